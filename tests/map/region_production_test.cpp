// Tests of what a region record produces for its faction (assets, structure supply, ammunition and power), its supply caches, and the turn's production into the regions' stocks.
#include <gtest/gtest.h>

#include <cstdint>

#include "core/assets.h"
#include "core/dates.h"
#include "factions/faction_rule_links.h"
#include "definitions/terrains.h"
#include "definitions/structures.h"
#include "map/production_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_rule_links.h"
#include "map/region_world.h"
#include "settings/settings.h"

namespace tolk {
namespace {

using testing::FakeFaction;
using testing::RegionWorld;

class RegionProductionTest : public ::testing::Test {
 protected:
  RegionProductionTest() : World(testing::SmallMap()), Ard(World.AddFaction(1000101, "Ardenia", "ARD")) {
    Links.FactionAILevel = [this](const TFaction&) { return AILevel; };
    Links.FactionMoraleEfficiency = [](const TFaction&) { return 100; };
    Links.FactionBlockadeEfficiency = [this](const TFaction&) { return Blockade; };
    Links.FactionCapitalRegionUID = [](const TFaction&) { return -1; };
    Links.FactionHasInvestmentRightIn = [](const TFaction& a, const TFaction& b) { return &a == &b; };
    Links.FactionTransportProdCoeff = [](const TFaction&, int32_t) { return 100; };
    Links.RecordAlliedControl = [](const TRegion& record) { return record.Control; };
    Links.RegionWeatherCode = [](int32_t) { return 0; };
    Links.LeaderByAbilityInRegion = [](int32_t, int32_t, int32_t) { return nullptr; };
    Links.VPHolder = [](int32_t) { return nullptr; };
    production_links::SetProductionLinkOverrides(&Links);
    RuleLinks.GameCurrentTurn = [this] { return Turn; };
    region_rule_links::SetRegionRuleLinkOverrides(&RuleLinks);
    TStrucDef* depot = StrucDefs->Get(testing::DepotDef);
    depot->SupplyProd = 10;
    depot->AmmoProd = 4;
    depot->PowerProd = 2;
    depot->MinLevelSend = 1;
  }
  ~RegionProductionTest() override {
    production_links::SetProductionLinkOverrides(nullptr);
    region_rule_links::SetRegionRuleLinkOverrides(nullptr);
  }

  // Region 1 as Ardenia's, with a depot of the level, its record's loyalty
  // at 50 so that the loyalty factor is 100 %.
  TRegion& DepotRegion(int32_t level) {
    World.AddStructure(Ard, 1, testing::DepotDef, level).SetActive(true);
    World.RebuildCommons();
    EXPECT_TRUE(World.Commons().BaseUpdates());
    TRegion& record = World.Record(Ard, 1);
    record.Loyalty = 50;
    record.Control = 100;
    return record;
  }

