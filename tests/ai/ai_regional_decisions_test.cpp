// Political options and regional decisions of the computer opponent on the demo world: the capital's safety, the
// foreign-entry roll, prisoners and minorities, the decision quota, the bag of regions, the draws, and the queued
// decisions reaching the game as orders.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ai/ai_world_fixture.h"
#include "core/assets.h"
#include "core/log.h"
#include "core/random.h"
#include "definitions/factions.h"
#include "definitions/merchandise.h"
#include "definitions/region_decisions.h"
#include "factions/attribute_values.h"
#include "factions/factions.h"
#include "game/game_sim.h"
#include "hosting/order_intake.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"
#include "support/dice_seeds.h"

namespace tolk::testing {
namespace {

constexpr int32_t DecisionsRequisition = 1;  // the demo's "Requisition supplies": own regions of loyalty 30 or more
constexpr int32_t DecisionsKamenskoy = 4;    // Volskayan, importance 243: 32 tickets
constexpr int32_t DecisionsSerenza = 32;     // the Marisc League's capital, with structures

void DecisionsForgetLog() {
  for (auto& buffer : LogBuffers) buffer.clear();
}

// The AI log's lines that hold the text, in order.
std::vector<std::string> DecisionsAILines(const std::string& text) {
  std::vector<std::string> lines;
  for (const std::string& line : LogBuffers[ChannelAI])
    if (line.find(text) != std::string::npos) lines.push_back(line);
  return lines;
}

size_t DecisionsAILineCount() { return LogBuffers[ChannelAI].size(); }

class RegionalDecisionsTest : public AIWorldTest {
 protected:
  void SetUp() override {
    AIWorldTest::SetUp();
    Engine->NationalOptions = true;
  }

  static void PutInPool(TFaction& faction, int32_t option, int32_t morale = 0, int32_t money = 0,
                        int32_t param2 = 0) {
    TActorPoolRec pool;
    ClearActorPoolRec(pool);
    pool.MaxUse = 1;
    pool.Cost.Morale = morale;
    pool.Cost.Money = money;
    pool.Param2 = param2;
    faction.SetActorPool(option, pool);
  }

  // Seeds the generator so that the next hundred-sided dice give the rolls.
  static void NextRolls(std::vector<DiceDraw> draws) {
    const uint32_t seed = SeedForDraws(draws);
    ASSERT_NE(seed, 0u);
    SetRandSeed(seed);
  }

  // Makes the region the only one Volskaya may take decisions in: it keeps its legitimate ownership there, with
  // the loyalty of its home regions, and every other region is nobody's and not loyal to it. Only the requisition
  // may be taken, once.
  void OnlyRegionForVol(int32_t keep) {
    TRegionCmns& commons = *Game.RegionCmns;
    Vol->Regions->Fetch(keep, true)->Loyalty = 75;
    for (int32_t r = 0; r < commons.Count(); ++r) {
      if (r == keep) continue;
      if (commons.Get(r)->LegitOwnerUID == Vol->UID) commons.Get(r)->LegitOwnerUID = -1;
      if (TRegion* record = Vol->Regions->Fetch(r, false)) record->Loyalty = 0;
    }
    Vol->DecisionUses.Clear();
    Vol->DecisionQueue.Clear();
    Vol->ChangeRgnDecisionFP(DecisionsRequisition, 1);
  }

