// Tests of the script actions on regional decisions: the decision pool, decisions put into effect in a region and
// the areas excluded from decisions, on the demo scenario.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/dates.h"
#include "definitions/region_decisions.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "script/event_script_fixture.h"
#include "script/script_engine.h"
#include "script_world_fixture.h"
#include "support/test_services.h"

namespace tolk::testing {
namespace {

// UIDs in the table of decision definitions. The script parameters below write them as the texts
// "1" and "2".
constexpr int32_t Requisition = 1;  // lasts one turn
constexpr int32_t School = 2;       // lasts six turns

// Calls the decision actions directly on the engine, with the turn fixed at 10 and a region of
// Ardenia selected. An action returns its number of errors, while a warning returns 0 and changes
// nothing, so the tests also look at the faction's own records and at the last report line.
class DecisionActionsTest : public ScriptWorldTest {
 protected:
  void SetUp() override {
    ScriptWorldTest::SetUp();
    // UIDs count from 0, so using 1 and 2 takes at least three definitions.
    ASSERT_GE(Game.RgnDecisionDefs->Count(), 3);
    // The start turns and report texts below are worked out against turn 10.
    Game.CurrentTurn = 10;
    int32_t own = -1;
    // Stops at the first region that Ardenia owns; own stays -1 if there is none, and the check
    // below then ends the set-up.
    for (int32_t uid = 0; uid < RegionDefs->Count() && own < 0; ++uid)
      if (Game.RegionCmns->GetOwner(uid) == Ard) own = uid;
    ASSERT_GE(own, 0);
    Engine->SelRegion = Ard->Regions->Fetch(own, true);
  }
  std::string Name(int32_t uid) const { return Game.RgnDecisionDefs->Get(uid)->Name; }
};

// A list with an odd number of pieces is refused as a whole, so even its complete first pair has
// no effect to look for.
TEST_F(DecisionActionsTest, ThePoolTakesPairsOnlyAndDropsEntriesBelowOne) {
  EXPECT_EQ(Engine->ChgRgnDecisionFP({"1", "2", "2"}), 1);
  EXPECT_EQ(Last(), ReportText(0, {"=> ChgRgnDecisionFP, Specify a list of paired values: RgnDecisionUID|Variation"}));
  EXPECT_FALSE(Ard->DecisionUses.HasKey(2));
  Ard->DecisionUses.Clear();
  // Pairs are a decision and a change: School gains 3, while Requisition would fall to -4 and so
  // gets no entry.
  EXPECT_EQ(Engine->ChgRgnDecisionFP({"2", "3", "1", "-4"}), 0);
  EXPECT_EQ(Ard->DecisionUses.GetValue(School), 3);
  EXPECT_FALSE(Ard->DecisionUses.HasKey(Requisition));  // a missing entry is made only for a positive result
  // The line for School is the last but one, as one more line follows it for the second pair.
  EXPECT_EQ(Engine->Report[Engine->Report.size() - 2],
            ReportText(0, {"Current Region Decisions allowed", Name(School), "3"}));
  // 3 - 3 is 0, and an entry that falls below 1 is removed, not kept at zero.
  EXPECT_EQ(Engine->ChgRgnDecisionFP({"2", "-3"}), 0);
  EXPECT_FALSE(Ard->DecisionUses.HasKey(School));
  Engine->SelFaction = nullptr;
  // The missing faction and the empty list are counted separately.
  EXPECT_EQ(Engine->ChgRgnDecisionFP({}), 2);
}

TEST_F(DecisionActionsTest, ADecisionMustStartInItsLifetime) {
  struct Case {
    int32_t duration;
    int32_t startTurn;
    bool added;
  };
  // Added at turn 10: a one-turn decision of turn 9 ended at turn 10, a six-turn one of turn 4 too.
  const std::vector<Case> cases{{1, 10, true}, {1, 9, false}, {6, 5, true}, {6, 4, false}, {6, 11, false}};
  TRgnDecisionDef* def = Game.RgnDecisionDefs->Get(Requisition);
  const int32_t region = Engine->SelRegion->UID;
  for (const Case& c : cases) {
    def->Duration = c.duration;
    // An identical decision already in the region would be refused as a twin, which would spoil
    // the result of the case, so it is removed first.
    Ard->RemRgnDecisionAct(region, Requisition);
    Engine->Report.clear();
    EXPECT_EQ(Engine->AddRgnDecisionAct({"1", TurnToDate(c.startTurn)}), 0);
    // The action returns 0 whether or not it adds the decision, so the outcome is read from the
    // faction's list.
    const bool added = Ard->FindRgnDecisionAct(region, Requisition) >= 0;
    EXPECT_EQ(added, c.added) << c.duration << " " << c.startTurn << " " << Last();
  }
  Ard->RemRgnDecisionAct(region, Requisition);
  // The duration of 6 in this warning is the one the last case of the table wrote into the
  // definition.
  EXPECT_EQ(Engine->AddRgnDecisionAct({"1", TurnToDate(4)}), 0);
  EXPECT_EQ(Last(), ReportText(0, {"[WARNING] AddRgnDecisionAct, the decision is already too old, compared to its "
                                   "duration",
                                   Name(Requisition), "Turn Added", "4", "Current Turn", "10", "Duration", "6"}));
  EXPECT_EQ(Engine->AddRgnDecisionAct({"1", TurnToDate(11)}), 0);
  EXPECT_EQ(Last(), ReportText(0, {"[WARNING] AddRgnDecisionAct, the decision can't be added in the future",
                                   Name(Requisition), "Turn Added", "11", "Current Turn", "10"}));
}

// Follows one decision from adding to removal. Adding it twice and removing it twice each end in a
// warning with a return value of 0, so a script may repeat either action without an error.
TEST_F(DecisionActionsTest, CurrentInAnyCaseUsesTheCurrentTurnAndATwinIsRefused) {
  const int32_t region = Engine->SelRegion->UID;
  Ard->RemRgnDecisionAct(region, Requisition);
  EXPECT_EQ(Engine->AddRgnDecisionAct({"1", "current"}), 0);
  EXPECT_EQ(Ard->GetRgnDecisionActTurn(region, Requisition), 10);
  EXPECT_EQ(Last(), ReportText(0, {"AddRgnDecisionAct", "The decision", Name(Requisition), "is now active in",
                                   std::to_string(region), Engine->SelRegion->GetName(), "with a start turn of", "10",
                                   "(current turn is:", "10", ")"}));
  EXPECT_EQ(Engine->AddRgnDecisionAct({"1", "CURRENT"}), 0);
  EXPECT_EQ(Last(), ReportText(0, {"[WARNING] AddRgnDecisionAct",
                                   "the decision was not added, an identical decision was already there",
                                   Name(Requisition)}));
  EXPECT_EQ(Engine->RemRgnDecisionAct({"1"}), 0);
  EXPECT_EQ(Last(), ReportText(0, {"RemRgnDecisionAct", "The decision", Name(Requisition), "has been removed in",
                                   Name(Requisition), std::to_string(region), Engine->SelRegion->GetName()}));
  EXPECT_EQ(Engine->RemRgnDecisionAct({"1"}), 0);
  EXPECT_EQ(Last(), ReportText(0, {"[WARNING] RemRgnDecisionAct", "No such decision to remove in the current region",
                                   Name(Requisition), std::to_string(region), Engine->SelRegion->GetName()}));
}

// The date has to match exactly: a month of one digit or a blank in front gives turn -1, and a
// blank before "current" does the same. Decision 0 is refused although the table has an entry for
// it, and so is the first UID past the end.
TEST_F(DecisionActionsTest, BadDatesAndDecisionZeroAreRefused) {
  struct Case {
    TScriptParams params;
    std::vector<std::string> lines;
  };
  const std::string count = std::to_string(Game.RgnDecisionDefs->Count());
  const std::vector<Case> cases{
      {{"1", "1850/3/01"}, {"=> AddRgnDecisionAct, Invalid turn added, erroneous date, turn added -1"}},
      {{"1", " 1850/03/01"}, {"=> AddRgnDecisionAct, Invalid turn added, erroneous date, turn added -1"}},
      {{"1", " current"}, {"=> AddRgnDecisionAct, Invalid turn added, erroneous date, turn added -1"}},
      {{"0", "CURRENT"}, {"=> AddRgnDecisionAct, Invalid decision, UID found 0"}},
      {{count, "CURRENT"}, {"=> AddRgnDecisionAct, Invalid decision, UID found " + count}},
  };
  for (const Case& c : cases) {
    Engine->Report.clear();
    EXPECT_EQ(Engine->AddRgnDecisionAct(c.params), 1) << c.params[1];
    EXPECT_EQ(Last(), "Line 0:  " + c.lines.back());
  }
  EXPECT_EQ(Engine->AddRgnDecisionAct({"1"}), 1);
  EXPECT_EQ(Last(), ReportText(0, {"=> Syntax is AddRgnDecisionAct = <RgnDecisionUID>;<yyyy/mm/dd_or_CURRENT>"}));
  Engine->SelFaction = nullptr;
  Engine->SelRegion = nullptr;
  // Four faults at once: no faction, no region, decision 0 and a bad date. The removal takes no
  // date, so it counts three.
  EXPECT_EQ(Engine->AddRgnDecisionAct({"0", "x"}), 4);
  EXPECT_EQ(Engine->RemRgnDecisionAct({"0"}), 3);
  EXPECT_EQ(Last(), ReportText(0, {"=> RemRgnDecisionAct, Invalid decision, UID found", "0"}));
}

TEST_F(DecisionActionsTest, EveryExclusionThatCanBeMadeCanBeLifted) {
  Ard->DecisionExclAreas.Clear();
  // The first and the last area are the ends of the valid range; unlike decision 0, area 0 is
  // accepted.
  const int32_t last = Areas->Count() - 1;
  for (int32_t area : {0, last}) {
    EXPECT_EQ(Engine->AddRgnDecisionExcl({std::to_string(area)}), 0);
    EXPECT_EQ(Last(), ReportText(0, {"AddRgnDecisionExcl, Area", std::to_string(area), Areas->Get(area)->Name,
                                     "added"}));
  }
  // Excluding an area again is no error and adds no second entry, so the count stays at 2 and one
  // removal per area empties the list.
  EXPECT_EQ(Engine->AddRgnDecisionExcl({"0"}), 0);
  EXPECT_EQ(Ard->DecisionExclAreas.Count(), 2);
  for (int32_t area : {0, last}) {
    EXPECT_EQ(Engine->RemRgnDecisionExcl({std::to_string(area)}), 0);
    EXPECT_EQ(Last(), ReportText(0, {"RemRgnDecisionExcl, Area", std::to_string(area), Areas->Get(area)->Name,
                                     "deleted"}));
  }
  EXPECT_EQ(Ard->DecisionExclAreas.Count(), 0);
  // The UIDs just outside either end, -1 and the count of areas, are errors for adding as well as
  // for removing.
  for (const std::string& bad : {std::to_string(last + 1), std::string("-1"), std::string("x")}) {
    EXPECT_EQ(Engine->AddRgnDecisionExcl({bad}), 1) << bad;
    EXPECT_EQ(Engine->RemRgnDecisionExcl({bad}), bad == "x" ? 0 : 1) << bad;
  }
  // A text that is no number is reported by this action as UID -1.
  EXPECT_EQ(Engine->AddRgnDecisionExcl({"x"}), 1);
  EXPECT_EQ(Last(), ReportText(0, {"=> AddRgnDecisionExcl, Invalid Area, UID found", "-1"}));
  EXPECT_EQ(Engine->RemRgnDecisionExcl({"1", "2"}), 1);
  EXPECT_EQ(Last(), ReportText(0, {"=> Syntax is RemRgnDecisionExcl = <AreaUID>"}));
}

}  // namespace
}  // namespace tolk::testing
