// Creation blocks of stacks and units on the demo game: the record carried from block to block, sub-units from
// the definition and their names, custom units, and the general headquarters, headquarters and recombination a
// unit block ends with.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/uid_objects.h"
#include "creation_fixture.h"
#include "definitions/factions.h"
#include "event_script_fixture.h"
#include "forces/force_index.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "map/region.h"
#include "script/script_engine.h"
#include "settings/settings.h"

namespace tolk::testing {
namespace {

// Keeps two global rule settings as they were before the test: the tests overwrite them, and
// globals outlive the test object. The game, the engine and the helpers that select and run come
// from CreationTest.
class CreationForcesTest : public CreationTest {
 protected:
  // The values go back here rather than at the end of each test body, because a failed ASSERT
  // leaves the body early while the destructor still runs.
  ~CreationForcesTest() override {
    ldrOutOfChainCmdCoeff = savedCoeff_;
    RemoveDivHQ = savedCombi_;
  }

  // Adds a general headquarters designation of Ardenia's nation, based in the region.
  void AddArdenianGHQ(const std::string& name, int32_t homeRegion) {
    // The designation goes into the faction's definition, not into the game's stacks, so a test
    // that counts designations has to remove it again.
    TFactionDef* def = Ard->GetFactionDef();
    // AddNew returns the index of the new entry; its 3 and 1 match the three strings and the one
    // integer filled in below.
    TClassGen& entry = *def->GHQEntries.Get(def->GHQEntries.AddNew(3, 1, 0, 0));
    entry.Strs[0] = "ARD";
    entry.Strs[1] = name;
    entry.Strs[2] = "GHQ_ARD.png";
    entry.Ints[0] = homeRegion;
    // The free designations are computed from the stacks only when units out of the chain of command lose
    // something.
    ldrOutOfChainCmdCoeff = 50;
  }

