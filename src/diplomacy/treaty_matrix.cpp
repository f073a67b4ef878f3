// The treaty matrix: its rows and its text form in the game file.
#include "diplomacy/treaty_matrix.h"

#include <exception>

#include "core/log.h"

namespace tolk {

namespace {

constexpr std::string_view MatrixMark = "[TMILM]";
constexpr std::string_view ReservedMark = "[TMTDB]";

// The text between the first and the second occurrence of mark; empty when
// there are fewer than two.
std::string_view Between(std::string_view text, std::string_view mark) {
  const size_t first = text.find(mark);
  if (first == std::string_view::npos) return {};
  const size_t start = first + mark.size();
  const size_t second = text.find(mark, start);
  if (second == std::string_view::npos) return {};
  return text.substr(start, second - start);
}

}  // namespace

void TTreatyMatrix::AddFaction(int32_t uid) {
  try {
    Matrix.AddColumn(uid);
  } catch (const std::exception& error) {
    WriteLog({"TTreatyMatrix.AddFaction", "Exception caught:", error.what()}, LogCritical);
  }
}

std::string TTreatyMatrix::Serialize() const {
  std::string text(MatrixMark);
  text += Matrix.Serialize();
  text += MatrixMark;
  text += ReservedMark;
  text += "NULL";
  text += ReservedMark;
  return text;
}

bool TTreatyMatrix::UnSerialize(std::string_view text) {
  // The reserved section after the matrix holds nothing the game reads.
  Matrix.Unserialize(Between(text, MatrixMark));
  return true;
}

}  // namespace tolk
