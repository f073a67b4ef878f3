// Tests of the yearly unrest, conversion and development checks on the demo scenario: their schedule, the behaviour
// drawn from contentment and pulled toward the last level, police, the stock riots destroy, the conversions to the
// owner's religion and ethnic group, the development target, the network it lays and the sites it finds.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/dates.h"
#include "core/keyed_lists.h"
#include "core/not_built.h"
#include "core/random.h"
#include "core/uids.h"
#include "definitions/faction_modifiers.h"
#include "definitions/merchandise.h"
#include "diplomacy/game_events.h"
#include "factions/attribute_values.h"
#include "factions/colonial_module.h"
#include "factions/eco_module.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"
#include "settings/settings_families.h"
#include "support/dice_seeds.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLines;
using testing::DemoFileLines;

// Demo merchandises: three that trade, money that does not.
constexpr int32_t MoneyUID = 0, CoalUID = 3, GoodsUID = 4, MineralsUID = 5;
// Demo religions and ethnic groups.
constexpr int32_t Dawn = 0, OldFaith = 1;
constexpr int32_t Ardenian = 0, Volsk = 1;
// The demo's light battalion of Ardenia: one model.
constexpr int32_t UnrestPoliceBattalionDef = 5;
constexpr int32_t StockLootMessage = 179;
// A contentment whose band no test weighs: regions there keep their level.
constexpr int32_t QuietContentment = 100;

// The seed whose next draw of a die of the sides is the roll.
uint32_t SeedForRoll(int32_t sides, int32_t roll) { return testing::SeedForDraws({{sides, roll}}); }

class UnrestAndDevelopmentTest : public testing::DemoGameTest {
 protected:
  UnrestAndDevelopmentTest() { Load(); }

  // A fresh root object with the demo scenario and the test's world set up in it.
  void Load() {
    game_ = &CreateGameSim();
    TGameSim& game = *game_;
    loaded_ = testing::LoadDemoScenario(game, Mod);
    game.SetTurnsPerYear(12);
    game.CurrentTurn = 1;
    game.IsTutorial = false;
    rulSocialMode = 2;
    stcPopDynamicFreq = 12;
    PopBehaviorMatrix = {};
    ardenia_ = game.FindFactionByTag("ARD");
    region_ = capital_ = water_ = -1;
    police_ = nullptr;
    if (!loaded_ || !ardenia_) return;
    TRegionCmns& commons = *game.RegionCmns;
    // No band weighs a region the test does not set up, and no other region
    // has a site to find: the draws of a check are those of the test's regions.
    for (int32_t i = 0; i < commons.Count(); ++i) {
      commons.Get(i)->Contentment = QuietContentment;
      commons.Get(i)->ResSites.Clear();
      commons.Get(i)->ResDiscovered.Clear();
      if (RegionDefs->IsWaterRegion(i)) water_ = i;
    }
    for (int32_t i = 0; i < commons.Count() && (region_ < 0 || capital_ < 0); ++i) {
      const TRegionCmn* common = commons.Get(i);
      if (!RegionDefs->IsLandRegion(i) || common->Groups->Count() != 0 || common->Structures.Count() != 0) continue;
      if (region_ < 0) region_ = i;
      else capital_ = i;
    }
    if (region_ < 0 || capital_ < 0) return;
    // The region is held by Ardenia's control alone, is one of its national
    // regions with its capital, and is calm: no stack, no militancy.
    for (int32_t f = 0; f < game.Factions->Count(); ++f) SetControl(*game.Factions->GetFaction(f), region_, 0);
    SetControl(*ardenia_, region_, 100);
    ardenia_->NationalRegions.Clear();
    ardenia_->NationalRegions.Add(region_);
    ardenia_->NationalRegions.Add(capital_);
    ardenia_->CapitalRegions.Clear();
    ardenia_->CapitalRegions.SetValue(capital_, 100, false, false);
    ardenia_->AILevel = 0;
    ardenia_->FactionStyle = 3;
    // The modifiers are those a test sets: the demo's society group would
    // convert and calm the region on its own.
    ardenia_->FacModCells.assign(static_cast<size_t>(TFaction::FacModRows) * TFaction::FacModSlots, 0);
    Common().Militancy = 0;
    Common().PopBehavior = 0;
    Common().Religions.Clear();
    Common().Ethnics.Clear();
    TRegionCmn& capital = *commons.Get(capital_);
    capital.Religions.Clear();
    capital.Religions.SetValue(Dawn, 100, false, false);
    capital.Ethnics.Clear();
    capital.Ethnics.SetValue(Ardenian, 100, false, false);
    ardenia_->Resources.Clear();
    ardenia_->Events->Clear();
  }

