// Tests of the script actions on a region's population total, militancy, education and contentment, set, changed
// or changed by the weight of the social classes, and of people added to or removed from a region or an area.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/int_lists.h"
#include "core/random.h"
#include "map/areas.h"
#include "map/region_common.h"
#include "population_fixture.h"
#include "script/script_engine.h"
#include "settings/settings.h"

namespace tolk::testing {
namespace {

using Handler = int32_t (TScriptEngine::*)(const TScriptParams&);
using Lines = std::vector<std::string>;

// Runs the population keywords of the script engine on known regions and compares the stored
// region data and the complete report after each call. Most tests select a region, set a field to
// a known start value, call the handler and then take the report, so that the next comparison
// covers only the next call. Class-weighted changes depend on the shares of the social classes,
// and the helper here sets these to exact halves so that results can be worked out by hand. Faults
// are returned as a count, and a faulty value leaves the region as it was. The last test sends the
// same keywords through the script parser inside an event.
class PopulationActionsTest : public PopulationScriptTest {
 protected:
  // Every class of the region empty but peasants and workers, so that each class share is a round number.
  void HalfPeasantsHalfWorkers(int32_t uid, int32_t each) {
    // Taken by reference, so the assignments below change the game's own record of the region.
    TRegionCmn& common = Common(uid);
    common.Serviles = common.MiddleClass = common.UpperClass = common.Aristocrats = 0;
    common.Peasants = common.Workers = each;
    // The total is not derived from the classes when set this way, so it must be written to match
    // them. With 500 each it is 1000, and both classes have a share of 50 percent.
    common.SetPopTotalRaw(2 * each);
  }
};

// The report repeats the number from the script, not the stored one: 250 is stored as 100 but
// reported as 250.
TEST_F(PopulationActionsTest, SettersStoreTheClampedValueAndReportTheOneGiven) {
  // Pointers to the handler and to the field let one loop cover four keywords that differ only in
  // these and in their texts.
  struct Case {
    Handler handler;
    std::string value;
    int32_t TRegionCmn::*field;
    int32_t stored;
    Lines report;
  };
  const std::string name = Name(PopValmeuse);
  // The three percentages are cut to the range from 0 to 100. The total has 0 as its lower bound
  // but no bound at 100, so -7 becomes 0 and 1234 is kept. Blanks around " 37 " are dropped before
  // it is read and reported.
  const std::vector<Case> cases = {
      {&TScriptEngine::PopContentPerc,
       "250",
       &TRegionCmn::Contentment,
       100,
       {Line({"SetPopContentment", name, "set to", "250"})}},
      {&TScriptEngine::PopContentPerc,
       "100",
       &TRegionCmn::Contentment,
       100,
       {Line({"SetPopContentment", name, "set to", "100"})}},
      {&TScriptEngine::PopMilitancyPerc,
       "150",
       &TRegionCmn::Militancy,
       100,
       {Line({"SetPopMilitPerc", name, "set to", "150"})}},
      {&TScriptEngine::PopMilitancyPerc,
       "0",
       &TRegionCmn::Militancy,
       0,
       {Line({"SetPopMilitPerc", name, "set to", "0"})}},
      {&TScriptEngine::PopEducationPerc,
       "-1",
       &TRegionCmn::Education,
       0,
       {Line({"SetPopEducPerc", name, "set to", "-1"})}},
      {&TScriptEngine::PopEducationPerc,
       " 37 ",
       &TRegionCmn::Education,
       37,
       {Line({"SetPopEducPerc", name, "set to", "37"})}},
      {&TScriptEngine::SetPopTotalRaw,
       "-7",
       &TRegionCmn::PopTotal,
       0,
       {Line({"SetPopTotalRaw", name, "Set to", "-7"})}},
      {&TScriptEngine::SetPopTotalRaw,
       "1234",
       &TRegionCmn::PopTotal,
       1234,
       {Line({"SetPopTotalRaw", name, "Set to", "1234"})}},
  };
  Select(PopValmeuse);
  // Remembered to show after the loop that changing the total leaves the class numbers alone.
  const int32_t peasants = Common(PopValmeuse).Peasants;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report[0]);
    // No case expects 50, so a handler that stored nothing would fail the next check.
    Common(PopValmeuse).*c.field = 50;
    EXPECT_EQ((testing::Deref(Engine).*c.handler)({c.value}), 0);
    EXPECT_EQ(Common(PopValmeuse).*c.field, c.stored);
    // The full report is compared, so an extra line, such as a warning for a land region, would
    // fail too.
    EXPECT_EQ(TakeReport(), c.report);
  }
  // The raw total is stored as given: the classes are not rewritten.
  EXPECT_EQ(Common(PopValmeuse).Peasants, peasants);
}

