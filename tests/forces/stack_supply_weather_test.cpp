// Supply values that depend on abilities, the weather and the region: a stack's usage modifier and factor, its weather and decay protection, and the unsupplied attrition of its units in pillaged regions and harsh seasons.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/global_paths.h"
#include "core/random.h"
#include "core/random_bag.h"
#include "definitions/abilities.h"
#include "definitions/factions.h"
#include "definitions/terrains.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "force_fixture.h"
#include "one_terrain_world.h"
#include "forces/unit_supply.h"
#include "hosting/weather.h"
#include "map/faction_links.h"
#include "map/region_common.h"
#include "map/region_table.h"

namespace tolk::testing {
namespace {

// One faction, regions 0 to 5 of one ground whose weather codes 2 and 3
// are harsh and 4 very harsh, the game's weather and shared region state.
class StackSupplyWeatherTest : public ForceTablesTest {
 protected:
  static constexpr int32_t Ground = 0;
  static constexpr int32_t UsageKind = 8, WeatherKind = 24;

  StackSupplyWeatherTest() {
    SetRandSeed(99);
    faction_ = AddArdeniaFaction();

    MakeOneTerrainMap(Ground, LandRegion).Harshness = {0, 0, 1, 1, 2};
    WeathersFolder = "\\no-such-weathers-folder";
    weather_ = std::make_unique<TWeather>(reinterpret_cast<TGameSim*>(&ownerStandIn_), 1);
    SetGameWeather(weather_.get());
    commons_ = std::make_unique<TRegionCmns>(nullptr, &GameFactions());
    mapLinks_.GameRegionCommons = [this] { return commons_.get(); };
    map_links::SetMapLinkOverrides(&mapLinks_);
    stack_ = MakeStack(faction_->UID, LandRegion, "First Army");
  }
  ~StackSupplyWeatherTest() override {
    map_links::SetMapLinkOverrides(nullptr);
    SetGameWeather(nullptr);
    stack_.reset();
    commons_.reset();
    weather_.reset();
    ResetGameFactions();
    ResetFactionDefs();
    ResetRegionDefs();
    ResetTerrainDefs();
    WeathersFolder.clear();
  }

  // A stack-wide ability of a kind and family given to every element of a model.
  TAbiDef& Give(int32_t modelUID, int32_t kind, int32_t family, std::vector<int32_t> params) {
    auto def = std::make_unique<TAbiDef>();
    def->UID = static_cast<int32_t>(defs_.size());
    def->Kind = kind;
    def->Appliance = AbiApplyGroup;
    def->Family = family;
    for (size_t i = 0; i < params.size(); ++i) def->Params[i] = params[i];
    defs_.push_back(std::move(def));
    GiveModelAbility(modelUID, *defs_.back());
    return *defs_.back();
  }

  // A supply train's model (wagons of class 5 using 2 a day, storing `store`) and its definition of `wagons` of them.
  static constexpr int32_t Wagons = 5, TrainDef = 4;
  void AddSupplyTrainDef(int32_t store, int32_t wagons) {
    TModel* model = AddModel(Wagons, "Wagons", 61, 10, 40, 0, LandKind);
    model->ModelClass = 5;
    model->SupplyUsage = 2;
    model->SupplyStore = store;
    AddDef(TrainDef, "Supply Train", {{Wagons, wagons}});
  }

  // The brigade's models' daily supply and storage: infantry 3 of 20, guns 2 of 20.
  void GiveBrigadeSupplyFigures() {
    TModel* infantry = Models->Get(Infantry);
    infantry->SupplyUsage = 3;
    infantry->SupplyStore = 20;
    TModel* guns = Models->Get(Guns);
    guns->SupplyUsage = 2;
    guns->SupplyStore = 20;
  }

  // A fresh stack of one brigade (three infantry, two guns) with its abilities read.
  TGroup& Brigade() {
    stack_ = MakeStack(faction_->UID, LandRegion, "First Army");
    TUnit* unit = AddUnitOf(*stack_, BrigadeDef);
    EXPECT_NE(unit, nullptr);
    if (unit)
      for (int32_t i = 0; i < unit->Count(); ++i) unit->GetSubUnit(i)->RebuildAbilities();
    return *stack_;
  }

  void ClearAbilities() {
    for (int32_t uid : {Infantry, Guns}) Models->Get(uid)->Abilities.clear();
    defs_.clear();
  }

  TFaction* faction_ = nullptr;
  std::unique_ptr<TWeather> weather_;
  std::unique_ptr<TRegionCmns> commons_;
  map_links::TMapLinkOverrides mapLinks_;
  std::unique_ptr<TGroup> stack_;
  std::vector<std::unique_ptr<TAbiDef>> defs_;

