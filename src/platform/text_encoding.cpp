// Conversions between the game's Windows-1252 text and UTF-8.
#include "platform/text_encoding.h"

#include <cstdint>
#include <cstring>

namespace tolk::platform {

namespace {

// The characters of the bytes 0x80 to 0x9F. The five bytes Windows-1252 leaves
// undefined map to the C1 controls of the same value, so that every byte
// survives a round trip through UTF-8.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

char CharToCp1252(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (int i = 0; i < 32; ++i)
    if (kHighControls[i] == c) return static_cast<char>(0x80 + i);
  return '?';
}

// How many bytes lead the text below 0x80: eight bytes are looked at in one
// step while eight remain, the rest one by one.
size_t LeadingAsciiLength(std::string_view text) {
  constexpr uint64_t HighBits = 0x8080808080808080ULL;
  size_t ascii = 0;
  while (text.size() - ascii >= sizeof(uint64_t)) {
    uint64_t word;
    std::memcpy(&word, text.data() + ascii, sizeof word);
    if (word & HighBits) break;
    ascii += sizeof word;
  }
  while (ascii < text.size() && static_cast<unsigned char>(text[ascii]) < 0x80) ++ascii;
  return ascii;
}

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

void AppendCp1252AsUtf8(std::string& out, std::string_view text) {
  // The ASCII bytes that lead the text (all of a path, as a rule) are the
  // same in both encodings: they are copied at once.
  size_t ascii = LeadingAsciiLength(text);
  out.reserve(out.size() + text.size() + (ascii == text.size() ? 0 : 16));
  out.append(text.substr(0, ascii));
  for (char ch : text.substr(ascii)) {
    auto b = static_cast<unsigned char>(ch);
    if (b < 0x80)
      out += ch;
    else if (b < 0xA0)
      AppendUtf8(out, kHighControls[b - 0x80]);
    else
      AppendUtf8(out, b);
  }
}

std::string Cp1252ToUtf8(std::string_view text) {
  std::string out;
  AppendCp1252AsUtf8(out, text);
  return out;
}

std::string Utf8ToCp1252(std::string_view text) {
  // The ASCII bytes that lead the text (all of a file name, as a rule) are
  // the same in both encodings: they are copied at once.
  size_t i = LeadingAsciiLength(text);
  if (i == text.size()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  out.append(text.substr(0, i));
  while (i < text.size()) {
    auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      out += static_cast<char>(lead);
      ++i;
      continue;
    }
    size_t length = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, c = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, c = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, c = lead & 0x07, minimum = 0x10000;
    } else {
      // A stray continuation byte or a lead byte that no valid text uses.
      out += '?';
      ++i;
      continue;
    }
    // A sequence cut short costs one '?' for its valid part; the byte that
    // broke it is read again as the start of what follows.
    size_t taken = 1;
    while (taken < length && i + taken < text.size() &&
           IsContinuation(static_cast<unsigned char>(text[i + taken]))) {
      c = (c << 6) | (static_cast<unsigned char>(text[i + taken]) & 0x3F);
      ++taken;
    }
    i += taken;
    if (taken < length || c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
      out += '?';
    else
      out += CharToCp1252(c);
  }
  return out;
}

}  // namespace tolk::platform
