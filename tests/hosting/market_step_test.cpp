// Tests of the market steps of the turn on the demo game: the weights of offers, who may buy, and the income of commerce ships at sea.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/random.h"
#include "definitions/merchandise.h"
#include "diplomacy/game_events.h"
#include "factions/eco_module.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "factions/trade_entries.h"
#include "forces/group.h"
#include "game/game_sim.h"
#include "hosted_demo_fixture.h"
#include "hosting/host.h"
#include "hosting/market_step.h"
#include "settings/settings.h"

namespace tolk {
namespace {

using testing::HostedDemoGameTest;

constexpr int32_t SteelUID = 2;
constexpr int32_t WesternTolkiaArea = 11;

// The faction's messages of the kind; for the trade kinds only those of the merchandise.
int32_t CountMarketEvents(const TFaction& faction, int32_t kind, int32_t merchandise = -1) {
  int32_t count = 0;
  for (int32_t i = 0; i < faction.Events->Count(); ++i) {
    const TGameEvent* event = faction.Events->GetEvent(i);
    if (event->EventType == kind && (merchandise < 0 || event->Value3 == merchandise)) ++count;
  }
  return count;
}

TEcoResourceInfos Offer(int32_t price, int32_t quantity) {
  TEcoResourceInfos offer;
  offer.Merchandise = SteelUID;
  offer.Price = price;
  offer.Quantity = quantity;
  return offer;
}

class MarketStepTest : public HostedDemoGameTest {
 protected:
  // The demo game loaded, every faction's trade areas worked out.
  TGameSim& Load() {
    TGameSim& sim = CreateGameSim();
    CopyDemoGame();
    EXPECT_TRUE(sim.OnLoadGame_FilePicked(Saved(testing::DemoTurnFile)));
    for (int32_t i = 0; i < sim.Factions->Count(); ++i) sim.Factions->GetFaction(i)->InitTradeAreas();
    return sim;
  }
  static TEcoResourceInfos& Request(TFaction& faction, int32_t quantity) {
    auto entry = std::make_unique<TEcoResourceInfos>();
    entry->Merchandise = SteelUID;
    entry->Quantity = quantity;
    entry->AreaUID = WesternTolkiaArea;
    entry->OwnerUID = faction.UID;
    entry->Price = 60;
    return *faction.PurchaseEntries->Get(faction.PurchaseEntries->Add(std::move(entry)));
  }
  ~MarketStepTest() override { FreeGameSim(); }
};

TEST_F(MarketStepTest, OffersWeighByTheSquareOfTheirPriceAdvantageAndAFifthOfTheirQuantity) {
  struct Case {
    int32_t Lowest, Price, Quantity, Weight;
  };
  const Case cases[] = {
      {10, 10, 1000, 200},  // the cheapest offer: 100, and 100 for its quantity
      {10, 20, 1000, 50},   // twice as dear: 25, and 25 for its quantity
      {10, 10, 100, 120},   // a fifth of 100
      {10, 10, 2, 100},     // round(0.4) adds nothing
      {10, 10, 3, 101},     // round(0.6) adds 1
      {10, 1000, 1000, 1},  // never below 1
  };
  for (const Case& c : cases)
    EXPECT_EQ(MarketOfferWeight(c.Lowest, Offer(c.Price, c.Quantity), nullptr), c.Weight)
        << c.Price << " against " << c.Lowest << ", " << c.Quantity;
  TEcoResourceInfos marked = Offer(8, 1000);
  marked.Markup = true;  // a unit price of 10
  EXPECT_EQ(MarketOfferWeight(10, marked, nullptr), 200);
}

TEST_F(MarketStepTest, TheSellersTradeModifierScalesItsWeight) {
  TGameSim& sim = Load();
  TFaction* ardenia = sim.FindFactionByTag("ARD");
  ASSERT_NE(ardenia, nullptr);
  ASSERT_EQ(ardenia->FM_GetFacModValue(80), 0);
  EXPECT_EQ(MarketOfferWeight(10, Offer(10, 1000), ardenia), 200);
}

TEST_F(MarketStepTest, ABuyerThatCannotPayIsNeverDrawnAndNoFactionBuysItsOwnOffer) {
  // Ardenia offers 40 steel in Western Tolkia and asks 10 itself; the League
  // and Volskia ask 20 each. Whoever cannot pay 20 x 75 or 20 x 60 gets nothing.
  for (const bool leaguePays : {true, false}) {
    for (uint32_t seed : {1u, 2u, 3u}) {
      SCOPED_TRACE(std::string(leaguePays ? "the League pays" : "Volskia pays") + ", seed " + std::to_string(seed));
      TGameSim& sim = Load();
      TFaction* ardenia = sim.FindFactionByTag("ARD");
      TFaction* volskia = sim.FindFactionByTag("VOL");
      TFaction* league = sim.FindFactionByTag("MAR");
      ASSERT_TRUE(ardenia && volskia && league);
      const TTradeAreaInfo* western = GameEcoModule()->GetTradeAreaByUID(WesternTolkiaArea);
      ASSERT_NE(western, nullptr);
      ASSERT_TRUE(western->IsLinked(*volskia) && western->IsLinked(*league));
      Request(*volskia, 20);
      Request(*ardenia, 10);
      (leaguePays ? volskia : league)->SetCapitalAsset(100);
      (leaguePays ? league : volskia)->SetCapitalAsset(5000);
      const int32_t ardeniaSteel = ardenia->GetResource(SteelUID);
      SetRandSeed(seed);
      // The production step puts each faction's stock on its home market first.
      ASSERT_TRUE(sim.Host->CheckStructureProductions());
      ASSERT_TRUE(sim.Host->CheckResourcesTransactions());
      TFaction* payer = leaguePays ? league : volskia;
      TFaction* broke = leaguePays ? volskia : league;
      EXPECT_EQ(payer->GetResource(SteelUID), 20);
      EXPECT_EQ(broke->GetResource(SteelUID), 0);
      EXPECT_EQ(CountMarketEvents(*broke, 165, SteelUID), 0);
      EXPECT_EQ(CountMarketEvents(*payer, 165, SteelUID), 1);
      // Ardenia sold its steel to the payer alone and bought none of it back.
      EXPECT_EQ(ardenia->GetResource(SteelUID), ardeniaSteel - 20);
      EXPECT_EQ(CountMarketEvents(*ardenia, 164, SteelUID), 1);
      EXPECT_EQ(CountMarketEvents(*ardenia, 165, SteelUID), 0);
      ASSERT_NE(ardenia->FindPurchaseInArea(WesternTolkiaArea, SteelUID), nullptr);
      EXPECT_EQ(ardenia->FindPurchaseInArea(WesternTolkiaArea, SteelUID)->Quantity, 10);
      FreeGameSim();
    }
  }
}

TEST_F(MarketStepTest, TenCommerceShipsWithParameter3CountAsSixRunners) {
  rulEconomyMode = 1;
  rulEngagementPts = 0;
  omwMinEvadeForRunner = 0;
  omwRunnerMoneyCoeff = 100;
  omwRunnerWSUCoeff = 100;
  OMBHandling = 0;
  TGameSim& sim = Load();
  TFaction* ardenia = sim.FindFactionByTag("ARD");
  ASSERT_NE(ardenia, nullptr);
  for (int32_t i = 0; i < sim.Factions->Count(); ++i) {
    sim.Factions->GetFaction(i)->ConvoyBoxes.Clear();
    sim.Factions->GetFaction(i)->BlockadeZones.Clear();
  }
  // The demo's fleets in the Aldric Roads carry flotillas of two transports;
  // more flotillas are raised there until they make ten commerce ships.
  constexpr int32_t AldricRoads = 7;
  constexpr int32_t TransportFlotilla = 11;
  const auto countShips = [&] {
    int32_t count = 0;
    for (TGroup* group : ardenia->Groups())
      if (group->StartSubSpace == AldricRoads) count += group->GetAttributeValue("*CommerceShip*");
    return count;
  };
  int32_t ships = countShips();
  ASSERT_EQ(ships % 2, 0);
  for (; ships < 10; ships = countShips())
    ASSERT_NE(ardenia->CreateUnitInRegion(AldricRoads, TransportFlotilla, false, false), nullptr);
  ASSERT_EQ(ships, 10);
  ardenia->BlockadeZones.Add(AldricRoads, 3);
  // Without money or materials the runners bring half their count in each.
  ardenia->SetMoney(0);
  ardenia->SetWSU(0);
  ardenia->SetSteel(0);
  ardenia->SetCoal(0);
  ardenia->SetResource(MfgAssetUID, 0);
  ardenia->Events->Clear();
  ASSERT_TRUE(sim.Host->CheckOMBIncome());
  EXPECT_EQ(ardenia->GetMoney(), 3);
  EXPECT_EQ(ardenia->GetWSU(), 3);
  EXPECT_EQ(CountMarketEvents(*ardenia, 121), 1);
  // The same fleet under the advanced economy brings nothing this way.
  rulEconomyMode = 2;
  ASSERT_TRUE(sim.Host->CheckOMBIncome());
  EXPECT_EQ(ardenia->GetMoney(), 3);
}

}  // namespace
}  // namespace tolk
