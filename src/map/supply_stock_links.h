// The calls the regional supply stock rules make into the factions, the weather and the stacks, gathered in one place.
#pragma once
#include <cstdint>
#include <functional>

namespace tolk {

class TFaction;
class TGroup;

namespace supply_stock_links {

// Each answers as a game without that collaborator would: no scorched-earth
// parameters, no faction modifier, fair weather.

// The first two of the faction's capture-of-supply parameters: the percentage
// of captured stocks it destroys, and the chance in percent that it pillages
// the region it loses.
int32_t FactionSupplyLossPercent(const TFaction& faction);
int32_t FactionPillageChance(const TFaction& faction);
// The faction's modifier value of a row, without scope.
int32_t FactionModifier(const TFaction& faction, int32_t row);
// The harshness (0 fair, 1 harsh, 2 very harsh) of the region's current weather.
int32_t RegionHarshness(int32_t regionUID);
// The stack's evasion value.
int32_t StackEvasionValue(const TGroup& group);

// Stand-ins that tests put in place of the calls above, one per call.
struct TSupplyStockLinkOverrides {
  std::function<int32_t(const TFaction&)> FactionSupplyLossPercent;
  std::function<int32_t(const TFaction&)> FactionPillageChance;
  std::function<int32_t(const TFaction&, int32_t)> FactionModifier;
  std::function<int32_t(int32_t)> RegionHarshness;
  std::function<int32_t(const TGroup&)> StackEvasionValue;
};

// Puts the stand-ins in place until the next call; nullptr takes them away.
// The table must outlive its use.
void SetSupplyStockLinkOverrides(const TSupplyStockLinkOverrides* overrides);

}  // namespace supply_stock_links
}  // namespace tolk
