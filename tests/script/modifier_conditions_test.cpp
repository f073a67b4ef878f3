// Tests of the script conditions and actions on faction modifier groups, attributes, attribute overrides and war
// state, on the demo scenario.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "diplomacy/diplomacy_defs.h"
#include "diplomacy/game_diplomacy.h"
#include "factions/attribute_values.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "script/event_script_fixture.h"
#include "script/script_engine.h"
#include "settings/settings.h"
#include "script_world_fixture.h"
#include "support/test_services.h"

namespace tolk::testing {
namespace {

// Checks script conditions by the mark they leave in Engine->EventStatus, where 2 means the
// condition holds and 1 that it failed, and script actions by the faction's modifier groups and
// overrides. The return value is separate from that mark: it counts faults in the line, and a
// condition that is simply false still returns 0. SetUp runs the base set-up first and then puts
// the mark at 2, and tests put it back between cases because a failed condition leaves 1 behind.
// The last test runs whole events through Parse, where a failed condition keeps the actions of its
// event from running.
class ModifierConditionsTest : public ScriptWorldTest {
 protected:
  void SetUp() override {
    ScriptWorldTest::SetUp();
    Engine->EventStatus = 2;
  }
};

// The word negates only when it is exactly "NOT". With group 5 absent, "NOT" turns the result into
// true and status 2, while "not" leaves it false and status 1.
TEST_F(ModifierConditionsTest, ModifierExistsReadsNotOnlyAsWritten) {
  Ard->RemFacModGroup(5, true);
  // The notWord text is what the report must repeat; it is empty when the second piece was not
  // taken as a negation.
  struct Case {
    TScriptParams params;
    bool active;
    uint8_t status;
    std::string notWord;
  };
  // "not" in lower case and " NOT" after a blank are plain tests.
  const std::vector<Case> cases{
      {{"5"}, false, 1, ""},         {{"5"}, true, 2, ""},           {{"5", "not"}, false, 1, ""},
      {{"5", " NOT"}, false, 1, ""}, {{"5", "NOT"}, false, 2, "NOT"}, {{"5", "NOT"}, true, 1, "NOT"},
  };
  for (const Case& c : cases) {
    if (c.active)
      Ard->AddFacModGroup(5, true);
    else
      Ard->RemFacModGroup(5, true);
    // Reset for each case, so that a 1 from the case before cannot pass for this one's result.
    Engine->EventStatus = 2;
    EXPECT_EQ(Engine->FacModifierExists(c.params), 0);
    EXPECT_EQ(Engine->EventStatus, c.status) << c.params.size() << c.active;
    EXPECT_EQ(Last(), ReportText(0, {"FacModifierExists:", "Checking", "5", "Police state", c.notWord,
                                     "existing for faction", Ard->GetFactionName(), ": result is ",
                                     c.status == 2 ? "True" : "False"}));
  }
}

// Faults add up: an unknown modifier is one, a third piece another and a missing faction a third.
// With no pieces at all there is no modifier to look up, so the call without a faction returns 2
// instead of 3.
TEST_F(ModifierConditionsTest, ModifierExistsErrorsLeaveTheConditionAlone) {
  EXPECT_EQ(Engine->FacModifierExists({"0"}), 1);
  EXPECT_EQ(Last(), ReportText(0, {"=> FacModifierExists: Param0 is not a known Faction Modifier (check if the alias "
                                   "is valid):",
                                   "0"}));
  EXPECT_EQ(Engine->FacModifierExists({"x", "NOT", "3"}), 2);
  Engine->SelFaction = nullptr;
  EXPECT_EQ(Engine->FacModifierExists({"0", "NOT", "3"}), 3);
  EXPECT_EQ(Engine->FacModifierExists({}), 2);
  // None of the four faulty calls touched the mark, so a badly written line does not fail the
  // event by itself.
  EXPECT_EQ(Engine->EventStatus, 2);
}

// The pieces after the attribute type are alternatives, and one match is enough for the condition
// to hold.
TEST_F(ModifierConditionsTest, AttributeTestMatchesAnyValueAndNotOnlyAsTheLastPiece) {
  const int32_t type = 3;
  const int32_t current = Ard->Attributes->GetAttribute(type);
  struct Case {
    TScriptParams params;
    uint8_t status;
  };
  const std::string cur = std::to_string(current);
  // One more than the current value is sure to differ from it, so this piece cannot match whatever
  // the demo data holds.
  const std::string other = std::to_string(current + 1);
  // Unlike the modifier condition, this one also negates on "not" in lower case: a matching value
  // followed by it gives 1. " NOT" with a blank is no negation but just another value that does
  // not match, so the value before it decides.
  const std::vector<Case> cases{
      {{"3", other, cur}, 2},       {{"3", other}, 1},         {{"3", cur, "not"}, 1},
      {{"3", other, "NOT"}, 2},     {{"3", other, " NOT"}, 1}, {{"3", cur, " NOT"}, 2},
  };
  for (const Case& c : cases) {
    Engine->EventStatus = 2;
    EXPECT_EQ(Engine->EvalFacAttribute(c.params), 0);
    EXPECT_EQ(Engine->EventStatus, c.status) << c.params[1] << "/" << c.params.back();
  }
  Engine->EventStatus = 2;
  EXPECT_EQ(Engine->EvalFacAttribute({"3"}), 1);
  EXPECT_EQ(Engine->EventStatus, 1);  // no value: the test fails, the syntax error does not stop it
  Engine->SelFaction = nullptr;
  Engine->EventStatus = 2;
  // The missing value and the missing faction are both counted, and without a faction the mark
  // stays at 2.
  EXPECT_EQ(Engine->EvalFacAttribute({"3"}), 2);
  EXPECT_EQ(Engine->EventStatus, 2);
}

// CMN is not looked up as an opponent here: the peace condition reads it as everybody and the war
// condition as someone.
TEST_F(ModifierConditionsTest, PeaceWithEverybodyHoldsForAFactionAtWarWithNobody) {
  TFaction* peaceful = nullptr;
  // The loop has no early exit, so it ends with the last faction that is at war with nobody.
  for (int32_t i = 0; i < Game.Factions->Count(); ++i)
    if (!Game.Factions->GetFaction(i)->IsAtWar()) peaceful = Game.Factions->GetFaction(i);
  ASSERT_NE(peaceful, nullptr);
  Engine->SelFaction = peaceful;
  EXPECT_EQ(Engine->EvalIsAtPeaceWith({"CMN"}), 0);
  EXPECT_EQ(Engine->EventStatus, 2);
  EXPECT_EQ(Last(), ReportText(0, {"EvalIsAtPeaceWith:", peaceful->GetFactionName(), "is at peace with everybody?",
                                   "Result:", "True"}));
  // The mark is still 2 from the peace condition, so the 1 checked next comes from this call.
  EXPECT_EQ(Engine->EvalIsAtWarWith({"CMN"}), 0);
  EXPECT_EQ(Engine->EventStatus, 1);
  EXPECT_EQ(Last(), ReportText(0, {"EvalIsAtWarWith:", peaceful->GetFactionName(), "is at war with someone?",
                                   "Result:", "False"}));
}

// "vol" differs from the real tag in case, "VO" is one letter short, and "XYZ" has the shape of a
// tag but belongs to no faction. All three give the same error and leave the mark alone.
TEST_F(ModifierConditionsTest, OnlyWordsThatLookLikeTagsAreLookedUp) {
  for (const std::string& word : {std::string("vol"), std::string("VO"), std::string("XYZ")}) {
    Engine->EventStatus = 2;
    EXPECT_EQ(Engine->EvalIsAtWarWith({word}), 1) << word;
    EXPECT_EQ(Last(), ReportText(0, {"=> EvalIsAtWarWith: Faction does not exist", word}));
    EXPECT_EQ(Engine->EventStatus, 2);
  }
  // The expected result comes from the game's own state, so the test holds whether or not the two
  // factions start at war.
  const bool atWar = Ard->IsAtWarWith(Vol);
  // The blank after the tag does not prevent the faction from being found.
  EXPECT_EQ(Engine->EvalIsAtWarWith({"VOL "}), 0);
  EXPECT_EQ(Engine->EventStatus, atWar ? 2 : 1);
  EXPECT_EQ(Last(), ReportText(0, {"EvalIsAtWarWith:", Ard->GetFactionName(), "is at war with", Vol->GetFactionName(),
                                   "Result:", atWar ? "True" : "False"}));
  EXPECT_EQ(Engine->EvalIsAtPeaceWith({"VOL", "MAR"}), 1);
  EXPECT_EQ(Last(), ReportText(0, {"=> EvalIsAtPeaceWith command, syntax is: EvalIsAtPeaceWith = <Faction_tag>"}));
}

// Adding a group that is already active does not count it twice, so "2", "4", "2" raises the count
// by two.
TEST_F(ModifierConditionsTest, ModifierGroupsAreSwitchedAndCounted) {
  // Both groups are removed first; if one were active already, the count would rise by less than
  // two.
  Ard->RemFacModGroup(2, true);
  Ard->RemFacModGroup(4, true);
  const int32_t base = Ard->GetFacModGroups().Count();
  EXPECT_EQ(Engine->AddFacModifiers({"2", "4", "2"}), 0);
  EXPECT_EQ(Ard->GetFacModGroups().Count(), base + 2);
  EXPECT_EQ(Last(), ReportText(0, {"AddFacModifiers, list for Faction", Ard->GetFactionName(),
                                   std::to_string(base + 2), "modifier(s)"}));
  EXPECT_EQ(Engine->RemFacModifiers({"4"}), 0);
  EXPECT_EQ(Ard->GetFacModGroups().IndexOf(4), -1);
  // An empty list is no error: it changes nothing and reports the count, now base + 1 after the
  // removal of 4.
  EXPECT_EQ(Engine->AddFacModifiers({}), 0);
  EXPECT_EQ(Last(), ReportText(0, {"AddFacModifiers, list for Faction", Ard->GetFactionName(),
                                   std::to_string(base + 1), "modifier(s)"}));
  Engine->SelFaction = nullptr;
  EXPECT_EQ(Engine->RemFacModifiers({"2"}), 1);
  EXPECT_EQ(Last(), ReportText(0, {"=> RemFacModifiers command, no faction selected"}));
}

// The second piece is dropped without an error, so 13 stays inactive although the line returns 0.
TEST_F(ModifierConditionsTest, AnOverrideLineActivatesItsFirstPieceOnly) {
  EXPECT_EQ(Engine->SetFAOverride({"12", " 13"}), 0);
  // IndexOf gives -1 for a missing entry, so any index from 0 up means the override is active.
  EXPECT_GE(Ard->FAOverrides.IndexOf(12), 0);
  EXPECT_EQ(Ard->FAOverrides.IndexOf(13), -1);
  EXPECT_EQ(Engine->SetFAOverride({"Martial"}), 1);
  EXPECT_EQ(Last(), ReportText(0, {"=> SetFAOverride: FAOID is no integer (check alias). FAOID entered:", "Martial"}));
  EXPECT_EQ(Engine->RemFAOverride({"12"}), 0);
  EXPECT_EQ(Ard->FAOverrides.IndexOf(12), -1);
  EXPECT_EQ(Engine->RemFAOverride({}), 1);
  EXPECT_EQ(Last(), ReportText(0, {"=> RemFAOverride: Wrong number of parameters. Syntax: RemFAOverride = <FAOID>"}));
}

// Of the two events, the first asks for peace and must be skipped, and the second asks for war and
// for group 4 to be absent and must run.
TEST_F(ModifierConditionsTest, AFailedWarConditionSkipsTheEventsActions) {
  rulDiplomacyMode = 2;
  rulSimpleLoyalty = false;
  // The definitions are shared by the whole program, so they are loaded only when the list is
  // still empty.
  if (GameDiplomacyDefs().Count() == 0) {
    auto defs = std::make_unique<TDiplomacyDefList>();
    defs->LoadFromFile(std::string(TOLK_DEMO_MOD_DIR) + "/GameData/Diplomacy");
    SetGameDiplomacyDefs(std::move(defs));
  }
  Engine->SelFaction = Vol;
  EXPECT_EQ(Engine->AddDiploItem({"ARD", "1"}), 0);
  // Both events depend on this war, so the test ends here if the diplomacy line did not bring it
  // about.
  ASSERT_TRUE(Ard->IsAtWarWith(Vol));
  // With groups 3 and 4 removed beforehand, finding one of them after the parse means that an
  // event added it.
  Ard->RemFacModGroup(3, true);
  Ard->RemFacModGroup(4, true);
  Engine->ScriptLines = {
      "SelectFaction = ARD",
      "StartEvent = Truce|1|0|NULL|NULL|NULL|NULL",
      "Conditions",
      "EvalIsAtPeaceWith = VOL",
      "Actions",
      "AddFacModifiers = 3",
      "EndEvent",
      "StartEvent = Mobilisation|1|0|NULL|NULL|NULL|NULL",
      "Conditions",
      "EvalIsAtWarWith = VOL",
      "FacModifierExists = 4;NOT",
      "Actions",
      "AddFacModifiers = 4",
      "EndEvent",
  };
  EXPECT_EQ(Engine->Parse(ScriptReportBase), 0);
  EXPECT_EQ(Ard->GetFacModGroups().IndexOf(3), -1);
  EXPECT_GE(Ard->GetFacModGroups().IndexOf(4), 0);
  // Parsing writes many lines, so the whole report is searched instead of only its last entry.
  const auto has = [this](const std::string& line) {
    for (const std::string& reported : Engine->Report)
      if (reported == line) return true;
    return false;
  };
  // The 3 is the position of the condition in ScriptLines counted from 0, and the 9 below is that
  // of the war condition.
  EXPECT_TRUE(has(ReportText(3, {"EvalIsAtPeaceWith:", Ard->GetFactionName(), "is at peace with",
                                 Vol->GetFactionName(), "Result:", "False"})));
  EXPECT_TRUE(has(ReportText(9, {"EvalIsAtWarWith:", Ard->GetFactionName(), "is at war with", Vol->GetFactionName(),
                                 "Result:", "True"})));
}

}  // namespace
}  // namespace tolk::testing
