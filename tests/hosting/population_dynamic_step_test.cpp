// Tests of the start-of-turn population check on the demo scenario with fixed dice: its schedule, businessmen from surplus capital, the growth rounding, the repeated class moves and the emigration to friendly neighbours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/log.h"
#include "core/dates.h"
#include "core/random.h"
#include "definitions/merchandise.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "core/uids.h"
#include "game/game_fixture.h"
#include "hosted_demo_fixture.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"
#include "hosting/population_fixture.h"
#include "support/dice_seeds.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLinesWith;

class PopulationDynamicTest : public testing::DemoGameTest {
 protected:
  // Demo regions: Valmeuse (a farm of 6000 peasant places), Hautrive (no
  // structure), Ombrasca and Calvena (Marchia's, without structure), their
  // neighbours Aubrecourt (Ardenia's, a farm), Serenza (a city and a harbour
  // of 5500 worker places together) and Santa Vesta (a city and a harbour,
  // across a strait of crossing kind 21 from Calvena).
  static constexpr int32_t Valmeuse = 1, Hautrive = 2, Aubrecourt = 23, Ombrasca = 24, Serenza = 32, Calvena = 33,
                           SantaVesta = 41;

  using Draw = testing::DiceDraw;

  static uint32_t SeedFor(const std::vector<Draw>& draws) { return testing::SeedForDraws(draws); }

  PopulationDynamicTest() : game_(CreateGameSim()) {
    loaded_ = testing::LoadDemoScenario(game_, Mod);
    rulSocialMode = 2;
    rulEconomyMode = 2;
    stcPopDynamicFreq = 12;
    TurnsPerYear = 12;
    // No growth anywhere unless a test asks for it: every region then draws
    // exactly one die in the growth pass.
    popGR_BasePerc = 0;
    popGR_LoyaltyModPer10 = popGR_EducationModPer10 = popGR_ContentmentModPer10 = popGR_DevelopmentModPer10 = 0;
    popGR_PillageMod = 0;
    ardenia_ = game_.FindFactionByTag("ARD");
    marchia_ = game_.FindFactionByTag("MAR");
    for (int32_t f = 0; f < game_.Factions->Count(); ++f) {
      TFaction* faction = game_.Factions->GetFaction(f);
      faction->FacModCells.assign(static_cast<size_t>(TFaction::FacModRows) * TFaction::FacModSlots, 0);
      faction->Events->Clear();
    }
    ResetLogger();
  }
  ~PopulationDynamicTest() override { ClearPreRolledDice(); }

  TRegionCmn& Common(int32_t uid) { return *game_.RegionCmns->Get(uid); }

  static void SetModifier(TFaction& faction, int32_t row, int32_t value) {
    testing::SetNoScopeModifier(faction, row, value);
  }

  // Aristocrats, upper class, middle class, workers, peasants, serviles.
  void SetClasses(int32_t uid, const std::vector<int32_t>& classes) { testing::SetClassesFromTheTop(Common(uid), classes); }

  // Nobody lives anywhere, so that only the regions a test fills move.
  void EmptyTheMap() {
    for (int32_t uid = 0; uid < game_.RegionCmns->Count(); ++uid) SetClasses(uid, {0, 0, 0, 0, 0, 0});
  }

  // The land regions that draw in the growth pass before the social moves start.
  int32_t GrowthDraws() {
    int32_t n = 0;
    for (int32_t uid = 0; uid < game_.RegionCmns->Count(); ++uid)
      if (RegionDefs->IsLandRegion(uid) && game_.RegionCmns->GetMaxControlFaction(uid, nullptr)) ++n;
    return n;
  }

  // Seeds the game's dice with the given number of draws of any roll, then the rolls of a hundred-sided die.
  void SeedAfterGrowth(const std::vector<int32_t>& rolls) {
    std::vector<Draw> draws(static_cast<size_t>(GrowthDraws()), Draw{100, 0});
    for (int32_t roll : rolls) draws.emplace_back(100, roll);
    SetRandSeed(SeedFor(draws));
  }

  bool Check(int32_t turn) {
    game_.CurrentTurn = turn;
    return game_.Host->CheckPopulationDynamic();
  }

