// Unit definitions: the kinds of unit a faction can raise, their program-wide table and its text cache.
#include "forces/unit_defs.h"

#include <algorithm>
#include <exception>
#include <map>
#include <string_view>
#include <unordered_set>

#include "core/cache_text.h"
#include "core/assets.h"
#include "core/fields.h"
#include "core/file_parser.h"
#include "core/file_utils.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "core/percentages.h"
#include "core/strings.h"
#include "core/uids.h"
#include "definitions/definition_table.h"
#include "forces/forces_constants.h"
#include "forces/models.h"
#include "map/areas.h"
#include "platform/files.h"
#include "platform/termination.h"
#include "settings/settings.h"

namespace tolk {

std::unique_ptr<TListUnitDefs> UnitDefs;

void CreateUnitDefs() { UnitDefs = std::make_unique<TListUnitDefs>(UnitsFolder); }

void ResetUnitDefs() { UnitDefs.reset(); }

namespace {

constexpr const char* UnitDefsLoaderName = "TListUnitDefs.Create";
constexpr const char* CacheFileName = "Units.Cached";
constexpr const char* UnitFileMask = "*.uni";
constexpr int32_t UnitDefsNoInteger = -2147483647 - 1;
constexpr int LoadTimerSlot = 450;
// The exit status asked for when the loaded table fails its check.
constexpr int UnitDefsExitOnFailedCheck = 3;
// A picture suffix is cut to this many characters.
constexpr size_t MaxSuffixLength = 255;

// ---- The cache line ----
// A line is 34 fields, each followed by "&"; texts are written by
// CacheTextField, so that "&", "%" and the word NULL all read back.

// Field n (from 1) of a cache line: a missing field is empty.
std::string_view FieldAt(const std::vector<std::string_view>& fields, int32_t n) {
  return n >= 1 && n <= static_cast<int32_t>(fields.size()) ? fields[static_cast<size_t>(n - 1)] : std::string_view();
}

// A missing field or one that is not an integer reads as 0.
int32_t IntAt(const std::vector<std::string_view>& fields, int32_t n) {
  int32_t value = 0;
  return TryParseInteger(FieldAt(fields, n), value) ? value : 0;
}

// "NULL" reads as the empty text, in every text field; escapes are undone.
std::string TextAt(const std::vector<std::string_view>& fields, int32_t n) {
  return TextOfCacheField(FieldAt(fields, n));
}

// Texts that kept a "$" alias get it replaced, as the loader does once the cache is written.
void ResolveAliasesOf(std::string& text) {
  if (text.find(TFileParser::AliasMarker) != std::string::npos) text = TFileParser::GetAliasValue(text, false);
}

void ResolveTextAliases(TUnitDef& def) {
  ResolveAliasesOf(def.Name);
  ResolveAliasesOf(def.ShortName);
  ResolveAliasesOf(def.Text);
}

std::string CacheLine(const TUnitDef& def) {
  // Every field is written straight at the end of the line, with no text of
  // its own: the digits as IntToText writes them, the texts as
  // CacheTextField escapes them.
  std::string line;
  const auto put = [&line](std::string_view field) {
    line += field;
    line += CacheSeparator;
  };
  const auto putInt = [&line](int64_t value) {
    AppendNumber(line, value);
    line += CacheSeparator;
  };
  const auto putText = [&line](std::string_view text) {
    AppendCacheTextField(line, text);
    line += CacheSeparator;
  };
  putInt(def.UID);
  putText(def.Name);
  putText(def.Text);
  putText(def.Bitmap);
  putText(def.ShortName);
  putText(def.NationTag);
  putText(def.OverrideTag);
  putText(def.ArmyNames);
  putText(def.SymbolID);
  putText(def.PoolGeneration);
  putText(def.Attributes);
  putText(def.BuildAttributes);
  putInt(def.Reserved1);
  putInt(def.ForcePool);
  putInt(def.AutoRaise);
  putInt(def.Area);
  putInt(def.AltArea);
  uint8_t r = 0, g = 0, b = 0, a = 0;
  UnpackColor(def.Color, r, g, b, a);
  putInt(r);
  putInt(g);
  putInt(b);
  putInt(a);
  putInt(def.CmdCost);
  putInt(def.Pillage);
  putInt(def.TechAutoUpg);
  putInt(def.TrainAutoUpg);
  putInt(def.RaiseRule);
  putInt(def.BuildWeight);
  put(def.DoubleLength ? "1" : "0");
  putInt(def.TechUpgAlt);
  // The pair lists write "NULL" for themselves when empty; their own
  // separator "|" is no cache separator, but a name may hold "&".
  put(def.ModelTypes.Serialize());
  put(def.FamilyTypes.Serialize());
  TMixedDoubleList names = def.CustomNames;  // Serialize may rewrite the list it is given
  putText(names.Count() == 0 ? std::string() : names.Serialize(false));
  putInt(def.AIColAffinity);
  putInt(def.HomeArea);
  return line;
}

std::unique_ptr<TUnitDef> DefFromCacheLine(std::string_view line) {
  const std::vector<std::string_view> f = SplitCacheLine(line);
  auto def = std::make_unique<TUnitDef>();
  def->UID = IntAt(f, 1);
  def->Name = TextAt(f, 2);
  def->Text = TextAt(f, 3);
  def->Bitmap = TextAt(f, 4);
  def->ShortName = TextAt(f, 5);
  def->NationTag = TextAt(f, 6);
  def->OverrideTag = TextAt(f, 7);
  def->ArmyNames = TextAt(f, 8);
  def->SymbolID = TextAt(f, 9);
  def->PoolGeneration = TextAt(f, 10);
  def->Attributes = TextAt(f, 11);
  def->BuildAttributes = TextAt(f, 12);
  def->Reserved1 = IntAt(f, 13);
  def->ForcePool = IntAt(f, 14);
  def->AutoRaise = IntAt(f, 15);
  def->Area = IntAt(f, 16);
  def->AltArea = IntAt(f, 17);
  def->Color = PackColor(IntAt(f, 18), IntAt(f, 19), IntAt(f, 20), IntAt(f, 21));
  def->CmdCost = IntAt(f, 22);
  def->Pillage = IntAt(f, 23);
  def->TechAutoUpg = IntAt(f, 24);
  def->TrainAutoUpg = IntAt(f, 25);
  def->RaiseRule = IntAt(f, 26);
  def->BuildWeight = IntAt(f, 27);
  def->DoubleLength = IntAt(f, 28) == 1;
  def->TechUpgAlt = IntAt(f, 29);
  const std::string_view modelTypes = FieldAt(f, 30);
  if (!modelTypes.empty() && modelTypes != CacheEmptyText) def->ModelTypes.UnSerialize(modelTypes, true);
  const std::string_view familyTypes = FieldAt(f, 31);
  if (!familyTypes.empty() && familyTypes != CacheEmptyText) def->FamilyTypes.UnSerialize(familyTypes, true);
  const std::string customNames = TextAt(f, 32);
  if (!customNames.empty()) def->CustomNames.UnSerialize(customNames, !sysIsPrototype);
  def->AIColAffinity = IntAt(f, 33);
  def->HomeArea = IntAt(f, 34);
  ResolveTextAliases(*def);
  return def;
}

// The lines of a text file as a string list holds them: split at LF, a CR
// before it dropped, no line after a final line end.
bool ReadLines(const std::string& file, std::vector<std::string>& lines) {
  lines.clear();
  std::string bytes;
  if (!platform::ReadWholeFile(file, bytes)) return false;
  lines = SplitTextLines(bytes);
  return true;
}

bool WriteLines(const std::string& file, const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) {
    bytes += line;
    bytes += "\r\n";
  }
  return platform::WriteFileAtomic(file, bytes);
}

double ElapsedMs() { return static_cast<double>(StopTimer(LoadTimerSlot, "", false)) / 1000.0; }

// ---- Reading one definition file ----

std::string ReadText(const std::string& file, std::string_view key) {
  return TFileParser::ReadValue(file, key, "", false);
}

// Names and descriptions lose their accents for the languages whose fonts lack them.
std::string LocalizedText(const std::string& file, std::string_view key) {
  std::string text = ReadText(file, key);
  return (Language == 4 || Language == 6) ? StripAccents(text) : text;
}

// An integer key: absent (or without value) gives def. A value that is no
// integer is logged and gives def as well: a typo never turns into an area,
// a pool or an upgrade nobody asked for.
int32_t ReadInt(const std::string& file, std::string_view key, int32_t def, std::string* typo = nullptr) {
  const std::string text = ReadText(file, key);
  if (text.empty()) return def;
  int32_t value = 0;
  if (StrToIntChecked(text, value, UnitDefsNoInteger)) return value;
  if (typo)
    *typo = text;
  else
    WriteLog({UnitDefsLoaderName, "Not an integer in file", file, "key:", key, "value:", text}, LogError);
  return def;
}

void ReadRecord(const std::string& file, TUnitDefStruc& rec) {
  rec.Bitmap = ReadText(file, "Bitmap");
  rec.SymbolID = ReadText(file, "SymbolID");
  rec.Name = LocalizedText(file, "Name");
  rec.ShortName = LocalizedText(file, "ShortName");
  rec.Text = LocalizedText(file, "Text");
  rec.ForcePool = ReadInt(file, "ForcePool", -1);
  rec.PoolGeneration = ReadText(file, "PoolGeneration");
  rec.AutoRaise = ReadInt(file, "AutoRaise", -1);
  rec.Area = ReadInt(file, "Area", -1);
  rec.AltArea = ReadInt(file, "AltArea", -1);
  rec.HomeArea = ReadInt(file, "HomeArea", -1);
  rec.NationTag = Trim(ReadText(file, "NationTag"));
  rec.OverrideTag = Trim(TFileParser::ReadValue(file, "OverrideTag", rec.NationTag, false));
  const std::string color = ReadText(file, "Color");
  rec.Color = StrToColor(color.empty() ? "255|255|255|255" : color);
  rec.Attributes = ReadText(file, "Attributes");
  rec.BuildAttributes = ReadText(file, "BuildAttributes");
  rec.ArmyNames = ReadText(file, "ArmyNames");
  rec.CmdCost = ReadInt(file, "CmdCost", 1);
  rec.Pillage = ReadInt(file, "Pillage", 0);
  rec.TechAutoUpg = ReadInt(file, "TechAutoUpg", -1);
  std::string typo;
  rec.TrainAutoUpg = ReadInt(file, "TrainAutoUpg", -1, &typo);
  if (!typo.empty())
    WriteLog({"Unit Definitions", rec.UID, rec.Name, "TrainAutoUpg alias is incorrect", file, typo}, LogError);
  rec.TechUpgAlt = ReadInt(file, "TechUpgAlt", -1);
  rec.RaiseRule = ReadInt(file, "RaiseRule", 0);
  if (TFileParser::KeyExists(file, "BuildRule")) rec.RaiseRule = ReadInt(file, "BuildRule", rec.RaiseRule);
  rec.BuildWeight = ReadInt(file, "BuildWeight", 0);
  rec.AIColAffinity = ReadInt(file, "AIColAffinity", 100);
  rec.DoubleLength = StrToFlag(ReadText(file, "DoubleLength"));
}

void CheckAreas(TUnitDefStruc& rec) {
  if (rec.AutoRaise != -1 && rec.Area == -1 && rec.AltArea == -1) {
    WriteLog(
        {UnitDefsLoaderName, "This unit", rec.UID, rec.Name, "has an autoraise rule but no area defined. Corrected to Area 0"},
        LogError);
    rec.Area = 0;
  }
  const int32_t areaCount = Areas ? Areas->Count() : 0;
  if (rec.Area < -1 || rec.Area > areaCount - 1) {
    WriteLog({UnitDefsLoaderName, "This unit", rec.UID, rec.Name, "This unit has an invalid area. Corrected to Area 0"},
             LogError);
    rec.Area = 0;
  }
}

// The pair keys "ModelType0", "ModelType1" ... (or "FamilyType...") up to the first empty one.
void ReadTypeKeys(const std::string& file, TUnitDef& def, const char* key, const char* missingNumber,
                  void (TUnitDef::*add)(const std::string&)) {
  for (int32_t n = 0;; ++n) {
    const std::string text = ReadText(file, key + std::to_string(n));
    if (text.empty()) break;
    if (WordFields(text, '|').size() == 1)
      WriteLog({"While loading unit definition: ", def.UID, missingNumber}, LogError);
    (def.*add)(text);
  }
}

// "Anna|Berta" names for any key; "3|Anna|Berta§4|Carl" names under keys 3
// and 4. Empty names are kept.
void UnitDefsReadCustomNames(const std::string& file, TUnitDef& def) {
  const std::string text = ReadText(file, "CustomNames");
  if (text.empty()) return;
  const std::vector<std::string_view> groups = WordFields(text, '\xA7');
  const auto addFields = [&def](std::string_view group, int32_t first, int32_t key) {
    const int32_t count = FieldCount(group, '|');
    for (int32_t i = first; i <= count; ++i) def.CustomNames.Add(key, Trim(GetField(group, i, '|', false)));
  };
  if (groups.size() <= 1) {
    if (!groups.empty()) addFields(groups.front(), 1, -1);
    return;
  }
  for (std::string_view group : groups) {
    if (FieldCount(group, '|') < 2) {
      WriteLog({"While loading unit definition: ", def.UID, "Error when reading CustomNames string, check format"},
               LogError);
      continue;
    }
    int32_t key = -1;
    if (!TryParseInteger(Trim(GetField(group, 1, '|', false)), key)) key = -1;
    addFields(group, 2, key);
  }
}

const TModel* ModelOf(int32_t modelUID) { return Models ? Models->Get(modelUID) : nullptr; }

// The part of a portrait from its first "_" on, or all of it without one.
std::string SuffixOf(const TModel* model) {
  if (!model) return {};
  const std::string& portrait = model->Portrait;
  const size_t underscore = portrait.find('_');
  if (underscore == std::string::npos) return portrait;
  return portrait.substr(underscore, MaxSuffixLength);
}

int32_t SumOf(const TIntList& values) {
  int64_t sum = 0;
  for (int32_t v : values) sum += v;
  return ClampToInt32(sum);
}

}  // namespace

