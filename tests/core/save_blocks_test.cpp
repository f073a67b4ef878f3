// Tests of the save-block writer and reader and of the text escape.
#include "core/save_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/cache_text.h"
#include "core/log.h"
#include "core/strings.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLines;
using testing::CountLogLinesWith;
using testing::ServiceScope;

TEST(SaveTextEscape, AwkwardTextsSurviveBothEscapes) {
  const std::string texts[] = {"",         "Plain name", "A|B",       "x&y",  "\xA4money", "sect\xA7ion",
                               "{Unit}",   "{/Group}",   "brace}",    "NULL", " leading",  "trailing ",
                               "line\r\nbreak", "100%",  "%25 as such", "NULLA", "\t"};
  for (const std::string& text : texts) {
    const std::string line = EncodeLineText(text);
    EXPECT_EQ(line.find_first_of("{}\r\n"), std::string::npos) << text;
    EXPECT_EQ(DecodeSaveText(line), text) << text;
    const std::string field = EncodeFieldText(text);
    EXPECT_EQ(field.find_first_of("|&\xA4\xA7{}"), std::string::npos) << text;
    EXPECT_EQ(DecodeSaveText(field), text) << text;
  }
}

// The escape as a byte by byte walk gives it: a byte to escape wherever it
// stands, a separator in a field, a blank at either end, and the word of an
// empty text.
std::string EscapedByteByByte(std::string_view text, bool field) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const bool escaped = c < 32 || c == 127 || c == '%' || c == '{' || c == '}' ||
                         (field && (c == '|' || c == '&' || c == 0xA4 || c == 0xA7)) ||
                         (c == ' ' && (i == 0 || i + 1 == text.size()));
    if (!escaped) {
      out += static_cast<char>(c);
      continue;
    }
    out += '%';
    out += "0123456789ABCDEF"[c >> 4];
    out += "0123456789ABCDEF"[c & 15];
  }
  return out == "NULL" ? "%4EULL" : out;
}

// Texts of every length up to past two of the sixteen bytes looked at
// together, each byte value at every place among plain bytes, then texts of
// many escaped bytes close together, each escaped in a field and on a line,
// in a text written as a line of its own and in a block's head.
TEST(SaveTextEscape, EveryByteAtEveryPlaceIsEscapedAsAByteByByteWalkEscapesIt) {
  const auto check = [](const std::string& text) {
    ASSERT_EQ(EncodeFieldText(text), EscapedByteByByte(text, true)) << ::testing::PrintToString(text);
    const std::string line = EscapedByteByByte(text, false);
    ASSERT_EQ(EncodeLineText(text), line) << ::testing::PrintToString(text);
    std::string written;
    TBlockWriter w(written);
    w.Text(text);
    const std::string_view texts[] = {text};
    w.Head("T", {}, texts);
    const std::string slot = text.empty() ? std::string("NULL") : line;
    ASSERT_EQ(written, slot + "\r\n{T}\r\n" + slot + "\r\n") << ::testing::PrintToString(text);
  };
  for (size_t length = 1; length <= 40; ++length)
    for (int byte = 0; byte < 256; ++byte)
      for (size_t at = 0; at < length; ++at) {
        std::string text(length, 'a');
        text[at] = static_cast<char>(byte);
        check(text);
      }
  // Runs of bytes from a few that are mostly escaped, blanks among them.
  const char alphabet[] = {'x', ' ', '%', '{', '}', '|', '&', '\xA4', '\xA7', '\x7F', '\x1F', '\x20', '\x80', '\xFF', '\n'};
  uint32_t seed = 12345;
  for (int i = 0; i < 20000; ++i) {
    seed = seed * 134775813 + 1;
    std::string text(seed % 70, ' ');
    for (char& c : text) {
      seed = seed * 134775813 + 1;
      c = alphabet[(seed >> 16) % sizeof alphabet];
    }
    check(text);
  }
  for (const char* text : {"", " ", "  ", "NULL", " NULL", "NULL ", "a b"}) check(text);
}

TEST(SaveTextEscape, SlotLinesAndValues) {
  struct Case {
    std::string text, line;
  };
  const Case cases[] = {
      {"", "NULL"},          {"NULL", "%4EULL"}, {"Army of the North", "Army of the North"},
      {"A|B", "A|B"},        {"{x}", "%7Bx%7D"}, {" pad ", "%20pad%20"},
      {"5%", "5%25"},        {" ", "%20"},       {"a  b", "a  b"},
      {"%{%", "%25%7B%25"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextSlotLine(c.text), c.line) << c.text;
    EXPECT_EQ(TextSlotValue(c.line), c.text) << c.line;
    EXPECT_EQ(TextSlotValue("    " + c.line + " \r"), c.text) << "indented " << c.line;
  }
}

TEST(SaveTextEscape, OlderTextsWithoutEscapesReadUnchanged) {
  // Only the codes an escape writes are undone.
  EXPECT_EQ(DecodeSaveText("50%41 off"), "50%41 off");
  EXPECT_EQ(DecodeSaveText("ends in %"), "ends in %");
  EXPECT_EQ(DecodeSaveText("%2"), "%2");
  EXPECT_EQ(DecodeSaveText("a%7cb"), "a%7cb");
  // The caches share the decoder.
  EXPECT_EQ(DecodeCacheText(EncodeCacheText("a&b%c")), "a&b%c");
  EXPECT_EQ(DecodeCacheText("x%7Cy"), "x|y");
}

TEST(BlockWriter, WritesTagsNumbersTextsAndIndentedNestedBlocks) {
  TextLines inner;
  {
    TBlockWriter w(inner);
    w.Open("Unit");
    w.Int(7);
    w.Text("");
    w.Close("Unit");
  }
  TextLines lines = {"left over"};
  TBlockWriter w(lines);
  w.Open("Group");
  const int32_t values[] = {-3, 0, 2147483647};
  w.Ints(values);
  w.Text("{name}");
  w.Nested(inner);
  w.Close("Group");
  const TextLines expected = {"{Group}",   "-3",        "0",       "2147483647", "%7Bname%7D",
                              "  {Unit}",  "  7",       "  NULL",  "  {/Unit}",  "{/Group}"};
  EXPECT_EQ(lines, expected);
}

TEST(BlockFrame, RefusesShortAndWronglyTaggedBlocks) {
  ServiceScope scope;
  const TBlockOwner owner{"TSubUnit.UnSerialize", "SubUnit (UID, Name):", 12, "Guard"};
  struct Case {
    TextLines lines;
    bool ok;
    const char* logged;
  };
  const Case cases[] = {
      {{"{SubUnit}", "{/SubUnit}"}, true, nullptr},
      {{"  {SubUnit} ", "1", "\t{/SubUnit}\r"}, true, nullptr},
      {{"{SubUnit}"}, false, "Too few entries"},
      {{}, false, "Too few entries"},
      {{"{Unit}", "{/SubUnit}"}, false, "Wrong start tag, found:"},
      {{"{SubUnit}", "1"}, false, "Wrong end tag, found:"},
  };
  for (const Case& c : cases) {
    ResetLogger();
    EXPECT_EQ(CheckBlockFrame(c.lines, "SubUnit", owner), c.ok);
    if (c.logged)
      EXPECT_EQ(CountLogLinesWith({"TSubUnit.UnSerialize", "SubUnit (UID, Name):", "12", "Guard", c.logged}), 1);
    else
      EXPECT_EQ(CountLogLines("TSubUnit.UnSerialize"), 0);
  }
}

// Tags of every length up to a dozen bytes are compared whole, those of
// four to eight bytes a word at a time: a tag line that differs from the
// tag in any one byte, or in its case, is neither the block's start nor its
// end, for the frame's check and for the search of nested blocks alike.
TEST(BlockFrame, TagsDifferingInAnyOneByteAreOtherTags) {
  ServiceScope scope;
  const TBlockOwner owner{"TSubUnit.UnSerialize", "SubUnit (UID, Name):", 12, "Guard"};
  const std::string letters = "SubUnitGroupX";
  for (size_t size = 1; size <= 12; ++size) {
    const std::string tag = letters.substr(0, size);
    const TextLines frame = {"{" + tag + "}", "{/" + tag + "}"};
    EXPECT_TRUE(CheckBlockFrame(frame, tag, owner)) << tag;
    EXPECT_EQ(NestedBlocks({"{Outer}", frame[0], frame[1], "{/Outer}"}, tag).size(), 1u) << tag;
    for (size_t at = 0; at < size; ++at)
      for (const char other : {'x', static_cast<char>(tag[at] ^ 0x20)}) {
        std::string changed = tag;
        changed[at] = other;
        SCOPED_TRACE(tag + " read as " + changed);
        ResetLogger();
        EXPECT_FALSE(CheckBlockFrame({"{" + changed + "}", frame[1]}, tag, owner));
        EXPECT_FALSE(CheckBlockFrame({frame[0], "{/" + changed + "}"}, tag, owner));
        // Neither a start nor an end of the tag: an outer block's lines hold none of its blocks.
        EXPECT_TRUE(NestedBlocks({"{Outer}", "{" + changed + "}", "{/" + changed + "}", "{/Outer}"}, tag).empty());
        // An end that differs leaves the block open; a start that differs is no start.
        size_t unclosed = 0;
        EXPECT_TRUE(NestedBlocks({"{Outer}", frame[0], "{/" + changed + "}", "{/Outer}"}, tag, 1, &unclosed).empty());
        EXPECT_EQ(unclosed, 1u);
        const auto found = NestedBlocks({"{Outer}", "{" + changed + "}", frame[0], frame[1], "{/Outer}"}, tag);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(ToTextLines(found[0]), frame);
      }
  }
}

// The frame of a block of a file's text is checked on its lines trimmed, as
// that of a list of the lines: indentations of blanks of every length up to
// past two words, tabs and other control bytes before and after the tag,
// a lone "\r" or "\n", and a byte that is no blank in the indentation.
TEST(BlockFrame, FramesOfAFileTextAreCheckedAsThoseOfAListOfItsLines) {
  ServiceScope scope;
  const TBlockOwner owner{"TSubUnit.UnSerialize", "SubUnit (UID, Name):", 12, "Guard"};
  std::vector<std::string> fronts, backs = {"", " ", "\t", "  \t ", "\r", "x", "}"};
  for (size_t blanks = 0; blanks <= 19; ++blanks) {
    fronts.push_back(std::string(blanks, ' '));
    fronts.push_back(std::string(blanks, ' ') + "\t");
    fronts.push_back("\t" + std::string(blanks, ' '));
    fronts.push_back(std::string(blanks, ' ') + "x");
    fronts.push_back(std::string(blanks / 2, ' ') + "\x01" + std::string(blanks / 2, ' '));
  }
  for (const std::string& front : fronts)
    for (const std::string& back : backs)
      for (const char* end : {"\r\n", "\n"}) {
        SCOPED_TRACE(::testing::PrintToString(front) + " " + ::testing::PrintToString(back) + " " +
                     ::testing::PrintToString(std::string(end)));
        const TextLines starts = {front + "{SubUnit}" + back, front + "  5", front + "{/SubUnit}" + back};
        const TextLines ends = {"{SubUnit}", "  5", front + "{/SubUnit}" + back};
        for (const TextLines& lines : {starts, ends}) {
          std::string text;
          for (const std::string& line : lines) text += line + end;
          TFileText file;
          file.Assign(text);
          ASSERT_EQ(file.LineCount(), 3u);
          // The lines trimmed are the tags themselves unless a byte that is no blank stands with them.
          const bool tagsAlone = front.find('x') == std::string::npos && back != "x" && back != "}";
          ResetLogger();
          EXPECT_EQ(CheckBlockFrame(file.Lines(), "SubUnit", owner), tagsAlone);
          EXPECT_EQ(CheckBlockFrame(lines, "SubUnit", owner), tagsAlone);
          EXPECT_EQ(CountLogLines("TSubUnit.UnSerialize"), tagsAlone ? 0 : 2);
        }
      }
}

// A block that a search of a file's text found is not looked at again for
// the tag it was found by: every search (one tag, several in one pass, blocks
// with their inner blocks) gives blocks whose frame checks, for the tag found
// and for tags that differ from it in a byte, in its case or in its length,
// as the frame of a list of the same lines, logging alike, at every
// indentation of the start line (up to and past what a found block notes of
// it). A range of a found block is a block of its own, checked in full.
TEST(BlockFrame, BlocksASearchFoundAreCheckedAsAListOfTheirLines) {
  ServiceScope scope;
  const TBlockOwner owner{"TGroup.UnSerialize", "Group (UID, Name):", 12, "Guard"};
  const std::string_view found[] = {"Group", "Unit", "G", "Structure"};
  const std::vector<std::string> fronts = {"", "  ", "\t ", std::string(253, ' '), std::string(254, ' '),
                                           std::string(255, ' '), std::string(300, ' ')};
  for (const std::string_view tag : found)
    for (const std::string& front : fronts) {
      SCOPED_TRACE(std::string(tag) + " after " + std::to_string(front.size()) + " bytes");
      const std::string open = "{" + std::string(tag) + "}";
      const std::string close = "{/" + std::string(tag) + "}";
      // Two blocks of the tag, the second holding an inner block of "Inner".
      const TextLines lines = {"{Outer}", front + open, "    5", front + close, front + open, "  {Inner}",
                               "    6",    "  {/Inner}",  front + close, "{/Outer}"};
      std::string text;
      for (const std::string& line : lines) text += line + "\r\n";
      TFileText file;
      file.Assign(text);
      std::vector<BlockLines> blocks = NestedBlocks(file.Lines(), tag);
      const std::string_view tags[] = {"Inner", tag};
      const std::vector<std::vector<BlockLines>> ofTags = NestedBlocksOfTags(file.Lines(), tags);
      blocks.insert(blocks.end(), ofTags[1].begin(), ofTags[1].end());
      TNestedBlocksWithInner withInner;
      NestedBlocksWithInnerInto(withInner, file.Lines(), tag, "Inner", 1, nullptr);
      blocks.insert(blocks.end(), withInner.blocks.begin(), withInner.blocks.end());
      blocks.insert(blocks.end(), withInner.inner.begin(), withInner.inner.end());
      ASSERT_EQ(blocks.size(), 7u);
      // Of each block, the block itself, a copy of it and ranges of its lines without its first or last line.
      std::vector<BlockLines> checked;
      for (const BlockLines& block : blocks) {
        const BlockLines copy = block;
        checked.insert(checked.end(), {block, copy, block.Range(0, block.size() - 1, true),
                                       block.Range(1, block.size() - 1, true), block.Range(0, block.size(), true)});
      }
      std::vector<std::string> asked = {std::string(tag), std::string(tag) + "s", "Inner", "group"};
      if (tag.size() > 1) asked.push_back(std::string(tag.substr(0, tag.size() - 1)));
      for (size_t at = 0; at < tag.size(); ++at) {
        std::string changed(tag);
        changed[at] = static_cast<char>(changed[at] ^ 0x20);
        asked.push_back(changed);
      }
      for (const BlockLines& block : checked)
        for (const std::string& other : asked) {
          SCOPED_TRACE("checked as " + other + ": " + ::testing::PrintToString(ToTextLines(block)));
          ResetLogger();
          const bool fromText = CheckBlockFrame(block, other, owner);
          const int loggedFromText = CountLogLines("TGroup.UnSerialize");
          ResetLogger();
          const bool fromList = CheckBlockFrame(ToTextLines(block), other, owner);
          EXPECT_EQ(fromText, fromList);
          EXPECT_EQ(loggedFromText, CountLogLines("TGroup.UnSerialize"));
          EXPECT_EQ(loggedFromText, fromList ? 0 : 1);
        }
    }
}

