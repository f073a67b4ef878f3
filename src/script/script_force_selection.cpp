// The script keywords that select stacks, units and sub-units, search them by name, and take them out of play.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/fields.h"
#include "core/file_parser.h"
#include "core/int_lists.h"
#include "core/log.h"
#include "core/random.h"
#include "core/strings.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/force_index.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_common.h"
#include "script/script_engine.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// The first piece (from index first on) whose trimmed text begins with the
// option's name, in any case; empty when none. Options lead their piece, so
// a name or a value that merely contains the word never counts as the option.
std::string ForceSelOptionPiece(std::string_view option, const TScriptParams& params, size_t first = 0) {
  for (size_t i = first; i < params.size(); ++i) {
    const std::string_view piece = TrimmedView(params[i]);
    if (StartsWithText(piece, option)) return std::string(piece);
  }
  return {};
}

bool ForceSelHasOption(std::string_view option, const TScriptParams& params, size_t first = 0) {
  return !ForceSelOptionPiece(option, params, first).empty();
}

// Aliases are replaced only in a value longer than one character: a single
// character is never an alias name.
std::string ForceSelResolved(const std::string& value) {
  std::string text = value;
  if (text.size() > 1) TFileParser::ReplaceAliases(text, TFileParser::AliasMarker);
  return text;
}

// A region UID names one of the map's regions; anything else would make a
// faction record of a region that does not exist.
bool ForceSelRegionKnown(const TGameSim* game, int32_t uid) {
  return game && game->RegionCmns && TScriptEngine::IsKnownRegion(uid) && game->RegionCmns->Get(uid);
}

// The area of that UID; nil, without the table's own error line, when there is none.
TArea* ForceSelArea(int32_t uid) { return TScriptEngine::FindArea(uid); }

std::string ForceSelInt(int64_t value) { return IntToText(value); }

// Fixing values: 0 is free; -999 and 999 hold the unit for good.
bool ForceSelIsFixed(const TUnit& unit) { return unit.LockTurns != 0; }
bool ForceSelIsPermFixed(const TUnit& unit) { return unit.LockTurns == 999 || unit.LockTurns == -999; }

// A faction's record of the region a stack stands in.
TRegion* ForceSelStackRegion(const TGroup& group) {
  TFaction* faction = group.GetFaction();
  return faction && faction->Regions ? faction->Regions->Fetch(group.StartSubSpace, true) : nullptr;
}

std::string ForceSelRegionName(const TRegion* region) { return region ? region->GetName() : std::string(); }

}  // namespace

// ---- Selection kept right across removals ----

namespace {

// What the selection names before a removal, with the UIDs read while every
// object still lives; afterwards an object counts as alive only while the
// index of force objects still gives the same object for its UID, so a freed
// object is never read.
struct ForceSelSnapshot {
  std::pair<TGroup*, int32_t> Group{nullptr, -1};
  std::pair<TGroup*, int32_t> GHQGroup{nullptr, -1};
  std::pair<TUnit*, int32_t> Unit{nullptr, -1};
  std::pair<TSubUnit*, int32_t> SubUnit{nullptr, -1};
  std::vector<std::pair<TSubUnit*, int32_t>> SubUnits;
};

bool ForceSelGroupAlive(const std::pair<TGroup*, int32_t>& entry) {
  return entry.first && TForceIndex::FindGroup(entry.second) == entry.first;
}
bool ForceSelUnitAlive(const std::pair<TUnit*, int32_t>& entry) {
  return entry.first && TForceIndex::FindUnit(entry.second) == entry.first;
}
bool ForceSelSubUnitAlive(const std::pair<TSubUnit*, int32_t>& entry) {
  return entry.first && TForceIndex::FindSubUnit(entry.second) == entry.first;
}

ForceSelSnapshot ForceSelTakeSnapshot(const TScriptEngine& engine, bool withList) {
  ForceSelSnapshot snapshot;
  if (engine.SelGroup) snapshot.Group = {engine.SelGroup, engine.SelGroup->UID};
  if (engine.LastGHQGroup) snapshot.GHQGroup = {engine.LastGHQGroup, engine.LastGHQGroup->UID};
  if (engine.SelUnit) snapshot.Unit = {engine.SelUnit, engine.SelUnit->UID};
  if (engine.SelSubUnit) snapshot.SubUnit = {engine.SelSubUnit, engine.SelSubUnit->UID};
  if (withList) {
    snapshot.SubUnits.reserve(engine.SelSubUnits.size());
    for (TSubUnit* subUnit : engine.SelSubUnits)
      if (subUnit) snapshot.SubUnits.emplace_back(subUnit, subUnit->UID);
  }
  return snapshot;
}

// Clears every selection field whose object the removal freed; with the list
// taken, drops the freed entries of the sub-unit list too.
void ForceSelForgetFreed(TScriptEngine& engine, const ForceSelSnapshot& snapshot, bool withList) {
  if (engine.SelGroup == snapshot.Group.first && !ForceSelGroupAlive(snapshot.Group)) engine.SelGroup = nullptr;
  if (engine.LastGHQGroup == snapshot.GHQGroup.first && !ForceSelGroupAlive(snapshot.GHQGroup))
    engine.LastGHQGroup = nullptr;
  if (engine.SelUnit == snapshot.Unit.first && !ForceSelUnitAlive(snapshot.Unit)) engine.SelUnit = nullptr;
  if (engine.SelSubUnit == snapshot.SubUnit.first && !ForceSelSubUnitAlive(snapshot.SubUnit))
    engine.SelSubUnit = nullptr;
  if (withList) {
    engine.SelSubUnits.clear();
    for (const auto& entry : snapshot.SubUnits)
      if (ForceSelSubUnitAlive(entry)) engine.SelSubUnits.push_back(entry.first);
  }
}

}  // namespace

