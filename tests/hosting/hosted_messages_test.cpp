// Tests that the messages a hosted turn of the demo game writes into its turn files all read with the demo mod's templates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/global_paths.h"
#include "core/local_strings.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "game/game_sim.h"
#include "hosted_demo_fixture.h"
#include "settings/settings.h"

namespace tolk {
namespace {

using testing::DemoFactionTags;
using testing::DemoTurnFile;

class HostedMessagesTest : public testing::HostedDemoGameTest {
 protected:
  HostedMessagesTest() {
    // The demo mod's texts, in English, as the program reads them at its start.
    SettingsFolder = Mod + "Settings";
    LocalStringsMask = Mod + "Settings\\LocalStrings*.csv";
    Language = 0;
    LoadLocalStrings();
  }
  ~HostedMessagesTest() override { ResetLocalStrings(); }
};

// Every message of every turn file written by a hosted turn reads as its
// template filled: none is empty, names nothing missing or leaves a place unfilled.
TEST_F(HostedMessagesTest, EveryMessageOfEveryTurnFileReadsWithItsTemplate) {
  ASSERT_NO_FATAL_FAILURE(CopyDemoGame());
  ASSERT_TRUE(HostTurn(DemoTurnFile)) << refusal;
  int32_t messages = 0;
  for (const char* tag : DemoFactionTags) {
    SCOPED_TRACE(tag);
    TGameSim& sim = CreateGameSim();
    ASSERT_TRUE(sim.OnLoadGame_FilePicked(Saved(std::string("Demo\\Demo~") + tag + ".trn")));
    TFaction* viewer = sim.PlayerFaction;
    ASSERT_NE(viewer, nullptr);
    ASSERT_NE(viewer->Events, nullptr);
    for (int32_t i = 0; i < viewer->Events->Count(); ++i) {
      const TGameEvent& message = *viewer->Events->GetEvent(i);
      const std::string text = GetEventText(message);
      SCOPED_TRACE("kind " + std::to_string(message.EventType) + ": " + text);
      EXPECT_FALSE(text.empty());
      EXPECT_EQ(text.find("InvalidString"), std::string::npos);
      EXPECT_EQ(text.find('\xA4'), std::string::npos);
      // A template that is missing reads as its own key.
      EXPECT_NE(text.rfind("str", 0), 0u);
      ++messages;
    }
    FreeGameSim();
  }
  // The turn tells the players something.
  EXPECT_GT(messages, 0);
}

}  // namespace
}  // namespace tolk
