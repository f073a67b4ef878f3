// Tests of the crisis rounds: the surge of intensity, dominance and its shield, loss of control, requirements, third parties, the shares of the pool and the end of a crisis.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/random.h"
#include "diplomacy/diplo_objects.h"
#include "diplomacy/diplomacy_defs.h"
#include "diplomacy/game_diplomacy.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "crisis_world.h"
#include "map/region.h"
#include "map/region_table.h"
#include "settings/settings.h"
#include "support/dice_seeds.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CrisisWorldTest;
using testing::DiceDraw;
using testing::SeedForDraws;

// Plays crises through TDiplomacy::ProcessCrisis and checks what is left behind: the record of
// each round, the outcome text, victory points, relations, alliances and events. A test adds
// steps, builds a crisis with a plan for each side, forces the dice where a roll decides, and
// plays the whole crisis in one call. Within a round the intensity surges first, then the
// initiator acts, then the target, then third parties. The slot numbers below index the integers
// of a round's record and must follow its layout.
constexpr size_t SlotThirdStep1 = 2;
// In the result slots, 0 is a step that scored, 1 a setback, 2 a loss of control, 3 a step that
// gained nothing and 4 a side that did not act.
constexpr size_t SlotInitiatorResult = 4;
constexpr size_t SlotTargetResult = 5;
// Positive dominance favours the initiator and negative the target.
constexpr size_t SlotDominance = 8;
constexpr size_t SlotIntensity = 10;
// Holds the change to the initiator's control in that round, from its own step, from a supporter's
// step or from the cost of a failed requirement.
constexpr size_t SlotInitiatorControl = 11;

class CrisisRoundsTest : public CrisisWorldTest {
 protected:
  // A crisis of A against B started last turn, with plans for both.
  TDiploObject* Crisis(const std::string& terms, const std::string& initiatorAgenda,
                       const std::string& targetAgenda, const std::string& thirdParties = "") {
    // The start must be last turn, because ProcessCrisis refuses a crisis that began this turn.
    TDiploObject* crisis = AddCrisis(A, B, Turn - 1, terms, thirdParties);
    AddPlan(A, A, initiatorAgenda);
    AddPlan(B, A, targetAgenda);
    return crisis;
  }
  static TCrisisRoundRec Round(const TDiploObject& crisis, int32_t n) {
    TCrisisRoundRec record;
    // The check is a non-fatal one because the helper returns a value, and a fatal assertion can
    // only be used in a function that returns nothing.
    EXPECT_TRUE(crisis.ReadRound(n, record)) << "round " << n;
    return record;
  }
  void Seed(const std::vector<DiceDraw>& draws) {
    const uint32_t seed = SeedForDraws(draws);
    ASSERT_NE(seed, 0u);
    SetRandSeed(seed);
  }
  std::string PH() const { return std::to_string(OptPH); }
  static void SetRelation(TFaction* a, TFaction* b, int32_t value) { a->AlterRelationship(b, value, false); }
};

TEST_F(CrisisRoundsTest, IntensitySurgesByAFifthAndStopsAtItsCap) {
  struct Case {
    int32_t Start, Surge, Roll, Expected;
  };
  // A fifth of 40 is 8 and of 90 is 18, and the surge is a roll from 1 up to that. From 90 a roll
  // of 5 reaches 95 exactly, and a roll of 6 would give 96 but is held at 95.
  for (const Case& c : {Case{40, 8, 1, 41}, Case{40, 8, 8, 48}, Case{90, 18, 4, 94}, Case{90, 18, 5, 95},
                        Case{90, 18, 6, 95}}) {
    GameDiploObjects().Clear();
    A->DiploObjects->Clear();
    B->DiploObjects->Clear();
    // Both sides play only placeholders, so the surge alone moves the intensity of round 1.
    TDiploObject* crisis = Crisis("0&" + std::to_string(c.Start) + "&0&-1", PH(), PH());
    Seed({{c.Surge, c.Roll}});
    TDiplomacy::ProcessCrisis();
    EXPECT_EQ(Round(*crisis, 1).Ints[SlotIntensity], c.Expected) << c.Start << " rolled " << c.Roll;
  }
}

