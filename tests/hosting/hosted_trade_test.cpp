// Hosted turns of the demo game under the advanced economy: a trade between two factions moves goods and capital with its messages, prices stay within their bounds.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "definitions/merchandise.h"
#include "diplomacy/game_events.h"
#include "factions/eco_module.h"
#include "factions/faction.h"
#include "factions/faction_history.h"
#include "factions/trade_entries.h"
#include "hosted_demo_fixture.h"
#include "settings/settings.h"

namespace tolk {
namespace {

using testing::CountEvents;
using testing::HostedDemoGameTest;

// The demo's merchandises and the trade it starts with: Ardenia offers 40
// steel in Western Tolkia, where the Marisc League asks 20 with the markup;
// the League offers 60 grain in Southern Tolkia, where Ardenia asks 30.
constexpr int32_t Capital = 1;
constexpr int32_t Steel = 2;
constexpr int32_t Grain = 22;
constexpr int32_t WesternTolkia = 11;

struct Holdings {
  int32_t Capital = 0, Steel = 0, Grain = 0;
};

Holdings Of(TFaction& faction) {
  return {faction.GetResource(Capital), faction.GetResource(Steel), faction.GetResource(Grain)};
}

const TGameEvent* TextEvent(const TFaction& faction, const std::string& title) {
  for (int32_t i = 0; i < faction.Events->Count(); ++i)
    if (faction.Events->GetEvent(i)->Title == title) return faction.Events->GetEvent(i);
  return nullptr;
}

class HostedTradeTest : public HostedDemoGameTest {};

TEST_F(HostedTradeTest, ATradeMovesGoodsAndCapitalWithItsMessages) {
  ASSERT_EQ(rulEconomyMode, 2) << "the mod's rules";
  ASSERT_EQ(rulCommerceMode, 2) << "the mod's rules";
  ASSERT_NO_FATAL_FAILURE(CopyDemoGame());
  Holdings ardeniaBefore, leagueBefore;
  // The capital each side's own economy adds at the start of the turn.
  int32_t ardeniaOwnCapital = 0, leagueOwnCapital = 0;
  InspectHostFile([&](TGameSim& sim) {
    TFaction* ardenia = sim.FindFactionByTag("ARD");
    TFaction* league = sim.FindFactionByTag("MAR");
    ASSERT_TRUE(ardenia && league);
    ardeniaOwnCapital = ardenia->GetIntrinsicProd(CapitalAssetUID);
    leagueOwnCapital = league->GetIntrinsicProd(CapitalAssetUID);
    ardeniaBefore = Of(*ardenia);
    leagueBefore = Of(*league);
    ASSERT_NE(ardenia->FindSaleInArea(WesternTolkia, Steel), nullptr);
    const TEcoResourceInfos* request = league->FindPurchaseInArea(WesternTolkia, Steel);
    ASSERT_NE(request, nullptr);
    EXPECT_TRUE(request->Markup);
    EXPECT_EQ(request->Price, 60) << "the base price read back, not marked up";
  });

  ASSERT_TRUE(HostTurn(testing::DemoTurnFile));
  InspectHostFile([&](TGameSim& sim) {
    TFaction* ardenia = sim.FindFactionByTag("ARD");
    TFaction* league = sim.FindFactionByTag("MAR");
    ASSERT_TRUE(ardenia && league);
    const Holdings ardeniaAfter = Of(*ardenia);
    const Holdings leagueAfter = Of(*league);
    // 20 steel at 125 % of 60, and 30 grain at 12.
    EXPECT_EQ(ardeniaAfter.Steel, ardeniaBefore.Steel - 20);
    EXPECT_EQ(leagueAfter.Steel, leagueBefore.Steel + 20);
    // The people eat grain from the stock as well: the grain traded is in
    // each side's trade records, and no stock gains more than it.
    const auto recorded = [&sim](const TFaction& faction, int32_t history) {
      return faction.History ? faction.History->GetTurnData(history, sim.CurrentTurn - 1) : 0;
    };
    EXPECT_EQ(recorded(*ardenia, 150 + Grain), 30);
    EXPECT_EQ(recorded(*league, 150 + Grain), -30);
    EXPECT_LE(leagueAfter.Grain, leagueBefore.Grain - 30);
    EXPECT_LE(ardeniaAfter.Grain, ardeniaBefore.Grain + 30);
    // Commerce ships also earn transport fees in capital, and the national
    // market's net sales go to capital, both recorded for the hosted turn.
    const auto fees = [&](const TFaction& faction) { return recorded(faction, 1000); };
    const auto sales = [&](const TFaction& faction) { return recorded(faction, 1010); };
    EXPECT_EQ(ardeniaAfter.Capital,
              ardeniaBefore.Capital + ardeniaOwnCapital + fees(*ardenia) + sales(*ardenia) + 20 * 75 - 30 * 12);
    EXPECT_EQ(leagueAfter.Capital,
              leagueBefore.Capital + leagueOwnCapital + fees(*league) + sales(*league) - 20 * 75 + 30 * 12);
    // Each side is told of each batch, and of the turn's totals.
    EXPECT_GE(CountEvents(*ardenia, 164), 1);
    EXPECT_GE(CountEvents(*league, 165), 1);
    EXPECT_GE(CountEvents(*ardenia, 165), 1);
    EXPECT_GE(CountEvents(*league, 164), 1);
    const TGameEvent* sold = TextEvent(*ardenia, "strAllTransactionsSell");
    ASSERT_NE(sold, nullptr);
    EXPECT_EQ(sold->Param1, "20");
    EXPECT_EQ(sold->Param2, "1500");
    const TGameEvent* bought = TextEvent(*league, "strAllTransactionsBuy");
    ASSERT_NE(bought, nullptr);
    EXPECT_EQ(bought->Param1, "20");
    EXPECT_EQ(bought->Param2, "1500");
    // The standing entries stay for the next turn.
    EXPECT_NE(league->FindPurchaseInArea(WesternTolkia, Steel), nullptr);

    // Every price lies within its bounds around the base price.
    const TEcoModule* module = GameEcoModule();
    ASSERT_NE(module, nullptr);
    EXPECT_GT(module->PriceTable.Count(), 0) << "the markets moved some price";
    for (int32_t i = 0; i < sim.Merchandises->Count(); ++i) {
      const int32_t base = sim.Merchandises->Get(i)->Price;
      const int32_t price = module->GetMerchandisePrice(i);
      SCOPED_TRACE(sim.Merchandises->Get(i)->Name);
      if (base == 0) {
        EXPECT_EQ(price, 0) << "an unpriced asset is never traded";
        continue;
      }
      EXPECT_GE(price, std::max<int32_t>(1, static_cast<int32_t>(std::ceil(base * 0.55))));
      EXPECT_LE(price, 2 * base);
    }
  });
}

}  // namespace
}  // namespace tolk
