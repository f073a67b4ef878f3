// Tests of the region decisions: keys, defaults, typos, look-ups, the description, the script trigger and the demo mod.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/assets.h"
#include "core/file_parser.h"
#include "core/file_utils.h"
#include "core/global_paths.h"
#include "core/int_lists.h"
#include "core/local_strings.h"
#include "core/log.h"
#include "core/not_built.h"
#include "core/random.h"
#include "definitions/region_decisions.h"
#include "definitions/structures.h"
#include "map/areas.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "platform/files.h"
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLines;

// The two ends of int32_t are what a mistyped limit turns into: a minimum becomes Highest and a
// maximum becomes Lowest, so that no value meets it. Lowest is also the default of SubType.
constexpr int32_t Lowest = std::numeric_limits<int32_t>::min();
constexpr int32_t Highest = std::numeric_limits<int32_t>::max();

// The values after a log line's source column (which the logger pads), as they appear on the line.
std::string RegionDecisionsTail(const std::string& rest) { return " " + rest; }

// The line a call into a part of the game that is not written yet leaves.
std::string NotBuiltLine(const std::string& name) {
  // The level tag stands first, then the source name filled up with spaces to PaddedSourceWidth.
  // As resize also cuts, a name longer than the column would be shortened here.
  std::string column = "[Error    ]  " + name;
  column.resize(PaddedSourceWidth, ' ');
  return column + " is not built yet";
}

// Texts are easier to read with "#" for the line end and "~" for the placeholder.
std::string Bytes(std::string text) {
  // Both marks are replaced by one byte each, so the length does not change. A fixture text cannot
  // hold a literal "#" or "~", as either would be converted too.
  std::replace(text.begin(), text.end(), '#', '\xA7');
  std::replace(text.begin(), text.end(), '~', '\xA4');
  return text;
}
// The reverse of Bytes, applied to the real description before it is compared, so that a failure
// prints readable text.
std::string Shown(std::string text) {
  std::replace(text.begin(), text.end(), '\xA7', '#');
  std::replace(text.begin(), text.end(), '\xA4', '~');
  return text;
}

// Short English templates, so that an expected description reads at a glance.
const char* const FixtureStrings[] = {
    "strUnknown;Unknown",
    "strMoney;pound",
    "strMoneys;pounds",
    "strSteel;steel",
    "strSteels;steel",
    "strWSU;war supply",
    "strWSUs;war supplies",
    "strColTypeInfluenced;influence",
    "strColTypeProtectorat;protectorate",
    "strColTypeColony;colony",
    "strColTypeNational;national",
    "strNoNetwork;no road",
    "strTrack;track",
    "strRoad;road",
    "strDRailRoad;double rail",
    "strRGDAssetsCostHeader;Cost:#",
    "strRGDAssetsCostRelative;Relative cost:#",
    "strRGDEffectsHeader;Effects:#",
    "strRGDLoyRegionCost;Loyalty cost ~#",
    "strRGDLoyAreaCost;Area loyalty cost ~#",
    "strRGDMCRegionCost;Control cost ~#",
    "strRGDMCAreaCost;Area control cost ~#",
    "strRGDSpecialChangeOwn;(own)#",
    "strRGDSpecialChangeEnemy;(enemy)#",
    "strRGDSpecialChangeEveryone;(everyone)#",
    "strRGDStructure;Builds ~#",
    "strRGDExplore;Explores#",
    "strRGDPillage;Pillages#",
    "strRGDProspect;Prospect ~%#",
    "strRGDCPChange;CP ~ cap ~#",
    "strRGDRevolt;Revolt ~%#",
    "strRGDRevoltBaseChange;Revolt risk ~ min ~#",
    "strRGDDevChange;Dev ~#",
    "strRGDTransportChange;Transport ~#",
    "strRGDPopSameRepartitionChange;Pop ~#",
    "strRGDPopAlterRepartitionChange;Nationals ~#",
    "strRGDColStatusChange;Own status ~#",
    "strRGDColStatusOtherChange;Other status ~#",
    "strRGDCrisisTrigger;Crisis ~#",
    "strRGDTriggerScript;Event ~#",
    "strRGDAssetsHeader;Gains:#",
    "strRGDAssetsRelative;Relative gains:#",
    "strRGDMCRegionChange;Control gain ~#",
    "strRGDMCAreaChange;Area control gain ~#",
    "strRGDLoyRegionChange;Loyalty gain ~#",
    "strRGDLoyAreaChange;Area loyalty gain ~#",
    "strRGDConstraintsHeader;Conditions:#",
    "strRGDBaseSuccess;Success ~%#",
    "strRGDDuration;Lasts ~#",
    "strRGDPostponed;Postponed ~#",
    "strRGDContinuous;Once after ~#",
    "strRGDDecayRate;Decay ~#",
    "strRGDAbortable;Abortable#",
    "strRGDRemoveFP;Uses FP#",
    "strRGDOwnerKind;Owner ~#",
    "strRGDConstraintFamily;Family x~#",
    "strRGDConstraintFamilyAdj;Adjacent family x~#",
    "strRGDConstraintAttrib;Attrib x~ ~#",
    "strRGDConstraintAttribAdj;Adjacent attrib x~ ~#",
    "strRGDConstraintHeadRegion;Head#",
    "strRGDConstraintCapital;Capital#",
    "strRGDConstraintColonialCapital;Colonial capital#",
    "strRGDConstraintOwnRegion;Own#",
    "strRGDConstraintNotOwnRegion;Not own#",
    "strRGDConstraintRevolt;Revolt#",
    "strRGDAllowNotLand;Not only land#",
    "strRGDConstraintWater;Water#",
    "strRGDConstraintNotPillage;Not pillaged#",
    "strRGDConstraintOwnRGDAttrib;Self has ~#",
    "strRGDConstraintOtherRGDAttrib;Other has ~#",
    "strRGDConstraintOwnNotRGDAttrib;Self lacks ~#",
    "strRGDConstraintOtherNotRGDAttrib;Others lack ~#",
    "strRGDConstraintNeedThisStrucAttribAny;Structure ~#",
    "strRGDConstraintColStatus;Status ~..~#",
    "strRGDConstraintOthColStatus;Others below ~#",
    "strRGDConstraintSpecificRegion;Region ~#",
    "strRGDConstraintSpecificArea;Area ~#",
    "strRGDConstraintMC;Control ~..~#",
    "strRGDConstraintLoyalty;Loyalty ~..~#",
    "strRGDConstraintCP;CP ~..~#",
    "strRGDConstraintDev;Dev ~..~#",
    "strRGDConstraintTransport;Network ~..~#",
    "strRGDConstraintMinCity;City >= ~#",
    "strRGDConstraintMaxCity;City <= ~#",
    "strRGDConstraintAvgCP;Avg CP ~#",
    "strRGDConstraintTerrain;Terrain#",
    "strRGDConstraintNoUnknownRes;Prospector [~]#",
};

// The description of a decision in the fixture's words.
std::string Expected(const std::string& costs, const std::string& effects, const std::string& conditions) {
  // The effects and conditions headers are there even with nothing below them, while a cost header
  // belongs to the costs argument. Three empty parts give "#Effects:##Conditions:#", where the
  // doubled mark is the end of one header and the blank line before the next.
  return costs + "#Effects:#" + effects + "#Conditions:#" + conditions;
}
// The conditions of a decision that sets nothing of its own: one shot, duration 1, and no success
// line because the chance is 100.
constexpr const char* DefaultDuration = "Once after 1#";

// Redirects the decision, report and text folders to a temporary place and restores them
// afterwards. A test writes its .rgd files first and then creates a TRgnDecisionDefs, which loads
// in its constructor; tests of descriptions must also call LoadFixtureTexts before they ask for a
// text.
class RgnDecisionDefsTest : public ::testing::Test {
 protected:
  // The four paths are saved in the initializer list, before the body changes them. temp_ is
  // declared ahead of them and is ready when its Root is used below.
  RgnDecisionDefsTest()
      : savedFolder_(RgnDecisionsFolder),
        savedReports_(ResSctReportBase),
        savedSettings_(SettingsFolder),
        savedMask_(LocalStringsMask) {
    ResetLogger();
    ResetNotBuiltReports();
    TFileParser::Reset();
    ResetLocalStrings();
    Language = 0;
    RgnDecisionsFolder = temp_.Root + "RgnDecisions";
    ResSctReportBase = temp_.Root + "Scripts\\ResSctReport";
  }
  // The body runs before temp_ is destroyed, so the globals are back on their old paths by the
  // time the folder goes. StrucDefs is dropped here because some tests fill it with the demo
  // structures.
  ~RgnDecisionDefsTest() override {
    ResetStrucDefs();
    TFileParser::Reset();
    ResetLocalStrings();
    Language = 0;
    RgnDecisionsFolder = savedFolder_;
    ResSctReportBase = savedReports_;
    SettingsFolder = savedSettings_;
    LocalStringsMask = savedMask_;
    ResetNotBuiltReports();
  }
  // Adds the subfolder and the .rgd extension; the text must bring its own line ends.
  void Write(const std::string& file, const std::string& text) { temp_.Write("RgnDecisions/" + file + ".rgd", text); }
  // One file per body, numbered from 0 in the order given.
  void WriteNumbered(const std::vector<std::string>& bodies) {
    // The index of a body becomes both its UID and its file name, so body 3 is UID 3 in d3.rgd.
    // Tests rely on this to walk their case tables beside the loaded records and to find the log
    // lines of a case. A body must not set a UID itself.
    for (size_t i = 0; i < bodies.size(); ++i) {
      const std::string uid = std::to_string(i);
      Write("d" + uid, "UID = " + uid + "\r\n" + bodies[i]);
    }
  }
  // The ordinary keys, then the decision templates, which the description
  // looks up by name: the game-strings section defines them.
  void LoadFixtureTexts() {
    std::string keys, templates;
    for (const std::string line : FixtureStrings) {
      // rfind with position 0 can match only at the start, so this asks whether the key begins
      // with strRGD. Those lines get a "$" in front and go to the second part of the file.
      if (line.rfind("strRGD", 0) == 0)
        templates += "$" + Bytes(line) + "\r\n";
      else
        keys += Bytes(line) + "\r\n";
    }
    // The ordinary keys must stand before the GAMESTRINGS line and the templates after it,
    // whatever their order in FixtureStrings.
    const std::string file = keys + "GAMESTRINGS\r\n" + templates;
    temp_.Write("Settings/LocalStrings.csv", file);
    // Folder and mask are both set before the load. The mask ends in "LocalStrings*.csv", which
    // the one file written above matches with nothing in place of the star.
    SettingsFolder = temp_.Root + "Settings";
    LocalStringsMask = temp_.Root + "Settings\\LocalStrings*.csv";
    LoadLocalStrings();
  }
  const testing::TempFolder& Temp() const { return temp_; }
  // A stand-in for the game: the table only checks that it has one.
  TGameSim* Owner() { return reinterpret_cast<TGameSim*>(&ownerStandIn_); }

