#pragma once
// The frame of every data-access function: the reader, the single-row reader, the counting
// reader and the writer, with their error texts, trace lines, OPEN attempts and transaction rule.
// A data-access function states only its statement, host variables, texts and what differs.
//
// Common shape: int Fn(DbConnection* conn, <record or list>, <keys>, char* errmsg); result 1 or 0;
// errmsg (kErrMsgSize bytes) is cleared on entry and holds the error text after a failure. Error
// texts are printf formats with one %s, which receives SqlErrorText ("Error reading x_cursor :\n
// %s"). Keys are bound as host variables (sql::In, sql::InDate, ...); a key of fixed width is
// first copied into a local of that width. No statement text is ever built from data.
//
// Reader (a cursor into a list):
//
//   int QDbGetLlog(DbConnection*, ListAnchor* list, const char* date, char* errmsg) {
//       char day[12];
//       CopyKey(day, date);
//       static const dbaccess::ReadSpec spec{"QDbGetLlog", "logllog_cursor",
//           "/* logllog_cursor 21 nohold */ SELECT id, ... FROM db_trace_log WHERE tr_datum = @p1 ORDER BY id",
//           "Errro reading logllog_cursor :\n %s"};
//       return dbaccess::ReadList<TraceLogRowRec>(spec, kTraceLogRowFields, list, {sql::InDate(day)}, errmsg);
//   }
//
//   1. errmsg cleared, entry trace; 2. OPEN, up to 5 attempts at once while the outcome is an error
//   or "no row" (SqlOpenRetry counts them); 3. after 5 failures: errmsg := errorText, result 0;
//   4. FETCH loop: the row buffer is zeroed, fetched through the field table (texts arrive
//   right-trimmed), passed to the optional row hook (append, skip or stop), appended to the list;
//   5. a FETCH error ends the reader with result 0 and errorText (the rows read stay in the list):
//   a caller must not take cut-off data for complete; 6. CLOSE in every case; 7. exit trace.
//   The list is never cleared: rows are appended to what it holds.
//
// Writer (INSERT, UPDATE, DELETE, in its own transaction unless the caller owns one):
//
//   dbaccess::Writer w({.name = "QDbSaveX", .nameInErrmsg = true}, conn, errmsg);
//   w.Run("UPDATE x SET a = @p1 WHERE id = @p2", {sql::In(rec->a), sql::In(rec->id)},
//         "Error SQL UPDATE QDbSaveX :\n %s");
//   w.Run("INSERT INTO y (b) VALUES (@p1) RETURNING id", {sql::In(rec->b)}, "Error INSERT y :\n %s",
//         {sql::Out(rec->id)});           // the new id, inside the writer's transaction
//   return w.Finish();
//
//   Unless conn->callerOwnsTransaction, the writer begins a transaction (SqlBeginTransaction; on
//   failure nothing runs and Finish returns 0 without further trace). Each Run runs only while the
//   writer is still ok; a negative outcome, and 100 (no row touched) unless Rows::Optional, fails
//   it with its error text. Finish commits after success and rolls back after a failure (or leaves
//   both to the caller), and gives the result. A writer inside another's transaction by mistake is
//   counted by the statement layer: its rollback fails the caller's whole transaction.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <type_traits>
#include <vector>

#include "common/db_core.h"
#include "common/list.h"
#include "common/text.h"
#include "platform/sql/record.h"
#include "platform/sql/text.h"

