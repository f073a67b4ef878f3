// Tests of the demo mod's population data: its option files' population tables read whole and shaped as a designer means them, and the scenario's regions and nations ready for the social rules.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "core/keyed_lists.h"
#include "definitions/merchandise.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"
#include "settings/settings_families.h"
#include "settings/settings_loader.h"

namespace tolk {
namespace {

using testing::CountLogLines;
using testing::DemoFileLines;

constexpr int32_t SocietyGroup = 6;
constexpr int32_t NationalColumn = 5;
constexpr int32_t Foods = 0, Luxuries = 2;

// The mean behaviour level a row of weights draws (weight i is level i - 2).
double MeanBehaviourLevel(const std::array<int32_t, 10>& weights) {
  double sum = 0, total = 0;
  for (int32_t i = 0; i < 10; ++i) {
    sum += weights[static_cast<size_t>(i)] * (i - 2.0);
    total += weights[static_cast<size_t>(i)];
  }
  return total > 0 ? sum / total : 0;
}

int32_t ShareTotal(const TDoubleList& shares) {
  int32_t total = 0;
  for (int32_t i = 0; i < shares.Count(); ++i) total += shares.Values().Get(i);
  return total;
}

class DemoPopulationDataTest : public testing::DemoGameTest {
 protected:
  DemoPopulationDataTest() { LoadSettings(Mod + "Settings"); }
};

// A row of a table is read only when it holds exactly its number of fields;
// a row cut short would be left at zeros without a word. Every row must
// therefore hold something, and the tables must say what the demo means.
TEST_F(DemoPopulationDataTest, TheOptionFilesPopulationTablesAreReadWholeAndShapedAsMeant) {
  EXPECT_EQ(rulSocialMode, 2);
  EXPECT_EQ(rulEconomyMode, 2);
  EXPECT_EQ(rulCommerceMode, 2);

  for (int32_t k = 0; k < 6; ++k) {
    SCOPED_TRACE("class " + std::to_string(k));
    // Every class eats, in the homeland at least.
    EXPECT_GT(PopNeedsGoodsMatrix[k][Foods][NationalColumn], 0);
    for (int32_t kind = 0; kind < 3; ++kind) {
      // The colonies buy less than the homeland: more people make a unit.
      const int32_t home = PopNeedsGoodsMatrix[k][kind][NationalColumn];
      for (int32_t column = 0; column < NationalColumn; ++column) {
        const int32_t there = PopNeedsGoodsMatrix[k][kind][column];
        if (there > 0) {
          EXPECT_GE(there, home) << "kind " << kind << " column " << column;
        }
      }
    }
    bool anyTaxEffect = false;
    for (int32_t tax = 0; tax < 6; ++tax) {
      // A heavier tax never pleases more than a lighter one.
      EXPECT_LE(PopContentTaxMatrix[k][0][tax], PopContentTaxMatrix[k][1][tax]) << "tax " << tax;
      EXPECT_LE(PopContentTaxMatrix[k][1][tax], PopContentTaxMatrix[k][2][tax]) << "tax " << tax;
      anyTaxEffect = anyTaxEffect || PopContentTaxMatrix[k][2][tax] != 0;
    }
    EXPECT_TRUE(anyTaxEffect);
  }
  // Only the well-to-do buy luxuries in numbers; the serviles buy none.
  EXPECT_EQ(PopNeedsGoodsMatrix[0][Luxuries][NationalColumn], 0);
  EXPECT_GT(PopNeedsGoodsMatrix[5][Luxuries][NationalColumn], 0);

  // Calm at high contentment, riots and revolts at low: the mean level drawn
  // falls from each band of contentment to the next.
  for (int32_t n = 0; n < 21; ++n) {
    SCOPED_TRACE("behaviour row " + std::to_string(n));
    int32_t total = 0;
    for (const int32_t weight : PopBehaviorMatrix[static_cast<size_t>(n)]) total += weight;
    EXPECT_GT(total, 0);
    if (n > 0) {
      EXPECT_LT(MeanBehaviourLevel(PopBehaviorMatrix[static_cast<size_t>(n)]),
                MeanBehaviourLevel(PopBehaviorMatrix[static_cast<size_t>(n - 1)]));
    }
  }
  EXPECT_GE(MeanBehaviourLevel(PopBehaviorMatrix[0]), 4) << "the most discontent riot";
  EXPECT_LT(MeanBehaviourLevel(PopBehaviorMatrix[20]), 0) << "the most content are enthusiastic";

  // Every city level up to the highest has a threshold above the one below:
  // a missing one reads as 0, which every region reaches.
  ASSERT_GT(static_cast<int32_t>(CityPop.size()), stcCityMaxLevel);
  for (int32_t level = 1; level <= stcCityMaxLevel; ++level)
    EXPECT_GT(CityPop[static_cast<size_t>(level)], level == 1 ? 0 : CityPop[static_cast<size_t>(level - 1)])
        << "level " << level;
}

TEST_F(DemoPopulationDataTest, TheScenariosRegionsAndNationsAreReadyForTheSocialRules) {
  TGameSim& game = CreateGameSim();
  game.DataType = DataTypeScenario;
  game.GameFile = Mod + "Scens\\Demo.scn";
  TextLines lines = DemoFileLines("Scens\\Demo.scn");
  ASSERT_TRUE(game.UnSerialize(lines));
  ASSERT_NE(game.RegionCmns, nullptr);

  int32_t land = 0;
  for (int32_t uid = 0; uid < RegionDefs->Count(); ++uid) {
    if (RegionDefs->IsWaterRegion(uid)) continue;
    const TRegionCmn& common = *game.RegionCmns->Get(uid);
    SCOPED_TRACE(common.Name);
    ++land;
    EXPECT_GT(common.PopTotal, 0);
    EXPECT_GT(common.Peasants, 0);
    EXPECT_GT(common.Aristocrats, 0);
    EXPECT_EQ(ShareTotal(common.Religions), 100);
    EXPECT_EQ(ShareTotal(common.Ethnics), 100);
    // A region that founds a city names it after its planned name.
    EXPECT_FALSE(common.PlannedCityName.empty());
    EXPECT_NE(common.PlannedCityName, "NULL");
  }
  EXPECT_GT(land, 20);

  for (const char* tag : {"ARD", "VOL", "MAR"}) {
    SCOPED_TRACE(tag);
    TFaction* faction = game.FindFactionByTag(tag);
    ASSERT_NE(faction, nullptr);
    // One capital, a city in the homeland.
    ASSERT_EQ(faction->CapitalRegions.Count(), 1);
    const int32_t capital = faction->CapitalRegions.Keys().Get(0);
    EXPECT_GE(faction->BaseNationalRegions.IndexOf(capital), 0);
    EXPECT_NE(game.RegionCmns->GetCity(capital), nullptr);
    // The homeland is the faction's own land.
    for (int32_t i = 0; i < faction->BaseNationalRegions.Count(); ++i)
      EXPECT_EQ(game.RegionCmns->Get(faction->BaseNationalRegions.Get(i))->LegitOwnerUID, faction->UID);
    EXPECT_GE(faction->ModifierGroups.IndexOf(SocietyGroup), 0);
    // Foods, goods and luxuries in stock for the population to buy.
    bool kinds[3] = {false, false, false};
    for (int32_t i = 0; i < faction->Resources.Count(); ++i) {
      const TMerchandise* merchandise = game.Merchandises->Get(faction->Resources.Keys().Get(i));
      ASSERT_NE(merchandise, nullptr);
      if (merchandise->Kind >= 0 && merchandise->Kind < 3 && faction->Resources.Values().Get(i) > 0)
        kinds[merchandise->Kind] = true;
    }
    EXPECT_TRUE(kinds[0] && kinds[1] && kinds[2]);
    // Each tax but the income tax of total war has its rate.
    for (const int32_t tax : {0, 1, 2, 3, 5}) EXPECT_GT(faction->Taxes.GetValue(tax), 0) << "tax " << tax;
  }
  EXPECT_EQ(CountLogLines("[Critical"), 0);
}

}  // namespace
}  // namespace tolk
