// Script actions that set one value of the current region, of every land region or of an area's regions, or of the
// selected faction: control, loyalty, development, transport, victory points, blocking, colonial state, styles.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/fields.h"
#include "factions/colonial_module.h"
#include "factions/faction.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "script/script_engine.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// ChgColonialPen leaves a region at this value alone, and it lies one above
// HighestColonialPenByChange, so adding to a lower penetration stops at 100 and cannot arrive
// here. Only the direct setter, ColonialPen, passes a value on without that cap.
constexpr int32_t FullColonialPen = 101;
// What the integer reading gives back for a text that is no integer.
constexpr int32_t NoIntegerValue = std::numeric_limits<int32_t>::min();
constexpr int32_t HighestColonialPenByChange = 100;

std::string PieceCount(const TScriptParams& params) { return IntToText(static_cast<int64_t>(params.size())); }

// False also while RegionDefs is not there, so the callers then treat a region as not land instead
// of reading a missing table.
bool IsLand(int32_t regionUID) { return RegionDefs && RegionDefs->IsLandRegion(regionUID); }

// Gives an empty name for a UID outside the table or without a definition, so a report can be
// written for a region that has no TRegion record at hand, as in the area form of BlockState.
std::string RegionNameOf(int32_t regionUID) {
  const TRegionDef* def = RegionDefs && regionUID >= 0 && regionUID < RegionDefs->Count() ? RegionDefs->Get(regionUID)
                                                                                         : nullptr;
  return def ? def->Name : std::string();
}

// The value piece of a keyword whose value must be an integer; false when it is none.
bool IntegerValue(const TScriptParams& params, int32_t& value) {
  // The value is the last piece, which lets one reading serve both "Value" and "ALL;Value". The
  // emptiness test must come first, because back() on an empty list is undefined and the callers
  // get here even after reporting a wrong number of pieces.
  return !params.empty() && StrToIntChecked(params.back(), value, NoIntegerValue);
}

// Every land region's shared record, in UID order.
template <typename Action>
void ForEachLandRegion(TRegionCmns* commons, Action action) {
  // Without the shared records nothing is done. UIDs with no record and regions that are not land
  // are passed over, so the action always receives an existing record.
  if (!commons) return;
  for (int32_t uid = 0; uid < commons->Count(); ++uid)
    if (TRegionCmn* common = commons->Get(uid); common && IsLand(uid)) action(*common);
}

}  // namespace

// The two-piece form: the first piece names the region the value goes to, and the faction's record of it becomes
// the current region. A UID naming no region of the map is an error and fetches nothing. The errors reported.
static int32_t SetterSwitchToNamedRegion(TScriptEngine& engine, const TScriptParams& params, const std::string& keyword) {
  // With one piece the current region stays as it is and the caller must have checked that there
  // is one. The caller must also have checked SelFaction, which is read below without a test.
  if (params.size() != 2) return 0;
  const int32_t uid = TScriptEngine::SetterNumber(params[0]);
  if (!engine.CheckRegionUID(keyword, uid)) return 1;
  // The switch outlasts the keyword: the named region remains the current one, so script lines
  // that follow and name no region act on it too. If no current region results, the caller gets 1
  // and must not touch SelRegion.
  engine.SetCurrentRegion(engine.SelFaction->Regions->Fetch(uid, true));
  return engine.SelRegion ? 0 : 1;
}

// Accepts "Value" or "RegionUID;Value". All checks run before anything is changed, so one bad line
// can report several problems at once, and the result is the number of errors counted.
int32_t TScriptEngine::SetControl(const TScriptParams& params) {
  int32_t errors = 0;
  if (params.empty() || params.size() > 2) {
    ReportLine({"=> SetControl command, erroneous number of params", PieceCount(params)});
    ++errors;
  }
  if (!SelFaction) {
    ReportLine({"=> SetControl command, no faction selected"});
    ++errors;
  }
  // A missing region matters only in the one-piece form, since the two-piece form brings its own.
  // It is reported but not added to the errors: with a faction selected, the action then ends with
  // 0 and changes nothing.
  const bool noRegion = params.size() == 1 && !SelRegion;
  if (noRegion) ReportLine({"SetControl command, no region selected"});
  if (errors > 0 || noRegion) return errors;
  if (const int32_t failed = SetterSwitchToNamedRegion(*this, params, "SetControl")) return failed;
  // By now SelRegion is the named region or the one selected before. The report reads Control back
  // from the region instead of repeating the script's number, so it shows what was really stored.
  SelRegion->SetControl(SetterNumber(params.back()));
  ReportLine({"SetControl", SelRegion->GetName(), "set to", IntToText(SelRegion->Control)});
  return 0;
}

