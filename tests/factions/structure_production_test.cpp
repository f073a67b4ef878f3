// A faction's structure production: which structures stop and why, the capital grant when inputs are short, the random order of payment, the outputs in the production entries, and the production sites' inputs and outputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/keyed_lists.h"
#include "core/random.h"
#include "definitions/merchandise.h"
#include "definitions/structures.h"
#include "diplomacy/game_events.h"
#include "economy_fixture.h"
#include "factions/eco_module.h"
#include "factions/faction.h"
#include "factions/trade_entries.h"
#include "map/areas.h"
#include "map/production_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk::testing {
namespace {

constexpr int32_t TradeAreaUID = 0;
// FarmRegion lies close enough to the city in CapitalRegion to use it as its collection point,
// while FarRegion lies out of its reach. The same farm with inputs therefore works in region 1 and
// stops with message 144 in region 3.
constexpr int32_t CapitalRegion = 0, FarmRegion = 1, FarRegion = 3;

// Sets up one trade area over the fixture's regions, a capital with a city, and fixed production
// factors, so that a farm added by a test works unless that test takes something away. Several of
// the things set here are globals that point back into the fixture, which is why the destructor
// has work to do.
class StructureProductionTest : public EconomyTest {
 protected:
  StructureProductionTest() {
    rulEconomyMode = 2;
    auto areas = std::make_unique<TAreas>();
    auto area = std::make_unique<TArea>();
    area->UID = TradeAreaUID;
    area->Name = "Marches";
    for (int32_t r = 0; r < RegionCount; ++r) area->Add(r);
    areas->Add(std::move(area));
    Areas = std::move(areas);
    tradeArea_.AreaUID = TradeAreaUID;
    tradeArea_.Name = "Marches";
    tradeArea_.Area = Areas->Get(TradeAreaUID);
    // The region definitions hold a plain pointer to a member of this fixture. The destructor sets
    // it back to null, since it would dangle once tradeArea_ is gone.
    for (int32_t r = 0; r < RegionCount; ++r) RegionDefs->Get(r)->TradeAreaInfo = &tradeArea_;
    // State 2 lets the area's structures work. The stop reasons test replaces it: 0, or no entry
    // at all, isolates a farm, while 1 still lets it work.
    Ard->TradeAreaStates.Add(TradeAreaUID, 2);
    // A farm takes 4 coal and turns out 10 grain at full efficiency.
    TStrucDef* farm = StrucDefs->Get(FarmDef);
    farm->InputGoods.Add(Coal, 4);
    farm->OutputGoods.Add(Grain, 10);
    AddStructure(*Ard, CapitalRegion, CityDef, 5);  // a collection point: base 103
    MakeCapital(*Ard, CapitalRegion);
    Ard->CapitalRegionUID = CapitalRegion;
    for (int32_t r = 0; r < RegionCount; ++r) {
      Record(*Ard, r).SetControl(100);
      Record(*Ard, r).SetLoyalty(50);
      Commons->Get(r)->TransportLvl = 2;  // roads: the farm's link to the capital
    }
    // Every production factor at 100 percent: a collection point carries
    // twice its transport coefficient, a region next to one its own and the point's.
    prod_.FactionTransportProdCoeff = [](const TFaction&, int32_t) { return 50; };
    prod_.FactionMoraleEfficiency = [](const TFaction&) { return 100; };
    prod_.FactionAdministrationRating = [](const TFaction&) { return rulerNoChangeValue; };
    // The overrides are registered by address, so prod_ has to outlive their use. They must be
    // withdrawn before the members of the fixture are destroyed.
    production_links::SetProductionLinkOverrides(&prod_);
  }
  ~StructureProductionTest() override {
    production_links::SetProductionLinkOverrides(nullptr);
    // The test for a null RegionDefs keeps the teardown working when the definitions are already
    // gone.
    for (int32_t r = 0; r < RegionCount; ++r)
      if (TRegionDef* def = RegionDefs ? RegionDefs->Get(r) : nullptr) def->TradeAreaInfo = nullptr;
    ResetAreasAndTheaters();
  }

