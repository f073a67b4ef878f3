// The interface fonts: the font list read from the fonts file, numbered by position, and its text measures.
#include "definitions/fonts.h"

#include <array>
#include <utility>

#include "core/fields.h"
#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "core/percentages.h"
#include "core/strings.h"
#include "platform/files.h"
#include "platform/font_engine.h"
#include "settings/settings.h"

namespace tolk {

std::unique_ptr<TZmFonts> ZmFonts;

namespace {

constexpr const char* FontsLoaderName = "TZmFonts.Create";
// "{Font}", face name, font file, size, bold, italic, "{/Font}".
constexpr int32_t FontRecordLines = 7;

// The size line of a record: StrToIntSafe's value, and whether the line
// really was that number (a typo still gives 0, but is reported).
int32_t ReadSize(const std::string& line, bool& valid) {
  const int32_t size = StrToIntSafe(line, true, 0);
  int32_t exact = 0;
  valid = TryParseInteger(Trim(line), exact) && exact == size;
  return size;
}

}  // namespace

// ---- TZmFont ----

TZmFont::TZmFont() = default;

TZmFont::~TZmFont() = default;

bool TZmFont::OpenFace(const std::string& path, std::string* whyNot) {
  face_ = platform::FontFace::Open(path, Size, Bold, Italic, whyNot);
  facePath_ = face_ ? path : std::string();
  return face_ != nullptr;
}

bool TZmFont::HasFace() const { return face_ != nullptr; }

int32_t TZmFont::GetTextWidth(std::string_view text) const {
  if (!face_) return 0;
  // In 64 bits: a long text at a large coefficient stops at the 32-bit limit.
  return ClampToInt32(static_cast<int64_t>(face_->TextWidth(text)) * TextLengthCoeff / 100);
}

int32_t TZmFont::GetTextHeight(std::string_view text) const { return face_ ? face_->TextHeight(text) : 0; }

// ---- TZmFonts ----

TZmFonts::TZmFonts() = default;

TZmFonts::TZmFonts(const std::string& fileName) { LoadFromFile(fileName); }

TZmFonts::~TZmFonts() {
  // Text fitting must never measure with a list that is gone.
  if (&CurrentFontMetrics() == this) SetFontMetrics(nullptr);
}

void TZmFonts::LoadFromFile(const std::string& fileName) {
  if (!platform::FileExists(fileName)) return;
  TextLines lines;
  {
    // The fonts file is read as written: no alias replacement, and never an
    // aliased copy left in the cache by an earlier read.
    ParserFlagsScope flags(false, true);
    if (!TFileParser::PreLoad(fileName)) return;  // the parser has logged why
    lines = TFileParser::CachedLines();
  }
  TextLines record;
  // Record r is the block from the r-th "{Font}" line to the first "{/Font}"
  // after it. The records are walked in one pass: looking each one up by its
  // number would read the file from its top again for every font.
  int32_t cursor = 0;
  for (int32_t r = 0; TFileParser::ReadNextRecord(lines, "{Font}", true, record, cursor, "{/Font}"); ++r) {
    // The cursor is left on the record's end line. Every start line counts as
    // a record, also one inside the record just read (a missing end line), so
    // the next one is looked for from the line after this one's start line.
    cursor = cursor - static_cast<int32_t>(record.size()) + 2;
    if (static_cast<int32_t>(record.size()) != FontRecordLines) {
      WriteLog({FontsLoaderName, "Found", static_cast<int32_t>(record.size()), "fields, expected:", FontRecordLines,
                "in file:", fileName, "record:", r},
               LogError);
      continue;
    }
    auto font = std::make_unique<TZmFont>();
    font->FaceName = record[1];
    font->FontFile = record[2];
    bool sizeValid = false;
    font->Size = ReadSize(record[3], sizeValid);
    if (!sizeValid)
      WriteLog({FontsLoaderName, "Font size is not a number in file:", fileName, "record:", r, "size:", record[3]},
               LogError);
    font->Bold = record[4] == "1";
    font->Italic = record[5] == "1";
    Add(std::move(font));
  }
}

int32_t TZmFonts::Add(std::unique_ptr<TZmFont> font) {
  if (!font) {
    WriteLog({"TZmFonts.Add", "No font to add"}, LogError);
    return -1;
  }
  if (!font->HasFace()) {
    std::string path;
    if (!font->FontFile.empty()) {
      path = FontsFolder + "\\" + font->FontFile;
    } else {
      // A face named without a file is one that an earlier font brought in.
      for (const auto& listed : fonts_)
        if (listed->HasFace() && SameText(listed->FaceName, font->FaceName)) {
          path = listed->FacePath();
          break;
        }
    }
    std::string whyNot;
    if (path.empty())
      WriteLog({"TZmFonts.Add", "No font file for the face", font->FaceName}, LogError);
    else if (!font->OpenFace(path, &whyNot))
      WriteLog({"TZmFonts.Add", "Cannot open the font file", path, "for the face", font->FaceName, whyNot},
               LogError);
  }
  fonts_.push_back(std::move(font));
  return Count() - 1;
}

TZmFont* TZmFonts::Get(int32_t index) const {
  if (index < 0 || index >= Count()) {
    WriteLog({"TZmFonts.Get", "Object index", index, index < 0 ? "too low" : "too high"}, LogError);
    return nullptr;
  }
  return fonts_[static_cast<size_t>(index)].get();
}

bool TZmFonts::HasFont(int32_t font) const {
  return font >= 0 && font < Count() && fonts_[static_cast<size_t>(font)]->HasFace();
}

int32_t TZmFonts::TextWidth(int32_t font, std::string_view text) const {
  const TZmFont* found = Get(font);
  return found ? found->GetTextWidth(text) : 0;
}

int32_t TZmFonts::FontSize(int32_t font) const {
  const TZmFont* found = Get(font);
  return found ? found->Size : 0;
}

// ---- The program's list ----

std::string FontsFileName() { return GameDataFolder + "\\" + (fntUse120DPI ? "Fonts120.ini" : "Fonts.ini"); }

void CreateZmFonts() {
  ResetZmFonts();
  ZmFonts = std::make_unique<TZmFonts>(FontsFileName());
  SetFontMetrics(ZmFonts.get());
}

void ResetZmFonts() { ZmFonts.reset(); }

// ---- Font descriptions of the widgets' form texts ----

uint8_t CharsetFromName(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, uint8_t>, 17> Charsets = {{
      {"ANSI_CHARSET", 0},
      {"SYMBOL_CHARSET", 2},
      {"MAC_CHARSET", 77},
      {"SHIFTJIS_CHARSET", 128},
      {"JOHAB_CHARSET", 130},
      {"GB2312_CHARSET", 134},
      {"CHINESEBIG5_CHARSET", 136},
      {"GREEK_CHARSET", 161},
      {"TURKISH_CHARSET", 162},
      {"VIETNAMESE_CHARSET", 163},
      {"HEBREW_CHARSET", 177},
      {"ARABIC_CHARSET", 178},
      {"BALTIC_CHARSET", 186},
      {"RUSSIAN_CHARSET", 204},
      {"THAI_CHARSET", 222},
      {"EASTEUROPE_CHARSET", 238},
      {"OEM_CHARSET", 255},
  }};
  for (const auto& [charsetName, code] : Charsets)
    if (name == charsetName) return code;
  return 1;  // DEFAULT_CHARSET
}

TFontStyles FontStyleFromNames(std::string_view text) {
  TFontStyles styles = 0;
  if (text.find("fsBold") != std::string_view::npos) styles |= fsBold;
  if (text.find("fsItalic") != std::string_view::npos) styles |= fsItalic;
  if (text.find("fsUnderline") != std::string_view::npos) styles |= fsUnderline;
  if (text.find("fsStrikeOut") != std::string_view::npos) styles |= fsStrikeOut;
  return styles;
}

}  // namespace tolk
