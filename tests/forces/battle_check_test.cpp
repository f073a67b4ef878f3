// The battle of a region on one day, fought by two demo stacks at war: its rounds, ranges and attacks, captures, the scores that decide who won, and the result each side takes home.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "battles/battle_day.h"
#include "battles/battle_engine.h"
#include "battles/battle_log.h"
#include "core/log.h"
#include "core/random.h"
#include "definitions/terrains.h"
#include "diplomacy/battle_summary.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "forces/battle_fixture.h"
#include "forces/force_index.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "map/battle_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"
#include "support/dice_seeds.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountEvents;
using testing::CountLogLines;
using testing::CountLogLinesWith;
using testing::SeedForDraws;

constexpr int32_t BattleWon = 23, BattleLost = 24, BattleDrawn = 25, UnitCaptured = 7;

class BattleCheckTest : public testing::BattleFixture {
 protected:
  BattleCheckTest() {
    // The demo holds no rules-of-engagement table; the battles here fight without it.
    rulROE = 0;
    // Every stack commits to the fight at once.
    DelayedCommit = 0;
    SetRandSeed(7);
    ClearLog();
  }
  ~BattleCheckTest() override {
    battle_links::SetBattleLinkOverrides(nullptr);
    NoRetreatRound = -1;
  }

  static void ClearLog() {
    for (auto& buffer : LogBuffers) buffer.clear();
  }

  // A day of the region's battle with the factions of the list.
  TBattleDay Day(std::vector<TFaction*>& factions) {
    TBattleDay d(*engine_, game_, *game_.RegionCmns, region_, 0, factions);
    d.Region = game_.RegionCmns->Get(region_);
    d.RegionName = d.Region->Name;
    d.LandRegion = true;
    return d;
  }

  // Two new stacks in place of the fixture's, as the fixture makes them: each
  // case of a table fights its own battle.
  void FreshStacks() {
    // A stack the last battle destroyed is gone already.
    if (TGroup* old = TForceIndex::FindGroup(attackersUID_)) ardenia_->KillGroup(old, false);
    if (TGroup* old = TForceIndex::FindGroup(defendersUID_)) volskaya_->KillGroup(old, false);
    attackers_ = ardenia_->CreateUnitInRegion(region_, ArdLineBrigade, false, false);
    defenders_ = volskaya_->CreateUnitInRegion(region_, VolLineBrigade, false, false);
    attackers_->Posture = 0;
    defenders_->Posture = 1;
    FullCohesion(*attackers_);
    FullCohesion(*defenders_);
    game_.RegionCmns->Update(region_, 4 | 16);
    attackersUID_ = attackers_->UID;
    defendersUID_ = defenders_->UID;
  }

  int32_t SubUnitCount(const TGroup& stack) const {
    int32_t n = 0;
    for (int32_t u = 0; u < stack.Count(); ++u) n += stack.GetUnit(u)->Count();
    return n;
  }

  int32_t attackersUID_ = attackers_ ? attackers_->UID : -1;
  int32_t defendersUID_ = defenders_ ? defenders_->UID : -1;

  int32_t ResultMessages(const TFaction& f) const {
    return CountEvents(f, BattleWon) + CountEvents(f, BattleLost) + CountEvents(f, BattleDrawn);
  }
};

// A full day of battle: both sides fire, a defender is hit, each side's
// summary names the region, the turn and its enemy, each side gets one result
// message and one morale result, and the results are opposite or both drawn.
TEST_F(BattleCheckTest, TwoFactionsFightALandBattleToTheEnd) {
  ASSERT_TRUE(Ready());
  game_.CurrentTurn = 4;
  std::vector<TFaction*> factions;
  EXPECT_TRUE(engine_->CheckBattles(region_, 1, factions));
  ASSERT_EQ(factions.size(), 2u);
  EXPECT_TRUE(engine_->DefenderHit);
  EXPECT_GT(CountLogLines("Picked: ARD"), 0);
  EXPECT_GT(CountLogLines("Picked: VOL"), 0);
  EXPECT_EQ(CountLogLines("Starting CheckBattles, a battle occurs in region"), 1);
  for (TFaction* f : {ardenia_, volskaya_}) {
    SCOPED_TRACE(f->GetFactionTag());
    const TBattleSummary& s = *f->BattleSummary;
    EXPECT_EQ(s.RegionUID, region_);
    EXPECT_EQ(s.Turn, 4);
    EXPECT_EQ(s.Result, f->BattleResult);
    EXPECT_EQ(s.OwnFactionDef, f->DefUID);
    EXPECT_EQ(s.OppFactionDef, (f == ardenia_ ? volskaya_ : ardenia_)->DefUID);
    EXPECT_EQ(f->BattleEnemyTag, f == ardenia_ ? "VOL" : "ARD");
    EXPECT_EQ(ResultMessages(*f), 1);
    ASSERT_EQ(f->BattleMoraleResults.Count(), 1);
    EXPECT_EQ(f->BattleMoraleResults.Get(0), s.OwnPoints);
  }
  EXPECT_EQ(ardenia_->BattleResult, -volskaya_->BattleResult);
}

