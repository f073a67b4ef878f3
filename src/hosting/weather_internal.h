// Helpers the weather model's files share: reading the numbers and the value fields of the Weathers files.
#pragma once
#include <cstdint>
#include <string_view>

namespace tolk::weather_detail {

// A trimmed text of decimal digits with an optional leading "-" that fits in
// 32 bits; false for anything else (a "$" alias left unresolved included).
bool ReadDecimal(std::string_view text, int32_t& value);

// The weather code and the weight of a pattern's value ("Snow|20"); the
// weight is 0 when it is not a number.
struct TPatternValue {
  int32_t code = 0;
  int32_t weight = 0;
};
TPatternValue SplitPatternValue(std::string_view value);

}  // namespace tolk::weather_detail
