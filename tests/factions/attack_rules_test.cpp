// Tests of the attack rules of the demo game's factions: the watched areas raise their events' allowed occurrences while a turn is hosted, before a save as after one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "factions/faction.h"
#include "factions/factions.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "script/event_states.h"
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLinesWith;

// Area 0 of the demo map, the Royal Demesne, holds regions 1, 2 and 8;
// region 15 lies outside it.
constexpr int32_t Demesne = 0;
constexpr const char* HostFile = "Saves\\Demo\\Demo.hst";

class AttackRulesTest : public testing::DemoGameTest {
 protected:
  AttackRulesTest() { rulDiplomacyMode = 2; }

  TGameSim& LoadDemo(const TextLines& lines) {
    TGameSim& game = GameSim() ? *GameSim() : CreateGameSim();
    game.DataType = DataTypeHost;
    game.GameFile = Mod + HostFile;
    EXPECT_TRUE(game.UnSerialize(lines));
    return game;
  }

  int32_t MaxOccurs(const TGameSim& game, const std::string& name) {
    const TEventState* state = game.EventStates->FindByName(name);
    return state ? state->MaxOccurs : -12345;
  }
};

TEST_F(AttackRulesTest, AnAttackRuleRaisesItsEventBeforeASaveAsAfterIt) {
  TGameSim& game = LoadDemo(testing::DemoFileLines(HostFile));
  TFaction* faction = game.FindFactionByTag("ARD");
  ASSERT_NE(faction, nullptr);
  faction->AttackRules.clear();
  faction->AddAttackRule(Demesne, "EvtRoyalAlarm");
  EXPECT_EQ(faction->AttackRules, (std::vector<std::string>{"0", "EvtRoyalAlarm"}));

  // Outside a hosted turn the hook refuses to run.
  faction->TriggerRulesOnAttack(2);
  EXPECT_EQ(CountLogLinesWith({"TFaction.TriggerRulesOnAttack", "This function must only be called while hosting."}),
            1);
  EXPECT_EQ(game.EventStates->FindByName("EvtRoyalAlarm"), nullptr);

  game.Host->Processing = true;
  faction->TriggerRulesOnAttack(15);
  EXPECT_EQ(game.EventStates->FindByName("EvtRoyalAlarm"), nullptr) << "region 15 is not watched";
  faction->TriggerRulesOnAttack(2);
  const TEventState* state = game.EventStates->FindByName("EvtRoyalAlarm");
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->Occurences, 0);
  EXPECT_EQ(state->MaxOccurs, 1);
  faction->TriggerRulesOnAttack(8);
  EXPECT_EQ(MaxOccurs(game, "EvtRoyalAlarm"), 2);

  // Saved and loaded again, the rule reads back as the same two entries and still fires.
  TextLines saved;
  ASSERT_TRUE(game.Serialize(saved));
  game.Host->Processing = false;
  game.Flush();
  TGameSim& again = LoadDemo(saved);
  TFaction* read = again.FindFactionByTag("ARD");
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->AttackRules, (std::vector<std::string>{"0", "EvtRoyalAlarm"}));
  EXPECT_EQ(MaxOccurs(again, "EvtRoyalAlarm"), 2);
  again.Host->Processing = true;
  read->TriggerRulesOnAttack(1);
  EXPECT_EQ(MaxOccurs(again, "EvtRoyalAlarm"), 3);
  again.Host->Processing = false;
}

TEST_F(AttackRulesTest, AnEventPastItsMaximumOrAtMinus999IsLeftAlone) {
  TGameSim& game = LoadDemo(testing::DemoFileLines(HostFile));
  TFaction* faction = game.FindFactionByTag("ARD");
  ASSERT_NE(faction, nullptr);
  faction->AttackRules.clear();
  game.Host->Processing = true;
  const struct {
    int32_t occurences, maxOccurs, after;
  } cases[] = {{0, -999, -999}, {3, 2, 2}, {2, 2, 3}, {0, 0, 1}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(i);
    const std::string name = "EvtCase" + std::to_string(i);
    auto state = std::make_unique<TEventState>();
    state->Name = name;
    state->Occurences = c.occurences;
    state->MaxOccurs = c.maxOccurs;
    game.EventStates->Add(std::move(state));
    faction->AttackRules.clear();
    faction->AddAttackRule(Demesne, name);
    faction->TriggerRulesOnAttack(1);
    EXPECT_EQ(MaxOccurs(game, name), c.after);
  }
  // An area as the last entry has no event: nothing is added.
  const int32_t count = game.EventStates->Count();
  faction->AttackRules = {"EvtCase0", "0"};
  faction->TriggerRulesOnAttack(1);
  EXPECT_EQ(game.EventStates->Count(), count);
  EXPECT_EQ(MaxOccurs(game, "EvtCase0"), -999);
  game.Host->Processing = false;
}

}  // namespace
}  // namespace tolk