// Through the daily step, the region keeps one battle item per side, with the
// side's summary text.
TEST_F(BattleCheckTest, TheDailyStepKeepsEachSidesSummaryInTheRegion) {
  ASSERT_TRUE(Ready());
  game_.Host->CurrentDay = 1;
  EXPECT_TRUE(game_.Host->CheckBattle());
  const TRegionCmn& region = *game_.RegionCmns->Get(region_);
  ASSERT_EQ(region.Battles.size(), 2u);
  std::vector<int32_t> sides;
  for (const auto& item : region.Battles) {
    sides.push_back(item.FactionUID);
    TBattleSummary read;
    EXPECT_TRUE(read.UnSerialize(item.Summary));
    EXPECT_EQ(read.RegionUID, region_);
    EXPECT_EQ(read.OwnFactionDef, (item.FactionUID == ardenia_->UID ? ardenia_ : volskaya_)->DefUID);
  }
  EXPECT_EQ(sides, (std::vector<int32_t>{ardenia_->UID, volskaya_->UID}));
}

// Each side's battle item holds the side's summary text as the day's battle leaves the summary: the text its result
// message carried, unless a player reading the report opened a result, which reads a text back into the summary.
TEST_F(BattleCheckTest, EachSidesItemHoldsItsSummaryAsTheBattleLeavesIt) {
  ASSERT_TRUE(Ready());
  const bool hosting = BackgroundHosting;
  game_.PlayerFaction = ardenia_;
  // The battles of the scenario's own stacks elsewhere are not the subject: the day fights this region's alone.
  for (int32_t i = 0; i < game_.RegionCmns->Count(); ++i)
    if (i != region_ && game_.RegionCmns->Get(i)->Groups->Count() > 0) game_.Host->OMBRegions.Add(i);
  struct Case {
    const char* name;
    bool host;
  };
  const Case cases[] = {{"window-less host", true}, {"a player reads the report", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BackgroundHosting = c.host;
    bool shown = false;
    display_.IsBattleReport = [&] { return !std::exchange(shown, true); };
    // The player opens the result message of another battle: its text is read back into the summary.
    display_.RenderFrame = [&] {
      if (shown) ardenia_->BattleSummary->OwnPoints += 7;
    };
    FreshStacks();
    game_.Host->CurrentDay = 1;
    EXPECT_TRUE(game_.Host->CheckBattle());
    ASSERT_TRUE(game_.Host->BattleEngine->DefenderHit) << "the battle was settled";
    EXPECT_EQ(shown, !c.host);
    const TRegionCmn& region = *game_.RegionCmns->Get(region_);
    ASSERT_EQ(region.Battles.size(), 2u);
    for (const auto& item : region.Battles) {
      TFaction* side = item.FactionUID == ardenia_->UID ? ardenia_ : volskaya_;
      SCOPED_TRACE(side->GetFactionTag());
      std::string now;
      side->BattleSummary->Serialize(now);
      EXPECT_EQ(item.Summary, now);
    }
  }
  display_.IsBattleReport = nullptr;
  display_.RenderFrame = nullptr;
  BackgroundHosting = hosting;
}

// No round is played: nothing is hit, nobody is settled, the call still
// completes and names the sides it found (none, as no round looked for them).
TEST_F(BattleCheckTest, NoRoundsPerDaySettlesNothing) {
  ASSERT_TRUE(Ready());
  cbtNbRoundsPerDay = 0;
  const uint32_t seed = GetRandSeed();
  std::vector<TFaction*> factions{ardenia_};
  EXPECT_TRUE(engine_->CheckBattles(region_, 0, factions));
  EXPECT_TRUE(factions.empty());
  EXPECT_FALSE(engine_->DefenderHit);
  EXPECT_EQ(GetRandSeed(), seed);
  for (TFaction* f : {ardenia_, volskaya_}) {
    EXPECT_EQ(ResultMessages(*f), 0);
    EXPECT_EQ(f->BattleMoraleResults.Count(), 0);
  }
}

// Round 0 opens at the longest range any element can use on the terrain,
// bounded by the terrain's maximum; every later round opens at 1 at most.
TEST_F(BattleCheckTest, TheFirstRoundOpensAtTheLongestUsableRangeAndLaterRoundsAtOne) {
  ASSERT_TRUE(Ready());
  cbtNbRoundsPerDay = 2;
  // Nobody breaks away: every case fights both rounds.
  NoRetreatRound = 10;
  TTerrainDef* terrain = RegionDefs->GetTerrainDef(region_);
  ASSERT_NE(terrain, nullptr);
  int32_t longest = 0;
  for (TGroup* stack : {attackers_, defenders_})
    for (int32_t u = 0; u < stack->Count(); ++u)
      for (int32_t s = 0; s < stack->GetUnit(u)->Count(); ++s)
        longest = std::max(longest, stack->GetUnit(u)->GetSubUnit(s)->Range(-4));
  ASSERT_GE(longest, 1);
  struct Case {
    int32_t maxRange, rangeMod, opening;
  } cases[] = {{longest + 3, 0, longest},     {longest + 3, 2, longest + 2}, {longest, 2, longest},
               {longest - 1, 0, longest - 1}, {5, -longest - 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.maxRange) + "/" + std::to_string(c.rangeMod));
    for (auto& v : terrain->MaxRange) v = c.maxRange;
    for (auto& v : terrain->RangeMod) v = c.rangeMod;
    std::vector<TFaction*> factions;
    FreshStacks();
    ClearLog();
    engine_->CheckBattles(region_, 0, factions);
    const std::string opening = "Round: 0 Battle is now at range " + std::to_string(c.opening);
    EXPECT_EQ(CountLogLines(opening), 1);
    EXPECT_EQ(CountLogLines("Round: 0 Battle is now at range " + std::to_string(c.opening + 1)), 0);
    EXPECT_EQ(CountLogLines("Round: 1 Battle is now at range " + std::to_string(std::min(1, c.opening))), 1);
    EXPECT_EQ(CountLogLines("Round: 1 Battle is now at range 2"), 0);
  }
}

