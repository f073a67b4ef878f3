// Fuzz target of order intake: a faction of the game and an orders file for it, read by path and merged by the four intake steps; another faction is never changed.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/global_paths.h"
#include "core/log.h"
#include "core/strings.h"
#include "core/uids.h"
#include "factions/factions.h"
#include "factions/faction.h"
#include "forces/force_index.h"
#include "game/game_sim.h"
#include "game/zip_files.h"
#include "hosting/game_folders.h"
#include "hosting/order_intake.h"
#include "hosting/weather.h"
#include "settings/settings.h"

#include "fuzz_support.h"
#include "fuzz_world.h"

namespace {

using namespace tolk;
using Lines = std::vector<std::string>;
using fuzzing::Check;

constexpr int32_t OtherFactionUID = 1999999;

const fuzzing::ScratchFolder& Folder() {
  static const fuzzing::ScratchFolder folder("order-intake");
  return folder;
}

// The faction's lines as a block of the game writes them.
Lines Written(TFaction& faction) {
  Lines lines;
  TFactionBlockContext context;
  context.CurrentTurn = GameSim()->CurrentTurn;
  faction.Serialize(lines, context);
  return lines;
}

// Nothing of the previous input left: no faction, no stack, UIDs from the start.
void ClearGame(TGameSim& game) {
  game.Flush();
  TForceIndex::Reset();
  ResetUIDCounters();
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
  GameSim()->DataType = DataTypeHost;
  return 0;
}

// The input: a first byte (bit 0: the orders file is zipped), the game's
// faction block, a line "~~~~", and the orders file for that faction. The
// game also holds a faction of its own that no orders name: whatever the
// orders, it comes out of the intake as it went in.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const auto [gamePart, ordersPart] = fuzzing::CutAt(bytes, "\n~~~~\n");
  const fuzzing::InputScope scope;
  TGameSim& game = *GameSim();
  ClearGame(game);

  Lines gameLines = SplitTextLines(gamePart);
  fuzzing::BlankClearPassword(gameLines, 0, "NULL");
  game.CurrentTurn = GetBlockTurn(gameLines);
  TFaction* faction = game.Factions->ReadFaction(gameLines, TFactionBlockContext{});
  if (!faction || faction->UID == OtherFactionUID) {
    ClearGame(game);
    return 0;
  }
  TFaction* other = game.Factions->GetFaction(
      game.Factions->AddFaction(TFaction::CreateWithUID(game.Factions, OtherFactionUID)));
  const Lines otherBefore = Written(*other);

  Lines orders = SplitTextLines(ordersPart);
  fuzzing::BlankClearPassword(orders, 0, "NULL");
  const std::string path = Folder().Game(OrderFileName("Fuzz.hst", faction->GetFactionFileID()));
  if (!SaveGameFileLines(path, orders, (data[0] & 1) != 0)) {
    ClearGame(game);
    return 0;
  }
  {
    TFactions hosts(&game);
    // The faction's own state stands in when the file cannot be taken, so
    // there is always a host-side faction, and it is the faction's own.
    TFaction* host = ReadFactionOrders(game, hosts, *faction, path);
    Check(host != nullptr && host->UID == faction->UID && hosts.Count() == 1);
    TOrderIntake intake(game, hosts, LogWarning);
    Check(intake.CheckStructures());
    Check(intake.CheckRegions());
    Check(intake.CheckGroups());
    Check(intake.CheckUnits());
  }
  other = game.Factions->GetFactionByUID(OtherFactionUID, false);
  Check(other != nullptr);
  const Lines otherAfter = Written(*other);
  if (otherAfter != otherBefore) {
    std::fprintf(stderr, "the orders of one faction changed another\n  before: [%s]\n  after: [%s]\n",
                 fuzzing::ShownLines(otherBefore).c_str(), fuzzing::ShownLines(otherAfter).c_str());
    std::abort();
  }
  Written(*faction);
  Folder().Remove(OrderFileName("Fuzz.hst", faction->GetFactionFileID()));
  ClearGame(game);
  return 0;
}
