// Tests of event blocks: occurrence limits and sleeping events, forced events, the event message and whom it
// reaches, the region an event is about, the errors of misplaced block lines and the reset of the pending record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/file_parser.h"
#include "diplomacy/game_events.h"
#include "map/region.h"
#include "script/event_script_fixture.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::ReportText;

// Drives event blocks by calling StartEvent, Conditions, Actions and EndEvent on the engine in the
// order a script would, then checks engine fields, stored event states, messages and report lines.
// StartEvent opens an event, Conditions or Actions finds or creates its state and applies the
// occurrence limit, and EndEvent closes it and counts a run that was not stopped. EventStatus
// carries the control between them: 2 while the conditions hold, 1 once the event is stopped, 0
// inside its actions. An open event must be ended before another can start.
class EventBlockTest : public testing::EventScriptTest {
 protected:
  // The pieces of a StartEvent line's value.
  static TScriptParams Start(const std::string& title, const std::string& occurs, const std::string& displayType,
                             const std::string& flavor, const std::string& region, const std::string& image = "NULL",
                             const std::string& sound = "NULL") {
    // The value has the image before the region, while the parameters put the region first so that
    // callers can leave out image and sound.
    return {title, occurs, displayType, flavor, image, region, sound};
  }

  // Runs one whole event (StartEvent, Conditions, Actions, EndEvent) as the
  // dispatcher would, skipping Actions once the event stopped; the errors.
  int32_t RunEvent(const TScriptParams& start, bool withConditions = true) {
    int32_t errors = Engine->StartEvent(start);
    if (withConditions) {
      errors += Engine->Conditions({});
      // Must come after Conditions, which may stop the event, and before the status test below, so
      // that a forced event goes on to its actions.
      Engine->CheckForcedEvent();
    }
    if (Engine->EventStatus != 1) errors += Engine->Actions({});
    // Called for a stopped event too, since otherwise it would stay open and the next StartEvent
    // would be refused.
    errors += Engine->EndEvent({});
    return errors;
  }

  // The last script message of the faction; nullptr when it has none.
  static const TGameEvent* LastScriptMessage(const TFaction& faction) {
    // Walks from the end of the list so that the script message added last is found first, past
    // any other kinds of event.
    for (int32_t i = faction.Events->Count() - 1; i >= 0; --i)
      if (faction.Events->GetEvent(i)->EventType == 27) return faction.Events->GetEvent(i);
    return nullptr;
  }
};

TEST_F(EventBlockTest, AnEventThatOccursOnceRunsOnceAndThenSleeps) {
  EXPECT_EQ(RunEvent(Start("Spring Rains", "1", "0", "NULL", "NULL")), 0);
  const TEventState* state = State("Spring Rains");
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->Occurences, 1);
  EXPECT_EQ(state->MaxOccurs, 1);
  // EndEvent lets go of the name and the state pointer, but the state itself stays in
  // Game.EventStates, so the local pointer can be used further down.
  EXPECT_TRUE(Engine->CurrentEvent.empty());
  EXPECT_EQ(Engine->EventState, nullptr);
  EXPECT_EQ(Engine->EventMaxOccurs, 1);

  // The next run: stopped at Conditions, its actions skipped, not counted.
  Engine->Report.clear();
  // Each call gets its own line number, so the expected report also shows which call wrote which
  // line.
  Engine->CurrentLine = 4;
  ASSERT_EQ(Engine->StartEvent(Start("Spring Rains", "1", "0", "NULL", "NULL")), 0);
  Engine->CurrentLine = 5;
  ASSERT_EQ(Engine->Conditions({}), 0);
  EXPECT_EQ(Engine->EventStatus, 1);
  // The block is marked as entered even though the limit has stopped the event.
  EXPECT_TRUE(Engine->InConditions);
  // Actions reached all the same (the dispatcher would not call it) keeps the event stopped.
  EXPECT_EQ(Engine->Actions({}), 0);
  EXPECT_EQ(Engine->EventStatus, 1);
  EXPECT_FALSE(Engine->InActions);
  Engine->CurrentLine = 6;
  EXPECT_EQ(Engine->EndEvent({}), 0);
  // The limit was reached with 1 of 1, and a stopped run adds nothing, so both the count and the
  // number of states stay at one.
  EXPECT_EQ(state->Occurences, 1);
  EXPECT_EQ(Game.EventStates->Count(), 1);
  ExpectReport(
      {ReportText(4, {"Started processing event:", "Spring Rains"}),
       ReportText(4, {"Event already referenced, current occurences", "1", "Max allowed:", "1", "  >>Sleeping<<"}),
       ReportText(5, {"Too many occurences for event", "Spring Rains", "further processing aborted."}),
       ReportText(6, {"Finished processing event:", "Spring Rains"}),
       ReportText(6, {"------------------------------"})});
}

