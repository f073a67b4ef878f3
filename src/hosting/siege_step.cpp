// The siege of each region's main structure, once a turn: breaches mend where no siege holds, and each siege ends the turn with one outcome (surrender, breach, hits, repair or stalemate).
#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/random.h"
#include "core/random_bag.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "hosting/host_links.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Resolves the sieges region by region. Where GetSiegeParties finds none, damage to structures
// mends by a point; otherwise both sides use up supplies, and their strengths and two dice give
// one net result. That number, with the quality of a randomly picked garrison group, runs through
// an ordered chain: surrender, then breach, then hits, then repair or stalemate, where the first
// match ends the matter. Structure damage carries over between turns and feeds back into the
// attack, so a long siege builds on its earlier breaches.
constexpr int32_t SiegeNoSupplyPenalty = 4, SiegePartialSupplyPenalty = 2;
// The lowest net result that opens a breach, provided some besieging group is able to make one.
constexpr int32_t SiegeBreachResult = 3;
constexpr int32_t SiegeDamageHits = 5;
constexpr int32_t BesiegerAmmoPercent = 25, GarrisonAmmoPercent = 15;
constexpr int32_t BesiegerKeptPercent = 50, GarrisonKeptPercent = 35;
constexpr int32_t GarrisonSupplyPerBreach = 5;
constexpr int32_t SiegeHistoryVP = 1062, SiegeHistoryMorale = 1307;
constexpr int32_t SiegeLossKind = 3, NoLossKind = 6;
constexpr int32_t SiegeLandKind = 0, SiegeNavalKind = 2;

// Rounds to the nearest whole number, with halves going to the even one in the default rounding
// mode: 50 percent of 5 gives 2, and of 7 gives 4.
int32_t Percent(int32_t value, int32_t percent) {
  return static_cast<int32_t>(std::nearbyint(static_cast<double>(value) * percent / 100.0));
}

// The meaning of a, b and c depends on the type: a breach puts the damage in a, a surrender the
// number of units lost.
void SiegeMessage(TFaction& to, int32_t type, const TFaction& other, const TStructure& structure, int32_t regionUID,
                  int32_t a, int32_t b, int32_t c) {
  if (to.Events) to.Events->MakeSiegeEvent(type, other.GetFactionName(), structure.Name, regionUID, a, b, c);
}

// Accepts null, so a PickGroup result can be passed in unchecked.
bool HasSupplyUnits(const TGroup* group) { return group && group->CountSupportUnits(false) > 0; }

}  // namespace

