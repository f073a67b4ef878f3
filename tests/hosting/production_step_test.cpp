// Tests of the start-of-turn structure production on the demo scenario: a besieged region produces and pays nothing, and the step runs under the second economy mode only, for every faction but the tribes.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <string>

#include "core/keyed_lists.h"
#include "core/log.h"
#include "factions/eco_module.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "factions/trade_entries.h"
#include "forces/group.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLines;
using testing::CountLogLinesWith;
using testing::DemoFileLines;

constexpr int32_t ProductionVolBattalion = 17;
constexpr int32_t DemoFarmDef = 4;

class ProductionStepTest : public testing::DemoGameTest {
 protected:
  ProductionStepTest() : game_(CreateGameSim()) {
    loaded_ = testing::LoadDemoScenario(game_, Mod);
    rulDiplomacyMode = 0;
    ardenia_ = game_.FindFactionByTag("ARD");
    volskaya_ = game_.FindFactionByTag("VOL");
  }

  // Ardenia's record of a region holding one of its farms; nullptr when none.
  TRegion* FarmRecord() const {
    for (int32_t i = 0; i < ardenia_->Regions->Count(); ++i) {
      TRegion* record = ardenia_->Regions->Get(i);
      if (record && record->GetStrucByDef(DemoFarmDef)) return record;
    }
    return nullptr;
  }

  // The grain, money or whatever the entries hold of a merchandise, in every area.
  static int32_t Total(const TEcoResources& entries, int32_t merchandise) {
    int32_t total = 0;
    for (const auto& entry : entries)
      if (entry->Merchandise == merchandise) total += entry->Quantity;
    return total;
  }

  TGameSim& game_;
  bool loaded_ = false;
  TFaction* ardenia_ = nullptr;
  TFaction* volskaya_ = nullptr;
};

TEST_F(ProductionStepTest, ABesiegedRegionProducesAndPaysNothingAndKeepsItsStates) {
  ASSERT_TRUE(loaded_);
  TRegion* record = FarmRecord();
  ASSERT_NE(record, nullptr);
  TStructure* farm = record->GetStrucByDef(DemoFarmDef);
  farm->SetActive(true);
  const TDoubleList outputs = farm->GetOutputs();
  ASSERT_GT(outputs.Count(), 0);
  const int32_t merchandise = outputs.Keys().Get(0);

  TEcoResources free;
  ardenia_->ProduceStructures(free, -1, true);
  EXPECT_TRUE(farm->IsInputsPaid());
  ASSERT_GE(Total(free, merchandise), outputs.Values().Get(0));

  // A Volskayan battalion outside the walls, nobody of Ardenia's in the field.
  for (TGroup* stack : record->Groups) stack->InStructure = 1;
  TGroup* besieger = volskaya_->CreateUnitInRegion(record->UID, ProductionVolBattalion, false, false);
  besieger->Posture = 0;
  game_.RegionCmns->Update(record->UID, 4 | 16);
  ASSERT_TRUE(record->IsBesieged());

  std::vector<int32_t> active;
  for (int32_t s = 0; s < record->Structures.Count(); ++s) active.push_back(record->Structures.Get(s)->Active);
  ResetLogger();
  TEcoResources besieged;
  ardenia_->ProduceStructures(besieged, -1, true);
  for (int32_t s = 0; s < record->Structures.Count(); ++s) {
    SCOPED_TRACE(record->Structures.Get(s)->Name);
    EXPECT_FALSE(record->Structures.Get(s)->IsInputsPaid());
    EXPECT_EQ(record->Structures.Get(s)->Active, active[static_cast<size_t>(s)]);
  }
  EXPECT_EQ(Total(free, merchandise) - Total(besieged, merchandise), outputs.Values().Get(0));
  EXPECT_EQ(CountLogLinesWith({"Region", record->GetName(), "besieged, no structure upkeep&production."}), 1);
}

