// Stack composition queries, weights and values, and the weighted unit picks drawn with the game's generator.
#include <cstddef>
#include <memory>
#include <vector>

#include "core/random.h"
#include "force_fixture.h"

namespace tolk {
int32_t MoveTypePriority(int32_t moveType);
}

namespace tolk::testing {
namespace {

// A brigade of 38 hits (three companies of 10, two batteries of 4) and a
// detachment of one company (10 hits).
class StackQueriesTest : public ForceTablesTest {
 protected:
  StackQueriesTest() {
    stack_ = MakeStack(FactionA, LandRegion, "First Corps");
    brigade_ = AddUnitOf(*stack_, BrigadeDef, "1st Brigade");
    detachment_ = AddUnitOf(*stack_, SmallDef, "Outpost");
  }
  ~StackQueriesTest() override { SetRandSeed(0); }

  std::unique_ptr<TGroup> stack_;
  TUnit* brigade_ = nullptr;
  TUnit* detachment_ = nullptr;
};

// With 48 tickets (38 for the brigade, then 10), seed 25 draws ticket 37 and
// seed 26 ticket 39; with one ticket each, both draw the second unit.
TEST_F(StackQueriesTest, PicksByRuleFollowTheWeights) {
  const TCodeSet anyClass;
  struct Case {
    uint32_t seed;
    int32_t flags;
    const char* expected;
  };
  const Case cases[] = {
      {25, 4, "1st Brigade"},  // weighted by hits: the brigade's last ticket
      {26, 4, "Outpost"},      // the detachment's first ticket
      {25, 1, "Outpost"},      // flat: one ticket each
      {5, 1, "1st Brigade"},
  };
  for (const Case& c : cases) {
    SetRandSeed(c.seed);
    const TUnit* picked = stack_->PickUnitByRule(anyClass, c.flags);
    ASSERT_NE(picked, nullptr) << c.seed << " " << c.flags;
    EXPECT_EQ(picked->Name, c.expected) << c.seed << " " << c.flags;
  }
  SetRandSeed(25);
  EXPECT_EQ(stack_->PickUnitOfClasses(anyClass, false, 2), brigade_);  // mode 2 is flag 4
}

TEST_F(StackQueriesTest, PicksByRuleLeaveOutHeadquartersAndUnweightedUnits) {
  const TCodeSet anyClass;
  brigade_->HQTag = "First Army";
  SetRandSeed(25);
  EXPECT_EQ(stack_->PickUnitByRule(anyClass, 4), detachment_);
  brigade_->HQTag.clear();
  // Flag 32 alone gives no weight: nothing is drawn.
  EXPECT_EQ(stack_->PickUnitByRule(anyClass, 32), nullptr);
  // A class set that holds neither unit's class.
  TCodeSet naval;
  naval.set(6);
  EXPECT_EQ(stack_->PickUnitByRule(naval, 1), nullptr);
}

TEST_F(StackQueriesTest, PicksByAttribute) {
  Models->Get(Guns)->Attributes = "*Horse*";
  SetRandSeed(25);
  EXPECT_EQ(stack_->PickUnitWithAttribute("*Horse*", true, false), brigade_);
  EXPECT_EQ(stack_->PickUnitWithAttribute("*Camel*", true, false), nullptr);
  EXPECT_EQ(stack_->CountUnitsWithAttribute("*Horse*"), 1);
  EXPECT_EQ(stack_->CountWithAttribute("*Horse*"), 2);
  EXPECT_EQ(stack_->CountWithAttributes("*Horse*|*Camel*"), 2);
  EXPECT_TRUE(stack_->HasAttribute("*Horse*"));
  EXPECT_FALSE(stack_->HasAttribute("*Camel*"));
}

TEST_F(StackQueriesTest, LeaderOnlyStackIsPickedForDamageLast) {
  auto lone = MakeStack(FactionA, LandRegion, "Staff");
  TUnit* general = AddUnitOf(*lone, LeaderDef, "General Brun");
  ASSERT_TRUE(general->IsLeaderOnly());
  EXPECT_EQ(lone->PickUnitForDamage(), general);
  EXPECT_EQ(lone->GetRaiderPercent(), 0);
  EXPECT_FALSE(lone->IsRaiderStack());
  EXPECT_FALSE(lone->IsScoutStack());
  EXPECT_EQ(lone->GetMobilePercent(), 0);
}

TEST_F(StackQueriesTest, CompositionCounts) {
  EXPECT_TRUE(stack_->HasUnitOfDomain(LandKind, true));
  EXPECT_FALSE(stack_->HasUnitOfDomain(NavalKind, true));
  EXPECT_FALSE(stack_->IsMixedDomain());
  AddUnitOf(*stack_, SquadronDef, "Frigates");
  EXPECT_TRUE(stack_->IsMixedDomain());
  EXPECT_EQ(stack_->CountSubUnitsOfDomain(fdNaval), 2);
  EXPECT_EQ(stack_->CountSubUnitsOfDomain(fdLand), 6);
  TCodeSet guns;
  guns.set(41);
  EXPECT_EQ(stack_->CountSubUnitsOfFamilies(guns), 2);
  EXPECT_TRUE(stack_->HasFamily(91));
  EXPECT_EQ(stack_->FindSubUnitOfFamily(41)->ModelUID, Guns);
  EXPECT_EQ(stack_->FindSubUnitOfFamily(77), nullptr);
  EXPECT_EQ(stack_->GetTotalHits(false), 38 + 10 + 16);
  EXPECT_FALSE(stack_->AreAllUnitsInProduction());
  auto empty = MakeStack(FactionA, LandRegion, "Nobody");
  EXPECT_TRUE(empty->AreAllUnitsInProduction());
  EXPECT_EQ(empty->GetMainUnitClass(false), -1);
}

TEST_F(StackQueriesTest, MainClassMustBeUniformWhenAsked) {
  Models->Get(Guns)->ModelClass = 4;
  AddDef(4, "Battery", {{Guns, 2}});
  auto mixed = MakeStack(FactionA, LandRegion, "Mixed");
  AddUnitOf(*mixed, SmallDef, "Company");
  AddUnitOf(*mixed, 4, "Battery");
  EXPECT_EQ(mixed->GetMainUnitClass(false), 0);  // the first class reaching the largest count
  EXPECT_EQ(mixed->GetMainUnitClass(true), -1);
  auto infantry = MakeStack(FactionA, LandRegion, "Infantry");
  AddUnitOf(*infantry, SmallDef, "A");
  AddUnitOf(*infantry, SmallDef, "B");
  AddUnitOf(*infantry, LeaderDef, "General Brun");
  EXPECT_EQ(infantry->GetMainUnitClass(true), 0);
}

// The main class is the first one whose count of units is largest, leaders
// alone counting in none: the answer equals counting each class on its own.
TEST_F(StackQueriesTest, MainClassIsTheLargestCountWhateverTheOrder) {
  Models->Get(Guns)->ModelClass = 4;
  AddDef(4, "Battery", {{Guns, 2}});
  struct Case {
    std::vector<int32_t> defs;
    int32_t expected;
    int32_t uniform;
  };
  const Case cases[] = {
      {{SmallDef, 4, 4}, 4, -1},               // a later class with more units wins
      {{4, SmallDef}, 0, -1},                  // a tie goes to the lower class
      {{4, LeaderDef, LeaderDef, 4}, 4, 4},    // leaders count in no class and keep it uniform
      {{LeaderDef}, -1, -1},                   // leaders alone give no class
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    auto stack = MakeStack(FactionA, LandRegion, "Case");
    for (const int32_t def : cases[i].defs) AddUnitOf(*stack, def, "Unit");
    EXPECT_EQ(stack->GetMainUnitClass(false), cases[i].expected) << i;
    EXPECT_EQ(stack->GetMainUnitClass(true), cases[i].uniform) << i;
    int32_t best = -1, bestCount = 0;
    for (int32_t c = 0; c <= 6; ++c) {
      TCodeSet classes;
      classes.set(static_cast<size_t>(c));
      const int32_t count = stack->CountUnitsOfClasses(classes, false);
      if (count > bestCount) {
        best = c;
        bestCount = count;
      }
    }
    EXPECT_EQ(stack->GetMainUnitClass(false), best) << i;
  }
}

TEST_F(StackQueriesTest, WeightsAndCapacity) {
  Models->Get(Infantry)->Weight = 3;
  Models->Get(Guns)->Weight = 5;
  Models->Get(Ship)->Weight = -999;
  EXPECT_EQ(stack_->GetTotalWeight(), 3 * 3 + 2 * 5 + 3);
  EXPECT_EQ(stack_->GetTransportWeight(), 3 * 3 + 2 * 5 + 3);
  // A ship cannot be carried: the land stack's weight is -999, and not kept.
  AddUnitOf(*stack_, SquadronDef, "Frigates");
  stack_->ResetCaches();
  EXPECT_EQ(stack_->GetTotalWeight(), -999);
  EXPECT_EQ(stack_->WeightCache, -1);
  EXPECT_EQ(stack_->GetAbilityTotal(), 0);
}

TEST_F(StackQueriesTest, ResetCachesReachesTheUnits) {
  EXPECT_EQ(brigade_->GetCachedStrengthPct(), 100);
  brigade_->GetSubUnit(0)->Hits = 0;
  EXPECT_EQ(brigade_->GetCachedStrengthPct(), 100);
  stack_->ResetCaches();
  EXPECT_LT(brigade_->GetCachedStrengthPct(), 100);
}

// Support units give the stack its main unit only when it has no combat unit; whether it has one is asked only
// once a support unit of the kind is met, before or after the combat unit in the list.
TEST_F(StackQueriesTest, MainUnitLeavesOutSupportBesideCombatUnits) {
  struct Case {
    const char* situation;
    bool gunsFight;
    bool skipSupport;
    bool brigadeLast;
    int32_t expected;
  };
  const Case cases[] = {
      {"all support: the two outposts count", false, true, false, SmallDef},
      {"guns make the brigade fight: the outposts are left out", true, true, false, BrigadeDef},
      {"the same with the brigade after the outposts", true, true, true, BrigadeDef},
      {"support kept when asked to", true, false, false, SmallDef},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.situation);
    Models->Get(Guns)->IsSupport = !c.gunsFight;
    auto stack = MakeStack(FactionA, LandRegion, "Second Corps");
    if (!c.brigadeLast) AddUnitOf(*stack, BrigadeDef, "2nd Brigade");
    AddUnitOf(*stack, SmallDef, "First outpost");
    AddUnitOf(*stack, SmallDef, "Second outpost");
    if (c.brigadeLast) AddUnitOf(*stack, BrigadeDef, "2nd Brigade");
    ASSERT_EQ(stack->GetUnit(c.brigadeLast ? 2 : 0)->UnitType, BrigadeDef);
    stack->CalcMostNumerousUnitDef(LandKind, c.skipSupport);
    EXPECT_EQ(stack->MainUnitDefLand, c.expected);
    stack->CalcMostNumerousUnitDef(NavalKind, c.skipSupport);
    EXPECT_EQ(stack->MainUnitDefNaval, 0);  // no naval unit
  }
}

// A refresh counts the main unit of each of the three kinds in one walk over the units: each kind's answer is the one
// its own walk gives, the support units of every kind left out beside a combat unit of any kind, ties going to the
// lower UID, and the types past the first sixteen met counted as well.
TEST_F(StackQueriesTest, MainUnitsOfTheThreeKindsAreThoseOfEachKindsOwnWalk) {
  constexpr int32_t Balloon = 5, BalloonDef = 4, FirstColumnDef = 5;  // the definitions follow the fixture's
  AddModel(Balloon, "Observation balloon", 61, 2, 20, 0, 1);
  AddDef(BalloonDef, "Balloon section", {{Balloon, 1}});
  for (int32_t k = 0; k < 18; ++k) AddDef(FirstColumnDef + k, "Column", {{Infantry, 1}});
  struct Case {
    const char* situation;
    bool gunsFight;
    std::vector<int32_t> units;  // the definitions, in the stack's order
    int32_t land, kind1, naval;
  };
  const int32_t lastColumn = FirstColumnDef + 17;
  std::vector<int32_t> columns;
  for (int32_t k = 0; k < 18; ++k) columns.push_back(FirstColumnDef + k);
  std::vector<int32_t> columnsLastTwice = columns;
  columnsLastTwice.push_back(lastColumn);
  std::vector<int32_t> columnsSixteenthTwice = columns;
  columnsSixteenthTwice.push_back(FirstColumnDef + 15);
  std::vector<int32_t> columnsSeventeenthTwice = columns;
  columnsSeventeenthTwice.push_back(FirstColumnDef + 16);
  std::vector<int32_t> columnsWithShips = columnsSeventeenthTwice;
  columnsWithShips.insert(columnsWithShips.begin(), {SquadronDef, BalloonDef, SquadronDef});
  const Case cases[] = {
      {"land units only", false, {BrigadeDef, SmallDef, SmallDef}, SmallDef, 0, 0},
      {"one of each kind", false, {SquadronDef, BalloonDef, SmallDef}, SmallDef, BalloonDef, SquadronDef},
      {"a tie goes to the lower UID", false, {SmallDef, SquadronDef, BrigadeDef}, BrigadeDef, 0, SquadronDef},
      {"guns make the brigade fight: the support units of every kind are left out", true,
       {SquadronDef, SmallDef, BalloonDef, SmallDef, BrigadeDef}, BrigadeDef, 0, 0},
      {"the same with the brigade first", true, {BrigadeDef, SquadronDef, SmallDef, SmallDef, BalloonDef}, BrigadeDef,
       0, 0},
      {"eighteen types once each", false, columns, FirstColumnDef, 0, 0},
      {"the sixteenth type twice", false, columnsSixteenthTwice, FirstColumnDef + 15, 0, 0},
      {"the seventeenth type twice", false, columnsSeventeenthTwice, FirstColumnDef + 16, 0, 0},
      {"the last type twice", false, columnsLastTwice, lastColumn, 0, 0},
      {"ships and a balloon before the types", false, columnsWithShips, FirstColumnDef + 16, BalloonDef, SquadronDef},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.situation);
    Models->Get(Guns)->IsSupport = !c.gunsFight;
    auto stack = MakeStack(FactionA, LandRegion, "Mixed Corps");
    stack->Capacity = -1;  // room for every type of the longest cases
    for (const int32_t def : c.units) AddUnitOf(*stack, def);
    ASSERT_EQ(stack->Count(), static_cast<int32_t>(c.units.size()));
    for (int32_t i = 0; i < stack->Count(); ++i) ASSERT_EQ(stack->GetUnit(i)->UnitType, c.units[static_cast<size_t>(i)]);
    for (const bool noted : {true, false}) {
      SCOPED_TRACE(noted ? "with the refresh's notes" : "without notes");
      if (noted)
        stack->Update(2);  // the refresh's walk, with what its walk for the leader noted
      else
        stack->CalcMainUnitDefs();
      const int32_t land = stack->MainUnitDefLand, kind1 = stack->MainUnitDefKind1, naval = stack->MainUnitDefNaval;
      EXPECT_EQ(land, c.land);
      EXPECT_EQ(kind1, c.kind1);
      EXPECT_EQ(naval, c.naval);
      stack->CalcMostNumerousUnitDef(LandKind, true);
      EXPECT_EQ(stack->MainUnitDefLand, land);
      stack->CalcMostNumerousUnitDef(1, true);
      EXPECT_EQ(stack->MainUnitDefKind1, kind1);
      stack->CalcMostNumerousUnitDef(NavalKind, true);
      EXPECT_EQ(stack->MainUnitDefNaval, naval);
    }
  }
}