  // The host log's pending lines that hold the text, each from the text on
  // (the time and the level tag left out), in their order.
  static std::vector<std::string> HostLinesFrom(std::string_view text) {
    std::vector<std::string> lines;
    for (const std::string& line : LogBuffers[ChannelHost])
      if (const size_t at = line.find(text); at != std::string::npos) lines.push_back(line.substr(at));
    return lines;
  }

  // Marks the merchandise as the one businessmen are counted in.
  void MarkBusinessmen(int32_t uid) { game_.Merchandises->Get(uid)->Attributes += TFactions::BusinessmenTag; }

  TGameSim& game_;
  bool loaded_ = false;
  TFaction* ardenia_ = nullptr;
  TFaction* marchia_ = nullptr;
};

TEST_F(PopulationDynamicTest, BusinessmenEmergeEveryTurnAndThePeopleChangeOnTheFirstTurnOfTheYear) {
  ASSERT_TRUE(loaded_);
  MarkBusinessmen(SteelAssetUID);
  for (int32_t turn = 1; turn <= 25; ++turn) {
    SCOPED_TRACE("turn " + std::to_string(turn));
    ResetLogger();
    ardenia_->Events->Clear();
    ardenia_->SetCapitalAsset(1500);
    ASSERT_TRUE(Check(turn));
    EXPECT_EQ(ardenia_->GetCapitalAsset(), 1425);
    ASSERT_EQ(ardenia_->Events->Count(), 1);
    EXPECT_EQ(CountLogLinesWith({"Starting CheckPopulationDynamic"}), turn == 1 || turn == 13 || turn == 25 ? 1 : 0);
  }
  // Off, or in a tutorial, nothing happens at all.
  for (int32_t mode : {0, 1}) {
    rulSocialMode = mode;
    ardenia_->SetCapitalAsset(1500);
    ASSERT_TRUE(Check(1));
    EXPECT_EQ(ardenia_->GetCapitalAsset(), 1500);
  }
  rulSocialMode = 2;
  stcPopDynamicFreq = 0;
  ASSERT_TRUE(Check(1));
  EXPECT_EQ(ardenia_->GetCapitalAsset(), 1500);
  stcPopDynamicFreq = 12;
  game_.IsTutorial = true;
  ASSERT_TRUE(Check(1));
  EXPECT_EQ(ardenia_->GetCapitalAsset(), 1500);
}

TEST_F(PopulationDynamicTest, SurplusCapitalTurnsIntoBusinessmenByTheInvestmentTable) {
  ASSERT_TRUE(loaded_);
  const int32_t merchandise = SteelAssetUID;
  MarkBusinessmen(merchandise);
  struct Case {
    int32_t capital, turn, invested;
  };
  // The product of a late turn and the faction's UID passes 32 bits.
  for (const Case& c : std::vector<Case>{{1499, 2, 0},
                                         {1500, 2, 75},
                                         {2000, 3, 75},
                                         {2001, 3, 100},
                                         {20000, 4, 2000},
                                         {1500, 3000, 75}}) {
    SCOPED_TRACE(std::to_string(c.capital) + " on turn " + std::to_string(c.turn));
    ardenia_->Events->Clear();
    ardenia_->SetCapitalAsset(c.capital);
    const int32_t stock = ardenia_->GetResource(merchandise);
    const int32_t emerged = static_cast<int32_t>(
        std::nearbyint(std::sqrt(static_cast<double>(c.invested)) + (int64_t{c.turn} * ardenia_->UID) % 10));
    ASSERT_TRUE(Check(c.turn));
    EXPECT_EQ(ardenia_->GetCapitalAsset(), c.capital - c.invested);
    EXPECT_EQ(ardenia_->GetResource(merchandise), stock + (c.invested > 0 ? emerged : 0));
    ASSERT_EQ(ardenia_->Events->Count(), 1);
    const TGameEvent* message = ardenia_->Events->GetEvent(0);
    EXPECT_EQ(message->Title.rfind("strBusinessmanEmerge", 0), 0u) << message->Title;
    EXPECT_EQ(message->Param1, std::to_string(emerged));
    EXPECT_EQ(message->Param3, std::to_string(c.invested));
  }
  // 1500 on turn 2 for the faction of UID 1000001: Round(8.66 + 2) = 11.
  EXPECT_EQ(static_cast<int32_t>(std::nearbyint(std::sqrt(75.0) + (2 * int64_t{1000001}) % 10)), 11);
  // Without the advanced economy nobody invests.
  rulEconomyMode = 1;
  ardenia_->SetCapitalAsset(5000);
  ASSERT_TRUE(Check(2));
  EXPECT_EQ(ardenia_->GetCapitalAsset(), 5000);
}

