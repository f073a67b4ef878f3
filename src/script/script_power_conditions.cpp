// The script conditions on the selected faction's strength and economy: the power ratio around a region or in an
// area, the chance that follows war and threat, structure production and counts, inflation and prisoners.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/int_lists.h"
#include "core/random.h"
#include "core/strings.h"
#include "definitions/merchandise.h"
#include "definitions/structures.h"
#include "factions/faction.h"
#include "factions/trade_entries.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "script/script_engine.h"

namespace tolk {

// Named rather than anonymous: the folder's files are compiled together.
namespace script_power_conds {

// A power ratio never goes beyond a hundred to one: with no enemy power at all the friendly side is that strong,
// and without any power on either side the ratio is 0 (nothing to rely on).
constexpr int32_t MaxPowerRatio = 10000;
// These two numbers are compared directly with what TUnit::GetKind returns in AddRegionPower, so
// they have to follow the numbering of the unit kinds.
constexpr int32_t LandKind = 0;
constexpr int32_t NavalKind = 2;
// Fix types 1 to 4 (either sign) are the locks that end; any other lock is permanent.
constexpr int32_t LastTemporaryFix = 4;

// EventStatus goes to 1 only when the comparison was really made and did not hold. It is never put
// back to 0 here, so a failure recorded earlier stands whatever this test finds. A caller must run
// this before it builds its report line, because the verdict in that line is taken from
// EventStatus.
void Decide(TScriptEngine& engine, const std::string& op, int32_t amount, int32_t value, bool allowDice) {
  bool tested = false;
  if (!ScriptOperatorHolds(op, amount, value, allowDice, tested) && tested) engine.EventStatus = 1;
}

// The unit kind a power ratio counts: 0 for LAND, 2 for NAV, -1 for any other word.
int32_t PowerKind(const std::string& piece) {
  // The word is compared in upper case, so "land" and "Land" are accepted too.
  const std::string word = UpperCase(piece);
  if (word == "LAND") return LandKind;
  if (word == "NAV") return NavalKind;
  return -1;
}

// The sums are 64-bit because they gather many units over many regions. Own power is entered in
// both Own and Allied, and PowerRatio relies on that when it subtracts one from the other to get
// the other allies' share.
struct TPowerSums {
  int64_t Own = 0;
  int64_t Allied = 0;  // the faction's own power included
  int64_t Enemy = 0;
};

// A unit's power as a ratio counts it: a locked unit only in part.
int64_t CountedPower(const TUnit& unit, int32_t percNoPerm, int32_t percPerm) {
  // For example, a unit of power 250 with LockTurns at -3 has a fix of 3, so percNoPerm applies:
  // at 40 it counts 40 * 250 / 100 = 100. With LockTurns at 7 percPerm is used instead, and so it
  // is for a locked unit whose LockTurns is 0. The multiplication comes before the division to
  // keep the precision; the remainder is dropped.
  const int64_t power = unit.GetPower();
  if (!unit.IsLocked()) return power;
  const int32_t fix = std::abs(unit.LockTurns);
  const int64_t percent = fix >= 1 && fix <= LastTemporaryFix ? percNoPerm : percPerm;
  return percent * power / 100;
}

// Adds the power of the stacks present in the regions; a blocked region counts nothing.
void AddRegionPower(const TRegionCmns& commons, const TIntList& regions, const TFaction& faction, int32_t kind,
                    int32_t percNoPerm, int32_t percPerm, TPowerSums& sums) {
  for (int32_t i = 0; i < regions.Count(); ++i) {
    const TRegionCmn* common = commons.Fetch(regions.Get(i));
    // A region without a record or without a group list is skipped like a blocked one, so the
    // later lines can use Groups freely.
    if (!common || common->BlockState != 0 || !common->Groups) continue;
    for (int32_t g = 0; g < common->Groups->Count(); ++g) {
      const TGroup* group = common->Groups->Get(g);
      const TFaction* owner = group ? group->GetFaction() : nullptr;
      if (!owner) continue;
      // The faction counts as its own ally, whatever IsAlliedWith would say of it, and can never
      // be its own enemy. Stacks of factions that are neither allied nor enemy are left out before
      // their units are looked at.
      const bool own = owner == &faction;
      const bool allied = own || faction.IsAlliedWith(owner);
      const bool enemy = !own && faction.IsEnemyOf(owner);
      if (!allied && !enemy) continue;
      // The kind is tested for each unit and not for the stack, so a mixed stack brings in only
      // the power of its units of the asked kind.
      int64_t power = 0;
      for (int32_t u = 0; u < group->Count(); ++u) {
        const TUnit* unit = group->GetUnit(u);
        if (unit && unit->GetKind() == kind) power += CountedPower(*unit, percNoPerm, percPerm);
      }
      if (own) sums.Own += power;
      if (allied) sums.Allied += power;
      if (enemy) sums.Enemy += power;
    }
  }
}

// Friendly power (own units fully, other allies half) per hundred of enemy power, halves to even.
int32_t PowerRatio(const TPowerSums& sums) {
  // For example, Own 300, Allied 500 and Enemy 160 give 300 + 200 / 2 = 400 friendly power, and
  // 400 * 100 / 160 = 250. The halving is done in integers, so 5 points of allied power count as
  // 2.
  const int64_t friendly = sums.Own + (sums.Allied - sums.Own) / 2;
  // This also keeps the division below from meeting a zero.
  if (sums.Enemy <= 0) return friendly > 0 ? MaxPowerRatio : 0;
  // A ratio of 12.5 becomes 12 and one of 13.5 becomes 14 under the default rounding mode. The
  // limits are applied while the figure is still a double, since a very large ratio would not fit
  // the 32-bit result.
  const double ratio = std::nearbyint(static_cast<double>(friendly) * 100.0 / static_cast<double>(sums.Enemy));
  return static_cast<int32_t>(std::clamp(ratio, 0.0, static_cast<double>(MaxPowerRatio)));
}

}  // namespace script_power_conds

namespace script_power_conds {

// Adds a figure to the active register, with its line.
void AddToActiveRegister(TScriptEngine& engine, const std::string& keyword, int32_t figure) {
  // Register 0 and negative numbers mean that nothing is collected, and a number past the end of
  // the list is ignored in the same way, without a report line.
  if (engine.ActiveRegister <= 0 || engine.ActiveRegister >= static_cast<int32_t>(engine.Registers.size())) return;
  int32_t& reg = engine.Registers[static_cast<size_t>(engine.ActiveRegister)];
  // A register stops at the 32-bit limits rather than wrapping round.
  reg = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(reg) + figure, INT32_MIN, INT32_MAX));
  engine.ReportLine({keyword, "Registry", IntToText(engine.ActiveRegister), "used, adding", IntToText(figure),
                     "to it, for an end value of", IntToText(reg)});
}

