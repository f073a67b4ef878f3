// Tests of the parser's includes: include lines replaced by the files of a folder they name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/file_parser.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using Strings = std::vector<std::string>;

class IncludeTest : public ::testing::Test {
 protected:
  IncludeTest() {
    TFileParser::Reset();
    dir.Write("Includes/common.inc", "A = 1\r\n  nested.inc  \r\n");
    dir.Write("Includes/nested.inc", "B = 2");
    dir.Write("Includes/self.inc", "Before\r\nself.inc\r\n");
    dir.Write("Includes/escape.inc", "../secret.inc\r\nE = 5\r\n");
    dir.Write("Includes/sub/deep.inc", "D = 4\r\n");
    dir.Write("secret.inc", "S = 9\r\n");
    dir.Write("Includes/Twin.inc", "T = upper\r\n");
    dir.Write("Includes/twin.inc", "T = lower\r\n");
    dir.Write("Includes/folder.inc/inside.txt", "F = 6\r\n");
    folder = dir.Root + "Includes";
  }
  ~IncludeTest() override { TFileParser::Reset(); }

  testing::ServiceScope services;
  testing::TempFolder dir;
  std::string folder;
};

TEST_F(IncludeTest, ReplacesIncludeLinesByTheFilesTheyName) {
  const struct {
    Strings lines;
    bool recurse;
    int32_t count;
    Strings after;
  } cases[] = {
      // Included files may include further files.
      {{"start", "  common.inc  ", "end"}, false, 2, {"start", "A = 1", "B = 2", "", "", "end"}},
      {{"Common.inc"}, false, 2, {"A = 1", "B = 2", "", ""}},  // the file name is found in any case
      {{"COMMON.INC"}, false, 0, {"COMMON.INC"}},             // but the marker is case-sensitive
      {{"x", "missing.inc", "y"}, false, 0, {"x", "missing.inc", "y"}},
      {{"deep.inc"}, false, 0, {"deep.inc"}},
      {{"deep.inc"}, true, 1, {"D = 4", ""}},
      {{" nested.inc", "nested.inc"}, false, 2, {"B = 2", "", "B = 2", ""}},
      // Names that differ only in case: the first in the folder's sorted order.
      {{"twin.inc", "TWIN.inc"}, false, 2, {"T = upper", "", "T = upper", ""}},
      {{"folder.inc"}, false, 0, {"folder.inc"}},  // a folder is no include
  };
  for (const auto& c : cases) {
    Strings lines = c.lines;
    EXPECT_EQ(TFileParser::ParseForIncludes(lines, folder, ".inc", c.recurse), c.count) << c.lines.front();
    EXPECT_EQ(lines, c.after) << c.lines.front();
  }
  EXPECT_EQ(testing::CountLogLines("TFileParser"), 0);
}

TEST_F(IncludeTest, RefusesIncludeLinesThatAreNotPlainFileNames) {
  const Strings refused = {"../secret.inc", "..\\secret.inc", "sub\\deep.inc", "sub/deep.inc", "*.inc", "c?mmon.inc"};
  for (const std::string& name : refused) {
    for (bool recurse : {false, true}) {
      Strings lines = {name};
      EXPECT_EQ(TFileParser::ParseForIncludes(lines, folder, ".inc", recurse), 0) << name;
      EXPECT_EQ(lines, Strings{name}) << name;
    }
    EXPECT_EQ(testing::CountLogLines("Include refused, not a plain file name of the folder: " + name), 2) << name;
  }
  // Lines that only mention an include file name no file of the folder:
  // they are no include lines, and are left alone without a word.
  const Strings mentions = {"// common.inc is read first", "/* see sub/deep.inc */", "Note = ../missing.inc",
                            "// *.inc", dir.Root + "secret.inc"};
  for (const std::string& line : mentions) {
    for (bool recurse : {false, true}) {
      Strings lines = {line};
      EXPECT_EQ(TFileParser::ParseForIncludes(lines, folder, ".inc", recurse), 0) << line;
      EXPECT_EQ(lines, Strings{line}) << line;
    }
  }
  EXPECT_EQ(testing::CountLogLines("Include refused"), 2 * static_cast<int>(refused.size()));
  // An included file cannot reach outside the folder either.
  Strings lines = {"escape.inc"};
  EXPECT_EQ(TFileParser::ParseForIncludes(lines, folder, ".inc", false), 1);
  EXPECT_EQ(lines, (Strings{"../secret.inc", "E = 5", ""}));
}

TEST_F(IncludeTest, AFileIncludingItselfStopsAtTheLimit) {
  Strings lines = {"self.inc", "after"};
  EXPECT_EQ(TFileParser::ParseForIncludes(lines, folder, ".inc", false), TFileParser::incMaxNumber);
  // Each include put "Before" and the include line in front of the line it
  // replaced; the lines stay as they are when the limit is reached.
  const size_t n = TFileParser::incMaxNumber;
  Strings expected(n, "Before");
  expected.push_back("self.inc");
  expected.insert(expected.end(), n, " ");
  expected.push_back("after");
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(testing::CountLogLines("TFileParser.ParseForIncludes"), 1);
  EXPECT_EQ(testing::CountLogLines("A file located here: " + folder +
                                   " has reached the maximum number of includes allowed: 128 if you are sure there "
                                   "are no cyclical references involved, then increase this variable: incMaxNumber"),
            1);
}

TEST_F(IncludeTest, AnEmptyMarkerIncludesNothing) {
  Strings lines = {"common.inc"};
  EXPECT_EQ(TFileParser::ParseForIncludes(lines, folder, "", false), 0);
  EXPECT_EQ(lines, Strings{"common.inc"});
}

}  // namespace
}  // namespace tolk
