// The script conditions and counters about events and units: how often an event ran, whether a named unit exists,
// a random unit picked in a region or an area, and the counts of units, victory points and wholly held areas.
#include <bitset>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/random.h"
#include "core/random_bag.h"
#include "core/strings.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "game/game_sim.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "script/event_states.h"
#include "script/script_engine.h"

namespace tolk {

// Named rather than anonymous: the folder's files are compiled together.
namespace script_counts {

// Conditions in this part report failure by setting EventStatus to 1 and leave it alone when they
// hold, so a run of conditions behaves like a logical AND. The int32_t each command returns is a
// separate channel: it counts script errors, and a condition can fail with 0 errors. EvalUnqUnit
// and PickUnit also move the shared selectors (SelGroup, SelUnit, the current region), while
// CountUnitDef, CountVP and CountCtrlAreas work on the SelFaction set before them. CountVP and
// CountCtrlAreas store their number in a script variable instead of judging it. Parameters are
// checked first, then the count or look-up runs, then the result is logged.
constexpr int32_t HighestUnitClass = 6;
// Means that no fixation filter applies. It is also the fallback given to the parser, so a second
// parameter that is not a number filters nothing; INT32_MIN keeps it apart from ordinary LockTurns
// values, 0 included.
constexpr int32_t AnyFixation = INT32_MIN;
constexpr const char* AreaForm = "1";

// Shows the shared status, not the outcome of the latest test alone: if an earlier condition left
// EventStatus at 1, a later one that holds is still logged as False.
const char* Verdict(uint8_t eventStatus) { return eventStatus == 2 ? "True" : "False"; }

bool IsMapRegion(int32_t regionUID) { return TScriptEngine::IsKnownRegion(regionUID); }

// The area of a UID text; nullptr when the text names none.
TArea* AreaOf(const std::string& text) {
  return TScriptEngine::FindArea(StrToIntSafe(text, true, -1));
}

// fixedOnly takes precedence and accepts any non-zero LockTurns; the exact value is compared only
// without it.
bool PassesFixation(const TUnit& unit, bool fixedOnly, int32_t fixation) {
  if (fixedOnly) return unit.LockTurns != 0;
  return fixation == AnyFixation || unit.LockTurns == fixation;
}

// The words of a comparison, or nullptr for an operator the counters do not know.
const char* ComparisonWords(const std::string& op) {
  // The nullptr result doubles as the operator check: EvalEvent tests it before it calls Compare.
  if (op == "=") return "equal to";
  if (op == "<=") return "at most equal to";
  if (op == ">=") return "at least equal to";
  if (op == "<") return "strictly inferior to";
  if (op == ">") return "strictly superior to";
  return nullptr;
}

// Callers must have checked the operator first, because whatever is not one of the four tested
// texts is treated as ">".
bool Compare(const std::string& op, int32_t amount, int32_t value) {
  if (op == "=") return amount == value;
  if (op == "<=") return amount <= value;
  if (op == ">=") return amount >= value;
  if (op == "<") return amount < value;
  return amount > value;
}

}  // namespace script_counts

// Fewer than three parameters end the command, while surplus ones add an error and the first three
// are still evaluated. An unknown event fails the condition but is not counted as an error.
int32_t TScriptEngine::EvalEvent(const TScriptParams& params) {
  using namespace script_counts;
  int32_t errors = 0;
  if (params.size() != 3) {
    ReportLine({"=> EvalEvent command, need to have 3 parameters: Name of Event, Operator (=, >=, <=) and number of "
                "occurences"});
    ++errors;
    if (params.size() < 3) return errors;
  }
  const std::string name = Trim(params[0]);
  const int32_t count = StrToIntSafe(params[2], true, 0);
  // A missing Owner or event table takes the same path as an unknown name, so the condition fails
  // instead of dereferencing null.
  const TEventState* state = Owner && Owner->EventStates ? Owner->EventStates->FindByName(name) : nullptr;
  if (!state) {
    EventStatus = 1;
    ReportLine({"EvalEvent evaluated:", name, "is unknown (or not referenced yet), Conditions set to False"});
    return errors;
  }
  const std::string op = Trim(params[1]);
  const char* words = ComparisonWords(op);
  if (!words) return errors;
  // With 3 occurrences, ">=" and 2 hold and the status stays as it was; ">=" and 4 do not, and the
  // status becomes 1.
  if (!Compare(op, state->Occurences, count)) EventStatus = 1;
  ReportLine({"EvalEvent evaluated:", "Checking", name, IntToText(state->Occurences), words, IntToText(count),
              Verdict(EventStatus)});
  return errors;
}

// Searches in two passes: first for a unit whose UniqueTag is the name, then for a sub-unit of
// that name, whose unit is taken. A match becomes the selection even with NOT, where finding it
// makes the condition fail; without a match the selectors keep their values.
int32_t TScriptEngine::EvalUnqUnit(const TScriptParams& params) {
  using namespace script_counts;
  int32_t errors = 0;
  if (params.empty() || params.size() > 3) {
    ReportLine({"=> Evaluate Unique Unit command, need to have 1 to 3 parameters: EvalUnqUnit = <UnitUniqueName> "
                "[;FixationType][;NOT]"});
    ++errors;
    if (params.empty()) return errors;
  }
  // The whole parameter list is searched, so NOT may stand second or third.
  const bool negated = !FindParam("NOT", params).empty();
  bool fixedOnly = false;
  int32_t fixation = AnyFixation;
  // "FIXED" in any letter case asks for a non-zero LockTurns, and "2" asks for exactly 2. In
  // "name;NOT" the second parameter is no number, so it falls back to AnyFixation and only the
  // negation counts.
  if (params.size() > 1) {
    if (UpperCase(Trim(params[1])) == "FIXED")
      fixedOnly = true;
    else
      fixation = StrToIntSafe(params[1], true, AnyFixation);
  }
  const std::string name = Trim(params[0]);
  // Gathered once because both passes walk the same factions in the same order; null entries are
  // dropped here so that neither pass has to test for them.
  std::vector<TFaction*> factions;
  if (Owner && Owner->Factions)
    for (int32_t f = 0; f < Owner->Factions->Count(); ++f)
      if (TFaction* faction = Owner->Factions->GetFaction(f)) factions.push_back(faction);

  // The units are walked where they stand, stack by stack: no unit list is
  // rebuilt or sorted for a look-up by name.
  TUnit* found = nullptr;
  TSubUnit* foundSubUnit = nullptr;
  for (TFaction* faction : factions) {
    for (TGroup* group : faction->Groups()) {
      for (int32_t u = 0; u < group->Count() && !found; ++u) {
        TUnit* unit = group->GetUnit(u);
        // Spaces around either text are ignored, but letter case matters. A unit with the right
        // tag and the wrong fixation does not end the search, so a later unit with the same tag
        // can still match.
        if (!unit || Trim(unit->UniqueTag) != name) continue;
        ReportLine({"Unique unit:", name, "found"});
        if (PassesFixation(*unit, fixedOnly, fixation))
          found = unit;
        else
          ReportLine({"Unique unit:", name, "but Fixtype differs"});
      }
      // The loop condition above stops only the walk through one stack; the stack and faction
      // loops each need their own exit, or a later match would replace the first.
      if (found) break;
    }
    if (found) break;
  }
  if (!found) {
    for (TFaction* faction : factions) {
      // Each faction offers one sub-unit for the name. If its unit fails the fixation test, the
      // search goes on to the next faction, not to another sub-unit of this one.
      TSubUnit* subUnit = faction->GetSubUnitByName(name, true);
      TUnit* unit = subUnit ? subUnit->GetUnit() : nullptr;
      if (!unit || !PassesFixation(*unit, fixedOnly, fixation)) continue;
      found = unit;
      foundSubUnit = subUnit;
      break;
    }
  }
  if (found) {
    TGroup* group = found->GetParentGroup();
    SelUnit = found;
    SelGroup = group;
    // The unit's own position is the default. For a match through a sub-unit the position of its
    // stack replaces it, when there is a stack.
    int32_t regionUID = found->StartSubSpace;
    if (foundSubUnit) {
      SelSubUnit = foundSubUnit;
      SelFaction = group ? group->GetFaction() : found->GetFaction();
      if (group) regionUID = group->StartSubSpace;
    } else {
      // A unit without sub-units leaves the earlier SelSubUnit in place.
      if (found->GetSubUnit(0)) SelSubUnit = found->GetSubUnit(0);
      SelFaction = found->GetFaction();
    }
    // SelFaction has to be set before this call, since the region record is fetched from the
    // selected faction's own Regions.
    errors += SelectRegionRecord(regionUID);
    if (foundSubUnit) ReportLine({"Select Unique unit:", "found as an unit which have a sub unit of name", name});
    if (negated) EventStatus = 1;
    return errors;
  }
  // With NOT, a failed search is the wanted outcome, so EventStatus is left alone.
  if (!negated) EventStatus = 1;
  ReportLine({"Unique unit:", name, "NOT found / FixType differs"});
  return errors;
}

// Leaves EventStatus untouched; the script sees the outcome through the selectors. Bad parameters
// return before the selectors are cleared, so a rejected command keeps the previous selection,
// whereas a valid one that finds no unit leaves group, unit and region empty and still returns 0.
int32_t TScriptEngine::PickUnit(const TScriptParams& params) {
  using namespace script_counts;
  if (params.size() != 3) {
    ReportLine({"=> PickUnit command, need to have 3 parameters, syntax is: PickUnit = AreaOrRegionUID; UIDType; "
                "SubTypeUID"});
    return 1;
  }
  if (!SelFaction || !SelFaction->Regions) {
    ReportLine({"=> PickUnit command, no faction selected"});
    return 1;
  }
  // Only the exact text "1" selects the area form; with any other text the first parameter is read
  // as a region UID.
  const bool areaForm = params[1] == AreaForm;
  const TArea* area = areaForm ? AreaOf(params[0]) : nullptr;
  if (areaForm && !area) {
    ReportLine({"=> PickUnit command, the Area", params[0], "is unknown."});
    return 1;
  }
  const int32_t regionUID = areaForm ? -1 : StrToIntSafe(params[0], true, -1);
  if (!areaForm && !IsMapRegion(regionUID)) return ReportUnknownRegion("PickUnit", params[0]);
  const int32_t unitClass = StrToIntSafe(params[2], true, 0);
  // Only the upper end is checked: 7 is refused, while 6 and negative values go on to the region's
  // PickUnit.
  if (unitClass > HighestUnitClass) {
    ReportLine({"=> PickUnit command, SubType too high.", IntToText(unitClass)});
    return 1;
  }
  // Cleared only once the parameters are accepted. SelFaction must stay, because the draw below
  // reads its region records.
  SelGroup = nullptr;
  SelUnit = nullptr;
  SetCurrentRegion(nullptr);
  SelRegions.Clear();
  const TRegionCmns* commons = Owner ? Owner->RegionCmns.get() : nullptr;
  // A region without common data counts as closed, so it is never drawn from.
  auto open = [&](int32_t uid) {
    const TRegionCmn* common = commons ? commons->Get(uid) : nullptr;
    return common && common->BlockState == 0;
  };
  // The unit drawn in the faction's record of the region becomes the
  // selection; false when there is none.
  auto pickIn = [&](int32_t uid, const char* what) {
    TRegion* record = SelFaction->Regions->Fetch(uid, true);
    TUnit* unit = record ? record->PickUnit(unitClass, true) : nullptr;
    if (!unit) return false;
    SelUnit = unit;
    SelGroup = unit->GetParentGroup();
    // The current region follows the stack's start region, not the uid that was drawn from;
    // without a stack it becomes null and the log shows -1.
    SetCurrentRegion(SelGroup ? SelGroup->pStartRegion() : nullptr);
    if (areaForm && SelRegion) SelRegions.Add(SelRegion->UID);
    ReportLine({what, unit->GetName(), "in group", SelGroup ? SelGroup->GetName() : std::string(), "in region",
                SelRegion ? IntToText(SelRegion->UID) : std::string("-1"),
                SelRegion ? SelRegion->GetName() : std::string()});
    return true;
  };
  if (!areaForm) {
    // The result of the draw is ignored on purpose of the return value: a blocked region or one
    // without a fitting unit still gives 0, with the selectors left empty.
    if (open(regionUID)) pickIn(regionUID, "PickUnit command, picked this unit");
    return 0;
  }
  TRandomBag bag;
  // Filtering comes before the draw, so blocked regions take no part in it. For an area of 12, 15
  // and 18 with 15 blocked, the bag holds 12 and 18.
  for (const int32_t uid : *area)
    if (IsMapRegion(uid) && open(uid)) bag.Add(uid);
  // Pick(true) must take the uid out of the bag, since an empty bag is the only way out when no
  // region yields a unit. If 18 is drawn first and has none, 12 is tried next.
  while (bag.Count() > 0)
    if (pickIn(bag.Pick(true), "PickUnit command (Area), picked this unit")) return 0;
  ReportLine({"PickUnit command, failed to Pick a unit with these parameters (Blocked regions discarded)", params[0],
              params[1], params[2], "Group, Unit, Region selectors set to nil now."});
  return 0;
}

// An unknown area adds an error but does not stop the count, and the variable is still written.
// With three areas of which one is unknown and one is wholly held, it stores 1 and returns 1. An
// area listed twice is counted twice.
int32_t TScriptEngine::CountCtrlAreas(const TScriptParams& params) {
  using namespace script_counts;
  if (!SelFaction) {
    ReportLine({"=> Count Controlled Areas: No faction selected"});
    return 1;
  }
  if (params.size() < 2) {
    ReportLine({"=> Count Controlled Areas: Need the esvIntVar where to store the result, and one argument for each "
                "area evaluated"});
    return 1;
  }
  // Checked before the loop, so that nothing is counted for a variable that cannot take the
  // result.
  if (!IsIntVar(params[0])) {
    ReportLine({"=> Count Controlled Areas: not recognized as an exposed var", params[0]});
    return 1;
  }
  const TRegionCmns* commons = Owner ? Owner->RegionCmns.get() : nullptr;
  int32_t errors = 0;
  int32_t controlled = 0;
  for (size_t i = 1; i < params.size(); ++i) {
    const TArea* area = AreaOf(params[i]);
    if (!area || !commons) {
      ReportLine({"=> Count Controlled Areas: Area not found", params[i]});
      ++errors;
      continue;
    }
    // An area whose regions carry no victory points counts as held.
    if (commons->GetFactionVPInArea(area->UID, SelFaction) == commons->GetVPInArea(area->UID)) ++controlled;
  }
  SetIntVar(params[0], controlled);
  ReportLine({"Count Controlled Areas:", SelFaction->GetFactionName(), "controls entirely", IntToText(controlled),
              "area(s), value stored in", params[0]});
  return errors;
}

// The points come from the selected faction's own total over its regions. The variable is written
// only after all three checks pass, so on an error it keeps its old value.
int32_t TScriptEngine::CountVP(const TScriptParams& params) {
  if (!SelFaction) {
    ReportLine({"=> Count VP: No faction selected"});
    return 1;
  }
  if (params.size() != 1) {
    ReportLine({"=> Count VP: Need the esvIntVar where to store the result"});
    return 1;
  }
  if (!IsIntVar(params[0])) {
    ReportLine({"=> Count VP: not recognized as an exposed var", params[0]});
    return 1;
  }
  const int32_t points = SelFaction->GetRegionsVP();
  SetIntVar(params[0], points);
  ReportLine({"Count VP:", SelFaction->GetFactionName(), "possess: ", IntToText(points), " VP(s), value stored in",
              params[0]});
  return 0;
}

// Checks all its parameters before it gives up, so one run can report several mistakes. Surplus
// parameters also end in an error return without a count, unlike in EvalEvent.
int32_t TScriptEngine::CountUnits(const TScriptParams& params) {
  using namespace script_counts;
  int32_t errors = 0;
  if (params.size() != 6) {
    ReportLine({"=> CountUnits command, need to have 6 parameters, syntax is: EvalUnits = AreaOrRegionUID; UIDType; "
                "FacUID; SubTypeUID; Operator; Value"});
    ++errors;
    if (params.size() < 6) return errors;
  }
  const bool areaForm = params[1] == AreaForm;
  const TArea* area = areaForm ? AreaOf(params[0]) : nullptr;
  if (areaForm && !area) {
    ReportLine({"=> CountUnits command, the Area", params[0], "is unknown."});
    ++errors;
  }
  const int32_t regionUID = areaForm ? -1 : StrToIntSafe(params[0], true, -1);
  if (!areaForm && !IsMapRegion(regionUID)) errors += ReportUnknownRegion("CountUnits", params[0]);
  TFaction* faction = nullptr;
  // An integer is looked up as a faction UID, any other text as a faction tag.
  if (IsInteger(Trim(params[2])))
    faction = Owner && Owner->Factions ? Owner->Factions->GetFactionByUID(StrToIntSafe(params[2], true, -1), false)
                                       : nullptr;
  else
    faction = FindFactionByTag(params[2]);
  if (!faction || !faction->Regions) {
    ReportLine({"=> CountUnits command, the Faction", IntToText(StrToIntSafe(params[2], true, 0)), "is unknown."});
    ++errors;
  }
  const int32_t unitClass = StrToIntSafe(params[3], true, 0);
  if (unitClass > HighestUnitClass) {
    ReportLine({"=> CountUnits command, SubType too high.", IntToText(unitClass)});
    ++errors;
  }
  // Everything below relies on this exit: past it the area or region is known, and faction and its
  // Regions are not null.
  if (errors > 0) return errors;

  // -1 taken as a byte is 255, the member that stands for every class.
  std::bitset<256> classes;
  // Class 3 sets bit 3 alone. The cast also keeps the index within 0 to 255, and bitset::set
  // throws for an index beyond its size.
  classes.set(static_cast<uint8_t>(unitClass));
  int32_t count = 0;
  if (areaForm) {
    // Only regions the faction already has a record of: counting never
    // creates records.
    for (const int32_t uid : *area)
      if (const TRegion* record = faction->Regions->Fetch(uid, false)) count += record->CountUnitsOfClasses(classes);
  } else if (const TRegion* record = faction->Regions->Fetch(regionUID, true)) {
    count = record->CountUnitsOfClasses(classes);
  }

  const std::string op = Trim(params[4]);
  const int32_t value = StrToIntSafe(params[5], true, 0);
  if (op == "DICE") {
    const int32_t roll = Dice(value);
    // Holds only while the count is below the roll: against a roll of 4, a count of 3 passes and a
    // count of 4 fails. A larger value therefore allows larger counts to pass.
    if (!(count < roll)) EventStatus = 1;
    ReportLine({"CountUnits evaluated:", "Checking", IntToText(count), "vs Dice Roll of ", IntToText(roll),
                Verdict(EventStatus)});
    return 0;
  }
  // This command evaluates three operators besides DICE; any other text returns here with
  // EventStatus unchanged.
  if (op != "=" && op != "<=" && op != ">=") return 0;
  if (!Compare(op, count, value)) EventStatus = 1;
  if (op == "=")
    ReportLine({"CountUnits evaluated:", "Checking", IntToText(value), "equal to", IntToText(count),
                Verdict(EventStatus)});
  else
    ReportLine({"CountUnits evaluated:", "Checking", IntToText(count), ComparisonWords(op), IntToText(value),
                Verdict(EventStatus)});
  return 0;
}

// Stops at the first bad parameter, unlike CountUnits. The faction is the selected one, and the
// count covers the whole map, the selected region or one area.
int32_t TScriptEngine::CountUnitDef(const TScriptParams& params) {
  using namespace script_counts;
  if (params.size() != 4) {
    ReportLine({"=> CountUnitDef command, need to have 4 parameters, syntax is: CountUnitDef = MAPorREGorAreaUID; "
                "UnitDefType; Operator; Value"});
    return 1;
  }
  if (!SelFaction || !SelFaction->Regions) {
    ReportLine({"=> CountUnitDef command, no faction selected."});
    return 1;
  }
  const std::string where = UpperCase(Trim(params[0]));
  const TArea* area = nullptr;
  if (where == "REG") {
    if (!SelRegion) {
      ReportLine({"=> CountUnitDef command, no region selected."});
      return 1;
    }
  } else if (where != "MAP") {
    area = AreaOf(params[0]);
    // A text that is not an integer is refused even if the area look-up returned something.
    if (!area || !IsInteger(Trim(params[0]))) {
      ReportLine({"=> CountUnitDef command, unknown Area Alias ", params[0]});
      return 1;
    }
  }
  const int32_t defUID = StrToIntSafe(params[1], true, -1);
  // The fallback of -1 for unreadable text fails the range test, so it ends as an unknown
  // definition; UID 0 is accepted.
  const TUnitDef* def = UnitDefs && defUID >= 0 && defUID < UnitDefs->Count() ? UnitDefs->Get(defUID) : nullptr;
  if (!def) {
    ReportLine({"=> CountUnitDef command, unknown UnitDef Alias ", params[1]});
    return 1;
  }

  // Only the faction's own records are counted, and none is created.
  int32_t count = 0;
  if (where == "MAP") {
    // Every region of the map where the faction has a record: its records.
    for (int32_t r = 0; r < SelFaction->Regions->Count(); ++r)
      count += SelFaction->Regions->Get(r)->CountUnitDef(def, true);
  } else if (where == "REG") {
    // SelRegion supplies only the UID; the record counted is the selected faction's own, and
    // without one the count stays 0.
    if (const TRegion* record = SelFaction->Regions->Fetch(SelRegion->UID, false))
      count = record->CountUnitDef(def, true);
  } else {
    for (const int32_t uid : *area)
      if (const TRegion* record = SelFaction->Regions->Fetch(uid, false)) count += record->CountUnitDef(def, true);
  }

  const std::string& op = params[2];
  const int32_t value = StrToIntSafe(params[3], true, 0);
  if (op == "DICE") {
    const int32_t roll = Dice(value);
    // Same rule as DICE in CountUnits: the condition fails as soon as the count reaches the roll.
    if (!(count < roll)) EventStatus = 1;
    ReportLine({"CountUnitDef evaluated:", "Checking", IntToText(count), "vs Dice Roll of ", IntToText(roll),
                Verdict(EventStatus)});
    return 0;
  }
  const char* words = op == "=" ? "equal to"
                      : op == "<=" ? "at most equal to"
                      : op == ">=" ? "at least equal to"
                      : op == "<"  ? "lower than"
                      : op == ">"  ? "greater than"
                                   : nullptr;
  // Keeps unknown operators away from Compare, which would take them for ">".
  if (!words) return 0;
  if (!Compare(op, count, value)) EventStatus = 1;
  if (op == "=")
    ReportLine({"CountUnitDef evaluated:", "Checking", IntToText(value), words, IntToText(count),
                Verdict(EventStatus)});
  else
    ReportLine({"CountUnitDef evaluated:", "Checking", IntToText(count), words, IntToText(value),
                Verdict(EventStatus)});
  return 0;
}

// The fixed result of 1 lets callers return it directly or add it to their error count.
int32_t TScriptEngine::ReportUnknownRegion(const std::string& keyword, const std::string& uidText) {
  ReportLine({"=> " + keyword + " command, the Region", uidText, "is unknown."});
  return 1;
}

// Makes the selected faction's record of the region current. Without a faction the region is
// cleared and no error is counted; an unknown region is cleared too but returns 1, so the previous
// region never survives this call.
int32_t TScriptEngine::SelectRegionRecord(int32_t regionUID) {
  using namespace script_counts;
  if (!SelFaction || !SelFaction->Regions) {
    SetCurrentRegion(nullptr);
    return 0;
  }
  if (!IsMapRegion(regionUID)) {
    SetCurrentRegion(nullptr);
    return ReportUnknownRegion("Select", IntToText(regionUID));
  }
  // The true argument lets Fetch create a missing record, in contrast to the false used by the
  // counts over areas.
  SetCurrentRegion(SelFaction->Regions->Fetch(regionUID, true));
  return 0;
}

}  // namespace tolk
