// Tests of the symmetric matrices: cells in either order, keys by UID, text forms and the repair of damaged texts.
#include "core/sym_matrix.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/log.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLines;
using SymMatrixInts = std::vector<int32_t>;

SymMatrixInts SymMatrixValuesOf(const TIntegerList& list) { return SymMatrixInts(list.begin(), list.end()); }

// Error lines (never critical ones) from source that carry the message.
int ErrorLines(std::string_view source, std::string_view message) {
  // The three parts are searched independently within one line, so a line counts at most once. A
  // source also matches longer names that begin with it: "TIntSymMatrix.GetValue" is found in
  // "TIntSymMatrix.GetValueByUID" too.
  int found = 0;
  for (const auto& buffer : LogBuffers)
    for (const auto& line : buffer)
      if (line.find("[Error    ]") != std::string::npos && line.find(source) != std::string::npos &&
          line.find(message) != std::string::npos)
        ++found;
  return found;
}

// Counts lines of every level. Zero shows that a call was silent; a total equal to the expected
// error lines shows that nothing else was logged.
int SymMatrixPendingLogLines() {
  int lines = 0;
  for (const auto& buffer : LogBuffers) lines += static_cast<int>(buffer.size());
  return lines;
}

// Keys 5 and 9 with (5,5) = 1, (9,5) = 2 and (9,9) = 3.
TIntSymMatrix SmallMatrix() {
  TIntSymMatrix matrix;
  matrix.AddColumn(5, 0);
  matrix.AddColumn(9, 0);
  // Both keys must be in place first, because SetValueByUID refuses a UID it does not know. The
  // value comes before the two UIDs.
  matrix.SetValueByUID(1, 5, 5);
  matrix.SetValueByUID(2, 9, 5);
  matrix.SetValueByUID(3, 9, 9);
  return matrix;
}

class SymMatrixTest : public ::testing::Test {
 protected:
  // Built anew for each test. Tests of failing input read its Termination.Requests to check that a
  // logged error does not ask the program to stop.
  testing::ServiceScope services;
};

TEST_F(SymMatrixTest, SerializeWritesKeysThenTheLowerTriangle) {
  EXPECT_EQ(TIntSymMatrix().Serialize(), "");
  // Each key and cell is followed by "|", the key list and each row by "&". Row i holds i + 1
  // cells, so two keys give one cell and then two.
  EXPECT_EQ(SmallMatrix().Serialize(), "5|9|&1|&2|3|&");
  TIntSymMatrix filled;
  filled.AddColumn(-4, 7);
  filled.AddColumn(2147483647, 7);
  filled.AddColumn(0, -1);
  // Every new cell takes the new column's init, the older ones keep theirs.
  EXPECT_EQ(filled.Serialize(), "-4|2147483647|0|&7|&7|7|&-1|-1|-1|&");
  EXPECT_EQ(SymMatrixPendingLogLines(), 0);
}

TEST_F(SymMatrixTest, TextsRoundTripByteForByte) {
  std::string large;
  {
    // Keys in no particular order, cells all different.
    TIntSymMatrix matrix;
    // 7919 and 1000 share no factor, so 120 consecutive k give 120 different keys, from -500 to
    // 499. A repeated key would be dropped and leave fewer rows than the loops below fill.
    for (int32_t k = 0; k < 120; ++k) matrix.AddColumn((k * 7919) % 1000 - 500, k);
    // 37 and 1000 share no factor and j stays below 1000, so no two pairs (i, j) give the same
    // value and a cell read into the wrong place changes the text.
    for (int32_t i = 0; i < 120; ++i)
      for (int32_t j = 0; j <= i; ++j) matrix.SetValue(i * 1000 - j * 37, i, j);
    large = matrix.Serialize();
  }
  const std::string texts[] = {"",
                               "5|&7|&",
                               "5|9|&1|&2|3|&",
                               "5|9|&",  // keys without rows
                               "-2147483648|2147483647|0|&-1|&2147483647|-2147483648|&0|0|0|&",
                               large};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 60));
    TIntSymMatrix matrix;
    matrix.AddColumn(77, 1);  // reading starts from a clear matrix
    matrix.Unserialize(text);
    EXPECT_TRUE(matrix.IsValidShape());
    EXPECT_EQ(matrix.Serialize(), text);
  }
  EXPECT_EQ(SymMatrixPendingLogLines(), 0);
}

