/*
 * Wraps the ODBC C calls in two classes that turn failing return codes into Error. Connection owns
 * the environment and connection handles and a cache of prepared statements; Statement owns one
 * statement handle and the buffers its parameters are bound to. A run goes from Prepare through
 * Bind to SQLExecute, then Fetch and the Get methods read the result, with Check or Throw
 * collecting the driver's diagnostics on failure. Connection::Open has to come first, because it
 * also loads the library behind the call pointers.
 */
#include "platform/odbc/odbc.h"

#include <sql.h>
#include <sqlext.h>

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <unordered_map>

#include "platform/process/shared_library.h"

namespace odbc {

// Bind passes the addresses of indicators_ elements to ODBC as SQLLEN pointers, so the header can
// declare the vector without including the ODBC headers.
static_assert(std::is_same_v<SQLLEN, long>, "indicator arrays are kept as long");
// Six two-byte fields fill bytes 0 to 11 and the four-byte fraction ends the structure at 16.
static_assert(sizeof(SQL_TIMESTAMP_STRUCT) == 16 && offsetof(SQL_TIMESTAMP_STRUCT, fraction) == 12,
              "Statement::TimestampSlot has the layout of SQL_TIMESTAMP_STRUCT");

namespace {

// unixODBC is opened at the first connection: the programs that never export or import start
// without it. One list of the calls made: each is a pointer of the library's own name, found when
// the library opens.
#define BROVAN_ODBC_CALLS(X) \
    X(SQLAllocHandle) X(SQLBindParameter) X(SQLDescribeCol) X(SQLDisconnect) X(SQLDriverConnect) \
    X(SQLEndTran) X(SQLExecDirect) X(SQLExecute) X(SQLFetch) X(SQLFreeHandle) X(SQLFreeStmt) \
    X(SQLGetData) X(SQLGetDiagRec) X(SQLGetInfo) X(SQLNumResultCols) X(SQLPrepare) X(SQLRowCount) \
    X(SQLSetConnectAttr) X(SQLSetEnvAttr)

// The same list serves twice: here it declares the pointers, in LoadDriverManager it names what to
// look up. An ODBC function used in this file has to be in it.
BROVAN_ODBC_CALLS(BROVAN_LIBRARY_POINTER)

// "" once the driver manager is there, else why not.
const std::string& LoadDriverManager() {
    // A static local, so the library is opened once per process and the outcome is kept: after a
    // failure, later calls return the same text without another try.
    static const std::string failure =
        OpenLibraryFunctions("libodbc.so.2", {BROVAN_ODBC_CALLS(BROVAN_LIBRARY_FUNCTION)});
    return failure;
}

// Success with information counts as success, so warnings, such as a text cut to its buffer, don't
// raise.
bool Ok(SQLRETURN rc) {
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

// SQL_NO_DATA passes, since an UPDATE or DELETE that matches no row may answer with it. A caller
// for whom it means something else has to test for it first, as Fetch does.
void Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, std::string_view what = {}) {
    if (!Ok(rc) && rc != SQL_NO_DATA)
        Throw(rc, type, handle, what);
}

// Repeats a call while the driver answers that it is still executing.
template <class F>
SQLRETURN Retry(F call) {
    SQLRETURN rc;
    // There is no pause between the tries. ODBC wants a repeated call to have the same arguments,
    // so the lambdas capture variables that outlive the loop.
    do {
        rc = call();
    } while (rc == SQL_STILL_EXECUTING);
    return rc;
}

}  // namespace

// The base class is initialised before the members, so it copies the message before message_ takes
// it by move.
Error::Error(int code, std::string message, std::string state, int32_t native)
    : std::runtime_error(message), code_(code), message_(std::move(message)), state_(std::move(state)),
      native_(native) {}

std::string Error::StateText() const {
    // State 42S02 with native code 1 gives "State:42S02,Native:1".
    if (state_.empty())
        return {};
    return "State:" + state_ + ",Native:" + std::to_string(native_);
}

void Throw(int rc, int16_t handleType, void* handle, std::string_view what) {
    std::string message;
    std::string state;
    SQLINTEGER native = 0;
    if (handle != nullptr) {
        // ODBC numbers diagnostic records from 1. The texts of all of them are joined by line
        // breaks, while state and native code come from the first, which ranks highest.
        for (SQLSMALLINT record = 1;; ++record) {
            SQLCHAR sqlState[6] = {};
            SQLINTEGER nativeHere = 0;
            SQLCHAR text[1024] = {};
            SQLSMALLINT length = 0;
            SQLRETURN got = SQLGetDiagRec(handleType, handle, record, sqlState, &nativeHere, text,
                                          sizeof text, &length);
            // SQL_NO_DATA after the last record ends the loop. A message longer than the buffer
            // still counts as read and adds its first 1023 bytes.
            if (!Ok(got))
                break;
            if (record == 1) {
                state = reinterpret_cast<const char*>(sqlState);
                native = nativeHere;
            }
            if (!message.empty())
                message += "\n";
            message += reinterpret_cast<const char*>(text);
        }
    }
    // Reached with a null handle or when the driver left no text, so that an Error has a message
    // in either case.
    if (message.empty())
        message = what.empty() ? "ODBC call failed" : std::string(what);
    throw Error(rc, std::move(message), std::move(state), native);
}

// ---- parameters -------------------------------------------------------------------------------

Param Param::Text(std::string_view text) {
    // The text is copied, so the caller's view may end before the statement runs. As in the other
    // factories, only the field that belongs to the type is set.
    Param p(Type::Text);
    p.text_.assign(text);
    return p;
}

Param Param::Int32(int32_t value) {
    Param p(Type::Int32);
    p.int_ = value;
    return p;
}

Param Param::Double(double value) {
    Param p(Type::Double);
    p.double_ = value;
    return p;
}

Param Param::DateTime(const Timestamp& value) {
    Param p(Type::DateTime);
    p.ts_ = value;
    return p;
}

// ---- connection -------------------------------------------------------------------------------

struct Connection::Cache {
    // Keyed by the exact SQL text. Statement can be neither copied nor moved, hence the pointers;
    // dropping an entry frees its handle.
    std::unordered_map<std::string, std::unique_ptr<Statement>> prepared;
};

// Defaulted here because Cache is incomplete in the header, where unique_ptr could not destroy it.
Connection::Connection() = default;

Connection::~Connection() {
    try {
        Close();
    } catch (...) {
    }
}

// The handles stay in locals until the connection stands, so a failed Open leaves the object
// closed, even if it was open before.
void Connection::Open(const std::string& connectionString, int loginTimeoutSeconds) {
    Close();
    if (const std::string& failure = LoadDriverManager(); !failure.empty())
        throw Error(SQL_ERROR, "ODBC cannot be used: " + failure);
    SQLHENV env = SQL_NULL_HENV;
    // Without an environment there is no handle to ask for diagnostics, hence the fixed text.
    if (!Ok(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        throw Error(SQL_ERROR, "Cannot allocate the ODBC environment");
    // The version has to be declared before a connection handle is allocated; the driver manager
    // refuses the allocation otherwise.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    if (!Ok(rc)) {
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        throw Error(rc, "Cannot allocate the ODBC connection");
    }
    // Takes effect only when set before connecting. The number itself travels in the pointer
    // argument; a negative one becomes 0, which waits without limit.
    SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT,
                      reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(loginTimeoutSeconds > 0 ? loginTimeoutSeconds : 0)),
                      0);
    // SQLDriverConnect takes a non-const string, so it gets a terminated copy.
    std::vector<SQLCHAR> in(connectionString.begin(), connectionString.end());
    in.push_back('\0');
    SQLCHAR out[1024] = {};
    SQLSMALLINT outLength = 0;
    rc = SQLDriverConnect(dbc, nullptr, in.data(), SQL_NTS, out, sizeof out, &outLength, SQL_DRIVER_NOPROMPT);
    if (!Ok(rc)) {
        // Throw reads the diagnostics from dbc, so the handles can be freed only after it has
        // built the Error; the catch frees them and passes it on.
        try {
            Throw(rc, SQL_HANDLE_DBC, dbc, "Cannot connect");
        } catch (...) {
            SQLFreeHandle(SQL_HANDLE_DBC, dbc);
            SQLFreeHandle(SQL_HANDLE_ENV, env);
            throw;
        }
    }
    env_ = env;
    dbc_ = dbc;
    inTransaction_ = false;
    cache_ = std::make_unique<Cache>();
}