  testing::ServiceScope Services;

 private:
  testing::TempFolder temp_;
  std::string savedFolder_, savedReports_, savedSettings_, savedMask_;
  // Gives Owner a non-null address and nothing more. It is an int, so nothing in a test may follow
  // that pointer as a TGameSim.
  int ownerStandIn_ = 0;
};

// ---- Keys, defaults and typos ----

TEST_F(RgnDecisionDefsTest, UidOnlyGivesTheDefaults) {
  // Two files are held to the same list of defaults: one without keys beyond its UID, and one with
  // keys whose values are empty or blank.
  Write("bare", "UID = 0\r\n");
  // Empty values read as absent ones.
  Write("empty",
        "UID = 1\r\nKind =\r\nDuration =\r\nMaxCP = \r\nMustBeLand =\r\nEffect_IsOneShot =\r\nSubType =\r\n"
        "CityMaxLevel =\r\nName =\r\n");
  TRgnDecisionDefs defs(Owner());
  EXPECT_EQ(defs.Caption, "Region Decisions Definitions");
  EXPECT_EQ(defs.Owner, Owner());
  ASSERT_EQ(defs.Count(), 2);
  for (int32_t uid = 0; uid < 2; ++uid) {
    SCOPED_TRACE(uid);
    const TRgnDecisionDef* d = defs.Get(uid);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Kind, -1);
    EXPECT_EQ(d->BaseSuccess, 100);
    EXPECT_EQ(d->Duration, 1);
    EXPECT_EQ(d->MustHaveNumQualify, 1);
    EXPECT_TRUE(d->MustBeLand);
    EXPECT_TRUE(d->Effect_IsOneShot);
    // Above 100, so by default the full value passes. The description treats 100 like no limit as
    // well: MaxCP = 100 prints no line while 99 prints "CP 0..99".
    EXPECT_EQ(d->MaxCP, 101);
    EXPECT_EQ(d->CityMaxLevel, 999);
    EXPECT_EQ(d->SubType, Lowest);
    // With the next line, a range wide enough to exclude nothing. When one end is set and the
    // other left alone, the description prints Unknown for the end still at -6 or 7.
    EXPECT_EQ(d->MinMustHaveThisColAreaSelf, -6);
    EXPECT_EQ(d->MaxMustHaveThisColAreaSelf, 7);
    EXPECT_EQ(d->ExcludeThisColAreaStatusOther, 7);
    EXPECT_EQ(d->MinControl, 0);
    EXPECT_EQ(d->MinLoyalty, 0);
    EXPECT_EQ(d->MinCP, 0);
    EXPECT_EQ(d->DevLevelMin, 0);
    EXPECT_EQ(d->TrsptLevelMin, 0);
    EXPECT_EQ(d->CityMinLevel, 0);
    EXPECT_EQ(d->MaxControl, 100);
    EXPECT_EQ(d->MaxLoyalty, 100);
    EXPECT_EQ(d->DevLevelCap, 100);
    EXPECT_EQ(d->TrsptLevelMax, 4);
    EXPECT_EQ(d->OwnerMustBeThisKind, -1);
    EXPECT_EQ(d->MustBeThisRgnUID, -1);
    // The UID fields use -1 for "no condition", since 0 is a valid UID and would tie the decision
    // to the first region or area.
    EXPECT_EQ(d->MustBeThisAreaUID, -1);
    EXPECT_EQ(d->MustBeThisTerrain, -1);
    EXPECT_EQ(d->Effect_StartStructure, -1);
    EXPECT_EQ(d->Effect_RiseOwnColStatusTo, -1);
    EXPECT_EQ(d->Effect_LowerOthColStatusTo, -1);
    EXPECT_EQ(d->Effect_CPCap, 100);
    EXPECT_EQ(d->Effect_EduCap, 100);
    EXPECT_EQ(d->Effect_TrsptLevelCap, 4);
    EXPECT_FALSE(d->MustBeWater);
    EXPECT_FALSE(d->CanAbortPostRequest);
    EXPECT_FALSE(d->Effect_PostponeEnd);
    EXPECT_TRUE(IsZeroCost(d->InputCostAbs));
    EXPECT_TRUE(IsZeroCost(d->InputCostRel));
    EXPECT_TRUE(IsZeroCost(d->OutputGainAbs));
    EXPECT_TRUE(IsZeroCost(d->OutputGainRel));
    EXPECT_EQ(d->SpecialInputCost_Loyalty, 0);
    EXPECT_EQ(d->SpecialOutputGain_OwnKind, 0);
    EXPECT_EQ(d->RelBaseFlatValue, 0);
    EXPECT_EQ(d->Name, "");
    EXPECT_EQ(d->Text, "");
    EXPECT_EQ(d->Description, "");
    EXPECT_EQ(d->SoundsPlayed, "");
    EXPECT_EQ(d->Effect_ScriptFileName, "");
    EXPECT_EQ(d->Effect_Str_Ongoing, "");
  }
  // An empty value of these keys is not a typo, so the second file must leave no error line. The
  // cost keys differ: there an empty value is logged.
  EXPECT_EQ(CountLogLines("[Error"), 0);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
}

