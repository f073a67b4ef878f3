// Damaged units sent to recover, superior groups mustered against the strongest enemy and local attacks on weak
// enemy regions next door, on the demo world at war: the damage threshold, the split that never empties a stack and
// keeps every list right, the master that waits for its recruits, and when a stack may attack locally.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ai/ai_agendas.h"
#include "ai/ai_local_ops_fixture.h"
#include "core/dates.h"
#include "core/log.h"
#include "core/random.h"
#include "factions/faction.h"
#include "forces/force_index.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk::testing {

namespace {

constexpr int32_t LocalOpsEastern = 12;   // Volskaya's side of the map; Ardenian raiders stand in Lessovka
constexpr int32_t LocalOpsWestern = 11;   // Ardenia's side, with the Volskayan corps before Montbrume
constexpr int32_t LocalOpsBorovitsa = 6;  // where the worn column rests
constexpr int32_t LocalOpsOstrakov = 12;
constexpr int32_t LocalOpsLisseau = 9;    // Ardenian, without any structure
constexpr int32_t LocalOpsChernovod = 13;

bool LocalOpsListed(const std::vector<TGroup*>& list, const TGroup* stack) {
  return std::find(list.begin(), list.end(), stack) != list.end();
}

}  // namespace

class LocalOpsTest : public AILocalOpsTest {
 protected:
  // Every one of the faction's land stacks but those named held by a garrison at 1000, out of every pick.
  void HoldAllBut(TFaction& faction, std::initializer_list<const TGroup*> free) {
    for (TGroup* stack : faction.Groups()) {
      if (stack->GetKind() != LandKind || std::find(free.begin(), free.end(), stack) != free.end()) continue;
      Engine->AddRegionAgenda(*stack, stack->StartSubSpace, agGarrison, 0, 1000, 100);
    }
  }

  // Puts a stack split off the source back into it.
  static void MergeBack(TGroup& source, TGroup* split) {
    if (split && split != &source) source.AddGroup(split, true, false);
  }

  // The stack the faction made last, when the phase added one.
  TGroup* AddedSince(TFaction& faction, int32_t count) {
    return faction.GroupCount() > count ? faction.GetGroup(faction.GroupCount() - 1) : nullptr;
  }
};

// ---- Damaged units ----

// The threshold moves five points per unit of land ratio around 30, rounded half to even.
TEST_F(LocalOpsTest, TheDamageThresholdFollowsTheTheatresLandRatio) {
  const struct {
    double ratio;
    int32_t threshold;
  } cases[] = {{1.0, 30}, {2.0, 35}, {0.5, 28}, {1.5, 32}, {0.3, 26}, {2.6, 38}};
  for (const auto& c : cases) EXPECT_EQ(TAIEngine::DamageThreshold(c.ratio), c.threshold) << c.ratio;
}

