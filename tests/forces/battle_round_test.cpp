// Who fights in a battle round of two demo stacks at war: the stacks in the fight, their battleground, the frontage that limits the round list, the reserve, each entry's initiative and who may attack at a range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "battles/battle_engine.h"
#include "core/random.h"
#include "definitions/abilities.h"
#include "definitions/terrains.h"
#include "diplomacy/battle_summary.h"
#include "factions/faction.h"
#include "forces/battle_fixture.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/structure.h"
#include "map/region_table.h"
#include "settings/settings.h"
#include "support/dice_seeds.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::SeedForDraws;

class BattleRoundTest : public testing::BattleFixture {
 protected:
  BattleRoundTest() {
    if (!Ready()) return;
    terrain_ = RegionDefs->GetTerrainDef(region_);
    attackers_->TargetFactionUID = volskaya_->UID;
    attackers_->TargetGroupUID = defenders_->UID;
    defenders_->TargetFactionUID = ardenia_->UID;
    defenders_->TargetGroupUID = attackers_->UID;
    factions_ = {ardenia_, volskaya_};
    // No command penalty unless a test asks for one: the elements' own values decide.
    ldrMaxStackCmdPenalty = 0;
  }

  // Every weather of the battle terrain gets these quotas and attack costs.
  void SetFrontage(int32_t lineQuota, int32_t supportQuota, int32_t lineOffCost, int32_t supportOffCost) {
    terrain_->Combat_Units_Quota.fill(lineQuota);
    terrain_->Support_Units_Quota.fill(supportQuota);
    terrain_->Combat_Units_OffCost.fill(lineOffCost);
    terrain_->Support_Units_OffCost.fill(supportOffCost);
    terrain_->OpenTerrain = false;
  }

  // Collects both stacks and builds the round list at range 0 in clear weather.
  void BuildRound(int32_t round) {
    TRegionCmn& region = *game_.RegionCmns->Get(region_);
    CollectTargetingGroups(region, stacks_);
    const TTerrainDef* terrain = SetGroupsBattleTerrain(region, stacks_);
    CollectBattleSubUnits(stacks_, all_, true, round == 0);
    GetRoundSubList(*engine_, factions_, all_, list_, infos_, terrain, region_, round, 0, 0, true);
  }

  int32_t CountOnList(const TGroup* stack) const {
    int32_t n = 0;
    for (const TSubUnit* s : list_)
      if (s && s->GetGroup() == stack) ++n;
    return n;
  }

  static std::vector<TSubUnit*> Elements(TGroup& stack) {
    stack.BuildSubUnitList();
    return stack.SubUnits;
  }

  static void SetSupport(TGroup& stack, bool support) {
    for (TSubUnit* s : Elements(stack)) s->GetModel()->IsSupport = support;
  }

  TTerrainDef* terrain_ = nullptr;
  std::vector<TFaction*> factions_;
  std::vector<TGroup*> stacks_;
  std::vector<TSubUnit*> all_, list_;
  std::vector<TSUBattleInfos> infos_;
};

TEST_F(BattleRoundTest, OnlyStacksWithATargetFactionAreInTheFight) {
  ASSERT_TRUE(Ready());
  TGroup* idle = ardenia_->CreateUnitInRegion(region_, ArdLightBattalion, false, false);
  ASSERT_NE(idle, nullptr);
  game_.RegionCmns->Update(region_, 4 | 16);
  idle->TargetFactionUID = -1;
  std::vector<TGroup*> stacks{idle};
  CollectTargetingGroups(*game_.RegionCmns->Get(region_), stacks);
  ASSERT_EQ(stacks.size(), 2u);
  for (const TGroup* g : stacks) EXPECT_NE(g, idle);
}

