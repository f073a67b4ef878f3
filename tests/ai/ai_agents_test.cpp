// Tests of the computer opponent's agents on the demo world at war: a Volskayan agent hosted by General Kolbasin of
// the field army at Ostrakov, its saved text, its census, its objectives by each rule, and the two agent phases.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ai/ai_agendas.h"
#include "ai/ai_agents.h"
#include "ai/ai_attack_fixture.h"
#include "ai/ai_faction_guide.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "core/random.h"
#include "core/uids.h"
#include "definitions/ai_agents.h"
#include "definitions/factions.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "map/region.h"
#include "platform/files.h"

namespace tolk::testing {
namespace {

// Demo regions: Ostrakov, where the Volskayan field army stands, and Ardenian regions it may march on.
constexpr int32_t AgentsOstrakov = 12;
constexpr int32_t AgentsLisseau = 9;
constexpr int32_t AgentsKresnograd = 11;
const std::vector<int32_t> AgentsArdenian = {1, 2, 3, 8, 15, 16, 17};
constexpr int32_t AgentsDefinition = 1;  // the demo's leader offensive

class AIAgentsTest : public AIAttackTest {
 protected:
  void SetUp() override {
    AIAttackTest::SetUp();
    savedLogs_ = LogsFolder;
    savedAILogs_ = AILogsFolder;
    LogsFolder = Scratch.Root + "Logs";
    AILogsFolder = LogsFolder + "\\AI\\";
    platform::ForceFolders(AILogsFolder);
    // The demo's own agent on General Kolbasin is left out: each case gives him its own.
    Vol->AIGuide.Agents.ClearAgents();
    Army = Vol->GetGroupByUID(VolFieldArmy, true);
    ASSERT_NE(Army, nullptr);
    ASSERT_EQ(Army->StartSubSpace, AgentsOstrakov);
    ASSERT_NE(Army->GetLeader(), nullptr);
    Def = Game.AIAgentDefs->Get(AgentsDefinition);
    ASSERT_NE(Def, nullptr);
    // No gathering and no sitting out unless a case asks for it.
    Def->LowHits = 1;
    Def->SkipHealth = 0;
    Def->SkipCohesion = 0;
    for (auto& buffer : LogBuffers) buffer.clear();
    SetRandSeed(11);
  }
  void TearDown() override {
    LogsFolder = savedLogs_;
    AILogsFolder = savedAILogs_;
  }

  TAIAgent& AddAgent(int32_t priority, const std::vector<int32_t>& objectives) {
    TIntList regions;
    for (int32_t uid : objectives) regions.Add(uid);
    EXPECT_TRUE(AddLeaderAgent(*Vol, Army->GetLeader()->UID, AgentsDefinition, priority, regions));
    TAIAgents& agents = Vol->AIGuide.Agents;
    return *agents.At(agents.Count() - 1);
  }

  void SetThreat(int32_t regionUID, int32_t threat) { Record(*Vol, regionUID).AIThreat = threat; }

  std::vector<std::string> Census(TFaction& faction) {
    std::vector<std::string> lines;
    std::string text;
    if (!platform::ReadWholeFile(Engine->AgentsCensusFile(faction), text)) return lines;
    for (size_t at = 0; at < text.size();) {
      const size_t end = text.find("\r\n", at);
      lines.push_back(text.substr(at, end - at));
      if (end == std::string::npos) break;
      at = end + 2;
    }
    return lines;
  }

  static int CountIn(const std::vector<std::string>& lines, const std::string& text) {
    int found = 0;
    for (const std::string& line : lines)
      if (line.find(text) != std::string::npos) ++found;
    return found;
  }

  static const TAIAgenda* AgendaOf(const TGroup& stack, int32_t kind) {
    if (!stack.Agendas) return nullptr;
    for (int32_t i = 0; i < stack.Agendas->Count(); ++i)
      if (stack.Agendas->Get(i)->Kind == kind) return stack.Agendas->Get(i);
    return nullptr;
  }