// ---- Stacks and units by UID ----

int32_t TScriptEngine::SelectGroup(const TScriptParams& params) {
  if (!SelFaction) {
    ReportLine({"=> SelectGroups, at least one faction must be selected"});
    return 1;
  }
  int32_t errors = 0;
  int32_t lastUID = -1;
  for (const std::string& piece : params) {
    lastUID = IsInteger(piece) ? StrToIntSafe(piece, true, -1) : BindFirstValue(Trim(piece));
    SelGroup = SelFaction->GetGroupByUID(lastUID, true);
  }
  if (SelGroup) {
    ReportLine({"SelectGroups, 1 Group selected:", SelGroup->GetName()});
  } else {
    ReportLine({"=> SelectGroups, no groups selected, criteria: " + ForceSelInt(lastUID)});
    ++errors;
  }
  if (params.empty()) {
    ReportLine({"=> SelectGroups, no valid parameter"});
    ++errors;
  }
  return errors;
}

int32_t TScriptEngine::SelectUnit(const TScriptParams& params) {
  if (!SelGroup) {
    ReportLine({"=> SelectUnits, at least one group must be selected"});
    return 1;
  }
  int32_t errors = 0;
  int32_t lastUID = -1;
  for (const std::string& piece : params) {
    lastUID = IsInteger(piece) ? StrToIntSafe(piece, true, -1) : BindFirstValue(Trim(piece));
    SelUnit = SelGroup->GetUnitByUID(lastUID, true);
    // A script's wrong UID is the script's fault, reported as an error: it
    // must never end the turn the way a broken game list would.
    if (!SelUnit) WriteLog({"TGroup.GetUnitByUID", "The unit of UID", lastUID, "was not found"}, LogError);
  }
  if (SelUnit) {
    ReportLine({"SelectUnits, 1 Unit selected:", SelUnit->GetName()});
  } else {
    ReportLine({"=> SelectUnits, no units selected, criteria: " + ForceSelInt(lastUID)});
    ++errors;
  }
  if (params.empty()) {
    ReportLine({"=> SelectUnits, no valid parameter"});
    ++errors;
  }
  return errors;
}

int32_t TScriptEngine::SelUnitsInArea(const TScriptParams& params) {
  if (!SelFaction) {
    ReportLine({"=> SelectUnitInArea, at least one faction must be selected"});
    return 1;
  }
  if (params.size() != 3) {
    ReportLine({"=> SelectUnitInArea, erroneous number of params", ForceSelInt(static_cast<int64_t>(params.size())),
                "Syntax: SelUnitsInArea AreaUID [; SubTypeUID][; HomeAreaUID]"});
    return 1;
  }
  if (!IsInteger(params[0])) {
    ReportLine({"=> SelectUnitInArea, First parameter must be an area UID"});
    return 1;
  }
  if (FullDebug) {
    ReportLine({"=> SelectUnitInArea, This command is deprecated, use PickUnit"});
    return 1;
  }
  const int32_t areaUID = StrToIntSafe(params[0], true, -1);
  const TArea* area = ForceSelArea(areaUID);
  if (!area) {
    ReportLine({"=> SelectUnitInArea, Unknown Area, UID:", ForceSelInt(areaUID)});
    return 1;
  }
  const int32_t unitClass = StrToIntSafe(params[1], true, -1);
  std::vector<TUnit*> candidates;
  for (const int32_t regionUID : *area) {
    // Only regions the faction already knows: a look-up never makes a record.
    TRegion* record = SelFaction->Regions ? SelFaction->Regions->Fetch(regionUID, false) : nullptr;
    if (!record) continue;
    for (TGroup* group : record->Groups)
      for (int32_t i = 0; i < group->Count(); ++i) {
        TUnit* unit = group->GetUnit(i);
        if (unit && (unitClass == -1 || unit->GetClass() == unitClass)) candidates.push_back(unit);
      }
  }
  if (candidates.empty()) return 0;
  SelUnit = candidates[static_cast<size_t>(Random(static_cast<int32_t>(candidates.size())))];
  ReportLine({"SelectUnitInArea,", SelUnit->GetName(), "selected"});
  return 0;
}

// ---- The most numerous stack ----

