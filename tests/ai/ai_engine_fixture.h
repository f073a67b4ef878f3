// The demo world with the computer opponent's engine wired to the game's turn processor, its logs and a game
// folder of its own, and the frames it draws recorded with the busy level at each.
#pragma once
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ai/ai_display_links.h"
#include "ai/ai_world_fixture.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "hosting/host.h"
#include "platform/files.h"

namespace tolk::testing {

class AIEngineTest : public AIWorldTest {
 protected:
  AIEngineTest()
      : savedLogs_(LogsFolder), savedAILogs_(AILogsFolder), savedGameFile_(Game.GameFile), savedOrders_(ExtOrders) {
    ExtOrders = "ord";
    LogsFolder = Scratch.Root + "Logs";
    AILogsFolder = LogsFolder + "\\AI\\";
    platform::ForceFolders(Scratch.Root + "Game");
    Game.GameFile = Scratch.Root + "Game\\Demo.hst";
    Engine->Host = Game.Host.get();
    Display.RenderFrame = [this] {
      Frames.push_back(Game.Host ? Game.Host->BusyLevel : -1);
      if (ThrowOnDraw) throw std::runtime_error("drawing failed");
    };
    ai_display::SetAIDisplayOverrides(&Display);
  }
  ~AIEngineTest() override {
    ai_display::SetAIDisplayOverrides(nullptr);
    LogsFolder = savedLogs_;
    AILogsFolder = savedAILogs_;
    Game.GameFile = savedGameFile_;
    ExtOrders = savedOrders_;
  }

  std::string OrdersFile(const TFaction& faction) const {
    return Scratch.Root + "Game\\Demo~" + faction.GetFactionFileID() + ".ord";
  }
  bool HasOrdersFile(const TFaction& faction) const { return platform::FileExists(OrdersFile(faction)); }

  // The AI log's lines of this test (the channel has no file: they wait in its buffer).
  static const std::vector<std::string>& AILines() { return LogBuffers[ChannelAI]; }
  // How many AI log lines hold the text.
  static int CountAILines(const std::string& text) {
    int count = 0;
    for (const std::string& line : AILines())
      if (line.find(text) != std::string::npos) ++count;
    return count;
  }
  // How many lines of the main log hold the text.
  static int CountMainLines(const std::string& text) {
    int count = 0;
    for (const std::string& line : LogBuffers[ChannelMain])
      if (line.find(text) != std::string::npos) ++count;
    return count;
  }

  ai_display::TAIDisplayOverrides Display;
  std::vector<int32_t> Frames;  // the host's busy level at each frame drawn
  bool ThrowOnDraw = false;

 private:
  std::string savedLogs_, savedAILogs_, savedGameFile_, savedOrders_;
};

}  // namespace tolk::testing