// ---- TUnitDef ----

TUnitDef::TUnitDef() {
  UID = -1;
  Kind = 0;
  Name = "InvalidString";
}

std::unique_ptr<TUnitDef> TUnitDef::CreateFromStruc(const TUnitDefStruc& rec) {
  auto def = std::make_unique<TUnitDef>();
  def->UID = rec.UID;
  def->SymbolID = rec.SymbolID;
  def->Bitmap = rec.Bitmap;
  def->Name = rec.Name;
  def->ShortName = rec.ShortName;
  def->Text = rec.Text;
  def->ForcePool = rec.ForcePool;
  def->AutoRaise = rec.AutoRaise;
  def->Area = rec.Area;
  def->AltArea = rec.AltArea;
  if (def->Area == -1 && def->AltArea != -1) def->Area = def->AltArea;
  if (def->AltArea == -1 && def->Area != -1) def->AltArea = def->Area;
  def->HomeArea = rec.HomeArea;
  def->NationTag = rec.NationTag;
  def->OverrideTag = rec.OverrideTag;
  def->Color = rec.Color;
  def->ArmyNames = rec.ArmyNames;
  def->CmdCost = rec.CmdCost;
  def->Pillage = rec.Pillage;
  def->TechAutoUpg = rec.TechAutoUpg;
  def->TrainAutoUpg = rec.TrainAutoUpg;
  def->RaiseRule = rec.RaiseRule;
  def->BuildWeight = rec.BuildWeight;
  def->DoubleLength = rec.DoubleLength;
  def->PoolGeneration = rec.PoolGeneration;
  def->TechUpgAlt = rec.TechUpgAlt;
  def->Attributes = rec.Attributes;
  def->BuildAttributes = rec.BuildAttributes;
  def->AIColAffinity = rec.AIColAffinity;
  def->Reserved1 = -1;
  return def;
}

