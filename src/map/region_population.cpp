// A region's population in six social classes: totals, shares, setters, the change rules by class, ethnic group and religion, the part that follows ownership and control, and a faction's share of each class.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <span>
#include <utility>

#include "core/random.h"
#include "core/rounding.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// The part of each class, in percent, that follows the region's owner (the
// rest follows control), in field order: aristocrats, upper class, middle
// class, workers, peasants, serviles.
constexpr std::array<int32_t, 6> OwnerPart = {90, 100, 90, 90, 0, 25};

int32_t ClassPct(int32_t people, int32_t total) {
  return total <= 0 ? 0 : RoundHalfEven(static_cast<double>(people) * 100 / total);
}

// The most people of a class whose share times 100 stays in the 32-bit range.
constexpr uint32_t ExactShareLimit = INT32_MAX / 100;

// The share against the roll for what the whole-number test below leaves:
// no people (or none counted), or a class below zero or too large for it.
[[gnu::noinline]] bool ShareReachesRollRarely(int32_t people, int32_t total, int32_t roll) {
  return ClassPct(people, total) >= roll;
}

// Whether the class's share, ClassPct(people, total), reaches the roll. A
// change by class rolls once for every class it visits, thousands of times
// in a large region, and the share moves with every person moved: the test is
// made on whole numbers, without the division and the rounding. The share
// rounds to at least r when 100 p / t passes r - 1/2, or equals it and r is
// even (a half goes to the even neighbour); a roll of 0 or less is always
// reached. (2 r - 1) t stays inside 64 bits for any 32-bit r and t.
[[gnu::always_inline]] inline bool ShareReachesRoll(int32_t people, int32_t total, int32_t roll) {
  if (total <= 0 || static_cast<uint32_t>(people) > ExactShareLimit) [[unlikely]]
    return ShareReachesRollRarely(people, total, roll);
  const int64_t share = int64_t{200} * people;
  const int64_t bound = (2 * int64_t{roll} - 1) * total;
  return share > bound || (share == bound && (roll & 1) == 0);
}

// The hundred-sided die of a run of rolls with no other draw between them,
// rolling what Dice(100) rolls from copies of the game generator and of the
// pre-rolled list's index, put back when the run ends. A change by class rolls
// it hundreds of thousands of times in a large game, and Dice(100) loads the
// seed, the index and the list's bounds and checks the list at every roll:
// here they stay at hand, and a roll whose step leaves the list (or a list
// too short to restart in) goes through the restart with the state put back,
// so that it draws and logs as it would. Listed says that a pre-rolled list
// is loaded (the index is not -1), which holds for the whole run: nothing in
// it loads or clears the list, and the restart never sets the index to -1.
template <bool Listed>
class HundredSidedRun {
 public:
  HundredSidedRun()
      : generator_(GameRandom()),
        index_(PreRolledIndex),
        rolls_(PreRolledDice.data()),
        // A list of ten rolls or fewer always restarts: no step is taken in
        // place. Nor is one to an index past the 32-bit range, which the
        // restart takes as Dice(100) does.
        count_(PreRolledDice.size() > 10 ? std::min<size_t>(PreRolledDice.size(), INT32_MAX) : 0) {}
  ~HundredSidedRun() { PutBack(); }
  HundredSidedRun(const HundredSidedRun&) = delete;
  HundredSidedRun& operator=(const HundredSidedRun&) = delete;

  int32_t Roll() {
    if (!Listed) return generator_.Next(100) + 1;
    const int64_t index = index_ + generator_.Next(10) + 1;
    if (static_cast<uint64_t>(index) < count_) [[likely]] {
      index_ = index;
      return rolls_[static_cast<size_t>(index)];
    }
    const Restarted restarted = Restart(generator_.Seed, static_cast<int32_t>(index_), index);
    generator_.Seed = restarted.Seed;
    index_ = restarted.Index;
    return restarted.Roll;
  }

