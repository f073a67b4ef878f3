// Tests of a faction's regional decision queue on the demo scenario: uses left, queuing, expiry, the cost test, the relative base, special costs and the orders file's queue.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/assets.h"
#include "core/keyed_lists.h"
#include "core/save_blocks.h"
#include "definitions/region_decisions.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "map/areas.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {
namespace {

// Exercises how a faction queues regional decisions, pays for them, and drops or keeps them over
// the turns. Each test adds its own definitions to the loaded scenario's table and uses the
// returned number as the key for queue, uses and costs. Validity comes back as a code, 0 for
// valid, and several different refusals share a code. The last argument of IsRgnDecisionActValid
// tells a new request (true) from an entry already in the queue (false), so tests of expiry must
// queue first. The tests share the two Ardenian regions and the current turn, 5, chosen in the
// constructor.
class DecisionQueueTest : public testing::DemoGameTest {
 protected:
  DecisionQueueTest() : game_(CreateGameSim()) {
    loaded_ = testing::LoadDemoScenario(game_, Mod);
    // Set after the load, so that values the scenario may bring do not decide the results.
    rulSimpleLoyalty = false;
    rulExploration = 0;
    ardenia_ = game_.FindFactionByTag("ARD");
    volskaya_ = game_.FindFactionByTag("VOL");
    // Takes the first two Ardenian land regions with a transport level of at most 4: the first
    // match fills region_, the next fills second_ and ends the loop. With too few matches second_
    // stays -1, which is why tests that need both assert on it first.
    for (int32_t r = 0; r < game_.RegionCmns->Count() && second_ < 0; ++r) {
      if (!RegionDefs->IsLandRegion(r) || game_.RegionCmns->GetOwner(r) != ardenia_) continue;
      if (game_.RegionCmns->Get(r)->TransportLvl > 4) continue;
      (region_ < 0 ? region_ : second_) = r;
    }
    game_.CurrentTurn = 5;
  }

  // A decision of the scenario's table made by the test, valid anywhere on land.
  int32_t AddDecision(const std::function<void(TRgnDecisionDef&)>& set) {
    // These values are set before the callback runs, so a test can override any of them. With
    // Duration 3, an entry queued in turn 5 is still valid in turns 6 and 7.
    auto def = std::make_unique<TRgnDecisionDef>();
    def->Name = "Test decision";
    def->Kind = 1;
    def->Duration = 3;
    set(*def);
    // Assigned after the callback, so a test cannot upset it: the count before the insertion is
    // the number of the next place in the table.
    def->UID = game_.RgnDecisionDefs->Count();
    return game_.RgnDecisionDefs->Add(std::move(def));
  }

  TRegion& Record(int32_t region) { return *ardenia_->Regions->Fetch(region, true); }

