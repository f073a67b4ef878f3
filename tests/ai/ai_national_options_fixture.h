// The demo world with the national-options switch on and Volskaya's resources set to the levels a case names:
// the base of the tests of the resource levels and of the drafting, financial and economic phases.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "ai/ai_world_fixture.h"
#include "core/assets.h"
#include "core/log.h"
#include "core/random.h"
#include "factions/faction.h"
#include "game/game_sim.h"
#include "map/region_common.h"
#include "support/dice_seeds.h"

namespace tolk::testing {

// The drafting and financial options, ordered one at a time.
constexpr std::array<int32_t, 13> NationalOptionUIDs = {5000, 5001, 5002, 5003, 5004, 5005, 5008,
                                                        5009, 5010, 5011, 5012, 5013, 5014};

// The resource levels a case gives Volskaya: conscripts, money, morale, victory points, war supply.
struct NationalLevels {
  int32_t C = 3, M = 3, R = 3, V = 3, S = 3;
};

class NationalOptionsTest : public AIWorldTest {
 protected:
  // The demo's Volskaya holds cities of 7 levels in all: the amounts it is expected to hold at war are 7
  // conscripts, 8 money, 2 war supply and 21 VP (on the turns before the 17th after the start).
  static constexpr int32_t VolCityLevels = 7;
  // Its morale band, set here: a morale of 60 is level 6, each 12 points one level more or less.
  static constexpr int32_t VolMoraleWin = 60;

  void SetUp() override {
    AIWorldTest::SetUp();
    ASSERT_EQ(Game.RegionCmns->GetCityLevelsOfFaction(Vol->UID, true), VolCityLevels);
    Engine->NationalOptions = true;
    Engine->AtPeace = false;
    Vol->MoraleWinLevel = VolMoraleWin;
    Vol->MoraleLoseLevel = 0;
    // Past the opening turn, so that volunteers may be called and an order ends the financial phase.
    Game.CurrentTurn = Game.StartTurn + 1;
    ForgetLines();
  }

  static void ForgetLines() {
    for (auto& buffer : LogBuffers) buffer.clear();
  }

  // Volskaya's pool holds exactly these options; their first parameter makes a draft raise nobody, so that an
  // ordered option leaves the levels as they were unless a case wants otherwise.
  void GivePool(std::initializer_list<int32_t> options, int32_t param1 = -1000) {
    Vol->ActorPools.Clear();
    for (int32_t uid : options) {
      TActorPoolRec pool;
      ClearActorPoolRec(pool);
      pool.MaxUse = 3;
      pool.Param1 = param1;
      pool.Param2 = 10;
      pool.Title = "Option " + std::to_string(uid);
      Vol->SetActorPool(uid, pool);
    }
  }

  // Stocks that give Volskaya the levels, without a strongest enemy to move them; checked through the
  // calculators themselves so that a case fails here when its levels cannot be reached.
  void SetLevels(const NationalLevels& levels) {
    static constexpr int32_t Conscripts[] = {0, 1, 3, 7, 14, 21, 30};
    static constexpr int32_t Money[] = {0, 2, 4, 8, 16, 24, 40};
    static constexpr int32_t VP[] = {0, 5, 10, 21, 42, 63, 100};
    static constexpr int32_t WarSupply[] = {0, 0, 1, 2, 4, 6, 8};  // level 1 cannot be reached against 2
    Vol->StrongestEnemyUID = -1;
    Vol->SetConscripts(Conscripts[levels.C]);
    Vol->SetMoney(Money[levels.M]);
    Vol->SetVP(VP[levels.V]);
    Vol->SetWSU(WarSupply[levels.S]);
    Vol->SetMorale(VolMoraleWin + 12 * (levels.R - 6));
    ASSERT_EQ(Engine->GetConscriptsLevel(*Vol), levels.C);
    ASSERT_EQ(Engine->GetMoneyLevel(*Vol), levels.M);
    ASSERT_EQ(Engine->GetMoraleLevel(*Vol), levels.R);
    ASSERT_EQ(Engine->GetVictoryPointsLevel(*Vol), levels.V);
    ASSERT_EQ(Engine->GetSupplyLevel(*Vol), levels.S);
  }

  // The national options Volskaya has ordered (ordered count above 0).
  std::set<int32_t> Ordered() const {
    std::set<int32_t> ordered;
    for (int32_t uid : NationalOptionUIDs) {
      TComplexActor actor;
      Vol->GetComplexActor(uid, "NULL", actor, "NULL");
      if (actor.Ordered > 0) ordered.insert(uid);
    }
    return ordered;
  }

  // An option Volskaya played earlier and still has in force.
  void PutInForce(int32_t uid) {
    TComplexActor actor;
    ClearComplexActor(actor);
    actor.Ordered = 1;
    actor.InUse = 1;
    Vol->ChangeComplexActorBuilt(uid, actor);
  }

  static void Seed(const std::vector<DiceDraw>& draws) { SetRandSeed(SeedForDraws(draws)); }
};

}  // namespace tolk::testing
