// Fuzz target of the orders file reader: arbitrary bytes taken as a faction's orders file; whatever they hold, the copy read is the faction's own and the game faction is left as it was.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/fields.h"
#include "core/log.h"
#include "core/not_built.h"
#include "core/save_blocks.h"
#include "core/strings.h"
#include "core/uids.h"
#include "definitions/factions.h"
#include "definitions/structures.h"
#include "definitions/terrains.h"
#include "factions/factions.h"
#include "forces/force_index.h"
#include "game/zip_files.h"
#include "hosting/order_intake.h"
#include "map/region_table.h"
#include "platform/dialogs.h"
#include "platform/termination.h"
#include "settings/settings.h"

#include "fuzz_support.h"
#include "fuzz_world.h"

namespace {

using namespace tolk;
using Lines = std::vector<std::string>;

using fuzzing::Shown;

std::string Join(const Lines& lines) { return fuzzing::ShownLines(lines); }

// The target compares the copy's UID with this one, which ResetGame gives to the game faction.
constexpr int32_t FactionUID = 1000001;
constexpr int32_t CurrentTurn = 1;

// The game faction whose orders are read: made afresh for every input.
TFaction* ResetGame() {
  ResetGameFactions();
  TForceIndex::Reset();
  ResetUIDCounters();
  ResetLogger();
  platform::Termination().AtSafePoint();
  TFactions& game = GameFactions();
  return game.GetFaction(game.AddFaction(TFaction::CreateWithUID(&game, FactionUID)));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Static, because the service is registered by address and has to outlive this function.
  static platform::HeadlessDialogs silent(false);
  platform::SetDialogService(&silent);
  static fuzzing::KeptTermination kept;
  platform::SetTerminationService(&kept);
  ResetSettingsToDefaults();
  fuzzing::BuildWorldTables();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // No mode byte is split off here: the whole input is the file, so an empty one is also tried.
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  TFaction* faction = ResetGame();
  // The state is written out before any orders are read, as the reference for the comparison at
  // the end.
  Lines before;
  faction->Serialize(before, TFactionBlockContext{});
  Lines lines;
  if (!GameFileLinesFromBytes(input, "orders", lines)) {
    ResetGame();
    return 0;
  }
  fuzzing::BlankClearPassword(lines, 0, "NULL");
  TFactionBlockContext context;
  context.CurrentTurn = CurrentTurn;
  {
    // The copy goes into a list of its own, apart from the game's factions. The list ends with
    // this block, so the copy must not be used after it.
    TFactions hosts(nullptr);
    TFaction* copy = ReadOrdersLines(hosts, *faction, lines, CurrentTurn, context);
    // A null copy passes, since orders may be refused. A copy with UID 1000002, or a second
    // faction in the list, aborts.
    if (copy && (copy->UID != FactionUID || hosts.Count() != 1)) {
      std::fprintf(stderr, "orders of another faction were taken\n  input: [%s]\n", Shown(input).c_str());
      std::abort();
    }
  }
  Lines after;
  // Written with a default context like the first time, so that a difference can only come from
  // the faction, not from the context used for reading.
  faction->Serialize(after, TFactionBlockContext{});
  if (after != before) {
    std::fprintf(stderr, "reading orders changed the game faction\n  input: [%s]\n  before: [%s]\n  after: [%s]\n",
                 Shown(input).c_str(), Join(before).c_str(), Join(after).c_str());
    std::abort();
  }
  ResetGame();
  return 0;
}
