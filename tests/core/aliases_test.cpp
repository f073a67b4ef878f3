// Tests of the parser's aliases and parse variables: alias files, replacement and the tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/strings.h"
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using Strings = std::vector<std::string>;

class AliasTest : public ::testing::Test {
 protected:
  AliasTest() { TFileParser::Reset(); }
  ~AliasTest() override {
    TFileParser::Reset();
    MultipleAliasCheck = 0;
  }

  static std::string KeyLine(const std::string& key, const std::string& value) {
    return TFileParser::FormatLine(key, value, false);
  }

  testing::ServiceScope services;
  testing::TempFolder dir;
};

// Three alias files, read in the order a, B, c whatever the file system says,
// and files that are not alias files.
void WriteAliasFiles(const testing::TempFolder& dir) {
  dir.Write("Aliases/c.ini", "$lower = l\r\n");
  dir.Write("Aliases/B.ini",
            "$Dup = second\r\n"
            "$Chain = $Price|$Town Hall\r\n"
            "$Later = L\r\n");
  dir.Write("Aliases/a.ini",
            "$Price = 150 // base\r\n"
            "// $Commented = 1\r\n"
            "   $Town Hall   =   TH   \r\n"
            "$7 = seven\r\n"
            "$Bad$Name = x\r\n"
            "$Empty =\r\n"
            "$ = no name\r\n"
            "$NoEquals\r\n"
            "NoMarker = 1\r\n"
            "$Dup = first\r\n"
            "$Ref = $Later\r\n"
            "$Odd = $X=1\r\n");
  dir.Write("Aliases/notes.txt", "$Txt = t\r\n");
  dir.Write("Aliases/sub/d.ini", "$Deep = d\r\n");
}

TEST_F(AliasTest, MakeAliasesReadsTheAliasFilesInSortedOrder) {
  WriteAliasFiles(dir);
  MultipleAliasCheck = 1;
  EXPECT_EQ(TFileParser::MakeAliases(dir.Root + "Aliases", "$"), 11);

  const struct {
    std::string name, value;
  } known[] = {
      {"$Price", "150"}, {"price", "150"}, {"TOWN HALL", "TH"}, {"7", "seven"},         {"Dup", "first"},
      {"Chain", "150|TH"},  // aliases of files read before are resolved
      {"Later", "L"},    {"lower", "l"},
      {"Ref", "LATER"},  // an alias of a later file is not known yet: its upper-cased name stays
      {"Odd", "$X=1"},   // a marker before "=" is never replaced
  };
  for (const auto& c : known) EXPECT_EQ(TFileParser::GetAliasValue(c.name, true), c.value) << c.name;
  for (const char* absent : {"Commented", "Empty", "", "NoEquals", "NoMarker", "Txt", "Deep", "Bad$Name", "BadName"})
    EXPECT_EQ(TFileParser::GetAliasValue(absent, true), "") << absent;

  // The logger shows the first 37 characters of a line's source.
  EXPECT_EQ(testing::CountLogLines("(Reporting)  TFileParser.MakeAliases: Adding Alias 7 is a numeric in file " +
                                   dir.Root + "Aliases\\a.ini this is deemed misleading, please change."),
            1);
  EXPECT_EQ(testing::CountLogLines("[Warning  ]  => TFileParser.AddAlias: Alias has an 4"), 1);
  EXPECT_EQ(testing::CountLogLines(": Alias already in list: DUP second at position 1"), 1);
  EXPECT_EQ(testing::CountLogLines("Unknown alias: LATER"), 1);
  EXPECT_EQ(testing::CountLogLines("[Error    ]  TFileParser.MakeAliases"), 1);
  EXPECT_EQ(testing::CountLogLines(
                "Odd $X=1 is an alias to an unparsed alias (circular reference). Rename your alias files so that "
                "the first to be parsed is read before the second."),
            1);
  EXPECT_EQ(testing::CountLogLines("11  Aliases loaded, out of  3 files "), 1);
}

TEST_F(AliasTest, InitReadsTheAliasesFolderAfresh) {
  WriteAliasFiles(dir);
  const std::string savedFolder = AliasesFolder;
  AliasesFolder = dir.Root + "Aliases";
  TFileParser::AddAlias("Stale", "1");
  TFileParser::AddParseVar("Stale", "1");
  TFileParser::Init();
  AliasesFolder = savedFolder;
  EXPECT_EQ(TFileParser::GetAliasValue("Price", true), "150");
  EXPECT_EQ(TFileParser::GetAliasValue("Stale", true), "");
  EXPECT_EQ(TFileParser::GetParseVarValue("Stale", true), "");
  EXPECT_EQ(testing::CountLogLines("is not built yet"), 0);
}

