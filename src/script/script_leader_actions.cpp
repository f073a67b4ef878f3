// Script actions on a faction's people and institutions: a leader unit's activity, an AI agent bound to a leader,
// the leaders pool and provisional leaders, rulers, elections, mobilisation, research and the game's map hazards.
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ai/ai_agents.h"
#include "core/fields.h"
#include "core/file_parser.h"
#include "core/int_lists.h"
#include "core/keyed_lists.h"
#include "core/strings.h"
#include "definitions/active_map_hazards.h"
#include "definitions/ai_agents.h"
#include "definitions/map_hazards.h"
#include "definitions/rulers.h"
#include "diplomacy/research_defs.h"
#include "diplomacy/ruler_list.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "game/game_sim.h"
#include "map/areas.h"
#include "script/script_engine.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Turns the pieces of one script line into a change on a faction, a leader's unit or the game's
// hazard list. The handlers check the number and form of their parameters first, then the
// selection and the definition tables, and change game data only after those checks, so a refused
// line leaves it as it was. Most work on SelFaction, which has to be selected before the line
// runs; the leader activity goes through SelSubUnit and the hazards through Owner. The int32_t
// they give back is the number of errors counted, with warnings left at 0, and ReportLine tells
// the script's reader what happened. Paired commands share one body that a bool steers.
constexpr size_t MaxAgentRegions = 127;
// The same priority goes to every agent added by AIAddLeaderAgent, as the script line has no
// parameter for it.
constexpr int32_t AgentPriority = 500;

std::string LeaderText(int32_t value) { return std::to_string(value); }

// The whole text is an integer (blanks around it allowed).
bool WholeInteger(const std::string& text, int32_t& value) { return StrToIntChecked(text, value, INT32_MIN); }

// Serves report texts only: a missing table, a UID out of range or an empty slot gives an empty
// name instead of an error.
std::string UnitDefNameOf(int32_t uid) {
  return UnitDefs && uid >= 0 && uid < UnitDefs->Count() && UnitDefs->Get(uid) ? UnitDefs->Get(uid)->Name : "";
}

}  // namespace

// The unit changed is the one that holds the selected sub-unit, not SelUnit as it stood before the
// line.
int32_t TScriptEngine::SetLeaderActivity(const TScriptParams& params) {
  if (params.size() != 1) {
    ReportLine({"=> SetLeaderActivity: Syntax is SetLeaderActivity = [1 or 0 or REROLL]"});
    return 1;
  }
  // A missing SelUnit only warns and the line goes on, since the unit is found through the
  // sub-unit. Without a sub-unit the line stops with 0.
  if (!SelUnit) ReportLine({"[Warning] SetLeaderActivity: No Selected unit"});
  if (!SelSubUnit) {
    ReportLine({"[Warning] SetLeaderActivity: No Selected unit"});
    return 0;
  }
  TUnit* unit = SelSubUnit->GetUnit();
  if (!unit) return 0;
  // The selection follows the unit that is changed, so later script lines act on the same unit and
  // group. SelGroup may become null here for a unit without a group, while SelFaction keeps its
  // old value unless the group has a faction.
  SelUnit = unit;
  SelGroup = unit->GetParentGroup();
  if (SelGroup && SelGroup->GetFaction()) SelFaction = SelGroup->GetFaction();
  // The compare is exact, capitals included. Text other than REROLL goes to the number branch and
  // is stored as the activation.
  if (params[0] == "REROLL")
    unit->RollActivation(true);
  else
    unit->Activated = StrToIntSafe(params[0], true, 0);
  return 0;
}

// ---- AI agents ----