// Initiatives 3 to 7 weigh 8 to 128 tickets in the attacker bag; 8 and every
// initiative above weigh the bag's cap of 256.
TEST_F(BattleCheckTest, InitiativeGivesTicketsUpToTheBagsCap) {
  ASSERT_TRUE(Ready());
  std::vector<TFaction*> factions{ardenia_, volskaya_};
  TBattleDay d = Day(factions);
  d.Terrain = RegionDefs->GetTerrainDef(region_);
  d.Range = 0;
  std::vector<TSubUnit*> line;
  for (TGroup* stack : {attackers_, defenders_})
    for (int32_t u = 0; u < stack->Count(); ++u)
      for (int32_t s = 0; s < stack->GetUnit(u)->Count(); ++s) {
        TSubUnit* e = stack->GetUnit(u)->GetSubUnit(s);
        if (!e->IsSupport() && !e->IsPureLeader()) line.push_back(e);
      }
  const int32_t initiatives[] = {3, 4, 7, 8, 9, 15};
  const int32_t tickets[] = {8, 16, 128, 256, 256, 256};
  ASSERT_GE(line.size(), std::size(initiatives));
  for (size_t i = 0; i < std::size(initiatives); ++i) {
    d.RoundList.push_back(line[i]);
    d.Infos.push_back({1, initiatives[i]});
  }
  FillAttackerBag(d);
  EXPECT_EQ(engine_->EligibleCount, static_cast<int32_t>(std::size(initiatives)));
  for (size_t i = 0; i < std::size(initiatives); ++i) {
    SCOPED_TRACE(initiatives[i]);
    EXPECT_EQ(d.AttackerBag.CountOf(static_cast<int32_t>(i)), tickets[i]);
  }
}

class NavalRangeTest : public BattleCheckTest {
 protected:
  // The attackers get a commander and the wind.
  TSubUnit* Windward() {
    AddUnit(*attackers_, ArdMorvelle);
    attackers_->FindLeader();
    attackers_->CommandRoll = 10;
    defenders_->CommandRoll = 0;
    return attackers_->GetLeader();
  }
};

// At sea, range 1 closes to grappling only when the windward stack's leader
// has the gift or a boarding roll not above its offensive rating; a failed
// roll keeps range 1 once, and the second time the round ends.
TEST_F(NavalRangeTest, TheFleetsCloseByTheLeadersGiftOrABoardingRoll) {
  ASSERT_TRUE(Ready());
  TSubUnit* leader = Windward();
  ASSERT_NE(leader, nullptr);
  const int32_t offensive = leader->Offensive();
  cbtBoardingDiceSides = std::max(10, offensive + 2);
  std::vector<TFaction*> factions{ardenia_, volskaya_};
  struct Case {
    bool gift;
    int32_t roll;  // 0: no roll drawn
    int32_t rangeAfter;
    bool changed;
  } cases[] = {{true, 0, 0, true}, {false, offensive, 0, true}, {false, offensive + 1, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.gift) + "/" + std::to_string(c.roll));
    leader->GetModel()->Attributes = c.gift ? "*NavCloseRange*" : "";
    TBattleDay d = Day(factions);
    d.OpenWater = true;
    d.Range = 1;
    if (c.roll > 0) SetRandSeed(SeedForDraws({{cbtBoardingDiceSides, c.roll}}));
    const uint32_t seed = GetRandSeed();
    ClearLog();
    EXPECT_EQ(ChangeRange(d), c.changed);
    EXPECT_EQ(d.Range, c.rangeAfter);
    EXPECT_EQ(GetRandSeed() != seed, c.roll > 0);
    EXPECT_EQ(CountLogLines("Naval Battle, range changed"), c.gift ? 1 : 0);
    EXPECT_EQ(CountLogLines("Prepare to grapple!"), c.changed ? 1 : 0);
    EXPECT_EQ(CountLogLines("Naval Battle, range remained same"), c.changed ? 0 : 1);
    if (c.changed) continue;
    // The range held once: the next empty bag ends the round, without a roll.
    const uint32_t held = GetRandSeed();
    EXPECT_TRUE(ChangeRange(d));
    EXPECT_EQ(d.Range, -1);
    EXPECT_EQ(GetRandSeed(), held);
  }
}