int32_t TScriptEngine::SelMostNumGroup(const TScriptParams& params) {
  if (!SelFaction) {
    ReportLine({"=> Select Most Numerous Group: No faction selected"});
    return 1;
  }
  if (ForceSelHasOption("NoSelGroup", params) && SelGroup) {
    ReportLine({"[Warning] Select Most Numerous Group: Evaluation skipped, NoSelGroup parameter & a group is already "
                "selected"});
    return 0;
  }
  SelGroup = nullptr;
  SetCurrentRegion(nullptr);
  int32_t errors = 0;
  const std::string areaPiece = ForceSelOptionPiece("Area", params);
  const TArea* area = nullptr;
  const bool areaGiven = !areaPiece.empty();
  if (areaGiven) {
    SplitOptionWords(areaPiece);
    const std::string value = ForceSelResolved(OptionWords[2]);
    if (!IsInteger(value)) {
      ReportLine({"=> Select Most Numerous Group: Area parameter but invalid Area UID (check alias)."});
      return 1;
    }
    const int32_t areaUID = StrToIntSafe(value, true, -1);
    area = ForceSelArea(areaUID);
    if (!area) {
      // An area that does not exist holds no region: no stack can stand in it.
      ReportLine({"=> Select Most Numerous Group: Unknown Area, UID:", ForceSelInt(areaUID)});
      ++errors;
    }
  }
  const bool countCommand = ForceSelHasOption("CPCount", params);
  const bool evenFixed = ForceSelHasOption("EvenFixed", params);
  std::string tag;
  const std::string tagPiece = ForceSelOptionPiece("RestrictToThisTag", params);
  if (!tagPiece.empty()) {
    SplitOptionWords(tagPiece);
    tag = OptionWords[2];
  }
  bool kindGiven = false;
  int32_t excludedKind = -1;
  const std::string kindPiece = ForceSelOptionPiece("RestrictToThisKind", params);
  if (!kindPiece.empty()) {
    SplitOptionWords(kindPiece);
    kindGiven = true;
    excludedKind = StrToIntSafe(ForceSelResolved(OptionWords[2]), true, 0);
  }

  TGroup* best = nullptr;
  int32_t bestValue = -1;
  for (TGroup* group : SelFaction->Groups()) {
    if (areaGiven && !(area && area->Contains(group->StartSubSpace, false))) continue;
    if (!evenFixed && group->IsLocked(true, 0)) continue;
    if (!tagPiece.empty()) {
      group->BuildSubUnitList();
      const auto tagged = std::count_if(group->SubUnits.begin(), group->SubUnits.end(),
                                        [&tag](const TSubUnit* subUnit) { return SameText(subUnit->GetNationTag(), tag); });
      if (tagged < static_cast<int64_t>(group->SubUnits.size() / 2)) continue;
    }
    // The kind named is the kind left out.
    if (kindGiven && group->GetKind() == excludedKind) continue;
    int32_t value = 0;
    if (countCommand) {
      value = group->GetCommandNeed();
    } else {
      group->BuildSubUnitList();
      value = static_cast<int32_t>(group->SubUnits.size());
    }
    // Strictly greater: of two equal stacks the earlier one stays.
    if (value > bestValue) {
      bestValue = value;
      best = group;
    }
  }
  if (!best) return errors;
  SelGroup = best;
  TRegion* region = SelFaction->Regions->Fetch(best->StartSubSpace, true);
  SetCurrentRegion(region);
  SelRegions.Add(best->StartSubSpace);
  best->BuildSubUnitList();
  SelSubUnits.assign(best->SubUnits.begin(), best->SubUnits.end());
  ReportLine({"Select Most Numerous Group:", ForceSelInt(best->UID), best->GetName(), "in",
              ForceSelInt(best->StartSubSpace), ForceSelRegionName(region)});
  return errors;
}

// ---- Sub-units by their properties ----

namespace {

// What a sub-unit must be to be selected, read from the option pieces of a
// line. A test whose piece is absent is off; a list given without a value
// lets nothing pass.
struct ForceSelSubUnitFilter {
  bool ByFamily = false;
  bool EverySubUnit = true;
  std::vector<int32_t> Wanted;  // families or model UIDs
  bool TagsGiven = false, AttributesGiven = false, GenerationsGiven = false, DomainsGiven = false;
  std::vector<std::string> Tags, Attributes, Generations;
  std::vector<int32_t> Domains;
  bool OnlyFixed = false, OnlyNotFixed = false, OnlyPermFixed = false, OnlyNPermFixed = false;
  bool Enemy = false, FriendOnly = false, FriendAndSelf = false;
  bool NameGiven = false;
  std::string UniqueName;
  int32_t MinHits = 0, MaxHits = 100, MinCoh = 0, MaxCoh = 100;

  // The values of the first piece led by the option; given tells whether there is one.
  static std::vector<std::string> Values(TScriptEngine& engine, std::string_view option, const TScriptParams& params,
                                         bool& given) {
    std::vector<std::string> values;
    const std::string piece = ForceSelOptionPiece(option, params);
    given = !piece.empty();
    if (!given) return values;
    engine.SplitOptionWords(piece);
    for (size_t i = 2; i < engine.OptionWords.size() && !engine.OptionWords[i].empty(); ++i)
      values.push_back(engine.OptionWords[i]);
    return values;
  }

