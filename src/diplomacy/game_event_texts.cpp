// Turn message texts: each kind's localized template filled with the message's values, and the kinds' display categories.
#include <functional>
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/file_parser.h"
#include "core/local_string_keys.h"
#include "core/local_strings.h"
#include "core/strings.h"
#include "definitions/merchandise.h"
#include "diplomacy/game_events.h"
#include "factions/factions.h"
#include "factions/game_links.h"
#include "map/region.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Shown in place of a name when a region, faction or merchandise lookup finds nothing. The value
// list then keeps its length, so later values still land in their own placeholders.
constexpr const char* InvalidString = "InvalidString";
// Faction UIDs beyond this are no faction's.
constexpr int32_t HighestFactionUID = 2000000;
// The template of kind 140 (the gains of a special order), looked up by name.
constexpr const char* SpecOrderGainsKey = "strSpecOrderGains";

// A template looked up by name when the text is built: a localized key, else
// a game string of the LocalStrings files (an alias of that name).
std::string NamedTemplate(const std::string& key) { return Localize("$" + key); }

// ---- Display categories ----

struct CategoryRange {
  // Both ends are inclusive: {65, 67, 0} covers kinds 65, 66 and 67, and a single kind has first
  // equal to last.
  int32_t first, last, category;
};

// Grouped by category, not by kind. Every bound must lie from 0 to EventKindCount - 1, since
// BuildCategories uses it as an index unchecked. If two ranges overlapped, the later entry would
// win.
constexpr CategoryRange CategoryRanges[] = {
    {27, 27, 0},    {65, 67, 0},    {125, 125, 0},  {184, 184, 0},  {191, 191, 0},  {17, 25, 1},
    {29, 32, 1},    {40, 55, 1},    {64, 64, 1},    {68, 71, 1},    {77, 78, 1},    {81, 82, 1},
    {85, 90, 1},    {106, 107, 1},  {120, 121, 1},  {123, 123, 1},  {126, 132, 1},  {138, 140, 1},
    {150, 152, 1},  {156, 158, 1},  {161, 163, 1},  {169, 171, 1},  {192, 192, 1},  {200, 203, 1},
    {218, 219, 1},  {204, 217, 1},  {224, 229, 1},  {9, 10, 2},     {37, 39, 2},    {56, 58, 2},
    {74, 76, 2},    {119, 119, 2},  {143, 143, 2},  {147, 149, 2},  {153, 155, 2},  {159, 160, 2},
    {193, 193, 2},  {5, 6, 3},      {28, 28, 3},    {36, 36, 3},    {59, 59, 3},    {83, 83, 3},
    {110, 118, 3},  {124, 124, 3},  {133, 137, 3},  {194, 194, 3},  {11, 16, 4},    {26, 26, 4},
    {72, 73, 4},    {98, 105, 4},   {108, 109, 4},  {195, 195, 4},  {7, 8, 5},      {33, 35, 5},
    {60, 63, 5},    {79, 80, 5},    {84, 84, 5},    {91, 97, 5},    {122, 122, 5},  {141, 142, 5},
    {166, 168, 5},  {175, 177, 5},  {196, 196, 5},  {144, 146, 6},  {164, 165, 6},  {178, 178, 6},
    {181, 183, 6},  {197, 197, 6},  {172, 174, 7},  {179, 180, 7},  {185, 190, 7},  {198, 199, 7},
    {220, 223, 7},
};

// Unrolls the ranges into one slot per kind, so finding a category later takes a single index
// instead of a search.
constexpr std::array<int32_t, EventKindCount> BuildCategories() {
  // Zero-filled first, so a kind in no range, such as 4, falls into category 0 together with the
  // kinds listed there.
  std::array<int32_t, EventKindCount> table{};
  for (const CategoryRange& range : CategoryRanges)
    for (int32_t kind = range.first; kind <= range.last; ++kind) table[static_cast<size_t>(kind)] = range.category;
  return table;
}

// ---- The values a template is filled with ----

enum class V { Name1, Name2, Name3, Text, Param4, V1, V2, V3, V4, Region, Place, Other, Second };

// One kind's template and the values that fill it. The order of Values is the order of the
// placeholders, so it must agree with the localized text.
struct FixedKind {
  // An address, not a copy: GetEventText reads whatever the key string holds at the time of the
  // call. Null marks a kind without a fixed template.
  const std::string* Template = nullptr;
  std::vector<V> Values;
};

