// Localized strings: the LocalStrings files in the chosen language.
#include "core/local_strings.h"

#include "core/not_built.h"

namespace tolk {

void LoadLocalStrings() { TOLK_NOT_BUILT("LoadLocalStrings"); }

}  // namespace tolk
