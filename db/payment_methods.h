#pragma once
// Payment methods of the registers (nacini_placanja, one row per register and code) and the rules
// that tie them to document types: the methods allowed for a document type (dozvoljeni_np_vd) and
// the default method of a document type for one partner (nacini_placanja_osn).
//
// The records depend on the statement layer only, so that the schema describes the tables with the
// same field tables.

#include <cstdint>

#include "common/db_connection.h"
#include "common/list.h"
#include "platform/sql/record.h"

struct PaymentMethodRec {
    int32_t id;
    char sifra_nacina_placanja[6];  // unique within a register
    char sifra_blagajne[11];
    char opis[41];
    char dflt_iznos[11];         // default amount as text
    char tip_kupca[11];          // methods of one customer type may be combined on a receipt
    char sifra_vrste_poreza[6];  // M (R1 invoice), K, k (KEUB book)
    double posto_popusta;
    double red_listanja;  // listing order within the register
    char nosioc_za_his[11];
    char datum_aktiviranja[16];
    char datum_deaktiviranja[16];
    char sifra_operatera[11];
    int32_t promjenjivost;
    int32_t aktivan;  // only inactive methods can be deleted
    char sif_grupe_np[11];
    char sif_vd[6];
    int32_t broj_kopija;
    char oporezivo[6];
    double m_pop;
    double m_iznos;  // minimum amount
    char text_1[41];
    char text_2[21];
    double double_1;
    char sifra_fiskal[17];  // the code reported to the tax administration (G, K, C, T, O)
    char opis_fiskal[41];
    double dTecaj;
    char opis_a[65];
    char opis_b[65];
    double dbl_a;
    double dbl_b;
    int32_t int_a;
};

inline constexpr sql::Field kPaymentMethodFields[] = {
    sql::Col<&PaymentMethodRec::id>("id"),
    sql::Col<&PaymentMethodRec::sifra_nacina_placanja>("sifra_nacina_placanja"),
    sql::Col<&PaymentMethodRec::sifra_blagajne>("sifra_blagajne"),
    sql::Col<&PaymentMethodRec::opis>("opis"),
    sql::Col<&PaymentMethodRec::dflt_iznos>("dflt_iznos"),
    sql::Col<&PaymentMethodRec::tip_kupca>("tip_kupca"),
    sql::Col<&PaymentMethodRec::sifra_vrste_poreza>("sifra_vrste_poreza"),
    sql::Col<&PaymentMethodRec::posto_popusta>("posto_popusta"),
    sql::Col<&PaymentMethodRec::red_listanja>("red_listanja"),
    sql::Col<&PaymentMethodRec::nosioc_za_his>("nosioc_za_his"),
    sql::DateCol<&PaymentMethodRec::datum_aktiviranja>("datum_aktiviranja"),
    sql::DateCol<&PaymentMethodRec::datum_deaktiviranja>("datum_deaktiviranja"),
    sql::Col<&PaymentMethodRec::sifra_operatera>("sifra_operatera"),
    sql::Col<&PaymentMethodRec::promjenjivost>("promjenjivost"),
    sql::Col<&PaymentMethodRec::aktivan>("aktivan"),
    sql::Col<&PaymentMethodRec::sif_grupe_np>("sif_grupe_np"),
    sql::Col<&PaymentMethodRec::sif_vd>("sif_vd"),
    sql::Col<&PaymentMethodRec::broj_kopija>("broj_kopija"),
    sql::Col<&PaymentMethodRec::oporezivo>("oporezivo"),
    sql::Col<&PaymentMethodRec::m_pop>("m_pop"),
    sql::Col<&PaymentMethodRec::m_iznos>("m_iznos"),
    sql::Col<&PaymentMethodRec::text_1>("text_1"),
    sql::Col<&PaymentMethodRec::text_2>("text_2"),
    sql::Col<&PaymentMethodRec::double_1>("double_1"),
    sql::Col<&PaymentMethodRec::sifra_fiskal>("sifra_fiskal"),
    sql::Col<&PaymentMethodRec::opis_fiskal>("opis_fiskal"),
    sql::Col<&PaymentMethodRec::dTecaj>("dTecaj"),
    sql::Col<&PaymentMethodRec::opis_a>("opis_a"),
    sql::Col<&PaymentMethodRec::opis_b>("opis_b"),
    sql::Col<&PaymentMethodRec::dbl_a>("dbl_a"),
    sql::Col<&PaymentMethodRec::dbl_b>("dbl_b"),
    sql::Col<&PaymentMethodRec::int_a>("int_a"),
};

// A payment method allowed for a document type of a register.
struct AllowedPaymentRec {
    int32_t id;
    char blagajna[11];
    char sifra_vd[11];
    char sif_nacina_placanja[11];
    char sifra_operatera[11];
    int32_t promjenjivost;
    int32_t aktivan;
};

