// Tests of the script actions that tune a faction's computer opponent, and of the guide they write surviving a save
// and load of the faction block, on the demo scenario.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ai/ai_faction_guide.h"
#include "core/fields.h"
#include "core/save_blocks.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "map/areas.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "script/event_script_fixture.h"
#include "script/script_engine.h"
#include "script_world_fixture.h"
#include "support/test_services.h"

namespace tolk::testing {
namespace {

// Each test calls the handlers of the AI keywords on Engine with split pieces, then checks the
// returned count of errors, the guide of the faction Ard and the report lines. The tests expect
// Ard to be the selected faction at the start. The report is not emptied between calls, so an
// index into it counts the lines of earlier calls in the same test too.
class AITuningActionsTest : public ScriptWorldTest {
 protected:
  // The base set-up runs first because the area checks read the world it prepares. A failed ASSERT
  // here keeps the test body from running, so a changed demo map shows up as a set-up failure
  // rather than as odd results in the tests.
  void SetUp() override {
    ScriptWorldTest::SetUp();
    // The demo map: areas 11 to 14 are theatres, the others provinces.
    ASSERT_TRUE(Areas->Get(11)->IsGrandArea());
    ASSERT_TRUE(Areas->Get(12)->IsGrandArea());
    ASSERT_FALSE(Areas->Get(3)->IsGrandArea());
  }
  // Returns a reference to the faction's own guide, so values written through it are the ones the
  // handlers see.
  TAIFactionGuide& Guide() { return Ard->AIGuide; }
};

// ---- Aggressiveness and prevalence ----

TEST_F(AITuningActionsTest, ARefusedAggroPairEndsTheLineAtTheNextGoodOne) {
  Guide().Aggro.SetValue(11, 50, false, false);
  // Areas are numbered from 0, so the count itself is the first UID that does not exist.
  const std::string beyond = std::to_string(Areas->Count());
  // The first pair raises 50 to 70, the second is refused, and the third, though valid, is not
  // applied: area 12 gets no entry. The result is 1 because the skipped pair is not an error.
  EXPECT_EQ(Engine->AIChgAggro({"11", "20", beyond, "5", "12", "10"}), 1);
  EXPECT_EQ(Guide().Aggro.GetValue(11), 70);
  EXPECT_FALSE(Guide().Aggro.HasKey(12));
  ASSERT_EQ(Engine->Report.size(), 2u);
  EXPECT_EQ(Engine->Report[0], ReportText(0, {"AI.ChgAggro", Ard->GetFactionName(), "Aggressivity coeff in Theater",
                                               "11", "is now at", "70"}));
  EXPECT_EQ(Engine->Report[1], ReportText(0, {"=> AI.SetAggro, Not a valid area, skipped."}));
  // Every refused pair counts, a province as much as an unknown area.
  EXPECT_EQ(Engine->AIChgAggro({"3", "5", "-1", "5", "12", "10"}), 2);
  EXPECT_EQ(Engine->Report[2], ReportText(0, {"=> AI.SetAggro, Not a valid theater, skipped."}));
  EXPECT_FALSE(Guide().Aggro.HasKey(12));
}

// The smallest value kept is 1. Setting 0 deletes the entry, and the report still says "is now at
// 0".
TEST_F(AITuningActionsTest, SettingAggroBelowOneRemovesTheEntry) {
  EXPECT_EQ(Engine->AISetAggro({"11", "40", "12", "1"}), 0);
  EXPECT_EQ(Guide().Aggro.GetValue(12), 1);
  EXPECT_EQ(Engine->AISetAggro({"11", "0"}), 0);
  EXPECT_FALSE(Guide().Aggro.HasKey(11));
  EXPECT_EQ(Last(), ReportText(0, {"AI.SetAggro", Ard->GetFactionName(), "Aggressivity coeff in Theater", "11",
                                   "is now at", "0"}));
  // A change creates an entry only when it is positive.
  EXPECT_EQ(Engine->AIChgAggro({"11", "-5"}), 0);
  EXPECT_FALSE(Guide().Aggro.HasKey(11));
  // Area 12 stood at 1, so the change by -1 brings it to 0 and the entry is deleted.
  EXPECT_EQ(Engine->AIChgAggro({"12", "-1"}), 0);
  EXPECT_FALSE(Guide().Aggro.HasKey(12));
}

// Each case names a handler, its pieces, whether a faction is selected, the number of errors, and
// the last report line. That line shows which check failed last.
TEST_F(AITuningActionsTest, PairedKeywordsCountEveryFailedCheck) {
  struct Case {
    int32_t (TScriptEngine::*handler)(const TScriptParams&);
    TScriptParams params;
    bool selected;
    int32_t errors;
    std::string last;
  };
  // Checks that fail together add up: one piece and no faction give 2 errors, and the faction
  // message comes last. AISetPoolRatio differs, as an odd piece without a faction gives only the
  // pairing error.
  const std::vector<Case> cases{
      {&TScriptEngine::AISetAggro, {}, true, 1, "=> Syntax is AI.SetAggro = [;<TheaterUID|Aggro_Coeff>] .."},
      {&TScriptEngine::AIChgAggro, {"11"}, true, 1,
       "=> AI.ChgAggro, Specify a list of paired values: TheaterUID|Aggro_Coeff"},
      {&TScriptEngine::AIChgAggro, {"11"}, false, 2, "=> AI.ChgAggro, No faction selected"},
      {&TScriptEngine::AISetTheaPrev, {"11"}, false, 2, "=> AI.SetTheaPrev, No faction selected"},
      {&TScriptEngine::AIChgTheaPrev, {}, true, 1,
       "=> Syntax is AI.ChgTheaPrev = [;<TheaterUID|Prevalence_Coeff>] .."},
      {&TScriptEngine::AISetLocalInterest, {"1", "2", "3"}, true, 1,
       "=> AI.SetLocalInterest, Specify a list of paired values: RegionUID|Interest_Coeff"},
      {&TScriptEngine::AIChgLocalInterest, {}, false, 2, "=> AI.ChgLocalInterest, No faction selected"},
      {&TScriptEngine::AISetPoolRatio, {}, false, 2, "=> AI.SetPoolRatio: No faction selected"},
      {&TScriptEngine::AISetPoolRatio, {"1"}, false, 1,
       "=> AI.SetPoolRatio, Specify a list of paired values: Family UID (or alias) | Pool value"},
      {&TScriptEngine::AISetLandBuild, {"1", "2"}, true, 1, "=> AI.SetLandBuild: Syntax is AI.SetLandBuild = Value"},
      {&TScriptEngine::AISetNavBuild, {"1"}, false, 1, "=> AI.SetNavBuild: No Defined faction."},
      {&TScriptEngine::AISetParams, {"x", "1"}, false, 1, "=> AI.SetParams command, no faction selected"},
  };
  for (const Case& c : cases) {
    // Emptied for each case, so that Last() cannot return a line left by the case before.
    Engine->Report.clear();
    Engine->SelFaction = c.selected ? Ard : nullptr;
    TScriptEngine& engine = *Engine;
    EXPECT_EQ((engine.*c.handler)(c.params), c.errors) << c.last;
    // The head is written out by hand here, with its two blanks, so this table also holds the
    // layout of a report line.
    EXPECT_EQ(Last(), "Line 0:  " + c.last);
  }
}

// Prevalence does not check its key against the areas as aggressiveness does: 77 is accepted
// without an error. A value of 0 removes the entry in the same way.
TEST_F(AITuningActionsTest, PrevalenceTakesAnyKey) {
  EXPECT_EQ(Engine->AIChgTheaPrev({"77", "5"}), 0);
  EXPECT_EQ(Guide().TheaPrev.GetValue(77), 5);
  EXPECT_EQ(Last(), ReportText(0, {"AI.ChgTheaPrev", Ard->GetFactionName(), "Prevalence coeff in Theater", "77",
                                   "is now at", "5"}));
  EXPECT_EQ(Engine->AISetTheaPrev({"77", "0"}), 0);
  EXPECT_FALSE(Guide().TheaPrev.HasKey(77));
}

// ---- Local interest ----

TEST_F(AITuningActionsTest, ALocalInterestThatExistsNeverFallsBelowOne) {
  Guide().LocalInterest.SetValue(5, 40, false, false);
  // Makes sure that region 6 has no entry whatever the scenario brought, since the test needs one
  // region with an entry and one without.
  Guide().LocalInterest.Delete(Guide().LocalInterest.IndexOfKey(6));
  // The same value of 0 ends differently: region 5 had an entry and is held at 1, region 6 had
  // none and gets none, and region 7 is created at 30.
  EXPECT_EQ(Engine->AISetLocalInterest({"5", "0", "6", "0", "7", "30"}), 0);
  EXPECT_EQ(Guide().LocalInterest.GetValue(5), 1);
  EXPECT_FALSE(Guide().LocalInterest.HasKey(6));
  EXPECT_EQ(Guide().LocalInterest.GetValue(7), 30);
  // One heading and one line for each of the three regions. Region 6 is listed with 0 although
  // nothing was stored for it.
  ASSERT_EQ(Engine->Report.size(), 4u);
  EXPECT_EQ(Engine->Report[0], ReportText(0, {"AI.SetLocalInterest", Ard->GetFactionName(),
                                               "Interests changed by this command:"}));
  EXPECT_EQ(Engine->Report[1], ReportText(0, {"Region", "5", "Interest Coeff.:", "1"}));
  EXPECT_EQ(Engine->Report[2], ReportText(0, {"Region", "6", "Interest Coeff.:", "0"}));
  EXPECT_EQ(Engine->AIChgLocalInterest({"7", "-29"}), 0);
  EXPECT_EQ(Guide().LocalInterest.GetValue(7), 1);
  // 1 less 30 would be -29; the existing entry is held at 1 instead of being deleted.
  EXPECT_EQ(Engine->AIChgLocalInterest({"7", "-30"}), 0);
  EXPECT_EQ(Guide().LocalInterest.GetValue(7), 1);
}

TEST_F(AITuningActionsTest, AnAreaChangeFloorsOnlyTheRegionsThatHadAnEntry) {
  const TArea* area = Areas->Get(2);
  // The test needs one region that has an entry and at least one other that does not.
  ASSERT_GE(area->Count(), 2);
  Guide().LocalInterest.Clear();
  Guide().LocalInterest.SetValue(area->Get(0), 40, false, false);
  // The first region goes from 40 to -60 and is raised to 1. The others have no entry, and a
  // negative change does not create one, so the list still holds a single key.
  EXPECT_EQ(Engine->AIChgAreaLocalInterest({"2", "-100"}), 0);
  EXPECT_EQ(Guide().LocalInterest.GetValue(area->Get(0)), 1);
  EXPECT_EQ(Guide().LocalInterest.Count(), 1);
  // The area keyword writes one line for each region and no heading, unlike the region keyword
  // above.
  ASSERT_EQ(Engine->Report.size(), static_cast<size_t>(area->Count()));
  EXPECT_EQ(Engine->Report[1], ReportText(0, {"Region", std::to_string(area->Get(1)), "Interest Coeff.:", "0"}));
  EXPECT_EQ(Engine->AISetAreaLocalInterest({"2", "25"}), 0);
  for (int32_t i = 0; i < area->Count(); ++i) EXPECT_EQ(Guide().LocalInterest.GetValue(area->Get(i)), 25);
  const std::string beyond = std::to_string(Areas->Count());
  EXPECT_EQ(Engine->AISetAreaLocalInterest({beyond, "25"}), 1);
  EXPECT_EQ(Last(), ReportText(0, {"=> AI.SetAreaLocalInterest, Erroneous AreaUID", beyond}));
  // A word in place of the area reads as the lowest 32-bit integer, which is refused and shown in
  // the report as that number.
  EXPECT_EQ(Engine->AIChgAreaLocalInterest({"Coast", "25"}), 1);
  EXPECT_EQ(Last(), ReportText(0, {"=> AI.ChgAreaLocalInterest, Erroneous AreaUID", "-2147483648"}));
  Engine->SelFaction = nullptr;
  // Three checks fail and each one counts: a single piece where a pair is needed, no selected
  // faction, and an area of -1.
  EXPECT_EQ(Engine->AIChgAreaLocalInterest({"-1"}), 3);
}

// ---- Build shares, pool ratios and tuning integers ----

TEST_F(AITuningActionsTest, BuildSharesAndPoolRatiosAreStoredSilently) {
  EXPECT_EQ(Engine->AISetLandBuild({"70"}), 0);
  EXPECT_EQ(Engine->AISetNavBuild({"70"}), 0);
  EXPECT_EQ(Guide().LandBuild, 70);
  EXPECT_EQ(Guide().NavBuild, 70);
  EXPECT_TRUE(Engine->Report.empty());
  EXPECT_EQ(Engine->AISetPoolRatio({"3", "150", "4", "0"}), 0);
  EXPECT_EQ(Ard->UnitPoolFigures.GetValue(3), 150);
  EXPECT_FALSE(Ard->UnitPoolFigures.HasKey(4));
  EXPECT_TRUE(Engine->Report.empty());
}

TEST_F(AITuningActionsTest, ParamsAreNamedInAnyCaseAndOnlyInPairs) {
  const int32_t base = TAIFactionGuide::aiLRV_RegionBaseVal;
  // Name and value in one piece do not make a pair. The line is passed over without a change, an
  // error or a report.
  EXPECT_EQ(Engine->AISetParams({"aiLRV_RegionBaseVal 3"}), 0);
  EXPECT_EQ(Guide().Params[base], TAIFactionGuide::ParamDefault(base));
  EXPECT_TRUE(Engine->Report.empty());
  // Names are trimmed and matched in any case, and reported in capitals. A 0 is stored as a value
  // here, while in the keyed lists it removes the entry.
  EXPECT_EQ(Engine->AISetParams({" ailrv_regionbaseval ", "3", "aiCLR_WinterQuarters", "0"}), 0);
  EXPECT_EQ(Guide().Params[base], 3);
  EXPECT_EQ(Guide().Params[TAIFactionGuide::aiCLR_WinterQuarters], 0);
  EXPECT_EQ(Engine->Report[0], ReportText(0, {"AI.SetParams", Ard->GetFactionName(), "A param have been redefined",
                                               "AILRV_REGIONBASEVAL", "=", "3"}));
  // An unknown name is reported but returns 0; only a line with no pieces at all counts as an
  // error.
  EXPECT_EQ(Engine->AISetParams({"aiLRV_Nothing", "4"}), 0);
  EXPECT_EQ(Last(), ReportText(0, {"AI.SetParams", Ard->GetFactionName(), "Unknown parameter", "AILRV_NOTHING", "=",
                                   "4"}));
  EXPECT_EQ(Engine->AISetParams({}), 1);
}

// ---- The guide in the faction block ----

TEST_F(AITuningActionsTest, TheTuningSurvivesASaveAndLoadOfTheFactionBlock) {
  // The values are put in through the script handlers, so the test covers the whole way from a
  // script line to the saved block and back.
  EXPECT_EQ(Engine->AISetAggro({"11", "140"}), 0);
  EXPECT_EQ(Engine->AISetLocalInterest({"5", "60"}), 0);
  EXPECT_EQ(Engine->AISetTheaPrev({"12", "30"}), 0);
  EXPECT_EQ(Engine->AISetLandBuild({"65"}), 0);
  EXPECT_EQ(Engine->AISetNavBuild({"35"}), 0);
  EXPECT_EQ(Engine->AISetParams({"aiLRV_TrackVal", "9", "aiLRV_VPValue", "80", "aiCLR_BigGroup", "12"}), 0);
  TFaction* vol = Game.FindFactionByTag("VOL");
  ASSERT_NE(vol, nullptr);
  EXPECT_EQ(Engine->AISetDiploRelBias({"VOL", "130"}), 0);
  EXPECT_EQ(Engine->AISetDiploItemBias({"VOL", "*War*", "60"}), 0);

  TFactionBlockContext context;
  context.WritingHostFile = true;
  TextLines lines;
  ASSERT_TRUE(Ard->Serialize(lines, context));
  // The text is kept before the guide is replaced, as the last check compares the reloaded guide
  // with it.
  const std::string saved = Ard->TextSlots[TFaction::TextAIGuide];
  EXPECT_EQ(saved.rfind("#Aifg#", 0), 0u);

  // Puts a new guide in place of the tuned one, so the values checked below can only come from the
  // saved block.
  Ard->AIGuide = TAIFactionGuide(Ard);
  ASSERT_TRUE(Ard->UnSerialize(BlockLines(lines), context));
  EXPECT_EQ(Guide().Aggro.GetValue(11), 140);
  EXPECT_EQ(Guide().LocalInterest.GetValue(5), 60);
  EXPECT_EQ(Guide().TheaPrev.GetValue(12), 30);
  EXPECT_EQ(Guide().LandBuild, 65);
  EXPECT_EQ(Guide().NavBuild, 35);
  EXPECT_EQ(Guide().Params[TAIFactionGuide::aiLRV_TrackVal], 9);
  EXPECT_EQ(Guide().Params[TAIFactionGuide::aiLRV_VPValue], 80);
  EXPECT_EQ(Guide().Params[TAIFactionGuide::aiCLR_BigGroup], 12);
  // This integer was never set, so it must come back at its default and not pick up the value of a
  // neighbouring field.
  EXPECT_EQ(Guide().Params[TAIFactionGuide::aiLRV_RoadVal], TAIFactionGuide::ParamDefault(TAIFactionGuide::aiLRV_RoadVal));
  EXPECT_EQ(Guide().GetDiploRelBias(*vol), 130);
  // The bias was set for "*War*" and is found as "*WAR*", so the case of the item name does not
  // matter.
  EXPECT_EQ(Guide().GetDiploItemBias(*vol, "*WAR*"), 60);
  // Writing the reloaded guide again must give the same text, which also covers the saved fields
  // not checked one by one above.
  EXPECT_EQ(Guide().Serialize(), saved);
}

TEST_F(AITuningActionsTest, TheSavedTuningIntegersPutTheRoadWeightsAfterThePrevalenceReduction) {
  TAIFactionGuide guide(Ard);
  // Each integer holds 1000 plus its own index, so every saved field tells which integer it came
  // from.
  for (int32_t i = 0; i < TAIFactionGuide::ParamCount; ++i) guide.Params[static_cast<size_t>(i)] = 1000 + i;
  const std::string tuning = GetBetween(guide.Serialize(), "#Aifg#", 6);
  // Fields 10 to 24 hold VPValue (14) .. PrevalMaxReducPerc (28), then TrackVal (9) .. DestRailVal (13).
  EXPECT_EQ(tuning.rfind("|1000|1001|1002|1003|1004|1005|1006|1007|1008|1014|", 0), 0u) << tuning;
  // Field 25 therefore holds 1009 and not 1024, and after 1013 the order goes on with 1029.
  // Writing the integers in plain index order would put these values into the wrong places of
  // existing saves.
  EXPECT_NE(tuning.find("|1028|1009|1010|1011|1012|1013|1029|"), std::string::npos);
  // A guide text without the later sections keeps the values it does not carry, but replaces both keyed lists.
  TAIFactionGuide read(Ard);
  // Both values are marks: the entry must disappear because the text carries an empty list, and
  // the 77 must stay because the text ends before the section that holds it.
  read.Aggro.SetValue(11, 5, false, false);
  read.LandBuild = 77;
  read.UnSerialize("#Aifg#0&NULL&NULL&NULL&#Aifg#NULL#Aifg#");
  EXPECT_EQ(read.Aggro.Count(), 0);
  EXPECT_EQ(read.LandBuild, 77);
}

}  // namespace
}  // namespace tolk::testing