  TRegionCmn& Common() { return *game_->RegionCmns->Get(region_); }
  TRegion& Record(TFaction& faction, int32_t regionUID) { return *faction.Regions->Fetch(regionUID, true); }

  void SetControl(TFaction& faction, int32_t regionUID, int32_t control) {
    Record(faction, regionUID).SetControl(control);
    game_->RegionCmns->Update(regionUID, 4 | 16);
  }

  static void SetModifier(TFaction& faction, int32_t row, int32_t value) {
    faction.FacModCells.resize(static_cast<size_t>(TFaction::FacModRows) * TFaction::FacModSlots);
    faction.FacModCells[static_cast<size_t>(row) * TFaction::FacModSlots + FacModNoScopeSlot] = value;
  }

  // Every contentment of the region's band draws only the level.
  void WeighOnly(int32_t level) {
    PopBehaviorMatrix[static_cast<size_t>(Common().Contentment / 5)] = {};
    PopBehaviorMatrix[static_cast<size_t>(Common().Contentment / 5)][static_cast<size_t>(level + 2)] = 1;
  }

  // An Ardenian stack in the region whose police value is exactly the value.
  void StationPolice(int32_t value) {
    if (!police_) {
      police_ = ardenia_->CreateUnitInRegion(region_, UnrestPoliceBattalionDef, false, false);
      ASSERT_NE(police_, nullptr);
      TUnit* unit = police_->GetUnit(0);
      while (unit->Count() > 1) ardenia_->RemoveSubUnit(unit->GetSubUnit(unit->Count() - 1));
      police_->Posture = 0;
      game_->RegionCmns->Update(region_, 4 | 16);
    }
    TModel* model = Models->Get(police_->GetUnit(0)->GetSubUnit(0)->ModelUID);
    model->Police = value;
    // Experience may add to a positive value: the model is set so that the
    // stack's total is the one asked.
    const int32_t measured = game_->RegionCmns->GetPoliceValue(region_, ardenia_->UID, false);
    model->Police = value - (measured - value);
    ASSERT_EQ(game_->RegionCmns->GetPoliceValue(region_, ardenia_->UID, false), value);
  }

  int32_t LootMessages(int32_t& lastCount) {
    int32_t found = 0;
    for (int32_t i = 0; i < ardenia_->Events->Count(); ++i) {
      const TGameEvent* event = ardenia_->Events->GetEvent(i);
      if (event->EventType != StockLootMessage) continue;
      ++found;
      lastCount = event->Value2;
      EXPECT_EQ(event->RegionUID, region_);
    }
    return found;
  }

  bool Ready() const { return loaded_ && ardenia_ && region_ >= 0 && capital_ >= 0 && water_ >= 0; }

  TGameSim* game_ = nullptr;
  bool loaded_ = false;
  TFaction* ardenia_ = nullptr;
  TGroup* police_ = nullptr;
  int32_t region_ = -1;
  int32_t capital_ = -1;
  int32_t water_ = -1;
};

// ---- Schedule ----

TEST_F(UnrestAndDevelopmentTest, TheChecksRunOnTheTurnsOfTheirScheduleAndMode) {
  ASSERT_TRUE(Ready());
  struct Case {
    const char* Name;
    int32_t Frequency, SocialMode;
    bool Tutorial;
    std::vector<int32_t> UnrestAndConversionTurns, DevelopmentTurns;
  };
  const Case cases[] = {
      {"yearly", 12, 2, false, {1, 13}, {1, 13}},
      {"quarterly", 3, 2, false, {1, 4, 7, 10, 13, 16, 19, 22}, {1, 4, 7, 10, 13, 16, 19, 22}},
      {"never", 0, 2, false, {}, {}},
      {"tutorial", 12, 2, true, {}, {1, 13}},
      {"development only", 12, 1, false, {}, {1, 13}},
      {"no social rules", 12, 0, false, {}, {}},
  };
  SetModifier(*ardenia_, 147, 100);
  SetModifier(*ardenia_, 148, 100);
  SetModifier(*ardenia_, 149, 100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    stcPopDynamicFreq = c.Frequency;
    rulSocialMode = c.SocialMode;
    game_->IsTutorial = c.Tutorial;
    PopBehaviorMatrix = {};
    WeighOnly(3);
    PopBhvRubberBandThres = 100;
    std::vector<int32_t> unrest, conversion, development;
    for (int32_t turn = 1; turn <= 24; ++turn) {
      game_->CurrentTurn = turn;
      Common().PopBehavior = 0;
      Common().Religions.Clear();
      Common().Religions.SetValue(OldFaith, 100, false, false);
      Common().Development = 0;
      ASSERT_TRUE(game_->Host->CheckPopContentmentEffects());
      ASSERT_TRUE(game_->Host->CheckPopEthnicsAndReligions());
      ASSERT_TRUE(game_->Host->CheckDevelopmentLevel());
      if (Common().PopBehavior == 3) unrest.push_back(turn);
      if (Common().Religions.GetValue(Dawn) > 0) conversion.push_back(turn);
      if (Common().Development != 0) development.push_back(turn);
    }
    EXPECT_EQ(unrest, c.UnrestAndConversionTurns);
    EXPECT_EQ(conversion, c.UnrestAndConversionTurns);
    EXPECT_EQ(development, c.DevelopmentTurns);
  }
}

