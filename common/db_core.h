#pragma once
// The database core: the program's connection (engine, login, named connections), transactions
// with the caller-owns-transaction flag, the error hook, the server clock, and the statement step
// through which every statement of the data access runs.
//
// Module-wide state (one per program, not tied to a connection, not locked):
// - SqlLastCode (also LastSqlCode): the sqlcode of the most recent statement;
// - SqlErrorText: the last server message as "SQL Server Message %li: '%s'", at most 200
//   characters, written only by SqlErrorFormat; empty until the first error, never cleared. A
//   statement that gave up waiting for another session's lock (sql::IsLockFailure) has instead,
//   here and in SqlLastMessage, the plain text that another user holds the data (a connect that
//   waited for another program's upkeep of the database: that the database is being brought up to
//   date); one that lost the connection to the server (sql::IsConnectionLost) the plain text that
//   nothing of the step was stored, or, for a COMMIT without answer, that it is not known whether
//   it was and where to look (the server's words go to the trace);
// - SqlOpenRetry: the OPEN attempt counter of the readers.
//
// Tests attach a session of the statement layer to a connection with SqlAttachSession.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "common/db_connection.h"
#include "platform/sql/session.h"

// Every error-text buffer handed to a database function holds at least this many bytes: the
// longest label of a function and the 200 characters of SqlErrorText (UTF-8) fit.
inline constexpr size_t kErrMsgSize = 1024;
inline constexpr size_t kSqlErrorTextSize = 801;

extern int32_t SqlLastCode;
extern int32_t& LastSqlCode;
extern char SqlErrorText[kSqlErrorTextSize];
extern int32_t SqlOpenRetry;

int SqlClearConnection(DbConnection* conn);

// Connects with the record's settings: engine "sqlite" (the default; the database file named by
// `database`, inside the data folder unless absolute) or "postgresql" (host, port, database,
// user, password). The user "$INTEGRATED" in any case uses the engine's own OS authentication
// and no password. A connection name that is not blank registers the session under that name.
// The connect brings the database's text indexes to the running text order first
// (platform/sql/text_order.h), telling progress while it rebuilds; a refusal for codes that the
// order takes for equal leaves SqlErrorText naming them (SqlLastCode is
// sql::SqlcodeOf(sql::kMsgTextOrderCollision)).
// Then the connect's further step, when a program has set one (SqlSetConnectUpkeep: the schema's
// indexes, and the mark of what it keeps current: sql::ConnectSpec::upkeep), with the same
// progress; its failure closes the session and fails the connect.
int SqlConnect(DbConnection* conn, const std::function<void(uint64_t done, uint64_t total)>& progress = {});
using ConnectUpkeep = std::function<bool(sql::Session& session,
                                         const std::function<void(uint64_t done, uint64_t total)>& progress,
                                         sql::Outcome* error)>;
// plan tells what the step will build (sql::ConnectSpec::upkeepPlan), so that an index is built
// once and the progress runs once over the whole connect.
using ConnectUpkeepPlan = std::function<bool(sql::Session& session, sql::UpkeepPlan* plan, sql::Outcome* error)>;
void SqlSetConnectUpkeep(ConnectUpkeep upkeep, std::string mark, ConnectUpkeepPlan plan = {});
int SqlDisconnect(DbConnection* conn);

int SqlBeginTransaction(DbConnection* conn, char* text);
int SqlCommit(DbConnection* conn, char* text);
int SqlRollback(DbConnection* conn, char* text);
int SqlEndTransaction(DbConnection* conn, int commit, char* text);

// The error hook: formats the last statement's server message into SqlErrorText and traces it;
// does nothing after -3902.
void SqlErrorFormat();

int SqlGetDateTime(DbConnection* conn, ServerDateTime* dt);

// ---- the statement step ----------------------------------------------------------------------
// Each runs one statement on the current connection, copies its sqlcode to SqlLastCode, runs
// SqlErrorFormat after a negative one, and returns the sqlcode. Without a connection the outcome
// is a failure (sql::kMsgNotConnected).
int32_t SqlExec(std::string_view text, sql::Params in = {}, sql::Targets out = {});
int32_t SqlOpen(const char* cursor, std::string_view text, sql::Params in = {});
int32_t SqlFetch(const char* cursor, sql::Targets out);
int32_t SqlClose(const char* cursor);
// One or more fixed statements at once, without host variables (database creation and
// administration). Never pass a text that carries data: values go through host variables.
int32_t SqlExecImmediate(std::string_view text);
// Rows stored without a statement for their values, where the engine has such a way (see
// sql::Session::CopyRows; SqlCopies says whether it has). table and columns are the program's own.
bool SqlCopies();
int32_t SqlCopyRows(std::string_view table, std::string_view columns, size_t width, sql::Params in);
// The message text of the last statement (the server's, without the number).
const char* SqlLastMessage();

// ---- settings and sessions -------------------------------------------------------------------
// Folder of SQLite database files named without a path (set at start-up from the data folder).
void SqlSetDataFolder(const char* folder);
std::string SqlDataFolder();

// The statement layer's settings of a connect: engine, integrated login, and the password as it
// is sent: trimmed; blank gives none; any password but the default SQL password gets the connect
// suffix. The record's password is trimmed in place. False for an unknown engine.
bool SqlBuildConnectSpec(DbConnection* conn, const char* defaultPassword, const char* connectSuffix,
                         sql::ConnectSpec* spec);

// The statement layer's settings of the record with the program's SQL password and connect suffix;
// the record is not changed. False for an unknown engine.
bool SqlConnectSpecOf(const DbConnection& conn, sql::ConnectSpec* spec);
// The same aimed at the server the record's session is connected to: of a host list (PostgreSQL)
// the one that answered, with its port, so that a helper program reaches that server and no other.
// Without a connected session the record's own servers.
bool SqlConnectedSpecOf(const DbConnection& conn, sql::ConnectSpec* spec);
// The server of the record: the one its session is connected to, else the host as set.
std::string SqlServerHost(const DbConnection& conn);

// Makes a session the connection's (under its name), marks it connected and current.
void SqlAttachSession(DbConnection* conn, std::shared_ptr<sql::Session> session);
// The current session; nullptr when none is connected.
sql::Session* SqlCurrentSession();
// Whether the current session is PostgreSQL's (false when none is connected).
bool SqlCurrentIsPostgres();

// Fills the clock block from "YYYY-MM-DD hh:mm:ss"; weekday Monday 1 .. Sunday 7. 1/0.
int FillServerDateTime(const char* nowText, ServerDateTime* dt);