TEST_F(EventBlockTest, AFirstRunReportsTheBaseLimitAndEntersItsActions) {
  Engine->CurrentLine = 2;
  ASSERT_EQ(Engine->StartEvent(Start("Harvest", "3", "0", "NULL", "NULL")), 0);
  // StartEvent does not create a state; the first Conditions does, and takes the limit of 3 from
  // the StartEvent line.
  EXPECT_EQ(State("Harvest"), nullptr);
  ASSERT_EQ(Engine->Conditions({}), 0);
  // Status 2 means that no condition has failed so far. Actions then turns it into 0.
  EXPECT_EQ(Engine->EventStatus, 2);
  ASSERT_NE(State("Harvest"), nullptr);
  EXPECT_EQ(State("Harvest")->MaxOccurs, 3);
  ASSERT_EQ(Engine->Actions({}), 0);
  EXPECT_FALSE(Engine->InConditions);
  EXPECT_TRUE(Engine->InActions);
  EXPECT_EQ(Engine->EventStatus, 0);
  ExpectReport({ReportText(2, {"Started processing event:", "Harvest"}),
                ReportText(2, {"This event is not yet referenced, base number of allowed occurences", "3"}),
                ReportText(2, {"Entering triggered actions for event", "Harvest"})});
}

TEST_F(EventBlockTest, AnEventWithoutConditionsChecksItsLimitAtActions) {
  // A state built by hand stands for an event that has already used up its limit of 2.
  auto state = std::make_unique<TEventState>();
  state->Name = "Old News";
  state->Occurences = 2;
  state->MaxOccurs = 2;
  Game.EventStates->Add(std::move(state));
  // The title differs from the stored name in case and by a trailing blank, and still finds the
  // same state. The count of states at the end shows that no second one was made.
  ASSERT_EQ(Engine->StartEvent(Start("old news ", "9", "0", "NULL", "NULL")), 0);
  ASSERT_EQ(Engine->Actions({}), 0);
  EXPECT_EQ(Engine->EventState, State("Old News"));
  // Without a Conditions line the limit has to be applied by Actions, which then stops the event
  // and does not enter the block.
  EXPECT_EQ(Engine->EventStatus, 1);
  EXPECT_FALSE(Engine->InActions);
  ASSERT_EQ(Engine->EndEvent({}), 0);
  // Neither counted nor given the new limit: the limit is set when a state is created.
  EXPECT_EQ(State("Old News")->Occurences, 2);
  EXPECT_EQ(State("Old News")->MaxOccurs, 2);
  EXPECT_EQ(Game.EventStates->Count(), 1);
}

TEST_F(EventBlockTest, CountingStopsAtTheLimitOnlyForTheUnlimitedMark) {
  // Each row gives the stored count and limit, whether the event is forced, and the count expected
  // after one run. 999 is the mark for unlimited.
  const struct {
    int32_t occurences, maxOccurs;
    bool forced;
    int32_t after;
  } cases[] = {
      {998, 999, false, 999},                                     // the last count up to the mark
      {999, 999, false, 999},                                     // at the mark: stopped like any event at its limit
      {999, 999, true, 999},                                      // forced on, it runs, and stays at the mark
      {4, 5, false, 5},       {5, 5, false, 5}, {5, 5, true, 6},  // any other limit counts a forced run past it
  };
  for (const auto& c : cases) {
    // Every row uses the same event name, so the state of the row before has to go first.
    Game.EventStates->Clear();
    auto state = std::make_unique<TEventState>();
    state->Name = "Border Skirmish";
    state->Occurences = c.occurences;
    state->MaxOccurs = c.maxOccurs;
    Game.EventStates->Add(std::move(state));
    // A name left from a forced row would also force the rows after it.
    ForcedEvents.clear();
    if (c.forced) ForcedEvents.push_back("BORDER SKIRMISH");
    // The line says 1, but the stored limit decides: the row with 4 of 5 still runs and is counted
    // to 5.
    EXPECT_EQ(RunEvent(Start("Border Skirmish", "1", "0", "NULL", "NULL")), 0);
    EXPECT_EQ(State("Border Skirmish")->Occurences, c.after) << c.occurences << "/" << c.maxOccurs << c.forced;
  }
}

