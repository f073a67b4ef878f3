// Script actions on the selected faction's regional decisions: how many it may take, the decisions in effect in the
// selected region, and the areas excluded from them.
#include <cstdint>
#include <string>
#include <vector>

#include "core/dates.h"
#include "core/fields.h"
#include "core/strings.h"
#include "definitions/region_decisions.h"
#include "factions/faction.h"
#include "game/game_sim.h"
#include "map/areas.h"
#include "map/region.h"
#include "script/script_engine.h"

namespace tolk {

namespace {

// Each action checks its arguments and selection first, adds up the errors and returns before
// changing anything if there are some. Past that point it acts on SelFaction, and the actions on
// decisions in effect also use SelRegion. A change that the game's rules refuse is reported as a
// warning and still returns 0, so the return value counts script mistakes and not refused changes.
// Decision UIDs are positions in the game's definition table, which the helpers here read for
// bounds and names.
int32_t DecisionNumber(const std::string& piece, int32_t def) { return StrToIntSafe(piece, true, def); }

// A missing game or table counts as zero definitions, so the range checks of the callers then
// refuse every UID.
int32_t DecisionDefCount(const TGameSim* game) {
  return game && game->RgnDecisionDefs ? game->RgnDecisionDefs->Count() : 0;
}

// The definition of the UID; the first one for a UID out of range (nullptr without any).
const TRgnDecisionDef* DecisionDef(const TGameSim* game, int32_t uid) {
  const int32_t count = DecisionDefCount(game);
  if (count == 0) return nullptr;
  return game->RgnDecisionDefs->Get(uid >= 0 && uid < count ? uid : 0);
}

// Gives an empty name without a table. For a UID out of range it gives the first definition's
// name, so a name in a report does not prove that the UID exists.
std::string DecisionName(const TGameSim* game, int32_t uid) {
  const TRgnDecisionDef* def = DecisionDef(game, uid);
  return def ? def->Name : std::string();
}

// AddRgnDecisionExcl and RemRgnDecisionExcl.
int32_t ChangeDecisionExclusion(TScriptEngine& engine, const TScriptParams& params, bool add) {
  const std::string keyword = add ? "AddRgnDecisionExcl" : "RemRgnDecisionExcl";
  if (params.size() != 1) {
    engine.ReportLine({"=> Syntax is " + keyword + " = <AreaUID>"});
    return 1;
  }
  int32_t errors = 0;
  if (!engine.SelFaction) {
    engine.ReportLine({"=> " + keyword + ", No faction selected"});
    ++errors;
  }
  // Both accept every area of the map, area 0 included: an exclusion that can be made can also be lifted.
  const int32_t areaUID = DecisionNumber(params[0], add ? -1 : 0);
  const TArea* area = TScriptEngine::FindArea(areaUID);
  if (!area) {
    engine.ReportLine({"=> " + keyword + ", Invalid Area, UID found", IntToText(areaUID)});
    ++errors;
  }
  // Past this return both SelFaction and area are known to be non-null; the code below uses them
  // unchecked.
  if (errors > 0) return errors;
  TIntList& excluded = engine.SelFaction->DecisionExclAreas;
  const int32_t index = excluded.IndexOf(areaUID);
  if (add) {
    // The lookup keeps each area from being added twice, so the single Delete of the other branch
    // is enough to lift an exclusion made here.
    if (index < 0) excluded.Add(areaUID);
    engine.ReportLine({"AddRgnDecisionExcl, Area", IntToText(areaUID), area->Name, "added"});
  } else {
    if (index >= 0) excluded.Delete(index);
    engine.ReportLine({"RemRgnDecisionExcl, Area", IntToText(areaUID), area->Name, "deleted"});
  }
  return 0;
}

}  // namespace

// Applies a list of pairs in order: "3;2;5;-1" changes decision 3 by 2 and decision 5 by -1.
int32_t TScriptEngine::ChgRgnDecisionFP(const TScriptParams& params) {
  int32_t errors = 0;
  if (params.empty()) {
    ReportLine({"=> Syntax is ChgRgnDecisionFP = [;<RgnDecisionUID|Variation>] .."});
    ++errors;
  }
  // An odd count refuses the whole list before any pair is applied, so a forgotten value cannot
  // leave half of the changes made. An empty list is even and gets only the syntax error above.
  if (params.size() % 2 != 0) {
    ReportLine({"=> ChgRgnDecisionFP, Specify a list of paired values: RgnDecisionUID|Variation"});
    ++errors;
  }
  if (!SelFaction) {
    ReportLine({"=> ChgRgnDecisionFP, No faction selected"});
    ++errors;
  }
  if (errors > 0) return errors;
  for (size_t i = 0; i + 1 < params.size(); i += 2) {
    const int32_t uid = DecisionNumber(params[i], 0);
    SelFaction->ChangeRgnDecisionFP(uid, DecisionNumber(params[i + 1], 0));
    // The figure is read back from the faction after the change, so the report shows the resulting
    // value and not the variation.
    ReportLine({"Current Region Decisions allowed", DecisionName(Owner, uid),
                IntToText(SelFaction->GetRgnDecisionFP(uid, false))});
  }
  return 0;
}

// Puts a decision into effect in the selected region as if taken on the given turn, which may be
// in the past as long as its duration has not run out.
int32_t TScriptEngine::AddRgnDecisionAct(const TScriptParams& params) {
  if (params.size() < 2) {
    ReportLine({"=> Syntax is AddRgnDecisionAct = <RgnDecisionUID>;<yyyy/mm/dd_or_CURRENT>"});
    return 1;
  }
  int32_t errors = 0;
  if (!SelFaction) {
    ReportLine({"=> AddRgnDecisionAct, No faction selected"});
    ++errors;
  }
  if (!SelRegion) {
    ReportLine({"=> AddRgnDecisionAct, No region selected"});
    ++errors;
  }
  const int32_t currentTurn = Owner ? Owner->CurrentTurn : 0;
  // -1 stays when the text is neither CURRENT, in any case, nor 10 characters long, and the test
  // below refuses it. Without a game the current turn is 0, so CURRENT is refused there too.
  int32_t startTurn = -1;
  if (UpperCase(params[1]) == "CURRENT")
    startTurn = currentTurn;
  else if (params[1].size() == 10)
    startTurn = DateToTurn(params[1]);
  if (startTurn < 1) {
    ReportLine({"=> AddRgnDecisionAct, Invalid turn added, erroneous date, turn added", IntToText(startTurn)});
    ++errors;
  }
  const int32_t uid = DecisionNumber(params[0], 0);
  // UID 0 is in the table but is not accepted as a decision; it is also the fallback handed to
  // DecisionNumber for the piece.
  if (uid < 1 || uid >= DecisionDefCount(Owner)) {
    ReportLine({"=> AddRgnDecisionAct, Invalid decision, UID found", IntToText(uid)});
    ++errors;
  }
  if (errors > 0) return errors;
  const TRgnDecisionDef* def = DecisionDef(Owner, uid);
  const std::string name = def ? def->Name : std::string();
  // A missing definition counts as lasting one turn, which lets the decision start only on the
  // current turn.
  const int32_t duration = def ? def->GetDuration(Owner && Owner->IsTutorial) : 1;
  // The order of the branches matters: the turn checks come first, then the faction's own
  // conditions, and only the last call changes anything.
  if (startTurn > currentTurn) {
    ReportLine({"[WARNING] AddRgnDecisionAct, the decision can't be added in the future", name, "Turn Added",
                IntToText(startTurn), "Current Turn", IntToText(currentTurn)});
  } else if (static_cast<int64_t>(currentTurn) >= static_cast<int64_t>(startTurn) + duration) {
    // The start turn counts as part of the duration: a start on turn 10 with a duration of 3 is
    // accepted up to turn 12 and too old on turn 13. The sum is made in 64 bits so that a long
    // duration cannot overflow.
    ReportLine({"[WARNING] AddRgnDecisionAct, the decision is already too old, compared to its duration", name,
                "Turn Added", IntToText(startTurn), "Current Turn", IntToText(currentTurn), "Duration",
                IntToText(duration)});
  } else if (SelFaction->IsRgnDecisionActValid(SelRegion->UID, uid, startTurn, false) != 0) {
    // Here 0 is the answer that lets the decision through; any other value refuses it.
    ReportLine({"[WARNING] AddRgnDecisionAct, the decision can't be added, some conditions are not met", name});
  } else if (SelFaction->AddRgnDecisionAct(SelRegion->UID, uid, startTurn)) {
    ReportLine({"AddRgnDecisionAct", "The decision", name, "is now active in", IntToText(SelRegion->UID),
                SelRegion->GetName(), "with a start turn of", IntToText(startTurn), "(current turn is:",
                IntToText(currentTurn), ")"});
  } else {
    ReportLine({"[WARNING] AddRgnDecisionAct", "the decision was not added, an identical decision was already there",
                name});
  }
  return 0;
}

// Only the first piece is read; further ones are ignored.
int32_t TScriptEngine::RemRgnDecisionAct(const TScriptParams& params) {
  if (params.empty()) {
    ReportLine({"=> Syntax is RemRgnDecisionAct = <RgnDecisionUID>"});
    return 1;
  }
  int32_t errors = 0;
  if (!SelFaction) {
    ReportLine({"=> RemRgnDecisionAct, No faction selected"});
    ++errors;
  }
  if (!SelRegion) {
    ReportLine({"=> RemRgnDecisionAct, No region selected"});
    ++errors;
  }
  const int32_t uid = DecisionNumber(params[0], 0);
  // The same range as for adding, checked before the name is looked up, so DecisionDef cannot fall
  // back to the first definition in the reports below.
  if (uid < 1 || uid >= DecisionDefCount(Owner)) {
    ReportLine({"=> RemRgnDecisionAct, Invalid decision, UID found", IntToText(uid)});
    ++errors;
  }
  if (errors > 0) return errors;
  const std::string name = DecisionName(Owner, uid);
  // The faction's answer only selects the report: finding nothing to remove is a warning, and the
  // action still returns 0.
  if (SelFaction->RemRgnDecisionAct(SelRegion->UID, uid))
    ReportLine({"RemRgnDecisionAct", "The decision", name, "has been removed in", name, IntToText(SelRegion->UID),
                SelRegion->GetName()});
  else
    ReportLine({"[WARNING] RemRgnDecisionAct", "No such decision to remove in the current region", name,
                IntToText(SelRegion->UID), SelRegion->GetName()});
  return 0;
}

int32_t TScriptEngine::AddRgnDecisionExcl(const TScriptParams& params) {
  return ChangeDecisionExclusion(*this, params, true);
}

int32_t TScriptEngine::RemRgnDecisionExcl(const TScriptParams& params) {
  return ChangeDecisionExclusion(*this, params, false);
}

}  // namespace tolk
