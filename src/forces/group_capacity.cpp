// Stacks: transport capacity, weights, the weight that must be carried over each terrain, and loading days.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/int_lists.h"
#include "core/log.h"
#include "core/uid_objects.h"
#include "definitions/abilities.h"
#include "forces/movement_links.h"
#include "definitions/terrains.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "map/faction_links.h"
#include "map/map_constants.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"

namespace tolk {

namespace {

constexpr int32_t CannotBeCarried = -999;
// The need over a terrain that no capacity covers.
constexpr int32_t NeedNotCoverable = INT32_MAX;
constexpr int32_t DaysPerYear = 360;
constexpr int32_t MinTurnsPerYear = 4;
constexpr int32_t MaxLoadDays = 5;
constexpr int32_t DefaultMoveRatio = 100;

// The sum of one weight over the units; -999 as soon as one cannot be carried.
template <typename Weight>
int32_t SumWeights(const TGroup& stack, Weight weight) {
  int64_t total = 0;
  for (int32_t i = 0; i < stack.Count(); ++i) {
    const int32_t w = weight(*stack.GetUnit(i));
    if (w == CannotBeCarried) return CannotBeCarried;
    total += w;
  }
  return static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
}

int32_t TerrainOf(int32_t regionUID) {
  const TRegionDef* def = RegionDefs && regionUID >= 0 ? RegionDefs->Get(regionUID) : nullptr;
  return def ? def->GetTerrainType() : -1;
}

// One kind of element of a stack whose terrain needs are summed: see TGroup::CalcTerrainNeeds.
struct CostRow {
  const TModel* model;
  int32_t rankMod;
  uint8_t hostCarrier, hostWater;
  bool hasUnit;
  const TGroup* group;
  int32_t weight;
  // The terrains it cannot cross: the list the table keeps for its kind of element (see KnownClosedTerrains), or,
  // where that is nullptr, blocked[first, last).
  const std::vector<int32_t>* closed;
  uint32_t first, last;  // a stack's rows list a few hundred terrains at most
  bool quiet;          // its walk wrote no log line
  int64_t count;       // the elements of the stack that share it
  bool Matches(const CostRow& other) const {
    return model == other.model && rankMod == other.rankMod && hostCarrier == other.hostCarrier &&
           hostWater == other.hostWater && hasUnit == other.hasUnit && group == other.group;
  }
  bool CrossesAs(const CostRow& other) const {
    return quiet && model && other.model && model->MoveType == other.model->MoveType &&
           model->Kind == other.model->Kind && hostWater == other.hostWater && hasUnit == other.hasUnit &&
           group == other.group;
  }
};
// Rows are searched at every element: a size of a power of two keeps the count of rows a shift.
static_assert(sizeof(CostRow) == 64);

// The working lists of the sums, kept from one stack's refresh to the next rather than made for each. Nothing the
// sums ask refreshes a stack; were one ever to start while the lists are in use, it would make lists of its own.
struct TerrainNeedLists {
  std::vector<CostRow> rows;
  std::vector<int32_t> blocked;
  std::vector<uint32_t> elementRows;  // the row of each element, in the stack's order
  bool inUse = false;
};

// The terrains a row's element cannot cross, walked for it alone where the table keeps no list for its kind of
// element (a table with a gap, another kind, or a model whose finding writes a line): they are added to blocked.
[[gnu::noinline, gnu::cold]] void WalkRowTerrains(const TSubUnit& subUnit, int32_t terrains,
                                                 std::span<const TTerrainDef* const> terrainAt,
                                                 std::vector<int32_t>& blocked, CostRow& row) {
  const uint64_t lines = LogLinesAdded;
  row.first = static_cast<uint32_t>(blocked.size());
  if (terrainAt.empty())
    subUnit.AppendImpassableTerrains(terrains, 0, blocked);
  else
    subUnit.AppendImpassableTerrains(terrainAt, 0, blocked);
  row.last = static_cast<uint32_t>(blocked.size());
  row.quiet = LogLinesAdded == lines;
}

// The kinds of element a table keeps the closed terrains of: a move type of the table's columns, a model kind of
// 0 to 2, whether it belongs to a unit, whether that unit names a stack, and whether it may fall back to the water.
constexpr int32_t MemoModelKinds = 3;
constexpr size_t MemoKindSlots = static_cast<size_t>(MoveTypeCount) * MemoModelKinds * 2 * 2 * 2;

// The sums run at every refresh of every stack, and the refresh's code does not fit the processor's instruction
// cache: what runs once for a table or a kind of element, or only where a line is written, is kept out of the way
// of the code every element runs.
[[gnu::noinline, gnu::cold]] void StartPassageMemo(const TTerrainDefs& table, TTerrainPassageMemo& memo) {
  const int32_t terrains = table.Count();
  memo.Count = terrains;
  memo.InPosition.assign(static_cast<size_t>(terrains), nullptr);
  for (int32_t k = 0; k < terrains; ++k) {
    const TUIDObject* record = table.TUIDObjectList::Get(k);
    if (!record || record->UID != k) {
      memo.InPosition.clear();
      break;
    }
    memo.InPosition[static_cast<size_t>(k)] = static_cast<const TTerrainDef*>(record);
  }
  memo.ClosedTo.assign(MemoKindSlots, {});
}

// The first walk of the table for a kind of element: its lists outside a town and, where a terrain asks, in one.
[[gnu::noinline, gnu::cold]] void WalkClosedTerrains(const TSubUnit& subUnit,
                                                    std::span<const TTerrainDef* const> terrainAt,
                                                    TTerrainPassageMemo::Closed& closed) {
  int32_t asks = 0;
  subUnit.AppendImpassableTerrainsGivenTown(terrainAt, 0, false, closed.Lists[0], asks);
  closed.TownAsks = asks;
  if (asks > 0) subUnit.AppendImpassableTerrainsGivenTown(terrainAt, 0, true, closed.Lists[1], asks);
  closed.Known = true;
}

// The terrains closed to the element's kind of element, found by walking the table for this element the first time
// that kind is met; nullptr when the element is not of a kind the table keeps, or when finding its model writes a
// log line (the walk asks the model again for a leader's cost, and would write that line again). The walk asks
// nothing that writes to the log besides the town, which is given instead of asked: the kind's lists hold the
// answers outside a town and in one, and how many terrains ask.
const TTerrainPassageMemo::Closed* KnownClosedTerrains(const TSubUnit& subUnit,
                                                       std::span<const TTerrainDef* const> terrainAt,
                                                       TTerrainPassageMemo& memo) {
  const uint64_t lines = LogLinesAdded;
  const TModel* model = subUnit.GetModel();
  if (!model || LogLinesAdded != lines) return nullptr;
  if (model->MoveType < 0 || model->MoveType >= MoveTypeCount || model->Kind < 0 || model->Kind >= MemoModelKinds)
    return nullptr;
  const bool hasUnit = subUnit.UnitRef != nullptr;
  const TGroup* group = hasUnit ? subUnit.UnitRef->GetParentGroup() : nullptr;
  const bool water = hasUnit && (subUnit.HostWaterFlag || (group && group->HasOrder(soRiverMove)));
  const size_t slot =
      ((((static_cast<size_t>(model->MoveType) * MemoModelKinds + static_cast<size_t>(model->Kind)) * 2 + hasUnit) *
            2 +
        (group != nullptr)) *
           2 +
       water);
  TTerrainPassageMemo::Closed& closed = memo.ClosedTo[slot];
  if (!closed.Known) [[unlikely]]
    WalkClosedTerrains(subUnit, terrainAt, closed);
  return &closed;
}

// Whether the stack stands in a town, asked asks times as a walk over the terrains would ask it; asked once more
// only while asking writes a line, as it answers the same each time.
bool AskTown(const TGroup& group, int32_t asks) {
  const TRegionCmns* commons = map_links::GameRegionCommons();
  if (!commons) return false;
  const uint64_t lines = LogLinesAdded;
  const bool town = commons->HasCityScapeStruc(group.StartSubSpace);
  if (LogLinesAdded != lines) [[unlikely]]
    for (int32_t a = 1; a < asks; ++a) commons->HasCityScapeStruc(group.StartSubSpace);
  return town;
}

}  // namespace

int32_t TGroup::GetAbilityTotal() const {
  if (AbilityTotalCache == CacheNotComputed) CalcAbilityTotal();
  return AbilityTotalCache;
}

void TGroup::CalcAbilityTotal() const {
  int64_t total = 0;
  for (int32_t i = 0; i < Count(); ++i) total += GetUnit(i)->GetAbilityTotal();
  AbilityTotalCache = static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN + 1, INT32_MAX));
}

