// One attack of a battle round: the charge or disruption an assaulting element may try, the element of the enemy unit it falls on, and the commanders' weight in the action.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "battles/battle_display_links.h"
#include "core/strings.h"
#include "battles/battle_engine.h"
#include "battles/battle_log.h"
#include "core/random.h"
#include "core/random_bag.h"
#include "core/rounding.h"
#include "core/shared_records.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr int32_t ChargeDie = 20, DisruptDie = 30;
// Without a leader of its own, a unit draws on half its stack commander's offensive rating.
constexpr int32_t CommanderSharePct = 50;
constexpr int32_t ChargeSoundKind = 3, ChargeSoundChance = 30;
constexpr int32_t AnyTerrain = -1;
constexpr int32_t TrenchMessageCategory = 1;
// After a successful charge every combat element of the unit may be the one
// hit: the weights are meant to be nearly equal whatever their cohesion.
constexpr int32_t ChargeTargetWeight = 255;
// A family band of elements that fire first at their own kind.
constexpr int32_t PreferredFamilyLow = -58, PreferredFamilyHigh = -52;

// The unit of the stack with the most hits; the first of equals; nullptr for an empty stack.
TUnit* UnitWithMostHits(const TGroup& stack) {
  TUnit* best = nullptr;
  int32_t bestHits = 0;
  for (int32_t i = 0; i < stack.Count(); ++i) {
    TUnit* unit = stack.GetUnit(i);
    const int32_t hits = unit->GetHits(false);
    if (!best || hits > bestHits) {
      best = unit;
      bestHits = hits;
    }
  }
  return best;
}

// The rating a leader brings to the stack's posture: offensive when attacking.
int32_t PostureRating(const TSubUnit& leader, const TGroup& stack) {
  return stack.Posture == 0 ? leader.Offensive() : leader.Defensive();
}

// The stack commander's coefficient in percent: 100 without one.
int32_t CommandCoeff(const TGroup* stack) {
  const TSubUnit* commander = stack ? stack->GetLeader() : nullptr;
  if (!commander) return 100;
  const double coeff = (100.0 + static_cast<double>(PostureRating(*commander, *stack)) * cbtLeaderBonus) *
                       (100.0 - stack->GetCmdPenalty()) / 100.0;
  return RoundHalfEven(coeff);
}

// The unit leader's coefficient in percent: 100 without one, or when he is the stack's commander already.
int32_t LeaderCoeff(const TUnit* unit) {
  const TSubUnit* leader = unit ? unit->GetLeader() : nullptr;
  const TGroup* stack = unit ? unit->GetParentGroup() : nullptr;
  if (!leader || !stack || leader == stack->GetLeader()) return 100;
  return 100 + PostureRating(*leader, *stack) * cbtUnitLeaderBonus;
}

// Combat weight: hits scaled by the combat signature (at least 1), rounded.
int32_t TargetWeight(const TSubUnit& element) {
  const int32_t signature = std::max(1, element.GetCbtSignature());
  return RoundHalfEven(static_cast<double>(element.Hits) * signature / 100.0);
}

}  // namespace

