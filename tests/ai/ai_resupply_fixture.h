// The demo world at war for the resupply, concentration and gathering phases: Volskaya's theatre of the east as
// its own copy, the demo's own stacks held by a garrison so that only the stacks a case raises take part, a fresh
// engine and empty logs per case, fixed dice, and the supply mode and tuning put back after each case.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/ai_agendas.h"
#include "ai/ai_attack_fixture.h"
#include "ai/ai_faction_guide.h"
#include "core/log.h"
#include "core/random.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "map/region.h"
#include "settings/settings.h"

namespace tolk::testing {

// Places and unit definitions of the demo world the cases use.
constexpr int32_t ResupplyValmeuse = 1;     // an Ardenian farmland far to the west
constexpr int32_t ResupplyGorelitsa = 10;   // Volskayan wooded hills by the Vessa
constexpr int32_t ResupplyOstrakov = 12;    // Volskayan hills, no supply structure
constexpr int32_t ResupplyChernovod = 13;   // a Volskayan marsh, two regions past Ostrakov
constexpr int32_t ResupplyBelozhar = 19;    // a Volskayan depot
constexpr int32_t ResupplyEastTheatre = 12;  // Eastern Tolkia and the Volsk Marches
constexpr int32_t ResupplyLineBrigade = 16;
constexpr int32_t ResupplyJaegers = 17;
constexpr int32_t ResupplyArmyStaff = 15;     // general supply for ten days, no ammunition
constexpr int32_t ResupplyAdmiral = 14;     // a naval leader alone in his unit

class AIResupplyTest : public AIAttackTest {
 protected:
  void SetUp() override {
    AIAttackTest::SetUp();
    savedSupply_ = rulSupply;
    savedExtend_ = AIExtendTime;
    savedParams_ = Vol->AIGuide.Params;
    for (auto& buffer : LogBuffers) buffer.clear();
    Engine->AtPeace = false;
    Engine->FullPeace = false;
    for (TGroup* stack : Vol->Groups()) Pin(*stack);
    Theatre = &AddTheatre(*Vol, ResupplyEastTheatre);
    SetRandSeed(11);
  }
  void TearDown() override {
    rulSupply = savedSupply_;
    AIExtendTime = savedExtend_;
    Vol->AIGuide.Params = savedParams_;
  }

  // A garrison no phase moves: the stack neither takes part nor is picked as a target.
  static void Pin(TGroup& stack) {
    TAIADesc desc;
    ResetAIADesc(desc);
    desc.OwnerGroupUID = stack.UID;
    desc.Kind = agGarrison;
    desc.BaseValue = 100;
    desc.TargetRegionUID = stack.StartSubSpace;
    desc.Fitness = 100;
    desc.Lock = 1000;
    TAIEngine::AgendasOf(stack).AddFromDesc(desc);
  }

  // A new Volskayan land stack in the region holding one unit of each definition, raised one by one and merged.
  TGroup& NewStack(int32_t regionUID, const std::vector<int32_t>& defs) { return NewStackOf(*Vol, regionUID, defs); }

  // Takes general supply out of the stack until it holds the percentage of its storage or less.
  static void DrainTo(TGroup& stack, int32_t percent) {
    const int32_t total = stack.GetTotalSupplies(0);
    const int32_t keep = stack.GetTotalStorage(0) * percent / 100;
    if (total > keep) stack.TakeSupply(0, total - keep, false);
  }

  // Every element of the stack at the cohesion percent.
  static void SetCohesion(TGroup& stack, int32_t percent) {
    for (int32_t u = 0; u < stack.Count(); ++u)
      for (int32_t s = 0; s < stack.GetUnit(u)->Count(); ++s) stack.GetUnit(u)->GetSubUnit(s)->SetCohesionPct(percent);
  }

  // Every stack and unit is found through the faction, the game's index and its region's list.
  void ExpectListsRight(const TGroup& stack) { ExpectStackListed(*Vol, stack); }

  int32_t& Param(TAIFactionGuide::Param p) { return Vol->AIGuide.Params[p]; }

  TArea* Theatre = nullptr;

 private:
  int32_t savedSupply_ = 2;
  bool savedExtend_ = false;
  std::array<int32_t, TAIFactionGuide::ParamCount> savedParams_{};
};

}  // namespace tolk::testing
