// The creation keywords and the setters of the pending creation record, Apply's own checks, and the UIDs that
// bind names reserve for the objects built, on the demo game.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/uids.h"
#include "creation_fixture.h"
#include "event_script_fixture.h"
#include "forces/force_index.h"
#include "script/script_engine.h"

namespace tolk::testing {
namespace {

using CreationKeywordsTest = CreationTest;
using Setter = int32_t (TScriptEngine::*)(const TScriptParams&);

// One loop drives the setters through pointers to members: each row names the handler, its pieces,
// the field it fills and the value expected there. A wrong number of pieces leaves the field at
// its default and adds one line with the number received. Text that is no number, such as abc for
// the cohesion, is stored as 0 without an error. An unknown kind is an error but still changes the
// field: Sky gives -1, and 3 is stored as it is.
TEST_F(CreationKeywordsTest, SettersFillTheRecordAndRefuseAWrongPieceCount) {
  const struct {
    Setter setter;
    TScriptParams params;
    int32_t TScriptEngine::*field;
    int32_t expected;
    std::vector<std::string> line;  // the error line, empty when none
  } cases[] = {
      {&TScriptEngine::SetHealth, {"40"}, &TScriptEngine::PendingHealth, 40, {}},
      {&TScriptEngine::SetHealth, {"40", "50"}, &TScriptEngine::PendingHealth, 100,
       {"=> SetHealth command, erroneous number of params", "2"}},
      {&TScriptEngine::SetCohesion, {"abc"}, &TScriptEngine::PendingCohesion, 0, {}},
      {&TScriptEngine::SetCohesion, {}, &TScriptEngine::PendingCohesion, 100,
       {"=> SetCohesion command, erroneous number of params", "0"}},
      {&TScriptEngine::SetLevel, {"0"}, &TScriptEngine::PendingLevel, 0, {}},
      {&TScriptEngine::SetLevel, {"1", "2", "3"}, &TScriptEngine::PendingLevel, 1,
       {"=> SetLevel command, erroneous number of params", "3"}},
      {&TScriptEngine::LoyaltyEth, {"75"}, &TScriptEngine::PendingEthLoyalty, 75, {}},
      {&TScriptEngine::LoyaltyEth, {}, &TScriptEngine::PendingEthLoyalty, 100,
       {"=> SetLoyaltyEth command, erroneous number of params", "0"}},
      {&TScriptEngine::SetCommit, {"3"}, &TScriptEngine::PendingCommit, 3, {}},
      {&TScriptEngine::SetCommit, {"1", "2"}, &TScriptEngine::PendingCommit, 0,
       {"=> SetSpecialCommit command, erroneous number of params", "2"}},
      {&TScriptEngine::Posture, {"2"}, &TScriptEngine::PendingPosture, 2, {}},
      {&TScriptEngine::Posture, {}, &TScriptEngine::PendingPosture, 0,
       {"=> Posture command, erroneous number of params", "0", "you need to enter posture as an integer (or alias)"}},
      {&TScriptEngine::SetKind, {"Nav"}, &TScriptEngine::PendingUnitKind, 2, {}},
      {&TScriptEngine::SetKind, {"land"}, &TScriptEngine::PendingUnitKind, 0, {}},
      {&TScriptEngine::SetKind, {"Sky"}, &TScriptEngine::PendingUnitKind, -1,
       {"=> SetKind command, failed to recognize this kind: ", "Sky"}},
      {&TScriptEngine::SetKind, {"3"}, &TScriptEngine::PendingUnitKind, 3,
       {"=> SetKind command, failed to recognize this kind: ", "3"}},
      {&TScriptEngine::SetKind, {"0", "2"}, &TScriptEngine::PendingUnitKind, 0,
       {"=> SetKind command, erroneous number of params", "2"}},
      {&TScriptEngine::SetType, {"12"}, &TScriptEngine::PendingType, 12, {}},
      {&TScriptEngine::SetType, {"1", "2"}, &TScriptEngine::PendingType, -1,
       {"=> SetType command, erroneous number of params", "2"}},
  };
  for (const auto& c : cases) {
    // Every row starts from the defaults, which is what a refused call is expected to leave
    // behind: 100 for the health, 1 for the level, -1 for the type.
    engine_->ResetPendingObject(true);
    // Set by hand as well: the row that stores 3 comes just before the one that expects 0 after a
    // refused call.
    engine_->PendingCommit = 0;
    engine_->Report.clear();
    // The parentheses around the member access are needed, because a call binds more tightly than
    // the .* operator.
    const int32_t errors = (Deref(engine_).*c.setter)(c.params);
    EXPECT_EQ(errors, c.line.empty() ? 0 : 1) << c.expected;
    EXPECT_EQ(Deref(engine_).*c.field, c.expected);
    if (c.line.empty())
      EXPECT_TRUE(engine_->Report.empty());
    else
      EXPECT_EQ(Last(), ReportText(0, c.line));
  }
}

TEST_F(CreationKeywordsTest, TextSettersKeepTheirPieceAsWritten) {
  // The spaces around the name must survive, so the setter may not trim its piece.
  EXPECT_EQ(engine_->SetName({" Old Guard "}), 0);
  EXPECT_EQ(engine_->PendingName, " Old Guard ");
  EXPECT_EQ(engine_->FlavorName({"Les Bleus"}), 0);
  EXPECT_EQ(engine_->PendingFlavorName, "Les Bleus");
  EXPECT_EQ(engine_->GMEParam({"Army of the North"}), 0);
  EXPECT_EQ(engine_->PendingGMEParams, "Army of the North");
  EXPECT_EQ(engine_->SetName({"A", "B"}), 1);
  EXPECT_EQ(Last(), ReportText(0, {"=> SetName command, erroneous number of params", "2"}));
  // A refused call leaves the earlier text in place instead of emptying it.
  EXPECT_EQ(engine_->PendingName, " Old Guard ");
  EXPECT_EQ(engine_->FlavorName({}), 1);
  EXPECT_EQ(Last(), ReportText(0, {"=> SetFlavorName command, erroneous number of params", "0"}));
  EXPECT_EQ(engine_->GMEParam({}), 1);
  EXPECT_EQ(Last(), ReportText(0, {"=> SetGMEParams command, erroneous number of params", "0"}));
  EXPECT_EQ(engine_->SUFlavorName({"Alpha", "Bravo"}), 0);
  // The names are kept as one text, each followed by a bar, the last one too.
  EXPECT_EQ(engine_->PendingSubUnitNames, "Alpha|Bravo|");
  // Unlike the other text setters, this one accepts no pieces at all: it clears the list and is no
  // error.
  EXPECT_EQ(engine_->SUFlavorName({}), 0);
  EXPECT_EQ(engine_->PendingSubUnitNames, "");
}

TEST_F(CreationKeywordsTest, CreateSubUnitReadsItsCount) {
  // Text that is no number counts as 1, and a negative number passes unchecked. With no piece the
  // count is not touched, which the 7 set before each call makes visible.
  const struct {
    TScriptParams params;
    int32_t expected;
  } cases[] = {{{"many"}, 1}, {{"3"}, 3}, {{"-1"}, -1}, {{}, 7}};
  for (const auto& c : cases) {
    engine_->PendingKind.clear();
    engine_->PendingCount = 7;
    EXPECT_EQ(engine_->CreateSubUnit(c.params), 0);
    EXPECT_EQ(engine_->PendingKind, "{SubUnit}");
    EXPECT_EQ(engine_->PendingCount, c.expected);
    // The piece of this keyword is a count and not a bind name, so nothing may be queued for a
    // UID.
    EXPECT_TRUE(engine_->PendingBinds.empty());
  }
}

TEST_F(CreationKeywordsTest, ASecondCreationKeywordReportsAndDropsTheFirstBlock) {
  EXPECT_EQ(engine_->CreateUnit({"Reinforcement"}), 0);
  EXPECT_TRUE(engine_->Report.empty());
  // Opening a second block returns 0 although it writes a report line, so the switch does not
  // raise a script's error count.
  EXPECT_EQ(engine_->CreateGroup({}), 0);
  EXPECT_EQ(Last(), ReportText(0, {"=> CreateObject, was working on a", "{Unit}", "switching to another object"}));
  EXPECT_EQ(engine_->PendingKind, "{Group}");
  // Only the block is dropped. Its bind name stays queued, and the UID was reserved as soon as the
  // keyword ran, before any Apply.
  EXPECT_EQ(engine_->PendingBinds, std::vector<std::string>{"Reinforcement"});
  EXPECT_GE(engine_->BindFirstValue("Reinforcement"), FirstGameUID);
}

TEST_F(CreationKeywordsTest, SetTypeFindsAStructureByNameOnlyForAStructureBlock) {
  engine_->CreateStruc({});
  // The structure's name is matched without regard to case, and the record gets the definition's
  // number, 1.
  EXPECT_EQ(engine_->SetType({"fORT"}), 0);
  EXPECT_EQ(engine_->PendingType, FortDef);
  EXPECT_EQ(engine_->SetType({"Castle"}), 1);
  EXPECT_EQ(Last(), ReportText(0, {"=> SetType command, unable to convert the string", "Castle",
                                   "into a valid structure identifier"}));
  // A name that is not found leaves the type at the last valid one.
  EXPECT_EQ(engine_->PendingType, FortDef);
  // The same word now fails because the open block is a unit, whose type must be a number. The
  // report is emptied next, since switching blocks writes a line of its own.
  engine_->CreateUnit({});
  engine_->Report.clear();
  EXPECT_EQ(engine_->SetType({"Fort"}), 1);
  EXPECT_EQ(Last(), ReportText(0, {"=> SetType command", "Unknown identifier (check if Alias is OK):", "Fort",
                                   "This kind of object", "{Unit}", "must have his identifier specified as a numeric"}));
}

TEST_F(CreationKeywordsTest, ApplyWithoutABlockIsAnErrorAndAPopBlockBuildsNothing) {
  Select(Ard, OpenLandRegion);
  // A faction and a region are selected, so the missing block is the only thing left to complain
  // about.
  EXPECT_EQ(engine_->Apply({}), 1);
  EXPECT_EQ(Last(), ReportText(0, {"=> Apply command, but nothing to do"}));
  const int32_t stacks = TForceIndex::GroupCount();
  engine_->Report.clear();
  // This keyword does open a block, so the next Apply has something to close: it returns 0 and
  // empties the kind, but no stack appears and nothing is reported.
  EXPECT_EQ(engine_->CreatePop({}), 0);
  EXPECT_EQ(engine_->Apply({}), 0);
  EXPECT_TRUE(engine_->Report.empty());
  EXPECT_EQ(TForceIndex::GroupCount(), stacks);
  EXPECT_EQ(engine_->PendingKind, "");
}

TEST_F(CreationKeywordsTest, ApplyEmptiesTheKindAndTheNamesAndKeepsTheRest) {
  // Fills every text of the record and one number, to tell apart what Apply empties from what it
  // hands on to the next block.
  Select(Ard, OpenLandRegion);
  engine_->CreateGroup({});
  engine_->SetName({"Flying Column"});
  engine_->FlavorName({"Bleus"});
  engine_->SUFlavorName({"Alpha"});
  engine_->SetHealth({"60"});
  EXPECT_EQ(engine_->Apply({}), 0);
  EXPECT_EQ(engine_->SelGroup->GetName(), "Flying Column");
  EXPECT_EQ(engine_->PendingKind, "");
  EXPECT_EQ(engine_->PendingName, "");
  EXPECT_EQ(engine_->PendingFlavorName, "");
  EXPECT_EQ(engine_->PendingSubUnitNames, "");
  // The health stays, so a script can set it once for several blocks. The posture was 0 for this
  // stack and is raised to 1 for the next one, and the level drops to 0, not to its reset value of
  // 1.
  EXPECT_EQ(engine_->PendingHealth, 60);
  EXPECT_EQ(engine_->PendingPosture, 1);
  EXPECT_EQ(engine_->PendingLevel, 0);
}

// The object a block builds takes the UID its own bind name reserved, even when a dropped block left its name
// queued before it.
TEST_F(CreationKeywordsTest, TheBlockBuildsItsObjectUnderTheUIDItsBindNameReserved) {
  Select(Ard, OpenLandRegion);
  // Leaves its name at the front of the queue. If Apply simply took the first name, the stack
  // below would get the UID reserved for this unit.
  engine_->CreateUnit({"Dropped"});
  engine_->CreateGroup({"Column"});
  // Read before Apply, because the point is that the UID is fixed by the keyword and the built
  // stack must match it.
  const int32_t reserved = engine_->BindFirstValue("Column");
  EXPECT_EQ(engine_->Apply({}), 0);
  ASSERT_NE(engine_->SelGroup, nullptr);
  EXPECT_EQ(engine_->SelGroup->UID, reserved);
  // Apply removes only the name it used; the other one stays queued.
  EXPECT_EQ(engine_->PendingBinds, std::vector<std::string>{"Dropped"});
  ExpectListsAndIndexAgree();
}

// Bind lists outlive the runs of a script: a bind name made again in a later run names the new object.
TEST_F(CreationKeywordsTest, ABindNameMadeAgainInALaterRunNamesTheNewObject) {
  // The same lines are run twice, so the second run meets a bind list that already holds the first
  // stack's UID.
  const std::vector<std::string> block = {"SelectFaction = ARD", "SelectRegion = 2", "CreateGroup = Relief",
                                          "Apply", "SetType = 4", "CreateUnit", "Apply"};
  EXPECT_EQ(RunActions(block), 0);
  const int32_t first = engine_->BindFirstValue("Relief");
  TGroup* firstGroup = TForceIndex::FindGroup(first);
  ASSERT_NE(firstGroup, nullptr);
  EXPECT_EQ(RunActions(block), 0);
  const int32_t second = engine_->BindFirstValue("Relief");
  // The name must get a fresh UID: using the old one again would put two stacks under one UID.
  EXPECT_NE(second, first);
  TGroup* secondGroup = TForceIndex::FindGroup(second);
  ASSERT_NE(secondGroup, nullptr);
  EXPECT_NE(secondGroup, firstGroup);
  // The first stack is untouched and still found under its own UID; only the name has moved on.
  EXPECT_EQ(TForceIndex::FindGroup(first), firstGroup);
  // The script's own lookup has to agree with the bind list, so the name is also resolved through
  // SelectGroup.
  EXPECT_EQ(RunActions({"SelectFaction = ARD", "SelectGroup = Relief"}), 0);
  EXPECT_EQ(engine_->SelGroup, secondGroup);
  ExpectListsAndIndexAgree();
}

// A bind list the script emptied names no UID: the object takes a new one rather than none.
TEST_F(CreationKeywordsTest, AnEmptiedBindListGivesANewUID) {
  Select(Ard, OpenLandRegion);
  engine_->CreateGroup({"Ghost"});
  // Only the values are cleared and the list stays, so the name is still known and still queued
  // when Apply looks for its UID.
  for (auto& list : engine_->BindLists)
    if (list->Name == "Ghost") list->Values.clear();
  EXPECT_EQ(engine_->Apply({}), 0);
  ASSERT_NE(engine_->SelGroup, nullptr);
  // The UID has to come from the range for objects made in the game.
  EXPECT_GE(engine_->SelGroup->UID, FirstGameUID);
  // The index must find the stack under that UID, or later commands could not reach it.
  EXPECT_EQ(TForceIndex::FindGroup(engine_->SelGroup->UID), engine_->SelGroup);
}

}  // namespace
}  // namespace tolk::testing
