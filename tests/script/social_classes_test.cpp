// Tests of the script actions on a region's social classes: a class set as a share of the stored total, a class
// changed by a number of people, and people converted from one class to another.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/int_lists.h"
#include "core/random.h"
#include "map/region_common.h"
#include "population_fixture.h"
#include "script/script_engine.h"
#include "settings/settings.h"

namespace tolk::testing {
namespace {

using ClassHandler = int32_t (TScriptEngine::*)(const TScriptParams&);
using Lines = std::vector<std::string>;

// Each test picks a region with Select, plants class counts and a stored total straight in its
// TRegionCmn, calls one engine handler directly and checks three things: the returned error count,
// the fields left behind and the exact report lines. A warning appears in the report without
// raising the returned count, so both are compared. Classes and the class codes share one order,
// which the tables below rely on.
class SocialClassesTest : public PopulationScriptTest {
 protected:
  void SetUp() override {
    PopulationScriptTest::SetUp();
    // The stored total is the one the set keywords read; nothing here should rewrite it from the classes.
    rulSocialMode = 1;
  }
  // Writes the six fields and leaves the stored total alone, so a test that needs a total sets it
  // with SetPopTotalRaw. The parameters follow the class codes 0 to 5 of the script actions.
  void SetClasses(int32_t uid, int32_t serviles, int32_t peasants, int32_t workers, int32_t middle, int32_t upper,
                  int32_t aristos) {
    TRegionCmn& common = Common(uid);
    common.Serviles = serviles;
    common.Peasants = peasants;
    common.Workers = workers;
    common.MiddleClass = middle;
    common.UpperClass = upper;
    common.Aristocrats = aristos;
  }
  // Position in the result equals the class code: 0 serviles, 1 peasants, 2 workers, 3 middle, 4
  // upper, 5 aristocrats. Tests index their expected vector by that code, so changing the order
  // here breaks them.
  static std::vector<int32_t> Classes(const TRegionCmn& common) {
    return {common.Serviles,    common.Peasants,   common.Workers,
            common.MiddleClass, common.UpperClass, common.Aristocrats};
  }
};

TEST_F(SocialClassesTest, AShareOfTheStoredTotalIsRoundedHalfToEven) {
  struct Case {
    int32_t total;
    std::string percent;
    int32_t workers;
  };
  // Exact halves go to the even neighbour: 10 x 25 % = 2.5 gives 2, 30 x 25 % = 7.5 gives 8, 2 x
  // 25 % = 0.5 gives 0 and 6 x 25 % = 1.5 gives 2. A negative share ends at 0, but a share above
  // 100 is not capped: 10 x 250 % gives 25 workers, more than the stored total.
  const std::vector<Case> cases = {
      {10, "25", 2}, {30, "25", 8},  {2, "25", 0},    {6, "25", 2},  {200, "10", 20},
      {10, "0", 0},  {10, "-10", 0}, {10, "250", 25}, {7, "100", 7},
  };
  Select(PopValmeuse);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.total) + " x " + c.percent);
    Common(PopValmeuse).SetPopTotalRaw(c.total);
    // 999 is a result no case expects, so a handler that left the field untouched would fail even
    // where 0 is the answer.
    Common(PopValmeuse).Workers = 999;
    EXPECT_EQ(Engine->SetWorkersPercRaw({c.percent}), 0);
    EXPECT_EQ(Common(PopValmeuse).Workers, c.workers);
    EXPECT_EQ(Common(PopValmeuse).GetPopTotalRaw(), c.total);
    EXPECT_EQ(TakeReport(),
              Lines{Line({"SetPopWorkersPerc", Name(PopValmeuse), "count set to", std::to_string(c.workers)})});
  }
}

