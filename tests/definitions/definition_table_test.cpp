// Tests of the definition-table pattern: UID checks, the first file winning, sorting, numbering and lookups.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/file_parser.h"
#include "core/log.h"
#include "definitions/definition_table.h"
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLines;

// Drives LoadDefinitionFolder and the lookups over small .smp files written to a temporary folder.
// The fixture builds the loading spec and holds the table; a test writes its files, loads them,
// then compares the table, flattened to text, with the expected records and counts log lines,
// because the loader reports its findings there. The parser and the logger keep state outside the
// fixture, so a test that loads more than once clears the table and resets the logger between
// loads.
struct TSampleDef : TUIDObject {
  TSampleDef() {
    UID = -1;
    Name = "InvalidString";
  }
};

class DefinitionTableTest : public ::testing::Test {
 protected:
  // The body runs after the members below are built, and the destructor's body before they are
  // destroyed, so both resets happen while the test services are in place. Resetting on both sides
  // keeps parser state from passing between tests.
  DefinitionTableTest() { TFileParser::Reset(); }
  ~DefinitionTableTest() override { TFileParser::Reset(); }

  int32_t Load(BadUidStyle style = BadUidStyle::Keep) { return LoadFrom(Temp.Root + "Samples", style); }
  int32_t LoadFrom(const std::string& folder, BadUidStyle style) {
    DefinitionTableSpec spec;
    spec.LoaderName = "TSamples.LoadFromFile";
    spec.Extension = "smp";
    spec.BadUid = style;
    spec.BadUidMessage = style == BadUidStyle::Skip ? "Sample UID is not a numeric in file"
                                                    : "Incorrect Value for database object in file";
    spec.LoadedPhrase = " Samples loaded, from ";
    spec.FilesPhrase = " Samples files.";
    spec.NumberingMessage = "Samples are not numbered from zero";
    // The loader reads the UID itself: the second callback fills in the name alone, and the first
    // supplies a record that already holds its defaults.
    return LoadDefinitionFolder(
        Table, folder, spec, [] { return std::make_unique<TSampleDef>(); },
        [](TUIDObject& record, const std::string& file) {
          record.Name = TFileParser::ReadValue(file, "Name", "InvalidString", true);
        });
  }
  // The UID is passed as text so that a test can also write an unreadable one such as "abc".
  void Sample(const std::string& file, const std::string& uid, const std::string& name) {
    Temp.Write("Samples/" + file, "UID = " + uid + "\r\nName = " + name + "\r\n");
  }
  // Puts order, names and UIDs into one string, so that a single comparison covers all three. The
  // last entry ends in a space too, which expected strings must repeat.
  std::string Names() const {
    std::string names;
    for (const auto& item : Table) names += item->Name + "(" + std::to_string(item->UID) + ") ";
    return names;
  }

  testing::ServiceScope Services;
  testing::TempFolder Temp;
  TUIDObjectList Table;
};

// File names and UIDs run against each other (a.smp holds 2, b.smp holds 1), so the expected order
// can come only from the sort. Sub/c.smp shows that subfolders are read.
TEST_F(DefinitionTableTest, LoadsSortsAndCounts) {
  Sample("b.smp", "1", "Hills");
  Sample("a.smp", "2", "Marsh");
  Sample("Sub/c.smp", "0", "Plain");
  // The extension is not the spec's "smp". Were this file read, the counts below would be 4.
  Temp.Write("Samples/notes.txt", "UID = 3\r\n");
  EXPECT_EQ(Load(), 3);
  EXPECT_EQ(Names(), "Plain(0) Hills(1) Marsh(2) ");
  // The doubled spaces belong to the format: the phrases bring their own leading and trailing
  // spaces, and the logger adds one between values.
  EXPECT_EQ(CountLogLines("3  Samples loaded, from  3  Samples files."), 1);
  EXPECT_EQ(CountLogLines("[Critical ]"), 0);
  EXPECT_EQ(GetDefinition(Table, 1, "TSamples.Get", "Sample UID out of range")->Name, "Hills");
}

