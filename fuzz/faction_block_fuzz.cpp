// Fuzz target of the faction block reader: arbitrary lines read into the game's faction list, and a stable second round trip.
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

// A fresh game for every input: no faction, no stack, UIDs from the start.
void ResetGame() {
  ResetGameFactions();
  TForceIndex::Reset();
  ResetUIDCounters();
  ResetLogger();
  platform::Termination().AtSafePoint();
}

// Reads the lines into a fresh game list and writes the faction back; false
// when the block was not read.
bool ReadAndWrite(const Lines& lines, Lines& written) {
  ResetGame();
  TFaction* faction = GameFactions().ReadFaction(lines, TFactionBlockContext{});
  if (!faction) return false;
  return faction->Serialize(written, TFactionBlockContext{});
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static platform::HeadlessDialogs silent(false);
  platform::SetDialogService(&silent);
  static fuzzing::KeptTermination kept;
  platform::SetTerminationService(&kept);
  ResetSettingsToDefaults();
  fuzzing::BuildWorldTables();
  return 0;
}

// Whatever the input, what the writer made of it must read back to the same
// lines: write(read(write(read(x)))) == write(read(x)). The first byte tells
// whether the block's own tags are put around the lines, so that the fuzzer
// spends its time inside the block.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  Lines lines = SplitTextLines(input);
  if ((data[0] & 1) != 0) {
    lines.insert(lines.begin(), "{Faction}");
    lines.push_back("{/Faction}");
  }
  fuzzing::BlankClearPassword(lines, 0, "NULL");
  Lines first;
  if (ReadAndWrite(lines, first)) {
    Lines second;
    if (!ReadAndWrite(first, second)) {
      std::fprintf(stderr, "the written block does not read back\n  input: [%s]\n  first: [%s]\n",
                   Shown(input).c_str(), Join(first).c_str());
      std::abort();
    }
    if (first != second) {
      std::fprintf(stderr, "second round trip differs\n  input:  [%s]\n  first:  [%s]\n  second: [%s]\n",
                   Shown(input).c_str(), Join(first).c_str(), Join(second).c_str());
      std::abort();
    }
  }
  ResetGame();
  return 0;
}
