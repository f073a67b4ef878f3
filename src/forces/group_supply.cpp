// Stacks: sharing supply between their units, supply state, stocks, daily use, days left, consumption and decay.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "core/log.h"
#include "core/random.h"
#include "definitions/abilities.h"
#include "forces/group.h"
#include "forces/settled_sharing.h"
#include "forces/sub_unit.h"
#include "forces/supply_links.h"
#include "forces/unit.h"
#include "forces/unit_supply.h"

namespace tolk {

namespace {

constexpr int32_t NavalUnitKind = 2;
// Abilities that change the stack's supply use, and those that protect it
// from the weather and from the decay of its supplies.
constexpr int32_t SupplyUsageAbilityKind = 8;
constexpr int32_t WeatherAbilityKind = 24;
constexpr int32_t DaysLeftWithoutUse = 99;

int32_t Saturated(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

int32_t& StockOf(TSubUnit& subUnit, int32_t kind) {
  return kind == 0 ? subUnit.Supply : kind == 1 ? subUnit.Ammo : subUnit.Power;
}

// Which units a free-storage pass of ShareSupply fills: first those of
// classes other than 5 and 6, then every unit that is not naval, then all.
bool TakesPartInPass(const TUnit& unit, int32_t pass) {
  if (pass == 0) {
    const int32_t unitClass = unit.GetClass();
    return unitClass != 5 && unitClass != 6;
  }
  if (pass == 1) return unit.GetKind() != NavalUnitKind;
  return true;
}

}  // namespace

int32_t TGroup::GetSupplyState() const {
  int32_t supplied = 0;
  for (int32_t i = 0; i < Count(); ++i)
    if (GetUnit(i)->IsSupplied()) ++supplied;
  if (Count() == 0 || supplied == 0) return 2;
  return supplied == Count() ? 0 : 1;
}

namespace {

// The gathering of one kind: each sub-unit of a sharing model (shared(subUnit, element, quiet), the sub-units
// numbered in the stack's order) gives back what it holds above its need, the stack's units and their sub-units in
// list order; the pool is answered. noteStock(element, stock, left) is told each sub-unit's stock and what it leaves
// there, noteUnit(i, above, gave) whether a sub-unit of unit i not sharing holds more than it needs and whether one
// sharing gave. figuresAt(i) is unit i's figures.
template <typename FiguresAt, typename Shared, typename NoteStock, typename NoteUnit>
int32_t WalkGathering(const TGroup& stack, int32_t kind, FiguresAt figuresAt, Shared shared, NoteStock noteStock,
                      NoteUnit noteUnit) {
  int64_t gathered = 0;
  size_t element = 0;
  for (int32_t i = 0; i < stack.Count(); ++i) {
    const TUnit& unit = *stack.GetUnit(i);
    const TUnitSupplyFigures& unitFigures = figuresAt(i);
    const std::span<const int32_t> needs = unitFigures.Needs[static_cast<size_t>(kind)];
    bool gave = false, above = false;
    for (int32_t k = 0; k < unit.Count(); ++k, ++element) {
      TSubUnit& subUnit = *unit.GetSubUnit(k);
      int32_t& stock = StockOf(subUnit, kind);
      const int32_t need = needs[static_cast<size_t>(k)];
      int32_t left = stock;
      if (!shared(subUnit, element, unitFigures.Quiet)) {
        if (stock > need) above = true;
      } else if (const int32_t given = TakeAboveNeed(left, need); given != 0) {
        gathered += given;
        gave = true;
      }
      noteStock(element, stock, left);
    }
    noteUnit(i, above, gave);
  }
  return Saturated(gathered);
}

// Shares the supplies of the stack between its units. Sharing moves stocks only; what each sub-unit needs and
// can store reads its model, its faction and the ground of the stack, so it is read once per unit (load(i, unit)
// answers unit i's figures) rather than at every balancing and question below. The stack's usage modifier
// (modifierOf()) reads its leader's and its sub-units' abilities, its ground and where they stand, none of which
// moving stocks between its units changes: it is asked the first time a unit of the stack needs it.
// With kept as long as the stack has units, the kinds of each unit balanced come in and go out there, as
// ShareSupplyWith says; with gathers as well, what the gatherings left is noted there.
template <typename Load, typename ModifierOf>
void ShareStackSupply(TGroup& stack, Load load, ModifierOf modifierOf, std::span<uint8_t> kept = {},
                      TSharingGathers* gathers = nullptr) {
  const uint64_t lines = LogLinesAdded;
  if (gathers) gathers->Settled = false;
  stack.BuildSubUnitList();
  // Kept from one sharing to the next for their room; written over in full before they are read. Nothing the
  // sharing calls shares again.
  thread_local std::vector<const TUnitSupplyFigures*> figures;
  // Which kinds of unit i are balanced on its figures with no stock of that kind moved since, a bit for each
  // kind: balancing such a kind again would leave it as it is, so it is not done. The kinds are balanced each on
  // its own (balancing one reads and moves no stock of another), so a stock moved of one kind leaves the other
  // two as they are.
  thread_local std::vector<uint8_t> balanced;
  constexpr uint8_t AllKinds = 7;
  const auto moved = [](int32_t i, int32_t kind) {
    balanced[static_cast<size_t>(i)] &= static_cast<uint8_t>(~(1u << kind));
  };
  figures.assign(static_cast<size_t>(stack.Count()), nullptr);
  const bool keeps = !kept.empty() && kept.size() == static_cast<size_t>(stack.Count());
  if (keeps)
    balanced.assign(kept.begin(), kept.end());
  else
    balanced.assign(static_cast<size_t>(stack.Count()), 0);
  const auto balance = [&stack](int32_t i) {
    uint8_t& done = balanced[static_cast<size_t>(i)];
    for (int32_t kind = 0; kind <= 2; ++kind)
      if (!(done & (1u << kind))) BalanceSupplyKindWith(*stack.GetUnit(i), *figures[static_cast<size_t>(i)], kind);
    done = AllKinds;
  };
  size_t elements = 0;
  for (int32_t i = 0; i < stack.Count(); ++i) {
    TUnit& unit = *stack.GetUnit(i);
    elements += static_cast<size_t>(unit.Count());
    if (unit.Count() == 0) {
      WriteLog({"TGroup.ShareSupply", "This unit", unit.UID, unit.GetName(), "has no sub units",
                "no supply sharing done for group", stack.GetName()},
               LogError, ChannelMain);
      if (keeps) std::fill(kept.begin(), kept.end(), uint8_t{0});
      return;
    }
    figures[static_cast<size_t>(i)] = &load(i, unit);
    balance(i);
  }
  if (stack.Count() == 0) return;
  // Whether each sub-unit's model shares its supplies, the stack's sub-units in order: read at the first kind's
  // gathering and taken again at the others' where the unit's figures were read quietly (each model found at its own
  // place, so that reading it again writes no line either); read each time otherwise.
  thread_local std::vector<uint8_t> shares;
  shares.resize(elements);
  const auto sharesSupply = [](const TSubUnit& subUnit, size_t element, int32_t kind, bool quiet) {
    uint8_t& share = shares[element];
    if (kind == 0 || !quiet) share = subUnit.GetShareSupply() != 0 ? 1 : 0;
    return share != 0;
  };
  const bool noting = gathers && !kept.empty() && kept.size() == static_cast<size_t>(stack.Count());
  if (noting) gathers->Stocks.resize(3 * elements);
  int32_t usageModifier = -1;
  const auto excessOf = [&](int32_t i, int32_t kind) {
    TUnit& unit = *stack.GetUnit(i);
    if (unit.GetParentGroup() != &stack) {
      balanced[static_cast<size_t>(i)] = AllKinds;
      return unit.GetSupExcess(kind, true);
    }
    if (usageModifier < 0) usageModifier = modifierOf();
    if (balanced[static_cast<size_t>(i)] != AllKinds) balance(i);
    return BalancedSupExcess(unit, *figures[static_cast<size_t>(i)], kind, usageModifier);
  };
  for (int32_t kind = 0; kind <= 2; ++kind) {
    // A unit whose sub-units all hold no more than they need of the kind after the gathering is balanced in it:
    // balancing gathers nothing from it and leaves it as it is.
    const size_t kindStocks = static_cast<size_t>(kind) * elements;
    int32_t pool = WalkGathering(
        stack, kind, [](int32_t i) -> const TUnitSupplyFigures& { return *figures[static_cast<size_t>(i)]; },
        [&sharesSupply, kind](const TSubUnit& subUnit, size_t element, bool quiet) {
          return sharesSupply(subUnit, element, kind, quiet);
        },
        [&](size_t element, int32_t& stock, int32_t left) {
          stock = left;
          if (noting) gathers->Stocks[kindStocks + element] = left;
        },
        [&](int32_t i, bool above, bool gave) {
          if (!above)
            balanced[static_cast<size_t>(i)] |= static_cast<uint8_t>(1u << kind);
          else if (gave)
            moved(i, kind);
        });
    if (noting) gathers->Pools[static_cast<size_t>(kind)] = pool;

    // Shortages are covered only by a pool that exceeds them.
    bool covered = true;
    while (pool > 0 && covered) {
      covered = false;
      for (int32_t i = 0; i < stack.Count() && pool > 0; ++i) {
        TUnit& unit = *stack.GetUnit(i);
        const int32_t excess = excessOf(i, kind);
        if (excess < 0 && static_cast<int64_t>(pool) + excess > 0) {
          int32_t& stock = StockOf(*unit.GetSubUnit(0), kind);
          stock = Saturated(static_cast<int64_t>(stock) - excess);
          moved(i, kind);
          balance(i);
          pool += excess;
          covered = true;
        }
      }
    }

    for (int32_t pass = 0; pass <= 2 && pool > 0; ++pass) {
      bool placed = true;
      while (pool > 0 && placed) {
        placed = false;
        for (int32_t i = 0; i < stack.Count() && pool > 0; ++i) {
          TUnit& unit = *stack.GetUnit(i);
          if (!TakesPartInPass(unit, pass)) continue;
          if (balanced[static_cast<size_t>(i)] != AllKinds) balance(i);
          const int32_t free = BalancedSupFreeStorage(unit, *figures[static_cast<size_t>(i)], kind);
          if (free <= 0) continue;
          const int32_t given = std::min(free, pool);
          int32_t& stock = StockOf(*unit.GetSubUnit(0), kind);
          stock = Saturated(static_cast<int64_t>(stock) + given);
          pool -= given;
          moved(i, kind);
          balance(i);
          placed = true;
        }
      }
    }

    if (pool > 0) {
      const int32_t last = stack.Count() - 1;
      int32_t& stock = StockOf(*stack.GetUnit(last)->GetSubUnit(0), kind);
      stock = Saturated(static_cast<int64_t>(stock) + pool);
      moved(last, kind);
    }
  }
  if (!keeps) return;
  // A unit of another stack was balanced on figures read anew, not on the book's: nothing of it is handed on.
  bool settled = noting && LogLinesAdded == lines;
  for (int32_t i = 0; i < stack.Count(); ++i) {
    const bool own = stack.GetUnit(i)->GetParentGroup() == &stack;
    kept[static_cast<size_t>(i)] = own ? balanced[static_cast<size_t>(i)] : 0;
    if (!own || balanced[static_cast<size_t>(i)] != AllKinds) settled = false;
  }
  if (!noting) return;
  gathers->Shares.assign(shares.begin(), shares.end());
  gathers->Settled = settled;
}

}  // namespace

void TGroup::ShareSupply() {
  // The figures' lists keep their room from one sharing to the next: every supply pass shares every stack.
  thread_local std::vector<TUnitSupplyFigures> kept;
  if (kept.size() < static_cast<size_t>(Count())) kept.resize(static_cast<size_t>(Count()));
  ShareStackSupply(
      *this,
      [](int32_t i, const TUnit& unit) -> const TUnitSupplyFigures& {
        ReadSupplyFigures(unit, kept[static_cast<size_t>(i)]);
        return kept[static_cast<size_t>(i)];
      },
      [this] { return GetSupplyUsageModifier(); });
}

namespace {

void ShareOnBook(TGroup& stack, TSupplyBook& book, std::span<uint8_t> balanced, TSharingGathers* gathers) {
  ShareStackSupply(
      stack, [&book](int32_t, const TUnit& unit) -> const TUnitSupplyFigures& { return book.FiguresOf(unit); },
      [&book, &stack] { return book.UsageModifierOf(stack); }, balanced, gathers);
}

}  // namespace

void ShareSupplyWith(TGroup& stack, TSupplyBook& book, std::span<uint8_t> balanced) {
  ShareOnBook(stack, book, balanced, nullptr);
}

void ShareSupplyNoting(TGroup& stack, TSupplyBook& book, std::span<uint8_t> balanced, TSharingGathers& gathers) {
  ShareOnBook(stack, book, balanced, &gathers);
}

// Sharing the stack again would balance no unit first: every unit is balanced in every kind, its stocks as the noting
// sharing left them. Each kind's gathering reads that kind's stocks alone, which nothing before it in a sharing moves
// (handing out a kind balances no kind after it). Where every kind's gathering would leave each sub-unit's stock and
// the pool as the noting sharing's gathering of it left them, each kind's handing out starts from what that one's
// started from (the kinds before it as that sharing left them after their own handing out, which followed the same
// course), reads nothing else that could differ (the book's figures and usage modifier, the units' classes and kinds,
// their stack), and ends as that one ended: with the stocks and balance that sharing left, which the stack holds. A
// unit either gathering may leave marked unbalanced where the other does not is one whose stocks after it are those
// of a balanced unit (the noting sharing's, or those the stack holds, which either gave nothing): balancing it moves
// nothing. The pool follows from the stocks, the totals being the same, but where a stock met the 32-bit edge. The
// models' sharing is taken as that sharing read it: the models are the same.
bool SharingLeavesAsTheyAre(const TGroup& stack, TSupplyBook& book, const TSharingGathers& gathers) {
  if (!gathers.Settled) return false;
  const size_t units = static_cast<size_t>(stack.Count());
  thread_local std::vector<const TUnitSupplyFigures*> figures;
  figures.resize(units);
  size_t elements = 0;
  for (size_t i = 0; i < units; ++i) {
    const TUnit& unit = *stack.GetUnit(static_cast<int32_t>(i));
    figures[i] = &book.FiguresOf(unit);
    elements += static_cast<size_t>(unit.Count());
  }
  if (gathers.Shares.size() != elements || gathers.Stocks.size() != 3 * elements) return false;
  for (int32_t kind = 0; kind <= 2; ++kind) {
    const int32_t* stocks = gathers.Stocks.data() + static_cast<size_t>(kind) * elements;
    bool same = true;
    const int32_t pool = WalkGathering(
        stack, kind, [](int32_t i) -> const TUnitSupplyFigures& { return *figures[static_cast<size_t>(i)]; },
        [&gathers](const TSubUnit&, size_t element, bool) { return gathers.Shares[element] != 0; },
        [&](size_t element, int32_t&, int32_t left) { same = same && stocks[element] == left; },
        [](int32_t, bool, bool) {});
    if (!same || pool != gathers.Pools[static_cast<size_t>(kind)]) return false;
  }
  return true;
}

int32_t TGroup::GetSupplyUsageModifier() const {
  std::vector<TAbiSubU*> abilities;
  GetAllAbilities(SupplyUsageAbilityKind, abilities);
  int64_t modifier = 100;
  for (const TAbiSubU* ability : abilities)
    if (ability && ability->Def) modifier += ability->Def->Params[0];
  return Saturated(std::max<int64_t>(0, modifier));
}

int32_t TGroup::GetPillageFactor() const { return GetSupplyUsageFactor(); }

int32_t TGroup::GetSupplyUsageFactor() const {
  std::vector<TAbiSubU*> abilities;
  GetAllAbilities(SupplyUsageAbilityKind, abilities);
  double factor = 100.0;
  for (const TAbiSubU* ability : abilities)
    if (ability && ability->Def) factor *= ability->Def->Params[1] / 100.0;
  return static_cast<int32_t>(std::clamp<double>(std::nearbyint(factor), INT32_MIN, INT32_MAX));
}

int32_t TGroup::GetWeatherProtection() const {
  const int32_t harshness = RegionWeatherHarshness(StartSubSpace);
  if (harshness == 0) return 0;
  std::vector<TAbiSubU*> abilities;
  GetAllAbilities(WeatherAbilityKind, abilities);
  int64_t protection = 0;
  for (const TAbiSubU* ability : abilities)
    if (ability && ability->Def) protection += ability->Def->Params[harshness == 1 ? 0 : 1];
  return Saturated(protection);
}

// Each ability raises the protection by its step, up to its own ceiling; an
// ability whose ceiling is already reached adds nothing.
int32_t TGroup::GetDecayProtection() const {
  std::vector<TAbiSubU*> abilities;
  GetAllAbilities(WeatherAbilityKind, abilities);
  int32_t protection = 0;
  for (const TAbiSubU* ability : abilities) {
    if (!ability || !ability->Def) continue;
    const auto& params = ability->Def->Params;
    if (protection < params[3]) protection = Saturated(std::min<int64_t>(static_cast<int64_t>(protection) + params[2], params[3]));
  }
  return protection;
}

int32_t TGroup::GetTotalSupplies(int32_t kind) const {
  int64_t total = 0;
  for (int32_t i = 0; i < Count(); ++i) total += GetUnit(i)->GetTotalCurrentSupplies(kind);
  return Saturated(total);
}

int32_t TGroup::GetDailySupplyUse(int32_t kind) const {
  double usage = 0.0;
  for (int32_t i = 0; i < Count(); ++i) usage += GetUnit(i)->GetTotalSupUsage(kind);
  return Saturated(static_cast<int64_t>(std::nearbyint(GetSupplyUsageModifier() * usage / 100.0)));
}

// The daily use already holds the stack's usage modifier; applying it a
// second time would make a stack whose abilities halve its use last four
// times as long as it needs to instead of twice, so the stock is divided by
// the daily use alone. With a modifier of 100 both readings agree.
double TGroup::GetSupplyDaysLeft(int32_t kind) const {
  const int32_t use = GetDailySupplyUse(kind);
  if (use == 0) return DaysLeftWithoutUse;
  return static_cast<double>(GetTotalSupplies(kind)) / use;
}

double TGroup::GetMinSupplyDaysLeft() const {
  double days = GetSupplyDaysLeft(0);
  for (int32_t kind = 1; kind <= 2; ++kind) days = std::min(days, GetSupplyDaysLeft(kind));
  return days;
}

int32_t SupplyPercentOf(int32_t storage, int32_t supplies) {
  if (storage <= 0) return 0;
  const double percent = std::nearbyint(static_cast<double>(supplies) / storage * 100.0);
  return static_cast<int32_t>(std::min(percent, 100.0));
}

int32_t TGroup::GetSupplyPercent(int32_t kind) const {
  if (kind < 0 || kind > 2) {
    const int32_t storage = GetTotalStorage(kind);
    if (storage <= 0) return 0;
    return SupplyPercentOf(storage, GetTotalSupplies(kind));
  }
  // Every refresh asks this. The stores and stocks are summed in one walk, each unit's saturated as its own totals
  // are (TUnit::GetTotalSuppliesStorage, GetTotalCurrentSupplies); reading a stock writes nothing to the log, so the
  // stores are asked in the order the sum of the stores asks them. An element's store reads only its model, its
  // faction and that faction's modifier table, none of which the walk changes: an element of the model and faction
  // of one met before in the stack takes its store again, unless working that one out wrote a log line, which asking
  // again writes again. A stack holds few kinds of element: the last four are kept. The elements of one kind mostly
  // follow one another: the entry the element before found or was kept in is asked first. The entries never hold
  // one kind twice (a kind is kept only where none holds it), so it is the entry the search would find.
  struct KeptStore {
    bool used = false;
    int32_t modelUID = 0, factionUID = 0, store = 0;
  };
  std::array<KeptStore, 4> kept{};
  size_t nextKept = 0;
  const KeptStore* before = nullptr;
  int64_t storage = 0, supplies = 0;
  for (const auto& unitHeld : units_) {
    const TUnit& unit = *unitHeld;
    int64_t unitStorage = 0, unitSupplies = 0;
    for (int32_t k = 0; k < unit.Count(); ++k) {
      TSubUnit& subUnit = *unit.GetSubUnit(k);
      unitSupplies += StockOf(subUnit, kind);
      if (!before || before->modelUID != subUnit.ModelUID || before->factionUID != subUnit.FactionUID) {
        const auto same = std::find_if(kept.begin(), kept.end(), [&subUnit](const KeptStore& entry) {
          return entry.used && entry.modelUID == subUnit.ModelUID && entry.factionUID == subUnit.FactionUID;
        });
        before = same != kept.end() ? &*same : nullptr;
      }
      if (before) {
        unitStorage += before->store;
        continue;
      }
      const uint64_t lines = LogLinesAdded;
      const int32_t store =
          kind == 0 ? subUnit.GetSupplyStore() : kind == 1 ? subUnit.GetAmmoStore() : subUnit.GetPowerStore();
      if (LogLinesAdded == lines) {
        kept[nextKept] = {true, subUnit.ModelUID, subUnit.FactionUID, store};
        before = &kept[nextKept];
        nextKept = (nextKept + 1) % kept.size();
      }
      unitStorage += store;
    }
    storage += Saturated(unitStorage);
    supplies += Saturated(unitSupplies);
  }
  if (Saturated(storage) <= 0) return 0;
  return SupplyPercentOf(Saturated(storage), Saturated(supplies));
}

int32_t TGroup::CountUnitsUsingSupply() const {
  int32_t count = 0;
  for (int32_t i = 0; i < Count(); ++i)
    if (GetUnit(i)->GetTotalSupUsage(0) > 0) ++count;
  return count;
}

int32_t TGroup::GetTotalStorage(int32_t kind) const {
  int64_t total = 0;
  for (int32_t i = 0; i < Count(); ++i) total += GetUnit(i)->GetTotalSuppliesStorage(kind);
  return Saturated(total);
}

bool TGroup::NeedsSupply(int32_t kind) const {
  return static_cast<int64_t>(GetTotalStorage(kind)) - GetTotalSupplies(kind) > 0;
}

bool TGroup::ConsumeSupply(int32_t kind, int32_t percent) {
  bool paid = true;
  for (int32_t i = 0; i < Count(); ++i) {
    TUnit& unit = *GetUnit(i);
    const int32_t share =
        Saturated(static_cast<int64_t>(std::nearbyint(percent * unit.GetTotalSupUsage(kind) / 100.0)));
    if (!unit.ConsumeSupply(kind, share)) paid = false;
  }
  return paid;
}

// Each point a sub-unit held when the walk reached it gets its own chance to
// decay; the walk starts at the stack's second sub-unit.
int32_t TGroup::ApplySupplyDecay(int32_t percent, int32_t kind) {
  if (kind != 0) {
    WriteLog({"TGroup.ApplySupplyDecay", "Only general supply is handled for now."}, LogError, ChannelMain);
    return 0;
  }
  const int32_t protection = GetDecayProtection();
  BuildSubUnitList();
  int32_t lost = 0;
  for (size_t i = 1; i < SubUnits.size(); ++i) {
    TSubUnit& subUnit = *SubUnits[i];
    const int32_t tries = subUnit.Supply;
    for (int32_t t = 0; t < tries; ++t) {
      if (Dice(100) > percent) continue;
      if (Dice(100) <= protection) continue;
      TUnit* unit = subUnit.GetUnit();
      int32_t floor = 0;
      const int32_t unitProtection = unit ? unit->GetDecayProtection(floor) : 0;
      if (Dice(100) <= unitProtection) continue;
      if (unit && unit->GetTotalCurrentSupplies(0) < floor) break;
      if (subUnit.GetAttributeValue("*SupplyDecayProtect*") < Dice(100)) {
        --subUnit.Supply;
        ++lost;
      }
    }
  }
  return lost;
}

}  // namespace tolk
