// Region decision definitions: what a faction may order in one region, its price, its effects and its gains.
#pragma once
#include <cstdint>
#include <string>

#include "core/assets.h"
#include "core/uid_objects.h"

namespace tolk {

class TGameSim;
class TFaction;
class TRegion;
class TIntList;

// One kind of decision. UID, Kind and Name are the base fields; the base Text
// stays empty, the key Text fills Description. The loader sets every field.
class TRgnDecisionDef : public TUIDObject {
 public:
  TRgnDecisionDef();

  int32_t BaseSuccess = 100;  // percentage chance of success
  int32_t Duration = 1;       // turns; at least 1 once loaded
  std::string ImageMap;
  std::string ImagePanel;
  std::string ShortName;
  int32_t SubType = -2147483647 - 1;
  std::string Description;   // key Text
  std::string Attributes;    // attribute tags, tested by containment
  std::string SoundsPlayed;  // sound names separated by "|"

  // What must be in the region, or around it.
  std::string MustHaveInThisSUAttrib;
  std::string MustHaveAdjThisSUAttrib;
  std::string MustHaveInThisSUFamily;
  std::string MustHaveAdjThisSUFamily;
  int32_t MustHaveNumQualify = 1;  // sub-units the four keys above require; at least 1
  bool MustBeHeadOfMidHierarchy = false;
  bool MustBeHeadOfHighHierarchy = false;
  bool MustBeCapital = false;
  bool MustBeColCapital = false;
  bool MustBeOwnedRegion = false;
  bool MustNotBeOwnedRegion = false;
  bool MustBeLand = true;
  bool MustBeWater = false;
  int32_t MinControl = 0;
  int32_t MaxControl = 100;
  int32_t MinLoyalty = 0;
  int32_t MaxLoyalty = 100;
  int32_t MinCP = 0;
  int32_t MaxCP = 101;
  int32_t DevLevelMin = 0;
  int32_t DevLevelCap = 100;
  int32_t TrsptLevelMin = 0;
  int32_t TrsptLevelMax = 4;
  bool MustNotBePillaged = false;
  int32_t CityMaxLevel = 999;  // 999: no limit
  int32_t CityMinLevel = 0;
  int32_t AvgCPColonialArea = 0;     // 0: no limit
  int32_t OwnerMustBeThisKind = -1;  // -1: any
  bool MustBeUnderRevolt = false;
  std::string NeedThisAttribSelf;
  std::string NeedThisAttribOther;
  std::string ExcludeThisAttribSelf;
  std::string ExcludeThisAttribOther;
  std::string NeedThisStrucAttribAny;
  int32_t MinMustHaveThisColAreaSelf = -6;    // -6: no limit
  int32_t MaxMustHaveThisColAreaSelf = 7;     // 7: no limit
  int32_t ExcludeThisColAreaStatusOther = 7;  // 7: no limit
  int32_t MustBeThisRgnUID = -1;
  int32_t MustBeThisAreaUID = -1;

  // The price.
  TAssetsRec InputCostAbs;
  TAssetsRec InputCostRel;
  int32_t SpecialInputCost_Loyalty = 0;
  int32_t SpecialInputCost_Control = 0;
  bool SpecialInputCost_OnArea = false;
  int32_t SpecialInputCost_OwnKind = 0;  // 0 own, 1 enemy, 2 everyone
  int32_t MustBeThisTerrain = -1;
  int32_t BaseDecay = 0;
  bool CanAbortPostRequest = false;

