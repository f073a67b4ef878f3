// A faction's route graph: one node per region of the map, linked along the region links its stacks may use this turn, and the regions its supply may be traced through.
#include "core/log.h"
#include <algorithm>

#include "definitions/terrains.h"
#include "forces/supply_links.h"
#include "factions/faction_rule_links.h"
#include "map/faction_links.h"
#include "map/region_common.h"
#include "settings/settings.h"
#include "factions/faction.h"
#include "map/path_finder.h"
#include "map/region.h"
#include "map/region_table.h"

namespace tolk {

namespace {

// Crossing terrains that a fleet in a neighbouring water region can close.
bool IsCuttableCrossing(int32_t crossingUID) {
  switch (crossingUID) {
    case 18: case 21: case 22: case 24: case 27: case 28: return true;
    default: return false;
  }
}

// Water terrains from which a fleet cuts a crossing.
bool IsCuttingWaterTerrain(int32_t terrainUID) { return terrainUID == 3 || terrainUID == 4 || terrainUID == 13; }

// Enemy naval sub-units that count, leaders and support left out: stacks not
// passive, or with static fire allowed only those in offensive posture.
constexpr int32_t LinkCutFilterNotPassive = 49;
constexpr int32_t LinkCutFilterOffensive = 50;
constexpr int32_t NavalGroupKind = 2;

bool LinkAllowed(void* faction, int32_t from, int32_t to) {
  return !static_cast<TFaction*>(faction)->IsLinkCut(from, to);
}

// The region table's kept land lists open for one walk, closed when it ends, even by an exception: left open, they
// would answer after a terrain or a link has changed.
class TKeptLandLinksWalk {
 public:
  explicit TKeptLandLinksWalk(const TRegionDefs& map) : map_(map), open_(map.OpenKeptLandLinks()) {}
  ~TKeptLandLinksWalk() {
    if (open_) map_.CloseKeptLandLinks();
  }
  TKeptLandLinksWalk(const TKeptLandLinksWalk&) = delete;
  TKeptLandLinksWalk& operator=(const TKeptLandLinksWalk&) = delete;
  bool IsOpen() const { return open_; }

