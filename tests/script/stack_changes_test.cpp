// Tests of the script actions that change the experience, health, cohesion and build flag of the sub-units of the
// selected stack or unit, on the demo game's stacks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/global_paths.h"
#include "factions/faction.h"
#include "forces/force_index.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "script/script_engine.h"
#include "settings/settings.h"
#include "script_world_fixture.h"
#include "support/test_services.h"

namespace tolk::testing {
namespace {

// Ardenia's I Corps: General Brassac's own unit (one leader sub-unit), a line brigade of three regiments and a
// chasseur company (ten hits each at full strength, no leader) and a dragoon regiment.
constexpr int32_t FirstCorps = 1001009, BrassacUnit = 1001010, CorpsBrigade = 1001012, CorpsDragoons = 1001017;
// Full strength of a line regiment. SetUp checks it, because the health table's figures are shares
// of ten: 20 % is 2 hits.
constexpr int32_t RegimentHits = 10;

using Handler = int32_t (TScriptEngine::*)(const TScriptParams&);

// Each value gets a space in front and the prefix already ends in one, so a report line has two
// spaces after the colon before its first value.
std::string ChangeLine(const std::vector<std::string>& values) {
  std::string text = "Line 0: ";
  for (const std::string& value : values) text += " " + value;
  return text;
}

// Runs the handlers on units looked up in TForceIndex. Each test plants values in the sub-units,
// sets SelUnit or SelGroup, calls an action, and compares the error count, the sub-units and the
// report. The unit pointers are borrowed from the loaded game and are not freed here. The two rule
// settings are globals that outlast a test, so they are saved before being changed and put back at
// the end.
class StackChangesTest : public ScriptWorldTest {
 protected:
  StackChangesTest() {
    savedCohesion_ = rulCohesion;
    savedMaxLevel_ = expMaxLevel;
  }
  // Restoring here and not at the end of a test body means a failed ASSERT, which leaves the body
  // early, cannot carry changed settings into the next test.
  ~StackChangesTest() override {
    rulCohesion = savedCohesion_;
    expMaxLevel = savedMaxLevel_;
  }

  void SetUp() override {
    ScriptWorldTest::SetUp();
    rulCohesion = true;
    corps_ = TForceIndex::FindGroup(FirstCorps);
    brassac_ = TForceIndex::FindUnit(BrassacUnit);
    brigade_ = TForceIndex::FindUnit(CorpsBrigade);
    dragoons_ = TForceIndex::FindUnit(CorpsDragoons);
    ASSERT_TRUE(corps_ && brassac_ && brigade_ && dragoons_);
    ASSERT_EQ(brassac_->Count(), 1);
    general_ = brassac_->GetSubUnit(0);
    ASSERT_TRUE(general_->IsLeader());
    // Four members: the three regiments and, last, the company. Regiments depends on this number
    // and order.
    ASSERT_EQ(brigade_->Count(), 4);
    for (TSubUnit* subUnit : Members(*brigade_)) ASSERT_FALSE(subUnit->IsLeader());
    for (TSubUnit* subUnit : Regiments()) ASSERT_EQ(subUnit->MaxHits(), RegimentHits);
    Engine->SelFaction = Game.FindFactionByTag("ARD");
  }

  static std::vector<TSubUnit*> Members(const TUnit& unit) {
    std::vector<TSubUnit*> members;
    for (int32_t i = 0; i < unit.Count(); ++i) members.push_back(unit.GetSubUnit(i));
    return members;
  }
  // The brigade's three line regiments.
  std::vector<TSubUnit*> Regiments() const {
    std::vector<TSubUnit*> members = Members(*brigade_);
    // Drops the last member, the company; SetUp has checked that there are four, so the list is
    // not empty.
    members.pop_back();
    return members;
  }
  // Reading empties the report, so each call returns only the lines since the previous one. Tests
  // also call it just to discard old lines before an action.
  std::vector<std::string> TakeReport() {
    std::vector<std::string> lines = Engine->Report;
    Engine->Report.clear();
    return lines;
  }