// The duel terrain: the fort beats the city, the city the beach, and otherwise the defender's ground counts.
TEST_F(BattleRoundTest, TheDuelIsFoughtOnTheStrongestBattlegroundOfEitherSide) {
  ASSERT_TRUE(Ready());
  ASSERT_NE(TerrainDefs->FortTerrain, nullptr);
  ASSERT_NE(TerrainDefs->CityTerrain, nullptr);
  ASSERT_NE(TerrainDefs->BeachTerrain, nullptr);
  const int32_t fort = TerrainDefs->FortTerrain->UID, city = TerrainDefs->CityTerrain->UID,
                beach = TerrainDefs->BeachTerrain->UID, open = terrain_->UID;
  struct Case {
    int32_t attacker, defender, duel;
  } cases[] = {
      {fort, city, fort}, {city, fort, fort}, {beach, city, city}, {city, beach, city},
      {beach, open, beach}, {open, beach, beach}, {open, open, open},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.attacker) + "/" + std::to_string(c.defender));
    attackers_->BattleTerrain = c.attacker;
    defenders_->BattleTerrain = c.defender;
    const TTerrainDef* duel = GetDuelTerrain(attackers_, defenders_);
    ASSERT_NE(duel, nullptr);
    EXPECT_EQ(duel->UID, c.duel);
  }
}

TEST_F(BattleRoundTest, StacksInTheOpenFightOnTheRegionTerrainWithoutACrossing) {
  ASSERT_TRUE(Ready());
  attackers_->BattleTerrain = -7;
  defenders_->BattleCrossingKind = 3;
  std::vector<TGroup*> stacks{attackers_, defenders_};
  const TTerrainDef* terrain = SetGroupsBattleTerrain(*game_.RegionCmns->Get(region_), stacks);
  EXPECT_EQ(terrain, terrain_);
  for (const TGroup* g : stacks) {
    EXPECT_EQ(g->BattleTerrain, terrain_->UID);
    EXPECT_EQ(g->BattleCrossingKind, -1);
  }
}

// A stack sheltered in its faction's city (inside, not passive-attacking)
// fights on the city battleground; outside it, or attacking, the region's own.
TEST_F(BattleRoundTest, AStackInsideItsCityFightsOnTheCityBattleground) {
  ASSERT_TRUE(Ready());
  ASSERT_NE(TerrainDefs->CityTerrain, nullptr);
  int32_t cityRegion = -1;
  for (int32_t i = 0; i < volskaya_->Regions->Count() && cityRegion < 0; ++i) {
    const TRegion* record = volskaya_->Regions->Get(i);
    if (record->GetCity() && !record->GetFort() && !record->GetCity()->IsUnderConstruction()) cityRegion = record->UID;
  }
  ASSERT_GE(cityRegion, 0) << "the demo gives Volskaya a city";
  TGroup* garrison = volskaya_->CreateUnitInRegion(cityRegion, VolLineBrigade, false, false);
  ASSERT_NE(garrison, nullptr);
  const int32_t own = RegionDefs->GetTerrainDef(cityRegion)->UID;
  ASSERT_NE(own, TerrainDefs->CityTerrain->UID);
  struct Case {
    int32_t inStructure, posture, ground;
  } cases[] = {{1, 1, TerrainDefs->CityTerrain->UID}, {1, 2, TerrainDefs->CityTerrain->UID}, {0, 1, own}, {1, 0, own}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.inStructure) + "/" + std::to_string(c.posture));
    garrison->InStructure = c.inStructure;
    garrison->Posture = c.posture;
    SetGroupsBattleTerrain(*game_.RegionCmns->Get(cityRegion), {garrison});
    EXPECT_EQ(garrison->BattleTerrain, c.ground);
  }
}

TEST_F(BattleRoundTest, TheFirstRoundClearsTheBattleMarksAndLaterRoundsOnlyTheShots) {
  ASSERT_TRUE(Ready());
  for (const bool firstRound : {true, false}) {
    SCOPED_TRACE(firstRound);
    attackers_->RetreatOrdered = true;
    TSubUnit* s = Element(*attackers_, 0, 0);
    s->Routed = s->AmmoDrawn = s->HasAssaulted = true;
    s->ShotsAtRange = 2;
    std::vector<TSubUnit*> all{s};
    CollectBattleSubUnits({attackers_, defenders_}, all, true, firstRound);
    EXPECT_EQ(all.size(), Elements(*attackers_).size() + Elements(*defenders_).size());
    EXPECT_EQ(s->ShotsAtRange, 0);
    EXPECT_FALSE(s->HasAssaulted);
    EXPECT_EQ(s->Routed, !firstRound);
    EXPECT_EQ(s->AmmoDrawn, !firstRound);
    EXPECT_EQ(attackers_->RetreatOrdered, !firstRound);
  }
}