  void SetLevels(TFaction& faction, int32_t capital, int32_t money) {
    faction.ResourceLevels.SetValue(CapitalAssetUID, capital, false, false);
    faction.ResourceLevels.SetValue(MoneyAssetUID, money, false, false);
  }
};

// ---- Political options ----

// With the national-options switch off, as shipped, the political phase orders nothing and writes nothing, even
// with every political option in the pool.
TEST_F(RegionalDecisionsTest, ThePoliticalPhaseIsSilentWithTheSwitchOff) {
  EXPECT_FALSE(TAIEngine::NationalOptionsShipped);
  Engine->NationalOptions = TAIEngine::NationalOptionsShipped;
  for (int32_t option : {5007, 5017, 5018, 5019, 5020, 5021, 5022, 5023, 5024}) PutInPool(*Vol, option);
  const int32_t ordered = Vol->ActorsBuilt.Count();
  DecisionsForgetLog();
  EXPECT_TRUE(Engine->HandlePoliticalOptions(*Vol));
  EXPECT_EQ(DecisionsAILineCount(), 0u);
  EXPECT_EQ(CountLogLines("HandlePoliticalOptions"), 0);
  EXPECT_EQ(Vol->ActorsBuilt.Count(), ordered);

  Engine->NationalOptions = true;
  EXPECT_TRUE(Engine->HandlePoliticalOptions(*Vol));
  EXPECT_EQ(CountLogLines("Entering HandlePoliticalOptions (_HPO_)"), 1);
  EXPECT_EQ(CountLogLines("Ended HandlePoliticalOptions"), 1);
}

// The capital moves only when it is in danger: a LocalRatio of 1.0 or more with structures and no siege gives a
// chance of 0 or less, whatever the die (0.99 too: its chance rounds to 0); a siege adds to the danger.
TEST_F(RegionalDecisionsTest, TheCapitalMovesOnlyWhenItsDangerGivesAChance) {
  struct Case {
    double ratio;
    bool besieged;
    int32_t roll;
    int32_t chance;
    bool moves;
  };
  const Case cases[] = {
      {1.0, false, 1, 0, false},   {2.0, false, 1, -8, false}, {0.99, false, 1, 0, false},
      {0.5, false, 15, 15, true},  {0.5, false, 16, 15, false}, {1.0, true, 8, 8, true},
      {1.0, true, 9, 8, false},
      // No friendly strength at all around the capital: an infinite danger, the highest chance there is.
      {0.0, false, 100, 2147483647, true},
  };
  for (int32_t option : {5017, 5018, 5019}) PutInPool(*Mar, option);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ratio) + (c.besieged ? " besieged" : "") + " roll " + std::to_string(c.roll));
    TRegion& capital = *Mar->Regions->Fetch(DecisionsSerenza, true);
    capital.LocalRatio = c.ratio;
    capital.Besieged = c.besieged;
    // Every candidate far safer than the capital: a move, once decided, goes ahead.
    std::vector<TRegion*> candidates;
    Mar->ListBestObjectiveCities(3, candidates);
    ASSERT_FALSE(candidates.empty());
    for (TRegion* candidate : candidates)
      if (candidate && candidate->UID != DecisionsSerenza) Mar->Regions->Fetch(candidate->UID, true)->LocalRatio = 10.0;
    NextRolls({{100, c.roll}});
    DecisionsForgetLog();
    EXPECT_TRUE(Engine->HandlePoliticalOptions(*Mar));
    EXPECT_EQ(CountLogLines("_HPO_ " + std::to_string(c.chance) + " % to move Capital this turn"), 1);
    EXPECT_EQ(CountLogLines("_HDO_ Capital should be moved"), c.moves ? 1 : 0);
    EXPECT_EQ(CountLogLines("_HDO_ Capital won't be moved"), c.moves ? 0 : 1);
    EXPECT_EQ(CountLogLines("_HDO_ Moving Capital to"), c.moves ? 1 : 0);
  }
}

// A capital region without any structure is in danger even when balanced: 1.0 more, a chance of 15 at a
// LocalRatio of 1.0.
TEST_F(RegionalDecisionsTest, ACapitalWithoutStructuresIsInDanger) {
  for (int32_t option : {5017, 5018, 5019}) PutInPool(*Mar, option);
  int32_t bare = -1;
  for (int32_t r = 0; r < Game.RegionCmns->Count() && bare < 0; ++r)
    if (Game.RegionCmns->Get(r)->LegitOwnerUID == Mar->UID && !Game.RegionCmns->HasStructures(r)) bare = r;
  ASSERT_GE(bare, 0);
  Mar->SetCapitalCoeff(bare, 100);
  int32_t coeff = 0;
  ASSERT_EQ(Mar->FindCapitalRegion(coeff, false, false)->UID, bare);
  Mar->Regions->Fetch(bare, true)->LocalRatio = 1.0;
  for (const auto& [roll, moves] : {std::pair{15, true}, std::pair{16, false}}) {
    SCOPED_TRACE(roll);
    NextRolls({{100, roll}});
    DecisionsForgetLog();
    EXPECT_TRUE(Engine->HandlePoliticalOptions(*Mar));
    EXPECT_EQ(CountLogLines("_HPO_ 15 % to move Capital this turn"), 1);
    EXPECT_EQ(CountLogLines("_HDO_ Capital should be moved"), moves ? 1 : 0);
  }
}

