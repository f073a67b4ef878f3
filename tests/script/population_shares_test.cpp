// Tests of the script actions on a region's ethnic and religious shares, and of the changes of contentment,
// education and militancy weighted by the share of one ethnic group or religion.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/int_lists.h"
#include "core/keyed_lists.h"
#include "core/random.h"
#include "map/region_common.h"
#include "population_fixture.h"
#include "script/script_engine.h"

namespace tolk::testing {
namespace {

using ShareHandler = int32_t (TScriptEngine::*)(const TScriptParams&);
using Lines = std::vector<std::string>;

// Checks the commands that change a region's ethnic and religious shares, and those that weigh a
// change of mood by the share of one group. A test puts known shares and mood values into the
// region's common record, calls the engine's handler directly, then compares the record, the
// returned number of faults and the report lines. Region data and report outlive a call, so the
// tests take the report after a command and set the data again before a new case. The last test
// goes through the script parser instead.
class PopulationSharesTest : public PopulationScriptTest {
 protected:
  void SetMood(int32_t uid, int32_t contentment, int32_t education, int32_t militancy) {
    Common(uid).Contentment = contentment;
    Common(uid).Education = education;
    Common(uid).Militancy = militancy;
  }
  std::vector<int32_t> Mood(int32_t uid) const {
    return {Common(uid).Contentment, Common(uid).Education, Common(uid).Militancy};
  }
  // Replaces the list instead of adding to it, so that shares from the demo scenario or an earlier
  // case do not linger. Each pair is a group's alias and its percentage.
  static void SetShares(TDoubleList& shares, const std::vector<std::pair<int32_t, int32_t>>& pairs) {
    shares.Clear();
    for (const auto& [key, value] : pairs) shares.Add(key, value);
  }
  // Joins key and value by index and keeps the list's own order, so a comparison also checks where
  // a new group lands: the expected {1, 70}, {6, 15}, {0, 4} shows additions going to the end,
  // unsorted.
  static std::vector<std::pair<int32_t, int32_t>> Shares(const TDoubleList& shares) {
    std::vector<std::pair<int32_t, int32_t>> pairs;
    for (int32_t i = 0; i < shares.Count(); ++i) pairs.emplace_back(shares.Keys().Get(i), shares.Values().Get(i));
    return pairs;
  }
  // Reads the mood values when called, so it has to run after the command. It proves the wording
  // and order of the lines; the values themselves are proved separately through Mood.
  Lines MoodLines(const std::string& key, int32_t uid) const {
    return {Line({key + ":", Name(uid), "new Contentment value: ", std::to_string(Common(uid).Contentment)}),
            Line({key + ":", Name(uid), "new Education value: ", std::to_string(Common(uid).Education)}),
            Line({key + ":", Name(uid), "new Militancy value: ", std::to_string(Common(uid).Militancy)})};
  }
};

// A weighted change is kept in hundredths and settled by a hundred-sided roll. 20 at 50 % gives 10
// hundredths: a roll of 10 adds one, 11 adds nothing. -10 at 50 % gives -5 hundredths, which is -1
// plus 95 hundredths: a roll of 94 leaves 20, 96 lowers it to 19. Education changes by 0 yet uses
// up its roll: were it skipped in the second case, militancy would meet the 1 instead of the 96
// and stay at 20.
TEST_F(PopulationSharesTest, AGroupsShareWeighsTheChangesWhichAreRoundedAtRandomInOrder) {
  struct Case {
    ShareHandler handler;
    std::string key;
    TDoubleList TRegionCmn::*shares;
    std::vector<int32_t> rolls;  // contentment, education, militancy
    std::vector<int32_t> after;
  };
  // Group 4 holds 50 %: 20 on contentment is +0.1, -10 on militancy is -0.05.
  const std::vector<Case> cases = {
      {&TScriptEngine::ChgPopDataByEthnic, "ChgPopDataByEthnic", &TRegionCmn::Ethnics, {10, 1, 94}, {41, 30, 20}},
      {&TScriptEngine::ChgPopDataByEthnic, "ChgPopDataByEthnic", &TRegionCmn::Ethnics, {11, 1, 96}, {40, 30, 19}},
      {&TScriptEngine::ChgPopDataByReligion,
       "ChgPopDataByReligion",
       &TRegionCmn::Religions,
       {10, 100, 96},
       {41, 30, 19}},
      {&TScriptEngine::ChgPopDataByReligion,
       "ChgPopDataByReligion",
       &TRegionCmn::Religions,
       {11, 100, 94},
       {40, 30, 20}},
  };
  Select(PopValmeuse);
  for (const Case& c : cases) {
    // Each handler appears twice, so the first roll is added to tell its two cases apart.
    SCOPED_TRACE(c.key + " " + std::to_string(c.rolls[0]));
    SetShares(Common(PopValmeuse).*c.shares, {{1, 50}, {4, 50}});
    SetMood(PopValmeuse, 40, 30, 20);
    // Seeded directly before the command, since a draw in between would shift the three rolls.
    SeedRolls(c.rolls);
    EXPECT_EQ((testing::Deref(Engine).*c.handler)({"4", "20", "0", "-10"}), 0);
    EXPECT_EQ(Mood(PopValmeuse), c.after);
    EXPECT_EQ(TakeReport(), MoodLines(c.key, PopValmeuse));
  }
}

// The absent group has no share to weigh by, so even changes of 100 move nothing. Unlike a change
// of 0 for a group that is present, it makes no roll either, which the unchanged seed shows.
TEST_F(PopulationSharesTest, AnAbsentGroupChangesNothingAndStillReports) {
  Select(PopValmeuse);
  SetShares(Common(PopValmeuse).Ethnics, {{1, 100}});
  SetMood(PopValmeuse, 40, 30, 20);
  SetRandSeed(5);
  EXPECT_EQ(Engine->ChgPopDataByEthnic({"4", "100", "100", "100"}), 0);
  EXPECT_EQ(Mood(PopValmeuse), (std::vector<int32_t>{40, 30, 20}));
  EXPECT_EQ(GetRandSeed(), 5u);
  EXPECT_EQ(TakeReport(), MoodLines("ChgPopDataByEthnic", PopValmeuse));
  // A sea is warned of and still gets its lines.
  Select(PopGulfOfVaux);
  EXPECT_EQ(Engine->ChgPopDataByReligion({"4", "1", "1", "1"}), 0);
  // The sea line has no "=>" in front and the command returns 0: it is a warning, not a fault.
  Lines expected = {Line({"ChgPopDataByReligion command, not a land region."})};
  for (const std::string& line : MoodLines("ChgPopDataByReligion", PopGulfOfVaux)) expected.push_back(line);
  EXPECT_EQ(TakeReport(), expected);
}

// The return value is the number of faults found. The checks do not stop at the first one, and a
// faulty command leaves the mood as it was.
TEST_F(PopulationSharesTest, GroupWeightedChangesCountEachFault) {
  Select(PopValmeuse);
  SetMood(PopValmeuse, 40, 30, 20);
  EXPECT_EQ(Engine->ChgPopDataByReligion({"4", "20", "0"}), 1);
  EXPECT_EQ(TakeReport(), Lines{Line({"=> ChgPopDataByReligion command, erroneous number of params, Syntax is: "
                                      "ChgPopDataByReligion = ReligionUID; ContentmentChg; EducationChg; "
                                      "MilitancyChg [;ALL]",
                                      "3"})});
  // Two bad numbers, "x" and "y", make one fault and one line.
  EXPECT_EQ(Engine->ChgPopDataByEthnic({"4", "x", "0", "y"}), 1);
  EXPECT_EQ(TakeReport(), Lines{Line({"=> ChgPopDataByEthnic command", "One of the value is not an integer"})});
  Engine->SelFaction = nullptr;
  Engine->SetCurrentRegion(nullptr);
  // Six pieces, no region and no faction are three separate faults, reported in that order. The
  // extra pieces are not ALL, so the current region is still required.
  EXPECT_EQ(Engine->ChgPopDataByEthnic({"4", "20", "0", "-10", "7", "8"}), 3);
  EXPECT_EQ(TakeReport(), (Lines{Line({"=> ChgPopDataByEthnic command, erroneous number of params, Syntax is: "
                                       "ChgPopDataByEthnic = EthnicUID; ContentmentChg; EducationChg; MilitancyChg "
                                       "[;ALL]",
                                       "6"}),
                                 Line({"=> ChgPopDataByEthnic command, no region selected"}),
                                 Line({"=> ChgPopDataByEthnic command, no faction selected"})}));
  EXPECT_EQ(Mood(PopValmeuse), (std::vector<int32_t>{40, 30, 20}));
}

// Religion 2 at 100 % turns a change of 100 into exactly +1, so 10 becomes 11 whatever is rolled
// and no seed is needed.
TEST_F(PopulationSharesTest, TheAllFormVisitsEveryNationalRegionAndChangesTheOwnedOnes) {
  // Held by value, so the 999 added to the faction's list further down does not appear here and
  // the last index still means the last real region.
  const TIntList national = Ardenia->GetNationalRegions();
  ASSERT_GT(national.Count(), 2);
  for (int32_t i = 0; i < national.Count(); ++i) {
    SetShares(Common(national.Get(i)).Religions, {{2, 100}});
    SetMood(national.Get(i), 10, 10, 10);
  }
  // Montbrume stays on the national list but loses its owner, so it must keep its 10s and get no
  // report lines.
  Common(PopMontbrume).Owner = Volskaya;
  Engine->SetCurrentRegion(nullptr);
  EXPECT_EQ(Engine->ChgPopDataByReligion({"2", "100", "100", "100", "ALL"}), 0);
  Lines expected;
  for (int32_t i = 0; i < national.Count(); ++i) {
    const int32_t uid = national.Get(i);
    EXPECT_EQ(Mood(uid), uid == PopMontbrume ? (std::vector<int32_t>{10, 10, 10}) : (std::vector<int32_t>{11, 11, 11}))
        << uid;
    if (uid == PopMontbrume) continue;
    for (const std::string& line : MoodLines("ChgPopDataByReligion", uid)) expected.push_back(line);
  }
  EXPECT_EQ(TakeReport(), expected);
  ASSERT_NE(Engine->SelRegion, nullptr);
  EXPECT_EQ(Engine->SelRegion->UID, national.Get(national.Count() - 1));
  // The last national region visited is where the command ends, owned or not.
  Common(national.Get(national.Count() - 1)).Owner = Volskaya;
  // An unknown region at the end of the list costs one fault and does not become the current
  // region.
  Ardenia->NationalRegions.Add(999);
  // Starts from a region outside the list, so that ending on the last national region proves the
  // command moved the selection.
  Select(PopKamenskoy);
  EXPECT_EQ(Engine->ChgPopDataByEthnic({"2", "1", "1", "1", "ALL"}), 1);
  EXPECT_EQ(TakeReport().back(), Line({"=> ChgPopDataByEthnic, Unknown Region, UID:", "999"}));
  EXPECT_EQ(Engine->SelRegion->UID, national.Get(national.Count() - 1));
  // Looked up without creating, to show that the command made no record for the unknown region
  // either.
  EXPECT_EQ(Ardenia->Regions->Fetch(999, false), nullptr);
}

// Pairs are applied in turn, and a share is dropped once it falls below 1. In the first case 5
// goes from 30 to -10 and disappears while 3 joins with 10. In the third, 100 - 99 leaves 1, which
// is kept, and the next pair makes it 6. The other shares are not rescaled to a total of 100.
TEST_F(PopulationSharesTest, SharesAreAddedPairByPairAndRemovedBelowOne) {
  struct Case {
    ShareHandler handler;
    std::string key, ofAlias;
    TDoubleList TRegionCmn::*shares;
    TScriptParams params;
    std::vector<std::pair<int32_t, int32_t>> before, after;
    // Kept apart from params because the report prints the parsed number: "+15" appears as 15 and
    // "abc" as 0.
    Lines values;  // alias and value of each pair's line
  };
  const std::vector<Case> cases = {
      {&TScriptEngine::ChgPopReligions,
       "ChgPopReligions",
       "Religion of alias",
       &TRegionCmn::Religions,
       {"3", "10", "5", "-40"},
       {{1, 70}, {5, 30}},
       {{1, 70}, {3, 10}},
       {"3", "10", "5", "-40"}},
      {&TScriptEngine::ChgPopEthnics,
       "ChgPopEthnics",
       "Ethnic of alias",
       &TRegionCmn::Ethnics,
       {"7", "0"},
       {{1, 100}},
       {{1, 100}},
       {"7", "0"}},
      {&TScriptEngine::ChgPopEthnics,
       "ChgPopEthnics",
       "Ethnic of alias",
       &TRegionCmn::Ethnics,
       {"1", "-99", "1", "5"},
       {{1, 100}},
       {{1, 6}},
       {"1", "-99", "1", "5"}},
      {&TScriptEngine::ChgPopEthnics,
       "ChgPopEthnics",
       "Ethnic of alias",
       &TRegionCmn::Ethnics,
       {"1", "-100"},
       {{1, 100}},
       {},
       {"1", "-100"}},
      // A written plus sign adds; a text that is no number is 0, as an alias and as a value.
      {&TScriptEngine::ChgPopReligions,
       "ChgPopReligions",
       "Religion of alias",
       &TRegionCmn::Religions,
       {"6", "+15", "abc", "4", "1", "ten"},
       {{1, 70}},
       {{1, 70}, {6, 15}, {0, 4}},
       {"6", "15", "0", "4", "1", "0"}},
  };
  Select(PopValmeuse);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key + " " + c.params[0] + "|" + c.params[1]);
    SetShares(Common(PopValmeuse).*c.shares, c.before);
    EXPECT_EQ((testing::Deref(Engine).*c.handler)(c.params), 0);
    EXPECT_EQ(Shares(Common(PopValmeuse).*c.shares), c.after);
    Lines expected;
    // One line is expected for each pair, including a pair that changes nothing, such as 7 with 0.
    for (size_t i = 0; i + 1 < c.values.size(); i += 2)
      expected.push_back(Line({c.key, Name(PopValmeuse), c.ofAlias, c.values[i], "changed by:", c.values[i + 1], "%"}));
    EXPECT_EQ(TakeReport(), expected);
  }
}

