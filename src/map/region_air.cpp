// A faction's record of a region: the air operations flown from it (range, airbase, reconnaissance target and the elements sent).
#include <cstdint>
#include <vector>

#include "core/int_lists.h"
#include "core/random.h"
#include "core/shared_records.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "map/region.h"
#include "map/region_air_links.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_rule_links.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Answers air questions for one record by walking its stacks and asking region_air_links for
// weather, enemy power and element values. PickAirRecoTarget chooses a target record;
// GetAirReconElements, given a target, sorts the stacks' elements into grades and fills a list
// until running sums of combat and reconnaissance value reach their goals. GetAirCombatElements
// fills its list in a similar way for combat over the record's own region, by combat value alone.
// AirRecoTurn is read here but not written, so picking a target does not mark it as flown.
constexpr int32_t SameRegionRange = 1, OtherRegionRange = 2, BadWeatherRange = 3;
constexpr int32_t FullAirMissionShare = 100;
constexpr int32_t RegionAirBlockedForGood = 2;
// How far (in scaled map distance) a reconnaissance flies over land and over water.
constexpr int32_t LandRecoReach = 3 * 192, WaterRecoReach = 3 * 384;
// Intercepting planes are fighters over their own region.
constexpr int32_t FighterMission = 0, AnyTacRange = 0;

// False also while RegionDefs is null; HasAirbase then skips its structure test and goes by the
// stacks alone.
bool IsLand(int32_t regionUID) { return RegionDefs && RegionDefs->IsLandRegion(regionUID); }

// Adds the element and its air values to the running sums.
void AddElement(std::vector<TSubUnit*>& out, TSubUnit* element, int64_t& combat, int64_t& recon) {
  out.push_back(element);
  combat += region_air_links::SubUnitAirCombat(*element);
  // Escorts add their reconnaissance value too, which lowers what the mission planes still have to
  // reach.
  recon += region_air_links::SubUnitAirRecon(*element);
}

// Adds the elements of one grade while the wanted strength is above the
// gathered combat value at the ratio, testing after each addition.
void AddUntilStrength(std::vector<TSubUnit*>& out, const std::vector<TSubUnit*>& grade, int64_t strength,
                      int64_t ratio, int64_t& combat) {
  for (TSubUnit* element : grade) {
    out.push_back(element);
    combat += region_air_links::SubUnitAirCombat(*element);
    // The ratio is a percentage: strength 60 at ratio 150 stops at combat 40, since 6000 <= 6000.
    // Because the test follows the addition, a grade that is not empty gives at least one element
    // even for strength 0.
    if (strength * 100 <= combat * ratio) return;
  }
}

}  // namespace

// The weather that counts is the target's: 99 percent there gives 3, 100 gives 2. The record's own
// region gives 1 whatever its weather.
int32_t TRegion::GetRangeNeeded(int32_t targetRegionUID) const {
  if (targetRegionUID == UID) return SameRegionRange;
  return region_air_links::AirMissionPercent(targetRegionUID) < FullAirMissionShare ? BadWeatherRange
                                                                                      : OtherRegionRange;
}

bool TRegion::HasAirbase() const {
  // On land an airbase stack counts only beside a structure; over water the stack is enough.
  if (IsLand(UID) && !HasStructures()) return false;
  for (const TGroup* group : Groups)
    if (region_air_links::GroupHasAttribute(*group, "*Airbase*")) return true;
  return false;
}

bool TRegion::HasAirUnits() const {
  for (const TGroup* group : Groups)
    if (region_air_links::GroupCountSubUnitsOfDomain(*group, fdAir) > 0) return true;
  return false;
}

