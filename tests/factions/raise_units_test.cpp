// Tests of raising units on the demo scenario: the raise test in a region, raising a unit into the region's stacks,
// the search for a raise region and mobilisation.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/assets.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "map/region.h"
#include "map/region_common.h"
#include "script/script_engine.h"
#include "settings/settings.h"

namespace tolk {
namespace {

// In the demo: Ardenia's capital 8 (city, depot, fort, rail, in the Royal Demesne, area 0), its plain region 1 of the
// same area (no city, three stacks) and 2 (no city, no stack), its besieged harbour city 15 (area 1), the sea 7 and
// the Volskayan region 4. Definition 5 is a land battalion raised in cities of area 0, 1 a lone general, 9 a squadron.
constexpr int32_t Capital = 8, Plain = 1, EmptyPlain = 2, BesiegedHarbour = 15, Sea = 7, Foreign = 4;
constexpr int32_t Battalion = 5, LoneGeneral = 1, Squadron = 9;

class RaiseUnitsTest : public testing::DemoGameTest {
 public:
  RaiseUnitsTest() { Reload(); }
  void SetUp() override {
    ASSERT_TRUE(loaded_);
    ASSERT_NE(ard_, nullptr);
  }

  // A fresh game of the demo scenario, with the three definitions back as the tests start from: raised anywhere
  // the place kind of a city allows in the Royal Demesne, needing no production, three left in each pool.
  void Reload() {
    game_ = &CreateGameSim();
    loaded_ = testing::LoadDemoScenario(*game_, Mod);
    ard_ = game_->FindFactionByTag("ARD");
    if (!loaded_ || !ard_) return;
    if (battalionModel_ < 0) {
      const TModel* model = Def(Battalion).GetFirstModel();
      battalionModel_ = model->UID;
      baseConscripts_ = model->Cost.Conscripts;
    }
    rulerChangeUnitToForcePool = 0;
    rulUIExtForcePool = 0;
    rulEconomyMode = 1;
    rulSocialMode = 0;
    for (int32_t uid : {Battalion, LoneGeneral, Squadron}) {
      TUnitDef& def = Def(uid);
      def.BuildWeight = 0;
      def.RaiseRule = 0;
      def.BuildAttributes.clear();
      def.Area = def.AltArea = uid == LoneGeneral ? -1 : 0;
      ard_->SetForcePool(uid, Fielded(uid) + 3);
    }
    if (battalionModel_ >= 0) Models->Get(battalionModel_)->Cost.Conscripts = baseConscripts_;
  }

  int32_t Fielded(int32_t def) { return ard_->GetUnitDefCount(def, true); }
  TRegion& Record(int32_t region) { return *ard_->Regions->Fetch(region, true); }
  // The shared state of the region after its record changed.
  void Refresh(int32_t region) { game_->RegionCmns->Update(region, 16); }
  TRegionCmn& Common(int32_t region) { return *game_->RegionCmns->Get(region); }
  TUnitDef& Def(int32_t uid) { return *UnitDefs->Get(uid); }

  // The stacks of Ardenia in the region, in the record's order.
  std::vector<TGroup*> Stacks(int32_t region) {
    std::vector<TGroup*> stacks;
    for (TGroup* stack : Record(region).Groups)
      if (stack->FactionUID == ard_->UID) stacks.push_back(stack);
    return stacks;
  }

