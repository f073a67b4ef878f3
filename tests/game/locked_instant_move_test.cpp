// Tests of the end-of-day move of a stack standing where it may no longer stay, on the demo game: moved to a region nearby, held by its locked units, lost, or battered at sea.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/int_lists.h"
#include "core/log.h"
#include "core/random.h"
#include "definitions/abilities.h"
#include "definitions/structures.h"
#include "definitions/terrains.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/forces_constants.h"
#include "forces/day_cost_memo.h"
#include "forces/group.h"
#include "forces/locked_move_scope.h"
#include "forces/models.h"
#include "forces/movement_links.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "hosting/weather.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {
namespace {

using testing::DemoFileLines;

constexpr int32_t LockedInstantMoveMontecalvo = 25;
constexpr int32_t FleetDisplaced = 61, ArmyDisplaced = 62, UnitLost = 63;

class LockedInstantMoveTest : public testing::DemoGameTest {
 protected:
  LockedInstantMoveTest() : game_(CreateGameSim()) {
    game_.DataType = DataTypeScenario;
    game_.GameFile = Mod + "Scens\\Demo.scn";
    loaded_ = game_.UnSerialize(lines_ = DemoFileLines("Scens\\Demo.scn"));
    // The region a stack stands in is closed to its faction, as after a
    // treaty or a change of control.
    links_.FactionMayEnterRegion = [this](int32_t, int32_t region, bool, bool) {
      return region != closed_ && closedAround_.count(region) == 0;
    };
    movement_links::SetMovementLinkOverrides(&links_);
  }
  ~LockedInstantMoveTest() override { movement_links::SetMovementLinkOverrides(nullptr); }

  TGroup* Stack(const char* tag, const std::string& name) {
    TFaction* faction = game_.FindFactionByTag(tag);
    if (!faction) return nullptr;
    for (TGroup* group : faction->Groups())
      if (group->Name == name) return group;
    return nullptr;
  }
  // The messages the faction received from index `from` on.
  static std::vector<const TGameEvent*> MessagesSince(const TFaction& faction, int32_t from) {
    std::vector<const TGameEvent*> out;
    for (int32_t i = from; i < faction.Events->Count(); ++i) out.push_back(faction.Events->GetEvent(i));
    return out;
  }

  // The regions within three steps of the demo's Montecalvo, of which the one at each place p with p % closedEvery
  // == closedEvery - 1 is closed to everyone and the one at each place p with p % shipsEvery == shipsEvery - 1 to
  // ships alone, as the faction's rule answers from then on.
  TIntList CloseRegionsAround(int32_t closedEvery, int32_t shipsEvery) {
    TIntList within;
    RegionDefs->GetRegionsList(LockedInstantMoveMontecalvo, within, 3, true, nullptr);
    for (int32_t i = 0; i < within.Count(); ++i) {
      if (i % closedEvery == closedEvery - 1) closedAround_.insert(within.Get(i));
      if (i % shipsEvery == shipsEvery - 1) closedToShips_.insert(within.Get(i));
    }
    links_.FactionMayEnterRegion = [this](int32_t, int32_t region, bool naval, bool) {
      return closedAround_.count(region) == 0 && !(naval && closedToShips_.count(region) > 0);
    };
    return within;
  }

  // The regions around as CloseRegionsAround(4, 5) closes them, the second and third of them blockaded, one of
  // each state.
  TIntList CloseAndBlockadeRegionsAround() {
    TIntList within = CloseRegionsAround(4, 5);
    if (within.Count() > 2) {
      game_.RegionCmns->Get(within.Get(1))->BlockState = 1;
      game_.RegionCmns->Get(within.Get(2))->BlockState = 2;
    }
    return within;
  }

  // Whether the stack may enter each region of within, and the cause asking leaves on it, asked anew.
  static std::vector<std::pair<bool, int32_t>> AskedAnew(TGroup& stack, const TIntList& within) {
    std::vector<std::pair<bool, int32_t>> expected;
    for (int32_t i = 0; i < within.Count(); ++i) {
      stack.MoveCostCause = mcNone;
      const bool may = stack.CanEnterRegion(within.Get(i), true);
      expected.emplace_back(may, stack.MoveCostCause);
    }
    return expected;
  }

  // body(army, stack, within, river) for MAR's army and fleet among the regions around closed and blockaded, first
  // with the army off a river move and then on one, each stack unlinked for it (the fleet carries the army) and
  // linked again after.
  template <class Body>
  void ForArmyAndFleet(Body body) {
    TGroup* army = Stack("MAR", "MAR Field Army");
    TGroup* fleet = Stack("MAR", "MAR Home Fleet");
    ASSERT_NE(army, nullptr);
    ASSERT_NE(fleet, nullptr);
    const TIntList within = CloseAndBlockadeRegionsAround();
    ASSERT_GT(within.Count(), 8);
    for (const bool river : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "river move " << river);
      if (river) army->Orders.Add(soRiverMove);
      for (TGroup* stack : {army, fleet}) {
        SCOPED_TRACE(stack->Name);
        const int32_t link = stack->LinkGroupUID;
        stack->LinkGroupUID = -1;
        body(*army, *stack, within, river);
        stack->LinkGroupUID = link;
      }
    }
    army->Orders.Delete(army->Orders.IndexOf(soRiverMove));
  }

  TextLines lines_;
  TGameSim& game_;
  bool loaded_ = false;
  int32_t closed_ = -1;
  std::set<int32_t> closedAround_;
  std::set<int32_t> closedToShips_;  // see CloseRegionsAround
  movement_links::TMovementLinkOverrides links_;
};

TEST_F(LockedInstantMoveTest, AnArmyThatMayNotStayMovesNextDoorUnlessItsUnitsAreLocked) {
  ASSERT_TRUE(loaded_);
  TGroup* army = Stack("MAR", "MAR Field Army");
  ASSERT_NE(army, nullptr);
  ASSERT_EQ(army->StartSubSpace, LockedInstantMoveMontecalvo);
  TFaction* marisca = game_.FindFactionByTag("MAR");
  const int32_t before = marisca->Events->Count();
  // Allowed to stay: nothing happens.
  EXPECT_TRUE(army->CheckLockedInstantMove());
  EXPECT_EQ(army->StartSubSpace, LockedInstantMoveMontecalvo);
  closed_ = LockedInstantMoveMontecalvo;
  // A locked unit holds the whole stack where it is.
  army->GetUnit(0)->LockTurns = 1;
  EXPECT_TRUE(army->CheckLockedInstantMove());
  EXPECT_EQ(army->StartSubSpace, LockedInstantMoveMontecalvo);
  EXPECT_EQ(marisca->Events->Count(), before);
  army->GetUnit(0)->LockTurns = 0;
  EXPECT_TRUE(army->CheckLockedInstantMove());
  const int32_t refuge = army->StartSubSpace;
  EXPECT_NE(refuge, LockedInstantMoveMontecalvo);
  EXPECT_EQ(army->EndSubSpace, refuge);
  TIntList near;
  RegionDefs->GetRegionsList(LockedInstantMoveMontecalvo, near, 1, true, nullptr);
  EXPECT_GE(near.IndexOf(refuge), 0) << "moved to region " << refuge;
  const std::vector<const TGameEvent*> messages = MessagesSince(*marisca, before);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0]->EventType, ArmyDisplaced);
  EXPECT_EQ(messages[0]->Name1, army->GetName());
  EXPECT_EQ(messages[0]->RegionUID, LockedInstantMoveMontecalvo);
}