// A unit exactly at the threshold leaves its stack in a new stack of its region, which every list and index then
// holds, and is sent to recover; one point under it, nothing moves and nothing is proposed.
TEST_F(LocalOpsTest, ADamagedUnitSplitsOffAtTheThresholdAndNotOneUnder) {
  for (const bool atThreshold : {true, false}) {
    SCOPED_TRACE(atThreshold);
    StartCase();
    TGroup& column = Named(*Vol, "VOL Worn Column");
    ASSERT_EQ(column.Count(), 2);
    TUnit& worn = *column.GetUnit(1);
    const int32_t condition = SplitCondition(worn);
    ASSERT_LT(condition, 30);
    // The ratio that puts the threshold at the worn unit's condition, or one point under it.
    const double ratio = 1.0 + (condition - (atThreshold ? 30 : 31)) / 5.0;
    ASSERT_EQ(TAIEngine::DamageThreshold(ratio), atThreshold ? condition : condition - 1);
    TArea& theatre = Theatre(*Vol, LocalOpsEastern, ratio);
    const int32_t stacks = Vol->GroupCount();

    EXPECT_TRUE(Engine->DetachDamagedUnits(*Vol, theatre));
    EXPECT_EQ(CountAILines("Detach Damaged Units (_DDU_)"), 1);
    EXPECT_EQ(CountAILines("Ended Damaged Units"), 1);
    TGroup* created = AddedSince(*Vol, stacks);
    if (!atThreshold) {
      EXPECT_EQ(created, nullptr);
      EXPECT_EQ(column.Count(), 2);
      EXPECT_EQ(AgendaOfKind(column, agRecover), nullptr);
      EXPECT_EQ(CountAILines("created in region"), 0);
      continue;
    }
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(column.Count(), 1);
    ASSERT_EQ(created->Count(), 1);
    EXPECT_EQ(created->GetUnit(0), &worn);
    EXPECT_EQ(worn.GetParentGroup(), created);
    EXPECT_EQ(created->StartSubSpace, LocalOpsBorovitsa);
    EXPECT_EQ(created->FactionUID, Vol->UID);
    EXPECT_EQ(TForceIndex::FindGroup(created->UID), created);
    EXPECT_EQ(TForceIndex::FindUnit(worn.UID), &worn);
    const TRegion& rest = Record(*Vol, LocalOpsBorovitsa);
    EXPECT_TRUE(LocalOpsListed(rest.Groups, created));
    EXPECT_TRUE(LocalOpsListed(rest.Groups, &column));
    EXPECT_EQ(AgendaOfKind(column, agRecover), nullptr);
    const TAIAgenda* recover = AgendaOfKind(*created, agRecover);
    ASSERT_NE(recover, nullptr);
    EXPECT_EQ(recover->OwnerGroupUID, created->UID);
    EXPECT_EQ(recover->BaseValue, 100);
    EXPECT_EQ(recover->Lock, 50);
    EXPECT_EQ(recover->Fitness, 100 - std::min(created->GetAvgStrengthPct(true), created->GetAvgCohesionPct()));
    EXPECT_EQ(recover->StartTurn, Game.CurrentTurn);
    EXPECT_EQ(recover->EndTurn, Game.CurrentTurn);
    EXPECT_EQ(CountLogLinesWith({"_DDU_", "created in region", "Borovitsa", "with 1 unit(s), Health:"}), 1);
    EXPECT_EQ(CountLogLinesWith({"_DDU_", "has now 1 units, Health:"}), 1);
    EXPECT_EQ(CountLogLinesWith({"_DDU_, Standard Recover segment: Group", "will recover in region"}), 1);
    EXPECT_EQ(CountAILines("Erroneous logic"), 0);
    MergeBack(column, created);
    EXPECT_EQ(column.Count(), 2);
  }
}

// A stack at or under the threshold recovers whole, resting passively where the local ratio is at least 3.
TEST_F(LocalOpsTest, AWhollyDamagedStackRecoversWholeAndRestsPassivelyWhereSafe) {
  for (const double localRatio : {2.99, 3.0}) {
    SCOPED_TRACE(localRatio);
    StartCase();
    TGroup& column = Named(*Vol, "VOL Worn Column");
    const int32_t health = std::min(column.GetAvgStrengthPct(true), column.GetAvgCohesionPct());
    ASSERT_LT(health, 75);
    // The threshold at the column's own health.
    TArea& theatre = Theatre(*Vol, LocalOpsEastern, 1.0 + (health - 30) / 5.0);
    for (int32_t i = 0; i < Vol->Regions->Count(); ++i) Vol->Regions->Get(i)->LocalRatio = localRatio;
    const int32_t stacks = Vol->GroupCount();
    EXPECT_TRUE(Engine->DetachDamagedUnits(*Vol, theatre));
    EXPECT_EQ(Vol->GroupCount(), stacks);
    EXPECT_EQ(column.Count(), 2);
    const TAIAgenda* recover = AgendaOfKind(column, agRecover);
    ASSERT_NE(recover, nullptr);
    EXPECT_EQ(recover->Posture, localRatio >= 3.0 ? psPassive : psDefensive);
    EXPECT_EQ(recover->Fitness, 100 - health);
    EXPECT_EQ(CountAILines("created in region"), 0);
  }
}

