// The computer opponent's agents: their objects and saved text, their binding to leaders, the census of each pass,
// and the two phases that gather forces around an agent's leader and send its stack on its objectives.
#include "ai/ai_agents.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ai/ai_agendas.h"
#include "ai/ai_engine.h"
#include "core/fields.h"
#include "core/file_utils.h"
#include "core/global_paths.h"
#include "core/int_lists.h"
#include "core/log.h"
#include "core/random_bag.h"
#include "core/strings.h"
#include "core/uids.h"
#include "definitions/ai_agents.h"
#include "factions/faction.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "map/region.h"
#include "map/region_common.h"
#include "platform/files.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Keeps a faction's agents, ties each to a leader element by UID and turns its objectives into
// agendas for that leader's stack. CheckAgents must run first: it binds hosts, retires finished
// agents and fills ActiveAgents in serving order. ProcessAgents then walks that list, lets each
// fit stack draw in one reinforcement and asks PickNextObj for a region to attack. Both phases
// share one census file per faction and turn. The bindings are raw pointers in both directions,
// agent to leader and leader to agent, so they are rebuilt or cut whenever either side may have
// changed.
constexpr std::string_view AgentsMark = "#AiA#";
// Twenty fields are 16 integers (definition, host, state, priority and 12 reserved), the
// objectives text and 3 reserved texts. Serialize and UnSerialize must change together with these
// two counts, or saved agents are refused on reading.
constexpr int32_t AgentFieldCount = 20;
constexpr int32_t AgentIntegerCount = 16;
constexpr int32_t LeaderHostMode = 0;
constexpr int32_t LeaderAgentKind = 0;

// A census line: each value preceded by one blank.
std::string AgentsLine(std::initializer_list<LogValue> values) {
  std::string line;
  for (const LogValue& value : values) line += " " + value.Text();
  return line;
}

// An empty text is written as NULL so that its field is never blank; UnSerialize turns NULL back
// into an empty text.
std::string AgentsOrNull(const std::string& text) { return text.empty() ? std::string("NULL") : text; }

TRegion* AgentsRegionRecord(TFaction* faction, int32_t regionUID) {
  return faction && faction->Regions ? faction->Regions->Fetch(regionUID, true) : nullptr;
}

TFaction* AgentsRegionOwner(TFaction* faction, int32_t regionUID) {
  if (!faction || !faction->Sim || !faction->Sim->RegionCmns) return nullptr;
  return faction->Sim->RegionCmns->GetOwner(regionUID);
}

// Reads the lines back without their line ends, so that AgentsSaveCensus can write them again
// unchanged. A final line end adds no empty line: "a", CR LF, "b", CR LF gives two lines. An empty
// path or an unreadable file gives an empty list, and the census then starts afresh.
std::vector<std::string> AgentsReadCensus(const std::string& path) {
  std::vector<std::string> lines;
  std::string text;
  if (path.empty() || !platform::ReadWholeFile(path, text)) return lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    at = end + 1;
  }
  return lines;
}

void AgentsSaveCensus(const std::string& path, const std::vector<std::string>& lines) {
  // An empty path is AgentsCensusFile's way of saying that no census is kept, so it passes without
  // a log line.
  if (path.empty()) return;
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  platform::ForceFolders(platform::NativePath(AILogsFolder));
  if (!platform::WriteFileReplacing(platform::NativePath(path), text))
    AILog({"Agents census could not be written:", path}, LogError);
}

}  // namespace

// ---- TAIAgent ----

TAIAgent::TAIAgent() { Clear(); }

TAIAgent::TAIAgent(int32_t hostUID, int32_t defUID) {
  // Clear has to come first, since it sets both UIDs to 0.
  Clear();
  HostUID = hostUID;
  DefUID = defUID;
}

// Makes an active agent with no objectives and no host. Owner and Name are left alone. UnSerialize
// starts here too, and as the saved text holds no UID, an agent read back gets its UID from this
// call.
void TAIAgent::Clear() {
  DefUID = 0;
  HostUID = 0;
  State = AgentActive;
  Priority = 0;
  Reserved.fill(0);
  ObjectivesText.clear();
  for (std::string& text : ReservedTexts) text.clear();
  // While orders files are read the allocator is frozen and the agent keeps the UID it asks with.
  UID = MakeGameUID(-2);
  Objectives.Clear();
  Host = nullptr;
}

