// Tests of the message kinds: each constructor's kind and stored fields, and its text from a small LocalStrings file.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/int_lists.h"
#include "core/local_strings.h"
#include "core/random.h"
#include "core/shared_records.h"
#include "core/uids.h"
#include "definitions/factions.h"
#include "diplomacy/game_events.h"
#include "factions/faction_rule_links.h"
#include "factions/factions.h"
#include "forces/command_links.h"
#include "map/region.h"
#include "map/region_rule_links.h"
#include "map/region_table.h"
#include "platform/files.h"
#include "settings/settings.h"
#include "shell/sound_aliases.h"
#include "message_world.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLinesWith;

// The single byte 0xA4 marks a place to fill in a template. Param1 of a reinforcement message uses
// the same byte to end the entry of a region, so the tests below meet it in both roles.
constexpr const char* Sign = "\xA4";

// A template key and the values its text is expected to be filled with.
struct ExpectedText {
  // Also the row name in the generated strings file. For messages that carry their own title, such
  // as "evtNote", this is the title rather than a "str" key.
  std::string key;
  // Listed in the order the text shows them, which may differ from the order of the constructor's
  // arguments: OffCleared is called with Ney, Blum and the region, but its text shows Blum, Ney,
  // Kresnograd.
  std::vector<std::string> values;
};

// One row of the table test: a call, the record it must leave and the text that record must give.
// Keeping record and text apart shows whether a value was stored wrongly or merely told in the
// wrong place.
struct KindCase {
  // Just a label for failure messages, so it may carry a remark such as "without a leader".
  // Nothing looks the constructor up by it.
  const char* constructor;
  // Must post exactly one message, because the test asserts a count of one before it reads the
  // record. The lambdas capture the faction UIDs by value, so they stay valid after KindCases has
  // returned.
  std::function<void(TGameEvents&)> post;
  // Compared with EventType. Several rows may share a number: both OMWMerchantIncome rows expect
  // 122 and differ in the key of their text.
  int32_t kind;
  // The fields that differ from a fresh record's, in a fixed order (see Describe).
  std::string fields;
  // The values are compared after rendering, so a stored value that the text leaves out belongs in
  // the fields alone. StartingFight stores V2=22 but its text ends with 11.
  ExpectedText text;
};

// Sounds the constructors name, as the alias table gives them.
constexpr int32_t VictorySound = 12, DefeatSound = 13, Reinforce1Sound = 14, Reinforce2Sound = 15;

// Supplies the two halves of a text check, which must stay in step: LoadTemplates writes the
// pattern of a template and Rendered builds the same pattern with the values filled in. Describe
// turns a record into one comparable string, so a field that was set unexpectedly fails a test
// just as a missing one does.
class GameEventKindTest : public testing::MessageWorldTest {
 protected:
  // Writes a LocalStrings file with one template per key: "key:" and a
  // placeholder per expected value, joined by "/", then "+" and one more
  // placeholder, which stays unfilled unless a surplus value is filled in.
  // Keys the program reads into its key globals are ordinary rows; the others
  // are looked up by name, so they go to the game strings.
  void LoadTemplates(const std::vector<ExpectedText>& texts) {
    // Keyed by name because rows can share a template, as the two BattleWon rows with the singular
    // wording do; the file then gets one line per key.
    std::map<std::string, size_t> counts;
    // For a repeated key the last count wins, so rows that share a key must expect the same number
    // of values. Otherwise one of them would be rendered from a template with too many or too few
    // places.
    for (const ExpectedText& t : texts) counts[t.key] = t.values.size();
    // Used as a set: only the presence of a key matters, to decide below which section of the file
    // its template goes to.
    std::map<std::string, bool> tableKeys;
    for (const LocalStringRow& row : LocalStringTable()) tableKeys[row.Key] = true;
    // Two sections are built side by side and joined when the file is written: the table rows
    // under their column header, and the game strings under the GAMESTRINGS line. They must stay
    // apart because a key is found in one way or the other, depending on its section.
    std::string rows = "Key;English\r\n", gameStrings = "GAMESTRINGS\r\n";
    for (const auto& [key, count] : counts) {
      std::string text = key + ":";
      // With two values, strPartialSupply gets the text "strPartialSupply:\xA4/\xA4+\xA4". With
      // none, evtWin gets "evtWin:+\xA4", as the loop adds nothing.
      for (size_t i = 0; i < count; ++i) text += std::string(i ? "/" : "") + Sign;
      // The extra place catches a surplus value: if a kind filled in one more than expected, this
      // last sign would be replaced and the comparison with Rendered would fail.
      text += std::string("+") + Sign;
      if (tableKeys.count(key))
        rows += key + ";" + text + "\r\n";
      else
        gameStrings += "$" + key + ";" + text + "\r\n";
    }
    // Fixed rows for the reinforcement message, whose text is put together from several strings:
    // one region reads "Reinforcements in Vaux", five read "Levies (5 units)". They are written
    // whatever templates a test asks for.
    rows += "strRenfLevies;Levies\r\nstrRenfLocation;Reinforcements in " + std::string(Sign) + "\r\n";
    rows += "strUnit;unit\r\nstrUnits;units\r\n";
    // Folder, mask and language are globals that must be set before LoadLocalStrings runs below.
    // Temp.Root already ends in a separator, as the path is joined without one.
    SettingsFolder = Temp.Root + "Settings";
    LocalStringsMask = Temp.Root + "Settings\\LocalStrings*.csv";
    // Picks the first text column, which here is English and the only one in the header.
    Language = 0;
    // The file has to be on disk before the load on the next line. The table rows come first, so
    // that their header opens the file and the GAMESTRINGS line closes their section.
    Temp.Write("Settings/LocalStrings.csv", rows + gameStrings);
    LoadLocalStrings();
    // The constructors find their sounds by alias name, so without these four a message would not
    // get the expected index. The four numbers differ from one another, so Snd=13 on a won battle
    // would show that the wrong alias was used.
    TFileParser::AddAlias("sndVictory", std::to_string(VictorySound));
    TFileParser::AddAlias("sndDefeat", std::to_string(DefeatSound));
    TFileParser::AddAlias("sndReinforce1", std::to_string(Reinforce1Sound));
    TFileParser::AddAlias("sndReinforce2", std::to_string(Reinforce2Sound));
  }

  // The counterpart of LoadTemplates: for strPartialSupply with Ney and Kresnograd it gives
  // "strPartialSupply:Ney/Kresnograd+\xA4". The last sign must still be there, which proves that
  // no surplus value was filled in. Any change to the pattern has to be made in both methods.
  static std::string Rendered(const ExpectedText& t) {
    std::string text = t.key + ":";
    for (size_t i = 0; i < t.values.size(); ++i) text += (i ? "/" : "") + t.values[i];
    return text + "+" + Sign;
  }

  // A faction UID by its tag, another number as it is.
  std::string Who(int32_t value) const {
    // Tags keep the expected strings independent of the UIDs the fixture's factions happen to
    // have. This relies on neither UID being equal to a plain number used in the cases: were the
    // enemy's UID 22, an ordinary V2=22 would read V2=VOL.
    if (value == Owner->UID) return "ARD";
    if (value == Enemy->UID) return "VOL";
    return std::to_string(value);
  }

  // The fields that differ from a fresh record's.
  std::string Describe(const TGameEvent& e) const {
    // A record with all its defaults gives an empty string. The order of the checks below is the
    // order of the expected strings, so moving one means rewriting the cases that contain that
    // field.
    std::string out;
    // Puts a space before every entry but the first, which it recognises by out still being empty,
    // so there is no leading or trailing space to allow for in the expected strings.
    const auto add = [&out](const std::string& name, const std::string& value) {
      out += (out.empty() ? "" : " ") + name + "=" + value;
    };
    // A field that was set to its default looks the same as one left alone. BattleWon without
    // points therefore expects no V2, though its text tells the points as 0.
    if (e.SubType != 0) add("Sub", std::to_string(e.SubType));
    // The default is -1 because 0 is a region of its own: messages about region 0 show R=0, as two
    // of the morale objective cases do further down.
    if (e.RegionUID != -1) add("R", std::to_string(e.RegionUID));
    // Unlike Value1 to Value4, which start at 0, this one starts at -1, so a stored 0 would be
    // shown.
    if (e.Value5 != -1) add("V5", std::to_string(e.Value5));
    if (e.OtherFactionUID != -1) add("O", Who(e.OtherFactionUID));
    if (e.Turn != 0) add("T", std::to_string(e.Turn));
    if (e.Value1 != 0) add("V1", std::to_string(e.Value1));
    // Value2 and Value3 go through Who because some kinds keep a faction there: CrisisReport
    // stores the second faction in Value2 and expects V2=ARD. Value1, Value4 and Value5 are
    // written as plain numbers.
    if (e.Value2 != 0) add("V2", Who(e.Value2));
    // An amount and the number of a wording both land here as well: EcoImpact ammunition expects
    // V3=3 and CrisisInitiatorPlanningPP expects V3=2.
    if (e.Value3 != 0) add("V3", Who(e.Value3));
    if (e.Value4 != 0) add("V4", std::to_string(e.Value4));
    // 1 is the default, so the Defeat case, whose second text field is 1, shows no Imp, while the
    // Victory case with 2 shows Imp=2.
    if (e.Importance != 1) add("Imp", std::to_string(e.Importance));
    if (e.SoundIndex != -1) add("Snd", std::to_string(e.SoundIndex));
    // The pairs hold pointers into e, which avoids copying ten strings and is valid because e
    // outlives the loop. The texts are added without quotes, so a value with spaces runs on, as in
    // N1=pic.png 10 20 of the Tutor case.
    for (const auto& [name, text] : std::vector<std::pair<const char*, const std::string*>>{
             {"Ti", &e.Title}, {"X", &e.Text}, {"N1", &e.Name1}, {"N2", &e.Name2}, {"N3", &e.Name3},
             {"P1", &e.Param1}, {"P2", &e.Param2}, {"P3", &e.Param3}, {"P4", &e.Param4}, {"A", &e.Attachment}})
      if (!text->empty()) add(name, *text);
    return out;
  }
};