// The kinds whose template is a fixed key, by kind.
const std::array<FixedKind, EventKindCount>& FixedKinds() {
  // Built once, on the first call, and shared by all later calls.
  static const std::array<FixedKind, EventKindCount> table = [] {
    std::array<FixedKind, EventKindCount> t{};
    // Gives several kinds the same value list. A kind set twice keeps only the last entry. Order
    // matters even between similar kinds: 11 and 12 pass Region, V2, V1, while 30 passes Region,
    // V1, V2.
    const auto set = [&t](std::initializer_list<std::pair<int32_t, const std::string*>> kinds,
                          std::initializer_list<V> values) {
      // The index is unchecked, so a new kind must be below EventKindCount before it is listed
      // here.
      for (const auto& [kind, text] : kinds) t[static_cast<size_t>(kind)] = FixedKind{text, std::vector<V>(values)};
    };
    using enum V;
    set({{33, &strPartialSupply},       {34, &strOutOfSupply},          {35, &strDeadNoSupply},
         {38, &strOrderCleared},        {50, &strLeaderLostBatl1},      {51, &strLeaderLostBatl2},
         {52, &strLeaderLostBatl3},     {53, &strLeaderLostBatl4},      {54, &strLeaderLostBatl5},
         {55, &strLeaderLostBatl6},     {57, &strGroupUnFixed},         {58, &strGroupBlockByFront},
         {59, &strUnitDismissed},       {60, &strFleetDestroyed},       {61, &strFleetDisplaced},
         {62, &strArmyDisplaced},       {63, &strUnitDrown},            {133, &strShipsScuttled},
         {134, &strGunsSpiked},         {135, &strMilitiaDismissed},    {136, &strUnitDisbanded},
         {137, &strGeneralDismissed},   {138, &strSurrender},           {139, &strAcceptSurrender},
         {143, &strLinkInterdicted},    {144, &strNoCPForProdSite},     {146, &strIsolatedProdSite},
         {147, &strLandOutOfSupplyLoss}, {148, &strNavalOutOfSupplyLoss}, {149, &strLightOutOfSupplyLoss},
         {150, &strLandBombardLoss},    {151, &strNavalBombardLoss},    {152, &strLightBombardLoss},
         {153, &strLandWeatherLoss},    {154, &strNavalWeatherLoss},    {155, &strLightWeatherLoss},
         {156, &strLandRetreatLoss},    {157, &strNavalRetreatLoss},    {158, &strLightRetreatLoss},
         {159, &strLandForcedMarchLoss}, {160, &strLightForcedMarch},   {161, &strLandSiegeLoss},
         {162, &strNavalSiegeLoss},     {169, &strAbortPosNavAmmo},     {170, &strAbortPosNavCoh},
         {171, &strAbortPosLndCoh},     {178, &strOnStrikeProdSite}},
        {Name1, Region});
    set({{36, &strRplReceived},
         {46, &strSiegeNothingOwn},
         {84, &strLeaderPromoted},
         {98, &strMoraleGainObjMin},
         {99, &strMoraleGainObjMed},
         {100, &strMoraleGainObjHigh},
         {101, &strMoraleLossObjMin},
         {102, &strMoraleLossObjMed},
         {103, &strMoraleLossObjHigh},
         {108, &strOwnRevolters},
         {119, &strDefenceRunning}},
        {Name1, Name2});
    set({{175, &strCrisisResultInitiator},
         {176, &strCrisisResultReceiver},
         {185, &strDiploReqReceive},
         {186, &strDiploReqSend},
         {187, &strDiploReqSuccessSender},
         {188, &strDiploReqSuccessRecipient},
         {189, &strDiploReqFailureSender},
         {190, &strDiploReqFailureRecipient},
         {199, &strDiploTradeReqReceive}},
        {Other});
    set({{74, &strSpecForcedSuccess},
         {75, &strSpecForcedSuccessDmg},
         {76, &strSpecForcedFail},
         {77, &strSpecAmbushSuccess},
         {78, &strSpecAmbushFail},
         {83, &strUnitUpgraded},
         {97, &strLeaderSeniorityGainProm},
         {124, &strCombiUnfinished}},
        {Name1});
    set({{106, &strCaptureEquipments},
         {107, &strCapturePrisoners},
         {126, &strCapturePrisonersSurrender},
         {127, &strEngagementPtsLoss},
         {128, &strEngagementPtsGain}},
        {V2});
    set({{79, &strWeatherDamages}, {95, &strLeaderSeniorityLost}, {96, &strLeaderSeniorityGain}, {110, &strEcoImpSupply}},
        {Name1, V2});
    set({{87, &strEvadeLandOwn}, {88, &strEvadeLandOpp}, {89, &strEvadeNavOwn}, {90, &strEvadeNavOpp}},
        {Name1, Region, V2});
    set({{131, &strEPtsGainRunner}, {132, &strEPtsGainMerchant}, {179, &strStockpilePlundered}, {180, &strSocialUprising}},
        {Region, V2});
    set({{7, &strUnitCaptured}, {14, &strStrucExchanged}, {15, &strStrucNoNeed}}, {Name1, Other, Region});
    set({{30, &strOwnRetreatFail}, {85, &strOwnRouting}, {86, &strOppRouting}}, {Region, V1, V2});
    set({{43, &strSiegeBreachOpp}, {48, &strSiegeRepairOwn}, {49, &strSiegeRepairOpp}}, {Name2, V2});
    set({{81, &strBombarding}, {82, &strBombarded}, {120, &strSeaExchange}}, {Name1, Name2, V2, V3});
    set({{104, &strSupplyCaptured}, {105, &strSupplyBurned}, {113, &strEcoImpSupplyAmmo}}, {Name1, V2, V3});
    set({{172, &strCityGrowth}, {173, &strCityShrink}, {174, &strCityCreated}}, {Region, Name1, V2});
    set({{11, &strContReduced}, {12, &strContIncreased}}, {Region, V2, V1});
    set({{17, &strJoiningFight}, {19, &strStartingFight}}, {Name1, Other, Region, V1});
    set({{20, &strFightingSince}, {39, &strOrderDelayed}}, {Name1, V1, Region});
    set({{21, &strGroupDestInFight}, {22, &strGroupLostInFight}}, {Other, Name1, Region, V1});
    set({{40, &strSiegeSurrenderOwn}, {41, &strSiegeSurrenderOpp}}, {Name1, Region, V2, V3, V4});
    set({{47, &strSiegeNothingOpp}, {109, &strOppRevolters}}, {Name2});
    set({{68, &strOwnRetBeforeDone}, {69, &strOwnRetBeforeFail}}, {Region, V1});
    set({{70, &strOppRetBeforeDone}, {71, &strOppRetBeforeFail}}, {Other, Region, V1});
    set({{92, &strPOLCostLowerSeniority}, {93, &strPOLCostLowerSenNewCmd}}, {Name1, Name2, V2, V3, Region});
    set({{117, &strUnitTrained}, {118, &strUnitBuilt}}, {Name1, Place});
    set({{121, &strOMWRunnersIncome}}, {Region, V2, V3});
    set({{129, &strEPtsGainCorsairs}, {130, &strEPtsLossCorsairs}}, {V2, V3});
    set({{141, &strTechKnown}, {142, &strTechMastered}}, {Text});
    set({{182, &strColonialMarketResult}, {183, &strExportMarketResult}}, {V2, V3, V4});
    set({{5, &strStrucStarted}}, {Region, Name1});
    set({{6, &strStrucFinished}}, {Name1, Region, V1});
    set({{8, &strFleetCaptured}}, {Other, Region});
    set({{9, &strGroupArrived}, {10, &strGroupArrived}}, {Name1, Region, V1});
    set({{13, &strStrucGained}}, {Name1, Region, Other});
    set({{16, &strStrucLost}}, {Other, Name1, Region});
    set({{18, &strJoiningAlly}}, {Name1, Second, Other, Region, V1});
    set({{25, &strBattleDraw}}, {Other, Place, V1});
    set({{26, &strPopLiberated}}, {Region});
    set({{29, &strOwnRetreatDone}}, {Region, V1, V2, V3});
    set({{31, &strOppRetreatDone}}, {Other, Region, V1, V2, V3});
    set({{32, &strOppRetreatFail}}, {Other, Region, V1, V2});
    set({{37, &strGroupsMerged}}, {Name1, Name2, Region, V1});
    set({{42, &strSiegeBreachOwn}}, {Name1, Name2, V2});
    set({{44, &strSiegeHitsOwn}}, {Name1, V2, Name2});
    set({{45, &strSiegeHitsOpp}}, {V2, Name2});
    set({{80, &strGenericDestroy}}, {Name2, Name1, Region});
    set({{91, &strPOLCostDismissedArmy}}, {Name1, V2, V3, Region});
    set({{94, &strPOLCostLowerSenNewRank}}, {Name1, Name2, Name3, V2, V3, Region});
    set({{111, &strEcoImpAmmo}}, {Name1, V3});
    set({{112, &strEcoImpWSU}}, {Name1, V4});
    set({{114, &strEcoImpSupplyWSU}}, {Name1, V2, V4});
    set({{115, &strEcoImpAmmoWSU}}, {Name1, V3, V4});
    set({{116, &strEcoImpAll}}, {Name1, V2, V3, V4});
    set({{123, &strOMWMerIncRaidersFeedback}}, {V2, V3, Region});
    set({{163, &strLightSiegeLoss}}, {Name1, Name2, Region});
    set({{181, &strNationalMarketResult}}, {V2, V3, Param4});
    return t;
  }();
  return table;
}