// DefUID serves as an index into the definitions: with 3 of them, 0 to 2 are valid. The
// definitions are reached through the owning list and its faction, so an agent not yet added to a
// list has none. Callers must be ready for null.
TAIAgentDef* TAIAgent::GetDefinition() const {
  if (!Owner) {
    WriteLog({"TAIAgent.GetDefinition", "No owner set!", Name, "HostUID", HostUID}, LogError);
    return nullptr;
  }
  const TFaction* faction = Owner->GetFaction();
  const TAIAgentDefs* defs = faction && faction->Sim ? faction->Sim->AIAgentDefs.get() : nullptr;
  // An agent naming no definition is one bad record: it is logged and skipped, and the game goes on.
  if (!defs || DefUID < 0 || DefUID >= defs->Count()) {
    WriteLog({"TAIAgent.GetDefinition", "Erroneous DefUID", Name, "HostUID", HostUID}, LogError);
    return nullptr;
  }
  return static_cast<TAIAgentDef*>(defs->TUIDObjectList::Get(DefUID));
}

TFaction* TAIAgent::GetFaction() const { return Owner ? Owner->GetFaction() : nullptr; }

// Null has two meanings here: a refused request, which is logged, or an active agent whose leader
// was not found by CalcAllHosts, which is not.
TSubUnit* TAIAgent::LeaderHost() const {
  const TAIAgentDef* def = GetDefinition();
  if (!def || def->HostKind != LeaderHostMode) {
    WriteLog({"TAIAgent.LeaderHost", "Is not hosted by leader."}, LogError);
    return nullptr;
  }
  if (State != AgentActive) {
    WriteLog({"TAIAgent.LeaderHost", "Can't check the host of a non active Agent."}, LogError);
    return nullptr;
  }
  return Host;
}

// Finds the objective the stack is heading for or, failing that, standing on. With objectives 12
// and 40, a stack moving from 12 to 40 gives 40, while one moving from 12 to 99 gives 12. A stack
// touching no objective gives null.
TRegion* TAIAgent::CurrentLeaderObj() const {
  if (State != AgentActive || Objectives.Count() == 0) return nullptr;
  const TAIAgentDef* def = GetDefinition();
  if (!def || def->HostKind != LeaderHostMode) {
    WriteLog({"TAIAgent.CurrentLeaderObj", "Is not hosted by leader."}, LogError);
    return nullptr;
  }
  if (!Host) return nullptr;
  const TGroup* stack = Host->GetGroup();
  if (!stack) return nullptr;
  if (stack->IsMoving() && Objectives.Contains(stack->EndSubSpace, false))
    return AgentsRegionRecord(GetFaction(), stack->EndSubSpace);
  if (Objectives.Contains(stack->StartSubSpace, false)) return AgentsRegionRecord(GetFaction(), stack->StartSubSpace);
  return nullptr;
}

// A region counts as achieved when its owner is allied with the stack's faction and no enemy power
// is found there for this kind of stack. Whatever can't be established, such as a missing stack or
// an unowned region, counts as not achieved, so the objective stays open.
bool TAIAgent::IsAchievedRegion(int32_t regionUID) const {
  const TAIAgentDef* def = GetDefinition();
  if (!def || def->HostKind != LeaderHostMode) {
    WriteLog({"TAIAgent.IsAchievedRegion", "Is not hosted by leader."}, LogError);
    return false;
  }
  TGroup* stack = Host ? Host->GetGroup() : nullptr;
  if (!stack) return false;
  TFaction* faction = stack->GetFaction();
  if (!faction || !faction->Sim || !faction->Sim->RegionCmns) return false;
  TFaction* owner = faction->Sim->RegionCmns->GetOwner(regionUID);
  if (!owner || !faction->IsAlliedWith(owner)) return false;
  return faction->Sim->RegionCmns->GetEnemyPower(faction, regionUID, false, false, stack->GetKind()) == 0;
}