// The stack's reach is its longest-reaching element's. Elements alike in model, faction and experience level are
// asked once; one that differs in any of these is asked, also beyond the first sixteen kinds met, and so is an
// element whose model's family lies outside the faction table's slots.
TEST_F(StackQueriesTest, MaxRangeAsksEveryDifferentElement) {
  expGainPtsRange = 100;  // each experience level adds one to the range
  Models->Get(Infantry)->Range = 3;
  Models->Get(Guns)->Range = 5;
  auto stack = MakeStack(FactionA, LandRegion, "Third Corps");
  AddUnitOf(*stack, BrigadeDef, "3rd Brigade");
  std::vector<TSubUnit*> outposts;
  for (int32_t i = 0; i < 18; ++i) outposts.push_back(AddUnitOf(*stack, SmallDef, "Outpost")->GetSubUnit(0));
  const auto maxRange = [&stack] {
    stack->CalcMaxRange();
    return stack->GetMaxRange();
  };
  const auto setLevels = [&outposts](int32_t top, size_t topAt) {
    // Levels 0, 1, ... up to top - 1, then top at position topAt and 0 after it.
    for (size_t i = 0; i < outposts.size(); ++i)
      outposts[i]->ExpLevel = i < topAt ? static_cast<int32_t>(i) : i == topAt ? top : 0;
  };
  for (TSubUnit* outpost : outposts) outpost->ExpLevel = 0;
  EXPECT_EQ(maxRange(), 5);  // the guns
  outposts[3]->ExpLevel = 4;
  EXPECT_EQ(maxRange(), 3 + 4);  // the same model, another level
  // The brigade's infantry (level 0) and guns are the first two kinds met: the outposts of levels 1 to 14 make
  // sixteen, and the next level is the seventeenth kind.
  struct Case {
    const char* situation;
    size_t topAt;
    int32_t top;
  };
  const Case cases[] = {
      {"the sixteenth kind met reaches farthest", 14, 40},
      {"the seventeenth kind met reaches farthest", 15, 41},
      {"the eighteenth kind met reaches farthest", 16, 42},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.situation);
    setLevels(c.top, c.topAt);
    EXPECT_EQ(maxRange(), 3 + c.top);
  }
  // A family outside the faction table's slots: each element is asked, and the farthest still counts.
  Models->Get(Infantry)->Family = TFaction::FacModSlots + 5;
  setLevels(43, 17);
  EXPECT_EQ(maxRange(), 3 + 43);
}

