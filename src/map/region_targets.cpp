// Shared region state: battle targets of a region's stacks, who targets whom, the commit chance, and the giving of targets before each combat round.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/random.h"
#include "core/random_bag.h"
#include "core/rounding.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "map/battle_links.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Weighs each combat unit that attacks a stack. An attacker with 2 combat units counts 2 * 1.5 =
// 3, so a stack of 4 still has room for another attacker, and a second such attacker brings the
// weight to 6 and fills it.
constexpr double AttackerWeight = 1.5;
// Scales the defence of the enemies against the stack's evasion value. A defence of 12 against an
// evasion of 2 gives 12 * 5 / 2 = 30, the chance in a hundred of being caught.
constexpr int32_t EvasionMultiplier = 5;
constexpr int32_t NoneEngagedPenalty = 15;
constexpr int32_t CommitPerRound = 10;
constexpr int32_t CommitPerRating = 5;
constexpr int32_t AttachedBonus = 15;
constexpr int32_t HQStackBonus = 15;
constexpr int32_t ParentHQNearBonus = 5;
// Turn messages of this family.
constexpr int32_t MsgSupport = 17;
constexpr int32_t MsgEngaged = 19;
constexpr int32_t MsgEvadedLand = 87;
constexpr int32_t MsgEnemyEvadedLand = 88;
constexpr int32_t MsgEvadedNaval = 89;
constexpr int32_t MsgEnemyEvadedNaval = 90;
// Battle report codes.
constexpr int32_t ReportSupport = 1;
constexpr int32_t ReportInitiative = 2;

// The region's stacks in the order of its shared record.
std::vector<TGroup*> RegionTargetsStacksOf(const TRegionCmn* record) {
  std::vector<TGroup*> stacks;
  if (!record || !record->Groups) return stacks;
  stacks.reserve(static_cast<size_t>(record->Groups->Count()));
  for (int32_t i = 0; i < record->Groups->Count(); ++i)
    if (TGroup* group = record->Groups->Get(i)) stacks.push_back(group);
  return stacks;
}

// A target UID of -1 means no target. The test reads only the stored number and does not check
// that the target still exists or stands in the region.
bool IsEngaged(const TGroup& group) { return group.TargetGroupUID != -1; }

TFaction* FactionOf(const TGroup& group) { return map_links::FactionByUID(group.FactionUID, false); }

std::string FactionNameOf(const TGroup& group) {
  const TFaction* faction = FactionOf(group);
  return faction ? map_links::FactionName(*faction) : std::string();
}

// A stack whose faction cannot be found is allied with nobody, and IsEnemy treats it the same way,
// so false here does not mean hostile.
bool AreAllied(const TGroup& a, int32_t otherFactionUID) {
  const TFaction* faction = FactionOf(a);
  return faction && map_links::FactionIsAlliedWithUID(*faction, otherFactionUID);
}

bool IsEnemy(const TGroup& a, int32_t otherFactionUID) {
  const TFaction* faction = FactionOf(a);
  return faction && map_links::FactionIsEnemyOfUID(*faction, otherFactionUID);
}

// The faction's own stacks in the region, as its record of the region lists them.
std::vector<TGroup*> OwnStacks(TFaction& faction, int32_t regionUID) {
  // The lookup can come back empty at two points, no list or no record of this region, and both
  // give an empty vector. The result is a copy, so callers may add to it without touching the
  // faction's record.
  TListRegions* records = map_links::FactionRegions(faction);
  TRegion* record = records ? records->Fetch(regionUID, false) : nullptr;
  return record ? record->Groups : std::vector<TGroup*>{};
}

// Whether the stack already holds what clearing its targets writes: no target, no last target and no unit's
// target. Most stacks of a map never fight, and clearing them day after day would change nothing.
bool HoldsNoTargets(const TGroup& group) {
  if (group.TargetFactionUID != -1 || group.TargetGroupUID != -1 || group.LastTargetFactionUID != -1) return false;
  // Until a unit is given a target none holds one: the units are not read (a day's walk over every stack would
  // read each of their units from memory for nothing).
  if (!TUnit::BattleTargetsGiven()) return true;
  for (int32_t i = 0; i < group.Count(); ++i)
    if (group.GetUnit(i)->BattleTarget != -1) return false;
  return true;
}

