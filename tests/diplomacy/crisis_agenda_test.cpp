// Tests of crisis agendas: the steps open to a party, the computer's plan by style, the plan of chosen steps and this turn's plan.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/random.h"
#include "diplomacy/diplo_objects.h"
#include "diplomacy/diplomacy_defs.h"
#include "diplomacy/game_diplomacy.h"
#include "factions/faction.h"
#include "crisis_world.h"
#include "support/dice_seeds.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CrisisWorldTest;
using testing::SeedForDraws;

// Checks how a faction's crisis agenda comes about: which steps are open to it, how the computer
// draws them by style, and how chosen steps are written into a plan. The tests share one crisis of
// A against B, begun last turn, with C as its third party and D outside it. Where steps matter, a
// test first adds them to the rules, then asks a faction for its options, its strategy or its
// plan. Refusals are checked by the null result or the untouched array, and by the log line that
// gives the reason.
class CrisisAgendaTest : public CrisisWorldTest {
 protected:
  CrisisAgendaTest() { Crisis = AddCrisis(A, B, Turn - 1, "10&40&0&-1", "MAR"); }
  // Keeps the order in which the steps are offered, so a comparison with a list checks the order
  // as well as the content.
  std::vector<int32_t> Offered(TFaction* faction, bool mainParty) {
    std::vector<TDiplomacyDef*> options;
    faction->GetCrisisStepOptions(options, *Crisis, mainParty);
    std::vector<int32_t> uids;
    for (const TDiplomacyDef* def : options) uids.push_back(def->UID);
    return uids;
  }
  std::string PH() const { return std::to_string(OptPH); }

  TDiploObject* Crisis = nullptr;
};

TEST_F(CrisisAgendaTest, ChosenStepsFillTheirGapsWithThePlaceholder) {
  AddPlan(A, A, "");
  AddPlan(C, A, "");
  // Both 0 and -1 count as no step chosen. The second, fourth and sixth slots therefore take the
  // placeholder's UID, and 7, 9 and 4 keep their places.
  const std::array<int32_t, 6> chosen{7, 0, 9, -1, 4, 0};
  TDiploObject* mainPlan = A->FillUpCrisisAgenda(A, chosen);
  ASSERT_NE(mainPlan, nullptr);
  EXPECT_EQ(mainPlan->Entries, "7&" + PH() + "&9&" + PH() + "&4&" + PH());
  EXPECT_EQ(mainPlan->State, DiploCrisisPlan);
  EXPECT_EQ(mainPlan->StartTurn, Turn);
  EXPECT_EQ(mainPlan->EndTurn, Turn + 1);
  // A third party keeps exactly two steps, whatever it was given.
  struct Case {
    std::array<int32_t, 6> Steps;
    std::string Text;
  };
  // The second case shows both rules at once: -1 becomes the placeholder, 3 stays second, and the
  // four 9s after it are dropped.
  for (const Case& c : {Case{{7, 0, 9, -1, 4, 0}, "7&" + PH()}, Case{{-1, 3, 9, 9, 9, 9}, PH() + "&3"},
                        Case{{1, 2, 0, 0, 0, 0}, "1&2"}}) {
    TDiploObject* thirdPlan = C->FillUpCrisisAgenda(A, c.Steps);
    ASSERT_NE(thirdPlan, nullptr);
    EXPECT_EQ(thirdPlan->Entries, c.Text);
    EXPECT_EQ(thirdPlan->AgendaCount(), 2);
  }
}

