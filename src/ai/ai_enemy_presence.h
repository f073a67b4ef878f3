// Whether an enemy stack of a kind stands in a region, as the region commons' pick of one answers it, kept for the
// regions where the pick found none.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/log.h"
#include "core/random.h"
#include "map/region_common.h"

namespace tolk {

// Made for one walk that moves no stack and changes no relation. A pick that found no enemy drew no die and wrote no
// line: asked again within the walk, it would walk the region's stacks to find none again, so the region's answer is
// kept. A pick that found one drew a die for it, and is asked again each time, as is a region past the map or one
// whose ask wrote a line.
class TEnemyPresence {
 public:
  TEnemyPresence(const TRegionCmns* commons, int32_t regionCount, int32_t kind)
      : commons_(commons), kind_(kind), clear_(static_cast<size_t>(std::max(0, regionCount)), 0) {}

  bool In(int32_t factionUID, int32_t regionUID) {
    if (!commons_) return false;
    const bool keepable = regionUID >= 0 && static_cast<size_t>(regionUID) < clear_.size();
    if (keepable && clear_[static_cast<size_t>(regionUID)]) return false;
    const uint32_t seed = GameRandom().Seed;
    const uint64_t lines = LogLinesAdded;
    if (commons_->PickEnemyGroup(factionUID, regionUID, kind_)) return true;
    if (keepable && GameRandom().Seed == seed && LogLinesAdded == lines) clear_[static_cast<size_t>(regionUID)] = 1;
    return false;
  }

 private:
  const TRegionCmns* commons_;
  int32_t kind_;
  std::vector<char> clear_;
};

}  // namespace tolk
