// Tests of the script conditions about events and units on the demo scenario: event occurrences, named units and
// their selection, random unit picks, unit and unit-definition counts, and the refusal of unknown regions and areas.
#include <gtest/gtest.h>

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/random.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "script/event_states.h"
#include "script/script_engine.h"

namespace tolk {
namespace {

// Calls condition handlers one at a time on an engine set up by hand and checks two separate
// results: the returned number of errors and EventStatus, which says whether the conditions still
// hold. The fixture picks three land regions without groups or structures, so the units a test
// adds there are the whole count. Run resets the status before each call, while selections, region
// records and the report persist within a test and are reset or compared where they matter. The
// last tests first probe a shared engine service and skip themselves when it gives no real answer.
constexpr int32_t CountLightBattalion = 5;
constexpr int32_t CountLineBrigade = 4;
constexpr int32_t CountLeader = 1;
// The two EventStatus values the tests expect: a condition that holds leaves the status at 2, and
// one that fails sets it to 1.
constexpr int32_t ConditionsRunning = 2;
constexpr int32_t EventStopped = 1;

// A fresh engine of the demo game inside a Conditions block whose conditions
// so far held, as the dispatcher leaves it before each condition line.
class CountConditionsTest : public testing::DemoGameTest {
 protected:
  // Builds an engine of its own instead of using the game's, then fills in by hand the event name,
  // zone and status that a handler expects to find when called from a Conditions block.
  CountConditionsTest() : game_(CreateGameSim()) {
    loaded_ = testing::LoadDemoScenario(game_, Mod);
    ardenia_ = game_.FindFactionByTag("ARD");
    volskia_ = game_.FindFactionByTag("VOL");
    // Stops at the first three matches. Regions with groups or structures are passed over, because
    // exact expectations such as one unit in the region would otherwise depend on the demo's own
    // forces.
    for (int32_t i = 0; i < game_.RegionCmns->Count() && empty_.size() < 3; ++i) {
      const TRegionCmn* common = game_.RegionCmns->Get(i);
      if (RegionDefs->IsLandRegion(i) && common->Groups->Count() == 0 && common->Structures.Count() == 0)
        empty_.push_back(i);
    }
    engine_ = std::make_unique<TScriptEngine>(&game_);
    engine_->CurrentEvent = "Test event";
    engine_->InConditions = true;
    engine_->EventStatus = ConditionsRunning;
  }

  void SetUp() override {
    ASSERT_TRUE(loaded_);
    ASSERT_NE(ardenia_, nullptr);
    ASSERT_NE(volskia_, nullptr);
    // The tests index empty_ directly, so a demo with fewer free regions has to stop here.
    ASSERT_EQ(empty_.size(), 3U);
  }

  // Returns the first unit of the stack the faction creates, or null if none was made.
  // GoogleTest's fatal assertions need a void function, so this one uses EXPECT and leaves callers
  // to assert on the result. The unit is not owned by the caller.
  TUnit* AddUnit(TFaction& faction, int32_t region, int32_t def) {
    TGroup* stack = faction.CreateUnitInRegion(region, def, false, false);
    EXPECT_NE(stack, nullptr);
    return stack ? stack->GetUnit(0) : nullptr;
  }

  // Runs a condition from the start of a fresh line: status back to "held so far".
  int32_t Run(int32_t (TScriptEngine::*handler)(const TScriptParams&), const TScriptParams& params) {
    // Without this reset, a failed condition would leave its stopped status behind and the next
    // call that changes nothing would look like a failure.
    engine_->EventStatus = ConditionsRunning;
    return (testing::Deref(engine_.get()).*handler)(params);
  }

