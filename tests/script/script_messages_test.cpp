// Tests of the script actions that post turn messages and change event occurrences, on the demo scenario's factions
// and their real message lists and event states.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "map/region.h"
#include "script/event_states.h"
#include "script/script_engine.h"

namespace tolk {
namespace {

// Calls the script actions for messages and event occurrences directly, with no script text
// parsed, and checks what they leave in the factions' message lists and in the game's event
// states. The fixture gives the engine the fields of a running Actions block; each test then
// selects the faction and region that decide who gets a message and where it points. GenMsg posts
// the message prepared in the engine's Msg fields and uses it up, while the other actions take
// their texts from parameters. The return value counts errors, and a mere warning returns 0. The
// last test compares report lines and skips itself when the report takes none.
constexpr int32_t ScriptMessageKind = 27;
constexpr int32_t PopUpKind = 67;
constexpr int32_t AdvPopUpKind = 125;
constexpr int32_t MultiChoiceKind = 184;

// A fresh engine of the demo game inside an Actions block, as the dispatcher
// leaves it after the event's own lines.
class ScriptMessagesTest : public testing::DemoGameTest {
 protected:
  ScriptMessagesTest() : game_(CreateGameSim()) {
    loaded_ = testing::LoadDemoScenario(game_, Mod);
    ardenia_ = game_.FindFactionByTag("ARD");
    common_ = game_.FindFactionByTag("CMN");
    region_ = testing::FirstEmptyLandRegion(game_);
    // Testing loaded_ in the loop condition keeps the faction list untouched after a failed load,
    // which SetUp then reports. Cleared lists let the tests count messages from zero.
    for (int32_t f = 0; loaded_ && f < game_.Factions->Count(); ++f) game_.Factions->GetFaction(f)->Events->Clear();
    engine_ = std::make_unique<TScriptEngine>(&game_);
    engine_->CurrentEvent = "Royal Wedding";
    engine_->InActions = true;
    engine_->EventStatus = 0;
  }

  void SetUp() override {
    ASSERT_TRUE(loaded_);
    ASSERT_NE(ardenia_, nullptr);
    ASSERT_NE(common_, nullptr);
    ASSERT_GE(region_, 0);
    // With three factions or more, a broadcast cannot be mistaken for a message to ARD and CMN
    // alone.
    ASSERT_GE(game_.Factions->Count(), 3);
  }

  // The event's message as StartEvent prepares it.
  void PrepareMessage(int32_t displayType) {
    // The \xA4 byte marks the place of the region's name, which is filled in when the message is
    // posted.
    engine_->MsgTitle = "Wedding in \xA4";
    engine_->MsgFlavorText = "Bells ring";
    engine_->MsgImage = "wedding";
    // A display type other than 0 is what marks a message as prepared. Posting copies it to
    // Importance and sets it back to 0.
    engine_->MsgDisplayType = displayType;
    engine_->MsgSoundID = 4;
  }

  TRegion* Region() { return ardenia_->Regions->Fetch(region_, true); }

  // Summed over every list, so a message that went to the wrong faction shows up as well.
  int32_t TotalMessages() const {
    int32_t total = 0;
    for (int32_t f = 0; f < game_.Factions->Count(); ++f) total += game_.Factions->GetFaction(f)->Events->Count();
    return total;
  }

