// Tests of zipped game files: adding to an archive, extracting it, and reading and writing game files plain or zipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/file_utils.h"
#include "core/log.h"
#include "game/zip_files.h"
#include "platform/files.h"
#include "platform/zip_archive.h"
#include "settings/settings.h"
#include "support/test_services.h"
#include "support/zip_fixtures.h"

namespace tolk {
namespace {

using testing::CountLogLines;
using testing::ServiceScope;
using testing::TempFolder;
using testing::ZipOfEntries;

class ZipFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetSettingsToDefaults(); }
  void TearDown() override { ResetSettingsToDefaults(); }
  ServiceScope services;
  TempFolder folder;
};

const TextLines GameLines = {"{Gamesim}", "1", "3", "", "  Indented \xA4 line", "{/Gamesim}"};

TEST_F(ZipFilesTest, TempNameReplacesTheExtension) {
  struct Case {
    const char* file;
    const char* temp;
  };
  const Case cases[] = {
      {"\\Saves\\Campaign\\Campaign.hst", "\\Saves\\Campaign\\Campaign.tmp"},
      {"Campaign~FRA.trn", "Campaign~FRA.tmp"},
      {"Game.v2.ord", "Game.v2.tmp"},
      {"NoExtension", "NoExtension.tmp"},
  };
  for (const Case& c : cases) EXPECT_EQ(ZipTempName(c.file), c.temp) << c.file;
}

TEST_F(ZipFilesTest, SavedFilesReadBackPlainAndZipped) {
  for (bool zipped : {false, true}) {
    SCOPED_TRACE(zipped);
    const std::string path = folder.Root + (zipped ? "Game~FRA.trn" : "Game.hst");
    ASSERT_TRUE(SaveGameFileLines(path, GameLines, zipped));
    const std::string bytes = folder.Read(zipped ? "Game~FRA.trn" : "Game.hst");
    // The file keeps its own extension whether zipped or not; its first bytes tell.
    EXPECT_EQ(bytes.substr(0, 2) == "PK", zipped);
    if (!zipped) {
      EXPECT_EQ(bytes, "{Gamesim}\r\n1\r\n3\r\n\r\n  Indented \xA4 line\r\n{/Gamesim}\r\n");
    }
    TextLines lines;
    ASSERT_TRUE(LoadGameFileLines(path, lines));
    EXPECT_EQ(lines, GameLines);
    // Reading never leaves a ".tmp" file, nor any other file, beside it.
    EXPECT_EQ(platform::ListFolder(folder.Root, "*"), std::vector<std::string>{ExtractFileName(path)});
    platform::DeleteFileAt(path);
  }
}

