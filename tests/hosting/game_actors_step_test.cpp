// Tests of the game-actor steps of the turn on the demo scenario: the use limit and reset of options, a draft
// without money, inflation landing after a faction's segments, investments in order of payment, new units up to the
// force pool, and the end of the one-turn generic options.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/assets.h"
#include "core/fields.h"
#include "core/keyed_lists.h"
#include "core/random.h"
#include "definitions/factions.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/unit_defs.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "hosting/game_actors_links.h"
#include "hosting/host.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/structure.h"
#include "settings/settings.h"
#include "support/dice_seeds.h"

namespace tolk {
namespace {

constexpr int32_t ReinforcementMessageKind = 28;
constexpr int32_t ScriptMessageKind = 27;
// The Ardenian line brigade of the demo.
constexpr int32_t ActorsBrigadeDef = 4;
// The money cost that stands for none.
constexpr int32_t NoMoneyCostForTest = -999;

TComplexActor Request(int32_t count, int32_t used = 0, const std::string& key1 = "", const std::string& key2 = "") {
  TComplexActor actor;
  actor.Key1 = key1;
  actor.Key2 = key2;
  actor.Ordered = count;
  actor.InUse = used;
  return actor;
}

class GameActorsStepTest : public testing::DemoGameTest {
 protected:
  GameActorsStepTest() : game_(CreateGameSim()) {
    loaded_ = testing::LoadDemoScenario(game_, Mod);
    ardenia_ = game_.FindFactionByTag("ARD");
  }
  ~GameActorsStepTest() override { game_actors_links::SetGameActorsLinkHooks(nullptr); }

  void SetUp() override {
    ASSERT_TRUE(loaded_);
    ASSERT_NE(ardenia_, nullptr);
    for (int32_t f = 0; f < game_.Factions->Count(); ++f) {
      game_.Factions->GetFaction(f)->ActorsBuilt.Clear();
      game_.Factions->GetFaction(f)->ActorPools.Clear();
    }
    ardenia_->SetInflation(0);
    ardenia_->SetMorale(20);
    ardenia_->Events->Clear();
  }

  TComplexActor Stored(int32_t uid, const std::string& key1 = "", const std::string& key2 = "") {
    TComplexActor actor;
    ardenia_->GetComplexActor(uid, key1, actor, key2);
    return actor;
  }

  bool Step() { return game_.Host->CheckGameActorsTransaction(); }

