// Units: hard attrition, the turn's wear of cohesion and hits from the city, pillage, weather, loyalty and scorched earth of the region a unit stands in.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/dates.h"
#include "core/random.h"
#include "core/rounding.h"
#include "factions/faction.h"
#include "forces/faction_links.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/supply_links.h"
#include "forces/unit.h"
#include "hosting/weather.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/supply_stock_links.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// HardAttrition values: off, or for the factions a person plays.
constexpr int32_t HardAttritionOff = 0;
constexpr int32_t HardAttritionHumanOnly = 1;
// Factions of this AI level never wear down.
constexpr int32_t ExemptAILevel = 4;

// The cohesion (C) and attrition (A) percentages of the region for the faction.
struct WearPercentages {
  int64_t cohesion = 100;
  int64_t attrition = 100;
};

WearPercentages RegionWear(TFaction& faction, int32_t regionUID, const TRegion* record) {
  WearPercentages wear;
  TRegionCmns* commons = map_links::GameRegionCommons();
  if (commons && commons->HasCityScapeStruc(regionUID) && commons->HasPassageThroughStruc(&faction, regionUID)) {
    wear.cohesion = 100 + static_cast<int64_t>(cohCityScapeMod);
    wear.attrition = 100 + static_cast<int64_t>(atrCityScapeMod);
  }
  if (RegionSupplyPillaged(regionUID)) {
    wear.cohesion += cohPillagedMod;
    wear.attrition += atrPillagedMod;
  }
  const int32_t harshness = RegionWeatherHarshness(regionUID);
  if (harshness == 1) wear.attrition += atrHarshWeaMod;
  if (harshness == 2) wear.attrition += atrVHarshWeaMod;
  const TWeather* weather = GameWeather();
  const int32_t fatigue = weather ? weather->GetRegionFatigue(regionUID) : 0;
  if (fatigue == 1) wear.cohesion += cohHarshWeaMod;
  if (fatigue == 2) wear.cohesion += cohVHarshWeaMod;
  const double loyalty = record ? record->GetCurrentLoyalty() : 0;
  wear.cohesion += RoundHalfEven(loyalty / 100.0 * cohLoyaltyMod);
  wear.attrition += RoundHalfEven(loyalty / 100.0 * atrLoyaltyMod);
  // An enemy the people are loyal to burns what the troops would live on.
  TFaction* loyal = commons ? commons->GetLoyalFaction(regionUID) : nullptr;
  if (loyal && faction.IsEnemyOf(loyal)) {
    const double scorched = supply_stock_links::FactionPillageChance(*loyal);
    wear.cohesion += RoundHalfEven(scorched / 100.0 * cohScorchedEarthMod);
    wear.attrition += RoundHalfEven(scorched / 100.0 * atrScorchedEarthMod);
  }
  return wear;
}

}  // namespace

int32_t TUnit::ApplyHardAttrition(TRegion* region) {
  if (HardAttrition == HardAttritionOff || GetKind() == NavalKind) return 0;
  TFaction* faction = GetFaction();
  if (!faction) return 0;
  const int32_t aiLevel = FactionAILevel(*faction);
  if ((HardAttrition == HardAttritionHumanOnly && aiLevel > 0) || aiLevel == ExemptAILevel) return 0;
  const int32_t regionUID = region ? region->UID : StartSubSpace;
  const TRegion* record = region ? region : FactionRegion(*faction, regionUID);
  const WearPercentages wear = RegionWear(*faction, regionUID, record);
  const double days = DaysPerTurn;
  int32_t losses = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    TSubUnit& subUnit = *GetSubUnit(i);
    const int32_t cohesionLoss =
        RandomRound(subUnit.GetBaseCohLoss() / 100.0 * static_cast<double>(wear.cohesion) / 100.0 * days);
    if (cohesionLoss > 0) {
      subUnit.ApplyCohesionLoss(cohesionLoss, false, false);
      ++losses;
    }
    const int32_t hitLoss = RandomRound(subUnit.GetBaseAttrition() / 10000.0 * static_cast<double>(wear.attrition) /
                                        100.0 * subUnit.Hits * days);
    if (hitLoss > 0) {
      subUnit.ApplyHitLoss(hitLoss, false, false);
      // Wear never destroys a sub-unit.
      subUnit.SetHits(std::max(1, subUnit.Hits));
      ++losses;
    }
  }
  return losses;
}

}  // namespace tolk
