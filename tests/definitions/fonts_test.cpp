// Tests of the font list: the fonts file's records, faces from font files, lookups, measures and text fitting.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/file_parser.h"
#include "core/front_end_constants.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "core/text_fitting.h"
#include "definitions/fonts.h"
#include "platform/files.h"
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLines;

// The demo mod's folder as a game path, so tests can append parts with backslashes. Its Fonts
// folder supplies the real font files that most tests open.
const std::string DemoMod = platform::GamePath(TOLK_DEMO_MOD_DIR);

// One {Font} record, CR LF lines as in the data files.
std::string Record(const std::string& face, const std::string& file, const std::string& size,
                   const std::string& bold = "0", const std::string& italic = "0") {
  // Both marker lines count as fields: {Font}, face, file, size, bold, italic and {/Font} make the
  // seven fields the reader expects. Size and flags are passed as text so that tests can write
  // values that are not numbers.
  return "{Font}\r\n" + face + "\r\n" + file + "\r\n" + size + "\r\n" + bold + "\r\n" + italic + "\r\n{/Font}\r\n";
}

// The font list, settings, parser cache and folder paths are globals, so the fixture resets them
// on both sides of a test. Each test writes its own fonts file into a temporary GameData folder,
// while the faces come from the demo mod unless the test moves FontsFolder.
class FontsTest : public ::testing::Test {
 protected:
  FontsTest() {
    TFileParser::Reset();
    ResetSettingsToDefaults();
    // Drops a program list left from before, so that text fitting starts with the plain measures.
    ResetZmFonts();
    // Temp.Root already ends with its separator, so names are appended directly.
    GameDataFolder = Temp.Root + "GameData";
    FontsFolder = DemoMod + "\\Fonts";
  }
  // This body runs before the members are destroyed, so the service scope and the temporary folder
  // still exist while the globals are put back.
  ~FontsTest() override {
    ResetZmFonts();
    ResetGlobalPaths();
    ResetSettingsToDefaults();
    TFileParser::Reset();
  }

  // Writes GameData/<name> and gives its game path.
  std::string FontsFile(const std::string& content, const std::string& name = "Fonts.ini") {
    // The write takes a forward slash and the returned path a backslash, because the code under
    // test works with game paths. A second call with the same name replaces the content, which the
    // case loops rely on.
    Temp.Write("GameData/" + name, content);
    return Temp.Root + "GameData\\" + name;
  }

  // Declared before Temp, so it is built first and destroyed last.
  testing::ServiceScope Services;
  testing::TempFolder Temp;
};

TEST_F(FontsTest, ANewFontHasTheDefaults) {
  TZmFont font;
  EXPECT_EQ(font.FaceName, "Verdana");
  EXPECT_EQ(font.FontFile, "");
  EXPECT_EQ(font.Size, 10);
  EXPECT_FALSE(font.Bold);
  EXPECT_FALSE(font.Italic);
  EXPECT_FALSE(font.HasFace());
  EXPECT_EQ(font.FacePath(), "");
  // Without a face both measures are 0, even though the default size is 10. There is no fallback
  // to the plain character width here.
  EXPECT_EQ(font.GetTextWidth("Tolk"), 0);
  EXPECT_EQ(font.GetTextHeight("Tolk"), 0);
}

TEST_F(FontsTest, ReadsTheRecordsInFileOrder) {
  // The comment line and the blank lines stand outside the records, so they must not count as
  // fields or shift positions. The second file name is written in another case than the file in
  // the mod.
  const std::string file = FontsFile("// interface fonts\r\n\r\n" +
                                     Record("DejaVu Sans", "DejaVuSans.ttf", "9") + "\r\n" +
                                     Record("DejaVu Serif", "dejavuserif.TTF", "14", "1", "1"));
  TZmFonts fonts(file);
  ASSERT_EQ(fonts.Count(), 2);
  const TZmFont* sans = fonts.Get(0);
  const TZmFont* serif = fonts.Get(1);
  ASSERT_TRUE(sans && serif);
  EXPECT_EQ(sans->FaceName, "DejaVu Sans");
  EXPECT_EQ(sans->FontFile, "DejaVuSans.ttf");
  EXPECT_EQ(sans->Size, 9);
  EXPECT_FALSE(sans->Bold);
  EXPECT_FALSE(sans->Italic);
  EXPECT_EQ(serif->FaceName, "DejaVu Serif");
  EXPECT_EQ(serif->Size, 14);
  EXPECT_TRUE(serif->Bold);
  EXPECT_TRUE(serif->Italic);
  // Faces come from the Fonts folder, the file found whatever the case of its name.
  EXPECT_TRUE(sans->HasFace());
  EXPECT_TRUE(serif->HasFace());
  EXPECT_EQ(sans->FacePath(), FontsFolder + "\\DejaVuSans.ttf");
  // The serif font is larger and bold (14 against 9), so a wider text shows that the record's size
  // reaches the face.
  EXPECT_GT(serif->GetTextWidth("Tolkia"), sans->GetTextWidth("Tolkia"));
  EXPECT_EQ(CountLogLines("[Error"), 0);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
}

