// Script actions on how the selected faction stands toward the others and where its capitals are: relationships,
// foreign entry, the capital list and the promotion flag of a unit's leader.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/fields.h"
#include "core/strings.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "script/script_engine.h"

namespace tolk {

namespace {

// Carries out script lines that act on the current selection: each action checks its pieces and
// the selected faction, region or unit, writes to the game objects and reports a line with the
// outcome. The selection must therefore be made by earlier script lines. The returned number is
// the count of errors, and a case that is merely warned about or ignored returns 0. Numbers in the
// pieces are read through one helper with 0 as the default. Where a list is replaced, the whole
// line is checked before anything is cleared.
int32_t RelationNumber(const std::string& piece) { return StrToIntSafe(piece, true, 0); }

// The index of the first piece whose trimmed upper-cased text contains the word; -1 when none.
int32_t PieceWith(const TScriptParams& params, const std::string& word, int32_t skip) {
  // The word may stand anywhere inside a piece, so "NOTALLY" also answers to a search for "ALL",
  // which it holds from its fourth letter on. The skip index lets a caller leave out one piece it
  // has already recognised; -1 skips nothing.
  for (size_t i = 0; i < params.size(); ++i)
    if (static_cast<int32_t>(i) != skip && UpperCase(Trim(params[i])).find(word) != std::string::npos)
      return static_cast<int32_t>(i);
  return -1;
}

// Gives an empty name, not a failure, when the region table is absent or the UID lies outside 0 to
// Count() - 1, so a report line can be built in either case.
std::string CapitalRegionName(int32_t regionUID) {
  const TRegionDef* def = RegionDefs && regionUID >= 0 && regionUID < RegionDefs->Count() ? RegionDefs->Get(regionUID)
                                                                                         : nullptr;
  return def ? def->Name : std::string();
}

// Must be called after the change: the relationship is read back from the faction, so the line
// shows the resulting value and not the amount asked for.
void ReportRelationChange(TScriptEngine& engine, TFaction& faction, TFaction& other) {
  engine.ReportLine({"Change Faction Relationships:", faction.GetFactionName(), "<>", other.GetFactionName(),
                     IntToText(faction.GetRelationship(&other, false))});
}

}  // namespace

// Changes relationships by an amount, in one of three forms tried in this order: the owner of the
// selected region, every faction of the game, or a list of tag and value pairs. The true passed to
// AlterRelationship makes the value an addition, where SetFacRelationships passes false to put it
// in place of the old one.
int32_t TScriptEngine::ChgFacRelationships(const TScriptParams& params) {
  int32_t errors = 0;
  if (params.empty()) {
    ReportLine({"=> ChangeFactionRelationships: Syntax is ChgFacRelationships = [;<FactionTag*|Value>] .. [;NOTALLY] "});
    ++errors;
  }
  if (!SelFaction) {
    ReportLine({"=> ChgFacRelationships: No faction selected"});
    ++errors;
  }
  // Both checks run before leaving, so an empty line without a selected faction reports twice and
  // returns 2.
  if (errors > 0) return errors;
  // NOTALLY has to be located first, because its position is what keeps the next search from
  // taking it for the word ALL.
  const int32_t notAllyPiece = PieceWith(params, "NOTALLY", -1);
  const bool notAlly = notAllyPiece >= 0;
  const bool all = PieceWith(params, "ALL", notAllyPiece) >= 0;
  const bool regionOwner = PieceWith(params, "RGNOWNER", -1) >= 0;
  // The ALL and RGNOWNER forms take their amount from the second piece; a line with only the word changes by 0.
  const int32_t amount = params.size() > 1 ? RelationNumber(params[1]) : 0;
  // This form wins over ALL when both words are present, and it does not look at NOTALLY.
  if (regionOwner) {
    if (!SelRegion) {
      ReportLine({"=> ChgFacRelationships: No region selected and asked to check for an owner"});
      return 1;
    }
    TRegionCmns* commons = RegionCommons();
    // A region without an owner, or a game without region records, changes nothing and is not an
    // error.
    if (TFaction* owner = commons ? commons->GetOwner(SelRegion->UID) : nullptr) {
      SelFaction->AlterRelationship(owner, amount, true);
      ReportLine({"Change Faction Relationships:", SelFaction->GetFactionName(), "<>", owner->GetFactionName(),
                  "region owner", IntToText(SelFaction->GetRelationship(owner, false))});
    }
    return 0;
  }
  // Without a game owner the pointer stays null; the loops below then change nothing and the
  // action returns 0.
  TFactions* factions = Owner ? Owner->Factions : nullptr;
  if (all) {
    for (int32_t i = 0; factions && i < factions->Count(); ++i) {
      TFaction* other = factions->GetFaction(i);
      if (!other || (notAlly && SelFaction->IsMilitaryAllyOf(other))) continue;
      SelFaction->AlterRelationship(other, amount, true);
      ReportRelationChange(*this, *SelFaction, *other);
    }
    return 0;
  }
  // A last piece without a partner is not read as a pair, which is what leaves room for a closing
  // NOTALLY. With TAG;5;NOTALLY there are 3 pieces: i = 0 handles TAG and 5, and at i = 2 the test
  // 3 < 3 ends the loop.
  for (size_t i = 0; i + 1 < params.size(); i += 2) {
    TFaction* other = factions ? factions->GetFactionByFactionTag(params[i], false) : nullptr;
    // An unknown tag and a spared ally are both passed over without a line, and the remaining
    // pairs are still handled.
    if (!other || (notAlly && SelFaction->IsMilitaryAllyOf(other))) continue;
    SelFaction->AlterRelationship(other, RelationNumber(params[i + 1]), true);
    ReportRelationChange(*this, *SelFaction, *other);
  }
  return 0;
}

int32_t TScriptEngine::SetFacRelationships(const TScriptParams& params) {
  int32_t errors = 0;
  // An empty line has an even count too, so it needs its own test ahead of the pairing test.
  if (params.empty()) {
    ReportLine({"=> SetFactionRelationships: Syntax is SetFacRelationships = [;<FactionTag|Value>] .."});
    ++errors;
  } else if (params.size() % 2 != 0) {
    ReportLine({"=> SetFactionRelationships, Specify a list of paired values: FactionTag | Value"});
    return 1;
  }
  if (!SelFaction) {
    ReportLine({"=> SetFacRelationships: No faction selected"});
    ++errors;
  }
  if (errors > 0) return errors;
  TFactions* factions = Owner ? Owner->Factions : nullptr;
  // Kept outside the loop because the closing report names the last tag of the line; the earlier
  // pairs that succeed get no line of their own.
  std::string lastTag;
  for (size_t i = 0; i + 1 < params.size(); i += 2) {
    lastTag = params[i];
    // The lookup only proves that the tag exists; the write itself goes by tag. An unknown tag
    // gives a warning and the loop goes on to the next pair.
    if (factions && factions->GetFactionByFactionTag(lastTag, true)) {
      SelFaction->AlterRelationshipByTag(lastTag, RelationNumber(params[i + 1]), false);
    } else {
      ReportLine({"[Warning] Set Faction Relationships:", SelFaction->GetFactionName(), lastTag,
                  "unknown target faction"});
    }
  }
  ReportLine({"Set Faction Relationships:", SelFaction->GetFactionName(), lastTag,
              IntToText(SelFaction->GetRelationshipByTag(lastTag))});
  return 0;
}

// Picks the faction to change from the selected faction's kind: 0 is refused, 2 passes the change
// on to its strongest enemy with the sign turned, and other kinds change the selected faction
// itself. A value of 5 given for a faction of kind 2 thus takes 5 from the enemy.
int32_t TScriptEngine::ChangeForeignEntry(const TScriptParams& params) {
  if (params.size() != 1) {
    ReportLine({"=> ChangeForeignEntry , Syntax is ChangeForeignEntry = Value"});
    return 1;
  }
  if (!SelFaction) {
    ReportLine({"=> ChangeForeignEntry: No faction selected"});
    return 1;
  }
  const int32_t kind = SelFaction->GetForeignEntryKind();
  if (kind == 0) {
    ReportLine({"=> ChangeForeignEntry: You can only change the Foreign Entry of a faction using Foreign Entry."});
    return 1;
  }
  // Held in 64 bits before the sign is turned, since the negative of the lowest 32-bit number,
  // 2147483648, does not fit in 32 bits.
  int64_t amount = RelationNumber(params[0]);
  TFaction* target = SelFaction;
  if (kind == 2) {
    target = SelFaction->FindStrongestEnemy(-1);
    amount = -amount;
    // The enemy must itself be of kind 1. Otherwise the line is ignored with a warning and counts
    // as no error.
    if (!target || target->GetForeignEntryKind() != 1) {
      ReportLine({"[WARNING] ChangeForeignEntry: The faction don't have an enemy with allowed Foreign Entry, "
                  "ignored."});
      return 0;
    }
  }
  // The setter keeps the value within the faction's bounds; the sum is taken in 64 bits so that an extreme amount
  // reaches a bound instead of wrapping.
  const int64_t sum = std::clamp<int64_t>(target->GetForeignEntry() + amount, INT32_MIN, INT32_MAX);
  target->SetForeignEntry(static_cast<int32_t>(sum));
  // The value is read back after the setter, so the line shows what was really kept once the
  // bounds were applied.
  ReportLine({"Foreign Entry for ", target->GetFactionName(), " = ", IntToText(target->GetForeignEntry())});
  return 0;
}

// Replaces the whole capital list of the selected faction with the pairs of the line. An empty
// line has an even count and passes the checks, so it simply empties the list.
int32_t TScriptEngine::SetCapitals(const TScriptParams& params) {
  if (!SelFaction) {
    ReportLine({"=> SetCapitals: No faction selected"});
    return 1;
  }
  if (params.size() % 2 != 0) {
    ReportLine({"=> SetCapitals: Need to give pairs of Region UID & coefficient."});
    return 1;
  }
  // Every region is checked before the list is emptied: a bad pair further on would otherwise leave the faction
  // with only the capitals before it, or with none at all.
  std::vector<std::pair<int32_t, int32_t>> pairs;
  for (size_t i = 0; i + 1 < params.size(); i += 2) {
    const int32_t regionUID = RelationNumber(params[i]);
    // Without a region table no UID can be checked, so the first pair already ends the action and
    // the old capitals stay.
    if (!RegionDefs || regionUID < 0 || regionUID >= RegionDefs->Count()) {
      ReportLine({"=> SetCapitals: The Region UID is not valid."});
      return 1;
    }
    pairs.emplace_back(regionUID, RelationNumber(params[i + 1]));
  }
  SelFaction->CapitalRegions.Clear();
  for (const auto& [regionUID, coeff] : pairs) {
    SelFaction->SetCapitalCoeff(regionUID, coeff);
    // A coefficient of 0 is still handed to the faction, but the region is not announced as a
    // capital.
    if (coeff != 0)
      ReportLine({"SetCapitals:", SelFaction->GetFactionName(), CapitalRegionName(regionUID),
                  "is a capital region with coefficient set to:", IntToText(coeff)});
  }
  return 0;
}

int32_t TScriptEngine::SetPromFlag(const TScriptParams& params) {
  // Tested before the number of pieces, so a line without a selected unit returns 0 with a
  // warning, even when it is badly formed.
  if (!SelUnit) {
    ReportLine({"[Warning] SetPromoteFlag: No unit selected"});
    return 0;
  }
  if (params.size() != 1) {
    ReportLine({"=> SetPromoteFlag: Need 1 or 0 as value."});
    return 1;
  }
  TSubUnit* leader = SelUnit->GetLeader();
  if (!leader) {
    ReportLine({"[Warning] SetPromoteFlag: No leader in selected unit."});
    return 0;
  }
  // The number is stored as read, and the report calls it True for exactly 1.
  leader->Promotable = RelationNumber(params[0]);
  ReportLine({"SetPromoteFlag:", leader->GetName(), "in unit", SelUnit->GetName(), "has the promote flag set to",
              leader->Promotable == 1 ? "True" : "False"});
  return 0;
}

}  // namespace tolk