TEST_F(CrisisRoundsTest, ThreeStepsOfDominanceWinTheStakeAndTheLargerShare) {
  // A dominance of 100 moves one step for sure, whatever the dice say.
  const int32_t sure = AddStep("Press", [](TDiplomacyDef& d) { d.CrisisDominance = 100; });
  struct Case {
    int32_t StartDominance;
    std::string Outcome;
    int32_t InitiatorGain, TargetGain;
  };
  // F = dominance squared + 2: 11 at 3 (10/11 and 1/11 of 50), 6 at 2 (5/6 and 1/6).
  for (const Case& c : {Case{2, "1&noOOC&noDOW&STAKE&3&50&ARD 45&VOL 5&", 45, 5},
                        Case{1, "6&noOOC&noDOW&noStake&2&50&ARD 42&VOL 8&", 42, 8}}) {
    GameDiploObjects().Clear();
    VictoryPoints[A->UID] = 1000;
    VictoryPoints[B->UID] = 1000;
    TDiploObject* crisis = Crisis("50&40&" + std::to_string(c.StartDominance) + "&-1", std::to_string(sure), PH());
    // The second case plays six rounds with rolls of their own, so the seed is fixed to keep the
    // result the same on every run.
    SetRandSeed(7);
    TDiplomacy::ProcessCrisis();
    EXPECT_EQ(crisis->Outcome, c.Outcome);
    EXPECT_EQ(crisis->State, DiploCrisisOver);
    EXPECT_EQ(VictoryPoints[A->UID], 1000 + c.InitiatorGain);
    EXPECT_EQ(VictoryPoints[B->UID], 1000 + c.TargetGain);
    EXPECT_EQ(Round(*crisis, 1).Ints[SlotDominance], c.StartDominance + 1);
  }
}

TEST_F(CrisisRoundsTest, ACrisisDecidedOnTheInitiatorsTurnLeavesTheTargetIdle) {
  const int32_t sure = AddStep("Press", [](TDiplomacyDef& d) { d.CrisisDominance = 100; });
  const int32_t prestige = AddStep("Boast", [](TDiplomacyDef& d) { d.CrisisPrestige = 1; });
  VictoryPoints[B->UID] = 1000;
  // Dominance goes from 2 to 3 on the initiator's step, which ends the crisis before the target's
  // turn in the same round. The target's step would have changed its victory points, so a gain of
  // exactly its share of 5 shows it was not played.
  TDiploObject* crisis = Crisis("50&40&2&-1", std::to_string(sure), std::to_string(prestige));
  TDiplomacy::ProcessCrisis();
  const TCrisisRoundRec round = Round(*crisis, 1);
  EXPECT_EQ(round.Ints[SlotInitiatorResult], 0) << "the initiator scored";
  EXPECT_EQ(round.Ints[SlotTargetResult], 4) << "the target did not act";
  EXPECT_EQ(VictoryPoints[B->UID], 1000 + 5) << "the target paid no prestige, only took its share";
}

TEST_F(CrisisRoundsTest, ADominanceStepAgainstARaisedShieldOnlyBringsTheShieldDown) {
  const int32_t shield = AddStep("Guard", [](TDiplomacyDef& d) { d.CrisisDominanceProt = 100; });
  const int32_t push = AddStep("Push", [](TDiplomacyDef& d) { d.CrisisDominance = 60; });
  // Round 1: the target raises its shield (a sure roll). Round 2: the
  // initiator's push only spends it, whatever its roll would have been.
  TDiploObject* crisis = Crisis("50&40&0&-1", PH() + "&" + std::to_string(push), std::to_string(shield) + "&" + PH());
  // The fifth draw would be the push's roll of 1 if the shield were not there.
  Seed({{8, 0}, {100, 0}, {100, 0}, {100, 0}, {100, 1}});
  TDiplomacy::ProcessCrisis();
  EXPECT_EQ(Round(*crisis, 2).Ints[SlotDominance], 0);
  EXPECT_EQ(Round(*crisis, 2).Ints[SlotInitiatorResult], 3);
}

