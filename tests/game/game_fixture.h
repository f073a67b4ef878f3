// A test fixture with the demo mod's program-wide tables loaded, ready for a root game object.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "core/save_blocks.h"
#include "support/test_services.h"

namespace tolk {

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

}  // namespace testing
}  // namespace tolk
