// Stack values: blockade and loss values, the debug label, the grand area and region lists, air missions and air combat, and the next and previous stack.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/log.h"
#include "definitions/factions.h"
#include "definitions/terrains.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "force_fixture.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_air_links.h"
#include "map/region_defs.h"
#include "map/region_table.h"

namespace tolk::testing {
namespace {

// Every element of the units, walked twice in one scope, has the power and cohesion percentage it has alone.
void ExpectScopedPowersAsAlone(const std::vector<TUnit*>& units, TPowerScope& scope) {
  for (int32_t round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    for (TUnit* unit : units) {
      SCOPED_TRACE(unit->GetName());
      for (int32_t i = 0; i < unit->Count(); ++i) {
        SCOPED_TRACE(i);
        const TSubUnit& element = *unit->GetSubUnit(i);
        int32_t alonePct = -2, scopedPct = -2;
        const double alone = element.GetPower(&alonePct);
        EXPECT_EQ(element.GetPower(&scopedPct, &scope), alone);
        EXPECT_EQ(scopedPct, alonePct);
      }
    }
  }
}

// One faction ("ARD") on a map of ten regions in a row, without terrains;
// whether a stack is an airbase answers through a stand-in.
class StackValuesTest : public ForceTablesTest {
 protected:
  // Wings of combat 6 and four missions: a reconnaissance wing (recon 2), a
  // plain one (recon 2), a scout (recon 4), a fighter (recon 0), and a
  // reconnaissance plane of combat 2 and recon 6. Definition UID = model UID - 1.
  static constexpr int32_t ReconWing = 5, PlainWing = 6, ScoutWing = 7, FighterWing = 8, SpotterWing = 9;

  StackValuesTest() {
    ResetGameFactions();
    AddWing(ReconWing, 6, 2, "*AirLandReco*");
    AddWing(PlainWing, 6, 2, "");
    AddWing(ScoutWing, 6, 4, "");
    AddWing(FighterWing, 6, 0, "*AirFighter*");
    AddWing(SpotterWing, 2, 6, "");
    RegionDefs = std::make_unique<TRegionDefs>();
    for (int32_t uid = 0; uid < 10; ++uid) {
      auto def = std::make_unique<TRegionDef>();
      def->UID = uid;
      def->Name = "Region " + std::to_string(uid);
      if (uid > 0) def->Links.AddLink(uid - 1);
      if (uid < 9) def->Links.AddLink(uid + 1);
      RegionDefs->Add(std::move(def));
    }
    FactionDefs = std::make_unique<TFactionDefs>();
    TFactionDefStruc rec;
    rec.UID = 0;
    rec.FactionTag = "ARD";
    rec.Name = "Kingdom of Ardenia";
    FactionDefs->Add(std::make_unique<TFactionDef>(rec));
    TFactions& game = GameFactions();
    faction_ = game.GetFaction(game.AddFaction(TFaction::Create(&game, 0)));
    airLinks_.GroupHasAttribute = [this](const TGroup& group, const std::string& tag) {
      return tag == "*Airbase*" && airbases_.count(&group) > 0;
    };
    region_air_links::SetRegionAirLinkOverrides(&airLinks_);
  }
  ~StackValuesTest() override {
    region_air_links::SetRegionAirLinkOverrides(nullptr);
    ResetGameFactions();
    ResetFactionDefs();
    Areas.reset();
    ResetTerrainDefs();
    RegionDefs.reset();
  }

  // A stack of the faction in the region, listed in its region record.
  TGroup& Stack(int32_t region, const std::string& name) {
    auto stack = MakeStack(faction_->UID, region, name);
    TGroup* raw = stack.get();
    faction_->AddGroup(std::move(stack));
    faction_->Regions->Fetch(region, true)->Groups.push_back(raw);
    return *raw;
  }

  static void AddWing(int32_t uid, int32_t combat, int32_t recon, const std::string& role) {
    TModel* wing = AddModel(uid, "Wing " + std::to_string(uid), 81, 4, 50, 0, LandKind);
    wing->Domain = fdAir;
    wing->AirCombat = combat;
    wing->AirRecon = recon;
    wing->AirMissionNb = 4;
    wing->AirTacRange = 7;
    wing->Attributes = role;
    AddDef(uid - 1, "Wing " + std::to_string(uid), {{uid, 1}});
  }

  // An entrenched airbase stack in the region with one wing of each model
  // given, in order, each with four missions left.
  TGroup& AirBase(int32_t region, const std::vector<int32_t>& wingModels) {
    TGroup& base = Stack(region, "Air Base");
    airbases_.insert(&base);
    base.Entrenchment = 1;
    for (const int32_t model : wingModels) {
      TSubUnit* element = AddUnitOf(base, model - 1, "Wing")->GetSubUnit(0);
      element->AirMissions = 4;
      wings_.push_back(element);
    }
    return base;
  }

  // Area 0, the brigades' home, holds regions 3 and 4; area 1, where detachments are raised, holds region 6.
  static void HomeAndRaisingAreas() {
    Areas = std::make_unique<TAreas>();
    for (const auto& [uid, regions] : {std::pair<int32_t, std::vector<int32_t>>{0, {3, 4}}, {1, {6}}}) {
      auto area = std::make_unique<TArea>();
      area->UID = uid;
      area->Name = "Area " + std::to_string(uid);
      for (int32_t region : regions) area->Add(region);
      Areas->Add(std::move(area));
    }
    UnitDefs->Get(BrigadeDef)->HomeArea = 0;
    UnitDefs->Get(SmallDef)->Area = 1;
  }

  // Cohesion rules on (one experience point per level), the home and raising areas, the guns' ability that raises
  // the maximum cohesion of an activated unit under the stack's flag of kind 17, and a terrain table of one plain
  // terrain, so that gathering the abilities finds the terrain of the regions without a line. The model's
  // ability points at the fixture's definition, which outlives the test body.
  void RaisingGunsOnPlainTerrain() {
    rulCohesion = 1;
    expGainPtsCoh = 100;
    HomeAndRaisingAreas();
    raise_ = TAbiDef{};
    raise_.UID = 0;
    raise_.Kind = 17;
    raise_.Appliance = AbiApplyUnit;
    raise_.Family = 9;
    raise_.Params[0] = 40;
    raise_.Params[30] = 1;  // only while the unit is activated
    GiveModelAbility(Guns, raise_);
    TerrainDefs = std::make_unique<TTerrainDefs>(std::string("\\no-such-terrains-folder"));
    auto plain = std::make_unique<TTerrainDef>();
    plain->UID = 0;
    TerrainDefs->TUIDObjectList::Add(std::move(plain));
  }

  // The combat power estimate of an element worked out from its public values, each found on its own.
  static double PowerFromItsValues(const TSubUnit& element) {
    const TModel& model = *element.GetModel();
    const double attack = (element.Assault(true) + element.Assault(false)) / 15.0 +
                          element.OffFire(MediumRangeBand) / 8.0 + element.DefFire(MediumRangeBand) / 8.0 +
                          element.Protection() / 2.0 + model.Hits / 10.0;
    double defence = element.Initiative(MediumRangeBand) / 8.0 + element.TQ() / 4.0 +
                     element.Range(MediumRangeBand) / 4.0 + element.Protection() / 6.0 + model.Hits / 20.0;
    defence = defence * element.GetCohesionPct(false) / 100.0;
    return attack * defence * (element.Hits + 0.5) / model.Hits;
  }

