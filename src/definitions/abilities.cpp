// Ability definitions: the program-wide table of special capacities, and the records models and sub-units carry.
#include "definitions/abilities.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/fields.h"
#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "core/strings.h"
#include "core/uids.h"
#include "map/areas.h"
#include "platform/files.h"

namespace tolk {

std::unique_ptr<TAbiDefs> AbiDefs;

void CreateAbiDefs() { AbiDefs = std::make_unique<TAbiDefs>(AbilitiesFolder); }

void ResetAbiDefs() { AbiDefs.reset(); }

namespace {

constexpr const char* LoaderName = "TAbiDefs.Create";
constexpr int32_t NoInteger = -2147483647 - 1;
// Keys fill Param0..29, StrParam0..6 and ListParams0..6; the last slots have no key.
constexpr int32_t ParamKeyCount = 30;
constexpr int32_t TextKeyCount = 7;

bool AreaListsRegion(int32_t areaUID, int32_t regionUID) { return AreasRegionInList(areaUID, regionUID); }

// The scope codes shown for the command kinds.
constexpr int32_t ScopeTheaterIfCIC = 5;
constexpr int32_t ScopeStackIfGHQ = 6;
constexpr int32_t ScopeStackIfHQ = 7;
constexpr int32_t KindTheaterCommand = 23;
constexpr int32_t KindCommand = 19;

bool ListEmptyOrHolds(const TIntList& list, int32_t value) {
  return list.Count() == 0 || list.IndexOf(value) >= 0;
}

int32_t ApplianceFromText(std::string_view text) {
  const std::string upper = UpperCase(text);
  if (upper == "UNIT") return AbiApplyUnit;
  if (upper == "GROUP") return AbiApplyGroup;
  if (upper == "LEADER") return AbiApplyLeader;
  return AbiApplySelf;
}

void LogTypo(const std::string& file, std::string_view key, const std::string& text) {
  WriteLog({LoaderName, "Not an integer in file", file, "key:", key, "value:", text}, LogError);
}

// A key with a default for "absent"; a written value that is no integer is
// logged and reads as absent too.
int32_t ReadInt(const std::string& file, std::string_view key, int32_t def) {
  const std::string text = TFileParser::ReadValue(file, key, "", false);
  if (text.empty()) return def;
  int32_t value = 0;
  if (StrToIntChecked(text, value, NoInteger)) return value;
  LogTypo(file, key, text);
  return def;
}

// A parameter key: absent or empty leaves the slot as it is; a value that is
// no integer is logged and stores -2147483648, which no rule takes for a
// real amount.
void ReadParam(const std::string& file, std::string_view key, int32_t& slot) {
  const std::string text = TFileParser::ReadValue(file, key, "", false);
  if (text.empty()) return;
  int32_t value = 0;
  if (!StrToIntChecked(text, value, NoInteger)) {
    LogTypo(file, key, text);
    value = NoInteger;
  }
  slot = value;
}

// A "|" list of integers. A field that is no integer is logged and left out;
// when none is left, the list holds -2147483648 alone, so that a mistyped
// restriction matches nothing rather than, empty, everything.
void ReadListParam(const std::string& file, std::string_view key, TIntList& list) {
  const std::string text = TFileParser::ReadValue(file, key, "", false);
  if (text.empty()) return;
  list.Clear();
  bool typo = false;
  const int32_t fields = FieldCount(text, '|');
  for (int32_t i = 1; i <= fields; ++i) {
    const std::string field = Trim(GetField(text, i, '|', false));
    if (field.empty()) continue;
    int32_t value = 0;
    if (TryParseInteger(field, value)) {
      list.Add(value);
    } else {
      typo = true;
    }
  }
  if (!typo) return;
  LogTypo(file, key, text);
  if (list.Count() == 0) list.Add(NoInteger);
}

// Reads one ability file into a new record; nothing when its Kind is bad.
std::unique_ptr<TAbiDef> ReadAbility(const std::string& file, int32_t uid) {
  int32_t kind = NoInteger;
  if (!StrToIntChecked(TFileParser::ReadValue(file, "Kind", "", false), kind, NoInteger)) {
    // One bad file that the table leaves out is no reason to end the program.
    WriteLog({LoaderName, "Ability type is not a numeric in file", file}, LogError);
    return nullptr;
  }
  auto def = std::make_unique<TAbiDef>();
  def->UID = uid;
  def->Kind = kind;
  def->Level = ReadInt(file, "Level", 1);
  def->ProgRate = ReadInt(file, "ProgRate", 0);
  def->MaxUse = ReadInt(file, "MaxUse", 0);
  def->Appliance = ApplianceFromText(TFileParser::ReadValue(file, "Appliance", "SELF", false));
  def->Name = TFileParser::ReadValue(file, "Name", "", false);
  def->Text = TFileParser::ReadValue(file, "Text", "", false);
  def->Family = ReadInt(file, "Family", 0);
  if (def->Family >= AbiFamilyCount) {
    WriteLog({LoaderName, "Family number to high, set to the maximum: Ability UID/Name, Maximun:", uid, def->Name,
              AbiFamilyCount - 1},
             LogError);
    def->Family = AbiFamilyCount - 1;
  }
  def->ImageID = TFileParser::ReadValue(file, "ImageID", "NothingBitmap.bmp", false);
  def->Color = StrToColor(TFileParser::ReadValue(file, "Color", "255|255|255|255", false));
  if (kind == 2) def->Appliance = AbiApplyGroup;
  if (kind == 0) {
    def->Params[7] = -1;
    def->Params[8] = -1;
  }
  for (int32_t n = 0; n < ParamKeyCount; ++n)
    ReadParam(file, "Param" + std::to_string(n), def->Params[static_cast<size_t>(n)]);
  for (int32_t n = 0; n < TextKeyCount; ++n) {
    const std::string text = Trim(TFileParser::ReadValue(file, "StrParam" + std::to_string(n), "", false));
    if (!text.empty()) def->StrParams[static_cast<size_t>(n)] = text;
  }
  for (int32_t n = 0; n < TextKeyCount; ++n)
    ReadListParam(file, "ListParams" + std::to_string(n), def->ListParams[static_cast<size_t>(n)]);
  def->Params[AbiEffectivitySlot] = 0;
  if (TFileParser::KeyExists(file, "Effectivity")) def->Params[AbiEffectivitySlot] = ReadInt(file, "Effectivity", 0);
  def->Params[AbiAreaSlot] = AbiAnyValue;
  if (TFileParser::KeyExists(file, "Area")) def->Params[AbiAreaSlot] = ReadInt(file, "Area", -1);
  return def;
}

int CompareAbilityUID(const TUIDObject& a, const TUIDObject& b) { return CompareUID(a, b); }

// The count line and the sort happen however the loading ends.
class AbilityLoadEnd {
 public:
  AbilityLoadEnd(TAbiDefs& table, size_t files) : table_(table), files_(files) {}
  ~AbilityLoadEnd() {
    WriteLog({std::string(LoaderName) + " ", Loaded, " Abilities loaded, out of ", static_cast<int64_t>(files_),
              " abilities files."});
    table_.Sort(CompareAbilityUID);
  }
  int32_t Loaded = 0;

