// Packed 32-bit colours: packing, unpacking, their "R|G|B|A" text form, and alpha capping.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tolk {

// The system's colour form: red in the low byte, then green, blue, and alpha
// in the high byte.
using TColour = uint32_t;

// Each component is taken as its low 8 bits.
TColour PackColor(int32_t r, int32_t g, int32_t b, int32_t a);
// The display form: blue in the low byte, then green, red and alpha.
TColour PackDisplayColor(int32_t r, int32_t g, int32_t b, int32_t a);
// The four bytes of a colour in the system's form, red from the low byte.
void UnpackColor(TColour col, uint8_t& r, uint8_t& g, uint8_t& b, uint8_t& a);
// Fields 1 to 4 at '|' (word mode); a missing field or one that is not an
// integer counts 0; each is cut to its low 8 bits.
TColour StrToColor(std::string_view s);
// The four bytes in decimal joined by '|', no trailing separator.
std::string ColorToStr(TColour col);
bool SameColor(TColour c1, TColour c2);
// The colour with its alpha lowered to maxAlpha when maxAlpha is below it;
// a negative maxAlpha counts as 0.
TColour CapAlpha(TColour col, int32_t maxAlpha);

}  // namespace tolk
