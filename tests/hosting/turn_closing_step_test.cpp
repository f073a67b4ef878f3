// Tests of the last step of a turn on the demo scenario with fixed dice: rail repair by inhabitants and engineers,
// the wear of transport pools and prisoners, the drift of morale and inflation, the per-turn resets of stacks and the
// resources log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/global_paths.h"
#include "core/log.h"
#include "core/random.h"
#include "diplomacy/game_events.h"
#include "factions/game_links.h"
#include "factions/faction.h"
#include "factions/faction_history.h"
#include "factions/factions.h"
#include "forces/detection_links.h"
#include "forces/group.h"
#include "forces/movement_links.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "map/region.h"
#include "map/map_constants.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "platform/files.h"
#include "settings/settings.h"
#include "support/dice_seeds.h"
#include "support/test_services.h"

namespace tolk {
namespace {

constexpr int32_t ClosingArdBattalion = 5;
constexpr testing::DiceDraw ClosingAnyDraw{1, 0};

class TurnClosingTest : public testing::DemoGameTest {
 protected:
  TurnClosingTest() : game_(CreateGameSim()) {
    loaded_ = testing::LoadDemoScenario(game_, Mod);
    game_.CurrentTurn = 5;
    // Relations at 0 under the relation diplomacy: every faction at peace.
    rulDiplomacyMode = 1;
    rulSocialMode = 0;
    rulExploration = 0;
    RegroupArmies = false;
    Verbosity_AIAssets = false;
    ardenia_ = game_.FindFactionByTag("ARD");
    region_ = testing::FirstEmptyLandRegion(game_);
    if (!loaded_ || !ardenia_ || region_ < 0) return;
    // No draw the test does not set: no destroyed railroad, no prisoners, no
    // inflation, morale at the middle.
    TRegionCmns& commons = *game_.RegionCmns;
    for (int32_t i = 0; i < commons.Count(); ++i)
      if (commons.Get(i)->TransportLvl > 100) commons.Get(i)->TransportLvl = 0;
    for (int32_t f = 0; f < game_.Factions->Count(); ++f) {
      TFaction* faction = game_.Factions->GetFaction(f);
      for (int32_t g = 0; g < game_.Factions->Count(); ++g)
        if (f != g) faction->AlterRelationship(game_.Factions->GetFaction(g), 0, false);
      faction->Prisoners.Clear();
      faction->SetInflation(0);
      faction->SetMorale(100);
      faction->AILevel = 0;
      if (faction == ardenia_) ardenia_index_ = f;
    }
  }

  TRegionCmn& Common() { return *game_.RegionCmns->Get(region_); }
  bool Close() { return game_.Host->UpdateVariousGameObjects(); }

  // The draws of the morale erosion of every faction before Ardenia's, then
  // the rolls given for Ardenia.
  std::vector<testing::DiceDraw> ArdeniaDraws(const std::vector<testing::DiceDraw>& own) {
    std::vector<testing::DiceDraw> draws(static_cast<size_t>(ardenia_index_), ClosingAnyDraw);
    draws.insert(draws.end(), own.begin(), own.end());
    return draws;
  }

  TGameSim& game_;
  bool loaded_ = false;
  TFaction* ardenia_ = nullptr;
  int32_t ardenia_index_ = -1;
  int32_t region_ = -1;
};

TEST_F(TurnClosingTest, InhabitantsRepairADestroyedRailroadByTheirDevelopment) {
  ASSERT_TRUE(loaded_);
  ASSERT_GE(region_, 0);
  struct Case {
    int32_t Level, Development, Roll, After;
  };
  // Development 100 gives a chance of 10 percent, 0 none.
  const Case cases[] = {{131, 100, 10, 3}, {131, 100, 11, 131}, {132, 100, 10, 4},
                        {132, 50, 5, 4},   {132, 50, 6, 132},   {131, 0, 1, 131}};
  Common().LegitOwner = ardenia_;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Level << " dev " << c.Development << " roll " << c.Roll);
    Common().TransportLvl = c.Level;
    Common().Development = c.Development;
    ardenia_->Events->Clear();
    GameRandom().Seed = testing::SeedForDraws({{100, c.Roll}});
    ASSERT_TRUE(Close());
    EXPECT_EQ(Common().TransportLvl, c.After);
    const bool repaired = c.After != c.Level;
    ASSERT_EQ(ardenia_->Events->Count(), repaired ? 1 : 0);
    if (repaired) {
      EXPECT_EQ(ardenia_->Events->GetEvent(0)->Title, "strRailroadRepairedCivilians");
      EXPECT_EQ(ardenia_->Events->GetEvent(0)->Param1, Common().Name);
    }
  }
}