  // Member initialisers run after the base constructor, so these hold the values in force once the
  // demo is loaded and before the test body changes them.
  int32_t savedCoeff_ = ldrOutOfChainCmdCoeff;
  int32_t savedCombi_ = RemoveDivHQ;
};

TEST_F(CreationForcesTest, TwoStacksInARowWithoutPostureGetPostureZeroThenOne) {
  // The run returns its error count, 0 here. Neither block sets a posture, so each stack takes the
  // running value of the record: 0 for the first, raised by one for the second.
  EXPECT_EQ(RunActions({"SelectFaction = ARD", "SelectRegion = 2", "CreateGroup = First", "SetEntrench = 2",
                        "Apply", "SetType = 4", "CreateUnit", "Apply", "CreateGroup = Second", "Apply",
                        "SetType = 4", "CreateUnit", "Apply"}),
            0);
  // A bind name holds the UID reserved for the object, and the index turns that UID into the
  // stack, so this also checks that the stack was registered under it.
  TGroup* first = TForceIndex::FindGroup(engine_->BindFirstValue("First"));
  TGroup* second = TForceIndex::FindGroup(engine_->BindFirstValue("Second"));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->Posture, 0);
  EXPECT_EQ(second->Posture, 1);
  EXPECT_EQ(first->GetFaction(), Ard);
  EXPECT_EQ(first->StartSubSpace, OpenLandRegion);
  EXPECT_EQ(first->Count(), 1);
  // The level of the first stack's block is spent: the next unit's sub-units start at level 0.
  EXPECT_EQ(engine_->PendingLevel, 0);
  // The entrenchment of 2 belonged to the first stack's block only; left standing, it would carry
  // over to later stacks.
  EXPECT_EQ(engine_->PendingEntrench, 0);
  EXPECT_EQ(LinesWith("created in region").size(), 2u);
  ExpectListsAndIndexAgree();
}

TEST_F(CreationForcesTest, AStackBlockNeedsAFactionAndARegion) {
  // The handlers are called directly here, without a script run, so each missing selection can be
  // set up alone: first a region without a faction.
  engine_->SetCurrentRegion(Ard->Regions->Fetch(OpenLandRegion, true));
  engine_->CreateGroup({"Lost"});
  engine_->SetHealth({"50"});
  const int32_t stacks = TForceIndex::GroupCount();
  // A missing faction counts as an error, so Apply returns 1, and no stack may be built.
  EXPECT_EQ(engine_->Apply({}), 1);
  EXPECT_EQ(Last(), ReportText(0, {"=> ApplyCreateGroup command, no faction selected"}));
  // The whole record and the selection are reset, the queued bind names too.
  EXPECT_EQ(engine_->SelRegion, nullptr);
  // The 50 set above is gone. After a successful Apply the health would have stayed for the next
  // block; a failed one puts back the default of 100.
  EXPECT_EQ(engine_->PendingHealth, 100);
  EXPECT_TRUE(engine_->PendingBinds.empty());
  EXPECT_EQ(TForceIndex::GroupCount(), stacks);

  // Now the faction is there and the region is not, since the failed Apply cleared it. This case
  // is reported but returns 0, so it does not add to a script's error count.
  engine_->SelFaction = Ard;
  engine_->CreateGroup({});
  EXPECT_EQ(engine_->Apply({}), 0);
  EXPECT_EQ(Last(), ReportText(0, {"[REPORTING] ApplyCreateGroup command, no region selected"}));
  EXPECT_EQ(TForceIndex::GroupCount(), stacks);
}

TEST_F(CreationForcesTest, AUnitBlockNeedsAStackAndAType) {
  // With no stack selected the block is dropped with a warning that returns 0, even though its
  // type is valid.
  engine_->CreateUnit({});
  engine_->SetType({"4"});
  EXPECT_EQ(engine_->Apply({}), 0);
  EXPECT_EQ(Last(), ReportText(0, {"[Warning] ApplyCreateUnit command, no group selected"}));
  Select(Ard, OpenLandRegion);
  engine_->CreateGroup({});
  engine_->Apply({});
  engine_->CreateUnit({});
  // The reset leaves the record without a valid type. The kind is written back by hand afterwards
  // so that Apply still takes it for a unit block and reaches its check of the type.
  engine_->ResetPendingObject(false);
  engine_->PendingKind = "{Unit}";
  EXPECT_EQ(engine_->Apply({}), 1);
  EXPECT_EQ(Last(), ReportText(0, {"=> ApplyCreateUnit command, Unit creation aborted, invalid UnitDef type (check "
                                   "if the alias was correct)."}));
  engine_->CreateUnit({});
  // SetType takes any number, so an unknown definition such as 9999 is only noticed when Apply
  // tries to build the unit. No unit may be left selected then.
  engine_->SetType({"9999"});
  EXPECT_EQ(engine_->Apply({}), 1);
  EXPECT_EQ(Last(), ReportText(0, {"=> ApplyCreateUnit command, failed to create unit in group",
                                   engine_->SelGroup->GetName()}));
  EXPECT_EQ(engine_->SelUnit, nullptr);
}

TEST_F(CreationForcesTest, SubUnitNamesGoToTheFirstSubUnitsInOrder) {
  // Definition 4 gives four sub-units. Two names fill the first two and leave the others with
  // names of their own; of six names the last two are dropped.
  const struct {
    std::vector<std::string> names;
    std::vector<std::string> expected;  // the names of the first sub-units
  } cases[] = {
      {{"Alpha", "Bravo"}, {"Alpha", "Bravo"}},
      {{"A1", "A2", "A3", "A4", "A5", "A6"}, {"A1", "A2", "A3", "A4"}},
  };
  for (const auto& c : cases) {
    Select(Ard, OpenLandRegion);
    engine_->CreateGroup({});
    engine_->Apply({});
    engine_->CreateUnit({});
    engine_->SetType({"4"});
    engine_->SUFlavorName(c.names);
    engine_->FlavorName({"The Old Guard"});
    // Written straight into the record; Apply hands it to the unit as its LockTurns, checked
    // below.
    engine_->PendingFixType = 2;
    ASSERT_EQ(engine_->Apply({}), 0);
    TUnit* unit = engine_->SelUnit;
    ASSERT_NE(unit, nullptr);
    // An ASSERT, because the checks below read sub-units by index up to 3.
    ASSERT_EQ(unit->Count(), 4);
    for (size_t i = 0; i < c.expected.size(); ++i)
      EXPECT_EQ(unit->GetSubUnit(static_cast<int32_t>(i))->Name, c.expected[i]);
    // Only the case with two names gets here: the fourth sub-unit was given none, yet its name
    // must not be empty.
    if (c.expected.size() < 4) {
      EXPECT_NE(unit->GetSubUnit(3)->Name, "");
    }
    EXPECT_EQ(unit->CmdTitle, "The Old Guard");
    EXPECT_EQ(unit->LockTurns, 2);
    // The count is back at its unset value, so the next block does not inherit one.
    EXPECT_EQ(engine_->PendingCount, -1);
  }
  ExpectListsAndIndexAgree();
}

TEST_F(CreationForcesTest, ACustomUnitEndsWithoutSubUnitsAndStaysSelectedForTheSubUnitBlocks) {
  // The single error is expected: a custom unit is reported as having no sub-units when its block
  // ends. The script goes on regardless and fills the unit with the next block.
  EXPECT_EQ(RunActions({"SelectFaction = ARD", "SelectRegion = 2", "CreateGroup", "Apply", "CustomUnit = Custom",
                        "SetType = 4", "SetName = Volunteers", "Apply", "CreateSubUnit = 3", "SetType = 15", "Apply"}),
            1);
  TUnit* unit = TForceIndex::FindUnit(engine_->BindFirstValue("Custom"));
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(engine_->SelUnit, unit);
  // Exactly the three of the CreateSubUnit block: the one made from the template does not remain,
  // otherwise there would be four.
  EXPECT_EQ(unit->Count(), 3);
  EXPECT_EQ(LinesWith("1 SubUnit(s) created from template in unit").size(), 1u);
  const std::vector<std::string> refused = LinesWith("has not subunits");
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_NE(refused[0].find("=> ApplyCreateUnit command, the unit"), std::string::npos);
  EXPECT_EQ(LinesWith("3 SubUnit(s) created in unit").size(), 1u);
  ExpectListsAndIndexAgree();
}

TEST_F(CreationForcesTest, ARecombinationNeverPassesThirtyThreeSubUnits) {
  // Switches the recombination on for this test; the fixture's destructor puts the old value back.
  RemoveDivHQ = 1;
  // Units of 4 + 23, 4, 4 + 8 and 2 sub-units: the third would bring the total from 31 to 43, the fourth brings it
  // to 33 exactly.
  EXPECT_EQ(RunActions({"SelectFaction = ARD", "SelectRegion = 2", "CreateGroup = Merged", "Apply",
                        "SetType = 4", "CreateUnit = Target", "Apply", "CreateSubUnit = 23", "SetType = 15", "Apply",
                        "SetType = 4", "CreateUnit = Second", "Apply",
                        "SetType = 4", "CreateUnit = Third", "Apply", "CreateSubUnit = 8", "SetType = 15", "Apply",
                        "SetType = 6", "SetCommit = 3", "GMEParam = 4", "CreateUnit = Fourth", "Apply"}),
            1);
  // The units are looked up by bind name after the run because some were merged away: a pointer
  // taken earlier could point to a unit that no longer exists.
  TGroup* group = TForceIndex::FindGroup(engine_->BindFirstValue("Merged"));
  ASSERT_NE(group, nullptr);
  TUnit* target = TForceIndex::FindUnit(engine_->BindFirstValue("Target"));
  TUnit* third = TForceIndex::FindUnit(engine_->BindFirstValue("Third"));
  ASSERT_NE(target, nullptr);
  ASSERT_NE(third, nullptr);
  // 27 + 4 = 31, then 12 more are refused at 43, then 2 more give 33. The refusal skips one unit
  // without ending the recombination, or the fourth would never have been merged.
  EXPECT_EQ(target->Count(), 33);
  EXPECT_EQ(third->Count(), 12);
  EXPECT_EQ(group->Count(), 2);
  // Merged units must leave the index too, so their bind names now lead to no unit.
  EXPECT_EQ(TForceIndex::FindUnit(engine_->BindFirstValue("Second")), nullptr);
  EXPECT_EQ(TForceIndex::FindUnit(engine_->BindFirstValue("Fourth")), nullptr);
  // The last unit built was merged away: the selection moves to the unit it went into.
  EXPECT_EQ(engine_->SelUnit, target);
  const std::vector<std::string> refused = LinesWith("can't be merged with unit");
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_NE(refused[0].find(third->GetName() + " the total SU exceeds the max number allowed."), std::string::npos);
  // The commit and its parameter are used up by the block that asked for them; otherwise the next
  // unit would start another recombination. The number as text is the parameter's unset value.
  EXPECT_EQ(engine_->PendingGMEParams, "-2147483648");
  EXPECT_EQ(engine_->PendingCommit, 0);
  ExpectListsAndIndexAgree();
}

// A target whose definition holds fewer sub-units than the largest size takes only units that fit whole: the
// merge would otherwise free the sub-units it has no room for.
TEST_F(CreationForcesTest, ARecombinationLosesNoSubUnitToTheTargetsOwnLimit) {
  TUnitDef* dragoons = UnitDefs->Get(DragoonDef);
  // Lowers the limit of the definition to four. Dragoon units have two sub-units each, so the
  // first two units fill one completely and the third, which would make six, must stay outside.
  dragoons->Reserved1 = 4;
  // SetType stands only once: the type stays in the record after Apply, so all three units are of
  // definition 6.
  EXPECT_EQ(RunActions({"SelectFaction = ARD", "SelectRegion = 2", "CreateGroup = Limited", "Apply", "SetType = 6",
                        "CreateUnit", "Apply", "CreateUnit", "Apply", "SetCommit = 3", "GMEParam = 3", "CreateUnit",
                        "Apply"}),
            1);
  // Put back before the first ASSERT, which could end the test while the definition still held the
  // lower limit.
  dragoons->Reserved1 = -1;
  TGroup* group = TForceIndex::FindGroup(engine_->BindFirstValue("Limited"));
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->Count(), 2);
  // Three units of two make six, and all six must still be there, as 4 in the first unit and 2 in
  // the other.
  EXPECT_EQ(group->GetUnit(0)->Count() + group->GetUnit(1)->Count(), 6);
  EXPECT_EQ(group->GetUnit(0)->Count(), 4);
  EXPECT_EQ(LinesWith("can't be merged with unit").size(), 1u);
  ExpectListsAndIndexAgree();
}

