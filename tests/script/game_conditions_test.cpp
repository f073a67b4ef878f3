// Tests of the script conditions on research, obsolete generations, game actors, options and replacements, and of
// the action that changes an ordered option, on the demo game's factions.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/assets.h"
#include "core/random.h"
#include "diplomacy/research_items.h"
#include "factions/faction.h"
#include "game_conditions_fixture.h"
#include "script/script_engine.h"
#include "settings/settings.h"
#include "support/dice_seeds.h"

namespace tolk {
namespace {

// Calls the script engine's handlers directly and checks what they leave behind: the returned
// error count, EventStatus and the report lines. A test first stores research, obsolete tags, pool
// entries, ordered options or replacements in a faction, then usually runs a table of parameter
// rows against it. EnterConditions comes before a row, because it puts EventStatus back to 2 and
// empties the report, while a condition that fails leaves 1. Errors and failures are separate: a
// condition that is simply false returns 0 errors, and a malformed one can be counted and still
// leave the status at 2.
constexpr int32_t Option = 5100;
// The tables spell these UIDs as text, "12", "13" and "14", because script parameters arrive as
// strings, so a change here must be made there too. Item 14 must stay out of the Learn calls, or
// the rows that expect -999 break.
constexpr int32_t MasteredItem = 12, LearnedItem = 13, UnknownItem = 14;

// Adds the research rule and short helpers that write straight into a faction, so a test can set
// up state without going through the engine it is checking.
class GameConditionsActorsTest : public testing::GameConditionsTest {
 protected:
  // The base runs first, since it checks the loaded scenario and selects Ardenia in a Conditions
  // block. The rule is saved before it is switched on, because EvalTechKnown refuses to work while
  // it is off.
  void SetUp() override {
    GameConditionsTest::SetUp();
    savedResearches_ = rulResearches;
    rulResearches = true;
  }
  // The fault test changes the rule in its loop and can leave early through ASSERT_EQ. Googletest
  // runs TearDown in that case as well, so the saved value comes back either way.
  void TearDown() override { rulResearches = savedResearches_; }

  // Appends a record without looking for an earlier one of the same item, so teach an item once
  // per faction in a test.
  static void Learn(TFaction& faction, int32_t item, int32_t progress) {
    TResearchItem* added = faction.Research->AddNew();
    added->UID = item;
    added->Progress = progress;
  }

  // A pool entry of the option: usable maxUse times, costing money.
  static void Offer(TFaction& faction, int32_t uid, int32_t maxUse, int32_t money, const std::string& subType = "") {
    TActorPoolRec pool;
    // The record is cleared first, so the fields not set below have defined values when the pool
    // entry is stored.
    ClearActorPoolRec(pool);
    pool.MaxUse = maxUse;
    pool.Cost.Money = money;
    // CanPayOption writes this title into its report line, and its test expects the same word
    // there.
    pool.Title = "Loan";
    // Without a sub-type the field keeps what the clearing gave it.
    if (!subType.empty()) pool.SubType = subType;
    faction.SetActorPool(uid, pool);
  }

  // Reads the count from the faction and not from the engine's report, so the option tests check
  // what was really stored. A result of 0 does not tell a missing record from one with nothing
  // ordered.
  static int32_t Ordered(const TFaction& faction, int32_t uid, const std::string& option) {
    TComplexActor actor;
    faction.GetComplexActor(uid, option, actor, "NULL");
    return actor.Ordered;
  }

