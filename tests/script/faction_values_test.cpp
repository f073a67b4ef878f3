// Tests of the script conditions comparing an amount of the selected faction on the demo scenario: national
// morale, money, war supply, victory points, conscripts, engagement points, an asset's stock, foreign entry, the
// blockade level, the selected sub-units and its battles; against numbers and other factions' tags, every operator
// at its edge and one beyond, the dice form and the error lines; and an event of the demo game waiting for money.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/global_paths.h"
#include "core/random.h"
#include "definitions/factions.h"
#include "definitions/merchandise.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "script/condition_world_fixture.h"
#include "script/event_states.h"
#include "script/script_engine.h"
#include "settings/settings.h"
#include "support/dice_seeds.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::WorldHeld;
using testing::WorldStopped;
using AmountHandler = int32_t (TScriptEngine::*)(const TScriptParams&);

// An operator, a value and whether the amount passes it.
struct AmountCase {
  // The text goes to the condition exactly as written, spaces included, so "= " and "=" are
  // different cases.
  const char* Op;
  int32_t Value;
  // True means that the event's status stays held, which covers both a comparison that passes and
  // an operator that is not known.
  bool Holds;
};

// Each operator at its edge and one beyond; operators the conditions do not know change nothing.
std::vector<AmountCase> AmountEdges(int32_t amount) {
  // For an amount of 40, "<" holds against 41 and stops at 40, while "<=" holds at 40 and stops at
  // 39. The values for the unknown operators are picked so that a real comparison would stop the
  // event: "= " and "==" get 41, and "!=" gets 40 itself.
  return {{"<", amount + 1, true},   {"<", amount, false},      {"<=", amount, true},   {"<=", amount - 1, false},
          {">", amount - 1, true},   {">", amount, false},      {">=", amount, true},   {">=", amount + 1, false},
          {"=", amount, true},       {"=", amount + 1, false},  {"=", amount - 1, false}, {"= ", amount + 1, true},
          {"==", amount + 1, true},  {"!=", amount, true}};
}

// One amount of a faction: the keyword, how a test sets it, and the labels of its report lines.
struct AmountFamily {
  // Pointers to members let one loop drive six conditions with the same checks. A new condition of
  // this form needs just a new entry in the list below, provided its report lines are built alike.
  AmountHandler Run;
  void (TFaction::*Set)(int32_t);
  int32_t (TFaction::*Get)();
  const char* Label;
  const char* AmountLabel;
  // This opens the extra line reported when the value names another faction, and Word closes it.
  // Both are compared exactly, so the differing capitals and the full stops in the list matter.
  const char* Informative;
  const char* Word;
};

// The list is built once, on the first call, and the returned reference stays valid for the rest
// of the program.
const std::vector<AmountFamily>& AmountFamilies() {
  static const std::vector<AmountFamily> families = {
      {&TScriptEngine::EvalMorale, &TFaction::SetMorale, &TFaction::GetMorale, "EvalMorale:", "Morale:",
       "EvalMorale: Evaluating against", "morale."},
      {&TScriptEngine::EvalMoney, &TFaction::SetMoney, &TFaction::GetMoney, "EvalMoney:", "Money:",
       "EvalMoney: Evaluating against", "Money."},
      {&TScriptEngine::EvalWSU, &TFaction::SetWSU, &TFaction::GetWSU, "EvalWSU:", "WSU:",
       "EvalWSU: Evaluating against", "WSU."},
      {&TScriptEngine::EvalVP, &TFaction::SetVP, &TFaction::GetVP, "EvalVP:", "VP:", "EvalVP: Evaluating against",
       "VPs."},
      {&TScriptEngine::EvalConscript, &TFaction::SetConscripts, &TFaction::GetConscripts, "EvalConscript:",
       "Conscript:", "EvalConscript: Evaluating against", "Conscript."},
      {&TScriptEngine::EvalEngagementPts, &TFaction::SetEngagementPts, &TFaction::GetEngagementPts,
       "EvalEngagementPts:", "EngagementPts:", "EvalEngagementPts: Evaluating against", "Engagement Points."},
  };
  return families;
}

class FactionValuesTest : public testing::ConditionWorldTest {
 protected:
  void SetUp() override {
    ConditionWorldTest::SetUp();
    // The conditions take their amount from the selected faction and refuse to run without one, so
    // the tests that need no selection clear it themselves.
    Engine->SelFaction = Ardenia;
    // With this rule at 0, EvalEngagementPts is refused before it compares anything, and its entry
    // in the family list would fail.
    rulEngagementPts = 1;
  }

