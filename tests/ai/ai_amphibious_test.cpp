// Tests of the computer opponent's seaborne operations on the demo world at war: where a carried force lands, how
// a land stack boards a fleet, and the staging and launch of an invasion from Ardenia's harbour of Port-Aldric.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ai/ai_agendas.h"
#include "ai/ai_amphibious_fixture.h"
#include "ai/ai_engine.h"
#include "ai/ai_faction_guide.h"
#include "factions/faction.h"
#include "forces/force_index.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"

namespace tolk::testing {
namespace {

// ---- Landing regions ----

// A normal landing needs more than three land regions in the theatre's core: the harbour the carrier stands in is
// the only region the pick can return, and it counts only from four core land regions on.
TEST_F(AIAmphibTest, ANormalLandingNeedsMoreThanThreeCoreLandRegions) {
  struct Case {
    std::vector<int32_t> core;
    bool found;
  };
  const std::vector<Case> cases = {
      {{AmphibPortAldric}, false},
      {{AmphibPortAldric, AmphibArdenbourg, AmphibSaintLienne}, false},
      {{AmphibPortAldric, AmphibArdenbourg, AmphibSaintLienne, 16}, true},
  };
  TGroup* carrier = NewStack(AmphibPortAldric, LandKind, AmphibLineDef, 1, "ARD Landing Column");
  ASSERT_NE(carrier, nullptr);
  Record(*Ard, AmphibPortAldric).AIOwnHarbor = 3;
  for (const Case& c : cases) {
    Ard->AIAreas.clear();
    for (const int32_t uid : c.core) ASSERT_TRUE(RegionDefs->IsLandRegion(uid));
    AmphibTheatre({AmphibPortAldric}, c.core);
    const TRegion* region = Engine->PickLandingRegion(*Ard, *carrier, true, nullptr);
    if (c.found) {
      ASSERT_NE(region, nullptr) << c.core.size();
      EXPECT_EQ(region->UID, AmphibPortAldric);
    } else {
      EXPECT_EQ(region, nullptr) << c.core.size();
    }
  }
}

// A strong force lands aggressively (on the sea off an enemy harbour) from four turns before the last turn on, and
// never in evacuation mode; with one turn more to go it keeps the normal pick, which a one-region core never
// answers.
TEST_F(AIAmphibTest, AStrongForceLandsAggressivelyFromFourTurnsBeforeTheEnd) {
  struct Case {
    int32_t turnsLeft;
    bool evacuation;
    bool aggressive;
  };
  const std::vector<Case> cases = {{4, false, true}, {5, false, false}, {3, false, true}, {4, true, false}};
  TGroup* fleet = NewStack(AmphibAldricRoads, NavalKind, AmphibTransportDef, 1, "ARD Test Convoy");
  TGroup* force = NewStack(AmphibPortAldric, LandKind, AmphibLineDef, 2, "ARD Landing Column");
  ASSERT_NE(fleet, nullptr);
  ASSERT_NE(force, nullptr);
  ASSERT_GT(force->GetUnit(0)->GetStrengthPct(false), TAIEngine::LandingStrongPercent);
  Record(*Ard, AmphibPortAldric).AIOppHarbor = 3;
  AmphibTheatre({AmphibPortAldric}, {AmphibPortAldric});
  Engine->AllOwnPowLand = Engine->AllOppPowLand = 100;
  for (const Case& c : cases) {
    Game.LastTurn = Game.CurrentTurn + c.turnsLeft;
    const TRegion* region = Engine->PickLandingRegion(*Ard, *fleet, c.evacuation, force);
    if (c.aggressive) {
      ASSERT_NE(region, nullptr) << c.turnsLeft;
      EXPECT_TRUE(RegionDefs->IsWaterRegion(region->UID));
      TIntList shore;
      RegionDefs->GetAdjLandRegionsList(region->UID, shore, true);
      EXPECT_TRUE(shore.Contains(AmphibPortAldric, false));
    } else {
      EXPECT_EQ(region, nullptr) << c.turnsLeft << " " << c.evacuation;
    }
  }
  // Far from the end, a force stronger than the enemy's land power is aggressive too.
  Game.LastTurn = Game.CurrentTurn + 50;
  Engine->AllOppPowLand = 99;
  EXPECT_NE(Engine->PickLandingRegion(*Ard, *fleet, false, force), nullptr);
}

// The same-theatre test of a simple landing: LocalRatio per point of AISelfVal at home against the target's. A
// region without value is an infinite quotient, never a division by zero.
TEST_F(AIAmphibTest, TheSameTheatreLandingTestNeverDividesByZero) {
  struct Case {
    int32_t homeValue;
    double homeRatio;
    int32_t targetValue;
    double targetRatio;
    bool stays;
  };
  const std::vector<Case> cases = {
      {10, 1.0, 10, 1.0, true},   // equal quotients: stays
      {10, 1.0, 10, 0.9, false},  // the target's quotient is lower: lands
      {10, 1.0, 10, 1.1, true},
      {10, 1.0, 0, 1.0, true},    // a worthless target never draws a landing
      {0, 1.0, 10, 1.0, false},   // a worthless home is left for a valued target
      {0, 1.0, 0, 1.0, true},
      {10, 1.0, -5, 1.0, true},
  };
  for (const Case& c : cases) {
    TRegion& home = Record(*Ard, AmphibPortAldric);
    TRegion& target = Record(*Ard, AmphibSaintLienne);
    home.AISelfVal = c.homeValue;
    home.LocalRatio = c.homeRatio;
    target.AISelfVal = c.targetValue;
    target.LocalRatio = c.targetRatio;
    EXPECT_EQ(TAIEngine::StaysForSameTheatreLanding(home, target), c.stays)
        << c.homeValue << " " << c.homeRatio << " " << c.targetValue << " " << c.targetRatio;
  }
}

// ---- Disembarkation ----

// The demo's landing flotilla on the Aldric Roads carries a chasseur battalion. With every shore too defended for
// its share of the battalion's power the troops stay aboard and the log says so; with one shore open and of
// interest they land there under an agLanding agenda, linked to the flotilla.
TEST_F(AIAmphibTest, TroopsAtSeaLandOnlyWhereTheShoreIsNotTooDefended) {
  TGroup* flotilla = nullptr;
  for (TGroup* stack : Ard->Groups())
    if (stack->GetName() == "ARD Landing Flotilla") flotilla = stack;
  ASSERT_NE(flotilla, nullptr);
  ASSERT_TRUE(flotilla->IsMixedDomain());
  const int32_t units = flotilla->Count();
  const int32_t stacks = Ard->GroupCount();
  TArea& theatre = AmphibTheatre({AmphibPortAldric}, {AmphibPortAldric});
  TIntList shores;
  RegionDefs->GetAdjLandRegionsList(flotilla->StartSubSpace, shores, false);
  ASSERT_GT(shores.Count(), 0);
  for (const int32_t uid : shores) {
    Record(*Ard, uid).AIOppPower = 100000;
    Record(*Ard, uid).PickValue = 10;
  }
  EXPECT_FALSE(Engine->PrepareForDisembark(*Ard, *flotilla, theatre));
  EXPECT_EQ(CountAmphibLines("all regions are too defended."), 1);
  EXPECT_EQ(flotilla->Count(), units);
  EXPECT_EQ(Ard->GroupCount(), stacks);
  ExpectListsAndIndexesRight(*Ard);

  // One shore, the first the troops may enter, is left open.
  int32_t open = -1;
  for (const int32_t uid : shores)
    if (open == -1 && RegionDefs->IsLandRegion(uid)) open = uid;
  ASSERT_NE(open, -1);
  TRegion& target = Record(*Ard, open);
  target.AIOppPower = 0;
  target.AISelfVal = 100;
  target.AINeed = 1;
  target.LocalRatio = 0.5;
  EXPECT_TRUE(Engine->PrepareForDisembark(*Ard, *flotilla, theatre));
  EXPECT_EQ(Ard->GroupCount(), stacks + 1);
  TGroup* troops = flotilla->GetLinkGroup();
  ASSERT_NE(troops, nullptr);
  EXPECT_EQ(troops->GetKind(), LandKind);
  EXPECT_EQ(troops->LinkGroupUID, flotilla->UID);
  EXPECT_EQ(troops->Count() + flotilla->Count(), units);
  const TAIAgenda* landing = AmphibAgendaOf(*troops, agLanding);
  ASSERT_NE(landing, nullptr);
  EXPECT_EQ(landing->TargetRegionUID, open);
  EXPECT_EQ(landing->Lock, 200);
  EXPECT_EQ(landing->Fitness, 100);  // min(round(100 / 0.5), 100)
  EXPECT_EQ(landing->BaseValue, 100);
  EXPECT_EQ(target.AINeed, 0);
  EXPECT_EQ(CountAmphibLines("_PFD_ Prepare for Disembark"), 1);
  ExpectListsAndIndexesRight(*Ard);
}

// ---- Embarkation ----

// A land stack no heavier than the fleet's free capacity boards whole, without a split; one point heavier and it
// is split, the part that fits going aboard, never leaving an empty stack behind. The stacks are supply columns of
// one element each, so that their weight is the column count times the element weight.
TEST_F(AIAmphibTest, ALandStackLighterThanTheFreeCapacityBoardsWhole) {
  struct Case {
    int32_t columns;
    int32_t weight;
    bool whole;
  };
  for (const Case& c : {Case{4, 5, true}, Case{3, 7, false}, Case{2, 9, true}}) {
    TGroup* fleet = NewStack(AmphibPortAldric, NavalKind, AmphibTransportDef, 1, "ARD Test Convoy");
    TGroup* land = NewStack(AmphibPortAldric, LandKind, AmphibSupplyDef, c.columns, "ARD Supply Train");
    ASSERT_NE(fleet, nullptr);
    ASSERT_NE(land, nullptr);
    ASSERT_EQ(fleet->GetFreeCapacity(), 20) << "the demo's transport flotilla carries 20";
    ASSERT_EQ(ElementCount(*land), c.columns);
    SetElementWeight(*land, c.weight);
    ASSERT_EQ(land->GetTotalWeight(), c.columns * c.weight);
    const int32_t landUID = land->UID;
    const int32_t fleetUnits = fleet->Count();
    const int32_t stacks = Ard->GroupCount();
    EXPECT_TRUE(Engine->EmbarkLandStack(*land, *fleet));
    if (c.whole) {
      EXPECT_EQ(TForceIndex::FindGroup(landUID), nullptr);
      EXPECT_EQ(Ard->GetGroupByUID(landUID, true), nullptr);
      EXPECT_EQ(fleet->Count(), fleetUnits + c.columns);
      EXPECT_EQ(Ard->GroupCount(), stacks - 1);
    } else {
      TGroup* left = Ard->GetGroupByUID(landUID, true);
      ASSERT_NE(left, nullptr);
      EXPECT_GT(fleet->Count(), fleetUnits);
      EXPECT_EQ(left->Count() + fleet->Count(), fleetUnits + c.columns);
      EXPECT_GE(fleet->GetFreeCapacity(), 0);
      EXPECT_EQ(Ard->GroupCount(), stacks);
    }
    ExpectListsAndIndexesRight(*Ard);
  }
}

// A land stack that cannot be carried at all is left as it is: no split, nothing aboard, no new stack.
TEST_F(AIAmphibTest, ALandStackThatCannotBeCarriedIsNeverSplit) {
  TGroup* fleet = NewStack(AmphibPortAldric, NavalKind, AmphibTransportDef, 1, "ARD Test Convoy");
  TGroup* land = NewStack(AmphibPortAldric, LandKind, AmphibLineDef, 3, "ARD Landing Column");
  ASSERT_NE(fleet, nullptr);
  ASSERT_NE(land, nullptr);
  SetElementWeight(*land, -999);
  ASSERT_LT(land->GetTotalWeight(), 0);
  const int32_t stacks = Ard->GroupCount();
  const int32_t fleetUnits = fleet->Count();
  EXPECT_FALSE(Engine->EmbarkLandStack(*land, *fleet));
  EXPECT_EQ(land->Count(), 3);
  EXPECT_EQ(fleet->Count(), fleetUnits);
  EXPECT_EQ(Ard->GroupCount(), stacks);
  ExpectListsAndIndexesRight(*Ard);
}

// ---- Landing targets ----

// Volskia's landing targets are the enemy coasts with a structure: Port-Aldric, Portovessa, Serenza and Santa
// Vesta; Calvena has no structure and Vessaval's fort and depot stand inland. They are ordered by score, the higher region first on
// a tie, and three are kept for one theatre.
TEST_F(AIAmphibTest, LandingTargetsAreTheBestEnemyCoastsKeptThreePerTheatre) {
  constexpr int32_t Vessaval = 17, Portovessa = 31, Serenza = 32, Calvena = 33, SantaVesta = 41;
  auto theatre = std::make_unique<TArea>();
  theatre->Kind = AreaKindLand;
  for (const int32_t uid : {Vessaval, AmphibPortAldric, Portovessa, Serenza, Calvena, SantaVesta})
    theatre->Add(uid);
  Vol->AIAreas.clear();
  Vol->AIAreas.push_back(std::move(theatre));
  TRegionCmns& commons = *Game.RegionCmns;
  // The scores without the harbour term, then harbour levels that order them.
  Record(*Vol, AmphibPortAldric).AIOppHarbor = 1000;
  Record(*Vol, Serenza).AIOppHarbor = 500;
  Record(*Vol, SantaVesta).AIOppHarbor = 500;
  Record(*Vol, Portovessa).AIOppHarbor = 0;
  const int32_t serenzaRest = commons.GetCityLevel(Serenza) + commons.GetRegionAIValue(Vol, Serenza, true) * 4;
  const int32_t vestaRest = commons.GetCityLevel(SantaVesta) + commons.GetRegionAIValue(Vol, SantaVesta, true) * 4;
  // Equal scores for the two harbours of the league: the higher region UID first.
  Record(*Vol, SantaVesta).AIOppHarbor = 500 + (serenzaRest - vestaRest) / 2;
  ASSERT_EQ((serenzaRest - vestaRest) % 2, 0);
  EXPECT_TRUE(Engine->CalcPlannedLandingRegions(*Vol));
  const TIntList& targets = Vol->AIGuide.LandingOps.TargetRegions;
  ASSERT_EQ(targets.Count(), 3);
  EXPECT_EQ(targets.Get(0), AmphibPortAldric);
  EXPECT_EQ(targets.Get(1), SantaVesta);
  EXPECT_EQ(targets.Get(2), Serenza);
  EXPECT_EQ(TAIEngine::LandingScore(Record(*Vol, Serenza)), 1000 + serenzaRest);
  EXPECT_EQ(TAIEngine::LandingScore(Record(*Vol, SantaVesta)), TAIEngine::LandingScore(Record(*Vol, Serenza)));
  EXPECT_GT(TAIEngine::LandingScore(Record(*Vol, Portovessa)), 0);
  // Two theatres keep six.
  Vol->AIAreas.push_back(std::make_unique<TArea>());
  EXPECT_TRUE(Engine->CalcPlannedLandingRegions(*Vol));
  EXPECT_EQ(targets.Count(), 4);
}

// ---- Staging and launch ----

class AIAmphibStagingTest : public AIAmphibTest {
 protected:
  // Ardenia stages in Port-Aldric for a landing on Saint-Lienne whose need is `need` combat points.
  static constexpr int32_t AmphibGulfOfVaux = 8;  // the sea area before Port-Aldric

