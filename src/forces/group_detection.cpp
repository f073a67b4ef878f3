// Stacks: their detection, hide, patrol and evasion values, whether another faction sees them under the fog of war, and the control a region must have for them to enter it freely.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/log.h"
#include "core/rounding.h"
#include "forces/detection_links.h"
#include "forces/faction_links.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/movement_links.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "map/areas.h"
#include "map/faction_links.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// GetSeenByMargin returns this fixed value when there is nothing to hide from; it is not a
// computed margin.
constexpr int32_t NotHiddenMargin = 255;
constexpr int32_t EvasionHideFactor = 5;
constexpr int32_t EvasionSizeBonus = 3;
constexpr int32_t HomeGroundEvasionPenalty = 3;
// The cap is applied before the evasion deduction in GetControlNeeded, so even an overwhelming
// defence never asks for the full 90.
constexpr int32_t ControlCap = 90;
constexpr int32_t ControlPerEvasionPoint = 2;
// Below this many sub-units of family 3 a very large stack is easier to find.
constexpr int32_t ScreeningFamily = 3;
constexpr int32_t ScreeningSubUnits = 4;

int32_t CountNonLeaderOnlyUnits(const TGroup& group) { return group.Count() - group.CountLeaderOnlyUnits(); }

// A stack without units answers true, since no unit fails the test.
bool EveryUnitHoldsLeader(const TGroup& group) {
  for (int32_t i = 0; i < group.Count(); ++i)
    if (!group.GetUnit(i)->HasLeader()) return false;
  return true;
}

int32_t CountSubUnitsOfFamily(const TGroup& group, int32_t family) {
  int32_t count = 0;
  for (int32_t i = 0; i < group.Count(); ++i) {
    const TUnit* unit = group.GetUnit(i);
    for (int32_t j = 0; j < unit->Count(); ++j) {
      const TModel* model = unit->GetSubUnit(j)->GetModel();
      if (model && model->Family == family) ++count;
    }
  }
  return count;
}

bool RegionHasStructures(int32_t regionUID) {
  TRegionCmns* commons = map_links::GameRegionCommons();
  const TRegionCmn* common = commons ? commons->Get(regionUID) : nullptr;
  return common && common->Structures.Count() > 0;
}

}  // namespace

// The stack detects as well as its best unit; values are not added up. The result stays in the
// cache until something sets it back to -1, and an empty stack caches 0.
int32_t TGroup::GetDetectLand() const {
  if (DetectLandCache == -1) {
    int32_t best = 0;
    for (int32_t i = 0; i < Count(); ++i) best = std::max(best, GetUnit(i)->GetDetectLand());
    DetectLandCache = best;
  }
  return DetectLandCache;
}

int32_t TGroup::GetDetectSea() const {
  if (DetectSeaCache == -1) {
    int32_t best = 0;
    for (int32_t i = 0; i < Count(); ++i) best = std::max(best, GetUnit(i)->GetDetectSea());
    DetectSeaCache = best;
  }
  return DetectSeaCache;
}

int32_t TGroup::GetTerrainHideBonus(int32_t weather) const {
  return RegionDefs ? RegionDefs->GetTerrainTableValue(StartSubSpace, weather) : 0;
}

// Starts from the hide value of the worst hidden unit and adjusts it by small steps. For example,
// a lowest unit value of 2, a terrain bonus of 1 and the small-stack bonus of 1 give 4. The cache
// holds one number without the weather it was worked for, so a filled cache answers whatever
// weather is passed.
int32_t TGroup::GetHideValue(int32_t weather) const {
  if (HideCache != -1) return HideCache;
  const bool leadersOnly = IsLeadersOnly();
  // Troops inside a structure get the lowest hide value at once. A leaders-only stack goes on to
  // the full calculation, but without the terrain bonus.
  if (InStructure == 1 && !leadersOnly) {
    HideCache = 1;
    return HideCache;
  }
  // Worked in 64 bits: a stack without units starts at the largest integer.
  int64_t hide = std::numeric_limits<int32_t>::max();
  for (int32_t i = 0; i < Count(); ++i) hide = std::min<int64_t>(hide, GetUnit(i)->GetHideValue());
  if (InStructure != 1) hide += GetTerrainHideBonus(weather);
  if (EveryUnitHoldsLeader(*this)) hide += 1;
  const int32_t need = GetCommandNeed();
  const int32_t troops = CountNonLeaderOnlyUnits(*this);
  // A stack within the first command limit, by both command need and troop count, gains the point
  // in any posture; a larger one has to be passive to gain it.
  if (need > ldrCommandMaximaRank1 || troops > ldrCommandMaximaRank1) {
    if (Posture == psPassive) hide += 1;
  } else {
    hide += 1;
  }
  if ((need > ldrCommandMaximaRank3 || troops > ldrCommandMaximaRank3) &&
      CountSubUnitsOfFamily(*this, ScreeningFamily) < ScreeningSubUnits)
    hide -= 1;
  if (GetKind() == LandKind && RegionDefs && !RegionDefs->IsLandRegion(StartSubSpace)) hide -= 1;
  // Where the region has structures, troops that are not passive are held to 1 whatever they
  // gained above. This has to follow the bonuses, or they would lift the value again.
  if (RegionHasStructures(StartSubSpace) && !leadersOnly && Posture != psPassive) hide = std::min<int64_t>(hide, 1);
  // The floor of 1 also keeps a result from being mistaken for the -1 that marks an empty cache.
  hide = std::clamp<int64_t>(hide, 1, std::numeric_limits<int32_t>::max());
  HideCache = static_cast<int32_t>(hide);
  return HideCache;
}