TEST_F(AliasTest, AddAliasKeepsTheFirstDefinition) {
  TFileParser::AddAlias("$Gold", "1");
  TFileParser::AddAlias("GOLD", "2");
  EXPECT_EQ(TFileParser::GetAliasValue("gold", false), "1");
  EXPECT_EQ(testing::CountLogLines("Alias already in list"), 0);  // only reported when asked for
  MultipleAliasCheck = 1;
  TFileParser::AddAlias("Gold", "3");
  EXPECT_EQ(testing::CountLogLines(" : Alias already in list: GOLD 3 at position 0"), 1);
  // The position is the name's place in the order of the names, upper-cased.
  TFileParser::AddAlias("Zinc", "z");
  TFileParser::AddAlias("brass", "b");
  TFileParser::AddAlias("gold", "4");
  EXPECT_EQ(testing::CountLogLines(" : Alias already in list: GOLD 4 at position 1"), 1);
  TFileParser::AddAlias("$ZINC", "5");
  EXPECT_EQ(testing::CountLogLines(" : Alias already in list: ZINC 5 at position 2"), 1);
  TFileParser::AddAlias("$A$B", "x");
  EXPECT_EQ(TFileParser::GetAliasValue("A$B", true), "");
  EXPECT_EQ(testing::CountLogLines("[Warning  ]  => TFileParser.AddAlias: Alias has an 2"), 1);
}

TEST_F(AliasTest, ReplaceAliasesFindsTheNameEndInTheGivenOrder) {
  TFileParser::AddAlias("Price", "150");
  TFileParser::AddAlias("A", "1");
  TFileParser::AddAlias("A;B", "semi");
  TFileParser::AddAlias("Town", "T");
  TFileParser::AddAlias("Town Hall", "TH");
  const struct {
    bool blanks;
    std::string line, expected;
    bool handled;
  } cases[] = {
      {true, "Cost = $Price|2", KeyLine("Cost", "150|2"), true},
      {true, "Cost = $Unknown|2", KeyLine("Cost", "UNKNOWN|2"), true},
      {true, "$Price|x", "150|x", true},  // a line without "=" is all value
      {true, "  $Price|x\t", "150|x", true},  // ... and loses the blanks at its ends
      {true, "$Price|$A|$Price", "150|1|150", true},  // each name is replaced where it stands
      {true, " = $Price|x", "150|x", true},  // a line whose key is empty keeps only its value
      {true, "Name = $Town Hall", KeyLine("Name", "TH"), true},
      {false, "Name = $Town Hall", KeyLine("Name", "T Hall"), true},
      {true, "$A;B|C", "semi|C", true},  // a "|" further on wins over a nearer ";"
      {true, "$A;B", "1;B", true},
      {false, "$A B;C", "1 B;C", true},
      {true, "$A B;C", "A B;C", true},  // the name "A B" is unknown
      {true, "$Price // note", "150", true},
      {true, "X = $Price;$A", KeyLine("X", "150;1"), true},
      {true, "X = $price|$a|$Unknown", KeyLine("X", "150|1|UNKNOWN"), true},
      {true, "Key$A = 5", "Key$A = 5", false},  // markers before "=" are never touched
      {true, "plain = text", "plain = text", false},
      {true, "", "", false},
  };
  for (const auto& c : cases) {
    AliasNameBlanksScope blanks(c.blanks);
    std::string line = c.line;
    EXPECT_EQ(TFileParser::ReplaceAliases(line, "$"), c.handled) << c.line;
    EXPECT_EQ(line, c.expected) << c.line << (c.blanks ? " with blanks" : " without blanks");
  }
  // An unknown alias is reported once for the whole run.
  EXPECT_EQ(testing::CountLogLines("[Warning  ]  TFileParser.ReplaceAliases"), 2);
  EXPECT_EQ(testing::CountLogLines("Unknown alias: UNKNOWN"), 1);
  EXPECT_EQ(testing::CountLogLines("Unknown alias: A B"), 1);
}

TEST_F(AliasTest, SelfReferringAliasesStopAfterTheLimit) {
  TFileParser::AddAlias("A", "x$A");
  TFileParser::AddAlias("B", "$C");
  TFileParser::AddAlias("C", "$B");
  std::string line = "V = $A";
  EXPECT_TRUE(TFileParser::ReplaceAliases(line, "$"));
  EXPECT_EQ(line, KeyLine("V", std::string(TFileParser::incMaxNumber, 'x') + "$A"));
  EXPECT_EQ(testing::CountLogLines("Too many alias replacements (circular alias?) in:"), 1);

  Strings lines = {"$B", "W = $C|1", "no marker"};
  EXPECT_TRUE(TFileParser::ApplyAliases(lines, "$"));
  EXPECT_EQ(lines[0], "$B");
  EXPECT_EQ(lines[1], KeyLine("W", "$C|1"));
  EXPECT_EQ(testing::CountLogLines("Too many alias replacements (circular alias?) in:"), 3);
}

