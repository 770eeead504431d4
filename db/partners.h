#pragma once
// The partners of each register (table partneri), one row per partner and register. A partner
// code names one partner across all registers: the numbering looks at every register, a partner
// taken over from another register keeps its code, and the update by code changes the partner's
// row in every register that holds it. Numbered codes are seven digits; codes beginning with K
// (kept by the import) and others such as "SVI" take no part in the numbering.

#include <cstdint>

#include "common/db_connection.h"
#include "common/list.h"
#include "platform/sql/record.h"

// One partneri row. Names and addresses hold Croatian letters in two bytes each.
struct PartnerRec {
    int32_t id;
    char sifra_partnera[11];
    char sifra_blagajne[11];
    char naziv_partnera[81];  // 40 characters; "<break>" in the row-limit marker
    char naziv_drugi[81];
    char tip_partnera[11];  // invoice type: "R1", "R2", "INT", "0R"
    double rabat;
    int32_t ugovoreni_rok_placanja;
    char porezni_broj[21];
    char ziro_racun[41];
    char adresa[81];
    char mjesto[61];
    char postanski_broj[21];
    char opis_poste[81];
    char sifra_drzave[6];
    char kontak_osoba[161];
    char sifra_vrste_poreza[6];
    char telefon[41];
    char telefax[41];
    char text_jedan[81];
    char text_dva[81];
    char text_tri[81];
    char text_cetiri[41];  // the partner's OIB
    char datum_aktiviranja[16];
    char datum_deaktiviranja[16];
    char sifra_operatera[11];
    int32_t promjenjivost;
    int32_t aktivan;
};

inline constexpr sql::Field kPartnerFields[] = {
    sql::Col<&PartnerRec::id>("id"),
    sql::Col<&PartnerRec::sifra_partnera>("sifra_partnera"),
    sql::Col<&PartnerRec::sifra_blagajne>("sifra_blagajne"),
    sql::TextCol<&PartnerRec::naziv_partnera>("naziv_partnera", 41),
    sql::TextCol<&PartnerRec::naziv_drugi>("naziv_drugi", 41),
    sql::Col<&PartnerRec::tip_partnera>("tip_partnera"),
    sql::Col<&PartnerRec::rabat>("rabat"),
    sql::Col<&PartnerRec::ugovoreni_rok_placanja>("ugovoreni_rok_placanja"),
    sql::Col<&PartnerRec::porezni_broj>("porezni_broj"),
    sql::Col<&PartnerRec::ziro_racun>("ziro_racun"),
    sql::TextCol<&PartnerRec::adresa>("adresa", 41),
    sql::TextCol<&PartnerRec::mjesto>("mjesto", 31),
    sql::Col<&PartnerRec::postanski_broj>("postanski_broj"),
    sql::TextCol<&PartnerRec::opis_poste>("opis_poste", 41),
    sql::Col<&PartnerRec::sifra_drzave>("sifra_drzave"),
    sql::TextCol<&PartnerRec::kontak_osoba>("kontak_osoba", 81),
    sql::Col<&PartnerRec::sifra_vrste_poreza>("sifra_vrste_poreza"),
    sql::Col<&PartnerRec::telefon>("telefon"),
    sql::Col<&PartnerRec::telefax>("telefax"),
    sql::TextCol<&PartnerRec::text_jedan>("text_jedan", 41),
    sql::TextCol<&PartnerRec::text_dva>("text_dva", 41),
    sql::TextCol<&PartnerRec::text_tri>("text_tri", 41),
    sql::Col<&PartnerRec::text_cetiri>("text_cetiri"),
    sql::DateCol<&PartnerRec::datum_aktiviranja>("datum_aktiviranja"),
    sql::DateCol<&PartnerRec::datum_deaktiviranja>("datum_deaktiviranja"),
    sql::Col<&PartnerRec::sifra_operatera>("sifra_operatera"),
    sql::Col<&PartnerRec::promjenjivost>("promjenjivost"),
    sql::Col<&PartnerRec::aktivan>("aktivan"),
};

// Every partner of the register, active or not, by name. With all 0 a list of more than 50 rows
// ends after 51 with a marker row ("<break>" in naziv_partnera). The active argument is not read.
int QDbGetPar(DbConnection* conn, ListAnchor* list, int32_t active, const char* registerCode, int32_t all,
              char* errmsg);
// The register's partners with the active flag whose name begins with the prefix (any case,
// Croatian letters included), by name; the row limit as QDbGetPar.
int QDbGetTraPar(DbConnection* conn, ListAnchor* list, int32_t active, const char* registerCode, const char* prefix,
                 int32_t all, char* errmsg);

// One partner of the register with the active flag by code, tax number or OIB: 1 found; 0 with
// "Error - The request not found !!" or, on a database error, "Error - Duplicate row found ??".
int QDbGetPartner(DbConnection* conn, PartnerRec* rec, int32_t active, const char* registerCode,
                  const char* partnerCode, char* errmsg);
int QDbGetZukPart(DbConnection* conn, PartnerRec* rec, int32_t active, const char* registerCode, const char* taxNumber,
                  char* errmsg);
int QDbGetOibPart(DbConnection* conn, PartnerRec* rec, int32_t active, const char* registerCode, const char* oib,
                  char* errmsg);

// Inserts the record as it stands; a code the register already holds is refused.
int QDbSavePartneri(DbConnection* conn, const PartnerRec* rec, char* errmsg);
// Writes names, type, tax number, address, OIB and active flag to the partner's row in every
// register (keyed by the code alone); a code without a row fails.
int QDbUpdatePartneri(DbConnection* conn, const PartnerRec* rec, char* errmsg);

// Draws the next free seven-digit partner code ("%07d"): one above both the highest numbered code
// of every register and every code drawn before, so that two clients numbering at once never get
// the same code. 0 with an empty code when the seven digits are used up or on a database error.
int QDbGetTemPartner(DbConnection* conn, char (&outCode)[11], char* errmsg);

// Results of QDbDblOibPartner.
inline constexpr int kOibFree = 100;
inline constexpr int kOibTaken = 0;
inline constexpr int kOibCheckError = 99;

// Does another partner of the register (another code) carry the OIB? kOibTaken gives its register
// and name.
int QDbDblOibPartner(DbConnection* conn, const char* oib, const char* partnerCode, const char* registerCode,
                     char (&outRegister)[11], char (&outName)[81], char* errmsg);
// A partner with the record's OIB on another register than the record's: 1, the record holds that
// row; 0, the record is left as it was.
int QDbGetOibPartner(DbConnection* conn, PartnerRec* rec, char* errmsg);
// The name of the register's partner; 0 with "  Not found" in both the name and errmsg.
int QDbGetPartDesc(DbConnection* conn, const char* partnerCode, const char* registerCode, char (&outName)[81],
                   char* errmsg);
