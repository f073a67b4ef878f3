// Tests of the online account link and the orders-status window, against a real database server on loopback.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/global_paths.h"
#include "core/log.h"
#include "core/not_built.h"
#include "definitions/factions.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "game/md5.h"
#include "game/online_link.h"
#include "game/online_status.h"
#include "game/thread_timer.h"
#include "platform/database.h"
#include "settings/settings.h"
#include "settings/stored_secrets.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using platform::DatabaseConnection;
using platform::DatabaseRow;
using platform::DatabaseValue;

// The test server's account and template database (scripts/db_server.sh).
constexpr const char* OnlineLinkDbUser = "tolk_test";
constexpr const char* OnlineLinkDbPassword = "tolk_test_pw";
constexpr const char* OnlineLinkTemplateDb = "tolk_test";
constexpr const char* OnlineLinkNoServer =
    "TOLK_TEST_DB_PORT is not set: the database cases need a server on loopback "
    "(scripts/test.sh starts one with scripts/db_server.sh)";

// An unset and an empty variable both mean that there is no server; the callers then skip their
// case instead of failing it.
std::optional<unsigned> OnlineLinkServerPort() {
  const char* text = std::getenv("TOLK_TEST_DB_PORT");
  if (!text || !*text) return std::nullopt;
  return static_cast<unsigned>(std::strtoul(text, nullptr, 10));
}

// This program's own database, made from the server's template tables, so
// that two test programs never meet in one table.
std::string OnlineLinkDbName() { return "tolk_test_" + std::to_string(getpid()); }

// The test server listens on loopback only and has no certificate: the
// connections of these tests run without TLS (one case checks that asking
// for verified TLS refuses such a server).
platform::DatabaseSettings OnlineLinkServerSettings(unsigned port, const std::string& database) {
  platform::DatabaseSettings settings;
  settings.host = "127.0.0.1";
  settings.port = port;
  settings.user = OnlineLinkDbUser;
  settings.password = OnlineLinkDbPassword;
  settings.database = database;
  settings.tls = false;
  return settings;
}

// An FTP server that answers: the reachability test passes.
class OnlineLinkFtpStandIn final : public TOnlineFtpClient {
 public:
  // With answers false, Connect fails and Connected stays false, which plays a server that cannot
  // be reached.
  explicit OnlineLinkFtpStandIn(bool answers) : answers_(answers) {}
  bool Connected() override { return connected_; }
  bool Connect() override {
    connected_ = answers_;
    return answers_;
  }
  bool Quit() override {
    connected_ = false;
    return true;
  }
  // The answers from here on are fixed, so that a test can look for them in the FTP log and in the
  // progress text.
  int StatusCode() override { return 221; }
  std::string LastResponse() override { return "221 Goodbye."; }
  std::string ErrorMessage() override { return "refused"; }
  std::string DirResult() override { return "/"; }
  int64_t SizeResult() override { return 1234; }
  int64_t ProgressCount() override { return 7; }
  int State() override { return 3; }

 private:
  bool answers_;
  bool connected_ = false;
};

// One account row as the fixture writes it.
struct OnlineLinkAccount {
  int32_t id = 0;
  std::string email;
  std::string password;  // the clear password; the row holds its digest
  // The game codes of the account, joined with '|', as in "ALPHA7|BRAVO9".
  std::string keyList;
  std::string realName = "Anna";
};

// The link switched on, with its settings pointed at this program's
// database on the test server, and an FTP server that answers.
class OnlineLinkTest : public testing::DemoGameTest {
 protected:
  // Builds a fresh database from the template and then points the program's settings at it.
  // Without a server it stops at once; googletest still calls TearDown then, which is why the
  // steps there check what was really set up.
  void SetUp() override {
    const std::optional<unsigned> port = OnlineLinkServerPort();
    if (!port) GTEST_SKIP() << OnlineLinkNoServer;
    port_ = *port;
    // The login writes ftp.log into the logs folder, and a remembered login goes into General.opt;
    // both must land in the temporary folder of the test.
    LogsFolder = Folder.Root + "Logs";
    SettingsFolder = Folder.Root + "Settings";
    Folder.Write("Logs/keep", "");
    Folder.Write("Settings/General.opt", "");
    ASSERT_TRUE(admin_.Connect(OnlineLinkServerSettings(port_, OnlineLinkTemplateDb))) << admin_.LastError();
    const std::string db = OnlineLinkDbName();
    // The name is made from the process number, which the system uses again; a database left by a
    // run that was cut off must go first.
    Admin("DROP DATABASE IF EXISTS " + db);
    // latin1 keeps one byte per character, so the texts with high bytes can be stored even though
    // they are not valid UTF-8.
    Admin("CREATE DATABASE " + db + " CHARACTER SET latin1");
    // LIKE takes over the columns and indexes of the template table but none of its rows, so every
    // test starts with empty tables.
    for (const char* table : {"tlk_user_list", "tlk_game_list", "tlk_ord_list"})
      Admin("CREATE TABLE " + db + "." + table + " LIKE " + OnlineLinkTemplateDb + "." + table);
    sysOnlineDbHost = "127.0.0.1";
    sysOnlineDbPort = static_cast<int32_t>(port_);
    sysOnlineDbUser = OnlineLinkDbUser;
    sysOnlineDbPassword = OnlineLinkDbPassword;
    sysOnlineDbName = db;
    sysOnlineDbTls = false;
    OnlineModule = true;
    // The maker of the FTP client is global and must be saved before it is replaced, or TearDown
    // could not put it back.
    savedFtp_ = MakeOnlineFtpClient;
    MakeOnlineFtpClient = [] { return std::make_unique<OnlineLinkFtpStandIn>(true); };
    ResetNotBuiltReports();
  }