using L = TGameEvents;
// The values every case passes: names, the region (1, "Kresnograd") and four integers.
const std::string N1 = "Ney", N2 = "Blum", N3 = "Lenz";
// The numbers all differ, so two swapped arguments show up in the fields or in the text. None of
// them equals a default of the field it is stored in, so each leaves a trace in Describe.
constexpr int32_t R = 1, V1 = 11, V2 = 22, V3 = 33, V4 = 44, V5 = 55;
const std::string Rg = "Kresnograd", Vol = "Nation VOL", Ard = "Nation ARD";

// Every kind through its constructor; O and S are the enemy's and the owner's UIDs.
std::vector<KindCase> KindCases(int32_t O, int32_t S) {
  // A row reads: label, call, kind, stored fields, template with values. ContReduced passes region
  // 1, then 22 and 11; 22 must land in Value2 and 11 in Value1, and the text tells 22 before 11.
  // OwnRouting takes the same arguments and stores them alike, but tells 11 first. The 99 that
  // three calls pass appears in no field, which pins that this argument is not stored. Battles get
  // a sound from two points on: the rows with one point or none expect no Snd.
  return {
      // (Name1, RegionUID)
      {"PartialSupply", [](L& l) { l.MakePartialSupplyEvent(N1, R); }, 33, "R=1 N1=Ney", {"strPartialSupply", {N1, Rg}}},
      {"OutOfSupply", [](L& l) { l.MakeOutOfSupplyEvent(N1, R); }, 34, "R=1 N1=Ney", {"strOutOfSupply", {N1, Rg}}},
      {"DeadNoSupply", [](L& l) { l.MakeDeadNoSupplyEvent(N1, R); }, 35, "R=1 N1=Ney", {"strDeadNoSupply", {N1, Rg}}},
      {"GroupUnFixed", [](L& l) { l.MakeGroupUnFixedEvent(N1, R); }, 57, "R=1 N1=Ney", {"strGroupUnFixed", {N1, Rg}}},
      {"GroupBlockByFront", [](L& l) { l.MakeGroupBlockByFrontEvent(N1, R); }, 58, "R=1 N1=Ney",
       {"strGroupBlockByFront", {N1, Rg}}},
      {"UnitDismissed", [](L& l) { l.MakeUnitDismissedEvent(N1, R); }, 59, "R=1 N1=Ney", {"strUnitDismissed", {N1, Rg}}},
      {"FleetDestroyed", [](L& l) { l.MakeFleetDestroyedEvent(N1, R); }, 60, "R=1 N1=Ney",
       {"strFleetDestroyed", {N1, Rg}}},
      {"FleetDisplaced", [](L& l) { l.MakeFleetDisplacedEvent(N1, R); }, 61, "R=1 N1=Ney",
       {"strFleetDisplaced", {N1, Rg}}},
      {"ArmyDisplaced", [](L& l) { l.MakeArmyDisplacedEvent(N1, R); }, 62, "R=1 N1=Ney", {"strArmyDisplaced", {N1, Rg}}},
      {"UnitDrown", [](L& l) { l.MakeUnitDrownEvent(N1, R); }, 63, "R=1 N1=Ney", {"strUnitDrown", {N1, Rg}}},
      {"LeaderRecover", [](L& l) { l.MakeLeaderRecoverEvent(N1, R); }, 64, "R=1 N1=Ney",
       {"strLeaderRecover", {N1, Rg + ", " + Rg}}},
      {"UnitUpgraded", [](L& l) { l.MakeUnitUpgradedEvent(N1, R); }, 83, "R=1 N1=Ney", {"strUnitUpgraded", {N1}}},
      {"LeaderSeniorityGainProm", [](L& l) { l.MakeLeaderSeniorityGainPromEvent(N1, R); }, 97, "R=1 N1=Ney",
       {"strLeaderSeniorityGainProm", {N1}}},
      {"UnitTrained", [](L& l) { l.MakeUnitTrainedEvent(N1, R); }, 117, "R=1 N1=Ney", {"strUnitTrained", {N1, Rg}}},
      {"UnitBuilt", [](L& l) { l.MakeUnitBuiltEvent(N1, R); }, 118, "R=1 N1=Ney", {"strUnitBuilt", {N1, Rg}}},
      {"CombiUnfinished", [](L& l) { l.MakeCombiUnfinishedEvent(N1, R); }, 124, "R=1 N1=Ney",
       {"strCombiUnfinished", {N1}}},
      {"ShipsScuttled", [](L& l) { l.MakeShipsScuttledEvent(N1, R); }, 133, "R=1 N1=Ney", {"strShipsScuttled", {N1, Rg}}},
      {"GunsSpiked", [](L& l) { l.MakeGunsSpikedEvent(N1, R); }, 134, "R=1 N1=Ney", {"strGunsSpiked", {N1, Rg}}},
      {"UnitDisbanded", [](L& l) { l.MakeUnitDisbandedEvent(N1, R); }, 136, "R=1 N1=Ney", {"strUnitDisbanded", {N1, Rg}}},
      {"GeneralDismissed", [](L& l) { l.MakeGeneralDismissedEvent(N1, R); }, 137, "R=1 N1=Ney",
       {"strGeneralDismissed", {N1, Rg}}},
      {"Surrender", [](L& l) { l.MakeSurrenderEvent(N1, R); }, 138, "R=1 N1=Ney", {"strSurrender", {N1, Rg}}},
      {"AcceptSurrender", [](L& l) { l.MakeAcceptSurrenderEvent(N1, R); }, 139, "R=1 N1=Ney",
       {"strAcceptSurrender", {N1, Rg}}},
      {"LinkInterdicted", [](L& l) { l.MakeLinkInterdictedEvent(N1, R); }, 143, "R=1 N1=Ney",
       {"strLinkInterdicted", {N1, Rg}}},
      {"NoCPForProdSite", [](L& l) { l.MakeNoCPForProdSiteEvent(N1, R); }, 144, "R=1 N1=Ney",
       {"strNoCPForProdSite", {N1, Rg}}},
      {"IsolatedProdSite", [](L& l) { l.MakeIsolatedProdSiteEvent(N1, R); }, 146, "R=1 N1=Ney",
       {"strIsolatedProdSite", {N1, Rg}}},
      {"OnStrikeProdSite", [](L& l) { l.MakeOnStrikeProdSiteEvent(N1, R); }, 178, "R=1 N1=Ney",
       {"strOnStrikeProdSite", {N1, Rg}}},
      // (Name1, Name2, RegionUID)
      {"RplReceived", [](L& l) { l.MakeRplReceivedEvent(N1, N2, R); }, 36, "R=1 N1=Ney N2=Blum",
       {"strRplReceived", {N1, N2}}},
      {"OffCleared", [](L& l) { l.MakeOffClearedEvent(N1, N2, R); }, 56, "R=1 N1=Ney N2=Blum",
       {"strOffClearedLeader", {N2, N1, Rg}}},
      {"OffCleared without a leader", [](L& l) { l.MakeOffClearedEvent(N1, "", R); }, 56, "R=1 N1=Ney",
       {"strOffClearedNoLeader", {N1, Rg}}},
      {"LeaderPromoted", [](L& l) { l.MakeLeaderPromotedEvent(N1, N2, R); }, 84, "R=1 N1=Ney N2=Blum",
       {"strLeaderPromoted", {N1, N2}}},
      {"OwnRevolters", [](L& l) { l.MakeOwnRevoltersEvent(N1, N2, R); }, 108, "R=1 N1=Ney N2=Blum",
       {"strOwnRevolters", {N1, N2}}},
      {"OppRevolters", [](L& l) { l.MakeOppRevoltersEvent(N1, N2, R); }, 109, "R=1 N1=Ney N2=Blum",
       {"strOppRevolters", {N2}}},
      {"DefenceRunning", [](L& l) { l.MakeDefenceRunningEvent(N1, N2, R); }, 119, "R=1 N1=Ney N2=Blum",
       {"strDefenceRunning", {N1, N2}}},
      // (RegionUID, Value2, Value1)
      {"ContReduced", [](L& l) { l.MakeContReducedEvent(R, V2, V1); }, 11, "R=1 V1=11 V2=22",
       {"strContReduced", {Rg, "22", "11"}}},
      {"ContIncreased", [](L& l) { l.MakeContIncreasedEvent(R, V2, V1); }, 12, "R=1 V1=11 V2=22",
       {"strContIncreased", {Rg, "22", "11"}}},
      {"OwnRouting", [](L& l) { l.MakeOwnRoutingEvent(R, V2, V1); }, 85, "R=1 V1=11 V2=22",
       {"strOwnRouting", {Rg, "11", "22"}}},
      {"OppRouting", [](L& l) { l.MakeOppRoutingEvent(R, V2, V1); }, 86, "R=1 V1=11 V2=22",
       {"strOppRouting", {Rg, "11", "22"}}},
      // (RegionUID, OtherFactionUID, Value1, Name1)
      {"StrucGained", [O](L& l) { l.MakeStrucGainedEvent(R, O, V1, N1); }, 13, "R=1 O=VOL V1=11 N1=Ney",
       {"strStrucGained", {N1, Rg, Vol}}},
      {"StrucExchanged", [O](L& l) { l.MakeStrucExchangedEvent(R, O, V1, N1); }, 14, "R=1 O=VOL V1=11 N1=Ney",
       {"strStrucExchanged", {N1, Vol, Rg}}},
      {"StrucNoNeed", [O](L& l) { l.MakeStrucNoNeedEvent(R, O, V1, N1); }, 15, "R=1 O=VOL V1=11 N1=Ney",
       {"strStrucNoNeed", {N1, Vol, Rg}}},
      {"StrucLost", [O](L& l) { l.MakeStrucLostEvent(R, O, V1, N1); }, 16, "R=1 O=VOL V1=11 N1=Ney",
       {"strStrucLost", {Vol, N1, Rg}}},
      // (RegionUID, Value2)
      {"EPtsGainRunner", [](L& l) { l.MakeEPtsGainRunnerEvent(R, V2); }, 131, "R=1 V2=22",
       {"strEPtsGainRunner", {Rg, "22"}}},
      {"EPtsGainMerchant", [](L& l) { l.MakeEPtsGainMerchantEvent(R, V2); }, 132, "R=1 V2=22",
       {"strEPtsGainMerchant", {Rg, "22"}}},
      {"StockpilePlundered", [](L& l) { l.MakeStockpilePlunderedEvent(R, V2); }, 179, "R=1 V2=22",
       {"strStockpilePlundered", {Rg, "22"}}},
      {"SocialUprising", [](L& l) { l.MakeSocialUprisingEvent(R, V2); }, 180, "R=1 V2=22",
       {"strSocialUprising", {Rg, "22"}}},
      // (OtherFactionUID, RegionUID)
      {"FleetCaptured", [O](L& l) { l.MakeFleetCapturedEvent(O, R); }, 8, "R=1 O=VOL", {"strFleetCaptured", {Vol, Rg}}},
      {"CrisisInitiatorPlanning", [O](L& l) { l.MakeCrisisInitiatorPlanningEvent(O, R); }, 220, "R=1 O=VOL Imp=2",
       {"strCrisisInitiatorPlanningRegion", {Vol, Rg}}},
      {"CrisisTargetPlanning", [O](L& l) { l.MakeCrisisTargetPlanningEvent(O, R); }, 221, "R=1 O=VOL Imp=2",
       {"strCrisisTargetPlanningRegion", {Vol, Rg}}},
      // (Name1, Name2, Value2, Value3, RegionUID)
      {"Bombarding", [](L& l) { l.MakeBombardingEvent(N1, N2, V2, V3, R); }, 81, "R=1 V2=22 V3=33 N1=Ney N2=Blum",
       {"strBombarding", {N1, N2, "22", "33"}}},
      {"Bombarded", [](L& l) { l.MakeBombardedEvent(N1, N2, V2, V3, R); }, 82, "R=1 V2=22 V3=33 N1=Ney N2=Blum",
       {"strBombarded", {N1, N2, "22", "33"}}},
      {"SeaExchange", [](L& l) { l.MakeSeaExchangeEvent(N1, N2, V2, V3, R); }, 120, "R=1 V2=22 V3=33 N1=Ney N2=Blum",
       {"strSeaExchange", {N1, N2, "22", "33"}}},
      // (Name1, Value2, Value3, RegionUID)
      {"POLCostDismissedArmy", [](L& l) { l.MakePOLCostDismissedArmyEvent(N1, V2, V3, R); }, 91,
       "R=1 V2=22 V3=33 N1=Ney", {"strPOLCostDismissedArmy", {N1, "22", "33", Rg}}},
      {"SupplyCaptured", [](L& l) { l.MakeSupplyCapturedEvent(N1, V2, V3, R); }, 104, "R=1 V2=22 V3=33 N1=Ney",
       {"strSupplyCaptured", {N1, "22", "33"}}},
      {"SupplyBurned", [](L& l) { l.MakeSupplyBurnedEvent(N1, V2, V3, R); }, 105, "R=1 V2=22 V3=33 N1=Ney",
       {"strSupplyBurned", {N1, "22", "33"}}},
      // (Name1, RegionUID, Value1)
      {"GroupArrived", [](L& l) { l.MakeGroupArrivedEvent(N1, R, V1); }, 10, "R=1 V1=11 N1=Ney",
       {"strGroupArrived", {N1, Rg, "11"}}},
      {"OrderDelayed", [](L& l) { l.MakeOrderDelayedEvent(N1, R, V1); }, 39, "R=1 V1=11 N1=Ney",
       {"strOrderDelayed", {N1, "11", Rg}}},
      // (Name1, RegionUID, Value2)
      {"WeatherDamages", [](L& l) { l.MakeWeatherDamagesEvent(N1, R, V2); }, 79, "R=1 V2=22 N1=Ney",
       {"strWeatherDamages", {N1, "22"}}},
      // A game without merchandises names none.
      {"NoUpkeepProdSite", [](L& l) { l.MakeNoUpkeepProdSiteEvent(N1, R, V2); }, 145, "R=1 V2=22 N1=Ney",
       {"strNoUpkeepProdSite", {N1, Rg, "InvalidString"}}},
      // (Value2, Value3, RegionUID)
      {"OMWRunnersIncome", [](L& l) { l.MakeOMWRunnersIncomeEvent(V2, V3, R); }, 121, "R=1 V2=22 V3=33",
       {"strOMWRunnersIncome", {Rg, "22", "33"}}},
      {"OMWMerIncRaidersFeedback", [](L& l) { l.MakeOMWMerIncRaidersFeedbackEvent(V2, V3, R); }, 123,
       "R=1 V2=22 V3=33", {"strOMWMerIncRaidersFeedback", {"22", "33", Rg}}},
      // (Value2), no region
      {"EngagementPtsLoss", [](L& l) { l.MakeEngagementPtsLossEvent(V2); }, 127, "V2=22",
       {"strEngagementPtsLoss", {"22"}}},
      {"EngagementPtsGain", [](L& l) { l.MakeEngagementPtsGainEvent(V2); }, 128, "V2=22",
       {"strEngagementPtsGain", {"22"}}},
      // (Value2, RegionUID, Value3)
      {"EPtsGainCorsairs", [](L& l) { l.MakeEPtsGainCorsairsEvent(V2, R, V3); }, 129, "R=1 V2=22 V3=33",
       {"strEPtsGainCorsairs", {"22", "33"}}},
      {"EPtsLossCorsairs", [](L& l) { l.MakeEPtsLossCorsairsEvent(V2, R, V3); }, 130, "R=1 V2=22 V3=33",
       {"strEPtsLossCorsairs", {"22", "33"}}},
      // (Text)
      {"TechKnown", [](L& l) { l.MakeTechKnownEvent("Rifles"); }, 141, "X=Rifles", {"strTechKnown", {"Rifles"}}},
      {"TechMastered", [](L& l) { l.MakeTechMasteredEvent("Rifles"); }, 142, "X=Rifles",
       {"strTechMastered", {"Rifles"}}},
      // (OtherFactionUID, Value3, Value2, Value4), no region
      {"ResourcesSold", [O](L& l) { l.MakeResourcesSoldEvent(O, V3, V2, V4); }, 164, "O=VOL V2=22 V3=33 V4=44",
       {"strResourcesSold", {"22", "InvalidString", Vol, "44"}}},
      {"ResourcesBought", [O](L& l) { l.MakeResourcesBoughtEvent(O, V3, V2, V4); }, 165, "O=VOL V2=22 V3=33 V4=44",
       {"strResourcesBought", {"22", "InvalidString", Vol, "44"}}},
      // (OtherFactionUID, Value3): the number of the text, no region
      {"CrisisInitiatorPlanningPP", [O](L& l) { l.MakeCrisisInitiatorPlanningPPEvent(O, 2); }, 220,
       "O=VOL V3=2 Imp=2", {"strCrisisInitiatorPlanningPP2", {Vol}}},
      {"CrisisTargetPlanningPP", [O](L& l) { l.MakeCrisisTargetPlanningPPEvent(O, 3); }, 221, "O=VOL V3=3 Imp=2",
       {"strCrisisTargetPlanningPP3", {Vol}}},
      // Kinds with arguments of their own
      {"StrucStarted", [](L& l) { l.MakeStrucStartedEvent(R, N1); }, 5, "R=1 N1=Ney", {"strStrucStarted", {Rg, N1}}},
      {"StrucFinished", [](L& l) { l.MakeStrucFinishedEvent(R, N1, V1); }, 6, "R=1 V1=11 N1=Ney",
       {"strStrucFinished", {N1, Rg, "11"}}},
      {"UnitCaptured", [O](L& l) { l.MakeUnitCapturedEvent(N1, O, R); }, 7, "R=1 O=VOL N1=Ney",
       {"strUnitCaptured", {N1, Vol, Rg}}},
      {"JoiningFight", [O](L& l) { l.MakeJoiningFightEvent(R, 99, N1, O, V1); }, 17, "R=1 O=VOL V1=11 N1=Ney",
       {"strJoiningFight", {N1, Vol, Rg, "11"}}},
      {"StartingFight", [O](L& l) { l.MakeStartingFightEvent(R, 99, N1, O, V1, V2); }, 19,
       "R=1 O=VOL V1=11 V2=22 N1=Ney", {"strStartingFight", {N1, Vol, Rg, "11"}}},
      {"OwnRetreatDone", [](L& l) { l.MakeOwnRetreatDoneEvent(R, V3, V1, V2); }, 29, "R=1 V1=11 V2=22 V3=33",
       {"strOwnRetreatDone", {Rg, "11", "22", "33"}}},
      {"OwnRetreatFail", [](L& l) { l.MakeOwnRetreatFailEvent(R, V1, V2); }, 30, "R=1 V1=11 V2=22",
       {"strOwnRetreatFail", {Rg, "11", "22"}}},
      {"OppRetreatDone", [O](L& l) { l.MakeOppRetreatDoneEvent(O, R, V3, V1, V2); }, 31,
       "R=1 O=VOL V1=11 V2=22 V3=33", {"strOppRetreatDone", {Vol, Rg, "11", "22", "33"}}},
      {"OppRetreatFail", [O](L& l) { l.MakeOppRetreatFailEvent(O, R, V1, V2); }, 32, "R=1 O=VOL V1=11 V2=22",
       {"strOppRetreatFail", {Vol, Rg, "11", "22"}}},
      {"GroupsMerged", [](L& l) { l.MakeGroupsMergedEvent(N1, N2, R, V1); }, 37, "R=1 V1=11 N1=Ney N2=Blum",
       {"strGroupsMerged", {N1, N2, Rg, "11"}}},
      {"OwnRetBeforeDone", [](L& l) { l.MakeOwnRetBeforeDoneEvent(R, V1); }, 68, "R=1 V1=11",
       {"strOwnRetBeforeDone", {Rg, "11"}}},
      {"OppRetBeforeDone", [O](L& l) { l.MakeOppRetBeforeDoneEvent(O, R, V1); }, 70, "R=1 O=VOL V1=11",
       {"strOppRetBeforeDone", {Vol, Rg, "11"}}},
      {"GenericDestroy", [](L& l) { l.MakeGenericDestroyEvent(R, N2, V1, N1); }, 80, "R=1 V1=11 N1=Ney N2=Blum",
       {"strGenericDestroy", {N2, N1, Rg}}},
      {"POLCostLowerSenNewRank", [](L& l) { l.MakePOLCostLowerSenNewRankEvent(N1, N2, N3, V2, V3, R); }, 94,
       "R=1 V2=22 V3=33 N1=Ney N2=Blum N3=Lenz", {"strPOLCostLowerSenNewRank", {N1, N2, N3, "22", "33", Rg}}},
      {"CaptureEquipments", [](L& l) { l.MakeCaptureEquipmentsEvent(V2, R); }, 106, "R=1 V2=22",
       {"strCaptureEquipments", {"22"}}},
      {"OMWMerchantIncome with raiders", [](L& l) { l.MakeOMWMerchantIncomeEvent(V2, V3, V4, R); }, 122,
       "R=1 V2=22 V3=33 V4=44", {"strOMWMerchantIncRaiders", {Rg, "22", "33", "44"}}},
      {"OMWMerchantIncome", [](L& l) { l.MakeOMWMerchantIncomeEvent(V2, V3, 0, R); }, 122, "R=1 V2=22 V3=33",
       {"strOMWMerchantIncome", {Rg, "22", "33"}}},
      {"SpecOrderGain", [](L& l) { l.MakeSpecOrderGainEvent(R, V2, V3); }, 140, "R=1 V2=22 V3=33",
       {"strSpecOrderGains", {Rg, "22", "33"}}},
      {"NationalMarketResult", [](L& l) { l.MakeNationalMarketResultEvent(V3, 99, V2, "grain"); }, 181,
       "V2=22 V3=33 P4=grain", {"strNationalMarketResult", {"22", "33", "grain"}}},
      {"ColonialMarketResult", [](L& l) { l.MakeColonialMarketResultEvent(V3, V4, V2); }, 182, "V2=22 V3=33 V4=44",
       {"strColonialMarketResult", {"22", "33", "44"}}},
      {"CrisisThirdPartyPlanning", [O, S](L& l) { l.MakeCrisisThirdPartyPlanningEvent(O, S, R); }, 222,
       "R=1 O=VOL V2=ARD Imp=2", {"strCrisisThirdPartyPlanningRegion", {Vol, Ard, Rg}}},
      {"CrisisThirdPartyPlanningPP", [O, S](L& l) { l.MakeCrisisThirdPartyPlanningPPEvent(O, S, 4); }, 222,
       "O=VOL V2=ARD V3=4 Imp=2", {"strCrisisThirdPartyPlanningPP4", {Vol, Ard}}},
      {"CrisisReport", [O, S](L& l) { l.MakeCrisisReportEvent(O, S); }, 223, "O=VOL V2=ARD Imp=2",
       {"strCrisisReportNew", {Vol, Ard}}},
      // Kinds chosen from flags
      {"Siege", [](L& l) { l.MakeSiegeEvent(40, N1, N2, R, V2, V4, V3); }, 40, "R=1 V2=22 V3=33 V4=44 N1=Ney N2=Blum",
       {"strSiegeSurrenderOwn", {N1, Rg, "22", "33", "44"}}},
      {"Siege hits", [](L& l) { l.MakeSiegeEvent(44, N1, N2, R, V2, V4, V3); }, 44,
       "R=1 V2=22 V3=33 V4=44 N1=Ney N2=Blum", {"strSiegeHitsOwn", {N1, "22", N2}}},
      {"SpecForced failed", [](L& l) { l.MakeSpecForcedEvent(N1, R, false, true); }, 76, "R=1 N1=Ney",
       {"strSpecForcedFail", {N1}}},
      {"SpecForced damaged", [](L& l) { l.MakeSpecForcedEvent(N1, R, true, true); }, 75, "R=1 N1=Ney",
       {"strSpecForcedSuccessDmg", {N1}}},
      {"SpecForced", [](L& l) { l.MakeSpecForcedEvent(N1, R, true, false); }, 74, "R=1 N1=Ney",
       {"strSpecForcedSuccess", {N1}}},
      {"SpecAmbush", [](L& l) { l.MakeSpecAmbushEvent(N1, R, true); }, 77, "R=1 N1=Ney", {"strSpecAmbushSuccess", {N1}}},
      {"SpecAmbush failed", [](L& l) { l.MakeSpecAmbushEvent(N1, R, false); }, 78, "R=1 N1=Ney",
       {"strSpecAmbushFail", {N1}}},
      {"EvadeOwn", [](L& l) { l.MakeEvadeOwnEvent(N1, R, V2, false); }, 87, "R=1 V2=22 N1=Ney",
       {"strEvadeLandOwn", {N1, Rg, "22"}}},
      {"EvadeOwn naval", [](L& l) { l.MakeEvadeOwnEvent(N1, R, V2, true); }, 89, "R=1 V2=22 N1=Ney",
       {"strEvadeNavOwn", {N1, Rg, "22"}}},
      {"EvadeOpp", [](L& l) { l.MakeEvadeOppEvent(N1, R, V2, false); }, 88, "R=1 V2=22 N1=Ney",
       {"strEvadeLandOpp", {N1, Rg, "22"}}},
      {"EvadeOpp naval", [](L& l) { l.MakeEvadeOppEvent(N1, R, V2, true); }, 90, "R=1 V2=22 N1=Ney",
       {"strEvadeNavOpp", {N1, Rg, "22"}}},
      {"POLCostLowerSeniority", [](L& l) { l.MakePOLCostLowerSeniorityEvent(N1, N2, V2, V3, R, false); }, 92,
       "R=1 V2=22 V3=33 N1=Ney N2=Blum", {"strPOLCostLowerSeniority", {N1, N2, "22", "33", Rg}}},
      {"POLCostLowerSeniority new command", [](L& l) { l.MakePOLCostLowerSeniorityEvent(N1, N2, V2, V3, R, true); },
       93, "R=1 V2=22 V3=33 N1=Ney N2=Blum", {"strPOLCostLowerSenNewCmd", {N1, N2, "22", "33", Rg}}},
      {"LeaderSeniority gain", [](L& l) { l.MakeLeaderSeniorityEvent(N1, V2, R, true); }, 96, "R=1 V2=22 N1=Ney",
       {"strLeaderSeniorityGain", {N1, "22"}}},
      {"LeaderSeniority loss", [](L& l) { l.MakeLeaderSeniorityEvent(N1, V2, R, false); }, 95, "R=1 V2=22 N1=Ney",
       {"strLeaderSeniorityLost", {N1, "22"}}},
      {"MoraleObj gain 1", [](L& l) { l.MakeMoraleObjEvent(N1, N2, R, true, 1); }, 98, "R=1 N1=Ney N2=Blum",
       {"strMoraleGainObjMin", {N1, N2}}},
      {"MoraleObj gain 2", [](L& l) { l.MakeMoraleObjEvent(N1, N2, R, true, 2); }, 99, "R=1 N1=Ney N2=Blum",
       {"strMoraleGainObjMed", {N1, N2}}},
      {"MoraleObj gain 3", [](L& l) { l.MakeMoraleObjEvent(N1, N2, R, true, 3); }, 100, "R=1 N1=Ney N2=Blum",
       {"strMoraleGainObjHigh", {N1, N2}}},
      {"MoraleObj gain 0", [](L& l) { l.MakeMoraleObjEvent(N1, N2, R, true, 0); }, 100, "R=1 N1=Ney N2=Blum",
       {"strMoraleGainObjHigh", {N1, N2}}},
      {"MoraleObj loss 1", [](L& l) { l.MakeMoraleObjEvent(N1, N2, R, false, 1); }, 101, "R=1 N1=Ney N2=Blum",
       {"strMoraleLossObjMin", {N1, N2}}},
      {"MoraleObj loss 2", [](L& l) { l.MakeMoraleObjEvent(N1, N2, R, false, 2); }, 102, "R=1 N1=Ney N2=Blum",
       {"strMoraleLossObjMed", {N1, N2}}},
      {"MoraleObj loss 4", [](L& l) { l.MakeMoraleObjEvent(N1, N2, R, false, 4); }, 103, "R=1 N1=Ney N2=Blum",
       {"strMoraleLossObjHigh", {N1, N2}}},
      {"CapturePrisoners", [](L& l) { l.MakeCapturePrisonersEvent(V2, R, false); }, 107, "R=1 V2=22",
       {"strCapturePrisoners", {"22"}}},
      {"CapturePrisoners surrender", [](L& l) { l.MakeCapturePrisonersEvent(V2, R, true); }, 126, "R=1 V2=22",
       {"strCapturePrisonersSurrender", {"22"}}},
      {"EcoImpact none", [](L& l) { l.MakeEcoImpactEvent(N1, 0, 0, 0, V5, R); }, 110, "R=1 V5=55 N1=Ney",
       {"strEcoImpSupply", {N1, "0"}}},
      {"EcoImpact supply", [](L& l) { l.MakeEcoImpactEvent(N1, V2, 0, 0, V5, R); }, 110, "R=1 V5=55 V2=22 N1=Ney",
       {"strEcoImpSupply", {N1, "22"}}},
      {"EcoImpact ammunition", [](L& l) { l.MakeEcoImpactEvent(N1, 0, 3, 0, V5, R); }, 111, "R=1 V5=55 V3=3 N1=Ney",
       {"strEcoImpAmmo", {N1, "3"}}},
      {"EcoImpact war supply", [](L& l) { l.MakeEcoImpactEvent(N1, -1, 0, V4, V5, R); }, 112,
       "R=1 V5=55 V2=-1 V4=44 N1=Ney", {"strEcoImpWSU", {N1, "44"}}},
      {"EcoImpact supply and ammunition", [](L& l) { l.MakeEcoImpactEvent(N1, V2, V3, 0, V5, R); }, 113,
       "R=1 V5=55 V2=22 V3=33 N1=Ney", {"strEcoImpSupplyAmmo", {N1, "22", "33"}}},
      {"EcoImpact supply and war supply", [](L& l) { l.MakeEcoImpactEvent(N1, V2, 0, V4, V5, R); }, 114,
       "R=1 V5=55 V2=22 V4=44 N1=Ney", {"strEcoImpSupplyWSU", {N1, "22", "44"}}},
      {"EcoImpact ammunition and war supply", [](L& l) { l.MakeEcoImpactEvent(N1, 0, V3, V4, V5, R); }, 115,
       "R=1 V5=55 V3=33 V4=44 N1=Ney", {"strEcoImpAmmoWSU", {N1, "33", "44"}}},
      {"EcoImpact all", [](L& l) { l.MakeEcoImpactEvent(N1, V2, V3, V4, V5, R); }, 116,
       "R=1 V5=55 V2=22 V3=33 V4=44 N1=Ney", {"strEcoImpAll", {N1, "22", "33", "44"}}},
      {"AbortPos", [](L& l) { l.MakeAbortPosEvent(N1, R, false, false); }, 169, "R=1 N1=Ney",
       {"strAbortPosNavAmmo", {N1, Rg}}},
      {"AbortPos naval", [](L& l) { l.MakeAbortPosEvent(N1, R, false, true); }, 170, "R=1 N1=Ney",
       {"strAbortPosNavCoh", {N1, Rg}}},
      {"AbortPos land", [](L& l) { l.MakeAbortPosEvent(N1, R, true, true); }, 171, "R=1 N1=Ney",
       {"strAbortPosLndCoh", {N1, Rg}}},
      {"CityDynamic grew", [](L& l) { l.MakeCityDynamicEvent(R, N1, V2, true, true, false); }, 172, "R=1 V2=22 N1=Ney",
       {"strCityGrowth", {Rg, N1, "22"}}},
      {"CityDynamic shrank", [](L& l) { l.MakeCityDynamicEvent(R, N1, V2, false, true, false); }, 173,
       "R=1 V2=22 N1=Ney", {"strCityShrink", {Rg, N1, "22"}}},
      {"CityDynamic created", [](L& l) { l.MakeCityDynamicEvent(R, N1, V2, false, false, true); }, 174,
       "R=1 V2=22 N1=Ney", {"strCityCreated", {Rg, N1, "22"}}},
      // Battles and air missions
      {"BattleWon without points", [O](L& l) { l.MakeBattleWonEvent(R, O, 7, V1, "SUM", L::NoBattlePoints); }, 23,
       "R=1 O=VOL T=7 V1=11 Imp=2 A=SUM", {"strBattleWonSingular", {Vol, Rg, "11", "0"}}},
      {"BattleWon 1 point", [O](L& l) { l.MakeBattleWonEvent(R, O, 7, V1, "SUM", 1); }, 23,
       "R=1 O=VOL T=7 V1=11 V2=1 Imp=2 A=SUM", {"strBattleWonSingular", {Vol, Rg, "11", "1"}}},
      {"BattleWon 2 points", [O](L& l) { l.MakeBattleWonEvent(R, O, 7, V1, "SUM", 2); }, 23,
       "R=1 O=VOL T=7 V1=11 V2=2 Imp=2 Snd=12 A=SUM", {"strBattleWon", {Vol, Rg, "11", "2"}}},
      {"BattleLost 1 point", [O](L& l) { l.MakeBattleLostEvent(R, O, 7, V1, "SUM", 1); }, 24,
       "R=1 O=VOL T=7 V1=11 V2=1 Imp=2 A=SUM", {"strBattleLostSingular", {Vol, Rg, "11", "1"}}},
      {"BattleLost 3 points", [O](L& l) { l.MakeBattleLostEvent(R, O, 7, V1, "SUM", 3); }, 24,
       "R=1 O=VOL T=7 V1=11 V2=3 Imp=2 Snd=13 A=SUM", {"strBattleLost", {Vol, Rg, "11", "3"}}},
      {"BattleDraw", [O](L& l) { l.MakeBattleDrawEvent(R, O, 7, V1, "SUM"); }, 25, "R=1 O=VOL T=7 V1=11 Imp=2 A=SUM",
       {"strBattleDraw", {Vol, Rg, "11"}}},
      {"AirMission reconnaissance", [O](L& l) { l.MakeAirMissionEvent(R, O, V1, "AIR", 0, false, V2, V3); }, 200,
       "R=1 O=VOL V1=11 V2=22 V3=33 Imp=2 A=AIR", {"strGUIAB_MessageMissionReco", {"11", Rg, Vol, "22", "33"}}},
      {"AirMission reconnaissance met", [O](L& l) { l.MakeAirMissionEvent(R, O, V1, "AIR", 0, true, V2, V3); }, 201,
       "R=1 O=VOL V1=11 V2=22 V3=33 Imp=2 A=AIR", {"strGUIAB_MessageCounterReco", {"11", Rg, Vol, "22", "33"}}},
      {"AirMission support", [O](L& l) { l.MakeAirMissionEvent(R, O, V1, "AIR", 1, false, V2, V3); }, 202,
       "R=1 O=VOL V1=11 V2=22 V3=33 Imp=2 A=AIR", {"strGUIAB_MessageMissionTacS", {"11", Rg, Vol, "22", "33"}}},
      {"AirMission support met", [O](L& l) { l.MakeAirMissionEvent(R, O, V1, "AIR", 1, true, V2, V3); }, 203,
       "R=1 O=VOL V1=11 V2=22 V3=33 Imp=2 A=AIR", {"strGUIAB_MessageCounterTacS", {"11", Rg, Vol, "22", "33"}}},
      {"AirMission other", [O](L& l) { l.MakeAirMissionEvent(R, O, V1, "AIR", 2, false, V2, V3); }, 218,
       "R=1 O=VOL V1=11 V2=22 V3=33 Imp=2 A=AIR", {"strGUIAB_MessageMissionOther", {"11", Rg, Vol, "22", "33"}}},
      {"AirMission other met", [O](L& l) { l.MakeAirMissionEvent(R, O, V1, "AIR", -1, true, V2, V3); }, 219,
       "R=1 O=VOL V1=11 V2=22 V3=33 Imp=2 A=AIR", {"strGUIAB_MessageCounterOther", {"11", Rg, Vol, "22", "33"}}},
      // Messages that carry their own title
      {"ScriptMessage",
       [](L& l) { l.MakeScriptMessageEvent("evtNote", "Body", "pic.png", 2, R, 5, false, "", "p2", "", "p4"); }, 27,
       "Sub=1 R=1 Imp=2 Snd=5 Ti=evtNote X=Body N1=pic.png P2=p2 P4=p4 A=evtNote", {"evtNote", {"p2", "p4"}}},
      {"Victory", [](L& l) { l.MakeVictoryEvent("evtWin|2|Body|pic.png|9"); }, 65,
       "Sub=1 Imp=2 Snd=9 Ti=evtWin X=Body N1=pic.png A=evtWin", {"evtWin", {}}},
      {"Defeat", [](L& l) { l.MakeDefeatEvent("evtLoss|1||pic.png|3"); }, 66, "Sub=1 Snd=3 Ti=evtLoss N1=pic.png A=evtLoss",
       {"evtLoss", {}}},
      {"MultiChoice", [](L& l) { l.MakeMultiChoiceEvent("evtChoice", "mc1"); }, 184,
       "Sub=1 Imp=2 Ti=evtChoice N1=mc1 A=evtChoice", {"evtChoice", {}}},
      {"Tutor", [](L& l) { l.MakeTutorEvent("evtTutor", "3", 8, "Flavour", "pic.png 10 20", 4, false); }, 67,
       "Sub=1 Imp=2 Snd=4 Ti=evtTutor X=Flavour N1=pic.png 10 20 N3=3", {"evtTutor", {}}},
      {"AdvTutor", [](L& l) { l.MakeAdvTutorEvent("evtTutor", "5", 8, "Flavour", "pic.png", -1, true); }, 125,
       "Sub=1 Imp=2 Ti=evtTutor X=Flavour N1=pic.png N3=5", {"evtTutor", {}}},
      {"TextEvent", [](L& l) { l.AddTextEvent("evtText", R, 3, "a", "", "c", ""); }, 194,
       "Sub=1 R=1 Ti=evtText P1=a P3=c A=evtText", {"evtText", {"a", "c"}}},
      // Losses posted one by one
      {"LossEvent", [](L& l) { l.MakeLossEvent(153, R, N1, N2, V1); }, 153, "R=1 V1=11 N1=Ney N2=Blum",
       {"strLandWeatherLoss", {N1, Rg}}},
  };
}