// The pieces of a power ratio after the kind: ratio, operator and the two lock percentages.
struct TRatioPieces {
  // Both power ratio conditions place these pieces at the same positions, after the kind and the
  // range or area, which is why one reader serves them both.
  int32_t Ratio = 0;
  std::string Op;
  int32_t PercNoPerm = 0;
  int32_t PercPerm = 0;
};

// The caller must have checked for five or six pieces first, since the pieces are indexed here
// without a test. A ratio or percentage that is not a number is read as 0.
TRatioPieces RatioPieces(const TScriptParams& params) {
  TRatioPieces pieces;
  pieces.Ratio = StrToIntSafe(params[2], true, 0);
  pieces.Op = params[3];
  pieces.PercNoPerm = StrToIntSafe(params[4], true, 0);
  // Without a sixth piece the permanent locks share the fifth one's percentage: "...|50" counts
  // every locked unit at half, while "...|50|10" counts the permanently locked ones at a tenth.
  pieces.PercPerm = params.size() == 6 ? StrToIntSafe(params[5], true, 0) : pieces.PercNoPerm;
  return pieces;
}

}  // namespace script_power_conds

// The line's faults are gathered so that one run reports them together, and their number is
// returned. A faulty line leaves before the test, so EventStatus stays as it was.
int32_t TScriptEngine::CheckPowerRatio(const TScriptParams& params) {
  using namespace script_power_conds;
  int32_t errors = 0;
  if (params.size() < 5 || params.size() > 6) {
    ReportLine({"=> Wrong nnmber of parameters, syntax is CheckPowerRatio = "
                "Kind|Range|Ratio|Operator|FixedPercNoPerm|<>FixedPercPerm>"});
    ++errors;
  }
  if (!SelFaction) {
    ReportLine({"=> CheckPowerRatio: No faction selected"});
    ++errors;
  }
  if (!SelRegion) {
    ReportLine({"=> CheckPowerRatio: No region selected"});
    ++errors;
  }
  // An empty line also gives -1 here, but it is already reported by its piece count, so the
  // unknown kind is told only when there is a word to show.
  const int32_t kind = params.empty() ? -1 : PowerKind(params[0]);
  if (!params.empty() && kind < 0) {
    ReportLine({"=> CheckPowerRatio: Unknown kind specified", params[0]});
    ++errors;
  }
  if (errors > 0) return errors;
  const int32_t range = StrToIntSafe(params[1], true, 0);
  const TRatioPieces pieces = RatioPieces(params);
  TPowerSums sums;
  const TRegionCmns* commons = RegionCommons();
  // With a range of 0 or less, or one that is not a number, no region is searched. The sums then
  // stay at 0 and so does the ratio, but the comparison below is still made with it.
  if (range > 0 && commons && RegionDefs && IsKnownRegion(SelRegion->UID)) {
    TIntList regions;
    RegionDefs->GetRegionsList(SelRegion->UID, regions, range, true, nullptr);
    AddRegionPower(*commons, regions, *SelFaction, kind, pieces.PercNoPerm, pieces.PercPerm, sums);
  }
  const int32_t current = PowerRatio(sums);
  Decide(*this, pieces.Op, current, pieces.Ratio, false);
  ReportLine({"CheckPowerRatio", "Around", IntToText(SelRegion->UID), SelRegion->GetName(), "Dist = ",
              IntToText(range), "for", SelFaction->GetFactionName(), "Test done:", IntToText(current), pieces.Op,
              IntToText(pieces.Ratio), ":", ScriptVerdict(EventStatus)});
  return 0;
}

