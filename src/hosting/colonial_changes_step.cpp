// The colonial step of the turn (statuses, sphere-of-influence prestige, colonial upkeep, sphere growth, structures that raise penetration or bring resources home) and the activation rolls of the stacks.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "core/keyed_lists.h"
#include "core/log.h"
#include "core/random.h"
#include "definitions/merchandise.h"
#include "definitions/structures.h"
#include "diplomacy/game_events.h"
#include "factions/colonial_module.h"
#include "factions/faction.h"
#include "factions/faction_history.h"
#include "factions/factions.h"
#include "factions/game_links.h"
#include "forces/group.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Runs the colonial part of a turn and rolls the activation of the stacks. CheckColonialChanges
// brings statuses up to date first, gathers and then pays prestige in two passes, charges upkeep,
// lets spheres grow, and last gives each structure its turn through ColonialStructureTurn. The two
// prestige passes share SOIPrestigeOfTurn on the factions, and ColonialStepMessage carries the
// news to them. CalcGroupsActivations is a separate step for the stacks alone. Both return false
// after a standard exception and leave the changes made so far in place.
constexpr int ColonialStepTimerSlot = 12;
constexpr int32_t ColonialStepMessageCategory = 7;
constexpr int32_t HistorySOIPrestigeVP = 1053;
constexpr int32_t ColonialStepNativeKind = 3;

// Adds an entry to the faction's event list, or nothing when it has none. A regionUID of -1 goes
// with news tied to no region.
void ColonialStepMessage(TFaction& faction, const std::string& key, int32_t regionUID, const std::string& text1,
                         const std::string& text2 = {}, const std::string& text3 = {},
                         const std::string& text4 = {}) {
  if (faction.Events)
    faction.Events->AddTextEvent(key, regionUID, ColonialStepMessageCategory, text1, text2, text3, text4);
}

// One structure's turn: its owner's penetration may rise, then its trade
// post may bring a resource home. The second die is drawn for every
// structure, so that the draws of later structures never depend on the
// definitions of earlier ones.
void ColonialStructureTurn(TRegionCmns& commons, TStructure& structure) {
  TFaction* owner = structure.Faction;
  TRegion* record = structure.GetRegion();
  const TStrucDef* def = structure.GetDef();
  if (!def || !record) return;
  // The structure's own faction comes first and the region record's faction stands in for it. The
  // result may still be null, so each use below tests it.
  if (!owner) owner = record->GetFaction();
  const int32_t regionUID = record->UID;
  // A rise must leave the penetration under the cap: with a gain of 5 and a cap of 50, a region at
  // 44 qualifies (49) and one at 45 does not (50). The sum is widened to 64 bits so that it cannot
  // overflow.
  if (def->ColCPChgTurn > 0 && int64_t{record->ColonialPen} + def->ColCPChgTurn < def->ColCPChgCap) {
    const int32_t z = Dice(100);
    // The gain is also its percent chance: a structure worth 5 needs a roll of 5 or less, and then
    // adds 5.
    if (z <= def->ColCPChgTurn && commons.IsUncolonized(regionUID)) {
      const int32_t old = record->ColonialPen;
      record->SetColonialPen(std::min(old + def->ColCPChgTurn, def->ColCPChgCap));
      if (record->ColonialPen > old && owner)
        ColonialStepMessage(*owner, "strStrucCPChange", regionUID, structure.Name, record->GetName());
    }
  }
  const int32_t z = Dice(100);
  // ColTradePost is the percent chance of a find, so a value of 10 succeeds on rolls up to 10. A
  // find also needs a faction with a capital.
  if (z > def->ColTradePost || !owner || owner->CapitalRegionUID < 0) return;
  const int32_t merchandise = commons.PickDiscoveredResource(regionUID);
  if (merchandise == -1) return;
  owner->ChangeResource(merchandise, 1);
  const TMerchandise* goods = GameMerchandise(merchandise);
  const TRegionCmn* capital = commons.Get(owner->CapitalRegionUID);
  ColonialStepMessage(*owner, "strStrucExtractRes", regionUID, structure.Name, record->GetName(),
                      goods ? goods->Name : std::string(), capital ? capital->Name : std::string());
}

}  // namespace

