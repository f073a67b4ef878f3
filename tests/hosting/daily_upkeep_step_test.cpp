// Tests of the small daily steps on the demo scenario: the days route graphs are refreshed, the day a disbanding stack goes, surrender and landing.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/assets.h"
#include "core/dates.h"
#include "core/int_lists.h"
#include "core/random.h"
#include "definitions/factions.h"
#include "definitions/structures.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/faction_rule_links.h"
#include "factions/factions.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "hosting/host_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {
namespace {

using testing::DemoFileLines;

class DailyUpkeepTest : public testing::DemoGameTest {
 protected:
  DailyUpkeepTest() : game_(CreateGameSim()) {
    loaded_ = testing::LoadDemoScenario(game_, Mod);
    DaysPerTurn = 30;
  }
  ~DailyUpkeepTest() override { faction_links::SetFactionRuleLinkOverrides(nullptr); }

  TGameSim& game_;
  bool loaded_ = false;
};

// Day 1 refreshes every faction with stacks; then only warring major
// factions, every fifth day.
TEST_F(DailyUpkeepTest, RouteGraphsAreRefreshedOnDayOneThenEveryFifthDayForWarringMajors) {
  ASSERT_TRUE(loaded_);
  // Refreshing a graph asks whether its faction is dormant: the calls count the refreshes.
  std::map<int32_t, std::vector<int32_t>> refreshed;
  faction_links::TFactionRuleLinkOverrides links;
  links.FactionIsDormant = [&](const TFaction& faction) {
    refreshed[faction.UID].push_back(game_.Host->CurrentDay);
    return false;
  };
  faction_links::SetFactionRuleLinkOverrides(&links);
  TFaction* ardenia = game_.FindFactionByTag("ARD");
  TFaction* marisca = game_.FindFactionByTag("MAR");
  ASSERT_TRUE(ardenia && marisca && ardenia->GroupCount() > 0 && marisca->GroupCount() > 0);
  for (TFaction* faction : {ardenia, marisca}) faction->GetPathFinder();  // the nodes exist
  refreshed.clear();
  struct Case {
    int32_t Mode;
    bool Major;
    std::vector<int32_t> Days;
  };
  const Case cases[] = {
      {0, true, {1, 5, 10, 15, 20, 25, 30}},  // mode 0: everybody at war
      {0, false, {1}},                         // a minor faction at war
      {1, true, {1}},                          // at peace
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Mode) + (c.Major ? " major" : " minor"));
    rulDiplomacyMode = c.Mode;
    // In mode 1 a negative relation is war: Ardenia is at peace with all.
    for (int32_t i = 0; i < game_.Factions->Count(); ++i)
      if (game_.Factions->GetFaction(i) != ardenia) ardenia->AlterRelationship(game_.Factions->GetFaction(i), 0, false);
    FactionDefs->Get(ardenia->DefUID)->IsMajor = c.Major;
    refreshed.clear();
    for (int32_t day = 1; day <= DaysPerTurn; ++day) {
      game_.Host->CurrentDay = day;
      ASSERT_TRUE(game_.Host->RebuildPathfindersNodes());
    }
    EXPECT_EQ(refreshed[ardenia->UID], c.Days);
  }
}

// A disbanding stack goes on the first day whose roll of a die of the turn's
// days is at most the day.
TEST_F(DailyUpkeepTest, ADisbandingStackGoesOnTheFirstDayItsRollAllows) {
  ASSERT_TRUE(loaded_);
  TFaction* ardenia = game_.FindFactionByTag("ARD");
  TGroup* stack = nullptr;
  // The demo's militia disbands already: once met it is the one followed,
  // so that a single stack draws the days' rolls.
  for (TGroup* group : ardenia->Groups())
    if (group->GetKind() == 0 && group->Count() > 0 && group->CanUseSpecOrder(33) && !(stack && stack->HasOrder(33)))
      stack = group;
  if (!stack) GTEST_SKIP() << "no demo stack may disband";
  const int32_t uid = stack->UID;
  stack->Orders.Add(33);
  // The days' rolls, drawn as the step draws them.
  SetRandSeed(4242);
  TRandomGenerator generator;
  generator.Seed = 4242;
  int32_t expected = -1;
  for (int32_t day = 1; day <= DaysPerTurn && expected < 0; ++day)
    if (generator.Next(DaysPerTurn) + 1 <= day) expected = day;
  ASSERT_GT(expected, 0);
  int32_t gone = -1;
  for (int32_t day = 1; day <= DaysPerTurn && gone < 0; ++day) {
    game_.Host->CurrentDay = day;
    ASSERT_TRUE(game_.Host->CheckSpecOrdersByStep());
    if (!ardenia->GetGroupByUID(uid, true)) gone = day;
  }
  EXPECT_EQ(gone, expected);
}