// A size that cannot be read becomes 0 and is logged, and a size of 0 or less then gives no face,
// which is logged again. So "1x" costs two errors, while "0" and "-8" are proper numbers and cost
// one. In each case the record stays in the list.
TEST_F(FontsTest, SizeBoldAndItalicLines) {
  struct Case {
    const char* name;
    const char* size;
    // A flag is set only by the exact text "1". Blanks around a size are accepted (" 11 " gives
    // 11), but " 1" as a flag is false, and other texts are false without a log line.
    const char* bold;
    const char* italic;
    int32_t expectedSize;
    bool expectedBold, expectedItalic, hasFace;
    int errors;  // lines logged for the record
  } cases[] = {
      {"plain values", "12", "1", "0", 12, true, false, true, 0},
      {"size with blanks", " 11 ", "0", "1", 11, false, true, true, 0},
      {"size typo", "1x", "0", "0", 0, false, false, false, 2},
      {"size in words", "ten", "0", "0", 0, false, false, false, 2},
      {"no size", "", "0", "0", 0, false, false, false, 2},
      {"size zero", "0", "0", "0", 0, false, false, false, 1},
      {"negative size", "-8", "0", "0", -8, false, false, false, 1},
      {"flags are exactly 1", "10", " 1", "true", 10, false, false, true, 0},
      {"flags other than 1", "10", "2", "yes", 10, false, false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case writes the same path, so the log must be emptied or the counts of earlier cases
    // would add up.
    ResetLogger();
    const std::string file = FontsFile(Record("DejaVu Sans", "DejaVuSans.ttf", c.size, c.bold, c.italic));
    TZmFonts fonts(file);
    ASSERT_EQ(fonts.Count(), 1);
    const TZmFont* font = fonts.Get(0);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->Size, c.expectedSize);
    EXPECT_EQ(font->Bold, c.expectedBold);
    EXPECT_EQ(font->Italic, c.expectedItalic);
    EXPECT_EQ(font->HasFace(), c.hasFace);
    EXPECT_EQ(CountLogLines("[Error"), c.errors);
    // Two errors occur just in the cases with an unreadable size, so the message about the number
    // is looked for only there.
    if (c.errors == 2) {
      EXPECT_EQ(CountLogLines("Font size is not a number in file: " + file), 1);
    }
    EXPECT_EQ(CountLogLines("[Critical"), 0);
  }
}

TEST_F(FontsTest, ARecordOfTheWrongLengthIsSkippedAndTheRestMoveUp) {
  // The second record has a blank line inside, which counts as a field and makes eight. The fourth
  // lacks a flag line and has six, and its lower-case markers show that the markers' case does not
  // matter.
  const std::string file = FontsFile(Record("DejaVu Sans", "DejaVuSans.ttf", "8") +
                                     "{Font}\r\nDejaVu Serif\r\nDejaVuSerif.ttf\r\n\r\n10\r\n0\r\n0\r\n{/Font}\r\n" +
                                     Record("DejaVu Serif", "DejaVuSerif.ttf", "12") +
                                     "{font}\r\nDejaVu Sans\r\nDejaVuSans.ttf\r\n10\r\n0\r\n{/font}\r\n" +
                                     Record("DejaVu Sans", "DejaVuSans.ttf", "16"));
  TZmFonts fonts(file);
  ASSERT_EQ(fonts.Count(), 3);
  // The sizes tell the records apart: file records 0, 2 and 4 end up at positions 0, 1 and 2. A
  // skipped record therefore shifts the ids of the fonts after it.
  EXPECT_EQ(fonts.Get(0)->Size, 8);
  EXPECT_EQ(fonts.Get(1)->Size, 12);
  EXPECT_EQ(fonts.Get(2)->Size, 16);
  EXPECT_EQ(CountLogLines("TZmFonts.Create"), 2);
  // The log gives the record's number in the file, counted from 0 with skipped records included,
  // not its position in the list.
  EXPECT_EQ(CountLogLines("Found 8 fields, expected: 7 in file: " + file + " record: 1"), 1);
  EXPECT_EQ(CountLogLines("Found 6 fields, expected: 7 in file: " + file + " record: 3"), 1);
  // One bad record costs a display glitch, not the program.
  EXPECT_EQ(CountLogLines("[Error"), 2);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
  EXPECT_EQ(Services.Termination.Requests, 0);
}