  // A new Volskayan land stack of one line brigade in the region.
  TGroup& AddBrigade(int32_t regionUID, const std::string& name) {
    TGroup* stack = Vol->CreateGroup(&Record(*Vol, regionUID), -2, 1, false, 0, LandKind, name);
    EXPECT_NE(stack, nullptr);
    TUnit* unit = stack->CreateUnit(16, -2, 4, name + " Brigade");
    EXPECT_NE(unit, nullptr);
    EXPECT_TRUE(unit->CreateSubUnitsFromDef(-1, 100, 100, 0));
    stack->Update(3);
    stack->CalcPower();
    return *stack;
  }

  TGroup* Army = nullptr;
  TAIAgentDef* Def = nullptr;

 private:
  std::string savedLogs_, savedAILogs_;
};

// Under the first-in-list rule the walk goes on while at most Priority div 100 refused objectives were counted:
// at 500 the sixth refusal ends it; an achieved objective is passed without counting.
TEST_F(AIAgentsTest, FirstInListGivesUpAfterPriorityDiv100Refusals) {
  struct Case {
    const char* label;
    int32_t priority;
    bool achievedFirst;
    int32_t refused;
    bool picks;
  };
  const Case cases[] = {
      {"500, five refused", 500, false, 5, true},
      {"500, six refused", 500, false, 6, false},
      {"600, six refused", 600, false, 6, true},
      {"500, an achieved one and five refused", 500, true, 5, true},
  };
  Def->ObjectiveRule = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Vol->AIGuide.Agents.ClearAgents();
    std::vector<int32_t> objectives;
    if (c.achievedFirst) objectives.push_back(AgentsOstrakov);
    for (int32_t i = 0; i < c.refused; ++i) {
      objectives.push_back(AgentsArdenian[static_cast<size_t>(i)]);
      SetThreat(AgentsArdenian[static_cast<size_t>(i)], INT32_MAX);
    }
    objectives.push_back(AgentsLisseau);
    SetThreat(AgentsLisseau, 0);
    TAIAgent& agent = AddAgent(c.priority, objectives);
    ASSERT_TRUE(Vol->AIGuide.Agents.CalcAllHosts());
    ASSERT_EQ(agent.Host, Army->GetLeader());
    std::vector<std::string> log;
    TRegion* picked = agent.PickNextObj(*Engine, log, 1000, Army);
    if (c.picks) {
      ASSERT_NE(picked, nullptr);
      EXPECT_EQ(picked->UID, AgentsLisseau);
      EXPECT_EQ(CountIn(log, " Picked region (FIFO) 9 "), 1);
    } else {
      EXPECT_EQ(picked, nullptr);
      EXPECT_TRUE(log.empty());
    }
  }
}

// Following the track: a stack standing on no objective takes the first; one standing still on its last objective,
// achieved, starts the list again; a stack on an objective not yet achieved keeps it.
TEST_F(AIAgentsTest, FollowTrackStartsAgainAfterTheLastObjective) {
  Def->ObjectiveRule = 3;
  Def->RemObjOnAchieve = false;
  // The army stands still at Ostrakov.
  Army->EndGameSpace = Army->StartGameSpace;
  Army->EndSubSpace = Army->StartSubSpace;
  Army->Path.Clear();
  struct Case {
    const char* label;
    std::vector<int32_t> objectives;
    int32_t expected;
  };
  const Case cases[] = {
      {"on none of them", {AgentsLisseau, 17}, AgentsLisseau},
      {"on the last, achieved", {AgentsLisseau, AgentsOstrakov}, AgentsLisseau},
      {"on the first, achieved", {AgentsOstrakov, AgentsLisseau}, AgentsLisseau},
  };
  ASSERT_FALSE(Army->IsMoving());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Vol->AIGuide.Agents.ClearAgents();
    TAIAgent& agent = AddAgent(500, c.objectives);
    ASSERT_TRUE(Vol->AIGuide.Agents.CalcAllHosts());
    std::vector<std::string> log;
    TRegion* picked = agent.PickNextObj(*Engine, log, INT32_MAX, Army);
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(picked->UID, c.expected);
    EXPECT_EQ(CountIn(log, "Picked region (Follow Track)"), 1);
  }
}