  // The result word is taken from the engine's current status, so this must be called after the
  // condition has run. It shows that report and status agree, not that the status is right, which
  // is why the tests check the status separately beforehand.
  std::string AmountLine(const char* label, const char* amountLabel, int32_t amount, int32_t value,
                         const std::string& op) const {
    // The space at the start of " - Operator:" is meant: together with the separator it gives the
    // two spaces seen in the full report lines of the parser test.
    return Line({label, Ardenia->GetFactionName(), amountLabel, std::to_string(amount), "against",
                 std::to_string(value), " - Operator:", op, "Result:", Engine->EventStatus == WorldHeld ? "True" : "False"});
  }
};

// ---- The amount comparisons ----

TEST_F(FactionValuesTest, EachAmountIsComparedWithANumberByEveryOperator) {
  for (const AmountFamily& f : AmountFamilies()) {
    SCOPED_TRACE(f.Label);
    (testing::Deref(Ardenia).*f.Set)(40);
    // The edges are built around exactly 40, so a setter that stored another amount would make the
    // cases below meaningless. The test stops here in that event.
    ASSERT_EQ((testing::Deref(Ardenia).*f.Get)(), 40);
    for (const AmountCase& c : AmountEdges(40)) {
      SCOPED_TRACE(std::string("'") + c.Op + "' " + std::to_string(c.Value));
      // A comparison that fails is not an error: the return value stays 0 and just the status
      // tells the outcome.
      EXPECT_EQ(Run(f.Run, {c.Op, std::to_string(c.Value)}), 0);
      // Cases that stop are followed by cases that must hold, so each run has to start from a held
      // event and an empty report.
      EXPECT_EQ(Engine->EventStatus, c.Holds ? WorldHeld : WorldStopped);
      EXPECT_EQ(Engine->Report, std::vector<std::string>{AmountLine(f.Label, f.AmountLabel, 40, c.Value, c.Op)});
    }
  }
}

// A value of more than two characters starting with a capital letter is tried as a tag: a faction found gives its
// own amount (with an informative line), an unknown tag 0; a value starting in lower case is a number.
TEST_F(FactionValuesTest, AValueNamingAFactionComparesWithThatFactionsAmount) {
  for (const AmountFamily& f : AmountFamilies()) {
    SCOPED_TRACE(f.Label);
    (testing::Deref(Ardenia).*f.Set)(500);
    (testing::Deref(Volskia).*f.Set)(700);
    // Compared is the number the value must come down to, as shown in the report. Named says
    // whether the value found a faction, which puts the informative line in front.
    struct Case {
      const char* Value;
      const char* Op;
      int32_t Compared;
      bool Named;
      bool Holds;
    };
    // "VOL " with a space behind still finds Volskia, so 500 is compared with 700, while " VOL"
    // does not start with a capital and counts as 0. "VO" is too short for a tag and counts as 0
    // too. XYZ and vOL are run with "=" and ">": 500 = 0 stops and 500 > 0 holds, which shows that
    // 0 is really compared and the line not skipped.
    const std::vector<Case> cases = {
        {"VOL", "<", 700, true, true},   {"VOL", ">=", 700, true, false}, {"Vol", "<", 700, true, true},
        {"VOL ", "=", 700, true, false}, {"XYZ", "=", 0, false, false},   {"XYZ", ">", 0, false, true},
        {"vOL", "=", 0, false, false},   {"vOL", ">", 0, false, true},    {" VOL", "=", 0, false, false},
        {"VO", "=", 0, false, false},    {"500", "=", 500, false, true},  {"501", "=", 501, false, false},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string("'") + c.Value + "'");
      EXPECT_EQ(Run(f.Run, {c.Op, c.Value}), 0);
      EXPECT_EQ(Engine->EventStatus, c.Holds ? WorldHeld : WorldStopped);
      std::vector<std::string> lines;
      // The informative line comes before the comparison, so the order of the two lines is part of
      // the check.
      if (c.Named) lines.push_back(Line({f.Informative, Volskia->GetFactionName(), f.Word}));
      lines.push_back(AmountLine(f.Label, f.AmountLabel, 500, c.Compared, c.Op));
      EXPECT_EQ(Engine->Report, lines);
    }
  }
}

