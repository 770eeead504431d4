#pragma once
// The void reasons of a register (the reasons that go with a storno), in two levels: groups
// (razlozi_storna_gr) and the reasons of a group (razlozi_storna). Group and reason codes are
// numbered "1", "2", ... per register (and group).

#include <cstdint>

#include "common/db_connection.h"
#include "common/list.h"
#include "platform/sql/record.h"

// One razlozi_storna_gr row.
struct StornoReasonGroupRec {
    int32_t id;
    char sifra_blagajne[11];
    char sif_grupe[26];
    char opis[161];  // 80 characters
    char status[3];
    char datum_aktiviranja[16];
    char datum_deaktiviranja[16];
    char sifra_operatera[11];
    int32_t aktivan;
};

inline constexpr sql::Field kStornoReasonGroupFields[] = {
    sql::Col<&StornoReasonGroupRec::id>("id"),
    sql::Col<&StornoReasonGroupRec::sifra_blagajne>("sifra_blagajne"),
    sql::Col<&StornoReasonGroupRec::sif_grupe>("sif_grupe"),
    sql::TextCol<&StornoReasonGroupRec::opis>("opis", 81),
    sql::Col<&StornoReasonGroupRec::status>("status"),
    sql::DateCol<&StornoReasonGroupRec::datum_aktiviranja>("datum_aktiviranja"),
    sql::DateCol<&StornoReasonGroupRec::datum_deaktiviranja>("datum_deaktiviranja"),
    sql::Col<&StornoReasonGroupRec::sifra_operatera>("sifra_operatera"),
    sql::Col<&StornoReasonGroupRec::aktivan>("aktivan"),
};

// One razlozi_storna row.
struct StornoReasonRec {
    int32_t id;
    char sifra_blagajne[11];
    char sif_grupe[26];
    char sif_razloga[26];
    char opis[161];
    char status[3];
    char datum_aktiviranja[16];
    char datum_deaktiviranja[16];
    char sifra_operatera[11];
    int32_t aktivan;
};

inline constexpr sql::Field kStornoReasonFields[] = {
    sql::Col<&StornoReasonRec::id>("id"),
    sql::Col<&StornoReasonRec::sifra_blagajne>("sifra_blagajne"),
    sql::Col<&StornoReasonRec::sif_grupe>("sif_grupe"),
    sql::Col<&StornoReasonRec::sif_razloga>("sif_razloga"),
    sql::TextCol<&StornoReasonRec::opis>("opis", 81),
    sql::Col<&StornoReasonRec::status>("status"),
    sql::DateCol<&StornoReasonRec::datum_aktiviranja>("datum_aktiviranja"),
    sql::DateCol<&StornoReasonRec::datum_deaktiviranja>("datum_deaktiviranja"),
    sql::Col<&StornoReasonRec::sifra_operatera>("sifra_operatera"),
    sql::Col<&StornoReasonRec::aktivan>("aktivan"),
};

// Inserts as they stand; a code the register (group) already holds is refused.
int QDbSaveGrRazStorna(DbConnection* conn, const StornoReasonGroupRec* rec, char* errmsg);
int QDbSaveRazloziStorna(DbConnection* conn, const StornoReasonRec* rec, char* errmsg);
// Write description and active flag of the group (reason) with the record's keys; none fails.
int QDbUpdateGRS(DbConnection* conn, const StornoReasonGroupRec* rec, char* errmsg);
int QDbUpdateRS(DbConnection* conn, const StornoReasonRec* rec, char* errmsg);

// The register's groups, its reasons, and the reasons of one group, by description. Append.
int QDbGetGrRazStorna(DbConnection* conn, ListAnchor* list, const char* registerCode, char* errmsg);
int QDbGetRazloziStorna(DbConnection* conn, ListAnchor* list, const char* registerCode, char* errmsg);
int QDbGetRazStornaGr(DbConnection* conn, ListAnchor* list, const char* registerCode, const char* groupCode,
                      char* errmsg);

// The next free group code of the register (groupMode nonzero; groupCode is not used) or reason
// code of the group: one above the highest numeric code ("10" after "9"), "1" when there is none.
int QDbNextRazStorna(DbConnection* conn, int32_t groupMode, const char* registerCode, const char* groupCode,
                     char (&outCode)[26], char* errmsg);

// Deletes the register's inactive groups and inactive reasons (both or neither); active reasons
// of a deleted group stay.
int QDbDelRazStorna(DbConnection* conn, const char* registerCode, char* errmsg);