int32_t TScriptEngine::EvalAreaPowerRatio(const TScriptParams& params) {
  using namespace script_power_conds;
  int32_t errors = 0;
  if (params.size() < 5 || params.size() > 6) {
    ReportLine({"=> Wrong number of parameters, syntax is EvalAreaPowerRatio = "
                "Kind|AreaUID|Ratio|Operator|FixedPercNoPerm|<FixedPercPerm>"});
    ++errors;
  }
  if (!SelFaction) {
    ReportLine({"=> EvalAreaPowerRatio: No faction selected"});
    ++errors;
  }
  // A missing or unreadable area becomes -1, and this is the number the error line then shows.
  const int32_t areaUID = params.size() >= 2 ? StrToIntSafe(params[1], true, -1) : -1;
  const TArea* area = FindArea(areaUID);
  if (!area) {
    ReportLine({"=> EvalAreaPowerRatio: Invalid Area UID", IntToText(areaUID)});
    ++errors;
  }
  if (errors > 0) return errors;
  // The kind is read only after the piece count has passed, because an empty line has no
  // params[0].
  const int32_t kind = PowerKind(params[0]);
  if (kind < 0) {
    ReportLine({"=> EvalAreaPowerRatio: Unknown kind specified", params[0]});
    return 1;
  }
  const TRatioPieces pieces = RatioPieces(params);
  TPowerSums sums;
  // The area is handed over as the region list itself, so no distance comes into it. Without the
  // region records the ratio is 0 and is tested all the same.
  if (const TRegionCmns* commons = RegionCommons())
    AddRegionPower(*commons, *area, *SelFaction, kind, pieces.PercNoPerm, pieces.PercPerm, sums);
  const int32_t current = PowerRatio(sums);
  Decide(*this, pieces.Op, current, pieces.Ratio, false);
  ReportLine({"EvalAreaPowerRatio", "In", IntToText(areaUID), area->Name, "for", SelFaction->GetFactionName(),
              "Test done:", IntToText(current), pieces.Op, IntToText(pieces.Ratio), ":", ScriptVerdict(EventStatus)});
  return 0;
}