// Each element takes one place of frontage; an attacking stack pays its
// place times the attack cost percentage, rounded down, so 99 % of one place
// is free and 100 % is a whole one. The quota is the edge: it is full when it
// equals the places taken.
TEST_F(BattleRoundTest, TheLineQuotaAndTheAttackCostLimitHowManyElementsFight) {
  ASSERT_TRUE(Ready());
  SetSupport(*attackers_, false);
  SetSupport(*defenders_, false);
  const int32_t attackerElements = static_cast<int32_t>(Elements(*attackers_).size());
  const int32_t defenderElements = static_cast<int32_t>(Elements(*defenders_).size());
  ASSERT_GE(attackerElements, 3);
  struct Case {
    int32_t quota, offCost, attackersOnList, defendersOnList;
  } cases[] = {
      {2, 100, 2, 2},
      {3, 100, 3, 3},
      {0, 100, 0, 0},
      {0, 99, attackerElements, 0},   // the attack costs nothing below a whole place
      {2, 200, 1, 2},                 // two places per attacking element
      {1, 200, 0, 1},
      {100, 100, attackerElements, defenderElements},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.quota) + "/" + std::to_string(c.offCost));
    SetFrontage(c.quota, 0, c.offCost, 100);
    SetRandSeed(11);
    BuildRound(1);
    EXPECT_EQ(CountOnList(attackers_), c.attackersOnList);
    EXPECT_EQ(CountOnList(defenders_), c.defendersOnList);
    EXPECT_EQ(ardenia_->LineCommitted, c.attackersOnList);
    EXPECT_EQ(volskaya_->LineCommitted, c.defendersOnList);
    EXPECT_EQ(ardenia_->SupportCommitted, 0);
    EXPECT_EQ(infos_.size(), list_.size());
    for (const TSubUnit* s : Elements(*attackers_)) {
      bool listed = false;
      for (const TSubUnit* l : list_) listed = listed || l == s;
      EXPECT_EQ(s->OnRoundList, listed);
    }
  }
}

// Without the full flag the round list is the elements marked in the last full build.
TEST_F(BattleRoundTest, WithoutTheFullFlagTheMarkedElementsAreCopied) {
  ASSERT_TRUE(Ready());
  SetSupport(*attackers_, false);
  SetSupport(*defenders_, false);
  SetFrontage(2, 0, 100, 100);
  BuildRound(0);
  const std::vector<TSubUnit*> built = list_;
  std::vector<TSubUnit*> copy;
  std::vector<TSUBattleInfos> infos;
  GetRoundSubList(*engine_, factions_, all_, copy, infos, terrain_, region_, 0, 0, 0, false);
  EXPECT_EQ(copy.size(), built.size());
  for (const TSubUnit* s : copy) EXPECT_TRUE(s->OnRoundList);
}

// A routed element waits in the reserve; when the line runs dry the reserve
// comes up one element at a time, so it is still committed when the quota allows.
TEST_F(BattleRoundTest, ReserveElementsComeUpWhenTheLineRunsDry) {
  ASSERT_TRUE(Ready());
  SetSupport(*attackers_, false);
  SetSupport(*defenders_, false);
  SetFrontage(100, 0, 100, 100);
  CollectBattleSubUnits({attackers_, defenders_}, all_, true, true);
  for (TSubUnit* s : Elements(*attackers_)) s->Routed = true;
  for (const int32_t seed : {3, 5, 8}) {
    SetRandSeed(static_cast<uint32_t>(seed));
    CollectTargetingGroups(*game_.RegionCmns->Get(region_), stacks_);
    SetGroupsBattleTerrain(*game_.RegionCmns->Get(region_), stacks_);
    CollectBattleSubUnits(stacks_, all_, true, false);  // a later round keeps the routed marks
    GetRoundSubList(*engine_, factions_, all_, list_, infos_, terrain_, region_, 1, 0, 0, true);
    EXPECT_EQ(CountOnList(attackers_), static_cast<int32_t>(Elements(*attackers_).size()));
    EXPECT_EQ(CountOnList(defenders_), static_cast<int32_t>(Elements(*defenders_).size()));
    // The routed elements came up only after every line element was drawn.
    for (size_t i = 0; i < list_.size(); ++i) {
      if (list_[i]->GetGroup() == attackers_) {
        EXPECT_GE(i, Elements(*defenders_).size() - 1);
      }
    }
  }
}

