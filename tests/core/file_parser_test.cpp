// Tests of the data-file parser: the cache, key lookups, records, key writing and the flag scopes.
#include "core/file_parser.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/save_blocks.h"
#include "core/strings.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using Strings = std::vector<std::string>;

class FileParserTest : public ::testing::Test {
 protected:
  FileParserTest() { TFileParser::Reset(); }
  ~FileParserTest() override { TFileParser::Reset(); }

  std::string Write(const std::string& name, const std::string& content) const {
    dir.Write(name, content);
    return dir.Root + name;
  }

  testing::ServiceScope services;
  testing::TempFolder dir;
};

constexpr const char* KeysFile =
    "// Cost = 4\r\n"
    "Cost = 12|3\r\n"
    "CostMax = 99\r\n"
    "Cost = 7\r\n"
    "Equals==5\r\n"
    "Tabbed =\t\t x\r\n"
    "Empty =\r\n"
    "Name = Paris // capital\r\n"
    "   Indented   =   spaced   \r\n"
    "lower = v\r\n"
    "NoEquals line\r\n"
    "Url = http://x\r\n"
    "= nameless\r\n";

TEST_F(FileParserTest, ReadValueFindsTheFirstLineWithTheWholeKey) {
  const std::string file = Write("keys.txt", KeysFile);
  const struct {
    std::string key;
    bool cut;
    std::string expected;
    int32_t line;
  } cases[] = {
      {"Cost", false, "12|3", 1},  // the first of two lines wins; the commented-out line is not it
      {"cost", false, "12|3", 1},
      {"  COST ", false, "12|3", 1},
      {"CostMax", false, "99", 2},   // a longer key that starts with another one is its own
      {"Cos", false, "<def>", -1},   // whole key parts are compared
      {"Equals", false, "5", 4},     // "=" signs leading the value are dropped
      {"Tabbed", false, "x", 5},     // so are tabs
      {"Empty", false, "", 6},       // "Key =" gives the empty text, not the default
      {"Name", false, "Paris // capital", 7},
      {"Name", true, "Paris", 7},
      {"Indented", false, "spaced", 8},
      {"LOWER", false, "v", 9},
      {"NoEquals", false, "<def>", -1},
      {"NoEquals line", false, "<def>", -1},
      {"Url", false, "http://x", 11},
      {"Url", true, "http:", 11},
      {"// Cost", false, "4", 0},  // the key part of a commented-out line is "// COST"
      {"", false, "<def>", -1},    // "= nameless" has no key
      {"Absent", true, "<def>", -1},
  };
  for (const auto& c : cases) {
    int32_t line = -2;
    EXPECT_EQ(TFileParser::ReadValueWithLine(file, c.key, "<def>", c.cut, line), c.expected) << c.key;
    EXPECT_EQ(line, c.line) << c.key;
    EXPECT_EQ(TFileParser::ReadValue(file, c.key, "<def>", c.cut), c.expected) << c.key;
    // The view of the value in the cache: the same text, and nothing for a key not there.
    std::string_view view = "<untouched>";
    EXPECT_EQ(TFileParser::ReadValueView(file, c.key, c.cut, view), c.line >= 0) << c.key;
    EXPECT_EQ(view, c.line >= 0 ? c.expected : "<untouched>") << c.key;
  }
  // The line found is kept trimmed in the cache; the others stay as read.
  EXPECT_EQ(TFileParser::CachedLines()[8], "Indented   =   spaced");
  EXPECT_EQ(TFileParser::CachedLines()[5], "Tabbed =\t\t x");
}

// The index takes in a file's lines as reads ask for keys below those taken
// in so far: whatever the order of the reads, each key is found on its first
// line, a key that no line holds is not found, and a key found after a miss
// (which takes in every line) is still the first one.
TEST_F(FileParserTest, KeysAreFoundOnTheirFirstLinesWhateverTheOrderOfTheReads) {
  const std::string file = Write("order.txt",
                                 "A = 1\n"
                                 "B = 2\n"
                                 "// C = 0\n"
                                 "C = 3\n"
                                 "B = 4\n"
                                 "a = 6\n"
                                 "  E   = 7\n");
  const std::map<std::string, std::pair<std::string, int32_t>> expected = {
      {"A", {"1", 0}}, {"B", {"2", 1}},      {"C", {"3", 3}},       {"E", {"7", 6}},
      {"a", {"1", 0}}, {"Z", {"<def>", -1}}, {"// C", {"0", 2}}};
  std::vector<std::string> order;
  for (const auto& [key, value] : expected) order.push_back(key);
  std::sort(order.begin(), order.end());
  ASSERT_TRUE(TFileParser::PreLoad(file));
  TFileParser::TReadFile read;
  ASSERT_TRUE(TFileParser::CopyCachedRead(read));
  int orders = 0;
  do {
    {
      // Loaded afresh from the same bytes, with nothing indexed yet.
      ParserFlagsScope forced(true, true);
      ASSERT_TRUE(TFileParser::PreLoadFromBytes(read));
    }
    std::string reads;
    for (const std::string& key : order) {
      reads += key + " ";
      int32_t line = -2;
      EXPECT_EQ(TFileParser::ReadValueWithLine(file, key, "<def>", false, line), expected.at(key).first) << reads;
      EXPECT_EQ(line, expected.at(key).second) << reads;
      EXPECT_EQ(TFileParser::KeyExists(file, key), expected.at(key).second >= 0) << reads;
    }
    ++orders;
  } while (std::next_permutation(order.begin(), order.end()));
  EXPECT_EQ(orders, 5040);
}

TEST_F(FileParserTest, KeyExistsComparesWholeKeyParts) {
  const std::string file = Write("keys.txt", KeysFile);
  const struct {
    std::string key;
    bool exists;
  } cases[] = {
      {"Cost", true},      {"cOST", true},       {"CostMax", true},  {"Cos", false},
      {"Empty", true},     {"Indented", true},   {"NoEquals", false}, {"", false},
      {"// cost", true},   {" Cost", false},  // the key is not trimmed here
  };
  for (const auto& c : cases) EXPECT_EQ(TFileParser::KeyExists(file, c.key), c.exists) << '"' << c.key << '"';
}