// Takes the same two forms as SetControl, but here a missing region counts as an error.
int32_t TScriptEngine::SetLoyalty(const TScriptParams& params) {
  int32_t errors = 0;
  if (params.empty() || params.size() > 2) {
    ReportLine({"=> SetLoyalty command, erroneous number of params", PieceCount(params)});
    ++errors;
  }
  if (!SelFaction) {
    ReportLine({"=> SetLoyalty command, no faction selected"});
    ++errors;
  }
  if (params.size() == 1 && !SelRegion) {
    ReportLine({"=> SetLoyalty command, no region selected"});
    ++errors;
  }
  if (errors > 0) return errors;
  if (const int32_t failed = SetterSwitchToNamedRegion(*this, params, "SetLoyalty")) return failed;
  const int32_t value = SetterNumber(params.back());
  TRegionCmn* common = SelRegion->GetCommon();
  // Under the simple loyalty rule the value goes to the region's shared record, so it is not tied
  // to the selected faction and the report names none. Without the rule, or when the region has no
  // shared record, it goes to the selected faction's own record of the region.
  if (rulSimpleLoyalty && common) {
    common->SetLoyalty(value);
    ReportLine({"SetLoyalty", SelRegion->GetName(), "set to", IntToText(common->GetLoyalty())});
  } else {
    SelRegion->SetLoyalty(value);
    ReportLine({"SetLoyalty", SelRegion->GetName(), "set to", IntToText(SelRegion->GetLoyalty()), "for",
                SelFaction->GetFactionName()});
  }
  return 0;
}

// Sets the development level of the current region, or of every land region when two pieces are
// given. No faction is needed, because the level is kept in the shared record.
int32_t TScriptEngine::CivLevel(const TScriptParams& params) {
  int32_t errors = 0;
  if (params.empty() || params.size() > 2) {
    ReportLine({"=> SetCivLevel command, erroneous number of params, Syntax is: CivLevel = [ALL;] Value",
                PieceCount(params)});
    ++errors;
  }
  if (!SelRegion && FindParam("ALL", params).empty()) {
    ReportLine({"=> SetCivLevel command, no region selected (and no ALL flag specified)"});
    ++errors;
  }
  int32_t level = 0;
  // A lone ALL passes the region check above but is no integer, so it is stopped here, before the
  // one-region path below reads SelRegion.
  if (!IntegerValue(params, level)) {
    ReportLine({"=> SetCivLevel command", "CivLevel is not an integer"});
    ++errors;
  }
  if (errors > 0) return errors;
  // This form has to return before SelRegion is used, as the whole map can be set with no region
  // selected.
  if (params.size() == 2) {
    ForEachLandRegion(RegionCommons(), [level](TRegionCmn& common) { common.SetDevLevel(level); });
    ReportLine({"SetCivLevel", "all regions set to", IntToText(level), "CivLevel"});
    return 0;
  }
  TRegionCmn* common = SelRegion->GetCommon();
  // A region that is not land is reported and skipped but is no script error, so the result stays
  // 0.
  if (!IsLand(SelRegion->UID) || !common) {
    ReportLine({"SetCivLevel ignored:", SelRegion->GetName(), "can't set the civ level of a non land region"});
    return 0;
  }
  common->SetDevLevel(level);
  ReportLine({"SetCivLevel", SelRegion->GetName(), "set to", IntToText(level)});
  return 0;
}

// The style lives in the shared record, so it holds for the region whichever faction is selected.
// A region without that record is left with no report and no error.
int32_t TScriptEngine::RegionStyle(const TScriptParams& params) {
  int32_t errors = 0;
  if (params.size() != 1) {
    ReportLine({"=> SetCityStyle/SetRegionStyle command, erroneous number of params, Syntax is: CityStyle = Value"});
    ++errors;
  }
  if (!SelRegion) {
    ReportLine({"=> SetRegionStyle (SetCityStyle) command, no region selected"});
    ++errors;
  }
  if (errors > 0) return errors;
  TRegionCmn* common = SelRegion->GetCommon();
  if (!common) return 0;
  common->CityStyle = SetterNumber(params[0]);
  ReportLine({"SetRegionStyle", IntToText(SelRegion->UID), SelRegion->GetName(), "set to", IntToText(common->CityStyle)});
  return 0;
}