// Runs the whole table against one strings file. Since the fields are compared as one string and
// the text as a whole, a new constructor needs just a new row in KindCases.
TEST_F(GameEventKindTest, EachKindStoresItsArgumentsAndRendersItsTemplate) {
  // The table is built here rather than as a constant, because the factions and their UIDs do not
  // exist before the fixture is set up.
  const std::vector<KindCase> cases = KindCases(Enemy->UID, Owner->UID);
  std::vector<ExpectedText> texts;
  // All templates are gathered first, so the strings are written and loaded once for the whole
  // table instead of once per row.
  for (const KindCase& c : cases) texts.push_back(c.text);
  LoadTemplates(texts);
  // The battle rows expect their points in the text, and those are told only while this rule is
  // not negative.
  rulNationalMorale = 1;
  for (const KindCase& c : cases) {
    // A new list per row, so that the count and index 0 below refer to this row's message even for
    // kinds that are put first.
    TGameEvents list(Owner->UID);
    c.post(list);
    // Fatal, because the next line takes a reference to entry 0 and would have nothing to refer to
    // if the call had posted no message.
    ASSERT_EQ(list.Count(), 1) << c.constructor;
    const TGameEvent& e = *list.GetEvent(0);
    EXPECT_EQ(e.EventType, c.kind) << c.constructor;
    // Posting to a list gives the record no UID of its own; it keeps -1.
    EXPECT_EQ(e.UID, -1) << c.constructor;
    // None of the calls passes the owner: the record takes it from the list it is posted to.
    EXPECT_EQ(e.OwnerUID, Owner->UID) << c.constructor;
    EXPECT_EQ(Describe(e), c.fields) << c.constructor;
    EXPECT_EQ(GetEventText(e), Rendered(c.text)) << c.constructor;
  }
}

