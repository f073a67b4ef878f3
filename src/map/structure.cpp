// Structures of a region: one structure's creation, its {Structure} block, its owner and its plain queries.
#include "map/structure.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "core/fields.h"
#include "core/local_strings.h"
#include "core/log.h"
#include "core/save_blocks.h"
#include "core/strings.h"
#include "core/text_fitting.h"
#include "core/uids.h"
#include "definitions/structures.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr std::string_view StructureTag = "Structure";
constexpr std::string_view GeneratedName = "_genName";
constexpr std::string_view UnsetName = "InvalidString";
// Serialize and UnSerialize each list this many fields, and in the same order. A new integer field
// must be added to both arrays at the same place and counted here; too few entries in the reading
// array would leave a null pointer in it.
constexpr int32_t SavedIntCount = 12;

// The languages whose fonts lack accented letters.
bool PlainNamesWanted() { return Language == 4 || Language == 6; }

}  // namespace

void InitStructureStruc(TStructureStruc& rec, int32_t defUID, int32_t factionUID) {
  // The whole record is reset first, so a caller sets a level, a custom name or a completion of
  // its own after this call, not before.
  rec = TStructureStruc{};
  rec.DefUID = defUID;
  rec.FactionUID = factionUID;
  rec.Name = std::string(GeneratedName);
}

// Every field starts as declared: no UID, no definition, no owner, level 1,
// completed and switched off. The inputs count as paid until a production
// run says otherwise, so that a fresh structure is not reported as unpaid.
TStructure::TStructure(TStructures* list) : Structures(list) {}

TStructure::~TStructure() = default;

// ---- Creation and saving ----

std::unique_ptr<TStructure> TStructure::Create(TStructures* list, const TStructureStruc& rec) {
  auto s = std::make_unique<TStructure>(list);
  // The definition must be known before SetLevel, which takes the highest level from it; without
  // one the level has no upper limit.
  s->DefUID = rec.DefUID;
  s->SetLevel(rec.Level);
  // Without a definition RemainingCost stays 0, and the structure counts as completed.
  if (const TStrucDef* def = s->GetDef()) {
    const int32_t dayCost = def->BuildCost.Days;
    // A structure under construction starts with the full cost, whatever its percentage. Otherwise
    // the missing share is left: 75 percent of a 40-day building leaves 25 * 40 / 100 = 10 days.
    if (rec.UnderConstruction)
      s->RemainingCost = dayCost;
    else
      s->RemainingCost = static_cast<int32_t>(
          std::nearbyint((100.0 - rec.CompletionPercent) * static_cast<double>(dayCost) / 100.0));
  }
  s->Name = rec.Name;
  if (s->Name == GeneratedName) {
    // The owner is looked up from the record, because the structure itself is bound to its faction
    // only further down.
    TFaction* owner = map_links::FactionByUID(rec.FactionUID, false);
    if (!owner) {
      // A structure without UID or owner would stand in a region as nobody's
      // and could never be found again: it is not made at all.
      WriteLog({"TStructure.Create", "Faction not found, for UID", rec.FactionUID}, LogError);
      return nullptr;
    }
    const TStrucDef* def = s->GetDef();
    s->Name = def ? map_links::FactionNewStrucName(*owner, *def) : std::string();
  }
  s->CustomName = rec.CustomName;
  s->UID = MakeGameUID(rec.UID);
  // The setter also binds the faction pointer. With a UID of -1 nothing changes and the structure
  // stays unbound.
  s->SetFactionUID(rec.FactionUID);
  // These checks log the first problem they meet and no more; the structure is returned all the
  // same.
  if (s->Name == UnsetName)
    WriteLog({"TStructure.Create", "Incomplete initialization on structure creation, no name"}, LogWarning);
  else if (s->UID < 0)
    WriteLog({"TStructure.Create", "Initialization failure on structure creation, UID data"}, LogCritical);
  else if (s->FactionUID < 0)
    WriteLog({"TStructure.Create", "Initialization failure on structure creation, FactionUID data"}, LogCritical);
  return s;
}

std::unique_ptr<TStructure> TStructure::Create(TStructures* list, const BlockLines& block) {
  auto s = std::make_unique<TStructure>(list);
  // A block that could not be read at all would give a structure with no
  // UID and no definition: it is left out rather than put in a region.
  if (!s->UnSerialize(block)) return nullptr;
  return s;
}

// The copy goes through the saved block, so it carries just what Serialize writes. The last inputs
// and outputs, the fitted short name and the pending flags start afresh.
std::unique_ptr<TStructure> TStructure::Create(const TStructure& source) {
  TextLines block;
  source.Serialize(block);
  auto s = std::make_unique<TStructure>(nullptr);
  s->UnSerialize(block);
  // This must follow the reading, which has put the source's UID in the copy; -2 asks for a new
  // one.
  s->UID = MakeGameUID(-2);
  return s;
}