  TFaction* faction_ = nullptr;
  region_air_links::TRegionAirLinkOverrides airLinks_;
  std::set<const TGroup*> airbases_;
  std::vector<TSubUnit*> wings_;
  TAbiDef raise_;
};

TEST_F(StackValuesTest, BlockadeValueFollowsTheHandlingSetting) {
  Models->Get(Ship)->Blockade = 3;
  auto fleet = MakeStack(FactionA, SeaRegion, "Fleet");
  AddUnitOf(*fleet, SquadronDef, "Frigates");
  AddUnitOf(*fleet, BrigadeDef, "Marines");  // no blockade value
  struct Case {
    int32_t handling, value;
  };
  // Two frigates of 3: 6 at full handling, then 4.5, 3.96 and 3, rounded.
  const Case cases[] = {{0, 6}, {1, 4}, {2, 4}, {3, 3}};
  for (const Case& c : cases) {
    OMBHandling = c.handling;
    EXPECT_EQ(fleet->GetBlockadeValue(), c.value) << c.handling;
  }
  OMBHandling = 0;
  EXPECT_EQ(MakeStack(FactionA, SeaRegion, "Empty")->GetBlockadeValue(), 0);
}

// Victory points: the models' values, plus each leader's political value
// twice and every other positive one once; morale the same, a hundredth of
// the victory points and a fifth of each political value.
TEST_F(StackValuesTest, LossValueWeighsLeadersTwice) {
  Models->Get(Infantry)->VPValue = 30;
  Models->Get(Guns)->VPValue = 20;
  Models->Get(Guns)->POLValue = 3;
  Models->Get(Guns)->Seniority = 1;
  Models->Get(Leader)->VPValue = 50;
  Models->Get(Leader)->POLValue = 12;
  Models->Get(Leader)->Seniority = 3;
  auto stack = MakeStack(FactionA, LandRegion, "First Corps");
  AddUnitOf(*stack, BrigadeDef, "1st Brigade");
  AddUnitOf(*stack, LeaderDef, "General Brun");
  TAssetsRec record;
  record.Money = 99;  // cleared first
  stack->GetLossValue(record);
  TAssetsRec expected;
  expected.VictoryPoints = 3 * 30 + 2 * 20 + 50 + 2 * 3 + 2 * 12;  // 210
  expected.Morale = 2 + 2 * 1 + 2 * 2;                              // round(1.8), round(0.6) twice, round(2.4) twice
  EXPECT_EQ(record, expected);
  // Without political values only the models' victory points count.
  Models->Get(Guns)->POLValue = 0;
  Models->Get(Leader)->POLValue = 0;
  stack->GetLossValue(record);
  EXPECT_EQ(record.VictoryPoints, 180);
  EXPECT_EQ(record.Morale, 2 + 0 + 2 * 0);
}

// Four units: a brigade and a detachment in combat, a battery of support
// guns, and a general.
TEST_F(StackValuesTest, DebugLabelNamesTheStackItsRegionAndItsCounts) {
  Models->Get(Infantry)->IsSupport = false;
  AddDef(9, "Battery", {{Guns, 2}});
  TGroup& stack = Stack(3, "First Corps");
  AddUnitOf(stack, BrigadeDef, "1st Brigade");
  AddUnitOf(stack, LeaderDef, "General Brun");
  AddUnitOf(stack, SmallDef, "Outpost");
  AddUnitOf(stack, 9, "Battery");
  std::string label = "old";
  stack.GetDebugLabel(label);
  EXPECT_EQ(label, std::to_string(stack.UID) + " First Corps, 3 Region 3, Pow:" + std::to_string(stack.GetPower()) +
                       ", Count: 4(l 1/L 2/S 1)");
}

TEST_F(StackValuesTest, RegionListsAndAreas) {
  TGroup& stack = Stack(4, "First Corps");
  TIntList list;
  list.Add(2);
  list.Add(9);
  EXPECT_FALSE(stack.IsInRegionList(list));
  list.Add(4);
  EXPECT_TRUE(stack.IsInRegionList(list));
  TArea area;
  area.Add(4);
  EXPECT_TRUE(stack.IsInAreaRecord(&area));
  EXPECT_FALSE(Stack(5, "Second Corps").IsInAreaRecord(&area));
  EXPECT_FALSE(stack.IsInAreaRecord(nullptr));
  // Without an area table there is no grand area, nor a faction record of it.
  EXPECT_EQ(stack.GetGrandArea(), nullptr);
  EXPECT_EQ(stack.GetFactionAreaRecord(), nullptr);
  // Regions 3 and 4 make the grand area "North".
  Areas = std::make_unique<TAreas>();
  auto north = std::make_unique<TArea>();
  north->UID = 0;
  north->Name = "North";
  north->Hierarchy = 1;
  north->Add(3);
  north->Add(4);
  Areas->Add(std::move(north));
  RegionDefs->Get(3)->GrandAreaUID = 0;
  RegionDefs->Get(4)->GrandAreaUID = 0;
  EXPECT_EQ(stack.GetGrandArea(), Areas->Get(0));
  EXPECT_TRUE(stack.IsInAreaRecord(stack.GetGrandArea()));
  EXPECT_EQ(Stack(5, "Third Corps").GetGrandArea(), nullptr);
}

TEST_F(StackValuesTest, AdjacentRegionsAndPathCosts) {
  // Region 5 is water, the others land.
  TempFolder empty;
  TerrainDefs = std::make_unique<TTerrainDefs>(empty.Root + "NoTerrains");
  for (int32_t uid = 0; uid < 2; ++uid) {
    auto terrain = std::make_unique<TTerrainDef>();
    terrain->UID = uid;
    terrain->Kind = uid;
    TerrainDefs->Add(std::move(terrain));
  }
  RegionDefs->Get(5)->SetTerrainType(1);
  TGroup& stack = Stack(4, "First Corps");
  AddUnitOf(stack, BrigadeDef, "1st Brigade");
  stack.AdjacentRegions.Add(77);
  stack.RefreshAdjacentRegions();
  EXPECT_EQ(std::vector<int32_t>(stack.AdjacentRegions.begin(), stack.AdjacentRegions.end()), std::vector<int32_t>{3});
  TGroup& fleet = Stack(4, "Fleet");
  AddUnitOf(fleet, SquadronDef, "Frigates");
  fleet.RefreshAdjacentRegions();
  EXPECT_EQ(std::vector<int32_t>(fleet.AdjacentRegions.begin(), fleet.AdjacentRegions.end()), std::vector<int32_t>{5});
  // A moving stack first takes up its current leg: its units head for the
  // next region, then each index gets the cost up to it.
  stack.Path.Add(4);
  stack.Path.Add(3);
  stack.EndSubSpace = 3;
  ASSERT_TRUE(stack.IsMoving());
  stack.CalcPathCosts();
  EXPECT_EQ(stack.GetUnit(0)->MoveTarget, 3);
  ASSERT_EQ(stack.PathCosts.Count(), 2);
  EXPECT_EQ(stack.PathCosts.Get(0), 0);
  EXPECT_GE(stack.PathCosts.Get(1), 1);
  EXPECT_EQ(stack.PathCosts.Get(1), stack.GetPathCost(false, 1));
  stack.Path.Clear();
  stack.EndSubSpace = 4;
  ResetTerrainDefs();
  // A stack standing still: one cost per path index, the first 0.
  stack.Path.Add(4);
  stack.PathCosts.Add(99);
  stack.CalcPathCosts();
  ASSERT_EQ(stack.PathCosts.Count(), 1);
  EXPECT_EQ(stack.PathCosts.Get(0), 0);
  stack.Path.Clear();
  stack.CalcPathCosts();
  EXPECT_EQ(stack.PathCosts.Count(), 0);
}

TEST_F(StackValuesTest, WhatKeepsAStackFromFlyingMissions) {
  TGroup& base = AirBase(3, {PlainWing});
  EXPECT_FALSE(base.CannotFlyMissions());
  struct Case {
    const char* what;
    void (*spoil)(TGroup&);
  };
  const Case cases[] = {
      {"no air missions order", [](TGroup& s) { s.Orders.Add(soNoAirMissions); }},
      {"passive posture", [](TGroup& s) { s.Posture = psPassive; }},
      {"no entrenchment", [](TGroup& s) { s.Entrenchment = 0; }},
  };
  for (const Case& c : cases) {
    TGroup& other = AirBase(3, {PlainWing});
    c.spoil(other);
    EXPECT_TRUE(other.CannotFlyMissions()) << c.what;
  }
  airbases_.clear();
  EXPECT_TRUE(base.CannotFlyMissions()) << "no airbase";
}

// Wings graded for reconnaissance over land (the regions have no terrain, so
// no ship can enter them): a reconnaissance role is first; recon at half the
// best value second; a third of it third. A wing unfit for the mission is
// graded as an escort when escorts are asked for.
TEST_F(StackValuesTest, MissionElementsSortedByGrade) {
  TGroup& base = AirBase(3, {ReconWing, PlainWing, ScoutWing, FighterWing});
  TSubUnit* reco = wings_[0];
  TSubUnit* plain = wings_[1];
  TSubUnit* scout = wings_[2];
  TSubUnit* fighter = wings_[3];
  std::vector<TSubUnit*> best, second, third, fourth, enabled, fifth;
  base.GetAirMissionElements(best, second, 3, third, fourth, &enabled, fifth);
  EXPECT_EQ(best, std::vector<TSubUnit*>{reco});
  EXPECT_EQ(second, std::vector<TSubUnit*>{scout});
  EXPECT_EQ(third, std::vector<TSubUnit*>{plain});
  EXPECT_EQ(enabled, std::vector<TSubUnit*>{fighter});
  EXPECT_TRUE(fourth.empty());
  EXPECT_TRUE(fifth.empty());
  // Without escorts the fighter is left out; the lists grow, not restart.
  base.GetAirMissionElements(best, second, 3, third, fourth, nullptr, fifth);
  EXPECT_EQ(best, (std::vector<TSubUnit*>{reco, reco}));
  EXPECT_EQ(enabled.size(), 1u);
  // A wing with fewer missions left than the range needs is not sent.
  reco->AirMissions = 0;
  std::vector<TSubUnit*> tired[6];
  base.GetAirMissionElements(tired[0], tired[1], 3, tired[2], tired[3], &tired[4], tired[5]);
  EXPECT_TRUE(tired[0].empty());
  reco->AirMissions = 4;
  // A locked stack sends nothing.
  base.GetUnit(0)->LockTurns = 2;
  ASSERT_TRUE(base.IsLocked(true, 0));
  std::vector<TSubUnit*> none[6];
  base.GetAirMissionElements(none[0], none[1], 3, none[2], none[3], &none[4], none[5]);
  for (const auto& list : none) EXPECT_TRUE(list.empty());
}

TEST_F(StackValuesTest, CombatElementsMoveUpToTheirBestList) {
  TGroup& base = AirBase(3, {FighterWing, PlainWing, SpotterWing});
  TSubUnit* ace = wings_[0];      // the fighter's role: first
  TSubUnit* plain = wings_[1];    // combat at the best value: second
  TSubUnit* spotter = wings_[2];  // combat 2 of a best value of 6: third
  // The ace waits in the low list from another stack's sort: it moves up.
  std::vector<TSubUnit*> low{ace}, middle, high;
  base.GetAirCombatElements(0, 0, 3, low, middle, high);
  EXPECT_EQ(high, std::vector<TSubUnit*>{ace});
  EXPECT_EQ(middle, std::vector<TSubUnit*>{plain});
  EXPECT_EQ(low, std::vector<TSubUnit*>{spotter});
  // Sorting again lists nobody twice.
  base.GetAirCombatElements(0, 0, 3, low, middle, high);
  EXPECT_EQ(high, std::vector<TSubUnit*>{ace});
  EXPECT_EQ(middle, std::vector<TSubUnit*>{plain});
  EXPECT_EQ(low, std::vector<TSubUnit*>{spotter});
  // Wings whose tactical range falls short are left out.
  std::vector<TSubUnit*> farLow, farMiddle, farHigh;
  base.GetAirCombatElements(0, 8, 3, farLow, farMiddle, farHigh);
  EXPECT_TRUE(farLow.empty());
  EXPECT_TRUE(farMiddle.empty());
  EXPECT_TRUE(farHigh.empty());
  // A stack that cannot fly gives nothing.
  base.Entrenchment = 0;
  std::vector<TSubUnit*> grounded[3];
  base.GetAirCombatElements(0, 0, 3, grounded[0], grounded[1], grounded[2]);
  for (const auto& list : grounded) EXPECT_TRUE(list.empty());
}

// Stacks 0 to 4 of the faction: 1 is locked, 2 is naval, 3 waits.
TEST_F(StackValuesTest, NextAndPreviousStackSkipTheUnfit) {
  std::vector<TGroup*> stacks;
  for (int32_t i = 0; i < 5; ++i) {
    TGroup& stack = Stack(i, "Stack " + std::to_string(i));
    AddUnitOf(stack, i == 2 ? SquadronDef : SmallDef, "Unit");
    stacks.push_back(&stack);
  }
  stacks[1]->GetUnit(0)->LockTurns = 1;
  stacks[3]->WaitMode = 1;
  struct Case {
    int32_t from;
    bool next;
    int32_t kind, lockMode;
    bool skipLocked;
    int32_t expected;
  };
  const Case cases[] = {
      {0, true, LandKind, 0, false, 4},    // 1 locked, 2 naval, 3 waiting
      {4, true, LandKind, 0, false, 0},    // wraps round
      {0, true, LandKind, 1, false, 1},    // only locked stacks
      {4, true, LandKind, 1, true, 4},     // the locked one is skipped after wrapping: itself
      {2, true, NavalKind, 0, false, 2},   // no other naval stack: itself
      {4, false, LandKind, 0, false, 0},   // down to 0
      {0, false, LandKind, 0, false, 4},   // wraps to the last
      {4, false, LandKind, 1, true, 4},    // skipped before wrapping, none after: itself
      {0, false, LandKind, 1, true, 1},    // found after wrapping, where the lock is no bar
  };
  for (const Case& c : cases) {
    const TGroup& from = *stacks[static_cast<size_t>(c.from)];
    const TGroup* got = c.next ? from.GetNextStack(c.kind, false, c.skipLocked, c.lockMode)
                               : from.GetPrevStack(c.kind, false, c.skipLocked, c.lockMode);
    EXPECT_EQ(got, stacks[static_cast<size_t>(c.expected)])
        << c.from << (c.next ? " next" : " prev") << " kind " << c.kind << " lock " << c.lockMode;
  }
  // A moving candidate is skipped when asked.
  stacks[4]->EndSubSpace = 5;
  ASSERT_TRUE(stacks[4]->IsMoving());
  EXPECT_EQ(stacks[0]->GetNextStack(LandKind, true, false, 0), stacks[0]);
  EXPECT_EQ(stacks[0]->GetNextStack(LandKind, false, false, 0), stacks[4]);
}


// A scope keeps a stack's maximum cohesion up to the experience term for each kind of element (its model, its
// unit's definition and region): every element still gets its own maximum, as asked without a scope, when the
// elements differ in any of these or in experience, and when an element's experience changes between two
// questions of the same scope.
TEST_F(StackValuesTest, TheMaximumKeptForAStackFollowsEachElementsKindAndExperience) {
  rulCohesion = 1;
  expGainPtsCoh = 100;  // one point per level
  HomeAndRaisingAreas();
  Models->Get(Infantry)->ModelClass = 1;
  TGroup& stack = Stack(4, "First Corps");
  TUnit* home = AddUnitOf(stack, BrigadeDef, "At Home");
  TUnit* abroad = AddUnitOf(stack, BrigadeDef, "Abroad");
  TUnit* detachment = AddUnitOf(stack, SmallDef, "Detachment");
  ASSERT_TRUE(home && abroad && detachment);
  abroad->StartSubSpace = 2;      // outside the brigades' home, unlike its stack
  detachment->StartSubSpace = 6;  // in its raising area
  home->GetSubUnit(1)->SetExperience(100);
  ASSERT_GT(home->GetSubUnit(1)->GetExpLevel(), 0);
  std::vector<TSubUnit*> elements;
  for (TUnit* unit : {home, abroad, detachment})
    for (int32_t i = 0; i < unit->Count(); ++i) elements.push_back(unit->GetSubUnit(i));
  // The kinds differ: at home, abroad, a detachment in its raising area, and one level of experience.
  const TSubUnit& company = *home->GetSubUnit(0);
  ASSERT_NE(company.MaxCohesion(), abroad->GetSubUnit(0)->MaxCohesion());
  ASSERT_NE(company.MaxCohesion(), detachment->GetSubUnit(0)->MaxCohesion());
  ASSERT_NE(company.MaxCohesion(), home->GetSubUnit(1)->MaxCohesion());
  ASSERT_NE(company.MaxCohesion(), home->GetSubUnit(3)->MaxCohesion());  // field guns
  TMaxCohesionScope scope;
  for (int32_t round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    for (const TSubUnit* element : elements) EXPECT_EQ(element->MaxCohesionIn(scope), element->MaxCohesion());
  }
  // More experience between two questions of the same scope, and the kept maximum of its kind still serves.
  TSubUnit& veteran = *home->GetSubUnit(2);
  const int32_t before = veteran.MaxCohesionIn(scope);
  veteran.SetExperience(300);
  ASSERT_GT(veteran.GetExpLevel(), 0);
  EXPECT_EQ(veteran.MaxCohesionIn(scope), veteran.MaxCohesion());
  EXPECT_GT(veteran.MaxCohesionIn(scope), before);
  // The stack's percentage, which keeps one scope for all its units, agrees with the elements' own.
  for (TSubUnit* element : elements) element->SetCohesion(element->MaxCohesion() / 3);
  int64_t sum = 0;
  for (TUnit* unit : {home, abroad, detachment}) {
    int64_t own = 0;
    for (int32_t i = 0; i < unit->Count(); ++i) own += unit->GetSubUnit(i)->GetCohesionPct(false);
    sum += static_cast<int64_t>(std::nearbyint(static_cast<double>(own) / unit->Count()));
  }
  EXPECT_EQ(stack.GetAvgCohesionPct(), static_cast<int32_t>(std::nearbyint(static_cast<double>(sum) / 3)));
}

// A scope answers the next element of the same unit, model, faction and experience level with the maximum it last
// worked out: walked over the elements, asked with their faction or with none, each gets what a scope of its own
// gives it, and an element of another unit, level or faction (given, or of its UID) its own.
TEST_F(StackValuesTest, TheLastMaximumOfAScopeServesOnlyTheSameKindOfElement) {
  rulCohesion = 1;
  expGainPtsCoh = 100;  // one point per level
  HomeAndRaisingAreas();
  TGroup& stack = Stack(4, "First Corps");
  TUnit* home = AddUnitOf(stack, BrigadeDef, "At Home");
  TUnit* abroad = AddUnitOf(stack, BrigadeDef, "Abroad");
  ASSERT_TRUE(home && abroad);
  abroad->StartSubSpace = 2;  // outside the brigades' home, unlike its stack
  home->GetSubUnit(1)->SetExperience(100);
  ASSERT_GT(home->GetSubUnit(1)->GetExpLevel(), 0);
  abroad->GetSubUnit(2)->FactionUID = 99;  // of no faction of the game
  struct Step {
    const char* what;
    const TSubUnit* element;
    bool withFaction;       // asked with the element's faction, or with none
    bool likeTheOneBefore;  // whether it has alone the maximum the element before it has alone
  };
  const Step walk[] = {
      {"the first", home->GetSubUnit(0), true, false},
      {"one of the same unit, model and level", home->GetSubUnit(2), true, true},
      {"one of the same unit and model with a level", home->GetSubUnit(1), true, false},
      {"one of the same unit, faction and level of another model", home->GetSubUnit(3), true, false},
      {"one of the first model again", home->GetSubUnit(0), true, false},
      {"one of another unit, abroad", abroad->GetSubUnit(0), true, false},
      {"one of that unit, model and level", abroad->GetSubUnit(1), true, true},
      {"the same asked with no faction", abroad->GetSubUnit(1), false, false},
      {"one of another faction UID asked with no faction", abroad->GetSubUnit(2), false, false},
  };
  TMaxCohesionScope scope;
  int32_t before = -1;
  for (const Step& step : walk) {
    const TFaction* faction = step.withFaction ? step.element->GetFaction() : nullptr;
    TMaxCohesionScope own;
    const int32_t alone = step.element->MaxCohesionIn(own, faction);
    EXPECT_EQ(alone == before, step.likeTheOneBefore) << step.what;
    EXPECT_EQ(step.element->MaxCohesionIn(scope, faction), alone) << step.what;
    before = alone;
  }
}

// A scope keeps the last home-area answer it was given, for the pair of home area and region asked: an element whose
// home area differs, or whose unit stands in another region, is answered for its own pair, as it is alone.
TEST_F(StackValuesTest, AScopeTakesAHomeAreaAnswerAgainOnlyForTheSameAreaAndRegion) {
  rulCohesion = 1;
  HomeAndRaisingAreas();
  UnitDefs->Get(SmallDef)->HomeArea = 1;  // region 6 only
  TGroup& stack = Stack(4, "First Corps");
  TUnit* brigade = AddUnitOf(stack, BrigadeDef, "Brigade");      // at home in region 4
  TUnit* detachment = AddUnitOf(stack, SmallDef, "Detachment");  // region 4 is outside its home
  TUnit* raised = AddUnitOf(stack, SmallDef, "Raised");          // at home in region 6
  ASSERT_TRUE(brigade && detachment && raised);
  raised->StartSubSpace = 6;
  const TSubUnit* walk[] = {brigade->GetSubUnit(0), detachment->GetSubUnit(0), raised->GetSubUnit(0),
                            brigade->GetSubUnit(3), detachment->GetSubUnit(0)};
  // The same model in each unit, so that only the home term tells them apart.
  ASSERT_EQ(detachment->GetSubUnit(0)->ModelUID, Infantry);
  ASSERT_EQ(raised->GetSubUnit(0)->ModelUID, Infantry);
  ASSERT_NE(brigade->GetSubUnit(0)->MaxCohesion(), detachment->GetSubUnit(0)->MaxCohesion());
  ASSERT_NE(detachment->GetSubUnit(0)->MaxCohesion(), raised->GetSubUnit(0)->MaxCohesion());
  TMaxCohesionScope scope;
  for (const TSubUnit* element : walk)
    EXPECT_EQ(element->MaxCohesionIn(scope), element->MaxCohesion()) << element->GetUnit()->GetName();
}

// A maximum whose working out writes a line (the element's family is outside the faction table, whose reads
// report) is worked out again for the next element of the same kind, which writes its own line.
TEST_F(StackValuesTest, AMaximumThatWritesALineIsWorkedOutAgainForTheNextElement) {
  rulCohesion = 1;
  TGroup& stack = Stack(4, "First Corps");
  TUnit* brigade = AddUnitOf(stack, BrigadeDef, "Brigade");
  ASSERT_TRUE(brigade);
  TModel& infantry = *Models->Get(Infantry);
  const int32_t family = infantry.Family;
  infantry.Family = 250;
  uint64_t lines = LogLinesAdded;
  const int32_t alone = brigade->GetSubUnit(0)->MaxCohesion();
  ASSERT_GT(LogLinesAdded, lines);
  const uint64_t perElement = LogLinesAdded - lines;
  TMaxCohesionScope scope;
  for (int32_t i = 0; i < 2; ++i) {
    lines = LogLinesAdded;
    EXPECT_EQ(brigade->GetSubUnit(i)->MaxCohesionIn(scope), alone);
    EXPECT_EQ(LogLinesAdded - lines, perElement) << i;
  }
  infantry.Family = family;
}

// An element whose model is not found (its place in the checked table holds another UID) has the least maximum,
// and its look-up writes a line each time it is asked through a scope, as it does alone: it is never the scope's
// last maximum, which is answered without looking the model up.
TEST_F(StackValuesTest, AMaximumWhoseModelIsNotFoundWritesItsLineEachTime) {
  rulCohesion = 1;
  TGroup& stack = Stack(4, "First Corps");
  TUnit* brigade = AddUnitOf(stack, BrigadeDef, "Brigade");
  ASSERT_TRUE(brigade);
  TSubUnit& guns = *brigade->GetSubUnit(3);
  ASSERT_EQ(guns.ModelUID, Guns);
  TModel& model = *Models->Get(Guns);
  model.UID = 44;
  TMaxCohesionScope scope;
  for (const int32_t i : {3, 4, 3}) {
    const uint64_t lines = LogLinesAdded;
    EXPECT_EQ(brigade->GetSubUnit(i)->MaxCohesionIn(scope), 1) << i;
    EXPECT_EQ(LogLinesAdded, lines + 1) << i;
  }
  model.UID = Guns;
  EXPECT_GT(brigade->GetSubUnit(3)->MaxCohesionIn(scope), 1);
}

// The power estimate takes the home-area and raising-area tests its maximum cohesion made for its TQ: it equals
// the estimate built from the element's values, each found on its own, wherever its unit stands, and the cohesion
// percentage it gives back is the element's own.
TEST_F(StackValuesTest, PowerReadsTheAreaTestsOfItsMaximumAsTheTroopQualityMakesThem) {
  rulCohesion = 1;
  HomeAndRaisingAreas();
  Models->Get(Infantry)->TQ = 6;
  TGroup& stack = Stack(4, "First Corps");
  TUnit* brigade = AddUnitOf(stack, BrigadeDef, "Brigade");
  TUnit* detachment = AddUnitOf(stack, SmallDef, "Detachment");
  ASSERT_TRUE(brigade && detachment);
  struct Case {
    const char* name;
    bool detachment;
    int32_t modelClass, region;
  };
  const Case cases[] = {
      {"brigade at home", false, 0, 4},          {"brigade abroad", false, 0, 2},
      {"brigade abroad, class 1", false, 1, 2},  {"detachment raised here", true, 1, 6},
      {"detachment elsewhere", true, 1, 5},      {"detachment elsewhere, class 0", true, 0, 5},
      {"brigade at home again", false, 1, 3},
  };
  std::vector<int32_t> tqs;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Models->Get(Infantry)->ModelClass = c.modelClass;
    TUnit& unit = c.detachment ? *detachment : *brigade;
    unit.StartSubSpace = c.region;
    TSubUnit& company = *unit.GetSubUnit(0);
    company.SetCohesion(company.MaxCohesion() * 2 / 3);
    int32_t pct = -2;
    const double power = company.GetPower(&pct);
    ASSERT_GT(power, 0.0);
    EXPECT_NEAR(power, PowerFromItsValues(company), 1e-9 * power);
    EXPECT_EQ(pct, company.GetCohesionPct(false));
    tqs.push_back(company.TQ());
  }
  // The places change the TQ: outside the home area, and outside the raising area for a class 1 element.
  EXPECT_EQ(tqs[0], 6);
  EXPECT_EQ(tqs[1], 6 + areaOutsideHomeTQ);
  EXPECT_EQ(tqs[3], 6);
  EXPECT_EQ(tqs[4], 6 + areaOutsideHomeTQ);
  EXPECT_EQ(tqs[5], 6);
}

// A power scope walked over a stack's elements gives each the power and the cohesion percentage it has asked alone.
// The elements differ in their unit's region and definition, their experience, their leader rank modifier, their
// faction UID and their share of cohesion; and once the stack holds the flag of the abilities that raise the maximum
// cohesion, two units of one definition in one place differ too: only the activated one takes its guns' raise.
TEST_F(StackValuesTest, APowerScopeGivesEachElementThePowerItHasAlone) {
  RaisingGunsOnPlainTerrain();
  TGroup& stack = Stack(4, "First Corps");
  TUnit* home = AddUnitOf(stack, BrigadeDef, "At Home");
  TUnit* twin = AddUnitOf(stack, BrigadeDef, "Twin");
  TUnit* abroad = AddUnitOf(stack, BrigadeDef, "Abroad");
  TUnit* detachment = AddUnitOf(stack, SmallDef, "Detachment");
  ASSERT_TRUE(home && twin && abroad && detachment);
  home->Activated = 0;
  twin->Activated = 1;
  abroad->StartSubSpace = 2;      // outside the brigades' home, unlike its stack
  detachment->StartSubSpace = 6;  // in its raising area
  home->GetSubUnit(1)->SetExperience(100);
  ASSERT_GT(home->GetSubUnit(1)->GetExpLevel(), 0);
  abroad->GetSubUnit(1)->RankMod = 1;
  abroad->GetSubUnit(2)->FactionUID = 99;  // of no faction of the game
  std::vector<TSubUnit*> elements;
  for (TUnit* unit : {home, twin, abroad, detachment})
    for (int32_t i = 0; i < unit->Count(); ++i) {
      TSubUnit* element = unit->GetSubUnit(i);
      element->RebuildAbilities();
      elements.push_back(element);
    }
  // Shares of a fifth to the whole of the maximum, so that the TQ falls by two, by one and not at all.
  for (size_t i = 0; i < elements.size(); ++i)
    elements[i]->SetCohesion(std::max(1, elements[i]->MaxCohesion() * static_cast<int32_t>(1 + i % 5) / 5));
  for (const bool raised : {false, true}) {
    SCOPED_TRACE(raised ? "with the raising flag" : "without it");
    stack.AbilityPresent[17] = raised;
    // The activated twin's guns take the raise only under the flag; the two units are otherwise alike.
    EXPECT_EQ(twin->GetSubUnit(3)->MaxCohesion() > home->GetSubUnit(3)->MaxCohesion(), raised);
    TPowerScope scope;
    for (int32_t round = 0; round < 2; ++round) {
      SCOPED_TRACE(round);
      for (size_t i = 0; i < elements.size(); ++i) {
        SCOPED_TRACE(i);
        int32_t alonePct = -2, scopedPct = -2;
        const uint64_t lines = LogLinesAdded;
        const double alone = elements[i]->GetPower(&alonePct);
        ASSERT_GT(alone, 0.0);
        ASSERT_EQ(LogLinesAdded, lines) << "a power that writes a line is never kept";
        EXPECT_EQ(elements[i]->GetPower(&scopedPct, &scope), alone);
        EXPECT_EQ(scopedPct, alonePct);
      }
    }
  }
  Models->Get(Guns)->Abilities.clear();
}

// The stack's abilities of the home cohesion (kind 6) add their points to the maximum of its elements only where the
// stack stands in their home area and holds the kind's flag; alone and through a scope, each element gets the same.
TEST_F(StackValuesTest, HomeCohesionAbilitiesRaiseTheMaximumOnlyAtHomeUnderTheirFlag) {
  RaisingGunsOnPlainTerrain();
  TAbiDef homeGuard;
  homeGuard.UID = 1;
  homeGuard.Kind = 6;
  homeGuard.Appliance = AbiApplyGroup;
  homeGuard.Family = 9;
  homeGuard.Params[3] = 30;
  GiveModelAbility(Guns, homeGuard);
  struct Case {
    int32_t region;  // the stack's region: 4 lies in the brigades' home area, 2 outside it
    bool flag;
    bool raised;
  };
  for (const Case& c : {Case{4, true, true}, Case{4, false, false}, Case{2, true, false}, Case{2, false, false}}) {
    SCOPED_TRACE(std::to_string(c.region) + (c.flag ? " with the flag" : " without it"));
    TGroup& stack = Stack(c.region, "Guard " + std::to_string(c.region) + (c.flag ? "+" : "-"));
    TUnit* brigade = AddUnitOf(stack, BrigadeDef, "Brigade");
    ASSERT_TRUE(brigade);
    for (int32_t i = 0; i < brigade->Count(); ++i) brigade->GetSubUnit(i)->RebuildAbilities();
    stack.AbilityPresent[6] = false;
    std::vector<int32_t> plain;
    for (int32_t i = 0; i < brigade->Count(); ++i) plain.push_back(brigade->GetSubUnit(i)->MaxCohesion());
    stack.AbilityPresent[6] = c.flag;
    TMaxCohesionScope scope;
    for (int32_t i = 0; i < brigade->Count(); ++i) {
      SCOPED_TRACE(i);
      const TSubUnit& element = *brigade->GetSubUnit(i);
      const int32_t alone = element.MaxCohesion();
      EXPECT_EQ(alone > plain[static_cast<size_t>(i)], c.raised);
      if (!c.raised) {
        EXPECT_EQ(alone, plain[static_cast<size_t>(i)]);
      }
      EXPECT_EQ(element.MaxCohesionIn(scope), alone);
    }
  }
  Models->Get(Guns)->Abilities.clear();
}

// A power scope walked over the units of several stacks, as a walk over a faction's stacks keeps one, gives each unit
// the power it has alone: units of one definition in one stack, in one place or another, of another stack in the
// same place and elsewhere, a unit under a leader whose factor scales its sum, and a stack holding the flag of the
// abilities that raise the maximum cohesion, where two units of one definition in one place differ.
TEST_F(StackValuesTest, APowerScopeOverTheUnitsOfSeveralStacksGivesEachUnitItsPowerAlone) {
  RaisingGunsOnPlainTerrain();
  TGroup& first = Stack(4, "First Corps");
  TGroup& second = Stack(4, "Second Corps");
  TGroup& third = Stack(2, "Third Corps");
  struct Placed {
    TGroup* stack;
    int32_t def;
    const char* name;
    int32_t region;  // the unit's own place, -1 for its stack's
    bool activated;
  };
  const Placed placed[] = {
      {&first, BrigadeDef, "At Home", -1, false}, {&first, BrigadeDef, "Twin", -1, true},
      {&first, BrigadeDef, "Abroad", 2, false},   {&first, SmallDef, "Detachment", 6, false},
      {&second, BrigadeDef, "Neighbour", -1, true}, {&third, BrigadeDef, "Far Away", -1, false},
      {&third, BrigadeDef, "Far Twin", -1, false},
  };
  std::vector<TUnit*> units;
  for (const Placed& entry : placed) {
    TUnit* unit = AddUnitOf(*entry.stack, entry.def, entry.name);
    ASSERT_TRUE(unit) << entry.name;
    unit->Activated = entry.activated ? 1 : 0;
    if (entry.region >= 0) unit->StartSubSpace = entry.region;
    units.push_back(unit);
  }
  units[0]->GetSubUnit(1)->SetExperience(100);
  units[2]->GetSubUnit(1)->RankMod = 1;
  int32_t share = 0;
  for (TUnit* unit : units)
    for (int32_t i = 0; i < unit->Count(); ++i) {
      TSubUnit* element = unit->GetSubUnit(i);
      element->RebuildAbilities();
      element->SetCohesion(std::max(1, element->MaxCohesion() * (1 + share++ % 5) / 5));
    }
  // A general in the neighbouring brigade: his factor scales the sum of its elements.
  Models->Get(Leader)->Strategic = 4;
  TUnit* led = units[4];
  ASSERT_TRUE(led->CreateSubUnits(Leader, 1, -1, -1, "General Brun"));
  ASSERT_TRUE(led->GetLeader());
  ASSERT_NE(led->GetLeader()->GetLeaderPowerFactor(), 100);
  for (const bool raised : {false, true}) {
    SCOPED_TRACE(raised ? "with the raising flag" : "without it");
    first.AbilityPresent[17] = raised;
    second.AbilityPresent[17] = raised;
    TPowerScope scope;
    for (int32_t round = 0; round < 2; ++round) {
      SCOPED_TRACE(round);
      for (TUnit* unit : units) {
        SCOPED_TRACE(unit->GetName());
        // Alone: each element's power on its own, their sum scaled by the leader's factor.
        const uint64_t lines = LogLinesAdded;
        double sum = 0.0;
        for (int32_t i = 0; i < unit->Count(); ++i) sum += unit->GetSubUnit(i)->GetPower();
        ASSERT_EQ(LogLinesAdded, lines) << "a power that writes a line is never kept";
        if (const TSubUnit* leader = unit->GetLeader()) sum = sum * leader->GetLeaderPowerFactor() / 100.0;
        const int32_t alone = static_cast<int32_t>(std::nearbyint(sum));
        ASSERT_GT(alone, 0);
        EXPECT_EQ(unit->GetPower(scope), alone);
        EXPECT_EQ(unit->GetPower(), alone);
      }
    }
  }
  Models->Get(Guns)->Abilities.clear();
}

// A power scope that has met a second stack keeps the terms of the elements of stacks without the cohesion abilities
// across stacks, under the stack's place, posture and faction: a stack alike in these to one met before takes the
// terms worked out there (a change of the model between them, which no caller of a scope makes, does not show), and
// every other stack gives each unit the power it has alone. The faction adds to the maximum cohesion of the infantry
// in defensive and passive postures only (which read the same rows), and the brigades' home area holds region 4,
// not 2: a unit standing there in a stack whose place is 2 misses the bonus of the home area.
TEST_F(StackValuesTest, APowerScopeKeepsTermsAcrossStacksOfOnePlacePostureAndFaction) {
  RaisingGunsOnPlainTerrain();
  faction_->FacModCells.assign(static_cast<size_t>(TFaction::FacModRows) * TFaction::FacModSlots, 0);
  faction_->FacModCells[static_cast<size_t>(16) * TFaction::FacModSlots + 21] = 9;  // defensive, added
  faction_->FacModCells[static_cast<size_t>(18) * TFaction::FacModSlots + 21] = 20;  // defensive, percent
  struct Case {
    const char* name;
    int32_t region;      // the stack's
    int32_t unitRegion;  // the unit's own place, -1 for its stack's
    StackPosture posture;
  };
  // Each stack that differs from one met before in one of these follows that one.
  const Case cases[] = {{"Offensive", 4, -1, psOffensive},      {"Offensive Twin", 4, -1, psOffensive},
                        {"Stranded", 2, 4, psOffensive},        {"Defensive", 4, -1, psDefensive},
                        {"Passive", 4, -1, psPassive},          {"Offensive Away", 2, -1, psOffensive},
                        {"Defensive Away", 2, -1, psDefensive}, {"Defensive Twin", 4, -1, psDefensive}};
  std::vector<TUnit*> units;
  for (const Case& c : cases) {
    TGroup& stack = Stack(c.region, c.name);
    stack.Posture = c.posture;
    TUnit* unit = AddUnitOf(stack, BrigadeDef, c.name);
    ASSERT_TRUE(unit) << c.name;
    if (c.unitRegion >= 0) unit->StartSubSpace = c.unitRegion;
    for (int32_t i = 0; i < unit->Count(); ++i) {
      TSubUnit* element = unit->GetSubUnit(i);
      element->RebuildAbilities();
      element->GetExpLevel();  // the level known, as a walk after the refreshes finds it
      // One cohesion for every infantry element, of which the defensive maximum makes a smaller share.
      element->Cohesion = 40;
    }
    units.push_back(unit);
  }
  const auto infantryAlone = [&units](size_t k) { return units[k]->GetSubUnit(0)->GetPower(); };
  ASSERT_EQ(infantryAlone(0), infantryAlone(1));
  ASSERT_NE(infantryAlone(0), infantryAlone(2)) << "the stack's place counts, where its unit stands elsewhere";
  ASSERT_NE(infantryAlone(0), infantryAlone(3)) << "the posture counts";
  ASSERT_EQ(infantryAlone(3), infantryAlone(4)) << "defensive and passive read the same rows";
  ASSERT_NE(infantryAlone(0), infantryAlone(5)) << "the place counts";
  TPowerScope scope;
  ExpectScopedPowersAsAlone(units, scope);
  // The model made stronger: a stack alike to those met takes the kept terms, through this scope only.
  TModel& infantry = *Models->Get(Infantry);
  const double kept = infantryAlone(7);
  infantry.Assault += 30;
  ASSERT_GT(infantryAlone(7), kept);
  TGroup& twin = Stack(4, "Defensive Third");
  twin.Posture = psDefensive;
  TUnit* third = AddUnitOf(twin, BrigadeDef, "Defensive Third");
  ASSERT_TRUE(third);
  TSubUnit& element = *third->GetSubUnit(0);
  element.RebuildAbilities();
  element.GetExpLevel();
  element.Cohesion = 40;
  EXPECT_EQ(element.GetPower(nullptr, &scope), kept) << "the terms kept across stacks";
  TPowerScope fresh;
  EXPECT_EQ(element.GetPower(nullptr, &fresh), element.GetPower());
  EXPECT_GT(element.GetPower(nullptr, &fresh), kept);
  infantry.Assault -= 30;
  Models->Get(Guns)->Abilities.clear();
}

// Within a scope the elements of a model in units of two types share their terms where the terms read the two
// definitions alike: the same home area where the model has none of its own, and the same area of the definition for
// a model of class 1 or 2 (the guns here). A unit of a definition alike to one met takes the terms worked out there
// (a change of the model between them, which no caller of a scope makes, does not show); every other unit gives each
// element the power it has alone. The stack stands in region 4, which the brigades' home area holds; the levies have
// no home area, and the area of the first holds region 6 only.
TEST_F(StackValuesTest, APowerScopeSharesTermsBetweenUnitTypesWhoseDefinitionsReadAlike) {
  RaisingGunsOnPlainTerrain();
  Models->Get(Guns)->Abilities.clear();
  Models->Get(Guns)->ModelClass = 1;
  cohLocalAreaBonus = 10;
  areaOutsideHomeTQ = 2;
  struct Case {
    int32_t def;
    const char* name;
    int32_t homeArea;
    int32_t area;
  };
  // Each definition that differs from one met before in what the terms read follows that one.
  // The definitions of the fixture end with the wings' (UIDs 4 to 8).
  const Case cases[] = {{BrigadeDef, "Brigade", 0, -1}, {9, "Sister Brigade", 0, -1},
                        {10, "Foreign Brigade", 1, -1}, {11, "Raised Levy", -1, 1},
                        {12, "Plain Levy", -1, -1},     {13, "Plain Levy Twin", -1, -1}};
  TGroup& stack = Stack(4, "Mixed Corps");
  std::vector<TUnit*> units;
  for (const Case& c : cases) {
    if (c.def != BrigadeDef) {
      TUnitDef* def = AddDef(c.def, c.name, {{Infantry, 3}, {Guns, 2}});
      ASSERT_EQ(UnitDefs->Get(c.def), def);
      def->HomeArea = c.homeArea;
      def->Area = c.area;
    }
    TUnit* unit = AddUnitOf(stack, c.def, c.name);
    ASSERT_TRUE(unit) << c.name;
    for (int32_t i = 0; i < unit->Count(); ++i) {
      TSubUnit* element = unit->GetSubUnit(i);
      element->GetExpLevel();
      element->Cohesion = 40;
    }
    units.push_back(unit);
  }
  // The first element of the model in the unit of the case.
  const auto of = [&units](size_t k, int32_t model) -> const TSubUnit& {
    const TUnit& unit = *units[k];
    for (int32_t i = 0; i < unit.Count(); ++i)
      if (unit.GetSubUnit(i)->ModelUID == model) return *unit.GetSubUnit(i);
    return *unit.GetSubUnit(0);
  };
  const auto alone = [&of](size_t k, int32_t model) { return of(k, model).GetPower(); };
  ASSERT_EQ(alone(0, Infantry), alone(1, Infantry));
  ASSERT_NE(alone(1, Infantry), alone(2, Infantry)) << "the home area counts";
  ASSERT_EQ(alone(3, Infantry), alone(4, Infantry)) << "the definition's area does not count for infantry";
  ASSERT_NE(alone(3, Guns), alone(4, Guns)) << "the definition's area counts for the guns";
  TPowerScope scope;
  ExpectScopedPowersAsAlone(units, scope);
  // The model made stronger: the twin of the unit met last takes its terms, through this scope only.
  TModel& infantry = *Models->Get(Infantry);
  const TSubUnit& twin = of(5, Infantry);
  const TSubUnit& last = of(4, Infantry);
  TPowerScope kept;
  const double before = last.GetPower(nullptr, &kept);
  infantry.Assault += 30;
  ASSERT_GT(twin.GetPower(), before);
  EXPECT_EQ(twin.GetPower(nullptr, &kept), before) << "the terms of the other type";
  TPowerScope fresh;
  EXPECT_EQ(twin.GetPower(nullptr, &fresh), twin.GetPower());
  infantry.Assault -= 30;
}

// Within a scope the terms an element's kind shares are worked out once: a change of the model between two elements
// of one kind, which no caller of a scope makes, shows in the second only once a new scope is asked. The elements
// of another kind work theirs out.
TEST_F(StackValuesTest, APowerScopeWorksTheTermsOfAKindOutOnce) {
  rulCohesion = 1;
  TGroup& stack = Stack(4, "First Corps");
  TUnit* brigade = AddUnitOf(stack, BrigadeDef, "Brigade");
  TUnit* other = AddUnitOf(stack, BrigadeDef, "Other");
  ASSERT_TRUE(brigade && other);
  other->StartSubSpace = 2;  // another kind of element: its unit stands elsewhere
  TModel& infantry = *Models->Get(Infantry);
  TPowerScope scope;
  const double first = brigade->GetSubUnit(0)->GetPower(nullptr, &scope);
  ASSERT_EQ(brigade->GetSubUnit(1)->GetPower(nullptr, &scope), first);
  infantry.Assault += 30;
  const double stronger = brigade->GetSubUnit(1)->GetPower();
  ASSERT_GT(stronger, first);
  EXPECT_EQ(brigade->GetSubUnit(2)->GetPower(nullptr, &scope), first) << "the kept terms";
  EXPECT_EQ(other->GetSubUnit(0)->GetPower(nullptr, &scope), other->GetSubUnit(0)->GetPower()) << "another kind";
  TPowerScope fresh;
  EXPECT_EQ(brigade->GetSubUnit(2)->GetPower(nullptr, &fresh), stronger);
  infantry.Assault -= 30;
}

// Within a scope the TQ of an element of a kind met before is taken again when its cohesion is the one the kept TQ
// was worked out for (a change of the model's TQ between them, which no caller of a scope makes, does not show), and
// worked out for any other cohesion. Over elements of one kind at cohesions that move the TQ, in an order that
// returns to each, every element gets the power and the cohesion percentage it has alone.
TEST_F(StackValuesTest, APowerScopeTakesTheTQOfAKindAgainOnlyAtTheSameCohesion) {
  rulCohesion = 1;
  TGroup& stack = Stack(4, "First Corps");
  TUnit* brigade = AddUnitOf(stack, BrigadeDef, "Brigade");
  TUnit* second = AddUnitOf(stack, BrigadeDef, "Second Brigade");
  ASSERT_TRUE(brigade && second);
  TModel& model = *Models->Get(Infantry);
  const int32_t tq = model.TQ;
  model.TQ = 5;
  std::vector<TSubUnit*> infantry;
  for (TUnit* unit : {brigade, second})
    for (int32_t i = 0; i < 3; ++i) infantry.push_back(unit->GetSubUnit(i));
  const int32_t maximum = infantry[0]->MaxCohesion();
  ASSERT_GE(maximum, 8);
  // Full, full, below a quarter (TQ less 2), full, below a half (TQ less 1), below a quarter.
  const int32_t cohesions[] = {maximum, maximum, maximum / 5, maximum, maximum * 2 / 5, maximum / 5};
  for (size_t i = 0; i < infantry.size(); ++i) infantry[i]->SetCohesion(cohesions[i]);
  ASSERT_NE(infantry[0]->TQ(), infantry[2]->TQ());
  ASSERT_NE(infantry[0]->TQ(), infantry[4]->TQ());
  ASSERT_NE(infantry[2]->TQ(), infantry[4]->TQ());
  TPowerScope scope;
  for (size_t i = 0; i < infantry.size(); ++i) {
    SCOPED_TRACE(i);
    int32_t alonePct = -2, scopedPct = -2;
    const double alone = infantry[i]->GetPower(&alonePct);
    ASSERT_GT(alone, 0.0);
    EXPECT_EQ(infantry[i]->GetPower(&scopedPct, &scope), alone);
    EXPECT_EQ(scopedPct, alonePct);
  }
  // The model's TQ raised: an element at the cohesion last kept takes the kept TQ, one at another works it out.
  TPowerScope kept;
  const double full = infantry[0]->GetPower(nullptr, &kept);
  model.TQ = 8;
  const double fullRaised = infantry[1]->GetPower();
  const double lowRaised = infantry[2]->GetPower();
  ASSERT_GT(fullRaised, full);
  EXPECT_EQ(infantry[1]->GetPower(nullptr, &kept), full) << "the kept TQ";
  EXPECT_EQ(infantry[2]->GetPower(nullptr, &kept), lowRaised) << "another cohesion";
  TPowerScope fresh;
  EXPECT_EQ(infantry[1]->GetPower(nullptr, &fresh), fullRaised);
  model.TQ = tq;
}

// An element's power summed from its values, each asked anew of the element, for an element without combat
// abilities.
double PowerFromValues(const TSubUnit& element) {
  const TModel& model = *element.GetModel();
  const int32_t protection = element.Protection();
  const double attack = (element.Assault(true) + element.Assault(false)) / 15.0 +
                        element.OffFire(MediumRangeBand) / 8.0 + element.DefFire(MediumRangeBand) / 8.0 +
                        protection / 2.0 + model.Hits / 10.0;
  double defence = element.Initiative(MediumRangeBand) / 8.0 + element.TQ() / 4.0 +
                   element.Range(MediumRangeBand) / 4.0 + protection / 6.0 + model.Hits / 20.0;
  if (rulCohesion) defence = defence * element.GetCohesionPctGivenMax(element.MaxCohesion()) / 100.0;
  return attack * defence * (element.Hits + 0.5) / model.Hits;
}

// The terms of the assault, the fires, the protection and the range, which read only the element's level, its
// model's figures, its faction's rows at the model's family and their settings, are kept for its kind from one scope
// to the next: each element asked through a new scope, or through none, gets the power summed from its values, before
// and after any one of these changes, the faction's table released (every cell 0) among them.
TEST_F(StackValuesTest, TermsKeptForAKindAcrossScopesFollowWhatTheyRead) {
  rulCohesion = 1;
  TGroup& stack = Stack(4, "First Corps");
  TUnit* brigade = AddUnitOf(stack, BrigadeDef, "Brigade");
  ASSERT_TRUE(brigade);
  TSubUnit& element = *brigade->GetSubUnit(0);
  ASSERT_EQ(element.ModelUID, Infantry);
  element.Cohesion = 40;
  TModel& model = *Models->Get(Infantry);
  const int32_t hits = model.Hits, family = model.Family;
  const auto setFigures = [&model, hits, family] {
    model.Assault = 6;
    model.OffFire = 4;
    model.DefFire = 5;
    model.Protection = 3;
    model.Range = 2;
    model.Initiative = 3;
    model.TQ = 4;
    model.Hits = hits;
    model.Family = family;
  };
  constexpr int32_t OtherFamily = 22;
  const int32_t assault = expGainPtsAslt, offFire = expGainPtsOffFire, defFire = expGainPtsDefFire,
                range = expGainPtsRange;
  const auto cell = [this](int32_t row, int32_t family) -> int32_t& {
    return faction_->FacModCells[static_cast<size_t>(row) * TFaction::FacModSlots + static_cast<size_t>(family)];
  };
  const auto settingCase = [&](const char* name, int32_t& setting) {
    return std::make_tuple(std::string(name), std::function<void()>([&element, &setting] {
                             element.ExpLevel = 2;
                             setting = 0;
                           }),
                           std::function<void()>([&setting] { setting = 100; }));
  };
  using Case = std::tuple<std::string, std::function<void()>, std::function<void()>>;
  const auto none = [] {};
  std::vector<Case> cases = {
      {"nothing changes", none, none},
      {"the model's assault", none, [&] { ++model.Assault; }},
      {"the model's offensive fire", none, [&] { ++model.OffFire; }},
      {"the model's defensive fire", none, [&] { ++model.DefFire; }},
      {"the model's protection", none, [&] { ++model.Protection; }},
      {"the model's range", none, [&] { ++model.Range; }},
      {"the model's hits", none, [&] { ++model.Hits; }},
      {"the model's family", [&] { cell(36, OtherFamily) = 50; }, [&] { model.Family = OtherFamily; }},
      {"the element's level", [&] { element.ExpLevel = 1; expGainPtsAslt = 100; }, [&] { element.ExpLevel = 2; }},
      settingCase("the assault's experience setting", expGainPtsAslt),
      settingCase("the offensive fire's experience setting", expGainPtsOffFire),
      settingCase("the defensive fire's experience setting", expGainPtsDefFire),
      settingCase("the range's experience setting", expGainPtsRange),
      {"the faction's table released", [&] { cell(36, family) = 50; }, [&] { faction_->CalcFactionModifiers(); }},
  };
  for (const int32_t row : {36, 37, 52, 55, 39, 45})
    cases.emplace_back("the faction's row " + std::to_string(row), none,
                       [&cell, row, family] { cell(row, family) = 50; });
  for (const auto& [name, before, change] : cases) {
    SCOPED_TRACE(name);
    faction_->FacModCells.assign(static_cast<size_t>(TFaction::FacModRows) * TFaction::FacModSlots, 0);
    setFigures();
    before();
    const double was = PowerFromValues(element);
    TPowerScope first;
    ASSERT_DOUBLE_EQ(element.GetPower(nullptr, &first), was);
    change();
    const double now = PowerFromValues(element);
    if (name != "nothing changes") {
      ASSERT_NE(now, was) << "the change moves the power";
    }
    TPowerScope second;
    EXPECT_DOUBLE_EQ(element.GetPower(nullptr, &second), now);
    EXPECT_DOUBLE_EQ(element.GetPower(), now);
    element.ExpLevel = 0;
    expGainPtsAslt = assault;
    expGainPtsOffFire = offFire;
    expGainPtsDefFire = defFire;
    expGainPtsRange = range;
  }
}

// A unit's mean cohesion percentage takes the percentage of an element again for the next element of the same
// model at the same cohesion and level: the mean is that of the elements' own percentages (pure leaders left out)
// when all the companies share theirs, and when the second differs from the first in its cohesion, its experience
// level or its rank modifier alone, the last making it a pure leader of a model that commands.
TEST_F(StackValuesTest, AUnitsMeanCohesionTakesAPercentageAgainOnlyForAnElementThatSharesIt) {
  rulCohesion = 1;
  expGainPtsCoh = 100;  // one point per level
  TGroup& stack = Stack(4, "First Corps");
  TUnit* brigade = AddUnitOf(stack, BrigadeDef, "Brigade");
  ASSERT_TRUE(brigade);
  std::vector<TSubUnit*> companies;
  for (int32_t i = 0; i < brigade->Count(); ++i)
    if (brigade->GetSubUnit(i)->ModelUID == Infantry) companies.push_back(brigade->GetSubUnit(i));
  ASSERT_GE(companies.size(), 3u);
  const int32_t maximum = companies[0]->MaxCohesion();
  ASSERT_GE(maximum, 8);
  const auto ownMean = [&] {
    int64_t sum = 0;
    int32_t counted = 0;
    for (int32_t i = 0; i < brigade->Count(); ++i) {
      if (brigade->GetSubUnit(i)->IsPureLeader()) continue;
      sum += brigade->GetSubUnit(i)->GetCohesionPct(false);
      ++counted;
    }
    return static_cast<int32_t>(std::nearbyint(static_cast<double>(sum) / counted));
  };
  const auto reset = [&] {
    for (int32_t i = 0; i < brigade->Count(); ++i) {
      TSubUnit* element = brigade->GetSubUnit(i);
      element->SetExperience(0);
      element->SetCohesion(std::max(1, element->MaxCohesion() / 2));
    }
  };
  struct Case {
    const char* name;
    std::function<void(TSubUnit&)> change;  // made to the second company
  };
  const Case cases[] = {
      {"all alike", [](TSubUnit&) {}},
      {"another cohesion", [&](TSubUnit& company) { company.SetCohesion(maximum / 5); }},
      {"another level", [](TSubUnit& company) { company.SetExperience(300); }},
      {"another rank modifier",
       [&](TSubUnit& company) {
         TModel& model = *company.GetModel();
         model.Hits = 1;
         model.LandLeader = true;
         model.LeaderRank = 0;
         company.RankMod = 1;
         ASSERT_TRUE(company.IsPureLeader());
         // The guns full, so that a leader counted at the companies' percentage would move the mean.
         for (int32_t i = 0; i < brigade->Count(); ++i)
           if (TSubUnit* element = brigade->GetSubUnit(i); element->ModelUID != Infantry)
             element->SetCohesion(element->MaxCohesion());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    c.change(*companies[1]);
    for (TSubUnit* company : companies) ASSERT_GE(company->GetExpLevel(), 0);
    ASSERT_FALSE(companies[0]->IsPureLeader());
    if (&c != &cases[0]) {
      ASSERT_NE(companies[1]->GetCohesionPct(false), companies[0]->GetCohesionPct(false));
    }
    TMaxCohesionScope scope;
    EXPECT_EQ(brigade->GetAvgCohesionPct(scope), ownMean());
  }
}

// A leader of a one-hit model adds no power of his own; whether he leads counts his rank modifier with the model's
// rank, so a general demoted below any rank is an element of his own power.
TEST_F(StackValuesTest, AOneHitElementAddsPowerOnlyWhenItDoesNotLead) {
  rulCohesion = 1;
  TGroup& stack = Stack(4, "First Corps");
  TUnit* staff = AddUnitOf(stack, LeaderDef, "Staff");
  ASSERT_TRUE(staff);
  TSubUnit& general = *staff->GetSubUnit(0);
  ASSERT_EQ(Models->Get(general.ModelUID)->Hits, 1);
  for (const int32_t rankMod : {0, 1, -1, -2, -3}) {
    SCOPED_TRACE(rankMod);
    general.RankMod = rankMod;
    const bool leads = general.IsLeader();
    EXPECT_EQ(leads, rankMod > -2);
    TPowerScope scope;
    for (const double power : {general.GetPower(), general.GetPower(nullptr, &scope)}) {
      if (leads)
        EXPECT_EQ(power, 0.0);
      else
        EXPECT_GT(power, 0.0);
    }
  }
  general.RankMod = 0;
}

// A power whose working out writes a line (the guns are of a home area the table does not hold) is worked out again
// for the next element of the same kind, which writes its own line, and gets the same power.
TEST_F(StackValuesTest, APowerThatWritesALineIsWorkedOutAgainForTheNextElement) {
  rulCohesion = 1;
  HomeAndRaisingAreas();
  TGroup& stack = Stack(4, "First Corps");
  TUnit* brigade = AddUnitOf(stack, BrigadeDef, "Brigade");
  ASSERT_TRUE(brigade);
  Models->Get(Guns)->HomeArea = 9999;
  TSubUnit& firstGuns = *brigade->GetSubUnit(3);
  ASSERT_EQ(firstGuns.ModelUID, Guns);
  uint64_t lines = LogLinesAdded;
  const double alone = firstGuns.GetPower();
  ASSERT_GT(LogLinesAdded, lines);
  const uint64_t perElement = LogLinesAdded - lines;
  TPowerScope scope;
  for (const int32_t i : {3, 4}) {
    lines = LogLinesAdded;
    EXPECT_EQ(brigade->GetSubUnit(i)->GetPower(nullptr, &scope), alone);
    EXPECT_EQ(LogLinesAdded - lines, perElement) << i;
  }
  Models->Get(Guns)->HomeArea = -1;
}

}  // namespace
}  // namespace tolk::testing