// Chooses the region to attack next by the definition's ObjectiveRule: 1 draws at random, 2 takes
// the first open one in list order, 3 follows the list as a circular track. Whatever the rule, the
// region must pass judge. Null means no target this turn and leaves the objectives unchanged.
TRegion* TAIAgent::PickNextObj(TAIEngine& engine, std::vector<std::string>& log, int32_t strength, TGroup* group) {
  if (State != AgentActive || Objectives.Count() == 0) return nullptr;
  const TAIAgentDef* def = GetDefinition();
  if (!def) return nullptr;
  TFaction* faction = GetFaction();
  // Priority buys attempts: 350 gives 3 and 50 still gives 1. Rules 1 and 2 spend them
  // differently, and rule 3 ignores them.
  const int32_t maxTries = std::max(1, Priority / 100);
  enum class Verdict { Accepted, Threat, Path };
  // A threat equal to the strength is still accepted. Threat is compared before the path cost is
  // asked for, and without a group the path is not checked at all. The two refusals are told apart
  // because rule 1 charges more for a blocked path.
  auto judge = [&](TRegion& region) {
    if (region.AIThreat > strength) return Verdict::Threat;
    if (group && engine.GetPathCost(*group, region, true, false, false) >= ImpassableCost) return Verdict::Path;
    return Verdict::Accepted;
  };
  auto picked = [&](TRegion& region, const char* how) {
    log.push_back(AgentsLine({"Agent", UID, Name, "Host:", HostUID, how, region.UID, region.GetName()}));
    return &region;
  };

  switch (def->ObjectiveRule) {
    case 2: {
      int32_t tries = 0;
      // Only refusals by judge use up tries; achieved regions and those without a record are
      // passed over free. As the test is "at most", a maxTries of 2 ends the search at the third
      // refusal.
      for (int32_t i = 0; i < Objectives.Count() && tries <= maxTries; ++i) {
        const int32_t uid = Objectives.Get(i);
        if (IsAchievedRegion(uid)) continue;
        TRegion* region = AgentsRegionRecord(faction, uid);
        if (!region) continue;
        if (judge(*region) != Verdict::Accepted) {
          ++tries;
          continue;
        }
        return picked(*region, "Picked region (FIFO)");
      }
      return nullptr;
    }
    // Looks at one candidate only: if it is refused, the agent gets no target this turn rather
    // than jumping ahead on the track. A stack off the track starts at the first objective, one
    // under way keeps its destination, and one on an objective not yet achieved stays with it.
    case 3: {
      int32_t candidate = Objectives.Get(0);
      const TRegion* current = CurrentLeaderObj();
      const TGroup* moving = group ? group : (Host ? Host->GetGroup() : nullptr);
      if (!current) {
        candidate = Objectives.Get(0);
      } else if (moving && moving->IsMoving()) {
        candidate = moving->EndSubSpace;
      } else if (!IsAchievedRegion(current->UID)) {
        candidate = current->UID;
      } else {
        const int32_t at = Objectives.IndexOf(current->UID);
        // The end of the track leads back to its start: with objectives 5, 9 and 14, an achieved 9
        // leads to 14 and an achieved 14 to 5.
        candidate = at >= 0 && at + 1 < Objectives.Count() ? Objectives.Get(at + 1) : Objectives.Get(0);
      }
      TRegion* region = AgentsRegionRecord(faction, candidate);
      if (!region || judge(*region) != Verdict::Accepted) return nullptr;
      return picked(*region, "Picked region (Follow Track)");
    }
    case 1: {
      TRandomBag bag;
      for (int32_t i = 0; i < Objectives.Count(); ++i) {
        const int32_t uid = Objectives.Get(i);
        const TFaction* owner = AgentsRegionOwner(faction, uid);
        // Only enemy-owned regions enter the draw, and a region listed twice enters once, so
        // repeats don't raise its chance.
        if (faction && owner && faction->IsEnemyOf(owner) && bag.CountOf(uid) == 0) bag.Add(uid);
      }
      int32_t tries = 0;
      while (bag.Count() > 0 && tries < maxTries) {
        ++tries;
        const int32_t uid = bag.Pick(true, true);
        TRegion* region = AgentsRegionRecord(faction, uid);
        if (!region) continue;
        const Verdict verdict = judge(*region);
        if (verdict == Verdict::Threat) continue;
        if (verdict == Verdict::Path) {
          // A blocked path costs a second try on top of the one counted at the draw. With maxTries
          // 3, a blocked region uses 2 and leaves one more draw, while three threatened regions
          // use one each.
          ++tries;
          continue;
        }
        return picked(*region, "Picked region (Random)");
      }
      return nullptr;
    }
    default:
      log.push_back(AgentsLine({"Agent has unknown objective rule, skipped", UID, Name, "Host:", HostUID}));
      return nullptr;
  }
}

