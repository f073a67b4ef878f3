// Stacks: losses of hits and cohesion on the move, cohesion changes of all their sub-units, and the rout check.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/random.h"
#include "core/rounding.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "forces/detection_links.h"
#include "forces/faction_links.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/group_rout.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "hosting/weather.h"
#include "map/faction_links.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr int32_t FamilySubmarineTransport = 100;

// Added to both coefficients under a forced march.
constexpr int32_t ForcedMarchIncrease = 100;
// Cohesion coefficient changes of the offensive and passive postures.
constexpr int32_t OffensivePostureCohesion = 25;
constexpr int32_t PassivePostureCohesion = -25;
// Both coefficients fall on a track or railway, more on a road.
constexpr int32_t TrackOrRailReduction = 20;
constexpr int32_t RoadReduction = 30;
// Supply carriers in the stack lower both coefficients to this share.
constexpr double SupplyCarrierFactor = 0.8;
// Per-mille losses of units moved by rail (and tracked units).
constexpr double RailCohesionRate = 10;
constexpr double RailHitRate = 10;
// The move costs a land sub-unit pays while ships or a river carry it.
constexpr double CarriedCohesionBase = 25;
constexpr double CarriedHitBase = 25;
// The share of the conscripts of lost hits the faction gets back.
constexpr double ManpowerReturnedPct = 66;
// The turn message of a day's losses.
constexpr int32_t MovementLossCategory = 2;

int32_t WeatherHarshness(int32_t regionUID) {
  const TWeather* weather = GameWeather();
  return weather ? weather->GetRegionHarshness(regionUID) : 0;
}

int32_t WeatherFatigue(int32_t regionUID) {
  const TWeather* weather = GameWeather();
  return weather ? weather->GetRegionFatigue(regionUID) : 0;
}

// A region without a common record gives level 0, which is neither track nor road and leaves the
// coefficients as they are.
int32_t TransportLevel(int32_t regionUID) {
  const TRegionCmns* commons = map_links::GameRegionCommons();
  const TRegionCmn* common = commons ? commons->Get(regionUID) : nullptr;
  return common ? common->TransportLvl : 0;
}

bool IsTrackOrRailway(int32_t level) {
  return level == 1 || level == 3 || level == 4 || level == 131 || level == 132;
}

bool IsRoad(int32_t level) { return level == 2 || level == 5; }

int32_t CountCarrierSubUnits(const std::vector<TSubUnit*>& subUnits) {
  int32_t count = 0;
  for (const TSubUnit* subUnit : subUnits) {
    const TModel* model = subUnit->GetModel();
    if (!model) continue;
    if (model->Family == FamilySupply || model->Family == FamilyTransportShip ||
        model->Family == FamilySubmarineTransport)
      ++count;
  }
  return count;
}

std::string RegionName(int32_t regionUID) {
  // The index is checked against the table first, so an unknown region gives an empty name and the
  // loss message is still sent.
  const TRegionDef* region =
      RegionDefs && regionUID >= 0 && regionUID < RegionDefs->Count() ? RegionDefs->Get(regionUID) : nullptr;
  return region ? region->Name : std::string();
}

// Whether at least half of the unit's sub-units left the battle.
bool IsDisrupted(const TUnit& unit) {
  int32_t disrupted = 0;
  for (int32_t i = 0; i < unit.Count(); ++i)
    if (unit.GetSubUnit(i)->BattleDisrupted) ++disrupted;
  // Doubling the count avoids a rounded half: of three sub-units two must be disrupted, of four
  // also two. Without the first test a unit with no sub-units would count as disrupted, since 0 >=
  // 0.
  return unit.Count() > 0 && 2 * disrupted >= unit.Count();
}

}  // namespace

