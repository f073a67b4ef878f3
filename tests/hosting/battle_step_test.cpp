// Tests of the day's battle step on the demo scenario: which regions reach the battle engine, the battle items kept from its participants, a failing engine, sorties, and naval interception there and back.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battles/battle_engine.h"
#include "core/dates.h"
#include "core/random.h"
#include "diplomacy/game_events.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::DemoFileLines;

constexpr int32_t BattleArdBattalion = 5, BattleVolBattalion = 17, ArdSailSquadron = 9, VolSailSquadron = 21;

// An engine that records the regions it is asked about and names every
// faction with a stack there as a participant.
class RecordingEngine : public TBattleEngine {
 public:
  explicit RecordingEngine(THost* owner) : TBattleEngine(owner) {}
  bool CheckBattles(int32_t regionUID, int32_t, std::vector<TFaction*>& participants) override {
    Regions.push_back(regionUID);
    participants.clear();
    const TRegionCmn* common = Owner->Sim->RegionCmns->Get(regionUID);
    for (int32_t g = 0; g < common->Groups->Count(); ++g) {
      TFaction* faction = common->Groups->Get(g)->GetFaction();
      if (std::find(participants.begin(), participants.end(), faction) == participants.end())
        participants.push_back(faction);
    }
    if (During) During();
    return Result;
  }
  std::vector<int32_t> Regions;
  bool Result = true;
  std::function<void()> During;  // what the battle does to the stacks, when set
};

class BattleStepTest : public testing::DemoGameTest {
 protected:
  BattleStepTest() : game_(CreateGameSim()) {
    loaded_ = testing::LoadDemoScenario(game_, Mod);
    DaysPerTurn = 30;
    rulDiplomacyMode = 0;
    ardenia_ = game_.FindFactionByTag("ARD");
    volskaya_ = game_.FindFactionByTag("VOL");
    auto engine = std::make_unique<RecordingEngine>(game_.Host.get());
    engine_ = engine.get();
    game_.Host->BattleEngine = std::move(engine);
    // The battles of the scenario's own stacks are not the subject.
    for (int32_t i = 0; i < game_.RegionCmns->Count(); ++i)
      if (game_.RegionCmns->Get(i)->Groups->Count() > 0) game_.Host->OMBRegions.Add(i);
    baseOMB_ = game_.Host->OMBRegions.Count();
  }

  // Empty land regions, and empty water regions that link to each other.
  std::vector<int32_t> EmptyRegions(bool land, int32_t count) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < game_.RegionCmns->Count() && static_cast<int32_t>(out.size()) < count; ++i) {
      const TRegionCmn* common = game_.RegionCmns->Get(i);
      if (common->Groups->Count() > 0 || common->Structures.Count() > 0) continue;
      if (land ? RegionDefs->IsLandRegion(i) : RegionDefs->IsWaterRegion(i)) out.push_back(i);
    }
    return out;
  }

  // Two linked open waters without stacks, open to ships from one into the other; false when the map has none.
  bool LinkedOpenWaters(int32_t& home, int32_t& away) {
    for (int32_t region : EmptyRegions(false, 100)) {
      const TRegionDef* def = RegionDefs->Get(region);
      for (int32_t l = 0; l < def->Links.Count(); ++l) {
        const int32_t next = def->Links.Get(l)->RegionUID;
        if (RegionDefs->IsWaterRegion(next) && game_.RegionCmns->Get(next)->Groups->Count() == 0 &&
            !RegionDefs->IsClosedToShips(next, 0) && !RegionDefs->IsClosedToShips(region, 0)) {
          home = region;
          away = next;
          return true;
        }
      }
    }
    return false;
  }

  // Two linked open waters as LinkedOpenWaters finds them, the scenario's own stacks no longer ordered to intercept
  // (they would join the draw); false when the map has none.
  bool WatersWithoutOtherInterceptors(int32_t& home, int32_t& away) {
    if (!LinkedOpenWaters(home, away)) return false;
    for (int32_t f = 0; f < game_.Factions->Count(); ++f)
      for (TGroup* group : game_.Factions->GetFaction(f)->Groups()) group->Orders.RemoveValue(32);
    return true;
  }

  TGroup* Stack(TFaction& faction, int32_t region, int32_t def) {
    TGroup* stack = faction.CreateUnitInRegion(region, def, false, false);
    stack->Posture = 0;
    game_.RegionCmns->Update(region, 4 | 16);
    return stack;
  }

  TGameSim& game_;
  bool loaded_ = false;
  TFaction* ardenia_ = nullptr;
  TFaction* volskaya_ = nullptr;
  RecordingEngine* engine_ = nullptr;
  int32_t baseOMB_ = 0;
};