// With every region next door closed as well, the army goes to a region
// exactly two steps away: never back to one nearer, never farther.
TEST_F(LockedInstantMoveTest, AnArmyHemmedInMovesToARegionTwoStepsAway) {
  ASSERT_TRUE(loaded_);
  TGroup* army = Stack("MAR", "MAR Field Army");
  ASSERT_NE(army, nullptr);
  TIntList near, within;
  RegionDefs->GetRegionsList(LockedInstantMoveMontecalvo, near, 1, true, nullptr);
  RegionDefs->GetRegionsList(LockedInstantMoveMontecalvo, within, 2, true, nullptr);
  ASSERT_GT(within.Count(), near.Count());
  closed_ = LockedInstantMoveMontecalvo;
  closedAround_.insert(near.begin(), near.end());
  movArmyInstantRedeployDist = 2;
  EXPECT_TRUE(army->CheckLockedInstantMove());
  const int32_t refuge = army->StartSubSpace;
  EXPECT_GE(within.IndexOf(refuge), 0) << "moved to region " << refuge;
  EXPECT_LT(near.IndexOf(refuge), 0) << "moved to region " << refuge;
}

// With the widest search of three steps, every region nearer than a ring
// closed and one region of the ring left open, the army goes to that region,
// draw after draw, whichever of the three rings it is: the open regions
// farther away are never drawn.
TEST_F(LockedInstantMoveTest, AnArmyMovesToTheOpenRegionOfTheNearestRing) {
  ASSERT_TRUE(loaded_);
  for (int32_t ring = 1; ring <= 3; ++ring) {
    TIntList nearer, within;
    RegionDefs->GetRegionsList(LockedInstantMoveMontecalvo, nearer, ring - 1, true, nullptr);
    RegionDefs->GetRegionsList(LockedInstantMoveMontecalvo, within, ring, true, nullptr);
    ASSERT_GT(within.Count(), nearer.Count() + 1) << "ring " << ring;
    closed_ = LockedInstantMoveMontecalvo;
    closedAround_.clear();
    for (int32_t i = 0; i < within.Count(); ++i)
      if (i != nearer.Count()) closedAround_.insert(within.Get(i));
    const int32_t open = within.Get(nearer.Count());
    for (int32_t draw = 0; draw < 8; ++draw) {
      SCOPED_TRACE(::testing::Message() << "ring " << ring << " draw " << draw);
      ASSERT_TRUE(loaded_ = game_.UnSerialize(lines_ = DemoFileLines("Scens\\Demo.scn")));
      TGroup* army = Stack("MAR", "MAR Field Army");
      ASSERT_NE(army, nullptr);
      ASSERT_EQ(army->StartSubSpace, LockedInstantMoveMontecalvo);
      // Loading starts the generator anew: each draw is made from another seed.
      SetRandSeed(static_cast<uint32_t>(1000 + 7919 * draw));
      movArmyInstantRedeployDist = 3;
      EXPECT_TRUE(army->CheckLockedInstantMove());
      EXPECT_EQ(army->StartSubSpace, open);
    }
  }
}

TEST_F(LockedInstantMoveTest, AnArmyWithNowhereToGoIsLostUnitByUnit) {
  ASSERT_TRUE(loaded_);
  TGroup* army = Stack("MAR", "MAR Field Army");
  ASSERT_NE(army, nullptr);
  TFaction* marisca = game_.FindFactionByTag("MAR");
  const int32_t before = marisca->Events->Count();
  closed_ = LockedInstantMoveMontecalvo;
  movArmyInstantRedeployDist = 0;
  EXPECT_FALSE(army->CheckLockedInstantMove());
  EXPECT_EQ(army->StartSubSpace, LockedInstantMoveMontecalvo);
  const std::vector<const TGameEvent*> messages = MessagesSince(*marisca, before);
  ASSERT_EQ(static_cast<int32_t>(messages.size()), army->Count());
  // From the last unit to the first.
  for (int32_t i = 0; i < army->Count(); ++i) {
    EXPECT_EQ(messages[static_cast<size_t>(i)]->EventType, UnitLost);
    EXPECT_EQ(messages[static_cast<size_t>(i)]->Name1, army->GetUnit(army->Count() - 1 - i)->GetName());
    EXPECT_EQ(messages[static_cast<size_t>(i)]->RegionUID, LockedInstantMoveMontecalvo);
  }
}

TEST_F(LockedInstantMoveTest, AFleetMovesAwayOrTakesAHitPerUnitWhenItCannot) {
  ASSERT_TRUE(loaded_);
  TGroup* fleet = Stack("MAR", "MAR Home Fleet");
  ASSERT_NE(fleet, nullptr);
  TFaction* marisca = game_.FindFactionByTag("MAR");
  const int32_t home = fleet->StartSubSpace;
  closed_ = home;
  // No refuge within reach: one hit for every unit that is not a lone leader.
  movFleetInstantRedeployDist = 0;
  const int32_t expectedHits = fleet->Count() - fleet->CountLeaderOnlyUnits();
  ASSERT_GT(expectedHits, 0);
  int32_t before = marisca->Events->Count();
  EXPECT_TRUE(fleet->CheckLockedInstantMove());
  EXPECT_EQ(fleet->StartSubSpace, home);
  std::vector<const TGameEvent*> messages = MessagesSince(*marisca, before);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0]->Title, "strAtrOnMove");
  EXPECT_EQ(messages[0]->RegionUID, home);
  EXPECT_EQ(messages[0]->Param1, RegionDefs->Get(home)->Name);
  // The hits the ships lost, as the damage rule counts them.
  EXPECT_GT(std::stoi(messages[0]->Param2), 0);
  EXPECT_EQ(messages[0]->Param3, fleet->GetName());
  // Within reach it is moved instead.
  movFleetInstantRedeployDist = 2;
  before = marisca->Events->Count();
  EXPECT_TRUE(fleet->CheckLockedInstantMove());
  EXPECT_NE(fleet->StartSubSpace, home);
  messages = MessagesSince(*marisca, before);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0]->EventType, FleetDisplaced);
  EXPECT_EQ(messages[0]->RegionUID, home);
}


