// A generated large game for the benchmarks: a scenario of many factions and stacks on the mod's map, made from a seed.
#pragma once
#include <cstdint>
#include <string>

#include "core/save_blocks.h"

namespace tolk::large_game {

struct TLargeGameOptions {
  uint32_t Seed = 1;
  // At most the number of faction definitions of the mod; each definition
  // in UID order becomes one faction.
  int32_t Factions = 20;
  int32_t Stacks = 10000;
  // The share of stacks, in percent, that start the game walking a route.
  int32_t MovingPercent = 25;
  // The scenario file name (without ".scn") and the game folder's name.
  std::string Name = "Large";
  // The folder of the demo scenario's pieces; empty: ScensFolder\Demo.
  std::string TemplateFolder;
};

// Builds the scenario from the program tables already loaded (the map, the
// faction definitions), the demo scenario's pieces in ScensFolder\Demo and
// the demo scenario file beside them, which serve as the templates of the
// faction and region blocks (the pieces) and of the stacks (the file).
// The land regions are shared out between the factions in contiguous
// realms, the stacks spread over their regions. The result depends only on
// the options and the mod's files. False, with the reason, when the mod
// lacks what it needs.
bool MakeLargeScenario(const TLargeGameOptions& options, TextLines& scenario, std::string& error);

// Writes ScensFolder\<Name>.scn from MakeLargeScenario, then starts a new
// game of it for the first faction through the new-game commands, which
// write the game folder SavesFolder\<Name> with its host and turn files.
bool WriteLargeGame(const TLargeGameOptions& options, std::string& error);

}  // namespace tolk::large_game
