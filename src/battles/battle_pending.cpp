// Battle rules not written yet: each logs its marker once and answers neutrally.
#include "battles/battle_engine.h"
#include "core/not_built.h"

namespace tolk {

TSubUnit* TBattleEngine::MakeAttack(TSubUnit* /*attacker*/, TUnit*& /*defenderUnit*/, int32_t /*range*/) {
  TOLK_NOT_BUILT("TBattleEngine.MakeAttack");
  return nullptr;
}
float TBattleEngine::CommanderCoefficient(TSubUnit* /*attacker*/, TSubUnit* /*receiver*/) {
  TOLK_NOT_BUILT("TBattleEngine.CommanderCoefficient");
  return 100.0f;
}
bool TBattleEngine::IsPlayerBattle(int32_t /*region*/, const TListGroups* /*stacks*/) const {
  TOLK_NOT_BUILT("TBattleEngine.IsPlayerBattle");
  return false;
}
void TBattleEngine::BattleSound(int32_t /*region*/, TSubUnit* /*element*/, int32_t /*kind*/, int32_t /*chance*/) {
  TOLK_NOT_BUILT("TBattleEngine.BattleSound");
}
void TBattleEngine::BattleFeedback(int32_t /*region*/, TListGroups& /*stacks*/, int32_t /*round*/,
                                   int32_t /*weather*/, int32_t /*range*/, TSubUnit* /*attacker*/,
                                   TGroup* /*defenderStack*/, int32_t /*attackersLeft*/) {
  TOLK_NOT_BUILT("TBattleEngine.BattleFeedback");
}
void TBattleEngine::AddMoraleDamage(TFaction* /*winner*/, TFaction* /*loser*/, int32_t /*points*/) {
  TOLK_NOT_BUILT("TBattleEngine.AddMoraleDamage");
}
void TBattleEngine::ChangeBattleVP(TFaction* /*faction*/, int32_t /*amount*/) {
  TOLK_NOT_BUILT("TBattleEngine.ChangeBattleVP");
}
void TBattleEngine::RecordBattleMoraleHistory(TFaction* /*faction*/, int32_t /*value*/) {
  TOLK_NOT_BUILT("TBattleEngine.RecordBattleMoraleHistory");
}

void BattleLog(TBattleEngine& /*engine*/, std::span<const LogValue> /*values*/, int /*level*/, bool /*flush*/) {
  TOLK_NOT_BUILT("BattleLog");
}
void BattleNarrative(const std::string& /*first*/, const std::string& /*second*/, const std::string& /*result*/,
                     int32_t /*stackKind*/) {
  TOLK_NOT_BUILT("BattleNarrative");
}
int32_t PlayerPowerRatio(const TListGroups& /*stacks*/) {
  TOLK_NOT_BUILT("PlayerPowerRatio");
  return 0;
}
TGroup* StrongestAlliedGroup(int32_t /*factionUID*/, const TListGroups& /*stacks*/) {
  TOLK_NOT_BUILT("StrongestAlliedGroup");
  return nullptr;
}
TGroup* StrongestEnemyGroup(int32_t /*factionUID*/, const TListGroups& /*stacks*/) {
  TOLK_NOT_BUILT("StrongestEnemyGroup");
  return nullptr;
}
int32_t AlliedStrength(int32_t /*factionUID*/, const TListGroups& /*stacks*/, bool /*ships*/) {
  TOLK_NOT_BUILT("AlliedStrength");
  return 0;
}
int32_t EnemyStrength(int32_t /*factionUID*/, const TListGroups& /*stacks*/, bool /*ships*/) {
  TOLK_NOT_BUILT("EnemyStrength");
  return 0;
}

}  // namespace tolk
