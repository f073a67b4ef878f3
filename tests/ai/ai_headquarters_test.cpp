// The command-chain phases on the demo world: stacks pooled into the Army of the Marches, armies formed and tested
// for isolation, headquarters stacks kept marching together and independent stacks attached, with the faction's
// and region's lists and the UID index right after every merge.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ai/ai_headquarters_fixture.h"
#include "core/dates.h"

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
  // The army has command to spare, so that only the lock and the leaders keep the stacks apart.
  ASSERT_FALSE(army.IsOverCommanded());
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

// An army with a two-star general and enough line brigades reforms a corps around him: the corps is attached to
// the army, listed everywhere once, and the army keeps at least one unit.
TEST_F(HeadquartersTest, AnArmyReformsACorpsAroundItsGeneralAndKeepsAUnit) {
  TArea& theatre = Western();
  TGroup& army = Named("Army of the Marches");
  TUnit* general = army.CreateUnit(1, -2, 4, "General Odile Varenne");
  ASSERT_NE(general, nullptr);
  ASSERT_TRUE(general->CreateSubUnitsFromDef(-1, 100, 100, 0));
  for (int32_t i = 0; i < 4; ++i) {
    TUnit* brigade = army.CreateUnit(4, -2, 4, "Reserve Brigade " + std::to_string(i));
    ASSERT_NE(brigade, nullptr);
    ASSERT_TRUE(brigade->CreateSubUnitsFromDef(-1, 100, 100, 0));
  }
  army.Update(3);
  // Room in the faction's command for the corps: twenty units attached and twenty in armies.
  Ard->TextSlots[TFaction::TextCommandLimits] = "20|20";
  ASSERT_GE(army.CountCombatUnits(true), 4);
  ASSERT_GT(army.GetHQFreeSlots(), 0);
  ASSERT_GT(Ard->GetFreeCommandSlots(false), 0);
  const int32_t generalUID = general->UID;
  const std::vector<TGroup*> before = Ard->Groups();

  EXPECT_TRUE(Engine->ManageHQStacks(*Ard, theatre));
  EXPECT_GE(CountAILines("will form a stack from"), 1);
  EXPECT_EQ(CountAILines("will form a stack from"), CountAILines("formed"));
  EXPECT_EQ(CountAILines("Erroneous Logic"), 0);
  ExpectListed(army);
  EXPECT_GE(army.Count(), 1);
  TGroup* corps = nullptr;
  for (TGroup* stack : Ard->Groups())
    if (std::find(before.begin(), before.end(), stack) == before.end())
      for (int32_t i = 0; i < stack->Count(); ++i)
        if (stack->GetUnit(i)->UID == generalUID) corps = stack;
  ASSERT_NE(corps, nullptr);
  ExpectListed(*corps);
  EXPECT_TRUE(corps->IsAttachedToHQ());
  EXPECT_EQ(corps->GetParentHQ(), &army);
  EXPECT_GT(corps->Count(), 1);
}

// A corps standing with its army is never called back; one far from it is, with a concentration agenda locked at
// 100 for this turn and the next two.
TEST_F(HeadquartersTest, OnlyACorpsAwayFromItsArmyIsCalledBack) {
  TArea& theatre = Western();
  TGroup& army = Named("Army of the Marches");
  TGroup& near = Named("ARD I Corps");
  constexpr int32_t far = 8;
  ASSERT_TRUE(theatre.InAIRegions(far));
  TGroup& distant = AddBrigade(far, "Distant Corps");
  TUnit* general = distant.CreateUnit(1, -2, 4, "General Remy Aubert");
  ASSERT_NE(general, nullptr);
  ASSERT_TRUE(general->CreateSubUnitsFromDef(-1, 100, 100, 0));
  distant.Update(3);
  distant.CreateHQStack(&army, false, false);
  ASSERT_TRUE(distant.IsAttachedToHQ());
  for (TRegion* region : {&Record(*Ard, far), &Record(*Ard, HQTestValmeuse)}) region->LocalRatio = 0.0;
  DaysPerTurn = 1;

  EXPECT_TRUE(Engine->ManageHQStacks(*Ard, theatre));
  const auto concentrate = [](const TGroup& stack) -> const TAIAgenda* {
    if (!stack.Agendas) return nullptr;
    for (int32_t i = 0; i < stack.Agendas->Count(); ++i)
      if (stack.Agendas->Get(i)->Kind == agConcentrate) return stack.Agendas->Get(i);
    return nullptr;
  };
  EXPECT_EQ(concentrate(near), nullptr);
  const TAIAgenda* agenda = concentrate(distant);
  ASSERT_NE(agenda, nullptr);
  EXPECT_EQ(agenda->TargetRegionUID, army.StartSubSpace);
  EXPECT_EQ(agenda->Lock, 100);
  EXPECT_EQ(agenda->EndTurn, agenda->StartTurn + 2);
  EXPECT_EQ(CountAILines("_MHS_ (Flocking)"), 1);
}

// The army drawn from the bag tries at most 3 stacks, 5 with extended time; each attachable one is attached.
TEST_F(HeadquartersTest, ADrawnArmyTriesThreeStacksOrFiveWithExtendedTime) {
  struct Case {
    bool extend;
    int expected;
  };
  for (const Case c : {Case{false, 3}, Case{true, 5}}) {
    SCOPED_TRACE(c.extend ? "extended" : "normal");
    for (auto& buffer : LogBuffers) buffer.clear();
    AIExtendTime = c.extend;
    Ard->AIAreas.clear();
    TArea& theatre = Western();
    TGroup& army = Named("Army of the Marches");
    Ard->TextSlots[TFaction::TextCommandLimits] = "50|50";
    std::vector<int32_t> divisions;
    for (int32_t i = 0; i < 7; ++i) {
      TGroup& brigade = AddBrigade(HQTestValmeuse, "Free Division " + std::to_string(c.extend) + std::to_string(i));
      TUnit* general = brigade.CreateUnit(1, -2, 4, "General " + std::to_string(i));
      ASSERT_NE(general, nullptr);
      ASSERT_TRUE(general->CreateSubUnitsFromDef(-1, 100, 100, 0));
      brigade.Update(3);
      brigade.CalcPower();
      ASSERT_TRUE(brigade.CanAttachHQ(false));
      divisions.push_back(brigade.UID);
    }
    ASSERT_GE(army.GetHQFreeSlots(), 5);
    EXPECT_TRUE(Engine->DeclareNewHQStacks(*Ard, theatre));
    EXPECT_EQ(CountAILines("is attached to GHQ"), c.expected);
    int attached = 0;
    for (int32_t uid : divisions)
      if (const TGroup* stack = Ard->GetGroupByUID(uid, true); stack && stack->IsAttachedToHQ()) {
        EXPECT_EQ(stack->GetParentHQ(), &army);
        ExpectListed(*stack);
        ++attached;
      }
    EXPECT_EQ(attached, c.expected);
  }
}

}  // namespace
}  // namespace tolk::testing
