// Fuzz target of the orders file reader: arbitrary bytes taken as a faction's orders file; whatever they hold, the copy read is the faction's own and the game faction is left as it was.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/fields.h"
#include "core/log.h"
#include "core/not_built.h"
#include "core/save_blocks.h"
#include "core/strings.h"
#include "core/uids.h"
#include "definitions/factions.h"
#include "definitions/structures.h"
#include "definitions/terrains.h"
#include "factions/factions.h"
#include "forces/force_index.h"
#include "game/zip_files.h"
#include "hosting/order_intake.h"
#include "map/region_table.h"
#include "platform/dialogs.h"
#include "platform/termination.h"
#include "settings/settings.h"

#include "fuzz_support.h"

namespace {

using namespace tolk;
using Lines = std::vector<std::string>;

using fuzzing::Shown;

std::string Join(const Lines& lines) { return fuzzing::ShownLines(lines); }

constexpr int32_t RegionCount = 6;

// Two faction definitions, a land and a water terrain, six regions in a row
// and one structure definition of each kind, so that names, tags, kinds,
// region records and their neighbours are found.
void BuildTables() {
  FactionDefs = std::make_unique<TFactionDefs>();
  for (const char* tag : {"ARD", "VOL"}) {
    TFactionDefStruc rec;
    rec.UID = FactionDefs->Count();
    rec.FactionTag = tag;
    rec.Name = std::string("Nation ") + tag;
    FactionDefs->Add(std::make_unique<TFactionDef>(rec));
  }
  TerrainDefs = std::make_unique<TTerrainDefs>(std::string("\\no-such-folder"));
  for (int32_t uid = 0; uid <= 1; ++uid) {
    auto terrain = std::make_unique<TTerrainDef>();
    terrain->UID = uid;
    terrain->Kind = uid;
    TerrainDefs->TUIDObjectList::Add(std::move(terrain));
  }
  RegionDefs = std::make_unique<TRegionDefs>();
  for (int32_t uid = 0; uid < RegionCount; ++uid) {
    auto def = std::make_unique<TRegionDef>();
    def->UID = uid;
    def->Name = "Region " + std::to_string(uid);
    def->TerrainType = uid == RegionCount - 1 ? 1 : 0;
    if (uid > 0) def->Links.AddLink(uid - 1);
    if (uid + 1 < RegionCount) def->Links.AddLink(uid + 1);
    RegionDefs->Add(std::move(def));
  }
  StrucDefs = std::make_unique<TStrucDefs>(std::string("\\no-such-folder"));
  for (int32_t kind = 0; kind <= 5; ++kind) {
    TStrucDefStruc rec;
    rec.UID = kind;
    rec.Kind = kind;
    rec.Name = "Structure " + std::to_string(kind);
    StrucDefs->TUIDObjectList::Add(std::make_unique<TStrucDef>(rec));
  }
}

// A password kept in clear by an older file is hashed when it is read, and a
// hash costs a tenth of a second by design: the line the reader takes for
// the password (text slot 30) is blanked unless it holds a hash already, so
// that the fuzzer keeps its pace. The tests cover the hashing.
void BlankClearPassword(Lines& lines) {
  size_t line = 1;
  while (line < lines.size() && line <= 60 && IsInteger(Trim(lines[line]))) ++line;
  for (size_t text = 0; text < 30 && line < lines.size(); ++text, ++line)
    if (lines[line].find('{') != std::string::npos) return;
  if (line + 1 < lines.size() && lines[line].find('{') == std::string::npos &&
      Trim(lines[line]).rfind("hash:", 0) != 0)
    lines[line] = "NULL";
}

constexpr int32_t FactionUID = 1000001;
constexpr int32_t CurrentTurn = 1;

// The game faction whose orders are read: made afresh for every input.
TFaction* ResetGame() {
  ResetGameFactions();
  TForceIndex::Reset();
  ResetUIDCounters();
  ResetLogger();
  platform::Termination().AtSafePoint();
  TFactions& game = GameFactions();
  return game.GetFaction(game.AddFaction(TFaction::CreateWithUID(&game, FactionUID)));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static platform::HeadlessDialogs silent(false);
  platform::SetDialogService(&silent);
  static fuzzing::KeptTermination kept;
  platform::SetTerminationService(&kept);
  ResetSettingsToDefaults();
  BuildTables();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  TFaction* faction = ResetGame();
  Lines before;
  faction->Serialize(before, TFactionBlockContext{});
  Lines lines;
  if (!GameFileLinesFromBytes(input, "orders", lines)) {
    ResetGame();
    return 0;
  }
  BlankClearPassword(lines);
  TFactionBlockContext context;
  context.CurrentTurn = CurrentTurn;
  {
    TFactions hosts(nullptr);
    TFaction* copy = ReadOrdersLines(hosts, *faction, lines, CurrentTurn, context);
    if (copy && (copy->UID != FactionUID || hosts.Count() != 1)) {
      std::fprintf(stderr, "orders of another faction were taken\n  input: [%s]\n", Shown(input).c_str());
      std::abort();
    }
  }
  Lines after;
  faction->Serialize(after, TFactionBlockContext{});
  if (after != before) {
    std::fprintf(stderr, "reading orders changed the game faction\n  input: [%s]\n  before: [%s]\n  after: [%s]\n",
                 Shown(input).c_str(), Join(before).c_str(), Join(after).c_str());
    std::abort();
  }
  ResetGame();
  return 0;
}
