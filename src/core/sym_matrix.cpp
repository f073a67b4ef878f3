// Square symmetric matrices keyed by UID: cells, by-UID access, text forms and the repair of damaged texts.
#include "core/sym_matrix.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <set>

#include "core/fields.h"
#include "core/log.h"

namespace tolk {

namespace {

constexpr char CellSeparator = '|';
constexpr char RowSeparator = '&';
constexpr char ListRowSeparator = '\xA7';

// The fields of s at d in exact mode, up to limit of them; *more is set when
// s has further fields. Exact mode is what FieldCount counts: every
// separator ends a field and one at the very end opens no further field.
std::vector<std::string_view> ExactFields(std::string_view s, char d, size_t limit, bool* more) {
  std::vector<std::string_view> fields;
  *more = false;
  size_t start = 0;
  while (start < s.size()) {
    if (fields.size() >= limit) {
      *more = true;
      break;
    }
    size_t end = s.find(d, start);
    if (end == std::string_view::npos) end = s.size();
    fields.push_back(s.substr(start, end - start));
    start = end + 1;
  }
  return fields;
}

std::vector<int32_t> ReadIntegers(std::string_view text) {
  TIntegerList list;
  list.Unserialize(text, true, CellSeparator);
  return std::vector<int32_t>(list.begin(), list.end());
}

std::string_view TrimBlanks(std::string_view s) {
  size_t first = 0, last = s.size();
  while (first < last && static_cast<unsigned char>(s[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(s[last - 1]) <= ' ') --last;
  return s.substr(first, last - first);
}

// Keys and rows as a text gave them, before their repair. rows[i] belongs to
// keys[i]; rows beyond the keys are never read, surplusRows says there were.
template <typename Cell>
struct ReadMatrix {
  std::vector<int32_t> keys;
  // False for a key that is no UID; it keeps its place so that the rows
  // still line up with the keys.
  std::vector<bool> known;
  std::string firstUnknown;
  bool hasRows = false;
  bool surplusRows = false;
  std::vector<std::vector<Cell>> rows;
};

// The keys field, in word mode at "|". A key is read as the integer lists
// read their values, except that a field which is no integer is not taken
// as the UID 0 (which would pair that row with no real object): it is kept
// as unknown, to be dropped with its row and column.
template <typename Cell>
void ReadKeys(std::string_view field, ReadMatrix<Cell>& read) {
  for (std::string_view word : WordFields(field, CellSeparator, SIZE_MAX)) {
    const std::string_view text = TrimBlanks(word);
    int32_t uid = 0;
    const bool digitsOnly = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
      return (c >= '0' && c <= '9') || c == '-';
    });
    const bool known = digitsOnly && TryParseInteger(text, uid);
    if (!known && read.firstUnknown.empty()) read.firstUnknown = std::string(word.substr(0, 40));
    read.keys.push_back(known ? uid : 0);
    read.known.push_back(known);
  }
}

// Makes what a text gave a matrix of valid shape, keeping only what the
// text really holds, so that a damaged save never yields invented values:
// - a key whose row is missing or short loses its row and column (a caller
//   then gets its own default for that UID rather than a made-up cell);
// - cells past a row's end, and rows past the last key (their UID is
//   unknown), are dropped;
// - a key that is no integer loses its row and column;
// - a key already held loses its row and column, unless duplicates are
//   allowed, so that a UID always finds the row it was written with.
// One error line per kind of damage, so that a badly damaged text does not
// flood the log. Cells are moved out of read.
template <typename Cell>
void RepairMatrix(ReadMatrix<Cell>& read, bool allowDuplicates, bool reportDuplicates, const char* source,
                  TIntegerList& keys, std::vector<std::vector<Cell>>& rows) {
  bool badShape = read.hasRows && read.surplusRows;
  bool unknownFound = false;
  bool duplicateFound = false;
  int32_t firstDuplicate = 0;
  std::vector<size_t> kept;
  std::set<int32_t> seen;
  for (size_t i = 0; i < read.keys.size(); ++i) {
    if (read.hasRows) {
      if (i >= read.rows.size() || read.rows[i].size() < i + 1) {
        badShape = true;
        continue;
      }
      if (read.rows[i].size() > i + 1) badShape = true;
    }
    if (!read.known[i]) {
      unknownFound = true;
      continue;
    }
    const int32_t uid = read.keys[i];
    if (!allowDuplicates && !seen.insert(uid).second) {
      if (!duplicateFound) firstDuplicate = uid;
      duplicateFound = true;
      continue;
    }
    kept.push_back(i);
  }

  for (size_t i : kept) keys.Add(read.keys[i]);
  if (read.hasRows) {
    rows.reserve(kept.size());
    for (size_t a = 0; a < kept.size(); ++a) {
      std::vector<Cell>& sourceRow = read.rows[kept[a]];
      std::vector<Cell> row;
      row.reserve(a + 1);
      // kept[b] <= kept[a] < the row's length: checked above.
      for (size_t b = 0; b <= a; ++b) row.push_back(std::move(sourceRow[kept[b]]));
      rows.push_back(std::move(row));
    }
  }
  if (badShape) WriteLog({source, "Invalid matrix shape."}, LogError);
  if (unknownFound) WriteLog({source, "Unknown UID ignored:", read.firstUnknown}, LogError);
  if (duplicateFound && reportDuplicates)
    WriteLog({source, "Unexpected duplicate of UID.", firstDuplicate}, LogError);
}

template <typename Cell>
bool ShapeIsValid(const std::vector<std::vector<Cell>>& rows, const TIntegerList& keys) {
  if (rows.empty()) return true;
  if (static_cast<int64_t>(rows.size()) != keys.Count()) return false;
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].size() != i + 1) return false;
  return true;
}