void TGroup::CalcTerrainNeeds() const {
  const int32_t terrains = TerrainDefs ? TerrainDefs->Count() : 0;
  TerrainCache.assign(static_cast<size_t>(std::max(0, terrains)), 0);
  if (terrains <= 0) return;
  // Every refresh of a stack asks this for every terrain and element. An element's cost over a terrain depends only
  // on its model, its rank modifier (a leader's cost), its two transport flags and the stack its unit names (the
  // river order), besides tables that nothing changes while the stack is refreshed: the elements that share these
  // share one row of answers, asked once for every terrain. An element's weight is its model's, so a row also
  // holds the weight of its elements.
  // Which terrains an element cannot cross reads of its model only the move type and the kind (the rest of a row
  // makes a crossable cost cheaper at most): a row of another model of the same move type and kind shares the
  // terrains of one already walked, when that walk wrote no log line (walked again, it would write it again).
  // Lists of its own are made only for a sum started while the kept ones are in use.
  static TerrainNeedLists kept;
  std::unique_ptr<TerrainNeedLists> own;
  if (kept.inUse) [[unlikely]]
    own = std::make_unique<TerrainNeedLists>();
  TerrainNeedLists& lists = own ? *own : kept;
  lists.inUse = true;
  std::vector<CostRow>& rows = lists.rows;
  std::vector<int32_t>& blocked = lists.blocked;
  std::vector<uint32_t>& elementRows = lists.elementRows;
  rows.clear();
  blocked.clear();
  elementRows.clear();
  // When every terrain sits at the position of its UID, as the game's table does, a look-up finds it there and
  // writes nothing to the log: the terrains are then looked up once for the table. A table with a gap is looked up
  // by each row, as a single cost would.
  TTerrainPassageMemo& memo = TerrainDefs->PassageMemo;
  if (memo.Count != terrains) [[unlikely]]
    StartPassageMemo(*TerrainDefs, memo);
  const std::span<const TTerrainDef* const> terrainAt(memo.InPosition);
  // Each terrain's need is summed over the elements in the stack's order, as if each terrain walked the stack on
  // its own: an element that cannot be carried closes that terrain's sum, and the others go on. The rows are found
  // first, the sums made after.
  bool ordered = false;
  // Whether the stack a row's elements name stands in a town, for the next row of the same stack: asking reads only
  // the structures of its region, which nothing here changes. Taken again only where asking wrote no line.
  const TGroup* townAsked = nullptr;
  bool townKnown = false, inTown = false;
  // The elements of one model in a unit follow one another: an element whose model UID, rank modifier, transport
  // flags and unit are those of the element before takes that element's row. Its model is the one the same UID found,
  // the table being unchanged, unless that look-up wrote a line, which looking up again writes again. A row reads of
  // the unit only that there is one and the stack it names (a plain field), so an element of another unit naming the
  // same stack, the last of one unit and the first of the next alike, takes the row as well.
  const TSubUnit* before = nullptr;
  size_t beforeRow = 0;
  for (const auto& unitHeld : units_) {
    const TUnit& unit = *unitHeld;
    for (int32_t s = 0; s < unit.Count(); ++s) {
      const TSubUnit& subUnit = *unit.GetSubUnit(s);
      if (before && subUnit.ModelUID == before->ModelUID && subUnit.RankMod == before->RankMod &&
          subUnit.HostCarrier == before->HostCarrier && subUnit.HostWaterFlag == before->HostWaterFlag &&
          (subUnit.UnitRef == before->UnitRef ||
           (subUnit.UnitRef && before->UnitRef &&
            subUnit.UnitRef->GetParentGroup() == before->UnitRef->GetParentGroup()))) {
        ++rows[beforeRow].count;
        elementRows.push_back(static_cast<uint32_t>(beforeRow));
        continue;
      }
      const uint64_t modelLines = LogLinesAdded;
      const CostRow key{subUnit.GetModel(),
                        subUnit.RankMod,
                        subUnit.HostCarrier,
                        subUnit.HostWaterFlag,
                        subUnit.UnitRef != nullptr,
                        subUnit.UnitRef ? subUnit.UnitRef->GetParentGroup() : nullptr,
                        0,
                        nullptr,
                        0,
                        0,
                        false,
                        0};
      const bool modelQuiet = LogLinesAdded == modelLines;
      const size_t rowCount = rows.size();
      size_t row = 0;
      while (row < rowCount && !rows[row].Matches(key)) ++row;
      if (row == rowCount) {
        size_t same = 0;
        while (same < rowCount && !rows[same].CrossesAs(key)) ++same;
        rows.push_back(key);
        CostRow& added = rows.back();
        const TTerrainPassageMemo::Closed* known = nullptr;
        if (same < row) {
          added.closed = rows[same].closed;
          added.first = rows[same].first;
          added.last = rows[same].last;
          added.quiet = true;
        } else if (!terrainAt.empty() && (known = KnownClosedTerrains(subUnit, terrainAt, memo)) != nullptr) {
          // The kind of element has been walked before: its terrains are taken as they were found, and the town is
          // asked as often as a walk would ask it, for the lines that asking writes. The row reads the table's list
          // in place: the table keeps it unchanged once found, and nothing here makes the table's lists again.
          const uint64_t lines = LogLinesAdded;
          bool town = false;
          if (known->TownAsks > 0 && townKnown && townAsked == added.group) {
            town = inTown;
          } else if (known->TownAsks > 0) {
            town = AskTown(*added.group, known->TownAsks);
            townKnown = LogLinesAdded == lines;
            townAsked = added.group;
            inTown = town;
          }
          added.closed = &known->Lists[town ? 1 : 0];
          added.quiet = LogLinesAdded == lines;
        } else [[unlikely]] {
          WalkRowTerrains(subUnit, terrains, terrainAt, blocked, added);
        }
        added.weight = subUnit.GetWeight();
        ordered = ordered || (added.weight < 0 && added.weight != CannotBeCarried);
      }
      ++rows[row].count;
      elementRows.push_back(static_cast<uint32_t>(row));
      before = modelQuiet ? &subUnit : nullptr;
      beforeRow = row;
    }
  }
  // A sum stays below NeedNotCoverable until an element that cannot be carried closes it. Without a weight below 0
  // (but that mark) every step of a sum adds 0 or more, and the bound taken at each step is the bound taken once at
  // the end: the elements of a row then add their weights at once, in any order of the rows. A weight below 0 makes
  // the order count, and the elements add theirs one by one, in the stack's order.
  // A row's terrains number in the tens: whether its elements can be carried, and what they add, are settled once
  // for all of them.
  const auto firstOf = [&](const CostRow& answer) {
    return answer.closed ? answer.closed->data() : blocked.data() + answer.first;
  };
  const auto lastOf = [&](const CostRow& answer) {
    return answer.closed ? answer.closed->data() + answer.closed->size() : blocked.data() + answer.last;
  };
  int32_t* const sums = TerrainCache.data();
  const auto close = [&](const CostRow& answer) {
    for (const int32_t *b = firstOf(answer), *const last = lastOf(answer); b != last; ++b) sums[*b] = NeedNotCoverable;
  };
  if (ordered) [[unlikely]] {
    for (const uint32_t row : elementRows) {
      const CostRow& answer = rows[row];
      if (answer.weight == CannotBeCarried) {
        close(answer);
        continue;
      }
      for (const int32_t *b = firstOf(answer), *const last = lastOf(answer); b != last; ++b) {
        int32_t& sum = sums[*b];
        if (sum != NeedNotCoverable)
          sum = static_cast<int32_t>(std::min<int64_t>(int64_t{sum} + answer.weight, NeedNotCoverable - 1));
      }
    }
  } else {
    // In any order of the rows, a terrain an element that cannot be carried closes ends at the mark, and any other
    // at the bound of the sum of its weights: the weights are added first, to sums that no mark has closed yet, and
    // the marks set after.
    // No sum can be above reach, what every step so far added to each terrain it names: while a row keeps reach
    // within the bound, none of its steps meets the bound, and its weight is added as it is.
    constexpr int64_t Bound = NeedNotCoverable - 1;
    int64_t reach = 0;
    for (const CostRow& row : rows) {
      if (row.weight == CannotBeCarried) continue;
      const int64_t added = row.count * row.weight;
      const int32_t *const first = firstOf(row), *const last = lastOf(row);
      const int64_t steps = last - first;
      if (reach <= Bound && (steps == 0 || added <= (Bound - reach) / steps)) {
        reach += added * steps;
        const auto step = static_cast<int32_t>(added);
        for (const int32_t* b = first; b != last; ++b) sums[*b] += step;
        continue;
      }
      reach = Bound + 1;
      for (const int32_t* b = first; b != last; ++b)
        sums[*b] = static_cast<int32_t>(std::min<int64_t>(sums[*b] + added, Bound));
    }
    for (const CostRow& row : rows)
      if (row.weight == CannotBeCarried) close(row);
  }
  lists.inUse = false;
}