  TGameSim& game_;
  bool loaded_ = false;
  TFaction* ardenia_ = nullptr;
};

// A request above the option's use limit waits, untouched, whatever the turn.
TEST_F(GameActorsStepTest, AnOptionPlaysOnlyWithinItsUseLimit) {
  struct Case {
    int32_t count, maxUse;
    bool plays;
  };
  for (const Case& c : {Case{1, 1, true}, Case{2, 1, false}, Case{2, 2, true}, Case{3, 2, false}}) {
    ardenia_->ActorsBuilt.Clear();
    ardenia_->SetMorale(20);
    ardenia_->PrisonerExchangeRate = 0;
    TActorPoolRec pool;
    pool.MaxUse = c.maxUse;
    pool.Param1 = 40;
    pool.Cost.Morale = 5;
    ardenia_->SetActorPool(5023, pool);
    ardenia_->ChangeComplexActorBuilt(5023, Request(c.count));
    for (int32_t turn = 0; turn < 3; ++turn) {
      game_.CurrentTurn = turn;
      ASSERT_TRUE(Step());
      // The exchange rate holds for the turn the option is played in.
      EXPECT_EQ(ardenia_->PrisonerExchangeRate, c.plays && turn < c.count ? 40 : 0) << "turn " << turn;
    }
    const TComplexActor after = Stored(5023);
    EXPECT_EQ(after.Ordered, c.count) << "count " << c.count << ", MaxUse " << c.maxUse;
    // Played once per turn while its uses stay below its count, never beyond.
    const int32_t uses = c.plays ? c.count : 0;
    EXPECT_EQ(after.InUse, uses) << "count " << c.count << ", MaxUse " << c.maxUse;
    EXPECT_EQ(ardenia_->GetMorale(), 20 - 5 * uses);
  }
}

TEST_F(GameActorsStepTest, AUsedOptionIsResetAtItsFrequencyInTheYear) {
  game_.TurnsPerYear = 12;
  struct Case {
    int32_t resetFreq;
    std::vector<int32_t> resetTurns;
  };
  for (const Case& c : {Case{4, {3, 7, 11, 15}}, Case{0, {}}, Case{5, {4, 9, 16}}}) {
    for (int32_t turn = 0; turn <= 16; ++turn) {
      ardenia_->ActorsBuilt.Clear();
      TActorPoolRec pool;
      pool.MaxUse = 1;
      pool.ResetFreq = c.resetFreq;
      ardenia_->SetActorPool(5023, pool);
      ardenia_->ChangeComplexActorBuilt(5023, Request(1, 1));
      game_.CurrentTurn = turn;
      ASSERT_TRUE(Step());
      const bool reset = std::find(c.resetTurns.begin(), c.resetTurns.end(), turn) != c.resetTurns.end();
      EXPECT_EQ(Stored(5023).Ordered, reset ? 0 : 1) << "frequency " << c.resetFreq << ", turn " << turn;
    }
  }
  // An option never played is not reset.
  ardenia_->ActorsBuilt.Clear();
  TActorPoolRec pool;
  pool.MaxUse = 1;
  pool.ResetFreq = 4;
  pool.Cost.Morale = 1000;  // more than the faction has: it cannot play
  ardenia_->SetActorPool(5023, pool);
  ardenia_->ChangeComplexActorBuilt(5023, Request(1));
  game_.CurrentTurn = 3;
  ASSERT_TRUE(Step());
  EXPECT_EQ(Stored(5023).Ordered, 1);
}

TEST_F(GameActorsStepTest, ADraftWithoutMoneyForOneVolunteerStillCostsItsMorale) {
  const int32_t volunteers = ardenia_->GetConscriptsRaised(80);  // with morale 20
  ASSERT_GE(volunteers, 2);
  struct Case {
    int32_t money;
    int32_t raised;
  };
  for (const Case& c : {Case{99, 0}, Case{100, 1}, Case{100 * volunteers - 1, volunteers - 1},
                        Case{100 * volunteers, volunteers}}) {
    ardenia_->ActorsBuilt.Clear();
    ardenia_->SetMorale(20);
    ardenia_->SetMoney(c.money);
    ardenia_->SetConscripts(0);
    TActorPoolRec pool;
    pool.MaxUse = 1;
    pool.Param1 = 80;
    pool.Cost.Money = 100;
    pool.Cost.Morale = 5;
    ardenia_->SetActorPool(5000, pool);
    ardenia_->ChangeComplexActorBuilt(5000, Request(1));
    ASSERT_TRUE(Step());
    EXPECT_EQ(ardenia_->GetMorale(), 15) << "money " << c.money;
    EXPECT_EQ(ardenia_->GetConscripts(), c.raised) << "money " << c.money;
    EXPECT_EQ(ardenia_->GetMoney(), c.money - 100 * c.raised) << "money " << c.money;
    EXPECT_EQ(Stored(5000).InUse, c.raised > 0 ? 1 : 0) << "money " << c.money;
    EXPECT_EQ(Stored(5000).Ordered, 1);
  }
}

// A minority policy played before the draft raises prices only once the faction's segments are done.
TEST_F(GameActorsStepTest, OptionsInflationLandsAfterAllOfAFactionsSegments) {
  TActorPoolRec minority;
  minority.MaxUse = 1;
  minority.Cost.Inflation = 50;
  ardenia_->SetActorPool(5006, minority);
  ardenia_->ChangeComplexActorBuilt(5006, Request(1));
  TActorPoolRec draft;
  draft.MaxUse = 1;
  draft.Param1 = 80;
  draft.Cost.Money = 100;
  ardenia_->SetActorPool(5000, draft);
  ardenia_->ChangeComplexActorBuilt(5000, Request(1));
  const int32_t volunteers = ardenia_->GetConscriptsRaised(80);
  ASSERT_GT(volunteers, 0);
  ardenia_->SetMoney(100 * volunteers);
  ardenia_->SetConscripts(0);
  ASSERT_TRUE(Step());
  EXPECT_EQ(ardenia_->GetConscripts(), volunteers);
  EXPECT_EQ(ardenia_->GetMoney(), 0);
  EXPECT_EQ(ardenia_->GetInflation(), 50);
  EXPECT_EQ(Stored(5006).InUse, 1);
}

// Two enemies that both take the exchange option return the prisoners each holds, at its own rate, halves to even.
TEST_F(GameActorsStepTest, EnemiesThatBothExchangeReturnTheirPrisoners) {
  TFaction* enemy = nullptr;
  for (int32_t f = 0; f < game_.Factions->Count() && !enemy; ++f) {
    TFaction* other = game_.Factions->GetFaction(f);
    if (other != ardenia_ && other->GetFactionKind() == ardenia_->GetFactionKind()) enemy = other;
  }
  ASSERT_NE(enemy, nullptr);
  // The enemy's nations; Ardenia holds prisoners of the first only.
  enemy->GetFactionDef()->NativeTag = "ZZQ|ZZR";
  if (!ardenia_->IsEnemyOf(enemy)) ardenia_->DeclareWarTo(enemy);
  ASSERT_TRUE(ardenia_->IsEnemyOf(enemy));
  const std::string tag = GetField(enemy->GetNativeTag(), 1, '|');
  struct Case {
    int32_t held, rate, returned;
    bool enemyTakesIt;
  };
  const Case cases[] = {{10, 50, 5, true}, {1, 50, 0, true}, {3, 50, 2, true}, {5, 50, 2, true}, {10, 50, 0, false}};
  for (const Case& c : cases) {
    for (TFaction* side : {ardenia_, enemy}) {
      side->ActorsBuilt.Clear();
      side->ActorPools.Clear();
      side->Events->Clear();
    }
    TActorPoolRec pool;
    pool.MaxUse = 1;
    pool.Param1 = c.rate;
    pool.MsgString = "Returned \xA4 to \xA4";
    pool.SParam1 = "Got \xA4 from \xA4";
    ardenia_->SetActorPool(5023, pool);
    ardenia_->ChangeComplexActorBuilt(5023, Request(1));
    if (c.enemyTakesIt) {
      enemy->SetActorPool(5023, pool);
      enemy->ChangeComplexActorBuilt(5023, Request(1));
    }
    ardenia_->ChangePrisoners(tag, c.held - ardenia_->GetPrisoners(tag));
    const int32_t conscripts = enemy->GetConscripts();
    ASSERT_TRUE(Step());
    EXPECT_EQ(ardenia_->GetPrisoners(tag), c.held - c.returned) << "held " << c.held;
    EXPECT_EQ(enemy->GetConscripts() - conscripts, c.returned) << "held " << c.held;
  }
}

// Settling the same orders from the same game with the same seed gives the same factions, line for line.
TEST_F(GameActorsStepTest, SettlingTheSameOrdersTwiceGivesTheSameFactions) {
  const auto settle = [this]() {
    TextLines all;
    EXPECT_TRUE(testing::LoadDemoScenario(game_, Mod));
    TFaction* ard = game_.FindFactionByTag("ARD");
    if (!ard) return all;
    TRegion* capital = ard->GetCapitalRegion(true, false);
    game_actors_links::TGameActorsLinkHooks hooks;
    hooks.DeployRegion = [capital](TFaction&, const TUnitDef&) { return capital; };
    hooks.InvestmentRegion = [capital](TFaction&, int32_t) { return capital; };
    game_actors_links::SetGameActorsLinkHooks(&hooks);
    ard->GetFactionDef()->ForeignEntryKind = 1;
    ard->SetMoney(1000000);
    ard->SetWSU(100000);
    ard->SetManufactured(100000);
    ard->SetConscripts(100000);
    TActorPoolRec draft;
    draft.MaxUse = 1;
    draft.Param1 = 60;
    draft.Cost.Money = 10;
    ard->SetActorPool(5000, draft);
    ard->ChangeComplexActorBuilt(5000, Request(1));
    TActorPoolRec entry;
    entry.MaxUse = 1;
    entry.Param1 = 50;
    entry.Param2 = 10;
    entry.Param3 = 6;
    ard->SetActorPool(5021, entry);
    ard->ChangeComplexActorBuilt(5021, Request(1));
    ard->ForcePools.SetValue(ActorsBrigadeDef, ard->GetUnitDefCount(ActorsBrigadeDef, true) + 2, false, false);
    ard->ChangeSimpleActorBuilt(ActorsBrigadeDef, 2);
    for (int32_t a = 0; Areas && a < Areas->Count(); ++a)
      if (game_.RegionCmns->GetCityLevelsOfFactionInArea(ard->UID, a, true) > 0) {
        ard->ChangeComplexActorBuilt(5102, Request(2, 0, std::to_string(a)));
        break;
      }
    SetRandSeed(4242);
    EXPECT_TRUE(game_.Host->CheckGameActorsTransaction());
    game_actors_links::SetGameActorsLinkHooks(nullptr);
    TFactionBlockContext context;
    for (int32_t f = 0; f < game_.Factions->Count(); ++f) {
      TextLines lines;
      EXPECT_TRUE(game_.Factions->GetFaction(f)->Serialize(lines, context));
      all.insert(all.end(), lines.begin(), lines.end());
    }
    return all;
  };
  const TextLines first = settle();
  const TextLines second = settle();
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first, second);
}

// A financial option plays only when its morale can be paid; it brings money and tells the strongest enemy.
TEST_F(GameActorsStepTest, AFinancialOptionPaysItsMoraleAndTellsTheEnemy) {
  const int32_t levels = game_.RegionCmns->GetCityLevelsOfFaction(ardenia_->UID, true);
  ASSERT_GT(levels, 0);
  TFaction* enemy = nullptr;
  for (int32_t f = 0; f < game_.Factions->Count() && !enemy; ++f)
    if (game_.Factions->GetFaction(f) != ardenia_) enemy = game_.Factions->GetFaction(f);
  ASSERT_NE(enemy, nullptr);
  struct Case {
    int32_t moraleCost;
    bool plays;
  };
  for (const Case& c : {Case{20, true}, Case{21, false}}) {
    ardenia_->ActorsBuilt.Clear();
    ardenia_->SetMorale(20);
    ardenia_->SetMoney(0);
    // The yield reads the morale left after paying: the victory points carry it.
    ardenia_->SetVP(100);
    ardenia_->StrongestEnemyUID = enemy->UID;
    enemy->Events->Clear();
    ardenia_->Events->Clear();
    TActorPoolRec pool;
    pool.MaxUse = 1;
    pool.Param1 = 1;
    pool.Param2 = 100;  // at most the city levels
    pool.Cost.Morale = c.moraleCost;
    pool.Title = "Crown Loan";
    pool.MsgString = "Raised \xA4";
    ardenia_->SetActorPool(5008, pool);
    ardenia_->ChangeComplexActorBuilt(5008, Request(1));
    // The yield's base is the city levels and the VP income; the loan caps
    // its efficiency at 100 %.
    const int32_t base = levels + ardenia_->CalcVPIncome();
    ASSERT_TRUE(Step());
    EXPECT_EQ(ardenia_->GetMoney(), c.plays ? base : 0) << "morale cost " << c.moraleCost;
    EXPECT_EQ(ardenia_->GetMorale(), c.plays ? 0 : 20) << "morale cost " << c.moraleCost;
    EXPECT_EQ(Stored(5008).InUse, c.plays ? 1 : 0);
    EXPECT_EQ(testing::CountEvents(*ardenia_, ScriptMessageKind), c.plays ? 1 : 0);
    EXPECT_EQ(testing::CountEvents(*enemy, ScriptMessageKind), c.plays ? 1 : 0);
  }
}

TEST_F(GameActorsStepTest, MovingTheCapitalOfAFactionWithoutOneIsDropped) {
  TActorPoolRec pool;
  pool.MaxUse = 1;
  ardenia_->SetActorPool(5017, pool);
  ardenia_->ChangeComplexActorBuilt(5017, Request(1));
  ardenia_->GetFactionDef()->MaxCapitalNb = 0;
  ASSERT_TRUE(Step());
  EXPECT_EQ(Stored(5017).Ordered, 0);
}

// A replacement order for a pool with no room left (its maximum comes from the units fielded) is removed
// without paying anything; one of no count is removed too.
TEST_F(GameActorsStepTest, ReplacementsWithoutRoomAreDropped) {
  ardenia_->SetMoney(5000);
  ardenia_->ChangeComplexActorBuilt(5100, Request(2, 0, "ZZQ", "23"));
  ardenia_->ActorsBuilt.Add(5100, TFaction::ComplexActorToStr(Request(0, 0, "ZZQ", "32")));
  ASSERT_TRUE(Step());
  EXPECT_EQ(ardenia_->ActorsBuilt.Count(), 0);
  EXPECT_EQ(ardenia_->GetMoney(), 5000);
}

// The capital moves to the best objective city the faction holds loyal (50): the option names the first, second
// or third, a missing one standing in for the one before; with one capital allowed the old one's value is kept.
TEST_F(GameActorsStepTest, TheCapitalMovesToTheObjectiveCityTheOptionNames) {
  int32_t cityUID = -1;
  for (int32_t i = 0; i < ardenia_->Regions->Count() && cityUID < 0; ++i) {
    TRegion* record = ardenia_->Regions->Get(i);
    if (record->GetCity() && !ardenia_->IsCapitalRegion(record->UID)) cityUID = record->UID;
  }
  ASSERT_GE(cityUID, 0);
  struct Case {
    int32_t uid, maxCapitals, loyalty;
    bool moves;
  };
  const Case cases[] = {{5017, 2, 60, true}, {5019, 2, 60, true}, {5017, 1, 60, true},
                        {5017, 2, 50, true}, {5017, 2, 49, false}};
  for (const Case& c : cases) {
    ASSERT_TRUE(testing::LoadDemoScenario(game_, Mod));
    ardenia_ = game_.FindFactionByTag("ARD");
    ardenia_->ActorsBuilt.Clear();
    ardenia_->ActorPools.Clear();
    ardenia_->Objectives.Clear();
    ardenia_->SetMorale(20);
    ardenia_->Regions->Fetch(cityUID, true)->Loyalty = c.loyalty;
    ardenia_->Objectives.SetValue(cityUID, 3, false, false);
    ardenia_->GetFactionDef()->MaxCapitalNb = c.maxCapitals;
    const TRegion* old = ardenia_->GetCapitalRegion(false, false);
    ASSERT_NE(old, nullptr);
    const int32_t oldUID = old->UID;
    const int32_t oldValue = ardenia_->CapitalRegions.GetValue(oldUID);
    TActorPoolRec pool;
    pool.MaxUse = 1;
    pool.Cost.Morale = 2;
    ardenia_->SetActorPool(c.uid, pool);
    ardenia_->ChangeComplexActorBuilt(c.uid, Request(1));
    ASSERT_TRUE(Step());
    const std::string label = "option " + std::to_string(c.uid) + ", loyalty " + std::to_string(c.loyalty);
    EXPECT_EQ(ardenia_->CapitalRegions.HasKey(cityUID), c.moves) << label;
    EXPECT_EQ(Stored(c.uid).Ordered, c.moves ? 1 : 0) << label;
    if (!c.moves) continue;
    EXPECT_EQ(ardenia_->CapitalRegions.GetValue(cityUID), c.maxCapitals == 1 ? oldValue : 5) << label;
    EXPECT_EQ(ardenia_->CapitalRegions.HasKey(oldUID), c.maxCapitals != 1) << label;
    EXPECT_EQ(Stored(c.uid).InUse, 1) << label;
    EXPECT_EQ(ardenia_->GetMorale(), 18) << label;
  }
}

class GameActorsInvestmentTest : public GameActorsStepTest {
 protected:
  void SetUp() override {
    GameActorsStepTest::SetUp();
    for (int32_t a = 0; Areas && a < Areas->Count() && area_ < 0; ++a)
      if (game_.RegionCmns->GetCityLevelsOfFactionInArea(ardenia_->UID, a, true) > 0) area_ = a;
    ASSERT_GE(area_, 0);
    capital_ = ardenia_->GetCapitalRegion(true, false);
    ASSERT_NE(capital_, nullptr);
    hooks_.InvestmentRegion = [this](TFaction&, int32_t) {
      ++picks_;
      return capital_;
    };
    game_actors_links::SetGameActorsLinkHooks(&hooks_);
  }