bool TStructure::Serialize(TextLines& list) const {
  TBlockWriter w = TBlockWriter::Appending(list);
  return Serialize(w);
}

bool TStructure::Serialize(TBlockWriter& w) const {
  w.Open(StructureTag);
  const int32_t values[SavedIntCount] = {UID,   DefUID,        Level,         RemainingCost,
                                         FactionUID, Damage,   Active,        InputsPaid,
                                         Style, FactionDefUID, UpgradeOrder,  DestroyOrder};
  w.Ints(values);
  w.Text(Name);
  w.Text(CustomName);
  w.Close(StructureTag);
  return true;
}

// The trimming stops after the twelve integer lines, so blanks at the ends of the two names are
// left in the list. A list without the right first and last lines is not touched.
bool TStructure::UnSerialize(TextLines& list) {
  // The blocks of a game file come trimmed already; a list handed in keeps its integer lines trimmed.
  if (list.size() >= 2 && TrimmedView(list.front()) == "{" + std::string(StructureTag) + "}" &&
      TrimmedView(list.back()) == "{/" + std::string(StructureTag) + "}")
    for (size_t i = 1; i + 1 < list.size() && i <= SavedIntCount; ++i) list[i] = Trim(list[i]);
  return UnSerialize(BlockLines(list));
}

bool TStructure::UnSerialize(const BlockLines& list) {
  try {
    const TBlockOwner owner{"TStructure.UnSerialize", "Structure (UID, Name):", UID, Name};
    // A wrong frame is refused before any field is written. A failure further on may leave the
    // structure partly filled, so a caller should drop it on false.
    if (!CheckBlockFrame(list, StructureTag, owner)) return false;
    TBlockReader r(list);
    int32_t* const ints[SavedIntCount] = {&UID,   &DefUID,        &Level,        &RemainingCost,
                                          &FactionUID, &Damage,   &Active,       &InputsPaid,
                                          &Style, &FactionDefUID, &UpgradeOrder, &DestroyOrder};
    r.Ints(ints);
    std::string* const texts[] = {&Name, &CustomName};
    r.Texts(texts);
    MakeGameUID(UID);
    // Binding needs the FactionUID just read. During a replay it is skipped: the faction pointer
    // is left alone and FactionDefUID keeps the value from the block.
    if (!map_links::GameIsReplaying()) BindFaction();
    // The name itself is replaced, so a later save writes it without accents; CustomName is left
    // as read.
    if (PlainNamesWanted()) Name = StripAccents(Name);
    return true;
  } catch (const std::exception& e) {
    WriteLog({"TStructure.UnSerialize", "Exception caught:", e.what()}, LogError);
    return false;
  }
}

// ---- Definition and kind ----

TStrucDef* TStructure::GetDef() const { return StrucDefs ? StrucDefs->Get(DefUID) : nullptr; }

// A definition that cannot be found gives -1 here, and the yes-or-no queries below answer false,
// so callers need not test for it first.
int32_t TStructure::GetKind() const {
  const TStrucDef* def = GetDef();
  return def ? def->Kind : -1;
}

bool TStructure::IsHarbor() const {
  const TStrucDef* def = GetDef();
  return def && def->IsHarbor;
}

bool TStructure::IsFort() const {
  const TStrucDef* def = GetDef();
  return def && def->IsFort;
}

bool TStructure::IsCity() const {
  const TStrucDef* def = GetDef();
  return def && def->IsCity;
}

bool TStructure::IsDepot() const {
  const TStrucDef* def = GetDef();
  return def && def->IsDepot;
}

bool TStructure::IsInCityScape() const {
  const TStrucDef* def = GetDef();
  return def && def->InCityScape;
}

bool TStructure::IsInCountrySide() const {
  const TStrucDef* def = GetDef();
  return def && def->InCountrySide;
}

bool TStructure::IsExclusive() const {
  const TStrucDef* def = GetDef();
  return def && def->IsExclusive;
}

bool TStructure::CanDuplicate() const {
  const TStrucDef* def = GetDef();
  return def && def->CanDuplicate;
}

bool TStructure::IsSubKind1() const {
  const TStrucDef* def = GetDef();
  return def && def->SubKind == 1;
}

bool TStructure::IsSubKind2() const {
  const TStrucDef* def = GetDef();
  return def && def->SubKind == 2;
}

bool TStructure::IsSubKind3() const {
  const TStrucDef* def = GetDef();
  return def && def->SubKind == 3;
}

bool TStructure::IsSubKind4() const {
  const TStrucDef* def = GetDef();
  return def && def->SubKind == 4;
}