TEST_F(CreationForcesTest, TheRecombinationCountIsBoundByTheStack) {
  // Each stack has three units. Text that is no number reads as 0, and both 0 and 1 are too few to
  // merge, so three units stay. A count of 2 leaves two units, and 9 is cut to the three present,
  // which leaves one.
  const struct {
    std::string count;
    int32_t errors;
    int32_t unitsLeft;
  } cases[] = {{"many", 1, 3}, {"1", 1, 3}, {"2", 0, 2}, {"9", 0, 1}};
  for (const auto& c : cases) {
    // Emptied for each case so that the search for the refusal below finds only the lines of this
    // run.
    engine_->Report.clear();
    // The count is part of the stack's bind name, so each case looks up its own stack and not that
    // of the case before.
    EXPECT_EQ(RunActions({"SelectFaction = ARD", "SelectRegion = 2", "CreateGroup = Stack" + c.count, "Apply",
                          "SetType = 6", "CreateUnit", "Apply", "CreateUnit", "Apply", "SetCommit = 3",
                          "GMEParam = " + c.count, "CreateUnit", "Apply"}),
              c.errors)
        << c.count;
    TGroup* group = TForceIndex::FindGroup(engine_->BindFirstValue("Stack" + c.count));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Count(), c.unitsLeft) << c.count;
    if (c.errors > 0) {
      EXPECT_EQ(LinesWith("not enough units declared or possible for the recombination: " +
                          std::string(c.count == "many" ? "0" : "1"))
                    .size(),
                1u);
    }
  }
  ExpectListsAndIndexAgree();
}

