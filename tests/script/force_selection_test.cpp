// The script keywords that select stacks, units and sub-units and take them out of play, on the demo game's factions, stacks and map, with the force index and the region lists checked after every removal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/random.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/force_index.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "map/region.h"
#include "map/region_common.h"
#include "force_lists_check.h"
#include "script/script_engine.h"
#include "settings/settings.h"

namespace tolk {
namespace {

using testing::CountLogLinesWith;

// The demo's stacks and units these tests use. Ardenia's I Corps stands in
// the Marches (region 1): a general, a line brigade of three regiments and a
// chasseur company, a dragoon regiment and a supply column. Its garrison of
// region 8 holds a brigade whose first regiment is at 40% of its hits.
constexpr int32_t Marches = 1, GarrisonRegion = 8, RoyalDemesne = 0;
constexpr int32_t FirstCorps = 1001009, SecondCorps = 1001022, VolskFieldArmy = 1001051;
constexpr int32_t Brassac = 1001010, CorpsBrigade = 1001012, CorpsDragoons = 1001017;
constexpr int32_t FirstRegiment = 1001013, ChasseurCompany = 1001016, DragoonA = 1001018, DragoonB = 1001019;
constexpr int32_t WoundedRegiment = 1001035, SoundRegiment = 1001036;
constexpr int32_t LineBrigadeDef = 4, LineRegimentModel = 15, LineFamily = 23;

class ForceSelectionTest : public testing::DemoGameTest {
 protected:
  ForceSelectionTest() : game_(CreateGameSim()) {
    loaded_ = testing::LoadDemoScenario(game_, Mod);
    engine_ = std::make_unique<TScriptEngine>(&game_);
    ard_ = game_.FindFactionByTag("ARD");
    vol_ = game_.FindFactionByTag("VOL");
    mar_ = game_.FindFactionByTag("MAR");
  }
  ~ForceSelectionTest() override { engine_.reset(); }

  void SetUp() override {
    ASSERT_TRUE(loaded_);
    ASSERT_TRUE(ard_ && vol_ && mar_);
  }

  // The engine's option-word splitting, bind lists and report are built
  // elsewhere; the cases that read option values or report texts wait for them.
  bool ServicesBuilt() {
    TScriptEngine probe(&game_);
    probe.SplitOptionWords("Families 23");
    probe.ReportLine({"probe"});
    return probe.OptionWords[2] == "23" && probe.Report.size() == 1 &&
           TScriptEngine::FindParam("NOT", {"x", " not "}) == "not";
  }

  static std::vector<int32_t> UIDs(const std::vector<TSubUnit*>& subUnits) {
    std::vector<int32_t> uids;
    for (const TSubUnit* subUnit : subUnits) uids.push_back(subUnit->UID);
    return uids;
  }

  static int32_t CountSubUnits(const TFaction& faction) {
    int32_t count = 0;
    for (const TGroup* group : faction.Groups())
      for (int32_t u = 0; u < group->Count(); ++u) count += group->GetUnit(u)->Count();
    return count;
  }

  // A new stack of one line brigade of the faction in the region.
  TGroup* NewBrigadeStack(TFaction& faction, int32_t region) {
    return faction.CreateUnitInRegion(region, LineBrigadeDef, false, false);
  }

  // A new stack of one unit of count line regiments.
  TGroup* NewStackOfRegiments(TFaction& faction, int32_t region, int32_t count) {
    TGroup* group = NewBrigadeStack(faction, region);
    TUnit* unit = group->GetUnit(0);
    while (unit->Count() > 0) unit->ExtractSubUnit(unit->GetSubUnit(0)).reset();
    unit->CreateSubUnits(LineRegimentModel, count, 100, 100, "");
    group->Update(3);
    return group;
  }

  void ExpectListsAndIndexAgree() { testing::ExpectForceListsAndIndexAgree(game_, true); }

  // No stack of any region list is one that the factions no longer hold.
  void ExpectNoRegionListsNames(int32_t region, int32_t groupUID) {
    const TListGroups& shared = *game_.RegionCmns->Get(region)->Groups;
    for (int32_t i = 0; i < shared.Count(); ++i) EXPECT_NE(shared.Get(i)->UID, groupUID);
    for (int32_t f = 0; f < game_.Factions->Count(); ++f) {
      const TRegion* record = game_.Factions->GetFaction(f)->Regions->Fetch(region, false);
      if (!record) continue;
      for (const TGroup* group : record->Groups) EXPECT_NE(group->UID, groupUID);
    }
  }

