// The daily general-supply draw of one sub-unit, shared by the unit's daily consumption and its tests.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace tolk {

class TGroup;
class TUnit;

// What a sub-unit of rounded daily need draws from its stock in a stack of
// usage modifier (percent), before random rounding; negative for a sub-unit
// that makes supply.
double DailySupplyDraw(int32_t need, int32_t modifier);

// Takes out of stock what it holds above need; answers that amount, 0 when it holds no more.
inline int32_t TakeAboveNeed(int32_t& stock, int32_t need) {
  if (need >= stock) return 0;
  const int32_t above = stock - need;
  stock = need;
  return above;
}

// Values kept for objects by their address over one stretch of a step, where the same few thousand objects are
// asked for again and again: the addresses sit in a power-of-two table, found by a multiplicative hash and linear
// probing, which is a fraction of the work of a node-based map and allocates nothing per entry. The values sit
// apart in a deque, so a reference to one stays good while others are added. An address is compared, never
// followed; nothing is removed, and nothing walks the entries, so their order decides nothing.
template <typename Key, typename Value>
class TAddressBook {
 public:
  // The value kept for the key (never nil) and whether this call added it; an added value is value-initialised.
  std::pair<Value&, bool> Entry(const Key* key) {
    // The count is kept apart: a deque works its size out from its blocks at each asking.
    if (2 * (count_ + 1) > slots_.size()) Grow();
    const size_t mask = slots_.size() - 1;
    for (size_t at = SlotOf(key);; at = (at + 1) & mask) {
      Slot& slot = slots_[at];
      if (slot.Address == key) return {*slot.Kept, false};
      if (!slot.Address) {
        Value& value = values_.emplace_back();
        ++count_;
        slot = {key, &value};
        return {value, true};
      }
    }
  }
  size_t Count() const { return count_; }

 private:
  struct Slot {
    const Key* Address = nullptr;
    Value* Kept = nullptr;
  };

  size_t SlotOf(const Key* key) const {
    const uint64_t address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key));
    return static_cast<size_t>((address * 0x9E3779B97F4A7C15ULL) >> shift_);
  }

  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    const size_t size = old.empty() ? 256 : 2 * old.size();
    shift_ = 64;
    for (size_t s = size; s > 1; s >>= 1) --shift_;
    slots_.assign(size, Slot{});
    for (const Slot& slot : old) {
      if (!slot.Address) continue;
      size_t at = SlotOf(slot.Address);
      while (slots_[at].Address) at = (at + 1) & (size - 1);
      slots_[at] = slot;
    }
  }

  std::vector<Slot> slots_;
  std::deque<Value> values_;
  size_t count_ = 0;
  int shift_ = 64;
};

// The need and the storage of each sub-unit of a unit, kind by kind (Needs[kind][i]). They read the models, the
// faction and the ground the stack stands on, never the stocks: they hold while only stocks move.
// The six lists are views into one block of values that the figures own, so that reading a unit's figures makes
// one allocation, not six (or, placed in a book's room, none). Moving the figures moves the block, which the views
// follow; they are never copied.
struct TUnitSupplyFigures {
  std::array<std::span<int32_t>, 3> Needs, Stores;
  // Every element's figures were read where reading them writes no line (its model found at its own place, of a
  // family that is a plain cell of the faction modifier table): asking an element's store again writes none either.
  bool Quiet = false;

  TUnitSupplyFigures() = default;
  TUnitSupplyFigures(TUnitSupplyFigures&&) noexcept = default;
  TUnitSupplyFigures& operator=(TUnitSupplyFigures&&) noexcept = default;
  TUnitSupplyFigures(const TUnitSupplyFigures&) = delete;
  TUnitSupplyFigures& operator=(const TUnitSupplyFigures&) = delete;

  // Every list made count values long; the values are left to be written.
  void SizeFor(size_t count);
  // The same, the lists laid in the 6 * count values from block on, which the figures do not own: the caller keeps
  // them for as long as the figures are read.
  void PlaceIn(int32_t* block, size_t count);