// The random rule draws only among enemy-held objectives.
TEST_F(AIAgentsTest, RandomRuleDrawsOnlyEnemyRegions) {
  Def->ObjectiveRule = 1;
  TAIAgent& agent = AddAgent(500, {AgentsOstrakov, AgentsKresnograd, AgentsLisseau});
  ASSERT_TRUE(Vol->AIGuide.Agents.CalcAllHosts());
  for (int32_t seed = 1; seed <= 5; ++seed) {
    SetRandSeed(seed);
    std::vector<std::string> log;
    TRegion* picked = agent.PickNextObj(*Engine, log, INT32_MAX, Army);
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(picked->UID, AgentsLisseau);
    EXPECT_EQ(CountIn(log, "Picked region (Random)"), 1);
  }
  // Every enemy objective refused for its threat: at most Priority div 100 draws, then nothing.
  SetThreat(AgentsLisseau, INT32_MAX);
  std::vector<std::string> log;
  EXPECT_EQ(agent.PickNextObj(*Engine, log, 1000, Army), nullptr);
}

// The census counts the agents by state, and the walk serves the lowest priority first; agents of equal priority
// come by UID, whatever their order in the guide.
TEST_F(AIAgentsTest, AgentsRunLowestPriorityFirstAndEqualOnesByUID) {
  TAIAgent& high = AddAgent(500, {AgentsLisseau});
  TAIAgent& low = AddAgent(200, {AgentsLisseau});
  TAIAgent& dormant = AddAgent(300, {AgentsLisseau});
  dormant.State = AgentDormant;
  ASSERT_TRUE(Engine->CheckAgents(*Vol));
  ASSERT_EQ(Engine->ActiveAgents.size(), 2u);
  EXPECT_EQ(Engine->ActiveAgents[0], &low);
  EXPECT_EQ(Engine->ActiveAgents[1], &high);
  const std::vector<std::string> census = Census(*Vol);
  ASSERT_FALSE(census.empty());
  EXPECT_EQ(census[0], "Active: 2 Dormant: 1 Dead: 0");
  ASSERT_TRUE(Engine->ProcessAgents(*Vol));
  const std::vector<std::string> walked = Census(*Vol);
  std::vector<std::string> order;
  for (const std::string& line : walked)
    if (line.rfind(" Processing Agent ", 0) == 0) order.push_back(line);
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0].find(" Processing Agent " + std::to_string(low.UID) + " "), 0u);
  EXPECT_EQ(order[1].find(" Processing Agent " + std::to_string(high.UID) + " "), 0u);

  // Equal priorities: the later agent in the guide with the lower UID comes first.
  Vol->AIGuide.Agents.ClearAgents();
  TAIAgent& first = AddAgent(400, {AgentsLisseau});
  TAIAgent& second = AddAgent(400, {AgentsLisseau});
  first.UID = 2000000;
  second.UID = 1500000;
  ASSERT_TRUE(Engine->CheckAgents(*Vol));
  ASSERT_EQ(Engine->ActiveAgents.size(), 2u);
  EXPECT_EQ(Engine->ActiveAgents[0], &second);
  EXPECT_EQ(Engine->ActiveAgents[1], &first);
}

// A stack committed above lock 100 serves no agent; at 100 it is sent on the objective with an Attack agenda of
// value 1000 and lock 100.
TEST_F(AIAgentsTest, AStackLockedAbove100IsSkipped) {
  Def->ObjectiveRule = 2;
  for (const int32_t lock : {100, 101}) {
    SCOPED_TRACE(lock);
    Army->Agendas.reset();
    Vol->AIGuide.Agents.ClearAgents();
    Engine->AddRegionAgenda(*Army, AgentsOstrakov, agDefend, 100, lock, 100);
    AddAgent(500, {AgentsLisseau});
    ASSERT_TRUE(Engine->CheckAgents(*Vol));
    ASSERT_TRUE(Engine->ProcessAgents(*Vol));
    const std::vector<std::string> census = Census(*Vol);
    const TAIAgenda* attack = AgendaOf(*Army, agAttack);
    if (lock == 100) {
      ASSERT_NE(attack, nullptr);
      EXPECT_EQ(attack->TargetRegionUID, AgentsLisseau);
      EXPECT_EQ(attack->BaseValue, 1000);
      EXPECT_EQ(attack->Lock, 100);
      EXPECT_EQ(CountIn(census, "Picked region (FIFO) 9"), 1);
    } else {
      EXPECT_EQ(attack, nullptr);
      EXPECT_EQ(CountIn(census, " Agent is on a group with an important mission underway, skipped."), 1);
    }
  }
}

