// A faction's force pools: the limits and what is still available, pool edits, unit and model costs, fielded
// counts, mobilisation and demobilisation, and how full the pools are.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/assets.h"
#include "core/log.h"
#include "core/percentages.h"
#include "core/random.h"
#include "core/random_bag.h"
#include "core/rounding.h"
#include "core/strings.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/game_links.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/faction_links.h"
#include "map/region_common.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Works out what a faction may still field and what it costs. The ForcePools list holds a base
// number per unit definition; GetUnitPoolLimit turns it into a limit, and GetUnitsCurrentForcePool
// takes off the units already fielded. Mobilize and GetForcePoolFill both start from that second
// list, and Mobilize also reads GetUnitDefCost for the officers needed. The fielded counts live in
// UnitDefCounts, which is only as fresh as the last CountUnitsByDef, so a caller passing rebuild
// as false relies on a recount made just before. Pools are edited through a few methods that drop
// an entry falling below 1.
constexpr int32_t UnlimitedPool = 999;
// The index of the days in a cost record. GetUnitDefCost treats this slot apart: it keeps the
// longest time, not the sum.
constexpr int32_t DaysCounter = 20;

// v scaled by (modifier + 100) percent, rounded, never below 0.
int32_t ScaledByModifier(int32_t value, int32_t modifier) {
  // A value of 50 with modifier -20 gives 40; with modifier -150 it would give -25, which becomes
  // 0.
  return std::max(0, RoundHalfEven(static_cast<double>(value) * (modifier + 100) / 100.0));
}

// Whether the definition meets any word of the filter; an empty filter lets every definition through.
bool MeetsFilter(const TUnitDef& def, const std::string& filter) {
  // The added ";" closes the last word, which would otherwise never be pushed.
  std::vector<std::string> words;
  std::string word;
  for (char c : filter + ";") {
    if (c == ';' || c == ' ' || c == ',') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  // A filter made of separators only has no words either, so it also lets everything through.
  if (words.empty()) return true;
  for (std::string& w : words) {
    // Stars are dropped before the attribute is asked for. A word made of stars alone becomes
    // empty and matches nothing, so the filter "*" rejects every definition, unlike an empty
    // filter.
    std::erase(w, '*');
    if (!w.empty() && def.HasAttribute(w)) return true;
  }
  return false;
}

}  // namespace

// Rebuilds the counts from nothing, indexed by definition UID. Units whose type lies outside the
// definition list are left out, so the index stays in range.
void TFaction::CountUnitsByDef() {
  UnitDefCounts.assign(UnitDefs ? static_cast<size_t>(UnitDefs->Count()) : 0, 0);
  for (TGroup* stack : GroupsInPlace())
    for (int32_t i = 0; i < stack->Count(); ++i) {
      const int32_t type = stack->GetUnit(i)->UnitType;
      if (type >= 0 && type < static_cast<int32_t>(UnitDefCounts.size())) ++UnitDefCounts[type];
    }
}

// With rebuild false the answer is that of the last count, whatever has been raised or removed
// since, unless no count is held yet. A UID outside the table gives 0.
int32_t TFaction::GetUnitDefCount(int32_t unitDefUID, bool rebuild) {
  if (rebuild || UnitDefCounts.empty()) CountUnitsByDef();
  if (unitDefUID < 0 || unitDefUID >= static_cast<int32_t>(UnitDefCounts.size())) return 0;
  return UnitDefCounts[unitDefUID];
}

