// Our small layer over the MariaDB client library, opened on first use through the system's dynamic loader.
#include "platform/database.h"

#include <errmsg.h>
#include <mysql.h>

#include <algorithm>
#include <map>
#include <memory>

#include "platform/shared_library.h"

namespace tolk::platform {

// The names are tried in order. The list is also the key under which Client keeps a loaded
// library, so changing it affects the next Init that needs a handle, not connections that already
// have one.
std::vector<std::string> DatabaseLibraryNames = {"libmariadb.so.3", "libmariadb.so"};

namespace {

// The client library's calls that this layer makes, found by name.
struct ClientLibrary {
  // The pointers below lead into this library, so it must stay open as long as one of them can be
  // called.
  SharedLibrary library;
  // Written when Load fails and copied by Init into the connection's error text.
  std::string failure;
  // decltype takes each signature from the client library's header without calling the function,
  // so the program needs no link to the library itself.
  decltype(&::mysql_init) init = nullptr;
  decltype(&::mysql_optionsv) optionsv = nullptr;
  decltype(&::mysql_real_connect) realConnect = nullptr;
  decltype(&::mysql_close) close = nullptr;
  decltype(&::mysql_errno) errorNumber = nullptr;
  decltype(&::mysql_error) errorText = nullptr;
  decltype(&::mysql_ping) ping = nullptr;
  decltype(&::mysql_get_ssl_cipher) sslCipher = nullptr;
  decltype(&::mysql_num_fields) numFields = nullptr;
  decltype(&::mysql_free_result) freeResult = nullptr;
  decltype(&::mysql_stmt_init) stmtInit = nullptr;
  decltype(&::mysql_stmt_prepare) stmtPrepare = nullptr;
  decltype(&::mysql_stmt_param_count) stmtParamCount = nullptr;
  decltype(&::mysql_stmt_bind_param) stmtBindParam = nullptr;
  decltype(&::mysql_stmt_execute) stmtExecute = nullptr;
  decltype(&::mysql_stmt_result_metadata) stmtResultMetadata = nullptr;
  decltype(&::mysql_stmt_bind_result) stmtBindResult = nullptr;
  decltype(&::mysql_stmt_store_result) stmtStoreResult = nullptr;
  decltype(&::mysql_stmt_fetch) stmtFetch = nullptr;
  decltype(&::mysql_stmt_fetch_column) stmtFetchColumn = nullptr;
  decltype(&::mysql_stmt_free_result) stmtFreeResult = nullptr;
  decltype(&::mysql_stmt_close) stmtClose = nullptr;
  decltype(&::mysql_stmt_errno) stmtErrorNumber = nullptr;
  decltype(&::mysql_stmt_error) stmtErrorText = nullptr;

