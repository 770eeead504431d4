#pragma once
// Calculation conditions of a register: header conditions (zag_uvjeti) attach a calculation element
// and its value to a document type and a partner for a range of dates; line conditions (st_uvjeti)
// narrow that further to an item, a group, a subgroup, a weekday and a time of day.
//
// Twelve columns of st_uvjeti may be NULL (an empty text or a zero number is stored as NULL); the
// readers give them back as empty texts and zeros. The two times travel as "hh:mm:ss", an empty
// time as NULL.

#include <cstdint>

#include "common/db_connection.h"
#include "common/list.h"
#include "platform/sql/record.h"

// One zag_uvjeti row.
struct HeaderConditionRec {
    int32_t id;
    char sif_vrste[6];  // document type
    char sifra_blagajne[11];
    char sif_partnera[11];  // may be empty
    char sif_kalk_elem[26];
    double vrijednost_kalk_elem;
    char datum_aktiviranja[16];
    char datum_deaktiviranja[16];
    char sifra_operatera[11];
    int32_t promjenjivost;
    int32_t aktivan;
};

inline constexpr sql::Field kHeaderConditionFields[] = {
    sql::Col<&HeaderConditionRec::id>("id"),
    sql::Col<&HeaderConditionRec::sif_vrste>("sif_vrste"),
    sql::Col<&HeaderConditionRec::sifra_blagajne>("sifra_blagajne"),
    sql::Col<&HeaderConditionRec::sif_partnera>("sif_partnera"),
    sql::Col<&HeaderConditionRec::sif_kalk_elem>("sif_kalk_elem"),
    sql::Col<&HeaderConditionRec::vrijednost_kalk_elem>("vrijednost_kalk_elem"),
    sql::DateCol<&HeaderConditionRec::datum_aktiviranja>("datum_aktiviranja"),
    sql::DateCol<&HeaderConditionRec::datum_deaktiviranja>("datum_deaktiviranja"),
    sql::Col<&HeaderConditionRec::sifra_operatera>("sifra_operatera"),
    sql::Col<&HeaderConditionRec::promjenjivost>("promjenjivost"),
    sql::Col<&HeaderConditionRec::aktivan>("aktivan"),
};

// One st_uvjeti row.
struct LineConditionRec {
    int32_t id;
    char sif_vrste[6];
    char sifra_blagajne[11];
    char sif_partnera[11];
    char ident_sifra[17];  // item code; NULL when empty
    char sif_kalk_elem[26];
    double vrijednost_kalk_elem;
    char sif_gr[21];
    char sif_nacina_grup[11];
    char vrijednost[17];
    char sif_pod[11];
    char dan_u_tjednu[17];  // weekday
    char od_vremena[16];    // hh:mm:ss
    char do_vremena[16];
    char datum_aktiviranja[16];
    char datum_deaktiviranja[16];
    char sifra_operatera[11];
    int32_t promjenjivost;
    int32_t aktivan;
    char klient_tip_p[31];
    int32_t sif_gr_pon;  // NULL when 0
    int32_t sif_nom;
    char sif_vrste_popusta[11];
};

inline constexpr sql::Field kLineConditionFields[] = {
    sql::Col<&LineConditionRec::id>("id"),
    sql::Col<&LineConditionRec::sif_vrste>("sif_vrste"),
    sql::Col<&LineConditionRec::sifra_blagajne>("sifra_blagajne"),
    sql::Col<&LineConditionRec::sif_partnera>("sif_partnera"),
    sql::Col<&LineConditionRec::ident_sifra>("ident_sifra"),
    sql::Col<&LineConditionRec::sif_kalk_elem>("sif_kalk_elem"),
    sql::Col<&LineConditionRec::vrijednost_kalk_elem>("vrijednost_kalk_elem"),
    sql::Col<&LineConditionRec::sif_gr>("sif_gr"),
    sql::Col<&LineConditionRec::sif_nacina_grup>("sif_nacina_grup"),
    sql::Col<&LineConditionRec::vrijednost>("vrijednost"),
    sql::Col<&LineConditionRec::sif_pod>("sif_pod"),
    sql::Col<&LineConditionRec::dan_u_tjednu>("dan_u_tjednu"),
    sql::TimeCol<&LineConditionRec::od_vremena>("od_vremena"),
    sql::TimeCol<&LineConditionRec::do_vremena>("do_vremena"),
    sql::DateCol<&LineConditionRec::datum_aktiviranja>("datum_aktiviranja"),
    sql::DateCol<&LineConditionRec::datum_deaktiviranja>("datum_deaktiviranja"),
    sql::Col<&LineConditionRec::sifra_operatera>("sifra_operatera"),
    sql::Col<&LineConditionRec::promjenjivost>("promjenjivost"),
    sql::Col<&LineConditionRec::aktivan>("aktivan"),
    sql::Col<&LineConditionRec::klient_tip_p>("klient_tip_p"),
    sql::Col<&LineConditionRec::sif_gr_pon>("sif_gr_pon"),
    sql::Col<&LineConditionRec::sif_nom>("sif_nom"),
    sql::Col<&LineConditionRec::sif_vrste_popusta>("sif_vrste_popusta"),
};

// Every header condition of the register, in the database's order (the register copy). Appends.
int QDbGetZagUvjeti(DbConnection* conn, ListAnchor* list, const char* registerCode, char* errmsg);
// The same rows ordered by document type, partner, element and value (the condition dialog).
int QDbGetZagUv(DbConnection* conn, ListAnchor* list, const char* registerCode, char* errmsg);
// Inserts the record as it stands (register copy and import).
int QDbSaveZagUvjeti(DbConnection* conn, const HeaderConditionRec* rec, char* errmsg);
// By register, document type and partner: 1 inserted; 2 the element, value and dates of the rows
// with that key updated (their ids stay); 0 failed.
int QDbAddUpdateZagUvj(DbConnection* conn, const HeaderConditionRec* rec, char* errmsg);
// Deletes the row with the id; an id without a row fails.
int QDbDeleteZu(DbConnection* conn, int32_t id, char* errmsg);

// Every line condition of the register, in the database's order. Appends.
int QDbGetStUvjeti(DbConnection* conn, ListAnchor* list, const char* registerCode, char* errmsg);
// The same rows ordered as QDbGetZagUv; item, element, group, grouping, subgroup and weekday codes
// come trimmed on both sides.
int QDbGetUvjetiSt(DbConnection* conn, ListAnchor* list, const char* registerCode, char* errmsg);
int QDbSaveStUvjeti(DbConnection* conn, const LineConditionRec* rec, char* errmsg);
// By register, document type, partner, item and weekday (a NULL item or weekday matches an empty
// one): 1 inserted; 2 updated; 0 failed.
int QDbAddUpdateStUvj(DbConnection* conn, const LineConditionRec* rec, char* errmsg);
int QDbDeleteSu(DbConnection* conn, int32_t id, char* errmsg);
