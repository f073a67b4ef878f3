// The script conditions on what the selected faction knows and orders: research progress, obsolete generations,
// the game actors and options of its pool, replacements, and the action that changes an ordered option.
#include <cstdint>
#include <string>
#include <vector>

#include "core/assets.h"
#include "core/code_texts.h"
#include "core/fields.h"
#include "core/random.h"
#include "core/strings.h"
#include "core/text_builders.h"
#include "definitions/merchandise.h"
#include "diplomacy/research_items.h"
#include "factions/faction.h"
#include "script/script_engine.h"
#include "settings/settings.h"

namespace tolk {

// Named rather than anonymous: the folder's files are compiled together.
namespace script_game_conds {

// Both ends belong to the range: 5000 and 9999 are game actors, 4999 and 10000 are not.
constexpr int32_t FirstActorUID = 5000;
constexpr int32_t LastActorUID = 9999;
// Lies far below the progress scale, so an item the faction knows nothing of ranks under one it
// has started at 0. Two factions that both lack the item compare as equal, -999 against -999.
constexpr int32_t UnknownResearch = -999;
constexpr int32_t MasteredResearch = 100;

bool IsActorUID(int32_t uid) { return uid >= FirstActorUID && uid <= LastActorUID; }

// Compares as the operator piece is written; false in tested when the piece names no operator (then nothing is
// decided). "DICE", in any case, only where allowed: the amount at least a roll of 1..value.
// The faction's discovery percentage of a research item: 100 mastered, its progress when known, else -999.
int32_t DiscoveryPercent(const TFaction& faction, int32_t researchUID) {
  // A faction without a research object is reported as unknown rather than treated as an error,
  // and this test has to precede the two lookups that go through the pointer.
  if (!faction.Research) return UnknownResearch;
  // Mastery is asked first, so a mastered item gives 100 whatever progress its record holds.
  if (faction.Research->IsMastered(researchUID)) return MasteredResearch;
  const TResearchItem* item = faction.Research->GetByDefUID(researchUID);
  return item ? item->Progress : UnknownResearch;
}

}  // namespace script_game_conds

// The range line of an actor UID; 1 when the UID is outside the game actors.
namespace script_game_conds {
int32_t ReportActorRange(TScriptEngine& engine, const std::string& keyword, int32_t uid) {
  using namespace script_game_conds;
  if (IsActorUID(uid)) return 0;
  engine.ReportLine({"=> " + keyword + ": Erroneous value for the Actor UID, the correct range is",
                     IntToText(FirstActorUID), "to", IntToText(LastActorUID), "and the parameter was:", IntToText(uid),
                     "if you get a 0, then the alias can be incorrect."});
  // The result is a count that callers add to their own errors, or test to stop before they act.
  return 1;
}
}  // namespace script_game_conds

// Compares the selected faction's percentage for a research item with either a fixed number or
// another faction's percentage for the same item. The return value counts usage errors only; the
// answer itself goes into EventStatus, which is set to 1 when the condition does not hold and is
// otherwise left as it was. Nothing here sets it back, so a 1 left by an earlier condition also
// shows in this one's verdict line.
int32_t TScriptEngine::EvalTechKnown(const TScriptParams& params) {
  using namespace script_game_conds;
  // With the research rule off the command counts as one error and leaves EventStatus alone,
  // before any parameter is looked at.
  if (!rulResearches) {
    ReportLine({"=> EvalTechKnown: Game rule not activated, command ignored"});
    return 1;
  }
  int32_t errors = 0;
  if (params.size() != 3) {
    ReportLine({"=> EvalTechKnown: Syntax is: EvalTechKnown = <RI_UID>;<Operator>;<Value_or_Faction_tag>"});
    ++errors;
  }
  if (!SelFaction) {
    ReportLine({"=> EvalTechKnown: No faction selected"});
    ++errors;
  }
  if (!params.empty() && !IsInteger(params[0])) {
    ReportLine({"=> EvalTechKnown: Parameter 1 is not a number. Check if correct Alias used."});
    ++errors;
  }
  // The checks above add up so that one run reports every mistake. Leaving here is what makes the
  // later use of params[0] to params[2] and of SelFaction valid.
  if (errors > 0) return errors;
  const int32_t researchUID = StrToIntSafe(params[0], true, 0);
  const int32_t current = DiscoveryPercent(*SelFaction, researchUID);
  const std::string& target = params[2];
  int32_t value = 0;
  // A text of two characters is never a tag: "AB" compares with the number it reads as.
  TFaction* other = nullptr;
  // A tag must start with a capital and must also name an existing faction. If the lookup finds
  // none, the text falls through to being read as a number.
  if (target.size() > 2 && target[0] >= 'A' && target[0] <= 'Z') other = FindFactionByTag(target);
  if (other) {
    ReportLine({"EvalTechKnown: Evaluating against", other->GetFactionName()});
    value = DiscoveryPercent(*other, researchUID);
  } else {
    value = StrToIntSafe(target, true, 0);
  }
  bool tested = false;
  // Both parts are needed: an operator that is not recognised leaves tested false, and the
  // condition then must not count as failed. The report line is written either way.
  if (!ScriptOperatorHolds(params[1], current, value, true, tested) && tested) EventStatus = 1;
  ReportLine({"EvalTechKnown:", SelFaction->GetFactionName(), "RI UID", IntToText(researchUID),
              "Discovery Percentage:", IntToText(current), "against", IntToText(value), " - Operator:", params[1],
              "Result:", ScriptVerdict(EventStatus)});
  return 0;
}

namespace script_game_conds {
// The two obsolete-generation tests differ only in the faction's list they read and in their words.
int32_t EvalObsoleteGeneration(TScriptEngine& engine, const TScriptParams& params, const std::string& keyword,
                                      const std::string& what, bool (TFaction::*listed)(const std::string&) const) {
  using namespace script_game_conds;
  int32_t errors = 0;
  if (params.size() >= 3) {
    engine.ReportLine({"=> " + keyword + ", Syntax is " + keyword + " = GenerationTag [;NOT]"});
    ++errors;
  }
  if (!engine.SelFaction) {
    engine.ReportLine({"=> " + keyword + " command, no faction selected"});
    ++errors;
  }
  // Past this point a faction is selected and params[0] exists; both are used below without
  // another check.
  if (errors > 0 || params.empty()) return errors;
  const bool negated = !TScriptEngine::FindParam("NOT", params).empty();
  const bool obsolete = (engine.SelFaction->*listed)(params[0]);
  // The condition holds when the two flags differ. Without NOT an obsolete generation gives true
  // against false and passes; with NOT it gives true against true and sets EventStatus to 1.
  if (obsolete == negated) engine.EventStatus = 1;
  engine.ReportLine({keyword + ":",
                     std::string("Checking if this ") + what + (negated ? " is NOT obsolete" : " is obsolete"),
                     IntToText(engine.SelFaction->UID), engine.SelFaction->GetFactionName(),
                     ScriptVerdict(engine.EventStatus)});
  return 0;
}
}  // namespace script_game_conds

int32_t TScriptEngine::IsObsoleteModelGen(const TScriptParams& params) {
  return script_game_conds::EvalObsoleteGeneration(*this, params, "IsObsoleteModelGen", "Model Generation Tag",
                                &TFaction::IsObsoleteModelGen);
}

int32_t TScriptEngine::IsObsoleteStrucGen(const TScriptParams& params) {
  return script_game_conds::EvalObsoleteGeneration(*this, params, "IsObsoleteStrucGen", "Structure Generation Tag",
                                &TFaction::IsObsoleteStrucGen);
}

namespace script_game_conds {
// ActorEnabled and ActorDisabled: the same pool entry, opposite answers. They go on after a count or range
// error with the pieces there are; an out-of-range UID finds no entry.
int32_t EvalActorAvailability(TScriptEngine& engine, const TScriptParams& params, bool wantEnabled) {
  using namespace script_game_conds;
  const std::string keyword = wantEnabled ? "ActorEnabled" : "ActorDisabled";
  int32_t errors = 0;
  if (params.empty() || params.size() > 2) {
    engine.ReportLine({wantEnabled ? "=> Actor Enabled, syntax is: ActorEnabled = GameActorUID [;SubType]"
                                   : "=> Actor Disabled, syntax is: ActorDisabled = GameActorUID [;SubType]"});
    ++errors;
  }
  if (!engine.SelFaction) {
    engine.ReportLine({"=> " + keyword + ": No faction selected"});
    ++errors;
  }
  // Only a missing UID ends the work this early. With three pieces the error is counted and the
  // test still runs.
  if (params.empty()) return errors;
  const int32_t uid = StrToIntSafe(params[0], true, 0);
  errors += ReportActorRange(engine, keyword, uid);
  // The missing faction was already counted above; the return waits until here so that a bad UID
  // is reported in the same run.
  if (!engine.SelFaction) return errors;
  TActorPoolRec pool;
  // Clearing comes before the lookup because an out-of-range UID skips it, and MaxUse is read
  // below in either case.
  ClearActorPoolRec(pool);
  // The sub-type is taken only when there are exactly two pieces. With one piece, or with three,
  // the lookup uses the text "NULL".
  if (IsActorUID(uid)) engine.SelFaction->GetActorPoolRec(uid, params.size() == 2 ? params[1] : "NULL", pool);
  // Availability is judged by the use limit alone: an entry that is in the pool but has MaxUse 0
  // counts as disabled.
  const bool enabled = pool.MaxUse > 0;
  if (enabled != wantEnabled) engine.EventStatus = 1;
  engine.ReportLine({keyword + " :", ScriptVerdict(engine.EventStatus)});
  return errors;
}
}  // namespace script_game_conds

int32_t TScriptEngine::ActorEnabled(const TScriptParams& params) { return script_game_conds::EvalActorAvailability(*this, params, true); }

int32_t TScriptEngine::ActorDisabled(const TScriptParams& params) {
  return script_game_conds::EvalActorAvailability(*this, params, false);
}

// Tests whether the selected faction has the actor in use, or with NOT that it has not. As with
// ActorEnabled, a count or range error is added to the result but does not stop the evaluation.
int32_t TScriptEngine::ActorUnderUse(const TScriptParams& params) {
  using namespace script_game_conds;
  int32_t errors = 0;
  if (params.empty() || params.size() > 2) {
    ReportLine({"=> Actor Under Use, syntax is: ActorUnderUse = GameActorUID [;NOT]"});
    ++errors;
  }
  if (!SelFaction) {
    ReportLine({"=> ActorUnderUse: No faction selected"});
    ++errors;
  }
  if (params.empty()) return errors;
  const int32_t uid = StrToIntSafe(params[0], true, 0);
  errors += ReportActorRange(*this, "ActorUnderUse", uid);
  if (!SelFaction) return errors;
  // Starting at -1 matters when the UID is out of range and the search is skipped. UID 4999 then
  // reads as not in use, so the plain form sets EventStatus to 1 and the NOT form does not, while
  // the range error is returned in both.
  int32_t inUseUID = -1, orderedUID = -1;
  if (IsActorUID(uid)) SelFaction->FindActorUnderUse({uid}, "NULL", "NULL", inUseUID, orderedUID);
  // Only the in-use result decides; orderedUID is filled by the call but has no part in the
  // answer.
  const bool inUse = inUseUID >= 0;
  const bool negated = !FindParam("NOT", params).empty();
  if (inUse == negated) EventStatus = 1;
  ReportLine({"ActorUnderUse :", ScriptVerdict(EventStatus)});
  return errors;
}

// Compares the ordered amount of one option, picked by actor UID and option key, with a number.
// Unlike the actor tests above, any error, a range error included, ends it before the comparison.
int32_t TScriptEngine::CheckOption(const TScriptParams& params) {
  using namespace script_game_conds;
  int32_t errors = 0;
  if (params.size() != 4) {
    ReportLine({"=> Check Option, syntax is: CheckOption = GameActorUID ; OptionUID ; Operator (=, >=, <=, >, >) ; "
                "Value"});
    ++errors;
  }
  if (!SelFaction) {
    ReportLine({"=> CheckOption: No faction selected"});
    ++errors;
  }
  // Runs even when the piece count is wrong, so that both mistakes are reported together; it needs
  // only the first piece.
  if (!params.empty()) errors += ReportActorRange(*this, "CheckOption", StrToIntSafe(params[0], true, 0));
  if (errors > 0) return errors;
  const int32_t uid = StrToIntSafe(params[0], true, 0);
  const int32_t value = StrToIntSafe(params[3], true, 0);
  TComplexActor actor;
  SelFaction->GetComplexActor(uid, params[1], actor, "NULL");
  const std::string& op = params[2];
  const char* words = nullptr;
  if (op == "=")
    words = "equal to (request by player or AI)";
  else if (op == "<=" || op == "<")
    words = "inferior or equal to (request by player or AI)";
  else if (op == ">=" || op == ">")
    words = "superior or equal to (request by player or AI)";
  // The wording also serves as the operator filter. Anything but =, <, <=, > and >=, DICE
  // included, leaves here with no error, no report and EventStatus unchanged, which is why tested
  // need not be consulted below.
  if (!words) return 0;
  bool tested = false;
  if (!ScriptOperatorHolds(op, actor.Ordered, value, false, tested)) EventStatus = 1;
  ReportLine({"CheckOption evaluated:", params[1], "Checking if", IntToText(value), words, IntToText(actor.Ordered),
              ScriptVerdict(EventStatus)});
  return 0;
}

// Asks whether the selected faction could pay for an actor from its pool, at a given percentage of
// the price. The result goes into EventStatus, and usage errors are counted without stopping the
// test unless the UID or the faction is missing.
int32_t TScriptEngine::CanPayOption(const TScriptParams& params) {
  using namespace script_game_conds;
  int32_t errors = 0;
  if (params.empty() || params.size() > 3) {
    ReportLine({"=> CanPayOption, syntax is: CanPayOption = <GameActorUID> [;<SubType>] [;<Coeff>]"});
    ++errors;
  }
  if (!SelFaction) {
    ReportLine({"=> CanPayOption: No faction selected"});
    ++errors;
  }
  if (params.empty()) return errors;
  const int32_t uid = StrToIntSafe(params[0], true, 0);
  errors += ReportActorRange(*this, "CanPayOption", uid);
  if (!SelFaction) return errors;
  const std::string subType = params.size() >= 2 ? params[1] : "NULL";
  // A percentage, with 100, the full price, used when the third piece is absent.
  const int32_t coeff = params.size() >= 3 ? StrToIntSafe(params[2], true, 100) : 100;
  TActorPoolRec pool;
  ClearActorPoolRec(pool);
  if (IsActorUID(uid)) SelFaction->GetActorPoolRec(uid, subType, pool);
  // A zero cost would be payable by anyone, so it is reported and left undecided: EventStatus
  // keeps its value and the warning does not count as an error.
  if (IsZeroCost(pool.Cost)) {
    ReportLine({"[WARNING] CanPayOption: Actor Pool not found or is a zero cost actor, so suspicious."});
    return errors;
  }
  TAssetsRec cost = pool.Cost;
  // The day count is a duration, not an amount: a half-price option takes as long.
  ScaleCost(cost, false, coeff / 100.0);
  // The test uses the scaled cost, the same figures the report prints as option costs.
  const bool payable = SelFaction->CanChangeAssets(cost, 0);
  if (!payable) EventStatus = 1;
  TAssetsRec stock;
  AssetsListToRec(SelFaction->GetResources(), stock);
  ReportLine({"CanPayOption: ", pool.Title, payable ? "can be paid by faction" : "can't be paid by faction",
              IntToText(SelFaction->UID), SelFaction->GetFactionName(), "Faction assets are:",
              CostToText(stock, false), "Option costs are:", CostToText(cost, false), "Pay Coeff",
              IntToText(coeff)});
  return errors;
}

// An action rather than a condition: it places a change on the faction's option and never touches
// EventStatus, so its outcome shows only in the return value and the report line.
int32_t TScriptEngine::ChgOption(const TScriptParams& params) {
  using namespace script_game_conds;
  int32_t errors = 0;
  if (params.size() != 3) {
    ReportLine({"=> ChangeOption, syntax is: ChangeOption / ChgOption = GameActorUID ; OptionUID ; ValueChange"});
    ++errors;
  }
  if (!SelFaction) {
    ReportLine({"=> ChangeOption: No faction selected"});
    ++errors;
  }
  if (errors > 0) return errors;
  const int32_t uid = StrToIntSafe(params[0], true, 0);
  // An order under a UID outside the game actors would sit in the faction's list for ever, read by no option
  // and saved with the game: a failed check changes nothing.
  if (ReportActorRange(*this, "ChangeOption", uid) > 0) return 1;
  const int32_t change = StrToIntSafe(params[2], true, 0);
  TComplexActor order;
  // The record is cleared first so that the order carries nothing but the amount and the option
  // key set below.
  ClearComplexActor(order);
  order.Ordered = change;
  order.Key1 = params[1];
  SelFaction->ChangeComplexActorBuilt(uid, order);
  ReportLine({"ChangeOption", "ActorUID", IntToText(uid), "of subtype", params[1], "Changed by", IntToText(change)});
  return 0;
}

// Compares how many replacements of one unit family the selected faction holds under a faction tag
// with a number. The tag in params[0] selects which replacements are counted; the faction asked is
// still the selected one.
int32_t TScriptEngine::EvalReplacement(const TScriptParams& params) {
  using namespace script_game_conds;
  int32_t errors = 0;
  if (params.size() != 4) {
    ReportLine({"=> Evaluate Replacements, syntax is: EvalReplacement = FactionTag ; FamilyUID ; Operator (one of: "
                "=, <, >, <=, >=, DICE) ; Value"});
    ++errors;
  }
  if (!SelFaction) {
    ReportLine({"=> EvalReplacement: No faction selected"});
    ++errors;
  }
  if (errors > 0) return errors;
  const int32_t family = StrToIntSafe(params[1], true, 0);
  const int32_t value = StrToIntSafe(params[3], true, 0);
  const int32_t current = SelFaction->GetRemplNumber(params[0], family, true);
  bool tested = false;
  // DICE is allowed here, and the value is then the top of the roll. With 4 replacements and a
  // value of 10, rolls of 1 to 4 satisfy the condition and rolls of 5 to 10 set EventStatus to 1.
  // An unknown operator decides nothing.
  if (!ScriptOperatorHolds(params[2], current, value, true, tested) && tested) EventStatus = 1;
  ReportLine({"EvalReplacement:", SelFaction->GetFactionName(), "RPL:", params[0], UnitFamilyText(family),
              "Current Number", IntToText(current), "against", IntToText(value), " - Operator:", params[2],
              "Result:", ScriptVerdict(EventStatus)});
  return 0;
}

}  // namespace tolk
