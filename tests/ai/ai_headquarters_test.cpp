// The command-chain phases on the demo world: stacks pooled into the Army of the Marches, armies formed and tested
// for isolation, headquarters stacks kept marching together and independent stacks attached, with the faction's
// and region's lists and the UID index right after every merge.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ai/ai_headquarters_fixture.h"
#include "core/dates.h"
#include "core/log.h"
#include "forces/forces_constants.h"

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

constexpr int32_t HQTestMarshal = 0;   // a rank-3 land leader, no troops
constexpr int32_t HQTestGeneral = 1;   // a rank-2 land leader, no troops
constexpr int32_t HQTestStaff = 3;     // a general-headquarters element, command cost 0
constexpr int32_t HQTestBrigade = 4;   // a line brigade, command cost 2
constexpr int32_t HQTestLight = 5;     // a combat unit of command cost 1

TUnit* HQTestAddUnit(TGroup& stack, int32_t def, const std::string& name) {
  TUnit* unit = stack.CreateUnit(def, -2, 4, name);
  EXPECT_NE(unit, nullptr);
  if (unit) { EXPECT_TRUE(unit->CreateSubUnitsFromDef(-1, 100, 100, 0)); }
  return unit;
}

// The stack's UID as it stands between the fields of a log line.
std::string HQTestUID(const TGroup& stack) { return " " + std::to_string(stack.UID) + " "; }

int32_t HQTestCountWith(const std::string& a, const std::string& b) {
  int found = 0;
  for (const std::string& line : LogBuffers[ChannelAI])
    if (line.find(a) != std::string::npos && line.find(b) != std::string::npos) ++found;
  return found;
}

// A stack holding a general-headquarters element beside other troops is split only when the phase runs for the
// first theatre: the element leaves in a new stack that seeks a commander; a lone element seeks as it is.
TEST_F(HeadquartersTest, StrandedHeadquartersUnitsAreSoughtOnlyForTheFirstTheatre) {
  for (const bool first : {false, true}) {
    SCOPED_TRACE(first ? "first theatre" : "later theatre");
    for (auto& buffer : LogBuffers) buffer.clear();
    TArea& theatre = Western();
    const std::string tag = first ? "A" : "B";
    TGroup& mixed = AddBrigade(HQTestValmeuse, "Stranded Staff " + tag);
    TUnit* staff = HQTestAddUnit(mixed, HQTestStaff, "Staff " + tag);
    ASSERT_NE(staff, nullptr);
    mixed.Update(3);
    TGroup& lone = *Ard->CreateGroup(&Record(*Ard, HQTestValmeuse), -2, psDefensive, false, 0, LandKind,
                                     "Lone Staff " + tag);
    HQTestAddUnit(lone, HQTestStaff, "Lone Staff Unit " + tag);
    lone.Update(3);
    ASSERT_TRUE(mixed.IsIndependent());
    ASSERT_TRUE(mixed.HasFamily(FamilyHQ));
    const int32_t staffUID = staff->UID;
    const std::vector<TGroup*> before = Ard->Groups();

    EXPECT_TRUE(Engine->ManageGHQ(*Ard, theatre, first));
    EXPECT_EQ(CountAILines("_GHQ_ (Splitting GHQ)") > 0, first);
    EXPECT_EQ(HQTestCountWith("ready to seek another group", HQTestUID(lone)), first ? 1 : 0);
    TGroup* holder = nullptr;
    for (TGroup* stack : Ard->Groups())
      for (int32_t i = 0; i < stack->Count(); ++i)
        if (stack->GetUnit(i)->UID == staffUID) holder = stack;
    ASSERT_NE(holder, nullptr);
    ExpectListed(mixed);
    if (!first) {
      EXPECT_EQ(holder, &mixed);
      EXPECT_EQ(Ard->Groups(), before);
      EXPECT_EQ(CountAILines("_GHQ_ (GHQ Redeployment"), 0);
      continue;
    }
    // The element left for a stack of its own (unless it was redeployed into a commander's stack at once).
    EXPECT_NE(holder, &mixed);
    EXPECT_EQ(mixed.Count(), 1);
    ExpectListed(*holder);
  }
}

