// Script actions on a faction's advanced revolts (their figures, rebel pool and regions, and setting one off), its
// colonial status in a colonial area, and a region's pillage value.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/code_texts.h"
#include "core/fields.h"
#include "core/keyed_lists.h"
#include "factions/advanced_revolts.h"
#include "factions/colonial_module.h"
#include "factions/faction.h"
#include "forces/unit_defs.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "script/script_engine.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Fills in and sets off a faction's revolt, and sets the colonial status of an area and the
// pillage value of a region. The revolt figures, the pool and the regions share one record per
// faction, made on first use by whichever setter comes first. Setting a revolt off needs that
// record to be defined already, so the setters have to run earlier. The setters accept a faction
// tag as first piece and otherwise use the selected faction; the other actions work on the
// selection alone.
std::string RevoltText(int32_t value) { return std::to_string(value); }

// The faction owns the record through AdvRevolts. The reference stays good only as long as that
// pointer is not replaced.
TAdvRevolts& RevoltRecord(TFaction& faction) {
  if (!faction.AdvRevolts) faction.AdvRevolts = std::make_unique<TAdvRevolts>(&faction);
  return *faction.AdvRevolts;
}

// The faction of a list keyword with an optional leading tag: an odd count means the first piece is one. Nullptr with
// the error line when no faction has the tag.
TFaction* RevoltListFaction(TScriptEngine& engine, TScriptParams& pairs, const std::string& keyword) {
  // An even count has no tag, so the result is the selected faction, which may be null; the caller
  // has to test it.
  if (pairs.size() % 2 == 0) return engine.SelFaction;
  TFaction* faction = engine.FindFactionByTag(pairs[0]);
  if (!faction) engine.ReportLine({"=> " + keyword + ": No faction found with tag ", pairs[0]});
  // Removing the tag from the caller's copy makes the pairs start at index 0: TAG;12;3 becomes
  // 12;3.
  pairs.erase(pairs.begin());
  return faction;
}

// The pool and the regions are replaced only when every pair is sound: a bad alias in the middle of a list must not
// leave the faction with half a revolt.
int32_t ReplaceRevoltList(TScriptEngine& engine, const TScriptParams& params, bool regions) {
  const std::string keyword = regions ? "SetAdvRevoltLoc" : "SetAdvRevoltFP";
  TScriptParams pairs = params;
  // Has to be noted before RevoltListFaction removes the tag, which makes the count even.
  const bool tagged = pairs.size() % 2 != 0;
  TFaction* faction = RevoltListFaction(engine, pairs, keyword);
  // An unknown tag is an error, already reported by the helper. A line without a tag and without a
  // selected faction is left quietly with 0.
  if (!faction) return tagged ? 1 : 0;
  // A missing table counts as 0 entries, so every key is refused below and the table is not
  // reached through a null pointer later.
  const int32_t count = regions ? (RegionDefs ? RegionDefs->Count() : 0) : (UnitDefs ? UnitDefs->Count() : 0);
  std::vector<std::pair<int32_t, int32_t>> entries;
  for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
    // The default of -1 makes a piece that gives no number fail the range test instead of passing
    // for entry 0.
    const int32_t key = StrToIntSafe(pairs[i], true, -1);
    // Key 0 lies inside the table, and whether it is refused depends on the sysErroneousZero
    // setting.
    if (key < 0 || key >= count || (key == 0 && sysErroneousZero)) {
      engine.ReportLine({regions ? "=> SetAdvRevoltLoc: The Region UID is not valid (check your alias)."
                                 : "=> SetAdvRevoltFP: The Unit UID is not valid (check your alias).",
                         pairs[i]});
      return 1;
    }
    entries.emplace_back(key, StrToIntSafe(pairs[i + 1], true, 0));
  }
  // The record is fetched only after all pairs have passed, so a refused line does not create one.
  TAdvRevolts& record = RevoltRecord(*faction);
  TDoubleList& list = regions ? record.RevoltLocations : record.RevoltUnits;
  // With no pairs at all the loop below does not run, so an empty line, or a tag alone, leaves the
  // list empty.
  list.Clear();
  for (const auto& [key, value] : entries) {
    list.SetValue(key, value, true, true);
    if (regions) {
      const TRegionDef* def = RegionDefs->Get(key);
      engine.ReportLine({"SetAdvRevoltLoc", faction->GetFactionName(), RevoltText(key), def ? def->Name : "",
                         "is a revolt region with a coefficient of ", RevoltText(value)});
    } else {
      const TUnitDef* def = UnitDefs->Get(key);
      engine.ReportLine({"SetAdvRevoltFP", faction->GetFactionName(), RevoltText(key), def ? def->Name : "",
                         "in pool, quantity:", RevoltText(value)});
    }
  }
  return 0;
}

}  // namespace