  // False, with the error reported, when the line asks for something absurd.
  bool Read(TScriptEngine& engine, const TScriptParams& params) {
    bool families = false, models = false;
    const std::vector<std::string> familyValues = Values(engine, "Families", params, families);
    const std::vector<std::string> modelValues = Values(engine, "Models", params, models);
    if (families && models) {
      engine.ReportLine({"=> SelectSubUnits, You must select either by Families or by Models."});
      return false;
    }
    ByFamily = families;
    EverySubUnit = !families && !models;
    for (const std::string& text : families ? familyValues : modelValues) {
      if (EverySubUnit) break;
      const int32_t value = StrToIntSafe(ForceSelResolved(text), true, 0);
      // -1 stands for every sub-unit and ends the list.
      if (value == -1) EverySubUnit = true;
      else Wanted.push_back(value);
    }
    Tags = Values(engine, "FactionTags", params, TagsGiven);
    Attributes = Values(engine, "Attributes", params, AttributesGiven);
    Generations = Values(engine, "Generations", params, GenerationsGiven);
    for (const std::string& text : Values(engine, "Domains", params, DomainsGiven)) {
      const int32_t domain = StrToIntSafe(text, true, -1);
      if (domain >= 0 && domain <= 2) Domains.push_back(domain);
    }
    OnlyFixed = ForceSelHasOption("OnlyFixed", params);
    OnlyNotFixed = ForceSelHasOption("OnlyNotFixed", params);
    OnlyPermFixed = ForceSelHasOption("OnlyPermFixed", params);
    OnlyNPermFixed = ForceSelHasOption("OnlyNPermFixed", params);
    Enemy = ForceSelHasOption("Enemy", params);
    FriendOnly = ForceSelHasOption("FriendOnly", params);
    FriendAndSelf = ForceSelHasOption("FriendAndSelf", params);
    for (const std::string& word : Values(engine, "UniqueName", params, NameGiven))
      UniqueName += (UniqueName.empty() ? "" : " ") + word;
    bool limitsGiven = false;
    const std::vector<std::string> limits = Values(engine, "HealthCohPerc", params, limitsGiven);
    if (limitsGiven) {
      // A value left out reads as 0.
      const auto limit = [&limits](size_t i) { return i < limits.size() ? StrToIntSafe(limits[i], true, 0) : 0; };
      MinHits = limit(0);
      MaxHits = limit(1);
      MinCoh = limit(2);
      MaxCoh = limit(3);
    }
    if (OnlyFixed && OnlyNotFixed) {
      engine.ReportLine({"=> SelectSubUnits, OnlyFixed/OnlyNotFixed: Please select something remotely possible."});
      return false;
    }
    if (int32_t(Enemy) + int32_t(FriendOnly) + int32_t(FriendAndSelf) > 1) {
      engine.ReportLine({"=> SelectSubUnits, Enemy/FriendOnly/FriendAndSelf: Please select something not absurd."});
      return false;
    }
    return true;
  }

  bool StackPasses(const TFaction& selected, const TGroup& group) const {
    const int32_t uid = group.FactionUID;
    if (Enemy) return selected.IsEnemyOfUID(uid);
    if (FriendOnly) return uid != selected.UID && selected.IsAlliedWithUID(uid);
    if (FriendAndSelf) return uid == selected.UID || selected.IsAlliedWithUID(uid);
    return uid == selected.UID;
  }