void Connection::Close() {
    // The cached statements hold handles of this connection and have to go before it is
    // disconnected. Statements made by callers are not tracked here and must be destroyed before
    // Close.
    cache_.reset();
    if (dbc_ != nullptr) {
        // SQLDisconnect refuses while a transaction is open, so unfinished work is rolled back
        // first.
        if (inTransaction_)
            SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK);
        SQLDisconnect(dbc_);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
        dbc_ = nullptr;
    }
    if (env_ != nullptr) {
        SQLFreeHandle(SQL_HANDLE_ENV, env_);
        env_ = nullptr;
    }
    inTransaction_ = false;
}

// Values belong in params, not in the text: each distinct text keeps a prepared statement until
// Close.
long Connection::Execute(const std::string& sql, std::span<const Param> params) {
    if (dbc_ == nullptr)
        throw Error(SQL_ERROR, "The connection is not open");
    auto found = cache_->prepared.find(sql);
    if (found == cache_->prepared.end()) {
        auto statement = std::make_unique<Statement>(*this);
        statement->Prepare(sql);
        // Stored only after Prepare succeeded, so a text the driver rejects leaves no entry
        // behind.
        found = cache_->prepared.emplace(sql, std::move(statement)).first;
    }
    Statement& statement = *found->second;
    statement.Execute(params);
    // The count belongs to the current result, so it is read before the cursor is closed.
    long rows = statement.RowCount();
    statement.CloseCursor();
    return rows;
}

