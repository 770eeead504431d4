#pragma once
// The document counters, table brojac_dokumenata: one row per register, counter code and two-digit
// year, holding the last number issued under that code. ZAK ("Konačan obračun"), YND ("Dnevni broj
// računa") and XAR ("Arhivski broj računa") are the system counters of a register.
//
// The year of the number functions is the work year of the working register (configuration key
// params/WorkYear, 1999..2037, 99 when missing), refreshed into qparams on every read.

#include <cstddef>
#include <cstdint>

#include "common/db_connection.h"
#include "common/list.h"
#include "platform/sql/record.h"

struct DocCounterRec {
    int32_t id;
    char sifra_mjesta_troska[11];
    char sifra_blagajne[11];
    char sifra_brojcanika[4];
    char tekuca_godina[5];
    int32_t broj_dokumenta;  // the last number issued
    char opis[81];           // 40 characters
    char veza[41];
    char datum_aktiviranja[16];
    char datum_deaktiviranja[16];
    char sifra_operatera[11];
    int32_t promjenjivost;
    int32_t aktivan;
};

inline constexpr sql::Field kDocCounterFields[] = {
    sql::Col<&DocCounterRec::id>("id"),
    sql::Col<&DocCounterRec::sifra_mjesta_troska>("sifra_mjesta_troska"),
    sql::Col<&DocCounterRec::sifra_blagajne>("sifra_blagajne"),
    sql::Col<&DocCounterRec::sifra_brojcanika>("sifra_brojcanika"),
    sql::Col<&DocCounterRec::tekuca_godina>("tekuca_godina"),
    sql::Col<&DocCounterRec::broj_dokumenta>("broj_dokumenta"),
    sql::TextCol<&DocCounterRec::opis>("opis", 41),
    sql::Col<&DocCounterRec::veza>("veza"),
    sql::DateCol<&DocCounterRec::datum_aktiviranja>("datum_aktiviranja"),
    sql::DateCol<&DocCounterRec::datum_deaktiviranja>("datum_deaktiviranja"),
    sql::Col<&DocCounterRec::sifra_operatera>("sifra_operatera"),
    sql::Col<&DocCounterRec::promjenjivost>("promjenjivost"),
    sql::Col<&DocCounterRec::aktivan>("aktivan"),
};

// The number text of a counter: the last codeChars characters of the code, the two-digit year when
// withYear is nonzero, and the last numberDigits digits of the number written with 7 digits.
// (ZAK, "24", 5, 7, 1, 3) gives "ZAK240000005".
void DocNumberText(char* out, size_t outSize, const char* code, const char* year2, int32_t number,
                   int32_t numberDigits, int32_t withYear, int32_t codeChars);

// Draws the next number of the counter (code, work year, register) and writes its text; a missing
// counter is created with number 1, veza "System" and this description. Raising the number and
// reading it back is one statement in the writer's transaction, so two clients never draw the same
// number. On a failure after the transaction began, outNumber := "Error new".
int QDbGetTemeljnica(DbConnection* conn, char* outNumber, size_t outSize, const char* code, int32_t numberDigits,
                     int32_t withYear, int32_t codeChars, const char* description, const char* registerCode,
                     char* errmsg);
template <size_t N>
int QDbGetTemeljnica(DbConnection* conn, char (&outNumber)[N], const char* code, int32_t numberDigits,
                     int32_t withYear, int32_t codeChars, const char* description, const char* registerCode,
                     char* errmsg) {
    return QDbGetTemeljnica(conn, outNumber, N, code, numberDigits, withYear, codeChars, description, registerCode,
                            errmsg);
}

// The text of the counter's stored number, nothing changed; "Not found" or "Error reading" in
// outNumber on failure.
int QDbLasTemeljnica(DbConnection* conn, char* outNumber, size_t outSize, const char* code, int32_t numberDigits,
                     int32_t withYear, int32_t codeChars, const char* registerCode, char* errmsg);
template <size_t N>
int QDbLasTemeljnica(DbConnection* conn, char (&outNumber)[N], const char* code, int32_t numberDigits,
                     int32_t withYear, int32_t codeChars, const char* registerCode, char* errmsg) {
    return QDbLasTemeljnica(conn, outNumber, N, code, numberDigits, withYear, codeChars, registerCode, errmsg);
}

// Sets the stored number of the counter of the work year that qparams holds; no transaction.
int QDbUpdateIdTem(DbConnection* conn, int32_t number, const char* code, const char* registerCode, char* errmsg);

// Appends the counters of the register, every year.
int QDbGetTemeljnice(DbConnection* conn, ListAnchor* list, const char* registerCode, char* errmsg);

// Inserts (isNew nonzero) or updates a counter of the working register, whatever register the
// record names; an update finds its row by the record's code and year.
int QDbSaveTemeljnice(DbConnection* conn, const DocCounterRec* rec, int32_t isNew, char* errmsg);

// Deletes the inactive counters of the working register, those its counter list shows; 0 when there
// is none.
int QDbDelTemeljnice(DbConnection* conn, char* errmsg);