TEST_F(EventBlockTest, AForcedEventIsSwitchedBackOnWhileItsConditionsRun) {
  auto state = std::make_unique<TEventState>();
  state->Name = "Royal Wedding";
  state->Occurences = 1;
  state->MaxOccurs = 1;
  Game.EventStates->Add(std::move(state));
  // The name stands second and twice, so the match may be anywhere in the list, and a repeated
  // name must not lead to a second report line.
  ForcedEvents = {"OTHER EVENT", "ROYAL WEDDING", "ROYAL WEDDING"};
  ASSERT_EQ(Engine->StartEvent(Start("Royal Wedding", "1", "0", "NULL", "NULL")), 0);
  ASSERT_EQ(Engine->Conditions({}), 0);
  // The state is at 1 of 1, so Conditions stops the event as usual. Forcing does not bypass the
  // limit check but undoes its result afterwards.
  EXPECT_EQ(Engine->EventStatus, 1);
  Engine->Report.clear();
  Engine->CurrentLine = 3;
  Engine->CheckForcedEvent();
  // Back at the value of an event whose conditions hold, so Actions will be entered.
  EXPECT_EQ(Engine->EventStatus, 2);
  // Once on, later checks of the block change nothing and report nothing more.
  Engine->CheckForcedEvent();
  EXPECT_EQ(Engine->EventStatus, 2);
  ExpectReport({ReportText(3, {"Switched Forced Event To True:", "Royal Wedding"})});
}

TEST_F(EventBlockTest, AFalseConditionIsNotForcedForAnEventNotInTheList) {
  ForcedEvents = {"ROYAL WEDDING"};
  ASSERT_EQ(Engine->StartEvent(Start("Royal Funeral", "1", "0", "NULL", "NULL")), 0);
  ASSERT_EQ(Engine->Conditions({}), 0);
  Engine->EventStatus = 1;  // a condition failed
  Engine->CheckForcedEvent();
  // The list is not empty but holds another name, so the failed condition stands.
  EXPECT_EQ(Engine->EventStatus, 1);
  EXPECT_EQ(Engine->EndEvent({}), 0);
  // Conditions created the state, so it exists with a count of 0: a run stopped by a condition
  // does not use up an occurrence.
  EXPECT_EQ(State("Royal Funeral")->Occurences, 0);
}

TEST_F(EventBlockTest, TheEventMessageReachesTheFactionsItIsFor) {
  // The last three numbers are the messages expected for each faction and their importance.
  // Importance follows the display type, except that type 2 without text drops to 1.
  const struct {
    bool selectArdenia;
    std::string flavor, displayType, region;
    int32_t toArdenia, toVolonia;
    int32_t importance;
  } cases[] = {
      {false, "The river floods.", "2", "3", 1, 1, 2},    // no faction selected: every faction
      {false, "NULL", "2", "3", 1, 1, 1},                 // no text: shown as a plain message
      {false, "NULL", "3", "3", 1, 1, 3},                 // only 2 is lowered
      {true, "The river floods.", "1", "3", 1, 0, 1},     // the selected faction only
      {true, "The river floods.", "1", "NULL", 0, 0, 0},  // no region: nothing posted
      {false, "The river floods.", "0", "3", 0, 0, 0},    // no display type: nothing posted
  };
  for (const auto& c : cases) {
    // Both lists are emptied so that the counts belong to this row alone.
    Ardenia->Events->Clear();
    Volonia->Events->Clear();
    Engine->SelFaction = c.selectArdenia ? Ardenia : nullptr;
    // The title is built from the row's fields, so each row is a new event. With one shared title
    // the limit of 1 would stop every row after the first.
    const std::string title = "Flood " + c.flavor + c.displayType + c.region + (c.selectArdenia ? "A" : "");
    EXPECT_EQ(RunEvent(Start(title, "1", c.displayType, c.flavor, c.region, "imgFlood", "7")), 0) << title;
    EXPECT_EQ(ScriptMessages(*Ardenia), c.toArdenia) << title;
    EXPECT_EQ(ScriptMessages(*Volonia), c.toVolonia) << title;
    // Without a message there is nothing to compare, and the lookup below would give null.
    if (c.toArdenia == 0) continue;
    const TGameEvent* message = LastScriptMessage(*Ardenia);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->Title, title);
    // A flavor of NULL arrives as empty text, not as the word itself.
    EXPECT_EQ(message->Text, c.flavor == "NULL" ? "" : c.flavor);
    EXPECT_EQ(message->Name1, "imgFlood");
    EXPECT_EQ(message->Importance, c.importance) << title;
    EXPECT_EQ(message->RegionUID, 3);
    EXPECT_EQ(message->SoundIndex, 7);
  }
}

