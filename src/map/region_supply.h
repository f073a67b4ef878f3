// The two rules of regional supply that decide a percentage from plain numbers, apart from the region state so that they can be tested.
#pragma once
#include <cstdint>

namespace tolk {

// The percentage of a captured region's stocks the capturing stack keeps:
// ten per point of its evasion value, at most 100, lowered by the loser's
// supply-loss percentage through a die of half that percentage. Draws the
// die only when it has at least one side.
int32_t CaptureKeptPercent(int32_t evasionValue, int32_t supplyLossPercent);

// The percentage by which a faction's stacks in a region lose supply when the
// region's friendly stocks exceed its storage limit, from the limit, the
// friendly stocks, the faction's own stocks, and whether the faction plays at
// difficulty level 0.
int32_t SupplyDecayPercent(int64_t storageLimit, int64_t friendlyStocks, int64_t ownedStocks, bool lowestDifficulty);

}  // namespace tolk
