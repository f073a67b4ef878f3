// Tests of the script actions on a faction's alliance number, replacements, automatic raising, the upgrade of a
// unit's models and the options of the object being prepared, on the demo game.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/dates.h"
#include "core/random.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "script/faction_forces_fixture.h"

namespace tolk::testing {
namespace {

// Most checks here call a handler directly with the pieces of a script line, compare the returned
// number of errors, then look at the faction or unit and at the last report line. Refusals are
// checked together with the state they must leave alone. The last test sends the same kinds of
// commands through a whole script run instead.
class FactionForcesActionsTest : public FactionForcesTest {};

TEST_F(FactionForcesActionsTest, ReplacementsGrowWithTheComputerLevelAndDrawOnlyForTheBonusLevels) {
  // The amount asked for is 10 in each row. With this seed level 4 adds 8 more and level 3 adds 4,
  // while levels 1 and 0 add nothing and must leave the random seed untouched.
  const struct {
    int32_t aiLevel;
    int32_t added;
    bool draws;
  } cases[] = {{4, 18, true}, {3, 14, true}, {1, 10, false}, {0, 10, false}};
  for (const auto& c : cases) {
    // The counter goes back to 0 for each row, so what is read afterwards is exactly what this one
    // command added.
    Ard->SetRemplNumber("ABC", 12, 0, true);
    Ard->AILevel = c.aiLevel;
    Engine->Report.clear();
    // A fixed seed makes the bonus repeatable, and a seed that differs from 4242 after the call
    // shows that a number was drawn.
    SetRandSeed(4242);
    EXPECT_EQ(Engine->Remplacement({"ABC", " 12", " 10"}), 0);
    EXPECT_EQ(GetRandSeed() != 4242, c.draws) << c.aiLevel;
    EXPECT_EQ(Ard->GetRemplNumber("ABC", 12, true), c.added) << c.aiLevel;
    // The type is echoed with its blank, as written, but the amount reported is the one really
    // added, bonus included.
    EXPECT_EQ(Last(), Line({"Change Remplacements", Ard->GetFactionName(), "FactionTag:", "ABC", "Rpl type:", " 12",
                            "changed by:", std::to_string(c.added)}));
  }
}

TEST_F(FactionForcesActionsTest, ReplacementsOutsideTheFamiliesOrNotANumberChangeNothing) {
  // Level 0 keeps the computer's bonus out, so the amounts below are exact.
  Ard->AILevel = 0;
  Ard->SetRemplNumber("ABC", 12, 30, true);
  EXPECT_EQ(Engine->Remplacement({"ABC", "250", "10"}), 0);
  EXPECT_EQ(Last(), Line({"Change Remplacements", Ard->GetFactionName(), "FactionTag:", "ABC", "Rpl type:", "250",
                          "changed by:", "10"}));
  // Text where the amount belongs is an error, never a change to 0.
  EXPECT_EQ(Engine->Remplacement({"ABC", "12", "lots"}), 1);
  EXPECT_EQ(Last(), Line({"=> Change Remplacements command, Amount is not a number:", "lots"}));
  // Type 12 still holds the 30 it was given, after both the line for type 250 and the line with
  // text as its amount.
  EXPECT_EQ(Ard->GetRemplNumber("ABC", 12, true), 30);
  // A script variable gives the amount; the counter stops at 999.
  Engine->SetIntVar("esvIntVar(3)", 975);
  // The sum would be 30 + 975 = 1005, which is cut to 999.
  EXPECT_EQ(Engine->Remplacement({"ABC", "12", "esvIntVar(3)"}), 0);
  EXPECT_EQ(Ard->GetRemplNumber("ABC", 12, true), 999);
  EXPECT_EQ(Engine->Remplacement({"ABC", "12"}), 1);
  EXPECT_EQ(Last(), Line({"=> Change Remplacements command, erroneous number of params", "2"}));
  Engine->SelFaction = nullptr;
  EXPECT_EQ(Engine->Remplacement({"ABC", "12", "1"}), 1);
  EXPECT_EQ(Last(), Line({"=> Change Remplacements command, no faction selected"}));
}

TEST_F(FactionForcesActionsTest, ChgAutoRaiseReplacesAndSetAutoRaiseAddsUntilTheEntryGoes) {
  // Each row starts from a maximum of 4. Adding -5 gives -1 and the entry goes, -4 gives 0 and the
  // entry stays, and -3 leaves 1.
  const struct {
    const char* change;
    bool kept;
    int32_t max;
  } cases[] = {{"-5", false, 0}, {"-4", true, 0}, {"-3", true, 1}};
  for (const auto& c : cases) {
    // This call replaces the entry, so each row starts from 4 and 20 whatever the row before left
    // behind.
    EXPECT_EQ(Engine->ChgAutoRaise({"31", "4", "20"}), 0);
    EXPECT_EQ(Last(), Line({"SetAutoRaise", Ard->GetFactionName(), "Unit type:", "31", "Max Number:", "4",
                            "Dismiss perc:", "20"}));
    EXPECT_EQ(Engine->SetAutoRaise({"31", c.change, "0"}), 0);
    // The maximum reads 0 both for a missing entry and for one that holds 0, so only the key tells
    // the first two rows apart.
    EXPECT_EQ(Ard->AutoRaiseMax.IndexOfKey(31) >= 0, c.kept) << c.change;
    EXPECT_EQ(Ard->GetAutoRaiseMax(31), c.max) << c.change;
    // The text about no more raising depends on the maximum, not on the entry: it also appears for
    // -4, where the entry stays. For -3 the percentage is still 20, since 0 was added to it.
    if (c.max < 1)
      EXPECT_EQ(Last(), Line({"ChgAutoRaise", Ard->GetFactionName(), "Unit type:", "31", "No more autoraise."}));
    else
      EXPECT_EQ(Last(), Line({"ChgAutoRaise", Ard->GetFactionName(), "Unit type:", "31", "Max Number:", "1",
                              "Dismiss perc:", "20"}));
  }
}

TEST_F(FactionForcesActionsTest, AutoRaiseLinesRefuseTextForANumberAndKeepTheEntry) {
  EXPECT_EQ(Engine->ChgAutoRaise({"31", "4", "20"}), 0);
  EXPECT_EQ(Engine->ChgAutoRaise({"31", "none", "20"}), 1);
  EXPECT_EQ(Last(), Line({"=> SetAutoRaise command, Amount is not a number:", "none"}));
  EXPECT_EQ(Engine->SetAutoRaise({"31", "-x", "0"}), 1);
  // Neither refused line touched the entry: it still has the maximum of 4 from the first call.
  EXPECT_EQ(Ard->GetAutoRaiseMax(31), 4);
  EXPECT_EQ(Engine->ChgAutoRaise({"31", "4"}), 1);
  EXPECT_EQ(Last(), Line({"=> SetAutoRaise command, erroneous number of params, syntax is SetAutoRaise = "
                          "UnitAlias|MaxNb|DismissPerc"}));
  EXPECT_EQ(Engine->SetAutoRaise({"31"}), 1);
  EXPECT_EQ(Last(), Line({"=> ChgAutoRaise command, erroneous number of params, syntax is ChgAutoRaise = "
                          "UnitAlias|MaxNb|DismissPerc"}));
  Engine->SelFaction = nullptr;
  EXPECT_EQ(Engine->ChgAutoRaise({"31", "4", "20"}), 1);
  EXPECT_EQ(Last(), Line({"=> SetAutoRaise command, no faction selected"}));
  EXPECT_EQ(Engine->SetAutoRaise({"31", "4", "20"}), 1);
  EXPECT_EQ(Last(), Line({"=> ChgAutoRaise command, no faction selected"}));
}

TEST_F(FactionForcesActionsTest, TheSwitchAndTheAllianceTakeTheirPieceAsWritten) {
  // Only the exact text "1" switches raising on. A leading blank is not trimmed here, unlike in
  // the numbers of a replacement line, so " 1" means off.
  const struct {
    const char* piece;
    int32_t on;
  } switches[] = {{"1", 1}, {"yes", 0}, {" 1", 0}, {"0", 0}};
  for (const auto& c : switches) {
    // The switch starts at the opposite value, so a handler that left it alone would fail in every
    // row.
    Ard->AutoRaise = 1 - c.on;
    EXPECT_EQ(Engine->AutoRaiseOn({c.piece}), 0);
    EXPECT_EQ(Ard->AutoRaise, c.on) << c.piece;
    EXPECT_EQ(Last(), Line({"AutoRaiseOn", Ard->GetFactionName(), "set to: ", std::to_string(c.on)}));
  }
  EXPECT_EQ(Engine->AutoRaiseOn({"1", "2"}), 1);
  EXPECT_EQ(Last(), Line({"=> AutoRaiseOn command, erroneous number of params", "2"}));

  // Without the simple loyalty rule the alliance line does nothing and says nothing.
  rulSimpleLoyalty = false;
  Engine->Report.clear();
  // Two pieces are one too many once the rule is on, as shown below. A result of 0 here means that
  // the rule is asked before the pieces are counted.
  EXPECT_EQ(Engine->Alliance({"3", "4"}), 0);
  EXPECT_TRUE(Engine->Report.empty());
  rulSimpleLoyalty = true;
  EXPECT_EQ(Engine->Alliance({"3"}), 0);
  EXPECT_EQ(Ard->AllianceID, 3);
  EXPECT_EQ(Last(), Line({"SetAlliance", Ard->GetFactionName(), "set to alliance: ", "3"}));
  EXPECT_EQ(Engine->Alliance({"3", "4"}), 1);
  EXPECT_EQ(Last(), Line({"=> SetAlliance command, erroneous number of params", "2"}));
  Engine->SelFaction = nullptr;
  EXPECT_EQ(Engine->Alliance({"3"}), 1);
  EXPECT_EQ(Last(), Line({"=> SetAlliance command, no faction selected"}));
  rulSimpleLoyalty = false;
}

TEST_F(FactionForcesActionsTest, CreationOptionsFillThePendingRecord) {
  EXPECT_EQ(Engine->FixType({"5"}), 0);
  EXPECT_EQ(Engine->PendingFixType, 5);
  // A date four turns ahead of the game's turn.
  EXPECT_EQ(Engine->FixType({TurnToDate(Game.CurrentTurn + 4)}), 0);
  EXPECT_EQ(Engine->PendingFixType, 4);
  EXPECT_EQ(Engine->NumCreate({"3"}), 0);
  EXPECT_EQ(Engine->PendingCount, 3);
  EXPECT_EQ(Engine->SetEntrench({"2"}), 0);
  EXPECT_EQ(Engine->PendingEntrench, 2);
  EXPECT_EQ(Engine->InCS({"1"}), 0);
  EXPECT_TRUE(Engine->PendingInCS);
  // The flag is true at this point, so the piece with the blank is seen to switch it off.
  EXPECT_EQ(Engine->InCS({" 1"}), 0);
  EXPECT_FALSE(Engine->PendingInCS);

  const struct {
    int32_t (TScriptEngine::*handler)(const TScriptParams&);
    const char* text;
  } counts[] = {{&TScriptEngine::FixType, "=> SetFixType command, erroneous number of params"},
                {&TScriptEngine::NumCreate, "=> SetNumCreate command, erroneous number of params"},
                {&TScriptEngine::SetEntrench, "=> SetEntranch command, erroneous number of params"},
                {&TScriptEngine::InCS, "=> SetInCS command, erroneous number of params"}};
  for (const auto& c : counts) {
    EXPECT_EQ((testing::Deref(Engine).*c.handler)({"1", "1"}), 1) << c.text;
    EXPECT_EQ(Last(), Line({c.text, "2"}));
  }
  // Had one of the refused lines been taken, its value of 1 would stand here in place of 4 or 3.
  EXPECT_EQ(Engine->PendingFixType, 4);
  EXPECT_EQ(Engine->PendingCount, 3);
}

TEST_F(FactionForcesActionsTest, UpgradeUnitForcesAModelOrFollowsTheTechnologyOrTrainingUpgrade) {
  TUnit* unit = Ard->GetUnitByUID(CorpsBrigade, false);
  ASSERT_NE(unit, nullptr);
  // With a single sub-unit the loop below could not show that the whole unit is upgraded.
  ASSERT_GT(unit->Count(), 1);
  const int32_t base = unit->GetSubUnit(0)->ModelUID;
  constexpr int32_t Chasseurs = 16, Dragoons = 17, Battery = 18;
  Engine->SelUnit = unit;
  EXPECT_EQ(Engine->UpgradeUnit({"0", " ForceTo 16"}), 0);
  for (int32_t s = 0; s < unit->Count(); ++s) EXPECT_EQ(unit->GetSubUnit(s)->ModelUID, Chasseurs) << s;
  EXPECT_EQ(Last(), Line({"Unit upgraded", unit->GetName()}));

  TModel* chasseurs = Models->Get(Chasseurs);
  ASSERT_NE(chasseurs, nullptr);
  const int32_t techBefore = chasseurs->TechUpg, trainBefore = chasseurs->TrainUpg;
  // The two upgrades lead to different models, so the model found afterwards tells which of them
  // was followed.
  chasseurs->TechUpg = Dragoons;
  chasseurs->TrainUpg = Battery;
  // "IsTechUpg 1" asks for the technology upgrade; without it the training upgrade is taken.
  EXPECT_EQ(Engine->UpgradeUnit({"IsTechUpg 1"}), 0);
  EXPECT_EQ(unit->GetSubUnit(0)->ModelUID, Dragoons);
  // The upgrades were set on model 16 alone and the first call has moved the unit on to 17, so it
  // must go back before the second can be tried.
  for (int32_t s = 0; s < unit->Count(); ++s) unit->GetSubUnit(s)->ChangeModelType(Chasseurs, false);
  EXPECT_EQ(Engine->UpgradeUnit({"IsTechUpg 0"}), 0);
  EXPECT_EQ(unit->GetSubUnit(0)->ModelUID, Battery);
  // The model is a shared definition, so its own upgrades are put back. Only EXPECT checks stand
  // between the change and this line, so a failed one does not skip it.
  chasseurs->TechUpg = techBefore;
  chasseurs->TrainUpg = trainBefore;
  EXPECT_NE(base, Battery);

  EXPECT_EQ(Engine->UpgradeUnit({}), 1);
  EXPECT_EQ(Last(),
            Line({"=> UpgradeUnit command, erroneous number of params, syntax is: UpgradeUnit IsTechUpg [;ForceTo "
                  "<ModelUID>]"}));
  Engine->SelUnit = nullptr;
  // A missing unit is reported but not counted as an error, unlike a wrong number of pieces.
  EXPECT_EQ(Engine->UpgradeUnit({"0"}), 0);
  EXPECT_EQ(Last(), Line({"=> UpgradeUnit command, no unit selected"}));
  ExpectListsAndIndexAgree();
}

TEST_F(FactionForcesActionsTest, AScriptRaisesReplacementsAndAutomaticRaisingForTheSelectedFaction) {
  // At level 0 the replacements get no bonus, so the 6 of the script line arrives as 6.
  Ard->AILevel = 0;
  Ard->SetRemplNumber("ARD", 23, 0, true);
  EXPECT_EQ(RunActions({"SelectFaction = ARD", "Replacement = ARD; 23; 6", "AutoRaise = 4|2|10", "AutoRaiseOn = 1"}),
            0);
  EXPECT_EQ(Ard->GetRemplNumber("ARD", 23, true), 6);
  EXPECT_EQ(Ard->GetAutoRaiseMax(4), 2);
  EXPECT_EQ(Ard->GetAutoRaiseDismissPerc(4), 10);
  EXPECT_EQ(Ard->AutoRaise, 1);
}

}  // namespace
}  // namespace tolk::testing