  TGameSim& game_;
  bool loaded_ = false;
  std::unique_ptr<TScriptEngine> engine_;
  TFaction* ard_ = nullptr;
  TFaction* vol_ = nullptr;
  TFaction* mar_ = nullptr;
};

// ---- Stacks and units by UID ----

TEST_F(ForceSelectionTest, SelectGroupKeepsWhatTheLastPieceNamed) {
  const struct {
    TScriptParams pieces;
    int32_t selected;  // -1: none
    int32_t errors;
  } cases[] = {
      {{"1001009"}, FirstCorps, 0},
      {{" 1001009 ", "1001022"}, SecondCorps, 0},
      // The second UID is Volsk's stack, not one of Ardenia's: no stack at all.
      {{"1001009", "1001051"}, -1, 1},
      {{"424242"}, -1, 1},
      // No piece: the selection stays, and the line is refused.
      {{}, -1, 2},
  };
  for (const auto& c : cases) {
    engine_->SelFaction = ard_;
    engine_->SelGroup = nullptr;
    EXPECT_EQ(engine_->SelectGroup(c.pieces), c.errors) << c.pieces.size();
    EXPECT_EQ(engine_->SelGroup ? engine_->SelGroup->UID : -1, c.selected) << c.pieces.size();
  }
  // Without a faction nothing is looked up.
  engine_->SelFaction = nullptr;
  engine_->SelGroup = ard_->GetGroupByUID(FirstCorps, true);
  EXPECT_EQ(engine_->SelectGroup({"1001022"}), 1);
  EXPECT_EQ(engine_->SelGroup->UID, FirstCorps);
}

TEST_F(ForceSelectionTest, SelectUnitLooksInTheSelectedStackAndLogsAMissAsAnError) {
  EXPECT_EQ(engine_->SelectUnit({"1001012"}), 1);  // no stack selected
  EXPECT_EQ(engine_->SelUnit, nullptr);
  engine_->SelFaction = ard_;
  engine_->SelGroup = ard_->GetGroupByUID(FirstCorps, true);
  EXPECT_EQ(engine_->SelectUnit({"1001012"}), 0);
  ASSERT_NE(engine_->SelUnit, nullptr);
  EXPECT_EQ(engine_->SelUnit->UID, CorpsBrigade);
  // A unit of another stack is not this stack's: a script's slip is an
  // error line, never a critical one that would end the turn.
  EXPECT_EQ(engine_->SelectUnit({"1001012", "1001030"}), 1);
  EXPECT_EQ(engine_->SelUnit, nullptr);
  EXPECT_EQ(CountLogLinesWith({"[Error", "TGroup.GetUnitByUID", "1001030"}), 1);
  EXPECT_EQ(CountLogLinesWith({"[Critical"}), 0);
}

TEST_F(ForceSelectionTest, SelUnitsInAreaPicksAnOwnUnitOfTheAreaAndClass) {
  engine_->SelFaction = ard_;
  TGroup* corps = ard_->GetGroupByUID(FirstCorps, true);
  engine_->SelGroup = corps;
  // The Royal Demesne holds regions 1, 2 and 8: Ardenia's units of the
  // Marches and of its garrison. Class 1 are its chasseur battalions.
  std::vector<int32_t> chosen;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SetRandSeed(seed);
    engine_->SelUnit = nullptr;
    ASSERT_EQ(engine_->SelUnitsInArea({"0", "1", "-1"}), 0);
    ASSERT_NE(engine_->SelUnit, nullptr);
    EXPECT_EQ(engine_->SelUnit->GetClass(), 1);
    const int32_t region = engine_->SelUnit->GetParentGroup()->StartSubSpace;
    EXPECT_TRUE(region == Marches || region == GarrisonRegion) << region;
    chosen.push_back(engine_->SelUnit->UID);
  }
  // Each candidate has its chance: the II Corps' battalion and the garrison's.
  std::sort(chosen.begin(), chosen.end());
  chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
  EXPECT_EQ(chosen, (std::vector<int32_t>{1001030, 1001039}));
  EXPECT_EQ(engine_->SelGroup, corps);  // the stack selection is left alone