  void TearDown() override {
    // The program's own link is closed before the database under it is dropped.
    FreeOnlineLink();
    // The switch is a global as well; the tests of the switched-off module expect to find it off.
    OnlineModule = false;
    // Empty when SetUp skipped the test before saving anything; the maker in place is then still
    // the right one.
    if (savedFtp_) MakeOnlineFtpClient = savedFtp_;
    if (admin_.Connected()) Admin("DROP DATABASE IF EXISTS " + OnlineLinkDbName());
    // Only some of the tests create a game.
    if (GameSim()) FreeGameSim();
  }

  // The values are bound to the question marks of the statement. A failure is recorded and ends
  // this helper only; the test that called it runs on.
  void Admin(const std::string& sql, std::vector<DatabaseValue> values = {}) {
    ASSERT_TRUE(admin_.Execute(sql, values)) << sql << ": " << admin_.LastError();
  }

  std::string Table(const char* table) const { return OnlineLinkDbName() + "." + table; }

  // Only the id, e-mail, password, real name and key list differ between accounts. The other
  // columns get fixed values, which the test of the account columns reads back one by one. The
  // password goes in as its MD5 digest.
  void AddAccount(const OnlineLinkAccount& account) {
    Admin("INSERT INTO " + Table("tlk_user_list") +
              " (user_id, user_active, user_email, user_password, user_regdate, user_lastvisit, user_timezone,"
              " user_lang, user_birthdate, user_realname, user_pseudo, user_playedgames, user_wingames,"
              " user_losedgames, user_country, user_level, user_key_list, user_last_connection)"
              " VALUES (?, 1, ?, ?, 45000.25, 45001.5, 1, 2, 30000, ?, 'pseudo', 10, 6, 4, 'FR', 3, ?, 0)",
          {int64_t{account.id}, account.email, MD5String(account.password), account.realName, account.keyList});
  }
  void AddGame(const std::string& keys) { Admin("INSERT INTO " + Table("tlk_game_list") + " (list_keys) VALUES (?)", {keys}); }
  void AddOrders(const std::string& key) { Admin("INSERT INTO " + Table("tlk_ord_list") + " (userkey) VALUES (?)", {key}); }

  // Every row of a table, in the order of its first column.
  std::vector<DatabaseRow> Rows(const char* table) {
    // The fixed order makes two readings comparable with == and lets a test pick a row by its
    // index: with accounts 1 and 2, index 1 is account 2.
    std::vector<DatabaseRow> rows;
    EXPECT_TRUE(admin_.Execute("SELECT * FROM " + Table(table) + " ORDER BY 1", {}, &rows)) << admin_.LastError();
    return rows;
  }
  // The three tables, whole: a statement that took a value for SQL would
  // have dropped one or changed rows it was not meant to touch.
  std::vector<std::vector<DatabaseRow>> AllTables() {
    return {Rows("tlk_user_list"), Rows("tlk_game_list"), Rows("tlk_ord_list")};
  }
  // A column name cannot be bound as a value, so it is put into the statement as text, while the
  // id is bound. Anything but exactly one matching row gives no value.
  std::optional<std::string> Column(int32_t userId, const char* column) {
    std::vector<DatabaseRow> rows;
    EXPECT_TRUE(admin_.Execute(std::string("SELECT ") + column + " FROM " + Table("tlk_user_list") + " WHERE user_id = ?",
                               std::vector<DatabaseValue>{int64_t{userId}}, &rows));
    if (rows.size() != 1) return std::nullopt;
    return rows[0][0];
  }

  testing::TempFolder Folder;
  unsigned port_ = 0;

 private:
  // A connection apart from the one under test, so the checks see what the server really holds and
  // still work when the program's link is gone.
  DatabaseConnection admin_;
  std::function<std::unique_ptr<TOnlineFtpClient>()> savedFtp_;
};

// Texts that would change a statement built by pasting them in.
struct OnlineLinkHostile {
  const char* name;
  std::string text;
};
std::vector<OnlineLinkHostile> OnlineLinkHostileTexts() {
  // Each text aims at another way of building a statement: quotes and backslashes at the end of a
  // string value, the wildcards at a LIKE, where "%_%" would match any text that is not empty. The
  // text with the NUL byte needs its length of 13 (6 + 1 + 5 + 1), or it would end after "before".
  return {
      {"single quote", "o'brien@example.org"},
      {"double quote", "say\"hello\"@example.org"},
      {"backslashes", "back\\slash\\'@example.org\\"},
      {"statement end and drop", "x'; DROP TABLE tlk_user_list; --"},
      {"always true", "' OR '1'='1"},
      {"double-quoted always true", "\" OR \"1\"=\"1"},
      {"nul byte", std::string("before\0after'", 13)},
      {"wildcards", "%_%"},
      {"very long", std::string(6000, 'q') + "'; DROP TABLE tlk_game_list; --"},
      {"high bytes", "caf\xE9\xA4\xA7@example.org"},
  };
}

// Every text serves as both e-mail and password of account 2, beside a plain account 1. Logging in
// must find account 2 by an exact match and change nothing in the three tables.
TEST_F(OnlineLinkTest, HostileEmailsAndPasswordsLogInOnlyTheirOwnAccountAndLeaveTheTablesWhole) {
  for (const OnlineLinkHostile& hostile : OnlineLinkHostileTexts()) {
    SCOPED_TRACE(hostile.name);
    // The login of the round before must not stay in force, nor may its rows.
    FreeOnlineLink();
    Admin("DELETE FROM " + Table("tlk_user_list"));
    AddAccount({1, "plain@example.org", "plain", "", "Plain"});
    AddAccount({2, hostile.text, hostile.text, "", "Hostile"});
    const auto before = AllTables();

    EXPECT_EQ(OnlineLogin(hostile.text, hostile.text, false), OnlineLoginResult::LoggedIn);
    ASSERT_NE(OnlineUser, nullptr);
    // A condition that matched every row would also take in the plain account, which has id 1.
    EXPECT_EQ(OnlineUser->UserID, 2);
    EXPECT_EQ(OnlineUser->Email, hostile.text);
    EXPECT_EQ(AllTables(), before);

    // The hostile text as the password of the plain account is only a wrong password.
    EXPECT_EQ(OnlineLogin("plain@example.org", hostile.text, false), OnlineLoginResult::BadPassword);
    // A wrong password leaves an account object behind, but an emptied one: it exists and its id
    // is 0.
    EXPECT_EQ(OnlineUser->UserID, 0);
    EXPECT_EQ(AllTables(), before);
  }
}