// What a stack finds it cannot cross, from the question about its own region
// on, stands for the whole search and no longer: no memo of it is open once
// the stack is told that it was moved or lost, nor after the check.
TEST_F(LockedInstantMoveTest, AStackIsMovedOrLostWithNoMemoOfItsSearchOpen) {
  ASSERT_TRUE(loaded_);
  TGroup* army = Stack("MAR", "MAR Field Army");
  ASSERT_NE(army, nullptr);
  std::vector<std::pair<int32_t, bool>> told;
  links_.FactionStackMessage = [&](int32_t, int32_t kind, const std::string&, const std::string&, int32_t, int32_t) {
    told.emplace_back(kind, TDayCostMemo::OpenFor(army) == nullptr);
  };
  closed_ = LockedInstantMoveMontecalvo;
  movArmyInstantRedeployDist = 0;
  EXPECT_FALSE(army->CheckLockedInstantMove());
  ASSERT_EQ(static_cast<int32_t>(told.size()), army->Count());
  for (const auto& [kind, closed] : told) {
    EXPECT_EQ(kind, UnitLost);
    EXPECT_TRUE(closed);
  }
  EXPECT_EQ(TDayCostMemo::OpenFor(army), nullptr);
  told.clear();
  movArmyInstantRedeployDist = 1;
  EXPECT_TRUE(army->CheckLockedInstantMove());
  EXPECT_NE(army->StartSubSpace, LockedInstantMoveMontecalvo);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].first, ArmyDisplaced);
  EXPECT_TRUE(told[0].second);
  EXPECT_EQ(TDayCostMemo::OpenFor(army), nullptr);
  // Allowed to stay where it now is: the check ends at once, closing its memo.
  closed_ = -1;
  EXPECT_TRUE(army->CheckLockedInstantMove());
  EXPECT_EQ(TDayCostMemo::OpenFor(army), nullptr);
}


// The rings around a region that a scope keeps are the region table's own
// listing, for every radius; a scope lists each region and radius once, and
// once closed leaves nothing open.
TEST_F(LockedInstantMoveTest, AScopeListsTheRingsAroundARegionOnceAndAsTheTableDoes) {
  ASSERT_TRUE(loaded_);
  EXPECT_EQ(TLockedMoveScope::Open(), nullptr);
  {
    TLockedMoveScope scope;
    ASSERT_EQ(TLockedMoveScope::Open(), &scope);
    // Three radii of a region asked for the first time are listed; a region
    // asked again is served from what was kept.
    const std::vector<std::pair<int32_t, int32_t>> asks{
        {LockedInstantMoveMontecalvo, 3}, {1, 6}, {LockedInstantMoveMontecalvo, 6}};
    for (const auto& [region, made] : asks) {
      for (const int32_t radius : {1, 3, 2, 3}) {
        SCOPED_TRACE(::testing::Message() << "region " << region << " radius " << radius);
        TIntList expected;
        std::vector<int32_t> expectedEnds;
        RegionDefs->GetRegionRings(region, expected, radius, expectedEnds);
        const TIntList* within = nullptr;
        const std::vector<int32_t>* ends = nullptr;
        scope.Rings(region, radius, within, ends);
        ASSERT_NE(within, nullptr);
        ASSERT_NE(ends, nullptr);
        EXPECT_EQ(within->WriteToStr(), expected.WriteToStr());
        EXPECT_EQ(*ends, expectedEnds);
      }
      EXPECT_EQ(scope.ListingsMade(), made);
    }
  }
  EXPECT_EQ(TLockedMoveScope::Open(), nullptr);
}

// Stacks searching one after another from the same region under a scope are
// lost, moved or battered exactly as without one, and the region's rings are
// listed for the first search only.
TEST_F(LockedInstantMoveTest, SearchesUnderAScopeEndAsWithoutOne) {
  ASSERT_TRUE(loaded_);
  TFaction* marisca = game_.FindFactionByTag("MAR");
  TGroup* army = Stack("MAR", "MAR Field Army");
  ASSERT_NE(army, nullptr);
  TIntList near, within;
  RegionDefs->GetRegionsList(LockedInstantMoveMontecalvo, near, 1, true, nullptr);
  RegionDefs->GetRegionsList(LockedInstantMoveMontecalvo, within, 2, true, nullptr);
  // Every region within two steps is closed but one two steps away that the
  // army could enter.
  int32_t open = -1;
  for (int32_t i = near.Count(); i < within.Count() && open < 0; ++i)
    if (marisca->Regions->Fetch(within.Get(i), false) && army->CanEnterRegion(within.Get(i), true))
      open = within.Get(i);
  ASSERT_GE(open, 0);
  closed_ = LockedInstantMoveMontecalvo;
  for (int32_t i = 0; i < within.Count(); ++i)
    if (within.Get(i) != open) closedAround_.insert(within.Get(i));
  movArmyInstantRedeployDist = 1;
  const auto messagesOf = [&](bool scoped) {
    std::vector<std::string> seen;
    const int32_t before = marisca->Events->Count();
    std::unique_ptr<TLockedMoveScope> scope;
    if (scoped) scope = std::make_unique<TLockedMoveScope>();
    // Nowhere to go within one step: lost, twice over (the stack is not
    // removed here), and the rings were listed once.
    EXPECT_FALSE(army->CheckLockedInstantMove());
    EXPECT_FALSE(army->CheckLockedInstantMove());
    if (scope) {
      EXPECT_EQ(scope->ListingsMade(), 1);
    }
    for (const TGameEvent* event : MessagesSince(*marisca, before))
      seen.push_back(std::to_string(event->EventType) + " " + event->Name1 + " " + std::to_string(event->RegionUID));
    return seen;
  };
  const std::vector<std::string> unscoped = messagesOf(false);
  EXPECT_EQ(static_cast<int32_t>(unscoped.size()), 2 * army->Count());
  EXPECT_EQ(messagesOf(true), unscoped);
  EXPECT_EQ(army->StartSubSpace, LockedInstantMoveMontecalvo);
  // Two steps away one region is open: the stack goes there.
  movArmyInstantRedeployDist = 2;
  {
    TLockedMoveScope scope;
    EXPECT_TRUE(army->CheckLockedInstantMove());
  }
  EXPECT_EQ(army->StartSubSpace, open);
}

