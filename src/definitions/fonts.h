// The interface fonts: the font list read from the fonts file, numbered by position, and its text measures.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/text_fitting.h"

namespace tolk {

namespace platform {
class FontFace;
}

// One interface font: what the fonts file says of it, and its face opened
// from its font file for measuring.
class TZmFont {
 public:
  TZmFont();
  ~TZmFont();
  TZmFont(const TZmFont&) = delete;
  TZmFont& operator=(const TZmFont&) = delete;

  std::string FaceName = "Verdana";
  std::string FontFile;  // a file of FontsFolder; empty when another font of the list has the face
  int32_t Size = 10;     // points
  bool Bold = false;
  bool Italic = false;

  // Opens the face from a font file (a game path) at the record's size and
  // style, replacing the one it had; false, and no face, when it cannot.
  bool OpenFace(const std::string& path, std::string* whyNot = nullptr);
  bool HasFace() const;
  // The game path the face was opened from; empty without a face.
  const std::string& FacePath() const { return facePath_; }

  // The text's pixel width scaled by TextLengthCoeff percent, the remainder
  // dropped; 0 without a face.
  int32_t GetTextWidth(std::string_view text) const;
  // The text's pixel height, unscaled; 0 without a face.
  int32_t GetTextHeight(std::string_view text) const;

 private:
  std::unique_ptr<platform::FontFace> face_;
  std::string facePath_;
};

// The fonts of the interface, in file order, then those that widgets add. A
// font's position is its font id. It measures texts for the text-fitting
// routines once CreateZmFonts has installed it.
class TZmFonts final : public FontMetrics {
 public:
  // An empty list.
  TZmFonts();
  // The list of the fonts file; empty, silently, when the file is missing.
  explicit TZmFonts(const std::string& fileName);
  ~TZmFonts() override;
  TZmFonts(const TZmFonts&) = delete;
  TZmFonts& operator=(const TZmFonts&) = delete;

  // Appends the font and gives its position. A font without a face gets one:
  // from FontsFolder\FontFile, or, when FontFile is empty, from the file of
  // the first listed font of the same face name. A font that cannot have one
  // is logged and kept, so that the positions after it stay the ids they are.
  int32_t Add(std::unique_ptr<TZmFont> font);
  // The font at the position; nothing, with a log line, outside the list.
  TZmFont* Get(int32_t index) const;
  int32_t Count() const { return static_cast<int32_t>(fonts_.size()); }

  // The measures text fitting asks for. A font "is there" when it has a face.
  bool HasFont(int32_t font) const override;
  int32_t TextWidth(int32_t font, std::string_view text) const override;
  int32_t FontSize(int32_t font) const override;

 private:
  void LoadFromFile(const std::string& fileName);
  std::vector<std::unique_ptr<TZmFont>> fonts_;
};

// The program's font list; empty until CreateZmFonts.
extern std::unique_ptr<TZmFonts> ZmFonts;
// GameDataFolder\Fonts120.ini when fntUse120DPI is on, else GameDataFolder\Fonts.ini.
std::string FontsFileName();
// Builds ZmFonts from FontsFileName() and makes text fitting measure with it.
void CreateZmFonts();
// Frees ZmFonts; text fitting goes back to its plain measures (for tests).
void ResetZmFonts();

// The Windows character-set code of a name such as "RUSSIAN_CHARSET"
// (compared exactly); 1 (DEFAULT_CHARSET) for any other text.
uint8_t CharsetFromName(std::string_view name);

// Font styles as a set of bits.
using TFontStyles = uint8_t;
constexpr TFontStyles fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8;
// The styles whose names ("fsBold", "fsItalic", "fsUnderline", "fsStrikeOut")
// the text contains, case-sensitively, anywhere.
TFontStyles FontStyleFromNames(std::string_view text);

}  // namespace tolk