 private:
  std::vector<int32_t> values_;
};
void ReadSupplyFigures(const TUnit& unit, TUnitSupplyFigures& figures);
// The needs and storage (supply, ammunition, power) read for the elements of one stack, by model and faction, where
// reading them wrote no line: the units of a stack often hold elements of the same model. They hold for as long
// as a book's figures do.
struct TStackElementFigures {
  struct Read {
    int32_t ModelUID = 0, FactionUID = 0;
    std::array<int32_t, 3> Needs{}, Stores{};
  };
  const TGroup* Stack = nullptr;
  std::vector<Read> Reads;
};
// ReadSupplyFigures into figures whose lists are already made as long as the unit has sub-units; with kept, an
// element of a model and faction read before in the same stack takes the figures read then.
void ReadSupplyFiguresInto(const TUnit& unit, TUnitSupplyFigures& figures, TStackElementFigures* kept = nullptr);
// TUnit::BalanceSupplies, GetSupExcess (kind 0 to 2, with balancing, under the given modifier) and
// GetSupFreeStorage (kind 0 to 2) on figures read from the unit since its sub-units last changed.
void BalanceSuppliesWith(TUnit& unit, const TUnitSupplyFigures& figures);
// The same balancing of one kind (0 to 2) alone: it reads and moves the stocks of that kind only.
void BalanceSupplyKindWith(TUnit& unit, const TUnitSupplyFigures& figures, int32_t kind);
int32_t SupExcessWith(TUnit& unit, const TUnitSupplyFigures& figures, int32_t kind, int32_t modifier);
int32_t SupFreeStorageWith(TUnit& unit, const TUnitSupplyFigures& figures, int32_t kind);
// SupExcessWith and SupFreeStorageWith of a unit balanced on these figures since its stocks last moved: a unit
// balanced again stays as it was, so the balancing is left out.
int32_t BalancedSupExcess(const TUnit& unit, const TUnitSupplyFigures& figures, int32_t kind, int32_t modifier);
int32_t BalancedSupFreeStorage(const TUnit& unit, const TUnitSupplyFigures& figures, int32_t kind);
// TUnit::ConsumeDailySupply on such figures, under the given usage modifier.
bool ConsumeDailySupplyWith(TUnit& unit, const TUnitSupplyFigures& figures, int32_t kind, int32_t modifier);
// The same of a unit balanced on these figures since its stocks last moved: balancing a kind whose stocks have not
// moved since it was balanced leaves it as it is, so the balancing is left out.
bool ConsumeBalancedDailySupply(TUnit& unit, const TUnitSupplyFigures& figures, int32_t kind, int32_t modifier);
// TUnit::AddStock (kind 0 to 2) on figures whose reading was quiet: each element's store is taken from them.
void AddStockWith(TUnit& unit, const TUnitSupplyFigures& figures, int32_t kind, int32_t count);
// TUnit::NeedsResupply on such figures.
bool NeedsResupplyWith(TUnit& unit, const TUnitSupplyFigures& figures);
// The usage modifier (percent) of the stack holding the unit; 100 for a unit in no stack.
int32_t StackSupplyUsageModifier(const TUnit& unit);

// The usage modifier of one stack, kept by a caller that asks the supply excess of several of its units in a row
// while nothing changes in the stack (no unit, leader or ability comes or goes, no stock moves).
struct TKeptUsageModifier {
  const TGroup* Stack = nullptr;
  int32_t Value = 0;
  bool Kept = false;
};
// TUnit::GetSupExcess without balancing: the usage modifier is taken from the kept one while it was kept for the
// unit's own stack, and worked out and kept otherwise; one whose working out wrote a log line is not kept, so that
// the next unit works it out (and logs) again.
int32_t UnbalancedSupExcess(const TUnit& unit, int32_t kind, TKeptUsageModifier& modifier);
// TUnit::ConsumeSupply with the stack's usage modifier taken as UnbalancedSupExcess takes it.
bool ConsumeSupplyUnder(TUnit& unit, int32_t kind, int32_t amount, TKeptUsageModifier& modifier);

// The supply figures of units and the usage modifiers of stacks, each read the first time it is asked and kept
// from then on. Both hold while only stocks move, so a book serves one stretch of a step that moves, creates or
// removes no unit or sub-unit and changes no model, faction modifier, theatre command or ability; the next
// stretch starts a new book.
class TSupplyBook {
 public:
  const TUnitSupplyFigures& FiguresOf(const TUnit& unit);
  // TGroup::GetSupplyUsageModifier of the stack.
  int32_t UsageModifierOf(const TGroup& stack);
  // StackSupplyUsageModifier of the unit.
  int32_t UnitUsageModifier(const TUnit& unit);

 private:
  // Room for the values of the units' figures, taken a block at a time: one allocation for many units, not one
  // for each. A unit's values stay where they were laid while the book lasts.
  int32_t* RoomFor(size_t values);

  TAddressBook<TUnit, TUnitSupplyFigures> figures_;
  TStackElementFigures stackElements_;
  TAddressBook<TGroup, int32_t> modifiers_;
  std::vector<std::unique_ptr<int32_t[]>> blocks_, large_;
  size_t blockLeft_ = 0;
};

// TGroup::ShareSupply on the figures and the usage modifier kept in the book. With balanced as long as the stack has
// units, it says on the way in which kinds (a bit each, 1 << kind) of each unit are balanced on the book's figures
// with no stock of theirs moved since, which the sharing then does not balance again, and on the way out which are
// so when the sharing ends (none of a unit outside the stack, and none at all after a sharing that found a unit
// without sub-units).
void ShareSupplyWith(TGroup& stack, TSupplyBook& book, std::span<uint8_t> balanced = {});

// How full (0 to 100) a stack of the given total storage and supplies of a kind is, as TGroup::GetSupplyPercent
// answers; 0 without storage.
int32_t SupplyPercentOf(int32_t storage, int32_t supplies);

}  // namespace tolk
