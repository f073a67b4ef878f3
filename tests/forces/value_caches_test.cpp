// The value caches of units and stacks: no cached value outlives a merge, a loss, a model change or a load.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/save_blocks.h"
#include "force_fixture.h"

namespace tolk::testing {
namespace {

// A brigade (three companies of weight 3 and 10 hits, two batteries of
// weight 5 and 4 hits) and a detachment (one company): weight 22.
class ValueCachesTest : public ForceTablesTest {
 protected:
  ValueCachesTest() {
    Models->Get(Infantry)->Weight = 3;
    Models->Get(Guns)->Weight = 5;
    stack_ = MakeStack(FactionA, LandRegion, "First Corps");
    brigade_ = AddUnitOf(*stack_, BrigadeDef, "1st Brigade");
    detachment_ = AddUnitOf(*stack_, SmallDef, "Outpost");
  }

  // Fills the stack's weight and the brigade's strength caches.
  void FillCaches() {
    ASSERT_EQ(stack_->GetTotalWeight(), 22);
    ASSERT_EQ(stack_->WeightCache, 22);
    ASSERT_EQ(brigade_->GetCachedStrengthPct(), 100);
  }

  TSubUnit* FirstOfModel(const TUnit& unit, int32_t model) const {
    for (int32_t i = 0; i < unit.Count(); ++i)
      if (unit.GetSubUnit(i)->ModelUID == model) return unit.GetSubUnit(i);
    return nullptr;
  }

