// Tests of the colonial step of the turn (prestige, upkeep, structures raising penetration) and of the stack activation rolls, on the demo game.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/random.h"
#include "definitions/merchandise.h"
#include "definitions/structures.h"
#include "diplomacy/game_events.h"
#include "factions/colonial_module.h"
#include "factions/faction.h"
#include "factions/faction_history.h"
#include "factions/factions.h"
#include "factions/game_links.h"
#include "forces/group.h"
#include "game/game_sim.h"
#include "hosted_demo_fixture.h"
#include "hosting/host.h"
#include "map/areas.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "population_fixture.h"
#include "settings/settings.h"
#include "support/dice_seeds.h"

namespace tolk {
namespace {

using testing::CountLogLines;

// Runs the host's colonial step and its stack activation rolls on a freshly loaded demo game and
// checks money, victory points, penetration, events, log lines and dice. SetUp reads the game,
// empties the event lists and prestige values, and switches to colonial mode 2 with no areas
// listed. A test then shapes a region with Uncolonise, AddMissionDef and Build, fixes the dice by
// a seed or by PreRolledDice, calls the step and compares the state with values read beforehand.
// Rules, structure definitions and pre-rolled dice are shared globals, so they are set before the
// step is called.
class ColonialChangesStepTest : public testing::HostedDemoGameTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CopyDemoGame());
    TGameSim& sim = CreateGameSim();
    ASSERT_TRUE(ReadHostFile(sim));
    Sim = &sim;
    Ardenia = sim.FindFactionByTag("ARD");
    Volskaya = sim.FindFactionByTag("VOL");
    ASSERT_NE(Ardenia, nullptr);
    ASSERT_NE(Volskaya, nullptr);
    // The loaded game may bring events and prestige values of its own. Clearing them lets a test
    // count only the messages of its own step and start each faction at no prestige.
    for (int32_t i = 0; i < sim.Factions->Count(); ++i) {
      TFaction* faction = sim.Factions->GetFaction(i);
      faction->Events->Clear();
      faction->SOIRegionValues.clear();
    }
    rulColonialMode = 2;
    UseAreas("");
    // Comes last, so that log lines written while loading are not counted by CountLogLines.
    ResetLogger();
  }
  // A failed ASSERT leaves a test before its own ClearPreRolledDice, so the dice are dropped here
  // too and cannot reach the next test.
  void TearDown() override { ClearPreRolledDice(); }

  // The game's colonial module made again from a file of that text.
  void UseAreas(const std::string& text) {
    // The global link is cleared before the module it points to is destroyed, and set again only
    // once the new module exists. In between, nothing can follow a dangling pointer.
    SetGameColonialModule(nullptr);
    Sim->ColonialModule.reset();
    Temp.Write("ColonialAreas.ini", text);
    Sim->ColonialModule = std::make_unique<TColonialModule>(Sim, Temp.Root + "ColonialAreas.ini");
    SetGameColonialModule(Sim->ColonialModule.get());
  }

  // No faction holds the region as a colony: every record at status 0.
  void Uncolonise(int32_t region) {
    // Fetch with false gives null for a faction that has no record of the region, and such a
    // faction is skipped.
    for (int32_t i = 0; i < Sim->Factions->Count(); ++i)
      if (TRegion* record = Sim->Factions->GetFaction(i)->Regions->Fetch(region, false)) {
        record->ColStatus = 0;
        record->ColonialPen = 0;
      }
    // The region's shared data is brought up to date after the records change; the same call
    // follows each change of status or structures made by the helpers.
    Sim->RegionCmns->Update(region, RegionUpdateStructures);
  }

  // A new structure definition that raises its owner's penetration by 10 a
  // turn below 100 and brings nothing home.
  int32_t AddMissionDef() {
    TStrucDefStruc rec;
    // The UID is the count before the append, so it is also the new definition's index, and tests
    // can pass it to StrucDefs->Get.
    rec.UID = StrucDefs->Count();
    rec.Name = "Mission";
    rec.Kind = skVarious;
    rec.SubKind = 1;
    rec.MaxLevel = 10;
    rec.CanDuplicate = 1;
    rec.ColCPChgTurn = 10;
    rec.ColCPChgCap = 100;
    // The call names the base list, so an Add declared by the class of StrucDefs itself would not
    // be chosen.
    StrucDefs->TUIDObjectList::Add(std::make_unique<TStrucDef>(rec));
    return rec.UID;
  }

  // Puts a structure of the given definition into the faction's record of the region, making the
  // record if needed. The name is "Mission of" and the region's name whatever the definition, and
  // the penetration test looks for that text in the event. The reference is taken before ownership
  // moves to the record and holds as long as the record keeps the structure.
  TStructure& Build(TFaction& faction, int32_t region, int32_t defUID) {
    TRegion& record = *faction.Regions->Fetch(region, true);
    TStructureStruc rec;
    InitStructureStruc(rec, defUID, faction.UID);
    rec.Name = "Mission of " + record.GetName();
    std::unique_ptr<TStructure> structure = TStructure::Create(&record.Structures, rec);
    TStructure& built = *structure;
    record.AddStruc(std::move(structure));
    Sim->RegionCmns->Update(region, RegionUpdateStructures);
    return built;
  }

  // The region the tests colonise: the first of the demo's first area.
  int32_t FirstAreaRegion() const { return Areas->Get(0)->Get(0); }

  // How many draws the game generator made since it stood at seed.
  static int32_t DrawsSince(uint32_t seed) {
    // Replays a second generator from the seed until its state equals the game's, counting the
    // steps. Zero means nothing was drawn. This relies on a draw moving the state alike whatever
    // its range, as the replay always uses 2. The limit ends the loop when the state is never met,
    // and 1000000 is then returned.
    TRandomGenerator replay;
    replay.Seed = seed;
    int32_t draws = 0;
    while (replay.Seed != GetRandSeed() && draws < 1000000) {
      replay.Next(2);
      ++draws;
    }
    return draws;
  }

  // Counts over the shared region data, so the structures of all factions are included, not only
  // those a test has built.
  int32_t StructureCount() const {
    int32_t count = 0;
    for (int32_t r = 0; r < Sim->RegionCmns->Count(); ++r) count += Sim->RegionCmns->Get(r)->Structures.Count();
    return count;
  }

  static int32_t CountEvents(const TFaction& faction, const std::string& title) {
    int32_t count = 0;
    for (int32_t i = 0; i < faction.Events->Count(); ++i)
      if (faction.Events->GetEvent(i)->Title == title) ++count;
    return count;
  }
  // Gives the first event with exactly this title, or null. The event still belongs to the
  // faction's list, so the pointer must not be used after Events->Clear().
  static const TGameEvent* FindEvent(const TFaction& faction, const std::string& title) {
    for (int32_t i = 0; i < faction.Events->Count(); ++i)
      if (faction.Events->GetEvent(i)->Title == title) return faction.Events->GetEvent(i);
    return nullptr;
  }

  // SetUp points these at the game it has just made. A test that calls SetUp again must fetch its
  // records anew, as earlier references belong to the previous game.
  TGameSim* Sim = nullptr;
  TFaction* Ardenia = nullptr;
  TFaction* Volskaya = nullptr;
};