 private:
  // The die's state after a roll through the restart, handed back by value
  // so that the run's copy never leaves the registers for memory the restart
  // could reach.
  struct Restarted {
    int32_t Roll;
    uint32_t Seed;
    int32_t Index;
  };
  [[gnu::noinline]] static Restarted Restart(uint32_t seed, int32_t index, int64_t stepped) {
    GameRandom().Seed = seed;
    PreRolledIndex = index;
    const int32_t roll = PreRolledDiceRestart(stepped);
    return {roll, GameRandom().Seed, PreRolledIndex};
  }
  void PutBack() const {
    GameRandom() = generator_;
    PreRolledIndex = static_cast<int32_t>(index_);
  }

  TRandomGenerator generator_;
  // The list's index, in 64 bits so that a step adds to it without a widening;
  // it always holds a 32-bit value.
  int64_t index_;
  const int32_t* const rolls_;
  const size_t count_;
};

// The rolls of a change by class once every share can be tested on whole
// numbers from its first roll to its last: each class keeps 200 p, so that a
// roll r is reached when 200 p passes (2 r - 1) t, or equals it and r is even,
// as ShareReachesRoll finds, without the class read and multiplied again at
// every roll. The classes take their new counts, 200 p / 200, after the last
// roll: nothing rolled reads them, and a store through a class's address at
// each move might, for all the compiler knows, change the die's state, which
// every roll would then load again. Count is the number of classes when it
// is known here (all six, as the growth of a region changes them), so that a
// pass is rolled class by class without a walk over a list; 0 takes it from
// the list. Each kind is a function of its own, which keeps its state in
// registers. Returns what is left of the change.
template <bool Loss, bool Listed, size_t Count>
[[gnu::noinline]] int64_t RollByKeptShares(std::span<int32_t* const> classes, int64_t n, int32_t total, bool summed,
                                           int64_t passes) {
  constexpr int32_t Move = Loss ? -1 : 1;
  const size_t count = Count != 0 ? Count : classes.size();
  std::array<int64_t, 6> kept{};
  for (size_t k = 0; k < count; ++k) kept[k] = 200 * int64_t{*classes[k]};
  int64_t t = total;
  const int64_t step = summed ? Move : 0;
  HundredSidedRun<Listed> die;
  // The roll of one class, and whether the change is done: once its last
  // person moved. Only a move changes n, so it is asked after each move
  // rather than before each roll.
  const auto rollClass = [&](size_t k) {
    if (Loss && kept[k] <= 0) return false;
    const int32_t roll = die.Roll();
    const int64_t bound = (2 * int64_t{roll} - 1) * t;
    if (kept[k] < bound || (kept[k] == bound && (roll & 1) != 0)) return false;
    kept[k] += 200 * Move;
    n -= Move;
    t += step;
    return n == 0;
  };
  for (int64_t pass = 0; pass < passes && n != 0; ++pass) {
    if constexpr (Count != 0) {
#pragma GCC unroll 6
      for (size_t k = 0; k < Count; ++k)
        if (rollClass(k)) break;
    } else {
      for (size_t k = 0; k < count; ++k)
        if (rollClass(k)) break;
    }
  }
  for (size_t k = 0; k < count; ++k) *classes[k] = static_cast<int32_t>(kept[k] / 200);
  return n;
}

// The rolls on kept shares of any number of classes.
template <bool Loss, bool Listed>
int64_t RollByKeptShares(std::span<int32_t* const> classes, int64_t n, int32_t total, bool summed, int64_t passes) {
  return classes.size() == 6 ? RollByKeptShares<Loss, Listed, 6>(classes, n, total, summed, passes)
                             : RollByKeptShares<Loss, Listed, 0>(classes, n, total, summed, passes);
}

}  // namespace

int32_t TRegionCmn::GetPopTotal() {
  if (rulSocialMode > 1) PopTotal = Aristocrats + UpperClass + MiddleClass + Workers + Peasants + Serviles;
  return PopTotal;
}

void TRegionCmn::SetPopTotalRaw(int32_t value) { PopTotal = std::max(value, 0); }

