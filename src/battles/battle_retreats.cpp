// The bookkeeping around the rounds of a battle: the factions' battle state at the start, the sides that retreat or rout each round, emptied stacks removed, and control moved by destroyed units.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "battles/battle_engine.h"
#include "battles/battle_log.h"
#include "core/int_lists.h"
#include "core/log.h"
#include "core/rounding.h"
#include "diplomacy/battle_summary.h"
#include "diplomacy/game_events.h"
#include "factions/combat_start_scope.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/force_index.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "game/game_sim.h"
#include "map/region.h"
#include "map/region_common.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// CheckRetreats compares the answer of CheckCombatStance with these codes. StanceRetreat is 0, so
// a stance must be compared by value and never tested for truth.
constexpr int32_t StanceStay = 2, StanceRetreat = 0, StanceAutoRetreat = 1, StanceRout = 5;
constexpr int32_t KeepLinkOrder = 29;
constexpr int32_t RetreatLossCause = 2, NoLossCause = 6;
constexpr int32_t RegionUpdateStacks = 16;
constexpr int32_t ControlPerUnit = 1, ControlPerStructure = 2, ControlCeiling = 100;
constexpr int32_t AnyKind = -1;

TRegionCmns* Commons(const TBattleEngine& engine) { return engine.Sim ? engine.Sim->RegionCmns.get() : nullptr; }

// With create false the answer can be null, and the callers test it. ShiftControlAfterBattle
// passes true because it wants a record to write control into.
TRegion* RecordOf(TFaction& faction, int32_t regionUID, bool create) {
  return faction.Regions ? faction.Regions->Fetch(regionUID, create) : nullptr;
}

// Unlinks carrier and cargo stacks, one pair per pass, until no stack of the record keeps a link it may not keep.
void BreakLinks(TRegion& record) {
  // The scan starts again from the last stack after each unlinking, so a link state that the call
  // changed on another stack is read afresh. The loop ends only on a pass that finds nothing to
  // unlink, so ClearBothLinking has to leave the stack without a link group.
  for (bool changed = true; changed;) {
    changed = false;
    for (size_t i = record.Groups.size(); i-- > 0;) {
      TGroup* stack = record.Groups[i];
      if (!stack || !stack->GetLinkGroup() || stack->HasOrder(KeepLinkOrder)) continue;
      const int32_t state = stack->GetLinkState();
      // The flag is false for link states 4 and 6 and true for the others. The state is read
      // beforehand because clearing the link may change it.
      stack->ClearBothLinking(state != 4 && state != 6);
      changed = true;
      break;
    }
  }
}

// The stacks of the record; removals during the walk never reach a freed stack.
std::vector<int32_t> StackUIDs(const TRegion& record) {
  std::vector<int32_t> uids;
  uids.reserve(record.Groups.size());
  for (const TGroup* stack : record.Groups)
    if (stack) uids.push_back(stack->UID);
  return uids;
}

// The stack of that UID while it still stands in the region for the faction.
TGroup* StackStillHere(int32_t uid, int32_t factionUID, int32_t regionUID) {
  // Null covers three cases: no stack has the UID any more, it belongs to another faction, or it
  // starts in another region. CheckRetreats skips the entry in each of them.
  TGroup* stack = TForceIndex::FindGroup(uid);
  return stack && stack->FactionUID == factionUID && stack->StartSubSpace == regionUID ? stack : nullptr;
}

void PostRetreatMessages(TFaction& faction, const std::vector<TFaction*>& factions, int32_t regionUID, int32_t round,
                         int32_t day, bool ordered, bool allRetreated, int32_t menLost) {
  // From round 1 on, exactly one of three messages is chosen, and a retreat by order wins over the
  // question of whether all got away. The other factions receive the matching opponent message.
  if (round > 0) {
    if (faction.Events) {
      if (ordered)
        faction.Events->MakeOwnRoutingEvent(regionUID, menLost, day);
      else if (allRetreated)
        faction.Events->MakeOwnRetreatDoneEvent(regionUID, menLost, round, day);
      else
        faction.Events->MakeOwnRetreatFailEvent(regionUID, day, round);
    }
    for (TFaction* other : factions) {
      if (!other || other == &faction || !other->Events) continue;
      if (ordered)
        other->Events->MakeOppRoutingEvent(regionUID, menLost, day);
      else if (allRetreated)
        other->Events->MakeOppRetreatDoneEvent(faction.UID, regionUID, round, day, menLost);
      else
        other->Events->MakeOppRetreatFailEvent(faction.UID, regionUID, round, day);
    }
    return;
  }
  // Before the first round only a full retreat is announced; a failed attempt posts nothing.
  if (!allRetreated) return;
  if (faction.Events) faction.Events->MakeOwnRetBeforeDoneEvent(regionUID, day);
  for (TFaction* other : factions)
    if (other && other != &faction && other->Events) other->Events->MakeOppRetBeforeDoneEvent(faction.UID, regionUID, day);
}

}  // namespace