// DICE, in any case, holds when the amount reaches the roll of the value's die.
TEST_F(FactionValuesTest, TheDiceFormRollsTheValuesDieOncePerLine) {
  Ardenia->SetMorale(40);
  struct Case {
    const char* Op;
    int32_t Roll;
    bool Holds;
  };
  // With a morale of 40 on a die of 100, a roll of 40 is the highest that holds and 41 the first
  // that stops. The rolls of 1 and 100 cover the ends of the die.
  for (const Case& c : {Case{"DICE", 40, true}, Case{"dice", 41, false}, Case{"Dice", 1, true},
                        Case{"DICE", 100, false}}) {
    SCOPED_TRACE(std::string(c.Op) + " " + std::to_string(c.Roll));
    // The seed is chosen so that the next draw from 1 to 100 gives the wanted roll. It has to be
    // set right before the run, since any draw in between would use up that roll.
    SetRandSeed(testing::SeedForDraws({{100, c.Roll}}));
    EXPECT_EQ(Run(&TScriptEngine::EvalMorale, {c.Op, "100"}), 0);
    EXPECT_EQ(Engine->EventStatus, c.Holds ? WorldHeld : WorldStopped);
  }
  // The die is the value's: a die of 40 never rolls above an amount of 40.
  Ardenia->SetMoney(40);
  // Several seeds are tried because a single roll could be 40 or less on a larger die as well.
  // With a die of 40, 40 reaches each possible roll whatever the seed.
  for (int32_t seed = 1; seed < 20; ++seed) {
    SetRandSeed(static_cast<uint32_t>(seed));
    Run(&TScriptEngine::EvalMoney, {"DICE", "40"});
    EXPECT_EQ(Engine->EventStatus, WorldHeld);
  }
}

TEST_F(FactionValuesTest, EvalResourceComparesOneAssetsStockUnderTheAdvancedEconomy) {
  // The condition on a stock is refused under a lower mode, as the end of this test shows, so the
  // mode has to be set before the first run.
  rulEconomyMode = 2;
  // The same number is passed as the text "1" in the parameters below, so the two must be changed
  // together.
  constexpr int32_t Asset = 1;
  Ardenia->SetResource(Asset, 25);
  Volskia->SetResource(Asset, 30);
  ASSERT_EQ(Ardenia->GetResource(Asset), 25);
  for (const AmountCase& c : AmountEdges(25)) {
    SCOPED_TRACE(std::string("'") + c.Op + "' " + std::to_string(c.Value));
    EXPECT_EQ(Run(&TScriptEngine::EvalResource, {"1", c.Op, std::to_string(c.Value)}), 0);
    EXPECT_EQ(Engine->EventStatus, c.Holds ? WorldHeld : WorldStopped);
    EXPECT_EQ(Engine->Report, std::vector<std::string>{AmountLine("EvalResource:", "Resources:", 25, c.Value, c.Op)});
  }
  // The tag makes the condition read the same asset of Volskia: 25 < 30 holds.
  EXPECT_EQ(Run(&TScriptEngine::EvalResource, {"1", "<", "VOL"}), 0);
  EXPECT_EQ(Engine->EventStatus, WorldHeld);
  EXPECT_EQ(Engine->Report, (std::vector<std::string>{
                                Line({"EvalResource: Evaluating against", Volskia->GetFactionName(), "Resource."}),
                                AmountLine("EvalResource:", "Resources:", 25, 30, "<")}));
  // Below the advanced economy the line is refused before anything else.
  rulEconomyMode = 1;
  // 25 = 99 would stop the event if it were compared. The status staying held shows that the
  // refused line leaves it alone, and the returned 1 that it counts as an error.
  EXPECT_EQ(Run(&TScriptEngine::EvalResource, {"1", "=", "99"}), 1);
  EXPECT_EQ(Engine->EventStatus, WorldHeld);
  EXPECT_EQ(Engine->Report,
            std::vector<std::string>{Line({"=> Evaluate Resource command, game rule must be Advanced Economy, command ignored"})});
}

// ---- Foreign entry ----

