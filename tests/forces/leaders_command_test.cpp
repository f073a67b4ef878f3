// Leaders, unit checks, the stack's commander and command penalty, and the headquarters chain.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "core/log.h"
#include "core/random.h"
#include "core/shared_constants.h"
#include "core/uids.h"
#include "definitions/abilities.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/force_index.h"
#include "force_fixture.h"
#include "one_terrain_world.h"

namespace tolk::testing {
namespace {

// Empties the game's factions and their definitions at the end of a test that added them.
struct FactionsReset {
  ~FactionsReset() {
    ResetGameFactions();
    ResetFactionDefs();
  }
};

// Adds a rank-3 leader (model 5, definition 4) and a rank-1 leader (model 6,
// definition 5) to the tables.
class LeaderTest : public ForceTablesTest {
 protected:
  static constexpr int32_t Marshal = 5, Captain = 6;
  static constexpr int32_t MarshalDef = 4, CaptainDef = 5;

  // A stack of faction A led by a general with two brigades under him.
  std::unique_ptr<TGroup> CorpsOfTwoBrigades() {
    auto stack = MakeStack(FactionA, LandRegion, "Corps");
    AddUnitOf(*stack, LeaderDef);
    AddUnitOf(*stack, BrigadeDef);
    AddUnitOf(*stack, BrigadeDef);
    return stack;
  }

  LeaderTest() {
    AddModel(Marshal, "Marshal Vey", FamilyLeader, 1, 60, 3, LandKind);
    AddModel(Captain, "Captain Orm", FamilyLeader, 1, 60, 1, LandKind);
    AddDef(MarshalDef, "Marshal Vey", {{Marshal, 1}});
    AddDef(CaptainDef, "Captain Orm", {{Captain, 1}});
    for (int32_t uid : {Leader, Marshal, Captain}) Models->Get(uid)->Seniority = 3;
  }

  // An element of a model of its own, of the family and support given, added to the unit.
  static void AddElementOfNewModel(TUnit& unit, int32_t family, bool support) {
    const int32_t model = Models->Count();
    AddModel(model, "Element", family, 4, 30, 0, LandKind);
    Models->Get(model)->IsSupport = support;
    unit.CreateSubUnits(model, 1, -1, -1, "E");
  }

  // A seed whose first two six-sided rolls are first and second (0: any).
  static uint32_t SeedRolling(int32_t first, int32_t second) {
    for (uint32_t seed = 1; seed < 100000; ++seed) {
      SetRandSeed(seed);
      const int32_t a = Dice(6);
      const int32_t b = Dice(6);
      if (a == first && (second == 0 || b == second)) return seed;
    }
    ADD_FAILURE() << "no seed rolls " << first << ", " << second;
    return 0;
  }
};

TEST_F(LeaderTest, SortKeepsFamilyOrderAndUnknownFamiliesAtTheEnd) {
  auto stack = MakeStack(FactionA, LandRegion, "Sorted");
  TUnit* unit = stack->CreateUnit(BrigadeDef, -2, 2, "Mixed");
  Models->Get(Infantry)->Family = 23;
  // Sub-units created in UID order: infantry, leader, infantry, unknown.
  TSubUnit* first = unit->CreateSubUnits(Infantry, 1, -1, -1, "A");
  TSubUnit* leader = unit->CreateSubUnits(Leader, 1, -1, -1, "B");
  TSubUnit* second = unit->CreateSubUnits(Infantry, 1, -1, -1, "C");
  TSubUnit* odd = unit->CreateSubUnits(0, 1, -1, -1, "D");
  ASSERT_LT(first->UID, second->UID);
  unit->SortSubUnits();
  ASSERT_EQ(unit->Count(), 4);
  EXPECT_EQ(unit->GetSubUnit(0), leader);
  EXPECT_EQ(unit->GetSubUnit(1), second);  // within one family: descending UIDs
  EXPECT_EQ(unit->GetSubUnit(2), first);
  EXPECT_EQ(unit->GetSubUnit(3), odd);  // family 199 is kept, not freed
  EXPECT_EQ(odd->GetUnit(), unit);
  EXPECT_EQ(CountLogLinesWith({"TUnit.SortSubUnits", "have an erroneous family type"}), 1);
}

// The order of a sort, worked out on the list where it stands, as taking the
// sub-units out and back one by one gives it: the unit's reference, the force
// index and the log lines as well as the order.
TEST_F(LeaderTest, SortOrdersByFamilyThenDescendingUID) {
  constexpr int32_t Unknown = 0;  // family 199, outside the family order
  struct Case {
    std::vector<int32_t> models;   // created in this order, so with ascending UIDs
    std::vector<size_t> expected;  // the creation positions, in their sorted order
    int erroneousLines;
  } cases[] = {
      {{Infantry, Guns, Infantry, Leader}, {3, 2, 0, 1}, 0},
      {{Ship, Unknown, Infantry, Unknown}, {2, 0, 3, 1}, 1},
      {{Infantry, Infantry, Infantry}, {2, 1, 0}, 0},
      {{Leader, Infantry, Guns, Ship}, {0, 1, 2, 3}, 0},
      {{Guns}, {0}, 0},
      {{Unknown}, {0}, 1},
  };
  auto stack = MakeStack(FactionA, LandRegion, "Sorted");
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.models));
    TUnit* unit = stack->CreateUnit(BrigadeDef, -2, 2, "Mixed");
    std::vector<TSubUnit*> made;
    for (int32_t model : c.models) made.push_back(unit->CreateSubUnits(model, 1, -1, -1, "E"));
    const int before = CountLogLinesWith({"TUnit.SortSubUnits", "have an erroneous family type"});
    const int heldBefore = CountLogLines("already held by another sub-unit");
    unit->SortSubUnits();
    ASSERT_EQ(unit->Count(), static_cast<int32_t>(c.expected.size()));
    for (size_t k = 0; k < c.expected.size(); ++k) {
      TSubUnit* subUnit = unit->GetSubUnit(static_cast<int32_t>(k));
      EXPECT_EQ(subUnit, made[c.expected[k]]) << "place " << k;
      EXPECT_EQ(subUnit->GetUnit(), unit);
      EXPECT_EQ(TForceIndex::FindSubUnit(subUnit->UID), subUnit);
    }
    EXPECT_EQ(CountLogLinesWith({"TUnit.SortSubUnits", "have an erroneous family type"}) - before, c.erroneousLines);
    EXPECT_EQ(CountLogLines("already held by another sub-unit"), heldBefore);
  }
}

// A unit of more sub-units than the sort keeps its keys for on the stack is
// ordered the same way; sorted again, a list in order stays as it is and
// every sub-unit names its unit again.
TEST_F(LeaderTest, SortOrdersALongListAndLeavesAnOrderedOne) {
  auto stack = MakeStack(FactionA, LandRegion, "Sorted");
  TUnit* unit = stack->CreateUnit(BrigadeDef, -2, 2, "Long");
  const int32_t models[] = {Infantry, Guns, Leader, Ship};
  for (int32_t i = 0; i < 40; ++i) unit->CreateSubUnits(models[i % 4], 1, -1, -1, "L");
  const auto rankOf = [](const TSubUnit* subUnit) {
    return std::find(FamilyOrder.begin(), FamilyOrder.end(), subUnit->GetModel()->Family) - FamilyOrder.begin();
  };
  const auto expectOrdered = [&]() {
    ASSERT_EQ(unit->Count(), 40);
    for (int32_t k = 0; k < unit->Count(); ++k) {
      const TSubUnit* subUnit = unit->GetSubUnit(k);
      EXPECT_EQ(subUnit->UnitRef, unit) << "place " << k;
      EXPECT_EQ(TForceIndex::FindSubUnit(subUnit->UID), subUnit);
      if (k == 0) continue;
      const TSubUnit* before = unit->GetSubUnit(k - 1);
      EXPECT_TRUE(rankOf(before) < rankOf(subUnit) || (rankOf(before) == rankOf(subUnit) && before->UID > subUnit->UID))
          << "place " << k;
    }
  };
  unit->SortSubUnits();
  expectOrdered();
  ASSERT_NE(rankOf(unit->GetSubUnit(0)), rankOf(unit->GetSubUnit(39)));
  std::vector<TSubUnit*> sorted;
  for (int32_t k = 0; k < unit->Count(); ++k) {
    sorted.push_back(unit->GetSubUnit(k));
    unit->GetSubUnit(k)->UnitRef = nullptr;
  }
  unit->SortSubUnits();
  expectOrdered();
  for (int32_t k = 0; k < unit->Count(); ++k) EXPECT_EQ(unit->GetSubUnit(k), sorted[static_cast<size_t>(k)]);
}

