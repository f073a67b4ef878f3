// The end-of-day move of a stack standing where it may no longer stay: to the nearest region it may enter, or lost.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/int_lists.h"
#include "core/log.h"
#include "core/random_bag.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "forces/day_cost_memo.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/locked_move_scope.h"
#include "forces/movement_links.h"
#include "forces/unit.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr int32_t FleetDisplacedMessage = 61;
constexpr int32_t ArmyDisplacedMessage = 62;
constexpr int32_t UnitLostMessage = 63;
// The turn-message category of losses on the move.
constexpr int32_t GroupLockedMoveMovementLossCategory = 2;
// A candidate region's weight in the draw, at most.
constexpr int32_t MaxRegionWeight = 255;

// The regions exactly `distance` link steps from the region, in the order
// the map finds them: the places [from, to) of the listing within `radius`
// steps between the end of the pass before (1, the region alone, for a
// distance of 1) and the end of that pass. A listing that stopped early has
// empty rings past it.
struct TRing {
  int32_t From = 0, To = 0;
};
TRing RingAt(const std::vector<int32_t>& ringEnds, int32_t distance) {
  if (distance < 1 || distance > static_cast<int32_t>(ringEnds.size())) return {};
  return {distance == 1 ? 1 : ringEnds[static_cast<size_t>(distance - 2)], ringEnds[static_cast<size_t>(distance - 1)]};
}

// A region of the ring the stack may be moved into, weighted by its
// importance and the control the stack's side holds there; -1 when none.
int32_t DrawRefuge(TGroup& group, TFaction& faction, const TIntList& within, TRing ring) {
  const TRegionCmns* commons = map_links::GameRegionCommons();
  TRandomBag bag;
  for (int32_t i = ring.From; i < ring.To; ++i) {
    const int32_t uid = within.Get(i);
    TRegion* record = faction.Regions ? faction.Regions->Fetch(uid, false) : nullptr;
    if (!record || !group.CanEnterRegion(uid, true)) continue;
    const int64_t weight = static_cast<int64_t>(commons ? commons->GetRegionImportance(uid) : 0) +
                           record->GetAlliedControl();
    bag.Add(uid, false, static_cast<double>(std::min<int64_t>(MaxRegionWeight, weight)));
  }
  const int32_t drawn = bag.Pick();
  return drawn == TRandomBag::Empty ? -1 : drawn;
}

std::string RegionNameOf(int32_t regionUID) {
  const TRegionDef* def = RegionDefs ? RegionDefs->Get(regionUID) : nullptr;
  return def ? def->Name : std::string();
}

}  // namespace

struct TLockedMoveScope::TKeptRings {
  TIntList Within;
  std::vector<int32_t> Ends;
};

TLockedMoveScope::TLockedMoveScope() : outer_(open_) { open_ = this; }

TLockedMoveScope::~TLockedMoveScope() { open_ = outer_; }

void TLockedMoveScope::Rings(int32_t regionUID, int32_t radius, const TIntList*& within,
                             const std::vector<int32_t>*& ringEnds) {
  const int64_t key = static_cast<int64_t>(regionUID) * (int64_t{1} << 32) + static_cast<uint32_t>(radius);
  if (const auto kept = rings_.find(key); kept != rings_.end()) {
    within = &kept->second->Within;
    ringEnds = &kept->second->Ends;
    return;
  }
  auto made = std::make_unique<TKeptRings>();
  const uint64_t lines = LogLinesAdded;
  RegionDefs->GetRegionRings(regionUID, made->Within, radius, made->Ends);
  ++listingsMade_;
  within = &made->Within;
  ringEnds = &made->Ends;
  if (LogLinesAdded == lines)
    rings_.emplace(key, std::move(made));
  else
    unkept_ = std::move(made);
}

void TLockedMoveScope::KeepClosed(int32_t factionUID, int32_t regionUID, uint8_t sorts, TClosedAnswer answer) {
  if (regionUID < 0 || sorts >= SortCount) return;
  if (!closedFactionSet_) {
    closedFactionUID_ = factionUID;
    closedFactionSet_ = true;
  }
  if (factionUID != closedFactionUID_) return;
  const size_t slot = static_cast<size_t>(regionUID) * SortCount + sorts;
  if (slot >= closed_.size()) closed_.resize(slot - sorts + SortCount, 0);
  closed_[slot] = round_ << 2 | (answer.Land ? 2u : 0u) | (answer.Closed ? 1u : 0u);
  if (answer.Siege) siegeSlots_.push_back(slot);
}

void TLockedMoveScope::ForgetRegion(int32_t regionUID) {
  if (regionUID < 0) return;
  const size_t first = static_cast<size_t>(regionUID) * SortCount;
  for (size_t slot = first; slot < first + SortCount && slot < closed_.size(); ++slot) closed_[slot] = 0;
}

