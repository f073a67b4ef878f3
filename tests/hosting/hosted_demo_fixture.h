// A copy of the demo game in a test's own Saves folder, hosted a turn at a
// time as the window-less host does, under the demo mod's settings.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/file_utils.h"
#include "core/global_paths.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "game/zip_files.h"
#include "hosting/game_folders.h"
#include "hosting/host.h"
#include "platform/files.h"
#include "settings/settings_loader.h"
#include "support/test_services.h"

namespace tolk::testing {

// The demo game kept in the mod: the human player's turn file, the host file
// and the factions' file tags.
inline constexpr const char* DemoTurnFile = "Demo\\Demo~ARD.trn";
inline constexpr const char* DemoHostFile = "Demo\\Demo.hst";
inline const char* const DemoFactionTags[] = {"ARD", "VOL", "MAR"};

// Every file below a folder, by its path relative to the folder, with its content.
using FolderContent = std::map<std::string, std::string>;

// The first relative path whose content differs between two folders, or
// whose file is in one only; empty when both hold the same files and bytes.
inline std::string FirstDifference(const FolderContent& a, const FolderContent& b) {
  for (const auto& [path, bytes] : a) {
    const auto other = b.find(path);
    if (other == b.end() || other->second != bytes) return path;
  }
  for (const auto& [path, bytes] : b)
    if (!a.count(path)) return path;
  return {};
}

class HostedDemoGameTest : public DemoGameTest {
 protected:
  static constexpr const char* DemoGameName = "Demo";

  // The faction's stack of that name; nullptr when there is none (or no faction).
  static TGroup* Named(TFaction* faction, const std::string& name) {
    if (faction)
      for (TGroup* group : faction->Groups())
        if (group->Name == name) return group;
    return nullptr;
  }

  HostedDemoGameTest() {
    SavesFolder = Temp.Root + "Saves";
    MPSavesFolder = Temp.Root + "MPSaves";
    ExtHost = "hst";
    ExtTurn = "trn";
    ExtOrders = "ord";
    ExtScenario = "scn";
    BackupName = "\\Backup";
    BackgroundHosting = true;
    // The demo mod's own settings, as the program reads them at its start:
    // the demo game is played under them (its diplomacy among them).
    LoadSettings(Mod + "Settings");
  }

  // A copy of the demo game kept in the mod, in the test's Saves folder.
  void CopyDemoGame() {
    const std::string source = Mod + "Saves\\" + DemoGameName;
    const std::vector<std::string> files = platform::ListFilesRecursive(source, "*");
    ASSERT_FALSE(files.empty()) << "the demo game is missing from " << source;
    for (const std::string& file : files) {
      const std::string target = SavesFolder + file.substr(Mod.size() + std::string("Saves").size());
      ASSERT_TRUE(platform::ForceFolders(ExtractFilePath(target)));
      ASSERT_TRUE(platform::CopyFileTo(file, target, true)) << file;
    }
  }

  // The game file as the window-less host names it.
  std::string Saved(const std::string& relative) const { return SavesFolder + "\\" + relative; }

  // Hosts one turn of a saved game as the window-less host does: the game
  // folder is held (locked, an interrupted end of turn finished, the turn file
  // checked), the player's turn is loaded, its turn ended, and the days
  // stepped until the turn is done. True when the turn was processed and its
  // files written; refusal tells why the folder or file was refused.
  bool HostTurn(const std::string& relative) {
    refusal.clear();
    if (OthersGiveTheirOrders) GiveTheOthersTheirOrders(relative);
    THostingHold hold;
    if (!hold.Take(Saved(relative))) {
      refusal = hold.Refusal();
      return false;
    }
    TGameSim& sim = CreateGameSim();
    bool hosted = false;
    if (sim.OnLoadGame_FilePicked(Saved(relative))) {
      sim.OnEndTurn();
      const bool started = sim.Host->Processing;
      do {
        sim.Host->MakeStep();
      } while (sim.Host->Processing);
      hosted = started && !sim.Host->Aborted;
      turnAfter = sim.CurrentTurn;
    }
    FreeGameSim();
    return hosted;
  }

  // Reads the game's host file into a game root made for it; false when it cannot be read whole.
  bool ReadHostFile(TGameSim& sim) {
    TextLines lines;
    if (!LoadGameFileLines(Saved(DemoHostFile), lines)) return false;
    sim.DataType = DataTypeHost;
    sim.GameFile = Saved(DemoHostFile);
    return sim.UnSerialize(lines);
  }

  // Reads the game's host file and hands the whole game to the check.
  void InspectHostFile(const std::function<void(TGameSim&)>& check) {
    TGameSim& sim = CreateGameSim();
    const bool read = ReadHostFile(sim);
    EXPECT_TRUE(read) << "the host file " << Saved(DemoHostFile) << " could not be read";
    if (read) check(sim);
    FreeGameSim();
  }

  // Each nation other than the one whose turn file is hosted ends its turn as its player would, writing the orders
  // its turn file holds; a nation that already has an orders file keeps it.
  void GiveTheOthersTheirOrders(const std::string& relative) {
    for (const char* tag : DemoFactionTags) {
      const std::string turnFile = std::string(DemoGameName) + "\\" + DemoGameName + "~" + tag + ".trn";
      if (turnFile == relative || !platform::FileExists(Saved(turnFile))) continue;
      const std::string orders = std::string(DemoGameName) + "\\" + DemoGameName + "~" + tag + "." + ExtOrders;
      if (platform::FileExists(Saved(orders))) continue;
      TGameSim& sim = CreateGameSim();
      const bool loaded = sim.OnLoadGame_FilePicked(Saved(turnFile));
      EXPECT_TRUE(loaded && sim.OnSaveGame(false)) << "the orders of " << tag;
      FreeGameSim();
    }
  }

  // Whether HostTurn first has the other nations end their turns with the orders their turn files hold, so that
  // their stacks do what the demo game has them do. Without their orders the computer opponent plays them on the
  // game's first turn (and a turn after it waits for them): its own tests, and those of waiting for orders, turn
  // this off.
  bool OthersGiveTheirOrders = true;
  TempFolder Temp;
  // The game's turn after the last hosted turn.
  int32_t turnAfter = 0;
  // Why the last HostTurn refused the game folder or turn file; empty when it did not.
  std::string refusal;
};

}  // namespace tolk::testing
