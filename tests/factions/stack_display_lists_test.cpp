// Tests of the faction's map lists of stacks: one counter per region and kind, piles of stacks standing close
// together, the next stack of a pile in name order, and the small tag and pool services.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "faction_fixture.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/force_index.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "map/region.h"

namespace tolk::testing {
namespace {

// Models: 1 line infantry, 2 a leader. Definitions: 0 three infantry, 1 one infantry.
class StackDisplayTest : public FactionTest {
 protected:
  static constexpr int32_t Infantry = 1, Leader = 2;
  static constexpr int32_t BrigadeDef = 0, CompanyDef = 1;
  static constexpr int32_t Plain = 5, Hills = 6;

  StackDisplayTest() {
    Models = std::make_unique<TModels>();
    AddModel(0, "Unknown element", 199, 1, 0, LandKind, "CMN");
    AddModel(Infantry, "Line infantry", 21, 10, 0, LandKind, "ARD");
    AddModel(Leader, "General Brun", FamilyLeader, 1, 2, LandKind, "ARD");
    Models->Checked = true;
    UnitDefs = std::make_unique<TListUnitDefs>();
    FactionTest::AddDef(BrigadeDef, "Line Brigade", Infantry, 3, false);
    FactionTest::AddDef(CompanyDef, "Line Company", Infantry, 1, false);
    Ard = AddFaction(0);
  }
  ~StackDisplayTest() override {
    ResetGameFactions();
    TForceIndex::Reset();
    ResetUnitDefs();
    ResetModels();
  }

  // A land stack at the map point, with one unit of the definition.
  TGroup* Stack(int32_t region, const std::string& name, int32_t x, int32_t y, int32_t def = CompanyDef) {
    TGroup* group = Ard->CreateGroup(Ard->Regions->Fetch(region, true), -2, 1, false, 0, LandKind, name);
    TUnit* unit = group->CreateUnit(def, -2, 2, "Unit of " + name);
    unit->CreateSubUnitsFromDef(-1, -1, -1, 0);
    group->StartGameSpace = group->EndGameSpace = -1;
    group->StartSubSpace = group->EndSubSpace = region;
    group->StartX = group->EndX = x;
    group->StartY = group->EndY = y;
    return group;
  }

  static std::vector<std::string> Names(const std::vector<TGroup*>& groups) {
    std::vector<std::string> names;
    for (const TGroup* group : groups) names.push_back(group->Name);
    return names;
  }