// A tag line is passed over at once when its name is of no sought tag's
// length: tags of every length around those a word of bits tells apart (and
// past them, which share one bit), with blocks of tags one byte longer and
// shorter inside them, and a tag that starts with "/", are found alone and
// several at once, in a list and in a file's text, as their lines give them.
TEST(NestedBlocks, TagsOfEveryLengthAreFoundAmongTagsOfOtherLengths) {
  std::vector<std::string> tags = {"/A", "/AB"};
  for (const size_t size : {0, 1, 2, 5, 7, 61, 62, 63, 64, 65, 100}) tags.push_back(std::string(size, 'T'));
  for (const std::string& tag : tags) {
    SCOPED_TRACE("tag of " + std::to_string(tag.size()) + " bytes: " + tag);
    const std::string longer = tag + "T";
    const std::string shorter = tag.empty() ? "X" : tag.substr(0, tag.size() - 1);
    const TextLines lines = {"{Outer}",          "  {" + tag + "}",     "    {" + longer + "}", "    {/" + longer + "}",
                             "    {" + shorter + "}", "    {/" + shorter + "}", "  {/" + tag + "}", "  {" + longer + "}",
                             "  {/" + longer + "}",   "{/Outer}"};
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    TFileText file;
    file.Assign(text);
    for (const BlockLines& held : {BlockLines(lines), file.Lines()}) {
      const std::vector<BlockLines> alone = NestedBlocks(held, tag);
      ASSERT_EQ(alone.size(), 1u);
      EXPECT_EQ(ToTextLines(alone[0]),
                (TextLines{"{" + tag + "}", "{" + longer + "}", "{/" + longer + "}", "{" + shorter + "}",
                           "{/" + shorter + "}", "{/" + tag + "}"}));
      const std::string_view several[] = {"Other", tag, longer};
      const auto found = NestedBlocksOfTags(held, several);
      ASSERT_EQ(found.size(), 3u);
      EXPECT_TRUE(found[0].empty());
      ASSERT_EQ(found[1].size(), 1u);
      EXPECT_EQ(ToTextLines(found[1][0]), ToTextLines(alone[0]));
      EXPECT_EQ(found[2].size(), 2u);
      EXPECT_EQ(NestedBlocks(held, shorter).size(), 1u);
    }
  }
}

TEST(BlockFrame, AnOwnerWithoutANameHasNoNameValue) {
  ServiceScope scope;
  const TBlockOwner owner{"TRegion.UnSerialize", "Region (UID):", 4, "", false};
  EXPECT_FALSE(CheckBlockFrame({"{Region}"}, "Region", owner));
  EXPECT_EQ(testing::CountLogLinesFrom("TRegion.UnSerialize", "Region (UID): 4 Too few entries 1"), 1);
  ResetLogger();
  const TBlockOwner named{"TRegion.UnSerialize", "Region (UID):", 4, ""};
  EXPECT_FALSE(CheckBlockFrame({"{Region}"}, "Region", named));
  EXPECT_EQ(testing::CountLogLinesFrom("TRegion.UnSerialize", "Region (UID): 4  Too few entries 1"), 1);
}

TEST(BlockReader, ReadsIntegersUntilTheFirstOtherLine) {
  const TextLines lines = {"{B}", " 5", "-2", "$10", "7", "{/B}"};
  int32_t a = 100, b = 100, c = 100, d = 100;
  int32_t* fields[] = {&a, &b, &c, &d};
  TBlockReader r(lines);
  // "$10" is an integer to IsInteger but not to the safe conversion: it reads as 0.
  EXPECT_EQ(r.Ints(fields), 4u);
  EXPECT_EQ(a, 5);
  EXPECT_EQ(b, -2);
  EXPECT_EQ(c, 0);
  EXPECT_EQ(d, 7);

  const TextLines shortBlock = {"{B}", "1", "name", "{/B}"};
  a = b = 100;
  int32_t* two[] = {&a, &b};
  TBlockReader s(shortBlock);
  EXPECT_EQ(s.Ints(two), 1u);
  EXPECT_EQ(b, 100);
  EXPECT_EQ(s.Line(), "name");
  EXPECT_TRUE(s.AtEnd());
  EXPECT_EQ(s.Line(), "");

  // The end line is never taken for a field, even when it reads as a number.
  const TextLines noEnd = {"{B}", "3"};
  a = 100;
  int32_t* one[] = {&a};
  TBlockReader t(noEnd);
  EXPECT_EQ(t.Ints(one), 0u);
  EXPECT_EQ(a, 100);

  // Into fields that follow one another: each line into its own field, in
  // order, up to the first other line; the fields after it keep their values.
  const TextLines mixed = {"{B}", "4", " -8 ", "15", "sixteen", "23", "{/B}"};
  int32_t values[] = {100, 101, 102, 103, 104};
  TBlockReader u(mixed);
  EXPECT_EQ(u.Ints(values), 3u);
  EXPECT_EQ(values[0], 4);
  EXPECT_EQ(values[1], -8);
  EXPECT_EQ(values[2], 15);
  EXPECT_EQ(values[3], 103);
  EXPECT_EQ(values[4], 104);
  EXPECT_EQ(u.Position(), 4u);
  EXPECT_EQ(u.Line(), "sixteen");
  // As many fields as lines before the end: the reading stops at the end line.
  int32_t pair[] = {100, 101};
  const TextLines oneLine = {"{B}", "9", "{/B}"};
  TBlockReader v(oneLine);
  EXPECT_EQ(v.Ints(pair), 1u);
  EXPECT_EQ(pair[0], 9);
  EXPECT_EQ(pair[1], 101);
}

TEST(BlockReader, NumberLinesOfEveryFormReadAsTheSafeConversionReadsThem) {
  const struct {
    const char* line;
    bool taken;
    int32_t value;
  } cases[] = {
      {"0", true, 0},
      {"-0", true, 0},
      {"7", true, 7},
      {"  -42 ", true, -42},
      {"123456789", true, 123456789},     // nine digits
      {"-123456789", true, -123456789},
      {"1234567890", true, 1234567890},   // ten digits
      {"0000000001", true, 1},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, INT32_MIN},
      {"2147483648", false, 0},           // one past the limit
      {"9999999999", false, 0},
      {"-2147483649", false, 0},
      {"+5", true, 0},                    // an integer, but not to the safe conversion
      {"$10", true, 0},
      {"-", false, 0},
      {"--1", false, 0},
      {"12a", false, 0},
      {"1 2", false, 0},
      {"", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const TextLines lines = {"{B}", c.line, "{/B}"};
    int32_t value = 99;
    int32_t* fields[] = {&value};
    TBlockReader reader(lines);
    EXPECT_EQ(reader.Ints(fields), c.taken ? 1u : 0u);
    EXPECT_EQ(value, c.taken ? c.value : 99);
    // Into fields that follow one another, the same, and the one after is left alone.
    int32_t values[] = {99, 98};
    TBlockReader again(lines);
    EXPECT_EQ(again.Ints(std::span<int32_t>(values).first(1)), c.taken ? 1u : 0u);
    EXPECT_EQ(values[0], c.taken ? c.value : 99);
    EXPECT_EQ(values[1], 98);
  }
}

TEST(BlockReader, TextsStopAtABraceAndEmptyThatSlot) {
  const TextLines lines = {"{G}", "NULL", "%7Bodd%7D", "  {Unit}", "x", "{/Unit}", "{/G}"};
  std::string s1 = "a", s2 = "b", s3 = "c", s4 = "d";
  std::string* slots[] = {&s1, &s2, &s3, &s4};
  TBlockReader r(lines);
  EXPECT_EQ(r.Texts(slots), 2u);
  EXPECT_EQ(s1, "");
  EXPECT_EQ(s2, "{odd}");
  EXPECT_EQ(s3, "");
  EXPECT_EQ(s4, "d");
  EXPECT_EQ(r.Position(), 3u);
}

// An empty slot is written "NULL": that line, trimmed, reads as an empty
// text and the reading goes on past it. A line that only looks like it
// (other bytes with it, another case, its escape) is a text, and an empty
// slot just before a brace line does not hide the brace.
TEST(BlockReader, TextsTellTheEmptySlotFromTextsThatLookLikeIt) {
  const TextLines lines = {"{G}",  "NULL", "  NULL\t", "NULLS", "%4EULL", "NUL",
                           "null", "NULL", "{Unit}",   "x",     "{/Unit}", "{/G}"};
  std::vector<std::string> values(10, "old");
  std::vector<std::string*> slots;
  for (std::string& value : values) slots.push_back(&value);
  TBlockReader r(lines);
  EXPECT_EQ(r.Texts(slots), 7u);
  const std::vector<std::string> expected = {"", "", "NULLS", "NULL", "NUL", "null", "", "", "old", "old"};
  EXPECT_EQ(values, expected);
  EXPECT_EQ(r.Position(), 8u);
}

// The game keeps the texts its units and elements read for its whole run: a
// slot must not keep twice the storage its text needs, whether it was empty,
// short or already large enough.
TEST(BlockReader, TextsKeepNoMoreStorageThanTheirTextNeedsUnlessTheSlotHadIt) {
  const std::string name16 = "Sixteen bytes ok";
  const std::string name29 = "Twenty-nine bytes long, right";
  const TextLines lines = {"{G}", name16, name29, "short", "{/G}"};
  std::string empty, tiny = "x", roomy(64, 'r');
  const size_t roomyCapacity = roomy.capacity();
  std::string* slots[] = {&empty, &tiny, &roomy};
  TBlockReader r(lines);
  ASSERT_EQ(r.Texts(slots), 3u);
  EXPECT_EQ(empty, name16);
  EXPECT_EQ(tiny, name29);
  EXPECT_EQ(roomy, "short");
  EXPECT_EQ(empty.capacity(), name16.size());
  EXPECT_EQ(tiny.capacity(), name29.size());
  EXPECT_EQ(roomy.capacity(), roomyCapacity);
}

// Reads `portion` slots, each "old" at first, with a reader of a file's text and one of the list of its lines, and
// checks that they read alike: as many slots, the same place after, the same texts. Gives the list reader's slots.
struct TSlotsRead {
  std::vector<std::string> texts;
  size_t count = 0;
};
TSlotsRead ReadSlotsAlike(TBlockReader& textReader, TBlockReader& listReader, size_t portion) {
  std::vector<std::string> fromText(portion, "old"), fromList(portion, "old");
  std::vector<std::string*> textSlots, listSlots;
  for (size_t i = 0; i < portion; ++i) {
    textSlots.push_back(&fromText[i]);
    listSlots.push_back(&fromList[i]);
  }
  const size_t readText = textReader.Texts(textSlots);
  const size_t readList = listReader.Texts(listSlots);
  EXPECT_EQ(readText, readList) << "at line " << listReader.Position();
  EXPECT_EQ(textReader.Position(), listReader.Position());
  EXPECT_EQ(fromText, fromList) << "at line " << listReader.Position();
  return {std::move(fromList), readList};
}

// The text slots of a file's text read as those of a list of its lines: an
// empty slot's "NULL" at every indentation, with a tab, a blank after it or a
// lone "\n", lines that only look like it, and texts of every length up to
// past twenty bytes holding a "{" or a "%" at every place, or neither.
TEST(FileText, TextSlotsReadAsFromAListOfTheLines) {
  std::vector<std::string> bodies = {"NULL", "\tNULL", "NULL ", "NULL\t", " NULL", "NULLS", "xNULL", "NUL",
                                     "null", "%4EULL", "N", "%", "{", "%7B", "a%7Dz", "%2", "%zz",
                                     "\t  NULL", "x  NULL", "x       NULL", "{       NULL"};
  for (size_t length = 1; length <= 21; ++length) {
    const std::string plain = std::string("Volsk Line Infantry 1").substr(0, length);
    bodies.push_back(plain);
    for (size_t at = 0; at < length; ++at)
      for (const char mark : {'{', '%'}) {
        std::string marked = plain;
        marked[at] = mark;
        bodies.push_back(marked);
      }
  }
  for (size_t indent = 0; indent <= 13; ++indent)
    for (const char* end : {"\r\n", "\n"}) {
      SCOPED_TRACE("indent " + std::to_string(indent) + " " + ::testing::PrintToString(std::string(end)));
      const std::string blanks(indent, ' ');
      TextLines lines = {"{T}"};
      for (const std::string& body : bodies) {
        lines.push_back(blanks + "NULL");
        lines.push_back(blanks + body);
      }
      lines.push_back(blanks + "NULL");
      lines.push_back("{/T}");
      std::string text;
      for (const std::string& line : lines) text += line + end;
      TFileText file;
      file.Assign(text);
      ASSERT_EQ(file.LineCount(), lines.size());
      for (const size_t portion : {size_t{1}, size_t{3}, size_t{64}}) {
        TBlockReader textReader(file.Lines());
        TBlockReader listReader{BlockLines(lines)};
        size_t filled = 0;
        while (!listReader.AtEnd()) {
          const size_t first = listReader.Position();
          const TSlotsRead read = ReadSlotsAlike(textReader, listReader, portion);
          ASSERT_FALSE(::testing::Test::HasFailure());
          const std::vector<std::string>& fromList = read.texts;
          const size_t readList = read.count;
          // Each slot holds what its line gives as a slot line.
          for (size_t i = 0; i < readList; ++i) {
            EXPECT_EQ(TrimmedView(lines[first + i]).find('{'), std::string_view::npos) << lines[first + i];
            EXPECT_EQ(fromList[i], TextSlotValue(lines[first + i])) << lines[first + i];
          }
          filled += readList;
          // A line holding a "{" stops the reading, its slot emptied: it is passed over as it stands.
          if (readList < portion && !listReader.AtEnd()) {
            EXPECT_NE(TrimmedView(lines[listReader.Position()]).find('{'), std::string_view::npos);
            EXPECT_EQ(fromList[readList], "");
            EXPECT_EQ(textReader.Line(), listReader.Line());
          }
        }
        EXPECT_TRUE(textReader.AtEnd());
        // Every "NULL" line and most texts fill a slot.
        EXPECT_GT(filled, lines.size() / 2);
      }
    }
}

// Runs of empty slots, as a block writer gives them, read as those of a list
// of the lines, whatever ends a run: a line of another indentation, one that
// only looks like "NULL" (a blank, a tab or another byte with it, a lone
// "\n", another byte in place of a blank or before the blanks), a brace
// line, the block's end line or the last slot asked.
TEST(FileText, RunsOfEmptySlotsReadAsFromAListOfTheLines) {
  for (size_t indent = 0; indent <= 12; ++indent) {
    SCOPED_TRACE("indent " + std::to_string(indent));
    const std::string blanks(indent, ' ');
    const std::string null = blanks + "NULL";
    std::vector<std::pair<std::string, const char*>> enders = {
        {blanks + " NULL", "\r\n"}, {blanks + "NULL ", "\r\n"}, {blanks + "\tNULL", "\r\n"},
        {blanks + "NULLS", "\r\n"},  {blanks + "NUL", "\r\n"},    {blanks + "xULL", "\r\n"},
        {blanks + "NULx", "\r\n"},   {null, "\n"},                 {blanks + "Name", "\r\n"},
        {blanks + "%4EULL", "\r\n"}, {blanks + "{Unit}", "\r\n"}, {blanks + "{/Unit}", "\r\n"}};
    if (indent > 0) enders.push_back({blanks.substr(1) + "NULL", "\r\n"});
    // Longer, with another byte before blanks and "NULL", and shorter.
    enders.push_back({blanks + "x       NULL", "\r\n"});
    enders.push_back({"x" + blanks + "  NULL", "\r\n"});
    enders.push_back({"NULL", "\r\n"});
    // Of the same length, another byte in place of each blank.
    for (size_t at = 0; at < indent; ++at) {
      std::string other = null;
      other[at] = 'x';
      enders.push_back({other, "\r\n"});
    }
    std::vector<std::pair<std::string, const char*>> lines = {{"{T}", "\r\n"}};
    for (size_t run = 1; run <= 4; ++run)
      for (const auto& ender : enders) {
        for (size_t k = 0; k < run; ++k) lines.push_back({null, "\r\n"});
        lines.push_back(ender);
      }
    // A last run that reaches the end line.
    for (size_t k = 0; k < 5; ++k) lines.push_back({null, "\r\n"});
    lines.push_back({"{/T}", "\r\n"});
    std::string text;
    TextLines list;
    for (const auto& [line, end] : lines) {
      text += line + end;
      list.push_back(line);
    }
    TFileText file;
    file.Assign(text);
    ASSERT_EQ(file.LineCount(), list.size());
    for (const size_t portion : {size_t{1}, size_t{2}, size_t{3}, size_t{5}, size_t{64}}) {
      SCOPED_TRACE("portion " + std::to_string(portion));
      TBlockReader textReader(file.Lines());
      TBlockReader listReader{BlockLines(list)};
      size_t emptied = 0;
      while (!listReader.AtEnd()) {
        const TSlotsRead read = ReadSlotsAlike(textReader, listReader, portion);
        ASSERT_FALSE(::testing::Test::HasFailure());
        const std::vector<std::string>& fromList = read.texts;
        const size_t readList = read.count;
        emptied += static_cast<size_t>(std::count(fromList.begin(), fromList.begin() + static_cast<std::ptrdiff_t>(readList), ""));
        // A brace line stops the reading: it is passed over as it stands.
        if (readList < portion && !listReader.AtEnd()) {
          EXPECT_EQ(textReader.Line(), listReader.Line());
        }
      }
      EXPECT_TRUE(textReader.AtEnd());
      // Every "NULL" line of the runs empties its slot.
      EXPECT_GE(emptied, 10 * enders.size() + 5);
    }
  }
}

