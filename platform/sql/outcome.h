#pragma once
// The outcome of a statement, as the data access relies on it.
//
// sqlcode: 0 success; 100 no row (single-row SELECT), no further row (FETCH) or no row affected
// (INSERT, UPDATE, DELETE); negative an error, with the server's message number and text.
//
// Message numbers:
// - SQLite: the extended result code (2067 UNIQUE constraint, 1299 NOT NULL constraint, 5 busy,
//   1 any other error such as a syntax error or a missing table);
// - PostgreSQL: the SQLSTATE read as a base-36 number, digits 0-9 then letters A-Z (23505 gives
//   3505685, 42P01 gives 6844177); the message text starts with the SQLSTATE in brackets;
// - the layer's own, the same on every engine: kMsgCommitNoTransaction (3902, a COMMIT without an
//   open transaction), kMsgRollbackNoTransaction (3903), and 30001.. below.
// sqlcode is the negative message number, except that SQLite's generic error 1 gives -10001:
// -1 is never reported, because the data access reads -1 as "a row without a value".

#include <cstdint>
#include <string>
#include <string_view>

namespace sql {

inline constexpr int32_t kSqlOk = 0;
inline constexpr int32_t kSqlNoRow = 100;
inline constexpr int32_t kSqlCommitNoTransaction = -3902;

inline constexpr int32_t kMsgCommitNoTransaction = 3902;
inline constexpr int32_t kMsgRollbackNoTransaction = 3903;
inline constexpr int32_t kMsgNotConnected = 30001;
inline constexpr int32_t kMsgBadDateTime = 30002;     // a date or time host variable that is none
inline constexpr int32_t kMsgParamMismatch = 30003;   // @pN without a host variable, or unused ones
inline constexpr int32_t kMsgCursorState = 30004;     // FETCH/CLOSE of a cursor not open, OPEN twice
inline constexpr int32_t kMsgConversion = 30005;      // a fetched value that does not fit its target
inline constexpr int32_t kMsgNestedRollback = 30006;  // outer COMMIT after an inner ROLLBACK
inline constexpr int32_t kMsgConnectFailed = 30007;
// A connect that gave up waiting for another connect's upkeep of the database (its lock, or a
// table that upkeep holds): a lock failure (IsLockFailure) whose cause is another program bringing
// the database up to date.
inline constexpr int32_t kMsgUpkeepBusy = 30022;
// The connection to the server was lost inside a transaction: the server ended the transaction,
// nothing of it is stored. Its later statements fail the same way until its COMMIT or ROLLBACK.
inline constexpr int32_t kMsgConnectionLost = 30008;
// The connection was lost while a COMMIT waited for its answer: whether the transaction is stored
// is not known. Such a COMMIT is never sent again.
inline constexpr int32_t kMsgCommitOutcomeUnknown = 30009;

struct Outcome {
    int32_t sqlcode = 0;
    int32_t messageNumber = 0;
    std::string message;
};

Outcome Success(int32_t sqlcode = kSqlOk);
Outcome Failure(int32_t messageNumber, std::string message);
// The sqlcode of an error with this message number (see above).
int32_t SqlcodeOf(int32_t messageNumber);
// A PostgreSQL SQLSTATE as its message number; 0 for a malformed state.
int32_t SqlStateNumber(std::string_view sqlstate);
// True when the sqlcode is a unique key's refusal on either engine (SQLite 2067 or 1555 for a
// primary key, PostgreSQL 23505): the row exists already, so a caller may draw a new key and retry.
bool IsUniqueViolation(int32_t sqlcode);
// True when the sqlcode is a statement that gave up waiting for a lock another session holds
// (SQLite SQLITE_BUSY after the busy timeout, PostgreSQL 55P03 after lock_timeout), or a connect
// that gave up for another's upkeep (kMsgUpkeepBusy).
bool IsLockFailure(int32_t sqlcode);
// True when the sqlcode is a write refused because the server only reads (PostgreSQL 25006: a
// standby, or a read-only transaction).
bool IsReadOnlyRefusal(int32_t sqlcode);
// True when the sqlcode tells that the connection to the server is gone (kMsgConnectionLost,
// kMsgCommitOutcomeUnknown, PostgreSQL's class 08 such as a connect that failed, and the server's
// shutdown states 57P01..57P03): the step failed without its work stored, or, for
// kMsgCommitOutcomeUnknown, with its outcome unknown.
bool IsConnectionLost(int32_t sqlcode);

}  // namespace sql
