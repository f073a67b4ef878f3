// Script actions that set small game-wide or faction values: taxes, the supply modifiers, dynamic map graphics, a
// faction's display texts and command maxima, the game rules, the message switch and a sub-unit count.
#include <cstdint>
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/file_utils.h"
#include "core/strings.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "game/game_sim.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "script/script_engine.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// A faction's text slots for its display texts and command maxima.
constexpr int32_t RulesDisplayTagSlot = 70;
// This index and the other two taken from TFaction share their definition with the class, so a
// slot moved there moves here too. The three given as plain numbers do not, and have to be kept in
// step by hand.
constexpr int32_t RulesDisplayNamesSlot = TFaction::TextCustomNames;
constexpr int32_t RulesForceNamesSlot = 73;
constexpr int32_t RulesColoursSlot = 74;
constexpr int32_t RulesCombiUnitsSlot = TFaction::TextHQLimits;
constexpr int32_t RulesFormedCmdSlot = TFaction::TextCommandLimits;

// ReportLine is given a list of texts, so the handlers below pass each number through here to put
// it between the words.
std::string RulesNumberText(int32_t value) { return std::to_string(value); }

// Every number the handlers below read goes through this one call with the same two settings, so a
// change here changes how all of them read their parameters.
int32_t RulesNumber(const std::string& piece) { return StrToIntSafe(piece, true, 0); }

// Sets tax taxUID (0 census .. 5 maritime) of the faction; false for another identifier.
bool SetFactionTax(TFaction& faction, int32_t taxUID, int32_t value) {
  // The value goes to the setter as it came from the script. No range is checked here, so any
  // limit on a tax has to be kept by the setter itself.
  switch (taxUID) {
    case 0: faction.SetCensusTax(value); return true;
    case 1: faction.SetCorporateTax(value); return true;
    case 2: faction.SetExciseTax(value); return true;
    case 3: faction.SetTariffTax(value); return true;
    case 4: faction.SetIncomeTax(value); return true;
    case 5: faction.SetMaritimeTax(value); return true;
    // Nothing in the faction has been touched at this point. Both callers turn the false into a
    // warning line and carry on with the next pair.
    default: return false;
  }
}

// Used for log lines only. With no region table loaded, or no region under this number, the result
// is an empty text, so a caller can log without checking first.
std::string RulesRegionName(int32_t regionUID) {
  // The table pointer is tested before the lookup because it may be null.
  const TRegionDef* def = RegionDefs ? RegionDefs->Get(regionUID) : nullptr;
  return def ? def->Name : std::string();
}

// Every piece in order, each followed by "|".
std::string FieldsEachClosed(const TScriptParams& params) {
  std::string text;
  // The pieces "A", "" and "C" give "A||C|": an empty piece keeps its place, so the later fields
  // do not move up. No pieces give an empty text.
  for (const std::string& piece : params) text += piece + "|";
  return text;
}

// The pieces joined by "|", none after the last.
std::string FieldsJoined(const TScriptParams& params) {
  std::string text;
  // The bar goes before every piece but the first, so "4", "2" and "1" give "4|2|1". The brackets
  // are needed, since + binds tighter than ?: and would otherwise change what is chosen.
  for (size_t i = 0; i < params.size(); ++i) text += (i == 0 ? "" : "|") + params[i];
  return text;
}

// A game rule a script may change: its name upper-cased and its setting, a flag or a number.
struct ScriptGameRule {
  const char* name;
  // Each row of the table sets exactly one of the two pointers and leaves the other null.
  // ChgGameRules tests them to learn how to store the value.
  bool* flag;
  int32_t* number;
};

// The result points into a table that lives as long as the program, so the caller may keep it and
// must not free it. Null means that no rule has this name.
const ScriptGameRule* FindScriptGameRule(const std::string& name) {
  // The rows hold the addresses of the global settings, not copies of their values, so the table
  // is built once and a write through a row changes the setting itself.
  static const ScriptGameRule rules[] = {
      {"MORALE", nullptr, &rulNationalMorale},        {"RESEARCHMODE", &rulResearches, nullptr},
      {"ECONOMYMODE", nullptr, &rulEconomyMode},      {"DIPLOMACYMODE", nullptr, &rulDiplomacyMode},
      {"COMMERCEMODE", nullptr, &rulCommerceMode},    {"POLITICALMODE", nullptr, &rulPoliticalMode},
      {"SUPPLYDECAY", &rulSupplyDecay, nullptr},      {"SUPPLYFREQUENCY", nullptr, &rulSupplyFrequency},
  };
  // The comparison is exact and case counts: "Morale" would not match "MORALE". The caller has to
  // trim and upper-case the name first.
  for (const ScriptGameRule& rule : rules)
    if (name == rule.name) return &rule;
  return nullptr;
}

}  // namespace

