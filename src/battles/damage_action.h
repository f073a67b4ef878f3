// The working state of one damage resolution: both sides, the terrain effects, the battle bonuses and the final values that the rolls read.
#pragma once
#include <cstdint>
#include <string>

#include "battles/battle_log.h"
#include "core/shared_records.h"

namespace tolk {

class TBattleEngine;
class TBattleSummary;
class TFaction;
class TGameSim;
class TGroup;
class TRegionCmns;
class TStructure;
class TSubUnit;
class TTerrainDef;
class TUnit;

namespace damage {

// Round R2: two decimals, a half rounded up. A half rounded toward zero would
// also move negative values that already have two decimals (-2.5 would become
// -2.49), so the floor of the shifted value is taken.
double R2(double value);
// R2(percent x value / 100), the usual chain step.
double Pct(double value, double percent);
// Round(100 x (percent / 100)^times) by repeated multiplication; 100 for times <= 0.
int32_t CompoundPercent(int32_t percent, int32_t times);
// 100 - (100 - percent) x weight div 100.
int32_t DampenPercent(int32_t percent, int32_t weight);

// The battle-summary figures the damage resolution feeds, under the names of
// the battle rules.
int32_t& AssaultsFailedQuality(TBattleSummary& s);
int32_t& EnemyAssaultsFailedQuality(TBattleSummary& s);
int32_t& RollMarginSum(TBattleSummary& s);
int32_t& ShotCount(TBattleSummary& s);
int32_t& EnemyRollSum(TBattleSummary& s);
int32_t& EnemyShotCount(TBattleSummary& s);
int32_t& FireHitsDealt(TBattleSummary& s);
int32_t& FireHitsTaken(TBattleSummary& s);
int32_t& AssaultHitsDealt(TBattleSummary& s);
int32_t& AssaultHitsTaken(TBattleSummary& s);
int32_t& MenKilledOwn(TBattleSummary& s);
int32_t& HorsesKilledOwn(TBattleSummary& s);
int32_t& GunsKilledOwn(TBattleSummary& s);
int32_t& MenKilledEnemy(TBattleSummary& s);
int32_t& HorsesKilledEnemy(TBattleSummary& s);
int32_t& GunsKilledEnemy(TBattleSummary& s);
int32_t& ElementsRouted(TBattleSummary& s);
int32_t& EnemyElementsRouted(TBattleSummary& s);
int32_t& SupplyLost(TBattleSummary& s);
int32_t& SupplyTaken(TBattleSummary& s);
int32_t& MenLost(TBattleSummary& s);
int32_t& PrisonersTaken(TBattleSummary& s);
int32_t& VPGained(TBattleSummary& s);
int32_t& VPLost(TBattleSummary& s);

// The history entry of the money value of elements lost in battle.
constexpr int32_t BattleLossValueHistoryUID = 1106;

struct TDamageAction {
  TBattleEngine& Engine;
  TGameSim* Game = nullptr;
  TRegionCmns* Commons = nullptr;
  TSubUnit* Attacker = nullptr;
  TSubUnit* Receiver = nullptr;
  int32_t Range = 0;
  int32_t Round = 0;
  const TTerrainDef* Terrain = nullptr;
  int32_t Weather = 0;
  TStructure* Structure = nullptr;
  int32_t GarrisonStrength = 0;

  TUnit* AttackerUnit = nullptr;
  TUnit* ReceiverUnit = nullptr;
  TGroup* AttackerStack = nullptr;
  TGroup* ReceiverStack = nullptr;
  TFaction* AttackerFaction = nullptr;
  TFaction* ReceiverFaction = nullptr;
  int32_t AttackerSubType = 0;
  int32_t ReceiverSubType = 0;

  // True: the side reads the ATK column of the terrain effects.
  bool AttackerAtk = true;
  bool ReceiverAtk = true;
  int32_t AtkFire = 100, DefFire = 100, AtkProt = 0, DefProt = 0;
  int32_t AtkTQAttacker = 0, DefTQAttacker = 0, AtkTQReceiver = 0, DefTQReceiver = 0;
  int32_t EntrenchProt = 0;
  int32_t EntrenchAssault = 0;
  int32_t WindGaugePct = 100;
  // Copies: a stack refills its own descriptor at its next call.
  TBattleBonusAbiDesc AttackerBonus;
  TBattleBonusAbiDesc ReceiverBonus;

  // The final values of the chains.
  double AttackerTQ = 0.0, AttackerAssault = 0.0, Fire = 0.0;
  double ReceiverTQ = 0.0, ReceiverAssault = 0.0, Protection = 0.0;

  TDamageAction(TBattleEngine& engine, TSubUnit* attacker, TSubUnit* receiver, int32_t range, int32_t round,
                const TTerrainDef* terrain, int32_t weather, TStructure* structure, int32_t garrisonStrength);

  int32_t AttackerTQTerrain() const { return AttackerAtk ? AtkTQAttacker : DefTQAttacker; }
  int32_t ReceiverTQTerrain() const { return ReceiverAtk ? AtkTQReceiver : DefTQReceiver; }
  // The side's faction, and the other side's.
  TFaction* FactionOf(const TUnit* unit) const;
  TFaction* OpponentOf(const TUnit* unit) const;
  // Adds to a combat counter of the unit, in its faction's log (own side) and
  // in the opposing faction's (other side).
  void Counter(TUnit* unit, int32_t counter, int32_t amount) const;
  // Adds to a damage total (4..7) of the unit, in both logs.
  void DamageTotal(TUnit* unit, int32_t total, int32_t amount) const;
  // A narrative entry: Round|faction|name. Codes 13..23 enter once per round.
  void Narrative(int32_t code, const TFaction* faction, const std::string& name, bool everyTime = false) const;
  // A chain trace line with the value as "0.00"; nothing without FullDebug.
  void Trace(const char* text, double value) const;
  // The stack's battle region.
  static int32_t RegionOf(const TGroup* stack);
  // A faction's summary, nullptr when it has none.
  static TBattleSummary* SummaryOf(TFaction* faction);
};

// The set-up's terrain stages: the columns each side reads, the terrain
// effects of the duel terrain (forts, breaches, entrenchment) and a river's or
// beach's share of its effects.
void SetColumns(TDamageAction& a);
void ReadTerrainEffects(TDamageAction& a);
void AddObstacle(TDamageAction& a, const TTerrainDef& obstacle, int32_t weight);
// The stages after the set-up.
void RunAttackerChain(TDamageAction& a);
void RunReceiverChain(TDamageAction& a);
void ApplyReceiverHandicaps(TDamageAction& a);
void ResolveRolls(TDamageAction& a);

}  // namespace damage
}  // namespace tolk
