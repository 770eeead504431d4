#pragma once
// Document types of the registers (vrste_dokumenta, one row per register and code) and the default
// document type of a register (dflt_vd, at most one row per register). A type is found by register
// and code, but its descriptive columns are shared by code: a save writes them into every
// register's row of the code.
//
// The records depend on the statement layer only, so that the schema describes the tables with the
// same field tables.

#include <cstdint>

#include "common/db_connection.h"
#include "common/list.h"
#include "platform/sql/record.h"

struct DocTypeRec {
    int32_t id;
    char sifra[6];
    char sifra_blagajne[11];
    char opis[41];
    char dozvoljen_tob[6];    // hot-meal setting ("Topli obrok:")
    char text_za_ispis[256];  // description on the POS printout ("POS opis:")
    int32_t broj_kopija;
    char datum_aktiviranja[16];
    char datum_deaktiviranja[16];
    char sifra_operatera[11];
    int32_t promjenjivost;
    int32_t aktivan;
    char obvezan_partner[5];  // a partner is required on the document
    char obvezan_klient[5];   // a client is required on the document
};

inline constexpr sql::Field kDocTypeFields[] = {
    sql::Col<&DocTypeRec::id>("id"),
    sql::Col<&DocTypeRec::sifra>("sifra"),
    sql::Col<&DocTypeRec::sifra_blagajne>("sifra_blagajne"),
    sql::Col<&DocTypeRec::opis>("opis"),
    sql::Col<&DocTypeRec::dozvoljen_tob>("dozvoljen_tob"),
    sql::Col<&DocTypeRec::text_za_ispis>("text_za_ispis"),
    sql::Col<&DocTypeRec::broj_kopija>("broj_kopija"),
    sql::DateCol<&DocTypeRec::datum_aktiviranja>("datum_aktiviranja"),
    sql::DateCol<&DocTypeRec::datum_deaktiviranja>("datum_deaktiviranja"),
    sql::Col<&DocTypeRec::sifra_operatera>("sifra_operatera"),
    sql::Col<&DocTypeRec::promjenjivost>("promjenjivost"),
    sql::Col<&DocTypeRec::aktivan>("aktivan"),
    sql::Col<&DocTypeRec::obvezan_partner>("obvezan_partner"),
    sql::Col<&DocTypeRec::obvezan_klient>("obvezan_klient"),
};

struct DefaultDocTypeRec {
    int32_t id;
    char sifra[6];
    char sifra_blagajne[11];
    char opis[41];
    char datum_aktiviranja[16];
    char datum_deaktiviranja[16];
    char sifra_operatera[11];
    int32_t promjenjivost;
    int32_t aktivan;
};

inline constexpr sql::Field kDefaultDocTypeFields[] = {
    sql::Col<&DefaultDocTypeRec::id>("id"),
    sql::Col<&DefaultDocTypeRec::sifra>("sifra"),
    sql::Col<&DefaultDocTypeRec::sifra_blagajne>("sifra_blagajne"),
    sql::Col<&DefaultDocTypeRec::opis>("opis"),
    sql::DateCol<&DefaultDocTypeRec::datum_aktiviranja>("datum_aktiviranja"),
    sql::DateCol<&DefaultDocTypeRec::datum_deaktiviranja>("datum_deaktiviranja"),
    sql::Col<&DefaultDocTypeRec::sifra_operatera>("sifra_operatera"),
    sql::Col<&DefaultDocTypeRec::promjenjivost>("promjenjivost"),
    sql::Col<&DefaultDocTypeRec::aktivan>("aktivan"),
};

inline constexpr int kVdDescriptionSize = 64;
inline constexpr int kDflVdCodeSize = 22;

// Appends the register's document types ordered by description. `flag` has no effect.
int QDbGetVd(DbConnection* conn, ListAnchor* list, int flag, const char* registerCode, char* errmsg);
// A new code: inserts the record for its register. An existing code: writes the description,
// printout text, copies, dates, operator, changeability and the two required flags into every
// register's row of the code and, when the active flag changed, the flag of the record's row; all
// in one transaction.
int QDbSaveVrsteDok(DbConnection* conn, DocTypeRec* rec, char* errmsg);
// Deletes the inactive type with that id in that register.
int QDbDeleteVd(DbConnection* conn, const char* registerCode, int32_t id, char* errmsg);
// Reads the type with the given active flag into the record (left as it was when not found).
int QDbGetVdOne(DbConnection* conn, DocTypeRec* rec, int32_t aktivan, const char* registerCode,
                const char* docTypeCode, char* errmsg);
// The description of a type; "  Not found" in both the description and errmsg when there is none.
// The code comes before the register here.
int QDbGetVdDesc(DbConnection* conn, const char* docTypeCode, const char* registerCode,
                 char (&description)[kVdDescriptionSize], char* errmsg);
int QDbGetDfltVd(DbConnection* conn, ListAnchor* list, const char* registerCode, char* errmsg);
// A plain insert (the register copy and the import).
int QDbInsVrsteDok(DbConnection* conn, DocTypeRec* rec, char* errmsg);
// The register's default type; the output stays as it was when there is none.
int QDbGetDflVd(DbConnection* conn, const char* registerCode, char (&code)[kDflVdCodeSize], char* errmsg);
// Inserts the register's default, or changes only the code of the stored one.
int QDbSaveDflVd(DbConnection* conn, DefaultDocTypeRec* rec, char* errmsg);
