// The demo's war setting for the computer opponent in a hosted turn: the Kresnograd Guard is raised in Volskia's
// capital with its battalion fixed there.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "factions/faction.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "hosted_script_fixture.h"

namespace tolk {
namespace {

constexpr int32_t KresnogradRegion = 11;

class HostedAIWarTest : public testing::HostedScriptTest {
 protected:
  // Volskia's stack holding the guard battalion; nullptr when it is not there.
  static TGroup* Guard(TGameSim& sim) {
    TFaction* volskia = sim.FindFactionByTag("VOL");
    if (!volskia) return nullptr;
    for (TGroup* stack : volskia->Groups())
      for (int32_t i = 0; i < stack->Count(); ++i)
        if (stack->GetUnit(i)->Name == "Kresnograd Guard Battalion") return stack;
    return nullptr;
  }
};

TEST_F(HostedAIWarTest, TheKresnogradGuardIsRaisedFixedInTheCapital) {
  CopyDemoGame();
  InspectHostFile([](TGameSim& sim) {
    TFaction* volskia = sim.FindFactionByTag("VOL");
    ASSERT_NE(volskia, nullptr);
    EXPECT_TRUE(volskia->IsCapitalRegion(KresnogradRegion));
    EXPECT_EQ(Guard(sim), nullptr);
  });
  ASSERT_TRUE(HostTurn(testing::DemoTurnFile)) << refusal;
  const std::string report = Report(turnAfter);
  EXPECT_EQ(report.rfind("No error in this script", 0), 0u) << report;
  InspectHostFile([](TGameSim& sim) {
    const TGroup* guard = Guard(sim);
    ASSERT_NE(guard, nullptr);
    EXPECT_EQ(guard->StartSubSpace, KresnogradRegion);
    ASSERT_EQ(guard->Count(), 1);
    EXPECT_EQ(guard->GetUnit(0)->LockTurns, 99);
    EXPECT_TRUE(guard->IsLocked(false, 0));
  });
}

}  // namespace
}  // namespace tolk