// A support element of sub-type 5, or a support leader, is committed only
// while its faction's support frontage is still empty.
TEST_F(BattleRoundTest, ALeadingSupportElementNeedsAnEmptySupportFrontage) {
  ASSERT_TRUE(Ready());
  SetSupport(*defenders_, false);
  SetFrontage(0, 100, 100, 100);
  attackers_->Posture = 1;
  for (const int32_t subType : {5, 4}) {
    SCOPED_TRACE(subType);
    std::vector<TSubUnit*> elements = Elements(*attackers_);
    for (TSubUnit* s : elements) {
      s->GetModel()->IsSupport = true;
      s->GetModel()->ModelClass = subType;
    }
    SetRandSeed(21);
    BuildRound(1);
    const int32_t expected = subType == 5 ? 1 : static_cast<int32_t>(elements.size());
    EXPECT_EQ(ardenia_->SupportCommitted, expected);
    EXPECT_EQ(CountOnList(attackers_), expected);
    EXPECT_EQ(ardenia_->SupportFrontageUsed, expected);
  }
}

// Initiative stays within 3..15 whatever the element's own value.
TEST_F(BattleRoundTest, RoundInitiativeStaysWithinThreeAndFifteen) {
  ASSERT_TRUE(Ready());
  SetSupport(*attackers_, false);
  SetSupport(*defenders_, false);
  SetFrontage(100, 0, 100, 100);
  TSubUnit* s = Element(*attackers_, 0, 0);
  struct Case {
    int32_t initiative, round;
  } cases[] = {{-4, 1}, {2, 1}, {3, 1}, {4, 1}, {14, 1}, {15, 1}, {16, 1}, {40, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.initiative);
    TModel& model = *s->GetModel();
    model.Initiative += c.initiative - s->Initiative(0);
    ASSERT_EQ(s->Initiative(0), c.initiative);
    BuildRound(c.round);
    bool found = false;
    for (size_t i = 0; i < list_.size(); ++i) {
      if (list_[i] != s) continue;
      found = true;
      EXPECT_EQ(infos_[i].RoundInitiative, std::min(15, std::max(3, c.initiative)));
      EXPECT_EQ(infos_[i].RoundROF, s->ROF(0));
    }
    EXPECT_TRUE(found);
    for (const TSUBattleInfos& info : infos_) {
      EXPECT_GE(info.RoundInitiative, 3);
      EXPECT_LE(info.RoundInitiative, 15);
    }
  }
}

// In round 0 a stack whose surprise beats its target's counter-surprise acts
// at 150 % initiative: 7 becomes 10.5, which the rounding die makes 10 or 11.
// A surprise equal to the counter-surprise, or a later round, changes nothing;
// a failed ambush acts at 75 %: 5.25, so 5 or 6.
TEST_F(BattleRoundTest, SurpriseRaisesInitiativeInTheFirstRoundOnly) {
  ASSERT_TRUE(Ready());
  SetSupport(*attackers_, false);
  SetSupport(*defenders_, false);
  SetFrontage(100, 0, 100, 100);
  TSubUnit* s = Element(*attackers_, 0, 0);
  s->GetModel()->Initiative += 7 - s->Initiative(0);
  ASSERT_EQ(s->Initiative(0), 7);
  struct Case {
    int32_t surprise, counter, round;
    bool ambush;
    std::set<int32_t> values;
  } cases[] = {
      {1, 0, 0, false, {10, 11}}, {3, 2, 0, false, {10, 11}}, {2, 2, 0, false, {7}},
      {1, 0, 1, false, {7}},      {-1, 0, 0, true, {5, 6}},   {-1, 0, 0, false, {7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.surprise) + "/" + std::to_string(c.counter) + "/" + std::to_string(c.round) +
                 "/" + std::to_string(c.ambush));
    attackers_->SurpriseValue = c.surprise;
    defenders_->CounterSurprise = c.counter;
    attackers_->Orders.Clear();
    if (c.ambush) attackers_->Orders.Add(8);
    ASSERT_EQ(attackers_->HasOrder(8), c.ambush);
    std::set<int32_t> seen;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
      SetRandSeed(seed);
      BuildRound(c.round);
      for (size_t i = 0; i < list_.size(); ++i)
        if (list_[i] == s) seen.insert(infos_[i].RoundInitiative);
    }
    EXPECT_EQ(seen, c.values);
  }
}

