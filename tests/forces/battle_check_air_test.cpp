// Planes in support of a region's battle: what they destroy before the first round is gone from every list the battle reads afterwards.
#include <cstdint>
#include <string>
#include <vector>

#include "air_fixture.h"
#include "definitions/terrains.h"
#include "forces/force_index.h"
#include "map/battle_links.h"
#include "map/region_common.h"

namespace tolk::testing {
namespace {

class BattleCheckAirTest : public AirFixture {
 protected:
  BattleCheckAirTest() {
    rulROE = 0;
    DelayedCommit = 0;
    if (!Ready()) return;
    // Every defending element falls to a single hit.
    for (int32_t u = 0; u < defenders_->Count(); ++u)
      for (int32_t s = 0; s < defenders_->GetUnit(u)->Count(); ++s) {
        TSubUnit* element = Element(*defenders_, u, s);
        element->SetHits(1);
        element->GetModel()->Protection = 0;
      }
  }
  ~BattleCheckAirTest() override { battle_links::SetBattleLinkOverrides(nullptr); }

  // The sub-units of the stacks of the region that fight.
  int32_t FightingSubUnits() const {
    std::vector<TGroup*> stacks;
    CollectTargetingGroups(*game_.RegionCmns->Get(region_), stacks);
    int32_t n = 0;
    for (const TGroup* stack : stacks)
      for (int32_t u = 0; u < stack->Count(); ++u) n += stack->GetUnit(u)->Count();
    return n;
  }
};

// The bombers destroy defending elements before the first round; the battle
// then counts, and gives experience to, only the elements still standing.
TEST_F(BattleCheckAirTest, ElementsDestroyedByThePlanesAreNoLongerInTheBattle) {
  ASSERT_TRUE(Ready());
  for (int32_t i = 0; i < 2; ++i)
    Plane(*ardenia_, region_, PlaneDef({.Combat = 5, .Bombing = 5000, .Attributes = "*AirLandBomber*"}));
  int32_t defending = 0;
  for (int32_t u = 0; u < defenders_->Count(); ++u) defending += defenders_->GetUnit(u)->Count();
  const int32_t defendersUID = defenders_->UID;

  // Read just after the battle counted its elements, before its first range.
  int32_t counted = -1, standing = -1;
  battle_links::TBattleLinkOverrides overrides;
  overrides.StackSurpriseChance = [&](const TGroup& group) {
    if (counted < 0) {
      counted = engine_->BattleSubUnitCount;
      standing = FightingSubUnits();
    }
    return group.GetSurpriseChance();
  };
  battle_links::SetBattleLinkOverrides(&overrides);
  for (const int32_t uid : {attackers_->UID, defenders_->UID}) TForceIndex::FindGroup(uid)->SurpriseValue = 0;
  cbtNbRoundsPerDay = 1;

  std::vector<TFaction*> factions;
  engine_->CheckBattles(region_, 0, factions);
  ASSERT_GE(counted, 0);
  EXPECT_EQ(counted, standing);
  TGroup* left = TForceIndex::FindGroup(defendersUID);
  const int32_t survivors = [&] {
    int32_t n = 0;
    for (int32_t u = 0; left && u < left->Count(); ++u) n += left->GetUnit(u)->Count();
    return n;
  }();
  EXPECT_LT(survivors, defending);
  EXPECT_GE(HostLines("Perform a hit!").size(), 1u);
}

}  // namespace
}  // namespace tolk::testing
