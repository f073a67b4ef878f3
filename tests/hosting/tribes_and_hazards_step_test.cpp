// Tests of tribal recruitment and the map hazards of the turn on the demo scenario: when tribes recruit and with what
// chance, which hazards strike, when they are announced, and the areas a hazard may lie in.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/random.h"
#include "definitions/active_map_hazards.h"
#include "definitions/map_hazards.h"
#include "diplomacy/game_events.h"
#include "factions/advanced_revolts.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"
#include "support/dice_seeds.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLines;

// Runs the tribal recruitment step and the map hazard step on the demo scenario, one at a time
// through the host, and judges them by log lines, events and unit locks. The fixture prepares one
// tribe holding one region and empties the hazard list, and each test then changes only what it is
// about. Where a roll matters, the test picks a seed that makes the step's own draws come out as
// wanted. Log lines and events pile up within a test, so most log counts are taken as differences.
constexpr int32_t TribesRegionFlags = 4 | 16;
constexpr int32_t HazardMessageKind = 191;
// The demo's Ardenian light battalion.
constexpr int32_t HazardBattalionDef = 5;
// The demo's spring floods.
constexpr int32_t FloodsUID = 1;

class TribesAndHazardsTest : public testing::DemoGameTest {
 protected:
  // Any early return leaves a pointer null, loaded_ false or region_ at -1, which Ready reports.
  // For that reason each test asserts Ready before it touches the game. Turn 1 with a frequency of
  // 12 makes recruitment due, so tests that leave both alone always reach the roll.
  TribesAndHazardsTest() {
    game_ = &CreateGameSim();
    loaded_ = testing::LoadDemoScenario(*game_, Mod);
    ClearPreRolledDice();
    rulSocialMode = 0;
    game_->SetTurnsPerYear(12);
    game_->CurrentTurn = 1;
    popTribalRecFreq = 12;
    popTribalRecBaseChance = 10;
    ardenia_ = game_->FindFactionByTag("ARD");
    tribe_ = game_->FindFactionByTag("CMN");
    if (!loaded_ || !ardenia_ || !tribe_) return;
    // Takes the first land region with neither structures nor stacks, so nothing of the scenario
    // stands where the tribe is about to be put.
    for (int32_t r = 0; r < game_->RegionCmns->Count(); ++r) {
      if (RegionDefs->IsLandRegion(r) && game_->RegionCmns->Get(r)->Structures.Count() == 0 &&
          game_->RegionCmns->Get(r)->Groups->Count() == 0) {
        region_ = r;
        break;
      }
    }
    if (region_ < 0) return;
    // The tribe holds this one region, where it is half loyal.
    tribe_->SetFactionKind(3);
    // Every faction's control is zeroed before the tribe gets 100, so no earlier holder keeps a
    // share. The region summary is updated only after that, and Ready then checks that the tribe
    // is its owner.
    for (int32_t f = 0; f < game_->Factions->Count(); ++f)
      game_->Factions->GetFaction(f)->Regions->Fetch(region_, true)->SetControl(0);
    tribe_->Regions->Fetch(region_, true)->SetControl(100);
    tribe_->Regions->Fetch(region_, true)->SetLoyalty(50);
    game_->RegionCmns->Update(region_, TribesRegionFlags);
    // A prepared recruitment with nothing to raise: the step's choice is the test's.
    tribe_->AdvRevolts->MaxRegen = 20;
    tribe_->AdvRevolts->RegenAmount = 5;
    // The demo's own tribe, the hill clans, raises nothing here: the step's one recruiter is the test's.
    if (TFaction* clans = game_->FindFactionByTag("HCL")) clans->AdvRevolts->MaxRegen = 0;
    game_->ActiveMapAleas->Clear();
  }

  // The order of the checks matters: the pointers and region_ are tested before GetOwner uses
  // them. More than one area is required because most hazard tests use area 1.
  bool Ready() const {
    return loaded_ && ardenia_ && tribe_ && region_ >= 0 && game_->RegionCmns->GetOwner(region_) == tribe_ &&
           Areas && Areas->Count() > 1;
  }
  THost& Host() { return *game_->Host; }