TEST_F(SocialClassesTest, EachClassHasItsOwnSetKeywordAndTexts) {
  struct Case {
    ClassHandler handler;
    std::string key;
    int32_t code;
    // Compared to the letter: the middle class's text begins with a space of its own, which the
    // exact report line must keep.
    std::string doneWord;
  };
  const std::vector<Case> cases = {
      {&TScriptEngine::SetServilesPercRaw, "SetPopServilesPerc", 0, "count set to"},
      {&TScriptEngine::SetPeasantsPercRaw, "SetPopPeasantsPerc", 1, "count set to"},
      {&TScriptEngine::SetWorkersPercRaw, "SetPopWorkersPerc", 2, "count set to"},
      {&TScriptEngine::SetMiddlePercRaw, "SetPopMiddlePerc", 3, " count set to"},
      {&TScriptEngine::SetUpperPercRaw, "SetPopUpperPerc", 4, "count set to"},
      {&TScriptEngine::SetAristosPercRaw, "SetPopAristosPerc", 5, "count set to"},
  };
  Select(PopHautrive);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Six different counts, so that a handler writing another class's field is caught whichever
    // field it hits.
    SetClasses(PopHautrive, 1, 2, 3, 4, 5, 6);
    Common(PopHautrive).SetPopTotalRaw(300);
    std::vector<int32_t> expected = {1, 2, 3, 4, 5, 6};
    // 15 % of the stored 300 is 45; the classes' own sum, 21, would give about 3.
    expected[c.code] = 45;
    EXPECT_EQ((testing::Deref(Engine).*c.handler)({"15"}), 0);
    EXPECT_EQ(Classes(Common(PopHautrive)), expected);
    EXPECT_EQ(Common(PopHautrive).GetPopTotalRaw(), 300);
    EXPECT_EQ(TakeReport(), Lines{Line({c.key, Name(PopHautrive), c.doneWord, "45"})});
  }
}

TEST_F(SocialClassesTest, AnEmptyTotalOrASeaIsRefusedButPeasantsAreOnlyWarned) {
  struct Case {
    ClassHandler handler;
    int32_t region;
    int32_t errors;
    Lines report;
    int32_t TRegionCmn::*field;
    // 9, the planted count, when the action is refused; 0 when peasants are set all the same, as
    // 40 % of an empty total is 0.
    int32_t after;
  };
  const std::string hautrive = Name(PopHautrive), sea = Name(PopGulfOfVaux);
  // Each failed check adds its own line and, except for peasants, one error: the sea with no total
  // costs workers 2. Peasants get the same kind of lines but return 0, and the set goes on, which
  // adds the closing count line.
  const std::vector<Case> cases = {
      {&TScriptEngine::SetServilesPercRaw,
       PopHautrive,
       1,
       {Line({"=> SetPopServilesPerc command, Population total is not set (still at 0)."})},
       &TRegionCmn::Serviles,
       9},
      // The upper class's zero-total line has no arrow, and still counts.
      {&TScriptEngine::SetUpperPercRaw,
       PopHautrive,
       1,
       {Line({"SetPopUpperPerc command, Population total is not set (still at 0)."})},
       &TRegionCmn::UpperClass,
       9},
      {&TScriptEngine::SetPeasantsPercRaw,
       PopHautrive,
       0,
       {Line({"=> SetPopPeasantsPerc command, Population total is not set (still at 0)."}),
        Line({"SetPopPeasantsPerc", hautrive, "count set to", "0"})},
       &TRegionCmn::Peasants,
       0},
      {&TScriptEngine::SetWorkersPercRaw,
       PopGulfOfVaux,
       2,
       {Line({"=> SetPopWorkersPerc command, not a land region."}),
        Line({"=> SetPopWorkersPerc command, Population total is not set (still at 0)."})},
       &TRegionCmn::Workers,
       9},
      {&TScriptEngine::SetPeasantsPercRaw,
       PopGulfOfVaux,
       0,
       {Line({"=> SetPopPeasantsPerc command, not a land region."}),
        Line({"=> SetPopPeasantsPerc command, Population total is not set (still at 0)."}),
        Line({"SetPopPeasantsPerc", sea, "count set to", "0"})},
       &TRegionCmn::Peasants,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report[0]);
    Select(c.region);
    SetClasses(c.region, 9, 9, 9, 9, 9, 9);
    Common(c.region).SetPopTotalRaw(0);
    EXPECT_EQ((testing::Deref(Engine).*c.handler)({"40"}), c.errors);
    EXPECT_EQ(Common(c.region).*c.field, c.after);
    EXPECT_EQ(TakeReport(), c.report);
  }
}