// Not const, because it first refreshes ObjectivesText from the live list, which is the one that
// counts. The order written here is the order UnSerialize reads by position. The field count is
// checked in full-debug mode only, and a mismatch is logged without withholding the text.
std::string TAIAgent::Serialize() {
  ObjectivesText = Objectives.WriteToStr();
  std::string text;
  for (int32_t value : {DefUID, HostUID, State, Priority}) text += IntToText(value) + "&";
  for (int32_t value : Reserved) text += IntToText(value) + "&";
  text += AgentsOrNull(ObjectivesText) + "&";
  for (const std::string& reserved : ReservedTexts) text += AgentsOrNull(reserved) + "&";
  if (FullDebug && FieldCount(text, '&') != AgentFieldCount)
    WriteLog({"TAIAgent.Serialize", "Found", FieldCount(text, '&'), "values, expected:", AgentFieldCount, "in", text},
             LogError);
  return text;
}

// The agent is cleared before anything is checked, so a failed read leaves a default agent, not
// the former one. False tells the caller to drop it. Owner, Name and Host are not in the text: Add
// sets the first, CalcAllHosts the other two.
bool TAIAgent::UnSerialize(std::string_view text) {
  try {
    Clear();
    const int32_t found = FieldCount(text, '&');
    if (found != AgentFieldCount) {
      WriteLog({"TAIAgent.UnSerialize", "Found", found, "values, expected:", AgentFieldCount, "in", text}, LogError);
      return false;
    }
    const std::vector<std::string_view> fields = ExactFields(text, '&');
    std::array<int32_t*, AgentIntegerCount> integers{&DefUID, &HostUID, &State, &Priority};
    // The reserved integers follow the four named ones; the pointers must stand in the order
    // Serialize writes, as fields are matched by index alone.
    for (size_t i = 0; i < Reserved.size(); ++i) integers[4 + i] = &Reserved[i];
    for (size_t i = 0; i < integers.size(); ++i) {
      int32_t value = 0;
      // The first field that is no integer ends the loop, and it and those after it keep the
      // values from Clear. A bad third field, for example, leaves the agent active with priority
      // 0.
      if (!TryParseInteger(fields[i], value)) break;
      *integers[i] = value;
    }
    auto textField = [&](size_t index) {
      std::string value = Trim(fields[index]);
      return value == "NULL" ? std::string() : value;
    };
    ObjectivesText = textField(AgentIntegerCount);
    for (size_t i = 0; i < ReservedTexts.size(); ++i) ReservedTexts[i] = textField(AgentIntegerCount + 1 + i);
    Objectives.Clear();
    if (!ObjectivesText.empty()) Objectives.ReadFrmStr(ObjectivesText, true, '|');
    return true;
  } catch (const std::exception& e) {
    WriteLog({"TAIAgent.UnSerialize", "Exception caught:", e.what()}, LogError);
    return false;
  }
}

// ---- TAIAgents ----

TAIAgents::TAIAgents(TFaction* faction) : Faction(faction) {
  if (!faction) WriteLog({"TAIAgents.Create", "Owner must be a Faction"}, LogError);
}

// Each agent is copied as a new object and given this list as owner by Add; otherwise its
// definition and faction would be looked up through the source list. The leaders still point at
// the source's agents, so the copies start without a host until CalcAllHosts runs on this list.
TAIAgents::TAIAgents(const TAIAgents& other) : TUIDObjectList(), Faction(other.Faction), Description(other.Description) {
  for (int32_t i = 0; i < other.Count(); ++i) {
    auto copy = std::make_unique<TAIAgent>(*other.At(i));
    copy->Host = nullptr;
    Add(std::move(copy));
  }
}

TAIAgents& TAIAgents::operator=(const TAIAgents& other) {
  // Without this test, assigning a list to itself would free the agents it is about to copy.
  if (this == &other) return *this;
  // The old agents go while Faction still has its old value, because UnbindLeaders searches that
  // faction's stacks for links to them.
  ClearAgents();
  Faction = other.Faction;
  Description = other.Description;
  for (int32_t i = 0; i < other.Count(); ++i) {
    auto copy = std::make_unique<TAIAgent>(*other.At(i));
    copy->Host = nullptr;
    Add(std::move(copy));
  }
  return *this;
}

int32_t TAIAgents::Add(std::unique_ptr<TAIAgent> agent) {
  if (!agent) return -1;
  // GetDefinition and GetFaction both work through the owner, so agents must enter the list by
  // this method. A null agent is refused with -1.
  agent->SetOwner(this);
  return TUIDObjectList::Add(std::move(agent));
}

