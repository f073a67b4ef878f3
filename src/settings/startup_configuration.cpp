// The start-up configuration: random seed, log files, settings, texts and display options.
#include "settings/startup_configuration.h"

#include <algorithm>

#include "core/fields.h"
#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/local_strings.h"
#include "core/log.h"
#include "core/random.h"
#include "core/shared_constants.h"
#include "core/strings.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/system_info.h"
#include "settings/settings.h"
#include "settings/settings_loader.h"

namespace tolk {

// Prepares the program's start: StartupConfiguration seeds the random numbers, names the log
// files, empties the Logs folder, loads settings and localized strings, then works out the display
// options and weather tags into the globals below. The order matters, because ChooseWeatherTags
// reads a setting that LoadSettings must have filled first. The display options are read straight
// from Display.opt, where a missing size falls back to the screen's own and other missing keys
// leave their variable as it is.
int32_t ScreenWidth = 0, ScreenHeight = 0;
bool Windowed = false, Borderless = true, FullScreen = false;
int32_t ScreenFrequency = -1;
bool SoftwareCursor = true;
int32_t DisplayWidth = 0, DisplayHeight = 0;
std::array<std::string, 5> WeatherTagsOpen;
std::array<std::string, 5> WeatherTagsClose;

namespace {

// Indexed by channel number; each name starts with a backslash because it is appended directly to
// LogsFolder.
constexpr const char* ChannelFiles[4] = {"\\!Main log.txt", "\\!HostLog.txt", "\\!BattleLog.txt", "\\!AILog.txt"};
constexpr int32_t LowestFrequency = 75;

const std::array<std::string, 5> AdvancedOpenTags = {"{Fair}", "{Mud}", "{Snow}", "{HarshWeather}",
                                                     "{VHarshWeather}"};
const std::array<std::string, 5> AdvancedCloseTags = {"{/Fair}", "{/Mud}", "{/Snow}", "{/HarshWeather}",
                                                      "{/VHarshWeather}"};

// Only the Logs folder is emptied; its subfolders stay (emptied too).
void EmptyLogsFolder() {
  for (const std::string& file : platform::ListFilesRecursive(LogsFolder, "*.*")) platform::DeleteFileAt(file);
}

// The display keys are read with comments left in the value, as the
// options window writes them.
bool DisplayValue(const std::string& file, const char* key, std::string& value) {
  // A missing key leaves value untouched, so callers use it only after a true result.
  if (!TFileParser::KeyExists(file, key)) return false;
  value = TFileParser::ReadValue(file, key, "", false);
  return true;
}

int32_t ScreenDimension(const std::string& file, const char* key, int32_t screen) {
  std::string value;
  if (!DisplayValue(file, key, value)) return screen;
  // Text that is not a number counts as 0, and 0 means the screen's own size: on a screen 1080
  // high, "0" gives 1080 and "720" gives 720.
  const int32_t number = StrToIntSafe(value, true, 0);
  return number == 0 ? screen : number;
}


}  // namespace

void ChooseWeatherTags() {
  WeatherTagsOpen = AdvancedOpenTags;
  WeatherTagsClose = AdvancedCloseTags;
  // Mud and snow share their tags between both sets, so only codes 0, 3 and 4 are replaced below.
  if (weaAdvancedTerrains) return;
  WeatherTagsOpen[0] = "{Clear}";
  WeatherTagsClose[0] = "{/Clear}";
  WeatherTagsOpen[3] = "{Frozen}";
  WeatherTagsClose[3] = "{/Frozen}";
  WeatherTagsOpen[4] = "{Blizzard}";
  WeatherTagsClose[4] = "{/Blizzard}";
}

void LoadDisplayOptions() {
  const std::string file = SettingsFolder + "\\Display.opt";
  const platform::ScreenSize screen = platform::Display().CurrentScreenSize();
  // Must be set before the ScreenDimension calls, which fall back to these values.
  DisplayHeight = screen.Height;
  DisplayWidth = screen.Width;
  ScreenHeight = ScreenDimension(file, "ScreenHeight", DisplayHeight);
  ScreenWidth = ScreenDimension(file, "ScreenWidth", DisplayWidth);
  std::string value;
  if (DisplayValue(file, "Windowed", value)) Windowed = StrToFlag(value);
  if (DisplayValue(file, "Borderless", value)) Borderless = StrToFlag(value);
  if (DisplayValue(file, "FullScreen", value)) FullScreen = StrToFlag(value);
  if (DisplayValue(file, "ScreenFrequency", value)) {
    // DEFAULT matches in any letter case. Numbers are raised to at least 75: "60" gives 75, "144"
    // stays 144, and unreadable text counts as 0 and gives 75.
    if (UpperCase(value) == "DEFAULT")
      ScreenFrequency = -1;
    else
      ScreenFrequency = std::max(LowestFrequency, StrToIntSafe(value, true, 0));
  }
  if (FullScreen) {
    // The outcome is ignored: a refused mode leaves the display as it was.
    platform::Display().ChangeDisplayMode(ScreenWidth, ScreenHeight, ScreenFrequency);
  } else if (DisplayHeight != ScreenHeight || DisplayWidth != ScreenWidth) {
    // A 1280x720 window on a 1920x1080 screen leaves 1280x720 here; in full-screen mode these keep
    // the size read at the start.
    DisplayHeight = ScreenHeight;
    DisplayWidth = ScreenWidth;
  }
  if (DisplayValue(file, "Cursor", value)) SoftwareCursor = value == "Software";
}

void ResetDisplayOptions() {
  // These repeat the initial values at the top of the file and must change together with them.
  ScreenWidth = ScreenHeight = 0;
  Windowed = false;
  Borderless = true;
  FullScreen = false;
  ScreenFrequency = -1;
  SoftwareCursor = true;
  DisplayWidth = DisplayHeight = 0;
  WeatherTagsOpen = {};
  WeatherTagsClose = {};
}

void StartupConfiguration() {
  Randomize();
  for (int channel = 0; channel < 4; ++channel) RenameLogChannel(channel, LogsFolder + ChannelFiles[channel]);
  // Comes before the first WriteLog here, so that this run's lines are not deleted with the old
  // files.
  EmptyLogsFolder();
  WriteLog({"User:", GetLoginUserName(), "Computer:", GetMachineName()}, LogReporting, ChannelMain, false, false);
  WriteLog({"Loading general settings"});
  LoadSettings(SettingsFolder);
  WriteLog({"Loading Localized Strings"});
  LoadLocalStrings();
  WriteLog({"Loading Display Options"});
  LoadDisplayOptions();
  ChooseWeatherTags();
  WriteLog({"Entering DirectX Initializations"});
}

void ApplyFullDebugMode() {
  // Takes FullDebug as it stands now; a later change of the setting needs another call.
  ErrorBoxLevel = FullDebug ? 1 : 3;
  TerminateOnCritical = !FullDebug;
}

}  // namespace tolk
