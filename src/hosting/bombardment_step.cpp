// The day's shore bombardment: fleets under the bombard order shell the enemy stacks of neighbouring regions once a turn and take their counter-fire.
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/random_bag.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/bombardment_links.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "hosting/weather.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr int32_t BombardHitsPerPick = 10;
constexpr int32_t BombardTargetFloor = 50;
constexpr int32_t BombardLossKind = 1, NoLossKind = 6;
// No fleet shells a stack across a crossing of this terrain.
constexpr int32_t UnshelledCrossing = 26;

std::string StackTrace(const char* stage, const TGroup& group) {
  return stage + std::to_string(group.UID) + " " + group.GetName();
}

// A faction's record of a region, created when missing.
TRegion* Record(TFaction& faction, int32_t regionUID) {
  return faction.Regions ? faction.Regions->Fetch(regionUID, true) : nullptr;
}

// Whether the bombarding faction may shell target in the neighbouring
// region: free fire on any coast, fire in support of its own land forces
// there (or of a landing bound there), or, without such support, answering
// an enemy that bombards itself or sits in its fort.
bool MayShell(TFaction& faction, const TRegion& home, TRegion& neighbour, int32_t neighbourUID, TGroup& target,
              const TRegionCmns& commons) {
  if (bmbAllowFreeFireAnyCoastal) return true;
  const bool supported = neighbour.HasOffensiveFieldGroup() || neighbour.HasDefensiveFieldGroup() ||
                         home.HasBombardingGroup(neighbourUID);
  if (supported) {
    if (bmbAllowSupportAnyCoastal) return true;
    return target.GetKind() == LandKind && target.InStructure != 0 &&
           commons.GetEnemyHarborLevel(faction.UID, neighbourUID) > 0;
  }
  return rulExtFortFiring && target.CanBombard() && (target.HasOrder(soBombard) || target.IsInOwnFort());
}

// Deals a bombardment damage order under the faction's loss kind and
// reports the losses; the strength lost. group is nullptr afterwards when
// the stack was destroyed and removed.
int32_t Shell(TFaction& faction, TGroup*& group, int32_t hits, int32_t floor) {
  TDamageOrder order;
  InitDamageOrder(order);
  order.Hits = hits;
  order.HitsPerPick = BombardHitsPerPick;
  order.Spare = floor;
  order.Bombardment = true;
  faction.LossCause = BombardLossKind;
  faction.DamageGroup(group, order);
  faction.LossCause = NoLossKind;
  faction.ReportLosses();
  return order.HitsTaken;
}

void RegionCentre(int32_t regionUID, int32_t& x, int32_t& y) {
  const TRegionDef* def = RegionDefs ? RegionDefs->Get(regionUID) : nullptr;
  x = def ? def->CenterX : 0;
  y = def ? def->CenterY : 0;
}

}  // namespace