void Connection::BeginTrans() {
    if (dbc_ == nullptr)
        throw Error(SQL_ERROR, "The connection is not open");
    // ODBC has no call to begin a transaction: with autocommit off, the next statement starts one.
    // The flag is set only once the switch has succeeded.
    Check(SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
          SQL_HANDLE_DBC, dbc_);
    inTransaction_ = true;
}

void Connection::EndTransaction(bool commit) {
    if (dbc_ == nullptr)
        throw Error(SQL_ERROR, "The connection is not open");
    SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, dbc_, commit ? SQL_COMMIT : SQL_ROLLBACK);
    inTransaction_ = false;
    // Autocommit goes back on whatever the end gave, so no later statement runs inside it.
    SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    Check(rc, SQL_HANDLE_DBC, dbc_);
}

void Connection::Commit() {
    EndTransaction(true);
}

void Connection::Rollback() {
    EndTransaction(false);
}

std::string Connection::DbmsName() {
    if (dbc_ == nullptr)
        throw Error(SQL_ERROR, "The connection is not open");
    SQLCHAR name[256] = {};
    SQLSMALLINT length = 0;
    Check(SQLGetInfo(dbc_, SQL_DBMS_NAME, name, sizeof name, &length), SQL_HANDLE_DBC, dbc_);
    return reinterpret_cast<const char*>(name);
}

// ---- statement --------------------------------------------------------------------------------

Statement::Statement(Connection& connection) : connection_(connection) {
    if (connection.dbc_ == nullptr)
        throw Error(SQL_ERROR, "The connection is not open");
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, connection.dbc_, &stmt);
    // The statement handle doesn't exist yet, so the diagnostics are read from the connection.
    if (!Ok(rc))
        Throw(rc, SQL_HANDLE_DBC, connection.dbc_, "Cannot allocate a statement");
    stmt_ = stmt;
}

Statement::~Statement() {
    if (stmt_ != nullptr)
        SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
}

