// The definition-table pattern: one definition per file of a folder, checked, sorted and read-only.
#include "definitions/definition_table.h"

#include <unordered_set>
#include <vector>

#include "core/fields.h"
#include "core/file_parser.h"
#include "core/log.h"
#include "core/uids.h"
#include "platform/files.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Turns a folder of definition files into a table of records, one per file, and looks records up
// by UID. The loader settles each file's UID first, adds the new record to the table and only then
// hands it to the table's reader, so the UID rules are the same for every table. Sorting comes
// after the last file, and the numbering check needs that sorted order because it compares UIDs
// with positions. The lookup profits from the same order: in a table without gaps, position and
// UID are equal.
constexpr int32_t DefinitionTableNoInteger = -2147483648;

int CompareRecordUID(const TUIDObject& a, const TUIDObject& b) { return CompareUID(a, b); }

// Only the first mismatch is reported, since one gap shifts every later position. With UIDs 0, 1,
// 3 the line names position 2 and the loop ends.
void CheckNumbering(const TUIDObjectList& table, const DefinitionTableSpec& spec) {
  for (int32_t i = 0; i < table.Count(); ++i) {
    const int32_t uid = table.Get(i)->UID;
    if (uid == i) continue;
    switch (spec.Numbering) {
      case NumberingCheck::None:
        return;
      case NumberingCheck::Standard:
        WriteLog({spec.LoaderName, "Index:", i, spec.NumberingMessage}, LogCritical);
        break;
      case NumberingCheck::StandardNoColon:
        WriteLog({spec.LoaderName, "Index", i, spec.NumberingMessage}, LogCritical);
        break;
      case NumberingCheck::Faction:
        WriteLog({spec.LoaderName, spec.NumberingMessage}, LogCritical);
        break;
      case NumberingCheck::Structure:
        WriteLog({spec.LoaderName, spec.NumberingMessage, i, "UID:", uid}, LogCritical);
        break;
    }
    return;
  }
}

// The count line is written however the loading ends.
class DefinitionCountLine {
 public:
  DefinitionCountLine(const DefinitionTableSpec& spec, size_t files) : spec_(spec), files_(files) {}
  ~DefinitionCountLine() {
    std::vector<LogValue> values{std::string(spec_.LoaderName) + " ", Loaded, spec_.LoadedPhrase,
                                 static_cast<int64_t>(files_), spec_.FilesPhrase};
    if (spec_.TimerSlot >= 0) {
      // The cast to double comes before the division so that the fraction survives: 2500 gives
      // 2.5.
      values.emplace_back(static_cast<double>(StopTimer(spec_.TimerSlot, "", false)) / 1000.0);
      values.emplace_back("ms");
    }
    WriteLog(values);
  }
  int32_t Loaded = 0;

 private:
  const DefinitionTableSpec& spec_;
  size_t files_;
};

}  // namespace

int32_t LoadDefinitionFolder(TUIDObjectList& table, const std::string& folder, const DefinitionTableSpec& spec,
                             const std::function<std::unique_ptr<TUIDObject>()>& makeRecord,
                             const DefinitionReader& read) {
  if (spec.TimerSlot >= 0) StartTimer(spec.TimerSlot);
  const std::vector<std::string> files =
      platform::ListFilesRecursive(folder, std::string("*.") + spec.Extension);
  // Claimed UIDs, so that the duplicate test costs no scan of the table per file.
  std::unordered_set<int32_t> claimed;
  // Records already in the table count as claimed too, so a folder loaded on top of them cannot
  // silently repeat their UIDs.
  for (const auto& item : table) claimed.insert(item->UID);
  int32_t loaded = 0;
  {
    // The inner scope ends after the sort, so the count line is logged before any numbering line.
    // An exception that leaves the scope still logs it on the way out.
    DefinitionCountLine countLine(spec, files.size());
    const auto loadFile = [&](const std::string& file) {
      int32_t uid = DefinitionTableNoInteger;
      const bool numeric = StrToIntChecked(TFileParser::ReadValue(file, "UID", "", false), uid, DefinitionTableNoInteger);
      if (!numeric) {
        if (spec.BadUid == BadUidStyle::Skip) {
          // One bad file that the table leaves out is no reason to end the program.
          WriteLog({spec.LoaderName, spec.BadUidMessage, file}, LogError);
          return;
        }
        WriteLog({spec.LoaderName, spec.BadUidMessage, file}, FullDebug ? LogError : LogReporting);
      }
      if (claimed.count(uid) != 0 && table.IsRedundant(uid)) return;
      std::unique_ptr<TUIDObject> record = makeRecord();
      record->UID = uid;
      // The reference is taken before the move empties the pointer; the table owns the record from
      // then on. As the record is added and counted before its keys are read, one whose reader
      // throws stays in the table.
      TUIDObject& added = *record;
      table.Add(std::move(record));
      claimed.insert(uid);
      ++countLine.Loaded;
      loaded = countLine.Loaded;
      read(added, file);
    };
    for (const std::string& file : files) {
      try {
        loadFile(file);
      } catch (const std::exception& error) {
        // Without a handler the exception leaves the function, and the sort and numbering check
        // are not reached. With one, the loop stops: a failure in the third of five files leaves
        // the last two unread.
        if (!spec.OnException) throw;
        spec.OnException(error, file);
        break;
      }
    }
    table.Sort(CompareRecordUID);
  }
  CheckNumbering(table, spec);
  return loaded;
}

// With UIDs 0, 1, 3, asking for 3 misses by position and is found by the search, while asking for
// 2 meets UID 3 at that position, is refused and ends in the log line.
TUIDObject* GetDefinition(const TUIDObjectList& table, int32_t index, const char* getName, const char* message) {
  TUIDObject* record = table.Get(index);
  if (record && record->UID == index) return record;
  // A table with a gap in its numbering still finds a record that exists.
  const int32_t found = table.FastFind(index);
  if (found >= 0) return table.Get(found);
  WriteLog({getName, message, index, table.Count() - 1}, LogError);
  return nullptr;
}

}  // namespace tolk