TEST_F(AliasTest, ALongLineOfAliasesResolvesWhole) {
  // Far more aliases in one line, directly and through alias lists, than
  // the nesting an alias cycle is allowed before it is stopped.
  std::string direct, expected, east, west, eastResolved, westResolved;
  for (int i = 0; i < 300; ++i) {
    const std::string n = std::to_string(i);
    TFileParser::AddAlias("R" + n, n);
    direct += "$R" + n + "|";
    expected += n + "|";
    (i < 150 ? east : west) += "$R" + n + "|";
    (i < 150 ? eastResolved : westResolved) += n + "|";
  }
  // The "|" that ends an alias name stays after its value.
  const std::string both = eastResolved + "|" + westResolved;
  TFileParser::AddAlias("East", east);
  TFileParser::AddAlias("West", west);
  TFileParser::AddAlias("All", "$East|$West");
  const struct {
    std::string value, expected;
  } cases[] = {
      {direct, expected},
      {"$East|$West", both},
      {"$All", both},
      {"$All|" + direct, both + "|" + expected},
  };
  for (const auto& c : cases) {
    std::string line = "ListParams = " + c.value;
    EXPECT_TRUE(TFileParser::ReplaceAliases(line, "$"));
    EXPECT_EQ(line, KeyLine("ListParams", c.expected)) << c.value.substr(0, 20);
  }
  EXPECT_EQ(testing::CountLogLines("TFileParser.ReplaceAliases"), 0);
}

TEST_F(AliasTest, ApplyAliasesTellsWhetherAnyLineHeldAnAlias) {
  TFileParser::AddAlias("Price", "150");
  Strings plain = {"A = 1", "B = 2"};
  EXPECT_FALSE(TFileParser::ApplyAliases(plain, "$"));
  Strings some = {"A = 1", "B = $Price"};
  EXPECT_TRUE(TFileParser::ApplyAliases(some, "$"));
  EXPECT_EQ(some, (Strings{"A = 1", KeyLine("B", "150")}));
}

TEST_F(AliasTest, LoadingAFileReplacesAliasesOnlyWhenAsked) {
  TFileParser::AddAlias("Price", "150");
  dir.Write("data.txt", "Cost = $Price|2\r\nName = x\r\n");
  const std::string file = dir.Root + "data.txt";
  EXPECT_EQ(TFileParser::ReadValue(file, "Cost", "", false), "150|2");
  EXPECT_EQ(TFileParser::CachedLines()[0], KeyLine("Cost", "150|2"));
  {
    ParserFlagsScope flags(false, true);
    EXPECT_EQ(TFileParser::ReadValue(file, "Cost", "", false), "$Price|2");
    EXPECT_EQ(TFileParser::CachedLines()[0], "Cost = $Price|2");
  }
}

TEST_F(AliasTest, UnknownNamesGiveTheDescribedFallbacks) {
  TFileParser::AddParseVar("$Var", "v");
  const struct {
    std::string name;
    bool empty;
    std::string alias, parseVar;
  } cases[] = {
      {"$Foo", false, "Foo", "$FOO"}, {"Foo", false, "Foo", "$FOO"}, {"$foo", true, "", ""},
      {"var", false, "var", "v"},     {"$VAR", true, "", "v"},       {"", false, "", "$"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TFileParser::GetAliasValue(c.name, c.empty), c.alias) << c.name;
    EXPECT_EQ(TFileParser::GetParseVarValue(c.name, c.empty), c.parseVar) << c.name;
  }
}

// Names are found in any case whatever their length, short ones and long
// ones alike, and a name is never found by one that only starts like it.
TEST_F(AliasTest, NamesOfAnyLengthAreFoundInAnyCase) {
  for (size_t length : {1u, 15u, 16u, 63u, 64u, 65u, 200u}) {
    SCOPED_TRACE(length);
    std::string name;
    for (size_t i = 0; i < length; ++i) name += static_cast<char>(i % 2 ? 'a' + i % 26 : 'A' + i % 26);
    TFileParser::AddAlias(name, "alias" + std::to_string(length));
    TFileParser::AddParseVar(name, "var" + std::to_string(length));
    EXPECT_EQ(TFileParser::GetAliasValue(LowerCase(name), true), "alias" + std::to_string(length));
    EXPECT_EQ(TFileParser::GetAliasValue("$" + UpperCase(name), true), "alias" + std::to_string(length));
    EXPECT_EQ(TFileParser::GetParseVarValue(UpperCase(name), true), "var" + std::to_string(length));
    EXPECT_EQ(TFileParser::GetAliasValue(name + "x", true), "");
    std::string line = "v $" + LowerCase(name) + ";";
    TFileParser::ReplaceAliases(line, TFileParser::AliasMarker);
    EXPECT_EQ(line, "v alias" + std::to_string(length) + ";");
  }
}