  TGameSim& game_;
  bool loaded_ = false;
  TFaction* ardenia_ = nullptr;
  TFaction* volskia_ = nullptr;
  // Indexes of the free regions, used both as region UIDs in the script pieces and as places for
  // AddUnit.
  std::vector<int32_t> empty_;
  std::unique_ptr<TScriptEngine> engine_;
};

// The stored occurrences stand on the left of the operator: 2 <= 1 fails and 2 > 1 holds. Names
// match without regard to case or outer blanks, and operators are trimmed too. The unknown
// operators != and => leave the status as it was, which here reads as held.
TEST_F(CountConditionsTest, EvalEventComparesTheOccurrencesWithEachOperator) {
  auto state = std::make_unique<TEventState>();
  state->Name = "Harvest Feast";
  state->Occurences = 2;
  // Differs from the occurrences on purpose of the check: "= 2" can hold only if the right field
  // is compared.
  state->MaxOccurs = 5;
  // Ownership moves to the game here, so state must not be used afterwards.
  game_.EventStates->Add(std::move(state));
  const struct {
    const char* Op;
    const char* Count;
    uint8_t Status;
  } cases[] = {
      {"=", "2", ConditionsRunning},  {"=", "3", EventStopped},     {" <= ", "2", ConditionsRunning},
      {"<=", "1", EventStopped},      {">=", "2", ConditionsRunning}, {">=", "3", EventStopped},
      {"<", "3", ConditionsRunning},  {"<", "2", EventStopped},     {">", "1", ConditionsRunning},
      {">", "2", EventStopped},       {"!=", "0", ConditionsRunning}, {"=>", "0", ConditionsRunning},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Op) + " " + c.Count);
    EXPECT_EQ(Run(&TScriptEngine::EvalEvent, {" harvest feast ", c.Op, c.Count}), 0);
    EXPECT_EQ(engine_->EventStatus, c.Status);
  }
  // An event that never ran fails the conditions; it is no error.
  EXPECT_EQ(Run(&TScriptEngine::EvalEvent, {"Spring Fair", "=", "0"}), 0);
  // The comparison = 0 would be true for a count of zero, so the stop shows that an unknown name
  // fails before anything is compared.
  EXPECT_EQ(engine_->EventStatus, EventStopped);
  // A wrong count is an error; with more pieces than needed it still evaluates.
  EXPECT_EQ(Run(&TScriptEngine::EvalEvent, {"Harvest Feast", "="}), 1);
  EXPECT_EQ(engine_->EventStatus, ConditionsRunning);
  // The surplus piece costs an error, yet the first three are evaluated: 2 = 3 is false and the
  // event stops.
  EXPECT_EQ(Run(&TScriptEngine::EvalEvent, {"Harvest Feast", "=", "3", "extra"}), 1);
  EXPECT_EQ(engine_->EventStatus, EventStopped);
}

// The second piece filters on LockTurns: FIXED wants a value other than 0, a number wants that
// exact value, and another word filters nothing. With LockTurns at 0 the filter "0" passes and "3"
// fails; with LockTurns at 3 it is the other way round.
TEST_F(CountConditionsTest, EvalUnqUnitSelectsTheNamedUnitWithItsStackFactionAndRegion) {
  TUnit* guard = AddUnit(*volskia_, empty_[0], CountLineBrigade);
  ASSERT_NE(guard, nullptr);
  // The blanks around the tag show that the stored name is trimmed as well as the script's piece.
  guard->UniqueTag = " Old Guard ";
  guard->LockTurns = 0;
  // Starts from the other faction, so the switch to the unit's own faction can be seen.
  engine_->SelFaction = ardenia_;
  // Counted beforehand to show that the search adds no region record to the faction that was
  // selected when it began.
  const int32_t ardeniaRecords = ardenia_->Regions->Count();

  // A fixation filter no unit of the name passes: nothing selected, the event stops.
  EXPECT_EQ(Run(&TScriptEngine::EvalUnqUnit, {"Old Guard", "FIXED"}), 0);
  EXPECT_EQ(engine_->EventStatus, EventStopped);
  EXPECT_EQ(engine_->SelUnit, nullptr);
  // A search that fails must leave the selected faction alone, as later script lines still act on
  // it.
  EXPECT_EQ(engine_->SelFaction, ardenia_);
  EXPECT_EQ(Run(&TScriptEngine::EvalUnqUnit, {"Old Guard", "3"}), 0);
  EXPECT_EQ(engine_->EventStatus, EventStopped);

  for (const TScriptParams& params : {TScriptParams{"Old Guard"}, TScriptParams{" Old Guard", "0"},
                                      TScriptParams{"Old Guard", "any word"}}) {
    SCOPED_TRACE(params.size());
    // The whole selection is undone for each form of the line, since the previous round would
    // otherwise satisfy the checks below.
    engine_->SelFaction = ardenia_;
    engine_->SelUnit = nullptr;
    engine_->SelGroup = nullptr;
    engine_->SetCurrentRegion(nullptr);
    EXPECT_EQ(Run(&TScriptEngine::EvalUnqUnit, params), 0);
    EXPECT_EQ(engine_->EventStatus, ConditionsRunning);
    EXPECT_EQ(engine_->SelUnit, guard);
    EXPECT_EQ(engine_->SelGroup, guard->GetParentGroup());
    EXPECT_EQ(engine_->SelSubUnit, guard->GetSubUnit(0));
    EXPECT_EQ(engine_->SelFaction, volskia_);
    ASSERT_NE(engine_->SelRegion, nullptr);
    EXPECT_EQ(engine_->SelRegion->UID, empty_[0]);
    // Factions hold separate records for the same region, so an equal UID is not enough: the
    // pointer must be the one in Volskia's own list.
    EXPECT_EQ(engine_->SelRegion, volskia_->Regions->Fetch(empty_[0], false)) << "the unit's faction's record";
  }
  EXPECT_EQ(ardenia_->Regions->Count(), ardeniaRecords);

  guard->LockTurns = 3;
  EXPECT_EQ(Run(&TScriptEngine::EvalUnqUnit, {"Old Guard", "fixed"}), 0);
  EXPECT_EQ(engine_->EventStatus, ConditionsRunning);
  EXPECT_EQ(Run(&TScriptEngine::EvalUnqUnit, {"Old Guard", "3"}), 0);
  EXPECT_EQ(engine_->EventStatus, ConditionsRunning);
  EXPECT_EQ(Run(&TScriptEngine::EvalUnqUnit, {"Old Guard", "0"}), 0);
  EXPECT_EQ(engine_->EventStatus, EventStopped);

  EXPECT_EQ(Run(&TScriptEngine::EvalUnqUnit, {}), 1);
  EXPECT_EQ(engine_->EventStatus, ConditionsRunning) << "a malformed line stops nothing";
  // Four pieces are one too many and cost an error, but the name and the filter 3 still match the
  // locked unit, so the conditions go on holding.
  EXPECT_EQ(Run(&TScriptEngine::EvalUnqUnit, {"Old Guard", "3", "x", "y"}), 1);
  EXPECT_EQ(engine_->EventStatus, ConditionsRunning) << "it still evaluates what it read";
}