// Writes the seven revolt figures in one go. The count of pieces decides the form: 8 means a
// leading faction tag, 7 means the selected faction.
int32_t TScriptEngine::SetAdvRevolt(const TScriptParams& params) {
  if (params.size() != 7 && params.size() != 8) {
    ReportLine({"SetAdvRevolt", "Syntax is either SetAdvRevolt = FacTag; RevoltStrength; RegenAmount; MaxRegen; "
                                "LosePerc; WinPerc; CityUp; CountryUp OR Same as first syntax, without FacTag"});
    return 1;
  }
  TFaction* faction = SelFaction;
  size_t first = 0;
  if (params.size() == 8) {
    faction = FindFactionByTag(params[0]);
    if (!faction) {
      ReportLine({"=> SetAdvRevolt: No faction found with tag ", params[0]});
      return 1;
    }
    first = 1;
  }
  // Reached with null only in the form without a tag; it ends quietly and counts as no error.
  if (!faction) return 0;
  TAdvRevolts& record = RevoltRecord(*faction);
  // The offset lets both forms use the same numbering. For LosePerc, number(3, 0) reads params[3]
  // without a tag and params[4] with one.
  auto number = [&](size_t n, int32_t def) { return StrToIntSafe(params[first + n], true, def); };
  record.RevoltStrength = number(0, 0);
  record.RegenAmount = number(1, 0);
  record.MaxRegen = number(2, 0);
  record.LosePerc = number(3, 0);
  record.WinPerc = number(4, 0);
  // The last two figures default to -1 where the others default to 0, so an unreadable piece here
  // stays apart from a written 0.
  record.CityUp = number(5, -1);
  record.CountryUp = number(6, -1);
  std::string list;
  // Joins the pieces as they were written, one per line and with the tag if there was one, so the
  // report shows the input and not the numbers read from it.
  for (size_t i = 0; i < params.size(); ++i) list += (i == 0 ? "" : "\n") + params[i];
  ReportLine({"SetAdvRevolt", faction->GetFactionName(), "Advanced revolts set with", list});
  return 0;
}

// Unit UIDs are checked against the unit table here and region UIDs against the region table
// below; everything else is shared.
int32_t TScriptEngine::SetAdvRevoltFP(const TScriptParams& params) { return ReplaceRevoltList(*this, params, false); }
int32_t TScriptEngine::SetAdvRevoltLoc(const TScriptParams& params) { return ReplaceRevoltList(*this, params, true); }

// Starts the selected faction's own revolt around the selected region. The checks run in a fixed
// order, and a missing faction, region or revolt ends the action at once because the later steps
// use them.
int32_t TScriptEngine::TriggerTribalRevolt(const TScriptParams& params) {
  int32_t errors = 0;
  if (params.size() != 1) {
    ReportLine({"=> Syntax is TriggerAdvRev = <RevoltTypeUID>"});
    ++errors;
  }
  if (!SelFaction) {
    ReportLine({"=> TriggerAdvRev, No faction selected"});
    return errors + 1;
  }
  if (!SelRegion) {
    ReportLine({"=> TriggerAdvRev, No region center selected"});
    return errors;
  }
  // A record may exist and still hold no revolt, so both are tested. Either case is a warning and
  // adds no error.
  if (!SelFaction->AdvRevolts || SelFaction->AdvRevolts->IsUndefined()) {
    ReportLine({"[WARNING] TriggerAdvRev, The faction don't have a revolt defined"});
    return errors;
  }
  // Guards the read of the first piece. A line with too many pieces goes on, so that its type is
  // checked and reported as well.
  if (params.empty()) return errors;
  const int32_t type = StrToIntSafe(params[0], true, -1);
  // The type must be exactly 5, 10 or 15; the default of -1 for an unreadable piece falls among
  // the unknown ones.
  if (type != 5 && type != 10 && type != 15) {
    ReportLine({"=> TriggerAdvRev, Alias unknown", params[0]});
    ++errors;
  }
  if (errors > 0) return errors;
  SelFaction->TriggerAdvRevolt(*SelFaction->AdvRevolts, SelRegion->UID, type);
  ReportLine({"TriggerAdvRev", RevoltText(SelFaction->UID), SelFaction->GetFactionName(), "revolt triggered, of type",
              RevoltText(type), "around", SelRegion->GetName()});
  return 0;
}

