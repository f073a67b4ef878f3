// The bookkeeping around battle rounds on two demo stacks at war: the factions' battle state reset, sides that withdraw or retreat with their messages once per round, emptied stacks removed, and control moved by destroyed units.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "battles/battle_engine.h"
#include "battles/battle_log.h"
#include "core/log.h"
#include "core/random.h"
#include "diplomacy/battle_summary.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/battle_fixture.h"
#include "forces/force_index.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "game/game_fixture.h"
#include "map/region.h"
#include "map/region_common.h"
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountEvents;
using testing::CountLogLinesWith;

// Message kinds of the retreats.
constexpr int32_t OwnRetreatDone = 29, OwnRetreatFailed = 30, EnemyRetreatDone = 31, EnemyRetreatFailed = 32, OwnWithdraw = 68, OwnOrderedRetreat = 85, EnemyOrderedRetreat = 86,
                  EnemyWithdraw = 70;

class BattleRetreatsTest : public testing::BattleFixture {
 protected:
  TRegion* Record(TFaction* faction, bool create = false) { return faction->Regions->Fetch(region_, create); }

  // A stack of a single leader, which brings no power to the fight.
  TGroup* LeaderStack(TFaction* faction, int32_t def, TGroup* target) {
    TGroup* stack = faction->CreateUnitInRegion(region_, def, false, false);
    if (!stack) return nullptr;
    stack->Posture = 1;
    stack->TargetFactionUID = target->FactionUID;
    stack->TargetGroupUID = target->UID;
    return stack;
  }

  // The field stacks stand aside: passive and engaging nobody.
  void StandAside() {
    for (TGroup* g : {attackers_, defenders_}) {
      g->Posture = 2;
      g->TargetFactionUID = -1;
      g->TargetGroupUID = -1;
    }
  }

  int32_t CountNarrative(int32_t code) const {
    int32_t n = 0;
    for (int32_t i = 0; i < game_.CombatEvents.Count(); ++i)
      if (game_.CombatEvents.Keys().Get(i) == code) ++n;
    return n;
  }
};

// Control moves by 1 per destroyed unit, 3 with a structure in play; a loser
// at the contested level or below loses nothing and the gainer gains nothing;
// control never passes 100.
TEST_F(BattleRetreatsTest, ADestroyedUnitShiftsControlTowardsTheSideThatDestroyedIt) {
  ASSERT_TRUE(Ready());
  ctlContested = 5;
  struct Case {
    int32_t loser, gainer;
    bool structure;
    int32_t loserAfter, gainerAfter;
  } cases[] = {
      {6, 10, false, 5, 11},  {5, 10, false, 5, 10},  {4, 10, true, 4, 10},   {6, 10, true, 3, 13},
      {50, 99, false, 49, 100}, {50, 99, true, 47, 100}, {50, 100, false, 49, 100}, {100, 0, true, 97, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.loser) + "/" + std::to_string(c.gainer) + "/" + std::to_string(c.structure));
    Record(volskaya_, true)->SetControl(c.loser);
    Record(ardenia_, true)->SetControl(c.gainer);
    EXPECT_TRUE(ShiftControlAfterBattle(*engine_, region_, ardenia_, volskaya_, c.structure));
    EXPECT_EQ(Record(volskaya_)->Control, c.loserAfter);
    EXPECT_EQ(Record(ardenia_)->Control, c.gainerAfter);
  }
}

TEST_F(BattleRetreatsTest, KillGroupRemovesAnEmptiedStackAndNeverOneWithoutFaction) {
  ASSERT_TRUE(Ready());
  TGroup* emptied = AddUnit(*attackers_, ArdLightBattalion) ? attackers_ : nullptr;
  ASSERT_NE(emptied, nullptr);
  const int32_t uid = emptied->UID;
  while (emptied->Count() > 0) emptied->RemoveDestroyedUnit(emptied->GetUnit(0));
  engine_->KillGroup(emptied);
  EXPECT_EQ(emptied, nullptr);
  EXPECT_EQ(TForceIndex::FindGroup(uid), nullptr);
  EXPECT_EQ(CountLogLinesWith({"TBattleEngine.KillGroup, Group killed (UID/Name):", std::to_string(uid)}), 1);

  TGroup* orphan = defenders_;
  const int32_t faction = orphan->FactionUID;
  orphan->FactionUID = 987654;
  engine_->KillGroup(orphan);
  EXPECT_EQ(orphan, defenders_);
  EXPECT_EQ(CountLogLinesWith({"TBattleEngine.KillGroup, Faction not found for group (UID/Name):"}), 1);
  orphan->FactionUID = faction;
  EXPECT_EQ(TForceIndex::FindGroup(defenders_->UID), defenders_);
}

