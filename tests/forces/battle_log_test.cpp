// The battle channel, the narrative and its weights, the combat counters, the two sides' measures, the player's battle feedback, and the victory points and battle morale an action moves, on two stacks of the demo's factions at war.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "battles/battle_display_links.h"
#include "battles/battle_engine.h"
#include "battles/battle_log.h"
#include "core/local_strings.h"
#include "core/log.h"
#include "core/random.h"
#include "diplomacy/battle_summary.h"
#include "factions/faction.h"
#include "factions/faction_history.h"
#include "forces/battle_fixture.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "map/region_common.h"
#include "settings/settings.h"
#include "support/dice_seeds.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLinesWith;
using testing::SeedForDraws;

// Calls the battle engine, its log, narrative and measuring functions directly on two opposing
// stacks, without running a whole battle. The fixture lists both stacks, clears both sides'
// summaries and switches the fog off, so that each test starts from known figures; a second
// fixture derived from it replaces the display and sound hooks with recorders. Tests put events or
// counters in first, make the call, then read back the game, the summaries or the recorders. Where
// a die decides, the display generator is seeded beforehand so that the expected result is known.
// Rules and settings are globals here, so several tests put them back by hand when they end.
class BattleLogTest : public testing::BattleFixture {
 protected:
  BattleLogTest() {
    // A constructor cannot end a test with an ASSERT. It leaves early when the world was not
    // built, because the pointers below may be null, and the test's own ASSERT_TRUE(Ready()) then
    // reports the failure.
    if (!Ready()) return;
    stacks_.Add(attackers_);
    stacks_.Add(defenders_);
    ardenia_->BattleSummary->Reset();
    volskaya_->BattleSummary->Reset();
    FoWActivated = false;
  }

  // Builds the expected line from the same localized template that the narrative uses, so the
  // tests check the choice of template and its values and do not depend on the wording of the
  // text.
  static std::string Filled(const std::string& key, const std::vector<std::string>& values) {
    return FormatLocal(Localize(key), values);
  }

  TListGroups stacks_{false};
};

// ---- The battle channel ----

TEST_F(BattleLogTest, EachEngineStartsTheBattleFileAfreshThenAppends) {
  ASSERT_TRUE(Ready());
  testing::TempFolder temp;
  // The old content must be there before the first log call, or the test could not tell a fresh
  // start of the file from an append.
  temp.Write("Logs/!BattleLog.txt", "a battle of an earlier run\r\n");
  LogFileNames[ChannelBattle] = temp.Root + "Logs\\!BattleLog.txt";
  // The items of a log line are joined by a space: the text and the region number come out as
  // "Battle in" followed by the number.
  BattleLog(*engine_, {"Battle in", region_}, LogReporting, true);
  BattleLog(*engine_, {"Round:", 1}, LogReporting, true);
  std::string text = temp.Read("Logs/!BattleLog.txt");
  EXPECT_EQ(text.find("earlier run"), std::string::npos);
  EXPECT_NE(text.find("Battle in " + std::to_string(region_)), std::string::npos);
  EXPECT_NE(text.find("Round: 1"), std::string::npos);
  // The flag belongs to the engine: its first line replaces the file and clears the flag, and its
  // later lines are appended. A new engine has the flag set again, so its first line wipes the
  // rounds of the battle before.
  EXPECT_FALSE(engine_->FirstLogLine);

  TBattleEngine next(game_.Host.get());
  EXPECT_TRUE(next.FirstLogLine);
  BattleLog(next, {"Next battle"}, LogReporting, true);
  text = temp.Read("Logs/!BattleLog.txt");
  EXPECT_EQ(text.find("Round: 1"), std::string::npos);
  EXPECT_NE(text.find("Next battle"), std::string::npos);
  // Clears the redirected name, so that later battle lines do not go to this test's temporary
  // folder.
  LogFileNames[ChannelBattle].clear();
}

