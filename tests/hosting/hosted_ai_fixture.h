// A hosted copy of the demo game in which only the player of Ardenia gives orders, so that the computer opponent
// plays the other nations on the first turn, with its logs in the test's own folder: the base of the hosted checks
// of the computer opponent's phases.
#pragma once
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/file_utils.h"
#include "core/global_paths.h"
#include "core/uids.h"
#include "factions/factions.h"
#include "game/game_sim.h"
#include "game/zip_files.h"
#include "hosted_script_fixture.h"
#include "platform/files.h"
#include "script/script_engine.h"
#include "settings/settings.h"

namespace tolk::testing {

class HostedAIDemoTest : public HostedScriptTest {
 protected:
  HostedAIDemoTest() : savedLogs_(LogsFolder), savedAILogs_(AILogsFolder) {
    OthersGiveTheirOrders = false;
    UseZip = false;
    LogsFolder = Temp.Root + "Logs";
    AILogsFolder = LogsFolder + "\\AI\\";
    platform::ForceFolders(LogsFolder);
  }
  ~HostedAIDemoTest() override {
    LogsFolder = savedLogs_;
    AILogsFolder = savedAILogs_;
  }

  // Copies the demo game, then opens its host file as a game, lets edit change it, and writes it back: what the
  // case needs is in place before the first turn is hosted.
  void CopyDemoGameEditing(const std::function<void(TGameSim&)>& edit) {
    ResetGameFactions();
    ResetUIDCounters();
    ASSERT_NO_FATAL_FAILURE(CopyDemoGame());
    TextLines lines;
    ASSERT_TRUE(LoadGameFileLines(Saved(DemoHostFile), lines));
    TGameSim& sim = CreateGameSim();
    sim.DataType = DataTypeHost;
    sim.GameFile = Saved(DemoHostFile);
    ASSERT_TRUE(sim.UnSerialize(lines));
    edit(sim);
    if (!::testing::Test::HasFatalFailure()) {
      TextLines written;
      EXPECT_TRUE(sim.Serialize(written));
      EXPECT_TRUE(SaveGameFileLines(Saved(DemoHostFile), written, false));
    }
    FreeGameSim();
  }

  // The trimmed lines of the stack's {Group} block in an orders text, its UID first, up to its closing tag; empty
  // when the stack has no block there.
  static std::vector<std::string> GroupBlock(const std::string& orders, const std::string& uid) {
    std::vector<std::string> block;
    std::istringstream lines(orders);
    bool inside = false;
    for (std::string line; std::getline(lines, line);) {
      const size_t first = line.find_first_not_of(" \r");
      const std::string text =
          first == std::string::npos ? "" : line.substr(first, line.find_last_not_of(" \r") - first + 1);
      if (!inside) {
        inside = text == "{Group}";
        continue;
      }
      if (block.empty() && text != uid) {
        inside = false;
        continue;
      }
      if (text == "{/Group}") return block;
      block.push_back(text);
    }
    return {};
  }

  // The block's first ten lines (its integer fields, where it stands and where it goes among them); empty when
  // the stack has no block or a shorter one.
  static std::vector<std::string> GroupHead(const std::string& orders, const std::string& uid) {
    std::vector<std::string> block = GroupBlock(orders, uid);
    if (block.size() < 10) return {};
    block.resize(10);
    return block;
  }

 private:
  std::string savedLogs_, savedAILogs_;

  // For checks resting on demo content dated after the turns they host: an include of the demo run on the copy.
 protected:
  // Runs the demo's include on a game opened by CopyDemoGameEditing as the turn's script would at the date given,
  // so that its events dated later take place on the copy at once; every line of its report is free of errors.
  void RunDemoIncludeAt(TGameSim& sim, const std::string& include, const std::string& date) {
    const std::string savedTurn = sysScriptForceTurn;
    sysScriptForceTurn = date;
    TScriptEngine engine(&sim);
    const bool loaded = engine.LoadScript(IncludesFolder + "\\" + include);
    if (loaded) engine.Parse(Temp.Root + "Scripts\\" + include);
    sysScriptForceTurn = savedTurn;
    ASSERT_TRUE(loaded) << include;
    for (const std::string& line : engine.Report) EXPECT_EQ(line.find("=>"), std::string::npos) << line;
  }
};

}  // namespace tolk::testing
