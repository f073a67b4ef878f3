// What the turn processor asks of the computer opponent, the console, the replays and the unit rules, until those are written.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tolk {

class TDoubleList;
class TFaction;
class TGroup;
class TSubUnit;
class TUnit;
struct TAssetsRec;
class THost;
class TStrucDef;
class TStructure;

namespace host_links {

// The computer opponent writes the orders of the factions it plays; false
// when one of them failed. Without it no faction is played.
bool AIEngineExecute(THost& host);
// Applies the console's pending requests (player faction, reveal, queued
// diplomatic objects) and clears them.
void ApplyConsoleRequests();
// Adds the amount to the faction's history under the data UID for the turn.
void FactionHistoryAdd(TFaction& faction, int32_t dataUID, int32_t turn, int32_t amount);
// For tests: what FactionHistoryAdd does instead while the factions keep no
// history; nullptr removes it.
using TFactionHistoryHook = std::function<void(TFaction&, int32_t dataUID, int32_t turn, int32_t amount)>;
void SetFactionHistoryHook(const TFactionHistoryHook* hook);
// The stack rules the battle step asks: whether enemies able to bombard
// cover the passage between two regions, and whether an assault is called
// off (0 no; 1 or 3 lack of a breach, 2 lack of cohesion).
bool GroupIsPassageCovered(TGroup& group, int32_t fromUID, int32_t toUID);
int32_t GroupCheckAssaultCallOff(TGroup& group, int32_t regionUID);
// The text form of the faction's battle summary.
std::string FactionBattleSummaryText(TFaction& faction);
// The unit rules of the daily upkeep: the completion of a unit's training
// (true when it completed today), and a unit turned into replacements of its
// faction.
bool UnitCompleteTraining(TUnit& unit);
void UnitToReplacements(TFaction& faction, TUnit& unit);
// What a disbanded stack costs politically (victory points and morale), and
// what its sub-units' models cost to build (money, conscripts, war supply).
void GroupDisbandPoliticalCost(TGroup& group, TAssetsRec& cost);
void GroupBuildCost(TGroup& group, TAssetsRec& cost);
// The air module's battle over a region between intercepting and mission
// planes; the planes lost leave the lists.
void AirModuleMakeAirBattle(int32_t regionUID, int32_t turn, int32_t flag, std::vector<TSubUnit*>& counters,
                            std::vector<TSubUnit*>& missions, int32_t day);
// The siege values of the stack rules: a besieger's attack value, a
// garrison's defence value, the victory points its sub-units stand for and
// the conscripts they hold; and the faction's rules triggered by an attack
// in one of its regions.
int32_t GroupSiegeAttackValue(TGroup& group);
int32_t GroupSiegeDefenceValue(TGroup& group);
int32_t GroupVPValue(TGroup& group);
int32_t GroupConscriptValue(TGroup& group);
void FactionTriggerRulesOnAttack(TFaction& faction, int32_t regionUID);
// The replays of the turn: prepared at its start, one shot a day, saved at its end.
void PrepareReplays(THost& host);
void TakeReplayShots(THost& host);
// The recorded replays turned into their files' bytes before the next turn's files are written (the shots freed).
void PackReplays(THost& host);
void SaveReplays(THost& host);
// ---- Regional decisions: the revolt family, the colonial module's revolt table and the crises ----
// The faction most likely to revolt in the region, as the tribal revolt check
// last found it; nullptr when none.
TFaction* RegionLikeliestRevolter(int32_t regionUID);
// TFaction.TriggerAdvRevolt on the receiver, with the revolt record of
// listOwner, centred on the region; true when units were placed.
bool FactionTriggerAdvRevolt(TFaction& receiver, TFaction& listOwner, int32_t regionUID, int32_t kind);
// The region's value in the faction's revolt regions, 100 when it is not
// listed; the value set, and the region taken out of the list when it is
// below 1.
int32_t FactionRevoltRegionValue(TFaction& faction, int32_t regionUID);
void FactionSetRevoltRegionValue(TFaction& faction, int32_t regionUID, int32_t value);
// TDiplomacy.GenerateNewCrisis: a crisis the initiator starts against the target over the region.
void DiplomacyGenerateNewCrisis(TFaction& initiator, TFaction& target, int32_t regionUID);
// The name of the colonial area the region belongs to; empty when none.
std::string ColonialAreaName(int32_t regionUID);
// For tests: stand-ins of the calls above while their rules are not written.
struct TRegionalDecisionHooks {
  std::function<TFaction*(int32_t)> LikeliestRevolter;
  std::function<bool(TFaction&, TFaction&, int32_t, int32_t)> TriggerAdvRevolt;
  std::function<int32_t(TFaction&, int32_t)> RevoltRegionValue;
  std::function<void(TFaction&, int32_t, int32_t)> SetRevoltRegionValue;
  std::function<void(TFaction&, TFaction&, int32_t)> GenerateNewCrisis;
  std::function<std::string(int32_t)> ColonialAreaName;
};
void SetRegionalDecisionHooks(const TRegionalDecisionHooks* hooks);

// ---- Raising forces without orders ----
// The main script engine's weighted choice of a region of the area for the faction (current faction this one, no
// current region), with the filter words of the piece; with checkLoyalty regions of too low loyalty, with
// checkControl regions of too low allied control are left out. -1 when none is found.
int32_t ScriptSelectRegInArea(TFaction& faction, int32_t areaUID, const std::string& filter, bool checkLoyalty,
                              bool checkControl);
// For tests: a stand-in that answers ScriptSelectRegInArea instead of the script engine (to see which selections
// a rule asks for); nullptr removes it.
using TSelectRegInAreaHook = std::function<int32_t(TFaction&, int32_t areaUID, const std::string& filter,
                                                   bool checkLoyalty, bool checkControl)>;
void SetSelectRegInAreaHook(const TSelectRegInAreaHook* hook);

}  // namespace host_links
}  // namespace tolk