TEST_F(PopulationDynamicTest, TheBusinessMerchandiseIsTheMarkedOneWithTheLargestStock) {
  ASSERT_TRUE(loaded_);
  EXPECT_EQ(game_.Factions->GetBusinessMerchandise(), -1);
  MarkBusinessmen(SteelAssetUID);
  MarkBusinessmen(CoalAssetUID);
  for (int32_t f = 0; f < game_.Factions->Count(); ++f) {
    TFaction* faction = game_.Factions->GetFaction(f);
    faction->SetResource(SteelAssetUID, 10);
    faction->SetResource(CoalAssetUID, faction->GetFactionKind() == 3 ? 1000 : 0);
  }
  EXPECT_EQ(game_.Factions->GetBusinessMerchandise(), SteelAssetUID);
  ardenia_->SetResource(CoalAssetUID, 1000);
  EXPECT_EQ(game_.Factions->GetBusinessMerchandise(), CoalAssetUID);
}

TEST_F(PopulationDynamicTest, AFractionalGrowthBecomesOnePersonWithItsChance) {
  ASSERT_TRUE(loaded_);
  popGR_BasePerc = 100;  // 1 percent
  struct Case {
    int32_t roll, total;
  };
  for (const Case& c : std::vector<Case>{{40, 41}, {41, 40}}) {
    SCOPED_TRACE(c.roll);
    ResetLogger();
    SetClasses(Hautrive, {0, 0, 0, 40, 0, 0});
    // Valmeuse draws its growth first; its people are left as they are.
    SetClasses(Valmeuse, {0, 0, 0, 0, 0, 0});
    SetRandSeed(SeedFor({{100, 0}, {100, c.roll}}));
    ASSERT_TRUE(Check(1));
    EXPECT_EQ(Common(Hautrive).GetPopTotal(), c.total);
    EXPECT_EQ(CountLogLinesWith({"Population Variation in region", "Hautrive", "Prev Total:", "Growth Rate:", "1.00"}),
              c.total == 41 ? 1 : 0);
  }
}

TEST_F(PopulationDynamicTest, RepeatedMovesGoOnWhileTheLastRollFitsAHundredFurtherDown) {
  ASSERT_TRUE(loaded_);
  // Valmeuse's farm offers 6000 peasant places; 5950 peasants leave 50 of room.
  // Only the move of serviles to peasants applies, with 7 x 50 = 350.
  SetModifier(*ardenia_, 93, 7);
  struct Case {
    int32_t serviles;
    std::vector<int32_t> rolls;
    int32_t moved;
  };
  for (const Case& c : std::vector<Case>{{100, {100, 51}, 2},
                                         {100, {100, 50, 100}, 3},
                                         {100, {1, 1, 1}, 3},
                                         {2, {1, 1}, 2},
                                         {1, {1}, 1}}) {
    SCOPED_TRACE(std::to_string(c.serviles) + " serviles, second roll " + std::to_string(c.rolls.size() > 1 ? c.rolls[1] : 0));
    ResetLogger();
    SetClasses(Valmeuse, {0, 0, 0, 0, 5950, c.serviles});
    SeedAfterGrowth(c.rolls);
    ASSERT_TRUE(Check(1));
    EXPECT_EQ(Common(Valmeuse).Serviles, c.serviles - c.moved);
    EXPECT_EQ(Common(Valmeuse).Peasants, 5950 + c.moved);
    EXPECT_EQ(CountLogLinesWith({"Social Class change in", "Valmeuse", "Peasants gained 1", "Serviles lost 1"}),
              c.moved);
    // Each line gives the counts after its own move.
    std::vector<std::string> expected;
    for (int32_t m = 1; m <= c.moved; ++m)
      expected.push_back("Social Class change in 1 Valmeuse Peasants gained 1 " + std::to_string(5950 + m) +
                         " Serviles lost 1 " + std::to_string(c.serviles - m));
    EXPECT_EQ(HostLinesFrom("Social Class change in"), expected);
  }
}

