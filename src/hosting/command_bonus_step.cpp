// The command of forces at the start of the turn: commanders taking over passive allied stacks, the headquarters' command bonuses, and the political cost of passing over senior leaders and moving appointed ones.
#include <cmath>
#include <functional>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "core/int_lists.h"
#include "core/log.h"
#include "core/random.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "hosting/host_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Settles who commands which forces and what that costs. GetUnitsFromAllies lets able commanders
// absorb leaderless passive stacks of allies in their region. GrantGHQStackBonus clears each stack
// leader's bonuses and sets them anew from his place relative to the parent headquarters and from
// the dice of RollCommandBonus. PayPoliticalCost compares the leaders recorded in HQLeaderUID with
// those now in place, and charges morale and victory points through CostOf and Pay. Each step
// returns false after a standard exception without undoing earlier changes.
constexpr int32_t AllyTakeOverScope = 3, AllyTakeOverKind = 13;
constexpr int32_t BonusDieSides = 6;
constexpr int32_t PoliticalMoraleDivisor = 5;
constexpr int32_t AIPoliticalCostPercent = 25;
constexpr int32_t SeniorityDieSides = 4;
constexpr int32_t ArmyPowerRadius = 6;
constexpr int32_t PoliticalVPHistory = 1061, PoliticalMoraleHistory = 1305;
constexpr int32_t LandLeaderKind = 0, NavalLeaderKind = 2;

bool InList(const TIntList& list, int32_t value) { return list.IndexOf(value) >= 0; }

// Rolls a leader's bonus towards his headquarters leader's rating, one point
// per roll that the headquarters' falling chance still allows. The leader's
// rating already holds the bonus given so far: adding the bonus again would
// count it twice and stop the climb halfway.
void RollCommandBonus(int32_t& bonus, const std::function<int32_t()>& rating, int32_t hqRating, int32_t base,
                      int32_t step) {
  for (int32_t i = 1; i <= ldrGHQBonusMaxIter; ++i) {
    const int32_t roll = Dice(BonusDieSides);
    // The chance is the headquarters rating plus base, moved by step each round. With a rating of
    // 4, base 0 and step -1, the first round goes on with a roll of 4 or less and the second with
    // 3 or less. The first miss ends the climb.
    if (hqRating + base + (i - 1) * step < roll) return;
    // Tested after the die, so a leader who already matches the headquarters still uses up a roll.
    // The rating is asked anew each round because the last increment has changed it.
    if (rating() >= hqRating) return;
    ++bonus;
  }
}

// The morale and victory points a political value costs the faction; a
// faction the computer plays pays a quarter.
struct PoliticalCost {
  int32_t Morale = 0;
  int32_t VP = 0;
};

// Halves go to the even neighbour under the default rounding mode: 10 gives 2.5 and so 2, while 14
// gives 3.5 and so 4.
int32_t QuarterRounded(int32_t value) {
  return static_cast<int32_t>(std::nearbyint(static_cast<double>(value) * AIPoliticalCostPercent / 100.0));
}

PoliticalCost CostOf(TFaction& faction, int32_t politicalValue) {
  // Morale is a fifth of the value, cut to a whole number and quartered only afterwards: 23 costs
  // 4 morale, or 1 for a computer faction.
  PoliticalCost cost{politicalValue / PoliticalMoraleDivisor, faction.ScaleByVP(politicalValue)};
  if (faction.AILevel != 0) {
    cost.Morale = QuarterRounded(cost.Morale);
    cost.VP = QuarterRounded(cost.VP);
  }
  return cost;
}

void Pay(TFaction& faction, const PoliticalCost& cost, int32_t turn) {
  faction.SetMorale(faction.GetMorale() - cost.Morale);
  faction.SetVP(faction.GetVP() - cost.VP);
  // The history gets the amounts charged, as negative numbers, not the difference the setters
  // left.
  host_links::FactionHistoryAdd(faction, PoliticalVPHistory, turn, -cost.VP);
  host_links::FactionHistoryAdd(faction, PoliticalMoraleHistory, turn, -cost.Morale);
}