TEST_F(FactionValuesTest, EvalForeignEntryComparesWithTheMaximumOfTheRuleOrAUsersEntry) {
  // In these tests kind 1 is a faction that uses foreign entry, 0 one that does not, and 2 one
  // that counters it. The comparison needs kind 1 on the faction named as the value too, hence
  // both are set.
  Ardenia->GetFactionDef()->ForeignEntryKind = 1;
  Volskia->GetFactionDef()->ForeignEntryKind = 1;
  Maritia->GetFactionDef()->ForeignEntryKind = 0;
  Ardenia->SetForeignEntry(60);
  Volskia->SetForeignEntry(80);
  ASSERT_EQ(Ardenia->GetForeignEntry(), 60);
  ASSERT_EQ(Volskia->GetForeignEntry(), 80);
  for (const AmountCase& c : AmountEdges(60)) {
    SCOPED_TRACE(std::string("'") + c.Op + "' " + std::to_string(c.Value));
    EXPECT_EQ(Run(&TScriptEngine::EvalForeignEntry, {c.Op, std::to_string(c.Value)}), 0);
    EXPECT_EQ(Engine->EventStatus, c.Holds ? WorldHeld : WorldStopped);
  }
  // Rule is the value given to the global ForeignEntry, and Maximum what the word MAX must then
  // stand for.
  struct Case {
    int32_t Rule;
    const char* Value;
    int32_t Maximum;
  };
  // Rules 0, 1 and 2 give 75, 100 and 125. Values outside that range, here 3 and -1, give 1000.
  // MAX is read in any mix of capitals.
  for (const Case& c : {Case{0, "MAX", 75}, Case{1, "MAX", 100}, Case{1, "max", 100}, Case{2, "Max", 125},
                        Case{3, "MAX", 1000}, Case{-1, "MAX", 1000}}) {
    SCOPED_TRACE(std::to_string(c.Rule) + " " + c.Value);
    ForeignEntry = c.Rule;
    // Each maximum is tested one below and exactly at it: under rule 0 an entry of 74 stops the
    // event and 75 lets it hold, so a maximum wrong by one would show.
    for (const int32_t entry : {c.Maximum - 1, c.Maximum}) {
      // The entry is written as the stock of one asset, and the condition picks it up from there,
      // as the amount in the report line confirms.
      Ardenia->SetResource(FEAssetUID, entry);
      EXPECT_EQ(Run(&TScriptEngine::EvalForeignEntry, {">=", c.Value}), 0);
      EXPECT_EQ(Engine->EventStatus, entry >= c.Maximum ? WorldHeld : WorldStopped);
      EXPECT_EQ(Engine->Report,
                std::vector<std::string>{AmountLine("EvalForeignEntry:", "ForeignEntry:", entry, c.Maximum, ">=")});
    }
  }
  // MAX is one word of three letters: longer, it is tried as a tag and names nobody.
  Ardenia->SetResource(FEAssetUID, 60);
  // The loop left the rule at -1, where MAX would be 1000. An entry of 60 equals neither 1000 nor
  // 0, so the status alone proves little; the 0 in the report is what shows that MAXI was not
  // taken for MAX.
  EXPECT_EQ(Run(&TScriptEngine::EvalForeignEntry, {"=", "MAXI"}), 0);
  EXPECT_EQ(Engine->EventStatus, WorldStopped);
  EXPECT_EQ(Engine->Report, std::vector<std::string>{AmountLine("EvalForeignEntry:", "ForeignEntry:", 60, 0, "=")});
  // Another user's entry.
  EXPECT_EQ(Run(&TScriptEngine::EvalForeignEntry, {"<", "VOL"}), 0);
  EXPECT_EQ(Engine->EventStatus, WorldHeld);
  EXPECT_EQ(Engine->Report, (std::vector<std::string>{
                                Line({"EvalForeignEntry: Evaluating against", Volskia->GetFactionName(),
                                      "ForeignEntry."}),
                                AmountLine("EvalForeignEntry:", "ForeignEntry:", 60, 80, "<")}));
  // A faction that does not use foreign entry, or counters it, cannot be compared with.
  for (const int32_t kind : {0, 2}) {
    SCOPED_TRACE(kind);
    Volskia->GetFactionDef()->ForeignEntryKind = kind;
    // 60 < 80 would hold as well, so a held event does not tell a refusal from a comparison here.
    // The returned 1 and the error line do.
    EXPECT_EQ(Run(&TScriptEngine::EvalForeignEntry, {"<", "VOL"}), 1);
    EXPECT_EQ(Engine->EventStatus, WorldHeld);
    EXPECT_EQ(Engine->Report,
              std::vector<std::string>{Line({"=> EvalForeignEntry: You are evaluating against a faction which either "
                                             "do not use FE, or is already a Counterer."})});
  }
}

