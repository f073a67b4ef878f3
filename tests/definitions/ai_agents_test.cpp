// Tests of the AI agent table: keys, defaults, typos, the post-load check, its log texts and the demo mod.
#include <gtest/gtest.h>

#include <string>

#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "definitions/ai_agents.h"
#include "platform/files.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLines;

// The values after a log line's source column (which the logger pads), as they appear on the line.
std::string Tail(const std::string& rest) { return " " + rest; }

// Each test gets a fresh fixture: write .aia files, then construct a TAIAgentDefs, whose
// constructor does the loading, parsing and checking. Results are read from the table and by
// counting log lines, so files must be written before the table is built, and each count covers
// what was logged since the last ResetLogger.
class AIAgentDefsTest : public ::testing::Test {
 protected:
  // The body needs temp_ already constructed for its Root, which holds because members are built
  // before the body runs. The global folder path is saved first so the destructor can put it back
  // for other tests.
  AIAgentDefsTest() : saved_(AIAgentsFolder) {
    ResetLogger();
    TFileParser::Reset();
    AIAgentsFolder = temp_.Root + "AI";
  }
  ~AIAgentDefsTest() override {
    AIAgentsFolder = saved_;
    TFileParser::Reset();
  }
  // Takes the name without its extension. It may carry a subfolder, as in "Sub/full", and ends up
  // under the same AI folder that the constructor set.
  void Write(const std::string& file, const std::string& text) { temp_.Write("AI/" + file + ".aia", text); }

  testing::ServiceScope Services;

 private:
  testing::TempFolder temp_;
  std::string saved_;
};

TEST_F(AIAgentDefsTest, ReadsEveryKey) {
  Write("first", "UID = 0\r\nName = Fallback\r\n");
  // Placed one folder down, so finding UID 1 below also proves that subfolders are read.
  Write("Sub/full",
        "UID = 1\r\nName = Raider\r\nKind = 0\r\nObjectiveRule = 3\r\nDormantOnAllDone = 1\r\n"
        "RemObjOnAchieve = 0\r\nSkipHealth = 40\r\nSkipCohesion = 35\r\nPriority = 450\r\nLowHits = 60\r\n"
        "HighHits = 240\r\nAttributes = *Raid*\r\n");
  TAIAgentDefs defs;
  EXPECT_EQ(defs.Caption, "TAIAgentDefs Definitions");
  const TAIAgentDef* def = defs.Get(1);
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->Name, "Raider");
  EXPECT_EQ(def->Kind, 0);
  // HostKind is not a key in the file. The check after loading derives it from Kind 0.
  EXPECT_EQ(def->HostKind, 0);
  EXPECT_EQ(def->ObjectiveRule, 3);
  EXPECT_TRUE(def->DormantOnAllDone);
  EXPECT_FALSE(def->RemObjOnAchieve);
  EXPECT_FALSE(def->RemAllControlObj);
  EXPECT_EQ(def->SkipHealth, 40);
  EXPECT_EQ(def->SkipCohesion, 35);
  EXPECT_EQ(def->Priority, 450);
  EXPECT_EQ(def->LowHits, 60);
  EXPECT_EQ(def->HighHits, 240);
  EXPECT_EQ(def->Attributes, "*Raid*");
  EXPECT_EQ(CountLogLines("[Error"), 0);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
}