// Row index and position of the cell (i, j); false when either is not a row.
template <typename Cell>
bool CellPlace(const std::vector<std::vector<Cell>>& rows, int32_t i, int32_t j, size_t& row, size_t& pos) {
  if (i < 0 || j < 0) return false;
  row = static_cast<size_t>(std::max(i, j));
  pos = static_cast<size_t>(std::min(i, j));
  return row < rows.size() && pos < rows[row].size();
}

// A matrix read with keys but no rows is valid until a column is added; the
// earlier keys then need their rows, or the new row would sit at a wrong
// index. They get rows of the new column's own initial cells.
template <typename Cell>
void GiveKeysTheirRows(std::vector<std::vector<Cell>>& rows, const TIntegerList& keys, const Cell& init,
                       const char* source) {
  if (!rows.empty() || keys.Count() == 0) return;
  WriteLog({source, "Invalid matrix shape."}, LogError);
  for (int32_t i = 0; i < keys.Count(); ++i) rows.emplace_back(static_cast<size_t>(i) + 1, init);
}

}  // namespace

// ---- SymMatrixKeyIndex ----

void SymMatrixKeyIndex::AddLast(int32_t uid, int32_t index) {
  const std::pair<int32_t, int32_t> entry{uid, index};
  entries_.insert(std::upper_bound(entries_.begin(), entries_.end(), entry), entry);
}

void SymMatrixKeyIndex::Rebuild(const TIntegerList& keys) {
  entries_.clear();
  entries_.reserve(static_cast<size_t>(keys.Count()));
  int32_t index = 0;
  for (int32_t uid : keys) entries_.emplace_back(uid, index++);
  std::sort(entries_.begin(), entries_.end());
}

int32_t SymMatrixKeyIndex::Find(int32_t uid) const {
  const auto found = std::lower_bound(entries_.begin(), entries_.end(), std::pair<int32_t, int32_t>{uid, INT32_MIN});
  return found != entries_.end() && found->first == uid ? found->second : -1;
}

// ---- TIntSymMatrix ----