TEST_F(SocialClassesTest, ASetKeywordWithoutARegionMakesNeitherTheLandNorTheTotalCheck) {
  Engine->SetCurrentRegion(nullptr);
  // Two errors: the missing region and the unread number. No total line follows, as there is no
  // region to take a total from.
  EXPECT_EQ(Engine->SetServilesPercRaw({"abc"}), 2);
  EXPECT_EQ(TakeReport(), (Lines{Line({"=> SetPopServilesPerc command, no region selected"}),
                                 Line({"=> SetPopServilesPerc command", "PopServiles is not an integer"})}));
  EXPECT_EQ(Engine->SetAristosPercRaw({"1", "2"}), 2);
  EXPECT_EQ(
      TakeReport(),
      (Lines{Line({"=> SetPopAristosPerc command, erroneous number of params, Syntax is: PopAristosPerc = Value", "2"}),
             Line({"=> SetPopAristosPerc command, no region selected"})}));
  // With a region, an unread value and a zero total are both counted.
  Select(PopHautrive);
  Common(PopHautrive).SetPopTotalRaw(0);
  // An empty list is a wrong count, shown as 0 in the report, and does not stop the total check,
  // hence 2.
  EXPECT_EQ(Engine->SetMiddlePercRaw({}), 2);
  EXPECT_EQ(
      TakeReport(),
      (Lines{Line({"=> SetPopMiddlePerc command, erroneous number of params, Syntax is: PopMiddlePerc = Value", "0"}),
             Line({"=> SetPopMiddlePerc command, Population total is not set (still at 0)."})}));
}

TEST_F(SocialClassesTest, AClassChangesByTheNumberGivenAndNeverBelowZero) {
  struct Case {
    ClassHandler handler;
    std::string key;
    std::string word;
    int32_t code;
  };
  const std::vector<Case> cases = {
      {&TScriptEngine::ChgPopServiles, "ChgPopServiles", "PopServiles", 0},
      {&TScriptEngine::ChgPopPeasants, "ChgPopPeasants", "PopPeasants", 1},
      {&TScriptEngine::ChgPopWorkers, "ChgPopWorkers", "PopWorkers", 2},
      {&TScriptEngine::ChgPopMiddle, "ChgPopMiddle", "PopMiddle", 3},
      {&TScriptEngine::ChgPopUpper, "ChgPopUpper", "PopUpper", 4},
      {&TScriptEngine::ChgPopAristos, "ChgPopAristos", "PopAristos", 5},
  };
  Select(PopHautrive);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    SetClasses(PopHautrive, 20, 20, 20, 20, 20, 20);
    std::vector<int32_t> expected(6, 20);
    // 20 - 50 would be -30 and is held at 0. The next two calls start from what the one before
    // left, 0 + 5 = 5 and 5 - 5 = 0, so their order matters.
    EXPECT_EQ((testing::Deref(Engine).*c.handler)({"-50"}), 0);
    expected[c.code] = 0;
    EXPECT_EQ(Classes(Common(PopHautrive)), expected);
    // A written plus sign adds the number that follows it.
    EXPECT_EQ((testing::Deref(Engine).*c.handler)({"+5"}), 0);
    expected[c.code] = 5;
    EXPECT_EQ(Classes(Common(PopHautrive)), expected);
    EXPECT_EQ((testing::Deref(Engine).*c.handler)({"-5"}), 0);
    expected[c.code] = 0;
    EXPECT_EQ(Classes(Common(PopHautrive)), expected);
    EXPECT_EQ(TakeReport(), (Lines{Line({c.key + ":", Name(PopHautrive), "new count: ", "0"}),
                                   Line({c.key + ":", Name(PopHautrive), "new count: ", "5"}),
                                   Line({c.key + ":", Name(PopHautrive), "new count: ", "0"})}));
    EXPECT_EQ((testing::Deref(Engine).*c.handler)({"five"}), 1);
    EXPECT_EQ(TakeReport(), Lines{Line({"=> " + c.key + " command", c.word + " is not an integer"})});
  }
  // A sea is warned of and still changed; a missing region and a wrong count are both counted.
  Select(PopGulfOfVaux);
  // Unlike the workers' set keyword, which refuses a sea with an arrowed line and an error, this
  // one returns 0 and its warning has no arrow.
  EXPECT_EQ(Engine->ChgPopWorkers({"12"}), 0);
  EXPECT_EQ(Common(PopGulfOfVaux).Workers, 12);
  EXPECT_EQ(TakeReport(), (Lines{Line({"ChgPopWorkers command, not a land region."}),
                                 Line({"ChgPopWorkers:", Name(PopGulfOfVaux), "new count: ", "12"})}));
  Engine->SetCurrentRegion(nullptr);
  EXPECT_EQ(Engine->ChgPopAristos({}), 2);
  EXPECT_EQ(
      TakeReport(),
      (Lines{Line({"=> ChgPopAristos command, erroneous number of params, Syntax is: ChgPopAristos = Value", "0"}),
             Line({"=> ChgPopAristos command, no region selected"})}));
}