TEST_F(OnlineLinkTest, AnEmailThatMatchesNoRowIsNotRegisteredAndFreesTheLinks) {
  // One real account with the right password for the calls below, so a text that matched too much
  // would log in here instead of being unknown.
  AddAccount({1, "anna@example.org", "secret", ""});
  for (const OnlineLinkHostile& hostile : OnlineLinkHostileTexts()) {
    SCOPED_TRACE(hostile.name);
    // The questions pile up over the rounds; cleared, each round must show exactly one.
    Services.Dialogs.Questions.clear();
    EXPECT_EQ(OnlineLogin(hostile.text, "secret", false), OnlineLoginResult::NotRegistered);
    EXPECT_EQ(Services.Dialogs.Questions, std::vector<std::string>{"User email not registered !"});
    // An unknown e-mail frees both links, unlike a wrong password, which keeps them. The emptied
    // account object stays in both cases.
    EXPECT_EQ(OnlineSql, nullptr);
    EXPECT_EQ(OnlineFtp, nullptr);
    ASSERT_NE(OnlineUser, nullptr);
    EXPECT_EQ(OnlineUser->UserID, 0);
  }
  // Kind 1 leaves the interface where it was: no return to the main menu.
  EXPECT_EQ(testing::CountLogLines("TGameStatesHandler.ToState"), 0);
  EXPECT_EQ(Rows("tlk_user_list").size(), 1u);
}