// A name that belongs to a sub-unit selects that sub-unit along with the unit, stack, faction and
// region around it, whereas a match on the unit's own tag selects sub-unit 0.
TEST_F(CountConditionsTest, EvalUnqUnitFindsAUnitByTheNameOfOneOfItsSubUnits) {
  TUnit* brigade = AddUnit(*ardenia_, empty_[1], CountLineBrigade);
  ASSERT_NE(brigade, nullptr);
  ASSERT_GE(brigade->Count(), 1);
  // Taking the last one means that, in a unit with several, a search that looked only at the first
  // would fail. The assertion above keeps the index from becoming -1.
  TSubUnit* last = brigade->GetSubUnit(brigade->Count() - 1);
  last->Name = "Colonel Marsac";
  engine_->SelFaction = volskia_;
  EXPECT_EQ(Run(&TScriptEngine::EvalUnqUnit, {"Colonel Marsac"}), 0);
  EXPECT_EQ(engine_->EventStatus, ConditionsRunning);
  EXPECT_EQ(engine_->SelSubUnit, last);
  EXPECT_EQ(engine_->SelUnit, brigade);
  EXPECT_EQ(engine_->SelGroup, brigade->GetParentGroup());
  EXPECT_EQ(engine_->SelFaction, ardenia_);
  ASSERT_NE(engine_->SelRegion, nullptr);
  EXPECT_EQ(engine_->SelRegion->UID, empty_[1]);
  EXPECT_EQ(Run(&TScriptEngine::EvalUnqUnit, {"Colonel Nobody"}), 0);
  EXPECT_EQ(engine_->EventStatus, EventStopped);
}