bool HasClass4Unit(const TGroup& group) {
  for (int32_t i = 0; i < group.Count(); ++i)
    if (group.GetUnit(i)->GetClass() == 4) return true;
  return false;
}

// The faction's land stacks standing where the stack stands (inside or
// outside the structure); with passiveEngagedOnly, only its passive stacks
// with combat units still staying in the battle.
int32_t CountLandStacksPlacedAs(const std::vector<TGroup*>& stacks, const TGroup& group, bool passiveEngagedOnly) {
  // Without passiveEngagedOnly a land stack that is itself in the list is counted too, so callers
  // compare with 1: a result of 2 means it has company. A stack of another kind gets 0, since only
  // land stacks are counted.
  int32_t count = 0;
  for (const TGroup* other : stacks) {
    if (other->FactionUID != group.FactionUID || other->GetKind() != LandKind) continue;
    if (other->InStructure != group.InStructure) continue;
    if (passiveEngagedOnly && (other->Posture != psPassive || other->CountCombatUnits(false) == 0 ||
                               other->GetTargetMode() != tmEngaged))
      continue;
    ++count;
  }
  return count;
}

}  // namespace

// ---- Who targets whom ----

void TRegionCmns::GetTargetingGroups(TGroup* group, std::vector<TGroup*>& out, int32_t regionUID) const {
  // Emptied before the early returns, so a null stack or an unknown region leaves the caller with
  // an empty list and not with the answers of an earlier call.
  out.clear();
  if (!group) return;
  const TRegionCmn* record = Get(regionUID);
  if (!record || !record->Groups) return;
  // Clearing a stack's targets leaves the region's list of stacks as it is: the list is walked in place, without
  // a copy for each of the many stacks asked about before every round.
  for (int32_t i = 0; i < record->Groups->Count(); ++i) {
    TGroup* other = record->Groups->Get(i);
    if (!other || other->TargetGroupUID != group->UID) continue;
    // The target's stack and faction must agree. An entry that names this stack but another
    // faction is logged, cleared and left out, so asking this question can change stacks although
    // the method is const.
    if (other->TargetFactionUID != group->FactionUID) {
      WriteLog({"TRegionCmns.GetTargetingGroup", "Data discrepancies for group", other->GetName(), other->UID},
               LogError, ChannelBattle);
      other->ClearTargets();
      continue;
    }
    out.push_back(other);
  }
}

TGroup* TRegionCmns::GetTargetingGroup(TGroup* group, int32_t regionUID) const {
  std::vector<TGroup*> attackers;
  GetTargetingGroups(group, attackers, regionUID);
  if (attackers.empty()) return nullptr;
  // Headquarters stacks may be drawn only when nothing else attacks. Without this flag the loop
  // below would never end for a stack attacked by headquarters stacks alone.
  const bool allHQ =
      std::all_of(attackers.begin(), attackers.end(), [](const TGroup* g) { return g->IsHQStack(); });
  // Drawing again after an unwanted headquarters stack leaves the other attackers with equal
  // chances. Dice counts from 1, hence the 1 taken off for the index.
  for (;;) {
    TGroup* drawn = attackers[static_cast<size_t>(Dice(static_cast<int32_t>(attackers.size())) - 1)];
    if (!drawn->IsHQStack() || allHQ) return drawn;
  }
}

void TRegionCmns::GetGroupsTargetingFaction(int32_t factionUID, std::vector<TGroup*>& out, int32_t regionUID) const {
  out.clear();
  // Both halves of the target are tested, so a stack that still names the faction but no longer
  // has a target stack is not counted as attacking it.
  for (TGroup* other : RegionTargetsStacksOf(Get(regionUID)))
    if (other->TargetFactionUID == factionUID && other->TargetGroupUID != -1) out.push_back(other);
}

