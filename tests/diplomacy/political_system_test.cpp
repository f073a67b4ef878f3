// Tests of a faction's political positions on the demo scenario: the election counters, who may stand, the
// candidates' fitness and their shares, the end of a ruler's time, his succession, and the states kept in the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/dates.h"
#include "core/random.h"
#include "definitions/rulers.h"
#include "diplomacy/diplo_objects.h"
#include "diplomacy/diplomacy_defs.h"
#include "diplomacy/game_diplomacy.h"
#include "diplomacy/game_events.h"
#include "diplomacy/political_links.h"
#include "diplomacy/ruler_list.h"
#include "factions/attribute_values.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "map/region_common.h"
#include "settings/settings.h"
#include "settings/settings_loader.h"

namespace tolk {
namespace {

using testing::CountLogLines;
using testing::CountLogLinesWith;

// Demo government types: 0 elects both positions, 2 neither.
constexpr int32_t ElectiveGovernment = 0;
constexpr int32_t AppointedGovernment = 2;
constexpr int32_t ElectionMessageKind = 191 + 7;

// OnlyWord goes through this list to remove components, so a word lacking here would leave its
// component in the fitness and spoil the expected numbers.
const std::vector<std::string> ElectionWords = {
    "*eaTaxes*",       "*eaAntiSlavery*",      "*eaMilitarism*",         "*eaFreeTrade*",        "*eaMinorities*",
    "*eaWorldProjection*", "*eaColonialism*", "*eaOfficialOpposition*", "*eaOfficialCandidate*"};

// Every election word written alone (which removes its component) but the
// one given, written with its value; an empty value leaves that word out.
std::string OnlyWord(const std::string& kept, const std::string& value) {
  // For example, "*eaTaxes*" with "200" gives "*eaTaxes* 200|*eaAntiSlavery*|..." and counts the
  // taxes twice. With an empty value the word is left out and the taxes count once. Two empty
  // arguments match no word, so all nine components are removed and the fitness is 0.
  std::string text;
  for (const std::string& word : ElectionWords) {
    if (word == kept && value.empty()) continue;
    if (!text.empty()) text += "|";
    text += word == kept ? word + " " + value : word;
  }
  return text;
}

// Called from the fixture's initialiser list, so that the settings are loaded before the game is
// created and both are there before the constructor's body runs.
TGameSim& DemoGameWithModSettings(const std::string& mod) {
  LoadSettings(mod + "Settings");
  return CreateGameSim();
}

class PoliticalSystemTest : public testing::DemoGameTest {
 protected:
  // Loads the demo and then strips it of what would blur the results: its ruler definitions, the
  // rulers in office, unrest and colonies. Turn 100 lies well inside the default dates of AddDef,
  // which run from turn 1 to 1000.
  PoliticalSystemTest() : game_(DemoGameWithModSettings(Mod)) {
    loaded_ = testing::LoadDemoScenario(game_, Mod);
    ClearPreRolledDice();
    game_.CurrentTurn = 100;
    game_.IsTutorial = false;
    ardenia_ = game_.FindFactionByTag("ARD");
    // An incomplete setup ends here without touching null pointers; Ready() then fails the test at
    // its first assertion.
    if (!loaded_ || !ardenia_ || !game_.RulerDefs) return;
    game_.RulerDefs->Clear();
    for (int32_t f = 0; f < game_.Factions->Count(); ++f) game_.Factions->GetFaction(f)->Rulers->Clear();
    // Every region of the map is calm and content alike, so that the
    // faction's averages are these values whatever it holds.
    for (int32_t i = 0; i < game_.RegionCmns->Count(); ++i) {
      game_.RegionCmns->Get(i)->Militancy = 0;
      game_.RegionCmns->Get(i)->Contentment = 80;
    }
    // The hook is passed by address. The member is already initialised when this body runs, and
    // the destructor withdraws the pointer before the member is destroyed.
    political_links::SetLeadAreaHook(&noColonies_);
  }
  ~PoliticalSystemTest() override {
    political_links::SetLeadAreaHook(nullptr);
    ClearPreRolledDice();
  }

  bool Ready() const { return loaded_ && ardenia_ && game_.RulerDefs; }