int32_t TScriptEngine::AIAddLeaderAgent(const TScriptParams& params) {
  if (params.size() < 3) {
    ReportLine({"=> AI.AddLeaderAgent: Syntax is AI.AddLeaderAgent = <AgentUID>; <LeaderUID>; <Regions UID1 UID2 "
                "UID3 ...>"});
    return 1;
  }
  // The leader is searched in the selected faction, so the line means nothing without one.
  if (!SelFaction) {
    ReportLine({"=> AI.AddLeaderAgent: No Defined faction."});
    return 1;
  }
  // The regions are found by their keyword and not by their place, unlike the agent and leader
  // UIDs, which must be the first two parameters.
  const std::string regionsPiece = FindParam("REGIONS", params);
  if (regionsPiece.empty()) {
    ReportLine({"=> AI.AddLeaderAgent: Regions list is mandatory"});
    return 1;
  }
  std::vector<std::string> words;
  // Cuts the piece at blanks, runs of blanks counting as one, so no empty word is stored.
  for (size_t at = 0; at < regionsPiece.size();) {
    while (at < regionsPiece.size() && regionsPiece[at] == ' ') ++at;
    // Blanks at the end of the piece bring the position to its end; without this stop an empty
    // last word would be added.
    if (at >= regionsPiece.size()) break;
    // The last word has no blank after it, so find gives npos and the minimum brings the end back
    // to the size of the piece.
    const size_t end = std::min(regionsPiece.find(' ', at), regionsPiece.size());
    words.push_back(regionsPiece.substr(at, end - at));
    at = end;
  }
  // The first word is the keyword itself: "REGIONS 12 15" leaves the words 12 and 15. It must go
  // before the count is checked, or the limit would be one region lower.
  if (!words.empty()) words.erase(words.begin());
  if (words.size() > MaxAgentRegions) {
    ReportLine({"=> AI.AddLeaderAgent: Too many regions listed, max is", LeaderText(MaxAgentRegions)});
    return 1;
  }
  TIntList regions;
  for (std::string& word : words) {
    // Aliases have to be replaced before the word is read as a number. A word of one character is
    // left as it is.
    if (word.size() > 1) TFileParser::ReplaceAliases(word, TFileParser::AliasMarker);
    regions.Add(StrToIntSafe(word, true, 0));
  }
  const int32_t agentUID = StrToIntSafe(params[0], true, 0);
  // Without a definition table the last agent is -1, so UID 0 and above fail the first check and
  // negative ones fail the second. That is why Owner and AIAgentDefs can be used unchecked further
  // down.
  const int32_t lastAgent = Owner && Owner->AIAgentDefs ? Owner->AIAgentDefs->Count() - 1 : -1;
  if (agentUID > lastAgent) {
    ReportLine({"=> AI.AddLeaderAgent: Agent UID is too high, value", LeaderText(agentUID), "Max Value",
                LeaderText(lastAgent)});
    return 1;
  }
  // A negative UID names no agent definition; taking it would make an agent nothing can describe.
  if (agentUID < 0) {
    ReportLine({"=> AI.AddLeaderAgent: Agent UID is too low, value", LeaderText(agentUID)});
    return 1;
  }
  const int32_t leaderUID = StrToIntSafe(params[1], true, 0);
  // Zero is refused only while sysErroneousZero is set; otherwise it is taken as the model with
  // index 0.
  if (leaderUID < 0 || (leaderUID == 0 && sysErroneousZero)) {
    ReportLine({"=> AI.AddLeaderAgent: Leader UID is too low, value", LeaderText(leaderUID)});
    return 1;
  }
  // A UID past the end of the models gives no model, which ends in the warning below with an empty
  // name and not in an error.
  const TModel* model = Models && leaderUID < Models->Count() ? Models->Get(leaderUID) : nullptr;
  const std::string leaderName = model ? model->Name : std::string();
  // The search goes by the model's name, so the sub-unit found need not be of the model given: as
  // the warning says, higher ranks count too. From here on the leader's own UID is used, not
  // leaderUID.
  TSubUnit* leader = model ? SelFaction->GetSubUnitByName(leaderName, true) : nullptr;
  if (!leader) {
    ReportLine({"[WARNING] AI.AddLeaderAgent: Leader not found, name searched", leaderName, "of Def UID",
                LeaderText(leaderUID), "higher ranks would have been found too"});
    return 0;
  }
  // When the agent is not added the line ends with 0 and without the success report.
  if (!AddLeaderAgent(*SelFaction, leader->UID, agentUID, AgentPriority, regions)) return 0;
  const TAIAgentDef* def = Owner->AIAgentDefs->Get(agentUID);
  ReportLine({"AI.AddLeaderAgent", "Added successfully Agent", LeaderText(agentUID), def ? def->Name : "",
              "on leader", LeaderText(leader->UID), leader->GetName(), "with", LeaderText(regions.Count()),
              "regions in objectives list."});
  return 0;
}

// ---- Leaders pool and provisional leaders ----