const TModel* TUnitDef::GetFirstModel() const {
  if (ModelTypes.Count() == 0) {
    WriteLog({"TUnitDef.GetFirstModel", UID, Name,
              "has no models registered, check if alias parsing was done correctly for the models of this unit."},
             LogError);
    return nullptr;
  }
  return ModelOf(ModelTypes.Keys().Get(0));
}

const TModel* TUnitDef::GetSecondModel() const {
  if (ModelTypes.Count() == 0) {
    WriteLog({"TUnitDef.GetSecondModel", UID, Name,
              "has no models registered, check if alias parsing was done correctly for the models of this unit."},
             LogError);
    return nullptr;
  }
  if (ModelTypes.Count() == 1) return GetFirstModel();
  return ModelOf(ModelTypes.Keys().Get(1));
}

int32_t TUnitDef::GetKind() const {
  const TModel* model = GetFirstModel();
  return model ? model->Kind : LandKind;
}

int32_t TUnitDef::GetDomain() const {
  const TModel* model = GetFirstModel();
  return model ? model->Domain : fdLand;
}

int32_t TUnitDef::GetElementCount() const { return SumOf(ModelTypes.Values()); }

int32_t TUnitDef::GetFamilyTotal() const { return SumOf(FamilyTypes.Values()); }

