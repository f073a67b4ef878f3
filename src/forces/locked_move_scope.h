// What the refuge searches of a faction's stacks that may no longer stay where they are share.
#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "forces/day_cost_memo.h"

namespace tolk {

class TGroup;
class TIntList;
class TRegionCmns;
class TSubUnit;
class TUnit;

// Many stacks that must leave stand in the same few regions, and each looks
// for a refuge in the rings of regions around its own. The rings follow the
// links of the region table alone, which no stack that is moved, damaged or
// lost changes: while a scope is open, the listing around a region to a given
// number of steps is made once and served to every later search from the same
// region. A listing whose making wrote a log line is not kept, so that each
// search writes its line as before.
//
// The searches also share what they ask of each region around them: whether
// it is closed to a unit of the faction (the region's part of
// TUnit::IsRegionClosed, past a blockade, which is asked each time). The
// answer reads the unit only through the faction, whether it is a ship, a
// lone leader, or a land unit of a stack on a river move, and the region
// through its terrain, structures, owners, standing and sieges. A stack that
// finds no refuge is lost, damaged or unlinked where it stands, and of all
// the shared state of the map only that of its own region is rebuilt then,
// from the records' standing, which losing a stack leaves as it is (a record
// made meanwhile starts with no colonial status, which cannot make an area
// colonised): the answers about its own region are dropped and the others
// stay true. Where the loss is known to have left the region's summary as it
// was but for its stacks and siege marks, those that read no siege are put
// back (PutBackAfterLoss). A stack that is moved rebuilds the shared state of the region it
// leaves and of the one it enters, and is refreshed there, which may refresh
// stacks elsewhere that it detaches from its command: what the sieges read of
// those may change, but none of the owners, rights, records' standing and
// structures the other answers read. So a move drops the answers about the
// two regions and every answer that read a siege (of a ship or a lone leader
// through a canal, of a land unit of a stack on a river move about water). A
// stack that is unlinked drops every answer. An answer whose working out wrote
// a log line is not kept. The answers are served only while a stack asks
// whether it may stay in its own region or searches (TSearch), never to other
// questions.
//
// The stacks' memos of the terrains their elements cannot cross share what
// they find through the scope (TDayCostMemo::TShared): those answers read only
// the tables of models and terrains, so nothing a stack that moves, is lost or
// unlinked does changes them.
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

  // The terrain answers the stacks' memos share.
  TDayCostMemo::TShared* DayCosts() { return &dayCosts_; }

  // How many listings the table made for the scope.
  int32_t ListingsMade() const { return listingsMade_; }

  // What the closed-region test found of a region past its blockade.
  struct TClosedAnswer {
    bool Closed = false;
    bool Land = false;   // the region table's word that the region is land
    bool Siege = false;  // whether the faction is besieged there was read (a canal, a river move); not kept
  };
  // The sorts of unit the answer depends on, a bit each.
  static constexpr uint8_t ShipSort = 1, LoneLeaderSort = 2, RiverLandSort = 4;

  // The scope while a stack of it searches; nil otherwise.
  static TLockedMoveScope* Searching() { return open_ && open_->searching_ ? open_ : nullptr; }
  // Marks the open scope (if any) searching for its lifetime. The sorts noted for a unit are forgotten when a search
  // starts and when it ends: between two searches the stack may be unlinked, moved or lost.
  struct TUnitSorts;
  class TSearch {
   public:
    TSearch() : scope_(open_), was_(open_ && open_->searching_) {
      if (scope_) {
        scope_->searching_ = true;
        scope_->sorts_ = {};
      }
    }
    // A search that goes on from the one before it of the same stack, with nothing between them that changes a
    // unit's sort (no unlinking, move or loss): the sorts that one noted (Noted) serve this one from its start.
    explicit TSearch(const TUnitSorts& noted);
    // The sorts noted in the search so far; none outside a scope.
    TUnitSorts Noted() const;
    ~TSearch() {
      if (scope_) {
        scope_->searching_ = was_;
        scope_->sorts_ = {};
      }
    }
    TSearch(const TSearch&) = delete;
    TSearch& operator=(const TSearch&) = delete;

   private:
    TLockedMoveScope* scope_;
    bool was_;
  };

  // A search asks the same unit (a stack's first, mostly) of region after region: its kind, whether it is a lone
  // leader and its sorts (with whether its stack is on a river move) are noted for the last unit asked, and
  // nothing a search does changes them. Noted only where working them out wrote no log line.
  struct TUnitSorts {
    const TUnit* Unit = nullptr;  // none noted
    int32_t Kind = 0;
    bool LeaderOnly = false;
    uint8_t Sorts = 0;
  };
  const TUnitSorts* NotedSorts(const TUnit& unit) const { return sorts_.Unit == &unit ? &sorts_ : nullptr; }
  void NoteSorts(const TUnitSorts& sorts) { sorts_ = sorts; }