// Turns one value selector into text from the message's fields. Names are looked up at the moment
// of the call, not stored with the message. Value2 has two readings: V2 prints it as a number,
// Second takes it as a faction UID.
std::string ValueText(const TGameEvent& e, V value) {
  switch (value) {
    case V::Name1: return e.Name1;
    case V::Name2: return e.Name2;
    case V::Name3: return e.Name3;
    case V::Text: return e.Text;
    case V::Param4: return e.Param4;
    case V::V1: return IntToText(e.Value1);
    case V::V2: return IntToText(e.Value2);
    case V::V3: return IntToText(e.Value3);
    case V::V4: return IntToText(e.Value4);
    case V::Region: return e.GetRegionName();
    case V::Place: return e.GetPlaceName();
    case V::Other: return e.GetOtherFactionName();
    case V::Second: return e.GetSecondFactionName();
  }
  // Reached only by a value outside the enum, as each enumerator returns above.
  return {};
}

// For the kinds that GetEventText picks by hand. The first value goes to the first placeholder, so
// callers list them in template order.
std::string Fill(std::string_view templateText, const TGameEvent& e, std::initializer_list<V> values) {
  std::vector<std::string> texts;
  for (V value : values) texts.push_back(ValueText(e, value));
  return FormatLocal(templateText, texts);
}