TEST_F(CrisisRoundsTest, DominanceAboveAHundredMovesSureStepsThenTakesItsChance) {
  const int32_t strong = AddStep("Ultimatum", [](TDiplomacyDef& d) { d.CrisisDominance = 250; });
  struct Case {
    int32_t Roll, Dominance;
  };
  // Two sure steps, then the remaining 50 succeed at a roll of 50, not 51.
  for (const Case& c : {Case{50, -2 + 3}, Case{51, -2 + 2}}) {
    GameDiploObjects().Clear();
    A->DiploObjects->Clear();
    B->DiploObjects->Clear();
    TDiploObject* crisis = Crisis("50&40&-2&-1", std::to_string(strong), PH());
    Seed({{8, 0}, {100, c.Roll}});
    TDiplomacy::ProcessCrisis();
    EXPECT_EQ(Round(*crisis, 1).Ints[SlotDominance], c.Dominance) << "roll " << c.Roll;
  }
}

TEST_F(CrisisRoundsTest, ASideLosesControlWhenTheRollExceedsItsControlScore) {
  // Ratings 1 and 1, intensity 41: X = 9 + 125 + control - 2 - 20 = 112 + control.
  struct Case {
    int32_t Control, Roll;
    bool Lost;
  };
  // At -12 the score is 100, and a roll of 100 does not exceed it. At -13 the score is 99, so 100
  // loses control and 99 just holds.
  for (const Case& c : {Case{-12, 100, false}, Case{-13, 100, true}, Case{-13, 99, false}}) {
    GameDiploObjects().Clear();
    A->DiploObjects->Clear();
    B->DiploObjects->Clear();
    const int32_t risky = AddStep("Risk", [&](TDiplomacyDef& d) { d.CrisisControl = c.Control; });
    TDiploObject* crisis = Crisis("50&40&0&-1", std::to_string(risky), PH());
    // The first draw fixes the surge at 1 and so the intensity at 41, half of which, rounded down,
    // is the 20 in the sum. The second is the initiator's control roll; the third keeps the target
    // in control.
    Seed({{8, 1}, {100, c.Roll}, {100, 1}});
    TDiplomacy::ProcessCrisis();
    const TCrisisRoundRec round = Round(*crisis, 1);
    EXPECT_EQ(round.Ints[SlotInitiatorControl], c.Control);
    EXPECT_EQ(round.Ints[SlotInitiatorResult], c.Lost ? 2 : 3) << c.Control << " rolled " << c.Roll;
    EXPECT_EQ(crisis->GetOOCTag(), c.Lost ? "ARD" : "noOOC");
    if (c.Lost) {
      // Losing control ends the crisis in that round, so no later round is played.
      EXPECT_EQ(crisis->GetLastRound(), 1);
    }
  }
}

TEST_F(CrisisRoundsTest, AStepWhoseRequirementFailsIsPlayedAsThePlaceholderAtACost) {
  const int32_t breakOff = AddStep("Break alliance", [](TDiplomacyDef& d) {
    d.CrisisBreakMilitary = true;
    d.CrisisDominance = 100;
  });
  // A has no alliance to break, so the requirement fails. The step's sure dominance is lost with
  // it, and 5 is taken from the initiator's control.
  TDiploObject* crisis = Crisis("50&40&0&-1", std::to_string(breakOff), PH());
  TDiplomacy::ProcessCrisis();
  const TCrisisRoundRec round = Round(*crisis, 1);
  EXPECT_EQ(round.Ints[SlotInitiatorControl], -5);
  EXPECT_EQ(round.Ints[SlotInitiatorResult], 1) << "a setback";
  EXPECT_EQ(round.Ints[SlotDominance], 0) << "the placeholder moves nothing";
}