// Two pairs of classes moving in one region: each line names its own pair,
// whatever pair the line before named.
TEST_F(PopulationDynamicTest, EachClassMoveLineNamesItsOwnPairOfClasses) {
  ASSERT_TRUE(loaded_);
  // Valmeuse's farm has 50 free peasant places and no worker place: its 3
  // workers go down to the peasants with 20 x 50 = 1000, then its 2 serviles
  // rise to the peasants with as much; chances that high move every one of
  // them whatever the rolls.
  SetModifier(*ardenia_, 96, 20);
  SetModifier(*ardenia_, 93, 20);
  EmptyTheMap();
  SetClasses(Valmeuse, {0, 0, 0, 3, 5950, 2});
  SetRandSeed(1);
  ASSERT_TRUE(Check(1));
  EXPECT_EQ(Common(Valmeuse).Workers, 0);
  EXPECT_EQ(Common(Valmeuse).Serviles, 0);
  EXPECT_EQ(HostLinesFrom("Social Class change in"),
            (std::vector<std::string>{"Social Class change in 1 Valmeuse Peasants gained 1 5951 Workers lost 1 2",
                                      "Social Class change in 1 Valmeuse Peasants gained 1 5952 Workers lost 1 1",
                                      "Social Class change in 1 Valmeuse Peasants gained 1 5953 Workers lost 1 0",
                                      "Social Class change in 1 Valmeuse Peasants gained 1 5954 Serviles lost 1 1",
                                      "Social Class change in 1 Valmeuse Peasants gained 1 5955 Serviles lost 1 0"}));
}

TEST_F(PopulationDynamicTest, OneStepMovesNeedTheirChanceScaledByEducation) {
  ASSERT_TRUE(loaded_);
  // Upper class to aristocrats: Round(50 x 60 / 100) = 30 against the roll.
  SetModifier(*ardenia_, 100, 50);
  for (const auto& [roll, moved] : std::vector<std::pair<int32_t, int32_t>>{{30, 1}, {31, 0}}) {
    SCOPED_TRACE(roll);
    SetClasses(Valmeuse, {0, 10, 0, 0, 200, 0});
    Common(Valmeuse).Education = 60;
    SeedAfterGrowth({roll});
    ASSERT_TRUE(Check(1));
    EXPECT_EQ(Common(Valmeuse).Aristocrats, moved);
    EXPECT_EQ(Common(Valmeuse).UpperClass, 10 - moved);
  }
}

// A worker rises to the middle class only while the middle class has room and
// the workers fill their places exactly or overfill them.
TEST_F(PopulationDynamicTest, AWorkerRisesOnlyWhenTheMiddleClassHasRoomAndTheWorkersNone) {
  ASSERT_TRUE(loaded_);
  TRegionCmn& serenza = Common(Serenza);
  TFaction* owner = game_.RegionCmns->GetOwner(Serenza);
  ASSERT_NE(owner, nullptr);
  // A chance of 100 whatever the education: only the conditions decide.
  SetModifier(*owner, 97, 100);
  const int32_t workerPlaces = serenza.GetStrucPopCapB();
  const int32_t middlePlaces = serenza.GetStrucPopCapC();
  ASSERT_GT(middlePlaces, 1);
  ASSERT_GT(workerPlaces, middlePlaces);
  struct Case {
    const char* name;
    int32_t workerRoom, middleRoom;
    int32_t moved;
  };
  for (const Case& c : std::vector<Case>{{"workers fill their places", 0, 1, 1},
                                         {"workers overfill them", -1, 1, 1},
                                         {"one worker place free", 1, 1, 0},
                                         {"middle class full", 0, 0, 0}}) {
    SCOPED_TRACE(c.name);
    SetClasses(Serenza, {0, 0, middlePlaces - c.middleRoom, workerPlaces - c.workerRoom, 0, 0});
    serenza.Education = 100;
    SeedAfterGrowth({100});
    ASSERT_TRUE(Check(1));
    EXPECT_EQ(serenza.MiddleClass, middlePlaces - c.middleRoom + c.moved);
    EXPECT_EQ(serenza.Workers, workerPlaces - c.workerRoom - c.moved);
  }
}

