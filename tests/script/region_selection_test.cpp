// Tests of the faction and region selection of the scripts and of the turn processor's region pick in an area, on
// the demo scenario with a test area of four empty land regions whose cities, harbours, control and loyalty each
// test sets.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/random.h"
#include "definitions/structures.h"
#include "definitions/terrains.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "hosting/host_links.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "script/script_engine.h"
#include "settings/settings.h"
#include "support/dice_seeds.h"

namespace tolk {
namespace {

constexpr int32_t SelCityDef = 0, SelFortDef = 1, SelDepotDef = 2, SelHarbourDef = 3, SelFactoryDef = 6;
// The demo's Ardenian line brigade.
constexpr int32_t SelBrigadeDef = 4;
// The demo's Volskayan battalion.
constexpr int32_t SelVolBattalionDef = 17;

// The filter words and the word options are read through the engine's parameter lookup, and the report through
// its report line: the tests that depend on them wait until both are there.
bool EngineServicesBuilt() {
  TScriptEngine probe(nullptr);
  probe.ReportLine({"probe"});
  return !TScriptEngine::FindParam("word", {" Word "}).empty() && !probe.Report.empty();
}
#define REQUIRE_ENGINE_SERVICES()                                                                  \
  if (!EngineServicesBuilt()) GTEST_SKIP() << "needs the engine's parameter lookup and report line"

// One region's share of the tickets of a weighted pick, in the bag's order.
struct Share {
  int32_t Region;  // index into the test's regions
  int32_t Tickets;
};

class RegionSelectionTest : public testing::DemoGameTest {
 protected:
  RegionSelectionTest() : game_(CreateGameSim()) { loaded_ = testing::LoadDemoScenario(game_, Mod); }

  void SetUp() override {
    ASSERT_TRUE(loaded_);
    ardenia_ = game_.FindFactionByTag("ARD");
    volskaya_ = game_.FindFactionByTag("VOL");
    ASSERT_NE(ardenia_, nullptr);
    ASSERT_NE(volskaya_, nullptr);
    engine_ = game_.ScriptEngine.get();
    ASSERT_NE(engine_, nullptr);
    // Loyalty reads the record's own value, and only enemy stacks make a siege.
    rulSimpleLoyalty = false;
    game_.LoyaltyRule = false;
    for (int32_t i = 0; i < game_.RegionCmns->Count(); ++i) {
      const TRegionCmn* common = game_.RegionCmns->Get(i);
      const bool empty = common->Groups->Count() == 0 && common->Structures.Count() == 0;
      if (RegionDefs->IsLandRegion(i) && empty && regions_.size() < 4) regions_.push_back(i);
      if (RegionDefs->IsWaterRegion(i) && sea_ < 0) sea_ = i;
    }
    ASSERT_EQ(regions_.size(), 4u);
    ASSERT_GE(sea_, 0);
    for (int32_t uid : regions_) {
      TRegionCmn* common = game_.RegionCmns->Get(uid);
      common->BlockState = 0;
      common->VP = 0;
      common->WSUProd = 0;
      common->TransportLvl = 0;
      for (int32_t f = 0; f < game_.Factions->Count(); ++f) {
        TFaction* faction = game_.Factions->GetFaction(f);
        faction->SetObjective(uid, 0);
        if (TRegion* record = faction->Regions->Fetch(uid, false)) record->SetControl(0);
      }
      Record(Index(uid)).SetControl(100);
      Record(Index(uid)).SetLoyalty(100);
      game_.RegionCmns->Update(uid, 4 | 16);
    }
    game_.RegionCmns->Get(sea_)->BlockState = 0;
    area_ = AddArea("Test land", AreaKindLand, regions_);
    seaArea_ = AddArea("Test sea", AreaKindNaval, {regions_[0], sea_});
    engine_->SelFaction = ardenia_;
    engine_->SetCurrentRegion(nullptr);
    engine_->SelRegions.Clear();
  }

  int32_t Index(int32_t uid) const {
    for (size_t i = 0; i < regions_.size(); ++i)
      if (regions_[i] == uid) return static_cast<int32_t>(i);
    return -1;
  }
  int32_t Uid(int32_t index) const { return regions_[static_cast<size_t>(index)]; }
  TRegion& Record(int32_t index, TFaction* faction = nullptr) {
    return *(faction ? faction : ardenia_)->Regions->Fetch(Uid(index), true);
  }
  TRegionCmn& Common(int32_t index) { return *game_.RegionCmns->Get(Uid(index)); }

  static int32_t AddArea(const std::string& name, int32_t kind, const std::vector<int32_t>& regions) {
    auto area = std::make_unique<TArea>();
    TArea* added = area.get();
    const int32_t uid = Areas->Add(std::move(area));
    added->UID = uid;
    added->Name = name;
    added->Kind = kind;
    for (int32_t region : regions) added->Add(region);
    return uid;
  }

  void AddStructure(int32_t index, int32_t def, int32_t level, TFaction* faction = nullptr) {
    TFaction* owner = faction ? faction : ardenia_;
    TStructureStruc rec;
    InitStructureStruc(rec, def, owner->UID);
    rec.Level = level;
    TRegion& record = Record(index, owner);
    ASSERT_TRUE(record.AddStruc(TStructure::Create(&record.Structures, rec)));
    game_.RegionCmns->Update(Uid(index), 4 | 16);
  }

