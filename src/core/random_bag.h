// Weighted random choice by tickets: a bag of integers and a bag of object references, drawn with the game generator.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace tolk {

// Shared by both bags; kept out of the template.
namespace random_bag {
// Tickets a bag adds at most per Add unless uncapped, and a pointer bag at most in any case.
constexpr int32_t TicketCap = 256;
constexpr int32_t PointerTicketCap = 4096;
// How many tickets one Add puts in a bag already holding `held`: occurrences
// rounded half to even; none for 0 or below (or not a number); at most
// TicketCap unless uncapped (logged in full-debug mode under `source`); at
// most hardCap when it is not negative; and never so many that the bag would
// hold more than INT32_MAX, the largest count a draw can take.
int32_t TicketCount(double occurrences, bool uncapped, int32_t hardCap, size_t held, const char* source);
// A ticket index drawn from the game generator; -1 for an empty bag, which
// draws nothing.
int64_t DrawIndex(size_t count);
}  // namespace random_bag

// A bag of integer tickets (UIDs, indexes, codes). A value put in n times has
// n chances out of Count to be drawn.
class TRandomBag {
 public:
  static constexpr int32_t Empty = INT32_MIN;

  // Appends value as many times as occurrences rounds to (see TicketCount).
  void Add(int32_t value, bool uncapped = false, double occurrences = 1.0);
  // A ticket drawn uniformly; Empty when the bag is empty. With remove, the
  // value drawn is then removed as by Remove(value, removeAll).
  int32_t Pick(bool remove = false, bool removeAll = false);
  // Removes the first ticket equal to value, or with all every such ticket.
  void Remove(int32_t value, bool all = false);
  void Clear() { items_.clear(); }
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // The weight of value: how many tickets carry it.
  int32_t CountOf(int32_t value) const;
  // Clears list, then one line per ticket, its decimal text, in bag order.
  void ToStrings(std::vector<std::string>& list) const;

  const std::vector<int32_t>& Items() const { return items_; }

 private:
  std::vector<int32_t> items_;
};

// A bag of references to objects it does not own; tickets compare by address.
template <typename T>
class TRandomPntBag {
 public:
  // As TRandomBag::Add, with never more than PointerTicketCap tickets per Add.
  void Add(T* object, bool uncapped = false, double occurrences = 1.0) {
    const int32_t n = random_bag::TicketCount(occurrences, uncapped, random_bag::PointerTicketCap, items_.size(),
                                              "TRandomPntBag.Add: Too much occurences:");
    items_.insert(items_.end(), static_cast<size_t>(n), object);
  }
  // nullptr when the bag is empty.
  T* Pick(bool remove = false, bool removeAll = false) {
    const int64_t index = random_bag::DrawIndex(items_.size());
    if (index < 0) return nullptr;
    T* const picked = items_[static_cast<size_t>(index)];
    if (remove) Remove(picked, removeAll);
    return picked;
  }
  void Remove(const T* object, bool all = false) {
    if (all) {
      items_.erase(std::remove(items_.begin(), items_.end(), object), items_.end());
      return;
    }
    const auto found = std::find(items_.begin(), items_.end(), object);
    if (found != items_.end()) items_.erase(found);
  }
  void Clear() { items_.clear(); }
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }

  const std::vector<T*>& Items() const { return items_; }

 private:
  std::vector<T*> items_;
};

}  // namespace tolk
