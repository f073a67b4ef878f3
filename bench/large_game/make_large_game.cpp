// The large-game maker: started from a program folder beside the mod (as "tolk host" is), it writes the generated scenario and its new game.
//   tolk_make_large_game [--seed N] [--factions N] [--stacks N] [--moving PERCENT] [--name NAME]
// The mod's map and faction definitions must already be the large ones
// (scripts/make_large_game.py writes them and runs this program).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/file_parser.h"
#include "core/file_utils.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "game/game_sim.h"
#include "large_game/large_game.h"
#include "platform/files.h"
#include "platform/termination.h"
#include "settings/startup_configuration.h"
#include "shell/program_tables.h"

namespace {

using namespace tolk;

bool ReadNumber(const char* text, long low, long high, long& value) {
  char* end = nullptr;
  value = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && value >= low && value <= high;
}

int Usage() {
  std::fprintf(stderr,
               "usage: tolk_make_large_game [--seed N] [--factions N] [--stacks N] [--moving PERCENT] [--name NAME]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  large_game::TLargeGameOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (i + 1 >= argc) return Usage();
    const char* value = argv[++i];
    long number = 0;
    if (arg == "--seed" && ReadNumber(value, 0, 0xFFFFFFFFL, number))
      options.Seed = static_cast<uint32_t>(number);
    else if (arg == "--factions" && ReadNumber(value, 1, 1000, number))
      options.Factions = static_cast<int32_t>(number);
    else if (arg == "--stacks" && ReadNumber(value, 0, 1000000, number))
      options.Stacks = static_cast<int32_t>(number);
    else if (arg == "--moving" && ReadNumber(value, 0, 100, number))
      options.MovingPercent = static_cast<int32_t>(number);
    else if (arg == "--name" && IsSafeFileName(value))
      options.Name = value;
    else
      return Usage();
  }

  // The start-up of the window-less host: its folders, logs, settings and tables.
  BackgroundHosting = true;
  BuildGlobalPaths();
  OpenLogChannels();
  platform::AddProgramEndStep(CloseLogChannels);
  TFileParser::Init();
  StartupConfiguration();
  LoadHostProgramTables();

  std::string error;
  const bool written = large_game::WriteLargeGame(options, error);
  FreeGameSim();
  platform::RunProgramEndSteps();
  if (!written) {
    std::fprintf(stderr, "tolk_make_large_game: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s\\%s\\%s~*.trn\n", SavesFolder.c_str(), options.Name.c_str(), options.Name.c_str());
  return 0;
}