  TArea& StageAtPortAldric(int32_t need) {
    TArea& theatre = AmphibTheatre({AmphibPortAldric, AmphibArdenbourg, AmphibSaintLienne, 16},
                                   {AmphibPortAldric, AmphibArdenbourg, AmphibSaintLienne, 16});
    theatre.NavalGatheringRegion = AmphibPortAldric;
    theatre.StagingEnabled = true;
    // Ardenia's fleets hold the Gulf of Vaux unopposed: the harbour and the shore beyond have the naval
    // superiority a launch asks for.
    const TArea* gulf = Areas->Get(AmphibGulfOfVaux);
    auto sea = std::make_unique<TArea>();
    sea->CopyFrom(*gulf);
    sea->Kind = AreaKindNaval;
    sea->AIRegions.Clear();
    for (int32_t i = 0; i < gulf->Count(); ++i) sea->AIRegions.Add(gulf->Get(i));
    sea->OwnPowNav = 100;
    sea->OppPowNav = 0;
    Ard->AIAreas.push_back(std::move(sea));
    Engine->ForgetNavalSuperiority();
    theatre.LandCoreRatio = theatre.LandRatio = 2.0;
    Ard->AIGuide.LandingOps.TargetRegions.Clear();
    Ard->AIGuide.LandingOps.TargetRegions.Add(AmphibSaintLienne);
    TRegion& target = Record(*Ard, AmphibSaintLienne);
    target.AIWork4 = 10;
    target.LocalRatio = 1.0;
    target.AISelfVal = 40;
    target.AINeed = need * TAIEngine::AmphibNeedDivisor;
    target.AIOppPower = need;
    Record(*Ard, AmphibPortAldric).LocalRatio = 2.0;
    Ard->AIGuide.LandPower = Ard->AIGuide.LandWeight = 1;
    // The port's own garrison stays at its post: locked above what the gathering takes, it counts in no case.
    for (TGroup* stack : Ard->Groups())
      if (stack->StartSubSpace == AmphibPortAldric && stack->GetKind() == LandKind &&
          TAIEngine::AgendasOf(*stack).Count() == 0) {
        TAIADesc desc;
        ResetAIADesc(desc);
        desc.OwnerGroupUID = stack->UID;
        desc.Kind = agGarrison;
        desc.BaseValue = 100;
        desc.TargetRegionUID = AmphibPortAldric;
        desc.Fitness = 100;
        desc.Lock = 1000;
        desc.StartTurn = desc.EndTurn = Game.CurrentTurn;
        TAIEngine::AgendasOf(*stack).AddFromDesc(desc);
      }
    return theatre;
  }
};

TEST_F(AIAmphibStagingTest, TheDemoCoastServesTheStaging) {
  StageAtPortAldric(10);
  TRegion* target = Engine->PickLandingTarget(*Ard, Record(*Ard, AmphibPortAldric));
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->UID, AmphibSaintLienne);
  const TRegion* sea = Engine->GetLandingSeaRegion(*Ard, *target);
  ASSERT_NE(sea, nullptr);
  EXPECT_TRUE(RegionDefs->IsWaterRegion(sea->UID));
}

// A gathered force above six times the need stops the gathering at once; at six times it goes on.
TEST_F(AIAmphibStagingTest, AForceAboveSixTimesTheNeedStopsGathering) {
  struct Case {
    int32_t power;
    bool stops;
  };
  for (const Case& c : {Case{600, false}, Case{601, true}}) {
    for (auto& buffer : LogBuffers) buffer.clear();
    Ard->AIAreas.clear();
    TArea& theatre = StageAtPortAldric(100);
    TGroup* force = NewStack(AmphibPortAldric, LandKind, AmphibLineDef, 1, "ARD Landing Column");
    ASSERT_NE(force, nullptr);
    GivePrep(*force, AmphibPortAldric, Game.CurrentTurn);
    force->PowerCache = c.power;
    EXPECT_TRUE(Engine->AmpibiousStaging(*Ard, theatre));
    EXPECT_EQ(CountAmphibLines("Entering AmpibiousStaging (_AMS_)"), 1);
    EXPECT_EQ(CountAmphibLines("Sufficient land forces gathered, exiting AmpibiousStaging"), c.stops ? 1 : 0)
        << c.power;
    EXPECT_EQ(CountAmphibLines("Also Gathering:"), c.stops ? 0 : 1) << c.power;
    EXPECT_EQ(CountAmphibLines("Ended AmpibiousStaging"), 1);
    for (TGroup* stack : Ard->Groups())
      if (stack->Agendas) stack->Agendas->Clear();
  }
}

// Stacks in the staging harbour join the preparation: a free land stack and a fleet with room get agPrepAmphibious
// towards the harbour, for eight turns.
TEST_F(AIAmphibStagingTest, StacksInTheHarbourJoinThePreparation) {
  TArea& theatre = StageAtPortAldric(100);
  TGroup* fleet = NewStack(AmphibPortAldric, NavalKind, AmphibTransportDef, 1, "ARD Test Convoy");
  TGroup* force = NewStack(AmphibPortAldric, LandKind, AmphibLineDef, 2, "ARD Landing Column");
  ASSERT_NE(fleet, nullptr);
  ASSERT_NE(force, nullptr);
  EXPECT_TRUE(Engine->AmpibiousStaging(*Ard, theatre));
  for (const TGroup* stack : {force, fleet}) {
    const TAIAgenda* prep = AmphibAgendaOf(*stack, agPrepAmphibious);
    ASSERT_NE(prep, nullptr) << stack->GetName();
    EXPECT_EQ(prep->TargetRegionUID, AmphibPortAldric);
    EXPECT_EQ(prep->EndTurn, Game.CurrentTurn + 8);
    EXPECT_EQ(prep->Lock, 100);
    EXPECT_EQ(prep->BaseValue, 60);
  }
}

// Without transport capacity in the harbour there is no launch, however strong the land force.
TEST_F(AIAmphibStagingTest, NoTransportCapacityNoLaunch) {
  TArea& theatre = StageAtPortAldric(1);
  TGroup* force = NewStack(AmphibPortAldric, LandKind, AmphibLineDef, 3, "ARD Landing Column");
  ASSERT_NE(force, nullptr);
  GivePrep(*force, AmphibPortAldric, Game.CurrentTurn - 9);
  const int32_t forceUID = force->UID;
  EXPECT_TRUE(Engine->AmphibiousLaunching(*Ard, theatre));
  EXPECT_EQ(CountAmphibLines("but no transport capacity."), 1);
  EXPECT_EQ(CountAmphibLines("Ended AmphibiousLaunching"), 1);
  ASSERT_NE(Ard->GetGroupByUID(forceUID, true), nullptr);
  for (const TGroup* stack : Ard->Groups()) EXPECT_EQ(AmphibAgendaOf(*stack, agAmphibOperation), nullptr);
}

// A force of six times the need with a fleet beside it launches: the fleet takes the troops aboard and sails for
// the sea off the target, leaving no empty stack.
TEST_F(AIAmphibStagingTest, AGatheredForceLaunchesAboardOneFleet) {
  TArea& theatre = StageAtPortAldric(1);
  TGroup* fleet = NewStack(AmphibPortAldric, NavalKind, AmphibTransportDef, 1, "ARD Test Convoy");
  TGroup* force = NewStack(AmphibPortAldric, LandKind, AmphibLineDef, 1, "ARD Landing Column");
  ASSERT_NE(fleet, nullptr);
  ASSERT_NE(force, nullptr);
  SetElementWeight(*force, 1);
  ASSERT_LE(force->GetTotalWeight(), fleet->GetFreeCapacity());
  GivePrep(*fleet, AmphibPortAldric, Game.CurrentTurn);
  GivePrep(*force, AmphibPortAldric, Game.CurrentTurn);
  force->PowerCache = 6;
  const int32_t forceUID = force->UID;
  const int32_t units = fleet->Count() + force->Count();
  EXPECT_TRUE(Engine->AmphibiousLaunching(*Ard, theatre));
  EXPECT_EQ(CountAmphibLines("Invasion force gathered into"), 1);
  EXPECT_EQ(Ard->GetGroupByUID(forceUID, true), nullptr);
  EXPECT_EQ(fleet->Count(), units);
  EXPECT_EQ(AmphibAgendaOf(*fleet, agPrepAmphibious), nullptr);
  const TAIAgenda* operation = AmphibAgendaOf(*fleet, agAmphibOperation);
  ASSERT_NE(operation, nullptr);
  const TRegion* sea = Engine->GetLandingSeaRegion(*Ard, Record(*Ard, AmphibSaintLienne));
  ASSERT_NE(sea, nullptr);
  EXPECT_EQ(operation->TargetRegionUID, sea->UID);
  EXPECT_EQ(operation->Lock, 200);
  EXPECT_EQ(operation->EndTurn, Game.CurrentTurn + 4);
  EXPECT_EQ(operation->BaseValue, 80);
  ExpectListsAndIndexesRight(*Ard);
}

// The launched invasion reaches the game only as Ardenia's orders: the resolution turns its agAmphibOperation into
// the fleet's voyage to the sea off the target, and the order intake, reading the faction's orders block with a
// player's checks, keeps the loaded fleet whole and bound there.
TEST_F(AIAmphibStagingTest, TheLaunchedFleetSailsThroughTheOrdersFile) {
  TArea& theatre = StageAtPortAldric(1);
  TGroup* fleet = NewStack(AmphibPortAldric, NavalKind, AmphibTransportDef, 1, "ARD Test Convoy");
  TGroup* force = NewStack(AmphibPortAldric, LandKind, AmphibLineDef, 1, "ARD Landing Column");
  ASSERT_NE(fleet, nullptr);
  ASSERT_NE(force, nullptr);
  GivePrep(*fleet, AmphibPortAldric, Game.CurrentTurn);
  GivePrep(*force, AmphibPortAldric, Game.CurrentTurn);
  force->PowerCache = 6;
  ASSERT_TRUE(Engine->AmphibiousLaunching(*Ard, theatre));
  const TAIAgenda* operation = AmphibAgendaOf(*fleet, agAmphibOperation);
  ASSERT_NE(operation, nullptr);
  const int32_t sea = operation->TargetRegionUID;
  const int32_t fleetUID = fleet->UID;
  const int32_t units = fleet->Count();
  Engine->ResolveStackAgenda(*Ard, theatre, *fleet);
  EXPECT_EQ(fleet->EndSubSpace, sea);
  const TextLines block = OrdersBlock(*Ard, true);
  fleet->CancelMove(false);
  ASSERT_NE(fleet->EndSubSpace, sea);
  ASSERT_NO_FATAL_FAILURE(SettleOrders(*Ard, block));
  TGroup* taken = Ard->GetGroupByUID(fleetUID, true);
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(taken->EndSubSpace, sea);
  EXPECT_EQ(taken->Count(), units);
  EXPECT_TRUE(taken->IsMixedDomain());
}

// The launch condition: patience against strength.
TEST_F(AIAmphibStagingTest, TheLaunchWaitsForStrengthOrPatience) {
  struct Case {
    int32_t waited;  // turns since the preparation started
    int32_t power;   // need 10
    bool launches;
  };
  const std::vector<Case> cases = {
      {0, 59, false}, {0, 60, true},   // six times the need
      {3, 40, false}, {4, 40, true},   // four times, after four turns
      {7, 20, false}, {8, 20, true},   // twice, after eight turns
      {8, 19, false},
  };
  for (const Case& c : cases) {
    for (auto& buffer : LogBuffers) buffer.clear();
    Ard->AIAreas.clear();
    TArea& theatre = StageAtPortAldric(10);
    theatre.TransportPoints = 1000000;  // the transport clause never holds here
    TGroup* fleet = NewStack(AmphibPortAldric, NavalKind, AmphibTransportDef, 1, "ARD Test Convoy");
    TGroup* force = NewStack(AmphibPortAldric, LandKind, AmphibLineDef, 1, "ARD Landing Column");
    ASSERT_NE(fleet, nullptr);
    ASSERT_NE(force, nullptr);
    SetElementWeight(*force, 1);
    GivePrep(*fleet, AmphibPortAldric, Game.CurrentTurn - c.waited);
    GivePrep(*force, AmphibPortAldric, Game.CurrentTurn - c.waited);
    force->PowerCache = c.power;
    // A launch takes the force aboard and frees its stack: the case's stacks are known by their UIDs from here.
    const int32_t fleetUID = fleet->UID, forceUID = force->UID;
    EXPECT_TRUE(Engine->AmphibiousLaunching(*Ard, theatre));
    fleet = Ard->GetGroupByUID(fleetUID, true);
    ASSERT_NE(fleet, nullptr);
    EXPECT_EQ(AmphibAgendaOf(*fleet, agAmphibOperation) != nullptr, c.launches) << c.waited << " " << c.power;
    // Tidy the case's stacks away.
    for (int32_t uid : {fleetUID, forceUID})
      if (TGroup* stack = Ard->GetGroupByUID(uid, true)) Ard->KillGroup(stack, false);
  }
}

// An operation waiting more than eight turns without the launch condition is aborted.
TEST_F(AIAmphibStagingTest, AnOperationWaitingTooLongIsAborted) {
  for (const int32_t waited : {8, 9}) {
    for (auto& buffer : LogBuffers) buffer.clear();
    Ard->AIAreas.clear();
    TArea& theatre = StageAtPortAldric(10);
    TGroup* fleet = NewStack(AmphibPortAldric, NavalKind, AmphibTransportDef, 1, "ARD Test Convoy");
    TGroup* force = NewStack(AmphibPortAldric, LandKind, AmphibLineDef, 1, "ARD Landing Column");
    ASSERT_NE(fleet, nullptr);
    ASSERT_NE(force, nullptr);
    GivePrep(*fleet, AmphibPortAldric, Game.CurrentTurn - waited);
    GivePrep(*force, AmphibPortAldric, Game.CurrentTurn - waited);
    force->PowerCache = 5;
    const int32_t fleetUID = fleet->UID, forceUID = force->UID;
    EXPECT_TRUE(Engine->AmphibiousLaunching(*Ard, theatre));
    // Too weak to sail, neither stack is taken aboard or freed.
    fleet = Ard->GetGroupByUID(fleetUID, true);
    force = Ard->GetGroupByUID(forceUID, true);
    ASSERT_NE(fleet, nullptr);
    ASSERT_NE(force, nullptr);
    const bool aborted = waited > 8;
    EXPECT_EQ(CountAmphibLines("Insufficient forces gathered in due time, Operation aborted"), aborted ? 1 : 0);
    EXPECT_EQ(AmphibAgendaOf(*force, agPrepAmphibious) == nullptr, aborted);
    EXPECT_EQ(AmphibAgendaOf(*fleet, agPrepAmphibious) == nullptr, aborted);
    for (int32_t uid : {fleetUID, forceUID})
      if (TGroup* stack = Ard->GetGroupByUID(uid, true)) Ard->KillGroup(stack, false);
  }
}

// A theatre stages only with its land core ratio and its harbour's LocalRatio above 1.2, and a target scoring at
// least 3: the chosen one gets the staging flag and its target joins the engine's landing-target list.
TEST_F(AIAmphibStagingTest, StagingNeedsRatiosAboveOnePointTwoAndATargetOfThree) {
  struct Case {
    double coreRatio;
    double harbourRatio;
    int32_t score;
    bool stages;
  };
  const std::vector<Case> cases = {
      {1.2, 2.0, 10, false}, {1.21, 2.0, 10, true}, {2.0, 1.2, 10, false},
      {2.0, 1.21, 10, true}, {2.0, 2.0, 2, false},  {2.0, 2.0, 3, true},
  };
  for (const Case& c : cases) {
    for (auto& buffer : LogBuffers) buffer.clear();
    Ard->AIAreas.clear();
    Engine->StagingList.Clear();
    TArea& theatre = StageAtPortAldric(10);
    theatre.StagingEnabled = false;
    theatre.LandCoreRatio = c.coreRatio;
    Record(*Ard, AmphibPortAldric).LocalRatio = c.harbourRatio;
    Record(*Ard, AmphibSaintLienne).AIWork4 = c.score;
    EXPECT_TRUE(Engine->EnableStagingRegions(*Ard));
    EXPECT_EQ(theatre.StagingEnabled, c.stages) << c.coreRatio << " " << c.harbourRatio << " " << c.score;
    EXPECT_EQ(CountAmphibLines("No theater can have a staging region."), c.stages ? 0 : 1);
    EXPECT_EQ(CountAmphibLines("Ended EnableStagingRegions (_ESR_)"), 1);
    ASSERT_EQ(Engine->StagingList.Count(), c.stages ? 1 : 0);
    if (c.stages) {
      EXPECT_EQ(Engine->StagingList.Get(0), AmphibSaintLienne);
    }
  }
}

// At peace nothing is staged or launched, and the staging theatre is not chosen again: no line is written.
TEST_F(AIAmphibStagingTest, AtPeaceNothingIsStagedOrLaunched) {
  TArea& theatre = StageAtPortAldric(1);
  TGroup* fleet = NewStack(AmphibPortAldric, NavalKind, AmphibTransportDef, 1, "ARD Test Convoy");
  TGroup* force = NewStack(AmphibPortAldric, LandKind, AmphibLineDef, 1, "ARD Landing Column");
  ASSERT_NE(fleet, nullptr);
  ASSERT_NE(force, nullptr);
  SetElementWeight(*force, 1);
  GivePrep(*fleet, AmphibPortAldric, Game.CurrentTurn);
  force->PowerCache = 100;
  for (const bool peace : {true, false}) {
    for (auto& buffer : LogBuffers) buffer.clear();
    Engine->AtPeace = peace;
    EXPECT_TRUE(Engine->EnableStagingRegions(*Ard));
    theatre.StagingEnabled = true;
    EXPECT_TRUE(Engine->AmpibiousStaging(*Ard, theatre));
    EXPECT_TRUE(Engine->AmphibiousLaunching(*Ard, theatre));
    if (peace) {
      EXPECT_TRUE(LogBuffers[ChannelAI].empty());
      EXPECT_EQ(AmphibAgendaOf(*force, agPrepAmphibious), nullptr);
      EXPECT_EQ(AmphibAgendaOf(*fleet, agAmphibOperation), nullptr);
      EXPECT_EQ(Engine->StagingList.Count(), 0);
    } else {
      EXPECT_EQ(CountAmphibLines("Entering EnableStagingRegions (_ESR_)"), 1);
      EXPECT_EQ(CountAmphibLines("Amphibious Staging Region:"), 1);
      EXPECT_EQ(Engine->StagingList.Count(), 1);
      EXPECT_NE(AmphibAgendaOf(*fleet, agAmphibOperation), nullptr);
    }
  }
}

}  // namespace
}  // namespace tolk::testing
