// A test fixture with the demo mod's program-wide tables loaded, ready for a root game object.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/save_blocks.h"
#include "support/test_services.h"

namespace tolk {

class TFaction;
class TGameSim;

namespace testing {

// Loads the demo mod's program tables (as the window-less host does) and
// frees them, with every program-wide state back at its start, at the end.
class DemoGameTest : public ::testing::Test {
 protected:
  DemoGameTest();
  ~DemoGameTest() override;

  // The demo mod folder as a game path, with a trailing backslash.
  std::string Mod;
  ServiceScope Services;
};

// The lines of a file of the demo mod (a relative game path).
TextLines DemoFileLines(const std::string& relative);
// The text of lines as a file holds them: each line followed by CR LF.
std::string FileText(const TextLines& lines);
// Reads the demo scenario into the root object as the scenario editor does;
// true when it loaded.
bool LoadDemoScenario(TGameSim& game, const std::string& mod);
// The first land region of the map with neither stacks nor structures; -1 when none.
int32_t FirstEmptyLandRegion(const TGameSim& game);
// How many of the faction's turn messages are of the kind.
int32_t CountEvents(const TFaction& faction, int32_t kind);

}  // namespace testing
}  // namespace tolk