// The other cases read the templates of these keys.
const std::vector<ExpectedText> SomeTemplates = {
    {"strBattleWon", {"a", "b", "c", "d"}},      {"strBattleWonSingular", {"a", "b", "c", "d"}},
    {"strLeaderLostBatl1", {"a", "b"}},          {"strLeaderLostBatl6", {"a", "b"}},
    {"strLandRetreatLoss", {"a", "b"}},          {"strNavalRetreatLoss", {"a", "b"}},
    {"strLightRetreatLoss", {"a", "b"}},         {"evtText", {"a"}},
};

// One record is rendered three times while the rule changes between the renderings. This shows
// that the wording is chosen when the text is asked for and not when the message is made.
TEST_F(GameEventKindTest, ABattleWonWithOnePointReadsSingularUnderNationalMoraleAndPluralWithoutIt) {
  LoadTemplates(SomeTemplates);
  TGameEvents list(Owner->UID);
  // The arguments after the enemy are the turn 3, the day 5, the attachment and the points 1. The
  // turn does not appear in the text.
  list.MakeBattleWonEvent(R, Enemy->UID, 3, 5, "SUM", 1);
  rulNationalMorale = 1;
  // Four values: the enemy, the place, the day, the points.
  EXPECT_EQ(GetEventText(*list.GetEvent(0)), "strBattleWonSingular:Nation VOL/Kresnograd/5/1+\xA4");
  // Zero counts as having national morale, so the wording stays the same as with 1; the switch
  // happens below zero.
  rulNationalMorale = 0;
  EXPECT_EQ(GetEventText(*list.GetEvent(0)), "strBattleWonSingular:Nation VOL/Kresnograd/5/1+\xA4");
  // Without national morale no points are told: three values fill the template.
  rulNationalMorale = -1;
  // The plural template has four places and gets three values, so its fourth sign stays open next
  // to the closing one. One point would call for the singular, but with the points left out the
  // plural key is used.
  EXPECT_EQ(GetEventText(*list.GetEvent(0)), "strBattleWon:Nation VOL/Kresnograd/5/\xA4+\xA4");
}

