// Program-wide settings read from the option files, at their start values.
#include "settings/settings.h"

namespace tolk {

bool FullDebug = false;
int32_t YearFirstTurn = 0;
int32_t Language = 0;
int32_t MultipleAliasCheck = 0;
std::string GameAcronym;
std::string GameVersion;

}  // namespace tolk
