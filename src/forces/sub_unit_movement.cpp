// Sub-unit movement: terrain days by move type and weather, the days to enter a region by land, road or rail, the move ratio and the step costs the path finder asks for.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <span>
#include <vector>

#include "core/log.h"
#include "core/percentages.h"
#include "core/rounding.h"
#include "definitions/terrains.h"
#include "forces/faction_links.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/movement_links.h"
#include "forces/day_cost_memo.h"
#include "forces/path_step_memo.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/command_links.h"
#include "forces/unit_defs.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr int32_t WaterFallbackMoveType = mtShallow;
constexpr int32_t DestroyedRailFactor = 10;
constexpr int32_t ForcedMarchBonus = 25;
// How much of a cohesion shortfall slows a march, in percent.
constexpr int32_t CohesionMoveWeight = 50;

bool IsDestroyedRail(int32_t level) { return level == 131 || level == 132; }

// Set by TSubUnit::GetDayCost where its answer read the region of origin; cleared by whoever asks.
bool DayCostReadOrigin = false;

TRegionCmn* CommonOf(int32_t regionUID) {
  const TRegionCmns* commons = map_links::GameRegionCommons();
  return commons ? commons->Get(regionUID) : nullptr;
}

int32_t TransportLevelOf(int32_t regionUID) {
  const TRegionCmn* common = CommonOf(regionUID);
  return common ? common->TransportLvl : 0;
}

int32_t TerrainOfRegion(int32_t regionUID) {
  const TRegionDef* def = RegionDefs ? RegionDefs->Get(regionUID) : nullptr;
  return def ? def->GetTerrainType() : 0;
}

const TTerrainDef* TerrainDef(int32_t terrainUID) { return TerrainDefs ? TerrainDefs->Get(terrainUID) : nullptr; }

// How the state of the land slows a march: an uncolonised region by how
// little of it is developed (under the colonial rules), else the speed of
// its development level when that rule is on.
int32_t ApplyGroundSpeed(int32_t regionUID, int32_t cost) {
  if (cost >= ImpassableCost) return cost;
  const TRegionCmns* commons = map_links::GameRegionCommons();
  TRegionCmn* common = commons ? commons->Get(regionUID) : nullptr;
  if (!common) return cost;
  if (rulColonialMode > 1 && commons->IsUncolonized(regionUID))
    return RoundHalfEven((200.0 - common->Development) * cost / 100);
  if (rulRgnDevMoveSpeed) return RoundHalfEven(static_cast<double>(common->GetDevMoveSpeed()) * cost / 100);
  return cost;
}

}  // namespace

int32_t TSubUnit::GetMoveRatio() const {
  const TModel* model = GetModel();
  return model ? model->MoveRatio : 0;
}

