// Tests of the script actions that set taxes, the supply modifiers, dynamic map graphics, a faction's display texts
// and command maxima, the game rules, the message switch and the sub-unit count, on the demo scenario.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/save_blocks.h"
#include "definitions/terrains.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "game/game_sim.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "script/script_engine.h"
#include "settings/settings.h"
#include "script/script_world_fixture.h"

namespace tolk::testing {
namespace {

// Calls script actions straight on the engine, or as a whole event through RunActions, and
// compares the error count returned with the game state and the report lines. Most of the actions
// work on the faction in Engine->SelFaction, which is Ard until a test sets it to nullptr to reach
// the refusal. Values set by one call stay for the next, so the order of the calls inside a test
// matters. The game rules and the region and terrain tables are globals outside the engine, which
// is why some tests write to them directly before a call.
class GameRulesActionsTest : public ScriptWorldTest {
 protected:
  // Region UIDs run from 0 to Count() - 1, so the count itself is the first UID past the end.
  int32_t Beyond() const { return RegionDefs->Count(); }
  // The result of Get is dereferenced unchecked, so pass a UID that the shared state holds.
  TRegionCmn& Common(int32_t uid) { return *Game.RegionCmns->Get(uid); }
};

// ---- Taxes and supply ----

TEST_F(GameRulesActionsTest, SetTaxesTakesPairsAfterTheFirstPieceAndWarnsOfAnUnknownTax) {
  // A known start value, so that the refused call below can be seen to leave the tax alone.
  Ard->SetCensusTax(3);
  // Two pieces are no pairs after the first one.
  EXPECT_EQ(Engine->SetTaxes({"0", "10"}), 1);
  EXPECT_EQ(Last(), Line({"=> SetTaxes, Specify a list of paired data: Tax alias (UID) and then value"}));
  EXPECT_EQ(Ard->GetCensusTax(), 3);
  // The first piece is skipped whatever it holds, 9 here and x below. The pairs start at the
  // second piece, so 0;10 sets tax 0, the census tax, to 10.
  EXPECT_EQ(Engine->SetTaxes({"9", "0", "10"}), 0);
  EXPECT_EQ(Ard->GetCensusTax(), 10);
  EXPECT_EQ(Last(), Line({"SetTaxes, Tax", "0", "set to", "10"}));
  // Tax 6 is beyond the last; the pair after it still applies.
  EXPECT_EQ(Engine->SetTaxes({"x", "6", "20", "5", "12"}), 0);
  // The pair 5;12 reaches the maritime tax although 6;20 before it was rejected. An unknown tax
  // costs a warning, not an error, so the call still returned 0.
  EXPECT_EQ(Ard->GetMaritimeTax(), 12);
  EXPECT_TRUE(ReportHas("[WARNING] SetTaxes command, Erroneous Tax identifier: 6"));
  Engine->SelFaction = nullptr;
  // The same pieces were accepted above, so the error can come from the missing faction alone.
  EXPECT_EQ(Engine->SetTaxes({"9", "0", "10"}), 1);
  EXPECT_EQ(Last(), Line({"=> SetTaxes command, no faction selected"}));
}

TEST_F(GameRulesActionsTest, SetAllFacTaxesSetsEveryFactionAndWarnsOncePerFaction) {
  const int32_t factions = Game.Factions->Count();
  // With one faction the test could not tell setting all of them from setting the selected one.
  ASSERT_GE(factions, 2);
  EXPECT_EQ(Engine->SetAllFacTaxes({"x", "2", "30", "7", "1"}), 0);
  for (int32_t f = 0; f < factions; ++f) EXPECT_EQ(Game.Factions->GetFaction(f)->GetExciseTax(), 30);
  // The pair 7;1 is tried again for each faction, so the same warning line must appear as many
  // times as there are factions.
  int32_t warnings = 0;
  for (const std::string& line : Engine->Report)
    if (line == Line({"[WARNING] SetAllFacTaxes command, Erroneous Tax identifier:", "7"})) ++warnings;
  EXPECT_EQ(warnings, factions);
  EXPECT_TRUE(ReportHas(Line({"SetAllFacTaxes, Tax", "2", "set to", "30", "for all factions."})));
  // After the skipped first piece just one is left, which makes no pair.
  EXPECT_EQ(Engine->SetAllFacTaxes({"2", "30"}), 1);
}

TEST_F(GameRulesActionsTest, SetSupplyModSetsBothPercentages) {
  EXPECT_EQ(Engine->SetSupplyMod({"80", "120"}), 0);
  // The first piece is the production percentage and goes to GlobSupplyMod1, the second is
  // consumption and goes to GlobSupplyMod2.
  EXPECT_EQ(Game.GlobSupplyMod1, 80);
  EXPECT_EQ(Game.GlobSupplyMod2, 120);
  EXPECT_EQ(Last(), Line({"SetSupplyMod: Global supply production changed to", "80",
                          "%, Global supply consumption changed to", "120", "%"}));
  EXPECT_EQ(Engine->SetSupplyMod({"80"}), 1);
  EXPECT_EQ(Game.GlobSupplyMod1, 80);
}

// ---- Dynamic map graphics ----

TEST_F(GameRulesActionsTest, AddDynGraphicUsesLayerOneWithoutAnEighthPieceAndRemDynGraphicRemovesIt) {
  const std::string name = RegionDefs->Get(1)->Name;
  EXPECT_EQ(Engine->AddDynGraphic({"1", "Smoke", "SmokeSnow", "NULL", "10", "20", "Fire"}), 0);
  ASSERT_EQ(Common(1).DynImage.size(), 1u);
  // DynImage, DynLayer and DynTerrain are parallel lists: index 0 in each belongs to the first
  // graphic added, index 1 to the second.
  EXPECT_EQ(Common(1).DynLayer[0], 1);
  // NULL as the fourth piece is stored as -1, the mark of a graphic that names no terrain.
  EXPECT_EQ(Common(1).DynTerrain[0], -1);
  EXPECT_EQ(Last(), Line({"AddDynamicGraphic", "1", name, "Dynamic Graphic is now:",
                          "Smoke, SmokeSnow, -1, 10, 20, FireLayer 1"}));
  EXPECT_EQ(Engine->AddDynGraphic({"1", "Ruins", "Ruins", "4", "10", "20", "Old", "3"}), 0);
  ASSERT_EQ(Common(1).DynImage.size(), 2u);
  EXPECT_EQ(Common(1).DynLayer[1], 3);
  EXPECT_EQ(Common(1).DynTerrain[1], 4);
  // Removal goes by image name, not by index. Ruins, which was at index 1, moves down to index 0
  // once Smoke is gone.
  EXPECT_EQ(Engine->RemDynGraphic({"1", "Smoke"}), 0);
  ASSERT_EQ(Common(1).DynImage.size(), 1u);
  EXPECT_EQ(Common(1).DynImage[0], "Ruins");
  EXPECT_EQ(Last(), Line({"RemDynamicGraphic", "1", name, "All Dynamic Graphics using this image:", "Smoke",
                          "in the region deleted."}));
  // Seven pieces are the least the action takes; the eighth, the layer, is the one that may be
  // left out.
  EXPECT_EQ(Engine->AddDynGraphic({"1", "Smoke", "SmokeSnow", "NULL", "10", "20"}), 1);
  EXPECT_EQ(Engine->RemDynGraphic({"1"}), 1);
}

// In a game a region's terrain, and the terrain definition looked up for it,
// are those of its last dynamic graphic that names one, else its own; a
// region the shared state does not hold keeps its own terrain, with the
// shared state's line. Without the terrain table the definition is nothing,
// with the table's line only: the region's terrain is not asked for.
TEST_F(GameRulesActionsTest, ARegionsTerrainInAGameFollowsItsDynamicGraphics) {
  TRegionDef& def = *RegionDefs->Get(1);
  const int32_t own = def.TerrainType;
  // A terrain different from the region's own, or an override could not be told from no override:
  // an own terrain of 4 gives 5, anything else gives 4.
  const int32_t other = own == 4 ? 5 : 4;
  ASSERT_NE(TerrainDefs->Get(own), nullptr);
  ASSERT_NE(TerrainDefs->Get(other), nullptr);
  struct Case {
    std::vector<int32_t> dynTerrains;
    int32_t expected;
  };
  // The search runs from the back and passes over -1: {-1, other, -1} gives other, {3, other}
  // gives other and not 3, and a list of nothing but -1 falls back to the region's own terrain.
  const Case cases[] = {{{}, own}, {{-1, -1}, own}, {{other}, other}, {{-1, other, -1}, other}, {{3, other}, other}};
  for (const Case& c : cases) {
    // The list is written directly instead of through AddDynGraphic, so each case replaces the one
    // before it.
    Common(1).DynTerrain = c.dynTerrains;
    EXPECT_EQ(def.GetTerrainType(), c.expected) << ::testing::PrintToString(c.dynTerrains);
    EXPECT_EQ(def.GetTerrainDef(), TerrainDefs->Get(c.expected)) << ::testing::PrintToString(c.dynTerrains);
  }
  Common(1).DynTerrain.clear();
  // The UIDs at both ends of the shared state and one beyond each: a region
  // it holds follows its graphics without a line, one it does not hold keeps
  // its own terrain with one line for each look-up.
  const int32_t last = Beyond() - 1;
  Common(0).DynTerrain.clear();
  Common(last).DynTerrain = {other};
  struct Edge {
    int32_t uid;
    int32_t expected;
    int lines;
  };
  // With N regions the held UIDs are 0 to N - 1, so the four edges are 0, -1, N - 1 and N.
  const Edge edges[] = {{0, own, 0}, {-1, own, 1}, {last, other, 0}, {Beyond(), own, 1}};
  // A free-standing definition that takes on each UID in turn, since the region table has no entry
  // to borrow for -1 or N.
  TRegionDef probe;
  probe.SetTerrainType(own);
  // The probe is captured by reference, so the line looked for follows the UID it has at the time
  // of the call.
  const auto missingCommon = [&] {
    return CountLogLinesWith(
        {"TRegionCmns.Get", "Region common infos not found for region UID:", std::to_string(probe.UID)});
  };
  for (const Edge& e : edges) {
    SCOPED_TRACE(e.uid);
    probe.UID = e.uid;
    ResetLogger();
    EXPECT_EQ(probe.GetTerrainType(), e.expected);
    EXPECT_EQ(missingCommon(), e.lines);
    // Clearing the log again counts the two look-ups apart. Without it the second count for a
    // region not held would be 2, not 1.
    ResetLogger();
    EXPECT_EQ(probe.GetTerrainDef(), TerrainDefs->Get(e.expected));
    EXPECT_EQ(missingCommon(), e.lines);
  }
  Common(last).DynTerrain.clear();
  // Asking for the terrain of this UID would log a line, so the zero count at the end shows that
  // the missing table is noticed first.
  probe.UID = Beyond();
  // Moving the table out leaves the global null for one look-up. It is put back before the log is
  // checked, and the check in between is a non-fatal EXPECT, so a failure there cannot skip the
  // restore.
  std::unique_ptr<TTerrainDefs> table = std::move(TerrainDefs);
  ResetLogger();
  EXPECT_EQ(probe.GetTerrainDef(), nullptr);
  TerrainDefs = std::move(table);
  EXPECT_EQ(CountLogLinesWith({"TRegionDef.GetTerrainDef", "The terrain table is not loaded"}), 1);
  EXPECT_EQ(missingCommon(), 0);
}

TEST_F(GameRulesActionsTest, DynGraphicsRefuseARegionBeyondTheMapAndAnImagePath) {
  // One UID past the end is tried with the add and -1 with the removal, so both sides of the range
  // are covered.
  const std::string beyond = std::to_string(Beyond());
  EXPECT_EQ(Engine->AddDynGraphic({beyond, "Smoke", "Smoke", "NULL", "1", "2", "Tip"}), 1);
  EXPECT_EQ(Last(), Line({"=> AddDynamicGraphic, Unknown Region, UID:", beyond}));
  EXPECT_EQ(Engine->RemDynGraphic({"-1", "Smoke"}), 1);
  EXPECT_EQ(Last(), Line({"=> RemDynamicGraphic, Unknown Region, UID:", "-1"}));
  // An image is a bare name the display finds in the mod's graphics folders, never a path.
  for (const char* image : {"..\\..\\secret", "Sub/Smoke", "Sub\\Smoke", ".."}) {
    // Each bad name is tried in both image pieces, the second and the third, with a good name in
    // the other.
    EXPECT_EQ(Engine->AddDynGraphic({"1", image, "Smoke", "NULL", "1", "2", "Tip"}), 1) << image;
    EXPECT_EQ(Engine->AddDynGraphic({"1", "Smoke", image, "NULL", "1", "2", "Tip"}), 1) << image;
    EXPECT_EQ(Last(), Line({"=> AddDynamicGraphic, Image name is not a single file name:", image}));
  }
  // Four names in two places make eight refused calls, and none of them may leave a partly added
  // graphic behind.
  EXPECT_TRUE(Common(1).DynImage.empty());
  // A blank after the separator is layout.
  EXPECT_EQ(Engine->AddDynGraphic({"1", " Smoke", " Smoke", "NULL", "1", "2", "Tip"}), 0);
  EXPECT_EQ(Common(1).DynImage.size(), 1u);
}

// ---- Display texts and command maxima ----

TEST_F(GameRulesActionsTest, ChgFacDisplayTagTakesExactlyThreeCharacters) {
  const std::string tag = Ard->GetDisplayTag();
  const struct {
    TScriptParams params;
    int32_t result;
    const char* shown;
  } cases[] = {
      {{"ARDX"}, 1, nullptr}, {{"AR"}, 1, nullptr}, {{"AAA", "BBB"}, 1, nullptr}, {{"NEW"}, 0, "NEW"},
  };
  // A null shown means the tag must still be the one read before the loop. The accepted case comes
  // last, so the refused ones are compared with the old tag.
  for (const auto& c : cases) {
    EXPECT_EQ(Engine->ChgFacDisplayTag(c.params), c.result) << c.params[0];
    EXPECT_EQ(Ard->GetDisplayTag(), c.shown ? c.shown : tag) << c.params[0];
  }
  EXPECT_EQ(Last(), Line({"ChgFacDisplayTag", Ard->GetFactionName(), "Display Tag is now", "NEW"}));
  Engine->ChgFacDisplayTag({"ARDX"});
  EXPECT_NE(Engine->Report[0].find("not a 3 characters string."), std::string::npos);
}

TEST_F(GameRulesActionsTest, DisplayTextsAreEveryPieceFollowedByABar) {
  EXPECT_EQ(Engine->SetFacDisplayNames({"Ardenian Realm", "Ardenia", "Text", "Ardenian", "Ardenienne", "Ardenians"}),
            0);
  // Six pieces give six bars, the last piece having one too. The command maxima further down are
  // joined without a closing bar.
  EXPECT_EQ(Ard->TextSlots[TFaction::TextCustomNames], "Ardenian Realm|Ardenia|Text|Ardenian|Ardenienne|Ardenians|");
  EXPECT_EQ(Engine->SetFacDisplayNames({"a", "b", "c", "d", "e"}), 1);
  EXPECT_EQ(Engine->SetFacDisplayColors({"Red", "Blue", "Green"}), 0);
  EXPECT_EQ(Last(), Line({"SetFacDisplayColors:", Ard->GetFactionName(), "Red|Blue|Green|"}));
  TScriptParams fifteen;
  // F1 to F15 pass as fifteen names; with the last one popped, fourteen are refused.
  for (int32_t i = 1; i <= 15; ++i) fifteen.push_back("F" + std::to_string(i));
  EXPECT_EQ(Engine->SetFacDisplayFrcNames(fifteen), 0);
  fifteen.pop_back();
  const size_t before = Engine->Report.size();
  EXPECT_EQ(Engine->SetFacDisplayFrcNames(fifteen), 1);
  // This refusal adds two report lines, so a check of Last() alone would see just the second.
  EXPECT_EQ(Engine->Report.size(), before + 2);
  Engine->SelFaction = nullptr;
  EXPECT_EQ(Engine->SetFacDisplayColors({"Red", "Blue", "Green"}), 1);
  EXPECT_EQ(Last(), Line({"=> SetFacDisplayColors: No faction selected"}));
}

TEST_F(GameRulesActionsTest, CommandMaximaAreJoinedByBarsAndReadByTheLimits) {
  EXPECT_EQ(Engine->SetFormedCmdMax({"3", "2"}), 0);
  EXPECT_EQ(Ard->TextSlots[TFaction::TextCommandLimits], "3|2");
  // The limits are read back out of the stored text: for 3|2, true gives the first number, 3, and
  // false gives the second, 2.
  EXPECT_EQ(Ard->GetCommandLimit(true), 3);
  EXPECT_EQ(Ard->GetCommandLimit(false), 2);
  EXPECT_EQ(Last(), Line({"SetFormedCmdMax for faction", Ard->GetFactionName(), " set to ", "3|2"}));
  EXPECT_EQ(Engine->SetCombiUnits({"4", "2", "1"}), 0);
  EXPECT_EQ(Ard->TextSlots[TFaction::TextHQLimits], "4|2|1");
  EXPECT_EQ(Engine->SetCombiUnits({"4", "2"}), 1);
  EXPECT_EQ(Last(), Line({"=> SetCombiUnits: Syntax is SetCombiUnits = NbSmall|NbMedium|NbLarge"}));
}

// ---- Game rules and switches ----

TEST_F(GameRulesActionsTest, ChgGameRulesSetsFlagsOnlyForOneAndNumbersAsWritten) {
  // Each case fills either flag or number and leaves the other null, which tells the loop what to
  // compare. SupplyDecay with 2 turns the flag off because a flag is on for 1 alone, while
  // EconomyMode with 2 stores 2. Rule names are matched without regard to case or outer blanks.
  const struct {
    const char* rule;
    const char* value;
    bool* flag;
    int32_t* number;
    int32_t expected;
  } cases[] = {
      {"SupplyDecay", "1", &rulSupplyDecay, nullptr, 1},   {"SUPPLYDECAY", "2", &rulSupplyDecay, nullptr, 0},
      {"researchmode", "1", &rulResearches, nullptr, 1},   {"ResearchMode", "0", &rulResearches, nullptr, 0},
      {" Morale ", " 0", nullptr, &rulNationalMorale, 0},  {"EconomyMode", "2", nullptr, &rulEconomyMode, 2},
      {"DiplomacyMode", "1", nullptr, &rulDiplomacyMode, 1}, {"CommerceMode", "3", nullptr, &rulCommerceMode, 3},
      {"PoliticalMode", "1", nullptr, &rulPoliticalMode, 1}, {"SupplyFrequency", "3", nullptr, &rulSupplyFrequency, 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Engine->ChgGameRules({c.rule, c.value}), 0) << c.rule;
    if (c.flag) {
      EXPECT_EQ(*c.flag, c.expected == 1) << c.rule << " " << c.value;
    } else {
      EXPECT_EQ(*c.number, c.expected) << c.rule;
    }
  }
  // The report shows the rule name in upper case, however the script wrote it.
  EXPECT_EQ(Last(), Line({"ChangeGameRules", "Rule: ", "SUPPLYFREQUENCY", "has been changed to this value:", "3"}));
}

TEST_F(GameRulesActionsTest, AnUnknownRuleIsAnErrorAndNeverReportedAsChanged) {
  // Starting from off makes the change by the second pair visible.
  rulSupplyDecay = false;
  EXPECT_EQ(Engine->ChgGameRules({"Cohesion", "0", "SupplyDecay", "1"}), 1);
  EXPECT_TRUE(ReportHas(Line({"=> ChangeGameRules, Unknown game rule:", "COHESION"})));
  EXPECT_FALSE(ReportHas("COHESION has been changed"));
  // The pairs after an unknown rule still apply.
  EXPECT_TRUE(rulSupplyDecay);
  const size_t before = Engine->Report.size();
  // Three pieces leave the last rule without a value, which is an error.
  EXPECT_EQ(Engine->ChgGameRules({"Morale", "1", "SupplyDecay"}), 1);
  EXPECT_EQ(Engine->Report.size(), before + 2);
}

// A game whose rules are its own (not the option files') reads them from its rules line.
TEST_F(GameRulesActionsTest, RulesChangedByAScriptAreSavedWithTheGameAndReadBack) {
  rulReadFromScen = true;
  rulSupplyDecay = false;
  rulEconomyMode = 1;
  // One action carries three pairs of rule and value, all split by semicolons.
  EXPECT_EQ(RunActions({"ChgGameRules = SupplyDecay;1;EconomyMode;2;SupplyFrequency;4"}), 0);
  EXPECT_TRUE(rulSupplyDecay);
  TextLines saved;
  ASSERT_TRUE(Game.Serialize(saved));
  // All three rules are moved away from what the script set, so a match after UnSerialize can come
  // from the saved lines alone.
  rulSupplyDecay = false;
  rulEconomyMode = 1;
  rulSupplyFrequency = 1;
  ASSERT_TRUE(Game.UnSerialize(saved));
  EXPECT_TRUE(rulSupplyDecay);
  EXPECT_EQ(rulEconomyMode, 2);
  EXPECT_EQ(rulSupplyFrequency, 4);
}

TEST_F(GameRulesActionsTest, MsgNeedRegionIsOnForExactlyOne) {
  const struct {
    const char* value;
    bool on;
  } cases[] = {{"1", true}, {"yes", false}, {"1", true}, {" 1", false}, {"0", false}};
  // The switch keeps its state between cases, so 1 is sent again before the blank-led one: that
  // proves " 1" turns it off and is not trimmed to 1.
  for (const auto& c : cases) {
    EXPECT_EQ(Engine->MsgNeedRegion({c.value}), 0) << c.value;
    EXPECT_EQ(Engine->MsgNeedsRegion, c.on) << c.value;
    EXPECT_EQ(Last(), Line({"MsgNeedRegion set to ", c.on ? "True" : "False"}));
  }
  EXPECT_EQ(Engine->MsgNeedRegion({}), 1);
  EXPECT_EQ(Last(), Line({"=> MsgNeedRegion: Syntax is MsgNeedRegion = [1 or 0]"}));
}

TEST_F(GameRulesActionsTest, SubUnitCountStoresTheSelectionSizeInAVariable) {
  // The action needs the size of the selection and not its members, so three null entries are
  // enough.
  Engine->SelSubUnits.assign(3, nullptr);
  EXPECT_EQ(Engine->SubUnitCount({"esvIntVar7"}), 0);
  EXPECT_EQ(Engine->GetIntVar("esvIntVar7"), 3);
  EXPECT_EQ(Last(), Line({"SubUnitsCount:", Ard->GetFactionName(), "possess: ", "3", " SU, value stored in",
                          "esvIntVar7"}));
  // Every failed check is one error, and nothing is stored.
  Engine->SelFaction = nullptr;
  // Two checks fail in each of these calls: there is no faction, and the piece is either not a
  // usable variable name or missing.
  EXPECT_EQ(Engine->SubUnitCount({"count"}), 2);
  EXPECT_EQ(Engine->SubUnitCount({}), 2);
  Engine->SelFaction = Ard;
  EXPECT_EQ(Engine->SubUnitCount({"esvIntVar7", "x"}), 1);
  // The value is still the 3 stored by the first call, as the refused call wrote nothing.
  EXPECT_EQ(Engine->GetIntVar("esvIntVar7"), 3);
  EXPECT_EQ(Engine->CreateCrisis({"anything"}), 0);
}

TEST_F(GameRulesActionsTest, AnEventSetsTaxesAndTheSwitchWithoutErrors) {
  Engine->SelFaction = nullptr;
  // The faction starts out null, so the taxes can be set because SelectFaction runs earlier in the
  // same event. The 9 is skipped, 0;10 sets the census tax and 4;25 the income tax.
  EXPECT_EQ(RunActions({"SelectFaction = ARD", "SetTaxes = 9;0;10;4;25", "MsgNeedRegion = 1", "CreateCrisis = 1"}), 0);
  EXPECT_EQ(Ard->GetCensusTax(), 10);
  EXPECT_EQ(Ard->GetIncomeTax(), 25);
  EXPECT_TRUE(Engine->MsgNeedsRegion);
}

}  // namespace
}  // namespace tolk::testing
