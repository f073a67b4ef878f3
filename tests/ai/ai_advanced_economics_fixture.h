// The demo world under the advanced economy, with Volskaya played by the computer and the dice seeded: the base of
// the tests of the spending allowances, the faction's trade and its constructions.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>

#include "ai/ai_world_fixture.h"
#include "core/log.h"
#include "core/random.h"
#include "settings/settings.h"

namespace tolk::testing {

class AIAdvancedEconomicsTest : public AIWorldTest {
 protected:
  void SetUp() override {
    AIWorldTest::SetUp();
    rulEconomyMode = 2;
    Vol->AILevel = 1;
    SetRandSeed(1);
    ForgetEconomyLogLines();
  }

  static void ForgetEconomyLogLines() {
    for (auto& buffer : LogBuffers) buffer.clear();
  }
};

}  // namespace tolk::testing
