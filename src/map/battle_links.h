// The calls the battle rules of stacks and regions make into rules written elsewhere (detection, sieges, special orders, region force queries, turn messages and battle reports), gathered in one place.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace tolk {

class TFaction;
class TGroup;
class TRegion;
class TRegionCmns;
class TSubUnit;
class TUnit;

namespace battle_links {

// Each asks the rule of the running game; those whose rule is not written
// yet answer as a game without it would: no battle report, no summary count,
// no message sent.

// ---- Detection and evasion of a stack ----
int32_t StackHideValue(const TGroup& group, int32_t weather);
int32_t StackDetectLand(const TGroup& group);
int32_t StackDetectSea(const TGroup& group);
// At least 1: the evasion and retreat rules divide by it.
int32_t StackEvasionValue(const TGroup& group);

// ---- Special orders, sieges and the command chain of a stack ----
bool StackIsBesieged(const TGroup& group);
bool StackCanUseSpecOrder(TGroup& group, int32_t code);
int32_t StackSurpriseChance(const TGroup& group);
bool StackHasHQLinkedStackIn(const TGroup& group, int32_t regionUID);
// The retreat-chance term of the best retreat ability (kind 11) of the
// region's leaders for the stack's kind, else of the stack's own leaders.
int32_t RetreatAbilityBonus(const TGroup& group, int32_t round);

// What the leader's leader-scope abilities of kind 0 add to its command
// roll: each one's Param2 plus its level less 1.
int32_t LeaderCommandRollAbilities(const TSubUnit& leader);
// Whether the sub-unit carries the attribute word (its model's and its own).
bool SubUnitHasAttribute(const TSubUnit& subUnit, const std::string& tag);
// The unit's protection level against bombardment.
int32_t UnitProtectionLevel(const TUnit& unit);
// The stack's power (the sum of its units' power).
int32_t StackPower(const TGroup& group);

// ---- Region force and control queries ----
// The allied control of the record's faction in the record's region, 0..100.
int32_t RegionAlliedControl(const TRegion& record);
int32_t EnemyDefenceValue(const TRegionCmns& commons, int32_t factionUID, int32_t regionUID);
// The faction's enemy stacks of a kind (-1 any) in the region.
int32_t EnemyGroupsNb(const TRegionCmns& commons, int32_t kind, int32_t factionUID, int32_t regionUID);

// ---- Messages, summaries and the battle report list ----
void TurnMessage(TFaction& faction, int32_t type, const std::string& text, int32_t regionUID);
// code 1 support, 2 initiative, 3 operational reserve; text: "|"-joined fields.
void BattleReport(int32_t code, const std::string& text);
// The faction's battle summary counts a retreat that found no room: one of
// its own stacks', or with opposingSide one of the stacks it fought.
void CountRetreatWithoutRoom(TFaction& faction, bool opposingSide = false);
bool GameIsTutorial();
// The faction's turn message of a stack whose locks a battle lifted.
void UnfixedStackMessage(TFaction& faction, TGroup& group);

// Stand-ins that tests put in place of the calls above, one per call.
struct TBattleLinkOverrides {
  std::function<int32_t(const TGroup&, int32_t)> StackHideValue;
  std::function<int32_t(const TGroup&)> StackDetectLand;
  std::function<int32_t(const TGroup&)> StackDetectSea;
  std::function<int32_t(const TGroup&)> StackEvasionValue;
  std::function<bool(const TGroup&)> StackIsBesieged;
  std::function<bool(TGroup&, int32_t)> StackCanUseSpecOrder;
  std::function<int32_t(const TGroup&)> StackSurpriseChance;
  std::function<bool(const TGroup&, int32_t)> StackHasHQLinkedStackIn;
  std::function<int32_t(const TGroup&, int32_t)> RetreatAbilityBonus;
  std::function<int32_t(const TSubUnit&)> LeaderCommandRollAbilities;
  std::function<bool(const TSubUnit&, const std::string&)> SubUnitHasAttribute;
  std::function<int32_t(const TUnit&)> UnitProtectionLevel;
  std::function<int32_t(const TGroup&)> StackPower;
  std::function<int32_t(const TRegion&)> RegionAlliedControl;
  std::function<int32_t(const TRegionCmns&, int32_t, int32_t)> EnemyDefenceValue;
  std::function<int32_t(const TRegionCmns&, int32_t, int32_t, int32_t)> EnemyGroupsNb;
  std::function<void(TFaction&, int32_t, const std::string&, int32_t)> TurnMessage;
  std::function<void(int32_t, const std::string&)> BattleReport;
  std::function<void(TFaction&)> CountRetreatWithoutRoom;
  std::function<bool()> GameIsTutorial;
  std::function<void(TFaction&, TGroup&)> UnfixedStackMessage;
};

// Puts the stand-ins in place until the next call; nullptr takes them away.
// The table must outlive its use.
void SetBattleLinkOverrides(const TBattleLinkOverrides* overrides);

}  // namespace battle_links
}  // namespace tolk