  TGameSim& game_;
  bool loaded_ = false;
  TFaction* ardenia_ = nullptr;
  TFaction* volskaya_ = nullptr;
  int32_t region_ = -1;
  int32_t second_ = -1;
};

TEST_F(DecisionQueueTest, OneEntryPerRegionAndEveryEntryCountsAgainstTheUses) {
  ASSERT_TRUE(loaded_);
  ASSERT_GE(second_, 0);
  const int32_t d = AddDecision([](TRgnDecisionDef&) {});
  ardenia_->ChangeRgnDecisionFP(d, 3);
  EXPECT_EQ(ardenia_->IsRgnDecisionActValid(region_, d, 5, true), 0);
  EXPECT_TRUE(ardenia_->AddRgnDecisionAct(region_, d, 5));
  EXPECT_FALSE(ardenia_->AddRgnDecisionAct(region_, d, 5));
  // Code 23 here means the decision is already queued in this region. The same decision is still
  // valid in second_, as the limit is one entry for each pair of region and decision.
  EXPECT_EQ(ardenia_->IsRgnDecisionActValid(region_, d, 5, true), 23);
  EXPECT_EQ(ardenia_->IsRgnDecisionActValid(second_, d, 5, true), 0);
  EXPECT_TRUE(ardenia_->AddRgnDecisionAct(second_, d, 5));
  EXPECT_EQ(ardenia_->DecisionQueue.Count(), 2);
  // With false the count is net of queued entries, 3 - 2 = 1; with true it is the full grant of 3.
  // Removing an entry therefore gives its use back without touching the grant.
  EXPECT_EQ(ardenia_->GetRgnDecisionFP(d, false), 1);
  EXPECT_EQ(ardenia_->GetRgnDecisionFP(d, true), 3);
  EXPECT_TRUE(ardenia_->HasRgnDecisionActIn(second_));
  EXPECT_EQ(ardenia_->GetRgnDecisionActTurn(second_, d), 5);

  EXPECT_TRUE(ardenia_->RemRgnDecisionAct(region_, d));
  EXPECT_FALSE(ardenia_->RemRgnDecisionAct(region_, d));
  EXPECT_FALSE(ardenia_->HasRgnDecisionActIn(region_));
  EXPECT_EQ(ardenia_->GetRgnDecisionFP(d, false), 2);

  // Uses falling to 0 leave the list, and an entry below 1 never enters it.
  ardenia_->ChangeRgnDecisionFP(d, -2);
  // The grant falls from 3 to 1 although one entry is still queued; queued entries do not hold it
  // up.
  EXPECT_EQ(ardenia_->GetRgnDecisionFP(d, true), 1);
  ardenia_->ChangeRgnDecisionFP(d, -1);
  EXPECT_FALSE(ardenia_->DecisionUses.HasKey(d));
  ardenia_->ChangeRgnDecisionFP(d, 0);
  EXPECT_FALSE(ardenia_->DecisionUses.HasKey(d));
}

// The standing record a summary keeps of a faction in a region marks a queued decision there, whether the summary
// comes from the rebuild of every region or of one, and for a faction that queues none at all as well.
TEST_F(DecisionQueueTest, TheRegionSummariesMarkTheRegionsWhereADecisionIsQueued) {
  ASSERT_TRUE(loaded_);
  ASSERT_GE(second_, 0);
  ASSERT_NE(volskaya_, nullptr);
  ASSERT_EQ(ardenia_->DecisionQueue.Count(), 0);
  ASSERT_EQ(volskaya_->DecisionQueue.Count(), 0);
  const int32_t d = AddDecision([](TRgnDecisionDef&) {});
  ardenia_->ChangeRgnDecisionFP(d, 3);
  // A missing summary gives -1, which matches neither 0 nor 1, so it cannot pass for an unmarked
  // region.
  const auto marked = [this](int32_t region, TFaction* faction) {
    const TRegionInfos* infos = game_.RegionCmns->GetRegionInfos(region, faction);
    return infos ? infos->HasDecision : -1;
  };

  // The marks are worked out by a rebuild, so each change of the queue below is followed by one
  // before the marks are read.
  game_.CalcRegionCommons(RegionCommonsFull);
  EXPECT_EQ(marked(region_, ardenia_), 0);
  EXPECT_EQ(marked(region_, volskaya_), 0);

  ASSERT_TRUE(ardenia_->AddRgnDecisionAct(region_, d, 5));
  game_.CalcRegionCommons(RegionCommonsFull);
  EXPECT_EQ(marked(region_, ardenia_), 1);
  EXPECT_EQ(marked(second_, ardenia_), 0);
  EXPECT_EQ(marked(region_, volskaya_), 0);
  EXPECT_EQ(marked(second_, volskaya_), 0);

  ASSERT_TRUE(ardenia_->AddRgnDecisionAct(second_, d, 5));
  // Rebuilds the summary of second_ alone, to show that the single-region path sets the mark as
  // the full one does.
  game_.RegionCmns->Update(second_, RegionUpdateGroups);
  EXPECT_EQ(marked(second_, ardenia_), 1);
  EXPECT_EQ(marked(second_, volskaya_), 0);

  ASSERT_TRUE(ardenia_->RemRgnDecisionAct(region_, d));
  ASSERT_TRUE(ardenia_->RemRgnDecisionAct(second_, d));
  ASSERT_EQ(ardenia_->DecisionQueue.Count(), 0);
  // Both entries are gone, but this refreshes second_ only; region_ is read after the full rebuild
  // that follows.
  game_.RegionCmns->Update(second_, RegionUpdateGroups);
  EXPECT_EQ(marked(second_, ardenia_), 0);
  game_.CalcRegionCommons(RegionCommonsFull);
  EXPECT_EQ(marked(region_, ardenia_), 0);
}

TEST_F(DecisionQueueTest, AQueuedEntryExpiresAfterItsDurationUnlessEndless) {
  ASSERT_TRUE(loaded_);
  ASSERT_GE(region_, 0);
  struct Case {
    int32_t Duration;
    int32_t Turn;
    int32_t Code;
  };
  // Queued in turn 5.
  const Case cases[] = {{3, 7, 0}, {3, 8, 1}, {1, 5, 0}, {1, 6, 1}, {999, 1003, 0}, {999, 5000, 0}, {998, 1003, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Duration << " turn " << c.Turn);
    // A fresh decision for each case, because the entries of earlier cases stay queued in the same
    // region and a repeated pair would be refused.
    const int32_t d = AddDecision([&](TRgnDecisionDef& def) { def.Duration = c.Duration; });
    ASSERT_TRUE(ardenia_->AddRgnDecisionAct(region_, d, 5));
    EXPECT_EQ(ardenia_->IsRgnDecisionActValid(region_, d, c.Turn, false), c.Code);
  }
}

TEST_F(DecisionQueueTest, TheCostIsTestedOnlyInTheTurnOfQueuing) {
  ASSERT_TRUE(loaded_);
  ASSERT_GE(region_, 0);
  const int32_t d = AddDecision([](TRgnDecisionDef& def) {
    def.Duration = 5;
    def.InputCostAbs.Money = 1000;
  });
  struct Case {
    int32_t Money;
    int32_t QueuedTurn;  // -1: a new request
    int32_t Code;
  };
  // Money equal to the cost is enough; one less gives code 12, both for a new request and for an
  // entry queued in turn 5. Entries from turns 3 and 4 pass even with no money, since the cost is
  // no longer tested.
  const Case cases[] = {{1000, -1, 0}, {999, -1, 12}, {1000, 5, 0}, {999, 5, 12}, {999, 4, 0}, {0, 3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Money << " queued " << c.QueuedTurn);
    // The result is ignored on purpose: in the first cases nothing is queued yet. The removal lets
    // the next case queue the same decision with another turn.
    ardenia_->RemRgnDecisionAct(region_, d);
    ardenia_->SetMoney(c.Money);
    if (c.QueuedTurn >= 0) {
      ASSERT_TRUE(ardenia_->AddRgnDecisionAct(region_, d, c.QueuedTurn));
    }
    EXPECT_EQ(ardenia_->IsRgnDecisionActValid(region_, d, 5, c.QueuedTurn < 0), c.Code);
  }
}

TEST_F(DecisionQueueTest, TheLoyaltyCoefficientCountsOnlyAboveHalfLoyalty) {
  ASSERT_TRUE(loaded_);
  ASSERT_GE(region_, 0);
  const int32_t d = AddDecision([](TRgnDecisionDef& def) {
    def.RelBaseFlatValue = 40;
    def.RelBaseUseLoyCoeff = true;
    def.InputCostAbs.Money = 10;
    def.InputCostRel.Money = 100;
    def.InputCostRel.Steel = 50;
    def.OutputGainRel.Coal = 10;
  });
  struct Case {
    int32_t Loyalty;
    int32_t RelBase;
    int32_t Money;  // never below the absolute 10
    int32_t Steel;
    int32_t Coal;
  };
  // Loyalty 50 still gives a base of 0, and 51 gives the whole flat value of 40. Relative amounts
  // are percentages of the base: steel 50 * 40 / 100 = 20, coal 10 * 40 / 100 = 4. Money takes the
  // larger of the absolute 10 and the relative 100 * 40 / 100 = 40, not their sum of 50.
  const Case cases[] = {{0, 0, 10, 0, 0}, {50, 0, 10, 0, 0}, {51, 40, 40, 20, 4}, {100, 40, 40, 20, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Loyalty);
    Record(region_).SetLoyalty(c.Loyalty);
    // Confirms that the record keeps the exact loyalty, so a wrong base below cannot come from the
    // setter.
    ASSERT_EQ(Record(region_).GetLoyalty(), c.Loyalty);
    EXPECT_EQ(ardenia_->GetRgnDecisionRelBase(region_, d), c.RelBase);
    TAssetsRec cost, gain;
    ardenia_->GetRgnDecisionInputCost(region_, d, cost);
    ardenia_->GetRgnDecisionOutputGain(region_, d, gain);
    EXPECT_EQ(cost.Money, c.Money);
    EXPECT_EQ(cost.Steel, c.Steel);
    EXPECT_EQ(gain.Coal, c.Coal);
  }
}

TEST_F(DecisionQueueTest, TheCostsOfTheTurnCountOnlyEntriesQueuedThisTurn) {
  ASSERT_TRUE(loaded_);
  ASSERT_GE(second_, 0);
  const int32_t d = AddDecision([](TRgnDecisionDef& def) { def.InputCostAbs.Money = 30; });
  ASSERT_TRUE(ardenia_->AddRgnDecisionAct(region_, d, 5));
  ASSERT_TRUE(ardenia_->AddRgnDecisionAct(second_, d, 4));
  TDoubleList costs;
  ardenia_->GetRgnDecisionCostsThisTurn(costs);
  ASSERT_EQ(costs.Count(), 1);
  EXPECT_EQ(costs.Values().Get(0), 30);
  // The entry dated turn 4 has to go first, as a second one for the same region and decision would
  // be refused.
  ASSERT_TRUE(ardenia_->RemRgnDecisionAct(second_, d));
  ASSERT_TRUE(ardenia_->AddRgnDecisionAct(second_, d, 5));
  // The same list is passed again and must read 60, not 30 + 60 = 90: the call replaces what the
  // list held.
  ardenia_->GetRgnDecisionCostsThisTurn(costs);
  ASSERT_EQ(costs.Count(), 1);
  EXPECT_EQ(costs.Values().Get(0), 60);
}

TEST_F(DecisionQueueTest, SpecialControlCostAndGainStayWithinTheScale) {
  ASSERT_TRUE(loaded_);
  ASSERT_GE(region_, 0);
  const int32_t d = AddDecision([](TRgnDecisionDef& def) {
    def.SpecialInputCost_Control = 30;
    def.SpecialOutputGain_Control = 60;
  });
  struct Case {
    int32_t Control;
    int32_t AfterCost;
    int32_t AfterGain;
  };
  // The gain is added to what the cost left, and each step is clamped to 0 to 100. From 29 the
  // cost would give -1 and stops at 0, then the gain gives 60. From 71 the cost leaves 41, and 41
  // + 60 = 101 stops at 100.
  const Case cases[] = {{50, 20, 80}, {30, 0, 60}, {29, 0, 60}, {70, 40, 100}, {71, 41, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Control);
    Record(region_).SetControl(c.Control);
    ardenia_->ApplyRgnDecisionSpecialCosts(region_, d);
    EXPECT_EQ(Record(region_).Control, c.AfterCost);
    ardenia_->ApplyRgnDecisionSpecialGains(region_, d);
    EXPECT_EQ(Record(region_).Control, c.AfterGain);
  }
}

TEST_F(DecisionQueueTest, AnAreaCostReachesOnlyTheOwnersOfItsKind) {
  ASSERT_TRUE(loaded_);
  ASSERT_GE(region_, 0);
  rulDiplomacyMode = 0;  // every faction at war with every other
  const TArea* area = Areas->GetMidArea(region_);
  ASSERT_NE(area, nullptr);
  // Another region of the area is the enemy's.
  int32_t enemyRegion = -1;
  // Takes the first region of the area other than region_; the assertion after it fails if the
  // area has no second region.
  for (int32_t i = 0; i < area->Count() && enemyRegion < 0; ++i)
    if (area->Get(i) != region_) enemyRegion = area->Get(i);
  ASSERT_GE(enemyRegion, 0);
  ASSERT_TRUE(ardenia_->IsEnemyOf(volskaya_));
  struct Case {
    int32_t OwnKind;
    bool OwnHit;
    bool EnemyHit;
  };
  // Kind 0 reaches regions of the faction itself, 1 those of the enemy, and 2 both.
  const Case cases[] = {{0, true, false}, {1, false, true}, {2, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.OwnKind);
    const int32_t d = AddDecision([&](TRgnDecisionDef& def) {
      def.MustBeHeadOfMidHierarchy = true;
      def.SpecialInputCost_OnArea = true;
      def.SpecialInputCost_OwnKind = c.OwnKind;
      def.SpecialInputCost_Control = 10;
    });
    // Puts the whole area back to 50, because the case before took 10 from some of its regions.
    for (int32_t i = 0; i < area->Count(); ++i) Record(area->Get(i)).SetControl(50);
    game_.RegionCmns->Get(enemyRegion)->Owner = volskaya_;
    game_.RegionCmns->Get(region_)->Owner = ardenia_;
    ardenia_->ApplyRgnDecisionSpecialCosts(region_, d);
    EXPECT_EQ(Record(region_).Control, c.OwnHit ? 40 : 50);
    // Record reads Ardenia's own record of the enemy's region, so the control that falls is
    // Ardenia's there, not Volskaya's.
    EXPECT_EQ(Record(enemyRegion).Control, c.EnemyHit ? 40 : 50);
  }
}

TEST_F(DecisionQueueTest, TheAttributeConditionsReadEntriesQueuedBeforeTheTurn) {
  ASSERT_TRUE(loaded_);
  ASSERT_GE(region_, 0);
  // The attribute text must be the same in all three definitions, since the other two look for
  // this one by it.
  const int32_t survey = AddDecision([](TRgnDecisionDef& def) { def.Attributes = "*Survey*"; });
  const int32_t needs = AddDecision([](TRgnDecisionDef& def) { def.NeedThisAttribSelf = "*Survey*"; });
  const int32_t excludes = AddDecision([](TRgnDecisionDef& def) { def.ExcludeThisAttribSelf = "*Survey*"; });
  // A missing required attribute gives 22; further down, a present excluded one gives 23, the same
  // code as a decision already queued.
  EXPECT_EQ(ardenia_->IsRgnDecisionActValid(region_, needs, 5, true), 22);
  EXPECT_EQ(ardenia_->IsRgnDecisionActValid(region_, excludes, 5, true), 0);
  // Queued this turn it does not count yet.
  ASSERT_TRUE(ardenia_->AddRgnDecisionAct(region_, survey, 5));
  EXPECT_EQ(ardenia_->IsRgnDecisionActValid(region_, needs, 5, true), 22);
  EXPECT_EQ(ardenia_->IsRgnDecisionActValid(region_, excludes, 5, true), 0);
  // The survey was queued in turn 5 with the default duration of 3, so in turn 6 it is both
  // earlier than the turn and still running.
  game_.CurrentTurn = 6;
  EXPECT_EQ(ardenia_->IsRgnDecisionActValid(region_, needs, 6, true), 0);
  EXPECT_EQ(ardenia_->IsRgnDecisionActValid(region_, excludes, 6, true), 23);
  // Another faction's survey does not count as the faction's own.
  EXPECT_EQ(volskaya_->IsRgnDecisionActValid(region_, needs, 6, true), 22);
}

TEST_F(DecisionQueueTest, TheOrdersQueueTakesOnlyValidRequestsOfTheTurn) {
  ASSERT_TRUE(loaded_);
  ASSERT_GE(second_, 0);
  const int32_t cheap = AddDecision([](TRgnDecisionDef& def) { def.InputCostAbs.Money = 10; });
  const int32_t dear = AddDecision([](TRgnDecisionDef& def) { def.InputCostAbs.Money = 1000; });
  const int32_t running = AddDecision([](TRgnDecisionDef&) {});
  const int32_t abortable = AddDecision([](TRgnDecisionDef& def) { def.CanAbortPostRequest = true; });
  // One short of the 1000 that the dear decision costs, yet plenty for the cheap one.
  ardenia_->SetMoney(999);
  ASSERT_TRUE(ardenia_->AddRgnDecisionAct(region_, running, 4));
  ASSERT_TRUE(ardenia_->AddRgnDecisionAct(region_, abortable, 4));
  ASSERT_TRUE(ardenia_->AddRgnDecisionAct(second_, running, 5));

  // The orders copy: the player dropped everything queued and asked for
  // three new decisions, one dated in an earlier turn.
  TFaction& orders = *volskaya_;
  orders.DecisionQueue.Clear();
  // An entry is keyed by region, and its text joins the decision's number and the queuing turn
  // with "&".
  orders.DecisionQueue.Add(second_, std::to_string(cheap) + "&5");
  orders.DecisionQueue.Add(region_, std::to_string(dear) + "&5");
  orders.DecisionQueue.Add(region_, std::to_string(cheap) + "&3");
  ardenia_->TakeOrdersDecisions(orders, 5);

  // An entry from an earlier turn outlives its absence from the orders unless its definition
  // allows aborting. Entries of the current turn are replaced by the orders, so the one in second_
  // goes even though it has the same definition.
  EXPECT_TRUE(ardenia_->IsRgnDecisionActQueued(region_, running, false));
  EXPECT_EQ(ardenia_->GetRgnDecisionActTurn(region_, running), 4);
  EXPECT_FALSE(ardenia_->IsRgnDecisionActQueued(region_, abortable, false));
  EXPECT_FALSE(ardenia_->IsRgnDecisionActQueued(second_, running, false));
  EXPECT_TRUE(ardenia_->IsRgnDecisionActQueued(second_, cheap, true));
  // Refused for its cost, and the next one for its date: turn 3 is not the turn of the orders.
  EXPECT_FALSE(ardenia_->IsRgnDecisionActQueued(region_, dear, false));
  EXPECT_FALSE(ardenia_->IsRgnDecisionActQueued(region_, cheap, false));
  EXPECT_EQ(ardenia_->DecisionQueue.Count(), 2);
  // Taking the orders charges nothing, not even for the accepted request.
  EXPECT_EQ(ardenia_->GetMoney(), 999);
}

TEST_F(DecisionQueueTest, TheQueueTheUsesAndTheExcludedAreasAreSavedWithTheFaction) {
  ASSERT_TRUE(loaded_);
  ASSERT_GE(second_, 0);
  const int32_t d = AddDecision([](TRgnDecisionDef&) {});
  ardenia_->ChangeRgnDecisionFP(d, 2);
  // Queued in the order second_, region_, the reverse of their numbers, so the reads by index
  // below show that saving keeps the order of queuing.
  ASSERT_TRUE(ardenia_->AddRgnDecisionAct(second_, d, 4));
  ASSERT_TRUE(ardenia_->AddRgnDecisionAct(region_, d, 5));
  ardenia_->DecisionExclAreas.Add(3);
  TextLines lines;
  ASSERT_TRUE(ardenia_->Serialize(lines, TFactionBlockContext{}));
  TFactions copies(nullptr);
  std::unique_ptr<TFaction> read = TFaction::CreateWithUID(&copies, -1);
  ASSERT_TRUE(read->UnSerialize(lines, TFactionBlockContext{}));
  ASSERT_EQ(read->DecisionQueue.Count(), 2);
  int32_t decision = -1, turn = 0;
  EXPECT_EQ(read->GetRgnDecisionActAt(0, decision, turn), second_);
  EXPECT_EQ(decision, d);
  EXPECT_EQ(turn, 4);
  EXPECT_EQ(read->GetRgnDecisionActAt(1, decision, turn), region_);
  EXPECT_EQ(turn, 5);
  // Past the end the call returns -1 and also resets both outputs; turn still held 5 from the read
  // before, so the 0 is really written.
  EXPECT_EQ(read->GetRgnDecisionActAt(2, decision, turn), -1);
  EXPECT_EQ(decision, -1);
  EXPECT_EQ(turn, 0);
  EXPECT_EQ(read->GetRgnDecisionFP(d, true), 2);
  // The uses left are worked out from the restored queue as well: 2 granted less 2 queued.
  EXPECT_EQ(read->GetRgnDecisionFP(d, false), 0);
  ASSERT_EQ(read->DecisionExclAreas.Count(), 1);
  EXPECT_EQ(read->DecisionExclAreas.Get(0), 3);
}

TEST_F(DecisionQueueTest, TheRegionConditionsGiveTheirCodesAtTheirEdges) {
  ASSERT_TRUE(loaded_);
  ASSERT_GE(second_, 0);
  // Fixes development at 30, forage at 0 and loyalty at 60, the values on which the limits in the
  // table turn.
  TRegionCmn& common = *game_.RegionCmns->Get(region_);
  common.SetDevelopment(30);
  common.Forage = 0;
  Record(region_).SetLoyalty(60);
  struct Case {
    std::string Label;
    std::function<void(TRgnDecisionDef&)> Set;
    int32_t Code;
  };
  // A limit equal to the region's value passes and one step beyond it fails. The loyalty floor and
  // ceiling share code 14, so the label of the case is what tells the two apart.
  const Case cases[] = {
      {"development at the floor", [](TRgnDecisionDef& d) { d.DevLevelMin = 30; }, 0},
      {"development below the floor", [](TRgnDecisionDef& d) { d.DevLevelMin = 31; }, 16},
      {"loyalty at the floor", [](TRgnDecisionDef& d) { d.MinLoyalty = 60; }, 0},
      {"loyalty below the floor", [](TRgnDecisionDef& d) { d.MinLoyalty = 61; }, 14},
      {"loyalty at the ceiling", [](TRgnDecisionDef& d) { d.MaxLoyalty = 60; }, 0},
      {"loyalty above the ceiling", [](TRgnDecisionDef& d) { d.MaxLoyalty = 59; }, 14},
      {"own region", [](TRgnDecisionDef& d) { d.MustBeOwnedRegion = true; }, 0},
      {"not own region", [](TRgnDecisionDef& d) { d.MustNotBeOwnedRegion = true; }, 9},
      {"water only", [](TRgnDecisionDef& d) { d.MustBeWater = true; d.MustBeLand = false; }, 11},
      {"this region", [this](TRgnDecisionDef& d) { d.MustBeThisRgnUID = region_; }, 0},
      {"another region", [this](TRgnDecisionDef& d) { d.MustBeThisRgnUID = second_; }, 30},
      {"not pillaged", [](TRgnDecisionDef& d) { d.MustNotBePillaged = true; }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    const int32_t d = AddDecision(c.Set);
    EXPECT_EQ(ardenia_->IsRgnDecisionActValid(region_, d, 5, true), c.Code);
  }
  const int32_t plain = AddDecision([](TRgnDecisionDef& d) { d.MustNotBePillaged = true; });
  // Forage above 0 is what counts as pillaged here. It goes back to 0 before the next checks, so
  // that code 38 cannot hide theirs.
  common.Forage = 1;
  EXPECT_EQ(ardenia_->IsRgnDecisionActValid(region_, plain, 5, true), 38);
  common.Forage = 0;
  const TArea* area = Areas->GetMidArea(region_);
  ASSERT_NE(area, nullptr);
  // Excluding the area that holds the region refuses the decision with code 2, though the
  // definition itself is unchanged.
  ardenia_->DecisionExclAreas.Add(area->UID);
  EXPECT_EQ(ardenia_->IsRgnDecisionActValid(region_, plain, 5, true), 2);
  // The area is still excluded, yet the answer changes from 2 to 23: the block state takes
  // precedence over the exclusion.
  common.BlockState = 1;
  EXPECT_EQ(ardenia_->IsRgnDecisionActValid(region_, plain, 5, true), 23);
  common.BlockState = 0;
}

}  // namespace
}  // namespace tolk
