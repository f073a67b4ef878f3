// Two start-of-turn steps: tribal factions recruit warriors in their regions, and the map hazards of the turn are
// drawn, announced and applied to the stacks of their areas.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "core/fields.h"
#include "core/log.h"
#include "core/random.h"
#include "core/strings.h"
#include "core/text_builders.h"
#include "definitions/active_map_hazards.h"
#include "definitions/map_hazards.h"
#include "diplomacy/game_events.h"
#include "factions/advanced_revolts.h"
#include "factions/faction.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_common.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr int32_t TribalRecruiterKind = 3;
// A recruitment counts at least this many inhabitants.
constexpr int32_t TribalRecruitMinPopulation = 1000;
// Category 0: the generic message of type 191.
constexpr int32_t HazardAnnounceCategory = 0;
// Shorter keys are placeholders, not messages.
constexpr size_t HazardAnnounceMinLength = 5;

// Whether the hazard may strike in this turn of the year: every turn when no
// index is listed.
bool HazardStrikesThisTurn(std::string_view turnIndexes, int32_t turnOfYear) {
  if (Trim(turnIndexes).empty()) return true;
  for (std::string_view field : WordFields(turnIndexes, '|')) {
    int32_t index = 0;
    if (TryParseInteger(Trim(field), index) && index == turnOfYear) return true;
  }
  return false;
}

}  // namespace

bool THost::CheckTribalReinforcements() {
  if (!Sim || !Sim->RegionCmns || popTribalRecFreq == 0 || TurnOfYear(Sim->CurrentTurn) % popTribalRecFreq != 0)
    return true;
  std::string trace = "Init";
  try {
    HostLog({"Starting CheckTribalReinforcements"}, false, LogReporting);
    TRegionCmns& commons = *Sim->RegionCmns;
    for (int32_t region = 0; region < commons.Count(); ++region) {
      TFaction* owner = commons.GetOwner(region);
      if (!owner) continue;
      trace = "Region " + IntToText(region) + " " + IntToText(owner->UID) + " " + owner->GetFactionName();
      if (owner->GetFactionKind() != TribalRecruiterKind) continue;
      TAdvRevolts& revolt = *owner->AdvRevolts;
      // A tribe whose revolt is running fights it out rather than recruit.
      if (revolt.MaxRegen == 0 || revolt.Underway) continue;
      const TRegion* record = owner->Regions->Fetch(region, true);
      const int32_t people = std::max(TribalRecruitMinPopulation, commons.Get(region)->GetPopTotal());
      const int32_t chance =
          RandomRound(record->GetLoyalty() / 100.0 * people / 1000.0 * popTribalRecBaseChance);
      if (chance < Dice(100)) continue;
      owner->TriggerAdvRevolt(revolt, region, AdvRevoltTertiary);
      HostLog({"A tribal recruitment occurs in", region, commons.Get(region)->Name, "for", owner->UID,
               owner->GetFactionName()},
              false, LogReporting);
    }
    HostLog({"Ending CheckTribalReinforcements"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.CheckTribalReinforcements", "Exception caught:", e.what(), trace}, LogError);
    return false;
  }
}

bool THost::CheckMapAleas() {
  std::string trace = "Init";
  try {
    HostLog({"Starting CheckMapAleas"}, false, LogReporting);
    TMapAleas* hazards = Sim ? Sim->ActiveMapAleas.get() : nullptr;
    if (!hazards || hazards->Count() == 0) {
      HostLog({"Ending CheckMapAleas"}, false, LogReporting);
      return true;
    }
    const int32_t areaCount = Areas ? Areas->Count() : 0;
    const int32_t turnOfYear = TurnOfYear(Sim->CurrentTurn);
    for (int32_t i = 0; i < hazards->Count(); ++i) {
      TMapAlea* hazard = hazards->Get(i);
      if (!hazard) continue;
      trace = "Map hazard " + IntToText(i) + " " + hazard->Name;
      // Area 0 is the first area of the map like any other: refusing it
      // would abort every turn of a game that has a hazard there.
      const int32_t areaUID = hazard->AreaUID;
      if (areaUID < 0 || areaUID > areaCount - 1) {
        HostLog({"CheckMapAleas", "Wrong Area UID", areaUID}, false, LogError);
        return false;
      }
      const TMapAleaDef* def = hazard->GetDef();
      if (!def) {
        // A hazard of a kind the game no longer has cannot strike (the look-up logged it).
        hazard->SetActive(false);
        continue;
      }
      const bool eligible = HazardStrikesThisTurn(def->TurnIndexes, turnOfYear);
      hazard->SetActive(eligible && Dice(100) <= def->TurnProba);
      if (!hazard->Active) continue;
      const TArea* area = Areas->Get(areaUID);
      if (def->Effect_AreaDesc.size() >= HazardAnnounceMinLength && area)
        TGameEvents::AddTextEventToAll(def->Effect_AreaDesc, area->Count() > 0 ? area->Get(0) : -1,
                                       HazardAnnounceCategory, area->Name, "", "", "");
      hazard->ApplyEffects(-1, std::nullopt);
    }
    PumpMessages();
    HostLog({"Ending CheckMapAleas"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.CheckMapAleas", "Exception caught:", e.what(), trace}, LogError);
    return false;
  }
}

}  // namespace tolk