TEST_F(SymMatrixTest, CellsAreTheSameInEitherOrder) {
  TIntSymMatrix matrix;
  for (int32_t uid : {10, 20, 30}) matrix.AddColumn(uid, 0);
  // (2, 0) and (0, 2) are one cell: what is written in one order is read in both, and a later
  // write in the other order replaces it.
  matrix.SetValue(42, 2, 0);
  EXPECT_EQ(matrix.GetValue(0, 2), 42);
  EXPECT_EQ(matrix.GetValue(2, 0), 42);
  matrix.SetValue(43, 0, 2);
  EXPECT_EQ(matrix.GetValue(2, 0), 43);
  EXPECT_EQ(matrix.GetValueByUID(10, 30, -1), 43);
  EXPECT_EQ(matrix.GetValueByUID(30, 10, -1), 43);
  EXPECT_TRUE(matrix.SetValueByUID(8, 20, 30));
  EXPECT_EQ(matrix.GetValue(1, 2), 8);
  EXPECT_EQ(matrix.GetValue(2, 1), 8);
  // The rest is untouched.
  EXPECT_EQ(matrix.Serialize(), "10|20|30|&0|&0|0|&43|8|0|&");
  EXPECT_EQ(SymMatrixPendingLogLines(), 0);
}

TEST_F(SymMatrixTest, BadIndexesAreLoggedAndChangeNothing) {
  TIntSymMatrix matrix = SmallMatrix();
  // With two keys the valid indexes are 0 and 1, so 2 is the first one past the end. Either side
  // alone is enough to fail, and the last pair fails on both at the ends of the 32-bit range.
  const std::pair<int32_t, int32_t> bad[] = {{-1, 0}, {0, -1}, {2, 0}, {0, 2}, {INT32_MIN, INT32_MAX}};
  for (const auto& [i, j] : bad) {
    SCOPED_TRACE(std::to_string(i) + "," + std::to_string(j));
    ResetLogger();
    EXPECT_EQ(matrix.GetValue(i, j), TIntSymMatrix::Failure);
    EXPECT_EQ(ErrorLines("TIntSymMatrix.GetValue", "List index out of bounds"), 1);
    matrix.SetValue(99, i, j);
    EXPECT_EQ(ErrorLines("TIntSymMatrix.SetValue", "List index out of bounds"), 1);
    EXPECT_EQ(matrix.Serialize(), "5|9|&1|&2|3|&");
  }
  EXPECT_EQ(services.Termination.Requests, 0);
}

TEST_F(SymMatrixTest, UnknownUIDsGiveTheDefaultWithoutALogLine) {
  TIntSymMatrix matrix = SmallMatrix();
  // One unknown UID is enough, on either side, to get the caller's default back. When both are
  // known the default plays no part.
  EXPECT_EQ(matrix.GetValueByUID(5, 6, -7), -7);
  EXPECT_EQ(matrix.GetValueByUID(6, 5, -7), -7);
  EXPECT_EQ(matrix.GetValueByUID(9, 5, -7), 2);
  EXPECT_FALSE(matrix.SetValueByUID(50, 5, 6));
  EXPECT_FALSE(matrix.SetValueByUID(50, 6, 6));
  EXPECT_EQ(matrix.Serialize(), "5|9|&1|&2|3|&");
  EXPECT_EQ(SymMatrixPendingLogLines(), 0);
  EXPECT_EQ(TIntSymMatrix().GetValueByUID(1, 1, 12), 12);
}

