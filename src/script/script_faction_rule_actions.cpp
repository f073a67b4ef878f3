// Script actions on a faction's standing rules: its garrison rules, its one-turn modifiers, which regions it knows
// on the map, and the legitimate owners of regions.
#include <cstdint>
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/strings.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/unit_defs.h"
#include "game/game_sim.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "script/script_engine.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr const char* ForcedMarchModID = "*forcedmarchmod*";
// The area of a garrison rule that holds everywhere.
constexpr int32_t AnyGarrisonArea = -1;

std::string RuleRegionName(int32_t regionUID) {
  const TRegionDef* def = RegionDefs && regionUID >= 0 && regionUID < RegionDefs->Count() ? RegionDefs->Get(regionUID)
                                                                                         : nullptr;
  return def ? def->Name : std::string();
}

// Which factions a map-knowledge keyword changes: every faction of the game with the plain exploration rule, the
// selected one with the advanced rules. The errors of the two refusals, reported under the keyword's name.
int32_t KnowledgeScope(TScriptEngine& engine, const std::string& keyword, std::vector<TFaction*>& factions) {
  int32_t errors = 0;
  if (rulExploration <= 0) {
    engine.ReportLine({"=> " + keyword + ": This command can't be used when Exploration Rule is None."});
    ++errors;
  }
  if (rulExploration > 1 && !engine.SelFaction) {
    engine.ReportLine(
        {"=> " + keyword + ": This command apply to one only faction when Exploration Rule is Advanced or above."});
    ++errors;
  }
  if (errors > 0) return errors;
  if (rulExploration > 1) {
    factions.push_back(engine.SelFaction);
    return 0;
  }
  TFactions* all = engine.Owner && engine.Owner->Factions ? engine.Owner->Factions : &GameFactions();
  for (int32_t i = 0; i < all->Count(); ++i)
    if (TFaction* faction = all->GetFaction(i)) factions.push_back(faction);
  return 0;
}

// SetKnownRegions and SetUnknownRegions: each region of the list, in order, for each faction of the scope.
int32_t ChangeKnownRegions(TScriptEngine& engine, const TScriptParams& params, const std::string& keyword,
                           bool known) {
  std::vector<TFaction*> factions;
  if (const int32_t errors = KnowledgeScope(engine, keyword, factions)) return errors;
  int32_t errors = 0;
  std::vector<int32_t> regions;
  for (const std::string& piece : params) {
    const int32_t uid = TScriptEngine::SetterNumber(piece);
    if (engine.CheckRegionUID(keyword, uid))
      regions.push_back(uid);
    else
      ++errors;
  }
  for (TFaction* faction : factions) {
    for (int32_t uid : regions) {
      if (known)
        faction->SetRegionKnown(uid);
      else
        faction->SetRegionUnknown(uid);
    }
  }
  for (int32_t uid : regions)
    engine.ReportLine({keyword + ": ", IntToText(uid), RuleRegionName(uid), known ? "is now known." : "is now unknown."});
  return errors;
}

}  // namespace

// ---- Garrison rules ----

int32_t TScriptEngine::AddGarrison(const TScriptParams& params) {
  if (params.size() != 4 && params.size() != 8) {
    ReportLine({"=> Add Garrison , syntax is: AddGarrison = AreaUID or -1 ; StrucTypeUID(Kind_or_Fam) ; UnitDefUID ; "
                "ChancePerCheck; PlaceHolder1; PlaceHolder2; PlaceHolder3;PlaceHolder4"});
    return 1;
  }
  int32_t errors = 0;
  if (!SelFaction) {
    ReportLine({"=> AddGarrison: No faction selected"});
    ++errors;
  }
  const int32_t area = SetterNumber(params[0]);
  const int32_t strucType = SetterNumber(params[1]);
  const int32_t unitDef = SetterNumber(params[2]);
  int32_t chance = SetterNumber(params[3]);
  // -1 is the rule of every area; any other area must exist, else the rule would never match a region and a
  // negative one would read as no area at all.
  if (area != AnyGarrisonArea && !FindArea(area)) {
    ReportLine({"=> Add Garrison , Erroneous AreaUID", IntToText(area)});
    ++errors;
  }
  if (rulAutoGarrison == 1 && (strucType < -1 || strucType > 5)) {
    ReportLine({"=> Add Garrison , Erroneous StrucKind", IntToText(strucType)});
    ++errors;
  }
  if (unitDef < 0 || !UnitDefs || unitDef >= UnitDefs->Count()) {
    ReportLine({"=> Add Garrison , Erroneous UnitUID", IntToText(unitDef)});
    ++errors;
  }
  if (rulAutoGarrison == 1 && chance <= 0) {
    ReportLine({"=> Add Garrison , Erroneous Chance value", IntToText(chance)});
    ++errors;
  } else if (rulAutoGarrison == 2 && chance <= 0) {
    chance = 100;
  }
  if (errors > 0) return errors;
  SelFaction->AddGarrisonsInfos(area, strucType, unitDef, chance);
  ReportLine({"Add Garrison , Added this garrison:", "AreaUID:", IntToText(area), "StrucType (Kind or Family):",
              IntToText(strucType), "UnitDefUID:", IntToText(unitDef), "Chance PerRPL or LVL:", IntToText(chance)});
  return 0;
}