  RegionWorld World;
  FakeFaction& Ard;
  production_links::TProductionLinkOverrides Links;
  region_rule_links::TRegionRuleLinkOverrides RuleLinks;
  int32_t AILevel = 0;
  int32_t Blockade = 100;
  int32_t Turn = 1;
};

TEST_F(RegionProductionTest, StructureProductionScalesByAILevel) {
  TRegion& record = DepotRegion(3);
  struct Case {
    int32_t aiLevel, supply, ammo, power;
  };
  // A level-3 depot makes 30 supply, 12 ammunition and 6 power; the AI
  // bonus rounds half to even (22.5 to 22, 4.5 to 4).
  const Case cases[] = {
      {0, 30, 12, 6}, {1, 22, 9, 4}, {2, 30, 12, 6}, {3, 45, 18, 9}, {4, 60, 24, 12},
  };
  for (const Case& c : cases) {
    AILevel = c.aiLevel;
    TAssetsRec out;
    record.GetStrucAssetsProduction(out);
    EXPECT_EQ(out.Supply, c.supply) << c.aiLevel;
    EXPECT_EQ(out.Ammo, c.ammo) << c.aiLevel;
    EXPECT_EQ(out.Power, c.power) << c.aiLevel;
    EXPECT_EQ(out.Money, 0);
  }
}

// A level-3 depot (30 supply, 12 ammunition, 6 power) beside a harbour that
// makes 5 supply a level and sends from level 2. The faction's blockade
// takes its share only while that harbour sends, and cuts by integer division.
TEST_F(RegionProductionTest, RegionalProductionOfStructuresUnderBlockade) {
  TRegion& record = DepotRegion(3);
  TStrucDef* harbourDef = StrucDefs->Get(testing::HarbourDef);
  harbourDef->SupplyProd = 5;
  harbourDef->MinLevelSend = 2;
  TStructure& harbour = World.AddStructure(Ard, 1, testing::HarbourDef, 2);
  harbour.SetActive(true);
  World.RebuildCommons();
  ASSERT_TRUE(World.Commons().BaseUpdates());
  aseProdCoefLocked = 50;
  struct Case {
    int32_t harbourLevel;
    bool operating, besieged;
    int32_t blockade, supply, ammo, power;
  };
  const Case cases[] = {
      {2, true, false, 100, 40, 12, 6},
      {2, true, false, 52, 20, 6, 3},   // the heaviest blockade: 20.8, 6.24 and 3.12 cut down
      {2, true, false, 75, 30, 9, 4},   // 4.5 cut to 4, not rounded to even
      {1, true, false, 52, 30, 12, 6},  // a harbour that does not send escapes the blockade
      {2, false, false, 52, 7, 3, 1},   // closed harbour: nothing from it, the depot at half, then the blockade
      {2, true, true, 52, 5, 0, 0},     // under siege only the harbour yields
  };
  for (const Case& c : cases) {
    harbour.Level = c.harbourLevel;
    record.HarborOperating = c.operating;
    record.Besieged = c.besieged;
    Blockade = c.blockade;
    TAssetsRec out;
    record.GetRegionalProduction(out);
    EXPECT_EQ(out.Supply, c.supply) << c.harbourLevel << c.operating << c.besieged << " " << c.blockade;
    EXPECT_EQ(out.Ammo, c.ammo) << c.harbourLevel << c.operating << c.besieged << " " << c.blockade;
    EXPECT_EQ(out.Power, c.power) << c.harbourLevel << c.operating << c.besieged << " " << c.blockade;
    EXPECT_EQ(out.Money, 0);
    // The faction's production totals read the same figures.
    TAssetsRec viaFaction;
    viaFaction.Money = 99;  // cleared by the call
    faction_links::RegionRegionalProduction(record, viaFaction);
    EXPECT_EQ(viaFaction.Supply, c.supply);
    EXPECT_EQ(viaFaction.Ammo, c.ammo);
    EXPECT_EQ(viaFaction.Power, c.power);
    EXPECT_EQ(viaFaction.Money, 0);
  }
}

TEST_F(RegionProductionTest, NothingIsProducedInABlockedRegionOrForAnotherOwner) {
  TRegion& record = DepotRegion(3);
  TRegionCmn& common = *World.Commons().Get(1);
  common.MoneyProd = 100;
  TAssetsRec out;
  record.GetAssetsProduction(false, out);
  EXPECT_EQ(out.Money, 100);

  common.BlockState = 2;
  record.GetAssetsProduction(false, out);
  EXPECT_TRUE(IsZeroCost(out));
  record.GetStrucAssetsProduction(out);
  EXPECT_TRUE(IsZeroCost(out));

  common.BlockState = 0;
  FakeFaction& other = World.AddFaction(1000102, "Borvia", "BOR");
  TRegion& foreign = World.Record(other, 1);
  foreign.Loyalty = 50;
  foreign.GetStrucAssetsProduction(out);
  EXPECT_TRUE(IsZeroCost(out));  // no structures of its own and not the owner
}

TEST_F(RegionProductionTest, MoneyOfABesiegedRegionWithABlockadedHarbour) {
  TRegion& record = DepotRegion(3);
  World.AddStructure(Ard, 1, testing::HarbourDef, 1).SetActive(true);
  World.RebuildCommons();
  ASSERT_TRUE(World.Commons().BaseUpdates());
  TRegionCmn& common = *World.Commons().Get(1);
  common.MoneyProd = 100;
  common.WSUProd = 8;
  aseProdCoefLocked = 50;
  struct Case {
    bool besieged, harborOperating;
    int32_t blockade, money, warSupply;
  };
  const Case cases[] = {
      {false, true, 100, 100, 8},
      {true, true, 100, 50, 4},
      {true, false, 100, 25, 2},  // a quarter of the base
      {true, false, 80, 20, 2},   // 1.6 rounds to 2
      {false, true, 90, 90, 7},   // 7.2 rounds to 7
  };
  for (const Case& c : cases) {
    record.Besieged = c.besieged;
    record.HarborOperating = c.harborOperating;
    Blockade = c.blockade;
    TAssetsRec out;
    record.GetAssetsProduction(false, out);
    EXPECT_EQ(out.Money, c.money) << c.besieged << c.harborOperating << c.blockade;
    EXPECT_EQ(out.WarSupply, c.warSupply) << c.besieged << c.harborOperating << c.blockade;
  }
}

TEST_F(RegionProductionTest, ProductionTurnOfTheYear) {
  TRegion& record = DepotRegion(1);
  World.Commons().Get(1)->MoneyProd = 40;
  const int32_t turnsBefore = TurnsPerYear;
  TurnsPerYear = 4;
  aseTurnIndexProd = 0;
  struct Case {
    int32_t turn;
    bool flag;
    int32_t money;
  };
  const Case cases[] = {{1, true, 40}, {2, true, 0}, {4, true, 0}, {5, true, 40}, {2, false, 40}};
  for (const Case& c : cases) {
    Turn = c.turn;
    TAssetsRec out;
    record.GetAssetsProduction(c.flag, out);
    EXPECT_EQ(out.Money, c.money) << c.turn << c.flag;
  }
  TurnsPerYear = turnsBefore;
}

TEST_F(RegionProductionTest, ConsumeSupplyDrawsTheStructuresFirst) {
  TRegion& record = DepotRegion(1);
  struct Case {
    int32_t structure, level, amount;
    bool covered;
    int32_t structureAfter, levelAfter;
  };
  const Case cases[] = {
      {3, 4, 5, false, 2, 0},  // neither covers it: the two together pay
      {6, 4, 5, true, 1, 4},
      {3, 6, 5, false, 3, 1},
      {1, 1, 5, false, 0, 0},  // never below 0
      {5, 0, 5, true, 0, 0},
  };
  for (const Case& c : cases) {
    record.StrucSupplyCache = c.structure;
    record.SupplyLevelCache = c.level;
    EXPECT_EQ(record.ConsumeSupply(c.amount), c.covered) << c.structure << "/" << c.level;
    EXPECT_EQ(record.StrucSupplyCache, c.structureAfter) << c.structure << "/" << c.level;
    EXPECT_EQ(record.SupplyLevelCache, c.levelAfter) << c.structure << "/" << c.level;
  }
}

TEST_F(RegionProductionTest, StructureSupplyAndItsCache) {
  StrucDefs->Get(testing::DepotDef)->Supply = 4;
  TRegion& record = DepotRegion(3);
  World.Commons().Get(1)->SupplyProd = 3;
  aseProdCoefLocked = 50;
  struct Case {
    int32_t aiLevel;
    bool besieged;
    int32_t supply;
  };
  // 4 x 3 + 3 = 15; AI bonuses by integer division, then the siege halves with rounding.
  const Case cases[] = {{0, false, 15}, {3, false, 18}, {4, false, 22}, {0, true, 8}, {4, true, 11}};
  for (const Case& c : cases) {
    AILevel = c.aiLevel;
    record.Besieged = c.besieged;
    EXPECT_EQ(record.GetStrucSupply(true), c.supply) << c.aiLevel << c.besieged;
  }
  AILevel = 0;
  record.Besieged = false;
  record.StrucSupplyCache = -1;
  EXPECT_EQ(record.GetStrucSupplyCached(), 15);
  record.StrucSupplyCache = 9;
  EXPECT_EQ(record.GetStrucSupplyCached(), 9);  // a computed cache stands
}

TEST_F(RegionProductionTest, TheTurnsProductionFillsTheStocks) {
  DepotRegion(3);
  TRegionCmn& common = *World.Commons().Get(1);
  common.SetSupplyStock(100);
  rulSupply = 1;
  World.Commons().ProduceSupply();
  EXPECT_EQ(common.SupplyStock, 100);  // the simple supply rule keeps no stocks
  rulSupply = 2;
  World.Commons().ProduceSupply();
  EXPECT_EQ(common.SupplyStock, 130);
  EXPECT_EQ(common.AmmoStock, 12);
  EXPECT_EQ(common.PowerStock, 6);
  EXPECT_EQ(World.Commons().Get(0)->SupplyStock, 0);  // no owner, nothing produced
}

// Terrain supply 4 in fair weather; each case changes one thing from Ardenia
// holding region 1 with full control, development level 1 and loyalty 50.
TEST_F(RegionProductionTest, CountrysideSupplyLevel) {
  TerrainDefs->Get(testing::LandTerrain)->Supply.fill(4);
  CountrySideSupply = true;
  supPillagedMod = 33;
  supLowLoyaltyThresold = 49;
  supLowLoyaltyCoeff = 50;
  TRegion& record = DepotRegion(1);
  TRegionCmn& common = *World.Commons().Get(1);
  struct Case {
    int32_t transport, control, devLevel, forage, loyalty, aiLevel;
    int32_t level;
  };
  const Case cases[] = {
      {0, 100, 1, 0, 50, 0, 4},
      {1, 100, 1, 0, 50, 0, 4},
      {2, 100, 1, 0, 50, 0, 5},
      {3, 100, 1, 0, 50, 0, 4},  // railroads add nothing to the countryside
      {5, 100, 1, 0, 50, 0, 7},
      {0, 50, 1, 0, 50, 0, 2},
      {0, 75, 0, 0, 50, 0, 2},  // 3 halved after the control factor: 1.5 rounds to 2
      {0, 100, 0, 0, 50, 0, 2},
      {0, 100, 2, 0, 50, 0, 8},
      {0, 100, 3, 0, 50, 0, 12},
      {0, 100, 3, 1, 50, 0, 4},  // pillaged: 12 x 33 % = 3.96
      {0, 100, 1, 0, 49, 0, 2},  // loyalty at the threshold halves it
      {0, 100, 1, 0, 50, 3, 5},  // 4.8
      {0, 100, 1, 0, 50, 4, 6},
      {2, 100, 1, 0, 50, 1, 5},  // other AI levels change nothing
      {0, 0, 3, 0, 50, 4, 0},
  };
  for (const Case& c : cases) {
    common.TransportLvl = c.transport;
    record.Control = c.control;
    common.SetDevLevel(c.devLevel);
    common.Forage = c.forage;
    record.Loyalty = c.loyalty;
    AILevel = c.aiLevel;
    EXPECT_EQ(record.GetSupplyLevel(), c.level) << c.transport << " " << c.control << " " << c.devLevel << " "
                                                << c.forage << " " << c.loyalty << " " << c.aiLevel;
    // A caller that knows the record is not besieged gets the same level; a besieged one gets none.
    EXPECT_EQ(record.SupplyLevelGivenSiege(false), c.level);
    EXPECT_EQ(record.SupplyLevelGivenSiege(true), 0);
  }
  CountrySideSupply = false;
  EXPECT_EQ(record.GetSupplyLevel(), 0);
  EXPECT_EQ(record.SupplyLevelGivenSiege(false), 0);
}

// Corvel (2) lies between Brenn (1) and Dunmere (3), and along Grey Sound.
TEST_F(RegionProductionTest, CollectionNeighbourWithTheBestTransport) {
  World.AddStructure(Ard, 1, testing::CityDef, 3);
  World.AddStructure(Ard, 3, testing::CityDef, 3);
  World.AddStructure(Ard, 2, testing::FortDef, 1);
  World.RebuildCommons();
  ASSERT_TRUE(World.Commons().BaseUpdates());
  TRegion& corvel = World.Record(Ard, 2);
  TRegion& brenn = World.Record(Ard, 1);
  TRegion& dunmere = World.Record(Ard, 3);
  ASSERT_TRUE(brenn.IsCollectionPoint(false));
  ASSERT_FALSE(corvel.IsCollectionPoint(false));
  struct Case {
    int32_t brennTransport, dunmereTransport;
    bool brennBesieged, besiegedFlag;
    TRegion* expected;
  };
  const Case cases[] = {
      {2, 4, false, false, &dunmere},
      {5, 4, false, false, &brenn},
      {3, 3, false, false, &brenn},  // a tie: the first linked neighbour
      {0, 0, false, false, nullptr}, // no network at all: none
      {0, 1, false, false, &dunmere},
      {5, 4, true, false, &brenn},    // the siege counts only with the flag
      {5, 4, true, true, &dunmere},
      {5, 0, true, true, nullptr},
  };
  for (const Case& c : cases) {
    World.Commons().Get(1)->TransportLvl = c.brennTransport;
    World.Commons().Get(3)->TransportLvl = c.dunmereTransport;
    brenn.Besieged = c.brennBesieged;
    EXPECT_EQ(corvel.GetCollectionNeighbor(c.besiegedFlag), c.expected)
        << c.brennTransport << " " << c.dunmereTransport << " " << c.brennBesieged << c.besiegedFlag;
  }
}

}  // namespace
}  // namespace tolk