  // A hazard of the demo's floods kind over the area, striking every stack it reaches with a lock.
  TMapAlea& AddHazard(int32_t area) {
    // The definition is shared by all hazards of this kind, so each call resets it for those
    // already listed too, and a test that wants other values must set them after calling. The list
    // owns the new hazard, so the returned reference is good only until the list is cleared.
    TMapAleaDef& def = *game_->MapAleaDefs->Get(FloodsUID);
    def.TurnIndexes.clear();
    def.TurnProba = 100;
    def.MinWeather = -1;
    def.MaxWeather = -1;
    def.MinSUTrigger = 0;
    def.RegionProba = 100;
    def.RgnProbaChgPerSU = 0;
    def.Effect_CohLossPerc = def.Effect_HitLossPerc = def.Effect_SupLossPerc = 0;
    def.Effect_LockDuration = 3;
    def.Effect_UnitDesc.clear();
    game_->ActiveMapAleas->Add(std::make_unique<TMapAlea>(game_->ActiveMapAleas.get(), FloodsUID, area, false));
    return *game_->ActiveMapAleas->Get(game_->ActiveMapAleas->Count() - 1);
  }

  // An Ardenian battalion in the first land region of the area.
  TUnit* StationIn(int32_t area) {
    // Only the first land region is tried: the result is null if the area has no land or if the
    // stack could not be created there.
    for (int32_t r : *Areas->Get(area)) {
      if (!RegionDefs->IsLandRegion(r)) continue;
      TGroup* group = ardenia_->CreateUnitInRegion(r, HazardBattalionDef, false, false);
      game_->RegionCmns->Update(r, 16);
      return group ? group->GetUnit(0) : nullptr;
    }
    return nullptr;
  }

  // Counts over the whole event list, so messages from earlier runs of the step in the same test
  // are included.
  int32_t Announcements(const std::string& title) {
    int32_t found = 0;
    for (int32_t i = 0; i < ardenia_->Events->Count(); ++i) {
      const TGameEvent* event = ardenia_->Events->GetEvent(i);
      if (event->EventType == HazardMessageKind && event->Title == title) ++found;
    }
    return found;
  }

  TGameSim* game_ = nullptr;
  bool loaded_ = false;
  TFaction* ardenia_ = nullptr;
  TFaction* tribe_ = nullptr;
  int32_t region_ = -1;
};

// ---- Tribal recruitment ----

TEST_F(TribesAndHazardsTest, TribesRecruitOnTheTurnsOfTheirFrequency) {
  ASSERT_TRUE(Ready());
  struct Case {
    int32_t Frequency, Turn;
    bool Due;
  };
  // A turn is due when turn - 1 is a multiple of the frequency: with 12, turn 13 gives 12 and is
  // due, while turn 12 gives 11 and is not. Frequency 0 turns recruitment off, and the step still
  // returns true.
  const Case cases[] = {{12, 1, true}, {12, 2, false}, {12, 12, false}, {12, 13, true},
                        {6, 7, true},  {6, 8, false},  {0, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "frequency " << c.Frequency << " turn " << c.Turn);
    popTribalRecFreq = c.Frequency;
    game_->CurrentTurn = c.Turn;
    const int before = CountLogLines("Starting CheckTribalReinforcements");
    EXPECT_TRUE(Host().CheckTribalReinforcements());
    EXPECT_EQ(CountLogLines("Starting CheckTribalReinforcements") - before, c.Due ? 1 : 0);
  }
}