// Only the orders of the day move the step: a stack holding none, or holding
// only another order, is left as it stands and draws no roll, while the
// disbanding stack beside it draws its one roll and goes.
TEST_F(DailyUpkeepTest, AStackWithoutAnOrderOfTheDayIsLeftAsItStands) {
  ASSERT_TRUE(loaded_);
  TFaction* ardenia = game_.FindFactionByTag("ARD");
  constexpr int32_t Battalion = 5, Entrench = 2, Disband = 33;
  const int32_t region = testing::FirstEmptyLandRegion(game_);
  ASSERT_GE(region, 0);
  // The demo's own disbanding militia stays out of the rolls.
  for (TGroup* group : ardenia->Groups())
    if (group->HasOrder(Disband)) group->Orders.Delete(group->Orders.IndexOf(Disband));
  TGroup* idle = ardenia->CreateUnitInRegion(region, Battalion, false, false);
  TGroup* digging = ardenia->CreateUnitInRegion(region, Battalion, false, false);
  TGroup* leaving = ardenia->CreateUnitInRegion(region, Battalion, false, false);
  ASSERT_TRUE(idle && digging && leaving);
  idle->Orders.Clear();
  digging->Orders.Clear();
  digging->Orders.Add(Entrench);
  leaving->Orders.Clear();
  leaving->Orders.Add(Disband);
  ASSERT_TRUE(leaving->CanUseSpecOrder(Disband));
  const int32_t idleUID = idle->UID, diggingUID = digging->UID, leavingUID = leaving->UID;
  const int32_t idleUnits = idle->Count();
  SetRandSeed(777);
  TRandomGenerator generator;
  generator.Seed = 777;
  generator.Next(DaysPerTurn);  // the disbanding stack's roll, the only one
  game_.Host->CurrentDay = DaysPerTurn;
  ASSERT_TRUE(game_.Host->CheckSpecOrdersByStep());
  EXPECT_EQ(ardenia->GetGroupByUID(leavingUID, true), nullptr);
  ASSERT_EQ(ardenia->GetGroupByUID(idleUID, true), idle);
  ASSERT_EQ(ardenia->GetGroupByUID(diggingUID, true), digging);
  EXPECT_EQ(idle->Orders.Count(), 0);
  EXPECT_EQ(idle->Count(), idleUnits);
  ASSERT_EQ(digging->Orders.Count(), 1);
  EXPECT_EQ(digging->Orders.Get(0), Entrench);
  EXPECT_EQ(GetRandSeed(), generator.Seed);
}

// The regions of a landing: an empty open water, an empty coast next to it,
// and an empty land region that does not touch the water.
struct LandingPlaces {
  int32_t Sea = -1, Coast = -1, Inland = -1;
};

LandingPlaces FindLandingPlaces(const TGameSim& game) {
  LandingPlaces places;
  const auto empty = [&](int32_t r) {
    const TRegionCmn* common = game.RegionCmns->Get(r);
    return common->Groups->Count() == 0 && common->Structures.Count() == 0;
  };
  for (int32_t w = 0; w < game.RegionCmns->Count() && places.Coast < 0; ++w) {
    if (!RegionDefs->IsWaterRegion(w) || !empty(w) || RegionDefs->IsClosedToShips(w, 0)) continue;
    TIntList coasts;
    RegionDefs->GetAdjLandRegionsList(w, coasts, true);
    for (int32_t c = 0; c < coasts.Count() && places.Coast < 0; ++c)
      if (empty(coasts.Get(c))) places.Coast = coasts.Get(c);
    if (places.Coast < 0) continue;
    places.Sea = w;
    for (int32_t r = 0; r < game.RegionCmns->Count() && places.Inland < 0; ++r)
      if (RegionDefs->IsLandRegion(r) && coasts.IndexOf(r) < 0) places.Inland = r;
  }
  return places;
}