bool TStructure::IsSubKind5() const {
  const TStrucDef* def = GetDef();
  return def && def->SubKind == 5;
}

bool TStructure::IsSubKind6() const {
  const TStrucDef* def = GetDef();
  return def && def->SubKind == 6;
}

bool TStructure::IsSubKind7() const {
  const TStrucDef* def = GetDef();
  return def && def->SubKind == 7;
}

bool TStructure::IsECC() const {
  const TStrucDef* def = GetDef();
  return def && def->IsECC();
}

// A missing definition also gives -1, which a caller cannot tell from a definition without an
// upgrade.
int32_t TStructure::GetUpgradeTo1() const {
  const TStrucDef* def = GetDef();
  return def ? def->UpgradeTo1 : -1;
}

int32_t TStructure::GetUpgradeTo2() const {
  const TStrucDef* def = GetDef();
  return def ? def->UpgradeTo2 : -1;
}

// ---- Attributes ----

std::string TStructure::GetAttributes() const {
  const TStrucDef* def = GetDef();
  return def ? def->Attributes : std::string();
}

bool TStructure::HasAttribute(std::string_view tag) const {
  const TStrucDef* def = GetDef();
  return def && def->HasAttribute(tag);
}

bool TStructure::HasAnyAttribute(std::string_view tags) const {
  for (const std::string_view tag : WordFields(tags, '|'))
    if (HasAttribute(tag)) return true;
  return false;
}

// An entry whose value is 0 reads the same as no entry at all; HasAttribute tells the two apart.
int32_t TStructure::GetAttributeValue(std::string_view tag) const {
  const TStrucDef* def = GetDef();
  if (!def || !def->HasAttribute(tag)) return 0;
  const std::string value = def->GetAttributeText(tag, 1);
  if (value.empty()) return 1;
  return def->GetAttributeInt(tag, 1);
}

// ---- State ----

bool TStructure::IsCompleted() const { return RemainingCost == 0; }

// Of a 10-day building, 10 days left means not started, 9 to 1 under construction and 0 completed.
// With a building time of 0 days a structure is both completed and not started.
bool TStructure::IsNotStarted() const {
  const TStrucDef* def = GetDef();
  return def && RemainingCost == def->BuildCost.Days;
}

// Without a definition IsNotStarted is false, so any remaining cost counts as under construction.
bool TStructure::IsUnderConstruction() const { return !IsCompleted() && !IsNotStarted(); }

bool TStructure::CanBeRazed() const {
  const TStrucDef* def = GetDef();
  // The limit itself is already protected: with a NoRazeLevel of 4, level 3 can be razed and level
  // 4 cannot.
  return def && Level < def->NoRazeLevel;
}

// Any damage breaches a structure that is not a fort, while a fort holds until its damage reaches
// its level: at level 5, damage 4 does not breach it and 5 does.
bool TStructure::IsBreached() const { return (!IsFort() && Damage > 0) || Damage >= Level; }

bool TStructure::IsActive() {
  const TStrucDef* def = GetDef();
  if (def && def->IsAlwaysActive()) Active = 1;
  return Active == 1;
}

bool TStructure::IsInputsPaid() const { return InputsPaid == 1; }

int32_t TStructure::GetStyle() {
  // Style is refreshed from the bound owner, at least 1, outside a replay. Otherwise the last
  // known or saved value is given.
  if (FactionUID != -1 && Faction && !map_links::GameIsReplaying())
    Style = std::max(1, map_links::FactionStyle(*Faction));
  return Style;
}

// With a highest level of 5, a request for 9 gives 5 and one for 0 gives 1. Without a definition
// only the lower limit applies.
void TStructure::SetLevel(int32_t level) {
  const TStrucDef* def = GetDef();
  const int32_t maxLevel = def ? def->MaxLevel : level;
  Level = Clamp(level, 1, maxLevel);
}

void TStructure::SetActive(bool on) {
  const TStrucDef* def = GetDef();
  // This comes before the completion test, so an always-active structure is on even while it is
  // being built, and a request to switch it off is ignored.
  if (def && def->IsAlwaysActive()) {
    Active = 1;
    return;
  }
  // Switching on an unfinished structure is refused without a word, so a caller that must know
  // reads the state afterwards. Switching off works at any stage.
  if (on && !IsCompleted()) return;
  Active = on ? 1 : 0;
}

void TStructure::SetFactionUID(int32_t factionUID) {
  // The same UID returns early without binding again; a caller whose faction pointer is out of
  // date must call BindFaction itself.
  if (FactionUID == factionUID) return;
  FactionUID = factionUID;
  BindFaction();
}