  std::unique_ptr<TGroup> stack_;
  TUnit* brigade_ = nullptr;
  TUnit* detachment_ = nullptr;
};

TEST_F(ValueCachesTest, NoCacheSurvivesAMerge) {
  FillCaches();
  // A new unit joins the stack.
  AddUnitOf(*stack_, SmallDef, "Reserve");
  EXPECT_EQ(stack_->GetTotalWeight(), 25);
  // Another stack is merged in.
  auto other = MakeStack(FactionA, LandRegion, "Second Corps");
  AddUnitOf(*other, SmallDef, "Scouts");
  TGroup* merged = other.get();
  stack_->AddGroup(merged, false, false);
  ASSERT_EQ(other->Count(), 0);
  EXPECT_EQ(stack_->GetTotalWeight(), 28);
  // A wrecked company of the detachment joins the brigade: the brigade's
  // strength and the stack's caches follow.
  TSubUnit* wreck = detachment_->GetSubUnit(0);
  wreck->Hits = 0;
  stack_->GetTotalWeight();
  ASSERT_TRUE(brigade_->AddSubUnit(wreck));
  EXPECT_EQ(stack_->WeightCache, -1);
  EXPECT_EQ(brigade_->GetCachedStrengthPct(), brigade_->GetStrengthPct(false));
  EXPECT_LT(brigade_->GetCachedStrengthPct(), 100);
}

// The unit's class is cached too: read while the unit was still empty (its
// stack refreshes a joining unit before its sub-units exist), it must follow
// the sub-units that come and go afterwards.
TEST_F(ValueCachesTest, TheUnitsClassFollowsItsSubUnits) {
  Models->Get(Infantry)->ModelClass = 0;
  Models->Get(Guns)->ModelClass = 4;
  TUnit* battery = stack_->CreateUnit(SmallDef, -2, 2, "_genName");
  ASSERT_NE(battery, nullptr);
  EXPECT_EQ(battery->GetClass(), 0);
  ASSERT_TRUE(battery->AddSubUnit(FirstOfModel(*brigade_, Guns)));
  EXPECT_EQ(battery->GetClass(), 4);
  std::unique_ptr<TSubUnit> guns = battery->ExtractSubUnit(battery->GetSubUnit(0));
  ASSERT_NE(guns, nullptr);
  ASSERT_TRUE(battery->AddSubUnit(FirstOfModel(*brigade_, Infantry)));
  EXPECT_EQ(battery->GetClass(), 0);
}

// A unit's class is the lowest class of its elements that are not pure leaders, as trying the classes one by one
// from the lowest over every element finds it; an element of a class past the last is reported.
TEST_F(ValueCachesTest, TheUnitsClassIsTheLowestOfItsElementsButPureLeaders) {
  const auto triedOneByOne = [](const TUnit& unit) {
    for (int32_t c = 0; c <= 6; ++c)
      for (int32_t i = 0; i < unit.Count(); ++i) {
        const TSubUnit& element = *unit.GetSubUnit(i);
        const TModel* model = element.GetModel();
        const int32_t modelClass = model ? model->ModelClass : 0;
        if (modelClass > 6) return 0;
        if (!element.IsPureLeader() && modelClass == c) return c;
      }
    return 0;
  };
  TUnit* general = AddUnitOf(*stack_, LeaderDef, "General Brun");
  ASSERT_TRUE(general->GetSubUnit(0)->IsPureLeader());
  ASSERT_TRUE(general->AddSubUnit(FirstOfModel(*brigade_, Infantry)));
  struct Case {
    int32_t infantry, guns, leader;
    int32_t brigade, staff;  // the classes of the brigade (infantry and guns) and of the general's staff
    bool reported;
  } cases[] = {
      {0, 4, 1, 0, 0, false}, {3, 5, 1, 3, 3, false}, {6, 2, 1, 2, 6, false}, {-1, 5, 2, 5, 0, false},
      {-1, -1, 0, 0, 0, false}, {4, 4, 3, 4, 4, false}, {5, 7, 1, 0, 5, true},  {8, 2, 1, 0, 0, true},
      {0, 7, 1, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.infantry) + " " + std::to_string(c.guns) + " " + std::to_string(c.leader));
    Models->Get(Infantry)->ModelClass = c.infantry;
    Models->Get(Guns)->ModelClass = c.guns;
    Models->Get(Leader)->ModelClass = c.leader;
    const uint64_t before = LogLinesAdded;
    EXPECT_EQ(brigade_->GetSubType(), c.brigade);
    EXPECT_EQ(brigade_->GetSubType(), triedOneByOne(*brigade_));
    EXPECT_EQ(LogLinesAdded - before, c.reported ? 2u : 0u);
    EXPECT_EQ(brigade_->GetClass(), c.brigade);
    EXPECT_EQ(general->GetSubType(), c.staff);
    EXPECT_EQ(general->GetSubType(), triedOneByOne(*general));
  }
  // A general whose rank (2) its modifier takes to 0 leads no more: his one-hit element is no pure leader, and its
  // class counts.
  Models->Get(Infantry)->ModelClass = 5;
  Models->Get(Leader)->ModelClass = 2;
  TSubUnit* leader = general->GetSubUnit(0)->ModelUID == Leader ? general->GetSubUnit(0) : general->GetSubUnit(1);
  ASSERT_EQ(leader->ModelUID, Leader);
  struct Rank {
    int32_t mod;
    int32_t staff;
  } ranks[] = {{0, 5}, {-1, 5}, {-2, 2}};
  for (const Rank& r : ranks) {
    SCOPED_TRACE(r.mod);
    leader->RankMod = r.mod;
    EXPECT_EQ(general->GetSubType(), r.staff);
    EXPECT_EQ(general->GetSubType(), triedOneByOne(*general));
  }
}

// A unit's class reads each element's model as looking it up would: an element whose model record stands away from
// its UID's place (a table at odds with itself) writes a line at each of the two look-ups (its class and whether it is
// a pure leader) and, found nowhere, ends the search at class 0; an element after it is not looked up at all. A UID
// past the table takes model 0.
TEST_F(ValueCachesTest, TheUnitsClassLooksEachModelUpAsOften) {
  constexpr int32_t PastTheTable = ModelPastTheTable, Unknown = 0;
  Models->Get(Infantry)->ModelClass = 3;
  Models->Get(Guns)->ModelClass = 2;
  Models->Get(Leader)->ModelClass = 1;
  Models->Get(Unknown)->ModelClass = 5;
  struct Case {
    const char* what;
    std::vector<int32_t> models;
    int32_t away;  // the model whose record is moved off its UID, -1 none
    int32_t unitClass;
    int lines;
  } cases[] = {
      {"the lowest class", {Infantry, Guns}, -1, 2, 0},
      {"a pure leader is passed over", {Leader, Infantry}, -1, 3, 0},
      {"a model away first", {Infantry, Guns}, Infantry, 0, 2},
      {"a model away after a class", {Guns, Infantry}, Infantry, 0, 2},
      {"a leader's model away", {Guns, Leader}, Leader, 0, 2},
      {"a second element of the model away is not looked up", {Infantry, Infantry}, Infantry, 0, 2},
      {"a lone element of a model away", {Guns}, Guns, 0, 2},
      {"a UID past the table takes model 0", {Guns, PastTheTable}, -1, 2, 0},
      {"a lone UID past the table", {PastTheTable}, -1, 5, 0},
      {"a UID past the table while model 0 is away", {Guns, PastTheTable}, Unknown, 0, 2},
      {"a model away beside a good one", {Infantry, Leader, Guns}, Leader, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TUnit* unit = ElementsOfModels(*stack_, c.models);
    ASSERT_EQ(unit->Count(), static_cast<int32_t>(c.models.size()));
    int32_t unitClass = -2;
    const int lines = DiscrepancyLinesWithModelAway(c.away, [&] { unitClass = unit->GetSubType(); });
    EXPECT_EQ(unitClass, c.unitClass);
    EXPECT_EQ(lines, c.lines);
  }
}

TEST_F(ValueCachesTest, NoCacheSurvivesALoss) {
  FillCaches();
  // A unit lost from the stack.
  std::unique_ptr<TUnit> lost = stack_->ExtractUnit(detachment_);
  ASSERT_NE(lost, nullptr);
  EXPECT_EQ(stack_->GetTotalWeight(), 19);
  // A battery lost from the brigade.
  std::unique_ptr<TSubUnit> battery = brigade_->ExtractSubUnit(FirstOfModel(*brigade_, Guns));
  ASSERT_NE(battery, nullptr);
  EXPECT_EQ(stack_->GetTotalWeight(), 14);
  // A company wrecked, then the other battery lost: the strength is that of
  // the unit as it is now.
  FirstOfModel(*brigade_, Infantry)->Hits = 0;
  std::unique_ptr<TSubUnit> second = brigade_->ExtractSubUnit(FirstOfModel(*brigade_, Guns));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(brigade_->GetCachedStrengthPct(), brigade_->GetStrengthPct(false));
  EXPECT_LT(brigade_->GetCachedStrengthPct(), 100);
}

TEST_F(ValueCachesTest, NoCacheSurvivesAModelChange) {
  FillCaches();
  // A battery re-equipped as a company: weight 3 instead of 5, and its 4
  // hits are now less than a company's 10.
  TSubUnit* battery = FirstOfModel(*brigade_, Guns);
  battery->ChangeModelType(Infantry, true);
  ASSERT_EQ(battery->ModelUID, Infantry);
  EXPECT_EQ(stack_->WeightCache, -1);
  EXPECT_EQ(stack_->GetTotalWeight(), 20);
  EXPECT_EQ(brigade_->GetCachedStrengthPct(), brigade_->GetStrengthPct(false));
  EXPECT_LT(brigade_->GetCachedStrengthPct(), 100);
  // A refused change (a company cannot become a leader) keeps the caches.
  stack_->GetTotalWeight();
  battery->SetModelUID(Leader);
  EXPECT_EQ(battery->ModelUID, Infantry);
  EXPECT_EQ(stack_->WeightCache, 20);
}

TEST_F(ValueCachesTest, NoCacheSurvivesALoad) {
  FillCaches();
  // Caches left stale on purpose: the company's loss is not yet seen.
  FirstOfModel(*brigade_, Infantry)->Hits = 0;
  stack_->WeightCache = 99;
  ASSERT_EQ(brigade_->GetCachedStrengthPct(), 100);
  TextLines written;
  ASSERT_TRUE(stack_->Serialize(written));
  TForceIndex::Reset();
  auto back = TGroup::Create(written);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->Count(), 2);
  EXPECT_EQ(back->WeightCache, -1);
  EXPECT_EQ(back->GetTotalWeight(), 22);
  const TUnit& brigade = *back->GetUnit(0);
  EXPECT_EQ(brigade.GetCachedStrengthPct(), brigade.GetStrengthPct(false));
  EXPECT_LT(brigade.GetCachedStrengthPct(), 100);
  back.reset();
  TForceIndex::Reset();
}

}  // namespace
}  // namespace tolk::testing
