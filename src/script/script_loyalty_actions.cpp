// Script actions that fix stacks and units in place, hand the selected faction's regions to sub-factions, change
// loyalty towards the selected faction and scale its loyalty changes in a Grand Area.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/log.h"
#include "core/strings.h"
#include "definitions/factions.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "script/script_engine.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// These script actions work on whatever the engine has selected: a stack, a unit, a region or a
// faction. An action checks the selection and the pieces of its line, changes the object and
// writes the outcome to the report; the number returned is the count of errors, and a missing
// selection is often only a warning that returns 0. Both loyalty changes first pass through
// LoyaltyLineChecks and then LoyaltyAmount, so nothing is changed until the line is known to be
// usable. ChangeLoyaltyFac works on the selected faction's loyalty, ChangeLoyalty on the value the
// region shares.
std::string LoyaltyPieceCount(const TScriptParams& params) {
  return IntToText(static_cast<int64_t>(params.size()));
}

// A missing table or a UID outside it gives an empty name, so a report line can be built for any
// area entry without a check by the caller.
std::string LoyaltyRegionName(int32_t regionUID) {
  const TRegionDef* def = RegionDefs && regionUID >= 0 && regionUID < RegionDefs->Count() ? RegionDefs->Get(regionUID)
                                                                                         : nullptr;
  return def ? def->Name : std::string();
}

// The loyalty amount of a line: text that is no number would read as 0 and change nothing while the report says
// it was done, so it is an error line.
bool LoyaltyAmount(TScriptEngine& engine, const std::string& keyword, const std::string& piece, int32_t& amount) {
  if (TryParseInteger(Trim(piece), amount)) return true;
  engine.ReportLine({"=> " + keyword + " command, Amount is not a number:", piece});
  return false;
}

// The faction definition a sub-faction line names; reports the unknown tag.
const TFactionDef* SubFactionDef(TScriptEngine& engine, const std::string& keyword, const std::string& tag) {
  // The lookup uses the trimmed tag, while the report below shows the piece as it was written.
  const TFactionDef* def = FactionDefs ? FactionDefs->GetFactionByTag(Trim(tag)) : nullptr;
  if (!def) engine.ReportLine({"=> " + keyword + ": Unknown FactionTag", tag});
  return def;
}

// Steps shared by ChangeLoyaltyFac and ChangeLoyalty: the piece count, the area of a two-piece line (with the
// selected faction's record of its first region becoming the current region when none is) and the region check.
// The errors reported; area is the line's area or nullptr; stop is set when the keyword ends at once.
int32_t LoyaltyLineChecks(TScriptEngine& engine, const TScriptParams& params, const std::string& keyword,
                          bool needsFaction, TArea*& area, bool& stop) {
  int32_t errors = 0;
  area = nullptr;
  stop = false;
  // A wrong count does not end the checks, so one pass can report several errors: three pieces
  // with no faction and no region selected give 3 when a faction is needed.
  if (params.empty() || params.size() > 2) {
    engine.ReportLine({"=> " + keyword + " command, Invalid number of params, Params count:", LoyaltyPieceCount(params)});
    ++errors;
  }
  if (params.size() == 2) {
    const int32_t areaUID = StrToIntSafe(params[0], true, -1);
    // An area below 0 names no area either.
    area = areaUID >= 0 ? TScriptEngine::FindArea(areaUID) : nullptr;
    // Without a valid area the later checks are skipped. The count was fine to get here, so the
    // result is 1.
    if (!area) {
      engine.ReportLine({"=> " + keyword +
                             " command, if two parameters, the first is an area. If one parameter, do a SelectRegion "
                             "first, the parameter being the amount to change.",
                         LoyaltyPieceCount(params)});
      stop = true;
      return errors + 1;
    }
    // This has to come before the region check below, which would otherwise refuse an area line
    // given without a selected region. An empty area selects nothing, so that check still reports
    // it.
    if (!engine.SelRegion && area->Count() > 0 && engine.SelFaction && engine.SelFaction->Regions)
      engine.SetCurrentRegion(engine.SelFaction->Regions->Fetch(area->Get(0), true));
  }
  if (needsFaction && !engine.SelFaction) {
    engine.ReportLine({"=> " + keyword + " command, no Faction selected"});
    ++errors;
  }
  // Area lines are held to this too: without a selected faction the step above picks no region, so
  // one must already be current.
  if (!engine.SelRegion) {
    engine.ReportLine({"=> " + keyword + " command, no region selected"});
    ++errors;
  }
  return errors;
}

// Adds the amount to the shared loyalty of the region; false when the region has no shared loyalty (-1).
bool AddSharedLoyalty(TRegionCmn* common, int32_t amount) {
  // -1 marks a region without shared loyalty, so it must be tested before adding; otherwise the
  // mark itself would be taken for a number.
  if (!common || common->GetLoyalty() == -1) return false;
  const int64_t value = static_cast<int64_t>(common->GetLoyalty()) + amount;
  // The sum is made in 64 bits so that a huge amount cannot overflow before it is limited: 95 plus
  // 10 gives 105 and is stored as 100, 40 minus 60 gives -20 and is stored as -1.
  common->SetLoyalty(static_cast<int32_t>(std::clamp<int64_t>(value, -1, 100)));
  return true;
}

}  // namespace