int32_t TRegionCmns::GetTargetingWeight(TGroup* group, int32_t regionUID) const {
  std::vector<TGroup*> attackers;
  GetTargetingGroups(group, attackers, regionUID);
  int32_t weight = 0;
  // Each attacker is rounded on its own before the sum, so the total can differ from weighing all
  // their units together.
  for (const TGroup* attacker : attackers) weight += RoundHalfEven(attacker->CountCombatUnits(true) * AttackerWeight);
  return weight;
}

int32_t TRegionCmns::GetTargetingPowerOnFaction(int32_t factionUID, int32_t regionUID) const {
  std::vector<TGroup*> attackers;
  GetGroupsTargetingFaction(factionUID, attackers, regionUID);
  int32_t power = 0;
  for (const TGroup* attacker : attackers) power += battle_links::StackPower(*attacker);
  return power;
}

int32_t TRegionCmns::GetEngagedPower(int32_t factionUID, int32_t regionUID) const {
  // Without a region table this is false, and naval stacks are then counted like the others.
  const bool landRegion = RegionDefs && RegionDefs->IsLandRegion(regionUID);
  int32_t power = 0;
  for (const TGroup* group : RegionTargetsStacksOf(Get(regionUID))) {
    if (group->FactionUID != factionUID) continue;
    // Passive stacks, and those inside the structure whatever their posture, add their power only
    // once they have a target.
    if (group->Posture == psPassive && !IsEngaged(*group)) continue;
    if (group->InStructure == 1 && !IsEngaged(*group)) continue;
    if (group->GetKind() == NavalKind && landRegion) continue;
    power += battle_links::StackPower(*group);
  }
  return power;
}

TSubUnit* TRegionCmns::GetBattleLeader(int32_t factionUID, int32_t regionUID) const {
  const int32_t kind = RegionDefs && RegionDefs->IsWaterRegion(regionUID) ? NavalKind : LandKind;
  const std::vector<TGroup*> stacks = RegionTargetsStacksOf(Get(regionUID));
  // The first pass looks only at stacks that are not passive. The second takes in all of the
  // faction's stacks and is reached only when the first found no leader, so a passive stack's
  // leader never displaces one from an active stack.
  for (const bool skipPassive : {true, false}) {
    TSubUnit* best = nullptr;
    for (const TGroup* group : stacks) {
      if (group->FactionUID != factionUID || (skipPassive && group->Posture == psPassive)) continue;
      TSubUnit* leader = group->GetLeader();
      // The first leader met stands until a later one prevails over it for this kind of region, so
      // the order of the record can matter between leaders of whom neither prevails.
      if (leader && (!best || leader->LeaderIsPrevalent(best, kind, false))) best = leader;
    }
    if (best) return best;
  }
  return nullptr;
}

bool TRegionCmns::TargetAttacker(TGroup* group, int32_t regionUID) {
  // A stack that already has a target is left alone, so a true result means a target newly given
  // by this call. GiveGroupsTargets counts its assignments on that.
  if (!group || group->GetTargetGroup()) return false;
  TGroup* attacker = GetTargetingGroup(group, regionUID);
  if (!attacker) return false;
  group->SetTarget(attacker);
  // Reads the target back instead of assuming that SetTarget took it, so the caller counts only a
  // target that is really in place.
  return group->TargetGroupUID == attacker->UID;
}

void TRegionCmns::ClearNonOffensiveTargets() {
  // Clearing a stack's targets leaves the region's list of stacks as it is:
  // the list is walked in place, without a copy for every region of the map.
  for (int32_t uid = 0; uid < Count(); ++uid) {
    const TRegionCmn* record = Get(uid);
    if (!record || !record->Groups) continue;
    // Offensive stacks keep their targets. The others are cleared only when HoldsNoTargets finds
    // something to clear.
    for (int32_t i = 0; i < record->Groups->Count(); ++i)
      if (TGroup* group = record->Groups->Get(i);
          group && group->Posture != psOffensive && !HoldsNoTargets(*group))
        group->ClearTargets();
  }
}

// ---- Commitment ----