// Every key reaches its own field: each key gets a value of its own, and every
// field is checked against it.
TEST_F(RgnDecisionDefsTest, EveryKeyFillsItsField) {
  // Key and field share their name in these rows except one: the key Text fills Description. The
  // texts written are built from the key, so two swapped fields would show.
  const std::vector<std::pair<const char*, std::string TRgnDecisionDef::*>> texts = {
      {"Name", &TRgnDecisionDef::Name},
      {"ImageMap", &TRgnDecisionDef::ImageMap},
      {"ImagePanel", &TRgnDecisionDef::ImagePanel},
      {"ShortName", &TRgnDecisionDef::ShortName},
      {"Text", &TRgnDecisionDef::Description},
      {"Attributes", &TRgnDecisionDef::Attributes},
      {"SoundsPlayed", &TRgnDecisionDef::SoundsPlayed},
      {"MustHaveInThisSUAttrib", &TRgnDecisionDef::MustHaveInThisSUAttrib},
      {"MustHaveAdjThisSUAttrib", &TRgnDecisionDef::MustHaveAdjThisSUAttrib},
      {"MustHaveInThisSUFamily", &TRgnDecisionDef::MustHaveInThisSUFamily},
      {"MustHaveAdjThisSUFamily", &TRgnDecisionDef::MustHaveAdjThisSUFamily},
      {"NeedThisAttribSelf", &TRgnDecisionDef::NeedThisAttribSelf},
      {"NeedThisAttribOther", &TRgnDecisionDef::NeedThisAttribOther},
      {"ExcludeThisAttribSelf", &TRgnDecisionDef::ExcludeThisAttribSelf},
      {"ExcludeThisAttribOther", &TRgnDecisionDef::ExcludeThisAttribOther},
      {"NeedThisStrucAttribAny", &TRgnDecisionDef::NeedThisStrucAttribAny},
      {"Effect_ScriptFileName", &TRgnDecisionDef::Effect_ScriptFileName},
      {"Effect_ScriptName", &TRgnDecisionDef::Effect_ScriptName},
      {"Effect_Str_CPChange", &TRgnDecisionDef::Effect_Str_CPChange},
      {"Effect_Str_RevealUnknown", &TRgnDecisionDef::Effect_Str_RevealUnknown},
      {"Effect_Str_RevoltTrigger", &TRgnDecisionDef::Effect_Str_RevoltTrigger},
      {"Effect_Str_ResDiscover", &TRgnDecisionDef::Effect_Str_ResDiscover},
      {"Effect_Str_DevLevelChg", &TRgnDecisionDef::Effect_Str_DevLevelChg},
      {"Effect_Str_TrsptLevelChg", &TRgnDecisionDef::Effect_Str_TrsptLevelChg},
      {"Effect_Str_LocalPopChg", &TRgnDecisionDef::Effect_Str_LocalPopChg},
      {"Effect_Str_PopAsNatChg", &TRgnDecisionDef::Effect_Str_PopAsNatChg},
      {"Effect_Str_StartStructure", &TRgnDecisionDef::Effect_Str_StartStructure},
      {"Effect_Str_RiseOwnStatus", &TRgnDecisionDef::Effect_Str_RiseOwnStatus},
      {"Effect_Str_LowerOthStatus", &TRgnDecisionDef::Effect_Str_LowerOthStatus},
      {"Effect_Str_Crisis", &TRgnDecisionDef::Effect_Str_Crisis},
      {"Effect_Str_Initiate", &TRgnDecisionDef::Effect_Str_Initiate},
      {"Effect_Str_Success", &TRgnDecisionDef::Effect_Str_Success},
      {"Effect_Str_Ongoing", &TRgnDecisionDef::Effect_Str_Ongoing},
  };
  // The order decides the number a key gets, from 2 upwards, so a new row shifts the values of the
  // rows after it. The two chances are cut at 100 when loaded; here they get 33 and 34, well below
  // that.
  const std::vector<std::pair<const char*, int32_t TRgnDecisionDef::*>> integers = {
      {"Kind", &TRgnDecisionDef::Kind},
      {"BaseSuccess", &TRgnDecisionDef::BaseSuccess},
      {"Duration", &TRgnDecisionDef::Duration},
      {"SubType", &TRgnDecisionDef::SubType},
      {"MustHaveNumQualify", &TRgnDecisionDef::MustHaveNumQualify},
      {"MinControl", &TRgnDecisionDef::MinControl},
      {"MaxControl", &TRgnDecisionDef::MaxControl},
      {"MinLoyalty", &TRgnDecisionDef::MinLoyalty},
      {"MaxLoyalty", &TRgnDecisionDef::MaxLoyalty},
      {"MinCP", &TRgnDecisionDef::MinCP},
      {"MaxCP", &TRgnDecisionDef::MaxCP},
      {"DevLevelMin", &TRgnDecisionDef::DevLevelMin},
      {"DevLevelCap", &TRgnDecisionDef::DevLevelCap},
      {"TrsptLevelMin", &TRgnDecisionDef::TrsptLevelMin},
      {"TrsptLevelMax", &TRgnDecisionDef::TrsptLevelMax},
      {"CityMaxLevel", &TRgnDecisionDef::CityMaxLevel},
      {"CityMinLevel", &TRgnDecisionDef::CityMinLevel},
      {"AvgCPColonialArea", &TRgnDecisionDef::AvgCPColonialArea},
      {"OwnerMustBeThisKind", &TRgnDecisionDef::OwnerMustBeThisKind},
      {"MinMustHaveThisColAreaSelf", &TRgnDecisionDef::MinMustHaveThisColAreaSelf},
      {"MaxMustHaveThisColAreaSelf", &TRgnDecisionDef::MaxMustHaveThisColAreaSelf},
      {"ExcludeThisColAreaStatusOther", &TRgnDecisionDef::ExcludeThisColAreaStatusOther},
      {"MustBeThisRgnUID", &TRgnDecisionDef::MustBeThisRgnUID},
      {"MustBeThisAreaUID", &TRgnDecisionDef::MustBeThisAreaUID},
      {"SpecialInputCost_Loyalty", &TRgnDecisionDef::SpecialInputCost_Loyalty},
      {"SpecialInputCost_Control", &TRgnDecisionDef::SpecialInputCost_Control},
      {"SpecialInputCost_OwnKind", &TRgnDecisionDef::SpecialInputCost_OwnKind},
      {"MustBeThisTerrain", &TRgnDecisionDef::MustBeThisTerrain},
      {"BaseDecay", &TRgnDecisionDef::BaseDecay},
      {"Effect_CPChange", &TRgnDecisionDef::Effect_CPChange},
      {"Effect_CPCap", &TRgnDecisionDef::Effect_CPCap},
      {"Effect_ResDiscoverChance", &TRgnDecisionDef::Effect_ResDiscoverChance},
      {"Effect_RevoltTriggerChance", &TRgnDecisionDef::Effect_RevoltTriggerChance},
      {"Effect_RevoltRiskMod", &TRgnDecisionDef::Effect_RevoltRiskMod},
      {"Effect_RevoltRiskModMin", &TRgnDecisionDef::Effect_RevoltRiskModMin},
      {"Effect_DevLevelMod", &TRgnDecisionDef::Effect_DevLevelMod},
      {"Effect_TrsptLevelMod", &TRgnDecisionDef::Effect_TrsptLevelMod},
      {"Effect_TrsptLevelCap", &TRgnDecisionDef::Effect_TrsptLevelCap},
      {"Effect_ChangeLocalPop", &TRgnDecisionDef::Effect_ChangeLocalPop},
      {"Effect_ChangePopAsNat", &TRgnDecisionDef::Effect_ChangePopAsNat},
      {"Effect_StartStructure", &TRgnDecisionDef::Effect_StartStructure},
      {"Effect_RiseOwnColStatusTo", &TRgnDecisionDef::Effect_RiseOwnColStatusTo},
      {"Effect_LowerOthColStatusTo", &TRgnDecisionDef::Effect_LowerOthColStatusTo},
      {"Effect_Crisis", &TRgnDecisionDef::Effect_Crisis},
      {"Effect_EduMod", &TRgnDecisionDef::Effect_EduMod},
      {"Effect_EduCap", &TRgnDecisionDef::Effect_EduCap},
      {"RelBaseFlatValue", &TRgnDecisionDef::RelBaseFlatValue},
      {"SpecialOutputGain_Loyalty", &TRgnDecisionDef::SpecialOutputGain_Loyalty},
      {"SpecialOutputGain_Control", &TRgnDecisionDef::SpecialOutputGain_Control},
      {"SpecialOutputGain_OwnKind", &TRgnDecisionDef::SpecialOutputGain_OwnKind},
  };
  // Each flag is set against its default.
  const std::vector<std::pair<const char*, bool TRgnDecisionDef::*>> flags = {
      {"MustBeHeadOfMidHierarchy", &TRgnDecisionDef::MustBeHeadOfMidHierarchy},
      {"MustBeHeadOfHighHierarchy", &TRgnDecisionDef::MustBeHeadOfHighHierarchy},
      {"MustBeCapital", &TRgnDecisionDef::MustBeCapital},
      {"MustBeColCapital", &TRgnDecisionDef::MustBeColCapital},
      {"MustBeOwnedRegion", &TRgnDecisionDef::MustBeOwnedRegion},
      {"MustNotBeOwnedRegion", &TRgnDecisionDef::MustNotBeOwnedRegion},
      {"MustBeLand", &TRgnDecisionDef::MustBeLand},
      {"MustBeWater", &TRgnDecisionDef::MustBeWater},
      {"MustNotBePillaged", &TRgnDecisionDef::MustNotBePillaged},
      {"MustBeUnderRevolt", &TRgnDecisionDef::MustBeUnderRevolt},
      {"SpecialInputCost_OnArea", &TRgnDecisionDef::SpecialInputCost_OnArea},
      {"CanAbortPostRequest", &TRgnDecisionDef::CanAbortPostRequest},
      {"Effect_IsOneShot", &TRgnDecisionDef::Effect_IsOneShot},
      {"Effect_PostponeEnd", &TRgnDecisionDef::Effect_PostponeEnd},
      {"Effect_RemoveFromFP", &TRgnDecisionDef::Effect_RemoveFromFP},
      {"Effect_RevealUnknownRgn", &TRgnDecisionDef::Effect_RevealUnknownRgn},
      {"Effect_Pillage", &TRgnDecisionDef::Effect_Pillage},
      {"RelBaseOwnRgnCityLevel", &TRgnDecisionDef::RelBaseOwnRgnCityLevel},
      {"RelBaseOwnAreaCityLevel", &TRgnDecisionDef::RelBaseOwnAreaCityLevel},
      {"RelBaseUseLoyCoeff", &TRgnDecisionDef::RelBaseUseLoyCoeff},
      {"SpecialOutputGain_OnArea", &TRgnDecisionDef::SpecialOutputGain_OnArea},
  };
  // A default record serves twice: to choose the opposite value for each flag when the file is
  // written, and to check afterwards that each flag differs from it.
  const TRgnDecisionDef defaults;
  std::string body = "UID = 0\r\n";
  for (const auto& [key, field] : texts) body += std::string(key) + " = text of " + key + "\r\n";
  // Small distinct numbers that pass every bound the loader enforces.
  int32_t value = 2;
  // The 50 keys get the values 2 to 51: Kind 2, BaseSuccess 3, Duration 4 and so on. Starting at 2
  // avoids 0 and 1, and no row receives the default of its field, which would hide a key that is
  // not read.
  for (const auto& [key, field] : integers) body += std::string(key) + " = " + std::to_string(value++) + "\r\n";
  // Flags whose default is true, such as MustBeLand, are written as 0 and the others as 1, so a
  // flag that is not read keeps its default and fails the check below.
  for (const auto& [key, field] : flags)
    body += std::string(key) + " = " + (defaults.*field ? "0" : "1") + "\r\n";
  Write("all", body);

  TRgnDecisionDefs defs(Owner());
  const TRgnDecisionDef* d = defs.Get(0);
  ASSERT_NE(d, nullptr);
  for (const auto& [key, field] : texts) EXPECT_EQ(d->*field, std::string("text of ") + key) << key;
  // The count starts again at 2 and the list is walked in the same order as when the file was
  // written, so no second table of expected values is needed.
  value = 2;
  for (const auto& [key, field] : integers) EXPECT_EQ(d->*field, value++) << key;
  for (const auto& [key, field] : flags) EXPECT_NE(d->*field, defaults.*field) << key;
  EXPECT_EQ(d->Text, "") << "the key Text fills the description, not the base text";
  EXPECT_EQ(CountLogLines("[Error"), 0);
}