// ---- Unrest ----

TEST_F(UnrestAndDevelopmentTest, TheContentmentBandPicksTheRowOfWeights) {
  ASSERT_TRUE(Ready());
  PopBhvRubberBandThres = 100;
  struct Case {
    int32_t Contentment, Row;
  };
  // Five points a row; 100 shares the last row.
  const Case cases[] = {{0, 0}, {4, 0}, {5, 1}, {49, 9}, {50, 10}, {99, 19}, {100, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Contentment);
    PopBehaviorMatrix = {};
    // Every row draws a level of its own; the region's row must give its own.
    for (size_t row = 0; row < PopBehaviorMatrix.size(); ++row) PopBehaviorMatrix[row][row % 10] = 1;
    // The other test regions stay out of every row.
    for (int32_t i = 0; i < game_->RegionCmns->Count(); ++i)
      if (i != region_) game_->RegionCmns->Get(i)->Contentment = -1000;
    Common().Contentment = c.Contentment;
    Common().PopBehavior = 0;
    ASSERT_TRUE(game_->Host->CheckPopContentmentEffects());
    EXPECT_EQ(Common().PopBehavior, c.Row % 10 - 2);
  }
}

TEST_F(UnrestAndDevelopmentTest, ADrawnLevelFarFromTheLastOneIsPulledOneStepBack) {
  ASSERT_TRUE(Ready());
  struct Case {
    int32_t Last, Drawn, Band, Expected;
  };
  const Case cases[] = {
      {0, 5, 3, 4},    // five away: one step back, not to the band's edge
      {0, 2, 3, 2},    // two away: kept
      {0, 3, 3, 2},    // exactly the band: pulled
      {0, 3, 4, 3},    // one inside a wider band: kept
      {7, -2, 3, -1},  // from a revolt down to enthusiasm: one step up
      {3, 0, 3, 1},
      {4, 4, 0, 4},    // a band of 0 never moves a level that did not change
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Last << " -> " << c.Drawn << " band " << c.Band);
    PopBhvRubberBandThres = c.Band;
    Common().PopBehavior = c.Last;
    WeighOnly(c.Drawn);
    ASSERT_TRUE(game_->Host->CheckPopContentmentEffects());
    EXPECT_EQ(Common().PopBehavior, c.Expected);
  }
}

