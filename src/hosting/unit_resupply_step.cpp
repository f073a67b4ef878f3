// The start-of-turn supply of units: region stocks and supply stacks hand supplies to units, units left without
// supply forage, pillage and take hits, and pillaged regions recover; under the advanced and the simple rule.
#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <set>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/percentages.h"
#include "core/random.h"
#include "core/random_bag.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/settled_sharing.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_supply.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "hosting/weather.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr int32_t ResupplyMaxPasses = 100;
constexpr int32_t SimpleSupplyPerDraw = 5;
constexpr int32_t SimpleAmmoPerDraw = 2;
constexpr int32_t StackTransferAmount = 5;
constexpr int32_t NeighbourSortMoveType = 6;
constexpr int32_t NextDoorMinControl = 25;
constexpr int32_t GiveInRegionMinPct = 26;
constexpr int32_t GiveNextDoorMinPct = 51;
constexpr int32_t ReceiveMaxPct = 75;
constexpr int32_t PillageRecoverChance = 33;
constexpr int32_t ResupplyTribalKind = 3;
constexpr int32_t TribalSupply = 20, TribalAmmo = 10, TribalPower = 5;
constexpr int32_t ForageChancePerLevel = 10, ForageChanceMax = 90;
constexpr int32_t LoyaltyPerSupplyLevel = 10;
constexpr int32_t SimplePillageMaxLoyalty = 75;
constexpr int32_t ResupplyLossCause = 4;
constexpr int32_t ResupplyLossReport = 6;
constexpr int32_t UnSupplyHitsCategory = 5;
constexpr uint8_t AllSupplyKinds = 7;

std::string ResupplyRegionName(int32_t regionUID) {
  const TRegionDef* def = RegionDefs ? RegionDefs->Get(regionUID) : nullptr;
  return def ? def->Name : std::to_string(regionUID);
}

bool IsResupplyWater(int32_t regionUID) { return RegionDefs && RegionDefs->IsWaterRegion(regionUID); }

int32_t& StockOf(TRegionCmn& common, int32_t kind) {
  return kind == 0 ? common.SupplyStock : kind == 1 ? common.AmmoStock : common.PowerStock;
}

void TakeStock(TRegionCmn& common, int32_t kind, int32_t amount) {
  const int32_t left = std::max(0, StockOf(common, kind) - amount);
  if (kind == 0) common.SetSupplyStock(left);
  else if (kind == 1) common.SetAmmoStock(left);
  else common.SetPowerStock(left);
}

void CountFlow(TRegionCmn& sender, TRegionCmn& receiver, int32_t kind, int32_t amount) {
  int32_t& out = kind == 0 ? sender.SupplyOut : kind == 1 ? sender.AmmoOut : sender.PowerOut;
  int32_t& in = kind == 0 ? receiver.SupplyIn : kind == 1 ? receiver.AmmoIn : receiver.PowerIn;
  out = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(out) + amount, INT32_MAX));
  in = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(in) + amount, INT32_MAX));
}

void MarkSupplied(TUnit& unit) {
  unit.Supplied = 1;
  for (int32_t i = 0; i < unit.Count(); ++i) unit.GetSubUnit(i)->UnsuppliedCount = 0;
}

// Which pillage attributes the models of the units carry, each model's read once: an element carries what its
// model's attributes say, and the step changes no model.
class PillageMarks {
 public:
  bool CarriesPillage(const TUnit& unit) { return Carries(unit, AnyPillage); }
  bool CarriesFullPillage(const TUnit& unit) { return Carries(unit, FullPillage); }

 private:
  static constexpr uint8_t Pillage = 1, FullPillage = 2, AnyPillage = Pillage | FullPillage, Read = 4;

  bool Carries(const TUnit& unit, uint8_t wanted) {
    for (int32_t i = 0; i < unit.Count(); ++i)
      if (MarksOf(*unit.GetSubUnit(i)) & wanted) return true;
    return false;
  }

  uint8_t MarksOf(const TSubUnit& element) {
    const TModel* model = element.GetModel();
    if (!model) return 0;
    uint8_t& marks = marks_.Entry(model).first;
    if (marks == 0)
      marks = static_cast<uint8_t>(Read | (model->HasAttribute("*pillage*") ? Pillage : 0) |
                                   (model->HasAttribute("*fullpillage*") ? FullPillage : 0));
    return marks;
  }

  TAddressBook<TModel, uint8_t> marks_;
};

// Whether each faction's record of a region is besieged, asked once for the pass in which units forage and pillage.
// The pass marks units supplied, draws dice and leaves regions pillaged: it moves no stack and changes no unit's
// hits, no stack's posture or place and no faction's relations, which is all the siege test reads. An answer whose
// working out wrote a log line is not kept, so that the next unit asks (and logs) again.
class SiegeMarks {
 public:
  bool Besieged(const TRegion& record) {
    Mark& mark = marks_.Entry(&record).first;
    if (mark.Known) return mark.Besieged;
    const uint64_t lines = LogLinesAdded;
    const bool besieged = record.IsBesieged();
    if (LogLinesAdded == lines) mark = {true, besieged};
    return besieged;
  }

 private:
  struct Mark {
    bool Known = false, Besieged = false;
  };
  TAddressBook<TRegion, Mark> marks_;
};

// The storage of each kind of a stack's units and of its supply units alone, summed from the figures kept in
// the book as TGroup::GetTotalStorage and GetSupplyUnitStorage sum them: storage moves with no stock. And the
// stack's supplies of each kind (TGroup::GetTotalSupplies) once asked, until its stocks move.
struct StackStorage {
  std::array<int32_t, 3> Total{}, SupplyUnits{};
  std::array<int32_t, 3> Supplies{};
  std::array<bool, 3> SuppliesKnown{};
  // The positions of the stack's supply units, which the step moves none of; kept where telling them wrote no line.
  std::vector<int32_t> SupplyUnitAt;
  bool SupplyUnitsQuiet = false;
};

