// Stacks: the main unit definition, nationality, fire range, entrenchment work, experience, upkeep, panel slots, power (fuel) and the cache reset.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

#include "core/assets.h"
#include "core/fields.h"
#include "core/log.h"
#include "core/strings.h"
#include "definitions/factions.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// The two long range bands of fire.
constexpr int32_t LongRangeBands[] = {-4, -3};

int32_t* MainUnitDefCache(const TGroup& stack, int32_t kind) {
  switch (kind) {
    case LandKind: return &stack.MainUnitDefLand;
    case 1: return &stack.MainUnitDefKind1;
    case NavalKind: return &stack.MainUnitDefNaval;
    default: return nullptr;
  }
}

// Whether CountCombatUnits(false) counts any unit: a unit that is not a support unit nor a leader alone, and has hits.
// The units are asked in the stack's order up to the first that counts; asking reads their elements only, and writes
// nothing to the log (a checked model table holds each model at the place of its UID).
// supportOf(i, unit) answers IsSupportUnit for the stack's unit i.
template <typename SupportOf>
bool HasCountedCombatUnit(const TGroup& stack, SupportOf supportOf) {
  for (int32_t i = 0; i < stack.Count(); ++i) {
    const TUnit& unit = *stack.GetUnit(i);
    if (!supportOf(i, unit) && !unit.IsLeaderOnly() && unit.GetHits(false) > 0) return true;
  }
  return false;
}

bool HasCountedCombatUnit(const TGroup& stack) {
  return HasCountedCombatUnit(stack, [](int32_t, const TUnit& unit) { return unit.IsSupportUnit(); });
}

template <typename Action>
void ForEachSubUnit(const TGroup& stack, Action action) {
  for (int32_t i = 0; i < stack.Count(); ++i) {
    const TUnit& unit = *stack.GetUnit(i);
    for (int32_t k = 0; k < unit.Count(); ++k) action(*unit.GetSubUnit(k));
  }
}

}  // namespace

void TGroup::CalcMostNumerousUnitDef(int32_t kind, bool skipSupport) const {
  int32_t* cache = MainUnitDefCache(*this, kind);
  if (!cache) return;
  *cache = -1;
  if (!UnitDefs || UnitDefs->Count() == 0) return;
  // Support units are left out when the stack has a combat unit. Every refresh asks this for three kinds, and most
  // stacks hold units of one kind only: whether the stack has a combat unit is asked only once a support unit of
  // the kind is met. A stack holds a few unit types, so they are counted in a short list rather than a tree.
  enum class Known : uint8_t { NotAsked, No, Yes };
  Known leaveOutSupport = skipSupport ? Known::NotAsked : Known::No;
  std::vector<std::pair<int32_t, int32_t>> counts;  // unit type, units
  for (int32_t i = 0; i < Count(); ++i) {
    const TUnit& unit = *GetUnit(i);
    if (unit.GetKind() != kind) continue;
    if (leaveOutSupport != Known::No && unit.IsSupportUnit()) {
      if (leaveOutSupport == Known::NotAsked) leaveOutSupport = HasCountedCombatUnit(*this) ? Known::Yes : Known::No;
      if (leaveOutSupport == Known::Yes) continue;
    }
    auto counted = std::find_if(counts.begin(), counts.end(),
                                [&unit](const std::pair<int32_t, int32_t>& entry) { return entry.first == unit.UnitType; });
    if (counted == counts.end())
      counts.emplace_back(unit.UnitType, 1);
    else
      ++counted->second;
  }
  // The largest count; among equals the lowest UID; 0 when no unit counts.
  int32_t best = 0, bestCount = 0;
  for (const auto& [uid, count] : counts) {
    if (count > bestCount || (count == bestCount && uid < best)) {
      best = uid;
      bestCount = count;
    }
  }
  *cache = best;
}

void TGroup::CalcMainUnitDefs() const { CalcMainUnitDefs(nullptr); }