// The kind is 191 plus the category for the tested categories from 0 to 7, so 6 gives 197. Outside
// that range, tested with 8 and -1, it falls back to 191, the kind of category 0.
TEST_F(GameEventKindTest, GenericTextsTakeTheirCategoryAsKind) {
  LoadTemplates(SomeTemplates);
  struct Case {
    int32_t category, kind;
  };
  for (const Case& c : {Case{0, 191}, Case{1, 192}, Case{6, 197}, Case{7, 198}, Case{8, 191}, Case{-1, 191}}) {
    TGameEvents list(Owner->UID);
    // Region -1 means no region, and just the first of the four parameters has a text.
    TGameEvent* posted = list.AddTextEvent("evtText", -1, c.category, "x", "", "", "");
    EXPECT_EQ(posted->EventType, c.kind) << c.category;
    // The returned pointer is the entry in the list itself, not a copy, so a caller can go on
    // changing the posted message through it.
    EXPECT_EQ(posted, list.GetEvent(0));
    // Empty parameters are passed over. If they were filled in as values, the first of them would
    // replace the closing sign with nothing.
    EXPECT_EQ(GetEventText(*posted), "evtText:x+\xA4");
  }
}

// The roll is added to 49 to give the kind, so a 1 gives kind 50 and a 6 gives 55, and the
// wording's key ends in the same roll. The two ends of the die are tested, which would show a
// range that is off by one.
TEST_F(GameEventKindTest, ALeaderLostIsToldInOneOfSixWordingsByTheGamesDie) {
  LoadTemplates(SomeTemplates);
  // Seeds whose first roll of a six-sided die is 1 and 6.
  const auto seedRolling = [](int32_t roll) {
    // Tries seeds from 0 upwards and has no other way out than the return, so it must be asked for
    // a roll from 1 to 6; any other number would keep it looping.
    for (uint32_t seed = 0;; ++seed) {
      // A generator of its own for each seed, so the search leaves the game's generator alone.
      TRandomGenerator probe{seed};
      // Next(6) counts from 0, so 1 is added to get the face of the die. The search works because
      // the game's generator, given the same seed, starts with the same number.
      if (probe.Next(6) + 1 == roll) return seed;
    }
  };
  struct Case {
    int32_t roll, kind;
    std::string key;
  };
  for (const Case& c : {Case{6, 55, "strLeaderLostBatl6"}, Case{1, 50, "strLeaderLostBatl1"}}) {
    // The seed is set just before the message is made, because the constructor must get the first
    // roll after it. A draw added in between would shift the sequence and change the expected
    // kind.
    SetRandSeed(seedRolling(c.roll));
    TGameEvents list(Owner->UID);
    list.MakeLeaderLostEvent(N1, R);
    EXPECT_EQ(list.GetEvent(0)->EventType, c.kind);
    EXPECT_EQ(GetEventText(*list.GetEvent(0)), c.key + ":Ney/Kresnograd+\xA4");
  }
}

