// A stack's arrival in a region and the sound of its march: the pillage of an enemy region by irregulars, its reward, the move sound by the stack's make-up and its way of travel, the enemies that keep a stack out of its city, and the box queries of the stack's region.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "forces/group.h"
#include "forces/group_move_sound.h"
#include "forces/movement_links.h"
#include "map/battle_world.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk::testing {
namespace {

constexpr int32_t StackArrivalField = 1;
constexpr int32_t StackArrivalSea = 4;
// Models by class (irregulars 1, cavalry 3, guns 4) and a train (family 66),
// and their definitions; the battle world's line brigade is definition 0.
constexpr int32_t Partisan = 4, Trooper = 5, StackArrivalGun = 6, Train = 7;
constexpr int32_t LineBrigadeDef = 0, PartisanDef = 3, TroopDef = 4, StackArrivalBatteryDef = 5, TrainDef = 6;

class StackArrivalTest : public BattleWorldTest {
 protected:
  StackArrivalTest() {
    AddModel(Partisan, "Partisans", 21, 10, LandKind)->ModelClass = 1;
    AddModel(Trooper, "Troopers", 22, 10, LandKind)->ModelClass = 3;
    AddModel(StackArrivalGun, "Field guns", 23, 10, LandKind)->ModelClass = 4;
    AddModel(Train, "Armoured train", 66, 10, LandKind);
    AddDef(PartisanDef, "Partisan Band", {{Partisan, 2}});
    AddDef(TroopDef, "Dragoons", {{Trooper, 2}});
    AddDef(StackArrivalBatteryDef, "Battery", {{StackArrivalGun, 2}});
    AddDef(TrainDef, "Train", {{Train, 1}});
    moveLinks_.FactionRewardPillage = [this](int32_t factionUID) { rewarded_.push_back(factionUID); };
    moveLinks_.FactionHasDockableHarbor = [](int32_t, int32_t) { return false; };
    moveLinks_.GroupArrivalRules = [](TGroup&) { return false; };
    moveLinks_.FactionCanUseRailBetween = [this](int32_t, int32_t, int32_t, bool) { return railOpen_; };
    movement_links::SetMovementLinkOverrides(&moveLinks_);
  }
  ~StackArrivalTest() override { movement_links::SetMovementLinkOverrides(nullptr); }

  // A stack of the faction holding one unit of each definition listed.
  TGroup& Mixed(FakeFaction& faction, int32_t region, int32_t uid, int32_t posture, std::vector<int32_t> defs) {
    TGroup& stack = Stack(faction, region, uid, posture, 0);
    for (int32_t def : defs) {
      TUnit* unit = stack.CreateUnit(def, -2, 2, "_genName");
      EXPECT_NE(unit, nullptr);
      if (unit) unit->CreateSubUnitsFromDef(-1, -1, -1, 0);
    }
    stack.KindCache = -1;
    return stack;
  }

