#pragma once
// Texts and print layout that go with a wholesale document (table velmsg): the firm-data line,
// the note lines at the end of the invoice, the owner's invoice type, the left margin of the
// customer data, the space below the customer window and three print options. A row is keyed by
// broj_ulaza and mkd (the place that makes the documents, or a register): the default row of a
// document kind carries the kind word and "_DFLT" ("FAK_DFLT", "OTP_DFLT", "IZD_DFLT",
// "PON_DFLT"), the row of one document its number.

#include <cstdint>
#include <iterator>

#include "common/db_connection.h"
#include "db/record_fields.h"
#include "platform/sql/record.h"

struct WholesaleMsgRec {
    int32_t id;
    char broj_ulaza[21];  // key: document number or kind word + "_DFLT"
    char mkd[11];         // key
    char mjesto_troska[11];
    char ps[11];
    double number01;
    double number02;
    int32_t int01;  // left margin of the customer data, 1200 to 1800
    int32_t int02;  // empty space below the customer window, up to 300
    int32_t int03;
    int32_t int04;  // "Za potpis" (0/1)
    int32_t int05;  // "Više redova na fakturi" (0/1)
    int32_t int06;  // "Fakturirao: IME" (0/1)
    char msg00[260];  // firm-data line
    char msg01[260];  // msg01 .. msg07: the note at the end of the invoice
    char msg02[260];
    char msg03[260];
    char msg04[260];
    char msg05[260];
    char msg06[260];
    char msg07[260];
    char msg08[260];
    char msg09[260];  // owner's invoice type
    char msg10[260];
    char msg11[260];
    char za_datum[16];  // plain texts, carried as read
    char vrijeme[17];
    char status[2];
    char operater_id[11];
    char operarater_ime[65];  // the column is spelled so
};

inline constexpr sql::Field kWholesaleMsgFields[] = {
    sql::Col<&WholesaleMsgRec::id>("id"),
    sql::Col<&WholesaleMsgRec::broj_ulaza>("broj_ulaza"),
    sql::Col<&WholesaleMsgRec::mkd>("mkd"),
    sql::Col<&WholesaleMsgRec::mjesto_troska>("mjesto_troska"),
    sql::Col<&WholesaleMsgRec::ps>("ps"),
    sql::Col<&WholesaleMsgRec::number01>("number01"),
    sql::Col<&WholesaleMsgRec::number02>("number02"),
    sql::Col<&WholesaleMsgRec::int01>("int01"),
    sql::Col<&WholesaleMsgRec::int02>("int02"),
    sql::Col<&WholesaleMsgRec::int03>("int03"),
    sql::Col<&WholesaleMsgRec::int04>("int04"),
    sql::Col<&WholesaleMsgRec::int05>("int05"),
    sql::Col<&WholesaleMsgRec::int06>("int06"),
    sql::Col<&WholesaleMsgRec::msg00>("msg00"),
    sql::Col<&WholesaleMsgRec::msg01>("msg01"),
    sql::Col<&WholesaleMsgRec::msg02>("msg02"),
    sql::Col<&WholesaleMsgRec::msg03>("msg03"),
    sql::Col<&WholesaleMsgRec::msg04>("msg04"),
    sql::Col<&WholesaleMsgRec::msg05>("msg05"),
    sql::Col<&WholesaleMsgRec::msg06>("msg06"),
    sql::Col<&WholesaleMsgRec::msg07>("msg07"),
    sql::Col<&WholesaleMsgRec::msg08>("msg08"),
    sql::Col<&WholesaleMsgRec::msg09>("msg09"),
    sql::Col<&WholesaleMsgRec::msg10>("msg10"),
    sql::Col<&WholesaleMsgRec::msg11>("msg11"),
    sql::Col<&WholesaleMsgRec::za_datum>("za_datum"),
    sql::Col<&WholesaleMsgRec::vrijeme>("vrijeme"),
    sql::Col<&WholesaleMsgRec::status>("status"),
    sql::Col<&WholesaleMsgRec::operater_id>("operater_id"),
    sql::Col<&WholesaleMsgRec::operarater_ime>("operarater_ime"),
};

static_assert(std::size(kWholesaleMsgFields) == 30);
static_assert(db::CountTextFields(kWholesaleMsgFields) == 21);

// Right-trims every text field in place (StrTrimBy "R").
void TrimWholesaleMsgRec(WholesaleMsgRec* rec);

// The default row of the kind word ("FAK", "OTP", "IZD", "PON") for rec->mkd: sets broj_ulaza to
// "<kind>_DFLT" and reads the row into rec. No row is no failure: rec keeps what the caller put in
// (the default key included), so that a first save creates the default. 0 only on a server error.
// The record is trimmed in every case.
int QDbGetDfltVelMsg(DbConnection* conn, WholesaleMsgRec* rec, const char* kindWord, char* errmsg);
// The row of rec->broj_ulaza and rec->mkd, as QDbGetDfltVelMsg reads.
int QDbGetVelMsg(DbConnection* conn, WholesaleMsgRec* rec, char* errmsg);
// Updates the row of rec->broj_ulaza and rec->mkd (by its id, which rec->id then holds) or inserts
// it. rec->id is not read back after an insert.
int QDbSaveVelMsg(DbConnection* conn, WholesaleMsgRec* rec, char* errmsg);