TEST_F(CreationForcesTest, AGeneralHeadquartersFallsBackToTheClosestFreeDesignation) {
  // Two designations with different home regions: the stack stands in region 2, so the second one,
  // based there, is the closest.
  AddArdenianGHQ("Army of the North", 41);
  AddArdenianGHQ("Army of the Loire", OpenLandRegion);
  // The parameter names no designation, which makes Apply search for the closest one. The fallback
  // is reported but is not an error, so the run returns 0.
  EXPECT_EQ(RunActions({"SelectFaction = ARD", "SelectRegion = 2", "CreateGroup = Command", "Apply",
                        "SetType = 0", "SetCommit = 1", "GMEParam = No Such Army", "CreateUnit", "Apply"}),
            0);
  TGroup* group = TForceIndex::FindGroup(engine_->BindFirstValue("Command"));
  ASSERT_NE(group, nullptr);
  EXPECT_TRUE(group->IsHQStack());
  EXPECT_EQ(group->GetName(), "Army of the Loire");
  // The engine remembers the stack, and that is how a later headquarters finds its superior.
  EXPECT_EQ(engine_->LastGHQGroup, group);
  EXPECT_EQ(LinesWith("ApplyCreateUnit command, Fetching closest valid free GHQ info.").size(), 1u);
  EXPECT_EQ(LinesWith("ApplyCreateUnit command, GHQStack Status " + std::to_string(group->UID)).size(), 1u);

  // A headquarters made after it in the same script serves under it.
  EXPECT_EQ(RunActions({"SelectFaction = ARD", "SelectRegion = 2", "CreateGroup = Corps", "Apply",
                        "SetType = 1", "SetCommit = 2", "CreateUnit", "Apply"}),
            0);
  TGroup* corps = TForceIndex::FindGroup(engine_->BindFirstValue("Corps"));
  ASSERT_NE(corps, nullptr);
  EXPECT_EQ(corps->GetParentHQ(), group);
}