  // The effects.
  bool Effect_IsOneShot = true;
  bool Effect_PostponeEnd = false;
  bool Effect_RemoveFromFP = false;
  int32_t Effect_CPChange = 0;
  int32_t Effect_CPCap = 100;
  bool Effect_RevealUnknownRgn = false;
  int32_t Effect_ResDiscoverChance = 0;    // at most 100
  int32_t Effect_RevoltTriggerChance = 0;  // at most 100
  int32_t Effect_RevoltRiskMod = 0;
  int32_t Effect_RevoltRiskModMin = 0;
  int32_t Effect_DevLevelMod = 0;
  int32_t Effect_TrsptLevelMod = 0;
  int32_t Effect_TrsptLevelCap = 4;
  int32_t Effect_ChangeLocalPop = 0;
  int32_t Effect_ChangePopAsNat = 0;
  int32_t Effect_StartStructure = -1;
  int32_t Effect_RiseOwnColStatusTo = -1;
  int32_t Effect_LowerOthColStatusTo = -1;
  int32_t Effect_Crisis = 0;
  int32_t Effect_EduMod = 0;
  int32_t Effect_EduCap = 100;
  bool Effect_Pillage = false;
  std::string Effect_ScriptFileName;
  std::string Effect_ScriptName;
  std::string Effect_Str_CPChange;
  std::string Effect_Str_RevealUnknown;
  std::string Effect_Str_RevoltTrigger;
  std::string Effect_Str_ResDiscover;
  std::string Effect_Str_DevLevelChg;
  std::string Effect_Str_TrsptLevelChg;
  std::string Effect_Str_LocalPopChg;
  std::string Effect_Str_PopAsNatChg;
  std::string Effect_Str_StartStructure;
  std::string Effect_Str_RiseOwnStatus;
  std::string Effect_Str_LowerOthStatus;
  std::string Effect_Str_Crisis;
  std::string Effect_Str_Initiate;
  std::string Effect_Str_Success;
  std::string Effect_Str_Ongoing;

  // The gains.
  TAssetsRec OutputGainAbs;
  TAssetsRec OutputGainRel;
  int32_t RelBaseFlatValue = 0;
  bool RelBaseOwnRgnCityLevel = false;
  bool RelBaseOwnAreaCityLevel = false;
  bool RelBaseUseLoyCoeff = false;
  int32_t SpecialOutputGain_Loyalty = 0;
  int32_t SpecialOutputGain_Control = 0;
  bool SpecialOutputGain_OnArea = false;
  int32_t SpecialOutputGain_OwnKind = 0;  // 0 own, 1 enemy, 2 everyone

  // True when the tag occurs in Attributes, case counting; an empty tag names
  // no attribute.
  bool HasAttribute(const std::string& tag) const;
  // A tutorial game always succeeds, in one turn; the caller passes the game's
  // tutorial flag.
  int32_t GetBaseSuccess(bool tutorial) const;
  int32_t GetDuration(bool tutorial) const;
  // One of the sounds, drawn on the display generator; the whole text when it
  // holds a single name, empty when none.
  std::string PickSound() const;
  const std::string& GetImageMap() const { return ImageMap; }
  const std::string& GetImagePanel() const { return ImagePanel; }
  // "LG_" and the panel image's base name when the media library knows such an
  // image, else "NothingBitmap".
  std::string GetLargeImage() const;

  // Runs one event of a script file for the deciding faction in the region
  // where the decision was taken; the engine reports a missing file or event.
  // The faction's tag names the report and stands for "*FacTag*" and "XXX" in
  // the event's lines. Nothing is raised to the caller.
  void TriggerScript(const std::string& scriptFile, const std::string& eventName, TGameSim* owner, TFaction* faction,
                     const std::string& factionTag, TRegion* region) const;
};

// The decision kinds of a game, numbered 0, 1, 2 ... by UID. Read-only once loaded.
class TRgnDecisionDefs : public TUIDObjectList {
 public:
  // Loads RgnDecisionsFolder. The owner is not owned and not read here; a
  // missing one is reported.
  explicit TRgnDecisionDefs(TGameSim* owner);
  // Loads every "rgd" file of the folder and its subfolders.
  void LoadFromFile(const std::string& folder);
  // The decision of that UID; nothing, with a log line, when there is none.
  TRgnDecisionDef* Get(int32_t index) const;
  // Empties the list and adds the index of every decision of that kind, in
  // index order; nothing happens without a list.
  void ListByKind(int32_t kind, TIntList* list) const;
  // The lowest index whose decision has the attribute, or -1.
  int32_t FindByAttribute(const std::string& tag) const;

  TGameSim* Owner = nullptr;
  std::string Caption;  // "Region Decisions Definitions" once loaded
};

// The decision's description in the chosen language: costs, effects, gains
// and constraints, built from the localized template lines; "§" separates
// the sections.
std::string GetDescription(const TRgnDecisionDef& definition, bool tutorial);

// The report file of a decision's script, in the decision-script report
// folder: one plain file name made of the faction's tag and the decision's
// name, whatever those hold.
std::string DecisionScriptReportName(const std::string& factionTag, const std::string& decisionName);

}  // namespace tolk