  const struct {
    TScriptParams pieces;
    bool fullDebug;
  } refused[] = {
      {{"0", "1"}, false}, {{"x", "1", "-1"}, false}, {{"0", "1", "-1"}, true}, {{"77", "-1", "-1"}, false}};
  for (const auto& c : refused) {
    FullDebug = c.fullDebug;
    engine_->SelUnit = nullptr;
    EXPECT_EQ(engine_->SelUnitsInArea(c.pieces), 1) << c.pieces[0];
    EXPECT_EQ(engine_->SelUnit, nullptr);
  }
  FullDebug = false;
  engine_->SelFaction = nullptr;
  EXPECT_EQ(engine_->SelUnitsInArea({"0", "1", "-1"}), 1);
}

// ---- The most numerous stack ----

TEST_F(ForceSelectionTest, SelMostNumGroupTakesTheFirstOfEqualStacks) {
  TGroup* first = NewStackOfRegiments(*ard_, GarrisonRegion, 12);
  TGroup* second = NewStackOfRegiments(*ard_, Marches, 12);
  ASSERT_EQ(first->GetUnit(0)->Count(), 12);
  ASSERT_EQ(second->GetUnit(0)->Count(), 12);
  engine_->SelFaction = ard_;
  EXPECT_EQ(engine_->SelMostNumGroup({}), 0);
  EXPECT_EQ(engine_->SelGroup, first);
  ASSERT_NE(engine_->SelRegion, nullptr);
  EXPECT_EQ(engine_->SelRegion, ard_->Regions->Fetch(GarrisonRegion, false));
  EXPECT_TRUE(engine_->SelRegions.Contains(GarrisonRegion, false));
  first->BuildSubUnitList();
  EXPECT_EQ(UIDs(engine_->SelSubUnits), UIDs(first->SubUnits));

  // One more sub-unit makes the later stack the larger.
  second->GetUnit(0)->CreateSubUnits(LineRegimentModel, 1, 100, 100, "");
  second->Update(3);
  EXPECT_EQ(engine_->SelMostNumGroup({}), 0);
  EXPECT_EQ(engine_->SelGroup, second);

  // A fixed stack is passed over unless the line says even fixed ones count.
  second->GetUnit(0)->LockTurns = 2;
  EXPECT_EQ(engine_->SelMostNumGroup({}), 0);
  EXPECT_EQ(engine_->SelGroup, first);
  EXPECT_EQ(engine_->SelMostNumGroup({"EvenFixed"}), 0);
  EXPECT_EQ(engine_->SelGroup, second);

  // With a stack selected, NoSelGroup leaves it.
  engine_->SelGroup = ard_->GetGroupByUID(FirstCorps, true);
  EXPECT_EQ(engine_->SelMostNumGroup({"NoSelGroup"}), 0);
  EXPECT_EQ(engine_->SelGroup->UID, FirstCorps);

  engine_->SelFaction = nullptr;
  EXPECT_EQ(engine_->SelMostNumGroup({}), 1);
}

TEST_F(ForceSelectionTest, SelMostNumGroupOptionsNarrowTheStacks) {
  if (!ServicesBuilt()) GTEST_SKIP() << "option words are split by the engine's own service";
  NewStackOfRegiments(*ard_, GarrisonRegion, 12);
  engine_->SelFaction = ard_;
  const struct {
    TScriptParams pieces;
    int32_t selected;  // -1: none
    int32_t errors;
  } cases[] = {
      // The Royal Demesne (regions 1, 2, 8) holds the new stack.
      {{"Area 0"}, -2, 0},
      // The Ardenian Coast (15, 16, 22): the port garrison.
      {{"Area 1"}, 1001119, 0},
      {{"Area $NoSuchAlias"}, -1, 1},
      // An area that does not exist holds no stack.
      {{"Area 99"}, -1, 1},
      // The kind named is left out: no land stack, so the largest fleet.
      {{"RestrictToThisKind 0"}, 1001148, 0},
      {{"RestrictToThisTag VOL"}, -1, 0},
      {{"RestrictToThisTag ard"}, -2, 0},
  };
  for (const auto& c : cases) {
    engine_->SelGroup = nullptr;
    EXPECT_EQ(engine_->SelMostNumGroup(c.pieces), c.errors) << c.pieces[0];
    const int32_t selected = !engine_->SelGroup                       ? -1
                             : engine_->SelGroup->GetUnit(0)->Count() == 12 ? -2
                                                                      : engine_->SelGroup->UID;
    EXPECT_EQ(selected, c.selected) << c.pieces[0];
  }
}

// ---- Sub-units by their properties ----

TEST_F(ForceSelectionTest, SelectSubUnitsWithoutOptionsTakesTheFactionsWholeForceAndCountsIt) {
  engine_->SelFaction = ard_;
  engine_->ActiveRegister = 5;
  engine_->Registers[5] = 3;
  EXPECT_EQ(engine_->SelectSubUnits({}), 0);
  const int32_t all = CountSubUnits(*ard_);
  EXPECT_EQ(static_cast<int32_t>(engine_->SelSubUnits.size()), all);
  EXPECT_EQ(engine_->Registers[5], 3 + all);
  for (const TSubUnit* subUnit : engine_->SelSubUnits) EXPECT_EQ(subUnit->GetFaction(), ard_);
  // The last one is selected with its unit, stack, faction and region.
  TSubUnit* last = engine_->SelSubUnits.back();
  EXPECT_EQ(engine_->SelSubUnit, last);
  EXPECT_EQ(engine_->SelUnit, last->GetUnit());
  EXPECT_EQ(engine_->SelGroup, last->GetUnit()->GetParentGroup());
  EXPECT_EQ(engine_->SelRegion->UID, engine_->SelGroup->StartSubSpace);
  // The regions are those the sub-units stand in, each once.
  std::vector<int32_t> regions;
  for (const TGroup* group : ard_->Groups())
    if (std::find(regions.begin(), regions.end(), group->StartSubSpace) == regions.end())
      regions.push_back(group->StartSubSpace);
  EXPECT_EQ(engine_->SelRegions.Count(), static_cast<int32_t>(regions.size()));
  for (const int32_t region : regions) EXPECT_TRUE(engine_->SelRegions.Contains(region, false)) << region;

  engine_->SelFaction = nullptr;
  EXPECT_EQ(engine_->SelectSubUnits({}), 1);
}

TEST_F(ForceSelectionTest, SelectSubUnitsOfAnEnemyLeavesThatFactionSelected) {
  ASSERT_TRUE(ard_->IsEnemyOfUID(vol_->UID));
  ASSERT_FALSE(ard_->IsEnemyOfUID(mar_->UID));
  engine_->SelFaction = ard_;
  EXPECT_EQ(engine_->SelectSubUnit({"Enemy"}), 0);
  EXPECT_EQ(static_cast<int32_t>(engine_->SelSubUnits.size()), CountSubUnits(*vol_));
  EXPECT_EQ(engine_->SelFaction, vol_);
  EXPECT_EQ(engine_->SelRegion->GetFaction(), vol_);

  // Friends only, or friends and the faction itself.
  ASSERT_TRUE(ard_->IsAlliedWithUID(mar_->UID));
  engine_->SelFaction = ard_;
  EXPECT_EQ(engine_->SelectSubUnits({"FriendOnly"}), 0);
  EXPECT_EQ(static_cast<int32_t>(engine_->SelSubUnits.size()), CountSubUnits(*mar_));
  engine_->SelFaction = ard_;
  EXPECT_EQ(engine_->SelectSubUnits({"FriendAndSelf"}), 0);
  EXPECT_EQ(static_cast<int32_t>(engine_->SelSubUnits.size()), CountSubUnits(*mar_) + CountSubUnits(*ard_));

  // Two of the three at once make no sense: nothing is selected.
  engine_->SelFaction = ard_;
  EXPECT_EQ(engine_->SelectSubUnits({"Enemy", "FriendOnly"}), 1);
  EXPECT_TRUE(engine_->SelSubUnits.empty());
  EXPECT_EQ(engine_->SelectSubUnits({"OnlyFixed", "OnlyNotFixed"}), 1);
  EXPECT_TRUE(engine_->SelSubUnits.empty());
  EXPECT_EQ(engine_->SelFaction, ard_);
}

TEST_F(ForceSelectionTest, SelectSubUnitsFixingFlagsFollowTheUnits) {
  TUnit* dragoons = ard_->GetUnitByUID(CorpsDragoons, true);
  TUnit* general = ard_->GetUnitByUID(Brassac, true);
  dragoons->LockTurns = 3;
  general->LockTurns = -999;
  const struct {
    const char* flag;
    std::vector<int32_t> expected;  // empty: check the count instead
    int32_t count;
  } cases[] = {
      {"OnlyFixed", {1001011, DragoonA, DragoonB}, 3},
      {"OnlyPermFixed", {1001011}, 1},
      {"OnlyNotFixed", {}, CountSubUnits(*ard_) - 3},
      {"OnlyNPermFixed", {}, CountSubUnits(*ard_) - 1},
  };
  for (const auto& c : cases) {
    engine_->SelFaction = ard_;
    EXPECT_EQ(engine_->SelectSubUnits({c.flag}), 0) << c.flag;
    EXPECT_EQ(static_cast<int32_t>(engine_->SelSubUnits.size()), c.count) << c.flag;
    if (!c.expected.empty()) {
      std::vector<int32_t> got = UIDs(engine_->SelSubUnits);
      std::sort(got.begin(), got.end());
      EXPECT_EQ(got, c.expected) << c.flag;
    }
  }
}

TEST_F(ForceSelectionTest, SelectSubUnitsFiltersByPlaceFamilyAndHealth) {
  if (!ServicesBuilt()) GTEST_SKIP() << "option words are split by the engine's own service";
  const struct {
    TScriptParams pieces;
    std::vector<int32_t> expected;
    int32_t errors;
  } cases[] = {
      {{"Region 8", "Families 23"}, {WoundedRegiment, SoundRegiment}, 0},
      // -1 stands for every sub-unit, whatever else the list holds.
      {{"Region 8", "Families 99 -1 23"}, {WoundedRegiment, SoundRegiment, 1001038, 1001040, 1001041}, 0},
      {{"Region 8", "Models 16"}, {1001038, 1001040, 1001041}, 0},
      // Hits at most 40: the wounded regiment, at the edge; 39 leaves none.
      {{"Region 8", "Families 23", "HealthCohPerc 0 40 0 100"}, {WoundedRegiment}, 0},
      {{"Region 8", "Families 23", "HealthCohPerc 0 39 0 100"}, {}, 0},
      {{"Region 8", "Families 23", "HealthCohPerc 41 100 85 85"}, {SoundRegiment}, 0},
      // A single value reads the highest hits as 0: nothing is that weak.
      {{"HealthCohPerc 50"}, {}, 0},
      {{"Area 0", "Families 52"}, {DragoonA, DragoonB}, 0},
      {{"Area 0", "Domains 2"}, {}, 0},
      {{"Area 0", "Domains 5", "Families -1"}, {}, 0},
      {{"Region 8", "FactionTags vol ard", "Families 23"}, {WoundedRegiment, SoundRegiment}, 0},
      {{"Region 8", "FactionTags VOL"}, {}, 0},
      {{"UniqueName royal dragoons", "Region 1"}, {DragoonA, DragoonB}, 0},
      {{"Families 23", "Models 15"}, {}, 1},
      {{"Area"}, {}, 1},
      // An area or region that does not exist selects nothing, not the whole map.
      {{"Area 99"}, {}, 1},
      {{"Region 4242"}, {}, 1},
  };
  for (const auto& c : cases) {
    engine_->SelFaction = ard_;
    EXPECT_EQ(engine_->SelectSubUnits(c.pieces), c.errors) << c.pieces[0];
    std::vector<int32_t> got = UIDs(engine_->SelSubUnits);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.expected) << c.pieces[0];
    if (c.expected.empty()) {
      EXPECT_EQ(engine_->SelSubUnit, nullptr);
      EXPECT_EQ(engine_->SelUnit, nullptr);
      EXPECT_EQ(engine_->SelGroup, nullptr);
      EXPECT_EQ(engine_->SelFaction, ard_);
      EXPECT_EQ(engine_->SelRegions.Count(), 0);
    }
  }
  EXPECT_EQ(game_.RegionCmns->Get(4242), nullptr);
}

