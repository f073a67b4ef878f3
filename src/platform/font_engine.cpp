// The font engine over SDL2_ttf, loaded on first use: font files opened at a size, measuring Windows-1252 texts.
#include "platform/font_engine.h"

#include <SDL_ttf.h>

#include "platform/files.h"
#include "platform/shared_library.h"
#include "platform/text_encoding.h"

namespace tolk::platform {

namespace {

// The engine's calls, looked up in SDL2_ttf when the engine starts. The
// library is not linked: a program that measures no text (the window-less
// host) never loads it, nor SDL and the display and sound libraries SDL needs.
struct TtfCalls {
  decltype(&TTF_Init) Init = nullptr;
  decltype(&SDL_GetError) GetError = nullptr;
  decltype(&TTF_OpenFontDPI) OpenFontDPI = nullptr;
  decltype(&TTF_CloseFont) CloseFont = nullptr;
  decltype(&TTF_FontFaceStyleName) FontFaceStyleName = nullptr;
  decltype(&TTF_SetFontStyle) SetFontStyle = nullptr;
  decltype(&TTF_SizeUTF8) SizeUTF8 = nullptr;
};

struct EngineState {
  bool tried = false;
  bool started = false;
  std::string failure;
  SharedLibrary library;
  TtfCalls ttf;
};

// Never destroyed: a face freed while the program ends still closes through it.
EngineState& Engine() {
  static EngineState* const state = new EngineState;
  return *state;
}

const TtfCalls& Ttf() { return Engine().ttf; }

// Opens the library and finds every call; false, with the reason in failure,
// when the library or one of its calls is missing.
bool LoadTtf(EngineState& engine) {
  if (!engine.library.Open({"libSDL2_ttf-2.0.so.0", "libSDL2_ttf.so"}, &engine.failure)) return false;
  TtfCalls& ttf = engine.ttf;
  const SharedLibrary& lib = engine.library;
  // SDL2_ttf reports its errors through SDL's, which its library brings in.
  if (FindSymbol(lib, "TTF_Init", ttf.Init) && FindSymbol(lib, "SDL_GetError", ttf.GetError) &&
      FindSymbol(lib, "TTF_OpenFontDPI", ttf.OpenFontDPI) && FindSymbol(lib, "TTF_CloseFont", ttf.CloseFont) &&
      FindSymbol(lib, "TTF_FontFaceStyleName", ttf.FontFaceStyleName) &&
      FindSymbol(lib, "TTF_SetFontStyle", ttf.SetFontStyle) && FindSymbol(lib, "TTF_SizeUTF8", ttf.SizeUTF8))
    return true;
  engine.failure = "the font library lacks a call the game needs";
  return false;
}

void Tell(std::string* whyNot, std::string text) {
  if (whyNot) *whyNot = std::move(text);
}

// ASCII case-insensitive search, for the style names fonts give themselves.
bool HasWord(const char* text, std::string_view word) {
  if (!text) return false;
  const std::string_view s(text);
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  for (size_t i = 0; i + word.size() <= s.size(); ++i) {
    size_t k = 0;
    while (k < word.size() && lower(s[i + k]) == lower(word[k])) ++k;
    if (k == word.size()) return true;
  }
  return false;
}

}  // namespace

struct FontFace::Handle {
  TTF_Font* font = nullptr;
  ~Handle() {
    if (font) Ttf().CloseFont(font);
  }
};

bool StartFontEngine(std::string* whyNot) {
  EngineState& engine = Engine();
  if (!engine.tried) {
    engine.tried = true;
    engine.started = LoadTtf(engine) && engine.ttf.Init() == 0;
    if (!engine.started && engine.ttf.GetError && engine.failure.empty()) engine.failure = engine.ttf.GetError();
  }
  if (!engine.started) Tell(whyNot, "the font engine cannot start: " + engine.failure);
  return engine.started;
}

FontFace::FontFace(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}

FontFace::~FontFace() = default;

std::unique_ptr<FontFace> FontFace::Open(std::string_view path, int32_t pointSize, bool bold, bool italic,
                                         std::string* whyNot) {
  if (pointSize <= 0) {
    Tell(whyNot, "the size is not a positive number of points");
    return nullptr;
  }
  if (!StartFontEngine(whyNot)) return nullptr;
  if (!FileExists(path)) {
    Tell(whyNot, "file not found");
    return nullptr;
  }
  const std::string native = NativePath(path);
  auto handle = std::make_unique<Handle>();
  const TtfCalls& ttf = Ttf();
  handle->font = ttf.OpenFontDPI(native.c_str(), pointSize, FontEngineDpi, FontEngineDpi);
  if (!handle->font) {
    Tell(whyNot, std::string("not a usable font file: ") + ttf.GetError());
    return nullptr;
  }
  // A face that is bold or italic by design is not emboldened or slanted
  // once more: asking for bold means bold, not bolder.
  const char* styleName = ttf.FontFaceStyleName(handle->font);
  int style = TTF_STYLE_NORMAL;
  if (bold && !HasWord(styleName, "bold")) style |= TTF_STYLE_BOLD;
  if (italic && !HasWord(styleName, "italic") && !HasWord(styleName, "oblique")) style |= TTF_STYLE_ITALIC;
  ttf.SetFontStyle(handle->font, style);
  return std::unique_ptr<FontFace>(new FontFace(std::move(handle)));
}

bool FontFace::Measure(std::string_view text, int32_t& width, int32_t& height) const {
  width = 0;
  height = 0;
  const std::string utf8 = Cp1252ToUtf8(text);
  int w = 0;
  int h = 0;
  if (Ttf().SizeUTF8(handle_->font, utf8.c_str(), &w, &h) != 0) return false;
  width = w;
  height = h;
  return true;
}

int32_t FontFace::TextWidth(std::string_view text) const {
  if (text.empty()) return 0;
  int32_t width = 0;
  int32_t height = 0;
  return Measure(text, width, height) ? width : 0;
}

int32_t FontFace::TextHeight(std::string_view text) const {
  int32_t width = 0;
  int32_t height = 0;
  return Measure(text, width, height) ? height : 0;
}

}  // namespace tolk::platform