// Achieved objectives are dropped when the definition says so, and an agent left without enemy objectives sleeps.
TEST_F(AIAgentsTest, AchievedObjectivesAreDroppedAndDoneAgentsSleep) {
  Def->RemObjOnAchieve = true;
  Def->DormantOnAllDone = true;
  TAIAgent& agent = AddAgent(500, {AgentsOstrakov, AgentsLisseau});
  ASSERT_TRUE(Engine->CheckAgents(*Vol));
  EXPECT_EQ(agent.Objectives.ToSepString('|'), "9|");
  EXPECT_EQ(agent.State, AgentActive);
  std::vector<std::string> census = Census(*Vol);
  EXPECT_EQ(CountIn(census, "RemObjOnAchieve for region 12 Ostrakov"), 1);

  agent.Objectives.Clear();
  agent.Objectives.Add(AgentsKresnograd);
  ASSERT_TRUE(Engine->CheckAgents(*Vol));
  EXPECT_EQ(agent.State, AgentDormant);
  EXPECT_TRUE(Engine->ActiveAgents.empty());
  census = Census(*Vol);
  ASSERT_FALSE(census.empty());
  EXPECT_EQ(census[0], "Active: 0 Dormant: 1 Dead: 0");
  EXPECT_EQ(CountIn(census, "DormantOnAllDone No more (enemy) region in list, is now dormant."), 1);
}

// Gathering: a stack beside the leader joins its stack at once; one farther away is called to it by a merge agenda.
TEST_F(AIAgentsTest, StacksNearTheLeaderJoinOrAreCalled) {
  Def->LowHits = 0;
  Def->HighHits = 0;
  // The capital's garrison is kept out of the choice: committed above the gathering's lock limit.
  for (TGroup* stack : Vol->Groups())
    if (stack != Army) Engine->AddRegionAgenda(*stack, stack->StartSubSpace, agDefend, 100, 60, 100);
  TAIAgent& agent = AddAgent(500, {AgentsLisseau});
  ASSERT_TRUE(Vol->AIGuide.Agents.CalcAllHosts());

  TGroup& beside = AddBrigade(AgentsOstrakov, "Beside");
  const int32_t besideUID = beside.UID;
  const int32_t before = Army->Count();
  std::vector<std::string> log;
  ASSERT_TRUE(Engine->AttractToLeaderAgent(agent, log));
  EXPECT_EQ(Army->Count(), before + 1);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].find(" _ALA_ " + std::to_string(besideUID) + " Beside has been transferred into " +
                        std::to_string(Army->UID)),
            0u);

  TGroup& distant = AddBrigade(AgentsKresnograd, "Distant");
  log.clear();
  ASSERT_TRUE(Engine->AttractToLeaderAgent(agent, log));
  const TAIAgenda* merge = AgendaOf(distant, agMergeSlave);
  ASSERT_NE(merge, nullptr);
  EXPECT_EQ(merge->TargetRegionUID, AgentsOstrakov);
  EXPECT_EQ(merge->BaseValue, 500);
  EXPECT_EQ(merge->Lock, 100);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].find(" _ALA_ (Call distant Stack) " + std::to_string(distant.UID)), 0u);

  // A host heavier than LowHits gathers nobody.
  Def->LowHits = 1;
  AddBrigade(AgentsOstrakov, "Late");
  log.clear();
  ASSERT_TRUE(Engine->AttractToLeaderAgent(agent, log));
  EXPECT_TRUE(log.empty());
}

