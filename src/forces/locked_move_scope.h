// What the searches of a faction's stacks that may no longer stay where they are share while they run one after another.
#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace tolk {

class TIntList;

// Many stacks that must leave stand in the same few regions, and each looks
// for a refuge in the rings of regions around its own. The rings follow the
// links of the region table alone, which no stack that is moved, damaged or
// lost changes: while a scope is open, the listing around a region to a given
// number of steps is made once and served to every later search from the same
// region. A listing whose making wrote a log line is not kept, so that each
// search writes its line as before.
class TLockedMoveScope {
 public:
  TLockedMoveScope();
  ~TLockedMoveScope();
  TLockedMoveScope(const TLockedMoveScope&) = delete;
  TLockedMoveScope& operator=(const TLockedMoveScope&) = delete;

  // The scope open now; nil when none is.
  static TLockedMoveScope* Open() { return open_; }

  // The regions within `radius` steps of the region, in the order the region
  // table lists them, and the ends of its rings (TRegionDefs::GetRegionRings):
  // listed by the table the first time, kept from then on.
  void Rings(int32_t regionUID, int32_t radius, const TIntList*& within, const std::vector<int32_t>*& ringEnds);

  // How many listings the table made for the scope.
  int32_t ListingsMade() const { return listingsMade_; }

 private:
  struct TKeptRings;
  std::unordered_map<int64_t, std::unique_ptr<TKeptRings>> rings_;
  std::unique_ptr<TKeptRings> unkept_;
  int32_t listingsMade_ = 0;
  TLockedMoveScope* outer_;
  static inline TLockedMoveScope* open_ = nullptr;
};

}  // namespace tolk
