// Tests of the event states and their {EventState} block.
#include <gtest/gtest.h>

#include "game/game_sim.h"
#include "script/event_script_fixture.h"
#include "script/event_states.h"
#include "script/script_engine.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLinesWith;

// The round trip pins the exact text: Serialize writes five lines without indentation, keys in a
// fixed order, and UnSerialize must read those same lines back into an empty state.
TEST(EventStateTest, TheBlockIsFiveLinesAndReadsBack) {
  TEventState state;
  state.Name = "Battle of X";
  state.Occurences = 2;
  state.MaxOccurs = 3;
  // An entry already in the list shows that Serialize replaces the contents rather than appending:
  // the comparison below expects five lines, not six.
  TextLines lines = {"left over"};
  ASSERT_TRUE(state.Serialize(lines));
  EXPECT_EQ(lines, (TextLines{"{EventState}", "Name=Battle of X", "Occurences=2", "MaxOccurs=3", "{/EventState}"}));
  TEventState read;
  ASSERT_TRUE(read.UnSerialize(lines));
  EXPECT_EQ(read.Name, "Battle of X");
  EXPECT_EQ(read.Occurences, 2);
  EXPECT_EQ(read.MaxOccurs, 3);
}

// The name holds both a closing tag and a line break. Written raw, it would spread over two lines
// and put a false tag into the saved text. The test leaves the form of the escape open and asks
// only that it is harmless in the lines and undone on reading.
TEST(EventStateTest, ANameThatWouldBreakTheFileIsEscapedAndReadBack) {
  TEventState state;
  state.Name = "{/Gamesim}\r\nnext";
  TextLines lines;
  ASSERT_TRUE(state.Serialize(lines));
  for (const std::string& line : lines) EXPECT_EQ(line.find('\n'), std::string::npos);
  // Only the Name line is searched for a brace, since the first and last lines carry the block's
  // own tags.
  EXPECT_EQ(lines[1].find('{'), std::string::npos);
  TEventState read;
  ASSERT_TRUE(read.UnSerialize(lines));
  EXPECT_EQ(read.Name, state.Name);
}

// Tags decide success, values do not. A key in the wrong place or a value that is no number leaves
// the field at its default and still returns true, while a missing or wrong tag returns false and
// leaves even a readable Name=D unread.
TEST(EventStateTest, ValuesAreTakenByPositionAndKey) {
  const struct {
    TextLines lines;
    bool ok;
    std::string name;
    int32_t occurences, maxOccurs;
    // A null text means that the log is not looked at for that row, not that it must be empty.
    const char* logged;
  } cases[] = {
      // Lines 2 and 3 swapped: neither key matches its place.
      {{"{EventState}", "Name=A", "MaxOccurs=3", "Occurences=2", "{/EventState}"}, true, "A", 0, 0, nullptr},
      // Keys in any case, values trimmed.
      {{" {EventState} ", "name= B ", "OCCURENCES= 4", "maxoccurs=x", "{/EventState}"}, true, "B", 4, 0, nullptr},
      // A short block never reads its end line as a value.
      {{"{EventState}", "Name=C", "{/EventState}"}, true, "C", 0, 0, nullptr},
      {{"{EventState}"}, false, "", 0, 0, "Too few entries 1"},
      {{"{Event}", "Name=D", "{/EventState}"}, false, "", 0, 0, "Wrong start tag, found: {Event} expected: {EventState}"},
      {{"{EventState}", "Name=D", "{/Event}"}, false, "", 0, 0, "Wrong end tag, found: {/Event} expected: {/EventState}"},
  };
  for (const auto& c : cases) {
    testing::ServiceScope services;
    TEventState state;
    EXPECT_EQ(state.UnSerialize(c.lines), c.ok) << c.lines.size();
    EXPECT_EQ(state.Name, c.name);
    EXPECT_EQ(state.Occurences, c.occurences);
    EXPECT_EQ(state.MaxOccurs, c.maxOccurs);
    if (c.logged) {
      EXPECT_EQ(CountLogLinesWith({"TEventState.UnSerialize", c.logged}), 1) << c.logged;
    }
  }
}

// A lookup compares whole names after trimming, so "Siege" does not find "The Siege". With two
// states the valid indexes are 0 and 1, and Get(2) answers null instead of failing.
TEST(EventStatesTest, NamesAreFoundTrimmedInAnyCase) {
  TEventStates states;
  for (const char* name : {"Spring Rains", "The Siege"}) {
    auto state = std::make_unique<TEventState>();
    state->Name = name;
    states.Add(std::move(state));
  }
  EXPECT_EQ(states.Count(), 2);
  EXPECT_EQ(states.FindByName("  the siege "), states.Get(1));
  EXPECT_EQ(states.FindByName("Siege"), nullptr);
  EXPECT_EQ(states.Get(2), nullptr);
  states.Clear();
  EXPECT_EQ(states.Count(), 0);
}

// Add accepts a second state of the same name, but lookups go to the one added first, here the one
// with 3 and not 7. The stored name starts with a blank, so trimming must cover stored names as
// well as the name asked for.
TEST(EventStatesTest, TheFirstStateOfANameAnswersForIt) {
  TEventStates states;
  for (const int32_t max : {3, 7}) {
    auto state = std::make_unique<TEventState>();
    state->Name = " Spring Rains";
    state->MaxOccurs = max;
    states.Add(std::move(state));
  }
  EXPECT_EQ(states.Count(), 2);
  ASSERT_NE(states.FindByName("SPRING RAINS"), nullptr);
  EXPECT_EQ(states.FindByName("SPRING RAINS")->MaxOccurs, 3);
  states.Clear();
  // Clear destroys the states the list owned, so a name must not be found through anything
  // remembered from before. The state added next under that name has to be the one found.
  EXPECT_EQ(states.FindByName("spring rains"), nullptr);
  auto state = std::make_unique<TEventState>();
  state->Name = "spring rains";
  states.Add(std::move(state));
  EXPECT_EQ(states.FindByName("Spring Rains"), states.Get(0));
}

