// Tests of the script action that alters the selected sub-unit or a list of sub-units, on the demo game's I Corps of
// Ardenia, with the generator seeded so that the visits of a list are known.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/random.h"
#include "factions/faction.h"
#include "forces/force_index.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "map/region.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "script/script_world_fixture.h"
#include "script/script_engine.h"
#include "settings/settings.h"

namespace tolk::testing {
namespace {

// Ardenia's I Corps in the Marches (region 1): its general, a line brigade, a chasseur company and dragoons.
constexpr int32_t AlterFirstCorps = 1001009, AlterBrassac = 1001010, AlterFirstRegiment = 1001013;
constexpr int32_t AlterMarches = 1;

// Selects one regiment at full hits before each test, so a test can hand pieces straight to the
// engine's action and compare the return value, the sub-unit and the last report line. A return of
// 0 covers changes and plain warnings; 1 marks missing or wrong arguments. Tests that call the
// action several times mostly put the regiment back into SelSubUnit, so that each call starts from
// the same selection.
class AlterSubUnitsTest : public ScriptWorldTest {
 protected:
  void SetUp() override {
    ScriptWorldTest::SetUp();
    Corps = Ard->GetGroupByUID(AlterFirstCorps, true);
    ASSERT_NE(Corps, nullptr);
    Regiment = TForceIndex::FindSubUnit(AlterFirstRegiment);
    ASSERT_NE(Regiment, nullptr);
    // With a maximum of 1 the floor of one hit would hide any loss, so the tests need room for at
    // least one lost hit.
    ASSERT_GT(Regiment->MaxHits(), 1);
    Regiment->SetHits(Regiment->MaxHits());
    Engine->SelSubUnit = Regiment;
  }

  // Every sub-unit of the corps that is not a leader, each at its full hits.
  std::vector<TSubUnit*> Troops() {
    std::vector<TSubUnit*> troops;
    for (int32_t u = 0; u < Corps->Count(); ++u)
      for (int32_t s = 0; s < Corps->GetUnit(u)->Count(); ++s) {
        TSubUnit* subUnit = Corps->GetUnit(u)->GetSubUnit(s);
        // A sub-unit with a maximum below 2 cannot show a loss of one hit, so it would spoil the
        // counts of hurt sub-units.
        if (subUnit->IsLeader() || subUnit->MaxHits() < 2) continue;
        subUnit->SetHits(subUnit->MaxHits());
        troops.push_back(subUnit);
      }
    return troops;
  }
  // Builds the report line expected for a change: the action's tag, UID, name, words and new
  // value. The name is read when this is called, so after a rename it gives the new one. The cast
  // is there because GetName is not callable on a const sub-unit.
  std::string Of(const TSubUnit& subUnit, const std::string& words, int32_t value) {
    return Line({"AlterCuSubUnit", std::to_string(subUnit.UID), const_cast<TSubUnit&>(subUnit).GetName(), words,
                 std::to_string(value)});
  }

