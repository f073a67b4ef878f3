// Sub-units: effective air values, the missions an air group can still fly today, and its grade for a mission type.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "core/rounding.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "hosting/weather.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Rates how well an air group suits a mission type today, 1 being the best grade and 4 unfit. Four
// air values each add a rounded experience term to the model's figure. Readiness scales the
// missions left by weather and cohesion, and the grade weighs both: too little readiness is unfit
// at once, then a matching role attribute decides, and only then the value relative to the group's
// best.
constexpr int32_t SubUnitAirGradeBest = 1, SubUnitAirGradeSecond = 2, SubUnitAirGradeThird = 3, GradeUnfit = 4;

// The experience term of an air value: level x setting / 100, rounded.
int32_t ExperienceTerm(int32_t level, int32_t setting) { return RoundHalfEven(level * static_cast<double>(setting) / 100.0); }

int32_t ModelValue(const TSubUnit& subUnit, int32_t TModel::*field) {
  const TModel* model = subUnit.GetModel();
  return model ? model->*field : 0;
}

}  // namespace

// The bonus counts the whole level, not just the levels past the threshold, and is rounded apart
// from the ordinary term it is added to.
int32_t TSubUnit::GetAceBonus() const {
  const int32_t level = GetExpLevel();
  if (level < airCombatAceLevel) return 0;
  return ExperienceTerm(level, airCombatModPerAceLevelH);
}

int32_t TSubUnit::AirCombat() const {
  return ModelValue(*this, &TModel::AirCombat) + ExperienceTerm(GetExpLevel(), expGainPtsAirCbt) + GetAceBonus();
}

int32_t TSubUnit::AirRecon() const {
  return ModelValue(*this, &TModel::AirRecon) + ExperienceTerm(GetExpLevel(), expGainPtsAirRec);
}

int32_t TSubUnit::AirSpotting() const {
  return ModelValue(*this, &TModel::AirSpotting) + ExperienceTerm(GetExpLevel(), expGainPtsAirRec);
}

int32_t TSubUnit::AirBombing() const {
  return ModelValue(*this, &TModel::AirBombing) + ExperienceTerm(GetExpLevel(), expGainPtsAirBmb);
}

// The ace bonus is part of AirCombat, so it can raise the bar that the other values are graded
// against.
int32_t TSubUnit::GetBestAirValue() const {
  return std::max({AirCombat(), AirRecon(), AirSpotting(), AirBombing()});
}

int32_t TSubUnit::GetAirTacRange() const { return ModelValue(*this, &TModel::AirTacRange); }

int32_t TSubUnit::GetAirMissionNb() const { return ModelValue(*this, &TModel::AirMissionNb); }

// A group that has not flown yet this turn always gets one mission when the
// weather allows any, even when its rounded share is 0.
int32_t TSubUnit::GetAirReadiness() const {
  double missions = AirMissions;
  int32_t weatherPct = 0;
  const int32_t regionUID = GetRegionUID();
  // Before any weather is computed the missions are not reduced.
  const TWeather* weather = regionUID != -1 ? GameWeather() : nullptr;
  if (weather) {
    weatherPct = weather->GetAirMissionPercent(regionUID);
    // The product stays fractional so that rounding happens once: 5 missions at 50% give 2.5, and
    // 60 of 100 cohesion makes that 1.5, rounded to 2. Rounding 2.5 first would end at 1.
    missions = weatherPct * missions / 100.0;
  }
  const int32_t maxCohesion = MaxCohesion();
  const int32_t ready = maxCohesion > 0 ? RoundHalfEven(GetCohesion() * missions / maxCohesion) : 0;
  // With no region or weather weatherPct is still 0, so the one-mission minimum does not apply
  // there.
  if (ready == 0 && weatherPct > 0) return AirMissions == GetAirMissionNb() ? 1 : 0;
  return ready;
}

int32_t TSubUnit::GetAirMissionGrade(int32_t missionType, int32_t missionsNeeded) const {
  const int32_t readiness = GetAirReadiness();
  if (readiness < missionsNeeded) return GradeUnfit;
  int32_t value = 0;
  std::string_view role;
  switch (missionType) {
    case 0: value = AirCombat(), role = "*AirFighter*"; break;
    case 1: value = AirRecon(), role = "*AirLandReco*"; break;
    case 2: value = AirRecon(), role = "*AirNavalReco*"; break;
    case 3: value = AirSpotting(), role = "*AirSpotter*"; break;
    case 4: value = AirBombing(), role = "*AirStratBomber*"; break;
    case 5: value = AirBombing(), role = "*AirLandBomber*"; break;
    case 6: value = AirBombing(), role = "*AirNavalBomber*"; break;
    default: value = AirCombat(); break;
  }
  const double secondMissions = missionsNeeded * air2ndNbMissionMinPerc / 100.0;
  // A matching role never falls below second grade here, whatever the group's value.
  if (!role.empty() && HasAttribute(role)) return readiness >= secondMissions ? SubUnitAirGradeBest : SubUnitAirGradeSecond;
  const double best = GetBestAirValue();
  if (value >= best * air2ndStatMinPerc / 100.0 && readiness >= secondMissions) return SubUnitAirGradeSecond;
  // Also reached by a group whose value is high enough for second grade but whose readiness is
  // not. With a best value of 10 and a setting of 60, a value of 6 passes.
  if (value >= best * air3rdStatMinPerc / 100.0 && readiness >= missionsNeeded * air3rdNbMissionMinPerc / 100.0)
    return SubUnitAirGradeThird;
  return GradeUnfit;
}

}  // namespace tolk
