// The calls the battle rules of stacks and regions make into rules written elsewhere; each one not written yet is marked until it is wired.
#include "map/battle_links.h"

#include <algorithm>

#include "core/not_built.h"
#include "forces/command_links.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"

namespace tolk::battle_links {

namespace {

const TBattleLinkOverrides* Overrides = nullptr;

template <typename Hook>
const Hook* StandIn(Hook TBattleLinkOverrides::*member) {
  if (!Overrides || !(Overrides->*member)) return nullptr;
  return &(Overrides->*member);
}

}  // namespace

void SetBattleLinkOverrides(const TBattleLinkOverrides* overrides) { Overrides = overrides; }

int32_t StackHideValue(const TGroup& group, int32_t weather) {
  if (const auto* hook = StandIn(&TBattleLinkOverrides::StackHideValue)) return (*hook)(group, weather);
  TOLK_NOT_BUILT("TGroup.GetHideValue");
  return 0;
}

int32_t StackDetectLand(const TGroup& group) {
  if (const auto* hook = StandIn(&TBattleLinkOverrides::StackDetectLand)) return (*hook)(group);
  TOLK_NOT_BUILT("TGroup.GetDetectLand");
  return 0;
}

int32_t StackDetectSea(const TGroup& group) {
  if (const auto* hook = StandIn(&TBattleLinkOverrides::StackDetectSea)) return (*hook)(group);
  TOLK_NOT_BUILT("TGroup.GetDetectSea");
  return 0;
}

int32_t StackEvasionValue(const TGroup& group) {
  if (const auto* hook = StandIn(&TBattleLinkOverrides::StackEvasionValue)) return std::max(1, (*hook)(group));
  TOLK_NOT_BUILT("TGroup.GetEvasionValue");
  return 1;
}

bool StackIsBesieged(const TGroup& group) {
  if (const auto* hook = StandIn(&TBattleLinkOverrides::StackIsBesieged)) return (*hook)(group);
  TOLK_NOT_BUILT("TGroup.IsBesieged");
  return false;
}

bool StackCanUseSpecOrder(TGroup& group, int32_t code) {
  if (const auto* hook = StandIn(&TBattleLinkOverrides::StackCanUseSpecOrder)) return (*hook)(group, code);
  TOLK_NOT_BUILT("TGroup.CanUseSpecOrder");
  return false;
}

int32_t StackSurpriseChance(const TGroup& group) {
  if (const auto* hook = StandIn(&TBattleLinkOverrides::StackSurpriseChance)) return (*hook)(group);
  TOLK_NOT_BUILT("TGroup.GetSurpriseChance");
  return 0;
}

bool StackHasHQLinkedStackIn(const TGroup& group, int32_t regionUID) {
  if (const auto* hook = StandIn(&TBattleLinkOverrides::StackHasHQLinkedStackIn)) return (*hook)(group, regionUID);
  TOLK_NOT_BUILT("TGroup.HasHQLinkedStackIn");
  return false;
}

int32_t RetreatAbilityBonus(const TGroup& group, int32_t round) {
  if (const auto* hook = StandIn(&TBattleLinkOverrides::RetreatAbilityBonus)) return (*hook)(group, round);
  TOLK_NOT_BUILT("TRegion.GetBestLeaderAbility");
  return 0;
}

int32_t LeaderCommandRollAbilities(const TSubUnit& leader) {
  if (const auto* hook = StandIn(&TBattleLinkOverrides::LeaderCommandRollAbilities)) return (*hook)(leader);
  TOLK_NOT_BUILT("TSubUnit.GetAbilities");
  return 0;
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
  TOLK_NOT_BUILT("TGroup.GetPower");
  return 0;
}

int32_t RegionAlliedControl(const TRegion& record) {
  if (const auto* hook = StandIn(&TBattleLinkOverrides::RegionAlliedControl)) return (*hook)(record);
  TOLK_NOT_BUILT("TRegion.GetAlliedControl");
  return 0;
}

int32_t EnemyDefenceValue(const TRegionCmns& commons, int32_t factionUID, int32_t regionUID) {
  if (const auto* hook = StandIn(&TBattleLinkOverrides::EnemyDefenceValue)) return (*hook)(commons, factionUID, regionUID);
  TOLK_NOT_BUILT("TRegionCmns.GetEnemyDefenceValue");
  return 0;
}

int32_t EnemyGroupsNb(const TRegionCmns& commons, int32_t kind, int32_t factionUID, int32_t regionUID) {
  if (const auto* hook = StandIn(&TBattleLinkOverrides::EnemyGroupsNb))
    return (*hook)(commons, kind, factionUID, regionUID);
  TOLK_NOT_BUILT("TRegionCmns.GetEnemyGroupsNb");
  return 0;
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
  return ::tolk::GameIsTutorial();
}

void UnfixedStackMessage(TFaction& faction, TGroup& group) {
  if (const auto* hook = StandIn(&TBattleLinkOverrides::UnfixedStackMessage)) return (*hook)(faction, group);
  TOLK_NOT_BUILT("TGameEvents.MakeGroupUnFixedEvent");
}

}  // namespace tolk::battle_links