  // Adds one more farm at each call, so two calls give two farms competing for the same stock. It
  // is switched on here because a production run leaves an inactive structure alone. The reference
  // is good until ClearStructures frees the region's structures.
  TStructure& Farm(int32_t region = FarmRegion) {
    TStructure& farm = AddStructure(*Ard, region, FarmDef, 1);
    farm.SetActive(true);
    return farm;
  }
  // Frees the structures of the faction's record, the shared state following.
  void ClearStructures(int32_t region) {
    // The loop takes the structure at index 0 until none is left, because each removal shortens
    // the list that an index would walk.
    TRegion& record = Record(*Ard, region);
    while (record.Structures.Count() > 0) record.RemoveStruc(record.Structures.Get(0));
  }

  // The faction's turn messages of a kind, as their first names.
  std::vector<std::string> Messages(int32_t type) const {
    std::vector<std::string> names;
    for (int32_t i = 0; i < Ard->Events->Count(); ++i)
      if (Ard->Events->GetEvent(i)->EventType == type) names.push_back(Ard->Events->GetEvent(i)->Name1);
    return names;
  }
  // Joins the two parameters with a comma even when the second is empty, so the capital grant,
  // which has one parameter, reads as "103," with the comma at its end.
  std::vector<std::string> TextMessages(const std::string& title) const {
    std::vector<std::string> texts;
    for (int32_t i = 0; i < Ard->Events->Count(); ++i) {
      const TGameEvent* e = Ard->Events->GetEvent(i);
      if (e->Title == title) texts.push_back(e->Param1 + "," + e->Param2);
    }
    return texts;
  }

  // Gives 0 both for a missing entry and for one with no quantity. Tests that must tell the two
  // apart look at Count() as well.
  static int32_t Produced(const TEcoResources& entries, int32_t merchandise) {
    const TEcoResourceInfos* entry = entries.Find(merchandise, TradeAreaUID, -1);
    return entry ? entry->Quantity : 0;
  }

