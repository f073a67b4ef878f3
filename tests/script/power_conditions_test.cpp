// Tests of the script conditions on power ratios, war and threat, structure production and counts, inflation and
// prisoners, on the demo game, and of a script whose events wait for them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/int_lists.h"
#include "core/random.h"
#include "definitions/merchandise.h"
#include "factions/trade_entries.h"
#include "forces/unit.h"
#include "hosting/host.h"
#include "game_conditions_fixture.h"
#include "map/structure.h"
#include "script/event_states.h"
#include "script/script_engine.h"
#include "settings/settings.h"
#include "support/dice_seeds.h"

namespace tolk {
namespace {

// The demo's Ardenian line brigade, Volskayan battalion, city and fort.
constexpr int32_t BrigadeDef = 4, BattalionDef = 17, CityDef = 0, FortDef = 1;

// Checks script conditions by calling their handlers on the demo game and reading three results:
// the returned number of faults, the engine's EventStatus and the last report line. Within
// conditions a status of 2 means the event may go on and 1 that the condition failed; a faulty
// call leaves it at 2. SetUp prepares two neighbouring empty regions in which the tests place
// units of known power, so expected ratios can be computed from those units alone. EnterConditions
// comes before a call judged as a condition, because status and report carry over from one call to
// the next. The last two tests run whole event scripts.
class PowerConditionsTest : public testing::GameConditionsTest {
 protected:
  void SetUp() override {
    GameConditionsTest::SetUp();
    // These rules are globals that outlive the test, so they are saved before the first change.
    savedSimple_ = rulSimpleLoyalty;
    savedDiplomacy_ = rulDiplomacyMode;
    // Sides decide friend and foe: Ardenia and Marisc against Volskia.
    rulSimpleLoyalty = true;
    Ardenia->Side = 1;
    Marisc->Side = 1;
    Volskia->Side = 2;
    // An empty land region with an empty land neighbour; its other neighbours' stacks are shut out by blocking
    // those regions, so that a range of one sees only the test's stacks.
    for (int32_t r = 0; r < RegionDefs->Count() && centre_ < 0; ++r) {
      if (!RegionDefs->IsLandRegion(r) || !Empty(r)) continue;
      TIntList ring;
      // The loops below start at index 1 because the list for a range of 1 begins with the region
      // itself.
      RegionDefs->GetRegionsList(r, ring, 1, true, nullptr);
      for (int32_t i = 1; i < ring.Count() && neighbour_ < 0; ++i)
        if (Empty(ring.Get(i)) && RegionDefs->IsLandRegion(ring.Get(i))) neighbour_ = ring.Get(i);
      // An empty region without an empty land neighbour is no use; the search goes on with the
      // next one. Setting centre_ is what ends the outer loop.
      if (neighbour_ < 0) continue;
      centre_ = r;
      for (int32_t i = 1; i < ring.Count(); ++i)
        if (!Empty(ring.Get(i))) Game.RegionCmns->Get(ring.Get(i))->BlockState = 1;
    }
    // Without such a pair of regions the tests would work on region -1, so the set-up fails here.
    ASSERT_GE(centre_, 0);
    // Fetched with true so that a record is made if Ardenia has none of this empty region; the
    // ratio around a region starts from the current one.
    Engine->SetCurrentRegion(Ardenia->Regions->Fetch(centre_, true));
  }
  // googletest calls this after a fatal failure in a test too, so the changed rules do not leak
  // into the next one.
  void TearDown() override {
    rulSimpleLoyalty = savedSimple_;
    rulDiplomacyMode = savedDiplomacy_;
  }

  bool Empty(int32_t region) const {
    const TRegionCmn* common = Game.RegionCmns->Get(region);
    return common->Groups->Count() == 0 && common->Structures.Count() == 0;
  }
  // A new stack of one unit of the definition; the unit's power.
  TUnit* AddUnit(TFaction& faction, int32_t region, int32_t def) {
    TGroup* stack = faction.CreateUnitInRegion(region, def, false, false);
    Game.RegionCmns->Update(region, RegionUpdateGroups | RegionUpdateStructures);
    // Fatal assertions need a function returning void, hence the EXPECT checks and the null guards
    // after them.
    EXPECT_NE(stack, nullptr);
    TUnit* unit = stack ? stack->GetUnit(0) : nullptr;
    EXPECT_NE(unit, nullptr);
    // A power of 0 would make the expected ratios meaningless, and Ratio divides by the enemy's.
    EXPECT_GT(unit ? unit->GetPower() : 0, 0);
    return unit;
  }
  // Adds the structure to the faction's own record of the region, creating that record if needed,
  // and then updates the common record of the region.
  void AddStructure(TFaction& faction, int32_t region, int32_t def) {
    TStructureStruc rec;
    InitStructureStruc(rec, def, faction.UID);
    TRegion* record = faction.Regions->Fetch(region, true);
    EXPECT_TRUE(record->AddStruc(TStructure::Create(&record->Structures, rec)));
    Game.RegionCmns->Update(region, RegionUpdateStructures);
  }
  // Friendly power (own fully, allies half) per hundred of enemy power.
  static int32_t Ratio(int64_t own, int64_t allies, int64_t enemy) {
    // Allied power is halved in whole numbers first, then the ratio is rounded to the nearest
    // integer. With own 100, allies 51 and enemy 60: 100 + 25 = 125, times 100 / 60 = 208.33, so
    // 208. The allies' figure must not include the own units, and enemy must not be 0.
    return static_cast<int32_t>(std::nearbyint(static_cast<double>(own + allies / 2) * 100.0 / enemy));
  }
  // The full report line of CheckPowerRatio. The first figure is the one the engine computed, the
  // second is the ratio as written in the script. Fetching without creating is enough, since SetUp
  // made the record.
  std::string Trace(const std::string& current, const std::string& op, const std::string& ratio, bool holds,
                    int32_t range) const {
    return Values({"CheckPowerRatio", "Around", std::to_string(centre_), Ardenia->Regions->Fetch(centre_, false)->GetName(),
                   "Dist = ", std::to_string(range), "for", Ardenia->GetFactionName(), "Test done:", current, op, ratio,
                   ":", holds ? "True" : "False"});
  }