// The safest candidate must beat the capital by the margin of 0.5 before the capital is moved to it.
TEST_F(RegionalDecisionsTest, TheBestCandidateMustBeSaferThanTheCapitalByHalf) {
  for (int32_t option : {5017, 5018, 5019}) PutInPool(*Mar, option);
  std::vector<TRegion*> candidates;
  Mar->ListBestObjectiveCities(3, candidates);
  ASSERT_FALSE(candidates.empty());
  const int32_t best = candidates.back()->UID;
  const std::string bestName = Game.RegionCmns->Get(best)->Name;
  struct Case {
    double bestRatio;
    bool moves;
  };
  for (const Case& c : {Case{0.8, false}, Case{0.81, true}}) {
    SCOPED_TRACE(c.bestRatio);
    // The capital at 0.3: chance round((1/0.3 - 1) x 15) = 35, and the die shows 1.
    Mar->Regions->Fetch(DecisionsSerenza, true)->LocalRatio = 0.3;
    for (TRegion* candidate : candidates) Mar->Regions->Fetch(candidate->UID, true)->LocalRatio = 0.1;
    Mar->Regions->Fetch(best, true)->LocalRatio = c.bestRatio;
    NextRolls({{100, 1}});
    DecisionsForgetLog();
    EXPECT_TRUE(Engine->HandlePoliticalOptions(*Mar));
    EXPECT_EQ(CountLogLines("_HDO_ Capital should be moved"), 1);
    EXPECT_EQ(CountLogLines("_HDO_ Moving Capital to " + std::to_string(best) + " " + bestName), c.moves ? 1 : 0);
    EXPECT_EQ(CountLogLines("_HDO_ " + std::to_string(best) + " " + bestName +
                            " is the best candidate, but is not safe enough."),
              c.moves ? 0 : 1);
  }
}

// The foreign-entry roll: off at either bound ("False"), always used up to a margin of 20 when a candidate
// exists, and above it only on a die of 10 or less. A counterer reads its strongest enemy's foreign entry.
TEST_F(RegionalDecisionsTest, TheForeignEntryRollFollowsTheBoundsAndTheMargin) {
  TFactionDef* volDef = Vol->GetFactionDef();
  TFactionDef* ardDef = Ard->GetFactionDef();
  ASSERT_NE(volDef, nullptr);
  ASSERT_NE(ardDef, nullptr);
  const int32_t volKind = volDef->ForeignEntryKind, ardKind = ardDef->ForeignEntryKind;
  const int32_t upper = Vol->GetForeignEntryMax();
  const int32_t lower = Vol->GetForeignEntryMin();
  struct Case {
    int32_t kind;        // Volskaya's kind; a counterer watches Ardenia (kind 1)
    int32_t amount;      // the watched foreign entry
    int32_t roll;        // the die of the margin test (0: none drawn)
    const char* rollOn;  // "True" or "False"
    bool used;
  };
  const Case cases[] = {
      {1, upper, 0, "False", false},  {1, lower, 0, "False", false},       {1, upper - 20, 0, "True", true},
      {1, upper - 21, 10, "True", true}, {1, upper - 21, 11, "True", false}, {2, upper - 20, 0, "True", true},
      {2, upper, 0, "False", false},
  };
  PutInPool(*Vol, 5021);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " amount " + std::to_string(c.amount) + " roll " +
                 std::to_string(c.roll));
    volDef->ForeignEntryKind = c.kind;
    ardDef->ForeignEntryKind = 1;
    Vol->StrongestEnemyUID = Ard->UID;
    TFaction& watched = c.kind == 1 ? *Vol : *Ard;
    watched.SetForeignEntry(-9999);
    watched.SetForeignEntry(c.amount);
    ASSERT_EQ(watched.GetForeignEntry(), c.amount);
    NextRolls({{100, c.roll}});
    DecisionsForgetLog();
    EXPECT_TRUE(Engine->HandlePoliticalOptions(*Vol));
    EXPECT_EQ(CountLogLines("_HDO_ Foreign Entry margin " + std::to_string(upper - c.amount) +
                            " FE Roll activated " + c.rollOn),
              1);
    EXPECT_EQ(CountLogLines("_HDO_ Using a commercial agreement is considered 5021"), c.rollOn[0] == 'T' ? 1 : 0);
    EXPECT_EQ(CountLogLines("_HDO_ Triggering Foreign Entry 5021"), c.used ? 1 : 0);
    EXPECT_EQ(CountLogLines("_HDO_ No Foreign Entry option used this turn"),
              c.rollOn[0] == 'T' && !c.used ? 1 : 0);
  }
  // A counterer whose strongest enemy does not use foreign entry has nothing to act on.
  Ard->SetForeignEntry(-9999);
  ardDef->ForeignEntryKind = 0;
  volDef->ForeignEntryKind = 2;
  DecisionsForgetLog();
  EXPECT_TRUE(Engine->HandlePoliticalOptions(*Vol));
  EXPECT_EQ(CountLogLines("_HDO_ Foreign Entry margin -2147483648 FE Roll activated False"), 1);
  volDef->ForeignEntryKind = volKind;
  ardDef->ForeignEntryKind = ardKind;
}

