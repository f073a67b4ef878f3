// Tests of the terrain abilities that speed a march: a sub-unit's own, its unit's best per family, its stack's units' and its commander's, each only on the terrains it names.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "definitions/abilities.h"
#include "definitions/terrains.h"
#include "force_fixture.h"
#include "movement_world.h"

namespace tolk::testing {
namespace {

constexpr int32_t Marsh = 3, Hills = 7;
constexpr int32_t TerrainKind = 1;

// A terrain ability of a scope and family granting param0, on the listed
// terrains only (none listed: everywhere), kept in defs.
TAbiDef& AddTerrainAbility(std::vector<std::unique_ptr<TAbiDef>>& defs, int32_t scope, int32_t family, int32_t param0,
                           const std::vector<int32_t>& terrains) {
  auto def = std::make_unique<TAbiDef>();
  def->UID = static_cast<int32_t>(defs.size());
  def->Kind = TerrainKind;
  def->Appliance = scope;
  def->Family = family;
  def->Params[0] = param0;
  def->Params[AbiAreaSlot] = AbiAnyValue;  // what the loader gives an ability without an area
  for (int32_t terrain : terrains) def->ListParams[0].Add(terrain);
  defs.push_back(std::move(def));
  return *defs.back();
}

class TerrainAbilitiesTest : public ForceTablesTest {
 protected:
  TAbiDef& Def(int32_t scope, int32_t family, int32_t param0, std::vector<int32_t> terrains = {}) {
    return AddTerrainAbility(defs_, scope, family, param0, terrains);
  }
  static void Give(int32_t modelUID, const TAbiDef& def, int32_t level) {
    GiveModelAbility(modelUID, def, level);
  }
  static void Rebuild(TGroup& stack) {
    for (int32_t i = 0; i < stack.Count(); ++i)
      for (int32_t j = 0; j < stack.GetUnit(i)->Count(); ++j) stack.GetUnit(i)->GetSubUnit(j)->RebuildAbilities();
  }

