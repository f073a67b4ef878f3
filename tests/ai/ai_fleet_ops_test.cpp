// The fleet missions of the computer opponent on the demo world at war: which fleets blockade, run blockades, sail
// with convoys, escort them and seek naval superiority, the chances of the naval boxes, the naval-superiority test
// at different percentages, and the transports left behind by a blockading fleet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "ai/ai_fleet_ops_fixture.h"

namespace tolk::testing {
namespace {

TEST_F(AIFleetOpsTest, PeaceKeepsFleetsFromBlockadesRunsHuntsAndSuperiority) {
  struct Case {
    const char* name;
    bool atPeace;
    int32_t kind;
    bool runs;
    bool wages;  // blockades, runs and seeks superiority
  };
  const Case cases[] = {
      {"at war", false, 0, true, true},
      {"at peace, kind 0", true, 0, true, false},
      {"at peace, kind 1", true, 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // Ardenia's blockade box before Port-Aldric and Volskaya's own in Corlay Bight, both wanted at any roll; a
    // single frigate that can carry runs the blockade whole.
    Ard->BlockadeZones.Add(FleetOpsAldricRoads, 100);
    Vol->BlockadeZones.Add(FleetOpsCorlayBight, 40);
    Ard->ConvoyBoxes.Add(FleetOpsCorlayBight, 100);
    TGroup& runner = AddFleet(*Vol, FleetOpsGulfOfVaux, "VOL Runner", {FleetOpsFrigates});
    ASSERT_NO_FATAL_FAILURE(GiveTransportCapacity(runner, *runner.GetUnit(0)));
    Engine->AtPeace = c.atPeace;
    Vol->SetFactionKind(c.kind);

    EXPECT_TRUE(Engine->AssignFleetsOperations(*Vol, *Sea));
    EXPECT_EQ(CountAILines("Start of AssignFleetsOperations (_AFO_) 14"), c.runs ? 1 : 0);
    EXPECT_EQ(CountAILines("Ended AssignFleetsOperations"), c.runs ? 1 : 0);
    EXPECT_EQ(AgendasOfKind(*Vol, agPatrolBlockadeBox).empty(), !c.wages);
    EXPECT_EQ(AgendaOfKind(runner, agBlockadeBoxRun) != nullptr, c.wages);
    EXPECT_TRUE(AgendasOfKind(*Vol, agHuntConvoyFleet).empty() || c.wages);
    // Every fleet with more support than warships is weighed for superiority at war (and fails its chance).
    EXPECT_EQ(CountAILines("_NVS_ : Nav Supp") > 0, c.wages);
    if (!c.wages) { EXPECT_TRUE(AgendasOfKind(*Vol, agNavalSuperiority).empty()); }
    EXPECT_EQ(CountAILines("% Chance Blockader Need In Blockade Box") > 0, c.wages);
    EXPECT_EQ(CountAILines("% Chance Blockade Run In Blockade Box") > 0, c.wages);
  }
}

TEST_F(AIFleetOpsTest, AFleetHeldAtTheHighestLockIsLeftAlone) {
  for (const int32_t lock : {999, 1000}) {
    SCOPED_TRACE(lock);
    SetUp();
    Ard->BlockadeZones.Add(FleetOpsAldricRoads, 100);
    TGroup& squadron = Named(*Vol, "VOL Gulf Squadron");
    TAIADesc held;
    ResetAIADesc(held);
    held.OwnerGroupUID = squadron.UID;
    held.Kind = agGarrison;
    held.BaseValue = 1;
    held.TargetRegionUID = FleetOpsGulfOfVaux;
    held.Lock = lock;
    TAIEngine::AgendasOf(squadron).AddFromDesc(held);

    EXPECT_TRUE(Engine->AssignFleetsOperations(*Vol, *Sea));
    EXPECT_EQ(squadron.Agendas->Count(), lock < 1000 ? 2 : 1);
    EXPECT_EQ(AgendaOfKind(squadron, agPatrolBlockadeBox) != nullptr, lock < 1000);
    // The other fleets are handled either way.
    EXPECT_NE(AgendaOfKind(Named(*Vol, "VOL Raiding Squadron"), agPatrolBlockadeBox), nullptr);
  }
}

TEST_F(AIFleetOpsTest, MerchantmenSailForAConvoyBoxOnlyUnderTheSimpleEconomy) {
  for (const int32_t economy : {1, 2}) {
    SCOPED_TRACE(economy);
    SetUp();
    rulEconomyMode = economy;
    Vol->ConvoyBoxes.Add(FleetOpsCorlayBight, 10);
    TGroup& home = Named(*Vol, "VOL Home Fleet");
    const int32_t stacks = Vol->GroupCount();

    EXPECT_TRUE(Engine->AssignFleetsOperations(*Vol, *Sea));
    const std::vector<const TAIAgenda*> convoys = AgendasOfKind(*Vol, agConvoyTransport);
    // The chance is logged at the start and again once recomputed after the convoy sailed.
    EXPECT_EQ(CountAILines("% Chance Transport/Commerce Need In Naval/Convoy Box"), economy < 2 ? 2 : 0);
    if (economy >= 2) {
      EXPECT_TRUE(convoys.empty());
      EXPECT_EQ(Vol->GroupCount(), stacks);
      continue;
    }
    // The transport flotilla leaves the admiral and his frigates in a stack of its own, bound for the box.
    ASSERT_EQ(convoys.size(), 1u);
    EXPECT_EQ(convoys[0]->TargetRegionUID, FleetOpsCorlayBight);
    EXPECT_EQ(convoys[0]->Lock, 50);
    EXPECT_EQ(convoys[0]->Fitness, 100);
    EXPECT_EQ(convoys[0]->EndTurn, Game.CurrentTurn + 2);
    ASSERT_EQ(Vol->GroupCount(), stacks + 1);
    TGroup& convoy = *Vol->GetGroup(stacks);
    EXPECT_EQ(convoy.UID, convoys[0]->OwnerGroupUID);
    ASSERT_EQ(convoy.Count(), 1);
    EXPECT_EQ(convoy.GetUnit(0)->GetName(), "Volsk Transport Flotilla");
    EXPECT_EQ(convoy.StartSubSpace, FleetOpsGulfOfVaux);
    EXPECT_EQ(home.Count(), 2);
    EXPECT_EQ(AgendaOfKind(home, agConvoyTransport), nullptr);
  }
}

TEST_F(AIFleetOpsTest, AOneUnitStackTakesItsMissionWhole) {
  // A convoy of carrying transports waits in Lienne Bight, Volskaya's convoy box, short of escorts: any warship
  // is wanted there. Ardenia's blockade box wants blockaders at any roll.
  constexpr int32_t lienneBight = 21;
  Vol->ConvoyBoxes.Add(lienneBight, 20);
  Ard->BlockadeZones.Add(FleetOpsAldricRoads, 100);
  TGroup& convoy = AddFleet(*Vol, lienneBight, "VOL Convoy", std::vector<int32_t>(16, FleetOpsTransports));
  for (int32_t i = 0; i < convoy.Count(); ++i)
    ASSERT_NO_FATAL_FAILURE(GiveTransportCapacity(convoy, *convoy.GetUnit(i)));
  TGroup& merchantman = AddFleet(*Vol, FleetOpsGulfOfVaux, "VOL Merchantman", {FleetOpsTransports});
  TGroup& frigate = AddFleet(*Vol, FleetOpsGulfOfVaux, "VOL Lone Frigate", {FleetOpsFrigates});

  EXPECT_TRUE(Engine->AssignFleetsOperations(*Vol, *Sea));
  EXPECT_EQ(merchantman.Count(), 1);
  EXPECT_EQ(frigate.Count(), 1);
  // The lone merchantman sails for the box, and nothing more is asked of it.
  ASSERT_NE(merchantman.Agendas, nullptr);
  ASSERT_EQ(merchantman.Agendas->Count(), 1);
  EXPECT_EQ(merchantman.Agendas->Get(0)->Kind, agConvoyTransport);
  EXPECT_EQ(merchantman.Agendas->Get(0)->TargetRegionUID, lienneBight);
  // The lone frigate escorts the convoy whole, and is still weighed for the blockade after it.
  const TAIAgenda* escort = AgendaOfKind(frigate, agPatrolConvoyBox);
  ASSERT_NE(escort, nullptr);
  EXPECT_EQ(escort->TargetRegionUID, lienneBight);
  EXPECT_NE(AgendaOfKind(frigate, agPatrolBlockadeBox), nullptr);
  // The convoy in its own box only patrols there.
  ASSERT_NE(convoy.Agendas, nullptr);
  ASSERT_EQ(convoy.Agendas->Count(), 1);
  EXPECT_EQ(convoy.Agendas->Get(0)->Kind, agPatrolConvoyBox);
  EXPECT_EQ(convoy.Agendas->Get(0)->TargetRegionUID, lienneBight);
  EXPECT_EQ(convoy.Agendas->Get(0)->Fitness, 75);
}

TEST_F(AIFleetOpsTest, BoxChancesAreCappedAtAHundredAndNothingWithoutABox) {
  constexpr int32_t greyReach = 28;  // an empty sea
  struct Case {
    const char* name;
    int32_t weight;
    int32_t (TAIEngine::*estimate)(TFaction&, TRegion*&);
    TDoubleList TFaction::*boxes;
    bool enemyBox;
    int32_t chance;
  };
  const Case cases[] = {
      {"transport, 3 x 60 halved", 3, &TAIEngine::CalcTransportNeedChance, &TFaction::ConvoyBoxes, false, 90},
      {"transport, 4 x 60 halved", 4, &TAIEngine::CalcTransportNeedChance, &TFaction::ConvoyBoxes, false, 100},
      {"blockade run, root of 9900", 33, &TAIEngine::CalcBlockadeRunChance, &TFaction::BlockadeZones, false, 99},
      {"blockade run, root of 10200", 34, &TAIEngine::CalcBlockadeRunChance, &TFaction::BlockadeZones, false, 100},
      {"blockaders, 250 to the power 0.65, fifth", 1, &TAIEngine::CalcBlockaderNeedChance, &TFaction::BlockadeZones,
       true, 7},
      {"blockaders, far beyond", 100, &TAIEngine::CalcBlockaderNeedChance, &TFaction::BlockadeZones, true, 100},
      {"escort, no convoy there", 5, &TAIEngine::CalcEscortNeedChance, &TFaction::ConvoyBoxes, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    ((c.enemyBox ? *Ard : *Vol).*c.boxes).Add(greyReach, c.weight);
    TRegion* box = nullptr;
    EXPECT_EQ((Deref(Engine.get()).*c.estimate)(*Vol, box), c.chance);
    EXPECT_EQ(box ? box->UID : -1, c.chance > 0 ? greyReach : -1);
  }
  // Without a strongest enemy there are no enemy boxes to blockade or raid.
  SetUp();
  Ard->BlockadeZones.Add(greyReach, 100);
  Ard->ConvoyBoxes.Add(greyReach, 100);
  Vol->StrongestEnemyUID = -1;
  TRegion* box = nullptr;
  EXPECT_EQ(Engine->CalcBlockaderNeedChance(*Vol, box), 0);
  EXPECT_EQ(box, nullptr);
  EXPECT_EQ(Engine->CalcConvoyHuntChance(*Vol, box), 0);
  EXPECT_EQ(box, nullptr);
}

TEST_F(AIFleetOpsTest, AMissionFitnessIsHeldBetweenTenAndAHundred) {
  struct Case {
    const char* name;
    int32_t box;
    int32_t fitness;
  };
  const Case cases[] = {
      {"a sea at hand: 100 + 100 less a short sail", FleetOpsCorlayBight, 100},
      {"a region no fleet reaches", FleetOpsGorelitsa, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Vol->ConvoyBoxes.Add(c.box, 10);
    EXPECT_TRUE(Engine->AssignFleetsOperations(*Vol, *Sea));
    const std::vector<const TAIAgenda*> convoys = AgendasOfKind(*Vol, agConvoyTransport);
    ASSERT_EQ(convoys.size(), 1u);
    EXPECT_EQ(convoys[0]->Fitness, c.fitness);
  }
}

TEST_F(AIFleetOpsTest, NavalSuperiorityIsComparedWithEachCallersPercentage) {
  TRegion& gulf = Record(*Vol, FleetOpsGulfOfVaux);
  Sea->OwnPowNav = 110;
  Sea->OppPowNav = 100;
  gulf.AIOppPower = 0;
  // 110 against 100: below 120 %, at least 100 %, whichever is asked first.
  EXPECT_FALSE(Engine->HasNavalSuperiority(*Vol, gulf, 120));
  EXPECT_TRUE(Engine->HasNavalSuperiority(*Vol, gulf, 100));
  EXPECT_FALSE(Engine->HasNavalSuperiority(*Vol, gulf, 120));
  EXPECT_TRUE(Engine->HasNavalSuperiority(*Vol, gulf, 110));
  EXPECT_FALSE(Engine->HasNavalSuperiority(*Vol, gulf, 111));
  // The enemy fleets seen in a sea region count against the theatre's own; the ratio of the turn stays kept.
  TRegion& bight = Record(*Vol, FleetOpsCorlayBight);
  bight.AIOppPower = 10;
  EXPECT_TRUE(Engine->HasNavalSuperiority(*Vol, bight, 100));
  EXPECT_FALSE(Engine->HasNavalSuperiority(*Vol, bight, 101));
  Sea->OwnPowNav = 500;
  EXPECT_FALSE(Engine->HasNavalSuperiority(*Vol, bight, 101));
  // A new turn weighs the fleets again; the theatre's aggressiveness scales its own fleets.
  ++Game.CurrentTurn;
  Vol->AIGuide.Aggro.Add(TolkianSeas, 50);
  EXPECT_TRUE(Engine->HasNavalSuperiority(*Vol, bight, 227));
  EXPECT_FALSE(Engine->HasNavalSuperiority(*Vol, bight, 228));
}

TEST_F(AIFleetOpsTest, ABlockadingFleetLeavesItsTransportsBehindAndStops) {
  // A box that wants far more than any fleet: the fleet strips every transport it holds, keeps the rest and
  // sends one of its three warships with the transports; the stripping ends when no transport is left.
  Ard->BlockadeZones.Add(FleetOpsAldricRoads, 8000000);
  TGroup& squadron = Named(*Vol, "VOL Gulf Squadron");
  for (int32_t i = 0; i < 2; ++i) {
    TUnit* transports = squadron.CreateUnit(FleetOpsTransports, -2, 4, "_genName");
    ASSERT_NE(transports, nullptr);
    ASSERT_TRUE(transports->CreateSubUnitsFromDef(-1, 100, 100, 0));
    ASSERT_NO_FATAL_FAILURE(GiveTransportCapacity(squadron, *transports));
  }
  TUnit* third = squadron.CreateUnit(FleetOpsFrigates, -2, 4, "_genName");
  ASSERT_NE(third, nullptr);
  ASSERT_TRUE(third->CreateSubUnitsFromDef(-1, 100, 100, 0));
  squadron.Update(3);
  ASSERT_EQ(squadron.CountCombatUnits(false), 3);
  ASSERT_EQ(squadron.CountSupportUnits(false), 2);
  const int32_t stacks = Vol->GroupCount();

  EXPECT_TRUE(Engine->AssignFleetsOperations(*Vol, *Sea));
  const TAIAgenda* blockade = AgendaOfKind(squadron, agPatrolBlockadeBox);
  ASSERT_NE(blockade, nullptr);
  EXPECT_EQ(blockade->TargetRegionUID, FleetOpsAldricRoads);
  EXPECT_EQ(squadron.Count(), 2);
  EXPECT_EQ(squadron.CountSupportUnits(false), 0);
  ASSERT_EQ(Vol->GroupCount(), stacks + 1);
  TGroup& left = *Vol->GetGroup(stacks);
  EXPECT_EQ(left.StartSubSpace, FleetOpsGulfOfVaux);
  EXPECT_EQ(left.CountSupportUnits(false), 2);
  EXPECT_EQ(left.CountCombatUnits(false), 1);
  EXPECT_TRUE(left.Agendas == nullptr || left.Agendas->Count() == 0);
}

// Ardenia's sea theatre with Port-Aldric, its harbour, among the core regions, and a squadron of the faction.
class AIFleetOpsHarbourTest : public AIFleetOpsTest {
 protected:
  void SetUp() override {
    AIFleetOpsTest::SetUp();
    ArdSea = &SeaTheatre(*Ard);
    ArdSea->Add(FleetOpsPortAldric);
    ArdSea->AIRegions.Add(FleetOpsPortAldric);
    for (TGroup* stack : Ard->Groups())
      if (stack->Agendas) stack->Agendas->Clear();
  }

  // A squadron of two ships of the line at the strength and cohesion given.
  TGroup& Squadron(int32_t regionUID, int32_t strength, int32_t cohesion) {
    TGroup* stack = Ard->CreateGroup(Ard->Regions->Fetch(regionUID, true), -2, 1, false, 0, NavalKind, "ARD Test");
    EXPECT_NE(stack, nullptr);
    for (int32_t i = 0; i < 2; ++i) {
      TUnit* unit = stack->CreateUnit(FleetOpsShipsOfTheLine, -2, 4, "_genName");
      EXPECT_NE(unit, nullptr);
      if (unit) { EXPECT_TRUE(unit->CreateSubUnitsFromDef(-1, strength, cohesion, 0)); }
    }
    stack->Update(3);
    stack->SetName("ARD Test Squadron");
    return *stack;
  }

  TArea* ArdSea = nullptr;
};

TEST_F(AIFleetOpsHarbourTest, AWornFleetInPortRefitsThere) {
  for (const int32_t cohesion : {50, 100}) {
    SCOPED_TRACE(cohesion);
    SetUp();
    TGroup& squadron = Squadron(FleetOpsPortAldric, 100, cohesion);
    ASSERT_TRUE(squadron.IsInPort());
    ASSERT_GE(squadron.GetMinSupplyDaysLeft(), 2.0);
    const bool worn = squadron.GetAvgCohesionPct() < 75;
    ASSERT_EQ(worn, cohesion < 75);

    EXPECT_TRUE(Engine->AssignFleetsOperations(*Ard, *ArdSea));
    const TAIAgenda* refit = AgendaOfKind(squadron, agResupply);
    ASSERT_EQ(refit != nullptr, worn);
    if (!refit) continue;
    EXPECT_EQ(refit->TargetRegionUID, FleetOpsPortAldric);
    EXPECT_EQ(refit->Fitness, 100);
    EXPECT_EQ(refit->Lock, 200);
    // A refitting fleet is sent nowhere else: besides its refit it may only dock where it is.
    for (int32_t i = 0; i < squadron.Agendas->Count(); ++i) {
      const TAIAgenda& agenda = *squadron.Agendas->Get(i);
      EXPECT_TRUE(agenda.Kind == agResupply || agenda.Kind == agNavalDocking) << agenda.Describe();
      EXPECT_EQ(agenda.TargetRegionUID, FleetOpsPortAldric);
    }
  }
}

TEST_F(AIFleetOpsHarbourTest, ADamagedFleetAtSeaSailsToAHarbourToRepair) {
  for (const int32_t cohesion : {20, 100}) {
    SCOPED_TRACE(cohesion);
    SetUp();
    Record(*Ard, FleetOpsPortAldric).AIOwnHarbor = 3;
    TGroup& squadron = Squadron(FleetOpsAldricRoads, 100, cohesion);
    const bool damaged = squadron.GetAvgConditionPct(true) <= 33;
    ASSERT_EQ(damaged, cohesion < 33);

    EXPECT_TRUE(Engine->AssignFleetsOperations(*Ard, *ArdSea));
    const TAIAgenda* repair = AgendaOfKind(squadron, agResupply);
    ASSERT_EQ(repair != nullptr, damaged);
    if (!repair) continue;
    EXPECT_EQ(repair->TargetRegionUID, FleetOpsPortAldric);
    EXPECT_EQ(repair->Lock, 200);
    EXPECT_GE(repair->Fitness, 10);
    EXPECT_LT(repair->Fitness, 100);
  }
}

TEST_F(AIFleetOpsHarbourTest, AFleetDocksWhereItsHarbourIsAndAnswersTheTroopsThatCallIt) {
  for (const bool called : {false, true}) {
    SCOPED_TRACE(called);
    SetUp();
    Record(*Ard, FleetOpsPortAldric).AIOwnHarbor = 3;
    TGroup& squadron = Squadron(FleetOpsAldricRoads, 100, 100);
    TGroup* waiting = nullptr;
    for (TGroup* stack : Record(*Ard, FleetOpsPortAldric).Groups)
      if (stack->GetKind() == LandKind) waiting = stack;
    ASSERT_NE(waiting, nullptr);
    waiting->CallsFleet = called ? 1 : 0;

    EXPECT_TRUE(Engine->AssignFleetsOperations(*Ard, *ArdSea));
    EXPECT_EQ(Engine->HasCalledFleetFor(*Ard, Record(*Ard, FleetOpsPortAldric)), called);
    const TAIAgenda* docking = AgendaOfKind(squadron, called ? agNavalCalling : agNavalDocking);
    ASSERT_NE(docking, nullptr);
    EXPECT_EQ(AgendaOfKind(squadron, called ? agNavalDocking : agNavalCalling), nullptr);
    EXPECT_EQ(docking->TargetRegionUID, FleetOpsPortAldric);
    EXPECT_EQ(docking->Lock, 25);  // no transport capacity
    EXPECT_EQ(docking->EndTurn, Game.CurrentTurn + 2);
    // A stack waiting with a goal elsewhere calls for no fleet here.
    TAIADesc elsewhere;
    ResetAIADesc(elsewhere);
    elsewhere.OwnerGroupUID = waiting->UID;
    elsewhere.Kind = agDefend;
    elsewhere.BaseValue = 100;
    elsewhere.Fitness = 100;
    elsewhere.Lock = 10;
    elsewhere.TargetRegionUID = FleetOpsGorelitsa;
    TAIEngine::AgendasOf(*waiting).AddFromDesc(elsewhere);
    EXPECT_FALSE(Engine->HasCalledFleetFor(*Ard, Record(*Ard, FleetOpsPortAldric)));
  }
}

TEST_F(AIFleetOpsTest, AWarshipSeeksSuperiorityInTheSeaWorthHolding) {
  // Only the Lienne Bight is worth holding; a squadron of warships certain of its chance sails for it.
  constexpr int32_t lienneBight = 21;
  Sea->NavRatio = 10.0;
  Record(*Vol, lienneBight).AISelfNav = 100;
  TGroup& squadron = AddFleet(*Vol, FleetOpsGulfOfVaux, "VOL Strong Squadron", std::vector<int32_t>(8, FleetOpsFrigates));
  // Its chance, with as much again for the naval ratio, is above any roll.
  ASSERT_GE(10 * squadron.CountCombatUnits(true) - 15 * squadron.CountSupportUnits(true), 50);

  EXPECT_TRUE(Engine->AssignFleetsOperations(*Vol, *Sea));
  const TAIAgenda* superiority = AgendaOfKind(squadron, agNavalSuperiority);
  ASSERT_NE(superiority, nullptr);
  EXPECT_EQ(superiority->TargetRegionUID, lienneBight);
  EXPECT_EQ(superiority->Lock, 50);
  EXPECT_GE(superiority->Fitness, 10);
  EXPECT_EQ(superiority->BaseValue, std::max(50 * squadron.Count(), squadron.GetPower()) + 10);
  // The Home Fleet, as many support as combat units, fails its chance and says so.
  EXPECT_EQ(CountAILines("_NVS_ : Nav Supp " + std::to_string(Named(*Vol, "VOL Home Fleet").UID)), 1);
}

}  // namespace
}  // namespace tolk::testing