  // The tests in their order; the cheap ones first.
  bool SubUnitPasses(TSubUnit& subUnit) const {
    const TModel* model = subUnit.GetModel();
    const TUnit* unit = subUnit.GetUnit();
    if (!model || !unit) return false;
    if (TagsGiven && std::none_of(Tags.begin(), Tags.end(),
                                  [&](const std::string& tag) { return SameText(subUnit.GetNationTag(), tag); }))
      return false;
    if (AttributesGiven && std::none_of(Attributes.begin(), Attributes.end(),
                                        [&](const std::string& tag) { return subUnit.HasAttribute(tag); }))
      return false;
    if (GenerationsGiven && std::find(Generations.begin(), Generations.end(), model->Generation) == Generations.end())
      return false;
    if (DomainsGiven && std::find(Domains.begin(), Domains.end(), subUnit.GetDomain()) == Domains.end()) return false;
    if (OnlyFixed && !ForceSelIsFixed(*unit)) return false;
    if (OnlyNotFixed && ForceSelIsFixed(*unit)) return false;
    if (OnlyNPermFixed && ForceSelIsPermFixed(*unit)) return false;
    if (OnlyPermFixed && !ForceSelIsPermFixed(*unit)) return false;
    if (NameGiven && !SameText(subUnit.GetName(), UniqueName)) return false;
    if (MinHits != 0 || MaxHits != 100 || MinCoh != 0 || MaxCoh != 100) {
      const int32_t hits = subUnit.GetHitsPct();
      const int32_t cohesion = subUnit.GetCohesionPct(false);
      if (hits < MinHits || hits > MaxHits || cohesion < MinCoh || cohesion > MaxCoh) return false;
    }
    if (EverySubUnit) return true;
    const int32_t key = ByFamily ? model->Family : model->UID;
    return std::find(Wanted.begin(), Wanted.end(), key) != Wanted.end();
  }
};

// Fills the engine's sub-unit list with what the line asks for; the errors reported.
int32_t ForceSelSearchSubUnits(TScriptEngine& engine, const TScriptParams& params) {
  // Where: an area, else one region, else (below) the whole map.
  const std::string areaPiece = ForceSelOptionPiece("Area", params);
  const std::string regionPiece = ForceSelOptionPiece("Region", params);
  if (!areaPiece.empty()) {
    engine.SplitOptionWords(areaPiece);
    if (engine.OptionWords[2].empty()) {
      engine.ReportLine({"=> SelectSubUnits, Area specified but no Area UID"});
      return 1;
    }
    const int32_t areaUID = StrToIntSafe(ForceSelResolved(engine.OptionWords[2]), true, -1);
    const TArea* area = ForceSelArea(areaUID);
    if (!area) {
      // Searching the whole map instead would act on sub-units the line never meant.
      engine.ReportLine({"=> SelectSubUnits, Unknown Area, UID:", ForceSelInt(areaUID)});
      return 1;
    }
    for (const int32_t regionUID : *area) engine.SelRegions.Add(regionUID);
  } else if (!regionPiece.empty()) {
    const std::string rest = Trim(regionPiece.size() > 6 ? std::string_view(regionPiece).substr(6) : "");
    int32_t regionUID = 0;
    if (rest.empty() && engine.SelRegion) regionUID = engine.SelRegion->UID;
    else if (!rest.empty()) regionUID = StrToIntSafe(ForceSelResolved(rest), true, -1);
    if (!ForceSelRegionKnown(engine.Owner, regionUID)) {
      engine.ReportLine({"=> SelectSubUnits, Unknown Region, UID:", ForceSelInt(regionUID)});
      return 1;
    }
    engine.SelRegions.Add(regionUID);
  }

  ForceSelSubUnitFilter filter;
  if (!filter.Read(engine, params)) return 1;
  if (!engine.Owner || !engine.Owner->RegionCmns) return 0;
  if (engine.SelRegions.Count() == 0)
    for (int32_t uid = 0; uid < engine.Owner->RegionCmns->Count(); ++uid) engine.SelRegions.Add(uid);

  // One walk over the chosen regions and the stacks standing in each.
  for (const int32_t regionUID : engine.SelRegions) {
    const TRegionCmn* common = engine.Owner->RegionCmns->Get(regionUID);
    if (!common || !common->Groups) continue;
    for (int32_t g = 0; g < common->Groups->Count(); ++g) {
      TGroup* group = common->Groups->Get(g);
      if (!group || !filter.StackPasses(*engine.SelFaction, *group)) continue;
      group->BuildSubUnitList();
      for (TSubUnit* subUnit : group->SubUnits) {
        if (!subUnit || !filter.SubUnitPasses(*subUnit)) continue;
        engine.SelSubUnits.push_back(subUnit);
        engine.ReportLine({"SelectSubUnits", ForceSelInt(subUnit->UID), subUnit->GetName(),
                           "added, List Count now at:", ForceSelInt(static_cast<int64_t>(engine.SelSubUnits.size()))});
      }
    }
  }
  return 0;
}

}  // namespace

int32_t TScriptEngine::SelectSubUnit(const TScriptParams& params) { return SelectSubUnits(params); }

int32_t TScriptEngine::SelectSubUnits(const TScriptParams& params) {
  if (!SelFaction) {
    ReportLine({"=> SelectSubUnits, no faction selected"});
    return 1;
  }
  SelSubUnits.clear();
  SelRegions.Clear();
  const int32_t errors = ForceSelSearchSubUnits(*this, params);

  // The finish, also after an absurd line: the last sub-unit found is
  // selected with its unit, stack, region and faction, or nothing is.
  if (SelSubUnits.empty()) {
    SelSubUnit = nullptr;
    SelUnit = nullptr;
    SelGroup = nullptr;
  } else {
    TSubUnit* last = SelSubUnits.back();
    SelSubUnit = last;
    SelUnit = last->GetUnit();
    SelGroup = SelUnit ? SelUnit->GetParentGroup() : nullptr;
    if (SelGroup) SetCurrentRegion(SelGroup->pStartRegion());
    if (TFaction* faction = last->GetFaction()) SelFaction = faction;
  }
  SelRegions.Clear();
  std::vector<bool> seen;
  for (const TSubUnit* subUnit : SelSubUnits) {
    const TGroup* group = subUnit->GetGroup();
    const int32_t regionUID = group ? group->StartSubSpace : subUnit->GetRegionUID();
    if (regionUID < 0) continue;
    if (static_cast<size_t>(regionUID) >= seen.size()) seen.resize(static_cast<size_t>(regionUID) + 1, false);
    if (seen[static_cast<size_t>(regionUID)]) continue;
    seen[static_cast<size_t>(regionUID)] = true;
    SelRegions.Add(regionUID);
  }
  const int32_t count = static_cast<int32_t>(SelSubUnits.size());
  if (ActiveRegister > 0 && ActiveRegister < static_cast<int32_t>(Registers.size())) {
    int32_t& reg = Registers[static_cast<size_t>(ActiveRegister)];
    reg += count;
    ReportLine({"SelectSubUnits", "Registry", ForceSelInt(ActiveRegister), "used, adding", ForceSelInt(count),
                "to it, for an end value of", ForceSelInt(reg)});
  }
  ReportLine({"SelectSubUnits finished", "Regions Selected:", ForceSelInt(SelRegions.Count()), "SubUnits Selected:",
              ForceSelInt(count)});
  return errors;
}

// ---- Units and sub-units by name ----

namespace {

// The skip word of the name searches: "NoSelGroup", or "CondSkip" without it.
bool ForceSelSkipWordGiven(const TScriptParams& params) {
  return ForceSelHasOption("NoSelGroup", params, 1) || ForceSelHasOption("CondSkip", params, 1);
}

}  // namespace