// The condition picks one of four chances from the faction's situation and rolls against it.
// Unlike its neighbours it writes no report line for the result.
int32_t TScriptEngine::EvalNatThreats(const TScriptParams& params) {
  int32_t errors = 0;
  if (params.size() != 4) {
    ReportLine({"=> Wrong number of parameters, syntax is EvalNatThreats = "
                "ChanceOKAtWarThreat|ChanceOKAtWar|ChanceOKAtPeaceThreat|ChanceOKAtPeace"});
    ++errors;
  }
  if (!SelFaction) {
    ReportLine({"=> EvalNatThreats: No faction selected"});
    ++errors;
  }
  if (errors > 0) return errors;
  const bool atWar = SelFaction->IsAtWar();
  // The order of the tests decides which chance applies. IsNationThreatened comes first and takes
  // the first piece without looking at atWar; GetNationalThreats is asked only at peace. With
  // 80|60|40|20, a faction at war that is not threatened in the first sense gets 60, and one at
  // peace with neither sign of threat gets 20.
  size_t piece = 3;  // at peace
  if (SelFaction->IsNationThreatened())
    piece = 0;
  else if (!atWar && SelFaction->GetNationalThreats())
    piece = 2;
  else if (atWar)
    piece = 1;
  const int32_t chance = StrToIntSafe(params[piece], true, 0);
  // The chance is that of passing: with 40, a roll of 40 passes and a roll of 41 fails.
  if (Dice(100) > chance) EventStatus = 1;
  return 0;
}

int32_t TScriptEngine::EvalStrucProduction(const TScriptParams& params) {
  using namespace script_power_conds;
  int32_t errors = 0;
  if (params.size() != 3) {
    ReportLine({"=> Evaluate Structure Production command, syntax is: EvalStrucProduction = <$merAlias> ; "
                "<Operator (one of: < <= = >= >) >; <Value>"});
    ++errors;
  }
  if (!SelFaction) {
    ReportLine({"=> EvalStrucProduction: No faction selected"});
    ++errors;
  }
  if (errors > 0) return errors;
  // Unreadable text becomes -1, which the range test below refuses; a default of 0 would pass for
  // the first merchandise.
  const int32_t merchandise = StrToIntSafe(params[0], true, -1);
  const TMerchandises* merchandises = Owner ? Owner->Merchandises.get() : nullptr;
  if (!merchandises || merchandise < 0 || merchandise >= merchandises->Count()) {
    ReportLine({"=> EvalStrucProduction: Unknown merchandise", IntToText(merchandise)});
    return 1;
  }
  TEcoResources production;
  SelFaction->GetStructuresProduction(production, -1, true, false);
  // The list may hold several entries for one merchandise, so all of them are added up, in 64
  // bits, and brought within the 32-bit range only at the end.
  int64_t total = 0;
  for (int32_t i = 0; i < production.Count(); ++i) {
    const TEcoResourceInfos* entry = production.Get(i);
    if (entry && entry->Merchandise == merchandise) total += entry->Quantity;
  }
  const int32_t current = static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
  const int32_t value = StrToIntSafe(params[2], true, 0);
  Decide(*this, params[1], current, value, false);
  // The production itself is added, whether or not the comparison held.
  AddToActiveRegister(*this, "EvalStrucProduction", current);
  const TMerchandise* mer = merchandises->Get(merchandise);
  ReportLine({"EvalStrucProduction:", SelFaction->GetFactionName(), "production of", mer ? mer->Name : std::string(),
              "is", IntToText(current), "Evaluating", IntToText(current), params[1], IntToText(value), ":",
              ScriptVerdict(EventStatus)});
  return 0;
}

