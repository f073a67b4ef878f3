// What losing a structure (captured or destroyed) costs its owner and gives its captor: victory points, with a bonus for a captured fort, and colonial penetration.
#include <cstdint>

#include "definitions/structures.h"
#include "map/faction_links.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_rule_links.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Victory points a captured fort is worth per level.
constexpr int32_t FortVPPerLevel = 5;
// The faction history entry of victory points from lost or captured structures.
constexpr int32_t HistoryStructuresLostVP = 1054;
// The highest partial colonial penetration: a complete colonisation (101)
// is never reduced by a loss.
constexpr int32_t PartialPenetrationMax = 100;

}  // namespace

void TStructure::ApplyLossEffects(TFaction* newOwner) {
  const TStrucDef* def = GetDef();
  const int32_t regionUID = Structures ? Structures->RegionUID : -1;
  if (def) {
    const int32_t bonus = IsFort() && newOwner ? FortVPPerLevel * Level : 0;
    TRegion* record = GetRegion();
    if (def->CPLossOnStcLost > 0 && rulColonialMode > 0 && record && record->ColonialPen <= PartialPenetrationMax) {
      const int32_t before = record->ColonialPen;
      record->SetColonialPen(before - def->CPLossOnStcLost);
      const int32_t change = record->ColonialPen - before;
      if (newOwner) {
        TListRegions* records = map_links::FactionRegions(*newOwner);
        if (TRegion* gained = records ? records->Fetch(regionUID, true) : nullptr)
          gained->SetColonialPen(gained->ColonialPen + change);
      }
    }
    if (def->VPLossOnStcLost != 0) {
      TFaction* owner = Faction ? Faction : record ? record->GetFaction() : nullptr;
      if (owner) {
        const int32_t loss = -(def->VPLossOnStcLost + bonus);
        region_rule_links::FactionChangeVP(*owner, loss);
        region_rule_links::FactionSetHistory(*owner, HistoryStructuresLostVP, loss);
      }
      if (newOwner) {
        const int32_t gain = def->VPGainOnStcBuilt + bonus;
        region_rule_links::FactionChangeVP(*newOwner, gain);
        region_rule_links::FactionSetHistory(*newOwner, HistoryStructuresLostVP, gain);
      }
    }
  }
  if (TRegionCmns* commons = map_links::GameRegionCommons(); commons && regionUID >= 0)
    commons->Update(regionUID, RegionUpdateStructures);
}

}  // namespace tolk
