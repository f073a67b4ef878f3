// Tests of the script conditions comparing a region's amounts on the demo scenario: loyalty, control with the
// allies, the transport level and its railroads, militancy, contentment and education (or the national averages),
// and the weather of any region; every operator at its edge and one beyond, and the dice form.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/random.h"
#include "factions/faction.h"
#include "game/game_sim.h"
#include "hosting/weather.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "script/script_engine.h"
#include "settings/settings.h"
#include "script/condition_world_fixture.h"
#include "support/dice_seeds.h"

namespace tolk {
namespace {

using testing::WorldHeld;
using testing::WorldStopped;
using ValueHandler = int32_t (TScriptEngine::*)(const TScriptParams&);

// An operator, a value and whether an amount passes it.
struct OperatorCase {
  // The conditions receive these exact characters, so a leading blank or a swapped order of signs
  // is part of the case.
  const char* Op;
  int32_t Value;
  // Compared directly with the engine's EventStatus after the run: WorldHeld when the amount
  // passes, WorldStopped when it does not.
  uint8_t Status;
};

// The five operators around an amount: each at its edge and one beyond; an operator the conditions do not know
// leaves the event as it was.
std::vector<OperatorCase> OperatorEdges(int32_t amount) {
  // For an amount of 60 this gives "< 61" held and "< 60" stopped, "<= 60" held and "<= 59"
  // stopped, and so on. The last three rows use unknown operators. " =" with 61 would stop the
  // event if the blank were trimmed, "=<" with 65 would stop it if read as "=", and "<>" with 60
  // would stop it if read as not equal, so held shows that none of them was evaluated.
  return {{"<", amount + 1, WorldHeld},  {"<", amount, WorldStopped},     {"<=", amount, WorldHeld},
          {"<=", amount - 1, WorldStopped}, {">", amount - 1, WorldHeld}, {">", amount, WorldStopped},
          {">=", amount, WorldHeld},    {">=", amount + 1, WorldStopped}, {"=", amount, WorldHeld},
          {"=", amount + 1, WorldStopped}, {"=", amount - 1, WorldStopped}, {" =", amount + 1, WorldHeld},
          {"=<", amount + 5, WorldHeld},  {"<>", amount, WorldHeld}};
}

// Holds the one comparison routine that every condition here shares. A test puts a known amount in
// the world, then ExpectOperators drives the handler through the whole operator table with the
// faction and region selected in SetUp. Tests that need no selection, or want an error, clear it
// themselves.
class RegionValuesTest : public testing::ConditionWorldTest {
 protected:
  // Ardenia and its own record of the first empty region are the default selection. The record
  // belongs to one faction, so loyalty and control set through it are Ardenia's values.
  void SetUp() override {
    ConditionWorldTest::SetUp();
    Engine->SelFaction = Ardenia;
    Engine->SetCurrentRegion(Record(*Ardenia, Empty[0]));
  }

  // Runs every operator case of an amount through the handler, the operator and the value in the pieces the
  // handler reads them from.
  void ExpectOperators(ValueHandler handler, int32_t amount, const TScriptParams& before = {},
                       const TScriptParams& after = {}) {
    // The checks rely on Run starting each case from a held event and an empty report: the " ="
    // row follows a stopped one yet must end held, and every row must leave exactly one line.
    for (const OperatorCase& c : OperatorEdges(amount)) {
      // The quotes make the blank in " =" visible when a case fails.
      SCOPED_TRACE(std::string("'") + c.Op + "' " + std::to_string(c.Value));
      // Pieces are placed by position: before, operator, value, after. The weather condition needs
      // its region UID in front, while the transport flag and ALL follow the value.
      TScriptParams params = before;
      params.push_back(c.Op);
      params.push_back(std::to_string(c.Value));
      params.insert(params.end(), after.begin(), after.end());
      EXPECT_EQ(Run(handler, params), 0);
      EXPECT_EQ(Engine->EventStatus, c.Status);
      // The report line is written whatever the operator.
      EXPECT_EQ(Engine->Report.size(), 1U);
    }
  }

