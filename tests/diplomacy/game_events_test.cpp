// Tests of the turn message record: its construction record, its {Event} block, its reinforcement list and the message list.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/save_blocks.h"
#include "core/uids.h"
#include "diplomacy/game_events.h"
#include "map/region_table.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLinesWith;

// Pins the text form of a turn message: a record is copied into a TGameEvent, written as a tagged
// block of 35 lines, and read back by the constructor that takes lines or by UnSerialize. Refused
// blocks are judged by the return value, the fields left behind and the lines in the log. Reading
// a UID also moves a process-wide counter, and the map test fills the global region table, so the
// fixture's destructor resets both. The last test uses no fixture and checks the message list
// alone.
class GameEventTest : public ::testing::Test {
 protected:
  GameEventTest() { ResetUIDCounters(); }
  ~GameEventTest() override {
    ResetUIDCounters();
    ResetRegionDefs();
  }
  // As a member this is built before the constructor's body and destroyed after the destructor's,
  // so the resets run while the services still exist.
  testing::ServiceScope Services;
};

// A message with a different value in every field.
TGameEventStruc FullRecord() {
  TGameEventStruc r;
  r.UID = 7;
  r.SubType = 1;
  r.EventType = 27;
  r.RegionUID = 12;
  r.Value5 = 5;
  r.OwnerUID = 1000001;
  r.OtherFactionUID = 1000002;
  r.Turn = 9;
  r.Value1 = 11;
  r.Value2 = 22;
  r.Value3 = 33;
  r.Value4 = 44;
  r.Importance = 2;
  r.SoundIndex = 3;
  r.Title = "$evtTitle";
  r.Text = "Body";
  r.Name1 = "1st Corps";
  r.Name2 = "Name two";
  r.Name3 = "3";
  r.SpareText1 = "s1";
  r.SpareText2 = "s2";
  r.SpareText3 = "s3";
  r.Param1 = "p1";
  r.Param2 = "p2";
  r.Param3 = "p3";
  r.Param4 = "p4";
  return r;
}

// Fields are compared in the order the block writes them, which puts Value4 before Value1 and
// Value3 after SoundIndex. A field added to TGameEvent has to go into both lists, or its loss on
// reading back goes unnoticed.
void ExpectSameMessage(const TGameEvent& a, const TGameEvent& b) {
  EXPECT_EQ(std::vector<int32_t>({a.UID, a.SubType, a.EventType, a.RegionUID, a.Value5, a.OwnerUID,
                                  a.OtherFactionUID, a.Turn, a.Value4, a.Value1, a.Value2, a.Importance,
                                  a.SoundIndex, a.Value3, a.Spare}),
            std::vector<int32_t>({b.UID, b.SubType, b.EventType, b.RegionUID, b.Value5, b.OwnerUID,
                                  b.OtherFactionUID, b.Turn, b.Value4, b.Value1, b.Value2, b.Importance,
                                  b.SoundIndex, b.Value3, b.Spare}));
  EXPECT_EQ(std::vector<std::string>({a.Title, a.Text, a.Name1, a.Name2, a.Name3, a.SpareText1, a.SpareText2,
                                      a.SpareText3, a.Param1, a.Param2, a.Param3, a.Param4, a.Attachment,
                                      a.SpareText4, a.SpareText5, a.SpareText6, a.SpareText7, a.SpareText8}),
            std::vector<std::string>({b.Title, b.Text, b.Name1, b.Name2, b.Name3, b.SpareText1, b.SpareText2,
                                      b.SpareText3, b.Param1, b.Param2, b.Param3, b.Param4, b.Attachment,
                                      b.SpareText4, b.SpareText5, b.SpareText6, b.SpareText7, b.SpareText8}));
}

