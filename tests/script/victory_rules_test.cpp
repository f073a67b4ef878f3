// Tests of the script actions that set a faction's victory rules and end messages and the game's scenario texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "factions/faction.h"
#include "factions/factions.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "script/script_engine.h"

namespace tolk::testing {
namespace {

// Calls the setters of a faction's victory rules and of the game's scenario texts and reads the
// fields they leave. Constructing the fixture loads the demo scenario and selects ARD in the
// engine, so a faction setter works at once; a test that wants the refusal sets SelFaction to
// null. A return of 0 means the line was taken, and the refusals checked here return the number of
// faults and leave the old value in place.
class VictoryRulesTest : public DemoGameTest {
 protected:
  // A constructor cannot use ASSERT_TRUE, which returns from the function, so a failed load is
  // recorded and the test body still runs.
  VictoryRulesTest() : game_(CreateGameSim()) {
    EXPECT_TRUE(LoadDemoScenario(game_, Mod));
    Ard = game_.Factions->GetFactionByFactionTag("ARD", false);
    engine_ = game_.ScriptEngine.get();
    engine_->SelFaction = Ard;
  }

  TGameSim& game_;
  // Borrowed from the smart pointer that the game holds, so the fixture must not delete it.
  TScriptEngine* engine_ = nullptr;
  TFaction* Ard = nullptr;
};

TEST_F(VictoryRulesTest, ObjectivesAreReplacedPairByPairAndAValueBelowOneDropsTheRegion) {
  ASSERT_NE(Ard, nullptr);
  EXPECT_EQ(engine_->Objectives({"12", "5", "13", "0"}), 0);
  ASSERT_EQ(Ard->GetObjectivesCount(), 1);
  EXPECT_EQ(Ard->GetObjectiveRegion(0), 12);
  EXPECT_EQ(Ard->GetObjectiveValueAt(0), 5);
  // ChgObjective keeps the others; a value below 1 removes, and adds nothing where there was none.
  EXPECT_EQ(engine_->ChgObjective({"14", "3"}), 0);
  EXPECT_EQ(Ard->GetObjectivesCount(), 2);
  // The value is set, not added: region 12 held 5, and -3 as a change would have left 2, yet the
  // region goes.
  EXPECT_EQ(engine_->ChgObjective({"12", "-3"}), 0);
  EXPECT_EQ(engine_->ChgObjective({"20", "0"}), 0);
  ASSERT_EQ(Ard->GetObjectivesCount(), 1);
  EXPECT_EQ(Ard->GetObjectiveRegion(0), 14);
  // An odd count is refused and keeps the list; an empty value clears it.
  EXPECT_EQ(engine_->Objectives({"12", "5", "13"}), 1);
  EXPECT_EQ(Ard->GetObjectivesCount(), 1);
  EXPECT_EQ(engine_->Objectives({}), 0);
  EXPECT_EQ(Ard->GetObjectivesCount(), 0);
}

TEST_F(VictoryRulesTest, EndMessagesTakeExactlyFivePiecesEachFollowedByABar) {
  using Setter = int32_t (TScriptEngine::*)(const TScriptParams&);
  struct Case {
    Setter setter;
    std::string TFaction::*field;
  };
  const TScriptParams five{"Victory", "2", "strWin", "win.jpg", "7"};
  for (const Case& c : {Case{&TScriptEngine::WinParams, &TFaction::WinParams},
                        Case{&TScriptEngine::WinParamsVP, &TFaction::WinParamsVP},
                        Case{&TScriptEngine::LoseParams, &TFaction::LoseParams},
                        Case{&TScriptEngine::LoseParamsVP, &TFaction::LoseParamsVP}}) {
    // The known old text shows that lines of four and six pieces, one either side of the right
    // count, leave the field alone.
    testing::Deref(Ard).*c.field = "old|";
    EXPECT_EQ((testing::Deref(engine_).*c.setter)({"Victory", "2", "strWin", "win.jpg"}), 1);
    EXPECT_EQ((testing::Deref(engine_).*c.setter)({"Victory", "2", "strWin", "win.jpg", "7", "8"}), 1);
    EXPECT_EQ(testing::Deref(Ard).*c.field, "old|");
    EXPECT_EQ((testing::Deref(engine_).*c.setter)(five), 0);
    // The last piece gets a bar too, and the old text is replaced, not extended.
    EXPECT_EQ(testing::Deref(Ard).*c.field, "Victory|2|strWin|win.jpg|7|");
  }
}

TEST_F(VictoryRulesTest, FactionSettersNeedAFactionAndTheirPieceCountAndReportBothFaults) {
  Ard->VictoryLevel = 4;
  Ard->SuddenDeath = 0;
  EXPECT_EQ(engine_->SetWinLevel({"9"}), 0);
  EXPECT_EQ(Ard->VictoryLevel, 9);
  EXPECT_EQ(engine_->RulSuddenDeath({"1"}), 0);
  EXPECT_EQ(Ard->SuddenDeath, 1);
  EXPECT_EQ(engine_->RulPettyWar({"1"}), 0);
  EXPECT_EQ(Ard->PettyWar, 1);
  EXPECT_EQ(engine_->SetFacPassive({"1"}), 0);
  EXPECT_EQ(Ard->Passive, 1);
  EXPECT_EQ(engine_->SetFacUnselect({"1"}), 0);
  EXPECT_EQ(Ard->Unselectable, 1);
  EXPECT_EQ(engine_->ScenVictoryCond({"Hold the Vaux"}), 0);
  EXPECT_EQ(Ard->VictoryConditions, "Hold the Vaux");
  Ard->SetVP(100);
  // The total is read back, since the check is on the difference: -20 is added to whatever GetVP
  // gave before.
  const int32_t vp = Ard->GetVP();
  EXPECT_EQ(engine_->ChangeVPCount({"-20"}), 0);
  EXPECT_EQ(Ard->GetVP(), vp - 20);
  // Without a faction and with a wrong count both faults count, and nothing is set.
  engine_->SelFaction = nullptr;
  // The missing faction and the second piece are counted separately, 1 + 1 = 2; with one piece
  // only the first fault remains.
  EXPECT_EQ(engine_->SetWinLevel({"3", "4"}), 2);
  EXPECT_EQ(engine_->SetWinLevel({"3"}), 1);
  EXPECT_EQ(Ard->VictoryLevel, 9);
}

TEST_F(VictoryRulesTest, GameTextsAndFlags) {
  engine_->SelFaction = nullptr;  // the game setters need none
  // Starting from true shows that the text true clears the flag rather than being passed over.
  game_.IsTutorial = true;
  EXPECT_EQ(engine_->IsTutorial({"true"}), 0);
  EXPECT_FALSE(game_.IsTutorial) << "only the text 1 sets the flag";
  EXPECT_EQ(engine_->IsTutorial({"1"}), 0);
  EXPECT_TRUE(game_.IsTutorial);
  EXPECT_EQ(engine_->LoyaltyRule({"1"}), 0);
  EXPECT_TRUE(game_.LoyaltyRule);
  game_.ScenText = "old";
  // A description holding ";" arrives as two pieces and is refused.
  EXPECT_EQ(engine_->ScenText({"War ", " and peace"}), 1);
  EXPECT_EQ(game_.ScenText, "old");
  EXPECT_EQ(engine_->ScenText({"The war of the Vaux"}), 0);
  EXPECT_EQ(game_.ScenText, "The war of the Vaux");
  game_.Side1 = "ARD|";
  EXPECT_EQ(engine_->Side1({}), 1);
  EXPECT_EQ(game_.Side1, "ARD|");
  EXPECT_EQ(engine_->Side1({"VOL", "MAR"}), 0);
  EXPECT_EQ(game_.Side1, "VOL|MAR|");
  EXPECT_EQ(engine_->Side2({"ARD"}), 0);
  EXPECT_EQ(game_.Side2, "ARD|");
  EXPECT_EQ(engine_->ScenBackGround1({"b1"}), 0);
  EXPECT_EQ(engine_->ScenBackGround2({"b2"}), 0);
  EXPECT_EQ(engine_->ScenDuration({"36 turns"}), 0);
  EXPECT_EQ(engine_->ScenFavored({"Ardenia"}), 0);
  // Joining the four fields checks them in one comparison, and a text stored in the wrong field
  // would change the order.
  EXPECT_EQ(game_.ScenBackGround1 + game_.ScenBackGround2 + game_.ScenDuration + game_.ScenFavored,
            "b1b236 turnsArdenia");
  EXPECT_EQ(engine_->ScenDuration({"a", "b"}), 1);
  EXPECT_EQ(game_.ScenDuration, "36 turns");
}

}  // namespace
}  // namespace tolk::testing