// On land, range 1 simply steps down to the assault.
TEST_F(NavalRangeTest, OnLandRangeOneStepsDownWithoutARoll) {
  ASSERT_TRUE(Ready());
  Windward();
  std::vector<TFaction*> factions{ardenia_, volskaya_};
  TBattleDay d = Day(factions);
  d.Range = 1;
  const uint32_t seed = GetRandSeed();
  EXPECT_TRUE(ChangeRange(d));
  EXPECT_EQ(d.Range, 0);
  EXPECT_EQ(GetRandSeed(), seed);
  EXPECT_EQ(CountLogLines("Prepare to grapple!"), 0);
}

// A support unit whose elements may be captured changes hands whole: it
// takes no damage, its elements lose their experience, its captor hears of it
// and counts its elements, and the stack it left is gone.
TEST_F(BattleCheckTest, ACapturedUnitChangesHandsUndamagedAndWithoutExperience) {
  ASSERT_TRUE(Ready());
  TUnit* prize = defenders_->GetUnit(0);
  for (int32_t s = 0; s < prize->Count(); ++s) {
    TModel* model = prize->GetSubUnit(s)->GetModel();
    model->CapturePerc = 100;
    model->IsSupport = true;
    prize->GetSubUnit(s)->SetExperience(40);
  }
  const_cast<TModel*>(prize->GetUnitDef()->GetFirstModel())->IsSupport = true;
  for (int32_t u = 0; u < attackers_->Count(); ++u)
    for (int32_t s = 0; s < attackers_->GetUnit(u)->Count(); ++s)
      attackers_->GetUnit(u)->GetSubUnit(s)->GetModel()->CapturePerc = 0;
  const int32_t prizeUID = prize->UID, elements = prize->Count();
  const std::string prizeName = prize->GetName();
  std::vector<int32_t> hits;
  for (int32_t s = 0; s < prize->Count(); ++s) hits.push_back(prize->GetSubUnit(s)->Hits);
  const int32_t defendersUID = defenders_->UID;
  cbtNbRoundsPerDay = 1;
  std::vector<TFaction*> factions;
  engine_->CheckBattles(region_, 0, factions);
  TUnit* taken = TForceIndex::FindUnit(prizeUID);
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(taken->GetFaction(), ardenia_);
  for (int32_t s = 0; s < taken->Count(); ++s) {
    EXPECT_EQ(taken->GetSubUnit(s)->Experience, 0);
    EXPECT_EQ(taken->GetSubUnit(s)->Hits, hits[static_cast<size_t>(s)]);
  }
  EXPECT_EQ(CountEvents(*ardenia_, UnitCaptured), 1);
  EXPECT_EQ(ardenia_->BattleSummary->OwnCaptured, elements);
  EXPECT_EQ(volskaya_->BattleSummary->OppCaptured, elements);
  EXPECT_EQ(CountLogLinesWith({"captured", prizeName}), 1);
  EXPECT_EQ(TForceIndex::FindGroup(defendersUID), nullptr);
}

// The defender is the unit of the target UID in the battle's region only: a
// unit of that UID elsewhere is nobody's defender here, and 0 names nobody.
TEST_F(BattleCheckTest, ATargetUnitOutsideTheRegionIsNoDefender) {
  ASSERT_TRUE(Ready());
  std::vector<TFaction*> factions{ardenia_, volskaya_};
  TBattleDay d = Day(factions);
  TUnit* target = defenders_->GetUnit(0);
  EXPECT_EQ(UnitInBattle(d, target->UID), target);
  EXPECT_EQ(UnitInBattle(d, 0), nullptr);
  EXPECT_EQ(UnitInBattle(d, -1), nullptr);
  const int32_t here = defenders_->StartSubSpace;
  defenders_->StartSubSpace = here + 1;
  EXPECT_EQ(TForceIndex::FindUnit(target->UID), target);
  EXPECT_EQ(UnitInBattle(d, target->UID), nullptr);
  EXPECT_EQ(StackInBattle(d, defenders_->UID), nullptr);
  defenders_->StartSubSpace = here;
  EXPECT_EQ(StackInBattle(d, defenders_->UID), defenders_);
}

// Elements that skip assaults stay out of a city battle under the city rule:
// a battle whose ground is the city battleground, as a fort battle's is the
// fort's.
TEST_F(BattleCheckTest, TheCityRuleKeepsSkipAssaultElementsOutOfACityBattle) {
  ASSERT_TRUE(Ready());
  ASSERT_NE(TerrainDefs->CityTerrain, nullptr);
  TSubUnit* rider = Element(*attackers_, 0, 0);
  rider->GetModel()->Attributes = "*SkipAssault*";
  TTerrainDef* open = RegionDefs->GetTerrainDef(region_);
  ASSERT_NE(open, TerrainDefs->CityTerrain);
  for (TTerrainDef* ground : {open, TerrainDefs->CityTerrain}) {
    ground->Combat_Units_Quota.fill(100);
    ground->Support_Units_Quota.fill(100);
  }
  attackers_->TargetFactionUID = volskaya_->UID;
  attackers_->TargetGroupUID = defenders_->UID;
  defenders_->TargetFactionUID = ardenia_->UID;
  defenders_->TargetGroupUID = attackers_->UID;
  struct Case {
    bool rule, city, skipped;
  } cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
  std::vector<TFaction*> factions{ardenia_, volskaya_};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rule) + "/" + std::to_string(c.city));
    cbtSkipCavOnAssaultCity = c.rule;
    TBattleDay d = Day(factions);
    CollectTargetingGroups(*d.Region, d.Targeting);
    SetGroupsBattleTerrain(*d.Region, d.Targeting);
    CollectBattleSubUnits(d.Targeting, d.SubUnits, true, true);
    GetRoundSubList(*engine_, factions, d.SubUnits, d.RoundList, d.Infos, c.city ? TerrainDefs->CityTerrain : open,
                    region_, 1, 0, 0, true);
    EXPECT_EQ(std::count(d.RoundList.begin(), d.RoundList.end(), rider), c.skipped ? 0 : 1);
  }
}

