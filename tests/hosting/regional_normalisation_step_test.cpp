// Tests of the end-of-turn normalisation of regional shares and of the loyalty effects on the demo scenario with fixed
// dice: controls, loyalties, ethnic and religion shares back to 100, the legitimate owner taking back control and
// structures, the reports of controls at 0 and 100, and the loyal population pushing an enemy back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/keyed_lists.h"
#include "core/random.h"
#include "diplomacy/diplo_objects.h"
#include "diplomacy/diplomacy_defs.h"
#include "diplomacy/game_diplomacy.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "settings/settings.h"
#include "support/dice_seeds.h"

namespace tolk {
namespace {

// Demo light battalions of one model each.
constexpr int32_t ArdBattalion = 5, VolBattalion = 17;
// The demo's farm: a structure that is not exclusive.
constexpr int32_t FarmDef = 4;
// Message kinds: control fallen to 0, risen to 100, text messages.
constexpr int32_t ControlFallKind = 11, ControlRiseKind = 12, TextMessageKind = 195;

class RegionalNormalisationTest : public testing::DemoGameTest {
 protected:
  RegionalNormalisationTest() : game_(CreateGameSim()) {
    loaded_ = testing::LoadDemoScenario(game_, Mod);
    rulDiplomacyMode = 0;
    rulSimpleLoyalty = false;
    ardenia_ = game_.FindFactionByTag("ARD");
    volskaya_ = game_.FindFactionByTag("VOL");
    marisca_ = game_.FindFactionByTag("MAR");
    region_ = testing::FirstEmptyLandRegion(game_);
    if (!loaded_ || region_ < 0 || !ardenia_ || !volskaya_ || !marisca_) return;
    for (TFaction* faction : {ardenia_, volskaya_, marisca_}) {
      Record(*faction).SetControl(0);
      Record(*faction).SetLoyalty(0);
      Record(*faction).LastCheckControl = -1;
      faction->Events->Clear();
    }
    Common().LegitOwner = nullptr;
    Common().LegitOwnerUID = -1;
    Refresh();
  }

  TRegionCmn& Common() { return *game_.RegionCmns->Get(region_); }
  TRegion& Record(TFaction& faction) { return *faction.Regions->Fetch(region_, true); }
  void Refresh() { game_.RegionCmns->Update(region_, 4 | 16); }

  void SetControls(std::initializer_list<std::pair<TFaction*, int32_t>> controls) {
    for (const auto& [faction, control] : controls) Record(*faction).SetControl(control);
    Refresh();
  }

  // Every faction's control in the region, every record's controls in the
  // other regions left as the scenario set them.
  int32_t TotalControl() {
    return Record(*ardenia_).Control + Record(*volskaya_).Control + Record(*marisca_).Control;
  }

  // A stack of one battalion sub-unit of the faction in the region.
  TGroup* Station(TFaction& faction, bool support) {
    TGroup* stack =
        faction.CreateUnitInRegion(region_, &faction == ardenia_ ? ArdBattalion : VolBattalion, false, false);
    TUnit* unit = stack->GetUnit(0);
    while (unit->Count() > 1) faction.RemoveSubUnit(unit->GetSubUnit(unit->Count() - 1));
    Models->Get(unit->GetSubUnit(0)->ModelUID)->IsSupport = support;
    stack->Posture = 0;
    Refresh();
    return stack;
  }

  void AddStructure(TFaction& faction, int32_t def) {
    TStructureStruc rec;
    InitStructureStruc(rec, def, faction.UID);
    Record(faction).AddStruc(TStructure::Create(&Record(faction).Structures, rec));
    Refresh();
  }

  bool Normalize() { return game_.Host->NormalizeRegionalData(); }