// Where taking the sub-units out and back one by one does more than order
// them, the sort does exactly that.
TEST_F(LeaderTest, SortTakesSubUnitsOutOneByOneWhereThatChangesMore) {
  auto stack = MakeStack(FactionA, LandRegion, "Sorted");
  const auto makeUnit = [&]() {
    TUnit* unit = stack->CreateUnit(BrigadeDef, -2, 2, "Pair");
    TSubUnit* first = unit->CreateSubUnits(Infantry, 1, -1, -1, "A");
    TSubUnit* second = unit->CreateSubUnits(Guns, 1, -1, -1, "B");
    return std::make_tuple(unit, first, second);
  };
  {
    SCOPED_TRACE("index frozen: the sub-units leave the index and do not join it again");
    auto [unit, first, second] = makeUnit();
    {
      GameUIDFreeze frozen;
      unit->SortSubUnits();
    }
    EXPECT_EQ(unit->GetSubUnit(0), first);
    EXPECT_EQ(unit->GetSubUnit(1), second);
    EXPECT_EQ(TForceIndex::FindSubUnit(first->UID), nullptr);
    EXPECT_EQ(TForceIndex::FindSubUnit(second->UID), nullptr);
  }
  {
    SCOPED_TRACE("a sub-unit missing from the index joins it");
    auto [unit, first, second] = makeUnit();
    TForceIndex::RemoveSubUnit(first);
    unit->SortSubUnits();
    EXPECT_EQ(TForceIndex::FindSubUnit(first->UID), first);
    EXPECT_EQ(TForceIndex::FindSubUnit(second->UID), second);
  }
  {
    SCOPED_TRACE("a UID the index gives another sub-unit is taken back, with a line");
    auto [unit, first, second] = makeUnit();
    auto [other, otherFirst, otherSecond] = makeUnit();
    otherFirst->UID = first->UID;
    TForceIndex::AddSubUnit(otherFirst);
    const int held = CountLogLines("already held by another sub-unit");
    unit->SortSubUnits();
    EXPECT_EQ(TForceIndex::FindSubUnit(first->UID), first);
    EXPECT_EQ(CountLogLines("already held by another sub-unit") - held, 1);
    static_cast<void>(other);
    static_cast<void>(otherSecond);
  }
  {
    SCOPED_TRACE("a model table at odds with itself: each model is looked up once per family passed");
    auto [unit, first, second] = makeUnit();
    const std::unique_ptr<TSubUnit> taken = unit->ExtractSubUnit(second);
    Models->Get(Infantry)->UID = 77;
    const int lines = CountLogLines("has some discrepancies");
    unit->SortSubUnits();
    EXPECT_EQ(CountLogLines("has some discrepancies") - lines, static_cast<int>(FamilyOrder.size()));
    Models->TUIDObjectList::Get(Infantry)->UID = Infantry;
    static_cast<void>(first);
  }
}

TEST_F(LeaderTest, FamilyQueries) {
  auto stack = MakeStack(FactionA, LandRegion, "Families");
  struct Case {
    std::vector<int32_t> families;  // 0: the leader model
    int32_t uniform;
    bool mixA, mixC;
  } cases[] = {
      {{23, 22}, 23, false, false}, {{22, 23}, 199, false, false}, {{34, 34}, 34, true, false},
      {{34, 0}, 34, true, false},   {{34, 52}, 199, true, false},  {{34, 52, 52}, 199, false, false},
      {{93, 0}, 93, false, true},   {{0}, 0, false, false},        {{72, 72}, 72, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.families));
    TUnit* unit = stack->CreateUnit(BrigadeDef, -2, 2, "U");
    for (int32_t family : c.families) {
      int32_t model = Leader;
      if (family != 0) {
        model = Models->Count();
        AddModel(model, "Element", family, 4, 30, 0, LandKind);
      }
      unit->CreateSubUnits(model, 1, -1, -1, "E");
    }
    EXPECT_EQ(unit->GetUniformFamily(), c.uniform);
    EXPECT_EQ(unit->IsSupplyUnit(), c.uniform == 72);
    EXPECT_EQ(unit->IsFamilyMixA(), c.mixA);
    EXPECT_EQ(unit->IsFamilyMixC(), c.mixC);
  }
}

// A unit's shared family reads each element's model as looking it up would: an element whose model record stands away
// from its UID's place (a table at odds with itself) writes a line at each look-up, the first element of a lone one
// three times, and an element after a mix is found is not looked up at all.
TEST_F(LeaderTest, TheUniformFamilyLooksEachModelUpAsOften) {
  constexpr int32_t PastTheTable = ModelPastTheTable;
  constexpr int32_t None = 199;  // FamilyNone, and the unknown model's own family
  auto stack = MakeStack(FactionA, LandRegion, "Families");
  struct Case {
    const char* what;
    std::vector<int32_t> models;
    int32_t away;  // the model whose record is moved off its UID, -1 none
    int32_t uniform;
    int lines;
  } cases[] = {
      {"one family", {Infantry, Infantry}, -1, 21, 0},
      {"a lone leader", {Leader}, -1, FamilyLeader, 0},
      {"a leader beside one family", {Leader, Infantry}, -1, 21, 0},
      {"a mix", {Infantry, Guns}, -1, None, 0},
      {"a model away first, then one family", {Infantry, Guns}, Infantry, 41, 2},
      {"a model away after a family", {Guns, Infantry}, Infantry, None, 2},
      {"a lone element of a model away", {Infantry}, Infantry, None, 3},
      {"a lone leader of a model away", {Leader}, Leader, None, 3},
      {"a model away after a mix is not looked up", {Guns, Infantry, Leader}, Leader, None, 0},
      {"a UID past the table takes model 0", {PastTheTable}, -1, None, 0},
      {"a UID past the table beside a family", {Guns, PastTheTable}, -1, None, 0},
      {"a UID past the table while model 0 is away", {PastTheTable}, 0, None, 3},
      {"the leader's model away beside a family", {Leader, Guns, Guns}, Leader, 41, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TUnit* unit = ElementsOfModels(*stack, c.models);
    ASSERT_EQ(unit->Count(), static_cast<int32_t>(c.models.size()));
    int32_t uniform = -2;
    const int lines = DiscrepancyLinesWithModelAway(c.away, [&] { uniform = unit->GetUniformFamily(); });
    EXPECT_EQ(uniform, c.uniform);
    EXPECT_EQ(lines, c.lines);
  }
}

// A headquarters element makes a unit a support one wherever it stands, also
// after a non-support element; otherwise every element must be a support one.
TEST_F(LeaderTest, SupportUnitsNeedAHeadquartersElementOrOnlySupportElements) {
  auto stack = MakeStack(FactionA, LandRegion, "Support");
  struct Element {
    int32_t family;
    bool support;
  };
  struct Case {
    std::vector<Element> elements;
    bool hqFamily, supportUnit;
  } cases[] = {
      {{}, false, true},
      {{{23, false}}, false, false},
      {{{23, true}, {23, true}}, false, true},
      {{{23, true}, {23, false}}, false, false},
      {{{23, false}, {23, true}}, false, false},
      {{{23, false}, {FamilyHQ, false}}, true, true},
      {{{FamilyHQ, false}, {23, false}}, true, true},
      {{{23, true}, {FamilyHQ, true}}, true, true},
  };
  for (const Case& c : cases) {
    TUnit* unit = stack->CreateUnit(BrigadeDef, -2, 2, "U");
    std::string trace;
    for (const Element& e : c.elements) {
      AddElementOfNewModel(*unit, e.family, e.support);
      trace += std::to_string(e.family) + (e.support ? "s " : " ");
    }
    SCOPED_TRACE(trace);
    ASSERT_EQ(unit->Count(), static_cast<int32_t>(c.elements.size()));
    for (int32_t i = 0; i < unit->Count(); ++i)  // the elements stand in the order given
      ASSERT_EQ(unit->GetSubUnit(i)->GetModel()->Family, c.elements[static_cast<size_t>(i)].family);
    EXPECT_EQ(unit->HasHQFamily(), c.hqFamily);
    EXPECT_EQ(unit->IsSupportUnit(), c.supportUnit);
    EXPECT_EQ(unit->IsCombatUnit(), !c.supportUnit);
  }
}

TEST_F(LeaderTest, ActivationRollsOneDieAndASecondOnASix) {
  struct Case {
    int32_t strategic, activated, first, second;
    int32_t expected;
  } cases[] = {
      {4, 0, 1, 0, 1}, {4, 0, 4, 0, 1}, {4, 0, 5, 0, 0},  // rating 4 against one die
      {4, 1, 5, 0, 1},                                    // an active leader gets one more
      {4, 1, 6, 6, 0}, {6, 0, 6, 6, 0},                   // two sixes always fail
      {6, 0, 6, 3, 1}, {4, 0, 6, 3, 0},                   // a six alone needs a rating of 6
  };
  auto stack = MakeStack(FactionA, LandRegion, "Active");
  TUnit* unit = AddUnitOf(*stack, MarshalDef);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.strategic << " " << c.activated << " " << c.first << " " << c.second);
    Models->Get(Marshal)->Strategic = c.strategic;
    ASSERT_EQ(unit->GetLeader()->Strategic(), c.strategic);
    unit->Activated = c.activated;
    SetRandSeed(SeedRolling(c.first, c.second));
    unit->RollActivation(false);
    EXPECT_EQ(unit->Activated, c.expected);
  }
  // Skipped for an already active unit: the dice are not touched.
  unit->Activated = 1;
  SetRandSeed(SeedRolling(6, 6));
  unit->RollActivation(true);
  EXPECT_EQ(unit->Activated, 1);
  EXPECT_EQ(Dice(6), 6);
}

// A leader whose activation ability asks for allied control stays idle where
// his side holds less of the region than a percentage die: with no control
// at all he never acts, however good his rating. Without the switch the
// ability changes nothing and no percentage die is drawn.
TEST_F(LeaderTest, AnActivationAbilityNeedsAlliedControlOfTheRegion) {
  TAbiDef def;
  def.UID = 0;
  def.Kind = 0;
  def.Appliance = 19;
  def.Family = 1;
  def.Params[3] = 1;
  GiveModelAbility(Marshal, def);
  Models->Get(Marshal)->Strategic = 6;
  auto stack = MakeStack(FactionA, LandRegion, "Idle");
  TUnit* unit = AddUnitOf(*stack, MarshalDef);
  unit->GetLeader()->RebuildAbilities();
  ASSERT_EQ(unit->GetLeader()->Strategic(), 6);
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    SetRandSeed(seed);
    unit->Activated = 0;
    unit->RollActivation(false);
    EXPECT_EQ(unit->Activated, 0) << seed;
  }
  def.Params[3] = 0;
  SetRandSeed(SeedRolling(5, 0));
  unit->RollActivation(false);
  EXPECT_EQ(unit->Activated, 1);
  Models->Get(Marshal)->Abilities.clear();
}

