// A leader whose troops are all gone (his escape roll, the refuge he flees to, his evacuation or his loss), hard attrition and the positions of a stack, on the demo game's factions, map and stacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/int_lists.h"
#include "core/log.h"
#include "core/random.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "hosting/weather.h"
#include "map/region_table.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "settings/settings.h"

namespace tolk {
namespace {

using testing::CountLogLinesWith;
using testing::DemoFileLines;

// Ardenia's first corps stands in the Marches (region 1); Ardenia's cities
// within three link steps are 8 and 15, and its ally Mariscia's victory
// cities 31 and 32 lie within six.
constexpr int32_t Marches = 1, NearCityA = 8, NearCityB = 15, FarCityA = 31, FarCityB = 32;
constexpr int32_t LeaderRecoverMessage = 64;

class LeaderEscapeTest : public testing::DemoGameTest {
 protected:
  LeaderEscapeTest() : game_(CreateGameSim()) {
    loaded_ = testing::LoadDemoScenario(game_, Mod);
    ardenia_ = game_.FindFactionByTag("ARD");
    // The scenario's siege of Port-Aldric is lifted: the tests lay their own.
    if (TGroup* raiders = FindStack(game_.FindFactionByTag("VOL"), "VOL Raiding Corps")) {
      raiders->GetFaction()->KillGroup(raiders, false);
      game_.RegionCmns->Update(NearCityB, 4 | 16);
    }
    if (ardenia_) ardenia_->Regions->Fetch(NearCityB, true)->Besieged = false;
    corps_ = FindStack(ardenia_, "ARD I Corps");
    general_ = corps_ ? corps_->GetUnit(0) : nullptr;
  }

  static TGroup* FindStack(TFaction* faction, const std::string& name) {
    if (!faction) return nullptr;
    for (TGroup* group : faction->Groups())
      if (group->Name == name) return group;
    return nullptr;
  }

  // The general's only sub-unit, struck down.
  void StrikeDownTheGeneral() {
    ASSERT_TRUE(general_->HasLeader());
    ASSERT_EQ(general_->Count(), 1);
    general_->GetSubUnit(0)->SetHits(0);
  }

  const TGameEvent* LastMessage() const {
    const TGameEvents* events = ardenia_->Events.get();
    return events && events->Count() > 0 ? events->GetEvent(events->Count() - 1) : nullptr;
  }

  static TIntList Regions(std::initializer_list<int32_t> uids) {
    TIntList list;
    for (const int32_t uid : uids) list.Add(uid);
    return list;
  }

  TGameSim& game_;
  bool loaded_ = false;
  TFaction* ardenia_ = nullptr;
  TGroup* corps_ = nullptr;
  TUnit* general_ = nullptr;
};

TEST_F(LeaderEscapeTest, TheEscapeChanceFollowsRankAndSeniority) {
  ASSERT_TRUE(loaded_);
  ASSERT_NE(general_, nullptr);
  cbtLdrRecovMaximalPerc = 200;
  TModel& model = *general_->GetSubUnit(0)->GetModel();
  struct Case {
    int32_t rank, seniority, chance;
  } cases[] = {{1, 1, 90}, {2, 1, 95}, {3, 2, 100}, {3, 1, 102}, {4, 1, 90}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rank) + "/" + std::to_string(c.seniority));
    model.LeaderRank = c.rank;
    model.Seniority = c.seniority;
    general_->GetSubUnit(0)->SeniorityMod = 0;
    EXPECT_EQ(general_->GetEscapeChance(), c.chance);
  }
  cbtLdrRecovMaximalPerc = 100;
  EXPECT_EQ(general_->GetEscapeChance(), 90);
  model.LeaderRank = 3;
  EXPECT_EQ(general_->GetEscapeChance(), 100);  // 102 capped
  // A unit led by troops has no leader to save.
  EXPECT_EQ(corps_->GetUnit(1)->GetEscapeChance(), 0);
}