  // Both helpers dereference the selected region, so they may be called only while one is
  // selected, not after SetCurrentRegion(nullptr).
  TRegion& Selected() { return *Engine->SelRegion; }
  int32_t SelectedUid() { return Engine->SelRegion->UID; }
};

// ---- Loyalty and control ----

TEST_F(RegionValuesTest, EvalLoyaltyComparesTheRecordsLoyaltyWithEveryOperator) {
  Selected().SetLoyalty(60);
  // Stops the test if the setter did not store exactly 60, since all the edges that follow are
  // built around that number.
  ASSERT_EQ(Selected().GetLoyalty(), 60);
  ExpectOperators(&TScriptEngine::EvalLoyalty, 60);
  // Run again on its own because ExpectOperators leaves the line of its last row. Here 60 >= 61
  // fails, so the line must end in False; comparing the whole vector also catches an extra line.
  Run(&TScriptEngine::EvalLoyalty, {">=", "61"});
  EXPECT_EQ(Engine->Report, std::vector<std::string>{Line({"EvalLoyalty:", Selected().GetName(), "for",
                                                           Ardenia->GetFactionName(), "Test done:", "60", ">=", "61",
                                                           ":", "False"})});
}

// DICE holds when the amount reaches the roll of the value's die: loyalty 60 passes a roll of 60, not one of 61,
// and loyalty 100 passes every roll of 100.
TEST_F(RegionValuesTest, EvalLoyaltyWithDiceHoldsWhenTheLoyaltyReachesTheRoll) {
  struct Case {
    int32_t Loyalty;
    const char* Op;
    // The number the seeded generator is made to return for a die of 100, not a value passed to
    // the condition.
    int32_t Roll;
    uint8_t Status;
  };
  // The three spellings show that the letter case of DICE does not matter. The outer rows take the
  // extremes: 100 meets a roll of 100, and 0 fails even against a roll of 1.
  const std::vector<Case> cases = {{60, "DICE", 60, WorldHeld},  {60, "DICE", 61, WorldStopped},
                                   {60, "dice", 1, WorldHeld},   {100, "Dice", 100, WorldHeld},
                                   {0, "DICE", 1, WorldStopped}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Loyalty) + " " + c.Op + " roll " + std::to_string(c.Roll));
    Selected().SetLoyalty(c.Loyalty);
    // Seeded anew for each row just before the run, so the condition's first draw is the wanted
    // roll. A draw added between this line and the handler would shift the result.
    SetRandSeed(testing::SeedForDraws({{100, c.Roll}}));
    EXPECT_EQ(Run(&TScriptEngine::EvalLoyalty, {c.Op, "100"}), 0);
    EXPECT_EQ(Engine->EventStatus, c.Status);
  }
  // One roll per line, from the game's generator.
  SetRandSeed(testing::SeedForDraws({{100, 61}, {100, 60}}));
  Selected().SetLoyalty(60);
  // The seed is not set again between the two runs. Loyalty 60 misses the 61 and then meets the
  // 60; if one line drew twice, the first run would use up both rolls and the second would depend
  // on an unplanned one.
  Run(&TScriptEngine::EvalLoyalty, {"DICE", "100"});
  EXPECT_EQ(Engine->EventStatus, WorldStopped);
  Run(&TScriptEngine::EvalLoyalty, {"DICE", "100"});
  EXPECT_EQ(Engine->EventStatus, WorldHeld);
}

TEST_F(RegionValuesTest, EvalControlCountsTheAlliesControlWithTheFactionsOwn) {
  // Under this rule the test makes allies by giving factions the same Side. Ardenia and Volskia
  // share side 1 and Maritia stands on side 2.
  rulSimpleLoyalty = true;
  Game.LoyaltyRule = true;
  Ardenia->Side = 1;
  Volskia->Side = 1;
  Maritia->Side = 2;
  const int32_t uid = SelectedUid();
  Record(*Ardenia, uid)->SetControl(30);
  Record(*Volskia, uid)->SetControl(20);
  Record(*Maritia, uid)->SetControl(40);
  // The shared region data is brought up to date after the three records have changed and before
  // the condition runs.
  Game.RegionCmns->Update(uid, RegionUpdateGroups | RegionUpdateStructures);
  // 30 of Ardenia plus 20 of the ally Volskia makes 50; the 40 of Maritia is left out.
  ExpectOperators(&TScriptEngine::EvalControl, 50);
  // This is the line of the last row, the unknown "<>". It says True with 50 on both sides because
  // the event stayed held, not because a comparison succeeded.
  EXPECT_EQ(Engine->Report, std::vector<std::string>{Line({"EvalControl (with allies):", Selected().GetName(), "for",
                                                           Ardenia->GetFactionName(), "Test done:", "50", "<>", "50",
                                                           ":", "True"})});
  // Apart, each counts its own.
  Volskia->Side = 3;
  // With Volskia on side 3 only Ardenia's 30 remains. Nothing is updated after the change of side,
  // so the alliance has to be read when the condition runs.
  ExpectOperators(&TScriptEngine::EvalControl, 30);
}