// Sim and its RegionCmns are used without a check, so a game must be loaded. Changes already made
// to earlier regions stay if a later one throws.
bool THost::CheckSiege() {
  std::string trace;
  try {
    HostLog({"Starting CheckSiege"}, false, LogReporting);
    TGameSim& sim = *Sim;
    TRegionCmns& commons = *sim.RegionCmns;
    std::vector<TGroup*> besiegers, besieged;
    for (int32_t regionUID = 0; regionUID < commons.Count(); ++regionUID) {
      TRegionCmn* common = commons.Get(regionUID);
      if (!common) continue;
      // Cleared before the siege is looked up, so the flag marks only a surrender of this turn,
      // even where the siege is over.
      common->Surrendered = false;
      if (!commons.GetSiegeParties(regionUID, besiegers, besieged)) {
        for (int32_t s = 0; s < common->Structures.Count(); ++s) {
          TStructure* structure = common->Structures.Get(s);
          // Each structure of the region mends one point a turn, not just the main one, and stops
          // at 0.
          if (structure->Damage > 0) --structure->Damage;
        }
        continue;
      }
      trace = "Accessing factions";
      // The first group of each list stands for its whole side, so allied garrisons are treated
      // under one defender. Both lists must hold a group when GetSiegeParties returns true.
      TFaction* defender = besieged.front()->GetFaction();
      TFaction* attacker = besiegers.front()->GetFaction();
      if (!defender || !attacker) continue;
      TRegion* record = defender->Regions->Fetch(regionUID, true);
      host_links::FactionTriggerRulesOnAttack(*defender, regionUID);

      int64_t attack = 0;
      int32_t hitPotential = 0;
      bool canBreach = false;
      for (TGroup* group : besiegers) {
        attack += host_links::GroupSiegeAttackValue(*group);
        bool fighter = false;
        for (int32_t u = 0; u < group->Count(); ++u) {
          TUnit* unit = group->GetUnit(u);
          unit->HideOverride = 1;
          if (unit->IsCombatUnit() && !unit->IsPillager()) fighter = true;
        }
        // A group adds one point if it has a combat unit that is no pillager, however many such
        // units it has.
        if (fighter) ++hitPotential;
        // Added for every besieging group, with or without a fighter.
        hitPotential += sieExtraModifier;
        // One able group is enough for the whole side.
        canBreach = canBreach || group->CanBreach();
        // A shortage halves the total gathered so far, not just this group's part: four fighters
        // with only the last one short, and no extra modifier, give 4 and then 2.
        if (!group->ConsumeSupply(1, BesiegerAmmoPercent)) hitPotential = Percent(hitPotential, BesiegerKeptPercent);
      }

      trace = "Accessing structure";
      TStructure* structure = common->Structures.GetMainStruc();
      if (!structure) {
        HostLog({"No structure found while region is under siege", record->GetName()}, false, AnomalyLogLevel);
        continue;
      }
      // Earlier breaches help the besieger: each point of damage is worth one point of attack.
      attack += structure->Damage;
      // Only a fort lends its level to the defence; any other main structure adds nothing.
      int64_t defence = structure->IsFort() ? structure->Level : 0;
      int32_t supplyState = 0;
      trace = "Checking supply state";
      for (TGroup* group : besieged) {
        defence += host_links::GroupSiegeDefenceValue(*group);
        if (!group->ConsumeSupply(1, GarrisonAmmoPercent)) hitPotential = Percent(hitPotential, GarrisonKeptPercent);
        // Breaches cost the garrison extra supply: at a damage of 3 each group is asked for 15
        // points.
        group->ConsumeSupply(0, structure->Damage * GarrisonSupplyPerBreach);
        // Keeps the worst state of all groups, read after their consumption, so a single starving
        // group weakens the whole defence.
        supplyState = std::max(supplyState, group->GetSupplyState());
      }
      if (supplyState == 2) defence -= SiegeNoSupplyPenalty;
      else if (supplyState == 1) defence -= SiegePartialSupplyPenalty;

      // Each side throws one die, and further turns in a row add to the besieger's result. With
      // dice of 4 and 2, attack 12, defence 9 and NumTurnsInRow 1, the net is 4 + 12 - 9 - 2 + 0 =
      // 5.
      const int64_t net64 = Dice(sieOutcomeDiceRollSides) + attack - defence - Dice(sieOutcomeDiceRollSides) +
                            NumTurnsInRow - 1;
      const int32_t net = static_cast<int32_t>(std::clamp<int64_t>(net64, INT32_MIN, INT32_MAX));

      trace = "Finding a defender";
      TRandomPntBag<TGroup> defenders;
      int32_t units = 0;
      for (TGroup* group : besieged) {
        // Larger groups are likelier to be picked for the quality test; the floor of 1 keeps a
        // group without units in the draw.
        defenders.Add(group, true, std::max(1, group->Count()));
        units += group->Count();
      }
      TGroup* picked = defenders.Pick(false, false);
      const int32_t quality = picked ? picked->GetTroopQuality() : 0;
      HostLog({"Siege in region", record->GetName(), "Besieger Value", static_cast<int32_t>(attack), "BesiegedValue",
               static_cast<int32_t>(defence), "Net result", net, "Picked group TQ", picked ? picked->GetName() : "",
               quality},
              false, LogReporting);

      // Supply wagons or a depot keep a well-supplied garrison from giving in.
      TFaction* pickedFaction = picked ? picked->GetFaction() : nullptr;
      // The picked group may belong to an ally of the defender, so its wagons are looked for in
      // its own faction's record.
      TRegion* pickedRecord = pickedFaction ? pickedFaction->Regions->Fetch(regionUID, true) : nullptr;
      bool protectedGarrison = false;
      if (supplyState == 0 && pickedRecord) {
        const bool wagons = HasSupplyUnits(pickedRecord->PickGroup(PickShelteredOnly | PickBySupplyUnits)) ||
                            std::any_of(pickedRecord->Groups.begin(), pickedRecord->Groups.end(), [](const TGroup* g) {
                              return g->GetKind() == SiegeNavalKind && HasSupplyUnits(g);
                            });
        // The die is thrown only if there are wagons or a depot. A chance of 60 protects on draws
        // of 1 to 60.
        if (wagons || record->Structures.GetDepot()) protectedGarrison = Dice(100) <= sieWagonDepotProtectChance;
      }
      int32_t endangered = 0;
      // All three must hold: poor supply, an open breach and less allied land power than the
      // besieger.
      if (supplyState != 0 && structure->Damage > 0 &&
          commons.GetAlliedPower(defender, regionUID, SiegeLandKind) <
              commons.GetAlliedPower(attacker, regionUID, SiegeLandKind)) {
        endangered = sieSurrenderModEndangered;
        HostLog({"Siege", "quality modifier because of endangered besieged", endangered}, false, LogReporting);
      }

      const std::string structureName = structure->Name;
      // Troops give in only when the net is strictly above their quality: a quality of 4 with no
      // modifier holds at a net of 4 and surrenders at 5. A tutorial skips this and always goes to
      // the breach branch.
      if (!protectedGarrison && quality + endangered < net && !sim.IsTutorial) {
        trace = "Surrender Event";
        common->Surrendered = true;
        int64_t vp = 0, conscripts = 0;
        const int32_t stacks = static_cast<int32_t>(besieged.size());
        for (TGroup* group : besieged) {
          // The values are summed before KillGroup, as the group must not be read afterwards.
          vp += host_links::GroupVPValue(*group);
          conscripts += host_links::GroupConscriptValue(*group);
          TFaction* owner = group->GetFaction();
          if (FullDebug)
            HostLog({defender->GetFactionName(), "surrendered", structureName, "losing", stacks, "armies"}, false,
                    LogReporting);
          if (owner) owner->KillGroup(group, false);
        }
        commons.Update(regionUID, RegionUpdateGroups | RegionUpdateStructures);
        const int32_t points = static_cast<int32_t>(std::clamp<int64_t>(vp, INT32_MIN, INT32_MAX));
        attacker->SetVP(attacker->GetVP() + points);
        host_links::FactionHistoryAdd(*attacker, SiegeHistoryVP, sim.CurrentTurn, points);
        if (rulNationalMorale >= 0) {
          // One morale point per 100 victory points, at least 1, but no more than a tenth of the
          // defender's morale. With 340 points and a morale of 25 that is min(3, 2) = 2; a morale
          // of 4 gives 0.
          const int32_t morale = std::min(std::max(1, static_cast<int32_t>(std::nearbyint(points / 100.0))),
                                          Percent(defender->GetMorale(), 10));
          attacker->SetMorale(attacker->GetMorale() + morale);
          // Morale is moved, not created: the defender loses what the attacker gains.
          defender->SetMorale(defender->GetMorale() - morale);
          host_links::FactionHistoryAdd(*attacker, SiegeHistoryMorale, sim.CurrentTurn, morale);
          host_links::FactionHistoryAdd(*defender, SiegeHistoryMorale, sim.CurrentTurn, -morale);
          SiegeMessage(*defender, 40, *attacker, *structure, regionUID, units, points, morale);
          SiegeMessage(*attacker, 41, *defender, *structure, regionUID, units, points, morale);
        } else {
          // Without national morale the points take the last place and the middle one is 0, unlike
          // in the messages above.
          SiegeMessage(*defender, 40, *attacker, *structure, regionUID, units, 0, points);
          SiegeMessage(*attacker, 41, *defender, *structure, regionUID, units, 0, points);
        }
        const int32_t taken = static_cast<int32_t>(std::clamp<int64_t>(conscripts, 0, INT32_MAX));
        if (rulPrisoners && taken > 0) {
          attacker->ChangePrisoners(defender->GetFactionTag(), taken);
          // The message counts in tens, so 25 taken are shown as 2. Fewer than 10 are still added
          // as prisoners but bring no message.
          if (taken / 10 > 0 && attacker->Events) attacker->Events->MakeCapturePrisonersEvent(taken / 10, regionUID, true);
        }
      } else if (sim.IsTutorial || (net >= SiegeBreachResult && canBreach)) {
        trace = "Breach Event";
        // The new damage raises the attack and the garrison's supply use from the next turn on, as
        // this turn's sums are already made.
        ++structure->Damage;
        SiegeMessage(*defender, 42, *attacker, *structure, regionUID, structure->Damage, 0, 0);
        SiegeMessage(*attacker, 43, *defender, *structure, regionUID, structure->Damage, 0, 0);
        if (FullDebug)
          HostLog({structureName, "suffered a breach in", structureName, "current total of", structure->Damage}, false,
                  LogReporting);
      } else if (!sim.IsTutorial && net >= 1 && hitPotential >= 1) {
        trace = "Hits Event";
        TRandomPntBag<TGroup> targets;
        int64_t subUnits = 0;
        for (TGroup* group : besieged) {
          // Groups are drawn by their number of subunits, with at least 1 so that none is left
          // out.
          targets.Add(group, true, std::max(1, group->GetSubUnitCount()));
          subUnits += group->GetSubUnitCount();
        }
        // Potential and net count half each, scaled by the garrison's size: (4 / 2 + 6 / 2) * 20
        // subunits * 5 percent / 100 gives 5 draws.
        const double draws = (hitPotential / 2.0 + net / 2.0) * static_cast<double>(subUnits) * sieDmgIncPercPerSU / 100.0;
        int32_t count = RandomRound(draws);
        int64_t lost = 0;
        TFaction* lastFaction = nullptr;
        while (count-- > 0 && targets.Count() > 0) {
          TGroup* group = targets.Pick(true, true);
          TFaction* owner = group->GetFaction();
          if (!owner) continue;
          lastFaction = owner;
          TDamageOrder order;
          InitDamageOrder(order);
          order.Hits = SiegeDamageHits;
          order.HitsPerPick = sieHitsUnitChunk;
          // The cause is set only around DamageGroup and put back at once, so later losses of this
          // faction are not booked to the siege.
          owner->LossCause = SiegeLossKind;
          owner->DamageGroup(group, order);
          owner->LossCause = NoLossKind;
          lost += order.HitsTaken;
          // The pointer was valid above, so a null here means that DamageGroup cleared it, and the
          // region has to be updated.
          if (!group) commons.Update(regionUID, RegionUpdateStructures);
        }
        // Stays null when no draw was made or no drawn group had an owner; then nobody is told of
        // hits.
        if (lastFaction) {
          lastFaction->ReportLosses();
          const int32_t total = static_cast<int32_t>(std::min<int64_t>(lost, INT32_MAX));
          SiegeMessage(*lastFaction, 44, *attacker, *structure, regionUID, total, 0, 0);
          SiegeMessage(*attacker, 45, *lastFaction, *structure, regionUID, total, 0, 0);
          if (FullDebug)
            HostLog({lastFaction->GetFactionName(), "armies suffered", SiegeDamageHits * net, "hits during the siege"},
                    false, LogReporting);
        }
      } else {
        trace = "Repair Event";
        // Repair under siege needs a net below 0 and a structure that is damaged but not
        // IsBreached. Otherwise a net of 0 or less is reported as a stalemate, and a positive one
        // that reaches this branch brings no message.
        if (net < 0 && structure->Damage > 0 && !structure->IsBreached() && !sim.IsTutorial) {
          --structure->Damage;
          SiegeMessage(*defender, 48, *attacker, *structure, regionUID, structure->Damage, 0, 0);
          SiegeMessage(*attacker, 49, *defender, *structure, regionUID, structure->Damage, 0, 0);
          if (FullDebug)
            HostLog({structureName, "repaired a breach in", structureName, "current total", structure->Damage}, false,
                    LogReporting);
        } else if (net < 1 && !sim.IsTutorial) {
          SiegeMessage(*defender, 46, *attacker, *structure, regionUID, 0, 0, 0);
          SiegeMessage(*attacker, 47, *defender, *structure, regionUID, 0, 0, 0);
        }
      }
    }
    PumpMessages();
    HostLog({"Ending CheckSiege"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    // The trace keeps its last value from one region to the next, so an error early in a region
    // may be logged under the previous region's step.
    WriteLog({"THost.CheckSiege", "Exception caught:", e.what(), "Step:", trace}, LogError, ChannelHost);
    return false;
  }
}

}  // namespace tolk