int32_t TGroup::GetTerrainNeed(int32_t terrainUID) const {
  const int32_t terrains = TerrainDefs ? TerrainDefs->Count() : 0;
  if (static_cast<int32_t>(TerrainCache.size()) != terrains ||
      std::find(TerrainCache.begin(), TerrainCache.end(), CacheNotComputed) != TerrainCache.end())
    CalcTerrainNeeds();
  if (terrainUID < 0 || terrainUID >= static_cast<int32_t>(TerrainCache.size())) return 0;
  return TerrainCache[static_cast<size_t>(terrainUID)];
}

int32_t TGroup::GetCurrentTerrainNeed() const {
  if (GetKind() == NavalKind && IsInPort()) {
    TIntList water;
    if (RegionDefs) RegionDefs->GetAdjWaterRegionsList(EndSubSpace, water, false);
    // Entering is asked of the stack; the question changes nothing it keeps.
    TGroup& self = const_cast<TGroup&>(*this);
    for (int32_t i = 0; i < water.Count(); ++i)
      if (self.CanEnterRegion(water.Get(i), false)) return GetTerrainNeed(TerrainOf(water.Get(i)));
    return NeedNotCoverable;
  }
  return GetTerrainNeed(TerrainOf(EndSubSpace));
}

int32_t TGroup::GetFreeCapacity() const {
  const int32_t capacity = GetAbilityTotal();
  const int32_t need = GetCurrentTerrainNeed();
  if (need == NeedNotCoverable) return capacity;
  return static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(capacity) - need, INT32_MIN, INT32_MAX));
}

