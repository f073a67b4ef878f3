// The program's random generators, dice, the pre-rolled dice list and the deterministic draws.
#include "core/random.h"

#include <cmath>
#include <string>

#include "core/fields.h"
#include "core/log.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "settings/settings.h"

namespace tolk {

std::vector<int32_t> PreRolledDice;
int32_t PreRolledIndex = -1;
int32_t LcgSeed = 0;

constinit TRandomGenerator GameGenerator;

double TRandomGenerator::NextReal() {
  Seed = Seed * 134775813u + 1u;
  return static_cast<double>(Seed) * (1.0 / 4294967296.0);
}

namespace {

uint32_t SeedFromClock() {
  platform::Clock& clock = platform::GetClock();
  const uint64_t counter = static_cast<uint64_t>(clock.Counter());
  const platform::LocalTime now = clock.Now();
  const uint32_t msOfDay = static_cast<uint32_t>(((now.Hour * 60 + now.Minute) * 60 + now.Second) * 1000 +
                                                 now.Millisecond);
  const uint32_t day = static_cast<uint32_t>(now.Year * 372 + now.Month * 31 + now.Day);
  return static_cast<uint32_t>(counter) ^ static_cast<uint32_t>(counter >> 32) ^ (msOfDay * 2654435761u) ^
         (day * 40503u);
}

bool IsBlank(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) > ' ') return false;
  return true;
}

std::string_view Trimmed(std::string_view s) {
  size_t first = 0, last = s.size();
  while (first < last && static_cast<unsigned char>(s[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(s[last - 1]) <= ' ') --last;
  return s.substr(first, last - first);
}

// The same acceptance as StrToIntSafe: the trimmed text holds digits and '-'
// only and is a valid 32-bit integer.
bool ReadDiceValue(std::string_view line, int32_t& value) {
  const std::string_view text = Trimmed(line);
  if (text.empty()) return false;
  for (char c : text)
    if (!(c >= '0' && c <= '9') && c != '-') return false;
  return TryParseInteger(text, value);
}

}  // namespace

// Seeded from the clock the first time it is used: what it shows may differ
// from run to run, and nothing the game decides depends on it.
TRandomGenerator& DisplayRandom() {
  static TRandomGenerator generator{SeedFromClock()};
  return generator;
}

uint32_t GetRandSeed() { return GameRandom().Seed; }
void SetRandSeed(uint32_t seed) { GameRandom().Seed = seed; }
void Randomize() { GameRandom().Seed = SeedFromClock(); }

int32_t PreRolledDiceRestart(int64_t index) {
  const int64_t count = static_cast<int64_t>(PreRolledDice.size());
  if (index < 0 || index >= count) index = Random(10) + 1;
  PreRolledIndex = static_cast<int32_t>(index);
  // The whole message is the source value: unpadded, so that it is not cut.
  if (count <= 10 && FullDebug)
    WriteLog({"Dice & sysPreRolledDices: too short array of dices"}, LogError, ChannelMain, false, false);
  // A list too short for the restart still gives a fair roll; it is never read outside.
  if (index >= count) return Random(100) + 1;
  return PreRolledDice[static_cast<size_t>(index)];
}

int32_t RandomRound(double x) {
  if (std::isnan(x)) return 0;
  const double whole = std::trunc(x);
  const double percent = std::fabs(x - whole) * 100.0;
  double result = whole;
  if (Dice(100) <= percent) result += x > 0 ? 1.0 : -1.0;
  // Values beyond the 32-bit range stop at its ends.
  if (result >= 2147483647.0) return INT32_MAX;
  if (result <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(result);
}

int32_t RandomSign() { return Random(2) == 0 ? -1 : 1; }

int32_t LcgRandom(int32_t range) {
  // The product is taken in 64 bits and only its low 32 bits are kept.
  const uint64_t next = static_cast<uint64_t>(static_cast<int64_t>(LcgSeed) * 1664525 + 1013904223);
  LcgSeed = static_cast<int32_t>(static_cast<uint32_t>(next));
  // Both quotients lie within +-32768, so the product fits in 32 bits.
  return (LcgSeed / 65536) * (range / 65536);
}

int32_t StepCount(int32_t budget, int32_t count) {
  if (budget <= 0 || count <= 0) return 0;
  // Whole price levels at once: a level of count items at one price costs
  // count * price, taken in 64 bits. The levels grow, so even the largest
  // budget takes some tens of thousands of levels at most.
  int64_t left = budget;
  int64_t items = 0;
  for (int64_t price = 1;; ++price) {
    const int64_t levelCost = static_cast<int64_t>(count) * price;
    if (left < levelCost) return static_cast<int32_t>(items + left / price);
    left -= levelCost;
    items += count;
  }
}

void ClearPreRolledDice() {
  PreRolledDice.clear();
  PreRolledIndex = -1;
}

void LoadPreRolledDice(std::string_view file) {
  ClearPreRolledDice();
  std::string text;
  if (!platform::ReadWholeFile(file, text)) return;

  std::vector<int32_t> values;
  int64_t lineNumber = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    start = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (IsBlank(line)) continue;
    int32_t value = 0;
    // A junk line is left out rather than turned into a random roll, so that
    // the list holds only what its author wrote.
    if (!ReadDiceValue(line, value)) {
      WriteLog({"LoadPreRolledDice", "Invalid line in pre-rolled dice file, skipped:", file, lineNumber},
               LogWarning);
      continue;
    }
    values.push_back(value);
  }
  if (values.empty()) return;
  PreRolledDice = std::move(values);
  PreRolledIndex = 0;
}

}  // namespace tolk