// Needs a selected faction but no region. The field is written directly, while the report asks
// GetFactionStyle, so it shows the style the faction answers with.
int32_t TScriptEngine::SetFacStyle(const TScriptParams& params) {
  int32_t errors = 0;
  if (params.size() != 1) {
    ReportLine({"=> SetFacStyle command, erroneous number of params, Syntax is: SetFacStyle = Value"});
    ++errors;
  }
  if (!SelFaction) {
    ReportLine({"=> SetFacStyle command, No Faction selected"});
    ++errors;
  }
  if (errors > 0) return errors;
  SelFaction->FactionStyle = SetterNumber(params[0]);
  ReportLine({"SetFacStyle", SelFaction->GetFactionName(), "set to", IntToText(SelFaction->GetFactionStyle())});
  return 0;
}

// Checks its pieces as CivLevel does, but the two forms store differently: the whole-map form
// overwrites each land region's level, while the one-region form keeps the higher of the old and
// the new. Level 2 over a stored 3 leaves 3 in the one-region form and gives 2 in the other.
int32_t TScriptEngine::Transport(const TScriptParams& params) {
  int32_t errors = 0;
  if (params.empty() || params.size() > 2) {
    ReportLine({"=> Transport command, erroneous number of params, Syntax is: Transport = [ALL;] Value",
                PieceCount(params)});
    ++errors;
  }
  if (!SelRegion && FindParam("ALL", params).empty()) {
    ReportLine({"=> Transport command, no region selected (and no ALL flag specified)"});
    ++errors;
  }
  int32_t level = 0;
  if (!IntegerValue(params, level)) {
    ReportLine({"=> Transport command", "TransportLvl is not an integer"});
    ++errors;
  }
  if (errors > 0) return errors;
  if (params.size() == 2) {
    // The whole map is set, lower or higher.
    ForEachLandRegion(RegionCommons(), [level](TRegionCmn& common) { common.TransportLvl = level; });
    ReportLine({"Transport Level", "all regions set to", IntToText(level), "Transport level"});
    return 0;
  }
  TRegionCmn* common = SelRegion->GetCommon();
  if (!IsLand(SelRegion->UID) || !common) {
    ReportLine({"Transport Level ignored:", SelRegion->GetName(), "can't set the transport level of a non land region"});
    return 0;
  }
  // One region is only ever improved: a script line never tears up a better network.
  common->TransportLvl = std::max(common->TransportLvl, level);
  ReportLine({"Transport Level", SelRegion->GetName(), "set to", IntToText(level)});
  return 0;
}

// Works on the current region only and has no form naming another. The value must be an integer; a
// text that is none is an error and leaves the victory points as they were.
int32_t TScriptEngine::VP(const TScriptParams& params) {
  int32_t errors = 0;
  if (params.size() != 1) {
    ReportLine({"=> SetVP command, erroneous number of params, Syntax is: VP = Value", PieceCount(params)});
    ++errors;
  }
  if (!SelRegion) {
    ReportLine({"=> SetVP command, no region selected"});
    ++errors;
  }
  int32_t value = 0;
  if (!IntegerValue(params, value)) {
    ReportLine({"=> SetVP command", "VP is not an integer"});
    ++errors;
  }
  if (errors > 0) return errors;
  if (TRegionCmn* common = SelRegion->GetCommon()) common->VP = value;
  ReportLine({"SetVP", SelRegion->GetName(), "set to", IntToText(value), "VP(s)"});
  return 0;
}

