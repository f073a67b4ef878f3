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
  int32_t Next(int32_t n);
  // A real in [0, 1).
  double NextReal();
};

// The generator of everything the game decides. Seeded from the clock at
// start, set when a game is loaded; tests seed it.
TRandomGenerator& GameRandom();
// A generator of the same kind for what is only shown (animations, sounds,
// cosmetic rolls), so that watching a turn never changes the game's dice.
TRandomGenerator& DisplayRandom();
// Game-generator shorthands.
int32_t Random(int32_t n);
uint32_t GetRandSeed();
void SetRandSeed(uint32_t seed);
// Seeds the game generator from the clock.
void Randomize();

extern std::vector<int32_t> PreRolledDice;
extern int32_t PreRolledIndex;  // -1 while no list is loaded
extern int32_t LcgSeed;

// One roll of an n-sided die, 1 .. n; the hundred-sided die takes its rolls
// from the pre-rolled list when one is loaded.
int32_t Dice(int32_t n);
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