TEST_F(TurnClosingTest, EngineersRepairTenPointsEachAndTheirRailRepairValue) {
  ASSERT_TRUE(loaded_);
  Common().Development = 0;
  TGroup* stack = ardenia_->CreateUnitInRegion(region_, ClosingArdBattalion, false, false);
  ASSERT_NE(stack, nullptr);
  TUnit* unit = stack->GetUnit(0);
  while (unit->Count() > 2) ardenia_->RemoveSubUnit(unit->GetSubUnit(unit->Count() - 1));
  ASSERT_EQ(unit->Count(), 2);
  TModel* model = Models->Get(unit->GetSubUnit(0)->ModelUID);
  ASSERT_EQ(unit->GetSubUnit(1)->ModelUID, unit->GetSubUnit(0)->ModelUID);
  model->Family = 75;
  struct Case {
    const char* Attributes;
    int32_t Roll;
    bool Repaired;
  };
  // Two engineers make 20; the stack's "*RailRepair*" value, 5 on each of
  // the two sub-units, adds 10.
  const Case cases[] = {{"", 20, true}, {"", 21, false}, {"*RailRepair* 5", 30, true}, {"*RailRepair* 5", 31, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Attributes << " roll " << c.Roll);
    model->Attributes = c.Attributes;
    Common().TransportLvl = 131;
    // The inhabitants' draw first (development 0: never), then the stack's.
    GameRandom().Seed = testing::SeedForDraws({{100, 100}, {100, c.Roll}});
    ASSERT_TRUE(Close());
    EXPECT_EQ(Common().TransportLvl, c.Repaired ? 3 : 131);
  }
}

TEST_F(TurnClosingTest, TransportPoolsAndPrisonersWearAway) {
  ASSERT_TRUE(loaded_);
  struct Pools {
    int32_t Rail, River, RailAfter, RiverAfter;
  };
  // 2 % of the rail pool and 1 % of the river pool, rounded half to even.
  for (const Pools& p : {Pools{49, 50, 48, 50}, Pools{100, 100, 98, 99}, Pools{25, 150, 24, 148}, Pools{0, 0, 0, 0}}) {
    SCOPED_TRACE(::testing::Message() << p.Rail << " " << p.River);
    ardenia_->SetRailPool(p.Rail);
    ardenia_->SetRiverPool(p.River);
    ASSERT_TRUE(Close());
    EXPECT_EQ(ardenia_->GetRailPool(), p.RailAfter);
    EXPECT_EQ(ardenia_->GetRiverPool(), p.RiverAfter);
  }
  // 150 prisoners lose 1.5, rounded up on a roll of 50 or less.
  struct Prisoners {
    int32_t Roll, After;
  };
  for (const Prisoners& p : {Prisoners{50, 148}, Prisoners{51, 149}}) {
    SCOPED_TRACE(p.Roll);
    ardenia_->Prisoners.Clear();
    ardenia_->ChangePrisoners("VOL", 150);
    // The prisoners of the factions before Ardenia draw nothing: they have none.
    GameRandom().Seed = testing::SeedForDraws({{100, p.Roll}});
    ASSERT_TRUE(Close());
    EXPECT_EQ(ardenia_->GetPrisoners("VOL"), p.After);
  }
}

