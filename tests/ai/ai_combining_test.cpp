// Combining units on the demo world: which units may join a combined unit, when a combined unit counts as small,
// the phases' switches, transfers and merges that keep the faction's, region's and game's lists right, and the
// dismissal of leader units from integrated commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "ai/ai_agendas.h"
#include "ai/ai_attack_fixture.h"
#include "ai/ai_headquarters_fixture.h"
#include "core/log.h"
#include "core/random.h"
#include "core/uid_objects.h"
#include "definitions/factions.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "settings/settings_catalogue.h"

namespace tolk::testing {

namespace {

constexpr int32_t CombineOstrakov = 12;        // where Volskaya's field army stands
constexpr int32_t CombineEasternTheatre = 12;  // the land theatre holding Ostrakov
constexpr int32_t CombineLineBrigade = 16;     // a Volskian unit definition, its elements replaced below
// Base models of the demo and their families.
constexpr int32_t CombineGeneral = 10;   // family 0, a rank-1 land leader
constexpr int32_t CombineLine = 1;       // family 23
constexpr int32_t CombineRifles = 2;     // family 32, light
constexpr int32_t CombineCavalry = 3;    // family 52
constexpr int32_t CombineSupply = 5;     // family 72
constexpr int32_t CombineStaff = 6;      // family 11, general headquarters
constexpr int32_t CombineKolbasin = 25;  // a Volskian rank-2 general with a definition of his own
constexpr int32_t CombineJaegers = 28;   // Volskian light infantry with a definition of its own

using CombineElements = std::vector<std::pair<int32_t, int32_t>>;  // model, count

void CombineForgetLog() {
  for (auto& buffer : LogBuffers) buffer.clear();
}

int32_t CombineLinesWith(const std::string& text) {
  int32_t n = 0;
  for (const auto& buffer : LogBuffers)
    for (const std::string& line : buffer)
      if (line.find(text) != std::string::npos) ++n;
  return n;
}

int32_t CombineLineCount() {
  int32_t n = 0;
  for (const auto& buffer : LogBuffers) n += static_cast<int32_t>(buffer.size());
  return n;
}

}  // namespace

class CombiningTest : public AIAttackTest {
 protected:
  void SetUp() override {
    AIAttackTest::SetUp();
    Theatre = &AddTheatre(*Vol, CombineEasternTheatre);
    ASSERT_TRUE(Theatre->InAIRegions(CombineOstrakov));
    SavedCombi = RemoveDivHQ;
    SavedChain = rulCommandChain;
    RemoveDivHQ = false;
    rulCommandChain = 1;
    SetRandSeed(6101);
    CombineForgetLog();
  }
  void TearDown() override {
    RemoveDivHQ = SavedCombi;
    rulCommandChain = SavedChain;
    // The models are the program's: a rank changed for a case must not reach the next test.
    if (RankedModel) RankedModel->LeaderRank = SavedRank;
  }

  // A new Volskian one-unit stack whose unit holds exactly the elements given.
  TUnit& NewUnit(const CombineElements& elements, int32_t level = 0) {
    TGroup* stack = Vol->CreateUnitInRegion(CombineOstrakov, CombineLineBrigade, false, false);
    EXPECT_NE(stack, nullptr);
    TUnit& unit = *stack->GetUnit(0);
    unit.ClearSubUnits();
    for (const auto& [model, count] : elements) unit.CreateSubUnits(model, count, 100, 100, "");
    unit.FormedLevel = level;
    stack->Update(3);
    return unit;
  }

  // Moves the unit's stack into stack into, answering the unit's new stack.
  TGroup& Join(TGroup& into, TUnit& unit) {
    TGroup* whole = unit.GetParentGroup();
    into.AddGroup(whole, true, false);
    into.Update(3);
    return into;
  }

  // Fixes every unit of the faction's other stacks, so that only the stacks kept take part.
  void LockAllBut(const std::vector<TGroup*>& keep) {
    for (int32_t i = 0; i < Vol->GroupCount(); ++i) {
      TGroup* stack = Vol->GetGroup(i);
      if (std::find(keep.begin(), keep.end(), stack) != keep.end()) continue;
      for (int32_t u = 0; u < stack->Count(); ++u) stack->GetUnit(u)->LockTurns = 1;
    }
  }

