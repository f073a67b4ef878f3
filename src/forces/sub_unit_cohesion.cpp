// Sub-units: the cohesion that counts as ready, battle cohesion and efficiency, the battle's dice checks and the entrenchment contribution.
#include <algorithm>
#include <cmath>

#include "core/log.h"
#include "core/random.h"
#include "core/shared_records.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr int32_t LandReadyPct = 50;
constexpr int32_t NavalReadyPct = 75;
constexpr double BadlyHitPct = 15.0;
constexpr double HitPct = 30.0;
constexpr int32_t TQReference = 5;
constexpr int32_t TQMultiplier = 5;
constexpr int32_t BonusTQMultiplier = 10;
constexpr int32_t StandDieSides = 10;

// The TQ bonus the stack's battle abilities give this sub-unit on the terrain of the stack's battle; 0 outside a stack.
int32_t BattleTQBonus(const TSubUnit& subUnit) {
  TGroup* group = subUnit.GetGroup();
  if (!group) return 0;
  return group->GetBattleBonuses(group->BattleTerrain, const_cast<TSubUnit*>(&subUnit)).TQBonus;
}

double HitsPercent(const TSubUnit& subUnit) {
  const int32_t maxHits = subUnit.MaxHits();
  if (maxHits <= 0) return 0.0;
  return static_cast<double>(subUnit.Hits) * 100.0 / maxHits;
}

}  // namespace

int32_t TSubUnit::GetReadyCohesion() const {
  const TModel* model = GetModel();
  const int32_t percent = model && model->Kind == NavalKind ? NavalReadyPct : LandReadyPct;
  return static_cast<int32_t>(std::nearbyint(static_cast<double>(MaxCohesion()) * percent / 100.0));
}

int32_t TSubUnit::GetBattleCohesion(int32_t bonus) const {
  int32_t cohesion = bonus + GetCohesion();
  const double hitsPct = HitsPercent(*this);
  if (hitsPct < BadlyHitPct)
    cohesion -= 20;
  else if (hitsPct < HitPct)
    cohesion -= 10;
  return cohesion + (TQ() - TQReference) * TQMultiplier + BattleTQBonus(*this) * BonusTQMultiplier;
}

int32_t TSubUnit::GetBattleMaxCohesion(int32_t bonus) const {
  return bonus + MaxCohesion() + BattleTQBonus(*this) * BonusTQMultiplier;
}

int32_t TSubUnit::GetBattleCohesionPct(int32_t bonus) const {
  const TModel* model = GetModel();
  if (!rulCohesion || !model || model->Family == 0) return 100;
  const int32_t maximum = GetBattleMaxCohesion(bonus);
  // A maximum of 0 or below (a large negative bonus) leaves nothing to be a
  // share of: the sub-unit counts as without cohesion rather than dividing by 0.
  if (maximum <= 0) return 0;
  return std::clamp(GetBattleCohesion(bonus) * 100 / maximum, 0, 100);
}

int32_t TSubUnit::GetCohesionEfficiency(int32_t side, int32_t bonus) const {
  if (!rulCohesion) return 100;
  if (GetCohesion() == 0) return 0;
  const int32_t percent = GetBattleCohesionPct(bonus);
  const int32_t threshold = side >= 1 ? 40 : 60;
  if (percent < threshold) return 100 - (threshold - percent) / 2;
  return 100;
}

int32_t TSubUnit::GetHitsEfficiency() const {
  const double percent = HitsPercent(*this);
  if (percent <= 25.0) return 50;
  if (percent > 50.0) return 100;
  return 75;
}

bool TSubUnit::PassesStandCheck() const {
  if (Hits >= MaxHits()) return true;
  const int32_t quality = TQ() + BattleTQBonus(*this);
  int32_t leaderValue = 0;
  if (const TGroup* group = GetGroup()) {
    if (const TSubUnit* commander = group->LeaderCache)
      leaderValue = group->Posture == 0 ? commander->Offensive() : commander->Defensive();
  }
  if (quality >= Dice(StandDieSides)) return true;
  if (leaderValue >= Dice(StandDieSides)) return true;
  if (FullDebug) {
    TSubUnit& self = const_cast<TSubUnit&>(*this);
    WriteLog({"Failed TQ in battle", self.GetName(), "Adj Quality", quality, "Leader bonus", leaderValue}, LogReporting,
             ChannelBattle);
  }
  return false;
}

bool TSubUnit::PassesCohesionCheck(int32_t bonus) const {
  if (!rulCohesion) return true;
  const int32_t percent = GetBattleCohesionPct(bonus);
  if (percent >= 100) return true;
  return percent >= Dice(100);
}

// A support sub-unit contributes treSupportTrenchCoeff percent of what a
// combat sub-unit of the same hits and quality contributes: read as a plain
// multiplier, the default of 25 would make support troops dig 25 times
// faster than the troops they serve.
int32_t TSubUnit::GetEntrenchValue() const {
  if (IsPureLeader()) return 0;
  const double combat = static_cast<double>(MaxHits()) * (treBaseTrenchCoeff / 100.0) * TQ() / 100.0;
  const double value = IsSupport() ? combat * treSupportTrenchCoeff / 100.0 : combat;
  return std::max(0, static_cast<int32_t>(std::nearbyint(value)));
}

}  // namespace tolk