// Duration and MustHaveNumQualify are raised to at least 1, and the two chances are cut at 100 but
// have no lower bound: -5 stays -5. A flag is true when its number is 1, so "01" is true while 2
// and -1 are false, and the latter turns off MustBeLand although its default is true.
TEST_F(RgnDecisionDefsTest, LoadedBoundsAndFlagValues) {
  struct Case {
    const char* body;
    int32_t TRgnDecisionDef::*field;
    int32_t expected;
  } bounds[] = {
      {"Duration = 0", &TRgnDecisionDef::Duration, 1},
      {"Duration = -3", &TRgnDecisionDef::Duration, 1},
      {"Duration = 7", &TRgnDecisionDef::Duration, 7},
      {"MustHaveNumQualify = 0", &TRgnDecisionDef::MustHaveNumQualify, 1},
      {"MustHaveNumQualify = -9", &TRgnDecisionDef::MustHaveNumQualify, 1},
      {"Effect_ResDiscoverChance = 250", &TRgnDecisionDef::Effect_ResDiscoverChance, 100},
      {"Effect_ResDiscoverChance = 100", &TRgnDecisionDef::Effect_ResDiscoverChance, 100},
      {"Effect_RevoltTriggerChance = 101", &TRgnDecisionDef::Effect_RevoltTriggerChance, 100},
      {"Effect_RevoltTriggerChance = -5", &TRgnDecisionDef::Effect_RevoltTriggerChance, -5},
  };
  struct FlagCase {
    const char* body;
    bool TRgnDecisionDef::*field;
    bool expected;
  } flags[] = {
      {"CanAbortPostRequest = 2", &TRgnDecisionDef::CanAbortPostRequest, false},
      {"CanAbortPostRequest = 1", &TRgnDecisionDef::CanAbortPostRequest, true},
      {"CanAbortPostRequest = 01", &TRgnDecisionDef::CanAbortPostRequest, true},
      {"MustBeLand = 0", &TRgnDecisionDef::MustBeLand, false},
      {"MustBeLand = -1", &TRgnDecisionDef::MustBeLand, false},
      {"Effect_IsOneShot = 0", &TRgnDecisionDef::Effect_IsOneShot, false},
  };
  // Both tables go into one list, bounds first, so UIDs 0 to 8 are the bounds and 9 to 14 the
  // flags. The two checking loops share one counter and must keep this order.
  std::vector<std::string> bodies;
  for (const Case& c : bounds) bodies.push_back(std::string(c.body) + "\r\n");
  for (const FlagCase& c : flags) bodies.push_back(std::string(c.body) + "\r\n");
  WriteNumbered(bodies);
  TRgnDecisionDefs defs(Owner());
  int32_t uid = 0;
  for (const Case& c : bounds) {
    // The UID advances with the look-up, keeping record and case in step. The ASSERT ends the test
    // on a missing record, before it is dereferenced.
    const TRgnDecisionDef* d = defs.Get(uid++);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->*c.field, c.expected) << c.body;
  }
  for (const FlagCase& c : flags) {
    const TRgnDecisionDef* d = defs.Get(uid++);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->*c.field, c.expected) << c.body;
  }
  EXPECT_EQ(CountLogLines("[Error"), 0);
}

// A number typo is logged with the file, the key and the text. It never lets
// the decision be taken in more places than its author meant: a limit that
// defaults to "no limit" becomes one that no region meets. Other values and
// flags fall back to their default.
TEST_F(RgnDecisionDefsTest, NumberTyposAreLoggedAndNeverWidenTheDecision) {
  // The rows fall into groups. Minimums, among them AvgCPColonialArea and MustHaveNumQualify,
  // become Highest; maximums become Lowest. Conditions on one exact value, like MustBeThisRgnUID,
  // also become Lowest and not their default of -1, which would drop the condition. The remaining
  // values go back to their defaults, for example BaseSuccess to 100.
  struct Case {
    const char* key;
    // Several texts are near misses of a number: "5O" ends in the letter O and "2,5" has a comma.
    // "7 // none" shows that a remark after the number makes it a typo here.
    const char* text;
    int32_t TRgnDecisionDef::*field;
    int32_t expected;
  } cases[] = {
      {"MinControl", "5O", &TRgnDecisionDef::MinControl, Highest},
      {"MaxControl", "9O", &TRgnDecisionDef::MaxControl, Lowest},
      {"MinLoyalty", "ten", &TRgnDecisionDef::MinLoyalty, Highest},
      {"MaxLoyalty", "80%", &TRgnDecisionDef::MaxLoyalty, Lowest},
      {"MinCP", "1x", &TRgnDecisionDef::MinCP, Highest},
      {"MaxCP", "high", &TRgnDecisionDef::MaxCP, Lowest},
      {"DevLevelMin", "2,5", &TRgnDecisionDef::DevLevelMin, Highest},
      {"DevLevelCap", "cap", &TRgnDecisionDef::DevLevelCap, Lowest},
      {"TrsptLevelMin", "road", &TRgnDecisionDef::TrsptLevelMin, Highest},
      {"TrsptLevelMax", "rail", &TRgnDecisionDef::TrsptLevelMax, Lowest},
      {"CityMaxLevel", "any", &TRgnDecisionDef::CityMaxLevel, Lowest},
      {"CityMinLevel", "l", &TRgnDecisionDef::CityMinLevel, Highest},
      {"AvgCPColonialArea", "4O", &TRgnDecisionDef::AvgCPColonialArea, Highest},
      {"OwnerMustBeThisKind", "major", &TRgnDecisionDef::OwnerMustBeThisKind, Lowest},
      {"MinMustHaveThisColAreaSelf", "colony", &TRgnDecisionDef::MinMustHaveThisColAreaSelf, Highest},
      {"MaxMustHaveThisColAreaSelf", "7 // none", &TRgnDecisionDef::MaxMustHaveThisColAreaSelf, Lowest},
      {"ExcludeThisColAreaStatusOther", "vassal", &TRgnDecisionDef::ExcludeThisColAreaStatusOther, Lowest},
      {"MustBeThisRgnUID", "Tolkia", &TRgnDecisionDef::MustBeThisRgnUID, Lowest},
      {"MustBeThisAreaUID", "north", &TRgnDecisionDef::MustBeThisAreaUID, Lowest},
      {"MustBeThisTerrain", "hills", &TRgnDecisionDef::MustBeThisTerrain, Lowest},
      {"MustHaveNumQualify", "two", &TRgnDecisionDef::MustHaveNumQualify, Highest},
      {"Kind", "colonial", &TRgnDecisionDef::Kind, -1},
      {"BaseSuccess", "9O", &TRgnDecisionDef::BaseSuccess, 100},
      {"Duration", "3 turns", &TRgnDecisionDef::Duration, 1},
      {"SubType", "x", &TRgnDecisionDef::SubType, Lowest},
      {"Effect_CPChange", "+-2", &TRgnDecisionDef::Effect_CPChange, 0},
      {"Effect_StartStructure", "fort", &TRgnDecisionDef::Effect_StartStructure, -1},
      {"Effect_EduCap", "6O", &TRgnDecisionDef::Effect_EduCap, 100},
  };
  struct FlagCase {
    const char* key;
    const char* text;
    bool TRgnDecisionDef::*field;
    // A word in place of 0 or 1 gives the default, even where the word would mean the opposite:
    // "no" leaves Effect_IsOneShot true.
    bool expected;
  } flags[] = {
      {"MustBeLand", "yes", &TRgnDecisionDef::MustBeLand, true},
      {"MustBeCapital", "true", &TRgnDecisionDef::MustBeCapital, false},
      {"Effect_IsOneShot", "no", &TRgnDecisionDef::Effect_IsOneShot, true},
  };
  std::vector<std::string> bodies;
  for (const Case& c : cases) bodies.push_back(std::string(c.key) + " = " + c.text + "\r\n");
  for (const FlagCase& c : flags) bodies.push_back(std::string(c.key) + " = " + c.text + "\r\n");
  WriteNumbered(bodies);
  TRgnDecisionDefs defs(Owner());
  int32_t uid = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Built before uid is advanced on the next line, since the file name must be that of the
    // record being checked.
    const std::string file = "d" + std::to_string(uid);
    const TRgnDecisionDef* d = defs.Get(uid++);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->*c.field, c.expected);
    // Looks for file, key and text in a row, such as "d0.rgd MinControl 5O". The extension ends
    // the number, so d1 cannot match the line of d11.
    EXPECT_EQ(CountLogLines(file + ".rgd " + c.key + " " + c.text), 1);
  }
  for (const FlagCase& c : flags) {
    SCOPED_TRACE(c.key);
    const std::string file = "d" + std::to_string(uid);
    const TRgnDecisionDef* d = defs.Get(uid++);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->*c.field, c.expected);
    EXPECT_EQ(CountLogLines(file + ".rgd " + c.key + " " + c.text), 1);
  }
  // 28 numbers and 3 flags make 31. Both the typo lines and the error lines must reach exactly
  // this count, so each typo is logged once and nothing else goes wrong.
  const int typos = static_cast<int>(std::size(cases) + std::size(flags));
  EXPECT_EQ(CountLogLines("RgnDecisionDef value is not a numeric in file"), typos);
  EXPECT_EQ(CountLogLines("[Error"), typos);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
}

// The four cost records: each counter word fills its own counter, for every prefix.
TEST_F(RgnDecisionDefsTest, CostKeysFillTheirCounters) {
  // The word in the key and the counter do not always share a name: Mfg fills acGoods and VP fills
  // acVictoryPoints. The pairs are written out so that the loader is checked against them.
  const std::vector<std::pair<const char*, int>> words = {
      {"Money", acMoney},         {"Capital", acCapital},         {"Steel", acSteel},
      {"Coal", acCoal},           {"Mfg", acGoods},               {"Minerals", acMinerals},
      {"Rare", acRare},           {"Oil", acOil},                 {"Inflation", acInflation},
      {"Diplomat", acDiplomats},  {"Morale", acMorale},           {"VP", acVictoryPoints},
      {"Conscript", acConscripts}, {"Officer", acOfficers},       {"WarSupply", acWarSupply},
      {"EngagementPts", acEngagementPts}, {"ForeignEntry", acForeignEntry},
  };
  const std::vector<std::pair<const char*, TAssetsRec TRgnDecisionDef::*>> prefixes = {
      {"Inp_Abs_", &TRgnDecisionDef::InputCostAbs},
      {"Inp_Rel_", &TRgnDecisionDef::InputCostRel},
      {"Out_Abs_", &TRgnDecisionDef::OutputGainAbs},
      {"Out_Rel_", &TRgnDecisionDef::OutputGainRel},
  };
  std::string body;
  // Runs on through all four prefixes, giving 4 times 17 different amounts, 1 to 68. Money gets 1,
  // 18, 35 and 52, so a key that fills the wrong record shows as clearly as one that fills the
  // wrong counter.
  int32_t amount = 1;
  for (const auto& [prefix, field] : prefixes)
    for (const auto& [word, counter] : words)
      body += std::string(prefix) + word + " = " + std::to_string(amount++) + "\r\n";
  WriteNumbered({body});
  TRgnDecisionDefs defs(Owner());
  const TRgnDecisionDef* d = defs.Get(0);
  ASSERT_NE(d, nullptr);
  // Starts again, with the loops nested in the same order as above, so that each counter expects
  // the amount written for it.
  amount = 1;
  for (const auto& [prefix, field] : prefixes) {
    TAssetsRec expected;
    // A whole record is built and compared at once, which also catches an amount that lands in a
    // counter it does not belong to.
    for (const auto& [word, counter] : words) expected.At(counter) = amount++;
    // The counters without a word stay 0.
    EXPECT_EQ(d->*field, expected) << prefix;
  }
  EXPECT_EQ(CountLogLines("[Error"), 0);
}