// Names that sort near one another by their bytes, by their upper-cased
// bytes or as prefixes of one another stay apart, and each is found in any
// case.
TEST(EventStatesTest, NamesCloseInOrderAreEachFoundInAnyCase) {
  // The characters [, _ and ` lie between Z and a in ASCII, and @ lies just before A, so their
  // order against letters depends on the case used for comparing. The bytes C4 and E4 differ by 32
  // like a letter's two cases, yet must remain two names, because only ASCII letters are folded.
  const std::vector<std::string> names = {"Rain", "Rains", "RAIN_", "rain[", "Rainz", "Rain`", "Rain\xC4", "Rain\xE4",
                                          "R",    "",      "rainA", "Rain@"};
  TEventStates states;
  for (const std::string& name : names) {
    auto state = std::make_unique<TEventState>();
    state->Name = name;
    states.Add(std::move(state));
  }
  for (size_t i = 0; i < names.size(); ++i) {
    // Each ASCII letter in its other case.
    std::string other = names[i];
    for (char& c : other) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    // States keep the order in which they were added, so name i must lead to Get(i). The empty
    // name is asked for as two blanks, which trim to nothing.
    EXPECT_EQ(states.FindByName(" " + other + " "), states.Get(static_cast<int32_t>(i))) << names[i];
  }
  // "Rai" lies between the stored "R" and "Rain", and "RainZZ" extends "Rainz"; neither may settle
  // for a neighbour.
  EXPECT_EQ(states.FindByName("Rai"), nullptr);
  EXPECT_EQ(states.FindByName("RainZZ"), nullptr);
}

class EventStatesInGameTest : public testing::EventScriptTest {};

TEST_F(EventStatesInGameTest, StatesTheScriptsCountAreSavedWithTheWholeGameOnly) {
  // The second piece, 3, is what returns as MaxOccurs. The event is run twice, once closed after
  // its conditions and once after its actions, and Occurences ends at 2.
  ASSERT_EQ(Engine->StartEvent({"Battle of X", "3", "0", "NULL", "NULL", "NULL", "NULL"}), 0);
  ASSERT_EQ(Engine->Conditions({}), 0);
  ASSERT_EQ(Engine->EndEvent({}), 0);
  ASSERT_EQ(Engine->StartEvent({"Battle of X", "3", "0", "NULL", "NULL", "NULL", "NULL"}), 0);
  ASSERT_EQ(Engine->Actions({}), 0);
  ASSERT_EQ(Engine->EndEvent({}), 0);
  Game.PlayerFaction = Ardenia;
  TextLines lines;
  ASSERT_TRUE(Game.Serialize(lines));
  // Guards the step back of six entries below, which would be undefined on a shorter list. Those
  // six are the state's block, indented by two blanks, and the closing tag of the game.
  ASSERT_GE(lines.size(), 6u);
  const TextLines tail(lines.end() - 6, lines.end());
  EXPECT_EQ(tail, (TextLines{"  {EventState}", "  Name=Battle of X", "  Occurences=2", "  MaxOccurs=3",
                             "  {/EventState}", "{/Gamesim}"}));

  // The game is read back into itself while it still holds the state, so a count of 1 also shows
  // that loading replaces the states instead of adding to them.
  ASSERT_TRUE(Game.UnSerialize(lines));
  ASSERT_EQ(Game.EventStates->Count(), 1);
  const TEventState* read = Game.EventStates->FindByName("battle of x");
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Occurences, 2);
  EXPECT_EQ(read->MaxOccurs, 3);

  TextLines view;
  // With a faction given, Serialize writes that faction's view. Searching for the bare word
  // catches both tags at any indentation.
  ASSERT_TRUE(Game.Serialize(view, Game.FindFactionByTag("ARD")));
  for (const std::string& line : view) EXPECT_EQ(line.find("EventState"), std::string::npos) << line;
}

TEST_F(EventStatesInGameTest, ALoadedGameStartsWithAnEmptyScriptEngine) {
  Engine->SetIntVar("esvIntVar(4)", 9);
  Engine->Registers[12] = 5;
  Engine->ActiveRegister = 12;
  Engine->NewBindList("guard", {"101"});
  Engine->PendingBinds = {"guard"};
  Engine->SelFaction = Ardenia;
  Game.PlayerFaction = Ardenia;
  TextLines lines;
  ASSERT_TRUE(Game.Serialize(lines));
  ASSERT_TRUE(Game.UnSerialize(lines));
  // The engine is fetched from the game again, because the fixture's Engine pointer was taken
  // before the load and may no longer point to a living engine.
  const TScriptEngine* engine = Game.ScriptEngine.get();
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(engine->GetIntVar("esvIntVar(4)"), 0);
  EXPECT_EQ(engine->Registers[12], 0);
  EXPECT_EQ(engine->ActiveRegister, 0);
  EXPECT_TRUE(engine->BindLists.empty());
  EXPECT_TRUE(engine->PendingBinds.empty());
  // The faction it had selected was freed with the old game.
  EXPECT_EQ(engine->SelFaction, nullptr);
  EXPECT_EQ(engine->Owner, &Game);
}

}  // namespace
}  // namespace tolk
