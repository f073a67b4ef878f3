// Tests of a faction's population figures: averages, weighted totals, recruitable people, national contentment and national culture.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "core/int_lists.h"
#include "core/random.h"
#include "definitions/factions.h"
#include "factions/economy_links.h"
#include "factions/faction.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_rule_links.h"
#include "national_world.h"
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk::testing {
namespace {

// Shared ground for these tests. A region's people, percentages and culture sit in its common
// state, while status, control and loyalty sit in a faction's own record of the region, so a test
// often has to fill both. The two faction pointers stay null until a test builds its map, either
// through BuildHomeland or by hand where it needs another layout.
class PopulationFiguresTest : public NationalWorldTest {
 protected:
  // Regions 0 .. 5 in a row; Ardenia's homeland is 0, 1 and 2 (base
  // regions), Volskaya owns region 5.
  void BuildHomeland() {
    BuildRow(6);
    A = AddFaction(0);
    V = AddFaction(1);
    A->GetFactionDef()->StateEthnic = 1;
    A->BaseNationalRegions.ReadFrmStr("0|1|2", true);
    // Regions 3 and 4 are owned without being national, which lets a test tell figures for the
    // homeland from figures for all owned regions.
    for (int32_t uid = 0; uid < 5; ++uid) SetOwner(uid, A);
    SetOwner(5, V);
  }
  void SetPercentages(int32_t uid, int32_t education, int32_t militancy, int32_t contentment) {
    Common(uid).Education = education;
    Common(uid).Militancy = militancy;
    Common(uid).Contentment = contentment;
  }
  TFaction* A = nullptr;
  TFaction* V = nullptr;
};

// ---- Averages ----

TEST_F(PopulationFiguresTest, AveragesAreWeightedByPopulationOverOwnedRegions) {
  BuildHomeland();
  // The six numbers are serviles, peasants, workers, middle class, upper class and aristocrats.
  SetClasses(0, {0, 300, 0, 0, 0, 0});
  SetPercentages(0, 50, 10, 90);
  SetClasses(1, {0, 100, 0, 0, 0, 0});
  SetPercentages(1, 10, 30, 0);
  SetClasses(2, {0, 0, 0, 0, 0, 0});  // empty: changes neither sum nor divisor
  SetPercentages(2, 100, 100, 100);
  SetClasses(3, {0, 200, 0, 0, 0, 0});  // owned, not national
  SetPercentages(3, 100, 100, 100);
  SetClasses(5, {0, 1000, 0, 0, 0, 0});  // another owner's
  SetPercentages(5, 100, 100, 100);

  // National: (150 + 10) / 400 = 40 %; militancy (30 + 30) / 400 = 15 %;
  // contentment 270 / 400 = 67.5 %, rounded half to even.
  EXPECT_EQ(A->GetAvgEducation(true), 40);
  EXPECT_EQ(A->GetAvgMilitancy(true), 15);
  // 67.5 becomes 68 whether halves go up or to the even number. The rounding test that follows is
  // the one that tells the two apart.
  EXPECT_EQ(A->GetAvgContentment(true), 68);
  // The whole map: region 3 counts too, region 5 does not.
  EXPECT_EQ(A->GetAvgEducation(false), 60);  // (150 + 10 + 200) / 600
  // Region 1 stays in the national list but drops out with its owner, and region 2 is empty, so
  // region 0 alone remains: 150 / 300.
  SetOwner(1, V);
  EXPECT_EQ(A->GetAvgEducation(true), 50) << "a region counts only while the faction owns it";
}

TEST_F(PopulationFiguresTest, EachRegionsTermIsRoundedBeforeAdding) {
  BuildHomeland();
  // 5 x 50 % = 2.5 rounds to 2 and 7 x 50 % = 3.5 to 4: 6 of 12 people.
  SetClasses(0, {5, 0, 0, 0, 0, 0});
  SetPercentages(0, 50, 0, 0);
  SetClasses(1, {7, 0, 0, 0, 0, 0});
  SetPercentages(1, 50, 0, 0);
  SetClasses(2, {1, 0, 0, 0, 0, 0});
  SetPercentages(2, 50, 0, 0);  // 0.5 rounds to 0: 6 of 13 people is 46 %
  // 6 / 13 is 46.2 %. Adding unrounded terms would give 6.5 / 13 = 50 %, and rounding halves up
  // would give 8 / 13 = 62 %.
  EXPECT_EQ(A->GetAvgEducation(true), 46);
}

// With no region to count, the divisor is zero and the answer must be 0. The same region still
// gives its real figures when all owned regions are asked for, so the zeros come from the missing
// homeland and not from missing data.
TEST_F(PopulationFiguresTest, WithoutNationalRegionsTheNationalAveragesAreZero) {
  BuildRow(3);
  A = AddFaction(0);  // no state ethnic group, no capital: no homeland
  SetOwner(0, A);
  SetClasses(0, {0, 100, 0, 0, 0, 0});
  SetPercentages(0, 40, 40, 40);
  Common(0).Ethnics.Add(2, 80);
  EXPECT_EQ(A->GetAvgEducation(true), 0);
  EXPECT_EQ(A->GetAvgMilitancy(true), 0);
  EXPECT_EQ(A->GetAvgContentment(true), 0);
  EXPECT_EQ(A->GetAvgSocialPerc(1, true), 0);
  EXPECT_EQ(A->GetAvgEthnicPerc(2, true), 0);
  EXPECT_EQ(A->GetAvgContentment(false), 40);
  EXPECT_EQ(A->GetAvgEthnicPerc(2, false), 80);
  // The tax rule reads the national contentment.
  EXPECT_EQ(economy_links::AverageContentment(*A), 0);
}

TEST_F(PopulationFiguresTest, SocialSharesAskAValidClass) {
  BuildHomeland();
  // The regions hold 100 and 80 people, and shares are taken of the 180 together: 100 peasants are
  // 55.6 %, so 56. As each share is rounded by itself, the six add up to 101.
  SetClasses(0, {10, 40, 20, 15, 10, 5});
  SetClasses(1, {10, 60, 0, 5, 0, 5});
  struct Case {
    int32_t Class;
    int32_t Percent;
  };
  // Of 180 people: 20 serviles, 100 peasants, 20 workers, 20 middle, 10 upper, 10 aristocrats.
  for (const Case& c : {Case{-1, 0}, Case{0, 11}, Case{1, 56}, Case{2, 11}, Case{3, 11}, Case{4, 6}, Case{5, 6},
                        Case{6, 0}})
    EXPECT_EQ(A->GetAvgSocialPerc(c.Class, true), c.Percent) << c.Class;
  // Classes -1 and 6 were asked for in the loop and gave 0 without a word. The warning appears
  // only with FullDebug on, so this count has to come before the flag is set.
  EXPECT_EQ(CountLogLines("AvgPercentage was asked for an invalid UID"), 0);
  FullDebug = true;
  EXPECT_EQ(A->GetAvgSocialPerc(6, true), 0);
  EXPECT_EQ(CountLogLinesWith({"[Warning  ]", "TFaction.GetAvgSocialPerc", "AvgPercentage was asked for an invalid UID",
                               "6"}),
            1);
}

TEST_F(PopulationFiguresTest, EthnicAndReligionSharesAreAPlainMeanOverCountedRegions) {
  BuildHomeland();
  // The populations differ widely on purpose: weighted by people, group 2 would come to about 79 %
  // instead of 32 %. Region 2 has no share of that group but still counts in the divisor.
  SetClasses(0, {0, 1000, 0, 0, 0, 0});
  SetClasses(1, {0, 10, 0, 0, 0, 0});
  Common(0).Ethnics.Add(2, 80);
  Common(1).Ethnics.Add(2, 15);
  Common(0).Religions.Add(3, 25);
  Common(2).Religions.Add(3, 100);
  // (80 + 15 + 0) / 3 = 31.67; (25 + 0 + 100) / 3 = 41.67.
  EXPECT_EQ(A->GetAvgEthnicPerc(2, true), 32);
  EXPECT_EQ(A->GetAvgReligionPerc(3, true), 42);
  // A group that no region lists has a share of 0.
  EXPECT_EQ(A->GetAvgEthnicPerc(0, true), 0);
}

// ---- Weighted totals ----

TEST_F(PopulationFiguresTest, WeightedTotalsFilterByStatusControlAndLoyalty) {
  BuildHomeland();
  struct RegionSpec {
    int32_t Uid, Status, Control, Loyalty, People;
  };
  // A record of every kind: national, penetrated, colonial, no control, no
  // loyalty, loyalty none (-1).
  const std::vector<RegionSpec> regions = {{0, 6, 50, 80, 1000}, {1, 5, 100, 50, 400}, {2, 3, 20, 100, 500},
                                           {3, 6, 0, 100, 700},  {4, 5, 100, 0, 900},  {5, 2, 100, -1, 300}};
  // Records are made for all six regions, region 5 included although the other faction owns it:
  // the totals go by the faction's records and not by ownership.
  for (const RegionSpec& r : regions) {
    TRegion& record = Record(*A, r.Uid);
    record.ColStatus = r.Status;
    record.Control = r.Control;
    record.Loyalty = r.Loyalty;
    SetClasses(r.Uid, {0, r.People, 0, 0, 0, 0});
  }
  struct Case {
    // SkipNational leaves out status 6, SkipNonNational only status 5, and SkipColonial statuses 2
    // and 3. Colonial regions therefore stay in under SkipNonNational: 1000 + 500 + 700 + 300. The
    // two By flags multiply by control and loyalty as percentages, so region 0 counts 1000 x 50 %
    // x 80 % = 400. A loyalty of -1 counts as nothing and does not subtract.
    bool SkipNational, SkipNonNational, ByControl, ByLoyalty, SkipColonial;
    int32_t Total;
  };
  for (const Case& c : {
           Case{false, false, false, false, false, 3800},  // every record, whoever owns it
           Case{false, false, true, false, false, 500 + 400 + 100 + 900 + 300},  // no control in 3
           Case{false, false, false, true, false, 800 + 200 + 500 + 700},  // loyalty 0 and -1 left out
           Case{false, false, true, true, false, 400 + 200 + 100},
           Case{true, false, false, false, false, 400 + 500 + 900 + 300},
           Case{false, true, false, false, false, 1000 + 500 + 700 + 300},
           Case{false, false, false, false, true, 1000 + 400 + 700 + 900},
           Case{false, true, true, true, true, 400},
       })
    EXPECT_EQ(A->GetWeightedPopTotal(c.SkipNational, c.SkipNonNational, c.ByControl, c.ByLoyalty, c.SkipColonial),
              c.Total)
        << c.SkipNational << c.SkipNonNational << c.ByControl << c.ByLoyalty << c.SkipColonial;
}

TEST_F(PopulationFiguresTest, WeightedClassesAreRoundedOneByOne) {
  BuildHomeland();
  TRegion& first = Record(*A, 0);
  first.ColStatus = 6;
  first.Control = 50;
  first.Loyalty = 100;
  SetClasses(0, {5, 7, 1, 3, 0, 9});
  TRegion& second = Record(*A, 1);
  second.ColStatus = 3;
  second.Control = 100;
  second.Loyalty = 100;
  SetClasses(1, {4, 0, 0, 0, 0, 0});

  // The array is passed to three calls without being cleared, so each call has to start it afresh.
  // The last check relies on this: 5 + 4 = 9 serviles, where adding to the earlier results would
  // give 15.
  int32_t classes[6] = {};
  // Half of region 0: 2.5, 3.5, 0.5, 1.5, 0, 4.5 rounded half to even.
  EXPECT_EQ(A->GetWeightedPopByClass(true, true, true, false, false, classes), 2 + 4 + 0 + 2 + 0 + 4);
  EXPECT_EQ(std::vector<int32_t>(classes, classes + 6), (std::vector<int32_t>{2, 4, 0, 2, 0, 4}));
  // The flags are not in the order GetWeightedPopTotal uses. Weighting comes first here, a true
  // third flag leaves out the colonial region 1, and a true fifth flag leaves out the national
  // region 0.
  EXPECT_EQ(A->GetWeightedPopByClass(true, true, false, false, true, classes), 4) << "the colonial region only";
  EXPECT_EQ(A->GetWeightedPopByClass(false, false, false, false, false, classes), 29);
  EXPECT_EQ(classes[0], 9);
}

TEST_F(PopulationFiguresTest, RecruitablePopulationTakesEachKindsShare) {
  BuildHomeland();
  // Control 50 % and loyalty 80 % together keep 40 % of the people, which gives the weighted
  // figures noted at the calls below.
  const auto add = [this](int32_t uid, int32_t status, int32_t people) {
    TRegion& record = Record(*A, uid);
    record.ColStatus = status;
    record.Control = 50;
    record.Loyalty = 80;
    SetClasses(uid, {0, people, 0, 0, 0, 0});
  };
  add(0, 3, 1000);  // weighted 400
  add(1, 1, 500);   // weighted 200
  EXPECT_EQ(A->GetRecruitablePop(), 90) << "only colonial holdings: 15 % of 600";
  add(2, 6, 250);  // weighted 100
  add(3, 5, 125);  // weighted 50
  // Each kind has its own share of its weighted people: 15 % of 600 colonial is 90, 80 % of 100
  // national is 80, and 20 % of 50 in the status 5 region is 10.
  EXPECT_EQ(A->GetRecruitablePop(), 90 + 80 + 10);
  // The setting moves only the colonial term, from 90 to 10 % of 600 = 60.
  popRecruitColonialBasePerc = 10;
  EXPECT_EQ(A->GetRecruitablePop(), 60 + 80 + 10);
}

// ---- National contentment ----

TEST_F(PopulationFiguresTest, ContentmentChangeStaysWithinBoundsAndSkipsOtherOwners) {
  BuildHomeland();
  // Region 2 stays in the national list while another faction owns it, so being listed is not
  // enough to be changed.
  SetOwner(2, V);
  Common(0).Contentment = 98;
  Common(1).Contentment = 3;
  Common(2).Contentment = 50;
  // With false the change is in whole points. 98 + 5 stops at 100, and 3 + 5 gives 8.
  A->ChangeNationalContentment(5, false);
  EXPECT_EQ(Common(0).Contentment, 100);
  EXPECT_EQ(Common(1).Contentment, 8);
  EXPECT_EQ(Common(2).Contentment, 50) << "owned by another faction";
  // The change starts from the stored, already limited value: 100 - 10 = 90, not 103 - 10 = 93. At
  // the lower end 8 - 10 stops at 0.
  A->ChangeNationalContentment(-10, false);
  EXPECT_EQ(Common(1).Contentment, 0);
  EXPECT_EQ(Common(0).Contentment, 90);
}

// One draw per owned national region, in the order of the national list.
TEST_F(PopulationFiguresTest, ContentmentInHundredthsDrawsPerOwnedRegionInListOrder) {
  BuildRow(7);
  A = AddFaction(0);
  V = AddFaction(1);
  A->GetFactionDef()->StateEthnic = 1;
  // The list is out of numeric order, so drawing by region number instead of by list position
  // would hand the random results to different regions.
  A->BaseNationalRegions.ReadFrmStr("4|1|5|0|2|6", true);
  for (int32_t uid = 0; uid < 7; ++uid) {
    SetOwner(uid, uid == 5 ? V : A);
    Common(uid).Contentment = 50;
  }
  ASSERT_EQ(A->GetNationalRegions().Count(), 6);
  SetRandSeed(12345);
  std::vector<int32_t> expected(7, 50);
  // Repeats the expected draws by hand: the same list without region 5, which has another owner.
  // -250 hundredths is -2.5 points, which RandomRound turns into -2 or -3, leaving 48 or 47.
  for (int32_t uid : {4, 1, 0, 2, 6}) expected[uid] += RandomRound(-250 / 100.0);
  const uint32_t after = GetRandSeed();

  // The same seed again, so that the faction's own draws can be compared with those above. One
  // draw too many, for instance for region 5, would show in the final seed.
  SetRandSeed(12345);
  A->ChangeNationalContentment(-250, true);
  EXPECT_EQ(GetRandSeed(), after) << "one draw for each owned national region";
  for (int32_t uid = 0; uid < 7; ++uid) EXPECT_EQ(Common(uid).Contentment, expected[uid]) << uid;
  int32_t lowerByThree = 0;
  for (int32_t uid : {4, 1, 0, 2, 6}) lowerByThree += expected[uid] == 47 ? 1 : 0;
  // The seed must give both results among the five regions. If they were all alike, a wrong order
  // would go unnoticed, since the final seed shows only how many draws were made.
  EXPECT_GT(lowerByThree, 0) << "the seed gives both outcomes";
  EXPECT_LT(lowerByThree, 5) << "the seed gives both outcomes";
}

TEST_F(PopulationFiguresTest, WithoutNationalRegionsContentmentStaysAndNoDieIsRolled) {
  BuildRow(2);
  A = AddFaction(0);
  SetOwner(0, A);
  Common(0).Contentment = 50;
  // The seed must be unchanged afterwards: a draw made for nothing would shift all later random
  // results that depend on it.
  SetRandSeed(77);
  A->ChangeNationalContentment(-100, true);
  EXPECT_EQ(Common(0).Contentment, 50);
  EXPECT_EQ(GetRandSeed(), 77u);
}

// ---- National culture ----

TEST_F(PopulationFiguresTest, StateEthnicGroupAndCapitalReligion) {
  BuildRow(3);
  A = AddFaction(0);
  // The ethnic group comes from the definition if set, and otherwise from the capital's largest
  // group. Having no capital gives -1, while a capital without any shares gives 0, so the two
  // cases can be told apart.
  EXPECT_EQ(A->GetNationalEthnic(), -1) << "no definition group, no capital";
  EXPECT_EQ(A->GetCapitalReligion(), -1);
  MakeCapital(*A, 1);
  EXPECT_EQ(A->GetNationalEthnic(), 0) << "a capital without ethnic shares";
  EXPECT_EQ(A->GetCapitalReligion(), 0) << "a capital without religions";
  // Group 3 is added second but is larger, so the result 3 shows that size decides and not the
  // order of adding.
  Common(1).Ethnics.Add(2, 40);
  Common(1).Ethnics.Add(3, 60);
  Common(1).Religions.Add(1, 70);
  Common(1).Religions.Add(2, 30);
  EXPECT_EQ(A->GetNationalEthnic(), 3);
  EXPECT_EQ(A->GetCapitalReligion(), 1);
  A->GetFactionDef()->StateEthnic = 2;
  EXPECT_EQ(A->GetNationalEthnic(), 2) << "the definition's group comes first";
}

TEST_F(PopulationFiguresTest, NationalAndForeignGroupsFollowTheHomeland) {
  BuildHomeland();
  // The arguments are the region, its main ethnic group and its main religion; -1 means none and
  // adds nothing to a list.
  SetMainGroups(0, 2, 3);
  SetMainGroups(1, 0, 3);
  SetMainGroups(2, 2, -1);
  SetMainGroups(3, 1, 1);  // not national
  A->CalcNationalEthnics();
  A->CalcNationalReligions();
  A->CalcForeignEthnics();
  A->CalcForeignReligions();
  // National groups are listed once each, in the order the homeland's regions bring them up. The
  // foreign lists hold the rest of groups 0 to 3 in rising order. Group 1 ends up foreign although
  // it is the definition's state group, because no homeland region has it as its main group.
  EXPECT_EQ(ListOf(A->NationalEthnics), (std::vector<int32_t>{2, 0}));
  EXPECT_EQ(ListOf(A->NationalReligions), (std::vector<int32_t>{3}));
  EXPECT_EQ(ListOf(A->ForeignEthnics), (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(ListOf(A->ForeignReligions), (std::vector<int32_t>{0, 1, 2}));
  A->CalcForeignReligions();
  EXPECT_EQ(ListOf(A->ForeignReligions), (std::vector<int32_t>{0, 1, 2})) << "rebuilt, not appended";
}

// The region's growth rules rank its main religion and ethnic group against its holder's.
TEST_F(PopulationFiguresTest, RegionsRankReligionAndEthnicGroupAgainstTheHolder) {
  BuildHomeland();
  MakeCapital(*A, 0);
  SetMainGroups(0, 1, 3);  // the capital's religion
  SetMainGroups(1, 2, 2);  // a national religion and ethnic group
  SetMainGroups(3, 0, 0);  // foreign
  // A relation of 0 is the holder's own group, meaning the capital's religion or the state ethnic
  // group. 1 is another national group and 2 a foreign one.
  struct Case {
    int32_t Region, Religion, Ethnic;
  };
  A->CalcNationalEthnics();
  // Only the ethnic lists are built by hand. The religion lists are left empty on purpose, and the
  // checks after the loop find both the national and the foreign one filled by asking for a
  // relation.
  ASSERT_EQ(A->NationalReligions.Count(), 0) << "built by the first religion question";
  for (const Case& c : {Case{0, 0, 0}, Case{1, 1, 1}, Case{3, 2, 2}}) {
    const TRegion& record = Record(*A, c.Region);
    EXPECT_EQ(record.GetReligionRelation(), c.Religion) << c.Region;
    EXPECT_EQ(record.GetEthnicRelation(), c.Ethnic) << c.Region;
  }
  EXPECT_EQ(ListOf(A->NationalReligions), (std::vector<int32_t>{3, 2}));
  EXPECT_EQ(ListOf(A->ForeignReligions), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(region_rule_links::FactionNationalEthnic(*A), 1);
  EXPECT_TRUE(map_links::FactionIsNationalRegion(*A, 2));
  EXPECT_FALSE(map_links::FactionIsNationalRegion(*A, 3));
  // Region 3 is outside the base homeland, so this shows that the national list can grow later and
  // that the question above reads the current list.
  map_links::FactionAddNationalRegion(*A, 3);
  EXPECT_TRUE(map_links::FactionIsNationalRegion(*A, 3));
}

}  // namespace
}  // namespace tolk::testing
