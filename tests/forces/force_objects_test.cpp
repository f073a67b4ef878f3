// Tests of sub-units, units and stacks built from the model and unit-definition tables, and of their links.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/log.h"
#include "definitions/terrains.h"
#include "forces/force_fixture.h"

namespace tolk {
namespace {

using testing::CountLogLines;
using testing::CountLogLinesWith;

class ForceObjectsTest : public testing::ForceTablesTest {};

TEST_F(ForceObjectsTest, StackBuiltFromUnitDefinition) {
  auto stack = MakeStack(FactionA, LandRegion, "Army of the Loire");
  ASSERT_NE(stack, nullptr);
  EXPECT_EQ(stack->UID, FirstGameUID);
  EXPECT_EQ(stack->GetName(), "Army of the Loire");
  EXPECT_EQ(stack->Posture, psDefensive);
  EXPECT_EQ(stack->InitialPosture, psDefensive);
  EXPECT_EQ(stack->LinkGroupUID, -1);
  EXPECT_EQ(stack->TargetFactionUID, -1);

  TUnit* brigade = AddUnitOf(*stack, BrigadeDef);
  ASSERT_NE(brigade, nullptr);
  TUnit* general = AddUnitOf(*stack, LeaderDef, "Brun's staff");
  ASSERT_NE(general, nullptr);
  ASSERT_EQ(stack->Count(), 2);
  EXPECT_EQ(stack->GetUnit(0), brigade);

  // Without its faction a unit is called after its definition.
  EXPECT_EQ(brigade->Name, "Line Brigade");
  EXPECT_EQ(brigade->UniqueTag, "Line Brigade");
  EXPECT_EQ(general->Name, "Brun's staff");
  EXPECT_EQ(brigade->UID, FirstGameUID + 1);
  EXPECT_EQ(brigade->UnitType, BrigadeDef);
  EXPECT_EQ(brigade->ParentGroupUID, stack->UID);
  EXPECT_EQ(brigade->GetParentGroup(), stack.get());
  EXPECT_EQ(brigade->StartSubSpace, LandRegion);
  EXPECT_EQ(brigade->FactionUID, FactionA);
  EXPECT_EQ(brigade->LockTurns, 0);
  EXPECT_EQ(brigade->RedeployFrom, -1);
  EXPECT_EQ(brigade->MoveTarget, -1);
  EXPECT_EQ(brigade->Supplied, 1);
  // A unit without a leader is active from the start.
  EXPECT_EQ(brigade->Activated, 1);

  // Three infantry, then two guns, each with full hits, cohesion and stores.
  ASSERT_EQ(brigade->Count(), 5);
  const int32_t models[] = {Infantry, Infantry, Infantry, Guns, Guns};
  for (int32_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    TSubUnit* s = brigade->GetSubUnit(i);
    EXPECT_EQ(s->UID, FirstGameUID + 2 + i);
    EXPECT_EQ(s->ModelUID, models[i]);
    EXPECT_EQ(s->Hits, Models->Get(models[i])->Hits);
    EXPECT_EQ(s->Cohesion, Models->Get(models[i])->Cohesion);
    EXPECT_EQ(s->Supply, 6);
    EXPECT_EQ(s->Ammo, 4);
    EXPECT_EQ(s->Power, 0);
    EXPECT_EQ(s->Promotable, 1);
    EXPECT_EQ(s->FactionUID, FactionA);
    EXPECT_EQ(s->UnitUID, brigade->UID);
    EXPECT_EQ(s->GetUnit(), brigade);
    EXPECT_EQ(s->GetGroup(), stack.get());
    EXPECT_EQ(s->GetRegionUID(), LandRegion);
    // No generated name without a faction: the unit fixed the model's Name
    // when it took the sub-unit.
    EXPECT_EQ(s->Name, Models->Get(models[i])->Name);
  }
  ASSERT_EQ(general->Count(), 1);
  EXPECT_TRUE(general->GetSubUnit(0)->IsLeader());
  EXPECT_EQ(general->GetLeader(), general->GetSubUnit(0));
  EXPECT_EQ(GameUIDCounter, FirstGameUID + 9);

  // Every object answers its UID through the index.
  EXPECT_EQ(TForceIndex::FindGroup(stack->UID), stack.get());
  EXPECT_EQ(TForceIndex::FindUnit(general->UID), general);
  EXPECT_EQ(TForceIndex::FindSubUnit(brigade->GetSubUnit(4)->UID), brigade->GetSubUnit(4));
  EXPECT_EQ(stack->GetUnitByUID(general->UID, true), general);
  EXPECT_EQ(stack->GetSubUnitByUID(brigade->GetSubUnit(2)->UID, true), brigade->GetSubUnit(2));
  EXPECT_EQ(brigade->GetByUID(brigade->GetSubUnit(1)->UID, true), brigade->GetSubUnit(1));
  EXPECT_EQ(stack->GetKind(), LandKind);
  // The stack's faction is not in the game's faction list: the general's
  // generated name reports it once, and nothing else is critical.
  EXPECT_EQ(CountLogLinesWith({"[Critical", "The faction of UID", "was not found"}), 1);
  EXPECT_EQ(CountLogLines("[Critical"), 1);
}

TEST_F(ForceObjectsTest, SubUnitCountsAndPercentagesOfACreatedUnit) {
  auto stack = MakeStack(FactionA, LandRegion, "Column");
  ASSERT_NE(stack, nullptr);
  struct Case {
    int32_t count, hitsPct, cohPct;
    int32_t subUnits, firstHits, firstCohesion;
  };
  // 4 of 3 infantry and 2 guns gives 3 infantry and 1 gun; -1 and 9 give all
  // five; a percentage of 0 still gives 1 hit and 1 cohesion point.
  const Case cases[] = {{4, -1, -1, 4, 10, 50}, {-1, -1, -1, 5, 10, 50}, {9, 50, 50, 5, 5, 25},
                        {2, 0, 0, 2, 1, 1},     {1, 15, 1, 1, 2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    TUnit* unit = stack->CreateUnit(BrigadeDef, -2, 2, "Test");
    ASSERT_NE(unit, nullptr);
    EXPECT_TRUE(unit->CreateSubUnitsFromDef(c.count, c.hitsPct, c.cohPct, 0));
    ASSERT_EQ(unit->Count(), c.subUnits);
    EXPECT_EQ(unit->GetSubUnit(0)->Hits, c.firstHits);
    EXPECT_EQ(unit->GetSubUnit(0)->Cohesion, c.firstCohesion);
  }
  // A single sub-unit without a leader takes the unit's name.
  EXPECT_EQ(stack->GetUnit(4)->GetSubUnit(0)->Name, "Test");
}

TEST_F(ForceObjectsTest, UnitKeepsItsDefinitionLimit) {
  auto stack = MakeStack(FactionA, LandRegion, "Post");
  TUnit* unit = stack->CreateUnit(SmallDef, -2, 2, "Post");
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->GetSubUnitLimit(), 2);
  EXPECT_NE(unit->CreateSubUnits(Infantry, 5, -1, -1, "_genName"), nullptr);
  EXPECT_EQ(unit->Count(), 2);
  EXPECT_EQ(TForceIndex::SubUnitCount(), 2) << "the refused sub-units were freed";
  EXPECT_EQ(unit->CreateSubUnits(99, 1, -1, -1, "_genName"), nullptr);
  EXPECT_EQ(CountLogLines("SubUnit Def is unknown, SubUnit creation ignored"), 1);
}

TEST_F(ForceObjectsTest, StacksOfWaterRegionsAndShipsAreNaval) {
  auto fleet = MakeStack(FactionA, SeaRegion, "Fleet");
  AddUnitOf(*fleet, SquadronDef);
  EXPECT_EQ(fleet->GetKind(), NavalKind);
  auto empty = MakeStack(FactionA, SeaRegion, "Nothing");
  EXPECT_EQ(empty->GetKind(), NavalKind) << "a stack without units counts as naval";
}

// Each failed check logs its own line, the first failing one only, and
// hands out no object.
TEST_F(ForceObjectsTest, CreationRecordsWithMissingData) {
  struct GroupCase {
    void (*change)(TGroupStruc&);
    const char* message;
  };
  const GroupCase groups[] = {
      {[](TGroupStruc& r) { r.FactionUID = -1; }, "Initialization failure on group creation, Faction data"},
      {[](TGroupStruc& r) { r.StartGameSpace = -1; }, "Initialization failure on group creation, StartGameSpace data"},
      {[](TGroupStruc& r) { r.StartSubSpace = -1; }, "Initialization failure on group creation, StartSubSpace data"},
      {[](TGroupStruc& r) { r.EndGameSpace = -1; }, "Initialization failure on group creation, EndGameSpace data"},
      {[](TGroupStruc& r) { r.EndSubSpace = -1; }, "Initialization failure on group creation, EndSubSpace data"},
      {[](TGroupStruc& r) { r.UID = -1; }, "Initialization failure on group creation, UID data"},
  };
  for (const GroupCase& c : groups) {
    SCOPED_TRACE(c.message);
    ResetLogger();
    TGroupStruc record;
    InitGroupStruc(record);
    record.StartGameSpace = record.EndGameSpace = MainMapUID;
    record.StartSubSpace = record.EndSubSpace = LandRegion;
    record.FactionUID = FactionA;
    c.change(record);
    EXPECT_EQ(TGroup::Create(record, 0), nullptr);
    EXPECT_EQ(CountLogLines(c.message), 1);
    EXPECT_EQ(CountLogLines("[Critical"), 1);
  }
  EXPECT_EQ(TForceIndex::GroupCount(), 0);

  ResetLogger();
  TUnitStruc unit;
  InitUnitStruc(unit);
  unit.RegionUID = LandRegion;
  EXPECT_EQ(TUnit::Create(unit), nullptr);
  EXPECT_EQ(CountLogLines("Initialization failure on unit creation, Faction data"), 1);
  EXPECT_EQ(CountLogLines("UnitType data"), 0);
  unit.FactionUID = FactionA;
  EXPECT_EQ(TUnit::Create(unit), nullptr);
  EXPECT_EQ(CountLogLines("Initialization failure on unit creation, UnitType data"), 1);

  TSubUnitStruc sub;
  InitSubUnitStruc(sub);
  sub.ModelUID = 42;
  sub.FactionUID = FactionA;
  EXPECT_EQ(TSubUnit::Create(nullptr, sub), nullptr);
  EXPECT_EQ(CountLogLines("Initialization failure on SubUnit creation, Model data"), 1);
  sub.ModelUID = Infantry;
  sub.FactionUID = -1;
  EXPECT_EQ(TSubUnit::Create(nullptr, sub), nullptr);
  EXPECT_EQ(CountLogLines("Initialization failure on SubUnit creation, FactionUID data"), 1);

  auto stack = MakeStack(FactionA, LandRegion, "Army");
  ResetLogger();
  EXPECT_EQ(stack->CreateUnit(77, -2, 2, "x"), nullptr);
  EXPECT_EQ(CountLogLines("Unit Def is unknown, Unit creation ignored"), 1);
  EXPECT_EQ(stack->Count(), 0);
}

TEST_F(ForceObjectsTest, SubUnitModelLookupAndGuardedModelChange) {
  TSubUnit s;
  s.ModelUID = Guns;
  EXPECT_EQ(s.GetModel(), Models->Get(Guns));
  s.ModelUID = Models->Count();  // one past the table: model 0
  EXPECT_EQ(s.GetModel(), Models->Get(0));
  s.ModelUID = -3;
  EXPECT_EQ(s.GetModel(), Models->Get(0));

  TSubUnit general;
  general.SetModelUID(Leader);  // from model 0 a leader may be taken
  EXPECT_EQ(general.ModelUID, Leader);
  general.SetModelUID(Infantry);
  EXPECT_EQ(general.ModelUID, Leader);
  EXPECT_EQ(CountLogLines("Conversion of a leader into a non leader is for now prohibited."), 1);
  TSubUnit soldier;
  soldier.SetModelUID(Infantry);
  soldier.SetModelUID(Leader);
  EXPECT_EQ(soldier.ModelUID, Infantry);
  EXPECT_EQ(CountLogLines("Conversion of a non leader into a leader is for now prohibited."), 1);
  soldier.SetModelUID(Guns);
  EXPECT_EQ(soldier.ModelUID, Guns);
}

TEST_F(ForceObjectsTest, LinksOfASubUnitOutsideAnyUnit) {
  TSubUnit s;
  s.UnitUID = -1;
  TUnit unit;
  s.SetUnitRef(&unit);
  EXPECT_EQ(s.GetUnit(), nullptr) << "UnitUID -1 means no unit, whatever the reference";
  EXPECT_EQ(s.GetGroup(), nullptr);
  EXPECT_EQ(s.GetRegionUID(), -1);
  s.ModelUID = Infantry;
  s.Name.clear();
  EXPECT_EQ(s.GetName(), "Line infantry");
  EXPECT_EQ(s.Name, "Line infantry") << "the name is fixed on first use";
}

TEST_F(ForceObjectsTest, BindingAUnitToAStack) {
  auto a = MakeStack(FactionA, LandRegion, "A");
  auto b = MakeStack(FactionA, LandRegion, "B");
  TUnit* unit = AddUnitOf(*a, BrigadeDef);
  ResetLogger();
  // A unit that still has its stack keeps it.
  EXPECT_TRUE(unit->Bind(b.get()));
  EXPECT_EQ(unit->GetParentGroup(), a.get());
  EXPECT_EQ(CountLogLines("is still attached to a group, use Unbind first"), 1);

  std::unique_ptr<TUnit> limbo = a->DetachUnit(unit);
  ASSERT_EQ(limbo.get(), unit);
  EXPECT_EQ(unit->ParentGroupUID, -1);
  EXPECT_EQ(unit->GetParentGroup(), nullptr);
  EXPECT_FALSE(unit->Unbind());
  b->Capacity = 0;
  ResetLogger();
  EXPECT_FALSE(unit->Bind(b.get()));
  EXPECT_EQ(CountLogLines("Group is full, should have been checked by group first"), 1);
  b->Capacity = -1;
  EXPECT_TRUE(unit->Bind(b.get()));
  EXPECT_EQ(unit->ParentGroupUID, b->UID);
  EXPECT_FALSE(unit->HasMoved());
}

TEST_F(ForceObjectsTest, StackCapacity) {
  auto stack = MakeStack(FactionA, LandRegion, "Small");
  stack->Capacity = 1;
  ASSERT_NE(AddUnitOf(*stack, LeaderDef), nullptr);
  EXPECT_TRUE(stack->IsFull());
  ResetLogger();
  EXPECT_EQ(stack->CreateUnit(BrigadeDef, -2, 2, "x"), nullptr);
  EXPECT_EQ(CountLogLines("[Critical"), 0) << "a full stack refuses without a line";
  EXPECT_EQ(TForceIndex::UnitCount(), 1);
}

TEST_F(ForceObjectsTest, PositionsChangeOnlyInsideTheirWindow) {
  auto stack = MakeStack(FactionA, LandRegion, "A");
  TUnit* unit = AddUnitOf(*stack, BrigadeDef);
  unit->MoveDays = 3;
  stack->SetStartSubSpace(9);
  EXPECT_EQ(stack->StartSubSpace, LandRegion);
  EXPECT_EQ(CountLogLines("not allowed to modify StartSubSpace property:"), 1);
  stack->PositionEditable = 1;
  stack->SetStartSubSpace(9);
  stack->PositionEditable = 0;
  EXPECT_EQ(stack->StartSubSpace, 9);
  EXPECT_EQ(unit->StartSubSpace, 9);
  EXPECT_EQ(unit->MoveDays, 0);
}

// The stack's list of elements is refilled in place: whether the list kept from the last call is longer, shorter
// or empty, it holds every element of every unit, in the units' order, and nothing else.
TEST_F(ForceObjectsTest, SubUnitListFollowsTheUnitsAsTheyChange) {
  auto stack = MakeStack(FactionA, LandRegion, "Corps");
  const auto expected = [&stack] {
    std::vector<TSubUnit*> all;
    for (int32_t u = 0; u < stack->Count(); ++u)
      for (int32_t i = 0; i < stack->GetUnit(u)->Count(); ++i) all.push_back(stack->GetUnit(u)->GetSubUnit(i));
    return all;
  };
  stack->BuildSubUnitList();
  EXPECT_TRUE(stack->SubUnits.empty()) << "a stack without units";
  TUnit* brigade = AddUnitOf(*stack, BrigadeDef);
  TUnit* empty = stack->CreateUnit(BrigadeDef, -2, 2, "Cadre");
  ASSERT_NE(AddUnitOf(*stack, LeaderDef), nullptr);
  ASSERT_NE(empty, nullptr);
  ASSERT_EQ(empty->Count(), 0);
  struct Case {
    const char* what;
    int32_t brigadeElements;  // the brigade keeps this many of its five
    int32_t emptyElements;    // the cadre gets this many infantry
    size_t listed;
  };
  // From an empty list to a full one, then one fewer, down to the leader alone, and up again past the first size.
  const Case cases[] = {{"grown from empty", 5, 0, 6},  {"one fewer", 4, 0, 5}, {"the leader alone", 0, 0, 1},
                        {"one more", 1, 0, 2},          {"a unit between grows", 1, 2, 4},
                        {"past the first size", 1, 6, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    while (brigade->Count() > c.brigadeElements) brigade->ExtractSubUnit(brigade->GetSubUnit(0)).reset();
    while (brigade->Count() < c.brigadeElements) brigade->CreateSubUnits(Infantry, 1, -1, -1, "E");
    while (empty->Count() < c.emptyElements) empty->CreateSubUnits(Infantry, 1, -1, -1, "E");
    stack->BuildSubUnitList();
    EXPECT_EQ(stack->SubUnits.size(), c.listed);
    EXPECT_EQ(stack->SubUnits, expected());
  }
}

// A unit's definition is the table's entry at the position of its UID, or else what the table's own look-up
// answers, with its line: a definition found past a gap in the numbering, or none.
TEST_F(ForceObjectsTest, UnitDefinitionAtItsPositionOrTheTablesAnswer) {
  // Position 4 holds the definition of UID 7: 4 is a gap, 7 lies past the end of the table.
  TUnitDef* past = AddDef(7, "Reserve Brigade", {{Infantry, 2}});
  auto stack = MakeStack(FactionA, LandRegion, "Depot");
  TUnit* unit = stack->CreateUnit(BrigadeDef, -2, 2, "Depot");
  ASSERT_NE(unit, nullptr);
  struct Case {
    int32_t type;
    int32_t expectedUID;  // -1: no definition
    int lines;            // the table's lines for a miss
  };
  const Case cases[] = {{BrigadeDef, BrigadeDef, 0}, {SmallDef, SmallDef, 0}, {4, -1, 1},
                        {5, -1, 1},                  {7, 7, 0},               {-1, -1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    unit->UnitType = c.type;
    ResetLogger();
    const TUnitDef* def = unit->GetUnitDef();
    EXPECT_EQ(CountLogLines("ListUnitDefs Index out of range"), c.lines);
    ResetLogger();
    EXPECT_EQ(def, UnitDefs->Get(c.type)) << "the table's own answer";
    EXPECT_EQ(CountLogLines("ListUnitDefs Index out of range"), c.lines);
    if (c.expectedUID < 0) {
      EXPECT_EQ(def, nullptr);
    } else {
      ASSERT_NE(def, nullptr);
      EXPECT_EQ(def->UID, c.expectedUID);
    }
  }
  unit->UnitType = 7;
  EXPECT_EQ(unit->GetUnitDef(), past);
}

// A stack and a unit ask the game's faction list; only the unit's miss is reported.
TEST_F(ForceObjectsTest, FactionOfAStackAndOfAUnit) {
  // The game's list holds the faction for this test alone, however it ends.
  struct GameListScope {
    GameListScope() { ResetGameFactions(); }
    ~GameListScope() { ResetGameFactions(); }
  } list;
  TFaction* faction = AddGameFaction(FactionA);
  auto stack = MakeStack(FactionA, LandRegion, "Home");
  TUnit* unit = stack->CreateUnit(BrigadeDef, -2, 2, "Home");
  ASSERT_NE(unit, nullptr);
  struct Case {
    int32_t factionUID;
    TFaction* expected;
    int unitLines;
  };
  const Case cases[] = {{FactionA, faction, 0}, {FactionB, nullptr, 1}, {-1, nullptr, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.factionUID);
    stack->FactionUID = c.factionUID;
    unit->FactionUID = c.factionUID;
    ResetLogger();
    EXPECT_EQ(stack->GetFaction(), c.expected);
    EXPECT_EQ(CountLogLines("The faction of UID"), 0);
    EXPECT_EQ(unit->GetFaction(), c.expected);
    EXPECT_EQ(CountLogLinesWith({"[Critical", "The faction of UID", "was not found"}), c.unitLines);
  }
}

// A new stack knows none of its terrain needs: one not-computed entry for each terrain of the table, whether the
// table is short enough for the entries to be copied in one block or longer.
TEST_F(ForceObjectsTest, NewStackKnowsNoTerrainNeed) {
  struct TableScope {
    ~TableScope() { ResetTerrainDefs(); }
  } table;
  for (const int32_t terrains : {0, 1, 63, 64, 65, 130}) {
    SCOPED_TRACE(terrains);
    TerrainDefs = std::make_unique<TTerrainDefs>(std::string("\\no-such-terrains-folder"));
    for (int32_t uid = 0; uid < terrains; ++uid) {
      auto terrain = std::make_unique<TTerrainDef>();
      terrain->UID = uid;
      TerrainDefs->Add(std::move(terrain));
    }
    auto stack = MakeStack(FactionA, LandRegion, "Camp");
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->TerrainCache, std::vector<int32_t>(static_cast<size_t>(terrains), CacheNotComputed));
  }
}

}  // namespace
}  // namespace tolk