// Sums one and a half times the power of the stacks aiming at this one, each product rounded on
// its own, half to even: a power of 5 adds 8 (from 7.5), a power of 3 adds 4 (from 4.5). Null
// input or a region without a stack list gives 0, the same answer as for a stack that nobody
// targets.
int32_t TRegionCmns::GetTargetingStrength(const TGroup* group, int32_t regionUID) const {
  const TRegionCmn* region = Get(regionUID);
  if (!group || !region || !region->Groups) return 0;
  int32_t strength = 0;
  for (int32_t i = 0; i < region->Groups->Count(); ++i) {
    const TGroup* other = region->Groups->Get(i);
    if (!other || other->TargetGroupUID != group->UID || other->TargetFactionUID != group->FactionUID) continue;
    strength += RoundHalfEven(other->GetPower() * 1.5);
  }
  return strength;
}

// Works from two lists: the factions with units present are reset and store their opening figures,
// while those with stacks may have their attack rules triggered.
void ResetFactionBattleState(TBattleEngine& engine, int32_t regionUID) {
  TRegionCmns* commons = Commons(engine);
  if (!commons || !engine.Sim->Factions) return;
  std::vector<TFaction*> withStacks;
  commons->GetFactionsWithGroupsList(regionUID, withStacks);
  TIntList uids;
  commons->GetFactionWithUnitsList(AnyKind, regionUID, true, false, uids);
  std::vector<TFaction*> present;
  for (int32_t i = 0; i < uids.Count(); ++i)
    if (TFaction* f = engine.Sim->Factions->GetFactionByUID(uids.Get(i), false)) present.push_back(f);

  // The reset runs over all present factions before the first StoreInitialCombatInfos call, so
  // none of those calls can meet these fields as an earlier battle left them. CommitPercent 100
  // leaves the frontage weights unscaled, and CommitState 0 makes GetRoundSubList ask again
  // whether the guard commits.
  for (TFaction* f : present) {
    if (f->BattleSummary) f->BattleSummary->Reset();
    f->BattleResult = 0;
    f->BattleEnemyTag.clear();
    f->CommitState = 0;
    f->CommitPercent = 100;
    f->MoraleDamage = 0;
    f->CommitCounter = 0;
    f->CommitValue = 0;
  }
  {
    // Each stack is read by the side it is of and by the sides it stands against: its shared figures once.
    const TCombatStartScope scope;
    for (TFaction* f : present) f->StoreInitialCombatInfos(regionUID);
  }
  // Runs after the combat start scope has closed. A faction without a record in the region counts
  // as not attacking, so its rules are triggered as well.
  for (TFaction* f : withStacks) {
    const TRegion* record = f ? RecordOf(*f, regionUID, false) : nullptr;
    const bool attacking = record && std::any_of(record->Groups.begin(), record->Groups.end(),
                                                 [](const TGroup* g) { return g && g->Posture == 0; });
    if (f && !attacking) f->TriggerRulesOnAttack(regionUID);
  }
}