TEST_F(CrisisAgendaTest, OnlyThePartiesOfARunningCrisisMayPlan) {
  const std::array<int32_t, 6> chosen{1, 1, 1, 1, 1, 1};
  // D is neither a main party nor the third party of A's crisis, so choosing steps by hand and
  // automatic planning both refuse it.
  EXPECT_EQ(D->FillUpCrisisAgenda(A, chosen), nullptr);
  EXPECT_EQ(testing::CountLogLinesWith({"TFaction.FillUpCrisisAgenda", "We are not part of the crisis involving"}), 1);
  EXPECT_EQ(D->GenerateCrisisAgenda(A, 2), nullptr);
  EXPECT_EQ(testing::CountLogLinesWith({"TFaction.GenerateCrisisAgenda", "We are not part of the crisis involving"}),
            1);
  // C does belong to a running crisis, but the initiator given is D, who has started none. The
  // search for the crisis fails before C's part in it matters.
  EXPECT_EQ(C->GenerateCrisisAgenda(D, 2), nullptr);
  EXPECT_EQ(testing::CountLogLinesWith({"TFaction.GenerateCrisisAgenda", "No in effect crisis found for Initiator"}),
            1);
  // Changing the attributes hides the plan option from the lookup. B is a rightful party here, so
  // the missing option is the sole reason for the null.
  Option(OptPlan)->Attributes = "*Other*";
  EXPECT_EQ(B->GenerateCrisisAgenda(A, 2), nullptr);
  EXPECT_EQ(testing::CountLogLinesWith({"TFaction.GenerateCrisisAgenda", "no DD Plan found"}), 1);
}

TEST_F(CrisisAgendaTest, APlanOutOfItsPlanningStateBlocksAutomaticPlanning) {
  // The blocking plan is directed at C, not at A. A plan in the wrong state stops automatic
  // planning even when it concerns another initiator.
  AddPlan(B, C, "1&1")->State = DiploNew;
  EXPECT_EQ(B->GenerateCrisisAgenda(A, 2), nullptr);
  EXPECT_EQ(testing::CountLogLinesWith({"TGUICrisisPlan.GenerateCrisisAgenda", "not in Planning state"}), 1);
  EXPECT_EQ(B->DiploObjects->Count(), 1) << "nothing added";
}

TEST_F(CrisisAgendaTest, OnlyThisTurnsPlanIsTaken) {
  TDiploObject* old = AddPlan(B, A, "1");
  // A plan counts only on the turn it starts, so moving its start back one turn is enough to have
  // it passed over and logged.
  old->StartTurn = Turn - 1;
  EXPECT_EQ(B->GetCrisisPlanItem(A), nullptr);
  EXPECT_EQ(testing::CountLogLinesWith({"TDiplomacy.ProcessCrisis", "Wrong turn for this crisis planning"}), 1);
  TDiploObject* current = AddPlan(B, A, "2");
  // The stale plan is still in B's list ahead of this one, so the search has to go on past it.
  EXPECT_EQ(B->GetCrisisPlanItem(A), current);
  EXPECT_EQ(B->GetCrisisPlanItem(C), nullptr) << "a plan towards another initiator is not this one";
}

TEST_F(CrisisAgendaTest, StepsAreOfferedByKindRatingsAndTheTiesBetweenTheSides) {
  const int32_t plain = AddStep("Plain", [](TDiplomacyDef&) {});
  // The fixture's rulers rate 1 in everything.
  const int32_t skilled = AddStep("Skilled", [](TDiplomacyDef& d) { d.MinDiplomacy = 1; });
  AddStep("Too skilled", [](TDiplomacyDef& d) { d.MinDiplomacy = 2; });
  // This step needs an alliance to break, and A has none at the first query, so it is missing from
  // A's list and appears in B's after the alliance is added.
  const int32_t breakOff = AddStep("Break", [](TDiplomacyDef& d) { d.CrisisBreakMilitary = true; });
  const int32_t mobilize = AddStep("Mobilize", [](TDiplomacyDef& d) { d.CrisisMobilize = true; });
  AddStep("Troops", [](TDiplomacyDef& d) { d.CrisisMustHaveTroops = true; });
  const int32_t third = AddStep("Side", [](TDiplomacyDef&) {}, true);
  AddStep("Side troops", [](TDiplomacyDef& d) { d.CrisisMustHaveTroops = true; }, true);
  EXPECT_EQ(Offered(A, true), (std::vector<int32_t>{plain, skilled, mobilize}));
  EXPECT_EQ(Offered(C, false), (std::vector<int32_t>{third})) << "no troops asked of a third party";
  // One alliance between the two sides changes two answers: the breaking step comes in and the
  // mobilising step drops out.
  AddInForce(A, B, OptAlliance);
  EXPECT_EQ(Offered(B, true), (std::vector<int32_t>{plain, skilled, breakOff}))
      << "an alliance can be broken off, and bars mobilising";
}