namespace {

// Whether the stack stands in a town: of any faction, as a town held by treaty or just taken shelters it too.
bool StandsInTown(const TGroup& group) {
  const TRegionCmns* commons = map_links::GameRegionCommons();
  return commons && commons->HasCityScapeStruc(group.StartSubSpace);
}

// The costs of one element over the terrains [first, last) in one weather, each handed to take(terrainUID, cost)
// in rising order; terrainOf(terrainUID) gives the terrain. What a cost reads besides the terrain (the model, the stack, whether the element may take to
// the water, whether it is a leader) stays the same over the walk, so it is found once, and only when a terrain
// first needs it; the town the stack stands in (inTown(stack)) is asked for each terrain that needs it, as that
// question logs a line for a stack outside the map each time it is asked.
template <typename TerrainOf, typename Take, typename InTown = bool (*)(const TGroup&)>
void WalkTerrainCosts(const TSubUnit& subUnit, int32_t first, int32_t last, int32_t weather, TerrainOf terrainOf,
                      Take take, InTown inTown = StandsInTown) {
  const TModel* model = subUnit.GetModel();
  if (!model) {
    for (int32_t terrainUID = first; terrainUID < last; ++terrainUID) take(terrainUID, ImpassableCost);
    return;
  }
  const TGroup* group = subUnit.UnitRef ? subUnit.UnitRef->GetParentGroup() : nullptr;
  enum class Known : uint8_t { NotAsked, No, Yes };
  Known water = Known::NotAsked, leader = Known::NotAsked;
  for (int32_t terrainUID = first; terrainUID < last; ++terrainUID) {
    // The terrain is looked up once: a stack's refresh asks every terrain of every kind of element.
    const TTerrainDef* terrain = terrainOf(terrainUID);
    int32_t cost = terrain ? terrain->GetDayCost(weather, model->MoveType) : ImpassableCost;
    if (cost >= ImpassableCost && subUnit.UnitRef) {
      if (water == Known::NotAsked)
        water = subUnit.HostWaterFlag || (group && group->HasOrder(soRiverMove)) ? Known::Yes : Known::No;
      if (water == Known::Yes) cost = terrain ? terrain->GetDayCost(weather, WaterFallbackMoveType) : ImpassableCost;
    }
    if (cost >= ImpassableCost && terrain && terrain->Kind == 0 && model->Kind == LandKind && subUnit.UnitRef &&
        group) {
      // A land unit in a town is never stranded by the weather: the mildest
      // weather that lets it through counts.
      if (inTown(*group))
        for (int32_t w : {3, 2, 1, 0}) {
          const int32_t c = terrain->GetDayCost(w, model->MoveType);
          if (c < ImpassableCost) {
            cost = c;
            break;
          }
        }
    }
    cost = std::max(1, cost);
    // A pure leader (a leader of a one-hit model): the cheap tests first.
    if (cost < ImpassableCost && !subUnit.HostCarrier && model->Hits == 1) {
      if (leader == Known::NotAsked) leader = subUnit.IsLeader() ? Known::Yes : Known::No;
      if (leader == Known::Yes) cost = std::min(cost, terLeaderCostOther);
    }
    take(terrainUID, cost);
  }
}

}  // namespace

int32_t TSubUnit::GetTerrainCost(int32_t terrainUID, int32_t weather) const {
  int32_t cost = ImpassableCost;
  WalkTerrainCosts(*this, terrainUID, terrainUID + 1, weather, TerrainDef,
                   [&cost](int32_t, int32_t found) { cost = found; });
  return cost;
}

void TSubUnit::AppendImpassableTerrains(int32_t count, int32_t weather, std::vector<int32_t>& list) const {
  WalkTerrainCosts(*this, 0, count, weather, TerrainDef, [&list](int32_t terrainUID, int32_t cost) {
    if (cost >= ImpassableCost) list.push_back(terrainUID);
  });
}

void TSubUnit::AppendImpassableTerrains(std::span<const TTerrainDef* const> terrains, int32_t weather,
                                        std::vector<int32_t>& list) const {
  WalkTerrainCosts(
      *this, 0, static_cast<int32_t>(terrains.size()), weather,
      [terrains](int32_t terrainUID) { return terrains[static_cast<size_t>(terrainUID)]; },
      [&list](int32_t terrainUID, int32_t cost) {
        if (cost >= ImpassableCost) list.push_back(terrainUID);
      });
}

void TSubUnit::AppendImpassableTerrainsGivenTown(std::span<const TTerrainDef* const> terrains, int32_t weather,
                                                 bool town, std::vector<int32_t>& list, int32_t& townAsks) const {
  townAsks = 0;
  WalkTerrainCosts(
      *this, 0, static_cast<int32_t>(terrains.size()), weather,
      [terrains](int32_t terrainUID) { return terrains[static_cast<size_t>(terrainUID)]; },
      [&list](int32_t terrainUID, int32_t cost) {
        if (cost >= ImpassableCost) list.push_back(terrainUID);
      },
      [town, &townAsks](const TGroup&) {
        ++townAsks;
        return town;
      });
}

