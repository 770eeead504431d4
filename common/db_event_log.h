#pragma once
// The database event log, table db_trace_log: one row per business event of a register, stamped
// with the server's date and time and keyed by the working register and this PC's station code.

#include <cstdint>

#include "common/db_connection.h"
#include "common/list.h"
#include "platform/sql/record.h"

// One db_trace_log row as QDbGetLlog delivers it. The texts hold 10 and 64 characters; their
// buffers have room for two bytes a character, so Croatian letters are not cut short.
struct TraceLogRowRec {
    int32_t id;
    int32_t tr_trace_log;
    char tr_broj_blagajne[21];
    char tr_datum[12];
    char tr_vrijeme[12];
    char tr_opis[129];
};

inline constexpr sql::Field kTraceLogRowFields[] = {
    sql::Col<&TraceLogRowRec::id>("id"),
    sql::Col<&TraceLogRowRec::tr_trace_log>("tr_trace_log"),
    sql::TextCol<&TraceLogRowRec::tr_broj_blagajne>("tr_broj_blagajne", 11),
    sql::DateCol<&TraceLogRowRec::tr_datum>("tr_datum"),
    sql::TimeCol<&TraceLogRowRec::tr_vrijeme>("tr_vrijeme"),
    sql::TextCol<&TraceLogRowRec::tr_opis>("tr_opis", 65),
};

// Writes an event (printf-style, cut after 63 characters) on the program's connection with the
// server's date and time. 1 written; 0 without a connection or when the insert fails.
int Llog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Inserts one event row (writer frame; its error text stays in the trace). 1/0.
int DbLlog(DbConnection* conn, const char* date, const char* time, const char* text);

// Appends the events of one date ("dd.mm.yyyy") in the order they were written. 1/0.
int QDbGetLlog(DbConnection* conn, ListAnchor* list, const char* date, char* errmsg);

// The register key of the event rows: "<register>-<station>", cut after 10 characters.
void EventLogKey(const char* registerCode, const char* station, char (&key)[15]);