  TTradeAreaInfo tradeArea_;
  production_links::TProductionLinkOverrides prod_;
};

TEST_F(StructureProductionTest, AWorkingFarmPaysItsInputsAndItsOutputsJoinTheEntries) {
  TStructure& farm = Farm();
  // The amounts are read from the farm instead of being written as 4 and 10, so the checks compare
  // the run with what the farm itself reports.
  const int32_t coal = farm.GetInputs().GetValue(Coal);
  const int32_t grain = farm.GetOutputs().GetValue(Grain);
  ASSERT_GT(coal, 0);
  ASSERT_GT(grain, 0);
  // One coal more than the farm needs: the 1 left over shows that the input was taken once and in
  // full.
  Ard->SetResource(Coal, coal + 1);
  TEcoResources entries;
  Ard->ProduceStructures(entries, TradeAreaUID, true);
  EXPECT_EQ(Ard->GetResource(Coal), 1);
  EXPECT_TRUE(farm.IsInputsPaid());
  EXPECT_TRUE(farm.IsActive());
  ASSERT_EQ(entries.Count(), 1);
  EXPECT_EQ(entries.Get(0)->Merchandise, Grain);
  EXPECT_EQ(entries.Get(0)->Quantity, grain);
  EXPECT_EQ(entries.Get(0)->OwnerUID, Ard->UID);
  EXPECT_EQ(entries.Get(0)->AreaUID, TradeAreaUID);

  // A second run without clearing adds to the same entry.
  Ard->SetResource(Coal, coal);
  Ard->ProduceStructures(entries, TradeAreaUID, false);
  EXPECT_EQ(Produced(entries, Grain), 2 * grain);
  // The production of the paid structures, and of all active ones.
  TEcoResources paid;
  // The figure is worked out from the structures and not from the earlier entries, so it is one
  // farm's grain although two runs have put twice that into the other list.
  Ard->GetStructuresProduction(paid, TradeAreaUID, true, false);
  EXPECT_EQ(Produced(paid, Grain), grain);
  TDoubleList inputs, outputs, net;
  Ard->SetResource(Coal, coal);
  // The net is outputs less inputs: an input of 4 coal gives -4. With the flag set, a stock of 4
  // brings it to 0. The lists are reused for the second call, and a net that went on from the
  // first would end at -4 instead, so the call must start them afresh.
  Ard->GetProdSitesEconomics(inputs, outputs, false, net);
  EXPECT_EQ(inputs.GetValue(Coal), coal);
  EXPECT_EQ(outputs.GetValue(Grain), grain);
  EXPECT_EQ(net.GetValue(Coal), -coal);
  EXPECT_EQ(net.GetValue(Grain), grain);
  Ard->GetProdSitesEconomics(inputs, outputs, true, net);
  EXPECT_EQ(net.GetValue(Coal), 0) << "the stock is added to the net with the flag";
}

// Where two reasons hold at once, the rows fix which one is told: a strike comes before isolation,
// isolation before the distance to a collection point, and a missing resource before missing
// workers.
TEST_F(StructureProductionTest, EachReasonToStopSwitchesTheStructureOffWithItsMessage) {
  // In state, -1 means that the faction has no entry for the area. In resourceNeed, -1 means that
  // no natural resource is needed. In message, -1 means that the farm works, a positive number is
  // the type of the expected event, and 0 means that the event is recognised by its title in text.
  struct Case {
    const char* name;
    int32_t region, state, resourceNeed, resourceSites, peasantsNeeded, peasants, popBehavior, message;
    const char* text;
  } cases[] = {
      {"on strike: a national region's people stop work", FarmRegion, 2, -1, 0, 0, 0, 3, 178, nullptr},
      {"on strike and isolated: the strike is told", FarmRegion, 0, -1, 0, 0, 0, 3, 178, nullptr},
      {"a light strike still works at half", FarmRegion, 2, -1, 0, 0, 0, 2, -1, nullptr},
      {"isolated: the faction's trade area state is 0", FarmRegion, 0, -1, 0, 0, 0, 0, 146, nullptr},
      {"isolated: state -1", FarmRegion, -1, -1, 0, 0, 0, 0, 146, nullptr},
      {"isolated and far from a collection point: isolation is told", FarRegion, 0, -1, 0, 0, 0, 0, 146, nullptr},
      {"no collection point nearby", FarRegion, 2, -1, 0, 0, 0, 0, 144, nullptr},
      {"no natural resource left", FarmRegion, 2, Steel, 0, 0, 0, 0, 0, "strStrucNoNaturalResource"},
      {"neither resource nor workers: the resource is told", FarmRegion, 2, Steel, 0, 5, 0, 0, 0,
       "strStrucNoNaturalResource"},
      {"no workers at all", FarmRegion, 2, -1, 0, 5, 0, 0, 0, "strStrucNoWorker"},
      {"a resource site and some peasants: it works", FarmRegion, 2, Steel, 1, 5, 1, 0, -1, nullptr},
      {"state 1 still trades", FarmRegion, 1, -1, 0, 0, 0, 0, -1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts at region 1 to leave the capital's city standing, as it is the collection point that
    // the farm in region 1 depends on.
    for (int32_t r = 1; r < RegionCount; ++r) ClearStructures(r);
    Ard->Events->Clear();
    Ard->TradeAreaStates.Clear();
    if (c.state != -1) Ard->TradeAreaStates.Add(TradeAreaUID, c.state);
    TStrucDef* def = StrucDefs->Get(FarmDef);
    // The definition and the region's common state are shared by the cases, so each case writes
    // these fields again, even those it does not test. A value left over would add a second reason
    // to stop.
    def->ResourceNeed = c.resourceNeed;
    def->Peasants = c.peasantsNeeded;
    TRegionCmn* common = Commons->Get(c.region);
    common->ResDiscovered.Clear();
    if (c.resourceSites > 0) common->ResDiscovered.Add(Steel, c.resourceSites);
    common->Peasants = c.peasants;
    // A behaviour counts in the faction's national regions only.
    common->PopBehavior = c.popBehavior;
    // The link outlives this pass of the loop, so the lambda captures copies and not references to
    // the case. Without a behaviour to test, no region counts as national.
    MapLinks.FactionIsNationalRegion = [national = c.popBehavior != 0, at = c.region](TFaction&, int32_t region) {
      return national && region == at;
    };
    TStructure& farm = Farm(c.region);
    // Plenty of coal, so that a farm that stops cannot have stopped for want of inputs, and an
    // untouched 100 proves that a stopped farm pays nothing.
    Ard->SetResource(Coal, 100);
    TEcoResources entries;
    Ard->ProduceStructures(entries, TradeAreaUID, true);
    if (c.message < 0) {
      EXPECT_TRUE(farm.IsActive());
      EXPECT_TRUE(farm.IsInputsPaid());
      EXPECT_EQ(entries.Count(), 1);
      continue;
    }
    EXPECT_FALSE(farm.IsActive());
    EXPECT_FALSE(farm.IsInputsPaid());
    EXPECT_EQ(entries.Count(), 0);
    EXPECT_EQ(Ard->GetResource(Coal), 100) << "nothing paid";
    if (c.message > 0) {
      EXPECT_EQ(Messages(c.message), std::vector<std::string>{farm.Name});
    }
    if (c.text) {
      EXPECT_EQ(TextMessages(c.text), std::vector<std::string>{"Region " + std::to_string(c.region) + "," + farm.Name});
    }
    EXPECT_EQ(Ard->Events->Count(), 1) << "one reason is told";
    // A structure switched off stays off: the next turn leaves it alone.
    Ard->Events->Clear();
    Ard->ProduceStructures(entries, TradeAreaUID, true);
    EXPECT_EQ(Ard->Events->Count(), 0);
  }
}

TEST_F(StructureProductionTest, AFarmInAnotherNationsRegionNeedsInvestmentRights) {
  TFaction* vol = AddFaction(1);
  AddStructure(*vol, FarmRegion, CityDef, 2);
  Record(*vol, FarmRegion).SetControl(100);
  Record(*Ard, FarmRegion).SetControl(0);
  // The owner follows from the control values, so the update comes after both of them are set. The
  // assertion below makes sure that the region really went to the other faction before the farm is
  // judged.
  Commons->Update(FarmRegion, 16);
  TStructure& farm = Farm();
  ASSERT_EQ(Commons->GetOwner(FarmRegion), vol);
  Ard->SetResource(Coal, 100);
  TEcoResources entries;
  rulDiplomacyMode = 0;  // nobody grants rights to anybody
  Ard->ProduceStructures(entries, TradeAreaUID, true);
  EXPECT_FALSE(farm.IsActive());
  EXPECT_EQ(TextMessages("strStrucNoInvestmentRights"), std::vector<std::string>{"Region 1," + farm.Name});
  EXPECT_EQ(entries.Count(), 0);
}

TEST_F(StructureProductionTest, StructuresWithoutInputsAndAlwaysActiveOnesNeedNoPayment) {
  // With no inputs there is nothing to pay, and the farm counts as paid. This also lifts the need
  // for a nearby collection point, which is why the farm in region 3 produces here.
  StrucDefs->Get(FarmDef)->InputGoods.Clear();
  TStructure& farm = Farm();
  TStructure& depot = AddStructure(*Ard, FarmRegion, DepotDef, 1);
  depot.SetActive(true);
  // Far from any collection point: only structures with inputs stop there.
  TStructure& farFarm = Farm(FarRegion);
  TEcoResources entries;
  Ard->ProduceStructures(entries, TradeAreaUID, true);
  for (TStructure* s : {&farm, &depot, &farFarm}) {
    SCOPED_TRACE(s->Name);
    EXPECT_TRUE(s->IsInputsPaid());
  }
  EXPECT_TRUE(Ard->GetCapitalCity(false, false)->IsInputsPaid());
  EXPECT_EQ(Produced(entries, Grain), farm.GetOutputs().GetValue(Grain) + farFarm.GetOutputs().GetValue(Grain));
}

TEST_F(StructureProductionTest, CapitalShortByNoMoreThanTheBaseIsGrantedWithOneInflationEach) {
  TStrucDef* def = StrucDefs->Get(FarmDef);
  def->InputGoods.Clear();
  def->InputGoods.Add(Capital, 100);
  TStructure& first = Farm();
  TStructure& second = Farm();
  // With an input of 100 and a base of 103, the first farm is granted 103 and leaves 3. The second
  // is then 97 short, gets its own 103 and leaves 6, which is 2 x (103 - 100), at an inflation of
  // 2.
  const int32_t need = first.GetInputs().GetValue(Capital);
  ASSERT_EQ(Ard->GetEcoBase(), 103);
  ASSERT_GT(need, 0);
  ASSERT_LE(need, 103);
  Ard->SetCapitalAsset(0);
  Ard->SetInflation(0);
  TEcoResources entries;
  Ard->ProduceStructures(entries, TradeAreaUID, true);
  EXPECT_TRUE(first.IsInputsPaid());
  EXPECT_TRUE(second.IsInputsPaid());
  EXPECT_EQ(Ard->GetInflation(), 2) << "one grant for each farm";
  EXPECT_EQ(Ard->GetCapitalAsset(), 2 * (103 - need));
  EXPECT_EQ(TextMessages("strInflationForCapital"), (std::vector<std::string>{"103,", "103,"}));

  // Short by exactly the base: granted; by one more: the grant is taken back
  // and the farm neither pays nor produces.
  def->InputGoods.Clear();
  def->InputGoods.Add(Capital, 200);
  for (const int32_t shortBy : {103, 104}) {
    SCOPED_TRACE(shortBy);
    // This frees the farms of the previous pass, and first and second with them, so those
    // references must not be used from here on.
    ClearStructures(FarmRegion);
    TStructure& farm = Farm();
    ASSERT_EQ(farm.GetInputs().GetValue(Capital), 200);
    // Short by 103 means holding 97: the grant makes 200, which pays the farm and leaves 0. Short
    // by 104 means holding 96: the grant makes just 199, so the capital goes back to 96 and the
    // inflation to 0.
    const int32_t held = 200 - shortBy;
    Ard->SetCapitalAsset(held);
    Ard->SetInflation(0);
    Ard->ProduceStructures(entries, TradeAreaUID, true);
    const bool granted = shortBy <= 103;
    EXPECT_EQ(farm.IsInputsPaid(), granted);
    EXPECT_EQ(Ard->GetInflation(), granted ? 1 : 0);
    EXPECT_EQ(Ard->GetCapitalAsset(), granted ? held + 103 - 200 : held);
    EXPECT_EQ(entries.Count(), granted ? 1 : 0);
    EXPECT_TRUE(farm.IsActive()) << "a farm left without its grant stays on";
  }
}

TEST_F(StructureProductionTest, TheDiceDecideWhichStructurePaysFirst) {
  TStructure& first = Farm();
  TStructure& second = Farm();
  const int32_t coal = first.GetInputs().GetValue(Coal);
  std::vector<int32_t> seen;
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    // The candidates in region order: the capital's city, then the two
    // farms; the first farm drawn finds the coal.
    SetRandSeed(seed);
    // The -1 stands for the city, which uses up a draw but takes no coal, so the loop goes on
    // after it. If the first roll of three is 1, the city goes and {0, 1} is left; a 2 on the next
    // die then picks the second farm.
    std::vector<int32_t> left{-1, 0, 1};
    int32_t drawn = -1;
    while (drawn < 0) {
      const size_t index = static_cast<size_t>(Dice(static_cast<int32_t>(left.size())) - 1);
      drawn = left[index];
      left.erase(left.begin() + static_cast<std::ptrdiff_t>(index));
    }
    // Seeding again replays the rolls just used for the prediction. The production run must draw
    // in the same order and with the same shrinking die sizes for the two to agree.
    SetRandSeed(seed);
    Ard->SetResource(Coal, coal);  // enough for one farm
    TEcoResources entries;
    Ard->ProduceStructures(entries, TradeAreaUID, true);
    EXPECT_EQ(first.IsInputsPaid(), drawn == 0);
    EXPECT_EQ(second.IsInputsPaid(), drawn == 1);
    // The one that found no coal left (a capital grant buys no coal) neither
    // pays nor produces, and stays on for the next turn.
    TStructure& unpaid = drawn == 0 ? second : first;
    EXPECT_TRUE(unpaid.IsActive());
    EXPECT_EQ(Ard->GetCapitalAsset(), 0) << "the grant was taken back";
    EXPECT_EQ(Ard->GetInflation(), 0);
    EXPECT_EQ(Produced(entries, Grain), first.GetOutputs().GetValue(Grain));
    seen.push_back(drawn);
  }
  // Both farms must have come first at least once in the 20 seeds. Otherwise the loop would say
  // nothing about the order being random.
  EXPECT_NE(std::count(seen.begin(), seen.end(), 0), 0);
  EXPECT_NE(std::count(seen.begin(), seen.end(), 1), 0);
}

}  // namespace
}  // namespace tolk::testing
