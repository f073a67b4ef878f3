// The command-chain phases on the demo world: stacks pooled into the Army of the Marches, armies formed and tested
// for isolation, headquarters stacks kept marching together and independent stacks attached, with the faction's
// and region's lists and the UID index right after every merge.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ai/ai_headquarters_fixture.h"

namespace tolk::testing {
namespace {

using HeadquartersTest = AIHeadquartersTest;

// Without a command chain, or without land power of its own in the theatre, none of the five phases changes a
// stack or writes a line.
TEST_F(HeadquartersTest, NoPhaseActsWithoutACommandChainOrLandPower) {
  struct Case {
    int32_t chain;
    int32_t landCore;
  };
  for (const Case c : {Case{0, 1}, Case{1, 0}, Case{2, 0}}) {
    SCOPED_TRACE("chain " + std::to_string(c.chain) + " land " + std::to_string(c.landCore));
    for (auto& buffer : LogBuffers) buffer.clear();
    rulCommandChain = c.chain;
    TArea& theatre = Western();
    theatre.OwnLandCoreValue = c.landCore;
    AddBrigade(HQTestValmeuse, "Lone " + std::to_string(c.chain) + std::to_string(c.landCore));
    const std::vector<TGroup*> before = Ard->Groups();
    EXPECT_TRUE(Engine->PoolToGHQStack(*Ard, theatre));
    EXPECT_TRUE(Engine->ManageGHQ(*Ard, theatre, true));
    EXPECT_TRUE(Engine->ManageHQStacks(*Ard, theatre));
    EXPECT_TRUE(Engine->SynchHQStacks(*Ard, theatre));
    EXPECT_TRUE(Engine->DeclareNewHQStacks(*Ard, theatre));
    EXPECT_EQ(Ard->Groups(), before);
    EXPECT_TRUE(LogBuffers[ChannelAI].empty());
    for (const TGroup* stack : Ard->Groups()) EXPECT_TRUE(!stack->Agendas || stack->Agendas->Count() == 0);
  }
}

// The corps standing with its army is merged into it, and an independent stack of the region is added; both are
// gone from every list and the army is still listed once.
TEST_F(HeadquartersTest, TheArmyGathersItsCorpsAndTheIndependentStacksOfItsRegion) {
  TArea& theatre = Western();
  TGroup& army = Named("Army of the Marches");
  TGroup& corps = Named("ARD I Corps");
  ASSERT_TRUE(army.IsHQStack());
  ASSERT_TRUE(corps.IsAttachedToHQ());
  ASSERT_EQ(corps.StartSubSpace, army.StartSubSpace);
  TGroup& lone = AddBrigade(HQTestValmeuse, "Valmeuse Guard");
  const int32_t corpsUID = corps.UID;
  const int32_t loneUID = lone.UID;
  int32_t units = army.Count();
  std::vector<int32_t> independent;
  std::vector<int32_t> attached;
  for (const TGroup* stack : Record(*Ard, HQTestValmeuse).Groups)
    if (stack->IsAttachedToHQ() && stack->GetParentHQ() == &army) {
      attached.push_back(stack->UID);
      units += stack->Count();
    } else if (stack->IsIndependent() && stack->GetKind() == LandKind && stack->CountLeaderUnits(3, false) == 0) {
      independent.push_back(stack->UID);
      units += stack->Count();
    }

  EXPECT_TRUE(Engine->PoolToGHQStack(*Ard, theatre));
  EXPECT_EQ(CountAILines("Entering PoolToGHQStack (_PGS_)"), 1);
  EXPECT_EQ(CountAILines("Gathered this stack"), 1);
  EXPECT_EQ(CountAILines("Adding this stack"), static_cast<int>(independent.size()));
  EXPECT_EQ(CountAILines("GHQ Stack after add:"), static_cast<int>(independent.size()));
  ExpectGone(corpsUID, HQTestValmeuse);
  ExpectGone(loneUID, HQTestValmeuse);
  for (int32_t uid : independent) ExpectGone(uid, HQTestValmeuse);
  for (int32_t uid : attached) ExpectGone(uid, HQTestValmeuse);
  EXPECT_NE(std::find(attached.begin(), attached.end(), corpsUID), attached.end());
  ExpectListed(army);
  EXPECT_EQ(army.Count(), units);
}

// A stack locked by another phase (lock 50) or holding a three-star leader stays apart from the army.
TEST_F(HeadquartersTest, LockedStacksAndArmyCommandersAreNotPooled) {
  TArea& theatre = Western();
  TGroup& army = Named("Army of the Marches");
  TGroup& locked = AddBrigade(HQTestValmeuse, "Locked Guard");
  TAIADesc desc;
  ResetAIADesc(desc);
  desc.OwnerGroupUID = locked.UID;
  desc.Kind = agGarrison;
  desc.Lock = 50;
  Engine->AgendasOf(locked).AddFromDesc(desc);
  // Every other independent stack of the region takes a three-star leader, so that it stays apart too.
  std::vector<TGroup*> kept{&locked};
  for (TGroup* stack : Record(*Ard, HQTestValmeuse).Groups)
    if (stack != &locked && stack->IsIndependent() && stack->GetKind() == LandKind) {
      TUnit* marshal = stack->CreateUnit(0, -2, 4, "Marshal of " + stack->GetName());
      ASSERT_NE(marshal, nullptr);
      ASSERT_TRUE(marshal->CreateSubUnitsFromDef(-1, 100, 100, 0));
      stack->Update(3);
      ASSERT_GT(stack->CountLeaderUnits(3, false), 0);
      kept.push_back(stack);
    }
  EXPECT_TRUE(Engine->PoolToGHQStack(*Ard, theatre));
  for (const TGroup* stack : kept) ExpectListed(*stack);
  EXPECT_EQ(CountAILines("Adding this stack"), 0);
  ExpectListed(army);
}

// An army whose corps all stand with it is never isolated.
TEST_F(HeadquartersTest, AnArmyWithItsCorpsAtHandIsNotIsolated) {
  TArea& theatre = Western();
  TGroup& army = Named("Army of the Marches");
  ASSERT_TRUE(army.IsHQStack());
  EXPECT_TRUE(Engine->ManageGHQ(*Ard, theatre, false));
  EXPECT_EQ(CountAILines("Entering ManageGHQ (_GHQ_)"), 1);
  EXPECT_EQ(CountAILines("is isolated."), 0);
  EXPECT_EQ(CountAILines("will seek"), 0);
}

// A moving army gets the march-together order.
TEST_F(HeadquartersTest, AMovingArmyMarchesTogether) {
  TArea& theatre = Western();
  TGroup& army = Named("Army of the Marches");
  TGroup& corps = Named("ARD I Corps");
  ASSERT_TRUE(army.PathExists(2, true, false, false));
  ASSERT_TRUE(army.IsMoving());
  EXPECT_TRUE(Engine->SynchHQStacks(*Ard, theatre));
  EXPECT_EQ(CountAILines("Entering SynchHQStacks (_SHS_)"), 1);
  EXPECT_EQ(corps.EndSubSpace, army.EndSubSpace);
}

}  // namespace
}  // namespace tolk::testing