// Sets the selected faction's status in the capital region of a colonial area and has the colonial
// module bring the area up to date.
int32_t TScriptEngine::SetColStatusArea(const TScriptParams& params) {
  int32_t errors = 0;
  if (params.size() != 2) {
    ReportLine({"=> SetColonialStatusArea command, syntax is: SetColonialStatusArea = <ColAreaUID>;<Status>"});
    ++errors;
  }
  if (!SelFaction) {
    ReportLine({"=> SetColonialStatusArea, No faction selected"});
    ++errors;
  }
  // Both pieces are read below, so a shorter line stops here; a longer one has its area checked
  // first and returns its errors further down.
  if (params.size() < 2) return errors;
  const int32_t areaUID = StrToIntSafe(params[0], true, -1);
  const int32_t status = StrToIntSafe(params[1], true, 0);
  TColonialModule* module = GameColonialModule();
  TColonialArea* area = nullptr;
  // An area has to pass two tests: it must be in the map's area table and it must be known to the
  // colonial module.
  if (!Areas || areaUID < 0 || areaUID >= Areas->Count()) {
    ReportLine({"=> SetColonialStatusArea: Area alias is not correct:", params[0]});
    ++errors;
  } else {
    area = module ? module->GetAreaByUID(areaUID) : nullptr;
    if (!area) {
      ReportLine({"=> SetColonialStatusArea: The Area alias is not colonial area, see the file ColonialAreas.ini",
                  params[0]});
      ++errors;
    }
  }
  if (errors > 0) return errors;
  // From here on the area and the module are both known to be set. An area without a usable
  // capital region ends with one error and nothing written.
  if (area->CapitalRegion < 0 || !CheckRegionUID("SetColonialStatusArea", area->CapitalRegion)) return 1;
  // The true lets the faction get a record of the capital region when it has none, as the status
  // needs a place to be stored.
  if (TRegion* capital = SelFaction->Regions->Fetch(area->CapitalRegion, true)) capital->SetColStatus(status);
  // Must follow the write above, so that the module works from the new status.
  module->UpdateColonialStatus(areaUID, false);
  const TArea* mapArea = Areas->Get(areaUID);
  ReportLine({"SetColonialStatusArea", RevoltText(areaUID), mapArea ? mapArea->Name : "", "Colonial status set to",
              ColonialStatusText(status)});
  return 0;
}

int32_t TScriptEngine::SetPillage(const TScriptParams& params) {
  int32_t errors = 0;
  if (params.size() != 1) {
    ReportLine({"=> SetPillage command, syntax is: SetPillage = <0_or_1>"});
    ++errors;
  }
  if (!SelRegion) {
    ReportLine({"=> SetPillage command, no region in selection"});
    ++errors;
  }
  if (errors > 0) return errors;
  const int32_t value = StrToIntSafe(params[0], true, 0);
  // The pillage value is kept under Forage in the region's shared record, not in the selected
  // region object.
  if (TRegionCmn* common = SelRegion->GetCommon()) common->Forage = value;
  ReportLine({"SetPillage", RevoltText(SelRegion->UID), SelRegion->GetName(), "Pillage is now at", RevoltText(value)});
  return 0;
}

}  // namespace tolk