// ODBC keeps addresses here and reads the values at execution, so params must live until the
// execute call returns.
void Statement::Bind(std::span<const Param> params) {
    // Drops the addresses of the previous run, which a shorter parameter list would otherwise
    // leave bound.
    SQLFreeStmt(stmt_, SQL_RESET_PARAMS);
    // Sized before the loop: growing the vector later would move elements whose addresses are
    // already bound.
    indicators_.assign(params.size(), 0);
    // Bound by address: the structures stay where they are until the next binding.
    stamps_.assign(params.size(), TimestampSlot{});
    for (size_t i = 0; i < params.size(); ++i) {
        const Param& p = params[i];
        auto number = static_cast<SQLUSMALLINT>(i + 1);
        SQLLEN* indicator = &indicators_[i];
        SQLRETURN rc = SQL_SUCCESS;
        switch (p.type()) {
        case Param::Type::Null:
            *indicator = SQL_NULL_DATA;
            // The indicator alone says NULL, so no value address is needed. The type is VARCHAR
            // whatever the column is.
            rc = SQLBindParameter(stmt_, number, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, nullptr, 0,
                                  indicator);
            break;
        case Param::Type::Text: {
            *indicator = static_cast<SQLLEN>(p.text().size());
            // Drivers may refuse a column size of 0, so empty text declares 1. Its indicator stays
            // 0, which keeps it an empty string and not NULL.
            auto size = static_cast<SQLULEN>(p.text().empty() ? 1 : p.text().size());
            rc = SQLBindParameter(stmt_, number, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, size, 0,
                                  const_cast<char*>(p.text().data()), *indicator, indicator);
            break;
        }
        case Param::Type::Int32:
            // The accessor returns a reference, so the bound address is the field inside the
            // caller's Param.
            rc = SQLBindParameter(stmt_, number, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 10, 0,
                                  const_cast<int32_t*>(&p.int32()), 0, indicator);
            break;
        case Param::Type::Double:
            rc = SQLBindParameter(stmt_, number, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0,
                                  const_cast<double*>(&p.dbl()), 0, indicator);
            break;
        case Param::Type::DateTime: {
            const Timestamp& t = p.dateTime();
            TimestampSlot* s = &stamps_[i];
            *s = TimestampSlot{static_cast<int16_t>(t.year),   static_cast<uint16_t>(t.month),
                               static_cast<uint16_t>(t.day),    static_cast<uint16_t>(t.hour),
                               static_cast<uint16_t>(t.minute), static_cast<uint16_t>(t.second), 0};
            *indicator = sizeof(SQL_TIMESTAMP_STRUCT);
            // 19 is the length of a date-time down to seconds, as in "2026-12-14 13:05:09".
            rc = SQLBindParameter(stmt_, number, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 19, 0, s,
                                  sizeof(SQL_TIMESTAMP_STRUCT), indicator);
            break;
        }
        }
        Check(rc, SQL_HANDLE_STMT, stmt_);
    }
}

void Statement::Prepare(const std::string& sql) {
    // A statement with an open cursor can't be prepared again.
    SQLFreeStmt(stmt_, SQL_CLOSE);
    Check(SQLPrepare(stmt_, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS), SQL_HANDLE_STMT,
          stmt_);
}

void Statement::Execute(std::span<const Param> params) {
    SQLFreeStmt(stmt_, SQL_CLOSE);
    Bind(params);
    Check(Retry([&] { return SQLExecute(stmt_); }), SQL_HANDLE_STMT, stmt_);
}

void Statement::ExecDirect(const std::string& sql, std::span<const Param> params) {
    SQLFreeStmt(stmt_, SQL_CLOSE);
    Bind(params);
    auto* text = reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str()));
    Check(Retry([&] { return SQLExecDirect(stmt_, text, SQL_NTS); }), SQL_HANDLE_STMT, stmt_);
}

void Statement::CloseCursor() {
    // Unlike SQLCloseCursor, this does not fail when no cursor is open, and the prepared text
    // stays usable.
    SQLFreeStmt(stmt_, SQL_CLOSE);
}