// Percentages are added together first and applied once to the base pool. A base of 7 at 100 + 50
// percent gives 10.5, which nearbyint takes to 10 in the default rounding mode. The result is kept
// within 0 and UnlimitedPool, and callers read a result equal to UnlimitedPool as no limit at all.
int32_t TFaction::GetUnitPoolLimit(int32_t unitDefUID, bool mobilizing) {
  const TUnitDef* def = UnitDefs ? UnitDefs->Get(unitDefUID) : nullptr;
  if (!def) return 0;
  const bool mobilisation = def->HasAttribute("Mobilize");
  // At peace and without national threats, a faction of AILevel 0 gets no "Mobilize" definitions;
  // passing mobilizing as true lifts this.
  if (!mobilizing && AILevel == 0 && mobilisation && IsAtPeace() && !GetNationalThreats()) return 0;
  if (!ForcePools.HasKey(unitDefUID)) return 0;
  const TModel* first = def->GetFirstModel();
  const int32_t family = first ? first->Family : -1;
  int64_t percent = static_cast<int64_t>(FM_GetFacModValue(163, family)) + 100;
  if (mobilisation) percent += FM_GetFacModValue(221);
  percent += static_cast<int64_t>(GetImperialismRating() - rulerNoChangeValue) * rulerChangeUnitToForcePool;
  // The setting adds 50 percent at 1, 100 at 2 and 200 at 3; other values add nothing.
  if (rulUIExtForcePool >= 1 && rulUIExtForcePool <= 3) percent += rulUIExtForcePool == 3 ? 200 : 50 * rulUIExtForcePool;
  const double limit = std::nearbyint(static_cast<double>(percent) * ForcePools.GetValue(unitDefUID) / 100.0);
  return static_cast<int32_t>(std::clamp(limit, 0.0, static_cast<double>(UnlimitedPool)));
}

// Lists definition UID to units still available, after a fresh count of the fielded ones.
// Exhausted pools are absent, while a definition whose area the faction has no region in stays
// listed with a negative number, so callers can't take every value as positive.
void TFaction::GetUnitsCurrentForcePool(TDoubleList& out, bool mobilizing) {
  out.Clear();
  CountUnitsByDef();
  TRegionCmns* commons = map_links::GameRegionCommons();
  for (int32_t i = 0; i < ForcePools.Count(); ++i) {
    const int32_t uid = ForcePools.Keys().Get(i);
    const int32_t limit = GetUnitPoolLimit(uid, mobilizing);
    // An unlimited pool stays at 999 however many units are fielded; a limit of 10 with 4 fielded
    // leaves 6.
    const int32_t available = limit == UnlimitedPool ? UnlimitedPool : limit - GetUnitDefCount(uid, false);
    if (available <= 0) continue;
    out.SetValue(uid, available, true, true);
    TUnitDef* def = UnitDefs ? UnitDefs->Get(uid) : nullptr;
    if (!def) continue;
    // Areas below -1 are corrected in the definition itself, so the same bad value isn't logged
    // again at the next call.
    for (int32_t* area : {&def->Area, &def->AltArea}) {
      if (*area >= -1) continue;
      WriteLog({"TFaction.GetUnitsCurrentForcePool", "Unit Def", uid,
                area == &def->Area ? "has an incorrect area" : "has an incorrect altarea"},
               FullDebug ? LogError : LogReporting, ChannelMain);
      *area = -1;
    }
    // AltArea counts only when Area is -1; with both at -1 the definition is tied to no area.
    const int32_t areaUID = def->Area != -1 ? def->Area : def->AltArea;
    if (areaUID == -1) continue;
    // The colonial areas belong to the colonial rules, which are not written
    // yet: every area is judged by the regions the faction owns in it.
    bool owns = false;
    for (int32_t r = 0; r < Regions->Count() && !owns; ++r) {
      const TRegion* record = Regions->Get(r);
      const TRegionCmn* common = commons ? commons->Get(record->UID) : nullptr;
      owns = common && common->Owner == this && AreasRegionInList(areaUID, record->UID);
    }
    // A limit is at most 999, so taking off 1000 puts the entry below zero: 6 becomes -994, and an
    // unlimited 999 becomes -1.
    if (!owns) out.SetValue(uid, -1000, true, true);
  }
}

