// Units: display names, command titles, short names, pictures and the faction definition whose pictures they use.
#include <map>

#include "core/fields.h"
#include "core/local_string_keys.h"
#include "core/local_strings.h"
#include "definitions/factions.h"
#include "factions/faction.h"
#include "forces/faction_links.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"

namespace tolk {

namespace {

// The longest short name made from a display name.
constexpr size_t ShortNameLength = 17;
constexpr int32_t CombinedUnitNameKind = 3;

bool HoldsFamily(const TUnit& unit, int32_t family) { return unit.CountFamily(family) > 0; }

// A model's picture suffix: its Portrait from the first "_" on, or all of it.
std::string PortraitSuffix(const TModel& model) {
  // With a made-up Portrait of "Inf_Guard" the suffix is "_Guard", underscore included, so
  // GetUnitBitmap gives "Unit_Guard"; a Portrait of "Guard" is taken whole and gives "UnitGuard".
  const size_t bar = model.Portrait.find('_');
  return bar == std::string::npos ? model.Portrait : model.Portrait.substr(bar);
}

// Null covers an unloaded table and a uid outside 0 to Count() - 1, so a caller may pass -1 for
// "no model" but must test the result.
TModel* UnitNamesModelByUID(int32_t uid) { return Models && uid >= 0 && uid < Models->Count() ? Models->Get(uid) : nullptr; }

// A template filled with one value; before the texts are read (an empty
// template) the plain value, so that no unit is ever shown without a name.
std::string FillTemplate(const std::string& templateText, const std::string& value) {
  return templateText.empty() ? value : FormatLocal(templateText, {value});
}

}  // namespace

// The cases run from special to general and the first that fits wins: empty unit, lone leader,
// headquarters, leader heading a combined unit, combined unit, then native or captured equipment.
// The method is not const because it may store a name in the leader or in CombiName.
std::string TUnit::GetName() {
  if (Count() == 0) return Name;
  if (IsLeaderOnly()) {
    TSubUnit* leader = GetSubUnit(0);
    // The unit's Name is the one that counts; the leader's copy is brought into line each time the
    // name is asked for.
    if (leader->Name != Name) leader->Name = Name;
    return Name;
  }
  const bool entries = GetCombiCount() > 0;
  if (!entries && !IsCombatUnit() &&
      ((HoldsFamily(*this, FamilySubordinateHQ) && HQAttachTag.empty()) ||
       (HoldsFamily(*this, FamilyHQ) && HQTag.empty()))) {
    // A name that already carries either mark is returned as it is, so the template does not add a
    // second one.
    if (Name.find("HQ") != std::string::npos || Name.find("QG") != std::string::npos) return Name;
    return FillTemplate(strHQUnitNameAppend, Name);
  }
  TFaction* faction = GetFaction();
  const TFactionDef* factionDef = faction ? faction->GetFactionDef() : nullptr;
  const bool combiCapable = IsCombiCapable();
  const TSubUnit* first = GetSubUnit(0);
  if (combiCapable && factionDef && factionDef->LdrNameInHQ && first->IsLeader()) {
    const TModel* model = first->GetModel();
    return FillTemplate(strCombinedUnitWithLeader, model ? model->ShortName : std::string());
  }
  if (entries && combiCapable && !HoldsFamily(*this, FamilySubordinateHQ)) {
    if (CombiName.empty()) {
      const std::string title = GetCommandTitle();
      // A command title serves as the combined name only if it differs from the unit's own Name
      // and the faction does not already use it; otherwise the faction supplies one. The result is
      // stored, so later calls return the same name even if the title has changed.
      if (!title.empty() && title != Name && !(faction && FactionIsUnitNameUsed(*faction, title))) {
        CombiName = title;
      } else if (faction) {
        CombiName = FactionCombiUnitName(*faction, CombinedUnitNameKind);
      }
    }
    // Without a name of its own yet, the unit shows its stored one.
    return CombiName.empty() ? Name : CombiName;
  }
  const TUnitDef* def = GetUnitDef();
  // This test has to precede the captured one: a tag native to the faction keeps the plain Name
  // even if it also counts as captured.
  if (def && faction && FactionHasNativeTagIn(*faction, def->NationTag)) return Name;
  if (def && faction && FactionIsCapturedNationTag(*faction, def->NationTag))
    return FillTemplate(strCapturedAppend, def->Name);
  return Name;
}

// Under a leader the unit's own ShortName is passed over: the definition's comes first, then the
// leader's model's. Without a leader, the unit's own precedes the definition's.
std::string TUnit::GetShortName() {
  const TUnitDef* def = GetUnitDef();
  const std::string defShort = def ? def->ShortName : std::string();
  std::string result;
  if (const TSubUnit* leader = GetLeader()) {
    result = defShort;
    const TModel* model = leader->GetModel();
    if (result.empty() && model) result = model->ShortName;
  } else {
    result = ShortName.empty() ? defShort : ShortName;
  }
  // The last resort is the start of the display name, and GetName may store a combined name on the
  // way.
  if (result.empty()) result = GetName().substr(0, ShortNameLength);
  return result;
}

std::string TUnit::GetCommandTitle() const {
  if (HasHQRole() && Count() > 0 && GetSubUnit(0)->IsLeader()) {
    const TSubUnit* leader = GetSubUnit(0);
    const TModel* model = leader->GetModel();
    return leader->GetTitle() + " " + (model ? model->ShortName : std::string());
  }
  return CmdTitle;
}

std::string TUnit::GetBitmapSuffix() const {
  const TUnitDef* def = GetUnitDef();
  if (def && !def->Bitmap.empty()) {
    BitmapSuffix = def->Bitmap;
    return BitmapSuffix;
  }
  // A suffix found earlier is returned without counting again, so a change of sub-units shows only
  // after BitmapSuffix is cleared. An empty unit stores nothing and is worked out once it has
  // sub-units.
  if (!BitmapSuffix.empty() || Count() == 0) return BitmapSuffix;
  const TModel* firstModel = GetSubUnit(0)->GetModel();
  const int32_t firstFamily = firstModel ? firstModel->Family : -1;
  // A leader in first place, or a headquarters model there in a non-combat unit, sets the picture
  // alone; otherwise the sub-units are counted. A missing first model has family -1 and so leads
  // to the count.
  if (firstFamily != FamilyLeader &&
      (IsCombatUnit() || (firstFamily != FamilyHQ && firstFamily != FamilySubordinateHQ))) {
    // The most frequent model; among equals the smallest UID.
    std::map<int32_t, int32_t> counts;
    for (int32_t i = 0; i < Count(); ++i) ++counts[GetSubUnit(i)->ModelUID];
    int32_t best = -1, bestCount = 0;
    for (const auto& [uid, count] : counts) {
      // The map runs in ascending UID order and only a strictly higher count replaces the best:
      // with UIDs 4 and 9 twice each, 4 stays.
      if (count > bestCount) {
        best = uid;
        bestCount = count;
      }
    }
    if (const TModel* model = UnitNamesModelByUID(best)) BitmapSuffix = PortraitSuffix(*model);
  } else if (firstModel) {
    BitmapSuffix = PortraitSuffix(*firstModel);
  }
  return BitmapSuffix;
}

std::string TUnit::GetUnitBitmap() const {
  const TUnitDef* def = GetUnitDef();
  // The definition's Bitmap is a whole name here, so it must be returned before GetBitmapSuffix,
  // which would hand it back to be prefixed with "Unit".
  if (def && !def->Bitmap.empty()) return def->Bitmap;
  return "Unit" + GetBitmapSuffix();
}

std::string TUnit::GetStackBitmap() const {
  return (GetKind() == NavalKind ? "Fleet" : "Army") + GetBitmapSuffix();
}

// Falls back to the faction's own definition when no tag matches or the matching tag has no
// definition; without a faction the result is null.
TFactionDef* NativeFactionDefFor(const TFaction* faction, const TUnitDef* def) {
  TFactionDef* own = faction ? faction->GetFactionDef() : nullptr;
  std::string tag;
  if (own && def && def->NationTag != own->FactionTag) {
    if (!def->NationTag.empty() && own->NativeTag.find(def->NationTag) != std::string::npos) {
      tag = def->NationTag;
    } else {
      // Fields count from 1 and the first one found in NativeTag wins, so the order within
      // OverrideTag matters. Empty fields are skipped because find would match an empty string
      // anywhere.
      for (int32_t i = 1; i <= FieldCount(def->OverrideTag); ++i) {
        const std::string field = GetField(def->OverrideTag, i, '|');
        if (!field.empty() && own->NativeTag.find(field) != std::string::npos) {
          tag = field;
          break;
        }
      }
    }
  }
  TFactionDef* byTag = !tag.empty() && FactionDefs ? FactionDefs->GetFactionByTag(tag) : nullptr;
  return byTag ? byTag : own;
}

TFactionDef* TUnit::GetGraphicsFactionDef() const {
  // The definition found is kept for later calls; a null result is not, so the search runs again
  // next time.
  if (!GraphicsFactionDef) GraphicsFactionDef = NativeFactionDefFor(GetFaction(), GetUnitDef());
  return GraphicsFactionDef;
}

}  // namespace tolk