// The sound depends on the number of entries: none up to 5, the first sound from 6 to 14, the
// second from 15 on. The cases sit on both sides of each limit. Entry i of the second list belongs
// to region i of the first, so the two must have the same length.
TEST_F(GameEventKindTest, ReinforcementsSoundByTheNumberOfRegionsAndListTheirUnits) {
  LoadTemplates(SomeTemplates);
  struct Case {
    int32_t regions, sound;
  };
  for (const Case& c : {Case{5, -1}, Case{6, Reinforce1Sound}, Case{14, Reinforce1Sound}, Case{15, Reinforce2Sound},
                        Case{1, -1}}) {
    TIntList regions;
    std::vector<std::string> entries;
    for (int32_t i = 0; i < c.regions; ++i) {
      // Alternates between regions 0 and 1, so longer lists repeat them. Fifteen entries for these
      // two regions still get the second sound, which shows that repeated regions are counted
      // again.
      regions.Add(i % 2);
      // One unit per entry, so the number of units in the expected text equals the number of
      // regions.
      entries.push_back("7&Guard " + std::to_string(i));
    }
    TGameEvents list(Owner->UID);
    list.MakeRenforcementEvent(regions, entries);
    ASSERT_EQ(list.Count(), 1);
    const TGameEvent& e = *list.GetEvent(0);
    EXPECT_EQ(e.EventType, 28);
    EXPECT_EQ(e.SubType, 1);
    EXPECT_EQ(e.Importance, 2);
    EXPECT_EQ(e.SoundIndex, c.sound) << c.regions;
    // With a single entry the message points to its region, which is 0 here because 0 % 2 is 0.
    // With several there is no one place to show, so the field keeps -1.
    EXPECT_EQ(e.RegionUID, c.regions == 1 ? 0 : -1);
    // A single region is told by its name and several by the total of units. Region 0 is called
    // Vaux.
    EXPECT_EQ(GetEventText(e), c.regions == 1 ? "Reinforcements in Vaux"
                                              : "Levies (" + std::to_string(c.regions) + " units)");
  }
  TIntList regions;
  regions.Add(1);
  regions.Add(0);
  TGameEvents list(Owner->UID);
  // The first region gets two units, joined by a bar inside one entry, and the second gets one.
  list.MakeRenforcementEvent(regions, {"7&Guard|8&Line", "9&Hussars"});
  // The entry of a region is its UID, a bar and its units, closed by the sign. The regions keep
  // the order of the list, 1 before 0. The literal is split in two because a hex escape takes in
  // all hex digits that follow: written in one piece, the 0 after \xA4 would become part of the
  // escape.
  EXPECT_EQ(list.GetEvent(0)->Param1, "1|7&Guard|8&Line\xA4" "0|9&Hussars\xA4");
  std::vector<std::string> items;
  // Counts units and not regions: two from the first entry and one from the second make 3.
  EXPECT_EQ(list.GetEvent(0)->GetRenforcementList(items), 3);
  // Lists of different lengths: the message stays, without its list.
  list.MakeRenforcementEvent(regions, {"7&Guard"});
  // The second message is appended behind the first, so it is read at index 1 below.
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.GetEvent(1)->Param1, "");
  // Exactly one line, so the calls above with matching lists must not have logged this message.
  EXPECT_EQ(CountLogLinesWith({"TGameEvents.MakeRenforcementEvent", "Count differs"}), 1);
}