// A lost leader is counted once on each side: its victory points move from
// the loser to the winner and into each summary once, the element that
// destroyed it gains its experience, and it costs the loser a tenth of its
// political value in battle morale while that morale is above its floor.
TEST_F(BattleCheckTest, ALostLeaderIsCountedOnceOnEachSide) {
  ASSERT_TRUE(Ready());
  rulNationalMorale = 0;
  std::vector<TFaction*> factions{ardenia_, volskaya_};
  TBattleDay d = Day(factions);
  d.Range = 1;
  TSubUnit* gainer = Element(*defenders_, 0, 0);
  // The last whole result at or below minus a tenth of the national morale.
  const int32_t floor = static_cast<int32_t>(std::floor(-(ardenia_->GetMorale() * 10) / 100.0));
  struct Case {
    int32_t pointsBefore, moraleCost;
  } cases[] = {{0, 3}, {floor + 1, 3}, {floor, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pointsBefore);
    for (TFaction* f : {ardenia_, volskaya_}) f->BattleSummary->Reset();
    ardenia_->BattleSummary->OwnPoints = c.pointsBefore;
    const int32_t ardVP = ardenia_->GetVP(), volVP = volskaya_->GetVP(), experience = gainer->Experience;
    TLeaderLoss leader;
    leader.Hit = true;
    leader.ModelUID = 3;
    leader.VPValue = 7;
    leader.POLValue = 30;
    leader.Experience = 12;
    SettleLeaderLoss(d, ardenia_, volskaya_, gainer->UID, leader);
    const TBattleSummary& lost = *ardenia_->BattleSummary;
    const TBattleSummary& won = *volskaya_->BattleSummary;
    EXPECT_EQ(ardenia_->GetVP(), ardVP - 7);
    EXPECT_EQ(volskaya_->GetVP(), volVP + 7);
    EXPECT_EQ(lost.BattleFigure61, 7);  // victory points lost
    EXPECT_EQ(lost.BattleFigure60, 0);  // and none of its gains taken back
    EXPECT_EQ(won.BattleFigure60, 7);
    EXPECT_EQ(won.BattleFigure61, 0);
    EXPECT_EQ(lost.OwnLostAtRange.CountOf(3), 1);
    EXPECT_EQ(won.OppLostAtRange.CountOf(3), 1);
    EXPECT_EQ(gainer->Experience, experience + 12);
    EXPECT_EQ(lost.OwnPoints, c.pointsBefore - c.moraleCost);
    EXPECT_EQ(won.OppPoints, -c.moraleCost);
  }
}

// A player watching the battle waits, redrawing, while the battle report is
// open; the window-less host never waits and never draws.
TEST_F(BattleCheckTest, OnlyAWatchingPlayerWaitsForTheBattleReport) {
  ASSERT_TRUE(Ready());
  game_.PlayerFaction = ardenia_;
  ASSERT_TRUE(engine_->IsPlayerBattle(region_, nullptr));
  int32_t asked = 0, frames = 0;
  display_.IsBattleReport = [&] { return ++asked <= 3; };
  display_.RenderFrame = [&] { ++frames; };
  struct Case {
    bool host;
    int32_t asked;
  } cases[] = {{true, 0}, {false, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    BackgroundHosting = c.host;
    asked = frames = 0;
    FreshStacks();
    std::vector<TFaction*> factions;
    engine_->CheckBattles(region_, 0, factions);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(frames > 0, !c.host);
    EXPECT_EQ(game_.WatchedBattleRegion, -1);
    EXPECT_EQ(game_.Host->BusyLevel, 0);
  }
  BackgroundHosting = false;
}

// An element's battle quality test: whole, it always stands; damaged, it
// fails only when its quality and its commander's rating both fall below a
// die of 10.
TEST_F(BattleCheckTest, TheBattleQualityTestFailsADamagedElementOnTwoBadRolls) {
  ASSERT_TRUE(Ready());
  TSubUnit* element = Element(*defenders_, 0, 0);
  ASSERT_EQ(defenders_->GetLeader(), nullptr);
  const int32_t quality = element->TQ() + defenders_->GetBattleBonuses(defenders_->BattleTerrain, element).TQBonus;
  ASSERT_LT(quality, 10);
  struct Case {
    bool damaged;
    int32_t qualityRoll;
    bool passes;
  } cases[] = {{false, 10, true}, {true, quality, true}, {true, quality + 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.damaged) + "/" + std::to_string(c.qualityRoll));
    element->SetHits(c.damaged ? element->MaxHits() - 1 : element->MaxHits());
    // Without a commander the second die always beats a rating of 0.
    SetRandSeed(SeedForDraws({{10, c.qualityRoll}, {10, 0}}));
    const uint32_t seed = GetRandSeed();
    EXPECT_EQ(element->PassBattleTQTest(), c.passes);
    EXPECT_EQ(GetRandSeed() != seed, c.damaged);
  }
  // Each element takes one place of frontage, whatever the ground.
  EXPECT_EQ(element->GetFrontageCost(TerrainDefs->CityTerrain->UID, 0), 1);
}

