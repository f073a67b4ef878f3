// The values of a faction's own units over lists of regions, summed as the region commons sum them but with each
// unit's power worked out once for all the lists of a set-up.
#pragma once
#include <array>
#include <cstdint>
#include <unordered_map>

#include "map/region_common.h"

namespace tolk {

class TIntList;
class TUnit;
struct TPowerScope;

// The powers of units asked by walks that change no unit, element, stack or faction in between. A power whose
// working-out wrote a log line is not kept, so that every walk that meets the unit asks it again and writes the
// line again, as it did when each walk asked every power.
class TOwnUnitPowers final : public TUnitPowerSource {
 public:
  int32_t Of(const TUnit& unit, TPowerScope& scope) override;

 private:
  std::unordered_map<const TUnit*, int32_t> known_;
};

// The faction's own units of a kind over the open regions of the list, as TRegionCmns::GetFactionUnitsValueInArea
// sums them: a locked unit counts with the percentage of its lock turns (1 to 4, any other count the fifth), the
// total kept within the 32-bit range. The powers come from the memo, which keeps those it works out.
int32_t OwnUnitsValue(const TRegionCmns& commons, const TIntList& regions, int32_t factionUID, int32_t unitKind,
                      const std::array<int32_t, 5>& lockPcts, TOwnUnitPowers& powers);

}  // namespace tolk