namespace script_power_conds {

// What a structure must be to count; no criterion counts every structure.
struct TStrucCriterion {
  // Word selects the property to compare and Value is kept as text, because STRUCATR needs it as
  // an attribute name. The other words read it as a number, and unreadable text then stands for 0.
  std::string Word;  // STRUCKIND, STRUCDEF, STRUCSUB, STRUCFAM, STRUCATR or empty
  std::string Value;

  bool Matches(const TStructure& structure) const {
    if (Word.empty()) return true;
    if (Word == "STRUCKIND") return structure.GetKind() == StrToIntSafe(Value, true, 0);
    if (Word == "STRUCDEF") return structure.DefUID == StrToIntSafe(Value, true, 0);
    // Kind and DefUID are answered by the structure itself. The remaining criteria need its
    // definition, and a structure without one does not match them.
    const TStrucDef* def = structure.GetDef();
    if (!def) return false;
    if (Word == "STRUCSUB") return def->SubKind == StrToIntSafe(Value, true, 0);
    if (Word == "STRUCFAM") return def->Family == StrToIntSafe(Value, true, 0);
    return def->HasAttribute(Value);
  }
};

// Empty slots in the list are passed over, even when there is no criterion.
int32_t CountMatching(const TStructures& structures, const TStrucCriterion& criterion) {
  int32_t count = 0;
  for (int32_t i = 0; i < structures.Count(); ++i)
    if (const TStructure* structure = structures.Get(i); structure && criterion.Matches(*structure)) ++count;
  return count;
}

}  // namespace script_power_conds

int32_t TScriptEngine::EvalStrucCount(const TScriptParams& params) {
  using namespace script_power_conds;
  int32_t errors = 0;
  if (params.size() != 5) {
    ReportLine({"=> EvalStrucCount command, syntax is: EvalStrucCount = AreaUID_or_MAP; <FactionValue>; "
                "<StructureSearchCriteria (one of STRUCKIND, STRUCDEF, STRUCSUB, STRUCFAM, STRUCATR) value > "
                "<Operator> <ValueToCompareWith>"});
    ++errors;
  }
  // MAP must be written in capitals, and so must FACALL below; any other text here has to be an
  // area's number.
  const bool wholeMap = !params.empty() && params[0] == "MAP";
  const TArea* area = nullptr;
  if (!params.empty() && !wholeMap) {
    if (!IsInteger(params[0])) {
      ReportLine({"=> EvalStrucCount: Param0 is not a known Area (check if the alias is valid):", params[0]});
      ++errors;
    } else {
      // An area the table lacks has no regions to count in: an error, never a count of nothing.
      area = CheckAreaUID("EvalStrucCount", StrToIntSafe(params[0], true, -1));
      if (!area) ++errors;
    }
  }
  if (errors > 0) return errors;
  const bool allFactions = params[1] == "FACALL";
  // The named faction stays selected after the line; a tag naming none selects none, and none has structures.
  if (!allFactions) SelFaction = FindFactionByTag(params[1]);
  TStrucCriterion criterion;
  // The criterion is looked for in all the pieces. If none holds one of these words, the criterion
  // stays empty and every structure counts; if several are found, the last in this list wins.
  for (const char* word : {"STRUCKIND", "STRUCDEF", "STRUCSUB", "STRUCFAM", "STRUCATR"}) {
    const std::string found = FindParam(word, params);
    if (found.empty()) continue;
    // The split words are left in the engine's own OptionWords, so the value has to be copied out
    // before anything else splits another text.
    SplitOptionWords(found);
    criterion.Word = word;
    criterion.Value = OptionWords[2];
  }
  TIntList regions;
  if (wholeMap) {
    for (int32_t r = 0; RegionDefs && r < RegionDefs->Count(); ++r)
      if (IsKnownRegion(r)) regions.Add(r);
  } else {
    // The area cannot be null here: the line has five pieces, the first is not MAP, and a failed
    // lookup has already returned as an error.
    for (int32_t i = 0; i < area->Count(); ++i) regions.Add(area->Get(i));
  }
  int32_t count = 0;
  const TRegionCmns* commons = RegionCommons();
  for (int32_t i = 0; i < regions.Count(); ++i) {
    const int32_t regionUID = regions.Get(i);
    // An area may list a UID that is no region of the map; it is skipped without an error.
    if (!IsKnownRegion(regionUID)) continue;
    // For all factions the structures come from the region's common record, for a single faction
    // from that faction's own record of the region.
    if (allFactions) {
      const TRegionCmn* common = commons ? commons->Fetch(regionUID) : nullptr;
      if (common) count += CountMatching(common->Structures, criterion);
      continue;
    }
    // Counting never makes a record: a faction without one has no structures there, and a record made here
    // would be saved with the faction for every region of the map.
    TRegion* record = SelFaction && SelFaction->Regions ? SelFaction->Regions->Fetch(regionUID, false) : nullptr;
    if (!record) continue;
    // The current region moves along with the count and stays on the last region where the faction
    // has a record. With FACALL it is not touched.
    SetCurrentRegion(record);
    count += CountMatching(record->Structures, criterion);
  }
  const int32_t value = StrToIntSafe(params[4], true, 0);
  Decide(*this, params[3], count, value, false);
  AddToActiveRegister(*this, "EvalStrucCount", count);
  ReportLine({"EvalStrucCount:",
              allFactions ? std::string("FAC ALL") : (SelFaction ? SelFaction->GetFactionName() : std::string()),
              "Count of structures in area", wholeMap ? std::string("MAP") : area->Name, "found", IntToText(count),
              "Evaluating", IntToText(count), params[3], IntToText(value), ":", ScriptVerdict(EventStatus)});
  return 0;
}

