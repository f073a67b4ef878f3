// Shared region state: the battle values of a region's stacks, shelter and overcrowding, and the rules-of-engagement tables.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <exception>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/random.h"
#include "definitions/structures.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "map/battle_links.h"
#include "map/faction_links.h"
#include "map/region_common.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr int32_t CityShelterPerLevel = 10;
constexpr int32_t FortShelterPerLevel = 25;
// Slopes are in percentage points for each full capacity of excess. Inside a shelter they lower
// the coefficient, outside they raise it, and an assault steepens both.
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
  // 100 is the neutral percentage, returned without a log line when the rule is off or there is no
  // stack.
  if (!rulROE || !group) return 100;
  // The offensive lists come first and the others four places later, so ROE 1 reads list 1 when
  // the posture is 0 and list 5 otherwise.
  const int32_t list = group->GetROE() + (group->Posture != 0 ? 4 : 0);
  // The list number has to be checked before the round, because the round's limit is read from
  // that list.
  if (list < 0 || list >= RulesOfEngagementLevels || round < 0 ||
      round >= static_cast<int32_t>(family[list].size())) {
    WriteLog({method, "Round number not defined", round}, LogError);
    return 100;
  }
  return family[list][round];
}

constexpr int32_t InitiativeMultiplier = 10;
constexpr int32_t InitiativePerStrategic = 3;
constexpr int32_t CommandDie = 10;
// A percentage; CheckLowSupplyAndCohesion treats a value equal to it as already too low.
constexpr int32_t WithdrawalThreshold = 15;
constexpr int32_t MsgNoAmmunition = 169;
constexpr int32_t MsgNavalExhausted = 170;
constexpr int32_t MsgLandExhausted = 171;

// Copies the pointers and drops null entries, so callers can walk the result without tests and are
// not disturbed if the region's own list changes. The stacks are not owned by the result, and a
// missing record gives an empty one.
std::vector<TGroup*> StacksOf(const TRegionCmn* record) {
  std::vector<TGroup*> stacks;
  if (!record || !record->Groups) return stacks;
  stacks.reserve(static_cast<size_t>(record->Groups->Count()));
  for (int32_t i = 0; i < record->Groups->Count(); ++i)
    if (TGroup* group = record->Groups->Get(i)) stacks.push_back(group);
  return stacks;
}

// Whether the stack's faction stands in the relation to faction (0 itself,
// 1 allied, 2 neutral, 3 enemy), read from the stack's faction.
bool InRelation(const TGroup& group, const TFaction* faction, int32_t relation) {
  if (!faction) return false;
  const int32_t factionUID = map_links::FactionUID(*faction);
  // The faction itself is settled before the alliance tests; otherwise relations 1 to 3 depend on
  // the stack's faction being found, and fail when it is not.
  if (relation == 0) return group.FactionUID == factionUID;
  const TFaction* own = map_links::FactionByUID(group.FactionUID, false);
  if (!own) return false;
  const bool allied = map_links::FactionIsAlliedWithUID(*own, factionUID);
  const bool enemy = map_links::FactionIsEnemyOfUID(*own, factionUID);
  if (relation == 1) return allied;
  if (relation == 3) return enemy;
  return !allied && !enemy;
}

void TellFaction(const TGroup& group, int32_t type, int32_t regionUID) {
  if (TFaction* faction = map_links::FactionByUID(group.FactionUID, false))
    battle_links::TurnMessage(*faction, type, group.GetName(), regionUID);
}

}  // namespace

