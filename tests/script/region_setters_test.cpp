// Tests of the script actions that set a value of the current region, of every land region, of an area's regions
// or of the selected faction, on the demo scenario.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/global_paths.h"
#include "factions/colonial_module.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "map/areas.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "script/script_engine.h"
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk::testing {
namespace {

using Handler = int32_t (TScriptEngine::*)(const TScriptParams&);

// Fixture for calling a setter directly on the script engine and then checking three things: the
// returned error count, the value stored and the last report line. Values live in two places.
// Control, ColonialPen and ColStatus sit on the faction's own region record, while development,
// transport, VP and block state sit on the common record. Loyalty can go to either, depending on a
// rule.
class RegionSettersTest : public DemoGameTest {
 protected:
  // Loading happens here, but the result is only stored in loaded_, because gtest's ASSERT macros
  // cannot be used in a constructor. SetUp asserts it before any test body runs.
  RegionSettersTest() : game_(CreateGameSim()) {
    loaded_ = LoadDemoScenario(game_, Mod);
    Ard = game_.FindFactionByTag("ARD");
    engine_ = game_.ScriptEngine.get();
    // Script output paths are pointed into the scratch folder, so parsing in a test writes there.
    ScriptReportBase = scratch_.Root + "Scripts\\ScriptReport";
    ScriptPreParseFile = scratch_.Root + "Scripts\\ScriptPreParse.txt";
    ScriptPostParseFile = scratch_.Root + "Scripts\\ScriptPostParse.txt";
  }

  void SetUp() override {
    ASSERT_TRUE(loaded_);
    ASSERT_NE(Ard, nullptr);
    land_ = FirstEmptyLandRegion(game_);
    ASSERT_GE(land_, 0);
    // The loop runs to the end without a break. The "< 0" checks keep the first match, so
    // otherLand_ is the lowest land UID other than land_, and water_ is the lowest water UID.
    // land_ must already be known here.
    for (int32_t uid = 0; uid < RegionDefs->Count(); ++uid) {
      if (RegionDefs->IsLandRegion(uid) && uid != land_ && otherLand_ < 0) otherLand_ = uid;
      if (RegionDefs->IsWaterRegion(uid) && water_ < 0) water_ = uid;
    }
    ASSERT_GE(otherLand_, 0);
    ASSERT_GE(water_, 0);
    // This rule is a global rather than fixture state, and the loyalty test leaves it on, so it is
    // reset before each test.
    rulSimpleLoyalty = false;
    engine_->SelFaction = Ard;
    // Each test starts with Ard selected but no region, so a one-piece call needs Select first.
    engine_->SetCurrentRegion(nullptr);
  }

  // Fetch is called with true here and the result is dereferenced at once. A test that a record is
  // absent must call Fetch with false and expect null, not go through this helper.
  TRegion& Record(int32_t uid) { return *Ard->Regions->Fetch(uid, true); }
  TRegionCmn& Common(int32_t uid) { return *game_.RegionCmns->Get(uid); }
  void Select(int32_t uid) { engine_->SetCurrentRegion(&Record(uid)); }
  // The empty check matters because back() on an empty report is undefined. A handler that
  // reported nothing then fails as a plain string mismatch.
  std::string Last() const { return engine_->Report.empty() ? std::string() : engine_->Report.back(); }
  // The map has no region of this UID.
  int32_t Beyond() const { return RegionDefs->Count() + 3; }

  TempFolder scratch_;
  TGameSim& game_;
  bool loaded_ = false;
  // Borrowed from game_.ScriptEngine, which owns the engine.
  TScriptEngine* engine_ = nullptr;
  TFaction* Ard = nullptr;
  // -1 means not found yet. The search in SetUp and its assertions depend on that start value.
  int32_t land_ = -1, otherLand_ = -1, water_ = -1;
};

TEST_F(RegionSettersTest, TheTwoPieceFormSelectsTheNamedRegionAndKeepsItSelected) {
  // Another region is selected first, so the check below shows that the two-piece form moved the
  // selection.
  Select(otherLand_);
  EXPECT_EQ(engine_->SetControl({std::to_string(land_), "80"}), 0);
  ASSERT_NE(engine_->SelRegion, nullptr);
  EXPECT_EQ(engine_->SelRegion->UID, land_);
  EXPECT_EQ(engine_->SelRegion->GetFaction(), Ard);
  EXPECT_EQ(Record(land_).Control, 80);
  EXPECT_EQ(Last(), "Line 0:  SetControl " + Record(land_).GetName() + " set to 80");
  // With one piece the value goes to the current region.
  EXPECT_EQ(engine_->SetControl({"45"}), 0);
  EXPECT_EQ(Record(land_).Control, 45);
}

TEST_F(RegionSettersTest, ARegionBeyondTheMapIsAnErrorAndMakesNoRecord) {
  const std::string beyond = std::to_string(Beyond());
  // The keyword is the one printed in the report, and it can differ from the method's name:
  // ColonialPen reports as SetColonialPen and ColStatus as SetColStatus.
  const struct {
    Handler handler;
    const char* keyword;
  } cases[] = {
      {&TScriptEngine::SetControl, "SetControl"},         {&TScriptEngine::SetLoyalty, "SetLoyalty"},
      {&TScriptEngine::ColonialPen, "SetColonialPen"},     {&TScriptEngine::ChgColonialPen, "ChgColonialPen"},
      {&TScriptEngine::ColStatus, "SetColStatus"},
  };
  for (const auto& c : cases) {
    Select(land_);
    Record(land_).ColonialPen = 0;
    EXPECT_EQ((testing::Deref(engine_).*c.handler)({beyond, "50"}), 1) << c.keyword;
    EXPECT_EQ(Last(), "Line 0:  => " + std::string(c.keyword) + ", Unknown Region, UID: " + beyond) << c.keyword;
    EXPECT_EQ(Ard->Regions->Fetch(Beyond(), false), nullptr) << c.keyword;
    ASSERT_NE(engine_->SelRegion, nullptr);
    // A failed two-piece call must leave the earlier selection in place, or later one-piece
    // actions would go to the wrong region.
    EXPECT_EQ(engine_->SelRegion->UID, land_) << c.keyword;
  }
}

TEST_F(RegionSettersTest, ControlIsClampedAndAPlusSignedValueIsThatValue) {
  // The range is 0 to 100, so "101" gives 100 and "-1" gives 0. Text that is no number counts as 0
  // and is not an error here, unlike in CivLevel and Development.
  const struct {
    const char* value;
    int32_t control;
  } cases[] = {{"80", 80}, {"100", 100}, {"101", 100}, {"-1", 0}, {"+5", 5}, {"abc", 0}};
  for (const auto& c : cases) {
    Select(land_);
    // Starting at 50 exposes a relative reading: "+5" would then give 55 instead of 5, and "-1"
    // would give 49 instead of 0.
    Record(land_).Control = 50;
    EXPECT_EQ(engine_->SetControl({c.value}), 0) << c.value;
    EXPECT_EQ(Record(land_).Control, c.control) << c.value;
  }
  // Without a region the one-piece form is a note, not an error; without a faction it is an error.
  engine_->SetCurrentRegion(nullptr);
  EXPECT_EQ(engine_->SetControl({"10"}), 0);
  EXPECT_EQ(Last(), "Line 0:  SetControl command, no region selected");
  engine_->SelFaction = nullptr;
  // This call is wrong in two ways, with three pieces and no faction, and the result is 2.
  EXPECT_EQ(engine_->SetControl({"1", "2", "3"}), 2);
}

TEST_F(RegionSettersTest, LoyaltyGoesToTheFactionOrToTheRegionUnderTheSimpleRule) {
  // Two pieces work with no region selected; one piece is then an error.
  EXPECT_EQ(engine_->SetLoyalty({"5"}), 1);
  EXPECT_EQ(Last(), "Line 0:  => SetLoyalty command, no region selected");
  EXPECT_EQ(engine_->SetLoyalty({std::to_string(land_), "140"}), 0);
  // The upper limit is 100, so 140 is cut down. The call also left land_ selected, which the
  // one-piece call further down relies on.
  EXPECT_EQ(Record(land_).Loyalty, 100);
  EXPECT_EQ(Last(), "Line 0:  SetLoyalty " + Record(land_).GetName() + " set to 100 for " + Ard->GetFactionName());
  rulSimpleLoyalty = true;
  Common(land_).Loyalty = 10;
  EXPECT_EQ(engine_->SetLoyalty({"-7"}), 0);
  // Under the simple rule the value lands on the common record and the lower limit is -1, so -7
  // becomes -1. The faction's own loyalty keeps its 100.
  EXPECT_EQ(Common(land_).Loyalty, -1);
  EXPECT_EQ(Record(land_).Loyalty, 100);
  EXPECT_EQ(Last(), "Line 0:  SetLoyalty " + Record(land_).GetName() + " set to -1");
}

// The level is limited to 0 to 3 and each level brings one fixed development: 10, 35, 60 or 80.
// For example, "7" is cut to level 3 and development becomes 80.
TEST_F(RegionSettersTest, CivLevelSetsTheLevelAndItsDevelopment) {
  const struct {
    const char* value;
    int32_t level, development;
  } cases[] = {{"7", 3, 80}, {"3", 3, 80}, {"2", 2, 60}, {"1", 1, 35}, {"0", 0, 10}, {"-1", 0, 10}, {"+2", 2, 60}};
  for (const auto& c : cases) {
    Select(land_);
    // 50 is none of the four resulting developments, so every row has to change the value to pass.
    Common(land_).SetDevelopment(50);
    EXPECT_EQ(engine_->CivLevel({c.value}), 0) << c.value;
    EXPECT_EQ(Common(land_).DevLevel, c.level) << c.value;
    EXPECT_EQ(Common(land_).Development, c.development) << c.value;
  }
  // Reads the report of the last row, "+2", so the order of the table matters here.
  EXPECT_EQ(Last(), "Line 0:  SetCivLevel " + Record(land_).GetName() + " set to 2");
  EXPECT_EQ(engine_->CivLevel({"two"}), 1);
  EXPECT_EQ(Last(), "Line 0:  => SetCivLevel command CivLevel is not an integer");
  // A sea keeps its level.
  Select(water_);
  Common(water_).SetDevelopment(0);
  // On a sea the action returns 0 and changes nothing, so a script's error count does not show it.
  EXPECT_EQ(engine_->CivLevel({"3"}), 0);
  EXPECT_EQ(Common(water_).Development, 0);
  // ALL sets every land region, with no region selected.
  engine_->SetCurrentRegion(nullptr);
  EXPECT_EQ(engine_->CivLevel({"1"}), 1);
  EXPECT_EQ(engine_->CivLevel({"ALL", "1"}), 0);
  EXPECT_EQ(Last(), "Line 0:  SetCivLevel all regions set to 1 CivLevel");
  for (int32_t uid = 0; uid < RegionDefs->Count(); ++uid) {
    if (RegionDefs->IsLandRegion(uid)) {
      EXPECT_EQ(Common(uid).Development, 35) << uid;
    }
  }
  EXPECT_EQ(Common(water_).Development, 0);
}

// For one region a lower value is accepted without an error but not stored: with level 3, "1"
// leaves 3, though the report names the requested 1. The ALL form overwrites, so the 4 set here
// drops to 1.
TEST_F(RegionSettersTest, OneRegionsTransportOnlyRisesButAllRegionsAreSetLowerOrHigher) {
  Select(land_);
  Common(land_).TransportLvl = 3;
  EXPECT_EQ(engine_->Transport({"1"}), 0);
  EXPECT_EQ(Common(land_).TransportLvl, 3);
  EXPECT_EQ(Last(), "Line 0:  Transport Level " + Record(land_).GetName() + " set to 1");
  EXPECT_EQ(engine_->Transport({"4"}), 0);
  EXPECT_EQ(Common(land_).TransportLvl, 4);
  Common(water_).TransportLvl = 0;
  EXPECT_EQ(engine_->Transport({"ALL", "1"}), 0);
  for (int32_t uid = 0; uid < RegionDefs->Count(); ++uid) {
    if (RegionDefs->IsLandRegion(uid)) {
      EXPECT_EQ(Common(uid).TransportLvl, 1) << uid;
    }
  }
  EXPECT_EQ(Common(water_).TransportLvl, 0);
  // land_ is still selected, so this error comes from the value not being an integer.
  EXPECT_EQ(engine_->Transport({"1.5"}), 1);
}

// The change is added and the sum is held within 0 to 100: 90 + 30 gives 100 and 10 - 20 gives 0.
// A value of 101 counts as full, so even -50 leaves it there and only a warning is reported, with
// a return of 0.
TEST_F(RegionSettersTest, ColonialPenetrationChangesStopAtOneHundredAndLeaveAFullOneAlone) {
  const struct {
    int32_t before;
    const char* change;
    int32_t after;
  } cases[] = {{90, "30", 100}, {90, "10", 100}, {90, "9", 99}, {10, "+5", 15}, {10, "-20", 0}, {101, "-50", 101}};
  for (const auto& c : cases) {
    Select(land_);
    Record(land_).ColonialPen = c.before;
    Record(land_).ColStatus = 0;
    EXPECT_EQ(engine_->ChgColonialPen({c.change}), 0) << c.before << c.change;
    EXPECT_EQ(Record(land_).ColonialPen, c.after) << c.before << c.change;
  }
  // The 101 row has to stay last in the table, because this checks its warning.
  EXPECT_EQ(Last(), "Line 0:  [Warning] ChgColonialPen " + Record(land_).GetName() +
                        " no change will be done, as already at 101. Change status instead");
  Select(land_);
  EXPECT_EQ(engine_->ColonialPen({"40"}), 0);
  // The region still held 101 from the last row, so setting the value outright is not stopped by
  // the full state as a change is.
  EXPECT_EQ(Record(land_).ColonialPen, 40);
  EXPECT_EQ(Last(), "Line 0:  SetColonialPen " + Record(land_).GetName() + " set to 40");
}

TEST_F(RegionSettersTest, ColonialStatusNeedsALandRegion) {
  Select(land_);
  EXPECT_EQ(engine_->ColStatus({"3"}), 0);
  EXPECT_EQ(Record(land_).ColStatus, 3);
  EXPECT_EQ(Last(), "Line 0:  SetColStatus " + Record(land_).GetName() + " set to 3");
  Select(water_);
  // A sea is an error here, whereas CivLevel passes over it and Development still stores the
  // value.
  EXPECT_EQ(engine_->ColStatus({"2"}), 1);
  EXPECT_EQ(Last(), "Line 0:  => SetColStatus command, not a land region.");
  engine_->SetCurrentRegion(nullptr);
  EXPECT_EQ(engine_->ColStatus({"2"}), 1);
}

TEST_F(RegionSettersTest, AColonialCapitalsStatusUpdatesItsArea) {
  auto area = std::make_unique<TArea>();
  // The raw pointer is taken before ownership moves to Areas. Moving the unique_ptr does not move
  // the area itself, so the pointer stays usable for filling it in.
  TArea* added = area.get();
  const int32_t areaUID = Areas->Add(std::move(area));
  added->UID = areaUID;
  added->Kind = AreaKindLand;
  added->Add(land_);
  added->Add(otherLand_);
  // The line pairs the area's UID with its capital's region UID. The area must be added first,
  // since its UID comes from Areas->Add.
  scratch_.Write("ColonialAreas.ini", std::to_string(areaUID) + "|" + std::to_string(land_) + "\r\n");
  // The global pointer is cleared before the assignment below destroys any earlier module, so it
  // never points to a deleted one.
  SetGameColonialModule(nullptr);
  game_.ColonialModule = std::make_unique<TColonialModule>(&game_, scratch_.Root + "ColonialAreas.ini");
  SetGameColonialModule(game_.ColonialModule.get());
  ASSERT_TRUE(game_.ColonialModule->IsAreaCapital(land_));
  // With no penetration the area's update takes the status back to -1, in the capital only.
  for (int32_t uid : {land_, otherLand_}) {
    Record(uid).ColonialPen = 0;
    Record(uid).ColStatus = 0;
    game_.RegionCmns->Update(uid, RegionUpdateStructures);
  }
  // The region that is not the capital goes first and keeps its 3, which shows that the area
  // update is tied to the capital.
  Select(otherLand_);
  EXPECT_EQ(engine_->ColStatus({"3"}), 0);
  EXPECT_EQ(Record(otherLand_).ColStatus, 3);
  EXPECT_EQ(engine_->ColStatus({std::to_string(land_), "3"}), 0);
  EXPECT_EQ(Record(land_).ColStatus, -1);
  // The report gives the status after the area's update, -1, rather than the 3 passed in.
  EXPECT_EQ(Last(), "Line 0:  SetColStatus " + Record(land_).GetName() + " set to -1");
  // Unregister first, then destroy, for the same reason as when the module was installed.
  SetGameColonialModule(nullptr);
  game_.ColonialModule.reset();
}

// The value is clamped to 0 to 100 first, and the level then matches value / 25, capped at 3. So
// 74 gives 2 and 75 gives 3, while "160" becomes 100, whose quotient 4 is cut to 3.
TEST_F(RegionSettersTest, DevelopmentTakesItsLevelFromTheClampedValueWithinZeroToThree) {
  const struct {
    const char* value;
    int32_t development, level;
  } cases[] = {{"100", 100, 3}, {"99", 99, 3}, {"75", 75, 3}, {"74", 74, 2}, {"25", 25, 1},
               {"24", 24, 0},   {"160", 100, 3}, {"-10", 0, 0}, {"+30", 30, 1}};
  for (const auto& c : cases) {
    Select(land_);
    Common(land_).SetDevLevel(0);
    EXPECT_EQ(engine_->Development({c.value}), 0) << c.value;
    EXPECT_EQ(Common(land_).Development, c.development) << c.value;
    EXPECT_EQ(Common(land_).DevLevel, c.level) << c.value;
  }
  // A sea gets a note and the value all the same.
  Select(water_);
  EXPECT_EQ(engine_->Development({"40"}), 0);
  EXPECT_EQ(Common(water_).Development, 40);
  // The note about the sea is written before the usual line for the new value, so it is second
  // from the end.
  EXPECT_EQ(engine_->Report[engine_->Report.size() - 2], "Line 0:  SetDevelopment command, not a land region.");
  EXPECT_EQ(engine_->Development({"forty"}), 1);
  EXPECT_EQ(engine_->Development({"1", "2"}), 1);
}

TEST_F(RegionSettersTest, PlainSettersStoreTheirValueUnchanged) {
  Select(land_);
  EXPECT_EQ(engine_->VP({"-3"}), 0);
  EXPECT_EQ(Common(land_).VP, -3);
  EXPECT_EQ(Last(), "Line 0:  SetVP " + Record(land_).GetName() + " set to -3 VP(s)");
  EXPECT_EQ(engine_->VP({"x"}), 1);
  EXPECT_EQ(engine_->RegionStyle({"7"}), 0);
  EXPECT_EQ(Common(land_).CityStyle, 7);
  EXPECT_EQ(engine_->PlannedCityName({" New Vaux "}), 0);
  // The spaces at both ends are kept; the name is not trimmed.
  EXPECT_EQ(Common(land_).PlannedCityName, " New Vaux ");
  EXPECT_EQ(engine_->SetFacStyle({"0"}), 0);
  // Style 0 is the exception to storing values unchanged: it is reported as 1.
  EXPECT_EQ(Last(), "Line 0:  SetFacStyle " + Ard->GetFactionName() + " set to 1");
  EXPECT_EQ(engine_->SetFacStyle({"4"}), 0);
  EXPECT_EQ(Ard->GetFactionStyle(), 4);
  engine_->SetCurrentRegion(nullptr);
  engine_->SelFaction = nullptr;
  EXPECT_EQ(engine_->VP({"1"}), 1);
  // Two pieces and no selected region count as two errors.
  EXPECT_EQ(engine_->RegionStyle({"1", "2"}), 2);
  EXPECT_EQ(engine_->PlannedCityName({"A"}), 1);
  EXPECT_EQ(engine_->SetFacStyle({"1"}), 1);
}

// The value comes first and the area second, the reverse of SetControl's region and value. The
// area form works with no region selected.
TEST_F(RegionSettersTest, BlockStateGoesToTheCurrentRegionOrToEveryRegionOfAnArea) {
  Select(land_);
  EXPECT_EQ(engine_->BlockState({"1"}), 0);
  EXPECT_EQ(Common(land_).BlockState, 1);
  auto area = std::make_unique<TArea>();
  TArea* added = area.get();
  const int32_t areaUID = Areas->Add(std::move(area));
  added->UID = areaUID;
  added->Kind = AreaKindLand;
  added->Add(land_);
  added->Add(otherLand_);
  engine_->SetCurrentRegion(nullptr);
  EXPECT_EQ(engine_->BlockState({"2", std::to_string(areaUID)}), 0);
  EXPECT_EQ(Common(land_).BlockState, 2);
  EXPECT_EQ(Common(otherLand_).BlockState, 2);
  // otherLand_ was added to the area last, so its line ends the report. This line names the region
  // by UID and map name, not by the record's GetName.
  EXPECT_EQ(Last(), "Line 0:  BlockState " + std::to_string(otherLand_) + " " + RegionDefs->Get(otherLand_)->Name +
                        " set to 2");
  // An area naming nothing blocks nothing.
  EXPECT_EQ(engine_->BlockState({"0", std::to_string(Areas->Count() + 5)}), 1);
  EXPECT_EQ(Common(land_).BlockState, 2);
  EXPECT_EQ(engine_->BlockState({"0"}), 1);
}

TEST_F(RegionSettersTest, AScriptSelectsAndSetsRegionsInItsActions) {
  Record(land_).Control = 0;
  // Pieces of an action are separated by semicolons. "Development = +5" names no region, so it
  // goes to land_, which the SetControl before it selected.
  engine_->ScriptLines = {
      "SetControl = " + std::to_string(land_) + ";80",  // 0: an action outside an event is ignored
      "StartEvent = Setters|1|0|NULL|NULL|NULL|NULL",
      "Actions",
      "SelectFaction = ARD",
      "SetControl = " + std::to_string(land_) + ";60",
      "Development = +5",
      "CivLevel = ALL;2",
      "SetControl = " + std::to_string(Beyond()) + ";60",  // 7: one error
      "EndEvent",
  };
  // Parse returns the number of errors. The region beyond the map adds the only one, so the
  // ignored first line adds none.
  EXPECT_EQ(engine_->Parse(ScriptReportBase), 1);
  EXPECT_EQ(Record(land_).Control, 60);
  // Development was first set to 5, then CivLevel 2 replaced it with 60. In the opposite order it
  // would end at 5.
  EXPECT_EQ(Common(land_).Development, 60) << "CivLevel ALL came after Development";
  EXPECT_EQ(Ard->Regions->Fetch(Beyond(), false), nullptr);
}

}  // namespace
}  // namespace tolk::testing
