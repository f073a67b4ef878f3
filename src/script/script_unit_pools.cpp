// Script actions on what the selected faction may raise and what it fields: its force pool, the conversion of its
// units and pool entries from one unit definition (or one generation) to another, and its obsolete generations.
#include <cstdint>
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/strings.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_common.h"
#include "script/script_engine.h"

namespace tolk {

namespace {

// The refresh a region gets once a unit standing there changed its definition.
constexpr int32_t UnitTypeRefreshFlag = 16;

const TUnitDef* PoolUnitDef(int32_t uid) {
  return UnitDefs && uid >= 0 && uid < UnitDefs->Count() ? UnitDefs->Get(uid) : nullptr;
}

// What a ChangeUnitType line converts and where, after its shared checks.
struct TConversionScope {
  bool InFP = false;
  bool OnMap = false;
  // The faction's records of the regions whose units are converted.
  std::vector<TRegion*> Regions;
};

// The checks and the scope both conversion keywords share: the piece count, the faction, the REG or AREA scope
// and the InFP / OnMap choice. The errors reported; stop when the keyword ends at once.
int32_t ConversionScope(TScriptEngine& engine, const TScriptParams& params, const std::string& countText,
                        TConversionScope& scope, bool& stop) {
  stop = true;
  if (params.size() < 2 || params.size() > 5) {
    engine.ReportLine({countText});
    return 1;
  }
  TFaction* faction = engine.SelFaction;
  if (!faction) {
    engine.ReportLine({"=> ChangeUnitType command, no faction selected"});
    return 1;
  }
  stop = false;
  int32_t errors = 0;
  TListRegions* records = faction->Regions.get();
  if (const std::string areaPiece = engine.FindParam("AREA", params); !areaPiece.empty()) {
    engine.SplitOptionWords(areaPiece);
    const int32_t areaUID = StrToIntSafe(engine.OptionWords[2], true, 0);
    // An area the table lacks gives no region: one error line, and only the pool may still change.
    if (const TArea* area = engine.CheckAreaUID("ChangeUnitType", areaUID)) {
      for (int32_t i = 0; records && i < area->Count(); ++i)
        if (TRegion* record = records->Fetch(area->Get(i), false)) scope.Regions.push_back(record);
    } else {
      ++errors;
    }
  } else if (!engine.FindParam("REG", params).empty()) {
    if (engine.SelRegion) {
      scope.Regions.push_back(engine.SelRegion);
    } else {
      engine.ReportLine({"=> ChangeUnitType command, no region selected."});
      ++errors;
    }
  } else {
    for (int32_t i = 0; records && i < records->Count(); ++i)
      if (TRegion* record = records->Get(i)) scope.Regions.push_back(record);
  }
  scope.InFP = !engine.FindParam("InFP", params).empty();
  scope.OnMap = !engine.FindParam("OnMap", params).empty();
  if (!scope.InFP && !scope.OnMap) {
    engine.ReportLine({"=> ChangeUnitType command, Must be either InFp or OnMap, or both."});
    ++errors;
  }
  return errors;
}

// Converts, in each region of the scope, the faction's units for which target gives a definition other than -1.
// A unit still carrying its old definition's name takes the new one's; a name the player gave stays.
template <typename TargetOf>
void ConvertUnitsOnMap(TScriptEngine& engine, TFaction& faction, const std::vector<TRegion*>& regions,
                       TargetOf target) {
  TRegionCmns* commons = engine.RegionCommons();
  bool converted = false;
  for (TRegion* region : regions) {
    bool here = false;
    for (TGroup* group : region->Groups) {
      if (!group || group->GetFaction() != &faction) continue;
      for (int32_t i = 0; i < group->Count(); ++i) {
        TUnit* unit = group->GetUnit(i);
        if (!unit) continue;
        const int32_t oldUID = unit->UnitType;
        const int32_t newUID = target(oldUID);
        const TUnitDef* newDef = PoolUnitDef(newUID);
        if (!newDef) continue;
        const TUnitDef* oldDef = PoolUnitDef(oldUID);
        const std::string nameBefore = unit->GetName();
        unit->UnitType = newUID;
        if (oldDef && unit->Name == oldDef->Name) unit->Name = newDef->Name;
        engine.ReportLine({"ChangeUnitType command", "In Region", IntToText(region->UID), region->GetName(), "Unit:",
                           nameBefore, "of type", IntToText(oldUID), "converted to type", IntToText(newUID),
                           "Database Name:", newDef->Name});
        here = true;
      }
    }
    if (here && commons) commons->Update(region->UID, UnitTypeRefreshFlag);
    converted = converted || here;
  }
  // The faction's count of units by definition is a cache: rebuilt at once so that pool limits read right.
  if (converted) faction.GetUnitDefCount(0, true);
}

}  // namespace

int32_t TScriptEngine::ChangeUnitPool(const TScriptParams& params) {
  if (params.size() != 2) {
    ReportLine({"=> ChangeUnitPool, need to have exactly two parameters: Alias of UnitDef and variation of Force Pool"});
    return 1;
  }
  if (!SelFaction) {
    ReportLine({"=> ChangeUnitPool command, no faction selected"});
    return 1;
  }
  const int32_t variation = StrToIntSafe(params[1], true, 0);
  if (variation == 0) return 0;
  const int32_t uid = StrToIntSafe(params[0], true, -1);
  const TUnitDef* def = PoolUnitDef(uid);
  if (!def) {
    if (TriggeredRun) {
      ReportLine({"[Warning] ChangeUnitPool command, the current faction don't have such unit, exiting silently."});
      return 0;
    }
    ReportLine({"=> ChangeUnitPool command, the UnitDef UID given is either negative or above the units definitions "
                "UID. ",
                IntToText(uid)});
    return 1;
  }
  SelFaction->ChangeForcePool(uid, variation);
  ReportLine({"ChangeUnitPool", SelFaction->GetFactionName(), "New Force Pool for unit (UID/Name) is", IntToText(uid),
              def->Name, IntToText(SelFaction->GetUnitPoolLimit(uid, false))});
  return 0;
}

int32_t TScriptEngine::ChangeUnitType(const TScriptParams& params) {
  TConversionScope scope;
  bool stop = false;
  const int32_t errors = ConversionScope(*this,
                                         params,
                                         "=> ChangeUnitType, need to have from 2 to 6 parameters: ChangeUnitType = "
                                         "<OldUnitDef>;<NewUnitDef>[;InFP][;OnMap][;REGorAREA_AreaUID]",
                                         scope, stop);
  if (stop) return errors;
  const int32_t oldUID = StrToIntSafe(params[0], true, -1);
  const int32_t newUID = StrToIntSafe(params[1], true, -1);
  const TUnitDef* oldDef = PoolUnitDef(oldUID);
  const TUnitDef* newDef = PoolUnitDef(newUID);
  if (!oldDef) {
    ReportLine({"[Warning] ChangeUnitType command, the current faction don't have such (old) unit, exiting silently."});
    return errors;
  }
  if (!newDef) {
    ReportLine({"[Warning] ChangeUnitType command, the current faction don't have such (new) unit, exiting silently."});
    return errors;
  }
  if (scope.OnMap)
    ConvertUnitsOnMap(*this, *SelFaction, scope.Regions, [oldUID, newUID](int32_t uid) { return uid == oldUID ? newUID : -1; });
  if (scope.InFP && SelFaction->ChangeUnitType(oldUID, newUID, -1))
    ReportLine({"ChangeUnitType command", "Force Pool conversion of", IntToText(oldUID), oldDef->Name, "to",
                IntToText(newUID), newDef->Name});
  return errors;
}

int32_t TScriptEngine::ChangeUnitTypeByGen(const TScriptParams& params) {
  TConversionScope scope;
  bool stop = false;
  const int32_t errors = ConversionScope(*this,
                                         params,
                                         "=> ChangeUnitType, need to have from 2 to 6 parameters: ChangeUnitType = "
                                         "<UnitGeneration>;<TechUpgPath>[;InFP][;OnMap][;REGorAREA_AreaUID]",
                                         scope, stop);
  if (stop) return errors;
  const std::string& generation = params[0];
  const bool alternative = UpperCase(Trim(params[1])) == "TECHUPGALT";
  if (scope.OnMap) {
    ConvertUnitsOnMap(*this, *SelFaction, scope.Regions, [&generation, alternative](int32_t uid) {
      const TUnitDef* def = PoolUnitDef(uid);
      if (!def || def->PoolGeneration != generation) return -1;
      return alternative ? def->TechUpgAlt : def->TechAutoUpg;
    });
  }
  if (scope.InFP && SelFaction->ChangeUnitTypeByGen(generation, !alternative))
    ReportLine({"ChangeUnitType command", "Force Pool conversion, units were found in FP and converted", generation});
  return errors;
}

int32_t TScriptEngine::ObsoleteModelGen(const TScriptParams& params) {
  if (!SelFaction) {
    ReportLine({"=> ObsoleteModelGen command, no faction selected"});
    return 1;
  }
  for (const std::string& piece : params)
    if (!piece.empty() && !SelFaction->IsObsoleteModelGen(piece)) SelFaction->AddObsoleteModelGen(piece);
  return 0;
}

int32_t TScriptEngine::ObsoleteStrucGen(const TScriptParams& params) {
  if (!SelFaction) {
    ReportLine({"=> ObsoleteStrucGen command, no faction selected"});
    return 1;
  }
  for (const std::string& piece : params)
    if (!piece.empty() && !SelFaction->IsObsoleteStrucGen(piece)) SelFaction->AddObsoleteStrucGen(piece);
  return 0;
}

}  // namespace tolk
