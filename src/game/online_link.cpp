// The online account link: the account database, the logged-in account, the FTP reachability test and the login, code and logout buttons.
#include "game/online_link.h"

#include <charconv>
#include <cmath>
#include <utility>

#include "core/global_paths.h"
#include "core/log.h"
#include "core/message_dialog.h"
#include "core/not_built.h"
#include "game/game_sim.h"
#include "game/game_sim_links.h"
#include "game/md5.h"
#include "game/thread_timer.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "settings/settings.h"
#include "settings/stored_secrets.h"

namespace tolk {

// Logs a player into an online account kept in a database, and lets him add game codes to it.
// OnlineLogin creates the shared objects on demand, checks the database connection first and the
// FTP server second, then loads the account row and compares the password. OnlineEnterCode relies
// on the account and database link that a successful login leaves behind. The account reads and
// writes its row through the shared OnlineSql, so that object must exist before a load or save can
// work. MultiplayerFailure and OnlineLogout drop both links and leave a cleared account, whose
// UserID of 0 means that no one is logged in.
bool OnlineModule = false;

std::unique_ptr<TTlkSqlInterface> OnlineSql;
std::unique_ptr<TTlkFtpInterface> OnlineFtp;
std::unique_ptr<TTlkMultiPlayerUser> OnlineUser;

namespace {

constexpr int32_t KeepAliveInterval = 60000;
// Below this a ping answer tells of a slow connection.
constexpr int SlowPingAnswer = -1001;

// The current local date and time as a day number from 1899-12-30, the
// fraction of the day after the point.
double NowAsDayNumber() {
  // The clock is read once, so the date and the time of day belong to the same moment even around
  // midnight.
  const platform::LocalTime now = platform::GetClock().Now();
  // Days from 1970-01-01 of a civil date (proleptic Gregorian).
  const int year = now.Month <= 2 ? now.Year - 1 : now.Year;
  // Rounds down for negative years too, so that yearOfEra stays within 0 to 399.
  const int era = (year >= 0 ? year : year - 399) / 400;
  const int yearOfEra = year - era * 400;
  const int monthFromMarch = now.Month > 2 ? now.Month - 3 : now.Month + 9;
  // Years are counted from March, which puts the leap day at the very end. The formula gives the
  // days before a month: 0 for March, 31 for April, 61 for May.
  const int dayOfYear = (153 * monthFromMarch + 2) / 5 + now.Day - 1;
  const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // Example for 1 January 1970: year 1969, era 4, yearOfEra 369, dayOfYear 306, dayOfEra 135080; 4
  // * 146097 + 135080 - 719468 = 0. With the offset below, the day number is 25569, and noon adds
  // 0.5.
  const int64_t daysFrom1970 = int64_t{era} * 146097 + dayOfEra - 719468;
  constexpr int64_t DaysFrom1899To1970 = 25569;
  const double dayFraction =
      (now.Hour * 3600000.0 + now.Minute * 60000.0 + now.Second * 1000.0 + now.Millisecond) / 86400000.0;
  return static_cast<double>(daysFrom1970 + DaysFrom1899To1970) + dayFraction;
}

std::string TwoDigits(int value) {
  std::string text = std::to_string(value);
  return text.size() < 2 ? "0" + text : text;
}

// The date and time of a log line: "dd/mm/yyyy hh:mm:ss".
std::string NowAsText() {
  const platform::LocalTime now = platform::GetClock().Now();
  return TwoDigits(now.Day) + "/" + TwoDigits(now.Month) + "/" + std::to_string(now.Year) + " " +
         TwoDigits(now.Hour) + ":" + TwoDigits(now.Minute) + ":" + TwoDigits(now.Second);
}

// The whole text must be one number that fits 32 bits: empty text, spaces, trailing characters and
// overflow all give false. On false, value may already have changed ("12x" stores 12), so callers
// must not use it then.
bool ParseInteger(const std::string& text, int32_t& value) {
  const char* first = text.data();
  const char* last = first + text.size();
  // std::from_chars takes a minus sign but no plus sign, so a leading plus is stepped over here.
  if (first != last && *first == '+') ++first;
  const auto [end, error] = std::from_chars(first, last, value);
  return error == std::errc() && end == last && first != last;
}

bool ParseFloat(const std::string& text, double& value) {
  const char* first = text.data();
  const char* last = first + text.size();
  const auto [end, error] = std::from_chars(first, last, value);
  // std::from_chars also reads "inf" and "nan"; the last test refuses them, so that only finite
  // numbers reach the account.
  return error == std::errc() && end == last && first != last && std::isfinite(value);
}

// Empty text gives no codes at all, but empty parts between bars are kept: "A||B" gives "A", ""
// and "B". JoinKeyList puts the same text together again.
std::vector<std::string> SplitKeyList(const std::string& text) {
  std::vector<std::string> codes;
  if (text.empty()) return codes;
  size_t start = 0;
  for (;;) {
    const size_t bar = text.find('|', start);
    codes.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return codes;
}

std::string JoinKeyList(const std::vector<std::string>& codes) {
  std::string text;
  for (size_t i = 0; i < codes.size(); ++i) {
    if (i > 0) text += '|';
    text += codes[i];
  }
  return text;
}

// The column list of the account table, in its order, for the statements.
std::string AccountColumns(int count, const char* separator) {
  // Used with ", " this gives the SELECT list; the count lets the caller leave out columns at the
  // end of the table.
  std::string text;
  for (int column = 0; column < count; ++column) {
    if (column > 0) text += separator;
    text += TTlkMultiPlayerUser::ColumnNames[column];
  }
  return text;
}

// The FTP client of a program without one: it reaches nothing.
class MissingFtpClient final : public TOnlineFtpClient {
 public:
  bool Connected() override { return false; }
  bool Connect() override {
    TOLK_NOT_BUILT("TFtpClient.Connect");
    return false;
  }
  bool Quit() override { return false; }
  int StatusCode() override { return 0; }
  std::string LastResponse() override { return ""; }
  std::string ErrorMessage() override { return ""; }
  std::string DirResult() override { return ""; }
  int64_t SizeResult() override { return 0; }
  int64_t ProgressCount() override { return 0; }
  int State() override { return 0; }
};

}  // namespace

// With this default client Connect fails, so TTlkFtpInterface stays unreachable and OnlineLogin
// ends with NoServer. Another client has to be set here before the FTP object is made, because the
// constructor calls this function once.
std::function<std::unique_ptr<TOnlineFtpClient>()> MakeOnlineFtpClient = [] {
  return std::unique_ptr<TOnlineFtpClient>(std::make_unique<MissingFtpClient>());
};

platform::DatabaseSettings OnlineDatabaseSettings() {
  platform::DatabaseSettings settings;
  settings.host = sysOnlineDbHost;
  // A zero or negative setting becomes 0; converting a negative number straight to unsigned would
  // give a huge port.
  settings.port = sysOnlineDbPort > 0 ? static_cast<unsigned>(sysOnlineDbPort) : 0;
  settings.user = sysOnlineDbUser;
  settings.password = sysOnlineDbPassword;
  settings.database = sysOnlineDbName;
  settings.socket = sysOnlineDbSocket;
  settings.tls = sysOnlineDbTls;
  settings.tlsCa = sysOnlineDbTlsCa;
  settings.compress = true;
  return settings;
}

// ---- TTlkSqlInterface ----

TTlkSqlInterface::TTlkSqlInterface() {
  WriteLog({"TTlkSqlInterface", "Initializing MySQL DLL"}, LogReporting);
  Handle = std::make_unique<platform::DatabaseConnection>();
  if (!Handle->Init()) {
    // Without the client library the login fails with "No response from the
    // server": ending the whole game over a missing optional library would
    // lose the player's unsaved game.
    WriteLog({"TTlkSqlInterface", "failed ro initialize libmysql.dll", Handle->LastError()}, LogError);
    Handle.reset();
    return;
  }
  WriteLog({"TTlkSqlInterface", "libmysql.dll loaded"}, LogReporting);
  // A failed connection keeps Handle but leaves Connected false, and that flag is what OnlineLogin
  // tests. ReportError has to run while Handle still holds the error.
  if (!Handle->Connect(OnlineDatabaseSettings())) {
    ReportError();
    return;
  }
  WriteLog({"TTlkSqlInterface", "SQL Connection Done"}, LogReporting);
  Connected = true;
  // The timer exists only on a connected object. Its callback holds this pointer, so the object
  // must stay at its address as long as the timer runs.
  KeepAliveTimer = std::make_unique<TThreadTimer>();
  KeepAliveTimer->SetInterval(KeepAliveInterval);
  KeepAliveTimer->OnTimer = [this](TThreadTimer&) { KeepAlive(); };
  KeepAliveTimer->SetEnabled(true);
}

TTlkSqlInterface::~TTlkSqlInterface() {
  WriteLog({"TTlkSqlInterface", "Free MySQL DLL"}, LogReporting);
  if (Handle) Handle->Close();
  if (KeepAliveTimer) KeepAliveTimer->SetEnabled(false);
  KeepAliveTimer.reset();
}

bool TTlkSqlInterface::Query(std::string_view statement, std::span<const platform::DatabaseValue> values) {
  // Rows of the previous statement go first, so a failed statement cannot leave old rows that look
  // like its answer.
  Result.clear();
  if (!Handle || !Handle->Execute(statement, values, &Result)) {
    ReportError();
    return false;
  }
  return true;
}

void TTlkSqlInterface::FreeResult() { Result.clear(); }

void TTlkSqlInterface::ReportError() {
  // Works without a handle too, as after a failed Init: the log then shows error 0 and "no
  // connection".
  const unsigned number = Handle ? Handle->LastErrorNumber() : 0;
  const std::string text = Handle ? Handle->LastError() : std::string("no connection");
  WriteLog({"TTlkSqlInterface", "Error " + std::to_string(number) + " : " + text}, LogError);
}

void TTlkSqlInterface::KeepAlive() {
  if (!Handle) return;
  const int answer = Handle->Ping();
  // Only answers below -1001 are logged: -1002 gives the warning, -1001 and 0 do not.
  if (answer < SlowPingAnswer)
    WriteLog({"TTlkSqlInterface", "Attention your internet connection is slow : ", answer}, LogWarning);
}

bool TTlkSqlInterface::FindGameKey(std::string_view code) {
  if (!OnlineSql) return false;
  // A code is accepted only as one whole code of a game's list (codes are
  // separated by "|"), compared byte for byte: a search for any text inside
  // the list would accept a part of another game's code, or a single
  // character, and register the player in a game that is not his.
  if (code.empty() || code.find('|') != std::string_view::npos) return false;
  // The code is bound to the marker and not written into the statement, so quotes in it need no
  // escaping.
  const platform::DatabaseValue values[] = {std::string(code)};
  // Bars are put around both the list and the code, so that the first and last codes match like
  // the others. Example: for the list "AB12|CD34" the code "CD34" is sought as "|CD34|" in
  // "|AB12|CD34|" and found at position 6, while "CD" is sought as "|CD|" and not found.
  if (!OnlineSql->Query("SELECT list_keys FROM tlk_game_list WHERE "
                        "LOCATE(BINARY CONCAT('|', ?, '|'), BINARY CONCAT('|', list_keys, '|')) > 0",
                        values))
    return false;
  const bool found = !OnlineSql->Result.empty();
  OnlineSql->FreeResult();
  return found;
}

// Only the presence of a row counts. False can also mean that the link does not exist or that the
// statement failed, not just that there are no orders.
bool TTlkSqlInterface::HasOrders(std::string_view userKey) {
  if (!OnlineSql) return false;
  const platform::DatabaseValue values[] = {std::string(userKey)};
  if (!OnlineSql->Query("SELECT userkey FROM tlk_ord_list WHERE userkey = ?", values)) return false;
  const bool found = !OnlineSql->Result.empty();
  OnlineSql->FreeResult();
  return found;
}

// ---- TTlkMultiPlayerUser ----

const std::array<const char*, TTlkMultiPlayerUser::ColumnCount> TTlkMultiPlayerUser::ColumnNames = {
    "user_id",       "user_active",      "user_email",    "user_password",   "user_regdate",
    "user_lastvisit", "user_timezone",   "user_lang",     "user_birthdate",  "user_realname",
    "user_pseudo",   "user_playedgames", "user_wingames", "user_losedgames", "user_country",
    "user_level",    "user_key_list",    "user_last_connection"};

// Assigns a fresh object, so every field returns to the default in its declaration; a field added
// later is reset as well.
void TTlkMultiPlayerUser::Clear() { *this = TTlkMultiPlayerUser(); }

// True does not mean that an account was found: with no matching row nothing is changed.
// OnlineLogin therefore clears the account before the call and tests UserID for 0 afterwards.
bool TTlkMultiPlayerUser::LoadByEmail(std::string_view email) {
  if (!OnlineSql) return false;
  const platform::DatabaseValue values[] = {std::string(email)};
  // The columns by name: the server's table may hold more than these.
  const std::string statement =
      "SELECT " + AccountColumns(ColumnCount - 1, ", ") + " FROM tlk_user_list WHERE user_email = ?";
  if (!OnlineSql->Query(statement, values)) return false;
  bool read = true;
  for (const platform::DatabaseRow& row : OnlineSql->Result) {
    // A column without a value reads as empty text. That is fine for a name, but in a number
    // column it fails to parse and refuses the row.
    auto text = [&](int column) { return row[column].value_or(std::string()); };
    // The row is read into a copy that replaces the account only when all its numbers are good, so
    // a half-read row never shows.
    TTlkMultiPlayerUser next = *this;
    const bool numbers =
        ParseInteger(text(0), next.UserID) && ParseFloat(text(4), next.RegDate) &&
        ParseFloat(text(5), next.LastVisit) && ParseFloat(text(6), next.TimeZone) &&
        ParseInteger(text(7), next.Lang) && ParseFloat(text(8), next.BirthDate) &&
        ParseInteger(text(11), next.PlayedGames) && ParseInteger(text(12), next.WinGames) &&
        ParseInteger(text(13), next.LosedGames) && ParseInteger(text(15), next.Level);
    if (!numbers) {
      // A row that does not read stops the login; the account keeps nothing of it.
      WriteLog({"TTlkMultiPlayerUser", "Incorrect account row for :", std::string(email)}, LogError);
      read = false;
      break;
    }
    next.Active = text(1) == "1";
    next.Email = text(2);
    next.PasswordHash = text(3);
    next.RealName = text(9);
    next.Pseudo = text(10);
    next.Country = text(14);
    next.KeyList = SplitKeyList(text(16));
    *this = std::move(next);
  }
  OnlineSql->FreeResult();
  return read;
}

bool TTlkMultiPlayerUser::CheckPassword(std::string_view text, bool isHash) const {
  if (isHash) {
    WriteLog({"TTlkMultiPlayerUser", "A digest is not accepted in place of the password"}, LogWarning);
    return false;
  }
  TMD5Digest stored{};
  // The stored text must be 32 lowercase hex digits. An empty or malformed one refuses every
  // password, including an empty password.
  if (!MD5FromHex(PasswordHash, stored)) return false;
  return MD5Match(MD5Digest(text), stored);
}

// The case numbers are positions in ColumnNames; a column moved or added there must be changed
// here and in LoadByEmail as well.
platform::DatabaseValue TTlkMultiPlayerUser::ColumnValue(int column) const {
  switch (column) {
    case 0: return int64_t{UserID};
    case 1: return int64_t{Active ? 1 : 0};
    case 2: return Email;
    case 3: return PasswordHash;
    case 4: return RegDate;
    case 5: return LastVisit;
    case 6: return TimeZone;
    case 7: return int64_t{Lang};
    case 8: return BirthDate;
    case 9: return RealName;
    case 10: return Pseudo;
    case 11: return int64_t{PlayedGames};
    case 12: return int64_t{WinGames};
    case 13: return int64_t{LosedGames};
    case 14: return Country;
    case 15: return int64_t{Level};
    case 16: return JoinKeyList(KeyList);
    // Taken from the clock and not from a field, so each Save stamps the row with the time of
    // saving.
    case 17: return NowAsDayNumber();
    default: return std::string();
  }
}

bool TTlkMultiPlayerUser::Save() const {
  if (!OnlineSql) return false;
  std::string statement = "UPDATE tlk_user_list SET ";
  std::vector<platform::DatabaseValue> values;
  // Markers and values are added in the same pass and must stay in step: 18 for the columns, then
  // a 19th for the WHERE clause.
  for (int column = 0; column < ColumnCount; ++column) {
    if (column > 0) statement += ", ";
    statement += ColumnNames[column];
    statement += " = ?";
    values.push_back(ColumnValue(column));
  }
  statement += " WHERE user_email = ?";
  // Email is both written and used to find the row, so it has to remain as loaded; with a changed
  // Email the statement would look for a different row. The result tells that the statement ran,
  // not that a row matched.
  values.push_back(Email);
  const bool done = OnlineSql->Query(statement, values);
  OnlineSql->FreeResult();
  return done;
}

// ---- TLogMsg ----

TLogMsg::TLogMsg() {
  std::string folder = LogsFolder;
  // Drops a closing backslash so that the path gets just one: "Logs\" and "Logs" both give
  // "Logs\ftp.log".
  if (!folder.empty() && folder.back() == '\\') folder.pop_back();
  FileName = folder + "\\ftp.log";
  Writable = platform::WriteFileAtomic(FileName, "");
  if (!Writable) WriteLog({"TLogMsg", "Cannot write the FTP log", FileName}, LogError);
}

void TLogMsg::Add(std::string_view message) {
  platform::AppendToFile(FileName, NowAsText() + ": " + std::string(message) + "\r\n");
}

// ---- TTlkFtpInterface ----

TTlkFtpInterface::TTlkFtpInterface() {
  // A log that cannot be written ends the attempt: the server counts as not reached.
  if (!Log.Writable) return;
  Client = MakeOnlineFtpClient ? MakeOnlineFtpClient() : nullptr;
  if (!Client) return;
  Log.Add("!! Client Created");
  Client->HostName = sysOnlineFtpHost;
  Client->Port = "21";
  Client->DataPortRangeStart = 4511;
  Client->DataPortRangeEnd = 4560;
  Client->UserName = sysOnlineFtpUser;
  Client->Password = sysOnlineFtpPassword;
  Client->Account.clear();
  Client->Passive = true;
  Client->Binary = true;
  // The events are bound before Connect, so whatever the client reports while connecting reaches
  // the log. They hold this pointer, which is why the object cannot be copied.
  Client->OnProgress = [this](int64_t count) { Progress(count); };
  Client->OnRequestDone = [this](int kind, int error) { RequestDone(kind, error); };
  Client->OnSessionConnected = [this](int error) { SessionConnected(error); };
  Client->OnSessionClosed = [this](int error) { SessionClosed(error); };
  Client->OnStateChange = [this] { StateChange(); };
  Log.Add("!! Client Init Done");
  // Reachable keeps the outcome of this one test. It stays true after Quit, so it does not tell of
  // an open session.
  Reachable = Client->Connected() || Client->Connect();
  if (Reachable && Client->Connected()) Client->Quit();
}

TTlkFtpInterface::~TTlkFtpInterface() = default;

void TTlkFtpInterface::Progress(int64_t count) { ProgressText = std::to_string(count); }

void TTlkFtpInterface::RequestDone(int requestKind, int error) {
  Log.Add("-> Request " + std::to_string(requestKind) + " Done.");
  Log.Add("-> StatusCode = " + std::to_string(Client->StatusCode()));
  Log.Add("-> LastResponse was : '" + Client->LastResponse() + "'");
  // Only the low 16 bits decide: 65536 (0x10000) counts as no error, 65537 as a failure. The log
  // line still shows the whole number.
  const bool failed = (error & 0xFFFF) != 0;
  if (failed)
    Log.Add("Error = " + std::to_string(error) + " (" + Client->ErrorMessage() + ")");
  else
    Log.Add("No error");
  // Updated for failed requests too; the directory and size lines below are written only after a
  // success.
  ProgressText = std::to_string(Client->ProgressCount());
  if (failed) return;
  if (requestKind == 4 || requestKind == 22 || requestKind == 32 || requestKind == 34)
    Log.Add("-> Directory is \"" + Client->DirResult() + "\"");
  if (requestKind == 7 || requestKind == 11 || requestKind == 17)
    Log.Add("-> File size is " + std::to_string(Client->SizeResult()) + " bytes");
}

void TTlkFtpInterface::SessionConnected(int error) { Log.Add("!! Session Connected, error = " + std::to_string(error)); }

void TTlkFtpInterface::SessionClosed(int error) { Log.Add("!! Session Closed, error = " + std::to_string(error)); }

void TTlkFtpInterface::StateChange() { StateText = std::to_string(Client->State()); }

// ---- The failure exit and the buttons ----

void FreeOnlineLink() {
  // Unlike MultiplayerFailure this frees the account object itself, shows nothing and does not
  // touch the menu. A second call finds null pointers and does nothing.
  OnlineSql.reset();
  OnlineFtp.reset();
  OnlineUser.reset();
}

void MultiplayerFailure(int kind) {
  switch (kind) {
    case 0: WriteLog({"#LOC-Multiplayer Mode", "An Unknown Error Occurs !"}, LogCritical); break;
    case 2:
      WriteLog({"#LOC-Multiplayer Mode",
                std::string("No response from the server !") + "\n\r" + "Please verify your internet connexion"},
               LogError);
      break;
    case 3: WriteLog({"#LOC-Multiplayer Mode", "Invalid Password !"}, LogError); break;
    default: break;
  }
  // With the links gone, the next OnlineLogin builds new ones and so tries both servers again. The
  // account object stays, but emptied.
  OnlineSql.reset();
  OnlineFtp.reset();
  if (OnlineUser) OnlineUser->Clear();
  if (kind != 1) InterfaceBackToMainMenu();
}

OnlineLoginResult OnlineLogin(std::string_view email, std::string_view password, bool rememberMe) {
  if (!OnlineModule) return OnlineLoginResult::ModuleOff;
  if (!OnlineUser) OnlineUser = std::make_unique<TTlkMultiPlayerUser>();
  // Empties whatever an earlier login left, because LoadByEmail changes nothing when no row
  // matches and the old account would then pass for the new one.
  OnlineUser->Clear();
  if (!OnlineSql) OnlineSql = std::make_unique<TTlkSqlInterface>();
  // An existing link is used again without a new connection; one that failed is freed by
  // MultiplayerFailure, so it is not mistaken for a working one later.
  if (!OnlineSql->Connected) {
    MultiplayerFailure(2);
    return OnlineLoginResult::NoServer;
  }
  if (!OnlineFtp) OnlineFtp = std::make_unique<TTlkFtpInterface>();
  if (!OnlineFtp->Reachable) {
    MultiplayerFailure(2);
    return OnlineLoginResult::NoServer;
  }
  // False means a failed statement or an unreadable row. Kind 1 logs nothing more and does not
  // return to the main menu.
  if (!OnlineUser->LoadByEmail(email)) {
    MultiplayerFailure(1);
    return OnlineLoginResult::Refused;
  }
  if (OnlineUser->UserID == 0) {
    LocalShowMessage("User email not registered !");
    MultiplayerFailure(1);
    return OnlineLoginResult::NotRegistered;
  }
  // A wrong password clears the account but keeps both links open, so the next try goes straight
  // to the account lookup.
  if (!OnlineUser->CheckPassword(password, false)) {
    OnlineUser->Clear();
    LocalShowMessage("Incorrect Password !");
    return OnlineLoginResult::BadPassword;
  }
  // Only the e-mail is remembered; the remembered password is emptied.
  if (rememberMe) RememberAccountLogin(email, "");
  return OnlineLoginResult::LoggedIn;
}

bool OnlineEnterCode(TGameSim* game, std::string_view code) {
  // An account record that holds no account (a failed login left it
  // cleared) is no player logged in: saving it would write its empty fields
  // over whatever row has an empty e-mail.
  if (!OnlineModule || !OnlineUser || OnlineUser->UserID == 0) return false;
  // A lookup that could not run also gives false, so the player sees the same message as for an
  // unknown code.
  if (!OnlineSql->FindGameKey(code)) {
    LocalShowMessage("Invalid Code !");
    return false;
  }
  // Without a game the code still joins the account's key list.
  if (game) game->OnlineCode = std::string(code);
  OnlineUser->KeyList.emplace_back(code);
  OnlineUser->Save();
  return true;
}

void OnlineLogout() {
  if (!OnlineModule) return;
  // The emptied object remains, and its UserID of 0 makes OnlineEnterCode refuse codes until the
  // next login.
  if (OnlineUser) OnlineUser->Clear();
  OnlineSql.reset();
  OnlineFtp.reset();
  RememberAccountLogin("", "");
}

}  // namespace tolk