// The display name of the game's faction of that UID.
std::string GameEventTextsFactionNameOf(int32_t uid) {
  // A UID of -1, which MakeLossEvent stores as the other faction, ends here without a lookup. 0
  // and 2000000 themselves still pass.
  if (uid < 0 || uid > HighestFactionUID) return InvalidString;
  const TFaction* faction = GameFactions().GetFactionByUID(uid, true);
  return faction ? faction->GetFactionName() : InvalidString;
}

std::string MerchandiseName(int32_t uid) {
  const TMerchandises* merchandises = GameMerchandises();
  // Both the merchandise table and the entry for this UID may be null. Either case gives
  // InvalidString.
  const TMerchandise* merchandise = merchandises ? merchandises->Get(uid) : nullptr;
  return merchandise ? merchandise->Name : InvalidString;
}

// Guards each index into RegionDefs: the table may not be there yet, and messages about no single
// region carry -1.
bool RegionInMap(int32_t uid) { return RegionDefs && uid >= 0 && uid < RegionDefs->Count(); }

// A title kind: the alias of Title with each non-empty Param in the next placeholder.
std::string TitleText(const TGameEvent& e) {
  // Empty parameters are skipped, not passed as blanks, so later ones move up. With Param1 "A",
  // Param2 empty and Param3 "B", the first two placeholders get "A" and "B".
  std::vector<std::string> values;
  for (const std::string* param : {&e.Param1, &e.Param2, &e.Param3, &e.Param4})
    if (!param->empty()) values.push_back(*param);
  // Title is a key here, not display text: its alias value is the template.
  return FormatLocal(TFileParser::GetAliasValue(e.Title, false), values);
}

}  // namespace

// Computed from constants alone, so it does not depend on the order in which other globals are
// initialized. Code that takes a kind from outside should go through GetEventCategory, which
// checks the range.
const std::array<int32_t, EventKindCount> EventCategories = BuildCategories();

// A kind out of range gives 0, the same answer as a real category 0 kind, so the result cannot be
// used to test whether a kind exists.
int32_t GetEventCategory(int32_t eventType) {
  return eventType >= 0 && eventType < EventKindCount ? EventCategories[static_cast<size_t>(eventType)] : 0;
}

// ---- Names ----

std::string TGameEvent::GetRegionName() const {
  if (!RegionInMap(RegionUID)) return InvalidString;
  const TRegionDef* def = RegionDefs->Get(RegionUID);
  // A UID within range can still have no definition, hence the second test.
  return def ? def->Name : InvalidString;
}