// Without a region record the control share is 0; the supply state takes
// its share: none when every unit is supplied, the partial share when some
// are not, the whole share when none is.
TEST_F(LeaderTest, HoldChanceLosesTheSupplyStateShare) {
  auto stack = MakeStack(FactionA, LandRegion, "Holding");
  TUnit* first = AddUnitOf(*stack, BrigadeDef);
  TUnit* second = AddUnitOf(*stack, BrigadeDef);
  struct Case {
    int32_t firstSupplied, secondSupplied, chance;
  };
  const Case cases[] = {{1, 1, 100}, {1, 0, 100 - fixHARuleChancePartSupply}, {0, 0, 100 - fixHARuleChanceNoSupply}};
  for (const Case& c : cases) {
    first->Supplied = c.firstSupplied;
    second->Supplied = c.secondSupplied;
    EXPECT_EQ(stack->GetHoldChance(), c.chance) << c.firstSupplied << c.secondSupplied;
  }
}

TEST_F(LeaderTest, FormingOwnCommandIsTheOnlySpecialOrderOfAUnit) {
  auto stack = MakeStack(FactionA, LandRegion, "Orders");
  TUnit* unit = AddUnitOf(*stack, MarshalDef);
  unit->Activated = 1;
  EXPECT_TRUE(unit->CanUseSpecOrder(30));
  EXPECT_FALSE(unit->CanUseSpecOrder(12));
  EXPECT_EQ(CountLogLinesWith({"TUnit.CanUseSpecOrder", "The order", "12", "is not handled by the function."}), 1);
  struct Case {
    const char* what;
    void (*change)(TUnit&, TModel&);
  } cases[] = {
      {"locked", [](TUnit& u, TModel&) { u.LockTurns = 2; }},
      {"inactive and not formed", [](TUnit& u, TModel&) { u.Activated = 0; }},
      {"a headquarters", [](TUnit& u, TModel&) { u.HQTag = "First Army"; }},
      {"attached", [](TUnit& u, TModel&) { u.HQAttachTag = "First Army"; }},
      {"already formed", [](TUnit& u, TModel&) { u.FormedLevel = 2; }},
      {"barred leader", [](TUnit&, TModel& m) { m.Attributes = "*NoPrivRecombine*"; }},
      {"not a land leader", [](TUnit&, TModel& m) { m.LandLeader = false, m.NavalLeader = true; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TUnit* probe = AddUnitOf(*stack, MarshalDef);
    probe->Activated = 1;
    TModel& model = *Models->Get(Marshal);
    c.change(*probe, model);
    EXPECT_FALSE(probe->CanUseSpecOrder(30));
    model.Attributes.clear();
    model.LandLeader = true;
    model.NavalLeader = false;
  }
  // Inactive but formed earlier still may.
  unit->Activated = 0;
  unit->FormedFlag = 1;
  EXPECT_TRUE(unit->CanUseSpecOrder(30));
}

TEST_F(LeaderTest, CommandPenaltyFollowsMissingPoints) {
  UnitDefs->Get(BrigadeDef)->CmdCost = 7;
  struct Case {
    int32_t command;  // the rank-2 leader's command points
    int32_t penalty;
  } cases[] = {{10, 20}, {0, 35}, {14, 0}, {13, 5}, {12, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    ldrCommandMaximaRank2 = c.command;
    auto stack = CorpsOfTwoBrigades();
    UnitDefs->Get(LeaderDef)->CmdCost = 0;
    EXPECT_EQ(stack->GetCommandPoints(), c.command);
    EXPECT_EQ(stack->GetCommandNeed(), 14);
    EXPECT_EQ(stack->GetCmdPenalty(), c.penalty);
    EXPECT_EQ(stack->GetCommandBalance(), c.command - 14);
  }
  // Extra points count only when asked for.
  ldrCommandMaximaRank2 = 10;
  auto stack = CorpsOfTwoBrigades();
  stack->ExtraCommandPoints = 4;
  EXPECT_EQ(stack->GetStackCmdPenalty(true), 0);
  EXPECT_EQ(stack->GetStackCmdPenalty(false), 20);
}

// The penalty told from the counts of command points and need where both are known is the one the full reckoning
// gives: counts known or still to be worked out, with the extra points asked for or not, making up the need or not.
TEST_F(LeaderTest, ThePenaltyToldFromKnownCountsIsTheFullReckonings) {
  UnitDefs->Get(BrigadeDef)->CmdCost = 7;
  ldrCommandMaximaRank2 = 10;
  struct Case {
    bool known;  // the counts worked out before the penalty is asked
    int32_t extra;
    bool withExtra;
    int32_t penalty;
    const char* what;
  } cases[] = {
      {true, 0, false, 20, "counts known, points missing"},
      {false, 0, false, 20, "counts still to be worked out"},
      {true, 4, true, 0, "extra points that make up the need"},
      {false, 4, true, 0, "extra points that make up the need, counts still to be worked out"},
      {true, 4, false, 20, "extra points not asked for"},
      {true, 2, true, 10, "extra points short of the need"},
      {true, 9, true, 0, "extra points beyond the need"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto stack = CorpsOfTwoBrigades();
    UnitDefs->Get(LeaderDef)->CmdCost = 0;
    stack->ExtraCommandPoints = c.extra;
    stack->CommandPoints = stack->CommandNeed = -1;
    if (c.known) {
      EXPECT_EQ(stack->GetCommandPoints(), 10);
      EXPECT_EQ(stack->GetCommandNeed(), 14);
    }
    EXPECT_EQ(stack->GetStackCmdPenalty(c.withExtra), c.penalty);
    EXPECT_EQ(stack->CommandPoints, 10);
    EXPECT_EQ(stack->CommandNeed, 14);
  }
}

// A full refresh keeps the command penalty its power was worked out under, which is the penalty asked after it, from
// none to points missing altogether.
TEST_F(LeaderTest, ARefreshKeepsTheCommandPenaltyItsPowerCounted) {
  UnitDefs->Get(BrigadeDef)->CmdCost = 7;
  struct Case {
    int32_t command;  // the rank-2 leader's command points
    int32_t penalty;
  } cases[] = {{10, 20}, {0, 35}, {14, 0}, {13, 5}, {20, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    ldrCommandMaximaRank2 = c.command;
    auto stack = CorpsOfTwoBrigades();
    UnitDefs->Get(LeaderDef)->CmdCost = 0;
    stack->CmdPenaltyCache = -1;
    stack->Update(3);
    EXPECT_EQ(stack->CmdPenaltyCache, c.penalty);
    EXPECT_EQ(stack->CmdPenaltyCache, stack->GetCmdPenalty());
    const int32_t power = stack->PowerCache;
    stack->CalcPower();
    EXPECT_EQ(stack->PowerCache, power);
  }
}

// Through a stack of a real faction: the share of missing points is rounded
// (half to even) and binds only when the need is above 20, where it is
// smaller than 5 points a missing point; the cap shrinks with the faction's
// AI level and a rebel faction has no penalty.
TEST_F(LeaderTest, CommandPenaltyRoundsTheShareAndScalesTheCapByLevel) {
  const FactionsReset reset;
  TFaction* faction = AddArdeniaFaction();
  struct Case {
    int32_t points, brigades, brigadeCost, aiLevel;
    const char* tag;
    int32_t penalty;
  } cases[] = {
      {25, 4, 7, 0, "ARD", 11},  // 100 - 2500 / 28 = 10.71 rounds to 11 (5 x 3 = 15)
      {27, 4, 7, 0, "ARD", 4},   // 3.57 rounds to 4 (5)
      {19, 3, 7, 0, "ARD", 10},  // 9.52 rounds to 10 (10)
      {35, 5, 8, 0, "ARD", 12},  // 12.5 rounds to the even 12 (25)
      {10, 2, 7, 0, "ARD", 20},  // 28.6 against 5 x 4 = 20
      {28, 4, 7, 0, "ARD", 0},   // the need met
      {0, 2, 7, 0, "ARD", 35},   // no points: the cap against 70
      {0, 2, 7, 1, "ARD", 35},
      {0, 2, 7, 2, "ARD", 23},   // two thirds of the cap
      {0, 2, 7, 3, "ARD", 17},   // half
      {0, 2, 7, 4, "ARD", 0},
      {0, 2, 7, 0, "REB", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.points) + " of " + std::to_string(c.brigades * c.brigadeCost) + ", AI level " +
                 std::to_string(c.aiLevel) + " " + c.tag);
    UnitDefs->Get(BrigadeDef)->CmdCost = c.brigadeCost;
    ldrCommandMaximaRank2 = c.points;
    faction->AILevel = c.aiLevel;
    FactionDefs->Get(0)->FactionTag = c.tag;
    auto stack = MakeStack(faction->UID, LandRegion, "Corps");
    AddUnitOf(*stack, LeaderDef);
    for (int32_t i = 0; i < c.brigades; ++i) AddUnitOf(*stack, BrigadeDef);
    UnitDefs->Get(LeaderDef)->CmdCost = 0;
    ASSERT_EQ(stack->GetFaction(), faction);
    ASSERT_EQ(stack->GetCommandPoints(), c.points);
    ASSERT_EQ(stack->GetCommandNeed(), c.brigades * c.brigadeCost);
    EXPECT_EQ(stack->GetCmdPenalty(), c.penalty);
  }
}

TEST_F(LeaderTest, OutOfChainStacksKeepAShareOfTheirCommand) {
  ldrCommandMaximaRank2 = 10;
  ldrOutOfChainCmdCoeff = 50;
  auto stack = MakeStack(FactionA, LandRegion, "Alone");
  AddUnitOf(*stack, LeaderDef);
  EXPECT_EQ(stack->GetCommandPoints(), 5);
  EXPECT_EQ(stack->GetCommandCap(), 500);
}

TEST_F(LeaderTest, ForeignUnitsCostFourTimesOnlyAmongSeveralNations) {
  UnitDefs->Get(BrigadeDef)->CmdCost = 2;
  UnitDefs->Get(SmallDef)->CmdCost = 0;
  UnitDefs->Get(LeaderDef)->CmdCost = 0;
  Models->Get(Infantry)->IsSupport = false;
  Models->Get(Leader)->NationTag = "NOR";
  UnitDefs->Get(LeaderDef)->NationTag = "NOR";
  UnitDefs->Get(BrigadeDef)->NationTag = "NOR";
  UnitDefs->Get(SmallDef)->NationTag = "NOR";
  auto stack = MakeStack(FactionA, LandRegion, "Allies");
  AddUnitOf(*stack, LeaderDef);
  TUnit* brigade = AddUnitOf(*stack, BrigadeDef);
  AddUnitOf(*stack, SmallDef);
  EXPECT_EQ(stack->GetCommandNeed(), 2);
  // Another nation's units: the brigade costs 4 x 2, the detachment 2.
  UnitDefs->Get(BrigadeDef)->NationTag = "SUD";
  UnitDefs->Get(SmallDef)->NationTag = "SUD";
  stack->CalcCommands();
  EXPECT_EQ(stack->GetCommandNeed(), 10);
  // Alone among its own nation the brigade pays its plain cost.
  auto lone = MakeStack(FactionA, LandRegion, "Lone");
  AddUnitOf(*lone, BrigadeDef);
  EXPECT_EQ(lone->GetCommandNeed(), 2);
  (void)brigade;
}

// Among several nationalities a unit of the faction's own nations (its definition's native tags, found in them as a
// part of the text) pays its plain cost as a commanded one does; in a stack of one nationality every unit does,
// whatever the faction's nations.
TEST_F(LeaderTest, TheFactionsOwnNationsAreCommandedAmongSeveral) {
  const FactionsReset reset;
  TFaction* faction = AddArdeniaFaction();
  UnitDefs->Get(BrigadeDef)->CmdCost = 2;
  UnitDefs->Get(SmallDef)->CmdCost = 3;
  Models->Get(Infantry)->IsSupport = false;
  const struct {
    const char* native;
    const char* first;
    const char* second;
    int32_t need;
  } cases[] = {
      {"", "NOR", "SUD", 8 + 12},         // no nation of the faction's own: both foreign
      {"XYZ", "NOR", "SUD", 8 + 12},      //
      {"NOR", "NOR", "SUD", 2 + 12},      // the brigade's nation is the faction's
      {"SUD", "NOR", "SUD", 8 + 3},       // the detachment's
      {"NOR|SUD|", "NOR", "SUD", 2 + 3},  // both
      {"NORD", "NOR", "SUD", 2 + 12},     // a tag found inside the faction's text
      {"NO", "NOR", "SUD", 8 + 12},       // but not one only begun there
      {"", "NOR", "NOR", 2 + 3},          // one nationality: plain costs whatever the faction's nations
      {"SUD", "NOR", "NOR", 2 + 3},       //
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.native) + ": " + c.first + " and " + c.second);
    FactionDefs->Get(0)->NativeTag = c.native;
    UnitDefs->Get(BrigadeDef)->NationTag = c.first;
    UnitDefs->Get(SmallDef)->NationTag = c.second;
    auto stack = MakeStack(faction->UID, LandRegion, "Levies");
    AddUnitOf(*stack, BrigadeDef);
    AddUnitOf(*stack, SmallDef);
    ASSERT_EQ(stack->GetFaction(), faction);
    ASSERT_EQ(stack->GetLeader(), nullptr);
    stack->CalcCommands();
    EXPECT_EQ(stack->GetCommandNeed(), c.need);
  }
}

// The commander is found among the elements whose models lead, an element's model as it finds it: one of a UID
// outside the table takes model 0, and leads when that model does.
TEST_F(LeaderTest, TheCommanderIsFoundThroughEachElementsOwnModel) {
  const struct {
    const char* what;
    int32_t modelUID;
    bool zeroLeads, found;
  } cases[] = {
      {"the general's own model", Leader, false, true},
      {"a UID past the table, model 0 not leading", 99, false, false},
      {"a UID below the table, model 0 not leading", -1, false, false},
      {"a UID past the table, model 0 leading", 99, true, true},
      {"a UID below the table, model 0 leading", -1, true, true},
      {"model 0 itself, leading", 0, true, true},
      {"the infantry's model", Infantry, true, false},
  };
  TModel* unknown = Models->Get(0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Model 0 leads only once the units are made: made while it leads, a unit's elements would all be of model 0.
    unknown->LeaderRank = 0;
    unknown->LandLeader = false;
    auto stack = MakeStack(FactionA, LandRegion, "Led");
    ASSERT_NE(AddUnitOf(*stack, BrigadeDef), nullptr);
    TUnit* general = AddUnitOf(*stack, LeaderDef);
    ASSERT_NE(general, nullptr);
    unknown->LeaderRank = c.zeroLeads ? 2 : 0;
    unknown->LandLeader = c.zeroLeads;
    TSubUnit* element = general->GetSubUnit(0);
    element->ModelUID = c.modelUID;
    ASSERT_EQ(element->IsLeader(), c.found);
    stack->FindLeader();
    EXPECT_EQ(stack->GetLeader(), c.found ? element : nullptr);
    // The sort finds the unit's leader the same way, and puts the commander's unit first.
    EXPECT_EQ(general->GetLeader(), c.found ? element : nullptr);
    stack->SortUnits();
    if (c.found) {
      EXPECT_EQ(stack->GetUnit(0), general);
    }
  }
  unknown->LeaderRank = 0;
  unknown->LandLeader = false;
}

// A nation whose tag is the tail of another's ("AB" and "XAB") is a nation of its own: a stack without a leader
// holding both counts two nationalities, and neither is commanded.
TEST_F(LeaderTest, ATagEndingAnotherIsAnotherNationality) {
  UnitDefs->Get(BrigadeDef)->CmdCost = 2;
  UnitDefs->Get(SmallDef)->CmdCost = 2;
  Models->Get(Infantry)->IsSupport = false;
  const struct {
    const char* first;
    const char* second;
    int32_t need;
  } cases[] = {
      {"XAB", "XAB", 4},   // one nation: plain costs
      {"XAB", "AB", 16},   // the second tag ends the first
      {"AB", "XAB", 16},   // the first tag ends the second
      {"XAB", "XA", 16},   // the second tag begins the first
      // A tag holding the separator is told apart as an entry of the list of tags met is.
      {"QQ|ZZ", "ZZ", 4},     // the second is an entry of the first
      {"QQ|ZZ", "QQ", 4},     //
      {"QQ|ZZ", "QQ|ZZ", 4},  //
      {"QQ|ZZ", "WW", 16},    //
      {"ZZ", "QQ|ZZ", 16},    // the list of the first holds no entry the second is
      {"WW", "QQ|ZZ", 16},    //
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " then " + c.second);
    UnitDefs->Get(BrigadeDef)->NationTag = c.first;
    UnitDefs->Get(SmallDef)->NationTag = c.second;
    auto stack = MakeStack(FactionA, LandRegion, "Mixed");
    AddUnitOf(*stack, BrigadeDef);
    AddUnitOf(*stack, SmallDef);
    ASSERT_EQ(stack->GetLeader(), nullptr);
    stack->CalcCommands();
    EXPECT_EQ(stack->GetCommandNeed(), c.need);
  }
}

// The need of a stack, whatever the order of its units' nations: one nationality of the stack's kind lets every unit
// pay its plain cost, several make each unit pay four times its cost unless it is a support unit or of a nation the
// stack's leaders command, wherever their units stand, and a unit of the other kind counts neither its nation nor its
// cost. A unit of an unknown type counts no nation and no cost, and its definition is looked up (and its line
// written) as often as the count asks for it: once for the nationalities, once for the unit's own cost walk and once
// in its command cost.
TEST_F(LeaderTest, TheNeedCountsEachNationalityOnceWhateverTheOrderOfItsUnits) {
  constexpr int32_t North = 6, South = 7, NorthTrain = 8, SouthFleet = 9;
  Models->Get(Infantry)->IsSupport = false;
  Models->Get(Guns)->IsSupport = true;
  const struct {
    int32_t uid, model, cost;
    const char* nation;
  } defs[] = {{North, Infantry, 2, "NOR"}, {South, Infantry, 2, "SUD"}, {NorthTrain, Guns, 3, "NOR"},
              {SouthFleet, Ship, 5, "SUD"}};
  for (const auto& d : defs) {
    TUnitDef* def = AddDef(d.uid, std::string(d.nation) + " unit", {{d.model, 1}});
    def->CmdCost = d.cost;
    def->NationTag = d.nation;
  }
  // A general of the north, alone in his unit (of no cost) or leading a line of his nation's infantry.
  Models->Get(Leader)->NationTag = "NOR";
  UnitDefs->Get(LeaderDef)->CmdCost = 0;
  UnitDefs->Get(LeaderDef)->NationTag = "NOR";
  constexpr int32_t LedLine = 10;
  TUnitDef* ledLine = AddDef(LedLine, "NOR led line", {{Leader, 1}, {Infantry, 1}});
  ledLine->CmdCost = 2;
  ledLine->NationTag = "NOR";
  const struct {
    std::vector<int32_t> units;
    int32_t need;
  } cases[] = {
      {{North, North, North}, 6},             // one nationality: plain costs
      {{North, South}, 16},                   // two: four times each
      {{North, South, North}, 24},            // the first nation again is not another one
      {{North, North, South, South}, 32},     //
      {{South, North, South, North}, 32},     //
      {{NorthTrain, South}, 11},              // the support unit pays its plain cost among two nations
      {{NorthTrain, North}, 5},               // and so does the other unit of one nation
      {{North, North, SouthFleet}, 5},        // a fleet: the land units count neither nation nor cost
      {{North, South, SouthFleet}, 5},        //
      {{SouthFleet, North, SouthFleet}, 10},  //
      {{LeaderDef, South, North}, 8 + 2},     // the general commands his nation's units
      {{South, North, LeaderDef}, 8 + 2},     //
      {{South, South, LeaderDef}, 16},        //
      {{South, LedLine, North}, 8 + 2 + 2},   // and leads them from a unit with troops
  };
  for (const auto& c : cases) {
    std::string trace;
    for (const int32_t def : c.units) trace += std::to_string(def) + " ";
    SCOPED_TRACE(trace);
    auto stack = MakeStack(FactionA, LandRegion, "Mixed");
    for (const int32_t def : c.units) ASSERT_NE(AddUnitOf(*stack, def), nullptr);
    const uint64_t lines = LogLinesAdded;
    stack->CalcCommands();
    EXPECT_EQ(stack->GetCommandNeed(), c.need);
    EXPECT_EQ(LogLinesAdded, lines);
  }
  auto stack = MakeStack(FactionA, LandRegion, "Lost papers");
  AddUnitOf(*stack, North);
  TUnit* unknown = AddUnitOf(*stack, North);
  AddUnitOf(*stack, North);
  unknown->UnitType = 99;
  stack->CalcKind();
  const uint64_t lines = LogLinesAdded;
  stack->CalcCommands();
  EXPECT_EQ(stack->GetCommandNeed(), 4) << "the unknown unit costs nothing and the others are of one nation";
  EXPECT_EQ(LogLinesAdded - lines, 3u);
  // Between two nations the unknown unit, of a nation no one commands, pays what a foreign unit of no cost pays.
  stack->GetUnit(2)->UnitType = South;
  stack->CalcKind();
  stack->CalcCommands();
  EXPECT_EQ(stack->GetCommandNeed(), 8 + 2 + 8);
}

TEST_F(LeaderTest, CommanderIsTheHighestRankThenTheMostSenior) {
  auto stack = MakeStack(FactionA, LandRegion, "Army");
  TUnit* captain = AddUnitOf(*stack, CaptainDef);
  TUnit* general = AddUnitOf(*stack, LeaderDef);
  TUnit* second = AddUnitOf(*stack, LeaderDef);
  EXPECT_EQ(stack->GetLeader(), general->GetLeader());
  EXPECT_EQ(stack->GetLeaderRank(), 2);
  second->GetLeader()->SeniorityMod = -2;  // seniority 1 against 3
  stack->FindLeader();
  EXPECT_EQ(stack->GetLeaderUnit(), second);
  EXPECT_TRUE(second->GetLeader()->LeaderIsPrevalent(general->GetLeader(), LandKind, true));
  EXPECT_FALSE(general->GetLeader()->LeaderIsPrevalent(second->GetLeader(), LandKind, true));
  EXPECT_FALSE(captain->GetLeader()->LeaderIsPrevalent(nullptr, LandKind, true));
  EXPECT_EQ(CountLogLines("Other leader was found nil"), 1);
  EXPECT_EQ(stack->CountLeaderUnits(-1, true), 3);
  EXPECT_EQ(stack->CountLeaderUnits(2, false), 2);
  EXPECT_TRUE(stack->IsLeadersOnly());
  // A naval stack's only leader-only unit commands even as a land leader.
  auto fleet = MakeStack(FactionA, SeaRegion, "Fleet");
  TUnit* admiral = AddUnitOf(*fleet, LeaderDef);
  fleet->KindCache = NavalKind;
  fleet->FindLeader();
  EXPECT_EQ(fleet->GetLeader(), admiral->GetLeader());
}

TEST_F(LeaderTest, HeadquartersChainFormsAttachesAndDetaches) {
  Models->Get(Marshal)->Strategic = 6;
  auto hq = MakeStack(FactionA, LandRegion, "First Army");
  TUnit* marshal = AddUnitOf(*hq, MarshalDef);
  marshal->HQTag = "First Army";
  hq->SetGHQStackIndex(0);
  // These stacks belong to no faction: their refresh, which binds the chain
  // again from the faction's stacks and definition, is held off so that the
  // links made here are the ones checked.
  hq->UpdateSuspended = 1;
  EXPECT_TRUE(hq->IsHQStack());
  EXPECT_EQ(hq->GetHQUnit(), marshal);
  EXPECT_EQ(hq->GetHQLeader(), marshal->GetLeader());
  EXPECT_TRUE(marshal->GetLeader()->IsHQLeader());
  EXPECT_TRUE(marshal->IsCommandingHQ());
  // Capacity 3 + 2 x Strategic, 2 more for a seniority of 2 or less.
  EXPECT_EQ(hq->GetHQCapacity(), 15);
  marshal->GetLeader()->SeniorityMod = -1;
  EXPECT_EQ(hq->GetHQCapacity(), 17);
  EXPECT_EQ(hq->GetHQRadius(true), 6);
  ldrGHQStackCoeffRange = 500;
  EXPECT_EQ(hq->GetHQRadius(true), 12);

  auto corps = MakeStack(FactionA, LandRegion, "Second Corps");
  TUnit* general = AddUnitOf(*corps, LeaderDef);
  AddUnitOf(*corps, BrigadeDef);
  corps->UpdateSuspended = 1;
  auto patrol = MakeStack(FactionA, LandRegion, "Patrol");
  AddUnitOf(*patrol, CaptainDef);
  EXPECT_EQ(patrol->CreateHQStack(hq.get(), true, false), 1);  // rank 1 cannot attach
  EXPECT_EQ(corps->CreateHQStack(nullptr, true, false), 2);    // none found on its own
  EXPECT_TRUE(corps->IsIndependent());

  EXPECT_EQ(corps->CreateHQStack(hq.get(), true, false), 0);
  EXPECT_EQ(general->HQAttachTag, "First Army");
  EXPECT_TRUE(corps->IsAttachedToHQ());
  EXPECT_FALSE(corps->IsIndependent());
  EXPECT_EQ(corps->GetParentHQ(), hq.get());
  EXPECT_EQ(hq->ChildStacks, std::vector<TGroup*>{corps.get()});
  EXPECT_EQ(hq->GetHQFreeSlots(), 16);
  EXPECT_EQ(corps->GetAttachedLeaderUnit(), general);
  EXPECT_TRUE(general->IsAttachedCommander());
  EXPECT_EQ(corps->CreateHQStack(hq.get(), true, false), 1);  // already attached
  // In the chain the out-of-chain share no longer applies.
  ldrOutOfChainCmdCoeff = 50;
  EXPECT_EQ(corps->GetCommandCap(), ldrCommandCap);

  corps->DetachFromHQ();
  EXPECT_TRUE(general->HQAttachTag.empty());
  EXPECT_TRUE(corps->IsIndependent());
  EXPECT_TRUE(hq->ChildStacks.empty());

  // Giving up the headquarters role detaches every child.
  ASSERT_EQ(corps->CreateHQStack(hq.get(), true, false), 0);
  marshal->ClearHQRole();
  EXPECT_TRUE(marshal->HQTag.empty());
  EXPECT_TRUE(corps->IsIndependent());
  EXPECT_TRUE(general->HQAttachTag.empty());
}

TEST_F(LeaderTest, ActivationOfTheDayAndTheActivatedStack) {
  auto stack = MakeStack(FactionA, LandRegion, "Corps");
  TUnit* general = AddUnitOf(*stack, LeaderDef);
  TUnit* brigade = AddUnitOf(*stack, BrigadeDef);
  general->Activated = 0;
  EXPECT_FALSE(stack->IsActivated());
  // Without a land region under it (no map here) a leader is active without a roll.
  general->ActedFlag = 1;
  brigade->Activated = 0;
  brigade->FormedFlag = 1;  // not a formed command: the flag goes back to 0
  stack->CalcActivation();
  EXPECT_EQ(general->Activated, 1);
  EXPECT_EQ(brigade->Activated, 1);
  EXPECT_EQ(general->ActedFlag, 0);
  EXPECT_EQ(brigade->FormedFlag, 0);
  EXPECT_TRUE(stack->IsActivated());
  stack->MarkUnitsActed();
  EXPECT_EQ(general->ActedFlag, 1);
  EXPECT_EQ(brigade->ActedFlag, 1);
  // A naval stack and a stack without leader are always activated.
  auto fleet = MakeStack(FactionA, SeaRegion, "Fleet");
  TUnit* squadron = AddUnitOf(*fleet, SquadronDef);
  squadron->Activated = 0;
  EXPECT_TRUE(fleet->IsActivated());
  auto band = MakeStack(FactionA, LandRegion, "Band");
  AddUnitOf(*band, BrigadeDef)->Activated = 0;
  EXPECT_TRUE(band->IsActivated());
}

TEST_F(LeaderTest, OrdersAreHeldOnceAndTimeUsingOrdersKeepTheirDays) {
  auto stack = MakeStack(FactionA, LandRegion, "Corps");
  TUnit* brigade = AddUnitOf(*stack, BrigadeDef);
  stack->SpecOrderDays = 5;
  EXPECT_FALSE(stack->SetOrder(13, true, true));
  EXPECT_EQ(stack->SpecOrderDays, 0);
  stack->SpecOrderDays = 5;
  EXPECT_TRUE(stack->SetOrder(2, true, true));
  EXPECT_TRUE(stack->SetOrder(2, true, true));  // held once
  EXPECT_EQ(stack->Orders.Count(), 2);
  EXPECT_EQ(stack->SpecOrderDays, 5);
  stack->SetOrder(6, true, true);
  stack->SetOrder(40, true, true);
  // Kept between turns: 13 and 2 stay, 6 and 40 go.
  EXPECT_TRUE(stack->KeepOrders(stack->GetDefaultKeptOrders()));
  EXPECT_TRUE(stack->HasOrder(13));
  EXPECT_TRUE(stack->HasOrder(2));
  EXPECT_FALSE(stack->HasOrder(6));
  EXPECT_FALSE(stack->HasOrder(40));
  EXPECT_FALSE(stack->SetOrder(2, false, true));
  EXPECT_EQ(stack->SpecOrderDays, 0);
  EXPECT_FALSE(stack->KeepOrders(TCodeSet{}));
  EXPECT_FALSE(stack->HasAnyOrder());
  // Locks.
  EXPECT_FALSE(stack->IsLocked(false, 0));
  brigade->LockTurns = -3;
  EXPECT_TRUE(stack->IsLocked(false, 0));
  EXPECT_TRUE(stack->AreAllUnitsLocked());
  EXPECT_EQ(stack->GetMaxLockTurns(), 3);
  stack->ClearUnitLocks();
  EXPECT_FALSE(stack->IsLocked(false, 0));
  EXPECT_TRUE(stack->IsOrderExemptFromLock(12));
  EXPECT_FALSE(stack->IsOrderExemptFromLock(13));
}

TEST_F(LeaderTest, PositionSettersOutsideTheirWindowLogAndChangeNothing) {
  auto stack = MakeStack(FactionA, LandRegion, "Corps");
  stack->SetEndSubSpace(9);
  stack->SetStartSubSpace(9);
  stack->SetStartGameSpace(9);
  EXPECT_EQ(stack->EndSubSpace, LandRegion);
  EXPECT_EQ(stack->StartSubSpace, LandRegion);
  EXPECT_EQ(stack->StartGameSpace, MainMapUID);
  EXPECT_EQ(CountLogLinesWith({"[Error", "not allowed to modify EndSubSpace property:"}), 1);
  EXPECT_EQ(CountLogLinesWith({"[Error", "not allowed to modify StartSubSpace property:"}), 1);
  EXPECT_EQ(CountLogLinesWith({"[Error", "not allowed to modify StartGameSpace property:"}), 1);
  EXPECT_FALSE(services_.Termination.TerminationRequested());
  stack->PositionEditable = 1;
  stack->SetEndSubSpace(9);
  EXPECT_EQ(stack->EndSubSpace, 9);
}

TEST_F(LeaderTest, RandomRatingsStayWithinTheCap) {
  auto stack = MakeStack(FactionA, LandRegion, "Staff");
  TSubUnit* leader = AddUnitOf(*stack, MarshalDef)->GetLeader();
  TModel& model = *Models->Get(Marshal);
  model.Strategic = 7;
  model.Offensive = 6;
  model.Defensive = 1;
  model.POLValue = 20;
  model.DeathChance = 10;
  RandomGenerals = 0;
  leader->GenerateLeaderRatings();
  EXPECT_EQ(leader->StrategicMod, 0);
  EXPECT_EQ(leader->POLMod, 0);
  for (int32_t setting : {1, 2, 3}) {
    RandomGenerals = setting;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
      SCOPED_TRACE(::testing::Message() << setting << " " << seed);
      SetRandSeed(seed);
      EXPECT_TRUE(leader->GenerateLeaderRatings());
      EXPECT_EQ(leader->StrategicMod, 0);  // 7: raised to 5 or more, then lowered to the cap
      EXPECT_EQ(leader->OffensiveMod, 1);  // 6: likewise up to the cap
      EXPECT_GE(leader->DefensiveMod, 0);  // 1: never below the model's rating
      EXPECT_LE(leader->DefensiveMod, setting);
      EXPECT_EQ(leader->POLMod % 2, 0);  // steps of 20 / 10
      EXPECT_LE(std::abs(leader->POLMod), 2 * setting);
      EXPECT_LE(std::abs(leader->DeathChanceMod), setting);
    }
  }
}