  int32_t area_ = -1;
  TRegion* capital_ = nullptr;
  int32_t picks_ = 0;
  game_actors_links::TGameActorsLinkHooks hooks_;
};

// Of two investments, the one walked first that cannot be paid leaves both unplayed this turn.
TEST_F(GameActorsInvestmentTest, AnUnpaidInvestmentLeavesTheLaterOnesWaiting) {
  TAssetsRec cost;
  ardenia_->GetAreaActorCost(area_, 1, cost);
  ASSERT_GT(cost.Money, 0);
  struct Case {
    int32_t money;
    bool firstPlays;
  };
  for (const Case& c : {Case{cost.Money - 1, false}, Case{cost.Money, true}}) {
    ardenia_->ActorsBuilt.Clear();
    picks_ = 0;
    ardenia_->SetMoney(c.money);
    ardenia_->SetWSU(cost.WarSupply);
    const std::string area = std::to_string(area_);
    ardenia_->ChangeComplexActorBuilt(5102, Request(1, 0, area, "later"));
    ardenia_->ChangeComplexActorBuilt(5102, Request(1, 0, area, "first"));  // walked first
    ASSERT_TRUE(Step());
    EXPECT_EQ(picks_, c.firstPlays ? 3 : 0) << "money " << c.money;
    EXPECT_EQ(Stored(5102, area, "first").Ordered, c.firstPlays ? 1 : 0) << "money " << c.money;
    // The later one is never reached: unpaid, or removed for want of money after the first.
    EXPECT_EQ(Stored(5102, area, "later").Ordered, c.firstPlays ? 0 : 1) << "money " << c.money;
    EXPECT_EQ(ardenia_->GetMoney(), c.firstPlays ? 0 : c.money);
  }
}

// The three gains of an investment are drawn in order (supply, ammunition, war supply), each chance at its
// floor for a city of level 1: 15, 10 and 5 in a hundred.
TEST_F(GameActorsInvestmentTest, InvestmentGainsAreDrawnInOrderAgainstTheirChances) {
  TStructure* city = capital_->GetCity();
  ASSERT_NE(city, nullptr);
  city->Level = 1;
  if (TStructure* harbour = capital_->GetHarbor()) harbour->Level = 1;
  TAssetsRec cost;
  ardenia_->GetAreaActorCost(area_, 1, cost);
  struct Case {
    std::vector<testing::DiceDraw> draws;
    int32_t supply, ammo, warSupply, kind;
  };
  const Case cases[] = {
      {{{100, 15}, {12, 2}, {100, 10}, {5, 1}, {100, 5}, {3, 3}}, 24, 10, 4, 116},
      {{{100, 16}, {100, 11}, {100, 6}}, 0, 0, 0, -1},
      {{{100, 16}, {100, 10}, {5, 5}, {100, 6}}, 0, 6, 0, 111},
      {{{100, 1}, {12, 12}, {100, 11}, {100, 5}, {3, 1}}, 14, 0, 2, 114},
  };
  for (const Case& c : cases) {
    ardenia_->ActorsBuilt.Clear();
    ardenia_->Events->Clear();
    ardenia_->SetMoney(cost.Money);
    ardenia_->SetWSU(cost.WarSupply);
    TRegionCmn* shared = game_.RegionCmns->Get(capital_->UID);
    ASSERT_NE(shared, nullptr);
    const int32_t supply = shared->SupplyProd, ammo = shared->AmmoProd, warSupply = shared->WSUProd;
    ardenia_->ChangeComplexActorBuilt(5102, Request(1, 0, std::to_string(area_)));
    SetRandSeed(testing::SeedForDraws(c.draws));
    ASSERT_TRUE(Step());
    EXPECT_EQ(shared->SupplyProd - supply, c.supply);
    EXPECT_EQ(shared->AmmoProd - ammo, c.ammo);
    EXPECT_EQ(shared->WSUProd - warSupply, c.warSupply);
    EXPECT_EQ(testing::CountEvents(*ardenia_, c.kind), c.kind < 0 ? 0 : 1);
    // The investment stays ordered and is played again next turn.
    EXPECT_EQ(Stored(5102, std::to_string(area_)).Ordered, 1);
  }
}

TEST_F(GameActorsInvestmentTest, ALoyaltyCampaignOfAnUnknownIntensityChangesNothingButStays) {
  const int32_t vp = ardenia_->GetVP();
  std::vector<int32_t> loyalties;
  const TArea* area = Areas->Get(area_);
  for (int32_t r = 0; r < area->Count(); ++r) loyalties.push_back(ardenia_->Regions->Fetch(area->Get(r), true)->GetLoyalty());
  ardenia_->ChangeComplexActorBuilt(5101, Request(3, 0, std::to_string(area_)));
  ASSERT_TRUE(Step());
  EXPECT_EQ(ardenia_->GetVP(), vp);
  for (int32_t r = 0; r < area->Count(); ++r)
    EXPECT_EQ(ardenia_->Regions->Fetch(area->Get(r), true)->GetLoyalty(), loyalties[static_cast<size_t>(r)]);
  EXPECT_EQ(Stored(5101, std::to_string(area_)).Ordered, 3);
  // An area the faction holds no city in, or no area at all, drops the campaign.
  ardenia_->ActorsBuilt.Clear();
  ardenia_->ChangeComplexActorBuilt(5101, Request(1, 0, std::to_string(Areas->Count())));
  ardenia_->ChangeComplexActorBuilt(5101, Request(1, 0, "-1"));
  ASSERT_TRUE(Step());
  EXPECT_EQ(ardenia_->ActorsBuilt.Count(), 0);
}

// Without a strongest enemy a foreign entry option of the second kind changes nothing, its costs still paid.
TEST_F(GameActorsStepTest, ForeignEntryAgainstNoEnemyOnlyCosts) {
  ardenia_->GetFactionDef()->ForeignEntryKind = 2;
  ardenia_->StrongestEnemyUID = -1;
  TActorPoolRec pool;
  pool.MaxUse = 1;
  pool.Param1 = 100;
  pool.Param2 = 10;
  pool.Cost.Morale = 4;
  pool.Cost.Money = NoMoneyCostForTest;
  ardenia_->SetActorPool(5020, pool);
  ardenia_->ChangeComplexActorBuilt(5020, Request(1));
  ardenia_->SetMoney(0);
  const int32_t entry = ardenia_->GetForeignEntry();
  ASSERT_TRUE(Step());
  EXPECT_EQ(ardenia_->GetMorale(), 16);
  EXPECT_EQ(ardenia_->GetMoney(), 0);
  EXPECT_EQ(ardenia_->GetForeignEntry(), entry);
  EXPECT_EQ(Stored(5020).InUse, 1);
  // A faction that cannot alter foreign entry loses the order.
  ardenia_->GetFactionDef()->ForeignEntryKind = 0;
  ardenia_->ActorsBuilt.Clear();
  ardenia_->ChangeComplexActorBuilt(5020, Request(1));
  ASSERT_TRUE(Step());
  EXPECT_EQ(Stored(5020).Ordered, 0);
}

class GameActorsReinforcementTest : public GameActorsStepTest {
 protected:
  void SetUp() override {
    GameActorsStepTest::SetUp();
    region_ = ardenia_->GetCapitalRegion(true, false);
    ASSERT_NE(region_, nullptr);
    hooks_.DeployRegion = [this](TFaction&, const TUnitDef&) { return region_; };
    game_actors_links::SetGameActorsLinkHooks(&hooks_);
    ardenia_->SetManufactured(1000000);
    ardenia_->SetMoney(1000000);
    ardenia_->SetConscripts(1000000);
    ardenia_->SetOfficers(1000000);
    ardenia_->SetWSU(1000000);
  }

