// The root object's game commands: a new game from a scenario, loading a turn, saving the orders and ending the turn.
#include <exception>
#include <string>
#include <string_view>

#include "core/file_utils.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "core/save_blocks.h"
#include "core/strings.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "game/game_sim.h"
#include "game/game_sim_links.h"
#include "game/zip_files.h"
#include "hosting/game_folders.h"
#include "hosting/host.h"
#include "platform/files.h"
#include "settings/settings.h"

namespace tolk {

namespace {

std::string WithExtension(const std::string& path, const std::string& extension) {
  return ExtractFilePath(path) + ExtractBaseName(path) + "." + extension;
}

// Whether the text holds at least count line ends: an orders file is saved
// only when it holds a block, and only its first few line ends are looked
// for, not every one of a faction's megabytes.
bool HoldsLineEnds(std::string_view text, size_t count) {
  size_t from = 0;
  for (size_t found = 0; found < count; ++found) {
    const size_t end = text.find('\n', from);
    if (end == std::string_view::npos) return false;
    from = end + 1;
  }
  return true;
}

// The fewest lines a saved file holds: a block's opening, something, its closing.
constexpr size_t FewestSavedLines = 3;

// A faction's game password protects every turn and orders file written for
// it, zipped or plain: the file opens only with the player's own password.
// The stored forms are salted hashes; the player's setting holds the hash the
// game wrote into the faction, or an old clear password.
bool PasswordAccepted(const TFaction& faction) {
  const std::string& stored = faction.TextSlots[TFaction::TextPassword];
  if (stored.empty()) return true;
  return stored == Password || faction.PasswordMatches(Password);
}

// Reads the player's orders of this turn back into the player faction.
void ReadPlayerOrders(TGameSim& sim) {
  const std::string orders = WithExtension(sim.GameFile, ExtOrders);
  if (!platform::FileExists(orders)) return;
  TFileText file;
  if (!LoadGameFileText(orders, file)) return;
  const BlockLines lines = file.Lines();
  int32_t turn = 0;
  if (lines.size() < 17 || !ParseHeaderInt(lines[16], turn) || turn != sim.CurrentTurn) return;
  // The block is read into the player's faction: one of another faction (a
  // file copied from another player's folder) would give the player that
  // faction's UID and stacks.
  if (GetBlockUID(lines) != sim.PlayerFaction->UID) {
    WriteLog({"TGameSim.OnLoadGame_FilePicked", "Orders file of another faction, ignored:", orders}, LogWarning);
    return;
  }
  sim.PlayerFaction->UnSerialize(lines);
  sim.CalcRegionCommons(RegionCommonsFull);
  sim.CalcRegionClaims();
}

}  // namespace

void TGameSim::OnNewGame_FilePicked(const std::string& path) {
  GameStarted = false;
  if (path.empty()) {
    WriteLog({"TGameSim.OnNewGame_FilePicked", "No file found."}, LogCritical);
    return;
  }
  TFileText file;
  if (!LoadGameFileText(path, file)) {
    WriteLog({"TGameSim.OnNewGame_FilePicked", "No file found."}, LogCritical);
    return;
  }
  WriteLog({"TGameSim.OnNewGame_FilePicked", path, "Scenario file loaded, # of entries:",
            static_cast<int64_t>(file.LineCount())});
  DataType = DataTypeScenario;
  GameFile = path;
  if (!UnSerialize(file.Lines())) return;
  DataType = DataTypeScenario;
  GameFile = path;
  NewGameScenario = path;
}

void TGameSim::OnNewGame_FactionPicked(int32_t factionUID) {
  TFaction* player = Factions->GetFactionByUID(factionUID, true);
  if (!player) {
    WriteLog({"TGameSim.OnNewGame_FactionPicked", "Erroneous logic, AfterModalResult called with no ModalResult set."},
             LogCritical);
    return;
  }
  PlayerFaction = player;
  player->AILevel = 0;
  for (int32_t i = 0; i < Factions->Count(); ++i)
    if (TFaction* faction = Factions->GetFaction(i); faction && faction != player) faction->AILevel = DiffLevel;
  if (!EditorMode) {
    const std::string scenario = NewGameScenario;
    NewGameScenario.clear();
    PushCursor(CursorHourglass);
    const std::string folder = StartNewGameFiles(scenario, player->TextSlots[TFaction::TextOnlineKey]);
    PopCursor(false);
    if (folder.empty()) {
      WriteLog({"TGameSim.OnNewGame_FactionPicked", "Unable to get save directory"}, LogCritical);
      return;
    }
    GameFile = folder + "\\" + TurnFileName(scenario, player->GetFactionFileID());
    DataType = DataTypeTurn;
    GameStarted = true;
  }
  // The player's own figures, as the windows of the first turn show them.
  FactionUpdateRightsLists(*player);
  FactionCalcPFLinks(*player);
  FactionInitTradeAreas(*player);
  FactionCalcPopMarketsDemand(*player);
  FactionCalcPopBuyAllMarkets(*player);
  FactionCalcAssetRecords(*player);
  FactionUpdateOverallBalance(*player);
}

bool TGameSim::OnLoadGame_FilePicked(const std::string& path) {
  if (path.empty()) {
    WriteLog({"TGameSim.OnLoadGame_FilePicked", "No file found."}, LogCritical);
    return false;
  }
  PushCursor(CursorHourglass);
  TFileText file;
  if (!LoadGameFileText(path, file)) {
    PopCursor(false);
    return false;
  }
  WriteLog({"TGameSim.OnLoadGame_FilePicked", path, " :Turn file loaded, # of entries:",
            static_cast<int64_t>(file.LineCount())});
  DataType = DataTypeTurn;
  GameFile = path;
  if (!UnSerialize(file.Lines())) {
    PopCursor(false);
    return false;
  }
  // A refused password never leaves the game loaded; the password itself is
  // neither shown nor logged.
  if (PlayerFaction && !PasswordAccepted(*PlayerFaction)) {
    WriteLog({"TGameSim.OnLoadGame_FilePicked", "Password refused for", path}, LogError);
    Flush();
    PopCursor(false);
    return false;
  }
  DataType = DataTypeTurn;
  GameFile = WithExtension(path, ExtTurn);
  if (PlayerFaction) {
    PlayerFaction->AILevel = 0;
    ReadPlayerOrders(*this);
    if (!PasswordAccepted(*PlayerFaction)) {
      WriteLog({"TGameSim.OnLoadGame_FilePicked", "Password refused for", path}, LogError);
      Flush();
      PopCursor(false);
      return false;
    }
  }
  GameStarted = true;
  PopCursor(false);
  return true;
}

bool TGameSim::OnSaveGame(bool /*openNameDialog*/) {
  if (!GameLoaded || !PlayerFaction) return false;
  PushCursor(CursorHourglass);
  TextLines lines;
  // The player's block is written straight into the file's text, each line
  // ended by CR LF as a list of lines is when saved, rather than into a
  // string for every line joined afterwards.
  std::string text;
  bool enoughLines = false;
  std::string target;
  if (EditorMode) {
    Serialize(lines, nullptr);
    enoughLines = lines.size() >= FewestSavedLines;
    target = ScensFolder + "\\" + ScenarioFileName(GameFile);
  } else {
    PlayerFaction->RequestMode = true;
    PlayerFaction->AILevel = 0;
    try {
      TBlockWriter writer(text);
      PlayerFaction->Serialize(writer, TFactionBlockContext::FromGame());
    } catch (...) {
      PlayerFaction->RequestMode = false;
      throw;
    }
    PlayerFaction->RequestMode = false;
    enoughLines = HoldsLineEnds(text, FewestSavedLines);
    target = WithExtension(GameFile, ExtOrders);
  }
  bool saved = false;
  if (enoughLines) {
    const bool zipped = !EditorMode && UseZip;
    const auto save = [&] {
      return EditorMode ? SaveGameFileLines(target, lines, zipped) : SaveGameFileText(target, text, zipped);
    };
    saved = save() || save();
    if (!saved) WriteLog({"TGameSim.OnSaveGame", "Unable to write file", target}, LogError);
  }
  PopCursor(false);
  return saved;
}

void TGameSim::OnEndTurn() {
  SelGroupUID = -1;
  if (EditorMode) return;
  if (!OnSaveGame(false)) return;
  // The player's file is named after the game and the faction ("Demo~ARD.trn"):
  // the host and orders files of the game are named after the game alone.
  const std::string game = BaseGameName(GameFile);
  const std::string hostFile = ExtractFilePath(GameFile) + HostFileName(game);
  // Only the machine that holds the host file processes turns.
  if (!platform::FileExists(hostFile)) return;
  if (StartTurn != CurrentTurn && !ForceEndTurn && !IsTutorial && AIActivated) {
    for (int32_t i = 0; i < Factions->Count(); ++i) {
      const TFaction* faction = Factions->GetFaction(i);
      if (!faction || faction->AILevel != 0 || faction->Unselectable != 0) continue;
      const std::string orders = ExtractFilePath(GameFile) + OrderFileName(game, faction->GetFactionFileID());
      // Without a window nobody can be asked to let the computer play the
      // faction: the turn waits for its orders.
      if (!platform::FileExists(orders)) {
        WriteLog({"TGameSim.OnEndTurn", "Orders file missing:", orders}, LogWarning);
        return;
      }
    }
  }
  Host->StartProcess();
  MapRebuild = true;
  ForceEndTurn = false;
}

}  // namespace tolk