TEST_F(ColonialChangesStepTest, OutsideColonialModeTwoNothingHappens) {
  const int32_t region = FirstAreaRegion();
  Uncolonise(region);
  TRegion& record = *Ardenia->Regions->Fetch(region, true);
  Build(*Ardenia, region, AddMissionDef());
  // At 50 the mission would be allowed its roll in mode 2, since 50 + 10 is below 100. The
  // unchanged seed below therefore shows that the other modes draw no die at all.
  record.ColonialPen = 50;
  for (int32_t mode : {0, 1, 3}) {
    SCOPED_TRACE(mode);
    rulColonialMode = mode;
    ResetLogger();
    SetRandSeed(99);
    const int32_t money = Ardenia->GetMoney();
    EXPECT_TRUE(Sim->Host->CheckColonialChanges());
    EXPECT_EQ(GetRandSeed(), 99u);
    EXPECT_EQ(record.ColonialPen, 50);
    EXPECT_EQ(Ardenia->GetMoney(), money);
    EXPECT_EQ(CountLogLines("CheckColonialChanges"), 0);
  }
  // The counterpart: the same game in mode 2 does run the step and logs its start and end once
  // each.
  rulColonialMode = 2;
  EXPECT_TRUE(Sim->Host->CheckColonialChanges());
  EXPECT_EQ(CountLogLines("Starting CheckColonialChanges"), 1);
  EXPECT_EQ(CountLogLines("Ended CheckColonialChanges"), 1);
}