TEST_F(UnrestAndDevelopmentTest, PoliceCalmsStrikesAndWorseByOneStepAtMost) {
  ASSERT_TRUE(Ready());
  PopBhvRubberBandThres = 100;
  StationPolice(20);
  struct Case {
    const char* Name;
    int32_t Drawn, Threshold, PoliceMode, Militancy, Effect, Expected;
  };
  const Case cases[] = {
      {"at the threshold", 3, 20, 1, 0, 0, 2},
      {"one below", 3, 21, 1, 0, 0, 3},
      {"a demonstration is left alone", 1, 0, 1, 0, 0, 1},
      {"a light strike is calmed", 2, 0, 1, 0, 0, 1},
      {"a severe revolt falls one step only", 7, 0, 1, 0, 0, 6},
      // Acting police adds its effect: 20 + 25 % reaches 25.
      {"acting police reaches 25", 3, 25, 3, 1, 25, 2},
      {"acting police short of 25", 3, 25, 3, 1, 20, 3},
      {"idle police adds nothing", 3, 25, 3, 0, 25, 3},
      {"mode 2 acts from militancy 10", 3, 25, 2, 10, 25, 2},
      {"mode 2 idle at militancy 9", 3, 25, 2, 9, 25, 3},
      {"other modes act from militancy 30", 3, 25, 1, 30, 25, 2},
      {"other modes idle at militancy 29", 3, 25, 1, 29, 25, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    PopBhv_PolicePtForBhvMod = c.Threshold;
    ardenia_->Attributes->SetAttribute30(c.PoliceMode);
    Common().Militancy = c.Militancy;
    SetModifier(*ardenia_, 115, c.Effect);
    Common().PopBehavior = c.Drawn;
    WeighOnly(c.Drawn);
    ASSERT_TRUE(game_->Host->CheckPopContentmentEffects());
    EXPECT_EQ(Common().PopBehavior, c.Expected);
  }
}

TEST_F(UnrestAndDevelopmentTest, ThePolicePointsOfTheDefaultSettingLowerTheLevelFrom25) {
  ASSERT_TRUE(Ready());
  PopBhvRubberBandThres = 100;
  ASSERT_EQ(PopBhv_PolicePtForBhvMod, 25);
  for (const auto& [police, expected] : {std::pair{25, 4}, std::pair{24, 5}}) {
    SCOPED_TRACE(police);
    StationPolice(police);
    Common().PopBehavior = 5;
    WeighOnly(5);
    ASSERT_TRUE(game_->Host->CheckPopContentmentEffects());
    EXPECT_EQ(Common().PopBehavior, expected);
  }
}

TEST_F(UnrestAndDevelopmentTest, OnlyOwnedNationalLandIsDrawn) {
  ASSERT_TRUE(Ready());
  PopBhvRubberBandThres = 100;
  WeighOnly(6);
  struct Case {
    const char* Name;
    bool National, Owned;
    int32_t Expected;
  };
  const Case cases[] = {
      {"national and held", true, true, 6},
      {"held outside the homeland", false, true, 0},
      {"held by nobody", true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ardenia_->NationalRegions.Clear();
    ardenia_->NationalRegions.Add(capital_);
    if (c.National) ardenia_->NationalRegions.Add(region_);
    SetControl(*ardenia_, region_, c.Owned ? 100 : 0);
    Common().PopBehavior = 0;
    ASSERT_TRUE(game_->Host->CheckPopContentmentEffects());
    EXPECT_EQ(Common().PopBehavior, c.Expected);
  }
  // Sea is never drawn, whatever its contentment says.
  TRegionCmn& sea = *game_->RegionCmns->Get(water_);
  sea.Contentment = Common().Contentment;
  sea.PopBehavior = 0;
  ASSERT_TRUE(game_->Host->CheckPopContentmentEffects());
  EXPECT_EQ(sea.PopBehavior, 0);
}

TEST_F(UnrestAndDevelopmentTest, WithoutWeightsNothingChangesButTribalRevoltsStillRun) {
  ASSERT_TRUE(Ready());
  ardenia_->SetResource(CoalUID, 1000);
  Common().PopBehavior = 5;
  TColonialModule* colonial = GameColonialModule();
  ASSERT_NE(colonial, nullptr);
  colonial->RevoltRisk.clear();
  ASSERT_TRUE(game_->Host->CheckPopContentmentEffects());
  EXPECT_EQ(Common().PopBehavior, 5);
  EXPECT_EQ(ardenia_->GetResource(CoalUID), 1000);
  // The tribal revolt risks were worked out again, one per region.
  EXPECT_EQ(static_cast<int32_t>(colonial->RevoltRisk.size()), RegionDefs->Count());
  EXPECT_EQ(CountLogLines("Starting CheckPopContentmentEffects"), 1);
  EXPECT_EQ(CountLogLines("Ending CheckPopContentmentEffects"), 1);

  // Not due: neither the regions nor the revolts.
  game_->CurrentTurn = 2;
  colonial->RevoltRisk.clear();
  ASSERT_TRUE(game_->Host->CheckPopContentmentEffects());
  EXPECT_TRUE(colonial->RevoltRisk.empty());
  EXPECT_EQ(CountLogLines("Starting CheckPopContentmentEffects"), 1);
}

// ---- Stock destroyed in riots and revolts ----

TEST_F(UnrestAndDevelopmentTest, RiotsAndRevoltsDestroyOneUnitOfAMerchandiseAtATimeUpToTheirShare) {
  ASSERT_TRUE(Ready());
  ASSERT_NE(GameEcoModule(), nullptr);
  PopBhvRubberBandThres = 100;
  TEcoModule& eco = *GameEcoModule();
  // Grain gives value without a ticket (five units round to none).
  constexpr int32_t GrainUID = 22;
  eco.PriceTable.SetValue(GrainUID, 100, false, false);
  struct Case {
    const char* Name;
    int32_t Level, Price, Coal, Goods, Minerals, Grain, NationalRegions, Draws;
  };
  // The region's share is the stock's value over the national regions; the
  // loss is its percent by level; each draw takes one unit of one
  // merchandise and its price off the loss.
  const Case cases[] = {
      {"a strike destroys nothing", 3, 100, 100, 100, 100, 0, 10, 0},
      // 30000 / 10 = 3000; 10 % = 300: three merchandises, three draws.
      {"light riot", 4, 100, 100, 100, 100, 0, 10, 3},
      // 30000 / 100 = 300: 10 % = 30, one draw pays it.
      {"light riot, small share", 4, 100, 100, 100, 100, 0, 100, 1},
      // 20 % = 60: one draw pays it.
      {"severe riot", 5, 100, 100, 100, 100, 0, 100, 1},
      // 35 % = 105: two draws.
      {"light revolt", 6, 100, 100, 100, 100, 0, 100, 2},
      // 50 % = 150: two draws.
      {"severe revolt", 7, 100, 100, 100, 100, 0, 100, 2},
      // Worthless merchandises never pay the loss: 500 / 50 = 10; 10 % = 1
      // allows one draw only, 50 % = 5 all three.
      {"no more draws than the first loss", 4, 0, 100, 100, 100, 5, 50, 1},
      {"worthless stock drawn out", 7, 0, 100, 100, 100, 5, 50, 3},
      // An entry below six units has no ticket.
      {"a small entry is never drawn", 7, 100, 1000, 5, 5, 0, 1, 1},
      // 300 / 100 = 3; 10 % rounds to 0: nothing.
      {"a loss that rounds to 0", 4, 100, 1, 1, 1, 0, 100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    for (int32_t uid : {CoalUID, GoodsUID, MineralsUID}) eco.PriceTable.SetValue(uid, c.Price, false, false);
    ardenia_->Resources.Clear();
    ardenia_->Events->Clear();
    ardenia_->SetResource(MoneyUID, 100000);
    ardenia_->SetResource(CoalUID, c.Coal);
    ardenia_->SetResource(GoodsUID, c.Goods);
    ardenia_->SetResource(MineralsUID, c.Minerals);
    if (c.Grain > 0) ardenia_->SetResource(GrainUID, c.Grain);
    ardenia_->NationalRegions.Clear();
    for (int32_t i = 0; i < c.NationalRegions - 1; ++i) ardenia_->NationalRegions.Add(1000 + i);
    ardenia_->NationalRegions.Add(region_);
    Common().PopBehavior = c.Level;
    WeighOnly(c.Level);
    ASSERT_TRUE(game_->Host->CheckPopContentmentEffects());
    const int32_t coal = c.Coal - ardenia_->GetResource(CoalUID);
    const int32_t goods = c.Goods - ardenia_->GetResource(GoodsUID);
    const int32_t minerals = c.Minerals - ardenia_->GetResource(MineralsUID);
    // At most one unit of each merchandise.
    EXPECT_LE(coal, 1);
    EXPECT_LE(goods, 1);
    EXPECT_LE(minerals, 1);
    EXPECT_EQ(coal + goods + minerals, c.Draws);
    if (c.Goods < 6) {
      EXPECT_EQ(goods, 0);
    }
    if (c.Minerals < 6) {
      EXPECT_EQ(minerals, 0);
    }
    EXPECT_EQ(ardenia_->GetResource(MoneyUID), 100000);
    EXPECT_EQ(ardenia_->GetResource(GrainUID), c.Grain);
    int32_t count = 0;
    EXPECT_EQ(LootMessages(count), c.Draws > 0 ? 1 : 0);
    if (c.Draws > 0) {
      EXPECT_EQ(count, c.Draws);
    }
  }
}

// ---- Conversion ----

TEST_F(UnrestAndDevelopmentTest, SharesConvertToTheCapitalReligionAndTheNationalEthnicGroup) {
  ASSERT_TRUE(Ready());
  ASSERT_EQ(ardenia_->GetCapitalReligion(), Dawn);
  ASSERT_EQ(ardenia_->GetNationalEthnic(), Ardenian);
  struct Case {
    const char* Name;
    // The region's other religion and group, with their share; the rest is the owner's.
    int32_t Religion, Ethnic, Share;
    int32_t Rows[6];                  // modifiers 147 .. 152
    int32_t ReligionAfter, EthnicAfter;  // the owner's shares after the check
    int32_t OtherAfter;                  // the other religion's and group's
  };
  const Case cases[] = {
      // The owner's faith and people are the main ones (status 0): the main
      // ones are left out of the draw, so the single minority point moves.
      // The minority's share goes; the owner's is rescaled to 100 of what is
      // left, then gains its point.
      {"one conversion each", OldFaith, Volsk, 1, {100, 0, 0, 100, 0, 0}, 101, 101, 0},
      {"no conversion at 0", OldFaith, Volsk, 1, {0, 100, 100, 0, 100, 100}, 99, 99, 1},
      {"no conversion below 0", OldFaith, Volsk, 1, {-300, 0, 0, -300, 0, 0}, 99, 99, 1},
      // Only the owner's faith and people: nothing to draw.
      {"only the owner's own", Dawn, Ardenian, 0, {100, 100, 100, 100, 100, 100}, 100, 100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    for (int32_t i = 0; i < 6; ++i) SetModifier(*ardenia_, 147 + i, c.Rows[i]);
    Common().Religions.Clear();
    Common().Religions.SetValue(Dawn, 100 - c.Share, false, true);
    if (c.Share > 0) Common().Religions.SetValue(c.Religion, c.Share, false, true);
    Common().Ethnics.Clear();
    Common().Ethnics.SetValue(Ardenian, 100 - c.Share, false, true);
    if (c.Share > 0) Common().Ethnics.SetValue(c.Ethnic, c.Share, false, true);
    ASSERT_TRUE(game_->Host->CheckPopEthnicsAndReligions());
    EXPECT_EQ(Common().Religions.GetValue(Dawn), c.ReligionAfter);
    EXPECT_EQ(Common().Ethnics.GetValue(Ardenian), c.EthnicAfter);
    if (c.Share > 0) {
      EXPECT_EQ(Common().Religions.GetValue(c.Religion), c.OtherAfter);
      EXPECT_EQ(Common().Ethnics.GetValue(c.Ethnic), c.OtherAfter);
    }
  }
}

TEST_F(UnrestAndDevelopmentTest, AForeignMajorityConvertsByItsOwnStatusRow) {
  ASSERT_TRUE(Ready());
  // A region wholly of another faith and people: its statuses are not 0, so
  // the rows of status 0 convert nothing and the main shares are drawn.
  Common().Religions.Clear();
  Common().Religions.SetValue(OldFaith, 100, false, false);
  Common().Ethnics.Clear();
  Common().Ethnics.SetValue(Volsk, 100, false, false);
  TRegion& record = Record(*ardenia_, region_);
  const int32_t religionStatus = record.GetReligionRelation();
  const int32_t ethnicStatus = record.GetEthnicRelation();
  ASSERT_NE(religionStatus, 0);
  ASSERT_NE(ethnicStatus, 0);
  SetModifier(*ardenia_, 147, 100);
  SetModifier(*ardenia_, 150, 100);
  ASSERT_TRUE(game_->Host->CheckPopEthnicsAndReligions());
  EXPECT_EQ(Common().Religions.GetValue(Dawn), 0);
  EXPECT_EQ(Common().Ethnics.GetValue(Ardenian), 0);

  SetModifier(*ardenia_, 147 + religionStatus, 100);
  SetModifier(*ardenia_, 150 + ethnicStatus, 100);
  ASSERT_TRUE(game_->Host->CheckPopEthnicsAndReligions());
  EXPECT_EQ(Common().Religions.GetValue(OldFaith), 99);
  EXPECT_EQ(Common().Religions.GetValue(Dawn), 1);
  EXPECT_EQ(Common().Ethnics.GetValue(Volsk), 99);
  EXPECT_EQ(Common().Ethnics.GetValue(Ardenian), 1);
}

TEST_F(UnrestAndDevelopmentTest, AnOwnerWithoutACapitalConvertsNothing) {
  ASSERT_TRUE(Ready());
  for (int32_t row = 147; row <= 152; ++row) SetModifier(*ardenia_, row, 100);
  ardenia_->CapitalRegions.Clear();
  ASSERT_EQ(ardenia_->GetCapitalReligion(), -1);
  Common().Religions.SetValue(OldFaith, 100, false, false);
  Common().Ethnics.SetValue(Volsk, 100, false, false);
  ASSERT_TRUE(game_->Host->CheckPopEthnicsAndReligions());
  EXPECT_EQ(Common().Religions.Count(), 1);
  EXPECT_EQ(Common().Ethnics.Count(), 1);
}

// ---- Development ----

TEST_F(UnrestAndDevelopmentTest, DevelopmentMovesOneStepTowardItsTarget) {
  ASSERT_TRUE(Ready());
  devLvlVariationPerCheck = 1;
  struct Case {
    const char* Name;
    bool Owned;
    int32_t Style, Peasants, Transport;
    bool Pillaged;
    int32_t Before, After;
  };
  // The defaults: 20 a hundred people, style 1 from 10 to 90, style 2 from 20
  // to 100, 50 with a railroad or a major road, -25 while pillaged.
  const Case cases[] = {
      {"people raise the target", true, 3, 500, 0, false, 99, 100},   // 100
      {"below the target", true, 3, 500, 0, false, 50, 51},
      {"at the target", true, 3, 250, 0, false, 50, 50},              // 50
      {"above, unpillaged, kept", true, 3, 0, 0, false, 50, 50},
      {"above and pillaged", true, 3, 0, 0, true, 50, 49},
      {"pillage lowers the target", true, 3, 350, 0, true, 50, 49},  // 70 - 25
      {"style 1 floor", true, 1, 0, 0, false, 9, 10},
      {"style 1 floor reached", true, 1, 0, 0, false, 10, 10},
      {"style 2 floor", true, 2, 0, 0, false, 19, 20},
      {"style 1 ceiling", true, 1, 1000, 0, false, 90, 90},
      {"style 1 below its ceiling", true, 1, 1000, 0, false, 89, 90},
      {"style 2 ceiling", true, 2, 1000, 0, false, 99, 100},
      {"style 3 has no floor", true, 3, 0, 0, false, 5, 5},
      {"style 3 has no ceiling", true, 3, 1000, 0, false, 95, 96},
      {"no owner: target 0", false, 3, 1000, 0, false, 30, 30},
      {"railroad minimum without owner", false, 3, 0, 3, false, 49, 50},
      {"railroad minimum reached", false, 3, 0, 3, false, 50, 50},
      {"major road minimum", false, 3, 0, 5, false, 10, 11},
      {"a road gives no minimum", false, 3, 0, 2, false, 10, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SetControl(*ardenia_, region_, c.Owned ? 100 : 0);
    ASSERT_EQ(game_->RegionCmns->GetOwner(region_), c.Owned ? ardenia_ : nullptr);
    ardenia_->FactionStyle = c.Style;
    TRegionCmn& common = Common();
    common.ClearPopulation();
    common.SetPeasants(c.Peasants);
    common.TransportLvl = c.Transport;
    common.Forage = c.Pillaged ? 1 : 0;
    common.SetDevelopment(c.Before);
    ASSERT_TRUE(game_->Host->CheckDevelopmentLevel());
    EXPECT_EQ(common.Development, c.After);
    EXPECT_EQ(common.DevLevel, c.After / 25);
  }
}

TEST_F(UnrestAndDevelopmentTest, UncolonisedLandHasNoStyleFloorButKeepsItsCeiling) {
  ASSERT_TRUE(Ready());
  const int32_t savedColonialMode = rulColonialMode;
  rulColonialMode = 1;
  TRegion& record = Record(*ardenia_, region_);
  record.ColonialPen = 0;
  record.SetColStatus(-2);
  game_->RegionCmns->Update(region_, 4 | 16);
  ASSERT_TRUE(game_->RegionCmns->IsUncolonized(region_));
  ASSERT_EQ(game_->RegionCmns->GetOwner(region_), ardenia_);
  ardenia_->FactionStyle = 1;
  struct Case {
    int32_t Peasants, Before, After;
  };
  // Style 1 would lift a target of 0 to 10; its ceiling of 90 still holds.
  const Case cases[] = {{0, 5, 5}, {1000, 90, 90}, {1000, 89, 90}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Peasants << " people, development " << c.Before);
    Common().ClearPopulation();
    Common().SetPeasants(c.Peasants);
    Common().SetDevelopment(c.Before);
    ASSERT_TRUE(game_->Host->CheckDevelopmentLevel());
    EXPECT_EQ(Common().Development, c.After);
  }
  rulColonialMode = savedColonialMode;
}

TEST_F(UnrestAndDevelopmentTest, DevelopmentLaysTracksAndRoads) {
  ASSERT_TRUE(Ready());
  // Without an owner and unpillaged the development stays where it is.
  SetControl(*ardenia_, region_, 0);
  struct Case {
    int32_t Development, Before, After;
  };
  const Case cases[] = {
      {34, 0, 0},  {35, 0, 1},  {74, 0, 1},  {75, 0, 2},   {74, 1, 1},   {75, 1, 2},
      {100, 3, 3}, {100, 4, 4}, {100, 5, 5}, {100, 131, 131}, {100, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Development << " with network " << c.Before);
    Common().SetDevelopment(c.Development);
    Common().TransportLvl = c.Before;
    ASSERT_TRUE(game_->Host->CheckDevelopmentLevel());
    EXPECT_EQ(Common().TransportLvl, c.After);
  }
}

TEST_F(UnrestAndDevelopmentTest, ASiteIsFoundWithAChanceOfTheDevelopmentComputersTwice) {
  ASSERT_TRUE(Ready());
  ardenia_->FactionStyle = 3;  // no target bound: the development stays
  Common().ClearPopulation();
  struct Case {
    int32_t AILevel, Development, Roll;
    bool Found;
  };
  const Case cases[] = {
      {0, 50, 50, true}, {0, 50, 51, false}, {1, 50, 100, true}, {1, 50, 101, false}, {2, 0, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "AI " << c.AILevel << " roll " << c.Roll);
    ardenia_->AILevel = c.AILevel;
    ardenia_->Events->Clear();
    Common().SetDevelopment(c.Development);
    Common().ResSites.Clear();
    Common().ResDiscovered.Clear();
    Common().ResSites.SetValue(CoalUID, 2, false, false);
    SetRandSeed(SeedForRoll(10000, c.Roll));
    ASSERT_TRUE(game_->Host->CheckDevelopmentLevel());
    EXPECT_EQ(Common().ResDiscovered.GetValue(CoalUID), c.Found ? 1 : 0);
    ASSERT_EQ(ardenia_->Events->Count(), c.Found ? 1 : 0);
    if (c.Found) {
      const TGameEvent* event = ardenia_->Events->GetEvent(0);
      EXPECT_EQ(event->EventType, 197);
      EXPECT_EQ(event->RegionUID, region_);
      EXPECT_EQ(event->Title, "strResourceDiscovered");
      EXPECT_EQ(event->Param1, ardenia_->GetAdjectiveM());
      EXPECT_EQ(event->Param2, "Coal");
      EXPECT_EQ(event->Param3, Common().Name);
    }
  }
}

// ---- Reproducibility ----

TEST_F(UnrestAndDevelopmentTest, TheSameSeedGivesTheSameGame) {
  // Every band draws among all levels, the owner riots on a rich stock, and
  // converts and develops: the dice decide everything. The game as a file
  // after the three checks.
  auto hostOnce = [&](uint32_t seed) {
    FreeGameSim();
    ResetGameFactions();
    ResetUIDCounters();
    Load();
    EXPECT_TRUE(Ready());
    if (!Ready()) return std::string();
    for (auto& row : PopBehaviorMatrix) row = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    for (int32_t i = 0; i < game_->RegionCmns->Count(); ++i) game_->RegionCmns->Get(i)->Contentment = 50;
    for (int32_t row = 147; row <= 152; ++row) SetModifier(*ardenia_, row, 250);
    ardenia_->SetResource(CoalUID, 500);
    ardenia_->SetResource(GoodsUID, 500);
    ardenia_->SetResource(MineralsUID, 500);
    Common().Religions.SetValue(OldFaith, 60, false, false);
    Common().Religions.SetValue(Dawn, 40, false, false);
    Common().Ethnics.SetValue(Volsk, 60, false, false);
    Common().Ethnics.SetValue(Ardenian, 40, false, false);
    Common().ResSites.SetValue(CoalUID, 3, false, false);
    Common().SetDevelopment(90);
    ardenia_->AILevel = 1;
    SetRandSeed(seed);
    EXPECT_TRUE(game_->Host->CheckPopContentmentEffects());
    EXPECT_TRUE(game_->Host->CheckPopEthnicsAndReligions());
    EXPECT_TRUE(game_->Host->CheckDevelopmentLevel());
    std::string text;
    EXPECT_TRUE(game_->Serialize(text));
    return text;
  };
  const std::string first = hostOnce(7);
  const std::string second = hostOnce(7);
  ASSERT_FALSE(first.empty());
  EXPECT_TRUE(first == second);
  // The comparison sees what the dice decide.
  EXPECT_FALSE(first == hostOnce(8));
}

}  // namespace
}  // namespace tolk