void TGroup::CalcMainUnitDefs(const std::vector<TUnitModelNote>* notes) const {
  // Every refresh asks for the three kinds: the units are walked once for all of them, and their types counted in a
  // short list kept on the stack of the call. What is counted, and the one chosen, are as each kind's own walk gives
  // them: whether the stack has a combat unit is the same question for every kind, and is asked once a support unit
  // of any of the three kinds is met; a kind's choice depends only on the counts of its own types. The kinds are
  // told apart by their own numbers, which index the answers.
  static_assert(LandKind == 0 && NavalKind == 2, "the three kinds are 0 to 2");
  MainUnitDefLand = -1;
  MainUnitDefKind1 = -1;
  MainUnitDefNaval = -1;
  if (!UnitDefs || UnitDefs->Count() == 0) return;
  struct Counted {
    int32_t kind, type, units;
  };
  constexpr size_t KeptTypes = 16;
  std::array<Counted, KeptTypes> kept;
  size_t keptCount = 0;
  std::vector<Counted> more;  // the types past the kept ones, in a stack of unusually many
  enum class Known : uint8_t { NotAsked, No, Yes };
  Known leaveOutSupport = Known::NotAsked;
  // A unit's support and kind are read of its elements' models alone, and neither asking writes a line where every
  // model stands at the place of its UID: a unit noted so takes the noted answers.
  const TUnitModelNote* const noted = notes && notes->size() == units_.size() ? notes->data() : nullptr;
  const auto noteOf = [noted](size_t i) { return noted && noted[i].Known ? &noted[i] : nullptr; };
  const auto supportOf = [&noteOf](int32_t i, const TUnit& unit) {
    const TUnitModelNote* note = noteOf(static_cast<size_t>(i));
    return note ? note->Support : unit.IsSupportUnit();
  };
  for (size_t i = 0; i < units_.size(); ++i) {
    const TUnit& unit = *units_[i];
    const TUnitModelNote* note = noteOf(i);
    const int32_t kind = note ? note->Kind : unit.GetKind();
    if (kind < LandKind || kind > NavalKind) continue;
    if (leaveOutSupport != Known::No && (note ? note->Support : unit.IsSupportUnit())) {
      if (leaveOutSupport == Known::NotAsked)
        leaveOutSupport = HasCountedCombatUnit(*this, supportOf) ? Known::Yes : Known::No;
      if (leaveOutSupport == Known::Yes) continue;
    }
    const int32_t type = unit.UnitType;
    Counted* counted = nullptr;
    for (size_t k = 0; k < keptCount && !counted; ++k)
      if (kept[k].type == type && kept[k].kind == kind) counted = &kept[k];
    for (size_t k = 0; k < more.size() && !counted; ++k)
      if (more[k].type == type && more[k].kind == kind) counted = &more[k];
    if (counted)
      ++counted->units;
    else if (keptCount < KeptTypes)
      kept[keptCount++] = {kind, type, 1};
    else
      more.push_back({kind, type, 1});
  }
  // Per kind the largest count; among equals the lowest UID; 0 when no unit counts.
  std::array<int32_t, 3> best{}, bestCount{};
  const auto choose = [&](const Counted& entry) {
    const auto k = static_cast<size_t>(entry.kind);
    if (entry.units > bestCount[k] || (entry.units == bestCount[k] && entry.type < best[k])) {
      best[k] = entry.type;
      bestCount[k] = entry.units;
    }
  };
  for (size_t k = 0; k < keptCount; ++k) choose(kept[k]);
  for (const Counted& entry : more) choose(entry);
  MainUnitDefLand = best[LandKind];
  MainUnitDefKind1 = best[1];
  MainUnitDefNaval = best[NavalKind];
}

int32_t TGroup::GetMostNumerousUnitDef(int32_t kind) const {
  int32_t* cache = MainUnitDefCache(*this, kind);
  if (cache && *cache == -1) CalcMostNumerousUnitDef(kind, true);
  if (!cache || *cache == -1) {
    // A bad kind is the caller's slip, answered with -1: not worth ending the game.
    WriteLog({"TGroup.GetMostNumerousUnitDef", "Unknown Group kind"}, LogError);
    return -1;
  }
  return *cache;
}

TFactionDef* TGroup::GetNationFaction() const {
  const TFaction* faction = GetFaction();
  if (Count() == 0) return faction ? faction->GetFactionDef() : nullptr;
  if (!NationFactionCache) NationFactionCache = NativeFactionDefFor(faction, GetUnit(0)->GetUnitDef());
  return NationFactionCache;
}

int32_t TGroup::GetMaxRange() const {
  if (MaxRangeCache == -1) CalcMaxRange();
  return MaxRangeCache;
}

void TGroup::CalcMaxRange() const {
  const bool naval = GetKind() == NavalKind;
  // Every refresh asks the long bands of every element. An element's range reads only its model, its faction and
  // its experience level (when experience adds range), besides the faction's modifier table and the settings,
  // which asking changes none of: an element alike in these to one asked before gives the same ranges and is
  // passed over. An element whose model's family lies outside the faction table's scoped slots is asked every
  // time, as that question writes a line to the log each time. The first elements met are remembered, the
  // others asked.
  struct Asked {
    const TModel* model;
    int32_t factionUID, level;
  };
  std::array<Asked, 16> asked;  // only the first askedCount are read
  size_t askedCount = 0;
  int32_t range = 0;
  // The elements of one model in a unit follow one another: an element of the model UID, faction and known level of
  // the element before, when that one was found among (or added to) the elements asked, is passed over at once. Its
  // model is the one the same UID found, the table being unchanged, unless that look-up wrote a line, which looking
  // up again writes again; the level is compared only where both know it.
  const TSubUnit* before = nullptr;
  const auto visit = [&](const TSubUnit& subUnit) {
    if (naval && !subUnit.IsNavalDomain()) return;
    if (before && subUnit.ModelUID == before->ModelUID && subUnit.FactionUID == before->FactionUID &&
        (expGainPtsRange == 0 || (subUnit.ExpLevel != -1 && subUnit.ExpLevel == before->ExpLevel)))
      return;
    before = nullptr;
    const uint64_t modelLines = LogLinesAdded;
    const TModel* model = subUnit.GetModel();
    const bool modelQuiet = LogLinesAdded == modelLines;
    if (model && TFaction::IsScopedSlot(model->Family)) {
      // The level is read at once where it is known already, as GetExpLevel would answer it.
      const int32_t level =
          expGainPtsRange == 0 ? 0 : subUnit.ExpLevel != -1 ? subUnit.ExpLevel : subUnit.GetExpLevel();
      const Asked key{model, subUnit.FactionUID, level};
      const auto end = asked.begin() + static_cast<std::ptrdiff_t>(askedCount);
      const bool known = std::any_of(asked.begin(), end, [&key](const Asked& other) {
        return other.model == key.model && other.factionUID == key.factionUID && other.level == key.level;
      });
      bool listed = known;
      if (!known && askedCount < asked.size()) {
        asked[askedCount++] = key;
        listed = true;
      }
      if (listed && modelQuiet) before = &subUnit;
      if (known) return;
      // The bands are asked of the model found, unless finding it wrote a line, which each band's asking writes
      // again.
      if (modelQuiet) {
        range = std::max(range, subUnit.LargestRangeOf(*model, LongRangeBands));
        return;
      }
    }
    for (const int32_t band : LongRangeBands) range = std::max(range, subUnit.Range(band));
  };
  for (const auto& unit : units_)
    for (int32_t k = 0; k < unit->Count(); ++k) visit(*unit->GetSubUnit(k));
  MaxRangeCache = range;
}