bool THost::CheckBombardment() {
  std::string trace = "Init";
  try {
    HostLog({"Starting CheckBombardment"}, false, LogReporting);
    TGameSim& sim = *Sim;
    TRegionCmns& commons = *sim.RegionCmns;
    TFactions& factions = *sim.Factions;
    for (int32_t regionUID = 0; regionUID < commons.Count(); ++regionUID) {
      const TRegionCmn* common = commons.Get(regionUID);
      if (!common || !common->Groups || common->Groups->Count() == 0) continue;
      // The region's stacks under the bombard order, by UID: counter-fire
      // frees stacks, so each one is looked up again when its turn comes.
      std::vector<int32_t> stackUIDs;
      for (int32_t g = 0; g < common->Groups->Count(); ++g)
        if (common->Groups->Get(g)->HasOrder(soBombard)) stackUIDs.push_back(common->Groups->Get(g)->UID);
      for (size_t g = stackUIDs.size(); g-- > 0;) {
        TGroup* bombarder = factions.GetGroupByUID(stackUIDs[g]);
        if (!bombarder || bombarder->StartSubSpace != regionUID) continue;
        trace = StackTrace("Bombarder: ", *bombarder);
        if (!bombarder->HasOrder(soBombard) || !bombarder->CanNavalBombard()) continue;
        TFaction* faction = bombarder->GetFaction();
        TRegion* home = faction ? Record(*faction, regionUID) : nullptr;
        if (!home) continue;
        home->UpdateNeighbors(true);
        TRandomBag bag;
        for (TRegion* neighbour : home->Neighbors) {
          const int32_t neighbourUID = neighbour->UID;
          const TRegionCmn* near = commons.Get(neighbourUID);
          if (!near || near->BlockState != 0 || !near->Groups) continue;
          const int32_t weather = sim.Weather ? sim.Weather->GetWeather(neighbourUID) : 0;
          for (int32_t t = near->Groups->Count() - 1; t >= 0; --t) {
            TGroup* target = near->Groups->Get(t);
            if (!faction->IsEnemyOfUID(target->FactionUID) || !target->IsSeenBy(faction, weather)) continue;
            if (RegionDefs->GetCrossingType(regionUID, neighbourUID) == UnshelledCrossing) continue;
            if (MayShell(*faction, *home, *neighbour, neighbourUID, *target, commons))
              bag.Add(target->UID, false, target->Count());
          }
        }
        if (bag.Count() == 0) continue;
        trace = StackTrace("Bombard Value - ", *bombarder);
        const int32_t fire = bombarder->GetDamageCapabilityAtRange(bmbRange, 0, true, true, true);
        bombarder->BombardDone = 1;
        if (fire == 0) continue;
        const std::string bombarderName = bombarder->GetName();
        while (bag.Count() > 0 && bombarder) {
          TGroup* target = factions.GetGroupByUID(bag.Pick(true, true));
          if (!target) continue;
          trace = StackTrace("Target: ", *target);
          TFaction* targetFaction = target->GetFaction();
          if (!targetFaction) continue;
          const int32_t targetRegion = target->StartSubSpace;
          int32_t counterFire = 0;
          if (TRegion* record = Record(*targetFaction, targetRegion))
            for (TGroup* own : record->Groups)
              counterFire += own->GetDamageCapabilityAtRange(bmbRange, 2, true, true, true);
          int32_t ax = 0, ay = 0, bx = 0, by = 0;
          RegionCentre(regionUID, ax, ay);
          RegionCentre(targetRegion, bx, by);
          bombardment_links::ShowBombardment((ax + bx) / 2, (ay + by) / 2);
          const std::string targetName = target->GetName();
          trace = StackTrace("Call Make Damage With : AdjGroup ", *target);
          target->ClearUnitLocks();
          const int32_t targetLost = Shell(*targetFaction, target, fire, BombardTargetFloor);
          if (!target) trace = "Target Killed: " + targetName;
          commons.Update(targetRegion, RegionUpdateStructures);
          trace = StackTrace("Call MakeDamage with: Group ", *bombarder);
          bombarder->ClearUnitLocks();
          int32_t bombarderLost = 0;
          if (counterFire > 0) {
            bombarderLost = Shell(*faction, bombarder, counterFire, 0);
            if (!bombarder) trace = "Bombarder Killed: " + bombarderName;
          }
          commons.Update(regionUID, RegionUpdateStructures);
          // A sunk bombarder's message names its own region.
          const int32_t messageRegion = bombarder ? targetRegion : regionUID;
          if (faction->Events)
            faction->Events->MakeBombardingEvent(bombarderName, targetName, bombarderLost, targetLost, messageRegion);
          if (targetFaction->Events)
            targetFaction->Events->MakeBombardedEvent(bombarderName, targetName, bombarderLost, targetLost,
                                                      messageRegion);
        }
      }
    }
    HostLog({"Ending CheckBombardment"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.CheckBombardment", "Exception caught:", e.what(), trace}, LogError, ChannelHost);
    return false;
  }
}

}  // namespace tolk