void TStructure::BindFaction() {
  // UID 0 is answered by the game's player faction instead of a lookup. If no faction is found the
  // pointer becomes null, so an old owner does not linger.
  Faction = FactionUID == 0 ? map_links::GamePlayerFaction() : map_links::FactionByUID(FactionUID, false);
  // Without its faction the definition UID read from the block is the best
  // knowledge of the owner and is kept.
  if (Faction) FactionDefUID = map_links::FactionDefUID(*Faction);
}

// ---- Place and display ----

TRegion* TStructure::GetRegion() const {
  if (!Structures || Structures->RegionUID == -1) return nullptr;
  // The record is the owner's, not one shared by the factions: after a change of owner the same
  // structure answers with another record. An unbound structure in a region finds none, and that
  // is logged as an error.
  TListRegions* records = Faction ? map_links::FactionRegions(*Faction) : nullptr;
  TRegion* region = records ? records->Fetch(Structures->RegionUID, false) : nullptr;
  if (!region) WriteLog({"TStructure.GetRegion", "Erroneous Logic, no region found"}, LogError);
  return region;
}

// Goes through the owner's record, so it gives -1 when that is missing, even though the list knows
// its region.
int32_t TStructure::GetRegionUID() const {
  const TRegion* region = GetRegion();
  return region ? region->UID : -1;
}

TStructures* TStructure::GetStructures() const { return Structures; }

std::string TStructure::GetImageName(int32_t style) const {
  const TStrucDef* def = GetDef();
  if (!def) return {};
  if (style == -1) {
    // Style 0 stands in when the region cannot be reached.
    style = 0;
    const TRegionCmns* commons = map_links::GameRegionCommons();
    const TRegionCmn* common = commons && Structures ? commons->Get(Structures->RegionUID) : nullptr;
    if (common) style = common->CityStyle;
  }
  const std::string styleText = (style <= 9 ? "0" : "") + std::to_string(style);
  // Cities and harbours change their picture every seven levels: levels 1 to 6 give 1, 7 to 13
  // give 2 and 14 gives 3. The other structures use the level itself.
  const std::string sizeStep = std::to_string(IsCity() || IsHarbor() ? Level / 7 + 1 : Level);
  if (IsCity()) {
    // The owner's style is worked out here because GetStyle stores its result and this method is
    // const; the saved Style serves when no faction is bound.
    const int32_t ownerStyle = Faction ? std::max(1, map_links::FactionStyle(*Faction)) : Style;
    return FormatLocal(def->Bitmap, {styleText, sizeStep, std::to_string(ownerStyle)});
  }
  if (IsFort()) return FormatLocal(def->Bitmap, {styleText});
  if (IsDepot() || IsHarbor()) return FormatLocal(def->Bitmap, {sizeStep});
  // Here the style goes in without the leading zero: 3 is \"3\", where a city or a fort gets
  // \"03\".
  return FormatLocal(def->Bitmap, {std::to_string(style)});
}

const std::string& TStructure::GetShortName(std::string_view font, int32_t width) {
  // The first call settles the text. Another font or width, or a changed Name, has no effect until
  // ShortName is emptied.
  if (ShortName.empty()) ShortName = FitTextWidth(Name, font, width);
  return ShortName;
}

// ---- Definition values per level ----

int32_t TStructure::GetGarrisonValue() const {
  const TStrucDef* def = GetDef();
  return def ? def->Garrison : 0;
}

int32_t TStructure::GetSupplyPerLevel() const {
  const TStrucDef* def = GetDef();
  return def ? def->Supply : 0;
}

int32_t TStructure::GetSupplyAsset() const {
  const TStrucDef* def = GetDef();
  return def ? def->SupplyProd : 0;
}

int32_t TStructure::GetAmmoAsset() const {
  const TStrucDef* def = GetDef();
  return def ? def->AmmoProd : 0;
}

int32_t TStructure::GetPowerAsset() const {
  const TStrucDef* def = GetDef();
  return def ? def->PowerProd : 0;
}

// Each level multiplies the definition's weight by the same ratio, so a
// ratio under 100 makes every further level worth less than the one before.
int32_t TStructure::GetBuildWeight(int32_t domain) const {
  const TStrucDef* def = GetDef();
  if (!def) return 0;
  // A domain other than 0, 1 or 2 weighs nothing.
  const int32_t base = domain == 0 ? def->BuildWeightLand : domain == 1 ? def->BuildWeightAir
                                                          : domain == 2 ? def->BuildWeightNaval : 0;
  // The exponent is the level itself, so level 1 is already scaled: a base of 200 at a ratio of 80
  // gives 160 at level 1 and 128 at level 2.
  const double weight = base * std::pow(bldStrucLevelPowerH / 100.0, Level);
  // Clamped before the cast, since converting a double outside the integer range is undefined.
  return static_cast<int32_t>(std::clamp<double>(std::nearbyint(weight), INT32_MIN, INT32_MAX));
}

}  // namespace tolk
