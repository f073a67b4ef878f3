// Tests of the update command: the versions feed, the numeric version order, the signature check, the updater's argument list, and the refusals of everything but a newer signed HTTPS package.
#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/global_paths.h"
#include "core/local_strings.h"
#include "core/local_texts.h"
#include "core/log.h"
#include "game/game_sim.h"
#include "game/updater.h"
#include "platform/download.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/system_info.h"
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk::testing {
namespace {

// Runs the update command from start to end against a table of canned downloads, recorded dialogs
// and a temporary game folder. A test publishes a feed, sets the answer to the question, calls
// LaunchUpdater and then checks the outcome, the addresses requested, the files written and
// whether the program was asked to end. Where an updater should run, a small shell script stands
// in for it and leaves its arguments in a file that the test waits for. Other tests call the feed
// parser, the version comparison, the signature check and the launch builder directly, and the
// last two use the real download class.
constexpr const char* UpdaterTestFeedAddress = "https://updates.test.example/xml/versions.xml";
constexpr const char* UpdaterTestPackageAddress = "https://updates.test.example/tolk-0.8.0.pkg";

// The download layer as a table of addresses: no network is reached.
class UpdaterTestDownloads final : public platform::DownloadService {
 public:
  std::map<std::string, std::string> Files;
  // Holds each address asked for, failed ones too, so an empty list proves that Fetch was not
  // called at all.
  std::vector<std::string> Requests;
  bool Fetch(const std::string& url, std::size_t maxBytes, std::string& bytes, std::string& error) override {
    Requests.push_back(url);
    const auto found = Files.find(url);
    // A body longer than maxBytes fails just like an unknown address, and bytes is then left as it
    // was.
    if (found == Files.end() || found->second.size() > maxBytes) {
      error = "not found";
      return false;
    }
    bytes = found->second;
    return true;
  }
};

std::string UpdaterTestHex(const unsigned char* bytes, size_t size) {
  // sodium_bin2hex also writes a closing NUL, so the buffer has one char more than the digits: 32
  // bytes need 65 chars, and pop_back leaves the 64 digits.
  std::string hex(size * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), bytes, size);
  hex.pop_back();
  return hex;
}

class UpdaterTest : public ::testing::Test {
 protected:
  UpdaterTest() {
    // The reset comes first because it would wipe the update settings made below.
    ResetSettingsToDefaults();
    EXPECT_GE(sodium_init(), 0);
    // Each test gets a fresh key pair, so only signatures made by Sign match the public key put in
    // the settings here.
    crypto_sign_keypair(publicKey_, secretKey_);
    platform::SetDownloadService(&downloads_);
    sysSimpleUpdate = false;
    sysUpdateFeedURL = UpdaterTestFeedAddress;
    sysUpdatePublicKey = UpdaterTestHex(publicKey_, sizeof publicKey_);
    strVersionUpd = "0.7.5.0";
    strUpdateVersionAvail = "A new version is available:";
    strUpdateVersionNotAv = "No new version.";
    strUpdateCanNotCheck = "Cannot check for updates.";
    ProgramFolder = folder_.Root;
    downloads_.Files[UpdaterTestPackageAddress] = package_;
  }
  ~UpdaterTest() override {
    // The service points at a member of this fixture, so it is taken out here, before the members
    // are destroyed.
    platform::SetDownloadService(nullptr);
    ResetSettingsToDefaults();
    ResetLocalStrings();
    ResetGlobalPaths();
    // One test turns this on; left on, it would keep later tests from being asked anything.
    BackgroundHosting = false;
  }

  std::string Sign(const std::string& bytes) {
    unsigned char signature[crypto_sign_BYTES];
    // The signature stands apart from the bytes it covers. Its length is fixed at
    // crypto_sign_BYTES, 64, so no length is asked back and the hex text has 128 digits.
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                         secretKey_);
    return UpdaterTestHex(signature, sizeof signature);
  }
  // A feed with the game's entry at version, package address and signature.
  void PublishFeed(const std::string& version, const std::string& url, const std::string& signature) {
    // The Portico entry comes first and has a higher version than the game's, so a search that
    // ignored the program name would offer it.
    downloads_.Files[UpdaterTestFeedAddress] =
        "<?xml version=\"1.0\"?>\n<Studio>\n  <Portico><version>9.9</version><url>https://x/p</url></Portico>\n"
        "  <Tolk>\n    <version>" + version + "</version>\n    <url>" + url + "</url>\n    <signature>" +
        signature + "</signature>\n  </Tolk>\n</Studio>\n";
  }
  // An updater program that records its arguments and working folder in "launched.txt".
  void InstallUpdater(const std::string& folder) {
    const std::string record = folder_.NativeRoot + "/launched.txt";
    // The script writes one argument per line and then its working folder, all into a ".part" file
    // that it renames at the end. LaunchedWith waits for the final name, so it can't read a
    // half-written record.
    folder_.Write(folder + "Updater", "#!/bin/sh\n{ printf '%s\\n' \"$@\"; pwd; } > '" + record +
                                          ".part'\nmv '" + record + ".part' '" + record + "'\n");
    // Without the execute bit the script could not be started as a program.
    chmod((folder_.NativeRoot + "/" + folder + "Updater").c_str(), 0755);
  }
  std::vector<std::string> LaunchedWith() {
    // The updater is a process of its own and may write its record after LaunchUpdater returns, so
    // this waits up to 500 times 10 ms, 5 s in all. If no record comes, the result is empty and
    // the caller's size check fails.
    for (int i = 0; i < 500 && !folder_.Exists("launched.txt"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::vector<std::string> lines;
    const std::string text = folder_.Exists("launched.txt") ? folder_.Read("launched.txt") : "";
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      lines.push_back(text.substr(start, end - start));
    return lines;
  }
  // The questions offering the update (the logger may ask its own about a
  // burst of error lines).
  int YesNoQuestions() const {
    int count = 0;
    // rfind with position 0 matches only at the start of the text, so the new version that follows
    // the phrase does not matter.
    for (const auto& asked : services_.Dialogs.Asked)
      if ((asked.Buttons & platform::dbYes) && asked.Text.rfind(strUpdateVersionAvail, 0) == 0) ++count;
    return count;
  }

  ServiceScope services_;
  TempFolder folder_;
  UpdaterTestDownloads downloads_;
  unsigned char publicKey_[crypto_sign_PUBLICKEYBYTES];
  unsigned char secretKey_[crypto_sign_SECRETKEYBYTES];
  // The length is given because the text holds a NUL: without it the string would end after "PKG".
  // The NUL also shows that signing, fetching and saving keep binary bytes.
  std::string package_ = std::string("PKG\0\x01 the update", 16);
};

// ---- The feed ----

TEST_F(UpdaterTest, TheFeedListsTheProgramsOfItsStudioRoot) {
  std::vector<TVersion> versions;
  // Beyond the plain fields, the text has a comment before the root, an escaped ampersand, an
  // unknown notes element and an entry with no children, none of which may make the parse fail.
  ASSERT_TRUE(ParseVersionsFeed(
      "<?xml version=\"1.0\"?><!-- feed --><Studio><Tolk><version>0.8.0</version><url>https://a/b?x=1&amp;y=2</url>"
      "<notes>new</notes><signature>ab</signature></Tolk><Portico><url>https://c</url><url>https://d</url></Portico>"
      "<Empty/></Studio>",
      versions));
  ASSERT_EQ(versions.size(), 3u);
  EXPECT_EQ(versions[0].Name, "Tolk");
  EXPECT_EQ(versions[0].Version, "0.8.0");
  EXPECT_EQ(versions[0].Url, "https://a/b?x=1&y=2");
  EXPECT_EQ(versions[0].Signature, "ab");
  // No version child: an empty version; two url children: the last wins.
  EXPECT_EQ(versions[1].Name, "Portico");
  EXPECT_EQ(versions[1].Version, "");
  EXPECT_EQ(versions[1].Url, "https://d");
  EXPECT_EQ(versions[2].Name, "Empty");
}

TEST_F(UpdaterTest, AFeedUnderAnotherRootIsThatRootAlone) {
  std::vector<TVersion> versions;
  // Only a Studio root is a list; with another root, the root element itself is the one program.
  ASSERT_TRUE(ParseVersionsFeed("<Tolk><version>1.0</version></Tolk>", versions));
  ASSERT_EQ(versions.size(), 1u);
  EXPECT_EQ(versions[0].Name, "Tolk");
  EXPECT_EQ(versions[0].Version, "1.0");
}

TEST_F(UpdaterTest, AFeedThatIsNoDocumentIsNotRead) {
  const char* cases[] = {
      "",
      "no xml at all",
      "<Studio><Tolk><version>1.0</version></Tolk>",  // not closed
      "<Studio><Tolk></Studio></Tolk>",                // crossed
      "<Studio></Studio><Studio></Studio>",            // two roots
      "<Studio><Tolk><version/></Tolk></Studio>",      // a version without its text
      "<Studio><Tolk><url><b>x</b></url></Tolk></Studio>",
      "<Studio><!-- open comment </Studio>",
  };
  for (const char* xml : cases) {
    std::vector<TVersion> versions;
    EXPECT_FALSE(ParseVersionsFeed(xml, versions)) << xml;
  }
  // Nesting far deeper than a feed's is refused, not followed.
  std::string deep;
  // This makes 100000 open elements. They are never closed, so the text is refused in any case;
  // what counts is that the parser returns instead of running out of stack.
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  std::vector<TVersion> versions;
  EXPECT_FALSE(ParseVersionsFeed(deep, versions));
}

// ---- Versions ----

TEST_F(UpdaterTest, VersionsCompareAsNumbersPartByPart) {
  struct {
    const char *A, *B;
    int Order;
  } cases[] = {
      {"0.10", "0.9", 1},        {"0.9", "0.10", -1},   {"1.0", "1.0.0", 0},   {"0.7.5.1", "0.7.5.0", 1},
      {"0.7.5.0", "0.7.5.0", 0}, {"0.7.4.9", "0.7.5", -1}, {"2", "10", -1},    {"007.1", "7.1", 0},
  };
  for (const auto& c : cases) {
    // 99 is no valid order, so a comparison that returned true without setting the result would
    // show.
    int order = 99;
    ASSERT_TRUE(CompareVersions(c.A, c.B, order)) << c.A << " " << c.B;
    EXPECT_EQ(order, c.Order) << c.A << " " << c.B;
  }
  // Text that is not purely numbers between single dots gives false rather than an order, and so
  // does a version of nine parts.
  for (const char* bad : {"", "1..2", "1.a", ".1", "1.", "v1.0", "1.0-beta", "1.2.3.4.5.6.7.8.9"}) {
    int order = 0;
    EXPECT_FALSE(CompareVersions(bad, "1.0", order)) << bad;
  }
}

TEST_F(UpdaterTest, OnlyANewerVersionOfTheGameIsOffered) {
  const std::vector<TVersion> versions = {
      {"Portico", "9.0", "https://p", ""},     {"Tolk", "0.7.4.9", "https://older", ""},
      {"Tolk", "0.7.5.0", "https://same", ""}, {"Tolk", "beta", "https://beta", ""},
      {"Tolk", "0.7.10", "https://newer", ""}, {"Tolk", "0.9", "https://newest", ""},
  };
  // The first newer entry in feed order wins, not the highest: 0.7.10 is taken although 0.9
  // follows. It also shows 10 counted as more than 5, and the unreadable "beta" skipped.
  const TVersion* found = FindNewerVersion(versions, "0.7.5.0");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Url, "https://newer");
  // An equal version is not newer, so a game already at the feed's highest version gets null.
  EXPECT_EQ(FindNewerVersion(versions, "0.9"), nullptr);
  EXPECT_EQ(FindNewerVersion(versions, "1.0"), nullptr);
}

// ---- Signatures ----

TEST_F(UpdaterTest, APackageVerifiesOnlyWithItsOwnSignatureUnderTheKey) {
  const std::string key = sysUpdatePublicKey;
  const std::string signature = Sign(package_);
  EXPECT_TRUE(VerifyPackageSignature(package_, signature, key));
  std::string altered = package_;
  // Flipping one bit of the last byte must be enough to fail the check.
  altered.back() ^= 1;
  EXPECT_FALSE(VerifyPackageSignature(altered, signature, key));
  unsigned char otherPublic[crypto_sign_PUBLICKEYBYTES], otherSecret[crypto_sign_SECRETKEYBYTES];
  crypto_sign_keypair(otherPublic, otherSecret);
  EXPECT_FALSE(VerifyPackageSignature(package_, signature, UpdaterTestHex(otherPublic, sizeof otherPublic)));
  EXPECT_FALSE(VerifyPackageSignature(package_, "", key));
  // Dropping two digits leaves 63 bytes, one short of a signature. The "zz" case below keeps the
  // full length but is not hex.
  EXPECT_FALSE(VerifyPackageSignature(package_, signature.substr(2), key));
  EXPECT_FALSE(VerifyPackageSignature(package_, signature, ""));
  EXPECT_FALSE(VerifyPackageSignature(package_, "zz" + signature.substr(2), key));
}

// ---- The updater's start ----

TEST_F(UpdaterTest, TheUpdaterGetsEachValueAsAnArgumentOfItsOwn) {
  // The folder name has a space, quotes and shell syntax. A command line put together as one
  // string would split or expand it; separate arguments must carry it unchanged.
  folder_.Write("My \"Game\" $(x)/Tolk", "");
  const std::string game = folder_.Root + "My \"Game\" $(x)\\";
  TUpdaterLaunch launch = BuildUpdaterLaunch(game, game + "Update.pkg", game + "Tolk", 4321);
  const std::string native = folder_.NativeRoot + "/My \"Game\" $(x)";
  EXPECT_EQ(launch.Program, native + "/Updater");
  EXPECT_EQ(launch.WorkingFolder, native);
  // The order is part of the contract with the updater: package, game folder without its closing
  // slash, program to start again, process to wait for. Game paths with backslashes come out in
  // native form.
  EXPECT_EQ(launch.Arguments, (std::vector<std::string>{native + "/Update.pkg", native, "/exec", native + "/Tolk",
                                                        "/wait", "4321"}));
  // With an Updater folder, the updater and its working folder are there.
  platform::ForceFolders(game + "Updater");
  launch = BuildUpdaterLaunch(game, game + "Updater\\Update.pkg", game + "Tolk", 4321);
  EXPECT_EQ(launch.Program, native + "/Updater/Updater");
  EXPECT_EQ(launch.WorkingFolder, native + "/Updater");
}

TEST_F(UpdaterTest, AYesStartsTheUpdaterOnTheVerifiedPackageWithThisProcessIdAndEndsTheProgram) {
  InstallUpdater("Updater/");
  PublishFeed("0.8.0", UpdaterTestPackageAddress, Sign(package_));
  services_.Dialogs.Answers = {platform::DialogResult::Yes};
  EXPECT_EQ(LaunchUpdater(), UpdateOutcome::Started);
  ASSERT_EQ(services_.Dialogs.Asked.size(), 1u);
  EXPECT_EQ(services_.Dialogs.Asked[0].Text, "A new version is available:\n\r0.8.0");
  // The request to end is only recorded here, so the test runs on and can read what the updater
  // received.
  EXPECT_EQ(services_.Termination.Requests, 1);
  const std::string updaterFolder = folder_.NativeRoot + "/Updater";
  const std::vector<std::string> launched = LaunchedWith();
  // Six arguments and the working folder.
  ASSERT_EQ(launched.size(), 7u);
  EXPECT_EQ(launched[0], updaterFolder + "/Update.pkg");
  EXPECT_EQ(launched[1], folder_.NativeRoot);
  EXPECT_EQ(launched[2], "/exec");
  EXPECT_EQ(launched[3], platform::ExecutablePath());
  EXPECT_EQ(launched[4], "/wait");
  EXPECT_EQ(launched[5], std::to_string(platform::CurrentProcessId()));
  EXPECT_EQ(launched[6], updaterFolder);
  EXPECT_EQ(folder_.Read("Updater/Update.pkg"), package_);
}

TEST_F(UpdaterTest, AnUpdaterThatCannotStartLeavesTheProgramRunning) {
  PublishFeed("0.8.0", UpdaterTestPackageAddress, Sign(package_));
  services_.Dialogs.Answers = {platform::DialogResult::Yes};
  // No updater was installed, so the package passes its checks but nothing can be started. The
  // program must then not end, as nothing would take over.
  EXPECT_EQ(LaunchUpdater(), UpdateOutcome::StartFailed);
  EXPECT_EQ(services_.Termination.Requests, 0);
}

// ---- Refusals ----

TEST_F(UpdaterTest, NothingIsRunThatIsNotANewerSignedHttpsPackage) {
  const std::string good = Sign(package_);
  // Signing these longer bytes gives a signature that is valid under the right key but belongs to
  // another package.
  std::string otherSigned = package_;
  otherSigned += "!";
  // The last two columns tell how far a refusal gets: an older version stops before the question,
  // a wrong scheme after the question but before the download, a bad signature only after the
  // download.
  struct {
    const char* Name;
    std::string Version, Url, Signature;
    UpdateOutcome Outcome;
    int Questions;
    bool PackageFetched;
  } cases[] = {
      {"the same version", "0.7.5.0", UpdaterTestPackageAddress, good, UpdateOutcome::NoNewerVersion, 0, false},
      {"an older version", "0.7.4.99", UpdaterTestPackageAddress, good, UpdateOutcome::NoNewerVersion, 0, false},
      {"no version number", "latest", UpdaterTestPackageAddress, good, UpdateOutcome::NoNewerVersion, 0, false},
      {"a plain http package", "0.8.0", "http://updates.test.example/tolk-0.8.0.pkg", good,
       UpdateOutcome::Refused, 1, false},
      {"a file package", "0.8.0", "file:///tmp/tolk.pkg", good, UpdateOutcome::Refused, 1, false},
      {"a wrong signature", "0.8.0", UpdaterTestPackageAddress, Sign(otherSigned), UpdateOutcome::Refused, 1,
       true},
      {"no signature", "0.8.0", UpdaterTestPackageAddress, "", UpdateOutcome::Refused, 1, true},
  };
  // A working updater is in place, so a wrongly started one would leave "launched.txt" for the
  // check at the end.
  InstallUpdater("Updater/");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    services_.Dialogs.Asked.clear();
    // The user agrees in every case, so a refusal can only come from the checks.
    services_.Dialogs.Answers = {platform::DialogResult::Yes};
    downloads_.Requests.clear();
    if (c.Signature.empty()) PublishFeed(c.Version, c.Url, "");
    else PublishFeed(c.Version, c.Url, c.Signature);
    if (c.Signature.empty()) {
      // A feed entry without its signature element at all.
      std::string& feed = downloads_.Files[UpdaterTestFeedAddress];
      // PublishFeed wrote an empty signature element on a line of its own, so the literal's length
      // covers exactly that line.
      feed.erase(feed.find("    <signature>"), std::string("    <signature></signature>\n").size());
    }
    EXPECT_EQ(LaunchUpdater(), c.Outcome);
    EXPECT_EQ(YesNoQuestions(), c.Questions);
    const bool fetched = std::count(downloads_.Requests.begin(), downloads_.Requests.end(), c.Url) > 0;
    EXPECT_EQ(fetched, c.PackageFetched);
    EXPECT_EQ(services_.Termination.Requests, 0);
    // A refused package must not stay on disk, even when it was downloaded.
    EXPECT_FALSE(folder_.Exists("Updater/Update.pkg"));
  }
  // Gives an updater started by mistake time to write its record before the check that there is
  // none.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(folder_.Exists("launched.txt"));
}

