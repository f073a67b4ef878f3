// Tests of a faction's game actors on the demo scenario: ordering options of an exclusive group, the option pools
// and their text form through a save and reload, the choice limit, the drafting figure and the cost of everything
// ordered when one entry is faulty.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/assets.h"
#include "core/keyed_lists.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/unit_defs.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "map/region_common.h"
#include "settings/settings.h"

namespace tolk {
namespace {

// Sets up options and orders on one faction of the loaded demo scenario and checks how the two
// work together. ActorPools holds what may be ordered, how often and at what cost, while
// ActorsBuilt holds the orders themselves. Both are emptied before each test, which then enters
// pools with SetActorPool, places orders through the complex or simple call, and asks for
// availability, costs or the draft. Figures that depend on the scenario are measured against a
// base taken first.
TActorPoolRec Pool(int32_t maxUse, int32_t money = 0) {
  TActorPoolRec pool;
  pool.MaxUse = maxUse;
  pool.Cost.Money = money;
  return pool;
}

// The count is a change, not a total: a negative one withdraws orders. Keys left empty are found
// again under the text "NULL", which the queries pass for "no key".
TComplexActor Ordered(int32_t count, const std::string& key1 = "", const std::string& key2 = "") {
  TComplexActor actor;
  actor.Key1 = key1;
  actor.Key2 = key2;
  actor.Ordered = count;
  return actor;
}

class GameActorsTest : public testing::DemoGameTest {
 protected:
  // The gtest ASSERT macros cannot be used in a constructor, so the outcome of loading is kept in
  // members and checked in SetUp.
  GameActorsTest() : game_(CreateGameSim()) {
    loaded_ = testing::LoadDemoScenario(game_, Mod);
    ardenia_ = game_.FindFactionByTag("ARD");
  }
  // A failed assertion here keeps the test body from running, so the tests can use ardenia_
  // without checking it again.
  void SetUp() override {
    ASSERT_TRUE(loaded_);
    ASSERT_NE(ardenia_, nullptr);
    // Drops whatever the scenario brought along, so that the entry counts checked below start from
    // 0.
    ardenia_->ActorsBuilt.Clear();
    ardenia_->ActorPools.Clear();
  }