TEST_F(GameEventTest, ARecordStartsWithItsDefaultsAndIsCopiedByName) {
  TGameEventStruc r;
  // Two fields are dirtied first, so the checks show that InitGameEventStruc overwrites a used
  // record.
  r.Title = "x";
  r.EventType = 5;
  InitGameEventStruc(r);
  EXPECT_EQ(r.UID, -1);
  EXPECT_EQ(r.EventType, -1);
  EXPECT_EQ(r.RegionUID, -1);
  EXPECT_EQ(r.Value5, -1);
  EXPECT_EQ(r.OwnerUID, -1);
  EXPECT_EQ(r.OtherFactionUID, -1);
  EXPECT_EQ(r.Turn, 0);
  EXPECT_EQ(r.Importance, 1);
  EXPECT_EQ(r.SoundIndex, -1);
  EXPECT_EQ(r.Title, "");

  const TGameEvent e(FullRecord());
  EXPECT_EQ(e.Value1, 11);
  EXPECT_EQ(e.Value2, 22);
  EXPECT_EQ(e.Value3, 33);
  EXPECT_EQ(e.Value4, 44);
  EXPECT_EQ(e.Importance, 2);
  EXPECT_EQ(e.SoundIndex, 3);
  // FullRecord sets neither Spare nor Attachment, so these two show the message's own starting
  // values.
  EXPECT_EQ(e.Spare, 0);
  EXPECT_EQ(e.Attachment, "");
}

TEST_F(GameEventTest, ABattleMessageIsWrittenLineByLineInTheFileOrder) {
  TGameEventStruc r;
  InitGameEventStruc(r);
  r.EventType = 23;
  r.RegionUID = 4;
  r.OwnerUID = 1000001;
  r.OtherFactionUID = 1000002;
  r.Turn = 12;
  r.Value1 = 3;
  r.Value2 = 8;
  r.Importance = 2;
  TGameEvent e(r);
  e.Attachment = "summary";
  // The line already there must survive, since Serialize appends. The block adds 2 tags, 15
  // numbers and 18 texts, 35 lines, which makes 36 with this one.
  TextLines lines{"before"};
  ASSERT_TRUE(e.Serialize(lines));
  ASSERT_EQ(lines.size(), 36u);
  EXPECT_EQ(lines[0], "before");
  // The 0 between turn 12 and the values 3 and 8 is Value4; the last two zeros are Value3 and
  // Spare.
  const TextLines expected{"{Event}", "-1", "0", "23", "4", "-1", "1000001", "1000002", "12", "0", "3", "8",
                           "2",       "-1", "0", "0"};
  EXPECT_EQ(TextLines(lines.begin() + 1, lines.begin() + 17), expected);
  // Indexes 17 to 28 hold the twelve texts from Title to Param4. Attachment follows at 29, then
  // SpareText4 to SpareText8 at 30 to 34.
  for (size_t i = 17; i < 29; ++i) EXPECT_EQ(lines[i], "") << i;
  EXPECT_EQ(lines[29], "summary");
  for (size_t i = 30; i < 35; ++i) EXPECT_EQ(lines[i], "") << i;
  EXPECT_EQ(lines[35], "{/Event}");

  // Written into a file's text, nested in a faction's block, the block holds
  // the same lines, indented, each ended by CR LF.
  std::string text;
  TBlockWriter file(text);
  TBlockWriter nested = file.Inner();
  ASSERT_TRUE(e.Serialize(nested));
  std::string expectedText;
  // Starts at 1 because "before" belongs to the list and not to the block.
  for (size_t i = 1; i < lines.size(); ++i) expectedText += "  " + lines[i] + "\r\n";
  EXPECT_EQ(text, expectedText);
}