TEST_F(FileParserTest, SplitsLinesAtLineFeedsAndDropsOneCarriageReturn) {
  const struct {
    std::string content;
    Strings lines;
  } cases[] = {
      {"", {}},
      {"\n", {""}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},  // the last line without a line end counts
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\r\r\nb\r", {"a\r", "b"}},
      {"x\xA4y\xA7z\n", {"x\xA4y\xA7z"}},  // bytes stay bytes
      {std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
  };
  for (const auto& c : cases) {
    const std::string file = Write("lines.txt", c.content);
    TFileParser::ForceReload = true;
    EXPECT_TRUE(TFileParser::PreLoad(file));
    TFileParser::ForceReload = false;
    EXPECT_EQ(TFileParser::CachedLines(), c.lines);
  }
}

// Every length from empty to a few words, line feeds at every spacing: the
// lines are those of a plain split, whether the text before had more lines
// or fewer (the loads take turns at both).
TEST_F(FileParserTest, SplitsTextsOfEveryLengthAfterTextsOfMoreAndFewerLines) {
  for (size_t length = 0; length <= 40; ++length) {
    for (size_t spacing = 1; spacing <= 11; spacing += 2) {
      std::string content;
      for (size_t i = 0; i < length; ++i) content += (i + 1) % spacing == 0 ? '\n' : static_cast<char>('a' + i % 26);
      Strings expected;
      size_t start = 0;
      while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        expected.push_back(content.substr(start, end - start));
        start = end + 1;
      }
      const std::string file = Write("lines.txt", content);
      TFileParser::ForceReload = true;
      EXPECT_TRUE(TFileParser::PreLoad(file));
      TFileParser::ForceReload = false;
      const std::string label = std::to_string(length) + " bytes, every " + std::to_string(spacing);
      EXPECT_EQ(TFileParser::CachedLines(), expected) << label;
    }
  }
}

// A load splits its lines into the strings of the lines loaded before, and
// of lines a longer file held before that: each line is its file's own, the
// keys are those of the file loaded last, and a line no longer than the
// string it takes keeps that string's buffer.
TEST_F(FileParserTest, ALoadSplitsIntoTheLinesOfTheLoadsBefore) {
  // Three long lines of one length, so that each fits the buffer of any other.
  const auto longLine = [](const std::string& key) { return key + " = " + std::string(40 - key.size(), 'v'); };
  const std::string longA = longLine("FirstKey"), longB = longLine("SecondKey"), longC = longLine("ThirdKey");
  const struct {
    std::string content;
    Strings lines;
    std::vector<std::pair<std::string, std::string>> keys;  // key, value ("<none>": absent)
  } loads[] = {
      {longA + "\r\n" + longB + "\r\n" + longC + "\r\n", {longA, longB, longC},
       {{"FirstKey", longA.substr(11)}, {"ThirdKey", longC.substr(11)}}},
      {"Short = 1\n", {"Short = 1"}, {{"Short", "1"}, {"FirstKey", "<none>"}, {"SecondKey", "<none>"}}},
      {"", {}, {{"Short", "<none>"}}},
      {"A = 1\r\nB = 2\r\n", {"A = 1", "B = 2"}, {{"B", "2"}, {"Short", "<none>"}}},
      {longC + "\n" + longA + "\n" + longB, {longC, longA, longB},
       {{"SecondKey", longB.substr(12)}, {"A", "<none>"}}},
      {"X = 1\r\n\r\nY = 2\r\nZ = 3\r\nW = 4\r\n", {"X = 1", "", "Y = 2", "Z = 3", "W = 4"},
       {{"W", "4"}, {"ThirdKey", "<none>"}}},
  };
  std::vector<const char*> buffersOfFirst;
  for (size_t i = 0; i < std::size(loads); ++i) {
    const std::string file = Write("load" + std::to_string(i) + ".txt", loads[i].content);
    EXPECT_TRUE(TFileParser::PreLoad(file)) << i;
    EXPECT_EQ(TFileParser::CachedLines(), loads[i].lines) << i;
    for (const auto& [key, value] : loads[i].keys)
      EXPECT_EQ(TFileParser::ReadValue(file, key, "<none>", false), value) << i << " " << key;
    if (i == 0)
      for (const std::string& line : TFileParser::CachedLines()) buffersOfFirst.push_back(line.data());
  }
  // The long lines of a load after them go into the strings the first load
  // made, which the loads of fewer and shorter lines between kept.
  ASSERT_EQ(buffersOfFirst.size(), 3u);
  const std::string file = Write("again.txt", longC + "\n" + longB + "\n" + longA + "\n");
  EXPECT_TRUE(TFileParser::PreLoad(file));
  ASSERT_EQ(TFileParser::CachedLines(), (Strings{longC, longB, longA}));
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(TFileParser::CachedLines()[i].data(), buffersOfFirst[i]) << i;
}

// Loading replaces the aliases of each line that names one, wherever its
// marker lies in the file, and leaves every other line as it was read.
TEST_F(FileParserTest, LoadingReplacesAliasesInTheLinesThatNameThem) {
  TFileParser::AddAlias("Price", "150");
  TFileParser::AddAlias("Town", "Paris");
  const Strings raw = {"$Town|first", "Plain = 1", "Cost = $Price|2", "  Keep$ = 3", "Spaced = a b", "Last = $Town"};
  std::string content;
  for (const std::string& line : raw) content += line + "\r\n";
  content.resize(content.size() - 2);  // the marker of the last line is among the file's last bytes
  const std::string file = Write("aliases.txt", content);
  Strings expected;
  for (std::string line : raw) {
    TFileParser::ReplaceAliases(line, TFileParser::AliasMarker);
    expected.push_back(line);
  }
  ASSERT_NE(expected[2], raw[2]);
  ASSERT_NE(expected[5], raw[5]);
  EXPECT_TRUE(TFileParser::PreLoad(file));
  EXPECT_EQ(TFileParser::CachedLines(), expected);
  EXPECT_EQ(TFileParser::ReadValue(file, "Cost", "", false), "150|2");
  EXPECT_EQ(TFileParser::ReadValue(file, "Last", "", false), "Paris");

  // Without replacement on load, and for a file naming no alias, the lines are the file's.
  {
    ParserFlagsScope flags(false, true);
    EXPECT_TRUE(TFileParser::PreLoad(file));
    EXPECT_EQ(TFileParser::CachedLines(), raw);
  }
  const std::string plain = Write("plain.txt", "A = 1\r\nB = 2 | x\r\n");
  EXPECT_TRUE(TFileParser::PreLoad(plain));
  EXPECT_EQ(TFileParser::CachedLines(), (Strings{"A = 1", "B = 2 | x"}));
}

// Reading a key trims its line in the cache; the index still finds that key
// and every other one after their lines lost their blanks, on later reads
// of the same cached file.
TEST_F(FileParserTest, KeysAreFoundAgainAfterReadsTrimmedTheirLines) {
  std::string content;
  const int32_t keyCount = 300;
  for (int32_t k = 0; k < keyCount; ++k) {
    // Keys of equal lengths, led by 0 to 4 blanks or a tab, each given twice in other cases.
    content += std::string(static_cast<size_t>(k % 5), ' ') + (k % 7 == 0 ? "\t" : "") + "Key" + std::to_string(k) +
               "  = v" + std::to_string(k) + "  \r\n";
  }
  for (int32_t k = 0; k < keyCount; ++k) content += "KEY" + std::to_string(k) + " = later\r\n";
  const std::string file = Write("many.txt", content);
  for (int round = 0; round < 2; ++round) {
    for (int32_t k = 0; k < keyCount; ++k) {
      const std::string key = (k % 2 ? "key" : "Key") + std::to_string(k);
      int32_t line = -2;
      EXPECT_EQ(TFileParser::ReadValueWithLine(file, key, "<def>", false, line), "v" + std::to_string(k)) << key;
      EXPECT_EQ(line, k) << key;
      EXPECT_TRUE(TFileParser::KeyExists(file, key)) << key;
    }
    EXPECT_FALSE(TFileParser::KeyExists(file, "Key" + std::to_string(keyCount)));
    EXPECT_FALSE(TFileParser::KeyExists(file, "Key1 "));
  }
  EXPECT_EQ(TFileParser::CachedLines()[3], "Key3  = v3");
}