// ---- Fixing ----

int32_t TScriptEngine::ChgGroupFixing(const TScriptParams& params) {
  if (params.size() != 1) {
    ReportLine({"=> ChangeGroupFixing command, you need to specify the new Fixation type"});
    return 1;
  }
  // A missing stack is a warning and not an error, so it does not add to the script's error count;
  // a wrong number of pieces does.
  if (!SelGroup) {
    ReportLine({"[Warning] ChangeGroupFixing: No Selected Group."});
    return 0;
  }
  const int32_t value = StrToIntSafe(params[0], true, 0);
  for (int32_t i = 0; i < SelGroup->Count(); ++i)
    if (TUnit* unit = SelGroup->GetUnit(i)) unit->LockTurns = value;
  // The report reads the value back from the first unit, which stands for the whole stack because
  // the loop gave the same value to each unit. Without a first unit it shows 0.
  const TUnit* first = SelGroup->GetUnit(0);
  const TRegion* region = SelGroup->pStartRegion();
  ReportLine({"Group", SelGroup->GetName(), "has now this fixation value: ", IntToText(first ? first->LockTurns : 0),
              "in region", region ? region->GetName() : std::string()});
  // Never unlinked here: a merge with the stack it followed would free the selected stack.
  if (SelGroup->IsLocked(true, 0)) SelGroup->CancelMove(false);
  return 0;
}

int32_t TScriptEngine::SetFixing(const TScriptParams& params) {
  if (params.size() != 1) {
    ReportLine({"=> SetFixing command, you need to specify the new Fixation type"});
    return 1;
  }
  if (!SelUnit) {
    ReportLine({"[Warning] SetFixing: No Selected Unit."});
    return 0;
  }
  const int32_t value = StrToIntSafe(params[0], true, 0);
  SelUnit->LockTurns = value;
  const TRegion* region = SelUnit->GetRegion();
  ReportLine({"Unit", SelUnit->GetName(), "has now this fixation value: ", IntToText(value), "in region",
              region ? region->GetName() : std::string()});
  // A fixed unit holds its stack back, so the move of the whole parent group is cancelled. The
  // value 0 leaves a planned move as it is, and a unit without a group needs nothing more.
  if (value != 0)
    if (TGroup* group = SelUnit->GetParentGroup()) group->CancelMove(false);
  return 0;
}

// ---- Sub-faction regions ----

int32_t TScriptEngine::AddSubFacRgn(const TScriptParams& params) {
  if (!SelFaction) {
    ReportLine({"[Warning] AddSubFacRgn: No faction selected"});
    return 0;
  }
  if (params.size() != 2) {
    ReportLine({"=> AddSubFacRgn: Need to give the FactionTag & Region UID."});
    return 1;
  }
  const TFactionDef* def = SubFactionDef(*this, "AddSubFacRgn", params[0]);
  if (!def) return 1;
  const int32_t regionUID = StrToIntSafe(params[1], true, -1);
  if (!CheckRegionUID("AddSubFacRgn", regionUID)) return 1;
  // The pair is region first, sub-faction second; RemSubFacRgn compares in that order. The list is
  // not searched first, so repeating a line adds the pair again.
  SelFaction->SubFactionRegions.emplace_back(regionUID, def->UID);
  ReportLine({"AddSubFacRgn:", SelFaction->GetFactionName(), "Region:", params[1], "belong to SubFaction", def->Name});
  return 0;
}

int32_t TScriptEngine::RemSubFacRgn(const TScriptParams& params) {
  if (!SelFaction) {
    ReportLine({"[Warning] RemSubFacRgn: No faction selected"});
    return 0;
  }
  if (params.size() != 2) {
    ReportLine({"=> RemSubFacRgn: Need to give the FactionTag & Region UID."});
    return 1;
  }
  const TFactionDef* def = SubFactionDef(*this, "RemSubFacRgn", params[0]);
  if (!def) return 1;
  const int32_t regionUID = StrToIntSafe(params[1], true, -1);
  if (!CheckRegionUID("RemSubFacRgn", regionUID)) return 1;
  const int32_t defUID = def->UID;
  // Both halves must match, so the same region listed under another sub-faction stays. All equal
  // pairs go at once, which undoes repeated additions with a single line.
  std::erase_if(SelFaction->SubFactionRegions,
                [regionUID, defUID](const auto& pair) { return pair.first == regionUID && pair.second == defUID; });
  ReportLine(
      {"RemSubFacRgn:", SelFaction->GetFactionName(), "Region:", params[1], "removed from SubFaction", def->Name});
  return 0;
}

// ---- Loyalty ----

