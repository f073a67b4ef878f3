// Packed 32-bit colours: packing, unpacking, their "R|G|B|A" text form, and alpha capping.
#include "core/colours.h"

#include "core/fields.h"

namespace tolk {

namespace {
uint32_t LowByte(int32_t v) { return static_cast<uint32_t>(v) & 0xFFu; }
uint8_t ByteAt(TColour col, int shift) { return static_cast<uint8_t>((col >> shift) & 0xFFu); }
}  // namespace

TColour PackColor(int32_t r, int32_t g, int32_t b, int32_t a) {
  return LowByte(r) | (LowByte(g) << 8) | (LowByte(b) << 16) | (LowByte(a) << 24);
}

TColour PackDisplayColor(int32_t r, int32_t g, int32_t b, int32_t a) {
  return LowByte(b) | (LowByte(g) << 8) | (LowByte(r) << 16) | (LowByte(a) << 24);
}

void UnpackColor(TColour col, uint8_t& r, uint8_t& g, uint8_t& b, uint8_t& a) {
  r = ByteAt(col, 0);
  g = ByteAt(col, 8);
  b = ByteAt(col, 16);
  a = ByteAt(col, 24);
}

TColour StrToColor(std::string_view s) {
  return PackColor(GetIntField(s, 1, '|', true, 0), GetIntField(s, 2, '|', true, 0), GetIntField(s, 3, '|', true, 0),
                   GetIntField(s, 4, '|', true, 0));
}

std::string ColorToStr(TColour col) {
  return std::to_string(ByteAt(col, 0)) + "|" + std::to_string(ByteAt(col, 8)) + "|" +
         std::to_string(ByteAt(col, 16)) + "|" + std::to_string(ByteAt(col, 24));
}

bool SameColor(TColour c1, TColour c2) { return c1 == c2; }

TColour CapAlpha(TColour col, int32_t maxAlpha) {
  // A negative cap would otherwise put a high alpha byte in place of a low one.
  if (maxAlpha < 0) maxAlpha = 0;
  if (maxAlpha >= ByteAt(col, 24)) return col;
  return (col & 0x00FFFFFFu) | (static_cast<uint32_t>(maxAlpha) << 24);
}

}  // namespace tolk
