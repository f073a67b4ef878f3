// The exchanges of fire inside the off-map regions, every third day: stacks meet randomly drawn enemies of their kind, and sunk commerce ships move engagement points.
#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/random.h"
#include "core/rule_routines.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// The step runs on days whose number divides by this, so on days 3, 6 and 9 but not on 4 or 5.
constexpr int32_t OMBWarfareInterval = 3;
constexpr int32_t OMBEvadeMultiplier = 20;
// Values given to a faction's LossCause: the first stands only while the hits of an exchange are
// dealt, the second is put back right after.
constexpr int32_t OMBLossKind = 1, OMBNoLossKind = 6;

// Percent by which a stack weighs the enemy's power before it tries to slip away. At 250 it
// already looks for a way out when the enemy has more than 40% of its own power, at 150 more than
// two thirds, at 100 only when the enemy is stronger.
int32_t PostureAvoidPercent(int32_t posture) { return posture == 2 ? 250 : posture == 1 ? 150 : 100; }

// Units that are only a leader are left out, so they neither dilute a stack's fire nor widen the
// target in CappedFire.
int32_t NonLeaderUnits(const TGroup& group) {
  int32_t n = 0;
  for (int32_t u = 0; u < group.Count(); ++u) n += group.GetUnit(u)->IsLeaderOnly() ? 0 : 1;
  return n;
}

// The fire A a stack may bring against nOther units, held to the unit ratio.
int32_t CappedFire(int32_t fire, int32_t nOther, int32_t nOwn) {
  // With a ratio of 200, a fire of 100 from 8 units against 2 is held to 2 x 2 x 100 / 8 = 50. The
  // cap never raises the fire, no opposing units give 0, and the floor of 1 avoids a division by
  // zero.
  const double capped = std::min<double>(fire, nOther * (omwMaxUnitsRatio / 100.0) * fire / std::max(1, nOwn));
  return static_cast<int32_t>(std::nearbyint(capped));
}

// Each sub-unit rolls its own loss, so the elements of one unit can come out with different
// cohesion.
void LoseCohesion(TGroup& group) {
  for (int32_t u = 0; u < group.Count(); ++u) {
    TUnit* unit = group.GetUnit(u);
    for (int32_t s = 0; s < unit->Count(); ++s) {
      TSubUnit* subUnit = unit->GetSubUnit(s);
      subUnit->SetCohesion(subUnit->GetCohesion() - Dice(omwCohesionLossOnExchange));
    }
  }
}

// Deals the hits one by one under the faction's bombardment loss kind; the
// strength lost. group is nullptr afterwards when the stack was destroyed.
int32_t DealOMBHits(TFaction& faction, TGroup*& group, int32_t hits) {
  TDamageOrder order;
  InitDamageOrder(order);
  order.Hits = hits;
  order.HitsPerPick = 1;
  faction.LossCause = OMBLossKind;
  faction.DamageGroup(group, order);
  faction.LossCause = OMBNoLossKind;
  faction.ReportLosses();
  return order.HitsTaken;
}

}  // namespace

