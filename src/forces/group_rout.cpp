// Stacks: the rout rule for a stack whose combat units are disrupted in battle.
#include "forces/group_rout.h"

#include <cmath>

#include "core/log.h"
#include "core/random.h"

namespace tolk {

namespace {

constexpr double RoutCheckShare = 30.0;
constexpr int32_t RatingFactor = 3;
constexpr int32_t BaseThreshold = 50;
constexpr int32_t RatingBreakPoint = 2;
constexpr int32_t RatingAboveBreakPct = 50;
constexpr int32_t RoutDie = 10;
constexpr int32_t RoutBonus = 3;

}  // namespace

bool StackHoldsAgainstRout(int32_t combatUnits, int32_t disruptedUnits, int32_t rating, int32_t stackUID,
                           const std::string& stackName) {
  // Also keeps the division below from dividing by zero.
  if (combatUnits <= 0) return true;
  const double share = static_cast<double>(disruptedUnits) / combatUnits * 100.0;
  if (share < RoutCheckShare) return true;
  // Rating 4 gives 3 * 4 + 50 = 62: 2 of 3 units disrupted, about 67 percent, rout without a die,
  // while 3 of 5, 60 percent, go on to the roll.
  if (static_cast<double>(RatingFactor) * rating + BaseThreshold < share) {
    WriteLog({"Stack:", stackUID, stackName, "is routing automatically."}, LogReporting, ChannelBattle);
    return false;
  }
  int32_t q = rating;
  // The part of a rating above 2 counts half, and nearbyint by default rounds halves to even: 3
  // becomes 2, 4 becomes 3, 5 becomes 4.
  if (q > RatingBreakPoint)
    q = static_cast<int32_t>(std::nearbyint((q - RatingBreakPoint) * RatingAboveBreakPct / 100.0)) + RatingBreakPoint;
  const int32_t roll = Dice(RoutDie);
  // A roll equal to the sum still holds: rating 4 gives 3 + 3 = 6, so 7 or more routs.
  if (q + RoutBonus < roll) {
    WriteLog({"Stack:", stackUID, stackName, "is routing, Dice rolled:", roll, "Against:", q + RoutBonus},
             LogReporting, ChannelBattle);
    return false;
  }
  return true;
}

}  // namespace tolk