TEST_F(LeaderEscapeTest, ALeaderWhoEscapesIsEvacuatedToAFriendlyCityWithinReach) {
  ASSERT_TRUE(loaded_);
  ASSERT_NE(general_, nullptr);
  StrikeDownTheGeneral();
  cbtLdrRecovBaseRank1Perc = cbtLdrRecovBaseRank2Perc = cbtLdrRecovBaseRank3Perc = 100;
  const int32_t stacksBefore = static_cast<int32_t>(ardenia_->Groups().size());
  const std::string modelName = general_->GetSubUnit(0)->GetModel()->Name;
  SetRandSeed(7);

  EXPECT_EQ(general_->ResolveLeaderLoss(), 2);
  TGroup* refuge = general_->GetParentGroup();
  ASSERT_NE(refuge, nullptr);
  EXPECT_NE(refuge, corps_);
  EXPECT_TRUE(refuge->StartSubSpace == NearCityA || refuge->StartSubSpace == NearCityB) << refuge->StartSubSpace;
  EXPECT_EQ(refuge->Count(), 1);
  EXPECT_EQ(refuge->FactionUID, ardenia_->UID);
  EXPECT_EQ(static_cast<int32_t>(ardenia_->Groups().size()), stacksBefore + 1);
  EXPECT_EQ(corps_->Count(), 3);
  EXPECT_EQ(general_->GetSubUnit(0)->Hits, 1);
  EXPECT_GE(general_->LockTurns, 1);
  EXPECT_LE(general_->LockTurns, cbtLdrLockedByWoundDice);
  const TGameEvent* message = LastMessage();
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->EventType, LeaderRecoverMessage);
  EXPECT_EQ(message->Name1, modelName);
  EXPECT_EQ(message->RegionUID, refuge->StartSubSpace);
  // The new stack is listed where it stands.
  EXPECT_EQ(refuge->FindHostRegion(), ardenia_->Regions->Fetch(refuge->StartSubSpace, false));
}

TEST_F(LeaderEscapeTest, ALeaderWhoFailsHisRollIsLost) {
  ASSERT_TRUE(loaded_);
  ASSERT_NE(general_, nullptr);
  StrikeDownTheGeneral();
  cbtLdrRecovBaseRank1Perc = cbtLdrRecovBaseRank2Perc = cbtLdrRecovBaseRank3Perc = 0;
  const int32_t stacksBefore = static_cast<int32_t>(ardenia_->Groups().size());
  const std::string name = general_->GetSubUnit(0)->GetName();
  SetRandSeed(7);

  EXPECT_EQ(general_->ResolveLeaderLoss(), 1);
  EXPECT_EQ(general_->GetParentGroup(), corps_);  // the caller removes him
  EXPECT_EQ(static_cast<int32_t>(ardenia_->Groups().size()), stacksBefore);
  const TGameEvent* message = LastMessage();
  ASSERT_NE(message, nullptr);
  EXPECT_GE(message->EventType, 50);
  EXPECT_LE(message->EventType, 55);
  EXPECT_EQ(message->Name1, name);
  EXPECT_EQ(message->RegionUID, Marches);
}

// With the default chances a rank-1 leader escapes on a roll of 90 or less.
TEST_F(LeaderEscapeTest, TheEscapeRollAtItsEdge) {
  ASSERT_TRUE(loaded_);
  ASSERT_NE(general_, nullptr);
  general_->GetSubUnit(0)->GetModel()->LeaderRank = 1;
  ASSERT_EQ(general_->GetEscapeChance(), 90);
  auto seedRolling = [](int32_t roll) {
    for (uint32_t seed = 1; seed < 100000; ++seed) {
      SetRandSeed(seed);
      if (Dice(100) == roll) return seed;
    }
    return 0u;
  };
  struct Case {
    int32_t roll;
    uint8_t result;
  } cases[] = {{90, 2}, {91, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.roll);
    const uint32_t seed = seedRolling(c.roll);
    ASSERT_NE(seed, 0u);
    if (general_->GetParentGroup() != corps_) {
      ASSERT_TRUE(corps_->AddUnit(general_, 4));
    }
    general_->GetSubUnit(0)->SetHits(0);
    SetRandSeed(seed);
    EXPECT_EQ(general_->ResolveLeaderLoss(), c.result);
  }
}

// A leader in a stack besieged inside its city (Volsk troops stand at the
// gates of Ardenia's garrison) is lost outright when the siege roll says so,
// whatever his escape chance.
TEST_F(LeaderEscapeTest, ASiegeCanKillTheLeaderBeforeHisEscape) {
  ASSERT_TRUE(loaded_);
  TGroup* garrison = FindStack(ardenia_, "ARD Garrison");
  ASSERT_NE(garrison, nullptr);
  garrison->InStructure = 1;
  TFaction* volsk = game_.FindFactionByTag("VOL");
  ASSERT_NE(volsk, nullptr);
  TGroup* besiegers = volsk->CreateGroup(volsk->Regions->Fetch(NearCityA, true), -2, 0, false, 0, 0, "Besiegers");
  ASSERT_NE(besiegers, nullptr);
  TUnit* line = besiegers->CreateUnit(FindStack(volsk, "VOL Garrison")->GetUnit(0)->UnitType, -2, 2, "_genName");
  ASSERT_NE(line, nullptr);
  line->CreateSubUnitsFromDef(-1, -1, -1, 0);
  besiegers->Update(2);
  ASSERT_TRUE(garrison->IsBesieged());
  general_->GetSubUnit(0)->SetHits(0);
  ASSERT_TRUE(garrison->AddUnit(general_, 4));
  cbtLdrRecovBaseRank1Perc = cbtLdrRecovBaseRank2Perc = cbtLdrRecovBaseRank3Perc = 100;
  struct Case {
    int32_t preKill;
    uint8_t result;
  } cases[] = {{100, 1}, {0, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.preKill);
    cbtLdrRecovPreKillSiege = c.preKill;
    general_->GetSubUnit(0)->SetHits(0);
    SetRandSeed(7);
    EXPECT_EQ(general_->ResolveLeaderLoss(), c.result);
    EXPECT_EQ(general_->GetParentGroup() == garrison, c.result == 1);
  }
}