void TIntSymMatrix::AddColumn(int32_t uid, int32_t init) {
  try {
    if (AllowDuplicates || IndexOf(uid) < 0) {
      GiveKeysTheirRows(rows_, keys_, init, "TIntSymMatrix.AddColumn");
      rows_.emplace_back(rows_.size() + 1, init);
      index_.AddLast(uid, keys_.Add(uid));
      if (!IsValidShape()) WriteLog({"TIntSymMatrix.AddColumn", "Invalid matrix shape."}, LogError);
    } else if (ReportDuplicates) {
      WriteLog({"TIntSymMatrix.AddColumn", "Unexpected duplicate of UID."}, LogError);
    }
  } catch (const std::exception& error) {
    WriteLog({"TIntSymMatrix.AddColumn", "Exception caught:", error.what()}, LogError);
  }
}

void TIntSymMatrix::Clear() {
  rows_.clear();
  keys_.Clear();
  index_.Clear();
}

int32_t TIntSymMatrix::GetValue(int32_t i, int32_t j) const {
  size_t row = 0, pos = 0;
  if (!CellPlace(rows_, i, j, row, pos)) {
    WriteLog({"TIntSymMatrix.GetValue", "Exception caught:", "List index out of bounds", i, j}, LogError);
    return Failure;
  }
  return rows_[row][pos];
}

int32_t TIntSymMatrix::GetValueByUID(int32_t uid1, int32_t uid2, int32_t def) const {
  const int32_t i = IndexOf(uid1);
  const int32_t j = IndexOf(uid2);
  if (i < 0 || j < 0) return def;
  return GetValue(i, j);
}

void TIntSymMatrix::SetValue(int32_t value, int32_t i, int32_t j) { StoreValue(value, i, j); }

bool TIntSymMatrix::SetValueByUID(int32_t value, int32_t uid1, int32_t uid2) {
  const int32_t i = IndexOf(uid1);
  const int32_t j = IndexOf(uid2);
  if (i < 0 || j < 0) return false;
  // A matrix of keys without rows has no cell to set: that is no success.
  return StoreValue(value, i, j);
}

bool TIntSymMatrix::StoreValue(int32_t value, int32_t i, int32_t j) {
  size_t row = 0, pos = 0;
  if (!CellPlace(rows_, i, j, row, pos)) {
    WriteLog({"TIntSymMatrix.SetValue", "List index out of bounds", i, j}, LogError);
    return false;
  }
  rows_[row][pos] = value;
  return true;
}

std::string TIntSymMatrix::Serialize() const {
  if (keys_.Count() == 0) return {};
  std::string text = keys_.ToSepString(CellSeparator);
  text += RowSeparator;
  for (const auto& row : rows_) {
    for (int32_t value : row) {
      text += IntToText(value);
      text += CellSeparator;
    }
    text += RowSeparator;
  }
  return text;
}

void TIntSymMatrix::Unserialize(std::string_view text) {
  Clear();
  // Other containers write "NULL" for empty; read as keys it would give a
  // matrix keyed by the UID 0.
  if (text.empty() || text == "NULL") return;
  try {
    ReadMatrix<int32_t> read;
    ReadKeys(GetField(text, 1, RowSeparator, true), read);
    // Fields 2..n are the rows, n being the field count in exact mode, while
    // they are taken in word mode: the ones past the last word are empty.
    const int64_t rowCount = static_cast<int64_t>(FieldCount(text, RowSeparator)) - 1;
    if (rowCount > 0) {
      read.hasRows = true;
      const size_t wanted = static_cast<size_t>(std::min<int64_t>(rowCount, static_cast<int64_t>(read.keys.size())));
      read.surplusRows = rowCount > static_cast<int64_t>(wanted);
      const auto fields = WordFields(text, RowSeparator, wanted + 1);
      for (size_t r = 0; r < wanted; ++r)
        read.rows.push_back(r + 1 < fields.size() ? ReadIntegers(fields[r + 1]) : std::vector<int32_t>{});
    }
    RepairMatrix(read, AllowDuplicates, ReportDuplicates, "TIntSymMatrix.Unserialize", keys_, rows_);
    index_.Rebuild(keys_);
  } catch (const std::exception& error) {
    // Half a matrix could pair a key with another key's row.
    Clear();
    WriteLog({"TIntSymMatrix.Unserialize", "Exception caught:", error.what()}, LogError);
  }
}