// While a stack searches under a scope, whether each region around is closed
// to a unit is worked out once for the faction and the sort of unit, and
// served again as it was worked out; a ship and a land unit of the same
// faction each get their own answer.
TEST_F(LockedInstantMoveTest, ASearchKeepsWhetherEachRegionIsClosedToEachSortOfUnit) {
  ASSERT_TRUE(loaded_);
  TGroup* army = Stack("MAR", "MAR Field Army");
  TGroup* fleet = Stack("MAR", "MAR Home Fleet");
  ASSERT_NE(army, nullptr);
  ASSERT_NE(fleet, nullptr);
  // Every other region is closed to everyone, and every third one to ships
  // alone.
  const TIntList within = CloseRegionsAround(2, 3);
  ASSERT_GT(within.Count(), 4);
  // A lone leader, a land unit and a ship of the same faction.
  std::vector<TUnit*> units{army->GetUnit(0)};
  ASSERT_TRUE(units[0]->IsLeaderOnly());
  for (int32_t i = 0; i < army->Count() && units.size() < 2; ++i)
    if (!army->GetUnit(i)->IsLeaderOnly()) units.push_back(army->GetUnit(i));
  for (int32_t i = 0; i < fleet->Count() && units.size() < 3; ++i)
    if (fleet->GetUnit(i)->GetKind() == NavalKind) units.push_back(fleet->GetUnit(i));
  ASSERT_EQ(units.size(), 3u);
  std::vector<bool> expected;
  for (TUnit* unit : units)
    for (int32_t i = 0; i < within.Count(); ++i) expected.push_back(unit->IsRegionClosed(within.Get(i)));
  ASSERT_NE(std::count(expected.begin(), expected.end(), true), 0);
  ASSERT_NE(std::count(expected.begin(), expected.end(), false), 0);
  // Whether each unit may enter each region, and why not, which reads
  // whether the region was found to be land.
  const auto entries = [&] {
    std::vector<std::string> answers;
    for (TUnit* unit : units)
      for (int32_t i = 0; i < within.Count(); ++i) {
        unit->ParentGroup->MoveCostCause = mcNone;
        const bool may = unit->CanEnterRegion(within.Get(i), true);
        answers.push_back(std::to_string(may) + "/" + std::to_string(unit->ParentGroup->MoveCostCause));
      }
    return answers;
  };
  const std::vector<std::string> expectedEntries = entries();
  TLockedMoveScope scope;
  const auto asked = [&] {
    std::vector<bool> answers;
    for (TUnit* unit : units)
      for (int32_t i = 0; i < within.Count(); ++i) answers.push_back(unit->IsRegionClosed(within.Get(i)));
    return answers;
  };
  // Outside a search nothing is kept.
  EXPECT_EQ(asked(), expected);
  EXPECT_EQ(scope.ClosedAnswersKept(), 0);
  {
    const TLockedMoveScope::TSearch search;
    EXPECT_EQ(asked(), expected);
    const int32_t kept = scope.ClosedAnswersKept();
    EXPECT_GT(kept, 0);
    // Asked again, the same answers, none worked out anew.
    EXPECT_EQ(asked(), expected);
    EXPECT_EQ(entries(), expectedEntries);
    EXPECT_EQ(scope.ClosedAnswersKept(), kept);
  }
  EXPECT_EQ(TLockedMoveScope::Searching(), nullptr);
  // Outside the search the regions are asked again: opening them all shows.
  closedAround_.clear();
  closedToShips_.clear();
  int32_t stillClosed = 0;
  for (TUnit* unit : units)
    for (int32_t i = 0; i < within.Count(); ++i) stillClosed += unit->IsRegionClosed(within.Get(i)) ? 1 : 0;
  EXPECT_LT(stillClosed, std::count(expected.begin(), expected.end(), true));
}

// A unit's kind and sort are noted for the search that asks them, never for a later one: a unit that changes kind
// between two searches is answered for its new sort.
TEST_F(LockedInstantMoveTest, AUnitsSortIsNotedOnlyForTheSearchThatAskedIt) {
  ASSERT_TRUE(loaded_);
  TGroup* army = Stack("MAR", "MAR Field Army");
  TGroup* fleet = Stack("MAR", "MAR Home Fleet");
  ASSERT_NE(army, nullptr);
  ASSERT_NE(fleet, nullptr);
  TUnit* land = nullptr;
  for (int32_t i = 0; i < army->Count() && !land; ++i)
    if (!army->GetUnit(i)->IsLeaderOnly() && army->GetUnit(i)->GetKind() == LandKind) land = army->GetUnit(i);
  const TUnit* ship = nullptr;
  for (int32_t i = 0; i < fleet->Count() && !ship; ++i)
    if (fleet->GetUnit(i)->GetKind() == NavalKind) ship = fleet->GetUnit(i);
  ASSERT_NE(land, nullptr);
  ASSERT_NE(ship, nullptr);
  // The region next door is closed to ships alone.
  TIntList near;
  RegionDefs->GetRegionsList(LockedInstantMoveMontecalvo, near, 1, true, nullptr);
  ASSERT_GT(near.Count(), 1);
  const int32_t target = near.Get(1);
  links_.FactionMayEnterRegion = [&](int32_t, int32_t region, bool naval, bool) { return !(naval && region == target); };
  TLockedMoveScope scope;
  {
    const TLockedMoveScope::TSearch search;
    EXPECT_FALSE(land->IsRegionClosed(target));
    EXPECT_FALSE(land->IsRegionClosed(target));
  }
  // The unit's first element takes the ship's model: the unit is a ship now.
  TSubUnit* first = land->GetSubUnit(0);
  const int32_t landModel = first->ModelUID;
  first->ModelUID = ship->GetSubUnit(0)->ModelUID;
  ASSERT_EQ(land->GetKind(), NavalKind);
  EXPECT_TRUE(land->IsRegionClosed(target));
  {
    const TLockedMoveScope::TSearch search;
    EXPECT_TRUE(land->IsRegionClosed(target));
  }
  first->ModelUID = landModel;
}

// Whether a stack's own region is closed to its units is kept as the answers
// about the regions around are: a stack that may stay leaves it for the
// faction's later stacks, and one that is lost there drops it.
TEST_F(LockedInstantMoveTest, AStackThatStaysKeepsTheAnswerAboutItsOwnRegion) {
  ASSERT_TRUE(loaded_);
  TGroup* army = Stack("MAR", "MAR Field Army");
  ASSERT_NE(army, nullptr);
  ASSERT_TRUE(army->GetUnit(0)->IsLeaderOnly());
  ASSERT_FALSE(army->GetUnit(army->Count() - 1)->IsLeaderOnly());
  TLockedMoveScope::TClosedAnswer found;
  {
    TLockedMoveScope scope;
    EXPECT_TRUE(army->CheckLockedInstantMove());
    EXPECT_EQ(army->StartSubSpace, LockedInstantMoveMontecalvo);
    for (const uint8_t sorts : {uint8_t{0}, TLockedMoveScope::LoneLeaderSort}) {
      SCOPED_TRACE(::testing::Message() << "sorts " << static_cast<int32_t>(sorts));
      ASSERT_TRUE(scope.FindClosed(army->FactionUID, LockedInstantMoveMontecalvo, sorts, found));
      EXPECT_FALSE(found.Closed);
    }
    // Outside a check nothing is kept.
    EXPECT_TRUE(army->CanEnterRegion(LockedInstantMoveMontecalvo, true));
    EXPECT_EQ(scope.ClosedAnswersKept(), 2);
  }
  // Closed and hemmed in, the stack is lost, and what was kept of its own
  // region goes with it.
  closed_ = LockedInstantMoveMontecalvo;
  movArmyInstantRedeployDist = 0;
  TLockedMoveScope scope;
  EXPECT_FALSE(army->CheckLockedInstantMove());
  EXPECT_FALSE(scope.FindClosed(army->FactionUID, LockedInstantMoveMontecalvo, 0, found));
  EXPECT_FALSE(
      scope.FindClosed(army->FactionUID, LockedInstantMoveMontecalvo, TLockedMoveScope::LoneLeaderSort, found));
}

