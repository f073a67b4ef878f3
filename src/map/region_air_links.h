// The calls the air operations of a region make into the stacks' air values, the region force queries and the weather, gathered in one place.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tolk {

class TFaction;
class TGroup;
class TSubUnit;

namespace region_air_links {

// Each asks the stacks, sub-units, shared region state and weather of the
// running game; the two element sorts answer as a game without them would,
// with no element sorted.

bool GroupHasAttribute(const TGroup& group, const std::string& tag);
int32_t GroupCountSubUnitsOfDomain(const TGroup& group, int32_t domain);
// Sorts the stack's air elements for a mission to the target region: three
// mission grades and, when enabled is given, three escort grades
// (enabled, fourth, fifth).
void GroupAirMissionElements(const TGroup& group, std::vector<TSubUnit*>& best, std::vector<TSubUnit*>& second,
                             int32_t targetRegionUID, std::vector<TSubUnit*>& third, std::vector<TSubUnit*>& fourth,
                             std::vector<TSubUnit*>* enabled, std::vector<TSubUnit*>& fifth);
// Sorts the stack's air elements for combat of a mission type over the target
// region; high holds the first grade.
void GroupAirCombatElements(const TGroup& group, int32_t missionType, int32_t minTacRange, int32_t targetRegionUID,
                            std::vector<TSubUnit*>& low, std::vector<TSubUnit*>& middle, std::vector<TSubUnit*>& high);
int32_t SubUnitAirCombat(const TSubUnit& subUnit);
int32_t SubUnitAirRecon(const TSubUnit& subUnit);
// The scaled power of every stack of the faction's enemies in the region,
// seen or not, of any kind.
int32_t RegionEnemyPower(TFaction* faction, int32_t regionUID);
// The weather's share of air missions in the region, in percent.
int32_t AirMissionPercent(int32_t regionUID);

// Stand-ins that tests put in place of the calls above, one per call.
struct TRegionAirLinkOverrides {
  std::function<bool(const TGroup&, const std::string&)> GroupHasAttribute;
  std::function<int32_t(const TGroup&, int32_t)> GroupCountSubUnitsOfDomain;
  std::function<void(const TGroup&, std::vector<TSubUnit*>&, std::vector<TSubUnit*>&, int32_t,
                     std::vector<TSubUnit*>&, std::vector<TSubUnit*>&, std::vector<TSubUnit*>*,
                     std::vector<TSubUnit*>&)>
      GroupAirMissionElements;
  std::function<void(const TGroup&, int32_t, int32_t, int32_t, std::vector<TSubUnit*>&, std::vector<TSubUnit*>&,
                     std::vector<TSubUnit*>&)>
      GroupAirCombatElements;
  std::function<int32_t(const TSubUnit&)> SubUnitAirCombat;
  std::function<int32_t(const TSubUnit&)> SubUnitAirRecon;
  std::function<int32_t(TFaction*, int32_t)> RegionEnemyPower;
  std::function<int32_t(int32_t)> AirMissionPercent;
};

// Puts the stand-ins in place until the next call; nullptr takes them away.
// The table must outlive its use.
void SetRegionAirLinkOverrides(const TRegionAirLinkOverrides* overrides);

}  // namespace region_air_links
}  // namespace tolk