TEST_F(ColonialChangesStepTest, AStructureRaisesPenetrationBelowItsCap) {
  struct Case {
    int32_t pen, die, want;
  };
  // Chance and step 10, cap 100: the roll is made only while pen + 10 < 100.
  for (const Case& c : std::vector<Case>{{0, 10, 10}, {89, 10, 99}, {89, 11, 89}, {90, 1, 90}, {99, 1, 99}}) {
    SCOPED_TRACE(std::to_string(c.pen) + " with " + std::to_string(c.die));
    // Each case starts from a newly loaded game, so the structure, penetration and events of the
    // case before do not carry over.
    ASSERT_NO_FATAL_FAILURE(SetUp());
    const int32_t region = FirstAreaRegion();
    Uncolonise(region);
    Build(*Ardenia, region, AddMissionDef());
    TRegion& record = *Ardenia->Regions->Fetch(region, false);
    record.ColonialPen = c.pen;
    // Every die shows the same number, so the case does not depend on how many structures roll
    // before the mission. With 89, a 10 passes and gives 99, while an 11 fails; at 90 even a 1
    // changes nothing, because 90 + 10 is not below 100.
    PreRolledDice.assign(4000, c.die);
    PreRolledIndex = 0;
    ASSERT_TRUE(Sim->Host->CheckColonialChanges());
    EXPECT_EQ(record.ColonialPen, c.want);
    const TGameEvent* message = FindEvent(*Ardenia, "strStrucCPChange");
    ASSERT_EQ(message != nullptr, c.want > c.pen);
    if (message) {
      EXPECT_EQ(message->RegionUID, region);
      EXPECT_EQ(message->Param1, "Mission of " + record.GetName());
      EXPECT_EQ(message->Param2, record.GetName());
    }
    ClearPreRolledDice();
  }
}

TEST_F(ColonialChangesStepTest, AColonisedRegionGainsNoPenetration) {
  const int32_t region = FirstAreaRegion();
  Uncolonise(region);
  Build(*Ardenia, region, AddMissionDef());
  TRegion& record = *Ardenia->Regions->Fetch(region, false);
  record.ColonialPen = 50;
  // Another faction holds the region. Ardenia's 50 is under the cap and a die of 1 would pass, so
  // the holder's status is what stops the gain.
  TRegion& holder = *Volskaya->Regions->Fetch(region, true);
  holder.ColonialPen = 101;
  holder.ColStatus = 5;
  Sim->RegionCmns->Update(region, RegionUpdateStructures);
  PreRolledDice.assign(4000, 1);
  PreRolledIndex = 0;
  ASSERT_TRUE(Sim->Host->CheckColonialChanges());
  EXPECT_EQ(record.ColonialPen, 50);
  EXPECT_EQ(CountEvents(*Ardenia, "strStrucCPChange"), 0);
}

