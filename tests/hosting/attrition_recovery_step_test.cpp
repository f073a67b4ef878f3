// Tests of the start of the turn's harshness damage, repairs and hard attrition on the demo scenario: who is
// sheltered and how much of the damage each condition leaves, what the simple and advanced repair rules mend and at
// what cost, and which factions hard attrition wears.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/assets.h"
#include "core/log.h"
#include "core/random.h"
#include "core/random_bag.h"
#include "definitions/structures.h"
#include "definitions/terrains.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "hosting/weather.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {
namespace {

using testing::DemoFileLines;

constexpr int32_t WearArdSquadron = 9, WearArdBattalion = 5, WearVolBattalion = 17, WearFort = 1;
// The weather code the tests make harsh (harshness 2, which doubles the damage).
constexpr int32_t WearHarshCode = 4;

class AttritionRecoveryStepTest : public testing::DemoGameTest {
 protected:
  AttritionRecoveryStepTest() : game_(CreateGameSim()) {
    loaded_ = testing::LoadDemoScenario(game_, Mod);
    rulDiplomacyMode = 0;
    rulCohesion = false;
    HardAttrition = 0;
    ardenia_ = game_.FindFactionByTag("ARD");
    volskaya_ = game_.FindFactionByTag("VOL");
    region_ = testing::FirstEmptyLandRegion(game_);
  }
  ~AttritionRecoveryStepTest() override {
    rulCohesion = true;
    HardAttrition = 0;
  }

  // Only the test's region is harsh: its terrain is harsh under a weather no
  // other region has.
  void MakeRegionHarsh() {
    for (int32_t i = 0; i < game_.RegionCmns->Count(); ++i) game_.Weather->SetWeather(i, 0);
    RegionDefs->Get(region_)->GetTerrainDef()->Harshness[WearHarshCode] = 2;
    game_.Weather->SetWeather(region_, WearHarshCode);
  }

  TGroup* Stack(TFaction& faction, int32_t def) {
    TGroup* stack = faction.CreateUnitInRegion(region_, def, false, false);
    stack->Posture = 0;
    stack->InStructure = 0;
    stack->Entrenchment = 0;
    game_.RegionCmns->Update(region_, 4 | 16);
    return stack;
  }

  // Every element gets 100 hits, and a harshness value that makes the
  // stack's undiminished damage about 100 hits at harshness 2: large enough
  // that one percent of it is still a hit.
  void SetHarshValues(TGroup& stack) {
    int32_t elements = 0;
    for (int32_t u = 0; u < stack.Count(); ++u) elements += stack.GetUnit(u)->Count();
    const int32_t value = 100 * 100 / 2 / std::max(1, elements);
    for (int32_t u = 0; u < stack.Count(); ++u)
      for (int32_t s = 0; s < stack.GetUnit(u)->Count(); ++s) {
        TSubUnit* element = stack.GetUnit(u)->GetSubUnit(s);
        TModel* model = Models->Get(element->ModelUID);
        model->AtrMove = value;
        model->Hits = 100;
        element->Hits = 100;
      }
  }

  static int32_t TotalHits(const TGroup& stack) {
    int32_t hits = 0;
    for (int32_t u = 0; u < stack.Count(); ++u)
      for (int32_t s = 0; s < stack.GetUnit(u)->Count(); ++s) hits += stack.GetUnit(u)->GetSubUnit(s)->Hits;
    return hits;
  }

  // A fort of Ardenia in the region, its record holding that control.
  void ArdenianFort(int32_t control) {
    TRegion* record = ardenia_->Regions->Fetch(region_, true);
    TStructureStruc rec;
    InitStructureStruc(rec, WearFort, ardenia_->UID);
    rec.Level = 2;
    record->AddStruc(TStructure::Create(&record->Structures, rec));
    record->SetControl(control);
    game_.RegionCmns->Update(region_, 4 | 16);
  }

  int32_t HarshnessMessages(TFaction& faction) const {
    int32_t found = 0;
    for (int32_t i = 0; i < faction.Events->Count(); ++i) {
      const TGameEvent* event = faction.Events->GetEvent(i);
      if (event->EventType == 79 && event->RegionUID == region_) ++found;
    }
    return found;
  }

