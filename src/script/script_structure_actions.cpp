// Script actions on structures: a faction's structure force pool, conversions of one structure definition to
// another, level and breach changes, custom structure names and the removal of a region's structures.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/random_bag.h"
#include "core/strings.h"
#include "definitions/structures.h"
#include "factions/faction.h"
#include "map/areas.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "script/script_engine.h"

namespace tolk {

namespace {

// Which structures a selection piece picks: by definition UID, by attribute tag or by definition kind.
struct TStrucSelection {
  // The flags record that a tag was present. The values alone could not show it, since 0 is a
  // valid definition UID.
  bool ByDefUID = false;
  bool ByAttrib = false;
  bool ByKind = false;
  // The definition UID and the kind keep their own values, so that a line naming both a definition and a kind
  // never tests the definition against the kind's number.
  int32_t DefUID = 0;
  int32_t Kind = 0;
  std::string Attrib;

  // Callers refuse a line for which this is false, because Matches would then pick no structure at
  // all.
  bool Any() const { return ByDefUID || ByAttrib || ByKind; }
  // The tests in the order definition, attribute, kind: the first that holds decides.
  bool Matches(const TStructure& structure) const {
    // The tags widen the selection instead of narrowing it: with definition 5 and kind 2 both
    // given, a structure of definition 5 matches whatever its kind, and so does a structure of
    // kind 2 with another definition.
    if (ByDefUID && structure.DefUID == DefUID) return true;
    if (ByAttrib && structure.HasAttribute(Attrib)) return true;
    return ByKind && structure.GetKind() == Kind;
  }
};

// The selection tags found among the pieces; each value is the tagged piece's second word.
// The checks the region's structure keywords share: a selected faction (unless any faction will do) and a
// selected region; false once the missing one is reported.
bool HasFactionAndRegion(TScriptEngine& engine, const std::string& key, bool needFaction = true) {
  // RemoveStructure passes needFaction as false for its ANYFAC form, where ownership is not
  // compared.
  if (needFaction && !engine.SelFaction) {
    engine.ReportLine({"=> " + key + " command, no faction selected"});
    return false;
  }
  if (!engine.SelRegion) {
    engine.ReportLine({"=> " + key + " command, no region selected"});
    return false;
  }
  return true;
}

// The shared record of the selected region; null when the game has none.
TRegionCmn* SelectedCommon(const TScriptEngine& engine) {
  // SelRegion must be set before the call; the callers make sure of it through
  // HasFactionAndRegion.
  TRegionCmns* commons = engine.RegionCommons();
  return commons ? commons->Get(engine.SelRegion->UID) : nullptr;
}

// Looks for the three tags in all the pieces of the line, wherever they stand, and fills one
// selection from those it finds.
TStrucSelection ReadStrucSelection(TScriptEngine& engine, const TScriptParams& params) {
  TStrucSelection selection;
  if (const std::string piece = TScriptEngine::FindParam("ByDefUID", params); !piece.empty()) {
    // The words land in the engine's shared OptionWords, so each value is taken out before the
    // next tag is split.
    engine.SplitOptionWords(piece);
    selection.ByDefUID = true;
    selection.DefUID = StrToIntSafe(engine.OptionWords[2], true, 0);
  }
  if (const std::string piece = TScriptEngine::FindParam("ByAttrib", params); !piece.empty()) {
    engine.SplitOptionWords(piece);
    selection.ByAttrib = true;
    selection.Attrib = engine.OptionWords[2];
  }
  if (const std::string piece = TScriptEngine::FindParam("ByKind", params); !piece.empty()) {
    engine.SplitOptionWords(piece);
    selection.ByKind = true;
    selection.Kind = StrToIntSafe(engine.OptionWords[2], true, 0);
  }
  return selection;
}

// Without a definition table the count is 0, which makes IsStrucDefUID refuse every UID.
int32_t StrucDefCount() { return StrucDefs ? StrucDefs->Count() : 0; }

// UIDs are positions from 0 to the count less one: with 3 definitions, 2 is accepted and 3 is not.
bool IsStrucDefUID(int32_t uid) { return uid >= 0 && uid < StrucDefCount(); }

std::string StrucDefName(int32_t uid) {
  // The range is tested before the table is touched, and an entry may still be null; both cases
  // give an empty name.
  const TStrucDef* def = IsStrucDefUID(uid) ? StrucDefs->Get(uid) : nullptr;
  return def ? def->Name : std::string();
}

// A level or breach count moved by a script's change, kept within the 32-bit range.
int32_t ShiftedValue(int32_t value, int32_t change) {
  // The sum is formed in 64 bits, since 2,147,483,647 + 1 would already overflow a 32-bit one
  // before the clamp could act.
  return static_cast<int32_t>(std::clamp<int64_t>(
      static_cast<int64_t>(value) + change, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The owner is reached through the structure's region record; a missing record or faction gives an
// empty string.
std::string OwnerName(const TStructure& structure) {
  const TRegion* record = structure.GetRegion();
  const TFaction* owner = record ? record->GetFaction() : nullptr;
  return owner ? owner->GetFactionName() : std::string();
}

}  // namespace

int32_t TScriptEngine::ChangeStrucPool(const TScriptParams& params) {
  if (params.size() != 2) {
    ReportLine(
        {"=> ChangeStrucPool, need to have exactly two parameters: Alias of StrucDef and variation of Force "
         "Pool"});
    return 1;
  }
  if (!SelFaction) {
    ReportLine({"=> ChangeStrucPool command, no faction selected"});
    return 1;
  }
  // An unreadable alias becomes -1, which the UID check below refuses. An unreadable variation
  // becomes 0.
  const int32_t uid = StrToIntSafe(params[0], true, -1);
  const int32_t change = StrToIntSafe(params[1], true, 0);
  if (!IsStrucDefUID(uid)) {
    ReportLine(
        {"=> ChangeStrucPool command, the StrucDef UID given is either negative or above the structures "
         "definitions UID. ",
         IntToText(uid)});
    return 1;
  }
  SelFaction->ChangeStrucPool(uid, change);
  // The allowance is asked for after the change, so the line shows the new figure and not the
  // variation.
  ReportLine({"ChangeStrucPool", SelFaction->GetFactionName(), "New Force Pool for structure (UID/Name) is",
              IntToText(uid), StrucDefName(uid), IntToText(SelFaction->GetStrucPoolAllowance(uid))});
  return 0;
}

int32_t TScriptEngine::ChangeStrucType(const TScriptParams& params) {
  if (params.size() < 2 || params.size() > 4) {
    ReportLine(
        {"=> ChangeStrucType, need to have from 2 to 4 parameters: ChangeStrucType = "
         "<OldStrucDef>;<NewStrucDef>[;FP][;REGorAREA_AreaUID]"});
    return 1;
  }
  if (!SelFaction) {
    ReportLine({"=> ChangeStrucType command, no faction selected"});
    return 1;
  }
  // The whole faction is the default. AREA is looked for first, so it wins over REG when a line
  // has both.
  enum class Scope { Faction, Region, Area };
  Scope scope = Scope::Faction;
  int32_t areaUID = 0;
  if (const std::string piece = FindParam("AREA", params); !piece.empty()) {
    SplitOptionWords(piece);
    areaUID = StrToIntSafe(OptionWords[2], true, 0);
    scope = Scope::Area;
  } else if (!FindParam("REG", params).empty()) {
    if (!SelRegion) {
      ReportLine({"=> ChangeStrucType command, no region selected."});
      return 1;
    }
    scope = Scope::Region;
  }
  // The fallback is the lowest 32-bit number, so an unreadable alias fails the range check below
  // and shows up as that number in the error line.
  const int32_t oldUID = StrToIntSafe(params[0], true, std::numeric_limits<int32_t>::min());
  const int32_t newUID = StrToIntSafe(params[1], true, std::numeric_limits<int32_t>::min());
  const bool withPool = !FindParam("FP", params).empty();
  if (!IsStrucDefUID(oldUID)) {
    ReportLine(
        {"=> ChangeStrucType command, the Old StrucDef UID given is either negative or above the structures "
         "definitions UID. ",
         IntToText(oldUID)});
    return 1;
  }
  if (!IsStrucDefUID(newUID)) {
    ReportLine(
        {"=> ChangeStrucType command, the New StrucDef UID given is either negative or above the structures "
         "definitions UID. ",
         IntToText(newUID)});
    return 1;
  }
  int32_t errors = 0;
  // The three scopes differ only in how they fill this list; the conversion loop below is the same
  // for all of them.
  std::vector<TRegion*> records;
  if (scope == Scope::Region) {
    records.push_back(SelRegion);
  } else if (scope == Scope::Faction) {
    for (int32_t i = 0; i < SelFaction->Regions->Count(); ++i) records.push_back(SelFaction->Regions->Get(i));
  } else if (const TArea* area = CheckAreaUID("ChangeStrucType", areaUID)) {
    // Only the records the faction already has: converting creates none.
    for (int32_t i = 0; i < area->Count(); ++i)
      if (TRegion* record = SelFaction->Regions->Fetch(area->Get(i), false)) records.push_back(record);
  } else {
    // The area was refused, so the list stays empty and no structure is converted.
    ++errors;
  }
  const std::string oldName = StrucDefName(oldUID);
  const std::string newName = StrucDefName(newUID);
  for (TRegion* record : records) {
    bool converted = false;
    for (int32_t i = 0; i < record->Structures.Count(); ++i) {
      TStructure* structure = record->Structures.Get(i);
      if (structure->DefUID != oldUID) continue;
      // Copied before the structure changes: it is compared with the old definition's name, and
      // the report line shows the name the structure had until now.
      const std::string name = structure->Name;
      structure->DefUID = newUID;
      // A name the player or a script gave stays; only the definition's own name follows the definition.
      if (name == oldName) {
        // The short name is emptied together with the default name, so that none from the old
        // definition stays behind.
        structure->Name = newName;
        structure->ShortName.clear();
      }
      converted = true;
      ReportLine({"ChangeStrucType command", "In Region", IntToText(record->UID), record->GetName(), "Structure:", name,
                  "of type", IntToText(oldUID), "converted to type", IntToText(newUID), "Database Name:", newName});
    }
    // One update for each record that had a conversion, after its whole list is done, however many
    // structures changed.
    if (converted)
      if (TRegionCmns* commons = RegionCommons()) commons->Update(record->UID, RegionUpdateStructures);
  }
  // The pool is moved once for the faction, outside the loop over the records, and a line is
  // written only when MoveStrucPool returns true.
  if (withPool && SelFaction->MoveStrucPool(oldUID, newUID, -1))
    ReportLine({"ChangeStrucType command", "Force Pool conversion of", IntToText(oldUID), oldName, "to",
                IntToText(newUID), newName});
  return errors;
}

int32_t TScriptEngine::ChangeStrucLevel(const TScriptParams& params) {
  if (params.size() != 2) {
    ReportLine(
        {"=> ChangeStrucLevel, need to have 2 parameters: ChangeStrucLevel = <SelectionType "
         "Value>;<LevelChange>"});
    return 1;
  }
  if (!HasFactionAndRegion(*this, "ChangeStrucLevel")) return 1;
  // The fallback of -100 lies just below the accepted range, so an unreadable number is refused by
  // the next test. The lowest change a script can ask for is therefore -99.
  const int32_t change = StrToIntSafe(params[1], true, -100);
  if (change < -99) {
    ReportLine({"=> ChangeStrucLevel command, Level Change is not valid."});
    return 1;
  }
  const TStrucSelection selection = ReadStrucSelection(*this, params);
  if (!selection.Any()) {
    ReportLine({"=> ChangeStrucLevel command, no selection type selected"});
    return 1;
  }
  TRegionCmn* common = SelectedCommon(*this);
  if (!common) return 0;
  for (int32_t i = 0; i < common->Structures.Count(); ++i) {
    TStructure* structure = common->Structures.Get(i);
    if (!selection.Matches(*structure)) continue;
    // A level of 3 with a change of -5 hands -2 to SetLevel. The report reads Level back
    // afterwards, so it shows what was stored.
    structure->SetLevel(ShiftedValue(structure->Level, change));
    ReportLine({"ChangeStrucLevel command, structure:", IntToText(structure->UID), structure->Name,
                "new level is:", IntToText(structure->Level)});
  }
  return 0;
}

int32_t TScriptEngine::ChangeFortBreach(const TScriptParams& params) {
  if (params.size() != 1) {
    ReportLine({"=> ChangeFortBreach, need to have 1 parameter: ChangeFortBreach = <Amount>"});
    return 1;
  }
  if (!HasFactionAndRegion(*this, "ChangeFortBreach")) return 1;
  // Positive amounts add breaches and negative ones repair them: 2 breaches with an amount of -5
  // give -3, which is stored as 0. An unreadable amount becomes -100 and is refused below.
  const int32_t amount = StrToIntSafe(params[0], true, -100);
  if (amount < -99) {
    ReportLine({"=> ChangeFortBreach command, Breach Change is not valid."});
    return 1;
  }
  TRegionCmn* common = SelectedCommon(*this);
  if (!common) return 0;
  for (int32_t i = 0; i < common->Structures.Count(); ++i) {
    TStructure* structure = common->Structures.Get(i);
    if (!structure->IsFort()) continue;
    // A repair larger than the breaches mends them all: a negative breach count would make the fort stronger
    // than whole and hide the next breaches the siege makes.
    structure->Damage = std::max(0, ShiftedValue(structure->Damage, amount));
    ReportLine({"ChangeFortBreach command, structure:", IntToText(structure->UID), structure->Name,
                "breaches are now at:", IntToText(structure->Damage)});
  }
  return 0;
}

int32_t TScriptEngine::SetStructureCustomNames(const TScriptParams& params) {
  int32_t errors = 0;
  if (params.size() < 2) {
    ReportLine(
        {"=> SetStructureCustomNames: Syntax is SetStructureCustomNames = "
         "<sfmFamily>;<Name1>;<Name2>;<Name3>;.."});
    ++errors;
  }
  if (!SelFaction) {
    ReportLine({"=> SetStructureCustomNames: No faction selected"});
    ++errors;
  }
  if (errors > 0) return errors;
  const int32_t family = StrToIntSafe(params[0], true, 0);
  // Starts at 1 because params[0] is the family; the pieces after it are handed over one by one in
  // the order of the line.
  for (size_t i = 1; i < params.size(); ++i) SelFaction->mdlStrucCustName(family, params[i]);
  // The family is not counted, so a line of 4 pieces reports 3 names.
  ReportLine({IntToText(static_cast<int64_t>(params.size()) - 1), " Structure Custom Names Set for ",
              SelFaction->GetFactionName(), " for the family ", params[0]});
  return 0;
}

int32_t TScriptEngine::RemoveStructure(const TScriptParams& params) {
  if (params.size() != 3) {
    ReportLine(
        {"=> RemoveStructure, need to have 3 parameters: RemoveStructure = <SelectionType(=ByDefUID or ByAttrib "
         "or ByKind) Value>;<ALL_OR_RANDOM_KEYWORD>;<ANYFAC_OR_SINGLEFAC_KEYWORD>"});
    return 1;
  }
  // Any third word other than ANYFAC limits the removal to the selected faction's structures.
  const bool anyFaction = UpperCase(params[2]) == "ANYFAC";
  if (!HasFactionAndRegion(*this, "RemoveStructure", !anyFaction)) return 1;
  const TStrucSelection selection = ReadStrucSelection(*this, params);
  if (!selection.Any()) {
    ReportLine({"=> RemoveStructure command, no selection type selected"});
    return 1;
  }
  // Any second word other than ALL means that one structure is drawn from those that qualify.
  const bool all = UpperCase(params[1]) == "ALL";
  // Taken before the loop, because SetCurrentRegion replaces the selected region there.
  TRegionCmn* common = SelectedCommon(*this);
  if (!common) return 0;
  // A copy: every removal rebuilds the region's shared list.
  std::vector<TStructure*> present;
  for (int32_t i = 0; i < common->Structures.Count(); ++i) present.push_back(common->Structures.Get(i));
  TRandomPntBag<TStructure> bag;
  for (auto it = present.rbegin(); it != present.rend(); ++it) {
    TStructure* structure = *it;
    TRegion* ownerRecord = structure->GetRegion();
    if (!ownerRecord) continue;
    // The removal goes through SelRegion, so the owner's record must be the current region first.
    // This happens before the match is tested, so the selection also moves for structures that
    // stay.
    SetCurrentRegion(ownerRecord);
    const bool qualifies = selection.Matches(*structure) && (anyFaction || ownerRecord->GetFaction() == SelFaction);
    if (!qualifies) continue;
    if (!all) {
      // Only collected here; the single removal waits until all candidates are known.
      bag.Add(structure);
      continue;
    }
    // Written before the removal, while the structure and its owner can still be read.
    ReportLine({"RemoveStructure command, structure:", IntToText(structure->UID), structure->Name, "owned by",
                OwnerName(*structure), "will be removed"});
    SelRegion->RemoveStruc(structure);
  }
  // The bag is empty in the ALL form and when nothing qualified; the null result then skips the
  // removal.
  if (TStructure* picked = bag.Pick()) {
    ReportLine({"RemoveStructure command, structure:", IntToText(picked->UID), picked->Name, "owned by",
                OwnerName(*picked), "will be removed"});
    // The loop may have left another owner's record current, so the picked structure's own record
    // is selected again.
    SetCurrentRegion(picked->GetRegion());
    SelRegion->RemoveStruc(picked);
  }
  return 0;
}

}  // namespace tolk
