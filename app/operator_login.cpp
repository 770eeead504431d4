/*
 * Looks up the operator behind a login code and keeps the result in g_currentOperator. That record
 * is both input and output: the caller puts the typed code into sifra, and LookupOperator fills in
 * the other fields from the row found. QDbLogin adds the connect, the service code and the server
 * time, each step running only while result is still 1. QDbSaveFirs needs the id_radnika that an
 * earlier lookup left in the record.
 */
#include "app/operator_login.h"

#include <cstdio>
#include <cstring>

#include "common/db_access.h"
#include "common/db_core.h"
#include "common/disk_full.h"
#include "common/month_log.h"
#include "common/operators.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "common/trace.h"
#include "platform/settings/settings_store.h"

namespace {

// The columns the lookups read; texts as wide as the record's, names cut afterwards.
struct LoginRow {
    char id_radnika[11];
    char ime[81];
    char tip[2];
    char key_operatera[41];
    int32_t aktivan;
    char sifra_druga[35];
    int32_t promjenjivost;
};

constexpr sql::Field kLoginRowFields[] = {
    sql::Col<&LoginRow::id_radnika>("id_radnika"),
    sql::TextCol<&LoginRow::ime>("ime", 35),
    sql::Col<&LoginRow::tip>("tip"),
    sql::TextCol<&LoginRow::key_operatera>("key_operatera", 35),
    sql::Col<&LoginRow::aktivan>("aktivan"),
    sql::Col<&LoginRow::sifra_druga>("sifra_druga"),
    sql::Col<&LoginRow::promjenjivost>("promjenjivost"),
};

// The query does not filter on aktivan; LookupOperator drops inactive rows itself. Register and
// code go in as parameters, so typed text never becomes part of the statement.
constexpr char kLookupSql[] =
    "SELECT id_radnika, ime, tip, key_operatera, aktivan, sifra_druga, promjenjivost FROM operateri "
    "WHERE sifra_blagajne = @p1 AND sifra = @p2";

// The lookup shared by the login and the prompt. The current operator changes only when exactly
// one active row has the code.
int LookupOperator(const char* cursor, char* errmsg) {
    char baseRegister[11];
    char code[35];
    dbaccess::CopyKey(baseRegister, g_registrySettings.BaseBlag);
    dbaccess::CopyKey(code, g_currentOperator.sifra);
    TraceWrite("Provjera operatera : %s", kHiddenCode);

    const dbaccess::ReadSpec spec{
        .name = cursor,
        .cursor = cursor,
        .sql = kLookupSql,
        .errorText = "Error reading cursor :\n %s",
        .enterTrace = "",
        .exitTrace = "",
    };
    // found counts active rows only. row is overwritten by each fetch, so the first active row is
    // kept apart in first.
    int found = 0;
    LoginRow first{};
    LoginRow row{};
    const int read = dbaccess::ReadCursor(
        spec, kLoginRowFields, &row, sizeof row, {sql::In(baseRegister), sql::In(code)}, errmsg,
        [&](void*) {
            // Skipped rows do not count as duplicates: one active and two inactive rows with the
            // same code give found = 1 and a valid login, while two active rows give 2 and a
            // refusal.
            if (row.aktivan == 0) {
                return dbaccess::RowAction::Skip;
            }
            if (++found == 1) {
                first = row;
            }
            return dbaccess::RowAction::Append;
        },
        1);
    // This and the two refusals below return before g_currentOperator is touched, which is what
    // leaves the previous operator in place.
    if (read == 0) {
        return 0;
    }
    if (found == 0) {
        std::snprintf(errmsg, kErrMsgSize, "Operater not found : %s", kHiddenCode);
        TraceWrite("%s", errmsg);
        return 0;
    }
    if (found > 1) {
        std::snprintf(errmsg, kErrMsgSize, "There are more than one operater with same code: %s", kHiddenCode);
        TraceWrite("%s", errmsg);
        return 0;
    }
    OperatorRec& op = g_currentOperator;
    for (char* text : {first.id_radnika, first.ime, first.tip, first.key_operatera, first.sifra_druga}) {
        StrTrim(text, 1);
    }
    StrCopyBounded(op.id_radnika, first.id_radnika);
    StrLeft(op.ime, first.ime, 19);
    StrCopyBounded(op.tip, first.tip);
    StrCopyBounded(op.key_operatera, first.key_operatera);
    // The register comes from the setting the query matched on, not from the row. sifra is not
    // written, because it already holds the code that was looked up.
    StrCopyBounded(op.sifra_blagajne, g_registrySettings.BaseBlag);
    op.aktivan = first.aktivan;
    StrCopyBounded(op.sifra_druga, first.sifra_druga);
    op.promjenjivost = first.promjenjivost;
    return 1;
}

}  // namespace

