// The script action that brings a faction of the definitions into the running game by its tag.
#include <cstdint>
#include <string>

#include "core/fields.h"
#include "factions/factions.h"
#include "game/game_sim.h"
#include "script/script_engine.h"

namespace tolk {

int32_t TScriptEngine::CreateFaction(const TScriptParams& params) {
  if (params.size() != 1) {
    ReportLine({"=> CreateFaction command, erroneous number of params", IntToText(static_cast<int64_t>(params.size()))});
    return 1;
  }
  const std::string& tag = params[0];
  // A script may create its faction unconditionally on every run: the faction already there is only a warning.
  const TFactions* factions = Owner && Owner->Factions ? Owner->Factions : &GameFactions();
  if (factions->GetFactionByFactionTag(tag, false)) {
    ReportLine({"[WARNING] CreateFaction command, this faction already exists, exiting silently", tag});
    return 0;
  }
  if (!AddFactionByTag(tag)) {
    ReportLine({"=> CreateFaction command, parameter", tag,
                "is not a known Faction Tag or the Faction tag was already existing."});
    return 1;
  }
  ReportLine({"Faction", tag, "created."});
  return 0;
}

}  // namespace tolk