// The value comes first here and the optional area second, the reverse of the setters that take
// "RegionUID;Value". That is why the first piece is parsed directly instead of through
// IntegerValue, which reads the last one.
int32_t TScriptEngine::BlockState(const TScriptParams& params) {
  int32_t errors = 0;
  if (params.empty() || params.size() > 2) {
    ReportLine({"=> BlockState command, erroneous number of params, Syntax is: BlockState = <Value> [;<AreaAlias>]",
                PieceCount(params)});
    ++errors;
  }
  if (params.size() == 1 && !SelRegion) {
    ReportLine({"=> BlockState command, no region selected and no area specified."});
    ++errors;
  }
  int32_t value = 0;
  if (params.empty() || !StrToIntChecked(params[0], value, NoIntegerValue)) {
    ReportLine({"=> BlockState command", "BlockState is not an integer"});
    ++errors;
  }
  if (errors > 0) return errors;
  // With one piece the current region is blocked or freed and the area code below is not reached,
  // so only this branch relies on SelRegion.
  if (params.size() == 1) {
    if (TRegionCmn* common = SelRegion->GetCommon()) common->BlockState = value;
    ReportLine({"BlockState", IntToText(SelRegion->UID), SelRegion->GetName(), "set to", IntToText(value)});
    return 0;
  }
  // An area naming nothing has no regions to block.
  const TArea* area = CheckAreaUID("BlockState", SetterNumber(params[1]));
  if (!area) return 1;
  TRegionCmns* commons = RegionCommons();
  for (int32_t i = 0; i < area->Count(); ++i) {
    const int32_t uid = area->Get(i);
    // A bad UID in the area does not stop the loop. If 2 of an area's 5 regions fail the check,
    // the other 3 are still handled and the action returns 2.
    if (!CheckRegionUID("BlockState", uid)) {
      ++errors;
      continue;
    }
    if (TRegionCmn* common = commons ? commons->Get(uid) : nullptr) common->BlockState = value;
    ReportLine({"BlockState", IntToText(uid), RegionNameOf(uid), "set to", IntToText(value)});
  }
  return errors;
}

// Stores the given penetration as it comes, with no limit applied here, so a script can set 101
// this way. As in SetControl, a missing region in the one-piece form is reported without being
// counted.
int32_t TScriptEngine::ColonialPen(const TScriptParams& params) {
  int32_t errors = 0;
  if (params.empty() || params.size() > 2) {
    ReportLine({"=> SetColonialPen command, erroneous number of params", PieceCount(params)});
    ++errors;
  }
  if (!SelFaction) {
    ReportLine({"=> SetColonialPen command, no faction selected"});
    ++errors;
  }
  const bool noRegion = params.size() == 1 && !SelRegion;
  if (noRegion) ReportLine({"SetColonialPen command, no region selected"});
  // Only a notice: it is not counted as an error and the action goes on. ColStatus treats the same
  // case as an error and stops.
  if (SelRegion && !IsLand(SelRegion->UID)) ReportLine({"SetColonialPen command, not a land region."});
  if (errors > 0 || noRegion) return errors;
  if (const int32_t failed = SetterSwitchToNamedRegion(*this, params, "SetColonialPen")) return failed;
  SelRegion->SetColonialPen(SetterNumber(params.back()));
  ReportLine({"SetColonialPen", SelRegion->GetName(), "set to", IntToText(SelRegion->ColonialPen)});
  return 0;
}

// Adds a signed amount to the stored penetration, where ColonialPen replaces it. Checks and
// accepted forms are otherwise those of ColonialPen.
int32_t TScriptEngine::ChgColonialPen(const TScriptParams& params) {
  int32_t errors = 0;
  if (params.empty() || params.size() > 2) {
    ReportLine({"=> ChgColonialPen command, erroneous number of params", PieceCount(params)});
    ++errors;
  }
  if (!SelFaction) {
    ReportLine({"=> ChgColonialPen command, no faction selected"});
    ++errors;
  }
  const bool noRegion = params.size() == 1 && !SelRegion;
  if (noRegion) ReportLine({"ChgColonialPen command, no region selected"});
  if (SelRegion && !IsLand(SelRegion->UID)) ReportLine({"ChgColonialPen command, not a land region."});
  if (errors > 0 || noRegion) return errors;
  if (SelRegion && SelRegion->ColonialPen == FullColonialPen) {
    // A full penetration is a status of its own; a change would quietly drop it.
    ReportLine({"[Warning]", "ChgColonialPen", SelRegion->GetName(),
                "no change will be done, as already at 101. Change status instead"});
    return 0;
  }
  if (const int32_t failed = SetterSwitchToNamedRegion(*this, params, "ChgColonialPen")) return failed;
  // The sum is made in 64 bits so that two large numbers cannot overflow before the limits apply.
  // A penetration of 95 changed by 10 gives 105 and is passed on as 100; the lower limit only
  // keeps the cast back to 32 bits in range.
  const int64_t changed = static_cast<int64_t>(SelRegion->ColonialPen) + SetterNumber(params.back());
  SelRegion->SetColonialPen(static_cast<int32_t>(std::clamp<int64_t>(changed, INT32_MIN, HighestColonialPenByChange)));
  ReportLine({"ChgColonialPen", SelRegion->GetName(), "changed to", IntToText(SelRegion->ColonialPen)});
  return 0;
}