int32_t TScriptEngine::SelUnqUnit(const TScriptParams& params) {
  if (params.empty() || params.size() > 4) {
    ReportLine({"=> Select Unique Unit command, need to have a unique name as an argument & Optionnaly a search mode. "
                "Syntax: SelUnqUnit = Name [;CondSkip][;OnlyUnfixed][;OnlyFixed] [;RestrictFac]"});
    return 1;
  }
  if (ForceSelSkipWordGiven(params) && SelGroup) {
    ReportLine({"[Warning] Select Unique unit: Evaluation skipped, NoSelGroup/CondSkip parameter & a group is already "
                "selected"});
    return 0;
  }
  SelSubUnit = nullptr;
  SelUnit = nullptr;
  SelGroup = nullptr;
  SetCurrentRegion(nullptr);
  SelRegions.Clear();
  const std::string name = Trim(params[0]);
  const bool onlyUnfixed = ForceSelHasOption("OnlyUnfixed", params, 1);
  const bool onlyFixed = ForceSelHasOption("OnlyFixed", params, 1);
  const bool restrict = ForceSelHasOption("RestrictFac", params, 1);
  const auto fixingPasses = [&](const TUnit& unit) {
    if (onlyFixed && !ForceSelIsFixed(unit)) return false;
    if (onlyUnfixed && ForceSelIsFixed(unit)) return false;
    return true;
  };
  std::vector<TFaction*> factions;
  if (restrict) {
    if (SelFaction) factions.push_back(SelFaction);
  } else if (Owner && Owner->Factions) {
    for (int32_t i = 0; i < Owner->Factions->Count(); ++i) factions.push_back(Owner->Factions->GetFaction(i));
  }
  const auto selectChain = [this](TSubUnit* subUnit, TUnit* unit) {
    TGroup* group = unit->GetParentGroup();
    SelSubUnit = subUnit ? subUnit : SelSubUnit;
    SelUnit = unit;
    SelGroup = group;
    SelFaction = group->GetFaction();
    SetCurrentRegion(ForceSelStackRegion(*group));
    SelRegions.Add(group->StartSubSpace);
  };

  // First the units' own internal names, in one walk of each faction's stacks
  // from the last unit back, so that no unit list is rebuilt for a look-up.
  for (TFaction* faction : factions) {
    if (!faction) continue;
    for (int32_t g = faction->GroupCount() - 1; g >= 0; --g) {
      TGroup* group = faction->GetGroup(g);
      for (int32_t u = group->Count() - 1; u >= 0; --u) {
        TUnit* unit = group->GetUnit(u);
        if (!unit || !fixingPasses(*unit) || Trim(unit->UniqueTag) != name) continue;
        selectChain(nullptr, unit);
        ReportLine({"Select Unique Unit, found:", faction->GetFactionName(), group->GetName(), unit->GetName(), "in",
                    ForceSelRegionName(SelRegion)});
        return 0;
      }
    }
  }
  // Then a sub-unit of that name, whose unit is selected with it.
  for (TFaction* faction : factions) {
    if (!faction) continue;
    TSubUnit* subUnit = faction->GetSubUnitByName(name, true);
    TUnit* unit = subUnit ? subUnit->GetUnit() : nullptr;
    if (!unit || !unit->GetParentGroup() || !fixingPasses(*unit)) continue;
    selectChain(subUnit, unit);
    ReportLine({"Select Unique unit:", "found into a unit as a sub unit of name:", name, faction->GetFactionName(),
                SelGroup->GetName(), unit->GetName(), "in", ForceSelRegionName(SelRegion)});
    return 0;
  }
  ReportLine({"Select Unique unit:", name, " not found"});
  if (InConditions) {
    EventStatus = 1;
    ReportLine({"We were in Conditions block, Conditions are now False."});
  }
  return 0;
}