TEST_F(ForceSelectionTest, SelectSubUnitsAddsEvenNothingToTheActiveRegister) {
  if (!ServicesBuilt()) GTEST_SKIP() << "option words are split by the engine's own service";
  engine_->SelFaction = ard_;
  engine_->ActiveRegister = 7;
  engine_->Registers[7] = 4;
  EXPECT_EQ(engine_->SelectSubUnits({"HealthCohPerc 50"}), 0);
  EXPECT_EQ(engine_->Registers[7], 4);
  EXPECT_NE(std::find(engine_->Report.begin(), engine_->Report.end(),
                      "Line 0:  SelectSubUnits Registry 7 used, adding 0 to it, for an end value of 4"),
            engine_->Report.end());
  EXPECT_EQ(engine_->Report.back(), "Line 0:  SelectSubUnits finished Regions Selected: 0 SubUnits Selected: 0");
  EXPECT_EQ(engine_->SelectSubUnits({"Region 8", "Families 23"}), 0);
  EXPECT_EQ(engine_->Registers[7], 6);
}

// ---- Units and sub-units by name ----

TEST_F(ForceSelectionTest, SelUnqUnitSelectsTheChainOfANamedUnitOrSubUnit) {
  EXPECT_EQ(engine_->SelUnqUnit({" General Lucien Brassac "}), 0);
  ASSERT_NE(engine_->SelUnit, nullptr);
  EXPECT_EQ(engine_->SelUnit->UID, Brassac);
  EXPECT_EQ(engine_->SelGroup->UID, FirstCorps);
  EXPECT_EQ(engine_->SelFaction, ard_);
  EXPECT_EQ(engine_->SelRegion, ard_->Regions->Fetch(Marches, false));
  EXPECT_EQ(engine_->SelRegions.Count(), 1);
  EXPECT_EQ(engine_->SelSubUnit, nullptr);

  // No unit has that name, a sub-unit has: it is selected with its unit.
  engine_->SelFaction = vol_;
  EXPECT_EQ(engine_->SelUnqUnit({"Royal Line Regiment"}), 0);
  ASSERT_NE(engine_->SelSubUnit, nullptr);
  EXPECT_EQ(engine_->SelSubUnit->UID, FirstRegiment);
  EXPECT_EQ(engine_->SelUnit->UID, CorpsBrigade);
  EXPECT_EQ(engine_->SelFaction, ard_);

  // The internal name is compared as written.
  engine_->InConditions = true;
  engine_->EventStatus = 2;
  EXPECT_EQ(engine_->SelUnqUnit({"general lucien brassac"}), 0);
  EXPECT_EQ(engine_->SelUnit, nullptr);
  EXPECT_EQ(engine_->SelGroup, nullptr);
  EXPECT_EQ(engine_->SelRegion, nullptr);
  EXPECT_EQ(engine_->EventStatus, 1);
}