TEST_F(TurnClosingTest, MoraleErodesAboveTheMiddleAndPeacePullsItBack) {
  ASSERT_TRUE(loaded_);
  ASSERT_FALSE(ardenia_->IsAtWar());
  struct Case {
    int32_t Morale, Roll, After;
  };
  const Case cases[] = {
      {103, 3, 101},  // erosion (3 %) and the pull toward 100
      {103, 4, 102},  // only the pull
      {97, 1, 98},    // below the middle nothing erodes; peace adds 1
      {100, 1, 100},  // at the middle nothing moves
      {250, 100, 198},  // held within 200 first, then erosion and the pull
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Morale << " roll " << c.Roll);
    ardenia_->SetMorale(c.Morale);
    GameRandom().Seed = testing::SeedForDraws(ArdeniaDraws({{100, c.Roll}}));
    ASSERT_TRUE(Close());
    EXPECT_EQ(ardenia_->GetMorale(), c.After);
  }
}

TEST_F(TurnClosingTest, InflationRecoversByItsOwnChanceAndIsCappedForTheComputer) {
  ASSERT_TRUE(loaded_);
  struct Case {
    int32_t AILevel, Inflation, Roll, After;
  };
  const Case cases[] = {
      {0, 30, 30, 29},  // a person: chance equal to the inflation
      {0, 30, 31, 30},
      {2, 12, 22, 11},  // level 2 adds 10 points
      {2, 12, 23, 12},
      {2, 30, 100, 15},  // capped at 25 - 5 x 2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.AILevel << " " << c.Inflation << " roll " << c.Roll);
    ardenia_->AILevel = c.AILevel;
    ardenia_->SetInflation(c.Inflation);
    ardenia_->SetMorale(100);
    // Ardenia's morale erosion draw (at 100 it never erodes), then its inflation draw.
    GameRandom().Seed = testing::SeedForDraws(ArdeniaDraws({ClosingAnyDraw, {100, c.Roll}}));
    ASSERT_TRUE(Close());
    EXPECT_EQ(ardenia_->GetInflation(), c.After);
  }
}

TEST_F(TurnClosingTest, StacksLoseTheTurnsOrdersAndValues) {
  ASSERT_TRUE(loaded_);
  TGroup* stack = ardenia_->CreateUnitInRegion(region_, ClosingArdBattalion, false, false);
  ASSERT_NE(stack, nullptr);
  stack->SetOrder(7, true, true);
  stack->SetOrder(11, true, true);
  stack->SpecOrderDays = 4;
  stack->SurpriseValue = 12;
  stack->BombardDone = 1;
  stack->OpReserveDestination = region_;
  TSubUnit* subUnit = stack->GetUnit(0)->GetSubUnit(0);
  subUnit->AirMissions = 0;
  ASSERT_TRUE(Close());
  EXPECT_FALSE(stack->HasOrder(7));
  EXPECT_FALSE(stack->HasOrder(11));
  EXPECT_EQ(stack->SpecOrderDays, 0);
  EXPECT_EQ(stack->SurpriseValue, 0);
  EXPECT_EQ(stack->BombardDone, 0);
  EXPECT_EQ(stack->OpReserveDestination, -1);
  EXPECT_LE(subUnit->GetCohesion(), subUnit->MaxCohesion());
  EXPECT_EQ(subUnit->AirMissions, subUnit->GetModel()->AirMissionNb);
}

