// Tests of the forces that come and go at the end of the turn on the demo scenario: automatic raising by area and pool, yearly dismissal, spawned units that lose their spawner or place, and temporary garrisons released.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/random.h"
#include "definitions/abilities.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "hosting/host_links.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_common.h"
#include "settings/settings.h"
#include "support/dice_seeds.h"

namespace tolk {
namespace {

// Ardenian definitions: the line brigade (4 elements), the chasseurs battalion, and General Ferrand (a leader).
constexpr int32_t RaiseBrigadeDef = 4, RaiseChasseursDef = 5, RaiseLeaderDef = 36;
constexpr int32_t RaiseChasseursModel = 16;
constexpr int32_t RaiseReinforcementKind = 28, RaiseDismissedKind = 59, RaiseSpawnedKind = 194;
constexpr int32_t RaiseVolBattalion = 17;

class RaiseAndDismissTest : public testing::DemoGameTest {
 protected:
  RaiseAndDismissTest() : game_(CreateGameSim()) {
    loaded_ = testing::LoadDemoScenario(game_, Mod);
    ardenia_ = game_.FindFactionByTag("ARD");
    volskaya_ = game_.FindFactionByTag("VOL");
    region_ = testing::FirstEmptyLandRegion(game_);
  }

  void SetUp() override {
    ASSERT_TRUE(loaded_);
    ASSERT_NE(ardenia_, nullptr);
    ASSERT_NE(volskaya_, nullptr);
    ASSERT_GE(region_, 0);
    // Nobody raises or dismisses by itself but what a test sets, and no brigade or chasseurs stand anywhere.
    for (int32_t f = 0; f < game_.Factions->Count(); ++f) {
      TFaction* faction = game_.Factions->GetFaction(f);
      faction->AutoRaise = 0;
      faction->AutoRaiseMax.Clear();
      faction->AutoRaiseDismiss.Clear();
      faction->ClearGarrisons();
      for (TGroup* stack : faction->Groups()) {
        for (int32_t u = stack->Count() - 1; u >= 0; --u) {
          const int32_t type = stack->GetUnit(u)->UnitType;
          if (type == RaiseBrigadeDef || type == RaiseChasseursDef) stack->RemoveUnit(stack->GetUnit(u), false);
        }
        if (stack->Count() == 0) faction->KillGroup(stack, false);
      }
      faction->Events->Clear();
    }
    // The brigade's home is an area of the test's region alone: no city, and only the forces a test puts there.
    auto area = std::make_unique<TArea>();
    TArea* added = area.get();
    areaUID_ = Areas->Add(std::move(area));
    ASSERT_GE(areaUID_, 0);
    added->UID = areaUID_;
    added->Name = "Test home";
    added->Add(region_);
    brigade_ = UnitDefs->Get(RaiseBrigadeDef);
    ASSERT_NE(brigade_, nullptr);
    brigade_->Area = areaUID_;
    brigade_->AltArea = areaUID_;
    brigade_->ForcePool = -1;
    brigade_->AutoRaise = 1;
    hook_ = [this](TFaction&, int32_t areaUID, const std::string& filter, bool checkLoyalty, bool checkControl) {
      selections_.push_back(std::to_string(areaUID) + " " + filter + " " + (checkLoyalty ? "L" : "-") +
                            (checkControl ? "C" : "-"));
      return region_;
    };
    host_links::SetSelectRegInAreaHook(&hook_);
    ardenia_->AutoRaise = 1;
    game_.SetTurnsPerYear(12);
    game_.CurrentTurn = 12 * 10 + 1;
  }

  void TearDown() override { host_links::SetSelectRegInAreaHook(nullptr); }

  // One unit of the definition in a stack of its own in the region.
  TUnit* Field(TFaction& faction, int32_t defUID, int32_t regionUID) {
    TGroup* stack = faction.CreateUnitInRegion(regionUID, defUID, false, false);
    game_.RegionCmns->Update(regionUID, 16);
    return stack && stack->Count() > 0 ? stack->GetUnit(0) : nullptr;
  }