TEST_F(OnlineLinkTest, ALoginReadsEveryColumnOfTheAccountRow) {
  AddAccount({7, "anna@example.org", "secret", "ALPHA7|BRAVO9", "Anna Berg"});
  // The login must succeed before OnlineUser is taken by reference, so a failure ends the test
  // here.
  ASSERT_EQ(OnlineLogin("anna@example.org", "secret", false), OnlineLoginResult::LoggedIn);
  const TTlkMultiPlayerUser& user = *OnlineUser;
  EXPECT_EQ(user.UserID, 7);
  EXPECT_TRUE(user.Active);
  EXPECT_EQ(user.PasswordHash, MD5String("secret"));
  EXPECT_DOUBLE_EQ(user.RegDate, 45000.25);
  EXPECT_DOUBLE_EQ(user.LastVisit, 45001.5);
  EXPECT_DOUBLE_EQ(user.TimeZone, 1);
  EXPECT_EQ(user.Lang, 2);
  EXPECT_DOUBLE_EQ(user.BirthDate, 30000);
  EXPECT_EQ(user.RealName, "Anna Berg");
  EXPECT_EQ(user.Pseudo, "pseudo");
  EXPECT_EQ(user.PlayedGames, 10);
  EXPECT_EQ(user.WinGames, 6);
  EXPECT_EQ(user.LosedGames, 4);
  EXPECT_EQ(user.Country, "FR");
  EXPECT_EQ(user.Level, 3);
  // The stored text "ALPHA7|BRAVO9" is cut at each '|'.
  EXPECT_EQ(user.KeyList, (std::vector<std::string>{"ALPHA7", "BRAVO9"}));
  // The database link stays, pinged every minute.
  ASSERT_NE(OnlineSql, nullptr);
  ASSERT_NE(OnlineSql->KeepAliveTimer, nullptr);
  EXPECT_EQ(OnlineSql->KeepAliveTimer->Interval(), 60000);
  EXPECT_TRUE(OnlineSql->KeepAliveTimer->Enabled());
  EXPECT_EQ(OnlineSql->Handle->Ping(), 0);
  // The timer's first tick comes at once; run here, on the main thread, it
  // pings the live server and reports nothing.
  int32_t ran = 0;
  // The tick is raised on another thread and carried out by this call. The loop asks up to 500
  // times with 2 ms between, about one second, and stops at the first tick that ran.
  for (int wait = 0; wait < 500 && ran == 0; ++wait) {
    ran = RunThreadTimerTicks();
    if (ran == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Exactly one: the next tick is due a minute later.
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(testing::CountLogLines("[Error"), 0);
  EXPECT_EQ(testing::CountLogLines("Attention your internet connection is slow"), 0);
}

TEST_F(OnlineLinkTest, ADigestIsNeverTakenForThePassword) {
  AddAccount({1, "anna@example.org", "secret", ""});
  const std::string digest = MD5String("secret");
  // Typed into the password box, the stored digest is just a wrong password.
  EXPECT_EQ(OnlineLogin("anna@example.org", digest, false), OnlineLoginResult::BadPassword);
  EXPECT_EQ(Services.Dialogs.Questions, std::vector<std::string>{"Incorrect Password !"});
  ASSERT_EQ(OnlineLogin("anna@example.org", "secret", false), OnlineLoginResult::LoggedIn);
  // Asked as a digest, it is refused too, even though it is the right one.
  EXPECT_FALSE(OnlineUser->CheckPassword(digest, true));
  EXPECT_TRUE(OnlineUser->CheckPassword("secret", false));

  struct Case {
    const char* name;
    std::string stored;
    bool matches;
  };
  // The stored digest must equal the computed one exactly: the same digits in capitals, one digit
  // fewer or one more do not match, and an empty stored value matches no password.
  const Case cases[] = {
      {"lowercase digest", digest, true},
      {"capital hex digits", "5EBE2294ECD0E0F08EAB7690D2A6EE69", false},
      {"31 digits", digest.substr(0, 31), false},
      {"33 digits", digest + "0", false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Checking a password uses the stored digest alone, so an account object filled by hand is
    // enough.
    TTlkMultiPlayerUser user;
    user.PasswordHash = c.stored;
    EXPECT_EQ(user.CheckPassword("secret", false), c.matches);
  }
}

TEST_F(OnlineLinkTest, RememberingALoginKeepsTheEmailButNeitherThePasswordNorItsDigest) {
  AddAccount({1, "anna@example.org", "s3cret'pw", ""});
  // A password remembered before is emptied too.
  RememberAccountLogin("old@example.org", "old password");
  ASSERT_EQ(OnlineLogin("anna@example.org", "s3cret'pw", true), OnlineLoginResult::LoggedIn);
  const std::string options = Folder.Read("Settings/General.opt");
  EXPECT_NE(options.find("anna@example.org"), std::string::npos);
  // Only the part before the quote is looked for, so the password would also be found if the quote
  // were written in another form.
  EXPECT_EQ(options.find("s3cret"), std::string::npos);
  EXPECT_EQ(options.find(MD5String("s3cret'pw")), std::string::npos);
  EXPECT_EQ(options.find("sealed:"), std::string::npos);
  EXPECT_EQ(MultiplayerPass, "");
  EXPECT_EQ(MultiplayerLogin, "anna@example.org");

  // A login without the box ticked writes nothing.
  Folder.Write("Settings/General.opt", "");
  ASSERT_EQ(OnlineLogin("anna@example.org", "s3cret'pw", false), OnlineLoginResult::LoggedIn);
  EXPECT_EQ(Folder.Read("Settings/General.opt"), "");

  // The logout empties the remembered login and frees the links.
  OnlineLogout();
  EXPECT_EQ(MultiplayerLogin, "");
  EXPECT_EQ(OnlineSql, nullptr);
  EXPECT_EQ(OnlineFtp, nullptr);
  EXPECT_EQ(Folder.Read("Settings/General.opt").find("anna@example.org"), std::string::npos);
}

TEST_F(OnlineLinkTest, OnlyAWholeGameCodeOfTheListIsAccepted) {
  AddGame("ALPHA7|BRAVO9");
  AddGame("CHARLIE3");
  // No account exists, so this login fails and frees its links. The lookup needs a link but no
  // user, and the next line therefore makes one directly.
  ASSERT_EQ(OnlineLogin("anna@example.org", "x", false), OnlineLoginResult::NotRegistered);
  OnlineSql = std::make_unique<TTlkSqlInterface>();
  ASSERT_TRUE(OnlineSql->Connected);
  struct Case {
    const char* code;
    bool found;
  };
  // A code counts only as a whole entry between the separators: not a part of one ("LPHA7"), not a
  // piece across two ("7|B"), not the whole list. "alpha7" and "ALPHA7 " would pass if the
  // decision were left to a MySQL comparison that ignores case and trailing blanks.
  const Case cases[] = {
      {"ALPHA7", true},   {"BRAVO9", true},   {"CHARLIE3", true},        {"ALPHA", false},
      {"LPHA7", false},   {"alpha7", false},  {"ALPHA7|BRAVO9", false},  {"7|B", false},
      {"", false},        {"A", false},       {"ALPHA7 ", false},        {"CHARLIE", false},
  };
  const auto before = AllTables();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(OnlineSql->FindGameKey(c.code), c.found);
  }
  for (const OnlineLinkHostile& hostile : OnlineLinkHostileTexts()) {
    SCOPED_TRACE(hostile.name);
    EXPECT_FALSE(OnlineSql->FindGameKey(hostile.text));
    EXPECT_EQ(AllTables(), before);
  }
  // A hostile code that is really in a game's list is found as it is.
  for (const OnlineLinkHostile& hostile : OnlineLinkHostileTexts()) {
    SCOPED_TRACE(hostile.name);
    AddGame("ZULU1|" + hostile.text);
    EXPECT_TRUE(OnlineSql->FindGameKey(hostile.text));
    // The games table grows in this loop, so only the accounts, entry 0 of the snapshot, can be
    // compared with the state before.
    EXPECT_EQ(Rows("tlk_user_list"), before[0]);
  }
  // The lookup goes through the program's link: without it no code is found.
  const std::unique_ptr<TTlkSqlInterface> kept = std::move(OnlineSql);
  EXPECT_FALSE(kept->FindGameKey("ALPHA7"));
}

TEST_F(OnlineLinkTest, AnAcceptedCodeJoinsTheAccountAndTheGameARefusedOneChangesNothing) {
  AddAccount({1, "anna@example.org", "secret", "ALPHA7"});
  // A second account, which must come out unchanged when the first one is saved.
  AddAccount({2, "bob@example.org", "other", "OLD1"});
  AddGame("ALPHA7|BRAVO9");
  TGameSim& game = CreateGameSim();
  ASSERT_EQ(OnlineLogin("anna@example.org", "secret", false), OnlineLoginResult::LoggedIn);

  const auto before = AllTables();
  // "BRAVO" is only the start of a code in the list. The refusal must leave the game, the account
  // and the tables as they were.
  EXPECT_FALSE(OnlineEnterCode(&game, "BRAVO"));
  EXPECT_EQ(Services.Dialogs.Questions, std::vector<std::string>{"Invalid Code !"});
  EXPECT_EQ(game.OnlineCode, "");
  EXPECT_EQ(AllTables(), before);

  // An accepted code ends up in three places: in the game, at the end of the account's key list,
  // and in the account's row on the server.
  EXPECT_TRUE(OnlineEnterCode(&game, "BRAVO9"));
  EXPECT_EQ(game.OnlineCode, "BRAVO9");
  EXPECT_EQ(OnlineUser->KeyList, (std::vector<std::string>{"ALPHA7", "BRAVO9"}));
  EXPECT_EQ(Column(1, "user_key_list"), "ALPHA7|BRAVO9");
  // The save writes the row, so columns that have nothing to do with the code are checked too.
  EXPECT_EQ(Column(1, "user_realname"), "Anna");
  EXPECT_EQ(Column(1, "user_password"), MD5String("secret"));
  EXPECT_EQ(Rows("tlk_user_list")[1], before[0][1]);  // Bob's row
}

TEST_F(OnlineLinkTest, AFailedLoginLeavesNoAccountThatACodeCouldBeSavedInto) {
  // A row with an empty e-mail: an emptied account record saved by e-mail
  // would be written over it.
  AddAccount({1, "", "whatever", "KEEP1"});
  AddAccount({2, "anna@example.org", "secret", ""});
  AddGame("ALPHA7");
  TGameSim& game = CreateGameSim();
  ASSERT_EQ(OnlineLogin("anna@example.org", "wrong", false), OnlineLoginResult::BadPassword);
  ASSERT_NE(OnlineSql, nullptr);  // a wrong password keeps the links
  // The links are still there and the code is valid, so only the missing login can be the reason
  // for the refusal below.
  const auto before = AllTables();
  EXPECT_FALSE(OnlineEnterCode(&game, "ALPHA7"));
  EXPECT_EQ(game.OnlineCode, "");
  EXPECT_EQ(AllTables(), before);
}

TEST_F(OnlineLinkTest, SavingWritesHostileFieldsAsDataToTheAccountsOwnRowOnly) {
  AddAccount({2, "bob@example.org", "other", "OLD1", "Bob"});
  for (const OnlineLinkHostile& hostile : OnlineLinkHostileTexts()) {
    SCOPED_TRACE(hostile.name);
    FreeOnlineLink();
    // Account 1 is made anew for every text, while account 2 stays through all rounds to show that
    // no save touches it.
    Admin("DELETE FROM " + Table("tlk_user_list") + " WHERE user_id = 1");
    AddAccount({1, hostile.text, "secret", "ALPHA7"});
    // The rows come in the order of the id, so index 1 is account 2.
    const DatabaseRow bob = Rows("tlk_user_list")[1];
    ASSERT_EQ(OnlineLogin(hostile.text, "secret", false), OnlineLoginResult::LoggedIn);
    OnlineUser->RealName = hostile.text;
    OnlineUser->Pseudo = hostile.text;
    OnlineUser->Country = hostile.text;
    // The key list is saved as one joined text, so the hostile text is tried inside a longer value
    // too.
    OnlineUser->KeyList = {"ALPHA7", hostile.text};
    OnlineUser->PlayedGames = 11;
    ASSERT_TRUE(OnlineUser->Save());

    const auto rows = Rows("tlk_user_list");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1], bob);
    EXPECT_EQ(Rows("tlk_game_list").size(), 0u);
    // A second account object reads the row back from the server, so the checks do not merely see
    // the fields set above. Finding the row by its hostile e-mail tests the lookup once more.
    TTlkMultiPlayerUser reread;
    ASSERT_TRUE(reread.LoadByEmail(hostile.text));
    EXPECT_EQ(reread.UserID, 1);
    EXPECT_EQ(reread.RealName, hostile.text);
    EXPECT_EQ(reread.Pseudo, hostile.text);
    EXPECT_EQ(reread.Country, hostile.text);
    // The row was inserted with 10, so 11 proves that the save reached it.
    EXPECT_EQ(reread.PlayedGames, 11);
    EXPECT_EQ(reread.PasswordHash, MD5String("secret"));
  }
}