// Each faction's stacks take their turn to seek an enemy, so one stack may fight several times in
// a day: once on its own account and again whenever another draws it. Returns true on a day
// without exchanges and false only when an exception stopped the step.
bool THost::CheckOMBWarfare() {
  std::string trace;
  try {
    HostLog({"Starting CheckOMBWarfare"}, false, LogReporting);
    if (CurrentDay % OMBWarfareInterval != 0) return true;
    TGameSim& sim = *Sim;
    TRegionCmns& commons = *sim.RegionCmns;
    TFactions& factions = *sim.Factions;
    for (int32_t i = 0; i < OMBRegions.Count(); ++i) {
      const int32_t regionUID = OMBRegions.Get(i);
      // The kind selects the stacks, the powers compared and the fire. Without region definitions
      // every region counts as kind 2.
      const int32_t kind = RegionDefs && RegionDefs->IsLandRegion(regionUID) ? 0 : 2;
      trace = "RgnUID: " + std::to_string(regionUID);
      const TRegionDef* regionDef = RegionDefs ? RegionDefs->Get(regionUID) : nullptr;
      const std::string regionName = regionDef ? regionDef->Name : std::string();
      for (int32_t f = 0; f < factions.Count(); ++f) {
        TFaction* faction = factions.GetFaction(f);
        if (!faction || !faction->Regions) continue;
        TRegion* record = faction->Regions->Fetch(regionUID, true);
        // A zone no region of the map answers (a stale or damaged faction
        // list) would otherwise be read through a missing record.
        if (!record) throw std::runtime_error("no such region");
        // In a blockade box the weaker side starts no exchange, though its stacks can still be
        // drawn by the other side. Equal power is enough to go on.
        if (record->IsBlockadeBox() && commons.GetAlliedPower(faction, regionUID, kind) <
                                           commons.GetEnemyPower(faction, regionUID, true, false, kind))
          continue;
        // A copy, because exchanges can destroy stacks and change the record's own list during the
        // walk. A pointer from it must be found in the live list before it is read.
        const std::vector<TGroup*> stacks = record->Groups;
        for (size_t g = stacks.size(); g-- > 0;) {
          TGroup* group = stacks[g];
          // A stack destroyed in an earlier exchange of the day is no longer listed.
          if (std::find(record->Groups.begin(), record->Groups.end(), group) == record->Groups.end()) continue;
          trace = "RgnUID: " + std::to_string(regionUID) + " Group: " + std::to_string(group->UID) + " " +
                  group->GetName();
          if (group->GetKind() != kind || group->CountCombatUnits(false) == 0) continue;
          TGroup* enemy = commons.PickEnemyGroup(faction->UID, regionUID, kind);
          if (!enemy) continue;
          // With a patrol value of 64 and a power of 50, engage is 8. At a handling of 100
          // percent, an enemy evasion of 8 and a coefficient of 50 divide it by 4, for a chance of
          // 2. The divisor is at least 1, so a low evasion never raises the chance.
          const double engage = std::nearbyint(std::pow(group->GetPatrolValue(), omwNavChanceToEngagePower / 100.0));
          const double handled = std::nearbyint(engage * OMBHandlingPercent() / 100.0);
          const int32_t chance = RandomRound(
              handled / std::max(1.0, enemy->GetEvasionValue() * static_cast<double>(omwNavChangeToEvadeCoeff) / 100.0));
          if (Dice(100) > chance) continue;
          // Only an outmatched stack rolls to evade. An enemy power of 50 against 100 at posture 2
          // counts as 125, so it tries; with evasion 90 against 2, it gets away when the roll is
          // at most 90 - 2 x 20 = 50. The 64-bit products keep large powers from overflowing.
          if (static_cast<int64_t>(enemy->GetPower()) * PostureAvoidPercent(group->Posture) / 100 > group->GetPower() &&
              static_cast<int64_t>(group->GetEvasionValue()) -
                      static_cast<int64_t>(enemy->GetEvasionValue()) * OMBEvadeMultiplier >=
                  Dice(100))
            continue;
          TFaction* enemyFaction = enemy->GetFaction();
          if (!enemyFaction) continue;
          if (sim.PlayerFaction && (faction == sim.PlayerFaction || enemyFaction == sim.PlayerFaction))
            for (int32_t r = 0; r < 75; ++r) RefreshDisplay(-1);
          // Both fires are measured before either side is hit, so the reply is not weakened by the
          // losses of the first blow.
          const int32_t nOwn = NonLeaderUnits(*group), nEnemy = NonLeaderUnits(*enemy);
          const int32_t fire = CappedFire(group->GetDamageCapabilityAtRange(bmbOMBWarRange, kind, true, true, true),
                                          nEnemy, nOwn);
          const int32_t reply = CappedFire(enemy->GetDamageCapabilityAtRange(bmbOMBWarRange, kind, true, true, true),
                                           nOwn, nEnemy);
          HostLog({"CheckOMBWarfare", group->GetName(), "vs.", enemy->GetName(), regionUID, regionName,
                   "will try to inflict respectively", fire, "and", reply, "damages"},
                  false, LogReporting);
          // This comes after the fires are computed, so the lost cohesion does not lower the
          // damage of this exchange.
          if (OMBHandling == 0) {
            LoseCohesion(*group);
            LoseCohesion(*enemy);
          }
          // Ships, value and names are taken now because either stack may be gone, and its pointer
          // null, once the hits are dealt.
          const int32_t shipsBefore = enemy->CountWithAttribute("*CommerceShip*");
          const int32_t valueBefore = enemy->GetAttributeValue("*CommerceShip*");
          const std::string groupName = group->GetName(), enemyName = enemy->GetName();
          const int32_t enemyLost = DealOMBHits(*enemyFaction, enemy, fire);
          const int32_t ownLost = DealOMBHits(*faction, group, reply);
          if (rulEngagementPts > 0) {
            // A destroyed enemy stack counts as having lost all it held. Only the drawn enemy's
            // ships are counted: those the reply sinks in the attacking stack move no points.
            const int32_t ships = enemy ? shipsBefore - enemy->CountWithAttribute("*CommerceShip*") : shipsBefore;
            const int32_t value = enemy ? valueBefore - enemy->GetAttributeValue("*CommerceShip*") : valueBefore;
            // A commerce value falling from 40 to 10 at a rate of 50 percent gives 15. What one
            // faction gains the other loses, and a gain of 0 sends no points event.
            const int32_t gain = RandomRound(static_cast<double>(value) * eptEngagementPtsOMBW / 100.0);
            if (gain != 0) {
              faction->SetEngagementPts(faction->GetEngagementPts() + gain);
              enemyFaction->SetEngagementPts(enemyFaction->GetEngagementPts() - gain);
              if (faction->Events) faction->Events->MakeEPtsGainCorsairsEvent(ships, regionUID, gain);
              if (enemyFaction->Events) enemyFaction->Events->MakeEPtsLossCorsairsEvent(ships, regionUID, gain);
            }
          }
          // Both sides get the same report, the attacker's name and losses in the same places,
          // even when nothing was sunk.
          for (TFaction* side : {faction, enemyFaction})
            if (side->Events) side->Events->MakeSeaExchangeEvent(groupName, enemyName, ownLost, enemyLost, regionUID);
          // Refreshed after every exchange, since the next draw of an enemy and the next faction's
          // power comparison are asked of these summaries.
          commons.Update(regionUID, RegionUpdateStructures);
        }
      }
    }
    HostLog({"Ending CheckOMBWarfare"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    // The trace names the region, and the last stack reached there if there was one.
    WriteLog({"THost.CheckOMBWarfare", "Exception caught:", e.what(), trace}, LogError, ChannelHost);
    // A day half fought would otherwise go on as if whole: the turn stops
    // here as it does for every other failing step.
    return false;
  }
}

}  // namespace tolk