  // A ruler of Ardenia available from turn 1 to the absolute end turn given.
  TRulerDef& AddDef(const std::string& name, int32_t position, int32_t seniority = 0, int32_t endTurn = 1000,
                    int32_t absEndTurn = 1000, int32_t remChance = 0, const std::string& tag = "ARD") {
    auto def = std::make_unique<TRulerDef>();
    // The count before the addition serves as UID, so the numbers run from 0 without gaps and
    // start again at 0 after the definitions are cleared.
    def->UID = game_.RulerDefs->Count();
    def->Name = name;
    def->Title = "Title of " + name;
    def->FactionTag = tag;
    def->Position = position;
    def->Seniority = seniority;
    def->IsActive = 1;
    def->StartDate = TurnToDate(1);
    def->EndDate = TurnToDate(endTurn);
    def->AbsEndDate = TurnToDate(absEndTurn);
    def->SetRemChanceEndDate(remChance);
    def->GovernmentType = ElectiveGovernment;
    // Taken before the pointer is moved into the list. The reference lets a test change the
    // definition afterwards and holds until the definitions are cleared.
    TRulerDef& ref = *def;
    game_.RulerDefs->Add(std::move(def));
    return ref;
  }

  // A d100 that rolls the value every time.
  static void RollAlways(int32_t value) {
    // The dice are filled with 2000 equal values and read from the start, so the tested code can
    // roll several times before the one roll that matters.
    PreRolledDice.assign(2000, value);
    PreRolledIndex = 0;
  }

  TGameSim& game_;
  bool loaded_ = false;
  TFaction* ardenia_ = nullptr;
  political_links::TLeadAreaHook noColonies_ = [](const TFaction&) { return political_links::TLeadAreaCounts{}; };
};

// ---- Counters ----

TEST_F(PoliticalSystemTest, ElectionCountersCountDownRestartAndAnswerByPosition) {
  ASSERT_TRUE(Ready());
  struct Case {
    const char* Name;
    int32_t Position, Counter;
    bool Due, PreAdvise;
  };
  const Case cases[] = {
      {"head of state at 0 is due", 0, 0, true, false},
      {"head of state at 1 is not", 0, 1, false, false},
      {"below 0 is not due", 0, -1, false, false},
      {"head of government at 0 is due", 1, 0, true, false},
      {"at the pre-advice value", 1, 2, false, true},
      {"one above it", 1, 3, false, false},
      {"one below it", 0, 1, false, false},
      {"another position never", 2, 0, false, false},
  };
  // The advice comes at exactly 2 turns before the election and the election at exactly 0; the
  // rows around both values show that neither test is a range.
  rulerElectionPreAdvise = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Both counters get the same value, so the answer for position 2 shows that an unknown
    // position is refused even when the counters stand at 0.
    ardenia_->NextElection0 = ardenia_->NextElection1 = c.Counter;
    EXPECT_EQ(ardenia_->IsElectionDue(c.Position), c.Due);
    EXPECT_EQ(ardenia_->IsElectionPreAdvise(c.Position), c.PreAdvise);
  }