 private:
  int ownerStandIn_ = 0;
};

TEST_F(StackSupplyWeatherTest, UsageModifierAndFactorFromTheUnitsAbilities) {
  EXPECT_EQ(Brigade().GetSupplyUsageModifier(), 100);
  EXPECT_EQ(Brigade().GetSupplyUsageFactor(), 100);
  struct Case {
    int32_t infantryParam0, infantryParam1, gunsParam0, gunsParam1;
    int32_t modifier, factor;
  };
  const Case cases[] = {
      {-20, 80, 10, 50, 90, 40},
      {-150, 100, 10, 100, 0, 100},  // the modifier stays at 0 or above
      {0, 75, 0, 75, 100, 56},       // 56.25: the factor is rounded at the end only
      {25, 150, 25, 50, 150, 75},
  };
  for (const Case& c : cases) {
    ClearAbilities();
    Give(Infantry, UsageKind, 1, {c.infantryParam0, c.infantryParam1});
    Give(Guns, UsageKind, 2, {c.gunsParam0, c.gunsParam1});
    TGroup& stack = Brigade();
    EXPECT_EQ(stack.GetSupplyUsageModifier(), c.modifier) << c.infantryParam0 << " " << c.gunsParam0;
    EXPECT_EQ(stack.GetSupplyUsageFactor(), c.factor) << c.infantryParam1 << " " << c.gunsParam1;
  }
}

// Sharing covers a unit's shortage measured against its need under the stack's usage modifier: two
// detachments of infantry needing 3 a day, holding 10 and 0 of a storage of 10 each.
TEST_F(StackSupplyWeatherTest, SharingMeasuresShortagesUnderTheUsageModifier) {
  TModel* infantry = Models->Get(Infantry);
  infantry->SupplyUsage = 3;
  infantry->SupplyStore = 10;
  struct Case {
    int32_t param0;
    int32_t modifier, need;
    int32_t first, second;
  };
  const Case cases[] = {
      {0, 100, 3, 7, 3},     // 7 pooled: the second's shortage of 3 is covered, the first refills
      {100, 200, 6, 10, 0},  // the first's own shortage of 3 is covered; the second's 6 does not fit in the 4 left
      {-50, 50, 2, 8, 2},    // a need of 1.5 rounds to 2: the second gets 2, the first refills with the 5 left
  };
  for (const Case& c : cases) {
    ClearAbilities();
    Give(Infantry, UsageKind, 1, {c.param0, 100});
    stack_ = MakeStack(faction_->UID, LandRegion, "First Army");
    TUnit* first = AddUnitOf(*stack_, SmallDef);
    TUnit* second = AddUnitOf(*stack_, SmallDef);
    ASSERT_TRUE(first && second);
    for (TUnit* unit : {first, second}) unit->GetSubUnit(0)->RebuildAbilities();
    first->GetSubUnit(0)->Supply = 10;
    second->GetSubUnit(0)->Supply = 0;
    ASSERT_EQ(stack_->GetSupplyUsageModifier(), c.modifier);
    EXPECT_EQ(StackSupplyUsageModifier(*first), c.modifier);
    stack_->ShareSupply();
    EXPECT_EQ(first->GetSubUnit(0)->Supply, c.first) << c.modifier;
    EXPECT_EQ(second->GetSubUnit(0)->Supply, c.second) << c.modifier;
    // What each unit holds beyond its need reads the same through the unit's own question.
    EXPECT_EQ(first->GetSupExcess(0, true), c.first - c.need) << c.modifier;
    EXPECT_EQ(second->GetSupExcess(0, true), c.second - c.need) << c.modifier;
  }
}

// The supply excess of units asked in a row with the stack's usage modifier kept from the first: each answer is
// the unit's own, under each modifier; a unit of another stack works out its own stack's modifier.
TEST_F(StackSupplyWeatherTest, KeptUsageModifierGivesEachUnitsOwnExcess) {
  GiveBrigadeSupplyFigures();
  struct Case {
    int32_t param0;
    int32_t modifier;
  };
  const Case cases[] = {{0, 100}, {100, 200}, {-50, 50}, {-150, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.modifier);
    ClearAbilities();
    Give(Guns, UsageKind, 2, {c.param0, 100});  // the brigades' guns: the detachments have none
    stack_ = MakeStack(faction_->UID, LandRegion, "First Army");
    std::unique_ptr<TGroup> other = MakeStack(faction_->UID, LandRegion, "Second Army");
    std::vector<TUnit*> units;
    for (int32_t i = 0; i < 3; ++i) units.push_back(AddUnitOf(*stack_, BrigadeDef));
    TUnit* elsewhere = AddUnitOf(*other, SmallDef);
    ASSERT_NE(elsewhere, nullptr);
    int32_t supply = 0;
    for (TUnit* unit : units) {
      ASSERT_NE(unit, nullptr);
      for (int32_t i = 0; i < unit->Count(); ++i) {
        unit->GetSubUnit(i)->RebuildAbilities();
        unit->GetSubUnit(i)->Supply = supply;
        supply += 3;
      }
    }
    elsewhere->GetSubUnit(0)->Supply = 9;
    ASSERT_EQ(stack_->GetSupplyUsageModifier(), c.modifier);
    ASSERT_EQ(other->GetSupplyUsageModifier(), 100);
    TKeptUsageModifier kept;
    for (TUnit* unit : units) {
      EXPECT_EQ(UnbalancedSupExcess(*unit, 0, kept), unit->GetSupExcess(0, false));
      EXPECT_TRUE(kept.Kept);
      EXPECT_EQ(kept.Stack, stack_.get());
      EXPECT_EQ(kept.Value, c.modifier);
    }
    EXPECT_EQ(UnbalancedSupExcess(*elsewhere, 0, kept), elsewhere->GetSupExcess(0, false));
    EXPECT_EQ(UnbalancedSupExcess(*elsewhere, 0, kept), 9 - 3);
    EXPECT_EQ(kept.Stack, other.get());
    EXPECT_EQ(kept.Value, 100);
    // Kinds without a modifier of their own read as the unit's question does.
    for (TUnit* unit : units)
      for (int32_t kind : {1, 2}) EXPECT_EQ(UnbalancedSupExcess(*unit, kind, kept), unit->GetSupExcess(kind, false));
  }
}

// Paying supply under a usage modifier kept for the stack (or worked out afresh) balances and pays as the unit's
// own ConsumeSupply does: a twin unit of the same stack and stocks pays alike, and refuses alike one point beyond.
TEST_F(StackSupplyWeatherTest, ConsumeSupplyUnderKeptModifierPaysAsTheUnitsOwn) {
  GiveBrigadeSupplyFigures();
  // A brigade needs 3 x 3 + 2 x 2 = 13 under no modifier, 26 under 200, and holds 31: the excess is 18, then 5.
  const int32_t stocks[] = {0, 0, 30, 0, 1};
  struct Case {
    int32_t param0;
    int32_t amount;
    bool paid;
  };
  const Case cases[] = {{0, 18, true}, {0, 19, false}, {100, 5, true}, {100, 6, false}, {100, 1, true}};
  for (const Case& c : cases)
    for (const bool keptBefore : {false, true}) {
      SCOPED_TRACE(::testing::Message() << c.param0 << " " << c.amount << " " << keptBefore);
      ClearAbilities();
      Give(Guns, UsageKind, 2, {c.param0, 100});
      stack_ = MakeStack(faction_->UID, LandRegion, "First Army");
      TUnit* unit = AddUnitOf(*stack_, BrigadeDef);
      TUnit* twin = AddUnitOf(*stack_, BrigadeDef);
      ASSERT_NE(unit, nullptr);
      ASSERT_NE(twin, nullptr);
      for (TUnit* each : {unit, twin})
        for (int32_t i = 0; i < each->Count(); ++i) {
          each->GetSubUnit(i)->RebuildAbilities();
          each->GetSubUnit(i)->Supply = stocks[i];
        }
      ASSERT_EQ(stack_->GetSupplyUsageModifier(), 100 + c.param0);
      TKeptUsageModifier kept;
      if (keptBefore) {
        UnbalancedSupExcess(*twin, 0, kept);
        ASSERT_TRUE(kept.Kept);
      }
      EXPECT_EQ(ConsumeSupplyUnder(*unit, 0, c.amount, kept), c.paid);
      EXPECT_EQ(twin->ConsumeSupply(0, c.amount), c.paid);
      EXPECT_EQ(kept.Value, 100 + c.param0);
      int32_t left = 0;
      for (int32_t i = 0; i < unit->Count(); ++i) {
        EXPECT_EQ(unit->GetSubUnit(i)->Supply, twin->GetSubUnit(i)->Supply) << i;
        left += unit->GetSubUnit(i)->Supply;
      }
      EXPECT_EQ(left, 31 - (c.paid ? c.amount : 0));
      // The balancing moved the stocks whether or not the supply was paid.
      EXPECT_GT(unit->GetSubUnit(0)->Supply, 0);
    }
}

// Weather damage is paid first from the stack's supply trains, five supply a
// hit, while a train's excess under the stack's usage modifier covers a hit;
// the modifier stays the stack's from one hit to the next.
TEST_F(StackSupplyWeatherTest, WeatherDamagePaidFromSupplyTrainsUnderTheUsageModifier) {
  AddSupplyTrainDef(60, 1);
  for (const int32_t param0 : {0, 100}) {
    SCOPED_TRACE(param0);
    ClearAbilities();
    Models->Get(Wagons)->Abilities.clear();
    Give(Wagons, UsageKind, 3, {param0, 100});
    TGroup& stack = Brigade();
    TUnit* train = AddUnitOf(stack, TrainDef);
    ASSERT_NE(train, nullptr);
    train->GetSubUnit(0)->RebuildAbilities();
    ASSERT_EQ(train->GetClass(), 5);
    ASSERT_EQ(stack.GetSupplyUsageModifier(), 100 + param0);
    // The hits the train can pay, asked of the train itself one hit at a time.
    train->GetSubUnit(0)->Supply = 32;
    int32_t payable = 0;
    for (int32_t stock = 32; stock >= 5; stock -= 5) {
      train->GetSubUnit(0)->Supply = stock;
      if (train->GetSupExcess(0, false) < 5) break;
      ++payable;
    }
    ASSERT_GT(payable, 0);
    ASSERT_LT(payable, 10);
    train->GetSubUnit(0)->Supply = 32;
    TDamageOrder order;
    InitDamageOrder(order);
    order.Hits = 10;
    order.WeatherDamage = true;
    stack.MakeDamage(order);
    EXPECT_EQ(train->GetSubUnit(0)->Supply, 32 - 5 * payable);
    // The rest falls on the units (some of it absorbed by their cohesion).
    EXPECT_LE(order.HitsTaken, 10 - payable);
  }
}

// Weather hits paid by several supply trains of two wagons each (a need of 4 a train) draw the trains one hit at a
// time from a bag weighted by each train's excess at that moment: a twin stack drawn so by hand, from the same seed,
// ends with the same stocks in each wagon after the same draws. The cases hold trains that can pay one hit and then
// no more (an excess of 5 and 6; one of 4 pays none), and excesses at the bag's cap of 256 tickets, one beyond and
// far beyond; each deals fewer hits than the trains can pay, but for the first, which takes all they can.
TEST_F(StackSupplyWeatherTest, WeatherHitsPaidTrainByTrainAsABagDrawnForEachHit) {
  AddSupplyTrainDef(600, 2);
  struct Case {
    std::vector<std::pair<int32_t, int32_t>> stocks;
    int32_t hits;
  };
  const Case cases[] = {
      {{{4, 5}, {10, 0}, {3, 3}, {0, 8}}, 2},
      {{{130, 130}, {131, 130}, {200, 0}, {500, 500}}, 60},
      {{{0, 9}, {4, 0}, {3, 5}, {0, 14}}, 2},
      {{{0, 8}, {8, 0}, {4, 4}, {4, 5}, {0, 8}}, 1},
      {{{30, 0}}, 3},
  };
  uint32_t seed = 5;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "trains " << c.stocks.size() << ", hits " << c.hits);
    ++seed;
    std::unique_ptr<TGroup> stacks[2];
    for (int32_t k = 0; k < 2; ++k) {
      stacks[k] = MakeStack(faction_->UID, LandRegion, k == 0 ? "First Army" : "Second Army");
      for (const auto& [first, second] : c.stocks) {
        TUnit* train = AddUnitOf(*stacks[k], TrainDef);
        ASSERT_NE(train, nullptr);
        ASSERT_EQ(train->Count(), 2);
        train->GetSubUnit(0)->Supply = first;
        train->GetSubUnit(1)->Supply = second;
      }
      ASSERT_EQ(stacks[k]->GetSupplyUsageModifier(), 100);
      ASSERT_EQ(stacks[k]->GetWeatherProtection(), 0);
    }
    // By hand, on the second stack: the bag filled afresh for each hit.
    SetRandSeed(seed);
    for (int32_t hit = 0; hit < c.hits; ++hit) {
      TRandomBag bag;
      for (int32_t i = 0; i < stacks[1]->Count(); ++i) {
        const TUnit& unit = *stacks[1]->GetUnit(i);
        const int32_t excess = unit.GetSupExcess(0, false);
        if (unit.GetClass() == 5 && excess >= 5) bag.Add(unit.UID, false, excess);
      }
      const int32_t uid = bag.Pick();
      ASSERT_NE(uid, TRandomBag::Empty) << hit;
      ASSERT_TRUE(stacks[1]->GetUnitByUID(uid, true)->ConsumeSupply(0, 5));
    }
    const int32_t nextDraw = Random(1000);
    SetRandSeed(seed);
    TDamageOrder order;
    InitDamageOrder(order);
    order.Hits = c.hits;
    order.WeatherDamage = true;
    EXPECT_FALSE(stacks[0]->MakeDamage(order));
    EXPECT_EQ(order.Hits, 0);
    EXPECT_EQ(order.HitsTaken, 0);
    EXPECT_EQ(Random(1000), nextDraw);
    ASSERT_EQ(stacks[0]->Count(), stacks[1]->Count());
    for (int32_t i = 0; i < stacks[0]->Count(); ++i)
      for (int32_t e = 0; e < 2; ++e)
        EXPECT_EQ(stacks[0]->GetUnit(i)->GetSubUnit(e)->Supply, stacks[1]->GetUnit(i)->GetSubUnit(e)->Supply)
            << i << " " << e;
  }
}