  std::vector<TUnit*> UnitsOf(const TFaction& faction, int32_t defUID) const {
    std::vector<TUnit*> units;
    for (TGroup* stack : faction.Groups())
      for (int32_t u = 0; u < stack->Count(); ++u)
        if (stack->GetUnit(u)->UnitType == defUID) units.push_back(stack->GetUnit(u));
    return units;
  }

  void Clear(TFaction& faction, int32_t defUID) {
    for (TUnit* unit : UnitsOf(faction, defUID)) {
      TGroup* stack = unit->GetParentGroup();
      stack->RemoveUnit(unit, false);
      if (stack->Count() == 0) faction.KillGroup(stack, false);
    }
    faction.Events->Clear();
  }

  TGameSim& game_;
  bool loaded_ = false;
  TFaction* ardenia_ = nullptr;
  TFaction* volskaya_ = nullptr;
  int32_t region_ = -1;
  int32_t areaUID_ = -1;
  TUnitDef* brigade_ = nullptr;
  host_links::TSelectRegInAreaHook hook_;
  std::vector<std::string> selections_;
};

// ---- Automatic raising ----

// With 12, 24 or 48 turns a year the raising runs on two turns of the year; with any other number every turn.
// An own unit in the home area and no city there make rule 1 raise all it may: one brigade when it runs.
TEST_F(RaiseAndDismissTest, AutoRaiseRunsOnItsTurnsOfTheYear) {
  struct Case {
    int32_t perYear, ofYear;
    bool runs;
  };
  const std::vector<Case> cases = {{12, 1, true},  {12, 6, true},  {12, 0, false}, {12, 2, false}, {12, 5, false},
                                   {12, 7, false}, {24, 3, true},  {24, 14, true}, {24, 4, false}, {48, 5, true},
                                   {48, 25, true}, {48, 24, false}, {4, 2, true},  {36, 17, true}, {36, 0, true}};
  ASSERT_NE(Field(*ardenia_, RaiseChasseursDef, region_), nullptr);
  ardenia_->AutoRaiseMax.Add(RaiseBrigadeDef, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.perYear << " turns a year, turn " << c.ofYear << " of the year");
    game_.SetTurnsPerYear(c.perYear);
    game_.CurrentTurn = c.perYear * 10 + c.ofYear;
    ASSERT_TRUE(game_.Host->CheckAutoRaise());
    const std::vector<TUnit*> units = UnitsOf(*ardenia_, RaiseBrigadeDef);
    ASSERT_EQ(units.size(), c.runs ? 1u : 0u);
    if (c.runs) {
      EXPECT_EQ(units[0]->GetParentGroup()->StartSubSpace, region_);
      EXPECT_EQ(testing::CountEvents(*ardenia_, RaiseReinforcementKind), 1);
    }
    Clear(*ardenia_, RaiseBrigadeDef);
  }
}

// A pool of 3 with 3 brigades fielded leaves no room; with 1 fielded the room is 2 and the pool percentage is
// 200 / 3 rounded at random (67 on a roll of 66, 66 on 67), which then decides whether 1.34 or 1.32 brigades
// become 2 on a roll of 33.
TEST_F(RaiseAndDismissTest, TheForcePoolLimitsWhatIsRaised) {
  struct Case {
    int32_t fielded, poolRoll, countRoll;
    size_t raised;
  };
  brigade_->ForcePool = 3;
  ardenia_->AutoRaiseMax.Add(RaiseBrigadeDef, 5);
  ASSERT_NE(Field(*ardenia_, RaiseChasseursDef, region_), nullptr);
  for (const Case c : {Case{1, 66, 33, 2}, Case{1, 67, 33, 1}, Case{3, 1, 1, 0}}) {
    SCOPED_TRACE(::testing::Message() << c.fielded << " fielded, rolls " << c.poolRoll << " " << c.countRoll);
    for (int32_t n = 0; n < c.fielded; ++n) ASSERT_NE(Field(*ardenia_, RaiseBrigadeDef, region_), nullptr);
    const uint32_t seed = testing::SeedForDraws({{100, c.poolRoll}, {100, c.countRoll}});
    SetRandSeed(seed);
    ASSERT_TRUE(game_.Host->CheckAutoRaise());
    EXPECT_EQ(UnitsOf(*ardenia_, RaiseBrigadeDef).size(), static_cast<size_t>(c.fielded) + c.raised);
    if (c.raised == 0) {
      EXPECT_EQ(GetRandSeed(), seed) << "a definition without room draws nothing";
    }
    Clear(*ardenia_, RaiseBrigadeDef);
  }
}

// Rule 3 reads the area's loyalty points, which only the simple-loyalty rule keeps. Under any other rule both
// count 0 (loyalty +20, cities 0, units -10 with an own unit there: 10 %), and the turn goes on.
TEST_F(RaiseAndDismissTest, OutsideSimpleLoyaltyTheLoyaltyPointsCountZero) {
  rulSimpleLoyalty = false;
  TerminateOnCritical = true;  // a critical line would ask to end the program
  brigade_->AutoRaise = 3;
  ardenia_->AutoRaiseMax.Add(RaiseBrigadeDef, 10);
  ASSERT_NE(Field(*ardenia_, RaiseChasseursDef, region_), nullptr);
  ASSERT_TRUE(game_.Host->CheckAutoRaise());
  EXPECT_EQ(UnitsOf(*ardenia_, RaiseBrigadeDef).size(), 1u);
  EXPECT_EQ(Services.Termination.Requests, 0);
  ASSERT_FALSE(selections_.empty());
  // The rule-3 selection looks for wild regions and leaves allied control out.
  EXPECT_EQ(selections_[0], std::to_string(areaUID_) + " WildTerrains;NotEnemy L-");
}

// A leader with a patriotic ability of level 2 and parameter 50 in the home area adds 55 to the percentage: rule 1
// with no allied power there raises 50 %, with him 105 % (10 and 21 of 20). A percentage of 0 or below skips the
// kind before his bonus counts (rule 4 with an enemy and no allied power: -20).
TEST_F(RaiseAndDismissTest, APatrioticLeaderRaisesMoreButNeverRevivesASkippedKind) {
  rulSimpleLoyalty = false;
  rulDiplomacyMode = 0;  // every faction at war with every other
  TAbiDef patriot;
  patriot.Kind = 6;
  patriot.Appliance = AbiApplyLeader;
  patriot.Params[0] = 50;
  auto entry = std::make_unique<TAbiModel>();
  entry->Def = &patriot;
  entry->Level = 2;
  TModel* leaderModel = Models->Get(48);
  ASSERT_NE(leaderModel, nullptr);
  leaderModel->Abilities.push_back(std::move(entry));
  for (TUnit* unit : UnitsOf(*ardenia_, RaiseLeaderDef)) unit->GetParentGroup()->RemoveUnit(unit, false);
  ardenia_->AutoRaiseMax.Add(RaiseBrigadeDef, 20);
  struct Case {
    int32_t rule;
    bool leader, enemy;
    size_t raised;
  };
  for (const Case c : {Case{1, false, false, 10}, Case{1, true, false, 21}, Case{4, true, true, 0}}) {
    SCOPED_TRACE(::testing::Message() << "rule " << c.rule << " leader " << c.leader << " enemy " << c.enemy);
    brigade_->AutoRaise = c.rule;
    if (c.leader) {
      TUnit* leader = Field(*ardenia_, RaiseLeaderDef, region_);
      ASSERT_NE(leader, nullptr);
      leader->GetSubUnit(0)->RebuildAbilities();
      leader->GetParentGroup()->Update(3);
    }
    if (c.enemy) {
      ASSERT_NE(Field(*volskaya_, RaiseVolBattalion, region_), nullptr);
    }
    ASSERT_TRUE(game_.Host->CheckAutoRaise());
    EXPECT_EQ(UnitsOf(*ardenia_, RaiseBrigadeDef).size(), c.raised);
    Clear(*ardenia_, RaiseBrigadeDef);
    Clear(*ardenia_, RaiseLeaderDef);
    Clear(*volskaya_, RaiseVolBattalion);
  }
  leaderModel->Abilities.pop_back();
}

// Without a region to raise in nothing is raised and no message is sent; rule 1 tries its home area, then its
// alternative.
TEST_F(RaiseAndDismissTest, NoRegionFoundRaisesNothing) {
  hook_ = [this](TFaction&, int32_t areaUID, const std::string& filter, bool, bool) {
    selections_.push_back(std::to_string(areaUID) + " " + filter);
    return -1;
  };
  ardenia_->AutoRaiseMax.Add(RaiseBrigadeDef, 1);
  ASSERT_NE(Field(*ardenia_, RaiseChasseursDef, region_), nullptr);
  ASSERT_TRUE(game_.Host->CheckAutoRaise());
  EXPECT_TRUE(UnitsOf(*ardenia_, RaiseBrigadeDef).empty());
  EXPECT_EQ(testing::CountEvents(*ardenia_, RaiseReinforcementKind), 0);
  const std::string area = std::to_string(areaUID_);
  EXPECT_EQ(selections_, (std::vector<std::string>{area + " OwnedVPCities;NotEnemy",
                                                   area + " OwnedVPCities;NotEnemy;Squared"}));
}

// ---- Dismissal ----

// Once a year, at a dismissal percentage of 40 a supplied unit goes home on a roll of 40, not on 41; a unit with
// a leader never goes, whatever the percentage.
TEST_F(RaiseAndDismissTest, DismissalFollowsThePercentageAndSparesLeaders) {
  game_.CurrentTurn = 12 * 10;
  ardenia_->AutoRaiseMax.Add(RaiseBrigadeDef, 1);
  ardenia_->AutoRaiseDismiss.Add(40);
  ardenia_->AutoRaiseMax.Add(RaiseLeaderDef, 1);
  ardenia_->AutoRaiseDismiss.Add(100);
  for (TUnit* unit : UnitsOf(*ardenia_, RaiseLeaderDef)) unit->GetParentGroup()->RemoveUnit(unit, false);
  ASSERT_NE(Field(*ardenia_, RaiseLeaderDef, region_), nullptr);
  for (const auto& [roll, dismissed] : std::vector<std::pair<int32_t, bool>>{{40, true}, {41, false}}) {
    SCOPED_TRACE(roll);
    TUnit* unit = Field(*ardenia_, RaiseBrigadeDef, region_);
    ASSERT_NE(unit, nullptr);
    ASSERT_TRUE(unit->IsSupplied());
    SetRandSeed(testing::SeedForDraws({{100, roll}}));
    ASSERT_TRUE(game_.Host->CheckAutoDismiss());
    EXPECT_EQ(UnitsOf(*ardenia_, RaiseBrigadeDef).size(), dismissed ? 0u : 1u);
    EXPECT_EQ(testing::CountEvents(*ardenia_, RaiseDismissedKind), dismissed ? 1 : 0);
    EXPECT_EQ(UnitsOf(*ardenia_, RaiseLeaderDef).size(), 1u);
    Clear(*ardenia_, RaiseBrigadeDef);
  }
  // On any other turn of the year nobody goes.
  game_.CurrentTurn = 12 * 10 + 1;
  ASSERT_NE(Field(*ardenia_, RaiseBrigadeDef, region_), nullptr);
  SetRandSeed(testing::SeedForDraws({{100, 1}}));
  ASSERT_TRUE(game_.Host->CheckAutoDismiss());
  EXPECT_EQ(UnitsOf(*ardenia_, RaiseBrigadeDef).size(), 1u);
}

// A small garrison inside a VP region of its home area never goes home; a leader's dismissal ability of level 2
// takes 5 off the chance (40 becomes 35: a roll of 35 sends the unit home, 36 does not).
TEST_F(RaiseAndDismissTest, HomeGarrisonsStayAndLeadersHoldTheirMen) {
  game_.CurrentTurn = 12 * 10;
  ardenia_->AutoRaiseMax.Add(RaiseBrigadeDef, 1);
  ardenia_->AutoRaiseDismiss.Add(40);
  struct GarrisonCase {
    int32_t inStructure, vp;
    bool dismissed;
  };
  for (const GarrisonCase c : {GarrisonCase{1, 1, false}, GarrisonCase{0, 1, true}, GarrisonCase{1, 0, true}}) {
    SCOPED_TRACE(::testing::Message() << "inside " << c.inStructure << " VP " << c.vp);
    TUnit* unit = Field(*ardenia_, RaiseBrigadeDef, region_);
    ASSERT_NE(unit, nullptr);
    unit->GetParentGroup()->SetInStructure(c.inStructure);
    game_.RegionCmns->Get(region_)->VP = c.vp;
    SetRandSeed(testing::SeedForDraws({{100, 1}}));
    ASSERT_TRUE(game_.Host->CheckAutoDismiss());
    EXPECT_EQ(UnitsOf(*ardenia_, RaiseBrigadeDef).size(), c.dismissed ? 0u : 1u);
    Clear(*ardenia_, RaiseBrigadeDef);
  }
  game_.RegionCmns->Get(region_)->VP = 0;
  TAbiDef holding;
  holding.Kind = 5;
  holding.Appliance = AbiApplyLeader;
  holding.Params[0] = 1;
  auto entry = std::make_unique<TAbiModel>();
  entry->Def = &holding;
  entry->Level = 2;
  TModel* leaderModel = Models->Get(48);
  ASSERT_NE(leaderModel, nullptr);
  leaderModel->Abilities.push_back(std::move(entry));
  for (TUnit* unit : UnitsOf(*ardenia_, RaiseLeaderDef)) unit->GetParentGroup()->RemoveUnit(unit, false);
  for (const auto& [roll, dismissed] : std::vector<std::pair<int32_t, bool>>{{35, true}, {36, false}}) {
    SCOPED_TRACE(roll);
    TUnit* unit = Field(*ardenia_, RaiseBrigadeDef, region_);
    ASSERT_NE(unit, nullptr);
    TUnit* leader = Field(*ardenia_, RaiseLeaderDef, region_);
    ASSERT_NE(leader, nullptr);
    leader->GetSubUnit(0)->RebuildAbilities();
    TGroup* stack = unit->GetParentGroup();
    TGroup* leaderStack = leader->GetParentGroup();
    ASSERT_TRUE(stack->AddUnit(leader, 3));
    if (leaderStack->Count() == 0) ardenia_->KillGroup(leaderStack, false);
    stack->FindLeader();
    ASSERT_EQ(stack->GetLeader(), leader->GetSubUnit(0));
    SetRandSeed(testing::SeedForDraws({{100, roll}}));
    ASSERT_TRUE(game_.Host->CheckAutoDismiss());
    EXPECT_EQ(UnitsOf(*ardenia_, RaiseBrigadeDef).size(), dismissed ? 0u : 1u);
    EXPECT_EQ(UnitsOf(*ardenia_, RaiseLeaderDef).size(), 1u);
    Clear(*ardenia_, RaiseBrigadeDef);
    Clear(*ardenia_, RaiseLeaderDef);
  }
  leaderModel->Abilities.pop_back();
}

// At peace, units of a mobilisation kind go home at the end of the year and give their men and officers back;
// one with a leader stays, and at war all stay.
TEST_F(RaiseAndDismissTest, MobilisedUnitsGoHomeInPeace) {
  game_.CurrentTurn = 12 * 10;
  UnitDefs->Get(RaiseChasseursDef)->Attributes = "*Mobilize*";
  UnitDefs->Get(RaiseLeaderDef)->Attributes = "*Mobilize*";
  for (TUnit* unit : UnitsOf(*ardenia_, RaiseLeaderDef)) unit->GetParentGroup()->RemoveUnit(unit, false);
  const TModel* model = Models->Get(RaiseChasseursModel);
  ASSERT_GT(model->Cost.Conscripts + model->Cost.Officers, 0);
  for (const int32_t mode : {0, 2}) {
    SCOPED_TRACE(mode);
    rulDiplomacyMode = mode;
    const bool peace = ardenia_->IsAtPeaceUnthreatened();
    ASSERT_EQ(peace, mode == 2);
    ASSERT_NE(Field(*ardenia_, RaiseChasseursDef, region_), nullptr);
    ASSERT_NE(Field(*ardenia_, RaiseLeaderDef, region_), nullptr);
    const int32_t conscripts = ardenia_->GetConscripts(), officers = ardenia_->GetOfficers();
    const uint32_t seed = GetRandSeed();
    ASSERT_TRUE(game_.Host->CheckAutoDismiss());
    EXPECT_EQ(GetRandSeed(), seed) << "demobilising draws nothing";
    EXPECT_EQ(UnitsOf(*ardenia_, RaiseChasseursDef).size(), peace ? 0u : 1u);
    EXPECT_EQ(UnitsOf(*ardenia_, RaiseLeaderDef).size(), 1u);
    EXPECT_EQ(ardenia_->GetConscripts(), conscripts + (peace ? 2 * model->Cost.Conscripts : 0));
    EXPECT_EQ(ardenia_->GetOfficers(), officers + (peace ? 2 * model->Cost.Officers : 0));
    EXPECT_EQ(testing::CountEvents(*ardenia_, RaiseDismissedKind), peace ? 1 : 0);
    Clear(*ardenia_, RaiseChasseursDef);
    Clear(*ardenia_, RaiseLeaderDef);
  }
}

// ---- Spawned units ----

// A spawned element tagged to die away from its spawner's region disappears once it left it; an untagged one
// counts toward the spawner's offspring; one whose spawner is gone forgets it and stays.
TEST_F(RaiseAndDismissTest, SpawnedElementsAwayFromTheirSpawner) {
  int32_t elsewhere = -1;
  for (TGroup* stack : ardenia_->Groups())
    if (stack->StartSubSpace != region_) elsewhere = stack->StartSubSpace;
  ASSERT_GE(elsewhere, 0);
  TUnit* spawner = Field(*ardenia_, RaiseLeaderDef, region_);
  ASSERT_NE(spawner, nullptr);
  TSubUnit* parent = spawner->GetSubUnit(0);
  struct Case {
    std::string attributes;
    bool parentExists, stays;
    int32_t offspring;
  };
  const std::vector<Case> cases = {{"*SpawnKillNoRegion*", true, false, 0}, {"", true, true, 1},
                                   {"", false, true, 0}, {"*SpawnKillNoParent*", false, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "'" << c.attributes << "' parent " << c.parentExists);
    Models->Get(RaiseChasseursModel)->Attributes = c.attributes;
    TUnit* spawned = Field(*ardenia_, RaiseChasseursDef, elsewhere);
    ASSERT_NE(spawned, nullptr);
    for (int32_t s = 0; s < spawned->Count(); ++s)
      spawned->GetSubUnit(s)->SpawnerUID = c.parentExists ? parent->UID : 999999;
    ASSERT_TRUE(game_.Host->DoUnitsSpawningFromAbi());
    const std::vector<TUnit*> units = UnitsOf(*ardenia_, RaiseChasseursDef);
    ASSERT_EQ(units.size(), c.stays ? 1u : 0u);
    EXPECT_EQ(parent->OffspringCount, c.offspring * 2) << "each of the two elements counts";
    if (c.stays && !c.parentExists) {
      EXPECT_EQ(units[0]->GetSubUnit(0)->SpawnerUID, -1);
    }
    Clear(*ardenia_, RaiseChasseursDef);
  }
}

// A spawning ability of 30 % spawns a unit of its first definition into its holder's stack on a roll of 30, not on
// 31; each element already spawned in the region takes its 10 off the chance (two elements: 10 %).
TEST_F(RaiseAndDismissTest, ASpawningAbilityFollowsItsChanceAndItsOffspring) {
  TAbiDef spawning;
  spawning.Kind = 26;
  spawning.Appliance = AbiApplySelf;
  spawning.Name = "Levy";
  spawning.Params[0] = RaiseChasseursDef;
  spawning.Params[1] = 30;
  spawning.Params[6] = -10;
  auto entry = std::make_unique<TAbiModel>();
  entry->Def = &spawning;
  entry->Level = 1;
  TModel* leaderModel = Models->Get(48);
  ASSERT_NE(leaderModel, nullptr);
  leaderModel->Abilities.push_back(std::move(entry));
  TUnit* holder = Field(*ardenia_, RaiseLeaderDef, region_);
  ASSERT_NE(holder, nullptr);
  TSubUnit* spawner = holder->GetSubUnit(0);
  spawner->RebuildAbilities();
  TGroup* stack = holder->GetParentGroup();
  struct Case {
    bool offspring;
    int32_t roll;
    bool spawns;
  };
  for (const Case c : {Case{false, 30, true}, Case{false, 31, false}, Case{true, 10, true}, Case{true, 11, false}}) {
    SCOPED_TRACE(::testing::Message() << "offspring " << c.offspring << " roll " << c.roll);
    if (c.offspring) {
      TUnit* earlier = Field(*ardenia_, RaiseChasseursDef, region_);
      ASSERT_NE(earlier, nullptr);
      for (int32_t e = 0; e < earlier->Count(); ++e) earlier->GetSubUnit(e)->SpawnerUID = spawner->UID;
    }
    SetRandSeed(testing::SeedForDraws({{100, c.roll}}));
    ASSERT_TRUE(game_.Host->DoUnitsSpawningFromAbi());
    int32_t spawned = 0;
    for (int32_t u = 0; u < stack->Count(); ++u) {
      const TUnit* unit = stack->GetUnit(u);
      if (unit->UnitType != RaiseChasseursDef) continue;
      ++spawned;
      for (int32_t e = 0; e < unit->Count(); ++e) EXPECT_EQ(unit->GetSubUnit(e)->SpawnerUID, spawner->UID);
    }
    EXPECT_EQ(spawned, c.spawns ? 1 : 0);
    EXPECT_EQ(testing::CountEvents(*ardenia_, RaiseSpawnedKind), c.spawns ? 1 : 0);
    for (int32_t u = stack->Count() - 1; u >= 0; --u)
      if (stack->GetUnit(u)->UnitType == RaiseChasseursDef) stack->RemoveUnit(stack->GetUnit(u), false);
    Clear(*ardenia_, RaiseChasseursDef);
  }
  leaderModel->Abilities.pop_back();
}

// ---- Temporary garrisons ----

// A stack of temporary garrison units disappears once no enemy stands in its region; with an enemy there it stays.
TEST_F(RaiseAndDismissTest, TemporaryGarrisonsGoWhenNoEnemyIsNear) {
  rulDiplomacyMode = 0;  // every faction at war with every other
  ardenia_->AddGarrisonsInfos(-1, 1, RaiseChasseursDef, 100);
  for (const bool enemy : {true, false}) {
    SCOPED_TRACE(enemy);
    TUnit* garrison = Field(*ardenia_, RaiseChasseursDef, region_);
    ASSERT_NE(garrison, nullptr);
    garrison->GarrisonStrucUID = 1;
    TUnit* regular = Field(*ardenia_, RaiseChasseursDef, region_);
    ASSERT_NE(regular, nullptr);
    if (enemy) {
      ASSERT_NE(Field(*volskaya_, RaiseVolBattalion, region_), nullptr);
    }
    ASSERT_TRUE(game_.Host->CleanupTempGarrisons());
    const std::vector<TUnit*> units = UnitsOf(*ardenia_, RaiseChasseursDef);
    EXPECT_EQ(units.size(), enemy ? 2u : 1u);
    if (!enemy) {
      ASSERT_EQ(units.size(), 1u);
      EXPECT_LE(units[0]->GarrisonStrucUID, 0) << "the regular unit stays";
    }
    Clear(*ardenia_, RaiseChasseursDef);
    Clear(*volskaya_, RaiseVolBattalion);
  }
}

}  // namespace
}  // namespace tolk