TEST_F(FontsTest, ARecordWithoutItsEndEndsTheList) {
  // The second record has all its values and lacks only {/Font}, yet it is dropped.
  TZmFonts fonts(FontsFile(Record("DejaVu Sans", "DejaVuSans.ttf", "8") +
                           "{Font}\r\nDejaVu Serif\r\nDejaVuSerif.ttf\r\n10\r\n0\r\n0\r\n"));
  EXPECT_EQ(fonts.Count(), 1);
}

TEST_F(FontsTest, EveryStartLineNumbersARecordEvenInsideAnother) {
  // The first record lacks its end line: it runs to the second one's end
  // (nine lines, skipped as record 0), and the second is still record 1.
  const std::string file = FontsFile("{Font}\r\nDejaVu Serif\r\n" + Record("DejaVu Sans", "DejaVuSans.ttf", "9") +
                                     Record("DejaVu Serif", "DejaVuSerif.ttf", "12"));
  TZmFonts fonts(file);
  ASSERT_EQ(fonts.Count(), 2);
  // The reader goes on from the line after a start line, not after the end line it found. That is
  // why the complete record inside the overlong one is still read, with size 9.
  EXPECT_EQ(fonts.Get(0)->Size, 9);
  EXPECT_EQ(fonts.Get(1)->Size, 12);
  EXPECT_EQ(CountLogLines("Found 9 fields, expected: 7 in file: " + file + " record: 0"), 1);
  EXPECT_EQ(CountLogLines("TZmFonts.Create"), 1);
}

TEST_F(FontsTest, TheFontsFileIsReadAsWrittenAndNotLeftAsSuchForOtherReaders) {
  // An alias that would change the face name if the fonts file were read like other data files.
  TFileParser::AddAlias("Face", "DejaVu Serif");
  const std::string file = FontsFile(Record("$Face", "DejaVuSerif.ttf", "10"));
  TZmFonts fonts(file);
  ASSERT_EQ(fonts.Count(), 1);
  EXPECT_EQ(fonts.Get(0)->FaceName, "$Face");
  // A later reader of the file gets it as data files are read, aliases replaced.
  TFileParser::PreLoad(file);
  ASSERT_GE(TFileParser::CachedLines().size(), 2u);
  EXPECT_EQ(TFileParser::CachedLines()[1], "DejaVu Serif");
}

TEST_F(FontsTest, AMissingFontsFileGivesAnEmptyListSilently) {
  TZmFonts fonts(Temp.Root + "GameData\\Fonts.ini");
  EXPECT_EQ(fonts.Count(), 0);
  // The empty search text matches any log line, so this asserts a wholly silent load. It has to
  // come before Get(0), which logs a line of its own.
  EXPECT_EQ(CountLogLines(""), 0);
  EXPECT_EQ(fonts.Get(0), nullptr);
  EXPECT_EQ(CountLogLines("TZmFonts.Get"), 1);
}

TEST_F(FontsTest, GetOutsideTheListGivesNothing) {
  TZmFonts fonts(FontsFile(Record("DejaVu Sans", "DejaVuSans.ttf", "8") + Record("DejaVu Sans", "DejaVuSans.ttf", "9")));
  ASSERT_EQ(fonts.Count(), 2);
  EXPECT_NE(fonts.Get(1), nullptr);
  EXPECT_EQ(CountLogLines("TZmFonts.Get"), 0);
  // With two fonts the highest position is 1, so an index equal to the count is already too high.
  EXPECT_EQ(fonts.Get(2), nullptr);
  EXPECT_EQ(CountLogLines("Object index 2 too high"), 1);
  EXPECT_EQ(fonts.Get(-1), nullptr);
  EXPECT_EQ(CountLogLines("Object index -1 too low"), 1);
  // A lookup its caller handles is an error, never the end of the program.
  EXPECT_EQ(CountLogLines("[Error"), 2);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
}