// An element of the model and level of the one before it in its unit is asked again when it belongs to another
// faction, whose table may lengthen its range: whichever of the two comes first, the stack reaches as far as the
// element of the lengthening faction.
TEST_F(StackQueriesTest, MaxRangeAsksAnElementOfAnotherFactionThanTheOneBeforeIt) {
  constexpr int32_t LongRangeRow = 44;
  ResetGameFactions();
  TFaction* own = AddGameFaction(FactionA);
  TFaction* other = AddGameFaction(FactionB);
  Models->Get(Infantry)->Range = 5;
  Models->Get(Guns)->Range = 4;
  const int32_t family = Models->Get(Infantry)->Family;
  for (TFaction* faction : {own, other}) faction->FacModCells.assign(TFaction::FacModRows * TFaction::FacModSlots, 0);
  other->FacModCells[static_cast<size_t>(LongRangeRow * TFaction::FacModSlots + family)] = 100;  // twice as far
  ASSERT_EQ(brigade_->GetSubUnit(1)->ModelUID, brigade_->GetSubUnit(0)->ModelUID);
  const auto maxRange = [this] {
    stack_->CalcMaxRange();
    return stack_->GetMaxRange();
  };
  EXPECT_EQ(maxRange(), 5);
  for (const int32_t foreign : {0, 1}) {
    SCOPED_TRACE(foreign);
    for (int32_t i = 0; i < brigade_->Count(); ++i) brigade_->GetSubUnit(i)->FactionUID = FactionA;
    brigade_->GetSubUnit(foreign)->FactionUID = FactionB;
    EXPECT_EQ(maxRange(), 10);
  }
  for (int32_t i = 0; i < brigade_->Count(); ++i) brigade_->GetSubUnit(i)->FactionUID = FactionA;
  ResetGameFactions();
}