class StackStorageBook {
 public:
  explicit StackStorageBook(TSupplyBook& book) : book_(book) {}

  // TGroup::GetTotalSupplies of the stack, kept in its entry: only a transfer that the book is told of through
  // StocksMoved changes it while the book serves.
  int32_t SuppliesOf(const TGroup& stack, int32_t kind) { return SuppliesIn(Of(stack), stack, kind); }
  static int32_t SuppliesIn(StackStorage& entry, const TGroup& stack, int32_t kind) {
    const size_t k = static_cast<size_t>(kind);
    if (!entry.SuppliesKnown[k]) {
      entry.Supplies[k] = stack.GetTotalSupplies(kind);
      entry.SuppliesKnown[k] = true;
    }
    return entry.Supplies[k];
  }
  void StocksMoved(const TGroup& stack) { Of(stack).SuppliesKnown.fill(false); }

  // TGroup::GetSupplyUnitStock of the stack, summed over the supply units noted in its entry.
  int32_t SupplyUnitStockOf(const TGroup& stack, int32_t kind) {
    const StackStorage& entry = Of(stack);
    if (!entry.SupplyUnitsQuiet) return stack.GetSupplyUnitStock(kind);
    int64_t stock = 0;
    for (const int32_t u : entry.SupplyUnitAt) stock += stack.GetUnit(u)->GetTotalCurrentSupplies(kind);
    return ClampToInt32(stock);
  }

  StackStorage& Of(const TGroup& stack) {
    const auto [entry, added] = stacks_.Entry(&stack);
    if (!added) return entry;
    std::array<int64_t, 3> total{}, supplyUnits{};
    const uint64_t lines = LogLinesAdded;
    for (int32_t u = 0; u < stack.Count(); ++u) {
      const TUnit& unit = *stack.GetUnit(u);
      const TUnitSupplyFigures& figures = book_.FiguresOf(unit);
      const bool supplyUnit = unit.IsSupplyUnit();
      if (supplyUnit) entry.SupplyUnitAt.push_back(u);
      for (size_t kind = 0; kind < 3; ++kind) {
        int64_t storage = 0;
        for (const int32_t store : figures.Stores[kind]) storage += store;
        const int32_t unitStorage = ClampToInt32(storage);
        total[kind] += unitStorage;
        if (supplyUnit) supplyUnits[kind] += unitStorage;
      }
    }
    for (size_t kind = 0; kind < 3; ++kind) {
      entry.Total[kind] = ClampToInt32(total[kind]);
      entry.SupplyUnits[kind] = ClampToInt32(supplyUnits[kind]);
    }
    entry.SupplyUnitsQuiet = LogLinesAdded == lines;
    return entry;
  }

 private:
  TSupplyBook& book_;
  TAddressBook<TGroup, StackStorage> stacks_;
};

// The supply test of one unit. Under the advanced rule some units are supplied by their circumstances alone,
// without touching their own stores.
class SupplyTester {
 public:
  // The book keeps the units' figures and the stacks' usage modifiers for the stretch of the step in which only
  // stocks move.
  SupplyTester(THost& host, bool advanced, TSupplyBook& book) : host_(host), advanced_(advanced), book_(book) {}

  // Answers the kinds (a bit each, 1 << kind) the test left balanced on the book's figures, with no stock of theirs
  // moved since.
  uint8_t Test(TFaction& faction, TUnit& unit) {
    if (unit.IsSupplied()) return 0;
    if (advanced_ && DeclaredSupplied(faction, unit)) {
      MarkSupplied(unit);
      if (faction.GetFactionKind() == ResupplyTribalKind) {
        unit.AddStock(0, TribalSupply);
        unit.AddStock(1, TribalAmmo);
        unit.AddStock(2, TribalPower);
      }
      return 0;
    }
    // The test and the day's use read the same needs and the same stack modifier, which only moving stocks
    // in between leaves as they were.
    const TUnitSupplyFigures& figures = book_.FiguresOf(unit);
    const int32_t modifier = book_.UnitUsageModifier(unit);
    if (SupExcessWith(unit, figures, 0, modifier) < 0) return AllSupplyKinds;
    unit.Supplied = 1;
    // The test balanced every kind and moved no stock after.
    ConsumeBalancedDailySupply(unit, figures, 0, modifier);
    MarkSupplied(unit);
    // The day's use took general supply only.
    return AllSupplyKinds & ~uint8_t{1};
  }

 private:
  bool DeclaredSupplied(TFaction& faction, TUnit& unit) {
    TGameSim& sim = *host_.Sim;
    if (sim.IsTutorial) return true;
    const int32_t regionUID = unit.StartSubSpace;
    const TRegionCmn* common = sim.RegionCmns->Fetch(regionUID);
    if (common && common->BlockState != 0) return true;
    if (faction.GetFactionKind() == ResupplyTribalKind) return true;
    if (unit.GetKind() == NavalKind && host_.OMBRegions.Contains(regionUID, false) &&
        (faction.AILevel != 0 || OMBHandling != 0 || rulEconomyMode == 2))
      return true;
    if (rulColonialMode > 0 && IsUncolonized(*sim.RegionCmns, regionUID)) {
      const int64_t c = static_cast<int64_t>(faction.AILevel) + 3LL * sim.RegionCmns->CountCountrySideStrucs(regionUID) +
                        3LL * sim.RegionCmns->CountCityScapeStrucs(regionUID);
      const int64_t d = ElementsIn(common);
      if (c >= d) return true;
      return c * 100 / std::max<int64_t>(1, d) >= Dice(100);
    }
    return false;
  }