// The text has to split at its bars into title, importance, body, picture and sound. With any
// other number of fields the call is dropped as a whole rather than posting a half-filled message.
TEST_F(GameEventKindTest, AVictoryOrDefeatTextOfOtherThanFiveFieldsPostsNothing) {
  LoadTemplates(SomeTemplates);
  TGameEvents list(Owner->UID);
  // One message is put in beforehand, so that the end of the test can show a victory going in
  // front of it.
  list.MakeTutorEvent("evtText", "1", 0, "", "", -1, false);
  // Four fields, six fields and an empty text: one too few, one too many, and nothing to split.
  for (const char* outcome : {"evtWin|2|Body|pic.png", "evtWin|2|Body|pic.png|9|x", ""}) {
    list.MakeVictoryEvent(outcome);
    list.MakeDefeatEvent(outcome);
  }
  // Still just the tutor message after six refused calls.
  EXPECT_EQ(list.Count(), 1);
  // Five fields: put first.
  list.MakeVictoryEvent("evtWin|2|Body|pic.png|9");
  ASSERT_EQ(list.Count(), 2);
  // Kind 65 is the victory; the tutor message has moved to index 1.
  EXPECT_EQ(list.GetEvent(0)->EventType, 65);
}

// Follows four posts in turn. The script message goes first into an empty list, the text is
// appended, the choice goes to the front and the tutor message is appended, which gives choice,
// script message, text, tutor message.
TEST_F(GameEventKindTest, MessagesPutFirstGoBeforeTheOthersEvenInAnEmptyList) {
  LoadTemplates(SomeTemplates);
  TGameEvents list(Owner->UID);
  // The true after the region and sound arguments asks for the front. With nothing in the list
  // yet, the front is also the end, and the insertion must cope with that.
  TGameEvent* first = list.MakeScriptMessageEvent("evtText", "", "", 1, -1, -1, true, "", "", "", "");
  EXPECT_EQ(list.GetEvent(0), first);
  list.AddTextEvent("evtText", -1, 0, "", "", "", "");
  // Has no argument for its place: a choice goes to the front by itself.
  TGameEvent* choice = list.MakeMultiChoiceEvent("evtText", "mc");
  TGameEvent* tutor = list.MakeTutorEvent("evtText", "1", 0, "", "", -1, false);
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(list.GetEvent(0), choice);
  // Compares a pointer taken three posts earlier, so the messages must stay where they are in
  // memory while others are put in before and after them. Callers that keep the returned pointer
  // depend on this.
  EXPECT_EQ(list.GetEvent(1), first);
  // The tutor call was made with false as its last argument and so stays at the end.
  EXPECT_EQ(list.GetEvent(3), tutor);
}

// A loss can hold ships, land units, light losses and air units together, but just one group is
// told: the first in the order of its cause that is not empty. Ships and land units get one
// message each, light losses one message for all of them.
TEST_F(GameEventKindTest, ALossRecordIsToldByTheFirstRuleOfItsKind) {
  LoadTemplates(SomeTemplates);
  struct Case {
    // The cause of the loss. The table covers 0 to 5 and uses 6 for a value that matches no cause.
    uint8_t kind;
    // Goes into LostMinorCount, the number of light losses; 0 means that there were none and lets
    // the next group be told.
    int32_t light;
    std::vector<std::string> naval, land;
    // The expected EventType of each message, in the order of posting; empty when nothing is to be
    // posted.
    std::vector<int32_t> kinds;
  };
  // Cause 4 shows the order: with 2 light losses, a ship and a land unit it posts 149 alone;
  // without light losses two ships give 148 twice; with just a land unit it gives 147. Cause 5 has
  // no message for ships, so a row with a Brig and two land units posts 159 twice, and a row with
  // the Brig alone posts nothing.
  const std::vector<Case> cases = {
      // Bombardment tells ships first, then light losses, then land units.
      {1, 2, {"Frigate"}, {"Guard"}, {151}},
      {1, 2, {}, {"Guard"}, {152}},
      {1, 0, {}, {"Guard", "Line"}, {150, 150}},
      // The other causes tell light losses first.
      {4, 2, {"Frigate"}, {"Guard"}, {149}},
      {4, 0, {"Frigate", "Brig"}, {"Guard"}, {148, 148}},
      {4, 0, {}, {"Guard"}, {147}},
      {0, 1, {}, {}, {155}},
      {0, 0, {"Brig"}, {}, {154}},
      {0, 0, {}, {"Guard"}, {153}},
      {2, 3, {}, {}, {158}},
      {2, 0, {"Brig"}, {"Guard"}, {157}},
      {2, 0, {}, {"Guard"}, {156}},
      {3, 3, {}, {}, {163}},
      {3, 0, {"Brig"}, {}, {162}},
      {3, 0, {}, {"Guard"}, {161}},
      {5, 1, {}, {"Guard"}, {160}},
      {5, 0, {"Brig"}, {"Guard", "Line"}, {159, 159}},
      {5, 0, {"Brig"}, {}, {}},
      // Nothing lost, or a kind of no cause.
      {2, 0, {}, {}, {}},
      {6, 2, {"Brig"}, {"Guard"}, {}},
  };
  for (const Case& c : cases) {
    TLoss loss(1000009, "1st Army", R, 4, c.kind);
    loss.LostMinorCount = c.light;
    loss.NavalNames = c.naval;
    loss.LandNames = c.land;
    // Every row also loses an air unit, and no expected kind comes from it. The row with cause 2
    // and no other losses posts nothing, so air units are not told here.
    loss.AirNames = {"Balloon"};
    TGameEvents list(Owner->UID);
    list.MakeLossEvents(loss);
    // The kinds are gathered into a list and compared at once, so the number and the order of the
    // messages are checked along with the kinds.
    std::vector<int32_t> kinds;
    for (int32_t i = 0; i < list.Count(); ++i) kinds.push_back(list.GetEvent(i)->EventType);
    EXPECT_EQ(kinds, c.kinds) << int(c.kind) << " " << c.light;
  }
  // Each message names the unit (or the count of light losses) and the stack.
  TLoss loss(1000009, "1st Army", R, 4, 2);
  loss.LandNames = {"Guard"};
  TGameEvents list(Owner->UID);
  list.MakeLossEvents(loss);
  // The same loss is used again, now with light losses in place of land units. The messages
  // already posted keep their texts, as the checks on entry 0 below show.
  loss.LandNames.clear();
  loss.LostMinorCount = 3;
  list.MakeLossEvents(loss);
  ASSERT_EQ(list.Count(), 2);
  // The unit goes into Name1 and the stack into Name2, though the text below shows the unit and
  // the region and leaves the stack out.
  EXPECT_EQ(list.GetEvent(0)->Name1, "Guard");
  EXPECT_EQ(list.GetEvent(0)->Name2, "1st Army");
  EXPECT_EQ(list.GetEvent(0)->OtherFactionUID, -1);
  EXPECT_EQ(GetEventText(*list.GetEvent(0)), "strLandRetreatLoss:Guard/Kresnograd+\xA4");
  // For light losses the count takes the place of the unit's name: 3 is told where the other
  // message says Guard.
  EXPECT_EQ(GetEventText(*list.GetEvent(1)), "strLightRetreatLoss:3/Kresnograd+\xA4");
}

}  // namespace
}  // namespace tolk