  TGameSim* game_ = nullptr;
  bool loaded_ = false;
  TFaction* ard_ = nullptr;
  int32_t battalionModel_ = -1, baseConscripts_ = 0;
};

TEST_F(RaiseUnitsTest, TheFirstFailingTestGivesTheReason) {
  struct Case {
    std::string what;
    int32_t region, def, rule;
    std::function<void(RaiseUnitsTest&)> change;
    int32_t code;
  };
  const auto none = [](RaiseUnitsTest&) {};
  const std::vector<Case> cases = {
      {"a city of the area", Capital, Battalion, 0, none, 0},
      {"pool at what is fielded", Capital, Battalion, 0,
       [](RaiseUnitsTest& t) { t.ard_->SetForcePool(Battalion, t.Fielded(Battalion)); }, 1},
      {"pool one above what is fielded", Capital, Battalion, 0,
       [](RaiseUnitsTest& t) { t.ard_->SetForcePool(Battalion, t.Fielded(Battalion) + 1); }, 0},
      {"a sea", Sea, Battalion, 0, none, 2},
      {"a blocked region", Capital, Battalion, 0, [](RaiseUnitsTest& t) { t.Common(Capital).BlockState = 1; }, 3},
      {"another faction's region", Foreign, Battalion, 0, none, 4},
      {"the wilds of another faction, without its control", Foreign, Battalion, 5, none, 5},
      {"control at the edge", Capital, Battalion, 0,
       [](RaiseUnitsTest& t) { t.Record(Capital).SetControl(bldMinControlBuildUnit); t.Refresh(Capital); }, 0},
      {"control one below", Capital, Battalion, 0,
       [](RaiseUnitsTest& t) { t.Record(Capital).SetControl(bldMinControlBuildUnit - 1); t.Refresh(Capital); }, 5},
      {"loyalty at the edge", Capital, Battalion, 0,
       [](RaiseUnitsTest& t) { t.Record(Capital).SetLoyalty(bldMinLoyaltyBuildUnit); }, 0},
      {"loyalty one below", Capital, Battalion, 0,
       [](RaiseUnitsTest& t) { t.Record(Capital).SetLoyalty(bldMinLoyaltyBuildUnit - 1); }, 6},
      {"a besieged city", BesiegedHarbour, Battalion, 0, none, 7},
      {"the wilds ignore a siege", BesiegedHarbour, Battalion, 5, none, 9},
      {"a need the structures cannot meet", Capital, Battalion, 0,
       [](RaiseUnitsTest& t) { t.Def(Battalion).BuildWeight = t.Record(Capital).GetBuildCapacity(0) + 1; }, 8},
      {"a need the structures just meet", Capital, Battalion, 0,
       [](RaiseUnitsTest& t) { t.Def(Battalion).BuildWeight = t.Record(Capital).GetBuildCapacity(0); }, 0},
      {"outside both areas", Capital, Battalion, 0,
       [](RaiseUnitsTest& t) { t.Def(Battalion).Area = t.Def(Battalion).AltArea = 1; }, 9},
      {"in the alternative area", Capital, Battalion, 0,
       [](RaiseUnitsTest& t) { t.Def(Battalion).Area = 1, t.Def(Battalion).AltArea = 0; }, 0},
      {"a city unit without a city", Plain, Battalion, 0, none, 10},
      {"a harbour unit without a harbour", Capital, Battalion, 1, none, 11},
      {"a wilds unit in a city", Capital, Battalion, 5, none, 12},
      {"a capital unit in the capital", Capital, Battalion, 7, none, 0},
      {"a capital unit elsewhere", Plain, Battalion, 7, none, 13},
      {"a rail-city unit on the rail", Capital, Battalion, 8, none, 0},
      {"a rail-city unit off the rail", Capital, Battalion, 8,
       [](RaiseUnitsTest& t) { t.Common(Capital).TransportLvl = 2; }, 15},
      {"a fort unit without a fort", Plain, Battalion, 9, none, 15},
      {"a fort unit at a fort", Capital, Battalion, 9, none, 0},
      {"a harbour war-supply unit without a harbour", Capital, Battalion, 3, none, 16},
      {"a ship without a naval yard under the advanced economy", Capital, Squadron, 0,
       [](RaiseUnitsTest&) {
         rulEconomyMode = 2;
       },
       17},
      {"a ship under the simple economy", Capital, Squadron, 0, none, 0},
      {"a build attribute no structure carries", Capital, Battalion, 0,
       [](RaiseUnitsTest& t) {
         rulEconomyMode = 2;
         t.Def(Battalion).BuildAttributes = "*NoSuchWorks*";
       },
       17},
      {"conscripts where nobody lives", Capital, Battalion, 0,
       [](RaiseUnitsTest& t) {
         rulSocialMode = 1;
         t.Common(Capital).ClearPopulation();
         Models->Get(t.battalionModel_)->Cost.Conscripts = 1;
       },
       18},
      {"conscripts where people live", Capital, Battalion, 0,
       [](RaiseUnitsTest& t) {
         rulSocialMode = 1;
         Models->Get(t.battalionModel_)->Cost.Conscripts = 1;
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reload();
    ASSERT_TRUE(loaded_);
    Def(c.def).RaiseRule = c.rule;
    c.change(*this);
    EXPECT_EQ(ard_->CheckRaiseUnitInRegion(c.region, c.def), c.code);
  }
}

TEST_F(RaiseUnitsTest, ARaisedUnitJoinsAStackOfItsKindThatIsNotAllInProduction) {
  const std::vector<TGroup*> before = Stacks(Capital);
  ASSERT_FALSE(before.empty());
  ASSERT_FALSE(before.front()->AreAllUnitsInProduction());
  const int32_t fielded = Fielded(Battalion);
  TUnit* unit = ard_->RaiseUnit(Capital, Battalion, false);
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->GetParentGroup(), before.front());
  EXPECT_EQ(Stacks(Capital).size(), before.size());
  EXPECT_TRUE(unit->IsInProduction());
  for (int32_t i = 0; i < unit->Count(); ++i) {
    EXPECT_EQ(unit->GetSubUnit(i)->Halted, 1);
    EXPECT_LE(unit->GetSubUnit(i)->Hits, 1);
  }
  EXPECT_EQ(Fielded(Battalion), fielded + 1);
}

TEST_F(RaiseUnitsTest, WithoutSuchAStackAPassiveStackIsMadeForTheUnit) {
  ASSERT_TRUE(Stacks(EmptyPlain).empty());
  TUnit* first = ard_->RaiseUnit(EmptyPlain, Battalion, false);
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(Stacks(EmptyPlain).size(), 1u);
  EXPECT_EQ(first->GetParentGroup()->Posture, psPassive);
  // The first stack holds nothing but a unit in production: the next unit gets a stack of its own.
  TUnit* second = ard_->RaiseUnit(EmptyPlain, Battalion, false);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second->GetParentGroup(), first->GetParentGroup());
  EXPECT_EQ(Stacks(EmptyPlain).size(), 2u);
}

TEST_F(RaiseUnitsTest, ANewLandStackSheltersInTheCityAndANewFleetDoesNot) {
  for (TGroup* stack : Stacks(Capital)) ard_->KillGroup(stack, false);
  ASSERT_NE(Record(Capital).GetCityScapeStruc(), nullptr);
  TUnit* battalion = ard_->RaiseUnit(Capital, Battalion, false);
  ASSERT_NE(battalion, nullptr);
  EXPECT_EQ(battalion->GetParentGroup()->InStructure, 1);
  // A land stack is no stack of the squadron's kind: the squadron gets a fleet of its own.
  TUnit* squadron = ard_->RaiseUnit(Capital, Squadron, false);
  ASSERT_NE(squadron, nullptr);
  EXPECT_NE(squadron->GetParentGroup(), battalion->GetParentGroup());
  EXPECT_EQ(squadron->GetParentGroup()->GetKind(), NavalKind);
  EXPECT_EQ(squadron->GetParentGroup()->InStructure, 0);
  EXPECT_EQ(squadron->GetParentGroup()->Posture, psPassive);
}

TEST_F(RaiseUnitsTest, ALoneLeaderIsRaisedReadyForDuty) {
  TUnit* general = ard_->RaiseUnit(EmptyPlain, LoneGeneral, false);
  ASSERT_NE(general, nullptr);
  ASSERT_TRUE(general->IsLeaderOnly());
  EXPECT_FALSE(general->IsInProduction());
  EXPECT_EQ(general->GetSubUnit(0)->Halted, 0);
}

TEST_F(RaiseUnitsTest, ARaiseThatMustBePaidNeedsTheWholeCost) {
  TAssetsRec cost;
  ard_->GetUnitDefCost(Battalion, cost);
  ASSERT_GT(cost.Money, 0);
  ard_->SetMoney(cost.Money - 1);
  const size_t stacks = Stacks(EmptyPlain).size();
  EXPECT_EQ(ard_->RaiseUnit(EmptyPlain, Battalion, true), nullptr);
  EXPECT_EQ(ard_->GetMoney(), cost.Money - 1);
  EXPECT_EQ(Stacks(EmptyPlain).size(), stacks);
  ard_->SetMoney(cost.Money + 5);
  if (!ard_->CanChangeAssets(cost, 0)) GTEST_SKIP() << "the demo faction lacks another asset of the cost";
  EXPECT_NE(ard_->RaiseUnit(EmptyPlain, Battalion, true), nullptr);
  EXPECT_EQ(ard_->GetMoney(), 5);
  // Raising without payment leaves the treasury alone.
  EXPECT_NE(ard_->RaiseUnit(EmptyPlain, Battalion, false), nullptr);
  EXPECT_EQ(ard_->GetMoney(), 5);
}

TEST_F(RaiseUnitsTest, ACapitalOnlyUnitIsRaisedInTheCapitalWithoutAskingTheScripts) {
  TScriptEngine& engine = *game_->ScriptEngine;
  engine.SelFaction = nullptr;
  Def(Battalion).RaiseRule = 7;
  EXPECT_EQ(ard_->FindRaiseRegion(Def(Battalion)), &Record(Capital));
  EXPECT_EQ(engine.SelFaction, nullptr);
}

TEST_F(RaiseUnitsTest, ACapitalOnlyUnitWithoutCapitalFallsBackToTheScriptSelection) {
  TScriptEngine& engine = *game_->ScriptEngine;
  engine.SelFaction = nullptr;
  engine.SetCurrentRegion(&Record(Plain));  // a region of an earlier selection is never taken for a pick
  Def(Battalion).RaiseRule = 7;
  ard_->CapitalRegions.Clear();
  const size_t reported = engine.Report.size();
  // Without a capital no region passes the raise test of a capital-only unit, whatever the selection picks.
  EXPECT_EQ(ard_->FindRaiseRegion(Def(Battalion)), nullptr);
  // The scripts' selection was asked, and its faction and region are put back afterwards.
  ASSERT_GT(engine.Report.size(), reported);
  EXPECT_NE(engine.Report.back().find("SelectRegInArea"), std::string::npos) << engine.Report.back();
  EXPECT_EQ(engine.SelFaction, nullptr);
  EXPECT_EQ(engine.SelRegion, &Record(Plain));
}

TEST_F(RaiseUnitsTest, ADefinitionWithoutAreaHasNoRaiseRegion) {
  TScriptEngine& engine = *game_->ScriptEngine;
  engine.SelFaction = nullptr;
  Def(Battalion).Area = Def(Battalion).AltArea = -1;
  Def(Battalion).RaiseRule = 7;
  EXPECT_EQ(ard_->FindRaiseRegion(Def(Battalion)), nullptr);
  EXPECT_EQ(engine.SelFaction, nullptr);
}

// The capital-only battalion is raised in the capital without the scripts' selection.
class MobilisationTest : public RaiseUnitsTest {
 protected:
  void SetUp() override {
    RaiseUnitsTest::SetUp();
    if (HasFatalFailure()) return;
    Def(Battalion).RaiseRule = 7;
    Def(Battalion).Area = Def(Battalion).AltArea = 0;
    Def(Battalion).Attributes = "*Mobilize*";
    Def(LoneGeneral).Area = Def(LoneGeneral).AltArea = -1;  // never found a raise region
    Def(Squadron).Area = Def(Squadron).AltArea = -1;
  }
};

TEST_F(MobilisationTest, APercentageOfThePoolIsRaisedRoundedHalfToEven) {
  struct Case {
    int32_t pool, percentage, raised;
  };
  for (const Case& c : std::vector<Case>{{4, 0, 0}, {4, 50, 2}, {3, 50, 2}, {5, 50, 2}, {4, 100, 4}, {4, 200, 4}}) {
    SCOPED_TRACE(std::to_string(c.pool) + " at " + std::to_string(c.percentage) + " %");
    Reload();
    SetUp();
    const int32_t fielded = Fielded(Battalion);
    ard_->SetForcePool(Battalion, fielded + c.pool);
    ard_->Mobilize(c.percentage, "Mobilize");
    EXPECT_EQ(Fielded(Battalion) - fielded, c.raised);
    EXPECT_FALSE(ard_->RaiseMobilizing);
  }
}

TEST_F(MobilisationTest, OnlyDefinitionsMeetingTheFilterAreRaised) {
  const int32_t fielded = Fielded(Battalion);
  ard_->Mobilize(100, "Guard");
  EXPECT_EQ(Fielded(Battalion), fielded);
  ard_->Mobilize(100, "");
  EXPECT_EQ(Fielded(Battalion), fielded + 3);
}

TEST_F(MobilisationTest, UnitsKeptForMobilisationAreRaisedEvenAtPeace) {
  ard_->AILevel = 0;
  // Under the simple diplomacy a faction is at peace while it holds no grudge; the demo's wars are treaties.
  rulDiplomacyMode = 2;
  if (!ard_->IsAtPeace()) rulDiplomacyMode = 1;
  ASSERT_TRUE(ard_->IsAtPeace());
  ASSERT_FALSE(ard_->GetNationalThreats());
  ASSERT_EQ(ard_->CheckRaiseUnitInRegion(Capital, Battalion), 1);  // out of reach outside a mobilisation
  const int32_t fielded = Fielded(Battalion);
  ard_->Mobilize(100, "*Mobilize*");
  EXPECT_EQ(Fielded(Battalion), fielded + 3);
}

TEST_F(MobilisationTest, TheOfficerStockGivesTheRaisedUnitsUpToFourLevels) {
  for (int32_t i = 0; i < Def(Battalion).ModelTypes.Count(); ++i)
    Models->Get(Def(Battalion).ModelTypes.Keys().Get(i))->Cost.Officers = 0;
  struct Case {
    int32_t officers, levels;
  };
  for (const Case& c : std::vector<Case>{{0, 0}, {2, 1}, {3, 2}, {9, 3}, {16, 4}, {100, 4}}) {
    SCOPED_TRACE(c.officers);
    ard_->SetOfficers(c.officers);
    ard_->SetForcePool(Battalion, Fielded(Battalion) + 1);
    ard_->Mobilize(100, "Mobilize");
    const std::vector<TGroup*> stacks = Stacks(Capital);
    TUnit* raised = nullptr;
    for (TGroup* stack : stacks)
      for (int32_t u = 0; u < stack->Count(); ++u)
        if (stack->GetUnit(u)->UnitType == Battalion && stack->GetUnit(u)->IsInProduction()) raised = stack->GetUnit(u);
    ASSERT_NE(raised, nullptr);
    EXPECT_EQ(raised->GetSubUnit(0)->ExpLevel, c.levels);
    raised->InProduction = 0;  // the next case finds its own unit
  }
}

}  // namespace
}  // namespace tolk
