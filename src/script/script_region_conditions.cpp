// Script conditions on one region as the selected faction sees it: who owns it, whether enemies besiege the
// faction there, whether it holds the region's victory points or objective, whether the region is besieged or
// blockaded, and whether a structure of a given sort stands in it.
#include <cstdint>
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/strings.h"
#include "definitions/structures.h"
#include "factions/faction.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/structure.h"
#include "script/script_engine.h"

namespace tolk {

// Named rather than anonymous: the folder's files are compiled together.
namespace region_conditions {

// The ways of "EvalRgnStruc" to pick structures, in the order their words are looked for.
enum class TStrucSearch { Any, Kind, Def, SubKind, Family, Attribute };

// Pairs a script word with the search it asks for. A new way of searching needs an enumerator, an
// entry in the table below and a case in MatchesSearch.
struct TStrucSearchWord {
  const char* Word;
  TStrucSearch Search;
};
// Any has no entry: it is what remains when none of these words occurs in the line. EvalRgnStruc
// goes through the whole table without stopping, so of two words in one line the later entry here
// wins, whatever their order in the script.
constexpr TStrucSearchWord StrucSearchWords[] = {{"STRUCKIND", TStrucSearch::Kind},
                                                 {"STRUCDEF", TStrucSearch::Def},
                                                 {"STRUCSUB", TStrucSearch::SubKind},
                                                 {"STRUCFAM", TStrucSearch::Family},
                                                 {"STRUCATR", TStrucSearch::Attribute}};

// Kind and Def compare values asked of the structure itself, while SubKind, Family and Attribute
// need its definition, so a structure without one never matches those three. Only Attribute reads
// text; the numeric searches read number, and Any reads neither.
bool MatchesSearch(const TStructure& structure, TStrucSearch search, int32_t number, const std::string& text) {
  const TStrucDef* def = structure.GetDef();
  switch (search) {
    case TStrucSearch::Any: return true;
    case TStrucSearch::Kind: return structure.GetKind() == number;
    case TStrucSearch::Def: return structure.DefUID == number;
    case TStrucSearch::SubKind: return def && def->SubKind == number;
    case TStrucSearch::Family: return def && def->Family == number;
    case TStrucSearch::Attribute: return def && def->HasAttribute(text);
  }
  return false;
}

bool HasFlag(const char* word, const TScriptParams& params) { return !TScriptEngine::FindParam(word, params).empty(); }

}  // namespace region_conditions

// Reads the region UID from the first parameter for the conditions that name a region. True means
// the UID exists in the region definitions, which callers rely on before they fetch records or
// read the region's name. On false the reason has already been reported, so callers just return 1.
bool TScriptEngine::RegionParam(const std::string& keyword, const TScriptParams& params, int32_t& regionUID) {
  regionUID = -1;
  // An empty parameter list becomes an empty piece, so callers that only check for too many
  // parameters need no separate test for none.
  const std::string piece = params.empty() ? std::string() : params[0];
  // -1 is refused here with the alias message, whereas EvalRgnStruc takes it as the current
  // region. Another number outside the map, such as -5, passes this test and is reported by
  // CheckRegionUID as an unknown region.
  if (!TryParseInteger(Trim(piece), regionUID) || regionUID == -1) {
    ReportLine({"=> " + keyword + ": Param0 is not a known region (check if the alias is valid):", piece});
    return false;
  }
  return CheckRegionUID(keyword, regionUID);
}

// Shares its result convention with the other conditions here: 1 is returned for a line that could
// not be evaluated, 0 for one that was. A condition that does not hold still returns 0 and is
// signalled by EventStatus = 1. EventStatus is never cleared here, so an earlier failure stays.
int32_t TScriptEngine::EvalRgnOwned(const TScriptParams& params) {
  using region_conditions::HasFlag;
  if (params.size() > 4) {
    ReportLine({"=> EvalRgnOwned command, syntax is: EvalRgnOwned = RegionUID  [;NOT] [;FriendToo] [;UpdateSel]"});
    return 1;
  }
  if (!SelFaction) {
    ReportLine({"=> EvalRgnOwned: No faction selected"});
    return 1;
  }
  int32_t uid = -1;
  TRegionCmns* commons = RegionCommons();
  if (!RegionParam("EvalRgnOwned", params, uid) || !commons) return 1;
  const bool negated = HasFlag("NOT", params);
  // The owner may be null for an unowned region; owned is then false, with or without FRIENDTOO,
  // so the selection code below can use owner unchecked.
  TFaction* owner = commons->GetOwner(uid);
  const bool owned =
      HasFlag("FRIENDTOO", params) ? owner && owner->IsAlliedWith(SelFaction) : owner && owner == SelFaction;
  // The selection follows the owner before NOT is applied, so a NOT line that fails still moves it.
  if (owned && HasFlag("UPDATESEL", params)) {
    // This changes the faction only with FRIENDTOO, when the owner may be an ally; otherwise the
    // owner already is the selected faction and only the region moves.
    SelFaction = owner;
    SetCurrentRegion(owner->Regions->Fetch(uid, true));
  }
  // Equality means failure: an owned region without NOT compares true with false and passes, an
  // owned region with NOT compares true with true and fails, and an unowned one without NOT
  // compares false with false and fails.
  if (owned == negated) EventStatus = 1;
  ReportLine({"EvalRgnOwned:", "Checking", IntToText(uid), commons->Get(uid)->Name, negated ? "is not owned" : "is owned",
              ConditionVerdict()});
  return 0;
}

// Takes exactly one parameter, so there is no NOT form: the condition fails when the selected
// faction's own record of the region reports a siege.
int32_t TScriptEngine::NotEnemy(const TScriptParams& params) {
  if (params.size() != 1) {
    ReportLine({"=> NotEnemy command, syntax is: NotEnemy = RegionUID"});
    return 1;
  }
  if (!SelFaction) {
    ReportLine({"=> NotEnemy: No faction selected"});
    return 1;
  }
  int32_t uid = -1;
  TRegionCmns* commons = RegionCommons();
  if (!RegionParam("NotEnemy", params, uid) || !commons) return 1;
  const TRegion* record = SelFaction->Regions->Fetch(uid, true);
  if (record->IsBesieged(true, false)) EventStatus = 1;
  ReportLine({"NotEnemy:", "Checking", IntToText(uid), commons->Get(uid)->Name, "Not Enemy to ",
              SelFaction->GetFactionName() + ": result is ", ConditionVerdict()});
  return 0;
}

int32_t TScriptEngine::EvalRgnVP(const TScriptParams& params) {
  if (params.size() > 2) {
    ReportLine({"=> EvalRgnVP command, syntax is: EvalRgnVP = RegionUID [;NOT]"});
    return 1;
  }
  if (!SelFaction) {
    ReportLine({"=> EvalRgnVP: No faction selected"});
    return 1;
  }
  int32_t uid = -1;
  TRegionCmns* commons = RegionCommons();
  if (!RegionParam("EvalRgnVP", params, uid) || !commons) return 1;
  const bool negated = region_conditions::HasFlag("NOT", params);
  // Any non-zero value counts as holding victory points; the amount plays no part.
  const bool held = commons->GetFactionVP(SelFaction, uid) != 0;
  if (held == negated) EventStatus = 1;
  ReportLine({"EvalRgnVP:", "Checking", IntToText(uid), commons->Get(uid)->Name,
              negated ? "for the absence of VP" : "for the presence of VP", ConditionVerdict()});
  return 0;
}

int32_t TScriptEngine::EvalRgnObj(const TScriptParams& params) {
  if (params.size() > 2) {
    ReportLine({"=> EvalRgnObj command, syntax is: EvalRgnObj = RegionUID [;NOT]"});
    return 1;
  }
  if (!SelFaction) {
    ReportLine({"=> EvalRgnObj: No faction selected"});
    return 1;
  }
  int32_t uid = -1;
  TRegionCmns* commons = RegionCommons();
  if (!RegionParam("EvalRgnObj", params, uid) || !commons) return 1;
  const bool negated = region_conditions::HasFlag("NOT", params);
  const bool held = commons->IsObjectiveHeld(SelFaction, uid, false);
  if (held == negated) EventStatus = 1;
  ReportLine({"EvalRgnObj:", "Checking", IntToText(uid), commons->Get(uid)->Name,
              negated ? "for the absence of objective" : "for the presence of objective", ConditionVerdict()});
  return 0;
}

// EvalBesieged and EvalBlockaded: the selected faction's state of the current
// region, or with ALL that of the faction owning its city, tested or (NOT) its absence.
int32_t TScriptEngine::EvalRegionHoldState(const TScriptParams& params, const std::string& keyword,
                                           const std::string& syntax, const std::string& checking,
                                           bool (*state)(const TRegion&)) {
  if (params.size() > 2) {
    ReportLine({"=> " + keyword + " command, syntax is: " + syntax});
    return 1;
  }
  if (!SelFaction) {
    ReportLine({"=> " + keyword + ": No faction selected"});
    return 1;
  }
  if (!SelRegion) {
    ReportLine({"=> " + keyword + ": No region selected"});
    return 1;
  }
  TRegionCmns* commons = RegionCommons();
  // The UID comes from the current region rather than from a parameter, which is why RegionParam
  // is not used here.
  const int32_t uid = SelRegion->UID;
  if (!commons) return 1;
  const bool negated = region_conditions::HasFlag("NOT", params);
  TFaction* faction = SelFaction;
  bool held = false;
  if (region_conditions::HasFlag("ALL", params)) {
    TStructure* city = nullptr;
    // Only the local faction is replaced, so ALL leaves the script's selection alone. Without a
    // city owner held stays false: the plain condition fails and the NOT form passes.
    faction = commons->GetCityOwner(uid, city);
    if (faction) held = state(*faction->Regions->Fetch(uid, true));
  } else {
    held = state(*SelRegion);
  }
  if (held == negated) EventStatus = 1;
  const std::string& name = commons->Get(uid)->Name;
  // Null is possible only with ALL, since a missing selected faction was turned away at the top.
  if (faction)
    ReportLine({keyword + ":", "Checking", IntToText(uid), name, checking, IntToText(faction->UID),
                faction->GetFactionName(), ConditionVerdict()});
  else
    ReportLine({keyword + ":", "Checking", IntToText(uid), name, "no faction owns a structure here",
                ConditionVerdict()});
  return 0;
}

// The state test is passed as a plain function pointer, so this lambda, like the one in
// EvalBlockaded, must not capture anything.
int32_t TScriptEngine::EvalBesieged(const TScriptParams& params) {
  return EvalRegionHoldState(params, "EvalBesieged", "EvalBesieged = [ALL] [;NOT]", "is this faction is under siege:",
                             [](const TRegion& region) { return static_cast<bool>(region.Besieged); });
}

int32_t TScriptEngine::EvalBlockaded(const TScriptParams& params) {
  return EvalRegionHoldState(params, "EvalBlockaded", "EvalBlockaded = ALL [;NOT]",
                             "if this faction is under blockade",
                             [](const TRegion& region) { return region.IsBlockaded(); });
}

// The region and the faction are taken by position, the search and NOT by word. Unlike the other
// conditions, it moves the selection as part of the search, even under NOT.
int32_t TScriptEngine::EvalRgnStruc(const TScriptParams& params) {
  using namespace region_conditions;
  if (params.size() != 3 && params.size() != 4) {
    ReportLine({"=> EvalRgnStruc command, syntax is: EvalRgnStruc = RegionUID; <FactionValue>; "
                "<StructureSearchType (one of STRUCKIND, STRUCDEF, STRUCSUB, STRUCFAM, STRUCATR) value >[;NOT]"});
    return 1;
  }
  int32_t uid = -1;
  if (!TryParseInteger(Trim(params[0]), uid)) {
    ReportLine({"=> EvalRgnStruc: Param0 is not a known region (check if the alias is valid):", params[0]});
    return 1;
  }
  // -1 stands for the current region. With none selected the line returns 0 and leaves EventStatus
  // alone, so it counts neither as an error nor as a failed condition.
  if (uid == -1) {
    if (!SelRegion) {
      ReportLine({"[Warning] EvalRgnStruc", "The region is still at -1, exiting silently."});
      return 0;
    }
    uid = SelRegion->UID;
  }
  TRegionCmns* commons = RegionCommons();
  // Runs after -1 has been replaced, so the current region's UID is checked as well.
  if (!CheckRegionUID("EvalRgnStruc", uid) || !commons) return 1;

  TStrucSearch search = TStrucSearch::Any;
  for (const TStrucSearchWord& word : StrucSearchWords) {
    const std::string piece = FindParam(word.Word, params);
    if (piece.empty()) continue;
    SplitOptionWords(piece);
    search = word.Search;
  }
  // The third word of the split piece is the value searched for: used as text for STRUCATR, as a
  // number for the other words.
  const std::string& text = OptionWords[2];
  const int32_t number = StrToIntSafe(text, true, 0);

  bool found = false;
  // FACALL looks at every faction's structures through the region's common list, and without a
  // match the selection stays as it was. A faction tag instead moves the selection before the
  // search, whatever the result.
  if (params[1] == "FACALL") {
    const TStructures& structures = commons->Get(uid)->Structures;
    for (int32_t i = 0; i < structures.Count(); ++i) {
      TStructure* structure = structures.Get(i);
      if (!structure || !MatchesSearch(*structure, search, number, text)) continue;
      // Every match moves the selection, so the last one in the region's list decides it.
      found = true;
      SelFaction = structure->Faction;
      SetCurrentRegion(SelFaction ? SelFaction->Regions->Fetch(uid, false) : nullptr);
    }
  } else {
    // A tag naming no faction leaves nobody whose structures could be looked at: nothing is found.
    SelFaction = FindFactionByTag(params[1]);
    // The record may be missing, so SelRegion is tested before its structures are read; without a
    // record nothing is found.
    SetCurrentRegion(SelFaction ? SelFaction->Regions->Fetch(uid, false) : nullptr);
    if (SelRegion) {
      // The first match ends this loop, because the selection is already settled and only presence
      // matters.
      for (int32_t i = 0; i < SelRegion->Structures.Count() && !found; ++i) {
        const TStructure* structure = SelRegion->Structures.Get(i);
        found = structure && MatchesSearch(*structure, search, number, text);
      }
    }
  }
  const bool negated = HasFlag("NOT", params);
  if (found == negated) EventStatus = 1;
  ReportLine({"EvalRgnStruc:", "Checking", IntToText(uid), commons->Get(uid)->Name,
              negated ? "for the absence of a particular structure" : "for the presence of a particular structure",
              ConditionVerdict()});
  return 0;
}

}  // namespace tolk