  TGameSim& game_;
  bool loaded_ = false;
  TFaction* ardenia_ = nullptr;
  TFaction* common_ = nullptr;
  int32_t region_ = -1;
  std::unique_ptr<TScriptEngine> engine_;
};

TEST_F(ScriptMessagesTest, GenMsgPostsThePreparedMessageOnceWithTheRegionInItsTitle) {
  PrepareMessage(2);
  engine_->SelFaction = ardenia_;
  engine_->SetCurrentRegion(Region());
  // This call posts and resets the display type from 2 to 0; the next one then finds nothing
  // prepared and returns 0 without posting. The parameter is not used.
  EXPECT_EQ(engine_->GenMsg({"ignored"}), 0);
  EXPECT_EQ(engine_->GenMsg({}), 0);
  ASSERT_EQ(ardenia_->Events->Count(), 1) << "two GenMsg lines post the message once";
  EXPECT_EQ(TotalMessages(), 1);
  const TGameEvent& message = *ardenia_->Events->GetEvent(0);
  EXPECT_EQ(message.EventType, ScriptMessageKind);
  EXPECT_EQ(message.Title, "Wedding in " + Region()->GetName());
  EXPECT_EQ(message.Text, "Bells ring");
  EXPECT_EQ(message.Name1, "wedding");
  EXPECT_EQ(message.Importance, 2);
  EXPECT_EQ(message.RegionUID, region_);
  EXPECT_EQ(message.SoundIndex, 4);
  EXPECT_EQ(engine_->MsgRegionFocus, region_);
  EXPECT_EQ(engine_->MsgDisplayType, 0);
}

TEST_F(ScriptMessagesTest, GenMsgFocusBroadcastAndItsWarnings) {
  const struct {
    bool Faction, Region, ToAll, NeedsRegion;
    int32_t DisplayType;
    // -1 stands for one message per faction, as the number of factions is known only at run time.
    int32_t Posted;  // messages in all lists
    // Read from the display type after the call. A message held back by a warning keeps its type
    // and could still be posted; the last row starts at 0 and so counts as consumed.
    bool Consumed;   // the prepared message can no longer be posted
  } cases[] = {
      {true, false, false, false, 1, 1, true},
      {true, false, false, true, 1, 0, false},   // a region is needed: only the warning
      {false, false, false, false, 1, 0, false},  // nobody to send it to
      {false, false, true, false, 1, -1, true},   // to every faction
      {true, true, true, false, 3, -1, true},
      {true, true, false, false, 0, 0, true},     // nothing prepared: silent
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Faction << c.Region << c.ToAll << c.NeedsRegion << c.DisplayType);
    for (int32_t f = 0; f < game_.Factions->Count(); ++f) game_.Factions->GetFaction(f)->Events->Clear();
    PrepareMessage(c.DisplayType);
    engine_->SelFaction = c.Faction ? ardenia_ : nullptr;
    engine_->SetCurrentRegion(c.Region ? Region() : nullptr);
    // One engine serves all the rows, so both flags are set every time; otherwise a row would
    // inherit those of the row before.
    engine_->MsgToAllFactions = c.ToAll;
    engine_->MsgNeedsRegion = c.NeedsRegion;
    EXPECT_EQ(engine_->GenMsg({}), 0) << "GenMsg never counts an error";
    const int32_t posted = c.Posted < 0 ? game_.Factions->Count() : c.Posted;
    EXPECT_EQ(TotalMessages(), posted);
    EXPECT_EQ(engine_->MsgDisplayType == 0, c.Consumed);
    if (c.ToAll) {
      for (int32_t f = 0; f < game_.Factions->Count(); ++f) {
        const TGameEvents& list = *game_.Factions->GetFaction(f)->Events;
        // Also holds for the row that has ARD selected: it gets the broadcast once, not a second
        // message of its own.
        ASSERT_EQ(list.Count(), 1);
        EXPECT_EQ(list.GetEvent(0)->RegionUID, c.Region ? region_ : -1);
        EXPECT_EQ(list.GetEvent(0)->Importance, c.DisplayType);
      }
    } else if (posted == 1) {
      EXPECT_EQ(ardenia_->Events->GetEvent(0)->RegionUID, -1) << "no region selected, no focus";
      // Without a region the \xA4 byte is replaced by nothing, and the blank before it stays.
      EXPECT_EQ(ardenia_->Events->GetEvent(0)->Title, "Wedding in ");
    }
  }
}

TEST_F(ScriptMessagesTest, GenTextMsgGoesToTheFactionOrToEveryoneForTheCommonFaction) {
  engine_->SelFaction = ardenia_;
  engine_->SetCurrentRegion(Region());
  // The pieces are title, display type, flavour text, image and sound. "NULL" as the sound becomes
  // -1.
  EXPECT_EQ(engine_->GenTextMsg({"Harvest at \xA4", "3", " Good grain ", "harvest", "NULL"}), 0);
  ASSERT_EQ(ardenia_->Events->Count(), 1);
  const TGameEvent& message = *ardenia_->Events->GetEvent(0);
  EXPECT_EQ(message.EventType, ScriptMessageKind);
  EXPECT_EQ(message.Title, "Harvest at " + Region()->GetName());
  EXPECT_EQ(message.Text, " Good grain ") << "the flavour text is kept as written";
  EXPECT_EQ(message.Name1, "harvest");
  EXPECT_EQ(message.Importance, 3);
  EXPECT_EQ(message.RegionUID, region_);
  EXPECT_EQ(message.SoundIndex, -1);

  EXPECT_EQ(engine_->GenTextMsg({"Harvest", "1", "text", "img", "12"}), 0);
  // The second message is at index 1: GenTextMsg appends, unlike the pop-ups, which go to the
  // front.
  EXPECT_EQ(ardenia_->Events->GetEvent(1)->SoundIndex, 12);
  EXPECT_EQ(TotalMessages(), 2);

  // The cast gives both list elements the type TFaction*; with a bare nullptr the type of the list
  // could not be deduced. No faction must behave just like the common one.
  for (TFaction* broadcaster : {common_, static_cast<TFaction*>(nullptr)}) {
    SCOPED_TRACE(broadcaster ? "CMN" : "no faction");
    for (int32_t f = 0; f < game_.Factions->Count(); ++f) game_.Factions->GetFaction(f)->Events->Clear();
    engine_->SelFaction = broadcaster;
    engine_->SetCurrentRegion(nullptr);
    EXPECT_EQ(engine_->GenTextMsg({"Plague", "1", "text", "img", "NULL"}), 0);
    for (int32_t f = 0; f < game_.Factions->Count(); ++f) {
      const TGameEvents& list = *game_.Factions->GetFaction(f)->Events;
      ASSERT_EQ(list.Count(), 1);
      EXPECT_EQ(list.GetEvent(0)->RegionUID, -1);
    }
  }
  // The count is checked after the broadcast notice; nothing is posted.
  engine_->SelFaction = ardenia_;
  ardenia_->Events->Clear();
  // One piece too few, then one too many: both are errors, since the count must be exactly five.
  EXPECT_EQ(engine_->GenTextMsg({"Harvest", "1", "text", "img"}), 1);
  EXPECT_EQ(engine_->GenTextMsg({"Harvest", "1", "text", "img", "NULL", "6"}), 1);
  EXPECT_EQ(ardenia_->Events->Count(), 0);
}

TEST_F(ScriptMessagesTest, PopUpsAndMultipleChoiceEventsGoFirstInTheFactionsList) {
  engine_->SelFaction = ardenia_;
  // An unrelated message already in the list; without it, going first and going last would look
  // the same.
  ardenia_->Events->AddTextEvent("strOther", -1, 0, "", "", "", "");
  EXPECT_EQ(engine_->PopUpText({"Welcome", "left", "3", "Read me", "tutor", "5"}), 0);
  ASSERT_EQ(ardenia_->Events->Count(), 2);
  const TGameEvent& popUp = *ardenia_->Events->GetEvent(0);
  EXPECT_EQ(popUp.EventType, PopUpKind);
  EXPECT_EQ(popUp.Title, "Welcome");
  EXPECT_EQ(popUp.Text, "Read me");
  EXPECT_EQ(popUp.Name1, "tutor");
  EXPECT_EQ(popUp.Name3, "left") << "the display piece is the fifth text";
  // The line passes 3 and the importance is still 2, unlike GenTextMsg, which carries its number
  // over unchanged.
  EXPECT_EQ(popUp.Importance, 2);
  EXPECT_EQ(popUp.SoundIndex, 5);

  EXPECT_EQ(engine_->PopUpAdvText({"Advanced", "right", "1", "More", "tutor2", "6"}), 0);
  ASSERT_EQ(ardenia_->Events->Count(), 3);
  EXPECT_EQ(ardenia_->Events->GetEvent(0)->EventType, AdvPopUpKind);
  EXPECT_EQ(ardenia_->Events->GetEvent(0)->Name3, "right");

  EXPECT_EQ(engine_->GenMCEvent({"Choose a bride", "BrideChoice"}), 0);
  // The earlier message, the two pop-ups and this choice make four, the total that the error cases
  // below must not change.
  ASSERT_EQ(ardenia_->Events->Count(), 4);
  const TGameEvent& choice = *ardenia_->Events->GetEvent(0);
  EXPECT_EQ(choice.EventType, MultiChoiceKind);
  EXPECT_EQ(choice.Title, "Choose a bride");
  EXPECT_EQ(choice.Name1, "BrideChoice");
  EXPECT_EQ(choice.Importance, 2);
  EXPECT_EQ(choice.SoundIndex, -1);
  EXPECT_EQ(choice.RegionUID, -1);

  // A missing faction and a wrong count are errors that post nothing.
  EXPECT_EQ(engine_->PopUpText({"Welcome", "left", "3", "Read me", "tutor"}), 1);
  EXPECT_EQ(engine_->PopUpAdvText({"Welcome", "left", "3", "Read me", "tutor", "5", "x"}), 1);
  EXPECT_EQ(engine_->GenMCEvent({"Choose a bride"}), 1);
  EXPECT_EQ(ardenia_->Events->Count(), 4);
  engine_->SelFaction = nullptr;
  // The parameters are now complete, so the error can come only from the missing faction.
  EXPECT_EQ(engine_->PopUpText({"Welcome", "left", "3", "Read me", "tutor", "5"}), 1);
  EXPECT_EQ(engine_->PopUpAdvText({"Welcome", "left", "3", "Read me", "tutor", "5"}), 1);
  EXPECT_EQ(engine_->GenMCEvent({"Choose a bride", "BrideChoice"}), 1);
  EXPECT_EQ(TotalMessages(), 4);
}

TEST_F(ScriptMessagesTest, EventOccurrencesAreChangedOrSetByName) {
  auto state = std::make_unique<TEventState>();
  state->Name = "Royal Wedding";
  state->Occurences = 1;
  state->MaxOccurs = 3;
  // Taken before the move, because state is null afterwards. The list owns the object, and this
  // pointer watches it change.
  TEventState* wedding = state.get();
  game_.EventStates->Add(std::move(state));
  const int32_t states = game_.EventStates->Count();
  // The rows build on each other and must keep their order. From 1 of 3: add 2 for 3 of 3, take 1
  // for 2 of 3, raise the maximum by 4 to 7, lower it by 2 to 5, set the count to 0, set the
  // maximum to 9. Only CuOccurs, in any case and with blanks around it, means the current count;
  // other words such as "Occurs" or "anything" mean the maximum.
  const struct {
    bool Set;
    const char* Which;
    const char* Amount;
    int32_t Occurences, MaxOccurs;
  } cases[] = {
      {false, "cuoccurs", "2", 3, 3},   {false, "CuOccurs", "-1", 2, 3}, {false, "MaxOccurs", "4", 2, 7},
      {false, "Occurs", "-2", 2, 5},    {true, " CUOCCURS ", "0", 0, 5}, {true, "anything", "9", 0, 9},
      {false, "cuoccurs", "2147483647", 2147483647, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Set ? "Set " : "Chg ") + c.Which + " " + c.Amount);
    // The name differs from the stored one by its leading blank and its case, and must still be
    // found.
    const TScriptParams params{" royal wedding", c.Which, c.Amount};
    EXPECT_EQ(c.Set ? engine_->SetEvtOccurs(params) : engine_->ChgEvtOccurs(params), 0);
    EXPECT_EQ(wedding->Occurences, c.Occurences);
    EXPECT_EQ(wedding->MaxOccurs, c.MaxOccurs);
  }
  // Adding to the largest count stays at the largest count.
  EXPECT_EQ(engine_->ChgEvtOccurs({"Royal Wedding", "CuOccurs", "5"}), 0);
  EXPECT_EQ(wedding->Occurences, 2147483647);