TEST_F(BattleLogTest, TheEngineKnowsItsOwnerAndItsDebugModeFromItsCreation) {
  ASSERT_TRUE(Ready());
  EXPECT_EQ(engine_->Host, game_.Host.get());
  EXPECT_EQ(engine_->Sim, &game_);
  EXPECT_EQ(engine_->FullDebugAtCreation, 0);
  // The debug mode is copied into the engine when it is created. The fixture's engine was built
  // with the mode off and shows 0, while one built after this line shows 1.
  FullDebug = true;
  TBattleEngine debugging(game_.Host.get());
  EXPECT_EQ(debugging.FullDebugAtCreation, 1);
  FullDebug = false;
  EXPECT_EQ(CountLogLinesWith({"TBattleEngine.Create, Owner is not the Host"}), 0);
  // An engine without a host can still be created: it logs one critical line and leaves Sim null.
  // The count of 0 just before shows that the line comes from this engine and not from the two
  // with a host.
  TBattleEngine orphan(nullptr);
  EXPECT_EQ(CountLogLinesWith({"[Critical ]", "TBattleEngine.Create, Owner is not the Host"}), 1);
  EXPECT_EQ(orphan.Sim, nullptr);
}

// ---- The narrative ----

TEST_F(BattleLogTest, EveryEventCodeWeighsAsTheNarrativeTableSays) {
  const std::vector<std::pair<std::vector<int32_t>, int32_t>> table = {
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 24, 25, 54, 56, 57, 58, 59, 60, 61}, 50},
      {{13, 14, 15, 16, 17, 18, 19, 20, 21, 26}, 5},
      {{22, 23, 27, 50, 51}, 10},
      {{52, 53, 55}, 20},
      {{0, 28, 49, 62, -1}, 0},
  };
  // The last row of the table holds codes that weigh nothing, among them -1, so an unlisted code
  // gives 0 and is no error.
  for (const auto& [codes, weight] : table)
    for (const int32_t code : codes) EXPECT_EQ(BattleEventWeight(code), weight) << code;
  EXPECT_EQ(BattleEventTemplateKey(9), "strCbtEventUnitDestroyed");
  EXPECT_EQ(BattleEventTemplateKey(27), "strCbtEventDevastatingHit");
  EXPECT_EQ(BattleEventTemplateKey(50), "");
}

// With nothing to tell, one of six openings, land or sea, by a display die.
TEST_F(BattleLogTest, AnEmptyNarrativeGivesAnOpeningLineOfTheBattlesKind) {
  ASSERT_TRUE(Ready());
  for (const int32_t roll : {1, 3, 6}) {
    for (const int32_t kind : {0, 2}) {
      SCOPED_TRACE(std::to_string(roll) + "/" + std::to_string(kind));
      // Picks a display seed whose next die of 6 gives the wanted roll; the roll is also the
      // number at the end of the template's key.
      DisplayRandom().Seed = SeedForDraws({{6, roll}});
      std::string line;
      BattleNarrative("2", "Ardenia", line, kind);
      const std::string key = (kind == 0 ? "strCbtEventLandNone" : "strCbtEventNavNone") + std::to_string(roll);
      EXPECT_EQ(line, Filled(key, {"2", "Ardenia"}));
    }
  }
}