TEST_F(SocialClassesTest, AConversionMovesARandomlyRoundedShare) {
  struct Case {
    TScriptParams params;
    int32_t roll;  // the hundred-sided roll of the rounding; 0: no roll made
    std::vector<int32_t> after;
  };
  // The roll settles the fraction: a roll not above the hundredths left over adds one person. A
  // share of 250 is cut to 100, so all 7 leave and no more than 7 arrive. Converting a class to
  // itself takes and gives the same people, leaving 7.
  const std::vector<Case> cases = {
      // 7 peasants x 50 % = 3.5: 4 on a roll up to 50, else 3.
      {{"1", "2", "50"}, 50, {0, 3, 4, 0, 0, 0}},
      {{"1", "2", "50"}, 51, {0, 4, 3, 0, 0, 0}},
      {{"1", "2", "250"}, 100, {0, 0, 7, 0, 0, 0}},
      {{"1", "2", "100"}, 100, {0, 0, 7, 0, 0, 0}},
      {{"1", "1", "50"}, 1, {0, 7, 0, 0, 0, 0}},
      // 7 x 1 % = 0.07: one aristocrat more on a roll up to 7.
      {{"1", "5", "1"}, 8, {0, 7, 0, 0, 0, 0}},
      {{"1", "5", "1"}, 7, {0, 6, 0, 0, 0, 1}},
      // A source that is no class converts no one and draws nothing.
      {{"8", "2", "50"}, 0, {0, 7, 0, 0, 0, 0}},
  };
  Select(PopValmeuse);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params[0] + ";" + c.params[1] + ";" + c.params[2] + " roll " + std::to_string(c.roll));
    SetClasses(PopValmeuse, 0, 7, 0, 0, 0, 0);
    if (c.roll > 0) SeedRolls({c.roll});
    // Taken after the roll is seeded and just before the action, so an unchanged seed at the end
    // means the action drew no number.
    const uint32_t seed = GetRandSeed();
    // A number that is no class is accepted as a source: 8 returns 0 and writes the usual line,
    // though nobody moves.
    EXPECT_EQ(Engine->ConvertSocClass(c.params), 0);
    EXPECT_EQ(Classes(Common(PopValmeuse)), c.after);
    if (c.roll == 0) {
      EXPECT_EQ(GetRandSeed(), seed);
    }
    // The report shows the share after the cut to 100, not the number written in the script.
    const std::string percent = c.params[2] == "250" ? "100" : c.params[2];
    EXPECT_EQ(TakeReport(), Lines{Line({"ConvertSocClass:", Ardenia->GetFactionName(), std::to_string(PopValmeuse),
                                        Name(PopValmeuse), " changed", "Src Pop Class", c.params[0], "Dst Pop Class",
                                        c.params[1], "Conversion Perc", percent})});
  }
}