namespace tolk {
namespace {

// The rules of other subsystems post through these calls; each must reach the
// constructor of its kind with its values in their fields.
TEST_F(GameEventKindTest, RulesElsewherePostThroughTheConstructors) {
  LoadTemplates(SomeTemplates);
  // These calls take their values as text, so the UID is turned into a string once for all the
  // cases.
  const std::string O = std::to_string(Enemy->UID);
  struct Case {
    // Captures by reference, which is fine because the cases run inside this test, while O and
    // Owner still exist.
    std::function<void()> post;
    int32_t kind;
    std::string fields;
  };
  // FactionMessage takes a list of values whose order depends on the kind: kind 16 starts with the
  // region, kind 60 with the name. FactionTurnMessage takes the region as its last argument and
  // the other values in one text split at bars. For kind 19 the splitting stops after two values,
  // so "1st|Corps" stays whole as the name. Kind 80 gets a nation's name where kind 16 gets a UID,
  // and it lands in Name2.
  const std::vector<Case> cases = {
      {[&] { region_rule_links::FactionMessage(*Owner, 16, {"1", O, "3", "Fort Ney"}); }, 16,
       "R=1 O=VOL V1=3 N1=Fort Ney"},
      {[&] { region_rule_links::FactionMessage(*Owner, 13, {"1", O, "3", "Fort Ney"}); }, 13,
       "R=1 O=VOL V1=3 N1=Fort Ney"},
      {[&] { region_rule_links::FactionMessage(*Owner, 80, {"1", "Nation VOL", "3", "Fort Ney"}); }, 80,
       "R=1 V1=3 N1=Fort Ney N2=Nation VOL"},
      {[&] { region_rule_links::FactionMessage(*Owner, 8, {O, "1"}); }, 8, "R=1 O=VOL"},
      {[&] { region_rule_links::FactionMessage(*Owner, 60, {"Fleet", "1"}); }, 60, "R=1 N1=Fleet"},
      {[&] { region_rule_links::FactionMessage(*Owner, 99, {"Vaux", "North", "0"}); }, 99, "R=0 N1=Vaux N2=North"},
      {[&] { region_rule_links::FactionMessage(*Owner, 103, {"Vaux", "North", "0"}); }, 103, "R=0 N1=Vaux N2=North"},
      {[&] { region_rule_links::FactionMessage(*Owner, 105, {"Depot", "720", "184", "1"}); }, 105,
       "R=1 V2=720 V3=184 N1=Depot"},
      {[&] { region_rule_links::FactionMessage(*Owner, 128, {"4"}); }, 128, "V2=4"},
      {[&] { FactionTurnMessage(*Owner, 19, O + "|3|1st|Corps", 1); }, 19, "R=1 O=VOL V1=3 N1=1st|Corps"},
      {[&] { FactionTurnMessage(*Owner, 17, O + "|2|Guard", 1); }, 17, "R=1 O=VOL V1=2 N1=Guard"},
      {[&] { FactionTurnMessage(*Owner, 90, "35|Fleet", 1); }, 90, "R=1 V2=35 N1=Fleet"},
      {[&] { FactionTurnMessage(*Owner, 87, "65|Guard", 1); }, 87, "R=1 V2=65 N1=Guard"},
      {[&] { FactionTurnMessage(*Owner, 170, "Fleet", 1); }, 170, "R=1 N1=Fleet"},
      {[&] { FactionTurnMessage(*Owner, 124, "Guard", 1); }, 124, "R=1 N1=Guard"},
      {[&] {
         // The 4 passed after the region comes back as V1=4. The cause 0 with a land unit gives
         // kind 153, the same as in the loss table above.
         TLoss loss(1000009, "1st Army", 1, 4, 0);
         loss.LandNames = {"Guard"};
         faction_links::MakeLossEvents(*Owner, loss);
       },
       153, "R=1 V1=4 N1=Guard N2=1st Army"},
  };
  for (const Case& c : cases) {
    // All cases post to the owner's own list, so it is emptied before each one to make the count
    // and index 0 belong to that case.
    Owner->Events->Clear();
    c.post();
    // Fatal for the whole test: with no message posted, the next lines would read an entry that is
    // not there.
    ASSERT_EQ(Owner->Events->Count(), 1) << c.kind;
    EXPECT_EQ(Owner->Events->GetEvent(0)->EventType, c.kind);
    EXPECT_EQ(Describe(*Owner->Events->GetEvent(0)), c.fields) << c.kind;
  }
  // A type no rule posts this way is refused with a log line.
  Owner->Events->Clear();
  // Kind 7 does have a constructor, MakeUnitCapturedEvent, but neither of these two entry points
  // passes it on.
  region_rule_links::FactionMessage(*Owner, 7, {"x"});
  FactionTurnMessage(*Owner, 7, "x", 1);
  EXPECT_EQ(Owner->Events->Count(), 0);
  // One line from each of the two calls; both name the refused type.
  EXPECT_EQ(CountLogLinesWith({"No message of type", "7"}), 2);
}

}  // namespace
}  // namespace tolk

namespace tolk {
namespace {

// The demo mod's own texts: every kind a constructor builds reads whole, each
// value in a place of its own, and the sounds the constructors name are set.
TEST_F(GameEventKindTest, TheDemoModHasATemplateForEveryKind) {
  // The folder comes from the build as a macro and is turned into the game's own path form. The
  // closing backslash lets the paths below be joined directly.
  const std::string mod = platform::GamePath(TOLK_DEMO_MOD_DIR) + "\\";
  SettingsFolder = mod + "Settings";
  LocalStringsMask = mod + "Settings\\LocalStrings*.csv";
  // With a negative value the battle texts would leave out the points, and the search for each
  // value below would fail.
  rulNationalMorale = 1;
  // French, then English, which the checks after the loop read.
  for (const int32_t language : {1, 0}) {
    SCOPED_TRACE("language " + std::to_string(language));
    // Both tables are emptied for each language, so that a string missing in English cannot be
    // covered by the French one loaded before it.
    TFileParser::Reset();
    ResetLocalStrings();
    Language = language;
    // The aliases first, as the program reads them at its start: reading them
    // starts the table again, and the texts add their game strings to it.
    ASSERT_GT(TFileParser::MakeAliases(mod + "Aliases", "$"), 0);
    // Needs the language set above and the aliases already read, since it adds the game strings to
    // their table.
    LoadLocalStrings();
    for (const KindCase& c : KindCases(Enemy->UID, Owner->UID)) {
      // The titled kinds carry the names of their own texts.
      if (c.text.key.rfind("str", 0) != 0) continue;
      // No owner list is involved: each kind gets a list of its own, and its message is at index
      // 0.
      TGameEvents list(Owner->UID);
      c.post(list);
      const std::string text = GetEventText(*list.GetEvent(0));
      SCOPED_TRACE(std::string(c.constructor) + ": " + text);
      EXPECT_FALSE(text.empty());
      // A text that begins with "str" is a bare key and not a sentence. Calling rfind with
      // position 0 tests just the beginning, so "str" inside a word further on does no harm.
      EXPECT_NE(text.rfind("str", 0), 0u);
      // A sign left over means that the template has more places than the kind fills. Together
      // with the next check, which finds too few places, this ties the number of places to the
      // number of values.
      EXPECT_EQ(text.find('\xA4'), std::string::npos);
      // Each value shows: a template with too few places would drop the last.
      for (const std::string& value : c.text.values) EXPECT_NE(text.find(value), std::string::npos) << value;
    }
  }
  TGameEvents list(Owner->UID);
  TIntList regions;
  // Fifteen entries are the smallest number that gets the second reinforcement sound, and one
  // region repeated is enough for that.
  for (int32_t i = 0; i < 15; ++i) regions.Add(1);
  list.MakeRenforcementEvent(regions, std::vector<std::string>(15, "7&Guard"));
  // Five points, because a battle lost by a single point gets no sound to check.
  list.MakeBattleLostEvent(R, Enemy->UID, 1, 2, "", 5);
  // The numbers 3 and 1 are the demo mod's own aliases for the second reinforcement sound and for
  // a defeat, not the 15 and 13 that LoadTemplates sets for the other tests.
  EXPECT_EQ(list.GetEvent(0)->SoundIndex, 3);
  EXPECT_EQ(list.GetEvent(1)->SoundIndex, 1);
  EXPECT_EQ(GetEventText(*list.GetEvent(0)), "Levies raised (15 units)");
  // Looked up by its name directly, with the dollar sign in front, as none of the messages above
  // uses this sound.
  EXPECT_EQ(GetSoundIndex("$sndResearchBoost"), 4);
}

}  // namespace
}  // namespace tolk