// The tests run from cheap to costly, and their order decides the answer: with the fog on, a stack
// off the main map is unseen even by its own faction, because that test comes before the ownership
// test.
bool TGroup::IsSeenBy(TFaction* faction, int32_t weather, TDetectionMemo* memo) const {
  if (!FoWActivated) return true;
  if (StartGameSpace != MainMapUID) return false;
  if (!faction) return false;
  if (faction == GetFaction()) return true;
  if (weather == -1) weather = movement_links::RegionWeather(StartSubSpace);
  int32_t detection = detection_links::RegionDetectionLevel(StartSubSpace, faction, GetKind(), memo);
  const int32_t hide = GetHideValue(weather);
  if (detection >= hide) return true;
  // The bonus stays in detection, so it also counts in the theater comparison at the end.
  if (FactionAILevel(*faction) > 0) {
    detection += AIDetectBonus;
    if (detection >= hide) return true;
  }
  int32_t unitClass;
  // The memo keeps the class of this one stack between viewers, so its StackClass must not be
  // carried over to another stack without being set back to UnknownStackClass.
  if (memo && memo->StackClass) {
    if (*memo->StackClass == TDetectionMemo::UnknownStackClass)
      *memo->StackClass = detection_links::GroupMainUnitClass(*this);
    unitClass = *memo->StackClass;
  } else {
    unitClass = detection_links::GroupMainUnitClass(*this);
  }
  // The region's theater is looked for through the theater list: every viewer of the stack, and every stack of the
  // region, takes the one found first for the memo's pass.
  const auto slot = static_cast<size_t>(StartSubSpace);
  int32_t theaterIndex;
  // Entries hold the theater index plus one, so that 0 can mean "not looked for yet": index 0 is
  // stored as 1. A failed search stores nothing and is repeated, and logged, on the next call.
  if (memo && StartSubSpace >= 0 && slot < memo->Theaters.size() && memo->Theaters[slot] != 0) {
    theaterIndex = memo->Theaters[slot] - 1;
  } else {
    const TArea* theater = Theaters ? Theaters->GetTheaterOfRegion(StartSubSpace) : nullptr;
    if (!theater) {
      WriteLog({"TGroup.IsSeenBy", "Unable to find the theater of group", UID, Name}, LogError, ChannelMain);
      return false;
    }
    theaterIndex = Theaters->IndexOf(theater);
    // A theater is found only for a region of the map: the list is made as long as the map at once, not grown
    // region by region.
    if (memo && StartSubSpace >= 0) {
      if (memo->Theaters.size() <= slot)
        memo->Theaters.resize(std::max<size_t>(slot + 1, RegionDefs ? static_cast<size_t>(RegionDefs->Count()) : 0), 0);
      memo->Theaters[slot] = theaterIndex + 1;
    }
  }
  // Detection is below hide by now, so only a negative theater value can still reveal the stack:
  // with detection 3 and hide 5 it takes -2 or lower.
  const int32_t theaterValue = detection_links::FactionTheaterDetection(*faction, theaterIndex, unitClass);
  // Hide can be the largest 32-bit integer for a stack without units, so the sum is worked in 64
  // bits to keep it from overflowing.
  return static_cast<int64_t>(detection) >= static_cast<int64_t>(hide) + theaterValue;
}

// Gives the distance from being seen instead of a yes or no: detection 6 against hide 4 and a
// theater value of 1 leaves 1. Unlike IsSeenBy it passes the weather on as given, without
// replacing -1 by the region's weather.
int32_t TGroup::GetSeenByMargin(TFaction* faction, int32_t weather) const {
  if (!FoWActivated || !faction || faction == GetFaction()) return NotHiddenMargin;
  int32_t detection = detection_links::RegionDetectionLevel(StartSubSpace, faction, GetKind());
  if (FactionAILevel(*faction) > 0) detection += AIDetectBonus;
  const int32_t hide = GetHideValue(weather);
  const int32_t unitClass = detection_links::GroupMainUnitClass(*this);
  const TArea* grandArea = Areas ? Areas->GetGrandArea(StartSubSpace) : nullptr;
  if (!grandArea) {
    WriteLog({"TGroup.IsSeenBy", "Unable to find the Theater of group", UID, Name}, LogError, ChannelMain);
    return 0;
  }
  const int32_t theaterIndex = Theaters ? Theaters->IndexOf(grandArea) : -1;
  const int32_t theaterValue = detection_links::FactionTheaterDetection(*faction, theaterIndex, unitClass);
  return detection - hide - theaterValue;
}