// A bad index is logged and answered with the first agent, so the result is no proof that the
// index was valid. The loops here stay within Count and use At.
TAIAgent* TAIAgents::Get(int32_t index) const {
  if (index < 0 || index >= Count()) {
    WriteLog({"TAIAgents.Get", "AIAgent Index out of range (Index/MaxIndex):", index, Count() - 1}, LogError);
    return At(0);
  }
  return At(index);
}

// A leader keeps a link to the agent it hosts; the agents freed, no link may point at them.
void TAIAgents::UnbindLeaders() {
  if (!Faction || Count() == 0) return;
  for (TGroup* stack : Faction->Groups())
    for (int32_t u = 0; u < stack->Count(); ++u) {
      const TUnit* unit = stack->GetUnit(u);
      for (int32_t s = 0; s < unit->Count(); ++s) {
        TSubUnit* element = unit->GetSubUnit(s);
        // Only links to agents of this very list are cut; a leader bound to an agent of another
        // list, such as the source of a copy, keeps its link.
        if (element && element->AIAgentRef && element->AIAgentRef->Owner == this) element->AIAgentRef = nullptr;
      }
    }
}

void TAIAgents::ClearAgents() {
  // Unbinding must precede the freeing, since it reads the owner of each linked agent and returns
  // at once when the list is empty.
  UnbindLeaders();
  TUIDObjectList::Clear();
}

// Neighbouring agents share one mark: agents A and B become #AiA#A#AiA#B#AiA#. An empty list gives
// an empty text, without a mark.
std::string TAIAgents::Serialize() {
  if (Count() == 0) return std::string();
  std::string text(AgentsMark);
  for (int32_t i = 0; i < Count(); ++i) text += At(i)->Serialize() + std::string(AgentsMark);
  return text;
}

void TAIAgents::UnSerialize(std::string_view text) {
  ClearAgents();
  std::string rest(text);
  // Anything after the last complete pair of marks is left unread.
  while (PosN(AgentsMark, rest, 2) > 0) {
    std::string part;
    // The mark closing this agent also opens the next, so the cut has to leave it at the head of
    // rest for the following round.
    CutBetween(rest, AgentsMark, 1, part, false);
    auto agent = std::make_unique<TAIAgent>();
    // A text that does not read is dropped: kept cleared, it would be an agent of the fallback definition bound to
    // no leader, a mission nobody gave.
    if (agent->UnSerialize(part)) Add(std::move(agent));
  }
}

// Rebuilds the links between agents and leaders from HostUID, in two passes: agents into a map by
// host, then every leader of the faction's stacks against that map. It must run before anything
// that reads Host, and again once stacks or agents have changed.
bool TAIAgents::CalcAllHosts() {
  try {
    std::map<int32_t, TAIAgent*> hosts;
    for (int32_t i = 0; i < Count(); ++i) {
      TAIAgent* agent = At(i);
      const TAIAgentDef* def = agent->GetDefinition();
      if (def) agent->Name = def->Name;
      // The leader found last time may be gone by now, so the old pointer is dropped before the
      // search.
      agent->Host = nullptr;
      if (agent->State == AgentActive && def && def->HostKind != LeaderHostMode)
        WriteLog({"TAIAgents.CalcAllHosts", "This kind of Agent not handled."}, LogError);
      else
        hosts.emplace(agent->HostUID, agent);
    }
    if (!Faction) return true;
    for (TGroup* stack : Faction->Groups()) {
      // The flat SubUnits list is rebuilt first, so that the loop below sees the elements the
      // stack holds now.
      stack->BuildSubUnitList();
      for (TSubUnit* element : stack->SubUnits) {
        if (!element || !element->IsLeader()) continue;
        // A link left from an earlier pass may name an agent that is no longer bound to this leader.
        element->AIAgentRef = nullptr;
        const auto found = hosts.find(element->UID);
        if (found == hosts.end() || found->second->Host) continue;
        found->second->Host = element;
        element->AIAgentRef = found->second;
      }
    }
    return true;
  } catch (const std::exception& e) {
    WriteLog({"TAIAgents.CalcAllHosts", "Exception caught:", e.what()}, LogError);
    return false;
  }
}