TEST(BlockWriter, WritesPaddedAndPlainKeyLines) {
  TextLines lines;
  TBlockWriter w(lines);
  w.Key("Control", 42, true);
  w.Key("AVeryLongKeyName", "x", true);
  w.Key("UID", -3, false);
  w.Key("DynGraphics", "NULL", false);
  const TextLines expected = {"  Control          = 42", "  AVeryLongKeyName  = x", "UID=-3", "DynGraphics=NULL"};
  EXPECT_EQ(lines, expected);
  // Into a text, short lines are made whole in a buffer: the text holds the
  // lines of a list at every depth and length of key and value.
  const std::string keys[] = {"", "K", "Control", std::string(14, 'k'), std::string(15, 'k'), std::string(16, 'k'),
                              std::string(100, 'k'), std::string(130, 'k')};
  const std::string values[] = {"", "0", "-2147483648", std::string(28, 'v'), std::string(29, 'v'),
                                std::string(113, 'v'), std::string(128, 'v'), std::string(200, 'v')};
  for (const int depth : {0, 1, 31, 32, 33}) {
    std::string text;
    TextLines list;
    TBlockWriter intoText(text), intoList(list);
    for (int i = 0; i < depth; ++i) {
      intoText = intoText.Inner();
      intoList = intoList.Inner();
    }
    for (const std::string& key : keys)
      for (const std::string& value : values)
        for (const bool padded : {false, true})
          for (TBlockWriter* writer : {&intoText, &intoList}) writer->Key(key, value, padded);
    std::string joined;
    for (const std::string& line : list) joined += line + "\r\n";
    EXPECT_EQ(text, joined) << "depth " << depth;
  }
}

// A line written into a text is made whole in a buffer when it is short and
// needs no escape; every other line is grown piece by piece, as every line
// of a list is. Both must give the same lines at every depth and length.
TEST(BlockWriter, ATextHoldsTheLinesAListHoldsAtEveryDepthAndLength) {
  const std::string texts[] = {"",
                               "NULL",
                               "NULLA",
                               "Plain name",
                               " leading",
                               "trailing ",
                               " ",
                               "in ner",
                               "a{b}",
                               "50%",
                               "tab\there",
                               "del\x7F",
                               "A|B&C\xA4\xA7",
                               std::string(127, 'x'),
                               std::string(128, 'y'),
                               std::string(129, 'z'),
                               std::string(150, 'q') + "{",
                               " " + std::string(130, 'w')};
  std::vector<int32_t> numbers;
  for (int32_t i = 0; i < 40; ++i) numbers.push_back(i * 7919 - 150000);
  numbers.push_back(INT32_MIN);
  numbers.push_back(INT32_MAX);
  numbers.push_back(0);
  const std::string longTag(130, 'T');
  for (const int depth : {0, 1, 31, 32, 33, 40}) {
    std::string text;
    TextLines lines;
    TBlockWriter intoText(text);
    TBlockWriter intoList(lines);
    for (int i = 0; i < depth; ++i) {
      intoText = intoText.Inner();
      intoList = intoList.Inner();
    }
    for (TBlockWriter* w : {&intoText, &intoList}) {
      w->Open("Group");
      w->Open(longTag);
      w->Ints(numbers);
      w->Int(INT64_MIN);
      w->Int(INT64_MAX);
      for (const std::string& t : texts) w->Text(t);
      for (const std::string& t : texts) w->EscapedLine(t);
      w->Close(longTag);
      w->Close("Group");
    }
    std::string joined;
    for (const std::string& line : lines) joined += line + "\r\n";
    EXPECT_EQ(text, joined) << "depth " << depth;
    // The texts read back as they were given.
    const size_t firstText = 2 + numbers.size() + 2;
    const size_t firstEscaped = firstText + std::size(texts);
    ASSERT_EQ(lines.size(), firstEscaped + std::size(texts) + 2);
    const std::string indent(static_cast<size_t>(depth) * 2, ' ');
    for (size_t i = 0; i < std::size(texts); ++i) {
      EXPECT_TRUE(lines[firstText + i].starts_with(indent + (texts[i].empty() ? "NULL" : ""))) << texts[i];
      EXPECT_NE(lines[firstText + i][indent.size()], ' ') << texts[i];
      EXPECT_EQ(TextSlotValue(lines[firstText + i]), texts[i]) << "depth " << depth;
      // An escaped line leaves an empty text empty.
      EXPECT_EQ(lines[firstEscaped + i].substr(0, indent.size()), indent);
      EXPECT_EQ(DecodeSaveText(lines[firstEscaped + i].substr(indent.size())), texts[i]) << "depth " << depth;
    }
    EXPECT_EQ(lines[2], indent + "-150000");
  }
}