TEST_F(CrisisAgendaTest, TheComputersPlanLeansTowardsItsStyle) {
  const int32_t near = AddStep("Near", [](TDiplomacyDef& d) { d.CrisisType = 2; });
  const int32_t next = AddStep("Next", [](TDiplomacyDef& d) { d.CrisisType = 3; });
  AddStep("Far", [](TDiplomacyDef& d) { d.CrisisType = 5; });
  const int32_t ph = OptPH;
  struct Case {
    int32_t Ticket;
    std::array<int32_t, 6> Steps;
  };
  // Style 2: 100 tickets for type 2, 55 for type 3, none for type 5 (-35).
  for (const Case& c : {Case{100, {near, next, ph, ph, ph, ph}}, Case{101, {next, near, ph, ph, ph, ph}}}) {
    SetRandSeed(SeedForDraws({{155, c.Ticket}, {1, 1}}));
    std::array<int32_t, 6> steps{};
    A->PlanCrisisStrategy(A, *Crisis, true, 2, steps);
    EXPECT_EQ(steps, c.Steps) << "ticket " << c.Ticket;
  }
  // Two styles away still weighs 100 - 90: ten tickets after the others.
  const int32_t wide = AddStep("Wide", [](TDiplomacyDef& d) { d.CrisisType = 0; });
  // Wide holds tickets 156 to 165. At 155 Next is drawn and its 55 tickets leave the pool, so 110
  // remain; a roll of 1 then gives Near, and the last 10 belong to Wide.
  for (const Case& c : {Case{156, {wide, near, next, ph, ph, ph}}, Case{155, {next, near, wide, ph, ph, ph}}}) {
    SetRandSeed(SeedForDraws({{165, c.Ticket}, {110, 1}, {10, 1}}));
    std::array<int32_t, 6> steps{};
    A->PlanCrisisStrategy(A, *Crisis, true, 2, steps);
    EXPECT_EQ(steps, c.Steps) << "ticket " << c.Ticket;
  }
}

TEST_F(CrisisAgendaTest, PlansWithoutOptionsAreAllPlaceholders) {
  const int32_t ph = OptPH;
  std::array<int32_t, 6> steps{};
  A->PlanCrisisStrategy(A, *Crisis, true, 2, steps);
  EXPECT_EQ(steps, (std::array<int32_t, 6>{ph, ph, ph, ph, ph, ph}));
  const int32_t side = AddStep("Side", [](TDiplomacyDef& d) { d.CrisisType = 2; }, true);
  C->PlanCrisisStrategy(A, *Crisis, false, 2, steps);
  EXPECT_EQ(steps, (std::array<int32_t, 6>{side, ph, ph, ph, ph, ph})) << "a third party plans two steps";
  // Without a placeholder there is nothing to fill gaps with, so the call must give up before it
  // writes to the caller's array.
  Option(OptPH)->Attributes = "*Other*";
  std::array<int32_t, 6> untouched{1, 2, 3, 4, 5, 6};
  A->PlanCrisisStrategy(A, *Crisis, true, 2, untouched);
  EXPECT_EQ(untouched, (std::array<int32_t, 6>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(testing::CountLogLinesWith({"TFaction.PlanCrisisStrategy", "no placeholder Plan found"}), 1);
}

}  // namespace
}  // namespace tolk