// Merges entries that share a key by adding their values: 3 and 4 under one UID become a single 7.
// The copy is needed because the list is emptied before it is refilled.
void TFaction::NormalizeForcePools() {
  TDoubleList pools;
  pools.AddFrom(ForcePools, true);
  ForcePools.Clear();
  for (int32_t i = 0; i < pools.Count(); ++i)
    ForcePools.SetValue(pools.Keys().Get(i), pools.Values().Get(i), true, true);
}

void TFaction::ChangeForcePool(int32_t unitDefUID, int32_t delta) {
  // Summed in 64 bits: a pool near the integer range stays at its end.
  const int64_t value = static_cast<int64_t>(ForcePools.GetValue(unitDefUID)) + delta;
  const int32_t index = ForcePools.IndexOfKey(unitDefUID);
  if (index >= 0) ForcePools.Delete(index);
  // A pool of 3 changed by -5 comes to -2 and is not put back, so the entry disappears instead of
  // staying at zero or below.
  if (value >= 1) ForcePools.SetValue(unitDefUID, static_cast<int32_t>(std::min<int64_t>(value, INT32_MAX)), false, true);
}

// Replaces the pool's value outright, where ChangeForcePool adds to it. A value below 1 removes
// the entry.
void TFaction::SetForcePool(int32_t unitDefUID, int32_t value) {
  const int32_t index = ForcePools.IndexOfKey(unitDefUID);
  if (value < 1) {
    if (index >= 0) ForcePools.Delete(index);
    return;
  }
  ForcePools.SetValue(unitDefUID, value, false, true);
}

// Moves pool places from one definition to another; fielded units are not touched. With a pool of
// 8, a count of 3 leaves 5 and adds 3 to the new definition, while -1 or any count from 8 up moves
// all 8 and deletes the old entry. False means nothing was moved.
bool TFaction::ChangeUnitType(int32_t oldDefUID, int32_t newDefUID, int32_t count) {
  const int32_t index = ForcePools.IndexOfKey(oldDefUID);
  if (index < 0) return false;
  const int32_t value = ForcePools.Values().Get(index);
  int32_t moved = count;
  if (count == -1 || count >= value) {
    moved = value;
    ForcePools.Delete(index);
  } else {
    ForcePools.SetValue(oldDefUID, value - count, false, true);
  }
  if (moved <= 0) return false;
  ForcePools.SetValue(newDefUID, moved, true, true);
  int32_t ratio = 100;
  // The old definition's figure goes with the places, 100 standing in when it has none.
  UnitPoolFigures.TryGetValue(oldDefUID, ratio, 100);
  UnitPoolFigures.SetValue(newDefUID, ratio, false, false);
  return true;
}

// Swaps each pool of the generation for its definition's replacement, TechAutoUpg forward or
// TechUpgAlt otherwise. The result tells whether the generation was met in the pools, even if no
// definition had a replacement.
bool TFaction::ChangeUnitTypeByGen(const std::string& generation, bool forward) {
  if (!UnitDefs) return false;
  bool found = false;
  // New keys are gathered by position and applied after the walk, so no pool moves twice in one
  // call. If A becomes B and B becomes C, pools of 2 and 5 end as 2 for B and 5 for C.
  std::vector<int32_t> keys(ForcePools.Keys().Count());
  for (int32_t i = ForcePools.Count() - 1; i >= 0; --i) {
    const int32_t uid = ForcePools.Keys().Get(i);
    keys[i] = uid;
    const TUnitDef* def = UnitDefs->Get(uid);
    if (!def || def->PoolGeneration != generation) continue;
    found = true;
    const int32_t replacement = forward ? def->TechAutoUpg : def->TechUpgAlt;
    if (replacement == -1) continue;
    keys[i] = replacement;
    int32_t ratio = 100;
    UnitPoolFigures.TryGetValue(uid, ratio, 100);
    UnitPoolFigures.SetValue(replacement, ratio, false, false);
  }
  TDoubleList replaced;
  for (int32_t i = 0; i < ForcePools.Count(); ++i) replaced.Add(keys[i], ForcePools.Values().Get(i));
  ForcePools.AddFrom(replaced, true);
  // Two definitions of a generation may share a replacement: their pools merge into one entry.
  NormalizeForcePools();
  return found;
}