// A command penalty P costs one attack on a roll of P or less, and the
// initiative falls to (100 - P) % on another such roll.
TEST_F(BattleRoundTest, TheCommandPenaltyMayCostAnAttackAndInitiative) {
  ASSERT_TRUE(Ready());
  SetSupport(*attackers_, false);
  SetSupport(*defenders_, false);
  SetFrontage(100, 0, 100, 100);
  ldrMaxStackCmdPenalty = 40;
  const int32_t penalty = std::min(attackers_->GetCmdPenalty(), 40);
  ASSERT_GT(penalty, 0);
  TSubUnit* s = Element(*attackers_, 0, 0);
  s->GetModel()->Initiative += 10 - s->Initiative(0);
  s->GetModel()->ROF += 2 - s->ROF(0);
  ASSERT_EQ(s->ROF(0), 2);
  const double reduced = 10.0 * (100 - penalty) / 100.0;
  std::set<int32_t> expectedInitiative{10, static_cast<int32_t>(std::floor(reduced)),
                                       static_cast<int32_t>(std::ceil(reduced))};
  std::set<int32_t> initiatives, rofs;
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    SetRandSeed(seed);
    BuildRound(1);
    for (size_t i = 0; i < list_.size(); ++i) {
      if (list_[i] != s) continue;
      initiatives.insert(infos_[i].RoundInitiative);
      rofs.insert(infos_[i].RoundROF);
    }
  }
  EXPECT_EQ(rofs, (std::set<int32_t>{1, 2}));
  EXPECT_EQ(initiatives, expectedInitiative);
}

TEST_F(BattleRoundTest, ASkipAssaultElementStaysOutOfAFortAssault) {
  ASSERT_TRUE(Ready());
  SetSupport(*attackers_, false);
  SetSupport(*defenders_, false);
  SetFrontage(100, 0, 100, 100);
  TSubUnit* rider = Element(*attackers_, 0, 0);
  rider->GetModel()->Attributes = "*SkipAssault*";
  TTerrainDef fortGround = *terrain_;
  fortGround.IsFort = true;
  struct Case {
    bool rule, fort, skipped;
  } cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rule) + "/" + std::to_string(c.fort));
    cbtSkipCavOnAssaultFortB = c.rule;
    rider->OnRoundList = true;
    TRegionCmn& region = *game_.RegionCmns->Get(region_);
    CollectTargetingGroups(region, stacks_);
    SetGroupsBattleTerrain(region, stacks_);
    CollectBattleSubUnits(stacks_, all_, true, true);
    GetRoundSubList(*engine_, factions_, all_, list_, infos_, c.fort ? &fortGround : terrain_, region_, 1, 0, 0,
                    true);
    bool listed = false;
    for (const TSubUnit* s : list_) listed = listed || s == rider;
    EXPECT_EQ(listed, !c.skipped);
    EXPECT_EQ(rider->OnRoundList, !c.skipped);
  }
}

TEST_F(BattleRoundTest, AStackWithoutAFrontageAbilityHasAFullFrontage) {
  ASSERT_TRUE(Ready());
  SetFrontage(2, 0, 100, 100);
  attackers_->FrontagePct = 0;
  defenders_->FrontagePct = 37;
  BuildRound(0);
  EXPECT_EQ(attackers_->FrontagePct, 100);
  EXPECT_EQ(defenders_->FrontagePct, 100);
}