// One entry is drawn by weight and told once; tickets 0..4 of 55 fall on the
// weight-5 entry listed first, ticket 5 on the weight-50 one.
TEST_F(BattleLogTest, TheNarrativeDrawsOneEventByWeightAndTellsItOnce) {
  ASSERT_TRUE(Ready());
  struct Case {
    int32_t roll, code;
  } cases[] = {{5, cbtEventWindGauge}, {6, cbtEventUnitDestroyed}, {55, cbtEventUnitDestroyed}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.roll);
    // Removes the entry left by the case before. With it still listed the weights would no longer
    // add up to 5 + 50 = 55, and the seeded die would not match.
    game_.CombatEvents.Clear();
    AddBattleEvent(game_, cbtEventWindGauge, 0, "Volskaya", "VOL Sail Squadron");
    AddBattleEvent(game_, cbtEventUnitDestroyed, 0, "Ardenia", "1st Line Brigade");
    // A die of 6 is drawn before the die of 55, so the seed must allow for both in this order. The
    // ticket is the roll less one: roll 5 is ticket 4, the last of the wind entry, and roll 6 is
    // ticket 5, the first of the destroyed unit.
    DisplayRandom().Seed = SeedForDraws({{6, 0}, {55, c.roll}});
    std::string line;
    BattleNarrative("1", "Ardenia", line, 0);
    const bool wind = c.code == cbtEventWindGauge;
    // The round in the line is the event's own, 0, and not the "1" handed to the call.
    EXPECT_EQ(line, Filled(BattleEventTemplateKey(c.code),
                           {"0", wind ? "Volskaya" : "Ardenia", wind ? "VOL Sail Squadron" : "1st Line Brigade"}));
    ASSERT_EQ(game_.CombatEvents.Count(), 1);
    EXPECT_NE(game_.CombatEvents.Keys().Get(0), c.code);
  }
}

TEST_F(BattleLogTest, CommitmentEventsTellFourFieldsAndAirEventsAreUsedUpSilently) {
  ASSERT_TRUE(Ready());
  game_.CombatEvents.Clear();
  // An entry is one text with its fields split by bars: the round, the faction, then the names.
  // This kind has four fields where the usual one has three. As the sole entry it is drawn
  // whatever the die shows, so no seed is needed.
  game_.CombatEvents.Add(cbtEventCommitHelp, "0|Ardenia|Mariscia|I Corps");
  std::string line;
  BattleNarrative("1", "Ardenia", line, 0);
  EXPECT_EQ(line, Filled("strCbtEventCommitHelp", {"0", "Ardenia", "Mariscia", "I Corps"}));
  EXPECT_EQ(game_.CombatEvents.Count(), 0);

  game_.CombatEvents.Add(55, "0|Ardenia|Escadrille");
  DisplayRandom().Seed = SeedForDraws({{6, 4}});
  // Code 55 has a weight and so is drawn and removed, but it gives no line of its own. The opening
  // takes its place, filled with the round and faction passed to this call.
  BattleNarrative("1", "Ardenia", line, 0);
  EXPECT_EQ(line, Filled("strCbtEventLandNone4", {"1", "Ardenia"}));
  EXPECT_EQ(game_.CombatEvents.Count(), 0);
}

TEST_F(BattleLogTest, TheDamageCircumstancesAreRecordedOncePerRound) {
  ASSERT_TRUE(Ready());
  game_.CombatEvents.Clear();
  AddBattleEventOnce(game_, cbtEventOutofAmmo, 1, "Ardenia", "1st Line Brigade");
  // Dropped although the faction differs: an entry of this code for round 1 is already there. The
  // plain add below does not look for duplicates, so the count is 1 + 2 = 3 and the first entry
  // remains Ardenia's.
  AddBattleEventOnce(game_, cbtEventOutofAmmo, 1, "Volskaya", "1st Line Brigade");
  AddBattleEvent(game_, cbtEventCriticalHit, 1, "Volskaya", "Line Infantry");
  AddBattleEvent(game_, cbtEventCriticalHit, 1, "Volskaya", "Line Infantry");
  ASSERT_EQ(game_.CombatEvents.Count(), 3);
  EXPECT_EQ(game_.CombatEvents.Values()[0], "1|Ardenia|1st Line Brigade");
}

// ---- The combat counters ----