void TRegionCmn::ClearPopulation() {
  if (rulSocialMode > 1) Aristocrats = UpperClass = MiddleClass = Workers = Peasants = Serviles = 0;
  PopTotal = 0;
}

void TRegionCmn::SetAristocrats(int32_t value) { Aristocrats = std::max(value, 0); }
void TRegionCmn::SetUpperClass(int32_t value) { UpperClass = std::max(value, 0); }
void TRegionCmn::SetMiddleClass(int32_t value) { MiddleClass = std::max(value, 0); }
void TRegionCmn::SetWorkers(int32_t value) { Workers = std::max(value, 0); }
void TRegionCmn::SetPeasants(int32_t value) { Peasants = std::max(value, 0); }
void TRegionCmn::SetServiles(int32_t value) { Serviles = std::max(value, 0); }

int32_t TRegionCmn::GetAristocratsPct() { return ClassPct(Aristocrats, GetPopTotal()); }
int32_t TRegionCmn::GetUpperClassPct() { return ClassPct(UpperClass, GetPopTotal()); }
int32_t TRegionCmn::GetMiddleClassPct() { return ClassPct(MiddleClass, GetPopTotal()); }
int32_t TRegionCmn::GetWorkersPct() { return ClassPct(Workers, GetPopTotal()); }
int32_t TRegionCmn::GetPeasantsPct() { return ClassPct(Peasants, GetPopTotal()); }
int32_t TRegionCmn::GetServilesPct() { return ClassPct(Serviles, GetPopTotal()); }

void TRegionCmn::SetEducation(int32_t value) {
  if (value != Education) Education = std::clamp(value, 0, 100);
}
void TRegionCmn::SetMilitancy(int32_t value) {
  if (value != Militancy) Militancy = std::clamp(value, 0, 100);
}
void TRegionCmn::SetContentment(int32_t value) {
  if (value != Contentment) Contentment = std::clamp(value, 0, 100);
}

bool TRegionCmn::ChgPopByClass(int32_t amount, bool serviles, bool peasants, bool workers, bool middleClass,
                               bool upperClass, bool aristocrats) {
  if (amount == 0) return true;
  if (GetPopTotal() == 0) return false;
  // The flagged classes in the order the changes visit them.
  std::array<int32_t*, 6> flagged{};
  size_t flaggedCount = 0;
  for (const auto& [isFlagged, people] : {std::pair{serviles, &Serviles}, std::pair{peasants, &Peasants},
                                          std::pair{workers, &Workers}, std::pair{middleClass, &MiddleClass},
                                          std::pair{upperClass, &UpperClass}, std::pair{aristocrats, &Aristocrats}})
    if (isFlagged) flagged[flaggedCount++] = people;
  if (flaggedCount == 1) {
    int32_t& people = *flagged[0];
    const int64_t v = static_cast<int64_t>(people) + amount;
    if (v < 0) {
      people = 0;
      return false;
    }
    people = static_cast<int32_t>(std::min<int64_t>(v, INT32_MAX));
    return true;
  }
  int64_t n = amount;
  // A class's share is taken against a running total: with the classes
  // simulated each move changes their sum by one, as summing them again would
  // find it; without them the total is the stored one, which moves leave alone.
  // The stored total is brought up to date once, after the last pass.
  const bool summed = rulSocialMode > 1;
  int32_t total = GetPopTotal();
  const int32_t step = summed ? 1 : 0;
  // Each pass moves at most one person per flagged class; the bound keeps a
  // change that no class can absorb from looping for ever.
  const int64_t passes = std::max<int64_t>(10 * n, static_cast<int64_t>(total) + 1);
  const std::span<int32_t* const> classes(flagged.data(), flaggedCount);
  // Nearly every change rolls on kept shares: they hold while the total stays
  // above zero and in range and every class between zero and the largest one
  // whose share stays in range, and a gain raises a class by at most the change.
  const int64_t growth = std::max<int64_t>(n, 0);
  bool kept = total > 0 && int64_t{total} + growth <= INT32_MAX;
  for (const int32_t* people : classes) kept = kept && *people >= 0 && *people + growth <= ExactShareLimit;
  if (kept) {
    if (PreRolledIndex != -1)
      n = n < 0 ? RollByKeptShares<true, true>(classes, n, total, summed, passes)
                : RollByKeptShares<false, true>(classes, n, total, summed, passes);
    else
      n = n < 0 ? RollByKeptShares<true, false>(classes, n, total, summed, passes)
                : RollByKeptShares<false, false>(classes, n, total, summed, passes);
    GetPopTotal();
    return n == 0;
  }
  for (int64_t pass = 0; pass < passes && n != 0; ++pass) {
    if (n < 0) {
      for (int32_t* people : classes) {
        if (n >= 0) break;
        if (*people <= 0) continue;
        if (ShareReachesRoll(*people, total, Dice(100))) {
          --*people;
          ++n;
          total -= step;
        }
      }
    } else {
      for (int32_t* people : classes) {
        if (n <= 0) break;
        if (ShareReachesRoll(*people, total, Dice(100))) {
          ++*people;
          --n;
          total += step;
        }
      }
    }
  }
  GetPopTotal();
  return n == 0;
}

