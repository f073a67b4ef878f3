// Tests that the player's password and the account password never reach "General.opt" in clear.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "core/file_parser.h"
#include "core/global_paths.h"
#include "platform/files.h"
#include "settings/settings.h"
#include "settings/stored_secrets.h"
#include "support/test_services.h"

namespace tolk {
namespace {

// Stores passwords through the settings code, then reads General.opt as raw bytes to see what
// reached the disk, and checks that the stored forms still work. The fixture gives each test its
// own option file and points XDG_CONFIG_HOME into the scratch folder, so the account key is made
// there and not in the real user's configuration.
class StoredSecretsTest : public ::testing::Test {
 protected:
  // Config is built from Temp.NativeRoot, so Temp must stay declared before it. Destruction runs
  // the other way round: the variable is restored before the folder is removed.
  StoredSecretsTest() : Config("XDG_CONFIG_HOME", Temp.NativeRoot + "/config") {
    SettingsFolder = Temp.Root + "Settings";
    Temp.Write("Settings/General.opt", "// the player's choices\r\nLanguage        = 1\r\n");
    TFileParser::Reset();
  }
  ~StoredSecretsTest() override {
    SettingsFolder.clear();
    ResetSettingsToDefaults();
    TFileParser::Reset();
  }
  testing::ServiceScope Services;
  testing::TempFolder Temp;
  testing::ScopedEnv Config;
};

TEST_F(StoredSecretsTest, PlayerPasswordIsKeptAsASaltedHash) {
  SetPlayerPassword("Marengo 1800");
  const std::string file = Temp.Read("Settings/General.opt");
  EXPECT_EQ(file.find("Marengo"), std::string::npos);
  EXPECT_NE(file.find(TFileParser::FormatLine("Password", Password, false) + "\r\n"), std::string::npos);
  EXPECT_EQ(Password.substr(0, 5), "hash:");
  EXPECT_EQ(file.find('$'), std::string::npos);  // no "$" for the alias reader to take
  // The line written by the constructor must survive, padding included, when the password is added
  // to the file.
  EXPECT_NE(file.find("Language        = 1\r\n"), std::string::npos);

  // The stored form reads back through the option files and still checks.
  const std::string stored = TFileParser::ReadValue(SettingsFolder + "\\General.opt", "Password", "", true);
  EXPECT_EQ(stored, Password);
  EXPECT_TRUE(PlayerPasswordMatches(stored, "Marengo 1800"));
  EXPECT_FALSE(PlayerPasswordMatches(stored, "marengo 1800"));
  EXPECT_FALSE(PlayerPasswordMatches(stored, ""));
  // Salted: the same password never gives the same text twice.
  EXPECT_NE(HashPlayerPassword("Marengo 1800"), stored);

  // An empty stored text accepts only an empty password, and a text without "hash:" is compared as
  // it stands. With the prefix but no valid hash after it, nothing matches, not even an empty
  // password.
  struct Case {
    std::string stored, typed;
    bool matches;
  } cases[] = {
      {"", "", true}, {"", "x", false}, {"old clear", "old clear", true}, {"hash:zz", "zz", false},
      {"hash:", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(PlayerPasswordMatches(c.stored, c.typed), c.matches) << c.stored;
}

TEST_F(StoredSecretsTest, AccountPasswordIsSealedWithTheUsersOwnKey) {
  // The '|' inside the password must survive the sealing and unsealing.
  RememberAccountLogin("anna", "s3cret|pass");
  const std::string file = Temp.Read("Settings/General.opt");
  EXPECT_EQ(file.find("s3cret"), std::string::npos);
  EXPECT_NE(file.find(TFileParser::FormatLine("MultiplayerLogin", "anna", false)), std::string::npos);
  EXPECT_EQ(UnsealAccountPassword(MultiplayerPass), "s3cret|pass");

  struct stat info {};
  ASSERT_EQ(stat((Temp.NativeRoot + "/config/Tolk/account.key").c_str(), &info), 0);
  // The mask drops the file type bits and leaves the permissions: reading and writing for the
  // owner, nothing for others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // Another user's key cannot open it; damaged texts give nothing.
  testing::ScopedEnv otherUser("XDG_CONFIG_HOME", Temp.NativeRoot + "/other");
  // The sealed text is unchanged; only the configuration folder differs, and the key in the first
  // one is out of reach. The result is an empty text rather than an error.
  EXPECT_EQ(UnsealAccountPassword(MultiplayerPass), "");
  EXPECT_EQ(UnsealAccountPassword("sealed:00"), "");
  EXPECT_EQ(UnsealAccountPassword("sealed:not hex"), "");
  // Without the "sealed:" prefix a text comes back as it is, whichever key is in force.
  EXPECT_EQ(UnsealAccountPassword("old clear"), "old clear");
}

}  // namespace
}  // namespace tolk