// The leaders pool (rank key to slots) and the provisional leaders (unit definition UIDs) are the faction's
// mortality lists, which the leader careers step reads.
int32_t TScriptEngine::ChangeLeadersPool(const TScriptParams& params) {
  // Errors are added up instead of stopping at the first, so one run shows them together: three
  // parameters with no faction selected report two lines and return 2.
  int32_t errors = 0;
  if (params.empty()) {
    ReportLine({"=> Syntax is ChangeLeadersPool = [;<LeaderRankAlias|Variation>] .."});
    ++errors;
  }
  if (params.size() % 2 != 0) {
    ReportLine({"=> ChangeLeadersPool, Specify a list of paired values: LeaderRankAlias|Variation"});
    ++errors;
  }
  if (!SelFaction) {
    ReportLine({"=> ChangeLeadersPool, No faction selected"});
    ++errors;
  }
  if (errors > 0) return errors;
  // Walks the parameters two at a time, rank then variation: "3;2;4;1" handles rank 3 with 2, then
  // rank 4 with 1. A rank named twice is handled twice, in order.
  for (size_t i = 0; i + 1 < params.size(); i += 2) {
    const int32_t rank = StrToIntSafe(params[i], true, 0);
    SelFaction->MortalityList.SetValue(rank, StrToIntSafe(params[i + 1], true, 0), true, true);
    // The pool is read again after the change, so the report shows what it now holds for the rank
    // and not the variation given in the script. The 0 is the starting value for the read.
    int32_t value = 0;
    SelFaction->MortalityList.TryGetValue(rank, value, 0);
    ReportLine({"Number allowed for rank", LeaderText(rank), ":", LeaderText(value)});
  }
  return 0;
}

namespace {

// Common body of AddProvLeaders and RemProvLeaders; add chooses both the list operation and the
// keyword in the reports, so the two commands keep the same checks.
int32_t ChangeProvLeaders(TScriptEngine& engine, const TScriptParams& params, bool add) {
  const std::string keyword = add ? "AddProvLeaders" : "RemProvLeaders";
  int32_t errors = 0;
  if (params.empty()) {
    engine.ReportLine({"=> " + keyword + ": Syntax is " + keyword + " = [LdrUID1;LdrUID2;..]"});
    ++errors;
  }
  if (!engine.SelFaction) {
    engine.ReportLine({"=> " + keyword + " command, no faction selected"});
    ++errors;
  }
  if (errors > 0) return errors;
  // Must stay a reference: the edits go straight into the faction's own list, and a copy would
  // lose them.
  TIntList& list = engine.SelFaction->MortalityRegions;
  for (const std::string& piece : params) {
    const int32_t uid = StrToIntSafe(piece, true, 0);
    if (add)
      list.Add(uid);
    else
      list.RemoveValue(uid);
    engine.ReportLine({keyword, engine.SelFaction->GetFactionName(), "Leader", LeaderText(uid), UnitDefNameOf(uid),
                       add ? "added." : "removed."});
  }
  return 0;
}

}  // namespace

int32_t TScriptEngine::AddProvLeaders(const TScriptParams& params) { return ChangeProvLeaders(*this, params, true); }
int32_t TScriptEngine::RemProvLeaders(const TScriptParams& params) { return ChangeProvLeaders(*this, params, false); }

// ---- Rulers and elections ----

int32_t TScriptEngine::AddRulerToFac(const TScriptParams& params) {
  if (params.size() < 2 || params.size() > 3) {
    ReportLine({"=> AddRulerToFac: Wrong number of parameters. Syntax: AddRulerToFac = <RulerUID>;<Position> "
                "[;NoReplace]"});
    return 1;
  }
  if (!SelFaction) {
    ReportLine({"=> AddRulerToFac: No faction selected"});
    return 1;
  }
  // Both numbers must be whole integers, so an alias that was not replaced stops the line instead
  // of being taken as some default UID.
  int32_t rulerUID = 0, position = 0;
  if (!WholeInteger(params[0], rulerUID)) {
    ReportLine({"=> AddRulerToFac: Ruler UID is no integer (check alias). Ruler UID:", params[0]});
    return 1;
  }
  if (!WholeInteger(params[1], position)) {
    ReportLine({"=> AddRulerToFac: Ruler Position is no integer (check alias). Ruler UID:", params[1]});
    return 1;
  }
  // Blanks and case do not matter here. Any other third parameter is accepted and means the same
  // as none: a taken position is replaced.
  const bool noReplace = params.size() == 3 && LowerCase(Trim(params[2])) == "noreplace";
  if (!Owner || !Owner->RulerDefs || !Owner->RulerDefs->Exists(rulerUID)) {
    ReportLine({"=> AddRulerToFac: Ruler UID was not found in Ruler DB. Ruler UID:", LeaderText(rulerUID)});
    return 1;
  }
  // The list is made on first need, after the checks, so a refused line does not leave an empty
  // list on the faction. It has to exist before the position is looked up.
  if (!SelFaction->Rulers) SelFaction->Rulers = std::make_unique<TRulerList>(SelFaction);
  if (SelFaction->Rulers->GetByPosition(position)) {
    // A taken position under NoReplace is a normal outcome, so it returns 0 and leaves the present
    // ruler in place.
    if (noReplace) {
      ReportLine({"AddRulerToFac: Ruler Position already taken and parameter 'NoReplace' set: Nothing will be done."});
      return 0;
    }
    ReportLine({"AddRulerToFac: Ruler Position already taken: Will be replaced."});
  }
  // PlaceRuler may give no item, in which case the report falls back on the UID from the script.
  const TRulerItem* item = SelFaction->Rulers->PlaceRuler(rulerUID, position, true, true);
  ReportLine({"AddRulerToFac: New Ruler added to Faction. Ruler UID:", LeaderText(item ? item->UID : rulerUID),
              "Faction:", SelFaction->GetFactionTag()});
  return 0;
}

