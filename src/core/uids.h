// UID allocation for game and interface objects, the binary search by UID, and sort comparisons.
#pragma once
#include <cstddef>
#include <cstdint>

namespace tolk {

constexpr int32_t FirstGameUID = 1000001;
constexpr int32_t FirstSystemUID = 500001;

extern int32_t GameUIDCounter;
extern bool GameUIDFrozen;
extern int32_t SystemUIDCounter;

// -2 asks for a new game UID; any other value is an existing UID to reserve.
// -1 and any value while frozen come back unchanged.
int32_t MakeGameUID(int32_t uid);
void ResetGameUID();
// -2 asks for a new system UID; any other value comes back unchanged. System
// UIDs stay in FirstSystemUID .. FirstGameUID - 1: a used-up range starts
// again at its bottom.
int32_t MakeSystemUID(int32_t uid);
// For tests: both counters at their start values, not frozen.
void ResetUIDCounters();

// Sets GameUIDFrozen for its lifetime and clears it when it ends, also when
// an exception passes.
class GameUIDFreeze {
 public:
  GameUIDFreeze() { GameUIDFrozen = true; }
  ~GameUIDFreeze() { GameUIDFrozen = false; }
  GameUIDFreeze(const GameUIDFreeze&) = delete;
  GameUIDFreeze& operator=(const GameUIDFreeze&) = delete;
};

// The pair of integers the integer lists sort themselves with.
struct TIntObject {
  int32_t Value = 0;
  int32_t Secondary = 0;
};

int CompareIntAsc(const TIntObject& a, const TIntObject& b);
int CompareIntDesc(const TIntObject& a, const TIntObject& b);
int ComparePairAsc(const TIntObject& a, const TIntObject& b);
int ComparePairDesc(const TIntObject& a, const TIntObject& b);

// Any object with an int32_t UID field and, for CompareSortValue, a SortValue.
template <typename T>
int CompareUID(const T& a, const T& b) {
  return a.UID < b.UID ? -1 : (a.UID > b.UID ? 1 : 0);
}
template <typename T>
int CompareSortValue(const T& a, const T& b) {
  return a.SortValue < b.SortValue ? -1 : (a.SortValue > b.SortValue ? 1 : 0);
}

// Logs the FastFind critical line (kept out of the template).
void ReportFastFindLoop();

// The index of the item with the UID in a list sorted by ascending UID, or -1.
// Items are reached through uidOf(list[i]), so that the same search serves
// lists of objects and of pointers. A search that has not ended after 10000
// steps (a list that is not sorted) is reported and gives -1.
template <typename List, typename UidOf>
int32_t FastFind(const List& list, int32_t uid, UidOf uidOf) {
  if (list.empty()) return -1;
  int64_t low = 0, high = static_cast<int64_t>(list.size()) - 1;
  for (int steps = 0; low <= high; ++steps) {
    if (steps >= 10000) {
      ReportFastFindLoop();
      return -1;
    }
    const int64_t mid = (low + high) / 2;
    const int32_t found = uidOf(list[static_cast<size_t>(mid)]);
    if (found == uid) return static_cast<int32_t>(mid);
    if (found < uid)
      low = mid + 1;
    else
      high = mid - 1;
  }
  return -1;
}
// For lists of pointers (or smart pointers) to objects with a UID field.
template <typename List>
int32_t FastFind(const List& list, int32_t uid) {
  return FastFind(list, uid, [](const auto& item) { return item->UID; });
}

}  // namespace tolk