TEST_F(FactionValuesTest, ACountererIsMeasuredByItsStrongestEnemysEntry) {
  // The two entries differ, 10 for the counterer and 70 for its enemy, so each check below can
  // tell which of them was measured.
  Ardenia->GetFactionDef()->ForeignEntryKind = 2;
  Ardenia->SetForeignEntry(10);
  Volskia->SetForeignEntry(70);
  Ardenia->StrongestEnemyUID = -1;
  // Neither 10 nor 70 equals 5, so any real comparison would stop the event. Without an enemy the
  // condition leaves with a warning, which returns 0 and leaves the event held.
  EXPECT_EQ(Run(&TScriptEngine::EvalForeignEntry, {"=", "5"}), 0);
  EXPECT_EQ(Engine->EventStatus, WorldHeld);
  EXPECT_EQ(Engine->Report,
            std::vector<std::string>{Line({"[WARNING] EvalForeignEntry: (not an error) You evaluate a Counterer faction "
                                           "which has no current enemy, exiting evaluation."})});
  // The enemy is stored as a UID, so the check that it leads back to Volskia comes before the
  // conditions that rely on it.
  Ardenia->StrongestEnemyUID = Volskia->UID;
  ASSERT_EQ(Ardenia->GetStrongestEnemy(), Volskia);
  EXPECT_EQ(Run(&TScriptEngine::EvalForeignEntry, {"=", "70"}), 0);
  EXPECT_EQ(Engine->EventStatus, WorldHeld);
  // 10 is Ardenia's own entry. That it stops the event shows that the 70 of the enemy is measured
  // in its place.
  EXPECT_EQ(Run(&TScriptEngine::EvalForeignEntry, {"=", "10"}), 0);
  EXPECT_EQ(Engine->EventStatus, WorldStopped);
  // A faction outside foreign entry is an error.
  Ardenia->GetFactionDef()->ForeignEntryKind = 0;
  // The value equals Ardenia's stored entry of 10 and would hold if compared, so the error count
  // and the line are what prove that kind 0 is refused.
  EXPECT_EQ(Run(&TScriptEngine::EvalForeignEntry, {"=", "10"}), 1);
  EXPECT_EQ(Engine->EventStatus, WorldHeld);
  EXPECT_EQ(Engine->Report, std::vector<std::string>{Line({"=> EvalForeignEntry: The faction do not use Foreign Entry"})});
}

// ---- Blockade, selected sub-units, battles ----

TEST_F(FactionValuesTest, EvalBlockadeComparesTheBlockadeLevel) {
  Ardenia->BlockadeLevel = 30;
  for (const AmountCase& c : AmountEdges(30)) {
    SCOPED_TRACE(std::string("'") + c.Op + "' " + std::to_string(c.Value));
    EXPECT_EQ(Run(&TScriptEngine::EvalBlockade, {c.Op, std::to_string(c.Value)}), 0);
    EXPECT_EQ(Engine->EventStatus, c.Holds ? WorldHeld : WorldStopped);
    // This condition words its report differently from the others, so AmountLine does not fit. The
    // result word is taken from the expected outcome and not from the engine's status.
    EXPECT_EQ(Engine->Report,
              std::vector<std::string>{Line({"BlockadePerc:", Ardenia->GetFactionName(), "blockade level", "30", c.Op,
                                             std::to_string(c.Value), ":", c.Holds ? "True" : "False"})});
  }
}