// Each fault found adds one to the return value, and a line with the wrong number of pieces is not
// read any further.
TEST_F(PopulationActionsTest, SettersCountEachFaultAndReadNoValueThatIsNotThere) {
  Common(PopValmeuse).PopTotal = 300;
  // No region and two pieces: the count and the region, and no reading of either piece.
  EXPECT_EQ(Engine->SetPopTotalRaw({"7", "8"}), 2);
  EXPECT_EQ(
      TakeReport(),
      (Lines{Line({"=> SetPopTotalRaw command, erroneous number of params, Syntax is: SetPopTotalRaw = Value", "2"}),
             Line({"=> SetPopTotalRaw command, no region selected"})}));
  Select(PopValmeuse);
  Common(PopValmeuse).Contentment = 40;
  // Digits followed by a letter and an empty piece are refused just like plain text. The lowest
  // 32-bit number is refused as well, although -2147483647, one above it, is accepted by the
  // change keywords in a later test.
  for (const char* bad : {"abc", "12x", "-2147483648", ""}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(Engine->PopContentPerc({bad}), 1);
    EXPECT_EQ(TakeReport(), Lines{Line({"=> SetPopContentment command", "SetPopContentment is not an integer"})});
  }
  // With no piece there is one error about the count and no second one about an unreadable value.
  EXPECT_EQ(Engine->PopMilitancyPerc({}), 1);
  EXPECT_EQ(
      TakeReport(),
      Lines{Line({"=> SetPopMilitPerc command, erroneous number of params, Syntax is: MilitancyPerc = Value", "0"})});
  EXPECT_EQ(Engine->PopEducationPerc({"x"}), 1);
  EXPECT_EQ(TakeReport(), Lines{Line({"=> SetPopEducPerc command", "PopEducation is not an integer"})});
  // The values set at the start are still there, so none of the refused lines stored anything.
  EXPECT_EQ(Common(PopValmeuse).Contentment, 40);
  EXPECT_EQ(Common(PopValmeuse).PopTotal, 300);
}

// The warning does not count as a fault: the call returns 0, and the change is made after it.
TEST_F(PopulationActionsTest, ASeaRegionIsWarnedOfAndStillChanged) {
  Select(PopGulfOfVaux);
  const std::string sea = Name(PopGulfOfVaux);
  EXPECT_EQ(Engine->PopMilitancyPerc({"40"}), 0);
  EXPECT_EQ(TakeReport(), (Lines{Line({"SetPopMilitPerc command, not a land region."}),
                                 Line({"SetPopMilitPerc", sea, "set to", "40"})}));
  // This builds on the 40 stored by the call above, so the result is 45.
  EXPECT_EQ(Engine->ChgPopMilitancy({"5"}), 0);
  EXPECT_EQ(Common(PopGulfOfVaux).Militancy, 45);
  EXPECT_EQ(TakeReport(), (Lines{Line({"ChgPopMilitancy command, not a land region."}),
                                 Line({"ChgPopMilitancy:", sea, "new value: ", "45"})}));
  // A set keyword reads the value before it warns; a change keyword warns first.
  EXPECT_EQ(Engine->PopEducationPerc({"x"}), 1);
  EXPECT_EQ(TakeReport(), (Lines{Line({"=> SetPopEducPerc command", "PopEducation is not an integer"}),
                                 Line({"SetPopEducPerc command, not a land region."})}));
  EXPECT_EQ(Engine->ChgPopEducation({"x"}), 1);
  EXPECT_EQ(TakeReport(), (Lines{Line({"ChgPopEducation command, not a land region."}),
                                 Line({"=> ChgPopEducation command", "PopEducation is not an integer"})}));
}