// Each element reaches as far as the farther of its two long bands, each lengthened or shortened by its own row of
// its faction's table, and never below 0; the farthest element gives the stack's reach.
TEST_F(StackQueriesTest, MaxRangeTakesTheFartherOfTheTwoLongBands) {
  constexpr int32_t LongRangeRow = 44, MediumRangeRow = 45;
  ResetGameFactions();
  TFaction* own = AddGameFaction(FactionA);
  Models->Get(Infantry)->Range = 5;
  Models->Get(Guns)->Range = 0;
  const int32_t family = Models->Get(Infantry)->Family;
  const auto cell = [own, family](int32_t row) -> int32_t& {
    return own->FacModCells[static_cast<size_t>(row * TFaction::FacModSlots + family)];
  };
  struct Case {
    const char* situation;
    int32_t longPct, mediumPct;
    int32_t expected;
  };
  const Case cases[] = {
      {"no row", 0, 0, 5},
      {"the long band lengthened", 100, 0, 10},
      {"the medium band lengthened", 0, 100, 10},
      {"both lengthened, the long more", 100, 60, 10},
      {"both lengthened, the medium more", 60, 100, 10},
      {"one shortened, the other lengthened", -40, 20, 6},
      {"both shortened to nothing", -100, -100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.situation);
    own->FacModCells.assign(TFaction::FacModRows * TFaction::FacModSlots, 0);
    cell(LongRangeRow) = c.longPct;
    cell(MediumRangeRow) = c.mediumPct;
    stack_->CalcMaxRange();
    EXPECT_EQ(stack_->GetMaxRange(), c.expected);
  }
  ResetGameFactions();
}

