// What the computer opponent reads of a faction before it plays it: its dormancy, full peace, the guide's force
// totals and threat ratios, and the periodic gate that spreads rare actions over the turns.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "ai/ai_engine.h"
#include "ai/ai_region_reach.h"
#include "core/percentages.h"
#include "ai/ai_faction_guide.h"
#include "core/int_lists.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "game/game_sim.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Below this many factions in the game nobody rests: a small game has time for every faction every turn.
constexpr int32_t DormancyMinFactions = 12;
// A minor or unorganized faction rests while (turns played x 4 + stacks x 2) is below this.
constexpr int64_t DormancyWakeScore = 100;

constexpr int32_t LandStackKind = 0;
constexpr int32_t NavalStackKind = 2;
constexpr int32_t LandFamily = 0;
constexpr int32_t NavalFamily = 2;

// An enemy counts with at least this share of its power (percent), however weak against ours.
constexpr double MinEnemyWeight = 20.0 / 100.0;
// The share of an ally's power that counts on our side (percent).
constexpr double AlliesShare = 50.0 / 100.0;
constexpr int64_t RatioCap = 500;
// The share of the allied units the enemy units around the capital are compared with (percent).
constexpr int64_t AlliedComparisonShare = 25;

// What the forces around the capital add to a ratio: nobody (no enemy), enemies under a quarter of ours, under
// ours, and more than ours.
struct CapitalRing {
  int32_t steps;
  int32_t noEnemy, weakEnemy, evenEnemy, strongEnemy;
};
constexpr CapitalRing LandRings[] = {{3, -20, 10, 25, 50}, {6, -10, 5, 10, 25}};
constexpr CapitalRing NavalRings[] = {{6, -10, 5, 10, 25}};

// The enemy and allied values of one family's units over a list of regions, as the region commons give them.
struct RingValues {
  int32_t enemy = 0, allied = 0;
};

RingValues ValuesOver(const TRegionCmns& commons, const TIntList& regions, int32_t factionUID, int32_t family) {
  return {commons.GetEnemyUnitsValueInArea(regions, factionUID, family, 50, 10, 0, 0, 0),
          commons.GetAlliedUnitsValueInArea(regions, factionUID, family, 50, 10, 0, 0, 0)};
}

int32_t CapitalAdjustment(const RingValues& values, const CapitalRing& ring) {
  const int64_t enemy = values.enemy;
  const int64_t allied = std::max<int64_t>(1, values.allied);
  if (enemy == 0) return ring.noEnemy;
  if (allied * AlliedComparisonShare / 100 >= enemy) return ring.weakEnemy;
  if (allied >= enemy) return ring.evenEnemy;
  return ring.strongEnemy;
}

// A value summed over a list apart from its end, or its end apart from the rest, is the value of the whole list
// only when neither part reached an end of the range.
bool Unclamped(int32_t value) {
  return value > std::numeric_limits<int32_t>::min() && value < std::numeric_limits<int32_t>::max();
}

int32_t Joined(int32_t first, int32_t second) {
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{first} + second, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// What the forces around the capital add to the land and naval ratios. The regions of every ring are the first of
// one listing out to the widest ring, listed once. The land rings nest: the wider one's values are the narrower
// one's plus those of the regions beyond it, which visits the same units in the same order as walking the whole
// ring again. That holds unless walking the narrower ring wrote a log line (walking it again writes it again) or a
// part's value stopped at an end of the range, and then the wider ring is walked whole.
void AddCapitalAdjustments(const TFaction& faction, int32_t capitalUID, int64_t& land, int64_t& naval) {
  TGameSim* game = GameSim();
  if (!game || !game->RegionCmns || !RegionDefs) return;
  const TRegionCmns& commons = *game->RegionCmns;
  int32_t widest = 0;
  for (const CapitalRing& ring : LandRings) widest = std::max(widest, ring.steps);
  for (const CapitalRing& ring : NavalRings) widest = std::max(widest, ring.steps);
  TRegionRings rings;
  RegionDefs->GetRegionRings(capitalUID, rings.Regions, widest, rings.Ends);
  auto firstOf = [&](int32_t steps, size_t from = 0) {
    TIntList part;
    const size_t end = rings.Within(steps);
    for (size_t i = from; i < end; ++i) part.Add(rings.Regions.Get(static_cast<int32_t>(i)));
    return part;
  };

  RingValues inner;
  int32_t innerSteps = -1;
  bool innerReusable = false;
  for (const CapitalRing& ring : LandRings) {
    RingValues values;
    const uint64_t lines = LogLinesAdded;
    if (innerReusable && ring.steps > innerSteps) {
      const RingValues beyond = ValuesOver(commons, firstOf(ring.steps, rings.Within(innerSteps)), faction.UID,
                                           LandFamily);
      if (Unclamped(beyond.enemy) && Unclamped(beyond.allied))
        values = {Joined(inner.enemy, beyond.enemy), Joined(inner.allied, beyond.allied)};
      else
        values = ValuesOver(commons, firstOf(ring.steps), faction.UID, LandFamily);
    } else {
      values = ValuesOver(commons, firstOf(ring.steps), faction.UID, LandFamily);
    }
    innerReusable = LogLinesAdded == lines && Unclamped(values.enemy) && Unclamped(values.allied);
    inner = values;
    innerSteps = ring.steps;
    land += CapitalAdjustment(values, ring);
  }
  for (const CapitalRing& ring : NavalRings)
    naval += CapitalAdjustment(ValuesOver(commons, firstOf(ring.steps), faction.UID, NavalFamily), ring);
}

// min(cap, round(enemy sum x 100 / own sum)) over the powers the getter reads.
template <typename Power>
int32_t ThreatRatio(const TFaction& faction, const std::vector<const TFaction*>& enemies,
                    const std::vector<const TFaction*>& allies, Power power) {
  const double own = std::max(1, power(faction));
  double enemySum = 0;
  for (const TFaction* enemy : enemies) {
    const double theirs = power(*enemy);
    enemySum += std::nearbyint(theirs * std::min(1.0, std::max(MinEnemyWeight, theirs / own)));
  }
  double ownSum = own;
  for (const TFaction* ally : allies) ownSum += std::nearbyint(power(*ally) * AlliesShare);
  const double ratio = std::nearbyint(enemySum * 100.0 / ownSum);
  return static_cast<int32_t>(std::min<double>(RatioCap, ratio));
}

}  // namespace

