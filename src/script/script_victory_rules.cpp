// Script actions that set a faction's victory rules and end messages and the game's scenario texts. They are
// plain setters: the victory check and the scenario screens read what they store.
#include <cstdint>
#include <string>
#include <vector>

#include "core/fields.h"
#include "factions/faction.h"
#include "game/game_sim.h"
#include "script/script_engine.h"

namespace tolk {

namespace {

// Puts a bar after each piece, the last one included, so the pieces A and B become "A|B|" and an
// empty list becomes an empty text. An empty piece still gets its bar, which keeps the pieces
// after it in their places.
std::string JoinWithBars(const TScriptParams& params) {
  std::string text;
  for (const std::string& piece : params) text += piece + "|";
  return text;
}

// One conversion for the numeric pieces of the faction setters, so that they all read text with
// the same arguments.
int32_t Number(const std::string& piece) { return StrToIntSafe(piece, true, 0); }

}  // namespace

// The checks every faction setter makes, all of them before anything is set:
// a selected faction, then the number of pieces. The errors found.
int32_t TScriptEngine::CheckFactionSetter(const std::string& noFactionText, bool countOk,
                                          const std::string& countText) {
  // The two checks don't depend on each other: a line with no faction selected and a wrong piece
  // count reports both texts and gives 2. The callers take any result but 0 as "set nothing" and
  // return it as their own error count.
  int32_t errors = 0;
  if (!SelFaction) {
    ReportLine({noFactionText});
    ++errors;
  }
  if (!countOk) {
    ReportLine({countText});
    ++errors;
  }
  return errors;
}

int32_t TScriptEngine::SetWinLevel(const TScriptParams& params) {
  const int32_t errors = CheckFactionSetter("=> SetWinLevel: No faction selected", params.size() == 1,
                                            "=> SetWinLevel: You need to specify the number of Strat regions required to win");
  // Past this line SelFaction is known to be set and params to hold exactly one piece, so the code
  // below uses both without asking again. Each faction setter relies on the same guard, and moving
  // a read of params or SelFaction above it would lose that protection.
  if (errors) return errors;
  SelFaction->VictoryLevel = Number(params[0]);
  // The report shows the stored field, not the piece given, so it tells what the text was turned
  // into.
  ReportLine({"SetWinLevel:", SelFaction->GetFactionName(), "Level set to:", std::to_string(SelFaction->VictoryLevel)});
  return 0;
}

// Unlike its neighbours this one is relative: the piece is added to the present count. With 30
// held and a piece of 5 the faction gets 35, and running the line again gives 40.
int32_t TScriptEngine::ChangeVPCount(const TScriptParams& params) {
  const int32_t errors = CheckFactionSetter("=> ChangeVPCount: No faction selected", params.size() == 1,
                                            "=> ChangeVPCount: You need to specify a number of VP");
  if (errors) return errors;
  SelFaction->SetVP(SelFaction->GetVP() + Number(params[0]));
  // Asks the faction again instead of repeating the sum, so the line shows the count that SetVP
  // left.
  ReportLine({"ChangeVPCount:", SelFaction->GetFactionName(), "new value: ", std::to_string(SelFaction->GetVP())});
  return 0;
}

int32_t TScriptEngine::RulSuddenDeath(const TScriptParams& params) {
  const int32_t errors =
      CheckFactionSetter("=> RulSuddenDeath: No faction selected", params.size() == 1,
                         "=> RulSuddenDeath: You need to specify if the rule is activated or not with 1 or 0");
  if (errors) return errors;
  // Goes through the number conversion, where the game switches further down compare the piece
  // with the text "1".
  SelFaction->SuddenDeath = Number(params[0]);
  ReportLine({"RulSuddenDeath:", SelFaction->GetFactionName(), " set to:", std::to_string(SelFaction->SuddenDeath)});
  return 0;
}

// Its report and error lines carry the name SetPettyWar, which is the word to search for in the
// output.
int32_t TScriptEngine::RulPettyWar(const TScriptParams& params) {
  const int32_t errors =
      CheckFactionSetter("=> SetPettyWar: No faction selected", params.size() == 1,
                         "=> SetPettyWar: You need to specify if the rule is activated or not with 1 or 0");
  if (errors) return errors;
  SelFaction->PettyWar = Number(params[0]);
  ReportLine({"SetPettyWar:", SelFaction->GetFactionName(), " set to:", std::to_string(SelFaction->PettyWar)});
  return 0;
}

int32_t TScriptEngine::SetFacPassive(const TScriptParams& params) {
  const int32_t errors = CheckFactionSetter(
      "=> SetFacPassive: No faction selected", params.size() == 1,
      "=> SetFacPassive: You need to specify if the faction is passive (1) or not (0), 0 being the default");
  if (errors) return errors;
  SelFaction->Passive = Number(params[0]);
  ReportLine({"SetFacPassive:", SelFaction->GetFactionName(), " set to:", std::to_string(SelFaction->Passive)});
  return 0;
}

int32_t TScriptEngine::SetFacUnselect(const TScriptParams& params) {
  const int32_t errors = CheckFactionSetter("=> SetFacUnselect: No faction selected", params.size() == 1,
                                            "=> SetFacUnselect: You need to specify if the faction is not selectable "
                                            "(1) or can be selected (0), 0 being the default");
  if (errors) return errors;
  // The sense is negative: 1 takes the faction out of the choice and 0 leaves it in.
  SelFaction->Unselectable = Number(params[0]);
  ReportLine({"SetFacUnselect:", SelFaction->GetFactionName(), " set to:", std::to_string(SelFaction->Unselectable)});
  return 0;
}

int32_t TScriptEngine::Objectives(const TScriptParams& params) {
  // Only an odd count is refused. An empty list passes, since 0 is even, and so serves to remove
  // the objectives without giving new ones.
  const int32_t errors =
      CheckFactionSetter("=> SetObjectives: No faction selected", params.size() % 2 == 0,
                         "=> SetObjectives, Specify a list of paired values: region UID (or alias) | objective value");
  if (errors) return errors;
  // The new list replaces the old one instead of adding to it. Clearing comes after the checks, so
  // a refused line leaves the earlier objectives in place.
  SelFaction->ClearObjectives();
  // Walks the pieces two at a time: 12, 3, 40, 5 sets region 12 to 3 and region 40 to 5.
  for (size_t i = 0; i + 1 < params.size(); i += 2) SelFaction->SetObjective(Number(params[i]), Number(params[i + 1]));
  // The number comes from the faction, so it counts the objectives it now holds and not the pairs
  // in the line.
  ReportLine({"SetObjectives:", SelFaction->GetFactionName(), std::to_string(SelFaction->GetObjectivesCount()),
              "Objectives defined"});
  return 0;
}

int32_t TScriptEngine::ChgObjective(const TScriptParams& params) {
  const int32_t errors = CheckFactionSetter("=> ChgObjective: No faction selected", params.size() == 2,
                                            "=> ChgObjective, Specify a region UID (or alias) and objective value (if "
                                            "0 then it will deletes the objective)");
  if (errors) return errors;
  // Works on a single region and clears nothing first, so the other objectives stay. A value of 0
  // has no branch here; it is passed on, and SetObjective decides what becomes of the entry.
  SelFaction->SetObjective(Number(params[0]), Number(params[1]));
  ReportLine({"ChgObjective:", SelFaction->GetFactionName(), std::to_string(SelFaction->GetObjectivesCount()),
              "Objectives defined"});
  return 0;
}

int32_t TScriptEngine::WinParams(const TScriptParams& params) {
  const int32_t errors =
      CheckFactionSetter("=> SetWinParams: No faction selected", params.size() == 5,
                         "=> WinParams: Need 5 parameters, Syntax is: WinParams Title|DisplayTypeUID|Text|Bitmap|Sound");
  if (errors) return errors;
  // The five pieces are kept as one text with five bars, in the order of the syntax line. None is
  // converted or checked here, not even the display type, so whoever reads the field has to split
  // it again.
  SelFaction->WinParams = JoinWithBars(params);
  ReportLine({"SetWinParams:", SelFaction->GetFactionName(), "WinParams set to:", SelFaction->WinParams});
  return 0;
}

int32_t TScriptEngine::WinParamsVP(const TScriptParams& params) {
  const int32_t errors = CheckFactionSetter(
      "=> SetWinParamsVP: No faction selected", params.size() == 5,
      "=> SetWinParamsVP: Need 5 parameters, Syntax is: WinParamsVP Title|DisplayTypeUID|Text|Bitmap|Sound");
  if (errors) return errors;
  // A field of its own, in the same five-piece form: setting it leaves WinParams as it was, and
  // the reverse.
  SelFaction->WinParamsVP = JoinWithBars(params);
  ReportLine({"SetWinParamsVP:", SelFaction->GetFactionName(), "SetWinParamsVP set to:", SelFaction->WinParamsVP});
  return 0;
}

int32_t TScriptEngine::LoseParams(const TScriptParams& params) {
  const int32_t errors = CheckFactionSetter(
      "=> LoseParams: No faction selected", params.size() == 5,
      "=> LoseParams: Need 5 parameters, Syntax is: LoseParams Title|DisplayTypeUID|Text|Bitmap|Sound");
  if (errors) return errors;
  SelFaction->LoseParams = JoinWithBars(params);
  ReportLine({"SetLoseParams:", SelFaction->GetFactionName(), "LoseParams set to:", SelFaction->LoseParams});
  return 0;
}

int32_t TScriptEngine::LoseParamsVP(const TScriptParams& params) {
  const int32_t errors = CheckFactionSetter(
      "=> LoseParamsVP: No faction selected", params.size() == 5,
      "=> LoseParamsVP: Need 5 parameters, Syntax is: LoseParamsVP Title|DisplayTypeUID|Text|Bitmap|Sound");
  if (errors) return errors;
  SelFaction->LoseParamsVP = JoinWithBars(params);
  ReportLine({"SetLoseParamsVP:", SelFaction->GetFactionName(), "LoseParamsVP set to:", SelFaction->LoseParamsVP});
  return 0;
}

int32_t TScriptEngine::ScenVictoryCond(const TScriptParams& params) {
  const int32_t errors =
      CheckFactionSetter("=> ScenVicCondition: No faction selected", params.size() == 1,
                         "=> ScenVicCondition: Need to give the text describing the victory conditions.");
  if (errors) return errors;
  // Stored as given, without a closing bar, and on the selected faction, whereas the scenario
  // texts below belong to the game.
  SelFaction->VictoryConditions = params[0];
  ReportLine({"ScenVicCondition:", SelFaction->GetFactionName(), "Textual Victory Conditions set to:", params[0]});
  return 0;
}

// ---- Game setters: no faction needed, only the piece count is checked ----

int32_t TScriptEngine::IsTutorial(const TScriptParams& params) {
  // A null Owner takes the same branch as a wrong count, so this error line can also mean that
  // there is no game to set. The test has to precede the first use of Owner.
  if (params.size() != 1 || !Owner) {
    ReportLine({"=> SetIsTutorial: Need one param"});
    return 1;
  }
  // Only a piece that is exactly "1" switches this on. Any other text, such as "true" or "01",
  // switches it off and is not an error.
  Owner->IsTutorial = params[0] == "1";
  ReportLine({"SetIsTutorial:", "Set to:", Owner->IsTutorial ? "True" : "False"});
  return 0;
}

int32_t TScriptEngine::LoyaltyRule(const TScriptParams& params) {
  if (params.size() != 1 || !Owner) {
    ReportLine({"=> SetLoyaltyRule: Need one param"});
    return 1;
  }
  Owner->LoyaltyRule = params[0] == "1";
  ReportLine({"SetLoyaltyRule:", "Set to:", Owner->LoyaltyRule ? "True" : "False"});
  return 0;
}

// A game text given as exactly one piece; reportName names the keyword in its lines.
int32_t TScriptEngine::SetGameText(const TScriptParams& params, std::string TGameSim::*field,
                                   const std::string& reportName, const std::string& errorText) {
  // The member pointer tells which text of the game to write, so one body serves all the
  // single-text keywords. A text that arrives as two pieces is refused, and the earlier text
  // stays.
  if (params.size() != 1 || !Owner) {
    ReportLine({errorText});
    return 1;
  }
  Owner->*field = params[0];
  ReportLine({reportName + ":", "Set to:", params[0]});
  return 0;
}

// A game list of faction tags, each followed by "|".
int32_t TScriptEngine::SetGameSide(const TScriptParams& params, std::string TGameSim::*field,
                                   const std::string& reportName, const std::string& errorText) {
  // Any number of tags from one up is accepted; an empty list is an error and so cannot be used to
  // empty a side.
  if (params.empty() || !Owner) {
    ReportLine({errorText});
    return 1;
  }
  // Replaces the whole list: the tags AAA and BBB give "AAA|BBB|", whatever the side held before.
  Owner->*field = JoinWithBars(params);
  ReportLine({reportName + ":", "Set to:", Owner->*field});
  return 0;
}

int32_t TScriptEngine::ScenText(const TScriptParams& params) {
  return SetGameText(params, &TGameSim::ScenText, "SetScenText",
                     "=> SetScenText: You need to give the scenario description");
}

int32_t TScriptEngine::Side1(const TScriptParams& params) {
  return SetGameSide(params, &TGameSim::Side1, "SetSide1",
                     "=> SetSide1: You need to give the list of factions tag for side 1");
}

int32_t TScriptEngine::Side2(const TScriptParams& params) {
  return SetGameSide(params, &TGameSim::Side2, "SetSide2",
                     "=> SetSide2: You need to give the list of factions tag for side2");
}

int32_t TScriptEngine::ScenBackGround1(const TScriptParams& params) {
  return SetGameText(params, &TGameSim::ScenBackGround1, "ScenBGround1",
                     "=> ScenBGround1: You need to give the scenario background (part 1)");
}

int32_t TScriptEngine::ScenBackGround2(const TScriptParams& params) {
  return SetGameText(params, &TGameSim::ScenBackGround2, "ScenBGround2",
                     "=> ScenBGround2: You need to give the scenario background (part 2)");
}

// The duration is only a text to show; nothing here reads a number of turns from it.
int32_t TScriptEngine::ScenDuration(const TScriptParams& params) {
  return SetGameText(params, &TGameSim::ScenDuration, "ScenDuration",
                     "=> ScenDuration: You need to give the scenario textual duration ");
}

int32_t TScriptEngine::ScenFavored(const TScriptParams& params) {
  return SetGameText(params, &TGameSim::ScenFavored, "ScenFavored",
                     "=> ScenFavored: You need to give the scenario favored side & hints ");
}

}  // namespace tolk