 private:
  const TRegionDefs& map_;
  const bool open_;
};

}  // namespace

int32_t LinkCutRoll(int32_t turn, int32_t a, int32_t b, int32_t common) {
  // The product wraps as a signed 64-bit integer would; it is formed in
  // unsigned arithmetic, where wrapping is defined, and read back as signed.
  const int64_t turnFactor = std::max<int64_t>(1, turn < 0 ? -static_cast<int64_t>(turn) : turn);
  uint64_t product = static_cast<uint64_t>(turnFactor);
  product *= static_cast<uint64_t>(static_cast<int64_t>(a) + 1);
  product *= static_cast<uint64_t>(static_cast<int64_t>(b) + 1);
  product *= static_cast<uint64_t>(static_cast<int64_t>(common) + 1);
  const int64_t wrapped = static_cast<int64_t>(product);
  return static_cast<int32_t>(wrapped % 100);
}

bool TFaction::IsLinkCut(int32_t a, int32_t b) {
  if (!RegionDefs) return false;
  if (!IsCuttableCrossing(RegionDefs->GetCrossingUID(a, b))) return false;
  const TTerrainDef* terrainA = RegionDefs->GetTerrainDef(a);
  const TTerrainDef* terrainB = RegionDefs->GetTerrainDef(b);
  if (!terrainA || !terrainB || terrainA->Kind != terrainB->Kind) return false;
  TRegionCmns* commons = map_links::GameRegionCommons();
  if (!commons) return false;
  RegionDefs->GetCommonRegion(a, b, CommonRegionsScratch);
  const int32_t turn = GameCurrentTurn();
  const int32_t filter = rulAllowStaticFire ? LinkCutFilterOffensive : LinkCutFilterNotPassive;
  for (int32_t i = 0; i < CommonRegionsScratch.Count(); ++i) {
    const int32_t common = CommonRegionsScratch.Get(i);
    const TTerrainDef* terrain = RegionDefs->GetTerrainDef(common);
    if (!terrain || terrain->Kind == terrainA->Kind || !IsCuttingWaterTerrain(terrain->UID)) continue;
    const int64_t ships = commons->GetEnemyGroupsNb(NavalGroupKind, UID, true, filter, common);
    const int64_t chance = std::min<int64_t>(ships * bloValueBySU_LinkCut, bloMaxPerc_LinkCut);
    if (chance > LinkCutRoll(turn, a, b, common)) return true;
  }
  return false;
}

void TFaction::ClearPFLinks() {
  if (!PathFinder || !RegionDefs || PathFinder->Count() == 0) return;
  // A graph made for another map is left as it is: its links would join the
  // wrong regions. The turn goes on; that faction's stacks find no new route.
  if (PathFinder->Count() != RegionDefs->Count()) {
    WriteLog({"TFaction.ClearPFLinks", "Pathfinder and RegionDefs dont have the same number of nodes/terrains, PF:",
              PathFinder->Count(), "RD:", RegionDefs->Count()},
             LogError);
    return;
  }
  PathFinder->ClearAllNeighbors();
}

bool TFaction::IsLinkOpen(int32_t a, int32_t b) const {
  if (!rulDirectionalLinkON || !RegionDefs) return true;
  return RegionDefs->GetTransLink(a, b) >= 1;
}

void TFaction::CalcRailRegions() {
  constexpr int32_t RailControl = 25;
  const TRegionCmns* commons = map_links::GameRegionCommons();
  const int32_t count = commons && RegionDefs ? RegionDefs->Count() : 0;
  RailRegions.assign(static_cast<size_t>(count), 0);
  for (int32_t uid = 0; uid < count && Regions; ++uid) {
    const TRegion* record = Regions->Fetch(uid, false);
    const TRegionCmn* common = commons->Get(uid);
    if (!record || !common) continue;
    const bool railed = common->TransportLvl == 3 || common->TransportLvl == 4;
    RailRegions[static_cast<size_t>(uid)] = railed && record->GetAlliedControl() >= RailControl ? 1 : 0;
  }
  RailRegionsBuilt = true;
}

bool TFaction::CanUseRailBetween(int32_t a, int32_t b, bool useTable) {
  if (useTable) {
    if (!RailRegionsBuilt) CalcRailRegions();
    auto marked = [this](int32_t uid) {
      return uid >= 0 && uid < static_cast<int32_t>(RailRegions.size()) && RailRegions[static_cast<size_t>(uid)] != 0;
    };
    return marked(a) && marked(b) && IsLinkOpen(a, b);
  }
  const TRegionCmns* commons = map_links::GameRegionCommons();
  auto railed = [commons](int32_t uid) {
    const TRegionCmn* common = commons ? commons->Get(uid) : nullptr;
    if (!common) return false;
    const int32_t level = common->TransportLvl;
    return level == 3 || level == 4 || level == 131 || level == 132;
  };
  return railed(a) && railed(b) && (IsLinkOpen(a, b) || a == b);
}

void TFaction::CalcTransitRegions() {
  constexpr int32_t TransitControl = 25;
  const int32_t count = RegionDefs ? RegionDefs->Count() : 0;
  TransitRegions.assign(static_cast<size_t>(count), 0);
  for (int32_t uid = 0; uid < count && Regions; ++uid) {
    const TRegion* record = Regions->Fetch(uid, false);
    if (!record || record->IsBesieged(true, false)) continue;
    bool passes = false;
    if (RegionDefs->IsLandRegion(uid)) {
      passes = record->GetAlliedControl() >= TransitControl;
    } else if (RegionDefs->IsWaterRegion(uid)) {
      passes = !record->IsBlockaded();
    }
    TransitRegions[static_cast<size_t>(uid)] = passes ? 1 : 0;
  }
}

TPathFinder* TFaction::GetPathFinder() {
  if (!PathFinder) return nullptr;
  if (PathFinder->Count() == 0 && RegionDefs) {
    PathFinder->AddMapNodes(*RegionDefs);
    CalcPFLinks();
  }
  return PathFinder.get();
}

void TFaction::CalcPFLinks() {
  if (!PathFinder || !RegionDefs) return;
  ClearPFLinks();
  if (PathFinder->Count() != RegionDefs->Count()) return;
  // A faction without stacks has nothing to route, nor has a dormant one.
  if (GroupCount() == 0 || faction_links::FactionIsDormant(*this)) return;
  // A link is cut only at a crossing. A region found at its UID's place whose links have no crossing at all gives
  // every link toward a region (not -1) no crossing terrain, with nothing logged, whichever of its links to that
  // region the look-up meets: IsLinkCut answers false for those without being asked.
  PathFinder->LinkMapNodes(*RegionDefs, &LinkAllowed, this, true);
}

bool TFaction::LinkingExsts(int32_t from, int32_t to) {
  if (from == -1 || to == -1) {
    WriteLog({"TRegionDefs.LinkingExsts", "Undefined regions: start", from, "end:", to}, LogError);
    return false;
  }
  const TPathFinder* finder = GetPathFinder();
  return finder && finder->HasLink(from, to);
}

void TFaction::BuildSupplyPass() {
  constexpr int32_t SupplyPassControl = 25;
  const int32_t count = RegionDefs ? RegionDefs->Count() : 0;
  SupplyPass.assign(static_cast<size_t>(count), 0);
  if (count == 0 || !Regions) return;
  // Whether a region is water and each water region's land neighbours are the same for every faction: on a map
  // whose look-ups write nothing they come from the region table's kept lists (the questions below change no
  // terrain and no link), else every look-up is made again, with its lines.
  const TKeptLandLinksWalk walk(*RegionDefs);
  const bool kept = walk.IsOpen();
  for (int32_t uid = 0; uid < count; ++uid) {
    const TRegion* record = Regions->Fetch(uid, false);
    if (!record) continue;
    const bool water = kept ? RegionDefs->KeptIsWaterRegion(uid) : RegionDefs->IsWaterRegion(uid);
    const bool passes = water ? !record->HasAdjEnemyBombard() : record->GetAlliedControl() >= SupplyPassControl;
    // The siege test walks every stack of the region: it is asked only where the region would pass otherwise,
    // which on a large map is a faction's own realm rather than the whole map.
    SupplyPass[static_cast<size_t>(uid)] = passes && !record->IsBesieged(false, false) ? 1 : 0;
  }
}

}  // namespace tolk