// Each case gives the infantry then the guns a weather ability: harsh and
// very harsh protection, then the decay step and ceiling.
TEST_F(StackSupplyWeatherTest, WeatherAndDecayProtection) {
  struct Case {
    std::vector<int32_t> first, second;
    int32_t weatherCode;
    int32_t weatherProtection, decayProtection;
  };
  const Case cases[] = {
      {{10, 20, 30, 50}, {5, 7, 40, 60}, 0, 0, 60},  // fair weather needs no protection
      {{10, 20, 30, 50}, {5, 7, 40, 60}, 2, 15, 60},
      {{10, 20, 30, 50}, {5, 7, 40, 60}, 4, 27, 60},
      {{10, 20, 40, 60}, {5, 7, 30, 50}, 3, 15, 50},  // the second ceiling lies below the first step
      {{0, 0, 30, 20}, {0, 0, 10, 15}, 4, 0, 20},     // a ceiling already passed adds nothing
      {{0, 0, 0, 0}, {0, 0, 0, 0}, 4, 0, 0},
  };
  for (const Case& c : cases) {
    ClearAbilities();
    Give(Infantry, WeatherKind, 1, c.first);
    Give(Guns, WeatherKind, 2, c.second);
    TGroup& stack = Brigade();
    weather_->SetWeather(LandRegion, c.weatherCode);
    EXPECT_EQ(stack.GetWeatherProtection(), c.weatherProtection) << c.weatherCode;
    EXPECT_EQ(stack.GetDecayProtection(), c.decayProtection) << c.first[2] << " " << c.second[2];
  }
  ClearAbilities();
  weather_->SetWeather(LandRegion, 4);
  EXPECT_EQ(Brigade().GetWeatherProtection(), 0);
  EXPECT_EQ(Brigade().GetDecayProtection(), 0);
}