// A block's head made in one buffer holds the lines that opening the block
// and writing its numbers and texts one by one give, wherever a text must be
// escaped and however many lines overflow the buffer.
TEST(BlockWriter, AHeadHoldsTheLinesOfItsTagNumbersAndTextsWrittenOneByOne) {
  std::vector<int32_t> numbers = {0, 9, 10, 99, 100, 999, 1000, 9999, 10000, 99999, 100000, 999999, 1000000,
                                  9999999, 10000000, 99999999, 100000000, 999999999, 1000000000, INT32_MAX,
                                  INT32_MIN, -1, -9, -10, -99, -100, -12345, -999999999, -1000000000};
  for (int32_t i = 0; i < 300; ++i) numbers.push_back(i * 7919 - 1150000);
  // Numbers of up to eight digits with zeros inside and at their ends, either side of 0.
  for (const int32_t value : {1000001, 10203040, 90000009, 1000014, 50001, 7000, 1020304, 12003400})
    numbers.insert(numbers.end(), {value, -value});
  // Every number of up to three digits either side of 0.
  for (int32_t value = -1000; value <= 1000; ++value) numbers.push_back(value);
  std::vector<std::string> owned = {"", "NULL", "Plain name", " leading", "a{b}", "50%", "tab\there",
                                    std::string(128, 'y'), std::string(129, 'z'), "A|B&C\xA4\xA7", ""};
  for (int i = 0; i < 60; ++i) owned.push_back(std::string(100 + i % 29, static_cast<char>('a' + i % 26)));
  owned.push_back("last{");
  std::vector<std::string_view> texts(owned.begin(), owned.end());
  struct Case {
    std::span<const int32_t> numbers;
    std::span<const std::string_view> texts;
  };
  const Case cases[] = {
      {numbers, texts},
      {std::span<const int32_t>(numbers).first(3), std::span<const std::string_view>(texts).first(1)},
      {{}, {}},
      {numbers, {}},
      {{}, texts},
  };
  for (const int depth : {0, 1, 31, 32, 33}) {
    for (size_t c = 0; c < std::size(cases); ++c) {
      for (const bool emptyAsLine : {false, true}) {
        std::string staged, whole, oneByOne;
        TextLines list, wholeList;
        TBlockWriter head(staged), block(whole), lines(oneByOne), intoList(list), blockList(wholeList);
        for (int i = 0; i < depth; ++i) {
          head = head.Inner();
          block = block.Inner();
          lines = lines.Inner();
          intoList = intoList.Inner();
          blockList = blockList.Inner();
        }
        head.Head("SubUnit", cases[c].numbers, cases[c].texts, emptyAsLine);
        head.Close("SubUnit");
        // A whole block is its head and its closing line.
        block.Block("SubUnit", cases[c].numbers, cases[c].texts, emptyAsLine);
        blockList.Block("SubUnit", cases[c].numbers, cases[c].texts, emptyAsLine);
        intoList.Head("SubUnit", cases[c].numbers, cases[c].texts, emptyAsLine);
        intoList.Close("SubUnit");
        lines.Open("SubUnit");
        for (const int32_t value : cases[c].numbers) lines.Int(value);
        for (const std::string_view text : cases[c].texts) {
          if (emptyAsLine)
            lines.EscapedLine(text);
          else
            lines.Text(text);
        }
        lines.Close("SubUnit");
        EXPECT_EQ(staged, oneByOne) << "depth " << depth << " case " << c << " " << emptyAsLine;
        EXPECT_EQ(whole, oneByOne) << "depth " << depth << " case " << c << " " << emptyAsLine;
        EXPECT_EQ(wholeList, list) << "depth " << depth << " case " << c << " " << emptyAsLine;
        std::string joined;
        for (const std::string& line : list) joined += line + "\r\n";
        EXPECT_EQ(joined, oneByOne) << "depth " << depth << " case " << c << " " << emptyAsLine;
      }
    }
  }
  // Each number line is the number in decimal.
  std::string text;
  TBlockWriter writer(text);
  writer.Head("N", numbers, {});
  const TextLines lines = SplitTextLines(text);
  ASSERT_EQ(lines.size(), numbers.size() + 1);
  for (size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(lines[i + 1], std::to_string(numbers[i]));
  // So is each line of a run of numbers, and of a number written alone.
  std::string run;
  TBlockWriter runWriter(run);
  runWriter.Ints(numbers);
  for (const int32_t value : numbers) runWriter.Int(value);
  const TextLines runLines = SplitTextLines(run);
  ASSERT_EQ(runLines.size(), 2 * numbers.size());
  for (size_t i = 0; i < runLines.size(); ++i)
    EXPECT_EQ(runLines[i], std::to_string(numbers[i % numbers.size()])) << i;
}

// A run of number lines at a shallow depth is written with each line's end
// and the next line's indentation together; deeper runs line by line. Runs
// of every length around a stage's buffer, at each depth either side of the
// change, hold the lines written one number at a time.
TEST(BlockWriter, NumberRunsAtEveryDepthHoldTheLinesOfNumbersWrittenOneByOne) {
  std::vector<int32_t> numbers;
  for (int32_t i = 0; i < 400; ++i) numbers.push_back((i % 7 == 0 ? -1 : 1) * (i * i * 37 % 100003) / (1 + i % 5));
  const size_t lengths[] = {0, 1, 2, 52, 53, 54, 106, 107, 400};
  for (int depth = 0; depth <= 10; ++depth) {
    for (const size_t length : lengths) {
      std::string run, oneByOne;
      TBlockWriter runWriter(run), lineWriter(oneByOne);
      for (int i = 0; i < depth; ++i) {
        runWriter = runWriter.Inner();
        lineWriter = lineWriter.Inner();
      }
      const std::span<const int32_t> values = std::span<const int32_t>(numbers).first(length);
      runWriter.Raw("before");
      runWriter.Ints(values);
      runWriter.Raw("after");
      lineWriter.Raw("before");
      for (const int32_t value : values) lineWriter.Int(value);
      lineWriter.Raw("after");
      EXPECT_EQ(run, oneByOne) << "depth " << depth << " length " << length;
      const std::string indent(static_cast<size_t>(depth) * 2, ' ');
      const TextLines lines = SplitTextLines(run);
      ASSERT_EQ(lines.size(), length + 2);
      for (size_t i = 0; i < length; ++i)
        EXPECT_EQ(lines[i + 1], indent + std::to_string(values[i])) << "depth " << depth << " line " << i;
      EXPECT_EQ(lines.back(), indent + "after");
    }
  }
}

// A key line of a number is made in one buffer with its digits in place: at
// every depth, key length and number length it is the line of the number's
// text, into a text as into a list.
TEST(BlockWriter, KeyLinesOfNumbersAreTheLinesOfTheirTexts) {
  const std::string keys[] = {"", "K", "Control", std::string(15, 'k'), std::string(16, 'k'), std::string(108, 'k'),
                              std::string(109, 'k'), std::string(130, 'k')};
  const int64_t values[] = {0,         7,         -1,        42,         -42,           999,
                            1000,      1234567,   10203040,  -12345678,  99999999,      100000000,
                            INT32_MAX, -INT32_MAX, 2147483648LL, -2147483648LL, -2147483649LL, 9999999999LL,
                            INT64_MIN, INT64_MAX};
  for (const int depth : {0, 1, 7, 8, 31, 32, 33}) {
    std::string numbered, texted;
    TextLines list;
    TBlockWriter byNumber(numbered), byText(texted), intoList(list);
    for (int i = 0; i < depth; ++i) {
      byNumber = byNumber.Inner();
      byText = byText.Inner();
      intoList = intoList.Inner();
    }
    for (const std::string& key : keys)
      for (const int64_t value : values)
        for (const bool padded : {false, true}) {
          byNumber.Key(key, value, padded);
          byText.Key(key, std::to_string(value), padded);
          intoList.Key(key, value, padded);
        }
    EXPECT_EQ(numbered, texted) << "depth " << depth;
    std::string joined;
    for (const std::string& line : list) joined += line + "\r\n";
    EXPECT_EQ(numbered, joined) << "depth " << depth;
  }
}

// A run of key lines of numbers is made in a buffer added to the text a
// buffer at a time: at every depth, key length and number length, and
// across the buffer's end, it holds the lines written one by one, into a
// text as into a list.
TEST(BlockWriter, RunsOfKeyLinesAreTheLinesWrittenOneByOne) {
  const std::string keys[] = {"",
                              "K",
                              "UID",
                              "AIVa",
                              "Control",
                              "Aristoc",
                              "Aristocr",
                              std::string(15, 'k'),
                              std::string(16, 'k'),
                              std::string(17, 'k'),
                              std::string(108, 'k'),
                              std::string(109, 'k'),
                              std::string(130, 'k')};
  const int64_t values[] = {0,        7,          -1,         42,           -42,          999,           1000,
                            10203040, -12345678,  100000000,  INT32_MAX,    -INT32_MAX,   -2147483648LL, 2147483648LL,
                            -2147483649LL, 9999999999LL, INT64_MIN, INT64_MAX};
  std::vector<TBlockWriter::KeyNumber> run;
  for (const std::string& key : keys)
    for (const int64_t value : values) run.push_back({key, value});
  for (const int depth : {0, 1, 7, 8, 31, 32, 33})
    for (const bool padded : {false, true}) {
      std::string byRun, oneByOne;
      TextLines list;
      TBlockWriter intoRun(byRun), intoLines(oneByOne), intoList(list);
      for (int i = 0; i < depth; ++i) {
        intoRun = intoRun.Inner();
        intoLines = intoLines.Inner();
        intoList = intoList.Inner();
      }
      // A line written before and after the run stays in its place.
      for (TBlockWriter* writer : {&intoRun, &intoLines, &intoList}) writer->Int(5);
      intoRun.Keys(run, padded);
      intoList.Keys(run, padded);
      for (const TBlockWriter::KeyNumber& line : run) intoLines.Key(line.key, line.value, padded);
      for (TBlockWriter* writer : {&intoRun, &intoLines, &intoList}) writer->Int(6);
      EXPECT_GT(byRun.size(), size_t{4096}) << "depth " << depth;
      EXPECT_EQ(byRun, oneByOne) << "depth " << depth << " padded " << padded;
      std::string joined;
      for (const std::string& line : list) joined += line + "\r\n";
      EXPECT_EQ(byRun, joined) << "depth " << depth << " padded " << padded;
    }
}

// Whether a text goes on its line as it stands: every byte is judged as a
// list's line (always escaped in full) judges it, wherever it stands in the
// text, by a text's head as by its own line.
TEST(BlockWriter, EveryByteIsEscapedAsAListsLineEscapesItWhereverItStands) {
  for (int byte = 0; byte < 256; ++byte) {
    for (size_t at = 0; at < 19; ++at) {
      std::string text(19, 'x');
      text[at] = static_cast<char>(byte);
      std::string written;
      TextLines list;
      TBlockWriter intoText(written), intoList(list);
      const std::string_view texts[] = {text};
      for (TBlockWriter* w : {&intoText, &intoList}) {
        w->Text(text);
        w->EscapedLine(text);
        w->Head("T", {}, texts);
      }
      std::string joined;
      for (const std::string& line : list) joined += line + "\r\n";
      ASSERT_EQ(written, joined) << "byte " << byte << " at " << at;
      EXPECT_EQ(TextSlotValue(list[0]), text) << "byte " << byte << " at " << at;
    }
  }
}

TEST(BlockCopies, ABlockIsCopiedIntoATextAtItsOwnDepthOnlyOnceKeptAndNotedOnce) {
  using Key = TBlockCopies::Key;
  const Key seventh{TBlockCopies::StackKind, 7, 0}, ninth{TBlockCopies::StackKind, 9, 0},
      record{TBlockCopies::RegionRecordKind, 7, 12}, otherRecord{TBlockCopies::RegionRecordKind, 7, 13},
      otherKind{TBlockCopies::EventKind, 7, 0}, stranger{TBlockCopies::StackKind, 11, 0};
  std::string source = "before\r\n";
  TBlockCopies copies;
  copies.Keep(source);
  TBlockWriter writer(source);
  TBlockWriter inner = writer.Inner();
  const auto block = [&inner, &copies](const Key& key, std::string_view name) {
    const size_t from = inner.Written();
    inner.Open("Group");
    inner.Int(key.first);
    inner.Text(name);
    inner.Close("Group");
    inner.NoteBlock(copies, key, from);
  };
  block(seventh, "Seventh");
  block(ninth, "Ninth");
  block(ninth, "Another ninth");
  block(record, "A region record");
  // Blocks of another text are not noted.
  std::string other;
  TBlockWriter elsewhere(other);
  elsewhere.NoteBlock(copies, stranger, 0);

  std::string target;
  TBlockWriter into(target);
  TBlockWriter intoInner = into.Inner();
  EXPECT_TRUE(copies.Keeping());
  EXPECT_FALSE(copies.Holds(seventh));
  EXPECT_FALSE(intoInner.CopyBlock(copies, seventh)) << "nothing is copied while the blocks are being kept";
  copies.Kept();
  EXPECT_FALSE(copies.Keeping());
  source += "after\r\n";  // what follows the kept blocks is no part of them

  EXPECT_TRUE(copies.Holds(seventh));
  EXPECT_TRUE(intoInner.CopyBlock(copies, seventh));
  EXPECT_EQ(target, "  {Group}\r\n  7\r\n  Seventh\r\n  {/Group}\r\n");
  EXPECT_TRUE(intoInner.CopyBlock(copies, record));
  EXPECT_TRUE(target.ends_with("  A region record\r\n  {/Group}\r\n"));
  const std::string copied = target;
  EXPECT_FALSE(into.CopyBlock(copies, seventh)) << "another depth";
  EXPECT_FALSE(copies.Holds(ninth)) << "noted twice";
  EXPECT_FALSE(intoInner.CopyBlock(copies, ninth)) << "noted twice";
  EXPECT_FALSE(intoInner.CopyBlock(copies, stranger)) << "noted from another text";
  EXPECT_FALSE(intoInner.CopyBlock(copies, otherRecord)) << "never noted";
  EXPECT_FALSE(intoInner.CopyBlock(copies, otherKind)) << "another kind of the same number";
  EXPECT_EQ(target, copied);
  TextLines lines;
  TBlockWriter intoList(lines);
  EXPECT_FALSE(intoList.Inner().CopyBlock(copies, seventh)) << "a list";
  EXPECT_TRUE(lines.empty());
  copies.Clear();
  EXPECT_FALSE(intoInner.CopyBlock(copies, seventh));
  EXPECT_EQ(target, copied);
}

// The blocks of a set are noted in the order written, the kinds mixed and
// each kind's keys mostly in order: kept, each key noted once is found
// whatever the order the keys are asked in (in order, backwards, every
// other one, again and again), a key noted twice or never is not, and a
// kind beyond those counted is sorted as well.
TEST(BlockCopies, BlocksNotedInAnyOrderAreFoundByTheirKeysAskedInAnyOrder) {
  using Key = TBlockCopies::Key;
  for (const int32_t largeKind : {TBlockCopies::RecordListKind + 3, 40}) {
    std::vector<Key> keys;
    for (int32_t faction = 5; faction >= 1; faction -= 2) {
      for (int32_t s = 0; s < 7; ++s) keys.push_back({TBlockCopies::StackKind, faction * 100 - s * 3, 0});
      for (int32_t r = 0; r < 30; ++r) keys.push_back({TBlockCopies::RegionRecordKind, faction, r * 2});
      for (int32_t e = 0; e < 12; ++e) keys.push_back({TBlockCopies::EventKind, faction, e});
      keys.push_back({TBlockCopies::FactionKind, faction, 0});
      keys.push_back({largeKind, 9 - faction, faction});
    }
    // Noted twice: a stack, a record and a message.
    const Key twice[] = {keys[3], keys[20], keys[45]};
    for (const Key& key : twice) keys.push_back(key);
    keys.push_back({TBlockCopies::SharedStateKind, 0, 0});
    std::string source;
    TBlockCopies copies;
    copies.Keep(source);
    TBlockWriter writer(source);
    std::map<std::pair<int32_t, std::pair<int64_t, int64_t>>, std::pair<int, std::string>> expected;
    for (const Key& key : keys) {
      const size_t from = writer.Written();
      const std::string line = std::to_string(key.kind) + "/" + std::to_string(key.first) + "/" +
                               std::to_string(key.second) + "#" + std::to_string(from);
      writer.Raw(line);
      writer.NoteBlock(copies, key, from);
      auto& entry = expected[{key.kind, {key.first, key.second}}];
      ++entry.first;
      entry.second = line + "\r\n";
    }
    copies.Kept();
    std::vector<Key> asked(keys.begin(), keys.end());
    asked.push_back({TBlockCopies::StackKind, 1, 0});
    asked.push_back({TBlockCopies::RegionRecordKind, 3, 1});
    asked.push_back({TBlockCopies::EventKind, 2, 0});
    asked.push_back({largeKind + 1, 0, 0});
    std::sort(asked.begin(), asked.end());
    std::vector<Key> orders = asked;
    orders.insert(orders.end(), asked.rbegin(), asked.rend());
    for (size_t i = 0; i < asked.size(); i += 2) orders.push_back(asked[i]);
    for (size_t i = 0; i < asked.size(); ++i) orders.push_back(asked[(i * 37) % asked.size()]);
    for (const Key& key : orders) {
      std::string target;
      TBlockWriter into(target);
      const auto found = expected.find({key.kind, {key.first, key.second}});
      const bool once = found != expected.end() && found->second.first == 1;
      EXPECT_EQ(copies.Holds(key), once) << key.kind << " " << key.first << " " << key.second;
      EXPECT_EQ(into.CopyBlock(copies, key), once) << key.kind << " " << key.first << " " << key.second;
      EXPECT_EQ(target, once ? found->second.second : std::string()) << key.kind << " " << key.first;
    }
  }
}

TEST(BlockKeys, FindsKeyLinesInAnyOrderUpToTheFirstNestedBlock) {
  const TextLines lines = {"{Region}",     "  UID            = 7", "  control= 12", "no key here",
                           "Name=%7Bx%7D", "UID=9",                "Empty=",       "Big=2147483648",
                           "Hex=$10",      "Signed=+4",            "Text=NULL",    "  {StrucList}",
                           "Late=1",       "  {/StrucList}",       "{/Region}"};
  const TBlockKeys keys(lines);
  int32_t value = -100;
  // The first line of a key wins; keys compare without regard to case.
  EXPECT_TRUE(keys.Int("uid", value));
  EXPECT_EQ(value, 7);
  EXPECT_TRUE(keys.Int("CONTROL", value));
  EXPECT_EQ(value, 12);
  // Values that are not whole decimal 32-bit integers leave the field alone.
  value = -100;
  for (const char* key : {"Empty", "Big", "Hex", "Signed", "Name", "Missing"}) {
    EXPECT_FALSE(keys.Int(key, value)) << key;
    EXPECT_EQ(value, -100) << key;
  }
  std::string text = "kept";
  EXPECT_TRUE(keys.Text("Name", text));
  EXPECT_EQ(text, "{x}");
  EXPECT_TRUE(keys.Text("Text", text));
  EXPECT_EQ(text, "");
  text = "kept";
  EXPECT_FALSE(keys.Text("Missing", text));
  EXPECT_EQ(text, "kept");
  ASSERT_NE(keys.Find("Empty"), nullptr);
  EXPECT_EQ(*keys.Find("Empty"), "");
  // Nothing of a nested block or after it is a key of the block.
  EXPECT_FALSE(keys.Has("Late"));
  EXPECT_FALSE(keys.Has("no key here"));
  EXPECT_EQ(keys.Count(), 8u);
  EXPECT_EQ(TBlockKeys({"{B}", "A=1"}).Count(), 0u) << "the end line is no key line";
  EXPECT_EQ(TBlockKeys({}).Count(), 0u);
}

// The keys of one block after another's, of one read while another's live
// (which make a list of their own), and of a smaller block after a larger
// one: each set answers its own block's keys only, whatever room it filled.
TEST(BlockKeys, EachSetHoldsOnlyItsOwnBlocksKeys) {
  const TextLines large = {"{A}", "A1=1", "A2=2", "A3=3", "A4=4", "A5=5", "Shared=10", "{/A}"};
  const TextLines small = {"{B}", "B1=7", "Shared=20", "{/B}"};
  const TextLines none = {"{C}", "no key", "{/C}"};
  const auto answers = [](const TBlockKeys& keys, const TextLines& block, size_t count, const char* shared) {
    EXPECT_EQ(keys.Count(), count);
    const std::string_view* value = keys.Find("Shared");
    if (shared) {
      ASSERT_NE(value, nullptr);
      EXPECT_EQ(*value, shared);
    } else {
      EXPECT_EQ(value, nullptr);
    }
    // A key is found exactly when the set's own block has its line.
    for (const char* key : {"A1", "A5", "B1"}) {
      const bool written = std::any_of(block.begin(), block.end(), [key](const std::string& line) {
        return line.starts_with(std::string(key) + "=");
      });
      EXPECT_EQ(keys.Has(key), written) << key;
    }
  };
  const struct {
    const char* label;
    std::vector<int> order;  // the blocks read one after the other: 0 large, 1 small, 2 none
    bool nested;             // each read while the one before still lives
  } cases[] = {
      {"large then small", {0, 1}, false},
      {"small then large then small", {1, 0, 1}, false},
      {"large then none", {0, 2}, false},
      {"nested: large, small inside", {0, 1}, true},
      {"nested: small, large inside, none inside that", {1, 0, 2}, true},
      {"large read twice", {0, 0}, false},
  };
  const TextLines* blocks[] = {&large, &small, &none};
  const size_t counts[] = {6, 2, 0};
  const char* shared[] = {"10", "20", nullptr};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<std::unique_ptr<TBlockKeys>> live;
    for (const int k : c.order) {
      if (!c.nested) live.clear();
      live.push_back(std::make_unique<TBlockKeys>(*blocks[k]));
      answers(*live.back(), *blocks[k], counts[k], shared[k]);
    }
    // The sets read before the last one still answer for their own blocks.
    for (size_t i = 0; i < live.size(); ++i) {
      const int k = c.order[c.nested ? i : c.order.size() - 1];
      answers(*live[i], *blocks[k], counts[k], shared[k]);
    }
  }
}