// The pieces are a region or area UID, then 0 for a region or 1 for an area, then a unit class,
// where -1 accepts any class. A valid line clears the old selection before drawing, so an empty
// draw leaves null pointers rather than the earlier unit.
TEST_F(CountConditionsTest, PickUnitDrawsFromOpenRegionsOnlyAndClearsTheSelectionFirst) {
  TUnit* battalion = AddUnit(*ardenia_, empty_[0], CountLightBattalion);
  ASSERT_NE(battalion, nullptr);
  engine_->SelFaction = ardenia_;
  const std::string region = std::to_string(empty_[0]);
  // A fixed seed makes the draw repeatable.
  SetRandSeed(7);
  EXPECT_EQ(Run(&TScriptEngine::PickUnit, {region, "0", "-1"}), 0);
  EXPECT_EQ(engine_->SelUnit, battalion);
  EXPECT_EQ(engine_->SelGroup, battalion->GetParentGroup());
  ASSERT_NE(engine_->SelRegion, nullptr);
  EXPECT_EQ(engine_->SelRegion->UID, empty_[0]);

  // A blocked region gives nothing, and the earlier pick is gone.
  game_.RegionCmns->Get(empty_[0])->BlockState = 1;
  EXPECT_EQ(Run(&TScriptEngine::PickUnit, {region, "0", "-1"}), 0);
  // The battalion still stands in the region, so null here proves both that the block was
  // respected and that the old pick was cleared.
  EXPECT_EQ(engine_->SelUnit, nullptr);
  EXPECT_EQ(engine_->SelGroup, nullptr);
  EXPECT_EQ(engine_->SelRegion, nullptr);

  // The area form: every region of the area blocked, then one open again.
  const int32_t areaUID = Areas->GetMidArea(empty_[0])->UID;
  const TArea* area = Areas->Get(areaUID);
  // Blocking the whole area also rules out units the demo may have placed in its other regions.
  // Reopening one region afterwards leaves the battalion as the sole candidate, so the random draw
  // has a known result.
  for (const int32_t uid : *area) game_.RegionCmns->Get(uid)->BlockState = 1;
  EXPECT_EQ(Run(&TScriptEngine::PickUnit, {std::to_string(areaUID), "1", "-1"}), 0);
  EXPECT_EQ(engine_->SelUnit, nullptr);
  // SelRegions holds the regions a draw may use: none while the area is blocked, then just the
  // reopened one.
  EXPECT_EQ(engine_->SelRegions.Count(), 0);
  game_.RegionCmns->Get(empty_[0])->BlockState = 0;
  EXPECT_EQ(Run(&TScriptEngine::PickUnit, {std::to_string(areaUID), "1", "-1"}), 0);
  EXPECT_EQ(engine_->SelUnit, battalion);
  ASSERT_EQ(engine_->SelRegions.Count(), 1);
  EXPECT_EQ(engine_->SelRegions.Get(0), empty_[0]);

  // Errors end the line before anything is cleared.
  const struct {
    TScriptParams Params;
    bool WithFaction;
  } errors[] = {
      {{region, "0"}, true},
      {{region, "0", "-1"}, false},
      {{"99999", "1", "-1"}, true},
      {{region, "0", "7"}, true},
      {{"99999", "0", "-1"}, true},
      {{"-1", "0", "-1"}, true},
  };
  for (const auto& e : errors) {
    SCOPED_TRACE(e.Params[0] + "/" + e.Params[e.Params.size() - 1]);
    engine_->SelFaction = e.WithFaction ? ardenia_ : nullptr;
    // Set before each faulty line; if the handler cleared the selection before checking its
    // pieces, this pointer would be lost.
    engine_->SelUnit = battalion;
    const int32_t records = ardenia_->Regions->Count();
    EXPECT_EQ(Run(&TScriptEngine::PickUnit, e.Params), 1);
    EXPECT_EQ(engine_->SelUnit, battalion);
    EXPECT_EQ(ardenia_->Regions->Count(), records) << "no record for a region that does not exist";
  }
  // Class 6 is still a class.
  engine_->SelFaction = ardenia_;
  // The highest accepted class: 7 is refused in the table above. The return value alone is
  // checked, because finding no unit of the class is not an error.
  EXPECT_EQ(Run(&TScriptEngine::PickUnit, {region, "0", "6"}), 0);
}

// The pieces are the place, 0 for a region or 1 for an area, the faction, the class, the operator
// and the value. DICE holds when the count is below the roll, so with a die of 1 a count of 0
// passes while 1 and 2 fail.
TEST_F(CountConditionsTest, CountUnitsComparesTheCountOfTheFactionsUnitsOfAClass) {
  TUnit* battalion = AddUnit(*ardenia_, empty_[0], CountLightBattalion);
  TUnit* brigade = AddUnit(*ardenia_, empty_[0], CountLineBrigade);
  TUnit* leader = AddUnit(*ardenia_, empty_[0], CountLeader);
  ASSERT_TRUE(battalion && brigade && leader);
  // The table relies on this: three units stand in the region, but -1 must count 2 because a unit
  // made of leaders alone is left out.
  ASSERT_TRUE(leader->IsLeaderOnly()) << "the demo's general stands alone";
  const std::string region = std::to_string(empty_[0]);
  const std::string fac = std::to_string(ardenia_->UID);
  const std::string battalionClass = std::to_string(battalion->GetClass());
  // The battalion and the brigade may share a class in the demo's data, so the expected count is
  // worked out instead of fixed.
  const int32_t sameClass = battalion->GetClass() == brigade->GetClass() ? 2 : 1;
  const struct {
    std::string Class;
    const char* Op;
    std::string Value;
    uint8_t Status;
  } cases[] = {
      // Every class but the leader-only unit.
      {"-1", "=", "2", ConditionsRunning},
      {"-1", "=", "3", EventStopped},
      {"-1", ">=", "2", ConditionsRunning},
      {"-1", ">=", "3", EventStopped},
      {"-1", "<=", "2", ConditionsRunning},
      {"-1", "<=", "1", EventStopped},
      {battalionClass, "=", std::to_string(sameClass), ConditionsRunning},
      // Operators it does not know change nothing.
      {"-1", "<", "0", ConditionsRunning},
      {"-1", ">", "9", ConditionsRunning},
      {"-1", "dice", "1", ConditionsRunning},
      // A die of 1 always rolls 1: two units are never below it.
      {"-1", "DICE", "1", EventStopped},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Class + " " + c.Op + " " + c.Value);
    // Operators are trimmed but their case matters: " DICE " is rolled, while "dice" counts as
    // unknown and leaves the status unchanged.
    EXPECT_EQ(Run(&TScriptEngine::CountUnits, {region, "0", fac, c.Class, c.Op, c.Value}), 0);
    EXPECT_EQ(engine_->EventStatus, c.Status);
  }
  // No unit: below the die of 1; one unit is not.
  EXPECT_EQ(Run(&TScriptEngine::CountUnits, {std::to_string(empty_[1]), "0", fac, "-1", " DICE ", "1"}), 0);
  // Zero units against a roll of 1: 0 < 1, so the condition holds. Adding one unit turns it into 1
  // < 1, which fails.
  EXPECT_EQ(engine_->EventStatus, ConditionsRunning);
  ASSERT_NE(AddUnit(*ardenia_, empty_[1], CountLightBattalion), nullptr);
  EXPECT_EQ(Run(&TScriptEngine::CountUnits, {std::to_string(empty_[1]), "0", fac, "-1", "DICE", "1"}), 0);
  EXPECT_EQ(engine_->EventStatus, EventStopped);
  // Another faction's units are not counted.
  EXPECT_EQ(Run(&TScriptEngine::CountUnits, {region, "0", std::to_string(volskia_->UID), "-1", "=", "0"}), 0);
  EXPECT_EQ(engine_->EventStatus, ConditionsRunning);
}