// Each sub-unit's share is cut to a whole number before it is added: patrol 5 at 50 percent
// cohesion adds 2, and two of them add 4, not 5. A cbtProtCoef of 0 skips the entrenchment steps,
// which would otherwise divide by it.
int32_t TGroup::GetPatrolValue() const {
  if (PatrolCache != -1) return PatrolCache;
  BuildSubUnitList();
  int64_t value = 0;
  for (const TSubUnit* subUnit : SubUnits)
    value += static_cast<int64_t>(subUnit->Patrol()) * subUnit->GetCohesionPct(false) / 100;
  // Each entrenchment level multiplies by 100 / cbtProtCoef, rounded.
  for (int32_t level = 0; level < Entrenchment && cbtProtCoef != 0; ++level)
    value = static_cast<int64_t>(std::nearbyint(static_cast<double>(value) / cbtProtCoef * 100.0));
  PatrolCache = static_cast<int32_t>(std::clamp<int64_t>(value, 0, std::numeric_limits<int32_t>::max()));
  return PatrolCache;
}

int32_t TGroup::GetMinUnitEvasion() const {
  int32_t lowest = std::numeric_limits<int32_t>::max();
  for (int32_t i = 0; i < Count(); ++i) lowest = std::min(lowest, GetUnit(i)->GetEvasion());
  // The empty stack is answered apart, as lowest would still be the largest integer.
  return Count() == 0 ? 1 : std::max(1, lowest);
}

int32_t TGroup::GetEvasionValue() const {
  if (EvasionCache != -1) return EvasionCache;
  if (InStructure == 1) {
    EvasionCache = 1;
    return EvasionCache;
  }
  // A river move replaces only the units' own evasion; the adjustments below still apply to the 1.
  int32_t evasion = HasOrder(soRiverMove) ? 1 : GetMinUnitEvasion();
  const int32_t kind = GetKind();
  // One troop unit of the stack's own kind, garrisoned in this region, is enough, and the penalty
  // is taken once however many there are.
  for (int32_t i = 0; i < Count(); ++i) {
    const TUnit* unit = GetUnit(i);
    if (!unit->IsLeaderOnly() && unit->GetKind() == kind && unit->GarrisonRegion == StartSubSpace) {
      evasion -= HomeGroundEvasionPenalty;
      break;
    }
  }
  evasion += EvasionHideFactor * GetTerrainHideBonus(movement_links::RegionWeather(StartSubSpace));
  if (EveryUnitHoldsLeader(*this)) evasion += EvasionSizeBonus;
  const int32_t troops = CountNonLeaderOnlyUnits(*this);
  if (troops <= ldrCommandMaximaRank1) evasion += EvasionSizeBonus;
  if (troops > ldrCommandMaximaRank3) evasion -= EvasionSizeBonus;
  // The floor matters beyond this method: GetControlNeeded divides by the result. For example, a
  // lowest unit evasion of 6, a home garrison, a terrain bonus of 1 and a small stack give 6 - 3 +
  // 5 + 3 = 11.
  EvasionCache = std::max(1, evasion);
  return EvasionCache;
}

int32_t TGroup::GetAlliedDefence() const {
  if (AlliedDefenceCache == -1) AlliedDefenceCache = detection_links::RegionAlliedDefence(FactionUID, StartSubSpace);
  return AlliedDefenceCache;
}

int32_t TGroup::GetEnemyDefence() const {
  if (EnemyDefenceCache == -1) EnemyDefenceCache = detection_links::RegionEnemyDefence(FactionUID, StartSubSpace);
  return EnemyDefenceCache;
}

// Evasion lowers the need twice, as divisor and as deduction. Defence 400 with evasion 8 gives 50
// - 16 = 34; defence 2000 with evasion 10 gives 200, capped to 90, less 20 = 70.
int32_t TGroup::GetControlNeeded() const {
  const int32_t defence = GetEnemyDefence();
  const int32_t evasion = GetEvasionValue();
  const int32_t capped = std::min(RoundHalfEven(static_cast<double>(defence) / evasion), ControlCap);
  return std::max(0, capped - ControlPerEvasionPoint * evasion);
}

// Only land regions ask for control. There a stack without a faction is refused, and control equal
// to the need is enough.
bool TGroup::CanEnterWithControl(int32_t regionUID) const {
  if (!RegionDefs || !RegionDefs->IsLandRegion(regionUID)) return true;
  TFaction* faction = GetFaction();
  if (!faction) return false;
  return detection_links::RegionAlliedControl(*faction, regionUID) >= GetControlNeeded();
}

}  // namespace tolk