// ---- Transport level ----

TEST_F(RegionValuesTest, EvalTransportLvlReadsDestroyedRailroadsAndRailroadStructures) {
  // The marker in the third argument tells the two definitions apart in the cases below: a
  // structure of the first lifts a low level to 3, one of the second lifts it to 4.
  const int32_t railroad1 = AddStrucDef("Rail yard", 5, "*Railroad1*");
  const int32_t railroad2 = AddStrucDef("Rail works", 5, "*Railroad2*");
  const int32_t uid = SelectedUid();
  struct Case {
    // The raw level written to the shared region data. It can differ from the level compared: 131
    // is compared as 3 and 132 as 4, while 130 stays 130.
    int32_t Stored;
    std::vector<int32_t> Structures;
    // Chooses which railroads may pass. The spelling "onlydestrr" in one row shows that letter
    // case is ignored.
    const char* Flag;
    int32_t Level;   // the level compared and reported
    bool Compared;   // false: the flag decided, the event stops
  };
  // The flag is judged apart from the number. Stored 131 gives level 3, which OnlyFuncRR stops and
  // OnlyDestRR compares, while 132 gives level 4 and is compared under both. Level 1 without
  // structures is compared under OnlyFuncRR but stopped under OnlyDestRR. A level lifted by a
  // structure, such as 1 to 4 by the second railroad, is stopped under OnlyFuncRR.
  const std::vector<Case> cases = {
      {1, {}, "Both", 1, true},
      {5, {}, "Both", 5, true},
      {131, {}, "Both", 3, true},
      {131, {}, "OnlyFuncRR", 3, false},
      {131, {}, "OnlyDestRR", 3, true},
      {132, {}, "Both", 4, true},
      {132, {}, "OnlyFuncRR", 4, true},
      {132, {}, "onlydestrr", 4, true},
      {130, {}, "OnlyDestRR", 130, false},
      {1, {}, "OnlyFuncRR", 1, true},
      {1, {}, "OnlyDestRR", 1, false},
      {1, {railroad2}, "Both", 4, true},
      {1, {railroad2}, "OnlyFuncRR", 4, false},
      {2, {railroad1}, "Both", 3, true},
      {2, {railroad1}, "OnlyFuncRR", 3, false},
      // The first railroad wins over the second; a level of 3 or more stays as it is.
      {2, {railroad1, railroad2}, "Both", 3, true},
      {3, {railroad2}, "Both", 3, true},
      {5, {railroad1}, "Both", 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Stored) + " with " + std::to_string(c.Structures.size()) + " " + c.Flag);
    // The region is reused by all rows, so the structures of the previous one go first. The loop
    // always removes the first entry until none is left, because stepping an index forward while
    // the list shrinks would skip entries.
    TRegion& record = *Record(*Ardenia, uid);
    while (record.Structures.Count() > 0) record.RemoveStruc(record.Structures.Get(0));
    Game.RegionCmns->Update(uid, RegionUpdateStructures);
    for (int32_t def : c.Structures) AddStructure(uid, def, *Ardenia);
    // Written last, after the update and the new structures, so the handler finds the row's level
    // whatever those steps did to it.
    Common(uid).TransportLvl = c.Stored;
    // Each row runs at its level and one above. For level 3, "= 3" holds and "= 4" stops; when the
    // flag decides, both stop.
    for (const auto& [value, holds] : {std::pair<int32_t, bool>{c.Level, true}, {c.Level + 1, false}}) {
      EXPECT_EQ(Run(&TScriptEngine::EvalTransportLvl, {"=", std::to_string(value), c.Flag}), 0);
      EXPECT_EQ(Engine->EventStatus, c.Compared && holds ? WorldHeld : WorldStopped);
      // The level is reported even when the flag stops the event, so the line shows 3 = 3 with
      // False in such a row.
      EXPECT_EQ(Engine->Report,
                std::vector<std::string>{Line({"EvalTransportLvl:", Selected().GetName(), "for",
                                               Ardenia->GetFactionName(), "Test done:", std::to_string(c.Level), "=",
                                               std::to_string(value), ":",
                                               c.Compared && holds ? "True" : "False"})});
    }
  }
  // The last row left a first railroad standing. It would lift the stored 2 to 3, and the operator
  // edges around 2 would no longer fit.
  TRegion& record = *Record(*Ardenia, uid);
  while (record.Structures.Count() > 0) record.RemoveStruc(record.Structures.Get(0));
  Game.RegionCmns->Update(uid, RegionUpdateStructures);
  Common(uid).TransportLvl = 2;
  ExpectOperators(&TScriptEngine::EvalTransportLvl, 2, {}, {"Both"});
}

