// Tests of the start-of-turn city, militancy, contentment and education checks on the demo scenario with fixed dice: their schedules, city levels and new cities, militancy with the police, contentment in and outside the nation, and the education cap.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/dates.h"
#include "core/log.h"
#include "core/random.h"
#include "definitions/structures.h"
#include "diplomacy/game_events.h"
#include "factions/attribute_values.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "settings/settings.h"
#include "hosting/population_fixture.h"
#include "support/dice_seeds.h"
#include "support/test_services.h"

namespace tolk {
namespace {

class CityAndMoodTest : public testing::DemoGameTest {
 protected:
  // Demo regions: Valmeuse (Ardenia's, a farm, no city; the first land
  // region, so its draws come first), Hautrive (Ardenia's, no structure),
  // Drevansk (Volskaya's, a city of level 2, the first city of the map),
  // Borovitsa (Volskaya's, no structure) and Port-Aldric (Ardenia's, a city
  // of level 2 with a harbour of level 3, after three cities of level 2 or more).
  static constexpr int32_t Valmeuse = 1, Hautrive = 2, Drevansk = 5, Borovitsa = 6, PortAldric = 15;
  // Ardenia's light battalions.
  static constexpr int32_t LightBattalion = 5;

  static uint32_t SeedFor(const std::vector<std::pair<int32_t, int32_t>>& draws) {
    return testing::SeedForDraws(draws);
  }

  CityAndMoodTest() : game_(CreateGameSim()) {
    loaded_ = testing::LoadDemoScenario(game_, Mod);
    rulSocialMode = 2;
    TurnsPerYear = 12;
    stcPopDynamicFreq = 12;
    stcPopMiliContFreq = 4;
    stcCityMaxLevel = 20;
    stcCityPopGrowth = 20;
    stcCityPopShrink = 30;
    stcHarborModPop_ = 3;
    twkMilitancyResetTo = -1;
    // A thousand people per city level.
    CityPop.assign(21, 0);
    for (int32_t n = 1; n <= 20; ++n) CityPop[static_cast<size_t>(n)] = 1000 * n;
    ardenia_ = game_.FindFactionByTag("ARD");
    volskaya_ = game_.FindFactionByTag("VOL");
    for (int32_t f = 0; f < game_.Factions->Count(); ++f) {
      TFaction* faction = game_.Factions->GetFaction(f);
      faction->FacModCells.assign(static_cast<size_t>(TFaction::FacModRows) * TFaction::FacModSlots, 0);
      faction->Events->Clear();
      // No faction holds Valmeuse as national unless a test says so.
      SetNational(*faction, {8});
    }
    // Nobody lives anywhere unless a test says so: no city is expected anywhere.
    for (int32_t uid = 0; uid < game_.RegionCmns->Count(); ++uid) SetClasses(uid, {0, 0, 0, 0, 0, 0});
    game_.CurrentTurn = 1;
    ResetLogger();
  }
  ~CityAndMoodTest() override { CityPop.clear(); }

  TRegionCmn& Common(int32_t uid) { return *game_.RegionCmns->Get(uid); }

  static void SetModifier(TFaction& faction, int32_t row, int32_t value) {
    testing::SetNoScopeModifier(faction, row, value);
  }
  static void SetNational(TFaction& faction, std::vector<int32_t> regions) {
    faction.NationalRegions.Clear();
    for (int32_t uid : regions) faction.NationalRegions.Add(uid);
  }

  // Aristocrats, upper class, middle class, workers, peasants, serviles.
  void SetClasses(int32_t uid, const std::vector<int32_t>& classes) { testing::SetClassesFromTheTop(Common(uid), classes); }

  int32_t CityLevel(int32_t uid) { return game_.RegionCmns->GetCityLevel(uid); }

  // The faction's messages of that kind.
  static int32_t Messages(const TFaction& faction, int32_t kind) { return testing::CountEvents(faction, kind); }