TEST_F(StackQueriesTest, OtherValues) {
  EXPECT_EQ(stack_->GetMostNumerousUnitDef(LandKind), BrigadeDef);  // one each: the lower UID
  AddUnitOf(*stack_, SmallDef, "Second outpost");
  stack_->CalcMostNumerousUnitDef(LandKind, true);
  EXPECT_EQ(stack_->GetMostNumerousUnitDef(LandKind), SmallDef);
  EXPECT_EQ(stack_->GetMostNumerousUnitDef(5), -1);
  EXPECT_EQ(stack_->GetMostNumerousUnitDef(NavalKind), 0);  // no naval unit
  // Panel slots: a double-length first unit does not fit one slot.
  EXPECT_EQ(stack_->CountUnitsFitting(0, 1), 1);
  UnitDefs->Get(BrigadeDef)->DoubleLength = true;
  EXPECT_EQ(stack_->CountUnitsFitting(0, 1), 0);
  EXPECT_EQ(stack_->CountUnitsFitting(0, 3), 2);
  EXPECT_EQ(stack_->CountUnitsFitting(9, 3), 0);
}

// A held order is found wherever it stands in the list, and a stack without
// orders, or whose last order was taken away, holds none.
TEST_F(StackQueriesTest, HeldOrdersAreFoundOnlyWhileListed) {
  const int32_t codes[] = {0, 1, soAssault, soForcedMarch, soMarchTogether, soRiverMove, 40, -1};
  struct Case {
    std::vector<int32_t> held;
    const char* what;
  };
  const Case cases[] = {
      {{}, "no orders"},
      {{soAssault}, "one order"},
      {{soRiverMove, soForcedMarch, 0}, "first, middle and last"},
      {{soMarchTogether, soMarchTogether}, "an order listed twice"},
  };
  for (const Case& c : cases) {
    stack_->Orders.Clear();
    for (int32_t code : c.held) stack_->Orders.Add(code);
    for (int32_t code : codes) {
      bool listed = false;
      for (int32_t held : c.held) listed = listed || held == code;
      EXPECT_EQ(stack_->HasOrder(code), listed) << c.what << " " << code;
    }
  }
  stack_->Orders.Clear();
  stack_->Orders.Add(soAssault);
  ASSERT_TRUE(stack_->HasOrder(soAssault));
  ASSERT_TRUE(stack_->Orders.RemoveValue(soAssault));
  EXPECT_FALSE(stack_->HasOrder(soAssault));
  EXPECT_FALSE(stack_->HasOrder(0));
}