// Handles one faction at a time: adjust its stacks, ask for its stance, then let each stack try to
// leave, take its retreat losses and post the notice.
void TBattleEngine::CheckRetreats(int32_t regionUID, int32_t weather, int32_t round, int32_t day, int32_t range) {
  TRegionCmns* commons = Commons(*this);
  if (!commons) return;
  std::vector<TFaction*> factions;
  commons->GetFactionsWithGroupsList(regionUID, factions);
  for (TFaction* faction : factions) {
    if (!faction) continue;
    TRegion* record = RecordOf(*faction, regionUID, false);
    if (record) {
      // Links and postures are put right before CheckCombatStance is asked, and for each faction
      // with a record, whether or not it goes on to retreat.
      BreakLinks(*record);
      for (TGroup* stack : record->Groups)
        if (stack && stack->InStructure == 1 && stack->Posture == 2) stack->SetPosture(1);
      if (rulROE)
        for (TGroup* stack : record->Groups)
          if (stack && stack->InStructure != 0 && stack->GetROE() != 0) stack->SetROE(0);
    }
    const int32_t stance = faction->CheckCombatStance(regionUID, round);
    if (stance != StanceRetreat && stance != StanceAutoRetreat && stance != StanceRout) continue;
    if (!record) {
      // Only this faction's retreats need the record: the other sides still decide theirs.
      BattleLog(*this,
                {"TBattleEngine.CheckRetreats", "Unable to find region infos", regionUID, "for faction",
                 faction->GetFactionName()},
                LogError);
      continue;
    }

    bool allRetreated = true;
    int32_t menLost = 0;
    // A side's entries name no stack: their text is the round and the faction only.
    if (Sim && (stance == StanceRout || stance == StanceAutoRetreat))
      Sim->CombatEvents.Add(stance == StanceRout ? cbtEventFactionRout : cbtEventFactionAutoRetreat,
                            std::to_string(round) + "|" + faction->GetFactionName());

    // The UIDs are copied once because MakeRetreat and KillGroup may change the record's list;
    // each is looked up again when its turn comes.
    const std::vector<int32_t> uids = StackUIDs(*record);
    for (size_t i = uids.size(); i-- > 0;) {
      TGroup* stack = StackStillHere(uids[i], faction->UID, regionUID);
      if (!stack) continue;
      if (stack->IsInPort()) continue;
      // A stack with InStructure 1 tries to leave only if stacks aiming at it add up to some
      // strength; otherwise it stays where it is.
      if (stack->InStructure == 1 && commons->GetTargetingStrength(stack, regionUID) == 0) continue;

      stack->CheckRetreat(stance, round, weather, range);
      // Outcome and name are copied before MakeRetreat, so the branches below judge the result of
      // CheckRetreat even if the move changes the stack's mode.
      const int32_t outcome = stack->GetTargetMode();
      const std::string stackName = stack->GetName();
      if (outcome == tmRetreated) {
        stack->MakeRetreat(stance);
        if (Sim) AddBattleEvent(*Sim, cbtEventGroupRetreatOK, round, faction->GetFactionName(), stackName);
      } else {
        if (Sim) AddBattleEvent(*Sim, cbtEventGroupRetreatFail, round, faction->GetFactionName(), stackName);
      }
      // An engaged stack has had its failure event by now, but gets no log line, losses or notice.
      if (outcome == tmEngaged) continue;
      if (outcome == tmRetreated) {
        BattleLog(*this, {"Group", stackName, "has retreated"}, LogReporting);
      } else if (outcome == tmDisengaging) {
        BattleLog(*this, {"Group", stackName, "has failed to retreat"}, LogReporting);
        allRetreated = false;
      } else {
        BattleLog(*this, {"Group", stackName, "status unknown"}, LogReporting);
      }
      // Both flags are copied here because the stack may be killed below, after which it must not
      // be read.
      const bool ordered = stack->RetreatOrdered;
      const bool sheltered = stack->InStructure != 0;

      // Leaving before the first round costs nothing; from round 1 a successful retreat takes the
      // stack's RetreatHits as damage.
      if (round > 0 && outcome == tmRetreated) {
        TDamageOrder order;
        InitDamageOrder(order);
        order.Hits = stack->RetreatHits;
        // The cause has to be in place for MakeDamage and KillGroup, and it is set back before the
        // losses are reported.
        faction->LossCause = RetreatLossCause;
        stack->MakeDamage(order);
        if (stack->Count() == 0) {
          faction->KillGroup(stack, true);
          commons->Update(regionUID, RegionUpdateStacks);
        }
        faction->LossCause = NoLossCause;
        faction->ReportLosses();
        menLost += order.HitsTaken;
      }

      TBattleSummary* summary = faction->BattleSummary.get();
      // One notice per faction and round: once round 3 is stored, a second stack in round 3 finds
      // 3 >= 3 and is skipped. Sheltered stacks post none.
      if (sheltered || !summary || summary->RetreatNoticePosted >= round) continue;
      summary->RetreatNoticePosted = round;
      PostRetreatMessages(*faction, factions, regionUID, round, day, ordered, allRetreated, menLost);
    }
  }
}

// The log line comes before the kill because it reads the UID and name from the group. A null
// group is ignored, and a group without a faction is logged and left alone.
void TBattleEngine::KillGroup(TGroup*& group) {
  if (!group) return;
  TFaction* faction = group->GetFaction();
  if (!faction) {
    BattleLog(*this, {"TBattleEngine.KillGroup, Faction not found for group (UID/Name):", group->UID, group->GetName()},
              LogError);
    return;
  }
  BattleLog(*this,
            {"TBattleEngine.KillGroup, Group killed (UID/Name):", group->UID, group->GetName(), "(Faction",
             faction->UID, ")"},
            LogReporting);
  faction->KillGroup(group, true);
}

// With a structure the step is 3, otherwise 1: a loser at 60 and a gainer at 40 are set to 57 and
// 43, provided 60 is above ctlContested. The result is true on each path, so it does not tell
// whether control moved.
bool ShiftControlAfterBattle(TBattleEngine& engine, int32_t regionUID, TFaction* gainer, TFaction* loser,
                             bool withStructure) {
  const int32_t step = ControlPerUnit + (withStructure ? ControlPerStructure : 0);
  TRegion* lost = loser ? RecordOf(*loser, regionUID, true) : nullptr;
  if (!lost || lost->Control <= ctlContested) return true;
  lost->SetControl(lost->Control - step);
  // The gainer's record is fetched only after the loser has paid, so none is requested when no
  // control moves. Without a gainer the loser still drops.
  TRegion* gained = gainer ? RecordOf(*gainer, regionUID, true) : nullptr;
  if (gained && gained->Control < ControlCeiling) gained->SetControl(gained->Control + step);
  BattleLog(engine,
            {"Control change in region", regionUID, loser->GetFactionName(), "decrease to", lost->Control,
             gainer ? gainer->GetFactionName() : std::string(), "increase to", gained ? gained->Control : 0},
            LogReporting);
  return true;
}

}  // namespace tolk