// With both keys present the value is 4, not 9 and not their sum 13. Prestige counts when it
// stands alone, as in the second decision, which gets 6. In the third, the valid Prestige of 3
// does not replace the mistyped VP.
TEST_F(RgnDecisionDefsTest, VictoryPointsPreferVPOverPrestige) {
  WriteNumbered({"Inp_Abs_VP = 4\r\nInp_Abs_Prestige = 9\r\n", "Out_Rel_Prestige = 6\r\n",
                 "Inp_Abs_Prestige = 3\r\nInp_Abs_VP = x\r\n"});
  TRgnDecisionDefs defs(Owner());
  ASSERT_EQ(defs.Count(), 3);
  EXPECT_EQ(defs.Get(0)->InputCostAbs.VictoryPoints, 4);
  EXPECT_EQ(defs.Get(1)->OutputGainRel.VictoryPoints, 6);
  // The VP key is there, so it is the one read, typo and all.
  EXPECT_EQ(defs.Get(2)->InputCostAbs.VictoryPoints, Highest);
  EXPECT_EQ(CountLogLines("d2.rgd Inp_Abs_VP x"), 1);
}

// A price that is not a number can never be paid (read as the lowest
// integer, it would pay the decider); a gain that is not a number brings
// nothing. An empty value is logged and reads as 0; an absent key is 0
// without a line.
TEST_F(RgnDecisionDefsTest, AmountTyposNeverPayTheDecider) {
  // Prices and gains fail in opposite directions: "ten" as a loyalty price is Highest, "5x" as a
  // loyalty gain is 0. SpecialInputCost_OwnKind is a choice and not an amount, so its typo gives
  // 0. Blanks around a number are accepted, " 12 " is 12, and a negative price such as -7 is kept.
  struct Case {
    const char* key;
    const char* text;
    int32_t expected;
    bool logged;
  } cases[] = {
      {"Inp_Abs_Money", "1OO", Highest, true},
      {"Inp_Rel_Steel", "5 // a ton", Highest, true},
      {"Inp_Abs_Money", "", 0, true},
      {"Out_Abs_Money", "lots", 0, true},
      {"Out_Rel_Oil", "", 0, true},
      {"SpecialInputCost_Loyalty", "ten", Highest, true},
      {"SpecialInputCost_Control", "", 0, true},
      {"SpecialInputCost_OwnKind", "enemy", 0, true},
      {"SpecialOutputGain_Loyalty", "5x", 0, true},
      {"SpecialOutputGain_Control", " 12 ", 12, false},
      {"SpecialOutputGain_OwnKind", "all", 0, true},
      {"RelBaseFlatValue", "half", 0, true},
      {"Inp_Abs_Coal", "-7", -7, false},
  };
  std::vector<std::string> bodies;
  for (const Case& c : cases) bodies.push_back(std::string(c.key) + " = " + c.text + "\r\n");
  // One more decision without cost keys. It takes the UID after the last case, 13, and shows that
  // an absent key differs from an empty one: both read as 0, but the absent one is not logged.
  bodies.push_back("Name = nothing written\r\n");
  WriteNumbered(bodies);
  TRgnDecisionDefs defs(Owner());
  // Maps the keys of the case table to the loaded values, since costs lie inside records and one
  // pointer to member cannot reach them. A case with a new key needs a line here as well; without
  // it, at throws std::out_of_range.
  const auto valueOf = [](const TRgnDecisionDef& d, const std::string& key) -> int32_t {
    const std::map<std::string, int32_t> simple = {
        {"SpecialInputCost_Loyalty", d.SpecialInputCost_Loyalty},
        {"SpecialInputCost_Control", d.SpecialInputCost_Control},
        {"SpecialInputCost_OwnKind", d.SpecialInputCost_OwnKind},
        {"SpecialOutputGain_Loyalty", d.SpecialOutputGain_Loyalty},
        {"SpecialOutputGain_Control", d.SpecialOutputGain_Control},
        {"SpecialOutputGain_OwnKind", d.SpecialOutputGain_OwnKind},
        {"RelBaseFlatValue", d.RelBaseFlatValue},
        {"Inp_Abs_Money", d.InputCostAbs.Money},
        {"Inp_Rel_Steel", d.InputCostRel.Steel},
        {"Out_Abs_Money", d.OutputGainAbs.Money},
        {"Out_Rel_Oil", d.OutputGainRel.Oil},
        {"Inp_Abs_Coal", d.InputCostAbs.Coal},
    };
    return simple.at(key);
  };
  int32_t uid = 0;
  int logged = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.text);
    const std::string file = "d" + std::to_string(uid);
    const TRgnDecisionDef* d = defs.Get(uid++);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(valueOf(*d, c.key), c.expected);
    // Matches file and key without the text, because an empty value has none to show. This works
    // since each file holds a single key.
    EXPECT_EQ(CountLogLines(file + ".rgd " + c.key), c.logged ? 1 : 0);
    logged += c.logged ? 1 : 0;
  }
  const TRgnDecisionDef* absent = defs.Get(uid);
  ASSERT_NE(absent, nullptr);
  EXPECT_TRUE(IsZeroCost(absent->InputCostAbs));
  EXPECT_TRUE(IsZeroCost(absent->OutputGainRel));
  // The total over all files, the extra decision included. It is gathered in the loop, 11 of the
  // 13 cases, so that a new row needs no change here.
  EXPECT_EQ(CountLogLines("[Error"), logged);
}

// ---- The table ----

TEST_F(RgnDecisionDefsTest, CountLineNumberingAndLookups) {
  // The five files cover an order that is not that of the UIDs, a duplicate and a UID that is not
  // a number. The duplicate UID 1 is dropped, but the record with UID "x" is kept, so four records
  // come from five files.
  Write("a", "UID = 1\r\nName = Second\r\n");
  Write("b", "UID = 0\r\nName = First\r\n");
  Write("c", "UID = 1\r\nName = Duplicate\r\n");
  Write("d", "UID = x\r\nName = Unnumbered\r\n");
  Write("e", "UID = 2\r\n");
  // Files of other extensions are not decisions.
  Temp().Write("RgnDecisions/notes.txt", "UID = 3\r\n");
  TRgnDecisionDefs defs(Owner());
  EXPECT_EQ(CountLogLines(RegionDecisionsTail("4  Region Decisions loaded, from  5  Decisions files.")), 1);
  // The one bad value is the "x" in d.rgd; the duplicate is not counted under this message.
  EXPECT_EQ(CountLogLines("Incorrect Value for database object in file"), 1);
  ASSERT_EQ(defs.Count(), 4);
  // The record kept without a number sorts first and fails the check at position 0.
  EXPECT_EQ(CountLogLines(RegionDecisionsTail("Index: 0 Region Decisions definitions structure has some discrepancies, make sure "
                               "that 1 - the UID are numbered in sequence, 2 - Start from zero")),
            1);
  EXPECT_EQ(CountLogLines("[Critical"), 1);
  // The record without a number takes position 0 and pushes UID 0 to position 1. That Get(1) still
  // gives "Second" shows that it searches by UID, and that the first file read with UID 1 is the
  // one kept.
  ASSERT_NE(defs.Get(1), nullptr);
  EXPECT_EQ(defs.Get(1)->Name, "Second");
  // Loading has just logged an error and a critical line; they must go before the look-up below is
  // counted.
  ResetLogger();
  EXPECT_EQ(defs.Get(7), nullptr);
  // The numbers are the index asked for and the highest valid index, which is 3 for the four
  // records kept.
  EXPECT_EQ(CountLogLines(RegionDecisionsTail("Region Decisions Index out of range (Index/MaxIndex): 7 3")), 1);
  EXPECT_EQ(CountLogLines("[Error"), 1);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
}

TEST_F(RgnDecisionDefsTest, EmptyFolderAndMissingOwner) {
  // No game and no files at once: the missing owner costs one error line but does not stop the
  // constructor, which still sets the caption and writes its count line.
  TRgnDecisionDefs defs(nullptr);
  // A missing game is reported; the table loads all the same.
  EXPECT_EQ(CountLogLines(RegionDecisionsTail("Parent is not the GameSim")), 1);
  EXPECT_EQ(CountLogLines("[Error    ]  TRgnDecisionDefs.Create"), 1);
  EXPECT_EQ(defs.Owner, nullptr);
  EXPECT_EQ(defs.Caption, "Region Decisions Definitions");
  EXPECT_EQ(defs.Count(), 0);
  EXPECT_EQ(CountLogLines(RegionDecisionsTail("0  Region Decisions loaded, from  0  Decisions files.")), 1);
  EXPECT_EQ(defs.Get(0), nullptr);
  // A search without a result gives -1, not 0, because 0 is the index of a real decision.
  EXPECT_EQ(defs.FindByAttribute("*Fortify*"), -1);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
}