// ---- Taxes and supply ----

int32_t TScriptEngine::SetAllFacTaxes(const TScriptParams& params) {
  // The count must be odd, because params[0] is not read and the pairs start at params[1]. A lone
  // first parameter passes the check, gives no pairs and returns 0.
  if (params.size() % 2 == 0) {
    ReportLine({"=> SetAllFacTaxes, Specify a list of paired data: Tax alias (UID) and then value"});
    return 1;
  }
  TFactions* factions = Owner ? Owner->Factions : nullptr;
  // With five parameters size / 2 is 2, so k = 1 reads params[1] and params[2], and k = 2 reads
  // params[3] and params[4]. The odd count checked above keeps 2 * k within the list.
  for (size_t k = 1; k <= params.size() / 2; ++k) {
    const int32_t taxUID = RulesNumber(params[2 * k - 1]);
    const int32_t value = RulesNumber(params[2 * k]);
    ReportLine({"SetAllFacTaxes, Tax", RulesNumberText(taxUID), "set to", RulesNumberText(value), "for all factions."});
    // Without an owner or a faction list the loop does not run: the pairs are still read and
    // logged, but no faction changes.
    for (int32_t f = 0; factions && f < factions->Count(); ++f) {
      // An entry of the list may be null and is then passed over without a warning.
      TFaction* faction = factions->GetFaction(f);
      // The identifier is tested anew for each faction, so a wrong one gives one warning per
      // faction.
      if (faction && !SetFactionTax(*faction, taxUID, value))
        ReportLine({"[WARNING] SetAllFacTaxes command, Erroneous Tax identifier:", RulesNumberText(taxUID)});
    }
  }
  // Wrong tax identifiers are warnings only and do not count as errors. Only a wrong parameter
  // count makes this handler return 1.
  return 0;
}

// The parameters are laid out as in SetAllFacTaxes, with the first one unread, but the values go
// to the selected faction alone. The count is checked before the selection, so a call wrong in
// both ways reports only the count.
int32_t TScriptEngine::SetTaxes(const TScriptParams& params) {
  if (params.size() % 2 == 0) {
    ReportLine({"=> SetTaxes, Specify a list of paired data: Tax alias (UID) and then value"});
    return 1;
  }
  if (!SelFaction) {
    ReportLine({"=> SetTaxes command, no faction selected"});
    return 1;
  }
  // Pairs are applied in the order written, so when a tax is named twice the later value is handed
  // to the setter last.
  for (size_t k = 1; k <= params.size() / 2; ++k) {
    const int32_t taxUID = RulesNumber(params[2 * k - 1]);
    const int32_t value = RulesNumber(params[2 * k]);
    ReportLine({"SetTaxes, Tax", RulesNumberText(taxUID), "set to", RulesNumberText(value)});
    if (!SetFactionTax(*SelFaction, taxUID, value))
      ReportLine({"[WARNING] SetTaxes command, Erroneous Tax identifier:", RulesNumberText(taxUID)});
  }
  return 0;
}

int32_t TScriptEngine::SetSupplyMod(const TScriptParams& params) {
  if (params.size() != 2) {
    ReportLine({"=> SetSupplyMod command: Syntax is: SetSupplyMod = <Supply Production Modifier in per "
                "cent>;<Supply Consumption Modifier in per cent>"});
    return 1;
  }
  // Both values are whole per cent numbers, stored without a range check or scaling.
  const int32_t production = RulesNumber(params[0]);
  const int32_t consumption = RulesNumber(params[1]);
  if (Owner) {
    // The field names do not tell the two apart: 1 takes the production modifier and 2 the
    // consumption modifier, in the order of the script's parameters.
    Owner->GlobSupplyMod1 = production;
    Owner->GlobSupplyMod2 = consumption;
  }
  // The log shows the script's own texts, not the numbers read from them.
  ReportLine({"SetSupplyMod: Global supply production changed to", params[0],
              "%, Global supply consumption changed to", params[1], "%"});
  return 0;
}

// ---- Dynamic map graphics ----