TEST_F(UpdaterTest, AFeedThatCannotBeReadOverHttpsSaysSo) {
  PublishFeed("0.8.0", UpdaterTestPackageAddress, Sign(package_));
  sysUpdateFeedURL = "http://updates.test.example/xml/versions.xml";
  // The same feed is offered at the http address too, so the failure comes from the scheme and not
  // from a missing entry; the empty request list shows it is refused before any fetch.
  downloads_.Files[sysUpdateFeedURL] = downloads_.Files[UpdaterTestFeedAddress];
  EXPECT_EQ(LaunchUpdater(), UpdateOutcome::CannotCheck);
  EXPECT_TRUE(downloads_.Requests.empty());
  sysUpdateFeedURL = "https://updates.test.example/missing.xml";
  EXPECT_EQ(LaunchUpdater(), UpdateOutcome::CannotCheck);
  ASSERT_EQ(services_.Dialogs.Asked.size(), 2u);
  EXPECT_EQ(services_.Dialogs.Asked[1].Text, "Cannot check for updates.");
  EXPECT_EQ(services_.Dialogs.Asked[1].Kind, platform::DialogKind::Error);
}

TEST_F(UpdaterTest, ANoDownloadsNothing) {
  PublishFeed("0.8.0", UpdaterTestPackageAddress, Sign(package_));
  services_.Dialogs.Answers = {platform::DialogResult::No};
  EXPECT_EQ(LaunchUpdater(), UpdateOutcome::Declined);
  EXPECT_EQ(downloads_.Requests, std::vector<std::string>{UpdaterTestFeedAddress});
}

