// The interface image names (and name parts) that the exports draw and the click handlers compare.
#pragma once
#include <array>

namespace tolk {

// The draw list and the image under the mouse carry these names as they are:
// a click handler tells one image from another by the exact name, case
// included, so each must match its image file. Names that repeat are separate
// constants for separate uses (the second is marked _2). Texts are
// Windows-1252 bytes; 0xA4 is the placeholder that the readers fill in.

// The backing image of front-end text elements.
inline constexpr char imgLineSupport[] = "LineSupport";

// Defaults of the city-sprite image settings (inoCSE_ModDepotLow, inoCSE_ModDepotNorm,
// inoCSE_GenericCapitalImg, inoCSE_ObjReceiveImg, inoCSE_SmthNotReceiveImg,
// inoCSE_UnitBulletsPlate): the settings hold the names in use, an option file may replace them.
inline constexpr char imgCSSupply[] = "CS_supply.png";
// Each constant is an array, not a pointer, so sizeof counts the closing zero byte: "CS_ammo.png"
// has 11 characters and sizeof gives 12. A length taken from sizeof must drop that byte before it
// is compared with a string length. An array like this converts to const char*, and as it has
// static storage, a pointer to it stays valid for as long as the program runs.
inline constexpr char imgCSAmmo[] = "CS_ammo.png";
inline constexpr char imgCapital[] = "Capital.png";
// The space is part of the name, here and in "Smth Not Receive.png", while the other defaults of
// this group join their words with an underscore or use a single word. Splitting, trimming or
// normalising names at blanks would stop these two from matching.
inline constexpr char imgObjReceive[] = "Obj Receive.png";
inline constexpr char imgSmthNotReceive[] = "Smth Not Receive.png";
// This is a default only. Once an option file replaces the plate name, a comparison with this
// constant no longer finds the plate, so code that needs the image in use has to read the setting.
inline constexpr char imgCityBulletsBack[] = "CityBullets_Back.png";

// Defaults of the credits-screen logo settings inoCredits0 to inoCredits6: the settings
// hold the names in use, an option file may replace them.
inline constexpr char imgCreditsStudio[] = "studio";
// The seven logo defaults carry no extension, unlike the city-sprite defaults above. Compare them
// as bare names: "TLK" and "TLK.png" are different texts.
inline constexpr char imgCreditsTLK[] = "TLK";
inline constexpr char imgCreditsEngine[] = "LogoEngine";
// Case varies within this group: "directx", "inno" and "studio" are all lower case, while
// "LogoEngine", "LogoVarious" and "Publisher" start with a capital. Windows normally opens a file
// whatever the case of its name, so a wrong capital may still load the picture and yet fail an
// exact name comparison.
inline constexpr char imgCreditsDirectX[] = "directx";
inline constexpr char imgCreditsInno[] = "inno";
inline constexpr char imgCreditsVarious[] = "LogoVarious";
inline constexpr char imgCreditsPublisher[] = "Publisher";

// Blank pictures by size.
inline constexpr char img96x32[] = "96x32.bmp";
// In this group the first number stays at 96 and only the second one changes: 32, 48, 64, 96. The
// numbers are plain text in the name, so code that needs the size has to take it from the picture
// or parse it; nothing here ties the text to the real dimensions.
inline constexpr char img96x48[] = "96x48.bmp";
inline constexpr char img96x64[] = "96x64.bmp";
inline constexpr char img96x96[] = "96x96.bmp";

// Bullets and flags of the stack panel, unit lists and city sprites; the names without an
// extension are stems that their readers complete.
inline constexpr char imgStackPanelRedBullet[] = "Stack Panel Red Bullet.png";
// Both Stack Panel bullets are complete names with spaces and an extension, so they can be used as
// they are. The unit_bullets constants that follow are unfinished and match no complete name until
// something is appended.
inline constexpr char imgStackPanelGreenBullet[] = "Stack Panel Green Bullet.png";
// The final 0 belongs to the stem, so whatever a reader appends comes after it: adding "3" gives
// "unit_bullets_green_03", not "unit_bullets_green_3". Taking the 0 out here would change each
// name built from the stem. The yellow, orange and red stems follow the same pattern.
inline constexpr char imgUnitBulletsGreen0[] = "unit_bullets_green_0";
inline constexpr char imgUnitBulletsYellow0[] = "unit_bullets_yellow_0";
inline constexpr char imgUnitBulletsOrange0[] = "unit_bullets_orange_0";
inline constexpr char imgUnitBulletsRed0[] = "unit_bullets_red_0";
// The stem ends without a separator, so a reader that wants one between the stem and its own part
// has to supply it. Joined directly to imgCSFlagExt it gives "CS_Flag_unit.png".
inline constexpr char imgCSFlagUnit[] = "CS_Flag_unit";
inline constexpr char imgCSFlagFleet[] = "CS_Flag_fleet";
// Kept apart from the stems so that a reader can put its own text between the two. The dot is
// included here; adding another one would give a name with two dots.
inline constexpr char imgCSFlagExt[] = ".png";
inline constexpr char imgUpLeftNationalTreasury[] = "UpLeft NationalTreasury.png";
// This stem has no colour word, and "3D" stands directly after "bullets", before the underscore.
// It therefore can't be made from one of the coloured stems by adding a 3D suffix, as can be done
// with many GrpInd names.
inline constexpr char imgUnitBullets3D0[] = "unit_bullets3D_0";
// The five CityBullets colour stems end in an underscore, so the appended part follows directly:
// "CityBullets_Blue_" plus "2" gives "CityBullets_Blue_2". A test for the shorter prefix
// "CityBullets_" would also accept the plate "CityBullets_Back.png", so include the colour when
// telling them apart.
inline constexpr char imgCityBulletsBlue[] = "CityBullets_Blue_";
inline constexpr char imgCityBulletsGreen[] = "CityBullets_Green_";
inline constexpr char imgCityBulletsYellow[] = "CityBullets_Yellow_";
inline constexpr char imgCityBulletsOrange[] = "CityBullets_Orange_";
inline constexpr char imgCityBulletsRed[] = "CityBullets_Red_";
// Unlike the CityBullets stems, this one has no trailing underscore. Code shared by both kinds has
// to allow for that: appending "2" gives "AnchorageBullets_Blue2" here but "CityBullets_Blue_2"
// there.
inline constexpr char imgAnchorageBulletsBlue[] = "AnchorageBullets_Blue";

// The login and logout buttons: off, highlighted, on.
inline constexpr char imgBtnLoginOFF[] = "btn_login_OFF.png";
inline constexpr char imgBtnLoginHL[] = "btn_login_HL.png";
inline constexpr char imgBtnLoginON[] = "btn_login_ON.png";
// The logout names have a capital L in "Logout", while the login names are written "login". Making
// one set from the other by swapping the word alone must keep this difference, or a click on the
// button won't match in an exact comparison.
inline constexpr char imgBtnLogoutOFF[] = "btn_Logout_OFF.png";
inline constexpr char imgBtnLogoutHL[] = "btn_Logout_HL.png";
inline constexpr char imgBtnLogoutON[] = "btn_Logout_ON.png";

// Stack indicators on the map (order, posture and movement markers, 2-D then 3-D), stack
// numbers and the number strips.
inline constexpr char imgGrpIndEntrench[] = "GrpInd_Entrench.png";
// "Arty" follows "Entrench" without an underscore, so "GrpInd_Entrench" is a prefix of this name
// too. A prefix test can't tell the two markers apart; compare whole names, or test for the longer
// one first.
inline constexpr char imgGrpIndEntrenchArty[] = "GrpInd_EntrenchArty.png";
inline constexpr char imgGrpIndForceMove[] = "GrpInd_ForceMove.png";
inline constexpr char imgGrpIndAmbush[] = "GrpInd_Ambush.png";
inline constexpr char imgGrpIndSortieCS[] = "GrpInd_SortieCS.png";
inline constexpr char imgGrpIndEnterCS[] = "GrpInd_EnterCS.png";
inline constexpr char imgGrpIndIntercept[] = "GrpInd_Intercept.png";
inline constexpr char imgGrpIndLoad[] = "GrpInd_Load.png";
inline constexpr char imgGrpIndBuild[] = "GrpInd_Build.png";
inline constexpr char imgGrpIndDestroy[] = "GrpInd_Destroy.png";
// The spelling is "Assaut", here and in the 3-D name, while the posture button and the
// battle-report indicator use "Assault". Respelling the text would make it a different name, so
// change it only together with the image file.
inline constexpr char imgGrpIndAssaut[] = "GrpInd_Assaut.png";
inline constexpr char imgGrpIndOffensive[] = "GrpInd_Offensive.png";
inline constexpr char imgGrpIndDefensive[] = "GrpInd_Defensive.png";
inline constexpr char imgGrpIndPassive[] = "GrpInd_Passive.png";
// Destruct, Surrender and Distant2 have no 3-D constant in this header, and neither has the Pulse
// marker further down. Code that picks the 3-D image by adding "_3D" to a flat name must treat
// them separately.
inline constexpr char imgGrpIndDestruct[] = "GrpInd_Destruct.png";
inline constexpr char imgGrpIndSurrender[] = "GrpInd_Surrender.png";
inline constexpr char imgGrpIndDistant2[] = "GrpInd_Distant2.png";
// Its 3-D partner is "GrpInd_ShuttleM3D.png", with no underscore before "3D". The usual step from
// "X.png" to "X_3D.png" would give "GrpInd_ShuttleM_3D.png", which is not the name declared here.
inline constexpr char imgGrpIndShuttleM[] = "GrpInd_ShuttleM.png";
inline constexpr char imgGrpIndEntrench3D[] = "GrpInd_Entrench_3D.png";
// EntrenchDone, EntrenchDoneArty and AmbushDone exist as 3-D names only. When going back from a
// 3-D name to a flat one, these three have no flat constant to map to.
inline constexpr char imgGrpIndEntrenchDone3D[] = "GrpInd_EntrenchDone_3D.png";
inline constexpr char imgGrpIndEntrenchArty3D[] = "GrpInd_EntrenchArty_3D.png";
inline constexpr char imgGrpIndEntrenchDoneArty3D[] = "GrpInd_EntrenchDoneArty_3D.png";
// From here on most 3-D names are the flat name with "_3D" put before the extension:
// "GrpInd_ForceMove.png" becomes "GrpInd_ForceMove_3D.png". The suffix has to go before the dot;
// appended to the full name it would land behind ".png".
inline constexpr char imgGrpIndForceMove3D[] = "GrpInd_ForceMove_3D.png";
inline constexpr char imgGrpIndAmbush3D[] = "GrpInd_Ambush_3D.png";
inline constexpr char imgGrpIndAmbushDone3D[] = "GrpInd_AmbushDone_3D.png";
inline constexpr char imgGrpIndSortieCS3D[] = "GrpInd_SortieCS_3D.png";
inline constexpr char imgGrpIndEnterCS3D[] = "GrpInd_EnterCS_3D.png";
inline constexpr char imgGrpIndIntercept3D[] = "GrpInd_Intercept_3D.png";
inline constexpr char imgGrpIndLoad3D[] = "GrpInd_Load_3D.png";
inline constexpr char imgGrpIndBuild3D[] = "GrpInd_Build_3D.png";
inline constexpr char imgGrpIndDestroy3D[] = "GrpInd_Destroy_3D.png";
inline constexpr char imgGrpIndAssaut3D[] = "GrpInd_Assaut_3D.png";
inline constexpr char imgGrpIndOffensive3D[] = "GrpInd_Offensive_3D.png";
inline constexpr char imgGrpIndDefensive3D[] = "GrpInd_Defensive_3D.png";
inline constexpr char imgGrpIndPassive3D[] = "GrpInd_Passive_3D.png";
inline constexpr char imgGrpIndNavalBomb3D[] = "GrpInd_NavalBomb_3D.png";
inline constexpr char imgGrpIndRailMove3D[] = "GrpInd_RailMove_3D.png";
inline constexpr char imgGrpIndRiverMove3D[] = "GrpInd_RiverMove_3D.png";
inline constexpr char imgGrpIndEvade3D[] = "GrpInd_Evade_3D.png";
inline constexpr char imgGrpIndEvadeNav3D[] = "GrpInd_EvadeNav_3D.png";
inline constexpr char imgGrpIndSynchMove3D[] = "GrpInd_SynchMove_3D.png";
inline constexpr char imgGrpIndInCS3D[] = "GrpInd_InCS_3D.png";
// This name and its flat partner have no "GrpInd_" prefix although they sit among the stack
// indicators. A filter on that prefix would miss both of them.
inline constexpr char imgFleetInHarbor3D[] = "FleetInHarbor_3D.png";
inline constexpr char imgGrpIndNavIntercept3D[] = "GrpInd_NavIntercept_3D.png";
inline constexpr char imgGrpIndShuttleM3D[] = "GrpInd_ShuttleM3D.png";
// The flat InCS marker is a .bmp, whereas its 3-D partner and the other GrpInd names in this group
// are .png. Deriving either name from the other therefore means changing the extension as well as
// the "_3D" part.
inline constexpr char imgGrpIndInCS[] = "GrpInd_InCS.bmp";
inline constexpr char imgGrpIndArmyNumber[] = "GrpInd_ArmyNumber.png";
inline constexpr char imgGrpIndFleetNumber[] = "GrpInd_FleetNumber.png";
inline constexpr char imgNumbers[] = "numbers.png";
// "3D" follows "numbers" without an underscore, unlike most 3-D indicator names. The strip
// "Numbers_Big.png" further down also differs in its capital N, so the three strips don't share
// one common prefix in an exact comparison.
inline constexpr char imgNumbers3D[] = "numbers3D.png";
inline constexpr char imgFleetInHarbor[] = "FleetInHarbor.png";
inline constexpr char imgGrpIndPulse[] = "GrpInd_Pulse.png";
inline constexpr char imgGrpIndNavalBomb[] = "GrpInd_NavalBomb.png";
inline constexpr char imgGrpIndRailMove[] = "GrpInd_RailMove.png";
inline constexpr char imgGrpIndRiverMove[] = "GrpInd_RiverMove.png";
inline constexpr char imgGrpIndEvade[] = "GrpInd_Evade.png";
inline constexpr char imgGrpIndEvadeNav[] = "GrpInd_EvadeNav.png";
inline constexpr char imgGrpIndSynchMove[] = "GrpInd_SynchMove.png";
inline constexpr char imgGrpIndNavIntercept[] = "GrpInd_NavIntercept.png";

// Stems of the ammunition and supply indicator images and the extension their readers append.
inline constexpr char imgAmmoIndicatorStem[] = "AmmoIndicator_";
// The stem already ends in the separator, and a reader joins three pieces: "SupplyIndicator_" plus
// "3" plus ".bmp" gives "SupplyIndicator_3.bmp". That differs from the complete name
// "SupplyIndicator.bmp", declared separately with the gauges, which has no underscore.
inline constexpr char imgSupplyIndicatorStem[] = "SupplyIndicator_";
// One extension serves both stems, so changing it changes the ammunition names and the supply
// names together. It is ".bmp", not the ".png" that the other split-off extensions in this header
// use.
inline constexpr char imgIndicatorStemExt[] = ".bmp";

// Tabs of the selected-stack panel. A click is told apart by the exact image name under the
// mouse, so these must match the image files exactly, case included.
inline constexpr char imgGroupTab[] = "GroupTab.png";
// The lit state is marked by "On" directly before the extension, with no underscore and a small n.
// Other buttons use "_ON" or "_on", so a common suffix test doesn't work across the groups.
inline constexpr char imgGroupTabOn[] = "GroupTabOn.png";
// The plain "GroupTab" text starts all six tab names. Testing for that prefix shows that a tab was
// hit but not which one; only the whole name separates "GroupTab.png" from "GroupTab_Army.png".
inline constexpr char imgGroupTabArmy[] = "GroupTab_Army.png";
inline constexpr char imgGroupTabArmyOn[] = "GroupTab_ArmyOn.png";
inline constexpr char imgGroupTabCorps[] = "GroupTab_Corps.png";
inline constexpr char imgGroupTabCorpsOn[] = "GroupTab_CorpsOn.png";

// The city image of the structures export and the movement-trajectory images by kind of move.
inline constexpr char imgCity[] = "City.png";
// The movement names use a hyphen after "mvt" where most groups use an underscore. The move kind
// is the only part that changes among the five names.
inline constexpr char imgMvtSea[] = "mvt-sea.png";
inline constexpr char imgMvtRiver[] = "mvt-river.png";
inline constexpr char imgMvtRail[] = "mvt-rail.png";
inline constexpr char imgMvtRoad[] = "mvt-road.png";
inline constexpr char imgMvtStop[] = "mvt-stop.png";

// Panel pictures and textures, the file-picker line images, three faction-picker entries and
// four structure words.
inline constexpr char imgAsset1[] = "Asset1.png";
// Six numbered panel pictures share the prefix "Asset". "Assets_PieChart.png" starts with the same
// five letters, so a prefix test for "Asset" alone would take the pie chart for one of them.
inline constexpr char imgAsset2[] = "Asset2.png";
inline constexpr char imgAsset3[] = "Asset3.png";
inline constexpr char imgAsset4[] = "Asset4.png";
inline constexpr char imgAsset5[] = "Asset5.png";
inline constexpr char imgAsset6[] = "Asset6.png";
inline constexpr char imgUpRightTurnString[] = "UpRight TurnString.bmp";
inline constexpr char imgSelectCircle[] = "Select Circle.bmp";
inline constexpr char imgFilePickerLine[] = "FilePicker Line.bmp";
// The variants add a space and a lower-case word before the extension, so "FilePicker Line"
// without its extension is the common start of all three line images. Tell the rows apart by the
// full name; a search for that common part matches each of them.
inline constexpr char imgFilePickerLineAttach[] = "FilePicker Line attach.bmp";
inline constexpr char imgFilePickerLineInternet[] = "FilePicker Line internet.bmp";
inline constexpr char imgBuildAction[] = "Build Action.bmp";
inline constexpr char imgLogo[] = "Logo.png";
inline constexpr char imgUpLeftNationRank[] = "UpLeft Nation Rank.png";
inline constexpr char imgUpGlassEffect[] = "Up Glass Effect.png";
inline constexpr char imgDownGlassEffect[] = "Down Glass Effect.png";
inline constexpr char imgAlpha32b[] = "Alpha32b.png";
inline constexpr char imgGrass[] = "grass.bmp";
inline constexpr char imgRock[] = "rock.bmp";
inline constexpr char imgStructureWordDepot[] = "Depot";
// "Fort" is also the beginning of "Fortress". If these words are searched for inside a longer
// text, look for "Fortress" first, or a fortress would be taken for a fort. With a comparison of
// whole words the order doesn't matter.
inline constexpr char imgStructureWordFort[] = "Fort";
inline constexpr char imgStructureWordFortress[] = "Fortress";
// This bare word is a different constant from imgCity, which holds "City.png". It also starts the
// city sprite templates and names such as "City_lvl.png", so as a prefix it matches much more than
// one structure.
inline constexpr char imgStructureWordCity[] = "City";
inline constexpr char imgRedAlt32[] = "RedAlt32.bmp";
inline constexpr char imgWhite32[] = "White32.bmp";
inline constexpr char imgRailway32[] = "Railway32.bmp";
inline constexpr char imgDownright2PanelBgd[] = "Downright 2 Panel Bgd.png";
// The three faction-picker names carry no extension, and their last part is "_Txt" with a capital
// T. They are compared as bare names, so appending ".png" to one side only would break the match.
inline constexpr char imgFactionPickNewGameTxt[] = "FactionPick_NewGame_Txt";
inline constexpr char imgFactionPickLoadGameTxt[] = "FactionPick_LoadGame_Txt";
inline constexpr char imgFactionPickReplayTxt[] = "FactionPick_Replay_Txt";

// Structure sprites and their indicators; the structure exports put a number at each
// placeholder byte 0xA4.
inline constexpr char imgNoIndustry[] = "NoIndustry.png";
inline constexpr char imgGround[] = "Ground\xA4_\xA4.png";
// Two placeholders take two separate numbers: filling in 3 and then 1 gives "Groundb3_1.png".
// Replacing every 0xA4 in one go would put the same number in both places. The b stands before the
// escape; written straight after it, the compiler would read it as another hex digit, because \x
// takes as many hex digits as it can.
inline constexpr char imgGroundb[] = "Groundb\xA4_\xA4.png";
// Where char is signed, as it is by default with the usual Windows compilers, the placeholder
// element has the value -92, not 164. Compare it with '\xA4' or cast to unsigned char first; a
// test against the integer 0xA4 would never be true. A lone 0xA4 is not valid UTF-8 either, so the
// text must not go through a UTF-8 conversion before the number is put in.
inline constexpr char imgCityscapeGround[] = "Cityscape_ground\xA4.png";
inline constexpr char imgIndusConstr[] = "IndusConstr.png";
// Same text as imgIndusConstr but a separate array with its own address. Comparing the texts
// treats the two as equal, while comparing pointers doesn't, so code that needs to know which use
// it is dealing with can't learn it from the name.
inline constexpr char imgIndusConstr_2[] = "IndusConstr.png";
inline constexpr char imgAgriConstr[] = "AgriConstr.png";
inline constexpr char imgMineConstr[] = "MineConstr.png";
inline constexpr char imgRailConstr[] = "RailConstr.png";
inline constexpr char imgStructActive[] = "Struct_active.png";
// The three states are active, unactive and cancel. "active" is contained in "unactive", so a
// substring search for it finds both; compare the whole names.
inline constexpr char imgStructUnactive[] = "Struct_unactive.png";
inline constexpr char imgStructCancel[] = "Struct_cancel.png";
// The placeholder is one byte, but the number put there may be longer. With 2 the name stays at 10
// characters, "depot2.png"; with 12 it grows to 11. A buffer for the result has to be sized for
// the filled-in name, not for the template.
inline constexpr char imgDepot[] = "depot\xA4.png";
// The 0 before the placeholder is fixed text: 3 gives "Fortification_03.png". It is not padding
// that adapts to the number, so 10 would give "Fortification_010.png".
inline constexpr char imgFortification0[] = "Fortification_0\xA4.png";
inline constexpr char imgMiniflagMast32[] = "Miniflag_Mast32.png";
// A complete name with no placeholder. Its start equals what imgDepot gives for 2, but "_only"
// sets it apart from "depot2.png", so a prefix test on "depot2" would match both.
inline constexpr char imgDepot2Only[] = "depot2_only.png";
inline constexpr char imgUpgrade1[] = "upgrade1.png";
inline constexpr char imgUpgrade2[] = "upgrade2.png";
inline constexpr char imgCityLvl[] = "City_lvl.png";
inline constexpr char imgHarborLvl[] = "Harbor_lvl.png";
inline constexpr char imgFortLvl[] = "Fort_lvl.png";
inline constexpr char imgCityDepotIndic[] = "City_Depot_Indic.png";
// From here to the end of the group, each name has to be filled in before it can match an image;
// the raw template still contains the byte 0xA4. Comparing a drawn name with the template itself
// therefore fails.
inline constexpr char imgFactoryIndic[] = "FactoryIndic\xA4.png";
inline constexpr char imgCountryIndic[] = "CountryIndic\xA4.png";
inline constexpr char imgAnchorageBase[] = "anchorage_base\xA4.png";
inline constexpr char imgAnchor[] = "anchor\xA4.png";
inline constexpr char imgAnchorageHangar[] = "anchorage_hangar\xA4.png";
inline constexpr char imgAnchorageSailships[] = "anchorage_sailships\xA4.png";
inline constexpr char imgAnchorageSteamships[] = "anchorage_steamships\xA4.png";
// The underscore before the placeholder is fixed text, so 2 gives "Crane_2.png", while the
// anchorage and harbor templates put the number straight after the word, as in "harbor_anim2.png".
inline constexpr char imgCrane[] = "Crane_\xA4.png";
inline constexpr char imgCoalingStation[] = "coaling_station\xA4.png";
// This is the second kind of template with two numbers: 4 and 2 in that order give
// "building4_2.png". The underscore keeps them apart, so 1 and 12 stay distinct from 11 and 2.
inline constexpr char imgBuilding[] = "building\xA4_\xA4.png";
inline constexpr char imgHarborAnim[] = "harbor_anim\xA4.png";
inline constexpr char imgHarborSailships[] = "harbor_sailships\xA4.png";
inline constexpr char imgHarborSteamships[] = "harbor_steamships\xA4.png";

// Filter buttons of the economy widgets, then of the recruitment sub-mode, then the parts the
// national filter buttons are built from.
inline constexpr char imgBtnFltAllOff[] = "btnflt_all_off.png";
// The economy buttons come in pairs of _off and _on, declared off first. Only the last word
// differs, which lets code switch the state by choosing the other constant of the pair.
inline constexpr char imgBtnFltAllOn[] = "btnflt_all_on.png";
inline constexpr char imgBtnFltAgriOff[] = "btnflt_agri_off.png";
inline constexpr char imgBtnFltAgriOn[] = "btnflt_agri_on.png";
inline constexpr char imgBtnFltMineOff[] = "btnflt_mine_off.png";
inline constexpr char imgBtnFltMineOn[] = "btnflt_mine_on.png";
inline constexpr char imgBtnFltIndusOff[] = "btnflt_indus_off.png";
inline constexpr char imgBtnFltIndusOn[] = "btnflt_indus_on.png";
inline constexpr char imgBtnFltColoOff[] = "btnflt_colo_off.png";
inline constexpr char imgBtnFltColoOn[] = "btnflt_colo_on.png";
inline constexpr char imgBtnFltMilitOff[] = "btnflt_milit_off.png";
inline constexpr char imgBtnFltMilitOn[] = "btnflt_milit_on.png";
inline constexpr char imgBtnFltVariousOff[] = "btnflt_various_off.png";
inline constexpr char imgBtnFltVariousOn[] = "btnflt_various_on.png";
// The recruitment "all" pair has the same texts as imgBtnFltAllOn and imgBtnFltAllOff. A click on
// either button therefore yields the same image name, and the handler needs to know which panel or
// sub-mode is showing to decide what it means.
inline constexpr char imgBtnFltRecruitAllOn[] = "btnflt_all_on.png";
// In the recruitment group the on name is declared before the off name, the reverse of the economy
// group. Keep this in mind when copying the constants into a table indexed by state.
inline constexpr char imgBtnFltRecruitAllOff[] = "btnflt_all_off.png";
inline constexpr char imgBtnFltCrpOn[] = "btnflt_crp_on.png";
inline constexpr char imgBtnFltCrpOff[] = "btnflt_crp_off.png";
inline constexpr char imgBtnFltDivOn[] = "btnflt_div_on.png";
inline constexpr char imgBtnFltDivOff[] = "btnflt_div_off.png";
inline constexpr char imgBtnFltBdeOn[] = "btnflt_bde_on.png";
inline constexpr char imgBtnFltBdeOff[] = "btnflt_bde_off.png";
inline constexpr char imgBtnFltInfOn[] = "btnflt_inf_on.png";
inline constexpr char imgBtnFltInfOff[] = "btnflt_inf_off.png";
inline constexpr char imgBtnFltCavOn[] = "btnflt_cav_on.png";
inline constexpr char imgBtnFltCavOff[] = "btnflt_cav_off.png";
inline constexpr char imgBtnFltArtOn[] = "btnflt_art_on.png";
inline constexpr char imgBtnFltArtOff[] = "btnflt_art_off.png";
inline constexpr char imgBtnFltOthOn[] = "btnflt_oth_on.png";
inline constexpr char imgBtnFltOthOff[] = "btnflt_oth_off.png";
inline constexpr char imgBtnFltNavOn[] = "btnflt_nav_on.png";
inline constexpr char imgBtnFltNavOff[] = "btnflt_nav_off.png";
inline constexpr char imgBtnFltFrtOn[] = "btnflt_frt_on.png";
inline constexpr char imgBtnFltFrtOff[] = "btnflt_frt_off.png";
// Prefix of a name built from four parts: this, a middle part, an on or off suffix, and the
// extension. With "all" in the middle and the on suffix, "btnnatflt_" + "all" + "_on" + ".png"
// gives "btnnatflt_all_on.png", the very text of imgBtnNatFltAllOn.
inline constexpr char imgBtnNatFlt[] = "btnnatflt_";
// The underscore belongs to the suffix, so the middle part must not end in one. When taking a name
// apart, remove the extension first, then this suffix, then the prefix; what remains is the middle
// part.
inline constexpr char imgBtnNatFltOnSuffix[] = "_on";
inline constexpr char imgBtnNatFltOffSuffix[] = "_off";
inline constexpr char imgBtnNatFltExt[] = ".png";
// Because the "all" button has the same form as the built names, a parser that strips prefix and
// suffix returns "all" for it. Test for the two complete names first, or treat "all" as a special
// value.
inline constexpr char imgBtnNatFltAllOn[] = "btnnatflt_all_on.png";
inline constexpr char imgBtnNatFltAllOff[] = "btnnatflt_all_off.png";

// Objective stars and the score window.
inline constexpr char imgObjStarSilver[] = "ObjStarSilver.png";
inline constexpr char imgObjStarGold[] = "ObjStarGold.png";
// This name has no size part. The sized stars declared later follow the pattern "Star7_40.png", so
// this one is not a member of that series.
inline constexpr char imgStar7[] = "Star7.png";
inline constexpr char imgScoresVictory[] = "scores_victory.png";
inline constexpr char imgScoresDefeat[] = "scores_defeat.png";
inline constexpr char imgGlassEffect[] = "GlassEffect.png";

// Posture and rules-of-engagement buttons of the selected-stack panel.
inline constexpr char imgPosAssault[] = "Pos_Assault.bmp";
// Posture buttons have a plain and an _ON form; there is no _OFF form here, unlike the
// rules-of-engagement and special-order buttons. Code that builds the name of a disabled button
// must not do so for postures.
inline constexpr char imgPosAssaultON[] = "Pos_Assault_ON.bmp";
inline constexpr char imgPosOffensive[] = "Pos_Offensive.bmp";
inline constexpr char imgPosOffensiveON[] = "Pos_Offensive_ON.bmp";
// The posture is written "Defence" here but "Defensive" in the stack and battle-report indicators.
// Swapping the prefix of a posture button therefore doesn't give the matching indicator name; each
// needs its own constant.
inline constexpr char imgPosDefence[] = "Pos_Defence.bmp";
inline constexpr char imgPosDefenceON[] = "Pos_Defence_ON.bmp";
inline constexpr char imgPosPassive[] = "Pos_Passive.bmp";
inline constexpr char imgPosPassiveON[] = "Pos_Passive_ON.bmp";
inline constexpr char imgROEOff1[] = "ROE_off1.png";
// The lower-case "off" in the middle is part of the button's own name, and the upper-case "_OFF"
// at the end is the state. A search that ignores case finds "off" even in "ROE_off1_ON.png", so
// look only at the ending, with its case.
inline constexpr char imgROEOff1OFF[] = "ROE_off1_OFF.png";
inline constexpr char imgROEOff1ON[] = "ROE_off1_ON.png";
inline constexpr char imgROEOff2[] = "ROE_off2.png";
inline constexpr char imgROEOff2OFF[] = "ROE_off2_OFF.png";
inline constexpr char imgROEOff2ON[] = "ROE_off2_ON.png";
inline constexpr char imgROEOff3[] = "ROE_off3.png";
inline constexpr char imgROEOff3OFF[] = "ROE_off3_OFF.png";
inline constexpr char imgROEOff3ON[] = "ROE_off3_ON.png";
inline constexpr char imgROEOff4[] = "ROE_off4.png";
inline constexpr char imgROEOff4OFF[] = "ROE_off4_OFF.png";
inline constexpr char imgROEOff4ON[] = "ROE_off4_ON.png";
// The def buttons repeat the pattern of the off buttons: numbers 1 to 4, each plain, _OFF and _ON.
// Declared in that order they give 12 names per set, but the state order is not the one used by
// the special orders below, where _ON comes before _OFF.
inline constexpr char imgROEDef1[] = "ROE_def1.png";
inline constexpr char imgROEDef1OFF[] = "ROE_def1_OFF.png";
inline constexpr char imgROEDef1ON[] = "ROE_def1_ON.png";
inline constexpr char imgROEDef2[] = "ROE_def2.png";
inline constexpr char imgROEDef2OFF[] = "ROE_def2_OFF.png";
inline constexpr char imgROEDef2ON[] = "ROE_def2_ON.png";
inline constexpr char imgROEDef3[] = "ROE_def3.png";
inline constexpr char imgROEDef3OFF[] = "ROE_def3_OFF.png";
inline constexpr char imgROEDef3ON[] = "ROE_def3_ON.png";
inline constexpr char imgROEDef4[] = "ROE_def4.png";
inline constexpr char imgROEDef4OFF[] = "ROE_def4_OFF.png";
inline constexpr char imgROEDef4ON[] = "ROE_def4_ON.png";

// Special-order buttons: plain, then _ON, then _OFF.
inline constexpr char imgSOBuildFort[] = "SO_BuildFort.bmp";
inline constexpr char imgSOBuildDepot[] = "SO_BuildDepot.bmp";
inline constexpr char imgSOOutCS[] = "SO_OutCS.bmp";
inline constexpr char imgSOInCS[] = "SO_InCS.bmp";
inline constexpr char imgSODesFort[] = "SO_DesFort.bmp";
inline constexpr char imgSODesStruc[] = "SO_DesStruc.bmp";
inline constexpr char imgSOForceMarch[] = "SO_ForceMarch.bmp";
inline constexpr char imgSOAmbush[] = "SO_Ambush.bmp";
inline constexpr char imgSOEntrench[] = "SO_Entrench.bmp";
inline constexpr char imgSONavalBomb[] = "SO_NavalBomb.bmp";
// Both NavalBomb constants have the same text in each of the three states. A lookup from image
// name to order finds the first match, so the second entry can't be reached by name alone.
inline constexpr char imgSONavalBomb_2[] = "SO_NavalBomb.bmp";
inline constexpr char imgSOSynchMove[] = "SO_SynchMove.bmp";
inline constexpr char imgSODistantUnload[] = "SO_DistantUnload.bmp";
inline constexpr char imgSOMoveRail[] = "SO_MoveRail.bmp";
inline constexpr char imgSOMoveRiver[] = "SO_MoveRiver.bmp";
inline constexpr char imgSOCreateArmy[] = "SO_CreateArmy.bmp";
inline constexpr char imgSODismissArmy[] = "SO_DismissArmy.bmp";
inline constexpr char imgSOAttach[] = "SO_Attach.bmp";
inline constexpr char imgSODetach[] = "SO_Detach.bmp";
inline constexpr char imgSOCombine[] = "SO_Combine.bmp";
inline constexpr char imgSOSplit[] = "SO_Split.bmp";
inline constexpr char imgSOSwapLeader[] = "SO_SwapLeader.bmp";
inline constexpr char imgSOPromoteLeader[] = "SO_PromoteLeader.bmp";
inline constexpr char imgSODemoteLeader[] = "SO_DemoteLeader.bmp";
inline constexpr char imgSOEvade[] = "SO_Evade.bmp";
inline constexpr char imgSOEvadeNav[] = "SO_EvadeNav.bmp";
inline constexpr char imgSOBuildRail[] = "SO_BuildRail.bmp";
inline constexpr char imgSODesRail[] = "SO_DesRail.bmp";
inline constexpr char imgSORecruit[] = "SO_Recruit.bmp";
inline constexpr char imgSORelocateUnit[] = "SO_RelocateUnit.bmp";
// NavIntercept is a .png in all three states, while the other special orders are .bmp. Building
// order names from a stem with one fixed extension would miss this button.
inline constexpr char imgSONavIntercept[] = "SO_NavIntercept.png";
inline constexpr char imgSODestruct[] = "SO_Destruct.bmp";
inline constexpr char imgSOSurrender[] = "SO_Surrender.bmp";
// The _ON run repeats the order of the plain run, 33 names each, so equal positions belong to the
// same order. A new order has to go in at the same place in both if tables are built from these
// runs.
inline constexpr char imgSOBuildFortON[] = "SO_BuildFort_ON.bmp";
inline constexpr char imgSOBuildDepotON[] = "SO_BuildDepot_ON.bmp";
inline constexpr char imgSOOutCSON[] = "SO_OutCS_ON.bmp";
inline constexpr char imgSOInCSON[] = "SO_InCS_ON.bmp";
inline constexpr char imgSODesFortON[] = "SO_DesFort_ON.bmp";
inline constexpr char imgSODesStrucON[] = "SO_DesStruc_ON.bmp";
inline constexpr char imgSOForceMarchON[] = "SO_ForceMarch_ON.bmp";
inline constexpr char imgSOAmbushON[] = "SO_Ambush_ON.bmp";
inline constexpr char imgSOEntrenchON[] = "SO_Entrench_ON.bmp";
inline constexpr char imgSONavalBombON[] = "SO_NavalBomb_ON.bmp";
inline constexpr char imgSONavalBombON_2[] = "SO_NavalBomb_ON.bmp";
inline constexpr char imgSOSynchMoveON[] = "SO_SynchMove_ON.bmp";
inline constexpr char imgSODistantUnloadON[] = "SO_DistantUnload_ON.bmp";
inline constexpr char imgSOMoveRailON[] = "SO_MoveRail_ON.bmp";
inline constexpr char imgSOMoveRiverON[] = "SO_MoveRiver_ON.bmp";
inline constexpr char imgSOCreateArmyON[] = "SO_CreateArmy_ON.bmp";
inline constexpr char imgSODismissArmyON[] = "SO_DismissArmy_ON.bmp";
inline constexpr char imgSOAttachON[] = "SO_Attach_ON.bmp";
inline constexpr char imgSODetachON[] = "SO_Detach_ON.bmp";
inline constexpr char imgSOCombineON[] = "SO_Combine_ON.bmp";
inline constexpr char imgSOSplitON[] = "SO_Split_ON.bmp";
inline constexpr char imgSOSwapLeaderON[] = "SO_SwapLeader_ON.bmp";
inline constexpr char imgSOPromoteLeaderON[] = "SO_PromoteLeader_ON.bmp";
inline constexpr char imgSODemoteLeaderON[] = "SO_DemoteLeader_ON.bmp";
inline constexpr char imgSOEvadeON[] = "SO_Evade_ON.bmp";
inline constexpr char imgSOEvadeNavON[] = "SO_EvadeNav_ON.bmp";
inline constexpr char imgSOBuildRailON[] = "SO_BuildRail_ON.bmp";
inline constexpr char imgSODesRailON[] = "SO_DesRail_ON.bmp";
inline constexpr char imgSORecruitON[] = "SO_Recruit_ON.bmp";
inline constexpr char imgSORelocateUnitON[] = "SO_RelocateUnit_ON.bmp";
inline constexpr char imgSONavInterceptON[] = "SO_NavIntercept_ON.png";
inline constexpr char imgSODestructON[] = "SO_Destruct_ON.bmp";
inline constexpr char imgSOSurrenderON[] = "SO_Surrender_ON.bmp";
inline constexpr char imgSOBuildFortOFF[] = "SO_BuildFort_OFF.bmp";
inline constexpr char imgSOBuildDepotOFF[] = "SO_BuildDepot_OFF.bmp";
inline constexpr char imgSOOutCSOFF[] = "SO_OutCS_OFF.bmp";
inline constexpr char imgSOInCSOFF[] = "SO_InCS_OFF.bmp";
// DesFort and DesStruc have no _OFF constant, so this run has 31 names against 33 in the other
// two. Up to InCS the positions agree; from here on each entry sits two places earlier than in the
// plain run. Pair the states by name, not by a shared index.
inline constexpr char imgSOForceMarchOFF[] = "SO_ForceMarch_OFF.bmp";
inline constexpr char imgSOAmbushOFF[] = "SO_Ambush_OFF.bmp";
inline constexpr char imgSOEntrenchOFF[] = "SO_Entrench_OFF.bmp";
inline constexpr char imgSONavalBombOFF[] = "SO_NavalBomb_OFF.bmp";
inline constexpr char imgSONavalBombOFF_2[] = "SO_NavalBomb_OFF.bmp";
inline constexpr char imgSOSynchMoveOFF[] = "SO_SynchMove_OFF.bmp";
inline constexpr char imgSODistantUnloadOFF[] = "SO_DistantUnload_OFF.bmp";
inline constexpr char imgSOMoveRailOFF[] = "SO_MoveRail_OFF.bmp";
inline constexpr char imgSOMoveRiverOFF[] = "SO_MoveRiver_OFF.bmp";
inline constexpr char imgSOCreateArmyOFF[] = "SO_CreateArmy_OFF.bmp";
inline constexpr char imgSODismissArmyOFF[] = "SO_DismissArmy_OFF.bmp";
inline constexpr char imgSOAttachOFF[] = "SO_Attach_OFF.bmp";
inline constexpr char imgSODetachOFF[] = "SO_Detach_OFF.bmp";
inline constexpr char imgSOCombineOFF[] = "SO_Combine_OFF.bmp";
inline constexpr char imgSOSplitOFF[] = "SO_Split_OFF.bmp";
inline constexpr char imgSOSwapLeaderOFF[] = "SO_SwapLeader_OFF.bmp";
inline constexpr char imgSOPromoteLeaderOFF[] = "SO_PromoteLeader_OFF.bmp";
inline constexpr char imgSODemoteLeaderOFF[] = "SO_DemoteLeader_OFF.bmp";
inline constexpr char imgSOEvadeOFF[] = "SO_Evade_OFF.bmp";
inline constexpr char imgSOEvadeNavOFF[] = "SO_EvadeNav_OFF.bmp";
inline constexpr char imgSOBuildRailOFF[] = "SO_BuildRail_OFF.bmp";
inline constexpr char imgSODesRailOFF[] = "SO_DesRail_OFF.bmp";
inline constexpr char imgSORecruitOFF[] = "SO_Recruit_OFF.bmp";
inline constexpr char imgSORelocateUnitOFF[] = "SO_RelocateUnit_OFF.bmp";
inline constexpr char imgSONavInterceptOFF[] = "SO_NavIntercept_OFF.png";
inline constexpr char imgSODestructOFF[] = "SO_Destruct_OFF.bmp";
inline constexpr char imgSOSurrenderOFF[] = "SO_Surrender_OFF.bmp";

// Region indicator and bombardment markers, the assets pie chart, the big numbers and the
// minimap picture.
inline constexpr char imgBAssault[] = "b_assault.png";
inline constexpr char imgArmyRatio[] = "army-ratio.png";
inline constexpr char imgMapPillage[] = "map_pillage.png";
// Second constant for the same picture, with an address of its own. If the file is renamed, both
// constants have to change, since neither is defined through the other.
inline constexpr char imgMapPillage_2[] = "map_pillage.png";
// The flat siege name has no extension, while its 3-D partner is complete with "_3D.png". Compared
// as whole texts, "map_siege" and "map_siege.png" differ, and as a prefix "map_siege" also matches
// the 3-D name.
inline constexpr char imgMapSiege[] = "map_siege";
inline constexpr char imgMapSiege3D[] = "map_siege_3D.png";
inline constexpr char imgMapDestrail[] = "map_destrail.png";
inline constexpr char imgMapBreach[] = "map_breach.png";
// In this group only siege, breach and navalbomb have a 3-D name. Pillage, destrail, navalblock
// and navalfrozen have just the flat one, so a general "add _3D" rule would ask for names that
// aren't declared here.
inline constexpr char imgMapBreach3D[] = "map_breach_3D.png";
inline constexpr char imgMapNavalbomb[] = "map_navalbomb.png";
inline constexpr char imgMapNavalbomb3D[] = "map_navalbomb_3D.png";
inline constexpr char imgMapNavalblock[] = "map_navalblock.png";
inline constexpr char imgMapNavalfrozen[] = "map_navalfrozen.png";
inline constexpr char imgAssetsPieChart[] = "Assets_PieChart.png";
inline constexpr char imgNumbersBig[] = "Numbers_Big.png";
inline constexpr char imgMinimap[] = "Minimap.bmp";

// Gauges and indicators.
inline constexpr char imgSymboleJauge1[] = "symbole jauge_1.bmp";
// The name mixes a space and an underscore: "symbole jauge_2.bmp". This series runs from 1 to 5
// with no entry for 0, whereas the Unit_Gauge series below starts at 0.
inline constexpr char imgSymboleJauge2[] = "symbole jauge_2.bmp";
inline constexpr char imgSymboleJauge3[] = "symbole jauge_3.bmp";
inline constexpr char imgSymboleJauge4[] = "symbole jauge_4.bmp";
inline constexpr char imgSymboleJauge5[] = "symbole jauge_5.bmp";
inline constexpr char imgUnitGauge0[] = "Unit_Gauge_0.png";
// The number runs from 0 to 5, so the series has six images. A value used to choose one has to be
// limited to that range first, because no name exists for 6 or for a negative number.
inline constexpr char imgUnitGauge1[] = "Unit_Gauge_1.png";
inline constexpr char imgUnitGauge2[] = "Unit_Gauge_2.png";
inline constexpr char imgUnitGauge3[] = "Unit_Gauge_3.png";
inline constexpr char imgUnitGauge4[] = "Unit_Gauge_4.png";
inline constexpr char imgUnitGauge5[] = "Unit_Gauge_5.png";
inline constexpr char imgSupplyGauge0[] = "supply-gauge_0.png";
// Here the number goes up in steps of 20 from 0 to 100, not by index. A percentage has to be
// brought to a step first: 47 rounded down to a multiple of 20 gives 40 and "supply-gauge_40.png",
// while "supply-gauge_47.png" is not declared.
inline constexpr char imgSupplyGauge20[] = "supply-gauge_20.png";
inline constexpr char imgSupplyGauge40[] = "supply-gauge_40.png";
inline constexpr char imgSupplyGauge60[] = "supply-gauge_60.png";
inline constexpr char imgSupplyGauge80[] = "supply-gauge_80.png";
inline constexpr char imgSupplyGauge100[] = "supply-gauge_100.png";
inline constexpr char imgVPGauge[] = "VPGauge.png";
inline constexpr char imgSupplyIndicator[] = "SupplyIndicator.bmp";
// Complete name without a number. The numbered images come from imgAmmoIndicatorStem, which has an
// underscore at its end, so "AmmoIndicator.bmp" never results from joining that stem with the
// extension.
inline constexpr char imgAmmoIndicator[] = "AmmoIndicator.bmp";
inline constexpr char imgActivationON[] = "ActivationON.bmp";
// The state follows the word without an underscore and in capitals. "ActivableOFF.png" further
// down uses the same form, but the word and the extension differ.
inline constexpr char imgActivationOFF[] = "ActivationOFF.bmp";

// Unit-type symbols, plates and rank stars by zoom size.
inline constexpr char imgSymbolIndians[] = "symbol_indians.png";
inline constexpr char imgSymbolInf[] = "symbol_inf.png";
// "symbol_inf" is also the start of "symbol_inflight", so a prefix test for the first accepts the
// second. Include the dot or compare the complete name.
inline constexpr char imgSymbolInflight[] = "symbol_inflight.png";
inline constexpr char imgSymbolMilitia[] = "symbol_militia.png";
inline constexpr char imgSymbolArty[] = "symbol_arty.png";
inline constexpr char imgSymbolCav[] = "symbol_cav.png";
inline constexpr char imgSymbolTransport[] = "symbol_transport.png";
inline constexpr char imgSymbolWarship[] = "symbol_warship.png";
inline constexpr char imgSymbolSupply[] = "symbol_supply.png";
inline constexpr char imgGroupBase[] = "Group_base.png";
inline constexpr char imgPlate40[] = "Plate_40.png";
// Eight sizes run from 40 to 180 in steps of 20, and the Star2, Star5 and Star7 series have the
// same eight. The same size can thus select a plate and its star. For an index i from 0 to 7 the
// size is 40 + 20 * i: 3 gives 100 and "Plate_100.png".
inline constexpr char imgPlate60[] = "Plate_60.png";
inline constexpr char imgPlate80[] = "Plate_80.png";
inline constexpr char imgPlate100[] = "Plate_100.png";
inline constexpr char imgPlate120[] = "Plate_120.png";
inline constexpr char imgPlate140[] = "Plate_140.png";
inline constexpr char imgPlate160[] = "Plate_160.png";
inline constexpr char imgPlate180[] = "Plate_180.png";
// The number straight after "Star" is part of the series name, and the one after the underscore is
// the size. "Star2_140.png" is therefore series 2 at size 140; a parser has to split at the
// underscore.
inline constexpr char imgStar2_40[] = "Star2_40.png";
inline constexpr char imgStar2_60[] = "Star2_60.png";
inline constexpr char imgStar2_80[] = "Star2_80.png";
inline constexpr char imgStar2_100[] = "Star2_100.png";
inline constexpr char imgStar2_120[] = "Star2_120.png";
inline constexpr char imgStar2_140[] = "Star2_140.png";
inline constexpr char imgStar2_160[] = "Star2_160.png";
inline constexpr char imgStar2_180[] = "Star2_180.png";
inline constexpr char imgStar5_40[] = "Star5_40.png";
inline constexpr char imgStar5_60[] = "Star5_60.png";
inline constexpr char imgStar5_80[] = "Star5_80.png";
inline constexpr char imgStar5_100[] = "Star5_100.png";
inline constexpr char imgStar5_120[] = "Star5_120.png";
inline constexpr char imgStar5_140[] = "Star5_140.png";
inline constexpr char imgStar5_160[] = "Star5_160.png";
inline constexpr char imgStar5_180[] = "Star5_180.png";
inline constexpr char imgStar7_40[] = "Star7_40.png";
inline constexpr char imgStar7_60[] = "Star7_60.png";
inline constexpr char imgStar7_80[] = "Star7_80.png";
inline constexpr char imgStar7_100[] = "Star7_100.png";
inline constexpr char imgStar7_120[] = "Star7_120.png";
inline constexpr char imgStar7_140[] = "Star7_140.png";
inline constexpr char imgStar7_160[] = "Star7_160.png";
inline constexpr char imgStar7_180[] = "Star7_180.png";
// No extension here, although the sized images before it have one. The size 80x15 is part of the
// name and can't be left off in a comparison.
inline constexpr char imgStringSupport80x15[] = "StringSupport80x15";

// Stack frames, counters and entrenchment frames; the names ending in "_" are prefixes.
inline constexpr char imgArmyBack[] = "Army_Back.png";
inline constexpr char imgArmyShadow[] = "Army_Shadow.png";
inline constexpr char imgArmyFrame[] = "Army_Frame.png";
inline constexpr char imgArmyFrameHL[] = "Army_Frame_HL.png";
inline constexpr char imgArmyIndic[] = "Army_Indic.png";
inline constexpr char imgCorpsIndic[] = "Corps_Indic.png";
// This prefix and imgCounterExt enclose the reader's own part: "Counter_" plus "X" plus ".png"
// gives "Counter_X.png". The underscore is already there, so adding another would produce a
// different name.
inline constexpr char imgCounter[] = "Counter_";
inline constexpr char imgCounterExt[] = ".png";
inline constexpr char imgUnitPowerValuePlate[] = "unit_PowerValue_Plate.png";
inline constexpr char imgSelCityscape[] = "SelCityscape.png";
// This name has a placeholder although it is not among the structure sprites: with 2 it becomes
// "SelHarbor2.png". It has to be filled in before use, unlike the neighbouring SelCityscape, which
// is complete.
inline constexpr char imgSelHarbor[] = "SelHarbor\xA4.png";
inline constexpr char imgSelCityscape_2[] = "SelCityscape.png";
inline constexpr char imgArmyFrameTrench[] = "Army_Frame_Trench.png";
// "_Trench" comes after "_HL", giving "Army_Frame_HL_Trench.png". Code that builds these names
// must add the highlight part first and the trench part second.
inline constexpr char imgArmyFrameHLTrench[] = "Army_Frame_HL_Trench.png";
inline constexpr char imgArmyEntrLv1[] = "Army_Entr_Lv1.png";
// "Arty" follows the level number without a separator. A parser that reads digits after "Lv" stops
// at the A and gets level 1 for both names, so the artillery form has to be recognised separately.
inline constexpr char imgArmyEntrLv1Arty[] = "Army_Entr_Lv1Arty.png";
inline constexpr char imgArmyEntrLv2[] = "Army_Entr_Lv2.png";
inline constexpr char imgArmyEntrLv2Arty[] = "Army_Entr_Lv2Arty.png";
inline constexpr char imgArmyEntrLv3[] = "Army_Entr_Lv3.png";
inline constexpr char imgArmyEntrLv3Arty[] = "Army_Entr_Lv3Arty.png";
// It begins with the text of imgCounter, so a test for "Counter_" matches these counters as well.
// Check the longer prefix first where the two kinds need different treatment. The 48x12 is part of
// the prefix, and a reader appends its text after the final underscore.
inline constexpr char imgCounterNATOsize48x12[] = "Counter_NATOsize48x12_";
inline constexpr char imgSymbolBack26x18[] = "symbol_Back26x18_";

// Mode buttons of the top bar and their animations.
inline constexpr char imgMilit1[] = "milit1.png";
// The six modes of this run each have names numbered 1 to 3, with the number directly before the
// extension. They are separate from the "_mode" names below, which mark highlighting with "_HL"
// and carry no number.
inline constexpr char imgMilit2[] = "milit2.png";
inline constexpr char imgMilit3[] = "milit3.png";
inline constexpr char imgColoni1[] = "coloni1.png";
inline constexpr char imgColoni2[] = "coloni2.png";
inline constexpr char imgColoni3[] = "coloni3.png";
inline constexpr char imgComm1[] = "comm1.png";
inline constexpr char imgComm2[] = "comm2.png";
inline constexpr char imgComm3[] = "comm3.png";
inline constexpr char imgDiplo1[] = "diplo1.png";
inline constexpr char imgDiplo2[] = "diplo2.png";
inline constexpr char imgDiplo3[] = "diplo3.png";
inline constexpr char imgSocio1[] = "socio1.png";
inline constexpr char imgSocio2[] = "socio2.png";
inline constexpr char imgSocio3[] = "socio3.png";
inline constexpr char imgIndus1[] = "indus1.png";
inline constexpr char imgIndus2[] = "indus2.png";
inline constexpr char imgIndus3[] = "indus3.png";
inline constexpr char imgMilitMode[] = "milit_mode.png";
inline constexpr char imgMilitModeHL[] = "milit_mode_HL.png";
inline constexpr char imgEcoMode[] = "eco_mode.png";
inline constexpr char imgEcoModeHL[] = "eco_mode_HL.png";
inline constexpr char imgDiploMode[] = "diplo_mode.png";
inline constexpr char imgDiploModeHL[] = "diplo_mode_HL.png";
inline constexpr char imgSocioMode[] = "socio_mode.png";
inline constexpr char imgSocioModeHL[] = "socio_mode_HL.png";
inline constexpr char imgColoniMode[] = "coloni_mode.png";
inline constexpr char imgColoniModeHL[] = "coloni_mode_HL.png";
inline constexpr char imgCommMode[] = "comm_mode.png";
inline constexpr char imgCommModeHL[] = "comm_mode_HL.png";
inline constexpr char imgBuildingMode[] = "building_mode.png";
// The building mode uses "_ON" for its second image, while the six modes above use "_HL". A rule
// that adds "_HL" to a mode name would miss this one.
inline constexpr char imgBuildingModeON[] = "building_mode_ON.png";
inline constexpr char imgBuildingModeAnim[] = "BuildingMode_Anim.png";
// The animation names write the mode as one word with capitals, "EcoMode_Anim", unlike "eco_mode".
// They can't be derived from the button names by adding a suffix.
inline constexpr char imgEcoModeAnim[] = "EcoMode_Anim.png";
inline constexpr char imgRecruitModeAnim[] = "RecruitMode_Anim.png";

// Leader, army, corps and fleet frames (2-D and 3-D) and unit backs.
inline constexpr char imgFrameArmyIndicFRA[] = "frame_ArmyIndic_FRA.png";
inline constexpr char imgFrameCorpsIndicFRA[] = "frame_CorpsIndic_FRA.png";
inline constexpr char imgFrameGeneralIndicFRA[] = "frame_GeneralIndic_FRA.png";
// FRA and COA are the only two variants here, each with an army, a corps and a general frame, flat
// and 3-D: twelve names in all. A country code other than these two has to be mapped to one of
// them before a name is built.
inline constexpr char imgFrameArmyIndicCOA[] = "frame_ArmyIndic_COA.png";
inline constexpr char imgFrameCorpsIndicCOA[] = "frame_CorpsIndic_COA.png";
inline constexpr char imgFrameGeneralIndicCOA[] = "frame_GeneralIndic_COA.png";
inline constexpr char imgFrameArmyIndicFRA3D[] = "frame_ArmyIndic_FRA_3D.png";
inline constexpr char imgFrameCorpsIndicFRA3D[] = "frame_CorpsIndic_FRA_3D.png";
inline constexpr char imgFrameGeneralIndicFRA3D[] = "frame_GeneralIndic_FRA_3D.png";
inline constexpr char imgFrameArmyIndicCOA3D[] = "frame_ArmyIndic_COA_3D.png";
inline constexpr char imgFrameCorpsIndicCOA3D[] = "frame_CorpsIndic_COA_3D.png";
inline constexpr char imgFrameGeneralIndicCOA3D[] = "frame_GeneralIndic_COA_3D.png";
inline constexpr char imgArmyBack3D[] = "Army_Back_3D.png";
inline constexpr char imgArmyMask3D[] = "Army_Mask_3D.png";
inline constexpr char imgFleetBack[] = "Fleet_Back.png";
inline constexpr char imgFleetShadow[] = "Fleet_Shadow.png";
inline constexpr char imgFleetFrame[] = "Fleet_Frame.png";
inline constexpr char imgFleetFrameHL[] = "Fleet_Frame_HL.png";
inline constexpr char imgLandFrame[] = "Land_Frame.png";
inline constexpr char imgLandFrameHL[] = "Land_Frame_HL.png";
inline constexpr char imgUnitNameBgd[] = "unit_name_bgd.png";
// Lower case throughout, while the other fleet pictures begin with a capital, as in
// "Fleet_Back.png". An exact test for the prefix "Fleet" leaves this one out, and one that ignores
// case takes it in.
inline constexpr char imgFleet[] = "fleet.png";
inline constexpr char imgOrderCorp[] = "order_corp.png";
inline constexpr char imgOrderArmy[] = "order_army.png";
inline constexpr char imgOrderBack[] = "order_back.png";
inline constexpr char imgArmyFrame1[] = "Army_Frame1.png";
// In the numbered frames the digit comes before "_HL": "Army_Frame1_HL.png". To highlight frame 1,
// insert "_HL" before the extension; putting the digit after it would give "Army_Frame_HL1.png",
// which is not declared. The fleet frames follow the same pattern.
inline constexpr char imgArmyFrame1HL[] = "Army_Frame1_HL.png";
inline constexpr char imgArmyFrame2[] = "Army_Frame2.png";
inline constexpr char imgArmyFrame2HL[] = "Army_Frame2_HL.png";
inline constexpr char imgArmyFrame3[] = "Army_Frame3.png";
inline constexpr char imgArmyFrame3HL[] = "Army_Frame3_HL.png";
inline constexpr char imgFleetFrame1[] = "Fleet_Frame1.png";
inline constexpr char imgFleetFrame1HL[] = "Fleet_Frame1_HL.png";
inline constexpr char imgFleetFrame2[] = "Fleet_Frame2.png";
inline constexpr char imgFleetFrame2HL[] = "Fleet_Frame2_HL.png";
inline constexpr char imgFleetFrame3[] = "Fleet_Frame3.png";
inline constexpr char imgFleetFrame3HL[] = "Fleet_Frame3_HL.png";
inline constexpr char imgGrpAssetLoco[] = "GrpAsset_Loco.png";
inline constexpr char imgGrpAssetRiver1[] = "GrpAsset_River1.png";
inline constexpr char imgUnitBack[] = "Unit_Back.png";
inline constexpr char imgUnitBackDouble[] = "Unit_Back_Double.png";

// Small icons, cursors and dots of the panels, the minimap and the replay.
inline constexpr char imgFlagContest[] = "flag_contest.bmp";
inline constexpr char imgIconDetect[] = "icon-detect.bmp";
inline constexpr char imgIconEntrench[] = "icon-entrench.bmp";
inline constexpr char imgIconHide[] = "icon-hide.bmp";
// The control icons are numbered 1 to 4 directly after the word, with no separator, whereas the
// regiment stars below run from 1 to 5 after an underscore. Neither series has an image for 0, so
// a zero value needs a case of its own, such as drawing nothing.
inline constexpr char imgIconControl1[] = "icon-control1.bmp";
inline constexpr char imgIconControl2[] = "icon-control2.bmp";
inline constexpr char imgIconControl3[] = "icon-control3.bmp";
inline constexpr char imgIconControl4[] = "icon-control4.bmp";
inline constexpr char imgRegimentStars1[] = "regiment_stars_1.png";
inline constexpr char imgRegimentStars2[] = "regiment_stars_2.png";
inline constexpr char imgRegimentStars3[] = "regiment_stars_3.png";
inline constexpr char imgRegimentStars4[] = "regiment_stars_4.png";
inline constexpr char imgRegimentStars5[] = "regiment_stars_5.png";
inline constexpr char imgPlaceholder32[] = "Placeholder32.bmp";
inline constexpr char imgMiniMouseCursor[] = "MiniMouseCursor.bmp";
inline constexpr char imgCursorMerge[] = "cursor-merge.png";
inline constexpr char imgLilSquare[] = "LilSquare.bmp";
inline constexpr char imgLilCross[] = "LilCross.bmp";
inline constexpr char imgTerraIncognita[] = "TerraIncognita.png";
inline constexpr char imgCursor32[] = "cursor_32.png";
inline constexpr char imgWaterFall[] = "water_fall.bmp";
inline constexpr char imgWeatherFair[] = "weather_fair.png";
// It shares the start "BR-" with the battle-report indicators but not "BR-indic_". Use the longer
// prefix when picking out the indicators.
inline constexpr char imgBROTANBackAllTransp[] = "BR-OTANBackAllTransp.bmp";
inline constexpr char imgAbiCircle[] = "abi_circle.png";
inline constexpr char imgAbiSquare[] = "abi_square.png";
inline constexpr char imgXpStar[] = "xp-star.png";
inline constexpr char imgUnitDotGreen[] = "unit-dot_green.png";
inline constexpr char imgUnitDotWhite[] = "unit-dot_white.png";

// Battle-report indicators, and the stems of the battle and hosting scale images with the
// extension that follows each.
inline constexpr char imgBRIndicRetreat[] = "BR-indic_retreat.png";
inline constexpr char imgBRIndicRange[] = "BR-indic_range.png";
// The lower-case n in "SUnumber" and the capitals in "MissedCheck" break the mostly lower-case
// pattern of this run. Building these names from lower-case words would miss them.
inline constexpr char imgBRIndicSUnumber[] = "BR-indic_SUnumber.png";
inline constexpr char imgBRIndicUnderCom[] = "BR-indic_underCom.png";
inline constexpr char imgBRIndicMissedCheck[] = "BR-indic_MissedCheck.png";
inline constexpr char imgBRIndicCapture[] = "BR-indic_capture.png";
inline constexpr char imgBRIndicTerrain[] = "BR-indic_terrain.png";
inline constexpr char imgBRIndicCross[] = "BR-indic_cross.png";
inline constexpr char imgBRIndicBeach[] = "BR-indic_beach.png";
inline constexpr char imgBRIndicLuck[] = "BR-indic_luck.png";
inline constexpr char imgBRIndicSurround[] = "BR-indic_surround.png";
inline constexpr char imgBRIndicAssault[] = "BR-indic_assault.png";
inline constexpr char imgBRIndicOffensive[] = "BR-indic_offensive.png";
inline constexpr char imgBRIndicDefensive[] = "BR-indic_defensive.png";
inline constexpr char imgBRIndicPassive[] = "BR-indic_passive.png";
// The stem ends without a separator, so the reader's part is joined directly: with "3" and the
// extension the result is "scale-advantage3.png". The hosting stem uses an underscore between its
// words instead of a hyphen.
inline constexpr char imgScaleAdvantage[] = "scale-advantage";
inline constexpr char imgScaleAdvantageExt[] = ".png";
inline constexpr char imgScaleHits[] = "scale-hits";
// Each of the three scale stems has its own extension constant, at present all ".png". Changing
// one affects only the images of that stem; switching all scales to another format means changing
// three constants.
inline constexpr char imgScaleHitsExt[] = ".png";
inline constexpr char imgHostingScale[] = "hosting_scale";
inline constexpr char imgHostingScaleExt[] = ".png";

// Message-category buttons (off, on, no message) and the message filters.
inline constexpr char imgMsgEventOff[] = "msg-event_off.bmp";
inline constexpr char imgMsgCombatOff[] = "msg-combat_off.bmp";
inline constexpr char imgMsgMoveOff[] = "msg-move_off.bmp";
inline constexpr char imgMsgRenfortOff[] = "msg-renfort_off.bmp";
inline constexpr char imgMsgControlOff[] = "msg-control_off.bmp";
inline constexpr char imgMsgVariousOff[] = "msg-various_off.bmp";
// The economic and colonial buttons are .png and the other six are .bmp, in all three states. A
// name made from category and state therefore needs the extension chosen by category.
inline constexpr char imgMsgEconomicOff[] = "msg-economic_off.png";
inline constexpr char imgMsgColonialOff[] = "msg-colonial_off.png";
// The _on and no-msg runs list the eight categories in the same order as the _off run: event,
// combat, move, renfort, control, various, economic, colonial. Keep the order equal when adding
// one, so that tables built from the runs stay aligned.
inline constexpr char imgMsgEventOn[] = "msg-event_on.bmp";
inline constexpr char imgMsgCombatOn[] = "msg-combat_on.bmp";
inline constexpr char imgMsgMoveOn[] = "msg-move_on.bmp";
inline constexpr char imgMsgRenfortOn[] = "msg-renfort_on.bmp";
inline constexpr char imgMsgControlOn[] = "msg-control_on.bmp";
inline constexpr char imgMsgVariousOn[] = "msg-various_on.bmp";
inline constexpr char imgMsgEconomicOn[] = "msg-economic_on.png";
inline constexpr char imgMsgColonialOn[] = "msg-colonial_on.png";
// The third state is written "_no-msg", with an underscore first and a hyphen inside. Splitting
// the name at hyphens would cut the state in two.
inline constexpr char imgMsgEventNoMsg[] = "msg-event_no-msg.bmp";
inline constexpr char imgMsgCombatNoMsg[] = "msg-combat_no-msg.bmp";
inline constexpr char imgMsgMoveNoMsg[] = "msg-move_no-msg.bmp";
inline constexpr char imgMsgRenfortNoMsg[] = "msg-renfort_no-msg.bmp";
inline constexpr char imgMsgControlNoMsg[] = "msg-control_no-msg.bmp";
inline constexpr char imgMsgVariousNoMsg[] = "msg-various_no-msg.bmp";
inline constexpr char imgMsgEconomicNoMsg[] = "msg-economic_no-msg.png";
inline constexpr char imgMsgColonialNoMsg[] = "msg-colonial_no-msg.png";
inline constexpr char imgMsgFilter1[] = "msg-filter1.png";
// The filters have a plain and an "_ON" form, in capitals, while the category buttons write "_on"
// in small letters. An exact suffix test for one spelling doesn't recognise the other.
inline constexpr char imgMsgFilter1ON[] = "msg-filter1_ON.png";
inline constexpr char imgMsgFilter2[] = "msg-filter2.png";
inline constexpr char imgMsgFilter2ON[] = "msg-filter2_ON.png";
inline constexpr char imgMsgFilter3[] = "msg-filter3.png";
inline constexpr char imgMsgFilter3ON[] = "msg-filter3_ON.png";

// Activation, lock and progress images, the top and bottom buttons, the lever and the
// commerce-mode images.
inline constexpr char imgActivable[] = "Activable.png";
// Here the unlit state is the one with a suffix, and the plain name stands for the other. Testing
// for an "ON" ending would find nothing in this pair.
inline constexpr char imgActivableOFF[] = "ActivableOFF.png";
inline constexpr char imgLock[] = "lock.png";
inline constexpr char imgLock3D[] = "lock3D.png";
inline constexpr char imgActive[] = "active.png";
inline constexpr char imgProgressBackAlone[] = "ProgressBackAlone.png";
inline constexpr char imgRingH[] = "RingH.png";
inline constexpr char imgProgressBar2[] = "ProgressBar2.png";
inline constexpr char imgBtnTopOFF[] = "btn_top_OFF.png";
// The top and bottom buttons are declared as OFF, HL, ON, the same order as the login buttons. The
// sea-box button further down uses OFF, ON, HL, so one state index can't serve both groups if
// tables follow the declarations.
inline constexpr char imgBtnTopHL[] = "btn_top_HL.png";
inline constexpr char imgBtnTopON[] = "btn_top_ON.png";
inline constexpr char imgBtnBottomOFF[] = "btn_bottom_OFF.png";
inline constexpr char imgBtnBottomHL[] = "btn_bottom_HL.png";
inline constexpr char imgBtnBottomON[] = "btn_bottom_ON.png";
inline constexpr char imgBtnLeverUp[] = "btn_lever_up.png";
// The lever has three positions rather than an on and off pair, so its state can't be held in a
// bool. None of the three names has a highlighted form here.
inline constexpr char imgBtnLeverMiddle[] = "btn_lever_middle.png";
inline constexpr char imgBtnLeverDown[] = "btn_lever_down.png";
inline constexpr char imgCommerceModeMd[] = "CommerceMode_md.png";
inline constexpr char imgCommerceModeMdHL[] = "CommerceMode_md_HL.png";

// Animated animals of the front-end panels; each is named twice.
inline constexpr char imgLionAnimfullSE[] = "lionAnimfull_SE.png";
// Twelve animals are declared in pairs, and the texts within a pair are equal. A comparison by
// text can't tell which of the two uses drew the image; that has to come from other data, such as
// the place or entry it belongs to.
inline constexpr char imgLionAnimfullSE_2[] = "lionAnimfull_SE.png";
inline constexpr char img2Sheeps[] = "2Sheeps.png";
inline constexpr char img2Sheeps_2[] = "2Sheeps.png";
inline constexpr char imgCow[] = "Cow.png";
inline constexpr char imgCow_2[] = "Cow.png";
// The spelling of the animation part differs from animal to animal: "tigeranimfull_SW",
// "lionAnimfull_SE", "MonkeyAnimSE". Build no name from a pattern here; use the constant.
inline constexpr char imgTigeranimfullSW[] = "tigeranimfull_SW.png";
inline constexpr char imgTigeranimfullSW_2[] = "tigeranimfull_SW.png";
inline constexpr char imgWhale[] = "Whale.png";
inline constexpr char imgWhale_2[] = "Whale.png";
inline constexpr char imgBlackbirds[] = "blackbirds.png";
inline constexpr char imgBlackbirds_2[] = "blackbirds.png";
inline constexpr char imgWhitebirds[] = "Whitebirds.png";
inline constexpr char imgWhitebirds_2[] = "Whitebirds.png";
inline constexpr char imgHorse[] = "Horse.png";
inline constexpr char imgHorse_2[] = "Horse.png";
inline constexpr char imgMonkeyAnimSE[] = "MonkeyAnimSE.png";
inline constexpr char imgMonkeyAnimSE_2[] = "MonkeyAnimSE.png";
inline constexpr char imgBearAnimSW[] = "BearAnimSW.png";
inline constexpr char imgBearAnimSW_2[] = "BearAnimSW.png";
inline constexpr char imgWolfAnimSE[] = "WolfAnimSE.png";
inline constexpr char imgWolfAnimSE_2[] = "WolfAnimSE.png";
inline constexpr char imgCamelAnimSW[] = "CamelAnimSW.png";
inline constexpr char imgCamelAnimSW_2[] = "CamelAnimSW.png";

// The sea-box button: off, on, highlighted.
inline constexpr char imgGotoSeaBoxOFF[] = "Goto_SeaBox_OFF.png";
inline constexpr char imgGotoSeaBoxON[] = "Goto_SeaBox_ON.png";
inline constexpr char imgGotoSeaBoxHL[] = "Goto_SeaBox_HL.png";

// Leader symbols.
inline constexpr char imgSymbolMixedGeneral1[] = "symbol_MixedGeneral_1.png";
inline constexpr char imgSymbolMixedGeneral2[] = "symbol_MixedGeneral_2.png";
inline constexpr char imgSymbolMixedGeneral3[] = "symbol_MixedGeneral_3.png";
// The Cav names contain the text "MixedGeneral" as well, so a search for it matches both series.
// The digit comes after the last underscore and runs from 1 to 3, while the general and admiral
// symbols below go up to 5.
inline constexpr char imgSymbolMixedGeneralCav1[] = "symbol_MixedGeneralCav_1.png";
inline constexpr char imgSymbolMixedGeneralCav2[] = "symbol_MixedGeneralCav_2.png";
inline constexpr char imgSymbolMixedGeneralCav3[] = "symbol_MixedGeneralCav_3.png";
inline constexpr char imgSymbolDivCav[] = "symbol_DivCav.png";
inline constexpr char imgSymbolDivInf[] = "symbol_DivInf.png";
// "general" is lower case here but "General" in the mixed symbols. An exact search for "general_"
// finds only this series; one that ignores case also finds the MixedGeneral names.
inline constexpr char imgSymbolGeneral1[] = "symbol_general_1.png";
inline constexpr char imgSymbolGeneral2[] = "symbol_general_2.png";
inline constexpr char imgSymbolGeneral3[] = "symbol_general_3.png";
inline constexpr char imgSymbolGeneral4[] = "symbol_general_4.png";
inline constexpr char imgSymbolGeneral5[] = "symbol_general_5.png";
inline constexpr char imgSymbolAdmiral1[] = "symbol_admiral_1.png";
inline constexpr char imgSymbolAdmiral2[] = "symbol_admiral_2.png";
inline constexpr char imgSymbolAdmiral3[] = "symbol_admiral_3.png";
inline constexpr char imgSymbolAdmiral4[] = "symbol_admiral_4.png";
inline constexpr char imgSymbolAdmiral5[] = "symbol_admiral_5.png";

// Unit statistics icons and silhouettes.
inline constexpr char imgOffensiveFire[] = "Offensive Fire.png";
inline constexpr char imgDefensiveFire[] = "Defensive Fire.png";
inline constexpr char imgInitiative[] = "Initiative.png";
inline constexpr char imgRange[] = "Range.png";
// The statistics icons use spaces, and the "of" here is lower case. The silhouettes after them use
// underscores, so the two halves of the group can't share one rule for turning a label into a file
// name.
inline constexpr char imgRateOfFire[] = "Rate of Fire.png";
inline constexpr char imgPenetration[] = "Penetration.png";
inline constexpr char imgDamageDone[] = "Damage Done.png";
inline constexpr char imgCohesionDone[] = "Cohesion Done.png";
inline constexpr char imgSoldierSilhouette[] = "Soldier_Silhouette.png";
inline constexpr char imgHorseSilhouette[] = "Horse_Silhouette.png";
inline constexpr char imgGunSilhouette[] = "Gun_Silhouette.png";
inline constexpr char imgAirplaneSilhouette[] = "Airplane_Silhouette.png";
inline constexpr char imgArmorSilhouette[] = "Armor_Silhouette.png";
inline constexpr char imgShipSilhouette[] = "Ship_Silhouette.png";
inline constexpr char imgTruckSilhouette[] = "Truck_Silhouette.png";

// Replay control buttons, each as H, N and O.
inline constexpr char imgRpEjectH[] = "RpEjectH.png";
// The state is the last letter before the extension, with no separator. Read it from that
// position: the control word itself may contain the same letters.
inline constexpr char imgRpEjectN[] = "RpEjectN.png";
inline constexpr char imgRpEjectO[] = "RpEjectO.png";
inline constexpr char imgRpFastForwardH[] = "RpFastForwardH.png";
inline constexpr char imgRpFastForwardN[] = "RpFastForwardN.png";
inline constexpr char imgRpFastForwardO[] = "RpFastForwardO.png";
inline constexpr char imgRpFastRewindH[] = "RpFastRewindH.png";
inline constexpr char imgRpFastRewindN[] = "RpFastRewindN.png";
inline constexpr char imgRpFastRewindO[] = "RpFastRewindO.png";
inline constexpr char imgRpForwardH[] = "RpForwardH.png";
inline constexpr char imgRpForwardN[] = "RpForwardN.png";
inline constexpr char imgRpForwardO[] = "RpForwardO.png";
// Nine controls have three images each. Where a button changes its meaning, such as between play
// and pause, both the control word and the state letter have to change to get the right name.
inline constexpr char imgRpPauseH[] = "RpPauseH.png";
inline constexpr char imgRpPauseN[] = "RpPauseN.png";
inline constexpr char imgRpPauseO[] = "RpPauseO.png";
inline constexpr char imgRpPlayH[] = "RpPlayH.png";
inline constexpr char imgRpPlayN[] = "RpPlayN.png";
inline constexpr char imgRpPlayO[] = "RpPlayO.png";
inline constexpr char imgRpRewindH[] = "RpRewindH.png";
inline constexpr char imgRpRewindN[] = "RpRewindN.png";
inline constexpr char imgRpRewindO[] = "RpRewindO.png";
// "RpRewind" is the start of RewindPlay and RewindStep too. A handler that tests by prefix would
// take all three for a plain rewind, so compare the complete name, state letter included.
inline constexpr char imgRpRewindPlayH[] = "RpRewindPlayH.png";
inline constexpr char imgRpRewindPlayN[] = "RpRewindPlayN.png";
inline constexpr char imgRpRewindPlayO[] = "RpRewindPlayO.png";
inline constexpr char imgRpRewindStepH[] = "RpRewindStepH.png";
inline constexpr char imgRpRewindStepN[] = "RpRewindStepN.png";
inline constexpr char imgRpRewindStepO[] = "RpRewindStepO.png";

// Map filter buttons, off and on.
inline constexpr char imgBFilterControlOFF[] = "b_filter_ControlOFF.png";
// The state follows the filter word directly, without an underscore. The words differ in their
// first letter, "Control" and "Loyalty" against "supply" and "prestige", so a name built from a
// label has to reproduce that case.
inline constexpr char imgBFilterControlON[] = "b_filter_ControlON.png";
inline constexpr char imgBFilterSupplyOFF[] = "b_filter_supplyOFF.png";
inline constexpr char imgBFilterSupplyON[] = "b_filter_supplyON.png";
inline constexpr char imgBFilterPrestigeOFF[] = "b_filter_prestigeOFF.png";
inline constexpr char imgBFilterPrestigeON[] = "b_filter_prestigeON.png";
inline constexpr char imgBFilterLoyaltyOFF[] = "b_filter_LoyaltyOFF.png";
inline constexpr char imgBFilterLoyaltyON[] = "b_filter_LoyaltyON.png";
inline constexpr char imgBFilterStateOFF[] = "b_filter_StateOFF.png";
inline constexpr char imgBFilterStateON[] = "b_filter_StateON.png";
inline constexpr char imgBFilterTheaterOFF[] = "b_filter_TheaterOFF.png";
inline constexpr char imgBFilterTheaterON[] = "b_filter_TheaterON.png";
inline constexpr char imgBFilterTradeOFF[] = "b_filter_TradeOFF.png";
inline constexpr char imgBFilterTradeON[] = "b_filter_TradeON.png";
inline constexpr char imgBFilterNationalityOFF[] = "b_filter_NationalityOFF.png";
inline constexpr char imgBFilterNationalityON[] = "b_filter_NationalityON.png";
// The four filters whose word starts with "no" keep that "no" in both states. "noLandOFF" is the
// unlit image of the noLand filter, not the opposite filter; only the ending gives the state.
inline constexpr char imgBFilterNoLandOFF[] = "b_filter_noLandOFF.png";
inline constexpr char imgBFilterNoLandON[] = "b_filter_noLandON.png";
inline constexpr char imgBFilterNoNavOFF[] = "b_filter_noNavOFF.png";
inline constexpr char imgBFilterNoNavON[] = "b_filter_noNavON.png";
inline constexpr char imgBFilterNoEnemyOFF[] = "b_filter_noEnemyOFF.png";
inline constexpr char imgBFilterNoEnemyON[] = "b_filter_noEnemyON.png";
inline constexpr char imgBFilterNoFixedOFF[] = "b_filter_noFixedOFF.png";
inline constexpr char imgBFilterNoFixedON[] = "b_filter_noFixedON.png";

// City sprite templates, one per city style; their readers put numbers at each placeholder
// byte 0xA4.
inline constexpr std::array<const char*, 12> imgCityStyleTemplates = {
    "City\xA4_EuC_Lev\xA4.png",
    "City\xA4_EuS_Lev\xA4.png",
    "City\xA4_Ori_Lev\xA4.png",
    "City\xA4_Scan_Lev\xA4.png",
    "City\xA4_Rus_Lev\xA4.png",
    "City\xA4_Blk_Lev\xA4.png",
    "City\xA4_Afri_Lev\xA4.png",
    "City\xA4_Ind_Lev\xA4.png",
    "City\xA4_SEA_Lev\xA4.png",
    "City\xA4_Chin_Lev\xA4.png",
    "City\xA4_Lat_Lev\xA4.png",
    "City\xA4_Ame_Lev\xA4.png",
};

// Small population behaviour icons.
inline constexpr char imgPopBehavior1Sm[] = "PopBehavior1_Sm.png";
// The numbers in this group don't follow a simple count: they run 1, 3, 1, 5, 6, 8, 7, 10, 9, with
// 2 and 4 absent. The position of a constant therefore says nothing about its number, and a table
// has to name the constants one by one in the order it needs.
inline constexpr char imgPopBehavior3Sm[] = "PopBehavior3_Sm.png";
// It shares its text with imgPopBehavior1Sm, so two entries of the list show the same picture. The
// image name alone doesn't tell which of the two is meant.
inline constexpr char imgPopBehavior1Sm_2[] = "PopBehavior1_Sm.png";
inline constexpr char imgPopBehavior5Sm[] = "PopBehavior5_Sm.png";
inline constexpr char imgPopBehavior6Sm[] = "PopBehavior6_Sm.png";
inline constexpr char imgPopBehavior8Sm[] = "PopBehavior8_Sm.png";
inline constexpr char imgPopBehavior7Sm[] = "PopBehavior7_Sm.png";
// This is the only two-digit number in the group. A parser that reads a single character after
// "PopBehavior" would see 1 here and take it for the first icon; read up to the underscore.
inline constexpr char imgPopBehavior10Sm[] = "PopBehavior10_Sm.png";
inline constexpr char imgPopBehavior9Sm[] = "PopBehavior9_Sm.png";

}  // namespace tolk