int32_t TScriptEngine::SetRulerItemActiveState(const TScriptParams& params) {
  // Only the first two parameters are read; further ones are ignored.
  if (params.size() < 2) {
    ReportLine({"=> SetRulerItemActiveState: Wrong number of parameters. Syntax: SetRulerItemActiveState = "
                "<RulerUID>;<ActiveState>"});
    return 1;
  }
  if (!SelFaction) {
    ReportLine({"=> SetRulerItemActiveState: No faction selected"});
    return 1;
  }
  int32_t rulerUID = 0, state = 0;
  if (!WholeInteger(params[0], rulerUID)) {
    ReportLine({"=> SetRulerItemActiveState: Ruler UID is no integer (check alias). Ruler UID:", params[0]});
    return 1;
  }
  if (!WholeInteger(params[1], state)) {
    ReportLine({"=> SetRulerItemActiveState: Ruler ActiveState is no integer (0 or 1). ActiveState entered:",
                params[1]});
    return 1;
  }
  // Being an integer is not enough: 2 or -1 passes WholeInteger and is stopped here.
  if (state != 0 && state != 1) {
    ReportLine({"=> SetRulerItemActiveState: Ruler ActiveState is not valid, should be 0 or 1. ActiveState entered:",
                params[1]});
    return 1;
  }
  // Also guards the lookup below, which uses Owner and RulerDefs without another check.
  if (!Owner || !Owner->RulerDefs || !Owner->RulerDefs->Exists(rulerUID)) {
    ReportLine({"=> SetRulerItemActiveState: Ruler UID was not found in Ruler DB. Ruler UID:", LeaderText(rulerUID)});
    return 1;
  }
  const TRulerDef* def = Owner->RulerDefs->Get(rulerUID);
  ReportLine({"SetRulerItemActiveState: Adding new ActiveState to Ruler. RulerItem:", def ? def->Name : "",
              "Faction:", SelFaction->GetFactionName()});
  SelFaction->SetRulerActiveState(rulerUID, state);
  return 0;
}

// A wrong parameter count or a missing faction counts as an error, while a bad position or period
// is reported but returns 0; in both cases no election is set.
int32_t TScriptEngine::SetNextElection(const TScriptParams& params) {
  int32_t errors = 0;
  if (params.size() != 2) {
    ReportLine({"=> SetNextElection: Syntax is SetNextElection = <Position>;<Period>"});
    ++errors;
  }
  if (!SelFaction) {
    ReportLine({"=> SetNextElection: No faction selected"});
    ++errors;
  }
  // Must stay before the parameters are indexed, since their number is only known to be two from
  // here on.
  if (errors > 0) return errors;
  // The -1 passed for both numbers lies outside what the two checks below accept, so it can never
  // reach the faction as a position or period.
  const int32_t position = StrToIntSafe(params[0], true, -1);
  const int32_t period = StrToIntSafe(params[1], true, -1);
  if (position != 0 && position != 1) {
    ReportLine({"=> SetNextElection: Invalid Position"});
    return 0;
  }
  // A period of 1 is the shortest accepted; 0 is refused along with negative numbers.
  if (period < 1) {
    ReportLine({"=> SetNextElection: The Period must be an integer value higher than zero"});
    return 0;
  }
  SelFaction->SetNextElection(position, period);
  ReportLine({"SetNextElection: ", SelFaction->GetFactionName(), "new election for position", params[0], "after",
              params[1], "turns"});
  return 0;
}