  // TRegionCmns::IsUncolonized, asked once for each region in the stretch of the step the tester serves: it reads
  // the standing of the factions in the region and their records of it, which moving stocks, marking units
  // supplied and pillaging leave as they are. An answer whose working out wrote a log line is not kept, so that the
  // next unit asks (and logs) again.
  bool IsUncolonized(const TRegionCmns& regions, int32_t regionUID) {
    const bool indexed = regionUID >= 0 && regionUID < regions.Count();
    const size_t at = static_cast<size_t>(regionUID);
    if (indexed && at < uncolonized_.size() && uncolonized_[at] >= 0) return uncolonized_[at] == 1;
    const uint64_t lines = LogLinesAdded;
    const bool uncolonized = regions.IsUncolonized(regionUID);
    if (indexed && LogLinesAdded == lines) {
      if (uncolonized_.empty()) uncolonized_.assign(static_cast<size_t>(regions.Count()), -1);
      uncolonized_[at] = uncolonized ? 1 : 0;
    }
    return uncolonized;
  }

  // The sub-units of every stack standing in the region.
  static int64_t ElementsIn(const TRegionCmn* common) {
    int64_t count = 0;
    if (!common) return 0;
    for (int32_t g = 0; g < common->Groups->Count(); ++g) {
      const TGroup* group = common->Groups->Get(g);
      for (int32_t u = 0; group && u < group->Count(); ++u) count += group->GetUnit(u)->Count();
    }
    return count;
  }

  THost& host_;
  bool advanced_;
  TSupplyBook& book_;
  std::vector<int8_t> uncolonized_;  // by region: -1 not asked quietly yet, else whether it is uncolonized
};

// The visit is called directly, not through a type-erased wrapper: it runs once for every unit of the game.
template <typename Visit>
void ForEachUnit(TFactions& factions, Visit visit) {
  for (int32_t f = 0; f < factions.Count(); ++f) {
    TFaction* faction = factions.GetFaction(f);
    if (!faction) continue;
    for (TGroup* group : faction->Groups())
      for (int32_t u = 0; u < group->Count(); ++u) visit(*faction, *group, *group->GetUnit(u));
  }
}

// The sharings of supplies within every stack, made several times in a stretch of the step that moves stocks only.
// A sharing is worked out from the stocks of the stack's elements and from what the book keeps for the stretch (the
// units' figures, the stack's usage modifier), with the stack's units, their elements and their models as they are:
// a stack that a sharing left as it found it, writing no log line, and whose stocks are the same when the next
// sharing comes, would be left as it is again, so that sharing is not made; nor is one whose stocks are those the
// last sharing left where what its gatherings left shows that sharing them again leaves them as they are
// (SharingLeavesAsTheyAre, a fraction of the work of a sharing). The stocks each sharing left are kept for every
// stack, in the order the factions list their stacks, which no sharing changes; and which kinds of each unit it left
// balanced: a unit whose stocks are those it left when the next sharing comes is balanced as it was then, on the
// same figures, and the sharing does not balance it again.
class StackSharings {
 public:
  explicit StackSharings(TSupplyBook& book) : book_(book) {}

  void ShareAll(TFactions& factions) {
    // An entry for every stack, made at the first sharing: room for them all at once, not grown by doubling.
    if (kept_.empty()) {
      size_t stacks = 0;
      for (int32_t f = 0; f < factions.Count(); ++f)
        if (const TFaction* faction = factions.GetFaction(f)) stacks += static_cast<size_t>(faction->GroupCount());
      kept_.reserve(stacks);
    }
    size_t at = 0;
    for (int32_t f = 0; f < factions.Count(); ++f)
      if (TFaction* faction = factions.GetFaction(f))
        for (TGroup* group : faction->GroupsInPlace()) Share(at++, *group);
    noted_.clear();
    nextNoted_ = 0;
  }

  // The kinds the supply test left a unit balanced in (SupplyTester::Test) just before the next sharing, the units
  // noted in the order the sharing meets them: the next sharing of a stack met for the first time then balances only
  // the others. A unit met out of that order is balanced again in every kind.
  void NoteBalanced(const TUnit& unit, uint8_t kinds) { noted_.push_back({&unit, kinds}); }

 private:
  struct Kept {
    const TGroup* Stack = nullptr;
    std::vector<int32_t> Stocks;    // supply, ammunition and power of each element, unit by unit
    std::vector<uint8_t> Balanced;  // the kinds of each unit the last sharing left balanced
    bool Still = false;             // sharing the stocks kept leaves them as they are and writes no line
    TSharingGathers Gathers;        // what the gatherings of the last sharing made left
  };

  static void ReadStocks(const TGroup& stack, std::vector<int32_t>& stocks) {
    size_t elements = 0;
    for (int32_t u = 0; u < stack.Count(); ++u) elements += static_cast<size_t>(stack.GetUnit(u)->Count());
    stocks.resize(3 * elements);
    int32_t* out = stocks.data();
    for (int32_t u = 0; u < stack.Count(); ++u) {
      const TUnit& unit = *stack.GetUnit(u);
      for (int32_t i = 0; i < unit.Count(); ++i) {
        const TSubUnit& element = *unit.GetSubUnit(i);
        *out++ = element.Supply;
        *out++ = element.Ammo;
        *out++ = element.Power;
      }
    }
  }

  // The kinds of each unit of the stack balanced since the last sharing (balanced_): those it left balanced, of a
  // unit whose stocks are those it left; none of the others. The stack holds the units it held then, in their
  // order, each with its elements: the stretch moves, creates and removes none.
  void CarryBalanced(Kept& kept, const TGroup& stack) {
    const size_t units = static_cast<size_t>(stack.Count());
    if (kept.Stack != &stack || kept.Balanced.size() != units || kept.Stocks.size() != before_.size()) {
      balanced_.assign(units, 0);
      for (size_t u = 0; u < units && nextNoted_ < noted_.size(); ++u) {
        const Noted& noted = noted_[nextNoted_];
        if (noted.Unit != stack.GetUnit(static_cast<int32_t>(u))) continue;
        balanced_[u] = noted.Kinds;
        ++nextNoted_;
      }
      return;
    }
    balanced_.swap(kept.Balanced);
    if (before_ == kept.Stocks) return;
    const int32_t* now = before_.data();
    const int32_t* then = kept.Stocks.data();
    for (size_t u = 0; u < units; ++u) {
      const size_t values = 3 * static_cast<size_t>(stack.GetUnit(static_cast<int32_t>(u))->Count());
      if (!std::equal(now, now + values, then)) balanced_[u] = 0;
      now += values;
      then += values;
    }
  }

