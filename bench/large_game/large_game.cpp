// A generated large game for the benchmarks: realms shared out over the map, stacks cloned from the demo's, written as a scenario and a new game.
#include "large_game/large_game.h"

#include <algorithm>
#include <deque>
#include <string_view>
#include <vector>

#include "core/global_paths.h"
#include "core/int_lists.h"
#include "core/random.h"
#include "core/strings.h"
#include "definitions/factions.h"
#include "diplomacy/game_diplomacy.h"
#include "diplomacy/treaty_matrix.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "game/game_sim.h"
#include "hosting/weather.h"
#include "map/region_table.h"
#include "platform/files.h"
#include "settings/settings.h"

namespace tolk::large_game {

namespace {

constexpr int32_t FirstFactionUID = 1000001;
// The kind of a tribal faction definition.
constexpr int32_t TribalDefKind = 3;
// Stacks, units and sub-units take UIDs from here on, clear of the factions'.
constexpr int32_t FirstObjectUID = 1100001;
constexpr int32_t RouteLength = 4;  // regions of a walking stack's route, its start included

// Lines of the blocks that are rewritten, counted from the opening tag (0).
namespace group_line {
constexpr size_t UID = 1, Link = 2, StartSubSpace = 4, FactionUID = 6, EndSubSpace = 10, Path = 38, Kind = 43;
}
namespace unit_line {
constexpr size_t UID = 1, StartSubSpace = 4, ParentGroupUID = 6, FactionUID = 7, GarrisonRegion = 14,
                 GarrisonStrucUID = 20, UniqueTag = 26, HQTag = 31, HQAttachTag = 32;
}
namespace faction_line {
constexpr size_t UID = 1, DefUID = 3, AILevel = 6, Side = 9, Name = 61;
}

// The generator's own dice, of the game's kind but apart from the game's
// generator, so that making the world draws nothing the game will draw.
class TDice {
 public:
  explicit TDice(uint32_t seed) : state_(seed) {}
  int32_t Draw(int32_t n) {
    state_ = state_ * 134775813u + 1u;
    return static_cast<int32_t>((static_cast<uint64_t>(state_) * static_cast<uint32_t>(n)) >> 32);
  }