  // Takes the first name that opens, then needs every symbol: a single missing call makes the
  // whole load fail.
  bool Load() {
    std::vector<const char*> names;
    for (const std::string& name : DatabaseLibraryNames) names.push_back(name.c_str());
    bool opened = false;
    std::string reasons;
    for (const char* name : names) {
      if (library.Open({name}, &reasons)) {
        opened = true;
        break;
      }
    }
    if (!opened) {
      failure = "the database client library cannot be opened: " + reasons;
      return false;
    }
    // The chain stops at the first missing symbol, which can leave init and others already set;
    // Client therefore clears init after a failure.
    const bool found =
        FindSymbol(library, "mysql_init", init) && FindSymbol(library, "mysql_optionsv", optionsv) &&
        FindSymbol(library, "mysql_real_connect", realConnect) && FindSymbol(library, "mysql_close", close) &&
        FindSymbol(library, "mysql_errno", errorNumber) && FindSymbol(library, "mysql_error", errorText) &&
        FindSymbol(library, "mysql_ping", ping) && FindSymbol(library, "mysql_get_ssl_cipher", sslCipher) &&
        FindSymbol(library, "mysql_num_fields", numFields) && FindSymbol(library, "mysql_free_result", freeResult) &&
        FindSymbol(library, "mysql_stmt_init", stmtInit) && FindSymbol(library, "mysql_stmt_prepare", stmtPrepare) &&
        FindSymbol(library, "mysql_stmt_param_count", stmtParamCount) &&
        FindSymbol(library, "mysql_stmt_bind_param", stmtBindParam) &&
        FindSymbol(library, "mysql_stmt_execute", stmtExecute) &&
        FindSymbol(library, "mysql_stmt_result_metadata", stmtResultMetadata) &&
        FindSymbol(library, "mysql_stmt_bind_result", stmtBindResult) &&
        FindSymbol(library, "mysql_stmt_store_result", stmtStoreResult) &&
        FindSymbol(library, "mysql_stmt_fetch", stmtFetch) &&
        FindSymbol(library, "mysql_stmt_fetch_column", stmtFetchColumn) &&
        FindSymbol(library, "mysql_stmt_free_result", stmtFreeResult) &&
        FindSymbol(library, "mysql_stmt_close", stmtClose) && FindSymbol(library, "mysql_stmt_errno", stmtErrorNumber) &&
        FindSymbol(library, "mysql_stmt_error", stmtErrorText);
    if (!found) failure = "the database client library lacks a call this program needs";
    return found;
  }
};

// One loaded library per list of names: the library stays loaded until the
// program ends, and a test that names a missing one does not unload the real one.
const ClientLibrary* Client() {
  // Each entry is held by pointer because connections keep its address in client_; adding another
  // list of names must not move it.
  static std::map<std::vector<std::string>, std::unique_ptr<ClientLibrary>> loaded;
  std::unique_ptr<ClientLibrary>& entry = loaded[DatabaseLibraryNames];
  if (!entry) {
    entry = std::make_unique<ClientLibrary>();
    // A null init is the mark of failure that Init tests. The failed entry stays in the map, so
    // the same names are not tried again and the first reason is given each time.
    if (!entry->Load()) entry->init = nullptr;
  }
  return entry.get();
}

// The header keeps its handles as void pointers so that its users need not include the client
// library's headers; these two turn them back.
MYSQL* AsHandle(void* handle) { return static_cast<MYSQL*>(handle); }
const ClientLibrary& AsClient(const void* client) { return *static_cast<const ClientLibrary*>(client); }

// The statement handle, closed whatever way Execute leaves.
class StatementGuard {
 public:
  // Takes over the statement. The client must outlive the guard, which holds only for entries that
  // stay in Client's map.
  StatementGuard(const ClientLibrary& client, MYSQL_STMT* statement) : client_(client), statement_(statement) {}
  ~StatementGuard() {
    // The metadata is a result of its own and is freed apart from the statement's rows.
    if (metadata) client_.freeResult(metadata);
    if (statement_) {
      client_.stmtFreeResult(statement_);
      client_.stmtClose(statement_);
    }
  }
  // A copy would close the same statement twice.
  StatementGuard(const StatementGuard&) = delete;
  StatementGuard& operator=(const StatementGuard&) = delete;
  // Set by Execute once the statement has run; it stays null when there is no result set.
  MYSQL_RES* metadata = nullptr;