TEST_F(FactionValuesTest, EvalSubUnitCountCountsTheSelectedSubUnits) {
  // An empty selection is a count of 0 and not an error, so 0 < 1 holds.
  Engine->SelSubUnits.clear();
  EXPECT_EQ(Run(&TScriptEngine::EvalSubUnitCount, {"<", "1"}), 0);
  EXPECT_EQ(Engine->EventStatus, WorldHeld);
  EXPECT_EQ(Engine->Report, std::vector<std::string>{AmountLine("EvalSubUnitCount:", "Selected SUs:", 0, 1, "<")});
  // The demo scenario need not offer a suitable sub-unit, so one is created. The checks after it
  // stop the test before a null is used or put into the selection.
  TGroup* stack = Ardenia->CreateUnitInRegion(Empty[0], 4, false, false);
  ASSERT_NE(stack, nullptr);
  TUnit* unit = stack->GetUnit(0);
  ASSERT_NE(unit, nullptr);
  ASSERT_NE(unit->GetSubUnit(0), nullptr);
  // The same sub-unit is put in three times. The condition counts entries of the selection, not
  // different sub-units, so the count is 3.
  for (int32_t i = 0; i < 3; ++i) Engine->SelSubUnits.push_back(unit->GetSubUnit(0));
  for (const AmountCase& c : AmountEdges(3)) {
    SCOPED_TRACE(std::string("'") + c.Op + "' " + std::to_string(c.Value));
    EXPECT_EQ(Run(&TScriptEngine::EvalSubUnitCount, {c.Op, std::to_string(c.Value)}), 0);
    EXPECT_EQ(Engine->EventStatus, c.Holds ? WorldHeld : WorldStopped);
  }
  // The value is always a number, never a tag.
  EXPECT_EQ(Run(&TScriptEngine::EvalSubUnitCount, {">", "VOL"}), 0);
  EXPECT_EQ(Engine->EventStatus, WorldHeld);
}

// The four parameters are two tests: the last two pick the battles by their morale change, and the
// first two compare the number of those picked.
TEST_F(FactionValuesTest, EvalBattlesCountsTheBattlesWhoseMoraleChangePassesTheSecondTest) {
  // An empty list counts no battle.
  Ardenia->BattleMoraleResults.Clear();
  EXPECT_EQ(Run(&TScriptEngine::EvalBattles, {"<", "1", "<=", "0"}), 0);
  EXPECT_EQ(Engine->EventStatus, WorldHeld);
  EXPECT_EQ(Engine->Report, std::vector<std::string>{Line({"EvalBattles:", Ardenia->GetFactionName(), "<", "1",
                                                           "Battles with an NM change of ", "<=", "0", "Result:",
                                                           "True"})});
  // Of these four changes 3 and 10 are at least 3, just -5 is below 0, and three are 3 or less.
  // The expected counts in the table rest on this list, so a change to it means working them out
  // again.
  for (const int32_t change : {-5, 0, 3, 10}) Ardenia->BattleMoraleResults.Add(change);
  struct Case {
    TScriptParams Params;
    bool Holds;
  };
  // An unknown second operator picks no battle, so "= 0" holds. An unknown first operator makes no
  // comparison: one battle is above 3, not 9, and the event stays held all the same.
  const std::vector<Case> cases = {
      // Two battles of a change of at least 3: each first operator at its edge and one beyond.
      {{"=", "2", ">=", "3"}, true},  {{"=", "3", ">=", "3"}, false}, {{"<", "3", ">=", "3"}, true},
      {{"<", "2", ">=", "3"}, false}, {{"<=", "2", ">=", "3"}, true}, {{"<=", "1", ">=", "3"}, false},
      {{">", "1", ">=", "3"}, true},  {{">", "2", ">=", "3"}, false}, {{">=", "2", ">=", "3"}, true},
      {{">=", "3", ">=", "3"}, false},
      // Each second operator at its edge: -5 and 0 are below 3, 3 alone equals it, 10 is above.
      {{"=", "2", "<", "3"}, true},   {{"=", "3", "<=", "3"}, true},  {{"=", "1", "=", "3"}, true},
      {{"=", "1", ">", "3"}, true},   {{"=", "1", "<", "0"}, true},   {{"=", "1", ">", "3"}, true},
      // A second operator the condition does not know counts nothing; a first one changes nothing.
      {{"=", "0", "<>", "3"}, true},  {{"=", "0", "DICE", "3"}, true}, {{"=>", "9", ">", "3"}, true},
      {{"DICE", "9", ">", "3"}, true},
  };
  for (const Case& c : cases) {
    // The trace reads four parameters, so a row with fewer would read past its end.
    SCOPED_TRACE(c.Params[0] + " " + c.Params[1] + " " + c.Params[2] + " " + c.Params[3]);
    EXPECT_EQ(Run(&TScriptEngine::EvalBattles, c.Params), 0);
    EXPECT_EQ(Engine->EventStatus, c.Holds ? WorldHeld : WorldStopped);
  }
}

