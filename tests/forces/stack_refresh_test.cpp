// Stack refresh: the depths of TGroup.Update, the automatic name, the two-line counter label, and the totals and averages.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/log.h"
#include "core/text_fitting.h"
#include "definitions/abilities.h"
#include "factions/factions.h"
#include "force_fixture.h"
#include "map/region_defs.h"
#include "map/region_table.h"

namespace tolk::testing {
namespace {

class StackRefreshTest : public ForceTablesTest {
 protected:
  StackRefreshTest() { stack_ = MakeStack(FactionA, LandRegion, "Refreshed"); }

  // A stack of units of the definitions in their order; the leaders' elements, with their seniority modifiers in
  // that order, go to leaders.
  static std::unique_ptr<TGroup> SearchedStack(const std::vector<int32_t>& defs, const std::vector<int32_t>& mods,
                                               std::vector<TSubUnit*>& leaders) {
    std::unique_ptr<TGroup> stack = MakeStack(FactionA, LandRegion, "Searched");
    for (const int32_t def : defs) {
      TUnit* unit = AddUnitOf(*stack, def);
      if (unit && def == LeaderDef) leaders.push_back(unit->GetSubUnit(0));
    }
    for (size_t i = 0; i < leaders.size() && i < mods.size(); ++i) leaders[i]->SeniorityMod = mods[i];
    return stack;
  }

  // A new ability of family 9 of the kind and scope, numbered after those made before it and kept among them.
  static TAbiDef& AddAbilityDef(std::vector<std::unique_ptr<TAbiDef>>& defs, int32_t kind, int32_t appliance) {
    auto def = std::make_unique<TAbiDef>();
    def->UID = static_cast<int32_t>(defs.size());
    def->Kind = kind;
    def->Appliance = appliance;
    def->Family = 9;
    defs.push_back(std::move(def));
    return *defs.back();
  }

  // An ability given to a model, of a kind, scope and level, shaped further where asked; whether the gathering is to
  // list it, and what the case is.
  struct AbilityGrant {
    const char* what;
    int32_t model, kind, appliance, level;
    bool listed;
    std::function<void(TAbiDef&)> shape;
  };

  // The grants given, numbered in their order; the ability of the kind `rising` gains one level for each level of
  // experience.
  void GiveAbilities(std::span<const AbilityGrant> grants, int32_t rising, std::vector<std::unique_ptr<TAbiDef>>& defs) {
    for (const AbilityGrant& g : grants) {
      TAbiDef& def = AddAbilityDef(defs, g.kind, g.appliance);
      if (g.shape) g.shape(def);
      GiveModelAbility(g.model, def, g.level);
      if (g.kind == rising) Models->Get(g.model)->Abilities.back()->ProgRate = 1;
    }
  }

  // A carrying (or other) ability given to a model: its kind, scope, level and room, and whether it may be used.
  struct RoomGrant {
    int32_t model, kind, appliance, level, room;
    bool usable;
  };

  // The stack's two brigades (not activated) and its general, after the models were given the grants: their
  // elements, in the order of the units.
  std::vector<TSubUnit*> BrigadesAndGeneralWith(std::span<const RoomGrant> grants,
                                                std::vector<std::unique_ptr<TAbiDef>>& defs) {
    for (const RoomGrant& g : grants) {
      TAbiDef& def = AddAbilityDef(defs, g.kind, g.appliance);
      def.Params[0] = g.room;
      if (!g.usable) def.Params[30] = 1;
      GiveModelAbility(g.model, def, g.level);
    }
    TUnit* first = AddUnitOf(*stack_, BrigadeDef);
    TUnit* second = AddUnitOf(*stack_, BrigadeDef);
    TUnit* general = AddUnitOf(*stack_, LeaderDef);
    std::vector<TSubUnit*> elements;
    if (!first || !second || !general) return elements;
    first->Activated = second->Activated = 0;
    for (TUnit* unit : {first, second, general})
      for (int32_t i = 0; i < unit->Count(); ++i) elements.push_back(unit->GetSubUnit(i));
    return elements;
  }

  std::unique_ptr<TGroup> stack_;
};

// The sort puts the units of higher keys first and keeps units of equal keys in the order they had, in a small stack
// and in a large one alike: units of one definition, made alike, have equal keys, and follow one another in the
// order they were made, their definitions in the order a stack of one unit of each gets.
TEST_F(StackRefreshTest, TheSortKeepsUnitsOfEqualKeysInTheirOrder) {
  const auto uidsOf = [](const TGroup& stack) {
    std::vector<int32_t> uids;
    for (int32_t i = 0; i < stack.Count(); ++i) uids.push_back(stack.GetUnit(i)->UID);
    return uids;
  };
  // The order of the definitions, from a stack of one unit of each, made in both orders.
  std::vector<int32_t> defOrder;
  for (const bool brigadeFirst : {true, false}) {
    auto probe = MakeStack(FactionA, LandRegion, "Probe");
    for (const int32_t def : brigadeFirst ? std::vector<int32_t>{BrigadeDef, SmallDef, LeaderDef}
                                          : std::vector<int32_t>{LeaderDef, SmallDef, BrigadeDef})
      AddUnitOf(*probe, def);
    probe->SortUnits();
    std::vector<int32_t> order;
    for (int32_t i = 0; i < probe->Count(); ++i) order.push_back(probe->GetUnit(i)->UnitType);
    if (defOrder.empty()) defOrder = order;
    ASSERT_EQ(order, defOrder) << "the three definitions have keys of their own";
  }
  // Up to sixteen units are sorted in place, more by the library's stable sort: both sides of that edge.
  for (const int32_t units : {5, 15, 16, 17, 25}) {
    SCOPED_TRACE(units);
    auto stack = MakeStack(FactionA, LandRegion, "Sorted");
    std::vector<int32_t> made[3];  // per place in defOrder, the units' UIDs in the order they were made
    const auto add = [&](int32_t def) {
      const TUnit* unit = AddUnitOf(*stack, def);
      for (size_t place = 0; place < defOrder.size(); ++place)
        if (defOrder[place] == def) made[place].push_back(unit->UID);
    };
    for (int32_t i = 0; i < units; ++i) add(i == units / 2 ? LeaderDef : i % 2 == 0 ? SmallDef : BrigadeDef);
    std::vector<int32_t> expected;
    for (const auto& uids : made) expected.insert(expected.end(), uids.begin(), uids.end());
    stack->SortUnits();
    EXPECT_EQ(uidsOf(*stack), expected);
    TGroup::TSortPowers noted;
    stack->SortUnits(&noted);
    EXPECT_EQ(uidsOf(*stack), expected);
  }
}

// A full refresh records which ability kinds the stack holds (stack and leader scope) and which each unit holds
// (unit scope): each kind follows the elements of its scope that hold it, and reads false again once the last
// element that held it has lost it.
TEST_F(StackRefreshTest, AbilityKindsFollowTheElementsThatHoldThem) {
  constexpr int32_t StackKind = 17, UnitKind = 5, LeaderKind = 9;
  struct Grant {
    int32_t model, kind, appliance;
  };
  const Grant grants[] = {
      {Guns, StackKind, AbiApplyGroup}, {Guns, UnitKind, AbiApplyUnit}, {Leader, LeaderKind, AbiApplyLeader}};
  std::vector<std::unique_ptr<TAbiDef>> defs;
  for (const Grant& g : grants) GiveModelAbility(g.model, AddAbilityDef(defs, g.kind, g.appliance));
  TUnit* brigade = AddUnitOf(*stack_, BrigadeDef);   // infantry and guns
  TUnit* outpost = AddUnitOf(*stack_, SmallDef);     // infantry
  TUnit* general = AddUnitOf(*stack_, LeaderDef);    // the leader
  const auto rebuild = [&] {
    for (TUnit* unit : {brigade, outpost, general})
      for (int32_t i = 0; i < unit->Count(); ++i) unit->GetSubUnit(i)->RebuildAbilities();
    stack_->Update(3);
  };
  rebuild();
  for (int32_t kind = 0; kind < AbilityKindCount; ++kind) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(stack_->AbilityPresent[static_cast<size_t>(kind)], kind == StackKind || kind == LeaderKind);
    EXPECT_EQ(brigade->AbilityKinds[static_cast<size_t>(kind)], kind == UnitKind);
    EXPECT_FALSE(outpost->AbilityKinds[static_cast<size_t>(kind)]);
    EXPECT_FALSE(general->AbilityKinds[static_cast<size_t>(kind)]);
  }

