// The game program: command line, start-up of the core services, and the window-less turn host.
#include <string>
#include <vector>

#include "core/file_parser.h"
#include "core/front_end_constants.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "core/not_built.h"
#include "core/strings.h"
#include "platform/termination.h"
#include "platform/text_encoding.h"
#include "settings/startup_configuration.h"
#include "shell/program_tables.h"

namespace {

using namespace tolk;

// The start-up steps shared by the game and the window-less host, up to the
// configuration routine.
void StartCoreServices() {
  BuildGlobalPaths();
  InitProfiler();
  OpenLogChannels();
  platform::AddProgramEndStep(CloseLogChannels);
  platform::Termination().AtSafePoint();
  TFileParser::Init();
  StartupConfiguration();
  platform::Termination().AtSafePoint();
}

// "host" and a game file: one turn without a window, then the program ends.
int BackgroundHosting(const std::string& gameFile) {
  StartCoreServices();
  LoadHostProgramTables();
  platform::Termination().AtSafePoint();
  WriteLog({"TMain.BackgroundHosting", "Game file:", gameFile});
  TOLK_NOT_BUILT("TMain.BackgroundHosting");
  platform::RunProgramEndSteps();
  // No turn was processed: that must not look like success to whoever started us.
  return 1;
}

int RunGame() {
  StartCoreServices();
  ApplyFullDebugMode();
  platform::Termination().AtSafePoint();
  LoadProgramTables();
  platform::Termination().AtSafePoint();
  WriteLog({"TMain.Create", "Start-up done"});
  platform::RunProgramEndSteps();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The interface colours and fonts take their start values before anything reads them.
  InitFrontEndConstants();
  for (int i = 1; i < argc; ++i) CommandLineArgs.push_back(platform::Utf8ToCp1252(argv[i]));
  const auto& args = CommandLineArgs;
  if (args.size() == 2 && SameText(args[0], "modpath")) {
    ModFolder = ModFolderFromModPath(args[1]);
    // A refused folder name falls back to the default mod, not to the other rules.
    if (ModFolder.empty()) ModFolder = "Tolk\\";
  }
  if (args.size() >= 2 && SameText(args[0], "host")) return BackgroundHosting(args[1]);
  return RunGame();
}