int32_t TSubUnit::GetDayCost(int32_t regionUID, int32_t terrainUID, bool transport, int32_t originUID) const {
  // Without a region of origin and a link, a terrain the element cannot cross
  // in the weather by itself nor be carried over leaves every region of it
  // closed: a stack looking for any region it may enter keeps that answer.
  TDayCostMemo* memo = nullptr;
  int32_t weather = 0;
  bool terrainBlocks = false;
  const uint64_t linesBefore = LogLinesAdded;
  const int32_t days = [&]() -> int32_t {
    int32_t cost = ImpassableCost;
    try {
      const TModel* model = GetModel();
      weather = movement_links::RegionWeather(regionUID);
      if (originUID < 0 && UnitUID != -1 && UnitRef) {
        const TGroup* owner = UnitRef->GetParentGroup();
        if (owner && owner->LinkGroupUID <= 0) memo = TDayCostMemo::OpenFor(owner);
      }
      if (memo && memo->KnownImpassable(this, terrainUID, weather)) {
        // The region's own record is looked up as the road question would.
        CommonOf(regionUID);
        return ImpassableCost;
      }
      cost = GetTerrainCost(terrainUID, weather);
      // The terrain's own days: the leader's wilderness test and the road
      // formula start from them, whatever the supply penalty made of the cost.
      const double terrainDays = cost;
      TUnit* unit = GetUnit();
      TGroup* group = unit ? unit->GetParentGroup() : nullptr;
      TFaction* faction = group ? group->GetFaction() : nullptr;
      if (!model || !faction) return cost;
      terrainBlocks = cost >= ImpassableCost;
      const int32_t factionUID = group->FactionUID;
      const bool aiPlayed = FactionAILevel(*faction) > 0;
      if (cost < ImpassableCost && unit->Supplied == 0 && !aiPlayed) cost = RoundHalfEven((100.0 + model->SupMovePen) * cost / 100);
      if (cost < ImpassableCost && IsPureLeader()) {
        TRegionCmn* common = CommonOf(regionUID);
        if ((common && common->GetDevLevel() > 0) || terLeaderCostWild >= terrainDays)
          cost = std::min(cost, terLeaderCostOther);
        else
          cost = terLeaderCostWild;
      }
      const bool landStack = group->GetKind() == LandKind;
      if (landStack && originUID >= 0 && (HostWaterFlag || group->HasOrder(soRiverMove)) && RegionDefs &&
          RegionDefs->IsClosedToShips(regionUID, weather) &&
          (DayCostReadOrigin = true, RegionDefs->IsOpenWater(originUID, movement_links::RegionWeather(originUID))))
        return movement_links::GroupUnloadDays(*group);
      if (landStack && originUID >= 0 && model->MoveType == mtTracked) {
        DayCostReadOrigin = true;
        if (!movement_links::FactionCanUseRailBetween(factionUID, originUID, regionUID, true)) return ImpassableCost;
        if (IsDestroyedRail(TransportLevelOf(originUID)) || IsDestroyedRail(TransportLevelOf(regionUID)))
          cost = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(cost) * DestroyedRailFactor, ImpassableCost));
        return std::min(cost, ImpassableCost);
      }
      const TTerrainDef* terrain = TerrainDef(terrainUID);
      const int32_t roads = TransportLevelOf(regionUID);
      if (cost < ImpassableCost && roads != 0 && model->Kind == LandKind && !(terrain && terrain->IsCrossing)) {
        const double clearCost = GetTerrainCost(0, weather);
        int32_t real = terPercCostRealRoad, clear = terPercCostClearRoad;
        if (roads == 1) {
          real = terPercCostRealTrack;
          clear = terPercCostClearTrack;
        } else if (roads == 5 && originUID >= 0 && UnitRef &&
                   (DayCostReadOrigin = true, movement_links::FactionIsLinkUsable(factionUID, originUID, regionUID))) {
          real = terPercCostRealMajorRoad;
          clear = terPercCostClearMajorRoad;
        }
        double value = terrainDays;
        if (terNewRoadCalc == 1) {
          double a = value * real / 100;
          if (terrainUID != 0 && clearCost > a) a = clearCost;
          const double b = std::min(clear * clearCost / 100, value);
          value = ((100 - terPercCostPercUseClear) * a + terPercCostPercUseClear * b) / 100;
        } else {
          value = std::min(value, clear * clearCost / 100);
        }
        cost = value < 1 ? 1 : RoundHalfEven(value);
      }
      cost = ApplyGroundSpeed(regionUID, cost);
      if (HostCarrier) return std::clamp(cost, 1, ImpassableCost);
      if (transport && regionUID >= 0 && group->GetLinkState() == lsCarriedFree && RegionDefs &&
          RegionDefs->RegionAreLinked(group->StartSubSpace, regionUID, false, false) &&
          RegionDefs->IsLandRegion(regionUID) && terrain && terrain->Kind == 0)
        cost = movement_links::GroupUnloadDays(*group);
      if (cost >= ImpassableCost && GetWeight() != -999) {
        cost = movement_links::GroupCarrierMoveCost(*group, terrainUID, weather);
        if (cost >= ImpassableCost && transport) {
          if (group->LinkGroupUID <= 0) return ImpassableCost;
          if (group->GetLinkState() == lsTransported) {
            TGroup* carrier = movement_links::GroupLinkGroup(*group);
            if (carrier && carrier->EndSubSpace == regionUID) cost = movement_links::GroupLoadDays(*group);
          }
        }
      }
    } catch (const std::exception& e) {
      memo = nullptr;
      WriteLog({"TSubUnit.GetDayCost", "Exception caught:", e.what(), Name}, LogCritical);
    }
    return std::clamp(cost, 1, ImpassableCost);
  }();
  if (memo && terrainBlocks && days >= ImpassableCost && LogLinesAdded == linesBefore)
    memo->NoteImpassable(this, terrainUID, weather);
  return days;
}