// One infantry element of 100 hits with a penalty of 10 % and no unsupplied
// step before: pillage adds a fifth, harsh weather a quarter, very harsh
// weather a half, each by integer division in turn.
TEST_F(StackSupplyWeatherTest, UnsuppliedAttritionInPillagedRegionsAndHarshSeasons) {
  Models->Get(Infantry)->SupHitPen = 10;
  Models->Get(Infantry)->Hits = 100;
  struct Case {
    int32_t weatherCode, forage, inStructure;
    int32_t lost;
  };
  const Case cases[] = {
      {0, 0, 0, 10}, {0, 1, 0, 12}, {2, 0, 0, 12}, {2, 1, 0, 15},
      {4, 0, 0, 15}, {4, 1, 0, 18}, {0, 1, 1, 10},  // a stack inside a structure escapes the pillage
  };
  for (const Case& c : cases) {
    stack_ = MakeStack(faction_->UID, LandRegion, "First Army");
    stack_->InStructure = c.inStructure;
    TUnit* unit = AddUnitOf(*stack_, SmallDef);
    ASSERT_NE(unit, nullptr);
    TSubUnit& element = *unit->GetSubUnit(0);
    element.Hits = 100;
    weather_->SetWeather(LandRegion, c.weatherCode);
    commons_->Get(LandRegion)->Forage = c.forage;
    EXPECT_EQ(unit->ApplyUnsuppliedAttrition(nullptr), c.lost) << c.weatherCode << " " << c.forage << c.inStructure;
    EXPECT_EQ(element.Hits, 100 - c.lost);
  }
}

}  // namespace
}  // namespace tolk::testing