TEST_F(LeaderTest, PromotionNeedsAPathAndSeniority) {
  auto stack = MakeStack(FactionA, LandRegion, "Staff");
  TSubUnit* marshal = AddUnitOf(*stack, MarshalDef)->GetLeader();
  TSubUnit* general = AddUnitOf(*stack, LeaderDef)->GetLeader();
  marshal->Promotable = 1;
  general->Promotable = 1;
  Models->Get(Marshal)->TechUpg = Leader;
  EXPECT_FALSE(marshal->CanBePromoted());  // rank 3 is the top
  EXPECT_FALSE(general->CanBePromoted());  // no promotion model
  Models->Get(Leader)->TrainUpg = Marshal;
  EXPECT_FALSE(general->CanBePromoted());  // seniority 3 is neither 2 or less nor 4 behind
  general->SeniorityMod = -1;
  EXPECT_TRUE(general->CanBePromoted());
  general->Promotable = 0;
  EXPECT_FALSE(general->CanBePromoted());
  // Political value: 20 plus 5 percent per step of seniority lost.
  Models->Get(Leader)->POLValue = 20;
  general->SeniorityMod = 0;
  EXPECT_EQ(general->POLValue(), 20);
  Models->Get(Leader)->Seniority = -1;  // raised to 1 and kept
  EXPECT_EQ(general->POLValue(), 20 + 20 * (-1 - 1) * 5 / 100);
  EXPECT_EQ(general->SeniorityMod, 2);
}