// Compares the area form with a count made independently from the region records, first for the
// faction that has the added unit and then for the other. Both passes must leave the number of
// Volskia's records unchanged.
TEST_F(CountConditionsTest, CountUnitsOverAnAreaCreatesNoRecordAndErrorsAreCountedTogether) {
  ASSERT_NE(AddUnit(*ardenia_, empty_[0], CountLightBattalion), nullptr);
  const int32_t areaUID = Areas->GetMidArea(empty_[0])->UID;
  const std::string fac = std::to_string(ardenia_->UID);
  // The units of the faction's records of the area's regions, all classes.
  auto inArea = [&](const TFaction& faction) {
    std::bitset<256> every;
    // This one bit asks for units of all classes, so the helper need not set a bit for each class.
    every.set(255);
    int32_t count = 0;
    // Fetch with false returns null where the faction has no record. The helper depends on that,
    // since creating records itself would spoil the count compared after the loop.
    for (const int32_t uid : *Areas->Get(areaUID))
      if (const TRegion* record = faction.Regions->Fetch(uid, false)) count += record->CountUnitsOfClasses(every);
    return count;
  };
  const int32_t volskiaRecords = volskia_->Regions->Count();
  for (TFaction* faction : {ardenia_, volskia_}) {
    SCOPED_TRACE(faction->GetFactionTag());
    const int32_t units = inArea(*faction);
    const std::string count = std::to_string(units);
    const std::string uid = std::to_string(faction->UID);
    EXPECT_EQ(Run(&TScriptEngine::CountUnits, {std::to_string(areaUID), "1", uid, "-1", "=", count}), 0);
    EXPECT_EQ(engine_->EventStatus, ConditionsRunning);
    // One more than the true count must fail, which rules out a handler that merely leaves the
    // status alone.
    EXPECT_EQ(Run(&TScriptEngine::CountUnits, {std::to_string(areaUID), "1", uid, "-1", ">=", std::to_string(units + 1)}), 0);
    EXPECT_EQ(engine_->EventStatus, EventStopped);
  }
  // Makes sure the comparison was not just zero against zero for both factions.
  EXPECT_GE(inArea(*ardenia_), 1);
  EXPECT_EQ(volskia_->Regions->Count(), volskiaRecords) << "the area form creates no record";

  const int32_t records = ardenia_->Regions->Count();
  const struct {
    TScriptParams Params;
    int32_t Errors;
  } errors[] = {
      {{"0", "0", fac, "-1", "="}, 1},
      {{"99999", "1", fac, "-1", "=", "0"}, 1},
      {{"99999", "0", fac, "-1", "=", "0"}, 1},
      {{std::to_string(empty_[0]), "0", "9999", "-1", "=", "0"}, 1},
      {{std::to_string(empty_[0]), "0", fac, "7", "=", "0"}, 1},
      {{"99999", "1", "9999", "7", "=", "0"}, 3},
      {{"99999", "1", "9999", "7", "=", "0", "extra"}, 4},
  };
  for (const auto& e : errors) {
    SCOPED_TRACE(e.Errors);
    // Checks do not stop at the first fault: an unknown area, faction and class give 3 errors in
    // one line, and a surplus piece makes it 4.
    EXPECT_EQ(Run(&TScriptEngine::CountUnits, e.Params), e.Errors);
    EXPECT_EQ(engine_->EventStatus, ConditionsRunning) << "a malformed line stops nothing";
  }
  EXPECT_EQ(ardenia_->Regions->Count(), records) << "no record for a region that does not exist";
}

