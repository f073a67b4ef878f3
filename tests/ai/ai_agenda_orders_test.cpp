// Agenda resolution on the demo world: the draw of one agenda per stack, the orders it gives, the merges of slaves
// and of stacks standing together, and the agenda files.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ai/ai_agendas.h"
#include "ai/ai_world_fixture.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "core/random.h"
#include "definitions/terrains.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "hosting/order_intake.h"
#include "hosting/weather.h"
#include "map/areas.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "settings/settings.h"
#include "support/dice_seeds.h"

namespace tolk::testing {
namespace {

// Demo stacks and regions the cases stand on.
constexpr int32_t VolGarrison = 1001067;
constexpr int32_t VolHomeFleet = 1001076;
constexpr int32_t VolMountainCorps = 1001201;
constexpr int32_t MarGarrison = 1001101;  // embarked on the Marine home fleet
constexpr int32_t GulfOfVaux = 0;
constexpr int32_t Ostrakov = 12;          // inland
constexpr int32_t Chernovod = 13;         // no stack of anyone
constexpr int32_t Capoferro = 27;
constexpr int32_t EasternTolkia = 12;
constexpr int32_t VolInfantryDef = 16;

TAIADesc Goal(int32_t kind, int32_t baseValue, int32_t regionUID) {
  TAIADesc desc;
  desc.Kind = kind;
  desc.BaseValue = baseValue;
  desc.TargetRegionUID = regionUID;
  desc.Fitness = 100;
  desc.Lock = 1;
  return desc;
}

class AgendaOrdersTest : public AIWorldTest {
 protected:
  void SetUp() override {
    AIWorldTest::SetUp();
    savedFolder_ = AILogsFolder;
    savedLogs_ = LogsFolder;
    savedFullDebug_ = FullDebug;
    // The agenda files are written only inside the Logs folder: the scratch folder stands for it.
    LogsFolder = Scratch.Root;
    AILogsFolder = Scratch.Root + "AI\\";
    FullDebug = false;
    SetRandSeed(1);
    ResetLogger();
  }
  void TearDown() override {
    AILogsFolder = savedFolder_;
    LogsFolder = savedLogs_;
    FullDebug = savedFullDebug_;
  }

  // The faction's own copies of the theatres, in the order given, as the theatre set-up leaves them.
  void UseTheatres(TFaction& faction, std::initializer_list<int32_t> areaUIDs) {
    faction.AIAreas.clear();
    Engine->TheaterOrder.Clear();
    for (int32_t uid : areaUIDs) {
      auto area = std::make_unique<TArea>();
      area->CopyFrom(*Areas->GetByUID(uid));
      area->AIRegions.CopyFrom(*area);
      Engine->TheaterOrder.Add(static_cast<int32_t>(faction.AIAreas.size()), 100);
      faction.AIAreas.push_back(std::move(area));
    }
  }

  TGroup& Stack(TFaction& faction, int32_t uid) {
    TGroup* group = faction.GetGroupByUID(uid, false);
    EXPECT_NE(group, nullptr) << uid;
    return *group;
  }

  TAIAgenda* Give(TGroup& group, TAIADesc desc) {
    if (!group.Agendas) group.Agendas = std::make_shared<TAIAgendas>();
    desc.OwnerGroupUID = group.UID;
    return group.Agendas->AddFromDesc(desc);
  }

  // A new stack of one Volskian infantry unit in the region.
  TGroup* NewVolStack(int32_t regionUID) { return Vol->CreateUnitInRegion(regionUID, VolInfantryDef, false, false); }

  std::string FileName(TFaction& faction, const std::string& suffix) {
    return "AI/" + faction.GetFactionTag() + std::to_string(Game.CurrentTurn) + "_" + suffix;
  }