int32_t TUnitDef::GetFamilyCount(int32_t family) const {
  int64_t sum = 0;
  for (int32_t i = 0; i < FamilyTypes.Count(); ++i)
    if (FamilyTypes.Keys().Get(i) == family) sum += FamilyTypes.Values().Get(i);
  return ClampToInt32(sum);
}

int32_t TUnitDef::SubtractModelCount(int32_t modelUID, int32_t n) const {
  const int32_t index = ModelTypes.IndexOfKey(modelUID);
  if (index < 0) return n;
  return ClampToInt32(static_cast<int64_t>(n) - ModelTypes.Values().Get(index));
}

bool TUnitDef::HasNonSupportModel() const {
  for (int32_t uid : ModelTypes.Keys()) {
    const TModel* model = ModelOf(uid);
    if (model && !model->IsSupport) return true;
  }
  return false;
}

bool TUnitDef::HasAttribute(const std::string& tag) const {
  return !tag.empty() && Attributes.find(tag) != std::string::npos;
}

int32_t TUnitDef::GetPowerValue() const {
  int64_t sum = 0;
  for (int32_t i = 0; i < ModelTypes.Count(); ++i) {
    const TModel* model = ModelOf(ModelTypes.Keys().Get(i));
    if (!model) continue;
    sum += RoundToInt32(static_cast<double>(ModelTypes.Values().Get(i)) * model->GetPowerValue());
  }
  return ClampToInt32(sum);
}