// The expected chances fit base chance 10 x loyalty 50/100 x people/1000: 4000 people give 10 x
// 0.5 x 4 = 20. A roll equal to the chance still recruits, so each limit is tried at the chance
// and one above it.
TEST_F(TribesAndHazardsTest, ATribesChanceGrowsWithItsLoyaltyAndTheRegionsPeople) {
  ASSERT_TRUE(Ready());
  struct Case {
    int32_t People, Roll;
    bool Recruits;
  };
  // Loyalty 50: 4000 people give 20 percent, and fewer than 1000 count as 1000 (5 percent).
  const Case cases[] = {{4000, 20, true}, {4000, 21, false}, {500, 5, true}, {500, 6, false}, {1000, 5, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.People << " people, roll " << c.Roll);
    game_->RegionCmns->Get(region_)->SetPopTotalRaw(c.People);
    // The roll under test is the second draw of 100, so the seed is chosen for two draws in a row.
    SetRandSeed(testing::SeedForDraws({{100, 0}, {100, c.Roll}}));
    const int before = CountLogLines("A tribal recruitment occurs in");
    EXPECT_TRUE(Host().CheckTribalReinforcements());
    EXPECT_EQ(CountLogLines("A tribal recruitment occurs in") - before, c.Recruits ? 1 : 0);
  }
}