  TGroup* Corps = nullptr;
  TSubUnit* Regiment = nullptr;
};

TEST_F(AlterSubUnitsTest, HitsStayBetweenOneAndTheMaximum) {
  const int32_t full = Regiment->MaxHits();
  // A percentage is taken of the maximum and rounded to the nearest hit: with a maximum of 15, 30
  // percent is (450 + 50) / 100 = 5, leaving 10. Results below 1 become 1, even for a set to 0
  // percent, and results above the maximum become the maximum. The steps of 1000 points reach both
  // ends only while the maximum is no more than 1001.
  const struct {
    const char* piece;
    int64_t start;
    int64_t expected;
  } cases[] = {
      {"ChgHealthPerc -30", full, full - (full * 30 + 50) / 100},
      {"ChgHealthPerc 30", full, full},
      {"ChgHealthPerc -100", full, 1},
      {"SetHealthPerc 150", 1, full},
      {"SetHealthPerc 100", 1, full},
      {"SetHealthPerc 0", full, 1},
      {"ChgPtsHealth 1000", 1, full},
      {"ChgPtsHealth -1", full, full - 1},
      {"ChgPtsHealth -1000", full, 1},
  };
  for (const auto& c : cases) {
    // Each case names its own starting hits, so the rows do not depend on their order.
    Regiment->SetHits(static_cast<int32_t>(c.start));
    EXPECT_EQ(Engine->AltercuSubUnit({c.piece}), 0) << c.piece;
    EXPECT_EQ(Regiment->Hits, c.expected) << c.piece;
    EXPECT_EQ(Last(), Of(*Regiment, "health changed to ", Regiment->Hits)) << c.piece;
    Engine->SelSubUnit = Regiment;
  }
}

TEST_F(AlterSubUnitsTest, CohesionStaysWithinItsMaximum) {
  rulCohesion = true;
  const int32_t full = Regiment->MaxCohesion();
  // The row that goes from 1 to 6 must stay clear of the upper limit, or the clamp would hide the
  // sum.
  ASSERT_GT(full, 10);
  // These rows form a chain, each starting from the cohesion the row before it left, so their
  // order matters. Percentages stop at 1 but points may go down to 0. Adding 200 percent to a
  // cohesion of 1 reaches the maximum, which shows that the percentage counts from the maximum and
  // not from the current value.
  const struct {
    const char* piece;
    int64_t expected;
  } cases[] = {
      {"SetCohesionPerc 150", full},
      {"SetCohesionPerc 0", 1},
      {"ChgCohesionPerc 200", full},
      {"ChgCohesionPerc -100", 1},
      {"ChgPtsCohesion 5", 6},
      {"ChgPtsCohesion -100000", 0},
      {"ChgPtsCohesion 100000", full},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Engine->AltercuSubUnit({c.piece}), 0) << c.piece;
    EXPECT_EQ(Regiment->GetCohesion(), c.expected) << c.piece;
    EXPECT_EQ(Last(), Of(*Regiment, "cohesion changed to ", Regiment->GetCohesion())) << c.piece;
    Engine->SelSubUnit = Regiment;
  }
}

TEST_F(AlterSubUnitsTest, ThirtyPercentLessOfAHundredHitsLeavesSeventy) {
  // The maximum is read from the model, so setting the model's hits gives round numbers: (100 * 30
  // + 50) / 100 = 30 hits lost, 70 left.
  Models->Get(Regiment->ModelUID)->Hits = 100;
  ASSERT_EQ(Regiment->MaxHits(), 100);
  Regiment->SetHits(100);
  EXPECT_EQ(Engine->AltercuSubUnit({"ChgHealthPerc -30"}), 0);
  EXPECT_EQ(Regiment->Hits, 70);
}

TEST_F(AlterSubUnitsTest, WithoutAListTheSelectionBecomesTheOneSubUnitAndFollowsIt) {
  // A full list and a foreign faction are put in first, to prove that a call without ApplyToList
  // replaces both: the list shrinks to the regiment, and unit, group, faction and region are taken
  // from it.
  Engine->SelSubUnits = Troops();
  Engine->SelFaction = Vol;
  EXPECT_EQ(Engine->AltercuSubUnit({"ChgPtsHealth -1"}), 0);
  ASSERT_EQ(Engine->SelSubUnits.size(), 1u);
  EXPECT_EQ(Engine->SelSubUnits[0], Regiment);
  EXPECT_EQ(Engine->SelSubUnit, Regiment);
  EXPECT_EQ(Engine->SelUnit, Regiment->GetUnit());
  EXPECT_EQ(Engine->SelGroup, Corps);
  EXPECT_EQ(Engine->SelFaction, Ard);
  ASSERT_NE(Engine->SelRegion, nullptr);
  EXPECT_EQ(Engine->SelRegion->UID, AlterMarches);
}

TEST_F(AlterSubUnitsTest, WarningsAndTheSyntaxLines) {
  EXPECT_EQ(Engine->AltercuSubUnit({}), 1);
  // The count covers the whole report, so this check has to come before any other call adds lines.
  EXPECT_EQ(Engine->Report.size(), 3u);
  // Searching backwards from position 0 can only match at the start, so this compares the
  // beginning of the line and leaves the rest of the syntax text open.
  EXPECT_EQ(Engine->Report[2].rfind("Line 0:  (following on Syntax, AlterCuSubUnit = [;LeaderActive]", 0), 0u);
  // A missing selection is no script error: the action warns and still returns 0.
  Engine->SelSubUnit = nullptr;
  EXPECT_EQ(Engine->AltercuSubUnit({"Kill"}), 0);
  EXPECT_EQ(Last(), Line({"[WARNING] AlterCuSubUnit: No Sub Unit selected"}));
  Engine->SelSubUnits.clear();
  EXPECT_EQ(Engine->AltercuSubUnit({"ApplyToList", "Kill"}), 0);
  EXPECT_EQ(Last(), Line({"[WARNING] AlterCuSubUnit: Selection is empty (Apply To List)"}));
}

TEST_F(AlterSubUnitsTest, AttemptsEndTheLoopWhenSubUnitsAreLeft) {
  std::vector<TSubUnit*> troops = Troops();
  // At least one sub-unit must remain after three attempts, otherwise the loop would end with the
  // bag and not with the budget.
  ASSERT_GE(troops.size(), 4u);
  Engine->SelSubUnits = troops;
  EXPECT_EQ(Engine->AltercuSubUnit({"ApplyToList", "Attempts 3", "ChgPtsHealth -1"}), 0);
  // A visited sub-unit leaves the bag, so three attempts hurt three different sub-units by one hit
  // each.
  const auto hurt = std::count_if(troops.begin(), troops.end(), [](TSubUnit* s) { return s->Hits < s->MaxHits(); });
  EXPECT_EQ(hurt, 3);
  EXPECT_EQ(Last(), Line({"AlterCuSubUnit", "All Attempts done, breaking loop"}));
  EXPECT_TRUE(ReportHas(Line({"AlterCuSubUnit", "Attempts set to:", "3"})));
  // Every sub-unit visited within the budget: the loop ends with the bag, without the line.
  Engine->Report.clear();
  Engine->SelSubUnits = troops;
  // A change of 0 points visits the sub-units without altering their hits, which keeps the losses
  // of the first call intact for the last check.
  EXPECT_EQ(Engine->AltercuSubUnit({"ApplyToList", "Attempts " + std::to_string(troops.size()), "ChgPtsHealth 0"}),
            0);
  // The report was emptied before this call; otherwise the line from the first call would still be
  // found.
  EXPECT_FALSE(ReportHas("All Attempts done"));
  // Negative attempts are none.
  Engine->SelSubUnits = troops;
  EXPECT_EQ(Engine->AltercuSubUnit({"ApplyToList", "Attempts -2", "ChgPtsHealth -1"}), 0);
  EXPECT_EQ(Last(), Line({"AlterCuSubUnit", "All Attempts done, breaking loop"}));
  // Three sub-units are already one hit down from the first call, so a loss of two would mean that
  // the call with negative attempts struck one of them again.
  EXPECT_EQ(std::count_if(troops.begin(), troops.end(), [](TSubUnit* s) { return s->Hits < s->MaxHits() - 1; }), 0);
}

// The chance roll comes first in each attempt, then the pick from the remaining sub-units.
TEST_F(AlterSubUnitsTest, AListIsVisitedByTheGamesDiceInOrder) {
  std::vector<TSubUnit*> troops = Troops();
  ASSERT_GE(troops.size(), 4u);
  const uint32_t seed = 4242;
  // A second generator with the same seed replays the expected draws beside the game's own. The
  // loop below must draw in the same order and with the same ranges as the action, or every later
  // number shifts.
  TRandomGenerator shadow;
  shadow.Seed = seed;
  std::vector<TSubUnit*> bag = troops;
  std::vector<TSubUnit*> visited;
  // Without an Attempts piece the budget is the size of the list, counted before anything is taken
  // out.
  for (size_t attempt = 0; attempt < troops.size() && !bag.empty(); ++attempt) {
    // The roll runs from 1 to 100 and passes up to 50: a draw of 49 gives 50 and passes, a draw of
    // 50 gives 51 and fails. A failed roll uses up an attempt but makes no pick, so only one
    // number is drawn.
    if (shadow.Next(100) + 1 > 50) continue;
    const int32_t index = shadow.Next(static_cast<int32_t>(bag.size()));
    visited.push_back(bag[static_cast<size_t>(index)]);
    bag.erase(bag.begin() + index);
  }
  // The seed must give some visits but not all; otherwise the test would not tell a working chance
  // from one that always fails or always passes.
  ASSERT_FALSE(visited.empty());
  ASSERT_LT(visited.size(), troops.size());
  // The game's generator is seeded just before the call, after all preparation, so the action's
  // first roll is the first draw from the seed.
  SetRandSeed(seed);
  Engine->SelSubUnits = troops;
  EXPECT_EQ(Engine->AltercuSubUnit({"ApplyToList", "Probability 50", "ChgPtsHealth -1"}), 0);
  std::vector<std::string> expected;
  for (TSubUnit* subUnit : visited) expected.push_back(Of(*subUnit, "health changed to ", subUnit->MaxHits() - 1));
  std::vector<std::string> visits;
  for (const std::string& line : Engine->Report)
    if (line.find("health changed to") != std::string::npos) visits.push_back(line);
  // Comparing the lines as a sequence checks the order of the visits, not just which sub-units
  // were hit.
  EXPECT_EQ(visits, expected);
  for (TSubUnit* subUnit : troops) {
    const bool wasVisited = std::find(visited.begin(), visited.end(), subUnit) != visited.end();
    EXPECT_EQ(subUnit->Hits, subUnit->MaxHits() - (wasVisited ? 1 : 0)) << subUnit->UID;
  }
  // The action leaves the last visited sub-unit selected, not the regiment chosen in SetUp.
  EXPECT_EQ(Engine->SelSubUnit, visited.back());
}

TEST_F(AlterSubUnitsTest, OnlyTheFirstWordOfAPieceNamesASubCommand) {
  // The UID is copied because the regiment is looked up, and named in the report, after it has
  // been killed, when the pointer must no longer be followed.
  const int32_t uid = Regiment->UID;
  // The attribute word holds the letters of Kill; the stack has no such attribute.
  EXPECT_EQ(Engine->AltercuSubUnit({"SkipAttribs 100 NoKill", "ChgPtsHealth -1"}), 0);
  EXPECT_EQ(TForceIndex::FindSubUnit(uid), Regiment);
  EXPECT_EQ(Regiment->Hits, Regiment->MaxHits() - 1);
  EXPECT_FALSE(ReportHas("killed"));
  // "kill" in any case is the tag.
  EXPECT_EQ(Engine->AltercuSubUnit({"kill", "ChgPtsHealth -1"}), 0);
  EXPECT_EQ(TForceIndex::FindSubUnit(uid), nullptr);
  EXPECT_EQ(Engine->SelSubUnit, nullptr);
  EXPECT_TRUE(ReportHas("AlterCuSubUnit, killed this SubUnit " + std::to_string(uid)));
  // Pieces after the kill are not applied to the dead sub-unit, although the call still returns 0.
  EXPECT_FALSE(ReportHas(std::to_string(uid) + " health changed"));
}

TEST_F(AlterSubUnitsTest, SkipAttribsSkipsSubUnitsOfAStackWithTheAttribute) {
  std::vector<TSubUnit*> troops = Troops();
  ASSERT_TRUE(Corps->HasAttribute("LineTroops"));
  Engine->SelSubUnits = troops;
  // The first number is the skip chance and the words after it are attributes; one match is
  // enough. Here the first word does not match, the second does, and at 100 percent every sub-unit
  // is passed over.
  EXPECT_EQ(Engine->AltercuSubUnit({"ApplyToList", "SkipAttribs 100 Absent LineTroops", "ChgPtsHealth -1"}), 0);
  for (TSubUnit* subUnit : troops) EXPECT_EQ(subUnit->Hits, subUnit->MaxHits()) << subUnit->UID;
  EXPECT_TRUE(ReportHas("SkipProba: 100 Triggering attribute: LineTroops"));
  // A skip chance of 0 never skips.
  Engine->SelSubUnits = troops;
  EXPECT_EQ(Engine->AltercuSubUnit({"ApplyToList", "SkipAttribs 0 LineTroops", "ChgPtsHealth -1"}), 0);
  for (TSubUnit* subUnit : troops) EXPECT_EQ(subUnit->Hits, subUnit->MaxHits() - 1) << subUnit->UID;
  // A chance without an attribute is an error, and so is the bare tag further down; each has its
  // own message.
  EXPECT_EQ(Engine->AltercuSubUnit({"SkipAttribs 50"}), 1);
  EXPECT_EQ(Last(), Line({"=> AlterCuSubUnit, SkipAttribs specified but missing first attribute"}));
  Engine->SelSubUnit = Regiment;
  EXPECT_EQ(Engine->AltercuSubUnit({"SkipUnitAttribs"}), 1);
  EXPECT_EQ(Last(), Line({"=> AlterCuSubUnit, SkipUnitAttribs specified but missing argument for Probability"}));
}

TEST_F(AlterSubUnitsTest, AMissingValueEndsTheActionAfterTheEarlierSubCommands) {
  // The piece with the missing value stands first, yet the two hits are still lost: the action
  // works through its sub-commands in its own order, not in the order of the pieces, and stops
  // where the value is missing.
  EXPECT_EQ(Engine->AltercuSubUnit({"ChgPtsCohesion", "ChgPtsHealth -2"}), 1);
  EXPECT_EQ(Regiment->Hits, Regiment->MaxHits() - 2);
  EXPECT_EQ(Last(), Line({"=> AlterCuSubUnit, ChgPtsCohesion specified but missing argument"}));
  Engine->SelSubUnit = Regiment;
  EXPECT_EQ(Engine->AltercuSubUnit({"Probability"}), 1);
  EXPECT_EQ(Last(), Line({"=> AlterCuSubUnit, Probability specified but missing argument"}));
  EXPECT_EQ(Engine->AltercuSubUnit({"Move"}), 1);
  EXPECT_EQ(Last(), Line({"=> AlterCuSubUnit, Move specified but missing argument"}));
}

TEST_F(AlterSubUnitsTest, ConvertChangesTheModelOrReportsNoPathAndRenamesEitherWay) {
  const int32_t own = Regiment->ModelUID;
  // SELF stands for the regiment's present model, so there is no path to follow. The new name is a
  // single word: Guard is taken and Royal is dropped.
  EXPECT_EQ(Engine->AltercuSubUnit({"Convert SELF Guard Royal"}), 0);
  EXPECT_EQ(Regiment->ModelUID, own);
  EXPECT_EQ(Regiment->Name, "Guard");
  EXPECT_TRUE(ReportHas("Upgrade could not be done, no upgrade path, found: " + std::to_string(own)));
  // Any valid model other than the regiment's own will do, so this picks 0, or 1 if the regiment
  // already has 0.
  int32_t other = own == 0 ? 1 : 0;
  Engine->SelSubUnit = Regiment;
  EXPECT_EQ(Engine->AltercuSubUnit({"ModelUID " + std::to_string(other)}), 0);
  EXPECT_EQ(Regiment->ModelUID, other);
  EXPECT_TRUE(ReportHas("changed to model " + std::to_string(other)));
  // A model the table does not hold changes nothing.
  Engine->SelSubUnit = Regiment;
  // UIDs count from 0, so the table's count is the first UID it does not hold.
  EXPECT_EQ(Engine->AltercuSubUnit({"Convert " + std::to_string(Models->Count())}), 0);
  EXPECT_EQ(Regiment->ModelUID, other);
  Engine->SelSubUnit = Regiment;
  EXPECT_EQ(Engine->AltercuSubUnit({"Convert"}), 1);
  // Convert and ModelUID share one handler, so the message names ModelUID even when the piece said
  // Convert.
  EXPECT_EQ(Last(), Line({"=> AlterCuSubUnit, ModelUID specified but erroneous arguments"}));
}

TEST_F(AlterSubUnitsTest, LeaderSubCommandsActOnLeadersOnly) {
  TSubUnit* general = nullptr;
  for (int32_t s = 0; s < Corps->GetUnit(0)->Count() && !general; ++s)
    if (Corps->GetUnit(0)->GetSubUnit(s)->IsLeader()) general = Corps->GetUnit(0)->GetSubUnit(s);
  ASSERT_NE(general, nullptr);
  ASSERT_EQ(general->GetUnit()->UID, AlterBrassac);
  // The regiment is still selected here. Leader sub-commands pass over it silently and return 0,
  // leaving no line in the report.
  EXPECT_EQ(Engine->AltercuSubUnit({"ChgSeniority 2", "LeaderActive"}), 0);
  EXPECT_FALSE(ReportHas("seniority"));
  EXPECT_FALSE(ReportHas("activated"));
  const int32_t seniority = general->GetSeniority();
  Engine->SelSubUnit = general;
  EXPECT_EQ(Engine->AltercuSubUnit({"ChgSeniority 2", "LeaderUnactive"}), 0);
  EXPECT_EQ(general->GetSeniority(), seniority + 2);
  // The active state is kept on the leader's unit, not on the leader itself.
  EXPECT_EQ(general->GetUnit()->Activated, 0);
  EXPECT_EQ(Last(), Of(*general, "is now unactive:", 0));
  Engine->SelSubUnit = general;
  EXPECT_EQ(Engine->AltercuSubUnit({"LeaderActive"}), 0);
  EXPECT_EQ(general->GetUnit()->Activated, 1);
  Engine->SelSubUnit = general;
  EXPECT_EQ(Engine->AltercuSubUnit({"ChgSeniority"}), 1);
  EXPECT_EQ(Last(), Line({"AlterCuSubUnit, ChgSeniority specified but missing argument"}));
}

TEST_F(AlterSubUnitsTest, ChgXPLevelRaisesTheLevelStepByStepUpToTheTop) {
  Regiment->SetExperience(0);
  const int32_t start = Regiment->GetExpLevel();
  EXPECT_EQ(Engine->AltercuSubUnit({"ChgXPLevel 2"}), 0);
  EXPECT_EQ(Regiment->GetExpLevel(), start + 2);
  EXPECT_EQ(Last(), Of(*Regiment, "level changed to ", start + 2));
  Engine->SelSubUnit = Regiment;
  // A step far beyond the scale stops at the highest level, which is then read back as the top, so
  // the test needs no fixed number of levels.
  EXPECT_EQ(Engine->AltercuSubUnit({"ChgXPLevel 1000"}), 0);
  const int32_t top = Regiment->GetExpLevel();
  Engine->SelSubUnit = Regiment;
  EXPECT_EQ(Engine->AltercuSubUnit({"ChgXPLevel 1"}), 0);
  EXPECT_EQ(Regiment->GetExpLevel(), top);
  EXPECT_LE(Regiment->Experience, 10000);
}

TEST_F(AlterSubUnitsTest, FixingGoesToTheUnitOrToEveryUnitOfTheStack) {
  EXPECT_EQ(Engine->AltercuSubUnit({"SetFixing 2"}), 0);
  EXPECT_EQ(Regiment->GetUnit()->LockTurns, 2);
  Engine->SelSubUnit = Regiment;
  EXPECT_EQ(Engine->AltercuSubUnit({"SetParentGroupFixing 999"}), 0);
  // The order went through one regiment, but the lock must reach all units of its stack, replacing
  // the 2 turns set on its own unit.
  for (int32_t u = 0; u < Corps->Count(); ++u) EXPECT_EQ(Corps->GetUnit(u)->LockTurns, 999);
}

TEST_F(AlterSubUnitsTest, MoveTakesALandStackOnlyToALandRegion) {
  int32_t land = -1, water = -1;
  // Finds the first land region other than the one the corps stands in, and the first water
  // region. The value -1 means none was found, which the asserts below turn into a failure.
  for (int32_t uid = 0; uid < RegionDefs->Count(); ++uid) {
    if (RegionDefs->IsLandRegion(uid) && uid != AlterMarches && land < 0) land = uid;
    if (RegionDefs->IsWaterRegion(uid) && water < 0) water = uid;
  }
  ASSERT_GE(land, 0);
  ASSERT_GE(water, 0);
  // A water region is a valid target that this stack cannot enter: the call returns 0 and the
  // corps stays, while an unknown UID returns 1.
  EXPECT_EQ(Engine->AltercuSubUnit({"Move " + std::to_string(water)}), 0);
  EXPECT_EQ(Corps->StartSubSpace, AlterMarches);
  Engine->SelSubUnit = Regiment;
  const std::string beyond = std::to_string(RegionDefs->Count());
  EXPECT_EQ(Engine->AltercuSubUnit({"Move " + beyond}), 1);
  EXPECT_EQ(Last(), Line({"=> AlterCuSubUnit, Unknown Region, UID:", beyond}));
  // The refused move must not have created a region entry for the unknown UID.
  EXPECT_EQ(Ard->Regions->Fetch(RegionDefs->Count(), false), nullptr);
  Engine->SelSubUnit = Regiment;
  EXPECT_EQ(Engine->AltercuSubUnit({"Move " + std::to_string(land)}), 0);
  EXPECT_EQ(Corps->StartSubSpace, land);
  ASSERT_NE(Corps->pStartRegion(), nullptr);
  EXPECT_EQ(Corps->pStartRegion()->UID, land);
  EXPECT_EQ(Engine->SelRegion, Corps->pStartRegion());
  EXPECT_TRUE(ReportHas("Land Stack " + Corps->GetName()));
  // Out of the city is always possible for a land stack.
  Engine->SelSubUnit = Regiment;
  // The stack is put inside first, so that the word out has something to change.
  Corps->SetInStructure(1);
  EXPECT_EQ(Engine->AltercuSubUnit({"Move out"}), 0);
  EXPECT_EQ(Corps->InStructure, 0);
}

TEST_F(AlterSubUnitsTest, AScriptAltersTheSubUnitsItSelected) {
  std::vector<TSubUnit*> troops = Troops();
  Engine->SelFaction = nullptr;
  // Runs the action from script text, which has to select faction, group and sub-units itself
  // because the faction was cleared. The plural tag reaches the same action, and two attempts on a
  // longer list end with the budget line.
  EXPECT_EQ(RunActions({"SelectFaction = ARD", "SelectGroup = " + std::to_string(AlterFirstCorps),
                        "SelectSubUnits = ", "AlterCuSubUnits = ApplyToList;Attempts 2;ChgPtsHealth -1"}),
            0);
  EXPECT_TRUE(ReportHas("All Attempts done, breaking loop"));
}

}  // namespace
}  // namespace tolk::testing