 private:
  TAbiDefs& table_;
  size_t files_;
};

}  // namespace

// ---- TAbiDef ----

TAbiDef::TAbiDef() {
  UID = -1;
  Kind = -1;
  Name = "InvalidString";
}

int32_t TAbiDef::GetParam(int32_t index) const {
  return Params[static_cast<size_t>(std::clamp(index, 0, AbiParamCount - 1))];
}

int32_t TAbiDef::GetAppliance() const {
  if (Kind == KindTheaterCommand) return ScopeTheaterIfCIC;
  if (Kind == KindCommand) {
    if (Params[2] == 1) return ScopeTheaterIfCIC;
    if (Params[4] == 1) return ScopeStackIfGHQ;
    if (Params[5] == 1) return ScopeStackIfHQ;
  }
  return Appliance;
}

bool TAbiDef::AppliesToTerrain(int32_t terrainUID) const {
  const TIntList& list = ListParams[0];
  if (list.Count() == 0) return true;
  for (int32_t entry : list)
    if (entry == AbiAnyValue || entry == terrainUID) return true;
  return false;
}

bool TAbiDef::MatchesListParams1(int32_t value) const { return ListEmptyOrHolds(ListParams[1], value); }
bool TAbiDef::MatchesListParams2(int32_t value) const { return ListEmptyOrHolds(ListParams[2], value); }
bool TAbiDef::MatchesListParams3(int32_t value) const { return ListEmptyOrHolds(ListParams[3], value); }

bool TAbiDef::AreaHoldsRegion(int32_t regionUID) const {
  const int32_t area = Params[AbiAreaSlot];
  if (area == -1 || area == AbiAnyValue) return true;
  return AreaListsRegion(area, regionUID);
}

// ---- TAbiDefs ----

TAbiDefs::TAbiDefs(const std::string& folder) {
  const std::vector<std::string> files = platform::ListFilesRecursive(folder, "*.abi");
  // Claimed UIDs, so that the duplicate test costs no scan of the table per file.
  std::unordered_set<int32_t> claimed;
  AbilityLoadEnd end(*this, files.size());
  for (const std::string& file : files) {
    int32_t uid = NoInteger;
    if (!StrToIntChecked(TFileParser::ReadValue(file, "UID", "", false), uid, NoInteger)) {
      WriteLog({LoaderName, "Ability UID is not a numeric in file", file}, LogError);
      continue;
    }
    if (claimed.count(uid) != 0 && IsRedundant(uid)) continue;
    std::unique_ptr<TAbiDef> def = ReadAbility(file, uid);
    if (!def) continue;
    claimed.insert(uid);
    Add(std::move(def));
    ++end.Loaded;
  }
}

TAbiDef* TAbiDefs::Get(int32_t uid) const {
  if (uid < 0) {
    // A negative UID is a caller's fault; it gets nothing rather than a crash.
    WriteLog({"TAbiDefs.Get", "Ability UID", uid, "too low"}, LogError);
    return nullptr;
  }
  if (uid > Count() - 1) {
    WriteLog({"TAbiDefs.Get", "Ability UID", uid, "too high"}, LogError);
    return nullptr;
  }
  TUIDObject* record = TUIDObjectList::Get(uid);
  if (record->UID != uid) {
    WriteLog({"TAbiDefs.Get", "Data container for abilities definitions has some discrepancies, for UID", uid},
             LogError);
    return nullptr;
  }
  return static_cast<TAbiDef*>(record);
}

void* TAbiDefs::GetFamily(int32_t index) const {
  if (index < 0 || index >= AbiFamilyCount) {
    WriteLog({"TAbiDefs.GetFamily", "Family Index", index, "too high"}, LogError);
    return nullptr;
  }
  return Families[static_cast<size_t>(index)];
}

void TAbiDefs::SetFamily(int32_t index, void* item) {
  if (index < 0 || index >= AbiFamilyCount) {
    WriteLog({"TAbiDefs.SetFamily", "Family Index", index, "too high"}, LogError);
    return;
  }
  Families[static_cast<size_t>(index)] = item;
}

// ---- TAbiModel ----

void TAbiModel::Assign(const TAbiModel& source) {
  AbiUID = source.AbiUID;
  Def = source.Def;
  Level = source.Level;
  MaxUse = source.MaxUse;
  ProgRate = source.ProgRate;
}

}  // namespace tolk