  TRegion* region_ = nullptr;
  game_actors_links::TGameActorsLinkHooks hooks_;
};

TEST_F(GameActorsReinforcementTest, NewUnitsAreRaisedUpToTheForcePool) {
  for (int32_t extra : {0, 1}) {
    // Only the room the pool leaves over the units fielded now counts.
    const int32_t before = ardenia_->GetUnitDefCount(ActorsBrigadeDef, true);
    ardenia_->ForcePools.SetValue(ActorsBrigadeDef, before + 2, false, false);
    const int32_t room = ardenia_->GetUnitPoolLimit(ActorsBrigadeDef, false) - before;
    ASSERT_GE(room, 1);
    ardenia_->ActorsBuilt.Clear();
    ardenia_->Events->Clear();
    const int32_t stacks = ardenia_->GroupCount();
    ardenia_->ChangeSimpleActorBuilt(ActorsBrigadeDef, room + extra);
    ASSERT_TRUE(Step());
    EXPECT_EQ(ardenia_->GetUnitDefCount(ActorsBrigadeDef, true) - before, room) << "ordered room + " << extra;
    EXPECT_EQ(ardenia_->GetSimpleActorBuilt(ActorsBrigadeDef), extra) << "ordered room + " << extra;
    // Units of one kind raised in one region share a new stack.
    EXPECT_EQ(ardenia_->GroupCount() - stacks, 1);
    EXPECT_EQ(testing::CountEvents(*ardenia_, ReinforcementMessageKind), 1);
  }
}

TEST_F(GameActorsReinforcementTest, AnOrderBeyondTheTreasuryIsRemoved) {
  const int32_t fielded = ardenia_->GetUnitDefCount(ActorsBrigadeDef, true);
  ardenia_->ForcePools.SetValue(ActorsBrigadeDef, fielded + 5, false, false);
  TAssetsRec cost;
  ardenia_->GetUnitDefCost(ActorsBrigadeDef, cost);
  ASSERT_GT(cost.Money, 0);
  ardenia_->SetMoney(cost.Money * 2 - 1);  // one unit, not two
  ardenia_->ChangeSimpleActorBuilt(ActorsBrigadeDef, 3);
  ASSERT_TRUE(Step());
  EXPECT_EQ(ardenia_->GetUnitDefCount(ActorsBrigadeDef, true) - fielded, 1);
  EXPECT_EQ(ardenia_->GetSimpleActorBuilt(ActorsBrigadeDef), 0);
}

TEST_F(GameActorsStepTest, TransportAssetsAreBoughtWhileTheyCanBePaidAndTheOrderGoes) {
  int32_t money = 0, warSupply = 0;
  ardenia_->GetRailAssetCosts(money, warSupply);
  const int32_t pool = ardenia_->GetRailPool();
  ardenia_->SetWSU(warSupply * 3);
  ardenia_->SetMoney(money * 2);
  ardenia_->ChangeSimpleActorBuilt(5015, 3);
  ASSERT_TRUE(Step());
  const int32_t bought = money > 0 ? 2 : 3;
  EXPECT_EQ(ardenia_->GetRailPool() - pool, 10 * bought);
  EXPECT_EQ(ardenia_->GetSimpleActorBuilt(5015), 0);
}

TEST_F(GameActorsStepTest, GenericOptionsLastOneTurn) {
  ardenia_->ChangeComplexActorBuilt(5025, Request(1, 0, "Grain"));
  ardenia_->ChangeComplexActorBuilt(5050, Request(1));
  ardenia_->ChangeComplexActorBuilt(5024, Request(1));
  ardenia_->ChangeComplexActorBuilt(5051, Request(1));
  ASSERT_TRUE(game_.Host->ResetGenericOptionsTransaction());
  EXPECT_EQ(Stored(5025, "Grain").Ordered, 0);
  EXPECT_EQ(Stored(5050).Ordered, 0);
  EXPECT_EQ(Stored(5024).Ordered, 1);
  EXPECT_EQ(Stored(5051).Ordered, 1);
}

}  // namespace
}  // namespace tolk
