// Merging and borrowing units between stacks keep the lists and the index right; combat and battle values of sub-units.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/file_parser.h"
#include "core/random.h"
#include "definitions/factions.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "force_fixture.h"
#include "forces/composition_links.h"
#include "map/region.h"

namespace tolk::testing {
namespace {

class StackMergeTest : public ForceTablesTest {};

TEST_F(StackMergeTest, MergeWithForeignUnitMovesNothingUnlessFactionChangeIsAllowed) {
  struct Case {
    bool allowFactionChange;
    bool emptied;
    int32_t keptCount, otherCount;
  } cases[] = {{false, false, 1, 2}, {true, true, 3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.allowFactionChange);
    TForceIndex::Reset();
    auto keeper = MakeStack(FactionA, LandRegion, "Keeper");
    auto other = MakeStack(FactionA, LandRegion, "Other");
    AddUnitOf(*keeper, SmallDef);
    AddUnitOf(*other, SmallDef);
    TUnit* foreign = AddUnitOf(*other, SmallDef);
    foreign->FactionUID = FactionB;
    TGroup* otherRef = other.get();
    EXPECT_EQ(keeper->AddGroup(otherRef, false, c.allowFactionChange), c.emptied);
    EXPECT_EQ(keeper->Count(), c.keptCount);
    EXPECT_EQ(other->Count(), c.otherCount);
    for (int32_t i = 0; i < keeper->Count(); ++i) {
      TUnit* unit = keeper->GetUnit(i);
      EXPECT_EQ(unit->FactionUID, FactionA);
      EXPECT_EQ(unit->GetParentGroup(), keeper.get());
      EXPECT_EQ(TForceIndex::FindUnit(unit->UID), unit);
      for (int32_t k = 0; k < unit->Count(); ++k) EXPECT_EQ(unit->GetSubUnit(k)->FactionUID, FactionA);
    }
    for (int32_t i = 0; i < other->Count(); ++i) EXPECT_EQ(other->GetUnit(i)->GetParentGroup(), other.get());
  }
}

TEST_F(StackMergeTest, MergeStopsAtCapacityAndAnswersWhetherTheOtherStackEmptied) {
  auto keeper = MakeStack(FactionA, LandRegion, "Keeper");
  auto other = MakeStack(FactionA, LandRegion, "Other");
  keeper->Capacity = 2;
  AddUnitOf(*keeper, SmallDef);
  TUnit* first = AddUnitOf(*other, SmallDef);
  TUnit* last = AddUnitOf(*other, SmallDef);
  TGroup* otherRef = other.get();
  EXPECT_FALSE(keeper->AddGroup(otherRef, false, false));
  EXPECT_EQ(keeper->Count(), 2);
  EXPECT_EQ(keeper->GetUnit(1), last);  // the other stack's last unit goes first
  EXPECT_EQ(other->GetUnit(0), first);
  TGroup* self = keeper.get();
  EXPECT_FALSE(keeper->AddGroup(self, false, false));
}

TEST_F(StackMergeTest, BorrowingIntoAFullStackFailsAndLeavesTheUnitWhereItWas) {
  auto keeper = MakeStack(FactionA, LandRegion, "Keeper");
  auto other = MakeStack(FactionA, LandRegion, "Other");
  keeper->Capacity = 1;
  AddUnitOf(*keeper, SmallDef);
  TUnit* unit = AddUnitOf(*other, BrigadeDef);
  EXPECT_FALSE(keeper->BorrowUnit(unit, true, false));
  EXPECT_EQ(unit->GetParentGroup(), other.get());
  EXPECT_EQ(other->Count(), 1);
  EXPECT_EQ(keeper->Count(), 1);
}

TEST_F(StackMergeTest, BorrowingMovesOneUnitAndRenamesIt) {
  auto keeper = MakeStack(FactionA, LandRegion, "Keeper");
  auto other = MakeStack(FactionB, LandRegion, "Other");
  TUnit* unit = AddUnitOf(*other, BrigadeDef, "Old name");
  EXPECT_FALSE(keeper->BorrowUnit(unit, false, false));  // another faction's unit
  EXPECT_EQ(unit->GetParentGroup(), other.get());
  EXPECT_TRUE(keeper->BorrowUnit(unit, false, true));
  EXPECT_EQ(unit->GetParentGroup(), keeper.get());
  EXPECT_EQ(unit->FactionUID, FactionA);
  EXPECT_EQ(unit->Name, "Line Brigade");
  EXPECT_EQ(unit->GetSubUnit(0)->Name, "Line infantry");
  EXPECT_EQ(other->Count(), 0);
  EXPECT_EQ(TForceIndex::FindUnit(unit->UID), unit);
  EXPECT_FALSE(keeper->BorrowUnit(unit, false, false));  // already held
}

// A merge of two faction stacks against the same units moved one by one, each move refreshing both stacks, as
// the units of the stack taken were always moved.
class StackMergeRefreshTest : public ForceTablesTest {
 protected:
  static constexpr int32_t Colonel = 5, ColonelDef = 4;  // a leader of a lower rank than the general
  static constexpr int32_t Admiral = 6, AdmiralDef = 5;  // a senior leader of fleets only, carried on land
  static constexpr int32_t FleetChief = 7, FleetChiefDef = 6;  // a leader of fleets whose rank sorts him first
  static constexpr int32_t HighAdmiral = 8, HighAdmiralDef = 7;  // a leader of fleets sorted ahead of any commander
  // The fleet chief and a colonel in one unit, keyed by the fleet chief: ahead of a colonel's unit who commands.
  static constexpr int32_t MixedDef = 8;
  static constexpr int32_t Foreign = 9, ForeignDef = 9;  // infantry of another nation
  static constexpr int32_t ForeignBrigadeDef = 10;           // a brigade of that nation, stronger than the line brigade
  StackMergeRefreshTest() {
    ResetGameFactions();
    faction_ = AddGameFaction(40);
    AddModel(Colonel, "Colonel Arn", FamilyLeader, 1, 60, 1, LandKind);
    AddDef(ColonelDef, "Colonel Arn", {{Colonel, 1}});
    TModel* admiral = AddModel(Admiral, "Admiral Voss", FamilyLeader, 1, 60, 3, LandKind);
    admiral->LandLeader = false;
    admiral->NavalLeader = true;
    AddDef(AdmiralDef, "Admiral Voss", {{Admiral, 1}});
    TModel* chief = AddModel(FleetChief, "Admiral Kell", FamilyLeader, 1, 60, 9, LandKind);
    chief->LandLeader = false;
    chief->NavalLeader = true;
    AddDef(FleetChiefDef, "Admiral Kell", {{FleetChief, 1}});
    TModel* high = AddModel(HighAdmiral, "Admiral Thorn", FamilyLeader, 1, 60, 11, LandKind);
    high->LandLeader = false;
    high->NavalLeader = true;
    AddDef(HighAdmiralDef, "Admiral Thorn", {{HighAdmiral, 1}});
    AddDef(MixedDef, "Kell and Arn", {{FleetChief, 1}, {Colonel, 1}});
    AddModel(Foreign, "Foreign infantry", 21, 10, 50, 0, LandKind)->NationTag = "FOR";
    AddDef(ForeignDef, "Foreign Detachment", {{Foreign, 1}});
    AddDef(ForeignBrigadeDef, "Foreign Brigade", {{Foreign, 4}, {Guns, 2}});
  }
  ~StackMergeRefreshTest() override { ResetGameFactions(); }

