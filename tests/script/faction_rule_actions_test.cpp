// Tests of the script actions on a faction's garrison rules, one-turn modifiers and map knowledge, and on the
// legitimate owners of regions, on the demo scenario.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/global_paths.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/unit_defs.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "script/script_engine.h"
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk::testing {
namespace {

// Loads the demo scenario for each test and keeps its engine and two factions at hand. Loading
// happens in the constructor, which cannot use the ASSERT macros because they return from the
// function, so its outcome is stored and SetUp checks it before a test touches the pointers. SetUp
// also selects Ardenia and empties its garrison rules and one-turn modifiers, so that a test can
// compare their stored text exactly.
class FactionRuleActionsTest : public DemoGameTest {
 protected:
  FactionRuleActionsTest() : game_(CreateGameSim()) {
    loaded_ = LoadDemoScenario(game_, Mod);
    Ard = game_.FindFactionByTag("ARD");
    Vol = game_.FindFactionByTag("VOL");
    engine_ = game_.ScriptEngine.get();
    ScriptReportBase = scratch_.Root + "Scripts\\ScriptReport";
    ScriptPreParseFile = scratch_.Root + "Scripts\\ScriptPreParse.txt";
    ScriptPostParseFile = scratch_.Root + "Scripts\\ScriptPostParse.txt";
  }

  void SetUp() override {
    ASSERT_TRUE(loaded_);
    ASSERT_NE(Ard, nullptr);
    ASSERT_NE(Vol, nullptr);
    // The tests use small fixed UIDs for areas and unit definitions, which need more than an empty
    // table behind them.
    ASSERT_GT(Areas->Count(), 1);
    ASSERT_GT(UnitDefs->Count(), 1);
    engine_->SelFaction = Ard;
    Ard->ClearGarrisons();
    Ard->ResetOneTurnMods();
  }

  // The raw text of the record is read, since the tests check how a rule is written down and not
  // only what it does.
  std::string Garrisons() const { return Ard->TextSlots[TFaction::TextGarrisonInfos]; }
  std::string OneTurnMods() const { return Ard->TextSlots[TFaction::TextOneTurnMods]; }
  // Calling back() on an empty vector is undefined, so an empty report gives an empty string.
  std::string Last() const { return engine_->Report.empty() ? std::string() : engine_->Report.back(); }
  // Runs the lines as the actions of one event; the run's errors.
  int32_t RunActions(const std::vector<std::string>& actions) {
    engine_->ScriptLines = {"StartEvent = Rules|1|0|NULL|NULL|NULL|NULL", "Actions"};
    for (const std::string& line : actions) engine_->ScriptLines.push_back(line);
    engine_->ScriptLines.push_back("EndEvent");
    return engine_->Parse(ScriptReportBase);
  }

  TempFolder scratch_;
  TGameSim& game_;
  bool loaded_ = false;
  TScriptEngine* engine_ = nullptr;
  TFaction* Ard = nullptr;
  TFaction* Vol = nullptr;
};

// ---- Garrison rules ----

TEST_F(FactionRuleActionsTest, ALaterGarrisonRuleForTheSameAreaAndTypeReplacesTheEarlier) {
  rulAutoGarrison = 1;
  EXPECT_EQ(engine_->AddGarrison({"1", "2", "3", "40"}), 0);
  EXPECT_EQ(engine_->AddGarrison({"1", "3", "3", "10"}), 0);
  // Area 1 with type 2 is the same pair as in the first call, so this rule takes its place
  // although unit and chance differ. The second call has type 3 and stays, which leaves two rules.
  EXPECT_EQ(engine_->AddGarrison({"1", "2", "4", "60", "a", "b", "c", "d"}), 0);
  EXPECT_EQ(Ard->CountGarrisonInfos(), 2);
  EXPECT_EQ(Garrisons().find("1|2|3|40|"), std::string::npos);
  // The four extra pieces are accepted, but the record ends in Gar1 to Gar4 and not in the letters
  // given.
  EXPECT_NE(Garrisons().find("1|2|4|60|Gar1|Gar2|Gar3|Gar4"), std::string::npos);
  EXPECT_EQ(Last(), "Line 0:  Add Garrison , Added this garrison: AreaUID: 1 StrucType (Kind or Family): 2 "
                    "UnitDefUID: 4 Chance PerRPL or LVL: 60");
}

TEST_F(FactionRuleActionsTest, GarrisonRulesAreCheckedBeforeTheyAreStored) {
  // UIDs start at 0, so the count less one is the last good value and the count itself the first
  // bad one.
  const std::string lastArea = std::to_string(Areas->Count() - 1);
  const std::string beyondArea = std::to_string(Areas->Count());
  const std::string lastUnit = std::to_string(UnitDefs->Count() - 1);
  const std::string beyondUnit = std::to_string(UnitDefs->Count());
  // Each limit is tried on both sides. Under rule 1 types from -1 to 5 pass while -2 and 6 fail,
  // and a chance of 0 is an error; under rule 2 type 60 passes and a chance of 0 or -5 is stored
  // as 100. A line with all four fields wrong counts 4 errors.
  const struct {
    int32_t rule;
    TScriptParams pieces;
    int32_t errors;
    std::string stored;  // the record's first four fields; empty: nothing stored
  } cases[] = {
      {1, {"-1", "2", "3", "40"}, 0, "-1|2|3|40|"},
      {1, {lastArea, "2", "3", "40"}, 0, lastArea + "|2|3|40|"},
      {1, {beyondArea, "2", "3", "40"}, 1, ""},
      {1, {"-2", "2", "3", "40"}, 1, ""},
      {1, {"1", "-1", "3", "40"}, 0, "1|-1|3|40|"},
      {1, {"1", "5", "3", "40"}, 0, "1|5|3|40|"},
      {1, {"1", "6", "3", "40"}, 1, ""},
      {1, {"1", "-2", "3", "40"}, 1, ""},
      {2, {"1", "60", "3", "40"}, 0, "1|60|3|40|"},
      {1, {"1", "2", lastUnit, "40"}, 0, "1|2|" + lastUnit + "|40|"},
      {1, {"1", "2", beyondUnit, "40"}, 1, ""},
      {1, {"1", "2", "-1", "40"}, 1, ""},
      {1, {"1", "2", "3", "0"}, 1, ""},
      {1, {"1", "2", "3", "1"}, 0, "1|2|3|1|"},
      {2, {"1", "2", "3", "0"}, 0, "1|2|3|100|"},
      {2, {"1", "2", "3", "-5"}, 0, "1|2|3|100|"},
      {1, {"1", "2", "3", "+25"}, 0, "1|2|3|25|"},
      {1, {beyondArea, "9", beyondUnit, "0"}, 4, ""},
      {1, {"1", "2", "3"}, 1, ""},
      {1, {"1", "2", "3", "40", "a"}, 1, ""},
  };
  for (const auto& c : cases) {
    rulAutoGarrison = c.rule;
    // The rules of the row before must go, because the check below expects the new record at the
    // very front of the text.
    Ard->ClearGarrisons();
    // The label reads the first three pieces, so a row added to the table needs at least three.
    const std::string label = c.pieces[0] + "|" + c.pieces[1] + "|" + c.pieces[2] + " rule " + std::to_string(c.rule);
    EXPECT_EQ(engine_->AddGarrison(c.pieces), c.errors) << label;
    if (c.stored.empty()) {
      EXPECT_EQ(Ard->CountGarrisonInfos(), 0) << label;
    } else {
      // Searching backwards from position 0 can only match at the start, so this asks whether the
      // text begins with the expected fields and leaves the rest of the record open.
      EXPECT_EQ(Garrisons().rfind(c.stored, 0), 0u) << label << " " << Garrisons();
    }
  }
  // A wrong count reports the syntax only, before the faction is looked at.
  engine_->SelFaction = nullptr;
  engine_->Report.clear();
  EXPECT_EQ(engine_->AddGarrison({"1", "2", "3"}), 1);
  ASSERT_EQ(engine_->Report.size(), 1u);
  EXPECT_EQ(engine_->Report[0].rfind("Line 0:  => Add Garrison , syntax is: AddGarrison = AreaUID or -1", 0), 0u);
  EXPECT_EQ(engine_->AddGarrison({"1", "2", "3", "40"}), 1);
  EXPECT_EQ(Last(), "Line 0:  => AddGarrison: No faction selected");
}

TEST_F(FactionRuleActionsTest, ClearingGarrisonsWithAParameterWarnsAndStillClears) {
  rulAutoGarrison = 1;
  EXPECT_EQ(RunActions({"SelectFaction = ARD", "AddGarrison = 1;2;3;40", "ClearGarrisons = now"}), 0);
  EXPECT_EQ(Ard->CountGarrisonInfos(), 0);
  // The total of warnings stands in the last line but one of the report. The parameter adds to
  // that total but not to the errors returned by the run.
  EXPECT_EQ(engine_->Report[engine_->Report.size() - 2], "Warning(s) found: 1");
  engine_->SelFaction = nullptr;
  engine_->CurrentLine = 0;
  EXPECT_EQ(engine_->ClearGarrisons({}), 1);
  EXPECT_EQ(Last(), "Line 0:  => Clear Garrisons: No faction selected");
}

// ---- One-turn modifiers ----

TEST_F(FactionRuleActionsTest, OneTurnAmountsAddUpAndMinus9999RemovesThem) {
  // The steps build on each other and must stay in this order. The amounts go 10, 10 + 5 = 15, 15
  // + 5 = 20, and then -9999 removes the entry instead of being added. An entry for area -1 also
  // answers for area 4, which gives 7. The last two steps are refused, so they repeat the text and
  // value of the step before them.
  const struct {
    TScriptParams pieces;
    int32_t errors;
    std::string text;
    int32_t value;  // for ARD in area 4
  } steps[] = {
      {{"*ForcedMarchMod*", "ARD", "4", "10"}, 0, "*forcedmarchmod*&ARD&4&10", 10},
      {{"*forcedmarchmod*", "ARD", "4", "5"}, 0, "*forcedmarchmod*&ARD&4&15|", 15},
      {{"*forcedmarchmod*", "ARD", "4", "+5"}, 0, "*forcedmarchmod*&ARD&4&20|", 20},
      {{"*forcedmarchmod*", "ARD", "4", "-9999"}, 0, "", 0},
      {{"*forcedmarchmod*", "ARD", "-1", "7"}, 0, "*forcedmarchmod*&ARD&-1&7", 7},
      {{"*forcedmarchmod*", "ARD VOL", "4", "3"}, 0, "*forcedmarchmod*&ARD VOL&4&3|", 3},
      {{"*marchmod*", "ARD", "4", "3"}, 1, "*forcedmarchmod*&ARD VOL&4&3|", 3},
      {{"*forcedmarchmod*", "ARD", "4"}, 1, "*forcedmarchmod*&ARD VOL&4&3|", 3},
  };
  for (const auto& s : steps) {
    EXPECT_EQ(engine_->ChgOneTurnMod(s.pieces), s.errors) << s.pieces.back();
    EXPECT_EQ(OneTurnMods(), s.text) << s.pieces.back();
    EXPECT_EQ(Ard->GetOneTurnMod("ARD", 4), s.value) << s.pieces.back();
  }
  EXPECT_EQ(engine_->ChgOneTurnMod({"*forcedmarchmod*", "VOL", "4", "2"}), 0);
  EXPECT_EQ(Last(), "Line 0:  Change One Turn Modifier, Forced March, *forcedmarchmod* Faction Tags VOL AreaUID: 4 "
                    "value is: 2");
  // The modifier is turned to lower case before it is looked up, so the refusal shows it that way
  // and not as written.
  EXPECT_EQ(engine_->ChgOneTurnMod({"*MarchMod*", "ARD", "4", "3"}), 1);
  EXPECT_EQ(Last(), "Line 0:  => Change One Turn Modifier: Unknown Modifier, found: *marchmod*");
}

// ---- Map knowledge ----

TEST_F(FactionRuleActionsTest, KnownRegionsChangeEveryFactionOrTheSelectedOneByTheExplorationRule) {
  const int32_t a = 3, b = 5;
  // Rule 0 refuses the commands outright. Rule 1 changes both factions, whoever is selected. Rules
  // 2 and 3 change the selected faction alone, and rule 2 without a selection is an error.
  const struct {
    int32_t rule;
    bool selected;
    int32_t errors;
    bool ardChanged, volChanged;
  } cases[] = {
      {0, true, 1, false, false},  {0, false, 1, false, false}, {1, false, 0, true, true},
      {1, true, 0, true, true},    {2, false, 1, false, false}, {2, true, 0, true, false},
      {3, true, 0, true, false},
  };
  for (const auto& c : cases) {
    rulExploration = c.rule;
    // Both factions start with the whole map known, so a region that is unknown afterwards was
    // made so by this row.
    Ard->SetAllRegionsKnown();
    Vol->SetAllRegionsKnown();
    engine_->SelFaction = c.selected ? Ard : nullptr;
    EXPECT_EQ(engine_->SetUnknownRegions({std::to_string(a), std::to_string(b)}), c.errors) << c.rule;
    EXPECT_EQ(Ard->IsRegionKnown(a), !c.ardChanged) << c.rule;
    EXPECT_EQ(Ard->IsRegionKnown(b), !c.ardChanged) << c.rule;
    EXPECT_EQ(Vol->IsRegionKnown(b), !c.volChanged) << c.rule;
    // Region 4 lies between the two named ones and stays known: the pieces are single regions, not
    // the ends of a range.
    EXPECT_TRUE(Ard->IsRegionKnown(4)) << c.rule;
    EXPECT_EQ(engine_->SetKnownRegions({std::to_string(a)}), c.errors) << c.rule;
    // Holds in refused rows too, because there the region was never made unknown.
    EXPECT_TRUE(Ard->IsRegionKnown(a)) << c.rule;
    EXPECT_EQ(Ard->IsRegionKnown(b), !c.ardChanged) << c.rule;
    EXPECT_EQ(engine_->SetRegionsAllKnown({}), c.errors) << c.rule;
    // After a refusal the region is still known, and after a success it is known again, so one
    // value fits each row.
    EXPECT_EQ(Ard->IsRegionKnown(b), true) << c.rule;
    EXPECT_EQ(Vol->IsRegionKnown(b), !c.volChanged || c.errors == 0) << c.rule;
  }
  rulExploration = 2;
  engine_->SelFaction = nullptr;
  engine_->Report.clear();
  engine_->SetRegionsAllKnown({});
  EXPECT_EQ(engine_->Report, (std::vector<std::string>{"Line 0:  => SetRegionsAllKnown: This command apply to one only "
                                                       "faction when Exploration Rule is Advanced or above."}));
}

TEST_F(FactionRuleActionsTest, AKnowledgeLineReportsEachRegionAndRefusesOneBeyondTheMap) {
  rulExploration = 2;
  Ard->SetAllRegionsKnown();
  const int32_t beyond = RegionDefs->Count();
  engine_->Report.clear();
  // The bad UID in the middle counts one error and does not hold back the regions on either side
  // of it. The piece "+5" is read as 5 and reported without its sign.
  EXPECT_EQ(engine_->SetUnknownRegions({"3", std::to_string(beyond), "+5"}), 1);
  EXPECT_FALSE(Ard->IsRegionKnown(3));
  EXPECT_FALSE(Ard->IsRegionKnown(5));
  // The refusal comes first although its piece was second, so a change to the order in which the
  // handler checks and applies the regions would show here.
  EXPECT_EQ(engine_->Report,
            (std::vector<std::string>{
                "Line 0:  => SetUnknownRegions, Unknown Region, UID: " + std::to_string(beyond),
                "Line 0:  SetUnknownRegions:  3 " + RegionDefs->Get(3)->Name + " is now unknown.",
                "Line 0:  SetUnknownRegions:  5 " + RegionDefs->Get(5)->Name + " is now unknown.",
            }));
}

// ---- Legitimate owners ----

TEST_F(FactionRuleActionsTest, LegitimateOwnersNeedTheDiplomacyModeAndAreSetAtTheEndOfTheRun) {
  // The loop ends at the first region Ardenia holds. Ownership by Ardenia matters because the last
  // part of the test expects the default to be this faction.
  int32_t owned = -1;
  for (int32_t uid = 0; uid < game_.RegionCmns->Count() && owned < 0; ++uid)
    if (game_.RegionCmns->Get(uid)->Owner == Ard) owned = uid;
  ASSERT_GE(owned, 0);
  TRegionCmn& common = *game_.RegionCmns->Get(owned);

  // Below mode 2 nothing happens and nothing counts, even without a faction.
  rulDiplomacyMode = 1;
  engine_->SelFaction = nullptr;
  engine_->SetCurrentRegion(nullptr);
  engine_->Report.clear();
  // Nothing is selected, which counts two errors once the mode is 2. The 0 here shows that the
  // mode is asked first.
  EXPECT_EQ(engine_->SetLegitOwner({}), 0);
  EXPECT_EQ(engine_->SetAllRegionsToDefaultOwner({}), 0);
  EXPECT_FALSE(engine_->LegitOwnersDirty);
  EXPECT_TRUE(engine_->Report.empty());

  rulDiplomacyMode = 2;
  // The missing faction and the missing region are counted separately.
  EXPECT_EQ(engine_->SetLegitOwner({}), 2);
  engine_->SelFaction = Vol;
  engine_->SetCurrentRegion(Vol->Regions->Fetch(owned, true));
  EXPECT_EQ(engine_->SetLegitOwner({}), 0);
  // The owner is kept both as a UID and as a pointer, and the two must name the same faction after
  // each change.
  EXPECT_EQ(common.LegitOwnerUID, Vol->UID);
  EXPECT_EQ(common.LegitOwner, Vol);

  // Twice asked, acted on once at the end: a later line of the same run does not outlast it.
  EXPECT_EQ(RunActions({"SetAllRegionsToDefaultOwner", "SetAllRegionsToDefaultOwner", "SelectFaction = VOL",
                        "SelectRegion = " + std::to_string(owned), "SetLegitOwner"}),
            0);
  EXPECT_EQ(common.LegitOwner, Ard);
  EXPECT_EQ(common.LegitOwnerUID, Ard->UID);
  // The request is used up by the run. Left standing, it could bring the defaults back at the end
  // of a later one.
  EXPECT_FALSE(engine_->LegitOwnersDirty);
}

}  // namespace
}  // namespace tolk::testing