TEST_F(ColonialChangesStepTest, EveryStructureDrawsItsDieAndARaiserOneMoreBeforeIt) {
  // Runs before AddMissionDef, so the mission keeps its step of 10 and is the only definition that
  // can raise penetration.
  for (int32_t d = 0; d < StrucDefs->Count(); ++d) {
    StrucDefs->Get(d)->ColTradePost = 0;
    StrucDefs->Get(d)->ColCPChgTurn = 0;
  }
  const int32_t region = FirstAreaRegion();
  Uncolonise(region);
  Build(*Ardenia, region, AddMissionDef());
  TRegion& record = *Ardenia->Regions->Fetch(region, false);
  const int32_t structures = StructureCount();
  ASSERT_GT(structures, 1);
  struct Case {
    int32_t pen, draws;
  };
  // At 89 the sum is 99, below the cap, and the mission draws one extra die; at 90 it is 100 and
  // the extra die is not drawn. The trade-post die is drawn even where the chance is 0.
  for (const Case& c : std::vector<Case>{{89, structures + 1}, {90, structures}}) {
    SCOPED_TRACE(c.pen);
    record.ColonialPen = c.pen;
    SetRandSeed(4242);
    ASSERT_TRUE(Sim->Host->CheckColonialChanges());
    EXPECT_EQ(DrawsSince(4242), c.draws);
  }

  // The structures before the mission in the walk draw one die each; then the
  // mission's penetration die comes before its trade-post die.
  int32_t before = 0;
  // The walk goes through regions by rising index and through each region's structures in list
  // order, so the dice ahead of the mission are those of all lower regions plus those before it in
  // its own.
  for (int32_t r = 0; r < region; ++r) before += Sim->RegionCmns->Get(r)->Structures.Count();
  const TRegionCmn& common = *Sim->RegionCmns->Get(region);
  for (int32_t s = 0; s < common.Structures.Count() && common.Structures.Get(s)->GetDef()->Name != "Mission"; ++s)
    ++before;
  struct Order {
    int32_t first, second, want;
  };
  // Each pair would give the opposite result if the two dice were swapped: 10 then 100 lifts 79 to
  // 89, while 11 then 1 leaves 79.
  for (const Order& o : std::vector<Order>{{10, 100, 89}, {11, 1, 79}}) {
    SCOPED_TRACE(o.first);
    record.ColonialPen = 79;
    std::vector<testing::DiceDraw> draws(static_cast<size_t>(before), testing::DiceDraw{100, 0});
    draws.push_back({100, o.first});
    draws.push_back({100, o.second});
    SetRandSeed(testing::SeedForDraws(draws));
    ASSERT_TRUE(Sim->Host->CheckColonialChanges());
    EXPECT_EQ(record.ColonialPen, o.want);
  }
}

TEST_F(ColonialChangesStepTest, ColonialUpkeepIsPaidRoundedAtRandom) {
  const int32_t capital = FirstAreaRegion();
  UseAreas("0|" + std::to_string(capital) + "\r\n");
  // Clears the whole area, so that the one region colonised below is the only one in it to be
  // charged for.
  for (int32_t region : *Areas->Get(0)) Uncolonise(region);
  TRegion& record = *Ardenia->Regions->Fetch(capital, true);
  record.ColonialPen = 80;
  record.ColStatus = 3;
  Sim->RegionCmns->Update(capital, RegionUpdateStructures);
  TRegionCmn& common = *Sim->RegionCmns->Get(capital);
  common.Development = 50;
  common.BlockState = 0;
  testing::SetNoScopeModifier(*Ardenia, 208, 0);
  colDomMoneyCostsPer100H = 0;
  // With the other cost at 0, 250 hundredths for one region make an upkeep of 2.5, which is paid
  // as 2 or as 3.
  colDomMoneyCostsPerRgnH = 250;
  const TRegion* home = Ardenia->GetCapitalRegion(false, false);
  std::set<int32_t> paid;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    // FindEvent returns the first match, so without this every seed would be compared with the
    // message of seed 1.
    Ardenia->Events->Clear();
    SetRandSeed(seed);
    const int32_t money = Ardenia->GetMoney();
    ASSERT_TRUE(Sim->Host->CheckColonialChanges());
    const int32_t cost = money - Ardenia->GetMoney();
    paid.insert(cost);
    const TGameEvent* message = FindEvent(*Ardenia, "strStateColonialSpending");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->Param1, std::to_string(cost));
    EXPECT_EQ(message->RegionUID, home ? home->UID : -1);
  }
  // Over the 40 seeds both roundings must turn up and no other amount may.
  EXPECT_EQ(paid, (std::set<int32_t>{2, 3}));

  // An upkeep that comes to nothing is still announced.
  colDomMoneyCostsPerRgnH = 0;
  Ardenia->Events->Clear();
  const int32_t money = Ardenia->GetMoney();
  ASSERT_TRUE(Sim->Host->CheckColonialChanges());
  EXPECT_EQ(Ardenia->GetMoney(), money);
  const TGameEvent* message = FindEvent(*Ardenia, "strStateColonialSpending");
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->Param1, "0");
  EXPECT_EQ(CountEvents(*Volskaya, "strStateColonialSpending"), 0);
}