TSubUnit* TBattleEngine::MakeAttack(TSubUnit* attacker, TUnit*& defenderUnit, int32_t range) {
  if (!attacker) return nullptr;
  TUnit* attackerUnit = attacker->GetUnit();
  TGroup* attackerStack = attackerUnit ? attackerUnit->GetParentGroup() : nullptr;
  TGroup* defenderStack = defenderUnit ? defenderUnit->GetParentGroup() : nullptr;
  TFaction* attackerFaction = attackerStack ? attackerStack->GetFaction() : nullptr;
  TFaction* defenderFaction = defenderStack ? defenderStack->GetFaction() : nullptr;

  // Support elements do not pick their target: they work on the enemy's main body.
  if (attackerUnit && attackerUnit->IsSupportUnit()) defenderUnit = defenderStack ? UnitWithMostHits(*defenderStack) : nullptr;
  // A broken battle state skips this action only; the battle goes on.
  if (!defenderUnit || !defenderStack) {
    BattleLog(*this, {"TBattleEngine.MakeAttack", "While picking DEFUnit:", "Erroneous logic"}, LogError);
    return nullptr;
  }
  if (defenderUnit->Count() == 0) {
    BattleLog(*this, {"TBattleEngine.MakeAttack", "This unit dont have SU", defenderUnit->UID, defenderUnit->GetName()},
              LogError);
    return nullptr;
  }

  bool success = false;
  const bool charger = attacker->HasAttribute("*charge*");
  const bool disrupter = attacker->HasAttribute("*disrupt*");
  if (range == 0 && rulCohesion && defenderStack->InStructure == 0 && (charger || disrupter) && attackerStack) {
    int32_t v = attacker->TQ();
    if (const TSubUnit* leader = attackerUnit->GetLeader())
      v += leader->Offensive();
    else if (const TSubUnit* commander = attackerStack->GetLeader())
      v += RoundHalfEven(static_cast<double>(commander->Offensive()) * CommanderSharePct / 100.0);
    v += attackerStack->GetBattleBonuses(AnyTerrain, attacker, nullptr).ChargeBonus;
    const int32_t trenchPoints = charger ? cbtChargeTQModTrench : cbtDisruptTQModTrench;
    const int32_t cohesionChunk = charger ? cbtChargePenCohChunk : cbtDisruptPenCohChunk;
    v += defenderStack->Entrenchment * trenchPoints;
    // A chunk of 0 from the settings would divide by zero: the cohesion then costs nothing.
    if (cohesionChunk != 0) v += (-defenderUnit->GetAvgCohesionPct()) / cohesionChunk;
    success = Dice(charger ? ChargeDie : DisruptDie) <= v;

    if (success) {
      if (FullDebug) BattleLog(*this, {attacker->GetName(), charger ? "is charging!" : "is disrupting!"}, LogReporting);
      if (!inoNewBattleSoundSystem) {
        if (charger)
          BattleSound(attackerStack->StartSubSpace, attacker, ChargeSoundKind, ChargeSoundChance);
        else
          battle_display::PlaySound("$sndDisrupterCbtAction");
      }
      if (disrupter && defenderStack->Entrenchment > 0 && Dice(100) <= cbtDisruptRemTrenchPerc) {
        defenderStack->SetEntrenchment(defenderStack->Entrenchment - 1);
        if (!inoNewBattleSoundSystem) battle_display::PlaySound("$sndDisrupterCbtActionTrench");
        BattleLog(*this, {attacker->GetName(), "has removed one level of entrenchment"}, LogReporting);
        const std::string place = defenderStack->GetStartRegionName();
        const int32_t region = defenderStack->StartSubSpace;
        if (defenderFaction && defenderFaction->Events)
          defenderFaction->Events->AddTextEvent("strOwnTrenchLostDisrupter", region, TrenchMessageCategory, place,
                                                attackerFaction ? attackerFaction->GetFactionName() : std::string(),
                                                attacker->GetName(), "");
        if (attackerFaction && attackerFaction->Events)
          attackerFaction->Events->AddTextEvent("strOppTrenchLostDisrupter", region, TrenchMessageCategory, place,
                                                defenderStack->GetName(), attacker->GetName(), "");
      }
    }
  }
  attacker->ChargeSucceeded = success;

  // The receiving element: the first stage that finds any candidate decides.
  const bool sameKind = attacker->GetKind() == defenderUnit->GetKind();
  TRandomBag bag;
  auto stage = [&](bool (*takes)(const TSubUnit&, bool), int32_t (*weight)(const TSubUnit&)) {
    if (bag.Count() > 0) return;
    for (int32_t i = 0; i < defenderUnit->Count(); ++i) {
      const TSubUnit& element = *defenderUnit->GetSubUnit(i);
      if (takes(element, sameKind)) bag.Add(element.UID, false, weight(element));
    }
  };
  auto chargeWeight = [](const TSubUnit& s) { return std::max(ChargeTargetWeight, s.MaxCohesion() - s.GetCohesion()); };
  if (success) {
    stage([](const TSubUnit& s, bool same) { return same && !s.IsSupport() && !s.Routed; }, chargeWeight);
    stage([](const TSubUnit& s, bool same) { return same && !s.IsSupport(); }, chargeWeight);
  }
  stage(
      [](const TSubUnit& s, bool same) {
        const int32_t family = s.GetModel()->Family;
        return same && !s.IsSupport() && family >= PreferredFamilyLow && family <= PreferredFamilyHigh;
      },
      TargetWeight);
  stage([](const TSubUnit& s, bool same) { return same && !s.IsSupport(); }, TargetWeight);
  stage([](const TSubUnit&, bool same) { return same; }, TargetWeight);
  stage([](const TSubUnit&, bool) { return true; }, [](const TSubUnit& s) { return std::max(1, TargetWeight(s)); });

  if (bag.Count() == 0) {
    BattleLog(*this, {"TBattleEngine.MakeAttack", "While picking a sub unit:", "Erroneous logic"}, LogError);
    return nullptr;
  }
  const int32_t picked = bag.Pick(true);
  TSubUnit* receiver = defenderUnit->GetByUID(picked, true);
  if (FullDebug) {
    if (receiver)
      BattleLog(*this, {"Attacker targeting", picked, receiver->GetName()}, LogReporting);
    else
      BattleLog(*this, {"Attacker has no target"}, LogReporting);
  }
  return receiver;
}

