// Where the map draws things in a region (anchor points by kind and faction), the placement grid, and the fog of war.
#include "game/map_anchors.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>

#include "core/geometry.h"
#include "core/log.h"
#include "core/view_state.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "game/game_file_links.h"
#include "map/faction_links.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Finds where in a region something is drawn and whether the player can see the region. GetCoo
// starts from the region's centre, asks GetCooSlot which display point suits the kind, faction and
// main mode, and moves stacks by the counter shift; where a step fails, the centre stands. Naval
// stacks in regions with fleet slots claim one for their faction instead, and the claim stays in
// the region definition between calls. IsRegionInFog keeps its answer in the shared region state
// in the same way.
constexpr int32_t MainMenuMode = 1;
constexpr int32_t FirstPanelMode = 2;
constexpr int32_t LastPanelMode = 7;
// The army shift that asks for counters centred on their point.
constexpr int32_t CentredCounterShift = -999;

TRegionDef* RegionDefOf(int32_t regionUID) { return RegionDefs ? RegionDefs->Get(regionUID) : nullptr; }

// Without a region table every region counts as not land.
bool IsLand(int32_t regionUID) { return RegionDefs && RegionDefs->IsLandRegion(regionUID); }

// The display point of a slot, the last one for a slot past the list; false
// when the region has no display points.
bool SlotPoint(const TRegionDef& def, int32_t slot, int32_t& x, int32_t& y) {
  const int32_t count = def.DisplayCoos.Count();
  if (count == 0 || slot < 0) return false;
  // With 5 points, slot 8 gives the point at index 4. On a false result x and y are untouched, so
  // the caller keeps the centre it had.
  const TCoo& point = def.DisplayCoos.Get(std::min(slot, count - 1));
  x = point.X;
  y = point.Y;
  return true;
}

// The per-faction naval slot: the first free one or the faction's own, claimed;
// the tenth when every one belongs to another faction.
int32_t ClaimFleetSlot(TRegionDef& def, int32_t factionUID) {
  for (int32_t i = 0; i < TRegionDef::FleetSlotCount; ++i) {
    // Whichever comes first wins, a free slot or the faction's own. With owners 7, 3 and -1 in the
    // first three slots, faction 3 gets slot 1 again and faction 9 claims slot 2. A faction thus
    // keeps its slot unless an earlier one becomes free.
    if (def.FleetSlotOwners[i] == -1 || def.FleetSlotOwners[i] == factionUID) {
      def.FleetSlotOwners[i] = factionUID;
      return i;
    }
  }
  // Returned without a claim, so the slot's owner stays the same and several factions may share
  // its point.
  return TRegionDef::FleetSlotCount - 1;
}

void AddCounterShift(int32_t kind, int32_t& x, int32_t& y) {
  // Tested first, so centring overrides the shifts of both stack kinds, in 3D as well. An image of
  // 40 by 30 moves the point by -20 and -15.
  if (ino2DArmyShiftX == CentredCounterShift) {
    int32_t width = 0, height = 0;
    GameCounterImageSize(kind, width, height);
    x -= width / 2;
    y -= height / 2;
  } else if (kind == AnchorLandStack) {
    x += Use3D ? ino3DArmyShiftX : ino2DArmyShiftX;
    y += Use3D ? ino3DArmyShiftY : ino2DArmyShiftY;
  } else {
    x += Use3D ? ino3DFleetShiftX : ino2DFleetShiftX;
    y += Use3D ? ino3DFleetShiftY : ino2DFleetShiftY;
  }
}

}  // namespace

int32_t GetIndicatorSlot(int32_t kind) {
  switch (kind) {
    case 5: return riCityscape;
    case 7: return riCountryscape;
    case 8: return riPillage;
    case 9: return riMiniFlag;
    case 10: return riSiege;
    case 11: return riRail;
    case 12: return riRD;
    case 13: return riResource;
    case 14: return riBlockade;
    case 15: return riPopulation;
    case 16: return riAirfield;
    case 17: return riMapAlea;
    case 18: return riWaypoint;
    // Kinds without a case of their own use the harbor slot too.
    default: return riHarbor;
  }
}

int32_t GetCooSlot(TFaction* faction, int32_t regionUID, int32_t kind, int32_t mainMode) {
  if (mainMode != 0 && (mainMode < FirstPanelMode || mainMode > LastPanelMode)) return -1;
  // Indicators depend on neither region nor faction.
  if (kind != AnchorLandStack && kind != AnchorNavalStack) return GetIndicatorSlot(kind);
  const bool land = IsLand(regionUID);
  // Comes before the ownership test, so a naval stack in a land region uses the harbor slot
  // whoever owns the region.
  if (kind == AnchorNavalStack && land) return riHarbor;
  if (land) {
    TRegionCmns* commons = map_links::GameRegionCommons();
    TFaction* owner = commons ? commons->GetOwner(regionUID) : nullptr;
    if (!owner || owner == faction) return riCityscape;
    // A missing faction ends up here when the region has an owner, and gets the enemy slot.
    return faction && map_links::FactionIsAlliedWithUID(*faction, owner->UID) ? riCityscape : riEnemyForce;
  }
  // No owner is looked up outside land: the player's faction gets the cityscape slot and the
  // others, allies included, the enemy slot.
  return faction && faction == map_links::GamePlayerFaction() ? riCityscape : riEnemyForce;
}

