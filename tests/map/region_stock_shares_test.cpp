// Tests of the regions' stocks as the factions see them: friendly and owned stocks, the storage limit, the decay percentage of stack supplies, supply users, and the loss of stocks on capture.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/random.h"
#include "definitions/structures.h"
#include "forces/force_index.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "map/production_links.h"
#include "map/region_common.h"
#include "map/region_rule_links.h"
#include "map/region_world.h"
#include "map/structure.h"
#include "map/supply_stock_links.h"
#include "settings/settings.h"

namespace tolk::testing {
namespace {

constexpr int32_t Vale = 1, Marsh = 2, RegionStockSharesGreySound = 4;
constexpr int32_t RegionStockSharesInfantryModel = 1, RegionStockSharesInfantryDef = 0;

// Three factions on the small map: Aldor (1) and Belmar (2) at war, Corvin (3)
// at war with nobody. Region 1 holds an Aldoran depot of level 3 with a
// supply want of 20. Stacks carry one infantry unit whose single sub-unit
// holds the supplies given.
class RegionStockSharesTest : public ::testing::Test {
 protected:
  RegionStockSharesTest() : World(SmallMap()) {
    ResetSettingsToDefaults();
    Aldor = &World.AddFaction(1, "Aldor", "ALD");
    Belmar = &World.AddFaction(2, "Belmar", "BEL");
    Corvin = &World.AddFaction(3, "Corvin", "COR");
    Aldor->AtWarWith = {2};
    Belmar->AtWarWith = {1};
    TStrucDef* depot = StrucDefs->Get(DepotDef);
    depot->SupplyWant = 20;
    Models = std::make_unique<TModels>();
    Models->Add(std::make_unique<TModel>());
    Models->Get(0)->UID = 0;
    auto model = std::make_unique<TModel>();
    model->UID = RegionStockSharesInfantryModel;
    model->Name = "Line infantry";
    model->Family = 21;
    model->Hits = 10;
    model->Kind = LandKind;
    model->IsSupport = false;
    model->SupplyUsage = 2;
    model->SupplyStore = 100000;
    model->AmmoStore = 100000;
    Models->Add(std::move(model));
    Models->Checked = true;
    UnitDefs = std::make_unique<TListUnitDefs>();
    auto def = std::make_unique<TUnitDef>();
    def->UID = RegionStockSharesInfantryDef;
    def->Name = "Foot";
    def->ModelTypes.Add(RegionStockSharesInfantryModel, 1);
    UnitDefs->Add(std::move(def));

    StockLinks.FactionSupplyLossPercent = [this](const TFaction& f) { return FakeFaction::Of(f).UID == 1 ? LossPct : 0; };
    StockLinks.FactionPillageChance = [this](const TFaction& f) { return FakeFaction::Of(f).UID == 1 ? Pillage : 0; };
    StockLinks.FactionModifier = [this](const TFaction& f, int32_t row) {
      return FakeFaction::Of(f).UID == 1 && row == 204 ? SupplyModifier : 0;
    };
    StockLinks.RegionHarshness = [this](int32_t) { return Harshness; };
    StockLinks.StackEvasionValue = [this](const TGroup&) { return Evasion; };
    supply_stock_links::SetSupplyStockLinkOverrides(&StockLinks);
    RuleLinks.FactionMessage = [this](TFaction& f, int32_t type, const std::vector<std::string>& values) {
      std::string text = FakeFaction::Of(f).Tag + ":" + std::to_string(type);
      for (const std::string& value : values) text += "|" + value;
      Messages.push_back(text);
    };
    region_rule_links::SetRegionRuleLinkOverrides(&RuleLinks);
    ProductionLinks.FactionAILevel = [this](const TFaction&) { return AILevel; };
    production_links::SetProductionLinkOverrides(&ProductionLinks);
  }
  ~RegionStockSharesTest() override {
    production_links::SetProductionLinkOverrides(nullptr);
    region_rule_links::SetRegionRuleLinkOverrides(nullptr);
    supply_stock_links::SetSupplyStockLinkOverrides(nullptr);
    UnitDefs.reset();
    Models.reset();
    TForceIndex::Reset();
    ResetSettingsToDefaults();
  }

