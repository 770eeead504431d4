/*
 * Runs the SQL statements of the data-access functions and turns their outcomes into a result and
 * an error text in the caller's buffer. ReadCursor hands rows one by one to a callback, ReadRow
 * fills its targets once, and ReadCount returns a number or a negative code without any text.
 * Writer keeps a running result: the constructor may begin a transaction, each statement goes
 * through Check, and Finish ends the transaction according to that result. Failures are formatted
 * and traced first, then reworded for the user.
 */
#include "common/db_access.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "common/failure_text.h"
#include "common/trace.h"

namespace dbaccess {
namespace {

constexpr int kBreakAfter = 50;

// Null selects the default line and an empty text none. A custom text is passed as an argument, so
// a percent sign in it is printed as it stands.
void TraceEnter(const char* custom, const char* name) {
    if (custom == nullptr) {
        TraceWrite("%s()", name);
    } else if (custom[0] != '\0') {
        TraceWrite("%s", custom);
    }
}

void TraceExit(const char* custom, const char* name, int result) {
    if (custom == nullptr) {
        TraceWrite("%s(), ok = %d", name, result);
    } else if (custom[0] != '\0') {
        std::string format(custom);
        if (format.find("%d") != std::string::npos) {
            TraceWrite(format.c_str(), result);  // NOLINT: the format is the function's own constant
        } else {
            TraceWrite("%s", custom);
        }
    }
}

// Used for OPEN, where "no row" is a failure worth another attempt. FETCH and the single
// statements judge that code themselves.
bool Failed(int32_t code) {
    return code < 0 || code == sql::kSqlNoRow;
}

// A failure the core words plainly reaches the user without the statement's label; the trace keeps
// the label. A row that is not there (100) is no failure of the database and keeps its text.
void KeepPlain(char* errmsg, int32_t code) {
    if (code < 0) {
        sql::CopyText(errmsg, kErrMsgSize, UserFailureText(errmsg), kErrMsgSize - 1);
    }
}

void Fail(char* errmsg, const char* errorText, bool trace, int32_t code) {
    if (trace) {
        SetError(errmsg, errorText, SqlErrorText);
    } else {
        FormatError(errmsg, errorText, SqlErrorText);
    }
    // Must follow the trace, which would otherwise lose the statement's label.
    KeepPlain(errmsg, code);
}

}  // namespace

void FormatError(char* errmsg, const char* format, const char* message) {
    // message must not point into errmsg, as snprintf is undefined for overlapping buffers.
    // Percent signs in message are harmless because it is an argument, not the format.
    std::snprintf(errmsg, kErrMsgSize, format, message);
    sql::Utf8FixTail(errmsg);
}

void SetError(char* errmsg, const char* format, const char* message) {
    FormatError(errmsg, format, message);
    TraceWrite("%s", errmsg);
}

void SetError(char* errmsg, const char* format) {
    SetError(errmsg, format, SqlErrorText);
}

sql::HostVar BindColumn(sql::Fields fields, const void* record, std::string_view name) {
    for (const sql::Field& f : fields) {
        if (name == f.name) {
            return f.Bind(record);
        }
    }
    std::abort();
}

int ReadCursor(const ReadSpec& spec, sql::Fields columns, void* row, size_t rowSize, HostList params,
               char* errmsg, const std::function<RowAction(void*)>& onRow, int allRows) {
    int result = 1;
    errmsg[0] = '\0';
    const char* none = "";
    TraceEnter(spec.trace ? spec.enterTrace : none, spec.name);

    // The targets point into the one row buffer that every fetch refills, so onRow must copy what
    // it wants to keep.
    std::vector<sql::HostVar> targets;
    targets.reserve(columns.size());
    const sql::Field* breakField = nullptr;
    for (const sql::Field& f : columns) {
        targets.push_back(f.Bind(row));
        if (spec.breakColumn != nullptr && std::strcmp(f.name, spec.breakColumn) == 0) {
            breakField = &f;
        }
    }

    int32_t code = 0;
    // The counter stays readable afterwards: success at the third attempt leaves 2, and five
    // failures leave 5.
    for (SqlOpenRetry = 0; SqlOpenRetry < kOpenAttempts; ++SqlOpenRetry) {
        code = SqlOpen(spec.cursor, spec.sql, params);
        if (!Failed(code)) {
            break;
        }
    }
    if (Failed(code)) {
        Fail(errmsg, spec.errorText, spec.trace, code);
        result = 0;
    }

    int rows = 0;
    while (result == 1) {
        ++rows;
        // Clears the previous row, so nothing of it can show through in the next one.
        std::memset(row, 0, rowSize);
        code = SqlFetch(spec.cursor, targets);
        if (code == sql::kSqlNoRow) {
            break;
        }
        if (code < 0) {
            Fail(errmsg, spec.errorText, spec.trace, code);
            result = 0;
            break;
        }
        RowAction action = onRow(row);
        if (action == RowAction::Stop) {
            break;
        }
        // Tested after the row was handed over: row 50 passes, row 51 is delivered and then
        // followed by the marker. Rows that onRow skips count too, and no limit applies when
        // breakColumn matched no field.
        if (breakField != nullptr && allRows == 0 && rows > kBreakAfter) {
            std::memset(row, 0, rowSize);
            sql::CopyText(static_cast<char*>(breakField->at(row)), breakField->size, "<break>", breakField->width - 1);
            // The marker takes the same way as a real row, so a row hook sees it and may skip it.
            onRow(row);
            break;
        }
    }

    // The error text is already in errmsg by now, so closing cannot replace the server message it
    // was built from.
    SqlClose(spec.cursor);
    TraceExit(spec.trace ? spec.exitTrace : none, spec.name, result);
    return result;
}

int ReadRow(const RowSpec& spec, HostList targets, HostList params, char* errmsg, NoRow noRow) {
    errmsg[0] = '\0';
    const char* none = "";
    TraceEnter(spec.trace ? spec.enterTrace : none, spec.name);
    int32_t code = SqlExec(spec.sql, params, targets);
    int result = 1;
    // With NoRow::Fails, code 100 also gets errorText, and KeepPlain leaves that text alone
    // because the code is not negative.
    if (code < 0 || (code == sql::kSqlNoRow && noRow == NoRow::Fails)) {
        Fail(errmsg, spec.errorText, spec.trace, code);
        result = 0;
    }
    TraceExit(spec.trace ? spec.exitTrace : none, spec.name, result);
    return result;
}

int32_t ReadCount(const char* sql, HostList params) {
    int32_t count = 0;
    sql::HostVar out[] = {sql::Out(count)};
    int32_t code = SqlExec(sql, params, out);
    if (code < 0) {
        return code;
    }
    // A count is never negative, so callers can tell it from an error by its sign.
    return code == sql::kSqlNoRow ? 0 : count;
}

Writer::Writer(const WriteSpec& spec, DbConnection* conn, char* errmsg)
    : spec_(spec), conn_(conn), errmsg_(errmsg), own_(spec.ownTransaction && conn->callerOwnsTransaction == 0) {
    errmsg_[0] = '\0';
    // Has to come before the transaction begins, because SqlBeginTransaction receives this buffer.
    if (spec_.nameInErrmsg) {
        std::snprintf(errmsg_, kErrMsgSize, "%s", spec_.name);
    }
    if (!spec_.trace) {
        // Empty rather than null, since null would select the default lines. spec_ is the writer's
        // own copy, so the caller's spec stays unchanged.
        spec_.enterTrace = spec_.exitTrace = spec_.beginFailTrace = spec_.endFailTrace = "";
    }
    TraceEnter(spec_.enterTrace, spec_.name);
    if (own_) {
        if (SqlBeginTransaction(conn_, errmsg_) == 0) {
            KeepPlain(errmsg_, SqlLastCode);
            if (spec_.beginFailTrace == nullptr) {
                TraceWrite("%s()  SqlBeginTransaction = FALSE", spec_.name);
            } else if (spec_.beginFailTrace[0] != '\0') {
                TraceWrite("%s", spec_.beginFailTrace);
            }
            result_ = 0;
            return;
        }
        begun_ = true;
    }
}

Writer::~Writer() {
    // begun_ is set only for a transaction this writer began itself, so the caller's is never
    // rolled back here. The local buffer keeps the caller's errmsg untouched.
    if (begun_) {
        char text[kErrMsgSize] = "";
        SqlRollback(conn_, text);
    }
}

bool Writer::Run(const char* sql, HostList params, const char* errorText, HostList targets, Rows rows) {
    // After a failure later statements are skipped, and the text of the first failure stays.
    if (result_ != 1) {
        return false;
    }
    return Check(SqlExec(sql, params, targets), errorText, rows);
}

bool Writer::Copy(std::string_view table, std::string_view columns, size_t width, HostList params,
                  const char* errorText) {
    if (result_ != 1) {
        return false;
    }
    return Check(SqlCopyRows(table, columns, width, params), errorText, Rows::Optional);
}

bool Writer::Check(int32_t code, const char* errorText, Rows rows) {
    // Asks the spec, not own_: an UPDATE that touches no row also fails a writer running inside
    // its caller's transaction. With ownTransaction false it passes.
    bool noRowFails = rows == Rows::Required && spec_.ownTransaction;
    if (code < 0 || (code == sql::kSqlNoRow && noRowFails)) {
        if (spec_.trace) {
            SetError(errmsg_, errorText);
        } else {
            FormatError(errmsg_, errorText, SqlErrorText);
        }
        KeepPlain(errmsg_, code);
        result_ = 0;
        return false;
    }
    return true;
}

void Writer::Fail(const char* text) {
    if (result_ != 1) {
        return;
    }
    std::snprintf(errmsg_, kErrMsgSize, "%s", text);
    sql::Utf8FixTail(errmsg_);
    if (spec_.trace) {
        TraceWrite("%s", errmsg_);
    }
    result_ = 0;
}

// Call it once: begun_ is false afterwards, so a second call on a writer with its own transaction
// returns 0 even after a commit.
int Writer::Finish() {
    if (own_ && !begun_) {
        return 0;  // the begin failed: nothing ran, nothing to end
    }
    // A failed commit turns a successful result into 0. Without an own transaction nothing is
    // ended here, and the caller must act on the result.
    if (own_ && SqlEndTransaction(conn_, result_, errmsg_) == 0) {
        KeepPlain(errmsg_, SqlLastCode);
        if (spec_.endFailTrace == nullptr) {
            TraceWrite("%s()  Error SqlEndTransaction = FALSE", spec_.name);
        } else if (spec_.endFailTrace[0] != '\0') {
            TraceWrite("%s", spec_.endFailTrace);
        }
        result_ = 0;
    }
    begun_ = false;
    TraceExit(spec_.exitTrace, spec_.name, result_);
    return result_;
}

sql::HostVar Key(const char* text) {
    if (text == nullptr) {
        text = "";
    }
    // The length follows the text and includes the terminator, so "abc" is bound with 4 bytes.
    return sql::InText(text, static_cast<uint32_t>(std::strlen(text) + 1));
}

}  // namespace dbaccess