TEST_F(BattleLogTest, ACounterIsWrittenIntoBothSidesLogs) {
  ASSERT_TRUE(Ready());
  TUnit* unit = attackers_->GetUnit(0);
  TBattleLog& own = *ardenia_->BattleSummary->BattleLog;
  TBattleLog& opposing = *volskaya_->BattleSummary->BattleLog;
  // The entry for the unit and round must exist before anything is counted. The same unit is
  // entered as own in its faction's log and as opposing in the enemy's, and the last argument
  // tells the two apart.
  ASSERT_TRUE(own.AddUnitInfo(unit, 0, true));
  ASSERT_TRUE(opposing.AddUnitInfo(unit, 0, false));
  CountBattleCounter(*unit, volskaya_, 0, cbtCntEnemyDestroyed, 1);
  CountBattleCounter(*unit, volskaya_, 0, cbtCntRoll, 7);
  CountBattleDamage(*unit, volskaya_, 0, cbtTotHitsDealt, 3);
  for (TBattleLog* log : {&own, &opposing}) {
    const TBattleLogUnitInfo* info = log->FindUnitInfo(unit, 0, log == &own);
    ASSERT_NE(info, nullptr);
    // Counters holds the sum of the amounts and Updates the number of writes: one roll of 7 leaves
    // 7 and 1.
    EXPECT_EQ(info->Counters[31], 1);
    EXPECT_EQ(info->Counters[26], 7);
    EXPECT_EQ(info->Updates[26], 1);
    EXPECT_EQ(info->HitsInflicted, 3);
  }
  // Round 1 has no entry yet: nothing is written, nothing fails.
  CountBattleCounter(*unit, volskaya_, 1, cbtCntRoll, 7);
  // Counting does not create the missing entry, so a round that was not set up stays absent.
  EXPECT_EQ(own.FindUnitInfo(unit, 1, true), nullptr);
  // 33 is not a valid counter. The call goes to both sides' logs and each one reports it, hence
  // two lines.
  CountBattleCounter(*unit, volskaya_, 0, 33, 1);
  EXPECT_EQ(CountLogLinesWith({"TBattleLog.UpdateUnitCbtFlag", "Erroneous CbtFlag", "33"}), 2);
}

// ---- The two sides' measures ----

TEST_F(BattleLogTest, TheStrongestStacksAndTheStrengthsOfEachSide) {
  ASSERT_TRUE(Ready());
  TGroup* second = volskaya_->CreateUnitInRegion(region_, VolLightBattalion, false, false);
  ASSERT_NE(second, nullptr);
  stacks_.Add(second);
  // The two Volskayan stacks must differ in power, or the choice of the strongest would depend on
  // their order in the list.
  ASSERT_GT(defenders_->GetPower(), second->GetPower());
  EXPECT_EQ(StrongestEnemyGroup(ardenia_->UID, stacks_), defenders_);
  EXPECT_EQ(StrongestAlliedGroup(ardenia_->UID, stacks_), attackers_);
  EXPECT_EQ(StrongestAlliedGroup(volskaya_->UID, stacks_), defenders_);
  EXPECT_EQ(StrongestEnemyGroup(volskaya_->UID, stacks_), attackers_);
  EXPECT_EQ(AlliedStrength(ardenia_->UID, stacks_, false), attackers_->GetTotalMen());
  EXPECT_EQ(EnemyStrength(ardenia_->UID, stacks_, false), defenders_->GetTotalMen() + second->GetTotalMen());
  // With the last argument true the men are not counted, and these land stacks give 0.
  EXPECT_EQ(EnemyStrength(ardenia_->UID, stacks_, true), 0);
  TListGroups alone(false);
  alone.Add(attackers_);
  EXPECT_EQ(StrongestEnemyGroup(ardenia_->UID, alone), nullptr);
}

TEST_F(BattleLogTest, ThePlayersPowerRatioIsAThirdOfItsPercentage) {
  ASSERT_TRUE(Ready());
  game_.PlayerFaction = nullptr;
  EXPECT_EQ(PlayerPowerRatio(stacks_), 0);
  game_.PlayerFaction = ardenia_;
  TListGroups alone(false);
  alone.Add(attackers_);
  // With no enemy in the list there is nothing to divide by, and the ratio is set to 300.
  EXPECT_EQ(PlayerPowerRatio(alone), 300);
  const int32_t own = attackers_->GetPower(), others = defenders_->GetPower();
  ASSERT_GT(others, 0);
  // The percentage is rounded first, then divided by 3 without remainder, and is at least 1. Equal
  // powers give 100 / 3 = 33; a percentage of 2.4 rounds to 2, gives 0 and is raised to 1.
  EXPECT_EQ(PlayerPowerRatio(stacks_), std::max(1, static_cast<int32_t>(std::nearbyint(own * 100.0 / others)) / 3));
  // A hopeless fight still shows 1.
  for (int32_t i = 0; i < 60; ++i) AddUnit(*defenders_, VolLineBrigade);
  // Works out the stack's power again with the added brigades before it is read below.
  defenders_->CalcPower();
  ASSERT_LT(own * 100.0 / defenders_->GetPower(), 2.5);  // a third of it rounds to 0
  EXPECT_EQ(PlayerPowerRatio(stacks_), 1);
}