// ---- Militancy, contentment, education ----

TEST_F(RegionValuesTest, ThePopulationComparisonsReadTheRegionOrTheNationalAverageAndReverseWithNot) {
  const int32_t uid = SelectedUid();
  // Three different amounts, so a condition reading one of the other two fields would fail.
  Common(uid).Militancy = 40;
  Common(uid).Contentment = 55;
  Common(uid).Education = 70;
  struct Family {
    ValueHandler Run;
    const char* Keyword;
    int32_t Amount;
    // Pointer to the faction's own average getter, which supplies the expected value for the ALL
    // form.
    int32_t (TFaction::*Average)(bool);
  };
  const std::vector<Family> families = {
      {&TScriptEngine::EvalMilitancy, "EvalMilitancy:", 40, &TFaction::GetAvgMilitancy},
      {&TScriptEngine::EvalContentment, "EvalContentment:", 55, &TFaction::GetAvgContentment},
      {&TScriptEngine::EvalEducation, "EvalEducation:", 70, &TFaction::GetAvgEducation},
  };
  for (const Family& f : families) {
    SCOPED_TRACE(f.Keyword);
    // Needed on every pass, because the previous family ends with no region selected.
    Engine->SetCurrentRegion(Record(*Ardenia, uid));
    ExpectOperators(f.Run, f.Amount);
    for (const OperatorCase& c : OperatorEdges(f.Amount)) {
      SCOPED_TRACE(std::string("NOT '") + c.Op + "' " + std::to_string(c.Value));
      EXPECT_EQ(Run(f.Run, {c.Op, std::to_string(c.Value), "NOT"}), 0);
      // NOT turns the final status round, whatever produced it. An unknown operator leaves the
      // event held without NOT, so with NOT it stops it.
      EXPECT_EQ(Engine->EventStatus, c.Status == WorldHeld ? WorldStopped : WorldHeld);
    }
    // 40 > 40 fails for militancy. The last piece of the line is empty here; it is the place where
    // the note about a reversed result stands in the ALL check below.
    Run(f.Run, {">", std::to_string(f.Amount)});
    EXPECT_EQ(Engine->Report, std::vector<std::string>{Line({f.Keyword, Ardenia->GetFactionName(), "Test done in ",
                                                             Selected().GetName(), ": ", std::to_string(f.Amount), ">",
                                                             std::to_string(f.Amount), ":", "False", ""})});
    // With ALL the national average is compared and no region is needed.
    Engine->SetCurrentRegion(nullptr);
    // Taken from the faction rather than written as a number, so the test does not depend on the
    // scenario's population figures.
    const int32_t average = (testing::Deref(Ardenia).*f.Average)(true);
    ExpectOperators(f.Run, average, {}, {"ALL"});
    // An average is not greater than itself, so the comparison fails and NOT makes it hold. NOT
    // comes before ALL here, and the report names the national regions instead of a single one.
    Run(f.Run, {">", std::to_string(average), "NOT", "ALL"});
    EXPECT_EQ(Engine->EventStatus, WorldHeld);
    EXPECT_EQ(Engine->Report, std::vector<std::string>{Line({f.Keyword, Ardenia->GetFactionName(), "Test done in ",
                                                             "All Nat. region", ": ", std::to_string(average), ">",
                                                             std::to_string(average), ":", "True",
                                                             "(Result was Reversed)"})});
  }
}