TEST_F(AIAgentDefsTest, MissingKeysTakeTheirDefaults) {
  // UIDs must start from zero, and the first agent is exempt from the kind and rule check, so a
  // bare UID 0 fills that place and the agent under test gets UID 1.
  Write("zero", "UID = 0\r\n");
  Write("bare", "UID = 1\r\nName = Bare\r\n");
  TAIAgentDefs defs;
  const TAIAgentDef* def = defs.Get(1);
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->Kind, -1);
  EXPECT_EQ(def->HostKind, -1);
  EXPECT_EQ(def->ObjectiveRule, -1);
  EXPECT_FALSE(def->DormantOnAllDone);
  EXPECT_TRUE(def->RemObjOnAchieve);
  EXPECT_EQ(def->SkipHealth, 0);
  EXPECT_EQ(def->SkipCohesion, 0);
  EXPECT_EQ(def->Priority, 300);
  EXPECT_EQ(def->LowHits, 0);
  EXPECT_EQ(def->HighHits, 99999);
  EXPECT_EQ(def->Attributes, "");
  // The missing kind and rule are reported by the check, once each, and the agent stays.
  EXPECT_EQ(CountLogLines(Tail("1 Bare  Kind not handled")), 1);
  // The spacing is part of the match: one space before "Objective" here, but two before "Kind" in
  // the line above.
  EXPECT_EQ(CountLogLines(Tail("1 Bare Objective Rule not handled")), 1);
  // Exactly these two errors: the other missing keys default silently, and agent 0, which lacks
  // the same keys, adds nothing.
  EXPECT_EQ(CountLogLines("[Error"), 2);
  EXPECT_EQ(defs.Count(), 2);
}

TEST_F(AIAgentDefsTest, NumberTyposAreLoggedAndTakeTheFallback) {
  struct Case {
    const char* key;
    const char* text;
    // A pointer to member lets the one loop below compare a different field for each case.
    int32_t TAIAgentDef::*field;
    int32_t expected;
  } cases[] = {
      {"Priority", "3x0", &TAIAgentDef::Priority, 300},
      {"HighHits", "lots", &TAIAgentDef::HighHits, 99999},
      {"LowHits", "1O", &TAIAgentDef::LowHits, 0},
      {"SkipHealth", "4 0", &TAIAgentDef::SkipHealth, 0},
      {"SkipCohesion", "35%", &TAIAgentDef::SkipCohesion, 0},
      {"Kind", "zero", &TAIAgentDef::Kind, -1},
      {"ObjectiveRule", "2 // fifo", &TAIAgentDef::ObjectiveRule, -1},
  };
  Write("zero", "UID = 0\r\n");
  int32_t uid = 1;
  for (const Case& c : cases) {
    // For the Kind and ObjectiveRule cases the file holds the key twice, the typo first and a
    // valid value after it. The expected -1 shows that the first line wins and the later one does
    // not repair it.
    Write(std::string("typo_") + c.key,
          "UID = " + std::to_string(uid++) + "\r\n" + c.key + " = " + c.text +
              "\r\nKind = 0\r\nObjectiveRule = 1\r\n");
  }
  TAIAgentDefs defs;
  // Restarting at 1 and walking the cases in the same order pairs each agent with its case:
  // Priority is UID 1, ObjectiveRule is UID 7.
  uid = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const TAIAgentDef* def = defs.Get(uid++);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->*c.field, c.expected);
    EXPECT_EQ(CountLogLines(std::string("typo_") + c.key + ".aia " + c.key + " " + c.text), 1);
  }
  EXPECT_EQ(CountLogLines("AIAgentDef value is not a numeric in file"), 7);
  // The kind and rule typos are also reported by the check, since -1 is not handled.
  EXPECT_EQ(CountLogLines("Kind not handled"), 1);
  EXPECT_EQ(CountLogLines("Objective Rule not handled"), 1);
  // Seven typo lines plus the two from the check, 7 + 2 = 9.
  EXPECT_EQ(CountLogLines("[Error"), 9);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
}

