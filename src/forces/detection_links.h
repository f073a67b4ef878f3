// The calls the ability, detection and structure-building rules of stacks, units and sub-units make into the factions, the region queries and the stack rules built elsewhere, gathered in one place.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

namespace tolk {

class TAbiSubU;
class TFaction;
class TGroup;
class TStrucDef;
class TSubUnit;
struct TDetectionMemo;

namespace detection_links {

// Each answers as a game without that collaborator would: a faction that is
// not being read, no detection anywhere, an empty theater detection table,
// no defence values, a mixed stack, no stack or leader abilities, no battle
// bonus, and no reason against building.

// ---- The faction ----
// True while the faction's block is being read.
bool FactionIsLoading(const TFaction& faction);
// The faction's theater detection value for a unit class in a theater (by
// theater number). For class -1 the smallest value of the theater's list,
// starting from 0, so never above 0.
int32_t FactionTheaterDetection(const TFaction& faction, int32_t theater, int32_t unitClass);
// The faction's building check of a structure definition in a region: 0 when
// there is no reason against it.
int32_t FactionCheckBuildStructure(TFaction& faction, int32_t regionUID, const TStrucDef& def);

// ---- The region queries ----
// How well the faction sees into the region for a medium (0 land, 2 sea).
int32_t RegionDetectionLevel(int32_t regionUID, TFaction* faction, int32_t medium);
// As above, with the records and standings found kept in memo when one is given (see TDetectionMemo).
int32_t RegionDetectionLevel(int32_t regionUID, TFaction* faction, int32_t medium, TDetectionMemo* memo);
int32_t RegionAlliedDefence(int32_t factionUID, int32_t regionUID);
int32_t RegionEnemyDefence(int32_t factionUID, int32_t regionUID);
// The control the faction and its allies hold of the region.
int32_t RegionAlliedControl(TFaction& faction, int32_t regionUID);

// ---- Stack rules of composition and abilities ----
// The unit class 0..6 most of the stack's non-leader units hold, -1 for a mixed stack.
int32_t GroupMainUnitClass(const TGroup& group);
// The units' usable instances of an ability kind for a sub-unit (nil: any).
void GroupUnitAbilities(const TGroup& group, int32_t kind, std::vector<TAbiSubU*>& list, TSubUnit* target);
// The commander's best instance of an ability kind for a sub-unit; nil when none.
TAbiSubU* GroupBestLeaderAbility(const TGroup& group, int32_t kind, TSubUnit* target);
// The leader's instances of an ability kind, then the units'.
void GroupAllAbilities(const TGroup& group, int32_t kind, std::vector<TAbiSubU*>& list);
// The combat power estimate of a sub-unit.
double SubUnitPower(const TSubUnit& subUnit);
// The Protection counter of the sub-unit's battle-bonus record on a terrain,
// after the stack's bonuses were gathered for no opponent.
int32_t GroupProtectionBonus(TGroup& group, int32_t terrainUID, TSubUnit& subUnit);
// The first and second siege percentages of the sub-unit's battle-bonus
// record on a terrain, after the stack's bonuses were gathered for any opponent.
void GroupSiegePercents(TGroup& group, int32_t terrainUID, TSubUnit& subUnit, int32_t& first, int32_t& second);

// Stand-ins that tests put in place of the calls above, one per call: a call
// whose stand-in is set answers through it, any other one as described above.
struct TDetectionLinkOverrides {
  std::function<bool(const TFaction&)> FactionIsLoading;
  std::function<int32_t(const TFaction&, int32_t, int32_t)> FactionTheaterDetection;
  std::function<int32_t(TFaction&, int32_t, const TStrucDef&)> FactionCheckBuildStructure;
  std::function<int32_t(int32_t, TFaction*, int32_t)> RegionDetectionLevel;
  std::function<int32_t(int32_t, int32_t)> RegionAlliedDefence;
  std::function<int32_t(int32_t, int32_t)> RegionEnemyDefence;
  std::function<int32_t(TFaction&, int32_t)> RegionAlliedControl;
  std::function<int32_t(const TGroup&)> GroupMainUnitClass;
  std::function<void(const TGroup&, int32_t, std::vector<TAbiSubU*>&, TSubUnit*)> GroupUnitAbilities;
  std::function<TAbiSubU*(const TGroup&, int32_t, TSubUnit*)> GroupBestLeaderAbility;
  std::function<void(const TGroup&, int32_t, std::vector<TAbiSubU*>&)> GroupAllAbilities;
  std::function<double(const TSubUnit&)> SubUnitPower;
  std::function<int32_t(TGroup&, int32_t, TSubUnit&)> GroupProtectionBonus;
  std::function<void(TGroup&, int32_t, TSubUnit&, int32_t&, int32_t&)> GroupSiegePercents;
};

// Puts the stand-ins in place until the next call; nullptr takes them away.
// The table must outlive its use.
void SetDetectionLinkOverrides(const TDetectionLinkOverrides* overrides);

}  // namespace detection_links
}  // namespace tolk