// A faction without national regions has an average of 0.
TEST_F(RegionValuesTest, TheNationalAverageOfAFactionWithoutNationalRegionsIsZero) {
  // The rule is set before the national regions are calculated again. The assertion on the count
  // guards the premise that Ardenia then has none.
  rulSimpleLoyalty = true;
  Ardenia->CalcNationalRgns();
  ASSERT_EQ(Ardenia->GetNationalRegions().Count(), 0);
  Engine->SetCurrentRegion(nullptr);
  for (const ValueHandler handler :
       {&TScriptEngine::EvalMilitancy, &TScriptEngine::EvalContentment, &TScriptEngine::EvalEducation}) {
    ExpectOperators(handler, 0, {}, {"ALL"});
    // 0 = 0 is true, so NOT stops the event: the average of nothing is compared as an ordinary 0.
    EXPECT_EQ(Run(handler, {"=", "0", "NOT", "ALL"}), 0);
    EXPECT_EQ(Engine->EventStatus, WorldStopped);
    ASSERT_EQ(Engine->Report.size(), 1U);
    // Only the end of the line is looked for. The two blanks after the colon come from the piece
    // ": " followed by the separator.
    EXPECT_NE(Engine->Report[0].find("All Nat. region :  0 = 0 : False (Result was Reversed)"), std::string::npos);
  }
}

// ---- Weather ----

TEST_F(RegionValuesTest, EvalRgnWeatherComparesAnyRegionsWeatherWithoutASelection) {
  // Neither a faction nor a region is selected, so the UID in the parameters is the only source of
  // the region. It is also a different region from the one chosen in SetUp.
  Engine->SelFaction = nullptr;
  Engine->SetCurrentRegion(nullptr);
  const int32_t uid = Empty[1];
  // Of the codes 0 to 4 only the last equals the value asked for, so four runs stop the event and
  // one holds it.
  for (int32_t code = 0; code <= 4; ++code) {
    SCOPED_TRACE(code);
    Game.Weather->SetWeather(uid, code);
    EXPECT_EQ(Run(&TScriptEngine::EvalRgnWeather, {std::to_string(uid), "=", "4"}), 0);
    EXPECT_EQ(Engine->EventStatus, code == 4 ? WorldHeld : WorldStopped);
    EXPECT_EQ(Engine->Report, std::vector<std::string>{Line({"EvalRgnWeather:", "Weather in region", std::to_string(uid),
                                                             RegionDefs->Get(uid)->Name, "against", "4", " - Operator:",
                                                             "=", "Result:", code == 4 ? "True" : "False"})});
  }
  Game.Weather->SetWeather(uid, 2);
  ExpectOperators(&TScriptEngine::EvalRgnWeather, 2, {std::to_string(uid)});
}

// ---- Errors ----

