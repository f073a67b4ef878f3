// Conversions between the game's Windows-1252 text and UTF-8.
#pragma once
#include <string>
#include <string_view>

namespace tolk::platform {

// For drawing and printing: every Windows-1252 byte becomes its UTF-8 form.
std::string Cp1252ToUtf8(std::string_view text);
// The same, appended to `out` (a text kept from one call to the next costs no allocation).
void AppendCp1252AsUtf8(std::string& out, std::string_view text);
// For names that come from the system: characters without a Windows-1252 form become '?'.
std::string Utf8ToCp1252(std::string_view text);

}  // namespace tolk::platform
