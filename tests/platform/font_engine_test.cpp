// Tests of the font engine: opening font files at a size, failures, and measuring Windows-1252 texts.
#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "platform/font_engine.h"
#include "support/test_services.h"

namespace tolk::platform {
namespace {

using testing::TempFolder;

std::string DemoFont(const char* file) { return GamePath(TOLK_DEMO_MOD_DIR) + "\\Fonts\\" + file; }

TEST(FontEngineTest, StartsOnceAndGivesTheSameAnswer) {
  EXPECT_TRUE(StartFontEngine());
  EXPECT_TRUE(StartFontEngine());
}

TEST(FontEngineTest, OpeningFailsCleanly) {
  TempFolder temp;
  temp.Write("notes.ttf", "this is not a font\r\n");
  temp.Write("empty.ttf", "");
  struct Case {
    const char* name;
    std::string path;
    int32_t size;
    const char* reason;
  } cases[] = {
      {"missing file", temp.Root + "absent.ttf", 10, "file not found"},
      {"a folder, not a file", temp.Root, 10, "file not found"},
      {"text file", temp.Root + "notes.ttf", 10, "not a usable font file"},
      {"empty file", temp.Root + "empty.ttf", 10, "not a usable font file"},
      {"size zero", DemoFont("DejaVuSans.ttf"), 0, "not a positive"},
      {"negative size", DemoFont("DejaVuSans.ttf"), -12, "not a positive"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string whyNot;
    EXPECT_EQ(FontFace::Open(c.path, c.size, false, false, &whyNot), nullptr);
    EXPECT_NE(whyNot.find(c.reason), std::string::npos) << whyNot;
    // Without a place for the reason it fails the same way.
    EXPECT_EQ(FontFace::Open(c.path, c.size, false, false), nullptr);
  }
}

TEST(FontEngineTest, FindsTheFileWhateverTheCaseOfItsName) {
  EXPECT_NE(FontFace::Open(GamePath(TOLK_DEMO_MOD_DIR) + "\\fonts\\dejavusans.TTF", 10, false, false), nullptr);
}

TEST(FontEngineTest, MeasuresTexts) {
  auto face = FontFace::Open(DemoFont("DejaVuSans.ttf"), 10, false, false);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->TextWidth(""), 0);
  const int32_t shortWidth = face->TextWidth("Tolk");
  EXPECT_GT(shortWidth, 0);
  EXPECT_GT(face->TextWidth("Tolkia"), shortWidth);
  EXPECT_GT(face->TextWidth("Tolk Tolk"), face->TextWidth("Tolk"));
  // One line of a face is as high whatever its text.
  const int32_t height = face->TextHeight("Tolk");
  EXPECT_GT(height, 0);
  EXPECT_EQ(face->TextHeight("..."), height);
}

TEST(FontEngineTest, MeasuresWindows1252TextAsItsCharacters) {
  auto face = FontFace::Open(DemoFont("DejaVuSans.ttf"), 10, false, false);
  ASSERT_NE(face, nullptr);
  // In this face an accented letter has the advance of its plain letter, so
  // "\xE9t\xE9" read as the characters it stands for measures like "ete";
  // its raw bytes are not valid UTF-8 and would measure as three unknown
  // characters of another width.
  EXPECT_EQ(face->TextWidth("\xE9t\xE9"), face->TextWidth("ete"));
}

TEST(FontEngineTest, SizeAndFaceChangeTheMeasures) {
  auto small = FontFace::Open(DemoFont("DejaVuSans.ttf"), 8, false, false);
  auto large = FontFace::Open(DemoFont("DejaVuSans.ttf"), 16, false, false);
  // A bold face measures wider than the plain one of the same size.
  auto bold = FontFace::Open(DemoFont("DejaVuSans-Bold.ttf"), 8, true, false);
  ASSERT_TRUE(small && large && bold);
  const std::string text = "Ardenia and Volskaya";
  EXPECT_GT(large->TextWidth(text), small->TextWidth(text));
  EXPECT_GT(large->TextHeight(text), small->TextHeight(text));
  EXPECT_GT(bold->TextWidth(text), small->TextWidth(text));
}

}  // namespace
}  // namespace tolk::platform
