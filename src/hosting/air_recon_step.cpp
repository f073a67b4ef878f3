// The turn's air reconnaissance, on one day: every faction with air units flies from each of its air regions over a chosen target, may meet enemy fighters, and learns about the target by a roll against its planes' reconnaissance.
#include <algorithm>
#include <climits>
#include <exception>
#include <numeric>
#include <string>
#include <vector>

#include "battles/air_module.h"
#include "core/log.h"
#include "core/random.h"
#include "core/random_bag.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/sub_unit.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "hosting/host_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Regions a reconnaissance may reach from its base, in link steps.
constexpr int32_t AirReconLinkSteps = 3;

}  // namespace

// The reconnaissance level a roll reaches against the planes' reconnaissance
// points: 0 failure (the roll above the points), 1 success, 2 major success
// (the roll plus the second threshold still at most the points).
int32_t AirReconOutcome(int32_t roll, int64_t points) {
  if (roll > points) return 0;
  if (static_cast<int64_t>(roll) + airReconModSecThreshold > points) return 1;
  return 2;
}

bool THost::CheckAirRecons() {
  try {
    if (rulAirRules < 1 || CurrentDay != AirReconDay) return true;
    if (Verbosity_Air) HostLog({"THost.CheckAirRecons", "Starting Air Recons at day", CurrentDay}, false, LogReporting);
    HostLog({"Starting CheckAirRecons"}, false, LogReporting);
    TGameSim& sim = *Sim;
    TFactions& factions = *sim.Factions;
    const int32_t regionCount = sim.RegionCmns ? sim.RegionCmns->Count() : 0;
    // The factions with air units in stacks that are not fixed, by region.
    std::vector<std::vector<TFaction*>> airFactions(static_cast<size_t>(regionCount));
    if (TAirModule* air = sim.AirModule.get()) {
      air->CalcAirFactionsList();
      for (int32_t uid = 0; uid < regionCount; ++uid) airFactions[static_cast<size_t>(uid)] = air->GetAirFactions(uid);
    }
    for (int32_t f = 0; f < factions.Count(); ++f) {
      TFaction* faction = factions.GetFaction(f);
      if (!faction || !faction->Regions) continue;
      for (int32_t r = 0; r < faction->Regions->Count(); ++r) faction->Regions->Get(r)->SetAirRecoMod(0);
    }
    // Every region once, in an order drawn as a bag of their UIDs would draw it. Each UID is a single ticket, so
    // the bag's removal of every ticket equal to the one drawn, a scan of the whole bag at each draw, takes out just
    // the ticket at the drawn place, and the others keep their order.
    std::vector<int32_t> regions(static_cast<size_t>(regionCount));
    std::iota(regions.begin(), regions.end(), 0);
    std::vector<TSubUnit*> missions, counters;
    while (!regions.empty()) {
      const auto drawn = regions.begin() + random_bag::DrawIndex(regions.size());
      const int32_t regionUID = *drawn;
      regions.erase(drawn);
      const std::vector<TFaction*>& here = airFactions[static_cast<size_t>(regionUID)];
      if (here.empty()) continue;
      TRandomPntBag<TFaction> flyers;
      for (TFaction* faction : here) flyers.Add(faction);
      while (flyers.Count() > 0) {
        TFaction* faction = flyers.Pick(true, true);
        TRegion* base = faction->Regions->Fetch(regionUID, true);
        if (Verbosity_Air)
          HostLog({"Faction Pick:", "in region", regionUID, base->GetName(), faction->UID, faction->GetFactionName(),
                   "picked."},
                  false, LogReporting);
        TRegion* target = base->PickAirRecoTarget(sim.CurrentTurn, AirReconLinkSteps);
        if (!target) continue;
        if (Verbosity_Air) HostLog({"target Pick:", target->UID, target->GetName(), "picked."}, false, LogReporting);
        base->GetAirReconElements(missions, target, true);
        if (missions.empty()) {
          if (Verbosity_Air) HostLog({"Planes Pick:", "None available."}, false, LogReporting);
          continue;
        }
        if (Verbosity_Air)
          HostLog({"Planes Pick:", static_cast<int32_t>(missions.size()), "available."}, false, LogReporting);
        int64_t strength = 0;
        for (const TSubUnit* plane : missions) strength += plane->AirCombat();
        const int32_t range = base->GetRangeNeeded(target->UID);
        counters.clear();
        const int32_t targetUID = target->UID;
        if (targetUID >= 0 && targetUID < regionCount)
          for (TFaction* enemy : airFactions[static_cast<size_t>(targetUID)]) {
            if (!enemy->IsEnemyOf(faction)) continue;
            TRegion* guard = enemy->Regions->Fetch(targetUID, true);
            guard->GetAirCombatElements(counters, static_cast<int32_t>(std::min<int64_t>(strength, INT32_MAX)), false);
          }
        if (Verbosity_Air)
          HostLog({"Counters Pick:", static_cast<int32_t>(counters.size()), "countering."}, false, LogReporting);
        if (!counters.empty())
          host_links::AirModuleMakeAirBattle(targetUID, sim.CurrentTurn, 0, counters, missions, CurrentDay);
        if (Verbosity_Air)
          HostLog({"End tally", "Mission Planes:", static_cast<int32_t>(missions.size()), "Counter Planes",
                   static_cast<int32_t>(counters.size())},
                  false, LogReporting);
        if (missions.empty()) continue;
        int64_t points = 0;
        for (TSubUnit* plane : missions) {
          plane->SetCohesion(plane->GetCohesion() + airCohCostPerMissionCost * range);
          points += plane->AirRecon();
        }
        const int32_t roll = Dice(airReconFirstThreshold);
        if (Verbosity_Air)
          HostLog({"Recon points in region", static_cast<int32_t>(std::min<int64_t>(points, INT32_MAX)), "Rolled:",
                   roll, "(Thresolds are:", airReconFirstThreshold, "and", airReconModSecThreshold, ")"},
                  false, LogReporting);
        const int32_t outcome = AirReconOutcome(roll, points);
        const char* key = outcome == 0 ? "strAirRecoFail" : outcome == 1 ? "strAirRecoSuccess" : "strAirRecoMajorSuccess";
        if (outcome > 0) {
          target->SetAirRecoMod(outcome);
          target->AirRecoTurn = sim.CurrentTurn;
        }
        if (faction->Events)
          faction->Events->AddTextEvent(key, targetUID, 1, target->GetName(), std::to_string(CurrentDay), "", "");
      }
    }
    PumpMessages();
    HostLog({"Ending CheckAirRecons"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.CheckAirRecons", "Exception caught:", "ExportStep:", 0, e.what()}, LogError, ChannelHost);
    return false;
  }
}

}  // namespace tolk