  void Share(size_t at, TGroup& stack) {
    if (at == kept_.size()) kept_.emplace_back();
    Kept& kept = kept_[at];
    ReadStocks(stack, before_);
    if (kept.Stack == &stack && before_ == kept.Stocks) {
      if (kept.Still) return;
      // The last sharing wrote no line where its gatherings are settled.
      if (SharingLeavesAsTheyAre(stack, book_, kept.Gathers)) {
        kept.Still = true;
        return;
      }
    }
    CarryBalanced(kept, stack);
    const uint64_t lines = LogLinesAdded;
    ShareSupplyNoting(stack, book_, balanced_, kept.Gathers);
    kept.Stack = &stack;
    ReadStocks(stack, kept.Stocks);
    kept.Balanced.swap(balanced_);
    kept.Still = LogLinesAdded == lines && kept.Stocks == before_;
  }

  struct Noted {
    const TUnit* Unit = nullptr;
    uint8_t Kinds = 0;
  };

  TSupplyBook& book_;
  std::vector<Kept> kept_;
  std::vector<int32_t> before_;
  std::vector<uint8_t> balanced_;
  std::vector<Noted> noted_;
  size_t nextNoted_ = 0;
};

// Passes of handing out over the units of the stacks: each pass draws every unit that needs supplies once, in a
// random order, while the source lasts; passes repeat while the last one gave something. A unit drawn still
// needs supplies: it did when the bag was filled, and serving the others moves only their stocks; it is drawn
// balanced in every kind, as the question left it. A unit found not to need supplies is not drawn, so nothing
// moves its stocks: asked again in a later pass it would answer the same, its balancing leaving it as it is, and
// it is not asked again.
template <typename Lasts, typename Serve>
void HandOut(TSupplyBook& book, const std::vector<TGroup*>& stacks, Lasts lasts, Serve serve) {
  TRandomPntBag<TUnit> bag;
  std::vector<uint8_t> settled;  // by the units' place in the stacks, in order: found not to need supplies
  bool gave = true;
  for (int32_t pass = 0; pass < ResupplyMaxPasses && gave && lasts(); ++pass) {
    gave = false;
    bag.Clear();
    size_t at = 0;
    for (TGroup* group : stacks)
      for (int32_t u = 0; u < group->Count(); ++u, ++at) {
        if (at == settled.size()) settled.push_back(0);
        if (settled[at]) continue;
        TUnit& unit = *group->GetUnit(u);
        if (NeedsResupplyWith(unit, book.FiguresOf(unit)))
          bag.Add(&unit);
        else
          settled[at] = 1;
      }
    while (bag.Count() > 0 && lasts()) {
      TUnit* unit = bag.Pick(true, true);
      if (serve(*unit)) gave = true;
    }
  }
}

// TRegion::HasAnyStock(true) of a record, asked before each draw of a hand-out from its region's stock: it reads
// the region's three stocks and whether the record's faction may use them (the structures of the region, their
// owner and his rights), which nothing in a hand-out changes but the stocks. So the answer is kept while the
// stocks are those it was worked out on, unless working it out wrote a line.
class StockLasts {
 public:
  StockLasts(const TRegion& record, const TRegionCmn& common) : record_(record), common_(common) {}
  bool operator()() {
    const std::array<int32_t, 3> stocks{common_.SupplyStock, common_.AmmoStock, common_.PowerStock};
    if (known_ && stocks == stocks_) return lasts_;
    const uint64_t lines = LogLinesAdded;
    lasts_ = record_.HasAnyStock(true);
    known_ = LogLinesAdded == lines;
    stocks_ = stocks;
    return lasts_;
  }

 private:
  const TRegion& record_;
  const TRegionCmn& common_;
  std::array<int32_t, 3> stocks_{};
  bool known_ = false, lasts_ = false;
};

// Whole free storage of each kind from the region's stock to a unit drawn by HandOut; true when something moved.
// The free storage of each kind is asked of the unit balanced: it is drawn balanced in every kind, and a kind is
// balanced again once stock of it was added, as balancing a kind whose stocks have not moved since leaves it as it
// is (the kinds are balanced each on its own, and adding to one moves no other).
bool ServeFromStock(TSupplyBook& book, TUnit& unit, TRegionCmn& source, TRegionCmn* receiver, bool ammunition) {
  const TUnitSupplyFigures& figures = book.FiguresOf(unit);
  bool gave = false;
  uint8_t unbalanced = 0;
  for (int32_t kind = 0; kind <= 2; ++kind) {
    if (kind == 1 && !ammunition) continue;
    for (int32_t other = 0; other <= 2; ++other)
      if (unbalanced & (1u << other)) BalanceSupplyKindWith(unit, figures, other);
    unbalanced = 0;
    const int32_t amount = std::min(BalancedSupFreeStorage(unit, figures, kind), StockOf(source, kind));
    if (amount <= 0) continue;
    // The unit's stores, asked for each point added, are its figures where reading them wrote no line.
    if (figures.Quiet)
      AddStockWith(unit, figures, kind, amount);
    else
      unit.AddStock(kind, amount);
    unbalanced = static_cast<uint8_t>(1u << kind);
    TakeStock(source, kind, amount);
    if (receiver) CountFlow(source, *receiver, kind, amount);
    gave = true;
  }
  return gave;
}

