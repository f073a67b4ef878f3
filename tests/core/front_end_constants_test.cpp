// Tests of the front-end constants: setting-backed colours, the start routine's colours and font ids, and image names.
#include "core/front_end_constants.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "core/front_end_images.h"
#include "settings/settings_catalogue.h"

namespace tolk {
namespace {

// Scans the catalogue from the start and returns the first row whose key has the same text, or
// null when no key matches. The pointer leads into the catalogue's own row, not a copy. Callers
// must check it before use, which the tests do with ASSERT_NE.
const SettingDef* FindSetting(std::string_view key) {
  for (const SettingDef& row : SettingsCatalogue()) {
    if (row.Key == key) return &row;
  }
  return nullptr;
}

// The constants are process-wide variables, so each test using this fixture starts with the
// settings at their defaults and the front-end constants cleared. A test that needs the start
// routine's values has to call InitFrontEndConstants itself.
class FrontEndConstantsTest : public ::testing::Test {
 protected:
  FrontEndConstantsTest() {
    ResetSettingsToDefaults();
    ResetFrontEndConstants();
  }
  // Leaves the constants filled, not cleared, so tests that run later in the same process find
  // them as they are after a normal start.
  ~FrontEndConstantsTest() override {
    ResetSettingsToDefaults();
    InitFrontEndConstants();
  }
};

// Every front-end colour that is also a setting must be the setting's own
// variable, and without option files it must hold the front end's value.
TEST_F(FrontEndConstantsTest, SettingBackedColoursAreTheSettingsVariablesWithTheFrontEndDefaults) {
  struct Shared {
    const char* key;
    // Untyped because only the address is compared with the catalogue row; the value is read
    // through a cast once the row's kind has been checked.
    const void* variable;
    int r, g, b, a;
  };
  const Shared colours[] = {
      {"colRiver", &colRiver, 0, 47, 149, 255},
      {"colOcean", &colOcean, 0, 17, 119, 255},
      {"colRiverFrz", &colRiverFrz, 0, 47, 149, 255},
      {"colOceanFrz", &colOceanFrz, 0, 17, 119, 255},
      {"colHill", &colHill, 160, 122, 74, 255},
      {"colMountain", &colMountain, 140, 102, 54, 255},
      {"colWilderness", &colWilderness, 0, 117, 36, 255},
      {"colWoodHill", &colWoodHill, 0, 159, 98, 255},
      {"colForest", &colForest, 0, 159, 98, 255},
      {"colWood", &colWood, 137, 202, 157, 255},
      {"colSwamp", &colSwamp, 140, 204, 202, 255},
      {"colMarsh", &colMarsh, 140, 204, 202, 255},
      {"colPlain", &colPlain, 230, 243, 175, 255},
      {"colDesert", &colDesert, 238, 226, 74, 255},
      {"colCoastal", &colCoastal, 36, 177, 228, 255},
      {"colSteppes", &colSteppes, 227, 195, 79, 255},
      {"colAlpine", &colAlpine, 140, 102, 54, 255},
      {"colBocage", &colBocage, 137, 202, 157, 255},
      {"colMoor", &colMoor, 227, 195, 79, 255},
      {"colPrairie", &colPrairie, 225, 222, 113, 255},
      {"colFoW", &colFoW, 175, 175, 175, 255},
      {"colEventBlock", &colEventBlock, 145, 145, 145, 255},
      {"colPermaBlock", &colPermaBlock, 125, 125, 125, 255},
      {"colOvlSupVLow", &colOvlSupVLow, 230, 60, 40, 100},
      {"colOvlSupLow", &colOvlSupLow, 200, 135, 60, 100},
      {"colOvlSupAvg", &colOvlSupAvg, 120, 170, 90, 100},
      {"colOvlSupHigh", &colOvlSupHigh, 120, 170, 90, 150},
      {"colOvlSupVHigh", &colOvlSupVHigh, 120, 170, 90, 200},
      // Without option files the tooltip and file-list colours are parchment,
      // the turn counter black, the tutor title white, the tooltip number orange.
      {"colToolTip", &colToolTip, 244, 226, 171, 255},
      {"colToolTipNb", &colToolTipNb, 255, 129, 45, 255},
      {"colTurn", &colTurn, 0, 0, 0, 255},
      {"colFileList", &colFileList, 244, 226, 171, 255},
      {"colTutorWinTitle", &colTutorWinTitle, 255, 255, 255, 255},
  };
  for (const Shared& c : colours) {
    const SettingDef* row = FindSetting(c.key);
    // ASSERT ends the whole test here, because the next lines dereference the row. The key is
    // printed since a failure inside the loop would not show which entry it belongs to.
    ASSERT_NE(row, nullptr) << c.key;
    // Compares addresses, not values. Two separate variables holding the same colour would pass a
    // value check, yet a setting changed through the catalogue would then never reach the front
    // end.
    EXPECT_EQ(row->Variable, c.variable) << c.key;
    EXPECT_EQ(row->Kind, SettingKind::Colour) << c.key;
    // The fixture has not run the start routine, so this value comes from the settings defaults
    // alone.
    EXPECT_EQ(*static_cast<const TColour*>(c.variable), PackColor(c.r, c.g, c.b, c.a)) << c.key;
  }

  // The splash-screen font colour is three plain integers.
  struct SharedInt {
    const char* key;
    const int32_t* variable;
    int32_t value;
  };
  const SharedInt components[] = {
      {"colSplashFont_R", &colSplashFont_R, 244},
      {"colSplashFont_G", &colSplashFont_G, 226},
      {"colSplashFont_B", &colSplashFont_B, 171},
  };
  for (const SharedInt& c : components) {
    const SettingDef* row = FindSetting(c.key);
    ASSERT_NE(row, nullptr) << c.key;
    EXPECT_EQ(row->Variable, c.variable) << c.key;
    // These components have their own kind, unlike the packed colours above, so a change of kind
    // in the catalogue fails here even when the numbers still match.
    EXPECT_EQ(row->Kind, SettingKind::IntNoFallback) << c.key;
    EXPECT_EQ(*c.variable, c.value) << c.key;
  }
}

TEST_F(FrontEndConstantsTest, StartRoutineSetsColoursAndFontIds) {
  // Confirms the cleared state first. Otherwise values left by an earlier test could satisfy the
  // checks below even if the start routine set nothing.
  EXPECT_EQ(colWhite, 0u);
  EXPECT_EQ(fntOptions, "");

  InitFrontEndConstants();

  struct Colour {
    const char* name;
    // Holds a copy taken when the table is built, so the table must come after
    // InitFrontEndConstants; built earlier, it would hold the cleared zeros.
    TColour value;
    int r, g, b, a;
  };
  const Colour colours[] = {
      {"colNone", colNone, 0, 0, 0, 0},
      {"colWhite", colWhite, 255, 255, 255, 255},
      {"colBlack", colBlack, 0, 0, 0, 255},
      {"colParchment", colParchment, 244, 226, 171, 255},
      {"colSand", colSand, 213, 172, 99, 255},
      {"colTan", colTan, 182, 138, 98, 255},
      {"colTextShadow", colTextShadow, 255, 255, 255, 150},
      {"colRegionVeil", colRegionVeil, 122, 176, 79, 90},
      {"colRedGlass", colRedGlass, 255, 0, 0, 125},
      {"colCornflower", colCornflower, 108, 145, 219, 255},
      // Copies of the plain colours they start from.
      {"colStyleWhite3", colStyleWhite3, 255, 255, 255, 255},
      {"colStyleBlack", colStyleBlack, 0, 0, 0, 255},
      {"colStyleSilver", colStyleSilver, 192, 192, 192, 255},
      {"colStyleCharcoal4", colStyleCharcoal4, 48, 48, 48, 255},
      {"colMainBar", colMainBar, 182, 138, 98, 255},
      {"colTradeBox", colTradeBox, 255, 128, 128, 196},
      {"colReplayText", colReplayText, 0, 0, 0, 255},
  };
  for (const Colour& c : colours) EXPECT_EQ(c.value, PackColor(c.r, c.g, c.b, c.a)) << c.name;

  // The transparent key is magenta with a zero alpha, exactly this raw value.
  EXPECT_EQ(colMediaKey, 16711935u);
  // Alpha sits in the top byte of a packed colour. 16711935 is 0x00FF00FF, so shifting right by 24
  // leaves 0.
  EXPECT_EQ(colMediaKey >> 24, 0u);

  struct Font {
    const char* name;
    const std::string& value;
    const char* id;
  };
  const Font fonts[] = {
      {"fntToolTip", fntToolTip, "0"},
      {"fntMainBar", fntMainBar, "4"},
      {"fntStyleWhite2", fntStyleWhite2, "6"},
      {"fntStyleCharcoal", fntStyleCharcoal, "2"},
      {"fntStyleCharcoal3b", fntStyleCharcoal3b, "6"},
      {"fntEventText", fntEventText, "2"},
      {"fntOptions", fntOptions, "1"},
  };
  for (const Font& f : fonts) EXPECT_EQ(f.value, f.id) << f.name;
  // The index into the table equals the number spelled out; 10 and 11 cover the entries with two
  // digits.
  EXPECT_STREQ(FontIdTexts[10], "10");
  EXPECT_STREQ(FontIdTexts[11], "11");

  // Clears from the filled state as well, which the fixture's constructor depends on when an
  // earlier test has left the constants set.
  ResetFrontEndConstants();
  EXPECT_EQ(colStyleCharcoal4, 0u);
  EXPECT_EQ(fntMainBar, "");
}

// An option file read before the start routine (or a start routine run again)
// must not lose the settings' values.
TEST_F(FrontEndConstantsTest, StartRoutineLeavesSettingBackedColoursAlone) {
  // Differs from the defaults of both colours below, (244, 226, 171, 255) and (0, 47, 149, 255),
  // so a start routine that wrote them again would be noticed. The 7 does the same for a component
  // whose default is 226.
  const TColour fromOptionFile = PackColor(1, 2, 3, 4);
  colToolTip = fromOptionFile;
  colRiver = fromOptionFile;
  colSplashFont_G = 7;

  InitFrontEndConstants();

  EXPECT_EQ(colToolTip, fromOptionFile);
  EXPECT_EQ(colRiver, fromOptionFile);
  EXPECT_EQ(colSplashFont_G, 7);
  // Proves that the start routine did run; without this, the unchanged values above could also
  // mean that it did nothing.
  EXPECT_EQ(colParchment, PackColor(244, 226, 171, 255));
}

// Needs no fixture, because it reads the rows' stored defaults and the image names, not the
// variables that a test can change.
TEST(FrontEndImagesTest, SettingBackedImageNamesAreTheSettingsDefaults) {
  struct Shared {
    const char* key;
    const char* name;
  };
  const Shared names[] = {
      {"inoCSE_ModDepotLow", imgCSSupply},
      {"inoCSE_ModDepotNorm", imgCSAmmo},
      {"inoCSE_GenericCapitalImg", imgCapital},
      {"inoCSE_ObjReceiveImg", imgObjReceive},
      {"inoCSE_SmthNotReceiveImg", imgSmthNotReceive},
      {"inoCSE_UnitBulletsPlate", imgCityBulletsBack},
      {"inoCredits0", imgCreditsStudio},
      {"inoCredits1", imgCreditsTLK},
      {"inoCredits2", imgCreditsEngine},
      {"inoCredits3", imgCreditsDirectX},
      {"inoCredits4", imgCreditsInno},
      {"inoCredits5", imgCreditsVarious},
      {"inoCredits6", imgCreditsPublisher},
  };
  for (const Shared& s : names) {
    const SettingDef* row = FindSetting(s.key);
    ASSERT_NE(row, nullptr) << s.key;
    EXPECT_EQ(row->Kind, SettingKind::Text) << s.key;
    // Compares characters, not pointers, so the catalogue and the image list may each keep their
    // own copy of the name.
    EXPECT_STREQ(row->Default, s.name) << s.key;
  }
}

TEST(FrontEndImagesTest, NamesAreExactBytes) {
  // A click on a tab is told apart by the exact name under the mouse.
  const std::string hovered = "GroupTabOn.png";
  EXPECT_EQ(hovered, imgGroupTabOn);
  EXPECT_NE(hovered, imgGroupTab);
  // The same letters in lower case must not match, so code comparing these names must not fold
  // case.
  EXPECT_NE(std::string("grouptabon.png"), imgGroupTabOn);
  EXPECT_STREQ(imgGroupTabCorpsOn, "GroupTab_CorpsOn.png");

  // The placeholder is the single byte 0xA4, where the readers expect it.
  const std::string city = imgCityStyleTemplates[0];
  // 4 bytes of "City", 1 placeholder, 8 of "_Ame_Lev", 1 placeholder and 4 of ".png" make 18,
  // which puts the placeholders at 4 and 13. A placeholder stored as two UTF-8 bytes would change
  // the length and move the second one.
  ASSERT_EQ(city.size(), 18u);
  EXPECT_EQ(city.substr(0, 4), "City");
  // Where char is signed, the byte 0xA4 reads as -92 and would not equal 164, hence the cast.
  EXPECT_EQ(static_cast<unsigned char>(city[4]), 0xA4);
  EXPECT_EQ(static_cast<unsigned char>(city[13]), 0xA4);
  EXPECT_STREQ(imgCityStyleTemplates[11], "City\xA4_Ame_Lev\xA4.png");
  EXPECT_EQ(std::string(imgBuilding), std::string("building") + '\xA4' + "_" + '\xA4' + ".png");

  // Repeated names and stems keep their exact text.
  EXPECT_STREQ(imgSONavalBomb_2, imgSONavalBomb);
  EXPECT_STREQ(imgBtnFltRecruitAllOn, "btnflt_all_on.png");
  EXPECT_EQ(std::string(imgScaleHits) + imgScaleHitsExt, "scale-hits.png");
  // Joining prefix, nation text, suffix and extension must give the same name as the ready-made
  // constant, so changing one of the parts means changing that constant too.
  EXPECT_EQ(std::string(imgBtnNatFlt) + "all" + imgBtnNatFltOnSuffix + imgBtnNatFltExt, imgBtnNatFltAllOn);
  EXPECT_STREQ(imgSymboleJauge1, "symbole jauge_1.bmp");
}

}  // namespace
}  // namespace tolk