int Statement::NumResultCols() {
    // Stays 0 for a statement that gives no result set.
    SQLSMALLINT count = 0;
    Check(Retry([&] { return SQLNumResultCols(stmt_, &count); }), SQL_HANDLE_STMT, stmt_);
    return count;
}

ColumnInfo Statement::Describe(int column) {
    SQLCHAR name[257] = {};
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT type = 0;
    SQLULEN precision = 0;
    SQLSMALLINT scale = 0;
    SQLSMALLINT nullable = 0;
    Check(Retry([&] {
              return SQLDescribeCol(stmt_, static_cast<SQLUSMALLINT>(column), name, sizeof name, &nameLength,
                                    &type, &precision, &scale, &nullable);
          }),
          SQL_HANDLE_STMT, stmt_);
    return ColumnInfo{reinterpret_cast<const char*>(name), type, precision, scale, nullable};
}

bool Statement::Fetch() {
    SQLRETURN rc = Retry([&] { return SQLFetch(stmt_); });
    // Tested before Check, which lets SQL_NO_DATA pass; without this the end would read as another
    // row.
    if (rc == SQL_NO_DATA)
        return false;
    Check(rc, SQL_HANDLE_STMT, stmt_);
    return true;
}

long Statement::RowCount() {
    SQLLEN rows = -1;
    // The statement has already run, so a missing count is reported as -1 and not raised.
    if (!Ok(SQLRowCount(stmt_, &rows)))
        return -1;
    return rows;
}

// SQLGetData continues where the last call on the column stopped. Text of 20000 bytes arrives as
// 8191, 8191 and 3618, with indicators 20000, 11809 and 3618. Read a column once per row: a
// repeated read finds no data and returns true with out empty.
bool Statement::GetChunked(int column, int16_t cType, std::string* out) {
    out->clear();
    // A character chunk ends in a terminator that is not part of the value.
    const size_t terminator = cType == SQL_C_CHAR ? 1 : 0;
    char buffer[8192];
    for (;;) {
        SQLLEN indicator = 0;
        SQLRETURN rc = Retry([&] {
            return SQLGetData(stmt_, static_cast<SQLUSMALLINT>(column), cType, buffer, sizeof buffer, &indicator);
        });
        if (rc == SQL_NO_DATA)
            return true;
        Check(rc, SQL_HANDLE_STMT, stmt_);
        if (indicator == SQL_NULL_DATA) {
            out->clear();
            return false;
        }
        size_t room = sizeof buffer - terminator;
        // The indicator is what was left before this call, so it can exceed the buffer.
        // SQL_NO_TOTAL is negative and has to be tested before the cast.
        size_t got = (indicator == SQL_NO_TOTAL || static_cast<size_t>(indicator) > room)
                         ? room
                         : static_cast<size_t>(indicator);
        out->append(buffer, got);
        if (rc == SQL_SUCCESS)
            return true;
        // Success with information: a truncated chunk (01004) means more follows.
        if (got < room)
            return true;
    }
}

bool Statement::GetText(int column, std::string* out) {
    return GetChunked(column, SQL_C_CHAR, out);
}

bool Statement::GetBinary(int column, std::string* out) {
    return GetChunked(column, SQL_C_BINARY, out);
}

bool Statement::GetTimestamp(int column, Timestamp* out) {
    *out = Timestamp{};
    // The fraction of a second is read but not passed on, as Timestamp ends at seconds.
    SQL_TIMESTAMP_STRUCT s{};
    SQLLEN indicator = 0;
    Check(Retry([&] {
              return SQLGetData(stmt_, static_cast<SQLUSMALLINT>(column), SQL_C_TYPE_TIMESTAMP, &s, sizeof s,
                                &indicator);
          }),
          SQL_HANDLE_STMT, stmt_);
    if (indicator == SQL_NULL_DATA)
        return false;
    *out = Timestamp{s.year, s.month, s.day, s.hour, s.minute, s.second};
    return true;
}

}  // namespace odbc
