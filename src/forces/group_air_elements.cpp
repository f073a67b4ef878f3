// Stacks: whether they can fly air missions, and the grading of their air sub-units for missions and air combat.
#include <algorithm>
#include <vector>

#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "hosting/weather.h"
#include "map/region.h"
#include "map/region_table.h"

namespace tolk {

namespace {

// Mission types: the reconnaissance over land or over water, and air combat.
constexpr int32_t LandReconMission = 1, NavalReconMission = 2, FighterMission = 0;
// A grade other than these three puts the sub-unit on no list for that mission type.
constexpr int32_t GradeBest = 1, GradeSecond = 2, GradeThird = 3;

// Compares pointers, so it finds the same sub-unit object, not an equal one.
bool Holds(const std::vector<TSubUnit*>& list, const TSubUnit* subUnit) {
  return std::find(list.begin(), list.end(), subUnit) != list.end();
}

// Keeps the order of the remaining elements; a sub-unit that is not listed leaves the list as it
// was.
void GroupAirElementsRemove(std::vector<TSubUnit*>& list, const TSubUnit* subUnit) {
  list.erase(std::remove(list.begin(), list.end(), subUnit), list.end());
}

int32_t RegionWeatherCode(int32_t regionUID) {
  const TWeather* weather = GameWeather();
  // Without weather the code falls back to 0.
  return weather ? weather->GetWeather(regionUID) : 0;
}

// The air sub-units of the stack, in unit and sub-unit order.
std::vector<TSubUnit*> AirSubUnits(const TGroup& stack) {
  std::vector<TSubUnit*> out;
  for (int32_t i = 0; i < stack.Count(); ++i) {
    const TUnit& unit = *stack.GetUnit(i);
    for (int32_t k = 0; k < unit.Count(); ++k)
      if (TSubUnit* subUnit = unit.GetSubUnit(k); subUnit->GetDomain() == fdAir) out.push_back(subUnit);
  }
  return out;
}

}  // namespace

// Any single obstacle is enough. A missing start region also gives true, and both gathering
// methods rely on that: once this returns false they use pStartRegion() without a null test.
bool TGroup::CannotFlyMissions() const {
  const TWeather* weather = GameWeather();
  // Without a weather object this test is passed over, and the other conditions decide.
  if (weather && weather->GetAirMissionPercent(StartSubSpace) == 0) return true;
  if (HasOrder(soNoAirMissions)) return true;
  const TRegion* record = pStartRegion();
  if (!record || !record->HasAirbase()) return true;
  return Posture == psPassive || Entrenchment == 0;
}

// Appends to the caller's lists without clearing them, so results of several stacks can be joined.
// Reconnaissance grades fill best, second and third; what gets no such grade may be graded again
// as a fighter into enabled, fourth and fifth.
void TGroup::GetAirMissionElements(std::vector<TSubUnit*>& best, std::vector<TSubUnit*>& second,
                                   int32_t targetRegionUID, std::vector<TSubUnit*>& third,
                                   std::vector<TSubUnit*>& fourth, std::vector<TSubUnit*>* enabled,
                                   std::vector<TSubUnit*>& fifth) const {
  if (IsLocked(true, 0) || CannotFlyMissions()) return;
  const TRegion* record = pStartRegion();
  const int32_t needed = record->GetRangeNeeded(targetRegionUID);
  // Without a map no ship could enter the target: it is reconnoitred as land.
  const bool overLand =
      !RegionDefs || RegionDefs->IsClosedToShips(targetRegionUID, RegionWeatherCode(targetRegionUID));
  const int32_t missionType = overLand ? LandReconMission : NavalReconMission;
  for (TSubUnit* subUnit : AirSubUnits(*this)) {
    // The range needed serves twice: as the least readiness accepted here and as an input to the
    // grading below.
    if (subUnit->GetAirReadiness() < needed) continue;
    // The continue statements go on to the next sub-unit of the loop, so one graded for
    // reconnaissance never reaches the fighter grading and lands on one list only.
    switch (subUnit->GetAirMissionGrade(missionType, needed)) {
      case GradeBest: best.push_back(subUnit); continue;
      case GradeSecond: second.push_back(subUnit); continue;
      case GradeThird: third.push_back(subUnit); continue;
      default: break;
    }
    // A null enabled turns the fighter grading off altogether, so fourth and fifth stay unchanged
    // too.
    if (!enabled) continue;
    switch (subUnit->GetAirMissionGrade(FighterMission, needed)) {
      case GradeBest: enabled->push_back(subUnit); break;
      case GradeSecond: fourth.push_back(subUnit); break;
      case GradeThird: fifth.push_back(subUnit); break;
      default: break;
    }
  }
}

// The lists gather the elements of several stacks; an element already sorted
// into a better list is not listed again lower down.
void TGroup::GetAirCombatElements(int32_t missionType, int32_t minTacRange, int32_t targetRegionUID,
                                  std::vector<TSubUnit*>& low, std::vector<TSubUnit*>& middle,
                                  std::vector<TSubUnit*>& high) const {
  if (IsLocked(true, 0) || CannotFlyMissions()) return;
  const int32_t needed = pStartRegion()->GetRangeNeeded(targetRegionUID);
  for (TSubUnit* subUnit : AirSubUnits(*this)) {
    // Both limits are inclusive: with needed 4 and minTacRange 2, an element with readiness 4 and
    // tactical range 2 is kept.
    if (subUnit->GetAirReadiness() < needed || subUnit->GetAirTacRange() < minTacRange) continue;
    switch (subUnit->GetAirMissionGrade(missionType, needed)) {
      case GradeBest:
        // An element already in high stays where it is. Otherwise it is taken out of the lower
        // lists first, so it never stands in two: one that an earlier call put in low moves to
        // high when this call grades it best.
        if (Holds(high, subUnit)) break;
        GroupAirElementsRemove(middle, subUnit);
        GroupAirElementsRemove(low, subUnit);
        high.push_back(subUnit);
        break;
      case GradeSecond:
        // A second grade can raise an element from low to middle but never takes it down from
        // high.
        if (Holds(high, subUnit) || Holds(middle, subUnit)) break;
        GroupAirElementsRemove(low, subUnit);
        middle.push_back(subUnit);
        break;
      case GradeThird:
        // The lowest grade moves nothing; it only adds an element that none of the three lists
        // holds yet.
        if (!Holds(high, subUnit) && !Holds(middle, subUnit) && !Holds(low, subUnit)) low.push_back(subUnit);
        break;
      default: break;
    }
  }
}

}  // namespace tolk