// Only the map's traffic animation asks for a pool definition: the draw comes from the display generator, so
// that watching the map never changes what the game's dice decide.
const TUnitDef* TFaction::PickPoolUnitDef(const std::string& attribute) const {
  // The weights are the base pools, not the limits, and fielded units don't lower them. The
  // attribute may be on the definition or on its first model.
  if (!UnitDefs) return nullptr;
  std::vector<std::pair<const TUnitDef*, int32_t>> weighted;
  int64_t total = 0;
  for (int32_t i = 0; i < ForcePools.Count(); ++i) {
    const TUnitDef* def = UnitDefs->Get(ForcePools.Keys().Get(i));
    const int32_t weight = ForcePools.Values().Get(i);
    if (!def || weight < 1) continue;
    const TModel* first = def->GetFirstModel();
    if (!(first && first->HasAttribute(attribute)) && !def->HasAttribute(attribute)) continue;
    weighted.emplace_back(def, weight);
    total += weight;
  }
  if (weighted.empty()) return nullptr;
  // A draw takes an int32_t range: pools summing beyond it are drawn over the range's end.
  int64_t ticket = DisplayRandom().Next(static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX)));
  // With weights 3 and 5, a ticket of 4 passes the first, drops to 1 and lands on the second.
  for (const auto& [def, weight] : weighted) {
    if (ticket < weight) return def;
    ticket -= weight;
  }
  return weighted.back().first;
}

// A unit appears once, however many of its sub-units are halted. The pointers still belong to the
// stacks.
std::vector<TUnit*> TFaction::GetUnitsInProductionList() const {
  std::vector<TUnit*> list;
  for (TGroup* stack : GroupsInPlace())
    for (int32_t i = 0; i < stack->Count(); ++i)
      if (stack->GetUnit(i)->HasHaltedSubUnit()) list.push_back(stack->GetUnit(i));
  return list;
}

std::vector<TUnit*> TFaction::GetUnitsBeingBuiltList() const {
  std::vector<TUnit*> list;
  for (TGroup* stack : GroupsInPlace())
    for (int32_t i = 0; i < stack->Count(); ++i)
      if (stack->GetUnit(i)->IsInProduction()) list.push_back(stack->GetUnit(i));
  return list;
}

// Adds up the BuildWeight of units in production in the region; domain -1 takes every domain. A
// region without a record gives 0.
int32_t TFaction::GetCommittedProduction(int32_t regionUID, int32_t domain) const {
  const TRegion* record = Regions ? Regions->Fetch(regionUID, false) : nullptr;
  if (!record) return 0;
  int64_t need = 0;
  for (const TGroup* stack : record->Groups)
    for (int32_t i = 0; i < stack->Count(); ++i) {
      const TUnit* unit = stack->GetUnit(i);
      const TUnitDef* def = unit->GetUnitDef();
      if (!def || !unit->IsInProduction() || (domain != -1 && def->GetDomain() != domain)) continue;
      need += def->BuildWeight;
    }
  // Summed in 64 bits: many large needs stop at the integer range instead of wrapping.
  return static_cast<int32_t>(std::clamp<int64_t>(need, INT32_MIN, INT32_MAX));
}

// Only money, days and goods are adjusted; the rest of the model's cost is copied as it is.
// Inflation touches money alone, before its modifier.
void TFaction::GetModelCost(const TModel& model, TAssetsRec& cost) const {
  cost = model.Cost;
  const int32_t family = model.Family;
  cost.Money = ScaledByModifier(AddPercent(cost.Money, GetInflation()), FM_GetFacModValue(82, family));
  // The flat change comes before the percentage: 10 days with +2 and then -25 percent gives 9.
  cost.At(DaysCounter) =
      ScaledByModifier(cost.At(DaysCounter) + FM_GetFacModValue(84, family), FM_GetFacModValue(83, family));
  cost.Goods = ScaledByModifier(cost.Goods, FM_GetFacModValue(85, family));
}

