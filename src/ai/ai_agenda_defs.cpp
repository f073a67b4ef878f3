// The agenda definitions: reading the definition files, finding a definition by index or type name and the
// starting values it gives a new agenda.
#include "ai/ai_agenda_defs.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <utility>

#include "ai/ai_agendas.h"
#include "core/fields.h"
#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "core/strings.h"
#include "definitions/definition_table.h"
#include "game/game_sim.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr const char* AgendaDefsLoaderName = "TAgendaDefs.LoadFromFile";
constexpr int32_t AgendaDefsNoInteger = std::numeric_limits<int32_t>::min();

// An integer key; a text that is not an integer gives -2147483648.
int32_t AgendaDefInt(const std::string& file, const char* key) {
  int32_t value = AgendaDefsNoInteger;
  StrToIntChecked(TFileParser::ReadValue(file, key, "", false), value, AgendaDefsNoInteger);
  return value;
}

void ReadAgendaDef(TAgendaDef& def, const std::string& file, int32_t& step) {
  const int logLevel = FullDebug ? LogError : LogReporting;
  step = 20;
  if (!StrToIntChecked(TFileParser::ReadValue(file, "Kind", "", false), def.Kind, AgendaDefsNoInteger))
    WriteLog({AgendaDefsLoaderName, "Incorrect Value for database object (Kind) in file", file}, logLevel);
  step = 30;
  def.Name = TFileParser::ReadValue(file, "Name", "", false);
  if (def.Name.size() < 3)
    WriteLog({AgendaDefsLoaderName, "Incorrect entry for database object (Name): Length < 3", file}, logLevel);
  def.Description = TFileParser::ReadValue(file, "Description", "", false);
  def.TypeInfoString = TFileParser::ReadValue(file, "TypeInfoString", "", false);
  step = 40;
  def.Lock_F = AgendaDefInt(file, "Lock_F");
  step = 45;
  def.Lock_P = TFileParser::ReadValue(file, "Lock_P", "", false);
  step = 50;
  def.Duration_F = AgendaDefInt(file, "Duration_F");
  step = 55;
  def.Duration_P = TFileParser::ReadValue(file, "Duration_P", "", false);
  def.ClearIfHostile = StrToFlag(TFileParser::ReadValue(file, "ClearIfHostile", "0", false));
  def.ClearOnArrival = StrToFlag(TFileParser::ReadValue(file, "ClearOnArrival", "0", false));
  // The next file starts before its UID.
  step = 10;
}

// The smallest UID from 0 up that no definition of the sorted table carries.
int32_t FirstMissingAgendaUID(const TUIDObjectList& table) {
  int32_t expected = 0;
  for (const auto& def : table) {
    if (def->UID < expected) continue;
    if (def->UID > expected) break;
    ++expected;
  }
  return expected;
}

}  // namespace

TAgendaDefs::TAgendaDefs(TGameSim* owner) : TAgendaDefs(owner, AgendasFolder) {}

TAgendaDefs::TAgendaDefs(TGameSim* owner, const std::string& folder) {
  if (!owner) WriteLog({"TAgendaDefs.Create", "Owner must be the GameSim"}, LogCritical);
  Owner = owner;
  LoadFromFile(folder);
  Caption = "Agendas Definitions and parameters";
}

void TAgendaDefs::LoadFromFile(const std::string& folder) {
  int32_t step = 10;
  DefinitionTableSpec spec;
  spec.LoaderName = AgendaDefsLoaderName;
  spec.Extension = "tlk";
  spec.BadUid = BadUidStyle::Keep;
  spec.BadUidMessage = "Incorrect Value for database object (UID) in file";
  spec.LoadedPhrase = " AI Agendas loaded from ";
  spec.FilesPhrase = " AI Agendas files.";
  // The numbering is checked below, with the UID that is missing.
  spec.Numbering = NumberingCheck::None;
  spec.OnException = [&step](const std::exception& error, const std::string& file) {
    WriteLog({AgendaDefsLoaderName, "Exception caught:", error.what(), "DebugStep:", file, step}, LogCritical);
  };
  LoadDefinitionFolder(
      *this, folder, spec, [] { return std::make_unique<TAgendaDef>(); },
      [&step](TUIDObject& record, const std::string& file) {
        ReadAgendaDef(static_cast<TAgendaDef&>(record), file, step);
      });
  // Every agenda finds its definition by its kind: a gap would leave a kind without rules, so it is named.
  for (int32_t i = 0; i < Count(); ++i) {
    if (TUIDObjectList::Get(i)->UID == i) continue;
    WriteLog({AgendaDefsLoaderName, "Index", i, "Missing UID:", FirstMissingAgendaUID(*this)}, LogCritical);
    break;
  }
}

void TAgendaDefs::Add(std::unique_ptr<TAgendaDef> def) { TUIDObjectList::Add(std::move(def)); }

TAgendaDef* TAgendaDefs::Get(int32_t index) const {
  TUIDObject* def = TUIDObjectList::Get(index);
  if (def && def->UID == index) return static_cast<TAgendaDef*>(def);
  // A table with a gap still finds a definition that exists; one that does not exist gives nothing, never the
  // rules of another kind.
  const int32_t found = FastFind(index);
  if (found >= 0) return static_cast<TAgendaDef*>(TUIDObjectList::Get(found));
  WriteLog({"TAgendaDefs.Get", "AgendaDef Index out of range (Index/MaxIndex):", index, Count() - 1}, LogCritical);
  return nullptr;
}

TAgendaDef* TAgendaDefs::TypeInfoToDef(const std::string& typeInfo, bool silent) const {
  for (const auto& item : *this) {
    auto* def = static_cast<TAgendaDef*>(item.get());
    if (SameText(def->TypeInfoString, typeInfo)) return def;
  }
  if (!silent) WriteLog({"TAgendaDefs.TypeInfoToDef", "TypeInfo", typeInfo}, LogError);
  return nullptr;
}

void TAgendaDefs::InitAIADesc(const std::string& typeInfo, TAIADesc& desc) const {
  ResetAIADesc(desc);
  if (const TAgendaDef* def = TypeInfoToDef(typeInfo, false)) {
    InitAIADesc(def->UID, desc);
    return;
  }
  WriteLog({"TAgendaDefs.InitAIADesc", "AgendaDef not found from TypeInfo", typeInfo},
           FullDebug ? LogError : LogReporting);
}

void TAgendaDefs::InitAIADesc(int32_t index, TAIADesc& desc) const {
  ResetAIADesc(desc);
  if (index < 0 || index >= Count()) {
    WriteLog({"TAgendaDefs.InitAIADesc", "AgendaDefs Index out of range (Index/MaxIndex):", index, Count() - 1},
             LogCritical);
    return;
  }
  const TAgendaDef* def = Get(index);
  if (!def) return;
  desc.Kind = index;
  if (def->Lock_F == -1) desc.Lock = StrToIntSafe(def->Lock_P, true, 0);
  if (def->Duration_F == -1) {
    const int32_t turn = Owner ? Owner->CurrentTurn : 0;
    desc.StartTurn = turn;
    // A duration near the 32-bit limit would wrap the last turn into the past and drop the agenda at once; the
    // sum is taken in 64 bits and held to the range.
    const int64_t endTurn = static_cast<int64_t>(turn) + StrToIntSafe(def->Duration_P, true, 0);
    desc.EndTurn = static_cast<int32_t>(std::clamp<int64_t>(endTurn, std::numeric_limits<int32_t>::min(),
                                                             std::numeric_limits<int32_t>::max()));
  }
}

}  // namespace tolk