  std::vector<std::unique_ptr<TAbiDef>> defs_;
};

TEST_F(TerrainAbilitiesTest, EachScopeGrantsItsBonusOnlyOnItsTerrains) {
  // Own: 10 in the marsh, level 2.
  Give(Infantry, Def(AbiApplySelf, 1, 10, {Marsh}), 2);
  // Unit: the infantry's 4 everywhere at level 1, the guns' 1 in the marsh
  // at level 3; the same family, so the higher level alone counts.
  Give(Infantry, Def(AbiApplyUnit, 2, 4), 1);
  Give(Guns, Def(AbiApplyUnit, 2, 1, {Marsh}), 3);
  // Stack: 3 at level 2 from every infantry, counted once for its family.
  Give(Infantry, Def(AbiApplyGroup, 4, 3, {Hills}), 2);
  // Commander: 6 at level 1, everywhere.
  TAbiDef& command = Def(AbiApplyLeader, 6, 6);
  Give(Leader, command, 1);
  auto stack = MakeStack(FactionA, LandRegion, "Marsh Brigade");
  TUnit* brigade = AddUnitOf(*stack, BrigadeDef);
  AddUnitOf(*stack, LeaderDef);
  Rebuild(*stack);
  TSubUnit* infantry = brigade->GetSubUnit(0);
  ASSERT_EQ(infantry->ModelUID, Infantry);

  struct Case {
    int32_t terrain;
    int32_t own, unit, stackUnits, leader;
  } cases[] = {
      {Marsh, 10 + 5, 1 + 10, 0, 6},
      {Hills, 0, 4, 3 + 5, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.terrain);
    EXPECT_EQ(infantry->GetTerrainAbilityCost(c.terrain), c.own);
    EXPECT_EQ(brigade->CalcTerrainAbility(c.terrain), c.unit);
    EXPECT_EQ(brigade->GetTerrainAbility(c.terrain), c.unit);
    EXPECT_EQ(stack->GetUnitsTerrainAbility(c.terrain), c.stackUnits);
    EXPECT_EQ(stack->GetLeaderTerrainAbility(c.terrain), c.leader);
    // The sought scope decides: the own ability is no unit ability.
    const TAbiSubU* own = infantry->GetTerrainAbility(AbiApplySelf, c.terrain);
    EXPECT_EQ(own != nullptr, c.own != 0);
  }
  // The guns hold no ability of their own.
  EXPECT_EQ(brigade->GetSubUnit(brigade->Count() - 1)->GetTerrainAbilityCost(Marsh), 0);
  stack->ResetAbilityCaches();
  EXPECT_EQ(brigade->GetTerrainAbility(Marsh), 11);
  // A commander's ability bound to an area the stack is not in grants nothing.
  command.Params[AbiAreaSlot] = 5;
  EXPECT_EQ(stack->GetLeaderTerrainAbility(Hills), 0);
}

TEST_F(TerrainAbilitiesTest, AStackWithoutCommanderOrAbilitiesGainsNothing) {
  auto stack = MakeStack(FactionA, LandRegion, "Plain Brigade");
  TUnit* brigade = AddUnitOf(*stack, BrigadeDef);
  Rebuild(*stack);
  EXPECT_EQ(brigade->GetTerrainAbility(Marsh), 0);
  EXPECT_EQ(brigade->GetSubUnit(0)->GetTerrainAbilityCost(Marsh), 0);
  EXPECT_EQ(stack->GetUnitsTerrainAbility(Marsh), 0);
  EXPECT_EQ(stack->GetLeaderTerrainAbility(Marsh), 0);
  // Terrains outside the caches are computed, not stored.
  EXPECT_EQ(brigade->GetTerrainAbility(100000), 0);
  EXPECT_EQ(stack->GetUnitsTerrainAbility(-1), 0);
}

// The terrain caches of an element, a unit and a stack are made when a value
// is first asked, one not-computed entry per terrain of the table: each
// answer is the one computed without a cache, kept only for the terrain
// asked, and found again until the caches are reset. Without a terrain table,
// or for a terrain outside it, nothing is kept and every answer is computed.
TEST_F(TerrainAbilitiesTest, CachesAreMadeWhenFirstAskedAndKeepTheComputedAnswers) {
  Give(Infantry, Def(AbiApplySelf, 1, 10, {Marsh}), 2);
  Give(Infantry, Def(AbiApplyUnit, 2, 4), 1);
  Give(Infantry, Def(AbiApplyGroup, 4, 3, {Marsh}), 2);
  Give(Leader, Def(AbiApplyLeader, 6, 6), 1);
  struct TableScope {
    ~TableScope() { ResetTerrainDefs(); }
  } table;
  constexpr int32_t TerrainCount = 9;
  const auto makeTable = [] {
    TerrainDefs = std::make_unique<TTerrainDefs>(std::string("\\no-such-terrains-folder"));
    for (int32_t uid = 0; uid < TerrainCount; ++uid) {
      auto terrain = std::make_unique<TTerrainDef>();
      terrain->UID = uid;
      TerrainDefs->Add(std::move(terrain));
    }
  };
  // The four cached answers of one terrain, and the caches they are kept in.
  struct World {
    std::unique_ptr<TGroup> stack;
    TUnit* brigade = nullptr;
    TSubUnit* infantry = nullptr;
  };
  const auto makeWorld = [this] {
    World w;
    w.stack = MakeStack(FactionA, LandRegion, "Marsh Brigade");
    w.brigade = AddUnitOf(*w.stack, BrigadeDef);
    AddUnitOf(*w.stack, LeaderDef);
    Rebuild(*w.stack);
    w.infantry = w.brigade->GetSubUnit(0);
    return w;
  };
  const auto caches = [](const World& w) {
    return std::vector<const std::vector<int32_t>*>{&w.infantry->TerrainCostCache, &w.brigade->TerrainCostCache,
                                                    &w.stack->UnitAbilityCache, &w.stack->LeaderAbilityCache};
  };
  const auto ask = [](const World& w, int32_t terrain) {
    return std::vector<int32_t>{w.infantry->GetTerrainAbilityCost(terrain), w.brigade->GetTerrainAbility(terrain),
                                w.stack->GetUnitsTerrainAbility(terrain), w.stack->GetLeaderTerrainAbility(terrain)};
  };
  const std::vector<int32_t> marsh = {10 + 5, 4, 3 + 5, 6};

  // Without a terrain table: no cache is made, the answers are computed.
  {
    World w = makeWorld();
    EXPECT_EQ(ask(w, Marsh), marsh);
    for (const auto* cache : caches(w)) EXPECT_TRUE(cache->empty());
  }

  makeTable();
  World w = makeWorld();
  // Made, read or set up, nothing is known yet: the caches are empty.
  for (const auto* cache : caches(w)) EXPECT_TRUE(cache->empty());
  EXPECT_EQ(ask(w, Marsh), marsh);
  for (size_t c = 0; c < 4; ++c) {
    SCOPED_TRACE(c);
    const std::vector<int32_t>& cache = *caches(w)[c];
    ASSERT_EQ(cache.size(), static_cast<size_t>(TerrainCount));
    for (int32_t t = 0; t < TerrainCount; ++t)
      EXPECT_EQ(cache[static_cast<size_t>(t)], t == Marsh ? marsh[c] : CacheNotComputed) << t;
  }
  // A terrain outside the table is computed and kept nowhere.
  EXPECT_EQ(ask(w, TerrainCount + 4), (std::vector<int32_t>{0, 4, 0, 6}));
  for (const auto* cache : caches(w)) EXPECT_EQ(cache->size(), static_cast<size_t>(TerrainCount));
  // A kept answer is the one given: a value planted in each cache comes back.
  for (size_t c = 0; c < 4; ++c) const_cast<std::vector<int32_t>&>(*caches(w)[c])[Marsh] = 70 + static_cast<int32_t>(c);
  EXPECT_EQ(ask(w, Marsh), (std::vector<int32_t>{70, 71, 72, 73}));
  // Reset, they are computed again.
  w.stack->ResetAbilityCaches();
  EXPECT_EQ(ask(w, Marsh), marsh);
  // Set up anew, an element or unit forgets its answers, and finds them again.
  w.infantry->TerrainCostCache[Marsh] = 40;
  w.infantry->Init();
  w.infantry->RebuildAbilities();
  w.brigade->TerrainCostCache[Marsh] = 41;
  w.brigade->InitRuntime();
  EXPECT_EQ(w.infantry->GetTerrainAbilityCost(Marsh), marsh[0]);
  EXPECT_EQ(w.brigade->GetTerrainAbility(Marsh), marsh[1]);
}

// The same abilities in a world with a terrain table, where each unit and element keeps what it found per terrain.
class TerrainAbilityCachesTest : public MovementWorldTest {
 protected:
  static constexpr int32_t Marsh = Mire;
  TAbiDef& Def(int32_t scope, int32_t family, int32_t param0, std::vector<int32_t> terrains = {}) {
    return AddTerrainAbility(defs_, scope, family, param0, terrains);
  }