  TFaction* Ard = nullptr;
};

TEST_F(StackDisplayTest, StacksWithinTenMapUnitsOnBothAxesFormOnePile) {
  struct Case {
    int32_t dx, dy;
    size_t counters;
    int32_t pileOfFirst;
  };
  // The second stack stands dx, dy from the first; the tolerance is 10 units.
  for (const Case& c : {Case{10, 10, 1, 2}, Case{11, 0, 2, 1}, Case{0, 11, 2, 1}, Case{-10, 0, 1, 2},
                        Case{0, -11, 2, 1}}) {
    SCOPED_TRACE(::testing::Message() << "dx " << c.dx << " dy " << c.dy);
    for (TGroup* group : Ard->Groups()) Ard->KillGroup(group, false);
    TGroup* a = Stack(Plain, "Alpha", 100, 100);
    Stack(Plain, "Bravo", 100 + c.dx, 100 + c.dy);
    Ard->BuildPiledDisplayGroups(nullptr);
    ASSERT_EQ(Ard->DisplayGroups.size(), c.counters);
    const TGroup* first = Ard->DisplayGroups.front();
    EXPECT_EQ(first->PileCount, c.pileOfFirst);
    EXPECT_FALSE(first->Piled);
    if (c.counters == 1) {
      EXPECT_TRUE((first == a ? Ard->Groups()[1] : a)->Piled) << "the piled stack is not drawn";
    }
  }
}

TEST_F(StackDisplayTest, AMovingStackIsNeverPiledAndStacksOfOtherRegionsNeverShareAPile) {
  TGroup* still = Stack(Plain, "Alpha", 100, 100);
  TGroup* moving = Stack(Plain, "Bravo", 102, 102);
  moving->EndSubSpace = Hills;
  TGroup* elsewhere = Stack(Hills, "Charlie", 100, 100);
  Ard->BuildPiledDisplayGroups(nullptr);
  EXPECT_EQ(Names(Ard->DisplayGroups), (std::vector<std::string>{"Charlie", "Bravo"}));
  // The moving stack is drawn on its own and counts its grid neighbours; the
  // still one beside it hides under it without raising that count.
  EXPECT_FALSE(moving->Piled);
  EXPECT_EQ(moving->PileCount, 2);
  EXPECT_TRUE(still->Piled);
  EXPECT_FALSE(elsewhere->Piled);
  EXPECT_EQ(elsewhere->PileCount, 1);
}

TEST_F(StackDisplayTest, TheSelectedStackIsDrawnLastWithThePileItStandsIn) {
  TGroup* a = Stack(Plain, "Alpha", 100, 100);
  Stack(Plain, "Bravo", 104, 100);
  TGroup* c = Stack(Plain, "Charlie", 300, 300);
  Ard->BuildPiledDisplayGroups(c);
  ASSERT_FALSE(Ard->DisplayGroups.empty());
  EXPECT_EQ(Ard->DisplayGroups.back(), c);
  EXPECT_FALSE(c->Piled);
  // The stacks of the selected stack's region are each drawn on their own.
  EXPECT_EQ(Ard->DisplayGroups.size(), 3u);
  EXPECT_FALSE(a->Piled);
}

TEST_F(StackDisplayTest, TheRegionListShowsTheHeaviestStackAndEveryStackInAStructure) {
  TGroup* light = Stack(Plain, "Light", 100, 100, CompanyDef);
  TGroup* heavy = Stack(Plain, "Heavy", 200, 100, BrigadeDef);
  TGroup* inFort = Stack(Plain, "Garrison", 150, 100, CompanyDef);
  inFort->InStructure = 1;
  Ard->BuildRegionDisplayGroups(true);
  EXPECT_EQ(Names(Ard->DisplayGroups), (std::vector<std::string>{"Garrison", "Heavy"}));
  // Without rebuild a filled list stays as it is.
  heavy->InStructure = 1;
  Ard->BuildRegionDisplayGroups(false);
  EXPECT_EQ(Names(Ard->DisplayGroups), (std::vector<std::string>{"Garrison", "Heavy"}));
  Ard->BuildRegionDisplayGroups(true);
  EXPECT_EQ(Names(Ard->DisplayGroups), (std::vector<std::string>{"Heavy", "Garrison", "Light"}));
  EXPECT_NE(light, nullptr);
}

TEST_F(StackDisplayTest, TheNextStackFollowsTheNameOrderAndWrapsBelowTheBound) {
  TGroup* alpha = Stack(Plain, "Alpha", 100, 100);
  TGroup* bravo = Stack(Plain, "Bravo", 100, 100);
  TGroup* charlie = Stack(Plain, "Charlie", 100, 100);
  TGroup* late = Stack(Plain, "ZZZZZ", 100, 100);
  TGroup* lower = Stack(Plain, "alpine", 100, 100);
  Stack(Plain, "Aaron", 5000, 5000);  // too far away to be a neighbour
  EXPECT_EQ(Ard->GetNextGroup(alpha), bravo);
  EXPECT_EQ(Ard->GetNextGroup(bravo), charlie);
  // Past the last name below "ZZZZZ" the choice wraps to the smallest name.
  EXPECT_EQ(Ard->GetNextGroup(charlie), alpha);
  EXPECT_EQ(Ard->GetNextGroup(late), alpha);
  EXPECT_EQ(Ard->GetNextGroup(lower), alpha);
  EXPECT_EQ(Ard->CountGridGroups(alpha), 5);
}

TEST_F(StackDisplayTest, ALoneStackIsItsOwnNextAndAStackOffTheMainMapIsRefused) {
  TGroup* alone = Stack(Hills, "Alone", 100, 100);
  EXPECT_EQ(Ard->GetNextGroup(alone), alone);
  alone->StartGameSpace = 2;
  EXPECT_EQ(Ard->GetNextGroup(alone), alone);
  EXPECT_EQ(Ard->CountGridGroups(alone), 0);
}

TEST_F(StackDisplayTest, TagTestsAndReplacementPools) {
  EXPECT_FALSE(Ard->IsPartOfNativeTag(""));
  EXPECT_FALSE(Ard->IsPartOfCoopTag(""));
  Ard->AILevel = 0;
  EXPECT_FALSE(Ard->IsAIControlled());
  Ard->AILevel = 2;
  EXPECT_TRUE(Ard->IsAIControlled());
  EXPECT_FALSE(Ard->HasRemplEntries(true));
  Ard->SetRemplNumber("ARD", 21, 3, true);
  EXPECT_TRUE(Ard->HasRemplEntries(true));
  EXPECT_FALSE(Ard->HasRemplEntries(false));
  ASSERT_NE(Ard->FindRemplPool("ARD", true), nullptr);
  EXPECT_EQ(Ard->FindRemplPool("ard", true), nullptr) << "the nation tag is compared exactly";
  EXPECT_EQ(Ard->FindRemplPool("ARD", false), nullptr);
}

TEST_F(StackDisplayTest, PowerValuesComeBackFromTheirSavedText) {
  Ard->TextSlots[TFaction::TextPowerTotals] = "7|x|9|11";
  Ard->RestorePowerValues();
  EXPECT_EQ(Ard->PowerTotals[0], 7);
  EXPECT_EQ(Ard->PowerTotals[1], 0);
  EXPECT_EQ(Ard->PowerTotals[2], 9);
  EXPECT_EQ(Ard->PowerTotals[3], 11);
}

}  // namespace
}  // namespace tolk::testing
