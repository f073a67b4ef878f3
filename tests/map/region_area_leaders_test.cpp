// The leaders a faction's stacks of an area answer to: the best holder of an ability kind, and the prevailing commander.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "definitions/abilities.h"
#include "forces/detection_links.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "map/areas.h"
#include "map/battle_world.h"
#include "map/region_common.h"
#include "support/test_services.h"

namespace tolk::testing {
namespace {

constexpr int32_t RegionAreaLeadersField = 1;
constexpr int32_t Neighbour = 2;
constexpr int32_t Outside = 0;  // a region beyond the area
constexpr int32_t TheArea = 0;  // Field and Neighbour
constexpr int32_t UnknownArea = 7;
constexpr int32_t ScoutingKind = 9;

class RegionAreaLeadersTest : public BattleWorldTest {
 protected:
  RegionAreaLeadersTest() {
    auto areas = std::make_unique<TAreas>();
    auto area = std::make_unique<TArea>();
    area->UID = TheArea;
    area->Add(RegionAreaLeadersField);
    area->Add(Neighbour);
    areas->Add(std::move(area));
    Areas = std::move(areas);
    // The stacks' own leader records of the kind, by stack UID.
    detection_.GroupBestLeaderAbility = [this](const TGroup& group, int32_t kind, TSubUnit*) -> TAbiSubU* {
      if (kind != ScoutingKind) return nullptr;
      auto it = stackAbilities_.find(group.UID);
      return it == stackAbilities_.end() ? nullptr : it->second.get();
    };
    detection_links::SetDetectionLinkOverrides(&detection_);
    abilityDef_.Kind = ScoutingKind;
    abilityDef_.Appliance = AbiApplyGroup;
  }
  ~RegionAreaLeadersTest() override {
    detection_links::SetDetectionLinkOverrides(nullptr);
    Areas.reset();
  }

  // A stack of the faction made of one leader alone; its leader's rank is
  // the model's 2 plus rankBonus.
  TSubUnit* LeaderStack(FakeFaction& faction, int32_t region, int32_t uid, int32_t rankBonus = 0) {
    TGroup& stack = Stack(faction, region, uid, psDefensive, 1, LeaderDef);
    TSubUnit* leader = stack.GetUnit(0)->GetLeader();
    EXPECT_NE(leader, nullptr);
    if (leader) leader->RankMod = rankBonus;
    return leader;
  }

  // The stack's leader record of the scouting kind at the level; none for -1.
  void SetStackAbility(int32_t stackUID, int32_t level) {
    if (level < 0) {
      stackAbilities_.erase(stackUID);
      return;
    }
    auto ability = std::make_unique<TAbiSubU>();
    ability->Def = &abilityDef_;
    ability->Level = level;
    stackAbilities_[stackUID] = std::move(ability);
  }

  // The leader's own ability of the scouting kind with stack scope.
  void GiveOwnAbility(TSubUnit& leader, int32_t level) {
    leader.Abilities.clear();
    auto ability = std::make_unique<TAbiSubU>();
    ability->Def = &abilityDef_;
    ability->Level = level;
    leader.Abilities.push_back(std::move(ability));
  }