TEST_F(ColonialChangesStepTest, PrestigeBringsVictoryPointsAndTiesGoToTheEarlierFaction) {
  // At 100 a point of prestige brings one victory point, so the expected gains below equal the
  // prestige itself.
  colVPGainFromColCoeff = 100;
  const int32_t regions = RegionDefs->Count();
  const int32_t ardeniaRegion = Areas->Get(0)->Get(0);
  const int32_t volskayaRegion = Areas->Get(0)->Get(1);
  bool ardeniaFirst = false;
  // Finds which of the two comes first in the faction list, since that decides the tie at 10 to
  // 10.
  for (int32_t i = 0; i < Sim->Factions->Count(); ++i) {
    if (Sim->Factions->GetFaction(i) == Volskaya) break;
    if (Sim->Factions->GetFaction(i) == Ardenia) ardeniaFirst = true;
  }
  struct Case {
    int32_t ardenia, volskaya;
    bool ardeniaBest;
    int32_t average;
  };
  // The average is cut down to a whole number: 10 and 5 give 7. A faction without prestige is left
  // out of it, so 0 and 7 give 7 and not 3.
  for (const Case& c : std::vector<Case>{{10, 10, ardeniaFirst, 10}, {10, 12, false, 11}, {10, 5, true, 7},
                                        {0, 7, false, 7}}) {
    SCOPED_TRACE(std::to_string(c.ardenia) + " against " + std::to_string(c.volskaya));
    const auto colonise = [&](TFaction& faction, int32_t region, int32_t value) {
      faction.Events->Clear();
      faction.SOIRegionValues.assign(static_cast<size_t>(regions), 0);
      faction.SOIRegionValues[static_cast<size_t>(region)] = value;
      TRegion& record = *faction.Regions->Fetch(region, true);
      record.ColonialPen = 100;
      record.ColStatus = 2;
    };
    colonise(*Ardenia, ardeniaRegion, c.ardenia);
    colonise(*Volskaya, volskayaRegion, c.volskaya);
    // Victory points and history build up from case to case, so each case checks the increase over
    // values read just before the step.
    const int32_t ardeniaVP = Ardenia->GetVP(), volskayaVP = Volskaya->GetVP();
    const int32_t ardeniaHistory = Ardenia->History->GetTurnData(1053, Sim->CurrentTurn);
    ASSERT_TRUE(Sim->Host->CheckColonialChanges());
    EXPECT_EQ(Ardenia->GetVP(), ardeniaVP + c.ardenia);
    EXPECT_EQ(Volskaya->GetVP(), volskayaVP + c.volskaya);
    EXPECT_EQ(Ardenia->SOIPrestigeOfTurn, c.ardenia);
    EXPECT_EQ(Ardenia->History->GetTurnData(1053, Sim->CurrentTurn), ardeniaHistory + c.ardenia);
    const std::string best = (c.ardeniaBest ? Ardenia : Volskaya)->GetFactionName();
    const TGameEvent* message = FindEvent(*Volskaya, "strSOIPrestigeGain");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->RegionUID, -1);
    EXPECT_EQ(message->Param1, std::to_string(c.volskaya));
    EXPECT_EQ(message->Param2, best);
    EXPECT_EQ(message->Param3, std::to_string(c.average));
    EXPECT_EQ(CountEvents(*Ardenia, "strSOIPrestigeGain"), c.ardenia > 0 ? 1 : 0);
    EXPECT_EQ(CountEvents(*Ardenia, "strSOIPrestigeLoss"), 0);
  }
}

TEST_F(ColonialChangesStepTest, WithoutPrestigeNoMessageAndNoHistory) {
  // SetUp emptied every faction's prestige values and this test adds none, so the step has nothing
  // to award.
  const int32_t history = Ardenia->History->GetTurnData(1053, Sim->CurrentTurn);
  const int32_t vp = Ardenia->GetVP();
  ASSERT_TRUE(Sim->Host->CheckColonialChanges());
  EXPECT_EQ(Ardenia->GetVP(), vp);
  EXPECT_EQ(Ardenia->History->GetTurnData(1053, Sim->CurrentTurn), history);
  for (int32_t i = 0; i < Sim->Factions->Count(); ++i) {
    const TFaction& faction = *Sim->Factions->GetFaction(i);
    EXPECT_EQ(CountEvents(faction, "strSOIPrestigeGain") + CountEvents(faction, "strSOIPrestigeLoss"), 0);
    EXPECT_EQ(faction.SOIPrestigeOfTurn, 0);
  }
}