// Under command chain rule 2 only units of the headquarters family count; under any other setting
// every unit does.
bool CountsForCommand(const TUnit& unit) { return unit.HasHQFamily() || rulCommandChain != 2; }

int32_t RegionOf(const TSubUnit& leader) {
  const TGroup* group = leader.GetGroup();
  return group ? group->StartSubSpace : -1;
}

}  // namespace

bool THost::GetUnitsFromAllies() {
  try {
    HostLog({"Starting GetUnitsFromAllies"}, false, LogReporting);
    TGameSim& sim = *Sim;
    for (int32_t f = 0; f < sim.Factions->Count(); ++f) {
      TFaction* faction = sim.Factions->GetFaction(f);
      if (!faction) continue;
      for (int32_t r = 0; r < faction->Regions->Count(); ++r) {
        TRegion* record = faction->Regions->Get(r);
        if (!record) continue;
        // Copied because absorbing a stack may change the lists being walked. The region's stacks
        // are copied afresh for each commander for the same reason.
        const std::vector<TGroup*> commanders = record->Groups;
        for (TGroup* group : commanders) {
          TSubUnit* leader = group ? group->GetLeader() : nullptr;
          if (!leader || !leader->GetBestAbility(AllyTakeOverScope, AllyTakeOverKind)) continue;
          const int32_t regionUID = group->StartSubSpace;
          TRegionCmn* common = sim.RegionCmns->Get(regionUID);
          if (!common) continue;
          std::vector<TGroup*> present;
          for (int32_t i = 0; i < common->Groups->Count(); ++i) present.push_back(common->Groups->Get(i));
          bool tookOver = false;
          for (auto it = present.rbegin(); it != present.rend(); ++it) {
            TGroup* other = *it;
            // A stack is taken only if it belongs to another, allied faction, is not in a
            // structure, is passive and has no leader of its own.
            if (!other || other->FactionUID == group->FactionUID || other->InStructure == 1 ||
                other->Posture != psPassive || other->GetLeader() || !faction->IsAlliedWithUID(other->FactionUID))
              continue;
            group->AddGroup(other, true, true);
            tookOver = true;
          }
          // One update covers all the stacks this commander took, and comes before the next
          // commander's list is made.
          if (tookOver) sim.RegionCmns->Update(regionUID, RegionUpdateGroups);
        }
      }
    }
    PumpMessages();
    HostLog({"Ending GetUnitsFromAllies"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.GetUnitsFromAllies", "Exception caught:", e.what()}, LogError, ChannelHost);
    return false;
  }
}

bool THost::GrantGHQStackBonus() {
  try {
    HostLog({"Starting GrantGHQStackBonus"}, false, LogReporting);
    TGameSim& sim = *Sim;
    TIntList actionRegions;
    for (int32_t f = 0; f < sim.Factions->Count(); ++f) {
      TFaction* faction = sim.Factions->GetFaction(f);
      if (!faction) continue;
      for (int32_t g = 0; g < faction->GroupCount(); ++g) {
        TGroup* group = faction->GetGroup(g);
        if (!group) continue;
        group->FindLeader();
        TSubUnit* leader = group->GetLeader();
        if (!leader) continue;
        // Cleared before the headquarters is looked at, so that a stack with none, or one too far
        // away, keeps no bonus from an earlier turn and the climb starts from a known value.
        leader->StrategicBonus = 0;
        leader->OffensiveBonus = 0;
        leader->DefensiveBonus = 0;
        TGroup* hq = group->IsAttachedToHQ() ? group->GetParentHQ() : nullptr;
        if (!hq) continue;
        RegionDefs->GetRegionsList(hq->StartSubSpace, actionRegions, hq->GetHQRadius(false), true, nullptr);
        // Two ranges apply. Beyond the headquarters' radius the bonuses stay at zero; within it
        // but outside HQRegions, strategic and offensive are fixed at -1; inside HQRegions the
        // dice decide.
        if (!InList(actionRegions, group->StartSubSpace)) {
          HostLog({group->UID, group->GetName(), "too far away from parent GHQ", hq->UID, hq->GetName()}, false,
                  LogReporting);
          continue;
        }
        TSubUnit* hqLeader = hq->GetHQLeader();
        if (!hqLeader) continue;
        const int32_t hqStrategic = hqLeader->Strategic();
        // A weak headquarters leader starts the strategic bonus below zero: a rating of 2 gives
        // -1, 1 or less gives -2, and 3 or more leaves 0. Successful rolls below then raise it a
        // point at a time.
        if (hqStrategic == 2) leader->StrategicBonus = -1;
        if (hqStrategic <= 1) leader->StrategicBonus = -2;
        hq->RefreshHQRegions();
        if (InList(hq->HQRegions, group->StartSubSpace)) {
          RollCommandBonus(leader->StrategicBonus, [leader] { return leader->Strategic(); }, hqStrategic,
                           ldrGHQBonusRollBaseStrat, ldrGHQBonusRollModStrat);
          RollCommandBonus(leader->OffensiveBonus, [leader] { return leader->Offensive(); }, hqLeader->Offensive(),
                           ldrGHQBonusRollBaseOff, ldrGHQBonusRollModOff);
          RollCommandBonus(leader->DefensiveBonus, [leader] { return leader->Defensive(); }, hqLeader->Defensive(),
                           ldrGHQBonusRollBaseDef, ldrGHQBonusRollModDef);
        } else {
          leader->StrategicBonus = -1;
          leader->OffensiveBonus = -1;
        }
      }
    }
    PumpMessages();
    HostLog({"Ending GrantGHQStackBonus"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.GrantGHQStackBonus", "Exception caught:", e.what()}, LogError, ChannelHost);
    return false;
  }
}

bool THost::PayPoliticalCost() {
  try {
    HostLog({"PayPoliticalCost"}, false, LogReporting);
    TGameSim& sim = *Sim;
    const int32_t turn = sim.CurrentTurn;
    for (int32_t f = 0; f < sim.Factions->Count(); ++f) {
      TFaction* faction = sim.Factions->GetFaction(f);
      if (!faction) continue;

      // Both lists are filled before the last loop clears HQLeaderUID: appointed holds the leaders
      // on record, leaders those now heading headquarters units. A leader in the second list but
      // not in the first counts as a new appointment.
      TIntList appointed, leaders;
      for (int32_t g = 0; g < faction->GroupCount(); ++g) {
        const TGroup* group = faction->GetGroup(g);
        for (int32_t u = 0; u < group->Count(); ++u) {
          TUnit* unit = group->GetUnit(u);
          if (!CountsForCommand(*unit)) continue;
          if (unit->HQLeaderUID > 0) appointed.Add(unit->HQLeaderUID);
          if (unit->IsHQUnit())
            if (const TSubUnit* leader = unit->GetLeader()) leaders.Add(leader->UID);
        }
      }

      for (int32_t i = 0; i < leaders.Count(); ++i) {
        const int32_t uid = leaders.Get(i);
        if (InList(appointed, uid)) continue;
        // Here passed is the newly appointed leader, and senior, found below, is the one passed
        // over for him. When no senior is found the appointment is free.
        TSubUnit* passed = faction->GetSubUnitByUID(uid, false);
        if (!passed) continue;
        const TGroup* passedGroup = passed->GetGroup();
        // The leader's own type decides first, then the kind of his stack, and land when he has no
        // stack.
        const int32_t kind = passed->IsLandLeader()    ? LandLeaderKind
                             : passed->IsNavalLeader() ? NavalLeaderKind
                             : passedGroup             ? passedGroup->GetKind()
                                                       : LandLeaderKind;
        TSubUnit* senior = faction->FindBestLeader(passed, kind, true, false);
        if (!senior) continue;
        HostLog({passed->GetName(), "has been appointed before", senior->GetName(), "Player will pay",
                 senior->POLValue(), "POL points."},
                false, LogReporting);
        senior->SeniorityMod += Dice(SeniorityDieSides);
        const PoliticalCost cost = CostOf(*faction, senior->POLValue());
        Pay(*faction, cost, turn);
        if (faction->Events)
          faction->Events->MakePOLCostLowerSeniorityEvent(senior->GetName(), passed->GetName(), cost.VP, cost.Morale,
                                                          RegionOf(*passed), true);
      }

      for (int32_t g = 0; g < faction->GroupCount(); ++g) {
        TGroup* group = faction->GetGroup(g);
        for (int32_t u = 0; u < group->Count(); ++u) {
          TUnit* unit = group->GetUnit(u);
          if (!CountsForCommand(*unit)) continue;
          const int32_t appointedUID = unit->HQLeaderUID;
          TSubUnit* current = unit->GetLeader();
          // There is nothing to settle while no leader is on record or the one on record still
          // leads the unit. A unit whose post is now empty does go on.
          if (appointedUID <= 0 || (current && current->UID == appointedUID)) continue;
          TSubUnit* named = faction->GetSubUnitByUID(appointedUID, true);
          if (!named) continue;
          if (!named->IsLeader()) {
            HostLog({"Erroneous logic in Pay Political Cost"}, false, LogError);
            continue;
          }
          // Read before the seniority die, so that the log and the charge use the same value.
          const int32_t politicalValue = named->POLValue();
          const TUnit* namedUnit = named->GetUnit();
          const bool namedInHQ = namedUnit && namedUnit->IsHQUnit();
          if (!namedInHQ) named->SeniorityMod += Dice(SeniorityDieSides);
          const TGroup* namedGroup = named->GetGroup();
          // A larger seniority number ranks lower, as the log text of the second branch shows. A
          // leader outside any headquarters unit is paid for if his post is empty or went to a
          // lower-ranking one; if it went to an equal or a senior, neither branch charges.
          if (!namedInHQ && (!current || current->GetSeniority() > named->GetSeniority())) {
            HostLog({named->GetName(), "is not in a formed GHQ anymore. Player will pay", politicalValue, "POL points."},
                    false, LogReporting);
            const PoliticalCost cost = CostOf(*faction, politicalValue);
            Pay(*faction, cost, turn);
            if (faction->Events)
              faction->Events->MakePOLCostDismissedArmyEvent(named->GetName(), cost.Morale, cost.VP,
                                                             namedUnit ? namedUnit->StartSubSpace : -1);
          } else if (current && current->GetSeniority() > named->GetSeniority() && namedGroup &&
                     group->GetPowerWithChildren(ArmyPowerRadius) > namedGroup->GetPowerWithChildren(ArmyPowerRadius)) {
            // Only a leader still in a headquarters unit gets here, because the branch above has
            // taken the others whose successor ranks lower. The cost falls due only if the stack
            // he left is also stronger than his present one.
            HostLog({named->GetName(),
                     "The leader appointed to his previous GHQ had a lower seniority or his new army is weaker. "
                     "Player will pay",
                     politicalValue, "POL points."},
                    false, LogReporting);
            const PoliticalCost cost = CostOf(*faction, politicalValue);
            Pay(*faction, cost, turn);
            if (faction->Events)
              faction->Events->MakePOLCostLowerSeniorityEvent(named->GetName(), current->GetName(), cost.VP,
                                                              cost.Morale, group->StartSubSpace, false);
          }
          // Cleared whether or not a cost was due, so that the same move is not charged again next
          // turn.
          unit->HQLeaderUID = -1;
        }
      }
    }
    HostLog({"PayPoliticalCost"}, false, LogReporting);
    PumpMessages();
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.PayPoliticalCost", "Exception caught:", e.what()}, LogError, ChannelHost);
    return false;
  }
}

}  // namespace tolk