bool PeriodicGate(const TFaction& faction, int32_t period, const std::string& name) {
  // A period below 1 would divide by zero: such an action runs every turn, as with period 1.
  if (period <= 1) return true;
  int64_t sum = 0;
  for (size_t i = 0; i < name.size(); ++i)
    sum += static_cast<int64_t>(i + 1) * static_cast<unsigned char>(name[i]);
  const TGameSim* game = GameSim();
  const int64_t turn = game ? game->CurrentTurn : 0;
  return (faction.UID + turn + sum) % period == 0;
}

bool TFaction::IsAtFullPeace() const {
  if (IsAtWar()) return false;
  const TGameSim* game = GameSim();
  if (!game || !game->Factions) return true;
  const bool tribal = GetFactionKind() == 3;
  for (int32_t i = 0; i < game->Factions->Count(); ++i) {
    const TFaction* other = game->Factions->GetFaction(i);
    if (!other || other == this) continue;
    if ((tribal || other->GetFactionKind() == 3) && GetRelationship(other, false) < 0) return false;
  }
  return true;
}

bool TFaction::IsDormant() const {
  if (AILevel == 0) return false;
  const int32_t kind = GetFactionKind();
  if (kind == 3 || IsAtWar()) return false;
  const TGameSim* game = GameSim();
  if (!game || !game->Factions || game->Factions->Count() < DormancyMinFactions) return false;
  bool dormant = false;
  switch (kind) {
    case 0:
      dormant = !PeriodicGate(*this, 4, "DormancyTestMajors");
      break;
    case 2:
      dormant = !PeriodicGate(*this, 8, "DormancyTestUnorganized");
      break;
    case 1:
      dormant = PeriodicGate(*this, 12, "DormancyTestOthers");
      break;
    default:
      break;
  }
  if (!dormant && (kind == 1 || kind == 2)) {
    const int64_t score = (int64_t{game->CurrentTurn} - game->StartTurn) * 4 + int64_t{GroupCount()} * 2;
    dormant = score < DormancyWakeScore;
  }
  return dormant;
}

void TFaction::CalcGuidePowers() {
  // Summed in 64 bits: a huge army saturates at the largest integer instead of wrapping to a negative power.
  int64_t landPower = 0, landWeight = 0, navalPower = 0, navalAbility = 0;
  for (int32_t i = 0; i < GroupCount(); ++i) {
    const TGroup* stack = GetGroup(i);
    if (!stack || stack->IsLocked(false, 0)) continue;
    const int32_t kind = stack->GetKind();
    if (kind == LandStackKind) {
      landPower += stack->GetPower();
      landWeight += stack->GetTotalWeight();
    } else if (kind == NavalStackKind) {
      navalPower += stack->GetPower();
      navalAbility += stack->GetAbilityTotal();
    }
  }
  AIGuide.LandPower = std::max(1, ClampToInt32(landPower));
  AIGuide.LandWeight = ClampToInt32(landWeight);
  AIGuide.NavalPower = std::max(1, ClampToInt32(navalPower));
  AIGuide.NavalAbilityTotal = ClampToInt32(navalAbility);
}

void TAIEngine::CalcGuideRatios(TFaction& faction) {
  TAIFactionGuide& guide = faction.AIGuide;
  guide.LandPowerRatio = 0;
  guide.NavalPowerRatio = 0;
  // The faction's own peace: the engine's flag still holds the faction handled before this one.
  if (faction.IsAtFullPeace() && faction.GetFactionKind() == -1) return;
  TGameSim* game = GameSim ? GameSim : tolk::GameSim();
  if (!game || !game->Factions) return;

  std::vector<const TFaction*> enemies, allies;
  const int32_t count = game->Factions->Count();
  for (int32_t i = 0; i < count; ++i) {
    const TFaction* other = game->Factions->GetFaction(i);
    if (other && other != &faction && other->IsEnemyOf(&faction)) enemies.push_back(other);
  }
  for (int32_t i = 0; i < count; ++i) {
    const TFaction* other = game->Factions->GetFaction(i);
    if (!other || other == &faction || !other->IsAlliedWith(&faction)) continue;
    // An ally fighting several of our enemies helps against each of them.
    for (const TFaction* enemy : enemies)
      if (other->IsEnemyOf(enemy)) allies.push_back(other);
  }

  int64_t land = ThreatRatio(faction, enemies, allies, [](const TFaction& f) { return f.AIGuide.LandPower; });
  int64_t naval = ThreatRatio(faction, enemies, allies, [](const TFaction& f) { return f.AIGuide.NavalPower; });

  const int32_t kind = faction.GetFactionKind();
  const TRegion* capital = (kind == 0 || (kind == 1 && AIExtendTime)) ? faction.GetCapitalRegion(false, false)
                                                                      : nullptr;
  if (capital) AddCapitalAdjustments(faction, capital->UID, land, naval);
  guide.LandPowerRatio = static_cast<int32_t>(std::max<int64_t>(0, land));
  guide.NavalPowerRatio = static_cast<int32_t>(std::max<int64_t>(0, naval));
}

}  // namespace tolk