namespace {

// The terrain abilities of the sub-unit, its unit, its stack's units and its
// commander for a terrain, which only factions played by people enjoy.
int32_t TerrainAbilitiesBonus(const TSubUnit& subUnit, const TUnit& unit, const TGroup& group, int32_t terrainUID) {
  return subUnit.GetTerrainAbilityCost(terrainUID) + unit.GetTerrainAbility(terrainUID) +
         group.GetUnitsTerrainAbility(terrainUID) + group.GetLeaderTerrainAbility(terrainUID);
}

// What a computer-played faction's level adds to a move ratio: the easiest
// level marches slower, the two hardest faster.
int32_t AILevelRatioBonus(int32_t aiLevel) {
  switch (aiLevel) {
    case 1: return -15;
    case 3: return 10;
    case 4: return 20;
    default: return 0;
  }
}

int32_t ScalePercent(int32_t percent, int32_t ratio) { return RoundHalfEven(static_cast<double>(percent) * ratio / 100); }

// Units raised for one area (the model classes 1 and 2) march slower out of
// it, as every unit does out of its home area.
bool MarchesOutsideItsArea(const TSubUnit& subUnit, const TModel& model, const TUnit& unit) {
  if (subUnit.IsOutsideHome()) return true;
  if (model.ModelClass != 1 && model.ModelClass != 2) return false;
  const TUnitDef* def = unit.GetUnitDef();
  return def && def->Area != -1 && !unit.IsInDefArea();
}

// What command leaves of a move: a stack waiting for its leader to act
// moves as if its command were at the worst penalty allowed.
int32_t CommandShare(const TGroup& group, const TFaction& faction) {
  return 100 - (group.IsActivated() ? group.GetCmdPenalty() : FactionLevelFactor(faction));
}

// Ships that burn power but cannot store any crawl when left without it.
bool RunsOutOfPower(const TModel& model) {
  return rulEconomyMode > 1 && rulPowerUsage > 0 && model.Kind == NavalKind && model.PowerStore <= 0 &&
         model.PowerUsage > 1;
}

}  // namespace

