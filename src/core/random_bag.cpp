// Weighted random choice by tickets: ticket counts, draws with the game generator, and the integer bag.
#include "core/random_bag.h"

#include <cmath>

#include "core/fields.h"
#include "core/log.h"
#include "core/random.h"
#include "settings/settings.h"

namespace tolk {

namespace random_bag {

int32_t TicketCount(double occurrences, bool uncapped, int32_t hardCap, size_t held, const char* source) {
  // Half to even in the default rounding mode: 2.5 gives 2, 3.5 gives 4.
  const double rounded = std::nearbyint(occurrences);
  if (!(rounded > 0)) return 0;  // also a weight that is not a number
  double count = rounded;
  // The message is the source value; unpadded, so that the column's width
  // does not cut it.
  if (!uncapped && count > TicketCap) {
    if (FullDebug) WriteLog({source, rounded, "max allowed:", TicketCap}, LogError, ChannelMain, false, false);
    count = TicketCap;
  }
  if (hardCap >= 0 && count > hardCap) count = hardCap;
  // A draw takes the ticket count as a 32-bit integer: an uncapped weight
  // beyond what is left of that range is cut to it (logged, it is a caller's
  // fault), so that every ticket can still be drawn.
  const double room = held >= static_cast<size_t>(INT32_MAX) ? 0.0 : static_cast<double>(INT32_MAX - held);
  if (count > room) {
    WriteLog({source, rounded, "max allowed:", room}, LogError, ChannelMain, false, false);
    count = room;
  }
  return static_cast<int32_t>(count);
}

int64_t DrawIndex(size_t count) {
  if (count == 0) return -1;
  return Random(static_cast<int32_t>(count));
}

}  // namespace random_bag

void TRandomBag::Add(int32_t value, bool uncapped, double occurrences) {
  const int32_t n = random_bag::TicketCount(occurrences, uncapped, -1, items_.size(),
                                            "TRandomBag.Add: Too much occurences:");
  items_.insert(items_.end(), static_cast<size_t>(n), value);
}

int32_t TRandomBag::Pick(bool remove, bool removeAll) {
  const int64_t index = random_bag::DrawIndex(items_.size());
  if (index < 0) return Empty;
  const int32_t picked = items_[static_cast<size_t>(index)];
  if (remove) Remove(picked, removeAll);
  return picked;
}

void TRandomBag::Remove(int32_t value, bool all) {
  // Removing every equal ticket in one pass gives what removing the first
  // one again and again would, without the quadratic rescans.
  if (all) {
    items_.erase(std::remove(items_.begin(), items_.end(), value), items_.end());
    return;
  }
  const auto found = std::find(items_.begin(), items_.end(), value);
  if (found != items_.end()) items_.erase(found);
}

int32_t TRandomBag::CountOf(int32_t value) const {
  return static_cast<int32_t>(std::count(items_.begin(), items_.end(), value));
}

void TRandomBag::ToStrings(std::vector<std::string>& list) const {
  list.clear();
  list.reserve(items_.size());
  for (int32_t value : items_) list.push_back(IntToText(value));
}

}  // namespace tolk
