// Fuzz target of the faction block reader: arbitrary lines read into the game's faction list, and a stable second round trip.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/log.h"
#include "core/not_built.h"
#include "core/save_blocks.h"
#include "core/strings.h"
#include "core/uids.h"
#include "definitions/factions.h"
#include "factions/factions.h"
#include "forces/force_index.h"
#include "platform/dialogs.h"
#include "platform/termination.h"
#include "settings/settings.h"

#include "fuzz_support.h"

namespace {

using namespace tolk;
using Lines = std::vector<std::string>;

// Printable: control and non-ASCII bytes, and the backslash, as \xNN.
std::string Shown(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) {
    const auto code = static_cast<unsigned char>(c);
    if (code >= 32 && code < 127 && c != '\\') {
      text += c;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", code);
      text += escaped;
    }
  }
  return text;
}

std::string Join(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text += Shown(line) + "\\n";
  return text;
}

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
  // Two definitions, so that tags, names and kinds are found.
  FactionDefs = std::make_unique<TFactionDefs>();
  for (const char* tag : {"ARD", "VOL"}) {
    TFactionDefStruc rec;
    rec.UID = FactionDefs->Count();
    rec.FactionTag = tag;
    rec.Name = std::string("Nation ") + tag;
    FactionDefs->Add(std::make_unique<TFactionDef>(rec));
  }
  return 0;
}

// Whatever the input, what the writer made of it must read back to the same
// lines: write(read(write(read(x)))) == write(read(x)).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const Lines lines = SplitTextLines(input);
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