// A stack that finds no refuge drops what was kept of its own region, and
// one that is moved drops what was kept of the region it left and of its
// refuge, and keeps the rest.
TEST_F(LockedInstantMoveTest, ASearchThatEndsDropsTheAnswersItMayHaveMadeUntrue) {
  ASSERT_TRUE(loaded_);
  TGroup* army = Stack("MAR", "MAR Field Army");
  ASSERT_NE(army, nullptr);
  TLockedMoveScope scope;
  const TLockedMoveScope::TClosedAnswer open{false, true};
  scope.KeepClosed(army->FactionUID, 1, 0, open);
  TLockedMoveScope::TClosedAnswer found;
  // The answer is the faction's, for the sort of unit it was worked out for.
  EXPECT_TRUE(scope.FindClosed(army->FactionUID, 1, 0, found));
  EXPECT_FALSE(found.Closed);
  EXPECT_TRUE(found.Land);
  EXPECT_FALSE(scope.FindClosed(army->FactionUID, 1, TLockedMoveScope::ShipSort, found));
  EXPECT_FALSE(scope.FindClosed(army->FactionUID + 1, 1, 0, found));
  EXPECT_FALSE(scope.FindClosed(army->FactionUID, 2, 0, found));
  scope.ForgetAll();
  EXPECT_EQ(scope.ClosedAnswersKept(), 0);
  scope.KeepClosed(army->FactionUID, LockedInstantMoveMontecalvo, 0, open);
  closed_ = LockedInstantMoveMontecalvo;
  movArmyInstantRedeployDist = 1;
  // Hemmed in: lost where it stands.
  TIntList near;
  RegionDefs->GetRegionsList(LockedInstantMoveMontecalvo, near, 1, true, nullptr);
  closedAround_.insert(near.begin(), near.end());
  EXPECT_FALSE(army->CheckLockedInstantMove());
  EXPECT_FALSE(scope.FindClosed(army->FactionUID, LockedInstantMoveMontecalvo, 0, found));
  EXPECT_GT(scope.ClosedAnswersKept(), 0);
  // The answers kept stand for the faction's rules as they were: with the
  // regions next door opened, a new scope finds them open and the stack
  // moves. What was kept of the region it left and of its refuge is gone;
  // the other regions next door, asked by the search, are still found open.
  closedAround_.clear();
  TLockedMoveScope next;
  next.KeepClosed(army->FactionUID, LockedInstantMoveMontecalvo, 0, open);
  EXPECT_TRUE(army->CheckLockedInstantMove());
  const int32_t refuge = army->StartSubSpace;
  EXPECT_NE(refuge, LockedInstantMoveMontecalvo);
  for (const uint8_t sorts : {uint8_t{0}, TLockedMoveScope::LoneLeaderSort}) {
    SCOPED_TRACE(::testing::Message() << "sorts " << static_cast<int32_t>(sorts));
    EXPECT_FALSE(next.FindClosed(army->FactionUID, LockedInstantMoveMontecalvo, sorts, found));
    EXPECT_FALSE(next.FindClosed(army->FactionUID, refuge, sorts, found));
  }
  int32_t stillKept = 0;
  for (int32_t i = 1; i < near.Count(); ++i) {
    if (near.Get(i) == refuge || !next.FindClosed(army->FactionUID, near.Get(i), 0, found)) continue;
    EXPECT_FALSE(found.Closed) << "region " << near.Get(i);
    ++stillKept;
  }
  EXPECT_GT(stillKept, 0);
}

// A move drops the answers about the two regions it changes and every answer
// that read whether the faction is besieged somewhere (a land unit of a stack
// on a river move asking about water), since the stacks it detaches from its
// command are refreshed wherever they stand; the others are kept.
TEST_F(LockedInstantMoveTest, AMoveDropsTheAnswersAboutItsRegionsAndThoseThatReadASiege) {
  ASSERT_TRUE(loaded_);
  TGroup* army = Stack("MAR", "MAR Field Army");
  ASSERT_NE(army, nullptr);
  TUnit* land = nullptr;
  for (int32_t i = 0; i < army->Count() && !land; ++i)
    if (!army->GetUnit(i)->IsLeaderOnly() && army->GetUnit(i)->GetKind() == LandKind) land = army->GetUnit(i);
  ASSERT_NE(land, nullptr);
  const int32_t from = LockedInstantMoveMontecalvo;
  TIntList near;
  RegionDefs->GetRegionsList(from, near, 1, true, nullptr);
  ASSERT_GT(near.Count(), 1);
  const int32_t to = near.Get(1);
  int32_t water = -1, dry = -1;
  for (int32_t uid = 0; uid < RegionDefs->Count(); ++uid) {
    if (uid == from || uid == to) continue;
    if (water < 0 && RegionDefs->IsWaterRegion(uid)) water = uid;
    if (dry < 0 && RegionDefs->IsLandRegion(uid)) dry = uid;
  }
  ASSERT_GE(water, 0);
  ASSERT_GE(dry, 0);
  army->Orders.Add(soRiverMove);
  const uint8_t river = TLockedMoveScope::RiverLandSort;
  TLockedMoveScope scope;
  {
    const TLockedMoveScope::TSearch search;
    for (const int32_t region : {water, dry, from, to}) static_cast<void>(land->IsRegionClosed(region));
  }
  struct Case {
    int32_t Region;
    bool KeptAfterMove;
  };
  const Case cases[] = {{water, false}, {dry, true}, {from, false}, {to, false}};
  TLockedMoveScope::TClosedAnswer found;
  for (const Case& c : cases)
    EXPECT_TRUE(scope.FindClosed(army->FactionUID, c.Region, river, found)) << "region " << c.Region;
  scope.ForgetMoved(from, to);
  for (const Case& c : cases)
    EXPECT_EQ(scope.FindClosed(army->FactionUID, c.Region, river, found), c.KeptAfterMove) << "region " << c.Region;
  // A stack lost where it stands changes no siege elsewhere: the answer about the water is kept then.
  {
    const TLockedMoveScope::TSearch search;
    static_cast<void>(land->IsRegionClosed(water));
  }
  scope.ForgetRegion(from);
  EXPECT_TRUE(scope.FindClosed(army->FactionUID, water, river, found));
  army->Orders.Delete(army->Orders.IndexOf(soRiverMove));
}


