// Tests of the active map hazards on the stacks of the demo game, through the running game's world.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/log.h"
#include "core/shared_records.h"
#include "core/random.h"
#include "definitions/active_map_hazards.h"
#include "definitions/map_hazards.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/faction_rule_links.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "map/areas.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"

namespace tolk {
namespace {

using testing::CountLogLines;
using testing::DemoFileLines;

constexpr int32_t Cholera = 0;  // the demo's first hazard kind, reshaped by each test

// What a sub-unit looked like before a strike.
struct SubUnitBefore {
  int32_t UID, Cohesion, Hits, Supply, Lock;
  bool Leader;
};

// Records the faction's loss reports (stack UID and loss cause) while it lives.
struct LossReports {
  LossReports() {
    links.MakeLossEvents = [this](TFaction&, const TLoss& loss) { Reported.emplace_back(loss.GroupUID, loss.Kind); };
    faction_links::SetFactionRuleLinkOverrides(&links);
  }
  ~LossReports() { faction_links::SetFactionRuleLinkOverrides(nullptr); }
  LossReports(const LossReports&) = delete;
  LossReports& operator=(const LossReports&) = delete;

  std::vector<std::pair<int32_t, int32_t>> Reported;
  faction_links::TFactionRuleLinkOverrides links;
};

class DemoMapHazardsTest : public testing::DemoGameTest {
 protected:
  DemoMapHazardsTest() : game_(CreateGameSim()) {
    loaded_ = testing::LoadDemoScenario(game_, Mod);
    SetRandSeed(20261214);
  }

  // The first stack of the demo game with a leader and troops, and its region.
  TGroup* LedStack() {
    for (int32_t f = 0; f < game_.Factions->Count(); ++f)
      for (TGroup* group : game_.Factions->GetFaction(f)->Groups())
        if (group->GetLeader() && group->GetSubUnitCount() > 1 && group->CountLeaderOnlyUnits() < group->Count())
          return group;
    return nullptr;
  }

  // Every faction played by a person, so that each loses the full share.
  void AllHuman() {
    for (int32_t f = 0; f < game_.Factions->Count(); ++f) game_.Factions->GetFaction(f)->AILevel = 0;
  }

  // The demo's cholera made certain: every stack of the region is struck.
  TMapAleaDef& CertainHazard() {
    TMapAleaDef* def = game_.MapAleaDefs->Get(Cholera);
    def->MinSUTrigger = 0;
    def->RegionProba = 100;
    def->RgnProbaChgPerSU = 0;
    def->MinWeather = -1;
    def->MaxWeather = -1;
    def->Effect_OnlyIfAttrib = false;
    def->Effect_CohLossPerc = 0;
    def->Effect_HitLossPerc = 0;
    def->Effect_SupLossPerc = 0;
    def->Effect_CanKill = false;
    def->Effect_MaxOccurs = 9999;
    def->Effect_LockDuration = 0;
    return *def;
  }

  static std::vector<SubUnitBefore> Snapshot(const TGroup& group) {
    std::vector<SubUnitBefore> result;
    for (int32_t u = 0; u < group.Count(); ++u) {
      const TUnit* unit = group.GetUnit(u);
      for (int32_t s = 0; s < unit->Count(); ++s) {
        const TSubUnit* subUnit = unit->GetSubUnit(s);
        result.push_back({subUnit->UID, subUnit->GetCohesion(), subUnit->Hits, subUnit->Supply, unit->LockTurns,
                          subUnit->IsLeader()});
      }
    }
    return result;
  }

  // The number of the region's sub-units over stacks that are not all leaders.
  int32_t SubUnitsInRegion(int32_t regionUID) {
    const TRegionCmn* common = game_.RegionCmns->Get(regionUID);
    int32_t count = 0;
    for (int32_t g = 0; g < common->Groups->Count(); ++g) {
      const TGroup* group = common->Groups->Get(g);
      if (group->CountLeaderOnlyUnits() < group->Count()) count += group->GetSubUnitCount();
    }
    return count;
  }