TEST_F(CreationForcesTest, AGeneralHeadquartersFailsWithoutARegionOrAFreeDesignation) {
  // The first case has no free designation at all. The second has one, but no region is selected,
  // so there is nothing to measure the closest from.
  const struct {
    bool withDesignation;
    std::string line;
  } cases[] = {
      {false, "=> ApplyCreateUnit command, No free GHQ for unit"},
      {true, "=> ApplyCreateUnit command, Search failed, No valid free GHQ for unit"},
  };
  // The demo leaves Ardenia a second designation free: it is set aside for these cases and put back after them.
  TFactionDef* def = Ard->GetFactionDef();
  std::vector<TClassGen> spare;
  // The first entry stays: it does not count as free. The others are copied before they are
  // deleted so that they can be added again at the end.
  while (def->GHQEntries.Count() > 1) {
    spare.push_back(*def->GHQEntries.Get(1));
    def->GHQEntries.Delete(1);
  }
  for (const auto& c : cases) {
    if (c.withDesignation) AddArdenianGHQ("Army of the Loire", OpenLandRegion);
    // Set here as well because the first case does not call AddArdenianGHQ, and the free
    // designations depend on it.
    ldrOutOfChainCmdCoeff = 50;
    Select(Ard, OpenLandRegion);
    engine_->CreateGroup({});
    engine_->Apply({});
    // Cleared only after the stack is built, since a stack block needs a region. The stack itself
    // stays selected, so the unit block fails at the designation and not earlier.
    engine_->SetCurrentRegion(nullptr);
    engine_->CreateUnit({});
    engine_->SetType({"0"});
    engine_->SetCommit({"1"});
    engine_->GMEParam({"Nowhere"});
    engine_->Report.clear();
    EXPECT_EQ(engine_->Apply({}), 1);
    ASSERT_FALSE(engine_->Report.empty());
    // Only the start of the line is compared, so whatever may follow the message does not matter.
    EXPECT_EQ(Last().find(ReportText(0, {c.line})), 0u) << Last();
    EXPECT_FALSE(engine_->SelGroup->IsHQStack());
  }
  while (def->GHQEntries.Count() > 1) def->GHQEntries.Delete(def->GHQEntries.Count() - 1);
  // The loop above has removed the designation added for the second case; the copies go back
  // behind the first entry in their old order.
  for (const TClassGen& entry : spare) *def->GHQEntries.Get(def->GHQEntries.AddNew(3, 1, 0, 0)) = entry;
}