  // An alliance in force between the two factions: it carries "*Military*".
  void Ally(TFaction& a, TFaction& b) {
    auto loaded = std::make_unique<TDiplomacyDefList>();
    loaded->LoadFromFile(std::string(TOLK_DEMO_MOD_DIR) + "/GameData/Diplomacy");
    SetGameDiplomacyDefs(std::move(loaded));
    const TDiplomacyDefList& defs = GameDiplomacyDefs();
    const TDiplomacyDef* alliance = defs.FindByAttrib("*Military* 2");
    ASSERT_NE(alliance, nullptr);
    TDiploObjectStruc record;
    TDiploObject::ResetRecord(record);
    record.SenderUID = a.UID;
    record.ReceiverUID = b.UID;
    record.StartTurn = game_.CurrentTurn;
    record.EndTurn = game_.CurrentTurn + 100;
    record.DefIndex = alliance->UID;
    record.State = DiploInEffect;
    GameDiploObjects().AddNew(record);
    ASSERT_TRUE(a.HasTreatyAttribWith(&b, "*Military*", true, 1));
  }

  TGameSim& game_;
  bool loaded_ = false;
  TFaction* ardenia_ = nullptr;
  TFaction* volskaya_ = nullptr;
  TFaction* marisca_ = nullptr;
  int32_t region_ = -1;
};

// ---- Shares back to a whole ----

TEST_F(RegionalNormalisationTest, ControlsAboveAWholeAreScaledBackAndTheHighestTakesTheRest) {
  ASSERT_TRUE(loaded_);
  ASSERT_GE(region_, 0);
  struct Case {
    int32_t Ard, Vol, Mar;
    bool Scaled;
  };
  const Case cases[] = {
      {60, 60, 0, true},    // 50 and 50 exactly
      {40, 40, 40, true},   // 33 or 34 each, the highest completes 100
      {50, 50, 0, false},   // a whole already
      {30, 20, 10, false},  // below a whole: left as it is
      {51, 50, 0, true},    // one beyond a whole
  };
  for (uint32_t seed : {1u, 7u, 12345u}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.Ard << "/" << c.Vol << "/" << c.Mar << " seed " << seed);
      SetControls({{ardenia_, c.Ard}, {volskaya_, c.Vol}, {marisca_, c.Mar}});
      GameRandom().Seed = seed;
      ASSERT_TRUE(Normalize());
      if (!c.Scaled) {
        EXPECT_EQ(Record(*ardenia_).Control, c.Ard);
        EXPECT_EQ(Record(*volskaya_).Control, c.Vol);
        EXPECT_EQ(Record(*marisca_).Control, c.Mar);
        continue;
      }
      EXPECT_EQ(TotalControl(), 100);
      const int32_t total = c.Ard + c.Vol + c.Mar;
      for (const auto& [faction, before] : {std::pair{ardenia_, c.Ard}, {volskaya_, c.Vol}, {marisca_, c.Mar}}) {
        const double scaled = before * 100.0 / total;
        // Drawn rounding gives the floor or the ceiling; the highest may then
        // take one or two more to complete the whole.
        EXPECT_GE(Record(*faction).Control, static_cast<int32_t>(scaled));
        EXPECT_LE(Record(*faction).Control, static_cast<int32_t>(scaled) + 2);
      }
    }
  }
  SetControls({{ardenia_, 60}, {volskaya_, 60}, {marisca_, 0}});
  ASSERT_TRUE(Normalize());
  EXPECT_EQ(Record(*ardenia_).Control, 50);
  EXPECT_EQ(Record(*volskaya_).Control, 50);
}

TEST_F(RegionalNormalisationTest, ThreeEqualControlsBecomeThirtyThreeOrFourWithTheWholeCompleted) {
  ASSERT_TRUE(loaded_);
  // Each of 40 × 100 / 120 = 33.33 rounds down or up at random; whatever the
  // draws, the three end at 33 or 34 apart from the completing faction.
  bool sawThirtyFour = false;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    SetControls({{ardenia_, 40}, {volskaya_, 40}, {marisca_, 40}});
    GameRandom().Seed = seed;
    ASSERT_TRUE(Normalize());
    const std::vector<int32_t> controls = {Record(*ardenia_).Control, Record(*volskaya_).Control,
                                           Record(*marisca_).Control};
    EXPECT_EQ(controls[0] + controls[1] + controls[2], 100);
    // The faction with the highest control after the rescaling takes the
    // difference: from three 34 it gives 2 back, from three 33 it gains 1.
    int32_t thirds = 0;
    for (int32_t control : controls) {
      EXPECT_GE(control, 32);
      EXPECT_LE(control, 35);
      thirds += control == 33 || control == 34 ? 1 : 0;
    }
    EXPECT_GE(thirds, 2);
    sawThirtyFour = sawThirtyFour || std::count(controls.begin(), controls.end(), 34) > 0;
  }
  EXPECT_TRUE(sawThirtyFour);
}

