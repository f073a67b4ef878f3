// Sub-units: the {SubUnit} save block, written and read.
#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <span>
#include <string_view>

#include "core/fields.h"
#include "core/log.h"
#include "core/save_blocks.h"
#include "core/strings.h"
#include "core/uids.h"
#include "forces/forces_constants.h"
#include "forces/sub_unit.h"

namespace tolk {

namespace {

constexpr std::string_view SubUnitLabel = "SubUnit (UID, Name):";

static_assert(std::tuple_size_v<decltype(TSubUnitNumbersMemo::numbers)> == SubUnitSavedIntCount - 1);

// The line after the last number line of a block read in full: the name's.
constexpr size_t NameLine = SubUnitSavedIntCount + 1;

// The numbers after the UID of the element blocks read in full lately, by
// the bytes of their lines (from the second number's line to the name's): of
// the elements of a stack, many hold the numbers of an element of another
// unit, or of another stack, read before.
constinit TKeptNumberRuns keptSubUnitNumbers;

// The lines of the element blocks written lately from their second number's
// to their name's, by what they were written from: the numbers after the UID
// and the name. Of the elements of a game, most hold those of another.
constinit TKeptLineRuns keptSubUnitLines;

// The UID line as held that ReadUIDLine read last as a plain number of two
// digits at least, not negative, ending with its last digit, of 10 to 16
// bytes, and that number.
struct TLastUIDLine {
  static constexpr size_t LeastBytes = 10;
  static constexpr size_t MostBytes = 16;
  char bytes[MostBytes] = {};
  size_t length = 0;  // 0: none
  int32_t value = 0;
};
constinit TLastUIDLine lastUIDLine;

// The value of the two digits that end a line.
int32_t LastTwoDigits(const char* end) { return (end[-2] - '0') * 10 + (end[-1] - '0'); }

// The UID of a block held in a file's text from its line as held: the blanks
// of a block writer's indentation and a "\r" passed over, a plain number
// (ReadPlainNumber) read at once; any other line as ReadNumberLine reads it.
// A line of the bytes of the line kept last but for its last two, digits in
// both, holds the plain number that line held with those digits changed: it
// is taken from the kept one at once (the elements of a unit most often have
// UIDs one apart, and those of the next unit a few more), the bytes before
// the last two compared as two words.
bool ReadUIDLine(std::string_view line, int32_t& value) {
  const size_t length = line.size();
  const char* const lineEnd = line.data() + length;
  if (length == lastUIDLine.length) {
    const unsigned tens = static_cast<unsigned>(static_cast<unsigned char>(lineEnd[-2])) - '0';
    const unsigned ones = static_cast<unsigned>(static_cast<unsigned char>(lineEnd[-1])) - '0';
    uint64_t first, kept, last, keptLast;
    std::memcpy(&first, line.data(), 8);
    std::memcpy(&kept, lastUIDLine.bytes, 8);
    std::memcpy(&last, lineEnd - 10, 8);
    std::memcpy(&keptLast, lastUIDLine.bytes + length - 10, 8);
    if (tens <= 9 && ones <= 9 && first == kept && last == keptLast) {
      value = lastUIDLine.value - LastTwoDigits(lastUIDLine.bytes + length) + LastTwoDigits(lineEnd);
      std::memcpy(lastUIDLine.bytes + length - 2, lineEnd - 2, 2);
      lastUIDLine.value = value;
      return true;
    }
  }
  const char* at = line.data();
  const char* end = lineEnd;
  if (at < end && end[-1] == '\r') --end;
  at = PastBlankWords(at, end);
  while (at < end && *at == ' ') ++at;
  if (!ReadPlainNumber(std::string_view(at, static_cast<size_t>(end - at)), value)) return ReadNumberLine(line, value);
  if (*at != '-' && end - at >= 2 && end == lineEnd && length >= TLastUIDLine::LeastBytes &&
      length <= TLastUIDLine::MostBytes) {
    std::memcpy(lastUIDLine.bytes, line.data(), length);
    lastUIDLine.length = length;
    lastUIDLine.value = value;
  }
  return true;
}

// Reads the numbers of the block into f, as a reader of the block reads them
// one after the other, and answers the line its texts start on, with the
// count of numbers read in `read` (those after them are left as they are in
// f). With a
// memo, a block held in a file's text whose lines from its second number's
// to its name's hold the bytes the memo kept, or those of a block read in
// full whose numbers are kept, takes those numbers
// after its UID's line is read; a block read in full otherwise is kept in
// both.
size_t ReadSubUnitNumbers(const BlockLines& lines, std::span<int32_t, SubUnitSavedIntCount> f,
                          TSubUnitNumbersMemo* memo, size_t& read) {
  const uint32_t* const starts = lines.HeldStarts();
  if (!memo || !starts || lines.size() <= NameLine) {
    TBlockReader reader(lines);
    read = reader.Ints(f);
    return reader.Position();
  }
  const char* const text = lines.HeldText();
  const uint32_t from = starts[2];
  const uint32_t to = starts[NameLine];
  bool alike = memo->text == text && memo->to - memo->from == to - from &&
               std::memcmp(text + memo->from, text + from, to - from) == 0;
  if (!alike) {
    if (const int32_t* kept = keptSubUnitNumbers.Find(text + from, to - from, memo->numbers.size())) {
      // The memo holds them from now on: the next element of the unit most
      // often holds them again.
      memo->text = text;
      memo->from = from;
      memo->to = to;
      std::copy(kept, kept + memo->numbers.size(), memo->numbers.begin());
      alike = true;
    }
  }
  if (alike) {
    // The lines after the UID's are numbers, as they were: the UID's line
    // alone decides whether the reading goes on to them, read as the reader
    // reads each of its lines.
    int32_t uid = 0;
    if (!ReadUIDLine(lines.Untrimmed(1), uid)) {
      read = 0;
      return 1;
    }
    f[0] = uid;
    std::copy(memo->numbers.begin(), memo->numbers.end(), f.begin() + 1);
    read = f.size();
    return NameLine;
  }
  TBlockReader reader(lines);
  read = reader.Ints(f);
  if (read == f.size()) {
    memo->text = text;
    memo->from = from;
    memo->to = to;
    std::copy(f.begin() + 1, f.end(), memo->numbers.begin());
    keptSubUnitNumbers.Keep(text + from, to - from, f.template subspan<1>());
  }
  return reader.Position();
}

}  // namespace

bool TSubUnit::Serialize(TextLines& list) const {
  TBlockWriter writer(list);
  return Serialize(writer);
}

bool TSubUnit::Serialize(TBlockWriter& writer) const {
  const std::array<int32_t, SubUnitSavedIntCount> numbers = {
      UID,          ModelUID,     Hits,           Experience,     Halted,         Supply,     Ammo,
      Power,        UnsuppliedCount, Cohesion,    StrategicBonus, OffensiveBonus, DefensiveBonus,
      SeniorityMod, POLMod,       Promotable,     StrategicMod,   OffensiveMod,   DefensiveMod,
      DeathChanceMod, RankMod,    Upgraded,       AirMissions,    OffspringCount, SpawnerUID};
  // The stored name: an empty one stays empty, so that the model's name is
  // still taken after a model change.
  const std::string_view texts[] = {Name};
  writer.Block(SubUnitTag, numbers, texts, 1, keptSubUnitLines);
  return true;
}

// Every call it makes that its own file's batch can see is made inline in it
// (the abilities made from the model among them): one element is read this
// way for every element of every stack read, and the calls cost more than
// the copies made inline.
[[gnu::flatten]] bool TSubUnit::UnSerialize(int32_t factionUID, int32_t unitUID, const BlockLines& lines,
                                            bool frameFound, TSubUnitNumbersMemo* memo) {
  try {
    // A block found by the search for {SubUnit} blocks passed that search's
    // own look at its first and last lines, the same as the frame check's.
    if (!frameFound && !CheckBlockFrame(lines, SubUnitTag, TBlockOwner{"TSubUnit.UnSerialize", SubUnitLabel, UID, Name}))
      return false;
    // The block is read into a scratch copy first, so that a refused block
    // changes nothing. The numbers a short block lacks keep the element's
    // own values: they are copied into the scratch only after a short
    // block's reading, which leaves them as they were, and nearly every
    // block holds them all.
    int32_t f[SubUnitSavedIntCount];
    size_t read = 0;
    TBlockReader reader(lines, ReadSubUnitNumbers(lines, f, memo, read));
    if (read < SubUnitSavedIntCount) {
      const int32_t own[SubUnitSavedIntCount] = {UID,          ModelUID,       Hits,          Experience,     Halted,
                                                 Supply,       Ammo,           Power,         UnsuppliedCount, Cohesion,
                                                 StrategicBonus, OffensiveBonus, DefensiveBonus, SeniorityMod, POLMod,
                                                 Promotable,   StrategicMod,   OffensiveMod,  DefensiveMod,   DeathChanceMod,
                                                 RankMod,      Upgraded,       AirMissions,   OffspringCount, SpawnerUID};
      std::copy(own + read, own + SubUnitSavedIntCount, f + read);
    }
    // A sub-unit UID comes from the game counter: 0 and the negative values
    // (the creation requests among them) would let the element be confused
    // with "none" or take another object's place. The UID alone decides it,
    // so the name of an element kept is read straight into it, and that of
    // one refused into a scratch copy, for its log line.
    if (f[0] <= 0) {
      std::string name = Name;
      std::string* text[] = {&name};
      reader.Texts(text);
      WriteLog({"TSubUnit.UnSerialize", SubUnitLabel, f[0], name, "{SubUnit} block refused, impossible UID:", f[0]},
               LogError);
      return false;
    }
    std::string* text[] = {&Name};
    reader.Texts(text);
    UID = f[0];
    ModelUID = f[1];
    // Hits and experience are never negative, whatever a damaged file holds.
    Hits = std::max(0, f[2]);
    Experience = std::max(0, f[3]);
    Halted = f[4];
    Supply = f[5];
    Ammo = f[6];
    Power = f[7];
    UnsuppliedCount = f[8];
    Cohesion = f[9];
    StrategicBonus = f[10];
    OffensiveBonus = f[11];
    DefensiveBonus = f[12];
    SeniorityMod = f[13];
    POLMod = f[14];
    Promotable = f[15];
    StrategicMod = f[16];
    OffensiveMod = f[17];
    DefensiveMod = f[18];
    DeathChanceMod = f[19];
    RankMod = f[20];
    Upgraded = f[21];
    AirMissions = f[22];
    OffspringCount = f[23];
    SpawnerUID = f[24];
    // The level follows the experience read, not the one the object had.
    ExpLevel = -1;
    MakeGameUID(UID);
    FactionUID = factionUID;
    UnitUID = unitUID;
    UnitRef = nullptr;
    RebuildAbilities();
    return true;
  } catch (const std::exception& e) {
    WriteLog({"TSubUnit.UnSerialize", "Exception caught:", e.what()}, LogCritical);
    return false;
  }
}

}  // namespace tolk
