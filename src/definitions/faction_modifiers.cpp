// Faction modifier definitions: reading the group files, and describing a group's effects.
#include "definitions/faction_modifiers.h"

#include <limits>
#include <memory>
#include <span>

#include "core/code_texts.h"
#include "core/fields.h"
#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/local_string_keys.h"
#include "core/local_strings.h"
#include "core/log.h"
#include "core/strings.h"
#include "definitions/definition_table.h"
#include "definitions/merchandise.h"

namespace tolk {

namespace {

constexpr const char* FactionModifiersLoaderName = "TFactionMods.LoadFromFile";
constexpr const char* BadEntry = "Incorrect Value for database object in file";
constexpr const char* BadScope = "Incorrect Value for Scope in file";
constexpr int32_t FactionModifiersNoInteger = std::numeric_limits<int32_t>::min();
constexpr int LoadTimerSlot = 450;

constexpr int32_t KindMilitary = 0;
constexpr int32_t KindIndustrial = 1;
constexpr int32_t KindCommercial = 2;

// The set codes of a Scope entry and the unit family codes each stands for,
// appended in this order.
constexpr int32_t AllLandCodes[] = {0,  11, 12, 21, 22, 23, 31, 32, 33, 34, 41, 42, 51, 54, 55, 56,
                                    57, 52, 53, 61, 62, 63, 64, 65, 66, 71, 72, 73, 74, 75, 76};
constexpr int32_t AllNavalCodes[] = {91, 98, 92, 93, 94, 96, 97, 99, 100, 95};
constexpr int32_t AllAirCodes[] = {111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121};

struct ScopeSet {
  int32_t Code;
  std::span<const int32_t> Codes;
};
constexpr ScopeSet ScopeSets[] = {{10000, AllLandCodes}, {11000, AllNavalCodes}, {12000, AllAirCodes}};

const DefinitionTableSpec ModSpec = [] {
  DefinitionTableSpec spec;
  spec.LoaderName = FactionModifiersLoaderName;
  spec.Extension = "fmd";
  spec.BadUid = BadUidStyle::Keep;
  spec.LoadedPhrase = " Faction Modifiers loaded, from ";
  spec.FilesPhrase = " files, in";
  spec.Numbering = NumberingCheck::Standard;
  spec.NumberingMessage =
      "Faction Modifiers definitions structure has some discrepancies, make sure that 1 - the UID are numbered in "
      "sequence, 2 - Start from zero";
  spec.TimerSlot = LoadTimerSlot;
  return spec;
}();

bool IsScopeSlot(int32_t code) { return code >= 0 && code < FacModScopeSlotCount; }
bool IsRow(int32_t row) { return row >= 0 && row < FacModRowCount; }

std::string ReadText(const std::string& file, const char* key) { return TFileParser::ReadValue(file, key, "", false); }

// Only a Kind the file writes counts: without one the group has no scope
// text. An empty or mistyped Kind matches no kind either; a typo is logged.
int32_t ReadKind(const std::string& file) {
  if (!TFileParser::KeyExists(file, "Kind")) return -1;
  const std::string text = ReadText(file, "Kind");
  int32_t kind = FactionModifiersNoInteger;
  if (!StrToIntChecked(text, kind, FactionModifiersNoInteger) && !Trim(text).empty())
    WriteLog({FactionModifiersLoaderName, "Incorrect Value for Kind in file", file, "Kind", text}, LogError);
  return kind;
}

// Each "|" entry is a scope code or a set code. An entry that is not a
// number, or a code with no slot in the faction-modifier table, is reported
// and left out, so that no value is ever placed outside the table.
void ReadScope(TFactionMod& def, const std::string& file) {
  const std::string text = ReadText(file, "Scope");
  if (text.empty()) return;
  const int32_t fields = FieldCount(text, '|');
  for (int32_t k = 1; k <= fields; ++k) {
    const int32_t code = GetIntField(text, k, '|', true, -1);
    bool expanded = false;
    for (const ScopeSet& set : ScopeSets) {
      if (set.Code != code) continue;
      for (const int32_t member : set.Codes) def.Scope.Add(member);
      expanded = true;
    }
    if (expanded) continue;
    if (!IsScopeSlot(code)) {
      WriteLog({FactionModifiersLoaderName, BadScope, file, "Scope", GetField(text, k, '|', true)}, LogError);
      continue;
    }
    def.Scope.Add(code);
  }
}

// Modifier0, Modifier1 ... up to the first key that is absent or empty, each
// "row|value". An entry whose row is not a row of the faction-modifier table
// is reported and left out. A value that is missing or not a number is
// reported and reads as 0, the value of a row nothing modifies: the lowest
// integer it would otherwise read as would wreck every sum of that row.
void ReadEntries(TFactionMod& def, const std::string& file) {
  for (int32_t n = 0;; ++n) {
    const std::string key = "Modifier" + std::to_string(n);
    const std::string text = ReadText(file, key.c_str());
    if (Trim(text).empty()) return;
    const int32_t row = GetIntField(text, 1, '|', true, -1);
    if (!IsRow(row)) {
      WriteLog({FactionModifiersLoaderName, BadEntry, file, key, text}, LogError);
      continue;
    }
    int32_t value = GetIntField(text, 2, '|', true, FactionModifiersNoInteger);
    if (value == FactionModifiersNoInteger) {
      WriteLog({FactionModifiersLoaderName, BadEntry, file, key, text}, LogError);
      value = 0;
    }
    def.Entries.Add(row, value);
  }
}

void FactionModifiersReadGroup(TFactionMod& def, const std::string& file) {
  def.Name = ReadText(file, "Name");
  def.Text = ReadText(file, "Text");
  def.Kind = ReadKind(file);
  def.ImageSmall = ReadText(file, "ImageSmall");
  def.ImageMedium = ReadText(file, "ImageMedium");
  def.Attributes = ReadText(file, "Attributes");
  ReadScope(def, file);
  ReadEntries(def, file);
}

std::string ScopeLabel(int32_t kind) {
  switch (kind) {
    case KindMilitary:
      return Localize("strFMScopeMilitary");
    case KindIndustrial:
      return Localize("strFMScopeIndustrial");
    case KindCommercial:
      return Localize("strFMScopeCommercial");
    default:
      return {};
  }
}

std::string MerchandiseName(const TMerchandises* merchandises, int32_t uid) {
  const TMerchandise* merchandise = merchandises ? merchandises->Get(uid) : nullptr;
  return merchandise ? Localize(merchandise->Name) : strUnknown;
}

std::string ScopeCodeName(int32_t kind, int32_t code, const TMerchandises* merchandises) {
  switch (kind) {
    case KindMilitary:
      return UnitFamilyText(code);
    case KindIndustrial:
      return StructureFamilyText(code);
    default:
      return MerchandiseName(merchandises, code);
  }
}

}  // namespace

// ---- TFactionMod ----

std::string TFactionMod::GetEffectText(const TMerchandises* merchandises) const {
  if (Entries.Count() == 0) return Localize("strFMEffectNoModifiers");
  std::string scope = ScopeLabel(Kind);
  if (Kind == KindMilitary || Kind == KindIndustrial || Kind == KindCommercial) {
    for (int32_t i = 0; i < Scope.Count(); ++i) {
      if (i > 0) scope += ", ";
      scope += ScopeCodeName(Kind, Scope.Get(i), merchandises);
    }
  }
  std::string text(1, '\xA7');
  text += Localize("strFMEffectFacMods");
  text += '\xA7';
  for (int32_t i = 0; i < Entries.Count(); ++i) {
    const std::string line = FormatLocal(Localize("strFMText" + std::to_string(Entries.Keys().Get(i))),
                                         {std::to_string(Entries.Values().Get(i)), scope}, '\xA4');
    text += line + "\xA7";
  }
  return text;
}

// ---- TFactionMods ----

TFactionMods::TFactionMods(TGameSim* owner) {
  if (!owner) WriteLog({"TFactionMods.Create", "Owner is not a Gamesim"}, LogError);
  LoadFromFile(FacModsFolder);
  Caption = "Faction modifiers Definitions";
}

void TFactionMods::LoadFromFile(const std::string& folder) {
  LoadDefinitionFolder(
      *this, folder, ModSpec, [] { return std::make_unique<TFactionMod>(); },
      [](TUIDObject& record, const std::string& file) { FactionModifiersReadGroup(static_cast<TFactionMod&>(record), file); });
}

TFactionMod* TFactionMods::Get(int32_t index) const {
  return GetDefinitionAs<TFactionMod>(*this, index, "TFactionMods.Get",
                                      "TFactionMods Index out of range (Index/MaxIndex):");
}

}  // namespace tolk