// The stacks of the record, less those shut inside the structure of a besieged region.
std::vector<TGroup*> ReachableStacks(const TRegion& record) {
  std::vector<TGroup*> stacks;
  const bool besieged = record.IsBesieged();
  for (TGroup* group : record.Groups)
    if (group && !(besieged && group->InStructure == 1)) stacks.push_back(group);
  return stacks;
}

int32_t RecordControl(TFaction& faction, int32_t regionUID) {
  const TRegion* record = faction.Regions->Fetch(regionUID, false);
  return record ? record->GetAlliedControl() : 0;
}

// The receivers of the givers standing in one region, and which of them were found unable to take a kind, for one
// way of giving (within the region or next door). A receiver is unable when it has no faction, or its storage of
// the kind is full or more than three quarters filled: that reads its faction, its storage (which holds while only
// stocks move) and its supplies of the kind, which only a transfer changes; so every mark is dropped at a
// transfer. The receivers themselves are the stacks standing in and around the region, which no transfer moves.
// Nothing is kept from a working out that wrote a log line, so that the next giver works it out (and logs) again.
class ReceiverMarks {
 public:
  explicit ReceiverMarks(const TRegionCmns& regions) : entries_(3 * static_cast<size_t>(std::max(0, regions.Count()))) {}

  // The marks (1: unable) for the receivers of givers in the region of the kind, one for each receiver, in their
  // order; nil for a region out of the table, whose receivers are then each asked.
  std::vector<uint8_t>* Of(int32_t regionUID, int32_t kind, size_t receivers) {
    const size_t at = 3 * static_cast<size_t>(regionUID) + static_cast<size_t>(kind);
    if (regionUID < 0 || at >= entries_.size()) return nullptr;
    Entry& entry = entries_[at];
    if (entry.Transfers != transfers_ || entry.Unable.size() != receivers) {
      entry.Unable.assign(receivers, 0);
      entry.Transfers = transfers_;
    }
    return &entry.Unable;
  }
  // A transfer moved stocks: no receiver's mark holds any longer.
  void StocksMoved() { ++transfers_; }

  // The stacks in and around the region (TRegionCmns::GetGroupsAroundRegion at a range of 1, of any kind), kept
  // once found without a log line.
  const std::vector<TGroup*>& AroundRegion(const TRegionCmns& regions, int32_t regionUID) {
    const size_t at = 3 * static_cast<size_t>(regionUID);
    if (regionUID < 0 || at >= entries_.size()) {
      regions.GetGroupsAroundRegion(unkept_, regionUID, true, -1, 1);
      return unkept_;
    }
    Entry& entry = entries_[at];
    if (!entry.AroundKnown) {
      const uint64_t lines = LogLinesAdded;
      regions.GetGroupsAroundRegion(entry.Around, regionUID, true, -1, 1);
      entry.AroundKnown = LogLinesAdded == lines;
    }
    return entry.Around;
  }

 private:
  struct Entry {
    std::vector<uint8_t> Unable;
    uint64_t Transfers = 0;
    std::vector<TGroup*> Around;  // kept in the entry of kind 0
    bool AroundKnown = false;
  };
  std::vector<Entry> entries_;
  std::vector<TGroup*> unkept_;
  uint64_t transfers_ = 0;
};

// Supply stacks give of one kind to the stacks around them, five points at a time, keeping a reserve.
// A stack's storage is what its elements' models hold under their faction's modifiers; the transfers move stocks
// only and create, remove or move no unit, so a stack asked again holds what it held when first asked.
void GiveBetweenStacks(TGameSim& sim, TFaction& faction, bool nextDoor, StackStorageBook& storages,
                       ReceiverMarks& marks) {
  const int32_t keep = nextDoor ? GiveNextDoorMinPct : GiveInRegionMinPct;
  std::vector<TGroup*> inRegion;
  // The faction's stacks and their entries in the book, found in the first kind's pass in the order it asks them
  // (each entry stays where it is while the book lasts).
  const std::vector<TGroup*> stacks = faction.Groups();
  std::vector<StackStorage*> entries(stacks.size(), nullptr);
  for (int32_t kind = 0; kind <= 2; ++kind) {
    for (size_t g = 0; g < stacks.size(); ++g) {
      TGroup* giver = stacks[g];
      if (!entries[g]) entries[g] = &storages.Of(*giver);
      const StackStorage& giverEntry = *entries[g];
      if (giverEntry.SupplyUnits[static_cast<size_t>(kind)] <= 0) continue;
      // Handing supplies over moves stocks only; the storage of the giver's units stays what it was. Its stocks
      // change only in its own transfers below, so they are read again after each transfer and nowhere else.
      const int32_t giverStorage = giverEntry.Total[static_cast<size_t>(kind)];
      int32_t giverStock = storages.SupplyUnitStockOf(*giver, kind);
      int32_t giverSupplies = storages.SuppliesOf(*giver, kind);
      // How full the giver is changes with its supplies alone: worked out again only after its own transfers.
      int32_t giverPercent = SupplyPercentOf(giverStorage, giverSupplies);
      const auto mayGive = [&] { return giverStock > 0 && giverPercent >= keep; };
      const std::vector<TGroup*>* around = nullptr;
      if (nextDoor) {
        around = &marks.AroundRegion(*sim.RegionCmns, giver->StartSubSpace);
      } else {
        inRegion.clear();
        if (const TRegionCmn* common = sim.RegionCmns->Fetch(giver->StartSubSpace))
          for (int32_t g = 0; g < common->Groups->Count(); ++g) inRegion.push_back(common->Groups->Get(g));
      }
      const std::vector<TGroup*>& receivers = around ? *around : inRegion;
      std::vector<uint8_t>* unable = marks.Of(giver->StartSubSpace, kind, receivers.size());
      bool gave = true;
      while (gave && mayGive()) {
        gave = false;
        for (size_t at = 0; at < receivers.size(); ++at) {
          TGroup* taker = receivers[at];
          if (!mayGive()) break;
          if (!taker || taker == giver) continue;
          if (nextDoor && taker->StartSubSpace == giver->StartSubSpace) continue;
          if (unable && (*unable)[at]) continue;
          const uint64_t lines = LogLinesAdded;
          const auto markUnable = [&] {
            if (unable && LogLinesAdded == lines) (*unable)[at] = 1;
          };
          TFaction* owner = taker->GetFaction();
          if (!owner) {
            markUnable();
            continue;
          }
          // Whether the taker needs the kind and how full it is both read its storage and stock: once here.
          StackStorage& takerEntry = storages.Of(*taker);
          const int32_t takerStorage = takerEntry.Total[static_cast<size_t>(kind)];
          const int32_t takerSupplies = StackStorageBook::SuppliesIn(takerEntry, *taker, kind);
          if (static_cast<int64_t>(takerStorage) - takerSupplies <= 0 ||
              SupplyPercentOf(takerStorage, takerSupplies) > ReceiveMaxPct) {
            markUnable();
            continue;
          }
          if (!faction.HasSupplyRightIn(owner)) continue;
          if (nextDoor) {
            if (taker->GetKind() == NavalKind) continue;
            if (RecordControl(faction, taker->StartSubSpace) < NextDoorMinControl) continue;
            if (taker->IsBesieged()) {
              const TRegion* there = faction.Regions->Fetch(taker->StartSubSpace, false);
              if (giver->GetKind() == LandKind || !there || !there->HarborOperating) continue;
            }
          } else if (taker->IsBesieged() && giver->InStructure != 1) {
            continue;
          }
          const int32_t before = giverStock;
          // A transfer moves the stocks of the two stacks and of no other.
          giver->TransferSupply(taker, kind, true, StackTransferAmount);
          storages.StocksMoved(*giver);
          storages.StocksMoved(*taker);
          marks.StocksMoved();
          if (unable) std::fill(unable->begin(), unable->end(), uint8_t{0});
          giverStock = storages.SupplyUnitStockOf(*giver, kind);
          giverSupplies = storages.SuppliesOf(*giver, kind);
          giverPercent = SupplyPercentOf(giverStorage, giverSupplies);
          if (giverStock != before) gave = true;
        }
      }
    }
  }
}