// Sets the region's colonial status and, for the capital of a colonial area, has the module update
// the whole area. Each failed check counts as an error, and nothing is changed if there is one.
int32_t TScriptEngine::ColStatus(const TScriptParams& params) {
  int32_t errors = 0;
  if (params.empty() || params.size() > 2) {
    ReportLine({"=> SetColStatus command, erroneous number of params", PieceCount(params)});
    ++errors;
  }
  if (!SelFaction) {
    ReportLine({"=> SetColStatus command, no faction selected"});
    ++errors;
  }
  if (params.size() == 1 && !SelRegion) {
    ReportLine({"=> SetColStatus command, no region selected"});
    ++errors;
  }
  if (SelRegion && !IsLand(SelRegion->UID)) {
    ReportLine({"=> SetColStatus command, not a land region."});
    ++errors;
  }
  if (errors > 0) return errors;
  if (const int32_t failed = SetterSwitchToNamedRegion(*this, params, "SetColStatus")) return failed;
  SelRegion->SetColStatus(SetterNumber(params.back()));
  // The capital carries its colonial area's status: the area follows it at once.
  TColonialModule* module = GameColonialModule();
  // The new status must already be stored when the module updates the area. With no colonial
  // module, or for a region that is no area capital, only the region's own status changes.
  if (module && module->IsAreaCapital(SelRegion->UID))
    if (const TColonialArea* area = module->GetAreaOfRegion(SelRegion->UID))
      module->UpdateColonialStatus(area->UID, false);
  ReportLine({"SetColStatus", SelRegion->GetName(), "set to", IntToText(SelRegion->ColStatus)});
  return 0;
}

// Takes the development amount itself, where CivLevel takes a level. It has no whole-map form and
// accepts only an integer.
int32_t TScriptEngine::Development(const TScriptParams& params) {
  int32_t errors = 0;
  if (params.size() != 1) {
    ReportLine({"=> SetDevelopment command, erroneous number of params, Syntax is: Development = Value",
                PieceCount(params)});
    ++errors;
  }
  if (!SelRegion) {
    ReportLine({"=> SetDevelopment command, no region selected"});
    ++errors;
  }
  int32_t value = 0;
  if (!IntegerValue(params, value)) {
    ReportLine({"=> SetDevelopment command", "Development is not an integer"});
    ++errors;
  }
  if (errors > 0) return errors;
  // The notice does not end the action: a region that is not land still gets the value if it has a
  // shared record.
  if (!IsLand(SelRegion->UID)) ReportLine({"SetDevelopment command, not a land region."});
  if (TRegionCmn* common = SelRegion->GetCommon()) {
    common->SetDevelopment(value);
    // A development of 100 would give level 4, which no table of levels has: the level stays within 0..3.
    common->GetDevLevel();
  }
  ReportLine({"SetDevelopment", SelRegion->GetName(), "set to", IntToText(value)});
  return 0;
}

// The one piece is stored as text exactly as it was handed over, without parsing. A region that is
// not land is only reported, as in Development.
int32_t TScriptEngine::PlannedCityName(const TScriptParams& params) {
  int32_t errors = 0;
  if (params.size() != 1) {
    ReportLine({"=> SetPlannedCityName command, erroneous number of params, Syntax is: PlanCityName = Name",
                PieceCount(params)});
    ++errors;
  }
  if (!SelRegion) {
    ReportLine({"=> SetPlannedCityName command, no region selected"});
    ++errors;
  }
  if (errors > 0) return errors;
  if (!IsLand(SelRegion->UID)) ReportLine({"SetPlannedCityName command, not a land region."});
  if (TRegionCmn* common = SelRegion->GetCommon()) common->PlannedCityName = params[0];
  ReportLine({"SetPlannedCityName", SelRegion->GetName(), "set to", params[0]});
  return 0;
}

}  // namespace tolk