void TLockedMoveScope::ForgetMoved(int32_t fromRegionUID, int32_t toRegionUID) {
  ForgetRegion(fromRegionUID);
  ForgetRegion(toRegionUID);
  for (const size_t slot : siegeSlots_) closed_[slot] = 0;
  siegeSlots_.clear();
}

void TLockedMoveScope::ForgetAll() {
  siegeSlots_.clear();
  // The rounds run out only after a billion droppings; the table is cleared then.
  if (++round_ >= (1u << 30)) {
    std::fill(closed_.begin(), closed_.end(), 0);
    round_ = 1;
  }
}

int32_t TLockedMoveScope::ClosedAnswersKept() const {
  return static_cast<int32_t>(
      std::count_if(closed_.begin(), closed_.end(), [this](uint32_t kept) { return kept >> 2 == round_; }));
}

bool TGroup::CheckLockedInstantMove() {
  try {
    // Looking changes nothing, and the region the stack stands in and the
    // rings' regions share a few terrains: a terrain the stack's elements
    // cannot cross is worked out once, from the stack's own region on, for the
    // whole search. The memo is closed before the stack is moved or harmed.
    std::optional<TDayCostMemo> memo(std::in_place, *this);
    // Whether its own region is closed to the stack's units is kept as for a
    // region around: a stack that stays changes nothing, and one that leaves
    // or is lost drops the answer below.
    bool stays = false;
    {
      const TLockedMoveScope::TSearch search;
      stays = CanEnterRegion(StartSubSpace, true);
    }
    if (stays || IsLocked(false, 0)) return true;
    const TRegionCmns* commons = map_links::GameRegionCommons();
    const TRegionCmn* common = commons ? commons->Get(StartSubSpace) : nullptr;
    // A fleet in a blocked strait it can carry itself through waits there.
    if (CanCarry(StartSubSpace, nullptr, nullptr) && common && common->BlockState == 1) return true;
    const int32_t linkState = GetLinkState();
    TLockedMoveScope* scope = TLockedMoveScope::Open();
    if (linkState == lsCarrierFreeCargo || linkState == lsCarriedFree) {
      if (scope) scope->ForgetAll();
      // Unlinking changes what the memo stands on: it starts anew after. A
      // linked stack noted nothing in it.
      memo.reset();
      ClearBothLinking(true);
      if (linkState == lsCarriedFree) return true;
      memo.emplace(*this);
    }
    TFaction* faction = GetFaction();
    if (!faction || !RegionDefs) return true;
    const bool land = GetKind() == LandKind;
    const int32_t radius = land ? movArmyInstantRedeployDist : movFleetInstantRedeployDist;
    const int32_t oldRegion = StartSubSpace;
    // One listing to the widest ring serves every ring: each pass of the
    // listing finds the regions one step further than the pass before.
    TIntList ownWithin;
    std::vector<int32_t> ownRingEnds;
    const TIntList* within = &ownWithin;
    const std::vector<int32_t>* ringEnds = &ownRingEnds;
    if (radius >= 1) {
      if (scope)
        scope->Rings(oldRegion, radius, within, ringEnds);
      else
        RegionDefs->GetRegionRings(oldRegion, ownWithin, radius, ownRingEnds);
    }
    int32_t refuge = -1;
    {
      const TLockedMoveScope::TSearch search;
      for (int32_t distance = 1; distance <= radius && refuge < 0; ++distance)
        refuge = DrawRefuge(*this, *faction, *within, RingAt(*ringEnds, distance));
    }
    memo.reset();
    // A stack moved changes two regions and may change sieges elsewhere; one that stays is lost, damaged or kept
    // where it stands.
    if (scope) {
      if (refuge >= 0)
        scope->ForgetMoved(oldRegion, refuge);
      else
        scope->ForgetRegion(oldRegion);
    }
    if (refuge >= 0) {
      if (TRegion* record = faction->Regions->Fetch(refuge, false)) record->MoveGroupInto(this, true);
      movement_links::FactionStackMessage(FactionUID, land ? ArmyDisplacedMessage : FleetDisplacedMessage, GetName(),
                                          "", oldRegion, 0);
      return true;
    }
    if (!land) {
      TDamageOrder order;
      InitDamageOrder(order);
      order.Hits = Count() - CountLeaderOnlyUnits();
      const bool destroyed = MakeDamage(order);
      if (faction->Events)
        faction->Events->AddTextEvent("strAtrOnMove", oldRegion, GroupLockedMoveMovementLossCategory, RegionNameOf(oldRegion),
                                      std::to_string(order.HitsTaken), GetName(), "");
      return !destroyed;
    }
    for (int32_t i = Count() - 1; i >= 0; --i)
      movement_links::FactionStackMessage(FactionUID, UnitLostMessage, GetUnit(i)->GetName(), "", oldRegion, 0);
    return false;
  } catch (const std::exception& e) {
    WriteLog({"THost.CheckLockedGroupsInstantMove", "Exception caught:", e.what()}, LogError);
  }
  return true;
}

}  // namespace tolk
