// The terrains a stack's elements cannot cross, kept while the stack looks for any region it may enter.
#pragma once
#include <cstdint>
#include <vector>

namespace tolk {

class TGroup;
class TSubUnit;

// A stack that must leave its region asks region after region whether it may
// enter, and most of them share a few terrains and weathers: an element that
// cannot cross a terrain in a weather by itself (nor be carried over it by the
// stack) cannot enter any region of it, whatever the region. While a memo is
// open for a stack, the days an element of it needs to enter a region, with no
// region of origin, note such an answer and give it at once when the same
// element asks the same terrain in the same weather again. Without a link, the
// use of transport changes nothing in such an answer.
//
// The memo assumes that the stack, its elements, their models, the stack's
// orders and link, and the stack's own region stay as they are while it is
// open: open it only over questions that change none of them. It is used only
// for a stack linked to no other stack (a link makes the answer depend on the
// region). An answer whose working out wrote a log line is not kept, so each
// asking writes its line as before.
class TDayCostMemo {
 public:
  explicit TDayCostMemo(const TGroup& group) : group_(&group), outer_(open_) { open_ = this; }
  ~TDayCostMemo() { open_ = outer_; }
  TDayCostMemo(const TDayCostMemo&) = delete;
  TDayCostMemo& operator=(const TDayCostMemo&) = delete;

  // The memo open for the stack; nil when none is.
  static TDayCostMemo* OpenFor(const TGroup* group) { return open_ && open_->group_ == group ? open_ : nullptr; }

  bool KnownImpassable(const TSubUnit* subUnit, int32_t terrainUID, int32_t weather) const {
    for (const Entry& entry : entries_)
      if (entry.SubUnit == subUnit && entry.TerrainUID == terrainUID && entry.Weather == weather) return true;
    return false;
  }
  void NoteImpassable(const TSubUnit* subUnit, int32_t terrainUID, int32_t weather) {
    entries_.push_back({subUnit, terrainUID, weather});
  }

 private:
  struct Entry {
    const TSubUnit* SubUnit;
    int32_t TerrainUID, Weather;
  };
  const TGroup* group_;
  TDayCostMemo* outer_;
  std::vector<Entry> entries_;
  static inline TDayCostMemo* open_ = nullptr;
};

}  // namespace tolk