  TGroup& Stack(FakeFaction& faction, int32_t region, int32_t uid, int32_t supply, int32_t ammo = 0) {
    TGroup& stack = World.AddStack(faction, region, uid);
    stack.Capacity = -1;
    TUnit* unit = stack.CreateUnit(RegionStockSharesInfantryDef, -2, 0, "_genName");
    EXPECT_NE(unit, nullptr);
    if (unit) {
      unit->CreateSubUnitsFromDef(-1, -1, -1, 0);
      EXPECT_EQ(unit->Count(), 1);
      if (unit->Count() > 0) {
        unit->GetSubUnit(0)->Supply = supply;
        unit->GetSubUnit(0)->Ammo = ammo;
      }
    }
    return stack;
  }

  // Builds the shared state once every stack and structure is in place.
  TRegionCmn& Rebuild() {
    World.RebuildCommons();
    EXPECT_TRUE(World.Commons().BaseUpdates());
    return *World.Commons().Get(Vale);
  }

  TStructure& AldoranDepot() { return World.AddStructure(*Aldor, Vale, DepotDef, 3); }

  RegionWorld World;
  FakeFaction* Aldor = nullptr;
  FakeFaction* Belmar = nullptr;
  FakeFaction* Corvin = nullptr;
  supply_stock_links::TSupplyStockLinkOverrides StockLinks;
  region_rule_links::TRegionRuleLinkOverrides RuleLinks;
  production_links::TProductionLinkOverrides ProductionLinks;
  std::vector<std::string> Messages;
  int32_t LossPct = 0, Pillage = 0, SupplyModifier = 0, Harshness = 0, Evasion = 10, AILevel = 0;
};

// The owner's stock counts for every faction that is not its enemy; the
// stacks count for those that are not enemies of the asking faction.
TEST_F(RegionStockSharesTest, FriendlyAndOwnedStocks) {
  AldoranDepot().SetActive(true);
  Stack(*Aldor, Vale, 101, 30, 3);
  Stack(*Belmar, Vale, 201, 50, 5);
  Stack(*Corvin, Vale, 301, 20, 2);
  Stack(*Aldor, Marsh, 102, 1000, 1000);  // elsewhere: never counted
  TRegionCmn& vale = Rebuild();
  vale.SetSupplyStock(100);
  vale.SetAmmoStock(10);
  ASSERT_EQ(vale.Owner, Aldor->AsFaction());
  struct Case {
    FakeFaction* faction;
    int32_t kind;
    int32_t friendly, owned;
  };
  const Case cases[] = {
      {Aldor, 0, 100 + 30 + 20, 100 + 30},
      {Belmar, 0, 50 + 20, 50},  // the owner and its stacks are enemies
      {Corvin, 0, 100 + 30 + 50 + 20, 20},
      {Aldor, 1, 10 + 3 + 2, 10 + 3},
      {Belmar, 1, 5 + 2, 5},
      {Corvin, 2, 0, 0},
      {Aldor, 3, 0, 0},  // no fourth kind
  };
  TRegionCmns& commons = World.Commons();
  for (const Case& c : cases) {
    EXPECT_EQ(commons.GetFriendlyStocks(Vale, c.kind, c.faction->AsFaction()), c.friendly) << c.faction->Tag << c.kind;
    EXPECT_EQ(commons.GetOwnedStocks(Vale, c.kind, c.faction->AsFaction()), c.owned) << c.faction->Tag << c.kind;
  }
  // Without an owner the region's stock counts for nobody.
  Stack(*Corvin, Marsh, 302, 7);
  Rebuild();
  World.Commons().Get(Marsh)->SetSupplyStock(500);
  EXPECT_EQ(World.Commons().Get(Marsh)->Owner, nullptr);
  EXPECT_EQ(World.Commons().GetFriendlyStocks(Marsh, 0, Corvin->AsFaction()), 1000 + 7);
  EXPECT_EQ(World.Commons().GetOwnedStocks(Marsh, 0, Corvin->AsFaction()), 7);
  EXPECT_EQ(World.Commons().GetFriendlyStocks(Marsh, 0, nullptr), 0);
}

TEST_F(RegionStockSharesTest, SupplyUsersOfAFaction) {
  Stack(*Aldor, Vale, 101, 0);
  Stack(*Aldor, Vale, 102, 0);
  Stack(*Belmar, Vale, 201, 0);
  Rebuild();
  TRegionCmns& commons = World.Commons();
  EXPECT_EQ(commons.GetSupplyUsersNb(Vale, Aldor->AsFaction()), 2);
  EXPECT_EQ(commons.GetSupplyUsersNb(Vale, Belmar->AsFaction()), 1);
  EXPECT_EQ(commons.GetSupplyUsersNb(Vale, Corvin->AsFaction()), 0);  // no record of the region
}

// Settings: land base 10, 2.5 per development point (rounds to 2), 1000 for
// the faction's own colonial region, 500 for a friendly one's, 5 per point
// of structure want, harsh -20, very harsh -40, minimum 5, sea 5000.
// Vale: development 10, Aldor's depot 20 x 3.
TEST_F(RegionStockSharesTest, StorageLimit) {
  supSSLLandBase = 10;
  supSSLPerDevH = 250;
  supSSLNatSelf = 1000;
  supSSLIfNatNotEnemy = 500;
  supSSLPerStrucWantH = 500;
  supSSLModHarsh = -20;
  supSSLModVHarsh = -40;
  supSSLMinimum = 5;
  supSSLNavBase = 5000;
  AldoranDepot();
  TRegionCmn& vale = Rebuild();
  vale.SetDevelopment(10);
  ASSERT_EQ(vale.Development, 10);
  struct Case {
    FakeFaction* faction;
    int32_t region, kind, harshness, forage, modifier;
    int32_t limit;
  };
  const Case cases[] = {
      {Aldor, Vale, 0, 0, 0, 0, 10 + 20 + 1000 + 300},
      {Corvin, Vale, 0, 0, 0, 0, 10 + 20 + 500 + 300},
      {Belmar, Vale, 0, 0, 0, 0, 10 + 20},  // the owner is its enemy: no colonial share, no depot
      {Aldor, Vale, 0, 1, 0, 0, 1330 - 20},
      {Aldor, Vale, 0, 2, 1, 0, 1330 - 40 - 40},  // pillaged in a very harsh season: twice
      {Aldor, Vale, 0, 0, 0, 50, 1995},            // the faction's storage modifier
      {Aldor, Vale, 1, 0, 0, 50, 1330},            // the supply row does not touch ammunition
      {Aldor, Vale, 3, 0, 0, 50, 1330},            // another kind: no modifier
      {Belmar, Vale, 0, 2, 1, 0, 5},               // 30 - 80: the minimum
      {Belmar, RegionStockSharesGreySound, 0, 0, 0, 0, 5000},
  };
  for (const Case& c : cases) {
    Harshness = c.harshness;
    vale.Forage = c.forage;
    SupplyModifier = c.modifier;
    EXPECT_EQ(World.Commons().GetStorageLimit(c.region, c.kind, c.faction->AsFaction()), c.limit)
        << c.faction->Tag << " kind " << c.kind << " harshness " << c.harshness << " modifier " << c.modifier;
  }
  // The minimum applies before the modifier: 5 x 50 / 100 = 2.5 rounds to 2.
  supSSLMinimum = 5;
  supSSLNatSelf = -5000;
  SupplyModifier = -50;
  Harshness = 0;
  vale.Forage = 0;
  EXPECT_EQ(World.Commons().GetStorageLimit(Vale, 0, Aldor->AsFaction()), 2);
}

// A city adds its population times the per-population share times its
// development; structures of enemies add nothing.
TEST_F(RegionStockSharesTest, StorageLimitOfACity) {
  supSSLLandBase = 0;
  supSSLPerDevH = 0;
  supSSLNatSelf = 0;
  supSSLIfNatNotEnemy = 0;
  supSSLPerPopH = 150;
  supSSLMinimum = 0;
  World.AddStructure(*Aldor, Marsh, CityDef, 2);
  Rebuild();
  TRegionCmn& marsh = *World.Commons().Get(Marsh);
  marsh.SetDevelopment(30);
  marsh.PopTotal = 1001;
  // 1001 x 1.5 x 0.3 = 450.45.
  EXPECT_EQ(World.Commons().GetStorageLimit(Marsh, 0, Aldor->AsFaction()), 450);
  EXPECT_EQ(World.Commons().GetStorageLimit(Marsh, 0, Belmar->AsFaction()), 0);
}

// Only the land base counts: every faction's storage limit in Marsh is 100.
TEST_F(RegionStockSharesTest, StackSupplyDecayPercentage) {
  supSSLLandBase = 100;
  supSSLPerDevH = 0;
  supSSLMinimum = 0;
  Stack(*Aldor, Marsh, 101, 300);
  Stack(*Corvin, Marsh, 301, 150);
  Stack(*Belmar, Marsh, 201, 60);
  Rebuild();
  ASSERT_EQ(World.Commons().Get(Marsh)->Owner, nullptr);
  struct Case {
    FakeFaction* faction;
    int32_t aiLevel;
    int32_t percent;
  };
  const Case cases[] = {
      // 450 against 100: 350 over, two more layers, 20 + 2 x 5 = 30; Aldor owns 300 of 450.
      {Aldor, 0, 20},
      {Aldor, 2, 13},  // a computer faction stays at the base: 20 x 300 / 450
      // Corvin is nobody's enemy and sees all 510: three layers, 30 x 150 / 510 = 8.8.
      {Corvin, 0, 9},
      // Belmar sees 60 + 150 = 210: one more layer, 25 x 60 / 210 = 7.1.
      {Belmar, 0, 7},
  };
  for (const Case& c : cases) {
    AILevel = c.aiLevel;
    EXPECT_EQ(World.Commons().GetSupplyDecayPerc(Marsh, 0, c.faction->AsFaction()), c.percent)
        << c.faction->Tag << " " << c.aiLevel;
  }
  // Within the limit nothing decays.
  supSSLLandBase = 450;
  AILevel = 0;
  EXPECT_EQ(World.Commons().GetSupplyDecayPerc(Marsh, 0, Aldor->AsFaction()), 0);
}

// Belmar takes Vale from Aldor, whose depot holds 800 supply, 205
// ammunition and 55 power.
class StockCaptureTest : public RegionStockSharesTest {
 protected:
  StockCaptureTest() {
    AldoranDepot().SetActive(true);
    World.Record(*Belmar, Vale);
    World.Record(*Corvin, Vale);
  }

