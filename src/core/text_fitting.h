// Text measured in the interface fonts: widths, sizes, shortening to a width and word wrapping.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tolk {

// Measures texts in the interface fonts; a font is named by its id, its
// position in the font table. The shell installs a measurer backed by the
// loaded fonts; until then the plain one below is used, which gives every
// character PlainCharWidth pixels and every font PlainFontSize points, and
// knows every id from 0 up.
class FontMetrics {
 public:
  virtual ~FontMetrics() = default;
  virtual bool HasFont(int32_t font) const = 0;
  virtual int32_t TextWidth(int32_t font, std::string_view text) const = 0;
  virtual int32_t FontSize(int32_t font) const = 0;
};

constexpr int32_t PlainCharWidth = 7;
constexpr int32_t PlainFontSize = 10;

// Installs the measurer (not owned); nullptr goes back to the plain one.
void SetFontMetrics(const FontMetrics* metrics);
const FontMetrics& CurrentFontMetrics();

// The text's width in pixels in the font whose id is given as text; an id
// text that is not an integer means font 0.
int32_t GetFontTextWidth(std::string_view text, std::string_view fontIndex);
// The font's size, with the same id rule.
int32_t GetFontSize(std::string_view fontIndex);
// The text when it is narrower than width; otherwise the text shortened from
// its end and closed with "." until it is narrower. When even "." alone is
// too wide, the result is ".".
std::string FitTextWidth(std::string_view text, std::string_view fontIndex, int32_t width);
// The text when maxWidth is 0 or the text is narrower than maxWidth;
// otherwise shortened as above until it is at most maxWidth wide.
std::string FitTextWidthAtMost(std::string_view text, std::string_view fontIndex, int32_t maxWidth);
// The text broken into lines no wider than maxWidth in the font, each line
// followed by CR LF. "\xA7" breaks a line. A line too wide is cut after the
// most leading words (at least two, never all) that fit; the rest becomes the
// next line, examined in its turn. A line of two words or fewer, or one whose
// first two words do not fit, stays as it is. An empty (blank) text or a font
// that is not loaded gives the empty text.
std::string WrapText(std::string_view text, int32_t maxWidth, int32_t font);

}  // namespace tolk