bool TIntSymMatrix::IsValidShape() const { return ShapeIsValid(rows_, keys_); }

// ---- TIntListSymMatrix ----

void TIntListSymMatrix::AddColumn(int32_t uid) {
  try {
    GiveKeysTheirRows(rows_, keys_, TIntegerList(), "TIntListSymMatrix.AddColumn");
    rows_.emplace_back(rows_.size() + 1);
    index_.AddLast(uid, keys_.Add(uid));
    if (!IsValidShape()) WriteLog({"TIntListSymMatrix.AddColumn", "Invalid matrix shape."}, LogError);
  } catch (const std::exception& error) {
    WriteLog({"TIntListSymMatrix.AddColumn", "Exception caught:", error.what()}, LogError);
  }
}

void TIntListSymMatrix::Clear() {
  rows_.clear();
  keys_.Clear();
  index_.Clear();
}

TIntegerList* TIntListSymMatrix::Cell(int32_t i, int32_t j) {
  return const_cast<TIntegerList*>(std::as_const(*this).Cell(i, j));
}

const TIntegerList* TIntListSymMatrix::Cell(int32_t i, int32_t j) const {
  size_t row = 0, pos = 0;
  if (!CellPlace(rows_, i, j, row, pos)) {
    WriteLog({"TIntListSymMatrix.Cell", "List index out of bounds", i, j}, LogError);
    return nullptr;
  }
  return &rows_[row][pos];
}

std::string TIntListSymMatrix::Serialize() const {
  if (keys_.Count() == 0) return {};
  std::string text = keys_.ToSepString(CellSeparator);
  text += ListRowSeparator;
  for (const auto& row : rows_) {
    for (const TIntegerList& cell : row) {
      text += cell.ToSepString(CellSeparator);
      text += RowSeparator;
    }
    text += ListRowSeparator;
  }
  return text;
}

void TIntListSymMatrix::Unserialize(std::string_view text) {
  Clear();
  if (text.empty() || text == "NULL") return;
  try {
    ReadMatrix<TIntegerList> read;
    ReadKeys(GetField(text, 1, ListRowSeparator, true), read);
    // Rows are fields 2..n in exact mode, so that empty cells and rows count.
    bool moreFields = false;
    const auto fields = ExactFields(text, ListRowSeparator, read.keys.size() + 1, &moreFields);
    if (fields.size() > 1) {
      read.hasRows = true;
      read.surplusRows = moreFields;
      for (size_t r = 1; r < fields.size(); ++r) {
        // Row r - 1 needs r cells; one more is read only to see a surplus.
        bool moreCells = false;
        const auto cellTexts = ExactFields(fields[r], RowSeparator, r + 1, &moreCells);
        std::vector<TIntegerList> row(cellTexts.size());
        for (size_t c = 0; c < cellTexts.size(); ++c) row[c].Unserialize(cellTexts[c], true, CellSeparator);
        read.rows.push_back(std::move(row));
      }
    }
    RepairMatrix(read, false, true, "TIntListSymMatrix.Unserialize", keys_, rows_);
    index_.Rebuild(keys_);
  } catch (const std::exception& error) {
    Clear();
    WriteLog({"TIntListSymMatrix.Unserialize", "Exception caught:", error.what()}, LogError);
  }
}

bool TIntListSymMatrix::IsValidShape() const { return ShapeIsValid(rows_, keys_); }

}  // namespace tolk