TEST_F(SymMatrixTest, AddColumnOfAKeyAlreadyPresent) {
  struct Case {
    bool allowDuplicates, reportDuplicates;
    const char* expected;
    int logged;
  };
  // A rejected duplicate leaves the matrix as it was, and ReportDuplicates only decides about the
  // log line. An allowed one becomes a third row filled with the init 4, and nothing is logged
  // even with reporting on.
  const Case cases[] = {
      {false, true, "5|9|&1|&2|3|&", 1},
      {false, false, "5|9|&1|&2|3|&", 0},
      {true, true, "5|9|5|&1|&2|3|&4|4|4|&", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    ResetLogger();
    TIntSymMatrix matrix = SmallMatrix();
    matrix.AllowDuplicates = c.allowDuplicates;
    matrix.ReportDuplicates = c.reportDuplicates;
    matrix.AddColumn(5, 4);
    EXPECT_EQ(matrix.Serialize(), c.expected);
    EXPECT_EQ(ErrorLines("TIntSymMatrix.AddColumn", "Unexpected duplicate of UID."), c.logged);
    EXPECT_EQ(SymMatrixPendingLogLines(), c.logged);
    // The first row of the UID is the one found.
    EXPECT_EQ(matrix.IndexOf(5), 0);
    // In the allowed case UID 5 also stands at index 2 with 4 on its diagonal, yet the lookup
    // answers with the 1 of index 0.
    EXPECT_EQ(matrix.GetValueByUID(5, 5, -1), 1);
  }
  EXPECT_EQ(services.Termination.Requests, 0);
}

TEST_F(SymMatrixTest, UIDsAreFoundAmongManyKeysInAnyOrder) {
  TIntSymMatrix matrix;
  std::vector<int32_t> uids;
  // 35761 is prime to 100000, so the 2000 UIDs are all different.
  for (int64_t k = 0; k < 2000; ++k) uids.push_back(static_cast<int32_t>(k * 35761 % 100000) - 50000);
  for (int32_t uid : uids) matrix.AddColumn(uid, 0);
  ASSERT_EQ(matrix.Keys().Count(), 2000);
  // A fatal check, so that a broken index reports one failure rather than up to 2000. The index of
  // a UID is the order in which it was added, not its sorted place.
  for (size_t k = 0; k < uids.size(); ++k) ASSERT_EQ(matrix.IndexOf(uids[k]), static_cast<int32_t>(k));
  // The generated UIDs run from -50000 to 49999, so both of these are absent.
  EXPECT_EQ(matrix.IndexOf(50001), -1);
  EXPECT_EQ(matrix.IndexOf(INT32_MIN), -1);
  matrix.SetValueByUID(31, uids[1999], uids[17]);
  EXPECT_EQ(matrix.GetValue(17, 1999), 31);

  // Read back from its text, the index is rebuilt.
  TIntSymMatrix copy;
  copy.Unserialize(matrix.Serialize());
  for (size_t k = 0; k < uids.size(); k += 97) ASSERT_EQ(copy.IndexOf(uids[k]), static_cast<int32_t>(k));
  EXPECT_EQ(copy.GetValueByUID(uids[17], uids[1999], 0), 31);
  EXPECT_EQ(SymMatrixPendingLogLines(), 0);
}

TEST_F(SymMatrixTest, DamagedTextsAreRepairedAndLoggedAsErrors) {
  struct Case {
    const char* text;
    const char* repaired;
    // Expected numbers of log lines, by message. A text gives at most one shape line in these
    // cases, however many of its rows are wrong.
    int shapeLines, unknownLines, duplicateLines, warnings;
  };
  // Keys and rows are matched by position, so a dropped key takes its row and its column with it.
  // In "5|5|9|" the second 5 is index 1: row {2, 3} goes, and row {4, 5, 6} loses its middle cell
  // and becomes {4, 6}. In "5|9|&&2|3|&" the row {2, 3} moves up to key 5 and is cut to {2}, and
  // key 9 goes because no row is left for it.
  const Case cases[] = {
      {"NULL", "", 0, 0, 0, 0},
      {"5|9|", "5|9|&", 0, 0, 0, 0},  // keys without the closing "&"
      {"5|9|5|&1|&2|3|&4|5|6|&", "5|9|&1|&2|3|&", 0, 0, 1, 0},
      {"5|5|9|&1|&2|3|&4|5|6|&", "5|9|&1|&4|6|&", 0, 0, 1, 0},
      {"5|5|9|&", "5|9|&", 0, 0, 1, 0},
      {"5|9|&1|&2|&", "5|&1|&", 1, 0, 0, 0},          // short row: its key goes
      {"5|9|&1|&", "5|&1|&", 1, 0, 0, 0},              // missing row
      {"5|9|&&2|3|&", "5|&2|&", 1, 0, 0, 0},  // rows are word fields: the empty one is skipped, the rows shift
      {"5|&1|&2|3|&", "5|&1|&", 1, 0, 0, 0},           // a row past the last key
      {"5|9|&1|&2|3|&&&", "5|9|&1|&2|3|&", 1, 0, 0, 0},
      {"5|9|&1|7|&2|3|&", "5|9|&1|&2|3|&", 1, 0, 0, 0},  // a cell past the row's end
      {"5|x|9|&1|&2|3|&4|5|6|&", "5|9|&1|&4|6|&", 0, 1, 0, 0},
      {"junk", "", 0, 1, 0, 0},
      {"5|2-3|&1|&2|3|&", "5|&1|&", 0, 1, 0, 0},
      {"5|99999999999|&", "5|&", 0, 1, 0, 0},
      {"5|9|&1|&2|x|&", "5|9|&1|&2|0|&", 0, 0, 0, 0},  // the integer lists read a junk cell as 0
      {"5|9|&1|&2|2-3|&", "5|&1|&", 1, 0, 0, 1},      // and stop at a malformed one
      {"&&&&", "", 1, 0, 0, 0},
      {"&", "", 0, 0, 0, 0},
      {"|||&|&", "", 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ResetLogger();
    TIntSymMatrix matrix;
    matrix.Unserialize(c.text);
    EXPECT_TRUE(matrix.IsValidShape());
    const std::string first = matrix.Serialize();
    EXPECT_EQ(first, c.repaired);
    EXPECT_EQ(ErrorLines("TIntSymMatrix.Unserialize", "Invalid matrix shape."), c.shapeLines);
    EXPECT_EQ(ErrorLines("TIntSymMatrix.Unserialize", "Unknown UID ignored:"), c.unknownLines);
    EXPECT_EQ(ErrorLines("TIntSymMatrix.Unserialize", "Unexpected duplicate of UID."), c.duplicateLines);
    EXPECT_EQ(CountLogLines("[Warning  ]"), c.warnings);
    EXPECT_EQ(SymMatrixPendingLogLines(), c.shapeLines + c.unknownLines + c.duplicateLines + c.warnings);

    // What was repaired reads back as it is, quietly.
    ResetLogger();
    TIntSymMatrix again;
    again.Unserialize(first);
    EXPECT_EQ(again.Serialize(), first);
    EXPECT_EQ(SymMatrixPendingLogLines(), 0);
  }
  EXPECT_EQ(services.Termination.Requests, 0);
}

TEST_F(SymMatrixTest, RepairedMatrixAnswersByUID) {
  TIntSymMatrix matrix;
  // Indexes 1 and 3 are dropped, the junk key and the second 5. Their rows go, and the row of 9
  // shrinks from {4, 5, 6} to {4, 6}. UID 9 must then be found at its new index 1, not at 2.
  matrix.Unserialize("5|x|9|5|&1|&2|3|&4|5|6|&7|8|9|10|&");
  EXPECT_EQ(matrix.Serialize(), "5|9|&1|&4|6|&");
  EXPECT_EQ(matrix.GetValueByUID(9, 5, -1), 4);
  EXPECT_EQ(matrix.GetValueByUID(9, 9, -1), 6);
  EXPECT_EQ(matrix.IndexOf(0), -1);  // the junk key did not become UID 0
}

TEST_F(SymMatrixTest, DuplicatesAllowedAreReadBack) {
  TIntSymMatrix matrix;
  matrix.AllowDuplicates = true;
  // Reading clears the keys and cells but keeps the flag, which has to be set before the text is
  // read.
  matrix.Unserialize("5|5|&1|&2|3|&");
  EXPECT_EQ(matrix.Serialize(), "5|5|&1|&2|3|&");
  EXPECT_EQ(matrix.IndexOf(5), 0);
  EXPECT_EQ(SymMatrixPendingLogLines(), 0);

  TIntSymMatrix quiet;
  // AllowDuplicates stays off here, so the second 5 still goes with its row {2, 3}; only the log
  // line is held back.
  quiet.ReportDuplicates = false;
  quiet.Unserialize("5|5|&1|&2|3|&");
  EXPECT_EQ(quiet.Serialize(), "5|&1|&");
  EXPECT_EQ(SymMatrixPendingLogLines(), 0);
}

TEST_F(SymMatrixTest, KeysWithoutRows) {
  TIntSymMatrix matrix;
  matrix.Unserialize("5|9|&");
  // No rows at all is a valid shape, unlike keys with only some of their rows, which are repaired
  // with a shape error.
  EXPECT_TRUE(matrix.IsValidShape());
  EXPECT_EQ(matrix.RowCount(), 0);
  EXPECT_EQ(SymMatrixValuesOf(matrix.Keys()), (SymMatrixInts{5, 9}));
  EXPECT_EQ(SymMatrixPendingLogLines(), 0);

  // There is no cell to read or set yet: no success is claimed.
  EXPECT_EQ(matrix.GetValueByUID(5, 9, -1), TIntSymMatrix::Failure);
  // Both UIDs are known, so this is not the silent unknown-UID case: the call gets as far as the
  // cell, finds no row and leaves a log line.
  EXPECT_FALSE(matrix.SetValueByUID(1, 5, 9));
  EXPECT_EQ(CountLogLines("TIntSymMatrix.GetValue"), 1);
  EXPECT_EQ(CountLogLines("TIntSymMatrix.SetValue"), 1);

  // A new column gives the earlier keys rows of its own init.
  ResetLogger();
  // All three rows are made here with the init 4, of one, two and three cells. Filling in the
  // missing rows is logged as one shape error, although the matrix counted as valid before.
  matrix.AddColumn(12, 4);
  EXPECT_TRUE(matrix.IsValidShape());
  EXPECT_EQ(matrix.Serialize(), "5|9|12|&4|&4|4|&4|4|4|&");
  EXPECT_EQ(ErrorLines("TIntSymMatrix.AddColumn", "Invalid matrix shape."), 1);
  EXPECT_TRUE(matrix.SetValueByUID(1, 5, 9));
  EXPECT_EQ(matrix.GetValueByUID(9, 5, -1), 1);
  EXPECT_EQ(services.Termination.Requests, 0);
}

TEST_F(SymMatrixTest, ClearEmptiesEverything) {
  TIntSymMatrix matrix = SmallMatrix();
  matrix.Clear();
  EXPECT_EQ(matrix.Serialize(), "");
  EXPECT_EQ(matrix.Keys().Count(), 0);
  // The lookup by UID must be emptied with the keys. If 5 were still found, adding it again below
  // could be taken for a duplicate.
  EXPECT_EQ(matrix.IndexOf(5), -1);
  matrix.AddColumn(5, 2);
  EXPECT_EQ(matrix.Serialize(), "5|&2|&");
  EXPECT_EQ(SymMatrixPendingLogLines(), 0);
}

// ---- TIntListSymMatrix ----

const std::string S = "\xA7";

TEST_F(SymMatrixTest, ListMatrixOfOneKeyWithAnEmptyCell) {
  TIntListSymMatrix matrix;
  matrix.AddColumn(5);
  // In this format S closes the key list and each row, and "&" closes each cell, so an empty cell
  // still shows as a lone "&".
  EXPECT_EQ(matrix.Serialize(), "5|" + S + "&" + S);
  TIntListSymMatrix read;
  read.Unserialize("5|" + S + "&" + S);
  // These checks are fatal because Cell returns null for a cell that does not exist, and the
  // result is dereferenced next.
  ASSERT_EQ(read.RowCount(), 1);
  ASSERT_NE(read.Cell(0, 0), nullptr);
  EXPECT_EQ(read.Cell(0, 0)->Count(), 0);
  EXPECT_EQ(SymMatrixPendingLogLines(), 0);
}

TEST_F(SymMatrixTest, ListMatrixCellsAreSharedByBothOrders) {
  TIntListSymMatrix matrix;
  for (int32_t uid : {3, 1, 2}) matrix.AddColumn(uid);
  ASSERT_NE(matrix.Cell(2, 0), nullptr);
  // Both orders return the same pointer, so the 7 and the 8 added below through different orders
  // end up in one list, in the order they were added.
  EXPECT_EQ(matrix.Cell(2, 0), matrix.Cell(0, 2));
  matrix.Cell(0, 2)->Add(7);
  matrix.Cell(2, 0)->Add(8);
  matrix.Cell(matrix.IndexOf(1), matrix.IndexOf(1))->Add(-1);
  EXPECT_EQ(SymMatrixValuesOf(*matrix.Cell(2, 0)), (SymMatrixInts{7, 8}));
  EXPECT_EQ(matrix.Serialize(), "3|1|2|" + S + "&" + S + "&-1|&" + S + "7|8|&&&" + S);
  EXPECT_EQ(SymMatrixPendingLogLines(), 0);

  EXPECT_EQ(matrix.Cell(3, 0), nullptr);
  EXPECT_EQ(matrix.Cell(0, -1), nullptr);
  EXPECT_EQ(ErrorLines("TIntListSymMatrix.Cell", "List index out of bounds"), 2);
}

TEST_F(SymMatrixTest, ListMatrixTextsRoundTrip) {
  const std::string texts[] = {
      "",
      "5|" + S + "&" + S,
      "5|" + S,  // keys without rows
      "5|9|" + S + "1|2|&" + S + "&3|&" + S,
      "-1|2147483647|0|" + S + "-2147483648|&" + S + "&&" + S + "1|&2|&3|4|5|&" + S,
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    TIntListSymMatrix matrix;
    matrix.AddColumn(77);
    matrix.Unserialize(text);
    EXPECT_TRUE(matrix.IsValidShape());
    EXPECT_EQ(matrix.Serialize(), text);
  }
  EXPECT_EQ(SymMatrixPendingLogLines(), 0);
}

TEST_F(SymMatrixTest, ListMatrixDamagedTextsAreRepaired) {
  struct Case {
    std::string text, repaired;
    int shapeLines, unknownLines, duplicateLines;
  };
  // In "x|5|" the key at index 0 goes with row {1} and with the first cell of the next row, so 5
  // keeps only the 3. Separators alone read as an empty matrix without a log line, whereas "&&&&"
  // gives a shape error in the integer matrix.
  const Case cases[] = {
      {"NULL", "", 0, 0, 0},
      {"5|5|" + S + "1|&" + S + "2|&3|&" + S, "5|" + S + "1|&" + S, 0, 0, 1},
      {"5|9|" + S + "&" + S + "&" + S, "5|" + S + "&" + S, 1, 0, 0},        // short row
      {"5|9|" + S + "1|&" + S, "5|" + S + "1|&" + S, 1, 0, 0},              // missing row
      {"5|" + S + "&&" + S, "5|" + S + "&" + S, 1, 0, 0},                   // a cell past the row's end
      {"5|" + S + "1|&" + S + "2|&3|&" + S, "5|" + S + "1|&" + S, 1, 0, 0},  // a row past the last key
      {"x|5|" + S + "1|&" + S + "2|&3|&" + S, "5|" + S + "3|&" + S, 0, 1, 0},
      {S + S + S, "", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ResetLogger();
    TIntListSymMatrix matrix;
    matrix.Unserialize(c.text);
    EXPECT_TRUE(matrix.IsValidShape());
    const std::string first = matrix.Serialize();
    EXPECT_EQ(first, c.repaired);
    EXPECT_EQ(ErrorLines("TIntListSymMatrix.Unserialize", "Invalid matrix shape."), c.shapeLines);
    EXPECT_EQ(ErrorLines("TIntListSymMatrix.Unserialize", "Unknown UID ignored:"), c.unknownLines);
    EXPECT_EQ(ErrorLines("TIntListSymMatrix.Unserialize", "Unexpected duplicate of UID."), c.duplicateLines);
    EXPECT_EQ(SymMatrixPendingLogLines(), c.shapeLines + c.unknownLines + c.duplicateLines);

    ResetLogger();
    TIntListSymMatrix again;
    again.Unserialize(first);
    EXPECT_EQ(again.Serialize(), first);
    EXPECT_EQ(SymMatrixPendingLogLines(), 0);
  }
  EXPECT_EQ(services.Termination.Requests, 0);
}

TEST_F(SymMatrixTest, ListMatrixAddColumnDoesNotCheckDuplicatesButTheReaderDrops) {
  TIntListSymMatrix matrix;
  matrix.AddColumn(5);
  // Both keys stay, each with a row of its own. Only when the written text is read back is the
  // second 5 dropped with its row and logged.
  matrix.AddColumn(5);
  EXPECT_EQ(matrix.Keys().Count(), 2);
  EXPECT_EQ(matrix.IndexOf(5), 0);
  EXPECT_EQ(SymMatrixPendingLogLines(), 0);

  TIntListSymMatrix read;
  read.Unserialize(matrix.Serialize());
  EXPECT_EQ(read.Serialize(), "5|" + S + "&" + S);
  EXPECT_EQ(CountLogLines("Unexpected duplicate of UID. 5"), 1);
}

TEST_F(SymMatrixTest, ListMatrixKeysWithoutRowsGetRowsWhenAColumnIsAdded) {
  TIntListSymMatrix matrix;
  matrix.Unserialize("5|9|" + S);
  EXPECT_EQ(matrix.RowCount(), 0);
  EXPECT_EQ(matrix.Cell(0, 0), nullptr);
  // Drops whatever the read of the missing cell logged, so that only AddColumn's line is counted.
  ResetLogger();
  matrix.AddColumn(12);
  EXPECT_TRUE(matrix.IsValidShape());
  EXPECT_EQ(matrix.RowCount(), 3);
  EXPECT_EQ(matrix.Serialize(), "5|9|12|" + S + "&" + S + "&&" + S + "&&&" + S);
  EXPECT_EQ(CountLogLines("TIntListSymMatrix.AddColumn"), 1);
}

}  // namespace
}  // namespace tolk