// The entry after the last one found is tried first: asked in the written
// order, in the reverse order, again, in another case, after a miss or after
// a key's second line, one set of keys gives each key its first line's value.
TEST(BlockKeys, AnswersAlikeInWhateverOrderTheKeysAreAsked) {
  const TextLines lines = {"{B}", "A=1", "B=2", "a=3", "C=4", "b=5", "D=6", "{/B}"};
  const TBlockKeys keys(lines);
  ASSERT_EQ(keys.Count(), 4u);
  const struct {
    const char* label;
    std::vector<std::pair<const char*, const char*>> asks;  // key, value (nullptr: none)
  } cases[] = {
      {"written order", {{"A", "1"}, {"B", "2"}, {"C", "4"}, {"D", "6"}}},
      {"reverse order", {{"D", "6"}, {"C", "4"}, {"B", "2"}, {"A", "1"}}},
      {"the same key twice", {{"B", "2"}, {"B", "2"}, {"C", "4"}, {"C", "4"}}},
      {"other case and second lines", {{"a", "1"}, {"b", "2"}, {"c", "4"}, {"A", "1"}}},
      {"misses between", {{"A", "1"}, {"Missing", nullptr}, {"B", "2"}, {"D", "6"}, {"E", nullptr}, {"D", "6"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    for (const auto& [key, value] : c.asks) {
      const std::string_view* found = keys.Find(key);
      if (!value) {
        EXPECT_EQ(found, nullptr) << key;
        continue;
      }
      ASSERT_NE(found, nullptr) << key;
      EXPECT_EQ(*found, value) << key;
    }
  }
}

// Enough keys that their hashes share slots of the list's record of keys
// met: a key is still added when another key's hash took its slot, and a
// later line of a key, in whatever case, still loses to the first one.
TEST(BlockKeys, KeepsTheFirstLineOfEachKeyAmongManyKeys) {
  constexpr int32_t KeyCount = 700;
  TextLines lines = {"{Many}"};
  for (int32_t i = 0; i < KeyCount; ++i) lines.push_back("Key" + std::to_string(i) + "=" + std::to_string(i));
  for (int32_t i = 0; i < KeyCount; i += 7) lines.push_back("KEY" + std::to_string(i) + "=-1");
  for (int32_t i = 3; i < KeyCount; i += 11) lines.push_back("key" + std::to_string(i) + "=-2");
  lines.push_back("{/Many}");
  const TBlockKeys keys(lines);
  EXPECT_EQ(keys.Count(), static_cast<size_t>(KeyCount));
  for (int32_t i = KeyCount - 1; i >= 0; --i) {
    int32_t value = -100;
    EXPECT_TRUE(keys.Int("kEy" + std::to_string(i), value)) << i;
    EXPECT_EQ(value, i) << i;
  }
}

// Keys of every length from 1 to 20: the value is the text after the first
// "=", wherever it stands, and a key asked that differs from the written one
// in any one byte, or by its length, finds nothing.
TEST(BlockKeys, KeysOfEveryLengthAreFoundByTheirOwnBytesOnly) {
  for (size_t length = 1; length <= 20; ++length) {
    std::string key;
    for (size_t i = 0; i < length; ++i) key += static_cast<char>('a' + i % 26);
    SCOPED_TRACE(key);
    const TextLines lines = {"{B}", key + "=v=w", "{/B}"};
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    TFileText file;
    file.Assign(text);
    for (const bool held : {false, true}) {
      const TBlockKeys keys = held ? TBlockKeys(file.Lines()) : TBlockKeys(lines);
      ASSERT_EQ(keys.Count(), 1u) << held;
      const std::string_view* value = keys.Find(key);
      ASSERT_NE(value, nullptr) << held;
      EXPECT_EQ(*value, "v=w") << held;
      // Each asked first of a set of its own, so that the written key is the one tried first.
      const auto found = [&](const std::string& asked) {
        const TBlockKeys fresh = held ? TBlockKeys(file.Lines()) : TBlockKeys(lines);
        return fresh.Find(asked) != nullptr;
      };
      for (size_t at = 0; at < length; ++at) {
        std::string other = key;
        other[at] = '0';
        EXPECT_FALSE(found(other)) << held << " byte " << at;
      }
      EXPECT_FALSE(found(key.substr(0, length - 1))) << held;
      EXPECT_FALSE(found(key + "a")) << held;
      EXPECT_TRUE(found(key)) << held;
    }
  }
}

// A key ends at its last byte that is not a blank or a control byte, however
// many blanks and tabs pad it before its "=": a block writer pads its keys
// to one column, and a hand-made file may pad them any way.
TEST(BlockKeys, AKeyIsFoundWhateverPadsItBeforeItsEquals) {
  const std::vector<std::string> names = {"A",         "Control",   "Eight888", "EntrenchPts", "EntrenchPtsStruct",
                                          "Two Words", "x\ty",      "Sixteen_bytes_16"};
  const std::vector<std::string> pads = {"",   " ",          std::string(7, ' '), std::string(8, ' '), std::string(9, ' '),
                                         "\t", " \t ",      "\t        ",        "        \t",        "   \t         ",
                                         std::string(23, ' ')};
  for (const std::string& name : names) {
    for (const std::string& pad : pads) {
      SCOPED_TRACE(::testing::PrintToString(name + pad));
      const TextLines lines = {"{B}", "  " + name + pad + "= 5", "{/B}"};
      std::string text;
      for (const std::string& line : lines) text += line + "\r\n";
      TFileText file;
      file.Assign(text);
      for (const bool held : {false, true}) {
        const TBlockKeys keys = held ? TBlockKeys(file.Lines()) : TBlockKeys(lines);
        ASSERT_EQ(keys.Count(), 1u);
        const std::string_view* value = keys.Find(name);
        ASSERT_NE(value, nullptr) << held;
        EXPECT_EQ(*value, "5");
        EXPECT_EQ(keys.Find(name + " "), nullptr) << held;
      }
    }
  }
}

// A value reads as a number only when it holds nothing but decimal digits
// and "-" and makes a whole 32-bit integer.
TEST(BlockKeys, ReadsOnlyDecimalValuesAsNumbers) {
  const struct {
    const char* value;
    bool read;
    int32_t expected;
  } cases[] = {
      {"0", true, 0},          {"42", true, 42},        {"-17", true, -17},
      {"2147483647", true, 2147483647}, {"-2147483648", true, INT32_MIN}, {"1-2", false, 0},
      {"--3", false, 0},       {"-", false, 0},         {"+4", false, 0},
      {"4a", false, 0},        {"1 2", false, 0},       {"0x10", false, 0},
      {"3.5", false, 0},       {"/9", false, 0},        {":9", false, 0},
      {"-0", true, 0},         {"000000001", true, 1},  {"0000000001", true, 1},
      {"999999999", true, 999999999}, {"-999999999", true, -999999999}, {"2147483648", false, 0},
      {"9-", false, 0},
  };
  for (const auto& c : cases) {
    // The key list views the lines: they must outlive it.
    const TextLines lines = {"{B}", std::string("V=") + c.value, "{/B}"};
    const TBlockKeys keys(lines);
    int32_t value = -100;
    EXPECT_EQ(keys.Int("V", value), c.read) << c.value;
    EXPECT_EQ(value, c.read ? c.expected : -100) << c.value;
  }
}

// The key lines of a file's text, whatever their ends, indentation and the
// blanks and tabs around their "=", give the keys and values that the same
// lines in a list give.
TEST(BlockKeys, KeyLinesOfAFileTextAreThoseOfAListOfItsLines) {
  const TextLines lines = {"  {Region}",
                           "  UID            = 7",
                           "\tName\t=\t%7Bx%7D \t",
                           "    Control=12",
                           "Empty=",
                           "Blank =   ",
                           "=5",
                           " Two Words = a b ",
                           "no key here",
                           "Eq==3",
                           "uid=9",
                           "Last=-4  ",
                           "  {StrucList}",
                           "Late=1",
                           "  {/StrucList}",
                           "  {/Region}"};
  const char* asked[] = {"UID", "uid", "Name", "Control", "Empty", "Blank", "", "Two Words", "Eq", "Last", "Late",
                         "no key here", "Missing"};
  const TBlockKeys fromList(lines);
  for (const char* end : {"\n", "\r\n"}) {
    SCOPED_TRACE(::testing::PrintToString(std::string(end)));
    std::string text;
    for (const std::string& line : lines) text += line + end;
    TFileText file;
    file.Assign(text);
    for (const bool trimmed : {false, true}) {
      const TBlockKeys fromText(file.Lines().Range(0, lines.size(), trimmed));
      EXPECT_EQ(fromText.Count(), fromList.Count());
      for (const char* key : asked) {
        const std::string_view* a = fromText.Find(key);
        const std::string_view* b = fromList.Find(key);
        ASSERT_EQ(a == nullptr, b == nullptr) << key;
        if (a) {
          EXPECT_EQ(*a, *b) << key;
        }
        int32_t x = -100, y = -100;
        EXPECT_EQ(fromText.Int(key, x), fromList.Int(key, y)) << key;
        EXPECT_EQ(x, y) << key;
      }
    }
  }
  const std::pair<const char*, const char*> values[] = {{"uid", "7"},   {"Name", "%7Bx%7D"}, {"CONTROL", "12"},
                                                         {"Empty", ""},  {"Blank", ""},       {"", "5"},
                                                         {"Two Words", "a b"}, {"Eq", "=3"}, {"Last", "-4"}};
  for (const auto& [key, value] : values) {
    const std::string_view* found = fromList.Find(key);
    ASSERT_NE(found, nullptr) << key;
    EXPECT_EQ(*found, value) << key;
  }
  int32_t last = 0;
  EXPECT_TRUE(fromList.Int("LAST", last));
  EXPECT_EQ(last, -4);
  EXPECT_EQ(fromList.Find("Late"), nullptr);
}

// A set made with the keys a block's writer gives, in their order, holds
// what a set made without them holds, whatever the block's lines: those of
// the keys in order, fewer or more of them, in another order or case, a key
// again, a key that only starts as one given, blanks around an "=", a line
// without one, a nested block, empty lines and values.
TEST(BlockKeys, KeysGivenInTheirWrittenOrderFindWhatTheBlockHolds) {
  static constexpr std::string_view Written[] = {"UID", "Forage", "VP", "Name", "Loyalty"};
  static_assert(TBlockKeys::ExpectableKeys(Written));
  const struct {
    const char* label;
    TextLines lines;
  } cases[] = {
      {"as written", {"{R}", "  UID=7", "  Forage=0", "  VP=-1", "  Name=NULL", "  Loyalty=55", "{/R}"}},
      {"the first keys only", {"{R}", "UID=7", "Forage=3", "{/R}"}},
      {"no key line", {"{R}", "{/R}"}},
      {"one line more", {"{R}", "UID=7", "Forage=0", "VP=1", "Name=x", "Loyalty=2", "Extra=9", "{/R}"}},
      {"a key again", {"{R}", "UID=7", "Forage=0", "VP=1", "Name=x", "uid=2", "{/R}"}},
      {"two keys swapped", {"{R}", "UID=7", "VP=1", "Forage=0", "{/R}"}},
      {"another case", {"{R}", "UID=7", "forage=4", "VP=1", "{/R}"}},
      {"a longer key", {"{R}", "UIDX=7", "Forage=0", "{/R}"}},
      {"a shorter key", {"{R}", "UI=7", "Forage=0", "{/R}"}},
      {"blanks before the equals", {"{R}", "UID =7", "Forage\t=0", "{/R}"}},
      {"blanks after the equals", {"{R}", "UID=  7", "Forage=\t0 ", "VP= ", "{/R}"}},
      {"the equals twice", {"{R}", "UID==7", "Forage=a=b", "{/R}"}},
      {"no equals", {"{R}", "UID=7", "Forage", "VP=1", "{/R}"}},
      {"the key alone with its equals", {"{R}", "UID=", "Forage=", "{/R}"}},
      {"an empty line", {"{R}", "UID=7", "", "Forage=1", "{/R}"}},
      {"a nested block", {"{R}", "UID=7", "  {S}", "Forage=1", "  {/S}", "{/R}"}},
      {"a nested block first", {"{R}", "{S}", "UID=7", "{/S}", "{/R}"}},
      {"indented and padded", {"{R}", "\t  UID=7  ", "    Forage=0\t", "{/R}"}},
  };
  const char* asked[] = {"UID", "uid", "Forage", "FORAGE", "VP", "Name", "Loyalty", "Extra", "UIDX", "UI", "S", "Missing"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const TextLines& lines = c.lines;
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    TFileText file;
    file.Assign(text);
    for (const bool held : {false, true}) {
      const BlockLines block = held ? file.Lines() : BlockLines(lines);
      const TBlockKeys plain(block);
      const TBlockKeys matched(block, Written);
      ASSERT_EQ(matched.Count(), plain.Count()) << held;
      for (const char* key : asked) {
        const std::string_view* a = matched.Find(key);
        const std::string_view* b = plain.Find(key);
        ASSERT_EQ(a == nullptr, b == nullptr) << held << " " << key;
        if (a) {
          EXPECT_EQ(*a, *b) << held << " " << key;
          // Both are views of the block's own line.
          EXPECT_EQ(a->data(), b->data()) << held << " " << key;
        }
      }
      // A key asked by its place among the keys written finds what the key finds.
      for (size_t place = 0; place < std::size(Written); ++place) {
        const std::string_view key = Written[place];
        const std::string_view* a = matched.Find(place, key);
        const std::string_view* b = plain.Find(key);
        ASSERT_EQ(a == nullptr, b == nullptr) << held << " " << key;
        if (a) {
          EXPECT_EQ(a->data(), b->data()) << held << " " << key;
          EXPECT_EQ(*a, *b) << held << " " << key;
        }
        int32_t x = -100, y = -100;
        EXPECT_EQ(matched.Int(place, key, x), plain.Int(key, y)) << held << " " << key;
        EXPECT_EQ(x, y) << held << " " << key;
        std::string p = "kept", q = "kept";
        EXPECT_EQ(matched.Text(place, key, p), plain.Text(key, q)) << held << " " << key;
        EXPECT_EQ(p, q) << held << " " << key;
      }
    }
  }
  static constexpr std::string_view Alike[] = {"UID", "Forage", "uid"};
  static constexpr std::string_view Blank[] = {"UID", "VP "};
  static constexpr std::string_view Equals[] = {"A=B"};
  static constexpr std::string_view Brace[] = {"{A"};
  static constexpr std::string_view Empty[] = {""};
  EXPECT_FALSE(TBlockKeys::ExpectableKeys(Alike));
  EXPECT_FALSE(TBlockKeys::ExpectableKeys(Blank));
  EXPECT_FALSE(TBlockKeys::ExpectableKeys(Equals));
  EXPECT_FALSE(TBlockKeys::ExpectableKeys(Brace));
  EXPECT_FALSE(TBlockKeys::ExpectableKeys(Empty));
}

TEST(NestedBlocks, FindsEachBlockWithItsOwnNestedOnes) {
  const TextLines lines = {"{Faction}",   "1",           "  {Group}",   "    5",      "    {Unit}",
                           "      {Group}", "      {/Group}", "    {/Unit}", "  {/Group}", "  {Group}",
                           "    6",        "  {/Group}",  "  {Group}",   "{/Faction}"};
  size_t unclosed = 0;
  const auto groups = NestedBlocks(lines, "Group", 1, &unclosed);
  ASSERT_EQ(groups.size(), 2u);
  const TextLines first = {"{Group}", "5", "{Unit}", "{Group}", "{/Group}", "{/Unit}", "{/Group}"};
  EXPECT_EQ(ToTextLines(groups[0]), first);
  EXPECT_EQ(ToTextLines(groups[1]), (TextLines{"{Group}", "6", "{/Group}"}));
  EXPECT_EQ(unclosed, 1u);
  EXPECT_TRUE(NestedBlocks({"{Faction}", "{/Faction}"}, "Group").empty());
}

// A unit holds a few elements and a stack a few units, but a block may hold
// many more: every one is found, in its order, from a list of lines or a
// file's text alike.
TEST(NestedBlocks, ManyBlocksOfOneTagComeInTheirOrder) {
  TextLines lines = {"{Unit}", "7"};
  for (int i = 0; i < 21; ++i) {
    lines.push_back("  {SubUnit}");
    lines.push_back("    " + std::to_string(1000 + i));
    lines.push_back("  {/SubUnit}");
  }
  lines.push_back("{/Unit}");
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  TFileText file;
  file.Assign(text);
  for (const BlockLines& block : {BlockLines(lines), file.Lines()}) {
    size_t unclosed = 9;
    const auto found = NestedBlocks(block, "SubUnit", 1, &unclosed);
    ASSERT_EQ(found.size(), 21u);
    for (size_t i = 0; i < found.size(); ++i)
      EXPECT_EQ(ToTextLines(found[i]), (TextLines{"{SubUnit}", std::to_string(1000 + i), "{/SubUnit}"})) << i;
    EXPECT_EQ(unclosed, 0u);
  }
}

TEST(NestedBlocks, SeveralTagsInOnePassAreFoundAsEachTagAlone) {
  const TextLines lines = {"{Faction}",   "  {Event}",  "  {/Region}", "  {/Event}", "  {Region}",
                           "    {Group}", "    {Region}", "    {/Region}", "    {/Group}", "  {/Region} ",
                           "  {Group}",   "  {Event}",  "  {/Event}",  "{/Faction}"};
  // A region inside a region stays in it; a stack inside a region is a stack
  // all the same; an end line outside any block of its tag ends nothing; a
  // block whose end never comes is dropped, and the other tags go on.
  const std::vector<std::string_view> tags = {"Group", "Event", "Region"};
  std::vector<size_t> unclosed;
  const auto found = NestedBlocksOfTags(lines, tags, 1, &unclosed);
  ASSERT_EQ(found.size(), 3u);
  ASSERT_EQ(found[0].size(), 1u);
  EXPECT_EQ(ToTextLines(found[0][0]), (TextLines{"{Group}", "{Region}", "{/Region}", "{/Group}"}));
  ASSERT_EQ(found[1].size(), 2u);
  EXPECT_EQ(ToTextLines(found[1][0]), (TextLines{"{Event}", "{/Region}", "{/Event}"}));
  EXPECT_EQ(ToTextLines(found[1][1]), (TextLines{"{Event}", "{/Event}"}));
  ASSERT_EQ(found[2].size(), 1u);
  EXPECT_EQ(ToTextLines(found[2][0]),
            (TextLines{"{Region}", "{Group}", "{Region}", "{/Region}", "{/Group}", "{/Region}"}));
  EXPECT_EQ(unclosed, (std::vector<size_t>{1, 0, 0}));
  // Each tag alone gives the same blocks.
  for (size_t t = 0; t < tags.size(); ++t) {
    size_t alone = 9;
    const auto blocks = NestedBlocks(lines, tags[t], 1, &alone);
    ASSERT_EQ(blocks.size(), found[t].size()) << tags[t];
    for (size_t b = 0; b < blocks.size(); ++b) EXPECT_EQ(ToTextLines(blocks[b]), ToTextLines(found[t][b]));
    EXPECT_EQ(alone, unclosed[t]) << tags[t];
  }
  // From a later line, the blocks that start before it are not found.
  const auto later = NestedBlocksOfTags(lines, tags, 4, &unclosed);
  EXPECT_EQ(later[0].size(), 1u);
  ASSERT_EQ(later[1].size(), 1u);
  EXPECT_EQ(ToTextLines(later[1][0]), (TextLines{"{Event}", "{/Event}"}));
  EXPECT_EQ(later[2].size(), 1u);
  EXPECT_TRUE(NestedBlocksOfTags({"{Faction}", "{/Faction}"}, tags)[2].empty());
  EXPECT_TRUE(NestedBlocksOfTags(lines, {}).empty());
}

TEST(FileText, LinesAreCutAsASplitOfTheTextCutsThem) {
  // Every way a line can end: LF, CR LF, a CR kept inside the line, an empty
  // line of either end, a last line with no end, a last line cut after its CR.
  const std::string texts[] = {"",
                               "\n",
                               "\r\n",
                               "one",
                               "one\n",
                               "one\r\n",
                               "one\r",
                               "one\r\r\ntwo",
                               "a\r\n\r\n\nb\rc\n  {Tag}  \r\n",
                               "{Faction}\r\n  5\r\n  {Group}\r\n    NULL\r\n  {/Group}\r\n{/Faction}",
                               "x\ny\n\n"};
  for (const std::string& text : texts) {
    TFileText file;
    file.Assign(text);
    const TextLines expected = SplitTextLines(text);
    EXPECT_EQ(file.LineCount(), expected.size()) << ::testing::PrintToString(text);
    EXPECT_EQ(ToTextLines(file.Lines()), expected) << ::testing::PrintToString(text);
  }
}

// The line ends of a text are counted and found a block of bytes at a time:
// a long text (more blocks than a byte counter takes before it is summed),
// lines of every length, so that their ends fall at every place of a block,
// bytes that differ from a line end only in their high bit or are next to it
// in value, and every way the text can end, cut the lines a split cuts.
TEST(FileText, LongTextsAreCutAsASplitCutsThem) {
  std::string text;
  const char fillers[] = {'a', '\x8a', '\x0b', '\x09', '\r', '\xff', ' ', '\x0a' + 0x40, '0'};
  for (size_t line = 0; line < 3000; ++line) {
    const size_t length = (line * 7 + line / 13) % 41;
    for (size_t i = 0; i < length; ++i) text += fillers[(line + i * 3) % std::size(fillers)];
    text += line % 5 == 0 ? "\n" : "\r\n";
  }
  // A run of empty lines: blocks holding only line ends, more of them in a
  // row than a byte counter can count.
  text += std::string(16 * 520 + 3, '\n');
  text += "last";
  ASSERT_GT(text.size(), 255u * 16u * 2u);
  for (const size_t cut : {text.size(), text.size() - 4, text.size() - 5, text.size() - 17, size_t{4097}, size_t{16},
                           size_t{15}, size_t{33}}) {
    const std::string part = text.substr(0, cut);
    TFileText file;
    file.Assign(part);
    const TextLines expected = SplitTextLines(part);
    ASSERT_EQ(file.LineCount(), expected.size()) << cut;
    EXPECT_EQ(ToTextLines(file.Lines()), expected) << cut;
  }
}

// The index of a text's lines is made for lines six bytes long and made
// larger when the text holds more, its room looked at once for each run of
// sixteen blocks of bytes: texts of nothing but line ends, or of lines of one
// or two bytes, of every size around the blocks of bytes looked at together
// and around the runs of them (1,024 bytes), cut the lines a split cuts, with
// the offset after a last line without an end kept in the room left.
TEST(FileText, TextsOfShortLinesAreCutAsASplitCutsThem) {
  std::vector<size_t> counts;
  for (size_t lines = 0; lines < 400; lines += lines < 140 ? 1 : 37) counts.push_back(lines);
  for (const size_t lines : {511, 512, 513, 1023, 1024, 1025, 2047, 2048, 2049, 6000}) counts.push_back(lines);
  for (const std::string_view line : {"\n", "x\n", "\r\n", "ab\n"})
    for (const size_t lines : counts)
      for (const std::string_view last : {"", "z", "z\r"}) {
        std::string text;
        for (size_t i = 0; i < lines; ++i) text += line;
        text += last;
        SCOPED_TRACE(::testing::PrintToString(std::string(line)) + " x " + std::to_string(lines) + " then " +
                     ::testing::PrintToString(std::string(last)));
        TFileText file;
        file.Assign(text);
        const TextLines expected = SplitTextLines(text);
        ASSERT_EQ(file.LineCount(), expected.size());
        EXPECT_EQ(ToTextLines(file.Lines()), expected);
        // The offsets of the lines, the one after the last included.
        const BlockLines held = file.Lines();
        ASSERT_NE(held.HeldStarts(), nullptr);
        EXPECT_EQ(held.HeldStarts()[expected.size()], text.size() + (last.empty() ? 0 : 1));
      }
}

// A file's lines are judged by their last byte and their indentation is
// passed over a word at a time: the blocks and numbers read from a file's
// text, whatever its line ends, are those read from the same lines in a list.
TEST(FileText, BlocksAndNumbersReadFromTheTextAsFromAListOfItsLines) {
  TextLines lines = {"{Faction}",    "1",         "  {Group}",     "    5",        "\t 12 \t",  "",
                     "    {Unit}",   "{Group}  ", "      {/Group}", "    {/Unit}",  "  {/Group}", "}",
                     "  {Group}",    "    6",     "  {/Group}",    "  {Group}",    "{/Faction}"};
  // Numbers behind every indentation from none to more than two words, blanks and tabs mixed.
  TextLines numbers = {"{N}"};
  for (size_t indent = 0; indent < 19; ++indent) {
    std::string line(indent, ' ');
    if (indent % 5 == 4) line[indent / 2] = '\t';
    numbers.push_back(line + std::to_string(static_cast<int>(indent) * 7 - 20) + (indent % 3 == 0 ? "  " : ""));
  }
  numbers.push_back(std::string(9, ' ') + "x");
  numbers.push_back("{/N}");
  const auto readNumbers = [](const BlockLines& block) {
    std::vector<int32_t> values(block.size(), -999);
    std::vector<int32_t*> fields;
    for (int32_t& value : values) fields.push_back(&value);
    TBlockReader reader(block);
    values.resize(reader.Ints(fields) + 1);
    values.back() = static_cast<int32_t>(reader.Position());
    return values;
  };
  for (const char* end : {"\n", "\r\n"})
    for (const bool lastEnded : {true, false}) {
      SCOPED_TRACE(::testing::PrintToString(std::string(end)) + (lastEnded ? " ended" : " unended"));
      for (const TextLines* list : {&lines, &numbers}) {
        std::string text;
        for (size_t i = 0; i < list->size(); ++i) text += (*list)[i] + (i + 1 < list->size() || lastEnded ? end : "");
        TFileText file;
        file.Assign(text);
        ASSERT_EQ(file.LineCount(), list->size());
        const BlockLines fromText = file.Lines().Range(0, list->size(), true);
        const BlockLines fromList(*list);
        for (const char* tag : {"Group", "Unit", "Faction"}) {
          size_t unclosedText = 9, unclosedList = 8;
          const auto blocksText = NestedBlocks(fromText, tag, 1, &unclosedText);
          const auto blocksList = NestedBlocks(fromList, tag, 1, &unclosedList);
          ASSERT_EQ(blocksText.size(), blocksList.size()) << tag;
          for (size_t b = 0; b < blocksText.size(); ++b)
            EXPECT_EQ(ToTextLines(blocksText[b]), ToTextLines(blocksList[b])) << tag;
          EXPECT_EQ(unclosedText, unclosedList) << tag;
        }
        EXPECT_EQ(readNumbers(fromText), readNumbers(fromList));
      }
    }
  EXPECT_EQ(NestedBlocks(BlockLines(lines), "Group").size(), 2u);
  const std::vector<int32_t> read = readNumbers(BlockLines(numbers));
  ASSERT_EQ(read.size(), 20u);
  EXPECT_EQ(read[0], -20);
  EXPECT_EQ(read[18], 106);
  EXPECT_EQ(read[19], 20) << "the reading stops at the first line that is no number";
}

// The number lines of a file's text are read from its bytes, one line after
// the other, where they have the usual form, and the long way otherwise:
// every form of line, at every indentation and every distance from the
// block's end line, reads as the same line in a list reads, and a line that
// is no number stops the reading at the same place.
TEST(FileText, NumberLinesReadFromTheBytesAsFromAListOfTheLines) {
  struct Case {
    std::string line;
    bool number;  // read as a number (and not the end of the reading)
    int32_t value;
  };
  const Case cases[] = {
      {"0", true, 0},
      {"7", true, 7},
      {"9", true, 9},
      {"-7", true, -7},
      {"-9", true, -9},
      {"3x", false, 0},
      {"3 4", false, 0},
      {"-3x", false, 0},
      {"3/", false, 0},
      {"3:", false, 0},
      {"3\r\r", true, 3},
      {"-0", true, 0},
      {"123456789", true, 123456789},
      {"-123456789", true, -123456789},
      {"1234567890", true, 1234567890},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, INT32_MIN},
      {"0000000000012", true, 12},
      {"9999999999", false, 0},
      {"4294967296", false, 0},
      {"5  ", true, 5},
      {"5\t", true, 5},
      {"\t5", true, 5},
      {"5\r", true, 5},
      {"\r5", true, 5},
      {"+5", true, 0},
      {"$10", true, 0},
      {"-", false, 0},
      {"", false, 0},
      {"   ", false, 0},
      {"- 5", false, 0},
      {"5-", false, 0},
      {"1 2", false, 0},
      {"12x", false, 0},
      {"x", false, 0},
      {"NULL", false, 0},
      {std::string("1\0", 2), true, 1},
  };
  for (const Case& c : cases)
    for (const size_t indent : {size_t{0}, size_t{2}, size_t{6}, size_t{8}, size_t{9}, size_t{17}})
      for (const size_t before : {size_t{0}, size_t{3}})
        for (const size_t after : {size_t{0}, size_t{1}, size_t{4}})
          for (const char* end : {"\n", "\r\n"}) {
            SCOPED_TRACE(::testing::PrintToString(c.line) + " indent " + std::to_string(indent) + " before " +
                         std::to_string(before) + " after " + std::to_string(after) + " " +
                         ::testing::PrintToString(std::string(end)));
            // Numbers before and after the line; a short end line, so that
            // the last lines are within a word of it.
            TextLines lines = {"{N}"};
            for (size_t i = 0; i < before; ++i) lines.push_back("  " + std::to_string(i + 1));
            lines.push_back(std::string(indent, ' ') + c.line);
            for (size_t i = 0; i < after; ++i) lines.push_back(std::to_string(90 + i));
            lines.push_back("{/N}");
            std::string text;
            for (const std::string& line : lines) text += line + end;
            TFileText file;
            file.Assign(text);
            ASSERT_EQ(file.LineCount(), lines.size());
            std::vector<int32_t> fromText(lines.size(), -1), fromList(lines.size(), -1);
            TBlockReader textReader(file.Lines());
            TBlockReader listReader{BlockLines(lines)};
            const size_t readText = textReader.Ints(std::span<int32_t>(fromText));
            const size_t readList = listReader.Ints(std::span<int32_t>(fromList));
            EXPECT_EQ(readText, readList);
            EXPECT_EQ(textReader.Position(), listReader.Position());
            EXPECT_EQ(fromText, fromList);
            const size_t expected = c.number ? before + 1 + after : before;
            EXPECT_EQ(readText, expected);
            if (c.number) {
              EXPECT_EQ(fromText[before], c.value);
              if (after > 0) {
                EXPECT_EQ(fromText[before + 1], 90);
              }
            }
          }
}

// A reader that takes a block's numbers after the first few from runs of
// lines kept reads what a reader of the block's list of lines reads, whatever
// blocks were read before it, from whatever texts, living or freed: a run is
// taken only where its lines lie before the block's end line and hold the
// bytes of a run read in full.
TEST(FileText, NumberLinesTakenFromKeptRunsReadAsFromAListOfTheLines) {
  struct Block {
    std::vector<std::string> lines;  // between the tag line and the end line
    std::string end = "{/N}";
    size_t count = 12;  // numbers asked
    size_t plain = 2;   // of them read before any kept run is looked for
  };
  struct Case {
    const char* what;
    std::vector<Block> blocks;  // read one after the other, each from a text of its own
  };
  const std::vector<std::string> run = {"1", "22", "-3", "0", "0", "5", "0", "0", "0", "-1"};
  const auto with = [](std::vector<std::string> lines, std::initializer_list<std::pair<size_t, std::string>> changed) {
    for (const auto& [index, line] : changed) lines[index] = line;
    return lines;
  };
  std::vector<std::string> numbers = {"7", "8"};
  numbers.insert(numbers.end(), run.begin(), run.end());
  std::vector<std::string> shortOfOne(numbers.begin(), numbers.end() - 1);
  std::vector<std::string> indented;
  for (const std::string& line : numbers) indented.push_back("    " + line);
  const std::vector<Case> cases = {
      {"alike", {{numbers}, {with(numbers, {{0, "9"}, {1, "-100"}})}, {numbers}}},
      {"one number of the run differs", {{numbers}, {with(numbers, {{11, "-2"}})}, {with(numbers, {{2, "2"}})}}},
      {"two runs of one length taken in turn, the one asked not the one found last",
       {{numbers}, {with(numbers, {{11, "-2"}})}, {numbers}, {with(numbers, {{11, "-2"}})}, {numbers}}},
      {"a number of the run of another length", {{numbers}, {with(numbers, {{5, "100"}})}}},
      {"the run's last line is the end line", {{numbers}, {shortOfOne, numbers.back()}}},
      {"the run's lines run into the end line", {{numbers}, {shortOfOne, "{/N}", 13}}},
      {"a line of the run that is no number, before and after",
       {{with(numbers, {{6, "5x"}})}, {with(numbers, {{6, "5x"}})}, {numbers}}},
      {"a line read before the run that is no number", {{numbers}, {with(numbers, {{1, "x"}})}}},
      {"more read before the run than asked", {{numbers, "{/N}", 12, 20}, {numbers}}},
      {"none read before the run", {{numbers, "{/N}", 12, 0}, {with(numbers, {{0, "70"}}), "{/N}", 12, 0}}},
      {"a run of fewer than sixteen bytes", {{numbers, "{/N}", 4}, {numbers, "{/N}", 4}}},
      {"a run of other blanks", {{numbers}, {indented}, {numbers}}},
      {"a run of more lines than a run kept holds",
       {{{}, "{/N}", TKeptNumberRuns::MostNumbers + 3}, {{}, "{/N}", TKeptNumberRuns::MostNumbers + 3}}},
  };
  auto kept = std::make_unique<TKeptNumberRuns>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* end : {"\r\n", "\n"}) {
      for (Block block : c.blocks) {
        if (block.lines.empty())
          for (size_t i = 0; i < block.count; ++i) block.lines.push_back(std::to_string(i % 3));
        TextLines lines = {"{N}"};
        lines.insert(lines.end(), block.lines.begin(), block.lines.end());
        lines.push_back(block.end);
        std::string text;
        for (const std::string& line : lines) text += line + end;
        std::vector<int32_t> fromText(block.count, -9), fromList(block.count, -9);
        size_t readText = 0;
        size_t textPosition = 0;
        {
          // The text is freed once its block is read: the next may take its place.
          TFileText file;
          file.Assign(text);
          TBlockReader textReader(file.Lines());
          readText = textReader.Ints(std::span<int32_t>(fromText), block.plain, *kept);
          textPosition = textReader.Position();
        }
        TBlockReader listReader{BlockLines(lines)};
        EXPECT_EQ(readText, listReader.Ints(std::span<int32_t>(fromList)));
        EXPECT_EQ(textPosition, listReader.Position());
        EXPECT_EQ(fromText, fromList);
      }
    }
  }
}