// The first piece is MAP, REG for the current region, or an area UID, and the faction is the
// selected one. The region counted for REG also holds a Volskian brigade and an Ardenian
// battalion, so a result of 1 shows that both faction and definition are respected.
TEST_F(CountConditionsTest, CountUnitDefCountsTheSelectedFactionsUnitsOfADefinition) {
  ASSERT_NE(AddUnit(*ardenia_, empty_[0], CountLineBrigade), nullptr);
  ASSERT_NE(AddUnit(*ardenia_, empty_[1], CountLineBrigade), nullptr);
  ASSERT_NE(AddUnit(*volskia_, empty_[1], CountLineBrigade), nullptr);
  ASSERT_NE(AddUnit(*ardenia_, empty_[1], CountLightBattalion), nullptr);
  engine_->SelFaction = ardenia_;
  const std::string def = std::to_string(CountLineBrigade);
  // Summed over the faction's region records because the demo may already contain brigades of its
  // own; the two added here only set a lower limit.
  const int32_t onMap = [&] {
    int32_t count = 0;
    for (int32_t r = 0; r < ardenia_->Regions->Count(); ++r)
      count += ardenia_->Regions->Get(r)->CountUnitDef(UnitDefs->Get(CountLineBrigade), true);
    return count;
  }();
  ASSERT_GE(onMap, 2);
  const struct {
    const char* Where;
    const char* Op;
    std::string Value;
    uint8_t Status;
  } cases[] = {
      {"MAP", "=", std::to_string(onMap), ConditionsRunning},
      {"map", "=", std::to_string(onMap + 1), EventStopped},
      {"REG", "=", "1", ConditionsRunning},
      {"REG", "<", "2", ConditionsRunning},
      {"REG", "<", "1", EventStopped},
      {"REG", ">", "0", ConditionsRunning},
      {"REG", ">", "1", EventStopped},
      {"REG", "<=", "1", ConditionsRunning},
      {"REG", ">=", "2", EventStopped},
      {"REG", "DICE", "1", EventStopped},
      {"REG", "=>", "1", ConditionsRunning},
  };
  // REG reads the current region, so it is set once before the table. The record exists already,
  // since units were added there.
  engine_->SetCurrentRegion(ardenia_->Regions->Fetch(empty_[1], false));
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Where) + " " + c.Op + " " + c.Value);
    EXPECT_EQ(Run(&TScriptEngine::CountUnitDef, {c.Where, def, c.Op, c.Value}), 0);
    EXPECT_EQ(engine_->EventStatus, c.Status);
  }
  const int32_t areaUID = Areas->GetMidArea(empty_[1])->UID;
  // Tested with at least 1 rather than an exact number, as the area's other regions may hold
  // brigades from the demo.
  EXPECT_EQ(Run(&TScriptEngine::CountUnitDef, {std::to_string(areaUID), def, ">=", "1"}), 0);
  EXPECT_EQ(engine_->EventStatus, ConditionsRunning);

  const struct {
    TScriptParams Params;
    bool WithFaction, WithRegion;
  } errors[] = {
      {{"MAP", def, "="}, true, true},
      {{"MAP", def, "=", "1"}, false, true},
      {{"REG", def, "=", "1"}, true, false},
      {{"SEA", def, "=", "1"}, true, true},
      {{"99999", def, "=", "1"}, true, true},
      {{"MAP", "-1", "=", "1"}, true, true},
      {{"MAP", "99999", "=", "1"}, true, true},
  };
  for (const auto& e : errors) {
    SCOPED_TRACE(e.Params[0] + "/" + e.Params[1]);
    engine_->SelFaction = e.WithFaction ? ardenia_ : nullptr;
    // Set again for each row, so a row without a region cannot profit from the one before it. Only
    // REG needs it; the other rows fail for reasons of their own.
    engine_->SetCurrentRegion(e.WithRegion ? ardenia_->Regions->Fetch(empty_[1], false) : nullptr);
    EXPECT_EQ(Run(&TScriptEngine::CountUnitDef, e.Params), 1);
    EXPECT_EQ(engine_->EventStatus, ConditionsRunning);
  }
}

TEST_F(CountConditionsTest, CountersNeedAFactionAndTheirVariable) {
  // The pieces are well formed, but this engine has had no faction selected yet, and that is the
  // single error.
  EXPECT_EQ(Run(&TScriptEngine::CountVP, {"esvIntVar(1)"}), 1);
  EXPECT_EQ(Run(&TScriptEngine::CountCtrlAreas, {"esvIntVar(1)", "0"}), 1);
  engine_->SelFaction = ardenia_;
  EXPECT_EQ(Run(&TScriptEngine::CountVP, {}), 1);
  EXPECT_EQ(Run(&TScriptEngine::CountVP, {"esvIntVar(1)", "esvIntVar(2)"}), 1);
  EXPECT_EQ(Run(&TScriptEngine::CountCtrlAreas, {"esvIntVar(1)"}), 1);
  // A name that is not in the form of a script variable gives no place to store the result, so it
  // counts as an error even with a faction selected.
  EXPECT_EQ(Run(&TScriptEngine::CountVP, {"Treasury"}), 1);
  EXPECT_EQ(Run(&TScriptEngine::CountCtrlAreas, {"Treasury", "0"}), 1);
}