// Unlike the setters, the change keywords report what was stored after the cut, so 50 changed by
// -300 is reported as 0.
TEST_F(PopulationActionsTest, ChangesAreCutToTheRangeAndReportTheStoredValue) {
  struct Case {
    Handler handler;
    int32_t TRegionCmn::*field;
    int32_t before;
    std::string change;
    int32_t after;
    std::string key;
  };
  // 50 + 50 lands exactly on the upper bound and 50 + 51 goes one past it; both end at 100. The
  // two changes near the limits of a 32-bit number must also end at a bound: 10 + 2147483647 does
  // not fit in 32 bits, so a plain 32-bit sum before the cut would overflow.
  const std::vector<Case> cases = {
      {&TScriptEngine::ChgPopContent, &TRegionCmn::Contentment, 50, "-300", 0, "ChgPopContent"},
      {&TScriptEngine::ChgPopContent, &TRegionCmn::Contentment, 50, "50", 100, "ChgPopContent"},
      {&TScriptEngine::ChgPopContent, &TRegionCmn::Contentment, 50, "51", 100, "ChgPopContent"},
      {&TScriptEngine::ChgPopMilitancy, &TRegionCmn::Militancy, 10, "-10", 0, "ChgPopMilitancy"},
      {&TScriptEngine::ChgPopMilitancy, &TRegionCmn::Militancy, 10, "2147483647", 100, "ChgPopMilitancy"},
      {&TScriptEngine::ChgPopEducation, &TRegionCmn::Education, 30, "-2147483647", 0, "ChgPopEducation"},
      // A written plus sign changes by the number that follows it.
      {&TScriptEngine::ChgPopEducation, &TRegionCmn::Education, 30, "+5", 35, "ChgPopEducation"},
      {&TScriptEngine::ChgPopMilitancy, &TRegionCmn::Militancy, 10, " +7", 17, "ChgPopMilitancy"},
  };
  Select(PopHautrive);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key + " " + c.change);
    Common(PopHautrive).*c.field = c.before;
    EXPECT_EQ((testing::Deref(Engine).*c.handler)({c.change}), 0);
    EXPECT_EQ(Common(PopHautrive).*c.field, c.after);
    EXPECT_EQ(TakeReport(), Lines{Line({c.key + ":", Name(PopHautrive), "new value: ", std::to_string(c.after)})});
  }
  Engine->SetCurrentRegion(nullptr);
  // The wrong count and the missing region are reported together, in that order.
  EXPECT_EQ(Engine->ChgPopContent({"1", "2"}), 2);
  EXPECT_EQ(
      TakeReport(),
      (Lines{Line({"=> ChgPopContent command, erroneous number of params, Syntax is: ChgPopContent = Value", "2"}),
             Line({"=> ChgPopContent command, no region selected"})}));
}