bool TGroup::CanCarryOver(int32_t terrainUID) const {
  return GetKind() == NavalKind && GetAbilityTotal() >= GetTerrainNeed(terrainUID);
}

int32_t TGroup::GetTotalWeight() const {
  if (WeightCache != -1) return WeightCache;
  const int32_t weight = SumWeights(*this, [](const TUnit& unit) { return unit.GetWeight(); });
  if (weight != CannotBeCarried) WeightCache = weight;
  return weight;
}

int32_t TGroup::GetTransportWeight() const {
  if (TransportWeightCache != -1) return TransportWeightCache;
  const int32_t weight = SumWeights(*this, [](const TUnit& unit) { return unit.GetTransportWeight(); });
  if (weight != CannotBeCarried) TransportWeightCache = weight;
  return weight;
}

int32_t TGroup::GetDefaultMoveRatio() const { return DefaultMoveRatio; }

int32_t TGroup::GetLoadDays() const {
  const int32_t turnsPerYear = GameSim() ? GameSim()->TurnsPerYear : 12;
  return std::min(DaysPerYear / std::max(MinTurnsPerYear, turnsPerYear) - 1, MaxLoadDays);
}

int32_t TGroup::GetUnloadDays() const { return GetLoadDays(); }

}  // namespace tolk