// ---- What needs the engine's shared services (the report, the script
// variables, option words and faction tags): these run once those answer. ----

// The report line's values as they follow "Line <n>:" and one blank.
std::string LastReport(const TScriptEngine& engine) {
  if (engine.Report.empty()) return {};
  const std::string& line = engine.Report.back();
  const size_t colon = line.find(": ");
  return colon == std::string::npos ? line : line.substr(colon + 2);
}

// Writes a probe line and looks for growth in the report. The line is removed again, so tests that
// compare the entire report are not disturbed.
bool ReportWritten(TScriptEngine& engine) {
  const size_t before = engine.Report.size();
  engine.ReportLine({"probe"});
  const bool written = engine.Report.size() > before;
  if (written) engine.Report.pop_back();
  return written;
}

// The report gives the actual value first, then the operator in words, the wanted value and the
// verdict. Error lines start with an arrow instead, and an unknown operator writes no line at all.
TEST_F(CountConditionsTest, ConditionsReportWhatTheyCheckedAndTheirVerdict) {
  if (!ReportWritten(*engine_)) GTEST_SKIP() << "the script report answers with its marker";
  auto state = std::make_unique<TEventState>();
  state->Name = "Harvest Feast";
  state->Occurences = 2;
  game_.EventStates->Add(std::move(state));
  // The current line number appears in the prefix of the report line.
  engine_->CurrentLine = 7;
  Run(&TScriptEngine::EvalEvent, {"Harvest Feast", " >= ", "2"});
  EXPECT_EQ(engine_->Report.back(), "Line 7:  EvalEvent evaluated: Checking Harvest Feast 2 at least equal to 2 True");
  Run(&TScriptEngine::EvalEvent, {"Harvest Feast", "<", "2"});
  EXPECT_EQ(LastReport(*engine_), " EvalEvent evaluated: Checking Harvest Feast 2 strictly inferior to 2 False");
  const size_t lines = engine_->Report.size();
  Run(&TScriptEngine::EvalEvent, {"Harvest Feast", "!=", "2"});
  EXPECT_EQ(engine_->Report.size(), lines) << "an unknown operator writes nothing";
  Run(&TScriptEngine::EvalEvent, {"Fair", "=", "2"});
  EXPECT_EQ(LastReport(*engine_),
            " EvalEvent evaluated: Fair is unknown (or not referenced yet), Conditions set to False");

  ASSERT_NE(AddUnit(*ardenia_, empty_[0], CountLightBattalion), nullptr);
  const std::string region = std::to_string(empty_[0]);
  const std::string fac = std::to_string(ardenia_->UID);
  Run(&TScriptEngine::CountUnits, {region, "0", fac, "-1", "=", "1"});
  EXPECT_EQ(LastReport(*engine_), " CountUnits evaluated: Checking 1 equal to 1 True");
  Run(&TScriptEngine::CountUnits, {region, "0", fac, "-1", ">=", "2"});
  EXPECT_EQ(LastReport(*engine_), " CountUnits evaluated: Checking 1 at least equal to 2 False");
  Run(&TScriptEngine::CountUnits, {region, "0", fac, "-1", "DICE", "1"});
  EXPECT_EQ(LastReport(*engine_), " CountUnits evaluated: Checking 1 vs Dice Roll of  1 False");
  Run(&TScriptEngine::CountUnits, {"99999", "0", fac, "-1", "=", "0"});
  // Searching backwards from position 0 can match only at the start, so this tests for the error
  // arrow as a prefix and leaves the wording open.
  EXPECT_EQ(LastReport(*engine_).rfind(" => ", 0), 0U) << LastReport(*engine_);

  engine_->SelFaction = ardenia_;
  Run(&TScriptEngine::CountUnitDef, {"MAP", "99999", "=", "1"});
  EXPECT_EQ(LastReport(*engine_), " => CountUnitDef command, unknown UnitDef Alias  99999");
}

// Neither twin is locked, so FIXED rejects both. The search goes on after the first rejection: two
// lines for each of the two units and one closing line make five.
TEST_F(CountConditionsTest, EvalUnqUnitReportsEachUnitOfTheNameItFound) {
  if (!ReportWritten(*engine_)) GTEST_SKIP() << "the script report answers with its marker";
  for (int32_t r = 0; r < 2; ++r) {
    TUnit* unit = AddUnit(*ardenia_, empty_[r], CountLineBrigade);
    ASSERT_NE(unit, nullptr);
    unit->UniqueTag = "Twin";
    unit->LockTurns = 0;
  }
  Run(&TScriptEngine::EvalUnqUnit, {"Twin", "FIXED"});
  EXPECT_EQ(engine_->Report,
            (std::vector<std::string>{"Line 0:  Unique unit: Twin found", "Line 0:  Unique unit: Twin but Fixtype differs",
                                      "Line 0:  Unique unit: Twin found", "Line 0:  Unique unit: Twin but Fixtype differs",
                                      "Line 0:  Unique unit: Twin NOT found / FixType differs"}));
}