// Foreign pressure is considered only with a margin of at least half its value field.
TEST_F(RegionalDecisionsTest, ForeignPressureNeedsHalfItsValueAsMargin) {
  TFactionDef* volDef = Vol->GetFactionDef();
  const int32_t volKind = volDef->ForeignEntryKind;
  volDef->ForeignEntryKind = 1;
  const int32_t upper = Vol->GetForeignEntryMax();
  for (const auto& [value, considered] : {std::pair{20, true}, std::pair{21, false}}) {
    SCOPED_TRACE(value);
    PutInPool(*Vol, 5020, 0, 0, value);
    Vol->SetForeignEntry(-9999);
    Vol->SetForeignEntry(upper - 10);
    DecisionsForgetLog();
    EXPECT_TRUE(Engine->HandlePoliticalOptions(*Vol));
    EXPECT_EQ(CountLogLines("_HDO_ Applying Foreign Pressure is considered 5020"), considered ? 1 : 0);
    EXPECT_EQ(CountLogLines("_HDO_ Triggering Foreign Entry 5020"), considered ? 1 : 0);
  }
  volDef->ForeignEntryKind = volKind;
}

// Prisoners are exchanged on a die of 25 or less; a minority change of policy is taken only when it costs no
// morale; minorities are recruited while conscripts run low, on a die of at most 100 / morale cost, and the
// refused line keeps its two blanks.
TEST_F(RegionalDecisionsTest, PrisonersAndMinoritiesFollowTheirDiceAndCosts) {
  Vol->SetConscripts(0);  // the conscripts level at its lowest
  struct Case {
    int32_t option, morale, roll;
    const char* line;
  };
  const Case cases[] = {
      {5023, 0, 25, "_HDO_ Exchange initiated"},
      {5023, 0, 26, "_HDO_ no exchange"},
      {5024, 0, 0, "_HDO_ Minority Change of Policy is triggered"},
      {5024, 1, 0, "_HDO_ Minority Change of Policy won't be done"},
      {5007, 0, 0, "_HDO_ Recruit Minority triggered"},
      {5007, 4, 25, "_HDO_ Recruit Minority triggered"},
      {5007, 4, 26, "_HDO_ Recruit Minority  won't be done"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.option) + " morale " + std::to_string(c.morale) + " roll " +
                 std::to_string(c.roll));
    for (int32_t option : {5007, 5023, 5024}) Vol->SetActorPool(option, TActorPoolRec{});
    PutInPool(*Vol, c.option, c.morale);
    NextRolls({{100, c.roll}});
    DecisionsForgetLog();
    EXPECT_TRUE(Engine->HandlePoliticalOptions(*Vol));
    EXPECT_EQ(CountLogLines(c.line), 1);
    if (c.option == 5023) {
      EXPECT_EQ(CountLogLines("_HPO_ 25 % to exchange prisoners this turn"), 1);
    }
  }
  EXPECT_EQ(CountLogLines("_HDO_ Recruit Minority won't be done"), 0);
}

// ---- Regional decisions ----