// A read trims the line it finds when it has a blank or a control byte at
// either end, and only then counts as a change of the cached lines.
TEST_F(FileParserTest, AReadTrimsItsLineOnlyWhenAnEndOfItIsBlank) {
  const std::string file =
      Write("ends.txt", "Plain = 1\r\n  Lead = 2\r\nTrail = 3 \r\nTab = 4\t\r\n\x01" "Control = 5\r\nBoth = 6\x1F\r\n");
  ASSERT_TRUE(TFileParser::PreLoad(file));
  const struct {
    const char* key;
    const char* value;
    const char* line;
    bool changes;
  } cases[] = {
      {"Plain", "1", "Plain = 1", false}, {"Lead", "2", "Lead = 2", true},
      {"Trail", "3", "Trail = 3", true},  {"Tab", "4", "Tab = 4", true},
      {"Control", "5", "Control = 5", true}, {"Both", "6", "Both = 6", true},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    const uint64_t before = TFileParser::CacheVersion();
    EXPECT_EQ(TFileParser::ReadValue(file, c.key, "<def>", false), c.value) << c.key;
    EXPECT_EQ(TFileParser::CachedLines()[i], c.line) << c.key;
    EXPECT_EQ(TFileParser::CacheVersion() != before, c.changes) << c.key;
    // A second read finds the line trimmed already.
    const uint64_t after = TFileParser::CacheVersion();
    EXPECT_EQ(TFileParser::ReadValue(file, c.key, "<def>", false), c.value) << c.key;
    EXPECT_EQ(TFileParser::CacheVersion(), after) << c.key;
  }
}

// Reads made before the lines are asked for trim and count as the reads
// above do: the lines then asked for are the file's, trimmed where a read
// trimmed them and only there, and a later read of a line trimmed before
// is no change, while one of a line not read yet is. The reads run on every
// kind of line end, and through each way of reading a key.
TEST_F(FileParserTest, ReadsBeforeTheLinesAreAskedForTrimAsReadsAfter) {
  const Strings raw = {"Plain = 1", "  Lead = 2", "Trail = 3 ", "Unread = 4 ", "  Later = 5", "Tab = 6\t"};
  const struct {
    const char* lineEnd;
    bool endsLastLine;
  } ends[] = {{"\r\n", true}, {"\n", true}, {"\r\n", false}, {"\n", false}};
  // The keys read first, with whether their read changes the lines.
  const struct {
    const char* key;
    const char* value;
    bool changes;
  } firstReads[] = {{"Lead", "2", true}, {"Trail", "3", true}, {"Plain", "1", false},
                    {"LEAD", "2", false}, {"Tab", "6", true}, {"trail", "3", false}};
  for (const auto& end : ends) {
    std::string content;
    for (size_t i = 0; i < raw.size(); ++i)
      content += raw[i] + (i + 1 < raw.size() || end.endsLastLine ? end.lineEnd : "");
    SCOPED_TRACE(content);
    for (int way = 0; way < 3; ++way) {
      SCOPED_TRACE(way);
      TFileParser::Reset();
      const std::string file = Write("early.txt", content);
      ASSERT_TRUE(TFileParser::PreLoad(file));
      for (const auto& r : firstReads) {
        const uint64_t before = TFileParser::CacheVersion();
        std::string_view view;
        int32_t line = -1;
        switch (way) {
          case 0:
            EXPECT_EQ(TFileParser::ReadValue(file, r.key, "<def>", false), r.value) << r.key;
            break;
          case 1:
            EXPECT_TRUE(TFileParser::ReadValueView(file, r.key, true, view)) << r.key;
            EXPECT_EQ(view, r.value) << r.key;
            break;
          default:
            EXPECT_EQ(TFileParser::ReadValueWithLine(file, r.key, "<def>", false, line), r.value) << r.key;
            EXPECT_GE(line, 0) << r.key;
            EXPECT_TRUE(TFileParser::KeyExists(file, r.key)) << r.key;
        }
        EXPECT_EQ(TFileParser::CacheVersion() != before, r.changes) << r.key;
      }
      EXPECT_FALSE(TFileParser::KeyExists(file, "Missing"));
      const uint64_t beforeLines = TFileParser::CacheVersion();
      EXPECT_EQ(TFileParser::CachedLines(),
                (Strings{"Plain = 1", "Lead = 2", "Trail = 3", "Unread = 4 ", "  Later = 5", "Tab = 6"}));
      EXPECT_EQ(TFileParser::CacheVersion(), beforeLines);
      // After the lines are made: a line trimmed before stays so, one not read yet is trimmed now.
      EXPECT_EQ(TFileParser::ReadValue(file, "Lead", "<def>", false), "2");
      EXPECT_EQ(TFileParser::CacheVersion(), beforeLines);
      EXPECT_EQ(TFileParser::ReadValue(file, "Later", "<def>", false), "5");
      EXPECT_NE(TFileParser::CacheVersion(), beforeLines);
      EXPECT_EQ(TFileParser::CachedLines()[4], "Later = 5");
      EXPECT_EQ(TFileParser::CachedLines()[3], "Unread = 4 ");
    }
  }
}