 private:
  std::string savedFolder_, savedLogs_;
  bool savedFullDebug_ = false;
};

// A stack whose drawn agenda asks nothing stays as it is, keeps its list for the next turn and takes no CSV row.
TEST_F(AgendaOrdersTest, AStackWithNothingWorthDoingStaysAndKeepsItsAgendas) {
  struct Case {
    const char* name;
    int32_t kind;
    int32_t baseValue;
  };
  const Case cases[] = {{"attack of base value 0", agAttack, 0}, {"no goal", agNoGoal, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetLogger();
    UseTheatres(*Vol, {EasternTolkia});
    TGroup& garrison = Stack(*Vol, VolGarrison);
    garrison.Agendas = std::make_shared<TAIAgendas>();
    garrison.AgendaDone = 0;
    Give(garrison, Goal(c.kind, c.baseValue, Ostrakov));
    const std::string name = garrison.GetName();
    ASSERT_TRUE(Engine->ApplyAgenda(*Vol));
    EXPECT_EQ(CountLogLinesWith({std::to_string(VolGarrison), " " + name + " is doing nothing in Kresnograd  Power: ",
                                 "  HealthPerc: "}),
              1);
    EXPECT_EQ(garrison.Agendas->Count(), 1);
    EXPECT_EQ(garrison.EndSubSpace, Kresnograd);
    EXPECT_EQ(garrison.AgendaDone, 1);
    EXPECT_EQ(Scratch.Read(FileName(*Vol, "Agendas.csv")),
              "UID;Name;Type;Power;Location;Stats;Selected Mission;AGENDAS; \r\n");
  }
}

// A merge slave standing with its master is absorbed at once; one elsewhere is sent after it and follows its unit.
TEST_F(AgendaOrdersTest, AMergeSlaveBesideItsMasterIsAbsorbedAndOneElsewhereFollowsIt) {
  struct Case {
    const char* name;
    int32_t slaveRegion;
    bool absorbed;
  };
  const Case cases[] = {{"beside its master", Kresnograd, true}, {"a region away", Ostrakov, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetLogger();
    UseTheatres(*Vol, {EasternTolkia});
    TGroup& master = Stack(*Vol, VolGarrison);
    const int32_t masterUnits = master.Count();
    const int32_t masterUnit = master.GetUnit(0)->UID;
    TGroup* slave = NewVolStack(c.slaveRegion);
    ASSERT_NE(slave, nullptr);
    const int32_t slaveUID = slave->UID;
    TAIADesc merge = Goal(agMergeSlave, 100, -1);
    merge.TargetFactionUID = Vol->UID;
    merge.TargetUnitUID = masterUnit;
    Give(*slave, merge);
    ASSERT_TRUE(Engine->ApplyAgenda(*Vol));
    if (c.absorbed) {
      EXPECT_EQ(Vol->GetGroupByUID(slaveUID, true), nullptr);
      EXPECT_EQ(master.Count(), masterUnits + 1);
      EXPECT_EQ(CountLogLinesWith({std::to_string(slaveUID), "Kresnograd", "has been merged in ",
                                   std::to_string(VolGarrison)}),
                1);
    } else {
      TGroup* follower = Vol->GetGroupByUID(slaveUID, true);
      ASSERT_NE(follower, nullptr);
      EXPECT_EQ(master.Count(), masterUnits);
      EXPECT_EQ(follower->InterceptFactionUID, Vol->UID);
      EXPECT_EQ(follower->InterceptUnitUID, masterUnit);
      EXPECT_EQ(CountLogLinesWith({std::to_string(slaveUID), "% will target ", std::to_string(VolGarrison)}), 1);
      // Without a target region the agenda is not settled: the stack keeps it for a later theatre or turn.
      EXPECT_EQ(follower->AgendaDone, 0);
      EXPECT_EQ(follower->Agendas->Count(), 1);
      Vol->KillGroup(follower, false);
    }
  }
}

// A fleet ordered inland cannot get there: its move is cancelled, it is done for the turn, its agendas stay.
TEST_F(AgendaOrdersTest, AnUnreachableNavalMoveIsCancelled) {
  UseTheatres(*Vol, {EasternTolkia, TolkianSeas});
  TGroup& fleet = Stack(*Vol, VolHomeFleet);
  Give(fleet, Goal(agAttack, 100, Ostrakov));
  ASSERT_TRUE(Engine->ApplyAgenda(*Vol));
  ASSERT_EQ(&fleet, Vol->GetGroupByUID(VolHomeFleet, true)) << "the larger fleet takes in the squadron beside it";
  EXPECT_EQ(CountLogLinesWith({"ApplyAgenda, Full Pathfinding:", std::to_string(VolHomeFleet), "unable to reach",
                               "Ostrakov", "(can be too much threat along the path)"}),
            1);
  EXPECT_EQ(fleet.EndSubSpace, GulfOfVaux);
  EXPECT_TRUE(fleet.Path.Count() == 0);
  EXPECT_EQ(fleet.AgendaDone, 1);
  EXPECT_EQ(fleet.Agendas->Count(), 1);
  EXPECT_EQ(Engine->PhaseFlag, false);
  EXPECT_EQ(Engine->PathRegion, -1);
}

// Before the draw the list is narrowed: to the best landing when one is worth something, to the merge with a
// master that is itself out hunting, or to the best attack when that attack is on the stack's own region.
TEST_F(AgendaOrdersTest, TrimmingKeepsOnlyTheGoalThatMustWin) {
  struct Entry {
    int32_t kind;
    int32_t baseValue;
    int32_t region;
  };
  struct Case {
    const char* name;
    std::vector<Entry> agendas;
    bool masterHunts;  // the garrison, master of any merge, holds an interception worth something
    std::vector<int32_t> keptKinds;
    const char* line;  // the AI log line of the trim; empty when nothing is trimmed
  };
  const Case cases[] = {
      {"best attack on its own region",
       {{agAttack, 100, Montbrume}, {agAttack, 50, Ostrakov}, {agDefend, 80, Montbrume}},
       false,
       {agAttack},
       "Keeping only the Best Attack (is Assault) goal for"},
      {"best attack elsewhere, a weaker one at home",
       {{agAttack, 100, Ostrakov}, {agAttack, 50, Montbrume}, {agDefend, 80, Montbrume}},
       false,
       {agAttack, agAttack, agDefend},
       ""},
      {"a landing worth something",
       {{agLanding, 30, Ostrakov}, {agAttack, 100, Ostrakov}, {agLanding, 20, Ostrakov}},
       false,
       {agLanding},
       "Keeping only Disembark goal."},
      {"a landing worth nothing", {{agLanding, 0, Ostrakov}, {agAttack, 100, Ostrakov}}, false,
       {agLanding, agAttack}, ""},
      {"a merge with a hunting master", {{agMergeSlave, 10, -1}, {agAttack, 200, Ostrakov}}, true, {agMergeSlave},
       "Keeping only Merge tw Master goal."},
      {"a merge with an idle master", {{agMergeSlave, 10, -1}, {agAttack, 200, Ostrakov}}, false,
       {agMergeSlave, agAttack}, ""},
  };
  TGroup& corps = Stack(*Vol, VolMountainCorps);
  TGroup& master = Stack(*Vol, VolGarrison);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetLogger();
    corps.Agendas = std::make_shared<TAIAgendas>();
    master.Agendas = std::make_shared<TAIAgendas>();
    if (c.masterHunts) Give(master, Goal(agInterceptMaster, 50, Ostrakov));
    for (const Entry& entry : c.agendas) {
      TAIADesc desc = Goal(entry.kind, entry.baseValue, entry.region);
      if (entry.kind == agMergeSlave) {
        desc.TargetFactionUID = Vol->UID;
        desc.TargetUnitUID = master.GetUnit(0)->UID;
      }
      Give(corps, desc);
    }
    Engine->TrimAgendas(*Vol, corps, "D");
    std::vector<int32_t> kept;
    for (int32_t i = 0; i < corps.Agendas->Count(); ++i) kept.push_back(corps.Agendas->Get(i)->Kind);
    EXPECT_EQ(kept, c.keptKinds);
    if (*c.line) {
      EXPECT_EQ(CountLogLinesWith({"D", c.line}), 1);
    } else {
      EXPECT_EQ(CountLogLinesWith({"Keeping only"}), 0);
    }
    if (c.keptKinds.size() == 1 && c.agendas.size() > 1) {
      EXPECT_EQ(corps.Agendas->Get(0)->BaseValue, c.agendas[0].baseValue) << "the best of its kind stays";
    }
  }
}

// An interception whose target cannot be found gives no order and leaves the agenda for a later pass.
TEST_F(AgendaOrdersTest, AnInterceptionOfAMissingTargetIsLoggedAndChangesNothing) {
  struct Case {
    const char* name;
    bool knownFaction;
    const char* line;
  };
  const Case cases[] = {{"unknown faction", false, "is targeting an unknown Faction (UID)"},
                        {"its unit died", true, "is targeting an unknown Unit (UID)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetLogger();
    UseTheatres(*Vol, {EasternTolkia});
    TGroup& army = Stack(*Vol, VolFieldArmy);
    const int32_t destination = army.EndSubSpace;
    army.AgendaDone = 0;
    army.Agendas = std::make_shared<TAIAgendas>();
    TAIADesc hunt = Goal(agInterceptMaster, 100, Montbrume);
    hunt.TargetFactionUID = c.knownFaction ? Ard->UID : 4242;
    hunt.TargetUnitUID = 999999;
    Give(army, hunt);
    ASSERT_TRUE(Engine->ApplyAgenda(*Vol));
    EXPECT_EQ(CountLogLinesWith({"(intercept)", std::to_string(VolFieldArmy), c.line}), 1);
    EXPECT_EQ(army.EndSubSpace, destination);
    EXPECT_EQ(army.InterceptFactionUID, -1);
    EXPECT_EQ(army.AgendaDone, 0);
    EXPECT_EQ(army.Agendas->Count(), 1);
  }
}

// An army embarked on a fleet is not priced by the path finder: it heads for the target by the direct path,
// keeps only the agenda drawn, and its summary and CSV row say where it goes.
TEST_F(AgendaOrdersTest, ADrawnAgendaBecomesTheStacksDestinationAndOnlyAgenda) {
  UseTheatres(*Mar, {SouthernTolkia, TolkianSeas});
  TGroup& army = Stack(*Mar, MarGarrison);
  ASSERT_NE(army.LinkGroupUID, -1);
  Give(army, Goal(agAttack, 100, Capoferro));
  Give(army, Goal(agKeepPosition, 1, 32));
  SetRandSeed(3);
  ASSERT_TRUE(Engine->ApplyAgenda(*Mar));
  ASSERT_EQ(army.Agendas->Count(), 1);
  ASSERT_EQ(army.Agendas->Get(0)->Kind, agAttack) << "the seed draws the attack";
  EXPECT_EQ(army.EndSubSpace, Capoferro);
  ASSERT_EQ(army.Path.Count(), 2);
  EXPECT_EQ(army.Path.Get(0), army.StartSubSpace);
  EXPECT_EQ(army.Path.Get(1), Capoferro);
  EXPECT_EQ(army.AgendaDone, 1);
  const std::string summaryStart = std::to_string(MarGarrison) + "-MAR Garrison Power:";
  EXPECT_EQ(army.AIComment.rfind(summaryStart, 0), 0u) << army.AIComment;
  EXPECT_NE(army.AIComment.find(">Capoferro Mission:" + std::string(AgendaKindName(agAttack))), std::string::npos);
  EXPECT_EQ(CountLogLinesWith({"List of Agendas for", std::to_string(MarGarrison)}), 1);
  EXPECT_EQ(CountLogLinesWith({"Choosen Agenda:"}), 1);
  const std::string csv = Scratch.Read(FileName(*Mar, "Agendas.csv"));
  const std::string row = std::to_string(MarGarrison) + ";MAR Garrison;LAND;" + std::to_string(army.GetPower()) +
                          ";Serenza;Count: ";
  EXPECT_NE(csv.find(row), std::string::npos) << csv;
  EXPECT_NE(csv.find(std::string(AgendaKindName(agAttack)) + " > 27 Capoferro;" + AgendaKindName(agAttack) +
                     ": 100;" + AgendaKindName(agKeepPosition) + ": 1;\r\n"),
            std::string::npos)
      << csv;
}

// A stack with a locked unit still gets its destination and summary, but no posture or special order, no
// summary line on the log and no CSV row.
TEST_F(AgendaOrdersTest, ALockedStackGetsNoOrdersLineOrRow) {
  UseTheatres(*Mar, {SouthernTolkia, TolkianSeas});
  TGroup& army = Stack(*Mar, MarGarrison);
  army.SetUnitLocks(3);
  army.SetPosture(psPassive);
  TAIADesc attack = Goal(agAttack, 100, Capoferro);
  attack.Order1 = soForcedMarch;
  Give(army, attack);
  ASSERT_TRUE(Engine->ApplyAgenda(*Mar));
  EXPECT_EQ(army.EndSubSpace, Capoferro);
  EXPECT_EQ(army.AgendaDone, 1);
  EXPECT_EQ(army.Agendas->Count(), 1);
  EXPECT_NE(army.AIComment.find(">Capoferro Mission:"), std::string::npos);
  EXPECT_EQ(army.Posture, psPassive);
  EXPECT_FALSE(army.HasOrder(soForcedMarch));
  // The summary is the line's only value: its start is what every form of the log line keeps.
  EXPECT_EQ(CountLogLinesWith({army.AIComment.substr(0, 30)}), 0);
  EXPECT_EQ(Scratch.Read(FileName(*Mar, "Agendas.csv")).find(std::to_string(MarGarrison)), std::string::npos);

  // The static-unit split of the pass made the locked stack a garrison; freed and given its goal again, it
  // takes the goal's orders.
  army.SetUnitLocks(0);
  army.AgendaDone = 0;
  army.Agendas->Clear();
  Give(army, attack);
  ResetLogger();
  ASSERT_TRUE(Engine->ApplyAgenda(*Mar));
  EXPECT_TRUE(army.HasOrder(soForcedMarch)) << "the agenda's own orders once the stack is free";
  EXPECT_EQ(CountLogLinesWith({army.AIComment.substr(0, 30)}), 1);
  EXPECT_NE(Scratch.Read(FileName(*Mar, "Agendas.csv")).find(std::to_string(MarGarrison)), std::string::npos);
}

// The assault flag: a detected region with enemy structures, taken by force when the stack is strong enough, or
// whatever the odds in the game's last turn; an agenda that sets its own posture never asks for it.
TEST_F(AgendaOrdersTest, OnlyAgendasWithoutTheirOwnPostureGiveTheAssaultFlag) {
  struct Case {
    const char* name;
    int32_t kind;
    int32_t posture;
    bool lastTurn;
    bool winter;
    int32_t enemyPower;  // AIOppPower of the region the stack stands in
    bool assault;
    int32_t expectedPosture;
  };
  // The corps (power 18, a quarter of its elements light horse) faces a fort of level 2: it needs a ratio of
  // 3 + 0.25, reached against 5 and missed against 6; in winter 80 % of it, 2.6, reached against 6 and missed
  // against 7.
  const Case cases[] = {
      {"last turn, hopeless odds", agAttack, -1, true, false, 1000, true, psOffensive},
      {"last turn, break siege", agBreakSiege, -1, true, false, 1000, true, psOffensive},
      {"last turn, own posture", agAttack, psDefensive, true, false, 1000, false, psDefensive},
      {"last turn, own offensive posture", agAttack, psOffensive, true, false, 1000, false, psOffensive},
      {"last turn, a defence", agDefend, -1, true, false, 1000, false, psDefensive},
      {"ratio reached", agAttack, -1, false, false, 5, true, psOffensive},
      {"ratio missed", agAttack, -1, false, false, 6, false, psOffensive},
      {"winter ratio reached", agAttack, -1, false, true, 6, true, psOffensive},
      {"winter ratio missed", agAttack, -1, false, true, 7, false, psOffensive},
  };
  TGroup& corps = Stack(*Vol, VolMountainCorps);
  ASSERT_EQ(corps.GetPower(), 18);
  ASSERT_EQ(corps.GetRaiderPercent(), 0);
  ASSERT_EQ(Game.RegionCmns->GetEnemyFortLevel(Vol->UID, Montbrume), 2);
  ASSERT_GT(Game.RegionCmns->GetDetectionLevel(Montbrume, Vol, DetectLand), 0);
  TRegion* here = Vol->Regions->Fetch(Montbrume, true);
  const int32_t startTurn = Game.CurrentTurn;
  int32_t normalTurn = -1;
  int32_t winterTurn = -1;
  for (int32_t turn = startTurn; turn < Game.LastTurn; ++turn) {
    int32_t& slot = GameWeather()->IsNoGrowthTurn(Montbrume, turn) ? winterTurn : normalTurn;
    if (slot == -1) slot = turn;
  }
  ASSERT_NE(normalTurn, -1);
  ASSERT_NE(winterTurn, -1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game.CurrentTurn = c.lastTurn ? Game.LastTurn : c.winter ? winterTurn : normalTurn;
    here->AIOppPower = c.enemyPower;
    here->AIThreat = c.enemyPower;
    corps.SetOrder(soAssault, false, false);
    corps.SetPosture(psDefensive);
    TAIADesc desc = Goal(c.kind, 100, Montbrume);
    desc.Posture = c.posture;
    TAIAgenda agenda(corps.UID);
    agenda.AssignDesc(desc);
    Engine->ApplyAgendaOrders(*Vol, agenda, corps);
    EXPECT_EQ(corps.HasOrder(soAssault), c.assault);
    EXPECT_EQ(corps.Posture, c.expectedPosture);
  }
  Game.CurrentTurn = startTurn;
}

// The structure chance of a stack at a fort level, for a die drawn after the one that picked its agenda.
int32_t StructureChance(TGroup& group, const TRegion& here) {
  const TTerrainDef* terrain = TerrainDefs->Get(RegionDefs->Get(here.UID)->GetTerrainType());
  const int32_t fortLevel = here.GetFort() ? here.GetFort()->Level : 0;
  return 25 * fortLevel + (group.InStructure == 1 ? 10 : -10) * group.Entrenchment +
         static_cast<int32_t>(std::nearbyint(group.GetPower() / 100.0 * -5)) + 100 -
         (terrain ? terrain->GetDEFFire(group.GetWeather(), 0, 1) : 100);
}

// A defending garrison in its city: above a local ratio of 2.0 and stronger than the threat it comes out; else it
// enters the structure when a die of 100 is at most its structure chance.
TEST_F(AgendaOrdersTest, ADefendingGarrisonEntersItsCityOnTheStructureChance) {
  TGroup& garrison = Stack(*Vol, VolGarrison);
  TRegion* here = Vol->Regions->Fetch(Kresnograd, true);
  ASSERT_NE(here->GetCityScapeStruc(), nullptr);
  ASSERT_EQ(here->GetFort()->Level, 3);
  struct Case {
    const char* name;
    double localRatio;
    int32_t threat;
    int32_t entrenchment;
    int32_t inStructure;  // before
    int32_t rollAbove;    // the die: the chance plus this; a large value when none is drawn
    int32_t expectedInStructure;
    int32_t posture;
  };
  const Case cases[] = {
      {"ratio 2.0, roll at the chance", 2.0, 0, 0, 0, 0, 1, psDefensive},
      {"ratio 2.0, roll one above", 2.0, 0, 0, 0, 1, 0, psDefensive},
      {"entrenched outside, roll at the chance", 2.0, 0, 2, 0, 0, 1, psDefensive},
      {"entrenched outside, roll one above", 2.0, 0, 2, 0, 1, 0, psDefensive},
      {"entrenched inside, a chance above 100", 2.0, 0, 2, 1, 1000, 1, psDefensive},
      {"ratio above 2.0, stronger than the threat", 2.01, 0, 0, 1, 1000, 0, psOffensive},
      {"ratio above 2.0, threat as strong", 2.01, 14, 0, 0, 0, 1, psDefensive},
  };
  ASSERT_EQ(garrison.GetPower(), 14);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    here->LocalRatio = c.localRatio;
    here->AIThreat = c.threat;
    garrison.InStructure = c.inStructure;
    garrison.Entrenchment = c.entrenchment;
    garrison.SetOrder(soLeaveStructure, false, false);
    const int32_t chance = StructureChance(garrison, *here);
    ASSERT_GT(chance, 0);
    if (c.rollAbove <= 1) {
      ASSERT_LT(chance, 99);
    } else if (c.expectedInStructure == 1) {
      ASSERT_GE(chance, 100);
    }
    SetRandSeed(SeedForDraws({{100, std::min(100, chance + c.rollAbove)}}));
    TAIAgenda agenda(garrison.UID);
    agenda.AssignDesc(Goal(agDefend, 100, Kresnograd));
    Engine->ApplyAgendaOrders(*Vol, agenda, garrison);
    EXPECT_EQ(garrison.InStructure, c.expectedInStructure);
    EXPECT_EQ(garrison.Posture, c.posture);
    EXPECT_EQ(garrison.HasOrder(soLeaveStructure), c.expectedInStructure == 1);
  }
}

// The game's generator serves the draws in order: first the pick among the stack's agendas, then the structure
// die of the orders it gives.
TEST_F(AgendaOrdersTest, TheAgendaDrawComesBeforeTheStructureDie) {
  TGroup& army = Stack(*Mar, MarGarrison);
  TRegion* here = Mar->Regions->Fetch(army.StartSubSpace, true);
  ASSERT_NE(here->GetCityScapeStruc(), nullptr);
  for (int32_t above : {0, 1}) {
    SCOPED_TRACE(above == 0 ? "die at the chance" : "die one above");
    UseTheatres(*Mar, {SouthernTolkia, TolkianSeas});
    here->LocalRatio = 1.0;
    army.InStructure = 0;
    army.AgendaDone = 0;
    army.Agendas = std::make_shared<TAIAgendas>();
    // Two equal agendas: their pick takes one number of 1 .. 200 from the generator.
    Give(army, Goal(agDefend, 100, here->UID));
    Give(army, Goal(agDefend, 100, here->UID));
    const int32_t chance = StructureChance(army, *here);
    ASSERT_GT(chance, 0);
    ASSERT_LT(chance, 99);
    SetRandSeed(SeedForDraws({{200, 0}, {100, chance + above}}));
    ASSERT_TRUE(Engine->ApplyAgenda(*Mar));
    EXPECT_EQ(army.Agendas->Count(), 1);
    EXPECT_FALSE(army.IsMoving());
    EXPECT_EQ(army.InStructure, above == 0 ? 1 : 0);
  }
}

// A stack about to be overwhelmed in a region of its own depot destroys the depot: at a local ratio of 0.20 or
// less, in a region without a fort; an order given before goes unless the rule gives it again.
TEST_F(AgendaOrdersTest, AStackDestroysItsDepotOnlyWhenOverwhelmed) {
  constexpr int32_t Lessovka = 18;  // a Volskian depot, no fort, Ardenian raiders
  TRegion* here = Vol->Regions->Fetch(Lessovka, true);
  ASSERT_NE(here->GetDepot(), nullptr);
  ASSERT_EQ(here->GetFort(), nullptr);
  TGroup* stack = NewVolStack(Lessovka);
  ASSERT_NE(stack, nullptr);
  ASSERT_TRUE(stack->CanUseSpecOrder(soDestroyStructure));
  struct Case {
    double localRatio;
    bool orderBefore;
    bool orderAfter;
  };
  const Case cases[] = {{0.20, false, true}, {0.21, false, false}, {0.21, true, false}, {0.0, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.localRatio) + (c.orderBefore ? ", ordered before" : ""));
    here->LocalRatio = c.localRatio;
    stack->SetOrder(soDestroyStructure, c.orderBefore, false);
    TAIAgenda agenda(stack->UID);
    agenda.AssignDesc(Goal(agReconRaid, 100, Lessovka));
    Engine->ApplyAgendaOrders(*Vol, agenda, *stack);
    EXPECT_EQ(stack->HasOrder(soDestroyStructure), c.orderAfter);
  }
}

// Independent stacks that stand still together merge into one; one heading elsewhere stays apart.
TEST_F(AgendaOrdersTest, AutoMergeJoinsIdleStacksStandingTogether) {
  // Scanning from the last stack, of two stacks the one with fewer units joins the other, the second on a tie.
  struct Case {
    const char* name;
    bool thirdMoves;
    bool lastFull;  // the last stack made can take no more units
    std::vector<int> survivors;  // positions among the stacks made
    int mergeLines;
  };
  const Case cases[] = {{"three idle stacks", false, false, {2}, 2},
                        {"the third heading elsewhere", true, false, {1, 2}, 1},
                        // The full stack cannot take the others in (two attempts, logged); it then joins the
                        // middle one, which takes the first: the scan ends instead of retrying the full one.
                        {"the last stack full", false, true, {1}, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetLogger();
    std::vector<TGroup*> made;
    for (int i = 0; i < 3; ++i) made.push_back(NewVolStack(Chernovod));
    for (TGroup* stack : made) {
      ASSERT_NE(stack, nullptr);
      ASSERT_TRUE(stack->IsIndependent());
      ASSERT_GT(stack->CountCombatUnits(false), 0);
    }
    if (c.thirdMoves) {
      made[2]->PositionEditable = 1;
      made[2]->SetEndSubSpace(Ostrakov);
      made[2]->PositionEditable = 0;
    }
    if (c.lastFull) made[2]->Capacity = made[2]->Count();
    const std::vector<int32_t> madeUIDs = {made[0]->UID, made[1]->UID, made[2]->UID};
    Engine->AutoMerge(*Vol);
    TRegion* region = Vol->Regions->Fetch(Chernovod, false);
    ASSERT_NE(region, nullptr);
    std::vector<int32_t> survivorUIDs;
    for (int position : c.survivors) survivorUIDs.push_back(madeUIDs[static_cast<size_t>(position)]);
    std::vector<int32_t> leftUIDs;
    for (const int32_t uid : madeUIDs)
      if (Vol->GetGroupByUID(uid, true)) leftUIDs.push_back(uid);
    EXPECT_EQ(leftUIDs, survivorUIDs);
    EXPECT_EQ(region->Groups.size(), c.survivors.size());
    int32_t units = 0;
    for (TGroup* stack : region->Groups) units += stack->Count();
    EXPECT_EQ(units, 3);
    EXPECT_EQ(CountLogLinesWith({"will be merged into", "in region", "Chernovod"}),
              c.mergeLines);
    std::vector<TGroup*> left = region->Groups;
    for (TGroup* stack : left) Vol->KillGroup(stack, false);
  }
}

// A stack slowed by the stack it took in is locked for the next pair that weighs it: a full stack that tried it
// before does not try it again, where a keeper as fast as before is tried once more.
TEST_F(AgendaOrdersTest, AutoMergeWeighsAKeeperByTheUnitsItTookIn) {
  constexpr int32_t LancersModel = 29;
  constexpr int32_t SlowRatio = 10;  // under AutoMerge's limit of 15 for the second stack of a pair
  TModel* lancers = Models->Get(LancersModel);
  ASSERT_NE(lancers, nullptr);
  struct RatioScope {
    TModel* model;
    int32_t saved;
    ~RatioScope() { model->MoveRatio = saved; }
  } ratio{lancers, lancers->MoveRatio};
  lancers->MoveRatio = SlowRatio;
  struct Case {
    const char* name;
    bool slowUnit;   // the lone stack holds an element of the slow model
    int mergeLines;  // attempts logged: the full stack's tries count with the merges
  };
  // The keeper K (2 units) stands first, the lone stack S second, the full stack F (3 units) last. F tries K and,
  // unless S is slow, S; S tries F, then joins K; F tries K again only when K is not slowed by S; K takes F.
  const Case cases[] = {{"the lone stack slow", true, 4}, {"the lone stack as fast", false, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGroup* keeper = NewVolStack(Chernovod);
    TGroup* lone = NewVolStack(Chernovod);
    ASSERT_NE(keeper, nullptr);
    ASSERT_NE(lone, nullptr);
    keeper->AddGroup(lone, true, false);
    ASSERT_EQ(lone, nullptr);
    lone = NewVolStack(Chernovod);
    TGroup* full = NewVolStack(Chernovod);
    ASSERT_NE(lone, nullptr);
    ASSERT_NE(full, nullptr);
    for (int i = 0; i < 2; ++i) {
      TGroup* more = NewVolStack(Chernovod);
      ASSERT_NE(more, nullptr);
      full->AddGroup(more, true, false);
    }
    full->Capacity = full->Count();
    if (c.slowUnit) lone->GetUnit(0)->GetSubUnit(0)->ModelUID = LancersModel;
    TRegion* region = Vol->Regions->Fetch(Chernovod, false);
    ASSERT_NE(region, nullptr);
    ASSERT_EQ(region->Groups, (std::vector<TGroup*>{keeper, lone, full}));
    ASSERT_EQ(keeper->Count(), 2);
    ASSERT_EQ(full->Count(), 3);
    ASSERT_EQ(lone->GetMoveRatio() <= SlowRatio, c.slowUnit);
    const int32_t keeperUID = keeper->UID;
    ResetLogger();
    Engine->AutoMerge(*Vol);
    ASSERT_EQ(region->Groups.size(), 1u);
    EXPECT_EQ(region->Groups[0]->UID, keeperUID);
    EXPECT_EQ(region->Groups[0]->Count(), 6);
    EXPECT_EQ(CountLogLinesWith({"will be merged into", "in region", "Chernovod"}), c.mergeLines);
    std::vector<TGroup*> left = region->Groups;
    for (TGroup* stack : left) Vol->KillGroup(stack, false);
  }
}

// A stack that took a slower stack in is priced at its new pace when the next stack on its way weighs it, though
// its refresh may wait for another merge: a faster stack that kept pace with it before no longer joins it.
TEST_F(AgendaOrdersTest, AutoMergePricesAKeeperOnItsWayAtItsNewPace) {
  // Three models of the same move type, their paces set for the case: the slow stack S keeps pace with the keeper
  // K, K with the fast stack F, but F not with S, nor with K once K holds S.
  constexpr int32_t FastModel = 27, KeeperModel = 39, SlowModel = 1;
  struct RatioScope {
    TModel* model;
    int32_t saved;
    ~RatioScope() { model->MoveRatio = saved; }
  };
  ASSERT_NE(Models->Get(KeeperModel), nullptr);
  ASSERT_NE(Models->Get(SlowModel), nullptr);
  ASSERT_EQ(Models->Get(FastModel)->MoveType, Models->Get(KeeperModel)->MoveType);
  ASSERT_EQ(Models->Get(FastModel)->MoveType, Models->Get(SlowModel)->MoveType);
  const RatioScope keeperPace{Models->Get(KeeperModel), Models->Get(KeeperModel)->MoveRatio};
  const RatioScope slowPace{Models->Get(SlowModel), Models->Get(SlowModel)->MoveRatio};
  const RatioScope fastPace{Models->Get(FastModel), Models->Get(FastModel)->MoveRatio};
  Models->Get(FastModel)->MoveRatio = 100;
  Models->Get(KeeperModel)->MoveRatio = 88;
  Models->Get(SlowModel)->MoveRatio = 75;
  const bool savedExtend = AIExtendTime;
  // Without the stacks' own cost caches, every price is read from the shared records or worked out anew.
  AIExtendTime = true;
  struct ExtendScope {
    bool saved;
    ~ExtendScope() { AIExtendTime = saved; }
  } extend{savedExtend};
  Engine->ClearPathRecords();

  auto made = [&](int32_t model) {
    TGroup* stack = NewVolStack(Chernovod);
    EXPECT_NE(stack, nullptr);
    if (!stack) return stack;
    for (int32_t u = 0; u < stack->Count(); ++u)
      for (int32_t k = 0; k < stack->GetUnit(u)->Count(); ++k) stack->GetUnit(u)->GetSubUnit(k)->ModelUID = model;
    stack->Update(4);
    return stack;
  };
  TGroup* keeper = made(KeeperModel);
  TGroup* second = made(KeeperModel);
  ASSERT_NE(keeper, nullptr);
  ASSERT_NE(second, nullptr);
  keeper->AddGroup(second, true, false);
  ASSERT_EQ(second, nullptr);
  TGroup* fast = made(FastModel);
  TGroup* slow = made(SlowModel);
  ASSERT_NE(fast, nullptr);
  ASSERT_NE(slow, nullptr);
  for (TGroup* stack : {keeper, fast, slow}) {
    stack->PositionEditable = 1;
    stack->SetEndSubSpace(Ostrakov);
    stack->PositionEditable = 0;
    ASSERT_TRUE(stack->IsMoving());
  }
  TRegion* region = Vol->Regions->Fetch(Chernovod, false);
  ASSERT_NE(region, nullptr);
  ASSERT_EQ(region->Groups, (std::vector<TGroup*>{keeper, fast, slow}));
  ASSERT_GT(Engine->GroupTravelMismatch(*fast, *slow), 25);
  ASSERT_LE(Engine->GroupTravelMismatch(*keeper, *slow), 25);
  ASSERT_LE(Engine->GroupTravelMismatch(*fast, *keeper), 25);
  const int32_t keeperUID = keeper->UID, fastUID = fast->UID;

  ResetLogger();
  Engine->AutoMerge(*Vol);
  // S joins K; F then finds K too slow, and K finds F too fast.
  std::vector<int32_t> left;
  for (TGroup* stack : region->Groups) left.push_back(stack->UID);
  EXPECT_EQ(left, (std::vector<int32_t>{keeperUID, fastUID}));
  EXPECT_EQ(keeper->Count(), 3);
  EXPECT_EQ(CountLogLinesWith({"will be merged into", "in region", "Chernovod"}), 1);
  std::vector<TGroup*> stacks = region->Groups;
  for (TGroup* stack : stacks) Vol->KillGroup(stack, false);
}

// The agenda CSV is written every turn; the per-kind dumps only with FullDebug.
TEST_F(AgendaOrdersTest, TheCSVIsAlwaysWrittenAndKindDumpsOnlyWithFullDebug) {
  for (bool fullDebug : {false, true}) {
    SCOPED_TRACE(fullDebug ? "FullDebug" : "no FullDebug");
    FullDebug = fullDebug;
    UseTheatres(*Mar, {SouthernTolkia, TolkianSeas});
    TGroup& army = Stack(*Mar, MarGarrison);
    army.AgendaDone = 0;
    army.Agendas = std::make_shared<TAIAgendas>();
    Give(army, Goal(agAttack, 100, Capoferro));
    const std::string dump = FileName(*Mar, std::string(AgendaKindName(agAttack)) + ".txt");
    ASSERT_TRUE(Engine->ApplyAgenda(*Mar));
    EXPECT_TRUE(Scratch.Exists(FileName(*Mar, "Agendas.csv")));
    EXPECT_EQ(Scratch.Exists(dump), fullDebug);
    if (fullDebug) {
      EXPECT_EQ(Scratch.Read(dump), army.AIComment + "\r\n \r\n");
    }
  }
}

// What the resolution decides reaches the game only as a player's orders: the faction's block, read back by the
// order intake with its checks, gives the stack its destination, path, posture and summary.
TEST_F(AgendaOrdersTest, TheOrdersReachTheGameThroughTheFactionsOrdersBlock) {
  UseTheatres(*Mar, {SouthernTolkia, TolkianSeas});
  TGroup& army = Stack(*Mar, MarGarrison);
  Give(army, Goal(agAttack, 100, Capoferro));
  ASSERT_TRUE(Engine->ApplyAgenda(*Mar));
  const int32_t posture = army.Posture;
  const std::string summary = army.AIComment;
  const TextLines block = OrdersBlock(*Mar);

  // The game as it was before the computer opponent decided.
  army.CancelMove(false);
  army.SetPosture(posture == psDefensive ? psOffensive : psDefensive);
  army.AIComment.clear();
  ASSERT_NO_FATAL_FAILURE(SettleOrders(*Mar, block));
  TGroup& taken = Stack(*Mar, MarGarrison);
  EXPECT_EQ(taken.EndSubSpace, Capoferro);
  ASSERT_EQ(taken.Path.Count(), 2);
  EXPECT_EQ(taken.Path.Get(1), Capoferro);
  EXPECT_EQ(taken.Posture, posture);
  EXPECT_EQ(taken.AIComment, summary);
}

}  // namespace
}  // namespace tolk::testing
