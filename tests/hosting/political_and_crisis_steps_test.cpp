// Tests of the end-of-turn crisis and political steps on the demo scenario: when an economic crisis starts, spreads,
// goes on and ends, what it costs, how the positions are filled and elections come round, and that the same turn
// hosted twice gives the same game.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/dates.h"
#include "core/random.h"
#include "definitions/rulers.h"
#include "diplomacy/game_events.h"
#include "diplomacy/political_links.h"
#include "diplomacy/ruler_list.h"
#include "factions/attribute_values.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "map/region_common.h"
#include "settings/settings.h"
#include "settings/settings_loader.h"
#include "support/dice_seeds.h"

namespace tolk {
namespace {

using testing::CountLogLines;
using testing::CountLogLinesWith;

// The tests drive two steps of the host, CheckForInternalCrisis and CheckPoliticalSystem, and read
// the outcome from the factions' state, their events and the log. A case first reloads the game,
// then sets up Ardenia and Volskia, then fixes the dice, either to one constant roll or by a seed,
// and then calls the step; reloading later would wipe both setup and dice. EconomicCrisis carries
// the crisis through the tests: the start turn while it lasts, that turn negated once it has ended
// in its originator, and 0 for none.
constexpr int32_t Turn = 100;
// HasElection is expected to be true for rulers with government type 0 and false for those with
// type 2, so these two values decide between the election path and the succession path.
constexpr int32_t ElectiveGovernment = 0;
constexpr int32_t AppointedGovernment = 2;

// Settings, dice and the lead area hook live outside the game object, so they outlast a single
// test. The constructor sets them through Load, and tables of cases call Load again for each case
// so that none inherits the state of the one before.
class PoliticalAndCrisisStepsTest : public testing::DemoGameTest {
 protected:
  PoliticalAndCrisisStepsTest() { Load(); }
  ~PoliticalAndCrisisStepsTest() override {
    // The hook is a pointer to a member of this fixture and must be detached before that member is
    // destroyed.
    political_links::SetLeadAreaHook(nullptr);
    ClearPreRolledDice();
  }

  // A fresh root object with the demo scenario, no crisis ever, and the
  // major nations rich but free of inflation.
  void Load() {
    // The settings come first because the assignments further down override some of them; loading
    // later would put the file's values back.
    LoadSettings(Mod + "Settings");
    game_ = &CreateGameSim();
    loaded_ = testing::LoadDemoScenario(*game_, Mod);
    ClearPreRolledDice();
    ResetLogger();
    game_->CurrentTurn = Turn;
    game_->IsTutorial = false;
    rulEconomyMode = 2;
    rulPoliticalMode = 1;
    // The candidates stand two turns before a vote, as by default (the demo has them stand the month before).
    rulerElectionPreAdvise = 2;
    // The tables of the start test rest on these two values: 72 turns must pass since the last
    // start, and the average capital must exceed 2000. The starter's payment of 1000 is half of
    // the second value.
    iceMinDelayBeforeStart = 72;
    iceAvgCapitalStart = 2000;
    political_links::SetLeadAreaHook(&noColonies_);
    ardenia_ = game_->FindFactionByTag("ARD");
    volskia_ = game_->FindFactionByTag("VOL");
    // After a failed load the faction pointers may be null, so the setup stops here and the tests
    // assert Ready() before they use them.
    if (!Ready()) return;
    for (int32_t f = 0; f < game_->Factions->Count(); ++f) {
      TFaction* faction = game_->Factions->GetFaction(f);
      faction->EconomicCrisis = 0;
      faction->SetCapitalAsset(1000);
      faction->SetInflation(0);
      faction->Events->Clear();
    }
  }

  bool Ready() const { return loaded_ && ardenia_ && volskia_; }

  // Fills the queue of prepared rolls with one value and rewinds it, so a test need not know which
  // draw belongs to which faction, as long as the step makes no more than 2000 of them. It must
  // follow Load, which empties the queue.
  static void RollAlways(int32_t value) {
    PreRolledDice.assign(2000, value);
    PreRolledIndex = 0;
  }