 private:
  const ClientLibrary& client_;
  MYSQL_STMT* statement_;
};

// The first bytes of each column are fetched into a buffer of this size; a
// longer value is fetched again whole.
constexpr unsigned long ColumnBufferSize = 256;

}  // namespace

DatabaseConnection::~DatabaseConnection() { Close(); }

bool DatabaseConnection::Init() {
  errorNumber_ = 0;
  errorText_.clear();
  // An existing handle is kept together with the library it came from, even if
  // DatabaseLibraryNames has changed since.
  if (handle_) return true;
  const ClientLibrary* client = Client();
  if (!client->init) {
    errorText_ = client->failure;
    return false;
  }
  client_ = client;
  handle_ = client->init(nullptr);
  if (!handle_) errorText_ = "the database client library gave no handle";
  return handle_ != nullptr;
}

// Copies number and text at once, because the library's text belongs to the handle and a later
// call may overwrite it.
void DatabaseConnection::TakeConnectionError() {
  if (!handle_) return;
  errorNumber_ = AsClient(client_).errorNumber(AsHandle(handle_));
  errorText_ = AsClient(client_).errorText(AsHandle(handle_));
}

bool DatabaseConnection::Connect(const DatabaseSettings& settings) {
  errorNumber_ = 0;
  errorText_.clear();
  if (!handle_ && !Init()) return false;
  // An open connection is left as it is and the new settings are not looked at; call Close first
  // to connect elsewhere.
  if (connected_) return true;
  const ClientLibrary& client = AsClient(client_);
  MYSQL* mysql = AsHandle(handle_);
  // Texts are the game's single-byte Windows-1252 bytes, which the server's
  // latin1 is: no conversion on the way in or out.
  client.optionsv(mysql, MYSQL_SET_CHARSET_NAME, "latin1");
  // Options act only on a connection still to be made, so they must all be set before realConnect.
  if (settings.tls) {
    my_bool on = 1;
    client.optionsv(mysql, MYSQL_OPT_SSL_ENFORCE, &on);
    client.optionsv(mysql, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &on);
    if (!settings.tlsCa.empty()) client.optionsv(mysql, MYSQL_OPT_SSL_CA, settings.tlsCa.c_str());
  }
  const unsigned long flags = settings.compress ? CLIENT_COMPRESS : 0;
  // A null pointer, not an empty string, tells the library that no socket was named.
  const char* socket = settings.socket.empty() ? nullptr : settings.socket.c_str();
  if (!client.realConnect(mysql, settings.host.c_str(), settings.user.c_str(), settings.password.c_str(),
                          settings.database.c_str(), settings.port, socket, flags)) {
    // The handle stays open after a failure, so its error can be read here; Close or the
    // destructor releases it.
    TakeConnectionError();
    return false;
  }
  connected_ = true;
  return true;
}

// Prepares, binds, runs and then collects the rows in a local list. The caller's list is cleared
// first and filled only at the very end, so a failure halfway through the rows leaves it empty.
bool DatabaseConnection::Execute(std::string_view sql, std::span<const DatabaseValue> values,
                                 std::vector<DatabaseRow>* rows) {
  errorNumber_ = 0;
  errorText_.clear();
  if (rows) rows->clear();
  if (!connected_) {
    // Uses the client library's own number for a lost server, so callers can treat both cases
    // alike.
    errorNumber_ = CR_SERVER_GONE_ERROR;
    errorText_ = "not connected";
    return false;
  }
  const ClientLibrary& client = AsClient(client_);
  MYSQL_STMT* statement = client.stmtInit(AsHandle(handle_));
  if (!statement) {
    // There is no statement to ask yet, so the error is read from the connection.
    TakeConnectionError();
    return false;
  }
  StatementGuard guard(client, statement);
  // Reads the error while the statement is still open; the guard closes it only after the return
  // value is made.
  auto statementFailed = [&] {
    errorNumber_ = client.stmtErrorNumber(statement);
    errorText_ = client.stmtErrorText(statement);
    return false;
  };
  if (client.stmtPrepare(statement, sql.data(), sql.size()) != 0) return statementFailed();
  // The bind call takes no count and reads one entry per marker, so too short an array would be
  // read past its end.
  if (client.stmtParamCount(statement) != values.size()) {
    errorNumber_ = CR_PARAMS_NOT_BOUND;
    errorText_ = "the statement's markers and the values given differ in number";
    return false;
  }

  // Both vectors get their full size now, since the binds keep pointers into lengths and growth
  // would move it. The buffers point straight at the caller's values, which must stay unchanged
  // until the statement has run.
  std::vector<MYSQL_BIND> parameters(values.size());
  std::vector<unsigned long> lengths(values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    MYSQL_BIND& bind = parameters[i];
    bind = MYSQL_BIND{};
    if (const auto* text = std::get_if<std::string>(&values[i])) {
      bind.buffer_type = MYSQL_TYPE_STRING;
      // The cast only satisfies the bind's type: the library reads parameter buffers and does not
      // write them.
      bind.buffer = const_cast<char*>(text->data());
      lengths[i] = static_cast<unsigned long>(text->size());
      bind.buffer_length = lengths[i];
      bind.length = &lengths[i];
    } else if (const auto* integer = std::get_if<int64_t>(&values[i])) {
      bind.buffer_type = MYSQL_TYPE_LONGLONG;
      bind.buffer = const_cast<int64_t*>(integer);
    } else {
      bind.buffer_type = MYSQL_TYPE_DOUBLE;
      bind.buffer = const_cast<double*>(&std::get<double>(values[i]));
    }
  }
  if (!parameters.empty() && client.stmtBindParam(statement, parameters.data()) != 0) return statementFailed();
  if (client.stmtExecute(statement) != 0) return statementFailed();

  guard.metadata = client.stmtResultMetadata(statement);
  if (!guard.metadata) return true;  // a statement without a result (an update)
  const unsigned columns = client.numFields(guard.metadata);
  // These vectors must not be resized after binding, because each fetch writes through the stored
  // pointers.
  std::vector<MYSQL_BIND> results(columns);
  std::vector<std::string> buffers(columns, std::string(ColumnBufferSize, '\0'));
  std::vector<unsigned long> resultLengths(columns);
  std::vector<my_bool> nulls(columns);
  std::vector<my_bool> truncated(columns);
  for (unsigned i = 0; i < columns; ++i) {
    MYSQL_BIND& bind = results[i];
    bind = MYSQL_BIND{};
    // Asking for text in every column makes the library convert numbers and dates too, so all rows
    // have one form.
    bind.buffer_type = MYSQL_TYPE_STRING;
    bind.buffer = buffers[i].data();
    bind.buffer_length = ColumnBufferSize;
    bind.length = &resultLengths[i];
    bind.is_null = &nulls[i];
    bind.error = &truncated[i];
  }
  if (client.stmtBindResult(statement, results.data()) != 0) return statementFailed();
  // Brings the whole result over to the client before the first row is read, so a large result
  // takes memory accordingly.
  if (client.stmtStoreResult(statement) != 0) return statementFailed();
  std::vector<DatabaseRow> fetched;
  for (;;) {
    const int answer = client.stmtFetch(statement);
    if (answer == MYSQL_NO_DATA) break;
    // Truncation is no failure here: it means that some column was longer than its buffer, which
    // the loop below deals with.
    if (answer != 0 && answer != MYSQL_DATA_TRUNCATED) return statementFailed();
    DatabaseRow row(columns);
    for (unsigned i = 0; i < columns; ++i) {
      // The entry stays nullopt, which keeps NULL apart from an empty text.
      if (nulls[i]) continue;
      // The length is the value's full size even when the buffer got only part of it. A text of
      // 256 bytes still fits, as no closing NUL is needed; one of 257 is fetched again.
      if (resultLengths[i] <= ColumnBufferSize) {
        row[i] = buffers[i].substr(0, resultLengths[i]);
        continue;
      }
      // For a value of 1000 bytes the buffer holds the first 256 and the length says 1000, so a
      // string of that size is made and the column is read again from offset 0.
      std::string whole(resultLengths[i], '\0');
      MYSQL_BIND bind{};
      unsigned long length = 0;
      bind.buffer_type = MYSQL_TYPE_STRING;
      bind.buffer = whole.data();
      bind.buffer_length = static_cast<unsigned long>(whole.size());
      bind.length = &length;
      if (client.stmtFetchColumn(statement, &bind, i, 0) != 0) return statementFailed();
      // The second fetch reports its own length; taking the smaller number means the text can
      // shrink but never be padded.
      whole.resize(std::min<unsigned long>(length, static_cast<unsigned long>(whole.size())));
      row[i] = std::move(whole);
    }
    fetched.push_back(std::move(row));
  }
  // Without a list from the caller the rows are still read to the end, so a fetch error is
  // reported either way.
  if (rows) *rows = std::move(fetched);
  return true;
}

// Gives -1 without a handle. Neither connected_ nor the stored error changes, whatever the answer
// is.
int DatabaseConnection::Ping() {
  if (!handle_) return -1;
  return AsClient(client_).ping(AsHandle(handle_));
}

std::string DatabaseConnection::TlsCipher() const {
  if (!connected_) return "";
  const char* cipher = AsClient(client_).sslCipher(AsHandle(handle_));
  // The library gives a null pointer for an unencrypted connection, which must not reach the
  // string's constructor.
  return cipher ? cipher : "";
}

// May be called repeatedly, and the destructor calls it as well. The last error is kept, and a
// later Init or Connect takes a new handle.
void DatabaseConnection::Close() {
  if (handle_) AsClient(client_).close(AsHandle(handle_));
  handle_ = nullptr;
  connected_ = false;
}

}  // namespace tolk::platform
