// Fuzz target of the game file reader: arbitrary files read into the root game object under rules the input picks, a refused file leaving no game, and a stable second round trip.
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/fields.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "core/save_blocks.h"
#include "core/strings.h"
#include "core/uids.h"
#include "definitions/factions.h"
#include "definitions/structures.h"
#include "definitions/terrains.h"
#include "factions/factions.h"
#include "forces/force_index.h"
#include "game/game_sim.h"
#include "hosting/weather.h"
#include "map/region_table.h"
#include "settings/settings.h"

#include "fuzz_game.h"
#include "fuzz_support.h"
#include "fuzz_world.h"

namespace {

using namespace tolk;
using Lines = std::vector<std::string>;

using fuzzing::Shown;

// The header of an empty game of this world, for the inputs that give only
// the blocks: the fuzzer then spends its time in them.
Lines EmptyGameHeader() {
  Lines lines;
  GameSim()->Serialize(lines);
  lines.resize(GameFileHeaderLines);
  return lines;
}

// The rule bits of the first byte (see ChooseRules).
constexpr uint8_t RuleBits = 4 | 8 | 16 | 32 | 64;

// The empty game's header under each choice of rules, written once when the
// process starts rather than for every input: the game it is written from is
// the same empty one each time.
std::vector<Lines>& EmptyGameHeaders() {
  static std::vector<Lines> headers(RuleBits + 1);
  return headers;
}

// Every faction block's password line: see BlankClearPassword.
void BlankClearPasswords(Lines& lines) {
  for (size_t start = 0; start < lines.size(); ++start)
    if (Trim(lines[start]) == "{Faction}") fuzzing::BlankClearPassword(lines, start, "  NULL");
}

// The rules a file is read under, from the bits of the input's first byte
// (above the two that say how the input is taken): whether the rules line is
// read into the settings, the diplomacy mode met before it (which decides
// whether the relations, treaties and diplomatic items lines are read), the
// commerce mode (whether the economic modules line is read) and whether the
// file's map bounds are taken.
void ChooseRules(uint8_t first) {
  ResetSettingsToDefaults();
  rulReadFromScen = (first & 4) != 0;
  rulDiplomacyMode = std::min((first >> 3) & 3, 2);
  rulCommerceMode = (first & 32) != 0 ? 2 : 0;
  LimitMapScn = (first & 64) != 0;
}

void StartGameInput(uint8_t first) {
  TForceIndex::Reset();
  ChooseRules(first);
}

// The data folders the game reads when it is made: a Weathers folder of our
// own with one pattern file. Unset, the pattern search would start at the
// file system's root.
void PointDataFolders(const fuzzing::ScratchFolder& scratch) {
  scratch.Empty("Weathers");
  scratch.Write("Weathers/Patterns.ini", "0|January|Plain|Mud|60\r\n0|January|Plain|Clear|40\r\n");
  GameDataFolder = scratch.Game("");
  WeathersFolder = scratch.Game("Weathers");
}

// A faction's {Region} record that holds nothing but the values of a record
// just made: its UID, every other value at its start value, no loyalty line
// and no structure.
bool IsDefaultRegionRecord(const Lines& lines, size_t open, size_t close) {
  static const std::map<std::string, std::string, std::less<>> starts = {
      {"Control", "0"},     {"AirRecoMod", "0"},  {"WasBesieged", "0"}, {"AIValue", "0"},
      {"ColonialPen", "0"}, {"ColStatus", "-1"},  {"EntrenchPts", "0"}, {"EntrenchPtsStruct", "0"},
      {"AirRecoTurn", "0"}};
  size_t i = open + 1;
  if (i >= close || Trim(lines[i]).rfind("UID", 0) != 0) return false;
  for (++i; i < close && Trim(lines[i]) != "{StrucList}"; ++i) {
    const std::string line = Trim(lines[i]);
    const size_t equals = line.find('=');
    if (equals == std::string::npos) return false;
    const auto start = starts.find(Trim(line.substr(0, equals)));
    if (start == starts.end() || Trim(line.substr(equals + 1)) != start->second) return false;
  }
  // The structure list: its tag, the region's number and its end tag only.
  return i + 3 == close && Trim(lines[i + 2]) == "{/StrucList}";
}

// The lines without the records that hold nothing. A record counts as
// worth saving while its faction counts some loyalty in its region, and each
// read makes the records around those worth saving: where every region counts
// loyalty (the simple rule with the game's loyalty rule off gives 100
// everywhere), each save and read adds a ring of such records until they
// cover the map. They carry nothing, and are left out of the comparison.
Lines WithoutDefaultRegionRecords(const Lines& lines) {
  Lines kept;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (Trim(lines[i]) == "{Region}") {
      size_t close = i + 1;
      while (close < lines.size() && Trim(lines[close]) != "{/Region}") ++close;
      if (close < lines.size() && IsDefaultRegionRecord(lines, i, close)) {
        i = close;
        continue;
      }
    }
    kept.push_back(lines[i]);
  }
  return kept;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::InstallQuietServices();
  ResetSettingsToDefaults();
  fuzzing::BuildWorldTables();
  static fuzzing::ScratchFolder scratch("game-file");
  PointDataFolders(scratch);
  CreateGameSim();
  // The game reads its unit definitions from a folder when it is made: ours
  // go in their place.
  fuzzing::BuildForceTables();
  fuzzing::Check(GameSim()->Weather && GameSim()->Weather->PatternFileCount == 1);
  // Every multiple of 4 below 128 is one choice of the rule bits.
  for (uint8_t rules = 0; rules <= RuleBits; rules += 4) {
    ChooseRules(rules);
    EmptyGameHeaders()[rules] = EmptyGameHeader();
  }
  ResetSettingsToDefaults();
  return 0;
}