// An army commander's stack is a candidate only above a LocalRatio of 0.5 and with 8 weighted combat and support
// units; each seeker ends with exactly one redeployment line, and leaves the list either way.
TEST_F(HeadquartersTest, ArmyCommanderCandidatesNeedEightUnitsAndAFriendlyRegion) {
  struct Case {
    double ratio;
    int32_t lights;  // cost-1 units beside three brigades: 1 makes 7, 2 makes 8
    bool candidate;
  };
  constexpr int32_t far = 8;
  int n = 0;
  for (const Case c : {Case{0.6, 2, true}, Case{0.6, 1, false}, Case{0.5, 2, false}, Case{0.51, 2, true}}) {
    SCOPED_TRACE("ratio " + std::to_string(c.ratio) + " lights " + std::to_string(c.lights));
    for (auto& buffer : LogBuffers) buffer.clear();
    TArea& theatre = Western();
    const std::string tag = std::to_string(n++);
    TGroup& seeker = *Ard->CreateGroup(&Record(*Ard, HQTestValmeuse), -2, psDefensive, false, 0, LandKind,
                                       "Seeking Staff " + tag);
    HQTestAddUnit(seeker, HQTestStaff, "Seeking Staff Unit " + tag);
    seeker.Update(3);
    TGroup& marshal = AddBrigade(far, "Marshal Host " + tag);
    HQTestAddUnit(marshal, HQTestMarshal, "Marshal " + tag);
    for (int32_t i = 0; i < 2; ++i) HQTestAddUnit(marshal, HQTestBrigade, "Brigade " + tag + std::to_string(i));
    for (int32_t i = 0; i < c.lights; ++i) HQTestAddUnit(marshal, HQTestLight, "Light " + tag + std::to_string(i));
    marshal.Update(3);
    marshal.CalcPower();
    ASSERT_EQ(marshal.CountCombatUnits(true) + marshal.CountSupportUnits(true), 6 + c.lights);
    Record(*Ard, far).LocalRatio = c.ratio;
    // The seeker may be merged away: its UID is kept, never the stack.
    const std::string seekerUID = HQTestUID(seeker);
    const int32_t seekerKey = seeker.UID;

    EXPECT_TRUE(Engine->ManageGHQ(*Ard, theatre, true));
    EXPECT_EQ(HQTestCountWith("_GHQ_ (Finding 3* Candidates)", HQTestUID(marshal)), c.candidate ? 1 : 0);
    const int tried = HQTestCountWith("redeploying to", seekerUID) +
                      HQTestCountWith("failed to redeploy", seekerUID);
    // Without any candidate at all no seeker is walked; with one, each seeker gets one line.
    if (c.candidate) { EXPECT_EQ(tried, 1); }
    if (TGroup* still = Ard->GetGroupByUID(seekerKey, true)) ExpectListed(*still);
    Record(*Ard, far).LocalRatio = 0.0;
    // The candidate keeps no stranded element for the next case: it is made a stack apart again.
    for (TGroup* stack : Ard->Groups()) ExpectListed(*stack);
  }
}

