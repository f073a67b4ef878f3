// The game program: command line, start-up of the core services, and the window-less turn host.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/file_parser.h"
#include "core/front_end_constants.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "core/file_utils.h"
#include "core/strings.h"
#include "game/game_sim.h"
#include "hosting/game_folders.h"
#include "hosting/host.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/small_blocks.h"
#include "platform/system_info.h"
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

// Why the window-less host ended without a turn, on standard error: the log
// says more, but a host run by a script is read by its console.
void TellFailure(const std::string& reason) {
  const std::string line = "tolk host: " + platform::Cp1252ToUtf8(reason) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

// Each CR and LF of a text becomes a blank; the characters between them are
// passed over in the system's fast search.
void BlankLineEnds(std::string& text) {
  char* const end = text.data() + text.size();
  for (const char mark : {'\r', '\n'}) {
    char* at = text.data();
    while ((at = static_cast<char*>(std::memchr(at, mark, static_cast<size_t>(end - at)))) != nullptr) *at++ = ' ';
  }
}

// Nobody can answer a question without a window: it is not put to the
// console, only logged with the answer taken. The line is added without the
// logger's own checks, which may be what asked.
void LogUnaskedQuestion(const std::string& text, platform::DialogResult answer) {
  // The values after the source are joined by blanks, as the line joins its
  // values: the line's text is built once, in one value that is given to the
  // line, not in four copied into it.
  constexpr std::string_view Asked = "Question not asked: ";
  constexpr std::string_view Answered = " Answered: ";
  const std::string_view name = platform::HeadlessDialogs::AnswerName(answer);
  std::string values;
  values.reserve(Asked.size() + text.size() + Answered.size() + name.size());
  values.append(Asked).append(text);
  // One log line, whatever line ends the question holds.
  BlankLineEnds(values);
  values.append(Answered).append(name);
  AddLogLine({"BgHosting", std::move(values)}, LogWarning, ChannelMain, false, true);
}

// "host" and a game file: one turn without a window, then the program ends.
// The status is 0 only when the turn was processed and its files written.
int HostOneTurn(const std::string& gameFile) {
  tolk::BackgroundHosting = true;
  platform::HeadlessDialogs dialogs(true, LogUnaskedQuestion);
  platform::SetDialogService(&dialogs);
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
  // The game folder is held from before the turn file is read until the
  // program ends: a second host on it is refused at once.
  THostingHold hold;
  if (!IsSafeRelativeGamePath(gameFile) || !platform::FileExists(path)) {
    BgLog({"BgHosting", "Saved Game does not exists...  Exiting."});
    TellFailure("Saved Game does not exists: " + path);
  } else if (!hold.Take(path)) {
    TellFailure(hold.Refusal());
  } else {
    BgRule();
    BgLog({"BgHosting", "Loading Game..."});
    if (!sim.OnLoadGame_FilePicked(path)) {
      TellFailure("The game could not be loaded: " + path);
    } else {
      BgRule();
      BgLog({"BgHosting", "Hosting Process..."});
      sim.OnEndTurn();
      const bool started = sim.Host->Processing;
      do {
        WriteLog({"Host MakeStep"}, LogReporting, ChannelMain, false, true);
        sim.Host->MakeStep();
      } while (sim.Host->Processing);
      const bool ended = started && !sim.Host->Aborted;
      if (ended && !platform::Termination().TerminationRequested()) status = 0;
      if (!started && !sim.Host->Aborted) {
        WriteLog({"BgHosting", "The turn was not started"}, LogError);
        TellFailure("The turn was not started: the orders of every human faction are needed (see the log)");
      } else if (sim.Host->Aborted) {
        TellFailure("Hosting aborted while performing " + sim.Host->AbortLabel + " (see the log)");
      } else if (status != 0) {
        TellFailure("Hosting ended on a critical error (see the log)");
      }
    }
    BgBanner();
  }
  FreeGameSim();
  platform::RunProgramEndSteps();
  platform::SetDialogService(nullptr);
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
  if (args.size() == 2 && SameText(args[0], "host")) {
    platform::FreeSmallBlocksAtOnce();
    platform::KeepBlocksInLargeHeap();
    platform::UseSmallBlockHeapOnThisThread();
    return HostOneTurn(args[1]);
  }
  return RunGame();
}