namespace dbaccess {

// Host variables of a statement: a braced list, an array or a vector.
class HostList {
public:
    HostList() = default;
    HostList(std::initializer_list<sql::HostVar> vars) : vars_(vars.begin(), vars.size()) {}
    HostList(sql::Params vars) : vars_(vars) {}
    HostList(const std::vector<sql::HostVar>& vars) : vars_(vars) {}
    operator sql::Params() const { return vars_; }

private:
    sql::Params vars_;
};

inline constexpr int kOpenAttempts = 5;

struct ReadSpec {
    const char* name;       // the function's name in the trace lines
    const char* cursor;     // the cursor's name
    const char* sql;        // the cursor's SELECT
    const char* errorText;  // format with one %s for SqlErrorText
    const char* enterTrace = nullptr;  // default "<name>()"; "" for none
    const char* exitTrace = nullptr;   // default "<name>(), ok = %d"; "" for none
    // Row limit of the readers with an all-rows flag: when the caller's flag is 0, after 51 rows a
    // marker row with "<break>" in this text column of the field table ends the list.
    const char* breakColumn = nullptr;
    bool trace = true;  // false: no trace line at all, error texts included (the report program)
};

enum class RowAction { Append, Skip, Stop };

// The cursor reader over raw rows; ReadList is the typed form every reader uses.
int ReadCursor(const ReadSpec& spec, sql::Fields columns, void* row, size_t rowSize, HostList params,
               char* errmsg, const std::function<RowAction(void*)>& onRow, int allRows);

template <class Rec>
int ReadList(const ReadSpec& spec, sql::Fields columns, ListAnchor* list, HostList params, char* errmsg,
             const std::function<RowAction(Rec&)>& onRow = {}, int allRows = 1) {
    static_assert(std::is_trivially_copyable_v<Rec>, "records are fixed-layout, trivially copyable structs");
    Rec row;
    return ReadCursor(
        spec, columns, &row, sizeof row, params, errmsg,
        [&](void* r) {
            Rec& rec = *static_cast<Rec*>(r);
            RowAction action = onRow ? onRow(rec) : RowAction::Append;
            if (action == RowAction::Append) {
                ListAppendCopy(list, &rec, sizeof rec);
            }
            return action;
        },
        allRows);
}

struct RowSpec {
    const char* name;
    const char* sql;
    const char* errorText;  // format with one %s for SqlErrorText
    const char* enterTrace = nullptr;
    const char* exitTrace = nullptr;
    bool trace = true;  // as in ReadSpec
};

enum class NoRow { Fails, Succeeds };

// A single-row SELECT ... INTO the targets (texts arrive right-trimmed). A negative outcome fails
// with errorText; "no row" fails too or succeeds leaving the targets alone, as `noRow` says.
int ReadRow(const RowSpec& spec, HostList targets, HostList params, char* errmsg, NoRow noRow);

// SELECT COUNT(*) ...: the count, or the negative sqlcode.
int32_t ReadCount(const char* sql, HostList params);

enum class Rows { Required, Optional };

struct WriteSpec {
    const char* name;
    bool nameInErrmsg = false;  // the name stays in errmsg after success (and names the transaction)
    bool ownTransaction = true;  // false: a writer without transaction (100 is then no failure)
    const char* beginFailTrace = nullptr;  // default "<name>()  SqlBeginTransaction = FALSE"
    const char* endFailTrace = nullptr;    // default "<name>()  Error SqlEndTransaction = FALSE"
    const char* enterTrace = nullptr;      // default "<name>()"; "" for none
    const char* exitTrace = nullptr;       // default "<name>(), ok = %d"; "" for none
    bool trace = true;  // false: no trace line of the writer's own, error texts included (the report program)
};

class Writer {
public:
    Writer(const WriteSpec& spec, DbConnection* conn, char* errmsg);
    // A writer left without Finish rolls its own transaction back rather than leave it open.
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    bool Run(const char* sql, HostList params, const char* errorText, HostList targets = {},
             Rows rows = Rows::Required);
    // Stores rows by the engine's copy (SqlCopyRows), failing as Run does.
    bool Copy(std::string_view table, std::string_view columns, size_t width, HostList params,
              const char* errorText);
    // Fails the writer with a text of its own (no server message), e.g. a key that is not found.
    void Fail(const char* text);
    bool ok() const { return result_ == 1; }
    int Finish();

private:
    bool Check(int32_t code, const char* errorText, Rows rows);

    WriteSpec spec_;
    DbConnection* conn_;
    char* errmsg_;
    bool own_;
    bool begun_ = false;
    int result_ = 1;
};

// Formats an error text into errmsg (bounded, never cut inside a character) and traces it; the
// format's %s takes message, or the server's last error text when none is given.
void SetError(char* errmsg, const char* format, const char* message);
void SetError(char* errmsg, const char* format);
// The same without the trace line.
void FormatError(char* errmsg, const char* format, const char* message);

// A key bound whole (null as empty): a text longer than its column matches no row rather than
// being cut to somebody else's key.
sql::HostVar Key(const char* text);

// A field of the record bound by its column name, with the column's width. A name the field table
// lacks is a programming error and aborts.
sql::HostVar BindColumn(sql::Fields fields, const void* record, std::string_view name);

// Copies a key into a host buffer of its width (bounded, never cut inside a character).
template <size_t N>
void CopyKey(char (&dest)[N], const char* key) {
    StrCopyBounded(dest, key != nullptr ? key : "");
}

}  // namespace dbaccess
