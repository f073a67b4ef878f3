// Sub-unit cohesion regain: when nothing is regained, the terms of the stack's situation, the halted base and the percentage abilities give.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/dates.h"
#include "core/log.h"
#include "definitions/abilities.h"
#include "factions/factions.h"
#include "force_fixture.h"
#include "map/region.h"

namespace tolk::testing {
namespace {

class CohesionRegainTest : public ForceTablesTest {
 protected:
  // A stack of a general in the resting stack's region whose leader ability (kind 17) raises the regain of the
  // elements of his region by 40 %, refreshed. (The model's ability points at the definition: it is the fixture's.)
  TGroup* AddStaffGeneral() {
    staffWork_.UID = 0;
    staffWork_.Kind = 17;
    staffWork_.Appliance = AbiApplyLeader;
    staffWork_.Family = 9;
    staffWork_.Params[2] = 40;
    GiveModelAbility(Leader, staffWork_);
    auto staff = MakeStack(faction_->UID, LandRegion, "Staff");
    TGroup* staffStack = staff.get();
    faction_->AddGroup(std::move(staff));
    faction_->Regions->Fetch(LandRegion, true)->AttachGroup(staffStack, true);
    AddUnitOf(*staffStack, LeaderDef);
    staffStack->Update(3);
    return staffStack;
  }
  CohesionRegainTest() {
    ResetGameFactions();
    faction_ = AddGameFaction(40);
    faction_->AILevel = 0;
    rulCohesion = true;
    savedDays_ = DaysPerTurn;
    DaysPerTurn = 15;
    auto stack = MakeStack(faction_->UID, LandRegion, "Resting");
    stack_ = stack.get();
    faction_->AddGroup(std::move(stack));
    faction_->Regions->Fetch(LandRegion, true)->AttachGroup(stack_, true);
    brigade_ = AddUnitOf(*stack_, BrigadeDef);
    infantry_ = brigade_->GetSubUnit(0);
    infantry_->SetCohesion(infantry_->MaxCohesion() / 2);
    stack_->Posture = psDefensive;
  }
  ~CohesionRegainTest() override {
    DaysPerTurn = savedDays_;
    ResetGameFactions();
  }

  // The units supplied, each element at half its maximum cohesion.
  static void SupplyAtHalfCohesion(std::initializer_list<TUnit*> units) {
    for (TUnit* unit : units) {
      unit->Supplied = 1;
      for (int32_t i = 0; i < unit->Count(); ++i) {
        TSubUnit& element = *unit->GetSubUnit(i);
        element.SetCohesion(element.MaxCohesion() / 2);
      }
    }
  }

