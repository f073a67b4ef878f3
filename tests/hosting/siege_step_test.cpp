// Tests of the turn's siege check on the demo scenario: a friendly stack outside lifts the siege, each siege ends with one outcome, and a tutorial siege only breaches.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "core/random.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {
namespace {

using testing::DemoFileLines;

constexpr int32_t SiegeArdBattalion = 5, SiegeVolBattalion = 17, SiegeFort = 1;

class SiegeStepTest : public testing::DemoGameTest {
 protected:
  SiegeStepTest() : game_(CreateGameSim()) {
    loaded_ = testing::LoadDemoScenario(game_, Mod);
    rulDiplomacyMode = 0;
    ardenia_ = game_.FindFactionByTag("ARD");
    volskaya_ = game_.FindFactionByTag("VOL");
    region_ = testing::FirstEmptyLandRegion(game_);
  }

  TGroup* Stack(TFaction& faction, int32_t def, int32_t inStructure) {
    TGroup* stack = faction.CreateUnitInRegion(region_, def, false, false);
    stack->Posture = 0;
    stack->InStructure = inStructure;
    game_.RegionCmns->Update(region_, 4 | 16);
    return stack;
  }

  // A fort of Ardenia with its garrison, besieged by a Volskayan battalion.
  TStructure* Besiege(int32_t breaches) {
    TRegion* record = ardenia_->Regions->Fetch(region_, true);
    TStructureStruc rec;
    InitStructureStruc(rec, SiegeFort, ardenia_->UID);
    rec.Level = 2;
    record->AddStruc(TStructure::Create(&record->Structures, rec));
    TStructure* fort = record->Structures.GetFort();
    fort->Damage = breaches;
    record->SetControl(100);
    garrison_ = Stack(*ardenia_, SiegeArdBattalion, 1);
    Stack(*volskaya_, SiegeVolBattalion, 0);
    return fort;
  }

  // The kinds of siege messages (40 to 49) Ardenia received about the
  // test's region (the scenario has a siege of its own).
  std::set<int32_t> SiegeMessages() const {
    std::set<int32_t> kinds;
    for (int32_t i = 0; i < ardenia_->Events->Count(); ++i) {
      const TGameEvent* event = ardenia_->Events->GetEvent(i);
      const int32_t type = event->EventType;
      if (type >= 40 && type <= 49 && event->RegionUID == region_) kinds.insert(type);
    }
    return kinds;
  }

  TGameSim& game_;
  bool loaded_ = false;
  TFaction* ardenia_ = nullptr;
  TFaction* volskaya_ = nullptr;
  TGroup* garrison_ = nullptr;
  int32_t region_ = -1;
};

TEST_F(SiegeStepTest, AFriendlyStackOutsideLiftsTheSiegeAndABreachMends) {
  ASSERT_TRUE(loaded_);
  ASSERT_GE(region_, 0);
  TStructure* fort = Besiege(2);
  Stack(*ardenia_, SiegeArdBattalion, 0);
  ardenia_->Events->Clear();
  ASSERT_TRUE(game_.Host->CheckSiege());
  EXPECT_EQ(fort->Damage, 1);
  EXPECT_TRUE(SiegeMessages().empty());
  EXPECT_NE(ardenia_->GetGroupByUID(garrison_->UID, true), nullptr);
}

// Whatever the dice, a siege ends the turn with one outcome at most: one
// kind of siege message (the two of a surrender, breach, hits, repair or
// stalemate go one to each side).
TEST_F(SiegeStepTest, EachSiegeEndsTheTurnWithOneOutcome) {
  ASSERT_TRUE(loaded_);
  ASSERT_GE(region_, 0);
  TStructure* fort = Besiege(1);
  const int32_t garrisonUID = garrison_->UID;
  std::set<int32_t> seen;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    SetRandSeed(seed);
    ardenia_->Events->Clear();
    const int32_t before = fort->Damage;
    ASSERT_TRUE(game_.Host->CheckSiege());
    const std::set<int32_t> kinds = SiegeMessages();
    EXPECT_LE(kinds.size(), 1u);
    const bool surrendered = ardenia_->GetGroupByUID(garrisonUID, true) == nullptr;
    EXPECT_EQ(surrendered, kinds.count(40) == 1);
    EXPECT_EQ(game_.RegionCmns->Get(region_)->Surrendered, surrendered);
    EXPECT_EQ(fort->Damage - before, kinds.count(42) ? 1 : kinds.count(48) ? -1 : 0);
    seen.insert(kinds.begin(), kinds.end());
    if (surrendered) break;
  }
  EXPECT_FALSE(seen.empty()) << "some siege outcome over forty turns";
}

TEST_F(SiegeStepTest, ATutorialSiegeOnlyBreaches) {
  ASSERT_TRUE(loaded_);
  ASSERT_GE(region_, 0);
  game_.IsTutorial = true;
  TStructure* fort = Besiege(0);
  for (int32_t turn = 1; turn <= 3; ++turn) {
    SetRandSeed(static_cast<uint32_t>(turn));
    ASSERT_TRUE(game_.Host->CheckSiege());
    EXPECT_EQ(fort->Damage, turn);
  }
  EXPECT_NE(ardenia_->GetGroupByUID(garrison_->UID, true), nullptr);
}

}  // namespace
}  // namespace tolk
