#pragma once
// Free discounts of a register (slobodni_popusti) and the article groupings of the two divisions,
// "T" trade and "G" production (grupiranje). A grouping keeps the default VAT and consumption-tax
// percentages of its articles in text_1 as "%15.2f%15.2f" (each value right-aligned in 15
// characters) and its origin in text_2: empty for a base grouping, "NEW" for one added later.

#include <cstdint>

#include "common/db_connection.h"
#include "common/list.h"
#include "platform/sql/record.h"

// One slobodni_popusti row. The switches hold "DA" or "NE".
struct FreeDiscountRec {
    int32_t id;
    char sifra_blagajne[11];
    char sifra_sl_popusta[11];
    char opis[129];  // 64 characters
    double vrijednost;  // percentage
    char dozvoljeno[3];
    char sifra_operatera[11];
    int32_t aktivan;
    int32_t promjenjiv;
    char rucni_unos[3];
    char master[3];
    char s_aktivnost[3];
    char dflt[3];
};

inline constexpr sql::Field kFreeDiscountFields[] = {
    sql::Col<&FreeDiscountRec::id>("id"),
    sql::Col<&FreeDiscountRec::sifra_blagajne>("sifra_blagajne"),
    sql::Col<&FreeDiscountRec::sifra_sl_popusta>("sifra_sl_popusta"),
    sql::TextCol<&FreeDiscountRec::opis>("opis", 65),
    sql::Col<&FreeDiscountRec::vrijednost>("vrijednost"),
    sql::Col<&FreeDiscountRec::dozvoljeno>("dozvoljeno"),
    sql::Col<&FreeDiscountRec::sifra_operatera>("sifra_operatera"),
    sql::Col<&FreeDiscountRec::aktivan>("aktivan"),
    sql::Col<&FreeDiscountRec::promjenjiv>("promjenjiv"),
    sql::Col<&FreeDiscountRec::rucni_unos>("rucni_unos"),
    sql::Col<&FreeDiscountRec::master>("master"),
    sql::Col<&FreeDiscountRec::s_aktivnost>("s_aktivnost"),
    sql::Col<&FreeDiscountRec::dflt>("dflt"),
};

// One grupiranje row.
struct GroupingRec {
    int32_t id;
    char red[11];     // order key
    char podjela[6];  // "T" trade, "G" production
    char sifra_grupiranja[21];
    char opis[257];  // 128 characters
    char opis_2[257];
    char text_1[81];  // the tax text
    char text_2[82];  // origin marker
    char vrijeme[17];
    char id_operatera[11];
    char datum_promjene[16];
    int32_t aktivna;
};

inline constexpr sql::Field kGroupingFields[] = {
    sql::Col<&GroupingRec::id>("id"),
    sql::Col<&GroupingRec::red>("red"),
    sql::Col<&GroupingRec::podjela>("podjela"),
    sql::Col<&GroupingRec::sifra_grupiranja>("sifra_grupiranja"),
    sql::TextCol<&GroupingRec::opis>("opis", 129),
    sql::TextCol<&GroupingRec::opis_2>("opis_2", 129),
    sql::Col<&GroupingRec::text_1>("text_1"),
    sql::Col<&GroupingRec::text_2>("text_2"),
    sql::Col<&GroupingRec::vrijeme>("vrijeme"),
    sql::Col<&GroupingRec::id_operatera>("id_operatera"),
    sql::DateCol<&GroupingRec::datum_promjene>("datum_promjene"),
    sql::Col<&GroupingRec::aktivna>("aktivna"),
};

// Inserts the record as it stands (register copy and import).
int QDbSaveSlPopusti(DbConnection* conn, const FreeDiscountRec* rec, char* errmsg);
// The register's allowed discounts ("DA"), by description. Appends.
int QDbGetPop(DbConnection* conn, ListAnchor* list, const char* registerCode, char* errmsg);
// Every discount of the register, by description. Appends.
int QDbGetAllPop(DbConnection* conn, ListAnchor* list, const char* registerCode, char* errmsg);
// Deletes the row with the id; the register is not looked at.
int QDbDeleteSp(DbConnection* conn, const char* registerCode, int32_t id, char* errmsg);
// Inserts the discount, or updates everything but its keys when the register has its code.
int QDbSaveSlobPop(DbConnection* conn, const FreeDiscountRec* rec, char* errmsg);

// The groupings of one division (trade nonzero: "T", else "G") by order key; inactive ones only
// with all nonzero. Appends.
int QDbGetGroup(DbConnection* conn, ListAnchor* list, int32_t trade, int32_t all, char* errmsg);
// Inserts the grouping when its division has no such code, else writes every field to the row
// with the record's id (an id without a row fails).
int QDbSaveZukGroup(DbConnection* conn, const GroupingRec* rec, char* errmsg);
// Deletes every inactive grouping marked "NEW" of both divisions (the id is not looked at); 0 when
// there is none.
int QDbDeleteGroup(DbConnection* conn, int32_t id, char* errmsg);

// Width of a percentage in the tax text.
inline constexpr int kGroupTaxWidth = 15;

// The default VAT and consumption-tax percentages of the group code (either division); both 0
// when it returns 0.
int QDbGetGroupTax(DbConnection* conn, const char* groupCode, double* vat, double* consumptionTax, char* errmsg);
// Writes the tax text of the group code, in whatever transaction the connection is in. A value that
// does not fit its 15 characters is refused.
int QDbSaveGroupTax(DbConnection* conn, const char* groupCode, double vat, double consumptionTax, char* errmsg);