// The display looks an image up by its bare name under the mod's graphics folders; a name with a separator or ".."
// would let a script reach any file, so only a single name is taken.
int32_t TScriptEngine::AddDynGraphic(const TScriptParams& params) {
  // The eighth parameter is optional and gives the layer. The first seven are required.
  if (params.size() != 7 && params.size() != 8) {
    ReportLine({"=> AddDynamicGraphic, Wrong number of parameters, syntax is: AddDynGraphic = "
                "<RgnUID>;<ImageName>;<AltWeatherImgName>;<TerrainUID>;<CooX>;<CooY>;<Tooltip>"});
    return 1;
  }
  const int32_t regionUID = RulesNumber(params[0]);
  // A failed region check ends the action with one error and no further line from here, before the
  // image names are looked at.
  if (!CheckRegionUID("AddDynamicGraphic", regionUID)) return 1;
  // The loop goes over pointers so that the two texts are not copied. Both names are checked
  // before anything is added, so a bad second name leaves the region unchanged.
  for (const std::string* image : {&params[1], &params[2]}) {
    // A blank after the ";" before a name is the script's layout, not part of the name.
    const std::string name = Trim(*image);
    if (!IsSafeFileName(name) || name.find("..") != std::string::npos) {
      ReportLine({"=> AddDynamicGraphic, Image name is not a single file name:", *image});
      return 1;
    }
  }
  TRegionCmns* commons = RegionCommons();
  TRegionCmn* common = commons ? commons->Get(regionUID) : nullptr;
  // A region without a common record is not an error: the action ends with 0 and without the
  // closing log line.
  if (!common) return 0;
  // The word NULL becomes -1 in place of a terrain number. The comparison is exact, so "null" or a
  // NULL with a blank before it is read as a number instead.
  const int32_t terrainUID = params[3] == "NULL" ? -1 : RulesNumber(params[3]);
  const int32_t x = RulesNumber(params[4]);
  const int32_t y = RulesNumber(params[5]);
  // With seven parameters the graphic goes on layer 1.
  const int32_t layer = params.size() == 8 ? RulesNumber(params[7]) : 1;
  common->AddDynGraphic(params[1], params[2], terrainUID, x, y, params[6], layer);
  ReportLine({"AddDynamicGraphic", RulesNumberText(regionUID), RulesRegionName(regionUID), "Dynamic Graphic is now:",
              params[1] + ", " + params[2] + ", " + RulesNumberText(terrainUID) + ", " + RulesNumberText(x) + ", " +
                  RulesNumberText(y) + ", " + params[6] + "Layer " + RulesNumberText(layer)});
  return 0;
}

int32_t TScriptEngine::RemDynGraphic(const TScriptParams& params) {
  if (params.size() != 2) {
    ReportLine({"=> RemDynamicGraphic, Wrong number of parameters, syntax is: RemDynGraphic = <RgnUID>;<Image>"});
    return 1;
  }
  const int32_t regionUID = RulesNumber(params[0]);
  if (!CheckRegionUID("RemDynamicGraphic", regionUID)) return 1;
  TRegionCmns* commons = RegionCommons();
  // With no common record for the region nothing is removed, and the action still counts as a
  // success.
  if (TRegionCmn* common = commons ? commons->Get(regionUID) : nullptr) common->RemDynGraphic(params[1]);
  ReportLine({"RemDynamicGraphic", RulesNumberText(regionUID), RulesRegionName(regionUID),
              "All Dynamic Graphics using this image:", params[1], "in the region deleted."});
  return 0;
}

// ---- A faction's display texts and command maxima ----

int32_t TScriptEngine::ChgFacDisplayTag(const TScriptParams& params) {
  if (params.size() != 1) {
    ReportLine({"=> ChgFacDisplayTag, Wrong number of parameters, syntax is: ChgFacDisplayTag = <NewTag>"});
    return 1;
  }
  if (!SelFaction) {
    ReportLine({"=> ChgFacDisplayTag command, no faction selected"});
    return 1;
  }
  // size() counts bytes, not letters on screen. "USA" passes, but in UTF-8 an accented letter
  // takes two bytes, so such a tag passes with only two visible letters. Blanks count as well.
  if (params[0].size() != 3) {
    ReportLine({"=> ChgFacDisplayTag command, Display Tag is not a 3 characters string."});
    return 1;
  }
  SelFaction->TextSlots[RulesDisplayTagSlot] = params[0];
  ReportLine({"ChgFacDisplayTag", SelFaction->GetFactionName(), "Display Tag is now", params[0]});
  return 0;
}