TEST_F(RegionalNormalisationTest, LoyaltiesAndPopulationSharesAreScaledToAWhole) {
  ASSERT_TRUE(loaded_);
  // Loyalties: 40 and 40 make 80, scaled up to 50 and 50; a total of 0 stays.
  Record(*ardenia_).SetLoyalty(40);
  Record(*volskaya_).SetLoyalty(40);
  Record(*marisca_).SetLoyalty(0);
  SetControls({{ardenia_, 60}, {volskaya_, 40}});
  ASSERT_TRUE(Normalize());
  EXPECT_EQ(Record(*ardenia_).Loyalty, 50);
  EXPECT_EQ(Record(*volskaya_).Loyalty, 50);
  Record(*ardenia_).SetLoyalty(0);
  Record(*volskaya_).SetLoyalty(0);
  ASSERT_TRUE(Normalize());
  EXPECT_EQ(Record(*ardenia_).Loyalty, 0);
  EXPECT_EQ(Record(*volskaya_).Loyalty, 0);

  // Ethnic and religion shares of 30 and 50 become 37 or 38 and 62 or 63,
  // summing to 100; shares already whole, or all 0, are left.
  struct Case {
    std::vector<std::pair<int32_t, int32_t>> Shares;
    std::vector<std::pair<int32_t, int32_t>> Expected;  // -1: any value, checked by the sum
  };
  const Case cases[] = {
      {{{0, 30}, {1, 50}}, {}},
      {{{0, 60}, {1, 40}}, {{0, 60}, {1, 40}}},
      {{{0, 0}, {1, 0}}, {{0, 0}, {1, 0}}},
      {{{0, 160}, {1, 40}}, {{0, 80}, {1, 20}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Shares.front().second);
    for (TDoubleList* shares : {&Common().Ethnics, &Common().Religions}) {
      shares->Clear();
      for (const auto& [key, value] : c.Shares) shares->SetValue(key, value, false, false);
    }
    ASSERT_TRUE(Normalize());
    for (const TDoubleList* shares : {&Common().Ethnics, &Common().Religions}) {
      int32_t sum = 0;
      for (int32_t i = 0; i < shares->Count(); ++i) sum += shares->Values().Get(i);
      if (c.Expected.empty()) {
        EXPECT_EQ(sum, 100);
        EXPECT_GE(shares->GetValue(0), 37);
        EXPECT_LE(shares->GetValue(0), 38);
      }
      for (const auto& [key, value] : c.Expected) EXPECT_EQ(shares->GetValue(key), value);
    }
  }
}

TEST_F(RegionalNormalisationTest, SimpleLoyaltyIsOnlyHeldWithinItsRange) {
  ASSERT_TRUE(loaded_);
  rulSimpleLoyalty = true;
  struct Case {
    int32_t Before, After;
  };
  for (const Case& c : {Case{-5, -1}, Case{-1, -1}, Case{100, 100}, Case{101, 100}, Case{37, 37}}) {
    Common().Loyalty = c.Before;
    ASSERT_TRUE(Normalize());
    EXPECT_EQ(Common().Loyalty, c.After) << c.Before;
  }
}

// ---- The legitimate owner ----

TEST_F(RegionalNormalisationTest, ALegitimateOwnerTakesBackControlFromFactionsAtPeaceWithIt) {
  ASSERT_TRUE(loaded_);
  rulDiplomacyMode = 2;  // items decide war and peace; none is in force, so all are at peace
  Common().LegitOwner = ardenia_;
  Common().LegitOwnerUID = ardenia_->UID;
  ASSERT_TRUE(ardenia_->IsAtPeaceWith(volskaya_));
  struct Case {
    int32_t VolControl, ArdAfter, VolAfter;
  };
  // At most 5 a turn without a military treaty.
  for (const Case& c : {Case{6, 45, 1}, Case{5, 45, 0}, Case{4, 44, 0}}) {
    SCOPED_TRACE(c.VolControl);
    SetControls({{ardenia_, 40}, {volskaya_, c.VolControl}});
    ardenia_->Events->Clear();
    ASSERT_TRUE(Normalize());
    EXPECT_EQ(Record(*ardenia_).Control, c.ArdAfter);
    EXPECT_EQ(Record(*volskaya_).Control, c.VolAfter);
    EXPECT_EQ(testing::CountEvents(*ardenia_, TextMessageKind), 0);
  }
  // Outside the item diplomacy nothing is given back.
  rulDiplomacyMode = 1;
  SetControls({{ardenia_, 40}, {volskaya_, 30}});
  ASSERT_TRUE(Normalize());
  EXPECT_EQ(Record(*volskaya_).Control, 30);
}

TEST_F(RegionalNormalisationTest, AnAllyGivesAllItsControlBackAtOnceWithMessages) {
  ASSERT_TRUE(loaded_);
  rulDiplomacyMode = 2;
  Common().LegitOwner = ardenia_;
  Common().LegitOwnerUID = ardenia_->UID;
  Ally(*ardenia_, *volskaya_);
  SetControls({{ardenia_, 20}, {volskaya_, 70}});
  ASSERT_TRUE(Normalize());
  EXPECT_EQ(Record(*ardenia_).Control, 90);
  EXPECT_EQ(Record(*volskaya_).Control, 0);
  ASSERT_EQ(ardenia_->Events->Count(), 1);
  EXPECT_EQ(ardenia_->Events->GetEvent(0)->Title, "strLegitGetBackMC1");
  EXPECT_EQ(ardenia_->Events->GetEvent(0)->Param1, volskaya_->GetFactionName());
  ASSERT_EQ(volskaya_->Events->Count(), 1);
  EXPECT_EQ(volskaya_->Events->GetEvent(0)->Title, "strLegitGetBackMC2");
  EXPECT_EQ(volskaya_->Events->GetEvent(0)->RegionUID, region_);
}

TEST_F(RegionalNormalisationTest, OnlyExclusiveStructuresPassUnlessAPoorRelationshipDrawsTheSeizure) {
  ASSERT_TRUE(loaded_);
  rulDiplomacyMode = 2;
  Common().LegitOwner = ardenia_;
  Common().LegitOwnerUID = ardenia_->UID;
  // The seizure threshold is |relationship - 25| / 20 + 1: 2 at 5, 6 at -75.
  struct Case {
    int32_t Relationship, Roll;
    bool Seized;
  };
  const Case cases[] = {{5, 2, true}, {5, 3, false}, {-75, 6, true}, {-75, 7, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Relationship << " roll " << c.Roll);
    ardenia_->AlterRelationship(volskaya_, c.Relationship, false);
    ASSERT_EQ(ardenia_->GetRelationship(volskaya_, true), c.Relationship);
    // Volskaya keeps a farm, whose definition is not exclusive.
    AddStructure(*volskaya_, FarmDef);
    SetControls({{ardenia_, 50}, {volskaya_, 0}});
    volskaya_->Events->Clear();
    GameRandom().Seed = testing::SeedForDraws({{100, c.Roll}});
    ASSERT_TRUE(Normalize());
    EXPECT_EQ(Record(*volskaya_).Structures.Count() == 0, c.Seized);
    EXPECT_EQ(testing::CountEvents(*volskaya_, TextMessageKind), c.Seized ? 1 : 0);
    for (TFaction* faction : {ardenia_, volskaya_})
      while (Record(*faction).Structures.Count() > 0) Record(*faction).RemoveStruc(Record(*faction).Structures.Get(0));
    Refresh();
  }
}

// ---- Control reports ----

TEST_F(RegionalNormalisationTest, ControlsThatReachedNoneOrAllAreReportedWhereStacksStand) {
  ASSERT_TRUE(loaded_);
  Station(*ardenia_, false);
  struct Case {
    int32_t Last, Now, Kind;  // Kind 0: no message
  };
  const Case cases[] = {
      {40, 0, ControlFallKind}, {60, 100, ControlRiseKind}, {-1, 0, 0},
      {0, 0, 0},                {40, 1, 0},                 {40, 99, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Last << " -> " << c.Now);
    ardenia_->Events->Clear();
    SetControls({{ardenia_, c.Now}});
    Record(*ardenia_).LastCheckControl = c.Last;
    ASSERT_TRUE(Normalize());
    EXPECT_EQ(testing::CountEvents(*ardenia_, ControlFallKind), c.Kind == ControlFallKind ? 1 : 0);
    EXPECT_EQ(testing::CountEvents(*ardenia_, ControlRiseKind), c.Kind == ControlRiseKind ? 1 : 0);
  }
}

// ---- Loyal pressure ----

TEST_F(RegionalNormalisationTest, ALoyalPopulationPushesBackAnEnemyWithoutCombatUnits) {
  ASSERT_TRUE(loaded_);
  game_.LoyaltyRule = false;
  Record(*ardenia_).SetLoyalty(100);
  SetControls({{ardenia_, 50}, {volskaya_, 50}});
  Station(*volskaya_, true);
  // The rule is off: nothing changes.
  ASSERT_TRUE(game_.Host->CheckLoyaltyEffects());
  EXPECT_EQ(Record(*volskaya_).Control, 50);

  game_.LoyaltyRule = true;
  ASSERT_EQ(game_.RegionCmns->GetLoyalFaction(region_), ardenia_);
  struct Case {
    int32_t EnemyControl, Roll, Taken;
  };
  for (const Case& c : {Case{50, 4, 4}, Case{2, 4, 2}, Case{0, 6, 0}, Case{50, 6, 6}}) {
    SCOPED_TRACE(::testing::Message() << c.EnemyControl << " roll " << c.Roll);
    // The loyal faction gains exactly what the enemy loses.
    SetControls({{ardenia_, 40}, {volskaya_, c.EnemyControl}});
    GameRandom().Seed = testing::SeedForDraws({{6, c.Roll}});
    ASSERT_TRUE(game_.Host->CheckLoyaltyEffects());
    EXPECT_EQ(Record(*volskaya_).Control, c.EnemyControl - c.Taken);
    EXPECT_EQ(Record(*ardenia_).Control, 40 + c.Taken);
  }
}

TEST_F(RegionalNormalisationTest, AnEnemyWithCombatUnitsOrNoStackLosesNothingToTheLoyalPopulation) {
  ASSERT_TRUE(loaded_);
  game_.LoyaltyRule = true;
  Record(*ardenia_).SetLoyalty(100);
  SetControls({{ardenia_, 50}, {volskaya_, 50}});
  // No enemy stack at all.
  ASSERT_TRUE(game_.Host->CheckLoyaltyEffects());
  EXPECT_EQ(Record(*volskaya_).Control, 50);
  // An enemy stack with a combat unit.
  Station(*volskaya_, false);
  ASSERT_TRUE(game_.Host->CheckLoyaltyEffects());
  EXPECT_EQ(Record(*volskaya_).Control, 50);
}

// ---- Revolters ----

TEST_F(RegionalNormalisationTest, RevolterUnitsDissolveByTheirChanceAndMayComeBackAsReplacements) {
  ASSERT_TRUE(loaded_);
  game_.LoyaltyRule = true;
  // Ardenia's revolters are of a definition it fields nowhere else.
  const TUnitDef* def = UnitDefs->Get(VolBattalion);
  ASSERT_NE(def, nullptr);
  const TModel* model = def->GetFirstModel();
  ASSERT_NE(model, nullptr);
  struct Case {
    int32_t Dismiss, Convert, DismissRoll, ConvertRoll;
    bool Dissolved, Replaced;
  };
  const Case cases[] = {
      {0, 100, 1, 1, false, false},    // a chance of 0 never dissolves
      {30, 0, 30, 1, true, false},     // at the edge
      {30, 0, 31, 1, false, false},    // one beyond
      {100, 40, 1, 40, true, true},    // back as a replacement at the edge
      {100, 40, 1, 41, true, false},   // one beyond
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Dismiss << "/" << c.Convert << " rolls " << c.DismissRoll << ","
                                      << c.ConvertRoll);
    ardenia_->SetRevoltersInfos(VolBattalion, 0, c.Dismiss, c.Convert);
    TGroup* stack = ardenia_->CreateUnitInRegion(region_, VolBattalion, false, false);
    ASSERT_NE(stack, nullptr);
    const int32_t stackUID = stack->UID;
    const int32_t before = ardenia_->GetRemplNumber(def->NationTag, model->Family, true);
    GameRandom().Seed = testing::SeedForDraws({{100, c.DismissRoll}, {100, c.ConvertRoll}});
    ASSERT_TRUE(game_.Host->CheckLoyaltyEffects());
    bool present = false;
    for (int32_t g = 0; g < ardenia_->GroupCount(); ++g) present = present || ardenia_->GetGroup(g)->UID == stackUID;
    // The stack goes with its only unit.
    EXPECT_EQ(present, !c.Dissolved);
    EXPECT_EQ(ardenia_->GetRemplNumber(def->NationTag, model->Family, true), before + (c.Replaced ? 1 : 0));
    for (int32_t g = ardenia_->GroupCount() - 1; g >= 0; --g) {
      TGroup* group = ardenia_->GetGroup(g);
      if (group->UID == stackUID) ardenia_->KillGroup(group, false);
    }
    Refresh();
  }
}

