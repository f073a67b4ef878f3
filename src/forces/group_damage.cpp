// Stacks: the leader's fire factor, damage dealt to a stack and the removal of what it destroys, bombardment tests and heavy protection.
#include <algorithm>
#include <cmath>
#include <memory>

#include "core/log.h"
#include "core/random.h"
#include "core/random_bag.h"
#include "core/rounding.h"
#include "forces/composition_links.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_supply.h"
#include "map/battle_links.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr int32_t SupplyPerAbsorbedHit = 5;
constexpr int32_t CohesionPerAbsorbedHit = 5;
constexpr int32_t CohesionAbsorbChance = 50;
constexpr int32_t GroupDamageSupplyTrainClass = 5;
constexpr int32_t ArtilleryClass = 4;

// A supply train that can pay for a hit: class 5, weighted by its supply
// excess; a leader-only unit holding a leader is left out. The stack's usage
// modifier is worked out for the first train and kept in modifier for the
// others, and for the next picks of the same stack while only stocks move.
TUnit* PickSupplyTrain(const TGroup& group, TKeptUsageModifier& modifier) {
  TRandomBag bag;
  for (int32_t i = 0; i < group.Count(); ++i) {
    const TUnit& unit = *group.GetUnit(i);
    if (unit.GetClass() != GroupDamageSupplyTrainClass || unit.IsLeaderOnly()) continue;
    const int32_t excess = UnbalancedSupExcess(unit, 0, modifier);
    if (excess >= SupplyPerAbsorbedHit) bag.Add(unit.UID, false, excess);
  }
  const int32_t uid = bag.Pick();
  return uid == TRandomBag::Empty ? nullptr : group.GetUnitByUID(uid, true);
}

TUnit* PickArtillery(const TGroup& group) {
  TRandomBag bag;
  for (int32_t i = 0; i < group.Count(); ++i) {
    const TUnit& unit = *group.GetUnit(i);
    if (unit.GetClass() == ArtilleryClass && !unit.IsLeaderOnly())
      bag.Add(unit.UID, false, std::min(255, unit.GetHits(false)));
  }
  const int32_t uid = bag.Pick();
  return uid == TRandomBag::Empty ? nullptr : group.GetUnitByUID(uid, true);
}

bool OnlyLeaderOnlyUnits(const TGroup& group) {
  for (int32_t i = 0; i < group.Count(); ++i)
    if (!group.GetUnit(i)->IsLeaderOnly()) return false;
  return true;
}

// A random sub-unit of the unit that is not a leader and has at least the
// cohesion one absorbed hit costs; nil when none.
TSubUnit* PickCohesionAbsorber(TUnit& unit) {
  TRandomPntBag<TSubUnit> bag;
  for (int32_t i = 0; i < unit.Count(); ++i) {
    TSubUnit* subUnit = unit.GetSubUnit(i);
    if (!subUnit->IsLeader() && subUnit->GetCohesion() >= CohesionPerAbsorbedHit) bag.Add(subUnit);
  }
  return bag.Pick();
}

}  // namespace

int32_t TGroup::GetLeaderFireFactor() const {
  const TSubUnit* leader = GetLeader();
  if (!leader) return 100;
  const int32_t rating = Posture == psOffensive ? leader->Offensive() : leader->Defensive();
  return RoundHalfEven((100.0 - GetCmdPenalty()) * (static_cast<double>(rating) * cbtLeaderBonus + 100.0) / 100.0);
}

bool TGroup::HasHeavyProtection() const {
  if (!rulHasSteamShips) return false;
  for (int32_t i = 0; i < Count(); ++i) {
    const TUnit& unit = *GetUnit(i);
    for (int32_t k = 0; k < unit.Count(); ++k)
      if (unit.GetSubUnit(k)->Protection() >= 2) return true;
  }
  return false;
}

// Every destroyed element leaves through its owner's removal: a sub-unit
// through its unit's damage check, a unit here, the emptied stack through
// RemoveDestroyedGroup; each removal also takes the object out of the index.
bool TGroup::MakeDamage(TDamageOrder& order) {
  if (order.WeatherDamage) {
    order.Hits = RoundHalfEven(static_cast<double>(order.Hits) * (100.0 + GetWeatherProtection()) / 100.0);
    if (order.Hits < 1) return false;
    // Paying hits with supply moves stocks only: the usage modifier, which
    // reads the stack's abilities, stays what it was for every pick.
    TKeptUsageModifier modifier;
    for (int32_t n = order.Hits; n > 0 && order.Hits > 0; --n) {
      TUnit* train = PickSupplyTrain(*this, modifier);
      if (!train) break;
      ConsumeSupplyUnder(*train, 0, SupplyPerAbsorbedHit, modifier);
      --order.Hits;
    }
  }
  bool destroyed = false;
  int32_t dealt = 0;
  while (dealt < order.Hits) {
    if (Count() == 0 || (order.StopAtLeadersOnly && OnlyLeaderOnlyUnits(*this))) {
      destroyed = true;
      break;
    }
    const int32_t share = std::min(std::max(1, order.HitsPerPick), order.Hits - dealt);
    dealt += share;
    TUnit* unit = order.Bombardment ? PickArtillery(*this) : nullptr;
    if (!unit) unit = PickUnitByHits(true, true);
    if (!unit) unit = PickNonCombatUnit(order.StopAtLeadersOnly, true);
    if (!unit) {
      if (!order.StopAtLeadersOnly) WriteLog({"TGroup.MakeDamage", "No unit picked, erroneous logic"}, LogError);
      continue;
    }
    double factor = 100;
    if (order.Bombardment) {
      const int32_t level = battle_links::UnitProtectionLevel(*unit);
      factor = level >= 1 ? factor * std::pow(cbtProtCoef / 100.0, level)
                          : factor * std::pow((200 - cbtProtCoef) / 100.0, 1 - level);
    }
    int32_t hits = RandomRound(share * factor / 100.0);
    if (rulCohesion && order.WeatherDamage && hits > 0 && Dice(100) <= CohesionAbsorbChance) {
      if (TSubUnit* absorber = PickCohesionAbsorber(*unit)) {
        absorber->SetCohesion(absorber->GetCohesion() - CohesionPerAbsorbedHit);
        --hits;
      }
    }
    if (hits <= 0) continue;
    TDamageOrder unitOrder = order;
    unitOrder.Hits = hits;
    const int32_t before = unit->GetHits(false);
    const uint8_t state = unit->ApplyHitLosses(unitOrder);
    order.HitsTaken += before - unit->GetHits(false);
    if (state == 1 || unit->Count() == 0) {
      RemoveDestroyedUnit(unit);
      if (Count() == 0) {
        destroyed = true;
        break;
      }
    }
  }
  order.Hits = std::max(0, order.Hits - dealt);
  if (Count() > 0) Update(4);
  return destroyed || Count() == 0;
}

void TGroup::RemoveDestroyedUnit(TUnit* unit) {
  if (!unit) return;
  if (TFaction* faction = GetFaction()) {
    for (int32_t i = 0; i < unit->Count(); ++i) FactionRegisterKnownModel(*faction, unit->GetSubUnit(i)->ModelUID);
  }
  std::unique_ptr<TUnit> freed = ExtractUnit(unit);
  LeaderFound = 0;
  FindLeader();
}

bool RemoveDestroyedGroup(TGroup*& group) {
  if (!group || group->Count() > 0) return false;
  TFaction* faction = group->GetFaction();
  if (!faction || !FactionKillGroup(*faction, *group)) return false;
  group = nullptr;
  return true;
}

}  // namespace tolk
