// Fuzz target of the file picker's probes of game files: arbitrary bytes as a game file, plain or zipped, probed without being loaded.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/strings.h"
#include "game/game_file_probes.h"
#include "game/zip_files.h"
#include "settings/settings.h"

#include "fuzz_support.h"

namespace {

using namespace tolk;
using fuzzing::Check;

const fuzzing::ScratchFolder& Folder() {
  static const fuzzing::ScratchFolder folder("probes");
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::InstallQuietServices();
  ResetSettingsToDefaults();
  Folder();
  return 0;
}

// The first byte tells whether the rest is written as it is or as the lines
// of a zipped game file; then the three probes of the picker run on it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const fuzzing::InputScope scope;
  const fuzzing::ScratchFolder& scratch = Folder();
  const std::string path = scratch.Game("Game.hst");
  if ((data[0] & 1) != 0) {
    if (!SaveGameFileLines(path, SplitTextLines(bytes), true)) return 0;
  } else {
    scratch.Write("Game.hst", bytes);
  }
  const bool valid = IsValidGameFile(path);
  // Fewer than 100 lines is never a game file.
  if (valid && (data[0] & 1) == 0) {
    TextLines lines;
    Check(LoadGameFileLines(path, lines) && lines.size() > 100);
  }
  IsAiFile(path);
  TScenInfos infos;
  ReadScenInfos(path, infos);
  scratch.Remove("Game.hst");
  return 0;
}