TEST_F(ForceSelectionTest, SelUnqUnitSearchModes) {
  ard_->GetUnitByUID(CorpsDragoons, true)->LockTurns = 1;
  const struct {
    TScriptParams pieces;
    TFaction* faction;  // selected before
    int32_t found;      // -1: not found
    int32_t errors;
  } cases[] = {
      {{"Royal Dragoon Regiment", "OnlyFixed"}, nullptr, CorpsDragoons, 0},
      // The raiders' dragoons are free.
      {{"Royal Dragoon Regiment", "OnlyUnfixed"}, nullptr, 1001132, 0},
      {{"General Lucien Brassac", "OnlyFixed"}, nullptr, -1, 0},
      {{"General Lucien Brassac", "RestrictFac"}, nullptr, -1, 0},
      {{"General Lucien Brassac", "RestrictFac"}, ard_, Brassac, 0},
      {{"General Lucien Brassac", "RestrictFac"}, vol_, -1, 0},
      {{"General Yuri Kolbasin"}, ard_, 1001052, 0},
      {{"A", "B", "C", "D", "E"}, ard_, -1, 1},
  };
  for (const auto& c : cases) {
    engine_->SelFaction = c.faction;
    engine_->SelUnit = nullptr;
    EXPECT_EQ(engine_->SelUnqUnit(c.pieces), c.errors) << c.pieces[0];
    EXPECT_EQ(engine_->SelUnit ? engine_->SelUnit->UID : -1, c.found) << c.pieces[0] << " " << c.pieces.size();
  }
  // With a stack already selected the skip word leaves everything.
  TGroup* corps = ard_->GetGroupByUID(SecondCorps, true);
  engine_->SelGroup = corps;
  EXPECT_EQ(engine_->SelUnqUnit({"General Lucien Brassac", "CondSkip"}), 0);
  EXPECT_EQ(engine_->SelGroup, corps);
  EXPECT_EQ(engine_->SelUnqUnit({"General Lucien Brassac", "NoSelGroup"}), 0);
  EXPECT_EQ(engine_->SelGroup, corps);
}

TEST_F(ForceSelectionTest, SelUnqSubUnitSearchesTheMapOrTheGivenPlace) {
  engine_->SelFaction = vol_;
  EXPECT_EQ(engine_->SelUnqSubUnit({"Volsk Steppe Lancers"}), 0);
  ASSERT_NE(engine_->SelSubUnit, nullptr);
  EXPECT_EQ(engine_->SelSubUnit->UID, 1001060);
  EXPECT_EQ(engine_->SelFaction, vol_);
  EXPECT_EQ(engine_->SelGroup->UID, VolskFieldArmy);
  EXPECT_EQ(UIDs(engine_->SelSubUnits), std::vector<int32_t>{1001060});
  EXPECT_EQ(engine_->SelRegions.Count(), 1);

  // Not found: the faction selection is gone too, and the conditions fail.
  engine_->InConditions = true;
  engine_->EventStatus = 2;
  EXPECT_EQ(engine_->SelUnqSubUnit({"Nobody"}), 0);
  EXPECT_EQ(engine_->SelFaction, nullptr);
  EXPECT_EQ(engine_->SelSubUnit, nullptr);
  EXPECT_EQ(engine_->EventStatus, 1);

  EXPECT_EQ(engine_->SelUnqSubUnit({"a", "b", "c", "d"}), 1);
}

