// What stacks may do this turn: the forced march, ambush and rail destruction orders at the start of the turn, the orders an inactive stack loses, fleets delayed in port, and units released from fixation at the end of the turn.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <string>

#include "core/dates.h"
#include "core/log.h"
#include "core/random.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "map/region.h"
#include "map/region_common.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Order codes as SetOrder and HasOrder take them. The wait and rail destruction codes are also in
// InactiveKeptOrders, the forced march and ambush codes are not, so a stack that fails its
// activation loses those two.
constexpr int32_t SpecForcedMarchOrder = 7, SpecAmbushOrder = 8, FleetWaitOrder = 11, SpecRailDestructionOrder = 27;
// The loss kind of the forced-march attrition, and the one of no particular cause.
constexpr int32_t ForcedMarchLossKind = 5, PlainLossKind = 6;
constexpr int32_t ForcedMarchHitsPerSubUnit = 1;
// The two bonuses add up: a stack of power 20 with both attributes destroys the railroad on a roll
// of 70 or less.
constexpr int32_t PillageRailChance = 25, FullPillageRailChance = 25;
constexpr int32_t RailWarSupplyLoyalty = 51, RailWarSupplyGain = 2;
// A destroyed railroad keeps its level 128 above it, so that repair knows what it was.
constexpr int32_t DestroyedRailOffset = 128;
// A fleet waits two days for each point by which its roll exceeds its strategic value.
constexpr int32_t FleetDepartureDieSides = 6, DelayDaysPerPoint = 2;
// A unit whose lock counter has reached this size, in either sign, is passed over by the countdown
// in CheckUnFixation.
constexpr int32_t PermanentFixation = 999;

// The orders a stack that failed its activation keeps.
TCodeSet InactiveKeptOrders() {
  TCodeSet codes;
  for (int32_t code : {1, 2, 3, 4, 5, 11, 13, 14, 16, 17, 18, 19, 20, 21, 22, 23, 26, 27, 31})
    codes.set(static_cast<size_t>(code));
  return codes;
}

// A destroyed railroad stands at 131 or 132 and fails this test, so it cannot be destroyed a
// second time and raised by another 128.
bool IsRailLevel(int32_t level) { return level == 3 || level == 4; }

// The forced march's toll: a hit per sub-unit, dealt one at a time and
// eased by supply trains. False when the stack did not survive it.
bool ForcedMarchAttrition(TFaction& faction, TGroup*& group) {
  TDamageOrder order;
  InitDamageOrder(order);
  // The toll grows with the turns played in a row: 10 sub-units with NumTurnsInRow at 2 take 20
  // hits.
  order.Hits = group->GetSubUnitCount() * ForcedMarchHitsPerSubUnit * NumTurnsInRow;
  order.HitsPerPick = 1;
  order.WeatherDamage = true;
  faction.DamageGroup(group, order);
  // The pointer is the caller's own, passed by reference. Null here means that the stack is gone,
  // and the caller must not touch it again.
  if (!group) return false;
  faction.LossCause = PlainLossKind;
  faction.ReportLosses();
  return true;
}

}  // namespace