// The quota: 2, +2 for a major nation, +2 or +3 by the faction's attribute 80, and by the mean availability of
// capital and money: 3 adds 0, 4 adds 2, 5 adds 4, 6 adds 6, anything else takes 2 away.
TEST_F(RegionalDecisionsTest, TheDecisionQuotaFollowsKindAttributeAndAvailability) {
  struct Case {
    int32_t kind, attribute, capital, money, quota;
  };
  const Case cases[] = {
      {0, 0, 3, 3, 4}, {1, 0, 3, 3, 2}, {0, 1, 3, 3, 6}, {0, 2, 3, 3, 7}, {0, 0, 4, 5, 6},
      {0, 0, 5, 5, 8}, {0, 0, 6, 6, 10}, {0, 0, 2, 3, 2}, {0, 0, 3, 2, 2}, {0, 0, 6, 1, 4}, {0, 0, 7, 7, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.attribute) + " " + std::to_string(c.capital) +
                 "/" + std::to_string(c.money));
    Vol->SetFactionKind(c.kind);
    Vol->Attributes->SetAttribute80(c.attribute);
    SetLevels(*Vol, c.capital, c.money);
    EXPECT_EQ(Engine->RegionsDecisionsQuota(*Vol), c.quota);
  }
}

// The bag's tickets: importance / 8 + 2 in a region the faction legitimately owns, importance / 20 + 2 in another
// land region of loyalty 25 or more, none below that loyalty nor at sea.
TEST_F(RegionalDecisionsTest, TheRegionsTicketsFollowOwnershipAndLoyalty) {
  TRegionCmns& commons = *Game.RegionCmns;
  ASSERT_EQ(commons.Get(DecisionsKamenskoy)->LegitOwnerUID, Vol->UID);
  ASSERT_EQ(commons.GetRegionImportance(DecisionsKamenskoy), 243);
  EXPECT_EQ(Engine->RegionDecisionTickets(*Vol, DecisionsKamenskoy), 243 / 8 + 2);
  // A capital's importance runs into thousands: a region holds 256 tickets at most.
  ASSERT_GT(commons.GetRegionImportance(Kresnograd) / 8 + 2, 256);
  EXPECT_EQ(Engine->RegionDecisionTickets(*Vol, Kresnograd), 256);

  commons.Get(DecisionsKamenskoy)->LegitOwnerUID = Ard->UID;
  for (const auto& [loyalty, tickets] : {std::pair{25, 243 / 20 + 2}, std::pair{24, 0}}) {
    SCOPED_TRACE(loyalty);
    Vol->Regions->Fetch(DecisionsKamenskoy, true)->Loyalty = loyalty;
    EXPECT_EQ(Engine->RegionDecisionTickets(*Vol, DecisionsKamenskoy), tickets);
  }
  int32_t water = -1;
  for (int32_t r = 0; r < commons.Count() && water < 0; ++r)
    if (RegionDefs->IsWaterRegion(r)) water = r;
  ASSERT_GE(water, 0);
  commons.Get(water)->LegitOwnerUID = Vol->UID;
  Vol->Regions->Fetch(water, true)->Loyalty = 100;
  EXPECT_EQ(Engine->RegionDecisionTickets(*Vol, water), 0);
}

// The phase's gates: a tribe never runs it, a minor nation only on the turns its periodic gate opens, and a
// faction without any decision to take, or with a full queue, writes its opening line and nothing else.
TEST_F(RegionalDecisionsTest, TheDecisionPhaseKeepsToItsGates) {
  OnlyRegionForVol(Kresnograd);
  Vol->SetFactionKind(3);
  DecisionsForgetLog();
  EXPECT_TRUE(Engine->HandleRegionsDecisions(*Vol));
  EXPECT_EQ(DecisionsAILineCount(), 0u);

  Vol->SetFactionKind(1);
  int32_t shut = -1, open = -1;
  for (int32_t turn = 1; turn <= 4; ++turn) {
    Game.CurrentTurn = turn;
    (PeriodicGate(*Vol, 4, "HandleRegionsDecisions") ? open : shut) = turn;
  }
  ASSERT_GE(shut, 0);
  ASSERT_GE(open, 0);
  Game.CurrentTurn = shut;
  DecisionsForgetLog();
  EXPECT_TRUE(Engine->HandleRegionsDecisions(*Vol));
  EXPECT_EQ(DecisionsAILineCount(), 0u);
  Game.CurrentTurn = open;
  DecisionsForgetLog();
  EXPECT_TRUE(Engine->HandleRegionsDecisions(*Vol));
  EXPECT_EQ(CountLogLines("Ended HandleRegionsDecisions"), 1);

  Vol->SetFactionKind(0);
  Vol->Attributes->SetAttribute80(0);
  SetLevels(*Vol, 3, 3);  // quota 4: eight decisions fill the queue
  Vol->DecisionQueue.Clear();
  for (int32_t i = 0; i < 8; ++i) Vol->DecisionQueue.Add(100 + i, "1&1");
  DecisionsForgetLog();
  EXPECT_TRUE(Engine->HandleRegionsDecisions(*Vol));
  EXPECT_EQ(DecisionsAILineCount(), 1u);
  EXPECT_EQ(CountLogLines("Entering HandleRegionsDecisions (_HRD_)"), 1);

  Vol->DecisionQueue.Clear();
  Vol->DecisionUses.Clear();
  DecisionsForgetLog();
  EXPECT_TRUE(Engine->HandleRegionsDecisions(*Vol));
  EXPECT_EQ(DecisionsAILineCount(), 1u);
  EXPECT_EQ(CountLogLines("Entering HandleRegionsDecisions (_HRD_)"), 1);
}

