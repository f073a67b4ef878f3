// A stack following a unit: re-aiming at the region the followed unit holds or heads for, and joining it when they meet.
#include <string>

#include "core/log.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "forces/movement_links.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "map/faction_links.h"

namespace tolk {

namespace {

constexpr int32_t MessageGroupsJoined = 37;
constexpr int32_t RefreshAfterJoin = 4;

// The name the joined message gives the stack: its leader's for a lone unit led by one.
std::string JoinerName(TGroup& group) {
  if (group.Count() == 1)
    if (TSubUnit* leader = group.GetLeader()) return leader->GetName();
  return group.GetName();
}

}  // namespace

// Returns true when CancelMove(true) does, or when joining has left this stack without units.
// False covers the rest, from having nothing to follow to having just re-aimed.
bool TGroup::UpdateInterceptTarget(int32_t day) {
  if (InterceptFactionUID == -1) return false;
  TFaction* targetFaction = InterceptFactionUID == FactionUID ? GetFaction()
                                                              : map_links::FactionByUID(InterceptFactionUID, false);
  if (!targetFaction) {
    WriteLog({"TGroup.UpdateInterceptTarget", "Unknown faction", InterceptFactionUID}, LogError);
    return false;
  }
  TUnit* unit = targetFaction->GetUnitByUID(InterceptUnitUID, true);
  TGroup* target = unit ? unit->GetParentGroup() : nullptr;
  TFaction* own = GetFaction();
  // The pursuit ends when the followed unit is gone, already belongs to this stack, or stands in a
  // stack this faction can't see in the weather there.
  if (!target || target == this || !own ||
      !target->IsSeenBy(own, movement_links::RegionWeather(target->StartSubSpace))) {
    ClearIntercept();
    return false;
  }
  const bool sameFaction = target->FactionUID == FactionUID;
  if (target->StartSubSpace == StartSubSpace) {
    if (CancelMove(true)) return true;
    if (!sameFaction) return false;
    // Taken before the join, which can empty this stack.
    const std::string name = JoinerName(*this);
    movement_links::GroupAddGroup(*target, *this);
    // The target drops its own pursuit if that was aimed at its own faction.
    if (target->InterceptFactionUID == target->FactionUID) target->ClearIntercept();
    target->Update(RefreshAfterJoin);
    movement_links::FactionStackMessage(FactionUID, MessageGroupsJoined, name, target->GetName(), StartSubSpace, day);
    return Count() == 0;
  }
  if (EndSubSpace == target->StartSubSpace) return false;
  int32_t aim = target->StartSubSpace;
  // A moving stack of the same faction is met at its next region; any other is aimed at where it
  // stands. With a target going from region 10 to 11, a friend heads for 11 and a foreign stack
  // for 10.
  if (sameFaction && target->IsMoving()) aim = target->GetNextSubSpaceUID();
  // PositionEditable is raised only around the setters and lowered at once.
  PositionEditable = 1;
  SetEndSubSpace(aim);
  PositionEditable = 0;
  if (EndSubSpace == StartSubSpace && LinkGroupUID > 0) {
    CancelMove(false);
  } else if (EndSubSpace == StartSubSpace || PathExists(EndSubSpace, true, false, false)) {
    // The current end point stands in unless an anchor point is found.
    int32_t x = EndX, y = EndY;
    if (map_links::RegionAnchorPoint(own, EndSubSpace, target->GetKind(), x, y)) {
      PositionEditable = 1;
      SetEndX(x);
      SetEndY(y);
      PositionEditable = 0;
    }
  } else {
    CancelMove(false);
  }
  return false;
}

}  // namespace tolk