// A corps with a command need of 8 or less draws a unit from the army beside it; one above 8 and short of command
// gives one unit to each small corps of its region instead; a unit holding a leader is never given away.
TEST_F(HeadquartersTest, ACorpsAtEightCommandTakesFromItsArmyAndOneAboveItGives) {
  struct Case {
    int32_t brigades;
    int32_t lights;
    int32_t need;
    bool takes;
    bool gives;
  };
  int n = 0;
  for (const Case c : {Case{4, 0, 8, true, false}, Case{4, 1, 9, false, false}, Case{5, 0, 10, false, true}}) {
    SCOPED_TRACE("need " + std::to_string(c.need));
    for (auto& buffer : LogBuffers) buffer.clear();
    TArea& theatre = Western();
    TGroup& army = Named("Army of the Marches");
    TGroup& small = Named("ARD I Corps");
    Ard->TextSlots[TFaction::TextCommandLimits] = "20|20";
    // The army needs 8 or more command and has units to spare.
    while (army.GetCommandNeed() < 8) {
      HQTestAddUnit(army, HQTestBrigade, "Army Brigade " + std::to_string(army.Count()));
      army.Update(3);
    }
    const std::string name = "Probe Corps " + std::to_string(n++);
    TGroup& corps = *Ard->CreateGroup(&Record(*Ard, HQTestValmeuse), -2, psDefensive, false, 0, LandKind, name);
    TUnit* general = HQTestAddUnit(corps, HQTestGeneral, name + " General");
    for (int32_t i = 0; i < c.brigades; ++i) HQTestAddUnit(corps, HQTestBrigade, name + " Brigade " + std::to_string(i));
    for (int32_t i = 0; i < c.lights; ++i) HQTestAddUnit(corps, HQTestLight, name + " Light " + std::to_string(i));
    corps.Update(3);
    ASSERT_EQ(corps.CreateHQStack(&army, false, false), 0);
    corps.Update(3);
    ASSERT_EQ(corps.GetCommandNeed(), c.need);
    if (c.gives) { ASSERT_LT(corps.GetCommandPoints(), corps.GetCommandNeed()); }
    ASSERT_LT(small.GetCommandNeed(), 8);
    const int32_t generalUID = general->UID;
    const std::string corpsUID = HQTestUID(corps);
    const int32_t smallUnits = small.Count();

    EXPECT_TRUE(Engine->ManageHQStacks(*Ard, theatre));
    EXPECT_EQ(HQTestCountWith("_MHS_ (GHQStack gives)", corpsUID), c.takes ? 1 : 0);
    EXPECT_EQ(HQTestCountWith("_MHS_ (HQStack gives)", corpsUID), c.gives ? 1 : 0);
    TGroup* after = Ard->GetGroupByUID(corps.UID, true);
    ASSERT_NE(after, nullptr);
    ExpectListed(*after);
    ExpectListed(army);
    ExpectListed(small);
    bool keepsGeneral = false;
    for (const TGroup* stack : Ard->Groups())
      for (int32_t i = 0; i < stack->Count(); ++i)
        if (stack->GetUnit(i)->UID == generalUID) keepsGeneral = stack == after || stack->IsAttachedToHQ();
    EXPECT_TRUE(keepsGeneral);
    if (c.gives) {
      EXPECT_GE(small.Count(), smallUnits + 1);
      for (int32_t i = 0; i < small.Count(); ++i)
        if (small.GetUnit(i)->GetName().find(name) != std::string::npos) { EXPECT_FALSE(small.GetUnit(i)->HasLeader()); }
    }
    // Every corps left holds at least one unit.
    for (const TGroup* stack : Ard->Groups()) EXPECT_GT(stack->Count(), 0) << stack->GetName();
    after->DetachFromHQ();
  }
}