  TGroup* AddStack(int32_t index, TFaction& faction, int32_t def) {
    TGroup* stack = faction.CreateUnitInRegion(Uid(index), def, false, false);
    game_.RegionCmns->Update(Uid(index), 4 | 16);
    return stack;
  }

  void Control(int32_t index, int32_t control, int32_t loyalty) {
    Record(index).SetControl(control);
    Record(index).SetLoyalty(loyalty);
    game_.RegionCmns->Update(Uid(index), 4 | 16);
  }

  std::vector<int32_t> Listed() const {
    std::vector<int32_t> listed;
    for (int32_t i = 0; i < engine_->SelRegions.Count(); ++i) listed.push_back(engine_->SelRegions.Get(i));
    return listed;
  }
  std::vector<int32_t> Uids(const std::vector<int32_t>& indexes) const {
    std::vector<int32_t> uids;
    for (int32_t index : indexes) uids.push_back(Uid(index));
    return uids;
  }

  // For the first and the last ticket of every share, seeds the generator to draw it, runs the selection on a
  // fresh selection and checks the region picked: a share one ticket larger or smaller moves an edge.
  void ExpectShares(const std::function<void()>& select, const std::vector<Share>& shares) {
    int32_t total = 0;
    for (const Share& share : shares) total += share.Tickets;
    ASSERT_GT(total, 0);
    int32_t first = 1;
    for (const Share& share : shares) {
      for (int32_t ticket : {first, first + share.Tickets - 1}) {
        if (share.Tickets == 0) break;
        SCOPED_TRACE("ticket " + std::to_string(ticket) + " of " + std::to_string(total));
        SetRandSeed(testing::SeedForDraws({{total, ticket}}));
        engine_->SelRegions.Clear();
        engine_->SetCurrentRegion(nullptr);
        select();
        ASSERT_NE(engine_->SelRegion, nullptr);
        EXPECT_EQ(engine_->SelRegion->UID, Uid(share.Region));
        EXPECT_EQ(engine_->SelRegion, ardenia_->Regions->Fetch(Uid(share.Region), false));
      }
      first += share.Tickets;
    }
  }