// ---- Mobilisation ----

namespace {

// Common body of Mobilize and Demobilize, with raise choosing the faction's method and the
// wording. The percentage is handed on as a positive amount in both directions, the direction
// lying in the method called.
int32_t MobilizeFaction(TScriptEngine& engine, const TScriptParams& params, bool raise) {
  const std::string keyword = raise ? "Mobilize" : "Demobilize";
  int32_t errors = 0;
  if (params.empty() || params.size() > 2) {
    engine.ReportLine({"=> " + keyword + " command: Syntax is: " + keyword + " = <" + keyword +
                       "Perc> [;<Attributes Needed>]"});
    ++errors;
  }
  if (!engine.SelFaction) {
    engine.ReportLine({"=> " + keyword + " command: No faction in selection"});
    ++errors;
  }
  if (errors > 0) return errors;
  const int32_t percentage = StrToIntSafe(params[0], true, 0);
  // Left out, the attributes are an empty text, which the report shows as None.
  const std::string attributes = params.size() == 2 ? params[1] : std::string();
  if (raise)
    engine.SelFaction->Mobilize(percentage, attributes);
  else
    engine.SelFaction->Demobilize(percentage, attributes);
  engine.ReportLine({keyword, raise ? "Triggering mobilization for" : "Triggering demobilization for",
                     engine.SelFaction->GetFactionName(), "%", params[0], "Attributes used:",
                     attributes.empty() ? "None" : attributes});
  return 0;
}

}  // namespace

int32_t TScriptEngine::Mobilize(const TScriptParams& params) { return MobilizeFaction(*this, params, true); }
int32_t TScriptEngine::Demobilize(const TScriptParams& params) { return MobilizeFaction(*this, params, false); }

// ---- Research ----

// A mastered item's script runs in a short-lived engine of its own, so this script's selection and report go on
// untouched after the line.
int32_t TScriptEngine::MakeTechKnown(const TScriptParams& params) {
  // Written before the checks, so a refused line leaves this trace too, followed by its error.
  ReportLine({"MakeTechKnown: Begin"});
  if (params.size() < 2 || params.size() > 4) {
    ReportLine({"=> MakeTechKnown: Wrong number of parameters. Syntax: MakeTechKnown = <RIUID>; "
                "<Change/Ignore/Replace> [;DiscoveryPerc] [;RunScript]"});
    return 1;
  }
  if (!SelFaction) {
    ReportLine({"=> MakeTechKnown: No faction selected"});
    return 1;
  }
  int32_t researchUID = 0;
  if (!WholeInteger(params[0], researchUID)) {
    ReportLine({"=> MakeTechKnown: Research Item UID is no integer. Check if correct alias used. RIUID:", params[0]});
    return 1;
  }
  if (!Owner || !Owner->ResearchDefs || !Owner->ResearchDefs->GetByUID(researchUID)) {
    ReportLine({"=> MakeTechKnown: Research Item UID was not found in database. Check if correct alias used. RIUID:",
                params[0]});
    return 1;
  }
  // Trimmed and lowered once, so " Change " in the script matches, and the later compare with
  // "change" can be exact.
  const std::string mode = LowerCase(Trim(params[1]));
  if (mode != "change" && mode != "replace" && mode != "ignore") {
    ReportLine({"=> MakeTechKnown: Incorrect parameter (2). Must be \"Ignore\", \"Change\" or \"Replace\". "
                "Parameter:",
                mode});
    return 1;
  }
  bool runScript = false;
  int32_t percentage = -1;  // the definition's own discovery percentage
  // With three parameters the last may be either option. "12;Change;RunScript" runs the script and
  // leaves the percentage at -1, while "12;Change;40" sets 40 and runs no script. The keyword is
  // tried first, as it would fail as an integer.
  if (params.size() == 3) {
    if (SameText(Trim(params[2]), "RunScript")) {
      runScript = true;
    } else if (!WholeInteger(params[2], percentage)) {
      ReportLine({"=> MakeTechKnown: Incorrect Parameter (3). Not a valid DiscoveryPerc (no integer) nor "
                  "\"RunScript\". Parameter:",
                  params[2]});
      return 1;
    }
  }
  // With four parameters the order is fixed, percentage then RunScript, and another word in the
  // last place is an error.
  if (params.size() == 4) {
    if (!WholeInteger(params[2], percentage)) {
      ReportLine({"=> MakeTechKnown: Discovery Percentage is no integer. Check if correct alias used. DiscoveryPerc:",
                  params[2]});
      return 1;
    }
    if (!SameText(Trim(params[3]), "RunScript")) {
      ReportLine({"=> MakeTechKnown: Invalid optional parameter (4). Must be \"RunScript\". Parameter:", params[3]});
      return 1;
    }
    runScript = true;
  }
  SelFaction->GrantResearch(researchUID, mode == "change", percentage, runScript ? 1 : 0);
  return 0;
}