// A corps far from its army, short of command and with no small corps beside it, splits: the new stack is listed
// everywhere once and joins the same army; a small corps there instead draws an independent stack in or calls one.
TEST_F(HeadquartersTest, AFarCorpsShortOfCommandSplitsAndASmallOneIsReinforced) {
  struct Case {
    int32_t brigades;
    bool splits;
  };
  constexpr int32_t far = 8;
  int n = 0;
  for (const Case c : {Case{5, true}, Case{1, false}}) {
    SCOPED_TRACE(std::to_string(c.brigades) + " brigades");
    for (auto& buffer : LogBuffers) buffer.clear();
    TArea& theatre = Western();
    TGroup& army = Named("Army of the Marches");
    Ard->TextSlots[TFaction::TextCommandLimits] = "20|20";
    const std::string name = "Far Corps " + std::to_string(n++);
    TGroup& corps = *Ard->CreateGroup(&Record(*Ard, far), -2, psDefensive, false, 0, LandKind, name);
    HQTestAddUnit(corps, HQTestGeneral, name + " General");
    for (int32_t i = 0; i < c.brigades; ++i) HQTestAddUnit(corps, HQTestBrigade, name + " Brigade " + std::to_string(i));
    corps.Update(3);
    ASSERT_EQ(corps.CreateHQStack(&army, false, false), 0);
    corps.Update(3);
    AddBrigade(far, name + " Helper");
    if (c.splits) { ASSERT_LT(corps.GetCommandPoints(), corps.GetCommandNeed()); }
    // A plan of the corps' own, which a stack split off it must not carry.
    TAIADesc plan;
    ResetAIADesc(plan);
    plan.OwnerGroupUID = corps.UID;
    plan.Kind = agAttack;
    plan.TargetRegionUID = far;
    plan.Lock = 10;
    Engine->AgendasOf(corps).AddFromDesc(plan);
    const std::string corpsUID = HQTestUID(corps);
    const int32_t corpsKey = corps.UID;
    const std::vector<TGroup*> before = Ard->Groups();

    EXPECT_TRUE(Engine->ManageHQStacks(*Ard, theatre));
    EXPECT_EQ(HQTestCountWith("_MHS_ (HQStack create new)", corpsUID), c.splits ? 1 : 0);
    for (const TGroup* stack : Ard->Groups()) ExpectListed(*stack);
    TGroup* after = Ard->GetGroupByUID(corpsKey, true);
    ASSERT_NE(after, nullptr);
    if (c.splits) {
      TGroup* created = nullptr;
      for (TGroup* stack : Ard->Groups())
        if (std::find(before.begin(), before.end(), stack) == before.end()) created = stack;
      ASSERT_NE(created, nullptr);
      EXPECT_EQ(created->StartSubSpace, far);
      EXPECT_GT(created->Count(), 0);
      EXPECT_GT(after->Count(), 0);
      if (created->IsAttachedToHQ()) { EXPECT_EQ(created->GetParentHQ(), &army); }
      // The new stack marches with the corps it left but keeps its own name and plans.
      EXPECT_NE(created->GetName(), after->GetName());
      const int32_t agendas = created->Agendas ? created->Agendas->Count() : 0;
      for (int32_t i = 0; i < agendas; ++i) EXPECT_EQ(created->Agendas->Get(i)->OwnerGroupUID, created->UID);
    } else {
      // The helper stack needs little command: it is drawn in or called, and the corps is done.
      EXPECT_EQ(HQTestCountWith("has been transferred into", corpsUID) +
                    HQTestCountWith("_MHS_ (Call distant Indep Stack)", corpsUID),
                1);
      EXPECT_EQ(HQTestCountWith("_MHS_ (Merge distant GHQ Stack)", corpsUID), 0);
    }
    after->DetachFromHQ();
  }
}

