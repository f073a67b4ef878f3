// Shared region state: the battle values of a region's stacks, shelter and overcrowding, and the rules-of-engagement tables.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "core/log.h"
#include "definitions/structures.h"
#include "forces/group.h"
#include "map/region_common.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr int32_t CityShelterPerLevel = 10;
constexpr int32_t FortShelterPerLevel = 25;
constexpr double InsideAssaultSlope = -20.0;
constexpr double InsideSlope = -10.0;
constexpr double OutsideAssaultSlope = 30.0;
constexpr double OutsideSlope = 20.0;
constexpr double OvercrowdingMin = 35.0;
constexpr double OvercrowdingMax = 300.0;

// The value of round in the stack's list of a table family: list ROE for an
// offensive stack, ROE + 4 otherwise; 100 with a logged error when the list
// has no entry for the round.
int32_t ROETableValue(const std::array<std::vector<int32_t>, RulesOfEngagementLevels>& family, const TGroup* group,
                      int32_t round, const char* method) {
  if (!rulROE || !group) return 100;
  const int32_t list = group->GetROE() + (group->Posture != 0 ? 4 : 0);
  if (list < 0 || list >= RulesOfEngagementLevels || round < 0 ||
      round >= static_cast<int32_t>(family[list].size())) {
    WriteLog({method, "Round number not defined", round}, LogError);
    return 100;
  }
  return family[list][round];
}

}  // namespace

TGroup* TRegionCmns::GetBestCommandRollGroup(int32_t regionUID) const {
  const TRegionCmn* record = Get(regionUID);
  if (!record || !record->Groups) return nullptr;
  TGroup* best = nullptr;
  for (int32_t i = 0; i < record->Groups->Count(); ++i) {
    TGroup* group = record->Groups->Get(i);
    if (group && (!best || group->CommandRoll > best->CommandRoll)) best = group;
  }
  return best;
}

int32_t TRegionCmns::GetShelterCapacity(TStructure* structure) const {
  if (!structure) return 0;
  const TStrucDef* def = structure->GetDef();
  const bool smallShelter = structure->IsCity() || (!structure->IsFort() && def && def->Garrison < 100);
  return structure->Level * (smallShelter ? CityShelterPerLevel : FortShelterPerLevel);
}

// The coefficient is a real in the rule; it is answered rounded to the
// nearest whole percentage, which every caller applies to an integer value.
int32_t TRegionCmns::GetOvercrowdingCoeff(int32_t sheltered, TStructure* structure, bool inside, bool assault) const {
  if (!structure || sheltered == 0) return 100;
  const int32_t capacity = GetShelterCapacity(structure);
  if (capacity == 0 || sheltered <= capacity) return 100;
  const double slope = inside ? (assault ? InsideAssaultSlope : InsideSlope)
                              : (assault ? OutsideAssaultSlope : OutsideSlope);
  const float coeff = static_cast<float>(100.0 + static_cast<double>(sheltered - capacity) / capacity * slope);
  return static_cast<int32_t>(std::nearbyint(std::clamp<double>(coeff, OvercrowdingMin, OvercrowdingMax)));
}

int32_t TRegionCmns::ROE_GetRetreatWill(TGroup* group, int32_t round) const {
  return ROETableValue(roeRetreatWill, group, round, "TRegionCmns.ROE_GetRetreatWill");
}

int32_t TRegionCmns::ROE_GetRetreatChance(TGroup* group, int32_t round) const {
  return ROETableValue(roeRetreatChance, group, round, "TRegionCmns.ROE_GetRetreatChance");
}

int32_t TRegionCmns::ROE_GetCombatCoeffOwn(TGroup* group, int32_t round) const {
  return ROETableValue(roeCombatCoeffOwn, group, round, "TRegionCmns.ROE_GetCombatCoeffOwn");
}

int32_t TRegionCmns::ROE_GetCombatCoeffOpp(TGroup* group, int32_t round) const {
  return ROETableValue(roeCombatCoeffOpp, group, round, "TRegionCmns.ROE_GetCombatCoeffOpp");
}

}  // namespace tolk
