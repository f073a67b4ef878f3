// Script actions on the selected faction's attributes, on the progress of its research items, and on its lists of
// national, claimed and de jure regions.
#include <cstdint>
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/int_lists.h"
#include "core/strings.h"
#include "diplomacy/research_defs.h"
#include "diplomacy/research_items.h"
#include "factions/attribute_values.h"
#include "factions/faction.h"
#include "game/game_sim.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "script/script_engine.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr int32_t ResearchComplete = 100;

// One attribute a script may set: its kind code, its highest level, its name in the report and its setter.
struct TAttributeKind {
  int32_t Code;
  int32_t MaxLevel;
  const char* Name;
  void (TFactionAtt::*Set)(int32_t);
};

constexpr TAttributeKind AttributeKinds[] = {
    {10, 3, "Tech", &TFactionAtt::SetAttribute10},
    {20, 2, "Trade", &TFactionAtt::SetAttribute20},
    {30, 3, "Government", &TFactionAtt::SetAttribute30},
    {40, 3, "Social", &TFactionAtt::SetAttribute40},
    {50, 3, "Religion", &TFactionAtt::SetAttribute50},
    {60, 3, "Economy", &TFactionAtt::SetAttribute60},
    {70, 2, "Military", &TFactionAtt::SetAttribute70},
    {80, 3, "Projection", &TFactionAtt::SetAttribute80},
    {90, 2, "Education", &TFactionAtt::SetAttribute90},
    {100, 3, "NationIdent", &TFactionAtt::SetAttribute100},
    {110, 3, "Bureaucracy", &TFactionAtt::SetAttribute110},
    {120, 3, "Organization", &TFactionAtt::SetFactionKind},
};

const TAttributeKind* FindAttributeKind(int32_t code) {
  for (const TAttributeKind& kind : AttributeKinds)
    if (kind.Code == code) return &kind;
  return nullptr;
}

// Pieces keep their blanks; a number written with a blank after it is still a number.
bool IsWholeNumber(const std::string& piece) { return IsInteger(Trim(piece)); }

std::string RegionDefName(int32_t regionUID) {
  const TRegionDef* def =
      RegionDefs && regionUID >= 0 && regionUID < RegionDefs->Count() ? RegionDefs->Get(regionUID) : nullptr;
  return def ? def->Name : std::string();
}

// The research definition of that UID, found without a log line for a UID the table lacks.
TResearchDef* ResearchDefOf(const TResearchDefs& table, int32_t uid) {
  for (const auto& item : table)
    if (item && item->UID == uid) return static_cast<TResearchDef*>(item.get());
  return nullptr;
}

// Which of the faction's three region lists a keyword changes, and the words of its reports.
enum class TRegionListKind { National, Claimed, DeJure };

struct TRegionListKeyword {
  const char* Key;
  const char* Words;  // "National region added" and the like
  TRegionListKind Kind;
};

TIntList& RegionList(TFaction& faction, TRegionListKind kind) {
  switch (kind) {
    case TRegionListKind::National: return faction.BaseNationalRegions;
    case TRegionListKind::Claimed: return faction.BaseClaimedRegions;
    case TRegionListKind::DeJure: break;
  }
  return faction.DeJureRegions;
}

// The national and claimed sets are built from the defined lists (the claimed set leaves national regions out and
// takes de jure ones in). They are built again at once: some rules read the national set as it stands, and would
// otherwise count the regions of before the change.
void RefreshRegionSets(TFaction& faction, TRegionListKind kind) {
  if (kind == TRegionListKind::National) faction.CalcNationalRgns();
  faction.CalcClaimedRgns();
}

int32_t CheckRegionListLine(TScriptEngine& engine, const TScriptParams& params, const std::string& key) {
  int32_t errors = 0;
  if (params.empty()) {
    engine.ReportLine({"=> " + key + ": Syntax is " + key + " = [RgnUID1;RgnUID2;..]"});
    ++errors;
  }
  if (!engine.SelFaction) {
    engine.ReportLine({"=> " + key + " command, no faction selected"});
    ++errors;
  }
  return errors;
}