// Unsupplied units take their hits, the dead leave, and every stack says how it fared.
void SettleUnsupplied(TGameSim& sim, bool advanced) {
  TFactions& factions = *sim.Factions;
  for (int32_t f = 0; f < factions.Count(); ++f) {
    TFaction* faction = factions.GetFaction(f);
    if (!faction) continue;
    std::vector<TGroup*> stacks = faction->Groups();
    for (int32_t s = static_cast<int32_t>(stacks.size()) - 1; s >= 0; --s) {
      TGroup* group = stacks[static_cast<size_t>(s)];
      const int32_t regionUID = group->StartSubSpace;
      const std::string stackName = group->GetName();
      bool shown = false;
      for (int32_t u = group->Count() - 1; u >= 0; --u) {
        TUnit* unit = group->GetUnit(u);
        if (unit->IsSupplied()) {
          MarkSupplied(*unit);
        } else {
          const int32_t hits = unit->ApplyUnsuppliedAttrition(group->pStartRegion());
          if (advanced && hits != 0 && faction->Events)
            faction->Events->AddTextEvent("strUnSupplyHits", regionUID, UnSupplyHitsCategory, unit->GetName(),
                                          std::to_string(hits), "", "");
          shown = true;
        }
        if (!advanced || shown) {
          if (advanced) faction->LossCause = ResupplyLossCause;
          const uint8_t state = unit->RunCheckDamages(false);
          if (state == 1 || state == 2) {
            faction->RegisterKnownModel(*unit);
            group->RemoveUnit(unit, advanced);
            group->Update(4);
          }
          if (advanced) {
            faction->LossCause = ResupplyLossReport;
            faction->ReportLosses();
          }
        }
      }
      if (group->Count() == 0) {
        if (faction->Events) faction->Events->MakeDeadNoSupplyEvent(stackName, regionUID);
        faction->KillGroup(group, true);
      } else if (!group->GetUnit(0)->IsSupplied()) {
        if (faction->Events) faction->Events->MakeOutOfSupplyEvent(stackName, regionUID);
      } else if (shown) {
        if (faction->Events) faction->Events->MakePartialSupplyEvent(stackName, regionUID);
      }
    }
  }
}

// Pillaged regions may recover on a growth turn in mild weather.
void RecoverPillaged(THost& host, int32_t maxHarshness, int32_t chance) {
  TGameSim& sim = *host.Sim;
  for (int32_t regionUID = 0; regionUID < sim.RegionCmns->Count(); ++regionUID) {
    TRegionCmn* common = sim.RegionCmns->Get(regionUID);
    if (!common || common->Forage != 1) continue;
    if (!sim.Weather || sim.Weather->IsNoGrowthTurn(regionUID, sim.CurrentTurn)) continue;
    if (sim.Weather->GetRegionHarshness(regionUID) > maxHarshness) continue;
    if (chance < Dice(100)) continue;
    common->Forage = 0;
    if (FullDebug) host.HostLog({"Region", ResupplyRegionName(regionUID), "recovered from pillage"}, false, LogReporting);
  }
}