// Every element is held at most at its own maximum cohesion, a leader at it: the elements of one unit, of
// several experience levels (whose maxima differ) and above or below their maxima, each end at their own, as the
// element's maximum asked alone gives it.
TEST_F(TurnClosingTest, EveryElementIsHeldAtItsOwnMaximumCohesion) {
  ASSERT_TRUE(loaded_);
  expGainPtsCoh = 50;
  struct Element {
    TSubUnit* subUnit;
    int32_t before;
  };
  std::vector<Element> elements;
  bool mixedUnit = false;
  for (TGroup* stack : ardenia_->Groups())
    for (int32_t u = 0; u < stack->Count(); ++u) {
      TUnit& unit = *stack->GetUnit(u);
      std::vector<int32_t> maxima;
      for (int32_t s = 0; s < unit.Count(); ++s) {
        TSubUnit* subUnit = unit.GetSubUnit(s);
        subUnit->ExpLevel = static_cast<int32_t>(elements.size() % 3);
        const int32_t max = subUnit->MaxCohesion();
        maxima.push_back(max);
        // Above the maximum, or half of it.
        subUnit->SetCohesion(elements.size() % 2 == 0 ? max + 40 : max / 2);
        elements.push_back({subUnit, subUnit->GetCohesion()});
      }
      for (const int32_t max : maxima) mixedUnit = mixedUnit || max != maxima.front();
    }
  ASSERT_GE(elements.size(), 4u);
  ASSERT_TRUE(mixedUnit) << "some unit of Ardenia holds elements of different maxima";
  ASSERT_TRUE(Close());
  for (const Element& element : elements) {
    const int32_t max = element.subUnit->MaxCohesion();
    EXPECT_EQ(element.subUnit->GetCohesion(), element.subUnit->IsLeader() ? max : std::min(element.before, max))
        << element.subUnit->UID;
  }
}

TEST_F(TurnClosingTest, TheResourcesLogGetsABlockPerFactionEachTurn) {
  ASSERT_TRUE(loaded_);
  Verbosity_AIAssets = true;
  // The table is written only into a Logs folder: this test's own.
  const testing::TempFolder logs;
  struct LogsScope {
    std::string saved = LogsFolder;
    ~LogsScope() { LogsFolder = saved; }
  } logsScope;
  LogsFolder = logs.Root + "Logs";
  ASSERT_TRUE(platform::ForceFolders(LogsFolder));
  const std::string file = LogsFolder + "\\T4-Resources.csv";
  ardenia_->GetResources().SetValue(0, 1234, false, false);
  ASSERT_TRUE(Close());
  std::string text;
  ASSERT_TRUE(platform::ReadWholeFile(platform::NativePath(file), text));
  EXPECT_NE(text.find(ardenia_->GetFactionName() + " (after turn processing)\r\n"), std::string::npos);
  EXPECT_NE(text.find("Money;1234\r\n"), std::string::npos);
  size_t blocks = 0;
  for (size_t at = text.find("(after turn processing)"); at != std::string::npos;
       at = text.find("(after turn processing)", at + 1))
    ++blocks;
  EXPECT_EQ(blocks, static_cast<size_t>(game_.Factions->Count()));
}

// What a region's summary holds that a rebuild writes: its stacks, its owner, each standing record and each
// faction's siege mark there.
struct ClosingSummary {
  std::vector<const TGroup*> stacks;
  const TFaction* owner = nullptr;
  std::vector<std::vector<int32_t>> standing;
  std::vector<int32_t> sieges;
  bool operator==(const ClosingSummary&) const = default;
};

void PrintTo(const ClosingSummary& summary, std::ostream* out) {
  *out << summary.stacks.size() << " stacks, owner " << (summary.owner ? summary.owner->UID : -1) << ", standing";
  for (const std::vector<int32_t>& standing : summary.standing) {
    *out << " (";
    for (const int32_t value : standing) *out << ' ' << value;
    *out << " )";
  }
  *out << ", sieges";
  for (const int32_t siege : summary.sieges) *out << ' ' << siege;
}

ClosingSummary SummaryOf(TGameSim& game, int32_t regionUID) {
  ClosingSummary summary;
  const TRegionCmn& common = *game.RegionCmns->Get(regionUID);
  for (int32_t i = 0; i < common.Groups->Count(); ++i) summary.stacks.push_back(common.Groups->Get(i));
  summary.owner = common.Owner;
  for (const auto& infos : common.Infos)
    summary.standing.push_back({infos->Faction ? infos->Faction->UID : -1, infos->Control, infos->HasDecision,
                                infos->Loyalty, infos->ColonialPen, infos->ColStatus});
  for (int32_t f = 0; f < game.Factions->Count(); ++f) {
    const TRegion* record = game.Factions->GetFaction(f)->Regions->Fetch(regionUID, false);
    summary.sieges.push_back(record ? (record->Besieged ? 1 : 0) : -1);
  }
  return summary;
}