// ---- Whether the player is concerned ----

TEST_F(BattleLogTest, APlayerBattleNeedsThePlayersStackAndAClearRegion) {
  ASSERT_TRUE(Ready());
  game_.PlayerFaction = ardenia_;
  EXPECT_TRUE(engine_->IsPlayerBattle(region_, &stacks_));
  // Without a list the engine looks for the player's stacks in the region itself.
  EXPECT_TRUE(engine_->IsPlayerBattle(region_, nullptr));
  TListGroups theirs(false);
  theirs.Add(defenders_);
  EXPECT_FALSE(engine_->IsPlayerBattle(region_, &theirs));
  game_.PlayerFaction = volskaya_;
  EXPECT_TRUE(engine_->IsPlayerBattle(region_, &theirs));
  // In the fog nothing is heard or shown, even with the player's stacks there.
  FoWActivated = true;
  // The region's fog mark counts only while the fog rule is on, so both are set. The same list
  // gave true just above, which leaves the fog as the one reason for the change.
  game_.RegionCmns->Get(region_)->FogCache = 1;
  EXPECT_FALSE(engine_->IsPlayerBattle(region_, &theirs));
  EXPECT_FALSE(engine_->IsPlayerBattle(region_, nullptr));
}

// ---- Sounds ----

TEST_F(BattleLogTest, OnlyLandElementsWithASoundTagGiveCombatVoices) {
  ASSERT_TRUE(Ready());
  game_.PlayerFaction = ardenia_;
  std::vector<std::string> heard;
  // Writes each sound as one short text: the kind, the tag, and a plus or minus for the even flag,
  // which follows the parity of the element's faction UID.
  display_.PlayCombatSound = [&](int32_t kind, const std::string& tag, bool even) {
    heard.push_back(std::to_string(kind) + tag + (even ? "+" : "-"));
  };
  TSubUnit* dragoon = Element(*attackers_, 0, 0);
  TModel& model = *dragoon->GetModel();
  model.Sound_FactionTag = "ARD";
  // The last argument is a chance in percent. A die of 100 is never above 100, so this sound is
  // certain.
  engine_->BattleSound(region_, dragoon, 3, 100);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0], "3ARD" + std::string(dragoon->FactionUID % 2 == 0 ? "+" : "-"));

  heard.clear();
  engine_->BattleSound(region_, dragoon, 3, 0);  // the die of 100 is always above 0
  // A model of kind 2 stays silent even at a chance of 100. The kind is put back before the next
  // call, so that only the missing tag is tried there.
  model.Kind = 2;
  engine_->BattleSound(region_, dragoon, 3, 100);
  model.Kind = 0;
  model.Sound_FactionTag.clear();
  engine_->BattleSound(region_, dragoon, 3, 100);
  // With this setting at 1 an element without a tag is heard too, with the tag part left out. Of
  // the four calls since the list was cleared, this one alone leaves an entry.
  inoCombatVoices = 1;
  engine_->BattleSound(region_, dragoon, 3, 100);
  EXPECT_EQ(heard, std::vector<std::string>{"3" + std::string(dragoon->FactionUID % 2 == 0 ? "+" : "-")});
  heard.clear();
  // The call is the same one that was just heard, so the silence can come only from background
  // hosting. The flag is put back at once because it is global.
  BackgroundHosting = true;
  engine_->BattleSound(region_, dragoon, 3, 100);
  BackgroundHosting = false;
  EXPECT_TRUE(heard.empty());
}

