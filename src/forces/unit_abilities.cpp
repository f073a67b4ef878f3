// Units: the abilities they hold in their region, their protection, weights and transport capacity, and the detection, hide and evasion values built from their sub-units.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "core/rounding.h"
#include "definitions/abilities.h"
#include "definitions/terrains.h"
#include "forces/detection_links.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/movement_links.h"
#include "forces/sub_unit.h"
#include "forces/supply_links.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Abilities of this kind serve two readers: GetWeatherProtection takes Params 0 and 1,
// GetDecayProtection takes Params 2 to 4.
constexpr int32_t UnitAbilitiesWeatherAbilityKind = 24;
constexpr int32_t UnitAbilitiesTransportAbilityKind = 2;
// A marker, not a weight. The weight sums return it at once instead of adding it, because -999
// mixed into a total could no longer be recognised.
constexpr int32_t UnitAbilitiesCannotBeCarried = -999;
constexpr int32_t RailBoundMoveType = 12;
constexpr int32_t UnitAbilitiesArtilleryClass = 4;

// The terrain UID of the region's current terrain; -1 when it has none.
int32_t UnitAbilitiesCurrentTerrainUID(int32_t regionUID) {
  if (!RegionDefs) return -1;
  const TTerrainDef* terrain = RegionDefs->GetTerrainDef(regionUID);
  return terrain ? terrain->UID : -1;
}

}  // namespace

// Fills the list with at most one ability per family, in ascending family order, and returns its
// size. Earlier contents are dropped. Without a target the model class and family filters are
// skipped.
int32_t TUnit::GetAbilitiesOfKind(int32_t kind, std::vector<TAbiSubU*>& list, TSubUnit* target) const {
  list.clear();
  // One slot per ability family keeps the strongest instance met first.
  std::array<TAbiSubU*, AbiFamilyCount> families{};
  // The bounds start crossed, so the closing walk does nothing when no ability passes the filters.
  int32_t lowest = AbiFamilyCount, highest = -1;
  const int32_t terrainUID = UnitAbilitiesCurrentTerrainUID(StartSubSpace);
  std::vector<TAbiSubU*> found;
  for (int32_t i = 0; i < Count(); ++i) {
    GetSubUnit(i)->GetAbilities(AbiApplyUnit, kind, true, found);
    for (TAbiSubU* ability : found) {
      const TAbiDef& def = *ability->Def;
      if (!def.AppliesToTerrain(terrainUID)) continue;
      if (target) {
        const TModel* model = target->GetModel();
        // A target without a model matches no ability at all.
        if (!model || !def.MatchesListParams1(model->ModelClass) || !def.MatchesListParams3(model->Family)) continue;
      }
      // The family indexes the fixed array below, so a value outside it must be dropped first.
      if (def.Family < 0 || def.Family >= AbiFamilyCount) continue;
      TAbiSubU*& slot = families[static_cast<size_t>(def.Family)];
      // Ties keep the earlier ability: with levels 2, 3 and 3 in one family, the second replaces
      // the first and the third is skipped.
      if (slot && slot->EffLevel >= ability->EffLevel) continue;
      slot = ability;
      lowest = std::min(lowest, def.Family);
      highest = std::max(highest, def.Family);
    }
  }
  // Only the families met are walked: most units have none of most kinds.
  for (int32_t family = lowest; family <= highest; ++family)
    if (TAbiSubU* ability = families[static_cast<size_t>(family)]) list.push_back(ability);
  return static_cast<int32_t>(list.size());
}

// Adds up across families, while within one family only the strongest ability counts. Harshness 0
// ends early with no protection, 1 reads Params[0], and other values read Params[1].
int32_t TUnit::GetWeatherProtection() const {
  const int32_t harshness = RegionWeatherHarshness(StartSubSpace);
  if (harshness == 0) return 0;
  std::vector<TAbiSubU*> found;
  GetAbilitiesOfKind(UnitAbilitiesWeatherAbilityKind, found, nullptr);
  int32_t total = 0;
  for (const TAbiSubU* ability : found) total += ability->Def->Params[harshness == 1 ? 0 : 1];
  return total;
}