// Names the place as the message's owner knows it: the main structure in the owner's own record of
// the region, or else the region. Unlike GetRegionName it needs a valid OwnerUID, and gives
// InvalidString without one.
std::string TGameEvent::GetPlaceName() const {
  if (!RegionInMap(RegionUID)) return InvalidString;
  TFaction* owner = GameFactions().GetFactionByUID(OwnerUID, false);
  if (!owner) return InvalidString;
  // Looked up without creating a record: showing a message must not add an
  // empty region record to the owner's list, which would then be written
  // with the faction and make a file saved after reading messages differ.
  const TRegion* record = owner->Regions->Fetch(RegionUID, false);
  // The record is null when the owner has none for this region. That is an expected case and leads
  // to the region's name below.
  const TStructure* main = record ? record->Structures.GetMainStruc() : nullptr;
  // A harbor does not lend its name to the place, even as the main structure.
  if (!main || main->IsHarbor()) return GetRegionName();
  return main->Name;
}

std::string TGameEvent::GetOtherFactionName() const { return GameEventTextsFactionNameOf(OtherFactionUID); }

// Value2 holds a faction UID for the kinds that use this (18, 222 and 223), so it cannot carry a
// number there.
std::string TGameEvent::GetSecondFactionName() const { return GameEventTextsFactionNameOf(Value2); }

// ---- The text of a message ----