// A unit asked again while a stack searches finds its refusal from what the search keeps: the same answer, and the
// same cause left on its stack, as asking every question anew, for a blockade of either state, a region closed to
// everyone or to ships alone, a terrain closed to the unit, and a region it may enter; for a lone leader, a land
// unit and a ship, with the army on a river move too.
TEST_F(LockedInstantMoveTest, AUnitAskedAgainInASearchRefusesAsAskedAnew) {
  ASSERT_TRUE(loaded_);
  TGroup* army = Stack("MAR", "MAR Field Army");
  TGroup* fleet = Stack("MAR", "MAR Home Fleet");
  ASSERT_NE(army, nullptr);
  ASSERT_NE(fleet, nullptr);
  const TIntList within = CloseAndBlockadeRegionsAround();
  ASSERT_GT(within.Count(), 8);
  std::vector<TUnit*> armyUnits{army->GetUnit(0)};
  ASSERT_TRUE(armyUnits[0]->IsLeaderOnly());
  for (int32_t i = 0; i < army->Count() && armyUnits.size() < 2; ++i)
    if (!army->GetUnit(i)->IsLeaderOnly() && army->GetUnit(i)->GetKind() == LandKind)
      armyUnits.push_back(army->GetUnit(i));
  std::vector<TUnit*> fleetUnits;
  for (int32_t i = 0; i < fleet->Count() && fleetUnits.empty(); ++i)
    if (fleet->GetUnit(i)->GetKind() == NavalKind) fleetUnits.push_back(fleet->GetUnit(i));
  ASSERT_EQ(armyUnits.size(), 2u);
  ASSERT_EQ(fleetUnits.size(), 1u);
  // Whether each unit may enter each region, with the cause each asking leaves on the stack.
  const auto answers = [&](const std::vector<TUnit*>& units) {
    std::vector<std::string> out;
    for (TUnit* unit : units)
      for (int32_t i = 0; i < within.Count(); ++i) {
        unit->ParentGroup->MoveCostCause = mcNone;
        const bool may = unit->CanEnterRegion(within.Get(i), true);
        out.push_back(std::to_string(i) + ":" + std::to_string(may) + "/" +
                      std::to_string(unit->ParentGroup->MoveCostCause));
      }
    return out;
  };
  const auto countOf = [](const std::vector<std::string>& seen, const std::string& tail) {
    return std::count_if(seen.begin(), seen.end(), [&](const std::string& answer) {
      return answer.size() >= tail.size() && answer.compare(answer.size() - tail.size(), tail.size(), tail) == 0;
    });
  };
  for (const bool river : {false, true}) {
    SCOPED_TRACE(::testing::Message() << "river move " << river);
    if (river) army->Orders.Add(soRiverMove);
    for (TGroup* stack : {army, fleet}) {
      SCOPED_TRACE(stack->Name);
      const std::vector<TUnit*>& units = stack == army ? armyUnits : fleetUnits;
      const std::vector<std::string> expected = answers(units);
      // Every sort of answer is in the table: a blockade, a closed region (no cause), a terrain closed to the unit,
      // a region it may enter.
      EXPECT_GT(countOf(expected, "0/" + std::to_string(mcBlockState)), 1);
      EXPECT_GT(countOf(expected, "0/" + std::to_string(mcNone)), 0);
      EXPECT_GT(countOf(expected, "1/" + std::to_string(mcNone)), 0);
      if (stack == fleet || !river) {
        EXPECT_GT(countOf(expected, "0/" + std::to_string(mcWrongLand)), 0);
      }
      TLockedMoveScope scope;
      const TDayCostMemo memo(*stack, scope.DayCosts());
      const TLockedMoveScope::TSearch search;
      EXPECT_EQ(answers(units), expected);
      EXPECT_GT(scope.FactsKept(), 0);
      // Asked again, every refusal the search kept is given at once, as found before.
      EXPECT_EQ(answers(units), expected);
      EXPECT_EQ(answers(units), expected);
    }
  }
  army->Orders.Delete(army->Orders.IndexOf(soRiverMove));
}

// A stack's refusals kept for its search are the stack's own answers: every region it refuses from what the search
// keeps, for a blockade of either state, a region closed to everyone or to ships alone, or a terrain closed to its
// first unit, it refuses asked anew, with the same cause on the stack and the same unit on the element; a region it
// does not refuse so is left as it was. Nothing is refused before the search kept anything, nor for a linked stack.
TEST_F(LockedInstantMoveTest, AStacksKeptRefusalsAreItsOwnAnswers) {
  ASSERT_TRUE(loaded_);
  ForArmyAndFleet([&](TGroup& army, TGroup& stackOf, const TIntList& within, bool river) {
    TGroup* const stack = &stackOf;
    TUnit* first = stack->GetUnit(0);
    TSubUnit* last = first->GetSubUnit(first->Count() - 1);
    const std::vector<std::pair<bool, int32_t>> expected = AskedAnew(*stack, within);
    TLockedMoveScope scope;
    const TDayCostMemo memo(*stack, scope.DayCosts());
    const TLockedMoveScope::TSearch search;
    // The first unit's sort is noted, as when the stack asks it first, by asking of a region with no blockade.
    ASSERT_EQ(game_.RegionCmns->Get(within.Get(0))->BlockState, 0);
    const auto noteFirst = [&] { first->IsRegionClosed(within.Get(0)); };
    // Nothing kept yet: nothing refused, nothing changed.
    noteFirst();
    for (int32_t i = 0; i < within.Count(); ++i) {
      if (game_.RegionCmns->Get(within.Get(i))->BlockState != 0) continue;
      stack->MoveCostCause = mcNone;
      EXPECT_FALSE(TKeptRefusals::ForStack(*stack, scope).Refuses(within.Get(i))) << "region " << i;
      EXPECT_EQ(stack->MoveCostCause, mcNone) << "region " << i;
    }
    for (int32_t i = 0; i < within.Count(); ++i) stack->CanEnterRegion(within.Get(i), true);
    std::set<int32_t> causes;
    for (int32_t i = 0; i < within.Count(); ++i) {
      SCOPED_TRACE(::testing::Message() << "region " << i);
      noteFirst();
      stack->MoveCostCause = mcNone;
      last->ClearUnitRef();
      const bool refused = TKeptRefusals::ForStack(*stack, scope).Refuses(within.Get(i));
      if (!refused) {
        EXPECT_EQ(stack->MoveCostCause, mcNone);
        EXPECT_EQ(last->UnitRef, nullptr);
        continue;
      }
      EXPECT_FALSE(expected[static_cast<size_t>(i)].first);
      EXPECT_EQ(stack->MoveCostCause, expected[static_cast<size_t>(i)].second);
      causes.insert(stack->MoveCostCause);
      if (stack->MoveCostCause == mcWrongLand || stack->MoveCostCause == mcWrongWater) {
        EXPECT_EQ(last->UnitRef, first);
      } else {
        EXPECT_EQ(last->UnitRef, nullptr);
      }
    }
    // A blockade, a closed region (no cause) and, for the army's lone leader off a river move, a terrain.
    EXPECT_EQ(causes.count(mcBlockState), 1u);
    EXPECT_EQ(causes.count(mcNone), 1u);
    if (stack == &army && !river) {
      EXPECT_EQ(causes.count(mcWrongLand), 1u);
    }
    // A linked stack is asked in full.
    const int32_t link = stack->LinkGroupUID;
    stack->LinkGroupUID = 1;
    for (int32_t i = 0; i < within.Count(); ++i)
      EXPECT_FALSE(TKeptRefusals::ForStack(*stack, scope).Refuses(within.Get(i))) << "region " << i;
    stack->LinkGroupUID = link;
  });
}

