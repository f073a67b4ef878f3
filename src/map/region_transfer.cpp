// A region's standing passing from one faction to another: the transfer of loyalty, control, colonial penetration, status and structures, and every region's legitimate owner set from its owner.
#include <algorithm>
#include <cstdint>

#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_rule_links.h"

namespace tolk {

namespace {

// The most loyalty a partial transfer moves in one call.
constexpr int32_t PartialLoyaltyStep = 5;
// The value lies one above the cap of 100 used when shares are added, so no sum can reach it; it
// is handed on as it stands.
constexpr int32_t RegionTransferFullPenetration = 101;

TRegion* RegionTransferRecordOf(TFaction& faction, int32_t regionUID) {
  TListRegions* records = map_links::FactionRegions(faction);
  return records ? records->Fetch(regionUID, true) : nullptr;
}

}  // namespace

// All checks come before the first write, so a missing record changes nothing. A faction giving to
// itself is refused: adding to and then zeroing the same record would wipe its loyalty. The whole
// flag decides how loyalty moves, while control and penetration pass in full either way.
void TRegionCmns::TransferRegionData(TFaction* toFaction, TFaction* fromFaction, bool withStructures, bool whole,
                                     int32_t regionUID) {
  if (!toFaction || !fromFaction || toFaction == fromFaction) return;
  TRegionCmn* common = Get(regionUID);
  TRegion* from = RegionTransferRecordOf(*fromFaction, regionUID);
  TRegion* to = RegionTransferRecordOf(*toFaction, regionUID);
  if (!common || !from || !to) return;
  if (from->Loyalty > 0) {
    if (whole) {
      to->SetLoyalty(std::min(100, to->Loyalty + from->Loyalty));
      from->SetLoyalty(0);
    } else {
      // A giver with 60 loses 5 and keeps 55; a giver with 3 loses 3 and ends at 0, not below.
      const int32_t moved = std::min(PartialLoyaltyStep, from->Loyalty);
      to->SetLoyalty(to->Loyalty + moved);
      from->SetLoyalty(from->Loyalty - moved);
    }
  }
  if (from->Control > 0) {
    to->SetControl(std::min(100, to->Control + from->Control));
    from->SetControl(0);
  }
  if (from->ColonialPen > 0) {
    to->SetColonialPen(from->ColonialPen == RegionTransferFullPenetration ? RegionTransferFullPenetration
                                                             : std::min(100, to->ColonialPen + from->ColonialPen));
    from->SetColonialPen(0);
  }
  // The receiver ends with the higher of the two statuses, and the giver's own is left alone.
  to->SetColStatus(std::max(to->ColStatus, from->ColStatus));
  // The title moves only when the giver held it. UID and pointer are set together before the
  // refresh.
  if (common->LegitOwner == fromFaction) {
    common->LegitOwnerUID = map_links::FactionUID(*toFaction);
    common->LegitOwner = toFaction;
    UpdateLegitOwners();
  }
  if (withStructures)
    TransfertStruc(toFaction, regionUID, false, true, map_links::FactionUID(*fromFaction),
                   region_rule_links::HostCurrentDay(), false);
}

void TRegionCmns::InitLegitOwners() {
  // Regions without an owner keep the legitimate owner they had.
  for (int32_t uid = 0; uid < Count(); ++uid)
    if (TRegionCmn* common = Get(uid); common && common->Owner)
      common->LegitOwnerUID = map_links::FactionUID(*common->Owner);
  UpdateLegitOwners();
}

}  // namespace tolk