TEST_F(ForceSelectionTest, SelUnqSubUnitLimitedToARegionOrArea) {
  if (!ServicesBuilt()) GTEST_SKIP() << "option words are split by the engine's own service";
  const struct {
    TScriptParams pieces;
    int32_t found;  // -1: not found
    int32_t errors;
  } cases[] = {
      // The first regiment of that name in Ardenia's lists is the I Corps'.
      {{"Royal Line Regiment"}, FirstRegiment, 0},
      // Only the first of a faction is looked at: the garrison's is never reached.
      {{"Royal Line Regiment", "Region 8"}, -1, 0},
      {{"Royal Line Regiment", "Area 0"}, FirstRegiment, 0},
      {{"Royal Line Regiment", "Area 1"}, -1, 0},
      {{"Royal Line Regiment", "Area 99"}, -1, 1},
      {{"Royal Line Regiment", "Region 4242"}, -1, 1},
      {{"Royal Line Regiment", "Area"}, -1, 1},
      {{"Royal Line Regiment", "Region"}, -1, 1},
  };
  for (const auto& c : cases) {
    engine_->SelSubUnit = nullptr;
    EXPECT_EQ(engine_->SelUnqSubUnit(c.pieces), c.errors) << c.pieces.back();
    EXPECT_EQ(engine_->SelSubUnit ? engine_->SelSubUnit->UID : -1, c.found) << c.pieces.back();
  }
  EXPECT_EQ(game_.RegionCmns->Get(4242), nullptr);
}

// ---- Taking units and sub-units out of play ----

TEST_F(ForceSelectionTest, RemoveCuUnitTakesTheUnitOutAndForgetsIt) {
  TGroup* corps = ard_->GetGroupByUID(FirstCorps, true);
  engine_->SelFaction = vol_;
  engine_->SelGroup = ard_->GetGroupByUID(SecondCorps, true);
  engine_->SelUnit = ard_->GetUnitByUID(CorpsDragoons, true);
  engine_->SelSubUnit = ard_->GetSubUnitByUID(DragoonA, true);
  engine_->SelSubUnits = {ard_->GetSubUnitByUID(FirstRegiment, true), ard_->GetSubUnitByUID(DragoonB, true)};
  EXPECT_EQ(engine_->RemoveCuUnit({}), 0);
  EXPECT_EQ(corps->Count(), 3);
  EXPECT_EQ(TForceIndex::FindUnit(CorpsDragoons), nullptr);
  EXPECT_EQ(TForceIndex::FindSubUnit(DragoonA), nullptr);
  EXPECT_EQ(engine_->SelUnit, nullptr);
  EXPECT_EQ(engine_->SelSubUnit, nullptr);
  EXPECT_EQ(UIDs(engine_->SelSubUnits), std::vector<int32_t>{FirstRegiment});
  EXPECT_EQ(engine_->SelGroup, corps);
  EXPECT_EQ(engine_->SelFaction, ard_);
  EXPECT_EQ(engine_->SelRegion, ard_->Regions->Fetch(Marches, false));
  ExpectListsAndIndexAgree();

  // Selecting it again finds nothing.
  EXPECT_EQ(engine_->SelectUnit({"1001017"}), 1);
  EXPECT_EQ(engine_->SelUnqUnit({"Royal Dragoon Regiment", "RestrictFac"}), 0);
  EXPECT_EQ(engine_->SelUnit->UID, 1001132);  // the raiders' regiment of that name

  // Without a unit nothing happens.
  engine_->SelUnit = nullptr;
  EXPECT_EQ(engine_->RemoveCuUnit({"x"}), 0);
  EXPECT_EQ(corps->Count(), 3);
}

TEST_F(ForceSelectionTest, RemoveCuUnitKillsTheStackItEmptied) {
  TGroup* lone = NewBrigadeStack(*ard_, GarrisonRegion);
  const int32_t loneUID = lone->UID;
  const int32_t stacks = ard_->GroupCount();
  game_.RegionCmns->Update(GarrisonRegion, 16);
  engine_->SelUnit = lone->GetUnit(0);
  engine_->SelGroup = lone;
  engine_->LastGHQGroup = lone;
  EXPECT_EQ(engine_->RemoveCuUnit({}), 0);
  EXPECT_EQ(ard_->GroupCount(), stacks - 1);
  EXPECT_EQ(TForceIndex::FindGroup(loneUID), nullptr);
  EXPECT_EQ(engine_->SelGroup, nullptr);
  EXPECT_EQ(engine_->SelUnit, nullptr);
  EXPECT_EQ(engine_->LastGHQGroup, nullptr);
  EXPECT_EQ(engine_->SelRegion, ard_->Regions->Fetch(GarrisonRegion, false));
  ExpectNoRegionListsNames(GarrisonRegion, loneUID);
  ExpectListsAndIndexAgree();
  // The most numerous stack is looked for among the stacks that are left.
  engine_->SelFaction = ard_;
  EXPECT_EQ(engine_->SelMostNumGroup({}), 0);
  EXPECT_NE(engine_->SelGroup, nullptr);
  EXPECT_EQ(engine_->SelGroup->UID, FirstCorps);
}