TEST_F(SocialClassesTest, AConversionToNoClassIsRefusedAndNoOneLeaves) {
  Select(PopValmeuse);
  struct Case {
    TScriptParams params;
    std::string source, dest;
  };
  // Codes end at 5, so 6 is the first destination refused. Text reads as -1, which the report
  // shows, and is refused on either side, class names such as Workers included. A share of 0 or
  // less is refused with the same line, although both classes in it are right.
  const std::vector<Case> cases = {
      {{"1", "9", "50"}, "1", "9"}, {{"1", "6", "50"}, "1", "6"},  {{"1", "2", "0"}, "1", "2"},
      {{"1", "2", "-5"}, "1", "2"}, {{"x", "2", "50"}, "-1", "2"}, {{"1", "Workers", "50"}, "1", "-1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params[0] + ";" + c.params[1] + ";" + c.params[2]);
    SetClasses(PopValmeuse, 0, 7, 0, 0, 0, 0);
    EXPECT_EQ(Engine->ConvertSocClass(c.params), 1);
    EXPECT_EQ(Classes(Common(PopValmeuse)), (std::vector<int32_t>{0, 7, 0, 0, 0, 0}));
    EXPECT_EQ(
        TakeReport(),
        Lines{Line({"=> ConvertSocClass command, one of the alias was not converted correctly.", c.source, c.dest})});
  }
  // A wrong count reports the selection faults with it and reads nothing.
  Engine->SelFaction = nullptr;
  Engine->SetCurrentRegion(nullptr);
  // One error each for the count, the region and the faction; the report tells only how many
  // values came, 2.
  EXPECT_EQ(Engine->ConvertSocClass({"1", "2"}), 3);
  EXPECT_EQ(TakeReport(), (Lines{Line({"=> ConvertSocClass command, erroneous number of params, Syntax is: "
                                       "ConvertSocClass = <SourceSocClass>;<DestSocClass>;<PercConverted>;[;All]",
                                       "2"}),
                                 Line({"=> ConvertSocClass command, no region selected"}),
                                 Line({"=> ConvertSocClass command, no faction selected"})}));
}

TEST_F(SocialClassesTest, TheAllFormConvertsInTheOwnedNationalRegionsAndKeepsTheCurrentRegion) {
  const TIntList national = Ardenia->GetNationalRegions();
  // At least three regions, so that others remain to convert once Montbrume is taken away.
  ASSERT_GT(national.Count(), 2);
  // With 10 people, 10 % is exactly 1, so the random rounding cannot change the outcome.
  for (int32_t i = 0; i < national.Count(); ++i) SetClasses(national.Get(i), 10, 0, 0, 0, 0, 0);
  // Montbrume keeps its place in the national list but changes owner; the action must pass it over
  // with no line and no error.
  Common(PopMontbrume).Owner = Volskaya;
  Select(PopKamenskoy);
  TRegion* current = Engine->SelRegion;
  EXPECT_EQ(Engine->ConvertSocClass({"0", "1", "10", "ALL"}), 0);
  Lines expected;
  for (int32_t i = 0; i < national.Count(); ++i) {
    const int32_t uid = national.Get(i);
    const std::vector<int32_t> after =
        uid == PopMontbrume ? std::vector<int32_t>{10, 0, 0, 0, 0, 0} : std::vector<int32_t>{9, 1, 0, 0, 0, 0};
    EXPECT_EQ(Classes(Common(uid)), after) << uid;
    if (uid != PopMontbrume)
      expected.push_back(Line({"ConvertSocClass:", Ardenia->GetFactionName(), std::to_string(uid), Name(uid),
                               " changed", "Src Pop Class", "0", "Dst Pop Class", "1", "Conversion Perc", "10"}));
  }
  // The report follows the order of the national list, with one line for each region converted.
  EXPECT_EQ(TakeReport(), expected);
  EXPECT_EQ(Engine->SelRegion, current);
  // ALL needs no region, and a national region the map does not have is an error line that creates no record.
  Ardenia->NationalRegions.Add(999);
  Engine->SetCurrentRegion(nullptr);
  EXPECT_EQ(Engine->ConvertSocClass({"0", "1", "10", "all"}), 1);
  const Lines report = TakeReport();
  ASSERT_FALSE(report.empty());
  EXPECT_EQ(report.front(), Line({"=> ConvertSocClass, Unknown Region, UID:", "999"}));
  EXPECT_EQ(Ardenia->Regions->Fetch(999, false), nullptr);
  // No selection before the action means none after it, although the All form works through
  // regions in between.
  EXPECT_EQ(Engine->SelRegion, nullptr);
}

}  // namespace
}  // namespace tolk::testing