// The floor is a plain sum, but the protection grows under a separate ceiling for each ability.
int32_t TUnit::GetDecayProtection(int32_t& floor) const {
  floor = 0;
  int32_t protection = 0;
  std::vector<TAbiSubU*> found;
  GetAbilitiesOfKind(UnitAbilitiesWeatherAbilityKind, found, nullptr);
  for (const TAbiSubU* ability : found) {
    const auto& params = ability->Def->Params;
    floor += params[4];
    // Params[2] is the gain and Params[3] the ceiling, so order matters. Gain 30 to 50, then 40 to
    // 60, gives 30 and then 60; the other way round gives 40 and then 50. The family order of the
    // list settles which applies.
    if (protection < params[3]) protection = std::min(protection + params[2], params[3]);
  }
  return protection;
}

// Each sub-unit contributes its own best ability, with no merging by family, so two sub-units with
// the same ability both count.
int32_t TUnit::GetAbilityTotal() const {
  int32_t total = 0;
  for (int32_t i = 0; i < Count(); ++i)
    if (const TAbiSubU* best = GetSubUnit(i)->GetBestAbility(AbiApplyGroup, UnitAbilitiesTransportAbilityKind))
      total += best->Def->Params[0];
  return total;
}

// One sub-unit that cannot be carried makes the whole unit impossible to carry.
int32_t TUnit::GetWeight() const {
  int32_t total = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    const int32_t weight = GetSubUnit(i)->GetWeight();
    if (weight == UnitAbilitiesCannotBeCarried) return UnitAbilitiesCannotBeCarried;
    total += weight;
  }
  return total;
}

int32_t TUnit::GetTransportWeight() const {
  int32_t total = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    const TSubUnit* subUnit = GetSubUnit(i);
    const TModel* model = subUnit->GetModel();
    // Skipped before its weight is asked for, so a rail-bound sub-unit neither adds weight nor
    // blocks the rest.
    if (model && model->MoveType == RailBoundMoveType) continue;
    const int32_t weight = subUnit->GetWeight();
    if (weight == UnitAbilitiesCannotBeCarried) return UnitAbilitiesCannotBeCarried;
    total += weight;
  }
  return total;
}

int32_t TUnit::GetDetectLand() const {
  int32_t best = 0;
  // The first value replaces the starting 0, so negative values survive: -5 and -2 give -2. The 0
  // is returned only for an empty unit.
  for (int32_t i = 0; i < Count(); ++i) best = i == 0 ? GetSubUnit(i)->DetectLand() : std::max(best, GetSubUnit(i)->DetectLand());
  return best;
}

int32_t TUnit::GetDetectSea() const {
  int32_t best = 0;
  for (int32_t i = 0; i < Count(); ++i) best = i == 0 ? GetSubUnit(i)->DetectSea() : std::max(best, GetSubUnit(i)->DetectSea());
  return best;
}

// The order of the checks is the precedence: being in a structure gives 1, then a nonzero override
// wins, then the lowest sub-unit value. A leader alone in its unit does not get the structure's
// value.
int32_t TUnit::GetHideValue() const {
  const TGroup* group = GetParentGroup();
  const bool loneLeader = GetLeader() != nullptr && Count() < 2;
  if (group && group->InStructure == 1 && !loneLeader) return 1;
  if (HideOverride != 0) return HideOverride;
  int32_t lowest = std::numeric_limits<int32_t>::max();
  for (int32_t i = 0; i < Count(); ++i) lowest = std::min(lowest, GetSubUnit(i)->HideValue());
  return lowest;
}

int32_t TUnit::GetEvasion() const {
  if (Count() == 0) return 0;
  int64_t sum = 0;
  for (int32_t i = 0; i < Count(); ++i) sum += GetSubUnit(i)->Evasion();
  // Integer division drops the fraction: 7 and 8 give 7.
  return static_cast<int32_t>(sum / Count());
}

int32_t TUnit::GetBlockade() const {
  int32_t total = 0;
  for (int32_t i = 0; i < Count(); ++i) total += GetSubUnit(i)->GetBlockade();
  return total;
}

int32_t TUnit::GetTotalHits(bool noSupport) const {
  int32_t total = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    const TSubUnit* subUnit = GetSubUnit(i);
    if (noSupport && subUnit->IsSupport()) continue;
    total += subUnit->Hits;
  }
  return total;
}

