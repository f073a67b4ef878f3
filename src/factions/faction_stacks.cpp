// A faction's stacks in its region records: killing a stack takes it out of its record and frees it.
#include <algorithm>

#include "core/log.h"
#include "factions/faction.h"
#include "factions/game_links.h"
#include "forces/force_index.h"
#include "forces/group.h"
#include "map/region.h"

namespace tolk {

bool TFaction::KillGroup(TGroup*& group, bool checkEmpty) {
  if (!group) return false;
  if (checkEmpty && group->Count() > 0) {
    WriteLog({"TFaction.KillGroup", "Group is not empty (UID/Name/Count)", group->UID, group->Name, group->Count()},
             LogError);
    return false;
  }
  const int32_t regionUID = group->StartSubSpace;
  TRegion* record = Regions->Fetch(regionUID, false);
  if (!record) {
    // The first value is the whole message: it is not cut to the width of a source.
    WriteLog({"TFaction.KillGroup, Region not found for group (UID/Name):", group->UID, group->Name,
              "group not killed"},
             LogError, ChannelMain, false, false);
    return false;
  }
  record->DetachGroup(group, true);
  std::erase(GroupsList, group);
  const auto it = std::find_if(stacks_.begin(), stacks_.end(), [group](const auto& item) { return item.get() == group; });
  if (it != stacks_.end()) {
    TForceIndex::RemoveGroup(group);
    stacks_.erase(it);
  }
  group = nullptr;
  UpdateRegionCommons(regionUID, 16);
  return true;
}

}  // namespace tolk