int32_t TUnitDef::GetCost(int32_t percent, TAssetsRec& cost) const {
  ClearCost(cost);
  for (int32_t i = 0; i < ModelTypes.Count(); ++i) {
    const TModel* model = ModelOf(ModelTypes.Keys().Get(i));
    const int32_t number = ModelTypes.Values().Get(i);
    if (!model || number <= 0) continue;
    // The model's cost added number times, each counter clamped like AddCost.
    for (int c = 0; c < AssetCounterCount; ++c)
      cost.At(c) = ClampToInt32(static_cast<int64_t>(cost.At(c)) + static_cast<int64_t>(model->Cost.At(c)) * number);
  }
  cost.Money = AddPercent(cost.Money, percent);
  return cost.Money;
}

const std::string& TUnitDef::GetPictureSuffix() const {
  if (!PictureSuffix.empty()) return PictureSuffix;
  if (ModelTypes.Count() == 0 || !Models || Models->Count() == 0) return PictureSuffix;
  const TModel* first = GetFirstModel();
  if (!first) return PictureSuffix;
  if (first->Family == FamilyLeader ||
      (IsSupportOnly() && (first->Family == FamilyHQ || first->Family == FamilySubordinateHQ))) {
    PictureSuffix = SuffixOf(first);
    return PictureSuffix;
  }
  // The model with the most elements over all entries; the smallest UID on a tie.
  std::map<int32_t, int64_t> totals;
  for (int32_t i = 0; i < ModelTypes.Count(); ++i) totals[ModelTypes.Keys().Get(i)] += ModelTypes.Values().Get(i);
  auto best = totals.begin();
  for (auto it = totals.begin(); it != totals.end(); ++it)
    if (it->second > best->second) best = it;
  PictureSuffix = SuffixOf(ModelOf(best->first));
  return PictureSuffix;
}

