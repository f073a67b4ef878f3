// What a faction keeps from one turn to the next: its working caches, the end of its units' start of turn, the player's asset records, the stored strongest enemy, and the faction-wide cohesion and loyalty scales.
#include "factions/faction.h"
#include "factions/factions.h"

namespace tolk {

void TFaction::ClearTurnCaches() {
  // Each of these is filled on first use from the state of the turn in
  // hand; kept past the turn's end it would answer with last turn's stocks.
  CachedValues.fill(-1);
  CachedValue9999 = -9999;
  CachedText.clear();
  CachedUID = -2;
  SupplyStockCache = -1;
  AmmoStockCache = -1;
  PowerStockCache = -1;
  RailUsedCache = -1;
  RiverUsedCache = -1;
  ForgetUnitNamesInUse();
}

void TFaction::EndStartOfTurnOrders() {
  // A unit keeps no queue of orders waiting behind its current one: the
  // order intake makes every order it takes in the current one at once
  // (destination, special orders), so the end of the start of the turn has
  // nothing left to promote.
}

void TFaction::CalcAssetRecords() {
  GetRegionsIncome(-1, RegionsIncomeRec);
  GetRegionsProduction(-1, RegionsProductionRec);
  GetTotalStock(-1, TotalStockRec);
}

void TFaction::StoreStrongestEnemy() {
  const TFaction* enemy = FindStrongestEnemy(-1);
  StrongestEnemyUID = enemy ? enemy->UID : -1;
}

TFaction* TFaction::GetStrongestEnemy() const {
  if (StrongestEnemyUID == -1 || !Factions) return nullptr;
  return Factions->GetFactionByUID(StrongestEnemyUID, false);
}

int32_t TFaction::CohesionOffset() const {
  // No rule of the game moves the cohesion of a faction's sub-units all at
  // once, so a sub-unit's stored cohesion is its cohesion.
  return 0;
}

int32_t TFaction::GetLoyaltyCoeff(int32_t grandAreaUID) const {
  // Only the Grand Areas a script scaled have an entry: elsewhere every
  // loyalty change counts in full.
  for (const auto& [areaUID, coefficient] : LoyaltyCoefficients)
    if (areaUID == grandAreaUID) return coefficient;
  return 100;
}

void TFaction::SetLoyaltyCoeff(int32_t grandAreaUID, int32_t coefficient) {
  std::erase_if(LoyaltyCoefficients, [grandAreaUID](const auto& entry) { return entry.first == grandAreaUID; });
  LoyaltyCoefficients.emplace_back(grandAreaUID, coefficient);
}

}  // namespace tolk