float TBattleEngine::CommanderCoefficient(TSubUnit* attacker, TSubUnit* receiver) {
  TGroup* attackerStack = attacker ? attacker->GetGroup() : nullptr;
  TGroup* receiverStack = receiver ? receiver->GetGroup() : nullptr;
  if (attacker && attacker->IsLeader() && attackerStack) attackerStack->FindLeader();
  if (receiver && receiver->IsLeader() && receiverStack) receiverStack->FindLeader();

  double c = 100.0;
  TSubUnit* attackerCommander = attackerStack ? attackerStack->GetLeader() : nullptr;
  TSubUnit* receiverCommander = receiverStack ? receiverStack->GetLeader() : nullptr;
  if (!attackerCommander && !receiverCommander) return static_cast<float>(c);

  const int32_t ga = CommandCoeff(attackerStack), gr = CommandCoeff(receiverStack);
  if (attackerCommander)
    BattleLog(*this, {attacker->GetName(), "- Commander: ", attackerCommander->GetName(), "Cmd Coeff. %:", ga},
              LogReporting);
  if (receiverCommander)
    BattleLog(*this, {receiver->GetName(), "- Commander: ", receiverCommander->GetName(), "Cmd Coeff. %:", gr},
              LogReporting);
  c = std::max(0, ga - gr);

  TUnit* attackerUnit = attacker ? attacker->GetUnit() : nullptr;
  TUnit* receiverUnit = receiver ? receiver->GetUnit() : nullptr;
  const int32_t ua = LeaderCoeff(attackerUnit), ur = LeaderCoeff(receiverUnit);
  if (TSubUnit* leader = attackerUnit ? attackerUnit->GetLeader() : nullptr)
    BattleLog(*this, {attacker->GetName(), "- Unit Commander: ", leader->GetName(), "Cmd Coeff. %:", ua}, LogReporting);
  if (TSubUnit* leader = receiverUnit ? receiverUnit->GetLeader() : nullptr)
    BattleLog(*this, {receiver->GetName(), "- Unit Commander: ", leader->GetName(), "Cmd Coeff. %:", ur},
              LogReporting);
  c = 100.0 + c + std::max(0, ua - ur);
  BattleLog(*this, {"Battle effectiveness with leader rating:", TwoDecimals(c) + "%"}, LogReporting);
  return static_cast<float>(c);
}

}  // namespace tolk