TEST_F(PopulationDynamicTest, ACapitalCountsItsCityTwiceForUpperClassPlaces) {
  ASSERT_TRUE(loaded_);
  // Ardenbourg, Ardenia's capital: a city of level 5 with 2500 middle-class
  // places gives round(2500 x 50%) + round((5 - 4) x 200%) - 7 = 1245 upper
  // places, and 1244 were it not the capital. An aristocrat always takes a
  // free upper place.
  constexpr int32_t Ardenbourg = 8;
  SetModifier(*ardenia_, 99, 100);
  struct Case {
    bool capital;
    int32_t upper, moved;
  };
  for (const Case& c : std::vector<Case>{{true, 1244, 1}, {true, 1245, 0}, {false, 1243, 1}, {false, 1244, 0}}) {
    SCOPED_TRACE(std::string(c.capital ? "capital, " : "not the capital, ") + std::to_string(c.upper));
    EmptyTheMap();
    SetClasses(Ardenbourg, {5, c.upper, 0, 0, 0, 0});
    if (!c.capital) ardenia_->CapitalRegions.Clear();
    ASSERT_EQ(ardenia_->IsCapitalRegion(Ardenbourg), c.capital);
    ASSERT_TRUE(Check(1));
    EXPECT_EQ(Common(Ardenbourg).Aristocrats, 5 - c.moved);
    EXPECT_EQ(Common(Ardenbourg).UpperClass, c.upper + c.moved);
  }
}

TEST_F(PopulationDynamicTest, PeopleEmigrateOnlyToFriendsAndNeverAcrossTheStrait) {
  ASSERT_TRUE(loaded_);
  // Marchia's peasants and workers leave with 200 times the room they find;
  // nobody else's people move.
  SetModifier(*marchia_, 101, 200);
  SetModifier(*marchia_, 102, 200);
  rulSimpleLoyalty = 1;
  for (bool enemies : {true, false}) {
    SCOPED_TRACE(enemies ? "at war" : "friends");
    ResetLogger();
    EmptyTheMap();
    marchia_->Side = 1;
    ardenia_->Side = enemies ? 2 : 1;
    // Ombrasca has 30 peasants and no place for them; Aubrecourt's farm has
    // 6000 places and 5990 peasants.
    SetClasses(Ombrasca, {0, 0, 0, 0, 30, 0});
    SetClasses(Aubrecourt, {0, 0, 0, 0, 5990, 0});
    SetRandSeed(1);
    ASSERT_TRUE(Check(1));
    // Room for ten, and one more while the room is still 0.
    EXPECT_EQ(Common(Ombrasca).Peasants, enemies ? 30 : 19);
    EXPECT_EQ(Common(Aubrecourt).Peasants, enemies ? 5990 : 6001);
    EXPECT_EQ(CountLogLinesWith({"Population migration from", "Ombrasca", "to", "Aubrecourt",
                                 "New Peasant-Class count:"}),
              enemies ? 0 : 11);
    // Each line gives the receiving region's count after its own move.
    std::vector<std::string> expected;
    for (int32_t moved = 1; !enemies && moved <= 11; ++moved)
      expected.push_back("Population migration from 24 Ombrasca to 23 Aubrecourt New Peasant-Class count: " +
                         std::to_string(5990 + moved));
    EXPECT_EQ(HostLinesFrom("Population migration from"), expected);
  }
  // Calvena's workers have no place; Santa Vesta's city and harbour have
  // 5500 worker places and no workers, but lie across the strait.
  EmptyTheMap();
  SetClasses(Calvena, {0, 0, 0, 40, 0, 0});
  SetClasses(Serenza, {0, 0, 0, 5600, 0, 0});
  ASSERT_TRUE(Check(1));
  EXPECT_EQ(Common(SantaVesta).Workers, 0);
  EXPECT_EQ(Common(Calvena).Workers, 40);
  // Across an ordinary link the workers go to Serenza once it has room.
  SetClasses(Serenza, {0, 0, 0, 5495, 0, 0});
  ASSERT_TRUE(Check(1));
  EXPECT_EQ(Common(Serenza).Workers, 5501);
  EXPECT_EQ(Common(Calvena).Workers, 34);
  EXPECT_EQ(Common(SantaVesta).Workers, 0);
}

