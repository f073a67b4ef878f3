// Fuzz target of the replay reader: arbitrary bytes as a replay file, plain or zipped, loaded, and what loads written and read again the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/replay.h"
#include "platform/termination.h"
#include "settings/settings.h"

#include "fuzz_support.h"
#include "fuzz_world.h"

namespace {

using namespace tolk;
using fuzzing::Check;

const fuzzing::ScratchFolder& Folder() {
  static const fuzzing::ScratchFolder folder("replays");
  return folder;
}

[[noreturn]] void Fail(const char* what, const std::string& first, const std::string& second) {
  std::fprintf(stderr, "%s\n  first:  %zu bytes\n  second: %zu bytes\n", what, first.size(), second.size());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::InstallQuietServices();
  ResetSettingsToDefaults();
  fuzzing::BuildWorldTables();
  Folder();
  return 0;
}

// The first byte tells whether the rest is read from memory as a replay's
// bytes, or written as a file and loaded (then an archive is taken out of
// it). Whatever the bytes, the load never asks the program to end; a replay
// that loads writes bytes that load again and write the same.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  fuzzing::StartInput();
  TReplay replay(nullptr);
  bool loaded = false;
  if ((data[0] & 1) != 0) {
    const fuzzing::ScratchFolder& scratch = Folder();
    scratch.Write("Replay_ARD.rpl", bytes);
    loaded = replay.Load(scratch.Game("Replay_ARD.rpl"));
    scratch.Remove("Replay_ARD.rpl");
  } else {
    loaded = replay.LoadFromBytes(bytes, "fuzz");
  }
  Check(!platform::Termination().TerminationRequested());
  ResetRecordedReplays();
  if (!loaded) return 0;
  const std::string first = replay.SaveToBytes();
  TReplay again(nullptr);
  if (!again.LoadFromBytes(first, "again")) Fail("a written replay does not load again", first, first);
  const std::string second = again.SaveToBytes();
  if (first != second) Fail("the replay's second round trip differs", first, second);
  return 0;
}