  TGameSim& game_;
  bool loaded_ = false;
  TFaction* ardenia_ = nullptr;
  TFaction* volskaya_ = nullptr;
};

TEST_F(CityAndMoodTest, CitiesAndEducationChangeYearlyAndMoodEveryFourthTurn) {
  ASSERT_TRUE(loaded_);
  for (int32_t turn = 1; turn <= 14; ++turn) {
    SCOPED_TRACE("turn " + std::to_string(turn));
    ResetLogger();
    game_.CurrentTurn = turn;
    ASSERT_TRUE(game_.Host->CheckCityDynamic());
    ASSERT_TRUE(game_.Host->CheckPopMilitantism());
    ASSERT_TRUE(game_.Host->CheckPopContentment());
    ASSERT_TRUE(game_.Host->CheckPopEducation());
    const int32_t yearly = turn == 1 || turn == 13 ? 1 : 0;
    const int32_t fourthly = (turn - 1) % 4 == 0 ? 1 : 0;
    EXPECT_EQ(testing::CountLogLines("Starting CheckCityDynamic"), yearly);
    EXPECT_EQ(testing::CountLogLines("Ending CheckCityDynamic"), yearly);
    EXPECT_EQ(testing::CountLogLines("Starting CheckPopEducation"), yearly);
    EXPECT_EQ(testing::CountLogLines("Starting CheckPopMilitantism"), fourthly);
    EXPECT_EQ(testing::CountLogLines("Starting CheckPopContentment"), fourthly);
  }
  // Without the social rules, or in a tutorial, none of them runs.
  game_.CurrentTurn = 1;
  for (bool tutorial : {false, true}) {
    ResetLogger();
    rulSocialMode = tutorial ? 2 : 1;
    game_.IsTutorial = tutorial;
    ASSERT_TRUE(game_.Host->CheckCityDynamic());
    ASSERT_TRUE(game_.Host->CheckPopMilitantism());
    ASSERT_TRUE(game_.Host->CheckPopContentment());
    ASSERT_TRUE(game_.Host->CheckPopEducation());
    EXPECT_EQ(testing::CountLogLines("Starting Check"), 0);
  }
}

TEST_F(CityAndMoodTest, ACityMovesOneLevelTowardItsExpectedLevelWithItsChance) {
  ASSERT_TRUE(loaded_);
  // Drevansk's development is 60: its upper class U gives round(0.6 U).
  struct Case {
    const char* label;
    int32_t level, upper, roll, after;
    bool pillaged;
  };
  for (const Case& c : std::vector<Case>{{"two below: 40", 2, 7000, 40, 3, false},
                                         {"two below: 41", 2, 7000, 41, 2, false},
                                         {"one below at the threshold: 20", 2, 5000, 20, 3, false},
                                         {"one below at the threshold: 21", 2, 5000, 21, 2, false},
                                         {"one above, a person short: 30", 2, 3332, 30, 1, true},
                                         {"one above, a person short: 31", 2, 3332, 31, 2, false},
                                         {"as expected", 2, 3334, 1, 2, false},
                                         {"two above: 60", 2, 0, 60, 1, false},
                                         {"two above: 61", 2, 0, 61, 2, false},
                                         {"level 1 never shrinks", 1, 0, 1, 1, false},
                                         {"at the city structure's highest level", 10, 20000, 1, 10, false}}) {
    SCOPED_TRACE(c.label);
    ResetLogger();
    volskaya_->Events->Clear();
    TStructure* city = game_.RegionCmns->GetCity(Drevansk);
    ASSERT_NE(city, nullptr);
    city->SetLevel(c.level);
    SetClasses(Drevansk, {0, c.upper, 0, 0, 0, 0});
    Common(Drevansk).Forage = c.pillaged ? 1 : 0;
    SetRandSeed(SeedFor({{100, c.roll}}));
    ASSERT_TRUE(game_.Host->CheckCityDynamic());
    EXPECT_EQ(CityLevel(Drevansk), c.after);
    const bool gained = c.after > c.level, lost = c.after < c.level;
    EXPECT_EQ(testing::CountLogLinesWith({"CheckCityDynamic", "Drevansk", "has gained a level and is now level"}),
              gained ? 1 : 0);
    EXPECT_EQ(testing::CountLogLinesWith({"CheckCityDynamic", "Drevansk", "has lost a level and is now level"}),
              lost ? 1 : 0);
    EXPECT_EQ(Messages(*volskaya_, 172), gained ? 1 : 0);
    // A lost level is told only while the region is pillaged.
    EXPECT_EQ(Messages(*volskaya_, 173), lost && c.pillaged ? 1 : 0);
  }
}

TEST_F(CityAndMoodTest, NoCityGrowsBeyondTheHighestLevel) {
  ASSERT_TRUE(loaded_);
  stcCityMaxLevel = 2;
  SetClasses(Drevansk, {0, 100000, 0, 0, 0, 0});
  SetRandSeed(SeedFor({{100, 1}}));
  ASSERT_TRUE(game_.Host->CheckCityDynamic());
  EXPECT_EQ(CityLevel(Drevansk), 2);
}

TEST_F(CityAndMoodTest, AHarbourAddsItsShareToTheCitysPopulation) {
  ASSERT_TRUE(loaded_);
  // Port-Aldric (development 60, harbour 3): 6116 upper class count
  // round(1.09 x 6116) = 6666, then round(0.6 x 6666) = 4000, level 4: two
  // above its city's level 2, so that a roll of 40 is met. Without the
  // harbour it would be 3670, level 3, and the chance only 20.
  SetClasses(PortAldric, {0, 6116, 0, 0, 0, 0});
  // Three cities of level 2 or more come first, each expecting level 0.
  SetRandSeed(SeedFor({{100, 0}, {100, 0}, {100, 0}, {100, 40}}));
  stcCityPopShrink = 0;
  ASSERT_TRUE(game_.Host->CheckCityDynamic());
  EXPECT_EQ(CityLevel(PortAldric), 3);
}

TEST_F(CityAndMoodTest, ARegionExpectingLevelThreeFoundsItsPlannedCityWithSixtyPercent) {
  ASSERT_TRUE(loaded_);
  // Valmeuse's development is 35: 10000 upper class give 3500 people, level 3.
  for (const auto& [roll, founded] : std::vector<std::pair<int32_t, bool>>{{61, false}, {60, true}}) {
    SCOPED_TRACE(roll);
    ardenia_->Events->Clear();
    SetClasses(Valmeuse, {0, 10000, 0, 0, 0, 0});
    Common(Valmeuse).PlannedCityName = "Neuville-sur-Meuse";
    SetRandSeed(SeedFor({{100, roll}}));
    ASSERT_TRUE(game_.Host->CheckCityDynamic());
    const TStructure* city = game_.RegionCmns->GetCity(Valmeuse);
    EXPECT_EQ(city != nullptr, founded);
    EXPECT_EQ(Messages(*ardenia_, 174), founded ? 1 : 0);
    if (!city) continue;
    EXPECT_EQ(city->Name, "Neuville-sur-Meuse");
    EXPECT_EQ(city->FactionUID, ardenia_->UID);
    EXPECT_EQ(city->Level, StrucDefs->GetCity()->BuildLevel);
    EXPECT_EQ(ardenia_->Regions->Fetch(Valmeuse, false)->Structures.GetStrucByDef(city->DefUID), city);
  }
}

TEST_F(CityAndMoodTest, MilitancyResetsToTheTweakInEveryOwnedLandRegion) {
  ASSERT_TRUE(loaded_);
  twkMilitancyResetTo = 0;
  for (int32_t uid = 0; uid < game_.RegionCmns->Count(); ++uid) {
    Common(uid).Militancy = 35;
    Common(uid).PoliceMilitancyChg = 7;
  }
  ASSERT_TRUE(game_.Host->CheckPopMilitantism());
  for (int32_t uid = 0; uid < game_.RegionCmns->Count(); ++uid) {
    SCOPED_TRACE(uid);
    const bool owned = RegionDefs->IsLandRegion(uid) && game_.RegionCmns->GetOwner(uid);
    EXPECT_EQ(Common(uid).Militancy, owned ? 0 : 35);
    EXPECT_EQ(Common(uid).PoliceMilitancyChg, 0);
  }
}

TEST_F(CityAndMoodTest, MilitancyFollowsTheFirstCaseThatApplies) {
  ASSERT_TRUE(loaded_);
  // Workers only, education 50: the workers' pressure of 1000 raises
  // militancy by exactly 10.
  for (TFaction* faction : {ardenia_, volskaya_}) {
    SetModifier(*faction, 111, 1000);
    faction->Attributes->SetAttribute30(1);  // police only from militancy 30
  }
  SetNational(*ardenia_, {Hautrive});
  SetNational(*volskaya_, {Borovitsa});
  struct Case {
    const char* label;
    int32_t region, militancy, dice10, after;
  };
  // Valmeuse, outside Ardenia's nation, draws the dice of 10 first.
  for (const Case& c : std::vector<Case>{{"outside the nation, a 1", Valmeuse, 10, 1, 9},
                                         {"outside the nation, a 2", Valmeuse, 10, 2, 20},
                                         {"outside the nation, calm", Valmeuse, 0, 1, 10},
                                         {"a person's nation", Hautrive, 25, 0, 35},
                                         {"the computer's nation above 20", Borovitsa, 21, 0, 20},
                                         {"the computer's nation at 20", Borovitsa, 20, 0, 30}}) {
    SCOPED_TRACE(c.label);
    for (int32_t uid : {Valmeuse, Hautrive, Borovitsa}) {
      SetClasses(uid, {0, 0, 0, 100, 0, 0});
      Common(uid).Education = 50;
      Common(uid).Militancy = 0;
    }
    Common(c.region).Militancy = c.militancy;
    SetRandSeed(SeedFor({{10, c.dice10}}));
    ASSERT_TRUE(game_.Host->CheckPopMilitantism());
    EXPECT_EQ(Common(c.region).Militancy, c.after);
    const bool pressed = c.after == c.militancy + 10;
    EXPECT_EQ(Common(c.region).MilitancyChg, pressed ? 10 : 0);
  }
}

TEST_F(CityAndMoodTest, ThePoliceActsOnlyWhereItsModeSaysAndTakesContentmentWithIt) {
  ASSERT_TRUE(loaded_);
  // An Ardenian battalion of police 50 stands in Valmeuse, a national region.
  for (int32_t i = 0; i < Models->Count(); ++i) Models->Get(i)->Police = 0;
  TGroup* stack = ardenia_->CreateUnitInRegion(Valmeuse, LightBattalion, false, false);
  ASSERT_NE(stack, nullptr);
  Models->Get(stack->GetUnit(0)->GetSubUnit(0)->ModelUID)->Police = 50;
  stack->Posture = 0;
  game_.RegionCmns->Update(Valmeuse, 4 | 16);
  ASSERT_GT(game_.RegionCmns->GetPoliceValue(Valmeuse, ardenia_->UID, false), 0);
  SetNational(*ardenia_, {Valmeuse});
  // The police takes all militancy, and half of it from contentment.
  SetModifier(*ardenia_, 115, 1000000);
  SetModifier(*ardenia_, 116, 50);
  SetClasses(Valmeuse, {0, 0, 0, 100, 0, 0});
  struct Case {
    int32_t mode, militancy;
    bool acts;
  };
  for (const Case& c : std::vector<Case>{
           {3, 1, true}, {2, 9, false}, {2, 10, true}, {1, 29, false}, {1, 30, true}, {0, 40, true}}) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + ", militancy " + std::to_string(c.militancy));
    ardenia_->Attributes->SetAttribute30(c.mode);
    Common(Valmeuse).Militancy = c.militancy;
    Common(Valmeuse).Contentment = 65;
    ASSERT_TRUE(game_.Host->CheckPopMilitantism());
    const int32_t taken = c.acts ? c.militancy : 0;
    const int32_t calmed = c.acts ? (c.militancy + 1) / 2 : 0;
    EXPECT_EQ(Common(Valmeuse).Militancy, c.militancy - taken);
    EXPECT_EQ(Common(Valmeuse).PoliceMilitancyChg, -taken);
    EXPECT_NEAR(Common(Valmeuse).Contentment, 65 - calmed, c.acts && c.militancy % 2 ? 1 : 0);
    EXPECT_EQ(Common(Valmeuse).PoliceContentmentChg, Common(Valmeuse).Contentment - 65);
  }
}

