// Control, loyalty, colonial and detection queries of a region, victory point grades and holders, and what losing a structure costs and gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/log.h"
#include "definitions/structures.h"
#include "map/battle_world.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_rule_links.h"
#include "settings/settings.h"

namespace tolk::testing {
namespace {

constexpr int32_t RegionControlVpField = 1;

class RegionControlTest : public BattleWorldTest {
 protected:
  RegionControlTest() {
    green_ = &world_.AddFaction(2, "Green", "GRN");
    world_.Player = red_;  // structures name their owner UID 0 as the player's faction
    ruleLinks_.FactionChangeVP = [this](TFaction& faction, int32_t amount) { vp_[FakeFaction::Of(faction).UID] += amount; };
    ruleLinks_.FactionSetHistory = [this](TFaction& faction, int32_t item, int32_t value) {
      history_.push_back({FakeFaction::Of(faction).UID * 10000 + item, value});
    };
    region_rule_links::SetRegionRuleLinkOverrides(&ruleLinks_);
  }
  ~RegionControlTest() override {
    region_rule_links::SetRegionRuleLinkOverrides(nullptr);
    rulColonialMode = savedColonialMode_;
  }

  // Sets a faction's standing in the region and rebuilds the region's summary.
  void Standing(FakeFaction& faction, int32_t region, int32_t control, int32_t loyalty, int32_t colPen = 0,
                int32_t colStatus = -1) {
    TRegion& record = world_.Record(faction, region);
    record.SetControl(control);
    record.SetLoyalty(loyalty);
    record.ColonialPen = colPen;
    record.ColStatus = colStatus;
    Commons().Update(region, RegionUpdateStructures);
  }