// A name is upper-cased a word of eight bytes at a time when it is added and
// a byte at a time when it is looked up: every byte, in every place of a
// name (each place of a word, and past the last whole word), is upper-cased
// alike both ways, ASCII letters alone changing.
TEST_F(AliasTest, EveryByteOfANameIsUpperCasedAlikeInEveryPlace) {
  const std::string base = "abcdefghijklmnopq";
  for (size_t place = 0; place < base.size(); ++place) {
    SCOPED_TRACE(place);
    TFileParser::ClearParseVars();
    const auto named = [&](int byte) {
      std::string name = base;
      name[place] = static_cast<char>(byte);
      return name;
    };
    for (int byte = 1; byte < 256; ++byte)
      if (byte != '$') TFileParser::AddParseVar(named(byte), std::to_string(byte));
    for (int byte = 1; byte < 256; ++byte) {
      if (byte == '$') continue;
      // A lower-case letter was added after its upper-case one, whose value stays.
      const int first = byte >= 'a' && byte <= 'z' ? byte - ('a' - 'A') : byte;
      EXPECT_EQ(TFileParser::GetParseVarValue(named(byte), true), std::to_string(first)) << byte;
    }
  }
}

// A table grows past the room it starts with (a thousand names or so) and
// still finds every name, each with its first text.
TEST_F(AliasTest, ATableOfThousandsOfNamesFindsEachWithItsFirstText) {
  constexpr int Count = 5000;
  for (int i = 0; i < Count; ++i) TFileParser::AddParseVar("Name" + std::to_string(i), std::to_string(i));
  for (int i = 0; i < Count; i += 7) TFileParser::AddParseVar("NAME" + std::to_string(i), "again");
  for (int i = 0; i < Count; ++i)
    ASSERT_EQ(TFileParser::GetParseVarValue("name" + std::to_string(i), true), std::to_string(i)) << i;
  EXPECT_EQ(TFileParser::GetParseVarValue("Name" + std::to_string(Count), true), "");
  TFileParser::ClearParseVars();
  EXPECT_EQ(TFileParser::GetParseVarValue("Name1", true), "");
  TFileParser::AddParseVar("Name1", "new");
  EXPECT_EQ(TFileParser::GetParseVarValue("Name1", true), "new");
}

TEST_F(AliasTest, ParseVariablesKeepTheFirstValueSilently) {
  TFileParser::AddParseVar("Title", "first");
  TFileParser::AddParseVar("TITLE", "second");
  EXPECT_EQ(TFileParser::GetParseVarValue("title", false), "first");
  TFileParser::AddParseVar("A$B", "x");
  EXPECT_EQ(TFileParser::GetParseVarValue("A$B", true), "");
  EXPECT_EQ(testing::CountLogLines("[Warning  ]  => TFileParser.AddParseVar: ParseVar  2"), 1);
  EXPECT_EQ(testing::CountLogLines("TFileParser"), 1);
}

TEST_F(AliasTest, ReadParseVarFillsAnEmptyTargetOrAForcedOne) {
  dir.Write("strings.txt", "Title = Hello\r\nEmpty =\r\n");
  const std::string file = dir.Root + "strings.txt";
  const struct {
    std::string key, target;
    bool force, result;
    std::string after;
  } cases[] = {
      {"Title", "", false, true, "Hello"},
      {"Title", "kept", false, false, "kept"},  // nothing read
      {"Title", "kept", true, true, "Hello"},
      {"Absent", "", true, false, ""},
      {"Empty", "x", true, true, ""},
  };
  for (const auto& c : cases) {
    std::string target = c.target;
    EXPECT_EQ(TFileParser::ReadParseVar(file, c.key, c.force, target), c.result) << c.key << '/' << c.target;
    EXPECT_EQ(target, c.after) << c.key << '/' << c.target;
  }
  EXPECT_EQ(TFileParser::GetParseVarValue("Title", true), "Hello");
  EXPECT_EQ(TFileParser::GetParseVarValue("Absent", false), "$ABSENT");
}

TEST_F(AliasTest, ResolveAliasTextAddsTheMarkerWhenMissing) {
  TFileParser::AddAlias("Price", "150");
  const struct {
    std::string text, expected;
  } cases[] = {{"", ""}, {"Price", "150"}, {"$Price", "150"}, {"price|x", "150|x"}, {"Nope", "NOPE"}};
  for (const auto& c : cases) EXPECT_EQ(ResolveAliasText(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace tolk