int32_t AddToRegionList(TScriptEngine& engine, const TScriptParams& params, const TRegionListKeyword& keyword) {
  const std::string key = keyword.Key;
  if (const int32_t errors = CheckRegionListLine(engine, params, key)) return errors;
  TFaction& faction = *engine.SelFaction;
  TIntList& list = RegionList(faction, keyword.Kind);
  bool changed = false;
  for (const std::string& piece : params) {
    const int32_t uid = StrToIntSafe(piece, true, 0);
    if (list.Contains(uid, false)) continue;
    list.Add(uid);
    changed = true;
    engine.ReportLine({key, faction.GetFactionName(), keyword.Words, IntToText(uid), RegionDefName(uid)});
  }
  if (changed) RefreshRegionSets(faction, keyword.Kind);
  return 0;
}

int32_t RemoveFromRegionList(TScriptEngine& engine, const TScriptParams& params, const TRegionListKeyword& keyword) {
  const std::string key = keyword.Key;
  if (const int32_t errors = CheckRegionListLine(engine, params, key)) return errors;
  TFaction& faction = *engine.SelFaction;
  TIntList& list = RegionList(faction, keyword.Kind);
  // The first piece is not a region of the removal: a line of one region would remove nothing without a word, so
  // the script's author is told which region was passed over rather than left thinking it is gone.
  engine.ReportLine({"[WARNING] " + key + " command, the first parameter is not removed, region skipped:",
                     IntToText(StrToIntSafe(params[0], true, 0))});
  int32_t errors = 0;
  bool removedZero = false;
  bool changed = false;
  for (size_t i = 1; i < params.size(); ++i) {
    const int32_t uid = StrToIntSafe(params[i], true, 0);
    if (!list.Contains(uid, false)) continue;
    if (uid == 0 && removedZero) {
      std::string all;
      for (const std::string& piece : params) all += piece + "\r\n";
      engine.ReportLine({"=> " + key, faction.GetFactionName(), "Two regions have the UID 0, alias problem in:", all});
      ++errors;
      continue;
    }
    list.RemoveValue(uid);
    if (uid == 0) removedZero = true;
    changed = true;
    engine.ReportLine({key, faction.GetFactionName(), keyword.Words, IntToText(uid), RegionDefName(uid)});
  }
  if (changed) RefreshRegionSets(faction, keyword.Kind);
  return errors;
}

}  // namespace

// ---- Attributes ----

int32_t TScriptEngine::SetFactionAttribute(const TScriptParams& params) {
  if (params.size() != 2) {
    ReportLine({"=> SetFactionAttribute, need to have exactly 2 parameter: The Attribute Kind (e.g. $fatTech) and "
                "the Attribute Value (e.g. $fatTechStandart)"});
    return 1;
  }
  if (!SelFaction) {
    ReportLine({"=> SetFactionAttribute: No faction selected"});
    return 1;
  }
  if (!IsWholeNumber(params[0])) {
    ReportLine({"=> SetFactionAttribute: Parameter 1 is not a number. Check if correct Alias used."});
    return 1;
  }
  if (!IsWholeNumber(params[1])) {
    ReportLine({"=> SetFactionAttribute: Parameter 2 is not a number. Check if correct Alias used."});
    return 1;
  }
  const int32_t code = StrToIntSafe(params[0], true, 0);
  const int32_t value = StrToIntSafe(params[1], true, 0);
  const TAttributeKind* kind = FindAttributeKind(code);
  if (!kind) {
    ReportLine({"=> SetFactionAttribute: Unknown Attribute Kind."});
    return 1;
  }
  if (!SelFaction->Attributes) SelFaction->Attributes = std::make_unique<TFactionAtt>(SelFaction);
  TFactionAtt& attributes = *SelFaction->Attributes;
  if (value < 0 || value > kind->MaxLevel) {
    (attributes.*kind->Set)(-1);
    ReportLine({"=> SetFactionAttribute: Attribute Value out of range, set to NoUID."});
    return 1;
  }
  (attributes.*kind->Set)(value);
  ReportLine({std::string("SetFactionAttribute: Attribute \"") + kind->Name + "\" of Faction",
              SelFaction->GetFactionName(), "set to", IntToText(value)});
  return 0;
}

// ---- Research ----

