// The computer opponent's agents: tasks bound to a host (a leader's stack) that pursue a list of objective regions,
// kept in the faction guide and saved in its "#AiA#" text.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/int_lists.h"
#include "core/uid_objects.h"

namespace tolk {

class TAIAgentDef;
class TAIAgents;
class TAIEngine;
class TFaction;
class TGroup;
class TRegion;
class TSubUnit;

// The states of an agent; only a saved text gives the last one.
constexpr int32_t AgentActive = 0;
constexpr int32_t AgentDormant = 1;
constexpr int32_t AgentDead = 2;

class TAIAgent : public TUIDObject {
 public:
  // An empty agent, active, with a fresh game UID.
  TAIAgent();
  // The same, hosted by the leader sub-unit and of the definition.
  TAIAgent(int32_t hostUID, int32_t defUID);

  // The sixteen integers 0, the texts empty, active, a fresh game UID, no objectives and no host.
  void Clear();
  // The agent's definition; nullptr, logged, without an owner list or for a DefUID outside the definitions.
  TAIAgentDef* GetDefinition() const;
  bool HasHost() const { return Host != nullptr; }
  TFaction* GetFaction() const;
  void SetOwner(TAIAgents* owner) { Owner = owner; }
  // The host sub-unit of an active agent hosted by a leader; nullptr (logged) otherwise.
  TSubUnit* LeaderHost() const;
  // The objective the host's stack works on: its destination when that is an objective, else its region when that
  // is one; nullptr otherwise.
  TRegion* CurrentLeaderObj() const;
  // Whether the region is held by a friend of the host's stack and free of enemies of the stack's kind.
  bool IsAchievedRegion(int32_t regionUID) const;
  // The next objective by the definition's rule, refused when its threat exceeds the strength or, with a group,
  // when the group cannot reach it; nullptr when none is taken. Lines go to log.
  TRegion* PickNextObj(TAIEngine& engine, std::vector<std::string>& log, int32_t strength, TGroup* group);

  // The 20 "&"-closed fields of the saved form.
  std::string Serialize();
  // False, the agent left cleared, when the text does not read as an agent.
  bool UnSerialize(std::string_view text);

  // Saved, in field order.
  int32_t DefUID = 0;
  int32_t HostUID = 0;
  int32_t State = AgentActive;
  int32_t Priority = 0;
  std::array<int32_t, 12> Reserved{};  // always 0; saved and read back
  std::string ObjectivesText;          // the objective list in text form, refreshed before saving
  std::array<std::string, 3> ReservedTexts;
  // Working state.
  TAIAgents* Owner = nullptr;  // the list that holds it; not owned
  TSubUnit* Host = nullptr;    // bound by TAIAgents::CalcAllHosts for one pass; not owned
  TIntList Objectives;         // objective region UIDs, in order
};

// The agents of one faction, owned, in the order they were added.
class TAIAgents : public TUIDObjectList {
 public:
  explicit TAIAgents(TFaction* faction);
  // A copy holds copies of the agents, bound to no host.
  TAIAgents(const TAIAgents& other);
  TAIAgents& operator=(const TAIAgents& other);
  ~TAIAgents() override = default;

  // Appends the agent and makes this list its owner; returns its index.
  int32_t Add(std::unique_ptr<TAIAgent> agent);
  // The agent at the index; out of range it is logged and the first agent (nullptr when none) is given.
  TAIAgent* Get(int32_t index) const;
  TAIAgent* At(int32_t index) const { return static_cast<TAIAgent*>(TUIDObjectList::Get(index)); }
  TFaction* GetFaction() const { return Faction; }
  // Frees every agent, first unbinding the faction's leaders that host one.
  void ClearAgents();

  // Empty without agents; else "#AiA#" and each agent's text followed by "#AiA#".
  std::string Serialize();
  void UnSerialize(std::string_view text);

  // Binds each agent to its leader sub-unit among the faction's stacks. False after an exception.
  bool CalcAllHosts();
  // Drops achieved objectives and puts finished agents to sleep, adding a line per change to log. False after an
  // exception.
  bool CheckAchievedObjectives(std::vector<std::string>& log);

  TFaction* Faction = nullptr;  // the owner; not owned
  std::string Description = "AIAgents storage";

 private:
  void UnbindLeaders();
};

// Leaders, rulers and game rules family: creates an agent of the definition hosted by the leader sub-unit, with the
// priority and the objective regions, and adds it to the faction guide's agents. False when it was not added.
bool AddLeaderAgent(TFaction& faction, int32_t leaderSubUnitUID, int32_t agentDefUID, int32_t priority,
                    const TIntList& objectiveRegions);

}  // namespace tolk