namespace {

// A change given per class, weighted by each class's share of the people (in
// percent, or in hundredths of a percent), before it is rounded.
double ClassWeightedChange(TRegionCmn& region, int32_t serviles, int32_t peasants, int32_t workers,
                           int32_t middleClass, int32_t upperClass, int32_t aristocrats, bool perTenThousand) {
  const double d = perTenThousand ? 10000.0 : 100.0;
  return (static_cast<double>(serviles) * region.GetServilesPct() +
          static_cast<double>(peasants) * region.GetPeasantsPct() +
          static_cast<double>(workers) * region.GetWorkersPct() +
          static_cast<double>(middleClass) * region.GetMiddleClassPct() +
          static_cast<double>(upperClass) * region.GetUpperClassPct() +
          static_cast<double>(aristocrats) * region.GetAristocratsPct()) /
         d;
}

}  // namespace

void TRegionCmn::ChgMilitancyByClass(int32_t serviles, int32_t peasants, int32_t workers, int32_t middleClass,
                                     int32_t upperClass, int32_t aristocrats, bool perTenThousand) {
  const double sum =
      ClassWeightedChange(*this, serviles, peasants, workers, middleClass, upperClass, aristocrats, perTenThousand);
  SetMilitancy(RandomRound(sum) + Militancy);
}

void TRegionCmn::ChgContentmentByClass(int32_t serviles, int32_t peasants, int32_t workers, int32_t middleClass,
                                       int32_t upperClass, int32_t aristocrats, bool perTenThousand) {
  const double sum =
      ClassWeightedChange(*this, serviles, peasants, workers, middleClass, upperClass, aristocrats, perTenThousand);
  SetContentment(RandomRound(sum) + Contentment);
}

void TRegionCmn::ChgEducationByClass(int32_t serviles, int32_t peasants, int32_t workers, int32_t middleClass,
                                     int32_t upperClass, int32_t aristocrats, bool perTenThousand) {
  const double sum =
      ClassWeightedChange(*this, serviles, peasants, workers, middleClass, upperClass, aristocrats, perTenThousand);
  SetEducation(RandomRound(sum) + Education);
}

namespace {

// Moves contentment, education and militancy by the share x (in percent) of
// a group in the region.
void ChangeByShare(TRegionCmn& common, double x, int32_t contentment, int32_t education, int32_t militancy) {
  common.SetContentment(RandomRound(contentment / 100.0 * x / 100.0 + common.Contentment));
  common.SetEducation(RandomRound(x * education / 100.0 / 100.0 + common.Education));
  common.SetMilitancy(RandomRound(x * militancy / 100.0 / 100.0 + common.Militancy));
}

}  // namespace

void TRegionCmn::ChgPopDataByEthnic(int32_t ethnicUID, int32_t contentment, int32_t education, int32_t militancy) {
  const int32_t index = Ethnics.IndexOfKey(ethnicUID);
  if (index < 0) return;
  ChangeByShare(*this, Ethnics.Values().Get(index), contentment, education, militancy);
}