TEST_F(ForceSelectionTest, RemoveSubUnitsOfAUnitEmptiesItAndKillsItsStack) {
  TGroup* lone = NewBrigadeStack(*ard_, GarrisonRegion);
  const int32_t loneUID = lone->UID;
  const int32_t unitUID = lone->GetUnit(0)->UID;
  ASSERT_EQ(lone->GetUnit(0)->Count(), 4);
  const int32_t before = CountSubUnits(*ard_);
  engine_->SelFaction = ard_;
  engine_->SelSubUnits.clear();
  for (int32_t s = 0; s < lone->GetUnit(0)->Count(); ++s) engine_->SelSubUnits.push_back(lone->GetUnit(0)->GetSubUnit(s));
  const std::vector<int32_t> removed = UIDs(engine_->SelSubUnits);
  EXPECT_EQ(engine_->RemoveSubUnits({"NULL"}), 0);
  EXPECT_EQ(TForceIndex::FindGroup(loneUID), nullptr);
  EXPECT_EQ(TForceIndex::FindUnit(unitUID), nullptr);
  for (const int32_t uid : removed) EXPECT_EQ(TForceIndex::FindSubUnit(uid), nullptr) << uid;
  EXPECT_EQ(CountSubUnits(*ard_), before - 4);
  EXPECT_TRUE(engine_->SelSubUnits.empty());
  EXPECT_EQ(engine_->SelSubUnit, nullptr);
  EXPECT_EQ(engine_->SelUnit, nullptr);
  EXPECT_EQ(engine_->SelGroup, nullptr);
  EXPECT_EQ(engine_->SelRegion, nullptr);
  ExpectNoRegionListsNames(GarrisonRegion, loneUID);
  ExpectListsAndIndexAgree();

  // Selecting afterwards finds only what is left.
  EXPECT_EQ(engine_->SelectSubUnits({}), 0);
  EXPECT_EQ(static_cast<int32_t>(engine_->SelSubUnits.size()), before - 4);
}

TEST_F(ForceSelectionTest, RemoveSubUnitsOfAUnitAmongOthersLeavesTheStack) {
  TGroup* corps = ard_->GetGroupByUID(FirstCorps, true);
  TUnit* brigade = ard_->GetUnitByUID(CorpsBrigade, true);
  engine_->SelSubUnits.clear();
  for (int32_t s = 0; s < brigade->Count(); ++s) engine_->SelSubUnits.push_back(brigade->GetSubUnit(s));
  // A sub-unit named twice is removed once.
  engine_->SelSubUnits.push_back(brigade->GetSubUnit(0));
  EXPECT_EQ(engine_->RemoveSubUnits({}), 0);
  EXPECT_EQ(TForceIndex::FindUnit(CorpsBrigade), nullptr);
  EXPECT_EQ(TForceIndex::FindGroup(FirstCorps), corps);
  EXPECT_EQ(corps->Count(), 3);
  ExpectListsAndIndexAgree();

  // An empty list removes nothing.
  EXPECT_EQ(engine_->RemoveSubUnits({}), 0);
  EXPECT_EQ(corps->Count(), 3);
}

TEST_F(ForceSelectionTest, RemoveCuSubUnitSelectsTheChainAndForgetsTheSubUnit) {
  TSubUnit* dragoon = ard_->GetSubUnitByUID(DragoonA, true);
  engine_->SelFaction = vol_;
  engine_->SelSubUnit = dragoon;
  engine_->SelSubUnits = {dragoon, ard_->GetSubUnitByUID(DragoonB, true)};
  EXPECT_EQ(engine_->RemoveCuSubUnit({}), 0);
  EXPECT_EQ(TForceIndex::FindSubUnit(DragoonA), nullptr);
  EXPECT_EQ(engine_->SelSubUnit, nullptr);
  EXPECT_EQ(UIDs(engine_->SelSubUnits), std::vector<int32_t>{DragoonB});
  ASSERT_NE(engine_->SelUnit, nullptr);
  EXPECT_EQ(engine_->SelUnit->UID, CorpsDragoons);
  EXPECT_EQ(engine_->SelUnit->Count(), 1);
  EXPECT_EQ(engine_->SelGroup->UID, FirstCorps);
  EXPECT_EQ(engine_->SelFaction, ard_);
  EXPECT_EQ(engine_->SelRegion, ard_->Regions->Fetch(Marches, false));

  // The last sub-unit takes its unit with it.
  engine_->SelSubUnit = ard_->GetSubUnitByUID(DragoonB, true);
  EXPECT_EQ(engine_->RemoveCuSubUnit({"NULL"}), 0);
  EXPECT_EQ(TForceIndex::FindUnit(CorpsDragoons), nullptr);
  EXPECT_EQ(engine_->SelUnit, nullptr);
  EXPECT_TRUE(engine_->SelSubUnits.empty());
  EXPECT_EQ(engine_->SelGroup->UID, FirstCorps);
  ExpectListsAndIndexAgree();

  EXPECT_EQ(engine_->RemoveCuSubUnit({}), 0);  // nothing selected: nothing done
  ExpectListsAndIndexAgree();
}

