// The turn's steps of the advanced economy that change each faction's stock of merchandise on its own: intrinsic production, conversion and wastage.
#include <exception>
#include <string>

#include "core/keyed_lists.h"
#include "core/log.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Runs the rule for every faction in list order, between the step's starting
// and ending lines; an escaping exception is an error line and fails the step.
template <typename Rule>
bool ForEveryFaction(THost& host, TGameSim& sim, const char* step, const char* method, Rule rule) {
  host.HostLog({std::string("Starting ") + step}, false, LogReporting);
  bool ok = true;
  try {
    TFactions& factions = *sim.Factions;
    for (int32_t f = 0; f < factions.Count(); ++f)
      if (TFaction* faction = factions.GetFaction(f)) rule(*faction);
  } catch (const std::exception& e) {
    WriteLog({method, "Exception caught:", e.what()}, LogError, ChannelHost);
    ok = false;
  }
  host.HostLog({std::string("Ending ") + step}, false, LogReporting);
  return ok;
}

}  // namespace

bool THost::CheckIntrinsicProduction() {
  if (rulEconomyMode != 2) return true;
  return ForEveryFaction(*this, *Sim, "CheckIntrinsicProduction", "THost.CheckIntrinsicProduction", [](TFaction& faction) {
    TDoubleList produced;
    faction.GetIntrinsicProds(produced);
    if (produced.Count() == 0) return;
    for (int32_t turn = 0; turn < NumTurnsInRow; ++turn) faction.AddResources(produced, nullptr);
  });
}

bool THost::CheckMerchandisesConversion() {
  if (rulEconomyMode <= 1 || Sim->IsTutorial) return true;
  return ForEveryFaction(*this, *Sim, "CheckMerchandisesConversion", "THost.CheckMerchandisesConversion",
                         [](TFaction& faction) {
                           TDoubleList converted;
                           faction.ConvertMerchandises(converted, true, true);
                         });
}

bool THost::CheckMerchandisesWastage() {
  if (rulEconomyMode <= 1 || Sim->IsTutorial) return true;
  // Measured on the stock the turn began with, taken from the current one,
  // and without the wastage lines.
  return ForEveryFaction(*this, *Sim, "CheckMerchandisesWastage", "THost.CheckMerchandisesWastage", [](TFaction& faction) {
    TDoubleList wasted;
    faction.CalcMerchandisesWastage(wasted, true, false, false, true);
  });
}

}  // namespace tolk
