// Tests of the forts a stack builds with its own units, and of a refused build that keeps them.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/log.h"
#include "definitions/structures.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "force_fixture.h"
#include "map/region.h"
#include "map/region_defs.h"
#include "map/region_table.h"

namespace tolk::testing {
namespace {

constexpr int32_t FortUID = 0;

// Faction A with a record of the land region; a fort definition that needs
// as many sub-units of the brigade's class as a brigade holds (5), up to level 2.
class StackStructuresTest : public ForceTablesTest {
 protected:
  StackStructuresTest() {
    RegionDefs = std::make_unique<TRegionDefs>();
    for (int32_t uid = 0; uid <= SeaRegion; ++uid) {
      auto def = std::make_unique<TRegionDef>();
      def->UID = uid;
      def->Name = "Region " + std::to_string(uid);
      RegionDefs->Add(std::move(def));
    }
    GameFactions().AddFaction(TFaction::CreateWithUID(&GameFactions(), FactionA));
    stack_ = MakeStack(FactionA, LandRegion, "Builders");
    AddUnitOf(*stack_, BrigadeDef);
    AddUnitOf(*stack_, LeaderDef);
    brigadeClass_ = stack_->GetUnit(0)->GetClass();
    StrucDefs = std::make_unique<TStrucDefs>(std::string("\\no-such-structures-folder"));
    TStrucDefStruc rec;
    rec.UID = FortUID;
    rec.Name = "Redoubt";
    rec.Kind = skFort;
    rec.MaxLevel = 2;
    rec.BuildLevel = 1;
    rec.EltSubType = {brigadeClass_, -1, -1};
    rec.EltAmount = {5, 999, 999};
    StrucDefs->TUIDObjectList::Add(std::make_unique<TStrucDef>(rec));
    ResetLogger();
  }
  ~StackStructuresTest() override {
    stack_.reset();
    GameFactions().Clear();
    ResetStrucDefs();
    ResetRegionDefs();
  }

  TRegion& Record() { return *stack_->pStartRegion(); }

  std::unique_ptr<TGroup> stack_;
  int32_t brigadeClass_ = 0;
};

TEST_F(StackStructuresTest, BuildingAFortUsesTheBrigadeAndRaisesItAfterwards) {
  ASSERT_TRUE(stack_->CanPayStruc(SpecOrderBuildFort));
  EXPECT_NE(stack_->CanBuildStruc(SpecOrderBuildFort), 0);
  stack_->BuildStructure(SpecOrderBuildFort);
  const TStructure* fort = Record().Structures.GetStrucByDef(FortUID);
  ASSERT_NE(fort, nullptr);
  EXPECT_EQ(fort->Level, 1);
  EXPECT_TRUE(fort->IsFort());
  // The brigade went into the fort; the leader stays.
  ASSERT_EQ(stack_->Count(), 1);
  EXPECT_TRUE(stack_->GetUnit(0)->IsLeaderOnly());

  // A second brigade raises the same fort instead of building another.
  AddUnitOf(*stack_, BrigadeDef);
  stack_->BuildStructure(SpecOrderBuildFort);
  EXPECT_EQ(Record().Structures.Count(), 1);
  EXPECT_EQ(Record().Structures.GetStrucByDef(FortUID)->Level, 2);
  EXPECT_EQ(stack_->Count(), 1);
}

TEST_F(StackStructuresTest, RefusedBuildsKeepTheirUnits) {
  // At its highest level the fort is not raised, and the brigade stays.
  stack_->BuildStructure(SpecOrderBuildFort);
  AddUnitOf(*stack_, BrigadeDef);
  stack_->BuildStructure(SpecOrderBuildFort);
  AddUnitOf(*stack_, BrigadeDef);
  ASSERT_EQ(Record().Structures.GetStrucByDef(FortUID)->Level, 2);
  const int32_t before = stack_->Count();
  stack_->BuildStructure(SpecOrderBuildFort);
  EXPECT_EQ(Record().Structures.GetStrucByDef(FortUID)->Level, 2);
  EXPECT_EQ(stack_->Count(), before);
}

TEST_F(StackStructuresTest, UncoveredSlotsBuildNothingAndKeepTheUnits) {
  // Too weak a brigade does not count: below half health.
  TUnit* brigade = stack_->GetUnit(0);
  for (int32_t i = 0; i < brigade->Count(); ++i) {
    TSubUnit* subUnit = brigade->GetSubUnit(i);
    subUnit->Hits = subUnit->GetModel()->Hits * 49 / 100;
  }
  EXPECT_FALSE(stack_->CanPayStruc(SpecOrderBuildFort));
  EXPECT_EQ(stack_->CanBuildStruc(SpecOrderBuildFort), 0);
  stack_->BuildStructure(SpecOrderBuildFort);
  EXPECT_EQ(Record().Structures.Count(), 0);
  EXPECT_EQ(stack_->Count(), 2);

  // In editor mode the build goes on without the list, but still builds
  // only when the slots are covered, and keeps the units otherwise.
  EditorMode = true;
  StrucDefs->Get(FortUID)->EltAmount = {6, 999, 999};
  for (int32_t i = 0; i < brigade->Count(); ++i) brigade->GetSubUnit(i)->Hits = brigade->GetSubUnit(i)->GetModel()->Hits;
  stack_->BuildStructure(SpecOrderBuildFort);
  EXPECT_EQ(Record().Structures.Count(), 0);
  EXPECT_EQ(stack_->Count(), 2);
}

TEST_F(StackStructuresTest, OnlyFortAndDepotOrdersAreHandled) {
  stack_->BuildStructure(5);
  ASSERT_FALSE(LogBuffers[ChannelMain].empty());
  EXPECT_NE(LogBuffers[ChannelMain].back().find("is not handled"), std::string::npos);
  EXPECT_EQ(stack_->Count(), 2);
}

TEST_F(StackStructuresTest, DefinitionWithoutElementsIsNeverBuildable) {
  StrucDefs->Get(FortUID)->EltSubType = {-1, -1, -1};
  std::vector<TStrucDef*> list;
  EXPECT_EQ(stack_->GetBuildableStrucList(list), 0);
  EXPECT_TRUE(list.empty());
}

}  // namespace
}  // namespace tolk::testing