TEST_F(CreationForcesTest, AGeneralHeadquartersNeedsALeaderOfRankThree) {
  Select(Ard, OpenLandRegion);
  engine_->CreateGroup({});
  engine_->Apply({});
  engine_->CreateUnit({});
  // Definition 1 is a leader good enough for a headquarters, as other tests here show, but its
  // rank is too low for a general headquarters.
  engine_->SetType({"1"});
  engine_->SetCommit({"1"});
  EXPECT_EQ(engine_->Apply({}), 1);
  EXPECT_EQ(Last(), ReportText(0, {"=> ApplyCreateUnit command, leader is of too low rank, for GHQGroup subcommand"}));
  // The second case starts a stack of its own, so the leader of the first one is not in it, and
  // definition 6 brings none.
  engine_->CreateGroup({});
  engine_->Apply({});
  engine_->CreateUnit({});
  engine_->SetType({"6"});
  engine_->SetCommit({"2"});
  EXPECT_EQ(engine_->Apply({}), 1);
  EXPECT_EQ(Last(), ReportText(0, {"=> ApplyCreateUnit command, no leader declared, for HQGroup subcommand"}));
}

TEST_F(CreationForcesTest, AHeadquartersWithoutAnEarlierGeneralHeadquartersFindsTheNearestOne) {
  // The demo's own general headquarters, the only possible superior here because the test makes
  // none itself.
  TGroup* army = Ard->GetGroupByUID(1001001, true);
  ASSERT_NE(army, nullptr);
  ASSERT_TRUE(army->IsHQStack());
  EXPECT_EQ(RunActions({"SelectFaction = ARD", "SelectRegion = 2", "CreateGroup = Corps", "Apply",
                        "SetType = 1", "SetCommit = 2", "CreateUnit", "Apply"}),
            0);
  TGroup* corps = TForceIndex::FindGroup(engine_->BindFirstValue("Corps"));
  ASSERT_NE(corps, nullptr);
  // Without a general headquarters made by a script, the search has to go through the faction's
  // existing stacks.
  EXPECT_EQ(corps->GetParentHQ(), army);
  const std::vector<std::string> status = LinesWith("ApplyCreateUnit command, HQStack Status");
  ASSERT_EQ(status.size(), 1u);
  EXPECT_NE(status[0].find("subordinated to " + army->GetName()), std::string::npos);
  ExpectListsAndIndexAgree();
}

TEST_F(CreationForcesTest, UnitDefinitionZeroIsReportedOnlyWhenAskedFor) {
  // The fixture does not cover this setting, so the test saves it and puts it back itself.
  const bool saved = sysErroneousZero;
  // The flag serves as the setting, as the number of errors and as the number of report lines: 0
  // means silence, 1 means one error with one line.
  for (const int32_t flag : {0, 1}) {
    sysErroneousZero = flag == 1;
    Select(Ard, OpenLandRegion);
    engine_->CreateGroup({});
    engine_->Apply({});
    engine_->CreateUnit({});
    // Definition 0 exists, so the unit can be built; the report is there because a 0 may also come
    // from text that failed to convert.
    engine_->SetType({"0"});
    engine_->Report.clear();
    EXPECT_EQ(engine_->Apply({}), flag);
    ASSERT_NE(engine_->SelUnit, nullptr);
    EXPECT_EQ(LinesWith("=> ApplyCreateUnit command " + engine_->SelUnit->GetName() +
                        " is using Erroneous UnitDef of UID 0 at line 0 (see ScriptPostParse.txt to identify this "
                        "line)")
                  .size(),
              static_cast<size_t>(flag));
    // The unit is built all the same.
    EXPECT_EQ(engine_->SelUnit->Count(), 1);
  }
  sysErroneousZero = saved;
}

}  // namespace
}  // namespace tolk::testing