TEST_F(ProductionStepTest, TheStepRunsUnderTheSecondEconomyModeForEveryFactionButTribes) {
  ASSERT_TRUE(loaded_);
  // A sentinel entry in every faction's production shows who was visited.
  const auto mark = [this] {
    for (int32_t i = 0; i < game_.Factions->Count(); ++i) {
      TFaction* faction = game_.Factions->GetFaction(i);
      faction->ProductionEntries->Clear();
      auto entry = std::make_unique<TEcoResourceInfos>();
      entry->Merchandise = 0;
      entry->Quantity = 12345;
      faction->ProductionEntries->Add(std::move(entry));
    }
  };
  const auto visited = [](const TFaction& faction) {
    return faction.ProductionEntries->Count() == 0 || faction.ProductionEntries->Get(0)->Quantity != 12345;
  };
  mark();
  rulEconomyMode = 1;
  ASSERT_TRUE(game_.Host->CheckStructureProductions());
  for (int32_t i = 0; i < game_.Factions->Count(); ++i) EXPECT_FALSE(visited(*game_.Factions->GetFaction(i)));

  rulEconomyMode = 2;
  ardenia_->SetFactionKind(3);
  ardenia_->CapitalRegionUID = -5;
  ResetLogger();
  ASSERT_TRUE(game_.Host->CheckStructureProductions());
  EXPECT_EQ(CountLogLines("Starting CheckStructureProductions"), 1);
  EXPECT_EQ(CountLogLines("Ending CheckStructureProductions"), 1);
  EXPECT_FALSE(visited(*ardenia_)) << "a tribe is left alone";
  EXPECT_EQ(ardenia_->CapitalRegionUID, -5);
  for (int32_t i = 0; i < game_.Factions->Count(); ++i) {
    TFaction* faction = game_.Factions->GetFaction(i);
    if (faction == ardenia_) continue;
    SCOPED_TRACE(faction->GetFactionTag());
    // The demo's hill clans are a tribe of their own.
    if (faction->GetFactionKind() == 3) {
      EXPECT_FALSE(visited(*faction));
      continue;
    }
    EXPECT_TRUE(visited(*faction));
    int32_t coeff = 0;
    TRegion* capital = faction->FindCapitalRegion(coeff, true, false);
    EXPECT_EQ(faction->CapitalRegionUID, capital ? capital->UID : -1);
    if (capital) {
      EXPECT_EQ(CountLogLinesWith({"Capital for ", faction->GetFactionName(), capital->GetName()}), 1);
    }
    // The turn's production holds what the production entries hold.
    int32_t produced = 0, copied = 0;
    for (const auto& entry : *faction->ProductionEntries) produced += entry->Quantity;
    for (const auto& entry : *faction->TurnProduction) copied += entry->Quantity;
    EXPECT_LE(copied, produced) << "stock added to the home area is not the turn's production";
  }
}

// The stock of every merchandise of every faction, to compare before and after a step.
std::map<std::pair<int32_t, int32_t>, int32_t> Stocks(TGameSim& game) {
  std::map<std::pair<int32_t, int32_t>, int32_t> stocks;
  for (int32_t f = 0; f < game.Factions->Count(); ++f) {
    const TFaction* faction = game.Factions->GetFaction(f);
    for (int32_t i = 0; i < faction->Resources.Count(); ++i)
      stocks[{f, faction->Resources.Keys().Get(i)}] = faction->Resources.Values().Get(i);
  }
  return stocks;
}

// Intrinsic production is added to every faction's stock under the second
// economy mode only; wastage is measured on the stock the turn began with and
// taken from the current one; a tutorial, or the first economy mode, leaves
// the stocks to the other steps.
TEST_F(ProductionStepTest, IntrinsicProductionAndWastageChangeEveryFactionsStockUnderTheSecondEconomyMode) {
  ASSERT_TRUE(loaded_);
  rulEconomyMode = 1;
  const auto before = Stocks(game_);
  ASSERT_TRUE(game_.Host->CheckIntrinsicProduction());
  ASSERT_TRUE(game_.Host->CheckMerchandisesWastage());
  ASSERT_TRUE(game_.Host->CheckMerchandisesConversion());
  EXPECT_EQ(Stocks(game_), before);

  rulEconomyMode = 2;
  std::map<std::pair<int32_t, int32_t>, int32_t> expected = before;
  int32_t produced = 0;
  for (int32_t f = 0; f < game_.Factions->Count(); ++f) {
    TFaction* faction = game_.Factions->GetFaction(f);
    TDoubleList list;
    faction->GetIntrinsicProds(list);
    for (int32_t i = 0; i < list.Count(); ++i) {
      expected[{f, list.Keys().Get(i)}] += list.Values().Get(i);
      produced += list.Values().Get(i);
    }
  }
  ASSERT_GT(produced, 0) << "the demo's factions produce something of their own";
  ASSERT_TRUE(game_.Host->CheckIntrinsicProduction());
  EXPECT_EQ(Stocks(game_), expected);

  // Stocks twenty times as large waste away; the start-of-turn stock is half
  // the current one, and the wastage follows it.
  int32_t wasted = 0;
  for (int32_t f = 0; f < game_.Factions->Count(); ++f) {
    TFaction* faction = game_.Factions->GetFaction(f);
    for (int32_t i = 0; i < faction->Resources.Count(); ++i) {
      const int32_t key = faction->Resources.Keys().Get(i);
      faction->Resources.SetValue(key, 20 * faction->Resources.Values().Get(i), false, false);
      expected[{f, key}] = faction->Resources.Values().Get(i);
    }
    faction->StartStock = faction->Resources;
    for (int32_t i = 0; i < faction->StartStock.Count(); ++i)
      faction->StartStock.SetValue(faction->StartStock.Keys().Get(i), faction->StartStock.Values().Get(i) / 2, false, false);
    TDoubleList list;
    faction->CalcMerchandisesWastage(list, true, false, false, false);
    for (int32_t i = 0; i < list.Count(); ++i) {
      expected[{f, list.Keys().Get(i)}] -= list.Values().Get(i);
      wasted += list.Values().Get(i);
    }
  }
  game_.IsTutorial = true;
  ASSERT_TRUE(game_.Host->CheckMerchandisesWastage());
  EXPECT_NE(Stocks(game_), expected) << "nothing wastes away in a tutorial";
  game_.IsTutorial = false;
  ASSERT_TRUE(game_.Host->CheckMerchandisesWastage());
  ASSERT_GT(wasted, 0) << "the demo's stocks waste away";
  EXPECT_EQ(Stocks(game_), expected);
}

}  // namespace
}  // namespace tolk
