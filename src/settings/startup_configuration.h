// The start-up configuration: random seed, log files, settings, texts and display options.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace tolk {

// Display options, read from "Display.opt" of the Settings folder.
extern int32_t ScreenWidth, ScreenHeight;
extern bool Windowed, Borderless, FullScreen;
extern int32_t ScreenFrequency;  // -1: the display's own
extern bool SoftwareCursor;
// The screen's size at start, then the window's when the program runs in one.
extern int32_t DisplayWidth, DisplayHeight;

// The tags of the weather records of the terrain files, by weather code
// (0 fair, 1 mud, 2 snow, 3 frozen, 4 blizzard).
extern std::array<std::string, 5> WeatherTagsOpen;
extern std::array<std::string, 5> WeatherTagsClose;

// Runs once per run, after the global paths exist and the aliases are read.
void StartupConfiguration();
// Chooses the weather tags from the weaAdvancedTerrains setting (a step of the configuration).
void ChooseWeatherTags();
// Reads the display options of "Display.opt" (a step of the configuration).
void LoadDisplayOptions();
// The display options and weather tags back to their start values (tests).
void ResetDisplayOptions();

// The logger's full-debug behaviour, from the "FullDebug" setting: message
// boxes for errors and no end on a critical line in full-debug mode.
void ApplyFullDebugMode();

}  // namespace tolk