int32_t TGroup::GetEntrenchWork() const {
  int64_t total = 0;
  for (int32_t i = 0; i < Count(); ++i) total += GetUnit(i)->GetEntrenchWork();
  return static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}

void TGroup::AddExperience(int32_t points, bool everyone, bool leadersOnly) {
  ForEachSubUnit(*this, [&](TSubUnit& subUnit) {
    const bool gains = leadersOnly ? subUnit.IsLeader() : (everyone || subUnit.GetLeaderRank() == 0);
    if (!gains) return;
    const int64_t experience = static_cast<int64_t>(subUnit.Experience) + points;
    subUnit.SetExperience(static_cast<int32_t>(std::clamp<int64_t>(experience, INT32_MIN, INT32_MAX)));
  });
  for (int32_t i = 0; i < Count(); ++i) GetUnit(i)->ResetValueCaches();
}

void TGroup::GetUpkeepValue(TAssetsRec& record) const {
  record = TAssetsRec();
  ForEachSubUnit(*this, [&](const TSubUnit& subUnit) {
    const TModel* model = subUnit.GetModel();
    if (!model) return;
    record.Money += model->Cost.Money;
    record.Conscripts += model->Cost.Conscripts;
    record.WarSupply += model->Cost.WarSupply;
  });
}

// A double-length unit that would overflow the slots by exactly one is
// left for the next row.
int32_t TGroup::CountUnitsFitting(int32_t start, int32_t slots) const {
  if (start < 0 || start >= Count()) return 0;
  int32_t fitting = 0;
  for (int32_t i = start; i < Count() && slots > 0; ++i) {
    const TUnitDef* def = GetUnit(i)->GetUnitDef();
    const int32_t size = def && def->DoubleLength ? 2 : 1;
    slots -= size;
    if (slots == -1) break;
    ++fitting;
  }
  return fitting;
}

double TGroup::GetPowerMissing() const {
  double total = 0.0;
  ForEachSubUnit(*this, [&](const TSubUnit& subUnit) { total += subUnit.GetPowerMissing(); });
  return total;
}

void TGroup::ConsumePower() {
  ForEachSubUnit(*this, [](TSubUnit& subUnit) { subUnit.ConsumePower(); });
}

void TGroup::RefillPower() {
  ForEachSubUnit(*this, [](TSubUnit& subUnit) { subUnit.RefillPower(); });
}

// Numbered with digits, the first run of digits of the shown name; otherwise
// the Roman numeral it starts with, -1 without one.
int32_t TGroup::GetNameNumber() const {
  const TFaction* faction = GetFaction();
  const std::string name = GetName();
  if (faction && faction->GetGroupNumbering() != 0) return ExtractNumber(name);
  const std::string roman = LeadingRomanDigits(name);
  return roman.empty() ? -1 : RomanToInt(roman);
}

}  // namespace tolk

namespace tolk {

namespace {

int32_t Ascending(int32_t a, int32_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

// Region, then top to bottom and left to right, sheltered stacks first, then
// by the leaders' rank weight, and the newest stack first.
int32_t CompareStacksForLayout(const TGroup* a, const TGroup* b) {
  if (int32_t order = Ascending(a->StartSubSpace, b->StartSubSpace)) return order;
  if (int32_t order = Ascending(a->StartY, b->StartY)) return order;
  if (int32_t order = Ascending(a->StartX, b->StartX)) return order;
  if (int32_t order = Ascending(b->InStructure, a->InStructure)) return order;
  if (int32_t order = Ascending(a->LeaderRankWeight, b->LeaderRankWeight)) return order;
  return Ascending(b->UID, a->UID);
}

}  // namespace tolk