TEST_F(GameEventTest, EveryFieldReadsBackAndTextsThatLookLikeTagsOrPadsSurvive) {
  TGameEvent written(FullRecord());
  // Written as it stands, this text would look like a tag inside the block, so it has to be stored
  // in another form and restored on reading.
  written.Attachment = "{Group}";
  // Texts keep their outer spaces, unlike tags and numbers, where padding is ignored.
  written.Name2 = "  padded  ";
  written.Param1 = "12|7&Guard|\xA4";
  written.SpareText8 = "NULL";
  TextLines lines;
  ASSERT_TRUE(written.Serialize(lines));
  // Nothing in the block looks like a nested tag but its own two.
  for (size_t i = 1; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i].find('{'), std::string::npos) << lines[i];
  TGameEvent read(lines);
  ExpectSameMessage(read, written);
}

TEST_F(GameEventTest, BlocksOfTheWrongSizeOrTagsAreRefusedButStillGiveAMessage) {
  TextLines good;
  TGameEvent(FullRecord()).Serialize(good);
  // The cut takes the end tag and the last text. With the tag put back, 34 lines remain between
  // sound tags, so only the size can be at fault.
  TextLines shortBlock(good.begin(), good.end() - 2);
  shortBlock.push_back("{/Event}");
  TextLines longBlock = good;
  longBlock.insert(longBlock.begin() + 3, "0");
  for (const TextLines* block : {&shortBlock, &longBlock}) {
    TGameEvent e;
    EXPECT_FALSE(e.UnSerialize(*block));
    EXPECT_EQ(e.EventType, 0);
    // A constructor has no result to return, so a refused block shows only as a message with
    // default fields.
    TGameEvent built(*block);
    EXPECT_EQ(built.EventType, 0);
    EXPECT_EQ(built.Title, "");
  }
  // Two lines per block, one from UnSerialize and one from the constructor. The found number
  // includes the tags, 34 for the short block, while the expected 33 counts only the fields.
  EXPECT_EQ(CountLogLinesWith({"[Error    ]", "TGameEvent.UnSerialize", "Wrong nb of records in container data",
                               "found: 34", "expected: 33"}),
            2);
  EXPECT_EQ(CountLogLinesWith({"Wrong nb of records in container data", "found: 36"}), 2);

  TGameEvent e;
  EXPECT_FALSE(e.UnSerialize({"{Event}"}));
  EXPECT_EQ(CountLogLinesWith({"[Warning  ]", "Too few entries", "1"}), 1);

  // Tags are compared without the blanks around them but with their case, so a padded {Event}
  // passes where {event} fails.
  TextLines padded = good;
  padded.front() = "   {Event}  ";
  padded.back() = "\t{/Event}";
  EXPECT_TRUE(e.UnSerialize(padded));
  TextLines lower = good;
  lower.front() = "{event}";
  EXPECT_FALSE(e.UnSerialize(lower));
  EXPECT_EQ(CountLogLinesWith({"[Warning  ]", "Wrong start tag, found:", "{event}", "expected:", "{Event}"}), 1);
  TextLines noEnd = good;
  noEnd.back() = "{/Group}";
  EXPECT_FALSE(e.UnSerialize(noEnd));
  EXPECT_EQ(CountLogLinesWith({"[Warning  ]", "Wrong end tag, found:", "{/Group}"}), 1);
}

TEST_F(GameEventTest, NumbersAreReadLenientlyAndTheUIDReachesTheAllocator) {
  TextLines lines;
  TGameEvent(FullRecord()).Serialize(lines);
  // Index 0 is the start tag, so the fields begin at 1.
  lines[1] = " 1000400 ";  // UID
  lines[3] = "2x7";        // EventType
  lines[4] = "";           // RegionUID
  // Too large for 32 bits: it reads as 0, like the malformed and the empty number above, and the
  // rest of the block is still taken.
  lines[5] = "99999999999";
  TGameEvent e(lines);
  EXPECT_EQ(e.UID, 1000400);
  EXPECT_EQ(e.EventType, 0);
  EXPECT_EQ(e.RegionUID, 0);
  EXPECT_EQ(e.Value5, 0);
  EXPECT_EQ(e.OwnerUID, 1000001);
  // Reading UID 1000400 moved the counter past it, so the next UID handed out cannot repeat that
  // of a loaded message.
  EXPECT_EQ(MakeGameUID(-2), 1000401);
}