  ardenia_->NextElection0 = 0;
  ardenia_->NextElection1 = 0;
  ResetLogger();
  // Takes one off the counter of position 0 alone, and 0 becomes -1: the counter does not stop or
  // restart by itself.
  ardenia_->ReduceElectionCounter(0);
  EXPECT_EQ(ardenia_->NextElection0, -1);
  EXPECT_EQ(ardenia_->NextElection1, 0);
  // Each position restarts with its own term, 96 turns for position 0 and 48 for position 1,
  // whatever the counter held before.
  ardenia_->RestartElectionCounter(0);
  ardenia_->RestartElectionCounter(1);
  EXPECT_EQ(ardenia_->NextElection0, 96);
  EXPECT_EQ(ardenia_->NextElection1, 48);
  ardenia_->SetNextElection(1, 7);
  // Position 2 has no counter. Setting, reducing and restarting it must leave both values as they
  // are, which the two checks after it confirm.
  ardenia_->SetNextElection(2, 9);
  ardenia_->ReduceElectionCounter(2);
  ardenia_->RestartElectionCounter(2);
  EXPECT_EQ(ardenia_->NextElection0, 96);
  EXPECT_EQ(ardenia_->NextElection1, 7);
  EXPECT_EQ(CountLogLinesWith({"Restarted Next Election Counter for Position:", " 1 ", "New value:", " 48"}), 1);
  EXPECT_EQ(CountLogLinesWith({"SetNextElection for Position:", " 1 ", "Turns:", " 7"}), 1);
}

// ---- Who may stand ----

TEST_F(PoliticalSystemTest, ADefinitionStandsForItsFactionItsPositionWithinItsDatesAndWhileActive) {
  ASSERT_TRUE(Ready());
  struct Case {
    const char* Name;
    std::function<void(TRulerDef&)> Change;
    int32_t Position;
    bool Available;
  };
  // Captured by value in the cases, which place the dates exactly on the current turn or one turn
  // beside it. Start and absolute end both include their own turn.
  const int32_t turn = game_.CurrentTurn;
  const Case cases[] = {
      {"as defined", [](TRulerDef&) {}, 0, true},
      {"another position", [](TRulerDef&) {}, 1, false},
      {"another faction", [](TRulerDef& d) { d.FactionTag = "VOL"; }, 0, false},
      {"the tag in other letters", [](TRulerDef& d) { d.FactionTag = "ard"; }, 0, true},
      {"starts this turn", [turn](TRulerDef& d) { d.StartDate = TurnToDate(turn); }, 0, true},
      {"starts next turn", [turn](TRulerDef& d) { d.StartDate = TurnToDate(turn + 1); }, 0, false},
      {"absolute end this turn", [turn](TRulerDef& d) { d.AbsEndDate = TurnToDate(turn); }, 0, true},
      {"absolute end last turn", [turn](TRulerDef& d) { d.AbsEndDate = TurnToDate(turn - 1); }, 0, false},
      {"inactive", [](TRulerDef& d) { d.IsActive = 0; }, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TRulerDef& def = AddDef(c.Name, 0);
    // The definition is changed after it was added. Those of earlier rows may stay in the list,
    // since IsRulerAvailable is asked about a single one.
    c.Change(def);
    EXPECT_EQ(ardenia_->IsRulerAvailable(def, c.Position), c.Available);
  }

  // The faction's own state rules over the definition's.
  TRulerDef& retired = AddDef("Retired", 0);
  // The definition still says active, so the state kept by the faction is the sole reason for the
  // refusal. The recalled ruler below shows the opposite case.
  ardenia_->SetRulerActiveState(retired.UID, 0);
  EXPECT_FALSE(ardenia_->IsRulerAvailable(retired, 0));
  TRulerDef& recalled = AddDef("Recalled", 0);
  recalled.IsActive = 0;
  ardenia_->SetRulerActiveState(recalled.UID, 1);
  EXPECT_TRUE(ardenia_->IsRulerAvailable(recalled, 0));
  ardenia_->SetRulerActiveState(recalled.UID, 0);
  EXPECT_FALSE(ardenia_->IsRulerAvailable(recalled, 0));
  // Three states were set for two rulers: the second state of the recalled one replaced the first
  // and did not add an entry.
  EXPECT_EQ(ardenia_->RulerActiveStates.Count(), 2);
}

TEST_F(PoliticalSystemTest, CandidatesAreAddedInListOrderWithoutClearingAndClearedByPosition) {
  ASSERT_TRUE(Ready());
  const TRulerDef& a = AddDef("Alda", 1);
  AddDef("Bren of Volskia", 1, 0, 1000, 1000, 0, "VOL");
  const TRulerDef& c = AddDef("Cato", 1);
  const TRulerDef& head = AddDef("Head", 0);
  ardenia_->FillCandidatesList(1);
  // Each entry is written as position and UID. Bren belongs to VOL and is missing, while Alda and
  // Cato keep the order of the definitions.
  EXPECT_EQ(ardenia_->Candidates.Serialize(), "1|" + std::to_string(a.UID) + "|1|" + std::to_string(c.UID) + "|");
  ardenia_->FillCandidatesList(0);
  ardenia_->FillCandidatesList(1);
  // Filling adds without looking at what is there: two from the first call, one head of state, and
  // the same two again make five.
  EXPECT_EQ(ardenia_->Candidates.Count(), 5);
  ardenia_->ClearCandidatesList(1);
  EXPECT_EQ(ardenia_->Candidates.Serialize(), "0|" + std::to_string(head.UID) + "|");

  ardenia_->LastElection.Add(a.UID, 40);
  ardenia_->LastElection.Add(head.UID, 100);
  ardenia_->LastElection.Add(c.UID, 60);
  // The list is keyed by ruler and holds no position, so the entries to remove are picked by the
  // position in each ruler's definition. The head of state's 100 stays.
  ardenia_->ClearLastElectionList(1);
  EXPECT_EQ(ardenia_->LastElection.Serialize(), std::to_string(head.UID) + "|100|");
}

// ---- Elections ----

TEST_F(PoliticalSystemTest, AnElectionElectsTheFittestAndLeavesTheSharesInPercent) {
  // An opposition value of 300 weighs the component 10 three times, giving a fitness of 30.
  // Against a fitness of 10 the total is 40 and the shares are 75 and 25 percent.
  ASSERT_TRUE(Ready());
  struct Case {
    const char* Name;
    std::vector<std::string> Values;  // of the opposition word, per candidate
    int32_t Winner;                   // index of the candidate elected
    std::vector<int32_t> Shares;
  };
  // With militancy 0 and contentment 80 the opposition counts 10.
  const Case cases[] = {
      {"30 against 10", {"300", "100"}, 0, {75, 25}},
      {"10 against 30", {"100", "300"}, 1, {25, 75}},
      {"a tie keeps the earlier", {"200", "200"}, 0, {50, 50}},
      {"a total of 0 shares nothing, the first is elected", {"", ""}, 0, {0, 0}},
      {"three of them", {"100", "100", "200"}, 2, {25, 25, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The rows share one Ardenia, so definitions, rulers, candidates, shares and messages of the
    // row before are cleared first; the UIDs then start at 0 again.
    game_.RulerDefs->Clear();
    ardenia_->Rulers->Clear();
    ardenia_->Candidates.Clear();
    ardenia_->LastElection.Clear();
    ardenia_->Events->Clear();
    const TRulerDef& head = AddDef("Head", 0);
    ardenia_->AssignRuler(head.UID, 0);
    std::vector<int32_t> uids;
    for (size_t i = 0; i < c.Values.size(); ++i) {
      TRulerDef& def = AddDef("Candidate " + std::to_string(i), 1);
      // An empty value removes the opposition word's component as well, which leaves a fitness of
      // 0 and so a total of 0 to divide by.
      def.ElectionAttributes = c.Values[i].empty() ? OnlyWord("", "") : OnlyWord("*eaOfficialOpposition*", c.Values[i]);
      uids.push_back(def.UID);
    }
    // An earlier election of the other position stays.
    ardenia_->LastElection.Add(head.UID, 100);
    ardenia_->FillCandidatesList(1);
    ardenia_->TriggerElection(1);

    ASSERT_NE(ardenia_->Rulers->GetByPosition(1), nullptr);
    EXPECT_EQ(ardenia_->Rulers->GetByPosition(1)->UID, uids[static_cast<size_t>(c.Winner)]);
    EXPECT_EQ(ardenia_->Rulers->GetByPosition(0)->UID, head.UID);
    // One entry per candidate and one more for the head of state, whose share from the other
    // election must survive this one.
    ASSERT_EQ(ardenia_->LastElection.Count(), static_cast<int32_t>(uids.size()) + 1);
    EXPECT_EQ(ardenia_->LastElection.GetValue(head.UID), 100);
    for (size_t i = 0; i < uids.size(); ++i) EXPECT_EQ(ardenia_->LastElection.GetValue(uids[i]), c.Shares[i]) << i;
    ASSERT_EQ(ardenia_->Events->Count(), 1);
    const TGameEvent* message = ardenia_->Events->GetEvent(0);
    EXPECT_EQ(message->EventType, ElectionMessageKind);
    EXPECT_EQ(message->Title, "strElectionWinner");
    EXPECT_EQ(message->Param2, "Title of Candidate " + std::to_string(c.Winner));
    EXPECT_EQ(message->Param3, "Candidate " + std::to_string(c.Winner));
  }
}

TEST_F(PoliticalSystemTest, AnElectionWithoutCandidatesChangesNothing) {
  ASSERT_TRUE(Ready());
  const TRulerDef& minister = AddDef("Minister", 1);
  ardenia_->AssignRuler(minister.UID, 1);
  ardenia_->LastElection.Add(minister.UID, 12);
  // The candidates list was not filled. The old shares of the position are cleared all the same,
  // but the minister keeps his place and no message is sent.
  ardenia_->TriggerElection(1);
  EXPECT_EQ(ardenia_->Rulers->GetByPosition(1)->UID, minister.UID);
  EXPECT_EQ(ardenia_->LastElection.Count(), 0);
  EXPECT_EQ(ardenia_->Events->Count(), 0);
  EXPECT_EQ(CountLogLines("No valid candidate to win the election. Something is suspicious! MaxFitness = -999"), 1);
}

TEST_F(PoliticalSystemTest, AnElectionWordWeighsItsComponentByItsValueRoundedToAWholeMultiple) {
  ASSERT_TRUE(Ready());
  // The taxes counted once: every other component removed.
  TRulerDef& once = AddDef("Once", 1);
  // Leaving the tax word out keeps its component at a single weight, which is the unit the rows
  // below are measured in.
  once.ElectionAttributes = OnlyWord("*eaTaxes*", "");
  const int32_t taxes = ardenia_->CalcCandidateFitness(once.UID);
  // A unit of 0 would let each row pass whatever its multiple, so the test insists on a real
  // figure first.
  ASSERT_GE(taxes, 33);
  struct Case {
    const char* Value;
    int32_t Times;
  };
  // The value is divided by 100 and rounded half to even: 150 is 1.5 and gives 2, 250 is 2.5 and
  // gives 2, 251 gives 3 and 50 gives 0.
  const Case cases[] = {{"200", 2}, {"150", 2}, {"149", 1}, {"250", 2}, {"251", 3},
                        {"50", 0},  {"51", 1},  {"100", 1}, {"", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("value ") + c.Value);
    TRulerDef& def = AddDef(std::string("Value ") + c.Value, 1);
    // OnlyWord leaves a word out when its value is empty, but here the word itself must be written
    // without one. The "x" holds the place until it is replaced.
    def.ElectionAttributes = OnlyWord("*eaTaxes*", "x");
    // "x" stands for the value; a word alone is written without it.
    def.ElectionAttributes.replace(def.ElectionAttributes.find(" x"), 2, *c.Value ? std::string(" ") + c.Value : "");
    EXPECT_EQ(ardenia_->CalcCandidateFitness(def.UID), c.Times * taxes);
  }
  EXPECT_EQ(CountLogLines("Once  Step 9\xB0: " + std::to_string(taxes)), 1);
}

TEST_F(PoliticalSystemTest, TheTaxesCountByTheirShareOfTheirBases) {
  ASSERT_TRUE(Ready());
  TRulerDef& def = AddDef("Taxes", 1);
  def.ElectionAttributes = OnlyWord("*eaTaxes*", "");
  // The income tax has no base outside total war: it counts 33 always.
  for (int32_t key = 0; key < 6; ++key)
    if (key != 4) {
      // The rates are worked with whole-number division, so a base under 3 would make a third of
      // it 0 and the rows would lose their meaning.
      ASSERT_GE(ardenia_->GetTaxBase(key), 3) << key;
    }
  struct Case {
    const char* Name;
    std::function<int32_t(int32_t)> Rate;  // of the base
    int32_t Component;
  };
  // Five taxes move together and the income tax adds its 33. At a third the sum is 6 x 33 = 198 of
  // 600, or 33 percent; one above it 5 x 66 + 33 = 363; one above two thirds 5 x 100 + 33 = 533,
  // or 89 percent.
  const Case cases[] = {
      {"all at a third", [](int32_t b) { return b / 3; }, 33},
      // 363 of 600 is 60.5 percent: halves go to the even neighbour.
      {"all one above a third", [](int32_t b) { return b / 3 + 1; }, 60},
      {"all at two thirds", [](int32_t b) { return 2 * b / 3; }, 60},
      {"all one above two thirds", [](int32_t b) { return 2 * b / 3 + 1; }, 89},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    for (int32_t key = 0; key < 6; ++key) ardenia_->Taxes.SetValue(key, c.Rate(ardenia_->GetTaxBase(key)), false, false);
    EXPECT_EQ(ardenia_->CalcCandidateFitness(def.UID), c.Component);
  }
}


TEST_F(PoliticalSystemTest, FreeTradeMeasuresTheFleetAgainstTheLargestAndIsNothingWithoutOne) {
  ASSERT_TRUE(Ready());
  TRulerDef& def = AddDef("Trader", 1);
  def.ElectionAttributes = OnlyWord("*eaFreeTrade*", "");
  TFaction* largest = nullptr;
  for (int32_t f = 0; f < game_.Factions->Count(); ++f) {
    TFaction* faction = game_.Factions->GetFaction(f);
    // Factions of another kind than 0 are passed over, since the fleet is measured against the
    // largest among the major ones. The first of equals is kept.
    if (faction->GetFactionKind() == 0 && (!largest || faction->GetCommerceShipsCount() > largest->GetCommerceShipsCount()))
      largest = faction;
  }
  ASSERT_NE(largest, nullptr);
  ASSERT_GT(largest->GetCommerceShipsCount(), 0);
  // The largest fleet is compared with itself, which gives the full 100.
  EXPECT_EQ(largest->CalcCandidateFitness(def.UID), 100);

  // No commerce ship anywhere: nothing to measure against.
  for (int32_t f = 0; f < game_.Factions->Count(); ++f) {
    TFaction* faction = game_.Factions->GetFaction(f);
    // Runs from the last group to the first, so that removing one does not shift the groups still
    // to be visited.
    for (int32_t g = faction->GroupCount() - 1; g >= 0; --g) {
      TGroup* group = faction->GetGroup(g);
      if (group->GetKind() == 2) faction->KillGroup(group, false);
    }
  }
  ASSERT_EQ(largest->GetCommerceShipsCount(), 0);
  ResetLogger();
  // The largest fleet now counts 0 ships. The component has to come out as 0 without an error in
  // the log from dividing by it.
  EXPECT_EQ(largest->CalcCandidateFitness(def.UID), 0);
  // No major faction at all either.
  for (int32_t f = 0; f < game_.Factions->Count(); ++f) game_.Factions->GetFaction(f)->SetFactionKind(1);
  EXPECT_EQ(largest->CalcCandidateFitness(def.UID), 0);
  EXPECT_EQ(CountLogLines("[Error"), 0);
}

TEST_F(PoliticalSystemTest, TheColonialAndOppositionComponentsFollowTheirFigures) {
  ASSERT_TRUE(Ready());
  TRulerDef& colonial = AddDef("Colonial", 1);
  colonial.ElectionAttributes = OnlyWord("*eaColonialism*", "");
  TRulerDef& candidate = AddDef("Official", 1);
  candidate.ElectionAttributes = OnlyWord("*eaOfficialCandidate*", "");
  struct Case {
    political_links::TLeadAreaCounts Areas;
    int32_t Component;
  };
  // Status 1 counts once, 2 to 4 twice, 0 not at all; 50 of 100 rounds to even.
  const Case cases[] = {{{0, 0, 0, 0, 0}, 0}, {{500, 49, 0, 0, 0}, 0}, {{0, 50, 0, 0, 0}, 0}, {{0, 51, 0, 0, 0}, 1},
                        {{0, 150, 0, 0, 0}, 2}, {{0, 0, 25, 25, 25}, 2}, {{0, 9000, 9000, 0, 0}, 100}};
  for (const Case& c : cases) {
    political_links::TLeadAreaHook hook = [&c](const TFaction&) { return c.Areas; };
    political_links::SetLeadAreaHook(&hook);
    EXPECT_EQ(ardenia_->CalcCandidateFitness(colonial.UID), c.Component);
  }
  // The hooks of the loop were local to each pass, so the fixture's own hook must be back before
  // the next fitness is worked out.
  political_links::SetLeadAreaHook(&noColonies_);
  // Militancy 0 and contentment 80: the official candidate counts 90.
  EXPECT_EQ(ardenia_->CalcCandidateFitness(candidate.UID), 90);
}

TEST_F(PoliticalSystemTest, MilitarismIsTheMeanFillOfTheLandAndNavalPools) {
  ASSERT_TRUE(Ready());
  TRulerDef& def = AddDef("General", 1);
  def.ElectionAttributes = OnlyWord("*eaMilitarism*", "");
  // Ardenia's pools hold about three times the units it has of each kind.
  for (int32_t g = 0; g < ardenia_->GroupCount(); ++g)
    for (int32_t u = 0; u < ardenia_->GetGroup(g)->Count(); ++u) {
      const int32_t uid = ardenia_->GetGroup(g)->GetUnit(u)->UnitType;
      // The pool size depends on the unit type alone, so a type met again in another group just
      // gets the same value a second time.
      ardenia_->ForcePools.SetValue(uid, 3 * ardenia_->GetUnitDefCount(uid, true), false, false);
    }
  int32_t measured = 0;
  for (int32_t f = 0; f < game_.Factions->Count(); ++f) {
    TFaction* faction = game_.Factions->GetFaction(f);
    SCOPED_TRACE(faction->GetFactionTag());
    int32_t land = 0, naval = 0;
    faction->GetForcePoolFill(land, naval);
    // Each fill is a percentage: their mean is the faction's militarism, so
    // that a word weighing it has a component to weigh long before the
    // pools hold five times their size.
    const int32_t expected = std::min(static_cast<int32_t>(std::nearbyint((land + naval) / 2.0)), 100);
    EXPECT_EQ(faction->CalcCandidateFitness(def.UID), expected);
    // Counts the factions whose mean is above 0 although their two fills together are under 500,
    // so the test cannot pass on empty or overfull pools alone.
    if (expected > 0 && land + naval < 500) ++measured;
  }
  // The demo's pools are partly filled: some faction has a militarism to weigh.
  EXPECT_GT(measured, 0);
}

TEST_F(PoliticalSystemTest, WorldProjectionCountsTheFactionsMilitaryItemsByBands) {
  ASSERT_TRUE(Ready());
  // The demo's military alliance is a "*Military*" item.
  constexpr int32_t MilitaryAlliance = 4;
  ASSERT_TRUE(GameDiplomacyDefs().Get(MilitaryAlliance)->HasAttrib("*Military*"));
  // The game keeps one item of an option each way between two factions:
  // Ardenia gets partners enough for fourteen.
  while (game_.Factions->Count() < 8) game_.Factions->AddFaction(TFaction::Create(game_.Factions, 1));
  // Eight factions leave seven partners for Ardenia, and one item each way with seven partners
  // makes the fourteen of the last band.
  std::vector<const TFaction*> partners;
  for (int32_t f = 0; f < game_.Factions->Count(); ++f)
    if (game_.Factions->GetFaction(f) != ardenia_) partners.push_back(game_.Factions->GetFaction(f));
  // The demo's own items would count too, so the list starts empty and the number of items is
  // known exactly.
  GameDiploObjects().Clear();
  TRulerDef& def = AddDef("Marshal", 1);
  def.ElectionAttributes = OnlyWord("*eaWorldProjection*", "");
  const std::vector<std::pair<int32_t, int32_t>> bands = {{0, 0},  {1, 25}, {2, 25},  {3, 50},  {5, 50},  {6, 75},
                                                          {8, 75}, {9, 90}, {10, 90}, {11, 100}, {14, 100}};
  // Declared outside the loop because the items stay in the game from band to band. The bands have
  // to be listed in rising order, as each one adds just the items still lacking.
  int32_t items = 0;
  for (const auto& [count, component] : bands) {
    SCOPED_TRACE(count);
    for (; items < count; ++items) {
      TDiploObjectStruc record;
      TDiploObject::ResetRecord(record);
      // Two items in a row share a partner: the even one goes from Ardenia to him, the odd one
      // back. Item 13, the last, belongs to partner 6.
      const TFaction* partner = partners[static_cast<size_t>(items / 2)];
      record.SenderUID = items % 2 == 0 ? ardenia_->UID : partner->UID;
      record.ReceiverUID = items % 2 == 0 ? partner->UID : ardenia_->UID;
      // Turn 100 lies between start and end, and the state is in effect, so the item is in force
      // when the fitness is worked out.
      record.StartTurn = 10;
      record.EndTurn = 1000;
      record.DefIndex = MilitaryAlliance;
      record.State = DiploInEffect;
      GameDiploObjects().AddNew(record);
    }
    EXPECT_EQ(ardenia_->CalcCandidateFitness(def.UID), component);
  }
}

// ---- The end of a ruler and his successor ----

TEST_F(PoliticalSystemTest, ARulerGoesByChanceAfterHisEndAndSurelyAfterHisAbsoluteEnd) {
  ASSERT_TRUE(Ready());
  struct Case {
    const char* Name;
    int32_t End, AbsEnd, Chance, Roll;
    bool Goes;
  };
  // A ruler goes when the roll is not above his chance, from the turn after his end on. After the
  // absolute end neither counts: chance 0 and a roll of 100 still end him.
  const int32_t t = game_.CurrentTurn;
  const Case cases[] = {
      {"before his end", t, t + 10, 100, 1, false},
      {"the first turn after his end, chance 100", t - 1, t + 10, 100, 100, true},
      {"chance 99 against a roll of 100", t - 1, t + 10, 99, 100, false},
      {"chance 99 against a roll of 99", t - 1, t + 10, 99, 99, true},
      {"chance 0 never", t - 1, t + 10, 0, 1, false},
      {"in his absolute end turn he stays", t - 5, t, 100, 1, false},
      {"the turn after his absolute end he goes", t - 5, t - 1, 0, 100, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const TRulerDef& def = AddDef(c.Name, 0, 0, c.End, c.AbsEnd, c.Chance);
    // A ruler who stayed in the row before would still hold the position, so the place is emptied
    // before the next one is assigned.
    ardenia_->Rulers->Clear();
    ardenia_->AssignRuler(def.UID, 0);
    RollAlways(c.Roll);
    EXPECT_EQ(ardenia_->CheckRulerDeath(0), c.Goes);
  }
  // Nobody on the position: nothing to end.
  EXPECT_FALSE(ardenia_->CheckRulerDeath(1));
}

TEST_F(PoliticalSystemTest, TheMostSeniorAvailableSuccessorTakesThePlaceAndTheOutgoingNeverReturns) {
  ASSERT_TRUE(Ready());
  const TRulerDef& old = AddDef("Old", 0, 1);
  // Seniority 999 is never chosen, not even at the end when no other successor is left.
  AddDef("Never", 0, 999);
  // The lowest number is the most senior, and the earlier of two equals comes first. The
  // minister's 0 would beat both but belongs to the other position.
  const TRulerDef& first = AddDef("First", 0, 5);
  AddDef("Second of the same seniority", 0, 5);
  AddDef("Minister", 1, 0);
  ardenia_->AssignRuler(old.UID, 0);
  ardenia_->ReplaceRuler(0);
  EXPECT_EQ(ardenia_->Rulers->GetByPosition(0)->UID, first.UID);
  EXPECT_EQ(ardenia_->RulerActiveStates.GetValue(old.UID), 0);
  // Shows that the 0 read before is a state really kept for the outgoing ruler and not just the
  // answer for an unknown key.
  EXPECT_TRUE(ardenia_->RulerActiveStates.HasKey(old.UID));
  ASSERT_EQ(ardenia_->Events->Count(), 1);
  EXPECT_EQ(ardenia_->Events->GetEvent(0)->Title, "strRulerPositionReplaced");
  EXPECT_EQ(ardenia_->Events->GetEvent(0)->Param3, "First");

  // The next succession passes the retired ruler over, though his dates fit and his seniority is lowest.
  ardenia_->ReplaceRuler(0);
  EXPECT_EQ(ardenia_->Rulers->GetByPosition(0)->Name, "Second of the same seniority");
  // Nobody is left below 999: the ruler stays.
  ardenia_->ReplaceRuler(0);
  EXPECT_EQ(ardenia_->Rulers->GetByPosition(0)->Name, "Second of the same seniority");
  EXPECT_EQ(CountLogLines("We failed to find a suitable replacement for the current RulerItem on this position:"), 1);
}

TEST_F(PoliticalSystemTest, ARetiredRulerStaysRetiredAfterTheFactionIsWrittenAndReadAgain) {
  ASSERT_TRUE(Ready());
  const TRulerDef& old = AddDef("Old", 0, 1);
  const TRulerDef& heir = AddDef("Heir", 0, 2);
  ardenia_->AssignRuler(old.UID, 0);
  ardenia_->ReplaceRuler(0);
  ASSERT_EQ(ardenia_->Rulers->GetByPosition(0)->UID, heir.UID);

  TFactionBlockContext context;
  TextLines lines;
  ASSERT_TRUE(ardenia_->Serialize(lines, context));
  // A separate list takes the copy, so the faction in the game is untouched and can be written a
  // second time below.
  TFactions copies(&game_);
  TFaction* read = copies.ReadFaction(lines, context);
  ASSERT_NE(read, nullptr);
  // The heir has no entry, because taking office sets no state; just the outgoing ruler was
  // marked.
  EXPECT_EQ(read->RulerActiveStates.Serialize(), std::to_string(old.UID) + "|0|");
  read->FillCandidatesList(0);
  // Both rulers' dates fit and both definitions are active, so it is the state read back that
  // keeps the old one from standing.
  EXPECT_EQ(read->Candidates.Serialize(), "0|" + std::to_string(heir.UID) + "|");

  // A block written before the states were kept ends its texts one slot
  // earlier: it reads, and every definition's own IsActive applies.
  ardenia_->RulerActiveStates.Clear();
  TextLines older;
  ASSERT_TRUE(ardenia_->Serialize(older, context));
  // With no states to keep, the block is written without their line, which gives it the shape of a
  // block from before.
  EXPECT_EQ(older.size() + 1, lines.size());
  TFactions olderCopies(&game_);
  TFaction* readOlder = olderCopies.ReadFaction(older, context);
  ASSERT_NE(readOlder, nullptr);
  EXPECT_EQ(readOlder->RulerActiveStates.Count(), 0);
  readOlder->FillCandidatesList(0);
  // Without states both definitions count by their own IsActive of 1, so the old ruler may stand
  // again beside the heir.
  EXPECT_EQ(readOlder->Candidates.Count(), 2);
}

}  // namespace
}  // namespace tolk