TEST_F(StackQueriesTest, NameNumberFromTheLeadingRomanNumeral) {
  struct Case {
    const char* name;
    int32_t number;
  };
  const Case cases[] = {{"XIV Corps", 14}, {"xiv corps", 14}, {"First Corps", -1}, {"IX", 9}};
  for (const Case& c : cases) {
    auto stack = MakeStack(FactionA, LandRegion, c.name);
    EXPECT_EQ(stack->GetNameNumber(), c.number) << c.name;
  }
}

// The stack's move type as its units' own answers give it: the type of the highest priority among the units that
// are not a lone leader, or among the lone leaders where those give none above 0.
int32_t MoveTypeAsTheUnitsGiveIt(const TGroup& stack) {
  int32_t choice = -1, priority = -1;
  for (const bool leaderOnly : {false, true}) {
    if (leaderOnly && choice > 0) break;
    for (int32_t i = 0; i < stack.Count(); ++i) {
      const TUnit& unit = *stack.GetUnit(i);
      if (unit.Count() == 0 || unit.IsLeaderOnly() != leaderOnly) continue;
      const int32_t type = unit.GetMoveType();
      if (MoveTypePriority(type) > priority) {
        choice = type;
        priority = MoveTypePriority(type);
      }
    }
  }
  return choice;
}