std::string TUnitDef::GetUnitBitmap() const { return "Unit" + GetPictureSuffix(); }

std::string TUnitDef::GetStackBitmap() const { return (GetKind() == LandKind ? "Army" : "Fleet") + GetPictureSuffix(); }

int32_t TUnitDef::GetGameActorClass() const {
  const TModel* model = GetFirstModel();
  if (!model) return -1;
  const int32_t f = model->Family;
  if (f == 0 || f == 11 || f == 12 || (f >= 71 && f <= 76)) return 5;
  if (f >= 21 && f <= 23) return 0;
  if (f >= 31 && f <= 34) return 1;
  if (f == 41 || f == 42) return 2;
  if (f >= 51 && f <= 53) return 3;
  if (f >= 61 && f <= 64) return 4;
  if (f == 91) return 7;
  if (model->ModelClass == 6) return (model->MoveType == mtShallow || model->MoveType == mtCoastalWater) ? 6 : 7;
  return f == FamilyNone ? -1 : 5;
}

void TUnitDef::AddModelType(const std::string& text) {
  ModelTypes.AddEltFromString(text, true, "UD: " + std::to_string(UID) + " " + Name);
}

void TUnitDef::AddFamilyType(const std::string& text) {
  FamilyTypes.AddEltFromString(text, true, "UD: " + std::to_string(UID) + " " + Name);
}

// ---- TListUnitDefs ----

TListUnitDefs::TListUnitDefs(const std::string& folder) { LoadFromFile(folder); }

TUnitDef* TListUnitDefs::Get(int32_t uid) const {
  return GetDefinitionAs<TUnitDef>(*this, uid, "TListUnitDefs.Get",
                                   "ListUnitDefs Index out of range (Index/MaxIndex):");
}

bool TListUnitDefs::CheckDatas() const {
  bool ok = true;
  for (int32_t i = 0; i < Count(); ++i) {
    const TUIDObject* def = TUIDObjectList::Get(i);
    if (def->UID == i) continue;
    WriteLog({"UnitDefs.CheckDatas", "The entry", def->UID, def->Name, "has an erroneous UID"}, LogCritical);
    ok = false;
  }
  return ok;
}

namespace {

// Model UIDs from this one on are not indexed: a definition of such a model is searched for along the table.
constexpr int32_t SingleModelIndexLimit = 1 << 20;

bool IsSingleModelDefOf(const TUnitDef& def, int32_t modelUID) {
  return def.ModelTypes.Count() == 1 && def.ModelTypes.Keys().Get(0) == modelUID;
}

}  // namespace