// The search of the rings takes over the sort its stack's question of its own region noted of its first unit, and
// refuses from what is kept from its first region on, as the stack's own answers; a search that starts afresh, or
// takes over the sort noted of another unit, refuses nothing before a unit is asked. For the army and the fleet,
// with the army on a river move too.
TEST_F(LockedInstantMoveTest, TheRingsSearchTakesOverTheSortItsOwnRegionsQuestionNoted) {
  ASSERT_TRUE(loaded_);
  ForArmyAndFleet([&](TGroup& army, TGroup& stackOf, const TIntList& within, bool) {
    TGroup* const stack = &stackOf;
    ASSERT_GT(stack->Count(), 1);
    // Its own region closed to everyone: the first unit refuses it.
    const bool ownClosed = closedAround_.count(stack->StartSubSpace) > 0;
    closedAround_.insert(stack->StartSubSpace);
    const std::vector<std::pair<bool, int32_t>> expected = AskedAnew(*stack, within);
    TLockedMoveScope scope;
    const TDayCostMemo memo(*stack, scope.DayCosts());
    // What the faction's stacks searching before it kept.
    {
      const TLockedMoveScope::TSearch search;
      for (int32_t i = 0; i < within.Count(); ++i) stack->CanEnterRegion(within.Get(i), true);
    }
    TLockedMoveScope::TUnitSorts noted;
    {
      const TLockedMoveScope::TSearch search;
      EXPECT_FALSE(stack->CanEnterRegion(stack->StartSubSpace, true));
      noted = search.Noted();
    }
    ASSERT_EQ(noted.Unit, stack->GetUnit(0));
    EXPECT_EQ(TLockedMoveScope::Searching(), nullptr);
    TLockedMoveScope::TUnitSorts ofAnother = noted;
    ofAnother.Unit = stack->GetUnit(1);
    struct Case {
      const char* name;
      const TLockedMoveScope::TUnitSorts* sorts;  // nil: a search that starts afresh
      bool refuses;
    };
    for (const Case& c : {Case{"taken over", &noted, true}, Case{"afresh", nullptr, false},
                          Case{"of another unit", &ofAnother, false}}) {
      SCOPED_TRACE(c.name);
      const TLockedMoveScope::TSearch search = c.sorts ? TLockedMoveScope::TSearch(*c.sorts)
                                                       : TLockedMoveScope::TSearch();
      int32_t refused = 0;
      bool firstRefused = false;
      for (int32_t i = 0; i < within.Count(); ++i) {
        SCOPED_TRACE(::testing::Message() << "region " << i);
        stack->MoveCostCause = mcNone;
        if (!TKeptRefusals::ForStack(*stack, scope).Refuses(within.Get(i))) {
          EXPECT_EQ(stack->MoveCostCause, mcNone);
          continue;
        }
        EXPECT_FALSE(expected[static_cast<size_t>(i)].first);
        EXPECT_EQ(stack->MoveCostCause, expected[static_cast<size_t>(i)].second);
        if (i == 0) firstRefused = true;
        ++refused;
      }
      if (c.refuses) {
        // Every region the stack may not enter is refused so: a closed one, a blockaded one, a terrain.
        const auto refusedAnew = std::count_if(expected.begin(), expected.end(),
                                               [](const std::pair<bool, int32_t>& e) { return !e.first; });
        EXPECT_GT(refused, 2);
        EXPECT_LE(refused, refusedAnew);
        // The army's own region comes first in the listing: refused as its first unit refused it.
        if (stack == &army) {
          ASSERT_EQ(within.Get(0), army.StartSubSpace);
          EXPECT_TRUE(firstRefused);
        }
      } else {
        EXPECT_EQ(refused, 0);
      }
      EXPECT_EQ(TLockedMoveScope::Searching(), &scope);
    }
    EXPECT_EQ(TLockedMoveScope::Searching(), nullptr);
    if (!ownClosed) closedAround_.erase(stack->StartSubSpace);
  });
}