TEST_F(LeaderEscapeTest, TheRefugeSkipsExcludedAndBesiegedCitiesThenTriesFarVictoryCities) {
  ASSERT_TRUE(loaded_);
  ASSERT_NE(general_, nullptr);
  SetRandSeed(11);
  for (int32_t draw = 0; draw < 20; ++draw) {
    TRegion* refuge = general_->FindRefugeRegion(Regions({Marches, NearCityA}));
    ASSERT_NE(refuge, nullptr);
    EXPECT_EQ(refuge->UID, NearCityB);
    EXPECT_EQ(refuge->GetFaction(), ardenia_);
  }
  ardenia_->Regions->Fetch(NearCityB, true)->Besieged = true;
  bool farA = false, farB = false;
  for (int32_t draw = 0; draw < 40; ++draw) {
    TRegion* refuge = general_->FindRefugeRegion(Regions({Marches, NearCityA}));
    ASSERT_NE(refuge, nullptr);
    ASSERT_TRUE(refuge->UID == FarCityA || refuge->UID == FarCityB) << refuge->UID;
    (refuge->UID == FarCityA ? farA : farB) = true;
    EXPECT_EQ(refuge->GetFaction(), ardenia_);  // Ardenia's own record of its ally's city
  }
  EXPECT_TRUE(farA && farB);
  EXPECT_EQ(general_->FindRefugeRegion(Regions({NearCityA, FarCityA, FarCityB})), nullptr);
}

TEST_F(LeaderEscapeTest, EvacuatingWithoutARegionLogsAndChangesNothing) {
  ASSERT_TRUE(loaded_);
  ASSERT_NE(general_, nullptr);
  EXPECT_FALSE(general_->Evacuate(nullptr));
  EXPECT_EQ(general_->GetParentGroup(), corps_);
  EXPECT_EQ(CountLogLinesWith({"TUnit.Evacuate", "no region defined when evacuating unit"}), 1);
}