// The head of a game file is its first lines as the whole file's lines give
// them: plain files read in part, however long the file or its first lines
// (a line that runs past the part read is not cut), zipped ones whole.
TEST_F(ZipFilesTest, TheHeadIsTheFirstLinesOfTheWholeFile) {
  const std::string filler(70000, 'x');  // longer than the part of a plain file read for its head
  struct Case {
    const char* name;
    TextLines lines;
    bool zipped;
  };
  const Case cases[] = {
      {"short plain", GameLines, false},
      {"short zipped", GameLines, true},
      {"long plain", {"{Gamesim}", "1", "3", filler, filler, "{/Gamesim}"}, false},
      {"long zipped", {"{Gamesim}", "1", "3", filler, "{/Gamesim}"}, true},
      {"a first line past the head", {filler + "a", "1", "7", "{/Gamesim}"}, false},
      {"the third line past the head", {"{Gamesim}", "1", filler + "9", "end"}, false},
      {"fewer lines than asked", {"{Gamesim}", "1"}, false},
      {"exactly the lines asked", {"{Gamesim}", "1", "3"}, false},
      {"empty lines", {"", "", "", ""}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.Root + "Game.hst";
    ASSERT_TRUE(SaveGameFileLines(path, c.lines, c.zipped));
    TextLines whole;
    ASSERT_TRUE(LoadGameFileLines(path, whole));
    for (size_t count : {size_t{0}, size_t{1}, size_t{3}, size_t{7}}) {
      SCOPED_TRACE(count);
      TextLines head;
      ASSERT_TRUE(LoadGameFileHead(path, count, head));
      EXPECT_EQ(head, TextLines(whole.begin(), whole.begin() + std::min(whole.size(), count)));
    }
    platform::DeleteFileAt(path);
  }
  TextLines head = {"stale"};
  EXPECT_FALSE(LoadGameFileHead(folder.Root + "Missing.hst", 3, head));
  EXPECT_TRUE(head.empty());
}

TEST_F(ZipFilesTest, ZippedFileUsesTheArchivePasswordAndOneTmpEntry) {
  const std::string path = folder.Root + "Game.hst";
  ASSERT_TRUE(SaveGameFileLines(path, GameLines, true));
  const std::string bytes = folder.Read("Game.hst");
  platform::ZipEntryRead read = platform::ReadZipEntry(bytes, sysZipPassword, MaxZipEntryBytes);
  EXPECT_EQ(read.Status, platform::ZipReadStatus::Ok);
  EXPECT_EQ(read.EntryName, "Game.tmp");
  EXPECT_EQ(read.FileEntries, 1);
  EXPECT_NE(platform::ReadZipEntry(bytes, "", MaxZipEntryBytes).Status, platform::ZipReadStatus::Ok);

  // Another archive password (a setting) cannot read it.
  sysZipPassword = "another";
  TextLines lines;
  EXPECT_FALSE(LoadGameFileLines(path, lines));
  EXPECT_TRUE(lines.empty());
  // One wrong password in 256 passes the traditional encryption's check byte
  // (the archive's header bytes are random), and the data is then refused as
  // damaged: either way one refusal line.
  EXPECT_EQ(CountLogLines("wrong archive password") + CountLogLines("damaged or not a zip archive"), 1);
}

TEST_F(ZipFilesTest, BadArchivesAreRefusedWithALine) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* logged;
  };
  std::string good;
  ASSERT_TRUE(platform::BuildZipArchive("Game.tmp", std::string(3000, 'x') + "{Gamesim}\r\n", sysZipPassword, good));
  const std::vector<Case> cases = {
      {"cut in its data", good.substr(0, good.size() / 2), "Unable to extract archive"},
      {"signature and nothing else", std::string("PK\x03\x04", 4), "Unable to extract archive"},
      {"no tmp entry", ZipOfEntries({{"Game.hst", "{Gamesim}"}}), "None or more than one extracted file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetLogger();
    folder.Write("Game.hst", c.bytes);
    TextLines lines = {"left over"};
    EXPECT_FALSE(LoadGameFileLines(folder.Root + "Game.hst", lines));
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(CountLogLines(c.logged), 1);
    EXPECT_FALSE(ExtractFromZip(folder.Root + "Game.hst", sysZipPassword));
    EXPECT_FALSE(folder.Exists("Game.tmp"));
  }
  TextLines none;
  EXPECT_FALSE(LoadGameFileLines(folder.Root + "Missing.hst", none));
}

TEST_F(ZipFilesTest, ExtraEntriesAreLoggedAndLeftInTheArchive) {
  folder.Write("Game.ord", ZipOfEntries({{"notes.txt", "stray"}, {"Game.tmp", "{Faction}\r\n1\r\n"},
                                         {"../escape.tmp", "second tmp"}}));
  TextLines lines;
  ASSERT_TRUE(LoadGameFileLines(folder.Root + "Game.ord", lines));
  EXPECT_EQ(lines, (TextLines{"{Faction}", "1"}));
  EXPECT_EQ(CountLogLines("Archive holds entries beside its file, ignored:"), 1);

  ASSERT_TRUE(ExtractFromZip(folder.Root + "Game.ord", ""));
  EXPECT_EQ(folder.Read("Game.tmp"), "{Faction}\r\n1\r\n");
  // Only the file we name was written: nothing of the archive's other names.
  EXPECT_EQ(platform::ListFolder(folder.Root, "*", platform::ListKind::Both),
            (std::vector<std::string>{"Game.ord", "Game.tmp"}));
  EXPECT_FALSE(platform::FileExists(folder.Root + "..\\escape.tmp"));
}

