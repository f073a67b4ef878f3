// Script conditions comparing an amount of the selected faction with a value or with the same amount of another
// faction: national morale, money, war supply, victory points, conscripts, engagement points, an asset's stock,
// foreign entry, the blockade level, the selected sub-units and the morale changes of its battles.
#include <cstdint>
#include <string>

#include "core/fields.h"
#include "core/int_lists.h"
#include "core/strings.h"
#include "factions/faction.h"
#include "script/script_engine.h"
#include "settings/settings.h"

namespace tolk {

// Named rather than anonymous: the folder's files are compiled together.
namespace faction_values {

// Kinds as returned by GetForeignEntryKind, used by EvalForeignEntry: the first kind is refused as
// the selected faction, the second is measured by its own entry, and the third by its enemy's.
// Only the second is accepted as the faction compared against.
constexpr int32_t NoForeignEntry = 0;
constexpr int32_t ForeignEntryUser = 1;
constexpr int32_t ForeignEntryCounterer = 2;

// One amount comparison: its keyword's texts and the amount it reads of a faction.
struct TFactionAmount {
  // The records below fill these fields by position, and the first six share one type, so two
  // swapped texts would still compile and simply show up in the wrong message.
  const char* SyntaxError;
  const char* NoFactionError;
  const char* Informative;  // the line written when the value names a faction
  const char* Word;         // the amount's word on that line
  const char* Label;        // the report line's first value
  const char* AmountLabel;  // the report line's name of the amount
  // A pointer to the getter, called on the selected faction and on a named one alike, so both
  // sides of a comparison are the same kind of amount.
  int32_t (TFaction::*Amount)();
};

constexpr TFactionAmount Morale = {
    "=> Evaluate Morale command, syntax is: EvalMorale = <Operator>;<Value_or_Faction_tag>",
    "=> EvalMorale: No faction selected", "EvalMorale: Evaluating against", "morale.", "EvalMorale:", "Morale:",
    &TFaction::GetMorale};
constexpr TFactionAmount Money = {
    "=> Evaluate Money command, syntax is: EvalMoney = <Operator>;<Value_or_Faction_tag>",
    "=> EvalMoney: No faction selected", "EvalMoney: Evaluating against", "Money.", "EvalMoney:", "Money:",
    &TFaction::GetMoney};
constexpr TFactionAmount WarSupply = {
    "=> Evaluate War Supply command, syntax is: EvalWSU = <Operator>;<Value_or_Faction_tag>",
    "=> EvalWSU: No faction selected", "EvalWSU: Evaluating against", "WSU.", "EvalWSU:", "WSU:",
    &TFaction::GetWSU};
constexpr TFactionAmount VictoryPoints = {
    "=> Evaluate Victory Points command, syntax is: EvalVP = <Operator>;<Value_or_Faction_tag>",
    "=> EvalVP: No faction selected", "EvalVP: Evaluating against", "VPs.", "EvalVP:", "VP:", &TFaction::GetVP};
constexpr TFactionAmount Conscripts = {
    "=> Evaluate Conscript command, syntax is: EvalConscript = <Operator>;<Value_or_Faction_tag>",
    "=> EvalConscript: No faction selected", "EvalConscript: Evaluating against", "Conscript.", "EvalConscript:",
    "Conscript:", &TFaction::GetConscripts};
constexpr TFactionAmount EngagementPts = {
    "=> Evaluate EngagementPts command, syntax is: EvalEngagementPts = <Operator>;<Value_or_Faction_tag>",
    "=> EvalEngagementPts: No faction selected", "EvalEngagementPts: Evaluating against", "Engagement Points.",
    "EvalEngagementPts:", "EngagementPts:", &TFaction::GetEngagementPts};

// The faction a value piece names: only a piece of more than two characters starting with a capital letter is
// taken for a tag, so that a number (or a word in lower case) is read as a number.
TFaction* NamedFaction(const TScriptEngine& engine, const std::string& piece) {
  // FRA passes and goes on to the lookup, while 150 fails on its first character and US on its
  // length. Testing the length first also turns away an empty piece before its first character is
  // looked at.
  if (piece.size() <= 2 || piece[0] < 'A' || piece[0] > 'Z') return nullptr;
  // A tag that matches no faction gives null too, so callers take null to mean "read the piece as
  // a number", not as an error.
  return engine.FindFactionByTag(piece);
}

// The return value tells whether the operator is one of the five known texts; the outcome of the
// comparison goes into holds. With any other text holds keeps what the caller put there, so a
// caller has to look at both.
bool CompareExactly(const std::string& op, int32_t amount, int32_t value, bool& holds) {
  if (op == "<")
    holds = amount < value;
  else if (op == "<=")
    holds = amount <= value;
  else if (op == "=")
    holds = amount == value;
  else if (op == ">=")
    holds = amount >= value;
  else if (op == ">")
    holds = amount > value;
  else
    return false;
  return true;
}

// The report line of an amount comparison.
void ReportAmount(TScriptEngine& engine, const char* label, const char* amountLabel, int32_t amount, int32_t value,
                  const std::string& op) {
  // The selected faction is used without a test, so callers must have checked it. They also
  // compare before they report, because the verdict is fetched while this line is being built.
  engine.ReportLine({label, engine.SelFaction->GetFactionName(), amountLabel, IntToText(amount), "against",
                     IntToText(value), " - Operator:", op, "Result:", engine.ConditionVerdict()});
}

// The comparisons of "Operator; Value_or_Faction_tag" on one amount of the faction.
int32_t EvalFactionAmount(TScriptEngine& engine, const TScriptParams& params, const TFactionAmount& amount) {
  // The return value counts script errors and does not carry the condition's outcome: a comparison
  // that turns out false still returns 0. Both early returns leave before CompareAmount, so a
  // malformed line compares nothing.
  if (params.size() != 2) {
    engine.ReportLine({amount.SyntaxError});
    return 1;
  }
  if (!engine.SelFaction) {
    engine.ReportLine({amount.NoFactionError});
    return 1;
  }
  int32_t value = 0;
  // With ">=;FRA", an own amount of 95 and 80 for FRA, value becomes 80 and the comparison below
  // is 95 >= 80. With ">=;100" no faction is looked up and value is 100.
  if (TFaction* named = NamedFaction(engine, params[1])) {
    engine.ReportLine({amount.Informative, named->GetFactionName(), amount.Word});
    value = (named->*amount.Amount)();
  } else {
    value = StrToIntSafe(params[1], true, 0);
  }
  const int32_t own = (engine.SelFaction->*amount.Amount)();
  // The selected faction's amount is the left operand; exchanging the two would turn every "<"
  // into a ">".
  engine.CompareAmount(params[0], own, value);
  ReportAmount(engine, amount.Label, amount.AmountLabel, own, value, params[0]);
  return 0;
}

}  // namespace faction_values

int32_t TScriptEngine::EvalMorale(const TScriptParams& params) {
  return faction_values::EvalFactionAmount(*this, params, faction_values::Morale);
}

int32_t TScriptEngine::EvalMoney(const TScriptParams& params) {
  return faction_values::EvalFactionAmount(*this, params, faction_values::Money);
}

int32_t TScriptEngine::EvalWSU(const TScriptParams& params) {
  return faction_values::EvalFactionAmount(*this, params, faction_values::WarSupply);
}

int32_t TScriptEngine::EvalVP(const TScriptParams& params) {
  return faction_values::EvalFactionAmount(*this, params, faction_values::VictoryPoints);
}

int32_t TScriptEngine::EvalConscript(const TScriptParams& params) {
  return faction_values::EvalFactionAmount(*this, params, faction_values::Conscripts);
}

int32_t TScriptEngine::EvalEngagementPts(const TScriptParams& params) {
  // The rule is tested ahead of the parameters, so while it is off even a malformed line gets just
  // this message, and it counts as one error.
  if (rulEngagementPts == 0) {
    ReportLine({"=> Evaluate EngagementPts command, game rule not activated, command ignored"});
    return 1;
  }
  return faction_values::EvalFactionAmount(*this, params, faction_values::EngagementPts);
}

// This cannot go through EvalFactionAmount: GetResource needs to be told which asset, which the
// getter pointer has no room for, and the leading asset piece moves the operator to the second
// place and the value to the third.
int32_t TScriptEngine::EvalResource(const TScriptParams& params) {
  if (rulEconomyMode < 2) {
    ReportLine({"=> Evaluate Resource command, game rule must be Advanced Economy, command ignored"});
    return 1;
  }
  if (params.size() != 3) {
    ReportLine({"=> Evaluate Resource command, syntax is: EvalResource = <ResUID>;<Operator>;<Value_or_Faction_tag>"});
    return 1;
  }
  if (!SelFaction) {
    ReportLine({"=> Evaluate Resource command: No faction selected"});
    return 1;
  }
  const int32_t asset = StrToIntSafe(params[0], true, 0);
  int32_t value = 0;
  if (TFaction* named = faction_values::NamedFaction(*this, params[2])) {
    ReportLine({"EvalResource: Evaluating against", named->GetFactionName(), "Resource."});
    // The same asset number is read from both factions, so "3;>=;FRA" sets the selected faction's
    // stock of asset 3 against FRA's stock of asset 3.
    value = named->GetResource(asset);
  } else {
    value = StrToIntSafe(params[2], true, 0);
  }
  const int32_t stock = SelFaction->GetResource(asset);
  CompareAmount(params[1], stock, value);
  faction_values::ReportAmount(*this, "EvalResource:", "Resources:", stock, value, params[1]);
  return 0;
}

int32_t TScriptEngine::EvalForeignEntry(const TScriptParams& params) {
  using namespace faction_values;
  if (params.size() != 2) {
    ReportLine({"=> Evaluate Foreign Entry command, syntax is: EvalForeignEntry = <Operator>;<Value_or_Faction_tag>"});
    return 1;
  }
  if (!SelFaction) {
    ReportLine({"=> EvalForeignEntry: No faction selected"});
    return 1;
  }
  const int32_t kind = SelFaction->GetForeignEntryKind();
  if (kind == NoForeignEntry) {
    ReportLine({"=> EvalForeignEntry: The faction do not use Foreign Entry"});
    return 1;
  }
  const std::string& piece = params[1];
  int32_t value = 0;
  // MAX has to be tested before the tag, since it has the shape of one and would otherwise be
  // looked up as a faction. Any mix of cases is accepted.
  if (piece.size() == 3 && UpperCase(piece) == "MAX") {
    // The maximum is taken from the selected faction, also when it is a counterer and the entry
    // measured further down is its enemy's.
    value = SelFaction->GetForeignEntryMax();
  } else if (TFaction* named = NamedFaction(*this, piece)) {
    // A named faction must hold an entry of its own; one without foreign entry, or a counterer,
    // ends the evaluation as an error before anything is compared.
    if (named->GetForeignEntryKind() != ForeignEntryUser) {
      ReportLine({"=> EvalForeignEntry: You are evaluating against a faction which either do not use FE, or is "
                  "already a Counterer."});
      return 1;
    }
    ReportLine({"EvalForeignEntry: Evaluating against", named->GetFactionName(), "ForeignEntry."});
    value = named->GetForeignEntry();
  } else {
    value = StrToIntSafe(piece, true, 0);
  }
  TFaction* measured = SelFaction;
  if (kind == ForeignEntryCounterer) {
    // A counterer's foreign entry is that of the enemy it counters.
    measured = SelFaction->GetStrongestEnemy();
    // Without an enemy there is nothing to measure, so the method leaves before CompareAmount and
    // returns no error. The test must stay ahead of the read of measured below.
    if (!measured) {
      ReportLine({"[WARNING] EvalForeignEntry: (not an error) You evaluate a Counterer faction which has no current "
                  "enemy, exiting evaluation."});
      return 0;
    }
  }
  const int32_t entry = measured->GetForeignEntry();
  CompareAmount(params[0], entry, value);
  // For a counterer this line pairs its own name with its enemy's entry: if the enemy stands at
  // 40, "<;50" compares 40 < 50 and reports 40 under the counterer's name.
  ReportAmount(*this, "EvalForeignEntry:", "ForeignEntry:", entry, value, params[0]);
  return 0;
}

int32_t TScriptEngine::EvalBlockade(const TScriptParams& params) {
  if (params.size() != 2) {
    ReportLine({"=> Evaluate Blockade Percentage command, syntax is: EvalBlockadePerc = <Operator>;<Value>"});
    return 1;
  }
  if (!SelFaction) {
    ReportLine({"=> EvalBlockadePerc: No faction selected"});
    return 1;
  }
  const int32_t level = SelFaction->BlockadeLevel;
  // The value is read purely as a number here; no faction tag is looked up, and the report below
  // shows the piece as the script wrote it.
  CompareAmount(params[0], level, StrToIntSafe(params[1], true, 0));
  ReportLine({"BlockadePerc:", SelFaction->GetFactionName(), "blockade level", IntToText(level), params[0], params[1],
              ":", ConditionVerdict()});
  return 0;
}

int32_t TScriptEngine::EvalSubUnitCount(const TScriptParams& params) {
  if (params.size() != 2) {
    ReportLine({"=> Evaluate SubUnit Count command, syntax is: EvalSubUnitCount = <Operator>;<Value>"});
    return 1;
  }
  if (!SelFaction) {
    ReportLine({"=> EvalSubUnitCount: No faction selected"});
    return 1;
  }
  // This counts the entries of the engine's current sub-unit list, whichever faction they belong
  // to. The selected faction serves just to name the report line, which is why it must be set.
  const int32_t count = static_cast<int32_t>(SelSubUnits.size());
  const int32_t value = StrToIntSafe(params[1], true, 0);
  CompareAmount(params[0], count, value);
  faction_values::ReportAmount(*this, "EvalSubUnitCount:", "Selected SUs:", count, value, params[0]);
  return 0;
}

// Two comparisons are nested: the second pair of pieces picks the battles that count, the first
// pair judges how many there are. For ">=;2;<;0" and changes of -3, 5 and -1, two battles count
// and 2 >= 2 holds; ">=;3;<;0" would fail.
int32_t TScriptEngine::EvalBattles(const TScriptParams& params) {
  if (params.size() != 4) {
    ReportLine({"=> Evaluate Battles command, syntax is: EvalBattles = <Operator>;<No. of Battles>;<Operator>;<Value>"});
    return 1;
  }
  if (!SelFaction) {
    ReportLine({"=> EvalBattles: No faction selected"});
    return 1;
  }
  const int32_t battles = StrToIntSafe(params[1], true, 0);
  const int32_t change = StrToIntSafe(params[3], true, 0);
  int32_t count = 0;
  const TIntList& changes = SelFaction->BattleMoraleResults;
  for (int32_t i = 0; i < changes.Count(); ++i) {
    bool counted = false;
    // Both results are needed: an operator that is not recognised counts no battle at all. An
    // empty list likewise leaves the count at 0, so "=;0" then holds.
    if (faction_values::CompareExactly(params[2], changes.Get(i), change, counted) && counted) ++count;
  }
  bool holds = true;
  // EventStatus is set to 1 on failure and left alone on success, so a condition that failed
  // earlier in the event is not turned true again by this one.
  if (faction_values::CompareExactly(params[0], count, battles, holds) && !holds) EventStatus = 1;
  ReportLine({"EvalBattles:", SelFaction->GetFactionName(), params[0], IntToText(battles),
              "Battles with an NM change of ", params[2], IntToText(change), "Result:", ConditionVerdict()});
  return 0;
}

}  // namespace tolk