TEST_F(BattleStepTest, OnlyContestedOpenRegionsReachTheBattleEngine) {
  ASSERT_TRUE(loaded_);
  const std::vector<int32_t> regions = EmptyRegions(true, 6);
  ASSERT_EQ(regions.size(), 6u);
  // One stack alone; a blocked region; an off-map region; two friends; a contested region; a
  // contested region whose only enemy stack comes last, after two stacks of one faction.
  Stack(*ardenia_, regions[0], BattleArdBattalion);
  for (int32_t i = 1; i <= 2; ++i) {
    Stack(*ardenia_, regions[i], BattleArdBattalion);
    Stack(*volskaya_, regions[i], BattleVolBattalion);
  }
  game_.RegionCmns->Get(regions[1])->BlockState = 1;
  game_.Host->OMBRegions.Add(regions[2]);
  Stack(*ardenia_, regions[3], BattleArdBattalion);
  Stack(*ardenia_, regions[3], BattleArdBattalion);
  Stack(*ardenia_, regions[4], BattleArdBattalion);
  Stack(*volskaya_, regions[4], BattleVolBattalion);
  Stack(*ardenia_, regions[5], BattleArdBattalion);
  Stack(*ardenia_, regions[5], BattleArdBattalion);
  Stack(*volskaya_, regions[5], BattleVolBattalion);
  game_.Host->CurrentDay = 1;
  ASSERT_TRUE(game_.Host->CheckBattle());
  EXPECT_EQ(engine_->Regions, (std::vector<int32_t>{regions[4], regions[5]}));
  const std::vector<TBattleItem>& items = game_.RegionCmns->Get(regions[4])->Battles;
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].FactionUID, ardenia_->UID);
  EXPECT_EQ(items[1].FactionUID, volskaya_->UID);
  EXPECT_TRUE(game_.RegionCmns->Get(regions[1])->Battles.empty());
}

// A failing battle stops the regions after it and fails the step.
TEST_F(BattleStepTest, AFailingBattleStopsTheDayAndFailsTheStep) {
  ASSERT_TRUE(loaded_);
  const std::vector<int32_t> regions = EmptyRegions(true, 2);
  ASSERT_EQ(regions.size(), 2u);
  for (int32_t region : regions) {
    Stack(*ardenia_, region, BattleArdBattalion);
    Stack(*volskaya_, region, BattleVolBattalion);
  }
  engine_->Result = false;
  game_.Host->CurrentDay = 1;
  EXPECT_FALSE(game_.Host->CheckBattle());
  EXPECT_EQ(engine_->Regions, std::vector<int32_t>{regions[0]});
}

// A sortie leaves the structure only when the faction has a field force there.
TEST_F(BattleStepTest, ASortieNeedsAnOffensiveFieldForce) {
  ASSERT_TRUE(loaded_);
  const std::vector<int32_t> regions = EmptyRegions(true, 1);
  ASSERT_EQ(regions.size(), 1u);
  const int32_t region = regions[0];
  TGroup* garrison = Stack(*ardenia_, region, BattleArdBattalion);
  garrison->InStructure = 1;
  garrison->Posture = 1;
  garrison->Orders.Add(5);
  Stack(*volskaya_, region, BattleVolBattalion);
  game_.Host->CurrentDay = 1;
  ASSERT_TRUE(game_.Host->CheckBattle());
  EXPECT_TRUE(garrison->HasOrder(5)) << "no field force: the order stays";
  EXPECT_EQ(garrison->InStructure, 1);
  Stack(*ardenia_, region, BattleArdBattalion);
  ASSERT_TRUE(game_.Host->CheckBattle());
  EXPECT_FALSE(garrison->HasOrder(5));
  EXPECT_EQ(garrison->InStructure, 0);
  EXPECT_EQ(garrison->Posture, 0);
}

