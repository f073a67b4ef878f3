// The calls the siege, detection, harbour, blockade and capture rules of regions make into the factions, the diplomacy, the region force and loyalty queries and the stack rules built elsewhere, gathered in one place.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tolk {

class TFaction;
class TGroup;
class TStrucDef;
class TStructure;

namespace region_rule_links {

// Each answers as a game without that collaborator would: no hostility, no
// partner, no count, no power, no box, no right, no objective, no message,
// no war, and stacks that neither bombard nor carry anything.

// ---- The factions and the diplomacy ----
// Hostile at a relation threshold (never towards itself).
bool FactionIsHostileAt(const TFaction& faction, const TFaction& other, int32_t threshold);
// The factions that share their intelligence with the faction.
std::vector<TFaction*> FactionIntelGivers(TFaction& faction);
// Whether the region is in the faction's (or its parent's) blockade-box list, or convoy-box list with convoy.
bool FactionHasBoxRegion(const TFaction& faction, int32_t regionUID, bool convoy);
bool FactionHasPassageRightIn(const TFaction& owner, const TFaction& faction);
bool FactionHasSupplyRightIn(const TFaction& owner, const TFaction& faction);
bool FactionIsInPassageList(const TFaction& faction, const TFaction& other);
void FactionBuildPassageList(TFaction& faction);
std::vector<TFaction*> FactionPassageList(TFaction& faction);
// The start turn of the war between the two factions; -1 when they are not at war.
int32_t FactionWarStartTurn(const TFaction& faction, const TFaction& other);
int32_t GameCurrentTurn();
// The day of the turn the turn processor is at.
int32_t HostCurrentDay();
// Posts a turn message of a type to the faction, its values given as texts in
// the order of the arguments of that type's constructor: 8 (other faction,
// region), 13 to 16 (region, other faction, day, name), 60 (name, region),
// 80 (region, second name, day, name), 98 to 103 (name, second name, region),
// 104 and 105 (name, supply, ammunition, region), 127 and 128 (points).
void FactionMessage(TFaction& faction, int32_t type, const std::vector<std::string>& values);
// The faction removes and frees the stack; forced also for a stack with units.
void FactionKillGroup(TFaction& faction, TGroup& group, bool forced);
// The capture-of-structures parameters of the faction: the burn chances in percent.
int32_t FactionDepotBurnChance(const TFaction& faction);
int32_t FactionFortBurnChance(const TFaction& faction);
int32_t FactionVillageBurnChance(const TFaction& faction);
// The faction's production coefficient of a structure definition.
int32_t FactionStrucProdCoeff(const TFaction& faction, const TStrucDef& def);
int32_t FactionObjectiveValue(const TFaction& faction, int32_t regionUID);
// The weights of objectives and of victory points in the faction's guide for
// the computer opponent (150 and 75 without a guide).
void FactionAIWeights(const TFaction& faction, int32_t& objectiveWeight, int32_t& vpWeight);
// Whether the region is in the faction's capital list.
bool FactionHasCapital(const TFaction& faction, int32_t regionUID);
// National morale and VP change together by amount; history items of the turn are set.
void FactionChangeMoraleAndVP(TFaction& faction, int32_t amount);
void FactionSetHistory(TFaction& faction, int32_t item, int32_t value);
// The faction's victory points change by amount.
void FactionChangeVP(TFaction& faction, int32_t amount);
// The value of one of the faction's attributes.
int32_t FactionAttribute(const TFaction& faction, int32_t code);
// The faction's loyalty change coefficient in percent for a Grand Area (100 by default).
int32_t FactionLoyaltyCoeff(const TFaction& faction, int32_t grandAreaUID);
// The game's rebel faction; nullptr when there is none.
TFaction* RebelFaction();
// The faction's national ethnic group; -1 for none.
int32_t FactionNationalEthnic(TFaction& faction);
// Whether the console's clean-up-loyalty switch is on.
bool ConsoleCleanupLoyalty();
void FactionAddEngagementPoints(TFaction& faction, int32_t amount);
void AddWarScore(TFaction& winner, TFaction& loser, int32_t score);
// The VP grade 0..3 of an amount.
int32_t VPLevel(int32_t vp);

// ---- The region queries of other rule families ----
// Unit or sub-unit counts of the stacks allied with (enemies of) the faction in a region, by filter bits.
int32_t FriendlyCount(int32_t kind, int32_t factionUID, bool countSubUnits, int32_t filterBits, int32_t regionUID);
int32_t EnemyCount(int32_t kind, int32_t factionUID, bool countSubUnits, int32_t filterBits, int32_t regionUID);
bool HasOpposingForces(int32_t regionUID, bool skipPassive);
void OnCaptureSupply(int32_t factionUID, int32_t regionUID);
void LoyaltyOnCaptureCity(TFaction& faction, int32_t regionUID);
// The structure's loss effects, newOwner taking it (nullptr: destroyed).
void ApplyLossEffects(TStructure& structure, TFaction* newOwner);

// ---- Stack rules ----
bool GroupCanBombard(const TGroup& group);
int32_t GroupPower(const TGroup& group);
int32_t GroupAbilityTotal(const TGroup& group);
int32_t GroupFreeCapacity(const TGroup& group);
int32_t GroupAttributeValue(const TGroup& group, const std::string& tag);
int32_t GroupCombatUnits(const TGroup& group);
// Splits the naval units of the stack from its land units.
void GroupSplitNavFromLand(TGroup& group);

// Stand-ins that tests put in place of the calls above, one per call.
struct TRegionRuleLinkOverrides {
  std::function<bool(const TFaction&, const TFaction&, int32_t)> FactionIsHostileAt;
  std::function<std::vector<TFaction*>(TFaction&)> FactionIntelGivers;
  std::function<bool(const TFaction&, int32_t, bool)> FactionHasBoxRegion;
  std::function<bool(const TFaction&, const TFaction&)> FactionHasPassageRightIn;
  std::function<bool(const TFaction&, const TFaction&)> FactionHasSupplyRightIn;
  std::function<bool(const TFaction&, const TFaction&)> FactionIsInPassageList;
  std::function<void(TFaction&)> FactionBuildPassageList;
  std::function<std::vector<TFaction*>(TFaction&)> FactionPassageList;
  std::function<int32_t(const TFaction&, const TFaction&)> FactionWarStartTurn;
  std::function<int32_t()> GameCurrentTurn;
  std::function<int32_t()> HostCurrentDay;
  std::function<void(TFaction&, int32_t, const std::vector<std::string>&)> FactionMessage;
  std::function<void(TFaction&, TGroup&, bool)> FactionKillGroup;
  std::function<int32_t(const TFaction&)> FactionDepotBurnChance;
  std::function<int32_t(const TFaction&)> FactionFortBurnChance;
  std::function<int32_t(const TFaction&)> FactionVillageBurnChance;
  std::function<int32_t(const TFaction&, const TStrucDef&)> FactionStrucProdCoeff;
  std::function<int32_t(const TFaction&, int32_t)> FactionObjectiveValue;
  std::function<void(const TFaction&, int32_t&, int32_t&)> FactionAIWeights;
  std::function<bool(const TFaction&, int32_t)> FactionHasCapital;
  std::function<void(TFaction&, int32_t)> FactionChangeMoraleAndVP;
  std::function<void(TFaction&, int32_t, int32_t)> FactionSetHistory;
  std::function<void(TFaction&, int32_t)> FactionChangeVP;
  std::function<int32_t(const TFaction&, int32_t)> FactionAttribute;
  std::function<int32_t(const TFaction&, int32_t)> FactionLoyaltyCoeff;
  std::function<TFaction*()> RebelFaction;
  std::function<int32_t(TFaction&)> FactionNationalEthnic;
  std::function<bool()> ConsoleCleanupLoyalty;
  std::function<void(TFaction&, int32_t)> FactionAddEngagementPoints;
  std::function<void(TFaction&, TFaction&, int32_t)> AddWarScore;
  std::function<int32_t(int32_t)> VPLevel;
  std::function<int32_t(int32_t, int32_t, bool, int32_t, int32_t)> FriendlyCount;
  std::function<int32_t(int32_t, int32_t, bool, int32_t, int32_t)> EnemyCount;
  std::function<bool(int32_t, bool)> HasOpposingForces;
  std::function<void(int32_t, int32_t)> OnCaptureSupply;
  std::function<void(TFaction&, int32_t)> LoyaltyOnCaptureCity;
  std::function<void(TStructure&, TFaction*)> ApplyLossEffects;
  std::function<bool(const TGroup&)> GroupCanBombard;
  std::function<int32_t(const TGroup&)> GroupPower;
  std::function<int32_t(const TGroup&)> GroupAbilityTotal;
  std::function<int32_t(const TGroup&)> GroupFreeCapacity;
  std::function<int32_t(const TGroup&, const std::string&)> GroupAttributeValue;
  std::function<int32_t(const TGroup&)> GroupCombatUnits;
  std::function<void(TGroup&)> GroupSplitNavFromLand;
};

// Puts the stand-ins in place until the next call; nullptr takes them away.
// The table must outlive its use.
void SetRegionRuleLinkOverrides(const TRegionRuleLinkOverrides* overrides);

}  // namespace region_rule_links
}  // namespace tolk