// A stack under a headquarters that is healthier than the threshold is neither split nor sent back; one at or under
// it goes back whole, a general headquarters too.
TEST_F(LocalOpsTest, StacksOfTheCommandChainRecoverOnlyWhole) {
  TGroup& corps = Named(*Ard, "ARD I Corps");
  TGroup& army = Named(*Ard, "Army of the Marches");
  ASSERT_TRUE(corps.IsAttachedToHQ());
  ASSERT_TRUE(army.IsHQStack());
  for (int32_t i = 0; i < corps.Count(); ++i)
    if (corps.GetUnit(i)->GetClass() == 3) SetStrength(*corps.GetUnit(i), 10);
  for (int32_t i = 0; i < army.Count(); ++i)
    if (army.GetUnit(i)->GetClass() == 4) SetStrength(*army.GetUnit(i), 10);
  const int32_t corpsHealth = std::min(corps.GetAvgStrengthPct(true), corps.GetAvgCohesionPct());
  const int32_t armyHealth = std::min(army.GetAvgStrengthPct(true), army.GetAvgCohesionPct());
  ASSERT_LT(armyHealth, corpsHealth);
  ASSERT_LT(corpsHealth, 75);

  // The threshold at the headquarters' health: the corps under it is healthier.
  TArea& theatre = Theatre(*Ard, LocalOpsWestern, 1.0 + (armyHealth - 30) / 5.0);
  const int32_t stacks = Ard->GroupCount();
  EXPECT_TRUE(Engine->DetachDamagedUnits(*Ard, theatre));
  EXPECT_EQ(Ard->GroupCount(), stacks);
  EXPECT_EQ(AgendaOfKind(corps, agRecover), nullptr);
  EXPECT_NE(AgendaOfKind(army, agRecover), nullptr);

  StartCase();
  TArea& worse = Theatre(*Ard, LocalOpsWestern, 1.0 + (corpsHealth - 30) / 5.0);
  EXPECT_TRUE(Engine->DetachDamagedUnits(*Ard, worse));
  EXPECT_EQ(Ard->GroupCount(), stacks);
  EXPECT_NE(AgendaOfKind(corps, agRecover), nullptr);
}

// Without land units of its own in the theatre's core the phase does not even open.
TEST_F(LocalOpsTest, NoPhaseRunsInATheatreWithoutOwnLandCoreValue) {
  TArea& theatre = Theatre(*Vol, LocalOpsEastern, 5.0);
  theatre.OwnLandCoreValue = 0;
  theatre.OwnPowLand = 0;
  Engine->AtPeace = false;
  EXPECT_TRUE(Engine->DetachDamagedUnits(*Vol, theatre));
  EXPECT_TRUE(Engine->MakeSuperiorGroup(*Vol, theatre));
  EXPECT_TRUE(Engine->CheckLocalOpportunities(*Vol, theatre));
  EXPECT_TRUE(LogBuffers[ChannelAI].empty());
  for (TGroup* stack : Vol->Groups()) EXPECT_TRUE(!stack->Agendas || stack->Agendas->Count() == 0);
}

// ---- Superior groups ----

// Below a land ratio of 0.5 the phase writes its opening and one line, and no closing line; at 0.5 it runs.
TEST_F(LocalOpsTest, BelowHalfTheEnemysPowerNoSuperiorGroupIsMade) {
  for (const double ratio : {0.49, 0.5}) {
    SCOPED_TRACE(ratio);
    StartCase();
    TArea& theatre = Theatre(*Vol, LocalOpsEastern, ratio);
    EXPECT_TRUE(Engine->MakeSuperiorGroup(*Vol, theatre));
    const bool below = ratio < 0.5;
    EXPECT_EQ(CountAILines("Entering Make Superior Group (_MSG_)"), 1);
    EXPECT_EQ(CountLogLinesWith({"_MSG_", "0 Iteration planned, Make Superior Group Ended"}), below ? 1 : 0);
    EXPECT_EQ(CountAILines("Ended Make Superior Group"), below ? 0 : 1);
    if (below) {
      EXPECT_EQ(LogBuffers[ChannelAI].size(), 2u);
      for (TGroup* stack : Vol->Groups()) EXPECT_TRUE(!stack->Agendas || stack->Agendas->Count() == 0);
    }
  }
  StartCase();
  Engine->FullPeace = true;
  EXPECT_TRUE(Engine->MakeSuperiorGroup(*Vol, Theatre(*Vol, LocalOpsEastern, 5.0)));
  EXPECT_TRUE(LogBuffers[ChannelAI].empty());
}