// A unit whose elements are all destroyed leaves its stack: it is narrated as
// destroyed under its own faction, its elements are blanked out of the round
// list, control moves to the other side only when that side attacks, and the
// emptied stack is narrated and removed.
TEST_F(BattleCheckTest, ADestroyedUnitLeavesTheBattleAndItsEmptiedStackIsRemoved) {
  ASSERT_TRUE(Ready());
  ctlContested = 5;
  std::vector<TFaction*> factions{ardenia_, volskaya_};
  for (const int32_t posture : {0, 1}) {
    SCOPED_TRACE(posture);
    FreshStacks();
    game_.CombatEvents.Clear();
    TRegion* lost = volskaya_->Regions->Fetch(region_, true);
    TRegion* won = ardenia_->Regions->Fetch(region_, true);
    lost->SetControl(50);
    won->SetControl(20);
    TBattleDay d = Day(factions);
    TUnit* unit = defenders_->GetUnit(0);
    for (int32_t s = 0; s < unit->Count(); ++s) {
      d.RoundList.push_back(unit->GetSubUnit(s));
      unit->GetSubUnit(s)->SetHits(0);
    }
    d.RoundList.push_back(Element(*attackers_, 0, 0));
    const std::string unitName = unit->GetName(), stackName = defenders_->GetName();
    const int32_t unitUID = unit->UID, stackUID = defenders_->UID;
    TDuelSide defending{Element(*defenders_, 0, 0)->UID, unitUID, stackUID, volskaya_, 1, {}};
    TDuelSide attacking{Element(*attackers_, 0, 0)->UID, attackers_->GetUnit(0)->UID, attackers_->UID, ardenia_,
                        posture, {}};
    SettleUnitLosses(d, defending, attacking, false);
    EXPECT_EQ(TForceIndex::FindUnit(unitUID), nullptr);
    EXPECT_EQ(TForceIndex::FindGroup(stackUID), nullptr);
    EXPECT_EQ(std::count(d.RoundList.begin(), d.RoundList.end(), nullptr),
              static_cast<std::ptrdiff_t>(d.RoundList.size() - 1));
    const std::string volName = volskaya_->GetFactionName();
    ASSERT_EQ(game_.CombatEvents.Count(), 2);
    EXPECT_EQ(game_.CombatEvents.Keys().Get(0), cbtEventUnitDestroyed);
    EXPECT_EQ(game_.CombatEvents.Values()[0], "0|" + volName + "|" + unitName);
    EXPECT_EQ(game_.CombatEvents.Keys().Get(1), cbtEventGroupDestroyed);
    EXPECT_EQ(game_.CombatEvents.Values()[1], "0|" + volName + "|" + stackName);
    EXPECT_EQ(lost->Control, posture == 0 ? 49 : 50);
    EXPECT_EQ(won->Control, posture == 0 ? 21 : 20);
  }
}

// ---- Settling the result ----

class BattleScoreTest : public BattleCheckTest {
 protected:
  BattleScoreTest() {
    rulSimpleLoyalty = 1;
    marches_ = game_.FindFactionByTag("MAR");
    if (!Ready() || !marches_) return;
    ardenia_->Side = 1;
    volskaya_->Side = 2;
    marches_->Side = 3;
  }
  bool ScoreReady() const { return Ready() && marches_ && marches_->BattleSummary; }

  // Sets each listed faction's morale result and settles the battle.
  void Settle(std::vector<TFaction*> factions, const std::vector<int32_t>& points,
              const std::function<void()>& prepare = nullptr) {
    for (size_t i = 0; i < factions.size(); ++i) {
      factions[i]->BattleSummary->Reset();
      factions[i]->BattleSummary->OwnPoints = points[i];
      factions[i]->BattleResult = 0;
    }
    if (prepare) prepare();
    TBattleDay d = Day(factions);
    SettleBattle(d);
  }

  TFaction* marches_ = nullptr;
};