 private:
  bool savedResearches_ = false;
};

// ---- Research ----

TEST_F(GameConditionsActorsTest, TechKnownComparesTheDiscoveryPercentageWithANumberOrAFactionsOwn) {
  Learn(*Ardenia, MasteredItem, 100);
  Learn(*Ardenia, LearnedItem, 40);
  // One point apart on purpose: 40 against Volskia's 41 makes ">=" fail and "<" hold, so a
  // comparison with the wrong faction's figure would show.
  Learn(*Volskia, LearnedItem, 41);
  // Status 2 means the condition held and 1 that it failed. The two texts are the figures expected
  // in the report: for "13", ">=", "41" the faction's 40 is below 41, so the row expects status 1
  // and the line "40 against 41".
  const struct {
    TScriptParams params;
    uint8_t status;
    const char* current;
    const char* value;
  } cases[] = {
      {{"12", "=", "100"}, 2, "100", "100"},
      {{"13", ">=", "40"}, 2, "40", "40"},
      {{"13", ">=", "41"}, 1, "40", "41"},
      {{"13", "<", "41"}, 2, "40", "41"},
      {{"13", "<=", "39"}, 1, "40", "39"},
      {{"13", ">", "39"}, 2, "40", "39"},
      // An item the faction does not know is -999.
      {{"14", "=", "-999"}, 2, "-999", "-999"},
      {{"14", ">", "-999"}, 1, "-999", "-999"},
      // Against another faction's own percentage: Volskia is one point further.
      {{"13", ">=", "VOL"}, 1, "40", "41"},
      {{"13", "<", "VOL"}, 2, "40", "41"},
      // Two letters are never a tag: "AB" reads as the number 0.
      {{"13", ">=", "AB"}, 2, "40", "0"},
      // A tag must start with a capital.
      {{"13", ">=", "vOL"}, 2, "40", "0"},
      // Neither faction knows the item: -999 on both sides.
      {{"14", "=", "VOL"}, 2, "-999", "-999"},
      // An operator written with blanks is no operator: the condition keeps its state.
      {{"13", " >= ", "99"}, 2, "40", "99"},
  };
  for (const auto& c : cases) {
    EnterConditions(Ardenia);
    // The return value counts errors only, so it is 0 for the rows that fail as well.
    EXPECT_EQ(Engine->EvalTechKnown(c.params), 0) << c.params[1] << c.params[2];
    EXPECT_EQ(Engine->EventStatus, c.status) << c.params[0] << c.params[1] << c.params[2];
    // LastLine cuts the "Line N: " head, and Values puts a blank before its first word too, so the
    // expected text starts with a blank just as the report does.
    EXPECT_EQ(LastLine(), Values({"EvalTechKnown:", Ardenia->GetFactionName(), "RI UID", c.params[0],
                                  "Discovery Percentage:", c.current, "against", c.value, " - Operator:",
                                  c.params[1], "Result:", c.status == 2 ? "True" : "False"}));
  }
  EnterConditions(Ardenia);
  Engine->EvalTechKnown({"13", "=", "VOL"});
  // The comparison with a faction adds a line of its own besides the result line. LastLine shows
  // only the last one, so the whole report is searched.
  EXPECT_EQ(LinesWith(Values({"EvalTechKnown: Evaluating against", Volskia->GetFactionName()})), 1);
}

TEST_F(GameConditionsActorsTest, TechKnownRollsItsDiceAgainstTheGamesGenerator) {
  Learn(*Ardenia, LearnedItem, 40);
  // The percentage holds when it is at least the roll of 1..Value, in any case of the word.
  const struct {
    const char* word;
    int32_t roll;
    // With 40 percent known, a roll of 40 or of 1 holds, while 41 and 100 fail; 40 and 41 sit on
    // both sides of the limit.
    uint8_t status;
  } cases[] = {{"DICE", 40, 2}, {"dice", 41, 1}, {"Dice", 1, 2}, {"DICE", 100, 1}};
  for (const auto& c : cases) {
    EnterConditions(Ardenia);
    // The seed is chosen so that the first draw of 1..100 gives the roll of the row, which makes
    // the outcome fixed.
    SetRandSeed(testing::SeedForDraws({{100, c.roll}, {100, 0}}));
    EXPECT_EQ(Engine->EvalTechKnown({"13", c.word, "100"}), 0);
    EXPECT_EQ(Engine->EventStatus, c.status) << c.word << " rolled " << c.roll;
    // One draw only: the next draw is the seed's second one.
    TRandomGenerator expected;
    // A second generator replays the same seed and drops one draw. If the engine had drawn twice,
    // or not at all, the game's next Dice would be out of step with it. Next counts from 0 and
    // Dice from 1, hence the added 1.
    expected.Seed = testing::SeedForDraws({{100, c.roll}, {100, 0}});
    expected.Next(100);
    EXPECT_EQ(Dice(100), expected.Next(100) + 1);
  }
}

TEST_F(GameConditionsActorsTest, TechKnownCountsEveryFaultAndTestsNothingAfterOne) {
  // The last row breaks three rules at once and expects 3 errors with their lines in this order,
  // which shows that the checks go on after the first fault. The row with the rule off expects its
  // single line.
  const struct {
    bool rule;
    bool faction;
    TScriptParams params;
    int32_t errors;
    std::vector<std::string> lines;
  } cases[] = {
      {false, true, {"13", ">=", "0"}, 1, {"=> EvalTechKnown: Game rule not activated, command ignored"}},
      {true, true, {"13", ">="}, 1,
       {"=> EvalTechKnown: Syntax is: EvalTechKnown = <RI_UID>;<Operator>;<Value_or_Faction_tag>"}},
      {true, false, {"13", ">=", "0"}, 1, {"=> EvalTechKnown: No faction selected"}},
      {true, true, {"$RI", ">=", "0"}, 1,
       {"=> EvalTechKnown: Parameter 1 is not a number. Check if correct Alias used."}},
      {true, false, {"x"}, 3,
       {"=> EvalTechKnown: Syntax is: EvalTechKnown = <RI_UID>;<Operator>;<Value_or_Faction_tag>",
        "=> EvalTechKnown: No faction selected",
        "=> EvalTechKnown: Parameter 1 is not a number. Check if correct Alias used."}},
  };
  for (const auto& c : cases) {
    rulResearches = c.rule;
    EnterConditions(c.faction ? Ardenia : nullptr);
    EXPECT_EQ(Engine->EvalTechKnown(c.params), c.errors);
    EXPECT_EQ(Engine->EventStatus, 2) << "a malformed condition never stops the event";
    // A fatal check, because the loop below indexes the report by the expected lines and would
    // read past its end if it were shorter.
    ASSERT_EQ(Engine->Report.size(), c.lines.size());
    for (size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(Engine->Report[i], "Line 0:  " + c.lines[i]);
  }
}

// ---- Obsolete generations ----

TEST_F(GameConditionsActorsTest, ObsoleteGenerationsMatchAWholeEntryExactlyAndNotReversesThem) {
  // The two tags go into separate lists, so asking for "Musket" as a structure generation must
  // fail.
  Ardenia->AddObsoleteModelGen("Musket");
  Ardenia->AddObsoleteStrucGen("Palisade");
  using Handler = int32_t (TScriptEngine::*)(const TScriptParams&);
  // The tag is compared as written, so "musket" and "Musket " with a trailing blank do not match.
  // The second piece is treated more loosely: " NOT" and "not" both reverse the result. "musket"
  // with "NOT" therefore holds, as the tag is not found and the answer is turned round.
  const struct {
    Handler handler;
    TScriptParams params;
    uint8_t status;
  } cases[] = {
      {&TScriptEngine::IsObsoleteModelGen, {"Musket"}, 2},
      {&TScriptEngine::IsObsoleteModelGen, {"musket"}, 1},
      {&TScriptEngine::IsObsoleteModelGen, {"Musket "}, 1},
      {&TScriptEngine::IsObsoleteModelGen, {"Rifle"}, 1},
      {&TScriptEngine::IsObsoleteModelGen, {"Musket", "not"}, 1},
      {&TScriptEngine::IsObsoleteModelGen, {"Rifle", " NOT"}, 2},
      {&TScriptEngine::IsObsoleteModelGen, {"musket", "NOT"}, 2},
      {&TScriptEngine::IsObsoleteStrucGen, {"Palisade"}, 2},
      {&TScriptEngine::IsObsoleteStrucGen, {"Musket"}, 1},
      {&TScriptEngine::IsObsoleteStrucGen, {"Palisade", "NOT"}, 1},
  };
  for (const auto& c : cases) {
    EnterConditions(Ardenia);
    // One table drives both handlers through a pointer to member, which needs an object on its
    // left, so the engine pointer is turned into a reference first.
    EXPECT_EQ((testing::Deref(Engine).*c.handler)(c.params), 0);
    EXPECT_EQ(Engine->EventStatus, c.status) << c.params[0] << (c.params.size() > 1 ? c.params[1] : "");
  }
  EnterConditions(Ardenia);
  Engine->IsObsoleteModelGen({"Rifle", "NOT"});
  // The "True" is the result after the reversal: "Rifle" is not in the list, so the check for NOT
  // obsolete holds.
  EXPECT_EQ(LastLine(), Values({"IsObsoleteModelGen:", "Checking if this Model Generation Tag is NOT obsolete",
                                std::to_string(Ardenia->UID), Ardenia->GetFactionName(), "True"}));
  EnterConditions(Ardenia);
  Engine->IsObsoleteStrucGen({"Palisade"});
  EXPECT_EQ(LastLine(), Values({"IsObsoleteStrucGen:", "Checking if this Structure Generation Tag is obsolete",
                                std::to_string(Ardenia->UID), Ardenia->GetFactionName(), "True"}));
}

TEST_F(GameConditionsActorsTest, ObsoleteGenerationFaultsAreCountedAndTestNothing) {
  EnterConditions(nullptr);
  // Too many pieces and no faction are counted separately, giving 2, and the status stays at 2
  // because nothing is tested.
  EXPECT_EQ(Engine->IsObsoleteModelGen({"Musket", "NOT", "x"}), 2);
  EXPECT_EQ(Engine->Report, (std::vector<std::string>{
                                "Line 0:  => IsObsoleteModelGen, Syntax is IsObsoleteModelGen = GenerationTag [;NOT]",
                                "Line 0:  => IsObsoleteModelGen command, no faction selected"}));
  EXPECT_EQ(Engine->EventStatus, 2);
  EnterConditions(Ardenia);
  EXPECT_EQ(Engine->IsObsoleteStrucGen({"A", "B", "C"}), 1);
  EXPECT_EQ(Engine->EventStatus, 2);
  // No tag at all: nothing to test.
  EnterConditions(Ardenia);
  // Unlike too many pieces, an empty list is no error: it returns 0 and leaves no report line.
  EXPECT_EQ(Engine->IsObsoleteStrucGen({}), 0);
  EXPECT_EQ(Engine->EventStatus, 2);
  EXPECT_TRUE(Engine->Report.empty());
}

// ---- Game actors ----

TEST_F(GameConditionsActorsTest, ActorsAreEnabledByAPoolEntryAndTheUIDRangeEndsAt5000And9999) {
  Offer(*Ardenia, Option, 1, 10);
  // Entries at both ends, 5000 and 9999, prove that the range includes its limits, as the rows can
  // only hold if the UID is accepted and then found.
  Offer(*Ardenia, 5000, 1, 10);
  Offer(*Ardenia, 9999, 1, 10);
  Offer(*Ardenia, 5200, 2, 10, "Grain");
  // Errors and result are independent here. "4999" counts one error and is still tested, so
  // ActorEnabled fails and ActorDisabled holds. "5200" with "Wool" finds nothing, but a third
  // piece makes the handler skip the sub-type, and the entry under "Grain" then counts as found.
  const struct {
    TScriptParams params;
    int32_t errors;
    bool enabled;
  } cases[] = {
      {{"5100"}, 0, true},
      {{"5000"}, 0, true},
      {{"9999"}, 0, true},
      {{"5101"}, 0, false},
      {{"5200", "Grain"}, 0, true},
      {{"5200", "Wool"}, 0, false},
      // Out of range: reported and counted, then tested as no entry.
      {{"4999"}, 1, false},
      {{"10000"}, 1, false},
      {{"$Loan"}, 1, false},
      // Three pieces: a count error, and the sub-type is not read.
      {{"5200", "Wool", "x"}, 1, true},
  };
  for (const auto& c : cases) {
    EnterConditions(Ardenia);
    EXPECT_EQ(Engine->ActorEnabled(c.params), c.errors) << c.params[0];
    EXPECT_EQ(Engine->EventStatus, c.enabled ? 2 : 1) << "enabled " << c.params[0];
    EXPECT_EQ(LastLine(), Values({"ActorEnabled :", c.enabled ? "True" : "False"}));
    // The same row goes to ActorDisabled from a fresh state; the error count must be equal and the
    // status the opposite one.
    EnterConditions(Ardenia);
    EXPECT_EQ(Engine->ActorDisabled(c.params), c.errors) << c.params[0];
    EXPECT_EQ(Engine->EventStatus, c.enabled ? 1 : 2) << "disabled " << c.params[0];
    EXPECT_EQ(LastLine(), Values({"ActorDisabled :", c.enabled ? "False" : "True"}));
  }
  EnterConditions(Ardenia);
  Engine->ActorEnabled({"4999"});
  // The range error comes before the True or False line, so it is read from the front of the
  // report.
  EXPECT_EQ(Engine->Report.front(),
            "Line 0: " + Values({"=> ActorEnabled: Erroneous value for the Actor UID, the correct range is", "5000",
                                 "to", "9999", "and the parameter was:", "4999",
                                 "if you get a 0, then the alias can be incorrect."}));
}

TEST_F(GameConditionsActorsTest, ActorTestsNeedAFactionAndAFirstPiece) {
  EnterConditions(nullptr);
  EXPECT_EQ(Engine->ActorDisabled({"5100"}), 1);
  EXPECT_EQ(Engine->Report, (std::vector<std::string>{"Line 0:  => ActorDisabled: No faction selected"}));
  EXPECT_EQ(Engine->EventStatus, 2);
  EnterConditions(Ardenia);
  EXPECT_EQ(Engine->ActorEnabled({}), 1);
  EXPECT_EQ(Engine->Report,
            (std::vector<std::string>{"Line 0:  => Actor Enabled, syntax is: ActorEnabled = GameActorUID [;SubType]"}));
  EXPECT_EQ(Engine->EventStatus, 2);
  EnterConditions(nullptr);
  // With no faction the status stays at 2 although the UID is out of range too, and both faults
  // are counted. With a faction selected, an out-of-range UID is tested as no entry.
  EXPECT_EQ(Engine->ActorUnderUse({"4000"}), 2);
  EXPECT_EQ(Engine->EventStatus, 2);
}

TEST_F(GameConditionsActorsTest, AnActorIsUnderUseOnlyWhileARecordHasOneInUse) {
  TComplexActor ordered;
  ClearComplexActor(ordered);
  ordered.Ordered = 1;
  Ardenia->ChangeComplexActorBuilt(5300, ordered);
  // Copied from the ordered record, so InUse is the only difference between 5300 and 5301. An
  // order alone must not count as use.
  TComplexActor used = ordered;
  used.InUse = 1;
  Ardenia->ChangeComplexActorBuilt(5301, used);
  // A UID without a record, such as 5302, is simply not in use. "4999" is counted as an error and
  // then treated the same way, so it fails alone and holds with "NOT".
  const struct {
    TScriptParams params;
    int32_t errors;
    uint8_t status;
  } cases[] = {
      {{"5301"}, 0, 2},       {{"5300"}, 0, 1},         {{"5302"}, 0, 1},         {{"5301", "NOT"}, 0, 1},
      {{"5300", "not"}, 0, 2}, {{"4999", "NOT"}, 1, 2}, {{"4999"}, 1, 1},
  };
  for (const auto& c : cases) {
    EnterConditions(Ardenia);
    EXPECT_EQ(Engine->ActorUnderUse(c.params), c.errors);
    EXPECT_EQ(Engine->EventStatus, c.status) << c.params[0];
    EXPECT_EQ(LastLine(), Values({"ActorUnderUse :", c.status == 2 ? "True" : "False"}));
  }
}

// ---- Ordered options ----

TEST_F(GameConditionsActorsTest, ChangedOptionsAreAddedUpAndGoWhenNothingIsLeft) {
  // SetUp leaves the engine in a Conditions block. ChgOption is an action, so the flags are
  // switched by hand, and EventStatus starts at 0 to show at the end that the action does not
  // touch it.
  Engine->InConditions = false;
  Engine->InActions = true;
  Engine->EventStatus = 0;
  EXPECT_EQ(Engine->ChgOption({"5100", "A", "3"}), 0);
  EXPECT_EQ(Ordered(*Ardenia, Option, "A"), 3);
  EXPECT_EQ(LastLine(), Values({"ChangeOption", "ActorUID", "5100", "of subtype", "A", "Changed by", "3"}));
  EXPECT_EQ(Engine->ChgOption({"5100", "A", "2"}), 0);
  EXPECT_EQ(Ordered(*Ardenia, Option, "A"), 5);
  // The changes are added to the stored count: 3, then 3 + 2 = 5, then 5 - 5 = 0.
  EXPECT_EQ(Engine->ChgOption({"5100", "A", "-5"}), 0);
  TComplexActor gone;
  Ardenia->GetComplexActor(Option, "A", gone, "NULL");
  EXPECT_EQ(gone.Ordered, 0);
  // A lowering without a record makes none.
  EXPECT_EQ(Engine->ChgOption({"5100", "B", "-5"}), 0);
  EXPECT_EQ(Ordered(*Ardenia, Option, "B"), 0);
  EXPECT_EQ(Engine->ChgOption({"5100", "B", "0"}), 0);
  // Neither -5 nor 0 may leave an order behind for "B"; a stored -5 would swallow later orders.
  EXPECT_EQ(Ordered(*Ardenia, Option, "B"), 0);
  EXPECT_EQ(Engine->EventStatus, 0);
}

TEST_F(GameConditionsActorsTest, AFailedOptionChangeChangesNothing) {
  const struct {
    bool faction;
    TScriptParams params;
    int32_t errors;
    const char* first;
  } cases[] = {
      {true, {"5100", "A"}, 1,
       "=> ChangeOption, syntax is: ChangeOption / ChgOption = GameActorUID ; OptionUID ; ValueChange"},
      {false, {"5100", "A", "4"}, 1, "=> ChangeOption: No faction selected"},
      // An order under a UID no game actor has would stay in the faction's list for ever.
      {true, {"4999", "A", "4"}, 1, "=> ChangeOption: Erroneous value for the Actor UID, the correct range is"},
      {true, {"10000", "A", "4"}, 1, "=> ChangeOption: Erroneous value for the Actor UID, the correct range is"},
  };
  for (const auto& c : cases) {
    EnterConditions(c.faction ? Ardenia : nullptr);
    EXPECT_EQ(Engine->ChgOption(c.params), c.errors) << c.params[0];
    ASSERT_FALSE(Engine->Report.empty());
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. It is needed because the range message goes on after the expected words.
    EXPECT_EQ(Engine->Report.front().rfind(std::string("Line 0:  ") + c.first, 0), 0u) << Engine->Report.front();
    // Ardenia is read in the row without a selected faction too, and under all the UIDs used, so
    // an order stored in spite of the error would be seen.
    for (int32_t uid : {4999, 5100, 10000}) EXPECT_EQ(Ordered(*Ardenia, uid, "A"), 0) << uid;
  }
}

TEST_F(GameConditionsActorsTest, CheckOptionComparesTheOrderedCountAndWritesItsWords) {
  TComplexActor order;
  ClearComplexActor(order);
  order.Key1 = "A";
  order.Ordered = 3;
  Ardenia->ChangeComplexActorBuilt(Option, order);
  // The report uses the same words for ">" and ">=", and likewise for "<" and "<=", so only the
  // status tells them apart: with 3 ordered, ">= 3" holds and "> 3" fails. Option "B" has no
  // record and counts as 0, so "= 0" holds.
  const struct {
    TScriptParams params;
    uint8_t status;
    const char* words;
  } cases[] = {
      {{"5100", "A", "=", "3"}, 2, "equal to (request by player or AI)"},
      {{"5100", "A", "=", "4"}, 1, "equal to (request by player or AI)"},
      {{"5100", "A", ">=", "3"}, 2, "superior or equal to (request by player or AI)"},
      {{"5100", "A", ">=", "4"}, 1, "superior or equal to (request by player or AI)"},
      {{"5100", "A", ">", "3"}, 1, "superior or equal to (request by player or AI)"},
      {{"5100", "A", "<=", "3"}, 2, "inferior or equal to (request by player or AI)"},
      {{"5100", "A", "<", "3"}, 1, "inferior or equal to (request by player or AI)"},
      {{"5100", "B", "=", "0"}, 2, "equal to (request by player or AI)"},
  };
  for (const auto& c : cases) {
    EnterConditions(Ardenia);
    EXPECT_EQ(Engine->CheckOption(c.params), 0);
    EXPECT_EQ(Engine->EventStatus, c.status) << c.params[1] << c.params[2] << c.params[3];
    EXPECT_EQ(LastLine(), Values({"CheckOption evaluated:", c.params[1], "Checking if", c.params[3], c.words,
                                  c.params[1] == "A" ? "3" : "0", c.status == 2 ? "True" : "False"}));
  }
  // No DICE, and no line for an operator it does not know.
  EnterConditions(Ardenia);
  // The word that EvalTechKnown takes as a roll is an unknown operator here: no error, no line,
  // and the status is kept.
  EXPECT_EQ(Engine->CheckOption({"5100", "A", "DICE", "1"}), 0);
  EXPECT_EQ(Engine->EventStatus, 2);
  EXPECT_TRUE(Engine->Report.empty());
  EnterConditions(Ardenia);
  // An out-of-range UID is counted but not tested, so the status stays at 2, where ActorEnabled
  // would set 1.
  EXPECT_EQ(Engine->CheckOption({"4999", "A", "=", "3"}), 1);
  EXPECT_EQ(Engine->EventStatus, 2);
}

TEST_F(GameConditionsActorsTest, AnOptionOrderedAsNullIsTheOptionWithoutName) {
  // The faction keeps one key for "NULL" and for no name at all (its saved records cannot tell them apart), so a
  // script that orders "NULL" finds its order again under "NULL".
  Engine->ChgOption({"5100", "NULL", "1"});
  EnterConditions(Ardenia);
  // The order was made through ChgOption and is looked up through CheckOption, so both must map
  // "NULL" to the same key.
  EXPECT_EQ(Engine->CheckOption({"5100", "NULL", "=", "1"}), 0);
  EXPECT_EQ(Engine->EventStatus, 2);
}

TEST_F(GameConditionsActorsTest, CanPayOptionScalesTheCostByTheCoefficient) {
  Offer(*Ardenia, Option, 1, 100);
  // The third piece is a percentage of the pool cost of 100 and is 100 when left out. With 50 the
  // cost is 50, so money of 50 pays and 49 does not: having exactly the cost is enough. "NULL"
  // fills the sub-type place so that the coefficient can follow it.
  const struct {
    int32_t money;
    TScriptParams params;
    bool payable;
    const char* cost;
    const char* coeff;
  } cases[] = {
      {100, {"5100"}, true, "100", "100"},
      {99, {"5100"}, false, "100", "100"},
      {99, {"5100", "NULL"}, false, "100", "100"},
      {50, {"5100", "NULL", "50"}, true, "50", "50"},
      {49, {"5100", "NULL", "50"}, false, "50", "50"},
      {200, {"5100", "NULL", "200"}, true, "200", "200"},
      {199, {"5100", "NULL", "200"}, false, "200", "200"},
  };
  for (const auto& c : cases) {
    Ardenia->SetMoney(c.money);
    EnterConditions(Ardenia);
    EXPECT_EQ(Engine->CanPayOption(c.params), 0);
    EXPECT_EQ(Engine->EventStatus, c.payable ? 2 : 1) << c.money << " for " << c.cost;
    // The line is checked by its head, its cost and its tail, which leaves the list of faction
    // assets between them free to vary.
    const std::string line = LastLine();
    EXPECT_EQ(line.rfind(Values({"CanPayOption: ", "Loan",
                                 c.payable ? "can be paid by faction" : "can't be paid by faction",
                                 std::to_string(Ardenia->UID), Ardenia->GetFactionName(), "Faction assets are:"}),
                         0),
              0u)
        << line;
    // The blank after the number keeps a cost of 50 from matching a longer number such as 500.
    EXPECT_NE(line.find("Option costs are: " + std::string(c.cost) + " "), std::string::npos) << line;
    EXPECT_EQ(line.substr(line.size() - std::string(" Pay Coeff ").size() - std::string(c.coeff).size()),
              std::string(" Pay Coeff ") + c.coeff);
  }
}

TEST_F(GameConditionsActorsTest, CanPayOptionWarnsOfAZeroCostAndTestsNothing) {
  Offer(*Ardenia, 5400, 1, 0);
  // 5400 has an entry that costs nothing and 5401 has none; both give the same warning without an
  // error. The out-of-range UID and the surplus piece count one error each and end in that warning
  // too.
  const struct {
    TScriptParams params;
    int32_t errors;
  } cases[] = {{{"5400"}, 0}, {{"5401"}, 0}, {{"4999"}, 1}, {{"5100", "NULL", "50", "x"}, 1}};
  for (const auto& c : cases) {
    EnterConditions(Ardenia);
    Ardenia->SetMoney(0);
    EXPECT_EQ(Engine->CanPayOption(c.params), c.errors) << c.params[0];
    // Even with no money the status stays at 2, so an option without a cost neither passes nor
    // fails a payment test.
    EXPECT_EQ(Engine->EventStatus, 2);
    EXPECT_EQ(LastLine(), " [WARNING] CanPayOption: Actor Pool not found or is a zero cost actor, so suspicious.");
  }
}

// ---- Replacements ----

TEST_F(GameConditionsActorsTest, ReplacementsCompareTheCountOfAFamilyInANamedPool) {
  // Stores 7 replacements of family 3 in the pool named "ARD"; the rows that expect another pool,
  // family or spelling must read 0.
  Ardenia->SetRemplNumber("ARD", 3, 7, true);
  // The pool name is matched with its case, so "ard" finds 0. In the DICE row a roll of 1..7, as
  // EvalTechKnown makes it, could not exceed the count of 7, so the row needs no chosen seed.
  const struct {
    TScriptParams params;
    uint8_t status;
    const char* current;
  } cases[] = {
      {{"ARD", "3", ">=", "7"}, 2, "7"}, {{"ARD", "3", ">=", "8"}, 1, "7"}, {{"ARD", "3", ">", "6"}, 2, "7"},
      {{"ARD", "3", "<", "7"}, 1, "7"},  {{"ARD", "3", "=", "7"}, 2, "7"},  {{"ard", "3", "=", "0"}, 2, "0"},
      {{"ARD", "4", "=", "0"}, 2, "0"},  {{"VOL", "3", ">", "0"}, 1, "0"},  {{"ARD", "3", "DICE", "7"}, 2, "7"},
  };
  for (const auto& c : cases) {
    EnterConditions(Ardenia);
    EXPECT_EQ(Engine->EvalReplacement(c.params), 0);
    EXPECT_EQ(Engine->EventStatus, c.status) << c.params[0] << c.params[1] << c.params[2] << c.params[3];
    EXPECT_NE(LastLine().find(Values({"Current Number", c.current, "against", c.params[3], " - Operator:",
                                      c.params[2], "Result:", c.status == 2 ? "True" : "False"})),
              std::string::npos)
        << LastLine();
  }
  EnterConditions(nullptr);
  // A missing fourth piece and no faction are two separate errors, and the condition keeps its
  // state.
  EXPECT_EQ(Engine->EvalReplacement({"ARD", "3", ">="}), 2);
  EXPECT_EQ(Engine->EventStatus, 2);
}

}  // namespace
}  // namespace tolk