// Prepares the values that GetBestCommandRollGroup and the battle read. Surprise is kept between
// calls, while initiative is worked out anew each time.
void TRegionCmns::ResetGroupsBattleVals(int32_t regionUID, int32_t weather) {
  for (TGroup* group : StacksOf(Get(regionUID))) {
    // Zero means not yet determined. A value already set survives until ResetSurprise clears it.
    if (group->SurpriseValue == 0) group->SurpriseValue = battle_links::StackSurpriseChance(*group);
    // This minimum stays in force for the kinds rejected just below, which also keep their earlier
    // command roll.
    group->BattleInitiative = 1;
    const int32_t kind = group->GetKind();
    if (kind == -1 || kind == -3) {
      WriteLog({"TRegionCmns.ResetGroupsBattleVals", "This kind of group is not handled", group->GetName(), kind},
               LogError, ChannelBattle);
      continue;
    }
    int32_t base = 1;
    if (kind == LandKind)
      base = battle_links::StackHideValue(*group, weather) + battle_links::StackDetectLand(*group);
    else if (kind == NavalKind)
      base = battle_links::StackHideValue(*group, weather) + battle_links::StackDetectSea(*group);
    const TSubUnit* leader = group->GetLeader();
    // Base 8, command need 5 and a leader of strategic 4 give 80 - 5 + 1 + 12 = 88. Base 2 with a
    // need of 40 and no leader gives -19, which the limit below raises to 1. The 64-bit sum keeps
    // large values from overflowing before that limit.
    int64_t initiative = static_cast<int64_t>(InitiativeMultiplier) * base - group->GetCommandNeed() + 1;
    if (leader) initiative += static_cast<int64_t>(InitiativePerStrategic) * leader->Strategic();
    group->BattleInitiative = static_cast<int32_t>(std::clamp<int64_t>(initiative, 1, INT32_MAX));
    group->CommandRoll = Dice(CommandDie);
    // The bonus depends on the leader's ability to lead naval stacks, not on the kind of this
    // stack. A leader without a model adds only its abilities.
    if (leader && leader->CanLeadKind(NavalKind)) {
      const TModel* model = leader->GetModel();
      group->CommandRoll += (model ? model->Strategic : 0) + battle_links::LeaderCommandRollAbilities(*leader);
    }
  }
}

// Clearing the values makes the next ResetGroupsBattleVals determine surprise again for each
// stack.
void TRegionCmns::ResetSurprise(int32_t regionUID) {
  try {
    // Setting a value leaves the region's list of stacks as it is: the list is walked in place.
    const TRegionCmn* record = Get(regionUID);
    if (record && record->Groups)
      for (int32_t i = 0; i < record->Groups->Count(); ++i)
        if (TGroup* group = record->Groups->Get(i)) group->SurpriseValue = 0;
  } catch (const std::exception& error) {
    const TRegionCmn* record = Get(regionUID);
    WriteLog({"TRegionCmns.ResetSurprise", "Exception caught:", error.what(), "in region", regionUID,
              record ? record->Name : std::string()},
             LogError);
    // The error is logged and passed on, so the caller must be ready for it; values cleared before
    // it stay cleared.
    throw;
  }
}

// Gives the routed share by weight, not by number of stacks. It is 0 when the cohesion rule is off
// or no stack matches.
int32_t TRegionCmns::GetRoutedPercent(TFaction* faction, int32_t regionUID, int32_t relation) const {
  if (!rulCohesion) return 0;
  int64_t total = 0;
  int64_t routed = 0;
  for (const TGroup* group : StacksOf(Get(regionUID))) {
    if (group->TargetFactionUID == -1 || !InRelation(*group, faction, relation)) continue;
    // A stack weighs at least 1, and support units add 1 however many there are. A routed stack of
    // 3 combat units with support weighs 4; beside a steady one of weight 1 the result is 4 / 5,
    // or 80.
    const int32_t weight = std::max(1, group->CountCombatUnits(true)) + (group->CountSupportUnits(false) > 0 ? 1 : 0);
    total += weight;
    if (group->Routed) routed += weight;
  }
  // The divisor is held at 1 or more, so a region without matching stacks gives 0 instead of a
  // division by zero.
  return static_cast<int32_t>(std::nearbyint(static_cast<double>(routed) / std::max<int64_t>(1, total) * 100.0));
}