// Equal best scores between enemies leave every side undecided; a higher
// score wins against all; a side allied with the best holder shares the
// victory. Ardenia and Volskaya each have a stack standing in the region and
// the Marches none, which costs the Marches 5 against any enemy that has one.
TEST_F(BattleScoreTest, EqualBestScoresLeaveEveryoneUndecidedAndAlliesShareTheVictory) {
  ASSERT_TRUE(ScoreReady());
  struct Case {
    int32_t ardSide, volSide, marSide;
    int32_t ard, vol, mar;
    int32_t ardResult, volResult, marResult;
  } cases[] = {
      {1, 2, 3, 3, 3, 1, 0, 0, 0},    // a tie at the best score: nobody won
      {1, 2, 3, 3, 4, 1, -1, 1, -1},  // one above the tie: the best alone won
      {1, 2, 3, 4, 3, 8, 1, -1, -1},  // 4, 3 and 3: the tie is below the best and no longer counts
      {1, 2, 1, 4, 3, -2, 1, -1, 1},  // the holder's ally wins with it, whatever its score
      {1, 2, 1, 3, 1, 8, 1, -1, 1},   // allies equal at the best score are no tie
      {1, 2, 1, 3, 3, 3, 0, 0, 0},    // the holder's ally does not break a tie with an enemy
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ard) + "/" + std::to_string(c.vol) + "/" + std::to_string(c.mar));
    ardenia_->Side = c.ardSide;
    volskaya_->Side = c.volSide;
    marches_->Side = c.marSide;
    // No stack of the counting kind stands in this region: only the morale results score.
    Settle({ardenia_, volskaya_, marches_}, {c.ard, c.vol, c.mar});
    EXPECT_EQ(ardenia_->BattleResult, c.ardResult);
    EXPECT_EQ(volskaya_->BattleResult, c.volResult);
    EXPECT_EQ(marches_->BattleResult, c.marResult);
  }
}

// A side that broke off by the automatic retreat scores -5 and its enemy +5,
// while national morale counts; without it, the retreat scores nothing.
TEST_F(BattleScoreTest, AnAutomaticRetreatScoresMinusFiveAndItsEnemyPlusFive) {
  ASSERT_TRUE(ScoreReady());
  struct Case {
    int32_t moraleRule;
    int32_t ard, vol;
    int32_t ardResult;
  } cases[] = {
      {0, 5, 0, -1},   // 5 - 5 = 0 against 0 + 5: Volskaya won
      {0, 10, 0, 0},   // 5 against 5: a tie
      {0, 11, 0, 1},   // 6 against 5: Ardenia won
      {-1, 11, 0, 0},  // without morale rules neither the retreat nor the points score: a tie
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.moraleRule) + "/" + std::to_string(c.ard));
    rulNationalMorale = c.moraleRule;
    ardenia_->AutoRetreated = true;
    volskaya_->AutoRetreated = false;
    Settle({ardenia_, volskaya_}, {c.ard, c.vol});
    EXPECT_EQ(ardenia_->BattleResult, c.ardResult);
    EXPECT_EQ(volskaya_->BattleResult, -c.ardResult);
  }
}

// The winner keeps a positive morale result, the loser a negative one, each
// mirrored in the enemy's summary and appended to the faction's list; the
// winner takes a fifth of the supplies and a quarter of the prisoners.
TEST_F(BattleScoreTest, TheWinnerTakesSuppliesAndPrisonersAndBothRecordTheirMorale) {
  ASSERT_TRUE(ScoreReady());
  rulNationalMorale = 0;
  aseWSUorSteelInDB = 0;
  cbtMenPerConscriptPt = 50;
  const int32_t money = ardenia_->GetMoney(), ardMorale = ardenia_->GetMorale(), volMorale = volskaya_->GetMorale();
  ardenia_->BattleSummary->Reset();
  volskaya_->BattleSummary->Reset();
  std::vector<TFaction*> factions{ardenia_, volskaya_};
  ardenia_->BattleSummary->OwnPoints = 3;
  volskaya_->BattleSummary->OwnPoints = 1;
  TBattleSummary& won = *ardenia_->BattleSummary;
  TBattleSummary& lost = *volskaya_->BattleSummary;
  won.OppLossValue1 = 52;  // supplies taken: a fifth is 10.4
  won.OppLossValue2 = 42;  // prisoners taken: a quarter is 10.5
  lost.OwnLossValue1 = 52;
  lost.OwnLossValue2 = 42;
  TBattleDay d = Day(factions);
  SettleBattle(d);
  EXPECT_EQ(ardenia_->BattleResult, 1);
  EXPECT_EQ(volskaya_->BattleResult, -1);
  EXPECT_EQ(won.OwnPoints, 3);
  EXPECT_EQ(lost.OppPoints, 3);
  EXPECT_EQ(lost.OwnPoints, 0);  // a loser's result is never above 0
  EXPECT_EQ(ardenia_->GetMorale(), ardMorale + 3);
  EXPECT_EQ(volskaya_->GetMorale(), volMorale);
  EXPECT_EQ(ardenia_->GetMoney(), money + 10);
  EXPECT_EQ(won.OppLossValue2, 10);  // half to even
  EXPECT_EQ(ardenia_->GetPrisoners("VOL"), 10);
  EXPECT_EQ(CountEvents(*ardenia_, 106), 1);
  EXPECT_EQ(CountEvents(*ardenia_, 107), 1);
  EXPECT_EQ(won.OwnLossValue1, 0);
  EXPECT_EQ(lost.OwnLossValue1, 10);  // a loser keeps a fifth of its supplies lost
  EXPECT_EQ(lost.OwnLossValue2, 10);  // and a quarter of its men lost
  EXPECT_EQ(lost.OppLossValue2, 0);
  EXPECT_EQ(CountEvents(*ardenia_, BattleWon), 1);
  EXPECT_EQ(CountEvents(*volskaya_, BattleLost), 1);
  ASSERT_EQ(ardenia_->BattleMoraleResults.Count(), 1);
  EXPECT_EQ(ardenia_->BattleMoraleResults.Get(0), 3);
  EXPECT_EQ(volskaya_->BattleMoraleResults.Get(0), 0);
}

