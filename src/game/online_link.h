// The online account link: the account database, the logged-in account, the FTP reachability test and the login, code and logout buttons.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/database.h"

namespace tolk {

class TGameSim;
class TThreadTimer;

// The switch of the whole online feature. It is false in the shipped program
// and nothing in it changes the value: the window manager then binds none of
// the buttons below and makes no orders-status window, so nothing of this
// file runs. Tests switch it on to check the link.
extern bool OnlineModule;

// The connection values of the account database, from the sysOnlineDb*
// settings: the host, port, account, database, socket and whether TLS with a
// verified certificate is asked (it is unless a setting says otherwise).
platform::DatabaseSettings OnlineDatabaseSettings();

// The account database's connection and its lookups.
class TTlkSqlInterface {
 public:
  // Opens the client library and connects with OnlineDatabaseSettings(); on
  // success the keep-alive timer pings the server every 60000 ms.
  TTlkSqlInterface();
  ~TTlkSqlInterface();
  TTlkSqlInterface(const TTlkSqlInterface&) = delete;
  TTlkSqlInterface& operator=(const TTlkSqlInterface&) = delete;

  // Runs one statement prepared by the server with the values bound to its
  // markers; its rows go to Result. False (logged, Result empty) when it
  // could not run.
  bool Query(std::string_view statement, std::span<const platform::DatabaseValue> values = {});
  void FreeResult();
  void ReportError();
  // The keep-alive timer's tick.
  void KeepAlive();
  // Whether the code is one of the codes of some game's list_keys; false
  // while OnlineSql does not exist. Both lookups go through OnlineSql.
  bool FindGameKey(std::string_view code);
  // Whether the orders list holds a row for the player's key.
  bool HasOrders(std::string_view userKey);

  bool HasHandle() const { return Handle && Handle->HasHandle(); }
  std::unique_ptr<platform::DatabaseConnection> Handle;
  bool Connected = false;
  std::unique_ptr<TThreadTimer> KeepAliveTimer;
  std::vector<platform::DatabaseRow> Result;
};

// The logged-in account: one row of tlk_user_list.
class TTlkMultiPlayerUser {
 public:
  static constexpr int ColumnCount = 18;
  // The table's column names, in its column order.
  static const std::array<const char*, ColumnCount> ColumnNames;

  void Clear();
  // Reads the account of that e-mail through OnlineSql: the fields stay as
  // they were when no row has it, the last row wins when several do. False
  // (logged) when a number column of the row does not read as a number, or
  // the statement failed.
  bool LoadByEmail(std::string_view email);
  // True when the text is the account's password: its MD5 digest matches the
  // stored one. A digest given in place of the password (isHash) is refused:
  // anyone who has read the stored digest could otherwise log in with it.
  bool CheckPassword(std::string_view text, bool isHash) const;
  // The value the column is written with (texts as they are, KeyList joined
  // with "|", column 17 the current date-time); an empty text for any other column.
  platform::DatabaseValue ColumnValue(int column) const;
  // Writes columns 0 to 17 to the row whose user_email is Email.
  bool Save() const;

  int32_t UserID = 0;
  bool Active = false;
  std::string Email;
  std::string PasswordHash;
  double RegDate = 0;
  double LastVisit = 0;
  double TimeZone = 0;
  int32_t Lang = 0;
  double BirthDate = 0;
  std::string RealName;
  std::string Pseudo;
  int32_t PlayedGames = 0;
  int32_t WinGames = 0;
  int32_t LosedGames = 0;
  std::string Country;
  int32_t Level = 0;
  std::vector<std::string> KeyList;  // one game code per entry
};

// The FTP log: Logs\ftp.log, emptied when the object is made.
class TLogMsg {
 public:
  TLogMsg();
  // One line: the date and time, ": ", the message.
  void Add(std::string_view message);
  std::string FileName;
  bool Writable = false;  // false when the file could not be made
};

// The FTP client's synchronous calls and events that the reachability test
// uses. The client itself is not part of this program yet (see
// MakeOnlineFtpClient); the test program gives one of its own.
class TOnlineFtpClient {
 public:
  virtual ~TOnlineFtpClient() = default;
  virtual bool Connected() = 0;
  // Opens the control connection, sends the user name and the password.
  virtual bool Connect() = 0;
  virtual bool Quit() = 0;
  virtual int StatusCode() = 0;
  virtual std::string LastResponse() = 0;
  virtual std::string ErrorMessage() = 0;
  virtual std::string DirResult() = 0;
  virtual int64_t SizeResult() = 0;
  virtual int64_t ProgressCount() = 0;
  virtual int State() = 0;

  std::string HostName, Port, UserName, Password, Account;
  int DataPortRangeStart = 0, DataPortRangeEnd = 0;
  bool Passive = false, Binary = false;
  // The events, bound by TTlkFtpInterface.
  std::function<void(int64_t count)> OnProgress;
  std::function<void(int requestKind, int error)> OnRequestDone;
  std::function<void(int error)> OnSessionConnected;
  std::function<void(int error)> OnSessionClosed;
  std::function<void()> OnStateChange;
};
// Makes the FTP client of the reachability test; tests replace it.
extern std::function<std::unique_ptr<TOnlineFtpClient>()> MakeOnlineFtpClient;

// The reachability test of the maker's FTP server: connect, log in, quit.
class TTlkFtpInterface {
 public:
  TTlkFtpInterface();
  ~TTlkFtpInterface();
  TTlkFtpInterface(const TTlkFtpInterface&) = delete;
  TTlkFtpInterface& operator=(const TTlkFtpInterface&) = delete;

  // The client's events.
  void Progress(int64_t count);
  void RequestDone(int requestKind, int error);
  void SessionConnected(int error);
  void SessionClosed(int error);
  void StateChange();

  std::unique_ptr<TOnlineFtpClient> Client;
  TLogMsg Log;
  std::string ProgressText;
  std::string StateText;
  bool Reachable = false;
};

// The program-wide objects of the link: made by the first login attempt,
// freed by a failure, a logout or FreeOnlineLink.
extern std::unique_ptr<TTlkSqlInterface> OnlineSql;
extern std::unique_ptr<TTlkFtpInterface> OnlineFtp;
extern std::unique_ptr<TTlkMultiPlayerUser> OnlineUser;

// Logs what went wrong (0 unknown, 1 nothing, 2 no server, 3 bad password),
// frees both links, clears the account and, unless kind is 1, returns to
// the main menu.
void MultiplayerFailure(int kind);
// Frees the links and the account (shutdown, tests).
void FreeOnlineLink();

// What a login attempt came to; the register window closes on LoggedIn.
enum class OnlineLoginResult { ModuleOff, NoServer, NotRegistered, Refused, BadPassword, LoggedIn };
// The register window's login button, with the e-mail and password typed in
// it and its remember-me box. Remembering keeps the e-mail in "General.opt"
// and clears MultiplayerPass there: neither the password nor its digest is
// ever written to an option file.
OnlineLoginResult OnlineLogin(std::string_view email, std::string_view password, bool rememberMe);
// The code dialog's OK button: a code of some game joins the account's key
// list and becomes the game's online code. True when it was accepted (the
// dialog closes).
bool OnlineEnterCode(TGameSim* game, std::string_view code);
// The logout button: the account and both links go, and the remembered
// login in "General.opt" is emptied.
void OnlineLogout();

}  // namespace tolk