// The Ardenian raiders, moved to Chernovod next to the field army, are dug in beyond the army's own power: the
// army, the strongest stack in reach, gathers the worn column at Borovitsa, next to both. It waits for it (order
// 11, at most a turn) only when its region's local ratio is at most 1, its general's strategic rating is above 3
// and the recruit is outside its command chain; a master that recruited nobody marches at once.
TEST_F(LocalOpsTest, AMasterWaitsForItsRecruitsOnlyWhereItIsNotSafe) {
  const struct {
    double localRatio;
    int32_t strategic;
    int32_t entrenchment;
    bool recruits, waits;
  } cases[] = {{1.0, 4, 20, true, true},
               {1.01, 4, 20, true, false},
               {1.0, 3, 20, true, false},
               {1.0, 4, 0, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.localRatio) + " " + std::to_string(c.strategic) + " " +
                 std::to_string(c.entrenchment));
    StartCase();
    TGroup& army = Named(*Vol, "VOL Field Army");
    TGroup& column = Named(*Vol, "VOL Worn Column");
    TGroup& raiders = Named(*Ard, "ARD Raiders");
    if (raiders.StartSubSpace != LocalOpsChernovod) Record(*Ard, LocalOpsChernovod).MoveGroupInto(&raiders, true);
    ASSERT_EQ(raiders.StartSubSpace, LocalOpsChernovod);
    army.SetOrder(soWait, false, false);
    army.SpecOrderDays = 0;
    army.GetLeaderUnit()->Activated = 1;
    TSubUnit& general = *army.GetLeader();
    general.StrategicMod += c.strategic - general.Strategic();
    ASSERT_EQ(general.Strategic(), c.strategic);
    raiders.Entrenchment = c.entrenchment;
    HoldAllBut(*Vol, {&army, &column});
    TArea& theatre = Theatre(*Vol, LocalOpsEastern, 1.0);
    Record(*Vol, LocalOpsOstrakov).LocalRatio = c.localRatio;

    EXPECT_TRUE(Engine->MakeSuperiorGroup(*Vol, theatre));
    const TAIAgenda* master = AgendaOfKind(army, agInterceptMaster);
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->TargetRegionUID, LocalOpsChernovod);
    EXPECT_EQ(master->Lock, 200);
    EXPECT_EQ(master->Posture, psOffensive);
    EXPECT_EQ(master->TargetFactionUID, Ard->UID);
    EXPECT_EQ(master->BaseValue, raiders.GetPower() * 2);
    EXPECT_EQ(CountLogLinesWith({"_MSG_ - MASTER", "will target (enemy)", std::to_string(raiders.UID)}), 1);
    const TAIAgenda* slave = AgendaOfKind(column, agMergeSlave);
    if (c.recruits) {
      ASSERT_NE(slave, nullptr);
      EXPECT_EQ(slave->TargetRegionUID, LocalOpsOstrakov);
      EXPECT_EQ(slave->BaseValue, 1000);
      EXPECT_EQ(slave->Lock, 200);
      EXPECT_EQ(slave->TargetFactionUID, Vol->UID);
      EXPECT_EQ(CountLogLinesWith({"_MSG_ - SLAVE", "will target & merge (master)"}), 1);
    } else {
      EXPECT_EQ(slave, nullptr);
      EXPECT_EQ(CountLogLinesWith({"_MSG_", "recruiting"}), 0);
    }
    EXPECT_EQ(army.HasOrder(soWait), c.waits);
    if (c.waits) {
      EXPECT_GT(army.SpecOrderDays, 0);
      EXPECT_LE(army.SpecOrderDays, DaysPerTurn);
    } else {
      EXPECT_EQ(army.SpecOrderDays, 0);
    }
    general.StrategicMod = 0;
  }
}

// ---- Local opportunities ----