// ---- Errors ----

TEST_F(FactionValuesTest, TheFactionValueConditionsReportTheirErrorsAndNeverFailTheEvent) {
  // The member Line holds the text without the line number at its start. The call Line(...) in the
  // loop is the fixture's helper that adds it.
  struct Case {
    AmountHandler Run;
    TScriptParams Params;
    bool Faction;
    std::string Line;
  };
  // The rows go in pairs: first a wrong number of parameters with a faction selected, then a right
  // line with none, so each row meets one error alone. The names in the texts are not uniform, as
  // EvalBlockade reports itself as EvalBlockadePerc.
  const std::vector<Case> cases = {
      {&TScriptEngine::EvalMorale, {"="}, true,
       "=> Evaluate Morale command, syntax is: EvalMorale = <Operator>;<Value_or_Faction_tag>"},
      {&TScriptEngine::EvalMorale, {"=", "1"}, false, "=> EvalMorale: No faction selected"},
      {&TScriptEngine::EvalMoney, {"=", "1", "2"}, true,
       "=> Evaluate Money command, syntax is: EvalMoney = <Operator>;<Value_or_Faction_tag>"},
      {&TScriptEngine::EvalMoney, {"=", "1"}, false, "=> EvalMoney: No faction selected"},
      {&TScriptEngine::EvalWSU, {}, true,
       "=> Evaluate War Supply command, syntax is: EvalWSU = <Operator>;<Value_or_Faction_tag>"},
      {&TScriptEngine::EvalWSU, {"=", "1"}, false, "=> EvalWSU: No faction selected"},
      {&TScriptEngine::EvalVP, {"="}, true,
       "=> Evaluate Victory Points command, syntax is: EvalVP = <Operator>;<Value_or_Faction_tag>"},
      {&TScriptEngine::EvalVP, {"=", "1"}, false, "=> EvalVP: No faction selected"},
      {&TScriptEngine::EvalConscript, {"="}, true,
       "=> Evaluate Conscript command, syntax is: EvalConscript = <Operator>;<Value_or_Faction_tag>"},
      {&TScriptEngine::EvalConscript, {"=", "1"}, false, "=> EvalConscript: No faction selected"},
      {&TScriptEngine::EvalEngagementPts, {"="}, true,
       "=> Evaluate EngagementPts command, syntax is: EvalEngagementPts = <Operator>;<Value_or_Faction_tag>"},
      {&TScriptEngine::EvalEngagementPts, {"=", "1"}, false, "=> EvalEngagementPts: No faction selected"},
      {&TScriptEngine::EvalResource, {"1", "="}, true,
       "=> Evaluate Resource command, syntax is: EvalResource = <ResUID>;<Operator>;<Value_or_Faction_tag>"},
      {&TScriptEngine::EvalResource, {"1", "=", "1"}, false, "=> Evaluate Resource command: No faction selected"},
      {&TScriptEngine::EvalForeignEntry, {"="}, true,
       "=> Evaluate Foreign Entry command, syntax is: EvalForeignEntry = <Operator>;<Value_or_Faction_tag>"},
      {&TScriptEngine::EvalForeignEntry, {"=", "1"}, false, "=> EvalForeignEntry: No faction selected"},
      {&TScriptEngine::EvalBlockade, {"="}, true,
       "=> Evaluate Blockade Percentage command, syntax is: EvalBlockadePerc = <Operator>;<Value>"},
      {&TScriptEngine::EvalBlockade, {"=", "1"}, false, "=> EvalBlockadePerc: No faction selected"},
      {&TScriptEngine::EvalSubUnitCount, {"=", "1", "2"}, true,
       "=> Evaluate SubUnit Count command, syntax is: EvalSubUnitCount = <Operator>;<Value>"},
      {&TScriptEngine::EvalSubUnitCount, {"=", "1"}, false, "=> EvalSubUnitCount: No faction selected"},
      {&TScriptEngine::EvalBattles, {"=", "1", "="}, true,
       "=> Evaluate Battles command, syntax is: EvalBattles = <Operator>;<No. of Battles>;<Operator>;<Value>"},
      {&TScriptEngine::EvalBattles, {"=", "1", "=", "1"}, false, "=> EvalBattles: No faction selected"},
  };
  // Under a lower mode the EvalResource rows would meet the refusal of the rule first and report
  // that line instead of their own.
  rulEconomyMode = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Line);
    Engine->SelFaction = c.Faction ? Ardenia : nullptr;
    EXPECT_EQ(Run(c.Run, c.Params), 1);
    // A faulty condition counts as an error but does not stop its event, so a mistake in a script
    // line does not by itself keep the event from firing.
    EXPECT_EQ(Engine->EventStatus, WorldHeld);
    EXPECT_EQ(Engine->Report, std::vector<std::string>{Line({c.Line})});
  }
  // Without the engagement-point rule the line is refused before its other checks.
  rulEngagementPts = 0;
  // No faction is selected and a parameter is missing, yet one error and one line come back: the
  // check of the rule ends the condition before the others can add theirs.
  Engine->SelFaction = nullptr;
  EXPECT_EQ(Run(&TScriptEngine::EvalEngagementPts, {"="}), 1);
  EXPECT_EQ(Engine->EventStatus, WorldHeld);
  EXPECT_EQ(Engine->Report,
            std::vector<std::string>{Line({"=> Evaluate EngagementPts command, game rule not activated, command ignored"})});
}