  // Kind 0 marks a major nation. The political tests also use 1 for a minor one and 3 for tribal
  // lands.
  std::vector<TFaction*> Majors() const {
    std::vector<TFaction*> majors;
    for (int32_t f = 0; f < game_->Factions->Count(); ++f)
      if (game_->Factions->GetFaction(f)->GetFactionKind() == 0) majors.push_back(game_->Factions->GetFaction(f));
    return majors;
  }

  // Volskia started a crisis that many turns ago; Ardenia is rich and
  // inflated, so that it never escapes by the first test.
  void VolskianCrisisSince(int32_t turns) {
    // Escaping takes a capital die plus 500 that reaches the capital and an inflation die above
    // the inflation. At best 1000 + 500 = 1500 stays below 3000, and 100 does not exceed 100, so
    // the tariff and the trade attitude are left to decide.
    volskia_->EconomicCrisis = Turn - turns;
    ardenia_->SetCapitalAsset(3000);
    ardenia_->SetInflation(100);
  }

  // ---- Rulers ----
  TRulerDef& AddDef(const std::string& name, const std::string& tag, int32_t position, int32_t government,
                    const std::string& attributes = "") {
    auto def = std::make_unique<TRulerDef>();
    // The UID is the number of definitions already present, so after ClearRulers the definitions
    // get 0, 1, 2 in the order they are added. Some tests pass these numbers to AssignRuler
    // directly, so reordering their AddDef calls would assign the wrong person.
    def->UID = game_->RulerDefs->Count();
    def->Name = name;
    def->FactionTag = tag;
    def->Position = position;
    def->IsActive = 1;
    // The term runs from turn 1 to turn 1000 and so covers turn 100; a test that needs an expired
    // ruler moves one of the end dates afterwards.
    def->StartDate = TurnToDate(1);
    def->EndDate = TurnToDate(1000);
    def->AbsEndDate = TurnToDate(1000);
    def->GovernmentType = government;
    def->Attributes = attributes;
    // The reference is taken before the move, which leaves def null. The object itself does not
    // move, so callers can go on changing it until the definitions are cleared.
    TRulerDef& ref = *def;
    game_->RulerDefs->Add(std::move(def));
    return ref;
  }
  // Definitions and holders are cleared together, since UIDs start again from 0 and a ruler left
  // in office would share his number with a new definition.
  void ClearRulers() {
    game_->RulerDefs->Clear();
    for (int32_t f = 0; f < game_->Factions->Count(); ++f) game_->Factions->GetFaction(f)->Rulers->Clear();
  }