// Exhausted stacks are taken off the offensive. Naval stacks are tested for ammunition and
// cohesion, land stacks for cohesion alone.
void TRegionCmns::CheckLowSupplyAndCohesion(int32_t regionUID) {
  const TRegionCmn* record = Get(regionUID);
  const std::string regionName = record ? record->Name : std::string();
  for (TGroup* group : StacksOf(record)) {
    if (group->GetKind() == NavalKind) {
      const int32_t ammunition = group->GetSupplyPercent(1);
      // Both values must be above the threshold to be left alone: ammunition 60 with cohesion 15
      // still counts as exhausted.
      if (ammunition > WithdrawalThreshold && group->GetAvgCohesionPct() > WithdrawalThreshold) continue;
      bool changed = false;
      if (group->Posture == psOffensive) {
        group->SetPosture(psDefensive);
        changed = true;
      }
      // For naval stacks this applies in any posture, while a land stack has its ROE raised only
      // when it was offensive.
      if (rulROE && group->GetROE() == 0) {
        group->SetROE(1);
        changed = true;
      }
      // The faction hears only of an actual change. When both values are low, the ammunition
      // message is chosen.
      if (changed)
        TellFaction(*group, ammunition > WithdrawalThreshold ? MsgNavalExhausted : MsgNoAmmunition,
                    regionUID);
      continue;
    }
    if (group->GetKind() != LandKind || group->GetAvgCohesionPct() > WithdrawalThreshold) continue;
    bool changed = false;
    if (group->Posture == psOffensive) {
      if (rulROE && group->GetROE() == 0) group->SetROE(1);
      group->SetPosture(psDefensive);
      changed = true;
    }
    // The assault order is removed whatever the posture was, so a stack already on the defensive
    // can still be changed and reported here.
    if (group->HasOrder(soAssault)) {
      group->SetOrder(soAssault, false, false);
      changed = true;
    }
    if (changed) TellFaction(*group, MsgLandExhausted, regionUID);
  }
}

int32_t TRegionCmns::GetShelteredSubUnits(int32_t regionUID, bool keepLeaders) const {
  int64_t count = 0;
  for (const TGroup* group : StacksOf(Get(regionUID))) {
    if (group->InStructure == 1) count += group->GetSubUnitCount();
    if (keepLeaders) continue;
    for (int32_t i = 0; i < group->Count(); ++i) {
      const TUnit& unit = *group->GetUnit(i);
      for (int32_t k = 0; k < unit.Count(); ++k) {
        const TModel* model = unit.GetSubUnit(k)->GetModel();
        if (model && model->Family == FamilyLeader) --count;
      }
    }
  }
  return static_cast<int32_t>(std::clamp<int64_t>(count, 0, INT32_MAX));
}

// Compares the rolls stored by ResetGroupsBattleVals, which must have run first. On a tie the
// stack listed earlier wins, and a region without stacks gives null.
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
  // A city counts as small whatever its garrison; other structures do so only when they are no
  // fort and their definition has a garrison below 100. Without a definition the larger rate
  // applies. At level 3 the capacities are 30 and 75.
  const bool smallShelter = structure->IsCity() || (!structure->IsFort() && def && def->Garrison < 100);
  return structure->Level * (smallShelter ? CityShelterPerLevel : FortShelterPerLevel);
}

// A real percentage: rounding it to a whole one would give a shelter one
// sub-unit over its capacity no effect at all.
float TRegionCmns::GetOvercrowdingCoeff(int32_t sheltered, TStructure* structure, bool inside, bool assault) const {
  if (!structure || sheltered == 0) return 100.0f;
  const int32_t capacity = GetShelterCapacity(structure);
  // A capacity of zero, as at level 0, must leave here because it is the divisor below.
  if (capacity == 0 || sheltered <= capacity) return 100.0f;
  const double slope = inside ? (assault ? InsideAssaultSlope : InsideSlope)
                              : (assault ? OutsideAssaultSlope : OutsideSlope);
  // With capacity 20 and 30 sheltered the excess is 0.5: inside gives 95, or 90 in an assault, and
  // outside 110 or 115. One sub-unit over a capacity of 25 gives 100.8 outside without an assault.
  const double coeff = 100.0 + static_cast<double>(sheltered - capacity) / capacity * slope;
  return static_cast<float>(std::clamp<double>(coeff, OvercrowdingMin, OvercrowdingMax));
}

// The four ROE getters differ only in the table they read and the name they log; the neutral 100
// and the range checks come from ROETableValue.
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