int32_t TRegionCmns::GetCommitChance(TGroup* group, int32_t round) const {
  if (!group) return 0;
  // Comes before the support test, so with no delayed commitment, or in the tutorial, even a stack
  // of support units gets 100.
  if (DelayedCommit == 0 || battle_links::GameIsTutorial()) return 100;
  // Support units alone never join a fight, unless at least one of them is of class 4.
  if (group->IsAllSupport() && !HasClass4Unit(*group)) return 0;
  const int32_t landing = group->GetLandingState();
  if (landing == ldCrossing || landing == ldLanding) return 100;
  // The base is 30 for setting 1, 20 for setting 2 and 10 for any other value but 0. It is also
  // the floor of the result.
  const int32_t base = DelayedCommit == 1 ? 30 : (DelayedCommit == 2 ? 20 : 10);
  const int32_t inactivePenalty = DelayedCommit == 1 || DelayedCommit == 2 ? 5 : 10;
  TFaction* faction = FactionOf(*group);
  const std::vector<TGroup*> own = faction ? OwnStacks(*faction, group->StartSubSpace) : std::vector<TGroup*>{};
  // True for an empty list as well, so a faction without a record of the region counts as having
  // nobody engaged.
  const bool noneEngaged = std::none_of(own.begin(), own.end(), [](const TGroup* g) { return IsEngaged(*g); });
  // With setting 1 in round 2 the chance starts at 30 + 20 = 50. With nobody engaged it falls to
  // 35, a leader with a strategic rating of 3 lifts it to 50, and that leader's inactive unit
  // lowers it to 45.
  int32_t chance = base + CommitPerRound * round;
  if (noneEngaged) chance -= NoneEngagedPenalty;
  if (const TSubUnit* leader = group->GetLeader()) {
    // Opening a fight calls on the strategic rating. Once one of the faction's stacks is engaged,
    // the rating that fits this stack's posture counts instead.
    const int32_t rating = noneEngaged ? leader->Strategic()
                                       : (group->Posture != psOffensive ? leader->Defensive() : leader->Offensive());
    chance += CommitPerRating * rating;
    const TUnit* leaderUnit = group->GetLeaderUnit();
    if (leaderUnit && leaderUnit->Activated == 0) chance -= inactivePenalty;
  }
  // The stack itself is always among those tested for a shared parent headquarters, even when the
  // faction's record does not list it.
  std::vector<TGroup*> withSelf = own;
  if (std::find(withSelf.begin(), withSelf.end(), group) == withSelf.end()) withSelf.push_back(group);
  if (std::any_of(withSelf.begin(), withSelf.end(), [group](const TGroup* g) { return group->ShareParentHQ(g); }))
    chance += AttachedBonus;
  if (group->IsHQStack()) chance += HQStackBonus;
  if (const TGroup* parent = group->GetParentHQ(); parent && parent->StartSubSpace == group->StartSubSpace)
    chance += ParentHQNearBonus;
  // Penalties can eat up the gains but never go below the base: 30 - 15 in round 0 without a
  // leader gives 30 again. There is no upper limit, and a value above 100 simply beats every roll.
  return std::max(chance, base);
}

// ---- The target of a stack ----