TEST_F(FontsTest, AFontWhoseFileIsMissingKeepsItsPlaceWithoutAFace) {
  // This file exists but holds no font data, so it tests a failure later than a missing file. Both
  // end in the same log text.
  Temp.Write("Fonts/broken.ttf", "not a font");
  FontsFolder = Temp.Root + "Fonts";
  // FontsFolder now points at the temporary folder, so the one good font has to be copied there.
  platform::CopyFileTo(DemoMod + "\\Fonts\\DejaVuSans.ttf", Temp.Root + "Fonts\\DejaVuSans.ttf", false);
  const std::string file = FontsFile(Record("Tolk Gothic", "TolkGothic.ttf", "10") +
                                     Record("Tolk Broken", "broken.ttf", "10") +
                                     Record("DejaVu Sans", "DejaVuSans.ttf", "10"));
  TZmFonts fonts(file);
  ASSERT_EQ(fonts.Count(), 3);
  EXPECT_FALSE(fonts.Get(0)->HasFace());
  EXPECT_FALSE(fonts.Get(1)->HasFace());
  EXPECT_TRUE(fonts.Get(2)->HasFace());
  EXPECT_EQ(CountLogLines("Cannot open the font file " + FontsFolder + "\\TolkGothic.ttf for the face Tolk Gothic"),
            1);
  EXPECT_EQ(CountLogLines("Cannot open the font file " + FontsFolder + "\\broken.ttf for the face Tolk Broken"), 1);
  EXPECT_EQ(CountLogLines("[Error"), 2);
  // Without a face a font measures nothing and text fitting treats it as not loaded.
  EXPECT_EQ(fonts.Get(0)->GetTextWidth("Tolk"), 0);
  // HasFont is false both for a listed font without a face and for a position outside the list, so
  // callers need no range check first.
  EXPECT_FALSE(fonts.HasFont(0));
  EXPECT_FALSE(fonts.HasFont(1));
  EXPECT_TRUE(fonts.HasFont(2));
  EXPECT_FALSE(fonts.HasFont(3));
  EXPECT_FALSE(fonts.HasFont(-1));
}

TEST_F(FontsTest, AFaceWithoutAFileComesFromAListedFontOfThatFace) {
  // The second record names no file and spells the face in another case. It borrows the file of
  // the first one but keeps its own size, 20 against 10.
  TZmFonts fonts(FontsFile(Record("DejaVu Serif", "DejaVuSerif.ttf", "10") + Record("dejavu serif", "", "20") +
                           Record("Verdana", "", "10")));
  ASSERT_EQ(fonts.Count(), 3);
  EXPECT_TRUE(fonts.Get(1)->HasFace());
  EXPECT_EQ(fonts.Get(1)->FacePath(), fonts.Get(0)->FacePath());
  EXPECT_GT(fonts.Get(1)->GetTextWidth("Marisca"), fonts.Get(0)->GetTextWidth("Marisca"));
  EXPECT_FALSE(fonts.Get(2)->HasFace());
  // Only Verdana, which no listed font can supply, logs a line; the borrowed face logs nothing.
  EXPECT_EQ(CountLogLines("TZmFonts.Add"), 1);
  EXPECT_EQ(CountLogLines("No font file for the face Verdana"), 1);
}

TEST_F(FontsTest, AddAppendsAndGivesThePosition) {
  TZmFonts fonts(FontsFile(Record("DejaVu Sans", "DejaVuSans.ttf", "10")));
  auto own = std::make_unique<TZmFont>();
  own->FaceName = "DejaVu Sans";
  own->Size = 14;
  own->Bold = true;
  // Taken before the move, because own is null afterwards. It lets the test check that the list
  // holds this very object and not a copy.
  TZmFont* added = own.get();
  EXPECT_EQ(fonts.Add(std::move(own)), 1);
  EXPECT_EQ(fonts.Get(1), added);
  // The added font had no file either, so Add itself must have found the face through the listed
  // DejaVu Sans.
  EXPECT_TRUE(added->HasFace());
  EXPECT_GT(added->GetTextWidth("Volskaya"), fonts.Get(0)->GetTextWidth("Volskaya"));
  // A null font is refused with -1 and the count stays at 2, so no empty place enters the list.
  EXPECT_EQ(fonts.Add(nullptr), -1);
  EXPECT_EQ(fonts.Count(), 2);
}