bool THost::CheckColonialChanges() {
  // In any other colonial mode the step does nothing and still reports success.
  if (rulColonialMode != 2) return true;
  const char* progress = "Synch Status";
  try {
    HostLog({"Starting CheckColonialChanges"}, false, LogReporting);
    StartTimer(ColonialStepTimerSlot);
    TColonialModule* module = GameColonialModule();
    if (module) module->UpdateColonialStatus(-1, true);

    progress = "SOI Changes";
    TFactions& factions = *Sim->Factions;
    int64_t sum = 0;
    int32_t counted = 0;
    TFaction* best = nullptr;
    // This pass collects every gain before any prestige is paid, because the messages of the
    // second pass need the final best and average. Gains of 10, 4 and -3 make a sum of 11 over 3
    // factions, so an average of 3 after the cut to a whole number.
    for (int32_t i = 0; i < factions.Count(); ++i) {
      TFaction* faction = factions.GetFaction(i);
      if (!faction) continue;
      // Cleared before the skips below, so that a faction left out this turn does not carry last
      // turn's prestige into the second pass.
      faction->SOIPrestigeOfTurn = 0;
      if (faction->GetFactionKind() == ColonialStepNativeKind) continue;
      const int32_t prestige = faction->GetColonialVPGain();
      if (prestige == 0) continue;
      faction->SOIPrestigeOfTurn = prestige;
      sum += prestige;
      ++counted;
      // The first faction with the highest prestige stays the best.
      if (!best || prestige > best->SOIPrestigeOfTurn) best = faction;
    }
    for (int32_t i = 0; i < factions.Count(); ++i) {
      TFaction* faction = factions.GetFaction(i);
      if (!faction || faction->SOIPrestigeOfTurn == 0) continue;
      const int32_t prestige = faction->SOIPrestigeOfTurn;
      const int32_t before = faction->GetVP();
      faction->SetVP(before + prestige);
      const int64_t average = counted > 0 ? sum / counted : 0;
      ColonialStepMessage(*faction, prestige > 0 ? "strSOIPrestigeGain" : "strSOIPrestigeLoss", -1,
                          std::to_string(prestige), best ? best->GetFactionName() : std::string(),
                          std::to_string(average));
      // The history takes the difference read back from the faction, so it shows what SetVP really
      // changed.
      if (faction->History) faction->History->SetOverTurnsData(HistorySOIPrestigeVP, Sim->CurrentTurn, faction->GetVP() - before);
    }

    progress = "Pay Upkeep";
    if (module) {
      TDoubleList upkeep;
      module->CalcColonialCosts(upkeep, nullptr, -1);
      for (int32_t k = 0; k < upkeep.Count(); ++k) {
        TFaction* faction = factions.GetFactionByUID(upkeep.Keys().Get(k), true);
        if (!faction) continue;
        const TRegion* capital = faction->GetCapitalRegion(false, false);
        // Upkeep values are in hundredths: 1250 is 12.5 before RandomRound makes it a whole
        // amount. That same amount is charged and reported.
        const int32_t cost = RandomRound(upkeep.Values().Get(k) / 100.0);
        faction->SetMoney(faction->GetMoney() - cost);
        ColonialStepMessage(*faction, "strStateColonialSpending", capital ? capital->UID : -1, std::to_string(cost));
      }
      module->CheckSOIImprovements();
    }

    if (TRegionCmns* commons = Sim->RegionCmns.get()) {
      std::vector<TStructure*> structures;
      for (int32_t r = 0; r < commons->Count(); ++r) {
        const TRegionCmn* common = commons->Get(r);
        if (!common) continue;
        // Taken first: a penetration change rebuilds the region's list.
        structures.clear();
        for (int32_t s = 0; s < common->Structures.Count(); ++s) structures.push_back(common->Structures.Get(s));
        for (TStructure* structure : structures) ColonialStructureTurn(*commons, *structure);
      }
    }

    const int64_t elapsed = StopTimer(ColonialStepTimerSlot, "", false);
    HostLog({"Ended CheckColonialChanges", static_cast<int64_t>(std::nearbyint(elapsed / 1000.0)), "ms"}, false,
            LogReporting);
    PumpMessages();
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.CheckColonialChanges", "Exception caught:", e.what(), "Step:", progress}, LogError);
    return false;
  }
}

bool THost::CalcGroupsActivations() {
  try {
    HostLog({"Starting CalcGroupsActivations"}, false, LogReporting);
    TFactions& factions = *Sim->Factions;
    for (int32_t i = 0; i < factions.Count(); ++i) {
      TFaction* faction = factions.GetFaction(i);
      if (!faction) continue;
      for (int32_t g = faction->GroupCount() - 1; g >= 0; --g) {
        TGroup* group = faction->GetGroup(g);
        if (!group) continue;
        group->CalcActivation();
        // The roll is made for every stack, but logged only in full debug and for stacks with a
        // leader.
        if (FullDebug && group->GetLeader())
          HostLog({"Strategic Rating Roll:", group->GetName(), group->IsActivated() ? "Activable" : "not Activable"},
                  false, LogReporting);
      }
    }
    PumpMessages();
    HostLog({"Ending CalcGroupsActivations"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.CalcGroupsActivations", "Exception caught:", e.what()}, LogError);
    return false;
  }
}

}  // namespace tolk