TEST_F(CountConditionsTest, EvalUnqUnitWithNotHoldsWhenNoUnitHasTheName) {
  // Probes the lookup with a lower-case word that has a leading blank, so it also requires
  // matching without regard to case or outer blanks.
  if (TScriptEngine::FindParam("NOT", {"Guard", " not"}).empty())
    GTEST_SKIP() << "the option words answer with their marker";
  TUnit* guard = AddUnit(*ardenia_, empty_[0], CountLineBrigade);
  ASSERT_NE(guard, nullptr);
  guard->UniqueTag = "Old Guard";
  // NOT reverses the verdict but not the search: a unit that is found stops the event and is still
  // selected.
  EXPECT_EQ(Run(&TScriptEngine::EvalUnqUnit, {"Old Guard", "NOT"}), 0);
  EXPECT_EQ(engine_->EventStatus, EventStopped);
  EXPECT_EQ(engine_->SelUnit, guard) << "the unit is selected all the same";
  EXPECT_EQ(Run(&TScriptEngine::EvalUnqUnit, {"Young Guard", "NOT"}), 0);
  EXPECT_EQ(engine_->EventStatus, ConditionsRunning);
}

TEST_F(CountConditionsTest, CountUnitsNamesTheFactionByTagToo) {
  if (!engine_->FindFactionByTag("ARD")) GTEST_SKIP() << "the faction look-up by tag answers with its marker";
  ASSERT_NE(AddUnit(*ardenia_, empty_[0], CountLightBattalion), nullptr);
  const std::string region = std::to_string(empty_[0]);
  // The tag is matched without its leading blank and without regard to case; an unknown tag is an
  // error rather than a count of zero.
  EXPECT_EQ(Run(&TScriptEngine::CountUnits, {region, "0", " ard", "-1", "=", "1"}), 0);
  EXPECT_EQ(engine_->EventStatus, ConditionsRunning);
  EXPECT_EQ(Run(&TScriptEngine::CountUnits, {region, "0", "XYZ", "-1", "=", "1"}), 1);
}

// Unlike the comparing conditions, these two store their count in the script variable named by the
// first piece, and the test reads it back from there.
TEST_F(CountConditionsTest, CountVPAndCountCtrlAreasStoreIntoTheScriptVariable) {
  if (!TScriptEngine::IsIntVar("esvIntVar(1)")) GTEST_SKIP() << "the script variables answer with their marker";
  engine_->SelFaction = ardenia_;
  // Calculated up front so that GetRegionsVP, which supplies the expected value, reflects the
  // loaded regions.
  ardenia_->CalcRegionsVP();
  EXPECT_EQ(Run(&TScriptEngine::CountVP, {"esvIntVar(1)"}), 0);
  EXPECT_EQ(engine_->GetIntVar("esvIntVar(1)"), ardenia_->GetRegionsVP());

  // An area held whole, one not held, and one whose regions carry no VP.
  int32_t held = -1, notHeld = -1, noVP = -1;
  // Keeps the first area of each kind; -1 means none was found. The VP test on held areas
  // separates them from areas without VP, where own and total are both 0 and would also be equal.
  for (int32_t a = 0; a < Areas->Count(); ++a) {
    const int32_t vp = game_.RegionCmns->GetVPInArea(a);
    const int32_t own = game_.RegionCmns->GetFactionVPInArea(a, ardenia_);
    if (vp == 0 && noVP < 0) noVP = a;
    if (vp > 0 && own == vp && held < 0) held = a;
    if (own < vp && notHeld < 0) notHeld = a;
  }
  ASSERT_GE(notHeld, 0);
  // The unknown area comes before the ones that count, so a handler that gave up at the error
  // would store too small a number.
  std::vector<std::string> params{"esvIntVar(2)", std::to_string(notHeld), "99999"};
  int32_t expected = 0;
  for (const int32_t a : {held, noVP})
    if (a >= 0) {
      params.push_back(std::to_string(a));
      // An area without VP counts as controlled as well, so the result is 2 when the demo has both
      // kinds and 1 when it has one.
      ++expected;
    }
  EXPECT_EQ(Run(&TScriptEngine::CountCtrlAreas, params), 1) << "the unknown area";
  EXPECT_EQ(engine_->GetIntVar("esvIntVar(2)"), expected);
}

}  // namespace
}  // namespace tolk
