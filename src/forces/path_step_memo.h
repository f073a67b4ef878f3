// What one unit's route search has found of the regions it steps into, kept while that search is under way.
#pragma once
#include <cstdint>
#include <vector>

namespace tolk {

class TSubUnit;
class TUnit;

// A route search asks the cost of the step into a region from each region
// next to it that the search reaches, and part of that cost reads the region
// entered alone: whether it is closed to the unit (and whether a blockade
// closed it, which names the cause on the stack), and the final move ratio
// there of the element that sets the unit's pace, which is itself the same
// element for every step, and that element's days to enter the region, unless
// they read the region it comes from (a river landing, a rail line, a major
// road). Nothing a search does changes any of them, so while
// a memo is open for the unit (over one search) each is worked out once per
// region, and the cause a blockade gave is named again each time its answer
// is served. An answer whose working out wrote a log line is not kept, so
// each asking writes its line as before. A memo opened while another is open
// keeps nothing.
class TPathStepMemo {
 public:
  explicit TPathStepMemo(const TUnit& unit);
  ~TPathStepMemo();
  TPathStepMemo(const TPathStepMemo&) = delete;
  TPathStepMemo& operator=(const TPathStepMemo&) = delete;

  // The memo open for the unit; nil when none is.
  static TPathStepMemo* OpenFor(const TUnit* unit) { return open_ && open_->unit_ == unit ? open_ : nullptr; }

  // Whether the region is closed to the unit, where known: `land` is the
  // region table's word that it is land, `blockade` whether a blockade closed it.
  bool FindClosed(int32_t regionUID, bool& closed, bool& land, bool& blockade) const;
  void KeepClosed(int32_t regionUID, bool closed, bool land, bool blockade);

  // The element that sets the unit's pace, once found.
  const TSubUnit* Mover(bool& known) const {
    known = moverKnown_;
    return mover_;
  }
  void KeepMover(const TSubUnit* mover) {
    mover_ = mover;
    moverKnown_ = true;
  }

  // The element's final move ratio in the region, and the days it needs to enter the region over its own
  // terrain, with transport, where they did not read the region it comes from (TSubUnit::GetDayCost): where known;
  // kept for one element only, the first kept.
  bool FindRatio(const TSubUnit* subUnit, int32_t regionUID, int32_t& ratio) const;
  void KeepRatio(const TSubUnit* subUnit, int32_t regionUID, int32_t ratio);
  bool FindDays(const TSubUnit* subUnit, int32_t regionUID, int32_t& days) const;
  void KeepDays(const TSubUnit* subUnit, int32_t regionUID, int32_t days);

 private:
  struct TEntry {
    uint32_t ClosedStamp = 0, RatioStamp = 0, DaysStamp = 0;  // the search the answers were kept in
    bool Closed = false, Land = false, Blockade = false;
    int32_t Ratio = 0, Days = 0;
  };
  TEntry* Slot(int32_t regionUID, bool grow);
  // The element's kept value of one kind (its stamp and value fields) in the region, and its keeping.
  bool FindOf(const TSubUnit* subUnit, int32_t regionUID, uint32_t TEntry::*stamp, int32_t TEntry::*value,
              int32_t& found) const;
  void KeepOf(const TSubUnit* subUnit, int32_t regionUID, uint32_t TEntry::*stamp, int32_t TEntry::*value,
              int32_t kept);

  const TUnit* unit_;
  bool active_;
  const TSubUnit* mover_ = nullptr;
  bool moverKnown_ = false;
  const TSubUnit* elementOwner_ = nullptr;  // the element whose ratios and days are kept
  // One table serves every search, a slot per region UID: a slot of an
  // earlier search (another stamp) is not known, so nothing is cleared.
  static inline std::vector<TEntry> entries_;
  static inline uint32_t stamp_ = 0;
  static inline TPathStepMemo* open_ = nullptr;
};

}  // namespace tolk