  movement_links::TMovementLinkOverrides moveLinks_;
  std::vector<int32_t> rewarded_;
  bool railOpen_ = false;
};

// One arrival of a stack of Red in a region and what it should leave behind.
struct PillageCase {
  const char* name;
  int32_t region = StackArrivalField;
  int32_t def = PartisanDef;
  int32_t posture = psOffensive;
  int32_t holder = 1;  // the UID of the region's owner (Blue 1, Red 0), -1 none
  const char* holderName = "Blue";
  bool alreadyPillaged = false;
  bool enemyPresent = false;
  bool structures = false;
  int32_t forageAfter = 1;
  bool rewarded = false;
};

class PillageTest : public StackArrivalTest, public ::testing::WithParamInterface<PillageCase> {};

TEST_P(PillageTest, IrregularsPillageOnlyAnUncontestedEnemyLandRegion) {
  const PillageCase& c = GetParam();
  blue_->Name = c.holderName;
  if (c.structures) world_.AddStructure(*blue_, c.region, FarmDef);
  if (c.enemyPresent) Stack(*blue_, c.region, 20, psDefensive);
  TGroup& raiders = Mixed(*red_, c.region, 10, c.posture, {c.def});
  // The holder is set once the stacks stand there: their arrival refreshes the region.
  TRegionCmn* common = Commons().Get(c.region);
  ASSERT_NE(common, nullptr);
  common->Owner = c.holder == blue_->UID ? blue_->AsFaction() : c.holder == red_->UID ? red_->AsFaction() : nullptr;
  common->Forage = c.alreadyPillaged ? 1 : 0;
  EXPECT_FALSE(raiders.TriggerGameRulesOnArrival());
  EXPECT_EQ(common->Forage, c.forageAfter);
  EXPECT_EQ(rewarded_, c.rewarded ? std::vector<int32_t>{red_->UID} : std::vector<int32_t>{});
}

INSTANTIATE_TEST_SUITE_P(
    Arrivals, PillageTest,
    ::testing::Values(
        PillageCase{.name = "IrregularsInAnEnemyRegionNobodyContests"},
        PillageCase{.name = "ARegionWithStructuresRewardsTheFaction", .structures = true, .rewarded = true},
        PillageCase{.name = "LineTroopsDoNotPillage", .def = LineBrigadeDef, .forageAfter = 0},
        PillageCase{.name = "APassiveStackDoesNotPillage", .posture = psPassive, .forageAfter = 0},
        PillageCase{.name = "ItsOwnRegionIsLeftAlone", .holder = 0, .forageAfter = 0},
        PillageCase{.name = "ARegionWithoutHolderIsLeftAlone", .holder = -1, .forageAfter = 0},
        PillageCase{.name = "AHolderNamedEeIsLeftAlone", .holderName = "ee", .forageAfter = 0},
        PillageCase{.name = "APillagedRegionIsNotPillagedAgain", .alreadyPillaged = true, .structures = true},
        PillageCase{.name = "AnEnemyStackInTheRegionStopsIt", .enemyPresent = true, .forageAfter = 0},
        PillageCase{.name = "WaterIsNeverPillaged", .region = StackArrivalSea, .forageAfter = 0}),
    [](const ::testing::TestParamInfo<PillageCase>& info) { return std::string(info.param.name); });

TEST_F(StackArrivalTest, TheMoveSoundFollowsTheStacksMakeUpAndItsWayOfTravel) {
  struct Case {
    const char* name;
    std::vector<int32_t> defs;
    bool railOrder;
    bool railOpen;
    const char* sound;
  } cases[] = {
      {"an empty stack", {}, false, false, "$sndMoveInf"},
      {"a few line brigades", {BrigadeDef, BrigadeDef}, false, false, "$sndMoveInf"},
      {"eight line brigades", std::vector<int32_t>(8, BrigadeDef), false, false, "$sndMoveBig"},
      {"guns make half", {StackArrivalBatteryDef, BrigadeDef}, false, false, "$sndMoveBig"},
      {"guns make less than half", {StackArrivalBatteryDef, BrigadeDef, BrigadeDef}, false, false, "$sndMoveInf"},
      {"cavalry makes half", {TroopDef, BrigadeDef}, false, false, "$sndMoveCav"},
      {"guns win over cavalry", {TroopDef, StackArrivalBatteryDef}, false, false, "$sndMoveBig"},
      {"irregulars make half", {PartisanDef, BrigadeDef}, false, false, "$sndMoveIrreg"},
      {"by rail, few trains", {TrainDef, BrigadeDef}, true, true, "$sndRailFew"},
      {"by rail, trains and leaders make 80 percent", {TrainDef, TrainDef, TrainDef, LeaderDef, BrigadeDef}, true,
       true, "$sndRailLot"},
      {"by rail, no train at all", {LeaderDef}, true, true, "$sndRailFew"},
      {"a rail order where no rail leads", {TrainDef}, true, false, "$sndMoveInf"},
      {"trains without a rail order", {TrainDef}, false, true, "$sndMoveInf"},
  };
  int32_t uid = 100;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    railOpen_ = c.railOpen;
    TGroup& stack = Mixed(*red_, StackArrivalField, uid++, psDefensive, c.defs);
    if (c.railOrder) stack.Orders.Add(soRailMove);
    EXPECT_EQ(MoveSoundName(stack), c.sound);
  }
  // The name is looked up in the media library for its index.
  std::vector<std::string> asked;
  moveLinks_.SoundIndex = [&asked](const std::string& name) {
    asked.push_back(name);
    return 7;
  };
  railOpen_ = false;
  EXPECT_EQ(Mixed(*red_, StackArrivalField, uid++, psDefensive, {TroopDef}).GetMoveSound(), 7);
  EXPECT_EQ(asked, std::vector<std::string>{"$sndMoveCav"});
}

TEST_F(StackArrivalTest, OnlyActiveEnemyLandUnitsOutsideTheCityKeepAStackFromShelteringThere) {
  EXPECT_EQ(movement_links::RegionEnemyLandUnits(red_->UID, StackArrivalField), 0);
  Stack(*blue_, StackArrivalField, 20, psPassive, 2);               // passive: left out
  Stack(*blue_, StackArrivalField, 21, psDefensive, 1, LeaderDef);  // a leader alone: left out
  Stack(*blue_, StackArrivalField, 22, psDefensive, 2).InStructure = 1;  // inside the structure: left out
  EXPECT_EQ(movement_links::RegionEnemyLandUnits(red_->UID, StackArrivalField), 0);
  Stack(*blue_, StackArrivalField, 23, psOffensive, 2);
  Stack(*red_, StackArrivalField, 10, psOffensive, 3);  // its own units never count
  EXPECT_EQ(movement_links::RegionEnemyLandUnits(red_->UID, StackArrivalField), 2);
  EXPECT_EQ(movement_links::RegionEnemyLandUnits(blue_->UID, StackArrivalField), 3);
}

TEST_F(StackArrivalTest, TheBoxQueriesAnswerForTheFactionsRecordOfTheStacksRegion) {
  TGroup& fleet = Stack(*red_, StackArrivalField, 10, psDefensive);
  world_.Record(*red_, StackArrivalField);
  const int32_t mode = rulCommerceMode;
  rulCommerceMode = 2;  // a trade hub is both boxes
  for (const bool hub : {false, true}) {
    SCOPED_TRACE(hub);
    RegionDefs->Get(StackArrivalField)->IsTradeHub = hub;
    EXPECT_EQ(fleet.IsBlockadeBox(red_->AsFaction()), hub);
    EXPECT_EQ(fleet.IsConvoyBox(red_->AsFaction()), hub);
    // Without a faction there is no record to ask.
    EXPECT_FALSE(fleet.IsBlockadeBox(nullptr));
    EXPECT_FALSE(fleet.IsConvoyBox(nullptr));
  }
  rulCommerceMode = mode;
}

}  // namespace
}  // namespace tolk::testing