  struct Pair {
    TGroup* keeper;
    TGroup* other;
  };
  struct Shape {
    std::vector<std::pair<int32_t, const char*>> kept, taken;  // unit definition and name
    int32_t capacity;
    // Units created in the keeper after its last full refresh, which refreshes it only partly: not sorted.
    std::vector<std::pair<int32_t, const char*>> keptUnsorted = {};
  };

  TGroup* FactionStack(const std::string& name, TFaction* owner = nullptr) {
    TFaction& faction = owner ? *owner : *faction_;
    auto stack = MakeStack(faction.UID, LandRegion, name);
    TGroup* raw = stack.get();
    faction.AddGroup(std::move(stack));
    faction.Regions->Fetch(LandRegion, true)->AttachGroup(raw, true);
    return raw;
  }
  // The brigades lose hits by name, so that their powers differ from a whole one's. Every leader holds his seniority,
  // as the game's leaders do (one whose model gives none takes it when first asked).
  static void Fill(TGroup& stack, const std::vector<std::pair<int32_t, const char*>>& units, bool refresh = true) {
    for (const auto& [def, name] : units) {
      TUnit* unit = AddUnitOf(stack, def, name);
      if (std::string(name).find("worn") != std::string::npos) unit->GetSubUnit(0)->SetHits(3);
      for (int32_t k = 0; k < unit->Count(); ++k)
        if (unit->GetSubUnit(k)->IsLeader()) unit->GetSubUnit(k)->GetSeniority();
    }
    if (refresh) stack.Update(4);
  }
  // A keeper stack holding `kept`, then a stack for each list of `taken`: the stacks of a run of merges.
  std::vector<TGroup*> KeeperAndOthers(const std::vector<std::pair<int32_t, const char*>>& kept,
                                       const std::vector<std::vector<std::pair<int32_t, const char*>>>& taken,
                                       TFaction* owner = nullptr) {
    std::vector<TGroup*> stacks{FactionStack("Keeper", owner)};
    Fill(*stacks.back(), kept);
    for (const auto& units : taken) {
      stacks.push_back(FactionStack("Other", owner));
      Fill(*stacks.back(), units);
    }
    return stacks;
  }
  Pair Build(const Shape& shape) {
    Pair pair{FactionStack("Keeper"), FactionStack("Other")};
    Fill(*pair.keeper, shape.kept);
    Fill(*pair.other, shape.taken);
    Fill(*pair.keeper, shape.keptUnsorted, false);
    pair.keeper->Capacity = shape.capacity;
    return pair;
  }

  // What a refresh works out, and the units' order.
  struct Derived {
    std::vector<std::string> units;
    int32_t power, rankWeight, points, need, mainDef, abilityTotal, maxRange, kind, strength, cohesion, supply,
        penalty, roe;
    std::vector<int32_t> terrainNeeds, path;
    int32_t end;
    std::string commander, name;
    bool operator==(const Derived&) const = default;
  };
  static Derived Read(const TGroup& stack) {
    Derived d{};
    for (int32_t i = 0; i < stack.Count(); ++i) d.units.push_back(stack.GetUnit(i)->Name);
    d.power = stack.PowerCache;
    d.rankWeight = stack.LeaderRankWeight;
    d.points = stack.CommandPoints;
    d.need = stack.CommandNeed;
    d.mainDef = stack.MainUnitDefLand;
    d.abilityTotal = stack.AbilityTotalCache;
    d.maxRange = stack.MaxRangeCache;
    d.kind = stack.KindCache;
    d.strength = stack.AvgStrengthPctCache;
    d.cohesion = stack.AvgCohesionPctCache;
    d.supply = stack.SupplyPercentCache;
    d.penalty = stack.CmdPenaltyCache;
    d.roe = stack.ROE;
    d.terrainNeeds = stack.TerrainCache;
    for (int32_t i = 0; i < stack.Path.Count(); ++i) d.path.push_back(stack.Path.Get(i));
    d.end = stack.EndSubSpace;
    d.commander = stack.LeaderCache ? stack.LeaderCache->GetUnit()->Name : "none";
    d.name = stack.GetName();
    return d;
  }