TEST_F(AIAgentDefsTest, FlagsAreOnOnlyForOne) {
  struct Case {
    const char* line;  // the RemObjOnAchieve line, if any
    bool expected;
  } cases[] = {
      {"", true},  // absent: its default, on
      {"RemObjOnAchieve = 1\r\n", true},
      {"RemObjOnAchieve = 0\r\n", false},
      {"RemObjOnAchieve =\r\n", false},  // written but empty: off, not the default
      {"RemObjOnAchieve = yes\r\n", false},
      {"RemObjOnAchieve = 1 // keep\r\n", false},
  };
  Write("zero", "UID = 0\r\n");
  int32_t uid = 1;
  for (const Case& c : cases) {
    const std::string id = std::to_string(uid++);
    // The second flag is written as "1" when on is expected and as the word "true" otherwise, so
    // "true" must read as off.
    Write("flag" + id, "UID = " + id + "\r\nKind = 0\r\nObjectiveRule = 2\r\n" + c.line +
                           "DormantOnAllDone = " + (c.expected ? "1" : "true") + "\r\n");
  }
  TAIAgentDefs defs;
  uid = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const TAIAgentDef* def = defs.Get(uid++);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->RemObjOnAchieve, c.expected);
    EXPECT_EQ(def->DormantOnAllDone, c.expected);
  }
  // Unlike a bad number, a flag text such as "yes" is turned off without any log line.
  EXPECT_EQ(CountLogLines("[Error"), 0);
}

TEST_F(AIAgentDefsTest, PostReadChecksKindAndRule) {
  struct Case {
    const char* keys;
    bool kindLogged;
    bool ruleLogged;
    // Follows Kind alone: 0 when Kind is 0, even if the rule is rejected, and -1 otherwise.
    int32_t hostKind;
  } cases[] = {
      {"Kind = 0\r\nObjectiveRule = 1\r\n", false, false, 0},
      {"Kind = 0\r\nObjectiveRule = 2\r\n", false, false, 0},
      {"Kind = 0\r\nObjectiveRule = 3\r\n", false, false, 0},
      {"Kind = 0\r\nObjectiveRule = 0\r\n", false, true, 0},
      {"Kind = 0\r\nObjectiveRule = 4\r\n", false, true, 0},
      {"Kind = 0\r\n", false, true, 0},
      {"Kind = 1\r\nObjectiveRule = 1\r\n", true, false, -1},
      {"ObjectiveRule = 1\r\n", true, false, -1},
  };
  // The first agent is never checked, whatever its kind and rule, and gets no host kind.
  Write("zero", "UID = 0\r\nName = First\r\nKind = 0\r\nObjectiveRule = 9\r\n");
  int32_t uid = 1;
  for (const Case& c : cases) {
    const std::string id = std::to_string(uid++);
    Write("a" + id, "UID = " + id + "\r\nName = A\r\n" + c.keys);
  }
  TAIAgentDefs defs;
  ASSERT_NE(defs.Get(0), nullptr);
  // Its Kind is 0, which would give host kind 0 if the check reached it, so -1 proves it was
  // skipped.
  EXPECT_EQ(defs.Get(0)->HostKind, -1);
  EXPECT_EQ(CountLogLines(Tail("0 First")), 0);
  uid = 1;
  int expectedErrors = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // The spaces on both sides keep the number whole, so " 1 A " cannot match inside another
    // number. It is built before uid is advanced by the lookup.
    const std::string prefix = Tail(std::to_string(uid) + " A ");
    const TAIAgentDef* def = defs.Get(uid++);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->HostKind, c.hostKind);
    EXPECT_EQ(CountLogLines(prefix + " Kind not handled"), c.kindLogged ? 1 : 0);
    EXPECT_EQ(CountLogLines(prefix + "Objective Rule not handled"), c.ruleLogged ? 1 : 0);
    expectedErrors += (c.kindLogged ? 1 : 0) + (c.ruleLogged ? 1 : 0);
  }
  // Over the eight cases this sums to 5: three rule errors and two kind errors. An extra error
  // from agent 0 would break the equality.
  EXPECT_EQ(CountLogLines("[Error"), expectedErrors);
  EXPECT_EQ(defs.Count(), 9);
}

TEST_F(AIAgentDefsTest, AttributesNullIsEmpty) {
  Write("a", "UID = 0\r\nAttributes = NULL\r\n");
  Write("b", "UID = 1\r\nKind = 0\r\nObjectiveRule = 1\r\nAttributes = null\r\n");
  TAIAgentDefs defs;
  ASSERT_EQ(defs.Count(), 2);
  EXPECT_EQ(defs.Get(0)->Attributes, "");
  // The match is case-sensitive: only the upper-case word means empty, while "null" is kept as
  // plain text.
  EXPECT_EQ(defs.Get(1)->Attributes, "null");
}