// A fleet ordered to intercept jumps on an enemy fleet next to it, takes part
// in its battle and comes home the same day, outside and without entrenchment.
TEST_F(BattleStepTest, AnInterceptorJumpsOnATargetUnderTheSameOrderAndComesHome) {
  ASSERT_TRUE(loaded_);
  int32_t home = -1, away = -1;
  ASSERT_TRUE(WatersWithoutOtherInterceptors(home, away));
  for (bool on : {false, true}) {
    SCOPED_TRACE(on ? "interception on" : "interception off");
    rulAutoInterceptNav = on;
    TGroup* interceptor = Stack(*ardenia_, home, ArdSailSquadron);
    TGroup* target = Stack(*volskaya_, away, VolSailSquadron);
    if (!interceptor->CanUseSpecOrder(32)) GTEST_SKIP() << "the demo squadron may not intercept";
    interceptor->Orders.Add(32);
    target->Orders.Add(32);  // a target under the same order is caught for sure
    interceptor->Entrenchment = 2;
    engine_->Regions.clear();
    game_.Host->CurrentDay = 1;
    ASSERT_TRUE(game_.Host->CheckBattle());
    EXPECT_EQ(engine_->Regions, on ? std::vector<int32_t>{away} : std::vector<int32_t>{});
    EXPECT_EQ(interceptor->StartSubSpace, home) << "home the same day";
    EXPECT_EQ(interceptor->InterceptOrigin, -1);
    EXPECT_EQ(interceptor->HasOrder(32), !on) << "the order is spent only by an interception";
    EXPECT_EQ(interceptor->Entrenchment, on ? 0 : 2);
    ardenia_->KillGroup(interceptor, false);
    volskaya_->KillGroup(target, false);
    game_.RegionCmns->Update(home, 4 | 16);
    game_.RegionCmns->Update(away, 4 | 16);
  }
}