TEST_F(UpdaterTest, WithoutAWindowTheQuestionIsLoggedNotAsked) {
  PublishFeed("0.8.0", UpdaterTestPackageAddress, Sign(package_));
  BackgroundHosting = true;
  // If the question were asked after all, the answer would be yes and the package address would
  // show up in the requests.
  services_.Dialogs.DefaultAnswer = platform::DialogResult::Yes;
  EXPECT_EQ(LaunchUpdater(), UpdateOutcome::Declined);
  EXPECT_TRUE(services_.Dialogs.Asked.empty());
  EXPECT_EQ(CountLogLines("Not asked without a window:"), 1);
  EXPECT_EQ(downloads_.Requests, std::vector<std::string>{UpdaterTestFeedAddress});
}

TEST_F(UpdaterTest, TheSimpleUpdateOpensThePatchPageOnly) {
  sysSimpleUpdate = true;
  // The setting holds backslashes, doubled here for C++, and the address opened must have forward
  // slashes.
  sysPatchURL = "https:\\\\updates.test.example\\patch\\";
  std::vector<std::string> opened;
  TUpdaterHooks hooks;
  // The hook takes the place of opening the address, so the test only records it; true reports
  // success.
  hooks.OpenAddress = [&](const std::string& address) {
    opened.push_back(address);
    return true;
  };
  EXPECT_EQ(LaunchUpdater(&hooks), UpdateOutcome::PatchPageOpened);
  EXPECT_EQ(opened, std::vector<std::string>{"https://updates.test.example/patch/"});
  EXPECT_TRUE(downloads_.Requests.empty());
  EXPECT_EQ(services_.Termination.Requests, 0);
}