// The receiving region's count in a run of migration lines, across a carry
// into a new digit (the line at the edge and the one beyond it) and from a
// class below zero, which the first move raises to zero: each line gives the
// count after its own move.
TEST_F(PopulationDynamicTest, MigrationLinesCountTheReceivingClassUpAcrossItsDigits) {
  ASSERT_TRUE(loaded_);
  SetModifier(*marchia_, 101, 200);
  rulSimpleLoyalty = 1;
  marchia_->Side = 1;
  ardenia_->Side = 1;
  struct Case {
    int32_t before;  // Aubrecourt's peasants
    int32_t first;   // the count on the first line
  } cases[] = {{8, 9}, {9, 10}, {98, 99}, {99, 100}, {998, 999}, {999, 1000}, {0, 1}, {-1, 0}, {-3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    ResetLogger();
    EmptyTheMap();
    // Ombrasca's 30 peasants have no place; Aubrecourt's farm has 6000.
    SetClasses(Ombrasca, {0, 0, 0, 0, 30, 0});
    Common(Aubrecourt).Peasants = c.before;
    SetRandSeed(1);
    ASSERT_TRUE(Check(1));
    EXPECT_EQ(Common(Ombrasca).Peasants, 0);
    EXPECT_EQ(Common(Aubrecourt).Peasants, c.first + 29);
    std::vector<std::string> expected;
    for (int32_t count = c.first; count < c.first + 30; ++count)
      expected.push_back("Population migration from 24 Ombrasca to 23 Aubrecourt New Peasant-Class count: " +
                         std::to_string(count));
    EXPECT_EQ(HostLinesFrom("Population migration from"), expected);
  }
}

// Several classes leaving for several neighbours: every line names its own
// two regions and class, whichever the line before named.
TEST_F(PopulationDynamicTest, EachMigrationLineNamesItsOwnRegionsAndClass) {
  ASSERT_TRUE(loaded_);
  // Marchia's peasants, workers and middle class leave with 200 times the room they find.
  SetModifier(*marchia_, 101, 200);
  SetModifier(*marchia_, 102, 200);
  SetModifier(*marchia_, 103, 200);
  rulSimpleLoyalty = 1;
  marchia_->Side = 1;
  ardenia_->Side = 1;
  EmptyTheMap();
  // Ombrasca has no place for anybody. Its neighbours have room for all it
  // sends, so that none of them sends people on in turn: the first of Serenza
  // and Portovessa (cities) takes its middle class and its workers, and a farm
  // such as Aubrecourt's its peasants.
  SetClasses(Ombrasca, {0, 0, 2, 3, 3, 0});
  SetClasses(Aubrecourt, {0, 0, 0, 0, 5990, 0});
  struct Moved {
    const char* text;
    int32_t TRegionCmn::*people;
  };
  const Moved classes[] = {{"New Upper-Class count:", &TRegionCmn::UpperClass},
                           {"New Middle-Class count:", &TRegionCmn::MiddleClass},
                           {"New Worker-Class count:", &TRegionCmn::Workers},
                           {"New Peasant-Class count:", &TRegionCmn::Peasants}};
  std::vector<std::vector<int32_t>> before;
  for (int32_t uid = 0; uid < game_.RegionCmns->Count(); ++uid)
    for (const Moved& moved : classes) before.push_back({uid, Common(uid).*moved.people});
  SetRandSeed(1);
  ASSERT_TRUE(Check(1));
  // Each region's new people, one line per person.
  std::vector<std::string> expected;
  std::vector<int32_t> classesTaken(static_cast<size_t>(game_.RegionCmns->Count()), 0);
  for (const std::vector<int32_t>& entry : before) {
    const int32_t uid = entry[0];
    if (uid == Ombrasca) continue;
    const Moved& moved = classes[static_cast<size_t>(&entry - before.data()) % 4];
    const int32_t after = Common(uid).*moved.people;
    if (after > entry[1]) ++classesTaken[static_cast<size_t>(uid)];
    for (int32_t count = entry[1] + 1; count <= after; ++count)
      expected.push_back("Population migration from 24 Ombrasca to " + std::to_string(uid) + " " + Common(uid).Name +
                         " " + moved.text + " " + std::to_string(count));
  }
  // Everybody left, one neighbour took two classes and another one more: the
  // lines switch between classes and between neighbours.
  EXPECT_EQ(Common(Ombrasca).GetPopTotal(), 0);
  EXPECT_EQ(expected.size(), 8u);
  EXPECT_EQ(*std::max_element(classesTaken.begin(), classesTaken.end()), 2);
  EXPECT_EQ(std::count_if(classesTaken.begin(), classesTaken.end(), [](int32_t n) { return n > 0; }), 2);
  std::vector<std::string> lines = HostLinesFrom("Population migration from");
  std::sort(lines.begin(), lines.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(lines, expected);
}

TEST_F(PopulationDynamicTest, ARegionWhoseClassesFitTheirPlacesNeverEmigrates) {
  ASSERT_TRUE(loaded_);
  SetModifier(*ardenia_, 101, 200);
  EmptyTheMap();
  // Aubrecourt's farm holds its 6000 peasants exactly, and its neighbour
  // Saint-Lienne, Ardenia's too, has no farm but no peasant either.
  SetClasses(Aubrecourt, {0, 0, 0, 0, 6000, 0});
  ASSERT_TRUE(Check(1));
  EXPECT_EQ(CountLogLinesWith({"Population migration from"}), 0);
  EXPECT_EQ(Common(Aubrecourt).Peasants, 6000);
}

TEST_F(PopulationDynamicTest, HostingTheSameTurnTwiceGivesTheSamePeople) {
  ASSERT_TRUE(loaded_);
  popGR_BasePerc = 100;
  popGR_EducationModPer10 = 10;
  rulSimpleLoyalty = 1;
  for (int32_t f = 0; f < game_.Factions->Count(); ++f) {
    TFaction* faction = game_.Factions->GetFaction(f);
    faction->Side = 1;
    for (int32_t row = 93; row <= 108; ++row) SetModifier(*faction, row, 30);
  }
  const auto classes = [this] {
    std::vector<std::vector<int32_t>> all;
    for (int32_t uid = 0; uid < game_.RegionCmns->Count(); ++uid) {
      const TRegionCmn& c = Common(uid);
      all.push_back({c.Aristocrats, c.UpperClass, c.MiddleClass, c.Workers, c.Peasants, c.Serviles});
    }
    return all;
  };
  const std::vector<std::vector<int32_t>> before = classes();
  SetRandSeed(77);
  ASSERT_TRUE(Check(1));
  const std::vector<std::vector<int32_t>> first = classes();
  EXPECT_NE(first, before);
  for (int32_t uid = 0; uid < game_.RegionCmns->Count(); ++uid) SetClasses(uid, before[static_cast<size_t>(uid)]);
  SetRandSeed(77);
  ASSERT_TRUE(Check(1));
  EXPECT_EQ(classes(), first);
}

}  // namespace
}  // namespace tolk