void GetCoo(TFaction* faction, int32_t regionUID, int32_t kind, int32_t& x, int32_t& y) {
  try {
    TRegionDef* def = RegionDefOf(regionUID);
    if (!def) return;
    // Set first, so that each later return leaves the centre as the point.
    x = def->CenterX;
    y = def->CenterY;
    if (!faction) return;
    if (!faction->Regions || !faction->Regions->Fetch(regionUID, true)) {
      WriteLog({"TGameSim.GetCoo", "Region not found", regionUID}, LogCritical);
      return;
    }
    // Taken before GetCooSlot is asked, so the main mode has no say in the claimed slot.
    if (kind == AnchorNavalStack && def->UsesFleetSlots) {
      SlotPoint(*def, ClaimFleetSlot(*def, faction->UID), x, y);
      return;
    }
    const int32_t slot = GetCooSlot(faction, regionUID, kind, GameMainMode());
    if (kind == AnchorLandStack || kind == AnchorNavalStack) {
      if (slot == -1) {
        WriteLog({"TGameSim.GetCoo", "Coordinate not found for region", regionUID, "Indic #", kind}, LogError);
        return;
      }
      if (SlotPoint(*def, slot, x, y)) AddCounterShift(kind, x, y);
      return;
    }
    // Unlike a stack, an indicator does not fall back to the last display point: a slot past the
    // list leaves it at the centre.
    if (slot != -1 && slot < def->DisplayCoos.Count()) SlotPoint(*def, slot, x, y);
  } catch (const std::exception& e) {
    WriteLog({"TGameSim.GetCoo", "Exception caught", e.what()}, FullDebug ? LogError : LogReporting);
  }
}

bool HasCooSlot(int32_t mainMode, int32_t kind) {
  TFaction* faction = map_links::GamePlayerFaction();
  auto hasRegions = [](TFaction* f) { return f && f->Regions && f->Regions->Count() > 0; };
  if (!hasRegions(faction)) {
    faction = nullptr;
    TFactions* factions = map_links::GameFactions();
    for (int32_t i = 0; factions && i < factions->Count() && !faction; ++i)
      if (hasRegions(factions->GetFaction(i))) faction = factions->GetFaction(i);
  }
  if (!faction) return false;
  // hasRegions has made sure that the list holds at least one region.
  const TRegion* first = faction->Regions->Get(0);
  return first && GetCooSlot(faction, first->UID, kind, mainMode) != -1;
}

void SnapToGrid(int32_t& x, int32_t& y) {
  // Integer division drops the remainder toward 0: 27 becomes 20 and -27 becomes -20, so -9 to 9
  // all land on 0.
  x = x / MapGridStep * MapGridStep;
  y = y / MapGridStep * MapGridStep;
}

int32_t GetGridDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // The parameters are copies, so the caller's points do not move. (4, 9) and (38, 42) snap to (0,
  // 0) and (30, 40), 50 apart.
  SnapToGrid(x1, y1);
  SnapToGrid(x2, y2);
  const double dx = static_cast<double>(int64_t{x2} - x1);
  const double dy = static_cast<double>(int64_t{y2} - y1);
  // Points at opposite ends of the 32-bit range are further apart than any
  // 32-bit distance: the largest one is given.
  return static_cast<int32_t>(std::min<double>(std::trunc(std::sqrt(dx * dx + dy * dy)), INT32_MAX));
}

bool IsPointOnMap(int32_t x, int32_t y) {
  // The upper bounds are included: x equal to sysGameSimWidth is still on the map.
  return x >= 0 && x <= sysGameSimWidth && y >= 0 && y <= sysGameSimHeight;
}

bool IsRegionOffView(int32_t regionUID, const TRenderInfos& view) {
  const TRegionDef* def = RegionDefOf(regionUID);
  // An unknown region counts as off view.
  if (!def) return true;
  return view.IsRectOutside(def->DisplayMinX, def->DisplayMinY, def->DisplayMaxX, def->DisplayMaxY);
}

int32_t GetTerrainImageClass(int32_t terrainType) {
  switch (terrainType) {
    case 0:
    case 31: return 2;
    case 5:
    case 6:
    case 7:
    case 8:
    case 16:
    case 32: return 3;
    default: return 1;
  }
}

bool IsRegionInFog(int32_t regionUID) {
  if (!FoWActivated || EditorMode) return false;
  TFaction* player = map_links::GamePlayerFaction();
  if (!player) return true;
  TRegionCmns* commons = map_links::GameRegionCommons();
  TRegionCmn* common = commons ? commons->Get(regionUID) : nullptr;
  // Without the region's shared state nothing of it can be known.
  if (!common) return true;
  // Tested before the cache, so a blocked region is in fog even when the cache says it is seen.
  if (common->BlockState == 2) return true;
  // -1 means not worked out yet. The stored answer does not say which faction it was made for, so
  // it has to go back to -1 when the player's faction or its detection changes.
  if (common->FogCache == -1) {
    const int32_t level = RegionDetectionLevel(regionUID, player, IsLand(regionUID) ? DetectLand : DetectSea);
    // A level of 0 or less is no detection at all.
    common->FogCache = level <= 0 ? 1 : 0;
  }
  return common->FogCache == 1;
}

}  // namespace tolk