TEST_F(CityAndMoodTest, ContentmentOutsideTheNationSettlesAtFifty) {
  ASSERT_TRUE(loaded_);
  for (const auto& [start, after] : std::vector<std::pair<int32_t, int32_t>>{{53, 52}, {49, 50}, {50, 50}, {0, 1}}) {
    SCOPED_TRACE(start);
    Common(Valmeuse).Contentment = start;
    ASSERT_TRUE(game_.Host->CheckPopContentment());
    EXPECT_EQ(Common(Valmeuse).Contentment, after);
  }
  Common(Valmeuse).Contentment = 53;
  for (int32_t check = 0; check < 5; ++check) ASSERT_TRUE(game_.Host->CheckPopContentment());
  EXPECT_EQ(Common(Valmeuse).Contentment, 50);
}

TEST_F(CityAndMoodTest, NationalContentmentAddsItsFourRecordedTerms) {
  ASSERT_TRUE(loaded_);
  SetNational(*ardenia_, {Valmeuse});
  SetClasses(Valmeuse, {0, 0, 0, 100, 0, 0});
  SetModifier(*ardenia_, 119, 500);   // the workers' pressure: +5
  SetModifier(*ardenia_, 125, 1000);  // per militancy: -Round(10 x 30 / 100) = -3
  for (int32_t row = 141; row <= 143; ++row) SetModifier(*ardenia_, row, 200);   // +2 whatever the religion
  for (int32_t row = 144; row <= 146; ++row) SetModifier(*ardenia_, row, -100);  // -1 whatever the people
  for (const auto& [roll, after] : std::vector<std::pair<int32_t, int32_t>>{{65, 67}, {66, 68}}) {
    SCOPED_TRACE(roll);
    Common(Valmeuse).Contentment = 65;
    Common(Valmeuse).Militancy = 30;
    // Valmeuse's roll against its contentment comes first.
    SetRandSeed(SeedFor({{100, roll}}));
    ASSERT_TRUE(game_.Host->CheckPopContentment());
    EXPECT_EQ(Common(Valmeuse).Contentment, after);
    EXPECT_EQ(Common(Valmeuse).ContentmentChgByClass, 5);
    EXPECT_EQ(Common(Valmeuse).ContentmentChgByMilitancy, -3);
    EXPECT_EQ(Common(Valmeuse).ContentmentChgByReligion, 2);
    EXPECT_EQ(Common(Valmeuse).ContentmentChgByEthnic, -1);
  }
}

