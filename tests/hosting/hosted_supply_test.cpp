// A hosted turn of the demo game under the supply rules: the depots and cities call for supply and powder and the
// senders of each nation's supply network share their stocks out to them; the structures of Ardenia's capital mend
// and refill its worn garrison from the replacement pool; Ardenia raises a permanent garrison by an unguarded depot.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "game/zip_files.h"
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

// Ardenia's garrison table: chasseurs for any structure, at 50 percent a chasseur in the pool.
struct GarrisonEntry {
  static constexpr int32_t ChasseursDef = 5, LightFamily = 32, LightPool = 2, Fixed = 999, ReinforcementMessage = 28;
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

// Ardenia raises a permanent garrison of chasseurs by its depots that have none: at Vessaval's it takes one
// chasseur from the pool and raises a unit fixed for good, and the kingdom is told.
TEST_F(HostedSupplyTest, ArdeniaRaisesAGarrisonAtItsUnguardedDepot) {
  ASSERT_EQ(rulAutoGarrison, 1) << "the mod's rules";
  ASSERT_NO_FATAL_FAILURE(CopyDemoGame());
  InspectHostFile([&](TGameSim& sim) {
    TFaction& ardenia = *sim.FindFactionByTag("ARD");
    EXPECT_EQ(ardenia.GetRemplNumber("ARD", GarrisonEntry::LightFamily, true), GarrisonEntry::LightPool);
    for (int32_t i = 0; i < ardenia.GroupCount(); ++i)
      EXPECT_NE(ardenia.GetGroup(i)->StartSubSpace, SupplyRegion::Vessaval);
  });
  // The garrison is raised on a roll at or below 50 for each chasseur in the pool, and the mending of the worn
  // chasseurs in Ardenbourg may take one before, on its own roll: one more chasseur in the copy's pool leaves two at
  // least, and the garrison is raised whatever the dice.
  {
    TGameSim& sim = CreateGameSim();
    ASSERT_TRUE(ReadHostFile(sim));
    sim.FindFactionByTag("ARD")->ChangeRemplNumber("ARD", GarrisonEntry::LightFamily, 1, true);
    TextLines lines;
    ASSERT_TRUE(sim.Serialize(lines));
    ASSERT_TRUE(SaveGameFileLines(Saved(testing::DemoHostFile), lines, false));
    FreeGameSim();
  }
  ResetLogger();
  ASSERT_TRUE(HostTurn(testing::DemoTurnFile));
  EXPECT_EQ(CountLogLinesWith({"CheckPermAutoGarrisons", "Created Unit:"}), 1);

  InspectHostFile([&](TGameSim& sim) {
    TFaction& ardenia = *sim.FindFactionByTag("ARD");
    std::vector<const TGroup*> raised;
    for (int32_t i = 0; i < ardenia.GroupCount(); ++i)
      if (ardenia.GetGroup(i)->StartSubSpace == SupplyRegion::Vessaval) raised.push_back(ardenia.GetGroup(i));
    ASSERT_EQ(raised.size(), 1u);
    ASSERT_EQ(raised[0]->Count(), 1);
    const TUnit& unit = *raised[0]->GetUnit(0);
    EXPECT_EQ(unit.UnitType, GarrisonEntry::ChasseursDef);
    EXPECT_GT(unit.Count(), 0);
    EXPECT_EQ(unit.LockTurns, GarrisonEntry::Fixed);
    // The raised chasseur comes from the pool; the mending of the worn chasseurs in Ardenbourg may take one more on
    // its roll, as the dice fall.
    const int32_t pool = ardenia.GetRemplNumber("ARD", GarrisonEntry::LightFamily, true);
    EXPECT_LE(pool, GarrisonEntry::LightPool + 1 - 1);
    EXPECT_GE(pool, GarrisonEntry::LightPool + 1 - 2);
    int32_t told = 0;
    for (int32_t i = 0; i < ardenia.Events->Count(); ++i) {
      const TGameEvent& event = *ardenia.Events->GetEvent(i);
      if (event.EventType != GarrisonEntry::ReinforcementMessage) continue;
      ++told;
      EXPECT_EQ(event.RegionUID, SupplyRegion::Vessaval);
    }
    EXPECT_EQ(told, 1);
  });
}

}  // namespace
}  // namespace tolk