TEST_F(RgnDecisionDefsTest, ListByKindAndFindByAttribute) {
  // UIDs 0 and 2 have kind 2, UID 1 has kind 1, and UID 3 has no Kind and so keeps -1.
  // *Prospector* appears in two spellings, to test the case of the comparison.
  WriteNumbered({"Kind = 2\r\nAttributes = *Fortify*\r\n", "Kind = 1\r\nAttributes = *Prospector* *Fortify*\r\n",
                 "Kind = 2\r\nAttributes = *prospector*\r\n", "Attributes = *Prospector*\r\n"});
  TRgnDecisionDefs defs(Owner());
  ASSERT_EQ(defs.Count(), 4);

  defs.ListByKind(2, nullptr);  // nothing to fill, nothing happens

  TIntList list;
  // An entry that is no decision of the table. It must be gone after the call, which tells
  // emptying the list from appending to it.
  list.Add(42);
  defs.ListByKind(2, &list);
  ASSERT_EQ(list.Count(), 2) << "emptied first, then filled";
  EXPECT_EQ(list.Get(0), 0);
  EXPECT_EQ(list.Get(1), 2);
  // A kind of -1 is matched like any other number, so it lists the decisions that name no kind and
  // does not mean "all kinds".
  defs.ListByKind(-1, &list);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Get(0), 3);
  defs.ListByKind(5, &list);
  EXPECT_EQ(list.Count(), 0);

  // Containment, with case, lowest index first.
  EXPECT_EQ(defs.FindByAttribute("*Fortify*"), 0);
  EXPECT_EQ(defs.FindByAttribute("*Prospector*"), 1);
  EXPECT_EQ(defs.FindByAttribute("*prospector*"), 2);
  // The tag is searched as a piece of the attribute text, so leaving out the asterisks still finds
  // a decision. The lowest index with that spelling is 1.
  EXPECT_EQ(defs.FindByAttribute("Prospector"), 1);
  EXPECT_EQ(defs.FindByAttribute("*PROSPECTOR*"), -1);
  // An empty text is contained in each string, so without a rule of its own this search would
  // return decision 0.
  EXPECT_EQ(defs.FindByAttribute(""), -1) << "an empty tag names no attribute";
  EXPECT_TRUE(defs.Get(1)->HasAttribute("*Fortify*"));
  EXPECT_FALSE(defs.Get(0)->HasAttribute("*fortify*"));
  EXPECT_EQ(CountLogLines("[Error"), 0);
}

// The flag passed to both getters marks a tutorial game. It replaces the values and does not
// merely limit them: 40 rises to 100, 120 comes down to 100, and a duration of 5 becomes 1.
// Without it the loaded values come back as they are, even a chance above 100.
TEST_F(RgnDecisionDefsTest, TutorialGamesAlwaysSucceedInOneTurn) {
  WriteNumbered({"BaseSuccess = 40\r\nDuration = 5\r\n", "BaseSuccess = 120\r\n"});
  TRgnDecisionDefs defs(Owner());
  const TRgnDecisionDef& slow = *defs.Get(0);
  EXPECT_EQ(slow.GetBaseSuccess(false), 40);
  EXPECT_EQ(slow.GetDuration(false), 5);
  EXPECT_EQ(slow.GetBaseSuccess(true), 100);
  EXPECT_EQ(slow.GetDuration(true), 1);
  EXPECT_EQ(defs.Get(1)->GetBaseSuccess(false), 120);
  EXPECT_EQ(defs.Get(1)->GetBaseSuccess(true), 100);
}

TEST_F(RgnDecisionDefsTest, PickSoundDrawsOnTheDisplayGenerator) {
  TRgnDecisionDef d;
  EXPECT_EQ(d.PickSound(), "");
  d.SoundsPlayed = "Bugle";
  EXPECT_EQ(d.PickSound(), "Bugle");
  // A separator alone does not make a list. With one name there is nothing to draw, and the text
  // comes back with its "|".
  d.SoundsPlayed = "Bugle|";
  EXPECT_EQ(d.PickSound(), "Bugle|") << "one name is returned as written";

  d.SoundsPlayed = "Pickaxe|Hammer|Saw|";
  // Gives the game's generator a known seed. The check at the end finds it unchanged after 200
  // draws; had a sound been drawn from that generator, games could run differently depending on
  // the sounds played.
  SetRandSeed(1234);
  // A fixed seed for the display generator makes the 200 draws the same on each run, so the test
  // cannot fail by chance.
  DisplayRandom().Seed = 99;
  std::set<std::string> heard;
  // A set keeps one copy of each name heard. It must hold exactly the three names: the "|" at the
  // end of the list must not produce an empty fourth one.
  for (int i = 0; i < 200; ++i) heard.insert(d.PickSound());
  EXPECT_EQ(heard, (std::set<std::string>{"Pickaxe", "Hammer", "Saw"}));
  EXPECT_EQ(GetRandSeed(), 1234u) << "a sound must not move the game's dice";
}

TEST_F(RgnDecisionDefsTest, LargeImageWaitsForTheMediaLibrary) {
  TRgnDecisionDef d;
  d.ImagePanel = "Decisions\\Fort.png";
  // The large image goes through the media library, which is not built yet, so a placeholder name
  // comes back and the call is logged. GetImagePanel below returns the loaded file name as it
  // stands.
  EXPECT_EQ(d.GetLargeImage(), "NothingBitmap");
  EXPECT_EQ(CountLogLines(NotBuiltLine("TMediaLibrarian.GetMediaInfo")), 1);
  EXPECT_EQ(d.GetImagePanel(), "Decisions\\Fort.png");
}

// ---- The description ----

TEST_F(RgnDecisionDefsTest, DescriptionOfABareDecision) {
  LoadFixtureTexts();
  // Built without a table, straight from the defaults of the type. It has no costs and so no cost
  // header, but the effects and conditions headers remain, followed by the duration line.
  TRgnDecisionDef bare;
  EXPECT_EQ(Shown(GetDescription(bare, false)), "#Effects:##Conditions:#Once after 1#");
}

TEST_F(RgnDecisionDefsTest, DescriptionOfAFullDecision) {
  LoadFixtureTexts();
  // A decision with something in each part of the text. Three keys are there for what they do to a
  // line: Effect_IsOneShot = 0 turns "Once after" into "Lasts", SpecialInputCost_OwnKind = 1 adds
  // "(enemy)" to both special costs, and MaxCP = 100 must add no line at all.
  WriteNumbered({"Name = Found a school\r\n"
                 "Inp_Abs_Money = 120\r\nInp_Abs_Steel = 1\r\nInp_Rel_WarSupply = 3\r\n"
                 "SpecialInputCost_Loyalty = 10\r\nSpecialInputCost_Control = 5\r\nSpecialInputCost_OwnKind = 1\r\n"
                 "Effect_ResDiscoverChance = 40\r\nEffect_CPChange = 3\r\nEffect_CPCap = 80\r\n"
                 "Effect_ScriptFileName = school.sct\r\nEffect_ScriptName = OpenSchool\r\n"
                 "Out_Abs_Money = 20\r\nSpecialOutputGain_Loyalty = 6\r\nSpecialOutputGain_Control = 4\r\n"
                 "BaseSuccess = 75\r\nDuration = 4\r\nEffect_IsOneShot = 0\r\nCanAbortPostRequest = 1\r\n"
                 "MustBeOwnedRegion = 1\r\nMinLoyalty = 30\r\nCityMinLevel = 1\r\nMaxCP = 100\r\n"});
  TRgnDecisionDefs defs(Owner());
  ASSERT_NE(defs.Get(0), nullptr);
  // 120 takes the plural "pounds" and 1 the singular. Loyalty comes before control among the costs
  // but after it among the gains. The gains say "(own)" because SpecialOutputGain_OwnKind is not
  // set and stays 0.
  EXPECT_EQ(Shown(GetDescription(*defs.Get(0), false)),
            Expected("Cost:#@120 pounds, @1 steel#Relative cost:#@3 war supplies#",
                     "Loyalty cost 10#(enemy)#Control cost 5#(enemy)#"
                     "Prospect 40%#CP 3 cap 80#Event OpenSchool#"
                     "Gains:#@20 pounds#Control gain 4#(own)#Loyalty gain 6#(own)#",
                     "Success 75%#Lasts 4#Abortable#Own#Loyalty 30..100#City >= 1#"));
  // A tutorial game shows neither the chance nor the real duration.
  EXPECT_EQ(Shown(GetDescription(*defs.Get(0), true)).find("Success"), std::string::npos);
  // The duration line follows the conditions header directly: the chance counts as 100 in a
  // tutorial game, which prints no success line, and the 4 turns become 1.
  EXPECT_NE(Shown(GetDescription(*defs.Get(0), true)).find("#Conditions:#Lasts 1#Abortable#"), std::string::npos);
  EXPECT_EQ(CountLogLines("[Error"), 0);
}