// ---- The player's battle display ----

class BattleFeedbackTest : public BattleLogTest {
 protected:
  BattleFeedbackTest() {
    if (!Ready()) return;
    game_.PlayerFaction = ardenia_;
    game_.Host->CurrentDay = 4;
    // The base fixture has already registered the address of display_, so functions assigned here
    // are the ones the engine calls.
    display_.RenderFrame = [this] { ++frames_; };
    display_.PlayCloseCombat = [this](bool alternative) { closeCombat_.push_back(alternative); };
    display_.PlaySound = [this](const std::string& alias) { sounds_.push_back(alias); };
    display_.PlayRifleVolley = [this] { sounds_.push_back("volley"); };
    display_.PlayFireAmbience = [this](int32_t) { sounds_.push_back("ambience"); };
    display_.PlaySoundByIndex = [this](int32_t index) { sounds_.push_back(std::to_string(index)); };
  }
  void Feedback(int32_t round, int32_t range, int32_t attackersLeft) {
    engine_->BattleFeedback(region_, stacks_, round, 0, range, Element(*attackers_, 0, 0), defenders_, attackersLeft);
  }
  int frames_ = 0;
  std::vector<bool> closeCombat_;
  std::vector<std::string> sounds_;
};

// The display is refreshed every twelfth call with the default settings; it
// fills the gauge, tells three narrative lines a round and moves the older ones back.
TEST_F(BattleFeedbackTest, TheGaugeIsFilledAndTheNarrativeMovesBackOneRoundAtATime) {
  ASSERT_TRUE(Ready());
  // The counter decides when the display is drawn: a call that finds it at 0 only raises it to 1,
  // and the next call finds 1 and draws.
  engine_->DisplayDelay = 0;
  Feedback(0, 2, 10);
  EXPECT_EQ(engine_->DisplayDelay, 1);
  EXPECT_EQ(frames_, 0);
  Feedback(0, 2, 10);
  EXPECT_EQ(frames_, 3);  // BRSmallStep
  // Drawing sets the counter to 4 - 14 = -10. Eleven more calls raise it to 1 without drawing, and
  // the twelfth finds it above 0 and draws again.
  EXPECT_EQ(engine_->DisplayDelay, 1 * 1 * 4 - 14);
  EXPECT_EQ(game_.CbtPowerRatio, PlayerPowerRatio(stacks_));
  EXPECT_EQ(game_.CbtDay, 4);
  EXPECT_EQ(game_.CbtRange, 2);
  EXPECT_EQ(game_.CbtLeftFlag, ardenia_->GetBattleLeftFlag());
  EXPECT_EQ(game_.CbtRightFlag, volskaya_->GetBattleRightFlag());
  EXPECT_EQ(game_.CbtLeftStrength, attackers_->GetTotalMen());
  EXPECT_EQ(game_.CbtRightStrength, defenders_->GetTotalMen());
  EXPECT_EQ(game_.WatchedBattleRegion, -1);
  EXPECT_EQ(engine_->LastNarratedRound, 0);
  // The narrative has three slots a round: 0 to 2 hold the newest round, 3 to 5 the one before and
  // 6 to 8 the one before that. A line therefore moves back by three slots, from 0 to 3 and then
  // to 6.
  for (int32_t i = 0; i < 3; ++i) EXPECT_FALSE(game_.CbtNarrative[static_cast<size_t>(i)].empty()) << i;
  const std::string firstLine = game_.CbtNarrative[0];

  // Eleven calls skip the display, the twelfth draws it again.
  for (int32_t i = 0; i < 11; ++i) Feedback(1, 1, 10);
  EXPECT_EQ(frames_, 3);
  Feedback(1, 1, 10);
  EXPECT_EQ(frames_, 6);
  EXPECT_EQ(game_.CbtNarrative[3], firstLine);
  EXPECT_TRUE(game_.CbtNarrative[6].empty());  // round 1: nothing older
  EXPECT_EQ(engine_->LastNarratedRound, 1);
  // Enough actors left at this range keep the narrative quiet.
  engine_->DisplayDelay = 1;
  engine_->EligibleCount = 5;
  // The quiet round adds no line, so LastNarratedRound stays at 1 and slot 0 is empty. The older
  // lines move back all the same, and the first line of round 0 reaches slot 6.
  Feedback(2, 1, 10);
  EXPECT_EQ(engine_->LastNarratedRound, 1);
  EXPECT_TRUE(game_.CbtNarrative[0].empty());
  EXPECT_EQ(game_.CbtNarrative[6], firstLine);
}

