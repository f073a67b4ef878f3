// The interface colours and font ids that the renderer, widgets, windows and exports draw with.
#pragma once
#include <array>
#include <string>

#include "core/colours.h"

namespace tolk {

// The colours below are set by InitFrontEndConstants. The colours that an
// option file may replace are settings and live with them
// (settings/settings_catalogue.h), holding their defaults until then:
// colRiver, colOcean, colRiverFrz, colOceanFrz, colHill, colMountain,
// colWilderness, colWoodHill, colForest, colWood, colSwamp, colMarsh,
// colPlain, colDesert, colCoastal, colSteppes, colAlpine, colBocage, colMoor,
// colPrairie, colFoW, colEventBlock, colPermaBlock, colOvlSupVLow,
// colOvlSupLow, colOvlSupAvg, colOvlSupHigh, colOvlSupVHigh, colToolTip,
// colToolTipNb, colTurn, colFileList, colTutorWinTitle, and the splash-screen
// font components colSplashFont_R, colSplashFont_G and colSplashFont_B.

// The media librarian's transparent key: magenta with an alpha of 0 (the raw
// value 16711935), not an opaque magenta.
extern TColour colMediaKey;
extern TColour colNone;
extern TColour colWhite;
extern TColour colBlack;
extern TColour colBlue;
extern TColour colRed;
extern TColour colMaroon;
extern TColour colParchment;
extern TColour colMiniMap;
extern TColour colSand;
extern TColour colAzure;
extern TColour colCharcoal;
extern TColour colDarkGrey;
extern TColour colGrey;
extern TColour colSilver;
extern TColour colLightGrey;
extern TColour colGreen;
extern TColour colDarkGreen;
extern TColour colOlive;
extern TColour colBrown;
extern TColour colDarkBrown;
extern TColour colKhaki;
extern TColour colTan;
extern TColour colGrass;
extern TColour colDialogText;
extern TColour colDialogParchment;
extern TColour colProgressText;
extern TColour colText;
extern TColour colTextShadow;
extern TColour colRegionVeil;
extern TColour colMidGrey;
extern TColour colGreenVeil;
extern TColour colRedVeil;
extern TColour colRedVeilStrong;
extern TColour colTrajectory;
extern TColour colPanelRed;
extern TColour colRedGlass;
extern TColour colBlueGlass;
extern TColour colRust;
extern TColour colOrange;
extern TColour colAmber;
extern TColour colCream;
extern TColour colIvory;
extern TColour colCornflower;
extern TColour colSage;
extern TColour colCoral;
extern TColour colFlame;
extern TColour colCrimson;
extern TColour colBurntOrange;
extern TColour colMoss;
extern TColour colTeal;
extern TColour colFileListRed;
extern TColour colStone;
extern TColour colSilver2;
extern TColour colPanelWhite;
extern TColour colPanelBlack;
extern TColour colPanelRed2;
extern TColour colStyleWhite;
extern TColour colStyleWhite2;
extern TColour colStyleBlack;
extern TColour colStyleWhite3;
extern TColour colTrajectoryText;
extern TColour colStyleSilver;
extern TColour colStyleCharcoal;
extern TColour colStyleCharcoal2;
extern TColour colStyleCharcoal3;
extern TColour colEventText;
extern TColour colEventText2;
extern TColour colStyleCharcoal4;
extern TColour colMainBar;
extern TColour colOverlayGreen;
extern TColour colOverlayRed;
extern TColour colOverlayYellow;
extern TColour colGreenWash;
extern TColour colBlueWash;
extern TColour colSlateWash;
extern TColour colRoseWash;
extern TColour colTradeBox;
extern TColour colReplayText;

// The font ids as texts, by position in the font list; the font-id constants
// below and the map texts name their font by one of them.
inline constexpr std::array<const char*, 12> FontIdTexts = {"0", "1", "2", "3", "4", "5",
                                                            "6", "7", "8", "9", "10", "11"};

// Font ids of recurring text styles, set by InitFrontEndConstants.
extern std::string fntToolTip;
extern std::string fntMainBar;
extern std::string fntSpare;
extern std::string fntStyleWhite;
extern std::string fntStyleWhite2;
extern std::string fntStyleBlack;
extern std::string fntStyleWhite3;
extern std::string fntStyleSilver;
extern std::string fntStyleCharcoal;
extern std::string fntStyleCharcoal2;
extern std::string fntStyleCharcoal3;
extern std::string fntStyleCharcoal3b;
extern std::string fntEventText2;
extern std::string fntStyleCharcoal4;
extern std::string fntEventText;
extern std::string fntMainBarText;
extern std::string fntOptions;

// Sets the colours and font ids above. Runs once at start-up, before any
// option file is read; it leaves the setting-backed colours alone, so calling
// it after the settings were loaded loses nothing.
void InitFrontEndConstants();
// Puts the colours and font ids above back to their state before
// InitFrontEndConstants (all zero, all empty), so that tests start clean.
void ResetFrontEndConstants();

}  // namespace tolk