TGroup* TRegionCmns::GetTargetForGroup(TGroup* group, int32_t regionUID, int32_t targetFactionUID) const {
  if (!group) return nullptr;
  // Only a stack that stays in the battle may ask. Callers test the mode first, since any other
  // mode is logged as an error and gets no target.
  if (group->GetTargetMode() != tmEngaged) {
    WriteLog({"TRegionCmns.GetTargetForGroup", "The group", group->UID, group->GetName(), "is not staying into battle"},
             LogError, ChannelBattle);
    return nullptr;
  }
  const TRegionCmn* record = Get(regionUID);
  const std::vector<TGroup*> stacks = RegionTargetsStacksOf(record);
  // A stack without combat units may only join against stacks that are already engaged, so it
  // never draws a fresh opponent into the fight.
  const bool hasCombat = group->CountCombatUnits(false) > 0;
  const bool assault = group->HasOrder(soAssault);
  std::vector<TGroup*> candidates;
  int32_t picked = TRandomBag::Empty;
  // Stacks outside the structure are looked at first, and those inside only when the first pass
  // settled nothing. The candidates are not emptied between the passes, so the second one chooses
  // among both groups.
  for (const int32_t inside : {0, 1}) {
    const size_t before = candidates.size();
    for (TGroup* other : stacks) {
      if (other->FactionUID != targetFactionUID || other->GetKind() != group->GetKind()) continue;
      if (other->GetTargetMode() == tmRetreated) continue;
      if (other->InStructure == 1 && !assault) continue;
      if (other->InStructure != inside) continue;
      if (!hasCombat && !IsEngaged(*other)) continue;
      candidates.push_back(other);
    }
    // Nobody new in this pass. A stack picked as a last resort in the pass before stays picked.
    if (candidates.size() == before) continue;
    bool done = false;
    // Posture outranks movement: a moving offensive stack is tried before a defensive one standing
    // still. Within a posture, the stacks standing still come first.
    for (const int32_t posture : {psOffensive, psDefensive, psPassive}) {
      for (const bool stillOnly : {true, false}) {
        TRandomBag bag;
        for (TGroup* candidate : candidates) {
          if (candidate->Posture != posture || candidate->IsHQStack()) continue;
          if (stillOnly && candidate->IsMoving()) continue;
          // Skips stacks that already have enough attackers. A stack with 4 combat units is open
          // at a weight of 3 and full at 4 or more, which spreads attackers over the enemy's
          // stacks.
          if (GetTargetingWeight(candidate, regionUID) >= candidate->CountCombatUnits(true)) continue;
          bag.Add(candidate->UID, false, candidate->Count());
        }
        if (bag.Count() > 0) {
          picked = bag.Pick();
          done = true;
          break;
        }
      }
      if (done) break;
    }
    if (done) break;
    // Reached when every candidate was full or a headquarters stack. Fullness no longer counts
    // here, but headquarters stacks and those without combat units are still left out.
    TRandomBag fighters;
    for (TGroup* candidate : candidates)
      if (candidate->CountCombatUnits(false) > 0 && !candidate->IsHQStack())
        fighters.Add(candidate->UID, false, candidate->CountCombatUnits(true));
    if (fighters.Count() > 0) {
      picked = fighters.Pick();
      break;
    }
    // The last resort, with only headquarters stacks and stacks without combat units to choose
    // from. There is no break after it, so a better target inside the structure can still replace
    // this pick.
    TRandomBag everyone;
    for (TGroup* candidate : candidates) everyone.Add(candidate->UID, false, candidate->Count());
    picked = everyone.Pick();
  }
  if (picked == TRandomBag::Empty || !record) return nullptr;
  return record->GetGroupByUID(targetFactionUID, picked);
}

// ---- Giving targets ----