TEST_F(ZipFilesTest, StaleTmpFileIsNeverTakenForTheArchive) {
  folder.Write("Game.tmp", "stale content of an interrupted write");
  folder.Write("Other.tmp", "another stale file");
  folder.Write("Game.hst", "PK\x03\x04 damaged");
  EXPECT_FALSE(ExtractFromZip(folder.Root + "Game.hst", sysZipPassword));
  EXPECT_FALSE(folder.Exists("Game.tmp"));

  std::string archive;
  ASSERT_TRUE(platform::BuildZipArchive("Game.tmp", "fresh", sysZipPassword, archive));
  folder.Write("Game.hst", archive);
  folder.Write("Game.tmp", "stale again");
  EXPECT_TRUE(ExtractFromZip(folder.Root + "Game.hst", sysZipPassword));
  EXPECT_EQ(folder.Read("Game.tmp"), "fresh");
  // A second ".tmp" file in the folder changes nothing and is left alone.
  EXPECT_EQ(folder.Read("Other.tmp"), "another stale file");
}

TEST_F(ZipFilesTest, ArchiveNamedTmpIsNotExtractedOverItself) {
  std::string archive;
  ASSERT_TRUE(platform::BuildZipArchive("Game.tmp", "content", "", archive));
  folder.Write("Game.tmp", archive);
  EXPECT_FALSE(ExtractFromZip(folder.Root + "Game.tmp", ""));
  EXPECT_EQ(folder.Read("Game.tmp"), archive);
}

TEST_F(ZipFilesTest, AddToZipMovesOrKeepsTheSource) {
  for (bool keep : {true, false}) {
    SCOPED_TRACE(keep);
    folder.Write("Game.tmp", "lines\r\n");
    // A stale archive at the name is replaced, never added to.
    folder.Write("Game.zip", ZipOfEntries({{"Old.tmp", "old"}}));
    ASSERT_TRUE(AddToZip(folder.Root + "Game.tmp", folder.Root + "Game.zip", sysZipPassword, keep));
    EXPECT_EQ(folder.Exists("Game.tmp"), keep);
    platform::ZipEntryRead read =
        platform::ReadZipEntry(folder.Read("Game.zip"), sysZipPassword, MaxZipEntryBytes);
    EXPECT_EQ(read.Status, platform::ZipReadStatus::Ok);
    EXPECT_EQ(read.EntryName, "Game.tmp");
    EXPECT_EQ(read.Content, "lines\r\n");
    EXPECT_EQ(read.FileEntries, 1);
  }
  EXPECT_FALSE(AddToZip(folder.Root + "Missing.tmp", folder.Root + "Missing.zip", sysZipPassword, false));
  EXPECT_FALSE(folder.Exists("Missing.zip"));
}

TEST_F(ZipFilesTest, UnwritableTargetIsReportedAndOldFileKept) {
  folder.Write("Game.hst", "old");
  const std::string missingFolder = folder.Root + "NoSuchFolder\\Game.hst";
  for (bool zipped : {false, true}) {
    EXPECT_FALSE(SaveGameFileLines(missingFolder, GameLines, zipped));
  }
  EXPECT_EQ(CountLogLines("Unable to write file"), 2);
  // A folder in the target's place cannot be replaced by a file.
  platform::ForceFolders(folder.Root + "Taken.hst");
  EXPECT_FALSE(SaveGameFileLines(folder.Root + "Taken.hst", GameLines, false));
  EXPECT_EQ(folder.Read("Game.hst"), "old");
}

}  // namespace
}  // namespace tolk