// Watching never moves the game's dice: sounds, the victim, the narrative
// and the display draw from the display generator only.
TEST_F(BattleFeedbackTest, WatchingABattleLeavesTheGamesGeneratorWhereItWas) {
  ASSERT_TRUE(Ready());
  AddBattleEvent(game_, cbtEventUnitDestroyed, 0, "Volskaya", "1st Line Brigade");
  AddBattleEvent(game_, cbtEventOutofAmmo, 0, "Ardenia", "1st Line Brigade");
  engine_->DefenderHit = true;
  engine_->BattleSubUnitCount = 40;
  for (const bool newSystem : {false, true}) {
    inoNewBattleSoundSystem = newSystem;
    Element(*attackers_, 0, 0)->GetModel()->SoundCloseCmn = 7;
    SetRandSeed(12345);
    const uint32_t displayBefore = DisplayRandom().Seed;
    for (int32_t round = 0; round < 3; ++round) {
      // Set again before each call, because drawing sends the counter back to a negative value and
      // the later rounds would skip the display.
      engine_->DisplayDelay = 1;
      // A timer of 100 is never below a die of 100, so those families fire under the old scheme
      // and their draws are tested as well; the one at -1 cannot fire.
      engine_->SoundTimers = {-1, 100, 100, 100};
      Feedback(round, 0, 10);
      std::string line;
      BattleNarrative("1", "Ardenia", line, 0);
    }
    // If a watched battle drew from the game's generator, its later results would differ from
    // those of the same battle unwatched. The display seed must have changed, which shows that
    // dice were really drawn.
    EXPECT_EQ(GetRandSeed(), 12345u) << newSystem;
    EXPECT_NE(DisplayRandom().Seed, displayBefore);
    EXPECT_FALSE(sounds_.empty());
  }
  inoNewBattleSoundSystem = false;
}

// The old scheme's paced families fire when a die of 100 is not above their
// timer, then wait between 77 and 275 calls; the alternative close-combat
// sound belongs to the nations the settings list.
TEST_F(BattleFeedbackTest, ThePacedSoundsOfTheOldSchemeWaitAfterFiring) {
  ASSERT_TRUE(Ready());
  const std::string nation = Element(*attackers_, 0, 0)->GetNationTag();
  ASSERT_FALSE(nation.empty());
  struct Case {
    std::string nations;
    bool alternative;
  } cases[] = {{"", false}, {"XYZ|" + nation, true}, {"XYZ", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nations);
    inoAltCloseCombatNations = c.nations;
    closeCombat_.clear();
    // Slot 1 at 100 is sure to fire, and the last two at -1 cannot.
    engine_->SoundTimers = {5, 100, -1, -1};
    // Keeps the counter well below 0, so that this call makes sounds and does not draw the
    // display.
    engine_->DisplayDelay = -100;
    Feedback(0, 0, 10);
    ASSERT_EQ(closeCombat_.size(), 1u);
    EXPECT_EQ(closeCombat_[0], c.alternative);
    // Firing sets the timer between -275 and -77, and the same call then adds its usual 1, which
    // leaves -274 to -76. The last two timers did not fire and show just that step, from -1 to 0.
    EXPECT_GE(engine_->SoundTimers[1], -275 + 1);
    EXPECT_LE(engine_->SoundTimers[1], -77 + 1);
    EXPECT_EQ(engine_->SoundTimers[2], 0);
    EXPECT_EQ(engine_->SoundTimers[3], 0);
  }
  inoAltCloseCombatNations.clear();
}