void TFaction::GetUnitDefCost(int32_t unitDefUID, TAssetsRec& cost) const {
  ClearCost(cost);
  const TUnitDef* def = UnitDefs ? UnitDefs->Get(unitDefUID) : nullptr;
  if (!def || !Models) return;
  int32_t days = 0;
  for (int32_t i = 0; i < def->ModelTypes.Count(); ++i) {
    const TModel* model = Models->Get(def->ModelTypes.Keys().Get(i));
    if (!model) continue;
    TAssetsRec one;
    GetModelCost(*model, one);
    // The days are read before the cost is multiplied by the number of models, so that number
    // never lengthens them.
    days = std::max(days, one.At(DaysCounter));
    ScaleCost(one, true, def->ModelTypes.Values().Get(i));
    AddCost(cost, one);
  }
  // Overwrites whatever the additions left in this slot: models of 10 and 15 days take 15
  // together, not 25.
  cost.At(DaysCounter) = days;
}

std::string TFaction::RaiseRegionFilter(int32_t placeKind) {
  switch (placeKind) {
    case 0: return "OwnedCities;NotEnemy;Squared";
    case 1: return "OpenHarbor;NotEnemy;Squared";
    case 2: return "WarSupplies;NotEnemy;Squared";
    case 3: return "OpenHarborWSU;NotEnemy;Squared";
    case 5: return "WildTerrains;NotEnemy";
    case 6: return "OwnedCitiesEmptyFirst;NotEnemy";
    case 4:
    case 7: return "OwnedObjCities;NotEnemy";
    // Kinds above 7 accept any place that isn't an enemy's; negative kinds fall back to the filter
    // of 4 and 7.
    default: return placeKind > 7 ? "NotEnemy" : "OwnedObjCities;NotEnemy";
  }
}

// Raises a percentage of the available units, drawn by lot with each definition weighted by what
// its pool has left. The officers in stock, set against those the draw is reckoned to need, decide
// the experience the new units start with.
void TFaction::Mobilize(int32_t percentage, const std::string& filter) {
  TDoubleList pools;
  GetUnitsCurrentForcePool(pools, true);
  TRandomBag bag;
  int64_t officerCost = 0;
  for (int32_t i = 0; i < pools.Count(); ++i) {
    const int32_t uid = pools.Keys().Get(i);
    const TUnitDef* def = UnitDefs ? UnitDefs->Get(uid) : nullptr;
    if (!def || !MeetsFilter(*def, filter)) continue;
    bag.Add(uid, false, pools.Values().Get(i));
    TAssetsRec cost;
    GetUnitDefCost(uid, cost);
    officerCost += cost.Officers;
  }
  // Halves go to the even number: 25 percent of 10 is 2.5 and raises 2.
  int32_t count = RoundHalfEven(static_cast<double>(bag.Count()) * percentage / 100.0);
  const double officerShare = std::max(1.0, std::nearbyint(static_cast<double>(officerCost) * percentage / 100.0));
  // An officer stock owed below 0 trains nobody rather than giving no number at all.
  const double ratio = std::max(0.0, static_cast<double>(GetOfficers()) / officerShare);
  // Nine times the officers needed gives 3 levels; the square root makes each further level
  // dearer, and 4 is the most.
  const int32_t levels = std::min(RoundHalfEven(std::sqrt(ratio)), 4);
  // While mobilising, the pools count the units kept for it, and the fielded counts taken above are kept by each
  // unit raised instead of being counted again for every region tried.
  struct MobilisingScope {
    explicit MobilisingScope(bool& flag) : flag_(flag) { flag_ = true; }
    // Clears the flag on every way out, exceptions included. It writes false, not the earlier
    // value, so a nested scope would end the outer one too soon.
    ~MobilisingScope() { flag_ = false; }
    bool& flag_;
  } mobilising(RaiseMobilizing);
  while (count > 0 && bag.Count() > 0) {
    const int32_t uid = bag.Pick(true);
    const TUnitDef* def = UnitDefs->Get(uid);
    TRegion* region = def ? FindRaiseRegion(*def) : nullptr;
    // A pick without a region uses up its ticket but not the count. The loop still ends because
    // Pick(true) takes tickets out of the bag.
    if (!region) continue;
    --count;
    if (TUnit* unit = RaiseUnit(region->UID, uid, false)) unit->GrantExperienceLevels(levels, true, false);
  }
}