// A drawn decision is played when a die is at most the region's tickets: at the tickets it is played, one above
// it is aborted; a region of 100 tickets or more is always played. A played decision is queued for this turn.
TEST_F(RegionalDecisionsTest, ADecisionIsPlayedOnADieAtMostTheRegionsTickets) {
  struct Case {
    int32_t region, roll;
    bool played;
  };
  const Case cases[] = {{DecisionsKamenskoy, 32, true}, {DecisionsKamenskoy, 33, false}, {Kresnograd, 100, true}};
  const int32_t definitions = Game.RgnDecisionDefs->Count();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.region) + " roll " + std::to_string(c.roll));
    OnlyRegionForVol(c.region);
    Vol->Attributes->SetAttribute80(0);
    SetLevels(*Vol, 3, 3);
    const int32_t tickets = Engine->RegionDecisionTickets(*Vol, c.region);
    ASSERT_EQ(Vol->IsRgnDecisionActValid(c.region, DecisionsRequisition, Game.CurrentTurn, true), 0);
    // The requisition drawn, the one region picked, then the die.
    NextRolls({{definitions, DecisionsRequisition + 1}, {tickets, 0}, {100, c.roll}});
    DecisionsForgetLog();
    EXPECT_TRUE(Engine->HandleRegionsDecisions(*Vol));
    const std::string name = Game.RegionCmns->Get(c.region)->Name;
    const std::vector<std::string> outcomes = DecisionsAILines("_HRD_ Decision 1 Requisition supplies ");
    ASSERT_GE(outcomes.size(), 2u);
    EXPECT_NE(outcomes[0].find("_HRD_ Decision 1 Requisition supplies has " + std::to_string(tickets) +
                               " % to be played in " + std::to_string(c.region) + " " + name),
              std::string::npos)
        << outcomes[0];
    EXPECT_NE(outcomes[1].find(c.played ? "played." : "aborted."), std::string::npos) << outcomes[1];
    if (c.played) {
      EXPECT_EQ(Vol->GetRgnDecisionActTurn(c.region, DecisionsRequisition), Game.CurrentTurn);
      EXPECT_EQ(Vol->DecisionQueue.Count(), 1);
    }
  }
}

// What the phase queues is an ordinary order: the faction's orders block, read back by the order intake with its
// checks, puts the decision into the game's queue.
TEST_F(RegionalDecisionsTest, AQueuedDecisionReachesTheGameThroughTheOrdersBlock) {
  OnlyRegionForVol(Kresnograd);
  SetLevels(*Vol, 3, 3);
  const int32_t tickets = Engine->RegionDecisionTickets(*Vol, Kresnograd);
  NextRolls({{Game.RgnDecisionDefs->Count(), DecisionsRequisition + 1}, {tickets, 0}, {100, 1}});
  ASSERT_TRUE(Engine->HandleRegionsDecisions(*Vol));
  ASSERT_EQ(Vol->GetRgnDecisionActTurn(Kresnograd, DecisionsRequisition), Game.CurrentTurn);

  const TextLines block = OrdersBlock(*Vol);
  // The game as it was before the computer opponent decided.
  Vol->DecisionQueue.Clear();
  ASSERT_NO_FATAL_FAILURE(SettleOrders(*Vol, block));
  EXPECT_EQ(Vol->GetRgnDecisionActTurn(Kresnograd, DecisionsRequisition), Game.CurrentTurn);
  EXPECT_EQ(Vol->DecisionQueue.Count(), 1);
}

}  // namespace
}  // namespace tolk::testing