TEST_F(LeaderTest, UnitWideChangesAndDefinitionQueries) {
  auto stack = MakeStack(FactionA, LandRegion, "Corps");
  TUnit* brigade = AddUnitOf(*stack, BrigadeDef);
  brigade->CreateSubUnits(Leader, 1, -1, -1, "Brun");
  brigade->RaiseHitsPct(-200, false, false);
  for (int32_t i = 0; i < brigade->Count(); ++i) {
    TSubUnit* subUnit = brigade->GetSubUnit(i);
    EXPECT_EQ(subUnit->Hits, subUnit->IsLeader() ? subUnit->MaxHits() : 1);
  }
  brigade->RaiseHitsPct(50, true, true);  // the leader only, already full
  brigade->RaiseHitsPct(50, true, false);
  EXPECT_EQ(brigade->GetSubUnit(0)->Hits, 1 + 5);  // infantry: 10 hits
  EXPECT_EQ(brigade->GetSubUnit(3)->Hits, 1 + 2);  // guns: 4 hits

  TCodeSet land;
  Models->Get(Guns)->ModelClass = 2;
  land.set(2);
  EXPECT_EQ(brigade->CountDefClasses(land), 2);
  EXPECT_EQ(brigade->GetDefNominalHits(), 3 * 10 + 2 * 4);
  EXPECT_EQ(brigade->GetNominalSize(), 5);
  TDoubleList counts;
  brigade->CountModels(counts);
  EXPECT_EQ(counts.GetValue(Infantry), 3);
  EXPECT_EQ(counts.GetValue(Guns), 2);
  EXPECT_EQ(counts.GetValue(Leader), 1);
  for (uint32_t seed : {3u, 17u, 99u}) {
    SetRandSeed(seed);
    const TSubUnit* gun = brigade->PickRandomSubUnitOfClass(land, true);
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(gun->ModelUID, Guns);
    const TSubUnit* any = brigade->PickRandomSubUnit(true);
    ASSERT_NE(any, nullptr);
    EXPECT_FALSE(any->IsLeader());
  }
  land.reset();
  land.set(5);
  EXPECT_EQ(brigade->PickRandomSubUnitOfClass(land, false), nullptr);
  Models->Get(Infantry)->TechUpg = Guns;
  brigade->ChangeModels(true, -1);
  EXPECT_EQ(brigade->GetSubUnit(0)->ModelUID, Guns);
}