int32_t TScriptEngine::EvalInflation(const TScriptParams& params) {
  using namespace script_power_conds;
  int32_t errors = 0;
  if (params.size() != 2) {
    ReportLine({"=> Evaluate Inflation command, syntax is: EvalInflation = <Operator>;<Value>"});
    ++errors;
  }
  if (!SelFaction) {
    ReportLine({"=> EvalInflation: No faction selected"});
    ++errors;
  }
  if (errors > 0) return errors;
  const int32_t current = SelFaction->GetInflation();
  // The dice operator is allowed here and for prisoners, while the ratio, production and count
  // conditions pass false. The report below shows the value as the script wrote it, even where it
  // was read as 0.
  Decide(*this, params[0], current, StrToIntSafe(params[1], true, 0), true);
  ReportLine({"EvalInflation:", SelFaction->GetFactionName(), "Test done:", IntToText(current), params[0], params[1],
              ":", ScriptVerdict(EventStatus)});
  return 0;
}

int32_t TScriptEngine::EvalPrisoners(const TScriptParams& params) {
  using namespace script_power_conds;
  int32_t errors = 0;
  if (params.size() != 3) {
    ReportLine({"=> Evaluate Prisoners, syntax is: EvalPrisoners = FactionTag_or_XXX ; Operator (one of: =, <, >, "
                "<=, >=, DICE) ; Value"});
    ++errors;
  }
  if (!SelFaction) {
    ReportLine({"=> EvalPrisoners: No faction selected"});
    ++errors;
  }
  if (errors > 0) return errors;
  // The tag goes to GetPrisoners as written, without a check here that it names a faction.
  const int32_t current = SelFaction->GetPrisoners(params[0]);
  const int32_t value = StrToIntSafe(params[2], true, 0);
  Decide(*this, params[1], current, value, true);
  ReportLine({"EvalPrisoners:", SelFaction->GetFactionName(), "Tag (XXX means all):", params[0], "Current Number",
              IntToText(current), "against", IntToText(value), " - Operator:", params[1], "Result:",
              ScriptVerdict(EventStatus)});
  return 0;
}

}  // namespace tolk
