// Names of a faction's new units, sub-units, combined units and structures: custom names not yet in use, numbered defaults, and the structure custom names scripts add.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "core/fields.h"
#include "core/keyed_lists.h"
#include "core/log.h"
#include "core/strings.h"
#include "definitions/structures.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "map/region.h"
#include "map/structure.h"

namespace tolk {

namespace {

// Picks names for new units, sub-units, combined units and structures, preferring the first custom
// name nobody in the faction bears. Unit names are checked against a sorted list that is built
// once from the stacks, grows as names are handed out and lasts until ForgetUnitNamesInUse.
// Sub-unit and structure names are gathered afresh on each call instead. Lookups are binary
// searches, so a list of used names has to be sorted before it is searched.
constexpr int32_t LargeCombinationKind = 3;
// Unit definitions whose first model is of these families keep their plain name.
constexpr int32_t UnnumberedFamilyA = 11, UnnumberedFamilyB = 12;

std::string RomanNumeral(int32_t n) {
  static constexpr std::pair<int32_t, const char*> Steps[] = {{1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"},
                                                              {100, "C"},  {90, "XC"},  {50, "L"},  {40, "XL"},
                                                              {10, "X"},   {9, "IX"},   {5, "V"},   {4, "IV"},
                                                              {1, "I"}};
  std::string text;
  // The steps run from high to low with the subtractive pairs among them, so taking the largest
  // that fits is enough: 49 gives XL, then IX. Zero or a negative number gives an empty text.
  for (const auto& [value, letters] : Steps) {
    while (n >= value) {
      text += letters;
      n -= value;
    }
  }
  return text;
}

bool InSorted(const std::vector<std::string>& sorted, std::string_view name) {
  return std::binary_search(sorted.begin(), sorted.end(), name, std::less<>());
}

// The names of used that occur among the custom names. The custom names are
// trimmed for the comparison: a name written with a blank around it in the
// data would otherwise never count as used and be handed out twice.
std::vector<std::string> UsedAmongCustomNames(const std::vector<std::string>& used, const TMixedDoubleList& custom) {
  std::vector<std::string> trimmed;
  for (const std::string& value : custom.Values()) trimmed.push_back(Trim(value));
  std::sort(trimmed.begin(), trimmed.end());
  std::vector<std::string> kept;
  for (const std::string& name : used)
    if (InSorted(trimmed, name)) kept.push_back(name);
  // FirstFreeCustomName searches this result with InSorted, which needs it in order.
  std::sort(kept.begin(), kept.end());
  return kept;
}

// The first entry whose key is key or -1 and whose trimmed name is not used; false when none.
bool FirstFreeCustomName(const TMixedDoubleList& custom, int32_t key, const std::vector<std::string>& used,
                         std::string& name) {
  for (int32_t i = 0; i < custom.Count(); ++i) {
    const int32_t entryKey = custom.Keys().Get(i);
    // An entry keyed -1 suits every key, and list order decides: a free -1 entry standing before
    // one with the exact key wins.
    if (entryKey != key && entryKey != -1) continue;
    std::string trimmed = Trim(custom.Values()[static_cast<size_t>(i)]);
    if (InSorted(used, trimmed)) continue;
    // The caller's name is written only on success, so a failed search leaves it as it was.
    name = std::move(trimmed);
    return true;
  }
  return false;
}

}  // namespace

// ---- Names in use ----

void TFaction::ListUnitNamesInUse(std::vector<std::string>& list) {
  list.clear();
  for (const auto& stack : stacks_) {
    for (int32_t u = 0; stack && u < stack->Count(); ++u) {
      TUnit* unit = stack->GetUnit(u);
      if (!unit) continue;
      list.push_back(unit->Name);
      // A combined unit also reserves its combined name and the names of its entries, so none of
      // them is given to another unit.
      if (!unit->CombiName.empty()) list.push_back(unit->CombiName);
      for (int32_t e = 0; e < unit->GetCombiCount(); ++e) {
        std::string name, members, title;
        unit->GetCombiEntry(e, name, members, title);
        list.push_back(name);
      }
    }
  }
  // Both the binary search and the ordered insert in KeepUnitNameInUse rely on this order.
  std::sort(list.begin(), list.end());
}

const std::vector<std::string>& TFaction::KeptUnitNamesInUse() {
  // Asking the whole unit list for every name would make raising many units
  // quadratic: the list is built once and every name handed out joins it.
  if (!UnitNamesInUseKept) {
    ListUnitNamesInUse(UnitNamesInUse);
    UnitNamesInUseKept = true;
  }
  return UnitNamesInUse;
}

void TFaction::KeepUnitNameInUse(const std::string& name) {
  // Before the list is built there is nothing to extend: the first query will read the names from
  // the units themselves.
  if (!UnitNamesInUseKept || name.empty()) return;
  // Inserting at the upper bound keeps the list sorted without sorting it again.
  UnitNamesInUse.insert(std::upper_bound(UnitNamesInUse.begin(), UnitNamesInUse.end(), name), name);
}

void TFaction::ForgetUnitNamesInUse() {
  // The next query rebuilds the list from the stacks, so a name handed out but borne by no unit
  // becomes free again.
  UnitNamesInUse.clear();
  UnitNamesInUseKept = false;
}

bool TFaction::IsUnitNameUsed(std::string_view name) { return InSorted(KeptUnitNamesInUse(), name); }

// ---- Units ----

std::string TFaction::GetCombiUnitName(int32_t kind) {
  std::string name;
  if (kind != LargeCombinationKind) {
    WriteLog({"TFaction.GetCombiUnitName", "This combination kind", kind, "is not handled yet."}, LogError);
    return name;
  }
  const std::string names = GetLargeCombiName();
  const std::vector<std::string>& used = KeptUnitNamesInUse();
  for (int32_t i = 1; i <= FieldCount(names); ++i) {
    std::string field = GetField(names, i, '|', false);
    if (InSorted(used, field)) continue;
    name = std::move(field);
    break;
  }
  // When every field is taken the name is still empty, and an empty name is not recorded. The call
  // comes after the loop because used refers to the same list that it changes.
  KeepUnitNameInUse(name);
  return name;
}

std::string TFaction::GetNumberedUnitName(const TUnitDef& def) {
  const TModel* first = def.GetFirstModel();
  if (first && (first->Family == UnnumberedFamilyA || first->Family == UnnumberedFamilyB)) return def.Name;
  const int32_t number = GetFreeUnitNumber(def.GetKind());
  // Number 7 gives "7. " before the definition's name when the numbering setting is nonzero, else
  // "VII. ".
  const std::string prefix = GetUnitNumbering() != 0 ? std::to_string(number) : RomanNumeral(number);
  return prefix + ". " + def.Name;
}

std::string TFaction::GetNewUnitName(const TUnitDef& def) {
  std::string name;
  if (def.CustomNames.Count() == 0) {
    name = GetNumberedUnitName(def);
  } else {
    // Area takes precedence over AltArea. When both are -1, only custom names keyed -1 can match.
    const int32_t key = def.Area != -1 ? def.Area : def.AltArea;
    const std::vector<std::string> used = UsedAmongCustomNames(KeptUnitNamesInUse(), def.CustomNames);
    if (!FirstFreeCustomName(def.CustomNames, key, used, name)) name = GetNumberedUnitName(def);
  }
  // The new unit may not be in a stack yet, so recording its name here stops the next call from
  // choosing it again.
  KeepUnitNameInUse(name);
  return name;
}

// Asking for a free name also reserves it once the list is built, so two calls in a row can give
// different names.
std::string TFaction::GetFreeUnitName(const TUnitDef& def) { return GetNewUnitName(def); }

// ---- Sub-units ----

void TFaction::GetNewSubUnitName(const TModel& model, int32_t areaKey, std::string& name) {
  if (model.CustomNames.Count() == 0 || model.IsLeader()) {
    name = model.Name;
    return;
  }
  std::vector<std::string> borne;
  for (const auto& stack : stacks_) {
    for (int32_t u = 0; stack && u < stack->Count(); ++u) {
      const TUnit* unit = stack->GetUnit(u);
      for (int32_t s = 0; unit && s < unit->Count(); ++s) {
        const TSubUnit* subUnit = unit->GetSubUnit(s);
        const TModel* other = subUnit ? subUnit->GetModel() : nullptr;
        // Only sub-units of the same model class and nation tag compete for a name; others may
        // bear the same one.
        if (other && other->ModelClass == model.ModelClass && subUnit->GetNationTag() == model.NationTag)
          borne.push_back(subUnit->Name);
      }
    }
  }
  std::sort(borne.begin(), borne.end());
  // With no free custom name the caller's text stays unchanged, so GetFreeModelName, which starts
  // from an empty one, returns it empty.
  FirstFreeCustomName(model.CustomNames, areaKey, UsedAmongCustomNames(borne, model.CustomNames), name);
}

std::string TFaction::GetFreeModelName(const TModel& model, int32_t areaKey) {
  std::string name;
  GetNewSubUnitName(model, areaKey, name);
  return name;
}

// ---- Structures ----

std::string TFaction::GetNewStrucName(const TStrucDef& def) {
  if (!CustomStrucNames.KeyExists(def.Family)) return def.Name;
  std::vector<TStructure*> structures;
  ListStructures(structures);
  std::vector<std::string> borne;
  for (const TStructure* structure : structures) {
    const TStrucDef* other = structure->GetDef();
    if (other && other->Family == def.Family) borne.push_back(structure->Name);
  }
  const std::vector<std::string> used = UsedAmongCustomNames(borne, CustomStrucNames);
  for (int32_t i = 0; i < CustomStrucNames.Count(); ++i) {
    // The family must match exactly here: a key of -1 is no wildcard, unlike in
    // FirstFreeCustomName.
    if (CustomStrucNames.Keys().Get(i) != def.Family) continue;
    std::string trimmed = Trim(CustomStrucNames.Values()[static_cast<size_t>(i)]);
    if (!InSorted(used, trimmed)) return trimmed;
  }
  WriteLog({"TFaction.GetNewStrucName", "No valid name found for ", GetFactionName(), " for structure Def:", def.UID,
            def.Name},
           LogReporting);
  // Once a family's custom names run out, further structures share the definition's plain name.
  return def.Name;
}

void TFaction::mdlStrucCustName(int32_t family, const std::string& name) {
  // An empty entry would otherwise be handed out as a structure's name.
  if (name.empty()) return;
  CustomStrucNames.Add(family, name);
}

}  // namespace tolk