void TRegionCmn::ChgPopDataByReligion(int32_t religionUID, int32_t contentment, int32_t education,
                                      int32_t militancy) {
  const int32_t index = Religions.IndexOfKey(religionUID);
  if (index < 0) return;
  ChangeByShare(*this, Religions.Values().Get(index), contentment, education, militancy);
}

int32_t TRegionCmn::GetOwnerHeldPop() {
  const std::array<int32_t, 6> people = {Aristocrats, UpperClass, MiddleClass, Workers, Peasants, Serviles};
  double sum = 0;
  for (size_t i = 0; i < people.size(); ++i) sum += static_cast<double>(OwnerPart[i]) * people[i] / 100;
  return RoundHalfEven(sum);
}

int32_t TRegionCmn::GetControlHeldPop() { return GetPopTotal() - GetOwnerHeldPop(); }

// The town's people are the part of each class that follows the region's owner.
int32_t TRegionCmn::GetUrbanPop() { return GetOwnerHeldPop(); }

int32_t TRegionCmn::GetDevMoveSpeed() {
  if (!rulRgnDevMoveSpeed) return 100;
  switch (GetDevLevel()) {
    case 0: return devLvlSpeedWild;
    case 1: return devLvlSpeedCleared;
    case 2: return devLvlSpeedDeveloped;
    case 3: return devLvlSpeedCivilized;
    default: return 100;
  }
}

// ---- A faction's share of the population ----

namespace {

bool IsOwnerOf(const TRegion& record) {
  const TRegionCmn* common = record.GetCommon();
  return common && common->Owner && common->Owner == record.GetFaction();
}

// o + k: the owner part of the class when the faction owns the region, and
// the control part in proportion to the faction's control.
int32_t ClassHeld(const TRegion& record, int32_t classIndex, int32_t (TRegionCmn::*pctOf)()) {
  TRegionCmn* common = record.GetCommon();
  if (!common) return 0;
  const double total = common->GetPopTotal();
  const double pct = (common->*pctOf)();
  const int32_t part = OwnerPart[static_cast<size_t>(classIndex)];
  const int32_t owned = IsOwnerOf(record) ? RoundHalfEven(total * pct / 100 * part / 100) : 0;
  const int32_t controlled = RoundHalfEven(total * record.Control / 100 * pct / 100 * (100 - part) / 100);
  return owned + controlled;
}

}  // namespace

int32_t TRegion::GetOwnerPopShare() const {
  TRegionCmn* common = GetCommon();
  return common && IsOwnerOf(*this) ? common->GetOwnerHeldPop() : 0;
}

int32_t TRegion::GetControlPopShare() const {
  TRegionCmn* common = GetCommon();
  return common ? RoundHalfEven(static_cast<double>(common->GetControlHeldPop()) * Control / 100) : 0;
}

int32_t TRegion::GetEffectivePop() const { return GetOwnerPopShare() + GetControlPopShare(); }

int32_t TRegion::GetAristocratsHeld() const { return ClassHeld(*this, 0, &TRegionCmn::GetAristocratsPct); }
int32_t TRegion::GetUpperClassHeld() const { return ClassHeld(*this, 1, &TRegionCmn::GetUpperClassPct); }
int32_t TRegion::GetMiddleClassHeld() const { return ClassHeld(*this, 2, &TRegionCmn::GetMiddleClassPct); }
int32_t TRegion::GetWorkersHeld() const { return ClassHeld(*this, 3, &TRegionCmn::GetWorkersPct); }
int32_t TRegion::GetPeasantsHeld() const { return ClassHeld(*this, 4, &TRegionCmn::GetPeasantsPct); }
int32_t TRegion::GetServilesHeld() const { return ClassHeld(*this, 5, &TRegionCmn::GetServilesPct); }

// The police of the militancy and contentment steps acts in every region of
// the owner: the faction's police mode (attribute 30) and the region's
// militancy do not hold it back.
bool TRegion::CheckMilitancyLevel() const { return true; }

}  // namespace tolk