// ---- Victory points and battle morale ----

// 100 morale damage points make one point; the loser's result stops at a
// tenth of its national morale below 0.
TEST_F(BattleLogTest, MoraleDamageMovesWholePointsDownToTheLosersFloor) {
  ASSERT_TRUE(Ready());
  struct Case {
    int32_t rule, morale, startResult, points, loserResult, pending;
  } cases[] = {
      {1, 100, 0, 250, -2, 50},   // two points, 50 pending
      {1, 100, 0, 99, 0, 99},     //
      {1, 50, 0, 1000, -5, 500},  // stops at -5
      {1, 50, -5, 300, -5, 0},    // at the floor already: nothing counts
      {0, 100, 0, 250, 0, 0},     // no battle morale
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.morale) + "/" + std::to_string(c.points));
    rulNationalMorale = c.rule;
    volskaya_->SetMorale(c.morale);
    // The floor is taken from this morale, so the setter must have stored it unchanged: 50 gives a
    // floor of -5.
    ASSERT_EQ(volskaya_->GetMorale(), c.morale);
    TBattleSummary& winner = *ardenia_->BattleSummary;
    TBattleSummary& loser = *volskaya_->BattleSummary;
    winner.OwnPoints = winner.OppPoints = 0;
    loser.OwnPoints = c.startResult;
    loser.OppPoints = 0;
    // The remainder below 100 is kept on the faction for the next call, so what an earlier case
    // left would be added to this one.
    volskaya_->MoraleDamage = 0;
    // With morale 50 and a result of 0, 1000 points are worth ten, but five reach the floor: the
    // result stops at -5 and 500 stay pending. When the result starts at the floor, the damage is
    // dropped and nothing is left pending.
    engine_->AddMoraleDamage(ardenia_, volskaya_, c.points);
    // One amount is booked four ways: it leaves the loser's own result and the winner's figure for
    // the opponent, and is added to the winner's own result and the loser's figure for the
    // opponent.
    const int32_t moved = c.startResult - c.loserResult;
    EXPECT_EQ(loser.OwnPoints, c.loserResult);
    EXPECT_EQ(loser.OppPoints, moved);
    EXPECT_EQ(winner.OwnPoints, moved);
    EXPECT_EQ(winner.OppPoints, -moved);
    EXPECT_EQ(volskaya_->MoraleDamage, c.pending);
  }
  rulNationalMorale = 1;
}

TEST_F(BattleLogTest, BattleVictoryPointsAndMoraleGoIntoTheFactionsHistory) {
  ASSERT_TRUE(Ready());
  game_.CurrentTurn = 3;
  const int32_t before = ardenia_->GetVP();
  engine_->ChangeBattleVP(ardenia_, 7);
  engine_->ChangeBattleVP(ardenia_, -2);
  EXPECT_EQ(ardenia_->GetVP(), before + 5);
  // Changes within a turn add up under one code: 7 - 2 = 5.
  EXPECT_EQ(ardenia_->History->GetTurnData(1056, 3), 5);
  // Only the change the setter made is recorded.
  ardenia_->SetVP(INT32_MAX - 1);
  // Read back because the setter may not store the value it was given. SetVP by itself writes no
  // history, so the record still stands at 5 here.
  const int32_t top = ardenia_->GetVP();
  engine_->ChangeBattleVP(ardenia_, 10);
  // If the setter holds the total at its top, the difference is 0 and the record stays at 5,
  // whatever amount was asked for.
  EXPECT_EQ(ardenia_->History->GetTurnData(1056, 3), 5 + (ardenia_->GetVP() - top));
  engine_->RecordBattleMoraleHistory(volskaya_, -4);
  EXPECT_EQ(volskaya_->History->GetTurnData(1301, 3), -4);
  // Battle morale is recorded under a code of its own and leaves the faction's victory point
  // record at 0.
  EXPECT_EQ(volskaya_->History->GetTurnData(1056, 3), 0);
}

}  // namespace
}  // namespace tolk