// Picks one terrain and factor for the whole unit, adds up each sub-unit's protection with them,
// and returns the rounded average.
int32_t TUnit::GetProtection() const {
  TGroup* group = GetParentGroup();
  if (!group || Count() == 0) return 0;
  const TRegion* region = group->pStartRegion();
  const TTerrainDef* terrain = RegionDefs ? RegionDefs->GetTerrainDef(StartSubSpace) : nullptr;
  const int32_t weather = movement_links::RegionWeather(group->StartSubSpace);
  int32_t factor = 1;
  if (group->InStructure == 1 && region && TerrainDefs) {
    const TStructure* fort = region->Structures.GetFort();
    // A finished fort takes precedence; a finished city counts only without one, and leaves the
    // factor at 1.
    if (!fort || fort->IsUnderConstruction()) {
      const TStructure* city = region->Structures.GetCity();
      if (city && !city->IsUnderConstruction() && TerrainDefs->CityTerrain) terrain = TerrainDefs->CityTerrain;
    } else {
      if (TerrainDefs->FortTerrain) terrain = TerrainDefs->FortTerrain;
      // A breached fort still lends its terrain but loses its level: level 3 gives factor 3, or 1
      // once breached.
      factor = fort->IsBreached() ? 1 : fort->Level;
    }
  }
  // Taken after the structure's terrain has been substituted, so the group bonus is matched
  // against the same terrain as the protection values.
  const int32_t terrainUID = terrain ? terrain->UID : -1;
  int64_t sum = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    TSubUnit* subUnit = GetSubUnit(i);
    const TModel* model = subUnit->GetModel();
    const int32_t modelClass = model ? model->ModelClass : 0;
    int32_t value = subUnit->Protection() + detection_links::GroupProtectionBonus(*group, terrainUID, *subUnit);
    if (terrain)
      value += group->Posture != psOffensive ? terrain->GetDEFProt(weather, modelClass, factor)
                                             : terrain->GetATKProt(weather, modelClass, factor);
    if (group->Posture != psOffensive) {
      const int32_t entrenchment = group->Entrenchment;
      // For the artillery class the cap equals the entrenchment itself, so it counts in full;
      // other classes stop at the limit.
      const int32_t cap = modelClass == UnitAbilitiesArtilleryClass ? entrenchment : cbtMaxEntrenchNotArt;
      value += std::min(entrenchment, cap);
    }
    sum += value;
  }
  // Divided as a double so that the fraction reaches the rounding.
  return RoundHalfEven(static_cast<double>(sum) / std::max(1, Count()));
}

bool TUnit::IsMostlyDisrupted() const {
  int32_t marked = 0;
  for (int32_t i = 0; i < Count(); ++i)
    if (GetSubUnit(i)->BattleDisrupted != 0) ++marked;
  // Exactly half is enough: 2 of 4 gives true, 1 of 3 gives false.
  return 2 * marked >= Count();
}

// A single non-support sub-unit without one of the three attributes makes this false; support
// sub-units have no say.
bool TUnit::IsNonCapturing() const {
  for (int32_t i = 0; i < Count(); ++i) {
    const TSubUnit* subUnit = GetSubUnit(i);
    if (subUnit->IsSupport()) continue;
    if (subUnit->HasAttribute("*NoCapture*") || subUnit->HasAttribute("*pillage*") ||
        subUnit->HasAttribute("*fullpillage*"))
      continue;
    return false;
  }
  return true;
}

// Unlike IsNonCapturing, one sub-unit with the attribute is enough, and support sub-units count
// too.
bool TUnit::IsPillager() const {
  if (const TUnitDef* def = GetUnitDef(); def && def->Pillage > 0) return true;
  for (int32_t i = 0; i < Count(); ++i) {
    const TSubUnit* subUnit = GetSubUnit(i);
    if (subUnit->HasAttribute("*pillage*") || subUnit->HasAttribute("*fullpillage*")) return true;
  }
  return false;
}

bool TUnit::IsInDefArea() const {
  const TUnitDef* def = GetUnitDef();
  // An area of -1 means the definition names none.
  if (!def || def->Area == -1) return false;
  return AreasRegionInList(def->Area, StartSubSpace);
}

}  // namespace tolk