  std::vector<std::unique_ptr<TAbiDef>> defs_;
};

// A reset forgets the bonuses found, for the unit and for each of its elements, however many resets came between;
// and a reset with nothing found since leaves every entry unknown.
TEST_F(TerrainAbilityCachesTest, AResetForgetsTheBonusesFoundSinceTheLastOne) {
  TAbiDef& own = Def(AbiApplySelf, 1, 10, {Marsh});
  TAbiDef& shared = Def(AbiApplyUnit, 2, 4);
  GiveModelAbility(Infantry, own, 1);
  GiveModelAbility(Infantry, shared, 1);
  TGroup& stack = Stack(*own_, LandRegion, "Marsh Brigade");
  TUnit* brigade = AddUnitOf(stack, BrigadeDef, "1st Brigade");
  for (int32_t j = 0; j < brigade->Count(); ++j) brigade->GetSubUnit(j)->RebuildAbilities();
  TSubUnit* infantry = brigade->GetSubUnit(0);
  // Once asked, the marsh has its entry in both caches.
  brigade->GetTerrainAbility(Marsh);
  infantry->GetTerrainAbilityCost(Marsh);
  stack.ResetAbilityCaches();
  ASSERT_GT(brigade->TerrainCostCache.size(), static_cast<size_t>(Marsh));
  ASSERT_GT(infantry->TerrainCostCache.size(), static_cast<size_t>(Marsh));
  const auto allUnknown = [](const std::vector<int32_t>& cache) {
    for (const int32_t entry : cache)
      if (entry != CacheNotComputed) return false;
    return true;
  };
  struct Step {
    bool unitAsked, elementAsked;  // what is asked before the bonuses change
    int32_t resets;                // resets between the change and the next question
  } steps[] = {{true, true, 1}, {true, false, 1}, {false, true, 1}, {false, false, 1}, {true, true, 2}, {false, false, 3}};
  int32_t bonus = 10;
  for (const Step& step : steps) {
    SCOPED_TRACE(bonus);
    if (step.unitAsked) {
      EXPECT_EQ(brigade->GetTerrainAbility(Marsh), bonus - 6);
    }
    if (step.elementAsked) {
      EXPECT_EQ(infantry->GetTerrainAbilityCost(Marsh), bonus);
    }
    ++bonus;
    own.Params[0] = bonus;
    shared.Params[0] = bonus - 6;
    for (int32_t r = 0; r < step.resets; ++r) stack.ResetAbilityCaches();
    EXPECT_TRUE(allUnknown(brigade->TerrainCostCache));
    EXPECT_TRUE(allUnknown(infantry->TerrainCostCache));
    EXPECT_EQ(brigade->GetTerrainAbility(Marsh), bonus - 6);
    EXPECT_EQ(infantry->GetTerrainAbilityCost(Marsh), bonus);
    stack.ResetAbilityCaches();
  }
}

}  // namespace
}  // namespace tolk::testing
