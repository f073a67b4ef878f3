// The battle narrative's event codes and draw weights, and the per-unit combat counters the battle rules feed into the factions' battle logs.
#pragma once
#include <cstdint>
#include <string>

namespace tolk {

class TFaction;
class TGameSim;
class TUnit;

// ---- Narrative event codes (the key of an entry of TGameSim.CombatEvents) ----
enum BattleEventCode : int32_t {
  cbtEventCommitHelp = 1,
  cbtEventCommitEnemy = 2,
  cbtEventCommitOpRsv = 3,
  cbtEventFactionRout = 4,
  cbtEventFactionAutoRetreat = 5,
  cbtEventGroupRetreatOK = 6,
  cbtEventGroupRetreatFail = 7,
  cbtEventLeaderWounded = 8,
  cbtEventUnitDestroyed = 9,
  cbtEventUnitSunk = 10,
  cbtEventGroupDestroyed = 11,
  cbtEventUnitCaptured = 12,
  cbtEventWindGauge = 13,
  cbtEventEnterBreach = 14,
  cbtEventMakeCrossing = 15,
  cbtEventMakeLanding = 16,
  cbtEventUnsupplied = 17,
  cbtEventOutofAmmo = 18,
  cbtEventDrawingAmmo = 19,
  cbtEventExhaustMarch = 20,
  cbtEventPrePosArty = 21,
  cbtEventAmbushing = 22,
  cbtEventMajorShipSunk = 23,
  cbtEventDumbHit = 24,
  cbtEventCriticalHit = 25,
  cbtEventLightHit = 26,
  cbtEventDevastatingHit = 27,
  // The air battle records its own codes 50 to 61 in the same list.
  cbtEventFirstAir = 50,
  cbtEventLastAir = 61,
};

// The localized template key of event code 1..27; empty for any other code.
std::string BattleEventTemplateKey(int32_t code);
// How many tickets an entry of the code gets when the narrative draws its
// line; 0 for a code nobody records.
int32_t BattleEventWeight(int32_t code);
// Appends an entry of three fields: the round, a faction name and a name.
void AddBattleEvent(TGameSim& game, int32_t code, int32_t round, const std::string& factionName,
                    const std::string& name);
// The same, only when the list holds no entry of that code yet (the
// circumstances of the damage resolution are told once per round).
void AddBattleEventOnce(TGameSim& game, int32_t code, int32_t round, const std::string& factionName,
                        const std::string& name);

// ---- The combat counters of the battle log (1..32; the others are not fed) ----
enum BattleCounter : int32_t {
  cbtCntHitChance = 1,
  cbtCntCohesionAtStart = 4,
  cbtCntWindGauge = 6,
  cbtCntStructureProtection = 7,
  cbtCntBreach = 9,
  cbtCntEntrenchment = 10,
  cbtCntRiverCrossing = 12,
  cbtCntBeachLanding = 13,
  cbtCntCommanderCoeff = 14,
  cbtCntLeaderBonus = 16,
  cbtCntUnsupplied = 18,
  cbtCntNoAmmo = 19,
  cbtCntSupplyPresence = 20,
  cbtCntArtilleryTrench = 22,
  cbtCntAmbushed = 23,
  cbtCntPassiveTarget = 24,
  cbtCntSquare = 25,
  cbtCntLowQualityAssault = 26,
  cbtCntRoll = 27,
  cbtCntCriticalHit = 29,
  cbtCntChargeDamage = 30,
  cbtCntRoutedWipedOut = 31,
  cbtCntEnemyDestroyed = 32,
};
// The damage totals of a unit's entry: hits and cohesion dealt, hits and cohesion received.
enum BattleDamageTotal : int32_t {
  cbtTotHitsDealt = 4,
  cbtTotCohesionDealt = 5,
  cbtTotHitsReceived = 6,
  cbtTotCohesionReceived = 7,
};

// Adds amount to a counter of the unit's entry for the round twice: in the
// log of the unit's own faction (own side) and in the log of the faction it
// fought in this action (opposing side). A log without an entry for the unit
// and round, or a faction without a summary, takes nothing.
void CountBattleCounter(const TUnit& unit, TFaction* opponent, int32_t round, int32_t counter, int32_t amount);
// The same for a damage total (4..7).
void CountBattleDamage(const TUnit& unit, TFaction* opponent, int32_t round, int32_t total, int32_t amount);

}  // namespace tolk