  TRegionCmn& Stocked() {
    TRegionCmn& vale = Rebuild();
    vale.Structures.Get(0)->Name = StrucDefs->Get(DepotDef)->Name;
    vale.SetSupplyStock(800);
    vale.SetAmmoStock(205);
    vale.SetPowerStock(55);
    return vale;
  }

  static std::vector<int32_t> StocksOf(const TRegionCmn& common) {
    return {common.SupplyStock, common.AmmoStock, common.PowerStock};
  }
};

TEST_F(StockCaptureTest, NothingChangesWithoutTheAdvancedRuleOrAKnownCapturer) {
  TRegionCmn& vale = Stocked();
  rulSupply = 1;
  World.Commons().OnCaptureSupply(2, Vale);
  EXPECT_EQ(StocksOf(vale), (std::vector<int32_t>{800, 205, 55}));
  rulSupply = 2;
  World.Commons().OnCaptureSupply(99, Vale);  // unknown faction
  World.Commons().OnCaptureSupply(2, Marsh);  // no record of the region
  World.Commons().OnCaptureSupply(2, RegionStockSharesGreySound);
  EXPECT_EQ(StocksOf(vale), (std::vector<int32_t>{800, 205, 55}));
  EXPECT_TRUE(Messages.empty());
}

TEST_F(StockCaptureTest, ACapturerThatIsNoEnemyIsLoggedAndChangesNothing) {
  TRegionCmn& vale = Stocked();
  World.Commons().OnCaptureSupply(3, Vale);
  EXPECT_EQ(StocksOf(vale), (std::vector<int32_t>{800, 205, 55}));
  EXPECT_EQ(CountLogLinesWith({"TRegionCmns.OnCaptureSupply",
                               "No exclusive structure owner or owner is not an enemy in Region:", "Gaining Faction:",
                               "Corvin"}),
            1);
}

TEST_F(StockCaptureTest, WithoutACapturingStackTenPercentIsLeft) {
  TRegionCmn& vale = Stocked();
  World.Commons().OnCaptureSupply(2, Vale);
  EXPECT_EQ(StocksOf(vale), (std::vector<int32_t>{80, 20, 5}));
  EXPECT_TRUE(Messages.empty());
}

TEST_F(StockCaptureTest, TheCapturingStackKeepsByItsEvasionLessTheLosersShare) {
  Stack(*Belmar, Vale, 201, 0);
  TRegionCmn& vale = Stocked();
  struct Case {
    int32_t evasion, lossPct, pillage;
    std::vector<int32_t> stocks;
    int32_t forage;
  };
  const Case cases[] = {
      // 4 x 10 = 40; 100 - (1..20) - 20 is 60 or more: 40 % is kept.
      {4, 40, 0, {320, 82, 22}, 0},
      {12, 0, 100, {800, 205, 55}, 1},  // all is kept; a sure pillage
      {0, 0, 0, {0, 0, 0}, 0},
      {10, 200, 0, {0, 0, 0}, 0},  // the loser destroys everything
  };
  for (const Case& c : cases) {
    SetRandSeed(4242);
    vale.SetSupplyStock(800);
    vale.SetAmmoStock(205);
    vale.SetPowerStock(55);
    vale.Forage = 0;
    Messages.clear();
    Evasion = c.evasion;
    LossPct = c.lossPct;
    Pillage = c.pillage;
    World.Commons().OnCaptureSupply(2, Vale);
    EXPECT_EQ(StocksOf(vale), c.stocks) << c.evasion << " " << c.lossPct;
    EXPECT_EQ(vale.Forage, c.forage) << c.evasion;
    ASSERT_EQ(Messages.size(), 1u) << c.evasion;
    // The depot bears its definition's name: the region's name labels it.
    EXPECT_EQ(Messages[0], "BEL:104|" + vale.Name + "|" + std::to_string(c.stocks[0]) + "|" +
                               std::to_string(c.stocks[1]) + "|1");
  }
  // Empty stocks give no message.
  vale.SetSupplyStock(0);
  vale.SetAmmoStock(0);
  Messages.clear();
  World.Commons().OnCaptureSupply(2, Vale);
  EXPECT_TRUE(Messages.empty());
}

TEST_F(StockCaptureTest, AMovingStackUnderTheScorchOrderBurnsNinetyPercent) {
  TGroup& raiders = Stack(*Belmar, Vale, 201, 0);
  raiders.Orders.Add(29);
  raiders.EndSubSpace = Marsh;
  TRegionCmn& vale = Stocked();
  World.Commons().Get(Vale)->Structures.Get(0)->Name = "Kell Depot";
  World.Commons().OnCaptureSupply(2, Vale);
  EXPECT_EQ(StocksOf(vale), (std::vector<int32_t>{80, 20, 5}));
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0], "BEL:105|Kell Depot|720|184|1");
  // Standing still under the same order, it captures as any other stack.
  raiders.EndSubSpace = Vale;
  Evasion = 10;
  vale.SetSupplyStock(800);
  Messages.clear();
  World.Commons().OnCaptureSupply(2, Vale);
  EXPECT_EQ(vale.SupplyStock, 800);
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0].substr(0, 8), "BEL:104|");
}

}  // namespace
}  // namespace tolk::testing