  TGameSim* game_ = nullptr;
  bool loaded_ = false;
  TFaction* ardenia_ = nullptr;
  TFaction* volskia_ = nullptr;
  // The initializer runs before the constructor's body, so Load can already pass its address. It
  // has to be a member, not a local of Load, because the hook is called later, during the steps.
  political_links::TLeadAreaHook noColonies_ = [](const TFaction&) { return political_links::TLeadAreaCounts{}; };
};

// ---- The start of a crisis ----

TEST_F(PoliticalAndCrisisStepsTest, ACrisisStartsOnlyLongEnoughAfterTheLastAndAboveTheAverageCapital) {
  ASSERT_TRUE(Ready());
  struct Case {
    const char* Name;
    int32_t CurrentTurn;
    int32_t LastStart;  // 0: no crisis ever; else the start of one that ended in Volskia
    int32_t AverageCapital;
    int32_t RollAboveHalfInflation;  // the roll, against half the inflation of the major nations
    bool Starts;
  };
  // The delay counts from the start of the last crisis, not from its end: 100 - 28 = 72 is enough,
  // 100 - 29 = 71 is not. With no crisis before, it counts from the beginning of the game. The
  // average capital must be above its threshold, while the roll may equal its limit.
  const Case cases[] = {
      {"never before, 72 turns into the game", 72, 0, 3000, -20, true},
      {"never before, 71 turns", 71, 0, 3000, -20, false},
      {"72 turns after the last", Turn, 28, 3000, -20, true},
      {"71 turns after the last", Turn, 29, 3000, -20, false},
      {"an average capital at the threshold", Turn, 28, 2000, -20, false},
      {"one above it", Turn, 28, 2001, -20, true},
      {"a roll at half the inflation", Turn, 28, 3000, 0, true},
      {"a roll one above it", Turn, 28, 3000, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Load();
    game_->CurrentTurn = c.CurrentTurn;
    const std::vector<TFaction*> majors = Majors();
    ASSERT_GE(majors.size(), 2u);
    // A negative value stands for a crisis that is over but whose start turn is still needed to
    // measure the delay.
    if (c.LastStart > 0) volskia_->EconomicCrisis = -c.LastStart;
    for (TFaction* major : majors) {
      major->SetCapitalAsset(c.AverageCapital);
      major->SetInflation(20);
    }
    // The limit is half the sum over all major nations, not half an average: with two majors at 20
    // each it is 20, so a roll of 20 starts a crisis and 21 does not.
    const int32_t half = static_cast<int32_t>(majors.size()) * 20 / 2;
    RollAlways(half + c.RollAboveHalfInflation);
    ResetLogger();
    ASSERT_TRUE(game_->Host->CheckForInternalCrisis());
    TFaction* starter = nullptr;
    int32_t started = 0;
    for (TFaction* major : majors)
      if (major->EconomicCrisis == game_->CurrentTurn) {
        starter = major;
        ++started;
      }
    EXPECT_EQ(started, c.Starts ? 1 : 0);
    EXPECT_EQ(CountLogLines("Crisis is starting from"), c.Starts ? 1 : 0);
    if (!starter) continue;
    // The ended crisis is forgotten; the starter pays half the threshold
    // (and may go on losing in the same turn) and gains 20 inflation.
    EXPECT_EQ(volskia_->EconomicCrisis == game_->CurrentTurn ? 1 : volskia_->EconomicCrisis, volskia_ == starter ? 1 : 0);
    EXPECT_LE(starter->GetCapitalAsset(), c.AverageCapital - 1000);
    // The start adds 20, and the crisis going on in the same step can take 5 off again, so 35 is
    // the lowest value allowed.
    EXPECT_GE(starter->GetInflation(), 20 + 20 - 5);
    // Every faction hears of it, at the top of its messages (under the
    // starter's own news of the crisis going on).
    for (int32_t f = 0; f < game_->Factions->Count(); ++f) {
      const TFaction* faction = game_->Factions->GetFaction(f);
      const TGameEvent* news = faction->Events->GetEvent(faction == starter && faction->Events->Count() > 1 ? 1 : 0);
      ASSERT_NE(news, nullptr);
      // Searching backwards from position 0 can match at the very start alone, so this checks the
      // key as a prefix and ignores what follows it.
      EXPECT_EQ(news->Title.rfind("strEcoCrisisStart", 0), 0u) << news->Title;
    }
  }
}

// ---- The end in its originator ----

TEST_F(PoliticalAndCrisisStepsTest, TheCrisisEndsInItsOriginatorOnlyAfterTwelveTurnsByChance) {
  ASSERT_TRUE(Ready());
  struct Case {
    const char* Name;
    int32_t Age, Roll;
    bool Ends;
  };
  // Two conditions must hold: an age of at least 12 turns, and a roll no higher than the age. At
  // 11 turns even a roll of 1 fails; at 12 turns a 12 passes and a 13 does not.
  const Case cases[] = {
      {"11 turns old, the lowest roll", 11, 1, false},
      {"12 turns old, a roll of 12", 12, 12, true},
      {"12 turns old, a roll of 13", 12, 13, false},
      {"40 turns old, a roll of 40", 40, 40, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Load();
    volskia_->EconomicCrisis = Turn - c.Age;
    volskia_->SetCapitalAsset(1000);
    volskia_->SetInflation(2);
    RollAlways(c.Roll);
    ASSERT_TRUE(game_->Host->CheckForInternalCrisis());
    if (c.Ends) {
      // The originator keeps its start turn with the sign turned, whereas a faction that caught
      // the crisis goes back to 0. The end also pays 250 capital and takes up to 5 inflation, here
      // 2 down to 0 and not below.
      EXPECT_EQ(volskia_->EconomicCrisis, -(Turn - c.Age));
      EXPECT_EQ(volskia_->GetCapitalAsset(), 1250);
      EXPECT_EQ(volskia_->GetInflation(), 0);
      EXPECT_EQ(CountLogLines("Crisis has stopped in originator"), 1);
    } else {
      EXPECT_EQ(volskia_->EconomicCrisis, Turn - c.Age);
      EXPECT_EQ(CountLogLines("Crisis has stopped in originator"), 0);
    }
  }
}

// ---- The spread ----

TEST_F(PoliticalAndCrisisStepsTest, TheTariffAndATradeAttitudeOfTwoKeepTheCrisisOut) {
  ASSERT_TRUE(Ready());
  struct Case {
    const char* Name;
    int32_t Tariff, Roll, TradeAttitude;
    bool Spreads;
  };
  // The crisis gets in when the roll is higher than the tariff, so a tariff of 100 stops every
  // roll of a hundred-sided die and a tariff of 0 stops none. A trade attitude of 2 keeps it out
  // even where the roll would have won.
  const Case cases[] = {
      {"a tariff of 100 against the highest roll", 100, 100, 0, false},
      {"a tariff of 99 against it", 99, 100, 0, true},
      {"a tariff of 0 against the lowest roll", 0, 1, 0, true},
      {"a tariff of 1 against it", 1, 1, 0, false},
      {"trade attitude 2 with no tariff", 0, 100, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Load();
    VolskianCrisisSince(3);
    ardenia_->SetTariffTax(c.Tariff);
    ardenia_->Attributes->SetAttribute20(c.TradeAttitude);
    RollAlways(c.Roll);
    ASSERT_TRUE(ardenia_->OwnsAnyRegion());
    ASSERT_TRUE(game_->Host->CheckForInternalCrisis());
    EXPECT_EQ(ardenia_->EconomicCrisis, c.Spreads ? Turn : 0);
  }
}

TEST_F(PoliticalAndCrisisStepsTest, ASpreadTakesHalfTheCapitalAtMostAndNeverMoreThanAThousand) {
  ASSERT_TRUE(Ready());
  struct Case {
    int32_t Capital, After, AILevel, InflationGain;
  };
  // The loss is half the capital, rounded down, with a ceiling of 1000: 2001 loses 1000 and keeps
  // 1001, 1999 loses 999 and keeps 1000. The inflation gained falls with the AI level: 5 at level
  // 0, 1 at level 1, nothing at level 2.
  const Case cases[] = {{3000, 2000, 0, 5}, {2001, 1001, 1, 1}, {2000, 1000, 2, 0},
                        {1999, 1000, 0, 5}, {1000, 500, 0, 5},  {1600, 800, 0, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Capital);
    Load();
    VolskianCrisisSince(3);
    ardenia_->SetCapitalAsset(c.Capital);
    ardenia_->SetTariffTax(0);
    ardenia_->AILevel = c.AILevel;
    ardenia_->SetMorale(50);
    const int32_t morale = ardenia_->GetMorale();
    const int32_t vp = ardenia_->GetVP();
    // A roll of 100 beats the tariff of 0 but not the inflation of 100, so the crisis spreads. It
    // is also above the 50 less tariff under which a crisis goes on costing capital, so the
    // spread's own loss is the whole change.
    RollAlways(100);
    ASSERT_TRUE(game_->Host->CheckForInternalCrisis());
    ASSERT_EQ(ardenia_->EconomicCrisis, Turn);
    EXPECT_EQ(ardenia_->GetCapitalAsset(), c.After);
    EXPECT_EQ(ardenia_->GetInflation(), 100 + c.InflationGain);
    EXPECT_EQ(ardenia_->GetMorale(), morale - 5);
    EXPECT_EQ(ardenia_->GetVP(), vp - 100);
    EXPECT_EQ(CountLogLinesWith({"Crisis has spread in", ardenia_->GetFactionName()}), 1);
  }
}

TEST_F(PoliticalAndCrisisStepsTest, ACrisisOfThisTurnDoesNotSpreadYet) {
  ASSERT_TRUE(Ready());
  VolskianCrisisSince(0);
  ardenia_->SetTariffTax(0);
  // With the same roll and no tariff a crisis three turns old does spread, so its age alone holds
  // it back here.
  RollAlways(100);
  ASSERT_TRUE(game_->Host->CheckForInternalCrisis());
  EXPECT_EQ(ardenia_->EconomicCrisis, 0);
}

TEST_F(PoliticalAndCrisisStepsTest, TheSpreadDrawsTheCapitalDieThenTheInflationDieThenTheTariffDie) {
  ASSERT_TRUE(Ready());
  // The seed fixes the first draws of the step, and they belong to Ardenia only while it heads the
  // faction list.
  ASSERT_EQ(game_->Factions->GetFaction(0), ardenia_);
  struct Case {
    const char* Name;
    std::vector<testing::DiceDraw> Draws;
    int32_t Capital;
    bool Spreads;
  };
  // Ardenia is the first faction asked: the first draws of the step are its own.
  const Case cases[] = {
      {"1000 + 500 reaches the capital, 100 beats the inflation: it escapes", {{1000, 1000}, {100, 100}}, 1500, false},
      {"the same draws against one more capital", {{1000, 1000}, {100, 100}}, 1501, true},
      {"999 + 500 falls short: the tariff die of 1 beats no tariff", {{1000, 999}, {100, 1}}, 1500, true},
      {"the inflation die at the inflation does not save it", {{1000, 1000}, {100, 50}}, 1500, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Load();
    volskia_->EconomicCrisis = Turn - 5;
    ardenia_->SetCapitalAsset(c.Capital);
    ardenia_->SetInflation(50);
    ardenia_->SetTariffTax(0);
    SetRandSeed(testing::SeedForDraws(c.Draws));
    ASSERT_TRUE(game_->Host->CheckForInternalCrisis());
    EXPECT_EQ(ardenia_->EconomicCrisis, c.Spreads ? Turn : 0);
  }
}

// ---- Its course and its end elsewhere ----

TEST_F(PoliticalAndCrisisStepsTest, TheCrisisGoesOnByTheTariffAndEndsElsewhereByItsAge) {
  ASSERT_TRUE(Ready());
  struct Case {
    const char* Name;
    int32_t OriginatorState;  // Volskia's
    int32_t Tariff, Roll;
    int32_t Capital, After, Inflation, InflationAfter;
    int32_t StateAfter;
  };
  // Ardenia has been in it for 10 turns. Going on, Volskia's crisis is 11
  // turns old and cannot end there; ended, it started 20 turns ago.
  const Case cases[] = {
      {"going on: 50 - 49 against a roll of 1", Turn - 11, 49, 1, 5000, 4750, 7, 2, Turn - 10},
      {"going on takes a tenth below 2500", Turn - 11, 0, 1, 2000, 1800, 3, 0, Turn - 10},
      {"not going on: 50 - 50", Turn - 11, 50, 1, 5000, 5000, 7, 7, Turn - 10},
      {"ending: 20 + 5 against 25", -(Turn - 20), 25, 25, 1000, 1250, 7, 2, 0},
      {"not ending: 20 + 5 against 26", -(Turn - 20), 25, 26, 1000, 1000, 7, 7, Turn - 10},
      {"ending: 20 + 0 against 20", -(Turn - 20), 2, 20, 1000, 1250, 3, 0, 0},
      {"not ending: 20 + 0 against 21", -(Turn - 20), 2, 21, 1000, 1000, 3, 3, Turn - 10},
      {"ending: 20 + 1 against 21", -(Turn - 20), 3, 21, 1000, 1250, 3, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Load();
    volskia_->EconomicCrisis = c.OriginatorState;
    ardenia_->EconomicCrisis = Turn - 10;
    ardenia_->SetTariffTax(c.Tariff);
    ardenia_->SetCapitalAsset(c.Capital);
    ardenia_->SetInflation(c.Inflation);
    RollAlways(c.Roll);
    ASSERT_TRUE(game_->Host->CheckForInternalCrisis());
    EXPECT_EQ(ardenia_->EconomicCrisis, c.StateAfter);
    EXPECT_EQ(ardenia_->GetCapitalAsset(), c.After);
    EXPECT_EQ(ardenia_->GetInflation(), c.InflationAfter);
  }
}

TEST_F(PoliticalAndCrisisStepsTest, NothingHappensBelowEconomyModeTwoOrInATutorial) {
  ASSERT_TRUE(Ready());
  for (const bool tutorial : {false, true}) {
    Load();
    // Each pass switches off one condition and leaves the other as needed, so a missing check on
    // either would show up as a spread.
    rulEconomyMode = tutorial ? 2 : 1;
    game_->IsTutorial = tutorial;
    VolskianCrisisSince(3);
    ardenia_->SetTariffTax(0);
    RollAlways(100);
    ResetLogger();
    ASSERT_TRUE(game_->Host->CheckForInternalCrisis());
    EXPECT_EQ(ardenia_->EconomicCrisis, 0);
    // The step still reports success, but it leaves before writing its opening log line.
    EXPECT_EQ(CountLogLines("Starting CheckForInternalCrisis"), 0);
  }
}

// ---- The political system ----

TEST_F(PoliticalAndCrisisStepsTest, EmptyPositionsTakeTheLastGenericRulerOfTheFactionsKind) {
  ASSERT_TRUE(Ready());
  ClearRulers();
  // This definition takes UID 0 and carries no generic word, so the fallback to UID 0 can be told
  // apart from a real match.
  AddDef("Nobody", "", 0, AppointedGovernment);
  AddDef("First major", "", 0, AppointedGovernment, "*GenericRulerMajor*");
  // Of two definitions with the major word the later one wins. Its attributes also hold the minor
  // word, so the same definition serves Volskia once that is made a minor nation.
  const TRulerDef& major = AddDef("Last major", "", 0, AppointedGovernment, "*GenericRulerMajor*|*GenericRulerMinor*");
  const TRulerDef& cabinet = AddDef("Cabinet", "", 1, AppointedGovernment, "*GenericPMVMajor*");
  ardenia_->SetFactionKind(0);
  volskia_->SetFactionKind(1);
  ASSERT_TRUE(game_->Host->CheckPoliticalSystem());
  EXPECT_EQ(ardenia_->Rulers->GetByPosition(0)->UID, major.UID);
  EXPECT_EQ(ardenia_->Rulers->GetByPosition(1)->UID, cabinet.UID);
  EXPECT_EQ(volskia_->Rulers->GetByPosition(0)->UID, major.UID);
  // No minor cabinet word: the definition of UID 0.
  EXPECT_EQ(volskia_->Rulers->GetByPosition(1)->UID, 0);

  // Tribal lands without a stack have no government to fill; with one they do.
  const TRulerDef& tribal = AddDef("Elders", "", 0, AppointedGovernment, "*GenericRulerTribal*");
  // The pass with stacks has to come first: the game is not reloaded in between, and the second
  // pass destroys the stacks for good.
  for (const bool withStack : {true, false}) {
    SCOPED_TRACE(withStack);
    volskia_->Rulers->Clear();
    volskia_->SetFactionKind(3);
    // Counting down keeps the remaining indices valid while groups leave the list.
    if (!withStack)
      for (int32_t g = volskia_->GroupCount() - 1; g >= 0; --g) {
        TGroup* group = volskia_->GetGroup(g);
        volskia_->KillGroup(group, false);
      }
    ASSERT_EQ(volskia_->GroupCount() > 0, withStack);
    ASSERT_TRUE(game_->Host->CheckPoliticalSystem());
    if (withStack) {
      ASSERT_NE(volskia_->Rulers->GetByPosition(0), nullptr);
      EXPECT_EQ(volskia_->Rulers->GetByPosition(0)->UID, tribal.UID);
    } else {
      EXPECT_EQ(volskia_->Rulers->Count(), 0);
    }
  }
}

TEST_F(PoliticalAndCrisisStepsTest, WithoutAnyRulerDefinitionAnEmptyPositionStaysEmpty) {
  ASSERT_TRUE(Ready());
  ClearRulers();
  ASSERT_TRUE(game_->Host->CheckPoliticalSystem());
  EXPECT_EQ(ardenia_->Rulers->Count(), 0);
  // Ardenia has two positions to fill, 0 and 1, and each reports its own failure. The fallback to
  // UID 0 needs at least one definition, so no lookup is tried.
  EXPECT_GE(CountLogLinesWith({ardenia_->GetFactionName(), "No generic ruler for position"}), 2);
  EXPECT_EQ(CountLogLines("Could not get ruler def from DB"), 0);
}

TEST_F(PoliticalAndCrisisStepsTest, ACounterOfThreeComesToAnElectionThatRestartsIt) {
  ASSERT_TRUE(Ready());
  struct Case {
    int32_t Position, Restart;
  };
  for (const Case& c : {Case{0, 96}, Case{1, 48}}) {
    SCOPED_TRACE(c.Position);
    Load();
    ClearRulers();
    const TRulerDef& head = AddDef("Head", "ARD", 0, ElectiveGovernment);
    AddDef("Minister", "ARD", 1, ElectiveGovernment);
    const TRulerDef& candidate = AddDef("Candidate", "ARD", c.Position, ElectiveGovernment);
    ardenia_->AssignRuler(head.UID, 0);
    ardenia_->AssignRuler(1, 1);
    ASSERT_TRUE(ardenia_->HasElection(c.Position));
    // The other position's election is far off.
    ardenia_->NextElection0 = ardenia_->NextElection1 = 50;
    ardenia_->SetNextElection(c.Position, 3);
    // A reference to the field itself, so each comparison in the loop sees the value the step has
    // just written.
    int32_t& counter = c.Position == 0 ? ardenia_->NextElection0 : ardenia_->NextElection1;
    // The counter drops by one per call, and the election is held by the call that finds it at 0,
    // so a counter of 3 takes four calls. Candidates are gathered when it reaches 2, the advance
    // notice set in Load, and move to LastElection with the vote.
    const std::vector<int32_t> counters = {2, 1, 0, c.Restart};
    for (size_t step = 0; step < counters.size(); ++step) {
      SCOPED_TRACE(step);
      ASSERT_TRUE(game_->Host->CheckPoliticalSystem());
      EXPECT_EQ(counter, counters[step]);
      // Gathered at 2, kept until the election.
      const bool gathered = step < 3;
      EXPECT_EQ(ardenia_->Candidates.Count() > 0, gathered);
      EXPECT_EQ(ardenia_->LastElection.Count() > 0, !gathered);
    }
    // Head and candidate (head of state), or minister and candidate: the
    // candidate stands second and wins only on a higher fitness; both share.
    EXPECT_EQ(ardenia_->LastElection.Count(), 2);
    EXPECT_TRUE(ardenia_->LastElection.HasKey(candidate.UID));
    EXPECT_NE(ardenia_->Rulers->GetByPosition(c.Position), nullptr);
  }
}

TEST_F(PoliticalAndCrisisStepsTest, PoliticalModeZeroOrATutorialMovesNothing) {
  ASSERT_TRUE(Ready());
  for (const bool tutorial : {false, true}) {
    Load();
    rulPoliticalMode = tutorial ? 1 : 0;
    game_->IsTutorial = tutorial;
    ClearRulers();
    // This ruler would fill the empty position if the step ran, and the counter of 3 would drop to
    // 2, so both checks below can detect a step that was not skipped.
    AddDef("Generic", "", 0, ElectiveGovernment, "*GenericRulerMajor*");
    ardenia_->NextElection0 = 3;
    ASSERT_TRUE(game_->Host->CheckPoliticalSystem());
    EXPECT_EQ(ardenia_->NextElection0, 3);
    EXPECT_EQ(ardenia_->Rulers->Count(), 0);
  }
}

TEST_F(PoliticalAndCrisisStepsTest, AnAppointedRulerPastHisEndIsReplacedByHisSuccessor) {
  ASSERT_TRUE(Ready());
  ClearRulers();
  TRulerDef& old = AddDef("Old", "ARD", 0, AppointedGovernment);
  // The absolute end lies one turn back, so the ruler has to go without depending on a roll. The
  // next seniority, 2 after 1, marks the heir.
  old.AbsEndDate = TurnToDate(Turn - 1);
  old.Seniority = 1;
  TRulerDef& heir = AddDef("Heir", "ARD", 0, AppointedGovernment);
  heir.Seniority = 2;
  AddDef("Minister", "ARD", 1, AppointedGovernment);
  ardenia_->AssignRuler(old.UID, 0);
  // UID 2 is the minister, added third. He is still within his term and must keep position 1 while
  // position 0 changes hands.
  ardenia_->AssignRuler(2, 1);
  ASSERT_FALSE(ardenia_->HasElection(0));
  ASSERT_TRUE(game_->Host->CheckPoliticalSystem());
  EXPECT_EQ(ardenia_->Rulers->GetByPosition(0)->UID, heir.UID);
  EXPECT_EQ(ardenia_->Rulers->GetByPosition(1)->Name, "Minister");
  EXPECT_EQ(CountLogLines("Ending CheckPoliticalSystem"), 1);
}

// ---- The same turn twice ----

TEST_F(PoliticalAndCrisisStepsTest, TheSameStepsFromTheSameGameAndSeedGiveTheSameGame) {
  ASSERT_TRUE(Ready());
  std::vector<std::string> files;
  for (int run = 0; run < 2; ++run) {
    Load();
    ClearRulers();
    TRulerDef& old = AddDef("Old", "ARD", 0, AppointedGovernment);
    // The ordinary end has passed but the absolute one is still at turn 1000, so his removal is a
    // matter of a 50 percent chance and the political step depends on the dice too.
    old.EndDate = TurnToDate(Turn - 1);
    old.SetRemChanceEndDate(50);
    AddDef("Heir", "ARD", 0, AppointedGovernment);
    ardenia_->AssignRuler(old.UID, 0);
    // Volskia in crisis for long: every draw of the step is made.
    volskia_->EconomicCrisis = Turn - 30;
    for (TFaction* major : Majors()) major->SetCapitalAsset(2500);
    // Seeding comes after the whole setup and right before the steps, so both runs begin at the
    // same point of the random sequence.
    SetRandSeed(12345);
    ASSERT_TRUE(game_->Host->CheckForInternalCrisis());
    ASSERT_TRUE(game_->Host->CheckPoliticalSystem());
    std::string text;
    ASSERT_TRUE(game_->Serialize(text));
    files.push_back(text);
  }
  // The complete serialized game is compared, so a difference in a field that no other test looks
  // at shows up as well, as does state carried over from the first run.
  EXPECT_EQ(files[0], files[1]);
}

}  // namespace
}  // namespace tolk