 private:
  uint32_t state_;
};

std::string Trimmed(std::string_view line) {
  const size_t first = line.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string() : std::string(line.substr(first));
}

// The top-level blocks of a tag, as written (nested lines keep their indent).
std::vector<TextLines> TopBlocks(const TextLines& lines, std::string_view tag) {
  std::vector<TextLines> blocks;
  const std::string start = "{" + std::string(tag) + "}";
  const std::string end = "{/" + std::string(tag) + "}";
  bool open = false;
  for (const std::string& line : lines) {
    if (!open && line == start) {
      blocks.emplace_back();
      open = true;
    }
    if (open) blocks.back().push_back(line);
    if (open && line == end) open = false;
  }
  return blocks;
}

bool ReadPiece(const std::string& folder, const std::string& relative, TextLines& lines, std::string& error) {
  std::string bytes;
  const std::string path = folder + "\\" + relative;
  if (!platform::ReadWholeFile(path, bytes)) {
    error = "cannot read " + path;
    return false;
  }
  lines = SplitTextLines(bytes);
  return true;
}

// How deep a faction's stacks stand in a scenario file: inside the game's block and their faction's.
constexpr size_t ScenarioStackIndent = 4;

// The lines that stand at least that deep, with that much taken off; the others are left out.
TextLines OutdentedBy(const TextLines& lines, size_t indent) {
  TextLines outdented;
  const std::string blanks(indent, ' ');
  for (const std::string& line : lines)
    if (line.compare(0, indent, blanks) == 0) outdented.push_back(line.substr(indent));
  return outdented;
}

// A stack the generator may copy anywhere: a land army on its own, standing
// still, neither a garrison nor linked to another stack.
bool IsCopyableStack(const TextLines& group) {
  if (group.size() <= group_line::Kind) return false;
  if (group[group_line::Link] != "-1" || group[group_line::Kind] != "#Kind#0#Kind#") return false;
  if (group[group_line::StartSubSpace] != group[group_line::EndSubSpace] || group[group_line::Path] != "NULL")
    return false;
  for (size_t i = 0; i + unit_line::GarrisonStrucUID < group.size(); ++i) {
    if (group[i] != "  {Unit}") continue;
    if (Trimmed(group[i + unit_line::GarrisonRegion]) != "-1" || Trimmed(group[i + unit_line::GarrisonStrucUID]) != "-1")
      return false;
  }
  return true;
}

// A copy of a stack block with fresh UIDs for it, its units and sub-units,
// standing in the first region of the route and bound for the last. Named
// leaders and headquarters tags are dropped: they are unique to one stack.
TextLines CopyStack(const TextLines& group, int32_t factionUID, const std::vector<int32_t>& route, int32_t& nextUID) {
  TextLines copy = group;
  const int32_t groupUID = nextUID++;
  copy[group_line::UID] = std::to_string(groupUID);
  copy[group_line::FactionUID] = std::to_string(factionUID);
  copy[group_line::StartSubSpace] = std::to_string(route.front());
  copy[group_line::EndSubSpace] = std::to_string(route.back());
  if (route.size() > 1) {
    std::string path;
    for (int32_t region : route) path += std::to_string(region) + "|";
    copy[group_line::Path] = path;
  }
  for (size_t i = 0; i < copy.size(); ++i) {
    if (copy[i] == "  {Unit}") {
      auto set = [&](size_t line, const std::string& value) { copy[i + line] = "  " + value; };
      set(unit_line::UID, std::to_string(nextUID++));
      set(unit_line::StartSubSpace, std::to_string(route.front()));
      set(unit_line::ParentGroupUID, std::to_string(groupUID));
      set(unit_line::FactionUID, std::to_string(factionUID));
      set(unit_line::UniqueTag, "NULL");
      set(unit_line::HQTag, "NULL");
      set(unit_line::HQAttachTag, "NULL");
    } else if (copy[i] == "    {SubUnit}") {
      copy[i + 1] = "    " + std::to_string(nextUID++);
    }
  }
  return copy;
}

// The land regions shared out into contiguous realms: each faction starts
// from a region drawn at random and the realms grow one ring at a time, in
// faction order. Land no realm reaches (an island) stays unowned (-1).
std::vector<int32_t> ShareOutLand(int32_t factions, TDice& dice) {
  const int32_t count = RegionDefs->Count();
  std::vector<int32_t> owner(static_cast<size_t>(count), -1);
  std::vector<int32_t> land;
  for (int32_t r = 0; r < count; ++r)
    if (RegionDefs->IsLandRegion(r)) land.push_back(r);
  std::vector<std::deque<int32_t>> fronts(static_cast<size_t>(factions));
  for (int32_t f = 0; f < factions && !land.empty(); ++f) {
    const size_t pick = static_cast<size_t>(dice.Draw(static_cast<int32_t>(land.size())));
    const int32_t start = land[pick];
    land.erase(land.begin() + static_cast<std::ptrdiff_t>(pick));
    owner[static_cast<size_t>(start)] = f;
    fronts[static_cast<size_t>(f)].push_back(start);
  }
  TIntList next;
  for (bool growing = true; growing;) {
    growing = false;
    for (int32_t f = 0; f < factions; ++f) {
      std::deque<int32_t>& front = fronts[static_cast<size_t>(f)];
      for (size_t ring = front.size(); ring > 0; --ring) {
        const int32_t r = front.front();
        front.pop_front();
        RegionDefs->GetAdjLandRegionsList(r, next, true);
        for (int32_t i = 0; i < next.Count(); ++i) {
          const int32_t n = next.Get(i);
          if (n < 0 || n >= count || owner[static_cast<size_t>(n)] != -1) continue;
          owner[static_cast<size_t>(n)] = f;
          front.push_back(n);
          growing = true;
        }
      }
    }
  }
  return owner;
}

// A walk over land from the start, never back to a region it passed.
std::vector<int32_t> DrawRoute(int32_t start, bool moving, TDice& dice) {
  std::vector<int32_t> route{start};
  TIntList next;
  while (moving && static_cast<int32_t>(route.size()) < RouteLength) {
    RegionDefs->GetAdjLandRegionsList(route.back(), next, true);
    std::vector<int32_t> fresh;
    for (int32_t i = 0; i < next.Count(); ++i)
      if (std::find(route.begin(), route.end(), next.Get(i)) == route.end()) fresh.push_back(next.Get(i));
    if (fresh.empty()) break;
    route.push_back(fresh[static_cast<size_t>(dice.Draw(static_cast<int32_t>(fresh.size())))]);
  }
  return route;
}

// Gives a "Key = value" line of a block (written with or without blanks
// around the sign, which are kept) a new value.
void SetKeyLine(TextLines& block, std::string_view key, const std::string& value) {
  for (std::string& line : block) {
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    std::string name = Trimmed(line.substr(0, equals));
    name.erase(name.find_last_not_of(' ') + 1);
    if (name != key) continue;
    const bool blank = equals + 1 < line.size() && line[equals + 1] == ' ';
    line = line.substr(0, equals + 1) + (blank ? " " : "") + value;
    return;
  }
}

std::string KeyValue(const TextLines& block, std::string_view key) {
  for (const std::string& line : block) {
    const std::string trimmed = Trimmed(line);
    const size_t equals = trimmed.find('=');
    if (equals == std::string::npos) continue;
    std::string name = trimmed.substr(0, equals);
    name.erase(name.find_last_not_of(' ') + 1);
    if (name == key) return Trimmed(trimmed.substr(equals + 1));
  }
  return {};
}

}  // namespace

bool MakeLargeScenario(const TLargeGameOptions& options, TextLines& scenario, std::string& error) {
  scenario.clear();
  if (!RegionDefs || RegionDefs->Count() == 0 || !FactionDefs) {
    error = "the map and the faction definitions are not loaded";
    return false;
  }
  // The playable definitions in UID order, the unaligned one apart; a tribe is no playable faction.
  std::vector<TFactionDef*> playable;
  TFactionDef* unaligned = nullptr;
  for (int32_t i = 0; i < FactionDefs->Count(); ++i) {
    TFactionDef* def = FactionDefs->Get(i);
    if (!def) continue;
    if (def->FactionTag == "CMN")
      unaligned = def;
    else if (def->Kind != TribalDefKind && static_cast<int32_t>(playable.size()) < options.Factions)
      playable.push_back(def);
  }
  if (options.Factions < 1 || static_cast<int32_t>(playable.size()) < options.Factions) {
    error = "the mod defines " + std::to_string(playable.size()) + " playable factions, " +
            std::to_string(options.Factions) + " asked for";
    return false;
  }

  const std::string templates = options.TemplateFolder.empty() ? ScensFolder + "\\Demo" : options.TemplateFolder;
  TextLines factionPiece, stackPiece, regionPiece, commonPiece;
  if (!ReadPiece(templates, "Factions.txt", factionPiece, error) || !ReadPiece(templates, "Regions_ARD.txt", regionPiece, error) ||
      !ReadPiece(templates, "Regions.txt", commonPiece, error))
    return false;
  // The stacks are those of the scenario built from the pieces, which holds them inside its factions' blocks.
  std::vector<TextLines> stacks;
  if (!ReadPiece(templates, "..\\Demo.scn", stackPiece, error)) return false;
  for (TextLines& group : TopBlocks(OutdentedBy(stackPiece, ScenarioStackIndent), "Group"))
    if (IsCopyableStack(group)) stacks.push_back(std::move(group));
  const std::vector<TextLines> factionTemplates = TopBlocks(factionPiece, "Faction");
  std::vector<TextLines> regionTemplates;
  for (TextLines& region : TopBlocks(regionPiece, "Region"))
    if (region.size() == 16) regionTemplates.push_back(std::move(region));  // a record without structures
  const std::vector<TextLines> commons = TopBlocks(commonPiece, "GlobalRegionData");
  std::vector<const TextLines*> landCommons;
  const TextLines* waterCommon = nullptr;
  for (const TextLines& common : commons) {
    if (KeyValue(common, "LegitOwnerUID") != "-1")
      landCommons.push_back(&common);
    else if (!waterCommon && KeyValue(common, "PopTotal") == "0")
      waterCommon = &common;
  }
  if (stacks.empty() || factionTemplates.size() < 4 || regionTemplates.empty() || landCommons.empty() ||
      !waterCommon) {
    error = "the demo scenario's pieces lack a template (stack, faction, region record or region state)";
    return false;
  }

  TDice dice(options.Seed);
  const std::vector<int32_t> owner = ShareOutLand(options.Factions, dice);
  std::vector<std::vector<int32_t>> realms(static_cast<size_t>(options.Factions));
  for (int32_t r = 0; r < static_cast<int32_t>(owner.size()); ++r)
    if (owner[static_cast<size_t>(r)] >= 0) realms[static_cast<size_t>(owner[static_cast<size_t>(r)])].push_back(r);

  TGameSim& game = CreateGameSim();
  game.Flush();
  game.DataType = DataTypeScenario;
  game.GameFile = ScensFolder + "\\" + options.Name + ".scn";
  game.CurrentTurn = 1;
  game.StartTurn = 1;
  game.LastTurn = 36;
  game.SetTurnsPerYear(12);
  game.ScenDispName = "Generated war of " + std::to_string(options.Factions) + " realms";
  game.ScenText = "A generated world for measuring: seed " + std::to_string(options.Seed) + ", " +
                  std::to_string(RegionDefs->Count()) + " regions, " + std::to_string(options.Stacks) + " stacks.";
  game.ScenFavored = "Balanced";
  game.LoyaltyRule = true;
  game.RandomSeed = static_cast<int32_t>(1 + options.Seed % 1000000);

  // The faction blocks: the first faction is the human player's (the
  // demo's first block), the others are run by the computer (the second),
  // the factions alternating between two sides.
  std::vector<TextLines> factionBlocks;
  std::string side1, side2;
  for (int32_t f = 0; f < options.Factions; ++f) {
    TextLines block = factionTemplates[f == 0 ? 0 : 1];
    const TFactionDef* def = playable[static_cast<size_t>(f)];
    block[faction_line::UID] = std::to_string(FirstFactionUID + def->UID);
    block[faction_line::DefUID] = std::to_string(def->UID);
    block[faction_line::AILevel] = f == 0 ? "0" : "1";
    block[faction_line::Side] = std::to_string(f % 2 + 1);
    block[faction_line::Name] = def->Name.empty() ? def->FactionTag : def->Name;
    (f % 2 == 0 ? side1 : side2) += def->FactionTag + "|";
    factionBlocks.push_back(std::move(block));
  }
  if (unaligned) {
    TextLines block = factionTemplates[3];
    block[faction_line::UID] = std::to_string(FirstFactionUID + unaligned->UID);
    block[faction_line::DefUID] = std::to_string(unaligned->UID);
    factionBlocks.push_back(std::move(block));
  }
  game.Side1 = side1;
  game.Side2 = side2;

  // The header is the game's own, written with the factions in it.
  TFactionBlockContext context;
  context.CurrentTurn = game.CurrentTurn;
  for (const TextLines& block : factionBlocks)
    if (!game.Factions->ReadFaction(block, context)) {
      error = "a generated faction block was refused";
      game.Flush();
      return false;
    }
  game.PlayerFaction = game.Factions->GetFaction(0);
  for (int32_t i = 0; i < game.Factions->Count(); ++i) GameTreaties().AddFaction(game.Factions->GetFaction(i)->UID);
  TextLines header;
  game.Serialize(header);
  game.Flush();

  // Each faction's stacks and region records, nested in its block. Stacks
  // are dealt out to the factions in turn, each to a region of its realm.
  std::vector<TextLines> nested(factionBlocks.size());
  int32_t nextUID = FirstObjectUID;
  for (int32_t s = 0; s < options.Stacks; ++s) {
    const int32_t f = s % options.Factions;
    const std::vector<int32_t>& realm = realms[static_cast<size_t>(f)];
    if (realm.empty()) continue;
    const int32_t home = realm[static_cast<size_t>(dice.Draw(static_cast<int32_t>(realm.size())))];
    const bool moving = dice.Draw(100) < options.MovingPercent;
    const std::vector<int32_t> route = DrawRoute(home, moving, dice);
    const TextLines& group = stacks[static_cast<size_t>(dice.Draw(static_cast<int32_t>(stacks.size())))];
    const int32_t factionUID = FirstFactionUID + playable[static_cast<size_t>(f)]->UID;
    for (const std::string& line : CopyStack(group, factionUID, route, nextUID))
      nested[static_cast<size_t>(f)].push_back("  " + line);
  }
  for (int32_t f = 0; f < options.Factions; ++f)
    for (int32_t region : realms[static_cast<size_t>(f)]) {
      TextLines record = regionTemplates[static_cast<size_t>(region) % regionTemplates.size()];
      SetKeyLine(record, "UID", std::to_string(region));
      record[record.size() - 3] = "  " + std::to_string(region);  // the structure list's region line
      for (const std::string& line : record) nested[static_cast<size_t>(f)].push_back("  " + line);
    }

  TextLines file(header.begin(), header.begin() + std::min<size_t>(GameFileHeaderLines, header.size()));
  for (size_t f = 0; f < factionBlocks.size(); ++f) {
    const TextLines& block = factionBlocks[f];
    for (size_t i = 0; i + 1 < block.size(); ++i) file.push_back("  " + block[i]);
    for (const std::string& line : nested[f]) file.push_back("  " + line);
    file.push_back("  " + block.back());
  }
  for (int32_t r = 0; r < RegionDefs->Count(); ++r) {
    const int32_t f = owner[static_cast<size_t>(r)];
    TextLines common = RegionDefs->IsLandRegion(r) ? *landCommons[static_cast<size_t>(r) % landCommons.size()]
                                                     : *waterCommon;
    SetKeyLine(common, "UID", std::to_string(r));
    SetKeyLine(common, "LegitOwnerUID",
               f < 0 ? std::string("-1") : std::to_string(FirstFactionUID + playable[static_cast<size_t>(f)]->UID));
    for (const std::string& line : common) file.push_back("  " + line);
  }
  file.push_back("  {Weather Patterns}");
  file.push_back("  {/Weather Patterns}");
  file.push_back("{/Gamesim}");

  // Read by the game and written again, so that the file holds what the game
  // writes, with the weather of the first turn drawn from the seed.
  if (!game.UnSerialize(file) || !game.Weather) {
    error = "the game refused the generated scenario";
    game.Flush();
    return false;
  }
  const uint32_t savedSeed = GetRandSeed();
  SetRandSeed(options.Seed);
  if (AltWeatherCalc)
    game.Weather->CalcWeathersAlt(game.CurrentTurn);
  else
    game.Weather->CalcWeathers(game.CurrentTurn);
  SetRandSeed(savedSeed);
  const bool written = game.Serialize(scenario);
  game.Flush();
  if (!written) error = "the generated scenario could not be written";
  return written;
}

bool WriteLargeGame(const TLargeGameOptions& options, std::string& error) {
  TextLines scenario;
  if (!MakeLargeScenario(options, scenario, error)) return false;
  std::string text;
  for (const std::string& line : scenario) text += line + "\r\n";
  const std::string path = ScensFolder + "\\" + options.Name + ".scn";
  if (!platform::WriteFileAtomic(path, text)) {
    error = "cannot write " + path;
    return false;
  }
  TGameSim& game = CreateGameSim();
  game.OnNewGame_FilePicked(path);
  if (!game.GameLoaded) {
    error = "the new game did not load " + path;
    return false;
  }
  game.OnNewGame_FactionPicked(game.Factions->GetFaction(0)->UID);
  if (!game.GameStarted) {
    error = "the new game of " + path + " did not start";
    return false;
  }
  return true;
}

}  // namespace tolk::large_game