TEST_F(RegionalNormalisationTest, ALoyalCityRisesAgainstTheEnemyHoldingItAndPutsHisStacksOut) {
  ASSERT_TRUE(loaded_);
  game_.LoyaltyRule = true;
  constexpr int32_t CityDef = 0, RevoltersRaised = 108, RevoltersFaced = 109;
  Record(*ardenia_).SetLoyalty(100);
  SetControls({{ardenia_, 50}, {volskaya_, 50}});
  AddStructure(*volskaya_, CityDef);
  ASSERT_NE(Record(*volskaya_).GetCity(), nullptr);
  const int32_t cityLevel = Record(*volskaya_).GetCity()->Level;
  TGroup* garrison = Station(*volskaya_, true);
  garrison->SetInStructure(1);
  // Loyalty 100 + the city's level - 100 + the raise chance: the roll must reach no higher.
  struct Case {
    int32_t RaiseChance, Roll;
    bool Rises;
  };
  const Case cases[] = {{0, cityLevel, true}, {0, cityLevel + 1, false}, {10, cityLevel + 10, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.RaiseChance << " roll " << c.Roll);
    ardenia_->SetRevoltersInfos(VolBattalion, c.RaiseChance, 0, 0);
    garrison->SetInStructure(1);
    const int32_t stacksBefore = ardenia_->GroupCount();
    ardenia_->Events->Clear();
    volskaya_->Events->Clear();
    // The control die first, then the rising's.
    GameRandom().Seed = testing::SeedForDraws({{6, 1}, {100, c.Roll}});
    ASSERT_TRUE(game_.Host->CheckLoyaltyEffects());
    EXPECT_EQ(ardenia_->GroupCount(), stacksBefore + (c.Rises ? 1 : 0));
    EXPECT_EQ(garrison->InStructure, c.Rises ? 0 : 1);
    EXPECT_EQ(testing::CountEvents(*ardenia_, RevoltersRaised), c.Rises ? 1 : 0);
    EXPECT_EQ(testing::CountEvents(*volskaya_, RevoltersFaced), c.Rises ? 1 : 0);
    if (c.Rises) {
      TGroup* raised = ardenia_->GetGroup(ardenia_->GroupCount() - 1);
      EXPECT_EQ(raised->InStructure, 1);
      EXPECT_EQ(raised->GetUnit(0)->Name.rfind(Record(*volskaya_).GetCity()->Name + " ", 0), 0u);
      ardenia_->KillGroup(raised, false);
      Refresh();
    }
  }
}

}  // namespace
}  // namespace tolk