// The number lines of a block share their indentation, which each line is
// checked against from its first bytes: a line of fewer blanks (one whose
// digits the indentation of the line before would cut), of more, or of a
// blank other than " " reads as it does from a list of the lines, whatever
// the indentation of the line before.
TEST(FileText, NumberLinesOfChangingIndentationReadAsFromAListOfTheLines) {
  const size_t indents[] = {0, 1, 2, 4, 6, 7, 8, 9, 12, 17};
  const std::string numbers[] = {"5", "-5", "123456789", "-42", "\t7", "  \t8"};
  const int32_t values[] = {5, -5, 123456789, -42, 7, 8};
  for (const size_t before : indents)
    for (const size_t after : indents)
      for (size_t n = 0; n < std::size(numbers); ++n)
        for (const char* end : {"\n", "\r\n"}) {
          SCOPED_TRACE("indent " + std::to_string(before) + " then " + std::to_string(after) + " " +
                       ::testing::PrintToString(numbers[n]) + " " + ::testing::PrintToString(std::string(end)));
          // Two lines of the first indentation, the line asked about, and a
          // line of the first indentation again.
          const TextLines lines = {"{N}",
                                   std::string(before, ' ') + "31",
                                   std::string(before, ' ') + "-32",
                                   std::string(after, ' ') + numbers[n],
                                   std::string(before, ' ') + "34",
                                   "{/N}"};
          std::string text;
          for (const std::string& line : lines) text += line + end;
          TFileText file;
          file.Assign(text);
          std::vector<int32_t> fromText(5, -1), fromList(5, -1);
          TBlockReader textReader(file.Lines());
          TBlockReader listReader{BlockLines(lines)};
          EXPECT_EQ(textReader.Ints(std::span<int32_t>(fromText)), 4u);
          EXPECT_EQ(listReader.Ints(std::span<int32_t>(fromList)), 4u);
          EXPECT_EQ(fromText, fromList);
          EXPECT_EQ(fromText, (std::vector<int32_t>{31, -32, values[n], 34, -1}));
          EXPECT_EQ(textReader.Position(), 5u);
        }
}

