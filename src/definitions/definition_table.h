// The definition-table pattern: one definition per file of a folder, checked, sorted and read-only.
#pragma once
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "core/uid_objects.h"

namespace tolk {

// How a table treats a file whose UID key is absent or not an integer.
enum class BadUidStyle {
  Skip,  // the file is left out, with an error line naming it
  Keep,  // the record is kept with the UID -2147483648, which then fails the numbering check
};

// How the numbering check words its line when a UID is not its position.
enum class NumberingCheck {
  None,
  Standard,          // loader, "Index:", position, message
  StandardNoColon,   // loader, "Index", position, message
  Faction,           // loader, message
  Structure,         // loader, message, position, "UID:", the UID found there
};

// What distinguishes one table's loader from another's; the texts are the
// table's own log texts.
struct DefinitionTableSpec {
  const char* LoaderName = "";       // "TEthnics.LoadFromFile"
  const char* Extension = "";        // "eth"
  BadUidStyle BadUid = BadUidStyle::Keep;
  const char* BadUidMessage = "Incorrect Value for database object in file";
  const char* LoadedPhrase = "";     // " Ethnics loaded, from "
  const char* FilesPhrase = "";      // " Ethnics files."
  NumberingCheck Numbering = NumberingCheck::Standard;
  const char* NumberingMessage = "";
  // A profiler slot (0..999) that times the load: the count line then ends
  // with the elapsed milliseconds (a decimal number) and "ms". -1: no timing.
  int TimerSlot = -1;
  // When set, an exception raised while a file is read ends the pass without
  // leaving the loader: it is handed here with that file to be logged, and
  // the count line, the sort and the numbering check still follow. Unset,
  // the exception reaches the caller after the count line.
  std::function<void(const std::exception& error, const std::string& file)> OnException;
};

// Reads one file's keys into a record that already carries its UID. The
// parser's cache holds the file when it is called.
using DefinitionReader = std::function<void(TUIDObject& record, const std::string& file)>;

// Loads every file of the folder and its subfolders with the table's
// extension into the table, in the sorted listing's order:
// 1. the UID key (through the parser's cache) decides whether the file is
//    read: a bad UID follows the table's style; a UID already claimed by an
//    earlier file is logged and the file skipped (the first file wins);
// 2. the reader fills the rest of the record;
// 3. the count line, the sort by UID and the numbering check follow.
// Returns the number of definitions loaded.
int32_t LoadDefinitionFolder(TUIDObjectList& table, const std::string& folder, const DefinitionTableSpec& spec,
                             const std::function<std::unique_ptr<TUIDObject>()>& makeRecord,
                             const DefinitionReader& read);

// The record whose UID is the index, for tables numbered 0, 1, 2 ... A
// lookup that finds none, whatever the reason (out of range, or a gap in the
// numbering), gives nothing and logs the table's line: a caller never gets
// another record as if it were the one it asked for.
TUIDObject* GetDefinition(const TUIDObjectList& table, int32_t index, const char* getName, const char* message);

// The typed form of GetDefinition. The record at the position of its UID, the
// usual answer, is found inline: the rules ask a unit's definition millions of
// times a turn.
template <typename TRecord>
TRecord* GetDefinitionAs(const TUIDObjectList& table, int32_t index, const char* getName, const char* message) {
  if (TUIDObject* record = table.Get(index); record && record->UID == index) return static_cast<TRecord*>(record);
  return static_cast<TRecord*>(GetDefinition(table, index, getName, message));
}

}  // namespace tolk