TEST_F(CityAndMoodTest, EducationAboveItsCapFallsByOnePointAndBelowItGrows) {
  ASSERT_TRUE(loaded_);
  SetClasses(Valmeuse, {0, 0, 0, 100, 0, 0});
  // Workers only: the cap is round(100 x 300 / 100 / 6) = 50.
  SetModifier(*ardenia_, 137, 300);
  SetModifier(*ardenia_, 131, 1000);  // +10
  struct Case {
    bool national;
    int32_t education, after, record;
  };
  for (const Case& c : std::vector<Case>{{true, 51, 50, -1},
                                         {true, 80, 79, -1},
                                         {true, 50, 60, 0},
                                         {true, 45, 55, 5},
                                         {false, 51, 51, 0}}) {
    SCOPED_TRACE(std::to_string(c.education) + (c.national ? " national" : " foreign"));
    SetNational(*ardenia_, {c.national ? Valmeuse : Hautrive});
    Common(Valmeuse).Education = c.education;
    Common(Valmeuse).EducationChg = 9;
    ASSERT_TRUE(game_.Host->CheckPopEducation());
    EXPECT_EQ(Common(Valmeuse).Education, c.after);
    EXPECT_EQ(Common(Valmeuse).EducationChg, c.record);
  }
}

}  // namespace
}  // namespace tolk