// ---- The download layer itself ----

TEST_F(UpdaterTest, TheDownloadLayerRefusesEveryAddressButHttpsBeforeConnecting) {
  platform::CurlDownloads curl;
  for (const char* address : {"http://127.0.0.1:9/versions.xml", "file:///etc/hostname", "ftp://127.0.0.1/x",
                              "https:/", "", "HTTP://127.0.0.1:9/"}) {
    // The old content shows that a refused fetch empties the buffer, so a caller can't take
    // earlier bytes for the download.
    std::string bytes = "old", error;
    EXPECT_FALSE(curl.Fetch(address, 1024, bytes, error)) << address;
    EXPECT_TRUE(bytes.empty()) << address;
    EXPECT_EQ(error, "not an https address") << address;
  }
  // The scheme is matched without regard to case.
  EXPECT_TRUE(platform::IsHttpsAddress("HTTPS://a"));
}

TEST_F(UpdaterTest, TheDownloadLayerOpensItsLibraryAndReportsAFailedConnection) {
  // Port 9 of this machine answers no HTTPS: the library, opened on this first
  // use, tries and says why it failed.
  platform::CurlDownloads curl;
  std::string bytes = "old", error;
  EXPECT_FALSE(curl.Fetch("https://127.0.0.1:9/versions.xml", 1024, bytes, error));
  EXPECT_TRUE(bytes.empty());
  EXPECT_FALSE(error.empty());
  // Ruling out these two messages leaves an error from the connection attempt itself, so the
  // library was loaded and the address accepted.
  EXPECT_NE(error, "the download library could not start");
  EXPECT_NE(error, "not an https address");
}

}  // namespace
}  // namespace tolk::testing