  // Every stack and unit of the faction is found through the faction, the game's index and its region's list.
  void ExpectListsRight() {
    ExpectFactionListed(*Vol);
    int32_t units = 0;
    for (int32_t i = 0; i < Vol->GroupCount(); ++i) units += Vol->GetGroup(i)->Count();
    EXPECT_GT(units, 0);
  }

  TArea* Theatre = nullptr;
  bool SavedCombi = true;
  int32_t SavedChain = 1;
  TModel* RankedModel = nullptr;
  int32_t SavedRank = 0;
};

// ---- The combination test ----

struct CombineFitCase {
  const char* name;
  CombineElements combined;
  CombineElements candidate;
  bool privileged;
  bool fits;
};

TEST_F(CombiningTest, ACandidateJoinsOnlyWithoutExcludedElementsAndWithinTheLightAndCavalryLimits) {
  const std::vector<CombineFitCase> cases = {
      {"line into line", {{CombineLine, 5}}, {{CombineLine, 3}}, false, true},
      {"a supply element never joins", {{CombineLine, 5}}, {{CombineLine, 3}, {CombineSupply, 1}}, false, false},
      {"a leader element never joins", {{CombineLine, 5}}, {{CombineGeneral, 1}, {CombineLine, 3}}, false, false},
      {"a general headquarters element never joins", {{CombineLine, 5}}, {{CombineStaff, 1}}, true, false},
      {"2 light elements with line", {{CombineLine, 5}, {CombineRifles, 1}}, {{CombineRifles, 1}}, false, true},
      {"3 light elements with line", {{CombineLine, 5}, {CombineRifles, 1}}, {{CombineRifles, 2}}, false, false},
      {"3 cavalry elements with line", {{CombineLine, 5}, {CombineCavalry, 2}}, {{CombineCavalry, 1}}, false, true},
      {"4 cavalry elements with line", {{CombineLine, 5}, {CombineCavalry, 2}}, {{CombineCavalry, 2}}, false, false},
      {"4 cavalry elements, privileged", {{CombineLine, 5}, {CombineCavalry, 2}}, {{CombineCavalry, 2}}, true,
       false},
      {"an all-light unit takes any cavalry", {{CombineCavalry, 3}}, {{CombineCavalry, 3}}, false, true},
      {"an all-light unit takes any light", {{CombineRifles, 2}}, {{CombineRifles, 3}}, false, true},
      {"an all-light unit with a leader", {{CombineGeneral, 1}, {CombineRifles, 2}}, {{CombineCavalry, 4}}, true,
       true},
  };
  for (const CombineFitCase& c : cases) {
    SCOPED_TRACE(c.name);
    TUnit& combined = NewUnit(c.combined, 1);
    TUnit& candidate = NewUnit(c.candidate);
    EXPECT_EQ(TAIEngine::CombiCandidateFits(combined, candidate, c.privileged), c.fits);
    EXPECT_FALSE(TAIEngine::CombiCandidateFits(combined, combined, c.privileged));
  }
}

TEST_F(CombiningTest, SixteenElementsAreSmallAndSeventeenAreNot) {
  const std::vector<std::pair<int32_t, bool>> cases = {{1, true}, {16, true}, {17, false}, {33, false}};
  for (const auto& [elements, small] : cases) {
    SCOPED_TRACE(elements);
    TUnit& unit = NewUnit({{CombineLine, elements}}, 1);
    ASSERT_EQ(unit.Count(), elements);
    EXPECT_EQ(TAIEngine::IsSmallCombination(unit), small);
  }
}

// ---- The switches ----

TEST_F(CombiningTest, WithTheCombinedUnitsRuleOnTheHeadquartersCombiningDoesNothingAndLogsNothing) {
  TUnit& combined = NewUnit({{CombineLine, 5}}, 1);
  TGroup& stack = Join(*combined.GetParentGroup(), NewUnit({{CombineLine, 3}}));
  LockAllBut({&stack});
  struct Case {
    bool combi;
    int32_t chain;
    bool acts;
  };
  for (const Case& c : {Case{true, 1, false}, Case{false, 0, false}, Case{false, 1, true}}) {
    SCOPED_TRACE(std::to_string(c.combi) + " " + std::to_string(c.chain));
    RemoveDivHQ = c.combi;
    rulCommandChain = c.chain;
    CombineForgetLog();
    EXPECT_TRUE(Engine->CombineUnitsHQ(*Vol, *Theatre));
    EXPECT_EQ(CombineLineCount() > 0, c.acts);
    EXPECT_EQ(stack.Count() == 1, c.acts);
  }
}

TEST_F(CombiningTest, WithTheCombinedUnitsRuleOffThePrivilegedPhaseWritesOnlyItsOpeningLine) {
  TUnit& leaderUnit = NewUnit({{CombineGeneral, 1}, {CombineLine, 5}});
  const int32_t units = leaderUnit.GetParentGroup()->Count();
  RemoveDivHQ = false;
  CombineForgetLog();
  EXPECT_TRUE(Engine->PrivilegedCombine(*Vol, *Theatre));
  EXPECT_EQ(CombineLineCount(), 1);
  EXPECT_EQ(CombineLinesWith("Entering PrivilegedCombine (_PCO_)"), 1);
  EXPECT_EQ(leaderUnit.GetParentGroup()->Count(), units);
}

// ---- Headquarters combining ----

TEST_F(CombiningTest, CombiningMergesLineUnitsAndLeavesSupplyAndLeadersOut) {
  TUnit& combined = NewUnit({{CombineLine, 5}}, 1);
  TGroup& stack = *combined.GetParentGroup();
  const int32_t combinedUID = combined.UID;
  TUnit& line = NewUnit({{CombineLine, 3}});
  const std::string lineName = line.GetName();
  TUnit& supply = NewUnit({{CombineSupply, 2}});
  TUnit& leader = NewUnit({{CombineGeneral, 1}, {CombineLine, 2}});
  const int32_t supplyUID = supply.UID, leaderUID = leader.UID, lineUID = line.UID;
  Join(stack, line);
  Join(stack, supply);
  Join(stack, leader);
  LockAllBut({&stack});
  ASSERT_TRUE(Engine->CombineUnitsHQ(*Vol, *Theatre));
  EXPECT_EQ(Vol->GetUnitByUID(lineUID, true), nullptr);
  TUnit* after = Vol->GetUnitByUID(combinedUID, true);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->Count(), 8);
  EXPECT_EQ(after->CountFamily(72), 0);
  EXPECT_EQ(after->CountFamily(0), 0);
  EXPECT_NE(Vol->GetUnitByUID(supplyUID, true), nullptr);
  EXPECT_NE(Vol->GetUnitByUID(leaderUID, true), nullptr);
  EXPECT_EQ(CombineLinesWith("_CUH_ " + lineName + " has been merged into " + std::to_string(combinedUID)), 1);
  EXPECT_EQ(CombineLinesWith("Entering CombineUnitsHQ (_CUH_)"), 1);
  EXPECT_EQ(CombineLinesWith("Ended CombineUnitsHQ"), 1);
  ExpectListsRight();
}