int32_t TSubUnit::GetFinalMoveRatio(int32_t regionUID) const {
  int32_t ratio = 0;
  try {
    ratio = GetMoveRatio();
    if (ratio <= 0) return 0;
    TUnit* unit = GetUnit();
    TGroup* group = unit ? unit->GetParentGroup() : nullptr;
    TFaction* faction = group ? group->GetFaction() : nullptr;
    if (!faction) return ratio;
    ratio += AILevelRatioBonus(FactionAILevel(*faction));
    ratio = std::max(0, ratio);
    if (HostCarrier) return ratio;
    const TModel* model = GetModel();
    if (model && MarchesOutsideItsArea(*this, *model, *unit)) ratio = ScalePercent(areaOutsideHomeMR, ratio);
    const int32_t terrain = TerrainOfRegion(regionUID);
    const int32_t weather = movement_links::RegionWeather(regionUID);
    if (group->GetKind() == NavalKind && GetWeight() != -999 && GetTerrainCost(terrain, weather) >= ImpassableCost)
      return movement_links::GroupMoveRatioByTransportation(*group);
    if (group->GetKind() == LandKind && (HostWaterFlag || group->HasOrder(soRiverMove)) && RegionDefs &&
        RegionDefs->IsOpenWater(regionUID, weather))
      return 100;
    if (unit->HasHaltedSubUnit()) return 0;
    const bool aiPlayed = FactionAILevel(*faction) > 0;
    if (!aiPlayed) ratio += TerrainAbilitiesBonus(*this, *unit, *group, terrain);
    if (group->HasOrder(soForcedMarch)) ratio += ForcedMarchBonus;
    if (!aiPlayed) {
      ratio = ScalePercent(CommandShare(*group, *faction), ratio);
      if (rulCohesion && !IsPureLeader())
        ratio = static_cast<int32_t>(static_cast<int64_t>(DampenPercent(GetCohesionPct(true), CohesionMoveWeight)) *
                                     ratio / 100);
    }
    if (model && RunsOutOfPower(*model))
      ratio = ScalePercent(aiPlayed ? milUnsuppliedNavalMovementPercAI : milUnsuppliedNavalMovementPercHuman, ratio);
  } catch (const std::exception& e) {
    WriteLog({"TSubUnit.GetFinalMoveRatio", "Exception caught:", e.what(), Name}, LogCritical);
  }
  return std::max(0, ratio);
}

int32_t TSubUnit::GetFinalMoveRatio_ForCrossing(int32_t crossingTerrainUID) const {
  int32_t ratio = 0;
  try {
    ratio = GetMoveRatio();
    if (ratio <= 0) return 0;
    TUnit* unit = GetUnit();
    TGroup* group = unit ? unit->GetParentGroup() : nullptr;
    TFaction* faction = group ? group->GetFaction() : nullptr;
    if (!faction) return ratio;
    ratio += AILevelRatioBonus(FactionAILevel(*faction));
    if (HostCarrier) return ratio;
    const bool aiPlayed = FactionAILevel(*faction) > 0;
    if (!aiPlayed && IsOutsideHome()) ratio = ScalePercent(areaOutsideHomeMR, ratio);
    if (group->HasOrder(soForcedMarch)) ratio += ForcedMarchBonus;
    if (!aiPlayed) {
      ratio += TerrainAbilitiesBonus(*this, *unit, *group, crossingTerrainUID);
      ratio = ScalePercent(CommandShare(*group, *faction), ratio);
      if (rulCohesion && !IsPureLeader())
        ratio = ScalePercent(DampenPercent(GetCohesionPct(true), CohesionMoveWeight), ratio);
    }
  } catch (const std::exception& e) {
    WriteLog({"TSubUnit.GetFinalMoveRatio_ForCrossing", "Exception caught:", e.what(), Name}, LogCritical);
  }
  return ratio;
}