TEST_F(GameEventTest, TheReinforcementListHasARegionLineAndOneLinePerUnit) {
  TGameEvent e;
  e.EventType = 28;
  e.Param1 = "5|12&Guard|13&Line\xA4";
  std::vector<std::string> items{"stale"};
  // The result counts units, not entries: 2 here against 4 entries, as the region comes first and
  // an empty one last. The stale entry is gone.
  EXPECT_EQ(e.GetRenforcementList(items), 2);
  EXPECT_EQ(items, (std::vector<std::string>{"5", "12&Guard", "13&Line", ""}));

  // The literal is split because a hex escape takes in every hex digit after it, and the 7 would
  // become part of the character.
  e.Param1 = "5|12&Guard\xA4" "7|3&Militia|4&Hussars\xA4";
  EXPECT_EQ(e.GetRenforcementList(items), 3);
  ASSERT_GE(items.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(items.begin(), items.begin() + 5),
            (std::vector<std::string>{"5", "12&Guard", "7", "3&Militia", "4&Hussars"}));

  e.EventType = 27;
  EXPECT_EQ(e.GetRenforcementList(items), 0);
  EXPECT_TRUE(items.empty());
  EXPECT_EQ(CountLogLinesWith({"[Error    ]", "TGameEvent.GetRenforcementList", "not a renforcement event"}), 1);
}

TEST_F(GameEventTest, TheMapPointIsTheRegionsAnchor) {
  TGameEvent e;
  e.RegionUID = -1;
  EXPECT_EQ(e.GetMapX(), -1);
  EXPECT_EQ(e.GetMapY(), -1);
  RegionDefs = std::make_unique<TRegionDefs>();
  auto def = std::make_unique<TRegionDef>();
  def->UID = 0;
  def->X = 140;
  def->Y = 260;
  RegionDefs->Add(std::move(def));
  // 0 is a real region UID, so it must not be taken for "no region" as -1 is.
  e.RegionUID = 0;
  EXPECT_EQ(e.GetMapX(), 140);
  EXPECT_EQ(e.GetMapY(), 260);
  // A region the map lacks has no point.
  e.RegionUID = 3;
  EXPECT_EQ(e.GetMapX(), -1);
}

// AddEvent returns the new message's index, or -1 for null, and GetEvent gives null outside the
// list.
TEST(GameEvents, MoveLastEventToPutsTheLastMessageAtAPosition) {
  const auto make = [](int32_t uid) {
    auto e = std::make_unique<TGameEvent>();
    e->UID = uid;
    return e;
  };
  const auto uids = [](const TGameEvents& list) {
    std::vector<int32_t> result;
    for (int32_t i = 0; i < list.Count(); ++i) result.push_back(list.GetEvent(i)->UID);
    return result;
  };
  TGameEvents list(1000001);
  list.MoveLastEventTo(0);  // an empty list stays empty
  EXPECT_EQ(list.AddEvent(make(1)), 0);
  list.MoveLastEventTo(0);
  EXPECT_EQ(uids(list), (std::vector<int32_t>{1}));
  list.AddEvent(make(2));
  EXPECT_EQ(list.AddEvent(make(3)), 2);
  list.MoveLastEventTo(0);
  EXPECT_EQ(uids(list), (std::vector<int32_t>{3, 1, 2}));
  // Position 5 is past the end of three messages, yet the last one, 2, still moves and ends up
  // just before 1.
  list.MoveLastEventTo(5);
  EXPECT_EQ(uids(list), (std::vector<int32_t>{3, 2, 1}));
  EXPECT_EQ(list.GetEvent(3), nullptr);
  EXPECT_EQ(list.GetEvent(-1), nullptr);
  EXPECT_EQ(list.AddEvent(nullptr), -1);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.OwnerUID, 1000001);
}

}  // namespace
}  // namespace tolk