int32_t TScriptEngine::SetFacDisplayNames(const TScriptParams& params) {
  if (!SelFaction) {
    ReportLine({"=> SetFacDisplayNames: No faction selected"});
    return 1;
  }
  // The parameters arrive already split, so six pieces are expected here and the bars are put back
  // below.
  if (params.size() != 6) {
    ReportLine({"=> SetFacDisplayNames: The correct syntax is SetFacDisplayNames = "
                "Name|ShortName|Text|AdjectiveM|AdjectiveF|PopName. Also you should not use aliases (no $)."});
    return 1;
  }
  // The reference lets the log line below show the text as it is stored in the slot.
  std::string& text = SelFaction->TextSlots[RulesDisplayNamesSlot];
  // The whole slot is replaced, so a script cannot change one name and keep the other five. The
  // order of the pieces is kept as given.
  text = FieldsEachClosed(params);
  ReportLine({"SetFacDisplayNames:", SelFaction->GetFactionName(), "has now these data for its 6 DisplayNames", text});
  return 0;
}

int32_t TScriptEngine::SetFacDisplayFrcNames(const TScriptParams& params) {
  if (!SelFaction) {
    ReportLine({"=> SetFacDisplayFrcNames: No faction selected"});
    return 1;
  }
  // All fifteen names have to be given each time, since the slot is rewritten as a whole. The
  // syntax text is split over two log lines but describes one list.
  if (params.size() != 15) {
    ReportLine({"=> SetFacDisplayFrcNames: The correct syntax is SetFacDisplayFrcNames = "
                "LandHQSName|LandFrcName|LandDetName|NavFrcName|NavLdrName|Leader3Force|Leader2Force|Leader1Force|"});
    ReportLine({"=> Leader3ColoForce|Leader2ColoForce|Leader1ColoForce|ColoName|SmallCombiName|MedCombiName|"
                "LargeCombiName. Also you should not use aliases (no $)."});
    return 1;
  }
  std::string& text = SelFaction->TextSlots[RulesForceNamesSlot];
  // As with the display names, each name is closed by a bar, the last one too, so fifteen pieces
  // give fifteen bars.
  text = FieldsEachClosed(params);
  ReportLine(
      {"SetFacDisplayFrcNames:", SelFaction->GetFactionName(), "has now these data for its 15 DisplayForceNames", text});
  return 0;
}

int32_t TScriptEngine::SetFacDisplayColors(const TScriptParams& params) {
  if (!SelFaction) {
    ReportLine({"=> SetFacDisplayColors: No faction selected"});
    return 1;
  }
  // Each of the three pieces stands for a whole colour. One written as 150|25|175|255 would bring
  // in the separator that the stored text uses between colours.
  if (params.size() != 3) {
    ReportLine({"=> SetFacDisplayColors: The correct syntax is SetFacDisplayColors = Color|SecColor|MinimapColor. "
                "Also you should use unparsable aliases (no $) and no data as in 150|25|175|255 to indicate a "
                "color."});
    return 1;
  }
  std::string& text = SelFaction->TextSlots[RulesColoursSlot];
  // The new text has to be in place before the caches are cleared, so that a colour read
  // afterwards comes from it.
  text = FieldsEachClosed(params);
  // The colours are read again from the new text when next drawn.
  SelFaction->ColourCaches = {};
  ReportLine({"SetFacDisplayColors:", SelFaction->GetFactionName(), text});
  return 0;
}

int32_t TScriptEngine::SetCombiUnits(const TScriptParams& params) {
  if (!SelFaction) {
    ReportLine({"=> SetCombiUnits command, no faction selected"});
    return 1;
  }
  if (params.size() != 3) {
    ReportLine({"=> SetCombiUnits: Syntax is SetCombiUnits = NbSmall|NbMedium|NbLarge"});
    return 1;
  }
  std::string& text = SelFaction->TextSlots[RulesCombiUnitsSlot];
  // Unlike the display texts, the maxima have no bar after the last one: 6, 3 and 1 are stored as
  // "6|3|1". The pieces are kept as text and are not checked to be numbers.
  text = FieldsJoined(params);
  ReportLine({"Combined Units Max number for faction", SelFaction->GetFactionName(), " set to ", text});
  return 0;
}