TEST_F(FontsTest, WidthsAreScaledByTextLengthCoeffAndHeightsAreNot) {
  TZmFonts fonts(FontsFile(Record("DejaVu Sans", "DejaVuSans.ttf", "10")));
  const TZmFont* font = fonts.Get(0);
  ASSERT_TRUE(font && font->HasFace());
  EXPECT_EQ(font->GetTextWidth(""), 0);
  EXPECT_GT(font->GetTextWidth("Tolkia"), font->GetTextWidth("Tolk"));
  // A text of an odd width shows that the remainder is dropped.
  std::string text;
  // The widths depend on the font, so several texts are tried until one has an odd width. The
  // assertion on raw fails if none has.
  for (const char* candidate : {"Tolk", "Tolkia", "Ardenia", "Volskaya", "Marisca", "W", "Wa", "Wat", "Watt"}) {
    text = candidate;
    if (font->GetTextWidth(text) % 2 == 1) break;
  }
  const int32_t raw = font->GetTextWidth(text);
  ASSERT_EQ(raw % 2, 1);
  const int32_t height = font->GetTextHeight(text);
  // Widths are width * coefficient / 100 with the fraction dropped. For a raw width of 37, a
  // coefficient of 50 gives 18 (18.5 cut) and 150 gives 55 (55.5 cut), which equals 37 + 37 / 2.
  struct Case {
    int32_t coeff;
    int32_t width;
  } cases[] = {{50, raw / 2}, {150, raw + raw / 2}, {0, 0}, {100, raw}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.coeff);
    TextLengthCoeff = c.coeff;
    EXPECT_EQ(font->GetTextWidth(text), c.width);
    EXPECT_EQ(font->GetTextHeight(text), height);
  }
}

TEST_F(FontsTest, TheProgramListMeasuresForTextFitting) {
  // The returned paths are not needed, since CreateZmFonts takes its file from FontsFileName.
  FontsFile(Record("DejaVu Sans", "DejaVuSans.ttf", "9") + Record("DejaVu Serif", "DejaVuSerif.ttf", "12"));
  FontsFile(Record("DejaVu Sans", "DejaVuSans.ttf", "7"), "Fonts120.ini");
  EXPECT_EQ(FontsFileName(), GameDataFolder + "\\Fonts.ini");
  CreateZmFonts();
  ASSERT_NE(ZmFonts, nullptr);
  ASSERT_EQ(ZmFonts->Count(), 2);
  EXPECT_EQ(&CurrentFontMetrics(), ZmFonts.get());
  EXPECT_EQ(GetFontTextWidth("Ardenia", "1"), ZmFonts->Get(1)->GetTextWidth("Ardenia"));
  // "Ardenia" has seven letters, so this rules out that the plain per-character measure answered.
  EXPECT_NE(GetFontTextWidth("Ardenia", "1"), static_cast<int32_t>(7 * PlainCharWidth));
  EXPECT_EQ(GetFontSize("1"), 12);
  EXPECT_EQ(GetFontSize("x"), 9);  // not an integer: font 0
  TextLengthCoeff = 50;
  // Both sides carry the coefficient of 50, so they agree only if text fitting passes on the
  // font's scaled width without scaling it again.
  EXPECT_EQ(GetFontTextWidth("Ardenia", "1"), ZmFonts->Get(1)->GetTextWidth("Ardenia"));
  TextLengthCoeff = 100;
  // A font the list does not hold measures nothing, with the lookup's line.
  EXPECT_EQ(GetFontTextWidth("Ardenia", "5"), 0);
  EXPECT_EQ(GetFontSize("5"), 0);
  // One line comes from the width and one from the size, counted before WrapText is asked about
  // font 5.
  EXPECT_EQ(CountLogLines("Object index 5 too high"), 2);
  // Wrapping with a font that is not loaded gives an empty text, while font 0 fits the words on
  // one line and ends it with CR LF.
  EXPECT_EQ(WrapText("one two three", 500, 5), "");
  EXPECT_EQ(WrapText("one two three", 500, 0), "one two three\r\n");

  // The other resolution's file.
  fntUse120DPI = true;
  EXPECT_EQ(FontsFileName(), GameDataFolder + "\\Fonts120.ini");
  CreateZmFonts();
  // A count of 1 shows that the second call replaced the list; appending would give 3.
  ASSERT_EQ(ZmFonts->Count(), 1);
  EXPECT_EQ(GetFontSize("0"), 7);

  // After the reset the plain measures are back.
  ResetZmFonts();
  EXPECT_EQ(ZmFonts, nullptr);
  EXPECT_EQ(GetFontTextWidth("abc", "0"), 3 * PlainCharWidth);
  EXPECT_EQ(GetFontSize("0"), PlainFontSize);
}

