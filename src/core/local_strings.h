// Localized strings: the LocalStrings files in the chosen language.
#pragma once

namespace tolk {

// Reads every LocalStrings file of the Settings folder into the text globals.
void LoadLocalStrings();

}  // namespace tolk