TEST_F(PopulationSharesTest, ShareChangesNeedPairsAndARegion) {
  Select(PopValmeuse);
  SetShares(Common(PopValmeuse).Ethnics, {{1, 100}});
  EXPECT_EQ(Engine->ChgPopEthnics({"7"}), 1);
  EXPECT_EQ(TakeReport(), Lines{Line({"=> ChgPopEthnics, Specify a list of paired values: EthnicAlias|Value"})});
  // The complete pair 7 and 5 is not applied either: an odd count rejects the whole command.
  EXPECT_EQ(Engine->ChgPopEthnics({"7", "5", "8"}), 1);
  EXPECT_EQ(TakeReport(), Lines{Line({"=> ChgPopEthnics, Specify a list of paired values: EthnicAlias|Value"})});
  EXPECT_EQ(Shares(Common(PopValmeuse).Ethnics), (std::vector<std::pair<int32_t, int32_t>>{{1, 100}}));
  Engine->SetCurrentRegion(nullptr);
  EXPECT_EQ(Engine->ChgPopReligions({}), 2);
  EXPECT_EQ(TakeReport(), (Lines{Line({"=> ChgPopReligions: Syntax is ChgPopReligions = [;<ReligionAlias|Value>] .."}),
                                 Line({"=> ChgPopReligions command, no region selected"})}));
  Select(PopGulfOfVaux);
  EXPECT_EQ(Engine->ChgPopReligions({"3", "10"}), 0);
  EXPECT_EQ(
      TakeReport(),
      (Lines{Line({"ChgPopReligions command, not a land region."}),
             Line({"ChgPopReligions", Name(PopGulfOfVaux), "Religion of alias", "3", "changed by:", "10", "%"})}));
  // The warning does not stop the change: the sea really receives the share.
  EXPECT_EQ(Common(PopGulfOfVaux).Religions.GetValue(3), 10);
}

// Semicolon and bar separate alike, so "3|10; 5|-40" arrives as the four pieces 3, 10, 5 and -40,
// and the blank before the 5 does no harm.
TEST_F(PopulationSharesTest, AnEventScriptPairsSharesAcrossBothSeparators) {
  SetShares(Common(PopValmeuse).Religions, {{1, 70}, {5, 30}});
  Engine->ScriptLines = {"StartEvent = Schism|1|0|NULL|NULL|NULL|NULL",
                         "Actions",
                         "SelectFaction = ARD",
                         "SelectRegion = 1",
                         "ChgPopReligions = 3|10; 5|-40",
                         "EndEvent"};
  EXPECT_EQ(Engine->Parse(ScriptReportBase), 0);
  EXPECT_EQ(Shares(Common(PopValmeuse).Religions), (std::vector<std::pair<int32_t, int32_t>>{{1, 70}, {3, 10}}));
}

}  // namespace
}  // namespace tolk::testing