namespace {

// The element's final move ratio in the region, for a step of its unit's route search: from the search's memo where
// one is open.
int32_t FinalRatioForRouteStep(const TSubUnit& subUnit, int32_t regionUID) {
  TPathStepMemo* memo = subUnit.UnitRef ? TPathStepMemo::OpenFor(subUnit.UnitRef) : nullptr;
  if (!memo) return subUnit.GetFinalMoveRatio(regionUID);
  int32_t ratio = 0;
  if (memo->FindRatio(&subUnit, regionUID, ratio)) return ratio;
  const uint64_t lines = LogLinesAdded;
  ratio = subUnit.GetFinalMoveRatio(regionUID);
  if (LogLinesAdded == lines) memo->KeepRatio(&subUnit, regionUID, ratio);
  return ratio;
}

// The element's days to enter the region from the one before, over the region's own terrain and with transport,
// for a step of its unit's route search: from the search's memo where one is open and the answer did not read the
// region of origin.
int32_t DaysForRouteStep(const TSubUnit& subUnit, int32_t fromUID, int32_t toUID) {
  const int32_t terrainUID = TerrainOfRegion(toUID);
  // Without a region of origin the days are worked out otherwise.
  TPathStepMemo* memo = subUnit.UnitRef && fromUID >= 0 ? TPathStepMemo::OpenFor(subUnit.UnitRef) : nullptr;
  if (!memo) return subUnit.GetDayCost(toUID, terrainUID, true, fromUID);
  int32_t days = 0;
  if (memo->FindDays(&subUnit, toUID, days)) return days;
  const uint64_t lines = LogLinesAdded;
  DayCostReadOrigin = false;
  days = subUnit.GetDayCost(toUID, terrainUID, true, fromUID);
  if (LogLinesAdded == lines && !DayCostReadOrigin) memo->KeepDays(&subUnit, toUID, days);
  return days;
}

}  // namespace

int32_t TSubUnit::GetMoveCost(int32_t fromUID, int32_t toUID) const {
  int32_t cost = ImpassableCost;
  try {
    const int32_t ratio = FinalRatioForRouteStep(*this, toUID);
    if (ratio <= 0) return ImpassableCost;
    cost = DaysForRouteStep(*this, fromUID, toUID);
    TUnit* unit = GetUnit();
    TGroup* group = unit ? unit->GetParentGroup() : nullptr;
    if (!group || !group->GetFaction()) return cost;
    const TModel* model = GetModel();
    if (cost < ImpassableCost) cost = RoundHalfEven(cost * 100.0 / ratio);
    if (cost < ImpassableCost && fromUID >= 0 && UnitRef &&
        (HostRailFlag || group->HasOrder(soRailMove) || (model && model->MoveType == mtTracked)) &&
        movement_links::FactionCanUseRailBetween(group->FactionUID, fromUID, toUID, false))
      cost = 1;
    if (cost >= ImpassableCost && model && model->Kind == NavalKind &&
        movement_links::FactionHasDockableHarbor(group->FactionUID, toUID))
      cost = std::min(model->GetTerrainCost(4, 0), model->GetTerrainCost(1, 0));
    cost = std::clamp(cost, 1, ImpassableCost);
    if (sysSimplePFCost && cost < ImpassableCost) cost = 1;
  } catch (const std::exception& e) {
    WriteLog({"TSubUnit.GetMoveCost", "Exception caught:", e.what(), Name}, LogCritical);
  }
  return cost;
}

int32_t TSubUnit::GetRailAwareCost(int32_t crossingTerrainUID, int32_t fromUID, int32_t toUID) const {
  const int32_t ratio = GetFinalMoveRatio_ForCrossing(crossingTerrainUID);
  if (ratio == 0) return ImpassableCost;
  int32_t cost = GetDayCost(toUID, crossingTerrainUID, false, -1);
  if (cost >= ImpassableCost) return cost;
  if (IsPureLeader()) cost = std::min(cost, terLeaderCostOther);
  cost = cost > 0 ? cost * 100 / ratio : ratio * cost / 100;
  const TModel* model = GetModel();
  const TGroup* group = UnitRef ? UnitRef->GetParentGroup() : nullptr;
  if (cost > 0 && fromUID >= 0 && group &&
      (HostRailFlag || group->HasOrder(soRailMove) || (model && model->MoveType == mtTracked)) &&
      movement_links::FactionCanUseRailBetween(group->FactionUID, fromUID, toUID, false))
    return 0;
  if (sysSimplePFCost) return 0;
  return cost;
}

}  // namespace tolk