TEST_F(EventBlockTest, StartEventReadsItsFieldsAndClearsTheMessageWithoutADisplayType) {
  ASSERT_EQ(Engine->StartEvent(Start("Omen", "2", "1", "A comet.", "4", "NULL", "NULL")), 0);
  EXPECT_EQ(Engine->CurrentEvent, "Omen");
  EXPECT_EQ(Engine->EventMaxOccurs, 2);
  EXPECT_EQ(Engine->MsgTitle, "Omen");
  EXPECT_EQ(Engine->MsgFlavorText, "A comet.");
  // Among the optional fields, NULL gives an empty text for the image and -1 for the sound.
  EXPECT_EQ(Engine->MsgImage, "");
  EXPECT_EQ(Engine->MsgDisplayType, 1);
  EXPECT_EQ(Engine->MsgRegionFocus, 4);
  EXPECT_EQ(Engine->MsgSoundID, -1);
  // No faction is selected, so the message is meant for all of them; with a selected faction this
  // flag stays false.
  EXPECT_TRUE(Engine->MsgToAllFactions);
  ASSERT_EQ(Engine->EndEvent({}), 0);

  ASSERT_EQ(Engine->StartEvent(Start("Quiet", "1", "0", "Nothing.", "4", "img", "5")), 0);
  // Display type 0 means no message, so the fields go back to their empty values although the line
  // gave text, image, region and sound.
  EXPECT_EQ(Engine->MsgTitle, "");
  EXPECT_EQ(Engine->MsgFlavorText, "");
  EXPECT_EQ(Engine->MsgImage, "");
  EXPECT_EQ(Engine->MsgDisplayType, 0);
  EXPECT_EQ(Engine->MsgRegionFocus, -1);
  EXPECT_EQ(Engine->MsgSoundID, -1);
  EXPECT_FALSE(Engine->MsgToAllFactions);
}

TEST_F(EventBlockTest, NullIsOnlyNullWhenWrittenWithoutBlanks) {
  ASSERT_EQ(Engine->StartEvent(Start("Blank", "1", "1", " NULL", " NULL", "NULL ", "null")), 0);
  EXPECT_EQ(Engine->MsgFlavorText, " NULL");
  EXPECT_EQ(Engine->MsgImage, "NULL ");
  // " NULL" with its blank is not the null mark, so it is read as a number and gives 0 instead of
  // -1. The same happens to the sound, written "null" in lower case.
  EXPECT_EQ(Engine->MsgRegionFocus, 0);
  EXPECT_EQ(Engine->MsgSoundID, 0);
}

TEST_F(EventBlockTest, TheImageRegionAndSoundMayBeAliases) {
  TFileParser::AddAlias("$rgnBorderFord", "5");
  TFileParser::AddAlias("$sndDrums", "12");
  TFileParser::AddAlias("$imgFord", "ford.png");
  ASSERT_EQ(Engine->StartEvent(Start("Ford", "1", "1", "Text", "$rgnBorderFord", "$imgFord", "$sndDrums")), 0);
  // An alias is replaced by its text first and read afterwards: $rgnBorderFord becomes "5" and
  // then 5, while the image keeps its text.
  EXPECT_EQ(Engine->MsgRegionFocus, 5);
  EXPECT_EQ(Engine->MsgSoundID, 12);
  EXPECT_EQ(Engine->MsgImage, "ford.png");
}

