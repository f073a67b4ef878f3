// Tests of the one-entry zip archives: round trips with and without a password, refusals, damage, extra entries and the size limit.
#include <gtest/gtest.h>
#include <cstdint>

#include <string>
#include <vector>

#include "platform/zip_archive.h"
#include "support/test_services.h"
#include "support/zip_fixtures.h"

namespace tolk::platform {
namespace {

using testing::TempFolder;
using testing::ZipOfEntries;

constexpr std::string_view ZipTestPassword = "Se3cretPa55word";
constexpr uint64_t NoLimit = UINT64_MAX;

std::string SampleText() {
  std::string text;
  for (int i = 0; i < 400; ++i) text += "  Line " + std::to_string(i) + " of a game file\r\n";
  return text;
}

TEST(ZipArchiveTest, RoundTripWithAndWithoutPassword) {
  const std::string text = SampleText();
  for (std::string_view password : {ZipTestPassword, std::string_view{}}) {
    SCOPED_TRACE(std::string(password));
    std::string archive;
    ASSERT_TRUE(BuildZipArchive("Campaign.tmp", text, password, archive));
    ASSERT_GE(archive.size(), 4u);
    EXPECT_EQ(archive.substr(0, 4), std::string("PK\x03\x04", 4));
    // Deflated: the repetitive text shrinks.
    EXPECT_LT(archive.size(), text.size() / 2);
    // The clear text never shows through an encrypted archive.
    // The general-purpose flags of the local header mark the traditional encryption.
    EXPECT_EQ(archive[6] & 1, password.empty() ? 0 : 1);
    if (!password.empty()) {
      EXPECT_EQ(archive.find("of a game file"), std::string::npos);
    }

    ZipEntryRead read = ReadZipEntry(archive, password, NoLimit);
    EXPECT_EQ(read.Status, ZipReadStatus::Ok);
    EXPECT_EQ(read.Content, text);
    EXPECT_EQ(read.EntryName, "Campaign.tmp");
    EXPECT_EQ(read.FileEntries, 1);
    EXPECT_EQ(read.OtherEntries, 0);
  }
}

TEST(ZipArchiveTest, EmptyContentRoundTrips) {
  std::string archive;
  ASSERT_TRUE(BuildZipArchive("Empty.tmp", "", ZipTestPassword, archive));
  ZipEntryRead read = ReadZipEntry(archive, ZipTestPassword, NoLimit);
  EXPECT_EQ(read.Status, ZipReadStatus::Ok);
  EXPECT_EQ(read.Content, "");
}

TEST(ZipArchiveTest, EncryptedEntryNeedsItsPassword) {
  std::string archive;
  ASSERT_TRUE(BuildZipArchive("Game.tmp", SampleText(), ZipTestPassword, archive));
  int32_t refusedAsWrong = 0;
  for (std::string_view wrong : {std::string_view("another password"), std::string_view("se3cretpa55word"),
                                 std::string_view{}}) {
    SCOPED_TRACE(std::string(wrong));
    ZipEntryRead read = ReadZipEntry(archive, wrong, NoLimit);
    // A wrong password is refused; with the traditional encryption a rare one
    // passes the check byte and is then refused as damaged data.
    EXPECT_TRUE(read.Status == ZipReadStatus::WrongPassword || read.Status == ZipReadStatus::Damaged)
        << ZipReadStatusText(read.Status);
    EXPECT_TRUE(read.Content.empty());
    refusedAsWrong += read.Status == ZipReadStatus::WrongPassword ? 1 : 0;
  }
  // The archive's encryption header is random: one wrong password in 256 passes the check byte, so only all three
  // passing it at once (one archive in sixteen million) would fail here.
  EXPECT_GE(refusedAsWrong, 1);
}

TEST(ZipArchiveTest, ClearArchiveReadsWhateverThePassword) {
  const std::string archive = ZipOfEntries({{"Game.tmp", "hello"}});
  ZipEntryRead read = ReadZipEntry(archive, ZipTestPassword, NoLimit);
  EXPECT_EQ(read.Status, ZipReadStatus::Ok);
  EXPECT_EQ(read.Content, "hello");
}

TEST(ZipArchiveTest, DamagedArchivesAreRefused) {
  std::string good;
  ASSERT_TRUE(BuildZipArchive("Game.tmp", SampleText(), ZipTestPassword, good));
  std::string flipped = good;
  flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x5A);
  struct Case {
    const char* what;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"empty", ""},
      {"plain text", "{Gamesim}\r\n1\r\n"},
      {"signature only", std::string("PK\x03\x04", 4)},
      {"cut in the middle", good.substr(0, good.size() / 2)},
      // Without its directory the entry would still read in full and pass its
      // checksum; cut into the data, it cannot.
      {"cut into the last bytes of the data", good.substr(0, good.size() - 100)},
      {"cut after the local header", good.substr(0, 40)},
      {"one byte of the data changed", flipped},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZipEntryRead read = ReadZipEntry(c.bytes, ZipTestPassword, NoLimit);
    EXPECT_NE(read.Status, ZipReadStatus::Ok) << ZipReadStatusText(read.Status);
    EXPECT_TRUE(read.Content.empty());
  }
}

