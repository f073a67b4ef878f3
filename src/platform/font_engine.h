// The font engine: TrueType font files opened at a size, measuring the game's Windows-1252 texts.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tolk::platform {

// The resolution at which point sizes become pixels: the standard logical
// resolution of the screens the data files' sizes were chosen for.
constexpr int32_t FontEngineDpi = 96;

// One font file opened at one point size and style. Every measure of a text
// takes the game's Windows-1252 bytes and converts them before measuring.
class FontFace {
 public:
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  // Opens the font file (a game path) at pointSize points. Bold and italic
  // are drawn by the engine unless the face itself already is bold or italic.
  // Nothing, with the reason in whyNot when given, when the engine cannot
  // start, the file is missing or is not a font, or the size is not positive.
  static std::unique_ptr<FontFace> Open(std::string_view path, int32_t pointSize, bool bold, bool italic,
                                        std::string* whyNot = nullptr);

  // The pixel width of a one-line text; 0 for the empty text or when it
  // cannot be measured.
  int32_t TextWidth(std::string_view text) const;
  // The pixel height of a one-line text (the face's line height); 0 when it
  // cannot be measured.
  int32_t TextHeight(std::string_view text) const;

 private:
  struct Handle;
  explicit FontFace(std::unique_ptr<Handle> handle);
  // Width and height of the text; false when it cannot be measured.
  bool Measure(std::string_view text, int32_t& width, int32_t& height) const;
  std::unique_ptr<Handle> handle_;
};

// Starts the engine on first use; later calls give the first answer again.
// False, with the reason in whyNot when given, when it cannot start.
bool StartFontEngine(std::string* whyNot = nullptr);

}  // namespace tolk::platform