TEST_F(CrisisRoundsTest, AnAllianceIsBrokenOffWhenTheStepAsksForIt) {
  const int32_t breakOff = AddStep("Break alliance", [](TDiplomacyDef& d) { d.CrisisBreakMilitary = true; });
  // The alliance is with C, who has no part in this crisis. The step looks for an alliance of the
  // acting side, not only one with its opponent.
  AddInForce(A, C, OptAlliance);
  TDiploObject* crisis = Crisis("50&40&0&-1", std::to_string(breakOff), PH());
  TDiplomacy::ProcessCrisis();
  EXPECT_EQ(Find(A, C, OptAlliance), nullptr);
  // The requirement was met, so the charge of 5 for a failed step does not apply.
  EXPECT_EQ(Round(*crisis, 1).Ints[SlotInitiatorControl], 0);
  EXPECT_EQ(crisis->State, DiploCrisisOver) << "the crisis is played to its end after the list changed";
}

TEST_F(CrisisRoundsTest, AMediatorOfACalmedCrisisTakesTwoShares) {
  // Taking 100 off brings the intensity down to nothing, and a crisis that has calmed so far ends
  // at once.
  const int32_t calm = AddStep("Calm", [](TDiplomacyDef& d) { d.CrisisIntensity = -100; });
  const int32_t mediate = AddStep(
      "Mediate",
      [](TDiplomacyDef& d) {
        // Side 0 marks a mediator, who backs neither main party; side 1, used further down, backs
        // the initiator.
        d.Crisis3PSide = 0;
        d.CrisisIntensity = -5;
      },
      true);
  struct Case {
    std::string InitiatorAgenda;
    std::string Outcome;
    int32_t MediatorGain;
  };
  // Calmed in round 2, after the mediator played in round 1: F = 0 + 2 + 2.
  // Calmed in round 1 before any third party played: F = 2, no share for it.
  for (const Case& c : {Case{PH() + "&" + std::to_string(calm), "2&noOOC&noDOW&noStake&0&100&ARD 25&VOL 25&MAR 50&", 50},
                        Case{std::to_string(calm), "1&noOOC&noDOW&noStake&0&100&ARD 50&VOL 50&", 0}}) {
    GameDiploObjects().Clear();
    for (TFaction* f : {A, B, C}) {
      f->DiploObjects->Clear();
      VictoryPoints[f->UID] = 0;
    }
    TDiploObject* crisis = Crisis("100&40&0&-1", c.InitiatorAgenda, PH(), "MAR");
    AddPlan(C, A, std::to_string(mediate) + "&" + PH());
    TDiplomacy::ProcessCrisis();
    EXPECT_EQ(crisis->Outcome, c.Outcome);
    EXPECT_EQ(VictoryPoints[C->UID], c.MediatorGain);
    if (c.MediatorGain > 0) {
      // The round's record keeps the UID of the step the third party played, which shows that it
      // acted before the crisis calmed in round 2.
      EXPECT_EQ(Round(*crisis, 1).Ints[SlotThirdStep1], mediate);
    }
    // This holds in the second case too, where the third party never had its turn: the end of the
    // crisis uses up its plan all the same.
    EXPECT_EQ(C->DiploObjects->Count(), 0) << "the third party's plan is used up";
  }
}

