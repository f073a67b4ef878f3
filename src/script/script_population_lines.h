// What the population and social-class keywords share in reading their lines.
#pragma once
#include <cstdint>
#include <string>

#include "script/script_engine.h"

namespace tolk::script_population {

// A number as the population keywords read their values: the whole trimmed
// text an integer. The smallest 32-bit integer is the reader's mark for a
// refused text, so that text itself is refused too.
bool ReadPopNumber(const std::string& text, int32_t& value);
// The number of pieces, as the count errors name it.
std::string PopCountText(const TScriptParams& params);
// The current region of a keyword that changes one: none is an error (1); a
// sea region is only told, as the change does nothing there.
int32_t CheckPopRegion(TScriptEngine& engine, const std::string& key);

}  // namespace tolk::script_population