TEST_F(FontsTest, AListThatGoesAwayNoLongerMeasures) {
  {
    TZmFonts fonts(FontsFile(Record("DejaVu Sans", "DejaVuSans.ttf", "9")));
    // The metrics refer to this local list without owning it. The list must withdraw itself when
    // the block ends, or the measure after the block would use a destroyed object.
    SetFontMetrics(&fonts);
    EXPECT_EQ(&CurrentFontMetrics(), &fonts);
  }
  EXPECT_EQ(GetFontTextWidth("abc", "0"), 3 * PlainCharWidth);
}

// Names must match exactly, case and blanks included. Anything else gives 1, the code of
// DEFAULT_CHARSET, so a caller cannot tell an unknown name from the default.
TEST_F(FontsTest, CharsetFromName) {
  struct Case {
    const char* name;
    int code;
  } cases[] = {
      {"ANSI_CHARSET", 0},        {"SYMBOL_CHARSET", 2},       {"MAC_CHARSET", 77},
      {"SHIFTJIS_CHARSET", 128},  {"JOHAB_CHARSET", 130},      {"GB2312_CHARSET", 134},
      {"CHINESEBIG5_CHARSET", 136}, {"GREEK_CHARSET", 161},    {"TURKISH_CHARSET", 162},
      {"VIETNAMESE_CHARSET", 163}, {"HEBREW_CHARSET", 177},    {"ARABIC_CHARSET", 178},
      {"BALTIC_CHARSET", 186},    {"RUSSIAN_CHARSET", 204},    {"THAI_CHARSET", 222},
      {"EASTEUROPE_CHARSET", 238}, {"OEM_CHARSET", 255},       {"russian_charset", 1},
      {"DEFAULT_CHARSET", 1},     {" RUSSIAN_CHARSET", 1},     {"", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(CharsetFromName(c.name), c.code) << c.name;
}

// Each style name found in the text sets its bit, whatever the order, brackets or separators. The
// names are case-sensitive, so "[fsbold, FSITALIC]" gives no style at all.
TEST_F(FontsTest, FontStyleFromNames) {
  struct Case {
    const char* text;
    TFontStyles styles;
  } cases[] = {
      {"[fsBold,fsUnderline]", static_cast<TFontStyles>(fsBold | fsUnderline)},
      {"[fsItalic]", fsItalic},
      {"fsStrikeOut fsBold fsItalic fsUnderline", static_cast<TFontStyles>(fsBold | fsItalic | fsUnderline | fsStrikeOut)},
      {"[fsbold, FSITALIC]", 0},
      {"[]", 0},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FontStyleFromNames(c.text), c.styles) << c.text;
}

TEST_F(FontsTest, TheDemoModHasAFontForEveryId) {
  GameDataFolder = DemoMod + "\\GameData";
  FontsFolder = DemoMod + "\\Fonts";
  CreateZmFonts();
  ASSERT_NE(ZmFonts, nullptr);
  // The interface passes the ids "0" to "11"; the style constants use some of them.
  EXPECT_EQ(ZmFonts->Count(), static_cast<int32_t>(FontIdTexts.size()));
  for (int32_t id = 0; id < ZmFonts->Count(); ++id) {
    SCOPED_TRACE(id);
    const TZmFont* font = ZmFonts->Get(id);
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->HasFace());
    EXPECT_GT(font->Size, 0);
    EXPECT_GT(font->GetTextWidth("Volskaya"), 0);
  }
  // Must run before the loop, which reads the font ids this call sets.
  InitFrontEndConstants();
  // Each id is a text holding a list position, and std::stoi throws if it does not start with a
  // number, which would fail the test as well.
  for (const std::string* id : {&fntToolTip, &fntMainBar, &fntSpare, &fntStyleWhite, &fntStyleWhite2,
                                &fntStyleBlack, &fntStyleWhite3, &fntStyleSilver, &fntStyleCharcoal,
                                &fntStyleCharcoal2, &fntStyleCharcoal3, &fntStyleCharcoal3b, &fntEventText2,
                                &fntStyleCharcoal4, &fntEventText, &fntMainBarText, &fntOptions})
    EXPECT_TRUE(CurrentFontMetrics().HasFont(std::stoi(*id))) << *id;
  EXPECT_EQ(CountLogLines("[Error"), 0);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
}

}  // namespace
}  // namespace tolk