// Builds one percentage change for hits (h) and one for cohesion (c) from the stack's
// circumstances, then applies them to each sub-unit's own move costs. Does nothing while
// rulCohesion is off.
void TGroup::AttritionOnMove() {
  if (!rulCohesion) return;
  BuildSubUnitList();
  const std::vector<TSubUnit*> subUnits = SubUnits;
  const int32_t carriers = CountCarrierSubUnits(subUnits);
  const int32_t regionUID = IsMoving() ? GetNextSubSpaceUID() : StartSubSpace;
  TFaction* faction = GetFaction();
  // Called for its effect alone: the faction gets its record of the region.
  if (faction) FactionRegion(*faction, regionUID);
  const bool land = GetKind() == LandKind;
  const bool railMove = HasOrder(soRailMove);

  int32_t h = 0, c = 0;
  bool carried = false;
  if (!railMove) {
    const int32_t harshness = WeatherHarshness(regionUID);
    h = harshness == 1 ? atrMoveCoeffHarsh : harshness == 2 ? atrMoveCoeffVHarsh : 0;
    const int32_t fatigue = WeatherFatigue(regionUID);
    c = fatigue == 1 ? cohMoveCoeffHarsh : fatigue == 2 ? cohMoveCoeffVHarsh : 0;
    if (land) {
      const int32_t control = faction ? detection_links::RegionAlliedControl(*faction, regionUID) : 0;
      // The less allied control, the greater the rise: with control 40 and a coefficient of 50, 60
      // * 50 / 100 adds 30. A stack without a faction counts as having no control and takes the
      // whole coefficient.
      h += RoundHalfEven((100.0 - control) * atrMoveCoeffMilContr / 100.0);
      c += RoundHalfEven((100.0 - control) * MoveCoeffMilContr / 100.0);
    }
    // Weather still counts for a carried stack, but forced march, posture and roads do not.
    carried = GetKind() == NavalKind || HasOrder(soRiverMove);
    if (!carried) {
      if (HasOrder(soForcedMarch)) {
        h += ForcedMarchIncrease;
        c += ForcedMarchIncrease;
      }
      if (Posture == psOffensive) c += OffensivePostureCohesion;
      if (Posture == psPassive) c += PassivePostureCohesion;
      const int32_t level = TransportLevel(regionUID);
      if (IsTrackOrRailway(level)) {
        h -= TrackOrRailReduction;
        c -= TrackOrRailReduction;
      } else if (IsRoad(level)) {
        h -= RoadReduction;
        c -= RoadReduction;
      }
    }
    if (carriers > 0) {
      // Scales the finished sum, so it must follow all the additions: 150 becomes 120.
      h = RoundHalfEven(h * SupplyCarrierFactor);
      c = RoundHalfEven(c * SupplyCarrierFactor);
    }
  }

  const bool aiFaction = faction && FactionAILevel(*faction) > 1;
  const bool besieged = land && IsBesieged();
  int64_t total = 0;
  for (TSubUnit* subUnit : subUnits) {
    const TModel* model = subUnit->GetModel();
    const int32_t before = subUnit->Hits;
    int32_t f = 0, e = 0;
    // Tracked units take the fixed rates on an ordinary move too, so h and c do not touch them.
    // The test comes before the carried one and so holds for them aboard ship as well.
    if (railMove || (model && model->MoveType == mtTracked)) {
      f = RandomRound(RailCohesionRate / 100.0);
      e = RandomRound(RailHitRate * before / 10000.0);
    } else if (!carried || !model || model->Kind != LandKind) {
      // Costs are in hundredths: a cohesion cost of 200 with c at 50 gives (200 + 100) / 100 = 3
      // points. An attrition of 200 with h at 50 takes 300 parts in 10000, or 30 of 1000 hits.
      const double a = subUnit->GetMoveCohesionCost();
      const double b = subUnit->GetMoveAttrition();
      f = RandomRound((a + c * a / 100.0) / 100.0);
      e = RandomRound((b + h * b / 100.0) * before / 10000.0);
    } else {
      f = RandomRound((CarriedCohesionBase + c * CarriedCohesionBase / 100.0) / 100.0);
      e = RandomRound((CarriedHitBase + h * CarriedHitBase / 100.0) * before / 10000.0);
    }
    if (aiFaction) {
      // For these factions the mean of both losses falls on cohesion and no hits are lost: 4 and
      // 10 become 7 cohesion. The total then stays 0 and no message is sent.
      f = RandomRound((static_cast<double>(f) + e) / 2.0);
      e = 0;
    }
    if (f > 0) subUnit->ApplyCohesionLoss(f, true, true);
    if (e > 0) {
      subUnit->ApplyHitLoss(e, true, true);
      const int32_t after = subUnit->Hits;
      if (land && !subUnit->IsSupport() && after != before && !besieged && faction && model) {
        // With 1000 conscripts for 100 hits, each hit is worth 10; 5 lost hits free 50, of which
        // 66 percent, or 33, return. The max keeps a model with 0 hits from dividing by zero.
        const double perHit = static_cast<double>(model->Cost.Conscripts) / std::max(1, model->Hits);
        const int32_t returned = RoundHalfEven((before - after) * perHit * ManpowerReturnedPct / 100.0);
        faction->SetConscripts(faction->GetConscripts() + returned);
      }
      total += before - after;
      // The floor comes after the loss is counted, and leaves the sub-unit at least one hit.
      subUnit->SetHits(std::max(1, subUnit->Hits));
    }
  }

  if (total > 1 && faction && faction->Events)
    faction->Events->AddTextEvent("strAtrOnMove", regionUID, MovementLossCategory, RegionName(regionUID),
                                  std::to_string(total), GetName(), "");
}