// The answers about a region dropped for a stack lost there are put back once the loss is known to have changed
// nothing of the region but its stacks and sieges: each as it was but one that read a siege, and one kept again
// since; none for another region, nor after another region was dropped or a move into it.
TEST_F(LockedInstantMoveTest, AnswersDroppedForALossArePutBackWhereItChangedNothingTheyRead) {
  ASSERT_TRUE(loaded_);
  TGroup* army = Stack("MAR", "MAR Field Army");
  ASSERT_NE(army, nullptr);
  const int32_t faction = army->FactionUID;
  const int32_t own = LockedInstantMoveMontecalvo;
  ASSERT_EQ(army->StartSubSpace, own);
  TIntList near;
  RegionDefs->GetRegionsList(own, near, 1, true, nullptr);
  ASSERT_GT(near.Count(), 2);
  const int32_t other = near.Get(1), third = near.Get(2);
  constexpr uint8_t Leader = TLockedMoveScope::LoneLeaderSort, River = TLockedMoveScope::RiverLandSort;
  // The region is closed to everyone; the answer of the third sort read a siege.
  const TLockedMoveScope::TClosedAnswer closed{true, true}, open{false, true}, bySiege{true, true, true};
  closed_ = own;
  movArmyInstantRedeployDist = 0;
  // What is found of the army's region for the three sorts: 1 closed, 0 open, -1 not known.
  const auto found = [&](const TLockedMoveScope& scope) {
    std::vector<int32_t> out;
    for (const uint8_t sorts : {uint8_t{0}, Leader, River}) {
      TLockedMoveScope::TClosedAnswer answer;
      out.push_back(scope.FindClosed(faction, own, sorts, answer) ? (answer.Closed ? 1 : 0) : -1);
    }
    return out;
  };
  struct Case {
    const char* name;
    std::function<void(TLockedMoveScope&)> between;  // after the loss, before the putting back
    int32_t putBackFor;
    int32_t putBacks;
    std::vector<int32_t> expected;
    bool otherKept;  // the answer about the other region, which no loss there dropped
  };
  const std::vector<int32_t> none{-1, -1, -1};
  const Case cases[] = {
      {"as it was", [](TLockedMoveScope&) {}, own, 1, {1, 1, -1}, true},
      {"put back twice", [](TLockedMoveScope&) {}, own, 2, {1, 1, -1}, true},
      {"kept again since", [&](TLockedMoveScope& scope) { scope.KeepClosed(faction, own, 0, open); }, own, 1,
       {0, 1, -1}, true},
      {"for another region", [](TLockedMoveScope&) {}, other, 1, none, true},
      {"after another region dropped", [&](TLockedMoveScope& scope) { scope.ForgetRegion(other); }, own, 1, none,
       false},
      {"after a move into it", [&](TLockedMoveScope& scope) { scope.ForgetMoved(third, own); }, own, 1, none, true},
      {"after all dropped", [](TLockedMoveScope& scope) { scope.ForgetAll(); }, own, 1, none, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TLockedMoveScope scope;
    scope.KeepClosed(faction, own, 0, closed);
    scope.KeepClosed(faction, own, Leader, closed);
    scope.KeepClosed(faction, own, River, bySiege);
    scope.KeepClosed(faction, other, 0, open);
    ASSERT_EQ(found(scope), (std::vector<int32_t>{1, 1, 1}));
    // Lost where it stands: what was kept of its region is dropped, the rest stays.
    EXPECT_FALSE(army->CheckLockedInstantMove());
    EXPECT_EQ(found(scope), none);
    c.between(scope);
    for (int32_t i = 0; i < c.putBacks; ++i) scope.PutBackAfterLoss(c.putBackFor);
    EXPECT_EQ(found(scope), c.expected);
    TLockedMoveScope::TClosedAnswer answer;
    EXPECT_EQ(scope.FindClosed(faction, other, 0, answer), c.otherKept);
    EXPECT_FALSE(answer.Closed);
  }
}


// A stack that may not stay asks whether it can carry itself through its own region where a blocked strait lets it
// wait, and wherever asking leaves anything behind: an experience level or a unit link still to be found, or a line
// for a move type, a weather or a region the tables do not hold. Each case changes one of them, at the edge of what
// the tables hold and one beyond; the check leaves what asking would.
TEST_F(LockedInstantMoveTest, AStackThatMayNotStayAsksWhetherItCarriesItselfWhereAskingLeavesAnything) {
  ASSERT_TRUE(loaded_);
  // A land stack with an element whose carrying ability (of the stack's scope) grows with its experience.
  TGroup* army = nullptr;
  TSubUnit* carrier = nullptr;
  for (int32_t f = 0; f < game_.Factions->Count() && !carrier; ++f)
    for (TGroup* stack : game_.Factions->GetFaction(f)->Groups()) {
      if (carrier || stack->GetKind() != LandKind) continue;
      for (int32_t i = 0; i < stack->Count() && !carrier; ++i)
        for (int32_t k = 0; k < stack->GetUnit(i)->Count() && !carrier; ++k)
          for (const auto& ability : stack->GetUnit(i)->GetSubUnit(k)->Abilities)
            if (ability->Def && ability->Def->Kind == 2 && ability->Def->Appliance == AbiApplyGroup &&
                ability->ProgRate != 0) {
              army = stack;
              carrier = stack->GetUnit(i)->GetSubUnit(k);
            }
    }
  ASSERT_NE(carrier, nullptr);
  const int32_t home = army->StartSubSpace;
  closed_ = home;
  // No refuge is looked for: nothing but the stack's own region is asked of it.
  movArmyInstantRedeployDist = 0;
  TUnit* unit = carrier->GetUnit();
  ASSERT_NE(unit, nullptr);
  TModel* model = carrier->GetModel();
  ASSERT_NE(model, nullptr);
  TWeather* weather = GameWeather();
  ASSERT_NE(weather, nullptr);
  ASSERT_LT(static_cast<size_t>(home), weather->RegionWeather.size());
  TRegionCmn* common = game_.RegionCmns->Get(home);
  ASSERT_NE(common, nullptr);
  ASSERT_GT(common->Structures.Count(), 0);
  TStructure* structure = common->Structures.Get(0);
  const int32_t structureDef = structure->DefUID;
  const std::vector<int32_t> dynTerrain = common->DynTerrain;
  TTerrainDef* terrain = RegionDefs->GetTerrainDef(home);
  ASSERT_NE(terrain, nullptr);
  ASSERT_EQ(terrain->Kind, 0);
  const int32_t moveType = model->MoveType;
  const int32_t today = weather->RegionWeather[static_cast<size_t>(home)];
  const size_t regionsWeathered = weather->RegionWeather.size();
  ASSERT_GE(today, 0);
  ASSERT_LT(today, TerrainWeatherCount);
  int32_t& days = terrain->MoveCosts[static_cast<size_t>(today)][static_cast<size_t>(moveType)];
  const int32_t daysToday = days;
  // Ground the carrier cannot cross by itself asks whether the stack stands in a town, and so its region's structures.
  const auto townAsked = [&](int32_t def) {
    days = ImpassableMoveCost;
    structure->DefUID = def;
  };
  // Everything asking finds at once, as a turn leaves it: every level worked out, every unit link found.
  const auto settle = [&] {
    for (int32_t i = 0; i < army->Count(); ++i)
      for (int32_t k = 0; k < army->GetUnit(i)->Count(); ++k) {
        army->GetUnit(i)->GetSubUnit(k)->GetExpLevel();
        army->GetUnit(i)->GetSubUnit(k)->SetUnitRef(army->GetUnit(i));
      }
  };
  struct Case {
    const char* what;
    std::function<void()> change;
    bool lines;  // whether asking writes a line
  };
  const std::vector<Case> cases = {
      {"all found", [] {}, false},
      {"a level still to be worked out", [&] { carrier->ExpLevel = -1; }, false},
      {"a unit link still to be found", [&] { carrier->ClearUnitRef(); }, false},
      {"the last move type of the table", [&] { model->MoveType = MoveTypeCount - 1; }, false},
      {"a move type past the table", [&] { model->MoveType = MoveTypeCount; }, true},
      {"a move type below the table", [&] { model->MoveType = -1; }, true},
      {"the last weather of the table",
       [&] { weather->RegionWeather[static_cast<size_t>(home)] = TerrainWeatherCount - 1; }, false},
      {"a weather past the table",
       [&] { weather->RegionWeather[static_cast<size_t>(home)] = TerrainWeatherCount; }, true},
      {"the unknown weather", [&] { weather->RegionWeather[static_cast<size_t>(home)] = -1; }, false},
      {"a weather below the unknown one", [&] { weather->RegionWeather[static_cast<size_t>(home)] = -2; }, true},
      {"a weather table that just holds the region",
       [&] { weather->RegionWeather.resize(static_cast<size_t>(home) + 1); }, false},
      {"a weather table that stops short of the region",
       [&] { weather->RegionWeather.resize(static_cast<size_t>(home)); }, true},
      {"the region of the last terrain", [&] { common->DynTerrain.push_back(TerrainDefs->Count() - 1); }, false},
      {"the region of a terrain past the table", [&] { common->DynTerrain.push_back(TerrainDefs->Count()); }, true},
      {"a town asked, its structure of the last definition", [&] { townAsked(StrucDefs->Count() - 1); }, false},
      {"a town asked, its structure of a definition past the table", [&] { townAsked(StrucDefs->Count()); }, true},
      {"a weather table that stops short of the region and a move type past the table",
       [&] {
         weather->RegionWeather.resize(static_cast<size_t>(home));
         model->MoveType = MoveTypeCount;
       },
       true},
  };
  // A first check writes the lines that are written once a run (of what is still to be built).
  settle();
  army->CheckLockedInstantMove();
  for (const int32_t blockState : {0, 1, 2}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.what << ", block state " << blockState);
      settle();
      common->BlockState = blockState;
      c.change();
      const bool levelMissing = carrier->ExpLevel == -1;
      const bool linkMissing = carrier->UnitRef == nullptr;
      const uint64_t lines = LogLinesAdded;
      const bool stays = army->CheckLockedInstantMove();
      const uint64_t written = LogLinesAdded - lines;
      // Asking works the level out and finds the link.
      if (levelMissing) {
        EXPECT_NE(carrier->ExpLevel, -1);
      }
      if (linkMissing) {
        EXPECT_EQ(carrier->UnitRef, unit);
      }
      // Asked anew, whether the stack may stay and whether it carries itself write the lines the check wrote.
      const uint64_t before = LogLinesAdded;
      EXPECT_FALSE(army->CanEnterRegion(home, true));
      const uint64_t carryBefore = LogLinesAdded;
      const bool carries = army->CanCarry(home, nullptr, nullptr);
      EXPECT_EQ(written, LogLinesAdded - before);
      EXPECT_EQ(LogLinesAdded > carryBefore, c.lines);
      EXPECT_EQ(stays, blockState == 1 && carries);
      EXPECT_EQ(army->StartSubSpace, home);
      model->MoveType = moveType;
      days = daysToday;
      common->DynTerrain = dynTerrain;
      structure->DefUID = structureDef;
      weather->RegionWeather.resize(regionsWeathered, 0);
      weather->RegionWeather[static_cast<size_t>(home)] = today;
    }
  }
  common->BlockState = 0;
}

}  // namespace
}  // namespace tolk