TEST_F(RegionValuesTest, TheRegionValueConditionsReportTheirErrorsAndNeverFailTheEvent) {
  struct Case {
    ValueHandler Run;
    TScriptParams Params;
    bool Faction;
    bool Region;
    // The pieces of one expected report line, joined by the fixture's function of the same name;
    // not several lines.
    std::vector<std::string> Line;
  };
  // UIDs run from 0, so the count is the first number beyond the last region.
  const std::string unknownUid = std::to_string(Game.RegionCmns->Count());
  // Each condition is tried with the wrong number of pieces, without a faction and without a
  // region. The transport condition treats a missing flag as a syntax error, ALL still needs a
  // faction, and NOT alone still needs a region. A UID that is no number, such as "Alps", is
  // reported as -1.
  const std::vector<Case> cases = {
      {&TScriptEngine::EvalLoyalty, {"="}, true, true,
       {"=> Evaluate Loyalty command, syntax is: EvalLoyalty = <Operator>;<Value>"}},
      {&TScriptEngine::EvalLoyalty, {"=", "1", "2"}, true, true,
       {"=> Evaluate Loyalty command, syntax is: EvalLoyalty = <Operator>;<Value>"}},
      {&TScriptEngine::EvalLoyalty, {"=", "1"}, false, true, {"=> EvalLoyalty: No faction selected"}},
      {&TScriptEngine::EvalLoyalty, {"=", "1"}, true, false, {"=> EvalLoyalty: No region selected"}},
      {&TScriptEngine::EvalControl, {"="}, true, true,
       {"=> Evaluate Control command, syntax is: EvalControl = <Operator>;<Value>"}},
      {&TScriptEngine::EvalControl, {"=", "1"}, false, true, {"=> EvalControl: No faction selected"}},
      {&TScriptEngine::EvalControl, {"=", "1"}, true, false, {"=> EvalControl: No region selected"}},
      {&TScriptEngine::EvalTransportLvl, {"=", "1"}, true, true,
       {"=> Evaluate Transport Level command, syntax is: EvalTransportLvl = <Operator>;<Value>;<Both / OnlyFuncRR / "
        "OnlyDestRR>"}},
      {&TScriptEngine::EvalTransportLvl, {"=", "1", "Both"}, false, true, {"=> EvalTransportLvl: No faction selected"}},
      {&TScriptEngine::EvalTransportLvl, {"=", "1", "Both"}, true, false, {"=> EvalTransportLvl: No region selected"}},
      {&TScriptEngine::EvalMilitancy, {"="}, true, true,
       {"=> Evaluate Militancy command, syntax is: EvalMilitancy = <Operator><;Value>[;NOT][;ALL]"}},
      {&TScriptEngine::EvalMilitancy, {"=", "1", "ALL"}, false, true, {"=> EvalMilitancy: No faction selected"}},
      {&TScriptEngine::EvalMilitancy, {"=", "1", "NOT"}, true, false, {"=> EvalMilitancy: No region selected"}},
      {&TScriptEngine::EvalContentment, {"NOT"}, true, true,
       {"=> Evaluate Contentment command, syntax is: EvalContentment = <Operator><;Value>[;NOT][;ALL]"}},
      {&TScriptEngine::EvalContentment, {"=", "1"}, false, true, {"=> EvalContentment: No faction selected"}},
      {&TScriptEngine::EvalContentment, {"=", "1"}, true, false, {"=> EvalContentment: No region selected"}},
      {&TScriptEngine::EvalEducation, {}, true, true,
       {"=> Evaluate Education command, syntax is: EvalEducation = <Operator><;Value>[;NOT][;ALL]"}},
      {&TScriptEngine::EvalEducation, {"=", "1"}, false, true, {"=> EvalEducation: No faction selected"}},
      {&TScriptEngine::EvalEducation, {"=", "1"}, true, false, {"=> EvalEducation: No region selected"}},
      {&TScriptEngine::EvalRgnWeather, {"1", "="}, true, true,
       {"=> Evaluate Region Weahter command, syntax is: EvalRgnWeather = <RegionUID>;<Operator>;<Value>"}},
      {&TScriptEngine::EvalRgnWeather, {unknownUid, "=", "0"}, true, true,
       {"=> EvalRgnWeather, Unknown Region, UID:", unknownUid}},
      {&TScriptEngine::EvalRgnWeather, {"Alps", "=", "0"}, true, true,
       {"=> EvalRgnWeather, Unknown Region, UID:", "-1"}},
  };
  // Fetched once before the loop, because the rows clear the selection and put it back.
  TRegion* record = Record(*Ardenia, Empty[0]);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Line[0]);
    Engine->SelFaction = c.Faction ? Ardenia : nullptr;
    Engine->SetCurrentRegion(c.Region ? record : nullptr);
    // One error is counted and the event stays held, so a badly written condition does not stop
    // its event. Exactly one line is expected for it.
    EXPECT_EQ(Run(c.Run, c.Params), 1);
    EXPECT_EQ(Engine->EventStatus, WorldHeld);
    EXPECT_EQ(Engine->Report, std::vector<std::string>{Line(c.Line)});
  }
}

}  // namespace
}  // namespace tolk