// A corps formed from its army marches where the army marches, with its march orders, but keeps a name and an
// agenda list of its own: an agenda of the army copied over would still name the army as its owner, and both
// stacks would carry the army's plan into the orders file.
TEST_F(HeadquartersTest, ANewCorpsTakesItsArmysMarchButNotItsNameOrAgendas) {
  constexpr int32_t destination = 2;
  constexpr int32_t forcedMarch = 7;
  TArea& theatre = Western();
  TGroup& army = Named("Army of the Marches");
  HQTestAddUnit(army, HQTestGeneral, "General Odile Varenne");
  for (int32_t i = 0; i < 4; ++i) HQTestAddUnit(army, HQTestBrigade, "Reserve Brigade " + std::to_string(i));
  army.Update(3);
  Ard->TextSlots[TFaction::TextCommandLimits] = "20|20";
  army.Path.Clear();
  army.Path.Add(HQTestValmeuse);
  army.Path.Add(destination);
  army.EndSubSpace = destination;
  army.SetOrder(forcedMarch, true, false);
  TAIADesc desc;
  ResetAIADesc(desc);
  desc.OwnerGroupUID = army.UID;
  desc.Kind = agAttack;
  desc.TargetRegionUID = destination;
  desc.Lock = 10;
  Engine->AgendasOf(army).AddFromDesc(desc);
  const std::vector<TGroup*> before = Ard->Groups();

  EXPECT_TRUE(Engine->ManageHQStacks(*Ard, theatre));
  std::vector<TGroup*> formed;
  for (TGroup* stack : Ard->Groups())
    if (std::find(before.begin(), before.end(), stack) == before.end() && stack->GetParentHQ() == &army)
      formed.push_back(stack);
  ASSERT_FALSE(formed.empty());
  for (const TGroup* corps : formed) {
    SCOPED_TRACE(corps->GetName());
    ExpectListed(*corps);
    EXPECT_NE(corps->GetName(), army.GetName());
    EXPECT_EQ(corps->EndSubSpace, destination);
    ASSERT_EQ(corps->Path.Count(), 2);
    EXPECT_EQ(corps->Path.Get(1), destination);
    EXPECT_TRUE(corps->HasOrder(forcedMarch));
    EXPECT_EQ(corps->Posture, army.Posture);
    const int32_t agendas = corps->Agendas ? corps->Agendas->Count() : 0;
    for (int32_t i = 0; i < agendas; ++i) {
      EXPECT_EQ(corps->Agendas->Get(i)->OwnerGroupUID, corps->UID);
      EXPECT_NE(corps->Agendas->Get(i)->Kind, agAttack);
    }
  }
  ASSERT_NE(army.Agendas, nullptr);
  EXPECT_EQ(army.Agendas->Count(), 1);
}

// Pooling takes only armies and stacks below lock 50: an army locked at 49 still gathers, one at 50 stays as it is;
// a stack locked at 49 joins its army, one at 50 stays apart.
TEST_F(HeadquartersTest, PoolingTakesArmiesAndStacksLockedBelowFifty) {
  struct Case {
    int32_t armyLock;
    int32_t stackLock;
    bool pooled;
  };
  TArea& theatre = Western();
  TGroup& army = Named("Army of the Marches");
  const auto lockWith = [&](TGroup& stack, int32_t lock) {
    Engine->AgendasOf(stack).Clear();
    if (lock == 0) return;
    TAIADesc desc;
    ResetAIADesc(desc);
    desc.OwnerGroupUID = stack.UID;
    desc.Kind = agGarrison;
    desc.Lock = lock;
    Engine->AgendasOf(stack).AddFromDesc(desc);
  };
  int n = 0;
  for (const Case c : {Case{0, 49, true}, Case{0, 50, false}, Case{49, 0, true}, Case{50, 0, false}}) {
    SCOPED_TRACE("army lock " + std::to_string(c.armyLock) + ", stack lock " + std::to_string(c.stackLock));
    for (auto& buffer : LogBuffers) buffer.clear();
    TGroup& brigade = AddBrigade(HQTestValmeuse, "Pooled Guard " + std::to_string(n++));
    lockWith(brigade, c.stackLock);
    lockWith(army, c.armyLock);
    const int32_t uid = brigade.UID;
    const std::string uidText = HQTestUID(brigade);
    ASSERT_FALSE(army.IsOverCommanded());

    EXPECT_TRUE(Engine->PoolToGHQStack(*Ard, theatre));
    EXPECT_EQ(HQTestCountWith("Adding this stack", uidText), c.pooled ? 1 : 0);
    if (c.pooled) {
      ExpectGone(uid, HQTestValmeuse);
    } else {
      ExpectListed(*Ard->GetGroupByUID(uid, true));
    }
    EXPECT_EQ(CountAILines("Gathered this stack"), c.armyLock < 50 ? 1 : 0);
    ExpectListed(army);
  }
  lockWith(army, 0);
}

}  // namespace
}  // namespace tolk::testing