TEST_F(BattleRetreatsTest, TheResetClearsEveryFactionsBattleState) {
  ASSERT_TRUE(Ready());
  attackers_->TargetFactionUID = volskaya_->UID;
  attackers_->TargetGroupUID = defenders_->UID;
  for (TFaction* f : {ardenia_, volskaya_}) {
    f->BattleResult = 1;
    f->BattleEnemyTag = "XXX";
    f->CommitState = 2;
    f->CommitPercent = 40;
    f->CommitCounter = 7;
    f->CommitValue = 9;
    f->MoraleDamage = 33;
    f->BattleSummary->RetreatNoticePosted = 3;
  }
  ResetFactionBattleState(*engine_, region_);
  for (TFaction* f : {ardenia_, volskaya_}) {
    SCOPED_TRACE(f->GetFactionTag());
    EXPECT_EQ(f->BattleResult, 0);
    EXPECT_EQ(f->BattleEnemyTag, "");
    EXPECT_EQ(f->CommitState, 0);
    EXPECT_EQ(f->CommitPercent, 100);
    EXPECT_EQ(f->CommitCounter, 0);
    EXPECT_EQ(f->CommitValue, 0);
    EXPECT_EQ(f->MoraleDamage, 0);
    EXPECT_EQ(f->BattleSummary->RetreatNoticePosted, -1);
  }
}

// The reset stores each side's start-of-battle figures as the sides' stores
// called one by one give them: every stack is read as the side's own and as
// the enemy's, unlike the others in its men, horses, guns, supply,
// ammunition, shelter, orders and battle values, and a stack's command
// penalty (its points at its need, or one short) counts only its own
// elements, whichever of a side's two stacks it is.
TEST_F(BattleRetreatsTest, TheResetStoresEachSidesFiguresAsItsOwnStoreAlone) {
  ASSERT_TRUE(Ready());
  TGroup* ardSecond = ardenia_->CreateUnitInRegion(region_, ArdLightBattalion, false, false);
  TGroup* volSecond = volskaya_->CreateUnitInRegion(region_, VolLightBattalion, false, false);
  ASSERT_NE(ardSecond, nullptr);
  ASSERT_NE(volSecond, nullptr);
  ASSERT_NE(AddUnit(*attackers_, ArdLightBattalion), nullptr);
  attackers_->TargetFactionUID = volskaya_->UID;
  attackers_->TargetGroupUID = defenders_->UID;
  defenders_->SetEntrenchment(3);
  defenders_->SurpriseValue = 7;
  defenders_->BattleInitiative = 4;
  volSecond->InStructure = 1;
  volSecond->Posture = 2;
  ardSecond->BattleInitiative = 9;
  attackers_->GetUnit(0)->Supplied = 0;
  Element(*defenders_, 0, 0)->Ammo = 0;
  game_.RegionCmns->Update(region_, 4 | 16);
  const auto elements = [](const TGroup& stack) {
    int32_t count = 0;
    for (int32_t u = 0; u < stack.Count(); ++u) count += stack.GetUnit(u)->Count();
    return count;
  };
  ASSERT_NE(elements(*attackers_), elements(*ardSecond));
  ASSERT_NE(attackers_->GetTotalMen(), ardSecond->GetTotalMen());

  struct Case {
    const char* name;
    int32_t penalisedStack;  // of Ardenia's two; -1 for none
    int32_t shortBy;         // the command points short of the need
  };
  const Case cases[] = {
      {"no penalty", -1, 0}, {"the first stack at its need", 0, 0}, {"the first stack one short", 0, 1},
      {"the second stack at its need", 1, 0}, {"the second stack one short", 1, 1},
  };
  TGroup* const ardStacks[] = {attackers_, ardSecond};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A stack that needs no command pays nothing; the other has its points
    // at its need or short of it.
    for (int32_t i = 0; i < 2; ++i) {
      TGroup& stack = *ardStacks[i];
      const bool tried = i == c.penalisedStack;
      stack.CommandNeed = tried ? 6 : 0;
      stack.CommandPoints = tried ? 6 - c.shortBy : 0;
      ASSERT_EQ(stack.GetCmdPenalty() > 0, tried && c.shortBy > 0) << i;
    }

    // Each side's store alone, in the reset's order, from summaries reset first.
    TIntList present;
    game_.RegionCmns->GetFactionWithUnitsList(-1, region_, true, false, present);
    ASSERT_EQ(present.Count(), 2);
    std::vector<TFaction*> sides;
    for (int32_t i = 0; i < present.Count(); ++i) sides.push_back(game_.Factions->GetFactionByUID(present.Get(i), false));
    for (TFaction* f : sides) f->BattleSummary->Reset();
    for (TFaction* f : sides) f->StoreInitialCombatInfos(region_);
    std::vector<std::string> alone;
    for (TFaction* f : sides) {
      std::string text;
      f->BattleSummary->Serialize(text);
      alone.push_back(text);
    }

    ResetFactionBattleState(*engine_, region_);
    for (size_t i = 0; i < sides.size(); ++i) {
      std::string text;
      sides[i]->BattleSummary->Serialize(text);
      EXPECT_EQ(text, alone[i]) << sides[i]->GetFactionTag();
    }
    const TBattleSummary& ard = *ardenia_->BattleSummary;
    const TBattleSummary& vol = *volskaya_->BattleSummary;
    EXPECT_EQ(ard.OwnMen, attackers_->GetTotalMen() + ardSecond->GetTotalMen());
    EXPECT_EQ(ard.OppMen, defenders_->GetTotalMen() + volSecond->GetTotalMen());
    EXPECT_EQ(vol.OwnMen, ard.OppMen);
    EXPECT_EQ(vol.OppMen, ard.OwnMen);
    EXPECT_EQ(ard.OwnUnitsPenalised,
              c.penalisedStack >= 0 && c.shortBy > 0 ? elements(*ardStacks[c.penalisedStack]) : 0);
  }
}