int32_t TScriptEngine::SelUnqSubUnit(const TScriptParams& params) {
  if (params.empty() || params.size() > 3) {
    ReportLine({"=> Select Unique Sub Unit command, Syntax is : SelUnqSubUnit = Name [;Region RgnUID] [;Area AreaUID] "
                "[;CondSkip or NoSelGroup]"});
    return 1;
  }
  if (ForceSelSkipWordGiven(params) && SelGroup) {
    ReportLine({"[Warning] Select Unique Sub unit: Evaluation skipped, NoSelGroup/CondSkip parameter & a group is "
                "already selected"});
    return 0;
  }
  SelSubUnit = nullptr;
  SelUnit = nullptr;
  SelGroup = nullptr;
  SelFaction = nullptr;
  SetCurrentRegion(nullptr);
  SelRegions.Clear();
  const std::string name = Trim(params[0]);
  int32_t errors = 0;

  bool limited = false;
  TIntList searchRegions;
  const std::string areaPiece = ForceSelOptionPiece("Area", params, 1);
  const std::string regionPiece = ForceSelOptionPiece("Region", params, 1);
  if (!areaPiece.empty()) {
    SplitOptionWords(areaPiece);
    if (OptionWords[2].empty()) {
      ReportLine({"=> SelUnqSubUnit, Area specified but no Area UID"});
      return 1;
    }
    limited = true;
    const int32_t areaUID = StrToIntSafe(OptionWords[2], true, -1);
    if (const TArea* area = ForceSelArea(areaUID)) {
      for (const int32_t regionUID : *area) searchRegions.Add(regionUID);
    } else {
      // An unknown area is searched as an empty one: the name is not found there.
      ReportLine({"=> SelUnqSubUnit, Unknown Area, UID:", ForceSelInt(areaUID)});
      ++errors;
    }
  } else if (!regionPiece.empty()) {
    SplitOptionWords(regionPiece);
    if (OptionWords[2].empty()) {
      ReportLine({"=> SelectSubUnits, Region specified but no Region UID"});
      return 1;
    }
    limited = true;
    const int32_t regionUID = StrToIntSafe(OptionWords[2], true, -1);
    if (ForceSelRegionKnown(Owner, regionUID)) {
      searchRegions.Add(regionUID);
    } else {
      ReportLine({"=> SelUnqSubUnit, Unknown Region, UID:", ForceSelInt(regionUID)});
      ++errors;
    }
  }

  TSubUnit* found = nullptr;
  if (Owner && Owner->Factions) {
    for (int32_t i = 0; i < Owner->Factions->Count() && !found; ++i) {
      TFaction* faction = Owner->Factions->GetFaction(i);
      TSubUnit* subUnit = faction ? faction->GetSubUnitByName(name, true) : nullptr;
      const TGroup* group = subUnit ? subUnit->GetGroup() : nullptr;
      if (!group) continue;
      if (!limited || searchRegions.Contains(group->StartSubSpace, false)) found = subUnit;
    }
  }
  const auto reportLimit = [&]() {
    if (!limited) return;
    ReportLine({"Note: Search was limited to", ForceSelInt(searchRegions.Count()),
                searchRegions.Count() == 1 ? "region." : "regions."});
  };
  if (!found) {
    reportLimit();
    ReportLine({"Select Unique SubUnit:", name, " not found", limited ? "in the region(s) list." : "on map"});
    if (InConditions) {
      EventStatus = 1;
      ReportLine({"We were in Conditions block, Conditions are now False."});
    }
    return errors;
  }
  SelSubUnit = found;
  SelUnit = found->GetUnit();
  SelGroup = SelUnit->GetParentGroup();
  SelFaction = SelGroup->GetFaction();
  SetCurrentRegion(ForceSelStackRegion(*SelGroup));
  reportLimit();
  ReportLine({"Select Unique sub unit, found:", SelFaction ? SelFaction->GetFactionName() : std::string(),
              SelGroup->GetName(), SelUnit->GetName(), found->GetName(), "in", ForceSelRegionName(SelRegion)});
  SelRegions.Clear();
  SelRegions.Add(SelGroup->StartSubSpace);
  SelSubUnits.assign(1, found);
  return errors;
}

// ---- Taking units and sub-units out of play ----

namespace {

int ForceSelExceptionLevel() { return FullDebug ? LogError : LogReporting; }

// Refreshes a stack that lost units, or kills it once empty; the shared state
// of its region is brought up to date either way. True when it was killed.
bool ForceSelSettleStack(TGameSim* game, TGroup* group) {
  const int32_t regionUID = group->StartSubSpace;
  bool killed = false;
  if (group->Count() > 0) {
    group->Update(4);
  } else if (TFaction* faction = group->GetFaction()) {
    killed = faction->KillGroup(group, true);
  }
  if (game && game->RegionCmns) game->RegionCmns->Update(regionUID, 16);
  return killed;
}

}  // namespace

int32_t TScriptEngine::RemoveCuUnit(const TScriptParams& params) {
  if (!params.empty()) ReportLine({"[Warning] Remove Current Unit: There is no argument in this command."});
  TGroup* group = SelUnit ? SelUnit->GetParentGroup() : nullptr;
  if (!SelUnit || !group) {
    ReportLine({"[Warning] Remove Current Unit: No Selected unit."});
    return 0;
  }
  try {
    TUnit* unit = SelUnit;
    const std::string text = "Unit " + unit->GetName() + " (InternalName: " + unit->UniqueTag + ")";
    const ForceSelSnapshot snapshot = ForceSelTakeSnapshot(*this, true);
    TFaction* faction = group->GetFaction();
    group->RemoveUnit(unit, false);
    SetCurrentRegion(group->pStartRegion());
    if (faction) SelFaction = faction;
    const bool killed = ForceSelSettleStack(Owner, group);
    SelGroup = killed ? nullptr : group;
    // The unit is gone: nothing may reach it, or its sub-units, through the selection.
    ForceSelForgetFreed(*this, snapshot, true);
    ReportLine({text, "removed from play."});
  } catch (const std::exception& e) {
    WriteLog({"RemoveCuUnit", e.what()}, ForceSelExceptionLevel());
  }
  return 0;
}