  detection_links::TDetectionLinkOverrides detection_;
  std::map<int32_t, std::unique_ptr<TAbiSubU>> stackAbilities_;
  TAbiDef abilityDef_;
};

TEST_F(RegionAreaLeadersTest, TheHighestAbilityLevelInTheAreaWinsAndTheFirstMetWinsATie) {
  TSubUnit* fieldLeader = LeaderStack(*red_, RegionAreaLeadersField, 10);
  TSubUnit* neighbourLeader = LeaderStack(*red_, Neighbour, 11);
  LeaderStack(*red_, Outside, 12);   // outside the area
  LeaderStack(*blue_, RegionAreaLeadersField, 20);    // another faction's
  Stack(*red_, RegionAreaLeadersField, 13, psOffensive, 1);  // no leader: its record is never read
  SetStackAbility(12, 9);
  SetStackAbility(20, 9);
  SetStackAbility(13, 9);
  struct Case {
    const char* name;
    int32_t fieldLevel, neighbourLevel;  // -1: the stack has no record of the kind
    int32_t neighbourOwnLevel;           // the neighbour leader's own ability, 0 none
    TSubUnit* expected;
  };
  const Case cases[] = {
      {"the higher level", 2, 3, 0, neighbourLeader},
      {"a tie goes to the first region's stack", 3, 3, 0, fieldLeader},
      {"a level of 0 never wins", 0, 0, 0, nullptr},
      {"no record anywhere", -1, -1, 0, nullptr},
      {"the leader's own ability stands in for a missing stack record", 2, -1, 4, neighbourLeader},
      {"a lower own ability loses", 2, -1, 1, fieldLeader},
      {"the stack record goes before the leader's own ability", 2, 1, 4, fieldLeader},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetStackAbility(10, c.fieldLevel);
    SetStackAbility(11, c.neighbourLevel);
    neighbourLeader->Abilities.clear();
    if (c.neighbourOwnLevel > 0) GiveOwnAbility(*neighbourLeader, c.neighbourOwnLevel);
    EXPECT_EQ(Commons().GetLeaderByAbiInArea(TheArea, red_->UID, ScoutingKind), c.expected);
  }
  // Another kind finds no record.
  EXPECT_EQ(Commons().GetLeaderByAbiInArea(TheArea, red_->UID, ScoutingKind + 1), nullptr);
}

TEST_F(RegionAreaLeadersTest, ThePrevailingLeaderOfTheFactionsStacksOfTheKind) {
  TSubUnit* fieldLeader = LeaderStack(*red_, RegionAreaLeadersField, 10);
  TSubUnit* neighbourLeader = LeaderStack(*red_, Neighbour, 11, 1);  // rank 3
  LeaderStack(*red_, Outside, 12, 5);  // outside the area
  TSubUnit* blueLeader = LeaderStack(*blue_, RegionAreaLeadersField, 20, 5);  // another faction's
  Stack(*red_, RegionAreaLeadersField, 13, psOffensive, 2);  // no leader: no candidate
  EXPECT_EQ(Commons().GetLeaderByPrevalence(TheArea, red_->UID, false, LandKind), neighbourLeader);
  EXPECT_EQ(Commons().GetLeaderByPrevalence(TheArea, blue_->UID, false, LandKind), blueLeader);
  EXPECT_EQ(Commons().GetLeaderByPrevalence(TheArea, red_->UID, false, NavalKind), nullptr);
  // Equal rank and seniority: the first met stays.
  neighbourLeader->RankMod = 0;
  EXPECT_EQ(Commons().GetLeaderByPrevalence(TheArea, red_->UID, false, LandKind), fieldLeader);
  // Equal rank: the lower seniority figure prevails.
  fieldLeader->SeniorityMod = 3;
  neighbourLeader->SeniorityMod = 1;
  EXPECT_EQ(Commons().GetLeaderByPrevalence(TheArea, red_->UID, false, LandKind), neighbourLeader);
  // No headquarters among them: nobody with the HQ flag.
  EXPECT_EQ(Commons().GetLeaderByPrevalence(TheArea, red_->UID, true, LandKind), nullptr);
}

TEST_F(RegionAreaLeadersTest, AHeadquartersLeaderPrevailsOverAHigherRank) {
  TSubUnit* seniorLeader = LeaderStack(*red_, RegionAreaLeadersField, 10, 2);  // rank 4, no headquarters
  TSubUnit* hqLeader = LeaderStack(*red_, Neighbour, 11);
  TGroup* hq = hqLeader->GetGroup();
  ASSERT_NE(hq, nullptr);
  hq->SetGHQStackIndex(0);
  hq->GetUnit(0)->HQTag = "First Army";
  ASSERT_EQ(hq->GetHQLeader(), hqLeader);
  // With the flag only headquarters leaders are candidates; without it the
  // commanders compete, and the headquarters one still comes first.
  EXPECT_EQ(Commons().GetLeaderByPrevalence(TheArea, red_->UID, true, LandKind), hqLeader);
  EXPECT_EQ(Commons().GetLeaderByPrevalence(TheArea, red_->UID, false, LandKind), hqLeader);
  hq->SetGHQStackIndex(-1);
  EXPECT_EQ(Commons().GetLeaderByPrevalence(TheArea, red_->UID, false, LandKind), seniorLeader);
}

// While the area's stacks are kept, each ask gets the answer of the full walk: a stack is the faction's by its own
// UID, whichever faction's list holds it; a stack listed in two regions is met twice; the first met wins a tie; a
// faction without a stack there gets none; an area with a region outside the table, and a faction not listed at the
// start, are walked in full, the region reported at every ask.
TEST_F(RegionAreaLeadersTest, KeptAreaStacksGiveTheFullWalksAnswer) {
  constexpr int32_t BrokenArea = 1;  // Field, then a region outside the table
  constexpr int32_t Stranger = -3;   // a faction UID without stacks, below the others
  auto broken = std::make_unique<TArea>();
  broken->UID = BrokenArea;
  broken->Add(RegionAreaLeadersField);
  broken->Add(999);
  ASSERT_GE(Areas->Add(std::move(broken)), 0);
  TSubUnit* fieldLeader = LeaderStack(*red_, RegionAreaLeadersField, 10);
  TSubUnit* neighbourLeader = LeaderStack(*red_, Neighbour, 11);
  TSubUnit* blueLeader = LeaderStack(*blue_, RegionAreaLeadersField, 20);
  TSubUnit* turnedLeader = LeaderStack(*red_, Neighbour, 12);  // held by red's list, blue's by its UID
  turnedLeader->GetGroup()->FactionUID = blue_->UID;
  TGroup* twice = neighbourLeader->GetGroup();
  ASSERT_GE(Commons().Fetch(RegionAreaLeadersField)->Groups->Add(twice), 0);  // met first in Field
  struct Case {
    const char* name;
    int32_t level10, level11, level20, level12;  // -1: no record
    int32_t area, factionUID;
    bool listed;  // the faction is among the kept ones
    TSubUnit* expected;
  };
  const Case cases[] = {
      {"the higher level", 2, 3, -1, 9, TheArea, red_->UID, true, neighbourLeader},
      {"a tie: the first met in Field", 3, 3, -1, 9, TheArea, red_->UID, true, fieldLeader},
      {"one level below", 3, 2, -1, 9, TheArea, red_->UID, true, fieldLeader},
      {"a stack in another faction's list counts for its own", -1, -1, 2, 3, TheArea, blue_->UID, true, turnedLeader},
      {"a tie: the Field stack before the Neighbour one", -1, -1, 3, 3, TheArea, blue_->UID, true, blueLeader},
      {"no stack in the area", 3, 3, 3, 3, TheArea, Stranger, true, nullptr},
      {"a faction not kept", -1, -1, 2, 3, TheArea, blue_->UID, false, turnedLeader},
      {"a region outside the table; the stack met in Field", 2, 3, -1, -1, BrokenArea, red_->UID, true,
       neighbourLeader},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetStackAbility(10, c.level10);
    SetStackAbility(11, c.level11);
    SetStackAbility(20, c.level20);
    SetStackAbility(12, c.level12);
    const int32_t reported = CountLogLinesWith({"TRegionCmns.GetLeaderByAbiInArea", "Unknown region 999"});
    EXPECT_EQ(Commons().GetLeaderByAbiInArea(c.area, c.factionUID, ScoutingKind), c.expected);
    std::vector<int32_t> kept{red_->UID, Stranger};
    if (c.listed) kept.push_back(blue_->UID);
    {
      const TRegionCmns::TKeepAreaStacks keep(Commons(), {Areas->Get(TheArea), Areas->Get(BrokenArea)}, kept);
      EXPECT_EQ(Commons().GetLeaderByAbiInArea(c.area, c.factionUID, ScoutingKind), c.expected);
    }
    EXPECT_EQ(CountLogLinesWith({"TRegionCmns.GetLeaderByAbiInArea", "Unknown region 999"}) - reported,
              c.area == BrokenArea ? 2 : 0);
  }
  Commons().Fetch(RegionAreaLeadersField)->Groups->Remove(twice);
}

// While the area's stacks are kept, the prevailing leader of each ask is the full walk's: only the stacks of the
// asked kind compete, whatever their rank; the first met wins a tie; a stack is the faction's by its own UID,
// whichever faction's list holds it; an area with a region outside the table, and a faction not listed at the start,
// are walked in full, the region reported at every ask.
TEST_F(RegionAreaLeadersTest, KeptAreaStacksGiveTheFullWalksPrevailingLeader) {
  constexpr int32_t BrokenArea = 1;  // Field, then a region outside the table
  auto broken = std::make_unique<TArea>();
  broken->UID = BrokenArea;
  broken->Add(RegionAreaLeadersField);
  broken->Add(999);
  ASSERT_GE(Areas->Add(std::move(broken)), 0);
  // The leaders may command ships as well: a squadron's stack with one is a naval stack with a commander.
  Models->Get(Leader)->NavalLeader = true;
  TSubUnit* fieldLeader = LeaderStack(*red_, RegionAreaLeadersField, 10);
  TGroup& squadron = Stack(*red_, RegionAreaLeadersField, 13, psDefensive, 1, SquadronDef);
  TUnit* admiralUnit = squadron.CreateUnit(LeaderDef, -2, 2, "_genName");
  ASSERT_NE(admiralUnit, nullptr);
  admiralUnit->CreateSubUnitsFromDef(-1, -1, -1, 0);
  squadron.KindCache = -1;
  ASSERT_EQ(squadron.GetKind(), NavalKind);
  TSubUnit* admiral = admiralUnit->GetLeader();
  ASSERT_NE(admiral, nullptr);
  TSubUnit* blueLeader = LeaderStack(*blue_, RegionAreaLeadersField, 20);
  TSubUnit* neighbourLeader = LeaderStack(*red_, Neighbour, 11);
  TSubUnit* turnedLeader = LeaderStack(*red_, Neighbour, 12);  // held by red's list, blue's by its UID
  turnedLeader->GetGroup()->FactionUID = blue_->UID;
  struct Case {
    const char* name;
    int32_t rank10, rank11, rank13, rank20, rank12;  // the leaders' rank bonuses
    int32_t area, factionUID, kind;
    bool hq, listed;  // headquarters leaders only; the faction is among the kept ones
    TSubUnit* expected;
  };
  const Case cases[] = {
      {"the higher rank; the outranking admiral is of the other kind", 0, 1, 5, 0, 0, TheArea, red_->UID, LandKind,
       false, true, neighbourLeader},
      {"a tie goes to the first met", 0, 0, 5, 0, 0, TheArea, red_->UID, LandKind, false, true, fieldLeader},
      {"the first met one rank above", 1, 0, 5, 0, 0, TheArea, red_->UID, LandKind, false, true, fieldLeader},
      {"the naval ask takes the admiral alone, outranked", 5, 5, 0, 0, 0, TheArea, red_->UID, NavalKind, false, true,
       admiral},
      {"headquarters leaders only: none", 0, 1, 5, 0, 0, TheArea, red_->UID, LandKind, true, true, nullptr},
      {"a stack in another faction's list counts for its own", 0, 0, 0, 0, 1, TheArea, blue_->UID, LandKind, false,
       true, turnedLeader},
      {"a tie: the Field stack before the Neighbour one", 0, 0, 0, 0, 0, TheArea, blue_->UID, LandKind, false, true,
       blueLeader},
      {"no stack of the kind", 0, 0, 0, 0, 0, TheArea, blue_->UID, NavalKind, false, true, nullptr},
      {"a faction not kept", 0, 0, 0, 0, 1, TheArea, blue_->UID, LandKind, false, false, turnedLeader},
      {"a region outside the table; the land stack met in Field", 0, 1, 5, 0, 0, BrokenArea, red_->UID, LandKind,
       false, true, fieldLeader},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fieldLeader->RankMod = c.rank10;
    neighbourLeader->RankMod = c.rank11;
    admiral->RankMod = c.rank13;
    blueLeader->RankMod = c.rank20;
    turnedLeader->RankMod = c.rank12;
    const int32_t reported = CountLogLinesWith({"TRegionCmns.GetLeaderByPrevalence", "Unknown region 999"});
    EXPECT_EQ(Commons().GetLeaderByPrevalence(c.area, c.factionUID, c.hq, c.kind), c.expected);
    std::vector<int32_t> kept{red_->UID};
    if (c.listed) kept.push_back(blue_->UID);
    {
      const TRegionCmns::TKeepAreaStacks keep(Commons(), {Areas->Get(TheArea), Areas->Get(BrokenArea)}, kept);
      EXPECT_EQ(Commons().GetLeaderByPrevalence(c.area, c.factionUID, c.hq, c.kind), c.expected);
    }
    EXPECT_EQ(CountLogLinesWith({"TRegionCmns.GetLeaderByPrevalence", "Unknown region 999"}) - reported,
              c.area == BrokenArea ? 2 : 0);
  }
}

TEST_F(RegionAreaLeadersTest, AnUnknownAreaGivesNoLeaderAndIsReported) {
  TSubUnit* leader = LeaderStack(*red_, RegionAreaLeadersField, 10);
  SetStackAbility(10, 3);
  ASSERT_EQ(Commons().GetLeaderByAbiInArea(TheArea, red_->UID, ScoutingKind), leader);
  EXPECT_EQ(Commons().GetLeaderByAbiInArea(UnknownArea, red_->UID, ScoutingKind), nullptr);
  EXPECT_EQ(Commons().GetLeaderByPrevalence(UnknownArea, red_->UID, false, LandKind), nullptr);
  EXPECT_EQ(CountLogLinesWith({"TRegionCmns.GetLeaderByAbiInArea", "Unknown area 7"}), 1);
  EXPECT_EQ(CountLogLinesWith({"TRegionCmns.GetLeaderByPrevalence", "Unknown area 7"}), 1);
}

}  // namespace
}  // namespace tolk::testing
