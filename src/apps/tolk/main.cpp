// The game program: command line, start-up of the core services, and the window-less turn host.
#include <string>
#include <vector>

#include "core/file_parser.h"
#include "core/front_end_constants.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "core/log.h"
#include "core/file_utils.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "platform/files.h"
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

// The game to host is named relative to the Saves folder; every folder and
// file of that name must be one plain component, so that it cannot leave it.
bool IsSafeRelativeGamePath(const std::string& name) {
  if (name.empty()) return false;
  std::string part;
  for (size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || name[i] == '\\' || name[i] == '/') {
      if (!IsSafeFileName(part)) return false;
      part.clear();
    } else {
      part += name[i];
    }
  }
  return true;
}

// The log lines of the window-less host: level 0 on the main channel.
void BgLog(std::initializer_list<LogValue> values) { WriteLog(values, LogReporting, ChannelMain, false, true); }

void BgRule() { BgLog({"BgHosting", std::string(80, '*')}); }

void BgBanner() {
  BgRule();
  BgLog({"BgHosting", std::string(5, '*') + std::string(17, ' ') + "TLK Background Hosting" + std::string(31, ' ') +
                          std::string(5, '*')});
  BgRule();
}

// "host" and a game file: one turn without a window, then the program ends.
// The status is 0 only when the turn was processed and its files written.
int HostOneTurn(const std::string& gameFile) {
  tolk::BackgroundHosting = true;
  StartCoreServices();
  BgBanner();
  WriteLog({"BgHosting", "Data to Host:", gameFile}, LogReporting, ChannelMain, false, true);
  BgRule();
  BgLog({"BgHosting", "Initializing..."});
  LoadHostProgramTables();
  platform::Termination().AtSafePoint();
  BgLog({"BgHosting", "Creating GameSim"});
  TGameSim& sim = CreateGameSim();
  int status = 1;
  const std::string path = SavesFolder + "\\" + gameFile;
  if (!IsSafeRelativeGamePath(gameFile) || !platform::FileExists(path)) {
    BgLog({"BgHosting", "Saved Game does not exists...  Exiting."});
  } else {
    BgRule();
    BgLog({"BgHosting", "Loading Game..."});
    if (sim.OnLoadGame_FilePicked(path)) {
      BgRule();
      BgLog({"BgHosting", "Hosting Process..."});
      sim.OnEndTurn();
      const bool started = sim.Host->Processing;
      do {
        WriteLog({"Host MakeStep"}, LogReporting, ChannelMain, false, true);
        sim.Host->MakeStep();
      } while (sim.Host->Processing);
      if (started && !sim.Host->Aborted && !platform::Termination().TerminationRequested()) status = 0;
      if (!started) WriteLog({"BgHosting", "The turn was not started"}, LogError);
    }
    BgBanner();
  }
  FreeGameSim();
  platform::RunProgramEndSteps();
  return status;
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
  if (args.size() == 2 && SameText(args[0], "host")) return HostOneTurn(args[1]);
  return RunGame();
}
