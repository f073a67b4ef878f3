// Whether an area lists a region, remembered over a walk that changes no area's list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/log.h"
#include "map/areas.h"

namespace tolk {

// The areas' region lists are searched from end to end, and a walk over every element of a faction asks the same
// few pairs of home area and region again and again. A walk that changes no area's list keeps one record of the
// answers for its length: each slot holds the last pair that fell on it. An answer whose asking wrote a log line
// (an area outside the table) is not kept, so that it is asked, and written, again.
class TAreaAnswers {
 public:
  // A record of at least the given number of slots, and at most MaxSlots: a walk over a few stacks fills few,
  // and a small record is set up at little cost.
  explicit TAreaAnswers(uint32_t slots) {
    while (slotBits_ < MaxSlotBits && (uint32_t{1} << slotBits_) < slots) ++slotBits_;
    slots_ = std::make_unique<TSlot[]>(size_t{1} << slotBits_);
  }

  // AreasRegionInList's answer.
  bool RegionInList(int32_t area, int32_t region) {
    const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(area)) << 32) | static_cast<uint32_t>(region);
    TSlot& slot = slots_[SlotOf(area, region)];
    if (slot.Key == key) return slot.Listed;
    const uint64_t lines = LogLinesAdded;
    const bool listed = AreasRegionInList(area, region);
    if (LogLinesAdded == lines) slot = {key, listed};
    return listed;
  }

 private:
  static constexpr uint32_t MinSlotBits = 6, MaxSlotBits = 13;
  // No pair has this key: an area of UID -1 is outside the table and so never kept.
  static constexpr uint64_t NoKey = ~uint64_t{0};
  struct TSlot {
    uint64_t Key = NoKey;
    bool Listed = false;
  };
  // The top bits of a product, which every bit of the pair stirs.
  uint32_t SlotOf(int32_t area, int32_t region) const {
    return (static_cast<uint32_t>(region) * 0x9E3779B1u + static_cast<uint32_t>(area) * 0x85EBCA77u) >>
           (32 - slotBits_);
  }

  uint32_t slotBits_ = MinSlotBits;
  std::unique_ptr<TSlot[]> slots_;
};

}  // namespace tolk