int32_t TScriptEngine::SetTechDiscovery(const TScriptParams& params) {
  if (!rulResearches) {
    ReportLine({"=> SetTechDiscovery: Game rule not activated, command ignored"});
    return 1;
  }
  int32_t errors = 0;
  if (params.size() != 2) {
    ReportLine({"=> SetTechDiscovery: Syntax is SetTechDiscovery = <RIAlias>;<Value>"});
    ++errors;
  }
  if (!SelFaction) {
    ReportLine({"=> SetTechDiscovery: No faction selected"});
    ++errors;
  }
  if (!params.empty() && !IsWholeNumber(params[0])) {
    ReportLine({"=> SetTechDiscovery: Parameter 1 is not a number. Check if correct Alias used."});
    ++errors;
  }
  if (params.size() > 1 && !IsWholeNumber(params[1])) {
    ReportLine({"=> SetTechDiscovery: Parameter 2 is not a number. Must be Discovery Percentage: [0..100]"});
    ++errors;
  }
  if (errors > 0) return errors;

  const int32_t uid = StrToIntSafe(params[0], true, 0);
  const int32_t value = StrToIntSafe(params[1], true, 0);
  if (value < 0 || value > ResearchComplete) {
    ReportLine({"=> SetTechDiscovery: Discovery Percentage =", IntToText(value), "Out of allowed range [0..100]"});
    ++errors;
  }
  TResearchDefs* table = Owner && Owner->ResearchDefs ? Owner->ResearchDefs.get() : GameResearchDefs();
  const TResearchDef* last = table ? table->Last() : nullptr;
  if (uid < 0 || !last || uid > last->UID) {
    ReportLine({"=> SetTechDiscovery: RI UID =", IntToText(uid), "Out of range"});
    ++errors;
  }
  if (errors > 0) return errors;

  TFaction& faction = *SelFaction;
  if (!faction.Research) faction.Research = std::make_unique<TResearchList>(&faction);
  TResearchList& research = *faction.Research;
  if (research.IsMastered(uid)) {
    ReportLine({"SetTechDiscovery: RI", IntToText(uid),
                "already mastered, Discovery Percentage can not be changed anymore"});
    return 0;
  }
  TResearchItem* item = research.GetByDefUID(uid);
  if (item) {
    item->SetProgress(value);
  } else {
    const TResearchDef* def = ResearchDefOf(*table, uid);
    if (!def) {
      // The table skips this UID: there is no research to give the faction.
      ReportLine({"=> SetTechDiscovery: RI UID =", IntToText(uid), "has no research definition"});
      return 1;
    }
    ReportLine({"SetTechDiscovery: RI not known, will be added"});
    item = research.AddNew();
    item->UID = def->UID;
    item->Name = def->Name;
    item->Kind = def->Kind;
    item->TurnKnown = Owner ? Owner->CurrentTurn : (faction.Sim ? faction.Sim->CurrentTurn : 0);
    item->SetProgress(value);
  }
  ReportLine({"SetTechDiscovery: Discovery Percentage for RI", IntToText(uid), "set to", IntToText(item->Progress)});
  if (item->IsMastered()) item->ApplyEffects(true);
  return 0;
}

// ---- Region lists ----

int32_t TScriptEngine::AddNationalRegions(const TScriptParams& params) {
  return AddToRegionList(*this, params, {"AddNationalRegions", "National region added", TRegionListKind::National});
}

int32_t TScriptEngine::RemNationalRegions(const TScriptParams& params) {
  return RemoveFromRegionList(*this, params,
                              {"RemNationalRegions", "National region removed", TRegionListKind::National});
}

int32_t TScriptEngine::AddClaimedRegions(const TScriptParams& params) {
  return AddToRegionList(*this, params, {"AddClaimedRegions", "Claimed region added", TRegionListKind::Claimed});
}

int32_t TScriptEngine::RemClaimedRegions(const TScriptParams& params) {
  return RemoveFromRegionList(*this, params, {"RemClaimedRegions", "Claimed region removed", TRegionListKind::Claimed});
}

int32_t TScriptEngine::AddDeJureRegions(const TScriptParams& params) {
  return AddToRegionList(*this, params, {"AddDeJureRegions", "De Jure region added", TRegionListKind::DeJure});
}

int32_t TScriptEngine::RemDeJureRegions(const TScriptParams& params) {
  return RemoveFromRegionList(*this, params, {"RemDeJureRegions", "De Jure region removed", TRegionListKind::DeJure});
}

}  // namespace tolk
