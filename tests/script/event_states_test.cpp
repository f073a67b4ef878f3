// Tests of the event states and their {EventState} block.
#include <gtest/gtest.h>

#include "script/event_states.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLinesWith;

TEST(EventStateTest, TheBlockIsFiveLinesAndReadsBack) {
  TEventState state;
  state.Name = "Battle of X";
  state.Occurences = 2;
  state.MaxOccurs = 3;
  TextLines lines = {"left over"};
  ASSERT_TRUE(state.Serialize(lines));
  EXPECT_EQ(lines, (TextLines{"{EventState}", "Name=Battle of X", "Occurences=2", "MaxOccurs=3", "{/EventState}"}));
  TEventState read;
  ASSERT_TRUE(read.UnSerialize(lines));
  EXPECT_EQ(read.Name, "Battle of X");
  EXPECT_EQ(read.Occurences, 2);
  EXPECT_EQ(read.MaxOccurs, 3);
}

TEST(EventStateTest, ANameThatWouldBreakTheFileIsEscapedAndReadBack) {
  TEventState state;
  state.Name = "{/Gamesim}\r\nnext";
  TextLines lines;
  ASSERT_TRUE(state.Serialize(lines));
  for (const std::string& line : lines) EXPECT_EQ(line.find('\n'), std::string::npos);
  EXPECT_EQ(lines[1].find('{'), std::string::npos);
  TEventState read;
  ASSERT_TRUE(read.UnSerialize(lines));
  EXPECT_EQ(read.Name, state.Name);
}

TEST(EventStateTest, ValuesAreTakenByPositionAndKey) {
  const struct {
    TextLines lines;
    bool ok;
    std::string name;
    int32_t occurences, maxOccurs;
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

}  // namespace
}  // namespace tolk
