// Tests of the script actions on relationships, foreign entry, capitals and the promotion flag, on the demo
// scenario.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "definitions/factions.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "script/event_script_fixture.h"
#include "script/script_engine.h"
#include "settings/settings.h"
#include "script_world_fixture.h"
#include "support/test_services.h"

namespace tolk::testing {
namespace {

// Ardenia acts and Volskia and Maritia are the other parties. Tests set a relationship or
// definition, call the engine's action directly and check the number of errors it returns, the
// changed value and the report line.
class RelationsActionsTest : public ScriptWorldTest {
 protected:
  // Only the lookup is done here. The null check waits for SetUp because a fatal assertion returns
  // from its function, which a constructor does not allow.
  RelationsActionsTest() {
    Mar = Game.FindFactionByTag("MAR");
  }

  void SetUp() override {
    ScriptWorldTest::SetUp();
    ASSERT_NE(Mar, nullptr);
    // Allies by relationship: a value of 25 or more.
    rulSimpleLoyalty = false;
    // Set after the base SetUp, so the rules chosen here are the ones in force when the test body
    // starts.
    rulDiplomacyMode = 1;
  }

  // Compares whole lines, built the same way as the expected text elsewhere, so one different
  // piece is enough for a miss.
  bool Reported(const std::vector<std::string>& values) const {
    const std::string line = ReportText(0, values);
    for (const std::string& l : Engine->Report)
      if (l == line) return true;
    return false;
  }
  // Looks for a part of a line, which suits checks that a faction is not mentioned at all.
  bool ReportedAnything(const std::string& part) const {
    for (const std::string& l : Engine->Report)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  // Ardenia's value towards the other faction, not the other's towards Ardenia.
  int32_t Rel(TFaction* other) const { return Ard->GetRelationship(other, false); }

  TFaction* Mar = nullptr;
};

// ---- Relationships ----

TEST_F(RelationsActionsTest, ChangingEveryRelationshipSparesAlliesUnderNotAlly) {
  Ard->AlterRelationship(Vol, 30, false);  // an ally
  // 10 is below the ally limit of 25, so NOTALLY does not protect Maritia.
  Ard->AlterRelationship(Mar, 10, false);
  // The blank before -20 does not keep it from being read as a number: Maritia goes from 10 to
  // -10, while Volskia keeps 30.
  EXPECT_EQ(Engine->ChgFacRelationships({"ALL", " -20", "NOTALLY"}), 0);
  EXPECT_EQ(Rel(Vol), 30);
  EXPECT_EQ(Rel(Mar), -10);
  EXPECT_TRUE(Reported({"Change Faction Relationships:", Ard->GetFactionName(), "<>", Mar->GetFactionName(), "-10"}));
  // A spared ally gets no report line either.
  EXPECT_FALSE(ReportedAnything(Vol->GetFactionName()));
  // Without NOTALLY the ally changes too, and the faction's own line shows the maximum.
  EXPECT_EQ(Engine->ChgFacRelationships({"ALL", "-20"}), 0);
  // 30 - 20 = 10, which also takes Volskia below the ally limit.
  EXPECT_EQ(Rel(Vol), 10);
  EXPECT_TRUE(Reported({"Change Faction Relationships:", Ard->GetFactionName(), "<>", Ard->GetFactionName(), "100"}));
}

TEST_F(RelationsActionsTest, PairsChangeOnlyExactTagsAndStopAtTheBounds) {
  // Both values start near a bound, so the next changes would pass it: 90 + 20 is held at 100, and
  // -95 - 20 at -100.
  Ard->AlterRelationship(Vol, 90, false);
  Ard->AlterRelationship(Mar, -95, false);
  // A tag written after a blank names no faction and is passed over silently.
  EXPECT_EQ(Engine->ChgFacRelationships({"VOL", "20", " MAR", "5"}), 0);
  EXPECT_EQ(Rel(Vol), 100);
  // If the blank were trimmed from " MAR", this would be -90.
  EXPECT_EQ(Rel(Mar), -95);
  EXPECT_EQ(Engine->ChgFacRelationships({"MAR", "-20"}), 0);
  EXPECT_EQ(Rel(Mar), -100);
  // NOTALLY spares the ally in the pairs form too.
  EXPECT_EQ(Engine->ChgFacRelationships({"VOL", "-50", "MAR", "50", "NOTALLY"}), 0);
  // Volskia at 100 is an ally and keeps its value, while Maritia moves from -100 to -50 in the
  // same call.
  EXPECT_EQ(Rel(Vol), 100);
  EXPECT_EQ(Rel(Mar), -50);
}

TEST_F(RelationsActionsTest, RegionOwnerFormNeedsARegionAndDoesNothingWithoutOwner) {
  struct Case {
    TScriptParams params;
    TFaction* selected;
    // The number of errors returned. The report is checked only for its last line, so with two
    // errors the line given is the later one.
    int32_t errors;
    std::string line;
  };
  // With neither parameters nor a faction both checks count, which gives 2: the action goes on
  // checking after the first error. The owner form needs a selected region and gives one error
  // without it.
  const std::vector<Case> cases{
      {{}, Ard, 1, "=> ChangeFactionRelationships: Syntax is ChgFacRelationships = [;<FactionTag*|Value>] .. [;NOTALLY] "},
      {{}, nullptr, 2, "=> ChgFacRelationships: No faction selected"},
      {{"RGNOWNER", "15"}, Ard, 1, "=> ChgFacRelationships: No region selected and asked to check for an owner"},
  };
  for (const Case& c : cases) {
    Engine->Report.clear();
    Engine->SelFaction = c.selected;
    Engine->SelRegion = nullptr;
    EXPECT_EQ(Engine->ChgFacRelationships(c.params), c.errors) << c.line;
    EXPECT_EQ(Engine->Report.back(), ReportText(0, {c.line}));
  }
  Engine->SelFaction = Ard;
  TRegionCmns* commons = Game.RegionCmns.get();
  ASSERT_NE(commons, nullptr);
  int32_t owned = -1, unowned = -1;
  // Finds the first region owned by Volskia and the first without an owner. The value -1 means not
  // found, and the assertions after the loop stop the test before it could be used as a UID.
  for (int32_t uid = 0; uid < RegionDefs->Count(); ++uid) {
    TFaction* owner = commons->GetOwner(uid);
    if (owner == Vol && owned < 0) owned = uid;
    if (!owner && unowned < 0) unowned = uid;
  }
  ASSERT_GE(owned, 0);
  ASSERT_GE(unowned, 0);
  Ard->AlterRelationship(Vol, 0, false);
  Engine->Report.clear();
  Engine->SelRegion = Ard->Regions->Fetch(unowned, true);
  // A region without an owner is no error: the call returns 0 and writes nothing.
  EXPECT_EQ(Engine->ChgFacRelationships({"RGNOWNER", "15"}), 0);
  EXPECT_TRUE(Engine->Report.empty());
  Engine->SelRegion = Ard->Regions->Fetch(owned, true);
  // The relationship was set to 0 before, so the owner Volskia ends at exactly 15.
  EXPECT_EQ(Engine->ChgFacRelationships({"RGNOWNER", "15"}), 0);
  EXPECT_EQ(Rel(Vol), 15);
  EXPECT_TRUE(
      Reported({"Change Faction Relationships:", Ard->GetFactionName(), "<>", Vol->GetFactionName(), "region owner", "15"}));
}

TEST_F(RelationsActionsTest, SettingRelationshipsWarnsOfUnknownTagsAndClosesWithTheLastPair) {
  // An unknown tag costs only a warning. The call returns 0 and the valid pair before it is still
  // applied.
  EXPECT_EQ(Engine->SetFacRelationships({"VOL", "50", "XYZ", "10"}), 0);
  EXPECT_EQ(Rel(Vol), 50);
  ASSERT_GE(Engine->Report.size(), 2u);
  EXPECT_EQ(Engine->Report[Engine->Report.size() - 2],
            ReportText(0, {"[Warning] Set Faction Relationships:", Ard->GetFactionName(), "XYZ", "unknown target faction"}));
  // The closing line shows the last pair even when its tag is unknown, with -999 in place of a
  // relationship.
  EXPECT_EQ(Engine->Report.back(), ReportText(0, {"Set Faction Relationships:", Ard->GetFactionName(), "XYZ", "-999"}));
  EXPECT_EQ(Engine->SetFacRelationships({"MAR", "150"}), 0);
  // A set value is held to the maximum too: 150 becomes 100.
  EXPECT_EQ(Rel(Mar), 100);
  // An odd number of pieces leaves a tag without its value and counts as one error.
  EXPECT_EQ(Engine->SetFacRelationships({"VOL", "50", "MAR"}), 1);
  EXPECT_EQ(Engine->Report.back(),
            ReportText(0, {"=> SetFactionRelationships, Specify a list of paired values: FactionTag | Value"}));
  EXPECT_EQ(Rel(Vol), 50);
  Engine->SelFaction = nullptr;
  // The empty list and the missing faction are counted separately.
  EXPECT_EQ(Engine->SetFacRelationships({}), 2);
}

// ---- Foreign entry ----

TEST_F(RelationsActionsTest, ForeignEntryChangesOnlyForAFactionUsingIt) {
  TFactionDef* def = Ard->GetFactionDef();
  ASSERT_NE(def, nullptr);
  def->ForeignEntryKind = 0;
  EXPECT_EQ(Engine->ChangeForeignEntry({"5"}), 1);
  EXPECT_EQ(Engine->Report.back(),
            ReportText(0, {"=> ChangeForeignEntry: You can only change the Foreign Entry of a faction using Foreign Entry."}));
  def->ForeignEntryKind = 1;
  // More than one value is an error even for a faction that uses foreign entry.
  EXPECT_EQ(Engine->ChangeForeignEntry({"5", "6"}), 1);
  // The action adds to the present value instead of replacing it: 10 + 5 = 15.
  Ard->SetForeignEntry(10);
  EXPECT_EQ(Engine->ChangeForeignEntry({"5"}), 0);
  EXPECT_EQ(Ard->GetForeignEntry(), 15);
  EXPECT_EQ(Engine->Report.back(), ReportText(0, {"Foreign Entry for ", Ard->GetFactionName(), " = ", "15"}));
}

TEST_F(RelationsActionsTest, AFactionOfTheSecondKindLowersItsStrongestEnemysForeignEntry) {
  TFactionDef* def = Ard->GetFactionDef();
  TFactionDef* enemyDef = Vol->GetFactionDef();
  def->ForeignEntryKind = 2;
  // The test changes Volskia's definition below, so it first makes sure that Volskia is the enemy
  // the faction would pick.
  TFaction* enemy = Ard->FindStrongestEnemy(-1);
  ASSERT_EQ(enemy, Vol) << "Volskia is at war with Ardenia in the demo scenario";
  // An enemy of kind 3 is not accepted. That is a warning and not an error, so the call still
  // returns 0.
  enemyDef->ForeignEntryKind = 3;
  EXPECT_EQ(Engine->ChangeForeignEntry({"5"}), 0);
  EXPECT_EQ(Engine->Report.back(),
            ReportText(0, {"[WARNING] ChangeForeignEntry: The faction don't have an enemy with allowed Foreign Entry, "
                           "ignored."}));
  enemyDef->ForeignEntryKind = 1;
  // The sign turns round for the enemy: a change of 5 takes it from 20 to 15.
  Vol->SetForeignEntry(20);
  EXPECT_EQ(Engine->ChangeForeignEntry({"5"}), 0);
  EXPECT_EQ(Vol->GetForeignEntry(), 15);
  EXPECT_EQ(Engine->Report.back(), ReportText(0, {"Foreign Entry for ", Vol->GetFactionName(), " = ", "15"}));
}

// ---- Capitals ----

TEST_F(RelationsActionsTest, OneCapitalAllowedKeepsTheLastPositivePair) {
  Ard->GetFactionDef()->MaxCapitalNb = 1;
  // Both pairs are positive, but only one capital is allowed, so region 11 with coefficient 1
  // replaces region 10 with 2. The later pair wins, not the larger coefficient.
  EXPECT_EQ(Engine->SetCapitals({"10", "2", "11", "1"}), 0);
  EXPECT_EQ(Ard->CapitalRegions.Count(), 1);
  EXPECT_EQ(Ard->CapitalRegions.GetValue(11), 1);
  EXPECT_EQ(Engine->Report.back(), ReportText(0, {"SetCapitals:", Ard->GetFactionName(), RegionDefs->Get(11)->Name,
                                                   "is a capital region with coefficient set to:", "1"}));
  Engine->Report.clear();
  // A coefficient of 0 names no capital. The old list is still replaced, so the faction ends with
  // none and nothing is reported.
  EXPECT_EQ(Engine->SetCapitals({"10", "0"}), 0);
  EXPECT_EQ(Ard->CapitalRegions.Count(), 0);
  EXPECT_TRUE(Engine->Report.empty());
}

TEST_F(RelationsActionsTest, ABadCapitalPairLeavesTheOldListWhole) {
  Ard->GetFactionDef()->MaxCapitalNb = 3;
  // The two capitals that must survive the failed calls below.
  EXPECT_EQ(Engine->SetCapitals({"5", "3", "6", "2"}), 0);
  const int32_t beyond = RegionDefs->Count();
  for (const std::string& bad : {std::to_string(beyond), std::string("-1")}) {
    // The first pair is valid and the second is not. Region 10 must not appear in the list, so a
    // bad pair anywhere rejects the whole call. The two bad UIDs lie just outside each end of the
    // range.
    EXPECT_EQ(Engine->SetCapitals({"10", "2", bad, "1"}), 1) << bad;
    EXPECT_EQ(Engine->Report.back(), ReportText(0, {"=> SetCapitals: The Region UID is not valid."}));
    EXPECT_EQ(Ard->CapitalRegions.Count(), 2);
    EXPECT_EQ(Ard->CapitalRegions.GetValue(5), 3);
    EXPECT_EQ(Ard->CapitalRegions.GetValue(6), 2);
  }
  // The last region of the map is a capital like any other.
  EXPECT_EQ(Engine->SetCapitals({std::to_string(beyond - 1), "4"}), 0);
  EXPECT_EQ(Ard->CapitalRegions.GetValue(beyond - 1), 4);
  EXPECT_EQ(Engine->SetCapitals({"5"}), 1);
  EXPECT_EQ(Engine->Report.back(), ReportText(0, {"=> SetCapitals: Need to give pairs of Region UID & coefficient."}));
  // An empty list is a valid order to remove all capitals, unlike the relationship actions, which
  // count it as an error.
  EXPECT_EQ(Engine->SetCapitals({}), 0);
  EXPECT_EQ(Ard->CapitalRegions.Count(), 0);
}

// ---- Promotion flag ----

TEST_F(RelationsActionsTest, PromotionFlagStoresTheValueAndReportsTrueOnlyForOne) {
  TUnit* withLeader = nullptr;
  // Takes the first unit that has a leader. Once it is found the inner condition fails at once for
  // the remaining groups, so the choice is not overwritten.
  for (TGroup* group : Ard->Groups())
    for (int32_t u = 0; u < group->Count() && !withLeader; ++u)
      if (group->GetUnit(u)->GetLeader()) withLeader = group->GetUnit(u);
  ASSERT_NE(withLeader, nullptr);
  Engine->SelUnit = nullptr;
  // Without a unit the action only warns and returns 0, whereas a wrong number of values counts as
  // an error.
  EXPECT_EQ(Engine->SetPromFlag({"1"}), 0);
  EXPECT_EQ(Engine->Report.back(), ReportText(0, {"[Warning] SetPromoteFlag: No unit selected"}));
  Engine->SelUnit = withLeader;
  EXPECT_EQ(Engine->SetPromFlag({"1", "0"}), 1);
  EXPECT_EQ(Engine->Report.back(), ReportText(0, {"=> SetPromoteFlag: Need 1 or 0 as value."}));
  TSubUnit* leader = withLeader->GetLeader();
  // The flag keeps the number as given, so 2 is stored as 2 although the report calls it False;
  // only 1 is shown as True.
  for (const auto& [value, shown] : std::vector<std::pair<std::string, std::string>>{{"2", "False"}, {"1", "True"}}) {
    EXPECT_EQ(Engine->SetPromFlag({value}), 0);
    EXPECT_EQ(leader->Promotable, std::stoi(value));
    EXPECT_EQ(Engine->Report.back(), ReportText(0, {"SetPromoteFlag:", leader->GetName(), "in unit",
                                                     withLeader->GetName(), "has the promote flag set to", shown}));
  }
}

}  // namespace
}  // namespace tolk::testing
