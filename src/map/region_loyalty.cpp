// A faction's record of a region: the loyalty of the region to the faction, under either loyalty rule.
#include "core/log.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "settings/settings.h"

namespace tolk {

int32_t TRegion::GetLoyalty() const { return rulSimpleLoyalty ? GetSimpleLoyalty() : Loyalty; }

int32_t TRegion::GetCurrentLoyalty() const { return GetLoyalty(); }

int32_t TRegion::GetSimpleLoyalty() const {
  if (!rulSimpleLoyalty) {
    WriteLog({"TRegion.GetSimpleLoyalty", "Simple loyalty should only be called if the rule is active"}, LogError);
    return 0;
  }
  if (!map_links::GameLoyaltyRule()) return 100;
  TRegionCmn* common = GetCommon();
  const int32_t shared = common ? common->GetLoyalty() : -1;
  if (shared == -1) return -1;
  const TFaction* faction = GetFaction();
  switch (faction ? map_links::FactionSide(*faction) : -1) {
    case 0: return shared;
    case 1: return 100 - shared;
    default: return 0;
  }
}

}  // namespace tolk