  // An event that has not run yet is only a warning, and no state is made.
  EXPECT_EQ(engine_->SetEvtOccurs({"Coronation", "MaxOccurs", "1"}), 0);
  EXPECT_EQ(engine_->ChgEvtOccurs({"Coronation", "MaxOccurs", "1"}), 0);
  EXPECT_EQ(game_.EventStates->Count(), states);
  EXPECT_EQ(game_.EventStates->FindByName("Coronation"), nullptr);
  // Two pieces, then four; neither call may touch the maximum of 9.
  EXPECT_EQ(engine_->SetEvtOccurs({"Royal Wedding", "MaxOccurs"}), 1);
  EXPECT_EQ(engine_->ChgEvtOccurs({"Royal Wedding", "MaxOccurs", "1", "2"}), 1);
  EXPECT_EQ(wedding->MaxOccurs, 9);
}

// ---- The report lines: these run once the engine's report answers. ----

bool MessageReportWritten(TScriptEngine& engine) {
  const size_t before = engine.Report.size();
  engine.ReportLine({"probe"});
  const bool written = engine.Report.size() > before;
  // Takes the probe line out again, so that later checks of the last line and of the size see only
  // the tested actions.
  if (written) engine.Report.pop_back();
  return written;
}

TEST_F(ScriptMessagesTest, MessagesReportWhatTheyPostedAndWhyNot) {
  if (!MessageReportWritten(*engine_)) GTEST_SKIP() << "the script report answers with its marker";
  engine_->CurrentLine = 4;
  PrepareMessage(2);
  engine_->SelFaction = ardenia_;
  engine_->GenMsg({});
  // The report quotes the title as prepared, with the \xA4 byte still in it, although the posted
  // title has it replaced.
  EXPECT_EQ(engine_->Report.back(), "Line 4:  Flavor Message Generated: Wedding in \xA4 no focus region");
  PrepareMessage(2);
  engine_->SetCurrentRegion(Region());
  engine_->GenMsg({});
  EXPECT_EQ(engine_->Report.back(), "Line 4:  Flavor Message Generated: Wedding in \xA4 Region " +
                                        std::to_string(region_) + " " + Region()->GetName());
  engine_->SelFaction = nullptr;
  // The message was used up by the call before and is not prepared again, yet the warning appears:
  // the checks for a faction and for a needed region come before the silent exit for an empty
  // display type.
  engine_->GenMsg({});
  EXPECT_EQ(engine_->Report.back(), "Line 4:  [WARNING] GenMsg: No Selected Faction and not a broadcast, exiting.");
  engine_->SelFaction = ardenia_;
  engine_->SetCurrentRegion(nullptr);
  // Stays on for the rest of the test, and GenTextMsg still broadcasts below with no region
  // selected, so the flag does not bind it.
  engine_->MsgNeedsRegion = true;
  engine_->GenMsg({});
  EXPECT_EQ(engine_->Report.back(),
            "Line 4:  [WARNING] Message generation ignored, no focus region and flag MsgNeedRegion set to ON.");

  engine_->SelFaction = common_;
  const size_t before = engine_->Report.size();
  engine_->GenTextMsg({"Plague", "1", "text", "img"});
  // Fatal, because the next checks index these two lines. The broadcast notice is written first
  // and the parameter count is checked after it.
  ASSERT_EQ(engine_->Report.size(), before + 2);
  EXPECT_EQ(engine_->Report[before], "Line 4:  GenTextMsg: This is a broadcast.");
  EXPECT_EQ(engine_->Report[before + 1],
            "Line 4:  => GenTextMsg need 5 params: Title, DisplayType, FlavorText, ImageID, SoundID");
  engine_->GenTextMsg({"Plague", "1", "text", "img", "NULL"});
  EXPECT_EQ(engine_->Report.back(), "Line 4:  GenTextMsg Message Broadcasted: Plague");
  engine_->SelFaction = ardenia_;
  engine_->PopUpAdvText({"Advanced", "right", "1", "More", "tutor2", "6"});
  EXPECT_EQ(engine_->Report.back(), "Line 4:  PopUpAdvText Message Generated: Advanced");

  auto state = std::make_unique<TEventState>();
  state->Name = "Royal Wedding";
  // The current count is left at its default, so adding 2 and reading 2 in the report also shows
  // that it starts at 0.
  state->MaxOccurs = 3;
  game_.EventStates->Add(std::move(state));
  engine_->ChgEvtOccurs({"Royal Wedding", "cuoccurs", "2"});
  EXPECT_EQ(engine_->Report.back(),
            "Line 4:  Change Event Occurs command: Royal Wedding Max Occurences: 3 Current Occurences: 2");
  engine_->SetEvtOccurs({"Coronation", "MaxOccurs", "1"});
  EXPECT_EQ(engine_->Report.back(), "Line 4:  [Warning] Event Coronation not yet referenced");
  // The event is unknown and a piece is missing too; the last line reported is the one about the
  // count.
  engine_->SetEvtOccurs({"Coronation", "MaxOccurs"});
  EXPECT_EQ(engine_->Report.back(), "Line 4:  => Set Event Occurs command, erroneous number of params 2 you need 3: "
                                    "SetEvtOccurs <Name>;MaxOccurs/CuOccurs;<SetAmount>");
}

}  // namespace
}  // namespace tolk
