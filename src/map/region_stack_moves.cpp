// Stacks in a region: placing a stack in a faction's record of a region, moving it there at once, and counting the leaders of the record's stacks.
#include <exception>

#include "core/log.h"
#include "factions/faction.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "map/faction_links.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"

namespace tolk {

// ---- Placing a stack ----

bool TRegion::SetGroupHome(TGroup* group) {
  // The refusals below come before the first change to the stack, so a false from them leaves it
  // where it was; only an exception can stop the move halfway.
  try {
    if (!group) return false;
    if (group->EndGameSpace != MainMapUID) {
      WriteLog({"TRegion.SetGroupHome", "Group (UID, Name):", UID, Name,
                "Can only handle main map as of now, GameSpace UID:", group->EndGameSpace},
               LogCritical);
      return false;
    }
    TFaction* faction = map_links::FactionByUID(group->FactionUID, false);
    if (!faction) {
      WriteLog({"TRegion.SetGroupHome", "Group (UID, Name):", UID, Name, "can't find parent faction",
                group->FactionUID},
               LogCritical);
      return false;
    }
    // Another faction's stack would be listed among this faction's own.
    if (Owner && Owner->Faction && Owner->Faction != faction) {
      WriteLog({"TRegion.SetGroupHome", "Group (UID, Name):", UID, Name, "belongs to another faction",
                group->FactionUID},
               LogError);
      return false;
    }
    // The stack is looked up by its start region in its own faction's records, without creating a
    // missing one, because that record is the one that must give it up.
    TListRegions* records = map_links::FactionRegions(*faction);
    TRegion* old = records ? records->Fetch(group->StartSubSpace, false) : nullptr;
    if (!old) {
      WriteLog({"TRegion.SetGroupHome", "Group (UID, Name):", UID, Name, "can't find current region",
                group->FactionUID},
               LogCritical);
      return false;
    }
    // Detaching comes first: if the old record is this very one, AttachGroup would otherwise find
    // the stack still listed and refuse it.
    old->DetachGroup(group, true);
    group->PositionEditable = 1;
    // The old start region is saved before SetStartSubSpace replaces it.
    group->PrevSubSpace = group->StartSubSpace;
    group->SetStartGameSpace(MainMapUID);
    group->SetStartSubSpace(UID);
    // A stack arriving at its end region takes its end coordinates. Elsewhere it takes the anchor
    // point for its kind, and keeps its present coordinates if there is none.
    if (UID == group->EndSubSpace) {
      group->SetStartX(group->EndX);
      group->SetStartY(group->EndY);
    } else {
      int32_t x = group->StartX, y = group->StartY;
      if (map_links::RegionAnchorPoint(faction, UID, group->GetKind(), x, y)) {
        group->SetStartX(x);
        group->SetStartY(y);
      }
    }
    group->PositionEditable = 0;
    AttachGroup(group, true);
    group->TrimPathToPosition();
    group->Update(4);
    group->DisengageFactionUID = -1;
    return true;
  } catch (const std::exception& e) {
    // An exception between raising and lowering the flag would otherwise leave the position
    // editable.
    if (group) group->PositionEditable = 0;
    WriteLog({"TRegion.SetGroupHome", "Exception caught:", e.what()}, LogError);
    return false;
  }
}

// Moves the stack at once: its end region becomes this one before SetGroupHome runs, so
// SetGroupHome takes the branch that copies the end coordinates to the start.
void TRegion::MoveGroupInto(TGroup* group, bool updateCommons) {
  if (!group) return;
  // Read now because SetGroupHome overwrites StartSubSpace, and the region left behind needs its
  // update too.
  const int32_t oldRegion = group->StartSubSpace;
  group->PositionEditable = 1;
  group->SetEndSubSpace(UID);
  int32_t x = group->StartX, y = group->StartY;
  if (map_links::RegionAnchorPoint(GetFaction(), UID, group->GetKind(), x, y)) {
    group->SetStartX(x);
    group->SetStartY(y);
    group->SetEndX(x);
    group->SetEndY(y);
  }
  group->PositionEditable = 0;
  SetGroupHome(group);
  // This replaces the previous region that SetGroupHome has just stored, so it must follow that
  // call.
  group->PrevSubSpace = -1;
  group->SetEntrenchment(0);
  group->SetInStructure(0);
  if (!updateCommons) return;
  if (const TRegionCmns* commons = map_links::GameRegionCommons()) {
    if (TRegionCmn* common = commons->Get(oldRegion)) common->Update(RegionUpdateStructures);
    // StartSubSpace is read again here and names this region once the move has succeeded.
    if (TRegionCmn* common = commons->Get(group->StartSubSpace)) common->Update(RegionUpdateStructures);
  }
}


// Looks at the leader of each unit, so one stack can add several. With leaders of ranks 1, 2 and 3
// able to lead the kind, rank 2 gives 2 with atLeast and 1 without.
int32_t TRegion::CountLeaders(int32_t rank, int32_t kind, bool atLeast) const {
  int32_t count = 0;
  for (const TGroup* group : Groups)
    for (int32_t i = 0; i < group->Count(); ++i) {
      const TUnit* unit = group->GetUnit(i);
      if (!unit->HasLeader()) continue;
      const TSubUnit* leader = unit->GetLeader();
      if (!leader || !leader->CanLeadKind(kind)) continue;
      const int32_t leaderRank = leader->GetLeaderRank();
      if (atLeast ? leaderRank >= rank : leaderRank == rank) ++count;
    }
  return count;
}

// ---- Leaving structures ----

bool TRegionCmns::EjectFromStructures(const TFaction* faction, int32_t regionUID, bool alliesToo) {
  // Walks the shared list of the region, which holds stacks of several factions, and changes only
  // InStructure; ExpelGarrisons also resets entrenchment and the shelter order.
  const TRegionCmn* common = Get(regionUID);
  if (!faction || !common || !common->Groups) return false;
  bool ejected = false;
  for (int32_t i = 0; i < common->Groups->Count(); ++i) {
    TGroup* group = common->Groups->Get(i);
    if (!group || group->InStructure == 0) continue;
    const bool own = group->FactionUID == faction->UID;
    if (!own && !(alliesToo && map_links::FactionIsAlliedWithUID(*faction, group->FactionUID))) continue;
    group->SetInStructure(0);
    ejected = true;
  }
  return ejected;
}

}  // namespace tolk