// Each line appears exactly when its condition holds, with its values.
TEST_F(RgnDecisionDefsTest, DescriptionLinesFollowTheirConditions) {
  LoadFixtureTexts();
  // One row per condition, with the three parts of the description it should give. Among the cases
  // are bounds seen from both sides, such as MaxCP at 100 and 99, effects that need two keys, like
  // the script file and the script name, and keys that must leave no line, like Effect_EduMod.
  struct Case {
    // One key or several joined by line ends; the last line end is added when the files are
    // written. Each row becomes a decision of its own, so rows cannot influence one another.
    const char* body;
    const char* costs;
    // Holds the special costs of loyalty and control as well as the gains, because the description
    // prints both below the effects header.
    const char* effects;
    // Starts with the success line, if there is one, and the duration line. A range appears as
    // soon as one of its ends is set and shows both, so MinControl = 20 gives "Control 20..100".
    // The order of the lines is fixed and does not follow the order of the keys in the file.
    const char* conditions;
  } cases[] = {
      // Costs.
      {"Inp_Rel_Money = 5", "Relative cost:#@5 pounds#", "", DefaultDuration},
      {"Inp_Abs_Steel = 2", "Cost:#@2 steel#", "", DefaultDuration},
      {"SpecialInputCost_Loyalty = 10\r\nSpecialInputCost_OnArea = 1\r\nSpecialInputCost_OwnKind = 3", "",
       "Area loyalty cost 10#", DefaultDuration},
      {"SpecialInputCost_Control = 5\r\nSpecialInputCost_OwnKind = 2", "", "Control cost 5#(everyone)#",
       DefaultDuration},
      {"SpecialInputCost_Control = 5\r\nSpecialInputCost_OnArea = 1", "", "Area control cost 5#(own)#",
       DefaultDuration},
      {"SpecialInputCost_Loyalty = -3\r\nSpecialInputCost_Control = 0", "", "", DefaultDuration},
      // Effects.
      {"Effect_StartStructure = 1", "", "Builds Unknown#", DefaultDuration},
      {"Effect_RevealUnknownRgn = 1", "", "Explores#", DefaultDuration},
      {"Effect_Pillage = 1", "", "Pillages#", DefaultDuration},
      {"Effect_ResDiscoverChance = 250", "", "Prospect 100%#", DefaultDuration},
      {"Effect_CPChange = -2", "", "CP -2 cap 100#", DefaultDuration},
      {"Effect_RevoltTriggerChance = 15", "", "Revolt 15%#", DefaultDuration},
      {"Effect_RevoltRiskMod = -5\r\nEffect_RevoltRiskModMin = 2", "", "Revolt risk -5 min 2#", DefaultDuration},
      {"Effect_DevLevelMod = 3", "", "Dev 3#", DefaultDuration},
      {"Effect_TrsptLevelMod = 1", "", "Transport 1#", DefaultDuration},
      {"Effect_ChangeLocalPop = -100", "", "Pop -100#", DefaultDuration},
      {"Effect_ChangePopAsNat = 50", "", "Nationals 50#", DefaultDuration},
      {"Effect_RiseOwnColStatusTo = 2", "", "Own status colony#", DefaultDuration},
      {"Effect_LowerOthColStatusTo = 0", "", "Other status influence#", DefaultDuration},
      {"Effect_Crisis = 4", "", "Crisis 4#", DefaultDuration},
      {"Effect_ScriptFileName = school.sct", "", "", DefaultDuration},
      {"Effect_ScriptName = OpenSchool", "", "", DefaultDuration},
      {"Effect_EduMod = 5\r\nEffect_PostponeEnd = 1", "", "", "Postponed 1#"},
      // Gains.
      {"Out_Rel_Steel = 2", "", "Relative gains:#@2 steel#", DefaultDuration},
      {"SpecialOutputGain_Control = 4\r\nSpecialOutputGain_OnArea = 1\r\nSpecialOutputGain_OwnKind = 1", "",
       "Area control gain 4#(enemy)#", DefaultDuration},
      {"SpecialOutputGain_Loyalty = 0", "", "", DefaultDuration},
      // The duration line and the success line before it.
      {"Effect_IsOneShot = 0\r\nEffect_PostponeEnd = 1", "", "", "Lasts 1#"},
      {"Duration = 3", "", "", "Once after 3#"},
      {"BaseSuccess = 60", "", "", "Success 60%#Once after 1#"},
      {"BaseSuccess = 150", "", "", DefaultDuration},
      // Constraints.
      {"BaseDecay = 2", "", "", "Once after 1#Decay 2#"},
      {"CanAbortPostRequest = 2", "", "", DefaultDuration},
      {"Effect_RemoveFromFP = 1", "", "", "Once after 1#Uses FP#"},
      {"OwnerMustBeThisKind = 2", "", "", "Once after 1#Owner Unknown#"},
      {"MustHaveInThisSUFamily = 21|22|\r\nMustHaveNumQualify = 3", "", "", "Once after 1#Family x3#"},
      {"MustHaveAdjThisSUFamily = 21|", "", "", "Once after 1#Adjacent family x1#"},
      {"MustHaveInThisSUAttrib = *Engineer*\r\nMustHaveNumQualify = 2", "", "", "Once after 1#Attrib x2 *Engineer*#"},
      {"MustHaveAdjThisSUAttrib = *Cavalry*\r\nMustHaveNumQualify = 0", "", "",
       "Once after 1#Adjacent attrib x1 *Cavalry*#"},
      {"MustBeHeadOfMidHierarchy = 1\r\nMustBeHeadOfHighHierarchy = 1", "", "", "Once after 1#Head#"},
      {"MustBeHeadOfHighHierarchy = 1", "", "", "Once after 1#Head#"},
      {"MustBeCapital = 1\r\nMustBeColCapital = 1", "", "", "Once after 1#Capital#Colonial capital#"},
      {"MustNotBeOwnedRegion = 1", "", "", "Once after 1#Not own#"},
      {"MustBeUnderRevolt = 1", "", "", "Once after 1#Revolt#"},
      {"MustBeLand = 0\r\nMustBeWater = 1", "", "", "Once after 1#Not only land#Water#"},
      {"MustNotBePillaged = 1", "", "", "Once after 1#Not pillaged#"},
      {"NeedThisAttribSelf = *Fort*\r\nNeedThisAttribOther = *Mission*\r\nExcludeThisAttribSelf = *Road*\r\n"
       "ExcludeThisAttribOther = *Claim*\r\nNeedThisStrucAttribAny = *Harbour*",
       "", "",
       "Once after 1#Self has *Fort*#Other has *Mission*#Self lacks *Road*#Others lack *Claim*#"
       "Structure *Harbour*#"},
      {"MinMustHaveThisColAreaSelf = 2", "", "", "Once after 1#Status colony..Unknown#"},
      {"MaxMustHaveThisColAreaSelf = 6", "", "", "Once after 1#Status Unknown..national#"},
      {"ExcludeThisColAreaStatusOther = 1", "", "", "Once after 1#Others below protectorate#"},
      {"MinControl = 20", "", "", "Once after 1#Control 20..100#"},
      {"MaxControl = 90", "", "", "Once after 1#Control 0..90#"},
      {"MaxLoyalty = 99", "", "", "Once after 1#Loyalty 0..99#"},
      {"MaxCP = 100", "", "", DefaultDuration},
      {"MaxCP = 99", "", "", "Once after 1#CP 0..99#"},
      {"MinCP = 1", "", "", "Once after 1#CP 1..101#"},
      {"DevLevelMin = 10", "", "", "Once after 1#Dev 10..100#"},
      {"DevLevelCap = 60", "", "", "Once after 1#Dev 0..60#"},
      {"TrsptLevelMin = 1", "", "", "Once after 1#Network track..double rail#"},
      {"TrsptLevelMax = 2", "", "", "Once after 1#Network no road..road#"},
      {"CityMinLevel = 2", "", "", "Once after 1#City >= 2#"},
      {"CityMaxLevel = 5", "", "", "Once after 1#City <= 5#"},
      {"CityMaxLevel = 999\r\nCityMinLevel = 0", "", "", DefaultDuration},
      {"AvgCPColonialArea = 40", "", "", "Once after 1#Avg CP 40#"},
      {"MustBeThisTerrain = 6", "", "", "Once after 1#Terrain#"},
      {"Attributes = *Prospector*", "", "", "Once after 1#Prospector []#"},
      {"Attributes = *prospector*", "", "", DefaultDuration},
      // The order of the constraints.
      {"CityMaxLevel = 3\r\nMinControl = 5\r\nMustBeCapital = 1\r\nBaseDecay = 1\r\nMustBeThisTerrain = 0", "", "",
       "Once after 1#Decay 1#Capital#Control 5..100#City <= 3#Terrain#"},
  };
  // The rows go through real files and the loader, not straight into records, so the loading
  // bounds apply: a discovery chance of 250 is described as 100% and a MustHaveNumQualify of 0 as
  // x1.
  std::vector<std::string> bodies;
  for (const Case& c : cases) bodies.push_back(std::string(c.body) + "\r\n");
  WriteNumbered(bodies);
  TRgnDecisionDefs defs(Owner());
  int32_t uid = 0;
  for (const Case& c : cases) {
    const TRgnDecisionDef* d = defs.Get(uid++);
    ASSERT_NE(d, nullptr);
    // Compares the whole text, not a fragment, so a line that should be absent fails its row just
    // as a missing one does. The body is printed to identify the row.
    EXPECT_EQ(Shown(GetDescription(*d, false)), Expected(c.costs, c.effects, c.conditions)) << c.body;
  }
  EXPECT_EQ(CountLogLines("[Critical"), 0);
}

// A description names what a decision points at; a UID that names nothing
// gives the unknown text, and the description is still whole.
TEST_F(RgnDecisionDefsTest, DescriptionNamesStructuresRegionsAndAreas) {
  LoadFixtureTexts();
  // The demo structures give UID 1 a real name, Fort. The table is a global that GetDescription
  // reads; the fixture's destructor clears it again.
  StrucDefs = std::make_unique<TStrucDefs>(platform::GamePath(TOLK_DEMO_MOD_DIR) + "\\GameData\\Structures");
  WriteNumbered({"Effect_StartStructure = 1\r\n", "Effect_StartStructure = 99\r\n", "MustBeThisRgnUID = 12\r\n",
                 "MustBeThisAreaUID = 3\r\n"});
  TRgnDecisionDefs defs(Owner());
  // Clears the lines of loading, so that the known structure can be shown to log nothing and the
  // unknown 99 to be logged once.
  ResetLogger();
  EXPECT_EQ(Shown(GetDescription(*defs.Get(0), false)), Expected("", "Builds Fort#", DefaultDuration));
  EXPECT_EQ(CountLogLines("[Error"), 0);
  EXPECT_EQ(Shown(GetDescription(*defs.Get(1), false)), Expected("", "Builds Unknown#", DefaultDuration));
  EXPECT_EQ(CountLogLines(" 99 "), 1) << "the structure table logs the lookup";
  // Without the map's tables, and for a UID they lack, the names are unknown.
  EXPECT_EQ(Shown(GetDescription(*defs.Get(2), false)), Expected("", "", "Once after 1#Region Unknown#"));
  EXPECT_EQ(Shown(GetDescription(*defs.Get(3), false)), Expected("", "", "Once after 1#Area Unknown#"));
  ResetLogger();
  // From here the two map tables exist but are still empty. The area is asked for once in this
  // state, to cover a table that lacks the UID as well as no table at all.
  RegionDefs = std::make_unique<TRegionDefs>();
  Areas = std::make_unique<TAreas>();
  // Fills the UIDs from 0 without a hole up to 12, the one the decision names, so that UID and
  // position in the table agree.
  for (int32_t uid = 0; uid <= 12; ++uid) {
    auto region = std::make_unique<TRegionDef>();
    region->UID = uid;
    region->Name = "Region" + std::to_string(uid);
    // The table takes over the record, so region is empty after this call and must not be used
    // again.
    RegionDefs->Add(std::move(region));
  }
  EXPECT_EQ(Shown(GetDescription(*defs.Get(3), false)), Expected("", "", "Once after 1#Area Unknown#"));
  for (int32_t uid = 0; uid <= 3; ++uid) {
    auto area = std::make_unique<TArea>();
    area->UID = uid;
    area->Name = "Area" + std::to_string(uid);
    Areas->Add(std::move(area));
  }
  EXPECT_EQ(Shown(GetDescription(*defs.Get(2), false)), Expected("", "", "Once after 1#Region Region12#"));
  EXPECT_EQ(Shown(GetDescription(*defs.Get(3), false)), Expected("", "", "Once after 1#Area Area3#"));
  // Covers the look-ups since the last reset. Unlike the structure look-up of 99, the area missing
  // from the empty table was not logged as an error.
  EXPECT_EQ(CountLogLines("[Error"), 0);
  // The fixture's destructor resets StrucDefs by name but not these two globals, so the test
  // releases them itself. Left in place, they would give later tests region and area names they do
  // not expect.
  RegionDefs.reset();
  Areas.reset();
}

