// Stacks: the posture a headquarters hands down, a stack following another, its agendas copy and the headquarters links in a region.
#include "core/int_lists.h"
#include "forces/command_links.h"
#include "forces/faction_links.h"
#include "forces/group.h"
#include "map/region.h"
#include "map/region_table.h"

namespace tolk {

namespace {

// The orders a follower takes from the stack it follows, in the order they are tried.
constexpr int32_t FollowedOrders[] = {soForcedMarch, soRiverMove, soRailMove, soMarchTogether,
                                      soAssault,     soBombard,   soEvadeCombat};

}  // namespace

// Reaches the stacks around the place where the headquarters will end its move, not where it
// starts. Only regions with a record for the faction are searched.
void TGroup::PropagatePosture(int32_t radius, bool force) {
  if (!IsHQStack() || !RegionDefs) return;
  TFaction* faction = GetFaction();
  if (!faction) return;
  TIntList regions;
  RegionDefs->GetRegionsList(EndSubSpace, regions, radius, true, nullptr);
  for (int32_t i = 0; i < regions.Count(); ++i) {
    TRegion* record = FactionRegion(*faction, regions.Get(i));
    if (!record) continue;
    for (TGroup* stack : record->Groups) {
      // GetParentHQ answers null for a stack without a leader, so such a stack keeps its posture
      // even while its ParentHQ still points here.
      if (!stack || stack == this || stack->GetParentHQ() != this) continue;
      // The offensive posture passes only to activated stacks unless forced; any other posture
      // passes to every attached stack found.
      if (Posture != psOffensive || stack->IsActivated() || force) stack->SetPosture(Posture);
    }
  }
}

void TGroup::FollowGroup(TGroup* leader) {
  if (!leader || leader == this) return;
  SetPosture(leader->Posture);
  // A leader that is not moving leaves the follower's own destination as it was.
  if (leader->StartSubSpace != leader->EndSubSpace) {
    PositionEditable = 1;
    SetEndSubSpace(leader->EndSubSpace);
    EndX = leader->EndX;
    EndY = leader->EndY;
    PathExists(EndSubSpace, true, false, true);
    PositionEditable = 0;
  }
  // Orders are only added: one the follower already has and the leader lacks is not cleared here.
  for (const int32_t code : FollowedOrders)
    if (leader->HasOrder(code) && CanUseSpecOrder(code)) SetOrder(code, true, true);
  CopyAgendas(*leader);
  AIComment = leader->AIComment;
}

void TGroup::CopyAgendas(const TGroup& other) { StackCopyAgendas(*this, other); }

bool TGroup::HasHQLinkedStackIn(int32_t regionUID) const {
  TFaction* faction = GetFaction();
  TRegion* record = faction ? FactionRegion(*faction, regionUID) : nullptr;
  if (!record) return false;
  const TGroup* parent = GetParentHQ();
  for (const TGroup* stack : record->Groups) {
    if (!stack || stack == this || stack->IsIndependent()) continue;
    // Two headquarters stacks do not count as linked, even when one is attached to the other.
    if (IsHQStack() && stack->IsHQStack()) continue;
    const TGroup* otherParent = stack->GetParentHQ();
    // A link is a shared parent, a stack attached to this one, or this stack's own parent.
    if (otherParent == parent || otherParent == this || stack == parent) return true;
  }
  return false;
}

}  // namespace tolk