void TListUnitDefs::IndexSingleModelDefs() const {
  singleModelDefAt_.clear();
  for (int32_t i = 0; i < Count(); ++i) {
    const auto* def = static_cast<const TUnitDef*>(TUIDObjectList::Get(i));
    if (def->ModelTypes.Count() != 1) continue;
    const int32_t modelUID = def->ModelTypes.Keys().Get(0);
    if (modelUID < 0 || modelUID >= SingleModelIndexLimit) continue;
    if (static_cast<size_t>(modelUID) >= singleModelDefAt_.size())
      singleModelDefAt_.resize(static_cast<size_t>(modelUID) + 1, -1);
    singleModelDefAt_[static_cast<size_t>(modelUID)] = i;  // a later definition of the model takes its place
  }
  singleModelDefsIndexedAt_ = Count();
}

TUnitDef* TListUnitDefs::FindSingleModelDef(int32_t modelUID) const {
  if (singleModelDefsIndexedAt_ != Count()) IndexSingleModelDefs();
  if (modelUID >= 0 && modelUID < SingleModelIndexLimit) {
    if (static_cast<size_t>(modelUID) >= singleModelDefAt_.size()) return nullptr;
    const int32_t at = singleModelDefAt_[static_cast<size_t>(modelUID)];
    if (at < 0) return nullptr;
    auto* def = static_cast<TUnitDef*>(TUIDObjectList::Get(at));
    if (IsSingleModelDefOf(*def, modelUID)) return def;
    // A definition changed since the index was built: it is built again.
    IndexSingleModelDefs();
    const int32_t again = static_cast<size_t>(modelUID) < singleModelDefAt_.size()
                              ? singleModelDefAt_[static_cast<size_t>(modelUID)]
                              : -1;
    return again < 0 ? nullptr : static_cast<TUnitDef*>(TUIDObjectList::Get(again));
  }
  for (int32_t i = Count() - 1; i >= 0; --i) {
    auto* def = static_cast<TUnitDef*>(TUIDObjectList::Get(i));
    if (IsSingleModelDefOf(*def, modelUID)) return def;
  }
  return nullptr;
}

int32_t TListUnitDefs::CountFittingUnits(const TDoubleList& list, int32_t start, int32_t slots) const {
  // A start before the list has no entry to begin with either.
  if (list.Count() == 0 || start < 0 || start >= list.Count()) return 0;
  int32_t count = 0;
  int64_t left = slots;
  for (int32_t i = start; i < list.Count(); ++i) {
    const TUnitDef* def = Get(list.Keys().Get(i));
    left -= (def && def->DoubleLength) ? 2 : 1;
    if (left != -1) ++count;
    if (left <= 0) break;
  }
  return count;
}

void TListUnitDefs::Serialize(std::vector<std::string>& lines) const {
  lines.clear();
  for (const auto& item : *this) lines.push_back(CacheLine(static_cast<const TUnitDef&>(*item)));
}

void TListUnitDefs::Unserialize(const std::vector<std::string>& lines) {
  singleModelDefsIndexedAt_ = -1;
  Clear();
  for (const std::string& line : lines) {
    if (Trim(line).empty()) continue;
    Add(DefFromCacheLine(line));
  }
  Sort(CompareUID<TUIDObject>);
  singleModelDefsIndexedAt_ = -1;  // the definitions moved
}

void TListUnitDefs::LoadFromFile(const std::string& folder) {
  const std::string cacheFile = IncludeTrailingBackslash(folder) + CacheFileName;
  if (sysCachedModels && platform::FileExists(cacheFile))
    LoadFromCache(folder, cacheFile);
  else
    LoadFromFolder(folder, cacheFile);
}

void TListUnitDefs::LoadFromCache(const std::string& folder, const std::string& cacheFile) {
  StartTimer(LoadTimerSlot);
  std::vector<std::string> lines;
  if (!ReadLines(cacheFile, lines)) {
    // A cache that is there but cannot be read must not leave the game without units.
    WriteLog({"TListUnitDefs.LoadFromFile", "Cannot read the cache file, reading the unit files instead", cacheFile},
             LogError);
    LoadFromFolder(folder, cacheFile);
    return;
  }
  Unserialize(lines);
  WriteLog(
      {"TListUnitDefs.Create ", static_cast<int64_t>(lines.size()), " (Cached) Units loaded in", ElapsedMs(), "ms"});
  // A cache with a gap would otherwise answer a lookup with the definition
  // of another UID, silently.
  CheckLoaded();
}