  TGameSim& game_;
  bool loaded_ = false;
};

TEST_F(DemoMapHazardsTest, TheGameWorldSeesTheStacksOfTheRegion) {
  ASSERT_TRUE(loaded_);
  TGroup* stack = LedStack();
  ASSERT_NE(stack, nullptr);
  const int32_t region = stack->StartSubSpace;
  GameMapHazardWorld& world = *game_.MapHazardWorld;
  // What loading the game reported missing is not the world's concern.
  const int32_t missingBefore = CountLogLines("is not built yet");

  const std::vector<HazardStack> stacks = world.RegionStacks(region);
  const TRegionCmn* common = game_.RegionCmns->Get(region);
  ASSERT_EQ(stacks.size(), static_cast<size_t>(common->Groups->Count()));
  const auto handle = static_cast<HazardStack>(reinterpret_cast<std::uintptr_t>(stack));
  EXPECT_NE(std::find(stacks.begin(), stacks.end(), handle), stacks.end());
  EXPECT_EQ(world.CountRegionSubUnits(region), SubUnitsInRegion(region));
  EXPECT_GT(world.CountRegionSubUnits(region), 0);

  EXPECT_EQ(world.StackUID(handle), stack->UID);
  EXPECT_EQ(world.StackName(handle), stack->GetName());
  EXPECT_EQ(world.StackStartRegionName(handle), RegionDefs->Get(region)->Name);
  EXPECT_FALSE(world.StackStartRegionName(handle).empty());
  EXPECT_EQ(world.StackUnits(handle).size(), static_cast<size_t>(stack->Count()));
  EXPECT_EQ(world.BuildSubUnitList(handle).size(), static_cast<size_t>(stack->GetSubUnitCount()));
  EXPECT_EQ(world.StackFaction(handle),
            static_cast<HazardFaction>(reinterpret_cast<std::uintptr_t>(stack->GetFaction())));
  EXPECT_EQ(CountLogLines("is not built yet"), missingBefore);
}

// Cohesion, supplies and locks: every sub-unit of every stack of the region
// is struck, and each stack's faction gets one message naming the stack and
// its region.
TEST_F(DemoMapHazardsTest, AHazardWearsDownEveryStackOfTheRegion) {
  ASSERT_TRUE(loaded_);
  AllHuman();
  TGroup* stack = LedStack();
  ASSERT_NE(stack, nullptr);
  const int32_t region = stack->StartSubSpace;
  TMapAleaDef& def = CertainHazard();
  def.Effect_CohLossPerc = 50;
  def.Effect_SupLossPerc = 100;
  def.Effect_LockDuration = 3;

  const TRegionCmn* common = game_.RegionCmns->Get(region);
  std::vector<TGroup*> stacks;
  std::vector<std::vector<SubUnitBefore>> before;
  std::vector<int32_t> messagesBefore;
  for (int32_t g = 0; g < common->Groups->Count(); ++g) {
    TGroup* group = common->Groups->Get(g);
    stacks.push_back(group);
    before.push_back(Snapshot(*group));
    messagesBefore.push_back(group->GetFaction()->Events->Count());
  }

  TMapAlea hazard(game_.ActiveMapAleas.get(), Cholera, -2, true);
  EXPECT_TRUE(hazard.ApplyEffects(region, std::nullopt));

  for (size_t g = 0; g < stacks.size(); ++g) {
    TGroup& group = *stacks[g];
    const std::vector<SubUnitBefore> after = Snapshot(group);
    ASSERT_EQ(after.size(), before[g].size()) << group.GetName();
    for (size_t s = 0; s < after.size(); ++s) {
      const SubUnitBefore& was = before[g][s];
      const SubUnitBefore& now = after[s];
      EXPECT_EQ(now.Hits, was.Hits);
      // Half the cohesion, rounded up or down at random.
      if (!was.Leader && was.Cohesion >= 2) {
        EXPECT_LT(now.Cohesion, was.Cohesion) << group.GetName();
        EXPECT_GE(now.Cohesion, was.Cohesion / 2);
      }
      EXPECT_EQ(now.Supply, 0);
      EXPECT_EQ(now.Lock, std::max(was.Lock, 3));
    }
    // The faction's new messages (one per struck stack of the faction).
    TGameEvents& events = *group.GetFaction()->Events;
    int32_t found = 0;
    for (int32_t e = messagesBefore[g]; e < events.Count(); ++e) {
      const TGameEvent& message = *events.GetEvent(e);
      if (message.Param1 != group.GetName()) continue;
      ++found;
      EXPECT_EQ(message.Title, "Cholera in our camp");
      EXPECT_EQ(message.RegionUID, region);
      EXPECT_EQ(message.EventType, TextEventType(2));
      EXPECT_EQ(message.Param2, RegionDefs->Get(region)->Name);
    }
    EXPECT_EQ(found, 1) << group.GetName();
  }
  for (int32_t f = 0; f < game_.Factions->Count(); ++f) EXPECT_EQ(game_.Factions->GetFaction(f)->LossCause, 6);
}

// Hits: with killing on, the troops die and are removed; the leaders live on
// with one hit, so their stacks stay. A stack of troops only goes with them.
TEST_F(DemoMapHazardsTest, AKillingHazardRemovesTheDeadAndTheEmptiedStacks) {
  ASSERT_TRUE(loaded_);
  AllHuman();
  TGroup* stack = LedStack();
  ASSERT_NE(stack, nullptr);
  const int32_t region = stack->StartSubSpace;
  TFaction& faction = *stack->GetFaction();
  TMapAleaDef& def = CertainHazard();
  def.Effect_HitLossPerc = 100;
  def.Effect_CanKill = true;

  // A second stack of the same faction in the region, of troops only.
  TGroup* troops = faction.CreateGroup(stack->pStartRegion(), -2, 1, false, 0, -1, "Doomed");
  ASSERT_NE(troops, nullptr);
  TUnit* moved = nullptr;
  for (int32_t u = 0; u < stack->Count() && !moved; ++u)
    if (!stack->GetUnit(u)->HasLeader()) moved = stack->GetUnit(u);
  ASSERT_NE(moved, nullptr);
  ASSERT_TRUE(troops->AddUnit(moved, 0));
  const int32_t troopsUID = troops->UID, stackUID = stack->UID;
  int32_t leaders = 0;
  for (const SubUnitBefore& s : Snapshot(*stack)) leaders += s.Leader ? 1 : 0;
  ASSERT_GT(leaders, 0);
  LossReports losses;

  TMapAlea hazard(game_.ActiveMapAleas.get(), Cholera, -2, true);
  EXPECT_TRUE(hazard.ApplyEffects(region, std::nullopt));
  EXPECT_EQ(faction.GetGroupByUID(troopsUID, true), nullptr);
  const TRegionCmn* common = game_.RegionCmns->Get(region);
  for (int32_t g = 0; g < common->Groups->Count(); ++g) EXPECT_NE(common->Groups->Get(g)->UID, troopsUID);
  // The losses were reported as the hazard's, the emptied stack's among them.
  EXPECT_NE(std::find(losses.Reported.begin(), losses.Reported.end(), std::make_pair(troopsUID, 0)),
            losses.Reported.end());
  for (const auto& [groupUID, cause] : losses.Reported) EXPECT_EQ(cause, 0) << groupUID;
  EXPECT_EQ(faction.Losses.Count(), 0);
  EXPECT_EQ(faction.LossCause, 6);

  ASSERT_EQ(faction.GetGroupByUID(stackUID, true), stack);
  const std::vector<SubUnitBefore> left = Snapshot(*stack);
  ASSERT_EQ(static_cast<int32_t>(left.size()), leaders);
  for (const SubUnitBefore& s : left) {
    EXPECT_TRUE(s.Leader);
    EXPECT_EQ(s.Hits, 1);
  }
}

// A stack's own check on arrival strikes it alone; emptied, it stays in its
// faction for the caller to remove, and says so.
TEST_F(DemoMapHazardsTest, AStackEmptiedByItsOwnCheckIsLeftForItsCaller) {
  ASSERT_TRUE(loaded_);
  AllHuman();
  TGroup* stack = LedStack();
  ASSERT_NE(stack, nullptr);
  const int32_t region = stack->StartSubSpace;
  TFaction& faction = *stack->GetFaction();
  TMapAleaDef& def = CertainHazard();
  def.Effect_HitLossPerc = 100;
  def.Effect_CanKill = true;
  int32_t area = -1;
  for (int32_t a = 0; a < Areas->Count() && area == -1; ++a)
    if (Areas->Get(a)->Contains(region)) area = a;
  ASSERT_NE(area, -1);
  game_.ActiveMapAleas->UnSerialize("NULL");
  game_.ActiveMapAleas->Add(std::make_unique<TMapAlea>(game_.ActiveMapAleas.get(), Cholera, area, true));

  TUnit* troopUnit = nullptr;
  for (int32_t u = 0; u < stack->Count() && !troopUnit; ++u)
    if (!stack->GetUnit(u)->HasLeader()) troopUnit = stack->GetUnit(u);
  ASSERT_NE(troopUnit, nullptr);
  TGroup* stranded = faction.CreateUnitInRegion(region, troopUnit->UnitType, false, false);
  ASSERT_NE(stranded, nullptr);
  ASSERT_GT(stranded->GetSubUnitCount(), 0);
  const std::vector<SubUnitBefore> bystander = Snapshot(*stack);

  EXPECT_TRUE(stranded->CheckForMapAlea());
  EXPECT_EQ(stranded->Count(), 0);
  EXPECT_EQ(faction.GetGroupByUID(stranded->UID, true), stranded);
  // The other stacks of the region were not struck.
  const std::vector<SubUnitBefore> after = Snapshot(*stack);
  ASSERT_EQ(after.size(), bystander.size());
  for (size_t s = 0; s < after.size(); ++s) EXPECT_EQ(after[s].Hits, bystander[s].Hits);
  EXPECT_TRUE(faction.KillGroup(stranded, true));

  // A stack that keeps units is not reported empty.
  def.Effect_HitLossPerc = 0;
  def.Effect_CohLossPerc = 10;
  EXPECT_FALSE(stack->CheckForMapAlea());
}

}  // namespace
}  // namespace tolk
