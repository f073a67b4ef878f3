// What the fuzz targets that load whole games share: the game root made
// empty between inputs.
#pragma once
#include <memory>
#include <string>

#include "core/uids.h"
#include "forces/force_index.h"
#include "game/game_sim.h"
#include "map/region_common.h"

namespace tolk::fuzzing {

// The game as empty as when it was made, for the next input. Flush drops
// the factions but keeps the region summaries a loaded file gave (with the
// room their lists grew to) and the game file's name: the next input's
// files would then be written with the regions of the one before, and an
// input that ends holding more memory than the one before it left is run a
// second time by libFuzzer, with a scan of the whole heap for leaks (one
// input in seven of the own-orders corpus). Fresh summaries cost the same
// few allocations after every input.
inline void EmptyGame(TGameSim& game) {
  game.Flush();
  game.RegionCmns = std::make_unique<TRegionCmns>(&game, game.Factions);
  std::string().swap(game.GameFile);
  TForceIndex::Reset();
  ResetUIDCounters();
}

}  // namespace tolk::fuzzing