// A fleet under the landing order puts its troops ashore only on a coast next
// to it; the order is spent by a landing, or by a fleet with nobody aboard.
TEST_F(DailyUpkeepTest, AFleetLandsItsTroopsOnlyOnAnAdjacentCoast) {
  ASSERT_TRUE(loaded_);
  TFaction* ardenia = game_.FindFactionByTag("ARD");
  const LandingPlaces places = FindLandingPlaces(game_);
  ASSERT_GE(places.Inland, 0);
  constexpr int32_t Squadron = 9, Chasseurs = 5, Landing = 14;
  struct Case {
    const char* name;
    bool troopsAboard;
    bool adjacent;
    bool lands;
    bool orderKept;
    bool targetKept;
  };
  const Case cases[] = {
      {"troops aboard, coast next to the fleet", true, true, true, false, false},
      {"troops aboard, a coast out of reach", true, false, false, true, true},
      {"nobody aboard", false, true, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGroup* fleet = ardenia->CreateUnitInRegion(places.Sea, Squadron, false, false);
    if (c.troopsAboard) {
      ASSERT_NE(fleet->CreateUnit(Chasseurs, -2, 4, "_genName"), nullptr);
    }
    fleet->Orders.Add(Landing);
    ASSERT_TRUE(fleet->CanUseSpecOrder(Landing));
    const int32_t target = c.adjacent ? places.Coast : places.Inland;
    fleet->LandingTarget = target;
    const int32_t before = ardenia->GroupCount();
    game_.Host->CurrentDay = 1;
    ASSERT_TRUE(game_.Host->CheckSpecOrdersByStep());
    EXPECT_EQ(fleet->HasOrder(Landing), c.orderKept);
    EXPECT_EQ(fleet->LandingTarget, c.targetKept ? target : -1);
    ASSERT_EQ(ardenia->GroupCount(), before + (c.lands ? 1 : 0));
    if (c.lands) {
      TGroup* landed = ardenia->GetGroupByUID(fleet->LinkGroupUID, true);
      ASSERT_NE(landed, nullptr) << "the landed stack is linked to its fleet";
      EXPECT_EQ(landed->LinkGroupUID, fleet->UID);
      EXPECT_EQ(landed->GetKind(), 0);
      EXPECT_EQ(landed->StartSubSpace, places.Sea);
      EXPECT_EQ(landed->EndSubSpace, target);
      EXPECT_EQ(fleet->Count(), 1) << "only the ships stay aboard";
      ardenia->KillGroup(landed, false);
    }
    ardenia->KillGroup(fleet, false);
  }
}

// The fleets' check puts a fleet out of a land region only where a structure stands (none a harbour it may use). A
// record of a region without one is passed over once every stack's kind is known; while a stack's kind is not known
// yet, the check asks it of the stacks of such a record too (the first asking works it out and keeps it).
TEST_F(DailyUpkeepTest, AFleetIsPutOutOnlyWhereAStructureStandsAndEveryKindIsAskedAsBefore) {
  ASSERT_TRUE(loaded_);
  TFaction* ardenia = game_.FindFactionByTag("ARD");
  const LandingPlaces places = FindLandingPlaces(game_);
  ASSERT_GE(places.Coast, 0);
  const TStrucDef* fort = StrucDefs->GetSpecOpStruc(3);
  ASSERT_NE(fort, nullptr);
  constexpr int32_t Squadron = 9, Chasseurs = 5;
  // The demo's own stacks have their kinds known, as a hosted day has them by then.
  for (int32_t f = 0; f < game_.Factions->Count(); ++f)
    for (TGroup* group : game_.Factions->GetFaction(f)->Groups()) group->GetKind();
  struct Case {
    const char* name;
    bool fleet;
    bool structure;
    bool kindKnown;  // of the land stack, before the check
    bool putOut;
  };
  const Case cases[] = {
      {"a fleet, no structure", true, false, true, false},
      {"a fleet, a structure", true, true, true, true},
      {"troops whose kind is not known yet, no structure", false, false, false, false},
      {"troops whose kind is not known yet, a structure", false, true, false, false},
      {"troops whose kind is known, no structure", false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGroup* fleet = c.fleet ? ardenia->CreateUnitInRegion(places.Coast, Squadron, false, false) : nullptr;
    TGroup* troops = ardenia->CreateUnitInRegion(places.Coast, Chasseurs, false, false);
    ASSERT_NE(troops, nullptr);
    ASSERT_EQ(troops->StartSubSpace, places.Coast);
    if (fleet) {
      ASSERT_EQ(fleet->StartSubSpace, places.Coast);
      ASSERT_EQ(fleet->GetKind(), NavalKind);
    }
    ASSERT_EQ(troops->GetKind(), LandKind);
    if (!c.kindKnown) troops->KindCache = -1;
    TStructure* built =
        c.structure ? ardenia->CreateStructure(fort->UID, places.Coast, "_genName", false, false, 100, 1) : nullptr;
    ASSERT_EQ(built != nullptr, c.structure);
    game_.RegionCmns->Update(places.Coast, 4 | 16);
    game_.Host->CurrentDay = 1;
    ASSERT_TRUE(game_.Host->CheckFleets());
    if (fleet) {
      EXPECT_EQ(fleet->EndSubSpace != places.Coast, c.putOut);
      if (c.putOut) {
        EXPECT_TRUE(RegionDefs->IsWaterRegion(fleet->EndSubSpace));
      }
    }
    EXPECT_EQ(troops->EndSubSpace, places.Coast);
    EXPECT_EQ(troops->KindCache, LandKind) << "asked by the check, or known before";
    if (built) ardenia->Regions->Fetch(places.Coast, false)->RemoveStruc(built);
    if (fleet) ardenia->KillGroup(fleet, false);
    ardenia->KillGroup(troops, false);
    game_.RegionCmns->Update(places.Coast, 4 | 16);
  }
}

// A besieged stack that surrenders is gone; each besieging faction takes its
// political worth and the news, its own faction only the news.
TEST_F(DailyUpkeepTest, ASurrenderingGarrisonGoesToItsBesiegers) {
  ASSERT_TRUE(loaded_);
  rulDiplomacyMode = 0;
  TFaction* ardenia = game_.FindFactionByTag("ARD");
  TFaction* volskaya = game_.FindFactionByTag("VOL");
  constexpr int32_t Battalion = 5, Besiegers = 17, FortDef = 1, Surrender = 34;
  int32_t region = -1;
  region = testing::FirstEmptyLandRegion(game_);
  ASSERT_GE(region, 0);
  TRegion* record = ardenia->Regions->Fetch(region, true);
  TStructureStruc rec;
  InitStructureStruc(rec, FortDef, ardenia->UID);
  rec.Level = 2;
  record->AddStruc(TStructure::Create(&record->Structures, rec));
  record->SetControl(100);
  TGroup* garrison = ardenia->CreateUnitInRegion(region, Battalion, false, false);
  garrison->InStructure = 1;
  for (int32_t i = 0; i < 2; ++i) {
    TGroup* besieger = volskaya->CreateUnitInRegion(region, Besiegers, false, false);
    besieger->Posture = 0;
  }
  // A garrison may give itself up to a besieging general: a Volskayan army
  // with its commander joins the siege.
  TGroup* army = nullptr;
  for (TGroup* group : volskaya->Groups())
    if (group->GetKind() == 0 && group->GetLeader() && group->GetLeader()->CanLeadKind(0)) army = group;
  ASSERT_NE(army, nullptr);
  const int32_t armyHome = army->StartSubSpace;
  volskaya->Regions->Fetch(region, true)->MoveGroupInto(army, true);
  army->Posture = 0;
  game_.RegionCmns->Update(armyHome, 4 | 16);
  game_.RegionCmns->Update(region, 4 | 16);
  ASSERT_EQ(army->StartSubSpace, region);
  ASSERT_TRUE(garrison->IsBesieged());
  garrison->Orders.Add(Surrender);
  garrison->SpecOrderFlagsValid = 0;
  ASSERT_TRUE(garrison->CanUseSpecOrder(Surrender));
  TAssetsRec worth;
  host_links::GroupDisbandPoliticalCost(*garrison, worth);
  const int32_t units = garrison->Count(), uid = garrison->UID;
  const int32_t vp = volskaya->GetVP(), ownVP = ardenia->GetVP();
  const auto morale = volskaya->GetMorale(), ownMorale = ardenia->GetMorale();
  ardenia->Events->Clear();
  volskaya->Events->Clear();
  game_.Host->CurrentDay = 1;
  ASSERT_TRUE(game_.Host->CheckSpecOrdersByStep());
  EXPECT_EQ(ardenia->GetGroupByUID(uid, true), nullptr);
  EXPECT_EQ(volskaya->GetVP(), vp + worth.VictoryPoints) << "one gain per faction, not per stack";
  EXPECT_EQ(volskaya->GetMorale(), morale + worth.Morale);
  EXPECT_EQ(ardenia->GetVP(), ownVP);
  EXPECT_EQ(ardenia->GetMorale(), ownMorale) << "the surrendering side loses nothing more";
  const auto count = [](const TFaction& faction, int32_t type) {
    int32_t n = 0;
    for (int32_t i = 0; i < faction.Events->Count(); ++i) n += faction.Events->GetEvent(i)->EventType == type ? 1 : 0;
    return n;
  };
  EXPECT_EQ(count(*ardenia, 138), units);
  EXPECT_EQ(count(*volskaya, 139), units);
  EXPECT_EQ(count(*volskaya, 140), 1);
  EXPECT_EQ(count(*ardenia, 139) + count(*ardenia, 140), 0);
}

// A roll equal to the points succeeds; a roll plus the second threshold
// equal to the points is a major success.
TEST(AirReconOutcomeTest, RollsAgainstThePoints) {
  airReconModSecThreshold = 10;
  struct Case {
    int32_t Roll;
    int64_t Points;
    int32_t Outcome;
  };
  const Case cases[] = {{31, 30, 0}, {30, 30, 1}, {21, 30, 1}, {20, 30, 2}, {1, 30, 2}, {1, 0, 0}};
  for (const Case& c : cases) EXPECT_EQ(AirReconOutcome(c.Roll, c.Points), c.Outcome) << c.Roll << " " << c.Points;
}

// Reconnaissance acts only on its day and with the air rules: otherwise every
// level stays as it was.
TEST_F(DailyUpkeepTest, AirReconnaissanceActsOnlyOnItsDayUnderTheAirRules) {
  ASSERT_TRUE(loaded_);
  TFaction* ardenia = game_.FindFactionByTag("ARD");
  ASSERT_GT(ardenia->Regions->Count(), 0);
  TRegion* record = ardenia->Regions->Get(0);
  // The demo's airships stay unmoored, so that they cannot fly: the check is
  // about the day and the rules alone, and no mission sets a level again.
  for (int32_t f = 0; f < game_.Factions->Count(); ++f)
    for (TGroup* group : game_.Factions->GetFaction(f)->Groups())
      if (group->CountSubUnitsOfDomain(fdAir) > 0) group->Entrenchment = 0;
  game_.Host->AirReconDay = 7;
  struct Case {
    int32_t Rules, Day;
    bool Reset;
  };
  for (const Case& c : {Case{0, 7, false}, Case{1, 6, false}, Case{1, 8, false}, Case{1, 7, true}}) {
    SCOPED_TRACE(std::to_string(c.Rules) + " on day " + std::to_string(c.Day));
    rulAirRules = c.Rules;
    record->AirRecoMod = 2;
    game_.Host->CurrentDay = c.Day;
    ASSERT_TRUE(game_.Host->CheckAirRecons());
    EXPECT_EQ(record->AirRecoMod, c.Reset ? 0 : 2);
  }
}

// A disbanding stack pays its political worth unless the economy rules let a
// stack at home go for free, and is refunded part of its build cost only when
// sheltered where allied control reaches 51.
TEST_F(DailyUpkeepTest, ADisbandingStackPaysItsWorthAndIsRefundedOnlyWhereAlliesHold51) {
  ASSERT_TRUE(loaded_);
  TFaction* ardenia = game_.FindFactionByTag("ARD");
  constexpr int32_t Battalion = 5, FortDef = 1, Disband = 33;
  const int32_t region = testing::FirstEmptyLandRegion(game_);
  ASSERT_GE(region, 0);
  // The demo's own disbanding militia stays out of the sums.
  for (TGroup* group : ardenia->Groups())
    if (group->HasOrder(Disband)) group->Orders.Delete(group->Orders.IndexOf(Disband));
  TRegion* record = ardenia->Regions->Fetch(region, true);
  TStructureStruc rec;
  InitStructureStruc(rec, FortDef, ardenia->UID);
  rec.Level = 1;
  record->AddStruc(TStructure::Create(&record->Structures, rec));
  struct Case {
    const char* name;
    int32_t economyMode;
    bool sheltered;
    int32_t control;
    bool pays, refunded;
  };
  const Case cases[] = {
      {"economy 1, in the fort, 51", 1, true, 51, true, true},
      {"economy 2, in the fort, 51", 2, true, 51, false, true},
      {"economy 2, in the fort, 50", 2, true, 50, true, false},
      {"economy 2, in the open, 51", 2, false, 51, false, false},
      {"economy 1, in the open, 100", 1, false, 100, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rulEconomyMode = c.economyMode;
    record->SetControl(c.control);
    game_.RegionCmns->Update(region, 4 | 16);
    ASSERT_EQ(record->GetAlliedControl(), c.control);
    TGroup* stack = ardenia->CreateUnitInRegion(region, Battalion, false, false);
    ASSERT_NE(stack, nullptr);
    stack->InStructure = c.sheltered ? 1 : 0;
    // Every element is worth something and cost something.
    for (int32_t u = 0; u < stack->Count(); ++u)
      for (int32_t k = 0; k < stack->GetUnit(u)->Count(); ++k) {
        TModel* model = stack->GetUnit(u)->GetSubUnit(k)->GetModel();
        model->POLValue = 3;
        model->Cost.Money = 40;
        model->Cost.Conscripts = 4;
        model->Cost.WarSupply = 8;
      }
    TAssetsRec worth, build;
    stack->GetDisbandPoliticalCost(worth);
    stack->GetBuildCost(build);
    ASSERT_GT(worth.VictoryPoints, 0);
    ASSERT_GT(worth.Morale, 0);
    stack->Orders.Add(Disband);
    ASSERT_TRUE(stack->CanUseSpecOrder(Disband));
    const int32_t uid = stack->UID;
    const int32_t vp = ardenia->GetVP(), money = ardenia->GetMoney(), conscripts = ardenia->GetConscripts(),
                  warSupply = ardenia->GetWSU();
    const auto morale = ardenia->GetMorale();
    // The last day of the turn: the roll of a die of the turn's days allows it.
    game_.Host->CurrentDay = DaysPerTurn;
    ASSERT_TRUE(game_.Host->CheckSpecOrdersByStep());
    ASSERT_EQ(ardenia->GetGroupByUID(uid, true), nullptr);
    EXPECT_EQ(ardenia->GetVP(), vp - (c.pays ? worth.VictoryPoints : 0));
    EXPECT_EQ(ardenia->GetMorale(), morale - (c.pays ? worth.Morale : 0));
    EXPECT_EQ(ardenia->GetMoney(), money + (c.refunded ? build.Money / 4 : 0));
    EXPECT_EQ(ardenia->GetConscripts(), conscripts + (c.refunded ? build.Conscripts * 3 / 4 : 0));
    EXPECT_EQ(ardenia->GetWSU(), warSupply + (c.refunded ? build.WarSupply / 4 : 0));
  }
}

}  // namespace
}  // namespace tolk