TRegion* TRegion::PickAirRecoTarget(int32_t currentTurn, int32_t linkSteps) {
  // The record's own region comes first, without its enemy power being weighed against the
  // neighbours'.
  if (AirRecoTurn != currentTurn && region_rule_links::HasOpposingForces(UID, false) &&
      region_air_links::AirMissionPercent(UID) > 0)
    return this;
  if (!RegionDefs || !Owner) return nullptr;
  TIntList candidates;
  RegionDefs->GetRegionsList(UID, candidates, linkSteps, true, nullptr);
  const TRegionDef* def = GetDef();
  const int32_t links = def ? def->Links.Count() : 0;
  TFaction* faction = GetFaction();
  TRegion* target = nullptr;
  // Starting below zero lets the first usable candidate in even when no enemy stands there.
  int32_t best = -1;
  for (int32_t i = 0; i < candidates.Count(); ++i) {
    const int32_t regionUID = candidates.Get(i);
    // Creating on demand means that a search can add empty records to the faction's list.
    TRegion* record = Owner->Fetch(regionUID, true);
    if (!record) continue;
    const TRegionCmn* common = record->GetCommon();
    if (common && common->BlockState == RegionAirBlockedForGood) continue;
    const int32_t reach = IsLand(regionUID) ? LandRecoReach : WaterRecoReach;
    if (RegionDefs->GetDistance(UID, regionUID, true) > reach) continue;
    if (record->AirRecoTurn == currentTurn || region_air_links::AirMissionPercent(regionUID) <= 0) continue;
    const int32_t enemy = region_air_links::RegionEnemyPower(faction, regionUID);
    // The strongest enemy wins and equal powers above zero keep the earlier candidate. Among empty
    // regions a roll of 1 moves the choice on, so it varies: with powers 0, 0, 40, 40 the second
    // may replace the first, the third replaces either, and the fourth changes nothing.
    if (enemy > best) {
      target = record;
      best = enemy;
    } else if (best == 0 && enemy == 0 && Dice(links) == 1) {
      target = record;
    }
  }
  return target;
}

void TRegion::GetAirReconElements(std::vector<TSubUnit*>& out, TRegion* target, bool escort) const {
  out.clear();
  if (!target) return;
  std::vector<TSubUnit*> mission1, mission2, mission3, escort1, escort2, escort3;
  // Every stack is sorted before any element is taken, so a better grade from a later stack still
  // goes ahead of a lower grade from an earlier one.
  for (const TGroup* group : Groups)
    region_air_links::GroupAirMissionElements(*group, mission1, mission2, target->UID, mission3, escort2,
                                              escort ? &escort1 : nullptr, escort3);
  int64_t combat = 0, recon = 0;
  if (escort) {
    for (TSubUnit* element : escort1) AddElement(out, element, combat, recon);
    for (TSubUnit* element : escort2) {
      if (combat >= airEscortSecondThreshold) break;
      AddElement(out, element, combat, recon);
    }
    for (TSubUnit* element : escort3) {
      if (combat >= airEscortFirstThreshold) break;
      AddElement(out, element, combat, recon);
    }
  }
  // Marks where the escorts end, so the last test can tell whether any mission plane joined.
  const size_t escorts = out.size();
  const int64_t firstGoal =
      (static_cast<int64_t>(airReconFirstThreshold) + airReconModSecThreshold) * airMissionPercBoost / 100;
  for (TSubUnit* element : mission1) {
    if (recon >= firstGoal) break;
    out.push_back(element);
    recon += region_air_links::SubUnitAirRecon(*element);
  }
  // With a first threshold of 100 and a boost of 50, this goal is 150. The sum carries over from
  // the first grade, so the lower grades only fill what is still lacking.
  const int64_t fullGoal = static_cast<int64_t>(airReconFirstThreshold) * (airMissionPercBoost + 100) / 100;
  for (const std::vector<TSubUnit*>* grade : {&mission2, &mission3}) {
    for (TSubUnit* element : *grade) {
      if (recon >= fullGoal) break;
      out.push_back(element);
      recon += region_air_links::SubUnitAirRecon(*element);
    }
  }
  // Escorts alone, without a plane that can see enough, make no mission.
  if (recon < airReconFirstThreshold / 3 && out.size() == escorts) out.clear();
}

void TRegion::GetAirCombatElements(std::vector<TSubUnit*>& out, int32_t strength, bool clear) const {
  if (clear) out.clear();
  std::vector<TSubUnit*> low, middle, high;
  for (const TGroup* group : Groups)
    region_air_links::GroupAirCombatElements(*group, FighterMission, AnyTacRange, UID, low, middle, high);
  // Starts at zero even when clear is false: elements the caller already had in the list do not
  // count towards the strength.
  int64_t combat = 0;
  AddUntilStrength(out, high, strength, airCombatRatioPrimary, combat);
  // The middle grade is called on only if the high grade falls short at the secondary ratio, and
  // it adds to the same combat sum.
  if (static_cast<int64_t>(strength) * 100 > combat * airCombatRatioSecondary)
    AddUntilStrength(out, middle, strength, airCombatRatioSecondary, combat);
}

}  // namespace tolk