// Stacks lost at the close leave their regions' summaries as a rebuild after the last loss makes them, however
// many a region loses and however the losses of two regions alternate: no lost stack is listed, and a siege that
// only the last loss lets begin is marked.
TEST_F(TurnClosingTest, LostStacksLeaveTheirRegionsAsARebuildAfterTheLastLoss) {
  ASSERT_TRUE(loaded_);
  // A land region where Ardenia has a structure, and a faction to besiege it.
  int32_t held = -1;
  for (int32_t r = 0; r < ardenia_->Regions->Count() && held < 0; ++r) {
    const TRegion* record = ardenia_->Regions->Get(r);
    if (record->HasStructures() && RegionDefs->IsLandRegion(record->UID) && record->UID != region_) held = record->UID;
  }
  ASSERT_GE(held, 0);
  TFaction* enemy = game_.Factions->GetFaction(ardenia_index_ == 0 ? 1 : 0);
  enemy->AlterRelationship(ardenia_, -100, false);
  ardenia_->AlterRelationship(enemy, -100, false);
  // Every region is closed to Ardenia's stacks, and to no other faction's.
  movement_links::TMovementLinkOverrides links;
  const int32_t ardenia = ardenia_->UID;
  links.FactionMayEnterRegion = [ardenia](int32_t faction, int32_t, bool, bool) { return faction != ardenia; };
  movement_links::SetMovementLinkOverrides(&links);
  struct LinksScope {
    ~LinksScope() { movement_links::SetMovementLinkOverrides(nullptr); }
  } linksScope;
  TGroup* besieger = enemy->CreateUnitInRegion(held, ClosingArdBattalion, false, false);
  ASSERT_NE(besieger, nullptr);
  besieger->SetPosture(psOffensive);
  // The scenario's own stacks of Ardenia go at a first close.
  ASSERT_TRUE(Close());
  ASSERT_TRUE(ardenia_->Regions->Fetch(held, false)->Groups.empty());
  // Stacks in the held region and in another, made in turns from the first region on: the close walks them from
  // the last made.
  struct Case {
    int32_t inHeld, inOther;
  };
  for (const Case c : {Case{1, 0}, Case{2, 0}, Case{3, 0}, Case{1, 1}, Case{3, 2}, Case{2, 3}}) {
    SCOPED_TRACE(std::to_string(c.inHeld) + " + " + std::to_string(c.inOther));
    for (int32_t i = 0; i < std::max(c.inHeld, c.inOther); ++i) {
      if (i < c.inHeld) {
        TGroup* stack = ardenia_->CreateUnitInRegion(held, ClosingArdBattalion, false, false);
        ASSERT_NE(stack, nullptr);
        stack->SetPosture(psOffensive);
      }
      if (i < c.inOther) {
        ASSERT_NE(ardenia_->CreateUnitInRegion(region_, ClosingArdBattalion, false, false), nullptr);
      }
    }
    game_.RegionCmns->Update(held, RegionUpdateStructures);
    game_.RegionCmns->Update(region_, RegionUpdateStructures);
    const TRegion* ardeniaHeld = ardenia_->Regions->Fetch(held, false);
    ASSERT_NE(ardeniaHeld, nullptr);
    // Ardenia's own stacks keep the siege from beginning.
    EXPECT_FALSE(ardeniaHeld->Besieged);
    ASSERT_TRUE(Close());
    // With the last of them gone, the enemy besieges Ardenia's structure.
    EXPECT_TRUE(ardeniaHeld->Besieged);
    for (const int32_t regionUID : {held, region_}) {
      const ClosingSummary closed = SummaryOf(game_, regionUID);
      game_.RegionCmns->Update(regionUID, RegionUpdateStructures);
      EXPECT_EQ(closed, SummaryOf(game_, regionUID)) << "region " << regionUID;
    }
    const TRegionCmn& common = *game_.RegionCmns->Get(held);
    for (int32_t i = 0; i < common.Groups->Count(); ++i) EXPECT_NE(common.Groups->Get(i)->FactionUID, ardenia);
  }
}


