// The calls the ability, detection and structure-building rules make into the factions, the region queries and the stack rules built elsewhere.
#include "forces/detection_links.h"

#include "forces/group.h"
#include "forces/sub_unit.h"
#include "factions/faction.h"
#include "map/region_common.h"
#include "map/faction_links.h"

namespace tolk::detection_links {

namespace {
// Shared by every call below: a call whose entry in this table is filled hands its arguments to it
// and returns that answer, and otherwise asks the faction, the region queries or the stack. The
// table is borrowed, not copied, so whoever installs it must take it away with nullptr before
// destroying it.
const TDetectionLinkOverrides* overrides = nullptr;
}  // namespace

// Tables do not stack: the new one replaces the old one whole, and a call whose entry it leaves
// empty goes back to its real answer even if the previous table had filled it.
void SetDetectionLinkOverrides(const TDetectionLinkOverrides* table) { overrides = table; }

bool FactionIsLoading(const TFaction& faction) {
  if (overrides && overrides->FactionIsLoading) return overrides->FactionIsLoading(faction);
  return faction.Loading;
}

int32_t FactionTheaterDetection(const TFaction& faction, int32_t theater, int32_t unitClass) {
  if (overrides && overrides->FactionTheaterDetection)
    return overrides->FactionTheaterDetection(faction, theater, unitClass);
  return faction.GetTheaterDetectMod(theater, unitClass);
}

int32_t FactionCheckBuildStructure(TFaction& faction, int32_t regionUID, const TStrucDef& def) {
  if (overrides && overrides->FactionCheckBuildStructure)
    return overrides->FactionCheckBuildStructure(faction, regionUID, def);
  return faction.CheckBuildStructure(regionUID, nullptr, false, true, &def);
}

int32_t RegionDetectionLevel(int32_t regionUID, TFaction* faction, int32_t medium) {
  if (overrides && overrides->RegionDetectionLevel) return overrides->RegionDetectionLevel(regionUID, faction, medium);
  TRegionCmns* commons = map_links::GameRegionCommons();
  // With no region queries in place the answer is 0, the same as a region the faction sees nothing
  // of, so callers cannot tell the two apart.
  return commons ? commons->GetDetectionLevel(regionUID, faction, medium) : 0;
}

int32_t RegionDetectionLevel(int32_t regionUID, TFaction* faction, int32_t medium, TDetectionMemo* memo) {
  if (!memo || !faction || (overrides && overrides->RegionDetectionLevel))
    return RegionDetectionLevel(regionUID, faction, medium);
  TRegionCmns* commons = map_links::GameRegionCommons();
  return commons ? commons->GetKeptDetectionLevel(regionUID, *faction, medium, *memo) : 0;
}

int32_t RegionAlliedDefence(int32_t factionUID, int32_t regionUID) {
  if (overrides && overrides->RegionAlliedDefence) return overrides->RegionAlliedDefence(factionUID, regionUID);
  const TRegionCmns* commons = map_links::GameRegionCommons();
  return commons ? commons->GetAlliedDefenceValue(factionUID, regionUID) : 0;
}

int32_t RegionEnemyDefence(int32_t factionUID, int32_t regionUID) {
  if (overrides && overrides->RegionEnemyDefence) return overrides->RegionEnemyDefence(factionUID, regionUID);
  const TRegionCmns* commons = map_links::GameRegionCommons();
  return commons ? commons->GetEnemyDefenceValue(factionUID, regionUID) : 0;
}

int32_t RegionAlliedControl(TFaction& faction, int32_t regionUID) {
  if (overrides && overrides->RegionAlliedControl) return overrides->RegionAlliedControl(faction, regionUID);
  const TRegionCmns* commons = map_links::GameRegionCommons();
  return commons ? commons->GetAlliedControlOf(&faction, regionUID) : 0;
}

int32_t GroupMainUnitClass(const TGroup& group) {
  if (overrides && overrides->GroupMainUnitClass) return overrides->GroupMainUnitClass(group);
  return group.GetMainUnitClass(true);
}

void GroupUnitAbilities(const TGroup& group, int32_t kind, std::vector<TAbiSubU*>& list, TSubUnit* target) {
  if (overrides && overrides->GroupUnitAbilities) return overrides->GroupUnitAbilities(group, kind, list, target);
  group.GetUnitAbilities(kind, list, target);
}

TAbiSubU* GroupBestLeaderAbility(const TGroup& group, int32_t kind, TSubUnit* target) {
  if (overrides && overrides->GroupBestLeaderAbility) return overrides->GroupBestLeaderAbility(group, kind, target);
  return group.GetBestLeaderAbility(kind, target);
}

void GroupAllAbilities(const TGroup& group, int32_t kind, std::vector<TAbiSubU*>& list) {
  if (overrides && overrides->GroupAllAbilities) return overrides->GroupAllAbilities(group, kind, list);
  // This call has no target to pass on; GroupUnitAbilities and GroupBestLeaderAbility are the ones
  // that ask for a given sub-unit.
  group.GetAllAbilities(kind, list, nullptr);
}

double SubUnitPower(const TSubUnit& subUnit) {
  if (overrides && overrides->SubUnitPower) return overrides->SubUnitPower(subUnit);
  return subUnit.GetPower();
}

int32_t GroupProtectionBonus(TGroup& group, int32_t terrainUID, TSubUnit& subUnit) {
  if (overrides && overrides->GroupProtectionBonus) return overrides->GroupProtectionBonus(group, terrainUID, subUnit);
  // Must come before the reading below, which picks the sub-unit's record out of what was
  // gathered. It works on the stack itself, so a caller should not count on bonuses gathered
  // earlier for a real opponent still being there afterwards.
  group.GatherBattleBonuses(-1);
  return group.GetBattleBonuses(terrainUID, &subUnit, nullptr).ProtBonus;
}

void GroupSiegePercents(TGroup& group, int32_t terrainUID, TSubUnit& subUnit, int32_t& first, int32_t& second) {
  if (overrides && overrides->GroupSiegePercents)
    return overrides->GroupSiegePercents(group, terrainUID, subUnit, first, second);
  group.GatherBattleBonuses(-1);
  const TBattleBonusAbiDesc& bonus = group.GetBattleBonuses(terrainUID, &subUnit, nullptr);
  // The attacking value goes first and the defending one second: a record with OffFirePct 20 and
  // DefFirePct 10 gives first = 20, second = 10. Both are copied out, so the caller keeps no hold
  // on the record.
  first = bonus.OffFirePct;
  second = bonus.DefFirePct;
}

}  // namespace tolk::detection_links
