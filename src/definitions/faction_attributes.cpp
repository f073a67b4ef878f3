// Faction attribute definitions and overrides: reading their files into the two tables.
#include "definitions/faction_attributes.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "core/fields.h"
#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "core/strings.h"
#include "definitions/definition_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr int32_t FactionAttributesNoInteger = std::numeric_limits<int32_t>::min();
constexpr int32_t HighestPriority = 10;
constexpr size_t ShortestName = 3;

constexpr const char* AttribLoader = "TFacAttribDefs.LoadFromFile";
// The override table's messages name its records in the singular; only its
// numbering check names the table.
constexpr const char* OverrideLoader = "TFacAttribsOverride.LoadFromFile";
constexpr const char* OverrideTableLoader = "TFacAttribsOverrides.LoadFromFile";
constexpr const char* NameTooShort = "Incorrect entry for database object (Name): Length < 3";

// The progress number an exception line reports: the step of the key being
// read, or 10 (the UID) between files.
constexpr int32_t StepUID = 10;

int DataErrorLevel() { return FullDebug ? LogError : LogReporting; }

// A key the definition cannot do without. Absent or empty, it is reported
// with the table's message; written but not an integer, it is a typo
// reported as an error with the key and the text. Either way it reads
// -2147483648, which no attribute value, kind or priority matches.
int32_t ReadStrict(const std::string& file, const char* loader, const char* key, const char* message) {
  const std::string text = TFileParser::ReadValue(file, key, "", false);
  int32_t value = FactionAttributesNoInteger;
  if (StrToIntChecked(text, value, FactionAttributesNoInteger)) return value;
  if (Trim(text).empty())
    WriteLog({loader, message, file}, DataErrorLevel());
  else
    WriteLog({loader, message, file, key, text}, LogError);
  return FactionAttributesNoInteger;
}

// An election flag: absent means the position is not elected; a typo is
// logged and means the same.
int32_t ReadElection(const std::string& file, const char* key) {
  const std::string text = TFileParser::ReadValue(file, key, "", false);
  if (Trim(text).empty()) return 0;
  int32_t value = 0;
  if (StrToIntChecked(text, value, FactionAttributesNoInteger)) return value;
  WriteLog({AttribLoader, std::string("Incorrect entry for ") + key + " in DB file", file, key, text}, LogError);
  return 0;
}

std::string ReadName(const std::string& file, const char* loader) {
  std::string name = TFileParser::ReadValue(file, "Name", "", false);
  if (name.size() < ShortestName) WriteLog({loader, NameTooShort, file}, DataErrorLevel());
  return name;
}

// Modifier0, Modifier1 ... up to the first key that is absent or empty. A
// value that is no number (an alias the alias tables did not know) is
// reported and left out, and the scan goes on.
void ReadModifierGroups(TFacAttribDef& def, const std::string& file) {
  constexpr int32_t StepModifiers = 60;
  for (int32_t n = 0;; ++n) {
    const std::string text = TFileParser::ReadValue(file, "Modifier" + std::to_string(n), "", false);
    if (Trim(text).empty()) return;
    const int32_t group = StrToIntSafe(text, true, FactionAttributesNoInteger);
    if (group == FactionAttributesNoInteger) {
      WriteLog({AttribLoader, "Alias not parsed correctly", text, file, StepModifiers}, LogError);
      continue;
    }
    def.Modifiers.Add(group);
  }
}

void ReadAttribute(TFacAttribDef& def, const std::string& file, int32_t& step) {
  step = 11;
  def.Kind = ReadStrict(file, AttribLoader, "Kind", "Incorrect entry for Kind in DB file");
  step = 12;
  def.SubType = ReadStrict(file, AttribLoader, "SubType", "Incorrect entry for SubType in DB file");
  step = 20;
  def.Name = ReadName(file, AttribLoader);
  step = 40;
  def.Text = TFileParser::ReadValue(file, "Text", "", false);
  step = 50;
  def.ImageSmall = TFileParser::ReadValue(file, "ImageSmall", "", false);
  def.ImageMedium = TFileParser::ReadValue(file, "ImageMedium", "", false);
  def.ImageLarge = TFileParser::ReadValue(file, "ImageLarge", "", false);
  step = 55;
  def.ElectionRuler = ReadElection(file, "ElectionRuler");
  def.ElectionCabinet = ReadElection(file, "ElectionCabinet");
  step = 60;
  ReadModifierGroups(def, file);
  step = StepUID;
}

void ReadOverride(TFacAttribsOverride& def, const std::string& file, int32_t& step) {
  step = 11;
  def.Kind = ReadStrict(file, OverrideLoader, "Kind", "Incorrect entry for Kind in DB file");
  step = 12;
  def.Value = ReadStrict(file, OverrideLoader, "Value", "Incorrect entry for Value in DB file");
  step = 15;
  const int32_t priority = ReadStrict(file, OverrideLoader, "Priority", "Incorrect entry for Priority in DB file");
  // A negative priority, a missing one included, is reported and kept: it never wins over a ruler.
  if (priority < 0)
    WriteLog({OverrideLoader, "Incorrect entry for Priority in DB file, must be a positive value", file},
             DataErrorLevel());
  def.Priority = std::min(HighestPriority, priority);
  step = 20;
  def.Name = ReadName(file, OverrideLoader);
  step = 40;
  def.Text = TFileParser::ReadValue(file, "Text", "", false);
  step = StepUID;
}