// An interceptor comes home the same day whatever its battle made of it: a stack's kind is kept as first found, so
// the fleet found for the interception is still one when the day's interceptors are sent home, even when troops
// joined it or only troops are left of it. Stacks that never intercepted stay where they are.
TEST_F(BattleStepTest, AnInterceptorComesHomeWhateverItsBattleMadeOfIt) {
  ASSERT_TRUE(loaded_);
  int32_t home = -1, away = -1;
  ASSERT_TRUE(WatersWithoutOtherInterceptors(home, away));
  rulAutoInterceptNav = true;
  struct Case {
    const char* name;
    bool troopsJoin;
    bool shipsLost;
  };
  const Case cases[] = {
      {"ships only", false, false},
      {"troops join the fleet", true, false},
      {"only troops are left", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGroup* interceptor = Stack(*ardenia_, home, ArdSailSquadron);
    TGroup* target = Stack(*volskaya_, away, VolSailSquadron);
    TGroup* bystander = Stack(*volskaya_, away, VolSailSquadron);
    if (!interceptor->CanUseSpecOrder(32)) GTEST_SKIP() << "the demo squadron may not intercept";
    interceptor->Orders.Add(32);
    // A patrol far above the target's evasion catches it for sure; only the interceptor is under the order.
    Models->Get(interceptor->GetUnit(0)->GetSubUnit(0)->ModelUID)->Patrol = 1000;
    TUnit* ships = interceptor->GetUnit(0);
    engine_->During = [&] {
      if (c.troopsJoin) interceptor->CreateUnit(BattleArdBattalion, -2, 4, "_genName");
      if (c.shipsLost) interceptor->RemoveUnit(ships, false);
    };
    engine_->Regions.clear();
    game_.Host->CurrentDay = 1;
    SetRandSeed(1);  // every case draws as the first one does
    ASSERT_TRUE(game_.Host->CheckBattle());
    engine_->During = nullptr;
    EXPECT_EQ(engine_->Regions, std::vector<int32_t>{away}) << "the interceptor fought there";
    EXPECT_EQ(interceptor->StartSubSpace, home) << "home the same day";
    EXPECT_EQ(interceptor->InterceptOrigin, -1);
    EXPECT_FALSE(interceptor->HasOrder(32));
    EXPECT_EQ(target->StartSubSpace, away);
    EXPECT_EQ(bystander->StartSubSpace, away);
    ardenia_->KillGroup(interceptor, false);
    volskaya_->KillGroup(target, false);
    volskaya_->KillGroup(bystander, false);
    game_.RegionCmns->Update(home, 4 | 16);
    game_.RegionCmns->Update(away, 4 | 16);
  }
}

// Fleets sent out to intercept come home every day they go, one or several at once, and so does the next day's: the
// walk home, passed over while no fleet is out, still finds each one that went.
TEST_F(BattleStepTest, InterceptorsComeHomeEveryDayTheyGoOut) {
  ASSERT_TRUE(loaded_);
  int32_t home = -1, away = -1;
  ASSERT_TRUE(WatersWithoutOtherInterceptors(home, away));
  rulAutoInterceptNav = true;
  struct Case {
    const char* name;
    int32_t firstDay;  // the fleets sent out on the first day
  };
  const Case cases[] = {{"one fleet out", 1}, {"two fleets out at once", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGroup* target = Stack(*volskaya_, away, VolSailSquadron);
    for (const int32_t day : {1, 2}) {
      SCOPED_TRACE(day);
      std::vector<TGroup*> fleets;
      for (int32_t i = 0; i < (day == 1 ? c.firstDay : 1); ++i) {
        TGroup* fleet = Stack(*ardenia_, home, ArdSailSquadron);
        if (!fleet->CanUseSpecOrder(32)) GTEST_SKIP() << "the demo squadron may not intercept";
        fleet->Orders.Add(32);
        // A patrol far above the target's evasion catches it for sure.
        Models->Get(fleet->GetUnit(0)->GetSubUnit(0)->ModelUID)->Patrol = 1000;
        fleets.push_back(fleet);
      }
      engine_->Regions.clear();
      game_.Host->CurrentDay = day;
      SetRandSeed(1);
      ASSERT_TRUE(game_.Host->CheckBattle());
      EXPECT_EQ(engine_->Regions, std::vector<int32_t>{away}) << "the fleets fought there";
      for (TGroup* fleet : fleets) {
        EXPECT_EQ(fleet->StartSubSpace, home) << "home the same day";
        EXPECT_EQ(fleet->InterceptOrigin, -1);
        EXPECT_FALSE(fleet->HasOrder(32)) << "the order is spent";
      }
      for (TGroup* fleet : fleets) ardenia_->KillGroup(fleet, false);
      game_.RegionCmns->Update(home, 4 | 16);
      game_.RegionCmns->Update(away, 4 | 16);
    }
    volskaya_->KillGroup(target, false);
    game_.RegionCmns->Update(away, 4 | 16);
  }
}

// Off-map exchanges happen on days 3, 6, 9 ... only.
TEST_F(BattleStepTest, OffMapExchangesComeEveryThirdDay) {
  ASSERT_TRUE(loaded_);
  const std::vector<int32_t> waters = EmptyRegions(false, 1);
  ASSERT_EQ(waters.size(), 1u);
  const int32_t region = waters[0];
  game_.Host->OMBRegions.Add(region);
  TGroup* raider = Stack(*ardenia_, region, ArdSailSquadron);
  TGroup* convoy = Stack(*volskaya_, region, VolSailSquadron);
  // Patrols far above the evasion: every drawn meeting is fought.
  for (TGroup* stack : {raider, convoy}) Models->Get(stack->GetUnit(0)->GetSubUnit(0)->ModelUID)->Patrol = 1000;
  omwNavChanceToEngagePower = 100;
  omwNavChangeToEvadeCoeff = 1;
  OMBHandling = 1;
  std::vector<int32_t> days;
  for (int32_t day = 1; day <= 9; ++day) {
    ardenia_->Events->Clear();
    game_.Host->CurrentDay = day;
    ASSERT_TRUE(game_.Host->CheckOMBWarfare());
    bool exchanged = false;
    for (int32_t i = 0; i < ardenia_->Events->Count(); ++i) exchanged |= ardenia_->Events->GetEvent(i)->EventType == 120;
    if (exchanged) days.push_back(day);
  }
  EXPECT_EQ(days, (std::vector<int32_t>{3, 6, 9}));
}

// An off-map region the step cannot resolve (no such region on the map)
// fails the step, so that the turn stops instead of going on with a day
// half fought.
TEST_F(BattleStepTest, AnOffMapRegionThatCannotBeResolvedFailsTheStep) {
  ASSERT_TRUE(loaded_);
  const int32_t unknown = game_.RegionCmns->Count() + 1000;
  game_.Host->CurrentDay = 3;
  ASSERT_TRUE(game_.Host->CheckOMBWarfare()) << "the scenario's own off-map regions resolve";
  game_.Host->OMBRegions.Add(unknown);
  const int before = testing::CountLogLinesWith({"THost.CheckOMBWarfare", "Exception caught:"});
  EXPECT_FALSE(game_.Host->CheckOMBWarfare());
  EXPECT_EQ(testing::CountLogLinesWith({"THost.CheckOMBWarfare", "Exception caught:", ("RgnUID: " + std::to_string(unknown)).c_str()}), before + 1)
      << "the log names the region";
}

}  // namespace
}  // namespace tolk