// Powerless stacks of one side withdraw before the fighting: the side and
// its enemy get one message each, however many stacks went, and only once in
// the round; the next round makes its own messages, again once.
TEST_F(BattleRetreatsTest, RetreatMessagesAreMadeOncePerFactionAndRound) {
  ASSERT_TRUE(Ready());
  StandAside();
  TGroup* first = LeaderStack(ardenia_, ArdMorvelle, defenders_);
  TGroup* second = LeaderStack(ardenia_, ArdBrassac, defenders_);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // The enemy side is in the fight too, and so hears of the withdrawal.
  defenders_->Posture = 1;
  defenders_->TargetFactionUID = ardenia_->UID;
  defenders_->TargetGroupUID = first->UID;
  game_.RegionCmns->Update(region_, 4 | 16);
  const size_t ardeniaStacks = Record(ardenia_)->Groups.size();
  ASSERT_EQ(ardeniaStacks, 3u);
  ResetFactionBattleState(*engine_, region_);
  const int32_t hitsBefore = attackers_->GetTotalHits(false);
  SetRandSeed(5);
  // A retreat clears the stacks' targets; the next call finds them engaged again, as the target step would.
  auto engage = [&] {
    for (TGroup* g : {first, second}) {
      g->TargetFactionUID = volskaya_->UID;
      g->TargetGroupUID = defenders_->UID;
      g->RetreatTested = 0;
      g->DisengageFactionUID = -1;
    }
    defenders_->TargetFactionUID = ardenia_->UID;
    defenders_->TargetGroupUID = first->UID;
    defenders_->RetreatTested = 0;
    defenders_->DisengageFactionUID = -1;
  };
  for (int32_t call = 0; call < 2; ++call) {
    SCOPED_TRACE(call);
    engage();
    engine_->CheckRetreats(region_, 0, 0, 1, 0);
    EXPECT_EQ(CountEvents(*ardenia_, OwnWithdraw), 1);
    EXPECT_EQ(CountEvents(*volskaya_, EnemyWithdraw), 1);
    EXPECT_LE(CountEvents(*volskaya_, OwnWithdraw), 1);
    EXPECT_EQ(CountEvents(*ardenia_, EnemyWithdraw), CountEvents(*volskaya_, OwnWithdraw));
    EXPECT_EQ(ardenia_->BattleSummary->RetreatNoticePosted, 0);
  }
  EXPECT_GE(CountNarrative(cbtEventGroupRetreatOK) + CountNarrative(cbtEventGroupRetreatFail),
            static_cast<int32_t>(ardeniaStacks) + 2);
  EXPECT_EQ(CountEvents(*ardenia_, OwnRetreatDone) + CountEvents(*ardenia_, OwnRetreatFailed), 0);
  EXPECT_EQ(attackers_->GetTotalHits(false), hitsBefore);  // a withdrawal before the fighting costs nothing

  engage();
  engine_->CheckRetreats(region_, 0, 1, 1, 1);
  EXPECT_EQ(CountEvents(*ardenia_, OwnRetreatDone) + CountEvents(*ardenia_, OwnRetreatFailed) +
                CountEvents(*ardenia_, OwnOrderedRetreat),
            1);
  EXPECT_EQ(CountEvents(*volskaya_, EnemyRetreatDone) + CountEvents(*volskaya_, EnemyRetreatFailed) +
                CountEvents(*volskaya_, EnemyOrderedRetreat),
            1);
  EXPECT_EQ(ardenia_->BattleSummary->RetreatNoticePosted, 1);
  EXPECT_EQ(CountEvents(*ardenia_, OwnWithdraw), 1);  // the withdrawal is a round-0 message only
  EXPECT_EQ(ardenia_->LossCause, 6);                   // the retreat losses' cause is put back
}

