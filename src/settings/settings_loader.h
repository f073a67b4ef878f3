// The settings loader: every option file of the Settings folder into the program-wide settings.
#pragma once
#include <string>
#include <string_view>

namespace tolk {

struct SettingDef;

// Reads every option file (extension opt) of the folder and its subfolders
// into the settings, in the listing's order: a folder's entries sorted by name
// without regard to case, a subfolder's files where the subfolder comes. A key
// found in several files ends with the value of the file listed last; within
// one file, the first line holding the key wins.
void LoadSettings(const std::string& settingsFolder);

// Converts a value text by the setting's kind and stores it in its variable.
// False, with the variable unchanged, when the setting only takes values in
// a range and the text gives none inside it.
bool StoreSetting(const SettingDef& setting, std::string_view value);

}  // namespace tolk