  // Every element of the stack gets 100 maximum hits and `hits` hits, a
  // model that is not of class 1, and its unit is supplied.
  void Damage(TGroup& stack, int32_t hits) {
    for (int32_t u = 0; u < stack.Count(); ++u) {
      TUnit* unit = stack.GetUnit(u);
      unit->Supplied = 1;
      for (int32_t s = 0; s < unit->Count(); ++s) {
        TSubUnit* element = unit->GetSubUnit(s);
        TModel* model = Models->Get(element->ModelUID);
        model->Hits = 100;
        model->ModelClass = 0;
        element->Hits = hits;
        element->Halted = 0;
      }
    }
  }

  std::vector<int32_t> Hits(const TGroup& stack) const {
    std::vector<int32_t> hits;
    for (int32_t u = 0; u < stack.Count(); ++u)
      for (int32_t s = 0; s < stack.GetUnit(u)->Count(); ++s) hits.push_back(stack.GetUnit(u)->GetSubUnit(s)->Hits);
    return hits;
  }

  // The fort repairs land elements by that many points.
  void RepairingFort(int32_t points) {
    TStrucDef* def = StrucDefs->Get(WearFort);
    def->RecoverRate = points;
    def->RecovUseLevel = false;
    def->RecovKind = 0;
    ArdenianFort(100);
  }