class LocalAttackTest : public LocalOpsTest {
 protected:
  // The mountain corps before Montbrume stands where its own power is unopposed, with the local ratio given;
  // Montbrume, with its fort, is worth more than the regions around it.
  TGroup& PrepareCorps(double localRatio) {
    TGroup& corps = Named(*Vol, "VOL Mountain Corps");
    TRegion& here = Record(*Vol, corps.StartSubSpace);
    here.LocalRatio = localRatio;
    here.AIOwnPower = 100;
    here.AIOppPower = 0;
    TIntList around;
    RegionDefs->GetRegionsList(corps.StartSubSpace, around, 3, true, nullptr);
    for (int32_t uid : around) {
      TRegion& record = Record(*Vol, uid);
      record.AIThreat = 0;
      record.AISelfVal = 10;
    }
    here.AISelfVal = 100;
    HoldAllBut(*Vol, {&corps});
    return corps;
  }
};

// A regular unit strong enough for the target leaves the corps in a new stack of its region, which every list and
// index holds, and attacks; the corps keeps its other units.
TEST_F(LocalAttackTest, ADetachmentLeavesTheCorpsAndAttacksTheFortNextDoor) {
  TGroup& corps = PrepareCorps(1.5);
  const int32_t units = corps.Count();
  TArea& theatre = Theatre(*Vol, LocalOpsWestern, 1.0);
  const int32_t stacks = Vol->GroupCount();
  EXPECT_TRUE(Engine->CheckLocalOpportunities(*Vol, theatre));
  EXPECT_EQ(CountAILines("Evaluating CheckLocalOpportunities (_CLP_)"), 1);
  EXPECT_EQ(CountAILines("Ended CheckLocalOpportunities"), 1);
  TGroup* detachment = AddedSince(*Vol, stacks);
  ASSERT_NE(detachment, nullptr);
  ASSERT_EQ(detachment->Count(), 1);
  EXPECT_EQ(detachment->GetUnit(0)->GetClass(), 0);
  EXPECT_EQ(corps.Count(), units - 1);
  EXPECT_EQ(detachment->StartSubSpace, corps.StartSubSpace);
  EXPECT_EQ(TForceIndex::FindGroup(detachment->UID), detachment);
  EXPECT_EQ(detachment->GetUnit(0)->GetParentGroup(), detachment);
  EXPECT_TRUE(LocalOpsListed(Record(*Vol, corps.StartSubSpace).Groups, detachment));
  EXPECT_EQ(AgendaOfKind(corps, agAttack), nullptr);
  const TAIAgenda* attack = AgendaOfKind(*detachment, agAttack);
  ASSERT_NE(attack, nullptr);
  EXPECT_EQ(attack->TargetRegionUID, corps.StartSubSpace);
  EXPECT_EQ(attack->BaseValue, 100);
  EXPECT_EQ(attack->Lock, 50);
  EXPECT_GE(attack->Fitness, 50);
  EXPECT_EQ(attack->StartTurn, Game.CurrentTurn);
  EXPECT_EQ(attack->EndTurn, Game.CurrentTurn + 1);
  EXPECT_EQ(CountLogLinesWith({"_CLO_", std::to_string(detachment->UID)}), 1);
  MergeBack(corps, detachment);
}

// A stack attacks locally only from a region whose local ratio is at least 1.5, never while the faction is at
// peace, and one that defends only while the theatre's land ratio is below 2.5.
TEST_F(LocalAttackTest, WhoMayAttackLocally) {
  const struct {
    double localRatio, landRatio;
    bool defends, atPeace, attacks;
  } cases[] = {{1.5, 1.0, false, false, true},  {1.49, 1.0, false, false, false}, {1.5, 2.49, true, false, true},
               {1.5, 2.5, true, false, false},  {1.5, 2.5, false, false, true},   {1.5, 1.0, false, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.localRatio) + " " + std::to_string(c.landRatio) + " " + std::to_string(c.defends) +
                 " " + std::to_string(c.atPeace));
    StartCase();
    TGroup& corps = PrepareCorps(c.localRatio);
    if (c.defends) Engine->AddRegionAgenda(corps, corps.StartSubSpace, agDefend, 100, 50, 100);
    Engine->AtPeace = c.atPeace;
    TArea& theatre = Theatre(*Vol, LocalOpsWestern, c.landRatio);
    const int32_t stacks = Vol->GroupCount();
    EXPECT_TRUE(Engine->CheckLocalOpportunities(*Vol, theatre));
    TGroup* detachment = AddedSince(*Vol, stacks);
    EXPECT_EQ(detachment != nullptr, c.attacks);
    EXPECT_EQ(CountAILines("_CLO_"), c.attacks ? 1 : 0);
    if (c.atPeace) {
      EXPECT_TRUE(LogBuffers[ChannelAI].empty());
    }
    MergeBack(corps, detachment);
  }
}