TEST_F(CrisisRoundsTest, ASideOutOfControlGoesToWarWhenItsLastStepSaysSoOrTheRelationIsTooLow) {
  struct Case {
    bool DeclareOnLoss;
    int32_t Roll;
    std::string Outcome;
    bool War;
    int32_t Relation;
  };
  // A declaration of war brings the war into force.
  Option(OptDeclareWar)->AddByAttribs = "*War*";
  // The target loses control on its own step (sure): with the flag it
  // declares war; else a roll above relation 0 + 75 does, and a roll at 75
  // costs (-41) div 2 - a roll of 5 in relation.
  for (const Case& c : {Case{true, 0, "1&VOL&DOW&noStake&3&50&ARD 45&VOL 5&", true, 0},
                        Case{false, 76, "1&VOL&DOW&noStake&3&50&ARD 45&VOL 5&", true, 0},
                        Case{false, 75, "1&VOL&noDOW&noStake&2&50&ARD 42&VOL 8&", false, -25}}) {
    // Clearing the game's list also removes the war of the case before, and the relation is set
    // back to 0 so that the limit of 75 holds in each case.
    GameDiploObjects().Clear();
    for (TFaction* f : {A, B}) f->DiploObjects->Clear();
    SetRelation(A, B, 0);
    const int32_t reckless = AddStep("Reckless", [&](TDiplomacyDef& d) {
      d.CrisisInstantOOC = 100;
      d.CrisisDOWOnOOC = c.DeclareOnLoss;
    });
    TDiploObject* crisis = Crisis("50&40&0&-1", PH(), std::to_string(reckless));
    std::vector<DiceDraw> draws{{8, 1}, {100, 0}, {100, 0}};
    // These two rolls matter only when the step does not declare war itself: the roll against the
    // relation, and the roll in the loss of relation that applies if peace holds.
    if (!c.DeclareOnLoss) draws.insert(draws.end(), {{100, c.Roll}, {20, 5}});
    Seed(draws);
    TDiplomacy::ProcessCrisis();
    EXPECT_EQ(crisis->Outcome, c.Outcome) << c.DeclareOnLoss << " rolled " << c.Roll;
    EXPECT_EQ(B->IsAtWarWith(A), c.War);
    // The relation is compared only where peace holds, so the 0 in the war cases is a filler and
    // not an expected value.
    if (!c.War) {
      EXPECT_EQ(B->GetRelationship(A, true), c.Relation);
    }
    EXPECT_EQ(Round(*crisis, 1).Ints[SlotTargetResult], 2);
  }
}

TEST_F(CrisisRoundsTest, AThirdPartyOnTheWinningSideSharesThePool) {
  const int32_t support = AddStep(
      "Support",
      [](TDiplomacyDef& d) {
        d.Crisis3PSide = 1;
        d.CrisisDominance = 100;
        d.CrisisControl = 7;
      },
      true);
  VictoryPoints[C->UID] = 0;
  // Dominance starts at 2 and both main parties play placeholders, so the move to 3 can only come
  // from C.
  TDiploObject* crisis = Crisis("120&40&2&-1", PH(), PH(), "MAR");
  AddPlan(C, A, std::to_string(support) + "&" + PH());
  TDiplomacy::ProcessCrisis();
  const TCrisisRoundRec first = Round(*crisis, 1);
  EXPECT_EQ(first.Ints[SlotInitiatorControl], 7);
  EXPECT_EQ(first.Ints[SlotDominance], 3) << "the third party's step does not decide the round";
  // Decided on the initiator's turn of round 2; F = 9 + 2 + 1.
  EXPECT_EQ(crisis->Outcome, "2&noOOC&noDOW&STAKE&3&120&ARD 100&VOL 10&MAR 10&");
  EXPECT_EQ(VictoryPoints[C->UID], 10);
}

