// The settings loader: every option file of the Settings folder into the program-wide settings.
#pragma once
#include <string>

namespace tolk {

void LoadSettings(const std::string& settingsFolder);

}  // namespace tolk
