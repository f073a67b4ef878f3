// The calls the battle rules of stacks and regions make into rules written elsewhere; each one not written yet is marked until it is wired.
#include "map/battle_links.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "core/not_built.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "definitions/abilities.h"
#include "forces/command_links.h"
#include "forces/detection_links.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "map/faction_links.h"
#include "map/region_common.h"
#include "map/region.h"

namespace tolk::battle_links {

namespace {

// Forwards the questions the battle rules ask about stacks, sub-units, units and regions to the
// objects that hold the answers, and passes their messages on to the factions. Each call first
// looks in the table behind Overrides through StandIn: a function set there gets the call's
// arguments and its result replaces the real rule. Otherwise the call goes to the object itself,
// and a few calls add a rule of their own, such as a lower limit, a sum over kinds or the working
// out of ability bonuses. The table is the one piece of shared state; it is not owned here and
// starts as nullptr, so the real rules apply until a table is set.
const TBattleLinkOverrides* Overrides = nullptr;
constexpr int32_t CommandRollAbilityKind = 0;
constexpr int32_t RetreatAbilityKind = 11;
constexpr int32_t RetreatAbilityLevelStep = 10;

// Takes a pointer to member, so one template serves hooks of every signature. An empty
// std::function counts as not set, because calling it would throw; a table may therefore fill just
// the calls a test cares about. The result points into the table and is not a copy, so it is valid
// only as long as the table is.
template <typename Hook>
const Hook* StandIn(Hook TBattleLinkOverrides::*member) {
  if (!Overrides || !(Overrides->*member)) return nullptr;
  return &(Overrides->*member);
}

}  // namespace

// Keeps the pointer alone. Each call reads the table afresh, so a function changed inside it takes
// effect at the next call.
void SetBattleLinkOverrides(const TBattleLinkOverrides* overrides) { Overrides = overrides; }

int32_t StackHideValue(const TGroup& group, int32_t weather) {
  if (const auto* hook = StandIn(&TBattleLinkOverrides::StackHideValue)) return (*hook)(group, weather);
  return group.GetHideValue(weather);
}

int32_t StackDetectLand(const TGroup& group) {
  if (const auto* hook = StandIn(&TBattleLinkOverrides::StackDetectLand)) return (*hook)(group);
  return group.GetDetectLand();
}

int32_t StackDetectSea(const TGroup& group) {
  if (const auto* hook = StandIn(&TBattleLinkOverrides::StackDetectSea)) return (*hook)(group);
  return group.GetDetectSea();
}

int32_t StackEvasionValue(const TGroup& group) {
  if (const auto* hook = StandIn(&TBattleLinkOverrides::StackEvasionValue)) return std::max(1, (*hook)(group));
  return std::max(1, group.GetEvasionValue());
}

bool StackIsBesieged(const TGroup& group) {
  if (const auto* hook = StandIn(&TBattleLinkOverrides::StackIsBesieged)) return (*hook)(group);
  return group.IsBesieged();
}

bool StackCanUseSpecOrder(TGroup& group, int32_t code) {
  if (const auto* hook = StandIn(&TBattleLinkOverrides::StackCanUseSpecOrder)) return (*hook)(group, code);
  return group.CanUseSpecOrder(code);
}

int32_t StackSurpriseChance(const TGroup& group) {
  if (const auto* hook = StandIn(&TBattleLinkOverrides::StackSurpriseChance)) return (*hook)(group);
  return group.GetSurpriseChance();
}

bool StackHasHQLinkedStackIn(const TGroup& group, int32_t regionUID) {
  if (const auto* hook = StandIn(&TBattleLinkOverrides::StackHasHQLinkedStackIn)) return (*hook)(group, regionUID);
  return group.HasHQLinkedStackIn(regionUID);
}

// The region's leaders come first and the stack's own are asked only when the region offers no
// ability at all. An ability that is found but fails a limit below gives 0, without a second try
// on the stack's leaders.
int32_t RetreatAbilityBonus(const TGroup& group, int32_t round) {
  if (const auto* hook = StandIn(&TBattleLinkOverrides::RetreatAbilityBonus)) return (*hook)(group, round);
  TAbiSubU* ability = nullptr;
  TFaction* faction = group.GetFaction();
  TListRegions* records = faction ? map_links::FactionRegions(*faction) : nullptr;
  const TRegion* record = records ? records->Fetch(group.StartSubSpace, false) : nullptr;
  if (record) ability = record->GetBestLeaderAbility(group.GetKind(), RetreatAbilityKind);
  if (!ability) ability = detection_links::GroupBestLeaderAbility(group, RetreatAbilityKind, nullptr);
  if (!ability || !ability->Def) return 0;
  const auto& params = ability->Def->Params;
  // Params[2] is the least command need the stack must have, 0 for no limit: with 4, a stack of
  // need 3 gets nothing and one of need 4 gets the bonus.
  if (params[2] != 0 && params[2] > group.GetCommandNeed()) return 0;
  // Params[1] is the last round in which the ability counts, 0 for no limit: with 2, rounds 1 and
  // 2 pass and round 3 gives 0.
  if (params[1] != 0 && params[1] < round) return 0;
  // Level 1 gives Params[0] alone and each further level adds 10: with Params[0] = 5, level 3
  // gives 10 * 2 + 5 = 25.
  return RetreatAbilityLevelStep * (ability->EffLevel - 1) + params[0];
}

// Every ability found counts, not just the best one. Two abilities with Param2 of 2 at level 1 and
// Param2 of 1 at level 3 give (2 + 0) + (1 + 2) = 5. Abilities without a definition add nothing.
int32_t LeaderCommandRollAbilities(const TSubUnit& leader) {
  if (const auto* hook = StandIn(&TBattleLinkOverrides::LeaderCommandRollAbilities)) return (*hook)(leader);
  std::vector<TAbiSubU*> abilities;
  leader.GetAbilities(AbiApplyLeader, CommandRollAbilityKind, true, abilities);
  // Summed in 64 bits and clamped at the end, so that extreme values in the data stop at the
  // int32_t limits instead of overflowing.
  int64_t bonus = 0;
  for (const TAbiSubU* ability : abilities)
    if (ability->Def) bonus += static_cast<int64_t>(ability->Def->Params[2]) + ability->EffLevel - 1;
  return static_cast<int32_t>(std::clamp<int64_t>(bonus, INT32_MIN, INT32_MAX));
}

bool SubUnitHasAttribute(const TSubUnit& subUnit, const std::string& tag) {
  if (const auto* hook = StandIn(&TBattleLinkOverrides::SubUnitHasAttribute)) return (*hook)(subUnit, tag);
  return subUnit.HasAttribute(tag);
}

int32_t UnitProtectionLevel(const TUnit& unit) {
  if (const auto* hook = StandIn(&TBattleLinkOverrides::UnitProtectionLevel)) return (*hook)(unit);
  return unit.GetProtection();
}

int32_t StackPower(const TGroup& group) {
  if (const auto* hook = StandIn(&TBattleLinkOverrides::StackPower)) return (*hook)(group);
  return group.GetPower();
}

int32_t RegionAlliedControl(const TRegion& record) {
  if (const auto* hook = StandIn(&TBattleLinkOverrides::RegionAlliedControl)) return (*hook)(record);
  return record.GetAlliedControl();
}

int32_t EnemyDefenceValue(const TRegionCmns& commons, int32_t factionUID, int32_t regionUID) {
  if (const auto* hook = StandIn(&TBattleLinkOverrides::EnemyDefenceValue)) return (*hook)(commons, factionUID, regionUID);
  return commons.GetEnemyDefenceValue(factionUID, regionUID);
}

int32_t EnemyGroupsNb(const TRegionCmns& commons, int32_t kind, int32_t factionUID, int32_t regionUID) {
  if (const auto* hook = StandIn(&TBattleLinkOverrides::EnemyGroupsNb))
    return (*hook)(commons, kind, factionUID, regionUID);
  if (kind != -1) return commons.GetEnemyGroupsNb(kind, factionUID, false, 0, regionUID);
  // Any kind: the land, the third and the naval kind together.
  int32_t count = 0;
  // One query per kind, since -1 is never handed on to GetEnemyGroupsNb: 2, 0 and 1 stacks give 3.
  for (const int32_t each : {0, 1, 2}) count += commons.GetEnemyGroupsNb(each, factionUID, false, 0, regionUID);
  return count;
}

void TurnMessage(TFaction& faction, int32_t type, const std::string& text, int32_t regionUID) {
  if (const auto* hook = StandIn(&TBattleLinkOverrides::TurnMessage)) return (*hook)(faction, type, text, regionUID);
  FactionTurnMessage(faction, type, text, regionUID);
}

void BattleReport(int32_t code, const std::string& text) {
  if (const auto* hook = StandIn(&TBattleLinkOverrides::BattleReport)) return (*hook)(code, text);
  TOLK_NOT_BUILT("TGameSim.BattleReports");
}

void CountRetreatWithoutRoom(TFaction& faction) {
  if (const auto* hook = StandIn(&TBattleLinkOverrides::CountRetreatWithoutRoom)) return (*hook)(faction);
  TOLK_NOT_BUILT("TBattleSummary.RetreatWithoutRoom");
}

bool GameIsTutorial() {
  if (const auto* hook = StandIn(&TBattleLinkOverrides::GameIsTutorial)) return (*hook)();
  // The full qualification is needed: a plain GameIsTutorial() would find this very function and
  // recurse without end.
  return ::tolk::GameIsTutorial();
}

void UnfixedStackMessage(TFaction& faction, TGroup& group) {
  if (const auto* hook = StandIn(&TBattleLinkOverrides::UnfixedStackMessage)) return (*hook)(faction, group);
  // A faction without an event list gets no message. The stack's StartSubSpace serves as the place
  // of the event, as it serves RetreatAbilityBonus to find the region record.
  if (faction.Events) faction.Events->MakeGroupUnFixedEvent(group.GetName(), group.StartSubSpace);
}

}  // namespace tolk::battle_links