TEST_F(OnlineLinkTest, AnEmptyKeyListIsSavedAsAnEmptyTextAndTheVisitAsNow) {
  AddAccount({1, "anna@example.org", "secret", "ALPHA7"});
  ASSERT_EQ(OnlineLogin("anna@example.org", "secret", false), OnlineLoginResult::LoggedIn);
  OnlineUser->KeyList.clear();
  ASSERT_TRUE(OnlineUser->Save());
  EXPECT_EQ(Column(1, "user_key_list"), "");
  // The test clock reads 2026-01-02 13:04:05: day 46024 from 1899-12-30.
  const double expected = 46024 + (13 * 3600 + 4 * 60 + 5) / 86400.0;
  // The tolerance of a millionth of a day is a little under a tenth of a second. A missing value
  // counts as 0 and fails the comparison instead of throwing.
  EXPECT_NEAR(std::stod(Column(1, "user_last_connection").value_or("0")), expected, 1e-6);
  // std::get throws if the value holds another type, so this also shows that an empty list is
  // bound as a text and not as NULL.
  EXPECT_EQ(std::get<std::string>(OnlineUser->ColumnValue(18)), "");
}

TEST_F(OnlineLinkTest, HostileUserKeysFindOnlyTheirOwnOrders) {
  AddOrders("KEY-ONE");
  // The orders are looked up over the link alone; no login is needed.
  OnlineSql = std::make_unique<TTlkSqlInterface>();
  ASSERT_TRUE(OnlineSql->Connected);
  for (const OnlineLinkHostile& hostile : OnlineLinkHostileTexts()) {
    SCOPED_TRACE(hostile.name);
    const auto before = AllTables();
    // Asked before its own row exists, each text must find nothing, although KEY-ONE and the texts
    // of earlier rounds are in the table.
    EXPECT_FALSE(OnlineSql->HasOrders(hostile.text));
    EXPECT_EQ(AllTables(), before);
    AddOrders(hostile.text);
    // The same text, now stored, must be found, so the refusal before was not due to a text the
    // lookup cannot handle.
    EXPECT_TRUE(OnlineSql->HasOrders(hostile.text));
  }
  EXPECT_TRUE(OnlineSql->HasOrders("KEY-ONE"));
  EXPECT_FALSE(OnlineSql->HasOrders("KEY-TWO"));
}