// Works on active agents with a host, so CalcAllHosts has to come first. Achieved objectives are
// removed before the dormancy test, which therefore judges the shortened list.
bool TAIAgents::CheckAchievedObjectives(std::vector<std::string>& log) {
  try {
    for (int32_t i = 0; i < Count(); ++i) {
      TAIAgent& agent = *At(i);
      if (agent.State != AgentActive || !agent.HasHost()) continue;
      const TAIAgentDef* def = agent.GetDefinition();
      if (!def || def->HostKind != LeaderHostMode) {
        WriteLog({"TAIAgents.CheckAchievedObjectives", "This kind of Agent not handled."}, LogError);
        continue;
      }
      const TGroup* stack = agent.Host->GetGroup();
      if (def->RemObjOnAchieve && stack) {
        const int32_t here = stack->StartSubSpace;
        // Only the region the stack stands in can be struck off; an objective achieved elsewhere
        // stays listed.
        if (agent.Objectives.Contains(here, false) && agent.IsAchievedRegion(here)) {
          agent.Objectives.RemoveValue(here);
          const TRegion* region = AgentsRegionRecord(Faction, here);
          log.push_back(AgentsLine({"Agent", agent.UID, agent.Name, "RemObjOnAchieve", "for region", here,
                                    region ? region->GetName() : std::string()}));
        }
      }
      if (def->DormantOnAllDone) {
        // Only enemy ownership keeps the agent awake; neutral, unowned and friendly regions do
        // not, and an empty list counts as done. With objectives 12 and 40, where 12 has just been
        // removed and 40 is friendly, the agent falls dormant in this same pass.
        bool enemyLeft = false;
        for (int32_t o = 0; o < agent.Objectives.Count() && !enemyLeft; ++o) {
          const TFaction* owner = AgentsRegionOwner(Faction, agent.Objectives.Get(o));
          enemyLeft = owner && Faction && Faction->IsEnemyOf(owner);
        }
        if (!enemyLeft) {
          agent.State = AgentDormant;
          log.push_back(AgentsLine({"Agent", agent.UID, agent.Name, "DormantOnAllDone",
                                    "No more (enemy) region in list, is now dormant."}));
        }
      }
    }
    return true;
  } catch (const std::exception& e) {
    WriteLog({"TAIAgents.CheckAchievedObjectives", "Exception caught:", e.what()}, LogError);
    return false;
  }
}

// Clear makes the new agent active, but it has no host until the next CheckAgents binds it.
// Neither UID is checked here: a wrong leader shows up later as an agent without a host, a wrong
// definition as a logged lookup. The result is true in every case.
bool AddLeaderAgent(TFaction& faction, int32_t leaderSubUnitUID, int32_t agentDefUID, int32_t priority,
                    const TIntList& objectiveRegions) {
  auto agent = std::make_unique<TAIAgent>(leaderSubUnitUID, agentDefUID);
  agent->Priority = priority;
  agent->Objectives = objectiveRegions;
  faction.AIGuide.Agents.Add(std::move(agent));
  return true;
}

// ---- The engine's agent phases ----

std::string TAIEngine::AgentsCensusFile(const TFaction& faction) const {
  // The name is built from the faction tag and the turn, so both phases of a turn reach the same
  // file. An empty result turns reading and writing off.
  if (!AILogsFolderUsable() || !GameSim) return std::string();
  // The tag comes from the game's data: made one safe component, it cannot lead the file out of the logs folder.
  const std::string name = SanitizeFileName(faction.GetFactionTag()) + IntToText(GameSim->CurrentTurn) + "_Agents.txt";
  if (!IsSafeFileName(name)) return std::string();
  return AILogsFolder + name;
}