  TGameSim& game_;
  bool loaded_ = false;
  TFaction* ardenia_ = nullptr;
};

TEST_F(GameActorsTest, OneOptionOfAnExclusiveGroupAtATime) {
  // Each option gets a pool of its own, so a refusal below comes from the group and not from a
  // missing pool.
  for (int32_t uid = 5000; uid <= 5005; ++uid) ardenia_->SetActorPool(uid, Pool(1));
  struct Case {
    int32_t ordered, asked;
    bool available;
  };
  // The pairs show two groups: an order of 5001 blocks 5000 and 5003 as well as itself, but not
  // 5004, which is blocked by 5005. An ordered value of -1 means that nothing is ordered.
  const Case cases[] = {
      {-1, 5000, true},  {-1, 5003, true},  {5001, 5000, false}, {5001, 5001, false},
      {5001, 5003, false}, {5001, 5004, true}, {5003, 5000, false}, {5005, 5004, false},
  };
  for (const Case& c : cases) {
    ardenia_->ActorsBuilt.Clear();
    if (c.ordered > 0) ardenia_->ChangeComplexActorBuilt(c.ordered, Ordered(1));
    EXPECT_EQ(ardenia_->IsActorAvailable(c.asked, "NULL", "NULL"), c.available)
        << "ordered " << c.ordered << ", asked " << c.asked;
  }
  // Withdrawing the order frees the group again.
  ardenia_->ActorsBuilt.Clear();
  ardenia_->ChangeComplexActorBuilt(5002, Ordered(1));
  // Far more is withdrawn than was ordered. The entry is removed and does not stay behind with a
  // negative count.
  ardenia_->ChangeComplexActorBuilt(5002, Ordered(-1000));
  EXPECT_TRUE(ardenia_->IsActorAvailable(5000, "NULL", "NULL"));
  EXPECT_EQ(ardenia_->ActorsBuilt.Count(), 0);
}

TEST_F(GameActorsTest, AnOptionWithoutPoolIsNotAvailable) {
  // SetUp emptied the pools, so this option has none until the next line gives it one.
  EXPECT_FALSE(ardenia_->IsActorAvailable(5008, "NULL", "NULL"));
  ardenia_->SetActorPool(5008, Pool(1));
  EXPECT_TRUE(ardenia_->IsActorAvailable(5008, "NULL", "NULL"));
  // Units and transport assets have no pool to ask.
  EXPECT_TRUE(ardenia_->IsActorAvailable(5015, "NULL", "NULL"));
  EXPECT_TRUE(ardenia_->IsActorAvailable(0, "NULL", "NULL"));
}

TEST_F(GameActorsTest, APoolSetWithNoUseIsRemoved) {
  struct Case {
    int32_t maxUse;
    int32_t entries;
  };
  for (const Case& c : {Case{1, 1}, Case{0, 0}, Case{-1, 0}}) {
    ardenia_->ActorPools.Clear();
    ardenia_->SetActorPool(5010, Pool(2, 40));
    // The second call replaces the first record and does not add another, so a use of 1 leaves one
    // entry, while 0 or -1 removes the entry that was there.
    ardenia_->SetActorPool(5010, Pool(c.maxUse, 40));
    EXPECT_EQ(ardenia_->ActorPools.Count(), c.entries) << "MaxUse " << c.maxUse;
  }
  // A pool never set with a use is not made.
  ardenia_->ActorPools.Clear();
  ardenia_->SetActorPool(5010, Pool(0));
  EXPECT_EQ(ardenia_->ActorPools.Count(), 0);
}

TEST_F(GameActorsTest, PoolsOfOneOptionAreToldApartBySubType) {
  TActorPoolRec east = Pool(1, 10), west = Pool(1, 20);
  east.SubType = "East";
  west.SubType = "West";
  ardenia_->SetActorPool(5030, east);
  ardenia_->SetActorPool(5030, west);
  TActorPoolRec read;
  ardenia_->GetActorPoolRec(5030, "West", read);
  EXPECT_EQ(read.Cost.Money, 20);
  // "NULL" asks for no particular subtype and gets the record entered first, here East with its
  // 10.
  ardenia_->GetActorPoolRec(5030, "NULL", read);
  EXPECT_EQ(read.Cost.Money, 10);
  // The record still holds East from the call before. A subtype that is not found resets it, so a
  // MaxUse of 0 tells the caller there is no such pool.
  ardenia_->GetActorPoolRec(5030, "North", read);
  EXPECT_EQ(read.MaxUse, 0);
  TIntList indexes;
  ardenia_->GetActorPoolIndexes(5030, indexes, true);
  EXPECT_EQ(indexes.Count(), 2);
}

TEST_F(GameActorsTest, AChoiceMayBeOrderedUpToItsMaximum) {
  struct Case {
    int32_t maxChoices, ordered;
    bool available;
  };
  // MaxChoices 0 still allows one choice.
  const Case cases[] = {{0, 0, true}, {0, 1, false}, {1, 0, true}, {1, 1, false}, {2, 1, true}, {2, 2, false}};
  for (const Case& c : cases) {
    ardenia_->ActorsBuilt.Clear();
    ardenia_->ActorPools.Clear();
    // Five uses are more than any case orders, so the limit that decides here is MaxChoices.
    TActorPoolRec pool = Pool(5);
    pool.SubType = "Grain";
    pool.MaxChoices = c.maxChoices;
    ardenia_->SetActorPool(5026, pool);
    // The first key of the order has to match the SubType of the pool for the order to count
    // against that choice.
    if (c.ordered > 0) ardenia_->ChangeComplexActorBuilt(5026, Ordered(c.ordered, "Grain"));
    EXPECT_EQ(ardenia_->IsActorAvailable(5026, "Grain", "NULL"), c.available)
        << "MaxChoices " << c.maxChoices << ", ordered " << c.ordered;
  }
}

TEST_F(GameActorsTest, MergingAnOrderAddsCountsAndUses) {
  TComplexActor first = Ordered(2, "Line", "23");
  first.Text1 = "kept";
  ardenia_->ChangeComplexActorBuilt(5100, first);
  // An order of count 0 still merges when it carries a use: the counts become 2 + 0 and the uses 0
  // + 1 in the same entry.
  TComplexActor used = Ordered(0, "Line", "23");
  used.InUse = 1;
  used.Text1 = "kept";
  ardenia_->ChangeComplexActorBuilt(5100, used);
  TComplexActor read;
  ardenia_->GetComplexActor(5100, "Line", read, "23");
  EXPECT_EQ(read.Ordered, 2);
  EXPECT_EQ(read.InUse, 1);
  EXPECT_EQ(read.Text1, "kept");
  ardenia_->ChangeComplexActorBuilt(5100, Ordered(-1, "Line", "23"));
  ardenia_->GetComplexActor(5100, "Line", read, "23");
  EXPECT_EQ(read.Ordered, 1);
  // The count going from 1 to 0 removes the entry, even though a use was added to it above.
  ardenia_->ChangeComplexActorBuilt(5100, Ordered(-1, "Line", "23"));
  EXPECT_EQ(ardenia_->ActorsBuilt.Count(), 0);
  // An order of another key is an entry of its own.
  ardenia_->ChangeComplexActorBuilt(5100, Ordered(1, "Line", "23"));
  // The second key alone differs, which is enough for a separate entry.
  ardenia_->ChangeComplexActorBuilt(5100, Ordered(1, "Line", "32"));
  EXPECT_EQ(ardenia_->ActorsBuilt.Count(), 2);
  // An uninitialised UID is refused.
  ardenia_->ChangeComplexActorBuilt(-1, Ordered(1));
  EXPECT_EQ(ardenia_->ActorsBuilt.Count(), 2);
}

TEST_F(GameActorsTest, SimpleOrdersCountUpAndGoAtZero) {
  ardenia_->ChangeSimpleActorBuilt(5015, 2);
  ardenia_->ChangeSimpleActorBuilt(5015, 1);
  EXPECT_EQ(ardenia_->GetSimpleActorBuilt(5015), 3);
  // An entry that reaches 0 is taken out, and a missing entry reads as 0, so the two checks after
  // this agree.
  ardenia_->ChangeSimpleActorBuilt(5015, -3);
  EXPECT_EQ(ardenia_->GetSimpleActorBuilt(5015), 0);
  EXPECT_EQ(ardenia_->ActorsBuilt.Count(), 0);
  // Withdrawing what was never ordered makes no entry with a negative count.
  ardenia_->ChangeSimpleActorBuilt(5016, -1);
  EXPECT_EQ(ardenia_->ActorsBuilt.Count(), 0);
}

// Every counter a script sets on a pool survives a save and reload of the faction.
TEST_F(GameActorsTest, PoolsAndOrdersSurviveASaveAndReload) {
  TActorPoolRec pool = Pool(2, 150);
  pool.ResetFreq = 4;
  // Fields of a pool record are separated by an ampersand, so one inside a title has to come back
  // as text and not split the record.
  pool.Title = "Loan & Debt | of the Crown";
  pool.MsgString = "$strLoanTaken";
  pool.SubType = "Bank";
  pool.Param1 = 7;
  pool.SParam2 = "Their note";
  pool.MaxChoices = 3;
  pool.Cost.Inflation = 2;
  pool.Cost.Morale = 5;
  pool.Cost.VictoryPoints = 1;
  pool.Cost.Rare = 11;
  // A negative counter, to show that the sign is kept as well.
  pool.Cost.ForeignEntry = -4;
  pool.Cost.RailPool = 12;
  pool.Cost.RiverPool = 13;
  pool.Cost.Oil = 9;
  pool.Cost.EngagementPts = 3;
  pool.ToolChoice4 = "last";
  ardenia_->SetActorPool(5009, pool);
  TComplexActor order = Ordered(1, "", "");
  order.InUse = 1;
  order.Text2 = "a&b";
  order.Value6 = -6;
  ardenia_->ChangeComplexActorBuilt(5009, order);
  // A simple order is a plain count, yet it shares ActorsBuilt with the complex record above, so
  // the reload has to restore both forms.
  ardenia_->ChangeSimpleActorBuilt(5016, 4);

  TFactionBlockContext context;
  TextLines lines;
  ASSERT_TRUE(ardenia_->Serialize(lines, context));
  // Reading into a separate list means that the values compared below can come from the saved
  // lines alone and not from the faction still in memory.
  TFactions copies(nullptr);
  TFaction* read = copies.ReadFaction(lines, context);
  ASSERT_NE(read, nullptr);
  TActorPoolRec back;
  read->GetActorPoolRec(5009, "Bank", back);
  EXPECT_EQ(back.MaxUse, 2);
  EXPECT_EQ(back.ResetFreq, 4);
  EXPECT_EQ(back.Title, pool.Title);
  EXPECT_EQ(back.MsgString, pool.MsgString);
  EXPECT_EQ(back.SubType, "Bank");
  EXPECT_EQ(back.Param1, 7);
  EXPECT_EQ(back.SParam2, "Their note");
  EXPECT_EQ(back.MaxChoices, 3);
  EXPECT_EQ(back.ToolChoice4, "last");
  // Compares the whole cost record at once, so each counter set above is covered, whether large,
  // small or negative.
  EXPECT_EQ(back.Cost, pool.Cost);
  TComplexActor orderBack;
  // The order was stored with empty keys and is found under "NULL" after the reload too.
  read->GetComplexActor(5009, "NULL", orderBack, "NULL");
  EXPECT_EQ(orderBack.Ordered, 1);
  EXPECT_EQ(orderBack.InUse, 1);
  EXPECT_EQ(orderBack.Text2, "a&b");
  EXPECT_EQ(orderBack.Value6, -6);
  EXPECT_EQ(read->GetSimpleActorBuilt(5016), 4);
}

TEST_F(GameActorsTest, APoolRecordOfThirtySixFieldsStillReads) {
  // The form written before the four last counters were kept.
  std::string text = "3&0&NULL&Old Loan&NULL&NULL&1&2&3&40&1&2&0&0&0&";
  // The text above holds fields 1 to 15 and the loop adds 16 to 36. Field 27 is the 2 that comes
  // back as MaxChoices; of those above, field 1 is MaxUse, 4 the title, 9 Param3 and 10 the money.
  for (int i = 16; i <= 36; ++i) text += (i == 21 ? "NULL" : i == 27 ? "2" : i >= 22 && i <= 26 ? "0" : "NULL") + std::string("&");
  TActorPoolRec pool;
  TFaction::StrToActorPool(text, pool);
  EXPECT_EQ(pool.MaxUse, 3);
  EXPECT_EQ(pool.Title, "Old Loan");
  EXPECT_EQ(pool.Param3, 3);
  EXPECT_EQ(pool.Cost.Money, 40);
  EXPECT_EQ(pool.MaxChoices, 2);
  // The record ends before these four counters, so they read as 0 and the rest of the record is
  // still accepted.
  EXPECT_EQ(pool.Cost.Rare, 0);
  EXPECT_EQ(pool.Cost.ForeignEntry, 0);
  EXPECT_EQ(pool.Cost.RailPool, 0);
  EXPECT_EQ(pool.Cost.RiverPool, 0);
}

TEST_F(GameActorsTest, TheDraftRaisesByCityLevelsAndMorale) {
  const int32_t levels = game_.RegionCmns->GetCityLevelsOfFaction(ardenia_->UID, true);
  // With no city levels the checks below would compare 0 with 0 and prove nothing.
  ASSERT_GT(levels, 0);
  ardenia_->SetMorale(20);
  // (param + morale) below 0 raises nobody.
  EXPECT_EQ(ardenia_->GetConscriptsRaised(-20), 0);
  EXPECT_EQ(ardenia_->GetConscriptsRaised(-21), 0);
  // The draft is the city levels times (param + morale) percent: 80 + 20 gives 100 percent, so the
  // result equals the levels.
  EXPECT_EQ(ardenia_->GetConscriptsRaised(80), levels);
  // A minority policy ordered widens the draft by its first figure.
  TActorPoolRec minority = Pool(1);
  minority.Param1 = 50;
  ardenia_->SetActorPool(5006, minority);
  ardenia_->ChangeComplexActorBuilt(5006, Ordered(1));
  // Param1 of 50 adds half. nearbyint rounds halves to the even number in the default rounding
  // mode, so 5 levels give 7.5 and then 8, while 3 levels give 4.5 and then 4.
  EXPECT_EQ(ardenia_->GetConscriptsRaised(80), static_cast<int32_t>(std::nearbyint(levels * 1.5)));
}

TEST_F(GameActorsTest, AFactionWithoutCitiesRaisesNoDraft) {
  TFaction* without = nullptr;
  // Stops at the first faction that holds no city levels.
  for (int32_t f = 0; f < game_.Factions->Count() && !without; ++f) {
    TFaction* faction = game_.Factions->GetFaction(f);
    if (game_.RegionCmns->GetCityLevelsOfFaction(faction->UID, true) == 0) without = faction;
  }
  if (!without) GTEST_SKIP() << "every demo faction holds a city";
  // Morale and param are both 100, which would double the levels of a faction with cities, so a
  // result of 0 can come just from having none.
  without->SetMorale(100);
  EXPECT_EQ(without->GetConscriptsRaised(100), 0);
}

// A faulty order is removed with its line; the orders after it are still costed.
TEST_F(GameActorsTest, TheCostOfOrdersCoversEveryValidEntry) {
  std::array<int32_t, 8> counts{};
  TAssetsRec base;
  // The scenario may have costs of its own, so they are read first and subtracted from the result.
  ardenia_->GetRequestedActorsCosts(counts, base);
  TActorPoolRec prisoners = Pool(1, 30), capital = Pool(1, 7);
  ardenia_->SetActorPool(5023, prisoners);
  ardenia_->SetActorPool(5017, capital);
  ardenia_->ChangeComplexActorBuilt(5023, Ordered(1));
  // Added to the list directly, because the ordinary calls do not keep an entry whose count is 0.
  ardenia_->ActorsBuilt.Add(0, "0");  // a unit order of no count
  ardenia_->ActorsBuilt.Add(5024, TFaction::ComplexActorToStr(Ordered(0)));  // an option of no count
  ardenia_->ChangeComplexActorBuilt(5017, Ordered(1));
  TAssetsRec cost;
  // Asking for the costs also changes the list: the two faulty entries are removed on the way,
  // which takes it from four entries to two.
  ardenia_->GetRequestedActorsCosts(counts, cost);
  // 30 + 7: the order entered after the faulty ones is charged as well as the one before them.
  EXPECT_EQ(cost.Money - base.Money, 37);
  EXPECT_EQ(ardenia_->ActorsBuilt.Count(), 2);
  EXPECT_FALSE(ardenia_->ActorsBuilt.KeyExists(0));
  EXPECT_FALSE(ardenia_->ActorsBuilt.KeyExists(5024));
}

TEST_F(GameActorsTest, AnOptionInForceCostsNothingMore) {
  std::array<int32_t, 8> counts{};
  TAssetsRec base;
  ardenia_->GetRequestedActorsCosts(counts, base);
  ardenia_->SetActorPool(5020, Pool(1, 25));
  TComplexActor inForce = Ordered(1);
  // One ordered and one in use: the order has already taken effect, so its 25 is not charged
  // again.
  inForce.InUse = 1;
  ardenia_->ChangeComplexActorBuilt(5020, inForce);
  TAssetsRec cost;
  ardenia_->GetRequestedActorsCosts(counts, cost);
  EXPECT_EQ(cost.Money, base.Money);
  // Without clearing, the new order would merge with the one in force and leave its use in the
  // entry.
  ardenia_->ActorsBuilt.Clear();
  ardenia_->ChangeComplexActorBuilt(5020, Ordered(1));
  ardenia_->GetRequestedActorsCosts(counts, cost);
  EXPECT_EQ(cost.Money - base.Money, 25);
}

}  // namespace
}  // namespace tolk
