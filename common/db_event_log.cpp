/*
 * Writes business events to db_trace_log and reads one day's events back into a list. Llog formats
 * the text, refreshes the shared g_serverDateTime from the server and hands both to DbLlog, which
 * adds the register key and inserts the row through a Writer. The program's connection must be
 * open before Llog is called; without it the event is not stored and just a trace line remains.
 */
#include "common/db_event_log.h"

#include <cstdarg>
#include <cstdio>

#include "common/db_access.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "common/trace.h"
#include "platform/sql/text.h"

void EventLogKey(const char* registerCode, const char* station, char (&key)[15]) {
    char joined[64];
    // Register 001 and station PC12345678 join to 001-PC12345678, which is cut to 001-PC1234, so
    // stations that differ only after the cut share one key.
    std::snprintf(joined, sizeof joined, "%.20s-%.20s", registerCode, station);
    sql::CopyText(key, sizeof key, joined, 10);
}

int Llog(const char* format, ...) {
    if (g_dbConnection.connected == 0) {
        TraceWrite("If you call Llog() you have to open database Server() i SQL bazu");
        return 0;
    }
    va_list args;
    va_start(args, format);
    const std::string text = StrVPrintf(format, args);
    va_end(args);
    // Room for 63 characters of up to four UTF-8 bytes each and the closing zero.
    char cut[64 * 4 + 1];
    sql::CopyText(cut, sizeof cut, text, 63);
    SqlGetDateTime(&g_dbConnection, &g_serverDateTime);
    if (DbLlog(&g_dbConnection, g_serverDateTime.dateText, g_serverDateTime.timeText, cut) == 0) {
        TraceWrite(" DbLlog() završio sa FALSE");
        return 0;
    }
    return 1;
}

int DbLlog(DbConnection* conn, const char* date, const char* time, const char* text) {
    char errmsg[kErrMsgSize];
    static const dbaccess::WriteSpec spec{.name = "DbLlog", .nameInErrmsg = true, .enterTrace = "", .exitTrace = ""};
    dbaccess::Writer w(spec, conn, errmsg);
    const int32_t one = 1;
    char key[15];
    EventLogKey(g_registrySettings.Blagajna, g_registrySettings.DefStol, key);
    char day[12], clock[12], event[64 * 4 + 1];
    dbaccess::CopyKey(day, date);
    dbaccess::CopyKey(clock, time);
    // Cut here as well, since DbLlog can be called without Llog; a null text is stored as an empty
    // one.
    sql::CopyText(event, sizeof event, text != nullptr ? text : "", 63);
    w.Run("INSERT INTO db_trace_log (tr_trace_log, tr_broj_blagajne, tr_datum, tr_vrijeme, tr_opis) "
          "VALUES (@p1, @p2, @p3, @p4, @p5)",
          {sql::In(one), sql::In(key), sql::InDate(day), sql::InTime(clock), sql::Text(event, 64)},
          "Error INSERT operater :\n %s");
    return w.Finish();
}

int QDbGetLlog(DbConnection*, ListAnchor* list, const char* date, char* errmsg) {
    static const dbaccess::ReadSpec spec{
        .name = "QDbGetLlog",
        .cursor = "logllog_cursor",
        .sql = "/* logllog_cursor 21 nohold */ SELECT id, tr_trace_log, tr_broj_blagajne, tr_datum, tr_vrijeme, "
               "tr_opis FROM db_trace_log WHERE tr_datum = @p1 ORDER BY id",
        .errorText = "Errro reading logllog_cursor :\n %s",
        .enterTrace = "QDbGetLlog() BEG",
        .exitTrace = "QDbGetLlog(), ok = %d  END",
    };
    char day[12];
    dbaccess::CopyKey(day, date);
    return dbaccess::ReadList<TraceLogRowRec>(spec, kTraceLogRowFields, list, {sql::InDate(day)}, errmsg);
}
