// Tests of the ledger's pages and historical options on the demo's Volskaya: drafts, exclusive option rows, counted and named options, area orders, replacements, pages and selectors.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/assets.h"
#include "core/log.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "factions/faction.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "game/ledger_pages.h"
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk::testing {
namespace {

// The click handlers return the sound to play. This one means the click changed something; an
// empty text means it was refused.
constexpr const char* LedgerTestTick = "$sndTick";
// Pages of the demo's ledger layout for these tests.
constexpr int32_t LedgerTestDrafts = 2, LedgerTestFinancials = 3, LedgerTestPolitics = 5;
// The fixture copies these numbers into the led settings, so the tests do not depend on the page
// order of the loaded interface. They must differ from each other, or one page would be taken for
// another.
constexpr int32_t LedgerTestMilOptions = 6, LedgerTestVarOptions = 7, LedgerTestForces = 1;

// Starts each test on the demo scenario with Volskaya as the player's faction in turn 7. The
// ledger functions get their state as an argument, so tests can set up ledger_ directly, call a
// handler and then read the result from ledger_ or from the faction.
class LedgerPagesTest : public DemoGameTest {
 protected:
  // The game is made in the initializer list because game_ is a reference. The result of loading
  // is only stored, since a fatal gtest assertion cannot be used in a constructor; tests that need
  // the scenario begin by asserting loaded_.
  LedgerPagesTest() : game_(CreateGameSim()) {
    loaded_ = LoadDemoScenario(game_, Mod);
    // Demo content: Volskaya's national options (Scripts/Script.ini) hold
    // pools for 5000, 5001, 5004, 5008, 5012 and 5015, and its force pools
    // the line brigades (16), lancers (18) and batteries (19).
    vol_ = game_.FindFactionByTag("VOL");
    // Clicks act for the player's faction, while the checks read vol_, so both must be the same
    // object.
    game_.PlayerFaction = vol_;
    game_.CurrentTurn = 7;
    ledDrafts = LedgerTestDrafts;
    ledFinancials = LedgerTestFinancials;
    ledPolitics = LedgerTestPolitics;
    ledMilOptions = LedgerTestMilOptions;
    ledVarOptions = LedgerTestVarOptions;
    ledForcesList = LedgerTestForces;
  }

  std::string Click(LedgerTable table, int32_t index, LedgerButton button = LedgerButton::Left) {
    return OnHistoricalOptionClick(game_, ledger_, table, index, button);
  }
  // Slots below 25 in these tests stand for the actor 5000 plus the slot, so slot 15 is actor
  // 5015. From 25 on the slot is looked up by name and depends on the open page.
  std::string ClickSlot(int32_t slot, LedgerButton button = LedgerButton::Left) {
    return Click(LedgerTable::OptionSlots, slot, button);
  }
  // The keys tell apart the orders of one actor, for instance by area, option name or nation and
  // family. The text "NULL" is the key of an actor that needs none.
  int32_t Ordered(int32_t actor, const std::string& key1 = "NULL", const std::string& key2 = "NULL") const {
    TComplexActor actorRecord;
    vol_->GetComplexActor(actor, key1, actorRecord, key2);
    return actorRecord.Ordered;
  }
  // The actors of the first exclusive row that are chosen.
  std::vector<int32_t> ChosenInRow(int32_t first, int32_t last) const {
    // Both ends are included. An exclusive row must give one entry at most; the whole list is
    // returned so that a second choice left standing shows up in the comparison.
    std::vector<int32_t> chosen;
    for (int32_t uid = first; uid <= last; ++uid)
      if (Ordered(uid) > 0) chosen.push_back(uid);
    return chosen;
  }

  TGameSim& game_;
  bool loaded_ = false;
  TFaction* vol_ = nullptr;
  TLedgerState ledger_;
};

// ---- Drafts of units ----

TEST_F(LedgerPagesTest, ADraftRowBuysUpToItsAllowanceAndNotOneMore) {
  ASSERT_TRUE(loaded_);
  ASSERT_NE(vol_, nullptr);
  constexpr int32_t LineBrigades = 16;
  const int32_t held = vol_->GetUnitDefCount(LineBrigades, true);
  // Two drafts left over what the faction holds.
  vol_->SetForcePool(LineBrigades, held + 2);
  // The allowance is worked out from the limit the faction reports instead of being taken as 2, so
  // the test holds as long as at least one draft is left.
  const int32_t allowance = vol_->GetUnitPoolLimit(LineBrigades, false) - held;
  ASSERT_GE(allowance, 1);
  // All but one bought: one more buys the last, and then nothing remains.
  if (allowance > 1) vol_->ChangeSimpleActorBuilt(LineBrigades, allowance - 1);
  // With an allowance of 2, one draft is already built, this click makes it 2, and the next click
  // is refused.
  EXPECT_EQ(Click(LedgerTable::UnitDefinitions, LineBrigades), LedgerTestTick);
  EXPECT_EQ(vol_->GetSimpleActorBuilt(LineBrigades), allowance);
  // Nothing left: no change and no sound.
  EXPECT_EQ(Click(LedgerTable::UnitDefinitions, LineBrigades), "");
  EXPECT_EQ(vol_->GetSimpleActorBuilt(LineBrigades), allowance);
  // A right click takes one back, down to none and no further.
  EXPECT_EQ(Click(LedgerTable::UnitDefinitions, LineBrigades, LedgerButton::Right), LedgerTestTick);
  EXPECT_EQ(vol_->GetSimpleActorBuilt(LineBrigades), allowance - 1);
  // Taking away far more than was built leaves 0 and not a negative count, so the right click that
  // follows has nothing to take back.
  vol_->ChangeSimpleActorBuilt(LineBrigades, -1000);
  EXPECT_EQ(Click(LedgerTable::UnitDefinitions, LineBrigades, LedgerButton::Right), "");
  EXPECT_EQ(vol_->GetSimpleActorBuilt(LineBrigades), 0);
}

TEST_F(LedgerPagesTest, ADraftRowWhosePoolIsSpentByUnitsHeldBuysNothing) {
  ASSERT_TRUE(loaded_);
  constexpr int32_t LineBrigades = 16;
  const int32_t held = vol_->GetUnitDefCount(LineBrigades, true);
  // With no units held, a pool of 0 would give an allowance of exactly 0 and the negative case
  // would not be tried.
  ASSERT_GE(held, 1) << "the demo's Volskaya fields line brigades";
  // A pool below the units held: the allowance is 0, not negative.
  vol_->SetForcePool(LineBrigades, 0);
  EXPECT_EQ(Click(LedgerTable::UnitDefinitions, LineBrigades), "");
  EXPECT_EQ(vol_->GetSimpleActorBuilt(LineBrigades), 0);
}

// ---- Exclusive rows ----

TEST_F(LedgerPagesTest, AClickSwitchesTheRowsChoiceAndAClickOnTheCurrentChoiceClearsIt) {
  ASSERT_TRUE(loaded_);
  EXPECT_EQ(ClickSlot(0), LedgerTestTick);
  EXPECT_EQ(ChosenInRow(5000, 5003), std::vector<int32_t>{5000});
  TComplexActor chosen;
  vol_->GetComplexActor(5000, "NULL", chosen, "NULL");
  EXPECT_EQ(chosen.Value1, 7);  // the turn of the choice
  // One click does both steps: it releases 5000 and orders 5001, so the row never needs a separate
  // click to clear it.
  EXPECT_EQ(ClickSlot(1), LedgerTestTick);
  EXPECT_EQ(ChosenInRow(5000, 5003), std::vector<int32_t>{5001});
  // Clearing a choice is a change too, so it sounds like choosing one.
  EXPECT_EQ(ClickSlot(1), LedgerTestTick);
  EXPECT_TRUE(ChosenInRow(5000, 5003).empty());
  // Another row keeps its own choice.
  EXPECT_EQ(ClickSlot(4), LedgerTestTick);
  EXPECT_EQ(ClickSlot(0), LedgerTestTick);
  EXPECT_EQ(ChosenInRow(5004, 5005), std::vector<int32_t>{5004});
  EXPECT_EQ(ChosenInRow(5000, 5003), std::vector<int32_t>{5000});
}

TEST_F(LedgerPagesTest, AnOptionWithoutAPoolIsNotTakenButTheRowsChoiceIsStillReleased) {
  ASSERT_TRUE(loaded_);
  // 5002 has no pool in the demo.
  EXPECT_EQ(ClickSlot(2), "");
  EXPECT_TRUE(ChosenInRow(5000, 5003).empty());
  ClickSlot(1);
  // The same click was silent before, when the row had no choice. Now it releases 5001, and that
  // change alone brings the sound, although 5002 is still not ordered.
  EXPECT_EQ(ClickSlot(2), LedgerTestTick);
  EXPECT_TRUE(ChosenInRow(5000, 5003).empty());
}

TEST_F(LedgerPagesTest, AChoiceTheTurnHasFixedStays) {
  ASSERT_TRUE(loaded_);
  TComplexActor fixed;
  // The record is cleared first so that only the two fields set below differ from an empty one.
  ClearComplexActor(fixed);
  fixed.Ordered = 1;
  // InUse is what fixes the choice. Without it, the click on slot 1 would switch to 5001 and the
  // click on slot 0 would clear 5000.
  fixed.InUse = 1;
  vol_->ChangeComplexActorBuilt(5000, fixed);
  EXPECT_EQ(ClickSlot(1), "");
  EXPECT_EQ(ClickSlot(0), "");
  EXPECT_EQ(ChosenInRow(5000, 5003), std::vector<int32_t>{5000});
}

TEST_F(LedgerPagesTest, TheSelectorsOfAnOptionsPageShowTheChoiceOfEachRow) {
  ASSERT_TRUE(loaded_);
  ClickSlot(1);   // 5001: second of the first row
  ClickSlot(12);  // 5012: first of the third financial row
  SetLedgerPage(game_, ledger_, LedgerTestDrafts);
  // A selector holds the position within its row, so 5001 gives 5001 - 5000 = 1. The choice of
  // 5012 does not show here because its row belongs to the financial page.
  EXPECT_EQ(ledger_.OptionSelectors, (std::array<int32_t, 4>{1, 0, 0, 0}));
  SetLedgerPage(game_, ledger_, LedgerTestFinancials);
  // 5012 is the first of its row, so its position is 0, the same value a row without a choice
  // shows.
  EXPECT_EQ(ledger_.OptionSelectors, (std::array<int32_t, 4>{0, 0, 0, 0}));
  // Two clicks on slot 8 choose 5008 and clear it again. Slot 12 was already chosen, so its two
  // clicks clear it and choose it once more. Either way the selectors come out as 0.
  ClickSlot(8);
  ClickSlot(8);
  ClickSlot(12);
  ClickSlot(12);
  // 5012 and then none: a cleared row shows its first choice.
  SetLedgerPage(game_, ledger_, LedgerTestFinancials);
  EXPECT_EQ(ledger_.OptionSelectors, (std::array<int32_t, 4>{0, 0, 0, 0}));
  // Another page's selectors start at 0 whatever the faction chose.
  ledger_.OptionSelectors = {3, 3, 3, 3};
  SetLedgerPage(game_, ledger_, LedgerTestMilOptions);
  EXPECT_EQ(ledger_.OptionSelectors, (std::array<int32_t, 4>{0, 0, 0, 0}));
}

// ---- Counted and named options ----

TEST_F(LedgerPagesTest, ACountedOptionIsAddedWhileAvailableAndTakenBackDownToNone) {
  ASSERT_TRUE(loaded_);
  // This option is a plain count and not a choice in a row: the left button adds one and the right
  // button takes one back, where a second left click on an exclusive option would clear it.
  EXPECT_EQ(ClickSlot(15), LedgerTestTick);
  EXPECT_EQ(vol_->GetSimpleActorBuilt(5015), 1);
  EXPECT_EQ(ClickSlot(15, LedgerButton::Right), LedgerTestTick);
  EXPECT_EQ(vol_->GetSimpleActorBuilt(5015), 0);
  EXPECT_EQ(ClickSlot(15, LedgerButton::Right), "");
  EXPECT_EQ(vol_->GetSimpleActorBuilt(5015), 0);
}

TEST_F(LedgerPagesTest, ANamedOptionIsTakenWhileAvailableAndGivenBackOtherwise) {
  ASSERT_TRUE(loaded_);
  TActorPoolRec pool;
  ClearActorPoolRec(pool);
  pool.MaxUse = 1;
  // The pool is found by this text, so it must match the name shown in the ledger's slot. MaxUse 1
  // leaves room for a single order.
  pool.SubType = "Rifle Drill";
  vol_->SetActorPool(MilitaryOptionActor, pool);
  ledger_.OptionNames[0] = "Rifle Drill";
  ledger_.OptionNames[1] = "Rifle Drill";
  // The same slots serve two pages, so the open page decides which actor a click orders.
  ledger_.LedgerPage = LedgerTestMilOptions;
  EXPECT_EQ(ClickSlot(25), LedgerTestTick);
  EXPECT_EQ(Ordered(MilitaryOptionActor, "Rifle Drill"), 1);
  // With one allowed and one ordered nothing is available any more, so the same left click now
  // gives the option back.
  EXPECT_EQ(ClickSlot(25), LedgerTestTick);
  EXPECT_EQ(Ordered(MilitaryOptionActor, "Rifle Drill"), 0);
  // The various-options page reads the name one position further back.
  ledger_.LedgerPage = LedgerTestVarOptions;
  pool.SubType = "Rifle Drill";
  vol_->SetActorPool(VariousOptionActor, pool);
  // Counted as on the military page, slot 27 would read name 27 - 25 = 2, which is not set here.
  // The click works only because this page counts from a later slot.
  EXPECT_EQ(ClickSlot(27), LedgerTestTick);
  EXPECT_EQ(Ordered(VariousOptionActor, "Rifle Drill"), 1);
}

TEST_F(LedgerPagesTest, ANamedOptionSlotOnAnotherPageIsLoggedAndChangesNothing) {
  ASSERT_TRUE(loaded_);
  ledger_.LedgerPage = LedgerTestDrafts;
  ledger_.OptionNames[0] = "Rifle Drill";
  // The name is set, so it is the page alone that makes the click fail.
  EXPECT_EQ(ClickSlot(25), "");
  EXPECT_EQ(CountLogLines("Historical Options: Erroneous logic on index"), 1);
  // Slot 25 has no name on the various-options page.
  ledger_.LedgerPage = LedgerTestVarOptions;
  EXPECT_EQ(ClickSlot(25), "");
  // The count covers the whole test: 2 means that the second click added one line of its own.
  EXPECT_EQ(CountLogLines("Historical Options: Erroneous logic on index"), 2);
  EXPECT_EQ(Ordered(MilitaryOptionActor, "Rifle Drill"), 0);
  EXPECT_EQ(Ordered(VariousOptionActor, "Rifle Drill"), 0);
}

// ---- Area orders and replacements ----

TEST_F(LedgerPagesTest, AreaOrdersStopAtTheirLimitsAndTheThirdInvestmentSoundsTheFoundry) {
  ASSERT_TRUE(loaded_);
  // Rows of the area tables are positions in AreasWithCities, so the list must be worked out
  // before a click can find its area.
  vol_->CalcAreasWithOwnedCities();
  ASSERT_GE(vol_->AreasWithCities.Count(), 1) << "the demo's Volskaya holds cities";
  // The click names a row, but the order is stored under the area's own number written as text.
  const std::string area = std::to_string(vol_->AreasWithCities.Get(0));
  std::vector<std::string> sounds;
  for (int i = 0; i < 4; ++i) sounds.push_back(Click(LedgerTable::Investments, 0));
  // Three investments fit in one area. The third has its own sound, and the fourth is refused and
  // leaves the count at 3.
  EXPECT_EQ(sounds, (std::vector<std::string>{LedgerTestTick, LedgerTestTick, "$sndUIFoundry", ""}));
  EXPECT_EQ(Ordered(InvestmentOrderActor, area), 3);
  EXPECT_EQ(Click(LedgerTable::Investments, 0, LedgerButton::Right), LedgerTestTick);
  EXPECT_EQ(Ordered(InvestmentOrderActor, area), 2);

  sounds.clear();
  for (int i = 0; i < 3; ++i) sounds.push_back(Click(LedgerTable::Loyalties, 0));
  // Loyalty orders stop at 2 and are counted apart from investments, although both use the same
  // area as key.
  EXPECT_EQ(sounds, (std::vector<std::string>{LedgerTestTick, LedgerTestTick, ""}));
  EXPECT_EQ(Ordered(LoyaltyOrderActor, area), 2);
  // A row past the faction's areas orders nothing.
  EXPECT_EQ(Click(LedgerTable::Loyalties, vol_->AreasWithCities.Count()), "");
}

TEST_F(LedgerPagesTest, AReplacementIsBoughtWhileTheEntryHasRoomAndOnlyForTheFactionsOwnNation) {
  ASSERT_TRUE(loaded_);
  constexpr int32_t Family = 3;
  // The scenario's own entries are removed so that rows 0 and 1 are the two nations entered here.
  vol_->MaxRempls.clear();
  vol_->CurrentRempls.clear();
  vol_->SetRemplNumber("VOL", Family, 2, false);
  // The last argument picks the list: false sets the number allowed, true the number already in
  // the pool. VOL is thus allowed 2 and has 1, which leaves room for one order.
  vol_->SetRemplNumber("VOL", Family, 1, true);
  vol_->SetRemplNumber("ZZZ", Family, 5, false);
  const std::string family = std::to_string(Family);
  EXPECT_EQ(Click(LedgerTable::Replacements, 0), LedgerTestTick);
  EXPECT_EQ(Ordered(ReplacementOrderActor, "VOL", family), 1);
  // Allowed 2, one in the pool, one ordered: nothing remains.
  EXPECT_EQ(Click(LedgerTable::Replacements, 0), "");
  EXPECT_EQ(Ordered(ReplacementOrderActor, "VOL", family), 1);
  // Another nation's entry is not the faction's to buy.
  EXPECT_EQ(Click(LedgerTable::Replacements, 1), "");
  EXPECT_EQ(Ordered(ReplacementOrderActor, "ZZZ", family), 0);
  // A row past the entries is not taken for the last one.
  EXPECT_EQ(Click(LedgerTable::Replacements, 2, LedgerButton::Right), "");
  // The tick also shows that the stray click on row 2 took nothing away: the one order for VOL was
  // still there to give back.
  EXPECT_EQ(Click(LedgerTable::Replacements, 0, LedgerButton::Right), LedgerTestTick);
  EXPECT_EQ(Ordered(ReplacementOrderActor, "VOL", family), 0);
}

// ---- Pages, bookmarks, lists and selectors ----

TEST_F(LedgerPagesTest, AToLedgerButtonEndingInADigitOpensThatPageClampedToTheBookmarks) {
  ASSERT_TRUE(loaded_);
  // Pages count from 0, so with 5 bookmarks the digit 9 is held at page 4. An action without a
  // digit keeps the page the ledger was on, here 6.
  struct {
    const char* Action;
    int32_t Bookmarks, Before, Page;
  } cases[] = {
      {"ToLedger4", 10, 0, 4}, {"ToLedger9", 10, 0, 9}, {"ToLedger9", 5, 0, 4},
      {"ToLedger", 10, 6, 6},  {"ToLedger0", 10, 6, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Action + std::string(" with ") + std::to_string(c.Bookmarks));
    ledBookmarkNb = c.Bookmarks;
    TLedgerState ledger;
    ledger.LedgerPage = c.Before;
    // Any value but 0 would do; it shows that opening the ledger goes back to the top row.
    ledger.PanelFirstRow = 12;
    OpenLedger(game_, ledger, c.Action);
    EXPECT_TRUE(ledger.Open);
    EXPECT_EQ(ledger.LedgerPage, c.Page);
    EXPECT_EQ(ledger.PanelFirstRow, 0);
    EXPECT_EQ(ledger.ForcesListMode, ForcesListStacks);
  }
}

TEST_F(LedgerPagesTest, TheWidgetInterfaceTogglesTheForcesListAndATutorialOpensTheUnitList) {
  ASSERT_TRUE(loaded_);
  // With this setting the button only switches the forces list on and off. Its digit is not used,
  // so the page stays 0 in spite of "ToLedger4", and the ledger itself stays closed.
  inoHasTLKComponents = 2;
  OpenLedger(game_, ledger_, "ToLedger4");
  EXPECT_TRUE(ledger_.ForcesListShown);
  EXPECT_FALSE(ledger_.Open);
  EXPECT_EQ(ledger_.LedgerPage, 0);
  OpenLedger(game_, ledger_, "ToLedger4");
  EXPECT_FALSE(ledger_.ForcesListShown);
  inoHasTLKComponents = 1;
  game_.IsTutorial = true;
  OpenLedger(game_, ledger_, "ToLedger");
  // Outside a tutorial the same call opens the list of stacks, as the test before this one checks.
  EXPECT_EQ(ledger_.ForcesListMode, ForcesListUnits);
}

TEST_F(LedgerPagesTest, StepsAndBookmarksStayWithinTheBookmarks) {
  ASSERT_TRUE(loaded_);
  StepLedgerPage(game_, ledger_, -1);
  EXPECT_EQ(ledger_.LedgerPage, 0);
  StepLedgerPage(game_, ledger_, 1);
  EXPECT_EQ(ledger_.LedgerPage, 1);
  // The last page is set directly. This test leaves ledBookmarkNb alone and expects ten bookmarks,
  // pages 0 to 9.
  ledger_.LedgerPage = 9;
  StepLedgerPage(game_, ledger_, 1);
  EXPECT_EQ(ledger_.LedgerPage, 9);
  EXPECT_EQ(OnLedgerBookmark(game_, ledger_, 3), "$sndTab");
  EXPECT_EQ(ledger_.LedgerPage, 3);
  // Unlike a step, a bookmark out of range is not clamped to the last page: it is refused, and
  // page 3 stays open.
  EXPECT_EQ(OnLedgerBookmark(game_, ledger_, 10), "");
  EXPECT_EQ(ledger_.LedgerPage, 3);
}

TEST_F(LedgerPagesTest, EachForcesListKeepsItsOwnScrollPosition) {
  ASSERT_TRUE(loaded_);
  OpenForcesList(game_, ledger_, ForcesListStacks);
  EXPECT_EQ(ledger_.LedgerPage, LedgerTestForces);
  // The position is kept when the list is left: opening the units stores 7 for the stacks and
  // shows 0, and going back stores 3 and brings the 7 back.
  ledger_.ForcesListScroll = 7;
  OpenForcesList(game_, ledger_, ForcesListUnits);
  EXPECT_EQ(ledger_.ForcesListScroll, 0);
  ledger_.ForcesListScroll = 3;
  OpenForcesList(game_, ledger_, ForcesListStacks);
  EXPECT_EQ(ledger_.ForcesListMode, ForcesListStacks);
  EXPECT_EQ(ledger_.ForcesListScroll, 7);
  OpenForcesList(game_, ledger_, ForcesListUnits);
  EXPECT_EQ(ledger_.ForcesListScroll, 3);
}

// The selectors work on the ledger's state alone, so this test does not need the scenario to be
// loaded.
TEST_F(LedgerPagesTest, ATabChangesOnlyWhenNewAndAColumnClickedTwiceIsCleared) {
  // Tab 0 is the one already open in a new ledger, so choosing it changes nothing and makes no
  // sound.
  EXPECT_EQ(SelectUnitListTab(ledger_, 0), "");
  EXPECT_EQ(SelectUnitListTab(ledger_, 13), "$sndTab");
  EXPECT_EQ(ledger_.UnitListTab, 13);
  // Unit list tabs end at 13 and stack list tabs at 8; the first number past each end is refused.
  EXPECT_EQ(SelectUnitListTab(ledger_, 14), "");
  EXPECT_EQ(SelectStackListTab(ledger_, 9), "");
  EXPECT_EQ(SelectStackListTab(ledger_, 8), "$sndTab");
  EXPECT_EQ(SelectUnitListColumn(ledger_, 23), "$sndTab");
  EXPECT_EQ(ledger_.UnitListColumn, 23);
  // The second click on a column sets it to -1, meaning no column, and sounds as well because the
  // state changed.
  EXPECT_EQ(SelectUnitListColumn(ledger_, 23), "$sndTab");
  EXPECT_EQ(ledger_.UnitListColumn, -1);
  EXPECT_EQ(SelectStackListColumn(ledger_, 11), "");
  EXPECT_EQ(SelectStackListColumn(ledger_, 10), "$sndTab");
  EXPECT_EQ(ledger_.StackListColumn, 10);
}

TEST_F(LedgerPagesTest, AUnitOfTheListsTakesTheViewToItsStackAndSelectsItAlone) {
  ASSERT_TRUE(loaded_);
  TGroup* stack = vol_->GetGroup(0);
  ASSERT_NE(stack, nullptr);
  ASSERT_GE(stack->Count(), 1);
  const int32_t unit = stack->GetUnit(0)->UID;
  TGroup* foreign = game_.FindFactionByTag("ARD")->GetGroup(0);
  ASSERT_NE(foreign, nullptr);
  // Puts some other UID into the selection first, to show that the click replaces the selection
  // instead of adding to it.
  game_.SelUnits.Add(unit + 1);
  // Closed ledger, a UID below the game range, another faction's unit: nothing.
  EXPECT_FALSE(OnLedgerUnitClick(game_, ledger_, unit));
  ledger_.Open = true;
  EXPECT_FALSE(OnLedgerUnitClick(game_, ledger_, 1000000));
  EXPECT_FALSE(OnLedgerUnitClick(game_, ledger_, foreign->GetUnit(0)->UID));
  // Refused clicks leave the ledger open. Only the accepted one closes it, so that the map and the
  // selected stack come into view.
  EXPECT_TRUE(ledger_.Open);
  EXPECT_TRUE(OnLedgerUnitClick(game_, ledger_, unit));
  EXPECT_FALSE(ledger_.Open);
  EXPECT_EQ(game_.SelGroupUID, stack->UID);
  EXPECT_EQ(game_.SelUnits.Count(), 1);
  EXPECT_EQ(game_.SelUnits.Get(0), unit);
  // The view is sent to the start position of the stack, since the unit clicked is only an entry
  // in it.
  EXPECT_EQ(game_.JumpX, stack->StartX);
  EXPECT_EQ(game_.JumpY, stack->StartY);
}

TEST_F(LedgerPagesTest, EachPagedListStepsItsOwnPageAndNeverBeforeTheFirst) {
  StepLedgerListPage(ledger_, LedgerList::Replacements, 1);
  StepLedgerListPage(ledger_, LedgerList::Replacements, 1);
  StepLedgerListPage(ledger_, LedgerList::MilOptions, 1);
  // This list is still on its first page, so the step back leaves it at 0 instead of -1.
  StepLedgerListPage(ledger_, LedgerList::VarOptions, -1);
  EXPECT_EQ(ledger_.ReplacementsPage, 2);
  EXPECT_EQ(ledger_.MilOptionsPage, 1);
  EXPECT_EQ(ledger_.VarOptionsPage, 0);
  StepLedgerListPage(ledger_, LedgerList::Replacements, -1);
  EXPECT_EQ(ledger_.ReplacementsPage, 1);
}

TEST_F(LedgerPagesTest, SelectorsGoRoundAtBothEnds) {
  // The counts give the number of choices in each row, and a selector runs from 0 to its count
  // less one. With 3 choices, left goes from 2 round to 0, and right goes from 0 back to 2 and
  // then to 1.
  ledger_.OptionCounts = {3, 1, 0, 2};
  ledger_.OptionSelectors = {2, 0, 0, 0};
  CycleOptionSelector(ledger_, 0, LedgerButton::Left);
  EXPECT_EQ(ledger_.OptionSelectors[0], 0);
  CycleOptionSelector(ledger_, 0, LedgerButton::Right);
  EXPECT_EQ(ledger_.OptionSelectors[0], 2);
  CycleOptionSelector(ledger_, 0, LedgerButton::Right);
  EXPECT_EQ(ledger_.OptionSelectors[0], 1);
  CycleOptionSelector(ledger_, 1, LedgerButton::Left);
  // With a single choice the step goes round to that same choice, so the selector stays at 0.
  EXPECT_EQ(ledger_.OptionSelectors[1], 0);
  // A row without choices stays.
  CycleOptionSelector(ledger_, 2, LedgerButton::Left);
  EXPECT_EQ(ledger_.OptionSelectors[2], 0);
  // There are four rows, 0 to 3. Row 4 must be ignored, or the step would write past the end of
  // the array.
  CycleOptionSelector(ledger_, 4, LedgerButton::Left);
  EXPECT_EQ(ledger_.OptionSelectors, (std::array<int32_t, 4>{1, 0, 0, 0}));
}

TEST_F(LedgerPagesTest, AMultipleChoiceAnswerReplacesTheEarlierOne) {
  ASSERT_TRUE(loaded_);
  EXPECT_EQ(ChooseMultiChoiceAnswer(game_, 2, "Border crisis"), LedgerTestTick);
  // Ordered holds the number of the answer here and not a count. That is why 4 after 2 gives 4 and
  // not 6, and why a lower answer can replace a higher one.
  EXPECT_EQ(Ordered(MultiChoiceActor, "Border crisis"), 2);
  ChooseMultiChoiceAnswer(game_, 4, "Border crisis");
  EXPECT_EQ(Ordered(MultiChoiceActor, "Border crisis"), 4);
  ChooseMultiChoiceAnswer(game_, 1, "Border crisis");
  EXPECT_EQ(Ordered(MultiChoiceActor, "Border crisis"), 1);
  // Answers run from 1 to 4. A number outside that range is refused, and the answer given before
  // stays.
  EXPECT_EQ(ChooseMultiChoiceAnswer(game_, 5, "Border crisis"), "");
  EXPECT_EQ(ChooseMultiChoiceAnswer(game_, 0, "Border crisis"), "");
  EXPECT_EQ(Ordered(MultiChoiceActor, "Border crisis"), 1);
}

TEST_F(LedgerPagesTest, OnlyElementsOfTheTablesAreHistoricalOptions) {
  ASSERT_TRUE(loaded_);
  // The limit of the unit table follows the loaded definitions, while the other tables have fixed
  // sizes: 255 replacements, 50 areas and 100 slots. An index equal to the size is already
  // outside.
  EXPECT_TRUE(IsHistoricalOptionElement(LedgerTable::UnitDefinitions, UnitDefs->Count() - 1));
  EXPECT_FALSE(IsHistoricalOptionElement(LedgerTable::UnitDefinitions, UnitDefs->Count()));
  EXPECT_TRUE(IsHistoricalOptionElement(LedgerTable::Replacements, 254));
  EXPECT_FALSE(IsHistoricalOptionElement(LedgerTable::Replacements, 255));
  EXPECT_TRUE(IsHistoricalOptionElement(LedgerTable::Investments, 49));
  EXPECT_FALSE(IsHistoricalOptionElement(LedgerTable::Loyalties, 50));
  EXPECT_TRUE(IsHistoricalOptionElement(LedgerTable::OptionSlots, 99));
  EXPECT_FALSE(IsHistoricalOptionElement(LedgerTable::OptionSlots, 100));
  EXPECT_FALSE(IsHistoricalOptionElement(LedgerTable::OptionSlots, -1));
}

}  // namespace
}  // namespace tolk::testing