TEST_F(ColonialChangesStepTest, EveryStackWithALeaderIsTracedInFullDebug) {
  // Counts the stacks that have a leader; the trace must hold exactly one roll line for each.
  int32_t led = 0;
  for (int32_t i = 0; i < Sim->Factions->Count(); ++i)
    for (TGroup* group : Sim->Factions->GetFaction(i)->Groups())
      if (group->GetLeader()) ++led;
  ASSERT_GT(led, 0);
  FullDebug = true;
  ASSERT_TRUE(Sim->Host->CalcGroupsActivations());
  EXPECT_EQ(CountLogLines("Strategic Rating Roll:"), led);
  EXPECT_EQ(CountLogLines("Starting CalcGroupsActivations"), 1);
  EXPECT_EQ(CountLogLines("Ending CalcGroupsActivations"), 1);
  FullDebug = false;
  // Drops the lines of the first run, so that the zero below speaks only for the run without full
  // debug.
  ResetLogger();
  ASSERT_TRUE(Sim->Host->CalcGroupsActivations());
  EXPECT_EQ(CountLogLines("Strategic Rating Roll:"), 0);
}

TEST_F(ColonialChangesStepTest, ATradePostBringsADiscoveredResourceHome) {
  for (int32_t d = 0; d < StrucDefs->Count(); ++d) StrucDefs->Get(d)->ColTradePost = 0;
  const int32_t mission = AddMissionDef();
  // Turns off the mission's penetration step, leaving the trade post as its only effect.
  StrucDefs->Get(mission)->ColCPChgTurn = 0;
  StrucDefs->Get(mission)->ColTradePost = 50;
  const int32_t region = FirstAreaRegion();
  Build(*Ardenia, region, mission);
  const int32_t merchandise = 1;
  const TMerchandise* goods = GameMerchandise(merchandise);
  ASSERT_NE(goods, nullptr);
  ASSERT_GE(Ardenia->CapitalRegionUID, 0);
  const int32_t keptCapital = Ardenia->CapitalRegionUID;
  struct Case {
    int32_t die;
    bool discovered, capital, brought;
  };
  // The post's chance is 50, so a die of 50 succeeds and 51 fails. The last two cases roll a 1,
  // which would succeed, and show that the resource must also be discovered and the faction must
  // have a capital.
  for (const Case& c : std::vector<Case>{{50, true, true, true},
                                        {51, true, true, false},
                                        {1, false, true, false},
                                        {1, true, false, false}}) {
    SCOPED_TRACE(std::to_string(c.die) + (c.discovered ? " discovered" : "") + (c.capital ? " capital" : ""));
    TRegionCmn& common = *Sim->RegionCmns->Get(region);
    common.ResDiscovered.Clear();
    if (c.discovered) common.ResDiscovered.SetValue(merchandise, 1, true, false);
    Ardenia->CapitalRegionUID = c.capital ? keptCapital : -1;
    Ardenia->Events->Clear();
    PreRolledDice.assign(4000, c.die);
    PreRolledIndex = 0;
    // Read anew for each case, as the unit brought home in the first case stays in stock.
    const int32_t stock = Ardenia->GetResource(merchandise);
    ASSERT_TRUE(Sim->Host->CheckColonialChanges());
    EXPECT_EQ(Ardenia->GetResource(merchandise), stock + (c.brought ? 1 : 0));
    const TGameEvent* message = FindEvent(*Ardenia, "strStrucExtractRes");
    ASSERT_EQ(message != nullptr, c.brought);
    if (message) {
      EXPECT_EQ(message->RegionUID, region);
      EXPECT_EQ(message->Param2, Sim->RegionCmns->Get(region)->Name);
      EXPECT_EQ(message->Param3, goods->Name);
      EXPECT_EQ(message->Param4, Sim->RegionCmns->Get(keptCapital)->Name);
    }
    ClearPreRolledDice();
  }
}

}  // namespace
}  // namespace tolk