TEST_F(EventBlockTest, TheRegionFocusBecomesTheSelectedFactionsCurrentRegion) {
  Engine->SelFaction = Ardenia;
  // An unrelated entry is put in beforehand to show that the region focus replaces the list and is
  // not added to it.
  Engine->SelRegions.Add(9);
  // The display type is 0, which clears the message's own region, yet the region is still
  // selected: the selection does not depend on a message being shown.
  ASSERT_EQ(Engine->StartEvent(Start("Ford", "1", "0", "NULL", "2")), 0);
  ASSERT_NE(Engine->SelRegion, nullptr);
  // Compares with the faction's own record for region 2, not just with its UID.
  EXPECT_EQ(Engine->SelRegion, Ardenia->Regions->Fetch(2, false));
  ASSERT_EQ(Engine->SelRegions.Count(), 1);
  EXPECT_EQ(Engine->SelRegions.Get(0), 2);
  EXPECT_FALSE(Engine->MsgToAllFactions);
  ASSERT_EQ(Engine->EndEvent({}), 0);

  // Without a region focus the current region is dropped...
  ASSERT_EQ(Engine->StartEvent(Start("Quiet", "1", "0", "NULL", "NULL")), 0);
  // The region chosen by the event before does not carry over, so each event starts from its own
  // focus.
  EXPECT_EQ(Engine->SelRegion, nullptr);
  EXPECT_EQ(Engine->SelRegions.Count(), 0);
  ASSERT_EQ(Engine->EndEvent({}), 0);

  // ...unless the engine runs one triggered event for a preselected region.
  TRegion* preselected = Ardenia->Regions->Fetch(2, false);
  // Set between events and before StartEvent, since that call decides whether to keep or drop it.
  Engine->SetCurrentRegion(preselected);
  Engine->TriggeredRun = true;
  ASSERT_EQ(Engine->StartEvent(Start("Decision", "1", "0", "NULL", "NULL")), 0);
  EXPECT_EQ(Engine->SelRegion, preselected);
}

TEST_F(EventBlockTest, ARegionFocusNamingNoRegionCreatesNoRecord) {
  Engine->SelFaction = Ardenia;
  // The number of records is kept to prove that looking up a region that does not exist leaves the
  // faction's list as it was.
  const int32_t records = Ardenia->Regions->Count();
  ASSERT_EQ(Engine->StartEvent(Start("Nowhere", "1", "0", "NULL", "99999")), 0);
  EXPECT_EQ(Engine->SelRegion, nullptr);
  EXPECT_EQ(Engine->SelRegions.Count(), 0);
  EXPECT_EQ(Ardenia->Regions->Count(), records);
  // The failed lookup goes to the log and is not counted as a script error, as StartEvent returned
  // 0.
  EXPECT_EQ(testing::CountLogLinesWith({"Unable to create region (UID):", "99999"}), 1);
}

TEST_F(EventBlockTest, MisplacedBlockLinesAreErrorsThatChangeNothing) {
  // A short StartEvent line outside every event: one error, no event opened.
  Engine->CurrentLine = 1;
  EXPECT_EQ(Engine->StartEvent({"Short", "1", "0"}), 1);
  EXPECT_TRUE(Engine->CurrentEvent.empty());
  // The refused StartEvent left no event open, so each of the following block lines is an error of
  // its own and none creates a state.
  EXPECT_EQ(Engine->Conditions({}), 1);
  EXPECT_EQ(Engine->Actions({}), 1);
  EXPECT_EQ(Engine->EndEvent({}), 1);
  EXPECT_EQ(Game.EventStates->Count(), 0);
  ExpectReport(
      {ReportText(1, {"=> Start event command, erroneous number of params, found:", "3",
                      "need: 7. Format is StartEvent GUIDTitle|Occurs|DisplayType|FlavorText|ImageID|RegionFocus|"
                      "SoundID. Use NULL for FlavorText, ImageID, RegionFocus, SoundID as null values"}),
       ReportText(1, {"=> Conditions command, no event was being parsed."}),
       ReportText(1, {"=> Actions command, no event was being parsed."}),
       ReportText(1, {"=> End event command, no event was being parsed."})});
}