  // The answers are kept for the faction of the first one kept; the others
  // are neither kept nor found.
  // (Inline: a search asks it for every region and unit it tries.)
  bool FindClosed(int32_t factionUID, int32_t regionUID, uint8_t sorts, TClosedAnswer& answer) const {
    if (!closedFactionSet_ || factionUID != closedFactionUID_ || regionUID < 0 || sorts >= SortCount) return false;
    const size_t slot = static_cast<size_t>(regionUID) * SortCount + sorts;
    if (slot >= closed_.size() || closed_[slot] >> 2 != round_) return false;
    answer.Closed = (closed_[slot] & 1) != 0;
    answer.Land = (closed_[slot] & 2) != 0;
    return true;
  }
  void KeepClosed(int32_t factionUID, int32_t regionUID, uint8_t sorts, TClosedAnswer answer);
  // The terrain and weather of a region as a search read them for a unit's day cost (the unit's answer wrote no
  // line, so neither did those questions, nor would they if asked again): neither changes while stacks are moved,
  // lost, damaged or unlinked, so they are kept for the scope's whole life. A unit asked again then finds its
  // refusal from what is kept without asking them anew (TUnit::CanEnterRegion).
  struct TRegionFacts {
    int32_t Terrain = 0;
    int32_t Weather = 0;
  };
  // Nil where none are kept. (Inline: a search asks it for every region and unit it tries.)
  const TRegionFacts* FoundFacts(int32_t regionUID) const {
    if (regionUID < 0 || static_cast<size_t>(regionUID) >= facts_.size()) return nullptr;
    const TKeptFacts& kept = facts_[static_cast<size_t>(regionUID)];
    return kept.Kept ? &kept.Facts : nullptr;
  }
  void KeepFacts(int32_t regionUID, TRegionFacts facts);
  int32_t FactsKept() const;

  // After a stack was lost, damaged or unlinked in the region.
  void ForgetRegion(int32_t regionUID);
  // After the stack lost in the region, whose answers about it ForgetRegion dropped last, was freed with nothing of
  // the region's shared state changed but its list of stacks and its records' siege marks (TLostStackSummaries):
  // what the dropped answers read else (the region's terrain, structures, owners and standing, the faction's rules)
  // is as it was, so those that read no siege are put back. An answer kept again since stands.
  void PutBackAfterLoss(int32_t regionUID);
  // After a stack was moved from one region into another.
  void ForgetMoved(int32_t fromRegionUID, int32_t toRegionUID);
  // After a stack was unlinked.
  void ForgetAll();
  int32_t ClosedAnswersKept() const;

  // Whoever keeps what a stack's unlinking, move or damage may make untrue (the turn's close notes which region
  // summaries its losses rebuilt whole) is told just before any of these, through the hook.
  using TChangeHook = void (*)(void* context);
  void OnChange(TChangeHook hook, void* context) {
    changeHook_ = hook;
    changeContext_ = context;
  }
  void ChangeComing() {
    if (changeHook_) changeHook_(changeContext_);
  }

 private:
  static constexpr size_t SortCount = 8;
  // A slot for each region and sort of unit: the round of answers it was
  // kept in, then whether the region is land and whether it is closed. A
  // slot of an earlier round is not known; dropping every answer starts a
  // new round rather than clearing the table.
  std::vector<uint32_t> closed_;
  // The slots kept in this round whose answers read a siege, some perhaps twice; zeroing a slot listed whose answer
  // was dropped and kept again without reading one only drops that answer too.
  std::vector<size_t> siegeSlots_;
  uint32_t round_ = 1;
  // The slots of the region ForgetRegion dropped last, as they were; none after any other dropping.
  struct TDropped {
    int32_t Region = -1;
    uint32_t Slots[SortCount] = {};
  };
  TDropped dropped_;
  int32_t closedFactionUID_ = 0;
  bool closedFactionSet_ = false;
  bool searching_ = false;
  TUnitSorts sorts_;
  struct TKeptFacts {
    TRegionFacts Facts;
    bool Kept = false;
  };
  std::vector<TKeptFacts> facts_;
  struct TKeptRings;
  std::unordered_map<int64_t, std::unique_ptr<TKeptRings>> rings_;
  std::unique_ptr<TKeptRings> unkept_;
  TDayCostMemo::TShared dayCosts_;
  int32_t listingsMade_ = 0;
  TChangeHook changeHook_ = nullptr;
  void* changeContext_ = nullptr;
  TLockedMoveScope* outer_;
  static inline TLockedMoveScope* open_ = nullptr;
};

inline TLockedMoveScope::TSearch::TSearch(const TUnitSorts& noted) : TSearch() {
  if (scope_) scope_->sorts_ = noted;
}

inline TLockedMoveScope::TUnitSorts TLockedMoveScope::TSearch::Noted() const {
  return scope_ ? scope_->sorts_ : TUnitSorts();
}

// A unit's refusals found from what a search keeps (TUnit::CanEnterRegion gives them at once): a blockade (read
// anew), the region closed to the unit's sort, or the region's terrain in its weather known to be closed to the
// element whose days decide. What they read of the unit, its stack and that element, and the memo open for the
// stack, is read when made: nothing a search does changes any of it, so a stack that asks region after region of
// its rings makes one for its first unit and asks it for each region before asking the stack in full.
class TKeptRefusals {
 public:
  // For the unit, under the scope searching.
  TKeptRefusals(TUnit& unit, const TLockedMoveScope& scope);
  // For the stack's first unit as TGroup::CanEnterRegion asks it, with transport: a stack with no unit refuses
  // nothing, and a linked one is asked in full (its carrier may take over a unit refused).
  static TKeptRefusals ForStack(TGroup& group, const TLockedMoveScope& scope);

  // Whether the unit refuses the region for what the search keeps, leaving the same cause on its stack and the same
  // unit on the element as asking every question anew. False, having changed nothing, where anything is not kept or
  // the rest of the answer asks more: the unit is then asked in full.
  bool Refuses(int32_t regionUID) const;

 private:
  TKeptRefusals() = default;
  const TLockedMoveScope* scope_ = nullptr;
  TUnit* unit_ = nullptr;  // nil where nothing is refused
  TGroup* group_ = nullptr;
  const TRegionCmns* commons_ = nullptr;
  int32_t regionCount_ = 0;
  // The element whose days decide and the stack's memo, where a terrain known to be closed to it serves; nil else.
  TSubUnit* last_ = nullptr;
  const TDayCostMemo* memo_ = nullptr;
};

}  // namespace tolk