// Most number lines of a block are one digit, with or without a "-", at the
// indentation of the line before, and are read in runs, a line at a time
// from its first sixteen bytes: runs at every indentation, broken by lines
// that only look like such a line (a byte either side of the digits, a blank
// more or less, a tab, a lone "\r") or by numbers of every length, and
// ending at every distance from the end line, read in portions of every
// size, give what the same lines in a list give, and each stop at the same line.
// Reads a block's numbers from the file's lines and from the same lines in a
// list, in portions of `portion` numbers (a line that stops them taken as it
// stands, and so on to the end line), checking at every step that both read
// alike; `numbers` is how many numbers were read.
void ExpectIntsReadAsFromTheList(const TFileText& file, const TextLines& list, size_t portion, size_t& numbers) {
  TBlockReader textReader(file.Lines());
  TBlockReader listReader{BlockLines(list)};
  std::vector<int32_t> fromText, fromList;
  while (!listReader.AtEnd()) {
    std::vector<int32_t> textPart(portion, -99), listPart(portion, -99);
    const size_t readText = textReader.Ints(std::span<int32_t>(textPart));
    const size_t readList = listReader.Ints(std::span<int32_t>(listPart));
    ASSERT_EQ(readText, readList) << "at line " << listReader.Position() << " portion " << portion;
    ASSERT_EQ(textReader.Position(), listReader.Position()) << "portion " << portion;
    fromText.insert(fromText.end(), textPart.begin(), textPart.end());
    fromList.insert(fromList.end(), listPart.begin(), listPart.end());
    numbers += readList;
    if (readList < portion) {
      EXPECT_EQ(textReader.Line(), listReader.Line());
    }
  }
  EXPECT_TRUE(textReader.AtEnd());
  EXPECT_EQ(fromText, fromList) << "portion " << portion;
}

TEST(FileText, RunsOfOneDigitLinesReadAsFromAListOfTheLines) {
  const std::string breaks[] = {":", "/", "-:", "-/", "--1", "-", "12", "-12", "1234567", "5\r",
                                "x", "NULL", "+5", "5 5", "05", "1:", "12/4567", "-1234:678", "123456789",
                                "-123456789", "1234567890", "-000000012", "2147483647", "987654", "-98765",
                                "4321", "-432", "99999999", "-10000000", "5-", "1234 "};
  const int32_t runSizes[] = {1, 3, 17};
  for (size_t indent = 0; indent <= 16; ++indent)
    for (const char* end : {"\n", "\r\n"}) {
      SCOPED_TRACE("indent " + std::to_string(indent) + " " + ::testing::PrintToString(std::string(end)));
      const std::string blanks(indent, ' ');
      TextLines lines = {"{N}"};
      int32_t digit = 0;
      const auto addRun = [&](int32_t size) {
        for (int32_t i = 0; i < size; ++i, ++digit)
          lines.push_back(blanks + (digit % 3 == 1 ? "-" : "") + std::to_string(digit % 10));
      };
      for (size_t b = 0; b < std::size(breaks); ++b) {
        addRun(runSizes[b % std::size(runSizes)]);
        lines.push_back(blanks + breaks[b]);
        addRun(2);
        // A blank more, a blank less, a tab in place of a blank.
        lines.push_back(blanks + " " + std::to_string(b % 10));
        addRun(2);
        if (indent > 0) lines.push_back(blanks.substr(1) + std::to_string(b % 10));
        addRun(1);
        if (indent > 0) lines.push_back(blanks.substr(1) + "\t" + std::to_string(b % 10));
      }
      // Runs that end 0 to 6 lines before the end line.
      addRun(5);
      const size_t tail = lines.size();
      TFileText file;
      for (size_t last = 0; last <= 6; ++last) {
        TextLines list(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(tail - 6 + last));
        list.push_back("{/N}");
        std::string cut;
        for (const std::string& line : list) cut += line + end;
        file.Assign(cut);
        ASSERT_EQ(file.LineCount(), list.size());
        for (const size_t portion : {size_t{1}, size_t{2}, size_t{5}, size_t{64}}) {
          size_t numbers = 0;
          ExpectIntsReadAsFromTheList(file, list, portion, numbers);
          // The numbers are found: most lines are read as numbers.
          EXPECT_GT(numbers, list.size() / 2);
        }
      }
    }
}

// A run of one-digit lines of every length, at every indentation such lines
// are read in runs for and one past it, stopped by a line of every kind (one
// with a "-", one that only looks like a digit line, a longer number, a blank
// more or less, a tab, a "\r" inside, a "\n" alone) or by the end line at
// every distance, and read in portions that end inside the run, gives what
// the same lines in a list give.
TEST(FileText, RunsOfEveryLengthOfOneDigitLinesReadAsFromAListOfTheLines) {
  const std::string stops[] = {"-7", "-", ":", "/", "12", "-12", "5 ", " 5", "\t5", "5\t", "x", "05", "5\r5"};
  for (size_t indent = 0; indent <= 13; ++indent)
    for (size_t run = 0; run <= 23; ++run)
      for (size_t stop = 0; stop <= std::size(stops); ++stop) {
        const std::string blanks(indent, ' ');
        const std::string stopLine = stop < std::size(stops) ? stops[stop] : "";
        SCOPED_TRACE("indent " + std::to_string(indent) + " run " + std::to_string(run) + " stop " +
                     ::testing::PrintToString(stopLine));
        // The run, the line that stops it (none: the run goes on to the end
        // line), then digits again, a "\n" alone once in a while.
        TextLines lines = {"{N}"};
        for (size_t i = 0; i < run; ++i) lines.push_back(blanks + std::to_string((i * 7 + run) % 10));
        if (stop < std::size(stops)) {
          lines.push_back(blanks + stopLine);
          for (size_t i = 0; i < 9; ++i) lines.push_back(blanks + std::to_string(i));
        }
        lines.push_back("{/N}");
        for (const bool lone : {false, true}) {
          std::string text;
          for (size_t i = 0; i < lines.size(); ++i) text += lines[i] + (lone && i % 5 == 3 ? "\n" : "\r\n");
          TFileText file;
          file.Assign(text);
          ASSERT_EQ(file.LineCount(), lines.size());
          for (const size_t portion : {size_t{1}, size_t{3}, size_t{4}, size_t{6}, size_t{64}}) {
            size_t numbers = 0;
            ExpectIntsReadAsFromTheList(file, lines, portion, numbers);
          }
        }
        // The run's digits are read as they stand.
        TFileText file;
        std::string text;
        for (const std::string& line : lines) text += line + "\r\n";
        file.Assign(text);
        std::vector<int32_t> values(run + 1, -99);
        TBlockReader reader(file.Lines());
        const size_t read = reader.Ints(std::span<int32_t>(values));
        for (size_t i = 0; i < run; ++i) EXPECT_EQ(values[i], static_cast<int32_t>((i * 7 + run) % 10)) << i;
        const bool stopIsNumber = stop == 0 || stop == 4 || stop == 5 || stop == 6 || stop == 7 || stop == 8 ||
                                  stop == 9 || stop == 11;
        EXPECT_EQ(read, run + (stopIsNumber ? 1 : 0));
      }
}

// A block's numbers read from its first line on in runs set for the blanks
// that line starts with: a UID and the short numbers after it, at every
// indentation up to past two words, with a tab or a lone "\n" in the first
// line, read as the same lines in a list give them.
TEST(FileText, BlocksStartingWithAUidReadAsFromAListOfTheLines) {
  const std::string firsts[] = {"1100003", "-1100003", "7", "-7", "42", "\t1100003", "1100003 ", "x", "2147483648"};
  for (size_t indent = 0; indent <= 18; ++indent)
    for (const std::string& first : firsts)
      for (const char* end : {"\r\n", "\n"}) {
        SCOPED_TRACE("indent " + std::to_string(indent) + " " + ::testing::PrintToString(first) + " " +
                     ::testing::PrintToString(std::string(end)));
        const std::string blanks(indent, ' ');
        TextLines lines = {blanks + "{SubUnit}", blanks + first};
        for (const char* number : {"27", "0", "-1", "90", "1000001", "3"}) lines.push_back(blanks + number);
        lines.push_back(blanks + "Volsk Line Infantry");
        lines.push_back(blanks + "{/SubUnit}");
        std::string text;
        for (const std::string& line : lines) text += line + end;
        TFileText file;
        file.Assign(text);
        for (const size_t portion : {size_t{1}, size_t{3}, size_t{25}}) {
          size_t numbers = 0;
          ExpectIntsReadAsFromTheList(file, lines, portion, numbers);
        }
        std::vector<int32_t> values(8, -99);
        TBlockReader reader(file.Lines());
        const size_t read = reader.Ints(std::span<int32_t>(values));
        if (first == "1100003" || first == "\t1100003" || first == "1100003 ") {
          EXPECT_EQ(read, 7u);
          EXPECT_EQ(values, (std::vector<int32_t>{1100003, 27, 0, -1, 90, 1000001, 3, -99}));
        }
      }
}

// Lines of two characters, read in runs when their first is a "-" or a digit
// and their second a digit: every pair of the bytes near the digits (a "."
// or "/" lies between the "-" and the digits) at every indentation such
// lines are read in runs for and one past it, between runs of one- and
// two-digit lines, gives what the same lines in a list give.
TEST(FileText, RunsOfTwoCharacterLinesReadAsFromAListOfTheLines) {
  const std::string near = "+,-./0123456789:;";
  for (size_t indent = 0; indent <= 13; ++indent) {
    SCOPED_TRACE("indent " + std::to_string(indent));
    const std::string blanks(indent, ' ');
    TextLines lines = {"{N}"};
    for (const char first : near)
      for (const char second : near) {
        lines.push_back(blanks + "4");
        lines.push_back(blanks + "37");
        lines.push_back(blanks + first + second);
        lines.push_back(blanks + "-6");
        lines.push_back(blanks + "81");
      }
    lines.push_back("{/N}");
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    TFileText file;
    file.Assign(text);
    ASSERT_EQ(file.LineCount(), lines.size());
    for (const size_t portion : {size_t{1}, size_t{2}, size_t{5}, size_t{64}}) {
      size_t numbers = 0;
      ExpectIntsReadAsFromTheList(file, lines, portion, numbers);
      // Four lines of five around each pair are numbers, and so are the pairs of digits.
      EXPECT_GE(numbers, (lines.size() - 2) / 5 * 4 + 100);
    }
    // The pairs of digits and those of a "-" and a digit read as their values.
    std::vector<int32_t> values(lines.size(), -99);
    TBlockReader reader(file.Lines());
    const size_t read = reader.Ints(std::span<int32_t>(values));
    EXPECT_EQ(read, 2u);  // up to the first pair, "++"
    EXPECT_EQ(values[0], 4);
    EXPECT_EQ(values[1], 37);
  }
  const TextLines pairs = {"{N}", "   10", "   99", "   -0", "   -9", "   07", "   42", "{/N}"};
  std::string text;
  for (const std::string& line : pairs) text += line + "\r\n";
  TFileText file;
  file.Assign(text);
  std::vector<int32_t> values(7, -99);
  TBlockReader reader(file.Lines());
  EXPECT_EQ(reader.Ints(std::span<int32_t>(values)), 6u);
  EXPECT_EQ(values, (std::vector<int32_t>{10, 99, 0, -9, 7, 42, -99}));
}

// The lines of a text are searched for their braces, and a line is found by
// its offset: long runs of lines without a brace, several braces on a line,
// a brace that starts no tag, and tags on the first and the last line looked
// at find the blocks that the same lines in a list give, from every line on.
TEST(FileText, TagLinesFoundByTheirBracesAreThoseOfAListOfTheLines) {
  TextLines lines = {"{Faction}", "  {Group}"};
  for (int32_t run = 0; run < 70; ++run) {
    // Runs of 0 to 69 number lines, a text holding braces, a closed tag with a text before it.
    for (int32_t i = 0; i < run; ++i) lines.push_back("      " + std::to_string(run * 100 + i));
    lines.push_back(run % 3 == 0 ? "    {Unit}{/Unit}x" : run % 3 == 1 ? "    a{b}{c}" : "    x{Unit}");
    if (run % 4 == 0) lines.push_back("    {Unit}");
    if (run % 4 == 2) lines.push_back("    {/Unit}  ");
    if (run % 7 == 0) lines.push_back("  {/Group}\r");
    if (run % 7 == 3) lines.push_back("  {Group}");
  }
  lines.push_back("{/Faction}");
  const std::string_view tags[] = {"Group", "Unit", "Faction"};
  for (const char* end : {"\n", "\r\n"}) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) text += lines[i] + (i + 1 < lines.size() ? end : "");
    TFileText file;
    file.Assign(text);
    ASSERT_EQ(file.LineCount(), lines.size());
    const BlockLines fromText = file.Lines();
    const BlockLines fromList(lines);
    for (size_t from = 0; from < lines.size(); from += 23) {
      SCOPED_TRACE(::testing::PrintToString(std::string(end)) + " from " + std::to_string(from));
      std::vector<size_t> unclosedText, unclosedList;
      const auto blocksText = NestedBlocksOfTags(fromText, tags, from, &unclosedText);
      const auto blocksList = NestedBlocksOfTags(fromList, tags, from, &unclosedList);
      EXPECT_EQ(unclosedText, unclosedList);
      for (size_t t = 0; t < std::size(tags); ++t) {
        ASSERT_EQ(blocksText[t].size(), blocksList[t].size()) << tags[t];
        for (size_t b = 0; b < blocksText[t].size(); ++b)
          EXPECT_EQ(ToTextLines(blocksText[t][b]), ToTextLines(blocksList[t][b])) << tags[t];
      }
      // A range that ends on a line holding a brace, and one that starts there.
      const BlockLines tail = fromText.Range(from, lines.size() - from, false);
      const BlockLines tailList = fromList.Range(from, lines.size() - from, false);
      size_t unclosedTail = 9, unclosedTailList = 8;
      const auto units = NestedBlocks(tail, "Unit", 0, &unclosedTail);
      const auto unitsList = NestedBlocks(tailList, "Unit", 0, &unclosedTailList);
      ASSERT_EQ(units.size(), unitsList.size());
      for (size_t b = 0; b < units.size(); ++b) EXPECT_EQ(ToTextLines(units[b]), ToTextLines(unitsList[b]));
      EXPECT_EQ(unclosedTail, unclosedTailList);
    }
    // The search finds blocks: the test would pass on nothing found otherwise.
    EXPECT_GT(NestedBlocks(fromText, "Unit", 1).size(), 10u);
    EXPECT_GT(NestedBlocks(fromText, "Group", 1).size(), 5u);
  }
}