// An unsupplied unit forages; a unit that forages or is made to pillage may leave the region pillaged.
void AdvancedPillage(TGameSim& sim, PillageMarks& marks, SiegeMarks& sieges, TGroup& group, TUnit& unit) {
  const int32_t regionUID = group.StartSubSpace;
  if (IsResupplyWater(regionUID)) return;
  TRegion* record = group.pStartRegion();
  TRegionCmn* common = sim.RegionCmns->Fetch(regionUID);
  if (!record || !common) return;
  // Asked for every unit, even one that neither forages nor pillages: a region whose weather or development the
  // terrain table does not know reports it here, once for each unit.
  const int32_t level = record->SupplyLevelGivenSiege(CountrySideSupply && sieges.Besieged(*record));
  // An unsupplied unit forages and pillages whatever it carries; what a supplied one carries matters only in a
  // region not pillaged yet, and reading it (every element's attributes) changes nothing.
  bool pillaging = true;
  if (!unit.IsSupplied()) {
    if (level > 0 && std::min(ForageChanceMax, level * ForageChancePerLevel) >= Dice(100)) MarkSupplied(unit);
  } else {
    pillaging = common->Forage != 1 && marks.CarriesPillage(unit);
  }
  if (!pillaging || common->Forage == 1) return;
  if (marks.CarriesFullPillage(unit)) {
    common->Forage = 1;
    return;
  }
  int64_t weight = level;
  if (sim.LoyaltyRule) weight += record->GetLoyalty() / LoyaltyPerSupplyLevel;
  const double odds = weight + 4 == 0 ? 0.0 : static_cast<double>(group.GetPillageFactor()) / static_cast<double>(weight + 4);
  if (odds >= Dice(100)) common->Forage = 1;
}

// The regions whose shared record holds any stock (as TRegion::HasAnyStock reads it) when the hand-outs from the
// regions' stocks begin. The hand-outs only take from stocks, so a region left out holds none while they last, and
// a faction's record of it would be passed over.
std::vector<int32_t> StockedRegions(const TRegionCmns& regions) {
  std::vector<int32_t> stocked;
  for (int32_t uid = 0; uid < regions.Count(); ++uid) {
    const TRegionCmn* common = regions.Get(uid);
    if (common && (common->SupplyStock >= 1 || common->AmmoStock >= 1 || common->PowerStock >= 1))
      stocked.push_back(uid);
  }
  return stocked;
}

// Visits the faction's records of the stocked regions in the order of its list, as a walk over every record would
// meet them, without looking into the others: a record of a region of the table holding no stock gives nothing and
// reports nothing. The records of numbers outside the table (first those below it, last those past it, as the
// list is in ascending order of UIDs) are asked for their shared record, which reports each, as the walk would.
template <typename Visit>
void ForEachStockedRecord(TFaction& faction, const TRegionCmns& regions, const std::vector<int32_t>& stocked,
                          Visit visit) {
  TListRegions& records = *faction.Regions;
  const int32_t count = records.Count();
  int32_t first = 0;
  for (; first < count && records.Get(first)->UID < 0; ++first) static_cast<void>(records.Get(first)->GetCommon());
  int32_t last = count;
  while (last > first && records.Get(last - 1)->UID >= regions.Count()) --last;
  for (const int32_t uid : stocked)
    if (TRegion* record = records.Fetch(uid, false)) visit(*record);
  for (int32_t r = last; r < count; ++r) static_cast<void>(records.Get(r)->GetCommon());
}

}  // namespace

