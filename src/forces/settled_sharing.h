// What the gatherings of a stack's last sharing of supplies left, and whether sharing it again would leave it so.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace tolk {

class TGroup;
class TSupplyBook;

// What each kind's gathering of a sharing on a supply book left (each sub-unit of a sharing model giving back what
// it holds above its need): each sub-unit's stock, kind by kind and the sub-units in the stack's order, and the
// pool; and whether each sub-unit's model shares its supplies.
struct TSharingGathers {
  std::vector<int32_t> Stocks;
  std::vector<uint8_t> Shares;
  std::array<int32_t, 3> Pools{};
  // Noted by a sharing that wrote no line, handled units of its own stack alone and left every unit balanced in
  // every kind; nothing else is asked about.
  bool Settled = false;
};

// ShareSupplyWith, with balanced as long as the stack has units, noting what its gatherings left in gathers.
void ShareSupplyNoting(TGroup& stack, TSupplyBook& book, std::span<uint8_t> balanced, TSharingGathers& gathers);

// Whether sharing the stack on the book would leave its stocks as they are and every unit balanced in every kind,
// asked of a stack whose stocks are those the sharing that noted gathers left, on the same book, its units and their
// sub-units as they were. False where the gatherings would leave anything else, or gathers are not settled.
bool SharingLeavesAsTheyAre(const TGroup& stack, TSupplyBook& book, const TSharingGathers& gathers);

}  // namespace tolk
