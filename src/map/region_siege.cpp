// A faction's record of a region: its siege state and how far the faction sees there.
#include <algorithm>

#include "core/log.h"
#include "forces/detection_links.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "map/faction_links.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_rule_links.h"
#include "map/region_table.h"

namespace tolk {

namespace {

// Relations at or below this make a faction a besieger.
constexpr int32_t SiegeRelationThreshold = -25;
// Control or loyalty from which the faction's people report what they see.
constexpr int32_t SightThreshold = 51;
constexpr int32_t MinimumLandDetection = 2;
// The loyalty siege test counts allied land units of stacks that are not
// passive (1), leaving out leader-only (16) and support (32) units.
constexpr int32_t LoyaltySiegeFilter = 49;

bool RegionSiegeIsLand(int32_t regionUID) { return RegionDefs && RegionDefs->IsLandRegion(regionUID); }

// A land stack in a land region, or a naval stack in a water region.
bool MatchesMedium(const TGroup& group, int32_t regionUID) {
  const bool land = RegionSiegeIsLand(regionUID);
  return land ? group.GetKind() == LandKind : group.GetKind() == NavalKind;
}

}  // namespace

void TRegion::UpdateSiege() { Besieged = HasStructures() && IsBesieged(false, false); }

bool TRegion::IsBesieged(bool loyalty, bool ignoreOwnForces) const {
  const TRegionCmn* common = GetCommon();
  if (!common || common->Groups->Count() == 0) return false;
  if (!ignoreOwnForces) {
    for (const TGroup* group : Groups) {
      if (group->InStructure == 0 && group->Posture != psPassive && region_rule_links::GroupCombatUnits(*group) > 0 &&
          MatchesMedium(*group, UID))
        return false;
    }
  }
  const TFaction* own = GetFaction();
  if (own) {
    for (int32_t i = 0; i < common->Groups->Count(); ++i) {
      const TGroup* group = common->Groups->Get(i);
      if (group->FactionUID == 0) continue;
      const TFaction* other = map_links::FactionByUID(group->FactionUID, false);
      if (!other || other == own) continue;
      if (region_rule_links::GroupCombatUnits(*group) <= 0 || group->Posture == psPassive) continue;
      if (!region_rule_links::FactionIsHostileAt(*other, *own, SiegeRelationThreshold)) continue;
      if (MatchesMedium(*group, UID)) return true;
    }
  }
  if (loyalty && map_links::GameLoyaltyRule() && RegionSiegeIsLand(UID) && GetCurrentLoyalty() < SightThreshold && own &&
      region_rule_links::FriendlyCount(LandKind, map_links::FactionUID(*own), false, LoyaltySiegeFilter, UID) == 0)
    return true;
  return false;
}

int32_t TRegion::GetDetectValue(int32_t medium, bool withPartners) const {
  int32_t value = 0;
  if (medium == DetectLand) {
    if (Control >= SightThreshold ||
        (map_links::GameLoyaltyRule() && GetCurrentLoyalty() >= SightThreshold))
      value = MinimumLandDetection;
    for (const TGroup* group : Groups) value = std::max(value, group->GetDetectLand());
  } else if (medium == DetectSea) {
    for (const TGroup* group : Groups) value = std::max(value, group->GetDetectSea());
  } else {
    WriteLog({"TRegion.GetDetectValue", "The fonction only handle Land and Sea groups."}, LogError);
    return 0;
  }
  if (withPartners) {
    if (TFaction* faction = GetFaction()) {
      for (TFaction* giver : region_rule_links::FactionIntelGivers(*faction)) {
        TListRegions* regions = giver ? map_links::FactionRegions(*giver) : nullptr;
        const TRegion* record = regions ? regions->Fetch(UID, false) : nullptr;
        if (record) value = std::max(value, record->GetDetectValue(medium, false));
      }
    }
  }
  return value;
}

bool TRegion::IsUndetected(int32_t medium) const {
  return detection_links::RegionDetectionLevel(UID, GetFaction(), medium) == 0;
}

}  // namespace tolk