  FakeFaction* green_ = nullptr;
  region_rule_links::TRegionRuleLinkOverrides ruleLinks_;
  std::map<int32_t, int32_t> vp_;                   // faction UID -> victory points gained
  std::vector<std::pair<int32_t, int32_t>> history_;  // faction UID x 10000 + item, value
  int32_t savedColonialMode_ = rulColonialMode;
};

TEST_F(RegionControlTest, ControlAndLoyaltyListsAndTheirLeaders) {
  std::vector<TFaction*> list;
  Standing(*red_, RegionControlVpField, 0, 0);
  Standing(*blue_, RegionControlVpField, 0, 0);
  EXPECT_EQ(Commons().GetControlList(RegionControlVpField, list), 0);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(Commons().GetMaxControlFaction(RegionControlVpField, nullptr), nullptr);

  Standing(*red_, RegionControlVpField, 30, 40);
  Standing(*blue_, RegionControlVpField, 50, 40);
  Standing(*green_, RegionControlVpField, 0, 10);
  EXPECT_EQ(Commons().GetControlList(RegionControlVpField, list), 80);
  EXPECT_EQ(list, (std::vector<TFaction*>{red_->AsFaction(), blue_->AsFaction()}));
  EXPECT_EQ(Commons().GetLoyaltyList(RegionControlVpField, list), 90);
  EXPECT_EQ(list.size(), 3u);
  EXPECT_EQ(Commons().GetControl(RegionControlVpField, blue_->AsFaction()), 50);
  EXPECT_EQ(Commons().GetMaxControlFaction(RegionControlVpField, nullptr), blue_->AsFaction());
  // Only factions at war with the one given take part.
  EXPECT_EQ(Commons().GetMaxControlFaction(RegionControlVpField, blue_->AsFaction()), red_->AsFaction());
  EXPECT_EQ(Commons().GetEnemyControl(red_->AsFaction(), RegionControlVpField), 50);
  // Equal loyalties: the first record wins, and no second is strictly below it.
  red_->AtWarWith.insert(green_->UID);
  blue_->AtWarWith.insert(green_->UID);
  EXPECT_EQ(Commons().GetMaxLoyaltyFaction(RegionControlVpField, green_->UID), red_->AsFaction());
  EXPECT_EQ(Commons().GetSecondLoyaltyFaction(RegionControlVpField, green_->UID), nullptr);
  EXPECT_EQ(Commons().GetSecondLoyaltyFaction(RegionControlVpField, -1), green_->AsFaction());
  // Enemies of Red only: Blue.
  EXPECT_EQ(Commons().GetMaxLoyaltyFaction(RegionControlVpField, red_->UID), blue_->AsFaction());
}

TEST_F(RegionControlTest, PickLoyaltyFactionLeavesOutTheExcludedAndTheDisloyal) {
  Standing(*red_, RegionControlVpField, 0, 60);
  Standing(*blue_, RegionControlVpField, 0, 0);
  Standing(*green_, RegionControlVpField, 0, 20);
  for (uint32_t seed = 1; seed <= 50; ++seed) {
    SetRandSeed(seed);
    EXPECT_EQ(Commons().PickLoyaltyFaction(RegionControlVpField, red_->UID), green_->AsFaction());
  }
  Standing(*green_, RegionControlVpField, 0, 0);
  EXPECT_EQ(Commons().PickLoyaltyFaction(RegionControlVpField, red_->UID), nullptr);
}

TEST_F(RegionControlTest, ColonialLeadersBreakTiesByPenetration) {
  EXPECT_EQ(Commons().GetMaxColStatus(RegionControlVpField), -2);
  Standing(*red_, RegionControlVpField, 0, 0, 20, 3);
  Standing(*blue_, RegionControlVpField, 0, 0, 35, 3);
  Standing(*green_, RegionControlVpField, 0, 0, 50, 1);
  EXPECT_EQ(Commons().GetTopColonialFaction(RegionControlVpField), blue_->AsFaction());
  EXPECT_EQ(Commons().GetMaxColStatus(RegionControlVpField), 3);
  EXPECT_EQ(Commons().GetTopOtherColPenFaction(RegionControlVpField, green_->AsFaction()), blue_->AsFaction());
  EXPECT_EQ(Commons().GetMaxOtherColPen(RegionControlVpField, green_->AsFaction()), 35);
  // Red counts Blue as an enemy: only its own and Green's penetration.
  EXPECT_EQ(Commons().GetNonEnemyColPen(red_->AsFaction(), RegionControlVpField), 70);
  rulColonialMode = 1;
  // The top colonist owns the region only from status 5 on.
  EXPECT_EQ(Commons().GetColonialOwner(RegionControlVpField), nullptr);
  EXPECT_TRUE(Commons().IsUncolonized(RegionControlVpField));
  Standing(*blue_, RegionControlVpField, 0, 0, 101, 5);
  EXPECT_EQ(Commons().GetColonialOwner(RegionControlVpField), blue_->AsFaction());
  EXPECT_FALSE(Commons().IsUncolonized(RegionControlVpField));
}

TEST_F(RegionControlTest, DetectionReachesOneStepIntoNeighboursOneLevelWeaker) {
  constexpr int32_t Beyond = 2;  // linked to the field
  for (const int32_t region : {0, RegionControlVpField, Beyond, 3}) Standing(*red_, region, 0, 0);
  for (const int32_t region : {0, RegionControlVpField, Beyond, 3})
    Commons().GetRegionInfos(region, red_->AsFaction())->DetectLandCache = 0;
  Commons().GetRegionInfos(Beyond, red_->AsFaction())->DetectLandCache = 5;
  world_.Record(*red_, RegionControlVpField).AirRecoMod = 1;
  EXPECT_EQ(Commons().GetRawDetection(RegionControlVpField, red_->AsFaction(), DetectLand), 0);
  EXPECT_EQ(Commons().GetDetectionLevel(RegionControlVpField, red_->AsFaction(), DetectLand), 4 + 1);
  EXPECT_EQ(Commons().GetDetectionLevel(Beyond, red_->AsFaction(), DetectLand), 5);
  EXPECT_EQ(Commons().GetRawDetection(RegionControlVpField, red_->AsFaction(), 1), 0);  // no such medium
}

// A faction without records of the region and its neighbours gets them from
// the first question; the region's record, made before its neighbours', is
// the one whose air reconnaissance counts, then and later.
TEST_F(RegionControlTest, DetectionMakesTheRecordsItReadsAndCountsTheRegionsAirReconnaissance) {
  constexpr int32_t Beyond = 2;  // linked to the field
  ASSERT_EQ(green_->Regions->Fetch(RegionControlVpField, false), nullptr);
  ASSERT_EQ(green_->Regions->Fetch(Beyond, false), nullptr);
  EXPECT_EQ(Commons().GetDetectionLevel(RegionControlVpField, green_->AsFaction(), DetectLand), 0);
  TRegion* field = green_->Regions->Fetch(RegionControlVpField, false);
  ASSERT_NE(field, nullptr);
  EXPECT_NE(green_->Regions->Fetch(Beyond, false), nullptr);
  field->AirRecoMod = 2;
  EXPECT_EQ(Commons().GetDetectionLevel(RegionControlVpField, green_->AsFaction(), DetectLand), 2);
  EXPECT_EQ(Commons().GetDetectionLevel(Beyond, green_->AsFaction(), DetectLand), 0);
}

// A pass that keeps each region's record and standing in a memo answers as the plain question does, for every
// region and medium, for a faction with standing and for one whose records the pass itself makes; a memo handed to
// another faction drops what it kept for the first.
TEST_F(RegionControlTest, DetectionKeptForAPassAnswersAsThePlainQuestion) {
  constexpr int32_t Beyond = 2;  // linked to the field
  const int32_t regions = Commons().Count();
  for (int32_t region = 0; region < regions; ++region) Standing(*red_, region, 0, 0);
  const int32_t landSea[][2] = {{0, 1}, {3, 0}, {6, 2}, {1, 4}};  // by region, then every fourth
  for (int32_t region = 0; region < regions; ++region) {
    ASSERT_NE(Commons().GetRegionInfos(region, red_->AsFaction()), nullptr);
    // Every standing of the region, whoever's, has its detection set: this world does not work it out.
    for (const auto& infos : Commons().Get(region)->Infos) {
      infos->DetectLandCache = landSea[region % 4][0];
      infos->DetectSeaCache = landSea[region % 4][1];
    }
  }
  world_.Record(*red_, RegionControlVpField).AirRecoMod = 1;
  world_.Record(*red_, Beyond).AirRecoMod = 3;

  struct Case {
    FakeFaction* faction;
    int32_t medium;
  };
  const Case cases[] = {{red_, DetectLand}, {red_, DetectSea}, {red_, 1}, {green_, DetectLand}, {green_, DetectSea}};
  TDetectionMemo memo;  // one memo throughout: red's, then green's
  for (const Case& c : cases) {
    for (int32_t region = 0; region < regions; ++region) {
      // Asked twice through the memo (found, then kept) before the plain question: the records a pass makes are the
      // plain question's, so it finds them made.
      const int32_t first = Commons().GetDetectionLevel(region, *c.faction->AsFaction(), c.medium, memo);
      const int32_t kept = Commons().GetDetectionLevel(region, *c.faction->AsFaction(), c.medium, memo);
      const int32_t plain = Commons().GetDetectionLevel(region, c.faction->AsFaction(), c.medium);
      EXPECT_EQ(first, plain) << c.faction->UID << " " << c.medium << " " << region;
      EXPECT_EQ(kept, plain) << c.faction->UID << " " << c.medium << " " << region;
    }
  }
  EXPECT_EQ(Commons().GetDetectionLevel(Beyond, *red_->AsFaction(), DetectLand, memo),
            Commons().GetDetectionLevel(Beyond, red_->AsFaction(), DetectLand));
  EXPECT_EQ(memo.Faction, red_->AsFaction());
  // Green has records everywhere now, made by the memo's questions; the air reconnaissance of a kept record is read
  // as it stands.
  for (int32_t region = 0; region < regions; ++region) EXPECT_NE(green_->Regions->Fetch(region, false), nullptr);
  const int32_t before = Commons().GetDetectionLevel(Beyond, *green_->AsFaction(), DetectLand, memo);
  world_.Record(*green_, Beyond).AirRecoMod += 2;
  EXPECT_EQ(Commons().GetDetectionLevel(Beyond, *green_->AsFaction(), DetectLand, memo), before + 2);
  EXPECT_EQ(Commons().GetDetectionLevel(RegionControlVpField, *red_->AsFaction(), DetectLand, memo),
            Commons().GetDetectionLevel(RegionControlVpField, red_->AsFaction(), DetectLand));
}

// A memo keeps each region's land and sea detection apart, for the neighbours of every region asked after: asked
// sea then land, region after region and twice over, every answer is the plain question's; a memo handed to
// another faction and back reads the standings again as they stand then.
TEST_F(RegionControlTest, DetectionKeptByMediumAnswersAsThePlainQuestion) {
  const int32_t regions = Commons().Count();
  for (int32_t region = 0; region < regions; ++region) Standing(*red_, region, 0, 0);
  const int32_t landSea[][2] = {{0, 5}, {4, 0}, {2, 2}, {0, 0}, {7, 1}};
  const auto setDetections = [&](int32_t shift) {
    for (int32_t region = 0; region < regions; ++region)
      for (const auto& infos : Commons().Get(region)->Infos) {
        infos->DetectLandCache = landSea[(region + shift) % 5][0];
        infos->DetectSeaCache = landSea[(region + shift) % 5][1];
      }
  };
  const auto expectPlain = [&](TDetectionMemo& memo, const char* when) {
    for (int32_t region = 0; region < regions; ++region)
      for (const int32_t medium : {DetectSea, DetectLand})
        EXPECT_EQ(Commons().GetDetectionLevel(region, *red_->AsFaction(), medium, memo),
                  Commons().GetDetectionLevel(region, red_->AsFaction(), medium))
            << when << " " << region << " " << medium;
  };
  setDetections(0);
  TDetectionMemo memo;
  expectPlain(memo, "found");
  expectPlain(memo, "kept");
  ASSERT_FALSE(memo.Raw.empty());
  setDetections(2);
  Commons().GetDetectionLevel(RegionControlVpField, *green_->AsFaction(), DetectLand, memo);
  expectPlain(memo, "handed back");
}

// The whole level kept for a region answers as the plain question, asked again and again, for each medium and for
// a faction with standing and one whose records the pass makes; handing the memo to another faction drops the
// levels of the first. A region outside the table, whose question reports, is never kept: each ask reports again.
TEST_F(RegionControlTest, DetectionLevelsKeptForAPassAnswerAsThePlainQuestion) {
  const int32_t regions = Commons().Count();
  for (int32_t region = 0; region < regions; ++region) Standing(*red_, region, 0, 0);
  const int32_t landSea[][2] = {{0, 1}, {3, 0}, {6, 2}, {1, 4}};
  for (int32_t region = 0; region < regions; ++region)
    for (const auto& infos : Commons().Get(region)->Infos) {
      infos->DetectLandCache = landSea[region % 4][0];
      infos->DetectSeaCache = landSea[region % 4][1];
    }
  world_.Record(*red_, RegionControlVpField).AirRecoMod = 1;
  TDetectionMemo memo;
  for (FakeFaction* faction : {red_, green_, red_}) {
    for (int32_t medium : {DetectLand, 1, DetectSea}) {
      for (int32_t region = 0; region < regions; ++region) {
        const int32_t first = Commons().GetKeptDetectionLevel(region, *faction->AsFaction(), medium, memo);
        const int32_t kept = Commons().GetKeptDetectionLevel(region, *faction->AsFaction(), medium, memo);
        const int32_t plain = Commons().GetDetectionLevel(region, faction->AsFaction(), medium);
        EXPECT_EQ(first, plain) << faction->UID << " " << medium << " " << region;
        EXPECT_EQ(kept, plain) << faction->UID << " " << medium << " " << region;
      }
    }
    EXPECT_EQ(memo.Faction, faction->AsFaction());
  }
  EXPECT_FALSE(memo.Levels.empty());
  // A level kept stands for the pass; a memo of another faction in between drops it.
  const int32_t before = Commons().GetKeptDetectionLevel(RegionControlVpField, *red_->AsFaction(), DetectLand, memo);
  world_.Record(*red_, RegionControlVpField).AirRecoMod += 2;
  EXPECT_EQ(Commons().GetKeptDetectionLevel(RegionControlVpField, *red_->AsFaction(), DetectLand, memo), before);
  Commons().GetKeptDetectionLevel(RegionControlVpField, *green_->AsFaction(), DetectLand, memo);
  EXPECT_EQ(Commons().GetKeptDetectionLevel(RegionControlVpField, *red_->AsFaction(), DetectLand, memo), before + 2);

  const size_t lines = LogBuffers[ChannelMain].size();
  Commons().GetDetectionLevel(regions, red_->AsFaction(), DetectLand);
  const size_t perAsk = LogBuffers[ChannelMain].size() - lines;
  ASSERT_GT(perAsk, 0u) << "a region outside the table reports";
  for (int32_t ask = 1; ask <= 2; ++ask) {
    Commons().GetKeptDetectionLevel(regions, *red_->AsFaction(), DetectLand, memo);
    EXPECT_EQ(LogBuffers[ChannelMain].size(), lines + perAsk * static_cast<size_t>(ask + 1)) << ask;
  }
}

TEST_F(RegionControlTest, VictoryPointGrades) {
  const std::pair<int32_t, int32_t> grades[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {5, 2}, {6, 3}, {40, 3}, {-4, 1}};
  for (const auto& [vp, grade] : grades) EXPECT_EQ(TRegionCmns::GetVPLevel(vp), grade) << vp;
  EXPECT_EQ(region_rule_links::VPLevel(4), 2);
}

TEST_F(RegionControlTest, TheOwnerHoldsVictoryPointsOnlyWhenLoyalOrHoldingGroundUnderTheLoyaltyRule) {
  TRegionCmn& common = *Commons().Get(RegionControlVpField);
  common.VP = 3;
  common.Owner = red_->AsFaction();
  Standing(*red_, RegionControlVpField, 100, 40);
  bool loyaltyRule = true;
  world_.Links.GameLoyaltyRule = [&loyaltyRule] { return loyaltyRule; };
  EXPECT_EQ(Commons().GetVPHolder(RegionControlVpField), nullptr);
  EXPECT_EQ(Commons().GetFactionVP(red_->AsFaction(), RegionControlVpField), 0);
  EXPECT_EQ(Commons().GetFactionVP(blue_->AsFaction(), RegionControlVpField), 0);
  // A loyal population is enough.
  Standing(*red_, RegionControlVpField, 100, 51);
  EXPECT_EQ(Commons().GetVPHolder(RegionControlVpField), red_->AsFaction());
  Standing(*red_, RegionControlVpField, 100, 40);
  // So is a unit of a class that holds ground (the infantry's class 0).
  TGroup& holders = Stack(*red_, RegionControlVpField, 10, psDefensive);
  EXPECT_EQ(Commons().GetVPHolder(RegionControlVpField), red_->AsFaction());
  EXPECT_EQ(Commons().GetFactionVP(red_->AsFaction(), RegionControlVpField), 3);
  // Without the loyalty rule the owner always holds them; a blocked region has no holder.
  world_.Record(*red_, RegionControlVpField).DetachGroup(&holders, true);
  EXPECT_EQ(Commons().GetVPHolder(RegionControlVpField), nullptr);
  loyaltyRule = false;
  EXPECT_EQ(Commons().GetVPHolder(RegionControlVpField), red_->AsFaction());
  common.BlockState = 1;
  EXPECT_EQ(Commons().GetVPHolder(RegionControlVpField), nullptr);
  EXPECT_EQ(Commons().GetTotalVP(), 0);
  TIntList regions;
  EXPECT_EQ(Commons().GetVPRegionsOnMap(regions), 3);  // blocked regions still listed
  EXPECT_EQ(regions.Count(), 1);
  common.BlockState = 0;
  Commons().BuildVPInfos();
  ASSERT_EQ(Commons().VPInfos.Count(), 1);
  EXPECT_EQ(Commons().VPInfos.Get(0)->RegionUID, RegionControlVpField);
  EXPECT_EQ(Commons().VPInfos.Get(0)->HolderUID, red_->UID);
  EXPECT_EQ(Commons().VPInfos.Get(0)->VP, 3);
}

TEST_F(RegionControlTest, ImportanceAddsStructuresVictoryPointsDevelopmentTransportAndPeople) {
  ruleLinks_.FactionObjectiveValue = [](const TFaction&, int32_t) { return 0; };
  StrucDefs->Get(FortDef)->VPGainOnStcBuilt = 0;
  world_.AddStructure(*red_, RegionControlVpField, FortDef, 3);
  TRegionCmn& common = *Commons().Get(RegionControlVpField);
  common.VP = 2;
  common.Development = 24;
  common.TransportLvl = 131;
  common.PopTotal = 120;
  // 2 x 3 / 2 for the fort, 20 for the points, 24 / 5, 18 for the railroad, 120 / 50.
  EXPECT_EQ(Commons().GetRegionImportance(RegionControlVpField), 3 + 20 + 4 + 18 + 2);
  TIntList regions;
  EXPECT_EQ(Commons().GetMostImportantRegion(regions), -1);
  regions.Add(0);
  regions.Add(3);
  EXPECT_EQ(Commons().GetMostImportantRegion(regions), 0);  // equal importance: the first
  regions.Add(RegionControlVpField);
  EXPECT_EQ(Commons().GetMostImportantRegion(regions), RegionControlVpField);
}

TEST_F(RegionControlTest, LosingAStructureMovesVictoryPointsWithAFortBonusWhenCaptured) {
  TStrucDef* fortDef = StrucDefs->Get(FortDef);
  struct Case {
    const char* name;
    int32_t lossVP, gainVP;
    bool captured;
    int32_t loserChange, captorChange;
  } cases[] = {
      {"a level-3 fort captured", 10, 20, true, -25, 35},
      {"the same fort destroyed", 10, 20, false, -10, 0},
      {"a fort worth no loss moves nothing, not even the bonus", 0, 20, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vp_.clear();
    history_.clear();
    fortDef->VPLossOnStcLost = c.lossVP;
    fortDef->VPGainOnStcBuilt = c.gainVP;
    TStructure& fort = world_.AddStructure(*red_, RegionControlVpField, FortDef, 3);
    fort.ApplyLossEffects(c.captured ? blue_->AsFaction() : nullptr);
    EXPECT_EQ(vp_[red_->UID], c.loserChange);
    EXPECT_EQ(vp_[blue_->UID], c.captorChange);
    if (c.lossVP != 0) {
      ASSERT_FALSE(history_.empty());
      EXPECT_EQ(history_[0], std::make_pair(red_->UID * 10000 + 1054, c.loserChange));
    } else {
      EXPECT_TRUE(history_.empty());
    }
    world_.Record(*red_, RegionControlVpField).RemoveStruc(&fort);
  }
}

TEST_F(RegionControlTest, LosingAStructureCostsColonialPenetrationUnlessColonisationIsComplete) {
  TStrucDef* fortDef = StrucDefs->Get(FortDef);
  fortDef->CPLossOnStcLost = 15;
  struct Case {
    int32_t colonialMode, before, after;
  } cases[] = {{1, 40, 25}, {1, 101, 101}, {0, 40, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before * 10 + c.colonialMode);
    rulColonialMode = c.colonialMode;
    TRegion& record = world_.Record(*red_, RegionControlVpField);
    record.ColonialPen = c.before;
    TStructure& fort = world_.AddStructure(*red_, RegionControlVpField, FortDef, 1);
    fort.ApplyLossEffects(nullptr);
    EXPECT_EQ(record.ColonialPen, c.after);
    record.RemoveStruc(&fort);
  }
}

}  // namespace
}  // namespace tolk::testing