// Nested blocks found inside lines that a kept pass went through are those a
// search of the same lines held as a list finds, for ranges inside the pass,
// ranges reaching past either of its ends, and lines of another text holding
// the same bytes; the kept lines are current only while they live.
TEST(KeptTagLines, NestedBlocksInsideAKeptPassAreThoseOfASearch) {
  TextLines lines = {"header", "{Faction}", "  1"};
  for (int32_t g = 0; g < 9; ++g) {
    lines.push_back(g % 4 == 3 ? "  {Group}  " : "  {Group}");
    lines.push_back("    " + std::to_string(g));
    for (int32_t u = 0; u < g % 4; ++u) {
      lines.push_back("    {Unit}");
      lines.push_back("      a{b}");
      for (int32_t e = 0; e <= (g + u) % 3; ++e) {
        lines.push_back("      {SubUnit}");
        lines.push_back("        " + std::to_string(g * 100 + u * 10 + e));
        if (e == 1) lines.push_back("        {SubUnit}x");
        lines.push_back("      {/SubUnit}\r");
      }
      if (u != 2) lines.push_back("    {/Unit}");
    }
    lines.push_back("  {/Group}");
    if (g == 5) lines.push_back("  {/Unit}");
  }
  lines.push_back("  {Event}");
  lines.push_back("  {/Event}");
  lines.push_back("{/Faction}");
  lines.push_back("{Unit}");
  lines.push_back("{/Unit}");
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  TFileText file, twin;
  file.Assign(text);
  twin.Assign(text);
  ASSERT_EQ(file.LineCount(), lines.size());
  const size_t factionEnd = lines.size() - 2;  // the faction's lines are 1 to factionEnd - 1
  const BlockLines faction = file.Lines().Range(1, factionEnd - 1, false);
  const BlockLines list(lines);
  const std::string_view tags[] = {"Region", "Group", "Event"};
  const auto expectFound = [](const std::vector<BlockLines>& found, const std::vector<BlockLines>& expected,
                              size_t unclosed, size_t expectedUnclosed) {
    ASSERT_EQ(found.size(), expected.size());
    for (size_t b = 0; b < found.size(); ++b) EXPECT_EQ(ToTextLines(found[b]), ToTextLines(expected[b]));
    EXPECT_EQ(unclosed, expectedUnclosed);
  };
  EXPECT_EQ(TKeptTagLines::Current(), nullptr);
  {
    TKeptTagLines kept;
    EXPECT_EQ(TKeptTagLines::Current(), &kept);
    std::vector<size_t> unclosed;
    const auto nested = NestedBlocksOfTags(faction, tags, 2, &unclosed, &kept);
    std::vector<size_t> unclosedList;
    const auto nestedList = NestedBlocksOfTags(list.Range(1, factionEnd - 1, false), tags, 2, &unclosedList);
    EXPECT_EQ(unclosed, unclosedList);
    for (size_t t = 0; t < std::size(tags); ++t) expectFound(nested[t], nestedList[t], 0, 0);
    ASSERT_EQ(nested[1].size(), 9u);
    ASSERT_FALSE(kept.Lines().empty());
    // The pass went through the faction's lines from its third to before its last.
    size_t shift = 99;
    EXPECT_TRUE(kept.Covers(nested[1][4], 1, nested[1][4].size() - 1, shift));
    EXPECT_EQ(shift, static_cast<size_t>(nested[1][4].HeldStarts() - faction.HeldStarts()));
    EXPECT_FALSE(kept.Covers(faction, 1, faction.size() - 1, shift)) << "line 1 is before the pass";
    EXPECT_FALSE(kept.Covers(file.Lines(), 3, factionEnd + 1, shift)) << "past the pass's end";
    EXPECT_FALSE(kept.Covers(twin.Lines(), 3, 5, shift)) << "another text";
    EXPECT_FALSE(kept.Covers(list, 3, 5, shift)) << "lines held as views";
    // Every range of the file's lines, trimmed or not, from every line on.
    const BlockLines sources[] = {file.Lines(), twin.Lines()};
    for (const BlockLines& source : sources)
      for (size_t first = 0; first < lines.size(); first += 3)
        for (size_t count = 2; first + count <= lines.size(); count += 5)
          for (const bool trimmed : {false, true})
            for (const size_t from : {size_t{0}, size_t{1}, size_t{4}}) {
              SCOPED_TRACE(std::to_string(first) + " " + std::to_string(count) + " " + std::to_string(from));
              const BlockLines range = source.Range(first, count, trimmed);
              const BlockLines rangeList = list.Range(first, count, trimmed);
              for (const char* tag : {"Unit", "SubUnit", "Group"}) {
                size_t unclosedRange = 9, unclosedRangeList = 8;
                const auto found = NestedBlocks(range, tag, from, &unclosedRange);
                const auto expected = NestedBlocks(rangeList, tag, from, &unclosedRangeList);
                expectFound(found, expected, unclosedRange, unclosedRangeList);
              }
            }
    // Each stack's units and each unit's elements, as a stack's read asks them.
    size_t units = 0, elements = 0;
    for (size_t g = 0; g < nested[1].size(); ++g) {
      size_t unclosedUnits = 9;
      const auto found = NestedBlocks(nested[1][g], "Unit", 2, &unclosedUnits);
      units += found.size();
      EXPECT_EQ(unclosedUnits, g % 4 == 3 ? 1u : 0u);
      for (const BlockLines& unit : found) elements += NestedBlocks(unit, "SubUnit", 2).size();
    }
    EXPECT_EQ(units, 10u);
    EXPECT_EQ(elements, 20u);
  }
  EXPECT_EQ(TKeptTagLines::Current(), nullptr) << "the kept lines are current only while they live";
}

// A faction's lines as a file's text: stacks of units of elements, with a
// line of text between the tags, for the searches over a kept pass.
std::string KeptPassText(int32_t stacks) {
  std::string text = "{Faction}\r\n  1\r\n";
  for (int32_t g = 0; g < stacks; ++g) {
    text += "  {Group}\r\n    " + std::to_string(g) + "\r\n";
    for (int32_t u = 0; u <= g % 3; ++u) {
      text += "    {Unit}\r\n      Name\r\n";
      for (int32_t e = 0; e <= (g + u) % 4; ++e) text += "      {SubUnit}\r\n        7\r\n      {/SubUnit}\r\n";
      text += "    {/Unit}\r\n";
    }
    text += "  {/Group}\r\n";
  }
  return text + "{/Faction}\r\n";
}

// The kept tag lines answer where the first one at or after a line stands
// as a search of the whole list would, whatever was asked before: indices
// in order, a little or far after the last answer, before it, on a tag line
// or between two, and past the last one.
TEST(KeptTagLines, FirstAtOrAfterAnswersAsASearchOfTheWholeList) {
  TFileText file;
  file.Assign(KeptPassText(12));
  const BlockLines faction = file.Lines();
  TKeptTagLines kept;
  const std::string_view tags[] = {"Group"};
  NestedBlocksOfTags(faction, tags, 1, nullptr, &kept);
  const std::span<const TKeptTagLines::Line> held = kept.Lines();
  ASSERT_GT(held.size(), 40u);
  const auto searched = [&held](size_t index) {
    return static_cast<size_t>(std::lower_bound(held.begin(), held.end(), index,
                                                [](const TKeptTagLines::Line& line, size_t i) { return line.index < i; }) -
                               held.begin());
  };
  std::vector<size_t> asked;
  for (size_t i = 0; i <= faction.size() + 2; ++i) asked.push_back(i);
  for (size_t i = faction.size() + 2; i >= 3; i -= 3) asked.push_back(i);
  for (const size_t i : {size_t{5}, size_t{90}, size_t{6}, size_t{0}, size_t{200}, size_t{3}, size_t{4}, size_t{4}})
    asked.push_back(i);
  for (size_t step = 1; step < 64; step *= 2)
    for (size_t i = 0; i < faction.size(); i += step) asked.push_back(i);
  for (const size_t index : asked) EXPECT_EQ(kept.FirstAtOrAfter(index), searched(index)) << index;
  // A walk noted as stopped anywhere, from the first line to past the last,
  // leaves every later search answering as the search of the whole list, for
  // an index before, at or after the place noted.
  for (size_t walked = 0; walked <= held.size(); ++walked)
    for (const size_t index : {size_t{0}, size_t{1}, walked == 0 ? size_t{0} : held[walked - 1].index,
                               walked < held.size() ? held[walked].index : faction.size(),
                               walked < held.size() ? held[walked].index + 1 : faction.size() + 1,
                               faction.size() / 2, faction.size() + 2}) {
      kept.NoteWalkedTo(walked);
      EXPECT_EQ(kept.FirstAtOrAfter(index), searched(index)) << walked << " " << index;
    }
}

// Each pass keeps the tag lines of its own lines, every one of them, in
// order: after a pass over a larger text, whose room the next pass is given,
// and over a text of tag lines only, more than the room made for a pass.
TEST(KeptTagLines, EachPassKeepsAllItsOwnTagLinesWhateverCameBefore) {
  const auto expected = [](const BlockLines& lines, size_t from) {
    std::vector<std::pair<size_t, std::string>> tagLines;
    for (size_t i = from; i + 1 < lines.size(); ++i) {
      const std::string_view text = TrimmedLineView(lines.Untrimmed(i));
      if (!text.empty() && text.front() == '{' && text.back() == '}') tagLines.emplace_back(i, std::string(text));
    }
    return tagLines;
  };
  std::string onlyTags = "{Faction}\n";
  for (int32_t i = 0; i < 300; ++i) onlyTags += i % 2 == 0 ? "  {Group}\n" : "  {/Group}\n";
  onlyTags += "{/Faction}\n";
  const std::string texts[] = {KeptPassText(30), KeptPassText(2), onlyTags, "{Faction}\n  a{b}\n{/Faction}\n",
                               KeptPassText(5)};
  const std::string_view tags[] = {"Group"};
  for (const std::string& text : texts) {
    TFileText file;
    file.Assign(text);
    const BlockLines lines = file.Lines();
    TKeptTagLines kept;
    const auto stacks = NestedBlocksOfTags(lines, tags, 1, nullptr, &kept);
    std::vector<std::pair<size_t, std::string>> held;
    for (const TKeptTagLines::Line& line : kept.Lines()) held.emplace_back(line.index, std::string(line.text));
    EXPECT_EQ(held, expected(lines, 1)) << text.size();
    EXPECT_EQ(stacks[0].size(), NestedBlocks(BlockLines(ToTextLines(lines)), "Group").size()) << text.size();
  }
}

// A list filled with the nested blocks holds, whatever it held before, what a
// list of their own holds, in a kept pass and outside one.
TEST(NestedBlocks, IntoAListEmptiedFirstAsIntoAListOfTheirOwn) {
  TFileText file;
  file.Assign(KeptPassText(7));
  const BlockLines faction = file.Lines();
  const TextLines asList = ToTextLines(faction);
  std::vector<BlockLines> into = {BlockLines({"{Unit}", "{/Unit}"}), BlockLines({"{Left}", "over", "{/Left}"})};
  const auto expectSame = [&into](const BlockLines& lines, std::string_view tag, size_t from) {
    size_t unclosed = 9, unclosedInto = 8;
    const std::vector<BlockLines> own = NestedBlocks(lines, tag, from, &unclosed);
    NestedBlocksInto(into, lines, tag, from, &unclosedInto);
    ASSERT_EQ(into.size(), own.size()) << tag;
    for (size_t b = 0; b < own.size(); ++b) EXPECT_EQ(ToTextLines(into[b]), ToTextLines(own[b])) << tag << " " << b;
    EXPECT_EQ(unclosedInto, unclosed) << tag;
  };
  const auto expectAll = [&](const BlockLines& lines) {
    const std::vector<BlockLines> stacks = NestedBlocks(lines, "Group", 1);
    ASSERT_EQ(stacks.size(), 7u);
    expectSame(lines, "Group", 1);
    for (const BlockLines& stack : stacks) {
      expectSame(stack, "Unit", 2);
      for (const BlockLines& unit : NestedBlocks(stack, "Unit", 2)) expectSame(unit, "SubUnit", 2);
    }
    // Without a block of the tag the list is left empty; a start without its end is counted.
    expectSame(lines, "Region", 1);
    EXPECT_TRUE(into.empty());
    expectSame(lines.Range(0, 8, false), "Unit", 3);
    EXPECT_TRUE(into.empty());
  };
  expectAll(faction);
  expectAll(BlockLines(asList));
  {
    TKeptTagLines kept;
    const std::string_view tags[] = {"Group"};
    NestedBlocksOfTags(faction, tags, 1, nullptr, &kept);
    expectAll(faction);
  }
}

// The kept list is lent to one read at a time: a read that starts while it
// is lent has a list of its own, and the kept list comes back empty, its
// storage kept for the next read.
TEST(KeptBlockList, LentToOneReadAtATimeAndGivenBackEmpty) {
  TKeptBlockList kept;
  const BlockLines block({"{Unit}", "{/Unit}"});
  const BlockLines* storage = nullptr;
  {
    TLentBlockList outer(kept);
    EXPECT_TRUE(kept.lent);
    EXPECT_EQ(&outer.Blocks(), &kept.blocks);
    outer.Blocks().assign(5, block);
    storage = kept.blocks.data();
    {
      TLentBlockList inner(kept);
      EXPECT_NE(&inner.Blocks(), &kept.blocks) << "a read inside another has its own list";
      inner.Blocks().push_back(block);
    }
    EXPECT_TRUE(kept.lent);
    EXPECT_EQ(kept.blocks.size(), 5u) << "the inner read leaves the outer one's blocks";
  }
  EXPECT_FALSE(kept.lent);
  EXPECT_TRUE(kept.blocks.empty());
  TLentBlockList next(kept);
  EXPECT_EQ(&next.Blocks(), &kept.blocks);
  next.Blocks().push_back(block);
  EXPECT_EQ(kept.blocks.data(), storage) << "the storage is kept from one read to the next";
}

TEST(FileText, RangesOfTheLinesReadTrimmedAndKeepTheirPlace) {
  TFileText file;
  file.Assign("header\r\n  {Faction}\r\n    7\r\n    {Group}\r\n      -3\r\n    {/Group}\r\n  {/Faction}\r\n");
  const BlockLines lines = file.Lines();
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[1], "  {Faction}") << "the file's own lines come as they stand";
  const BlockLines faction = lines.Range(1, 6, true);
  EXPECT_EQ(faction.front(), "{Faction}");
  EXPECT_EQ(faction.back(), "{/Faction}");
  EXPECT_EQ(faction.Untrimmed(1), "    7");
  const auto groups = NestedBlocks(faction, "Group");
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(ToTextLines(groups[0]), (TextLines{"{Group}", "-3", "{/Group}"}));
  int32_t value = 0;
  int32_t* fields[] = {&value};
  TBlockReader reader(groups[0]);
  EXPECT_EQ(reader.Ints(fields), 1u);
  EXPECT_EQ(value, -3);
  // The lines point into the file's bytes: nothing is copied.
  EXPECT_EQ(lines[2].data(), file.Bytes().data() + 21);
  file.Clear();
  EXPECT_EQ(file.LineCount(), 0u);
  EXPECT_TRUE(file.Lines().empty());
}

}  // namespace
}  // namespace tolk