TEST_F(CombiningTest, AMixedCombinedUnitNeverPassesTwoLightOrThreeCavalryElements) {
  TUnit& combined = NewUnit({{CombineLine, 5}, {CombineRifles, 1}, {CombineCavalry, 1}}, 1);
  TGroup& stack = *combined.GetParentGroup();
  for (int32_t i = 0; i < 3; ++i) Join(stack, NewUnit({{CombineRifles, 1}}));
  for (int32_t i = 0; i < 4; ++i) Join(stack, NewUnit({{CombineCavalry, 1}}));
  LockAllBut({&stack});
  ASSERT_TRUE(Engine->CombineUnitsHQ(*Vol, *Theatre));
  EXPECT_EQ(combined.CountFamily(32), 2);
  EXPECT_EQ(combined.CountFamily(52), 3);
  EXPECT_EQ(stack.Count(), 1 + 2 + 2);
  ExpectListsRight();
}

TEST_F(CombiningTest, ASmallCombinedUnitOfAOneUnitStackIsMergedWholeIntoAStackAbleToCommandIt) {
  TUnit& combined = NewUnit({{CombineLine, 5}}, 1);
  TGroup* lone = combined.GetParentGroup();
  const int32_t loneUID = lone->UID;
  // A receiver whose loose command cost is above 6.
  TUnit& first = NewUnit({{CombineLine, 3}});
  TGroup& receiver = *first.GetParentGroup();
  for (int32_t i = 0; i < 6; ++i) Join(receiver, NewUnit({{CombineLine, 3}}));
  ASSERT_GT(receiver.GetUncombinedCommandCost(), 6);
  LockAllBut({lone, &receiver});
  ASSERT_TRUE(Engine->CombineUnitsHQ(*Vol, *Theatre));
  EXPECT_EQ(Vol->GetGroupByUID(loneUID, true), nullptr);
  EXPECT_EQ(combined.GetParentGroup(), &receiver);
  EXPECT_EQ(CombineLinesWith("has been transferred into " + std::to_string(receiver.UID)), 1);
  ExpectListsRight();
}

