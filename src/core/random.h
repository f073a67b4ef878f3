// The program's random generators, dice and the pre-rolled dice list.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace tolk {

// The linear congruential generator of the game: S := S * 134775813 + 1
// (mod 2^32); a draw in 0 .. n-1 is the high 32 bits of S * n.
class TRandomGenerator {
 public:
  uint32_t Seed = 0;
  // A draw in 0 .. n-1; 0 for n < 1 (the state still moves on).
  int32_t Next(int32_t n) {
    Seed = Seed * 134775813u + 1u;  // unsigned: wraps modulo 2^32
    if (n < 1) return 0;
    return static_cast<int32_t>((static_cast<uint64_t>(Seed) * static_cast<uint64_t>(n)) >> 32);
  }
  // A real in [0, 1).
  double NextReal();
};

// The game's generator itself: a turn draws tens of thousands of dice, each
// of which would otherwise cost a call and a check that the generator was
// made. It holds no more than its seed, set before the program starts.
extern constinit TRandomGenerator GameGenerator;

// The generator of everything the game decides. Seeded from the clock at
// start, set when a game is loaded; tests seed it.
inline TRandomGenerator& GameRandom() { return GameGenerator; }
// A generator of the same kind for what is only shown (animations, sounds,
// cosmetic rolls), so that watching a turn never changes the game's dice.
TRandomGenerator& DisplayRandom();
// Game-generator shorthands.
inline int32_t Random(int32_t n) { return GameRandom().Next(n); }
uint32_t GetRandSeed();
void SetRandSeed(uint32_t seed);
// Seeds the game generator from the clock.
void Randomize();

extern std::vector<int32_t> PreRolledDice;
extern int32_t PreRolledIndex;  // -1 while no list is loaded
extern int32_t LcgSeed;

// The pre-rolled die once its step has left the list or the list is too
// short to restart in: the restart, the report of a short list and the
// generator's roll that stands in for a value outside it.
int32_t PreRolledDiceRestart(int64_t index);
// A roll of the hundred-sided die from the pre-rolled list (one is loaded).
// A turn rolls it tens of thousands of times, nearly always a step that lands
// inside a list long enough to restart in: that roll is taken in place.
inline int32_t PreRolledDice100() {
  // The step is drawn from the game generator rather than the clock, so that
  // hosting the same turn twice rolls the same values.
  const int64_t count = static_cast<int64_t>(PreRolledDice.size());
  const int64_t index = static_cast<int64_t>(PreRolledIndex) + Random(10) + 1;
  if (index >= 0 && index < count && count > 10) [[likely]] {
    PreRolledIndex = static_cast<int32_t>(index);
    return PreRolledDice[static_cast<size_t>(index)];
  }
  return PreRolledDiceRestart(index);
}
// One roll of an n-sided die, 1 .. n; the hundred-sided die takes its rolls
// from the pre-rolled list when one is loaded.
inline int32_t Dice(int32_t n) {
  if (PreRolledIndex == -1 || n != 100) return GameRandom().Next(n) + 1;  // n < 1 draws 0, so gives 1
  return PreRolledDice100();
}
// x rounded away from zero with a chance of its fraction, else toward zero.
int32_t RandomRound(double x);
int32_t RandomSign();
// A deterministic draw from LcgSeed.
int32_t LcgRandom(int32_t range);
// How many items a budget buys when the first count cost 1 each, the next count 2 each, and so on.
int32_t StepCount(int32_t budget, int32_t count);

// Reads GameData\PRDices.ini: one integer per line. Junk lines are logged and
// skipped, blank lines skipped. The index is 0 afterwards when a list was read.
void LoadPreRolledDice(std::string_view file);
// Back to no list (for tests and at program end).
void ClearPreRolledDice();

}  // namespace tolk