// The prisoners message counts conscript points: the prisoners over the men
// of a point; a setting of 0 makes no point and one above 100 never divides
// by zero.
TEST_F(BattleScoreTest, ThePrisonersMessageNeverDividesByZero) {
  ASSERT_TRUE(ScoreReady());
  struct Case {
    int32_t prisoners, menPerPoint, points;
  } cases[] = {{10, 100, 10}, {10, 50, 5}, {10, 34, 5}, {10, 1, 0}, {150, 1, 2}, {10, 0, 0}, {10, 101, 10},
               {10, -5, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.prisoners) + "/" + std::to_string(c.menPerPoint));
    EXPECT_EQ(PrisonerConscriptPoints(c.prisoners, c.menPerPoint), c.points);
  }
  // Through a won battle: the prisoners are taken either way; the message
  // comes only when they make a point.
  rulNationalMorale = 0;
  struct Settled {
    int32_t setting, messages;
  } settled[] = {{0, 0}, {101, 1}};
  for (const Settled& c : settled) {
    SCOPED_TRACE(c.setting);
    cbtMenPerConscriptPt = c.setting;
    const int32_t prisoners = ardenia_->GetPrisoners("VOL");
    Settle({ardenia_, volskaya_}, {2, 0}, [&] { ardenia_->BattleSummary->OppLossValue2 = 40; });
    EXPECT_EQ(ardenia_->BattleResult, 1);
    EXPECT_EQ(ardenia_->GetPrisoners("VOL"), prisoners + 10);
    EXPECT_EQ(CountEvents(*ardenia_, 107), c.messages);
  }
}

// One side alone, or a side without an enemy, is an error line and the
// battle goes on; it never ends the program.
TEST_F(BattleScoreTest, OneSideAloneOrASideWithoutEnemyIsAnErrorLine) {
  ASSERT_TRUE(ScoreReady());
  Settle({ardenia_}, {4});
  EXPECT_EQ(CountLogLinesWith({"[Error", "Erroneous logic while saving battle summary"}), 1);
  EXPECT_EQ(CountLogLinesWith({"Critical", "Erroneous logic"}), 0);
  EXPECT_EQ(ardenia_->BattleResult, 0);
  EXPECT_EQ(ResultMessages(*ardenia_), 0);

  ClearLog();
  marches_->Side = ardenia_->Side;
  volskaya_->Side = ardenia_->Side;
  Settle({ardenia_, marches_}, {4, 1});
  // Each side is logged when it is scored and again when its summary would be written.
  EXPECT_EQ(CountLogLinesWith({"[Error", "Erroneous logic (2) while saving battle summary"}), 4);
  EXPECT_EQ(CountLogLinesWith({"Critical", "Erroneous logic"}), 0);
  EXPECT_EQ(ResultMessages(*ardenia_), 0);
  EXPECT_EQ(ResultMessages(*marches_), 0);
}

// ---- Errors ----

// An error inside the rounds is reported with its step, the steps after the
// battle still run, the sides found are handed back, and the call does not
// report a completed battle.
TEST_F(BattleCheckTest, AnErrorInsideTheRoundsIsNeverReportedAsACompletedBattle) {
  ASSERT_TRUE(Ready());
  battle_links::TBattleLinkOverrides overrides;
  overrides.StackSurpriseChance = [](const TGroup&) -> int32_t { throw std::runtime_error("surprise lost"); };
  battle_links::SetBattleLinkOverrides(&overrides);
  attackers_->SurpriseValue = 0;
  defenders_->SurpriseValue = 0;
  std::vector<TFaction*> factions;
  EXPECT_FALSE(engine_->CheckBattles(region_, 0, factions));
  EXPECT_EQ(factions.size(), 2u);
  EXPECT_EQ(CountLogLinesWith({"TBattleEngine.CheckBattles", "Exception caught:", "surprise lost", "DebugStep: 105"}),
            1);
  EXPECT_FALSE(engine_->DefenderHit);
}

// A region that does not exist is an error of the set-up: nothing runs after
// it, and the caller still gets a list, empty.
TEST_F(BattleCheckTest, AnErrorInTheSetUpReturnsAnEmptyList) {
  ASSERT_TRUE(Ready());
  std::vector<TFaction*> factions{ardenia_};
  EXPECT_FALSE(engine_->CheckBattles(-5, 0, factions));
  EXPECT_TRUE(factions.empty());
  EXPECT_EQ(CountLogLinesWith({"TBattleEngine.CheckBattles", "Exception caught:", "DebugStep: 20"}), 1);
}

}  // namespace
}  // namespace tolk