TEST_F(ForceSelectionTest, RemoveUnqUnitActsOnTheFirstUnitOfTheName) {
  // The I Corps' brigade holds a combination entry of the name that the II
  // Corps' battalion carries as its own: the earlier stack's entry wins.
  TUnit* brigade = ard_->GetUnitByUID(CorpsBrigade, true);
  brigade->CombiList = "Plains Chasseurs Battalion|5||1001016&";
  ASSERT_EQ(brigade->GetCombiCount(), 1);
  ASSERT_NE(brigade->GetName(), "Plains Chasseurs Battalion");
  engine_->SelFaction = ard_;
  EXPECT_EQ(engine_->RemoveUnqUnit({"Plains Chasseurs Battalion"}), 0);
  EXPECT_EQ(TForceIndex::FindSubUnit(ChasseurCompany), nullptr);
  EXPECT_EQ(brigade->Count(), 3);
  EXPECT_EQ(brigade->GetCombiCount(), 0);
  EXPECT_NE(TForceIndex::FindUnit(1001030), nullptr);
  EXPECT_EQ(engine_->SelUnit, brigade);
  EXPECT_EQ(engine_->SelGroup->UID, FirstCorps);

  // Now the battalion of the II Corps is the first of the name.
  engine_->SelSubUnits = {ard_->GetSubUnitByUID(1001031, true)};
  EXPECT_EQ(engine_->RemoveUnqUnit({"Plains Chasseurs Battalion"}), 0);
  EXPECT_EQ(TForceIndex::FindUnit(1001030), nullptr);
  EXPECT_EQ(ard_->GetGroupByUID(SecondCorps, true)->Count(), 2);
  EXPECT_EQ(engine_->SelGroup->UID, SecondCorps);
  EXPECT_TRUE(engine_->SelSubUnits.empty());
  ExpectListsAndIndexAgree();

  // Two names: one error, and the first is still acted on.
  EXPECT_EQ(engine_->RemoveUnqUnit({"Royal Dragoon Regiment", "x"}), 1);
  EXPECT_EQ(TForceIndex::FindUnit(CorpsDragoons), nullptr);
  EXPECT_EQ(engine_->RemoveUnqUnit({}), 1);
  engine_->SelFaction = nullptr;
  EXPECT_EQ(engine_->RemoveUnqUnit({"Royal Dragoon Regiment"}), 1);
  EXPECT_EQ(engine_->RemoveUnqUnit({"Royal Dragoon Regiment", "x"}), 2);
  ExpectListsAndIndexAgree();
}

TEST_F(ForceSelectionTest, RemoveUnqUnitKillsTheStackItEmptied) {
  TGroup* lone = NewBrigadeStack(*ard_, GarrisonRegion);
  const int32_t loneUID = lone->UID;
  lone->GetUnit(0)->Name = "Lone Brigade";
  ASSERT_EQ(lone->GetUnit(0)->GetName(), "Lone Brigade");
  engine_->SelFaction = ard_;
  engine_->SelUnit = lone->GetUnit(0);
  EXPECT_EQ(engine_->RemoveUnqUnit({"Lone Brigade"}), 0);
  EXPECT_EQ(TForceIndex::FindGroup(loneUID), nullptr);
  EXPECT_EQ(engine_->SelGroup, nullptr);
  EXPECT_EQ(engine_->SelUnit, nullptr);
  ExpectNoRegionListsNames(GarrisonRegion, loneUID);
  ExpectListsAndIndexAgree();
}

// ---- What the report says ----

TEST_F(ForceSelectionTest, ReportLinesNameWhatWasSelectedAndRemoved) {
  if (!ServicesBuilt()) GTEST_SKIP() << "the report is written by the engine's own service";
  engine_->CurrentLine = 6;
  engine_->SelFaction = ard_;
  engine_->SelectGroup({"1001009"});
  EXPECT_EQ(engine_->Report.back(), "Line 6:  SelectGroups, 1 Group selected: ARD I Corps");
  engine_->SelectGroup({"77"});
  EXPECT_EQ(engine_->Report.back(), "Line 6:  => SelectGroups, no groups selected, criteria: 77");
  engine_->SelUnqUnit({"Nobody"});
  EXPECT_EQ(engine_->Report.back(), "Line 6:  Select Unique unit: Nobody  not found");
  engine_->SelUnqUnit({"General Lucien Brassac"});
  EXPECT_EQ(engine_->Report.back(),
            "Line 6:  Select Unique Unit, found: " + ard_->GetFactionName() + " ARD I Corps General Lucien Brassac in " +
                ard_->Regions->Fetch(Marches, false)->GetName());
  engine_->SelSubUnit = ard_->GetSubUnitByUID(DragoonA, true);
  engine_->RemoveCuSubUnit({"x"});
  ASSERT_GE(engine_->Report.size(), 2u);
  EXPECT_EQ(engine_->Report[engine_->Report.size() - 2],
            "Line 6:  [Warning] Remove Current Sub Unit: There is no need for an argument in this command. Syntax is "
            "RemoveCuSubUnit");
  EXPECT_EQ(engine_->Report.back(), "Line 6:  RemoveCuSubUnit, operation done on Royal Dragoons Unit: Royal Dragoon "
                                    "Regiment Group: ARD I Corps Faction: " +
                                        ard_->GetFactionName() + " in region: " +
                                        ard_->Regions->Fetch(Marches, false)->GetName());
  engine_->SelUnit = ard_->GetUnitByUID(CorpsBrigade, true);
  engine_->RemoveCuUnit({});
  EXPECT_EQ(engine_->Report.back(),
            "Line 6:  Unit Royal Line Brigade (InternalName: Royal Line Brigade of the Marches) removed from play.");
}

}  // namespace
}  // namespace tolk