// The views of the cached lines are the lines CachedLines gives, but for the
// blanks a read trimmed: for a file naming no alias, for one whose aliases
// were replaced on loading, and for one loaded without replacing them; the
// key and record reads that ask for the lines' strings see the same lines.
TEST_F(FileParserTest, TheLinesViewsAreTheCachedLines) {
  TFileParser::AddAlias("Price", "150");
  const std::string plain = Write("plain.txt", "  A = 1 \r\nB = $Price\r\n{R}\r\nC = 3\r\n{/R}\r\nLast");
  std::string replaced = "B = $Price";
  TFileParser::ReplaceAliases(replaced, TFileParser::AliasMarker);
  ASSERT_NE(replaced, "B = $Price");
  for (bool replace : {true, false}) {
    SCOPED_TRACE(replace);
    ParserFlagsScope flags(replace, true);
    ASSERT_TRUE(TFileParser::PreLoad(plain));
    EXPECT_EQ(TFileParser::ReadValue(plain, "A", "<def>", false), "1");
    const BlockLines views = TFileParser::CachedLineViews();
    const Strings expected = {"A = 1", replace ? replaced : "B = $Price", "{R}", "C = 3", "{/R}", "Last"};
    ASSERT_EQ(views.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(Trim(views.Untrimmed(i)), expected[i]) << i;
    EXPECT_EQ(views.Untrimmed(1), expected[1]);
    const std::string* keyLine = TFileParser::CachedKeyLine("a");
    ASSERT_NE(keyLine, nullptr);
    EXPECT_EQ(*keyLine, "A = 1");
    EXPECT_EQ(TFileParser::CachedLines(), expected);
  }
  const std::string recordFile = Write("record.txt", "X = 1\r\n{R}\r\n  C = 3  \r\n  D = 4 \r\n{/R}\r\n");
  EXPECT_EQ(TFileParser::ReadValue(recordFile, "C", "<def>", false), "3");
  Strings record;
  ASSERT_TRUE(TFileParser::ReadRecordFromFile(recordFile, "{R}", record, 0, "{/R}"));
  EXPECT_EQ(record, (Strings{"{R}", "C = 3", "  D = 4 ", "{/R}"}));
}

// Loading the cached file again from the bytes its load read gives the lines
// and keys a forced load from the disk gives, with aliases replaced or not,
// also after reads trimmed its lines; a file that is not the cached one is
// read from the disk.
TEST_F(FileParserTest, AReloadFromTheReadBytesGivesWhatAForcedLoadGives) {
  TFileParser::AddAlias("Price", "150");
  const std::string file = Write("reload.txt", "Name = $Price \r\n  Cost = $Price|2  \r\nPlain = 1\r\nCost = 9\r\n");
  const std::string other = Write("other.txt", "Name = other\r\n");
  for (const bool loadReplaces : {true, false}) {
    for (const bool reloadReplaces : {true, false}) {
      SCOPED_TRACE(std::to_string(loadReplaces) + "/" + std::to_string(reloadReplaces));
      {
        ParserFlagsScope flags(loadReplaces, true);
        ASSERT_TRUE(TFileParser::PreLoad(file));
      }
      // A read trims its line in the cache: the reload starts again from the file's bytes.
      TFileParser::ReadValue(file, "Cost", "", false);
      Strings reloaded;
      std::string reloadedCost;
      {
        ParserFlagsScope flags(reloadReplaces, false);
        EXPECT_TRUE(TFileParser::ReloadFromReadBytes(file));
        reloaded = TFileParser::CachedLines();
        reloadedCost = TFileParser::ReadValue(file, "Cost", "", false);
      }
      {
        ParserFlagsScope flags(reloadReplaces, true);
        ASSERT_TRUE(TFileParser::PreLoad(file));
      }
      EXPECT_EQ(reloaded, TFileParser::CachedLines());
      EXPECT_EQ(reloadedCost, TFileParser::ReadValue(file, "Cost", "", false));
      EXPECT_EQ(reloadedCost, reloadReplaces ? "150|2" : "$Price|2");
    }
  }
  // A file naming no alias keeps its lines while no read has trimmed one of
  // them, and has them made again once one has.
  const std::string plain = Write("plain.txt", "  A = 1  \r\nB = 2\r\n");
  ASSERT_TRUE(TFileParser::PreLoad(plain));
  const uint64_t loaded = TFileParser::CacheVersion();
  EXPECT_TRUE(TFileParser::ReloadFromReadBytes(plain));
  EXPECT_EQ(TFileParser::CacheVersion(), loaded);
  EXPECT_EQ(TFileParser::CachedLines(), (Strings{"  A = 1  ", "B = 2"}));
  EXPECT_EQ(TFileParser::ReadValue(plain, "A", "", false), "1");
  EXPECT_EQ(TFileParser::CachedLines()[0], "A = 1");
  EXPECT_TRUE(TFileParser::ReloadFromReadBytes(plain));
  EXPECT_EQ(TFileParser::CachedLines(), (Strings{"  A = 1  ", "B = 2"}));
  EXPECT_EQ(TFileParser::ReadValue(plain, "b", "", false), "2");

  // The bytes kept are the last load's: a reload does not see a change made
  // on the disk since (a file a load has just read is not rewritten meanwhile).
  ASSERT_TRUE(TFileParser::PreLoad(other));
  Write("reload.txt", "Name = changed\r\n");
  EXPECT_EQ(TFileParser::CachedLines(), (Strings{"Name = other"}));
  {
    ParserFlagsScope flags(true, false);
    EXPECT_TRUE(TFileParser::ReloadFromReadBytes(other));
  }
  EXPECT_EQ(TFileParser::CachedLines(), (Strings{"Name = other"}));
  // Another file than the cached one, or a cache a record read made forget
  // its file, is read from the disk.
  EXPECT_TRUE(TFileParser::ReloadFromReadBytes(file));
  EXPECT_EQ(TFileParser::CachedFileName(), file);
  EXPECT_EQ(TFileParser::CachedLines(), (Strings{"Name = changed"}));
  Write("reload.txt", "Name = again\r\n");
  Strings record;
  TFileParser::ReadRecord(TFileParser::CachedLines(), "Name", true, record, 0, "");
  EXPECT_TRUE(TFileParser::ReloadFromReadBytes(file));
  EXPECT_EQ(TFileParser::CachedLines(), (Strings{"Name = again"}));
  // A file that cannot be read is reported as a forced load reports it.
  EXPECT_FALSE(TFileParser::ReloadFromReadBytes(dir.Root + "missing.txt"));
  EXPECT_TRUE(TFileParser::CachedLines().empty());
  EXPECT_EQ(testing::CountLogLines("[Error    ]  TFileParser.PreLoad"), 1);
}

// Keys are found without regard to the case of their letters only, at every
// length and position: bytes that differ from each other as a letter differs
// from its other case, but are no letters, keep their keys apart.
TEST_F(FileParserTest, KeysMatchWithoutRegardToTheCaseOfLettersOnly) {
  const std::string file = Write("cases.txt",
                                 "@key = at\r\n`key = grave\r\n"
                                 "Key[1] = square\r\nKey{1} = brace\r\n"
                                 "Key^ = caret\r\nKey~ = tilde\r\n"
                                 "LongKeyNameAcrossWords = long\r\nLongKeyNameAcrossWordz = other\r\n"
                                 "Exactly8 = eight\r\nSixteenCharsKey! = sixteen\r\nx = short\r\n"
                                 "\xC4rmel = upper\r\n\xE4rmelX = lower\r\n");
  const struct {
    const char* key;
    const char* expected;
  } cases[] = {
      {"@KEY", "at"},       {"`KEY", "grave"},   {"@key", "at"},       {"`key", "grave"},
      {"kEY[1]", "square"}, {"kEY{1}", "brace"}, {"KEY^", "caret"},    {"KEY~", "tilde"},
      {"longkeynameacrosswords", "long"},         {"LONGKEYNAMEACROSSWORDZ", "other"},
      {"LongKeyNameAcrossWord", "<none>"},        {"LongKeyNameAcrossWordss", "<none>"},
      {"EXACTLY8", "eight"},                      {"sixteencharskey!", "sixteen"},
      {"SixteenCharsKey\x01", "<none>"},          {"X", "short"},
      {"\xC4RMEL", "upper"}, {"\xE4RMEL", "<none>"},  // only ASCII letters fold
      {"\xE4rmelx", "lower"}, {"\xC4rmelX", "<none>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TFileParser::ReadValue(file, c.key, "<none>", false), c.expected) << c.key;
    EXPECT_EQ(TFileParser::KeyExists(file, c.key), std::string(c.expected) != "<none>") << c.key;
  }
}

// The key index reads a key in pieces that depend on its length (the first
// and last bytes of short keys, overlapping words of longer ones): a key of
// every length up to several words is found in the other case of each of
// its letters, and a text one letter apart from it, or one letter longer or
// shorter, finds only the key it happens to be.
TEST_F(FileParserTest, KeysOfEveryLengthMatchInTheOtherCase) {
  const std::string letters = "aBcDeFgHiJkLmNoPqRsTuVwXyZ";
  std::string content;
  std::map<std::string, std::string> valueOfUpper;
  std::vector<std::string> keys;
  for (size_t length = 1; length <= 40; ++length) {
    std::string key;
    for (size_t i = 0; i < length; ++i) key += letters[(i * 7 + length) % letters.size()];
    keys.push_back(key);
    valueOfUpper[UpperCase(key)] = "v" + std::to_string(length);
    content += "  " + key + " = v" + std::to_string(length) + "\r\n";
  }
  const std::string file = Write("lengths.txt", content);
  const auto expected = [&](const std::string& text) {
    const auto found = valueOfUpper.find(UpperCase(text));
    return found == valueOfUpper.end() ? std::string("<none>") : found->second;
  };
  for (const std::string& key : keys) {
    std::string flipped = key;
    for (char& c : flipped) c = static_cast<char>(c ^ 0x20);
    for (const std::string& spelling : {key, flipped, UpperCase(key), LowerCase(key)})
      EXPECT_EQ(TFileParser::ReadValue(file, spelling, "<none>", false), expected(key)) << spelling;
    std::vector<std::string> others = {key + "a", key.substr(0, key.size() - 1)};
    for (size_t i = 0; i < key.size(); ++i) {
      std::string other = key;
      other[i] = other[i] == 'z' || other[i] == 'Z' ? 'q' : static_cast<char>(other[i] + 1);
      others.push_back(other);
    }
    for (const std::string& other : others)
      EXPECT_EQ(TFileParser::ReadValue(file, other, "<none>", false), expected(other)) << other;
  }
}

// "@" and "`" differ in the bit that tells a letter's cases apart, so keys
// that differ only there hash alike and are told apart byte by byte: a key
// of every length, with "@" at every position, is found as written and never
// through "`" in its place.
TEST_F(FileParserTest, KeysThatHashAlikeAreToldApartAtEveryPosition) {
  std::string content;
  std::vector<std::string> keys;
  for (size_t length = 1; length <= 40; ++length) {
    for (size_t at = 0; at < length; ++at) {
      std::string key(length, 'k');
      key[at] = '@';
      keys.push_back(key);
      content += key + " = " + std::to_string(keys.size()) + "\r\n";
    }
  }
  const std::string file = Write("alike.txt", content);
  for (size_t n = 0; n < keys.size(); ++n) {
    std::string grave = keys[n];
    std::replace(grave.begin(), grave.end(), '@', '`');
    EXPECT_EQ(TFileParser::ReadValue(file, keys[n], "<none>", false), std::to_string(n + 1)) << keys[n];
    EXPECT_EQ(TFileParser::ReadValue(file, UpperCase(keys[n]), "<none>", false), std::to_string(n + 1)) << keys[n];
    EXPECT_EQ(TFileParser::ReadValue(file, grave, "<none>", false), "<none>") << grave;
  }
}

// The key index grows with the keys it holds: files of every count of keys
// around the sizes it grows at, loaded after larger and smaller ones, find
// each key on its first line, whether the reads go down the file or start at
// its end, and no key of a file loaded before.
TEST_F(FileParserTest, KeysAreFoundOnTheirFirstLinesAsTheIndexGrows) {
  const size_t counts[] = {0, 1, 7, 8, 9, 1000, 15, 16, 17, 31, 32, 33, 64, 65, 100, 2, 300};
  for (size_t n = 0; n < std::size(counts); ++n) {
    const size_t keys = counts[n];
    // Each key on a line of its own, then again in the other case with
    // another value (which no read may find), a line without a key between.
    std::string content;
    for (size_t i = 0; i < keys; ++i) content += "Key" + std::to_string(i) + " = " + std::to_string(i) + "\r\n";
    content += "no key here\r\n";
    for (size_t i = 0; i < keys; ++i) content += "KEY" + std::to_string(i) + " = again\r\n";
    const std::string file = Write("grow" + std::to_string(n) + ".txt", content);
    const std::string label = std::to_string(keys) + " keys";
    const auto expectKey = [&](size_t i) {
      int32_t line = -2;
      EXPECT_EQ(TFileParser::ReadValueWithLine(file, "key" + std::to_string(i), "<none>", false, line),
                std::to_string(i))
          << label << ", key " << i;
      EXPECT_EQ(line, static_cast<int32_t>(i)) << label << ", key " << i;
    };
    ASSERT_TRUE(TFileParser::PreLoad(file)) << label;
    if (keys > 0) expectKey(keys - 1);
    for (size_t i = 0; i < keys; ++i) expectKey(i);
    // Keys of the larger files loaded before, and one no file holds.
    EXPECT_EQ(TFileParser::ReadValue(file, "Key" + std::to_string(keys), "<none>", false), "<none>") << label;
    EXPECT_EQ(TFileParser::ReadValue(file, "Key999", "<none>", false), keys > 999 ? "999" : "<none>") << label;
    EXPECT_FALSE(TFileParser::KeyExists(file, "no key here")) << label;
  }
}

// A file loaded from the bytes an earlier load read is cached as a load from
// the disk caches it: its lines with the aliases replaced now, its keys, its
// name, and the native path that a write through another spelling finds.
TEST_F(FileParserTest, ALoadFromReadBytesCachesWhatALoadFromTheDiskCaches) {
  TFileParser::AddAlias("Price", "150");
  const std::string file = Write("Model.txt", "UID = 7\r\nCost = $Price\r\n  Name = Foot  \r\n");
  const std::string other = Write("other.txt", "UID = 8\r\n");
  TFileParser::TReadFile read;
  EXPECT_FALSE(TFileParser::CopyCachedRead(read));
  ASSERT_TRUE(TFileParser::PreLoad(file));
  const Strings fromDisk = TFileParser::CachedLines();
  ASSERT_TRUE(TFileParser::CopyCachedRead(read));
  EXPECT_EQ(read.File, file);
  EXPECT_EQ(read.Bytes, "UID = 7\r\nCost = $Price\r\n  Name = Foot  \r\n");
  EXPECT_EQ(read.NativePath, dir.NativeRoot + "/Model.txt");

  // The file cached already is not loaded again unless forced.
  EXPECT_FALSE(TFileParser::PreLoadFromBytes(read));
  ASSERT_TRUE(TFileParser::PreLoad(other));
  EXPECT_TRUE(TFileParser::PreLoadFromBytes(read));
  EXPECT_EQ(TFileParser::CachedFileName(), file);
  EXPECT_EQ(TFileParser::CachedLines(), fromDisk);
  EXPECT_NE(fromDisk[1], "Cost = $Price");
  EXPECT_EQ(TFileParser::ReadValue(file, "name", "", false), "Foot");
  {
    ParserFlagsScope flags(false, true);
    EXPECT_TRUE(TFileParser::PreLoadFromBytes(read));
    EXPECT_EQ(TFileParser::CachedLines(), (Strings{"UID = 7", "Cost = $Price", "  Name = Foot  "}));
  }
  // A write through another spelling of the name reaches the cached copy.
  EXPECT_GE(TFileParser::WriteValue(dir.Root + "MODEL.TXT", "UID", false, "9"), 0);
  EXPECT_EQ(TFileParser::ReadValue(file, "UID", "", false), "9");
}

TEST_F(FileParserTest, PreLoadKeepsTheCachedFileUntilForcedOrForgotten) {
  const std::string file = Write("a.txt", "Key = 1\r\n");
  EXPECT_TRUE(TFileParser::PreLoad(file));
  EXPECT_EQ(TFileParser::CachedFileName(), file);
  EXPECT_FALSE(TFileParser::PreLoad(file));

  dir.Write("a.txt", "Key = 2\r\n");
  EXPECT_EQ(TFileParser::ReadValue(file, "Key", "", false), "1");  // read from the cache
  TFileParser::ForceReload = true;
  EXPECT_EQ(TFileParser::ReadValue(file, "Key", "", false), "2");
  EXPECT_TRUE(TFileParser::PreLoad(file));
  TFileParser::ForceReload = false;

  dir.Write("a.txt", "Key = 3\r\n");
  Strings out;
  TFileParser::ReadRecord(TFileParser::CachedLines(), "{X}", true, out, 0, "{/X}");
  EXPECT_EQ(TFileParser::CachedFileName(), "");
  EXPECT_EQ(TFileParser::ReadValue(file, "Key", "", false), "3");
  EXPECT_EQ(testing::CountLogLines("TFileParser"), 0);
}

TEST_F(FileParserTest, AMissingFileReadsAsEmptyAndIsReportedOnce) {
  const std::string present = Write("present.txt", "Cost = 5\r\nName = here\r\n");
  const std::string missing = dir.Root + "missing.txt";
  EXPECT_EQ(TFileParser::ReadValue(present, "Cost", "0", false), "5");

  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(TFileParser::ReadValue(missing, "Cost", "0", false), "0");
    EXPECT_FALSE(TFileParser::KeyExists(missing, "Name"));
  }
  EXPECT_TRUE(TFileParser::CachedLines().empty());
  EXPECT_EQ(testing::CountLogLines("File not found:  " + missing), 1);
  EXPECT_EQ(testing::CountLogLines("[Error    ]  TFileParser.PreLoad"), 1);

  // After another file was read, the missing one is reported again.
  EXPECT_EQ(TFileParser::ReadValue(present, "Cost", "0", false), "5");
  EXPECT_EQ(TFileParser::ReadValue(missing, "Cost", "0", false), "0");
  EXPECT_EQ(testing::CountLogLines("File not found:  " + missing), 2);

  // A file that appears is read at once.
  Write("missing.txt", "Cost = 9\r\n");
  EXPECT_EQ(TFileParser::ReadValue(missing, "Cost", "0", false), "9");
}

TEST_F(FileParserTest, AFolderOrAPipeUnderADataFileNameIsNotFoundAndNeverWaitedFor) {
  const std::string present = Write("present.txt", "Cost = 5\r\n");
  std::filesystem::create_directory(dir.NativeRoot + "/folder.txt");
  ASSERT_EQ(mkfifo((dir.NativeRoot + "/pipe.txt").c_str(), 0600), 0);
  for (const std::string name : {"folder.txt", "pipe.txt"}) {
    // A pipe nobody writes to would hold the read for ever.
    EXPECT_EQ(TFileParser::ReadValue(present, "Cost", "0", false), "5");
    EXPECT_EQ(TFileParser::ReadValue(dir.Root + name, "Cost", "0", false), "0") << name;
    EXPECT_TRUE(TFileParser::CachedLines().empty()) << name;
    EXPECT_EQ(testing::CountLogLines("File not found:  " + dir.Root + name), 1) << name;
  }
  EXPECT_EQ(testing::CountLogLines("Error on loading file:"), 0);
}

TEST_F(FileParserTest, AFileAboveTheSizeLimitReadsAsEmpty) {
  const std::string small = Write("small.txt", "Cost = 5\r\n");
  const std::string huge = Write("huge.txt", "Cost = 1\r\n");
  std::filesystem::resize_file(dir.NativeRoot + "/huge.txt", uint64_t{300} << 20);  // sparse: costs no disk
  EXPECT_EQ(TFileParser::ReadValue(small, "Cost", "0", false), "5");
  EXPECT_EQ(TFileParser::ReadValue(huge, "Cost", "0", false), "0");
  EXPECT_EQ(TFileParser::ReadValue(huge, "Cost", "0", false), "0");
  EXPECT_TRUE(TFileParser::CachedLines().empty());
  EXPECT_EQ(testing::CountLogLines("Error on loading file:  " + huge), 1);
}

TEST_F(FileParserTest, ReadsValuesFromCallersListsAndLines) {
  Strings list = {"  Name = a  ", "Key\t=\tx", "Cost == 5 // c", "Other", "Cost = 6"};
  EXPECT_EQ(TFileParser::ReadValueFromList(list, "cost", "d"), "5 // c");
  EXPECT_EQ(list[0], "Name = a");  // lines with "=" are trimmed in place on the way
  EXPECT_EQ(list[3], "Other");
  EXPECT_EQ(TFileParser::ReadValueFromList(list, "Key", "d"), "\t=\tx");  // tabs stay here
  EXPECT_EQ(TFileParser::ReadValueFromList(list, "Nam", "d"), "d");
  EXPECT_EQ(TFileParser::ReadValueFromList(list, "Other", "d"), "d");

  const struct {
    std::string key, line, expected;
  } lines[] = {
      {"Cost", "  Cost = 12|3 ", "12|3"}, {"cost", "COST=", ""},         {"Cost", "CostMax = 1", "<d>"},
      {"Cost", "Cost 5", "<d>"},          {"Cost", "Cost = = 5", "= 5"}, {"Cost", "// Cost = 4", "<d>"},
  };
  for (const auto& c : lines) {
    EXPECT_EQ(TFileParser::ReadValueFromLine(c.key, c.line, "<d>"), c.expected) << c.line;
    EXPECT_EQ(TFileParser::ValueFromLine(c.key, c.line), c.expected == "<d>" ? "" : c.expected) << c.line;
  }

  const struct {
    std::string line;
    int32_t value;
  } ints[] = {{"Count = 42", 42}, {"Count = -7", -7}, {"Count = x", 0}, {"Count = 2147483648", 0}, {"Other = 3", 0}};
  for (const auto& c : ints) EXPECT_EQ(TFileParser::ReadIntFromLine("Count", c.line), c.value) << c.line;

  EXPECT_EQ(TFileParser::KeyOf("  a = b = c "), "a");
  EXPECT_EQ(TFileParser::ValueOf("  a = b = c "), "b = c");
  EXPECT_EQ(TFileParser::KeyOf("  no equals "), "");
  EXPECT_EQ(TFileParser::ValueOf("  no equals "), "no equals");
  EXPECT_EQ(TFileParser::KeyOf("= v"), "");
}

const Strings RecordList = {
    "// areas",     // 0
    "{Area}",       // 1  record 0
    "Name = A",     // 2
    "{/Area}",      // 3
    "{Area}// B",   // 4  record 1: a line that begins with the start tag
    "Name = X",     // 5
    "{/Area}",      // 6
    "  {area}",     // 7  record 2, holding a nested one
    "Name = C",     // 8
    "{Area}",       // 9  record 3
    "Name = D",     // 10
    "{/Area}",      // 11 ends records 3 and 2 alike
    "Name = C2",    // 12
    "{/Area}",      // 13
    "{Area}",       // 14 record 4, without its end tag
    "Name = E",     // 15
};

Strings Slice(size_t from, size_t to) { return Strings(RecordList.begin() + from, RecordList.begin() + to + 1); }

TEST_F(FileParserTest, ReadRecordCopiesTheNthRecordUpToTheFirstEndLine) {
  const struct {
    int32_t n;
    bool complete;
    Strings out;
  } cases[] = {
      {0, true, Slice(1, 3)},
      {1, true, Slice(4, 6)},
      {2, true, Slice(7, 11)},  // the copy stops at the nested record's end line
      {3, true, Slice(9, 11)},  // the nested start line counts as a record of its own
      {4, false, Slice(14, 15)},
      {5, false, {}},
      {-1, false, {}},
  };
  for (const auto& c : cases) {
    Strings out = {"stale"};
    EXPECT_EQ(TFileParser::ReadRecord(RecordList, "{Area}", false, out, c.n, "{/Area}"), c.complete) << c.n;
    EXPECT_EQ(out, c.out) << c.n;
    // Finding the record names the same lines without copying them.
    size_t first = 99, count = 99;
    EXPECT_EQ(TFileParser::FindRecord(RecordList, "{Area}", c.n, "{/Area}", first, count), c.complete) << c.n;
    EXPECT_EQ(count, c.out.size()) << c.n;
    if (count > 0) EXPECT_EQ(Strings(RecordList.begin() + first, RecordList.begin() + first + count), c.out) << c.n;
    else EXPECT_EQ(first, 0u) << c.n;
  }
  // Tags are line prefixes: "{AreaX}" begins with "{Area", not with "{Area}".
  const Strings prefixed = {"{AreaX}", "{/AreaX}", "{Area}", "{/Area}"};
  Strings out;
  EXPECT_TRUE(TFileParser::ReadRecord(prefixed, "{Area}", false, out, 0, "{/Area}"));
  EXPECT_EQ(out, (Strings{"{Area}", "{/Area}"}));
  EXPECT_TRUE(TFileParser::ReadRecord(prefixed, "{area", false, out, 0, "{/area"));
  EXPECT_EQ(out, (Strings{"{AreaX}", "{/AreaX}"}));
  // The list may be the output list itself.
  Strings same = RecordList;
  EXPECT_TRUE(TFileParser::ReadRecord(same, "{Area}", false, same, 1, "{/Area}"));
  EXPECT_EQ(same, Slice(4, 6));
}

TEST_F(FileParserTest, ReadNextRecordWalksEveryRecordOnce) {
  Strings out;
  int32_t cursor = 0;
  std::vector<Strings> records;
  std::vector<int32_t> cursors;
  while (TFileParser::ReadNextRecord(RecordList, "{Area}", false, out, cursor, "{/Area}")) {
    records.push_back(out);
    cursors.push_back(cursor);
  }
  // The walk goes on after the first end line: the rest of an outer record
  // ("Name = C2") is skipped, and the unfinished last record is what is left.
  EXPECT_EQ(records, (std::vector<Strings>{Slice(1, 3), Slice(4, 6), Slice(7, 11)}));
  EXPECT_EQ(cursors, (std::vector<int32_t>{3, 6, 11}));
  EXPECT_EQ(cursor, 16);
  EXPECT_EQ(out, Slice(14, 15));

  EXPECT_FALSE(TFileParser::ReadNextRecord(RecordList, "{Area}", false, out, cursor, "{/Area}"));
  EXPECT_TRUE(out.empty());
  cursor = -5;  // a bad cursor starts from the top
  EXPECT_TRUE(TFileParser::ReadNextRecord(RecordList, "{Area}", false, out, cursor, "{/Area}"));
  EXPECT_EQ(cursor, 3);

  // Tags that make every end line a start line still move on.
  cursor = 0;
  int walked = 0;
  while (TFileParser::ReadNextRecord(RecordList, "{", false, out, cursor, "{/") && walked < 100) ++walked;
  EXPECT_LT(walked, 100);
}

TEST_F(FileParserTest, ReadRecordFromFileReadsTheCachedFile) {
  const std::string file = Write("areas.txt", "{Area}\r\nName = A\r\n{/Area}\r\n{Area}\r\nName = B\r\n{/Area}\r\n");
  Strings out;
  EXPECT_TRUE(TFileParser::ReadRecordFromFile(file, "{Area}", out, 1, "{/Area}"));
  EXPECT_EQ(out, (Strings{"{Area}", "Name = B", "{/Area}"}));
  EXPECT_EQ(TFileParser::CachedFileName(), file);
  EXPECT_FALSE(TFileParser::ReadRecordFromFile(file, "{Area}", out, 2, "{/Area}"));
}

TEST_F(FileParserTest, FormatLinePadsTheKeyToFifteenCharacters) {
  const struct {
    std::string key, value;
    bool indent;
    std::string line;
  } cases[] = {
      {"Cost", "5", false, "Cost             = 5"},
      {"Cost", "5", true, "  Cost             = 5"},
      {"ExactlyFifteen1", "", false, "ExactlyFifteen1  = "},
      {"AKeyLongerThanFifteen", "x", false, "AKeyLongerThanFifteen  = x"},
  };
  for (const auto& c : cases) EXPECT_EQ(TFileParser::FormatLine(c.key, c.value, c.indent), c.line);
  EXPECT_EQ(TFileParser::FormatIntLine("N", -3, true), "  N                = -3");
}

TEST_F(FileParserTest, WriteValueChangesOnlyTheKeysFirstLineOnDisk) {
  TFileParser::AddAlias("Price", "150");
  const std::string before =
      "// Prices\r\n"
      "// Price = 1\r\n"
      "Cost = $Price|2\r\n"
      "   Name   =   Paris   // capital\r\n"
      "PRICE   = 10 // old\r\n"
      "Price = 20\r\n"
      "Tail = x";
  const std::string file = Write("prices.txt", before);
  EXPECT_EQ(TFileParser::ReadValue(file, "Cost", "", false), "150|2");

  EXPECT_EQ(TFileParser::WriteValue(file, "Price", false, "30"), 4);
  const std::string after =
      "// Prices\r\n"
      "// Price = 1\r\n"
      "Cost = $Price|2\r\n"
      "   Name   =   Paris   // capital\r\n"
      "Price            = 30\r\n"
      "Price = 20\r\n"
      "Tail = x";
  EXPECT_EQ(dir.Read("prices.txt"), after);
  // The cache follows the file.
  EXPECT_EQ(TFileParser::ReadValue(file, "Price", "", false), "30");
  EXPECT_EQ(TFileParser::ReadValue(file, "Cost", "", false), "150|2");

  // A new key goes at the end, after a line end the file lacked.
  EXPECT_EQ(TFileParser::WriteValue(file, "Added", true, "v"), 7);
  EXPECT_EQ(dir.Read("prices.txt"), after + "\r\n  Added            = v\r\n");
  EXPECT_EQ(TFileParser::ReadValue(file, "Added", "", false), "v");
}

TEST_F(FileParserTest, AReadAfterAWriteThroughAnotherSpellingSeesTheWrite) {
  const std::string file = Write("Options.ini", "Speed = 1\r\nSound = 0\r\n");
  const std::string spellings[] = {dir.Root + "options.INI", dir.Root + "OPTIONS.ini"};
  EXPECT_EQ(TFileParser::ReadValue(file, "Speed", "", false), "1");
  int value = 1;
  for (const std::string& other : spellings) {
    // The cache holds the file by one name; the write names it another way.
    EXPECT_EQ(TFileParser::WriteValue(other, "Speed", false, std::to_string(++value)), 0) << other;
    EXPECT_EQ(TFileParser::ReadValue(file, "Speed", "", false), std::to_string(value)) << other;
    EXPECT_EQ(TFileParser::ReadValue(other, "Speed", "", false), std::to_string(value)) << other;
  }
  EXPECT_EQ(dir.Read("Options.ini"), "Speed            = 3\r\nSound = 0\r\n");
}

TEST_F(FileParserTest, WriteValueKeepsTheFilesLineEnds) {
  const struct {
    std::string before, key;
    bool indent;
    int32_t index;
    std::string after;
  } cases[] = {
      {"A = 1\nB = 2\n", "b", false, 1, "A = 1\nb                = 9\n"},
      {"A = 1\nB = 2\n", "C", false, 2, "A = 1\nB = 2\nC                = 9\n"},
      {"A = 1\nB = 2", "C", true, 2, "A = 1\nB = 2\n  C                = 9\n"},
      {"A = 1\r\nB = 2\r\n", "C", false, 2, "A = 1\r\nB = 2\r\nC                = 9\r\n"},
      {"A = 1", "C", false, 1, "A = 1\r\nC                = 9\r\n"},
      {"A = 1\r", "C", false, 1, "A = 1\r\nC                = 9\r\n"},  // a lone CR lacked only its LF
      {"A = 1\nB = 2\r", "C", false, 2, "A = 1\nB = 2\r\nC                = 9\n"},
      {"", "C", false, 0, "C                = 9\r\n"},
      {"\r\n\r\n", "C", false, 2, "\r\n\r\nC                = 9\r\n"},
      {"A = 1\r\n", "", false, 1, "A = 1\r\n                 = 9\r\n"},  // an empty key is never found
  };
  for (const auto& c : cases) {
    const std::string file = Write("ends.txt", c.before);
    EXPECT_EQ(TFileParser::WriteValue(file, c.key, c.indent, "9"), c.index) << c.before;
    EXPECT_EQ(dir.Read("ends.txt"), c.after) << c.before;
  }
}

TEST_F(FileParserTest, WriteValueCreatesAMissingFileWithoutTouchingTheCache) {
  const std::string cached = Write("cached.txt", "Key = 1\r\n");
  EXPECT_EQ(TFileParser::ReadValue(cached, "Key", "", false), "1");
  const std::string file = dir.Root + "new.txt";
  EXPECT_EQ(TFileParser::WriteValue(file, "Name", true, "Tolk"), 0);
  EXPECT_EQ(dir.Read("new.txt"), "  Name             = Tolk\r\n");
  EXPECT_EQ(TFileParser::CachedFileName(), cached);
  EXPECT_EQ(TFileParser::CachedLines(), Strings{"Key = 1"});
  EXPECT_EQ(TFileParser::ReadValue(file, "Name", "", false), "Tolk");
}

TEST_F(FileParserTest, WriteValueReportsAFileItCannotWrite) {
  const std::string file = dir.Root + "no such folder\\x.txt";
  EXPECT_EQ(TFileParser::WriteValue(file, "Key", false, "1"), -1);
  EXPECT_EQ(testing::CountLogLines("Error on writing file:"), 1);
}

TEST_F(FileParserTest, FlagScopesRestoreTheFlagsWhenAnExceptionPasses) {
  TFileParser::ReplaceAliasesOnLoad = true;
  TFileParser::ForceReload = false;
  try {
    ParserFlagsScope outer(false, true);
    EXPECT_FALSE(TFileParser::ReplaceAliasesOnLoad);
    EXPECT_TRUE(TFileParser::ForceReload);
    {
      ParserFlagsScope inner(true, false);
      EXPECT_TRUE(TFileParser::ReplaceAliasesOnLoad);
      EXPECT_FALSE(TFileParser::ForceReload);
    }
    EXPECT_FALSE(TFileParser::ReplaceAliasesOnLoad);
    EXPECT_TRUE(TFileParser::ForceReload);
    throw std::runtime_error("model file damaged");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(TFileParser::ReplaceAliasesOnLoad);
  EXPECT_FALSE(TFileParser::ForceReload);

  try {
    AliasNameBlanksScope blanks(false);
    EXPECT_FALSE(TFileParser::BlanksInAliasNames);
    throw std::runtime_error("structure file damaged");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(TFileParser::BlanksInAliasNames);
}

TEST_F(FileParserTest, ResetGivesAFreshState) {
  const std::string file = Write("a.txt", "Key = 1\r\n");
  TFileParser::PreLoad(file);
  TFileParser::AddAlias("A", "1");
  TFileParser::AddParseVar("P", "2");
  TFileParser::ForceReload = true;
  TFileParser::ReplaceAliasesOnLoad = false;
  TFileParser::BlanksInAliasNames = false;
  TFileParser::Reset();
  EXPECT_TRUE(TFileParser::CachedLines().empty());
  EXPECT_EQ(TFileParser::CachedFileName(), "");
  EXPECT_EQ(TFileParser::GetAliasValue("A", true), "");
  EXPECT_EQ(TFileParser::GetParseVarValue("P", true), "");
  EXPECT_FALSE(TFileParser::ForceReload);
  EXPECT_TRUE(TFileParser::ReplaceAliasesOnLoad);
  EXPECT_TRUE(TFileParser::BlanksInAliasNames);
}

}  // namespace
}  // namespace tolk
