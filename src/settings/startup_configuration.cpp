// The start-up configuration: random seed, log files, settings, texts and display options.
#include "settings/startup_configuration.h"

#include "core/global_paths.h"
#include "core/local_strings.h"
#include "core/log.h"
#include "core/not_built.h"
#include "core/random.h"
#include "platform/files.h"
#include "platform/system_info.h"
#include "settings/settings.h"
#include "settings/settings_loader.h"

namespace tolk {

namespace {

constexpr const char* ChannelFiles[4] = {"\\!Main log.txt", "\\!HostLog.txt", "\\!BattleLog.txt", "\\!AILog.txt"};

// Only the Logs folder is emptied; its subfolders stay (emptied too).
void EmptyLogsFolder() {
  for (const std::string& file : platform::ListFilesRecursive(LogsFolder, "*.*")) platform::DeleteFileAt(file);
}

}  // namespace

void StartupConfiguration() {
  Randomize();
  for (int channel = 0; channel < 4; ++channel) RenameLogChannel(channel, LogsFolder + ChannelFiles[channel]);
  EmptyLogsFolder();
  WriteLog({"User:", platform::UserName(), "Computer:", platform::ComputerName()}, LogReporting, ChannelMain,
           false, false);
  WriteLog({"Loading general settings"});
  LoadSettings(SettingsFolder);
  WriteLog({"Loading Localized Strings"});
  LoadLocalStrings();
  WriteLog({"Loading Display Options"});
  TOLK_NOT_BUILT("StartupConfiguration.DisplayOptions");
  WriteLog({"Entering DirectX Initializations"});
}

void ApplyFullDebugMode() {
  ErrorBoxLevel = FullDebug ? 1 : 3;
  TerminateOnCritical = !FullDebug;
}

}  // namespace tolk