// A unit's move type is that of its slowest element that is no pure leader, of the higher priority among equals, or
// of its first element where all are pure leaders; the unit reads each element's model once where every model
// stands at its UID's place, and asks each element otherwise, which looks each model up as often (and writes as many
// lines for one whose record stands away from its UID's place in a checked table).
TEST_F(StackQueriesTest, TheMoveTypeIsTheSlowestElementsAsTheUnitsGiveIt) {
  constexpr int32_t PastTheTable = ModelPastTheTable, Unknown = 0;
  const struct {
    int32_t model, ratio, type;  // priorities: type 1 30, 2 60, 3 85, 6 90, 12 100
  } speeds[] = {{Infantry, 100, 1}, {Guns, 80, 2}, {Leader, 50, 3}, {Unknown, 100, 6}, {Ship, 80, 12}};
  for (const auto& speed : speeds) {
    Models->Get(speed.model)->MoveRatio = speed.ratio;
    Models->Get(speed.model)->MoveType = speed.type;
  }
  struct Case {
    const char* what;
    std::vector<std::vector<int32_t>> units;
    int32_t away;  // the model whose record is moved off its UID, -1 none
    bool checked;  // whether the table is checked
    int32_t leaderHits, leaderRankMod;
    int32_t type;
  } cases[] = {
      {"the slowest element", {{Infantry, Guns}}, -1, true, 1, 0, 2},
      {"the slowest element first", {{Guns, Infantry}}, -1, true, 1, 0, 2},
      {"equal ratios: the higher priority", {{Guns, Ship}}, -1, true, 1, 0, 12},
      {"equal ratios, the higher priority first", {{Ship, Guns}}, -1, true, 1, 0, 12},
      {"equal ratios after two of one model", {{Guns, Guns, Ship}}, -1, true, 1, 0, 12},
      {"two of one model after the higher priority", {{Ship, Guns, Guns}}, -1, true, 1, 0, 12},
      {"a slower model after two of one model", {{Infantry, Infantry, Guns}}, -1, true, 1, 0, 2},
      {"a pure leader is passed over", {{Leader, Infantry}}, -1, true, 1, 0, 1},
      {"a leader of two hits counts", {{Leader, Infantry}}, -1, true, 2, 0, 3},
      {"a leader by no rank counts", {{Infantry, Leader}}, -1, true, 1, -2, 3},
      {"pure leaders only: the first element", {{Leader, Leader}}, -1, true, 1, 0, 3},
      {"a lone leader", {{Leader}}, -1, true, 1, 0, 3},
      {"a lone leader beside a unit is not asked", {{Leader}, {Infantry}}, -1, true, 1, 0, 1},
      {"the unit of the higher priority", {{Infantry}, {Guns, Infantry}}, -1, true, 1, 0, 2},
      {"a UID past the table takes model 0", {{Guns, PastTheTable}}, -1, true, 1, 0, 2},
      {"a UID past the table alone", {{PastTheTable}}, -1, true, 1, 0, 6},
      {"a model away", {{Infantry, Guns}}, Guns, true, 1, 0, 0},
      {"a model away first", {{Guns, Infantry}}, Guns, true, 1, 0, 0},
      {"a leader's model away", {{Leader, Infantry}}, Leader, true, 1, 0, 0},
      {"a model away in an unchecked table", {{Infantry, Guns}}, Guns, false, 1, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Models->Checked = c.checked;
    Models->Get(Leader)->Hits = c.leaderHits;
    auto stack = MakeStack(FactionA, LandRegion, c.what);
    for (const std::vector<int32_t>& models : c.units) {
      TUnit* unit = ElementsOfModels(*stack, models);
      for (int32_t i = 0; i < unit->Count(); ++i)
        if (unit->GetSubUnit(i)->ModelUID == Leader) unit->GetSubUnit(i)->RankMod = c.leaderRankMod;
    }
    ASSERT_EQ(stack->GetKind(), LandKind);
    int32_t type = -2, given = -2;
    const int lines = DiscrepancyLinesWithModelAway(c.away, [&] { type = stack->GetMoveType(); });
    const int givenLines = DiscrepancyLinesWithModelAway(c.away, [&] { given = MoveTypeAsTheUnitsGiveIt(*stack); });
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(given, c.type);
    EXPECT_EQ(lines, givenLines);
    EXPECT_EQ(lines > 0, c.away >= 0 && c.checked);
    Models->Get(Leader)->Hits = 1;
    Models->Checked = true;
  }
}

// A stack is locked at a limit at or over its move ratio (0 from the first unit holding a halted element or the
// first model that does not move, else the lowest of the models', 100 without any), or with a locked unit. The
// elements are read once where every model stands at its UID's place; from a model that stands elsewhere the ratio
// is asked as before, which looks each model up as often (and writes as many lines in a checked table).
TEST_F(StackQueriesTest, AStackIsLockedAtALimitAtOrOverItsMoveRatioOrByALockedUnit) {
  constexpr int32_t PastTheTable = ModelPastTheTable, Unknown = 0;
  const struct {
    int32_t model, ratio;
  } speeds[] = {{Infantry, 100}, {Guns, 80}, {Leader, 50}, {Unknown, 120}, {Ship, 0}};
  for (const auto& speed : speeds) Models->Get(speed.model)->MoveRatio = speed.ratio;
  constexpr int32_t Halted = -1;  // an element of infantry that is halted
  struct Case {
    const char* what;
    std::vector<std::vector<int32_t>> units;
    int32_t limit;
    int32_t away;        // the model whose record is moved off its UID, -1 none
    bool checked;        // whether the table is checked
    int32_t lockedUnit;  // the unit given lock turns, -1 none
    bool locked;
  } cases[] = {
      {"no unit: 100, under the limit", {}, 100, -1, true, -1, true},
      {"no unit: 100, over the limit", {}, 99, -1, true, -1, false},
      {"a unit without elements", {{}}, 99, -1, true, -1, false},
      {"the slowest element at the limit", {{Infantry, Guns}}, 80, -1, true, -1, true},
      {"the slowest element over the limit", {{Infantry, Guns}}, 79, -1, true, -1, false},
      {"the slowest unit decides", {{Infantry}, {Guns, Leader}}, 50, -1, true, -1, true},
      {"a limit of 0 and moving elements", {{Infantry}, {Guns, Leader}}, 0, -1, true, -1, false},
      {"a model that does not move", {{Infantry}, {Guns, Ship}}, 0, -1, true, -1, true},
      {"a model that does not move, a limit under 0", {{Ship, Infantry}}, -1, -1, true, -1, false},
      {"a halted element", {{Infantry}, {Guns, Halted}}, 0, -1, true, -1, true},
      {"a halted element, a limit under 0", {{Halted}}, -1, -1, true, -1, false},
      {"a halted element after a model away", {{Guns, Halted}}, 0, Guns, true, -1, true},
      {"a halted unit before a model away", {{Halted}, {Guns}}, 0, Guns, true, -1, true},
      {"a model faster than 100", {{Unknown}}, 100, -1, true, -1, false},
      {"a UID past the table takes model 0", {{PastTheTable}}, 119, -1, true, -1, false},
      {"a UID past the table at the limit", {{PastTheTable, Infantry}}, 100, -1, true, -1, true},
      {"a model away", {{Infantry, Guns}}, 80, Guns, true, -1, false},
      {"a model away first", {{Guns, Infantry}}, 100, Guns, true, -1, true},
      {"a model away after one at the limit", {{Guns, Infantry}}, 80, Infantry, true, -1, true},
      {"a model away in a later unit", {{Infantry}, {Guns}}, 0, Guns, true, -1, false},
      {"a model away in an unchecked table", {{Infantry, Guns}}, 80, Guns, false, -1, true},
      {"a locked unit", {{Infantry}, {Guns}}, 0, -1, true, 1, true},
      {"a locked unit and a model away", {{Infantry}, {Guns}}, 0, Guns, true, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Models->Checked = c.checked;
    auto stack = MakeStack(FactionA, LandRegion, c.what);
    for (const std::vector<int32_t>& models : c.units) {
      std::vector<int32_t> elements;
      for (const int32_t model : models) elements.push_back(model == Halted ? Infantry : model);
      TUnit* unit = ElementsOfModels(*stack, elements);
      for (size_t i = 0; i < models.size(); ++i)
        if (models[i] == Halted) unit->GetSubUnit(static_cast<int32_t>(i))->Halted = 1;
    }
    ASSERT_EQ(stack->Count(), static_cast<int32_t>(c.units.size()));
    if (c.lockedUnit >= 0) stack->GetUnit(c.lockedUnit)->LockTurns = 2;
    bool locked = !c.locked, given = c.locked;
    const int lines = DiscrepancyLinesWithModelAway(c.away, [&] { locked = stack->IsLocked(true, c.limit); });
    const int givenLines = DiscrepancyLinesWithModelAway(c.away, [&] {
      given = c.limit >= stack->GetMoveRatio();
      for (int32_t i = 0; i < stack->Count(); ++i) given = given || stack->GetUnit(i)->IsLocked();
    });
    EXPECT_EQ(locked, c.locked);
    EXPECT_EQ(given, c.locked);
    EXPECT_EQ(lines, givenLines);
    // Without the move ratio, the units' locks alone, and no model looked up.
    EXPECT_EQ(DiscrepancyLinesWithModelAway(c.away, [&] { locked = stack->IsLocked(false, c.limit); }), 0);
    EXPECT_EQ(locked, c.lockedUnit >= 0);
    Models->Checked = true;
  }
}

TEST_F(StackQueriesTest, LayoutOrder) {
  auto a = MakeStack(FactionA, LandRegion, "A");
  auto b = MakeStack(FactionA, LandRegion, "B");
  a->StartX = b->StartX = 10;
  a->StartY = b->StartY = 20;
  a->UID = 5;
  b->UID = 9;
  EXPECT_GT(CompareStacksForLayout(a.get(), b.get()), 0);  // the newer stack first
  a->InStructure = 1;
  EXPECT_LT(CompareStacksForLayout(a.get(), b.get()), 0);  // the sheltered stack first
  b->StartX = 5;
  EXPECT_GT(CompareStacksForLayout(a.get(), b.get()), 0);  // then left to right
  a->StartY = 10;
  EXPECT_LT(CompareStacksForLayout(a.get(), b.get()), 0);  // then top to bottom
  b->StartSubSpace = LandRegion - 1;
  EXPECT_GT(CompareStacksForLayout(a.get(), b.get()), 0);  // the region first of all
  EXPECT_EQ(CompareStacksForLayout(a.get(), a.get()), 0);
}

}  // namespace
}  // namespace tolk::testing