bool TAIEngine::CheckAgents(TFaction& faction) {
  try {
    // Emptied before anything else: a faction without agents would otherwise walk the agents of the faction
    // processed before it, sending that faction's stacks a second time under its own pass.
    ActiveAgents.clear();
    TAIAgents& agents = faction.AIGuide.Agents;
    if (agents.Count() == 0) return true;
    std::vector<std::string> log;
    // Binding comes before the achievement check, which skips agents without a host. Agents that
    // check sends to sleep are already counted as dormant below.
    agents.CalcAllHosts();
    agents.CheckAchievedObjectives(log);
    int32_t active = 0, dormant = 0, dead = 0;
    for (int32_t i = 0; i < agents.Count(); ++i) {
      TAIAgent* agent = agents.At(i);
      if (agent->State == AgentActive) {
        ++active;
        agent->SortValue = agent->Priority;
        // These are borrowed pointers into the faction's list, so no agent may be freed or
        // replaced between this phase and ProcessAgents.
        ActiveAgents.push_back(agent);
      } else if (agent->State == AgentDormant) {
        ++dormant;
      } else if (agent->State == AgentDead) {
        ++dead;
      }
    }
    // Lowest priority first; agents of equal priority by UID, then in list order, so that a turn hosted twice
    // serves them in the same order.
    std::stable_sort(ActiveAgents.begin(), ActiveAgents.end(), [](const TAIAgent* a, const TAIAgent* b) {
      return a->SortValue != b->SortValue ? a->SortValue < b->SortValue : a->UID < b->UID;
    });
    // The totals are known only after the loop but belong at the top, above the lines of the
    // achievement check.
    log.insert(log.begin(), "Active: " + IntToText(active) + " Dormant: " + IntToText(dormant) +
                                " Dead: " + IntToText(dead));
    AgentsSaveCensus(AgentsCensusFile(faction), log);
    return true;
  } catch (const std::exception& e) {
    WriteLog({"TAIEngine.CheckAgents", "Exception caught:", e.what()}, LogError);
    return false;
  }
}

bool TAIEngine::ProcessAgents(TFaction& faction) {
  if (ActiveAgents.empty()) return true;
  const std::string closing = "Ended ProcessAgents " + faction.GetFactionName();
  return RunPhase(TPhaseLines{"TAIEngine.ProcessAgents", "Entering ProcessAgents (_PCA_)", closing, false, true},
                  [&] {
                    const std::string census = AgentsCensusFile(faction);
                    // Starts from the lines CheckAgents saved this turn, because the save at the
                    // end replaces the whole file.
                    std::vector<std::string> log = AgentsReadCensus(census);
                    for (TAIAgent* agent : ActiveAgents) {
                      const TAIAgentDef* def = agent->GetDefinition();
                      // Stays set while the agent is worked on, so if a step throws, it still
                      // names the agent concerned; it is emptied after the last one.
                      PhaseContext = "Agent " + IntToText(agent->UID) + " " + agent->Name;
                      auto line = [&](const char* text) {
                        log.push_back(AgentsLine({text, agent->UID, agent->Name, "Host:", agent->HostUID}));
                      };
                      line("Processing Agent");
                      if (!def || def->Kind != LeaderAgentKind) {
                        line("Agent Kind not handled, skipped");
                        continue;
                      }
                      if (def->HostKind != LeaderHostMode) {
                        line("Agent Host Kind not handled, skipped");
                        continue;
                      }
                      TSubUnit* host = agent->Host;
                      if (!host) {
                        line("Agent has no valid host, skipped");
                        continue;
                      }
                      log.push_back(AgentsLine({"Valid Host", host->GetName(), "in region", host->GetRegionUID()}));
                      TGroup* stack = host->GetGroup();
                      if (!stack) {
                        log.push_back(AgentsLine({"Agent has no group host, skipped."}));
                        continue;
                      }
                      if (stack->IsLocked(true, AgentStaticMoveRatio)) {
                        log.push_back(AgentsLine({"Agent is on a fixed leader (or too static stack), skipped"}));
                        continue;
                      }
                      // A stack holding an agenda with a lock above AgentBusyLock keeps that
                      // mission and is neither reinforced nor given a target here.
                      if (MaxLockOf(*stack) > AgentBusyLock) {
                        log.push_back(
                            AgentsLine({"Agent is on a group with an important mission underway, skipped."}));
                        continue;
                      }
                      // A threshold of 0 switches the test off, and the threshold itself still
                      // skips: at 30, a stack with 30 percent stays and one with 31 goes on. The
                      // health test below works alike.
                      if (def->SkipCohesion > 0 && stack->GetAvgCohesionPct() <= def->SkipCohesion) {
                        log.push_back(AgentsLine({"Agent has too low cohesion, skipped this turn."}));
                        continue;
                      }
                      if (def->SkipHealth > 0 && stack->GetAvgStrengthPct(false) <= def->SkipHealth) {
                        log.push_back(AgentsLine({"Agent has too low health, skipped this turn."}));
                        continue;
                      }
                      AttractToLeaderAgent(*agent, log);
                      // Gathering may have changed the stack; the host is looked up again.
                      stack = host->GetGroup();
                      if (!stack) continue;
                      // The strength is held at the integer limit rather than wrapping to a weak or negative one.
                      const int64_t strength = static_cast<int64_t>(stack->GetPower()) * host->Offensive();
                      // A power of 50000 times an offensive value of 50000 is 2500000000, above
                      // the limit of 2147483647, so bounded becomes that limit. PickNextObj
                      // compares it with the region's AIThreat.
                      const int32_t bounded = static_cast<int32_t>(std::clamp<int64_t>(strength, INT32_MIN, INT32_MAX));
                      // The stack is passed along so that unreachable regions are refused too. The
                      // result is an attack agenda on the stack, not a direct move order.
                      if (TRegion* target = agent->PickNextObj(*this, log, bounded, stack))
                        AddRegionAgenda(*stack, target->UID, agAttack, AgentAttackValue, AgentAgendaLock, -1);
                      else
                        log.push_back(AgentsLine({"Agent has no objective rule, skipped."}));
                    }
                    PhaseContext.clear();
                    AgentsSaveCensus(census, log);
                    return true;
                  });
}