namespace tolk {
namespace {

// The demo game hosted under the social rules, a turn at a time.
class SocialHostingTest : public testing::HostedDemoGameTest {
 protected:
  SocialHostingTest() {
    rulSocialMode = 2;
    CityPop.assign(21, 0);
    for (int32_t n = 1; n <= 20; ++n) CityPop[static_cast<size_t>(n)] = 5000 * n;
  }
  ~SocialHostingTest() override { CityPop.clear(); }

  // Hosts a fresh copy of the demo game's turn; the whole game folder after it.
  testing::FolderContent HostOnce() {
    ResetGameFactions();
    ResetUIDCounters();
    CopyDemoGame();
    EXPECT_TRUE(HostTurn(testing::DemoTurnFile));
    testing::FolderContent files;
    const std::string folder = Saved(DemoGameName);
    for (const std::string& path : platform::ListFilesRecursive(folder, "*")) {
      TextLines lines;
      EXPECT_TRUE(LoadGameFileLines(path, lines)) << path;
      files[path.substr(folder.size())] = testing::FileText(lines);
    }
    EXPECT_TRUE(platform::DeleteTreeAt(folder));
    return files;
  }
};

TEST_F(SocialHostingTest, TheSameTurnHostedTwiceWritesTheSamePeople) {
  ResetLogger();
  const testing::FolderContent first = HostOnce();
  EXPECT_EQ(testing::CountLogLines("Starting CheckPopulationDynamic"), 1);
  EXPECT_GT(testing::CountLogLines("Population Variation in region"), 0);
  EXPECT_EQ(testing::CountLogLines("Starting CheckCityDynamic"), 1);
  EXPECT_EQ(testing::CountLogLines("Starting CheckPopEducation"), 1);
  const testing::FolderContent second = HostOnce();
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(testing::FirstDifference(first, second), "");
  // The people did move: without the social rules the host file differs.
  rulSocialMode = 0;
  const testing::FolderContent without = HostOnce();
  EXPECT_NE(without.at("\\Demo.hst"), first.at("\\Demo.hst"));
}

}  // namespace
}  // namespace tolk
