// Tests of the treaty matrix's text form in the game file.
#include <gtest/gtest.h>

#include "diplomacy/treaty_matrix.h"
#include "support/test_services.h"

namespace tolk {
namespace {

// Pins the text form of the treaty matrix by writing a matrix, reading the line into a second one
// and writing that again, so that a lost key or cell shows as a different line. The tests also fix
// what an empty matrix writes and what becomes of altered reserved text.
TEST(TreatyMatrix, EmptyMatrixLine) {
  TTreatyMatrix matrix;
  EXPECT_EQ(matrix.Serialize(), "[TMILM][TMILM][TMTDB]NULL[TMTDB]");
}

TEST(TreatyMatrix, WrittenLineReadsBackWithItsKeysAndCells) {
  testing::ServiceScope services;
  TTreatyMatrix matrix;
  matrix.AddFaction(1000001);
  matrix.AddFaction(1000002);
  matrix.Matrix.Cell(0, 1)->Add(7);
  matrix.Matrix.Cell(0, 1)->Add(9);
  matrix.Matrix.Cell(1, 1)->Add(3);
  const std::string line = matrix.Serialize();

  TTreatyMatrix read;
  EXPECT_TRUE(read.UnSerialize(line));
  ASSERT_EQ(read.Matrix.Keys().Count(), 2);
  EXPECT_EQ(read.Matrix.Keys().Get(1), 1000002);
  // The pair was filled as (0, 1) and is read here as (1, 0), so the order of the two indexes must
  // not matter.
  ASSERT_NE(read.Matrix.Cell(1, 0), nullptr);
  EXPECT_EQ(read.Matrix.Cell(1, 0)->Count(), 2);
  EXPECT_EQ(read.Matrix.Cell(1, 0)->Get(1), 9);
  EXPECT_EQ(read.Matrix.Cell(1, 1)->Get(0), 3);
  EXPECT_EQ(read.Matrix.Cell(0, 0)->Count(), 0);
  EXPECT_EQ(read.Serialize(), line);
}

TEST(TreatyMatrix, ReservedSectionIsDroppedAndMissingMarksGiveAnEmptyMatrix) {
  testing::ServiceScope services;
  TTreatyMatrix matrix;
  matrix.AddFaction(1000001);
  std::string line = matrix.Serialize();
  line.replace(line.find("NULL"), 4, "anything at all");
  TTreatyMatrix read;
  EXPECT_TRUE(read.UnSerialize(line));
  EXPECT_EQ(read.Matrix.Keys().Count(), 1);
  EXPECT_EQ(read.Serialize(), matrix.Serialize()) << "the reserved section is written as NULL again";

  // The matrix still holds a key from the read before, so the count of 0 proves that a text
  // without marks clears it.
  EXPECT_TRUE(read.UnSerialize("no marks here"));
  EXPECT_EQ(read.Matrix.Keys().Count(), 0);
  EXPECT_EQ(read.Serialize(), "[TMILM][TMILM][TMTDB]NULL[TMTDB]");
}

}  // namespace
}  // namespace tolk