// The saved text: twenty "&"-closed fields, "NULL" for an empty objective list, which reads back empty; a text
// that does not read is dropped; reading while the orders files are read keeps the frozen UID.
TEST_F(AIAgentsTest, AgentTextReadsBackAndBadTextIsDropped) {
  TAIAgent& agent = AddAgent(500, {AgentsLisseau});
  agent.Objectives.RemoveValue(AgentsLisseau);
  const std::string text = agent.Serialize();
  EXPECT_EQ(text, "1&" + std::to_string(agent.HostUID) + "&0&500&0&0&0&0&0&0&0&0&0&0&0&0&NULL&NULL&NULL&NULL&");
  TAIAgent read;
  ASSERT_TRUE(read.UnSerialize(text));
  EXPECT_EQ(read.Objectives.Count(), 0);
  EXPECT_EQ(read.Priority, 500);
  EXPECT_EQ(read.Serialize(), text);

  // A guide text with a broken agent between two good ones keeps the two.
  TAIAgent other(77, 1);
  other.Objectives.Add(AgentsLisseau);
  const std::string agents = "#AiA#" + text + "#AiA#1&2&3&#AiA#" + other.Serialize() + "#AiA#trailing";
  TAIAgents list(Vol);
  list.UnSerialize(agents);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.At(0)->Priority, 500);
  EXPECT_EQ(list.At(1)->HostUID, 77);
  EXPECT_EQ(list.At(1)->Objectives.ToSepString('|'), "9|");
  EXPECT_EQ(CountLogLinesFrom("TAIAgent.UnSerialize", "Found 3 values, expected: 20 in 1&2&3&"), 1);

  // Orders files are read with the allocator frozen: the agents keep the frozen UID and take none.
  const int32_t counter = GameUIDCounter;
  {
    GameUIDFreeze freeze;
    list.UnSerialize(agents);
  }
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.At(0)->UID, -2);
  EXPECT_EQ(GameUIDCounter, counter);

  // The guide writes "NULL" without agents and reads its agents back.
  TAIFactionGuide empty(Ard);
  const std::string guideText = empty.Serialize();
  EXPECT_NE(guideText.find("#Aifg#NULL#Aifg#", guideText.size() - 16), std::string::npos);
  EXPECT_EQ(empty.SavedText(), "");
}

// A faction without agents writes no census; the census of one with agents lies in the logs folder even for a
// tag that holds path characters.
TEST_F(AIAgentsTest, CensusOnlyForAgentsAndInsideTheLogsFolder) {
  ASSERT_TRUE(Engine->CheckAgents(*Ard));
  EXPECT_FALSE(platform::FileExists(Engine->AgentsCensusFile(*Ard)));
  EXPECT_TRUE(platform::ListFilesRecursive(LogsFolder, "*").empty());

  // A faction without agents processed after one with agents walks none of them.
  AddAgent(500, {AgentsLisseau});
  ASSERT_TRUE(Engine->CheckAgents(*Vol));
  ASSERT_EQ(Engine->ActiveAgents.size(), 1u);
  ASSERT_TRUE(Engine->CheckAgents(*Ard));
  EXPECT_TRUE(Engine->ActiveAgents.empty());
  ASSERT_TRUE(Engine->ProcessAgents(*Ard));
  EXPECT_FALSE(platform::FileExists(Engine->AgentsCensusFile(*Ard)));
  Vol->AIGuide.Agents.ClearAgents();
  for (const std::string& file : platform::ListFilesRecursive(Scratch.Root, "*")) platform::DeleteFileAt(file);

  TFactionDef* def = FactionDefs->GetFactionByUID(Vol->DefUID, false);
  ASSERT_NE(def, nullptr);
  const std::string savedTag = def->FactionTag;
  def->FactionTag = "..\\..\\VOL";
  AddAgent(500, {AgentsLisseau});
  ASSERT_TRUE(Engine->CheckAgents(*Vol));
  def->FactionTag = savedTag;
  const std::vector<std::string> files = platform::ListFilesRecursive(Scratch.Root, "*");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].rfind(AILogsFolder, 0), 0u) << files[0];
}

}  // namespace
}  // namespace tolk::testing
