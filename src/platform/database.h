// Our small layer over the MariaDB client library: a connection, statements prepared by the server with bound values, rows as plain texts.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tolk::platform {

// Where and how to connect. Every value comes from the caller's settings;
// nothing about a server is built in here.
struct DatabaseSettings {
  std::string host;
  unsigned port = 0;  // 0: the client library's default port
  std::string user;
  std::string password;
  std::string database;
  std::string socket;  // empty: none
  // TLS with the server's certificate verified against tlsCa (or the
  // system's store when it is empty); a server that cannot show a valid
  // certificate is refused. Only a test server on loopback runs without it.
  bool tls = true;
  std::string tlsCa;
  bool compress = true;
};

// A value bound to one "?" marker of a statement. Texts are sent as bytes
// with their length, so a quote, a backslash or a NUL byte stays data.
using DatabaseValue = std::variant<std::string, int64_t, double>;
// One row of a result: each column as the text the server gives, nullopt for NULL.
using DatabaseRow = std::vector<std::optional<std::string>>;

// The names under which the client library is looked for, opened on the
// first connection attempt. A program that never connects never loads it,
// and a system without it gets a failed connection, not a program that
// cannot start. Tests may point it at a name that does not exist.
extern std::vector<std::string> DatabaseLibraryNames;

class DatabaseConnection {
 public:
  DatabaseConnection() = default;
  ~DatabaseConnection();
  DatabaseConnection(const DatabaseConnection&) = delete;
  DatabaseConnection& operator=(const DatabaseConnection&) = delete;

  // Opens the client library and takes a handle from it; false when the
  // library cannot be opened or gives no handle (LastError says why).
  bool Init();
  bool HasHandle() const { return handle_ != nullptr; }
  // Connects the handle with the settings; false with LastError set.
  bool Connect(const DatabaseSettings& settings);
  bool Connected() const { return connected_; }
  // Runs one statement prepared by the server with the values bound to its
  // markers in order; the rows of its result go to rows when given. False
  // (with LastError set, rows left empty) when it could not run.
  bool Execute(std::string_view sql, std::span<const DatabaseValue> values, std::vector<DatabaseRow>* rows = nullptr);
  // The client library's ping: 0 while the server answers.
  int Ping();
  // Whether the current connection is encrypted (the cipher's name, empty when not).
  std::string TlsCipher() const;
  unsigned LastErrorNumber() const { return errorNumber_; }
  const std::string& LastError() const { return errorText_; }
  void Close();

 private:
  void TakeConnectionError();
  const void* client_ = nullptr;  // the loaded library whose handle this is
  void* handle_ = nullptr;        // the client library's MYSQL*
  bool connected_ = false;
  unsigned errorNumber_ = 0;
  std::string errorText_;
};

}  // namespace tolk::platform