  TFaction* faction_ = nullptr;
  // Merges the other stacks into the keeper one after another, in a run (run) and each apart (separate), calling
  // check(i) after merge i and then asking that both keepers bear one name and the run's refresh waits; the run's
  // keeper is refreshed once, at the run's end, into the state the merges apart give.
  template <typename Check>
  void MergeInARunAndApart(const std::vector<TGroup*>& run, const std::vector<TGroup*>& separate, Check check) {
    const uint32_t start = run[0]->RefreshCount;
    {
      TGroup::TMergeRun merges;
      for (size_t i = 1; i < run.size(); ++i) {
        SCOPED_TRACE(i);
        TGroup* runOther = run[i];
        TGroup* separateOther = separate[i];
        EXPECT_TRUE(run[0]->AddGroup(runOther, true, false, &merges));
        EXPECT_TRUE(separate[0]->AddGroup(separateOther, true, false));
        check(i);
        EXPECT_EQ(run[0]->GetName(), separate[0]->GetName());
        EXPECT_EQ(merges.Waiting(), run[0]);
      }
    }
    EXPECT_EQ(run[0]->RefreshCount - start, 1u);
    EXPECT_TRUE(Read(*run[0]) == Read(*separate[0]));
  }
};

TEST_F(StackMergeRefreshTest, AMergeEndsAsTheUnitsMovedOneByOneWithTheirRefreshes) {
  struct Case {
    const char* what;
    Shape shape;
    int32_t moved;
    uint32_t refreshes;  // of the stack taking the units
    int32_t keeperROE = -1;  // the rules of engagement of the keeper turned offensive as the merge starts (-1: none)
    const char* activated = nullptr;  // a unit activated in both pairs
    uint32_t leftRefreshes = 2;  // of the stack left, when it keeps units
    bool marching = false;       // the stack taken marches on a route of its own
  } cases[] = {
      {"plain units, equal ones among them",
       {{{BrigadeDef, "K brigade"}, {SmallDef, "K small"}},
        {{SmallDef, "O small 1"}, {BrigadeDef, "O brigade worn"}, {SmallDef, "O small 2"}},
        -1},
       3,
       1},
      {"a full stack takes two of three",
       {{{BrigadeDef, "K brigade"}, {SmallDef, "K small"}},
        {{SmallDef, "O small 1"}, {BrigadeDef, "O brigade worn"}, {SmallDef, "O small 2"}},
        4},
       2,
       1},
      // The leader, commanding the stack he leaves, is sorted first there and so comes last.
      {"a leader comes along",
       {{{BrigadeDef, "K brigade"}}, {{SmallDef, "O small"}, {LeaderDef, "O leader"}, {BrigadeDef, "O brigade worn"}}, -1},
       3,
       1},
      {"the keeper's general outranks the colonel who comes along",
       {{{BrigadeDef, "K brigade"}, {LeaderDef, "K general"}},
        {{SmallDef, "O small"}, {ColonelDef, "O colonel"}, {BrigadeDef, "O brigade worn"}},
        -1},
       3,
       1},
      // The keeper's general, first of the two, keeps command: the one who comes is sorted behind him.
      {"a general as senior as the keeper's comes along",
       {{{BrigadeDef, "K brigade"}, {LeaderDef, "K general"}},
        {{SmallDef, "O small"}, {LeaderDef, "O general"}, {BrigadeDef, "O brigade worn"}},
        -1},
       3,
       1},
      {"the keeper holds two generals of equal seniority",
       {{{LeaderDef, "K general 1"}, {BrigadeDef, "K brigade"}, {LeaderDef, "K general 2"}},
        {{SmallDef, "O small 1"}, {BrigadeDef, "O brigade worn"}, {SmallDef, "O small 2"}},
        -1},
       3,
       1},
      // The colonel who comes with the fleet chief is as senior as the keeper's, and his unit, keyed by the fleet
      // chief, is sorted ahead of the commander's: from then on he is met first and commands. The units before him
      // are refreshed first, and so is he. The keeper's colonel, no longer commanding, is sorted behind the admiral.
      {"a colonel as senior as the keeper's comes in a unit sorted ahead",
       {{{BrigadeDef, "K brigade"}, {ColonelDef, "K colonel"}, {AdmiralDef, "K admiral"}},
        {{HighAdmiralDef, "O admiral"}, {MixedDef, "O chief and colonel"}, {SmallDef, "O small"}},
        -1},
       3,
       3},
      // The keeper's colonel commands as the merge begins, but the colonel created since, as senior, comes with the
      // fleet chief and will be sorted ahead of him: the first unit is refreshed, then the colonel commands.
      {"a colonel as senior as the commander joined the keeper since its last sort",
       {{{BrigadeDef, "K brigade"}, {ColonelDef, "K colonel"}, {AdmiralDef, "K admiral"}},
        {{SmallDef, "O small 1"}, {SmallDef, "O small 2"}},
        -1,
        {{MixedDef, "K chief and colonel"}}},
       2,
       2},
      {"the keeper's colonels, one sorted ahead of the other",
       {{{ColonelDef, "K colonel"}, {MixedDef, "K chief and colonel"}, {BrigadeDef, "K brigade"}},
        {{SmallDef, "O small 1"}, {ColonelDef, "O colonel"}, {SmallDef, "O small 2"}},
        -1},
       3,
       1},
      // The full keeper leaves the admiral behind: the general who commanded the stack left goes, and it is refreshed
      // as he goes.
      {"the stack left loses its commander to a full keeper",
       {{{BrigadeDef, "K brigade"}},
        {{HighAdmiralDef, "O admiral"}, {LeaderDef, "O general"}, {SmallDef, "O small"}},
        3},
       2,
       1,
       -1,
       nullptr,
       2},
      {"the colonel of the keeper meets a general",
       {{{BrigadeDef, "K brigade"}, {ColonelDef, "K colonel"}}, {{SmallDef, "O small"}, {LeaderDef, "O general"}}, -1},
       2,
       1},
      // The colonel takes command of a stack without a leader, then the general from him.
      {"a colonel then a general come to a stack without a leader",
       {{{BrigadeDef, "K brigade"}}, {{SmallDef, "O small"}, {ColonelDef, "O colonel"}, {LeaderDef, "O general"}}, -1},
       3,
       2},
      // The admiral's rank sorts him ahead of the colonel commanding: the colonel's unit does not lead the list.
      {"the keeper's colonel, sorted after an admiral, meets a general",
       {{{BrigadeDef, "K brigade"}, {ColonelDef, "K colonel"}, {FleetChiefDef, "K admiral"}},
        {{SmallDef, "O small"}, {LeaderDef, "O general"}},
        -1},
       2,
       2},
      // The colonel, not activated, allows no first rules of engagement on the offensive; a refresh under him would
      // change them before the activated general comes, who allows them.
      {"the rules of engagement the colonel forbids",
       {{{BrigadeDef, "K brigade"}, {ColonelDef, "K colonel"}}, {{SmallDef, "O small"}, {LeaderDef, "O general"}}, -1},
       2,
       2,
       1,
       "O general"},
      {"a single unit", {{{BrigadeDef, "K brigade"}}, {{SmallDef, "O small"}}, -1}, 1, 1},
      // The stack left keeps one unit, its general's: its refresh waits as the other unit goes and comes at the end.
      {"a full stack takes one of two, leaving the general",
       {{{BrigadeDef, "K brigade"}}, {{LeaderDef, "O general"}, {SmallDef, "O small"}}, 2},
       1,
       1,
       -1,
       nullptr,
       1},
      {"a full stack takes one of two, leaving a unit without a leader",
       {{{BrigadeDef, "K brigade"}}, {{SmallDef, "O small"}, {BrigadeDef, "O brigade worn"}}, 2},
       1,
       1,
       -1,
       nullptr,
       1},
      // The stack taken marches: its route is no longer checked once it is freed, and is checked when it keeps a
      // unit.
      {"a marching stack gives both its units",
       {{{BrigadeDef, "K brigade"}}, {{LeaderDef, "O general"}, {SmallDef, "O small"}}, -1},
       2,
       1,
       -1,
       nullptr,
       2,
       true},
      {"a full stack takes one of a marching stack's two units",
       {{{BrigadeDef, "K brigade"}}, {{LeaderDef, "O general"}, {SmallDef, "O small"}}, 2},
       1,
       1,
       -1,
       nullptr,
       1,
       true},
      // The admiral's rank sorts him first: the general's unit goes, with the commander of the stack left, who is
      // chosen anew as it goes.
      {"a full stack takes the general's unit of two",
       {{{BrigadeDef, "K brigade"}}, {{HighAdmiralDef, "O admiral"}, {LeaderDef, "O general"}}, 2},
       1,
       1,
       -1,
       nullptr,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Pair merged = Build(c.shape);
    const Pair stepped = Build(c.shape);
    for (const Pair& pair : {merged, stepped}) {
      if (c.keeperROE != -1) {
        pair.keeper->Posture = psOffensive;
        pair.keeper->ROE = c.keeperROE;
      }
      for (TGroup* stack : {pair.keeper, pair.other})
        for (int32_t i = 0; i < stack->Count(); ++i)
          if (c.activated && stack->GetUnit(i)->Name == c.activated) stack->GetUnit(i)->Activated = 1;
      if (c.marching) {
        pair.other->PositionEditable = 1;
        pair.other->SetEndSubSpace(6);
        pair.other->PositionEditable = 0;
        pair.other->Path.Add(LandRegion);
        pair.other->Path.Add(6);
      }
    }
    const int32_t mergedUID = merged.other->UID, steppedUID = stepped.other->UID;

    const uint32_t refreshes = merged.keeper->RefreshCount, leftRefreshes = merged.other->RefreshCount;
    TGroup* taken = merged.other;
    const bool emptied = merged.keeper->AddGroup(taken, true, false);

    int32_t moved = 0;
    while (stepped.other->Count() > 0 && stepped.keeper->AddUnit(stepped.other->GetUnit(stepped.other->Count() - 1), 3))
      ++moved;
    const bool steppedEmptied = stepped.other->Count() == 0;
    if (steppedEmptied) {
      EXPECT_TRUE(FactionKillGroup(*faction_, *stepped.other));
    }
    stepped.keeper->UpdateName();

    EXPECT_EQ(moved, c.moved);
    EXPECT_EQ(emptied, steppedEmptied);
    EXPECT_EQ(merged.keeper->RefreshCount - refreshes, c.refreshes);
    const Derived got = Read(*merged.keeper), want = Read(*stepped.keeper);
    EXPECT_EQ(got.units, want.units);
    EXPECT_TRUE(got == want);
    EXPECT_NE(got.power, -1);
    // The stack emptied is freed by its faction and its pointer cleared; one left with units stays as it was.
    EXPECT_EQ(taken == nullptr, emptied);
    EXPECT_EQ(faction_->GetGroupByUID(mergedUID, true) == nullptr, emptied);
    EXPECT_EQ(faction_->GetGroupByUID(steppedUID, true) == nullptr, steppedEmptied);
    if (taken) {
      EXPECT_EQ(Read(*taken), Read(*stepped.other));
      // Refreshed as the first unit went and then as its commander went, or at the end.
      EXPECT_EQ(taken->RefreshCount - leftRefreshes, c.leftRefreshes);
    }
  }
}

// A stack ordered to assault takes a merge's units with its refresh waiting until the last has come, and ends as
// when they came one by one with a refresh each: the order dropped outside the offensive posture, when its commander
// is not activated or when a locked unit has joined, and kept otherwise.
TEST_F(StackMergeRefreshTest, AnAssaultOrderLetsTheRefreshWaitAndIsDroppedAsAfterEachUnitsRefresh) {
  struct Case {
    const char* what;
    int32_t posture;
    bool activated;      // the keeper's general, its only leader
    const char* locked;  // a unit of the stack taken, locked (nullptr: none)
    bool kept;           // the assault order at the end
  } cases[] = {
      {"on the defensive", psDefensive, true, nullptr, false},
      {"on the offensive, a locked unit joins", psOffensive, true, "O small 2", false},
      {"on the offensive under a general not activated", psOffensive, false, nullptr, false},
      {"on the offensive, nothing to stop it", psOffensive, true, nullptr, true},
  };
  const Shape shape{{{BrigadeDef, "K brigade"}, {LeaderDef, "K general"}},
                    {{SmallDef, "O small 1"}, {SmallDef, "O small 2"}, {BrigadeDef, "O brigade worn"}},
                    -1};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Pair merged = Build(shape);
    const Pair stepped = Build(shape);
    for (const Pair& pair : {merged, stepped}) {
      for (TGroup* stack : {pair.keeper, pair.other})
        for (int32_t i = 0; i < stack->Count(); ++i) {
          TUnit* unit = stack->GetUnit(i);
          if (unit->GetLeader()) unit->Activated = c.activated ? 1 : 0;  // the general, named after his model
          if (c.locked && unit->Name == c.locked) unit->LockTurns = 2;
        }
      pair.keeper->Posture = c.posture;
      pair.keeper->SetOrder(soAssault, true, false);
      pair.keeper->SpecOrderDays = 3;
    }
    const uint32_t refreshes = merged.keeper->RefreshCount;
    TGroup* taken = merged.other;
    EXPECT_TRUE(merged.keeper->AddGroup(taken, true, false));
    EXPECT_EQ(merged.keeper->RefreshCount - refreshes, 1u);
    while (stepped.other->Count() > 0)
      ASSERT_TRUE(stepped.keeper->AddUnit(stepped.other->GetUnit(stepped.other->Count() - 1), 3));
    EXPECT_TRUE(FactionKillGroup(*faction_, *stepped.other));
    stepped.keeper->UpdateName();

    EXPECT_EQ(merged.keeper->HasOrder(soAssault), c.kept);
    EXPECT_EQ(stepped.keeper->HasOrder(soAssault), c.kept);
    std::vector<int32_t> got, want;
    for (int32_t i = 0; i < merged.keeper->Orders.Count(); ++i) got.push_back(merged.keeper->Orders.Get(i));
    for (int32_t i = 0; i < stepped.keeper->Orders.Count(); ++i) want.push_back(stepped.keeper->Orders.Get(i));
    EXPECT_EQ(got, want);
    EXPECT_EQ(merged.keeper->SpecOrderDays, stepped.keeper->SpecOrderDays);
    EXPECT_EQ(merged.keeper->Posture, stepped.keeper->Posture);
    const Derived read = Read(*merged.keeper), expected = Read(*stepped.keeper);
    EXPECT_EQ(read.units, expected.units);
    EXPECT_TRUE(read == expected);
  }
}

// A run of merges leaves the refresh of the stack taking the units waiting from one merge to the next while its
// commander keeps command: each stack ends as after the same merges made one by one, each with its own refreshes,
// and the name it is given after each merge is the same. Where the refresh must not wait (no commander, a unit that
// is not a plain land unit, a unit that takes command, another stack taking units), it comes as before.
TEST_F(StackMergeRefreshTest, ARunOfMergesEndsAsTheMergesMadeOneByOne) {
  using Units = std::vector<std::pair<int32_t, const char*>>;
  struct Case {
    const char* what;
    Units kept;
    std::vector<Units> taken;  // the stacks merged in turn into the keeper
    uint32_t refreshes;        // of the keeper within the run, the run's end included
    uint32_t separateRefreshes;  // of the keeper when each merge is made on its own
    bool waitsAtEnd;             // whether the keeper's refresh still waits after the last merge
    int32_t secondKeeperAfter = -1;  // from this merge on the stacks go to a second keeper (-1: none)
    const char* native = "";         // the nations native to the faction
  } cases[] = {
      {"plain units, single ones among them",
       {{BrigadeDef, "K brigade"}, {LeaderDef, "K general"}},
       {{{SmallDef, "A small"}, {BrigadeDef, "A brigade worn"}}, {{SmallDef, "B small"}},
        {{BrigadeDef, "C brigade"}, {SmallDef, "C small"}}},
       1,
       3,
       true},
      {"a colonel comes along and the general keeps command",
       {{BrigadeDef, "K brigade"}, {LeaderDef, "K general"}},
       {{{SmallDef, "A small"}}, {{ColonelDef, "B colonel"}, {SmallDef, "B small"}}, {{BrigadeDef, "C brigade"}}},
       1,
       3,
       true},
      // The general takes command from the colonel: the refresh comes before his unit joins or as it joins.
      {"a general comes to a stack led by a colonel",
       {{BrigadeDef, "K brigade"}, {ColonelDef, "K colonel"}},
       {{{SmallDef, "A small"}}, {{SmallDef, "B small"}, {LeaderDef, "B general"}}, {{BrigadeDef, "C brigade"}}},
       2,
       3,
       true},
      // Led by no one, the stack is named by the command its units need and the nation of its first unit.
      {"no commander, units of one nation",
       {{BrigadeDef, "K brigade"}, {SmallDef, "K small"}},
       {{{SmallDef, "A small"}}, {{BrigadeDef, "B brigade worn"}, {SmallDef, "B small"}}, {{BrigadeDef, "C brigade"}}},
       1,
       3,
       true},
      // A stack whose first unit is of a native nation is numbered: which unit the sort puts first could change the
      // name, so the units are sorted after each merge as its refresh would sort them, and the refresh waits.
      {"no commander, units of a native nation and of another",
       {{BrigadeDef, "K brigade"}, {SmallDef, "K small"}},
       {{{ForeignDef, "A foreign"}}, {{BrigadeDef, "B brigade worn"}, {SmallDef, "B small"}}, {{BrigadeDef, "C brigade"}}},
       1,
       3,
       true,
       -1,
       "FOR"},
      // Numbered or not alike, whichever comes first.
      {"no commander, units of two nations, neither native",
       {{BrigadeDef, "K brigade"}, {SmallDef, "K small"}},
       {{{ForeignDef, "A foreign"}}, {{BrigadeDef, "B brigade worn"}, {SmallDef, "B small"}}, {{BrigadeDef, "C brigade"}}},
       1,
       3,
       true,
       -1,
       "ARD"},
      // A ship is no plain land unit: the refresh waiting comes before its merge, which refreshes after each unit.
      {"a ship comes along",
       {{BrigadeDef, "K brigade"}, {LeaderDef, "K general"}},
       {{{SmallDef, "A small"}}, {{SquadronDef, "B ship"}, {SmallDef, "B small"}}},
       3,
       3,
       false},
      // The run turns to a second keeper: the first one's refresh comes then.
      {"two keepers in turn",
       {{BrigadeDef, "K brigade"}, {LeaderDef, "K general"}},
       {{{SmallDef, "A small"}}, {{SmallDef, "B small"}}, {{SmallDef, "C small"}}, {{BrigadeDef, "D brigade"}}},
       1,
       2,
       true,
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FactionDefs = std::make_unique<TFactionDefs>();
    TFactionDefStruc def;
    def.UID = 0;
    def.FactionTag = "ARD";
    def.NativeTag = c.native;
    FactionDefs->Add(std::make_unique<TFactionDef>(def));
    faction_->DefUID = 0;
    struct World {
      TGroup* keeper;
      TGroup* second;
      std::vector<TGroup*> taken;
    };
    const auto build = [&] {
      World world{FactionStack("Keeper"), FactionStack("Second"), {}};
      Fill(*world.keeper, c.kept);
      Fill(*world.second, c.kept);
      for (const Units& units : c.taken) {
        world.taken.push_back(FactionStack("Other"));
        Fill(*world.taken.back(), units);
      }
      return world;
    };
    World run = build(), separate = build();
    const uint32_t runStart = run.keeper->RefreshCount, separateStart = separate.keeper->RefreshCount;
    {
      TGroup::TMergeRun merges;
      for (size_t i = 0; i < c.taken.size(); ++i) {
        SCOPED_TRACE(i);
        const bool second = c.secondKeeperAfter >= 0 && static_cast<int32_t>(i) >= c.secondKeeperAfter;
        TGroup* runOther = run.taken[i];
        TGroup* separateOther = separate.taken[i];
        EXPECT_TRUE((second ? run.second : run.keeper)->AddGroup(runOther, true, false, &merges));
        EXPECT_TRUE((second ? separate.second : separate.keeper)->AddGroup(separateOther, true, false));
        EXPECT_EQ(runOther, nullptr);
        EXPECT_EQ(run.keeper->GetName(), separate.keeper->GetName());
        EXPECT_EQ(run.keeper->GetLeader() == nullptr, separate.keeper->GetLeader() == nullptr);
        if (second) {
          EXPECT_EQ(run.keeper->RefreshCount - runStart, c.refreshes);
        }
      }
      EXPECT_EQ(merges.Waiting() != nullptr, c.waitsAtEnd);
      merges.Finish();
      EXPECT_EQ(merges.Waiting(), nullptr);
    }
    EXPECT_EQ(run.keeper->RefreshCount - runStart, c.refreshes);
    EXPECT_EQ(separate.keeper->RefreshCount - separateStart, c.separateRefreshes);
    for (const auto& [got, want] : {std::pair{run.keeper, separate.keeper}, std::pair{run.second, separate.second}}) {
      const Derived read = Read(*got), expected = Read(*want);
      EXPECT_EQ(read.units, expected.units);
      EXPECT_EQ(read.commander, expected.commander);
      EXPECT_TRUE(read == expected);
      EXPECT_NE(read.power, -1);
    }
    faction_->DefUID = -1;
    ResetFactionDefs();
  }
}

// Within a run, the merge into the stack whose refresh waits asks again only the units that join whether they are
// plain land units: its own were found so by the merges before. One whose definition is missing writes a line each
// time its definition is asked: the keeper holding it is asked in full at every merge, writing the line again, and
// ends as after the merges made one by one. So does a keeper that took a unit of no plain kind at the merge before
// (a ship in the last stack), whose refresh then comes at once.
TEST_F(StackMergeRefreshTest, AMergeInARunAsksAgainTheUnitsOfAKeeperWhoseAskingWroteALine) {
  using Units = std::vector<std::pair<int32_t, const char*>>;
  constexpr int32_t MissingType = 60;  // beyond the definition table
  struct Case {
    const char* what;
    bool missingDefinition;  // the keeper holds a unit of a type the table lacks
    std::vector<Units> taken;
    int linesEachMerge;  // the "out of range" lines each merge of the run writes
    bool waitsAtEnd;
  } cases[] = {
      {"plain units, no line", false, {{{SmallDef, "A small"}}, {{SmallDef, "B small"}}, {{SmallDef, "C small"}}}, 0,
       true},
      {"a unit of a missing definition", true,
       {{{SmallDef, "A small"}}, {{SmallDef, "B small"}}, {{SmallDef, "C small"}}}, 1, true},
      {"a ship comes last", false, {{{SmallDef, "A small"}}, {{SmallDef, "B small"}}, {{SquadronDef, "C ship"}}}, 0,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Units kept = {{BrigadeDef, "K brigade"}, {LeaderDef, "K general"}, {SmallDef, "K odd"}};
    const std::vector<TGroup*> run = KeeperAndOthers(kept, c.taken), separate = KeeperAndOthers(kept, c.taken);
    if (c.missingDefinition)
      for (TGroup* keeper : {run[0], separate[0]}) keeper->GetUnit(keeper->Count() - 1)->UnitType = MissingType;
    {
      TGroup::TMergeRun merges;
      for (size_t i = 1; i < run.size(); ++i) {
        SCOPED_TRACE(i);
        TGroup* runOther = run[i];
        TGroup* separateOther = separate[i];
        const int before = CountLogLines("ListUnitDefs Index out of range");
        EXPECT_TRUE(run[0]->AddGroup(runOther, true, false, &merges));
        EXPECT_EQ(CountLogLines("ListUnitDefs Index out of range") - before, c.linesEachMerge);
        EXPECT_TRUE(separate[0]->AddGroup(separateOther, true, false));
        EXPECT_EQ(run[0]->GetName(), separate[0]->GetName());
      }
      EXPECT_EQ(merges.Waiting() == run[0], c.waitsAtEnd);
    }
    EXPECT_TRUE(Read(*run[0]) == Read(*separate[0]));
    for (TGroup* keeper : {run[0], separate[0]}) {
      TGroup* stack = keeper;
      ASSERT_TRUE(faction_->KillGroup(stack, false));
    }
  }
}

// A stack led by no one is labelled by the command its units need: while its refresh waits in a run, the label it is
// given after each merge counts the units that joined, as after the merge's own refresh.
TEST_F(StackMergeRefreshTest, ALeaderlessStackWaitingInARunIsLabelledByTheCommandItsUnitsNeed) {
  TFileParser::AddAlias("$MergeForce", "Force");
  TFileParser::AddAlias("$MergeDetach", "Column");
  faction_->TextSlots[73] = "Headquarters|MergeForce|MergeDetach";
  const int32_t savedLimit = ldrCommandMaximaRank2;
  ldrCommandMaximaRank2 = 5;
  UnitDefs->Get(BrigadeDef)->CmdCost = 2;
  UnitDefs->Get(SmallDef)->CmdCost = 1;
  const std::vector<std::pair<int32_t, const char*>> kept = {{BrigadeDef, "K brigade"}, {SmallDef, "K small"}};
  const std::vector<std::vector<std::pair<int32_t, const char*>>> taken = {
      {{SmallDef, "A small"}}, {{BrigadeDef, "B brigade"}, {SmallDef, "B small"}}, {{BrigadeDef, "C brigade"}}};
  const std::vector<TGroup*> run = KeeperAndOthers(kept, taken), separate = KeeperAndOthers(kept, taken);
  const char* const labels[] = {"Column", "Force", "Force"};  // the command needed: 4, then 7, then 9
  MergeInARunAndApart(run, separate, [&](size_t i) { EXPECT_EQ(separate[0]->GetName(), labels[i - 1]); });
  ldrCommandMaximaRank2 = savedLimit;
  TFileParser::ClearAliases();
}

// A stack led by no one whose units are of a nation native to the faction and of another is numbered when the sort
// puts a native unit first. While its refresh waits in a run, the native brigade that joins behind the keeper's units
// is sorted ahead of them as the merge's own refresh would sort it, and the stack is numbered after that merge as
// after the refresh. The merges made one by one are made by a second faction of the same definition, so that the
// numbers of one faction's stacks leave the other's alone.
TEST_F(StackMergeRefreshTest, ALeaderlessStackWaitingInARunIsNamedByTheUnitItsSortPutsFirst) {
  FactionDefs = std::make_unique<TFactionDefs>();
  TFactionDefStruc def;
  def.UID = 0;
  def.FactionTag = "ARD";
  def.NativeTag = "FOR";
  FactionDefs->Add(std::make_unique<TFactionDef>(def));
  TFaction* apart = AddGameFaction(41);
  faction_->DefUID = 0;
  apart->DefUID = 0;
  const std::vector<std::pair<int32_t, const char*>> kept = {{BrigadeDef, "K brigade"}, {SmallDef, "K small"}};
  const std::vector<std::vector<std::pair<int32_t, const char*>>> taken = {
      {{ForeignBrigadeDef, "A foreign brigade"}}, {{SmallDef, "B small"}}, {{BrigadeDef, "C brigade"}}};
  const std::vector<TGroup*> run = KeeperAndOthers(kept, taken, faction_),
                             separate = KeeperAndOthers(kept, taken, apart);
  ASSERT_EQ(run[0]->GetUnit(0)->Name, "K brigade");
  MergeInARunAndApart(run, separate, [&](size_t) {
    EXPECT_EQ(separate[0]->GetUnit(0)->Name, "A foreign brigade");
    EXPECT_EQ(separate[0]->GetName().rfind("I. ", 0), 0u);
  });
  faction_->DefUID = -1;
  ResetFactionDefs();
}

// The stack a unit leaves is refreshed once, fully, after the move: it ends as when the partial refresh of taking
// the unit out came first. The ship leaving makes the stack land again, which decides who commands it as the units
// are sorted: the general, or the admiral of higher rank while the stack still counts as a fleet.
TEST_F(StackMergeRefreshTest, TheStackLeftEndsAsAfterThePartialRefreshAndTheFullOne) {
  for (const bool borrow : {false, true}) {
    SCOPED_TRACE(borrow ? "borrowed" : "added");
    const Shape shape{{{BrigadeDef, "K brigade"}},
                      {{LeaderDef, "O general"},
                       {AdmiralDef, "O admiral"},
                       {BrigadeDef, "O brigade worn"},
                       {SquadronDef, "O ship"}},
                      -1};
    const Pair moved = Build(shape);
    const Pair stepped = Build(shape);
    ASSERT_EQ(moved.other->GetKind(), NavalKind);
    TUnit* ship = nullptr;
    for (int32_t i = 0; i < moved.other->Count(); ++i)
      if (moved.other->GetUnit(i)->Name == "O ship") ship = moved.other->GetUnit(i);
    ASSERT_NE(ship, nullptr);
    const uint32_t refreshes = moved.other->RefreshCount;
    EXPECT_TRUE(borrow ? moved.keeper->BorrowUnit(ship, false, false) : moved.keeper->AddUnit(ship, 4));

    // As a unit always left: the partial refresh as it is taken out, then the full one.
    TUnit* steppedShip = nullptr;
    for (int32_t i = 0; i < stepped.other->Count(); ++i)
      if (stepped.other->GetUnit(i)->Name == "O ship") steppedShip = stepped.other->GetUnit(i);
    ASSERT_NE(steppedShip, nullptr);
    std::unique_ptr<TUnit> taken = stepped.other->ExtractUnit(steppedShip);
    ASSERT_TRUE(taken);
    EXPECT_TRUE(stepped.keeper->AddUnit(taken.release(), 4));
    stepped.other->Update(4);

    EXPECT_EQ(moved.other->RefreshCount - refreshes, 1u);
    const Derived got = Read(*moved.other), want = Read(*stepped.other);
    EXPECT_EQ(got.kind, LandKind);
    EXPECT_EQ(got.commander, want.commander);
    EXPECT_NE(got.commander, "none");
    EXPECT_EQ(got.units, want.units);
    EXPECT_TRUE(got == want);
  }
}

class SubUnitCombatTest : public ForceTablesTest {
 protected:
  // A sub-unit of the infantry model in a stack, at the experience level.
  TSubUnit* Soldier(int32_t level) {
    stack_ = MakeStack(FactionA, LandRegion, "Test");
    TUnit* unit = AddUnitOf(*stack_, SmallDef);
    TSubUnit* subUnit = unit->GetSubUnit(0);
    subUnit->ExpLevel = level;
    return subUnit;
  }
  std::unique_ptr<TGroup> stack_;
};

TEST_F(SubUnitCombatTest, ExperienceTermsOfTheModelValues) {
  TModel* model = Models->Get(Infantry);
  model->OffFire = 4;
  model->DefFire = 5;
  model->Range = 3;
  model->ROF = 2;
  model->Assault = 6;
  model->Initiative = 3;
  model->Protection = 2;
  model->Police = 0;
  expGainPtsOffFire = 50;
  expGainPtsDefFire = 50;
  expGainPtsRange = 10;
  expGainPtsROF = 10;
  expGainPtsAslt = 65;
  expGainPtsInit = 25;
  expGainPtsPolice = 100;
  struct Case {
    int32_t level, offFire, defFire, range, rof, assault, initiative, police;
  } cases[] = {
      // level 1: 0.5 rounds to even 0; level 4: ROF 2 + 0.4; level 5: ROF gains 1 first.
      {0, 4, 5, 3, 2, 6, 3, 0},
      {1, 4, 5, 3, 2, 7, 3, 0},
      {3, 6, 7, 3, 2, 9, 4, 0},
      {5, 6, 7, 3, 3, 11, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    TSubUnit* s = Soldier(c.level);
    for (int32_t band : {LongRangeBand, MediumRangeBand, ShortRangeBand, 0}) {
      EXPECT_EQ(s->OffFire(band), c.offFire);
      EXPECT_EQ(s->DefFire(band), c.defFire);
      EXPECT_EQ(s->Range(band), c.range);
      EXPECT_EQ(s->Initiative(band), c.initiative);
      EXPECT_EQ(s->Penetration(band), 0);
    }
    EXPECT_EQ(s->ROF(0), c.rof);
    // Assault adds half the level to the start before the experience term.
    EXPECT_EQ(s->Assault(true), c.assault);
    EXPECT_EQ(s->Police(), c.police);  // a police value of 0 gains no experience
    EXPECT_EQ(s->Protection(), 2);
  }
}

TEST_F(SubUnitCombatTest, TroopQualityLosesWithLowCohesionAndNeverFallsBelowOneInAStack) {
  TModel* model = Models->Get(Infantry);
  model->TQ = 3;
  model->Cohesion = 100;
  expGainPtsDisc = 0;
  struct Case {
    int32_t cohesion, tq;
  } cases[] = {{100, 3}, {51, 3}, {50, 2}, {26, 2}, {25, 1}, {0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cohesion);
    TSubUnit* s = Soldier(0);
    s->Cohesion = c.cohesion;
    EXPECT_EQ(s->TQ(), c.tq);
  }
  model->TQ = 1;
  TSubUnit* s = Soldier(0);
  s->Cohesion = 0;
  EXPECT_EQ(s->TQ(), 1);  // 1 - 2 is held at 1 inside a stack
}

TEST_F(SubUnitCombatTest, BattleCohesionHitsAndEfficiency) {
  TModel* model = Models->Get(Infantry);
  model->TQ = 5;
  model->Cohesion = 100;
  model->Hits = 100;
  struct Case {
    int32_t hits, cohesion, battleCohesion, side1Efficiency, side0Efficiency, hitsEfficiency;
  } cases[] = {
      {14, 100, 80, 100, 100, 50},  // below 15 % of the hits: -20
      {29, 100, 90, 100, 100, 75},  // below 30 %: -10
      {100, 30, 30, 95, 85, 100},   // 30 % battle cohesion: thresholds 40 and 60
      {100, 0, 0, 0, 0, 100},       // no cohesion at all: no efficiency
      {25, 100, 90, 100, 100, 50},
      {51, 50, 50, 100, 95, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hits * 1000 + c.cohesion);
    TSubUnit* s = Soldier(0);
    s->Hits = c.hits;
    s->Cohesion = c.cohesion;
    const int32_t tqShift = (s->TQ() - 5) * 5;  // the cohesion term of TQ itself
    EXPECT_EQ(s->GetBattleCohesion(0), c.battleCohesion + tqShift);
    EXPECT_EQ(s->GetBattleMaxCohesion(0), 100);
    if (tqShift == 0) {
      EXPECT_EQ(s->GetCohesionEfficiency(1, 0), c.side1Efficiency);
      EXPECT_EQ(s->GetCohesionEfficiency(0, 0), c.side0Efficiency);
    }
    EXPECT_EQ(s->GetHitsEfficiency(), c.hitsEfficiency);
  }
}

TEST_F(SubUnitCombatTest, ReadyCohesionAndEntrenchmentValues) {
  Models->Get(Infantry)->Cohesion = 100;
  Models->Get(Infantry)->TQ = 4;
  Models->Get(Infantry)->Hits = 50;
  Models->Get(Infantry)->IsSupport = false;
  treBaseTrenchCoeff = 100;
  treSupportTrenchCoeff = 25;
  TSubUnit* s = Soldier(0);
  EXPECT_EQ(s->GetReadyCohesion(), 50);
  EXPECT_EQ(s->GetEntrenchValue(), 2);  // 50 x 1 x 4 / 100
  Models->Get(Infantry)->IsSupport = true;
  EXPECT_EQ(s->GetEntrenchValue(), 0);  // a quarter of 2, rounded to even
  Models->Get(Infantry)->Hits = 100;
  s->Hits = 100;
  EXPECT_EQ(s->GetEntrenchValue(), 1);  // a quarter of 4
}

TEST_F(SubUnitCombatTest, StandAndCohesionChecksUseFixedDice) {
  Models->Get(Infantry)->TQ = 3;
  Models->Get(Infantry)->Cohesion = 100;
  Models->Get(Infantry)->Hits = 10;
  TSubUnit* s = Soldier(0);
  EXPECT_TRUE(s->PassesStandCheck());  // full hits always stand
  s->Hits = 5;
  // Draw the dice of the check in advance with the same seed to know the answer.
  for (uint32_t seed : {1u, 7u, 42u, 1234u}) {
    SCOPED_TRACE(seed);
    SetRandSeed(seed);
    const int32_t first = Dice(10);
    const int32_t second = Dice(10);
    SetRandSeed(seed);
    EXPECT_EQ(s->PassesStandCheck(), s->TQ() >= first || 0 >= second);
    s->Cohesion = 40;
    SetRandSeed(seed);
    const int32_t roll = Dice(100);
    SetRandSeed(seed);
    EXPECT_EQ(s->PassesCohesionCheck(0), s->GetBattleCohesionPct(0) >= roll);
    s->Cohesion = 100;
  }
}

}  // namespace
}  // namespace tolk::testing