  TGroup* corps_ = nullptr;
  TUnit* brassac_ = nullptr;
  TUnit* brigade_ = nullptr;
  TUnit* dragoons_ = nullptr;
  TSubUnit* general_ = nullptr;
  bool savedCohesion_ = true;
  int32_t savedMaxLevel_ = 0;
};

// ---- Health ----

TEST_F(StackChangesTest, UnitHealthMovesByTheNearestShareOfTheMaximumAndStaysWithinOneToFull) {
  // The share is of the maximum, not of the present hits, and halves go to even: 25 % of 10 is
  // 2.5, so 5 becomes 7; 35 % is 3.5, giving 9; -15 % is -1.5, giving 3; -5 % is -0.5, giving 5.
  // The result is then held between 1 and 10, so a change of 0 still lifts a sub-unit from 0 to 1.
  // The last two rows check that extreme numbers do not overflow.
  const struct {
    int32_t start;
    std::string percent;
    int32_t hits;
    std::string reported;
  } cases[] = {
      {8, "50", 10, "50"},
      {8, "-100", 1, "-100"},
      {0, "-100", 1, "-100"},
      {8, "20", 10, "20"},
      {5, "25", 7, "25"},
      {5, "35", 9, "35"},
      {5, "-15", 3, "-15"},
      {5, "-5", 5, "-5"},
      {5, "word", 5, "0"},
      {0, "0", 1, "0"},
      {5, "2147483647", 10, "2147483647"},
      {5, "-2147483648", 1, "-2147483648"},
  };
  for (const auto& c : cases) {
    for (TSubUnit* subUnit : Members(*brigade_)) subUnit->Hits = c.start;
    Engine->SelUnit = brigade_;
    TakeReport();
    EXPECT_EQ(Engine->ChgUnitHealth({c.percent}), 0) << c.percent;
    for (TSubUnit* subUnit : Regiments()) EXPECT_EQ(subUnit->Hits, c.hits) << c.start << " " << c.percent;
    // The line repeats the percentage as it was read, before any limit: 8 hits and 50 % end at 10
    // but still report 50, and a word reports 0.
    EXPECT_EQ(TakeReport(), std::vector<std::string>{
                                ChangeLine({"ChgUnitHealth:", std::to_string(CorpsBrigade), brigade_->GetName(),
                                            corps_->GetStartRegionName(), "health changed by", c.reported, "%"})});
  }
}

TEST_F(StackChangesTest, TheLeaderTagsChooseWhichSubUnitsOfTheStackChange) {
  // From no hits at all a reached sub-unit ends with at least one.
  const struct {
    // Without a tag only the troops change; EvenToLeaders adds the leaders and OnlyToLeaders
    // leaves the troops out. Spaces around a tag and lower case are accepted.
    TScriptParams params;
    bool leaderChanged, troopsChanged;
  } cases[] = {
      {{"50"}, false, true},
      {{"50", "EvenToLeaders"}, true, true},
      {{"50", " eventoleaders "}, true, true},
      {{"50", "OnlyToLeaders"}, true, false},
  };
  for (const auto& c : cases) {
    general_->Hits = 0;
    for (TUnit* unit : {brigade_, dragoons_})
      for (TSubUnit* subUnit : Members(*unit)) subUnit->Hits = 0;
    Engine->SelGroup = corps_;
    TakeReport();
    EXPECT_EQ(Engine->ChgGroupHealth(c.params), 0) << c.params.back();
    EXPECT_EQ(general_->Hits > 0, c.leaderChanged) << c.params.back();
    for (TUnit* unit : {brigade_, dragoons_})
      for (TSubUnit* subUnit : Members(*unit)) EXPECT_EQ(subUnit->Hits > 0, c.troopsChanged) << c.params.back();
    EXPECT_EQ(TakeReport(),
              std::vector<std::string>{ChangeLine({"ChgGroupHealth:", std::to_string(FirstCorps), corps_->GetName(),
                                                   corps_->GetStartRegionName(), "health changed by", "50", "%"})});
  }
}

// ---- Cohesion ----

TEST_F(StackChangesTest, CohesionMovesWithinOneToItsMaximumAndALeaderKeepsHis) {
  TSubUnit* regiment = brigade_->GetSubUnit(0);
  const int32_t maximum = regiment->MaxCohesion();
  // Ensures that a quarter of the maximum rounds to at least 1 and leaves more than 1, so the -25
  // cases show a real fall that the lower limit does not hide.
  ASSERT_GT(maximum, 4);
  // The expected fall uses std::nearbyint, which in the default mode sends halves to even: a
  // maximum of 30 would lose 7.5, rounded to 8, and end at 22.
  const struct {
    int32_t start;
    std::string percent;
    int32_t cohesion;
  } cases[] = {
      {maximum, "-100", 1},
      {1, "100", maximum},
      {maximum, "-25", maximum - static_cast<int32_t>(std::nearbyint(maximum / 4.0))},
      {maximum - 1, "10", maximum},
      {maximum, "-2147483648", 1},
  };
  for (const auto& c : cases) {
    for (TSubUnit* subUnit : Members(*brigade_)) subUnit->Cohesion = c.start;
    Engine->SelUnit = brigade_;
    TakeReport();
    EXPECT_EQ(Engine->ChgUnitCoh({c.percent}), 0) << c.percent;
    EXPECT_EQ(regiment->GetCohesion(), c.cohesion) << c.percent;
    EXPECT_EQ(TakeReport(), std::vector<std::string>{
                                ChangeLine({"ChgUnitCohesion:", std::to_string(CorpsBrigade), brigade_->GetName(),
                                            corps_->GetStartRegionName(), "cohesion changed by", c.percent, "%"})});
  }
  // Only the leaders: the setter keeps a leader's cohesion at its maximum, and the troops are left alone.
  for (TSubUnit* subUnit : Members(*brigade_)) subUnit->Cohesion = maximum;
  Engine->SelGroup = corps_;
  // The call succeeds and reports -25 although no value moves: the leader stays at his maximum and
  // the tag excludes the regiment.
  EXPECT_EQ(Engine->ChgGroupCoh({"-25", "OnlyToLeaders"}), 0);
  EXPECT_EQ(general_->GetCohesion(), general_->MaxCohesion());
  EXPECT_EQ(regiment->GetCohesion(), maximum);
  EXPECT_EQ(TakeReport(),
            std::vector<std::string>{ChangeLine({"ChgGroupCohesion:", std::to_string(FirstCorps), corps_->GetName(),
                                                 corps_->GetStartRegionName(), "cohesion changed by", "-25", "%"})});
  EXPECT_EQ(Engine->ChgGroupCoh({"-25"}), 0);
  EXPECT_EQ(regiment->GetCohesion(), maximum - static_cast<int32_t>(std::nearbyint(maximum / 4.0)));
}

// ---- Experience ----

TEST_F(StackChangesTest, ExperienceRisesByWholeLevelsAndStopsAtTheTop) {
  expMaxLevel = 3;
  // From level 0 a negative number, zero or a word changes nothing, and the largest integer stops
  // at 3 without overflowing. Leaders need a tag even when the selected unit is the leader's own:
  // a plain 2 does nothing to Brassac's unit, EvenToLeaders gives level 2, and OnlyToLeaders with
  // 4 stops at 3.
  const struct {
    TUnit* unit;
    TScriptParams params;
    int32_t troopLevel, leaderLevel;  // from level 0
  } cases[] = {
      {brigade_, {"2"}, 2, 0},
      {brigade_, {"1"}, 1, 0},
      {brigade_, {"5"}, 3, 0},
      {brigade_, {"0"}, 0, 0},
      {brigade_, {"-2"}, 0, 0},
      {brigade_, {"word"}, 0, 0},
      {brigade_, {"2147483647"}, 3, 0},
      {brigade_, {"2", "EvenToLeaders"}, 2, 0},
      {brigade_, {"2", "OnlyToLeaders"}, 0, 0},
      {brassac_, {"2"}, 0, 0},
      {brassac_, {"2", "EvenToLeaders"}, 0, 2},
      {brassac_, {"4", "OnlyToLeaders"}, 0, 3},
  };
  for (const auto& c : cases) {
    // Both units are reset, as both are checked in every case: the one not selected must stay at
    // 0.
    for (TUnit* unit : {brigade_, brassac_})
      for (TSubUnit* subUnit : Members(*unit)) subUnit->SetExperience(0);
    Engine->SelUnit = c.unit;
    EXPECT_EQ(Engine->AddXpToUnit(c.params), 0) << c.params.back();
    for (TSubUnit* subUnit : Members(*brigade_)) EXPECT_EQ(subUnit->GetExpLevel(), c.troopLevel) << c.params.back();
    EXPECT_EQ(general_->GetExpLevel(), c.leaderLevel) << c.params.back();
  }
  // The stack form raises every unit of the stack; experience writes no report line.
  for (TUnit* unit : {brigade_, brassac_, dragoons_})
    for (TSubUnit* subUnit : Members(*unit)) subUnit->SetExperience(0);
  Engine->SelGroup = corps_;
  TakeReport();
  EXPECT_EQ(Engine->AddXpToGroup({"1", "EvenToLeaders"}), 0);
  for (TUnit* unit : {brigade_, brassac_, dragoons_})
    for (TSubUnit* subUnit : Members(*unit)) EXPECT_EQ(subUnit->GetExpLevel(), 1);
  EXPECT_TRUE(TakeReport().empty());
}

// ---- Build flag ----

TEST_F(StackChangesTest, TheBuildFlagIsSetOnlyByExactlyOne) {
  // The value is compared as text, with no trimming and no reading as a number, so a 1 with a
  // space before it and 01 both count as false. Rows with 1 stand between the others because a
  // false value must also clear a flag that is already set.
  const struct {
    std::string value;
    int32_t halted;
    const char* shown;
  } cases[] = {{"1", 1, "True"}, {"0", 0, "False"},  {"1", 1, "True"},  {"yes", 0, "False"},
               {"1", 1, "True"}, {" 1", 0, "False"}, {"01", 0, "False"}};
  Engine->SelUnit = brigade_;
  for (const auto& c : cases) {
    EXPECT_EQ(Engine->SetBuildFlag({c.value}), 0) << c.value;
    for (TSubUnit* subUnit : Members(*brigade_)) EXPECT_EQ(subUnit->Halted, c.halted) << "'" << c.value << "'";
    EXPECT_EQ(TakeReport(),
              std::vector<std::string>{ChangeLine({"SetBuildFlag:", std::to_string(CorpsBrigade), brigade_->GetName(),
                                                   corps_->GetStartRegionName(), "Build flag is now", c.shown})});
  }
}

// ---- Missing selection and wrong counts ----

TEST_F(StackChangesTest, AMissingSelectionIsAWarningAndAWrongCountAnError) {
  const struct {
    Handler handler;
    bool stack;
    const char* warning;
    const char* syntax;
  } cases[] = {
      {&TScriptEngine::AddXpToGroup, true, "[WARNING] AddXPToGroup: No group selected",
       "=> AddXPToGroup: Syntax is AddXPToGroup = NbOfLevels [;EvenToLeaders] [;OnlyToLeaders]"},
      {&TScriptEngine::AddXpToUnit, false, "[WARNING] AddXPToUnit: No unit selected",
       "=> AddXPToUnit: Syntax is AddXPToUnit = NbOfLevels [;EvenToLeaders] [;OnlyToLeaders]"},
      {&TScriptEngine::ChgGroupHealth, true, "[WARNING] ChgGroupHealth: No group selected",
       "=> ChgGroupHealth: Syntax is ChgGroupHealth = HealthVariationPerc [;EvenToLeaders] [;OnlyToLeaders]"},
      {&TScriptEngine::ChgUnitHealth, false, "[WARNING] ChgUnitHealth: No unit selected",
       "=> Change Unit Health: Syntax is ChgUnitHealth = HealthVariationPerc [;EvenToLeaders] [;OnlyToLeaders]"},
      {&TScriptEngine::ChgGroupCoh, true, "[WARNING] ChgGroupCohesion: No group selected",
       "=> ChgGroupCohesion: Syntax is ChgGroupCohesion = CohVariationPerc [;EvenToLeaders] [;OnlyToLeaders]"},
      {&TScriptEngine::ChgUnitCoh, false, "[WARNING] ChgUnitCohesion: No unit selected",
       "=> ChgUnitCohesion: Syntax is ChgUnitCohesion = CohVariationPerc [;EvenToLeaders] [;OnlyToLeaders]"},
  };
  for (const auto& c : cases) {
    // 5 hits is a value that 10 % would move to 6, so it shows whether a refused health action
    // touched the brigade.
    for (TSubUnit* subUnit : Members(*brigade_)) subUnit->Hits = 5;
    // The other selection does not stand in for the missing one.
    Engine->SelGroup = c.stack ? nullptr : corps_;
    Engine->SelUnit = c.stack ? brigade_ : nullptr;
    EXPECT_EQ((Deref(Engine).*c.handler)({"10"}), 0) << c.warning;
    EXPECT_EQ(TakeReport(), std::vector<std::string>{ChangeLine({c.warning})});
    Engine->SelGroup = corps_;
    Engine->SelUnit = brigade_;
    // Both tags together are refused for making three values, not combined; an empty list gets the
    // same syntax line.
    for (const TScriptParams& params : {TScriptParams{}, TScriptParams{"10", "EvenToLeaders", "OnlyToLeaders"}}) {
      EXPECT_EQ((Deref(Engine).*c.handler)(params), 1) << c.syntax;
      EXPECT_EQ(TakeReport(), std::vector<std::string>{ChangeLine({c.syntax})});
    }
    for (TSubUnit* subUnit : Members(*brigade_)) EXPECT_EQ(subUnit->Hits, 5) << c.warning;
  }
  Engine->SelUnit = nullptr;
  EXPECT_EQ(Engine->SetBuildFlag({"1"}), 0);
  EXPECT_EQ(TakeReport(), std::vector<std::string>{ChangeLine({"[WARNING] SetBuildFlag: No unit selected"})});
  Engine->SelUnit = brigade_;
  for (const TScriptParams& params : {TScriptParams{}, TScriptParams{"1", "0"}}) {
    EXPECT_EQ(Engine->SetBuildFlag(params), 1);
    EXPECT_EQ(TakeReport(), std::vector<std::string>{ChangeLine({"=> SetBuildFlag: Syntax is SetBuildFlag = 1 or 0"})});
  }
}

// ---- Through a script ----

TEST_F(StackChangesTest, AnEventScriptChangesTheSelectedStackAndAMissingOneCountsNoError) {
  for (TSubUnit* subUnit : Members(*brigade_)) subUnit->Hits = 8;
  // Clears the selection made by SetUp, so the script's own Select lines have to supply it.
  Engine->SelFaction = nullptr;
  Engine->SelGroup = nullptr;
  // The first health line runs before a stack is selected and warns; the second adds 20 % of 10, 2
  // hits, so 8 becomes 10; the third has three values and gives the only error.
  Engine->ScriptLines = {
      "StartEvent = Muster|1|0|NULL|NULL|NULL|NULL",
      "Actions",
      "SelectFaction = ARD",
      "ChgGroupHealth = 10",  // no stack yet: a warning only
      "SelectGroup = " + std::to_string(FirstCorps),
      "ChgGroupHealth = 20",
      "ChgGroupHealth = 10;EvenToLeaders;OnlyToLeaders",  // one error
      "EndEvent",
  };
  EXPECT_EQ(Engine->Parse(ScriptReportBase), 1);
  for (TSubUnit* subUnit : Regiments()) EXPECT_EQ(subUnit->Hits, 10);
  int32_t warnings = 0;
  for (const std::string& line : Engine->Report)
    if (line.find("[WARNING] ChgGroupHealth: No group selected") != std::string::npos) ++warnings;
  EXPECT_EQ(warnings, 1);
}

}  // namespace
}  // namespace tolk::testing