namespace tolk {

namespace {

constexpr int32_t TransportAbilityKind = 2;
// The link state of a stack unloading: no carrier is expected then.
constexpr int32_t LinkStateUnloading = 6;

}  // namespace

bool TGroup::CanCarry(int32_t regionUID, TUnit* excludedUnit, TGroup* otherStack) const {
  std::vector<const TUnit*> units;
  for (int32_t i = 0; i < Count(); ++i)
    if (GetUnit(i) != excludedUnit) units.push_back(GetUnit(i));
  // Only this stack's own transport carries: wagons of the other stack would
  // otherwise let troops board a fleet that has no room at all.
  int64_t capacity = 0;
  for (const TUnit* unit : units) {
    for (int32_t k = 0; k < unit->Count(); ++k)
      if (const TAbiSubU* best = unit->GetSubUnit(k)->GetBestAbility(AbiApplyGroup, TransportAbilityKind))
        capacity += best->Def ? best->Def->Params[0] : 0;
  }
  if (otherStack)
    for (int32_t i = 0; i < otherStack->Count(); ++i) units.push_back(otherStack->GetUnit(i));
  const int32_t terrainUID = TerrainOf(regionUID);
  const int32_t weather = movement_links::RegionWeather(regionUID);
  int64_t need = 0;
  for (const TUnit* unit : units) {
    for (int32_t k = 0; k < unit->Count(); ++k) {
      const TSubUnit& subUnit = *unit->GetSubUnit(k);
      if (subUnit.GetTerrainCost(terrainUID, weather) < ImpassableCost) continue;
      const int32_t weight = subUnit.GetWeight();
      if (weight == CannotBeCarried) return false;
      need += weight;
      if (need > capacity) return false;
    }
  }
  return true;
}

int32_t TGroup::GetCarrierMoveCost(int32_t terrainUID, int32_t weather) const {
  for (int32_t i = 0; i < Count(); ++i) {
    const TUnit& unit = *GetUnit(i);
    for (int32_t k = 0; k < unit.Count(); ++k) {
      const TSubUnit& subUnit = *unit.GetSubUnit(k);
      if (subUnit.GetWeight() != CannotBeCarried) continue;
      const int32_t cost = subUnit.GetTerrainCost(terrainUID, weather);
      if (cost < ImpassableCost) return cost;
    }
  }
  return ImpassableCost;
}

int32_t TGroup::GetMoveRatioByTransportation() {
  for (int32_t i = 0; i < Count(); ++i) {
    const TUnit& unit = *GetUnit(i);
    for (int32_t k = 0; k < unit.Count(); ++k)
      if (unit.GetSubUnit(k)->GetWeight() == CannotBeCarried) return unit.GetSubUnit(k)->GetMoveRatio();
  }
  // Reported as an error, not a stop: the default ratio is a sound answer.
  if (GetLinkState() != LinkStateUnloading)
    WriteLog({"TGroup.GetMoveRatioByTransportation", "No non-transportable subunit found"}, LogError);
  return DefaultMoveRatio;
}

}  // namespace tolk