TEST_F(CrisisRoundsTest, AWonRegionPassesToTheInitiatorAndAnUncolonizedOneGivesItsColonialStanding) {
  const int32_t sure = AddStep("Press", [](TDiplomacyDef& d) { d.CrisisDominance = 100; });
  std::vector<std::string> transfers;
  // Only region 4 lies in a colonial area, so a transfer for the first stake, region 3, would show
  // up as a wrong entry.
  CrisisLinks.ColonialAreaOfRegion = [](int32_t region) { return region == 4 ? 7 : -1; };
  PeaceLinks.TransferColonialStanding = [&](int32_t area, TFaction& gainer, TFaction& ceder) {
    transfers.push_back(std::to_string(area) + ":" + gainer.GetFactionTag() + "<" + ceder.GetFactionTag());
  };
  SetOwner(3, B);
  TDiploObject* owned = AddCrisis(A, B, Turn - 1, "50&40&2&-1", "", 0, 3);
  AddPlan(A, A, std::to_string(sure));
  AddPlan(B, A, PH());
  TDiplomacy::ProcessCrisis();
  EXPECT_TRUE(owned->IsStake());
  ASSERT_NE(A->Regions->Fetch(3, false), nullptr);
  // The region passes with full control: the winner holds 100 and the loser drops to 0.
  EXPECT_EQ(A->Regions->Fetch(3, false)->Control, 100);
  EXPECT_EQ(B->Regions->Fetch(3, false)->Control, 0);
  EXPECT_TRUE(transfers.empty());
  // With colonies in play, a region nobody has colonised is no one's to hand over.
  rulColonialMode = 1;
  GameDiploObjects().Clear();
  TDiploObject* open = AddCrisis(A, B, Turn - 1, "50&40&2&-1", "", 0, 4);
  // The plans of the first crisis were used up when it ended, so both sides need new ones.
  AddPlan(A, A, std::to_string(sure));
  AddPlan(B, A, PH());
  TDiplomacy::ProcessCrisis();
  EXPECT_TRUE(open->IsStake());
  // Region 4 has no owner to take it from, so the winner gets the target's standing in area 7
  // instead.
  EXPECT_EQ(transfers, (std::vector<std::string>{"7:ARD<VOL"}));
}

TEST_F(CrisisRoundsTest, AnEndedCrisisIsReportedToAllAndItsPlansAreUsedUp) {
  TDiploObject* crisis = Crisis("10&40&0&-1", PH(), PH());
  EXPECT_EQ(TDiplomacy::GetActiveCrisis(*B), crisis);
  TDiplomacy::ProcessCrisis();
  EXPECT_EQ(crisis->State, DiploCrisisOver);
  EXPECT_EQ(A->DiploObjects->Count(), 0);
  EXPECT_EQ(B->DiploObjects->Count(), 0);
  EXPECT_EQ(TDiplomacy::GetActiveCrisis(*B), nullptr);
  // The ended crisis is found only for the turn two after its start. It began on Turn - 1, so Turn
  // + 1 finds it and Turn does not.
  EXPECT_EQ(TDiplomacy::GetEndedCrisis(*B, Turn + 1), crisis) << "two turns after its start";
  EXPECT_EQ(TDiplomacy::GetEndedCrisis(*B, Turn), nullptr);
  for (TFaction* f : {A, B, C, D}) {
    // One event each is the report of the end alone, because the crisis was put into the list
    // directly and not announced by the generator. D, who had no part in it, is told as well.
    ASSERT_EQ(f->Events->Count(), 1);
    EXPECT_EQ(f->Events->GetEvent(0)->EventType, 223);
    EXPECT_EQ(f->Events->GetEvent(0)->OtherFactionUID, A->UID);
    EXPECT_EQ(f->Events->GetEvent(0)->Value2, B->UID);
  }
}

TEST_F(CrisisRoundsTest, ARoundWithoutAStepIsSkippedAndTheOthersArePlayed) {
  // No step has the UID 999, so round 1 has nothing to play. The agenda holds no further entries,
  // and rounds 2 to 6 go on with placeholders.
  TDiploObject* crisis = Crisis("10&40&0&-1", "999", PH());
  TDiplomacy::ProcessCrisis();
  EXPECT_EQ(testing::CountLogLinesWith({"TDiplomacy.ProcessCrisis", "no agenda for Initiator in round"}), 1);
  TCrisisRoundRec record;
  EXPECT_TRUE(crisis->ReadRound(5, record));
  // Records are counted by position, not by round: after a skipped round the fifth record belongs
  // to round 6. GetLastRound gives the round's own number.
  EXPECT_FALSE(crisis->ReadRound(6, record)) << "five records for six rounds";
  EXPECT_EQ(crisis->GetLastRound(), 6);
}