std::string GetEventText(const TGameEvent& e) {
  using enum V;
  // The switch takes the kinds whose template or values depend on the record, and each of its
  // cases returns. The others drop through to the FixedKinds table, so an entry there for a kind
  // handled here would have no effect.
  const int32_t kind = e.EventType;
  switch (kind) {
    case 23:
    case 24: {
      const bool won = kind == 23;
      // With a negative rulNationalMorale the points are left out: the normal template gets three
      // values, and Value2 is not looked at.
      if (rulNationalMorale < 0) return Fill(won ? strBattleWon : strBattleLost, e, {Other, Place, V1});
      // One point or fewer takes the singular wording, anything above takes the normal one: Value2
      // of 1 picks strBattleWonSingular for a victory, 3 picks strBattleWon.
      const std::string& text = e.Value2 <= 1 ? (won ? strBattleWonSingular : strBattleLostSingular)
                                              : (won ? strBattleWon : strBattleLost);
      return Fill(text, e, {Other, Place, V1, V2});
    }
    case 27:
    case 65:
    case 66:
    case 67:
    case 125:
    case 191:
    case 192:
    case 193:
    case 194:
    case 195:
    case 196:
    case 197:
    case 198:
      // Only Title and the Params shape this text. PostOutcomeEvent passes empty Params, so kinds
      // 65 and 66 show their title with nothing filled in.
      return TitleText(e);
    case 184:
      // The alias is returned as it stands, without filling in the Params.
      return TFileParser::GetAliasValue(e.Title, false);
    case 28: {
      // MakeRenforcementEvent stores -1 unless exactly one region is involved, so this branch
      // gives a total instead of naming a region.
      if (e.RegionUID == -1) {
        // Each '&' in Param1 counts as one unit, over the entries of all regions together. Entries
        // "a&b&" and "c&" give 3. Only a count of exactly 1 takes strUnit, so 0 takes strUnits.
        const int32_t units = CountChar(e.Param1, '&');
        return strRenfLevies + " (" + IntToText(units) + " " + (units == 1 ? strUnit : strUnits) + ")";
      }
      return Fill(strRenfLocation, e, {Region});
    }
    case 56:
      // Name2 is the leader. When present it comes before Name1, so the two templates differ in
      // placeholder order as well as in wording.
      return e.Name2.empty() ? Fill(strOffClearedNoLeader, e, {Name1, Region})
                             : Fill(strOffClearedLeader, e, {Name2, Name1, Region});
    case 64:
      // Place and region are joined into a single value, which no V selector offers, so the list
      // is built by hand.
      return FormatLocal(strLeaderRecover, {e.Name1, e.GetPlaceName() + ", " + e.GetRegionName()});
    case 72:
    case 73: {
      // Without a known owner the text is empty, although the owner's name is not part of the
      // template.
      if (!GameFactions().GetFactionByUID(e.OwnerUID, false)) return {};
      return Fill(kind == 72 ? strLoyaltyGain : strLoyaltyLoss, e, {Region, V2});
    }
    case 122:
      // Value4 of 0 picks the template without raiders, which has one placeholder fewer.
      return e.Value4 == 0 ? Fill(strOMWMerchantIncome, e, {Region, V2, V3})
                           : Fill(strOMWMerchantIncRaiders, e, {Region, V2, V3, V4});
    case 140:
      return Fill(NamedTemplate(SpecOrderGainsKey), e, {Region, V2, V3});
    case 145:
      // Value2 is a merchandise UID here, so V2 would print the bare number instead of the name.
      return FormatLocal(strNoUpkeepProdSite, {e.Name1, e.GetRegionName(), MerchandiseName(e.Value2)});
    case 164:
    case 165:
      // Value3 is the merchandise UID, while Value2 and Value4 are printed as numbers.
      return FormatLocal(kind == 164 ? strResourcesSold : strResourcesBought,
                         {IntToText(e.Value2), MerchandiseName(e.Value3), e.GetOtherFactionName(), IntToText(e.Value4)});
    case 166:
    case 167: {
      const bool initiator = kind == 166;
      // Value3 is the mediator's faction UID, and -1 means there is none. Any other UID selects
      // the template with a second name.
      if (e.Value3 == -1) return Fill(initiator ? strCrisisStartInitiator : strCrisisStartReceiver, e, {Other});
      return FormatLocal(initiator ? strCrisisStartInitiatorWithMediator : strCrisisStartReceiverWithMediator,
                         {e.GetOtherFactionName(), GameEventTextsFactionNameOf(e.Value3)});
    }
    case 168:
    case 177:
      // Value3 names the second faction and is not tested for -1 as above; -1 would show
      // InvalidString.
      return FormatLocal(kind == 168 ? strCrisisStartMediator : strCrisisResultMediator,
                         {e.GetOtherFactionName(), GameEventTextsFactionNameOf(e.Value3)});
    case 200:
    case 201:
    case 202:
    case 203:
    case 218:
    case 219: {
      static const std::array<std::pair<int32_t, const char*>, 6> keys = {{{200, "strGUIAB_MessageMissionReco"},
                                                                            {201, "strGUIAB_MessageCounterReco"},
                                                                            {202, "strGUIAB_MessageMissionTacS"},
                                                                            {203, "strGUIAB_MessageCounterTacS"},
                                                                            {218, "strGUIAB_MessageMissionOther"},
                                                                            {219, "strGUIAB_MessageCounterOther"}}};
      // The kinds match those MakeAirMissionEvent computes: mission 1 starts at 202, and a counter
      // adds 1, so 203 finds strGUIAB_MessageCounterTacS.
      for (const auto& [k, key] : keys)
        if (k == kind) return Fill(NamedTemplate(key), e, {V1, Region, Other, V2, V3});
      // Reached only if a case label above has no entry in keys, so a new mission kind must be
      // added in both places.
      return {};
    }
    case 220:
    case 221: {
      // The key is put together from parts: kind 220 without a region and with Value3 of 2 looks
      // up strCrisisInitiatorPlanningPP2. Each Value3 in use therefore needs a string of that
      // name.
      const std::string side = kind == 220 ? "strCrisisInitiator" : "strCrisisTarget";
      if (e.RegionUID != -1) return Fill(NamedTemplate(side + "PlanningRegion"), e, {Other, Region});
      return Fill(NamedTemplate(side + "PlanningPP" + IntToText(e.Value3)), e, {Other});
    }
    case 222:
      // Works like kinds 220 and 221, but names two factions, the second one taken from Value2.
      if (e.RegionUID != -1) return Fill(NamedTemplate("strCrisisThirdPartyPlanningRegion"), e, {Other, Second, Region});
      return Fill(NamedTemplate("strCrisisThirdPartyPlanningPP" + IntToText(e.Value3)), e, {Other, Second});
    case 223:
      return Fill(NamedTemplate("strCrisisReportNew"), e, {Other, Second});
    default:
      break;
  }
  // The switch lets through any number it does not list, so the range is tested before indexing. A
  // kind of -1 gives an empty text.
  if (kind < 0 || kind >= EventKindCount) return {};
  const FixedKind& fixed = FixedKinds()[static_cast<size_t>(kind)];
  // Kinds in range but without a template, such as 4, also give an empty text, so callers must
  // expect one.
  if (!fixed.Template) return {};
  std::vector<std::string> values;
  for (V value : fixed.Values) values.push_back(ValueText(e, value));
  return FormatLocal(*fixed.Template, values);
}

}  // namespace tolk