// Each weight is multiplied by the share of its class, and the sum is the change. Whatever is left
// after the whole points is the chance, in 100, of one more point in the same direction.
TEST_F(PopulationActionsTest, ClassWeightedChangesFollowTheClassShares) {
  rulSocialMode = 2;
  // Peasants and workers have 50 percent each and the other four classes nothing, so only the
  // second and third weights have an effect.
  HalfPeasantsHalfWorkers(PopValmeuse, 500);
  Select(PopValmeuse);
  // The weights are in the order servile, peasant, worker, middle, upper, aristocrat. The roll is
  // the random number fed to the call, and the change is what must be added to the field.
  struct Case {
    Handler handler;
    int32_t TRegionCmn::*field;
    TScriptParams weights;
    int32_t roll;
    int32_t change;
    std::string key;
  };
  // With both shares at a half, six weights of 10 give 5 + 5 = 10. For education, 4 and -2 give 2
  // - 1 = 1, and the 90s belong to empty classes and add nothing. A peasant weight of -3 gives
  // -1.5, which a roll of 50 turns into -2.
  const std::vector<Case> cases = {
      // Whole sums move by themselves whatever the roll.
      {&TScriptEngine::ChgPopMilitancyEx,
       &TRegionCmn::Militancy,
       {"10", "10", "10", "10", "10", "10"},
       1,
       10,
       "ChgPopMilitancyEx"},
      {&TScriptEngine::ChgPopMilitancyEx,
       &TRegionCmn::Militancy,
       {"1", "1", "1", "1", "1", "1"},
       100,
       1,
       "ChgPopMilitancyEx"},
      // Only the peasants' and workers' weights count here.
      {&TScriptEngine::ChgPopEducationEx,
       &TRegionCmn::Education,
       {"90", "4", "-2", "90", "90", "90"},
       1,
       1,
       "ChgPopEducationEx"},
      // 3 x 50 / 100 = 1.5: the half is a 50 in 100 chance of a second point.
      {&TScriptEngine::ChgPopContentmentEx,
       &TRegionCmn::Contentment,
       {"0", "3", "0", "0", "0", "0"},
       50,
       2,
       "ChgPopContentmentEx"},
      {&TScriptEngine::ChgPopContentmentEx,
       &TRegionCmn::Contentment,
       {"0", "3", "0", "0", "0", "0"},
       51,
       1,
       "ChgPopContentmentEx"},
      {&TScriptEngine::ChgPopContentmentEx,
       &TRegionCmn::Contentment,
       {"0", "-3", "0", "0", "0", "0"},
       50,
       -2,
       "ChgPopContentmentEx"},
      // A seventh piece other than ALL is ignored.
      {&TScriptEngine::ChgPopMilitancyEx,
       &TRegionCmn::Militancy,
       {"0", "0", "4", "0", "0", "0", "x"},
       1,
       2,
       "ChgPopMilitancyEx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key + " roll " + std::to_string(c.roll));
    // Starting in the middle of the range keeps the small changes clear of the cut at 0 and 100.
    Common(PopValmeuse).*c.field = 50;
    // The roll has to be set before the call that uses it. It decides the half point: 50 still
    // wins it and 51 does not, so 1.5 becomes 2 or 1.
    SeedRolls({c.roll});
    EXPECT_EQ((testing::Deref(Engine).*c.handler)(c.weights), 0);
    EXPECT_EQ(Common(PopValmeuse).*c.field, 50 + c.change);
    EXPECT_EQ(TakeReport(),
              Lines{Line({c.key + ":", Name(PopValmeuse), "new (agregated) value: ", std::to_string(50 + c.change)})});
  }
}

// The checks on the number of pieces, the values, the region and the faction are reached one after
// another, and the militancy set at the start must survive them.
TEST_F(PopulationActionsTest, ClassWeightedChangesCountEachFault) {
  Select(PopValmeuse);
  Common(PopValmeuse).Militancy = 20;
  EXPECT_EQ(Engine->ChgPopMilitancyEx({"1", "1", "1", "1", "1"}), 1);
  EXPECT_EQ(TakeReport(), Lines{Line({"=> ChgPopMilitancyEx command, erroneous number of params, Syntax is: "
                                      "ChgPopMilitancyEx = ServileValue; PeasantValue; WorkerValue; MiddleValue; "
                                      "UpperValue; AristoValue [;ALL]",
                                      "5"})});
  // Two values refused are one error.
  EXPECT_EQ(Engine->ChgPopEducationEx({"1", "a", "1", "b", "1", "1"}), 1);
  EXPECT_EQ(TakeReport(), Lines{Line({"=> ChgPopEducationEx command", "One of the value is not an integer"})});
  Engine->SelFaction = nullptr;
  Engine->SetCurrentRegion(nullptr);
  // The missing region is reported before the missing faction, and both count.
  EXPECT_EQ(Engine->ChgPopContentmentEx({"1", "1", "1", "1", "1", "1"}), 2);
  EXPECT_EQ(TakeReport(), (Lines{Line({"=> ChgPopContentmentEx command, no region selected"}),
                                 Line({"=> ChgPopContentmentEx command, no faction selected"})}));
  // With ALL no region is needed, but a faction still is.
  EXPECT_EQ(Engine->ChgPopMilitancyEx({"1", "1", "1", "1", "1", "1", "all"}), 1);
  EXPECT_EQ(TakeReport(), Lines{Line({"=> ChgPopMilitancyEx command, no faction selected"})});
  EXPECT_EQ(Common(PopValmeuse).Militancy, 20);
}

// The ALL form goes through the faction's national regions but changes only those the faction
// owns.
TEST_F(PopulationActionsTest, TheAllFormChangesTheOwnedNationalRegionsAndEndsOnTheLastOneVisited) {
  rulSocialMode = 2;
  // The list fixes the order in which the report lines and the final selection are expected.
  const TIntList national = Ardenia->GetNationalRegions();
  ASSERT_GT(national.Count(), 2);
  for (int32_t i = 0; i < national.Count(); ++i) {
    // Equal halves make six weights of 1 add up to exactly 1, so education goes from 10 to 11 and
    // no roll can alter it.
    HalfPeasantsHalfWorkers(national.Get(i), 100);
    Common(national.Get(i)).Education = 10;
  }
  // Montbrume is Ardenian by nation but held by Volskaya.
  Common(PopMontbrume).Owner = Volskaya;
  Engine->SetCurrentRegion(nullptr);
  EXPECT_EQ(Engine->ChgPopEducationEx({"1", "1", "1", "1", "1", "1", "ALL"}), 0);
  Lines expected;
  for (int32_t i = 0; i < national.Count(); ++i) {
    const int32_t uid = national.Get(i);
    EXPECT_EQ(Common(uid).Education, uid == PopMontbrume ? 10 : 11) << uid;
    // The region held by the other faction must not appear in the report either.
    if (uid != PopMontbrume)
      expected.push_back(Line({"ChgPopEducationEx:", Name(uid), "new (agregated) value: ", "11"}));
  }
  EXPECT_EQ(TakeReport(), expected);
  ASSERT_NE(Engine->SelRegion, nullptr);
  // The selection was empty before the call, so the ALL form itself has set it and leaves it set
  // for the lines that follow.
  EXPECT_EQ(Engine->SelRegion->UID, national.Get(national.Count() - 1));
  EXPECT_EQ(Engine->SelRegion->GetFaction(), Ardenia);
}

// One unknown region does not stop the others: it adds one to the return value and gets its own
// line.
TEST_F(PopulationActionsTest, TheAllFormReportsANationalRegionTheMapDoesNotHave) {
  rulSocialMode = 2;
  // The getter is called before the list is replaced by hand, so whatever it does to
  // NationalRegions on this call cannot disturb the two entries added below.
  Ardenia->GetNationalRegions();
  Ardenia->NationalRegions.Clear();
  Ardenia->NationalRegions.Add(PopValmeuse);
  Ardenia->NationalRegions.Add(999);
  HalfPeasantsHalfWorkers(PopValmeuse, 100);
  Common(PopValmeuse).Militancy = 10;
  // A region outside the prepared list is selected, so that the change of selection checked at the
  // end is visible.
  Select(PopKamenskoy);
  // Valmeuse gains 2 x 50 / 100 twice, which is 2, and goes from 10 to 12; the 1 returned stands
  // for region 999 alone.
  EXPECT_EQ(Engine->ChgPopMilitancyEx({"2", "2", "2", "2", "2", "2", "ALL"}), 1);
  EXPECT_EQ(Common(PopValmeuse).Militancy, 12);
  EXPECT_EQ(TakeReport(), (Lines{Line({"ChgPopMilitancyEx:", Name(PopValmeuse), "new (agregated) value: ", "12"}),
                                 Line({"=> ChgPopMilitancyEx, Unknown Region, UID:", "999"})}));
  // The failed lookup must not have left a new record for 999 behind.
  EXPECT_EQ(Ardenia->Regions->Fetch(999, false), nullptr);
  ASSERT_NE(Engine->SelRegion, nullptr);
  // The unknown region does not clear the selection, which stays on the last region that was
  // found.
  EXPECT_EQ(Engine->SelRegion->UID, PopValmeuse);
}

// A removal larger than the population stops at 0, and a region that ends up empty is reported
// with a different text that also gives its UID.
TEST_F(PopulationActionsTest, PeopleAreAddedToOrRemovedFromTheCurrentRegion) {
  rulSocialMode = 2;
  Select(PopValmeuse);
  const int32_t before = Common(PopValmeuse).GetPopTotal();
  // A fixed seed makes the run repeatable; the total must rise by exactly 100 in any case.
  SetRandSeed(7);
  EXPECT_EQ(Engine->ChgPopulation({"100", "-1", "-1"}), 0);
  const int32_t after = Common(PopValmeuse).GetPopTotal();
  EXPECT_EQ(after, before + 100);
  EXPECT_EQ(TakeReport(),
            Lines{Line({"ChgPopulation:", Name(PopValmeuse), "new population: ", std::to_string(after)})});
  // A region of 300 losing 500 is emptied.
  HalfPeasantsHalfWorkers(PopHautrive, 150);
  Select(PopHautrive);
  // 150 peasants and 150 workers make 300, so taking 500 gives 0 and not -200, and the classes are
  // emptied along with the total.
  EXPECT_EQ(Engine->ChgPopulation({"-500", "-1", "-1"}), 0);
  EXPECT_EQ(Common(PopHautrive).GetPopTotal(), 0);
  EXPECT_EQ(Common(PopHautrive).Peasants, 0);
  EXPECT_EQ(TakeReport(),
            Lines{Line({"ChgPopulation:", std::to_string(PopHautrive), Name(PopHautrive), "has now 0 population."})});
  // Exactly all of them is emptying too.
  HalfPeasantsHalfWorkers(PopHautrive, 150);
  // The region was refilled to 300, so this meets the boundary where nothing is left over. The
  // fourth piece, -1, stands for the current region.
  EXPECT_EQ(Engine->ChgPopulation({"-300", "-1", "-1", "-1"}), 0);
  EXPECT_EQ(TakeReport(),
            Lines{Line({"ChgPopulation:", std::to_string(PopHautrive), Name(PopHautrive), "has now 0 population."})});
}

// An area line needs no selected region, and it skips sea regions without a warning or an error.
TEST_F(PopulationActionsTest, PeopleAddedToAnAreaReachItsLandRegionsOnly) {
  rulSocialMode = 2;
  // The Royal Demesne with a sea of the gulf in it.
  Areas->Get(PopRoyalDemesne)->Add(PopGulfOfVaux);
  const TArea& area = *Areas->Get(PopRoyalDemesne);
  Engine->SetCurrentRegion(nullptr);
  SetRandSeed(11);
  EXPECT_EQ(Engine->ChgPopulation({"100", "2", "3", std::to_string(PopRoyalDemesne)}), 0);
  Lines expected;
  // The expected lines follow the order of the area. The totals are read after the call, so this
  // part checks the order and the texts, not the amounts.
  for (int32_t i = 0; i < area.Count(); ++i) {
    const int32_t uid = area.Get(i);
    if (uid == PopGulfOfVaux) continue;
    expected.push_back(
        Line({"ChgPopulation:", Name(uid), "new population: ", std::to_string(Common(uid).GetPopTotal())}));
  }
  EXPECT_EQ(TakeReport(), expected);
  // Three land regions are expected, so the comparison above cannot pass merely because both lists
  // are empty.
  EXPECT_EQ(expected.size(), 3u);
  EXPECT_EQ(Common(PopGulfOfVaux).GetPopTotal(), 0);
  // With a current region the area still decides.
  Select(PopKamenskoy);
  const int32_t kamenskoy = Common(PopKamenskoy).GetPopTotal();
  // Another region is selected during this call, and its population must stay the same because the
  // fourth piece takes precedence.
  EXPECT_EQ(Engine->ChgPopulation({"100", "2", "3", std::to_string(PopRoyalDemesne)}), 0);
  EXPECT_EQ(Common(PopKamenskoy).GetPopTotal(), kamenskoy);
}

// An amount of 0 is refused as a fault, with the same text as an unreadable amount, ethnic UID or
// religion UID.
TEST_F(PopulationActionsTest, PeopleChangesCountTheirFaults) {
  rulSocialMode = 2;
  Select(PopValmeuse);
  const int32_t before = Common(PopValmeuse).GetPopTotal();
  const std::string amountText =
      "Amount or EthnicUID or ReligionUID is not an integer (wrong alias used) or Amount equals 0.";
  EXPECT_EQ(Engine->ChgPopulation({"0", "1", "1"}), 1);
  EXPECT_EQ(TakeReport(), Lines{Line({"=> ChgPopulation command", amountText})});
  EXPECT_EQ(Engine->ChgPopulation({"5", "eth", "1"}), 1);
  EXPECT_EQ(TakeReport(), Lines{Line({"=> ChgPopulation command", amountText})});
  // The area is read first, and a refused area stops the other readings.
  EXPECT_EQ(Engine->ChgPopulation({"0", "1", "1", "x"}), 1);
  EXPECT_EQ(TakeReport(), Lines{Line({"=> ChgPopulation command", "AreaUID is not an integer"})});
  Engine->SetCurrentRegion(nullptr);
  // Two pieces are one too few, and no region is selected, which makes two faults.
  EXPECT_EQ(Engine->ChgPopulation({"5", "1"}), 2);
  EXPECT_EQ(TakeReport(), (Lines{Line({"=> ChgPopulation command, erroneous number of params, Syntax is: ChgPopulation "
                                       "= Amount; EthnicUID; ReligionUID [;AreaUID]",
                                       "2"}),
                                 Line({"=> ChgPopulation command, no region selected"})}));
  // An area given as -1 means the current region, which must then be there.
  EXPECT_EQ(Engine->ChgPopulation({"5", "1", "1", "-1"}), 1);
  EXPECT_EQ(TakeReport(), Lines{Line({"=> ChgPopulation command, no region selected"})});
  // The population taken at the start is compared last, so it covers all the refused lines above.
  EXPECT_EQ(Common(PopValmeuse).GetPopTotal(), before);
}

// An unknown area stops the whole line, while an unknown region inside a known area only costs its
// own share.
TEST_F(PopulationActionsTest, AnAreaOrRegionTheMapDoesNotHaveIsAnErrorLine) {
  rulSocialMode = 2;
  Select(PopValmeuse);
  const int32_t valmeuse = Common(PopValmeuse).GetPopTotal();
  // A number that names no area changes no one, not even the current region.
  for (const std::string areaText : {"99", "-2"}) {
    SCOPED_TRACE(areaText);
    // 99 is no area of the map. -2 is unknown too: of the negative numbers tried here, only -1
    // means the current region.
    EXPECT_EQ(Engine->ChgPopulation({"100", "-1", "-1", areaText}), 1);
    EXPECT_EQ(TakeReport(), Lines{Line({"=> ChgPopulation, Unknown Area, UID:", areaText})});
    EXPECT_EQ(Common(PopValmeuse).GetPopTotal(), valmeuse);
  }
  // A region UID beyond the map in an area is reported; the others still change.
  Areas->Get(PopRoyalDemesne)->Add(999);
  SetRandSeed(3);
  EXPECT_EQ(Engine->ChgPopulation({"100", "-1", "-1", std::to_string(PopRoyalDemesne)}), 1);
  const Lines report = TakeReport();
  // Three lines for the land regions and one for the error; the size must hold before index 3 is
  // read.
  ASSERT_EQ(report.size(), 4u);
  EXPECT_EQ(report[3], Line({"=> ChgPopulation, Unknown Region, UID:", "999"}));
  // Each region gets the full amount: Valmeuse gains 100, not a third of it.
  EXPECT_EQ(Common(PopValmeuse).GetPopTotal(), valmeuse + 100);
}

// The population keyword under Conditions must have no effect, while those under Actions run in
// order, each on the result of the one before.
TEST_F(PopulationActionsTest, AnEventScriptChangesThePopulationInItsActionsOnly) {
  rulSocialMode = 2;
  HalfPeasantsHalfWorkers(PopValmeuse, 500);
  Common(PopValmeuse).Contentment = 40;
  Common(PopValmeuse).Militancy = 30;
  // The script starts without a faction and has to select its own before it selects the region.
  Engine->SelFaction = nullptr;
  // Contentment goes from 40 to 250, cut to 100, and then the peasants' weight of -4 at a share of
  // a half takes off 2, which leaves 98. Being a whole number, this needs no roll. Militancy goes
  // from 30 to 25.
  Engine->ScriptLines = {"StartEvent = Unrest|1|0|NULL|NULL|NULL|NULL",
                         "Conditions",
                         "PopContentPerc = 10",
                         "Actions",
                         "SelectFaction = ARD",
                         "SelectRegion = 1",
                         "PopContentPerc = 250",
                         "ChgPopMilitancy = -5",
                         "ChgPopContentEx = 0;-4;0;0;0;0",
                         "EndEvent"};
  EXPECT_EQ(Engine->Parse(ScriptReportBase), 0);
  EXPECT_EQ(Common(PopValmeuse).Contentment, 98);
  EXPECT_EQ(Common(PopValmeuse).Militancy, 25);
  const Lines& report = Engine->Report;
  // Only the end of a line is compared, because the report puts its own text in front of the
  // message.
  auto has = [&](const std::string& suffix) {
    for (const std::string& line : report)
      if (line.size() >= suffix.size() && line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0)
        return true;
    return false;
  };
  EXPECT_TRUE(has(" SetPopContentment " + Name(PopValmeuse) + " set to 250"));
  // The two blanks are intended: one ends the piece "new value: " and the other joins it to the
  // number.
  EXPECT_TRUE(has(" ChgPopMilitancy: " + Name(PopValmeuse) + " new value:  25"));
  // The shorter keyword runs the contentment handler, with its texts.
  EXPECT_TRUE(has(" ChgPopContentmentEx: " + Name(PopValmeuse) + " new (agregated) value:  98"));
  // This value occurs only under Conditions, so a line ending this way would mean that the keyword
  // was run there.
  EXPECT_FALSE(has(" set to 10"));
}

}  // namespace
}  // namespace tolk::testing