TEST_F(AIAgentDefsTest, CountLineNumberingAndLookups) {
  // The UIDs are 3, 0, 1 and 1 again: out of order, with a gap at 2 and a duplicate.
  Write("a", "UID = 3\r\nName = Third\r\n");
  Write("b", "UID = 0\r\nName = Zero\r\n");
  Write("c", "UID = 1\r\nName = One\r\nKind = 0\r\nObjectiveRule = 1\r\n");
  Write("d", "UID = 1\r\nName = Duplicate\r\n");
  TAIAgentDefs defs;
  EXPECT_EQ(CountLogLines(Tail("3 AIAgentDefs loaded, from  4  aia files.")), 1);
  // The second UID 1 is dropped, so four files give three agents, and the name below shows that
  // the entry from c.aia is the one kept.
  ASSERT_EQ(defs.Count(), 3);
  EXPECT_EQ(defs.Get(1)->Name, "One");
  // The gap at 2 is reported once, at the first bad position.
  EXPECT_EQ(CountLogLines(Tail("Index: 2 Definitions structure has some discrepancies, "
                                                     "make sure that 1 - the UID are numbered in sequence, 2 - "
                                                     "Start from zero")),
            1);
  // The duplicate raises no critical line of its own; the gap accounts for the single one.
  EXPECT_EQ(CountLogLines("[Critical"), 1);
  // A lookup outside the numbering gives nothing, never another agent.
  ResetLogger();
  EXPECT_EQ(defs.Get(2), nullptr);
  EXPECT_EQ(defs.Get(-1), nullptr);
  // The maximum printed is the last position, Count() - 1 = 2, not the highest UID, which is 3.
  EXPECT_EQ(CountLogLines(Tail("AIAgentDef Index out of range (Index/MaxIndex): -1 2")), 1);
  // UID 3 is still found although it lies beyond that maximum, so a lookup goes by UID and not by
  // position.
  ASSERT_NE(defs.Get(3), nullptr);
  EXPECT_EQ(defs.Get(3)->Name, "Third");
}

TEST_F(AIAgentDefsTest, EmptyFolder) {
  TAIAgentDefs defs;
  EXPECT_EQ(defs.Count(), 0);
  EXPECT_EQ(CountLogLines(Tail("0 AIAgentDefs loaded, from  0  aia files.")), 1);
  EXPECT_EQ(defs.Get(0), nullptr);
  // Neither an empty table nor a lookup in it counts as a break in the numbering.
  EXPECT_EQ(CountLogLines("[Critical"), 0);
}

TEST_F(AIAgentDefsTest, DemoMod) {
  // Replaces the temporary folder for this test only; the fixture's destructor restores the saved
  // path.
  AIAgentsFolder = platform::GamePath(TOLK_DEMO_MOD_DIR) + "\\GameData\\AI";
  TAIAgentDefs defs;
  EXPECT_EQ(CountLogLines(Tail("2 AIAgentDefs loaded, from  2  aia files.")), 1);
  EXPECT_EQ(CountLogLines("[Error"), 0);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
  ASSERT_EQ(defs.Count(), 2);
  const TAIAgentDef* offensive = defs.Get(1);
  ASSERT_NE(offensive, nullptr);
  EXPECT_EQ(offensive->Name, "Leader offensive");
  EXPECT_EQ(offensive->HostKind, 0);
  // A range rather than one value: 1 to 3 are the rules the check accepts, so the mod's data can
  // move between them without failing here.
  EXPECT_GE(offensive->ObjectiveRule, 1);
  EXPECT_LE(offensive->ObjectiveRule, 3);
  EXPECT_LT(offensive->LowHits, offensive->HighHits);
}

}  // namespace
}  // namespace tolk