TEST_F(EventBlockTest, ASecondStartEventKeepsTheOpenEvent) {
  ASSERT_EQ(Engine->StartEvent(Start("First", "1", "0", "NULL", "NULL")), 0);
  ASSERT_EQ(Engine->Conditions({}), 0);
  Engine->Report.clear();
  EXPECT_EQ(Engine->StartEvent(Start("Second", "5", "1", "Text", "3")), 1);
  // Both checks run and add up: one error for the number of pieces and one for the event already
  // open. The well-formed line before it had just the second.
  EXPECT_EQ(Engine->StartEvent({"Second"}), 2);
  EXPECT_EQ(Engine->CurrentEvent, "First");
  // Still the limit of First, not the 5 of Second. The display type below likewise stays 0 and
  // does not become 1.
  EXPECT_EQ(Engine->EventMaxOccurs, 1);
  EXPECT_EQ(Engine->EventStatus, 2);
  EXPECT_EQ(Engine->MsgDisplayType, 0);
  ExpectReport(
      {ReportText(0, {"=> Start event command, there is already an event being parsed:", "First", "continuing on it."}),
       ReportText(0, {"=> Start event command, erroneous number of params, found:", "1",
                      "need: 7. Format is StartEvent GUIDTitle|Occurs|DisplayType|FlavorText|ImageID|"
                      "RegionFocus|SoundID. Use NULL for FlavorText, ImageID, RegionFocus, SoundID as null "
                      "values"}),
       ReportText(0,
                  {"=> Start event command, there is already an event being parsed:", "First", "continuing on it."})});
}

TEST_F(EventBlockTest, ConditionsAfterActionsIsAnError) {
  ASSERT_EQ(Engine->StartEvent(Start("Order", "2", "0", "NULL", "NULL")), 0);
  // Actions may follow StartEvent directly; it creates the state and opens the block.
  ASSERT_EQ(Engine->Actions({}), 0);
  Engine->Report.clear();
  EXPECT_EQ(Engine->Conditions({}), 1);
  // The late Conditions is refused without leaving the block, so the event goes on as if the line
  // were not there.
  EXPECT_TRUE(Engine->InActions);
  EXPECT_FALSE(Engine->InConditions);
  EXPECT_EQ(Engine->EventStatus, 0);
  ASSERT_EQ(Engine->EndEvent({}), 0);
  // The misplaced line was an error, but it did not stop the event, so the run counts.
  EXPECT_EQ(State("Order")->Occurences, 1);
  ExpectReport({ReportText(0, {"=> Conditions command, the Actions block is already being parsed."}),
                ReportText(0, {"Finished processing event:", "Order"}),
                ReportText(0, {"------------------------------"})});
}

TEST_F(EventBlockTest, AStoppedEventStartsItsConditionChainAgainAtASecondConditionsLine) {
  ASSERT_EQ(Engine->StartEvent(Start("Twice", "3", "0", "NULL", "NULL")), 0);
  ASSERT_EQ(Engine->Conditions({}), 0);
  Engine->EventStatus = 1;  // a condition failed
  ASSERT_EQ(Engine->Conditions({}), 0);
  // Entering Conditions again discards the earlier failure, because the limit of 3 is not reached.
  // Only conditions after the second line can stop the event now.
  EXPECT_EQ(Engine->EventStatus, 2);
  ASSERT_EQ(Engine->EndEvent({}), 0);
  // The event is counted although it had no Actions line: it is enough that a state exists and the
  // event is not stopped at its end.
  EXPECT_EQ(State("Twice")->Occurences, 1);
}

TEST_F(EventBlockTest, AnEventOfOnlyItsStartAndEndIsNotCounted) {
  ASSERT_EQ(Engine->StartEvent(Start("Bare", "1", "0", "NULL", "NULL")), 0);
  EXPECT_EQ(Engine->EndEvent({}), 0);
  // Neither Conditions nor Actions ran, so no state was created and there is nothing to count on.
  EXPECT_EQ(Game.EventStates->Count(), 0);
  // A named EndEvent gets a notice, which is no error.
  ASSERT_EQ(Engine->StartEvent(Start("Named", "1", "0", "NULL", "NULL")), 0);
  Engine->Report.clear();
  // The notice carries the same "=>" mark as the errors do, but the returned count stays 0.
  EXPECT_EQ(Engine->EndEvent({"Named"}), 0);
  ExpectReport({ReportText(0, {"=> Notice: End event command, you don't need to name the ended event."}),
                ReportText(0, {"Finished processing event:", "Named"}),
                ReportText(0, {"------------------------------"})});
}