  TGameSim& game_;
  bool loaded_ = false;
  TFaction* ardenia_ = nullptr;
  TFaction* volskaya_ = nullptr;
  TScriptEngine* engine_ = nullptr;
  std::vector<int32_t> regions_;
  int32_t sea_ = -1;
  int32_t area_ = -1;
  int32_t seaArea_ = -1;
};

// ---- SelectRegInArea: candidates and weights ----

// Without filter words every open region of the area's kind weighs 1 and is listed, in the area's order; a
// closed region and a region of the other kind are never candidates.
TEST_F(RegionSelectionTest, TheAreaGivesItsOpenRegionsOfItsKind) {
  Common(2).BlockState = 1;
  EXPECT_EQ(engine_->SelectRegInArea({std::to_string(area_)}, false, false), 0);
  EXPECT_EQ(Listed(), Uids({0, 1, 3}));
  ExpectShares([&] { engine_->SelectRegInArea({std::to_string(area_)}, false, false); },
               {{0, 100}, {1, 100}, {3, 100}});

  engine_->SelRegions.Clear();
  engine_->SetCurrentRegion(nullptr);
  EXPECT_EQ(engine_->SelectRegInArea({std::to_string(seaArea_)}, false, false), 0);
  EXPECT_EQ(Listed(), std::vector<int32_t>{sea_});
  ASSERT_NE(engine_->SelRegion, nullptr);
  EXPECT_EQ(engine_->SelRegion->UID, sea_);
}

// The keyword and its synonym run the area pick with both build checks off: a region of no control is picked.
TEST_F(RegionSelectionTest, TheKeywordSkipsTheBuildChecks) {
  for (int32_t i = 0; i < 4; ++i) Control(i, 0, 0);
  EXPECT_EQ(engine_->SelectRegInArea(TScriptParams{std::to_string(area_)}), 0);
  EXPECT_EQ(Listed(), Uids({0, 1, 2, 3}));
  EXPECT_NE(engine_->SelRegion, nullptr);
}

// Every filter word on its own, in a table: which regions stay and the tickets each gets after the rescaling
// to a largest weight of 100 (weight x 100 div largest).
TEST_F(RegionSelectionTest, EachFilterKeepsAndWeighsItsRegions) {
  REQUIRE_ENGINE_SERVICES();
  TTerrainDef* wild = nullptr;
  TTerrainDef* tame = nullptr;
  for (int32_t t = 0; t < TerrainDefs->Count(); ++t) {
    auto* terrain = static_cast<TTerrainDef*>(TerrainDefs->TUIDObjectList::Get(t));
    if (!terrain || terrain->Kind != 0) continue;
    if (terrain->IsWildTerrain() && !wild) wild = terrain;
    if (!terrain->IsWildTerrain() && !tame) tame = terrain;
  }
  ASSERT_NE(wild, nullptr);
  ASSERT_NE(tame, nullptr);
  struct Case {
    const char* Words;
    std::function<void()> Setup;
    std::vector<int32_t> Listed;
    std::vector<Share> Shares;
  };
  const std::vector<Case> cases = {
      // Own cities weigh their level; another faction's city and no city are dropped.
      {"OwnedCities",
       [&] {
         AddStructure(0, SelCityDef, 2);
         AddStructure(1, SelCityDef, 3);
         AddStructure(2, SelCityDef, 5, volskaya_);
       },
       {0, 1},
       {{0, 66}, {1, 100}}},
      {"OwnedCities;Squared",
       [&] {
         AddStructure(0, SelCityDef, 2);
         AddStructure(1, SelCityDef, 3);
       },
       {0, 1},
       {{0, 44}, {1, 100}}},
      // A depot and a fort each multiply by 10; "OwnedCitiesEmptyFirst" also holds "OwnedCities", which then
      // must not run over it.
      {"OwnedCitiesEmptyFirst",
       [&] {
         AddStructure(0, SelCityDef, 2);
         AddStructure(0, SelDepotDef, 1);
         AddStructure(1, SelCityDef, 3);
         AddStructure(2, SelCityDef, 1);
         AddStructure(2, SelDepotDef, 1);
         AddStructure(2, SelFortDef, 1);
       },
       {0, 1, 2},
       {{0, 20}, {1, 3}, {2, 100}}},
      // A garrisoned city is left for the empty ones...
      {"OwnedCitiesEmptyFirst",
       [&] {
         AddStructure(0, SelCityDef, 2);
         AddStructure(1, SelCityDef, 3);
         AddStack(1, *ardenia_, SelBrigadeDef)->InStructure = 1;
       },
       {0},
       {{0, 100}}},
      // ...and when every city holds a garrison, the own cities are weighed as "OwnedCities" does.
      {"OwnedCitiesEmptyFirst",
       [&] {
         AddStructure(0, SelCityDef, 2);
         AddStructure(0, SelDepotDef, 1);
         AddStructure(1, SelCityDef, 3);
         AddStack(0, *ardenia_, SelBrigadeDef)->InStructure = 1;
         AddStack(1, *ardenia_, SelBrigadeDef)->InStructure = 1;
       },
       {0, 1},
       {{0, 66}, {1, 100}}},
      // An operating harbour with a city: the harbour's level when it is open to the faction, else weight 1.
      {"OpenHarbor",
       [&] {
         AddStructure(0, SelCityDef, 2);
         Record(0).HarborOperating = true;
         AddStructure(1, SelCityDef, 2);
         AddStructure(1, SelHarbourDef, 3);
         Record(1).HarborOperating = true;
         AddStructure(2, SelCityDef, 2);
         Record(3).HarborOperating = true;
       },
       {0, 1},
       {{0, 33}, {1, 100}}},
      // The war-supply production plus 10 for a production site, plus 1; "OpenHarbor" must not run after it.
      {"OpenHarborWSU",
       [&] {
         AddStructure(0, SelCityDef, 2);
         AddStructure(0, SelHarbourDef, 3);
         Record(0).HarborOperating = true;
         AddStructure(1, SelCityDef, 2);
         AddStructure(1, SelFactoryDef, 1);
         Common(1).WSUProd = 2;
         Record(1).HarborOperating = true;
         Common(2).WSUProd = 50;
       },
       {0, 1},
       {{0, 7}, {1, 100}}},
      // A weight under a hundredth of the largest gets no ticket but is still listed: 1 of 100 keeps one.
      {"WarSupplies",
       [&] {
         Common(0).WSUProd = 99;
         AddStructure(1, SelCityDef, 1);
         AddStructure(2, SelCityDef, 1, volskaya_);
       },
       {0, 1},
       {{0, 100}, {1, 1}}},
      {"WarSupplies",
       [&] {
         Common(0).WSUProd = 100;
         AddStructure(1, SelCityDef, 1);
       },
       {0, 1},
       {{0, 100}, {1, 0}}},
      // Held victory points: a city weighs its level, a region without one keeps its weight.
      {"OwnedVPCities",
       [&] {
         AddStructure(0, SelCityDef, 3);
         for (int32_t i : {0, 1, 2}) Common(i).Owner = ardenia_;
         Common(0).VP = 5;
         Common(1).VP = 5;
         Common(3).VP = 5;
         Common(3).Owner = volskaya_;
       },
       {0, 1},
       {{0, 100}, {1, 33}}},
      {"OwnedFort",
       [&] {
         AddStructure(0, SelFortDef, 2);
         AddStructure(1, SelFortDef, 5, volskaya_);
         AddStructure(2, SelFortDef, 4);
       },
       {0, 2},
       {{0, 50}, {2, 100}}},
      {"HasRR",
       [&] {
         Common(0).TransportLvl = 3;
         Common(1).TransportLvl = 4;
         Common(2).TransportLvl = 2;
         Common(3).TransportLvl = 5;
       },
       {0, 1},
       {{0, 100}, {1, 100}}},
      // Objectives held through an own structure weigh their value; another's city holds it for that faction.
      {"OwnedObjCities",
       [&] {
         ardenia_->SetObjective(Uid(0), 3);
         AddStructure(0, SelCityDef, 1);
         ardenia_->SetObjective(Uid(1), 6);
         AddStructure(1, SelFortDef, 1);
         ardenia_->SetObjective(Uid(2), 6);
         AddStructure(2, SelCityDef, 1, volskaya_);
         AddStructure(3, SelCityDef, 1);
       },
       {0, 1},
       {{0, 50}, {1, 100}}},
      {"WildTerrains",
       [&] {
         for (int32_t i : {0, 1, 3}) RegionDefs->Get(Uid(i))->SetTerrainType(wild->UID);
         RegionDefs->Get(Uid(2))->SetTerrainType(tame->UID);
         AddStructure(1, SelCityDef, 1);
       },
       {0, 3},
       {{0, 100}, {3, 100}}},
      // An active enemy stack besieges the region.
      {"NotEnemy", [&] { AddStack(1, *volskaya_, SelVolBattalionDef)->Posture = 0; }, {0, 2, 3},
       {{0, 100}, {2, 100}, {3, 100}}},
      // The filters run in a fixed order whatever the order of the words: the city level of "OwnedCities" is
      // the last weight, not the war supply.
      {"OwnedCities;WarSupplies",
       [&] {
         AddStructure(0, SelCityDef, 2);
         Common(0).WSUProd = 5;
         AddStructure(1, SelCityDef, 4);
       },
       {0, 1},
       {{0, 50}, {1, 100}}},
      // Naval engineers in the region double a harbour's weight (last: it turns the brigade's model into them).
      {"OpenHarbor;Squared",
       [&] {
         for (int32_t i : {0, 1}) {
           AddStructure(i, SelCityDef, 1);
           AddStructure(i, SelHarbourDef, 2);
           Record(i).HarborOperating = true;
         }
         TGroup* engineers = AddStack(1, *ardenia_, SelBrigadeDef);
         engineers->BuildSubUnitList();
         for (TSubUnit* subUnit : engineers->SubUnits) subUnit->GetModel()->Family = 76;
       },
       {0, 1},
       {{0, 50}, {1, 100}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Words);
    // Each case starts from the fixture's empty regions.
    for (int32_t i = 0; i < 4; ++i) {
      for (TFaction* faction : {ardenia_, volskaya_}) {
        TRegion& record = Record(i, faction);
        while (record.Structures.Count() > 0) record.RemoveStruc(record.Structures.Get(0));
        for (TGroup* stack : std::vector<TGroup*>(record.Groups)) faction->KillGroup(stack, false);
        record.HarborOperating = false;
        faction->SetObjective(Uid(i), 0);
      }
      Common(i).WSUProd = 0;
      Common(i).TransportLvl = 0;
      Common(i).VP = 0;
      game_.RegionCmns->Update(Uid(i), 4 | 16);
      Common(i).Owner = nullptr;
    }
    c.Setup();
    const TScriptParams params = {std::to_string(area_), c.Words};
    engine_->SelRegions.Clear();
    engine_->SetCurrentRegion(nullptr);
    SetRandSeed(1);
    EXPECT_EQ(engine_->SelectRegInArea(params, false, false), 0);
    EXPECT_EQ(Listed(), Uids(c.Listed));
    ExpectShares([&] { engine_->SelectRegInArea(params, false, false); }, c.Shares);
  }
}

// Bad parameters are error lines that change nothing; an unknown area is an empty area, and a region UID of an
// area that names no region is reported and never gets a faction record.
TEST_F(RegionSelectionTest, BadAreaParametersAreErrorsThatSelectNothing) {
  TRegion* before = &Record(3);
  struct Case {
    const char* What;
    TScriptParams Params;
    bool WithFaction;
  };
  const Case cases[] = {{"no faction", {std::to_string(area_)}, false},
                        {"no parameter", {}, true},
                        {"a word for the area", {"North"}, true},
                        {"a negative area", {"-3"}, true},
                        {"an area the table lacks", {std::to_string(Areas->Count() + 4)}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    engine_->SelFaction = c.WithFaction ? ardenia_ : nullptr;
    engine_->SetCurrentRegion(before);
    EXPECT_EQ(engine_->SelectRegInArea(c.Params, false, false), 1);
    EXPECT_EQ(engine_->SelRegion, before);
    EXPECT_TRUE(Listed().empty());
  }

  const int32_t nowhere = RegionDefs->Count() + 3;
  const int32_t records = ardenia_->Regions->Count();
  const int32_t mixed = AddArea("Test mixed", AreaKindLand, {nowhere, Uid(2)});
  engine_->SelFaction = ardenia_;
  EXPECT_EQ(engine_->SelectRegInArea({std::to_string(mixed)}, false, false), 1);
  EXPECT_EQ(Listed(), Uids({2}));
  EXPECT_EQ(engine_->SelRegion, &Record(2));
  EXPECT_EQ(ardenia_->Regions->Fetch(nowhere, false), nullptr);
  EXPECT_EQ(ardenia_->Regions->Count(), records);
}

TEST_F(RegionSelectionTest, TheAreaPickReportsWhatItSelected) {
  REQUIRE_ENGINE_SERVICES();
  engine_->CurrentLine = 7;
  Common(1).BlockState = 1;
  SetRandSeed(testing::SeedForDraws({{300, 150}}));
  EXPECT_EQ(engine_->SelectRegInArea({std::to_string(area_)}, false, false), 0);
  ASSERT_EQ(engine_->Report.size(), 1u);
  EXPECT_EQ(engine_->Report[0], "Line 7:  SelectRegInArea, " + Record(2).GetName() +
                                    " selected & Regions List has now  3 regions.");

  // With CondSkip and a list already filled, only the skip is reported.
  engine_->Report.clear();
  engine_->SetCurrentRegion(nullptr);
  EXPECT_EQ(engine_->SelectRegInArea({std::to_string(area_), "CondSkip"}, false, false), 0);
  EXPECT_EQ(engine_->Report, (std::vector<std::string>{
                                 "Line 7:  SelectRegInArea, CondSkip and List is not empty, exiting, List count: 3"}));
  EXPECT_EQ(engine_->SelRegion, nullptr);
  EXPECT_EQ(Listed().size(), 3u);

  engine_->Report.clear();
  engine_->SelRegions.Clear();
  EXPECT_EQ(engine_->SelectRegInArea({std::to_string(Areas->Count() + 1)}, false, false), 1);
  EXPECT_EQ(engine_->Report,
            (std::vector<std::string>{"Line 7:  => SelectRegInArea, Unknown Area, UID: " +
                                          std::to_string(Areas->Count() + 1),
                                      "Line 7:  SelectRegInArea, no region selected"}));
}

// ---- The turn processor's placements ----

// The raising rules pick through the game's main engine for the faction, from a cleared current region: a region
// whose allied control is below bldMinControlBuildUnit (50) or whose loyalty is below bldMinLoyaltyBuildUnit (25)
// is left out when its check is on, and is then not listed either.
TEST_F(RegionSelectionTest, TheTurnProcessorsPickAppliesTheBuildChecks) {
  Control(0, 50, 25);
  Control(1, 49, 100);
  Control(2, 100, 24);
  Control(3, 100, 100);
  struct Case {
    bool CheckLoyalty, CheckControl;
    std::vector<int32_t> Listed;
  };
  const Case cases[] = {{false, false, {0, 1, 2, 3}}, {false, true, {0, 2, 3}}, {true, false, {0, 1, 3}},
                        {true, true, {0, 3}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.CheckLoyalty) + std::to_string(c.CheckControl));
    for (int32_t draw = 1; draw <= static_cast<int32_t>(c.Listed.size()); ++draw) {
      engine_->SelRegions.Clear();
      engine_->SelFaction = volskaya_;
      engine_->SetCurrentRegion(&Record(1, volskaya_));
      SetRandSeed(testing::SeedForDraws({{100 * static_cast<int32_t>(c.Listed.size()), 100 * draw}}));
      const int32_t picked =
          host_links::ScriptSelectRegInArea(*ardenia_, area_, "NotEnemy", c.CheckLoyalty, c.CheckControl);
      EXPECT_EQ(picked, Uid(c.Listed[static_cast<size_t>(draw - 1)]));
      // The pick is Ardenia's, and the faction and region selected before it are put back.
      EXPECT_EQ(engine_->SelFaction, volskaya_);
      EXPECT_EQ(engine_->SelRegion, &Record(1, volskaya_));
      EXPECT_EQ(Listed(), Uids(c.Listed));
    }
  }

  // When every region fails a check nothing is listed and nothing is picked; the region selected before stays.
  for (int32_t i = 0; i < 4; ++i) Control(i, 49, 100);
  engine_->SelRegions.Clear();
  engine_->SetCurrentRegion(&Record(0));
  EXPECT_EQ(host_links::ScriptSelectRegInArea(*ardenia_, area_, "NotEnemy", false, true), -1);
  EXPECT_EQ(engine_->SelRegion, &Record(0));
  EXPECT_TRUE(Listed().empty());
}

// The investment of the game actors reads the same pick.
TEST_F(RegionSelectionTest, TheRaisingPickFollowsTheFilterOfItsPlace) {
  REQUIRE_ENGINE_SERVICES();
  AddStructure(0, SelCityDef, 1);
  AddStructure(2, SelCityDef, 2);
  Control(2, 10, 100);
  // Cities only, squared: 1 and 4 tickets before the rescaling; the control check leaves region 2 out.
  SetRandSeed(testing::SeedForDraws({{25, 25}}));
  EXPECT_EQ(host_links::ScriptSelectRegInArea(*ardenia_, area_, "OwnedCities;NotEnemy;Squared", true, false),
            Uid(2));
  EXPECT_EQ(Listed(), Uids({0, 2}));
  engine_->SelRegions.Clear();
  SetRandSeed(1);
  EXPECT_EQ(host_links::ScriptSelectRegInArea(*ardenia_, area_, "OwnedCities;NotEnemy;Squared", true, true),
            Uid(0));
  EXPECT_EQ(Listed(), Uids({0}));
}

// ---- PickFromRegList ----

// Entry i of n weighs min(2n - 2i, 100): 6, 4 and 2 for three entries, rescaled to 100, 66 and 33. The list
// keeps every entry after the pick.
TEST_F(RegionSelectionTest, TheRegionListFavoursItsFirstEntries) {
  const auto pick = [&] {
    for (int32_t i : {0, 1, 2}) engine_->SelRegions.Add(Uid(i));
    EXPECT_EQ(engine_->PickFromRegList({}), 0);
    EXPECT_EQ(Listed(), Uids({0, 1, 2}));
  };
  ExpectShares(pick, {{0, 100}, {1, 66}, {2, 33}});
  // A closed region is passed over, and its place still counts for the others.
  Common(1).BlockState = 1;
  ExpectShares(pick, {{0, 100}, {2, 33}});
}

TEST_F(RegionSelectionTest, TheRegionListWordsChangeTheWeights) {
  REQUIRE_ENGINE_SERVICES();
  Common(1).BlockState = 1;
  Record(0).SetLoyalty(30);
  Record(1).SetLoyalty(60);
  Record(2).SetLoyalty(90);
  AddStack(0, *volskaya_, SelVolBattalionDef)->Posture = 0;
  struct Case {
    const char* Words;
    std::vector<Share> Shares;
  };
  const Case cases[] = {
      {"NoBasicBias", {{0, 100}, {2, 100}}},
      {"NoBasicBias;AllowBlocked", {{0, 100}, {1, 100}, {2, 100}}},
      {"NotEnemy;AllowBlocked", {{1, 100}, {2, 50}}},
      // 6 x 30, 4 x 60 and 2 x 90.
      {"AllowBlocked;FavorLoyalty", {{0, 75}, {1, 100}, {2, 75}}},
      // 6 x 70, 4 x 40 and 2 x 10.
      {"AllowBlocked;FavorLackLoyalty", {{0, 100}, {1, 38}, {2, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Words);
    ExpectShares(
        [&] {
          for (int32_t i : {0, 1, 2}) engine_->SelRegions.Add(Uid(i));
          EXPECT_EQ(engine_->PickFromRegList({c.Words}), 0);
        },
        c.Shares);
  }
}

// With nothing to pick, NotAdj empties the list; without it a land neighbour of an entry is picked.
TEST_F(RegionSelectionTest, AnEmptyPickEmptiesTheListOrTurnsToTheNeighbours) {
  REQUIRE_ENGINE_SERVICES();
  Common(0).BlockState = 1;
  engine_->SelRegions.Add(Uid(0));
  engine_->SetCurrentRegion(&Record(3));
  EXPECT_EQ(engine_->PickFromRegList({"NotAdj"}), 0);
  EXPECT_EQ(engine_->SelRegion, nullptr);
  EXPECT_TRUE(Listed().empty());

  engine_->SelRegions.Add(Uid(0));
  SetRandSeed(3);
  EXPECT_EQ(engine_->PickFromRegList({}), 0);
  ASSERT_NE(engine_->SelRegion, nullptr);
  Record(0).UpdateNeighbors(false);
  bool neighbour = false;
  for (const TRegion* near : Record(0).Neighbors) neighbour = neighbour || near == engine_->SelRegion;
  EXPECT_TRUE(neighbour);
  EXPECT_TRUE(RegionDefs->IsLandRegion(engine_->SelRegion->UID));
  EXPECT_EQ(Listed(), Uids({0}));
}

// An entry that names no region is an error line and is passed over without a record made for it.
TEST_F(RegionSelectionTest, TheRegionListPassesOverUnknownRegions) {
  const int32_t nowhere = RegionDefs->Count() + 1;
  const int32_t records = ardenia_->Regions->Count();
  engine_->SelRegions.Add(nowhere);
  engine_->SelRegions.Add(Uid(1));
  EXPECT_EQ(engine_->PickFromRegList({}), 1);
  EXPECT_EQ(engine_->SelRegion, &Record(1));
  EXPECT_EQ(ardenia_->Regions->Count(), records);
}

// ---- SelectFaction ----

TEST_F(RegionSelectionTest, ChangingTheFactionClearsItsStackAndUnit) {
  TGroup* stack = AddStack(0, *ardenia_, SelBrigadeDef);
  ASSERT_NE(stack, nullptr);
  const auto select = [&] {
    engine_->SelFaction = ardenia_;
    engine_->SelGroup = stack;
    engine_->SelUnit = stack->GetUnit(0);
    engine_->LastGHQGroup = stack;
    engine_->SetCurrentRegion(&Record(0));
  };
  select();
  EXPECT_EQ(engine_->SelectFaction({std::to_string(ardenia_->UID)}), 0);
  EXPECT_EQ(engine_->SelFaction, ardenia_);
  EXPECT_EQ(engine_->SelGroup, stack);
  EXPECT_EQ(engine_->SelUnit, stack->GetUnit(0));
  EXPECT_EQ(engine_->LastGHQGroup, stack);
  EXPECT_EQ(engine_->SelRegion, &Record(0));

  select();
  EXPECT_EQ(engine_->SelectFaction({std::to_string(volskaya_->UID)}), 0);
  EXPECT_EQ(engine_->SelFaction, volskaya_);
  EXPECT_EQ(engine_->SelGroup, nullptr);
  EXPECT_EQ(engine_->SelUnit, nullptr);
  EXPECT_EQ(engine_->LastGHQGroup, nullptr);
  EXPECT_EQ(engine_->SelRegion, nullptr);

  // A triggered event keeps its region, seen by the new faction.
  select();
  engine_->TriggeredRun = true;
  EXPECT_EQ(engine_->SelectFaction({std::to_string(volskaya_->UID)}), 0);
  EXPECT_EQ(engine_->SelRegion, &Record(0, volskaya_));
  EXPECT_EQ(engine_->SelGroup, nullptr);
  engine_->TriggeredRun = false;
}

TEST_F(RegionSelectionTest, AFactionUIDThatNamesNoneEndsTheKeyword) {
  int32_t missing = 0;
  while (game_.Factions->GetFactionByUID(missing, false)) ++missing;
  EXPECT_EQ(engine_->SelectFaction({std::to_string(volskaya_->UID), std::to_string(missing),
                                    std::to_string(ardenia_->UID)}),
            1);
  EXPECT_EQ(engine_->SelFaction, volskaya_);

  EXPECT_EQ(engine_->SelectFaction({}), 1);
  EXPECT_EQ(engine_->SelFaction, volskaya_);

  // The common tag sets CommonSelected; the next selection by number clears it.
  EXPECT_EQ(engine_->SelectFaction({"CMN"}), 0);
  EXPECT_TRUE(engine_->CommonSelected);
  EXPECT_EQ(engine_->SelectFaction({std::to_string(ardenia_->UID)}), 0);
  EXPECT_FALSE(engine_->CommonSelected);
  EXPECT_EQ(engine_->SelFaction, ardenia_);
}

// ---- SelectRegion ----

TEST_F(RegionSelectionTest, SelectRegionTakesTheFirstFactionWhenNoneIsSelected) {
  engine_->SelFaction = nullptr;
  EXPECT_EQ(engine_->SelectRegion({std::to_string(Uid(2))}), 0);
  TFaction* first = game_.Factions->GetFaction(0);
  EXPECT_EQ(engine_->SelFaction, first);
  EXPECT_EQ(engine_->SelRegion, first->Regions->Fetch(Uid(2), false));
  EXPECT_EQ(Listed(), Uids({2}));
}

TEST_F(RegionSelectionTest, SelectRegionRefusesBadParameters) {
  const int32_t nowhere = RegionDefs->Count();
  const int32_t records = ardenia_->Regions->Count();
  const TScriptParams cases[] = {{},
                                 {std::to_string(Uid(0)), "a", "b", "c", "d"},
                                 {"Capital"},
                                 {"-1"},
                                 {std::to_string(nowhere)}};
  for (const TScriptParams& params : cases) {
    SCOPED_TRACE(params.empty() ? std::string("none") : params[0]);
    engine_->SetCurrentRegion(&Record(3));
    EXPECT_EQ(engine_->SelectRegion(params), 1);
    EXPECT_EQ(engine_->SelRegion, &Record(3));
    EXPECT_TRUE(Listed().empty());
  }
  EXPECT_EQ(ardenia_->Regions->Fetch(nowhere, false), nullptr);
  EXPECT_EQ(ardenia_->Regions->Count(), records);
}

TEST_F(RegionSelectionTest, SelectRegionNotEnemyTurnsToAFriendlyNeighbour) {
  REQUIRE_ENGINE_SERVICES();
  const std::string uid = std::to_string(Uid(0));
  EXPECT_EQ(engine_->SelectRegion({uid, "NotEnemy"}), 0);
  EXPECT_EQ(engine_->SelRegion, &Record(0));

  // CondSkip with a list already filled does nothing.
  engine_->SetCurrentRegion(nullptr);
  EXPECT_EQ(engine_->SelectRegion({uid, "CondSkip"}), 0);
  EXPECT_EQ(engine_->SelRegion, nullptr);
  EXPECT_EQ(Listed(), Uids({0}));

  AddStack(0, *volskaya_, SelVolBattalionDef)->Posture = 0;
  engine_->SelRegions.Clear();
  engine_->SetCurrentRegion(&Record(3));
  EXPECT_EQ(engine_->SelectRegion({uid, "NotEnemy", "NotAdj"}), 0);
  EXPECT_EQ(engine_->SelRegion, nullptr);
  EXPECT_TRUE(Listed().empty());

  SetRandSeed(5);
  EXPECT_EQ(engine_->SelectRegion({uid, "NotEnemy"}), 0);
  ASSERT_NE(engine_->SelRegion, nullptr);
  EXPECT_NE(engine_->SelRegion, &Record(0));
  EXPECT_TRUE(RegionDefs->IsLandRegion(engine_->SelRegion->UID));
  EXPECT_FALSE(engine_->SelRegion->IsBesieged(true));
  EXPECT_EQ(Listed(), std::vector<int32_t>{engine_->SelRegion->UID});
}

// ---- Region lists ----

TEST_F(RegionSelectionTest, AddToRegListAppendsTheRegionsItIsGiven) {
  const int32_t nowhere = RegionDefs->Count() + 2;
  EXPECT_EQ(engine_->AddToRegList({std::to_string(Uid(1)), "Capital", std::to_string(Uid(1)),
                                   std::to_string(Uid(0))}),
            0);
  EXPECT_EQ(Listed(), Uids({1, 1, 0}));
  // A UID that names no region is an error and is not listed: a pick would make a record of it.
  EXPECT_EQ(engine_->AddToRegList({std::to_string(nowhere), std::to_string(Uid(3))}), 1);
  EXPECT_EQ(Listed(), Uids({1, 1, 0, 3}));
  EXPECT_EQ(engine_->AddToRegList({}), 1);
  EXPECT_EQ(Listed().size(), 4u);
}

TEST_F(RegionSelectionTest, AddToRegListFromAreasAppendsEachAreasRegions) {
  EXPECT_EQ(engine_->AddToRegListFromAreas({std::to_string(seaArea_), std::to_string(area_)}), 0);
  std::vector<int32_t> expected = {Uid(0), sea_};
  for (int32_t i = 0; i < 4; ++i) expected.push_back(Uid(i));
  EXPECT_EQ(Listed(), expected);

  // A bad area stops the keyword at once; what earlier areas added stays.
  struct Case {
    TScriptParams Params;
    size_t Added;
  };
  const Case cases[] = {{{std::to_string(seaArea_), std::to_string(Areas->Count())}, 2},
                        {{"-1", std::to_string(area_)}, 0},
                        {{"1-2"}, 0},
                        {{"North"}, 0},
                        {{}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Params.empty() ? std::string("none") : c.Params.back());
    engine_->SelRegions.Clear();
    EXPECT_EQ(engine_->AddToRegListFromAreas(c.Params), 1);
    EXPECT_EQ(Listed().size(), c.Added);
  }
}

TEST_F(RegionSelectionTest, AreaCapitalOnlyAddsOneRegionPerArea) {
  REQUIRE_ENGINE_SERVICES();
  EXPECT_EQ(engine_->AddToRegListFromAreas({std::to_string(area_), std::to_string(seaArea_), "AreaCapitalOnly"}), 0);
  ASSERT_EQ(Listed().size(), 2u);
  EXPECT_EQ(Listed()[0], Areas->Get(area_)->GetMostImportantRegion());
  EXPECT_EQ(Listed()[1], Areas->Get(seaArea_)->GetMostImportantRegion());

  // The word must come last: in the first place it is read as an area.
  engine_->SelRegions.Clear();
  engine_->CurrentLine = 2;
  EXPECT_EQ(engine_->AddToRegListFromAreas({"AreaCapitalOnly", std::to_string(area_)}), 1);
  EXPECT_TRUE(Listed().empty());
  EXPECT_EQ(engine_->Report.back(), "Line 2:  => AddToRegListFromAreas: Unknown area alias AreaCapitalOnly");
}

// The report lines of the selection keywords, word for word.
TEST_F(RegionSelectionTest, TheKeywordsReportInTheirOwnWords) {
  REQUIRE_ENGINE_SERVICES();
  const int32_t nowhere = RegionDefs->Count() + 6;
  const std::string r0 = std::to_string(Uid(0));
  struct Case {
    const char* What;
    std::function<int32_t()> Run;
    int32_t Errors;
    std::vector<std::string> Lines;
  };
  const std::vector<Case> cases = {
      {"a faction by UID", [&] { return engine_->SelectFaction({std::to_string(volskaya_->UID)}); }, 0,
       {"SelectFaction, selected: " + volskaya_->GetFactionName()}},
      {"no faction piece", [&] { return engine_->SelectFaction({}); }, 1,
       {"SelectFaction, selected: " + ardenia_->GetFactionName(), "=> SelectFaction, no valid parameter"}},
      {"a UID of no faction", [&] { return engine_->SelectFaction({"999"}); }, 1,
       {"=> SelectFaction, no faction selected, criteria:  999"}},
      {"a tag of no faction", [&] { return engine_->SelectFaction({"XYZ"}); }, 0,
       {"[WARNING] SelectFaction, no faction selected, criteria:  0"}},
      {"a region", [&] { return engine_->SelectRegion({r0}); }, 0,
       {"SelectRegion, " + r0 + " " + Record(0).GetName() + " selected (simple mode)"}},
      {"a friendly region", [&] { return engine_->SelectRegion({r0, "NotEnemy"}); }, 0,
       {"SelectRegion, " + r0 + " " + Record(0).GetName() + " selected (NotEnemy mode but region is friendly)"}},
      {"five region pieces", [&] { return engine_->SelectRegion({r0, "a", "b", "c", "d"}); }, 1,
       {"=> SelectRegion, erroneous number of params 5 Syntax: SelectRegion RgnUID[;NotEnemy][;NotAdj][;CondSkip]"}},
      {"a word for the region", [&] { return engine_->SelectRegion({"Capital"}); }, 1,
       {"=> SelectRegion, First parameter must be a region UID (check if the alias was translated correctly): "
        "Capital"}},
      {"an unknown region", [&] { return engine_->SelectRegion({std::to_string(nowhere)}); }, 1,
       {"=> SelectRegion, Unknown Region, UID: " + std::to_string(nowhere)}},
      {"two regions for the list", [&] { return engine_->AddToRegList({r0, r0}); }, 0,
       {"Add to Region List: Added 2 in the current regions list, for a total of 2"}},
      {"an unknown region for the list", [&] { return engine_->AddToRegList({std::to_string(nowhere)}); }, 1,
       {"=> AddToRegList, Unknown Region, UID: " + std::to_string(nowhere),
        "Add to Region List: Added 1 in the current regions list, for a total of 0"}},
      {"an area for the list", [&] { return engine_->AddToRegListFromAreas({std::to_string(seaArea_)}); }, 0,
       {"Add to Region List: Added 1 in the current regions list, for a total of 2"}},
      {"an empty list to pick from", [&] { return engine_->PickFromRegList({}); }, 0,
       {"[Warning] Pick From Region List: No region in the pick list.",
        "Pick From Region List: no qualified region, Region Selector is now nil and Selection List is now empty."}},
      {"a list to pick from",
       [&] {
         engine_->SelRegions.Add(Uid(0));
         return engine_->PickFromRegList({});
       },
       0, {"Pick From Region List: " + Record(0).GetName() + " selected"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    engine_->SelFaction = ardenia_;
    engine_->SelRegions.Clear();
    engine_->Report.clear();
    EXPECT_EQ(c.Run(), c.Errors);
    std::vector<std::string> expected;
    for (const std::string& line : c.Lines) expected.push_back("Line 0:  " + line);
    EXPECT_EQ(engine_->Report, expected);
  }
}

}  // namespace
}  // namespace tolk