void TGroup::ChangeCohesion(int32_t delta) {
  BuildSubUnitList();
  for (TSubUnit* subUnit : SubUnits) {
    // The sum is made in 64 bits so that it cannot overflow before it is clamped: 30 with a delta
    // of -50 ends at 0. Unlike ChangeCohesionPct, this works with rulCohesion off too.
    const int64_t value = static_cast<int64_t>(subUnit->GetCohesion()) + delta;
    subUnit->SetCohesion(static_cast<int32_t>(std::clamp<int64_t>(value, 0, INT32_MAX)));
  }
}

void TGroup::ChangeCohesionPct(int32_t percent) {
  if (!rulCohesion) return;
  BuildSubUnitList();
  for (TSubUnit* subUnit : SubUnits) subUnit->ChangeCohesionPct(percent);
}

// Sums the move attrition of all sub-units but leaders, in hundredths, and doubles it when the
// harshness is other than 1. Costs of 150 and 250 give 4.0 at harshness 1 and 8.0 at 2.
double TGroup::GetHarshLossEstimate() const {
  const int32_t harshness = WeatherHarshness(StartSubSpace);
  if (harshness == 0) return 0.0;
  int64_t sum = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    const TUnit& unit = *GetUnit(i);
    for (int32_t j = 0; j < unit.Count(); ++j) {
      const TSubUnit& subUnit = *unit.GetSubUnit(j);
      if (subUnit.IsLeader()) continue;
      sum += subUnit.GetMoveAttrition();
    }
  }
  if (harshness != 1) sum *= 2;
  return static_cast<double>(sum) / 100.0;
}

// True means that the stack holds, which a stack without combat units does at once. Otherwise the
// disrupted units are weighed against all combat units, with the leader's rating for the posture,
// or 0 without a leader.
bool TGroup::CheckRout() {
  const int32_t combatUnits = CountCombatUnits(false);
  if (combatUnits == 0) return true;
  int32_t disrupted = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    const TUnit& unit = *GetUnit(i);
    if (unit.IsCombatUnit() && IsDisrupted(unit)) ++disrupted;
  }
  const TSubUnit* leader = LeaderCache;
  int32_t rating = 0;
  if (leader) rating = Posture == psOffensive ? leader->Offensive() : leader->Defensive();
  return StackHoldsAgainstRout(combatUnits, disrupted, rating, UID, GetName());
}

}  // namespace tolk