int32_t TScriptEngine::AddLoyFacCoeff(const TScriptParams& params) {
  if (!SelFaction) {
    ReportLine({"[Warning] AddLoyFacCoeff: No faction selected"});
    return 0;
  }
  if (params.size() != 2) {
    ReportLine({"=> AddLoyFacCoeff: Need to give the Area UID & Coefficient."});
    return 1;
  }
  const int32_t areaUID = StrToIntSafe(params[0], true, -1);
  const TArea* area = areaUID >= 0 ? FindArea(areaUID) : nullptr;
  // Only areas of hierarchy 1 are accepted, as the coefficient is kept per Grand Area. The null
  // test comes first because the hierarchy and, later, the name are read from the area.
  if (!area || area->Hierarchy != 1) {
    ReportLine({"=> AddLoyFacCoeff: The AreaUID is invalid, this must be a GrandArea identifier, $Canada for example"});
    return 1;
  }
  const int32_t coefficient = StrToIntSafe(params[1], true, 0);
  SelFaction->SetLoyaltyCoeff(areaUID, coefficient);
  ReportLine({"AddLoyFacCoeff:", SelFaction->GetFactionName(), area->Name, "Loyalty Coeff. set to:",
              IntToText(coefficient)});
  return 0;
}

int32_t TScriptEngine::ChangeLoyaltyFac(const TScriptParams& params) {
  TArea* area = nullptr;
  bool stop = false;
  int32_t errors = LoyaltyLineChecks(*this, params, "ChangeLoyaltyFac", true, area, stop);
  if (stop || errors > 0) return errors;
  int32_t amount = 0;
  // The amount is the last piece in both forms, "amount" and "area;amount". The checks above have
  // ruled out an empty line, so back() is valid here.
  if (!LoyaltyAmount(*this, "ChangeLoyaltyFac", params.back(), amount)) return 1;
  TRegionCmns* commons = RegionCommons();
  if (!commons) return 0;
  if (params.size() == 1) {
    commons->ChangeLoyalty(SelFaction, SelRegion->UID, false, amount);
    ReportLine({"ChangeLoyaltyFac, one region:", SelRegion->GetName(), "Loyalty now at",
                IntToText(SelRegion->GetLoyalty())});
    return 0;
  }
  // The area is not null here: a two-piece line whose area was not found has already returned
  // through stop.
  for (int32_t i = 0; i < area->Count(); ++i) {
    // Each step makes the faction's record of the region current, because the change and the
    // report both read SelRegion. The selection is not put back afterwards: later lines of the
    // script act on the last region of the area.
    SetCurrentRegion(SelFaction->Regions->Fetch(area->Get(i), true));
    if (!SelRegion) continue;
    commons->ChangeLoyalty(SelFaction, SelRegion->UID, false, amount);
    ReportLine({"ChangeLoyaltyFac, OnArea:", SelRegion->GetName(), "Loyalty now at", IntToText(SelRegion->GetLoyalty()),
                "for", SelFaction->GetFactionName()});
  }
  return 0;
}

int32_t TScriptEngine::ChangeLoyalty(const TScriptParams& params) {
  WriteLog({"TScriptEngine.ChangeLoyalty", "ChangeLoyalty is deprecated, use ChangeLoyaltyFac"}, LogReporting,
           ChannelMain);
  if (!rulSimpleLoyalty) {
    ReportLine({"[WARNING] ChangeLoyalty Only works with SimpleLoyalty for now"});
    return 0;
  }
  TArea* area = nullptr;
  bool stop = false;
  // No faction is asked for, since the shared value belongs to the region and not to one owner.
  int32_t errors = LoyaltyLineChecks(*this, params, "ChangeLoyalty", false, area, stop);
  if (stop || errors > 0) return errors;
  int32_t amount = 0;
  if (!LoyaltyAmount(*this, "ChangeLoyalty", params.back(), amount)) return 1;
  TRegionCmns* commons = RegionCommons();
  if (!commons) return 0;
  if (params.size() == 1) {
    TRegionCmn* common = commons->Get(SelRegion->UID);
    // A region without shared loyalty is passed over with neither a change nor a report line, and
    // the result is still 0.
    if (AddSharedLoyalty(common, amount))
      ReportLine({"ChangeLoyalty, one region:", SelRegion->GetName(), "Loyalty now at", IntToText(common->GetLoyalty())});
    return 0;
  }
  // Unlike the area walk of ChangeLoyaltyFac, this one goes by UID through the common records and
  // leaves the selection alone. The name therefore comes from the region definitions.
  // AddSharedLoyalty also refuses a null record, so the report line can read common freely.
  for (int32_t i = 0; i < area->Count(); ++i) {
    const int32_t regionUID = area->Get(i);
    TRegionCmn* common = commons->Get(regionUID);
    if (!AddSharedLoyalty(common, amount)) continue;
    ReportLine(
        {"ChangeLoyalty, OnArea:", LoyaltyRegionName(regionUID), "Loyalty now at", IntToText(common->GetLoyalty())});
  }
  return 0;
}

}  // namespace tolk