  // The guns lose their abilities: their kinds read false after the next refresh, the leader's stays.
  Models->Get(Guns)->Abilities.clear();
  rebuild();
  EXPECT_FALSE(stack_->AbilityPresent[StackKind]);
  EXPECT_TRUE(stack_->AbilityPresent[LeaderKind]);
  EXPECT_FALSE(brigade->AbilityKinds[UnitKind]);
  Models->Get(Leader)->Abilities.clear();
  rebuild();
  EXPECT_FALSE(stack_->AbilityPresent[LeaderKind]);
}

// The kinds a full refresh finds present in the stack are those the gathering of the stack's abilities (its
// commander's of leader scope, its elements' of stack scope) lists one of, and the refresh leaves every instance
// with the current level and maximum use that gathering gives it. An instance is not listed for a terrain it is
// not meant for, a family outside the table, an activation its unit lacks, a level of 0, or, of leader scope, a
// leader who does not command; with experience its level rises.
TEST_F(StackRefreshTest, AbilityKindsPresentAreThoseTheGatheringOfTheStacksAbilitiesLists) {
  constexpr int32_t Colonel = 5, ColonelDef = 4;  // the next places of the tables
  AddModel(Colonel, "Colonel Vey", FamilyLeader, 1, 60, 1, LandKind);
  AddDef(ColonelDef, "Colonel Vey", {{Colonel, 1}});
  using Grant = AbilityGrant;
  const Grant grants[] = {
      {"plain, of stack scope", Guns, 12, AbiApplyGroup, 1, true, nullptr},
      {"for another terrain", Guns, 13, AbiApplyGroup, 1, false, [](TAbiDef& d) { d.ListParams[0].Add(42); }},
      {"for every terrain", Infantry, 14, AbiApplyGroup, 1, true,
       [](TAbiDef& d) { d.ListParams[0].Add(AbiAnyValue); }},
      {"of a family outside the table", Guns, 15, AbiApplyGroup, 1, false, [](TAbiDef& d) { d.Family = 100; }},
      {"for an activated unit", Guns, 16, AbiApplyGroup, 1, false, [](TAbiDef& d) { d.Params[30] = 1; }},
      {"for a unit not activated", Infantry, 18, AbiApplyGroup, 1, true, [](TAbiDef& d) { d.Params[30] = -1; }},
      {"of level 0", Guns, 20, AbiApplyGroup, 0, false, nullptr},
      {"rising with experience", Infantry, 22, AbiApplyGroup, 0, true, nullptr},
      {"of the commander", Leader, 23, AbiApplyLeader, 1, true, nullptr},
      {"of a leader who does not command", Colonel, 24, AbiApplyLeader, 1, false, nullptr},
      {"of stack scope, of that leader", Colonel, 25, AbiApplyGroup, 1, true, nullptr},
      {"of unit scope", Guns, 26, AbiApplyUnit, 1, false, nullptr},
  };
  std::vector<std::unique_ptr<TAbiDef>> defs;
  GiveAbilities(grants, 22, defs);
  TUnit* brigade = AddUnitOf(*stack_, BrigadeDef);
  TUnit* colonel = AddUnitOf(*stack_, ColonelDef);
  TUnit* general = AddUnitOf(*stack_, LeaderDef);
  ASSERT_TRUE(brigade && colonel && general);
  brigade->Activated = 0;
  std::vector<TSubUnit*> elements;
  for (TUnit* unit : {brigade, colonel, general})
    for (int32_t i = 0; i < unit->Count(); ++i) {
      unit->GetSubUnit(i)->RebuildAbilities();
      elements.push_back(unit->GetSubUnit(i));
    }
  brigade->GetSubUnit(0)->SetExperience(200);
  ASSERT_GT(brigade->GetSubUnit(0)->GetExpLevel(), 0);
  // Every instance starts with values no gathering gives, so that those the refresh leaves show which it refreshed.
  for (TSubUnit* element : elements)
    for (const auto& ability : element->Abilities) ability->EffLevel = ability->EffMaxUse = -77;
  stack_->Update(3);
  ASSERT_EQ(stack_->GetLeader(), general->GetSubUnit(0));
  std::vector<std::pair<int32_t, int32_t>> refreshed;
  for (const TSubUnit* element : elements)
    for (const auto& ability : element->Abilities) refreshed.emplace_back(ability->EffLevel, ability->EffMaxUse);
  std::vector<bool> present(stack_->AbilityPresent.begin(), stack_->AbilityPresent.end());
  // The gathering of each kind, asked now, lists what the refresh noted and leaves the instances as it left them.
  std::vector<TAbiSubU*> found;
  for (int32_t kind = 0; kind < AbilityKindCount; ++kind) {
    SCOPED_TRACE(kind);
    stack_->GetAllAbilities(kind, found, nullptr);
    EXPECT_EQ(present[static_cast<size_t>(kind)], !found.empty());
  }
  size_t next = 0;
  for (const TSubUnit* element : elements)
    for (const auto& ability : element->Abilities) {
      SCOPED_TRACE(ability->Def->Kind);
      ASSERT_LT(next, refreshed.size());
      EXPECT_EQ(refreshed[next].first, ability->EffLevel);
      EXPECT_EQ(refreshed[next++].second, ability->EffMaxUse);
    }
  for (const Grant& g : grants) {
    SCOPED_TRACE(g.what);
    EXPECT_EQ(present[static_cast<size_t>(g.kind)], g.listed);
  }
  EXPECT_GT(brigade->GetSubUnit(0)->Abilities.back()->EffLevel, 0) << "the experienced company's rising ability";
  EXPECT_EQ(colonel->GetSubUnit(0)->Abilities.front()->EffLevel, -77) << "a leader who does not command lends none";
  for (const Grant& g : grants) Models->Get(g.model)->Abilities.clear();
}

// The kinds a full refresh finds a unit holding are those the unit's gathering of its abilities of unit scope lists
// one of, and the refresh leaves every instance of those kinds with the current level and maximum use that gathering
// gives it, on every element, the first listed or not. An instance is not listed for a terrain it is not meant for, a
// family outside the table, an activation its unit lacks or a level of 0; with experience its level rises.
TEST_F(StackRefreshTest, TheKindsAUnitHoldsAreThoseItsGatheringOfUnitAbilitiesLists) {
  using Grant = AbilityGrant;
  const Grant grants[] = {
      {"plain", Guns, 3, AbiApplyUnit, 1, true, nullptr},
      {"held by both elements", Infantry, 4, AbiApplyUnit, 1, true, nullptr},
      {"held by both elements, the second", Guns, 4, AbiApplyUnit, 2, true, nullptr},
      {"for another terrain", Guns, 5, AbiApplyUnit, 1, false, [](TAbiDef& d) { d.ListParams[0].Add(42); }},
      {"for every terrain", Infantry, 7, AbiApplyUnit, 1, true, [](TAbiDef& d) { d.ListParams[0].Add(AbiAnyValue); }},
      {"of a family outside the table", Guns, 8, AbiApplyUnit, 1, false, [](TAbiDef& d) { d.Family = 100; }},
      {"of a family below the table", Guns, 10, AbiApplyUnit, 1, false, [](TAbiDef& d) { d.Family = -1; }},
      {"for an activated unit", Guns, 12, AbiApplyUnit, 1, false, [](TAbiDef& d) { d.Params[30] = 1; }},
      {"for a unit not activated", Infantry, 13, AbiApplyUnit, 1, true, [](TAbiDef& d) { d.Params[30] = -1; }},
      {"of level 0", Guns, 14, AbiApplyUnit, 0, false, nullptr},
      {"rising with experience", Infantry, 15, AbiApplyUnit, 0, true, nullptr},
      {"of stack scope", Guns, 16, AbiApplyGroup, 1, false, nullptr},
  };
  std::vector<std::unique_ptr<TAbiDef>> defs;
  GiveAbilities(grants, 15, defs);
  TUnit* brigade = AddUnitOf(*stack_, BrigadeDef);  // infantry and guns
  TUnit* outpost = AddUnitOf(*stack_, SmallDef);    // infantry
  ASSERT_TRUE(brigade && outpost);
  brigade->Activated = 0;
  std::vector<TSubUnit*> elements;
  for (TUnit* unit : {brigade, outpost})
    for (int32_t i = 0; i < unit->Count(); ++i) {
      unit->GetSubUnit(i)->RebuildAbilities();
      elements.push_back(unit->GetSubUnit(i));
    }
  brigade->GetSubUnit(0)->SetExperience(200);
  ASSERT_GT(brigade->GetSubUnit(0)->GetExpLevel(), 0);
  // Every instance starts with values no gathering gives, so that those the refresh leaves show which it refreshed.
  for (TSubUnit* element : elements)
    for (const auto& ability : element->Abilities) ability->EffLevel = ability->EffMaxUse = -77;
  stack_->Update(3);
  std::vector<std::pair<int32_t, int32_t>> refreshed;
  for (const TSubUnit* element : elements)
    for (const auto& ability : element->Abilities) refreshed.emplace_back(ability->EffLevel, ability->EffMaxUse);
  // The gathering of each kind, asked now, lists what the refresh noted and leaves the instances as it left them.
  std::vector<TAbiSubU*> found;
  for (TUnit* unit : {brigade, outpost}) {
    const std::array<bool, AbilityKindCount> held = unit->AbilityKinds;
    for (int32_t kind = 0; kind < AbilityKindCount; ++kind) {
      SCOPED_TRACE(kind);
      const bool listed = unit->GetAbilitiesOfKind(kind, found, nullptr) > 0;
      EXPECT_EQ(held[static_cast<size_t>(kind)], listed);
    }
  }
  size_t next = 0;
  for (const TSubUnit* element : elements)
    for (const auto& ability : element->Abilities) {
      SCOPED_TRACE(ability->Def->Kind);
      ASSERT_LT(next, refreshed.size());
      EXPECT_EQ(refreshed[next].first, ability->EffLevel);
      EXPECT_EQ(refreshed[next++].second, ability->EffMaxUse);
    }
  for (const Grant& g : grants) {
    SCOPED_TRACE(g.what);
    EXPECT_EQ(brigade->AbilityKinds[static_cast<size_t>(g.kind)], g.listed);
  }
  EXPECT_TRUE(outpost->AbilityKinds[4]);
  EXPECT_FALSE(outpost->AbilityKinds[3]);
  EXPECT_GT(brigade->GetSubUnit(0)->Abilities.back()->EffLevel, 0) << "the experienced company's rising ability";
  for (const Grant& g : grants) Models->Get(g.model)->Abilities.clear();
}

// The gathering of each kind the stack holds looks the stack's terrain up once; the refresh, which gathers none,
// looks it up as often when the look-up writes a line (here the terrain table is missing). Held by the leader alone,
// a kind counts too.
TEST_F(StackRefreshTest, TheTerrainIsLookedUpOncePerKindHeldWhenTheLookUpWritesALine) {
  RegionDefs = std::make_unique<TRegionDefs>();
  for (int32_t uid = 0; uid <= LandRegion; ++uid) {
    auto def = std::make_unique<TRegionDef>();
    def->UID = uid;
    def->Name = "Region " + std::to_string(uid);
    RegionDefs->Add(std::move(def));
  }
  uint64_t lines = LogLinesAdded;
  stack_->GetAbilityTerrainUID();
  const uint64_t perLookUp = LogLinesAdded - lines;
  ASSERT_GT(perLookUp, 0u);
  TAbiDef first, second, leading;
  for (auto [def, kind, appliance] : {std::tuple{&first, 12, AbiApplyGroup}, std::tuple{&second, 13, AbiApplyGroup},
                                      std::tuple{&leading, 14, AbiApplyLeader}}) {
    def->UID = kind;
    def->Kind = kind;
    def->Appliance = appliance;
    def->Family = 9;
  }
  AddUnitOf(*stack_, BrigadeDef);
  AddUnitOf(*stack_, LeaderDef);
  const auto refreshLines = [&] {
    for (int32_t u = 0; u < stack_->Count(); ++u)
      for (int32_t i = 0; i < stack_->GetUnit(u)->Count(); ++i) stack_->GetUnit(u)->GetSubUnit(i)->RebuildAbilities();
    const uint64_t before = LogLinesAdded;
    stack_->Update(3);
    return LogLinesAdded - before;
  };
  const uint64_t none = refreshLines();
  GiveModelAbility(Guns, first);
  const uint64_t one = refreshLines();
  GiveModelAbility(Infantry, second);
  const uint64_t two = refreshLines();
  GiveModelAbility(Leader, leading);
  const uint64_t three = refreshLines();
  ASSERT_TRUE(stack_->AbilityPresent[14]);
  EXPECT_EQ(one - none, perLookUp);
  EXPECT_EQ(two - one, perLookUp);
  EXPECT_EQ(three - two, perLookUp);
  for (int32_t model : {Guns, Infantry, Leader}) Models->Get(model)->Abilities.clear();
  RegionDefs.reset();
}

TEST_F(StackRefreshTest, LevelTwoRefreshesLeaderAndKindButNeitherSortsNorFillsTheLevelThreeCaches) {
  TUnit* brigade = AddUnitOf(*stack_, BrigadeDef);
  TUnit* general = AddUnitOf(*stack_, LeaderDef);
  ASSERT_NE(brigade, nullptr);
  ASSERT_NE(general, nullptr);
  stack_->LeaderFound = 0;
  stack_->KindCache = -1;
  stack_->AvgStrengthPctCache = -7;
  brigade->GetSubUnit(0)->Hits = 5;  // one infantry at half strength

  stack_->Update(2);
  EXPECT_EQ(stack_->GetLeader(), general->GetSubUnit(0));
  EXPECT_EQ(stack_->KindCache, LandKind);
  EXPECT_EQ(stack_->GetUnit(0), brigade) << "level 2 keeps the unit order";
  EXPECT_EQ(stack_->AvgStrengthPctCache, -7);

  stack_->Update(3);
  EXPECT_EQ(stack_->GetUnit(0), general) << "level 3 puts the leader units first";
  EXPECT_EQ(stack_->AvgStrengthPctCache, stack_->GetAvgStrengthPct(true));
  EXPECT_LT(stack_->AvgStrengthPctCache, 100);
}

// The second pass over the headquarters links takes the commander the first one found where its search would find
// him again: the stack is left as the search leaves it, with the same commander, the leaders' seniorities as they
// were, and every unit's effective type to be worked out again under that commander.
TEST_F(StackRefreshTest, ACommanderSearchTakenAsItStandsLeavesTheStackAsTheSearchDoes) {
  struct Case {
    std::vector<int32_t> defs;
    std::vector<int32_t> seniorityMods;  // of the leaders, in the order of the units
    const char* what;
  };
  const std::vector<Case> cases = {
      {{}, {}, "no unit"},
      {{BrigadeDef}, {}, "no leader"},
      {{LeaderDef}, {0}, "a lone leader"},
      {{BrigadeDef, LeaderDef}, {0}, "a brigade and its general"},
      {{LeaderDef, BrigadeDef, LeaderDef}, {4, -3}, "two generals, the later one senior"},
      {{LeaderDef, LeaderDef}, {-100, -100}, "two generals whose seniority is raised when asked"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<TSubUnit*> leaders;
    std::unique_ptr<TGroup> stack = SearchedStack(c.defs, c.seniorityMods, leaders);
    ASSERT_EQ(stack->Count(), static_cast<int32_t>(c.defs.size()));
    ASSERT_EQ(leaders.size(), c.seniorityMods.size());
    stack->FindParentHQ(false);
    TSubUnit* const chosen = stack->GetLeader();
    std::vector<int32_t> mods;
    for (const TSubUnit* leader : leaders) mods.push_back(leader->SeniorityMod);
    for (int32_t i = 0; i < stack->Count(); ++i) stack->GetUnit(i)->GetEffectiveType();

    stack->FindParentHQ(false, true);
    EXPECT_EQ(stack->GetLeader(), chosen);
    EXPECT_EQ(stack->LeaderFound, 1);
    EXPECT_EQ(stack->ParentHQ, nullptr);
    for (int32_t i = 0; i < stack->Count(); ++i) EXPECT_EQ(stack->GetUnit(i)->EffectiveTypeCache, -1) << i;
    for (size_t i = 0; i < leaders.size(); ++i) EXPECT_EQ(leaders[i]->SeniorityMod, mods[i]) << i;

    // A search made again finds the same.
    stack->FindParentHQ(false);
    EXPECT_EQ(stack->GetLeader(), chosen);
    for (size_t i = 0; i < leaders.size(); ++i) EXPECT_EQ(leaders[i]->SeniorityMod, mods[i]) << i;
  }
}

// The first pass over the headquarters links takes the commander the walk at the start of the refresh found only
// where its own search would find him again: a refresh chooses the commander a search of the refreshed stack
// chooses, whether the sort moved the units or the kind held before the refresh was another, and leaves the
// seniorities as that search leaves them.
TEST_F(StackRefreshTest, TheFirstPassTakesTheCommanderOfTheWalkAtTheStartOnlyWhereItsSearchWouldFindHim) {
  struct Case {
    std::vector<int32_t> defs;
    std::vector<int32_t> seniorityMods;  // of the leaders, in the order of the units
    int32_t kindBefore;                  // the kind the stack holds before the refresh; -1 none
    int32_t commander;                   // the index among the leaders; -1 none
    const char* what;
  };
  const std::vector<Case> cases = {
      {{BrigadeDef}, {}, -1, -1, "no leader"},
      {{LeaderDef}, {0}, -1, 0, "a lone leader"},
      {{LeaderDef, BrigadeDef}, {0}, -1, 0, "a general ahead of his brigade"},
      {{BrigadeDef, BrigadeDef, LeaderDef}, {0}, -1, 0, "a general the sort moves ahead"},
      {{LeaderDef, BrigadeDef, LeaderDef}, {4, -3}, -1, 1, "two generals, the later one senior"},
      {{LeaderDef, LeaderDef}, {-100, -100}, -1, 0, "two generals whose seniority is raised when asked"},
      {{LeaderDef, BrigadeDef}, {0}, NavalKind, 0, "a general ahead of his brigade, of a stack held for a fleet"},
      {{BrigadeDef, LeaderDef}, {0}, NavalKind, 0, "a general the sort moves ahead, of a stack held for a fleet"},
      {{LeaderDef, LeaderDef}, {4, -3}, NavalKind, 1, "two generals of a stack held for a fleet"},
      {{LeaderDef}, {0}, NavalKind, 0, "a lone general of a stack held for a fleet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<TSubUnit*> leaders;
    std::unique_ptr<TGroup> stack = SearchedStack(c.defs, c.seniorityMods, leaders);
    ASSERT_EQ(stack->Count(), static_cast<int32_t>(c.defs.size()));
    ASSERT_EQ(leaders.size(), c.seniorityMods.size());
    stack->LeaderFound = 0;
    stack->KindCache = c.kindBefore;

    stack->Update(3);
    TSubUnit* const expected = c.commander < 0 ? nullptr : leaders[static_cast<size_t>(c.commander)];
    EXPECT_EQ(stack->LeaderFound, 1);
    EXPECT_EQ(stack->LeaderCache, expected);
    EXPECT_EQ(stack->KindCache, LandKind);
    std::vector<int32_t> mods;
    for (const TSubUnit* leader : leaders) mods.push_back(leader->SeniorityMod);
    // A search of the refreshed stack finds the same, and asks no seniority the refresh's searches left unasked.
    stack->FindLeader();
    EXPECT_EQ(stack->LeaderCache, expected);
    for (size_t i = 0; i < leaders.size(); ++i) EXPECT_EQ(leaders[i]->SeniorityMod, mods[i]) << i;
  }
}

TEST_F(StackRefreshTest, NothingIsRefreshedAtLevelZeroOrWhileSuspended) {
  TUnit* brigade = AddUnitOf(*stack_, BrigadeDef);
  AddUnitOf(*stack_, LeaderDef);
  stack_->AvgStrengthPctCache = -7;
  stack_->Update(0);
  EXPECT_EQ(stack_->AvgStrengthPctCache, -7);
  stack_->UpdateSuspended = 1;
  stack_->Update(3);
  EXPECT_EQ(stack_->AvgStrengthPctCache, -7);
  EXPECT_EQ(stack_->GetUnit(0), brigade);
}

TEST_F(StackRefreshTest, LevelFourCancelsARouteThatCanNoLongerBeTravelled) {
  AddUnitOf(*stack_, BrigadeDef);
  // A route over regions no map knows: its cost is beyond any limit and no
  // other route exists, so the move is given up.
  stack_->Path.Clear();
  stack_->Path.Add(LandRegion);
  stack_->Path.Add(LandRegion + 1);
  stack_->Path.Add(LandRegion + 2);
  stack_->PositionEditable = 1;
  stack_->SetEndSubSpace(LandRegion + 2);
  stack_->PositionEditable = 0;
  stack_->Update(3);
  EXPECT_EQ(stack_->EndSubSpace, LandRegion + 2) << "level 3 leaves the route alone";
  EXPECT_EQ(stack_->Path.Count(), 3);
  stack_->Update(4);
  EXPECT_EQ(stack_->EndSubSpace, stack_->StartSubSpace);
  EXPECT_EQ(stack_->Path.Count(), 0);
  EXPECT_EQ(stack_->PositionEditable, 0);
}

// The plain font measure gives every character 7 pixels; the label is 64
// pixels wide, so a line holds at most 8 characters (56 <= 59).
TEST_F(StackRefreshTest, TheNameIsCutIntoTwoLabelLines) {
  struct Case {
    const char* name;
    const char* line1;
    const char* line2;
  };
  const Case cases[] = {
      {"Guards", "Guards", ""},               // narrow enough for one line
      {"North Army", "North", "Army"},        // two words: one per line
      {"Northern Armies", "Northern", "Armies"},
      {"Grand Northern", "Grand", "Northern"},
      {"First Army of Lorraine", "First", "Army of "},  // greedy fill, then cut to the width
      {"Supercalifragilistic", "", "Supercal"},         // one long word goes to the second line
      {"A B C D E F", "A B C D", "E F"},
  };
  for (const Case& c : cases) {
    stack_->CustomName.clear();
    stack_->SetName(c.name);
    stack_->SplitDisplayName();
    EXPECT_EQ(stack_->DisplayLine1, c.line1) << c.name;
    EXPECT_EQ(stack_->DisplayLine2, c.line2) << c.name;
    EXPECT_LE(GetFontTextWidth(stack_->DisplayLine1, "6"), 59) << c.name;
    EXPECT_LE(GetFontTextWidth(stack_->DisplayLine2, "6"), 59) << c.name;
  }
}

TEST_F(StackRefreshTest, TheAutomaticNameKeepsAMemorisedNameWhileTheStackStillMatchesIt) {
  TUnit* general = AddUnitOf(*stack_, LeaderDef, "Brun's Corps");
  ASSERT_NE(general, nullptr);
  stack_->Update(2);
  const std::string leader = stack_->GetLeader()->GetName();
  struct Case {
    std::string memory;
    std::string custom;
    std::string expected;
  };
  // Score: 50 for the same leader - distance / 50 - 10 x |count change| + 50.
  const Case cases[] = {
      {"Old Guard|" + leader + "|5|1|", "", "Old Guard"},     // same leader, region and size: 100
      {"Old Guard|Someone|5|1|", "", "Old Guard"},            // another leader: 50
      {"Old Guard|Someone|5|6|", "", general->GetName()},     // another leader, five units more: 0
      {"Old Guard|" + leader + "|5|11|", "", general->GetName()},  // same leader, ten more: 0
      {"NULL", "", general->GetName()},                        // nothing memorised: the single unit's name
      {"Old Guard|" + leader + "|5|1|", "Custom", "Custom"},   // a custom name is never replaced
  };
  for (const Case& c : cases) {
    stack_->NameMemory = c.memory;
    stack_->CustomName = c.custom;
    stack_->Name = "before";
    stack_->UpdateName();
    EXPECT_EQ(stack_->GetName(), c.expected) << c.memory;
  }
}

TEST_F(StackRefreshTest, AveragesLeaveLeadersAndSupplyTrainsOut) {
  TUnit* brigade = AddUnitOf(*stack_, BrigadeDef);  // 3 x 10 + 2 x 4 = 38 hits
  TUnit* detachment = AddUnitOf(*stack_, SmallDef);  // 1 x 10 hits
  AddUnitOf(*stack_, LeaderDef);
  EXPECT_EQ(stack_->GetAvgStrengthPct(false), 100);
  brigade->GetSubUnit(0)->Hits = 0;
  brigade->GetSubUnit(1)->Hits = 1;  // 19 of 38: 50 %
  detachment->GetSubUnit(0)->Hits = 3;  // 30 %
  struct Case {
    bool cohesionRule;
    bool lowerOfBoth;
    int32_t condition;
  };
  // Strength: (50 + 30) / 2 = 40, the leader unit left out. Cohesion is
  // full, so the lower of both is the strength, and the mean of both gives
  // (round(150 / 2) + round(130 / 2)) / 2 = 70.
  const Case cases[] = {{false, true, 40}, {false, false, 40}, {true, true, 40}, {true, false, 70}};
  for (const Case& c : cases) {
    rulCohesion = c.cohesionRule;
    EXPECT_EQ(stack_->GetAvgStrengthPct(false), 40);
    EXPECT_EQ(stack_->GetAvgConditionPct(c.lowerOfBoth), c.condition) << c.cohesionRule << c.lowerOfBoth;
  }
  // A stack of leaders only counts as whole.
  auto leaders = MakeStack(FactionA, LandRegion, "Staff");
  AddUnitOf(*leaders, LeaderDef);
  EXPECT_EQ(leaders->GetAvgStrengthPct(false), 100);
  EXPECT_EQ(leaders->GetAvgConditionPct(false), 100);
  // The mean cohesion is the rounded mean of the units' own means.
  const int32_t expected = static_cast<int32_t>(std::nearbyint(
      (brigade->GetAvgCohesion() + detachment->GetAvgCohesion() + stack_->GetUnit(2)->GetAvgCohesion()) / 3.0));
  EXPECT_EQ(stack_->GetAvgCohesion(), expected);
  auto empty = MakeStack(FactionA, LandRegion, "Empty");
  EXPECT_EQ(empty->GetAvgCohesion(), 0);
}

TEST_F(StackRefreshTest, TotalsSumEveryUnit) {
  TUnit* brigade = AddUnitOf(*stack_, BrigadeDef);
  TUnit* detachment = AddUnitOf(*stack_, SmallDef);
  EXPECT_EQ(stack_->GetTotalMen(), brigade->GetTotalMen() + detachment->GetTotalMen());
  EXPECT_EQ(stack_->GetTotalGuns(), brigade->GetTotalGuns() + detachment->GetTotalGuns());
  auto fleet = MakeStack(FactionA, SeaRegion, "Fleet");
  TUnit* squadron = AddUnitOf(*fleet, SquadronDef);
  ASSERT_NE(squadron, nullptr);
  EXPECT_EQ(fleet->GetTotalShipHits(), squadron->GetTotalShips());
}


// A full refresh works each unit's class out at its start (with the kind) and again before the consistency check,
// where a unit is passed over only when its first walk wrote no line and nothing cleared its class in between. Cases:
// the classes of the tables, a class changed in the table between refreshes (which clears no unit's class), a unit
// whose elements were sorted before the refreshes, and an element of an erroneous class, whose walk writes a line at
// each ask: a full refresh writes it twice as often as one of level 2 (the kind alone), and leaves the class of the
// unit it cannot tell at 0.
TEST_F(StackRefreshTest, EachUnitsClassIsWorkedOutAgainWhereTheFirstWalkMayNotStand) {
  TUnit* brigade = AddUnitOf(*stack_, BrigadeDef);
  TUnit* detachment = AddUnitOf(*stack_, SmallDef);
  TUnit* general = AddUnitOf(*stack_, LeaderDef);
  ASSERT_NE(brigade, nullptr);
  ASSERT_NE(detachment, nullptr);
  ASSERT_NE(general, nullptr);
  struct Case {
    const char* what;
    int32_t infantryClass, gunsClass;
    bool clearBetween;  // the brigade's class cleared (its elements sorted) before the refreshes
    int32_t brigadeClass, detachmentClass;
    bool erroneous;
  };
  const Case cases[] = {
      {"classes of the tables", 3, 4, false, 3, 3, false},
      {"the infantry's class changed in the table", 5, 4, false, 4, 5, false},
      {"the brigade's elements sorted", 6, 2, true, 2, 6, false},
      {"the lowest class of the table", 1, 6, false, 1, 1, false},
      {"the guns of an erroneous class", 2, 7, false, 0, 2, true},
      {"the class right again", 2, 3, false, 2, 2, false},
  };
  for (const Case& c : cases) {
    Models->Get(Infantry)->ModelClass = c.infantryClass;
    Models->Get(Guns)->ModelClass = c.gunsClass;
    if (c.clearBetween) brigade->SortSubUnits();
    const uint64_t linesBefore = LogLinesAdded;
    const int erroneousBefore = CountLogLinesWith({"Erroneous sub-unit subtype"});
    stack_->Update(2);
    const int kindOnly = CountLogLinesWith({"Erroneous sub-unit subtype"}) - erroneousBefore;
    stack_->Update(3);
    const int full = CountLogLinesWith({"Erroneous sub-unit subtype"}) - erroneousBefore - kindOnly;
    EXPECT_EQ(brigade->SubTypeCache, c.brigadeClass) << c.what;
    EXPECT_EQ(detachment->SubTypeCache, c.detachmentClass) << c.what;
    EXPECT_EQ(general->SubTypeCache, 0) << c.what << ": a leader's unit has no class";
    if (c.erroneous) {
      EXPECT_GT(kindOnly, 0) << c.what;
      EXPECT_EQ(full, 2 * kindOnly) << c.what;
    } else {
      EXPECT_EQ(full, 0) << c.what;
      EXPECT_EQ(LogLinesAdded, linesBefore) << c.what;
    }
  }
  Models->Get(Infantry)->ModelClass = 0;
  Models->Get(Guns)->ModelClass = 0;
}

// A stack of a faction that exists, so that its elements' maximum cohesion reads the stack's ability flags: the guns
// raise the stack's maximum cohesion by 40 (kind 17), and the elements hold 20 cohesion, so that the raise lowers
// their share of it and with it their power.
class StackRefreshPowerTest : public ForceTablesTest {
 protected:
  StackRefreshPowerTest() {
    ResetGameFactions();
    faction_ = AddGameFaction(40);
    rulCohesion = true;
    auto stack = MakeStack(faction_->UID, LandRegion, "Corps");
    stack_ = stack.get();
    faction_->AddGroup(std::move(stack));
    raise_.UID = 0;
    raise_.Kind = 17;
    raise_.Appliance = AbiApplyGroup;
    raise_.Family = 9;
    raise_.Params[0] = 40;
    GiveModelAbility(Guns, raise_);
    for (const int32_t def : {BrigadeDef, SmallDef, LeaderDef}) {
      TUnit* unit = AddUnitOf(*stack_, def);
      for (int32_t i = 0; i < unit->Count(); ++i) {
        unit->GetSubUnit(i)->RebuildAbilities();
        unit->GetSubUnit(i)->SetCohesion(20);
      }
    }
    stack_->Update(3);
  }
  ~StackRefreshPowerTest() override {
    Models->Get(Guns)->Abilities.clear();
    ResetGameFactions();
  }

  TAbiDef raise_;
  TFaction* faction_ = nullptr;
  TGroup* stack_ = nullptr;
};

// Under the flag of the guns an element's power walks the whole stack for its maximum cohesion: the sort works all
// its keys out with every unit still in place (a unit taken out before would be met empty).
TEST_F(StackRefreshPowerTest, TheSortAsksThePowersWithEveryUnitInPlace) {
  ASSERT_TRUE(stack_->AbilityPresent[17]);
  std::vector<int32_t> before;
  for (int32_t i = 0; i < stack_->Count(); ++i) before.push_back(stack_->GetUnit(i)->UID);
  stack_->SortUnits();
  std::vector<int32_t> after;
  for (int32_t i = 0; i < stack_->Count(); ++i) after.push_back(stack_->GetUnit(i)->UID);
  EXPECT_EQ(after, before) << "the refresh sorted them already";
}

// The sort of a refresh notes the power of every element of a unit without a leader, in the order it leaves the
// units in, and keys those units on the rounded sum, as the unit's own power gives it.
TEST_F(StackRefreshPowerTest, TheSortNotesEachElementPowerItAsksInTheOrderItLeaves) {
  ASSERT_TRUE(stack_->AbilityPresent[17]);
  TGroup::TSortPowers noted;
  stack_->SortUnits(&noted);
  size_t next = 0;
  for (int32_t i = 0; i < stack_->Count(); ++i) {
    const TUnit& unit = *stack_->GetUnit(i);
    if (unit.GetLeader()) continue;
    double sum = 0.0;
    for (int32_t k = 0; k < unit.Count(); ++k) {
      ASSERT_LT(next, noted.Powers.size());
      EXPECT_EQ(noted.Powers[next].first, unit.GetSubUnit(k));
      EXPECT_EQ(noted.Powers[next].second, unit.GetSubUnit(k)->GetPower());
      sum += noted.Powers[next++].second;
    }
    EXPECT_EQ(static_cast<int32_t>(std::nearbyint(sum)), unit.GetPower());
  }
  EXPECT_EQ(next, noted.Powers.size());
  EXPECT_EQ(next, 6u) << "the brigade's five elements and the detachment's one";
}

// Whether the sort moves units or finds them in order already, it leaves them in the one order their keys give and
// notes the elements' powers and cohesion percentages in that order, each the element's own: the units are made in
// every order, the sorted one among them.
TEST_F(StackRefreshPowerTest, TheSortNotesThePowersInTheOrderItLeavesFromAnyOrderItFinds) {
  std::vector<int32_t> defs = {BrigadeDef, SmallDef, LeaderDef};
  std::sort(defs.begin(), defs.end());
  std::vector<int32_t> sortedTypes;  // the order of the definitions the sort leaves, the same from every start
  int32_t starts = 0, inOrder = 0;
  do {
    SCOPED_TRACE(::testing::Message() << defs[0] << " " << defs[1] << " " << defs[2]);
    auto owned = MakeStack(faction_->UID, LandRegion, "Ordered");
    TGroup* stack = owned.get();
    faction_->AddGroup(std::move(owned));
    for (const int32_t def : defs) {
      TUnit* unit = AddUnitOf(*stack, def);
      for (int32_t i = 0; i < unit->Count(); ++i) {
        unit->GetSubUnit(i)->RebuildAbilities();
        unit->GetSubUnit(i)->SetCohesion(20 + i);
      }
    }
    TGroup::TSortPowers noted;
    stack->SortUnits(&noted);
    std::vector<int32_t> types;
    for (int32_t i = 0; i < stack->Count(); ++i) types.push_back(stack->GetUnit(i)->UnitType);
    if (sortedTypes.empty()) sortedTypes = types;
    EXPECT_EQ(types, sortedTypes);
    inOrder += types == defs ? 1 : 0;
    ++starts;
    ASSERT_EQ(noted.CohesionPcts.size(), noted.Powers.size());
    size_t next = 0;
    for (int32_t i = 0; i < stack->Count(); ++i) {
      const TUnit& unit = *stack->GetUnit(i);
      if (unit.GetLeader()) continue;
      for (int32_t k = 0; k < unit.Count(); ++k, ++next) {
        ASSERT_LT(next, noted.Powers.size());
        int32_t pct = -1;
        const double own = unit.GetSubUnit(k)->GetPower(&pct);
        EXPECT_EQ(noted.Powers[next].first, unit.GetSubUnit(k));
        EXPECT_EQ(noted.Powers[next].second, own);
        EXPECT_EQ(noted.CohesionPcts[next], pct);
      }
    }
    EXPECT_EQ(next, noted.Powers.size());
    EXPECT_EQ(next, 6u) << "the brigade's five elements and the detachment's one";
    faction_->KillGroup(stack, true);
  } while (std::next_permutation(defs.begin(), defs.end()));
  EXPECT_EQ(starts, 6);
  EXPECT_EQ(inOrder, 1) << "one start is the sorted order";
}

// An element alike to the one before it in its unit is noted with that one's power: each noted power and cohesion
// percentage is still the element's own, and the unit's power their sum, whichever value sets the second element
// apart from the first.
TEST_F(StackRefreshPowerTest, TheSortNotesEachElementsOwnPowerWhereAlikeElementsFollowOneAnother) {
  Models->Get(Ship)->AmmoUsage = 1;
  TAbiDef combat;
  combat.UID = 1;
  combat.Kind = 0;
  combat.Appliance = AbiApplyUnit;
  combat.Family = 9;
  struct Case {
    const char* change;
    int32_t def;
    std::function<void(TSubUnit&)> apply;
    bool differs;  // whether the second element's power differs from the first's
  };
  const Case cases[] = {
      {"nothing", BrigadeDef, [](TSubUnit&) {}, false},
      {"the hits", BrigadeDef, [](TSubUnit& s) { s.SetHits(s.Hits - 3); }, true},
      {"the cohesion", BrigadeDef, [](TSubUnit& s) { s.SetCohesion(5); }, true},
      {"the experience level", BrigadeDef, [](TSubUnit& s) { s.ExpLevel = 4; }, true},
      {"the rank modifier", BrigadeDef, [](TSubUnit& s) { s.RankMod = 1; }, false},
      {"an ability",
       BrigadeDef,
       [&combat](TSubUnit& s) {
         auto ability = std::make_unique<TAbiSubU>();
         ability->Def = &combat;
         s.Abilities.push_back(std::move(ability));
       },
       true},
      {"the ammunition", SquadronDef, [](TSubUnit& s) { s.Ammo = 1; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    auto owned = MakeStack(faction_->UID, LandRegion, c.change);
    TGroup* stack = owned.get();
    faction_->AddGroup(std::move(owned));
    TUnit* unit = AddUnitOf(*stack, c.def);
    ASSERT_GE(unit->Count(), 2);
    for (int32_t i = 0; i < unit->Count(); ++i) {
      unit->GetSubUnit(i)->SetCohesion(20);
      unit->GetSubUnit(i)->ExpLevel = 1;
    }
    c.apply(*unit->GetSubUnit(1));
    TGroup::TSortPowers noted;
    stack->SortUnits(&noted);
    ASSERT_EQ(noted.Powers.size(), static_cast<size_t>(unit->Count()));
    ASSERT_EQ(noted.CohesionPcts.size(), noted.Powers.size());
    double sum = 0.0;
    for (int32_t k = 0; k < unit->Count(); ++k) {
      int32_t pct = -1;
      const double own = unit->GetSubUnit(k)->GetPower(&pct);
      sum += own;
      EXPECT_EQ(noted.Powers[static_cast<size_t>(k)].first, unit->GetSubUnit(k)) << k;
      EXPECT_EQ(noted.Powers[static_cast<size_t>(k)].second, own) << k;
      EXPECT_EQ(noted.CohesionPcts[static_cast<size_t>(k)], pct) << k;
    }
    EXPECT_EQ(noted.Powers[1].second != noted.Powers[0].second, c.differs);
    // The unit's own power sums its elements' the same way.
    EXPECT_EQ(unit->GetPower(), static_cast<int32_t>(std::nearbyint(sum)));
    faction_->KillGroup(stack, true);
  }
}

// The refresh sums the stack's power from the element powers its sort asked while what they read stands: a change
// of the maximum-cohesion flags, the commander, the posture or the place between the two, or another refresh run
// in between, makes the sum ask every element again. A flag no element's power reads keeps them. The stack's mean
// cohesion takes the cohesion percentages the same powers worked out on the same terms.
TEST_F(StackRefreshPowerTest, TheStackPowerTakesTheSortsPowersOnlyWhileWhatTheyReadStands) {
  struct Case {
    const char* change;
    std::function<void(TGroup&)> apply;
    bool taken;
  };
  const int32_t place = stack_->StartSubSpace;
  const Case cases[] = {
      {"nothing", [](TGroup&) {}, true},
      {"the maximum-cohesion flag", [](TGroup& g) { g.AbilityPresent[17] = false; }, false},
      {"the home-cohesion flag", [](TGroup& g) { g.AbilityPresent[6] = true; }, false},
      {"a flag no power reads", [](TGroup& g) { g.AbilityPresent[2] = true; }, true},
      {"the commander", [](TGroup& g) { g.LeaderCache = nullptr; }, false},
      {"the posture", [](TGroup& g) { g.Posture = g.Posture == psOffensive ? psDefensive : psOffensive; }, false},
      {"the place", [](TGroup& g) { g.StartSubSpace = LandRegion + 1; }, false},
      {"another refresh", [](TGroup& g) { g.Update(3); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    stack_->Update(3);
    const int32_t posture = stack_->Posture;
    TGroup::TSortPowers noted;
    stack_->SortUnits(&noted);
    ASSERT_FALSE(noted.Powers.empty());
    // Every noted power is made far larger than the element's own, and every noted cohesion percentage 0: a sum or a
    // mean that takes them shows it.
    for (auto& entry : noted.Powers) entry.second += 1000.0;
    ASSERT_EQ(noted.CohesionPcts.size(), noted.Powers.size());
    for (int32_t& pct : noted.CohesionPcts) pct = 0;
    c.apply(*stack_);
    stack_->CalcPower(&noted);
    const int32_t summed = stack_->PowerCache;
    const int32_t mean = stack_->GetAvgCohesionPct(&noted);
    stack_->CalcPower();
    ASSERT_GT(stack_->GetAvgCohesionPct(), 0);
    if (c.taken) {
      EXPECT_GT(summed, stack_->PowerCache);
      EXPECT_LT(mean, stack_->GetAvgCohesionPct());
    } else {
      EXPECT_EQ(summed, stack_->PowerCache);
      EXPECT_EQ(mean, stack_->GetAvgCohesionPct());
    }
    stack_->Posture = posture;
    stack_->StartSubSpace = place;
  }
}

// The lists a refresh works in are kept from one refresh to the next: each refresh of stacks taken in turn, of other
// elements, cohesion and abilities, sums its stack's power, mean cohesion and ability kinds from its own elements, as
// the plain sum, mean and gathering give them, and a stack refreshed again after the others gives what it gave first.
TEST_F(StackRefreshPowerTest, RefreshesOneAfterAnotherTakeNothingOfTheStackBefore) {
  auto second = MakeStack(faction_->UID, LandRegion, "Second");
  TGroup* detachment = second.get();
  faction_->AddGroup(std::move(second));
  for (int32_t i = 0; i < 3; ++i) {
    TUnit* unit = AddUnitOf(*detachment, SmallDef);
    for (int32_t k = 0; k < unit->Count(); ++k) unit->GetSubUnit(k)->SetCohesion(35 + 5 * i);
  }
  ASSERT_FALSE(detachment->AbilityPresent[17]);
  struct Seen {
    int32_t power, cohesion;
    std::array<bool, AbilityKindCount> kinds;
  };
  const auto refresh = [](TGroup& stack) {
    stack.Update(3);
    Seen seen{stack.PowerCache, stack.AvgCohesionPctCache, stack.AbilityPresent};
    stack.CalcPower();
    EXPECT_EQ(seen.power, stack.PowerCache) << stack.GetName();
    EXPECT_EQ(seen.cohesion, stack.GetAvgCohesionPct()) << stack.GetName();
    return seen;
  };
  const Seen corps = refresh(*stack_);
  EXPECT_TRUE(corps.kinds[17]);
  const Seen alone = refresh(*detachment);
  EXPECT_FALSE(alone.kinds[17]) << "the guns lend their ability to their own stack only";
  EXPECT_NE(alone.power, corps.power);
  EXPECT_NE(alone.cohesion, corps.cohesion);
  for (int32_t round = 0; round < 2; ++round) {
    const Seen again = refresh(*stack_);
    EXPECT_EQ(again.power, corps.power);
    EXPECT_EQ(again.cohesion, corps.cohesion);
    EXPECT_EQ(again.kinds, corps.kinds);
    const Seen detachmentAgain = refresh(*detachment);
    EXPECT_EQ(detachmentAgain.power, alone.power);
    EXPECT_EQ(detachmentAgain.cohesion, alone.cohesion);
    EXPECT_EQ(detachmentAgain.kinds, alone.kinds);
  }
}

// Beside each power the sort notes the cohesion percentage that power worked out, which is the element's own; taken
// while they stand, they give the mean cohesion the elements give on their own.
TEST_F(StackRefreshPowerTest, TheSortNotesEachElementsCohesionPercentageBesideItsPower) {
  TGroup::TSortPowers noted;
  stack_->SortUnits(&noted);
  ASSERT_EQ(noted.CohesionPcts.size(), noted.Powers.size());
  ASSERT_FALSE(noted.Powers.empty());
  for (size_t i = 0; i < noted.Powers.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(noted.CohesionPcts[i], noted.Powers[i].first->GetCohesionPct(false));
    EXPECT_LT(noted.CohesionPcts[i], 100) << "the raise of the guns lowers every element's share";
  }
  EXPECT_EQ(stack_->GetAvgCohesionPct(&noted), stack_->GetAvgCohesionPct());
  EXPECT_EQ(stack_->AvgCohesionPctCache, stack_->GetAvgCohesionPct());
}

// The refresh's mean cohesion takes the percentages the sort noted for the elements of units without a leader, and
// leaves a pure leader out of his unit's mean, as the mean asked without the notes does: a pure leader beside
// troops, before or after the units noted, a leader alone (left out whole) and a stack of noted units only.
TEST_F(StackRefreshPowerTest, TheMeanCohesionTakesTheNotedPercentagesAndLeavesPureLeadersOut) {
  struct Case {
    const char* stack;
    std::vector<std::vector<int32_t>> units;  // the models of each unit's elements
  };
  const Case cases[] = {
      {"a pure leader beside troops after a unit noted", {{Infantry, Infantry}, {Leader, Infantry}}},
      {"a pure leader beside troops before a unit noted", {{Leader, Infantry, Guns}, {Infantry}}},
      {"a leader alone beside a unit noted", {{Leader}, {Infantry, Guns}}},
      {"units noted only", {{Infantry, Guns}, {Infantry}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stack);
    auto owned = MakeStack(faction_->UID, LandRegion, "Mean");
    TGroup* stack = owned.get();
    faction_->AddGroup(std::move(owned));
    int32_t cohesion = 10;
    for (const std::vector<int32_t>& models : c.units) {
      TUnit* unit = ElementsOfModels(*stack, models);
      for (int32_t i = 0; i < unit->Count(); ++i) {
        unit->GetSubUnit(i)->RebuildAbilities();
        unit->GetSubUnit(i)->SetCohesion(cohesion);
        cohesion += 7;
      }
    }
    stack->Update(3);
    EXPECT_EQ(stack->AvgCohesionPctCache, stack->GetAvgCohesionPct());
    EXPECT_LT(stack->AvgCohesionPctCache, 100) << "the troops' shares count";
    faction_->KillGroup(stack, true);
  }
}

// An element whose power writes a log line (here the guns, of a home area the table does not hold) is not noted:
// the sum asks it again and writes its line again, as a sum without the sort's powers does. The others are noted.
TEST_F(StackRefreshPowerTest, AnElementWhosePowerWritesALogLineIsAskedAgain) {
  Models->Get(Guns)->HomeArea = 9999;
  TGroup::TSortPowers noted;
  stack_->SortUnits(&noted);
  bool infantryNoted = false;
  for (const auto& [element, power] : noted.Powers) {
    EXPECT_NE(element->ModelUID, Guns);
    infantryNoted = infantryNoted || element->ModelUID == Infantry;
  }
  EXPECT_TRUE(infantryNoted);
  const auto linesOf = [](const std::function<void()>& ask) {
    const uint64_t before = LogLinesAdded;
    ask();
    return LogLinesAdded - before;
  };
  const uint64_t plain = linesOf([&] { stack_->CalcPower(); });
  ASSERT_GT(plain, 0u);
  EXPECT_EQ(linesOf([&] { stack_->CalcPower(&noted); }), plain);
  EXPECT_EQ(linesOf([&] { stack_->GetAvgCohesionPct(&noted); }), linesOf([&] { stack_->GetAvgCohesionPct(); }));
}

// The sort looks for the leader of each unit for its key, and a unit without one is keyed on its power, which
// looks for the leader again to scale the sum. The sort that notes the powers takes the first answer, unless looking
// wrote a line (here every model of the guns is found at a position that holds another UID), which looking again
// writes again: it writes as many lines as the sort that notes nothing.
TEST_F(StackRefreshPowerTest, TheSortNotingPowersWritesTheLinesOfTheLeaderSearchAsThePlainSortDoes) {
  const auto linesOf = [](const std::function<void()>& ask) {
    const uint64_t before = LogLinesAdded;
    ask();
    return LogLinesAdded - before;
  };
  const uint64_t quietPlain = linesOf([&] { stack_->SortUnits(); });
  TGroup::TSortPowers quietNoted;
  const uint64_t quietNoting = linesOf([&] { stack_->SortUnits(&quietNoted); });
  TModel& guns = *Models->Get(Guns);
  const bool checked = Models->Checked;
  Models->Checked = true;
  guns.UID = Guns + 100;
  stack_->SortUnits();
  const uint64_t plain = linesOf([&] { stack_->SortUnits(); });
  TGroup::TSortPowers noted;
  const uint64_t noting = linesOf([&] { stack_->SortUnits(&noted); });
  guns.UID = Guns;
  Models->Checked = checked;
  EXPECT_EQ(quietPlain, 0u);
  EXPECT_EQ(quietNoting, 0u);
  EXPECT_GT(plain, 0u);
  EXPECT_EQ(noting, plain);
}

// The guns just joined: the refresh sorts under the flags of the stack before them, and works the flags out again
// before it sums the power, which then asks every element again under the flag of the guns.
TEST_F(StackRefreshPowerTest, ARefreshWhoseFlagsChangeAfterTheSortSumsThePowerUnderTheNewFlags) {
  stack_->AbilityPresent[17] = false;
  TGroup::TSortPowers stale;
  stack_->SortUnits(&stale);
  stack_->AbilityPresent[17] = false;
  stack_->Update(3);
  ASSERT_TRUE(stack_->AbilityPresent[17]);
  const int32_t refreshed = stack_->PowerCache;
  stack_->CalcPower();
  EXPECT_EQ(refreshed, stack_->PowerCache);
  // The flag does change the powers: the sort's ones would not give the same sum.
  stack_->CalcPower(&stale);
  EXPECT_EQ(stack_->PowerCache, refreshed) << "the sum of another refresh";
  double staleSum = 0.0, freshSum = 0.0;
  for (const auto& [element, power] : stale.Powers) {
    staleSum += power;
    freshSum += element->GetPower();
  }
  EXPECT_GT(staleSum, freshSum);
}

// While its faction is read, a stack's power is worked out again after the refresh that follows the read, under the
// command points worked out again: the element sum of that refresh is taken while what it read stands, and the
// command penalty is asked again. Any change of the elements, their units' types or order, the commander, the
// kind, posture, place or ability flags, another refresh, the end of the read, or a sum that wrote a log line, makes
// it ask every element again. Either way it gives the power and the rank weight that asking every element gives.
TEST_F(StackRefreshPowerTest, ThePowerAfterTheReadTakesTheRefreshsSumOnlyWhileWhatItReadStands) {
  struct Case {
    const char* change;
    std::function<void(TGroup&)> before;  // before the refresh
    std::function<void(TGroup&)> after;   // between the refresh and the power
    bool taken;
  };
  const auto none = [](TGroup&) {};
  const int32_t place = stack_->StartSubSpace;
  std::unique_ptr<TSubUnit> removed;
  TUnit* detachment = nullptr;
  for (int32_t i = 0; i < stack_->Count(); ++i)
    if (stack_->GetUnit(i)->UnitType == SmallDef) detachment = stack_->GetUnit(i);
  ASSERT_NE(detachment, nullptr);
  const Case cases[] = {
      {"nothing", none, none, true},
      {"the command points", none, [](TGroup& g) { g.CommandNeed = g.GetCommandPoints() + 7; }, true},
      {"the end of the read", none, [this](TGroup&) { faction_->Loading = false; }, false},
      {"the maximum-cohesion flag", none, [](TGroup& g) { g.AbilityPresent[17] = false; }, false},
      {"a flag no power reads", none, [](TGroup& g) { g.AbilityPresent[2] = !g.AbilityPresent[2]; }, false},
      {"the commander", none, [](TGroup& g) { g.LeaderCache = nullptr; }, false},
      {"the kind", none, [](TGroup& g) { g.KindCache = NavalKind; }, false},
      {"the posture", none, [](TGroup& g) { g.Posture = g.Posture == psOffensive ? psDefensive : psOffensive; }, false},
      {"the place", none, [](TGroup& g) { g.StartSubSpace = LandRegion + 1; }, false},
      {"another refresh", none, [](TGroup& g) { g.Update(2); }, false},
      {"a unit's type", none, [detachment](TGroup&) { detachment->UnitType = BrigadeDef; }, false},
      {"an element taken out", none,
       [&removed, detachment](TGroup&) { removed = detachment->ExtractSubUnit(detachment->GetSubUnit(0)); }, false},
      {"a sum that wrote a log line", [](TGroup&) { Models->Get(Guns)->HomeArea = 9999; }, none, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    const int32_t posture = stack_->Posture;
    faction_->Loading = true;
    c.before(*stack_);
    stack_->Update(3);
    c.after(*stack_);
    // Asked first as the game asks it, then with the kept sum made far larger: a power that takes it shows it.
    const uint64_t lines = LogLinesAdded;
    stack_->CalcPowerAfterRefresh();
    const uint64_t linesAgain = LogLinesAdded - lines;
    const int32_t again = stack_->PowerCache;
    const int32_t weightAgain = stack_->LeaderRankWeight;
    if (stack_->RefreshPowerSum) stack_->RefreshPowerSum->Sum += 1000.0;
    stack_->CalcPowerAfterRefresh();
    const int32_t enlarged = stack_->PowerCache;
    const uint64_t before = LogLinesAdded;
    stack_->CalcPower();
    EXPECT_EQ(linesAgain, LogLinesAdded - before);
    EXPECT_EQ(again, stack_->PowerCache);
    EXPECT_EQ(weightAgain, stack_->LeaderRankWeight);
    if (c.taken)
      EXPECT_GT(enlarged, stack_->PowerCache);
    else
      EXPECT_EQ(enlarged, stack_->PowerCache);
    faction_->Loading = false;
    stack_->Posture = posture;
    stack_->StartSubSpace = place;
    Models->Get(Guns)->HomeArea = -1;
    if (removed) detachment->AppendSubUnit(std::move(removed));
  }
}

// The penalty of the command points counts in the power taken from the refresh: more need than points lowers it.
TEST_F(StackRefreshPowerTest, ThePowerAfterTheReadCountsTheCommandPointsWorkedOutAgain) {
  faction_->Loading = true;
  stack_->Update(3);
  stack_->CalcPowerAfterRefresh();
  const int32_t full = stack_->PowerCache;
  stack_->CommandNeed = stack_->GetCommandPoints() + 7;
  ASSERT_GT(stack_->GetCmdPenalty(), 0);
  ASSERT_TRUE(stack_->RefreshPowerSumStands());
  stack_->CalcPowerAfterRefresh();
  EXPECT_LT(stack_->PowerCache, full);
  const int32_t penalised = stack_->PowerCache;
  stack_->CalcPower();
  EXPECT_EQ(penalised, stack_->PowerCache);
  faction_->Loading = false;
}

// The element list of a refresh is kept only while the stack's faction is read, where the power after the read takes
// it: a refresh outside the read keeps none and drops one kept before, and so does the power asked once the read is
// over. Either way the power is the one asking every element gives.
TEST_F(StackRefreshPowerTest, TheRefreshsSumIsKeptOnlyWhileTheFactionIsRead) {
  faction_->Loading = false;
  stack_->Update(3);
  EXPECT_EQ(stack_->RefreshPowerSum, nullptr) << "a refresh outside the read";
  faction_->Loading = true;
  stack_->Update(3);
  ASSERT_NE(stack_->RefreshPowerSum, nullptr) << "a refresh during the read";
  EXPECT_TRUE(stack_->RefreshPowerSumStands());
  faction_->Loading = false;
  stack_->Update(3);
  EXPECT_EQ(stack_->RefreshPowerSum, nullptr) << "a refresh after the read drops the list";
  faction_->Loading = true;
  stack_->Update(3);
  ASSERT_NE(stack_->RefreshPowerSum, nullptr);
  faction_->Loading = false;
  stack_->CalcPowerAfterRefresh();
  EXPECT_EQ(stack_->RefreshPowerSum, nullptr) << "the power asked after the read drops the list";
  const int32_t after = stack_->PowerCache;
  stack_->CalcPower();
  EXPECT_EQ(after, stack_->PowerCache);
}

// The stack's power counts the elements its units hold when it is asked, whatever the stack's element list held when
// it was last built: an element taken out of a unit or put back into one after the list was built changes the power
// as it does when the list is built again first, and leaves the rank weight as that gives it.
TEST_F(StackRefreshPowerTest, ThePowerCountsTheElementsTheUnitsHoldWhateverTheElementListHeld) {
  TUnit* brigade = nullptr;
  for (int32_t i = 0; i < stack_->Count(); ++i)
    if (stack_->GetUnit(i)->UnitType == BrigadeDef) brigade = stack_->GetUnit(i);
  ASSERT_NE(brigade, nullptr);
  ASSERT_GT(brigade->Count(), 1);
  std::unique_ptr<TSubUnit> taken;
  const auto takeOut = [&] { taken = brigade->ExtractSubUnit(brigade->GetSubUnit(0)); };
  const auto putBack = [&] { brigade->AppendSubUnit(std::move(taken)); };
  struct Case {
    const char* change;
    std::function<void()> beforeList;  // before the list is built
    std::function<void()> afterList;   // between the list and the power
    std::function<void()> undo;
  };
  const auto none = [] {};
  const Case cases[] = {
      {"an element taken out", none, takeOut, putBack},
      {"an element put back", takeOut, putBack, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    c.beforeList();
    stack_->CalcPower();
    const int32_t listed = stack_->PowerCache;
    stack_->BuildSubUnitList();
    c.afterList();
    stack_->CalcPower();
    const int32_t power = stack_->PowerCache;
    const int32_t weight = stack_->LeaderRankWeight;
    stack_->BuildSubUnitList();
    stack_->CalcPower();
    EXPECT_EQ(power, stack_->PowerCache);
    EXPECT_EQ(weight, stack_->LeaderRankWeight);
    EXPECT_NE(power, listed) << "the change counts in the power";
    c.undo();
  }
}

// The three kinds' main unit definitions worked out in one walk are those each kind's own walk gives: over units of
// the three kinds mixed, ties of counts, support units left out beside a combat unit of any kind and counted in a
// stack of none, and a stack of more unit types than the walk keeps in its short list.
TEST_F(StackRefreshTest, TheMainUnitDefinitionsOfTheThreeKindsAreThoseOfEachKindsOwnWalk) {
  constexpr int32_t Balloon = 5, Wagons = 6;
  constexpr int32_t BalloonDef = 4, WagonsDef = 5, FirstExtraDef = 6, ExtraDefs = 18;
  AddModel(Balloon, "Balloon", 61, 2, 20, 0, 1);
  AddModel(Wagons, "Wagons", 71, 2, 20, 0, LandKind)->IsSupport = true;
  for (const int32_t combat : {Infantry, Guns, Ship, Leader, Balloon}) Models->Get(combat)->IsSupport = false;
  AddDef(BalloonDef, "Balloon Section", {{Balloon, 1}});
  AddDef(WagonsDef, "Wagon Train", {{Wagons, 1}});
  for (int32_t d = 0; d < ExtraDefs; ++d) AddDef(FirstExtraDef + d, "Extra " + std::to_string(d), {{Infantry, 1}});
  const int32_t lastExtra = FirstExtraDef + ExtraDefs - 1;
  std::vector<std::pair<int32_t, int32_t>> manyTypes;  // every extra type once, the last three times
  for (int32_t d = FirstExtraDef; d < lastExtra; ++d) manyTypes.emplace_back(d, 1);
  manyTypes.emplace_back(lastExtra, 3);
  struct Case {
    const char* what;
    std::vector<std::pair<int32_t, int32_t>> units;  // definition, how many
    int32_t land;                                     // the land kind's main definition
  } cases[] = {
      {"a tie of land types", {{SmallDef, 2}, {BrigadeDef, 2}, {LeaderDef, 1}}, BrigadeDef},
      {"three kinds mixed", {{BrigadeDef, 1}, {SquadronDef, 2}, {BalloonDef, 3}, {SmallDef, 2}}, SmallDef},
      {"support beside combat units", {{WagonsDef, 3}, {BrigadeDef, 1}}, BrigadeDef},
      {"support beside a naval combat unit", {{WagonsDef, 2}, {SquadronDef, 1}}, 0},
      {"support only", {{WagonsDef, 2}, {LeaderDef, 1}}, WagonsDef},
      {"more types than the short list", manyTypes, lastExtra},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto stack = MakeStack(FactionA, LandRegion, "Mixed");
    for (const auto& [def, count] : c.units)
      for (int32_t n = 0; n < count; ++n) AddUnitOf(*stack, def);
    stack->CalcMainUnitDefs();
    const int32_t land = stack->MainUnitDefLand, naval = stack->MainUnitDefNaval, kind1 = stack->MainUnitDefKind1;
    EXPECT_EQ(land, c.land);
    stack->CalcMostNumerousUnitDef(LandKind, true);
    stack->CalcMostNumerousUnitDef(NavalKind, true);
    stack->CalcMostNumerousUnitDef(1, true);
    EXPECT_EQ(land, stack->MainUnitDefLand);
    EXPECT_EQ(naval, stack->MainUnitDefNaval);
    EXPECT_EQ(kind1, stack->MainUnitDefKind1);
  }
}

// A refresh takes each unit's support and kind from what its walk for the leader read of the elements' models: a
// headquarters element makes a support unit, the first element gives the kind, and a unit with an element whose
// model stands at no place of the table (its model is then the table's first) is asked. The main definitions are
// those each kind's own walk finds.
TEST_F(StackRefreshTest, TheRefreshReadsEachUnitsSupportAndKindAsTheUnitTellsThem) {
  constexpr int32_t Staff = 5, Wagons = 6;
  constexpr int32_t FirstDef = 4;
  AddModel(Staff, "Staff", FamilyHQ, 2, 20, 0, LandKind);
  AddModel(Wagons, "Wagons", 71, 2, 20, 0, LandKind)->IsSupport = true;
  for (const int32_t model : {0, Infantry, Guns, Ship, Leader, Staff}) Models->Get(model)->IsSupport = false;
  for (int32_t d = 0; d < 3; ++d) AddDef(FirstDef + d, "Made " + std::to_string(d), {{Infantry, 1}});
  struct Made {
    std::vector<int32_t> elements;  // the models of its elements, in order
    int32_t count;                  // units of one more definition each
  };
  struct Case {
    const char* what;
    std::vector<Made> made;
    int32_t land, naval;  // the land and naval kinds' main definitions
  } cases[] = {
      {"a headquarters element makes a support unit", {{{Infantry, Staff}, 2}, {{Infantry, Guns}, 1}}, FirstDef + 1, 0},
      {"support elements only make a support unit", {{{Wagons, Wagons}, 2}, {{Infantry}, 1}}, FirstDef + 1, 0},
      {"an element past the table is asked", {{{Wagons, ModelPastTheTable}, 2}, {{Infantry}, 1}}, FirstDef, 0},
      {"the first element gives the kind", {{{Ship, Infantry}, 2}, {{Infantry, Ship}, 1}}, FirstDef + 1, FirstDef},
      {"support only", {{{Wagons}, 1}, {{Staff}, 2}}, FirstDef + 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto stack = MakeStack(FactionA, LandRegion, "Mixed");
    for (size_t m = 0; m < c.made.size(); ++m)
      for (int32_t n = 0; n < c.made[m].count; ++n)
        ElementsOfModels(*stack, c.made[m].elements)->UnitType = FirstDef + static_cast<int32_t>(m);
    stack->Update(2);
    const int32_t land = stack->MainUnitDefLand, naval = stack->MainUnitDefNaval, kind1 = stack->MainUnitDefKind1;
    EXPECT_EQ(land, c.land);
    EXPECT_EQ(naval, c.naval);
    stack->CalcMostNumerousUnitDef(LandKind, true);
    stack->CalcMostNumerousUnitDef(NavalKind, true);
    stack->CalcMostNumerousUnitDef(1, true);
    EXPECT_EQ(land, stack->MainUnitDefLand);
    EXPECT_EQ(naval, stack->MainUnitDefNaval);
    EXPECT_EQ(kind1, stack->MainUnitDefKind1);
  }
}

// A stack's carrying room is the sum of its units' own totals: each element gives the room of the first of its usable
// transport instances of stack scope of the highest level, and every instance of that kind and scope is left with the
// current level and maximum use the gathering of the element's best instance gives it. An instance of unit scope,
// one for an activated unit (the brigade is not), and one of level 0 give nothing.
TEST_F(StackRefreshTest, TheCarryingRoomIsTheSumOfTheUnitsOwnTotals) {
  constexpr int32_t TransportKind = 2;
  const RoomGrant grants[] = {
      {Infantry, TransportKind, AbiApplyGroup, 1, 10, true},   // the infantry's wagons
      {Infantry, TransportKind, AbiApplyGroup, 2, 25, true},   // better wagons, chosen
      {Infantry, TransportKind, AbiApplyGroup, 2, 40, true},   // as good, but met after
      {Guns, TransportKind, AbiApplyGroup, 3, 100, false},     // limbers for an activated unit
      {Guns, TransportKind, AbiApplyGroup, 1, 7, true},        // carts, chosen
      {Guns, TransportKind, AbiApplyGroup, 0, 1000, true},     // carts of level 0
      {Guns, TransportKind, AbiApplyUnit, 5, 500, true},       // of unit scope
  };
  std::vector<std::unique_ptr<TAbiDef>> defs;
  const std::vector<TSubUnit*> elements = BrigadesAndGeneralWith(grants, defs);
  ASSERT_FALSE(elements.empty());
  // Every instance starts with values no gathering gives, so that those the sum leaves show which it refreshed.
  for (TSubUnit* element : elements)
    for (const auto& ability : element->Abilities) ability->EffLevel = ability->EffMaxUse = -77;
  stack_->CalcAbilityTotal();
  // Three infantry at 25 and two guns at 7 in each brigade.
  EXPECT_EQ(stack_->AbilityTotalCache, 2 * (3 * 25 + 2 * 7));
  std::vector<std::pair<int32_t, int32_t>> refreshed;
  for (const TSubUnit* element : elements)
    for (const auto& ability : element->Abilities) {
      const bool gathered = ability->Def->Appliance == AbiApplyGroup;
      EXPECT_EQ(ability->EffLevel == -77, !gathered);
      refreshed.emplace_back(ability->EffLevel, ability->EffMaxUse);
    }
  // The units' own totals sum to the same room, and leave every instance as the stack's sum left it.
  int32_t units = 0;
  for (int32_t u = 0; u < stack_->Count(); ++u) units += stack_->GetUnit(u)->GetAbilityTotal();
  EXPECT_EQ(stack_->AbilityTotalCache, units);
  size_t next = 0;
  for (const TSubUnit* element : elements)
    for (const auto& ability : element->Abilities) {
      ASSERT_LT(next, refreshed.size());
      EXPECT_EQ(refreshed[next].first, ability->EffLevel);
      EXPECT_EQ(refreshed[next++].second, ability->EffMaxUse);
    }
  for (const int32_t model : {Infantry, Guns}) Models->Get(model)->Abilities.clear();
}

// A full refresh sums the carrying room on its walk over the stack's abilities, a shallow one as the stack's own sum:
// both give the room and leave the instances as that sum (CalcAbilityTotal) does. The leader lends room of stack
// scope like any element; an instance of leader scope or of another kind gives none.
TEST_F(StackRefreshTest, EveryDepthOfRefreshSumsTheCarryingRoomAsTheStackDoes) {
  constexpr int32_t TransportKind = 2, OtherKind = 3;
  const RoomGrant grants[] = {
      {Infantry, TransportKind, AbiApplyGroup, 1, 10, true},   // the infantry's wagons
      {Infantry, OtherKind, AbiApplyGroup, 9, 600, true},      // of another kind
      {Infantry, TransportKind, AbiApplyGroup, 2, 25, true},   // better wagons, chosen
      {Infantry, TransportKind, AbiApplyGroup, 2, 40, true},   // as good, but met after
      {Guns, TransportKind, AbiApplyGroup, 3, 100, false},     // limbers for an activated unit
      {Guns, TransportKind, AbiApplyGroup, 1, 7, true},        // carts, chosen
      {Guns, TransportKind, AbiApplyGroup, 0, 1000, true},     // carts of level 0
      {Guns, TransportKind, AbiApplyUnit, 5, 500, true},       // of unit scope
      {Leader, TransportKind, AbiApplyLeader, 5, 300, true},   // of leader scope
      {Leader, TransportKind, AbiApplyGroup, 4, 9, true},      // the general's own wagon
  };
  std::vector<std::unique_ptr<TAbiDef>> defs;
  const std::vector<TSubUnit*> elements = BrigadesAndGeneralWith(grants, defs);
  ASSERT_FALSE(elements.empty());
  const auto carrying = [](const TAbiSubU& ability) {
    return ability.Def->Kind == TransportKind && ability.Def->Appliance == AbiApplyGroup;
  };
  const auto spoil = [&] {
    for (TSubUnit* element : elements)
      for (const auto& ability : element->Abilities)
        if (carrying(*ability)) ability->EffLevel = ability->EffMaxUse = -77;
  };
  const auto instanceValues = [&] {
    std::vector<std::pair<int32_t, int32_t>> values;
    for (const TSubUnit* element : elements)
      for (const auto& ability : element->Abilities)
        if (carrying(*ability)) values.emplace_back(ability->EffLevel, ability->EffMaxUse);
    return values;
  };
  spoil();
  stack_->CalcAbilityTotal();
  // Three infantry at 25 and two guns at 7 in each brigade, and the general's 9.
  ASSERT_EQ(stack_->AbilityTotalCache, 2 * (3 * 25 + 2 * 7) + 9);
  const auto summed = instanceValues();
  for (const int32_t level : {1, 2, 3, 4}) {
    SCOPED_TRACE(level);
    spoil();
    stack_->AbilityTotalCache = -5;
    stack_->Update(level);
    EXPECT_EQ(stack_->GetAbilityTotal(), 2 * (3 * 25 + 2 * 7) + 9);
    EXPECT_EQ(instanceValues(), summed);
  }
  for (const int32_t model : {Infantry, Guns, Leader}) Models->Get(model)->Abilities.clear();
}

// Support units are left out of the main unit definition only beside a unit the combat count counts: beside a combat
// unit without hits, or a leader alone, they are counted.
TEST_F(StackRefreshTest, SupportUnitsAreLeftOutOnlyBesideACombatUnitTheCountCounts) {
  constexpr int32_t Wagons = 5, WagonsDef = 4;
  AddModel(Wagons, "Wagons", 71, 2, 20, 0, LandKind)->IsSupport = true;
  for (const int32_t combat : {Infantry, Guns, Leader}) Models->Get(combat)->IsSupport = false;
  AddDef(WagonsDef, "Wagon Train", {{Wagons, 1}});
  ASSERT_TRUE(AddUnitOf(*stack_, WagonsDef) && AddUnitOf(*stack_, WagonsDef) && AddUnitOf(*stack_, LeaderDef));
  TUnit* brigade = AddUnitOf(*stack_, BrigadeDef);
  ASSERT_TRUE(brigade);
  std::vector<int32_t> hits;
  for (int32_t i = 0; i < brigade->Count(); ++i) {
    hits.push_back(brigade->GetSubUnit(i)->Hits);
    brigade->GetSubUnit(i)->Hits = 0;
  }
  ASSERT_EQ(stack_->CountCombatUnits(false), 0);
  stack_->CalcMainUnitDefs();
  EXPECT_EQ(stack_->MainUnitDefLand, WagonsDef);
  stack_->CalcMostNumerousUnitDef(LandKind, true);
  EXPECT_EQ(stack_->MainUnitDefLand, WagonsDef);
  brigade->GetSubUnit(brigade->Count() - 1)->Hits = hits.back();
  ASSERT_EQ(stack_->CountCombatUnits(false), 1);
  stack_->CalcMainUnitDefs();
  EXPECT_EQ(stack_->MainUnitDefLand, BrigadeDef);
  stack_->CalcMostNumerousUnitDef(LandKind, true);
  EXPECT_EQ(stack_->MainUnitDefLand, BrigadeDef);
}

}  // namespace
}  // namespace tolk::testing