// A faction at stance 2 is left alone: no attempt, no narrative entry, no message.
TEST_F(BattleRetreatsTest, ASideThatStaysIsLeftAlone) {
  ASSERT_TRUE(Ready());
  attackers_->TargetFactionUID = volskaya_->UID;
  attackers_->TargetGroupUID = defenders_->UID;
  defenders_->TargetFactionUID = ardenia_->UID;
  defenders_->TargetGroupUID = attackers_->UID;
  RetreatRule = false;
  ResetFactionBattleState(*engine_, region_);
  engine_->CheckRetreats(region_, 0, 1, 1, 1);
  EXPECT_EQ(game_.CombatEvents.Count(), 0);
  for (TFaction* f : {ardenia_, volskaya_}) {
    EXPECT_EQ(CountEvents(*f, OwnRetreatDone) + CountEvents(*f, OwnRetreatFailed) + CountEvents(*f, OwnWithdraw), 0);
    EXPECT_EQ(f->BattleSummary->RetreatNoticePosted, -1);
  }
  EXPECT_EQ(attackers_->StartSubSpace, region_);
  EXPECT_EQ(defenders_->StartSubSpace, region_);
}

// A side with no record of the region cannot retreat; the log says so, and
// the other sides still decide their own retreats.
TEST_F(BattleRetreatsTest, AFactionWithoutARecordSkipsOnlyItsOwnRetreats) {
  ASSERT_TRUE(Ready());
  StandAside();
  TGroup* ardLeader = LeaderStack(ardenia_, ArdMorvelle, defenders_);
  TGroup* volLeader = LeaderStack(volskaya_, VolStrelnik, attackers_);
  ASSERT_NE(ardLeader, nullptr);
  ASSERT_NE(volLeader, nullptr);
  game_.RegionCmns->Update(region_, 4 | 16);
  std::vector<TFaction*> listed;
  game_.RegionCmns->GetFactionsWithGroupsList(region_, listed);
  ASSERT_EQ(listed.size(), 2u);
  TFaction* missing = listed[0];
  TFaction* other = listed[1];
  ResetFactionBattleState(*engine_, region_);
  // The first side's record goes; its stacks stay in the region's shared state.
  TRegion* record = Record(missing);
  ASSERT_NE(record, nullptr);
  const std::vector<TGroup*> stacks = record->Groups;
  missing->Regions->Remove(record);
  ASSERT_EQ(Record(missing), nullptr);
  SetRandSeed(9);
  engine_->CheckRetreats(region_, 0, 0, 1, 0);
  EXPECT_EQ(CountLogLinesWith({"TBattleEngine.CheckRetreats", "Unable to find region infos"}), 1);
  EXPECT_EQ(CountEvents(*missing, OwnWithdraw), 0);
  EXPECT_EQ(CountEvents(*other, OwnWithdraw), 1);
  EXPECT_EQ(CountEvents(*missing, EnemyWithdraw), 1);
  // The stacks go back to a record so that the game frees them as usual.
  Record(missing, true)->Groups = stacks;
}

}  // namespace
}  // namespace tolk
