// Tests of a faction's replacements: the counters and their bounds, bad families, own models, the maximum pools and
// the power totals.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace tolk::testing