// ---- The script trigger ----

TEST_F(RgnDecisionDefsTest, ScriptReportNamesStayInTheReportFolder) {
  // The expected name is the folder, the tag, an underscore and the decision's name; an ordinary
  // name with spaces is left as it is.
  const std::string folder = ResSctReportBase + "\\";
  EXPECT_EQ(DecisionScriptReportName("ARD", "Raise a fort"), folder + "ARD_Raise a fort");
  // Tags and names that would change the path if they were pasted in unaltered: parent folders,
  // both kinds of slash, a drive letter, control characters, a trailing dot and blank, and nothing
  // at all. The exact result is left open; the checks below state what must hold for it.
  struct Case {
    const char* tag;
    const char* name;
  } hostile[] = {
      {"ARD", "..\\..\\Settings\\General"},
      {"..", ".."},
      {"../..", "x"},
      {"VOL", "/etc/passwd"},
      {"MAR", "C:\\Windows\\win.ini"},
      {"", ""},
      {"ARD", "line\r\nbreak\ttab"},
      {"ARD", ". "},
  };
  for (const Case& c : hostile) {
    SCOPED_TRACE(std::string(c.tag) + " / " + c.name);
    const std::string report = DecisionScriptReportName(c.tag, c.name);
    // An ASSERT, because the next line cuts the folder off by length: on a result shorter than the
    // folder, substr would throw std::out_of_range.
    ASSERT_EQ(report.rfind(folder, 0), 0u);
    const std::string leaf = report.substr(folder.size());
    EXPECT_TRUE(IsSafeFileName(leaf)) << leaf;
    // Without a separator or a colon the rest is a single name and cannot lead to another folder
    // or drive. The name ".." contains neither and would still go up one level, so it is ruled out
    // separately.
    EXPECT_EQ(leaf.find_first_of("\\/:"), std::string::npos) << leaf;
    EXPECT_NE(leaf, "..");
    // The same rule from the other side: splitting the full path must give back the report folder,
    // with its closing backslash.
    EXPECT_EQ(ExtractFilePath(report), folder);
  }
}

TEST_F(RgnDecisionDefsTest, TriggerScriptReachesTheScriptEngine) {
  WriteNumbered({"Name = Found a school\r\nEffect_ScriptFileName = school.sct\r\nEffect_ScriptName = Opening\r\n"});
  TRgnDecisionDefs defs(Owner());
  const TRgnDecisionDef& d = *defs.Get(0);
  // Drops what loading wrote, so that the lines counted below come from the two calls of
  // TriggerScript.
  ResetLogger();
  // Script file and event name come from the decision, and the three null pointers show that the
  // call gets through without those objects. There is no such event file, so the proof that the
  // call arrived is the engine's own line about it, holding all three fragments at once.
  d.TriggerScript(d.Effect_ScriptFileName, d.Effect_ScriptName, nullptr, nullptr, "ARD", nullptr);
  // No Events folder holds the file: the engine that got the event says so.
  EXPECT_EQ(testing::CountLogLinesWith({"TScriptEngine.TriggerEvent", "Cannot find event file:", "school.sct"}), 1);
  // The missing file must be handled as an ordinary result. An exception caught on the way would
  // leave this line.
  EXPECT_EQ(CountLogLines("Exception caught"), 0);
  // A hostile tag reaches the engine the same way and nothing fails.
  d.TriggerScript("other.sct", "Event", nullptr, nullptr, "../VOL", nullptr);
  EXPECT_EQ(testing::CountLogLinesWith({"TScriptEngine.TriggerEvent", "Cannot find event file:", "other.sct"}), 1);
  // An engine made without its game may say so; nothing else is an error.
  EXPECT_EQ(CountLogLines("[Error") - CountLogLines("Owner is not a TGameSim"), 0);
}

// ---- The demo mod ----

TEST_F(RgnDecisionDefsTest, DemoMod) {
  // Replaces the temporary folder with the demo mod's own decisions, so this test depends on the
  // files shipped there and must follow changes in them.
  RgnDecisionsFolder = platform::GamePath(TOLK_DEMO_MOD_DIR) + "\\GameData\\RgnDecisions";
  TRgnDecisionDefs defs(Owner());
  EXPECT_EQ(CountLogLines(RegionDecisionsTail("6  Region Decisions loaded, from  6  Decisions files.")), 1);
  EXPECT_EQ(CountLogLines("[Error"), 0);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
  ASSERT_EQ(defs.Count(), 6);
  // The first three of the six decisions, in the order of their UIDs. They are also the ones with
  // the kinds 0, 1 and 2, so one counter serves for name and kind.
  const char* names[] = {"Raise a fort", "Requisition supplies", "Found a colony school"};
  for (int32_t uid = 0; uid < 3; ++uid) {
    SCOPED_TRACE(uid);
    const TRgnDecisionDef* d = defs.Get(uid);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Name, names[uid]);
    EXPECT_EQ(d->Kind, uid) << "one decision of each kind";
    EXPECT_FALSE(d->Description.empty());
    EXPECT_FALSE(d->ImagePanel.empty());
  }
  EXPECT_EQ(defs.FindByAttribute("*Fortify*"), 0);
  EXPECT_EQ(defs.FindByAttribute("*Education*"), 2);
  EXPECT_EQ(defs.Get(0)->Effect_StartStructure, 1) << "the demo's fort";
  // With the next line this fixes the trade of the second decision: it brings 20 war supply and
  // costs 10 loyalty.
  EXPECT_EQ(defs.Get(1)->OutputGainAbs.WarSupply, 20);
  EXPECT_EQ(defs.Get(1)->SpecialInputCost_Loyalty, 10);
  EXPECT_FALSE(defs.Get(2)->Effect_IsOneShot);

  // The demo texts describe every demo decision in English and in French,
  // with every key known and every placeholder filled.
  StrucDefs = std::make_unique<TStrucDefs>(platform::GamePath(TOLK_DEMO_MOD_DIR) + "\\GameData\\Structures");
  // The decisions are loaded once and only the texts change between the rounds, so this also shows
  // that a description is put together from the current texts when it is asked for.
  for (int32_t language : {0, 1}) {
    SCOPED_TRACE(language);
    // Parser and texts are both cleared before the next language is loaded, so that the French
    // round cannot pass on strings left over from the English one.
    TFileParser::Reset();
    ResetLocalStrings();
    testing::LoadDemoModTexts(language);
    for (int32_t uid = 0; uid < defs.Count(); ++uid) {
      const std::string text = GetDescription(*defs.Get(uid), false);
      // A key in the result would mean that its template was not found. The next check looks for
      // the placeholder byte, which is left over when a template has more places than values were
      // given.
      EXPECT_EQ(text.find("strRGD"), std::string::npos) << Shown(text);
      EXPECT_EQ(text.find('\xA4'), std::string::npos) << Shown(text);
    }
    const std::string fort = GetDescription(*defs.Get(0), false);
    if (language == 0) {
      // rfind with position 0 asks whether the text starts this way, so the cost must be the first
      // thing described. In the literal the hexadecimal escape ends at "@", which is not a
      // hexadecimal digit; a letter from a to f or a digit there would become part of it.
      EXPECT_EQ(fort.rfind("Cost:\xA7@60 ", 0), 0u) << Shown(fort);
      EXPECT_NE(fort.find("Starts building: Fort\xA7"), std::string::npos) << Shown(fort);
      const std::string school = GetDescription(*defs.Get(2), false);
      // Both ends of the status range must be named in words, where the fixture texts gave Unknown
      // for an end left at its default.
      EXPECT_NE(school.find("Our colonial status must be from colony to dominion\xA7"), std::string::npos)
          << Shown(school);
    } else {
      EXPECT_NE(fort.find("Effets :\xA7"), std::string::npos) << Shown(fort);
      // The sentence around it is French but the structure is still Fort: the name comes from the
      // structure table, which was loaded once and does not change with the language.
      EXPECT_NE(fort.find("Lance la construction : Fort\xA7"), std::string::npos) << Shown(fort);
    }
  }
  // Counted over the whole test, since the logger is not reset in between: loading the decisions
  // and the structures, and both rounds of texts, must leave no error.
  EXPECT_EQ(CountLogLines("[Error"), 0);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
}

}  // namespace
}  // namespace tolk