TEST(ZipArchiveTest, ExtraEntriesAreCountedNeverRead) {
  const std::string archive = ZipOfEntries({{"Game.tmp", "first"}, {"../../evil.sh", "second"}, {"third", "x"}});
  ZipEntryRead read = ReadZipEntry(archive, "", NoLimit);
  EXPECT_EQ(read.Status, ZipReadStatus::Ok);
  EXPECT_EQ(read.Content, "first");
  EXPECT_EQ(read.EntryName, "Game.tmp");
  EXPECT_EQ(read.FileEntries, 3);

  const std::string withFolder = ZipOfEntries({{"sub/Game.tmp", "inside"}}, true);
  read = ReadZipEntry(withFolder, "", NoLimit);
  EXPECT_EQ(read.Status, ZipReadStatus::Ok);
  EXPECT_EQ(read.Content, "inside");
  EXPECT_EQ(read.OtherEntries, 1);
  EXPECT_EQ(read.FileEntries, 1);

  EXPECT_EQ(ReadZipEntry(ZipOfEntries({}), "", NoLimit).Status, ZipReadStatus::NoEntry);
}

TEST(ZipArchiveTest, WantedSuffixPicksTheEntry) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> files;
    ZipReadStatus status;
    std::string content;
  };
  const std::vector<Case> cases = {
      {{{"readme.txt", "stray"}, {"Game.TMP", "wanted"}, {"Other.tmp", "second"}}, ZipReadStatus::Ok, "wanted"},
      {{{"Game.tmp", "only"}}, ZipReadStatus::Ok, "only"},
      {{{"Game.hst", "no tmp"}}, ZipReadStatus::NoEntry, ""},
      {{{"tmp", "too short a name"}}, ZipReadStatus::NoEntry, ""},
  };
  for (const Case& c : cases) {
    ZipEntryRead read = ReadZipEntry(ZipOfEntries(c.files), "", NoLimit, ".tmp");
    EXPECT_EQ(read.Status, c.status) << c.files.front().first;
    EXPECT_EQ(read.Content, c.content);
    EXPECT_EQ(read.FileEntries, static_cast<int32_t>(c.files.size()));
  }
}

TEST(ZipArchiveTest, SizeLimitStopsTheRead) {
  const std::string text = SampleText();
  std::string archive;
  ASSERT_TRUE(BuildZipArchive("Game.tmp", text, ZipTestPassword, archive));
  EXPECT_EQ(ReadZipEntry(archive, ZipTestPassword, text.size()).Status, ZipReadStatus::Ok);
  ZipEntryRead read = ReadZipEntry(archive, ZipTestPassword, text.size() - 1);
  EXPECT_EQ(read.Status, ZipReadStatus::TooLarge);
  EXPECT_TRUE(read.Content.empty());
}

TEST(ZipArchiveTest, SameContentGivesSameClearArchive) {
  std::string a, b;
  ASSERT_TRUE(BuildZipArchive("Game.tmp", SampleText(), "", a));
  ASSERT_TRUE(BuildZipArchive("Game.tmp", SampleText(), "", b));
  EXPECT_EQ(a, b);
  ASSERT_TRUE(BuildZipArchive("Game.tmp", SampleText() + "x", "", b));
  EXPECT_NE(a, b);
}

TEST(ZipArchiveTest, ReadsFromFile) {
  TempFolder folder;
  std::string archive;
  ASSERT_TRUE(BuildZipArchive("Game.tmp", "content", ZipTestPassword, archive));
  folder.Write("Game.hst", archive);
  ZipEntryRead read = ReadZipEntryFromFile(folder.Root + "GAME.HST", ZipTestPassword, NoLimit);
  EXPECT_EQ(read.Status, ZipReadStatus::Ok);
  EXPECT_EQ(read.Content, "content");
  EXPECT_EQ(ReadZipEntryFromFile(folder.Root + "Missing.hst", ZipTestPassword, NoLimit).Status,
            ZipReadStatus::Unreadable);
  // An archive file far larger than the limit is refused before it is read.
  folder.Write("Big.hst", archive + std::string((2u << 20), 'x'));
  EXPECT_EQ(ReadZipEntryFromFile(folder.Root + "Big.hst", ZipTestPassword, 16).Status, ZipReadStatus::TooLarge);
}

}  // namespace
}  // namespace tolk::platform