// The sort puts a unit without a leader among the combat units or the support units as the unit itself tells
// them apart, also where an element's model lies beyond the table (which takes model 0). A support unit of command
// cost 10 sorts after a combat unit of cost 0, a combat unit of cost 10 before it.
TEST_F(LeaderTest, TheSortTellsCombatFromSupportUnitsAsTheUnitDoes) {
  struct Element {
    int32_t family;  // -1: an element whose model UID lies beyond the table
    bool support;    // of its model (of model 0 for one beyond the table)
  };
  struct Case {
    std::vector<Element> elements;
    bool combat;
  } cases[] = {
      {{{23, false}}, true},
      {{{23, true}}, false},
      {{{23, true}, {23, true}}, false},
      {{{23, true}, {23, false}}, true},
      {{{23, false}, {23, true}}, true},
      {{{23, false}, {FamilyHQ, false}}, false},
      {{{FamilyHQ, false}, {23, false}}, false},
      {{{23, true}, {FamilyHQ, true}}, false},
      {{{-1, false}}, true},
      {{{-1, true}}, false},
      {{{23, true}, {-1, false}}, true},
      {{{23, true}, {-1, true}}, false},
      {{{-1, true}, {23, false}}, true},
      {{{-1, false}, {FamilyHQ, true}}, false},
  };
  UnitDefs->Get(SmallDef)->CmdCost = 0;
  UnitDefs->Get(BrigadeDef)->CmdCost = 10;
  Models->Get(Infantry)->IsSupport = false;
  for (const Case& c : cases) {
    std::string trace;
    auto stack = MakeStack(FactionA, LandRegion, "Mixed");
    TUnit* combat = AddUnitOf(*stack, SmallDef);
    TUnit* probe = stack->CreateUnit(BrigadeDef, -2, 2, "U");
    for (const Element& e : c.elements) {
      if (e.family == -1) {
        Models->Get(0)->IsSupport = e.support;
        probe->CreateSubUnits(Infantry, 1, -1, -1, "E");
        probe->GetSubUnit(probe->Count() - 1)->ModelUID = ModelPastTheTable;
      } else {
        AddElementOfNewModel(*probe, e.family, e.support);
      }
      trace += std::to_string(e.family) + (e.support ? "s " : " ");
    }
    SCOPED_TRACE(trace);
    ASSERT_EQ(probe->Count(), static_cast<int32_t>(c.elements.size()));
    ASSERT_EQ(probe->IsCombatUnit(), c.combat);
    ASSERT_EQ(stack->GetUnit(0), combat);
    stack->SortUnits();
    EXPECT_EQ(stack->GetUnit(0), c.combat ? probe : combat);
    // The sort that notes the powers orders them alike.
    TGroup::TSortPowers noted;
    stack->SortUnits(&noted);
    EXPECT_EQ(stack->GetUnit(0), c.combat ? probe : combat);
  }
}