// Handles each stack's orders in a fixed sequence: forced march, ambush, rail destruction. The
// march comes first because its losses can remove the stack, which ends the handling of that
// stack. An exception ends the whole step with false, and what was already done to earlier stacks
// stays done.
bool THost::CheckSpecOrders() {
  std::string trace;
  try {
    TGameSim& sim = *Sim;
    for (int32_t f = 0; f < sim.Factions->Count(); ++f) {
      TFaction* faction = sim.Factions->GetFaction(f);
      if (!faction) continue;
      // Runs from the last stack down, so that removing the current one does not shift those still
      // to come.
      for (int32_t g = faction->GroupCount() - 1; g >= 0; --g) {
        // The attrition below can shorten the list while it is being walked, so the index is
        // checked against the present count.
        if (g >= faction->GroupCount()) continue;
        TGroup* group = faction->GetGroup(g);
        if (!group) continue;
        // Kept outside the try block's scope so that the error line can name the stack being
        // handled when the exception came.
        trace = std::to_string(group->UID) + " " + group->GetName();
        const int32_t regionUID = group->StartSubSpace;
        if (group->IsLeadersOnly()) {
          group->SetOrder(SpecForcedMarchOrder, false, true);
          group->SetOrder(SpecAmbushOrder, false, true);
        }

        if (group->HasOrder(SpecForcedMarchOrder)) {
          // Up to two rolls are made against the same chance. With a chance of 70, a first roll of
          // 80 cancels the march and still costs hits; 40 and then 75 lets it go on with hits; 40
          // and then 60 lets it go on unharmed. A roll equal to the chance passes.
          const int32_t chance = group->GetForcedMarchChance();
          faction->LossCause = ForcedMarchLossKind;
          const std::string name = group->GetName();
          bool damaged = true;
          if (chance < Dice(100)) {
            group->SetOrder(SpecForcedMarchOrder, false, true);
            if (faction->Events) faction->Events->MakeSpecForcedEvent(name, regionUID, false, true);
          } else if (chance < Dice(100)) {
            if (faction->Events) faction->Events->MakeSpecForcedEvent(name, regionUID, true, true);
          } else {
            damaged = false;
            faction->LossCause = PlainLossKind;
            if (faction->Events) faction->Events->MakeSpecForcedEvent(name, regionUID, true, false);
          }
          if (damaged && !ForcedMarchAttrition(*faction, group)) continue;
        }

        if (group->HasOrder(SpecAmbushOrder)) {
          // The margin is kept as the surprise value even when negative. Unlike the forced march,
          // a tie fails: chance 60 against a roll of 60 gives 0, and the posture stays as it was.
          const int32_t margin = group->GetAmbushChance(group->GetWeather()) - Dice(100);
          group->SurpriseValue = margin;
          if (margin > 0) group->SetPosture(psOffensive);
          if (faction->Events) faction->Events->MakeSpecAmbushEvent(group->GetName(), regionUID, margin > 0);
          group->MarkUnitsActed();
        }

        if (group->HasOrder(SpecRailDestructionOrder)) {
          // Asked while the order still stands, since the next line takes it away. The order is
          // spent whether or not the attempt is allowed or succeeds.
          const bool usable = group->CanUseSpecOrder(SpecRailDestructionOrder);
          group->SetOrder(SpecRailDestructionOrder, false, true);
          if (usable) {
            int32_t chance = group->GetPower();
            if (group->HasAttribute("*pillage*")) chance += PillageRailChance;
            if (group->HasAttribute("*fullpillage*")) chance += FullPillageRailChance;
            TRegionCmn* common = sim.RegionCmns->Get(regionUID);
            // The roll stands first in the condition, so each usable order draws one, whatever the
            // region's rail level. Moving it behind the other tests would change how many rolls
            // the step draws.
            if (Dice(100) <= chance && common && IsRailLevel(common->TransportLvl)) {
              common->TransportLvl += DestroyedRailOffset;
              const TRegion* record = faction->Regions->Fetch(regionUID, true);
              // The loyalty is read from the faction's own record of the region; without a record
              // the railroad is still destroyed but brings no gain.
              if (record && record->GetCurrentLoyalty() >= RailWarSupplyLoyalty)
                faction->SetWSU(faction->GetWSU() + RailWarSupplyGain);
            }
          }
        }
      }
    }
    PumpMessages();
    HostLog({"Ending CheckSpecOrders"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.CheckSpecOrders", "Exception caught:", e.what(), trace}, LogError, ChannelHost);
    return false;
  }
}

// Applies the activation result to each stack, then delays fleets leaving port. The port check
// follows for activated and inactive stacks alike.
bool THost::CheckActivation() {
  try {
    TGameSim& sim = *Sim;
    const TCodeSet kept = InactiveKeptOrders();
    for (int32_t f = 0; f < sim.Factions->Count(); ++f) {
      TFaction* faction = sim.Factions->GetFaction(f);
      if (!faction) continue;
      for (int32_t g = faction->GroupCount() - 1; g >= 0; --g) {
        TGroup* group = faction->GetGroup(g);
        if (!group) continue;
        bool troops = false;
        for (int32_t u = 0; u < group->Count() && !troops; ++u) troops = group->GetUnit(u)->HasLeaderAndTroops();
        // Stacks made up wholly of leader units, none of them with troops, are left out of both
        // checks.
        if (group->CountLeaderUnits(-1, false) == group->Count() && !troops) continue;
        const int32_t regionUID = group->StartSubSpace;

        // With activation switched off, or in the tutorial, every stack takes the other branch, as
        // an activated one does.
        if (ActivationLevel != 0 && !group->IsActivated() && !sim.IsTutorial) {
          if (group->Posture == psOffensive || group->HasAnyOrder()) {
            group->KeepOrders(kept);
            if (group->Posture == psOffensive) {
              group->SetPosture(psDefensive);
              group->FixPosture();
              // FixPosture may have changed the posture again, so the event is sent only when the
              // stack really ended up defensive.
              if (group->Posture == psDefensive && faction->Events) {
                TSubUnit* leader = group->GetLeader();
                faction->Events->MakeOffClearedEvent(group->GetName(), leader ? leader->GetName() : std::string(),
                                                     regionUID);
              }
            }
            HostLog({group->GetName(), "is not activable, posture and SpecOrders reset"}, false, LogReporting);
          }
        } else if (group->Posture == psOffensive) {
          group->MarkUnitsActed();
        }

        if (group->GetKind() == NavalKind && group->IsMoving() && group->IsInPort()) {
          const int32_t roll = Dice(FleetDepartureDieSides);
          const int32_t rating = group->GetStrategicValue();
          if (roll > rating) {
            // A roll of 5 against a rating of 2 gives 6 days, and the wait is never longer than
            // the turn.
            const int32_t days = std::min(DaysPerTurn, (roll - rating) * DelayDaysPerPoint);
            // The wait order first: giving an order clears the days of a stack that had no time-using one.
            group->SetOrder(FleetWaitOrder, true, true);
            group->SpecOrderDays += days;
            if (faction->Events) faction->Events->MakeOrderDelayedEvent(group->GetName(), regionUID, days);
            HostLog({group->GetName(), "has been delayed", days, "days"}, false, LogReporting);
          }
        }
      }
    }
    PumpMessages();
    HostLog({"Ending CheckActivation"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.CheckActivation", "Exception caught:", e.what()}, LogError, ChannelHost);
    return false;
  }
}

// Moves each temporary lock counter one step towards zero and frees the unit when it gets there. A
// negative counter can also end early, through a stronger free unit in the same region.
bool THost::CheckUnFixation() {
  try {
    TGameSim& sim = *Sim;
    for (int32_t f = 0; f < sim.Factions->Count(); ++f) {
      TFaction* faction = sim.Factions->GetFaction(f);
      if (!faction) continue;
      for (int32_t g = faction->GroupCount() - 1; g >= 0; --g) {
        TGroup* group = faction->GetGroup(g);
        if (!group || !group->IsLocked(false, 0)) continue;
        const int32_t regionUID = group->StartSubSpace;
        for (int32_t u = 0; u < group->Count(); ++u) {
          TUnit* unit = group->GetUnit(u);
          // A reference, so the changes below are written straight into the unit.
          int32_t& counter = unit->LockTurns;
          if (counter == 0) continue;
          // From 999 up and from -999 down the unit is pinned for good.
          const bool permanent = counter >= PermanentFixation || counter <= -PermanentFixation;
          if (permanent) continue;
          // 2 becomes 1 and -3 becomes -2; the sign is kept until zero because it decides whether
          // early release is possible.
          counter += counter > 0 ? -1 : 1;
          if (counter == 0) {
            if (faction->Events) faction->Events->MakeGroupUnFixedEvent(unit->GetName(), regionUID);
            continue;
          }
          // A positive counter can only run out; the search for a stronger unit is for negative
          // ones.
          if (counter > 0) continue;
          const TRegion* record = faction->Regions->Fetch(regionUID, false);
          if (!record) continue;
          const int32_t power = unit->GetPower();
          for (const TGroup* other : record->Groups) {
            const TUnit* strongest = other ? other->GetStrongestFreeUnit(true) : nullptr;
            // Equal power does not free the unit; the other one must be strictly stronger.
            if (!strongest || strongest->GetPower() <= power) continue;
            counter = 0;
            if (faction->Events) faction->Events->MakeGroupUnFixedEvent(unit->GetName(), regionUID);
          }
        }
      }
    }
    PumpMessages();
    HostLog({"Ending CheckUnFixation"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.CheckUnFixation", "Exception caught:", e.what()}, LogError, ChannelHost);
    return false;
  }
}

}  // namespace tolk