TEST_F(TribesAndHazardsTest, ATribeAtWarOrWithoutAPoolDoesNotRecruit) {
  ASSERT_TRUE(Ready());
  // With so many people the chance is far above any roll, so only the running revolt or the empty
  // pool can stop the recruitment.
  game_->RegionCmns->Get(region_)->SetPopTotalRaw(100000);
  TAdvRevolts& revolt = *tribe_->AdvRevolts;
  struct Case {
    const char* Name;
    bool Running;
    int32_t Pool;
    bool Recruits;
  };
  const Case cases[] = {{"ready", false, 20, true}, {"revolt running", true, 20, false}, {"no pool", false, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    revolt.Underway = c.Running;
    revolt.MaxRegen = c.Pool;
    SetRandSeed(testing::SeedForDraws({{100, 0}, {100, 1}}));
    const int before = CountLogLines("A tribal recruitment occurs in");
    EXPECT_TRUE(Host().CheckTribalReinforcements());
    EXPECT_EQ(CountLogLines("A tribal recruitment occurs in") - before, c.Recruits ? 1 : 0);
  }
}

// ---- Map hazards ----

TEST_F(TribesAndHazardsTest, AHazardCertainEveryTurnStrikesAndIsAnnouncedEveryTurn) {
  ASSERT_TRUE(Ready());
  const std::string desc = game_->MapAleaDefs->Get(FloodsUID)->Effect_AreaDesc;
  // A key of four characters or fewer is not announced, which would make the counts below
  // meaningless.
  ASSERT_GT(desc.size(), 4u);
  TMapAlea& hazard = AddHazard(1);
  for (int32_t turn = 1; turn <= 3; ++turn) {
    SCOPED_TRACE(turn);
    game_->CurrentTurn = turn;
    // A fresh battalion each turn shows that its lock of 3 comes from this turn's strike and not
    // from an earlier one.
    TUnit* unit = StationIn(1);
    ASSERT_NE(unit, nullptr);
    // The seed differs each turn to show that a chance of 100 does not depend on the dice.
    SetRandSeed(static_cast<uint32_t>(turn));
    EXPECT_TRUE(Host().CheckMapAleas());
    EXPECT_TRUE(hazard.Active);
    // One announcement is added per turn and none is removed, so the total equals the turn number.
    EXPECT_EQ(Announcements(desc), turn);
    EXPECT_EQ(unit->LockTurns, 3);
  }
}

TEST_F(TribesAndHazardsTest, AHazardStrikesOnItsTurnsOfTheYearByItsChance) {
  ASSERT_TRUE(Ready());
  TMapAlea& hazard = AddHazard(1);
  TMapAleaDef& def = *game_->MapAleaDefs->Get(FloodsUID);
  struct Case {
    const char* Indexes;
    int32_t Proba, Turn, Roll;
    bool Active;
  };
  // An empty index list allows every turn, leaving only the chance: 40 strikes on a roll of 40 but
  // not 41. Indexes count from 0 within the year of 12 turns, so turn 3 is index 2, turn 5 is
  // index 4 and not listed, and turn 15 is (15 - 1) mod 12 = 2 again.
  const Case cases[] = {
      {"", 40, 1, 40, true},       {"", 40, 1, 41, false},     {"2|3|", 100, 3, 1, true},
      {"2|3|", 100, 4, 1, true},   {"2|3|", 100, 5, 1, false}, {"2|3|", 100, 15, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << '"' << c.Indexes << "\" turn " << c.Turn << " roll " << c.Roll);
    def.TurnIndexes = c.Indexes;
    def.TurnProba = c.Proba;
    game_->CurrentTurn = c.Turn;
    // Starting from the opposite state makes the step itself set the expected one, whether it has
    // to switch the hazard on or off.
    hazard.SetActive(!c.Active);
    SetRandSeed(testing::SeedForDraws({{100, c.Roll}}));
    EXPECT_TRUE(Host().CheckMapAleas());
    EXPECT_EQ(hazard.Active, c.Active);
  }
}

// The length of the key decides only the message: with "Abcd" the battalion is still locked for 3
// turns, though nothing is announced.
TEST_F(TribesAndHazardsTest, OnlyAHazardKeyLongerThanFourCharactersIsAnnounced) {
  ASSERT_TRUE(Ready());
  TMapAleaDef& def = *game_->MapAleaDefs->Get(FloodsUID);
  AddHazard(1);
  for (const char* key : {"Abcd", "Abcde"}) {
    SCOPED_TRACE(key);
    def.Effect_AreaDesc = key;
    TUnit* unit = StationIn(1);
    ASSERT_NE(unit, nullptr);
    EXPECT_TRUE(Host().CheckMapAleas());
    EXPECT_EQ(Announcements(key), std::string(key).size() > 4 ? 1 : 0);
    EXPECT_EQ(unit->LockTurns, 3);
  }
}

// Area 0 is a valid index and must not be taken for a missing area. The message points to the
// first region of the area and carries the area's name as its parameter.
TEST_F(TribesAndHazardsTest, AHazardOverTheFirstAreaStrikesLikeAnyOther) {
  ASSERT_TRUE(Ready());
  TMapAlea& hazard = AddHazard(0);
  TUnit* unit = StationIn(0);
  ASSERT_NE(unit, nullptr);
  EXPECT_TRUE(Host().CheckMapAleas());
  EXPECT_EQ(CountLogLines("Wrong Area UID"), 0);
  EXPECT_TRUE(hazard.Active);
  EXPECT_EQ(unit->LockTurns, 3);
  const TGameEvent* announced = nullptr;
  for (int32_t i = 0; i < ardenia_->Events->Count(); ++i)
    if (ardenia_->Events->GetEvent(i)->EventType == HazardMessageKind) announced = ardenia_->Events->GetEvent(i);
  ASSERT_NE(announced, nullptr);
  EXPECT_EQ(announced->RegionUID, Areas->Get(0)->Get(0));
  EXPECT_EQ(announced->Param1, Areas->Get(0)->Name);
}

// Valid areas run from 0 to Count() - 1, so the values just outside both ends are tried. Either
// one makes the step log a single error and return false.
TEST_F(TribesAndHazardsTest, AHazardBeyondTheAreasStopsTheStep) {
  ASSERT_TRUE(Ready());
  for (const int32_t area : {Areas->Count(), -1}) {
    SCOPED_TRACE(area);
    // Without this the bad hazard of the previous pass would still be first in the list and stop
    // the step before the new one.
    game_->ActiveMapAleas->Clear();
    AddHazard(area);
    TMapAlea& after = AddHazard(1);
    const int before = CountLogLines("Wrong Area UID");
    EXPECT_FALSE(Host().CheckMapAleas());
    EXPECT_EQ(CountLogLines("Wrong Area UID") - before, 1);
    // The hazards after it are not drawn.
    EXPECT_FALSE(after.Active);
  }
  // The last valid index is the counterpart of the failing Count(): the step now runs through and
  // returns true.
  game_->ActiveMapAleas->Clear();
  AddHazard(Areas->Count() - 1);
  EXPECT_TRUE(Host().CheckMapAleas());
}

}  // namespace
}  // namespace tolk