// Whatever the input, a refused file leaves no game behind, and what the
// writer made of an accepted one reads back to the same lines:
// write(read(write(read(x)))) == write(read(x)), apart from region records
// that hold nothing (see WithoutDefaultRegionRecords). The first byte tells
// whether the input is the whole file or only its blocks, which then get an
// empty game's header and the closing line, whether it is a turn or a host
// file, and the rules it is read under (see ChooseRules).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const fuzzing::InputScope scope;
  StartGameInput(data[0]);
  TGameSim& game = *GameSim();
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  Lines lines = SplitTextLines(input);
  if ((data[0] & 1) != 0) {
    Lines whole = EmptyGameHeaders()[data[0] & RuleBits];
    whole.insert(whole.end(), lines.begin(), lines.end());
    whole.push_back("{/Gamesim}");
    lines.swap(whole);
  }
  BlankClearPasswords(lines);
  game.DataType = (data[0] & 2) != 0 ? DataTypeTurn : DataTypeHost;
  if (!game.UnSerialize(lines)) {
    // A header refused before anything was dropped keeps the game before,
    // which is the empty one of the previous input's end.
    fuzzing::Check(!game.GameLoaded && game.Factions->Count() == 0 && !game.Loading);
    fuzzing::EmptyGame(game);
    return 0;
  }
  Lines first;
  fuzzing::Check(game.Serialize(first));
  Lines reread = first;
  if (!game.UnSerialize(reread)) {
    std::fprintf(stderr, "the written file does not read back\n  input: [%s]\n  first: [%s]\n", Shown(input).c_str(),
                 fuzzing::ShownLines(first).c_str());
    std::abort();
  }
  Lines second;
  fuzzing::Check(game.Serialize(second));
  if (WithoutDefaultRegionRecords(first) != WithoutDefaultRegionRecords(second)) {
    std::fprintf(stderr, "second round trip differs\n  input:  [%s]\n  first:  [%s]\n  second: [%s]\n",
                 Shown(input).c_str(), fuzzing::ShownLines(first).c_str(), fuzzing::ShownLines(second).c_str());
    std::abort();
  }
  fuzzing::EmptyGame(game);
  return 0;
}
