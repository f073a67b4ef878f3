// A hosted turn of the demo game under the supply rules: the depots and cities call for supply and powder, and the
// senders of each nation's supply network share their stocks out to them.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>

#include "factions/faction.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "hosted_demo_fixture.h"
#include "map/region_common.h"
#include "settings/settings.h"

namespace tolk {
namespace {

using testing::CountLogLinesWith;

// Regions of the demo map.
struct SupplyRegion {
  static constexpr int32_t Ardenbourg = 8, Kresnograd = 11, Vessaval = 17, Belozhar = 19, Serenza = 32,
                           SantaVesta = 41;
};

// Ardenia's garrison of its capital: its line brigade lost a regiment in the field and another is worn down.
struct Garrison {
  static constexpr int32_t Stack = 1001033, LineBrigade = 1001034, WornRegiment = 1001035, WornHits = 4,
                           LineFamily = 23, LinePool = 6, ElementsLeft = 3;
};

struct SupplyStocks {
  int32_t supply = 0, ammo = 0;
};

std::map<int32_t, SupplyStocks> StocksByRegion(TGameSim& sim) {
  std::map<int32_t, SupplyStocks> stocks;
  for (int32_t uid = 0; uid < sim.RegionCmns->Count(); ++uid)
    if (const TRegionCmn* common = sim.RegionCmns->Get(uid)) stocks[uid] = {common->SupplyStock, common->AmmoStock};
  return stocks;
}

class HostedSupplyTest : public testing::HostedDemoGameTest {
 protected:
  void HostTheFirstTurn() {
    ASSERT_NO_FATAL_FAILURE(CopyDemoGame());
    InspectHostFile([&](TGameSim& sim) { before = StocksByRegion(sim); });
    ResetLogger();
    ASSERT_TRUE(HostTurn(testing::DemoTurnFile));
  }

  std::map<int32_t, SupplyStocks> before;
};

TEST_F(HostedSupplyTest, TheDepotsAndCitiesReceiveWhatTheSendersOfTheirNetworkGiveUp) {
  ASSERT_EQ(rulSupply, 2) << "the mod's rules";
  ASSERT_NO_FATAL_FAILURE(HostTheFirstTurn());
  EXPECT_EQ(CountLogLinesWith({"Exception caught:"}), 0);
  EXPECT_EQ(CountLogLinesWith({"Erroneous logic"}), 0);
  EXPECT_EQ(CountLogLinesWith({"Starting MakeSupplyDistribution"}), 1);
  EXPECT_EQ(CountLogLinesWith({"Ending MakeSupplyDistribution"}), 1);

  InspectHostFile([&](TGameSim& sim) {
    const std::map<int32_t, SupplyStocks> after = StocksByRegion(sim);
    // Every nation's depots and capital receive supply and powder from their network.
    for (const int32_t region : {SupplyRegion::Ardenbourg, SupplyRegion::Kresnograd, SupplyRegion::Serenza,
                                 SupplyRegion::Vessaval, SupplyRegion::Belozhar}) {
      const TRegionCmn& common = *sim.RegionCmns->Get(region);
      SCOPED_TRACE(common.Name);
      EXPECT_GT(common.SupplyIn, 0);
      EXPECT_GT(common.AmmoIn, 0);
    }
    // The capitals call for most: their stocks rise beyond what they sent away.
    for (const int32_t region : {SupplyRegion::Ardenbourg, SupplyRegion::Kresnograd, SupplyRegion::Serenza}) {
      const TRegionCmn& common = *sim.RegionCmns->Get(region);
      SCOPED_TRACE(common.Name);
      EXPECT_GT(after.at(region).supply, before.at(region).supply);
      EXPECT_GT(after.at(region).ammo, before.at(region).ammo);
    }
    // Santa Vesta's small town calls for little: it gives up most of its stock and receives nothing.
    const TRegionCmn& town = *sim.RegionCmns->Get(SupplyRegion::SantaVesta);
    EXPECT_GT(town.SupplyOut, 0);
    EXPECT_EQ(town.SupplyIn, 0);
    EXPECT_LT(after.at(SupplyRegion::SantaVesta).supply, before.at(SupplyRegion::SantaVesta).supply / 2);
    // What the regions sent is what the regions and the stacks in them received.
    int64_t sent = 0, received = 0;
    for (int32_t uid = 0; uid < sim.RegionCmns->Count(); ++uid) {
      sent += sim.RegionCmns->Get(uid)->SupplyOut;
      received += sim.RegionCmns->Get(uid)->SupplyIn;
    }
    EXPECT_GT(sent, 0);
    EXPECT_EQ(received, sent);
  });
}

TEST_F(HostedSupplyTest, AWornBrigadeInTheCapitalIsMendedAndRefilledFromTheReplacementPool) {
  ASSERT_EQ(rulRecoverHit, 2) << "the mod's rules";
  ASSERT_NO_FATAL_FAILURE(CopyDemoGame());
  InspectHostFile([&](TGameSim& sim) {
    TFaction& ardenia = *sim.FindFactionByTag("ARD");
    const TGroup* stack = ardenia.GetGroupByUID(Garrison::Stack, false);
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->StartSubSpace, SupplyRegion::Ardenbourg);
    EXPECT_EQ(ardenia.GetRemplNumber("ARD", Garrison::LineFamily, true), Garrison::LinePool);
    EXPECT_EQ(ardenia.GetUnitByUID(Garrison::LineBrigade, false)->Count(), Garrison::ElementsLeft);
    EXPECT_EQ(ardenia.GetSubUnitByUID(Garrison::WornRegiment, false)->Hits, Garrison::WornHits);
  });
  ResetLogger();
  ASSERT_TRUE(HostTurn(testing::DemoTurnFile));
  EXPECT_EQ(CountLogLinesWith({"Exception caught:"}), 0);
  EXPECT_GE(CountLogLinesWith({"Advanced RecoverHits", "Ardenbourg", "will probably replace some losses"}), 1);

  InspectHostFile([&](TGameSim& sim) {
    TFaction& ardenia = *sim.FindFactionByTag("ARD");
    TUnit* brigade = ardenia.GetUnitByUID(Garrison::LineBrigade, false);
    ASSERT_NE(brigade, nullptr);
    // The depot, fort and city of the capital mend the worn regiment.
    const TSubUnit* worn = ardenia.GetSubUnitByUID(Garrison::WornRegiment, false);
    ASSERT_NE(worn, nullptr);
    EXPECT_GT(worn->Hits, Garrison::WornHits);
    // The lost regiment comes back from the pool.
    EXPECT_EQ(brigade->Count(), Garrison::ElementsLeft + 1);
    EXPECT_LT(ardenia.GetRemplNumber("ARD", Garrison::LineFamily, true), Garrison::LinePool);
  });
}

}  // namespace
}  // namespace tolk
