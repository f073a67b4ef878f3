// Region decision definitions: reading the decision files, the table's look-ups and a decision's script trigger.
#include "definitions/region_decisions.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <memory>
#include <vector>

#include "core/fields.h"
#include "core/file_parser.h"
#include "core/file_utils.h"
#include "core/global_paths.h"
#include "core/int_lists.h"
#include "core/log.h"
#include "core/not_built.h"
#include "core/random.h"
#include "core/strings.h"
#include "definitions/definition_table.h"
#include "script/script_engine.h"

namespace tolk {

namespace {

constexpr const char* RegionDecisionsLoaderName = "TRgnDecisionDefs.LoadFromFile";
constexpr int32_t Lowest = std::numeric_limits<int32_t>::min();
constexpr int32_t Highest = std::numeric_limits<int32_t>::max();

const DefinitionTableSpec DecisionSpec = [] {
  DefinitionTableSpec spec;
  spec.LoaderName = RegionDecisionsLoaderName;
  spec.Extension = "rgd";
  spec.BadUid = BadUidStyle::Keep;
  spec.LoadedPhrase = " Region Decisions loaded, from ";
  spec.FilesPhrase = " Decisions files.";
  spec.Numbering = NumberingCheck::Standard;
  spec.NumberingMessage =
      "Region Decisions definitions structure has some discrepancies, make sure that 1 - the UID are numbered in "
      "sequence, 2 - Start from zero";
  return spec;
}();

// What a number key becomes when its text is not a number. The typo is always
// logged, and it never lets the decision be taken in more places than the
// author meant: a limit whose default means "no limit" becomes one that no
// region can meet. Effects and other amounts take their default, the value of
// a file without the key.
enum class RegionDecisionsOnTypo { Default, Highest, Lowest };

struct IntKey {
  const char* Key;
  int32_t TRgnDecisionDef::*Field;
  int32_t Default;
  RegionDecisionsOnTypo Typo;
};

const IntKey IntKeys[] = {
    {"Kind", &TRgnDecisionDef::Kind, -1, RegionDecisionsOnTypo::Default},
    {"BaseSuccess", &TRgnDecisionDef::BaseSuccess, 100, RegionDecisionsOnTypo::Default},
    {"Duration", &TRgnDecisionDef::Duration, 1, RegionDecisionsOnTypo::Default},
    {"SubType", &TRgnDecisionDef::SubType, Lowest, RegionDecisionsOnTypo::Default},
    {"MustHaveNumQualify", &TRgnDecisionDef::MustHaveNumQualify, 1, RegionDecisionsOnTypo::Highest},
    {"MinControl", &TRgnDecisionDef::MinControl, 0, RegionDecisionsOnTypo::Highest},
    {"MaxControl", &TRgnDecisionDef::MaxControl, 100, RegionDecisionsOnTypo::Lowest},
    {"MinLoyalty", &TRgnDecisionDef::MinLoyalty, 0, RegionDecisionsOnTypo::Highest},
    {"MaxLoyalty", &TRgnDecisionDef::MaxLoyalty, 100, RegionDecisionsOnTypo::Lowest},
    {"MinCP", &TRgnDecisionDef::MinCP, 0, RegionDecisionsOnTypo::Highest},
    {"MaxCP", &TRgnDecisionDef::MaxCP, 101, RegionDecisionsOnTypo::Lowest},
    {"DevLevelMin", &TRgnDecisionDef::DevLevelMin, 0, RegionDecisionsOnTypo::Highest},
    {"DevLevelCap", &TRgnDecisionDef::DevLevelCap, 100, RegionDecisionsOnTypo::Lowest},
    {"TrsptLevelMin", &TRgnDecisionDef::TrsptLevelMin, 0, RegionDecisionsOnTypo::Highest},
    {"TrsptLevelMax", &TRgnDecisionDef::TrsptLevelMax, 4, RegionDecisionsOnTypo::Lowest},
    {"CityMaxLevel", &TRgnDecisionDef::CityMaxLevel, 999, RegionDecisionsOnTypo::Lowest},
    {"CityMinLevel", &TRgnDecisionDef::CityMinLevel, 0, RegionDecisionsOnTypo::Highest},
    {"AvgCPColonialArea", &TRgnDecisionDef::AvgCPColonialArea, 0, RegionDecisionsOnTypo::Highest},
    // No owner, region, area or terrain carries the lowest integer.
    {"OwnerMustBeThisKind", &TRgnDecisionDef::OwnerMustBeThisKind, -1, RegionDecisionsOnTypo::Lowest},
    {"MinMustHaveThisColAreaSelf", &TRgnDecisionDef::MinMustHaveThisColAreaSelf, -6, RegionDecisionsOnTypo::Highest},
    {"MaxMustHaveThisColAreaSelf", &TRgnDecisionDef::MaxMustHaveThisColAreaSelf, 7, RegionDecisionsOnTypo::Lowest},
    // Any other faction leading the area then excludes the decision.
    {"ExcludeThisColAreaStatusOther", &TRgnDecisionDef::ExcludeThisColAreaStatusOther, 7, RegionDecisionsOnTypo::Lowest},
    {"MustBeThisRgnUID", &TRgnDecisionDef::MustBeThisRgnUID, -1, RegionDecisionsOnTypo::Lowest},
    {"MustBeThisAreaUID", &TRgnDecisionDef::MustBeThisAreaUID, -1, RegionDecisionsOnTypo::Lowest},
    {"MustBeThisTerrain", &TRgnDecisionDef::MustBeThisTerrain, -1, RegionDecisionsOnTypo::Lowest},
    {"BaseDecay", &TRgnDecisionDef::BaseDecay, 0, RegionDecisionsOnTypo::Default},
    {"Effect_CPChange", &TRgnDecisionDef::Effect_CPChange, 0, RegionDecisionsOnTypo::Default},
    {"Effect_CPCap", &TRgnDecisionDef::Effect_CPCap, 100, RegionDecisionsOnTypo::Default},
    {"Effect_ResDiscoverChance", &TRgnDecisionDef::Effect_ResDiscoverChance, 0, RegionDecisionsOnTypo::Default},
    {"Effect_RevoltTriggerChance", &TRgnDecisionDef::Effect_RevoltTriggerChance, 0, RegionDecisionsOnTypo::Default},
    {"Effect_RevoltRiskMod", &TRgnDecisionDef::Effect_RevoltRiskMod, 0, RegionDecisionsOnTypo::Default},
    {"Effect_RevoltRiskModMin", &TRgnDecisionDef::Effect_RevoltRiskModMin, 0, RegionDecisionsOnTypo::Default},
    {"Effect_DevLevelMod", &TRgnDecisionDef::Effect_DevLevelMod, 0, RegionDecisionsOnTypo::Default},
    {"Effect_TrsptLevelMod", &TRgnDecisionDef::Effect_TrsptLevelMod, 0, RegionDecisionsOnTypo::Default},
    {"Effect_TrsptLevelCap", &TRgnDecisionDef::Effect_TrsptLevelCap, 4, RegionDecisionsOnTypo::Default},
    {"Effect_ChangeLocalPop", &TRgnDecisionDef::Effect_ChangeLocalPop, 0, RegionDecisionsOnTypo::Default},
    {"Effect_ChangePopAsNat", &TRgnDecisionDef::Effect_ChangePopAsNat, 0, RegionDecisionsOnTypo::Default},
    {"Effect_StartStructure", &TRgnDecisionDef::Effect_StartStructure, -1, RegionDecisionsOnTypo::Default},
    {"Effect_RiseOwnColStatusTo", &TRgnDecisionDef::Effect_RiseOwnColStatusTo, -1, RegionDecisionsOnTypo::Default},
    {"Effect_LowerOthColStatusTo", &TRgnDecisionDef::Effect_LowerOthColStatusTo, -1, RegionDecisionsOnTypo::Default},
    {"Effect_Crisis", &TRgnDecisionDef::Effect_Crisis, 0, RegionDecisionsOnTypo::Default},
    {"Effect_EduMod", &TRgnDecisionDef::Effect_EduMod, 0, RegionDecisionsOnTypo::Default},
    {"Effect_EduCap", &TRgnDecisionDef::Effect_EduCap, 100, RegionDecisionsOnTypo::Default},
};

// The amounts paid or gained: absent they are 0. A text that is not a number
// makes a price one that can never be paid, and a gain nothing.
struct AmountKey {
  const char* Key;
  int32_t TRgnDecisionDef::*Field;
  bool Paid;
};

const AmountKey AmountKeys[] = {
    {"SpecialInputCost_Loyalty", &TRgnDecisionDef::SpecialInputCost_Loyalty, true},
    {"SpecialInputCost_Control", &TRgnDecisionDef::SpecialInputCost_Control, true},
    // Whose loyalty or control: a typo reads as the default, the decider's own.
    {"SpecialInputCost_OwnKind", &TRgnDecisionDef::SpecialInputCost_OwnKind, false},
    {"RelBaseFlatValue", &TRgnDecisionDef::RelBaseFlatValue, false},
    {"SpecialOutputGain_Loyalty", &TRgnDecisionDef::SpecialOutputGain_Loyalty, false},
    {"SpecialOutputGain_Control", &TRgnDecisionDef::SpecialOutputGain_Control, false},
    {"SpecialOutputGain_OwnKind", &TRgnDecisionDef::SpecialOutputGain_OwnKind, false},
};

struct CostFamily {
  const char* Prefix;
  TAssetsRec TRgnDecisionDef::*Field;
  bool Paid;
};

const CostFamily CostFamilies[] = {
    {"Inp_Abs_", &TRgnDecisionDef::InputCostAbs, true},
    {"Inp_Rel_", &TRgnDecisionDef::InputCostRel, true},
    {"Out_Abs_", &TRgnDecisionDef::OutputGainAbs, false},
    {"Out_Rel_", &TRgnDecisionDef::OutputGainRel, false},
};

// The counter words of the cost keys and the counter each fills; the
// victory-point counter has two words, handled apart.
struct CounterWord {
  const char* Word;
  int Counter;
};

const CounterWord CounterWords[] = {
    {"Money", acMoney},
    {"Capital", acCapital},
    {"Steel", acSteel},
    {"Coal", acCoal},
    {"Mfg", acGoods},
    {"Minerals", acMinerals},
    {"Rare", acRare},
    {"Oil", acOil},
    {"Inflation", acInflation},
    {"Diplomat", acDiplomats},
    {"Morale", acMorale},
    {"Conscript", acConscripts},
    {"Officer", acOfficers},
    {"WarSupply", acWarSupply},
    {"EngagementPts", acEngagementPts},
    {"ForeignEntry", acForeignEntry},
};

struct FlagKey {
  const char* Key;
  bool TRgnDecisionDef::*Field;
  bool Default;
};

const FlagKey FlagKeys[] = {
    {"MustBeHeadOfMidHierarchy", &TRgnDecisionDef::MustBeHeadOfMidHierarchy, false},
    {"MustBeHeadOfHighHierarchy", &TRgnDecisionDef::MustBeHeadOfHighHierarchy, false},
    {"MustBeCapital", &TRgnDecisionDef::MustBeCapital, false},
    {"MustBeColCapital", &TRgnDecisionDef::MustBeColCapital, false},
    {"MustBeOwnedRegion", &TRgnDecisionDef::MustBeOwnedRegion, false},
    {"MustNotBeOwnedRegion", &TRgnDecisionDef::MustNotBeOwnedRegion, false},
    {"MustBeLand", &TRgnDecisionDef::MustBeLand, true},
    {"MustBeWater", &TRgnDecisionDef::MustBeWater, false},
    {"MustNotBePillaged", &TRgnDecisionDef::MustNotBePillaged, false},
    {"MustBeUnderRevolt", &TRgnDecisionDef::MustBeUnderRevolt, false},
    {"SpecialInputCost_OnArea", &TRgnDecisionDef::SpecialInputCost_OnArea, false},
    {"CanAbortPostRequest", &TRgnDecisionDef::CanAbortPostRequest, false},
    {"Effect_IsOneShot", &TRgnDecisionDef::Effect_IsOneShot, true},
    {"Effect_PostponeEnd", &TRgnDecisionDef::Effect_PostponeEnd, false},
    {"Effect_RemoveFromFP", &TRgnDecisionDef::Effect_RemoveFromFP, false},
    {"Effect_RevealUnknownRgn", &TRgnDecisionDef::Effect_RevealUnknownRgn, false},
    {"Effect_Pillage", &TRgnDecisionDef::Effect_Pillage, false},
    {"RelBaseOwnRgnCityLevel", &TRgnDecisionDef::RelBaseOwnRgnCityLevel, false},
    {"RelBaseOwnAreaCityLevel", &TRgnDecisionDef::RelBaseOwnAreaCityLevel, false},
    {"RelBaseUseLoyCoeff", &TRgnDecisionDef::RelBaseUseLoyCoeff, false},
    {"SpecialOutputGain_OnArea", &TRgnDecisionDef::SpecialOutputGain_OnArea, false},
};

struct TextKey {
  const char* Key;
  std::string TRgnDecisionDef::*Field;
};

const TextKey TextKeys[] = {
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

void RegionDecisionsLogTypo(const std::string& file, std::string_view key, std::string_view text) {
  WriteLog({RegionDecisionsLoaderName, "RgnDecisionDef value is not a numeric in file", file, key, text}, LogError);
}

// The value of a key as a view of the parser's line (valid until the next
// read), or def when the file lacks the key: what TFileParser::ReadValue
// gives, without copying it, since the numbers are parsed where they lie.
std::string_view RegionDecisionsValue(const std::string& file, std::string_view key, std::string_view def) {
  std::string_view value;
  return TFileParser::ReadValueView(file, key, false, value) ? value : def;
}

// An integer key: absent or empty, it is the default; a typo is logged and
// read as its key decides.
int32_t RegionDecisionsReadInt(const std::string& file, const IntKey& key) {
  const std::string_view text = RegionDecisionsValue(file, key.Key, "");
  if (TrimmedView(text).empty()) return key.Default;
  int32_t parsed = 0;
  if (TryParseInteger(TrimmedView(text), parsed)) return parsed;
  RegionDecisionsLogTypo(file, key.Key, text);
  switch (key.Typo) {
    case RegionDecisionsOnTypo::Highest:
      return Highest;
    case RegionDecisionsOnTypo::Lowest:
      return Lowest;
    case RegionDecisionsOnTypo::Default:
      break;
  }
  return key.Default;
}

// An amount key: absent it is 0. Written, it must be a number: an empty value
// is logged and read as 0; another text is logged and read as a price no one
// can pay, or as no gain.
int32_t ReadAmount(const std::string& file, std::string_view key, bool paid) {
  const std::string_view text = RegionDecisionsValue(file, key, "0");
  int32_t parsed = 0;
  if (TryParseInteger(TrimmedView(text), parsed)) return parsed;
  RegionDecisionsLogTypo(file, key, text);
  return paid && !TrimmedView(text).empty() ? Highest : 0;
}

// A flag is true exactly when its value is the integer 1; absent, empty or a
// typo, it is the default (a typo logged).
bool RegionDecisionsReadFlag(const std::string& file, const FlagKey& key) {
  const std::string_view text = RegionDecisionsValue(file, key.Key, "");
  if (TrimmedView(text).empty()) return key.Default;
  int32_t parsed = 0;
  if (TryParseInteger(TrimmedView(text), parsed)) return parsed == 1;
  RegionDecisionsLogTypo(file, key.Key, text);
  return key.Default;
}

void ReadCostFamily(const std::string& file, const CostFamily& family, TAssetsRec& cost) {
  // Each key is made in one buffer, the family's prefix and then its word.
  std::string key = family.Prefix;
  const size_t prefixLength = key.size();
  const auto keyOf = [&](const char* word) -> const std::string& {
    key.resize(prefixLength);
    key += word;
    return key;
  };
  for (const CounterWord& word : CounterWords) cost.At(word.Counter) = ReadAmount(file, keyOf(word.Word), family.Paid);
  // Both words name the victory-point counter; "VP" wins when the file has it.
  if (!TFileParser::KeyExists(file, keyOf("VP"))) keyOf("Prestige");
  cost.At(acVictoryPoints) = ReadAmount(file, key, family.Paid);
}

void ReadDecision(TRgnDecisionDef& def, const std::string& file) {
  for (const TextKey& key : TextKeys) def.*key.Field = TFileParser::ReadValue(file, key.Key, "", false);
  for (const IntKey& key : IntKeys) def.*key.Field = RegionDecisionsReadInt(file, key);
  for (const FlagKey& key : FlagKeys) def.*key.Field = RegionDecisionsReadFlag(file, key);
  for (const AmountKey& key : AmountKeys) def.*key.Field = ReadAmount(file, key.Key, key.Paid);
  for (const CostFamily& family : CostFamilies) ReadCostFamily(file, family, def.*family.Field);
  def.Duration = std::max(def.Duration, 1);
  def.MustHaveNumQualify = std::max(def.MustHaveNumQualify, 1);
  def.Effect_ResDiscoverChance = std::min(def.Effect_ResDiscoverChance, 100);
  def.Effect_RevoltTriggerChance = std::min(def.Effect_RevoltTriggerChance, 100);
}

// The media library belongs to the presentation, which is not written yet.
bool MediaLibraryKnows(const std::string& /*imageName*/) {
  TOLK_NOT_BUILT("TMediaLibrarian.GetMediaInfo");
  return false;
}

// The engine's specific-script flag, set for one event and cleared however the event ends.
class SpecificScriptScope {
 public:
  explicit SpecificScriptScope(TScriptEngine& engine) : engine_(engine) { engine_.TriggeredRun = true; }
  ~SpecificScriptScope() { engine_.TriggeredRun = false; }
  SpecificScriptScope(const SpecificScriptScope&) = delete;
  SpecificScriptScope& operator=(const SpecificScriptScope&) = delete;

 private:
  TScriptEngine& engine_;
};

}  // namespace

TRgnDecisionDef::TRgnDecisionDef() { Kind = -1; }

bool TRgnDecisionDef::HasAttribute(const std::string& tag) const {
  return !tag.empty() && Attributes.find(tag) != std::string::npos;
}

int32_t TRgnDecisionDef::GetBaseSuccess(bool tutorial) const { return tutorial ? 100 : BaseSuccess; }

int32_t TRgnDecisionDef::GetDuration(bool tutorial) const { return tutorial ? 1 : Duration; }

std::string TRgnDecisionDef::PickSound() const {
  const int32_t count = FieldCount(SoundsPlayed, '|');
  if (count <= 0) return {};
  if (count == 1) return SoundsPlayed;
  // A sound is only heard: its draw must not move the game's dice.
  return GetField(SoundsPlayed, DisplayRandom().Next(count) + 1, '|', true);
}

std::string TRgnDecisionDef::GetLargeImage() const {
  const std::string extension = ExtractFileExt(ImagePanel);
  const std::string name = "LG_" + ImagePanel.substr(0, ImagePanel.size() - extension.size());
  return MediaLibraryKnows(name) ? name : "NothingBitmap";
}

void TRgnDecisionDef::TriggerScript(const std::string& scriptFile, const std::string& eventName, TGameSim* owner,
                                    TFaction* faction, const std::string& factionTag, TRegion* region) const {
  constexpr int32_t DebugStep = 20;
  try {
    // Both tags stand for the deciding faction in the event's lines.
    const std::vector<std::string> tags{"*FacTag*", "XXX"};
    const std::vector<std::string> replacements{factionTag, factionTag};
    TScriptEngine engine(owner);
    const std::string reportName = DecisionScriptReportName(factionTag, Name);
    engine.SelFaction = faction;
    engine.SetCurrentRegion(region);
    SpecificScriptScope specific(engine);
    engine.TriggerEvent(scriptFile, eventName, reportName, replacements, tags);
  } catch (const std::exception& error) {
    WriteLog({"TRgnDecisionDef.TriggerScript", "Exception caught:", error.what(), "DebugStep:", DebugStep}, LogError);
  } catch (...) {
    WriteLog({"TRgnDecisionDef.TriggerScript", "Exception caught:", "unknown exception", "DebugStep:", DebugStep},
             LogError);
  }
}

std::string DecisionScriptReportName(const std::string& factionTag, const std::string& decisionName) {
  // The tag and the name come from data and saves: whatever they hold, the
  // report stays one file of the report folder. The "_" between them keeps
  // the file name from ever being empty.
  return ResSctReportBase + "\\" + SanitizeFileName(factionTag + "_" + decisionName);
}

TRgnDecisionDefs::TRgnDecisionDefs(TGameSim* owner) : Owner(owner) {
  // Scripts triggered by a decision need the game; the definitions do not.
  if (!owner) WriteLog({"TRgnDecisionDefs.Create", "Parent is not the GameSim"}, LogError);
  LoadFromFile(RgnDecisionsFolder);
  Caption = "Region Decisions Definitions";
}

void TRgnDecisionDefs::LoadFromFile(const std::string& folder) {
  LoadDefinitionFolder(
      *this, folder, DecisionSpec, [] { return std::make_unique<TRgnDecisionDef>(); },
      [](TUIDObject& record, const std::string& file) { ReadDecision(static_cast<TRgnDecisionDef&>(record), file); });
}

TRgnDecisionDef* TRgnDecisionDefs::Get(int32_t index) const {
  return GetDefinitionAs<TRgnDecisionDef>(*this, index, "TRgnDecisionDefs.Get",
                                          "Region Decisions Index out of range (Index/MaxIndex):");
}

void TRgnDecisionDefs::ListByKind(int32_t kind, TIntList* list) const {
  if (!list) return;
  list->Clear();
  for (int32_t i = 0; i < Count(); ++i)
    if (TUIDObjectList::Get(i)->Kind == kind) list->Add(i);
}

int32_t TRgnDecisionDefs::FindByAttribute(const std::string& tag) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (static_cast<const TRgnDecisionDef*>(TUIDObjectList::Get(i))->HasAttribute(tag)) return i;
  return -1;
}

}  // namespace tolk
