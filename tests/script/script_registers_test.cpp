// Tests of script variables, registers and their keywords, and bind lists: which texts name a variable, sums
// over registers with their best and worst picks, comparisons as conditions, registers out of range refused,
// and bind names resolved through one another.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "script/event_script_fixture.h"

namespace tolk {
namespace {

using testing::ReportText;

// Adds direct access to the registers on top of the shared event-script fixture, so a test can set
// up and inspect values without going through the handlers it is checking.
class ScriptRegistersTest : public testing::EventScriptTest {
 protected:
  // Writes into the array itself, so no handler runs and no report line appears. Registers not
  // listed keep their values, which lets a test call this again halfway through.
  void SetRegisters(const std::vector<std::pair<int32_t, int32_t>>& values) {
    for (const auto& [reg, value] : values) Engine->Registers[static_cast<size_t>(reg)] = value;
  }
  // The index is not checked, and the cast turns a negative number into a huge one, so pass only 0
  // to 999.
  int32_t Reg(int32_t reg) const { return Engine->Registers[static_cast<size_t>(reg)]; }
};

// An index of -1 means the text names no variable. The brackets are optional and a stray letter
// before the digits is passed over, so "esvIntVar(x3)" gives 3. Numbers above 99 are refused,
// including one too long for 32 bits.
TEST(ScriptVariablesTest, OnlyTextsStartingWithTheExactWordNameAVariable) {
  const struct {
    const char* text;
    int32_t index;
  } cases[] = {
      {"esvIntVar(0)", 0},    {"esvIntVar(7)", 7},
      {"esvIntVar7", 7},      {"esvIntVar(99)", 99},
      {"esvIntVar(100)", -1}, {"EsvIntVar(7)", -1},
      {" esvIntVar(7)", -1},  {"esvIntVar()", -1},
      {"esvIntVar(x3)", 3},   {"esvIntVar(99999999999999)", -1},
      {"Var(3)", -1},         {"", -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TScriptEngine::IntVarIndex(c.text), c.index) << c.text;
    // Both functions have to agree on every text, so a caller may ask either one.
    EXPECT_EQ(TScriptEngine::IsIntVar(c.text), c.index != -1) << c.text;
  }
}

TEST_F(ScriptRegistersTest, VariablesAreReadAndWrittenOnlyThroughTheirNames) {
  TScriptEngine engine(&Game);
  // Of these three writes only the first lands: 100 is one past the last index, and the capital E
  // makes the third text no variable name.
  engine.SetIntVar("esvIntVar(7)", 42);
  engine.SetIntVar("esvIntVar(100)", 5);
  engine.SetIntVar("EsvIntVar(8)", 5);
  EXPECT_EQ(engine.GetIntVar("esvIntVar7"), 42);
  EXPECT_EQ(engine.IntVars[7], 42);
  EXPECT_EQ(engine.GetIntVar("esvIntVar(8)"), 0);
  // A text that names no variable reads as the smallest 32-bit number, which keeps it apart from
  // an unset variable's 0.
  EXPECT_EQ(engine.GetIntVar("esvIntVar(100)"), std::numeric_limits<int32_t>::min());
  // Adding up all variables shows that the refused writes did not land in some other slot: a stray
  // 5 would make 47.
  int32_t sum = 0;
  for (int32_t value : engine.IntVars) sum += value;
  EXPECT_EQ(sum, 42);
}

TEST_F(ScriptRegistersTest, ANameResolvesToItsValuesThenToTheValuesOfTheNamesItHolds) {
  TScriptEngine engine(&Game);
  // The return value is the list's position in order of creation, and a repeated name still takes
  // a new position.
  EXPECT_EQ(engine.NewBindList("army", {"101", "north", "102", "south"}), 0);
  EXPECT_EQ(engine.NewBindList("north", {"201", "202"}), 1);
  EXPECT_EQ(engine.NewBindList("south", {"301"}), 2);
  EXPECT_EQ(engine.NewBindList("army", {"999"}), 3);  // a later list of the same name is never found
  std::vector<std::string> values;
  engine.ResolveBind("army", values);
  // Nested names are not expanded in place. The four values of "army" come first, with "north" and
  // "south" still among them as text, then the values of "north", then those of "south".
  EXPECT_EQ(values, (std::vector<std::string>{"101", "north", "102", "south", "201", "202", "301"}));
  EXPECT_EQ(engine.BindFirstValue("army"), 101);
  EXPECT_EQ(engine.BindFirstValue("north"), 201);

  // An unknown name, or one in another case, leaves the values as they were.
  values = {"kept"};
  engine.ResolveBind("Army", values);
  EXPECT_EQ(values, (std::vector<std::string>{"kept"}));
  EXPECT_EQ(engine.BindFirstValue("nobody"), -1);
  EXPECT_EQ(engine.BindFirstValue("Army"), -1);
  engine.NewBindList("empty", {});
  EXPECT_EQ(engine.BindFirstValue("empty"), -1);
  engine.NewBindList("word", {"north"});
  // The first value is read as a number without following it as a name, so "north" gives 0 and not
  // 201. An unknown name or an empty list gives -1 instead.
  EXPECT_EQ(engine.BindFirstValue("word"), 0);
}

TEST_F(ScriptRegistersTest, NamesThatNameEachOtherResolveOnce) {
  TScriptEngine engine(&Game);
  engine.NewBindList("a", {"1", "b"});
  // This list names "a" and also itself. Each list is expanded once, so resolving ends, while the
  // repeated names still stay in the result as plain text.
  engine.NewBindList("b", {"2", "a", "b"});
  std::vector<std::string> values;
  engine.ResolveBind("a", values);
  EXPECT_EQ(values, (std::vector<std::string>{"1", "b", "2", "a", "b"}));
}

TEST_F(ScriptRegistersTest, AFreshEngineWorksOnRegisterZero) {
  TScriptEngine fresh(&Game);
  EXPECT_EQ(fresh.ActiveRegister, 0);
  // RegSum cannot fill register 0...
  EXPECT_EQ(fresh.RegSum({"REGISTRY 3 7"}), 1);
  // ...but the one-number RegRem takes from it.
  EXPECT_EQ(fresh.RegRem({"4"}), 0);
  // 0 - 4 = -4: a register may go below zero.
  EXPECT_EQ(fresh.Registers[0], -4);
}

TEST_F(ScriptRegistersTest, RegisterNumbersAreCheckedBeforeAnythingChanges) {
  SetRegisters({{5, 50}, {6, 60}});
  Engine->ActiveRegister = 5;
  const struct {
    int32_t (TScriptEngine::*handler)(const TScriptParams&);
    TScriptParams params;
    const char* what;
  } cases[] = {
      {&TScriptEngine::RegActivate, {"1000"}, "activate above"},
      {&TScriptEngine::RegActivate, {"-1"}, "activate below"},
      {&TScriptEngine::RegActivate, {}, "activate without number"},
      {&TScriptEngine::RegActivate, {"5", "6"}, "activate two"},
      {&TScriptEngine::RegInit, {"1000"}, "init above"},
      {&TScriptEngine::RegInit, {"-3"}, "init below"},
      {&TScriptEngine::RegInit, {}, "init without number"},
      {&TScriptEngine::RegDeActivate, {}, "deactivate without parameter"},
      {&TScriptEngine::RegSumNum, {"1000", "5"}, "sumnum above"},
      {&TScriptEngine::RegSumNum, {"-1", "5"}, "sumnum below"},
      {&TScriptEngine::RegSumNum, {"5"}, "sumnum one piece"},
      {&TScriptEngine::RegRem, {"5", "-", "1000"}, "rem above"},
      {&TScriptEngine::RegRem, {"-2", "-", "6"}, "rem below"},
      {&TScriptEngine::RegRem, {"5", "6"}, "rem two pieces"},
      {&TScriptEngine::RegEval, {"5", "<", "1000"}, "eval above"},
      {&TScriptEngine::RegEval, {"5", "<"}, "eval two pieces"},
      {&TScriptEngine::RegEvalNum, {"-1", "<", "3"}, "evalnum below"},
      {&TScriptEngine::RegEvalNum, {"5", "<"}, "evalnum two pieces"},
  };
  for (const auto& c : cases) {
    // A comparison that does not hold sets the status to 1, so finding 2 afterwards shows that a
    // refused call did not stop the event.
    Engine->EventStatus = 2;
    // The table holds member function pointers, and .* needs the engine object itself on its left.
    EXPECT_EQ((testing::Deref(Engine).*c.handler)(c.params), 1) << c.what;
    EXPECT_EQ(Engine->ActiveRegister, 5) << c.what;
    EXPECT_EQ(Reg(5), 50) << c.what;
    EXPECT_EQ(Reg(6), 60) << c.what;
    EXPECT_EQ(Engine->EventStatus, 2) << c.what;
  }
  // The one-number RegRem while no register is active.
  Engine->ActiveRegister = -1;
  EXPECT_EQ(Engine->RegRem({"3"}), 1);
  // 0, 50 and 60 are the only values set up, so a refused call that wrote to any other register
  // would most likely show here.
  for (int32_t value : Engine->Registers) EXPECT_TRUE(value == 0 || value == 50 || value == 60);
}

TEST_F(ScriptRegistersTest, ActivatingInitialisingAndDeactivating) {
  SetRegisters({{999, 9}, {4, 40}});
  Engine->CurrentLine = 7;
  // Activating keeps the register's value, here 9, whereas RegInit below activates the register
  // and also sets it to 0.
  EXPECT_EQ(Engine->RegActivate({"999"}), 0);
  EXPECT_EQ(Engine->ActiveRegister, 999);
  EXPECT_EQ(Reg(999), 9);
  EXPECT_EQ(Engine->RegInit({" 4"}), 0);
  EXPECT_EQ(Engine->ActiveRegister, 4);
  EXPECT_EQ(Reg(4), 0);
  // One parameter must be present, but its text does not matter. Afterwards -1 stands for no
  // active register.
  EXPECT_EQ(Engine->RegDeActivate({"anything"}), 0);
  EXPECT_EQ(Engine->ActiveRegister, -1);
  // A word is register 0.
  EXPECT_EQ(Engine->RegActivate({"ten"}), 0);
  EXPECT_EQ(Engine->ActiveRegister, 0);
  EXPECT_EQ(Engine->RegInit({}), 1);
  EXPECT_EQ(Engine->RegInit({"1000"}), 1);
  ExpectReport({ReportText(7, {"RegActivate", "999", "Value", "9"}), ReportText(7, {"RegInit", "4"}),
                ReportText(7, {"RegDeactivate"}), ReportText(7, {"RegActivate", "0", "Value", "0"}),
                ReportText(7, {"=> RegInit command, need to have the registry number]"}),
                ReportText(7, {"=> RegInit command, Too high registry number, maximum is", "999"})});
}

TEST_F(ScriptRegistersTest, SumNumAndRemoveChangeTheRegistersTheyName) {
  SetRegisters({{2, 10}, {3, 4}});
  Engine->ActiveRegister = 3;
  // The first piece names the register and the second is the amount, blanks allowed: 10 + 5 = 15.
  EXPECT_EQ(Engine->RegSumNum({"2", " 5"}), 0);
  EXPECT_EQ(Reg(2), 15);
  EXPECT_EQ(Reg(3), 4);  // the active register is not used
  // With three pieces the last is a register, not an amount: 15 - 4 = 11. The middle piece may be
  // any word, since "minus" works here as "-" does elsewhere.
  EXPECT_EQ(Engine->RegRem({"2", "minus", "3"}), 0);
  EXPECT_EQ(Reg(2), 11);
  // With a single piece the number itself is taken from the active register: 4 - 1 = 3.
  EXPECT_EQ(Engine->RegRem({"1"}), 0);
  EXPECT_EQ(Reg(3), 3);
  // Sums stop at the 32-bit limits instead of changing sign.
  SetRegisters({{8, std::numeric_limits<int32_t>::max() - 1}});
  EXPECT_EQ(Engine->RegSumNum({"8", "10"}), 0);
  EXPECT_EQ(Reg(8), std::numeric_limits<int32_t>::max());
  ExpectReport({ReportText(0, {"RegSumNum", "Into Registry", "2", "adding", "5", "to it, end value", "15"}),
                ReportText(0, {"RegRem", "Removing from Registry", "2", "the value", "4", "end value", "11"}),
                ReportText(0, {"RegRem", "Removing from Registry", "3", "the value", "1", "end value", "3"}),
                ReportText(0, {"RegSumNum", "Into Registry", "8", "adding", "10", "to it, end value", "2147483647"})});
}

TEST_F(ScriptRegistersTest, ComparisonsStopTheEventWhenTheyDoNotHold) {
  SetRegisters({{1, 5}, {2, 7}});
  // RegEval compares two registers, while RegEvalNum compares a register with the number written
  // in the line, hence two expected results per operator.
  const struct {
    const char* op;
    bool holdsForRegisters;  // 5 against 7
    bool holdsForNumber;     // 5 against 5
  } cases[] = {
      {"<", true, false},
      {"<=", true, true},
      {"=", false, true},
      {">=", false, true},
      {">", false, false},
      // An operator written with blanks, or none at all, compares nothing.
      {" < ", true, true},
      {"=<", true, true},
  };
  for (const auto& c : cases) {
    // Set again before each call, because a comparison that fails leaves 1 behind and would spoil
    // the next check.
    Engine->EventStatus = 2;
    // The handler returns 0 even when the comparison is false. The return value reports a
    // malformed line, and the outcome shows only in EventStatus.
    EXPECT_EQ(Engine->RegEval({"1", c.op, "2"}), 0);
    EXPECT_EQ(Engine->EventStatus, c.holdsForRegisters ? 2 : 1) << c.op;
    Engine->EventStatus = 2;
    EXPECT_EQ(Engine->RegEvalNum({"1", c.op, "5"}), 0);
    EXPECT_EQ(Engine->EventStatus, c.holdsForNumber ? 2 : 1) << c.op;
  }
  Engine->Report.clear();
  Engine->EventStatus = 2;
  Engine->RegEval({"1", "<", "2"});
  Engine->RegEvalNum({"1", ">", "5"});
  // Both handlers report under "RegEval:", and the line for a plain number lacks the second
  // "Registry" with its number.
  ExpectReport(
      {ReportText(0, {"RegEval:", "Registry", "1", "Value:", "5", "<", "Registry", "2", "Value:", "7", ":", "True"}),
       ReportText(0, {"RegEval:", "Registry", "1", "Value:", "5", ">", "Value:", "5", ":", "False"})});
}

TEST_F(ScriptRegistersTest, SumsAddTheListedRegistersUpToTheFirstZero) {
  if (!testing::EngineFindsOptionWords(Game)) GTEST_SKIP() << "the engine does not find option words yet";
  // Pieces may come in either order and in any case. With registers 4, 5 and 6 holding 5, 9 and 1,
  // "BEST 2" adds 9 + 5 = 14 and "WORST 2" adds 1 + 5 = 6.
  const struct {
    TScriptParams params;
    int32_t added;
    const char* modeText;
  } cases[] = {
      {{"REGISTRY 3 7 0 9"}, 3 + 7, "All"},
      {{"BEST 2", "REGISTRY 4 5 6"}, 9 + 5, "Best 2"},
      {{"WORST 2", "REGISTRY 4 5 6"}, 1 + 5, "Worst 2"},
      {{"BEST 0", "REGISTRY 4 5 6"}, 0, "Best 0"},
      {{"WORST 0", "REGISTRY 4 5 6"}, 0, "Worst 0"},
      {{"registry 4 5 6", "best 5"}, 15, "Best 5"},  // fewer registers than asked: all of them
      {{"BEST 2"}, 0, "Best 2"},                     // no registers listed
  };
  for (const auto& c : cases) {
    // Refilled for every case because the sum is added to register 10, which would otherwise grow
    // from case to case. Register 9 holds 900 so that reading past the zero in the first list
    // would be plain to see.
    SetRegisters({{3, 3}, {7, 7}, {9, 900}, {4, 5}, {5, 9}, {6, 1}, {10, 100}});
    Engine->ActiveRegister = 10;
    Engine->Report.clear();
    EXPECT_EQ(Engine->RegSum(c.params), 0) << c.params[0];
    EXPECT_EQ(Reg(10), 100 + c.added) << c.params[0];
    // The mode is turned into a std::string so that == compares the text and not two pointers.
    if (testing::EngineKeepsReport(Game) && std::string(c.modeText) == "All") {
      EXPECT_EQ(Engine->Report.back(),
                ReportText(0, {"RegSum", "All", "", "", "Into Registry", "10", "end value", "110"}));
    }
  }
}

TEST_F(ScriptRegistersTest, ASumRefusesItsOwnRegisterAndMissingCounts) {
  if (!testing::EngineFindsOptionWords(Game)) GTEST_SKIP() << "the engine does not find option words yet";
  SetRegisters({{3, 3}, {10, 100}});
  Engine->ActiveRegister = 10;
  // Register 10 is the active one, so its presence in the list refuses the whole sum.
  EXPECT_EQ(Engine->RegSum({"REGISTRY 3 10"}), 1);
  EXPECT_EQ(Engine->RegSum({"BEST", "REGISTRY 3"}), 1);
  EXPECT_EQ(Engine->RegSum({"WORST", "REGISTRY 3"}), 1);
  EXPECT_EQ(Engine->RegSum({"REGISTRY 3 1000"}), 1);
  // Still 100, although register 3 stood before the bad entry in two of the lists: nothing is
  // added to the active register unless the whole line is accepted.
  EXPECT_EQ(Reg(10), 100);
  ExpectReport({ReportText(0, {"=> RegSum, Can't sum Active registry with self."}),
                ReportText(0, {"=> RegSum, Best specified but now how many."}),
                ReportText(0, {"=> RegSum, Worst specified but now how many."}),
                ReportText(0, {"=> RegSum, no such registry, numbers go from 0 to 999:", "1000"})});
}

}  // namespace
}  // namespace tolk