// The nearest region without any structure is taken only when no region holding an enemy structure can be taken
// within three regions.
TEST_F(LocalAttackTest, ATargetWithoutStructuresIsOnlyAFallback) {
  for (const bool structuresReachable : {true, false}) {
    SCOPED_TRACE(structuresReachable);
    StartCase();
    TGroup& corps = PrepareCorps(2.0);
    Record(*Vol, LocalOpsLisseau).AISelfVal = 500;
    Record(*Vol, corps.StartSubSpace).AISelfVal = 10;
    if (!structuresReachable) {
      TIntList around;
      RegionDefs->GetRegionsList(corps.StartSubSpace, around, 3, true, nullptr);
      for (int32_t uid : around)
        if (uid != LocalOpsLisseau) Record(*Vol, uid).AIThreat = 1000;
    }
    TArea& theatre = Theatre(*Vol, LocalOpsWestern, 1.0);
    const int32_t stacks = Vol->GroupCount();
    EXPECT_TRUE(Engine->CheckLocalOpportunities(*Vol, theatre));
    TGroup* attacker = AddedSince(*Vol, stacks);
    if (!attacker) attacker = &corps;
    const TAIAgenda* attack = AgendaOfKind(*attacker, agAttack);
    ASSERT_NE(attack, nullptr);
    if (structuresReachable) {
      EXPECT_NE(attack->TargetRegionUID, LocalOpsLisseau);
      EXPECT_TRUE(Game.RegionCmns->HasStructures(attack->TargetRegionUID));
    } else {
      EXPECT_EQ(attack->TargetRegionUID, LocalOpsLisseau);
    }
    MergeBack(corps, attacker);
  }
}

// ---- March modes and the path a moving stack keeps ----

// Rail move, allowed in Kresnograd, is kept only for a march it shortens; the stack's destination is the one it
// had before, and forced march is switched on exactly when the die is at most the stack's chance less 10.
TEST_F(LocalOpsTest, RailMoveIsKeptOnlyWhenItShortensTheMarch) {
  const bool savedRail = rulRailMove;
  rulRailMove = true;
  TGroup& garrison = Named(*Vol, "VOL Garrison");
  garrison.SpecOrderFlagsValid = 0;
  if (!garrison.CanUseSpecOrder(soRailMove)) {
    rulRailMove = savedRail;
    GTEST_SKIP() << "rail move is not open to the garrison";
  }
  const int32_t entryEnd = garrison.EndSubSpace;
  garrison.SetOrder(soRailMove, true, true);
  const bool forcedMarchOpen = garrison.CanUseSpecOrder(soForcedMarch);
  const int32_t chance = garrison.GetForcedMarchChance();
  SetRandSeed(11);
  const int32_t roll = Dice(100);
  SetRandSeed(11);
  EXPECT_FALSE(Engine->ChooseMarchModes(garrison, LocalOpsOstrakov));
  const bool railKept = garrison.HasOrder(soRailMove);
  const bool forcedMarch = garrison.HasOrder(soForcedMarch);
  const int32_t without = [&] {
    garrison.SetOrder(soRailMove, false, true);
    return Engine->GetPathCost(garrison, Record(*Vol, LocalOpsOstrakov), true, false, true);
  }();
  garrison.SetOrder(soRailMove, true, true);
  const int32_t with = Engine->GetPathCost(garrison, Record(*Vol, LocalOpsOstrakov), true, false, true);
  garrison.SetOrder(soRailMove, false, true);
  rulRailMove = savedRail;
  EXPECT_EQ(railKept, with < without) << with << " " << without;
  EXPECT_EQ(garrison.EndSubSpace, entryEnd);
  EXPECT_EQ(forcedMarch, forcedMarchOpen && roll <= chance - 10);
}

}  // namespace tolk::testing