TEST_F(OnlineLinkTest, AServerThatRefusesTheConnectionFailsTheLoginWithAnErrorLine) {
  struct Case {
    const char* name;
    // Changes the one setting the case is about; the others stay those of a connection that works.
    std::function<void()> set;
    const char* logged;
  };
  const Case cases[] = {
      {"wrong password", [] { sysOnlineDbPassword = "not the password"; }, "Error 1045 : Access denied"},
      {"no such database", [] { sysOnlineDbName = "tolk_nothing_here"; }, "Error 1044 : Access denied"},
      // The test server has no certificate: asking for verified TLS must refuse it, not fall back to clear text.
      {"verified TLS asked", [] { sysOnlineDbTls = true; }, "Error 2026"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Kept so that each case starts from working settings again. The checks below do not end the
    // test, so the values are always put back.
    const std::string keepPassword = sysOnlineDbPassword, keepName = sysOnlineDbName;
    c.set();
    // The counts below are for this case alone, so the lines of the cases before must go.
    ResetLogger();
    EXPECT_EQ(OnlineLogin("anna@example.org", "secret", false), OnlineLoginResult::NoServer);
    // Two lines are expected, each once: the error the client library gave and the general one
    // that no server answered.
    EXPECT_EQ(testing::CountLogLines(c.logged), 1);
    EXPECT_EQ(testing::CountLogLines("No response from the server !"), 1);
    EXPECT_EQ(OnlineSql, nullptr);
    EXPECT_EQ(OnlineFtp, nullptr);
    // A server that refuses fails the login but does not ask the program to end.
    EXPECT_EQ(Services.Termination.Requests, 0);
    sysOnlineDbPassword = keepPassword;
    sysOnlineDbName = keepName;
    sysOnlineDbTls = false;
  }
}

TEST_F(OnlineLinkTest, AnFtpServerThatDoesNotAnswerFailsTheLoginAndTheLogTellsTheClientsSteps) {
  AddAccount({1, "anna@example.org", "secret", ""});
  // The database and the account are in order, so only the FTP client can make this login fail.
  MakeOnlineFtpClient = [] { return std::make_unique<OnlineLinkFtpStandIn>(false); };
  EXPECT_EQ(OnlineLogin("anna@example.org", "secret", false), OnlineLoginResult::NoServer);
  // The database link is given up too when the FTP test fails: a login needs both.
  EXPECT_EQ(OnlineSql, nullptr);
  const std::string log = Folder.Read("Logs/ftp.log");
  EXPECT_NE(log.find(": !! Client Created\r\n"), std::string::npos);
  EXPECT_NE(log.find(": !! Client Init Done\r\n"), std::string::npos);

  MakeOnlineFtpClient = [] { return std::make_unique<OnlineLinkFtpStandIn>(true); };
  ASSERT_EQ(OnlineLogin("anna@example.org", "secret", false), OnlineLoginResult::LoggedIn);
  ASSERT_NE(OnlineFtp, nullptr);
  // Reachable keeps the outcome of the test even though the connection was closed after it.
  EXPECT_TRUE(OnlineFtp->Reachable);
  EXPECT_FALSE(OnlineFtp->Client->Connected());  // it quit after the test
  EXPECT_EQ(OnlineFtp->Client->Password, "quillpen");
  OnlineFtp->RequestDone(22, 0);
  OnlineFtp->RequestDone(17, 0);
  OnlineFtp->RequestDone(7, 0x10000);  // high bits only: no error
  // An error code other than 0 in the low bits is logged with the client's own error text, here
  // "refused".
  OnlineFtp->RequestDone(4, 5);
  const std::string steps = Folder.Read("Logs/ftp.log");
  EXPECT_NE(steps.find("-> Request 22 Done.\r\n"), std::string::npos);
  EXPECT_NE(steps.find("-> LastResponse was : '221 Goodbye.'\r\n"), std::string::npos);
  EXPECT_NE(steps.find("-> Directory is \"/\"\r\n"), std::string::npos);
  EXPECT_NE(steps.find("-> File size is 1234 bytes\r\n"), std::string::npos);
  EXPECT_NE(steps.find("Error = 5 (refused)\r\n"), std::string::npos);
  EXPECT_EQ(OnlineFtp->ProgressText, "7");

  // A log that cannot be written ends the attempt as an unreached server.
  FreeOnlineLink();
  LogsFolder = Folder.Root + "NoSuchFolder";
  EXPECT_EQ(OnlineLogin("anna@example.org", "secret", false), OnlineLoginResult::NoServer);
  EXPECT_EQ(testing::CountLogLines("Cannot write the FTP log"), 1);
}

// Does without the server and the settings of the link tests, so these cases run on any machine.
class OnlineLinkOffTest : public testing::DemoGameTest {
 protected:
  ~OnlineLinkOffTest() override { FreeGameSim(); }
};

TEST_F(OnlineLinkOffTest, WithTheModuleOffNothingOfTheLinkRuns) {
  testing::TempFolder folder;
  SettingsFolder = folder.Root + "Settings";
  folder.Write("Settings/General.opt", "");
  // The case rests on the module being off from the start; a test that left it on would make the
  // results below meaningless.
  ASSERT_FALSE(OnlineModule);
  TGameSim& game = CreateGameSim();
  // Asks to remember the login as well, so the empty options file below shows that the switch is
  // looked at before anything is stored.
  EXPECT_EQ(OnlineLogin("anna@example.org", "secret", true), OnlineLoginResult::ModuleOff);
  EXPECT_FALSE(OnlineEnterCode(&game, "ALPHA7"));
  // With nothing to free, the logout must also leave the options file unwritten.
  OnlineLogout();
  EXPECT_EQ(OnlineSql, nullptr);
  EXPECT_EQ(OnlineFtp, nullptr);
  EXPECT_EQ(OnlineUser, nullptr);
  EXPECT_EQ(CreateOnlineStatusWindow(), nullptr);
  EXPECT_EQ(testing::CountLogLines("Initializing MySQL DLL"), 0);
  EXPECT_EQ(folder.Read("Settings/General.opt"), "");
  EXPECT_EQ(game.OnlineCode, "");
}

TEST(OnlineLinkLibraryTest, AMissingClientLibraryFailsTheLoginWithAnErrorLineAndTheProgramGoesOn) {
  // This test has no fixture, so it brings its own services, which also count the requests to end
  // the program.
  testing::ServiceScope services;
  testing::TempFolder folder;
  ResetSettingsToDefaults();
  // The list of library names is global to the platform layer; it is kept here and put back at the
  // end for the tests that need the real client.
  const std::vector<std::string> names = platform::DatabaseLibraryNames;
  platform::DatabaseLibraryNames = {"libtolk-no-such-client.so.9"};
  OnlineModule = true;
  EXPECT_EQ(OnlineLogin("anna@example.org", "secret", false), OnlineLoginResult::NoServer);
  // Both parts must stand in the same line. The wording is matched exactly as the program writes
  // it.
  EXPECT_EQ(testing::CountLogLinesWith({"failed ro initialize libmysql.dll", "libtolk-no-such-client"}), 1);
  EXPECT_EQ(services.Termination.Requests, 0);
  EXPECT_EQ(OnlineSql, nullptr);
  OnlineModule = false;
  FreeOnlineLink();
  platform::DatabaseLibraryNames = names;
  ResetSettingsToDefaults();
}

// ---- The orders-status window ----

// A demo game whose factions play under online accounts: the first is the
// local player's; the game has as many factions as the case asks, made from
// the demo's four faction definitions in turn.
class OnlineStatusTest : public testing::DemoGameTest {
 protected:
  OnlineStatusTest() : game_(CreateGameSim()) {}
  ~OnlineStatusTest() override {
    // The link goes before the game here, too, and needs no check: a case without a server has
    // none.
    FreeOnlineLink();
    FreeGameSim();
  }

  // The definitions are used in turn, so with four of them faction 4 has definition 0 again.
  // Faction 0 is the local player's, and each faction i gets the online key "KEYi".
  void MakeFactions(int count) {
    for (int i = 0; i < count; ++i) {
      std::unique_ptr<TFaction> faction = TFaction::Create(game_.Factions, i % FactionDefs->Count());
      ASSERT_NE(faction, nullptr);
      faction->TextSlots[TFaction::TextOnlineKey] = "KEY" + std::to_string(i);
      faction->SetLocalPlayerFaction(i == 0);
      game_.Factions->AddFaction(std::move(faction));
    }
    // Without this mark the first update of the window switches it off instead of filling it.
    game_.OnlineGame = true;
  }
  TFaction& Faction(int index) { return *game_.Factions->GetFaction(index); }
  // Uses the same remainder as MakeFactions, so it gives the name expected for the faction at that
  // index.
  std::string DefName(int index) { return FactionDefs->Get(index % FactionDefs->Count())->Name; }

  TGameSim& game_;
};

TEST_F(OnlineStatusTest, TheLightsShowWhoseOrdersTheServerHolds) {
  const std::optional<unsigned> port = OnlineLinkServerPort();
  if (!port) GTEST_SKIP() << OnlineLinkNoServer;
  MakeFactions(4);
  // An empty key takes faction 2 out of the window, so the rows no longer run level with the
  // faction indexes.
  Faction(2).TextSlots[TFaction::TextOnlineKey] = "";  // not played online: not listed
  // The server: the orders of KEY1 and KEY3 are in, and of the local player's KEY0.
  DatabaseConnection admin;
  ASSERT_TRUE(admin.Connect(OnlineLinkServerSettings(*port, OnlineLinkTemplateDb))) << admin.LastError();
  // A name of its own beside the one the link tests use, as both kinds of test run in the same
  // process.
  const std::string db = OnlineLinkDbName() + "_status";
  ASSERT_TRUE(admin.Execute("DROP DATABASE IF EXISTS " + db, {}));
  ASSERT_TRUE(admin.Execute("CREATE DATABASE " + db, {}));
  ASSERT_TRUE(admin.Execute("CREATE TABLE " + db + ".tlk_ord_list LIKE tolk_test.tlk_ord_list", {}));
  for (const char* key : {"KEY0", "KEY1", "KEY3"})
    ASSERT_TRUE(admin.Execute("INSERT INTO " + db + ".tlk_ord_list (userkey) VALUES (?)",
                              std::vector<DatabaseValue>{std::string(key)}));
  sysOnlineDbHost = "127.0.0.1";
  sysOnlineDbPort = static_cast<int32_t>(*port);
  sysOnlineDbUser = OnlineLinkDbUser;
  sysOnlineDbPassword = OnlineLinkDbPassword;
  sysOnlineDbName = db;
  sysOnlineDbTls = false;
  OnlineSql = std::make_unique<TTlkSqlInterface>();
  ASSERT_TRUE(OnlineSql->Connected);

  TGUIMultiplayerStatus window;
  // Refresh asks the server for each opponent's orders, sets the marks on the factions and shows
  // them. Update, used further down, only shows the marks already set.
  window.Refresh(&game_);
  EXPECT_FALSE(Faction(0).HasOrdersOnline());  // the local player's own mark is not asked
  EXPECT_TRUE(Faction(1).HasOrdersOnline());
  EXPECT_FALSE(Faction(2).HasOrdersOnline());
  EXPECT_TRUE(Faction(3).HasOrdersOnline());
  EXPECT_EQ(window.Names[0], DefName(0));
  EXPECT_EQ(window.Banners[0], Faction(0).GetBannerImage());
  EXPECT_EQ(window.Names[1], DefName(1));
  EXPECT_EQ(window.Lights[1], "Light ON.png");
  // Faction 2 is skipped without leaving a gap, so faction 3 moves up into row 2.
  EXPECT_EQ(window.Names[2], DefName(3));
  EXPECT_EQ(window.Lights[2], "Light ON.png");
  // The window's entries are numbered by kind: 646 + row for the banners, 654 + row for the names,
  // 661 + row for the lights. The lights begin with row 1, so entry 662 is that of the first
  // opponent.
  EXPECT_EQ(window.Entry(646 + 2), Faction(3).GetBannerImage());
  EXPECT_EQ(window.Entry(654 + 2), DefName(3));
  EXPECT_EQ(window.Entry(662), "Light ON.png");
  EXPECT_TRUE(window.IsHostVisible);
  EXPECT_TRUE(window.StatusVisible);
  EXPECT_FALSE(window.TextVisible);

  // The orders of KEY1 are taken back on the server: its light goes off.
  ASSERT_TRUE(admin.Execute("DELETE FROM " + db + ".tlk_ord_list WHERE userkey = 'KEY1'", {}));
  // A second refresh must also clear a mark set before, not only add new ones.
  window.Refresh(&game_);
  EXPECT_EQ(window.Lights[1], "Light OFF.png");
  EXPECT_EQ(window.Lights[2], "Light ON.png");

  // Without a database link every light is off.
  OnlineSql.reset();
  window.Refresh(&game_);
  EXPECT_EQ(window.Lights[1], "Light OFF.png");
  EXPECT_EQ(window.Lights[2], "Light OFF.png");
  EXPECT_TRUE(admin.Execute("DROP DATABASE " + db, {}));
}

TEST_F(OnlineStatusTest, OnlyTheFirstSevenOpponentsInListOrderAreShown) {
  MakeFactions(10);  // the local player and nine opponents
  // Opponents 7 and 8 are marked on either side of the limit: 7 fills the last row, and 8 must not
  // appear.
  for (int i = 1; i < 10; ++i) Faction(i).SetOrdersOnline(i == 7 || i == 8);
  TGUIMultiplayerStatus window;
  window.Update(&game_);
  // Row 0 is the local player's and has no light. With nine opponents from four definitions the
  // names repeat, so the lights help to tell the rows apart.
  for (int row = 1; row < TGUIMultiplayerStatus::RowCount; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(window.Names[row], DefName(row));
    EXPECT_EQ(window.Lights[row], row == 7 ? "Light ON.png" : "Light OFF.png");
  }
  // Entry 661 is the last name (654 + 7) and 662 the first light, so this pair checks the border
  // between the two kinds. Entry 668 is the last light, and 669 lies past the end and is empty.
  EXPECT_EQ(window.Entry(661), DefName(7));
  EXPECT_EQ(window.Entry(662), "Light OFF.png");
  EXPECT_EQ(window.Entry(668), "Light ON.png");
  EXPECT_EQ(window.Entry(669), "");
}

TEST_F(OnlineStatusTest, TheWindowCollapsesFromOffsetMinus185AndSlidesOnceUntilDone) {
  MakeFactions(2);
  struct Case {
    int32_t offset;
    bool collapsed;
  };
  // The two middle offsets lie on either side of the limit: -184 is still open, -185 is collapsed.
  for (const Case c : {Case{0, false}, Case{-184, false}, Case{-185, true}, Case{-300, true}}) {
    SCOPED_TRACE(c.offset);
    // A new window for each offset, so nothing filled in by an earlier case can remain.
    TGUIMultiplayerStatus window;
    window.Offset = c.offset;
    window.Update(&game_);
    EXPECT_EQ(window.Collapsed, c.collapsed);
    EXPECT_EQ(window.TextVisible, c.collapsed);
    EXPECT_EQ(window.IsHostVisible, !c.collapsed);
    EXPECT_EQ(window.StatusVisible, !c.collapsed);
    EXPECT_TRUE(window.MoveBound);
    // A collapsed window does not fill its rows; it shows the text in place of the status.
    EXPECT_EQ(window.Names[1].empty(), c.collapsed);
  }
  TGUIMultiplayerStatus window;
  // An open window slides towards the collapsed side, with a step of -2, and locks further moves.
  window.ToggleSlide();
  EXPECT_EQ(window.SlideStep, -2);
  EXPECT_EQ(window.Sliding, 1);
  EXPECT_TRUE(window.MoveLocked);
  // Moves the window partway, as a running slide would, before the second call.
  window.Offset = -10;
  window.ToggleSlide();  // a slide is under way: nothing changes
  EXPECT_EQ(window.SlideStep, -2);
  TGUIMultiplayerStatus slid;
  // From the collapsed position the slide goes the other way, with a step of +2.
  slid.Offset = -185;
  slid.ToggleSlide();
  EXPECT_EQ(slid.SlideStep, 2);
}

TEST_F(OnlineStatusTest, AGameThatIsNotOnlineSwitchesTheWindowOffAtItsFirstUpdate) {
  MakeFactions(3);
  // MakeFactions marks the game as online, so the mark has to be taken off after it.
  game_.OnlineGame = false;
  // The reports and the log are cleared after the setup, so the one line counted below comes from
  // the update.
  ResetNotBuiltReports();
  ResetLogger();
  TGUIMultiplayerStatus window;
  window.Update(&game_);
  EXPECT_EQ(testing::CountLogLines("TGameStatesHandler.SetMPStatusWin"), 1);
  // For an online game the same call binds the move; here the update ends before that and before
  // any row is filled, the local player's included.
  EXPECT_FALSE(window.MoveBound);
  EXPECT_EQ(window.Names[0], "");
  EXPECT_EQ(window.Names[1], "");
}

}  // namespace
}  // namespace tolk
