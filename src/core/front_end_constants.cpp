// The interface colours and font ids: their definitions and the start-up routine that sets them.
#include "core/front_end_constants.h"

#include <cstdint>

namespace tolk {

// Holds the interface colours and font ids as global variables and fills them from two constant
// tables. Everything starts as zero or an empty string, and a start routine walks the colour table
// from top to bottom, then the font table, writing through the pointer stored in each row. A
// colour row either packs its own components or copies a colour that an earlier row has set, so
// the row order matters. A reset routine walks the same tables to restore the zero and empty
// state, after which the start routine can run again.
TColour colMediaKey = 0;
TColour colNone = 0;
TColour colWhite = 0;
TColour colBlack = 0;
TColour colBlue = 0;
TColour colRed = 0;
TColour colMaroon = 0;
TColour colParchment = 0;
TColour colMiniMap = 0;
TColour colSand = 0;
TColour colAzure = 0;
TColour colCharcoal = 0;
TColour colDarkGrey = 0;
TColour colGrey = 0;
TColour colSilver = 0;
TColour colLightGrey = 0;
TColour colGreen = 0;
TColour colDarkGreen = 0;
TColour colOlive = 0;
TColour colBrown = 0;
TColour colDarkBrown = 0;
TColour colKhaki = 0;
TColour colTan = 0;
TColour colGrass = 0;
TColour colDialogText = 0;
TColour colDialogParchment = 0;
TColour colProgressText = 0;
TColour colText = 0;
TColour colTextShadow = 0;
TColour colRegionVeil = 0;
TColour colMidGrey = 0;
TColour colGreenVeil = 0;
TColour colRedVeil = 0;
TColour colRedVeilStrong = 0;
TColour colTrajectory = 0;
TColour colPanelRed = 0;
TColour colRedGlass = 0;
TColour colBlueGlass = 0;
TColour colRust = 0;
TColour colOrange = 0;
TColour colAmber = 0;
TColour colCream = 0;
TColour colIvory = 0;
TColour colCornflower = 0;
TColour colSage = 0;
TColour colCoral = 0;
TColour colFlame = 0;
TColour colCrimson = 0;
TColour colBurntOrange = 0;
TColour colMoss = 0;
TColour colTeal = 0;
TColour colFileListRed = 0;
TColour colStone = 0;
TColour colSilver2 = 0;
TColour colPanelWhite = 0;
TColour colPanelBlack = 0;
TColour colPanelRed2 = 0;
TColour colStyleWhite = 0;
TColour colStyleWhite2 = 0;
TColour colStyleBlack = 0;
TColour colStyleWhite3 = 0;
TColour colTrajectoryText = 0;
TColour colStyleSilver = 0;
TColour colStyleCharcoal = 0;
TColour colStyleCharcoal2 = 0;
TColour colStyleCharcoal3 = 0;
TColour colEventText = 0;
TColour colEventText2 = 0;
TColour colStyleCharcoal4 = 0;
TColour colMainBar = 0;
TColour colOverlayGreen = 0;
TColour colOverlayRed = 0;
TColour colOverlayYellow = 0;
TColour colGreenWash = 0;
TColour colBlueWash = 0;
TColour colSlateWash = 0;
TColour colRoseWash = 0;
TColour colTradeBox = 0;
TColour colReplayText = 0;

// These stay empty until the start routine runs. A new font id needs a row in FontStarts as well
// as its definition here; without one it is neither set nor reset.
std::string fntToolTip;
std::string fntMainBar;
std::string fntSpare;
std::string fntStyleWhite;
std::string fntStyleWhite2;
std::string fntStyleBlack;
std::string fntStyleWhite3;
std::string fntStyleSilver;
std::string fntStyleCharcoal;
std::string fntStyleCharcoal2;
std::string fntStyleCharcoal3;
std::string fntStyleCharcoal3b;
std::string fntEventText2;
std::string fntStyleCharcoal4;
std::string fntEventText;
std::string fntMainBarText;
std::string fntOptions;

namespace {

// One colour the start routine sets: from its components, or as a copy of a
// colour set before it (the style colours follow the plain ones they copy).
struct ColourStart {
  // Address of the global to write. The table holds pointers, so one loop can set the colours and
  // another can clear them.
  TColour* Variable;
  // Read only when CopyOf is null; a copying row leaves all four at 0.
  int32_t R, G, B, A;
  // Null for a row with its own components. Otherwise the source is read when the loop reaches
  // this row, not when the table is built.
  const TColour* CopyOf;
};

// Only the address of the variable is taken, never its value, which is why this can be constexpr
// although the colours change at run time. Alpha comes last: colTextShadow is given 255, 255, 255
// with an alpha of 150.
constexpr ColourStart Rgba(TColour& variable, int32_t r, int32_t g, int32_t b, int32_t a) {
  return {&variable, r, g, b, a, nullptr};
}

// The source must be a lasting variable, since its address is kept, and its own row must come
// earlier in ColourStarts. If colMainBar stood before colTan, a first run would copy 0 instead of
// 182, 138, 98, 255, with no error.
constexpr ColourStart CopyOf(TColour& variable, const TColour& source) {
  return {&variable, 0, 0, 0, 0, &source};
}

// In the order the start routine sets them.
const ColourStart ColourStarts[] = {
    Rgba(colMediaKey, 255, 0, 255, 0),
    Rgba(colNone, 0, 0, 0, 0),
    Rgba(colWhite, 255, 255, 255, 255),
    Rgba(colBlack, 0, 0, 0, 255),
    Rgba(colBlue, 0, 0, 255, 255),
    Rgba(colRed, 255, 0, 0, 255),
    Rgba(colMaroon, 128, 0, 0, 255),
    Rgba(colParchment, 244, 226, 171, 255),
    Rgba(colMiniMap, 244, 226, 171, 255),
    Rgba(colSand, 213, 172, 99, 255),
    Rgba(colAzure, 0, 128, 255, 255),
    Rgba(colCharcoal, 48, 48, 48, 255),
    Rgba(colDarkGrey, 64, 64, 64, 255),
    Rgba(colGrey, 128, 128, 128, 255),
    Rgba(colSilver, 192, 192, 192, 255),
    Rgba(colLightGrey, 230, 230, 230, 255),
    Rgba(colGreen, 0, 128, 0, 255),
    Rgba(colDarkGreen, 0, 92, 0, 255),
    Rgba(colOlive, 75, 85, 45, 255),
    Rgba(colBrown, 128, 64, 0, 255),
    Rgba(colDarkBrown, 74, 47, 30, 255),
    Rgba(colKhaki, 134, 114, 64, 255),
    Rgba(colTan, 182, 138, 98, 255),
    Rgba(colGrass, 125, 198, 34, 255),
    Rgba(colDialogText, 0, 0, 0, 255),
    Rgba(colDialogParchment, 244, 226, 171, 255),
    Rgba(colProgressText, 0, 0, 0, 255),
    Rgba(colText, 0, 0, 0, 255),
    Rgba(colTextShadow, 255, 255, 255, 150),
    Rgba(colRegionVeil, 122, 176, 79, 90),
    Rgba(colMidGrey, 150, 150, 150, 255),
    Rgba(colGreenVeil, 145, 188, 123, 180),
    Rgba(colRedVeil, 219, 95, 84, 180),
    Rgba(colRedVeilStrong, 219, 95, 84, 210),
    Rgba(colTrajectory, 255, 255, 255, 160),
    Rgba(colPanelRed, 255, 0, 0, 255),
    Rgba(colRedGlass, 255, 0, 0, 125),
    Rgba(colBlueGlass, 0, 0, 255, 125),
    Rgba(colRust, 218, 92, 16, 255),
    Rgba(colOrange, 243, 141, 29, 255),
    Rgba(colAmber, 247, 188, 68, 255),
    Rgba(colCream, 250, 216, 143, 255),
    Rgba(colIvory, 249, 244, 232, 255),
    Rgba(colCornflower, 108, 145, 219, 255),
    Rgba(colSage, 145, 185, 104, 255),
    Rgba(colCoral, 255, 107, 57, 255),
    Rgba(colFlame, 255, 74, 7, 255),
    Rgba(colCrimson, 172, 0, 0, 255),
    Rgba(colBurntOrange, 216, 84, 0, 255),
    Rgba(colMoss, 86, 127, 40, 255),
    Rgba(colTeal, 43, 127, 158, 255),
    Rgba(colFileListRed, 255, 0, 0, 255),
    Rgba(colStone, 178, 171, 150, 255),
    Rgba(colSilver2, 192, 192, 192, 255),
    Rgba(colPanelWhite, 255, 255, 255, 255),
    Rgba(colPanelBlack, 0, 0, 0, 255),
    Rgba(colPanelRed2, 255, 0, 0, 255),
    CopyOf(colStyleWhite, colWhite),
    CopyOf(colStyleWhite2, colWhite),
    CopyOf(colStyleBlack, colBlack),
    CopyOf(colStyleWhite3, colWhite),
    Rgba(colTrajectoryText, 255, 255, 255, 255),
    CopyOf(colStyleSilver, colSilver),
    CopyOf(colStyleCharcoal, colCharcoal),
    CopyOf(colStyleCharcoal2, colCharcoal),
    CopyOf(colStyleCharcoal3, colCharcoal),
    Rgba(colEventText, 0, 0, 0, 255),
    Rgba(colEventText2, 0, 0, 0, 255),
    CopyOf(colStyleCharcoal4, colCharcoal),
    CopyOf(colMainBar, colTan),
    Rgba(colOverlayGreen, 86, 152, 56, 128),
    Rgba(colOverlayRed, 224, 60, 31, 128),
    Rgba(colOverlayYellow, 199, 181, 56, 128),
    Rgba(colGreenWash, 0, 250, 0, 120),
    Rgba(colBlueWash, 0, 0, 250, 120),
    Rgba(colSlateWash, 126, 140, 167, 120),
    Rgba(colRoseWash, 236, 57, 94, 120),
    Rgba(colTradeBox, 255, 128, 128, 196),
    Rgba(colReplayText, 0, 0, 0, 255),
};

// Pairs a font variable with an index rather than a text, so that the texts themselves stay in
// FontIdTexts.
struct FontStart {
  std::string* Variable;
  // Must lie between 0 and 11, because the lookup in the twelve-element array does not check its
  // bounds.
  int FontId;  // position in FontIdTexts
};

// No row reads another row's result, so unlike the colours these may stand in any order.
const FontStart FontStarts[] = {
    {&fntToolTip, 0},
    {&fntMainBar, 4},
    {&fntSpare, 0},
    {&fntStyleWhite, 0},
    {&fntStyleWhite2, 6},
    {&fntStyleBlack, 0},
    {&fntStyleWhite3, 1},
    {&fntStyleSilver, 1},
    {&fntStyleCharcoal, 2},
    {&fntStyleCharcoal2, 1},
    {&fntStyleCharcoal3, 4},
    {&fntStyleCharcoal3b, 6},
    {&fntEventText2, 0},
    {&fntStyleCharcoal4, 2},
    {&fntEventText, 2},
    {&fntMainBarText, 0},
    {&fntOptions, 1},
};

}  // namespace

// Can be called again: the tables are constant, so each run overwrites whatever the listed
// variables hold with the same starting values.
void InitFrontEndConstants() {
  // One forward pass is enough because sources precede their copies: colSilver is packed from 192,
  // 192, 192, 255 before colStyleSilver takes its value. The copy is made once, so a later change
  // to colSilver does not reach colStyleSilver until this runs again.
  for (const ColourStart& c : ColourStarts) {
    *c.Variable = c.CopyOf != nullptr ? *c.CopyOf : PackColor(c.R, c.G, c.B, c.A);
  }
  // The index selects a text that is copied into the string; fntMainBar, with index 4, becomes
  // "4".
  for (const FontStart& f : FontStarts) *f.Variable = FontIdTexts[f.FontId];
}

// Reaches exactly the variables the start routine sets, because both use the same tables.
void ResetFrontEndConstants() {
  // Copies are zeroed directly like their sources, so row order has no effect here.
  for (const ColourStart& c : ColourStarts) *c.Variable = 0;
  for (const FontStart& f : FontStarts) f.Variable->clear();
}

}  // namespace tolk