// The sort places a unit without a leader by its definition's domain, the domain of the model of the definition's
// first entry whatever the unit's own elements (infantry here): a naval unit before every land unit, an air unit
// after them all, and a land unit by its combat role and cost (here between a combat unit of cost 10 and a support
// unit). A definition without entries, or whose first model lies beyond the table, finds no model and is of the land,
// as the definition tells it, writing the lines the definition writes (an element of such a model would take model 0,
// of the air here).
TEST_F(LeaderTest, TheSortPlacesAUnitByItsDefinitionsFirstModelsDomain) {
  constexpr int32_t Plane = 7, ProbeDef = 6;
  AddModel(Plane, "Scout plane", 61, 2, 30, 0, LandKind)->Domain = fdAir;
  Models->Get(0)->Domain = fdAir;
  Models->Get(Infantry)->IsSupport = false;
  Models->Get(Guns)->IsSupport = true;
  UnitDefs->Get(SmallDef)->CmdCost = 10;
  UnitDefs->Get(BrigadeDef)->CmdCost = 0;
  TUnitDef* probeDef = AddDef(ProbeDef, "Probe", {});
  probeDef->CmdCost = 0;
  const struct {
    const char* what;
    std::vector<std::pair<int32_t, int32_t>> entries;
    int32_t place;   // of the probe once sorted
    uint64_t lines;  // the definition's look-up writes
  } cases[] = {
      {"land", {{Infantry, 1}}, 1, 0},
      {"naval", {{Ship, 1}}, 0, 0},
      {"air", {{Plane, 1}}, 2, 0},
      {"land, then naval", {{Infantry, 1}, {Ship, 2}}, 1, 0},
      {"naval, then land", {{Ship, 1}, {Infantry, 2}}, 0, 0},
      {"air, then naval", {{Plane, 1}, {Ship, 1}}, 2, 0},
      {"no entry", {}, 1, 1},
      {"a model beyond the table", {{ModelPastTheTable, 1}}, 1, 1},
      {"a model beyond the table, then naval", {{ModelPastTheTable, 1}, {Ship, 1}}, 1, 1},
  };
  for (const bool noting : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (noting ? ", noting the powers" : ""));
      probeDef->ModelTypes.Clear();
      for (const auto& [model, count] : c.entries) probeDef->ModelTypes.Add(model, count);
      auto stack = MakeStack(FactionA, LandRegion, "Mixed");
      AddUnitOf(*stack, SmallDef);
      TUnit* probe = stack->CreateUnit(ProbeDef, -2, 2, "Probe");
      ASSERT_NE(probe, nullptr);
      probe->CreateSubUnits(Infantry, 2, -1, -1, "E");
      TUnit* train = AddUnitOf(*stack, BrigadeDef);
      for (int32_t i = 0; i < train->Count(); ++i) train->GetSubUnit(i)->ModelUID = Guns;
      ASSERT_EQ(stack->GetUnit(1), probe);
      ASSERT_EQ(stack->GetLeader(), nullptr);
      const uint64_t before = LogLinesAdded;
      (void)probeDef->GetDomain();
      ASSERT_EQ(LogLinesAdded - before, c.lines);
      const uint64_t sortBefore = LogLinesAdded;
      TGroup::TSortPowers noted;
      if (noting)
        stack->SortUnits(&noted);
      else
        stack->SortUnits();
      EXPECT_EQ(stack->GetUnit(c.place), probe);
      EXPECT_EQ(LogLinesAdded - sortBefore, c.lines);
    }
  }
}

TEST_F(LeaderTest, UnitOrderSizeClassAndLeaderPicks) {
  auto stack = MakeStack(FactionA, LandRegion, "Army");
  TUnit* brigade = AddUnitOf(*stack, BrigadeDef);
  TUnit* junior = AddUnitOf(*stack, LeaderDef);
  TUnit* senior = AddUnitOf(*stack, LeaderDef);
  TUnit* captain = AddUnitOf(*stack, CaptainDef);
  senior->GetLeader()->SeniorityMod = -2;
  stack->FindLeader();
  ASSERT_EQ(stack->GetLeaderUnit(), senior);
  stack->SortUnits();
  EXPECT_EQ(stack->GetUnit(0), senior);
  EXPECT_EQ(stack->GetUnit(1), junior);
  EXPECT_EQ(stack->GetUnit(2), captain);
  EXPECT_EQ(stack->GetUnit(3), brigade);

  // Commanders left out: the other rank-2 leader is the only pick.
  for (uint32_t seed : {1u, 2u, 3u}) {
    SetRandSeed(seed);
    EXPECT_EQ(stack->PickLeaderUnit(2, true, false, false, LandKind, true), junior);
    EXPECT_EQ(stack->PickLeaderUnit(3, false, false, false, LandKind, true), nullptr);
  }
  ldrCommandMaximaRank1 = 1;
  ldrCommandMaximaRank2 = 8;
  SetRandSeed(5);
  EXPECT_NE(stack->PickLeaderUnitByCommand(5, false, false, false, LandKind, false), captain);

  struct Case {
    int32_t def;   // the leader's definition; -1 none
    int32_t cost;  // the brigade's command cost
    int32_t size;
  } cases[] = {
      {MarshalDef, 4, 9}, {MarshalDef, 2, 7}, {LeaderDef, 8, 9}, {LeaderDef, 4, 7}, {LeaderDef, 2, 6},
      {LeaderDef, 1, 2},  {CaptainDef, 1, 5}, {CaptainDef, 0, 4}, {-1, 4, 7},       {-1, 2, 6},
      {-1, 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.def << " " << c.cost);
    UnitDefs->Get(BrigadeDef)->CmdCost = c.cost;
    for (int32_t def : {MarshalDef, LeaderDef, CaptainDef}) UnitDefs->Get(def)->CmdCost = 0;
    Models->Get(Infantry)->IsSupport = false;
    auto corps = MakeStack(FactionA, LandRegion, "Corps");
    if (c.def != -1) AddUnitOf(*corps, c.def);
    AddUnitOf(*corps, BrigadeDef);
    EXPECT_EQ(corps->GetSizeClass(), c.size);
  }
  auto empty = MakeStack(FactionA, LandRegion, "Empty");
  EXPECT_EQ(empty->GetSizeClass(), 1);
}

TEST_F(LeaderTest, SurplusLeadersLeaveForUnitsOfTheirOwn) {
  auto stack = MakeStack(FactionA, LandRegion, "Army");
  TUnit* brigade = AddUnitOf(*stack, BrigadeDef);
  TSubUnit* a = brigade->CreateSubUnits(Captain, 1, -1, -1, "A");
  TSubUnit* b = brigade->CreateSubUnits(Leader, 1, -1, -1, "B");
  TSubUnit* c = brigade->CreateSubUnits(Marshal, 1, -1, -1, "C");
  EXPECT_TRUE(brigade->CheckLeaderConsistency());
  EXPECT_EQ(brigade->CountLeaders(), 1);
  EXPECT_EQ(brigade->GetLeader(), a);
  ASSERT_EQ(stack->Count(), 3);
  EXPECT_EQ(b->GetUnit()->UnitType, LeaderDef);
  EXPECT_EQ(c->GetUnit()->UnitType, MarshalDef);
  EXPECT_EQ(b->GetUnit()->GetParentGroup(), stack.get());

  // A leader without a definition of its own stays; one whose definition is a
  // combination entry's stays in the first pass only.
  constexpr int32_t Nameless = 7;
  AddModel(Nameless, "Colonel Aske", FamilyLeader, 1, 60, 1, LandKind);
  auto other = MakeStack(FactionA, LandRegion, "Other");
  TUnit* mixed = AddUnitOf(*other, BrigadeDef);
  TSubUnit* first = mixed->CreateSubUnits(Nameless, 1, -1, -1, "First");
  TSubUnit* combined = mixed->CreateSubUnits(Leader, 1, -1, -1, "Combined");
  mixed->CombiList = "Guard|" + std::to_string(LeaderDef) + "|Guard|" + std::to_string(combined->UID) + "&";
  EXPECT_EQ(mixed->GetCombiEntryDef(0), UnitDefs->Get(LeaderDef));
  EXPECT_EQ(mixed->FindSurplusLeader(true), nullptr);
  EXPECT_EQ(mixed->FindSurplusLeader(false), combined);
  mixed->CheckLeaderConsistency();
  EXPECT_EQ(mixed->GetLeader(), first);
  EXPECT_EQ(mixed->CountLeaders(), 1);
  EXPECT_NE(combined->GetUnit(), mixed);
}