inline constexpr sql::Field kAllowedPaymentFields[] = {
    sql::Col<&AllowedPaymentRec::id>("id"),
    sql::Col<&AllowedPaymentRec::blagajna>("blagajna"),
    sql::Col<&AllowedPaymentRec::sifra_vd>("sifra_vd"),
    sql::Col<&AllowedPaymentRec::sif_nacina_placanja>("sif_nacina_placanja"),
    sql::Col<&AllowedPaymentRec::sifra_operatera>("sifra_operatera"),
    sql::Col<&AllowedPaymentRec::promjenjivost>("promjenjivost"),
    sql::Col<&AllowedPaymentRec::aktivan>("aktivan"),
};

// The default payment method of a document type for one partner of a register.
struct DefaultPaymentRec {
    int32_t id;
    char dflt_sifra_nacina_pl[6];
    char sifra_blagajne[11];
    char opis[41];
    char sifra_vrste[6];  // document type
    char sifra_partnera[11];
    char datum_aktiviranja[16];
    char datum_deaktiviranja[16];
    char sifra_operatera[11];
    int32_t promjenjivost;
    int32_t aktivan;
};

inline constexpr sql::Field kDefaultPaymentFields[] = {
    sql::Col<&DefaultPaymentRec::id>("id"),
    sql::Col<&DefaultPaymentRec::dflt_sifra_nacina_pl>("dflt_sifra_nacina_pl"),
    sql::Col<&DefaultPaymentRec::sifra_blagajne>("sifra_blagajne"),
    sql::Col<&DefaultPaymentRec::opis>("opis"),
    sql::Col<&DefaultPaymentRec::sifra_vrste>("sifra_vrste"),
    sql::Col<&DefaultPaymentRec::sifra_partnera>("sifra_partnera"),
    sql::DateCol<&DefaultPaymentRec::datum_aktiviranja>("datum_aktiviranja"),
    sql::DateCol<&DefaultPaymentRec::datum_deaktiviranja>("datum_deaktiviranja"),
    sql::Col<&DefaultPaymentRec::sifra_operatera>("sifra_operatera"),
    sql::Col<&DefaultPaymentRec::promjenjivost>("promjenjivost"),
    sql::Col<&DefaultPaymentRec::aktivan>("aktivan"),
};

// ---- payment methods ----------------------------------------------------------------------------

// Appends the register's methods ordered by their listing order. `flag` has no effect.
int QDbGetNp(DbConnection* conn, ListAnchor* list, int flag, const char* registerCode, char* errmsg);
// Inserts the method, or updates the stored one of the same register and code; an update keeps the
// stored dates and operator.
int QDbSaveNacPla(DbConnection* conn, PaymentMethodRec* rec, char* errmsg);
// Deletes the inactive method with that id in that register.
int QDbDeleteNp(DbConnection* conn, const char* registerCode, int32_t id, char* errmsg);

// ---- allowed methods per document type ----------------------------------------------------------

inline constexpr int kDocTypeDescriptionSize = 64;

int QDbGetDozvoNP(DbConnection* conn, ListAnchor* list, const char* registerCode, char* errmsg);
// A plain insert: the same rule inserted twice gives two rows (the register copy and the import).
int QDbSaveDozvoljeniNp(DbConnection* conn, AllowedPaymentRec* rec, char* errmsg);
// The description of the document type (empty when the register lacks it) and its allowed methods.
int QDbGetDozNpVd(DbConnection* conn, ListAnchor* list, const char* registerCode, const char* docTypeCode,
                  char (&description)[kDocTypeDescriptionSize], char* errmsg);
// Adds the rule when it is not there: 1 added; 0 present already (errmsg keeps the name) or failed.
int QDbSaveZukDozNp(DbConnection* conn, AllowedPaymentRec* rec, char* errmsg);
// Deletes by id alone; the register plays no part.
int QDbDelDozNp(DbConnection* conn, const char* registerCode, int32_t id, char* errmsg);

// ---- default method per document type and partner ----------------------------------------------

// A plain insert, duplicates included.
int QDbSaveDfltNacPla(DbConnection* conn, DefaultPaymentRec* rec, char* errmsg);
int QDbGetDfltNpOsn(DbConnection* conn, ListAnchor* list, const char* registerCode, char* errmsg);
// Sets the default of the record's register, document type and partner: 1 inserted or changed;
// 0 the same default is set already (errmsg keeps the name) or failed.
int QDbSaveZukOsnNp(DbConnection* conn, DefaultPaymentRec* rec, char* errmsg);
// Deletes by id alone; the register plays no part.
int QDbDelOsnNp(DbConnection* conn, const char* registerCode, int32_t id, char* errmsg);