// Finds at most one stack per call to strengthen the agent's leader, then merges it on the spot or
// calls it in through an agenda. Finding none is a normal outcome and also returns true; false
// means that an exception was caught.
bool TAIEngine::AttractToLeaderAgent(TAIAgent& agent, std::vector<std::string>& log) {
  try {
    const TAIAgentDef* def = agent.GetDefinition();
    TGroup* stack = agent.Host ? agent.Host->GetGroup() : nullptr;
    TFaction* faction = agent.GetFaction();
    if (!def || !stack || !faction) return true;
    // LowHits is the size above which no help is sought: at 80, a stack of 80 hits still looks and
    // one of 81 does not. With 0 the stack looks whatever its size.
    if (def->LowHits > 0 && stack->GetTotalHits(false) > def->LowHits) return true;
    TRegion* here = AgentsRegionRecord(faction, stack->StartSubSpace);
    if (!here) return true;
    TIntList tried;
    TGroup* chosen = nullptr;
    while (!chosen) {
      TGroup* candidate = PickGroup(*faction, stack, *here, AgentAttractRadius, stack->GetKind(), AgentAttractMaxLock,
                                    {}, pgcTravelToTarget | pgcPower, &tried);
      if (!candidate) break;
      // Noted before the tests below, so that a refused stack is known to the next PickGroup call
      // and is not offered again.
      tried.Add(candidate->UID);
      if (candidate->IsHQStack()) continue;
      const TSubUnit* leader = candidate->GetLeader();
      // An agent draws only on stacks whose leader serves a lower priority: 300 may take a stack
      // led for 200, but not one led for 300. Leaders without an agent are no obstacle.
      if (leader && leader->AIAgentRef && leader->AIAgentRef->Priority >= agent.Priority) continue;
      if (MaxLockOf(*candidate) > AgentAttractMaxLock) continue;
      // HighHits caps the two stacks together, and below 1 there is no cap. At 100, a stack of 60
      // accepts one of 40 but refuses one of 41, and the search goes on with the next candidate.
      if (def->HighHits < 1 ||
          static_cast<int64_t>(candidate->GetTotalHits(false)) + stack->GetTotalHits(false) <= def->HighHits)
        chosen = candidate;
    }
    if (!chosen) return true;
    // UID and name are copied now because the merge below hands the chosen stack over, and the log
    // line after it should not depend on that object.
    const int32_t chosenUID = chosen->UID;
    const std::string chosenName = chosen->GetName();
    if (chosen->StartSubSpace == stack->StartSubSpace) {
      stack->AddGroup(chosen, true, false);
      log.push_back(AgentsLine({"_ALA_", chosenUID, chosenName, "has been transferred into", stack->UID,
                                stack->GetName(), stack->StartSubSpace, here->GetName()}));
    } else {
      // A stack in another region can't join at once, so it gets a merge agenda with the leader's
      // stack as master; the leader's stack itself is unchanged this time.
      AddMergeAgenda(*chosen, *stack, agMergeSlave, AgentMergeValue, AgentAgendaLock, -1);
      log.push_back(AgentsLine({"_ALA_ (Call distant Stack)", chosenUID, chosenName, "will reinforce", stack->UID,
                                stack->GetName(), stack->StartSubSpace, here->GetName()}));
    }
    return true;
  } catch (const std::exception& e) {
    WriteLog({"TAIEngine.AttractToLeaderAgent", "Exception caught:", e.what()}, LogError);
    return false;
  }
}

}  // namespace tolk