TEST_F(LeaderTest, AStackTakesTheKindOfItsUnitsDefinitionsFirstModels) {
  // A flotilla whose first model is of kind 1 (its second a ship), a definition with no models, and one whose first
  // model is past the table (its second a ship): each look-up that finds nothing writes its line.
  constexpr int32_t Boat = 7, FlotillaDef = 6, EmptyDef = 7, LostDef = 8;
  AddModel(Boat, "River boat", 21, 4, 30, 0, 1);
  AddDef(FlotillaDef, "River flotilla", {{Boat, 1}, {Ship, 1}});
  AddDef(EmptyDef, "Empty", {});
  AddDef(LostDef, "Lost", {{ModelPastTheTable, 1}, {Ship, 1}});
  struct Case {
    std::vector<int32_t> defs;
    int32_t kind;
    uint64_t lines;
  } cases[] = {
      {{BrigadeDef, LeaderDef}, LandKind, 0},
      {{BrigadeDef, FlotillaDef}, 1, 0},
      {{FlotillaDef, SquadronDef, BrigadeDef}, NavalKind, 0},
      {{SquadronDef, EmptyDef, LostDef}, NavalKind, 0},  // the walk ends at the first naval unit
      {{EmptyDef, BrigadeDef}, LandKind, 1},             // no models: land, with the definition's line
      {{LostDef, FlotillaDef}, 1, 1},                    // no first model: land, with the look-up's line
      {{LostDef, EmptyDef, LostDef, SquadronDef}, NavalKind, 3},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const int32_t def : c.defs) trace += std::to_string(def) + " ";
    SCOPED_TRACE(trace);
    auto stack = MakeStack(FactionA, LandRegion, "Mixed");
    // Units of plain troops, given the definitions afterwards: only the definitions decide the kind.
    for (const int32_t def : c.defs) AddUnitOf(*stack, BrigadeDef)->UnitType = def;
    const uint64_t lines = LogLinesAdded;
    stack->CalcKind();
    EXPECT_EQ(stack->GetKind(), c.kind);
    EXPECT_EQ(LogLinesAdded - lines, c.lines);
  }
}

TEST_F(LeaderTest, TheCheckNamesEachLeaderOfANamedModelAfterItsModelAndALoneLeaderAfterItsDefinition) {
  Models->Get(Leader)->CustomNames.Add(-1, "Brave");
  Models->Get(Infantry)->CustomNames.Add(-1, "Steady");
  // The general's rank is 2: with a modifier of -1 he still leads, with -2 he does not.
  struct Case {
    int32_t rankMod;
    bool lone;
    const char* name;  // the general's name after the check
    int32_t type;      // the unit's type after it
  } cases[] = {
      {0, false, "General Brun", BrigadeDef}, {-1, false, "General Brun", BrigadeDef},
      {-2, false, "Nick", BrigadeDef},        {0, true, "General Brun", LeaderDef},
      {-1, true, "General Brun", LeaderDef},  {-2, true, "Nick", BrigadeDef},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rankMod) + (c.lone ? " lone" : " with troops"));
    auto stack = MakeStack(FactionA, LandRegion, "Army");
    TUnit* unit = stack->CreateUnit(BrigadeDef, -2, 2, "Mixed");
    TSubUnit* general = unit->CreateSubUnits(Leader, 1, -1, -1, "Nick");
    TSubUnit* foot = c.lone ? nullptr : unit->CreateSubUnits(Infantry, 1, -1, -1, "Foot");
    general->RankMod = c.rankMod;
    unit->CheckConsistency();
    EXPECT_EQ(general->Name, c.name);
    EXPECT_EQ(unit->UnitType, c.type);
    if (foot) {
      EXPECT_EQ(foot->Name, "Foot");
    }
  }
}

TEST_F(LeaderTest, ALoneLeaderTakesItsOwnDefinitionAndName) {
  auto stack = MakeStack(FactionA, LandRegion, "Army");
  TUnit* unit = stack->CreateUnit(BrigadeDef, -2, 2, "Old Name");
  TSubUnit* leader = unit->CreateSubUnits(Leader, 1, -1, -1, "Nickname");
  unit->CombiList = "X|0|X|1&";
  unit->CheckConsistency();
  EXPECT_EQ(unit->UnitType, LeaderDef);
  EXPECT_EQ(unit->Name, "General Brun");
  EXPECT_EQ(leader->Name, "General Brun");
  EXPECT_TRUE(unit->CombiList.empty());
  // Without a definition of its own the unit stays as it is, with a warning.
  AddModel(7, "Colonel Aske", FamilyLeader, 1, 60, 1, LandKind);
  TUnit* lone = stack->CreateUnit(BrigadeDef, -2, 2, "Lone");
  lone->CreateSubUnits(7, 1, -1, -1, "Aske");
  lone->CheckConsistency();
  EXPECT_EQ(lone->UnitType, BrigadeDef);
  EXPECT_EQ(CountLogLinesWith({"[Warning", "is a SU without corresponding unit in the DB"}), 1);
}

TEST_F(LeaderTest, AUnitTheRefreshRetypesOrUncombinesTakesItsPlaceInTheOrderAtOnce) {
  // A lone subordinate headquarters counts as a combination while it lists
  // one (command cost 4), and its own definition's cost (0) once the check
  // gives it its own type and drops the list.
  constexpr int32_t Staff = 7, StaffDef = 6;
  AddModel(Staff, "Brigade staff", FamilySubordinateHQ, 1, 50, 0, LandKind);
  AddDef(StaffDef, "Brigade staff", {{Staff, 1}});
  UnitDefs->Get(StaffDef)->CmdCost = 0;
  UnitDefs->Get(BrigadeDef)->CmdCost = 2;
  Models->Get(Infantry)->IsSupport = true;
  Models->Get(Guns)->IsSupport = true;
  struct Case {
    const char* what;
    int32_t type;  // the staff unit's type before the refresh
  } cases[] = {
      {"retyped and uncombined", BrigadeDef},
      {"uncombined only", StaffDef},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto stack = MakeStack(FactionA, LandRegion, "Army");
    TUnit* brigade = AddUnitOf(*stack, BrigadeDef);
    TUnit* staff = stack->CreateUnit(c.type, -2, 2, "Staff");
    staff->CreateSubUnits(Staff, 1, -1, -1, "Staff");
    staff->CombiList = "X|0|X|1&";
    ASSERT_EQ(staff->GetCommandCost(), 4);
    stack->SortUnits();
    ASSERT_EQ(stack->GetUnit(0), staff);

    stack->Update(3);
    EXPECT_EQ(staff->UnitType, StaffDef);
    EXPECT_TRUE(staff->CombiList.empty());
    EXPECT_EQ(staff->GetCommandCost(), 0);
    // The order the next refresh would give, and the one a save read back gives.
    ASSERT_EQ(stack->Count(), 2);
    EXPECT_EQ(stack->GetUnit(0), brigade);
    EXPECT_EQ(stack->GetUnit(1), staff);
  }
}

TEST_F(LeaderTest, AUnitPaysTheFormedCommandCostOnlyWhenItMayFormOneAndListsOne) {
  // A unit pays the formed command's cost when it may take in other units (a subordinate headquarters element or a
  // formed level, and no element that is never combined) and lists at least one command; any other unit pays its
  // definition's cost, whether it lists a command or not.
  constexpr int32_t Staff = 7, StaffDef = 6, Loner = 8;
  AddModel(Staff, "Brigade staff", FamilySubordinateHQ, 1, 50, 0, LandKind);
  AddModel(Loner, "Scouts", FamilyNeverCombined, 1, 50, 0, LandKind);
  AddDef(StaffDef, "Brigade staff", {{Staff, 1}});
  UnitDefs->Get(StaffDef)->CmdCost = 1;
  UnitDefs->Get(BrigadeDef)->CmdCost = 2;
  const int32_t formedCost = ldrCommandCostCombiUnit;
  ASSERT_NE(formedCost, 1);
  ASSERT_NE(formedCost, 2);
  struct Case {
    const char* what;
    int32_t type, element, formedLevel;
    bool neverCombined, listed;
    int32_t cost;
  } cases[] = {
      {"staff listing a command", StaffDef, Staff, 0, false, true, formedCost},
      {"staff listing none", StaffDef, Staff, 0, false, false, 1},
      {"staff with an element never combined", StaffDef, Staff, 0, true, true, 1},
      {"formed brigade listing a command", BrigadeDef, Infantry, 2, false, true, formedCost},
      {"formed brigade listing none", BrigadeDef, Infantry, 2, false, false, 2},
      {"plain brigade listing a command", BrigadeDef, Infantry, 0, false, true, 2},
      {"plain brigade listing none", BrigadeDef, Infantry, 0, false, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto stack = MakeStack(FactionA, LandRegion, "Army");
    TUnit* unit = stack->CreateUnit(c.type, -2, 2, "Unit");
    unit->CreateSubUnits(c.element, 1, -1, -1, "First");
    if (c.neverCombined) unit->CreateSubUnits(Loner, 1, -1, -1, "Scouts");
    unit->FormedLevel = c.formedLevel;
    unit->CombiList = c.listed ? "X|0|X|1&" : "";
    EXPECT_EQ(unit->GetCommandCost(), c.cost);
  }
}

}  // namespace
}  // namespace tolk::testing