int32_t TRegionCmns::GiveGroupsTargets(int32_t regionUID, int32_t weather, bool evasion, int32_t round, int32_t day) {
  // Works in a fixed order: postures and stale targets are put right, moving stacks try to evade,
  // offensive and then defensive stacks choose targets, and finally whoever is attacked without a
  // target fights back. Returns the number of targets given, where an attack answered at once
  // counts two.
  int32_t assignments = 0;
  const TRegionCmn* record = Get(regionUID);
  if (!record) return 0;
  const std::string regionName = record->Name;
  std::vector<TGroup*> stacks = RegionTargetsStacksOf(record);
  // Whether each stack holds combat units, as the first walk finds it. The giving moves targets, postures and
  // messages only, never a unit or its hits, so the bags of each posture take the answer again, unless working it
  // out wrote a log line, which asking again would write again.
  std::vector<uint8_t> fights(stacks.size(), 0);
  const uint64_t linesBeforeCounts = LogLinesAdded;
  for (size_t i = 0; i < stacks.size(); ++i) {
    TGroup* group = stacks[i];
    // Must come before the bags are filled: they take offensive and defensive stacks only, so a
    // passive stack in the structure would otherwise get no turn.
    if (group->Posture == psPassive && group->InStructure == 1) group->SetPosture(psDefensive);
    fights[i] = group->CountCombatUnits(false) > 0;
    // Headquarters stacks and those without combat units start each call without a target. The
    // others carry their fights over from the round before.
    if (!fights[i] || group->IsHQStack()) group->ClearTargets();
  }
  const bool fightsStand = LogLinesAdded == linesBeforeCounts;
  if (evasion) {
    for (TGroup* group : stacks) {
      // Only a moving stack can evade, not again after it has succeeded, and it is tested once per
      // region, as EvasionTestRegion remembers.
      if (!group->IsMoving() || group->RetreatTested != 0 || group->EvasionTestRegion == regionUID) continue;
      if (group->Posture != psPassive && !group->HasOrder(soEvadeCombat)) continue;
      const int32_t chance = RoundHalfEven(
          static_cast<double>(battle_links::EnemyDefenceValue(*this, group->FactionUID, regionUID)) *
          EvasionMultiplier / battle_links::StackEvasionValue(*group));
      // A roll above the chance gets away. At a chance of 30 the rolls 31 to 100 evade, so the
      // stack's own faction is told 70 and its enemies 30.
      if (Dice(100) > chance) {
        group->RetreatTested = 1;
        group->DisengageFactionUID = -1;
        group->ClearTargets();
        const bool naval = group->GetKind() == NavalKind;
        if (TFaction* faction = FactionOf(*group))
          battle_links::TurnMessage(*faction, naval ? MsgEvadedNaval : MsgEvadedLand,
                                    std::to_string(100 - chance) + "|" + group->GetName(),
                                    regionUID);
        // Factions already told, so an enemy with several stacks in the region gets one message
        // and not one for each stack.
        std::vector<int32_t> told;
        for (const TGroup* other : stacks) {
          if (other->GetKind() != group->GetKind() || !IsEnemy(*group, other->FactionUID)) continue;
          if (std::find(told.begin(), told.end(), other->FactionUID) != told.end()) continue;
          told.push_back(other->FactionUID);
          if (TFaction* enemy = FactionOf(*other))
            battle_links::TurnMessage(*enemy, naval ? MsgEnemyEvadedNaval : MsgEnemyEvadedLand,
                                      std::to_string(chance) + "|" + group->GetName(), regionUID);
        }
      }
      // Set whether the stack evaded or was caught, so a failed test is not rolled again in the
      // later rounds here.
      group->EvasionTestRegion = regionUID;
    }
  }
  // Offensive stacks go first, so that the defensive ones already see which of their side are
  // under attack when their turn comes.
  for (const int32_t posture : {psOffensive, psDefensive}) {
    TRandomBag bag;
    for (size_t i = 0; i < stacks.size(); ++i) {
      TGroup* group = stacks[i];
      if (group->Posture != posture || group->IsInPort()) continue;
      // In round 0 only stacks with combat units take part. From round 1 on the others enter the
      // bag too and may come in as support.
      if ((fightsStand ? fights[i] != 0 : group->CountCombatUnits(false) > 0) || round > 0) bag.Add(group->UID);
    }
    while (bag.Count() > 0) {
      // The stacks take their turns in drawn order, not in the order of the record. The loop
      // relies on this pick taking the entry out of the bag.
      const int32_t uid = bag.Pick(true, true);
      auto found = std::find_if(stacks.begin(), stacks.end(), [uid](const TGroup* g) { return g->UID == uid; });
      if (found == stacks.end()) continue;
      TGroup* s = *found;
      TFaction* faction = FactionOf(*s);
      TListRegions* records = faction ? map_links::FactionRegions(*faction) : nullptr;
      TRegion* own = records ? records->Fetch(regionUID, false) : nullptr;
      // The faction's own record is needed further down to find stacks to support, so a stack
      // without one is logged and loses its turn.
      if (!own) {
        WriteLog({"TRegionCmns.GiveGroupsTargets", "Unable to find region of UID", regionUID,
                  "for Faction (UID/Name)", s->FactionUID, FactionNameOf(*s)},
                 LogError, ChannelBattle);
        continue;
      }
      // Worked out afresh for each defensive stack, because targets given earlier in this same
      // loop may have put an ally under attack.
      bool defenceAttacked = false;
      bool structureAttacked = false;
      if (posture == psDefensive) {
        for (TGroup* other : stacks) {
          if (other->Posture != psDefensive || !AreAllied(*s, other->FactionUID)) continue;
          std::vector<TGroup*> attackers;
          GetTargetingGroups(other, attackers, regionUID);
          if (attackers.empty()) continue;
          defenceAttacked = true;
          if (other->InStructure == 1) structureAttacked = true;
        }
      }
      if (s->GetTargetMode() == tmRetreated) continue;
      // A defensive stack on the move gives up its target and chooses none. It can still answer an
      // attacker in the last walk.
      if (s->Posture != psOffensive && s->IsMoving()) {
        s->ClearTargets();
        continue;
      }
      if (IsEngaged(*s)) {
        TGroup* target = s->GetTargetGroup();
        // A target that is gone or has left the region no longer holds the stack, which is then
        // cleared and looks for a new one below.
        if (target && target->StartSubSpace == regionUID) {
          // Keeping the stack it already fights is no new assignment: two
          // stacks that engaged each other count two, not three.
          TGroup* attacker = GetTargetingGroup(s, regionUID);
          // The attacker is drawn at random, so a stack attacked by several may turn from one of
          // them to another. Only such a change counts as an assignment.
          if (attacker && attacker->UID != s->TargetGroupUID) {
            s->SetTarget(attacker);
            ++assignments;
            WriteLog({"GiveGroupsTargets", s->GetName(), "new target is", attacker->GetName()}, LogReporting,
                     ChannelBattle);
          }
          continue;
        }
        s->ClearTargets();
      }
      // Fighting back needs no commitment roll, so it comes before the tests of defence, mode and
      // chance.
      if (TargetAttacker(s, regionUID)) {
        ++assignments;
        continue;
      }
      if (s->Posture == psPassive) continue;
      // Outside the structure a defensive stack waits until an allied defensive stack is attacked,
      // unless it has a reserve origin region. Inside, an ally within the structure must be under
      // attack.
      if (s->Posture == psDefensive && s->InStructure == 0 && !defenceAttacked && s->OpReserveOriginRegion == -1)
        continue;
      if (s->Posture == psDefensive && s->InStructure == 1 && !structureAttacked) continue;
      // A stack that is disengaging has had its chance to answer an attacker above, but it neither
      // supports nor opens a fight.
      if (s->GetTargetMode() == tmDisengaging) continue;
      const int32_t chance = GetCommitChance(s, round);
      const int32_t roll = Dice(100);
      WriteLog({"Commit Chance", s->UID, s->GetName(), chance, "%, Rolled:", roll}, LogReporting, ChannelBattle);
      // A chance equal to the roll is enough: with 45 the rolls 1 to 45 commit and 46 to 100 do
      // not.
      if (chance < roll) continue;
      const std::vector<TGroup*> ownStacks = own->Groups;
      for (TGroup* e : ownStacks) {
        if (e == s || !IsEngaged(*e)) continue;
        // A headquarters stack with company takes over the very target of the stack it supports.
        // Any other draws its own target from the faction that stack is fighting. The first
        // engaged stack that yields a target ends the search.
        TGroup* target = s->IsHQStack() && ownStacks.size() > 1 ? e->GetTargetGroup()
                                                                : GetTargetForGroup(s, regionUID, e->TargetFactionUID);
        if (!target) continue;
        s->SetTarget(target);
        ++assignments;
        // The target turns on an attacker at once if it had no target, which makes a second
        // assignment.
        if (TargetAttacker(target, regionUID)) ++assignments;
        s->JoinedAsSupport = 1;
        if (!s->IsHQStack()) battle_links::TurnMessage(*faction, MsgSupport,
                                    std::to_string(e->TargetFactionUID) + "|" + std::to_string(day) + "|" + s->GetName(),
                                    regionUID);
        battle_links::BattleReport(ReportSupport, std::to_string(round) + "|" + FactionNameOf(*s) + "|" +
                                                      s->GetName() + "|" + e->GetName());
        WriteLog({"GiveGroupsTargets", s->GetName(), "supports", e->GetName(), "against", target->GetName()},
                 LogReporting, ChannelBattle);
        break;
      }
      if (IsEngaged(*s)) continue;
      // A headquarters stack does not open a fight while another land stack of its faction stands
      // in the same place, inside or outside the structure.
      if (s->IsHQStack() && CountLandStacksPlacedAs(stacks, *s, false) > 1) continue;
      TRandomBag enemies;
      for (TGroup* k : stacks) {
        if (k->FactionUID == s->FactionUID || k->GetKind() != s->GetKind()) continue;
        if (k->GetTargetMode() == tmRetreated || !IsEnemy(*s, k->FactionUID)) continue;
        if (k->IsHQStack() && CountLandStacksPlacedAs(stacks, *k, true) > 1) continue;
        // Stacks in the structure can be chosen only under an assault order, and a moving attacker
        // must also have a ROE of 0.
        if (k->InStructure == 1) {
          if (!s->HasOrder(soAssault)) continue;
          if (s->IsMoving() && s->GetROE() != 0) continue;
        }
        // Offensive stacks are always seen, and on land those in the structure too. For the rest,
        // detection equal to the hide value is enough.
        bool seen = true;
        if (s->GetKind() == LandKind) {
          if (k->Posture != psOffensive && k->InStructure == 0)
            seen = battle_links::StackDetectLand(*s) >= battle_links::StackHideValue(*k, weather);
        } else if (k->Posture != psOffensive) {
          seen = battle_links::StackDetectSea(*s) >= battle_links::StackHideValue(*k, weather);
        }
        if (!seen) {
          WriteLog({"RgnCmn.GiveGroupsTargets", "Group", s->GetName(), "don't see group", k->GetName()}, LogReporting,
                   ChannelBattle);
          continue;
        }
        // One entry for each stack that is seen, so a faction with three visible stacks is three
        // times in the bag and the more likely opponent.
        enemies.Add(k->UID);
      }
      const int32_t enemyUID = enemies.Pick();
      if (enemyUID == TRandomBag::Empty) continue;
      auto drawn = std::find_if(stacks.begin(), stacks.end(), [enemyUID](const TGroup* g) { return g->UID == enemyUID; });
      // The draw settled only the enemy faction. The stack to attack is chosen anew by
      // GetTargetForGroup and may be another than the one drawn.
      TGroup* target = GetTargetForGroup(s, regionUID, (*drawn)->FactionUID);
      if (!target) continue;
      s->SetTarget(target);
      ++assignments;
      if (TargetAttacker(target, regionUID)) ++assignments;
      s->JoinedAsSupport = 0;
      if (TFaction* targetFaction = FactionOf(*target))
        battle_links::TurnMessage(*targetFaction, MsgEngaged,
                                  std::to_string(target->TargetFactionUID) + "|" + std::to_string(day) + "|" +
                                      target->GetName(),
                                  regionUID);
      WriteLog({"GiveGroupsTargets", s->GetName(), "initiating fight against faction", s->TargetFactionUID,
                "engaging:", target->GetName()},
               LogReporting, ChannelBattle);
      battle_links::BattleReport(ReportInitiative, std::to_string(round) + "|" + FactionNameOf(*s) + "|" +
                                                       s->GetName() + "|" + target->GetName());
    }
  }
  // Takes in every stack, also the passive and headquarters ones and those that had their turn
  // before they were attacked. No chance or posture is asked for here.
  for (TGroup* group : stacks) {
    if (!TargetAttacker(group, regionUID)) continue;
    ++assignments;
    group->SetWaitMode(0);
    // A stack drawn into battle cannot stay locked: its units and subunits are released, and its
    // faction is told.
    if (group->IsLocked(false, 0)) {
      group->ClearUnitLocks();
      group->ClearSubUnitsHalted();
      if (TFaction* faction = FactionOf(*group)) battle_links::UnfixedStackMessage(*faction, *group);
    }
  }
  return assignments;
}

}  // namespace tolk
