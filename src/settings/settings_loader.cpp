// The settings loader: every option file of the Settings folder into the program-wide settings.
#include "settings/settings_loader.h"

#include "core/not_built.h"

namespace tolk {

void LoadSettings(const std::string&) { TOLK_NOT_BUILT("LoadSettings"); }

}  // namespace tolk