int32_t TScriptEngine::ClearGarrisons(const TScriptParams& params) {
  if (!params.empty())
    ReportLine({"=> [Warning] Clear Garrisons Garrison , syntax is: ClearGarrisons, no parameter are needed."});
  if (!SelFaction) {
    ReportLine({"=> Clear Garrisons: No faction selected"});
    return 1;
  }
  SelFaction->ClearGarrisons();
  ReportLine({"Clear Garrisons , All Garrisons cleared for faction", IntToText(SelFaction->UID),
              SelFaction->GetFactionName()});
  return 0;
}

// ---- One-turn modifiers ----

int32_t TScriptEngine::ChgOneTurnMod(const TScriptParams& params) {
  if (params.size() != 4) {
    ReportLine({"=> Change One Turn Modifier, Need 4 parameters, syntax is: ChgeOneTurnMod, <ModifierID> ; "
                "<FactionTags>, <AreaUID or -1> ; <Amount or -9999 for reset>"});
    return 1;
  }
  int32_t errors = 0;
  if (!SelFaction) {
    ReportLine({"=> Change One Turn Modifier: No faction selected"});
    ++errors;
  }
  const std::string modifier = LowerCase(params[0]);
  if (modifier != ForcedMarchModID) {
    ReportLine({"=> Change One Turn Modifier: Unknown Modifier, found:", modifier});
    ++errors;
  }
  if (errors > 0) return errors;
  const std::string& tags = params[1];
  const int32_t area = SetterNumber(params[2]);
  SelFaction->ChangeOneTurnMod(modifier, tags, area, SetterNumber(params[3]));
  ReportLine({"Change One Turn Modifier, Forced March,", modifier, "Faction Tags", tags, "AreaUID:", params[2],
              "value is:", IntToText(SelFaction->GetOneTurnMod(tags, area))});
  return 0;
}

// ---- Map knowledge ----

int32_t TScriptEngine::SetUnknownRegions(const TScriptParams& params) {
  return ChangeKnownRegions(*this, params, "SetUnknownRegions", false);
}

int32_t TScriptEngine::SetKnownRegions(const TScriptParams& params) {
  return ChangeKnownRegions(*this, params, "SetKnownRegions", true);
}

int32_t TScriptEngine::SetRegionsAllKnown(const TScriptParams& /*params*/) {
  std::vector<TFaction*> factions;
  if (const int32_t errors = KnowledgeScope(*this, "SetRegionsAllKnown", factions)) return errors;
  for (TFaction* faction : factions) faction->SetAllRegionsKnown();
  return 0;
}

// ---- Legitimate owners ----

int32_t TScriptEngine::SetAllRegionsToDefaultOwner(const TScriptParams& /*params*/) {
  // Parse gives every owned region its owner as legitimate owner once, at the end of the run.
  if (rulDiplomacyMode >= 2) LegitOwnersDirty = true;
  return 0;
}

int32_t TScriptEngine::SetLegitOwner(const TScriptParams& /*params*/) {
  if (rulDiplomacyMode < 2) return 0;
  int32_t errors = 0;
  if (!SelFaction) {
    ReportLine({"=> SetLegitOwner, at least one faction must be selected"});
    ++errors;
  }
  if (!SelRegion) {
    ReportLine({"=> SetLegitOwner, no region selected"});
    ++errors;
  }
  if (errors > 0) return errors;
  TRegionCmns* commons = RegionCommons();
  TRegionCmn* common = commons ? commons->Get(SelRegion->UID) : nullptr;
  if (!common) return 0;
  common->LegitOwnerUID = SelFaction->UID;
  common->LegitOwner = SelFaction;
  commons->UpdateLegitOwners();
  return 0;
}

}  // namespace tolk
