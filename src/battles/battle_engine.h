// The battle engine of the turn processor: resolves the battle of the day in a region.
#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "core/log.h"

namespace tolk {

class TFaction;
class TGameSim;
class TGroup;
class THost;
class TListGroups;
class TRegionCmn;
class TStructure;
class TSubUnit;
class TTerrainDef;
class TUnit;

// What the round list knows of one acting sub-unit.
struct TSUBattleInfos {
  int32_t RoundROF = 0;         // attacks it may make at one range
  int32_t RoundInitiative = 0;  // 3..15
};

class TBattleEngine {
 public:
  // The owner must be the turn processor.
  explicit TBattleEngine(THost* owner);
  virtual ~TBattleEngine() = default;
  TBattleEngine(const TBattleEngine&) = delete;
  TBattleEngine& operator=(const TBattleEngine&) = delete;

  // Resolves the region's battle of the day; participants is replaced by the
  // factions that took part. False only when an error ended the set-up or the
  // settling before the reserves went home.
  virtual bool CheckBattles(int32_t regionUID, int32_t day, std::vector<TFaction*>& participants);

  // ---- One action ----
  // The attacker picks the sub-unit it hits in the defending unit (which it
  // may replace); nullptr ends the action.
  TSubUnit* MakeAttack(TSubUnit* attacker, TUnit*& defenderUnit, int32_t range);
  // The commander coefficient of an action, as a percentage, never below 100.
  float CommanderCoefficient(TSubUnit* attacker, TSubUnit* receiver);
  // Resolves the damage of one attack; false only when the river check fails.
  bool MakeDamage(TSubUnit* attacker, TSubUnit* receiver, int32_t range, int32_t round, const TTerrainDef* terrain,
                  int32_t weather, TStructure* structure, int32_t garrisonStrength);

  // ---- Feedback and morale bookkeeping ----
  bool IsPlayerBattle(int32_t region, const TListGroups* stacks) const;
  void BattleSound(int32_t region, TSubUnit* element, int32_t kind, int32_t chance);
  void BattleFeedback(int32_t region, TListGroups& stacks, int32_t round, int32_t weather, int32_t range,
                      TSubUnit* attacker, TGroup* defenderStack, int32_t attackersLeft);
  void AddMoraleDamage(TFaction* winner, TFaction* loser, int32_t points);
  void ChangeBattleVP(TFaction* faction, int32_t amount);
  void RecordBattleMoraleHistory(TFaction* faction, int32_t value);

  // ---- Battle round participants and retreats ----
  // At the start of a round each faction of the region stays, retreats or
  // routs; retreating stacks try to break away, with losses and messages.
  void CheckRetreats(int32_t regionUID, int32_t weather, int32_t round, int32_t day, int32_t range);
  // Removes an emptied stack through its faction; group is nil afterwards.
  void KillGroup(TGroup*& group);

  // ---- The settled battle's summary texts ----
  // The text of the faction's summary as the result message of the last battle settled took it, nullptr when that
  // battle wrote none for the faction. Every battle starts without texts; the steps after the settling change no
  // summary, so until the next battle, or a player shown the report, the text is the summary's text.
  const std::string* SettledSummaryText(const TFaction& faction) const;
  struct TSettledText {
    const TFaction* Faction = nullptr;
    std::string Text;
  };
  std::vector<TSettledText> SettledTexts;

  THost* Owner = nullptr;  // not owned
  THost* Host = nullptr;   // the owner
  TGameSim* Sim = nullptr;
  bool FirstLogLine = true;
  int32_t FullDebugAtCreation = 0;
  int32_t ActionCounter = 0;
  std::array<int32_t, 4> SoundTimers{-1, -50, -100, -150};
  bool DefenderHit = false;
  int32_t BattleSubUnitCount = 0;
  int32_t DisplayDelay = 0;
  int32_t LastNarratedRound = -1;
  int32_t EligibleCount = 0;
};

// ---- Battle round participants and retreats ----
// Empties stacks, then adds each stack of the region that has a target faction.
void CollectTargetingGroups(const TRegionCmn& region, std::vector<TGroup*>& stacks);
// Sets each stack's battle and crossing terrain; the region's own terrain.
TTerrainDef* SetGroupsBattleTerrain(const TRegionCmn& region, const std::vector<TGroup*>& stacks);
// Every sub-unit of the stacks into subUnits, their round marks cleared.
void CollectBattleSubUnits(const std::vector<TGroup*>& stacks, std::vector<TSubUnit*>& subUnits, bool reset,
                           bool firstRound);
// The round list and its information: who fights this round, with how many
// attacks and what initiative. Without full, the sub-units already marked.
void GetRoundSubList(TBattleEngine& engine, const std::vector<TFaction*>& factions,
                     const std::vector<TSubUnit*>& subUnits, std::vector<TSubUnit*>& roundList,
                     std::vector<TSUBattleInfos>& infos, const TTerrainDef* terrain, int32_t regionUID, int32_t round,
                     int32_t weather, int32_t range, bool full);
// Whether the round-list entry may attack at the range.
bool IsEligibleToAttack(TBattleEngine& engine, const std::vector<TSubUnit*>& roundList,
                        const std::vector<TSUBattleInfos>& infos, int32_t index, const TTerrainDef* terrain,
                        int32_t regionUID, int32_t weather, int32_t range);
// The terrain one duel is fought on.
TTerrainDef* GetDuelTerrain(const TGroup* attacker, const TGroup* defender);
// The factions' battle state back to the start of a battle.
void ResetFactionBattleState(TBattleEngine& engine, int32_t regionUID);
// A destroyed unit moves control of the region from loser to gainer; true.
bool ShiftControlAfterBattle(TBattleEngine& engine, int32_t regionUID, TFaction* gainer, TFaction* loser,
                             bool withStructure);

// ---- The battle log and the narrative ----
// One line on the battle channel; the first value names the source or message.
void BattleLog(TBattleEngine& engine, std::span<const LogValue> values, int level, bool flush = false);
inline void BattleLog(TBattleEngine& engine, std::initializer_list<LogValue> values, int level, bool flush = false) {
  BattleLog(engine, std::span<const LogValue>(values.begin(), values.size()), level, flush);
}
// One narrative line into result; stackKind 0 is land, anything else sea.
void BattleNarrative(const std::string& first, const std::string& second, std::string& result, int32_t stackKind);
int32_t PlayerPowerRatio(const TListGroups& stacks);
TGroup* StrongestAlliedGroup(int32_t factionUID, const TListGroups& stacks);
TGroup* StrongestEnemyGroup(int32_t factionUID, const TListGroups& stacks);
int32_t AlliedStrength(int32_t factionUID, const TListGroups& stacks, bool ships);
int32_t EnemyStrength(int32_t factionUID, const TListGroups& stacks, bool ships);

}  // namespace tolk
