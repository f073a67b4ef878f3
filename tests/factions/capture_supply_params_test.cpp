// A faction's capture-of-supply values, as the rules of captured stocks and structures ask for them: the five
// numbers of its scorched-earth settings, all 0 while fewer than five are written.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "factions/faction.h"
#include "map/region_rule_links.h"
#include "map/supply_stock_links.h"
#include "military_fixture.h"

namespace tolk::testing {
namespace {

using CaptureSupplyParamsTest = MilitaryTest;

// What the rules read: the share of stocks lost, the pillage chance, and the burn chances of depots, forts and
// villages.
std::vector<int32_t> CaptureSupplyParamsAsRead(const TFaction& faction) {
  return {supply_stock_links::FactionSupplyLossPercent(faction), supply_stock_links::FactionPillageChance(faction),
          region_rule_links::FactionDepotBurnChance(faction), region_rule_links::FactionFortBurnChance(faction),
          region_rule_links::FactionVillageBurnChance(faction)};
}

TEST_F(CaptureSupplyParamsTest, TheRulesReadTheFiveScorchedEarthValuesOnlyWhenAllAreSet) {
  struct Case {
    std::string text;
    std::vector<int32_t> read;
  };
  for (const Case& c : std::vector<Case>{
           {"30|20|10|5|1|Scorched1|Scorched2|Scorched3|Scorched4", {30, 20, 10, 5, 1}},
           {"100|0|100|0|100", {100, 0, 100, 0, 100}},
           {"30|20|10|5", {0, 0, 0, 0, 0}},
           {"", {0, 0, 0, 0, 0}},
       }) {
    SCOPED_TRACE(c.text);
    Ard->TextSlots[TFaction::TextScorchedEarth] = c.text;
    EXPECT_EQ(CaptureSupplyParamsAsRead(*Ard), c.read);
  }
  // As the script sets them.
  Ard->SetScorchEarthInfos(40, 30, 20, 10, 0);
  EXPECT_EQ(CaptureSupplyParamsAsRead(*Ard), (std::vector<int32_t>{40, 30, 20, 10, 0}));
  EXPECT_EQ(CaptureSupplyParamsAsRead(*Vol), (std::vector<int32_t>{0, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace tolk::testing
