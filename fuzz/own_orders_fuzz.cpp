// Fuzz target of loading a turn file with the player's own orders of the turn beside it: a faction's turn file and arbitrary bytes as its orders file, loaded as the player loads them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_utils.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "core/strings.h"
#include "core/uids.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/force_index.h"
#include "game/game_sim.h"
#include "game/zip_files.h"
#include "settings/settings.h"

#include "fuzz_game.h"
#include "fuzz_support.h"
#include "fuzz_world.h"

namespace {

using namespace tolk;
using Lines = std::vector<std::string>;
using fuzzing::Check;

const fuzzing::ScratchFolder& Folder() {
  static const fuzzing::ScratchFolder folder("own-orders");
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::InstallQuietServices();
  ResetSettingsToDefaults();
  fuzzing::BuildWorldTables();
  const fuzzing::ScratchFolder& scratch = Folder();
  scratch.Empty("Weathers");
  scratch.Write("Weathers/Patterns.ini", "0|January|Plain|Mud|60\r\n");
  GameDataFolder = scratch.Game("");
  WeathersFolder = scratch.Game("Weathers");
  CreateGameSim();
  // The game reads its unit definitions from a folder when it is made: ours
  // go in their place.
  fuzzing::BuildForceTables();
  return 0;
}

// The input: the player faction's block, a line "~~~~", and the player's
// orders file of the turn. The block becomes a turn file of that faction;
// loading it reads the orders back into the player faction, which stays the
// faction of the turn file whatever the orders hold.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto [factionPart, ordersPart] = fuzzing::CutAt(bytes, "\n~~~~\n");
  const fuzzing::InputScope scope;
  TGameSim& game = *GameSim();
  fuzzing::EmptyGame(game);

  Lines block = SplitTextLines(factionPart);
  fuzzing::BlankClearPassword(block, 0, "NULL");
  game.CurrentTurn = GetBlockTurn(block);
  TFaction* player = game.Factions->ReadFaction(block, TFactionBlockContext{});
  if (!player) {
    fuzzing::EmptyGame(game);
    return 0;
  }
  const int32_t playerUID = player->UID;
  game.PlayerFaction = player;
  game.DataType = DataTypeTurn;
  Lines turnFile;
  const std::string turnPath = Folder().Game("Game." + ExtTurn);
  if (!game.Serialize(turnFile, player) || !SaveGameFileLines(turnPath, turnFile, false)) {
    fuzzing::EmptyGame(game);
    return 0;
  }
  fuzzing::EmptyGame(game);

  Lines orders = SplitTextLines(ordersPart);
  fuzzing::BlankClearPassword(orders, 0, "NULL");
  if (!SaveGameFileLines(Folder().Game("Game." + ExtOrders), orders, false)) return 0;
  if (game.OnLoadGame_FilePicked(turnPath)) {
    Check(game.PlayerFaction != nullptr);
    if (game.PlayerFaction->UID != playerUID) {
      std::fprintf(stderr, "the orders made another faction the player's: %d instead of %d\n",
                   game.PlayerFaction->UID, playerUID);
      std::abort();
    }
    Lines written;
    Check(game.Serialize(written, game.PlayerFaction));
  }
  fuzzing::EmptyGame(game);
  return 0;
}