TEST_F(CombiningTest, ASmallCombinedUnitSeeksADistantStackWithMoreThanThreeLineUnitsInSafeRegions) {
  // A land region one link from Ostrakov, where the receiving stacks stand.
  TIntList around;
  RegionDefs->GetRegionsList(CombineOstrakov, around, 1, true, nullptr);
  int32_t near = -1;
  for (int32_t uid : around)
    if (uid != CombineOstrakov && RegionDefs->IsLandRegion(uid) && near == -1) near = uid;
  ASSERT_NE(near, -1);
  struct Case {
    const char* name;
    double sourceRatio;
    double targetRatio;
    int32_t targetLines;
    int32_t elements;
    bool withSupply;  // the combined unit shares its stack, so it leaves in a new one
    bool seeks;
  };
  const std::vector<Case> cases = {
      {"four line units", 2.0, 2.0, 4, 5, false, true},
      {"three line units", 2.0, 2.0, 3, 5, false, false},
      {"its own region at a ratio of 1.0", 1.0, 2.0, 4, 5, false, false},
      {"its own region just above 1.0", 1.01, 2.0, 4, 5, false, true},
      {"the target's region at a ratio of 1.0", 2.0, 1.0, 4, 5, false, false},
      {"16 elements", 2.0, 2.0, 4, 16, false, true},
      {"17 elements", 2.0, 2.0, 4, 17, false, false},
      {"a combined unit sharing its stack", 2.0, 2.0, 4, 5, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Record(*Vol, CombineOstrakov).LocalRatio = c.sourceRatio;
    Record(*Vol, near).LocalRatio = c.targetRatio;
    TUnit& combined = NewUnit({{CombineLine, c.elements}}, 1);
    TGroup& source = *combined.GetParentGroup();
    const int32_t sourceUID = source.UID;
    int32_t supplyUID = -1;
    if (c.withSupply) {
      TUnit& supply = NewUnit({{CombineSupply, 1}});
      supplyUID = supply.UID;
      Join(source, supply);
      source.Entrenchment = 3;  // the new stack digs in as deep as the one it leaves
    }
    TGroup* target = Vol->CreateUnitInRegion(near, CombineLineBrigade, false, false);
    ASSERT_NE(target, nullptr);
    target->GetUnit(0)->ClearSubUnits();
    target->GetUnit(0)->CreateSubUnits(CombineLine, 1, 100, 100, "");
    for (int32_t i = 1; i < c.targetLines; ++i) {
      TGroup* more = Vol->CreateUnitInRegion(near, CombineLineBrigade, false, false);
      ASSERT_NE(more, nullptr);
      more->GetUnit(0)->ClearSubUnits();
      more->GetUnit(0)->CreateSubUnits(CombineLine, 1, 100, 100, "");
      target->AddGroup(more, true, false);
    }
    target->Update(3);
    ASSERT_EQ(target->Count(), c.targetLines);
    LockAllBut({&source, target});
    CombineForgetLog();
    ASSERT_TRUE(Engine->CombineUnitsHQ(*Vol, *Theatre));
    EXPECT_EQ(combined.Count(), c.elements);
    TGroup* mover = combined.GetParentGroup();
    ASSERT_NE(mover, nullptr);
    EXPECT_EQ(mover->StartSubSpace, CombineOstrakov);
    EXPECT_EQ(CombineLinesWith("_CUH_ (Distant Seek, Medium) " + std::to_string(combined.UID) + " " +
                               combined.GetName() + " will target " + std::to_string(target->UID)),
              c.seeks ? 1 : 0);
    int32_t merges = 0;
    if (mover->Agendas)
      for (int32_t i = 0; i < mover->Agendas->Count(); ++i) {
        const TAIAgenda& agenda = *mover->Agendas->Get(i);
        if (agenda.Kind != agMergeSlave) continue;
        ++merges;
        EXPECT_EQ(agenda.TargetRegionUID, near);
        EXPECT_EQ(agenda.Lock, 100);
        EXPECT_EQ(agenda.BaseValue, 500);
      }
    EXPECT_EQ(merges, c.seeks ? 1 : 0);
    if (c.withSupply) {
      // The supply column stays behind in the old stack; only a unit that seeks gets a stack of its own.
      TUnit* supply = Vol->GetUnitByUID(supplyUID, true);
      ASSERT_NE(supply, nullptr);
      EXPECT_EQ(supply->GetParentGroup()->UID, sourceUID);
      EXPECT_EQ(mover->UID != sourceUID, c.seeks);
      EXPECT_EQ(mover->Count(), c.seeks ? 1 : 2);
      const TGroup* left = Vol->GetGroupByUID(sourceUID, true);
      ASSERT_NE(left, nullptr);
      EXPECT_EQ(mover->Posture, left->Posture);
      EXPECT_EQ(mover->Entrenchment, 3);
      EXPECT_EQ(mover->InStructure, left->InStructure);
    } else {
      EXPECT_EQ(mover->UID, sourceUID);
    }
    ExpectListsRight();
    for (TGroup* stack : {mover, Vol->GetGroupByUID(sourceUID, true), target})
      if (stack)
        for (int32_t u = 0; u < stack->Count(); ++u) stack->GetUnit(u)->LockTurns = 1;
  }
}

// ---- Integrated command dismissal ----

TEST_F(CombiningTest, ARankOneLeaderUnitOfSixElementsIsDismissedUnlessCombinedAndOneOfSevenIsNot) {
  // General Kolbasin and the forest jaegers each have a definition of their own, so a dismissed unit falls apart
  // into one unit per element; the general is made a rank-1 leader for the rank-1 cases.
  TModel* general = Models->Get(CombineKolbasin);
  ASSERT_NE(general, nullptr);
  RankedModel = general;
  SavedRank = general->LeaderRank;
  struct Case {
    int32_t rank;
    int32_t elements;
    int32_t level;
    bool dismissed;
  };
  RemoveDivHQ = true;
  // Without free level-3 slots no dismissed leader is declared again and refilled in the same pass.
  Vol->TextSlots[TFaction::TextHQLimits] = "";
  for (const Case& c : {Case{1, 6, 0, true}, Case{1, 7, 0, false}, Case{1, 6, 1, false}, Case{2, 7, 0, true}}) {
    SCOPED_TRACE("rank " + std::to_string(c.rank) + ", " + std::to_string(c.elements) + " elements, level " +
                 std::to_string(c.level));
    general->LeaderRank = c.rank;
    TUnit& unit = NewUnit({{CombineKolbasin, 1}, {CombineJaegers, c.elements - 1}}, c.level);
    ASSERT_EQ(unit.Count(), c.elements);
    ASSERT_EQ(unit.GetLeaderRank(), c.rank);
    TGroup& stack = *unit.GetParentGroup();
    LockAllBut({&stack});
    CombineForgetLog();
    ASSERT_TRUE(Engine->PrivilegedCombine(*Vol, *Theatre));
    EXPECT_EQ(CombineLinesWith("Integrated Command Dismissed " + std::to_string(stack.UID)), c.dismissed ? 1 : 0);
    EXPECT_EQ(stack.Count(), c.dismissed ? c.elements : 1);
    ExpectListsRight();
    for (int32_t u = 0; u < stack.Count(); ++u) stack.GetUnit(u)->LockTurns = 1;
  }
}

// ---- Privileged combining ----

TEST_F(CombiningTest, StrengtheningFillsAPrivilegedUnitWithinItsLimitsAndAWeakOneLosesItsStatus) {
  TModel* general = Models->Get(CombineKolbasin);
  ASSERT_NE(general, nullptr);
  RankedModel = general;
  SavedRank = general->LeaderRank;
  general->LeaderRank = 1;  // a rank-1 leader keeps his combined unit through the dismissal
  RemoveDivHQ = true;
  struct Case {
    int32_t line;  // line elements of the privileged unit before the phase
    bool revoked;
  };
  // 1 leader + line + 1 light, then 1 light and 3 line merged: 10 elements lose the status, 11 keep it.
  for (const Case& c : {Case{4, true}, Case{5, false}}) {
    SCOPED_TRACE(c.line);
    TUnit& combined = NewUnit({{CombineKolbasin, 1}, {CombineLine, c.line}, {CombineRifles, 1}}, 3);
    TGroup& stack = *combined.GetParentGroup();
    Join(stack, NewUnit({{CombineRifles, 1}}));
    Join(stack, NewUnit({{CombineRifles, 1}}));
    Join(stack, NewUnit({{CombineLine, 3}}));
    const int32_t supplyUID = NewUnit({{CombineSupply, 1}}).UID;
    Join(stack, *Vol->GetUnitByUID(supplyUID, true));
    LockAllBut({&stack});
    CombineForgetLog();
    ASSERT_TRUE(Engine->PrivilegedCombine(*Vol, *Theatre));
    EXPECT_EQ(combined.CountFamily(32), 2);
    EXPECT_EQ(combined.CountFamily(72), 0);
    EXPECT_EQ(combined.Count(), 1 + c.line + 2 + 3);
    EXPECT_EQ(Vol->GetUnitByUID(supplyUID, true)->GetParentGroup(), &stack);
    EXPECT_EQ(stack.Count(), 3);  // the privileged unit, one light unit too many, the supply column
    EXPECT_EQ(CombineLinesWith("has been merged into " + std::to_string(combined.UID)), 2);
    EXPECT_EQ(CombineLinesWith("has his Privileged Combine status revoked"), c.revoked ? 1 : 0);
    EXPECT_EQ(combined.FormedLevel, c.revoked ? 0 : 3);
    ExpectListsRight();
    for (int32_t u = 0; u < stack.Count(); ++u) stack.GetUnit(u)->LockTurns = 1;
  }
}

TEST_F(CombiningTest, TheDeclarationStopsAsSoonAsTheFactionHasNoFreeLevelThreeSlot) {
  TModel* general = Models->Get(CombineKolbasin);
  ASSERT_NE(general, nullptr);
  RankedModel = general;
  SavedRank = general->LeaderRank;
  general->LeaderRank = 1;
  RemoveDivHQ = true;
  struct Case {
    const char* limits;
    int32_t declared;
  };
  for (const Case& c : {Case{"", 0}, Case{"0|0|1", 1}, Case{"0|0|2", 2}, Case{"0|0|5", 3}}) {
    SCOPED_TRACE(c.limits);
    Vol->TextSlots[TFaction::TextHQLimits] = c.limits;
    std::vector<TGroup*> lone;
    for (int32_t i = 0; i < 3; ++i) lone.push_back(NewUnit({{CombineKolbasin, 1}}).GetParentGroup());
    LockAllBut(lone);
    const int32_t free = Vol->GetFreeHQSlots(3);
    CombineForgetLog();
    ASSERT_TRUE(Engine->PrivilegedCombine(*Vol, *Theatre));
    EXPECT_EQ(CombineLinesWith("is now in Privileged Combine in"), c.declared);
    EXPECT_LE(c.declared, std::max(0, free));
    ExpectListsRight();
    for (TGroup* stack : lone) stack->GetUnit(0)->LockTurns = 1;
  }
}

// ---- Headquarters stacks turned into armies ----

class CombiningArmyTest : public AIHeadquartersTest {
 protected:
  void SetUp() override {
    AIHeadquartersTest::SetUp();
    SavedCombi = RemoveDivHQ;
    RemoveDivHQ = true;
    rulCommandChain = 1;
    // Ardenia's one army name is taken by the Army of the Marches: a second, free one lets a new army form.
    TFactionDef* def = Ard->GetFactionDef();
    ASSERT_NE(def, nullptr);
    AddedEntry = def->GHQEntries.AddNew(3, 1, 0, 0);
    TClassGen& entry = *def->GHQEntries.Get(AddedEntry);
    entry.Strs = {"ARD", "Second Army of the Marches", "GHQ_ARD.png"};
    entry.Ints = {1};
    Ard->FreeHQNames.Add(AddedEntry);
  }
  void TearDown() override {
    // The definitions are the program's: the added name must not reach the next test.
    if (AddedEntry >= 0) Ard->GetFactionDef()->GHQEntries.Delete(AddedEntry);
    RemoveDivHQ = SavedCombi;
    AIHeadquartersTest::TearDown();
  }
  bool SavedCombi = true;
  int32_t AddedEntry = -1;
};

TEST_F(CombiningArmyTest, AnAttachedStackUnderAnArmyLeaderAwayFromItsArmyLeavesItAndFormsAnArmyOfItsOwn) {
  constexpr int32_t far = 8;
  struct Case {
    const char* name;
    int32_t region;
    int32_t leaderDef;  // 0 a marshal (rank 3), 1 a general
    int32_t chain;
    bool detached;
  };
  const std::vector<Case> cases = {
      {"a marshal away from the army", far, 0, 1, true},
      {"a marshal beside the army", HQTestValmeuse, 0, 1, false},
      {"a general away from the army", far, 1, 1, false},
      {"a marshal away, a chain of 2 and no headquarters element", far, 0, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rulCommandChain = c.chain;
    for (auto& buffer : LogBuffers) buffer.clear();
    TArea& theatre = Western();
    ASSERT_TRUE(theatre.InAIRegions(far));
    TGroup& army = Named("Army of the Marches");
    TGroup& corps = AddBrigade(c.region, std::string("Corps of ") + c.name);
    TUnit* leader = corps.CreateUnit(c.leaderDef, -2, 4, std::string("Leader of ") + c.name);
    ASSERT_NE(leader, nullptr);
    ASSERT_TRUE(leader->CreateSubUnitsFromDef(-1, 100, 100, 0));
    corps.Update(3);
    corps.CreateHQStack(&army, false, false);
    ASSERT_TRUE(corps.IsAttachedToHQ());
    ASSERT_EQ(corps.GetLeaderRank() >= 3, c.leaderDef == 0);
    const int32_t uid = corps.UID;

    ASSERT_TRUE(Engine->PrivilegedCombine(*Ard, theatre));
    EXPECT_EQ(corps.IsAttachedToHQ(), !c.detached);
    const int32_t formed = CountAILines("_PCO_ (after Dismissal phase) " + std::to_string(uid) + " " +
                                        corps.GetName() + " has been formed up into an army");
    EXPECT_EQ(formed, corps.IsHQStack() ? 1 : 0);
    if (c.detached) {
      EXPECT_EQ(formed, 1);
    } else {
      EXPECT_FALSE(corps.IsHQStack());
    }
    ExpectListed(corps);
    ExpectListed(army);
    // Dealt with: the next case starts from the army alone.
    for (int32_t u = 0; u < corps.Count(); ++u) corps.GetUnit(u)->LockTurns = 1;
  }
}

}  // namespace tolk::testing