TEST_F(CrisisRoundsTest, TheDiplomacyLogWritesOnlyWhenAsked) {
  Verbosity_Diplo = true;
  TDiplomacy::LogDiplo({"Skipped:", "a test line"}, false, 0);
  EXPECT_EQ(testing::CountLogLinesWith({"Skipped:", "a test line"}), 1);
  Verbosity_Diplo = false;
  TDiplomacy::LogDiplo({"Skipped:", "a test line"}, false, 0);
  // The count stays at 1 from the first call, which shows that the second wrote nothing.
  EXPECT_EQ(testing::CountLogLinesWith({"Skipped:", "a test line"}), 1);
}

TEST_F(CrisisRoundsTest, ACrisisIsPlayedOnlyOnTheTurnAfterItsStart) {
  TDiploObject* early = AddCrisis(A, B, Turn, "10&40&0&-1");
  TDiplomacy::ProcessCrisis();
  // The crisis is left in effect and not ended, so it can still be played on its proper turn.
  EXPECT_EQ(early->State, DiploInEffect);
  EXPECT_EQ(testing::CountLogLinesWith({"TDiplomacy.ProcessCrisis", "Wrong turn for crisis between"}), 1);
}

TEST_F(CrisisRoundsTest, NothingIsPlayedWithoutAPlaceholder) {
  TDiploObject* crisis = Crisis("10&40&0&-1", PH(), PH());
  // The plans were written while the placeholder could still be found. Hiding it afterwards makes
  // the processing stop before the crisis is touched.
  Option(OptPH)->Attributes = "*Other*";
  TDiplomacy::ProcessCrisis();
  EXPECT_EQ(crisis->State, DiploInEffect);
  EXPECT_EQ(testing::CountLogLinesWith({"TDiploObject.ProcessCrisis", "No Agenda place holder found."}), 1);
}

TEST_F(CrisisRoundsTest, ACrisisWithoutItsTargetOrAnAgendaIsReportedAndTheOthersStillPlay) {
  TDiploObjectStruc orphan = Record(A, nullptr, OptMain, DiploInEffect);
  // No faction has the UID 999, so the target cannot be found when the crisis is played.
  orphan.ReceiverUID = 999;
  orphan.StartTurn = Turn - 1;
  orphan.Terms = "10&40&0&-1";
  TDiploObject* lost = GameDiploObjects().AddNew(orphan);
  // C's crisis against D has no plans, and none can be made without a plan option.
  TDiploObject* unplanned = AddCrisis(C, D, Turn - 1, "10&40&0&-1");
  // The playable crisis is added last, so it is reached only if the two failures before it do not
  // stop the loop.
  TDiploObject* played = AddCrisis(A, B, Turn - 1, "10&40&0&-1");
  AddPlan(A, A, PH());
  AddPlan(B, A, PH());
  // Hiding the plan option stops new plans from being made but does not touch those already there,
  // so A and B can still play.
  Option(OptPlan)->Attributes = "*Other*";
  TDiplomacy::ProcessCrisis();
  EXPECT_EQ(lost->State, DiploInEffect);
  EXPECT_EQ(unplanned->State, DiploInEffect);
  EXPECT_EQ(played->State, DiploCrisisOver);
  EXPECT_EQ(testing::CountLogLinesWith({"TDiplomacy.ProcessCrisis", "Can't find the parties of the crisis"}), 1);
  EXPECT_EQ(testing::CountLogLinesWith({"TDiplomacy.ProcessCrisis", "No agenda for Initiator"}), 1);
}

}  // namespace
}  // namespace tolk