// Draws units by lot, refunds their cost at present prices and disbands them. The result is the
// number set for the draw, so it still includes units that could not be found.
int32_t TFaction::Demobilize(int32_t percentage, const std::string& filter) {
  int32_t count = 0;
  try {
    TRandomBag bag;
    for (TGroup* stack : Groups())
      for (int32_t i = 0; i < stack->Count(); ++i) {
        TUnit* unit = stack->GetUnit(i);
        const TUnitDef* def = unit->GetUnitDef();
        if (def && MeetsFilter(*def, filter)) bag.Add(unit->UID, true);
      }
    count = RandomRound(static_cast<double>(bag.Count()) * percentage / 100.0);
    for (int32_t n = 0; n < count && bag.Count() > 0; ++n) {
      // The bag holds UIDs, not pointers, and each is looked up again when drawn, since stacks and
      // units go away during the loop.
      TUnit* unit = GetUnitByUID(bag.Pick(true), true);
      if (!unit) continue;
      TAssetsRec refund;
      GetUnitDefCost(unit->UnitType, refund);
      AddAssets(refund);
      TGroup* stack = unit->GetParentGroup();
      // Read now because KillGroup may take the stack away, and UpdateRegionCommons needs the
      // region afterwards.
      const int32_t region = stack ? stack->StartSubSpace : -1;
      if (Events) Events->MakeUnitDisbandedEvent(unit->GetName(), region);
      if (!stack) continue;
      stack->RemoveUnit(unit, false);
      if (stack->Count() == 0)
        KillGroup(stack, false);
      else
        stack->Update(4);
      UpdateRegionCommons(region, 16);
    }
  } catch (const std::exception& e) {
    // An exception ends the draw here; units already disbanded and refunded stay so.
    WriteLog({"TFaction.Demobilize", "Exception caught:", e.what()}, FullDebug ? LogCritical : LogReporting,
             ChannelMain);
  }
  return count;
}

// Averages, over the limited pools, the units fielded for each one still available: 4 fielded with
// 6 left counts as 67 percent, and 8 with 2 left as 400. Used-up pools are not in the list and
// don't weigh in.
void TFaction::GetForcePoolFill(int32_t& landPercent, int32_t& navalPercent) {
  TDoubleList pools;
  GetUnitsCurrentForcePool(pools, false);
  double sums[2] = {0, 0};
  int32_t counts[2] = {0, 0};
  for (int32_t i = 0; i < pools.Count(); ++i) {
    const int32_t available = pools.Values().Get(i);
    const TUnitDef* def = UnitDefs ? UnitDefs->Get(pools.Keys().Get(i)) : nullptr;
    if (available == UnlimitedPool || !def || !def->HasNonSupportModel()) continue;
    // Kind 0 goes to the land figure and every other kind to the naval one.
    const int32_t side = def->GetKind() == 0 ? 0 : 1;
    // No recount is needed, as GetUnitsCurrentForcePool has just made one. The floor of 1 covers
    // the negative entries.
    sums[side] += static_cast<double>(GetUnitDefCount(def->UID, false)) / std::max(1, available);
    ++counts[side];
  }
  // With no pool counted on a side, the divisor of 1 makes the figure 0.
  landPercent = RoundHalfEven(100.0 * sums[0] / std::max(1, counts[0]));
  navalPercent = RoundHalfEven(100.0 * sums[1] / std::max(1, counts[1]));
}

}  // namespace tolk
