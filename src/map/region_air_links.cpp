// The calls the air operations of a region make into rules written elsewhere; each one not written yet is marked until it is wired.
#include "map/region_air_links.h"

#include "core/not_built.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "hosting/weather.h"
#include "map/faction_links.h"
#include "map/region_common.h"

namespace tolk::region_air_links {

namespace {
const TRegionAirLinkOverrides* overrides = nullptr;
constexpr int32_t FullAirMissionShare = 100;
}  // namespace

// Keeps the pointer without copying the table, so entries changed afterwards take effect at the
// next call.
void SetRegionAirLinkOverrides(const TRegionAirLinkOverrides* table) { overrides = table; }

bool GroupHasAttribute(const TGroup& group, const std::string& tag) {
  if (overrides && overrides->GroupHasAttribute) return overrides->GroupHasAttribute(group, tag);
  return group.HasAttribute(tag);
}

int32_t GroupCountSubUnitsOfDomain(const TGroup& group, int32_t domain) {
  if (overrides && overrides->GroupCountSubUnitsOfDomain) return overrides->GroupCountSubUnitsOfDomain(group, domain);
  return group.CountSubUnitsOfDomain(domain);
}

// The lists share one type, so swapped arguments would still compile. GetAirReconElements passes
// its first escort grade as enabled, or null for no escort, and the second and third as fourth and
// fifth.
void GroupAirMissionElements(const TGroup& group, std::vector<TSubUnit*>& best, std::vector<TSubUnit*>& second,
                             int32_t targetRegionUID, std::vector<TSubUnit*>& third, std::vector<TSubUnit*>& fourth,
                             std::vector<TSubUnit*>* enabled, std::vector<TSubUnit*>& fifth) {
  if (overrides && overrides->GroupAirMissionElements)
    return overrides->GroupAirMissionElements(group, best, second, targetRegionUID, third, fourth, enabled, fifth);
  group.GetAirMissionElements(best, second, targetRegionUID, third, fourth, enabled, fifth);
}

// The lists run from low to high, the reverse of the order in which GetAirCombatElements uses them
// up.
void GroupAirCombatElements(const TGroup& group, int32_t missionType, int32_t minTacRange, int32_t targetRegionUID,
                            std::vector<TSubUnit*>& low, std::vector<TSubUnit*>& middle,
                            std::vector<TSubUnit*>& high) {
  if (overrides && overrides->GroupAirCombatElements)
    return overrides->GroupAirCombatElements(group, missionType, minTacRange, targetRegionUID, low, middle, high);
  group.GetAirCombatElements(missionType, minTacRange, targetRegionUID, low, middle, high);
}

int32_t SubUnitAirCombat(const TSubUnit& subUnit) {
  if (overrides && overrides->SubUnitAirCombat) return overrides->SubUnitAirCombat(subUnit);
  return subUnit.AirCombat();
}

// Summed against the reconnaissance goals, for escorts as well as mission planes.
int32_t SubUnitAirRecon(const TSubUnit& subUnit) {
  if (overrides && overrides->SubUnitAirRecon) return overrides->SubUnitAirRecon(subUnit);
  return subUnit.AirRecon();
}

int32_t RegionEnemyPower(TFaction* faction, int32_t regionUID) {
  if (overrides && overrides->RegionEnemyPower) return overrides->RegionEnemyPower(faction, regionUID);
  const TRegionCmns* commons = map_links::GameRegionCommons();
  // Without shared region state every region counts as empty of enemies, which leaves
  // PickAirRecoTarget to its roll among equals.
  return commons ? commons->GetEnemyPower(faction, regionUID, true, false, -1) : 0;
}

int32_t AirMissionPercent(int32_t regionUID) {
  if (overrides && overrides->AirMissionPercent) return overrides->AirMissionPercent(regionUID);
  const TWeather* weather = GameWeather();
  // Without weather missions fly in full, so GetRangeNeeded gives 2 for another region rather than
  // 3.
  return weather ? weather->GetAirMissionPercent(regionUID) : FullAirMissionShare;
}

}  // namespace tolk::region_air_links