TEST_F(DefinitionTableTest, UidChecks) {
  struct Case {
    const char* name;
    std::vector<std::array<const char*, 3>> files;
    BadUidStyle style;
    // The whole table as Names() writes it, so a dropped or misplaced record shows up here.
    std::string names;
    // Critical lines come from the numbering check. In the gap case position 2 holds UID 3, which
    // gives one line; in the duplicate case UIDs 0 and 1 remain after the drop, which gives none.
    int criticals;
  } cases[] = {
      {"duplicate: the first listed file wins",
       {{"a.smp", "0", "First"}, {"b.smp", "0", "Second"}, {"c.smp", "1", "Other"}},
       BadUidStyle::Keep, "First(0) Other(1) ", 0},
      {"gap: one line at the first hole",
       {{"a.smp", "0", "A"}, {"b.smp", "1", "B"}, {"c.smp", "3", "D"}},
       BadUidStyle::Keep, "A(0) B(1) D(3) ", 1},
      {"out of order files sort by UID",
       {{"a.smp", "2", "C"}, {"b.smp", "0", "A"}, {"c.smp", "1", "B"}},
       BadUidStyle::Keep, "A(0) B(1) C(2) ", 0},
      {"keep style: a bad UID stays, first, and fails the numbering",
       {{"a.smp", "abc", "Bad"}}, BadUidStyle::Keep, "Bad(-2147483648) ", 1},
      {"skip style: a bad UID leaves the file out",
       {{"a.smp", "abc", "Bad"}, {"b.smp", "0", "Good"}}, BadUidStyle::Skip, "Good(0) ", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A folder for each case, since files left from the case before would be loaded along with the
    // new ones.
    testing::TempFolder fresh;
    Table.Clear();
    ResetLogger();
    TFileParser::Reset();
    for (const auto& file : c.files) fresh.Write(std::string("Samples/") + file[0],
                                                 std::string("UID = ") + file[1] + "\r\nName = " + file[2] + "\r\n");
    // Goes past Load() because the files are in the case's own folder, not in the fixture's.
    LoadFrom(fresh.Root + "Samples", c.style);
    EXPECT_EQ(Names(), c.names);
    EXPECT_EQ(CountLogLines("[Critical ]"), c.criticals);
  }
}

TEST_F(DefinitionTableTest, GapMessageNamesThePosition) {
  Sample("a.smp", "0", "A");
  Sample("b.smp", "1", "B");
  Sample("c.smp", "3", "D");
  Load();
  // The index is the position where the check failed: UIDs 0, 1, 3 stand at positions 0, 1, 2, and
  // position 2 is the first that does not hold its own number.
  EXPECT_EQ(CountLogLines("Index: 2 Samples are not numbered from zero"), 1);
  // A lookup never hands back another record as if it were the one asked for.
  EXPECT_EQ(GetDefinition(Table, 2, "TSamples.Get", "Sample UID out of range"), nullptr);
  // Index 3 lies past the last position, 2, yet the record with UID 3 is found, so the lookup goes
  // by UID and not by position alone.
  EXPECT_EQ(GetDefinition(Table, 3, "TSamples.Get", "Sample UID out of range")->Name, "D");
}

TEST_F(DefinitionTableTest, TheTypedLookupAnswersAsTheUntypedOneAroundAGap) {
  // Positions 0 and 1 hold their UIDs; position 2 holds UID 3, which only the search finds.
  Sample("a.smp", "0", "A");
  Sample("b.smp", "1", "B");
  Sample("c.smp", "3", "D");
  Load();
  const struct {
    int32_t Index;
    const char* Name;  // nullptr: nothing, with the table's line
  } cases[] = {{0, "A"}, {1, "B"}, {2, nullptr}, {3, "D"}, {4, nullptr}, {-1, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Index);
    // The log is not reset between cases, so lines are counted as a difference from this starting
    // value.
    const int before = CountLogLines("Sample UID out of range");
    const TSampleDef* typed = GetDefinitionAs<TSampleDef>(Table, c.Index, "TSamples.Get", "Sample UID out of range");
    const int typedLines = CountLogLines("Sample UID out of range") - before;
    const TUIDObject* untyped = GetDefinition(Table, c.Index, "TSamples.Get", "Sample UID out of range");
    EXPECT_EQ(typed, untyped);
    // The second lookup must log exactly as much as the first. For index 2 each adds one line, 2
    // in all; for index 3 neither adds any.
    EXPECT_EQ(CountLogLines("Sample UID out of range") - before, 2 * typedLines);
    if (c.Name) {
      ASSERT_NE(typed, nullptr);
      EXPECT_EQ(typed->Name, c.Name);
      EXPECT_EQ(typedLines, 0);
    } else {
      EXPECT_EQ(typed, nullptr);
      EXPECT_EQ(typedLines, 1);
    }
  }
}

TEST_F(DefinitionTableTest, LookupsOutsideTheTableGiveNothing) {
  Sample("a.smp", "0", "A");
  Load();
  // The values are just outside a one-record table on both sides, then the two ends of the integer
  // range. The lowest is written as a subtraction because 2147483648 does not fit an int literal.
  for (int32_t index : {-1, 1, 2147483647, -2147483647 - 1})
    EXPECT_EQ(GetDefinition(Table, index, "TSamples.Get", "Sample UID out of range"), nullptr) << index;
  // One line for each of the four indexes. It is counted before the lookup in the empty table,
  // which is therefore not part of the 4.
  EXPECT_EQ(CountLogLines("Sample UID out of range"), 4);
  TUIDObjectList empty;
  EXPECT_EQ(GetDefinition(empty, 0, "TSamples.Get", "Sample UID out of range"), nullptr);
}

// Nothing is written under Samples, so the load has no file to read. It still logs its count line.
TEST_F(DefinitionTableTest, EmptyFolderGivesAnEmptyTable) {
  EXPECT_EQ(Load(), 0);
  EXPECT_EQ(Table.Count(), 0);
  EXPECT_EQ(CountLogLines("0  Samples loaded, from  0  Samples files."), 1);
}

// A timed table ends its count line with the milliseconds; a guarded one
// logs an exception through its handler, stops reading, and still sorts and
// checks what it read; an unguarded one lets the exception through.
TEST_F(DefinitionTableTest, TimingAndExceptionGuard) {
  Sample("a.smp", "1", "B");
  Sample("b.smp", "0", "A");
  Sample("c.smp", "2", "Boom");
  Sample("d.smp", "3", "Never");
  DefinitionTableSpec spec;
  spec.LoaderName = "TSamples.LoadFromFile";
  spec.Extension = "smp";
  spec.LoadedPhrase = " Samples loaded, from ";
  spec.FilesPhrase = " files, in";
  spec.NumberingMessage = "Samples are not numbered from zero";
  // A slot number turns timing on; the second run sets -1, and the milliseconds disappear from the
  // line.
  spec.TimerSlot = 450;
  std::string caught;
  spec.OnException = [&](const std::exception& error, const std::string& file) {
    // The last five characters are the bare file name, "c.smp", which leaves out the temporary
    // folder's changing path.
    caught = std::string(error.what()) + " in " + file.substr(file.size() - 5);
  };
  InitProfiler();
  // Each file takes 1.2505 s of the test clock.
  const auto read = [this](TUIDObject& record, const std::string& file) {
    // The clock moves before the exception can be thrown, so c.smp counts towards the time: 3
    // files at 1250.5 ms give the 3751.5 ms expected below, and d.smp adds nothing because it is
    // never read.
    Services.Clock.CounterValue += 1250500;
    record.Name = TFileParser::ReadValue(file, "Name", "", false);
    // Thrown after the name is set, so the record that stays in the table can be recognised as
    // "Boom".
    if (record.Name == "Boom") throw std::runtime_error("unreadable");
  };
  const auto make = [] { return std::make_unique<TSampleDef>(); };
  // The record whose reading failed is counted among the 3. The 4 in the log line is the number of
  // files listed, d.smp included.
  EXPECT_EQ(LoadDefinitionFolder(Table, Temp.Root + "Samples", spec, make, read), 3);
  EXPECT_EQ(caught, "unreadable in c.smp");
  EXPECT_EQ(Names(), "A(0) B(1) Boom(2) ");
  EXPECT_EQ(CountLogLines("3  Samples loaded, from  4  files, in 3751.5 ms"), 1);
  EXPECT_EQ(CountLogLines("[Critical ]"), 0);

  Table.Clear();
  ResetLogger();
  // With no handler the same exception must reach the caller. The files are unchanged, so the
  // difference comes from the spec alone.
  spec.OnException = nullptr;
  spec.TimerSlot = -1;
  EXPECT_THROW(LoadDefinitionFolder(Table, Temp.Root + "Samples", spec, make, read), std::runtime_error);
  // The count line is written even though the exception leaves the loader, again with 3 records
  // out of 4 files.
  EXPECT_EQ(CountLogLines("3  Samples loaded, from  4  files, in"), 1);
  EXPECT_EQ(CountLogLines(" ms"), 0);
}

}  // namespace
}  // namespace tolk