  TGameSim& game_;
  bool loaded_ = false;
  TFaction* ardenia_ = nullptr;
  TFaction* volskaya_ = nullptr;
  int32_t region_ = -1;
};

struct HarshCase {
  const char* name;
  int32_t fortControl;  // -1: no structure in the region
  bool enemy;           // the stack is Volskaya's rather than Ardenia's
  int32_t entrenchment;
  double percent;  // of the undiminished damage that is dealt
};

class HarshnessDamageTest : public AttritionRecoveryStepTest, public ::testing::WithParamInterface<HarshCase> {};

TEST_P(HarshnessDamageTest, ShelterControlAndEntrenchmentDecideTheDamage) {
  const HarshCase& c = GetParam();
  ASSERT_TRUE(loaded_);
  ASSERT_GE(region_, 0);
  MakeRegionHarsh();
  if (c.fortControl >= 0) ArdenianFort(c.fortControl);
  TFaction& owner = c.enemy ? *volskaya_ : *ardenia_;
  TGroup* stack = Stack(owner, c.enemy ? WearVolBattalion : WearArdBattalion);
  ASSERT_EQ(stack->CountSupplyUnits(), 0);
  SetHarshValues(*stack);
  stack->Entrenchment = c.entrenchment;
  const double base = stack->GetHarshLossEstimate();
  const int32_t expected = static_cast<int32_t>(std::nearbyint(base * c.percent / 100.0));
  ASSERT_GE(base, 50.0);
  const int32_t before = TotalHits(*stack);
  const int32_t uid = stack->UID;
  owner.Events->Clear();
  SetRandSeed(7);
  ASSERT_TRUE(game_.Host->CheckHarshnessDamage());
  TGroup* after = owner.GetGroupByUID(uid, true);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(before - TotalHits(*after), expected) << "undiminished damage " << base;
  EXPECT_EQ(HarshnessMessages(owner), expected > 0 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, HarshnessDamageTest,
                         ::testing::Values(HarshCase{"NoStructureOwnerFullDamage", -1, false, 0, 100},
                                           HarshCase{"OwnFortAtAlliedControl50Shelters", 50, false, 0, 0},
                                           HarshCase{"OwnFortAtAlliedControl49LeavesOnePercent", 49, false, 0, 1},
                                           HarshCase{"OwnFortAtAlliedControl100Shelters", 100, false, 0, 0},
                                           HarshCase{"EnemyOfTheFortsOwnerSuffersInFull", 100, true, 0, 100},
                                           HarshCase{"Entrenchment1Leaves80Percent", -1, false, 1, 80},
                                           HarshCase{"Entrenchment2Leaves64Percent", -1, false, 2, 64},
                                           HarshCase{"Entrenchment3Leaves51Percent", -1, false, 3, 51}),
                         [](const ::testing::TestParamInfo<HarshCase>& info) { return std::string(info.param.name); });

TEST_F(AttritionRecoveryStepTest, ARegionThatIsNotHarshAndATutorialGameCostNothing) {
  ASSERT_TRUE(loaded_);
  ASSERT_GE(region_, 0);
  TGroup* stack = Stack(*ardenia_, WearArdBattalion);
  SetHarshValues(*stack);
  const int32_t before = TotalHits(*stack);
  for (int32_t i = 0; i < game_.RegionCmns->Count(); ++i) game_.Weather->SetWeather(i, 0);
  RegionDefs->Get(region_)->GetTerrainDef()->Harshness[WearHarshCode] = 0;
  game_.Weather->SetWeather(region_, WearHarshCode);
  ASSERT_TRUE(game_.Host->CheckHarshnessDamage());
  EXPECT_EQ(TotalHits(*stack), before);
  MakeRegionHarsh();
  game_.IsTutorial = true;
  ASSERT_TRUE(game_.Host->CheckHarshnessDamage());
  EXPECT_EQ(TotalHits(*stack), before);
  game_.IsTutorial = false;
  ASSERT_TRUE(game_.Host->CheckHarshnessDamage());
  EXPECT_LT(TotalHits(*stack), before);
}

TEST_F(AttritionRecoveryStepTest, AStackDestroyedByHarshnessIsRemovedAndReported) {
  ASSERT_TRUE(loaded_);
  ASSERT_GE(region_, 0);
  MakeRegionHarsh();
  TGroup* stack = Stack(*volskaya_, WearVolBattalion);
  SetHarshValues(*stack);
  for (int32_t u = 0; u < stack->Count(); ++u)
    for (int32_t s = 0; s < stack->GetUnit(u)->Count(); ++s)
      Models->Get(stack->GetUnit(u)->GetSubUnit(s)->ModelUID)->AtrMove *= 20;
  const int32_t uid = stack->UID;
  volskaya_->Events->Clear();
  ASSERT_TRUE(game_.Host->CheckHarshnessDamage());
  EXPECT_EQ(volskaya_->GetGroupByUID(uid, true), nullptr);
  EXPECT_EQ(game_.RegionCmns->Get(region_)->Groups->Count(), 0);
  EXPECT_EQ(HarshnessMessages(*volskaya_), 1);
  EXPECT_EQ(volskaya_->LossCause, 6);
}

// An element in training whose unit is still in production is paid for
// when the faction can afford it, leaves production and takes its hits from
// its cohesion (full, with the cohesion rule off); otherwise it waits.
TEST_F(AttritionRecoveryStepTest, ATrainingElementIsPaidForOnlyWhenAffordable) {
  ASSERT_TRUE(loaded_);
  ASSERT_GE(region_, 0);
  for (const bool affordable : {true, false}) {
    SCOPED_TRACE(affordable ? "affordable" : "too dear");
    rulRecoverHit = 2;
    TGroup* stack = Stack(*ardenia_, WearArdBattalion);
    Damage(*stack, 40);
    TUnit* unit = stack->GetUnit(0);
    TSubUnit* element = unit->GetSubUnit(0);
    element->Halted = 1;
    unit->InProduction = 1;
    TAssetsRec cost;
    ardenia_->GetUnitDefCost(unit->UnitType, cost);
    ASSERT_GT(cost.Money, 0);
    ardenia_->SetMoney(affordable ? cost.Money + 7 : cost.Money - 1);
    SetRandSeed(5);
    ASSERT_TRUE(game_.Host->AdvancedRecoverHits());
    EXPECT_EQ(unit->InProduction, affordable ? 0 : 1);
    EXPECT_EQ(ardenia_->GetMoney(), affordable ? 7 : cost.Money - 1);
    EXPECT_EQ(element->Hits, affordable ? 100 : 40);
    ardenia_->KillGroup(stack, false);
  }
}

// Under the social rules a unit paid out of training takes its conscripts from
// the region's people: a chance of at least 200 takes two people for sure.
TEST_F(AttritionRecoveryStepTest, ATrainedElementTakesItsPeopleFromTheRegionUnderTheSocialRules) {
  ASSERT_TRUE(loaded_);
  ASSERT_GE(region_, 0);
  const int32_t savedSocialMode = rulSocialMode;
  const int32_t savedChanceCost = popConscriptChanceCost;
  for (const int32_t socialMode : {0, 2}) {
    SCOPED_TRACE("rulSocialMode " + std::to_string(socialMode));
    rulRecoverHit = 2;
    rulSocialMode = socialMode;
    TGroup* stack = Stack(*ardenia_, WearArdBattalion);
    Damage(*stack, 40);
    TUnit* unit = stack->GetUnit(0);
    unit->GetSubUnit(0)->Halted = 1;
    unit->InProduction = 1;
    TAssetsRec cost;
    ardenia_->GetUnitDefCost(unit->UnitType, cost);
    ASSERT_GT(cost.Conscripts, 0);
    popConscriptChanceCost = (200 + cost.Conscripts - 1) / cost.Conscripts;
    ardenia_->SetMoney(cost.Money + 7);
    TRegionCmn* common = game_.RegionCmns->Get(region_);
    common->SetPeasants(500);
    const int32_t people = common->GetPopTotal();
    SetRandSeed(5);
    ASSERT_TRUE(game_.Host->AdvancedRecoverHits());
    ASSERT_EQ(unit->InProduction, 0);
    if (socialMode == 0) {
      EXPECT_EQ(common->GetPopTotal(), people);
    } else {
      EXPECT_LE(common->GetPopTotal(), people - 2);
      EXPECT_GE(common->GetPopTotal(), people - 3);
    }
    ardenia_->KillGroup(stack, false);
  }
  rulSocialMode = savedSocialMode;
  popConscriptChanceCost = savedChanceCost;
}

struct HardCase {
  int32_t mode;
  int32_t aiLevel;
  bool worn;
};

class HardAttritionTest : public AttritionRecoveryStepTest, public ::testing::WithParamInterface<HardCase> {};

TEST_P(HardAttritionTest, WearsOnlyTheChosenFactions) {
  const HardCase& c = GetParam();
  ASSERT_TRUE(loaded_);
  ASSERT_GE(region_, 0);
  TGroup* stack = Stack(*ardenia_, WearArdBattalion);
  for (int32_t u = 0; u < stack->Count(); ++u)
    for (int32_t s = 0; s < stack->GetUnit(u)->Count(); ++s)
      Models->Get(stack->GetUnit(u)->GetSubUnit(s)->ModelUID)->BaseAttrition = 5000;
  ardenia_->AILevel = c.aiLevel;
  HardAttrition = c.mode;
  const int32_t before = TotalHits(*stack);
  SetRandSeed(3);
  ASSERT_TRUE(game_.Host->ApplyHardenedAttrition());
  EXPECT_EQ(TotalHits(*stack) < before, c.worn);
}

INSTANTIATE_TEST_SUITE_P(Modes, HardAttritionTest,
                         ::testing::Values(HardCase{0, 0, false}, HardCase{1, 0, true}, HardCase{1, 1, false},
                                           HardCase{1, 4, false}, HardCase{2, 0, true}, HardCase{2, 1, true},
                                           HardCase{2, 3, true}, HardCase{2, 4, false}));

// ---- The simple repair rule ----

struct SimpleCase {
  const char* name;
  int32_t supplyRule, recoverRule, supply;
  bool mends;
};

class SimpleRepairTest : public AttritionRecoveryStepTest, public ::testing::WithParamInterface<SimpleCase> {
 protected:
  ~SimpleRepairTest() override {
    rulSupply = 2;
    rulRecoverHit = 2;
  }
};

TEST_P(SimpleRepairTest, StructuresMendOwnElementsWhileSupplyLasts) {
  const SimpleCase& c = GetParam();
  ASSERT_TRUE(loaded_);
  ASSERT_GE(region_, 0);
  rulSupply = c.supplyRule;
  rulRecoverHit = c.recoverRule;
  RepairingFort(30);
  TGroup* stack = Stack(*ardenia_, WearArdBattalion);
  Damage(*stack, 40);
  TRegion* record = ardenia_->Regions->Fetch(region_, true);
  record->StrucSupplyCache = c.supply;
  record->SupplyLevelCache = 0;
  SetRandSeed(11);
  ASSERT_TRUE(game_.Host->SimpleRecoverHits());
  const std::vector<int32_t> hits = Hits(*stack);
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(hits.front(), c.mends ? 70 : 40);
  // Elements are mended in list order until the supply runs out: a mended
  // element never follows one left as it was, and stopping early means the
  // supply is gone.
  bool stopped = false;
  for (int32_t h : hits) {
    EXPECT_TRUE(h == 40 || h == 70) << h;
    if (h == 40) {
      stopped = true;
    } else {
      EXPECT_FALSE(stopped) << "a mended element after one left damaged";
    }
  }
  if (stopped && c.mends) {
    EXPECT_LE(record->GetSupplyAvailable(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SimpleRepairTest,
                         ::testing::Values(SimpleCase{"SupplyLeftMends", 1, 1, 1, true},
                                           SimpleCase{"NoSupplyNoMend", 1, 1, 0, false},
                                           SimpleCase{"PlentyOfSupplyMends", 1, 1, 50, true},
                                           SimpleCase{"AdvancedSupplyRuleLeavesItToTheOtherRule", 2, 1, 50, false},
                                           SimpleCase{"AdvancedRepairRuleLeavesItToTheOtherRule", 1, 2, 50, false}),
                         [](const ::testing::TestParamInfo<SimpleCase>& info) { return std::string(info.param.name); });

// ---- The advanced repair rule ----

struct AdvancedCase {
  const char* name;
  int32_t pool;  // replacements of the elements' family in their pool
  bool supplied;
  int32_t fortPoints;  // -1: no structure
  int32_t expectedHits;
};

class AdvancedRepairTest : public AttritionRecoveryStepTest, public ::testing::WithParamInterface<AdvancedCase> {
 protected:
  ~AdvancedRepairTest() override { rulRecoverHit = 2; }
};

TEST_P(AdvancedRepairTest, ReplacementsAndStructuresDecideTheMend) {
  const AdvancedCase& c = GetParam();
  ASSERT_TRUE(loaded_);
  ASSERT_GE(region_, 0);
  rulRecoverHit = 2;
  if (c.fortPoints >= 0) RepairingFort(c.fortPoints);
  TGroup* stack = Stack(*ardenia_, WearArdBattalion);
  Damage(*stack, 40);
  TSubUnit* element = stack->GetUnit(0)->GetSubUnit(0);
  ASSERT_NE(element->GetNationTag().find(ardenia_->GetNativeTag()), std::string::npos)
      << "a native element (" << element->GetNationTag() << " of " << ardenia_->GetNativeTag()
      << "): no free mend for a foreign one";
  const int32_t family = element->GetModel()->Family;
  ardenia_->SetRemplNumber(element->GetNationTag(), family, c.pool, true);
  element->Experience = 100;
  if (!c.supplied) stack->GetUnit(0)->Supplied = 0;
  SetRandSeed(5);
  ASSERT_TRUE(game_.Host->AdvancedRecoverHits());
  EXPECT_EQ(element->Hits, c.expectedHits);
  if (c.expectedHits > 40) {
    const int32_t mended = c.expectedHits - 40;
    EXPECT_EQ(element->Experience, static_cast<int32_t>(std::nearbyint(100 - 100 * 0.25 * mended / 100.0)));
  } else {
    EXPECT_EQ(element->Experience, 100);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AdvancedRepairTest,
    ::testing::Values(AdvancedCase{"NoStructureStillGivesFivePercent", 5, true, -1, 45},
                      AdvancedCase{"AnEmptyPoolStopsAMendThatWouldCostAReplacement", 0, true, -1, 40},
                      AdvancedCase{"AnUnsuppliedUnitIsPassedOver", 5, false, -1, 40},
                      AdvancedCase{"AStructureAddsItsPoints", 5, true, 20, 65},
                      AdvancedCase{"TheMendStopsAtFullHits", 5, true, 200, 100}),
    [](const ::testing::TestParamInfo<AdvancedCase>& info) { return std::string(info.param.name); });

// Under the advanced rule each faction's records holding stacks are repaired in the order of a weighted draw without
// putting back: a record holds a base of 10 tickets, for each element as many as a fifth of the supply at hand (a
// hundredth under the second supply rule), and for each stack's leader 20 a rank, once or twice over by how senior he
// is; once drawn, its tickets all go. The order the repair lines name the records in is the order a bag of those tickets
// gives from the same seed, a record's repair drawing once (its rounding of the land rate) before the next draw, for
// draws that land on the first and last tickets of the records' runs and between.
TEST_F(AttritionRecoveryStepTest, RecordsAreRepairedInTheOrderOfAWeightedDrawWithoutPuttingBack) {
  ASSERT_TRUE(loaded_);
  rulRecoverHit = 2;
  TFactions& factions = *game_.Factions;
  // Every element whole and at work and every unit supplied: a repair then draws nothing but its rounding.
  for (int32_t f = 0; f < factions.Count(); ++f)
    for (TGroup* stack : factions.GetFaction(f)->Groups())
      for (int32_t u = 0; u < stack->Count(); ++u) {
        TUnit* unit = stack->GetUnit(u);
        unit->Supplied = 1;
        for (int32_t e = 0; e < unit->Count(); ++e) {
          unit->GetSubUnit(e)->Halted = 0;
          unit->GetSubUnit(e)->Hits = unit->GetSubUnit(e)->MaxHits();
        }
      }
  const auto weight = [](TRegion& record) {
    const double available = record.GetSupplyAvailable();
    int64_t tickets = 10;
    for (const TGroup* stack : record.Groups) {
      int32_t elements = 0;
      for (int32_t u = 0; u < stack->Count(); ++u) elements += stack->GetUnit(u)->Count();
      tickets += static_cast<int64_t>(std::nearbyint(elements * available / (rulSupply == 2 ? 100.0 : 5.0)));
      TSubUnit* leader = stack->GetLeader();
      if (leader && leader->GetLeaderRank() >= 1)
        tickets += static_cast<int64_t>(std::nearbyint((200 - std::min(100, leader->GetSeniority())) / 100.0)) *
                   leader->GetLeaderRank() * 20;
    }
    return static_cast<double>(tickets);
  };
  // A record writes its line when a stack of it not shut in by a siege holds a unit with an element.
  const auto writesLine = [](TRegion& record) {
    for (TGroup* stack : record.Groups)
      if (!(stack->IsBesieged() && !record.HarborOperating))
        for (int32_t u = 0; u < stack->Count(); ++u)
          if (stack->GetUnit(u)->Count() > 0) return true;
    return false;
  };
  // How many draws landed on the first and on the last ticket of a record's run.
  int32_t onFirst = 0, onLast = 0;
  for (const uint32_t seed : {1u, 2u, 3u, 5u, 8u, 13u, 21u, 34u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::vector<int32_t> expected;
    SetRandSeed(seed);
    for (int32_t f = 0; f < factions.Count(); ++f) {
      TFaction& faction = *factions.GetFaction(f);
      TRandomPntBag<TRegion> bag;
      for (int32_t r = 0; r < faction.Regions->Count(); ++r)
        if (TRegion* record = faction.Regions->Get(r); !record->Groups.empty()) bag.Add(record, true, weight(*record));
      // Drawn as the bag picks with every ticket of the record drawn removed, the place drawn seen.
      while (bag.Count() > 0) {
        const std::vector<TRegion*>& tickets = bag.Items();
        const auto at = static_cast<size_t>(random_bag::DrawIndex(tickets.size()));
        TRegion* record = tickets[at];
        onFirst += at == 0 || tickets[at - 1] != record;
        onLast += at + 1 == tickets.size() || tickets[at + 1] != record;
        bag.Remove(record, true);
        if (writesLine(*record)) expected.push_back(record->UID);
        Dice(100);
      }
    }
    ASSERT_GT(expected.size(), 3u);
    for (auto& buffer : LogBuffers) buffer.clear();
    SetRandSeed(seed);
    ASSERT_TRUE(game_.Host->AdvancedRecoverHits());
    std::vector<int32_t> named;
    for (const auto& buffer : LogBuffers)
      for (const std::string& line : buffer) {
        if (line.find("will probably replace some losses") == std::string::npos) continue;
        const size_t at = line.find("Region ");
        ASSERT_NE(at, std::string::npos) << line;
        named.push_back(std::stoi(line.substr(at + 7)));
      }
    EXPECT_EQ(named, expected);
  }
  EXPECT_GT(onFirst, 0);
  EXPECT_GT(onLast, 0);
}

// ---- Ships under the advanced rule ----

struct ShipCase {
  const char* name;
  int32_t economyMode;
  bool shipsUseRepl;
  int32_t aiLevel;
  int32_t pool;
  int32_t expectedHits;
  int32_t moneyPaid;
};

class ShipRepairTest : public AttritionRecoveryStepTest, public ::testing::WithParamInterface<ShipCase> {
 protected:
  ~ShipRepairTest() override {
    rulRecoverHit = 2;
    rulEconomyMode = 1;
    rulShipsUseRepl = false;
  }
};

// A yard of 20 naval points mends 20 of each ship's 100 hits; without
// replacements the faction pays half the money cost of the hits mended
// (both ships of the squadron: 2 x 20 / 100 x 1000 x 50 %).
TEST_P(ShipRepairTest, YardsMendShipsForAssetsOrReplacements) {
  const ShipCase& c = GetParam();
  ASSERT_TRUE(loaded_);
  ASSERT_GE(region_, 0);
  rulRecoverHit = 2;
  rulEconomyMode = c.economyMode;
  rulShipsUseRepl = c.shipsUseRepl;
  ardenia_->AILevel = c.aiLevel;
  TStrucDef* def = StrucDefs->Get(WearFort);
  def->RecoverRate = 20;
  def->RecovUseLevel = false;
  def->RecovKind = 2;
  ArdenianFort(100);
  TGroup* fleet = Stack(*ardenia_, WearArdSquadron);
  Damage(*fleet, 40);
  TSubUnit* ship = fleet->GetUnit(0)->GetSubUnit(0);
  ASSERT_EQ(ship->GetDomain(), 2);
  TModel* model = Models->Get(ship->ModelUID);
  model->Cost.Money = 1000;
  model->Cost.Conscripts = 0;
  model->Cost.WarSupply = 0;
  ardenia_->SetRemplNumber(ship->GetNationTag(), model->Family, c.pool, true);
  // Ardenia's other stacks are made whole, so that the money paid is the
  // squadron's.
  for (int32_t r = 0; r < ardenia_->Regions->Count(); ++r)
    for (TGroup* other : ardenia_->Regions->Get(r)->Groups)
      if (other != fleet)
        for (int32_t u = 0; u < other->Count(); ++u)
          for (int32_t e = 0; e < other->GetUnit(u)->Count(); ++e)
            other->GetUnit(u)->GetSubUnit(e)->Hits = other->GetUnit(u)->GetSubUnit(e)->MaxHits();
  ardenia_->SetMoney(5000);
  const int32_t money = ardenia_->GetMoney();
  SetRandSeed(5);
  ASSERT_TRUE(game_.Host->AdvancedRecoverHits());
  EXPECT_EQ(ship->Hits, c.expectedHits);
  EXPECT_EQ(money - ardenia_->GetMoney(), c.moneyPaid);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShipRepairTest,
                         ::testing::Values(ShipCase{"PaidWithAssets", 1, false, 0, 0, 60, 200},
                                           ShipCase{"AHumanWarshipNeedsANavalRepairYardUnderEconomyMode2", 2, false, 0,
                                                    0, 40, 0},
                                           ShipCase{"TheComputersWarshipDoesNot", 2, false, 1, 0, 60, 200},
                                           ShipCase{"WithReplacementsAnEmptyPoolStopsTheMend", 1, true, 0, 0, 40, 0},
                                           ShipCase{"WithReplacementsAShipMendsForFree", 1, true, 0, 5, 60, 0}),
                         [](const ::testing::TestParamInfo<ShipCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tolk
