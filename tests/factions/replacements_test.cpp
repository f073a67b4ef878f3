// Tests of a faction's replacements: the counters and their bounds, bad families, own models, the maximum pools and
// the power totals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/assets.h"
#include "military_fixture.h"
#include "settings/settings.h"

namespace tolk::testing {
namespace {

using ReplacementsTest = MilitaryTest;

TEST_F(ReplacementsTest, CountersStayWithinZeroAndTheCapWhateverTheChange) {
  struct Case {
    int32_t start, delta, result;
  };
  for (const Case& c : std::vector<Case>{{0, 5, 5},
                                         {998, 1, 999},
                                         {998, 2, 999},
                                         {1, -1, 0},
                                         {1, -2, 0},
                                         {500, std::numeric_limits<int32_t>::max(), 999},
                                         {500, std::numeric_limits<int32_t>::min(), 0}}) {
    SCOPED_TRACE(std::to_string(c.start) + " + " + std::to_string(c.delta));
    Ard->SetRemplNumber("ARD", 21, c.start, true);
    Ard->ChangeRemplNumber("ARD", 21, c.delta, true);
    EXPECT_EQ(Ard->GetRemplNumber("ARD", 21, true), c.result);
  }
  Ard->SetRemplNumber("ARD", 21, 1000, true);
  EXPECT_EQ(Ard->GetRemplNumber("ARD", 21, true), 999);
  Ard->SetRemplNumber("ARD", 21, -1, true);
  EXPECT_EQ(Ard->GetRemplNumber("ARD", 21, true), 0);
  EXPECT_EQ(Ard->GetRemplNumber("VOL", 21, true), 0);   // no such pool
  EXPECT_EQ(Ard->GetRemplNumber("ARD", 21, false), 0);  // the maximum pools are apart
}

TEST_F(ReplacementsTest, AFamilyOutsideTheTableIsAnErrorLineAndChangesNothing) {
  Ard->SetRemplNumber("ARD", 199, 4, true);
  const int criticalBefore = CountLogLines("[Critical ]");
  for (int32_t family : {-1, 200}) {
    SCOPED_TRACE(family);
    EXPECT_EQ(Ard->GetRemplNumber("ARD", family, true), 0);
    Ard->SetRemplNumber("ARD", family, 7, true);
    Ard->ChangeRemplNumber("ARD", family, 7, true);
  }
  EXPECT_EQ(Ard->GetRemplNumber("ARD", 199, true), 4);
  EXPECT_EQ(Ard->CountRemplEntries(true), 1);
  EXPECT_EQ(CountLogLinesWith({"[Error    ]", "TFaction.GetRemplNumber", "Erroneous model family:"}), 2);
  EXPECT_EQ(CountLogLinesWith({"[Error    ]", "TFaction.SetRemplNumber", "Erroneous model family:"}), 2);
  EXPECT_EQ(CountLogLinesWith({"[Error    ]", "TFaction.ChangeRemplNumber", "Erroneous family:"}), 2);
  EXPECT_EQ(CountLogLines("[Critical ]"), criticalBefore);
}

TEST_F(ReplacementsTest, EntriesAreReadPoolByPoolAndFamiliesAscending) {
  Ard->SetRemplNumber("ARD", 30, 3, true);
  Ard->SetRemplNumber("ARD", 21, 2, true);
  Ard->SetRemplNumber("VOL", 5, 9, true);
  EXPECT_EQ(Ard->CountRemplEntries(true), 3);
  struct Case {
    int32_t index;
    std::string tag;
    int32_t value, family;
  };
  for (const Case& c : std::vector<Case>{{0, "ARD", 2, 21}, {1, "ARD", 3, 30}, {2, "VOL", 9, 5}, {7, "VOL", 9, 5}}) {
    std::string tag;
    int32_t value = 0, family = 0;
    EXPECT_TRUE(Ard->GetRemplEntry(c.index, tag, true, value, family));
    EXPECT_EQ(tag, c.tag);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(family, c.family);
  }
}

TEST_F(ReplacementsTest, ShipFamiliesAreOwnModelsOnlyWhenShipsUseReplacements) {
  struct Case {
    int32_t family;
    bool ships, own;
  };
  for (const Case& c : std::vector<Case>{{91, false, true},
                                         {92, false, false},
                                         {98, false, false},
                                         {99, false, true},
                                         {100, false, false},
                                         {101, false, true},
                                         {92, true, true},
                                         {100, true, true},
                                         {0, true, false}}) {
    SCOPED_TRACE(std::to_string(c.family) + (c.ships ? " ships" : ""));
    rulShipsUseRepl = c.ships;
    TModel model;
    model.Family = c.family;
    model.NationTag = "ARD";
    EXPECT_EQ(Ard->IsOwnRemplModel(model), c.own);
    model.NationTag = "VOL";
    EXPECT_FALSE(Ard->IsOwnRemplModel(model));
  }
}

TEST_F(ReplacementsTest, MaximumPoolsComeFromTheDefinitionsAndForeignElementsOfTheUnits) {
  TGroup* stack = Stack(*Ard, HomeRegion, "Corps", {BrigadeDef, BrigadeDef, SquadronDef, StrayDef});
  // A Volskayan element in an Ardenian brigade is not the faction's own.
  stack->GetUnit(0)->CreateSubUnits(Grenadier, 1, -1, -1, "_genName");
  Ard->CalcAllMaxRempls();
  EXPECT_EQ(Ard->GetRemplNumber("ARD", 21, false), 6);
  EXPECT_EQ(Ard->GetRemplNumber("ARD", 92, false), 0);  // ships keep no replacements
  EXPECT_EQ(Ard->GetRemplNumber("VOL", 22, false), 0);
  EXPECT_EQ(CountLogLinesWith({"TFaction.CalcMaxRempls.AddRPLs", "Erroneous Family"}), 1);
  EXPECT_EQ(Ard->GetMaxRemplNames(), "ARD|");
  rulShipsUseRepl = true;
  Ard->CalcAllMaxRempls();
  EXPECT_EQ(Ard->GetRemplNumber("ARD", 92, false), 2);
  EXPECT_EQ(Ard->GetRemplNumber("ARD", 21, false), 6);
}

// Each walk over the units asks every model against the native tag the faction has then, and a model's answer
// follows the model asked: elements of the faction's own model and of a foreign one alternate in a unit, and the
// same stack is walked again under other native tags.
TEST_F(ReplacementsTest, MaximumPoolsAskEachModelInTurnAgainstTheNativeTagOfTheWalk) {
  TGroup* stack = Stack(*Ard, HomeRegion, "Corps", {GrenadierDef, BrigadeDef});
  TUnit* grenadiers = stack->GetUnit(0);
  for (const int32_t model : {Infantry, Grenadier, Infantry}) grenadiers->CreateSubUnits(model, 1, -1, -1, "_genName");
  std::string& nativeTag = FactionDefs->Get(0)->NativeTag;
  struct Case {
    std::string tag;
    int32_t ardenian, volskayan;
  };
  // The brigade's definition gives three Ardenian elements; the battalion's gives two Volskayan ones and, where its
  // definition is not the faction's own nation, each of its two Ardenian elements one more.
  for (const Case& c : std::vector<Case>{{"ARD", 5, 0}, {"VOL", 0, 2}, {"ARD VOL", 5, 2}, {"MAR", 0, 0}, {"ARD", 5, 0}}) {
    SCOPED_TRACE(c.tag);
    nativeTag = c.tag;
    Ard->CalcAllMaxRempls();
    EXPECT_EQ(Ard->GetRemplNumber("ARD", 21, false), c.ardenian);
    EXPECT_EQ(Ard->GetRemplNumber("VOL", 22, false), c.volskayan);
    EXPECT_EQ(Ard->CountRemplEntries(false), (c.ardenian > 0 ? 1 : 0) + (c.volskayan > 0 ? 1 : 0));
  }
  nativeTag = "ARD";
}

TEST_F(ReplacementsTest, MissingHitsAreCountedPerNationAndFamilyOverUnitsWithoutHaltedElements) {
  TGroup* corps = Stack(*Ard, HomeRegion, "Corps", {BrigadeDef, BrigadeDef, GrenadierDef});
  TGroup* fleet = Stack(*Ard, CoastRegion, "Fleet", {SquadronDef}, NavalKind);
  corps->GetUnit(0)->GetSubUnit(0)->SetHits(4);
  corps->GetUnit(0)->GetSubUnit(1)->SetHits(9);
  corps->GetUnit(0)->GetSubUnit(2)->SetHits(10);  // whole: nothing missing
  corps->GetUnit(1)->GetSubUnit(0)->SetHits(1);   // its unit is being refitted: not counted
  corps->GetUnit(1)->GetSubUnit(2)->Halted = 1;
  corps->GetUnit(2)->GetSubUnit(0)->SetHits(7);   // a Volskayan element
  fleet->GetUnit(0)->GetSubUnit(1)->SetHits(5);
  const auto read = [](const std::vector<std::pair<std::string, TDoubleList>>& list) {
    std::vector<std::string> text;
    for (const auto& [nation, families] : list) text.push_back(nation + ":" + families.Serialize());
    return text;
  };
  struct Case {
    std::string nations;
    std::vector<std::string> missing;
  };
  for (const Case& c : std::vector<Case>{{"ARD", {"ARD:21|7|92|3|"}},
                                         {"VOL ARD", {"ARD:21|7|92|3|", "VOL:22|3|"}},
                                         {"VOL", {"VOL:22|3|"}},
                                         {"MAR", {}}}) {
    SCOPED_TRACE(c.nations);
    EXPECT_EQ(read(Ard->GetMissingHitsList(c.nations)), c.missing);
  }
}

TEST_F(ReplacementsTest, AReplacementCostsTheAverageOfThePresentAndTheMissingElementsAndIsCachedForTheTurn) {
  TModel& infantry = *Models->Get(Infantry);
  TModel& musketeers = *Models->Get(OldInfantry);
  infantry.Cost.Money = 100;
  infantry.Cost.Goods = 8;
  infantry.Cost.Days = 30;
  infantry.Cost.Inflation = -95;
  musketeers.Cost.Money = 60;
  musketeers.Cost.Goods = 4;
  musketeers.Cost.Days = 20;
  musketeers.Cost.Inflation = -95;
  TGroup* corps = Stack(*Ard, HomeRegion, "Corps", {BrigadeDef, OldBrigadeDef});
  TAssetsRec cost;
  // The unit list is only read, not built, without the rebuild flag.
  Ard->GetRemplCost("ARD", 21, false, cost);
  EXPECT_TRUE(IsZeroCost(cost));
  EXPECT_TRUE(Ard->RemplCostCache.Lists()[0].empty());

  // Every element present: 3 x 100 and 2 x 60 over 5, the build days summed and not averaged.
  Ard->GetRemplCost("ARD", 21, true, cost);
  EXPECT_EQ(cost.Money, 84);
  EXPECT_EQ(cost.Goods, 6);  // 32 / 5 = 6.4
  EXPECT_EQ(cost.Days, 130);
  EXPECT_EQ(cost.Inflation, -90);  // never below the floor of the stock
  ASSERT_EQ(Ard->RemplCostCache.Lists()[0].size(), 1u);

  // The cached cost holds for the turn, whatever the model costs do.
  infantry.Cost.Money = 1000;
  Ard->GetRemplCost("ARD", 21, false, cost);
  EXPECT_EQ(cost.Money, 84);
  Ard->ClearRemplCostCache();
  Ard->GetRemplCost("ARD", 21, true, cost);
  EXPECT_EQ(cost.Money, 624);  // (3000 + 120) / 5

  // One element of the brigade lost: present (2000 + 120) / 4 = 530, missing 1000; their mean.
  Ard->RemoveSubUnit(corps->GetUnit(0)->GetSubUnit(2));
  Ard->ClearRemplCostCache();
  Ard->GetRemplCost("ARD", 21, true, cost);
  EXPECT_EQ(cost.Money, 765);
  EXPECT_EQ(cost.Inflation, -90);

  // A family nobody fields nor lacks costs nothing and is not cached.
  Ard->ClearRemplCostCache();
  Ard->GetRemplCost("ARD", 30, true, cost);
  EXPECT_TRUE(IsZeroCost(cost));
  EXPECT_TRUE(Ard->RemplCostCache.Lists()[0].empty());
}

TEST_F(ReplacementsTest, PowerTotalsFollowTheDomainOfEachUnitsDefinition) {
  TGroup* corps = Stack(*Ard, HomeRegion, "Corps", {BrigadeDef, BrigadeDef});
  TGroup* fleet = Stack(*Ard, CoastRegion, "Fleet", {SquadronDef}, NavalKind);
  Ard->CalcPowerValues();
  const int32_t land = corps->GetUnit(0)->GetPower() + corps->GetUnit(1)->GetPower();
  const int32_t naval = fleet->GetUnit(0)->GetPower();
  EXPECT_GT(land, 0);
  EXPECT_EQ(Ard->PowerTotals[0], land);
  EXPECT_EQ(Ard->PowerTotals[1], naval);
  EXPECT_EQ(Ard->PowerTotals[2], land);
  EXPECT_EQ(Ard->PowerTotals[3], 0);
  EXPECT_EQ(Ard->PowerTotals[4], naval);
}

// The totals sum each unit's power as it has it alone, over stacks with units of one definition in one place and in
// another; and a second walk after the elements changed sums the powers they have then, none taken from the first.
TEST_F(ReplacementsTest, PowerTotalsSumEachUnitsOwnPowerWalkAfterWalk) {
  TGroup* corps = Stack(*Ard, HomeRegion, "Corps", {BrigadeDef, BrigadeDef});
  TGroup* hills = Stack(*Ard, HillsRegion, "Hill Corps", {BrigadeDef});
  corps->GetUnit(1)->GetSubUnit(0)->Hits = 3;
  const auto landAlone = [&] {
    int32_t sum = 0;
    for (const TGroup* stack : {corps, hills})
      for (int32_t i = 0; i < stack->Count(); ++i) sum += stack->GetUnit(i)->GetPower();
    return sum;
  };
  Ard->CalcPowerValues();
  const int32_t before = landAlone();
  EXPECT_GT(before, 0);
  EXPECT_EQ(Ard->PowerTotals[0], before);
  Models->Get(Infantry)->Assault += 30;
  Ard->CalcPowerValues();
  EXPECT_GT(landAlone(), before);
  EXPECT_EQ(Ard->PowerTotals[0], landAlone());
  Models->Get(Infantry)->Assault -= 30;
}

// Totals already found are kept as they are (a file of a set written after
// the first, from units that have not changed), while a unit of no known
// domain is reported by every call, as by the call that found them.
TEST_F(ReplacementsTest, KnownPowerTotalsAreKeptAndAUnitOfNoDomainIsReportedEitherWay) {
  TGroup* corps = Stack(*Ard, HomeRegion, "Corps", {BrigadeDef});
  Stack(*Ard, HillsRegion, "Strays", {StrayDef});
  Models->Get(Stray)->Domain = 9;
  const auto reports = [] { return CountLogLinesWith({"TFaction.CalcPowerValues", "Domain not properly set for"}); };
  const int before = reports();
  Ard->CalcPowerValues();
  const auto found = Ard->PowerTotals;
  EXPECT_GT(found[0], 0);
  EXPECT_EQ(reports(), before + 1);

  TUnit* added = corps->CreateUnit(BrigadeDef, -2, 2, "Second brigade");
  added->CreateSubUnitsFromDef(-1, -1, -1, 0);
  Ard->CalcPowerValues(true);
  EXPECT_EQ(Ard->PowerTotals, found);
  EXPECT_EQ(reports(), before + 2);
  Ard->CalcPowerValues();
  EXPECT_GT(Ard->PowerTotals[0], found[0]);
  EXPECT_EQ(reports(), before + 3);
}

// The powers worked out for the totals are noted unit by unit, and the
// faction's block writes them as the units' power tags. The notes hold for
// one writing only: a unit weakened between two writings has the power it
// has at each, in its tag as in the totals.
TEST_F(ReplacementsTest, TheUnitsPowersFoundForTheTotalsAreTheOnesTheirBlocksWrite) {
  TGroup* corps = Stack(*Ard, HomeRegion, "Corps", {BrigadeDef, BrigadeDef});
  TUnit* first = corps->GetUnit(0);
  TUnit* second = corps->GetUnit(1);
  TUnitPowers noted;
  Ard->CalcPowerValues(false, &noted);
  for (const TUnit* unit : {first, second}) {
    int32_t power = -1;
    EXPECT_TRUE(noted.Find(*unit, power));
    EXPECT_EQ(power, unit->GetPower());
  }
  TUnitPowers none;
  Ard->CalcPowerValues(true, &none);
  int32_t power = -1;
  EXPECT_FALSE(none.Find(*first, power)) << "known totals work out no power";

  const auto tagOf = [](const TUnit& unit) { return "#CbtPower#" + std::to_string(unit.GetPower()) + "#CbtPower#"; };
  const TFactionBlockContext context;
  TextLines lines;
  ASSERT_TRUE(Ard->Serialize(lines, context));
  const int32_t strongTotal = Ard->PowerTotals[0];
  const std::string strongTag = tagOf(*second);
  EXPECT_EQ(second->PowerTag, strongTag);

  for (int32_t i = 0; i < second->Count(); ++i) second->GetSubUnit(i)->Hits = 1;
  ASSERT_NE(tagOf(*second), strongTag) << "the power must fall for the test to mean anything";
  ASSERT_TRUE(Ard->Serialize(lines, context));
  EXPECT_EQ(first->PowerTag, tagOf(*first));
  EXPECT_EQ(second->PowerTag, tagOf(*second));
  EXPECT_EQ(Ard->PowerTotals[0], first->GetPower() + second->GetPower());
  EXPECT_LT(Ard->PowerTotals[0], strongTotal);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "    " + tagOf(*second)), lines.end());
}

}  // namespace
}  // namespace tolk::testing
