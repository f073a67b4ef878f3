// The walk of a game's active map hazards for one stack's region, apart from the game so that it can be tested.
#pragma once
#include <cstdint>
#include <functional>

namespace tolk {

class TMapAlea;
class TMapAleas;

// Walks the hazards in list order and calls apply for every switched-on one
// whose area holds the region. An area outside 0 .. areaCount - 1 is logged
// and ends the walk. Answers how many hazards were applied.
int32_t ApplyRegionHazards(const TMapAleas& hazards, int32_t areaCount,
                           const std::function<bool(int32_t areaUID)>& areaHoldsRegion,
                           const std::function<void(TMapAlea& hazard)>& apply);

}  // namespace tolk