bool THost::CheckAdvResupplyUnits() {
  try {
    HostLog({"Starting CheckAdvResupplyUnits"}, false, LogReporting);
    if (rulSupply >= 2 && rulSupplyFrequency > 0 && FrequencyIsRight(rulSupplyFrequency)) {
      TGameSim& sim = *Sim;
      TFactions& factions = *sim.Factions;
      // Up to the settling of the unsupplied, the step moves stocks only: no unit is created, moved or removed.
      TSupplyBook book;
      StackSharings sharings(book);
      SupplyTester tester(*this, true, book);
      ForEachUnit(factions, [&](TFaction& faction, TGroup&, TUnit& unit) {
        unit.Supplied = 0;
        sharings.NoteBalanced(unit, tester.Test(faction, unit));
      });
      sharings.ShareAll(factions);
      RecoverPillaged(*this, 1, PillageRecoverChance * NumTurnsInRow);
      // Own region: the faction's units take from the stock they may use, whole free storage at a time.
      const std::vector<int32_t> stocked = StockedRegions(*sim.RegionCmns);
      for (int32_t f = 0; f < factions.Count(); ++f) {
        TFaction* faction = factions.GetFaction(f);
        if (!faction) continue;
        ForEachStockedRecord(*faction, *sim.RegionCmns, stocked, [&](TRegion& record) {
          TRegionCmn* common = record.GetCommon();
          if (!common || !record.HasAnyStock(true)) return;
          HandOut(book, record.Groups, StockLasts(record, *common), [&](TUnit& unit) {
            const bool gave = ServeFromStock(book, unit, *common, nullptr, true);
            tester.Test(*faction, unit);
            return gave;
          });
        });
      }
      // Next door: neighbours without a supply stock of their own draw on the region's, by land.
      for (int32_t f = 0; f < factions.Count(); ++f) {
        TFaction* faction = factions.GetFaction(f);
        if (!faction) continue;
        ForEachStockedRecord(*faction, *sim.RegionCmns, stocked, [&](TRegion& record) {
          TRegionCmn* common = record.GetCommon();
          if (!common || !record.HasAnyStock(true)) return;
          record.UpdateNeighbors(false);
          record.SortListLinks(NeighbourSortMoveType);
          const std::vector<TRegion*> neighbours = record.Neighbors;
          for (TRegion* neighbour : neighbours) {
            TRegionCmn* there = neighbour ? neighbour->GetCommon() : nullptr;
            if (!there || neighbour->HasSupplyStock(true) || neighbour->GetAlliedControl() < NextDoorMinControl) continue;
            HandOut(book, ReachableStacks(*neighbour), StockLasts(record, *common), [&](TUnit& unit) {
              const bool gave = ServeFromStock(book, unit, *common, there, unit.GetKind() == LandKind);
              tester.Test(*faction, unit);
              return gave;
            });
          }
        });
      }
      StackStorageBook storages(book);
      ReceiverMarks inRegion(*sim.RegionCmns), nextDoor(*sim.RegionCmns);
      for (int32_t f = 0; f < factions.Count(); ++f)
        if (TFaction* faction = factions.GetFaction(f)) GiveBetweenStacks(sim, *faction, false, storages, inRegion);
      for (int32_t f = 0; f < factions.Count(); ++f)
        if (TFaction* faction = factions.GetFaction(f)) GiveBetweenStacks(sim, *faction, true, storages, nextDoor);
      sharings.ShareAll(factions);
      ForEachUnit(factions, [&](TFaction& faction, TGroup&, TUnit& unit) { tester.Test(faction, unit); });
      PillageMarks marks;
      SiegeMarks sieges;
      ForEachUnit(factions,
                  [&](TFaction&, TGroup& group, TUnit& unit) { AdvancedPillage(sim, marks, sieges, group, unit); });
      sharings.ShareAll(factions);
      SettleUnsupplied(sim, true);
    }
    HostLog({"Ending CheckAdvResupplyUnits"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.CheckAdvResupplyUnits", "Exception caught:", e.what()}, LogError, ChannelHost);
    return false;
  }
}

bool THost::CheckUnitsSupply() {
  try {
    HostLog({"Starting CheckUnitsSupply"}, false, LogReporting);
    if (rulSupply == 1) {
      TGameSim& sim = *Sim;
      TFactions& factions = *sim.Factions;
      // Up to the settling of the unsupplied, the step moves stocks only: no unit is created, moved or removed.
      TSupplyBook book;
      StackSharings sharings(book);
      SupplyTester tester(*this, false, book);
      std::set<int32_t> foragers;  // unit UIDs that drew on a region's reserve this turn
      ForEachUnit(factions, [&](TFaction& faction, TGroup&, TUnit& unit) {
        unit.Supplied = 0;
        sharings.NoteBalanced(unit, tester.Test(faction, unit));
      });
      sharings.ShareAll(factions);
      const auto serve = [&](TFaction& faction, TRegion& source, TUnit& unit, bool ammunition) {
        if (!source.ConsumeSupply(1)) foragers.insert(unit.UID);
        unit.AddStock(0, SimpleSupplyPerDraw);
        if (ammunition && source.HasAmmoRefill()) unit.AddStock(1, SimpleAmmoPerDraw);
        tester.Test(faction, unit);
        return true;
      };
      for (int32_t f = 0; f < factions.Count(); ++f) {
        TFaction* faction = factions.GetFaction(f);
        if (!faction) continue;
        for (int32_t r = 0; r < faction->Regions->Count(); ++r) {
          TRegion* record = faction->Regions->Get(r);
          if (!record || record->GetSupplyAvailable() <= 0) continue;
          HandOut(book, record->Groups, [&] { return record->GetSupplyAvailable() > 0; },
                  [&](TUnit& unit) { return serve(*faction, *record, unit, true); });
        }
      }
      for (int32_t f = 0; f < factions.Count(); ++f) {
        TFaction* faction = factions.GetFaction(f);
        if (!faction) continue;
        for (int32_t r = 0; r < faction->Regions->Count(); ++r) {
          TRegion* record = faction->Regions->Get(r);
          if (!record || record->GetSupplyAvailable() <= 0) continue;
          record->UpdateNeighbors(false);
          record->SortListLinks(NeighbourSortMoveType);
          const std::vector<TRegion*> neighbours = record->Neighbors;
          for (TRegion* neighbour : neighbours) {
            if (!neighbour || neighbour->GetAlliedControl() < NextDoorMinControl || neighbour->GetSupplyAvailable() > 0)
              continue;
            HandOut(book, ReachableStacks(*neighbour), [&] { return record->GetSupplyAvailable() > 0; },
                    [&](TUnit& unit) { return serve(*faction, *record, unit, unit.GetKind() == LandKind); });
          }
        }
      }
      sharings.ShareAll(factions);
      ForEachUnit(factions, [&](TFaction& faction, TGroup&, TUnit& unit) { tester.Test(faction, unit); });
      sharings.ShareAll(factions);
      SettleUnsupplied(sim, false);
      RecoverPillaged(*this, 0, PillageRecoverChance);
      PillageMarks marks;
      for (int32_t f = 0; f < factions.Count(); ++f) {
        TFaction* faction = factions.GetFaction(f);
        if (!faction) continue;
        for (int32_t r = 0; r < faction->Regions->Count(); ++r) {
          TRegion* record = faction->Regions->Get(r);
          if (!record || IsResupplyWater(record->UID)) continue;
          const int32_t level = record->GetSupplyLevel();
          TRegionCmn* common = record->GetCommon();
          if (level <= 0 || !common) continue;
          const std::vector<TGroup*> stacks = record->Groups;
          for (TGroup* group : stacks) {
            for (int32_t u = 0; u < group->Count(); ++u) {
              TUnit* unit = group->GetUnit(u);
              if (!foragers.count(unit->UID) && !marks.CarriesPillage(*unit)) continue;
              if (record->GetLoyalty() >= SimplePillageMaxLoyalty || !sim.LoyaltyRule) continue;
              const double odds = group->GetPillageFactor() / 100.0 * (100.0 / level);
              if (Dice(100) > odds) continue;
              common->Forage = 1;
              if (FullDebug) HostLog({"Region", ResupplyRegionName(record->UID), "is pillaged"}, false, LogReporting);
            }
          }
        }
      }
    }
    HostLog({"Ending CheckUnitsSupply"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.CheckUnitsSupply", "Exception caught:", e.what()}, LogError, ChannelHost);
    return false;
  }
}

}  // namespace tolk