  TFaction* faction_ = nullptr;
  TAbiDef staffWork_;  // see AddStaffGeneral
  TGroup* stack_ = nullptr;
  TUnit* brigade_ = nullptr;
  TSubUnit* infantry_ = nullptr;
  int32_t savedDays_ = 0;
};

TEST_F(CohesionRegainTest, NothingIsRegainedWithoutTheRuleSupplyOrRoom) {
  ASSERT_GT(infantry_->GetCohesionRegain(), 0.0);
  struct Case {
    const char* what;
    bool rule;
    int32_t supplied;
    bool full;
  };
  const Case cases[] = {
      {"cohesion rule off", false, 1, false},
      {"unsupplied", true, 0, false},
      {"already at its maximum", true, 1, true},
  };
  for (const Case& c : cases) {
    rulCohesion = c.rule;
    brigade_->Supplied = c.supplied;
    infantry_->SetCohesion(c.full ? infantry_->MaxCohesion() : infantry_->MaxCohesion() / 2);
    EXPECT_EQ(infantry_->GetCohesionRegain(), 0.0) << c.what;
  }
  // An unsupplied halted sub-unit regains nothing either.
  rulCohesion = true;
  brigade_->Supplied = 0;
  infantry_->SetCohesion(1);
  infantry_->Halted = 1;
  EXPECT_EQ(infantry_->GetCohesionRegain(), 0.0);
}

// A caller that holds the element's cohesion below its maximum gets the same regain as one whose cohesion is worked
// out again, halted or resting, and still nothing for an element of an unsupplied unit.
TEST_F(CohesionRegainTest, TheRegainBelowTheMaximumIsTheRegainGivenTheMaximum) {
  for (int32_t halted : {0, 1}) {
    SCOPED_TRACE(halted);
    infantry_->Halted = halted;
    brigade_->Supplied = 1;
    const int32_t maximum = infantry_->MaxCohesion();
    const double expected = infantry_->GetCohesionRegainGivenMax(maximum);
    ASSERT_GT(expected, 0.0);
    TSubUnit::TRegainScope scope;
    EXPECT_DOUBLE_EQ(infantry_->GetCohesionRegainBelowMax(maximum, infantry_->GetCohesion(), scope), expected);
    brigade_->Supplied = 0;
    TSubUnit::TRegainScope unsupplied;
    EXPECT_EQ(infantry_->GetCohesionRegainBelowMax(maximum, infantry_->GetCohesion(), unsupplied), 0.0);
  }
}

// The terms are hundredths of a point a day; with no ability, morale or
// theater modifier they reach the result divided by 100.
TEST_F(CohesionRegainTest, TheStacksSituationAddsItsTerms) {
  const double defensive = infantry_->GetCohesionRegain();
  struct Case {
    const char* what;
    int32_t posture, entrenchment, inStructure;
    double delta;
  };
  const Case cases[] = {
      {"offensive", psOffensive, 0, 0, -0.5},
      {"passive rests the land model", psPassive, 0, 0, 1.0},
      {"entrenched outside a structure", psDefensive, 2, 0, 0.5},
      {"in a structure: the structure and the rest", psDefensive, 2, 1, 2.0},
  };
  for (const Case& c : cases) {
    stack_->Posture = c.posture;
    stack_->Entrenchment = c.entrenchment;
    stack_->InStructure = c.inStructure;
    EXPECT_NEAR(infantry_->GetCohesionRegain() - defensive, c.delta, 1e-9) << c.what;
  }
}

// The regain row of the faction table is read from the element's own faction: the stack's for its own elements,
// the other one's for an element of another faction, whichever is asked first.
TEST_F(CohesionRegainTest, AnElementOfAnotherFactionTakesItsOwnFactionsRegainRow) {
  constexpr int32_t RegainRow = 199;
  const int32_t family = infantry_->GetModel()->Family;
  TFaction* other = AddGameFaction(41);
  for (TFaction* faction : {faction_, other}) faction->FacModCells.assign(TFaction::FacModRows * TFaction::FacModSlots, 0);
  faction_->FacModCells[static_cast<size_t>(RegainRow * TFaction::FacModSlots + family)] = 100;  // a point a day
  other->FacModCells[static_cast<size_t>(RegainRow * TFaction::FacModSlots + family)] = 300;     // three
  TSubUnit& foreign = *brigade_->GetSubUnit(1);
  ASSERT_EQ(foreign.ModelUID, infantry_->ModelUID);
  foreign.SetCohesion(infantry_->GetCohesion());
  const double bare = infantry_->GetCohesionRegain() - 1.0;
  foreign.FactionUID = other->UID;
  TSubUnit::TRegainScope scope;
  for (int32_t round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const TSubUnit* first = round == 0 ? &foreign : infantry_;
    const TSubUnit* second = round == 0 ? infantry_ : &foreign;
    const double firstGain = first->GetCohesionRegainGivenMax(first->MaxCohesion(), scope);
    const double secondGain = second->GetCohesionRegainGivenMax(second->MaxCohesion(), scope);
    EXPECT_NEAR(round == 0 ? firstGain : secondGain, bare + 3.0, 1e-9);
    EXPECT_NEAR(round == 0 ? secondGain : firstGain, bare + 1.0, 1e-9);
  }
}

// One scope asked for the elements of two stacks of different factions, one after the other: each element gets
// the regain it gets without a scope, from its own stack's faction, whichever stack was asked before it.
TEST_F(CohesionRegainTest, AScopeAskedForAnotherStackTakesThatStacksFaction) {
  constexpr int32_t RegainRow = 199;
  const int32_t family = infantry_->GetModel()->Family;
  TFaction* other = AddGameFaction(41);
  other->AILevel = 0;
  for (TFaction* faction : {faction_, other}) faction->FacModCells.assign(TFaction::FacModRows * TFaction::FacModSlots, 0);
  faction_->FacModCells[static_cast<size_t>(RegainRow * TFaction::FacModSlots + family)] = 100;
  other->FacModCells[static_cast<size_t>(RegainRow * TFaction::FacModSlots + family)] = 400;
  auto made = MakeStack(other->UID, LandRegion, "Across");
  TGroup* across = made.get();
  other->AddGroup(std::move(made));
  other->Regions->Fetch(LandRegion, true)->AttachGroup(across, true);
  across->Posture = psDefensive;
  TSubUnit* theirs = AddUnitOf(*across, BrigadeDef)->GetSubUnit(0);
  theirs->SetCohesion(theirs->MaxCohesion() / 2);
  const double ownAlone = infantry_->GetCohesionRegainGivenMax(infantry_->MaxCohesion());
  const double theirsAlone = theirs->GetCohesionRegainGivenMax(theirs->MaxCohesion());
  ASSERT_GT(theirsAlone, ownAlone + 2.0);
  TSubUnit::TRegainScope scope;
  for (int32_t round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // Each stack is asked twice in a row, so that its terms are kept when the other one is asked.
    const TSubUnit* first = round == 0 ? infantry_ : theirs;
    const TSubUnit* second = round == 0 ? theirs : infantry_;
    for (const TSubUnit* element : {first, first, second, second, first}) {
      const double alone = element == infantry_ ? ownAlone : theirsAlone;
      EXPECT_NEAR(element->GetCohesionRegainGivenMax(element->MaxCohesion(), scope), alone, 1e-9);
    }
  }
}

// A scope walked over the elements of a stack, as the day's cohesion step walks them, gives each element the
// regain it has alone: an element that follows one of the same unit, model and faction takes the same regain, one
// of another model, of another unit (here one resting for its halted element) or halted itself its own.
TEST_F(CohesionRegainTest, AScopeWalkedOverTheStackGivesEachElementItsOwnRegain) {
  constexpr int32_t RegainRow = 199;
  faction_->FacModCells.assign(TFaction::FacModRows * TFaction::FacModSlots, 0);
  // The guns regain two points a day more than the infantry.
  faction_->FacModCells[static_cast<size_t>(RegainRow * TFaction::FacModSlots + Models->Get(Guns)->Family)] = 200;
  TUnit* resting = AddUnitOf(*stack_, BrigadeDef);
  resting->GetSubUnit(1)->Halted = 1;
  SupplyAtHalfCohesion({brigade_, resting});
  struct Step {
    const char* what;
    const TSubUnit* element;
    bool likeTheOneBefore;  // whether it regains alone what the element before it regains alone
  };
  const Step walk[] = {
      {"the first infantry", brigade_->GetSubUnit(0), false},
      {"infantry after infantry of its unit", brigade_->GetSubUnit(1), true},
      {"guns after infantry", brigade_->GetSubUnit(3), false},
      {"guns after guns", brigade_->GetSubUnit(4), true},
      {"infantry after guns", brigade_->GetSubUnit(2), false},
      {"infantry of the resting unit after infantry of the other", resting->GetSubUnit(0), false},
      {"halted infantry after infantry of its unit", resting->GetSubUnit(1), false},
      {"infantry after halted infantry of its unit", resting->GetSubUnit(2), false},
  };
  TSubUnit::TRegainScope scope;
  double before = -1.0;
  for (const Step& step : walk) {
    const int32_t maximum = step.element->MaxCohesion();
    const double alone = step.element->GetCohesionRegainGivenMax(maximum);
    ASSERT_GT(alone, 0.0) << step.what;
    EXPECT_EQ(alone == before, step.likeTheOneBefore) << step.what;
    EXPECT_DOUBLE_EQ(step.element->GetCohesionRegainGivenMax(maximum, scope), alone) << step.what;
    before = alone;
  }
}

// A caller that holds each element's cohesion, walking a stack's elements through one scope, gets the kept regain
// only for an element of the unit, model and faction it was kept for, outside a halt: an element of the same unit
// and model of another faction, a halted one, one of another model and one of another unit get their own.
TEST_F(CohesionRegainTest, ACallerHoldingTheCohesionTakesTheKeptRegainOnlyForAnElementOfItsKind) {
  constexpr int32_t RegainRow = 199;
  TFaction* other = AddGameFaction(41);
  for (TFaction* faction : {faction_, other}) faction->FacModCells.assign(TFaction::FacModRows * TFaction::FacModSlots, 0);
  // The guns regain two points a day more than the infantry; the infantry of the other faction three.
  faction_->FacModCells[static_cast<size_t>(RegainRow * TFaction::FacModSlots + Models->Get(Guns)->Family)] = 200;
  other->FacModCells[static_cast<size_t>(RegainRow * TFaction::FacModSlots + Models->Get(Infantry)->Family)] = 300;
  TUnit* resting = AddUnitOf(*stack_, BrigadeDef);
  resting->GetSubUnit(4)->Halted = 1;
  brigade_->GetSubUnit(2)->FactionUID = other->UID;
  SupplyAtHalfCohesion({brigade_, resting});
  struct Step {
    const char* what;
    TSubUnit* element;
    int32_t halted;
    bool likeTheOneBefore;  // whether it regains alone what the element before it regains alone
  };
  const Step walk[] = {
      {"the first infantry", brigade_->GetSubUnit(0), 0, false},
      {"infantry after infantry of its unit", brigade_->GetSubUnit(1), 0, true},
      {"infantry of another faction after infantry of its unit", brigade_->GetSubUnit(2), 0, false},
      {"infantry after infantry of another faction", brigade_->GetSubUnit(0), 0, false},
      {"halted infantry after infantry of its unit", brigade_->GetSubUnit(1), 1, false},
      {"guns after infantry", brigade_->GetSubUnit(3), 0, false},
      {"guns after guns", brigade_->GetSubUnit(4), 0, true},
      {"guns of a resting unit after guns of another", resting->GetSubUnit(3), 0, false},
      {"infantry of the resting unit after its guns", resting->GetSubUnit(0), 0, false},
      {"the first infantry again after the resting unit", brigade_->GetSubUnit(0), 0, false},
  };
  TSubUnit::TRegainScope scope;
  double before = -1.0;
  for (const Step& step : walk) {
    step.element->Halted = step.halted;
    const int32_t maximum = step.element->MaxCohesion();
    const double alone = step.element->GetCohesionRegainGivenMax(maximum);
    ASSERT_GT(alone, 0.0) << step.what;
    EXPECT_EQ(alone == before, step.likeTheOneBefore) << step.what;
    EXPECT_DOUBLE_EQ(step.element->GetCohesionRegainBelowMax(maximum, step.element->GetCohesion(), scope), alone)
        << step.what;
    before = alone;
    // The halt lasts for its step only, as the stack's halts last for a walk: no element's halt changes during one.
    step.element->Halted = 0;
  }
}

// An element whose regain writes a line (here its family is outside the faction table, whose reads report) has it
// worked out again: the next element of the same unit and model writes its own line too.
TEST_F(CohesionRegainTest, ARegainThatWritesALineIsWorkedOutAgainForTheNextElement) {
  TModel& infantry = *Models->Get(Infantry);
  const int32_t maximum = infantry_->MaxCohesion();
  const int32_t family = infantry.Family;
  infantry.Family = 250;
  TSubUnit& next = *brigade_->GetSubUnit(1);
  next.SetCohesion(infantry_->GetCohesion());
  uint64_t lines = LogLinesAdded;
  const double alone = infantry_->GetCohesionRegainGivenMax(maximum);
  ASSERT_GT(LogLinesAdded, lines);
  const uint64_t perElement = LogLinesAdded - lines;
  TSubUnit::TRegainScope scope;
  for (const TSubUnit* element : {infantry_, &next}) {
    lines = LogLinesAdded;
    EXPECT_DOUBLE_EQ(element->GetCohesionRegainGivenMax(maximum, scope), alone);
    EXPECT_EQ(LogLinesAdded - lines, perElement);
  }
  infantry.Family = family;
}

TEST_F(CohesionRegainTest, AHaltedSubUnitRegainsItsCohesionOverHalfATurnScaledByItsBuildRate) {
  infantry_->Halted = 1;
  // 50 x 100 / (15 days x 2) = 166.7, rounded to 167.
  ASSERT_EQ(infantry_->MaxCohesion(), 50);
  const double expected = 1.67 * infantry_->GetBuildRate() / 100.0;
  EXPECT_NEAR(infantry_->GetCohesionRegain(), expected, 1e-9);
  // The situation terms do not count for a halted sub-unit.
  stack_->Posture = psOffensive;
  EXPECT_NEAR(infantry_->GetCohesionRegain(), expected, 1e-9);
}

TEST_F(CohesionRegainTest, StackAbilitiesRaiseTheRegainPercentage) {
  EXPECT_EQ(infantry_->GetCohesionRegainPct(), 100);
  TAbiDef def;
  def.UID = 0;
  def.Kind = 17;
  def.Appliance = AbiApplyGroup;
  def.Family = 9;
  def.Params[2] = 30;
  GiveModelAbility(Guns, def);
  for (int32_t i = 0; i < brigade_->Count(); ++i) brigade_->GetSubUnit(i)->RebuildAbilities();
  stack_->Update(3);
  ASSERT_TRUE(stack_->AbilityPresent[17]);
  EXPECT_EQ(infantry_->GetCohesionRegainPct(), 130);
  const double before = infantry_->GetCohesionRegain();
  rulCohesion = false;
  EXPECT_EQ(infantry_->GetCohesionRegainPct(), 100);
  rulCohesion = true;
  EXPECT_GT(before, 0.0);
  Models->Get(Guns)->Abilities.clear();
}

// A scope keeps the terms of the stack it was first used for, the best leader by kind of element; met with an
// element of another stack it starts again, so no element takes another stack's leader or region.
TEST_F(CohesionRegainTest, AScopeKeepsOneStacksTermsAndStartsAgainForAnother) {
  TGroup* staffStack = AddStaffGeneral();
  ASSERT_TRUE(staffStack->AbilityPresent[17]);
  // The elements of the resting stack regain more under the general of their region; those of a stack elsewhere
  // have no leader there.
  constexpr int32_t AwayRegion = 6;
  auto away = MakeStack(faction_->UID, AwayRegion, "Away");
  TGroup* awayStack = away.get();
  faction_->AddGroup(std::move(away));
  faction_->Regions->Fetch(AwayRegion, true)->AttachGroup(awayStack, true);
  TUnit* awayBrigade = AddUnitOf(*awayStack, BrigadeDef);
  // The away stack rests on other terms (offensive, entrenched), so that terms kept from one stack would show in
  // the other's regain.
  awayStack->Posture = psOffensive;
  awayStack->Entrenchment = 2;
  for (TUnit* unit : {brigade_, awayBrigade}) {
    unit->Supplied = 1;
    for (int32_t i = 0; i < unit->Count(); ++i) {
      TSubUnit& element = *unit->GetSubUnit(i);
      element.SetCohesion(element.MaxCohesion() / 2);
    }
  }
  ASSERT_EQ(infantry_->GetCohesionRegainPct(), 140);
  ASSERT_EQ(awayBrigade->GetSubUnit(0)->GetCohesionRegainPct(), 100);
  const std::vector<const TSubUnit*> elements = {infantry_, brigade_->GetSubUnit(3), awayBrigade->GetSubUnit(0),
                                                 awayBrigade->GetSubUnit(4), infantry_};
  TSubUnit::TRegainScope scope;
  for (const TSubUnit* element : elements) {
    const double alone = element->GetCohesionRegain();
    ASSERT_GT(alone, 0.0);
    EXPECT_DOUBLE_EQ(element->GetCohesionRegainGivenMax(element->MaxCohesion(), scope), alone)
        << element->GetModel()->Name << " of " << element->GetGroup()->Name;
  }
  EXPECT_GT(infantry_->GetCohesionRegain(), awayBrigade->GetSubUnit(0)->GetCohesionRegain());
  Models->Get(Leader)->Abilities.clear();
}

// The regain's percentage takes the region's best leader of the element's own kind: a general whose staff work
// raises the regain raises it for the land elements of a stack there, by his percentage, and leaves a ship of a
// fleet there as it was (its faction's regain row gives it a regain to compare).
TEST_F(CohesionRegainTest, TheRegionsBestLeaderOfTheElementsKindRaisesItsRegain) {
  constexpr int32_t RegainRow = 199;
  auto fleet = MakeStack(faction_->UID, LandRegion, "Fleet");
  TGroup* fleetStack = fleet.get();
  faction_->AddGroup(std::move(fleet));
  faction_->Regions->Fetch(LandRegion, true)->AttachGroup(fleetStack, true);
  TUnit* squadron = AddUnitOf(*fleetStack, SquadronDef);
  SupplyAtHalfCohesion({brigade_, squadron});
  TSubUnit* ship = squadron->GetSubUnit(0);
  ASSERT_EQ(ship->GetModel()->Kind, NavalKind);
  faction_->FacModCells.assign(TFaction::FacModRows * TFaction::FacModSlots, 0);
  faction_->FacModCells[static_cast<size_t>(RegainRow * TFaction::FacModSlots + ship->GetModel()->Family)] = 300;
  struct Case {
    const char* what;
    const TSubUnit* element;
    int32_t pct;  // under the general
    double bare = 0.0;
  };
  Case cases[] = {{"a land element", infantry_, 140}, {"a ship", ship, 100}};
  for (Case& c : cases) {
    c.bare = c.element->GetCohesionRegain();
    ASSERT_GT(c.bare, 0.0) << c.what;
  }
  TGroup* staffStack = AddStaffGeneral();
  ASSERT_TRUE(staffStack->AbilityPresent[17]);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.element->GetCohesionRegainPct(), c.pct);
    EXPECT_NEAR(c.element->GetCohesionRegain(), c.bare * c.pct / 100.0, 1e-9);
    TSubUnit::TRegainScope scope;
    EXPECT_NEAR(c.element->GetCohesionRegainGivenMax(c.element->MaxCohesion(), scope), c.bare * c.pct / 100.0, 1e-9);
  }
  Models->Get(Leader)->Abilities.clear();
}

}  // namespace
}  // namespace tolk::testing