int32_t TScriptEngine::SetFormedCmdMax(const TScriptParams& params) {
  if (!SelFaction) {
    ReportLine({"=> SetFormedCmdMax command, no faction selected"});
    return 1;
  }
  if (params.size() != 2) {
    ReportLine({"=> SetFormedCmdMax: Syntax is SetFormedCmdMax = NbCorpsStacks|NbArmiesStacks"});
    return 1;
  }
  std::string& text = SelFaction->TextSlots[RulesFormedCmdSlot];
  // Uses the same form as SetCombiUnits, without a closing bar: 8 and 2 become "8|2". Both maxima
  // are replaced together.
  text = FieldsJoined(params);
  ReportLine({"SetFormedCmdMax for faction", SelFaction->GetFactionName(), " set to ", text});
  return 0;
}

// ---- Game rules and engine switches ----

// The rules are settings saved in the game's rules line, so a change made here is in the game file written at the
// end of the turn and the next turn reads it back. A rule name the game does not have is an error: reporting it as
// changed would hide a misspelt rule.
int32_t TScriptEngine::ChgGameRules(const TScriptParams& params) {
  // Here the pairs start at params[0], so the count must be even, unlike in the tax actions. An
  // empty list passes, changes nothing and returns 0.
  if (params.size() % 2 != 0) {
    ReportLine({"=> ChangeGameRules, Specify a game rule (as a string, e.g Cohesion) and then a numeric data (use 1 "
                "for True and 0 for False)."});
    ReportLine({"=> Valid Identifiers are Morale, ResearchMode, EconomyMode, DiplimacyMode, CommerceMode, "
                "PoliticalMode, SupplyDecay."});
    return 1;
  }
  // Unknown names are counted rather than ending the action, so the valid pairs of the same line
  // still take effect. With one bad name among three pairs, two rules change and the result is 1.
  int32_t errors = 0;
  for (size_t i = 0; i + 1 < params.size(); i += 2) {
    // Trimming and upper-casing make " Morale" match the table's "MORALE". The log lines below
    // show the name in this form.
    const std::string rule = UpperCase(Trim(params[i]));
    const std::string valueText = Trim(params[i + 1]);
    const int32_t value = RulesNumber(valueText);
    const ScriptGameRule* known = FindScriptGameRule(rule);
    if (!known) {
      ReportLine({"=> ChangeGameRules, Unknown game rule:", rule});
      ++errors;
      continue;
    }
    // A flag becomes true only for the value 1, so 2 or -1 switches it off. A number rule takes
    // the value as it is, without a range check.
    if (known->flag) *known->flag = value == 1;
    if (known->number) *known->number = value;
    ReportLine({"ChangeGameRules", "Rule: ", rule, "has been changed to this value:", valueText});
  }
  return errors;
}

int32_t TScriptEngine::MsgNeedRegion(const TScriptParams& params) {
  if (params.size() != 1) {
    ReportLine({"=> MsgNeedRegion: Syntax is MsgNeedRegion = [1 or 0]"});
    return 1;
  }
  // Only the exact text "1" switches it on. Anything else, " 1" and "true" included, switches it
  // off and is not an error.
  MsgNeedsRegion = params[0] == "1";
  ReportLine({"MsgNeedRegion set to ", MsgNeedsRegion ? "True" : "False"});
  return 0;
}

// The checks do not stop at the first failure, so one call can report several mistakes and return
// their number. With no parameter and no faction selected it returns 2.
int32_t TScriptEngine::SubUnitCount(const TScriptParams& params) {
  int32_t errors = 0;
  if (params.size() != 1) {
    ReportLine({"=> SubUnitCount command, syntax is: SubUnitCount = <esvIntVar>"});
    ++errors;
  }
  if (!SelFaction) {
    ReportLine({"=> SubUnitCount: No faction selected"});
    ++errors;
  }
  // The empty test comes first because params[0] does not exist in an empty list. That case has
  // already been counted above.
  if (!params.empty() && !IsIntVar(params[0])) {
    ReportLine({"=> SubUnitCount: Parameter not recognized as an exposed var", params[0]});
    ++errors;
  }
  // Past this line there is exactly one parameter, it names an integer variable and a faction is
  // selected. The code below relies on all three.
  if (errors > 0) return errors;
  // The number is that of the sub-units now selected, not of all that the faction owns. With none
  // selected, 0 is stored.
  const int32_t count = static_cast<int32_t>(SelSubUnits.size());
  SetIntVar(params[0], count);
  ReportLine({"SubUnitsCount:", SelFaction->GetFactionName(), "possess: ", RulesNumberText(count),
              " SU, value stored in", params[0]});
  return 0;
}

int32_t TScriptEngine::CreateCrisis(const TScriptParams& /*params*/) { return 0; }

}  // namespace tolk
