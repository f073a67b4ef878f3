// Stacks: their supply units, the stock and room those carry, and supply points filled, taken and handed to another stack.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "forces/group.h"
#include "forces/unit.h"

namespace tolk {

namespace {

// The share of a supply unit's storage it gives up to the stack's needs.
constexpr int32_t SupplyUnitSharePct = 50;

int32_t Clamp32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// One sweep over the units, a point for each that can take or give one;
// sweeps go on while the last one moved a point. Answers the points left.
// A point counts only when the unit's stock really changed, so that a unit
// whose free room and stock disagree cannot keep a sweep going for ever.
template <typename CanMove, typename Move>
int32_t SweepPoints(const TGroup& stack, int32_t amount, bool supplyUnitsOnly, CanMove canMove, Move move) {
  int32_t left = std::max(amount, 0);
  if (left == 0) return 0;
  bool moved = true;
  while (moved) {
    moved = false;
    for (int32_t i = 0; i < stack.Count(); ++i) {
      TUnit* unit = stack.GetUnit(i);
      if (supplyUnitsOnly && !unit->IsSupplyUnit()) continue;
      if (!canMove(*unit)) continue;
      if (!move(*unit)) continue;
      moved = true;
      if (--left == 0) return 0;
    }
  }
  return left;
}

}  // namespace

int32_t TGroup::CountSupplyUnits() const {
  int32_t count = 0;
  for (int32_t i = 0; i < Count(); ++i)
    if (GetUnit(i)->IsSupplyUnit()) ++count;
  return count;
}

int32_t TGroup::GetSupplyUnitShare(int32_t kind) const {
  int64_t share = 0;
  for (int32_t i = 0; i < Count(); ++i)
    if (GetUnit(i)->IsSupplyUnit())
      share += static_cast<int64_t>(GetUnit(i)->GetTotalSuppliesStorage(kind)) * SupplyUnitSharePct / 100;
  return Clamp32(share);
}

int32_t TGroup::GetSupplyUnitStock(int32_t kind) const {
  int64_t stock = 0;
  for (int32_t i = 0; i < Count(); ++i)
    if (GetUnit(i)->IsSupplyUnit()) stock += GetUnit(i)->GetTotalCurrentSupplies(kind);
  return Clamp32(stock);
}

int32_t TGroup::GetSupplyUnitStorage(int32_t kind) const {
  int64_t storage = 0;
  for (int32_t i = 0; i < Count(); ++i)
    if (GetUnit(i)->IsSupplyUnit()) storage += GetUnit(i)->GetTotalSuppliesStorage(kind);
  return Clamp32(storage);
}

int32_t TGroup::GetSupplyUnitRoom(int32_t kind) const {
  // The storage and the stock summed in one walk over the units, each sum bounded as its own question bounds it.
  int64_t storage = 0, stock = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    const TUnit* unit = GetUnit(i);
    if (!unit->IsSupplyUnit()) continue;
    storage += unit->GetTotalSuppliesStorage(kind);
    stock += unit->GetTotalCurrentSupplies(kind);
  }
  return Clamp32(static_cast<int64_t>(Clamp32(storage)) - Clamp32(stock));
}

bool TGroup::HasSupplyUnitRoom() const {
  for (int32_t kind = 0; kind <= 2; ++kind)
    if (GetSupplyUnitRoom(kind) >= 1) return true;
  return false;
}

int32_t TGroup::FillSupply(int32_t kind, int32_t amount, bool supplyUnitsOnly) {
  return SweepPoints(
      *this, amount, supplyUnitsOnly, [kind](const TUnit& unit) { return unit.GetSupFreeStorage(kind) >= 1; },
      [kind](TUnit& unit) {
        const int32_t before = unit.GetTotalCurrentSupplies(kind);
        unit.AddStock(kind, 1);
        return unit.GetTotalCurrentSupplies(kind) != before;
      });
}

int32_t TGroup::TakeSupply(int32_t kind, int32_t amount, bool supplyUnitsOnly) {
  return SweepPoints(
      *this, amount, supplyUnitsOnly, [kind](const TUnit& unit) { return unit.GetTotalCurrentSupplies(kind) >= 1; },
      [kind](TUnit& unit) {
        const int32_t before = unit.GetTotalCurrentSupplies(kind);
        unit.RemoveStock(kind, 1);
        return unit.GetTotalCurrentSupplies(kind) != before;
      });
}

void TGroup::TransferSupply(TGroup* target, int32_t kind, bool supplyUnitsOnly, int32_t amount) {
  if (!target) return;
  for (int32_t i = 0; i < std::max(amount, 0); ++i) {
    if (TakeSupply(kind, 1, supplyUnitsOnly) != 0) return;
    if (target->FillSupply(kind, 1, false) != 0) {
      FillSupply(kind, 1, false);
      return;
    }
  }
}

}  // namespace tolk