bool TListUnitDefs::CheckLoaded() const {
  if (CheckDatas()) return true;
  WriteLog({"UnitDefs.LoadFromFile", "Error(s) while checking datas, the application will now terminate."},
           LogCritical);
  platform::Termination().RequestTermination(UnitDefsExitOnFailedCheck);
  return false;
}

void TListUnitDefs::LoadFromFolder(const std::string& folder, const std::string& cacheFile) {
  int32_t step = 5;
  StartTimer(LoadTimerSlot);
  const std::vector<std::string> files = platform::ListFilesRecursive(folder, UnitFileMask);
  step = 10;
  // UIDs already taken, so that the duplicate test scans the table only for a real repeat.
  std::unordered_set<int32_t> claimed;
  for (const auto& item : *this) claimed.insert(item->UID);
  int32_t loaded = 0;
  std::string current;
  bool allRead = true;
  try {
    for (const std::string& file : files) {
      current = file;
      step = 20;
      TUnitDefStruc rec;
      if (!StrToIntChecked(ReadText(file, "UID"), rec.UID, UnitDefsNoInteger)) {
        // One bad file that the table leaves out is no reason to end the program.
        WriteLog({UnitDefsLoaderName, "UnitDef UID is not a numeric in file", file}, LogError);
        continue;
      }
      step = 21;
      if (claimed.count(rec.UID) != 0 && IsRedundant(rec.UID)) continue;
      step = 23;
      ReadRecord(file, rec);
      step = 50;
      try {
        CheckAreas(rec);
      } catch (const std::exception& error) {
        const bool saved = TerminateOnCritical;
        TerminateOnCritical = true;
        WriteLog({"While loading unit definition: ", rec.UID, "an exception was raised.", error.what()}, LogCritical);
        TerminateOnCritical = saved;
        throw;
      }
      step = 60;
      std::unique_ptr<TUnitDef> created = TUnitDef::CreateFromStruc(rec);
      TUnitDef& def = *created;
      Add(std::move(created));
      claimed.insert(rec.UID);
      step = 70;
      ReadTypeKeys(file, def, "ModelType", "No Specified number of models", &TUnitDef::AddModelType);
      UnitDefsReadCustomNames(file, def);
      step = 80;
      ReadTypeKeys(file, def, "FamilyType", "No Specified number of families", &TUnitDef::AddFamilyType);
      ++loaded;
    }
  } catch (const std::exception& error) {
    WriteLog({"TListUnitDefs.LoadFromFile", "Exception caught:", error.what(), "DebugStep:", current, step},
             LogCritical);
    allRead = false;
  }

  // The cache lines keep the file order and the texts' "$" aliases.
  const bool writeCache = sysCachedModels && !platform::FileExists(cacheFile);
  std::vector<std::string> lines;
  if (writeCache) {
    Serialize(lines);
    for (const auto& item : *this) ResolveTextAliases(static_cast<TUnitDef&>(*item));
  }

  WriteLog({"TListUnitDefs.Create ", loaded, " UnitDef loaded, out of ", static_cast<int64_t>(files.size()),
            " UnitDef files in", ElapsedMs(), "ms"});
  Sort(CompareUID<TUIDObject>);
  singleModelDefsIndexedAt_ = -1;  // the definitions moved
  const bool checked = CheckLoaded();

  // A cache written from a table that failed its check, or that misses the
  // files after a failure, would hand the same faults to every later start.
  if (writeCache && checked && allRead && !WriteLines(cacheFile, lines))
    WriteLog({"TListUnitDefs.LoadFromFile", "Cannot write the cache file", cacheFile}, LogError);
}

}  // namespace tolk