int32_t TScriptEngine::RemoveUnqUnit(const TScriptParams& params) {
  int32_t errors = 0;
  if (params.size() != 1) {
    ReportLine({"[Warning] Remove Unique Unit: Need exactly one argument in this command. Syntax is RemoveUnqUnit = "
                "UnitName or RemUnqUnit = UnitName"});
    ++errors;
    if (params.empty()) return errors;
  }
  if (!SelFaction) {
    ReportLine({"[Warning] Remove Unique Unit: No Selected Faction."});
    return errors + 1;
  }
  const std::string& name = params[0];
  try {
    const ForceSelSnapshot snapshot = ForceSelTakeSnapshot(*this, true);
    for (TGroup* group : SelFaction->Groups()) {
      for (int32_t u = 0; u < group->Count(); ++u) {
        TUnit* unit = group->GetUnit(u);
        if (!unit) continue;
        if (unit->GetName() == name) {
          SelGroup = group;
          SetCurrentRegion(group->pStartRegion());
          group->RemoveUnit(unit, false);
          ReportLine({"RemoveUnqUnit, operation done on " + name, "in region", group->GetStartRegionName(),
                      "Removed entirely the unit."});
        } else {
          // Only a unit that holds an entry of that name is touched.
          bool hasEntry = false;
          std::string entryName, members, title;
          for (int32_t i = 0; i < unit->GetCombiCount() && !hasEntry; ++i) {
            unit->GetCombiEntry(i, entryName, members, title);
            hasEntry = entryName == name;
          }
          if (!hasEntry) continue;
          const int32_t before = unit->Count();
          if (!unit->RemoveCombiEntriesNamed(name)) continue;
          ReportLine({"RemoveUnqUnit, operation done on " + name, "in region", group->GetStartRegionName(), "Removed",
                      ForceSelInt(before - unit->Count()), "SUs within the unit."});
          SelUnit = unit;
          SelGroup = group;
          SetCurrentRegion(group->pStartRegion());
          if (unit->Count() == 0) {
            group->RemoveUnit(unit, false);
            SelUnit = nullptr;
          }
        }
        if (ForceSelSettleStack(Owner, group)) SelGroup = nullptr;
        ForceSelForgetFreed(*this, snapshot, true);
        return errors;
      }
    }
  } catch (const std::exception& e) {
    WriteLog({"RemoveUnqUnit", e.what()}, ForceSelExceptionLevel());
  }
  return errors;
}

namespace {

// Takes the engine's selected sub-unit out of play through its faction, which
// keeps the unit, stack, region and index lists right; withList also drops
// freed entries from the sub-unit list (the list's own loop clears it at its end).
void ForceSelRemoveSelectedSubUnit(TScriptEngine& engine, const TScriptParams& params, bool withList) {
  if (!params.empty() && !SameText(Trim(params[0]), "NULL"))
    engine.ReportLine({"[Warning] Remove Current Sub Unit: There is no need for an argument in this command. Syntax "
                       "is RemoveCuSubUnit"});
  TSubUnit* subUnit = engine.SelSubUnit;
  TUnit* unit = subUnit ? subUnit->GetUnit() : nullptr;
  TGroup* group = unit ? unit->GetParentGroup() : nullptr;
  TFaction* faction = group ? group->GetFaction() : nullptr;
  if (!subUnit || !faction) {
    engine.ReportLine({"[Warning] RemoveCuSubUnit: No Selected SubUnit, skipping."});
    return;
  }
  try {
    engine.SelUnit = unit;
    engine.SelGroup = group;
    engine.SelFaction = faction;
    engine.SetCurrentRegion(ForceSelStackRegion(*group));
    const std::string text = "RemoveCuSubUnit, operation done on " + subUnit->GetName() + " Unit: " +
                             unit->GetName() + " Group: " + group->GetName() + " Faction: " +
                             faction->GetFactionName() + " in region: " + ForceSelRegionName(engine.SelRegion);
    const ForceSelSnapshot snapshot = ForceSelTakeSnapshot(engine, withList);
    faction->RemoveSubUnit(subUnit);
    ForceSelForgetFreed(engine, snapshot, withList);
    engine.ReportLine({text});
  } catch (const std::exception& e) {
    WriteLog({"RemoveCuSubUnit", e.what()}, ForceSelExceptionLevel());
  }
}

}  // namespace

int32_t TScriptEngine::RemoveCuSubUnit(const TScriptParams& params) {
  ForceSelRemoveSelectedSubUnit(*this, params, true);
  return 0;
}

int32_t TScriptEngine::RemoveSubUnits(const TScriptParams& params) {
  if (!params.empty() && !ContainsText(params[0], "NULL"))
    ReportLine({"[Warning] Remove Sub Units: There is no need for an argument in this command, the list of currently "
                "selected SUs will be used. Syntax is RemoveSubUnits"});
  if (SelSubUnits.empty()) {
    ReportLine({"[Warning] Remove Sub Units: Empty List."});
    return 0;
  }
  // Each entry is looked up again before it is removed: a sub-unit the list
  // names twice, or that an earlier removal took with it, is never read after
  // it was freed.
  std::vector<std::pair<TSubUnit*, int32_t>> entries;
  entries.reserve(SelSubUnits.size());
  for (TSubUnit* subUnit : SelSubUnits)
    if (subUnit) entries.emplace_back(subUnit, subUnit->UID);
  for (const auto& entry : entries) {
    if (TForceIndex::FindSubUnit(entry.second) != entry.first) continue;
    SelSubUnit = entry.first;
    ForceSelRemoveSelectedSubUnit(*this, params, false);
  }
  SelSubUnits.clear();
  SelSubUnit = nullptr;
  SelUnit = nullptr;
  SelGroup = nullptr;
  SetCurrentRegion(nullptr);
  return 0;
}

}  // namespace tolk
