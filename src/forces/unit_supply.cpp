// Units: the three supply stocks of their sub-units, evened out, paid, counted and asked about.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "core/log.h"
#include "core/random.h"
#include "factions/faction.h"
#include "forces/models.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_supply.h"

namespace tolk {

namespace {

bool IsKnownKind(int32_t kind) { return kind >= 0 && kind <= 2; }

int32_t& UnitSupplyStockOf(TSubUnit& subUnit, int32_t kind) {
  return kind == 0 ? subUnit.Supply : kind == 1 ? subUnit.Ammo : subUnit.Power;
}

int32_t NeedOf(const TSubUnit& subUnit, int32_t kind) {
  return kind == 0 ? subUnit.GetSupplyUsage() : kind == 1 ? subUnit.GetAmmoUsage() : subUnit.GetPowerUsage();
}

int32_t StorageOf(const TSubUnit& subUnit, int32_t kind) {
  return kind == 0 ? subUnit.GetSupplyStore() : kind == 1 ? subUnit.GetAmmoStore() : subUnit.GetPowerStore();
}

double UsageOf(const TSubUnit& subUnit, int32_t kind) {
  return kind == 0 ? subUnit.SupplyUsage() : kind == 1 ? subUnit.AmmoUsage() : subUnit.PowerUsage();
}

void LogUnknownKind(const char* method, int32_t kind) {
  WriteLog({method, "Unknown supply type", kind}, LogError);
}

// Units with more sub-units than this keep their needs on the heap while they are balanced.
constexpr size_t InlineNeedCount = 32;

int32_t UnitSupplySaturated(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

// The stock field of a kind (0 to 2): picked once for a walk over the sub-units rather than at each of them.
int32_t TSubUnit::*StockField(int32_t kind) {
  return kind == 0 ? &TSubUnit::Supply : kind == 1 ? &TSubUnit::Ammo : &TSubUnit::Power;
}

// Gives each sub-unit whose gap (target - stock) is above 0 and fits in the
// pool its whole gap, in list order.
template <typename Target>
void FillGaps(const TUnit& unit, int32_t TSubUnit::*field, int32_t& pool, Target target) {
  const int32_t count = unit.Count();
  for (int32_t i = 0; i < count && pool > 0; ++i) {
    TSubUnit& subUnit = *unit.GetSubUnit(i);
    int32_t& stock = subUnit.*field;
    const int32_t gap = target(i, subUnit) - stock;
    if (gap > 0 && gap <= pool) {
      stock += gap;
      pool -= gap;
    }
  }
}

// Evens out one kind over the unit's sub-units: each gives back what it holds above its need, the pool fills
// the needs, then the storage, and what is left lands on the last sub-unit. needs[i] is sub-unit i's need.
template <typename Storage>
void BalanceEvery(TUnit& unit, int32_t TSubUnit::*field, const int32_t* needs, Storage storage) {
  const int32_t count = unit.Count();
  int64_t gathered = 0;
  for (int32_t i = 0; i < count; ++i) gathered += TakeAboveNeed(unit.GetSubUnit(i)->*field, needs[i]);
  // Nothing given back: no gap is filled and nothing is left for the last sub-unit.
  if (gathered == 0) return;
  int32_t pool = UnitSupplySaturated(gathered);
  FillGaps(unit, field, pool, [needs](int32_t i, const TSubUnit&) { return needs[i]; });
  FillGaps(unit, field, pool, storage);
  if (pool > 0) {
    int32_t& last = unit.GetSubUnit(count - 1)->*field;
    last = UnitSupplySaturated(static_cast<int64_t>(last) + pool);
  }
}

// BalanceEvery of the kind. A lone sub-unit comes out as it went in: holding no more than it needs it gives
// nothing back, and otherwise it takes back all it gave (up to its storage, the rest as what is left), where need
// and storage are such that nothing overflows; its storage is read once, as the whole balancing reads it.
template <typename Storage>
void BalanceKind(TUnit& unit, int32_t kind, const int32_t* needs, Storage storage) {
  int32_t TSubUnit::*const field = StockField(kind);
  if (unit.Count() == 1) {
    TSubUnit& only = *unit.GetSubUnit(0);
    const int32_t need = needs[0];
    if (only.*field <= need) return;
    if (need >= 0) {
      const int32_t store = storage(0, only);
      if (store >= INT32_MIN + need) return;
      BalanceEvery(unit, field, needs, [store](int32_t, const TSubUnit&) { return store; });
      return;
    }
  }
  BalanceEvery(unit, field, needs, storage);
}

// The stock beyond the need made under the stack's usage modifier (percent).
int32_t ModifiedExcess(int64_t stock, int64_t need, int32_t modifier) {
  const double modified = std::nearbyint(static_cast<double>(need) * modifier / 100.0);
  return UnitSupplySaturated(stock - static_cast<int64_t>(modified));
}

// The day's use of one kind by each sub-unit of a balanced unit: general supply by the random rounding of its
// need under the modifier, the others by their need; a stock that cannot pay is emptied. needOf(i, subUnit) is
// the sub-unit's need of the kind.
template <typename NeedAt>
bool ConsumeDaily(TUnit& unit, int32_t kind, int32_t modifier, NeedAt needOf) {
  if (unit.Count() == 0 || !IsKnownKind(kind)) return true;
  bool enough = true;
  for (int32_t i = 0; i < unit.Count(); ++i) {
    TSubUnit& subUnit = *unit.GetSubUnit(i);
    const int64_t used = kind == 0 ? RandomRound(DailySupplyDraw(needOf(i, subUnit), modifier)) : needOf(i, subUnit);
    int32_t& stock = UnitSupplyStockOf(subUnit, kind);
    const int64_t left = static_cast<int64_t>(stock) - used;
    if (left < 0) {
      stock = 0;
      enough = false;
    } else {
      stock = UnitSupplySaturated(left);
    }
  }
  return enough;
}

// Adds count points of the kind to the unit's elements one at a time, element after element and round again, each
// up to its store (storeOf(element, its place)), until the count is given or every element is full.
template <typename StoreOf>
void AddStockUpTo(TUnit& unit, int32_t kind, int32_t count, StoreOf storeOf) {
  bool gave = true;
  while (gave && count > 0) {
    gave = false;
    for (int32_t i = 0; i < unit.Count() && count > 0; ++i) {
      TSubUnit& subUnit = *unit.GetSubUnit(i);
      int32_t& stock = UnitSupplyStockOf(subUnit, kind);
      if (stock < storeOf(subUnit, i)) {
        ++stock;
        --count;
        gave = true;
      }
    }
  }
}

}  // namespace

int32_t StackSupplyUsageModifier(const TUnit& unit) {
  const TGroup* group = unit.GetParentGroup();
  return group ? group->GetSupplyUsageModifier() : 100;
}

void TUnit::AddStock(int32_t kind, int32_t count) {
  if (!IsKnownKind(kind)) return;
  AddStockUpTo(*this, kind, count, [kind](const TSubUnit& subUnit, int32_t) { return StorageOf(subUnit, kind); });
}

void AddStockWith(TUnit& unit, const TUnitSupplyFigures& figures, int32_t kind, int32_t count) {
  if (!IsKnownKind(kind)) return;
  const int32_t* stores = figures.Stores[static_cast<size_t>(kind)].data();
  AddStockUpTo(unit, kind, count, [stores](const TSubUnit&, int32_t i) { return stores[i]; });
}

void TUnit::RemoveStock(int32_t kind, int32_t count) {
  if (!IsKnownKind(kind)) return;
  bool took = true;
  while (took && count > 0) {
    took = false;
    for (int32_t i = 0; i < Count() && count > 0; ++i) {
      int32_t& stock = UnitSupplyStockOf(*GetSubUnit(i), kind);
      if (stock > 0) {
        --stock;
        --count;
        took = true;
      }
    }
  }
}

void TUnit::BalanceSupplies() {
  if (Count() == 0) return;
  // Each sub-unit's need is read once per kind: giving back the excess and filling the gaps both measure
  // against it, and only stocks move in between, which the need does not read.
  std::array<int32_t, InlineNeedCount> inlineNeeds{};
  std::vector<int32_t> spilledNeeds;
  int32_t* needs = inlineNeeds.data();
  if (static_cast<size_t>(Count()) > InlineNeedCount) {
    spilledNeeds.resize(static_cast<size_t>(Count()));
    needs = spilledNeeds.data();
  }
  for (int32_t kind = 0; kind <= 2; ++kind) {
    for (int32_t i = 0; i < Count(); ++i) needs[i] = NeedOf(*GetSubUnit(i), kind);
    BalanceKind(*this, kind, needs, [kind](int32_t, const TSubUnit& s) { return StorageOf(s, kind); });
  }
}

void TUnitSupplyFigures::SizeFor(size_t count) {
  values_.resize(6 * count);
  int32_t* block = values_.data();
  for (size_t kind = 0; kind < 3; ++kind) {
    Needs[kind] = std::span<int32_t>(block + 2 * kind * count, count);
    Stores[kind] = std::span<int32_t>(block + (2 * kind + 1) * count, count);
  }
}

void TUnitSupplyFigures::PlaceIn(int32_t* block, size_t count) {
  values_.clear();
  for (size_t kind = 0; kind < 3; ++kind) {
    Needs[kind] = std::span<int32_t>(block + 2 * kind * count, count);
    Stores[kind] = std::span<int32_t>(block + (2 * kind + 1) * count, count);
  }
}

void ReadSupplyFigures(const TUnit& unit, TUnitSupplyFigures& figures) {
  figures.SizeFor(static_cast<size_t>(unit.Count()));
  ReadSupplyFiguresInto(unit, figures);
}

void ReadSupplyFiguresInto(const TUnit& unit, TUnitSupplyFigures& figures, TStackElementFigures* kept) {
  const size_t count = static_cast<size_t>(unit.Count());
  // An element's needs and storage read its model, its faction and its stack's ground only: an element of the
  // same model, faction and stack as the one before it (as the elements of a unit mostly are) copies its figures,
  // and one of the same model, faction and stack as an element read before for the kept figures takes those.
  // Only where reading them writes no line: a model that was found, and whose family is a plain cell of the
  // faction modifier table (the reads of any other report each time).
  const TSubUnit* previous = nullptr;
  bool previousQuiet = false;
  const TGroup* previousGroup = nullptr;
  figures.Quiet = true;
  for (size_t i = 0; i < count; ++i) {
    const TSubUnit& subUnit = *unit.GetSubUnit(static_cast<int32_t>(i));
    const TGroup* group = subUnit.GetGroup();
    const bool alike = previousQuiet && subUnit.ModelUID == previous->ModelUID &&
                       subUnit.FactionUID == previous->FactionUID && group == previousGroup;
    if (alike) {
      for (size_t kind = 0; kind < 3; ++kind) {
        figures.Needs[kind][i] = figures.Needs[kind][i - 1];
        figures.Stores[kind][i] = figures.Stores[kind][i - 1];
      }
    } else {
      const TModel* model = subUnit.ModelAtItsPlace();
      previousQuiet = model && TFaction::IsScopedSlot(model->Family);
      if (!previousQuiet) figures.Quiet = false;
      const TStackElementFigures::Read* known = nullptr;
      if (kept && previousQuiet) {
        if (kept->Stack != group) {
          kept->Stack = group;
          kept->Reads.clear();
        }
        for (const TStackElementFigures::Read& read : kept->Reads)
          if (read.ModelUID == subUnit.ModelUID && read.FactionUID == subUnit.FactionUID) {
            known = &read;
            break;
          }
      }
      TStackElementFigures::Read read;
      for (size_t kind = 0; kind < 3; ++kind) {
        const int32_t need = known ? known->Needs[kind] : NeedOf(subUnit, static_cast<int32_t>(kind));
        const int32_t store = known ? known->Stores[kind] : StorageOf(subUnit, static_cast<int32_t>(kind));
        figures.Needs[kind][i] = need;
        figures.Stores[kind][i] = store;
        read.Needs[kind] = need;
        read.Stores[kind] = store;
      }
      if (kept && previousQuiet && !known) {
        read.ModelUID = subUnit.ModelUID;
        read.FactionUID = subUnit.FactionUID;
        kept->Reads.push_back(read);
      }
    }
    previous = &subUnit;
    previousGroup = group;
  }
}

void BalanceSupplyKindWith(TUnit& unit, const TUnitSupplyFigures& figures, int32_t kind) {
  const int32_t count = unit.Count();
  if (count == 0) return;
  const int32_t* stores = figures.Stores[static_cast<size_t>(kind)].data();
  const int32_t* needs = figures.Needs[static_cast<size_t>(kind)].data();
  // A unit whose every element holds its store, no less than its need, comes out as it went in: what is gathered
  // above the needs fills each element's gap from its need to its store again, in order, each gap fitting in what
  // is left, and nothing is left over. Such a unit (as a sharing leaves the units it fills) is not walked three times.
  // Only where what is gathered stays within the 32-bit range, which the pool stops at: each gap below 2^24 (an
  // unsigned difference, which also tells a store below its need) in a unit of at most 128 elements.
  constexpr uint32_t GapLimit = 1u << 24;
  constexpr int32_t CountLimit = 128;
  if (count <= CountLimit) {
    int32_t TSubUnit::*const field = StockField(kind);
    int32_t i = 0;
    while (i < count && unit.GetSubUnit(i)->*field == stores[i] &&
           static_cast<uint32_t>(stores[i]) - static_cast<uint32_t>(needs[i]) < GapLimit)
      ++i;
    if (i == count) return;
  }
  BalanceKind(unit, kind, needs, [stores](int32_t at, const TSubUnit&) { return stores[at]; });
}

void BalanceSuppliesWith(TUnit& unit, const TUnitSupplyFigures& figures) {
  for (int32_t kind = 0; kind <= 2; ++kind) BalanceSupplyKindWith(unit, figures, kind);
}

int32_t SupExcessWith(TUnit& unit, const TUnitSupplyFigures& figures, int32_t kind, int32_t modifier) {
  BalanceSuppliesWith(unit, figures);
  return BalancedSupExcess(unit, figures, kind, modifier);
}

int32_t BalancedSupExcess(const TUnit& unit, const TUnitSupplyFigures& figures, int32_t kind, int32_t modifier) {
  int64_t stock = 0;
  int64_t need = 0;
  const std::span<const int32_t> needs = figures.Needs[static_cast<size_t>(kind)];
  for (int32_t i = 0; i < unit.Count(); ++i) {
    stock += UnitSupplyStockOf(*unit.GetSubUnit(i), kind);
    need += needs[static_cast<size_t>(i)];
  }
  return ModifiedExcess(stock, need, modifier);
}

int32_t SupFreeStorageWith(TUnit& unit, const TUnitSupplyFigures& figures, int32_t kind) {
  BalanceSuppliesWith(unit, figures);
  return BalancedSupFreeStorage(unit, figures, kind);
}

int32_t BalancedSupFreeStorage(const TUnit& unit, const TUnitSupplyFigures& figures, int32_t kind) {
  int64_t free = 0;
  const std::span<const int32_t> stores = figures.Stores[static_cast<size_t>(kind)];
  for (int32_t i = 0; i < unit.Count(); ++i)
    free += static_cast<int64_t>(stores[static_cast<size_t>(i)]) - UnitSupplyStockOf(*unit.GetSubUnit(i), kind);
  return UnitSupplySaturated(free);
}

namespace {

// The stocks and needs of a unit's elements of a known kind, summed.
void SumStockAndNeed(const TUnit& unit, int32_t kind, int64_t& stock, int64_t& need) {
  for (int32_t i = 0; i < unit.Count(); ++i) {
    stock += UnitSupplyStockOf(*unit.GetSubUnit(i), kind);
    need += NeedOf(*unit.GetSubUnit(i), kind);
  }
}

}  // namespace

int32_t TUnit::GetSupExcess(int32_t kind, bool balance) const {
  if (balance) const_cast<TUnit*>(this)->BalanceSupplies();
  int64_t stock = 0;
  int64_t need = 0;
  if (!IsKnownKind(kind))
    LogUnknownKind("TUnit.GetSupExcess", kind);
  else
    SumStockAndNeed(*this, kind, stock, need);
  return ModifiedExcess(stock, need, StackSupplyUsageModifier(*this));
}

int32_t UnbalancedSupExcess(const TUnit& unit, int32_t kind, TKeptUsageModifier& modifier) {
  if (!IsKnownKind(kind)) return unit.GetSupExcess(kind, false);
  int64_t stock = 0;
  int64_t need = 0;
  SumStockAndNeed(unit, kind, stock, need);
  const TGroup* stack = unit.GetParentGroup();
  if (!modifier.Kept || modifier.Stack != stack) {
    const uint64_t lines = LogLinesAdded;
    modifier.Value = StackSupplyUsageModifier(unit);
    modifier.Stack = stack;
    modifier.Kept = LogLinesAdded == lines;
  }
  return ModifiedExcess(stock, need, modifier.Value);
}

int32_t TUnit::GetSupFreeStorage(int32_t kind) const {
  const_cast<TUnit*>(this)->BalanceSupplies();
  if (!IsKnownKind(kind)) {
    LogUnknownKind("TUnit.GetSupFreeStorage", kind);
    return 0;
  }
  int64_t free = 0;
  for (int32_t i = 0; i < Count(); ++i)
    free += static_cast<int64_t>(StorageOf(*GetSubUnit(i), kind)) - UnitSupplyStockOf(*GetSubUnit(i), kind);
  return UnitSupplySaturated(free);
}

bool TUnit::IsFullySupplied(int32_t kind, bool balance) const {
  if (balance) const_cast<TUnit*>(this)->BalanceSupplies();
  if (!IsKnownKind(kind)) {
    LogUnknownKind("TUnit.IsFullySupplied", kind);
    return true;
  }
  for (int32_t i = 0; i < Count(); ++i)
    if (UnitSupplyStockOf(*GetSubUnit(i), kind) < StorageOf(*GetSubUnit(i), kind)) return false;
  return true;
}

bool TUnit::HasEnoughSupply() const { return GetSupExcess(0, true) >= 0; }

bool TUnit::NeedsResupply() const {
  return !(IsFullySupplied(0, true) && IsFullySupplied(1, false) && IsFullySupplied(2, false));
}

bool NeedsResupplyWith(TUnit& unit, const TUnitSupplyFigures& figures) {
  BalanceSuppliesWith(unit, figures);
  for (int32_t kind = 0; kind <= 2; ++kind) {
    const std::span<const int32_t> stores = figures.Stores[static_cast<size_t>(kind)];
    for (int32_t i = 0; i < unit.Count(); ++i)
      if (UnitSupplyStockOf(*unit.GetSubUnit(i), kind) < stores[static_cast<size_t>(i)]) return true;
  }
  return false;
}

// A negative need is a sub-unit that makes supply; its output is divided
// by the stack's modifier. A stack whose modifier is 0 uses nothing at all,
// so such a sub-unit then makes nothing either, rather than dividing by zero.
double DailySupplyDraw(int32_t need, int32_t modifier) {
  if (need >= 0) return static_cast<double>(modifier) * need / 100.0;
  if (modifier == 0) return 0.0;
  return static_cast<double>(need) * 100.0 / modifier;
}

bool TUnit::ConsumeDailySupply(int32_t kind) {
  BalanceSupplies();
  const int32_t modifier = StackSupplyUsageModifier(*this);
  return ConsumeDaily(*this, kind, modifier, [kind](int32_t, const TSubUnit& s) { return NeedOf(s, kind); });
}

bool ConsumeDailySupplyWith(TUnit& unit, const TUnitSupplyFigures& figures, int32_t kind, int32_t modifier) {
  BalanceSuppliesWith(unit, figures);
  return ConsumeBalancedDailySupply(unit, figures, kind, modifier);
}

bool ConsumeBalancedDailySupply(TUnit& unit, const TUnitSupplyFigures& figures, int32_t kind, int32_t modifier) {
  if (!IsKnownKind(kind)) return true;
  const int32_t* needs = figures.Needs[static_cast<size_t>(kind)].data();
  return ConsumeDaily(unit, kind, modifier, [needs](int32_t i, const TSubUnit&) { return needs[i]; });
}

namespace {

// Takes amount points of a known kind from the unit's elements, a point from each holding one in turn, round after
// round (at most amount rounds).
void TakeSupply(TUnit& unit, int32_t kind, int32_t amount) {
  int32_t taken = 0;
  for (int32_t pass = 0; pass < amount && taken < amount; ++pass) {
    for (int32_t i = 0; i < unit.Count() && taken < amount; ++i) {
      int32_t& stock = UnitSupplyStockOf(*unit.GetSubUnit(i), kind);
      if (stock >= 1) {
        --stock;
        ++taken;
      }
    }
  }
}

}  // namespace

bool TUnit::ConsumeSupply(int32_t kind, int32_t amount) {
  if (GetSupExcess(kind, true) < amount) return false;
  if (!IsKnownKind(kind)) return true;
  TakeSupply(*this, kind, amount);
  return true;
}

bool ConsumeSupplyUnder(TUnit& unit, int32_t kind, int32_t amount, TKeptUsageModifier& modifier) {
  // GetSupExcess with balancing is the balancing followed by the excess without it, which reads the same stocks
  // and needs and, where the modifier is kept, the value working it out again would give.
  unit.BalanceSupplies();
  if (UnbalancedSupExcess(unit, kind, modifier) < amount) return false;
  if (!IsKnownKind(kind)) return true;
  TakeSupply(unit, kind, amount);
  return true;
}

int32_t TUnit::GetTotalCurrentSupplies(int32_t kind) const {
  if (!IsKnownKind(kind)) {
    LogUnknownKind("TUnit.GetTotalCurrentSupplies", kind);
    return 0;
  }
  int64_t total = 0;
  for (int32_t i = 0; i < Count(); ++i) total += UnitSupplyStockOf(*GetSubUnit(i), kind);
  return UnitSupplySaturated(total);
}

int32_t TUnit::GetTotalSuppliesStorage(int32_t kind) const {
  if (!IsKnownKind(kind)) {
    LogUnknownKind("TUnit.GetTotalSuppliesStorage", kind);
    return 0;
  }
  // An element's store reads only its model, its faction and that faction's modifier table, none of which the sum
  // changes: the elements of a unit mostly share both, and one that follows an element of the same model and faction
  // takes its store again. Not when working that store out wrote a log line, which asking again writes again.
  int64_t total = 0;
  int32_t lastModel = -1, lastFaction = -1, lastStore = 0;
  bool lastQuiet = false;
  for (int32_t i = 0; i < Count(); ++i) {
    const TSubUnit& subUnit = *GetSubUnit(i);
    if (lastQuiet && subUnit.ModelUID == lastModel && subUnit.FactionUID == lastFaction) {
      total += lastStore;
      continue;
    }
    const uint64_t lines = LogLinesAdded;
    lastStore = StorageOf(subUnit, kind);
    lastQuiet = LogLinesAdded == lines;
    lastModel = subUnit.ModelUID;
    lastFaction = subUnit.FactionUID;
    total += lastStore;
  }
  return UnitSupplySaturated(total);
}

double TUnit::GetTotalSupUsage(int32_t kind) const {
  if (!IsKnownKind(kind)) {
    LogUnknownKind("TUnit.GetTotalSupUsage", kind);
    return 0.0;
  }
  double total = 0.0;
  for (int32_t i = 0; i < Count(); ++i) total += UsageOf(*GetSubUnit(i), kind);
  return total;
}

int32_t TUnit::GetSupplyPct(int32_t kind) const {
  const int32_t storage = GetTotalSuppliesStorage(kind);
  if (storage <= 0) return 99;
  return static_cast<int32_t>(std::nearbyint(static_cast<double>(GetTotalCurrentSupplies(kind)) / storage * 100.0));
}

const TUnitSupplyFigures& TSupplyBook::FiguresOf(const TUnit& unit) {
  const auto [figures, added] = figures_.Entry(&unit);
  if (added) {
    const size_t count = static_cast<size_t>(unit.Count());
    figures.PlaceIn(RoomFor(6 * count), count);
    ReadSupplyFiguresInto(unit, figures, &stackElements_);
  }
  return figures;
}

int32_t* TSupplyBook::RoomFor(size_t values) {
  constexpr size_t BlockValues = 4096;
  if (values == 0) return nullptr;
  // A unit larger than a block has room of its own, and the block being filled stays as it is.
  if (values > BlockValues) return large_.emplace_back(new int32_t[values]).get();
  if (values > blockLeft_) {
    blocks_.emplace_back(new int32_t[BlockValues]);
    blockLeft_ = BlockValues;
  }
  int32_t* room = blocks_.back().get() + (BlockValues - blockLeft_);
  blockLeft_ -= values;
  return room;
}

int32_t TSupplyBook::UsageModifierOf(const TGroup& stack) {
  const auto [modifier, added] = modifiers_.Entry(&stack);
  if (added) modifier = stack.GetSupplyUsageModifier();
  return modifier;
}

int32_t TSupplyBook::UnitUsageModifier(const TUnit& unit) {
  const TGroup* group = unit.GetParentGroup();
  return group ? UsageModifierOf(*group) : 100;
}

int32_t TUnit::GetCachedSupplyPct() const {
  if (SupplyPctCache == -1) SupplyPctCache = GetSupplyPct(0);
  return SupplyPctCache;
}

}  // namespace tolk