// ---- Through the parser ----

// The main engine runs a script of two events waiting for Ardenia's money: the one whose amount is reached fires,
// the other is reported False and does not.
TEST_F(FactionValuesTest, AnEventOfTheScriptFiresOnceTheFactionsMoneyPassesItsValue) {
  // The paths set next are global, so they are pointed into a temporary folder for the run and put
  // back by ResetGlobalPaths at the end. The names are joined as plain text, which needs a Root
  // ending in a separator.
  testing::TempFolder folder;
  ScriptReportBase = folder.Root + "Scripts\\ScriptReport";
  ScriptPreParseFile = folder.Root + "Scripts\\ScriptPreParse.txt";
  ScriptPostParseFile = folder.Root + "Scripts\\ScriptPostParse.txt";
  EventsFolder = folder.Root + "Events";
  IncludesFolder = folder.Root + "Includes";
  // The amount equals the first event's value exactly: 500 >= 500 holds, and 500 >= 501 is the
  // nearest value that stops.
  Ardenia->SetMoney(500);
  TScriptEngine& engine = *Game.ScriptEngine;
  // Report lines count from 0, so the two EvalMoney lines are 3 and 8. Adding a line above either
  // of them shifts the numbers expected below. The faction is selected once, ahead of both events,
  // and serves both.
  engine.ScriptLines = {
      "SelectFaction = ARD",
      "StartEvent = Rich Treasury|1|0|NULL|NULL|NULL|NULL",
      "Conditions",
      "EvalMoney = >=;500",
      "Actions",
      "EndEvent",
      "StartEvent = Richer Treasury|1|0|NULL|NULL|NULL|NULL",
      "Conditions",
      "EvalMoney = >=;501",
      "Actions",
      "EndEvent",
  };
  // The second event's condition fails during this run, but that is no error, so the result is
  // still 0.
  EXPECT_EQ(engine.Parse(ScriptReportBase), 0);
  const TEventState* rich = Game.EventStates->FindByName("Rich Treasury");
  ASSERT_NE(rich, nullptr);
  // The event has no actions, so its counter is the one trace that it fired.
  EXPECT_EQ(rich->Occurences, 1);
  const TEventState* richer = Game.EventStates->FindByName("Richer Treasury");
  // Both outcomes are accepted for the event that did not fire: no state at all, or a state with a
  // counter of 0. Null has to be tested first, before the counter is read.
  EXPECT_TRUE(richer == nullptr || richer->Occurences == 0);
  const std::string name = Ardenia->GetFactionName();
  // The line must match in full but may stand anywhere in the report, as a parsed script reports
  // more lines than the two of interest. The report is read at each call, so the check has to come
  // after Parse.
  const auto has = [&engine](const std::string& line) {
    for (const std::string& reported : engine.Report)
      if (reported == line) return true;
    return false;
  };
  EXPECT_TRUE(has("Line 3:  EvalMoney: " + name + " Money: 500 against 500  - Operator: >= Result: True"));
  EXPECT_TRUE(has("Line 8:  EvalMoney: " + name + " Money: 500 against 501  - Operator: >= Result: False"));
  ResetGlobalPaths();
}

}  // namespace
}  // namespace tolk
