// The demo world at war for the command-chain phases: Ardenia's Army of the Marches and its corps at Valmeuse, a
// fresh engine and empty logs per case, and checks that every stack merged or attached is where the faction's
// lists, the region's list and the UID index say it is.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ai/ai_agendas.h"
#include "ai/ai_attack_fixture.h"
#include "core/dates.h"
#include "core/log.h"
#include "core/random.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "map/region.h"
#include "settings/settings.h"

namespace tolk::testing {

constexpr int32_t HQTestValmeuse = 1;
constexpr int32_t HQTestWestern = 11;  // the theatre over Ardenia's side of the map, Valmeuse included

class AIHeadquartersTest : public AIAttackTest {
 protected:
  void SetUp() override {
    AIAttackTest::SetUp();
    savedChain_ = rulCommandChain;
    savedExtend_ = AIExtendTime;
    savedDays_ = DaysPerTurn;
    for (auto& buffer : LogBuffers) buffer.clear();
    for (TGroup* stack : Ard->Groups())
      if (stack->Agendas) stack->Agendas->Clear();
    Ard->AIAreas.clear();
    SetRandSeed(11);
  }
  void TearDown() override {
    rulCommandChain = savedChain_;
    AIExtendTime = savedExtend_;
    DaysPerTurn = savedDays_;
  }

  TGroup& Named(const std::string& name) {
    for (TGroup* stack : Ard->Groups())
      if (stack->GetName() == name) return *stack;
    ADD_FAILURE() << "no stack " << name;
    return *Ard->GetGroup(0);
  }

  TArea& Western() {
    TArea& theatre = AddTheatre(*Ard, HQTestWestern);
    EXPECT_TRUE(theatre.InAIRegions(HQTestValmeuse));
    return theatre;
  }

  // An independent Ardenian stack of one line brigade in the region.
  TGroup& AddBrigade(int32_t regionUID, const std::string& name) {
    TGroup* stack = Ard->CreateGroup(&Record(*Ard, regionUID), -2, psDefensive, false, 0, LandKind, name);
    EXPECT_NE(stack, nullptr);
    TUnit* brigade = stack->CreateUnit(4, -2, 4, name + " Brigade");
    EXPECT_NE(brigade, nullptr);
    EXPECT_TRUE(brigade->CreateSubUnitsFromDef(-1, 100, 100, 0));
    stack->Update(3);
    stack->CalcPower();
    return *stack;
  }

  // The stack is gone from the faction's list, its region's list and the UID index.
  void ExpectGone(int32_t uid, int32_t regionUID) {
    EXPECT_EQ(Ard->GetGroupByUID(uid, true), nullptr);
    for (const TGroup* stack : Ard->Groups()) EXPECT_NE(stack->UID, uid);
    for (const TGroup* stack : Record(*Ard, regionUID).Groups) EXPECT_NE(stack->UID, uid);
  }

  // The stack is in the faction's list once, in its region's list once, and the UID index finds it.
  void ExpectListed(const TGroup& stack) {
    EXPECT_EQ(Ard->GetGroupByUID(stack.UID, true), &stack);
    const auto groups = Ard->Groups();
    EXPECT_EQ(std::count(groups.begin(), groups.end(), &stack), 1);
    const auto& here = Record(*Ard, stack.StartSubSpace).Groups;
    EXPECT_EQ(std::count(here.begin(), here.end(), &stack), 1);
  }

 private:
  int32_t savedChain_ = 1;
  bool savedExtend_ = false;
  int32_t savedDays_ = 30;
};

}  // namespace tolk::testing
