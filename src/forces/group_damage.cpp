// Stacks: the leader's fire factor, damage dealt to a stack and the removal of what it destroys, bombardment tests and heavy protection.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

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

// The supply trains that can pay for a hit: class 5, weighted by their supply excess; a leader-only unit holding a
// leader is left out. The stack's usage modifier is worked out for the first train and kept in modifier for the
// others, and for the next picks of the same stack while only stocks move. Between two picks only the train that
// paid moves stocks, and an excess reads the stocks and, besides, only what stays (the elements' models, faction and
// stack): the others' excesses are kept and the paying train's alone is asked again. Where asking them wrote a
// line, every pick asks them all again, and writes it again.
class SupplyTrainPicks {
 public:
  TUnit* Pick(const TGroup& group, TKeptUsageModifier& modifier) {
    if (!kept_) {
      Read(group, modifier);
    } else if (paid_ < trains_.size()) {
      // Quiet as it was when first asked: what it reads besides the stocks has not changed.
      trains_[paid_].Excess = UnbalancedSupExcess(*trains_[paid_].Unit, 0, modifier);
    }
    // The draw of a bag filled with each train's tickets in the stack's order, counted as the bag counts them
    // (and reported alike where cut): the ticket at the place drawn is the train's whose run of tickets holds it.
    size_t held = 0;
    for (Train& train : trains_) {
      train.Tickets = train.Excess >= SupplyPerAbsorbedHit
                          ? random_bag::TicketCount(train.Excess, false, -1, held, "TRandomBag.Add: Too much occurences:")
                          : 0;
      held += static_cast<size_t>(train.Tickets);
    }
    int64_t place = random_bag::DrawIndex(held);
    if (place < 0) return nullptr;
    paid_ = 0;
    while (place >= trains_[paid_].Tickets) place -= trains_[paid_++].Tickets;
    return group.GetUnitByUID(trains_[paid_].Unit->UID, true);
  }

 private:
  struct Train {
    const TUnit* Unit;
    int32_t Excess;
    int32_t Tickets;
  };

  void Read(const TGroup& group, TKeptUsageModifier& modifier) {
    trains_.clear();
    paid_ = SIZE_MAX;
    const uint64_t lines = LogLinesAdded;
    for (int32_t i = 0; i < group.Count(); ++i) {
      const TUnit& unit = *group.GetUnit(i);
      if (unit.GetClass() != GroupDamageSupplyTrainClass || unit.IsLeaderOnly()) continue;
      trains_.push_back({&unit, UnbalancedSupExcess(unit, 0, modifier), 0});
    }
    kept_ = LogLinesAdded == lines;
  }

  std::vector<Train> trains_;
  size_t paid_ = SIZE_MAX;  // the train picked last, which pays before the next pick
  bool kept_ = false;
};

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
    SupplyTrainPicks trains;
    for (int32_t n = order.Hits; n > 0 && order.Hits > 0; --n) {
      TUnit* train = trains.Pick(*this, modifier);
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