// A failure while the stacks' turn values are reset is logged with the trace of the stack being reset: the faction,
// the stack, then each unit walked so far with its last element (the one being worked on, for the unit that failed).
// The failure is made to come from the first element of a unit of the first stack reset, whatever unit of the stack
// it is, the only one whose definition has a home area; each case fails at another unit.
TEST_F(TurnClosingTest, AFailureWhileResettingAStackIsLoggedWithTheStacksTrace) {
  ASSERT_TRUE(loaded_);
  TFaction* first = game_.Factions->GetFaction(0);
  ASSERT_NE(first, nullptr);
  TGroup* stack = nullptr;
  for (int32_t g = first->GroupCount() - 1; g >= 0 && !stack; --g)
    if (first->GetGroup(g) && first->GetGroup(g)->Count() > 0) stack = first->GetGroup(g);
  ASSERT_NE(stack, nullptr);
  ASSERT_GE(stack->Count(), 2);
  for (int32_t i = 0; i < Models->Count(); ++i)
    if (TModel* model = Models->Get(i)) model->HomeArea = -1;
  for (int32_t i = 0; i < UnitDefs->Count(); ++i)
    if (TUnitDef* def = UnitDefs->Get(i)) def->HomeArea = -1;
  detection_links::TDetectionLinkOverrides overrides;
  overrides.FactionIsLoading = [](const TFaction&) -> bool { throw std::runtime_error("home asked on purpose"); };
  detection_links::SetDetectionLinkOverrides(&overrides);
  // The trace of a unit walked whole, or of the failing one with its first element.
  const auto traceOf = [](const TUnit& unit, const TSubUnit* element) {
    std::string trace = "|" + std::to_string(unit.UID) + unit.Name;
    if (element) trace += "|" + std::to_string(element->UID) + element->Name + "|CheckingMaxCohesion";
    return trace;
  };
  for (const int32_t failing : {0, stack->Count() - 1}) {
    SCOPED_TRACE(::testing::Message() << "failing at unit " << failing);
    TUnit& unit = *stack->GetUnit(failing);
    ASSERT_GT(unit.Count(), 0);
    bool sharedBefore = false;
    for (int32_t u = 0; u < failing; ++u) sharedBefore = sharedBefore || stack->GetUnit(u)->UnitType == unit.UnitType;
    ASSERT_FALSE(sharedBefore) << "the unit's definition is its own in the stack so far";
    TUnitDef* def = unit.GetUnitDef();
    ASSERT_NE(def, nullptr);
    def->HomeArea = 0;
    std::string expected = "Updating|" + first->GetFactionName() + "|" + stack->Name;
    for (int32_t u = 0; u < failing; ++u) {
      const TUnit& before = *stack->GetUnit(u);
      expected += traceOf(before, before.Count() > 0 ? before.GetSubUnit(before.Count() - 1) : nullptr);
      if (before.Count() == 0) expected += "|CleanupIfCombined";
    }
    expected += traceOf(unit, unit.GetSubUnit(0));
    ResetLogger();
    EXPECT_FALSE(Close());
    EXPECT_EQ(testing::CountLogLinesWith({"Exception caught:", "home asked on purpose", expected}), 1) << expected;
    // Nor one unit more.
    if (failing + 1 < stack->Count()) {
      EXPECT_EQ(testing::CountLogLinesWith({expected + "|" + std::to_string(stack->GetUnit(failing + 1)->UID)}), 0);
    }
    def->HomeArea = -1;
  }
  detection_links::SetDetectionLinkOverrides(nullptr);
}

}  // namespace
}  // namespace tolk