std::string ServiceCode() {
    return ProgramSettings().GetString("Params", "ServiceCode", kDefaultServiceCode);
}

int QDbLogin(DbConnection* conn, ServerDateTime* dt, char* errmsg,
             const std::function<void(uint64_t done, uint64_t total)>& progress) {
    int result = 1;
    errmsg[0] = '\0';
    TraceWrite("QDbLogin(), server = %s, user =%s", conn->host, conn->user);
    // An open connection is used as it is, and progress is then never called. A connection opened
    // here stays open when a later step fails.
    if (conn->connected == 0 && SqlConnect(conn, progress) == 0) {
        TraceWrite("Error connecting at server %s", conn->host);
        StrCopyBounded(errmsg, kErrMsgSize, SqlErrorText);
        result = 0;
    }
    // Has to stay ahead of SqlGetDateTime: clearing it later would wipe the time for a caller that
    // passes this global as dt.
    std::memset(&g_serverDateTime, 0, sizeof g_serverDateTime);

    const std::string service = ServiceCode();
    // The empty test matters: without it a blank setting would match a blank typed code.
    const bool serviceCode = !service.empty() && service == g_currentOperator.sifra;
    if (result == 1 && serviceCode) {
        // No row is read on this path, so only tip is set; the other fields keep what the caller
        // left in them.
        StrCopyBounded(g_currentOperator.tip, "A");
    } else if (result == 1) {
        result = LookupOperator("log_operatera_cursor", errmsg);
    }
    if (result == 1 && SqlGetDateTime(conn, dt) == 0) {
        std::snprintf(errmsg, kErrMsgSize, "Error date/time on server : %s", SqlErrorText);
        TraceWrite("%s", errmsg);
        result = 0;
    }
    // Logged only after the time was read too, so a service login that fails leaves no entry.
    if (result == 1 && serviceCode) {
        MonthLog("LogIn: servisna šifra - Administrator");
    }
    // A start on a full disk fails at its first statement with an I/O error that tells nothing.
    if (result == 0) {
        // A disk-full text replaces whatever error was set before; an empty one leaves the earlier
        // error standing.
        const std::string full = DiskFullMessage(*conn);
        if (!full.empty())
            StrCopyBounded(errmsg, kErrMsgSize, full);
    }
    TraceWrite("QDbLogin(), ok = %d", result);
    return result;
}

int QDbLogOpe(DbConnection* conn, char* errmsg) {
    errmsg[0] = '\0';
    TraceWrite("QDbLogOpe(), operater = %s, user =%s", conn->host, conn->user);
    const int result = LookupOperator("ope_operatera_cursor", errmsg);
    TraceWrite("QDbLogOpe(), ok = %d", result);
    return result;
}

// The row is matched in the working register (Blagajna), while the lookups search the base
// register. Only the table changes: promjenjivost in g_currentOperator keeps the value read at the
// lookup.
int QDbSaveFirs(DbConnection* conn, char* errmsg) {
    char workingRegister[11];
    char operatorId[11];
    dbaccess::CopyKey(workingRegister, g_registrySettings.Blagajna);
    dbaccess::CopyKey(operatorId, g_currentOperator.id_radnika);
    dbaccess::Writer writer({.name = "QDbSaveFirs", .ownTransaction = false, .exitTrace = ""}, conn, errmsg);
    writer.Run("UPDATE operateri SET promjenjivost = 1 WHERE sifra_blagajne = @p1 AND id_radnika = @p2",
               {sql::In(workingRegister), sql::In(operatorId)}, "Error QDbSaveFirs :\n %s");
    writer.Finish();
    return 1;
}