// A frontage ability of the commander gives the stack its frontage: its
// attack parameter (15) when attacking, its defence parameter (16) otherwise,
// plus 5 per level above 1. A parameter of exactly 0 or 100 does not count,
// and without a counting ability the frontage is 100.
TEST_F(BattleRoundTest, TheCommandersFrontageAbilitySetsTheStackFrontage) {
  ASSERT_TRUE(Ready());
  ASSERT_NE(AddUnit(*attackers_, ArdMorvelle), nullptr);
  TSubUnit* leader = attackers_->GetLeader();
  ASSERT_NE(leader, nullptr);
  TAbiDef frontage;
  frontage.Kind = 3;
  frontage.Appliance = AbiApplyLeader;
  leader->Abilities.push_back(std::make_unique<TAbiSubU>());
  TAbiSubU& ability = *leader->Abilities.back();
  ability.Def = &frontage;
  ability.ProgRate = 0;
  SetFrontage(100, 100, 100, 100);
  struct Case {
    int32_t posture, attack, defence, level, pct;
  } cases[] = {
      {0, 80, 60, 1, 80}, {0, 80, 60, 3, 90}, {1, 80, 60, 1, 60},   {1, 80, 60, 2, 65},
      {0, 100, 60, 3, 100}, {0, 0, 60, 3, 100}, {0, 101, 60, 1, 101}, {1, 80, 100, 4, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.posture) + "/" + std::to_string(c.attack) + "/" + std::to_string(c.defence) +
                 "/" + std::to_string(c.level));
    attackers_->Posture = c.posture;
    frontage.Params[15] = c.attack;
    frontage.Params[16] = c.defence;
    ability.Level = c.level;
    BuildRound(1);
    EXPECT_EQ(attackers_->FrontagePct, c.pct);
  }
  leader->Abilities.pop_back();
}

// Every faction's battle log records each committed element's unit as engaged in the round.
TEST_F(BattleRoundTest, CommittedElementsAreRecordedInEveryFactionsBattleLog) {
  ASSERT_TRUE(Ready());
  SetSupport(*attackers_, false);
  SetSupport(*defenders_, false);
  SetFrontage(2, 0, 100, 100);
  BuildRound(2);
  TUnit* unit = attackers_->GetUnit(0);
  ASSERT_EQ(CountOnList(attackers_), 2);
  const TBattleLogUnitInfo* own = ardenia_->BattleSummary->BattleLog->FindUnitInfo(unit, 2, true);
  const TBattleLogUnitInfo* seen = volskaya_->BattleSummary->BattleLog->FindUnitInfo(unit, 2, false);
  ASSERT_NE(own, nullptr);
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(own->Committed, 2);
  EXPECT_EQ(seen->Committed, 2);
  EXPECT_EQ(ardenia_->BattleSummary->BattleLog->FindUnitInfo(unit, 2, false), nullptr);
}

// Who may attack at a range: the reach edge (range + terrain modifier, capped
// by the terrain maximum), shots left, support and leaders, and routs under the cohesion rule.
TEST_F(BattleRoundTest, EligibilityFollowsReachShotsAndRole) {
  ASSERT_TRUE(Ready());
  SetSupport(*attackers_, false);
  TSubUnit* s = Element(*attackers_, 0, 0);
  std::vector<TSubUnit*> list{s, nullptr};
  std::vector<TSUBattleInfos> infos(2);
  infos[0].RoundROF = 2;
  TTerrainDef ground = *terrain_;
  ground.RangeMod.fill(1);
  ground.MaxRange.fill(3);
  s->GetModel()->Range += 1 - s->Range(-4);
  ASSERT_EQ(s->Range(-4), 1);
  auto eligible = [&](int32_t range) {
    return IsEligibleToAttack(*engine_, list, infos, 0, &ground, region_, 0, range);
  };
  EXPECT_TRUE(eligible(2));   // 1 + 1
  EXPECT_FALSE(eligible(3));
  ground.MaxRange.fill(1);
  EXPECT_TRUE(eligible(1));   // capped by the terrain
  EXPECT_FALSE(eligible(2));
  ground.MaxRange.fill(3);
  s->ShotsAtRange = 1;
  EXPECT_TRUE(eligible(1));
  s->ShotsAtRange = 2;
  EXPECT_FALSE(eligible(1));  // no attack left at this range
  EXPECT_TRUE(eligible(0));   // the assault is not counted in shots
  s->HasAssaulted = true;
  EXPECT_FALSE(eligible(0));
  s->HasAssaulted = false;
  s->ShotsAtRange = 0;
  s->Routed = true;
  rulCohesion = true;
  EXPECT_FALSE(eligible(1));
  rulCohesion = false;
  EXPECT_TRUE(eligible(1));
  s->Routed = false;
  s->GetModel()->IsSupport = true;
  EXPECT_TRUE(eligible(1));
  EXPECT_FALSE(eligible(0));  // support does not assault
  EXPECT_FALSE(IsEligibleToAttack(*engine_, list, infos, 1, &ground, region_, 0, 0));  // a blanked entry
}

}  // namespace
}  // namespace tolk
