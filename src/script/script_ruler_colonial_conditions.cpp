// The script conditions on a faction's regional decisions, its rulers, its colonial standing, its sphere of
// influence and its relationship with another faction.
#include <cstdint>
#include <string>

#include "core/code_texts.h"
#include "core/fields.h"
#include "core/keyed_lists.h"
#include "core/random.h"
#include "core/strings.h"
#include "definitions/region_decisions.h"
#include "definitions/rulers.h"
#include "diplomacy/ruler_list.h"
#include "factions/colonial_module.h"
#include "factions/faction.h"
#include "game/game_sim.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "script/script_engine.h"
#include "settings/settings.h"

namespace tolk {

// Named rather than anonymous: the folder's files are compiled together.
namespace script_ruler_conds {

// The colonial status a region record starts with: no standing at all.
constexpr int32_t NewRecordColStatus = -1;

// Applies a comparison to the event: a condition that does not hold stops it.
void Decide(TScriptEngine& engine, const std::string& op, int32_t amount, int32_t value, bool allowDice) {
  // Tells a failed test from one that was not made: the status becomes 1 only when the operator
  // was really tested and did not hold. A condition that holds leaves the status as it is, so a
  // stop set by an earlier condition survives. Reports must be written after this call, as they
  // show the verdict from the same status.
  bool tested = false;
  if (!ScriptOperatorHolds(op, amount, value, allowDice, tested) && tested) engine.EventStatus = 1;
}

TRgnDecisionDef* DecisionDef(const TScriptEngine& engine, int32_t uid) {
  // A script engine without a game owner has no decision table, and each UID is then unknown.
  const TRgnDecisionDefs* defs = engine.Owner ? engine.Owner->RgnDecisionDefs.get() : nullptr;
  // Entry 0 of the table is never a decision a script may name.
  if (!defs || uid < 1 || uid > defs->Count() - 1) return nullptr;
  // With a table of 10 entries, the UIDs 1 to 9 get here.
  return defs->Get(uid);
}

// The test for a known region comes first because the region table is used directly after it; an
// unknown UID gives an empty name.
std::string RegionName(int32_t regionUID) {
  const TRegionDef* def = TScriptEngine::IsKnownRegion(regionUID) ? RegionDefs->Get(regionUID) : nullptr;
  return def ? def->Name : std::string();
}

// The module of the engine's own game goes first, and the global one is used only when the engine
// has no game or the game has no module.
TColonialModule* ColonialModuleOf(const TScriptEngine& engine) {
  if (engine.Owner && engine.Owner->ColonialModule) return engine.Owner->ColonialModule.get();
  return GameColonialModule();
}

// The faction's own colonial figures of a region. A faction without a record of the region has the figures of a
// new record; asking never makes one, so that a condition leaves no trace in the faction's saved regions.
int32_t OwnColStatus(TFaction& faction, int32_t regionUID) {
  // The false is what keeps the lookup from adding a record; SetColStatusArea passes true to the
  // same call because it has to write.
  const TRegion* record = faction.Regions ? faction.Regions->Fetch(regionUID, false) : nullptr;
  return record ? record->ColStatus : NewRecordColStatus;
}
int32_t OwnColonialPen(TFaction& faction, int32_t regionUID) {
  const TRegion* record = faction.Regions ? faction.Regions->Fetch(regionUID, false) : nullptr;
  // The default differs from that of the status: a region without a record counts as 0 here and as
  // -1 there.
  return record ? record->ColonialPen : 0;
}

// The colonial status test of EvalColStatus and EvalColStatusArea on one region, with its trace; uid and name
// are what the trace shows (the region's, or the colonial area's).
void TestColStatus(TScriptEngine& engine, const std::string& keyword, int32_t regionUID, int32_t uid,
                   const std::string& name, const TScriptParams& params) {
  // The second and third pieces are read without a test, so both callers make sure of exactly
  // three pieces first.
  const std::string& op = params[1];
  const int32_t status = StrToIntSafe(params[2], true, 0);
  // With a selected faction the test is on that faction's own status. Without one it is on the
  // highest status found in the region, and the report names the faction that holds it.
  if (engine.SelFaction) {
    const int32_t current = OwnColStatus(*engine.SelFaction, regionUID);
    Decide(engine, op, current, status, false);
    engine.ReportLine({keyword, IntToText(uid), name, "for", engine.SelFaction->GetFactionName(), "Test done:",
                       ColonialStatusText(current), op, ColonialStatusText(status), ":", ScriptVerdict(engine.EventStatus)});
    return;
  }
  const TRegionCmns* commons = engine.RegionCommons();
  // Without region records the value is -2, one below the status of a new record, so a condition
  // such as >= -1 fails.
  const int32_t current = commons ? commons->GetMaxColStatus(regionUID) : -2;
  TFaction* top = commons ? commons->GetTopColonialFaction(regionUID) : nullptr;
  // Decided before the report is put together, since the last piece of the report is the verdict.
  Decide(engine, op, current, status, false);
  std::vector<std::string> values = {keyword, IntToText(uid), name, "Highest status found in the region:",
                                     ColonialStatusText(current)};
  // The highest status can be known while no faction holds it, so the report has a wording for
  // each case.
  if (top) {
    values.insert(values.end(), {"from faction", IntToText(top->UID), top->GetFactionName(), "Test done:"});
  } else {
    values.push_back("no faction found, Test done:");
  }
  values.insert(values.end(),
                {ColonialStatusText(current), op, ColonialStatusText(status), ":", ScriptVerdict(engine.EventStatus)});
  engine.ReportLine(values);
}

}  // namespace script_ruler_conds

// Compares the number of uses the selected faction has of a decision with a value. It is the one
// condition here that allows the DICE operator.
int32_t TScriptEngine::EvalRgnDecisionDef(const TScriptParams& params) {
  using namespace script_ruler_conds;
  int32_t errors = 0;
  if (params.size() != 3) {
    ReportLine({"=> EvalRgnDecisionDef, syntax is: EvalRgnDecisionDef = <RgnDecisionDefUID>; <Operator (one of: =, "
                "<, >, <=, >=, DICE)> ; <Value>"});
    ++errors;
  }
  if (!SelFaction) {
    ReportLine({"=> EvalRgnDecisionDef: No faction selected"});
    ++errors;
  }
  // A missing or unreadable piece becomes 0, which DecisionDef refuses, so it cannot stand for a
  // real decision.
  const int32_t uid = params.empty() ? 0 : StrToIntSafe(params[0], true, 0);
  const TRgnDecisionDef* def = DecisionDef(*this, uid);
  // An empty line has already been reported for its syntax, so the decision is not reported on top
  // of it.
  if (!params.empty() && !def) {
    ReportLine({"=> EvalRgnDecisionDef, Invalid decision, UID found", IntToText(uid)});
    ++errors;
  }
  // An unknown decision does not leave here, only a wrong count or a missing faction does; these
  // would make the lines below read a missing piece or a null pointer.
  if (params.size() != 3 || !SelFaction) return errors;
  // The test is still made: a faction holds no uses of a decision that does not exist.
  const int32_t current = SelFaction->GetRgnDecisionFP(uid, true);
  const int32_t value = StrToIntSafe(params[2], true, 0);
  Decide(*this, params[1], current, value, true);
  ReportLine({"EvalRgnDecisionDef:", SelFaction->GetFactionName(), def ? def->Name : std::string(), "Current Number",
              IntToText(current), "against", IntToText(value), " - Operator:", params[1], "Result:",
              ScriptVerdict(EventStatus)});
  // An unknown decision still returns its 1, although the comparison was made and may have stopped
  // the event.
  return errors;
}

// Asks whether the selected faction has a given decision pending in the selected region. The
// second piece tells which answer is wanted: 1 for there, 0 for not there.
int32_t TScriptEngine::EvalRgnDecisionAct(const TScriptParams& params) {
  using namespace script_ruler_conds;
  int32_t errors = 0;
  if (params.size() != 2) {
    ReportLine({"=> EvalRgnDecisionAct, syntax is: EvalRgnDecisionAct = <RgnDecisionDefUID>; <Value_0_or_1>"});
    ++errors;
  }
  if (!SelFaction) {
    ReportLine({"=> EvalRgnDecisionAct: No faction selected"});
    ++errors;
  }
  if (!SelRegion) {
    ReportLine({"=> EvalRgnDecisionAct, No region selected"});
    ++errors;
  }
  const int32_t uid = params.empty() ? 0 : StrToIntSafe(params[0], true, 0);
  const TRgnDecisionDef* def = DecisionDef(*this, uid);
  if (!params.empty() && !def) {
    ReportLine({"=> EvalRgnDecisionAct, Invalid decision, UID found", IntToText(uid)});
    ++errors;
  }
  // Past this point the faction, the region and the definition are all set and there are exactly
  // two pieces, so they are used without further tests.
  if (errors > 0) return errors;
  const int32_t value = StrToIntSafe(params[1], true, 0);
  // The search gives a position, and position 0 is a find like any other; a negative result means
  // none.
  const bool pending = SelFaction->FindRgnDecisionAct(SelRegion->UID, uid) >= 0;
  // The event stops when the wish and the finding differ. Wanting 0 while the decision is pending
  // stops it, as does wanting 1 while it is not. Any other number stops nothing.
  if ((value == 0 && pending) || (value == 1 && !pending)) EventStatus = 1;
  ReportLine({"EvalRgnDecisionAct:", SelFaction->GetFactionName(), def->Name, "in region", IntToText(SelRegion->UID),
              SelRegion->GetName(), value == 0 ? "NOT there" : "THERE", "Result:", ScriptVerdict(EventStatus)});
  return 0;
}

// Asks whether the selected faction may play a decision now. For a decision that works on a whole
// area, the question is put for the area's head region and not for the selected one.
int32_t TScriptEngine::IsRgnDecisionActValid(const TScriptParams& params) {
  using namespace script_ruler_conds;
  int32_t errors = 0;
  if (params.size() != 1) {
    ReportLine({"=> IsRgnDecisionActValid, syntax is: IsRgnDecisionActValid = <RgnDecisionDefUID>"});
    ++errors;
  }
  if (!SelFaction) {
    ReportLine({"=> IsRgnDecisionActValid: No faction selected"});
    ++errors;
  }
  if (!SelRegion) {
    ReportLine({"=> IsRgnDecisionActValid, No region selected"});
    ++errors;
  }
  const int32_t uid = params.empty() ? 0 : StrToIntSafe(params[0], true, 0);
  const TRgnDecisionDef* def = DecisionDef(*this, uid);
  if (!params.empty() && !def) {
    ReportLine({"=> IsRgnDecisionActValid, Invalid decision, UID found", IntToText(uid)});
    ++errors;
  }
  // The level of the decision decides its target: the head region of the selected region's area.
  int32_t areaUID = -1;
  // This check runs even when earlier ones failed, so the pointers are tested again. It is skipped
  // for decisions that work on a single region.
  if (def && SelRegion && (def->MustBeHeadOfMidHierarchy || def->MustBeHeadOfHighHierarchy)) {
    const TRegionDef* regionDef = IsKnownRegion(SelRegion->UID) ? RegionDefs->Get(SelRegion->UID) : nullptr;
    // The mid level goes first: a definition with both marks is treated as one of the mid area.
    const bool mid = def->MustBeHeadOfMidHierarchy;
    // A region missing from the table gives -1, which FindArea is expected to turn down just like
    // a region that belongs to no area.
    areaUID = regionDef ? (mid ? regionDef->MidAreaUID : regionDef->GrandAreaUID) : -1;
    if (!FindArea(areaUID)) {
      ReportLine({mid ? "=> IsRgnDecisionActValid, Invalid decision, it is targeting a region that is not part of "
                        "any Mid Area, and the RD works at this level, RD:"
                      : "=> IsRgnDecisionActValid, Invalid decision, it is targeting a region that is not part of "
                        "any Grand Area, and the RD works at this level, RD:",
                  IntToText(uid)});
      ++errors;
    }
  }
  if (errors > 0) return errors;
  // The selected region is the target unless the decision works at area level, in which case the
  // next block replaces it.
  int32_t target = SelRegion->UID;
  if (def->MustBeHeadOfMidHierarchy || def->MustBeHeadOfHighHierarchy) {
    const TRegionCmns* commons = RegionCommons();
    // The area can be used directly here, because an area that could not be found has already
    // added an error and left above.
    target = commons ? commons->GetMostImportantRegion(*FindArea(areaUID)) : -1;
    // Without a head region there is nothing to test. The event status is not touched, so the
    // event is not stopped by this condition.
    if (target < 0) {
      ReportLine({"IsRgnDecisionActValid",
                  "Can't process further the RD, it works at area level and there is no area capital existing (not "
                  "an error, exiting silently), RD:",
                  IntToText(uid)});
      return 0;
    }
  }
  // The game's own turn counts when there is a game; otherwise the engine falls back on its
  // ScriptTurn.
  const int32_t turn = Owner ? Owner->CurrentTurn : ScriptTurn;
  // The result is a code and not a yes or no: 0 means the decision is valid, and any other value
  // stops the event.
  if (SelFaction->IsRgnDecisionActValid(target, uid, turn, true) != 0) EventStatus = 1;
  ReportLine({"IsRgnDecisionActValid:", SelFaction->GetFactionName(), def->Name, "in region", IntToText(target),
              RegionName(target), "Result:", ScriptVerdict(EventStatus)});
  return 0;
}

// Tests whether a ruler is in the selected faction's list, either anywhere or at one position,
// with an optional NOT as third piece.
int32_t TScriptEngine::EvalRuler(const TScriptParams& params) {
  using namespace script_ruler_conds;
  int32_t errors = 0;
  if (params.size() < 2 || params.size() > 3) {
    ReportLine({"=> EvalRuler command, syntax is: EvalRuler = <RulerUID>  ;<Position> [;<NOT>]"});
    ++errors;
  }
  if (!SelFaction) {
    ReportLine({"=> EvalRuler: No faction selected"});
    ++errors;
  }
  const int32_t rulerUID = params.empty() ? -1 : StrToIntSafe(params[0], true, -1);
  const TRulerDefList* rulers = Owner ? Owner->RulerDefs.get() : nullptr;
  // Found in the ruler table first, so that a wrong UID is reported as an error and not mistaken
  // for a ruler the faction lacks.
  const int32_t rulerIndex = rulers ? rulers->FastFind(rulerUID) : -1;
  if (!params.empty() && rulerIndex < 0) {
    ReportLine({"=> EvalRuler: Ruler UID was not found in Ruler DB. Ruler UID:", IntToText(rulerUID)});
    ++errors;
  }
  if (errors > 0) return errors;
  // A position of -1 accepts the ruler wherever it stands in the list. An unreadable piece gives
  // 0, which is a position and not a wildcard.
  const int32_t position = StrToIntSafe(params[1], true, 0);
  // The word is compared as written: " NOT" with its blank is no negation.
  const bool negated = params.size() == 3 && UpperCase(params[2]) == "NOT";
  const TRulerList* list = SelFaction->Rulers.get();
  bool present = list && list->HasRuler(rulerUID);
  // For a given position, being in the list is not enough. If ruler 7 is in the list but position
  // 2 is held by ruler 9, a test for ruler 7 at position 2 finds it absent.
  if (present && position != -1) {
    const TRulerItem* holder = list->GetByPosition(position);
    present = holder && holder->UID == rulerUID;
  }
  if (!present) EventStatus = 1;
  if (negated) EventStatus = EventStatus == 2 ? 1 : 2;
  // The table is known to exist here, because without it the index would be -1 and the action
  // would have left with an error.
  const TRulerDef* def = rulers->Get(rulerUID);
  ReportLine({"EvalRuler:", SelFaction->GetFactionName(),
              negated ? "searching for the absence of Ruler/Minister" : "searching for the presence of Ruler/Minister",
              def ? def->Name : std::string(), "Position (-1 = all):", IntToText(position), ScriptVerdict(EventStatus)});
  return 0;
}

// Compares the colonial status in one region. A missing faction is no error here; it turns the
// test into one over all factions.
int32_t TScriptEngine::EvalColStatus(const TScriptParams& params) {
  using namespace script_ruler_conds;
  int32_t errors = 0;
  // Kept for later: a line with a wrong count still has its region checked, so one run of the
  // script can show both mistakes.
  const bool syntaxOk = params.size() == 3;
  if (!syntaxOk) {
    ReportLine({"=> EvalColStatus command, syntax is: EvalColStatus = <RgnUID>;<Operator>;<Status>"});
    ++errors;
  }
  if (!SelFaction) ReportLine({"EvalColStatus: No faction, this will be an absolute test"});
  if (params.empty()) return errors;
  const int32_t regionUID = StrToIntSafe(params[0], true, -1);
  if (!IsKnownRegion(regionUID)) {
    ReportLine({"=> EvalColStatus: Region alias is not correct:", params[0]});
    // Adds to the earlier count, so a wrong number of pieces with a wrong alias returns 2.
    return errors + 1;
  }
  const TColonialModule* module = ColonialModuleOf(*this);
  // A region outside the colonial areas gives a warning, and the event goes on as if the condition
  // had not been there.
  if (!module || !module->GetAreaOfRegion(regionUID)) {
    ReportLine({"[Warning] EvalColStatus: The region is not in a colonial area", IntToText(regionUID)});
    return errors;
  }
  // The operator and the status are read from the second and third pieces further on, so a wrong
  // count must stop here at the latest.
  if (!syntaxOk) return errors;
  // The region serves as its own label, so the same UID is passed twice.
  TestColStatus(*this, "EvalColStatus", regionUID, regionUID, RegionName(regionUID), params);
  return 0;
}

// An area has no status of its own to compare: the status in its capital region stands for it,
// while the report shows the UID and name of the area.
int32_t TScriptEngine::EvalColStatusArea(const TScriptParams& params) {
  using namespace script_ruler_conds;
  int32_t errors = 0;
  if (params.size() != 3) {
    ReportLine({"=> EvalColStatusArea command, syntax is: EvalColStatusArea = <ColAreaUID>;<Operator>;<Status>"});
    ++errors;
  }
  if (!SelFaction) ReportLine({"EvalColStatusArea: No faction, this will be an absolute test"});
  if (params.empty()) return errors;
  const int32_t areaUID = StrToIntSafe(params[0], true, -1);
  const TArea* area = FindArea(areaUID);
  const TColonialModule* module = ColonialModuleOf(*this);
  const TColonialArea* colonial = nullptr;
  if (!area) {
    ReportLine({"=> EvalColStatusArea: Area alias is not correct:", params[0]});
    ++errors;
  } else {
    // Asked only for an area that exists on the map, so a wrong alias gives one error line and not
    // two.
    colonial = module ? module->GetAreaByUID(areaUID) : nullptr;
    // An area whose capital is off the map has no status to read.
    if (!colonial || !IsKnownRegion(colonial->CapitalRegion)) {
      ReportLine({"=> EvalColStatusArea: The Area alias is not colonial area, see the file ColonialAreas.ini",
                  params[0]});
      ++errors;
    }
  }
  if (errors > 0) return errors;
  // The tests above have counted an error for each null case, so the area and its colonial entry
  // are both set.
  TestColStatus(*this, "EvalColStatusArea", colonial->CapitalRegion, areaUID, area->Name, params);
  return 0;
}

// Compares the ColonialPen value of a region: the selected faction's own, or, without a selected
// faction, the highest one found there with one faction optionally left out.
int32_t TScriptEngine::EvalColPen(const TScriptParams& params) {
  using namespace script_ruler_conds;
  int32_t errors = 0;
  const bool syntaxOk = params.size() == 3 || params.size() == 4;
  if (!syntaxOk) {
    ReportLine({"=> EvalColPen command, syntax is: EvalColPen = <RgnUID>;<Operator>;<Status>[;<ExcludeTag>]"});
    ++errors;
  }
  if (!SelFaction) ReportLine({"EvalColPen: No faction, this will be a global test"});
  if (params.empty()) return errors;
  const int32_t regionUID = StrToIntSafe(params[0], true, -1);
  if (!IsKnownRegion(regionUID)) {
    ReportLine({"=> EvalColPen: Region alias is not correct:", params[0]});
    return errors + 1;
  }
  const TColonialModule* module = ColonialModuleOf(*this);
  if (!module || !module->GetAreaOfRegion(regionUID)) {
    ReportLine({"[Warning] EvalColPen: The region is not in a colonial area", IntToText(regionUID)});
    return errors;
  }
  // Comes after the region checks, so that a line of the wrong length still gets its region alias
  // looked at.
  if (!syntaxOk) return errors;
  const std::string& op = params[1];
  const int32_t status = StrToIntSafe(params[2], true, 0);
  const std::string name = RegionName(regionUID);
  // With a selected faction only its own value counts, and a fourth piece is accepted but not
  // read.
  if (SelFaction) {
    const int32_t current = OwnColonialPen(*SelFaction, regionUID);
    Decide(*this, op, current, status, false);
    ReportLine({"EvalColPen", IntToText(regionUID), name, "for", SelFaction->GetFactionName(), "Test done:",
                IntToText(current), op, IntToText(status), ":", ScriptVerdict(EventStatus)});
    return 0;
  }
  // Without a fourth piece, or when the tag is not found, nobody is left out, and the report says
  // so.
  TFaction* excluded = params.size() == 4 ? FindFactionByTag(params[3]) : nullptr;
  const TRegionCmns* commons = RegionCommons();
  // Without region records the highest value counts as 0, the same as for a faction that has no
  // record of the region.
  const int32_t current = commons ? commons->GetMaxOtherColPen(regionUID, excluded) : 0;
  Decide(*this, op, current, status, false);
  std::vector<std::string> values = {"EvalColPen", IntToText(regionUID), name};
  // The report is built in parts because the middle depends on whether a faction was left out; the
  // comparison and the verdict close it in both cases.
  if (excluded) {
    values.insert(values.end(), {"Highest CP in the region:", IntToText(current), "excluding faction",
                                 IntToText(excluded->UID), excluded->GetFactionName(), "Test done:"});
  } else {
    values.insert(values.end(),
                  {"Highest CP found in the region:", IntToText(current), "no faction excluded, Test done:"});
  }
  values.insert(values.end(), {IntToText(current), op, IntToText(status), ":", ScriptVerdict(EventStatus)});
  ReportLine(values);
  return 0;
}

// Compares the selected faction's SOI value for a colonial area with a number. Unlike the status
// tests, this one needs a faction, as the values are kept in the faction itself.
int32_t TScriptEngine::EvalSOI(const TScriptParams& params) {
  using namespace script_ruler_conds;
  int32_t errors = 0;
  if (params.size() != 3) {
    ReportLine({"=> EvalSOI command, syntax is: EvalSOI = <ColAreaUID>;<Operator>;<Value>"});
    ++errors;
  }
  if (!SelFaction) {
    ReportLine({"=> EvalSOI command, no faction selected"});
    ++errors;
  }
  const int32_t areaUID = params.empty() ? -1 : StrToIntSafe(params[0], true, -1);
  const TArea* area = FindArea(areaUID);
  // The area is judged only if a piece was given, so an empty line is not blamed for a wrong alias
  // as well.
  if (!params.empty()) {
    const TColonialModule* module = ColonialModuleOf(*this);
    if (!area) {
      ReportLine({"=> EvalSOI: Area alias is not correct:", params[0]});
      ++errors;
    } else if (!module || !module->GetAreaByUID(areaUID)) {
      ReportLine({"=> EvalSOI: The Area alias is not colonial area, see the file ColonialAreas.ini", params[0]});
      ++errors;
    }
  }
  if (errors > 0) return errors;
  // An area without an entry in the faction's list is compared with the default setting, so the
  // condition also works before any value was stored.
  int32_t current = colSOIValDefault;
  SelFaction->SOIValues.TryGetValue(areaUID, current, colSOIValDefault);
  const int32_t value = StrToIntSafe(params[2], true, 0);
  Decide(*this, params[1], current, value, false);
  // The area has passed its check above, so its name can be read directly.
  ReportLine({"EvalSOI", IntToText(areaUID), area->Name, "for", SelFaction->GetFactionName(), "Test done:",
              IntToText(current), params[1], IntToText(value), ":", ScriptVerdict(EventStatus)});
  return 0;
}

// Compares the selected faction's relationship toward another faction with a number. The direction
// matters: the value is asked of the selected faction.
int32_t TScriptEngine::EvalFacRelationships(const TScriptParams& params) {
  using namespace script_ruler_conds;
  int32_t errors = 0;
  if (params.size() != 3) {
    ReportLine({"=> Evaluate Faction Relationships command, syntax is: EvalFacRelationships = <Faction_tag> ; "
                "<Operator (one of: < <= = >= >) >; <Value>"});
    ++errors;
  }
  if (!SelFaction) {
    ReportLine({"=> EvalFacRelationships: No faction selected"});
    ++errors;
  }
  TFaction* other = nullptr;
  if (!params.empty()) {
    // Looked up before the errors are returned, so an unknown tag is reported even when the
    // faction or a piece is missing too.
    other = FindFactionByTag(params[0]);
    if (!other) {
      ReportLine({"EvalFacRelationships: Faction not found", params[0]});
      ++errors;
    } else {
      ReportLine({"EvalFacRelationships: Evaluating versus", other->GetFactionName()});
    }
  }
  // Beyond this line there are three pieces and two known factions, which the comparison and the
  // report rely on.
  if (errors > 0) return errors;
  const int32_t current = SelFaction->GetRelationship(other, true);
  const int32_t value = StrToIntSafe(params[2], true, 0);
  // The dice operator is turned off here, so only plain comparisons can stop the event.
  Decide(*this, params[1], current, value, false);
  ReportLine({"EvalFacRelationships:", SelFaction->GetFactionName(), "relationships with:", other->GetFactionName(),
              "is", IntToText(current), "Evaluating", IntToText(current), params[1], IntToText(value), ":",
              ScriptVerdict(EventStatus)});
  return 0;
}

}  // namespace tolk
