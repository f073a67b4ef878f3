// Square symmetric matrices keyed by UID, stored as a lower triangle: one integer or one integer list per cell.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/int_lists.h"

namespace tolk {

// The position of every key, sorted by (UID, index), so that a UID is found by
// halves: hosting looks relations up inside its loops. With a UID held twice
// the lower index is found, as a scan from the start would.
class SymMatrixKeyIndex {
 public:
  void Clear() { entries_.clear(); }
  // Records that index (the new last one) holds uid.
  void AddLast(int32_t uid, int32_t index);
  void Rebuild(const TIntegerList& keys);
  // The first index holding uid, or -1.
  int32_t Find(int32_t uid) const;

 private:
  std::vector<std::pair<int32_t, int32_t>> entries_;
};

// One integer per pair of keys. Cell (i, j) is held in row max(i, j) at
// position min(i, j); row i holds i + 1 cells, the diagonal included. A
// matrix without rows but with keys is valid (a text of keys only reads so).
//
// Text form: each key followed by "|", then "&"; then each row's cells, each
// followed by "|", then "&". The empty matrix is the empty text.
class TIntSymMatrix {
 public:
  static constexpr int32_t Failure = INT32_MIN;

  // When set, AddColumn and the text reader keep a UID already present.
  bool AllowDuplicates = false;
  // When set, a refused duplicate UID is logged.
  bool ReportDuplicates = true;

  // Adds uid as the new last row and column, every new cell init. A UID
  // already present is refused (and logged) unless AllowDuplicates is set.
  void AddColumn(int32_t uid, int32_t init);
  void Clear();

  // The cell of row indexes i and j in either order; Failure (logged) when
  // either is not a row.
  int32_t GetValue(int32_t i, int32_t j) const;
  // def when either UID is not a key, else the cell of their indexes.
  int32_t GetValueByUID(int32_t uid1, int32_t uid2, int32_t def) const;
  // Sets the cell of row indexes i and j in either order; a bad index is
  // logged and changes nothing.
  void SetValue(int32_t value, int32_t i, int32_t j);
  // False, and no change, when either UID is not a key or the matrix has no
  // rows yet.
  bool SetValueByUID(int32_t value, int32_t uid1, int32_t uid2);

  // The index of the key uid (the first when held twice), or -1.
  int32_t IndexOf(int32_t uid) const { return index_.Find(uid); }
  const TIntegerList& Keys() const { return keys_; }
  int32_t RowCount() const { return static_cast<int32_t>(rows_.size()); }

  std::string Serialize() const;
  // Reads a text of Serialize. A damaged text is logged and repaired so that
  // the matrix always has a valid shape; see the definition.
  void Unserialize(std::string_view text);
  bool IsValidShape() const;

 private:
  // SetValue that tells whether the cell was there.
  bool StoreValue(int32_t value, int32_t i, int32_t j);

  std::vector<std::vector<int32_t>> rows_;
  TIntegerList keys_;
  SymMatrixKeyIndex index_;
};

// One integer list per pair of keys, with the same storage and shape rule.
// The owner reads and changes a cell's list in place through Cell.
//
// Text form: each key followed by "|", then "\xA7"; then for each row, each
// cell as its values each followed by "|", then "&", and "\xA7" after the
// row's last cell.
class TIntListSymMatrix {
 public:
  // Adds uid as the new last row and column with empty cell lists. A UID
  // already present is not checked for: IndexOf finds the first.
  void AddColumn(int32_t uid);
  void Clear();

  // The list of row indexes i and j in either order; nullptr when either is
  // not a row.
  TIntegerList* Cell(int32_t i, int32_t j);
  const TIntegerList* Cell(int32_t i, int32_t j) const;

  int32_t IndexOf(int32_t uid) const { return index_.Find(uid); }
  const TIntegerList& Keys() const { return keys_; }
  int32_t RowCount() const { return static_cast<int32_t>(rows_.size()); }

  std::string Serialize() const;
  // Reads a text of Serialize, repairing a damaged one as TIntSymMatrix does.
  void Unserialize(std::string_view text);
  bool IsValidShape() const;

 private:
  std::vector<std::vector<TIntegerList>> rows_;
  TIntegerList keys_;
  SymMatrixKeyIndex index_;
};

}  // namespace tolk