TEST_F(EventBlockTest, ActionsResetThePendingRecordButKeepTheSelection) {
  Engine->SelFaction = Ardenia;
  // Selecting a faction and giving region 2 sets the current region that Actions must leave alone.
  ASSERT_EQ(Engine->StartEvent(Start("Levy", "1", "0", "NULL", "2")), 0);
  TRegion* region = Engine->SelRegion;
  ASSERT_NE(region, nullptr);
  // Three pending fields are filled before Actions: the kind and the health must return to their
  // defaults, while the GME parameters must survive.
  Engine->PendingKind = "{Unit}";
  Engine->PendingHealth = 40;
  Engine->PendingGMEParams = "kept";
  ASSERT_EQ(Engine->Actions({}), 0);
  EXPECT_EQ(Engine->PendingKind, "");
  EXPECT_EQ(Engine->PendingHealth, 100);
  EXPECT_EQ(Engine->PendingGMEParams, "kept");
  EXPECT_EQ(Engine->SelRegion, region);
  EXPECT_EQ(Engine->SelRegions.Count(), 1);
}

TEST_F(EventBlockTest, ResettingThePendingRecordRestoresEveryDefault) {
  // The second pass differs only in the flag, which decides whether the region selection is
  // dropped along with the pending fields.
  for (const bool clearSelection : {false, true}) {
    // Every field gets a value other than its default, so a field the reset forgets is noticed.
    // This is repeated in each pass because the reset has just wiped the values.
    Engine->PendingKind = "{Group}";
    Engine->PendingCustom = true;
    Engine->PendingName = "Guard";
    Engine->PendingFlavorName = "Old Guard";
    Engine->PendingSubUnitNames = "A|B|";
    Engine->PendingUnitKind = 2;
    Engine->PendingType = 17;
    Engine->PendingCount = 3;
    Engine->PendingHealth = 50;
    Engine->PendingCohesion = 60;
    Engine->PendingLevel = 4;
    Engine->PendingEthLoyalty = 70;
    Engine->PendingEntrench = 2;
    Engine->PendingInCS = true;
    Engine->PendingFixType = 1;
    Engine->PendingPosture = 3;
    Engine->PendingGMEParams = "gme";
    Engine->PendingCommit = 5;
    Engine->PendingBinds = {"bind"};
    Engine->SelFaction = Ardenia;
    Engine->SetCurrentRegion(Ardenia->Regions->Fetch(2, true));
    Engine->SelRegions.Add(2);
    Engine->ResetPendingObject(clearSelection);
    EXPECT_EQ(Engine->PendingKind, "");
    EXPECT_FALSE(Engine->PendingCustom);
    EXPECT_EQ(Engine->PendingName, "_genName");
    EXPECT_EQ(Engine->PendingFlavorName, "");
    EXPECT_EQ(Engine->PendingSubUnitNames, "");
    EXPECT_EQ(Engine->PendingUnitKind, 0);
    // Type and count fall back to -1, not 0, so "not set" differs from a real 0. Health, cohesion
    // and ethnic loyalty go back to a full 100, and the level to 1.
    EXPECT_EQ(Engine->PendingType, -1);
    EXPECT_EQ(Engine->PendingCount, -1);
    EXPECT_EQ(Engine->PendingHealth, 100);
    EXPECT_EQ(Engine->PendingCohesion, 100);
    EXPECT_EQ(Engine->PendingLevel, 1);
    EXPECT_EQ(Engine->PendingEthLoyalty, 100);
    EXPECT_EQ(Engine->PendingEntrench, 0);
    EXPECT_FALSE(Engine->PendingInCS);
    EXPECT_EQ(Engine->PendingFixType, 0);
    EXPECT_EQ(Engine->PendingPosture, 0);
    // Left as they were: the parameters, the commitment and the binds.
    EXPECT_EQ(Engine->PendingGMEParams, "gme");
    EXPECT_EQ(Engine->PendingCommit, 5);
    EXPECT_EQ(Engine->PendingBinds.size(), 1u);
    // The faction is never unselected here.
    EXPECT_EQ(Engine->SelFaction, Ardenia);
    // The flag is itself the expected value: with false the region stays selected and the list
    // keeps its one entry, with true both are emptied.
    EXPECT_EQ(Engine->SelRegion == nullptr, clearSelection);
    EXPECT_EQ(Engine->SelRegions.Count(), clearSelection ? 0 : 1);
    // After the pass with false the list still holds region 2, so it is emptied to give the next
    // pass the same start.
    Engine->SelRegions.Clear();
  }
  // ClearPending goes further than ResetPendingObject, which left the binds in place, but it does
  // not touch the selected faction either.
  Engine->ClearPending();
  EXPECT_TRUE(Engine->PendingBinds.empty());
  EXPECT_EQ(Engine->SelFaction, Ardenia);
}

}  // namespace
}  // namespace tolk