// The loader's frame: an exception ends the pass with a line naming the file
// and the step, and the table keeps what it read.
DefinitionTableSpec GuardedSpec(const char* loader, int32_t& step) {
  DefinitionTableSpec spec;
  spec.LoaderName = loader;
  spec.BadUid = BadUidStyle::Keep;
  spec.BadUidMessage = "Incorrect Value for database object (UID) in file";
  spec.OnException = [loader, &step](const std::exception& error, const std::string& file) {
    WriteLog({loader, "Exception caught:", error.what(), "DebugStep:", file, step}, LogCritical);
  };
  return spec;
}

}  // namespace

// ---- TFacAttribDefs ----

TFacAttribDefs::TFacAttribDefs(TGameSim* owner) : Owner(owner) {
  LoadFromFile(FacAttribsFolder);
  Caption = "Faction Attributes Definitions";
}

void TFacAttribDefs::LoadFromFile(const std::string& folder) {
  int32_t step = StepUID;
  DefinitionTableSpec spec = GuardedSpec(AttribLoader, step);
  spec.Extension = "att";
  spec.LoadedPhrase = " Faction Atttributes loaded from ";
  spec.FilesPhrase = " Attributes Definition files.";
  spec.Numbering = NumberingCheck::StandardNoColon;
  spec.NumberingMessage =
      "Faction Attributes definitions structure has some discrepancies, make sure that 1 - the UID are numbered "
      "in sequence, 2 - Start from zero";
  LoadDefinitionFolder(
      *this, folder, spec, [] { return std::make_unique<TFacAttribDef>(); },
      [&step](TUIDObject& record, const std::string& file) {
        ReadAttribute(static_cast<TFacAttribDef&>(record), file, step);
      });
}

TFacAttribDef* TFacAttribDefs::Get(int32_t index) const {
  return GetDefinitionAs<TFacAttribDef>(*this, index, "TFacAttribDefs.Get", "Index out of range (Index/MaxIndex):");
}

TFacAttribDef* TFacAttribDefs::FindByKind(int32_t kind, int32_t subType) const {
  // Sorted by UID: the first match has the lowest UID.
  for (const auto& item : *this) {
    auto* def = static_cast<TFacAttribDef*>(item.get());
    if (def->Kind == kind && def->SubType == subType) return def;
  }
  return nullptr;
}

// ---- TFacAttribsOverrides ----

TFacAttribsOverrides::TFacAttribsOverrides(TGameSim* owner) : Owner(owner) {
  LoadFromFile(FacAttOverrideFolder);
  Caption = "Faction Attributes Override Definitions";
}

void TFacAttribsOverrides::LoadFromFile(const std::string& folder) {
  int32_t step = StepUID;
  DefinitionTableSpec spec = GuardedSpec(OverrideLoader, step);
  spec.Extension = "fao";
  spec.LoadedPhrase = " F.A. Overrides loaded from ";
  spec.FilesPhrase = " Attributes Definition files.";
  // The check below names the table, not its records.
  spec.Numbering = NumberingCheck::None;
  LoadDefinitionFolder(
      *this, folder, spec, [] { return std::make_unique<TFacAttribsOverride>(); },
      [&step](TUIDObject& record, const std::string& file) {
        ReadOverride(static_cast<TFacAttribsOverride&>(record), file, step);
      });
  for (int32_t i = 0; i < Count(); ++i) {
    if (TUIDObjectList::Get(i)->UID == i) continue;
    // A table with a hole cannot serve lookups by position.
    WriteLog({OverrideTableLoader, "Index", i,
              "F.A. Overrides definitions structure has some discrepancies, make sure that 1 - the UID are numbered "
              "in sequence, 2 - Start from zero"},
             LogCritical);
    break;
  }
}

TFacAttribsOverride* TFacAttribsOverrides::Get(int32_t index) const {
  return GetDefinitionAs<TFacAttribsOverride>(*this, index, "TFacAttribsOverrides.Get",
                                              "Index out of range (Index/MaxIndex):");
}

TFacAttribsOverride* TFacAttribsOverrides::FindApplying(int32_t kind, int32_t administration,
                                                        const TIntList& activeUIDs) const {
  for (int32_t i = activeUIDs.Count() - 1; i >= 0; --i) {
    TFacAttribsOverride* candidate = Get(activeUIDs.Get(i));
    if (!candidate || candidate->Kind != kind) continue;
    // Only the last override of the kind counts, strong enough or not.
    return candidate->Priority > administration ? candidate : nullptr;
  }
  return nullptr;
}

}  // namespace tolk