// ---- Map hazards ----

// A hazard bound to an area or a type the tables do not hold would be saved with the game and fail at every turn:
// both are checked before the entry is made.
int32_t TScriptEngine::AddMapAlea(const TScriptParams& params) {
  if (params.size() != 3) {
    ReportLine({"=> Syntax needs 3 parameters: AddMapAlea = <AreaUID_or_neg_number>; <Type of Alea>; <Already "
                "Active>"});
    return 1;
  }
  // A negative area is allowed and skips the area check. With 5 areas, UIDs 0 to 4 pass, 5 is
  // refused and -1 passes; with no areas loaded only negative ones pass.
  const int32_t areaUID = StrToIntSafe(params[0], true, 0);
  const int32_t typeUID = StrToIntSafe(params[1], true, 0);
  if (areaUID >= 0 && (!Areas || areaUID >= Areas->Count())) {
    ReportLine({"=> AddMapAlea, Unknown Area, UID:", LeaderText(areaUID)});
    return 1;
  }
  if (!Owner || !Owner->MapAleaDefs || typeUID < 0 || typeUID >= Owner->MapAleaDefs->Count()) {
    ReportLine({"=> AddMapAlea, Unknown Type of Alea, UID:", LeaderText(typeUID)});
    return 1;
  }
  // A plain pointer for use within this call; Owner keeps the list. With no list there is nowhere
  // to add to, and the line ends with 0 and no report.
  TMapAleas* hazards = Owner->ActiveMapAleas.get();
  if (!hazards) return 0;
  // An entry is known by area and type together, so one area can hold several types, but the same
  // pair is not added twice.
  if (hazards->Exists(areaUID, typeUID)) {
    ReportLine({"[WARNING] Can't AddMapAlea", "AreaUID/Type of Alea", LeaderText(areaUID), LeaderText(typeUID),
                "as an identical entry already exists."});
    return 0;
  }
  // The definition comes before the area here, the reverse of the order in the script line; both
  // are int32_t, so a swap would compile. The entry gets a pointer to its list, and the list takes
  // ownership of it. Only the exact text 1 makes it active from the start.
  hazards->Add(std::make_unique<TMapAlea>(hazards, typeUID, areaUID, params[2] == "1"));
  ReportLine({"AddMapAlea", "Added an entry, AreaUID/DefUID", LeaderText(areaUID), LeaderText(typeUID)});
  return 0;
}

// Applies the same area and type checks as AddMapAlea, so a pair that one accepts the other
// accepts too while the tables stay the same.
int32_t TScriptEngine::RemMapAlea(const TScriptParams& params) {
  if (params.size() != 2) {
    ReportLine({"=> Syntax needs 2 parameters: RemMapAlea =", "<MapArea>; <Type of Alea>"});
    return 1;
  }
  const int32_t areaUID = StrToIntSafe(params[0], true, 0);
  const int32_t typeUID = StrToIntSafe(params[1], true, 0);
  if (areaUID >= 0 && (!Areas || areaUID >= Areas->Count())) {
    ReportLine({"=> RemMapAlea, Unknown Area, UID:", LeaderText(areaUID)});
    return 1;
  }
  if (!Owner || !Owner->MapAleaDefs || typeUID < 0 || typeUID >= Owner->MapAleaDefs->Count()) {
    ReportLine({"=> RemMapAlea, Unknown Type of Alea, UID:", LeaderText(typeUID)});
    return 1;
  }
  TMapAleas* hazards = Owner->ActiveMapAleas.get();
  // A missing list and a missing entry end in the same warning and return 0, so a script can try
  // to remove a hazard without knowing whether it is there.
  if (hazards && hazards->Remove(areaUID, typeUID)) {
    ReportLine({"RemMapAlea", "Removed entry, AreaUID/TypeUID", LeaderText(areaUID), LeaderText(typeUID)});
  } else {
    ReportLine({"[WARNING] Can't RemMapAlea", "AreaUID/TypeUID", LeaderText(areaUID), LeaderText(typeUID),
                "as no identical entry already exists."});
  }
  return 0;
}

}  // namespace tolk