// Hard attrition over a 30-day turn of a line brigade whose companies lose 1
// cohesion point and 1 percent of their hits a day at 100 percent: each of
// C and A is 100 plus the modifiers that apply.
TEST_F(LeaderEscapeTest, HardAttritionAddsTheModifiersOfTheRegion) {
  ASSERT_TRUE(loaded_);
  TGroup* garrison = FindStack(ardenia_, "ARD Garrison");
  ASSERT_NE(garrison, nullptr);
  TUnit* brigade = corps_->GetUnit(1);
  ASSERT_EQ(brigade->Count(), 4);
  TModel& company = *brigade->GetSubUnit(0)->GetModel();
  company.BaseCohLoss = 100;
  company.BaseAttrition = 100;
  company.Hits = 100;
  cohLoyaltyMod = atrLoyaltyMod = 0;
  struct Case {
    const char* what;
    int32_t hardAttrition, aiLevel, region;
    bool pillaged;
    int32_t cityMod, pillageMod;
    int32_t cohesionLoss, hitLoss;  // of one company: 30 x C / 100 and 30 x A / 100
  } cases[] = {
      {"off", 0, 0, Marches, false, 0, 0, 0, 0},
      {"open country", 1, 0, Marches, false, 0, 0, 30, 30},
      {"human only, computer faction", 1, 1, Marches, false, 0, 0, 0, 0},
      {"every faction", 2, 1, Marches, false, 0, 0, 30, 30},
      {"AI level 4", 2, 4, Marches, false, 0, 0, 0, 0},
      {"pillaged", 2, 0, Marches, true, 0, 10, 33, 33},
      {"own city", 2, 0, NearCityA, false, -50, 0, 15, 15},
      {"own city, pillaged", 2, 0, NearCityA, true, -50, 10, 18, 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HardAttrition = c.hardAttrition;
    ardenia_->AILevel = c.aiLevel;
    cohCityScapeMod = atrCityScapeMod = c.cityMod;
    cohPillagedMod = atrPillagedMod = c.pillageMod;
    game_.RegionCmns->Get(c.region)->Forage = c.pillaged ? 1 : 0;
    for (int32_t i = 0; i < brigade->Count(); ++i) {
      brigade->GetSubUnit(i)->SetHits(100);
      brigade->GetSubUnit(i)->SetCohesion(90);
    }
    TSubUnit& first = *brigade->GetSubUnit(0);
    const int32_t losses = brigade->ApplyHardAttrition(ardenia_->Regions->Fetch(c.region, true));
    EXPECT_EQ(90 - first.GetCohesion(), c.cohesionLoss);
    EXPECT_EQ(100 - first.Hits, c.hitLoss);
    EXPECT_EQ(losses, (c.cohesionLoss > 0 ? 4 : 0) + (c.hitLoss > 0 ? 4 : 0));
    game_.RegionCmns->Get(c.region)->Forage = 0;
  }
  // Fleets never wear down.
  HardAttrition = 2;
  ardenia_->AILevel = 0;
  TGroup* fleet = FindStack(ardenia_, "ARD Home Fleet");
  ASSERT_NE(fleet, nullptr);
  EXPECT_EQ(fleet->GetUnit(1)->ApplyHardAttrition(nullptr), 0);
}

// The records and names of a stack's regions, the weather where it stands
// and its map coordinates.
TEST_F(LeaderEscapeTest, TheRegionsAndCoordinatesOfAStack) {
  ASSERT_TRUE(loaded_);
  ASSERT_NE(corps_, nullptr);
  EXPECT_EQ(corps_->GetFactionName(), ardenia_->GetFactionName());
  EXPECT_EQ(corps_->GetFactionDef(), ardenia_->GetFactionDef());
  corps_->EndSubSpace = NearCityA;
  EXPECT_EQ(corps_->pEndRegion(), ardenia_->Regions->Fetch(NearCityA, false));
  EXPECT_EQ(corps_->GetEndRegionName(), RegionDefs->Get(NearCityA)->Name);
  EXPECT_EQ(corps_->GetStartRegionName(), RegionDefs->Get(Marches)->Name);
  corps_->PrevSubSpace = -1;
  EXPECT_EQ(corps_->GetPrevRegion(), nullptr);
  corps_->PrevSubSpace = FarCityA;  // Ardenia gets a record of its ally's city
  TRegion* previous = corps_->GetPrevRegion();
  ASSERT_NE(previous, nullptr);
  EXPECT_EQ(previous->UID, FarCityA);
  EXPECT_EQ(previous->GetFaction(), ardenia_);
  EXPECT_EQ(corps_->FindHostRegion(), corps_->pStartRegion());
  EXPECT_EQ(corps_->GetWeather(), game_.Weather->GetWeather(Marches));

  // Off the main map: no record, a critical line, and no name.
  corps_->EndGameSpace = 1;
  EXPECT_EQ(corps_->pEndRegion(), nullptr);
  EXPECT_EQ(CountLogLinesWith({"TGroup.pEndRegion", "not on main map"}), 1);
  EXPECT_EQ(corps_->GetEndRegionName(), "");
  corps_->EndGameSpace = corps_->StartGameSpace;

  // The coordinates follow the anchors of the two regions, unless the stack
  // is drawn at its structure.
  corps_->StartX = corps_->StartY = corps_->EndX = corps_->EndY = -7;
  corps_->InStructure = 1;
  corps_->UpdateScreenPositions();
  EXPECT_EQ(corps_->StartX, -7);
  EXPECT_EQ(corps_->EndY, -7);
  corps_->InStructure = 0;
  corps_->UpdateScreenPositions();
  EXPECT_NE(corps_->StartX, -7);
  EXPECT_NE(corps_->EndX, -7);
  EXPECT_TRUE(corps_->StartX != corps_->EndX || corps_->StartY != corps_->EndY);
  TGroup* garrison = FindStack(ardenia_, "ARD Garrison");
  ASSERT_NE(garrison, nullptr);
  garrison->StartX = garrison->StartY = -7;
  garrison->UpdateScreenPositions();
  EXPECT_EQ(corps_->EndX, garrison->StartX);  // both at the anchor of region 8
  EXPECT_EQ(corps_->EndY, garrison->StartY);
}

}  // namespace
}  // namespace tolk