  // -1 means not found yet; the search loops in SetUp run on that value.
  int32_t centre_ = -1;
  int32_t neighbour_ = -1;

 private:
  bool savedSimple_ = false;
  int32_t savedDiplomacy_ = 0;
};

// ---- Power ratios ----

TEST_F(PowerConditionsTest, FriendlyPowerCountsOwnUnitsFullyAndAlliesHalfPerHundredOfEnemyPower) {
  // A range of 1 takes in the centre and its neighbour, so both Volskian units count as enemy
  // power. The computed ratio and the ratio plus 1 pin the result to a single value, and the cases
  // around them try the operators on the boundary itself.
  const int64_t own = AddUnit(*Ardenia, centre_, BrigadeDef)->GetPower();
  const int64_t ally = AddUnit(*Marisc, centre_, BrigadeDef)->GetPower();
  const int64_t enemyHere = AddUnit(*Volskia, centre_, BattalionDef)->GetPower();
  const int64_t enemyNext = AddUnit(*Volskia, neighbour_, BattalionDef)->GetPower();
  const int32_t aroundOne = Ratio(own, ally, enemyHere + enemyNext);
  const std::string around = std::to_string(aroundOne);
  const struct {
    TScriptParams params;
    uint8_t status;
  } cases[] = {
      {{"LAND", "1", around, ">="}, 2},
      {{"LAND", "1", std::to_string(aroundOne + 1), ">="}, 1},
      {{"land", "1", around, "="}, 2},
      {{"LAND", "1", around, ">"}, 1},
      {{"LAND", "1", std::to_string(aroundOne + 1), "<"}, 2},
      {{"LAND", "1", around, "<="}, 2},
      {{"LAND", "1", around, "<"}, 1},
      // An operator written with blanks tests nothing.
      {{"LAND", "1", "999999", " >= "}, 2},
  };
  for (const auto& c : cases) {
    // Entered anew for each case, so that a failed condition does not carry over into the next.
    EnterConditions(Ardenia);
    TScriptParams params = c.params;
    // The percentage for locked units is a required piece. These units are expected at full power,
    // so the 50 does not show in the result.
    params.push_back("50");
    EXPECT_EQ(Engine->CheckPowerRatio(params), 0);
    EXPECT_EQ(Engine->EventStatus, c.status) << c.params[0] << c.params[3] << c.params[2];
    EXPECT_EQ(LastLine(), Trace(around, c.params[3], c.params[2], c.status == 2, 1));
  }
}

TEST_F(PowerConditionsTest, OneOwnUnitTwoAlliedAndTwoEnemyOfEqualPowerMakeAnEvenRatio) {
  // Own P, Allied 3P with the own unit, Enemy 2P: Friendly is P + 2P / 2 = 2P, the ratio 100.
  const int32_t power = AddUnit(*Ardenia, centre_, BrigadeDef)->GetPower();
  // The same definition is used for all factions, and the equality is asserted because the round
  // ratio of 100 depends on it. If the allied total also held the own unit, the friendly side
  // would be P + 3P / 2, the ratio 125, and the case of 101 would hold as well.
  for (TFaction* faction : {Marisc, Marisc, Volskia, Volskia})
    ASSERT_EQ(AddUnit(*faction, centre_, BrigadeDef)->GetPower(), power);
  for (const auto& [ratio, status] : {std::pair{"100", 2}, std::pair{"101", 1}}) {
    EnterConditions(Ardenia);
    EXPECT_EQ(Engine->CheckPowerRatio({"LAND", "1", ratio, ">=", "50"}), 0);
    EXPECT_EQ(Engine->EventStatus, status) << ratio << ": " << LastLine();
  }
}

// The fifth piece is the percentage for lock values 1 to 4 of either sign, the sixth the one for
// other locks. With 40 and 10, a lock of -3 counts 40 % of the unit's power and a lock of 5 counts
// 10 %.
TEST_F(PowerConditionsTest, LockedUnitsCountTheirPercentAndBlockedRegionsNothing) {
  TUnit* own = AddUnit(*Ardenia, centre_, BrigadeDef);
  const int64_t enemy = AddUnit(*Volskia, centre_, BattalionDef)->GetPower();
  TUnit* far = AddUnit(*Volskia, neighbour_, BattalionDef);
  // Read before a lock is set, as the base for both percentages.
  const int64_t power = own->GetPower();
  const struct {
    int32_t lock;
    bool blocked;
    // The part of the own unit's power that should enter the ratio, cut to a whole number.
    int64_t counted;
    int64_t enemy;
  } cases[] = {
      {0, false, power, enemy + far->GetPower()},
      // Fix types 1 to 4, either sign, take the first percent; any other lock the second.
      {-3, false, 40 * power / 100, enemy + far->GetPower()},
      {4, false, 40 * power / 100, enemy + far->GetPower()},
      {5, false, 10 * power / 100, enemy + far->GetPower()},
      {-5, false, 10 * power / 100, enemy + far->GetPower()},
      // A blocked region's stacks count nothing.
      {0, true, power, enemy},
  };
  for (const auto& c : cases) {
    own->LockTurns = c.lock;
    // Set in both directions in each case, so that no case inherits the block of the one before.
    Game.RegionCmns->Get(neighbour_)->BlockState = c.blocked ? 1 : 0;
    const std::string ratio = std::to_string(Ratio(c.counted, 0, c.enemy));
    EnterConditions(Ardenia);
    EXPECT_EQ(Engine->CheckPowerRatio({"LAND", "1", ratio, "=", "40", "10"}), 0);
    EXPECT_EQ(Engine->EventStatus, 2) << "lock " << c.lock << " blocked " << c.blocked << ": " << LastLine();
  }
  // Without a sixth piece the permanent locks take the first percent too.
  own->LockTurns = 5;
  // The last case left the neighbour blocked; it is opened again because the expected figure
  // includes the far unit.
  Game.RegionCmns->Get(neighbour_)->BlockState = 0;
  EnterConditions(Ardenia);
  Engine->CheckPowerRatio({"LAND", "1", std::to_string(Ratio(40 * power / 100, 0, enemy + far->GetPower())), "=", "40"});
  EXPECT_EQ(Engine->EventStatus, 2) << LastLine();
}

// Covers a division with nothing to divide by. The own unit stands in the centre, yet a range of 0
// or -1 does not even reach that region, so the figure is 0 and not the cap.
TEST_F(PowerConditionsTest, WithoutEnemyPowerTheRatioIsCappedAndWithoutAnyPowerItIsNothing) {
  AddUnit(*Ardenia, centre_, BrigadeDef);
  const struct {
    TScriptParams params;
    const char* current;
  } cases[] = {
      // No region at all within a range of 0: nothing on either side.
      {{"LAND", "0", "150", ">=", "50"}, "0"},
      {{"LAND", "-1", "150", ">=", "50"}, "0"},
      // Friendly power and no enemy: the cap, a hundred to one.
      {{"LAND", "1", "150", ">=", "50"}, "10000"},
      // Naval power only: there is none.
      {{"NAV", "1", "150", ">=", "50"}, "0"},
  };
  for (const auto& c : cases) {
    EnterConditions(Ardenia);
    EXPECT_EQ(Engine->CheckPowerRatio(c.params), 0);
    // Only the figure matters here, so the line is searched for that part and not compared whole.
    EXPECT_NE(LastLine().find(Values({"Test done:", c.current})), std::string::npos) << LastLine();
    // 10000 is at least 150, so the condition holds; 0 is not, so it fails.
    EXPECT_EQ(Engine->EventStatus, std::string(c.current) == "10000" ? 2 : 1) << c.params[1];
  }
}

TEST_F(PowerConditionsTest, PowerRatioChecksItsPiecesSelectionAndKind) {
  EnterConditions(nullptr);
  Engine->SetCurrentRegion(nullptr);
  // Four pieces instead of five, no faction, no region and an unknown kind are four faults from
  // one call: the checks do not stop at the first.
  EXPECT_EQ(Engine->CheckPowerRatio({"AIR", "1", "150", ">="}), 4);
  EXPECT_EQ(Engine->Report,
            (std::vector<std::string>{
                "Line 0:  => Wrong nnmber of parameters, syntax is CheckPowerRatio = "
                "Kind|Range|Ratio|Operator|FixedPercNoPerm|<>FixedPercPerm>",
                "Line 0:  => CheckPowerRatio: No faction selected", "Line 0:  => CheckPowerRatio: No region selected",
                "Line 0:  => CheckPowerRatio: Unknown kind specified AIR"}));
  // A faulty condition is not a false one: the status stays at 2.
  EXPECT_EQ(Engine->EventStatus, 2);

  // The enemy stands in the neighbour and the own unit in the centre, so the expected ratio comes
  // out only if both regions of the area are counted.
  const int32_t area = AddArea("Marches", {centre_, neighbour_});
  const int64_t own = AddUnit(*Ardenia, centre_, BrigadeDef)->GetPower();
  const int64_t enemy = AddUnit(*Volskia, neighbour_, BattalionDef)->GetPower();
  const std::string ratio = std::to_string(Ratio(own, 0, enemy));
  EnterConditions(Ardenia);
  EXPECT_EQ(Engine->EvalAreaPowerRatio({"LAND", std::to_string(area), ratio, "=", "50"}), 0);
  EXPECT_EQ(Engine->EventStatus, 2);
  EXPECT_EQ(LastLine(), Values({"EvalAreaPowerRatio", "In", std::to_string(area), "Marches", "for",
                                Ardenia->GetFactionName(), "Test done:", ratio, "=", ratio, ":", "True"}));
  // The area UID one past the table, and a kind that is only tested once the rest is right.
  const std::string pastTable = std::to_string(Areas->Count());
  EnterConditions(Ardenia);
  // AIR is wrong too, but only the area is reported. With a valid area in the next call, the kind
  // is reported instead.
  EXPECT_EQ(Engine->EvalAreaPowerRatio({"AIR", pastTable, "100", "=", "50"}), 1);
  EXPECT_EQ(Engine->Report, (std::vector<std::string>{"Line 0:  => EvalAreaPowerRatio: Invalid Area UID " + pastTable}));
  EnterConditions(Ardenia);
  EXPECT_EQ(Engine->EvalAreaPowerRatio({"AIR", std::to_string(area), "100", "=", "50"}), 1);
  EXPECT_EQ(LastLine(), " => EvalAreaPowerRatio: Unknown kind specified AIR");
  EnterConditions(Ardenia);
  // A missing piece and a bad area are counted together, so these two checks do not exclude each
  // other.
  EXPECT_EQ(Engine->EvalAreaPowerRatio({"LAND", "-1", "100", "="}), 2);
  EXPECT_EQ(Engine->EventStatus, 2);
}

// ---- War and threat ----

TEST_F(PowerConditionsTest, NationalThreatsRollTheChanceOfTheFactionsSituation) {
  // Switched off so that the relations set below decide between peace and war, not the sides given
  // in SetUp.
  rulSimpleLoyalty = false;
  // At peace: no faction with a bad relation.
  rulDiplomacyMode = 1;
  for (int32_t f = 0; f < Game.Factions->Count(); ++f) {
    TFaction* other = Game.Factions->GetFaction(f);
    // Relations are set in both directions, as each faction holds its own.
    Ardenia->AlterRelationship(other, 10, false);
    other->AlterRelationship(Ardenia, 10, false);
  }
  ASSERT_TRUE(Ardenia->IsAtPeace());
  // The four pieces are the chances at war under threat, at war, at peace under threat, and at
  // peace. This situation uses the last one: with a chance of 50 a roll of 50 holds and 51 fails,
  // and 100|100|100|0 fails even on a roll of 1.
  const struct {
    TScriptParams params;
    int32_t roll;
    uint8_t status;
  } peace[] = {
      {{"100", "100", "0", "0"}, 1, 1},   {{"0", "0", "100", "100"}, 100, 2}, {{"0", "0", "0", "50"}, 50, 2},
      {{"0", "0", "0", "50"}, 51, 1},     {{"100", "100", "100", "0"}, 1, 1},
  };
  for (const auto& c : peace) {
    EnterConditions(Ardenia);
    SetRandSeed(testing::SeedForDraws({{100, c.roll}}));
    EXPECT_EQ(Engine->EvalNatThreats(c.params), 0);
    EXPECT_EQ(Engine->EventStatus, c.status) << c.params[3] << " rolled " << c.roll;
    // This condition writes no trace line, neither when it holds nor when it fails.
    EXPECT_TRUE(Engine->Report.empty());
  }
  // At war, threatened or not: the first two chances.
  rulDiplomacyMode = 0;
  ASSERT_TRUE(Ardenia->IsAtWar());
  // The lowest and highest rolls show that a chance of 100 holds and a chance of 0 fails
  // regardless of the dice. Both war chances are equal, so the result does not depend on whether
  // Ardenia is also threatened.
  for (int32_t roll : {1, 100}) {
    EnterConditions(Ardenia);
    SetRandSeed(testing::SeedForDraws({{100, roll}}));
    EXPECT_EQ(Engine->EvalNatThreats({"100", "100", "0", "0"}), 0);
    EXPECT_EQ(Engine->EventStatus, 2) << roll;
    EnterConditions(Ardenia);
    SetRandSeed(testing::SeedForDraws({{100, roll}}));
    EXPECT_EQ(Engine->EvalNatThreats({"0", "0", "100", "100"}), 0);
    EXPECT_EQ(Engine->EventStatus, 1) << roll;
  }
  EnterConditions(nullptr);
  EXPECT_EQ(Engine->EvalNatThreats({"100", "100", "0"}), 2);
  EXPECT_EQ(Engine->Report, (std::vector<std::string>{
                                "Line 0:  => Wrong number of parameters, syntax is EvalNatThreats = "
                                "ChanceOKAtWarThreat|ChanceOKAtWar|ChanceOKAtPeaceThreat|ChanceOKAtPeace",
                                "Line 0:  => EvalNatThreats: No faction selected"}));
  EXPECT_EQ(Engine->EventStatus, 2);
}

// ---- Structures ----

TEST_F(PowerConditionsTest, StructureCountsOverTheMapCountEveryFactionsCities) {
  // Counted independently from the common records, where kind 2 is the one STRUCKIND 2 asks for.
  int32_t cities = 0;
  for (int32_t r = 0; r < Game.RegionCmns->Count(); ++r) {
    const TStructures& structures = Game.RegionCmns->Get(r)->Structures;
    for (int32_t i = 0; i < structures.Count(); ++i) cities += structures.Get(i)->GetKind() == 2 ? 1 : 0;
  }
  ASSERT_GE(cities, 3);
  const int32_t recordsBefore = Ardenia->Regions->Count();
  // The last case, "structkind 2", is not read as the kind criterion, so its count differs from
  // the number of cities and the comparison fails.
  const struct {
    TScriptParams params;
    uint8_t status;
  } cases[] = {
      {{"MAP", "FACALL", "STRUCKIND 2", ">=", std::to_string(cities)}, 2},
      {{"MAP", "FACALL", "STRUCKIND 2", ">=", std::to_string(cities + 1)}, 1},
      // Runs of blanks count as one.
      {{"MAP", "FACALL", "STRUCKIND  2", "=", std::to_string(cities)}, 2},
      {{"MAP", "FACALL", "structkind 2", "=", std::to_string(cities)}, 1},
  };
  for (const auto& c : cases) {
    EnterConditions(nullptr);
    EXPECT_EQ(Engine->EvalStrucCount(c.params), 0);
    EXPECT_EQ(Engine->EventStatus, c.status) << c.params[2] << c.params[3] << c.params[4];
    EXPECT_EQ(Engine->SelFaction, nullptr) << "FACALL leaves the selection alone";
  }
  EnterConditions(nullptr);
  Engine->EvalStrucCount({"MAP", "FACALL", "STRUCKIND 2", ">=", "1"});
  EXPECT_EQ(LastLine(), Values({"EvalStrucCount:", "FAC ALL", "Count of structures in area", "MAP", "found",
                                std::to_string(cities), "Evaluating", std::to_string(cities), ">=", "1", ":", "True"}));
  // A faction's count over the map makes no record of the regions it has none of.
  const int32_t unrecorded = EmptyLandRegions(1).front();
  // Any existing record is removed first, so that finding none afterwards proves the count over
  // the map did not create one.
  if (TRegion* record = Ardenia->Regions->Fetch(unrecorded, false)) Ardenia->Regions->Remove(record);
  EnterConditions(nullptr);
  EXPECT_EQ(Engine->EvalStrucCount({"MAP", "ARD", "STRUCKIND 2", ">=", "1"}), 0);
  EXPECT_EQ(Engine->SelFaction, Ardenia);
  EXPECT_EQ(Ardenia->Regions->Fetch(unrecorded, false), nullptr);
  // At most as many as before, because the line above may have removed a record.
  EXPECT_LE(Ardenia->Regions->Count(), recordsBefore);
}

TEST_F(PowerConditionsTest, StructureCountsInAnAreaFollowTheLastCriterionAndKeepTheFactionSelected) {
  const std::vector<int32_t> regions = EmptyLandRegions(3);
  ASSERT_EQ(regions.size(), 3u);
  const int32_t area = AddArea("Frontier", regions);
  // Ardenia gets two cities and a fort, Volskia one city. That makes three cities over all
  // factions, two for Ardenia, and four structures in total.
  AddStructure(*Ardenia, regions[0], CityDef);
  AddStructure(*Ardenia, regions[1], CityDef);
  AddStructure(*Ardenia, regions[1], FortDef);
  AddStructure(*Volskia, regions[2], CityDef);
  const std::string uid = std::to_string(area);
  const struct {
    TScriptParams params;
    const char* count;
  } cases[] = {
      {{uid, "FACALL", "STRUCKIND 2", "=", "3"}, "3"},
      {{uid, "ARD", "STRUCKIND 2", "=", "2"}, "2"},
      {{uid, "ARD", "STRUCDEF 1", "=", "1"}, "1"},
      {{uid, "VOL", "STRUCATR *City*", "=", "1"}, "1"},
      {{uid, "FACALL", "STRUCATR *Fortification*", "=", "1"}, "1"},
      // No criterion: every structure.
      {{uid, "FACALL", "ANY", "=", "4"}, "4"},
      // A tag that names no faction selects none, and none has structures.
      {{uid, "ZZZ", "STRUCKIND 2", "=", "0"}, "0"},
  };
  for (const auto& c : cases) {
    // Starts with a third faction selected, so a count that used the old selection instead of the
    // tag would come out wrong.
    EnterConditions(Marisc);
    EXPECT_EQ(Engine->EvalStrucCount(c.params), 0);
    EXPECT_EQ(Engine->EventStatus, 2) << c.params[1] << " " << c.params[2] << ": " << LastLine();
  }
  // The faction stays selected, with its record of the area's last region current.
  Ardenia->Regions->Fetch(regions[2], true);
  // Ardenia owns nothing in the third region, so its record was fetched with true just before; the
  // checks below expect that record to be the current one after the count.
  EnterConditions(nullptr);
  EXPECT_EQ(Engine->EvalStrucCount({uid, "ARD", "STRUCATR *City*", ">=", "1"}), 0);
  EXPECT_EQ(Engine->SelFaction, Ardenia);
  ASSERT_NE(Engine->SelRegion, nullptr);
  EXPECT_EQ(Engine->SelRegion->UID, regions[2]);
  EXPECT_EQ(LastLine(), Values({"EvalStrucCount:", Ardenia->GetFactionName(), "Count of structures in area",
                                "Frontier", "found", "2", "Evaluating", "2", ">=", "1", ":", "True"}));
}

TEST_F(PowerConditionsTest, StructureCountsCheckTheirAreaAndNeedNoFaction) {
  const std::string pastTable = std::to_string(Areas->Count());
  // The word MAP must be in capitals: "Map" is taken for the name of an area and rejected as
  // unknown.
  const struct {
    TScriptParams params;
    int32_t errors;
    std::string line;
  } cases[] = {
      {{"Map", "FACALL", "STRUCKIND 2", ">=", "1"}, 1,
       Values({"=> EvalStrucCount: Param0 is not a known Area (check if the alias is valid):", "Map"})},
      {{pastTable, "FACALL", "STRUCKIND 2", ">=", "1"}, 1,
       Values({"=> EvalStrucCount, Unknown Area, UID:", pastTable})},
      {{"-1", "FACALL", "STRUCKIND 2", ">=", "1"}, 1, Values({"=> EvalStrucCount, Unknown Area, UID:", "-1"})},
  };
  for (const auto& c : cases) {
    EnterConditions(nullptr);
    EXPECT_EQ(Engine->EvalStrucCount(c.params), c.errors) << c.params[0];
    EXPECT_EQ(LastLine(), c.line);
    EXPECT_EQ(Engine->EventStatus, 2);
  }
  EnterConditions(nullptr);
  EXPECT_EQ(Engine->EvalStrucCount({"MAP", "FACALL", "STRUCKIND 2", ">="}), 1);
  EXPECT_EQ(Engine->EventStatus, 2);
}

// The same command serves in an event's actions, where the status starts at 0, stays 0 while the
// count holds, and becomes 1 when it fails.
TEST_F(PowerConditionsTest, AsAnActionAStructureCountAddsToTheActiveRegisterAndAFalseOneEndsTheActions) {
  const std::vector<int32_t> regions = EmptyLandRegions(2);
  const int32_t area = AddArea("Frontier", regions);
  AddStructure(*Ardenia, regions[0], CityDef);
  AddStructure(*Ardenia, regions[1], CityDef);
  // Puts the engine among the actions by hand, with register 5 active and already holding 10, so
  // that adding can be told from overwriting: 10 + 2 = 12.
  Engine->InConditions = false;
  Engine->InActions = true;
  Engine->EventStatus = 0;
  Engine->ActiveRegister = 5;
  Engine->Registers[5] = 10;
  EXPECT_EQ(Engine->EvalStrucCount({std::to_string(area), "FACALL", "STRUCKIND 2", ">=", "2"}), 0);
  EXPECT_EQ(Engine->Registers[5], 12);
  EXPECT_EQ(Engine->EventStatus, 0);
  ASSERT_GE(Engine->Report.size(), 2u);
  // The register line comes before the trace, so it is the last but one.
  EXPECT_EQ(Engine->Report[Engine->Report.size() - 2],
            "Line 0: " + Values({"EvalStrucCount", "Registry", "5", "used, adding", "2", "to it, for an end value of",
                                 "12"}));
  // The trace says False in the actions even when the count held.
  EXPECT_EQ(LastLine().substr(LastLine().size() - 5), "False");
  EXPECT_EQ(Engine->EvalStrucCount({std::to_string(area), "FACALL", "STRUCKIND 2", ">=", "3"}), 0);
  // The failed comparison with 3 still adds the count of 2 to the 12 left by the first call.
  EXPECT_EQ(Engine->Registers[5], 14) << "the count is added even when the comparison fails";
  EXPECT_EQ(Engine->EventStatus, 1);
  // No register active: nothing added, no line.
  Engine->ActiveRegister = 0;
  Engine->Report.clear();
  Engine->EventStatus = 0;
  Engine->EvalStrucCount({std::to_string(area), "FACALL", "STRUCKIND 2", ">=", "2"});
  // The one line left is the trace; the register line is written only with a register active.
  EXPECT_EQ(Engine->Report.size(), 1u);
}

TEST_F(PowerConditionsTest, StructureProductionSumsTheMerchandiseOverEveryArea) {
  // A merchandise the faction's structures make this turn; the figure is what the faction's production list
  // holds of it once rebuilt.
  TEcoResources production;
  // The first call serves only to find a merchandise that is really produced; the list is then
  // filled again and the amount taken from that.
  Ardenia->ProduceStructures(production, -1, true);
  ASSERT_GT(production.Count(), 0);
  const int32_t merchandise = production.Get(0)->Merchandise;
  Ardenia->GetStructuresProduction(production, -1, true, false);
  // The quantities are added up because the list may hold several entries for one merchandise.
  int32_t amount = 0;
  for (int32_t i = 0; i < production.Count(); ++i)
    if (production.Get(i)->Merchandise == merchandise) amount += production.Get(i)->Quantity;
  const std::string uid = std::to_string(merchandise);
  // DICE with 1 can only roll 1, so that case holds as long as the amount is at least 1.
  const struct {
    TScriptParams params;
    uint8_t status;
  } cases[] = {
      {{uid, ">=", std::to_string(amount)}, 2},
      {{uid, ">=", std::to_string(amount + 1)}, 1},
      {{uid, "<", std::to_string(amount)}, 1},
      {{uid, "=", std::to_string(amount)}, 2},
      {{uid, "DICE", "1"}, 2},
  };
  for (const auto& c : cases) {
    EnterConditions(Ardenia);
    EXPECT_EQ(Engine->EvalStrucProduction(c.params), 0);
    EXPECT_EQ(Engine->EventStatus, c.status) << c.params[1] << c.params[2];
  }
  EnterConditions(Ardenia);
  Engine->EvalStrucProduction({uid, "=", std::to_string(amount)});
  EXPECT_EQ(LastLine(), Values({"EvalStrucProduction:", Ardenia->GetFactionName(), "production of",
                                Game.Merchandises->Get(merchandise)->Name, "is", std::to_string(amount), "Evaluating",
                                std::to_string(amount), "=", std::to_string(amount), ":", "True"}));
  const std::string pastTable = std::to_string(Game.Merchandises->Count());
  for (const std::string& unknown : {pastTable, std::string("-1"), std::string("$mer")}) {
    EnterConditions(Ardenia);
    EXPECT_EQ(Engine->EvalStrucProduction({unknown, ">=", "0"}), 1);
    // The text "$mer" does not resolve to a merchandise and is reported as -1, while a number past
    // the table is reported as itself.
    EXPECT_EQ(LastLine(), Values({"=> EvalStrucProduction: Unknown merchandise", unknown == pastTable ? pastTable : "-1"}));
    EXPECT_EQ(Engine->EventStatus, 2);
  }
  EnterConditions(nullptr);
  EXPECT_EQ(Engine->EvalStrucProduction({uid, ">="}), 2);
}

// ---- Inflation and prisoners ----

TEST_F(PowerConditionsTest, InflationAndPrisonersCompareTheFactionsFigures) {
  Ardenia->SetInflation(7);
  Ardenia->ChangePrisoners("VOL", 5);
  Ardenia->ChangePrisoners("MAR", 3);
  using Handler = int32_t (TScriptEngine::*)(const TScriptParams&);
  const struct {
    Handler handler;
    TScriptParams params;
    uint8_t status;
  } cases[] = {
      {&TScriptEngine::EvalInflation, {">=", "7"}, 2}, {&TScriptEngine::EvalInflation, {">=", "8"}, 1},
      {&TScriptEngine::EvalInflation, {"<", "7"}, 1},  {&TScriptEngine::EvalInflation, {"=", "7"}, 2},
      {&TScriptEngine::EvalInflation, {"=<", "7"}, 2},
      {&TScriptEngine::EvalPrisoners, {"XXX", "=", "8"}, 2}, {&TScriptEngine::EvalPrisoners, {"XXX", ">", "8"}, 1},
      {&TScriptEngine::EvalPrisoners, {"VOL", ">=", "5"}, 2}, {&TScriptEngine::EvalPrisoners, {"VOL", ">=", "6"}, 1},
      {&TScriptEngine::EvalPrisoners, {"ZZZ", "=", "0"}, 2},
  };
  for (const auto& c : cases) {
    EnterConditions(Ardenia);
    EXPECT_EQ((testing::Deref(Engine).*c.handler)(c.params), 0);
    EXPECT_EQ(Engine->EventStatus, c.status) << c.params[0] << c.params[1];
  }
  EnterConditions(Ardenia);
  // "07" is compared as the number 7 but printed as it was written.
  Engine->EvalInflation({">=", "07"});
  EXPECT_EQ(LastLine(), Values({"EvalInflation:", Ardenia->GetFactionName(), "Test done:", "7", ">=", "07", ":", "True"}));
  // EvalPrisoners = XXX;DICE;50 holds when the total is at least the roll of 1..50.
  for (const auto& [roll, status] : {std::pair{8, 2}, std::pair{9, 1}}) {
    EnterConditions(Ardenia);
    // The roll is made with the number given after DICE as the count of sides, so the seed is
    // sought for a die of 50: a total of 8 holds against 8 and fails against 9.
    SetRandSeed(testing::SeedForDraws({{50, roll}}));
    EXPECT_EQ(Engine->EvalPrisoners({"XXX", "DICE", "50"}), 0);
    EXPECT_EQ(Engine->EventStatus, status) << roll;
  }
  // This is the line of the second round, the roll of 9. It shows the sides, 50, and not the
  // number rolled.
  EXPECT_EQ(LastLine(), Values({"EvalPrisoners:", Ardenia->GetFactionName(), "Tag (XXX means all):", "XXX",
                                "Current Number", "8", "against", "50", " - Operator:", "DICE", "Result:", "False"}));
  EnterConditions(nullptr);
  EXPECT_EQ(Engine->EvalInflation({">="}), 2);
  EnterConditions(nullptr);
  EXPECT_EQ(Engine->EvalPrisoners({"XXX", ">="}), 2);
  EXPECT_EQ(Engine->EventStatus, 2);
}

// ---- A script that waits for the game ----

TEST_F(PowerConditionsTest, AnEventRunsOnceItsEconomyConditionsHoldAndAFailedOneIsReportedFalse) {
  Ardenia->SetInflation(7);
  Ardenia->ChangePrisoners("VOL", 8);
  // Clears the state of a running event, so that the parser starts outside of any event.
  Engine->CurrentEvent.clear();
  Engine->InConditions = false;
  Engine->EventStatus = 0;
  Engine->ScriptLines = {
      "SelectFaction = ARD",
      "StartEvent = Dear money|1|0|NULL|NULL|NULL|NULL",
      "Conditions",
      "EvalInflation = >=;7",
      "EvalPrisoners = XXX;>=;8",
      "Actions",
      "RegActivate = 3",
      "EvalStrucCount = MAP;ARD;STRUCKIND 2;>=;1",
      "EndEvent",
      "StartEvent = Cheap money|1|0|NULL|NULL|NULL|NULL",
      "Conditions",
      "EvalInflation = <;7",
      "Actions",
      "EndEvent",
  };
  Engine->Parse(ScriptReportBase);
  const TEventState* dear = Game.EventStates->FindByName("Dear money");
  ASSERT_NE(dear, nullptr) << ::testing::PrintToString(Engine->Report);
  // Both conditions of this event sit exactly on their limits, 7 against 7 and 8 against 8, and
  // the event still runs.
  EXPECT_EQ(dear->Occurences, 1);
  const TEventState* cheap = Game.EventStates->FindByName("Cheap money");
  // An event that did not run may have no state at all or one with a count of 0; both are
  // accepted.
  EXPECT_TRUE(cheap == nullptr || cheap->Occurences == 0);
  EXPECT_EQ(LinesWith(Values({"EvalInflation:", Ardenia->GetFactionName(), "Test done:", "7", ">=", "7", ":", "True"})), 1);
  EXPECT_EQ(LinesWith(Values({"EvalInflation:", Ardenia->GetFactionName(), "Test done:", "7", "<", "7", ":", "False"})), 1);
  EXPECT_EQ(LinesWith(Values({"EvalStrucCount", "Registry", "3", "used, adding"})), 1);
  // RegActivate chose register 3, so the count of Ardenia's cities made by the event's last action
  // ends up there.
  EXPECT_GT(Engine->Registers[3], 0);
}

TEST_F(PowerConditionsTest, TheTurnsEventsStepRunsAnEventOnceTheFactionsEconomyReachesItsCondition) {
  // The game's own event script, named after the game, as the end of every turn reads it.
  const std::string savedEvents = EventsFolder;
  // Points the global events folder into the scratch folder, so the script is read from there and
  // not from the demo mod; it is restored at the end.
  EventsFolder = Scratch.Root + "Events";
  Game.GameName = "Ledger";
  Game.GameFile = Scratch.Root + "Saves\\Ledger.hst";
  Scratch.Write("Events/Ledger.sct",
                "SelectFaction = ARD\r\n"
                "StartEvent = Dear money|1|0|NULL|NULL|NULL|NULL\r\n"
                "Conditions\r\n"
                "EvalInflation = >=;7\r\n"
                "Actions\r\n"
                "EndEvent\r\n");
  Engine->CurrentEvent.clear();
  Engine->InConditions = false;
  Engine->EventStatus = 0;
  Ardenia->SetInflation(6);
  // The step succeeds although the event does not fire: a condition that fails is not an error.
  ASSERT_TRUE(Game.Host->CheckEvents());
  const TEventState* state = Game.EventStates->FindByName("Dear money");
  EXPECT_TRUE(state == nullptr || state->Occurences == 0);
  EXPECT_EQ(LinesWith(Values({"EvalInflation:", Ardenia->GetFactionName(), "Test done:", "6", ">=", "7", ":", "False"})),
            1)
      << ::testing::PrintToString(Engine->Report);
  // The next turn the figure is there: the event fires, once.
  Ardenia->SetInflation(7);
  // Moves on to a new turn, so that the second check is made as a later turn's step.
  ++Game.CurrentTurn;
  ASSERT_TRUE(Game.Host->CheckEvents());
  // Looked up again, as there may have been no state for the event after the first check.
  state = Game.EventStates->FindByName("Dear money");
  ASSERT_NE(state, nullptr) << ::testing::PrintToString(Engine->Report);
  EXPECT_EQ(state->Occurences, 1);
  EventsFolder = savedEvents;
}

}  // namespace
}  // namespace tolk
