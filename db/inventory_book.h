#pragma once
// The purchase inventory book (knjiga_popisa_nabave): one row per posting of a goods document, a
// day closing, a retail charge or its return, or a row typed in by hand; the record, the writers
// and the count of a number's rows.
//
// Writers run in their own transaction unless the connection's caller-owns-transaction flag is
// set. Keys are bound whole: a number or code longer than its column finds nothing.

#include <array>
#include <cstdint>

#include "common/db_connection.h"
#include "db/doc_header.h"
#include "db/record_fields.h"
#include "platform/sql/record.h"

struct InventoryBookRec {
    int32_t id;
    int32_t redni_broj_knjizenja;
    char datum_knjizenja[16];  // posting date "dd.mm.yyyy"
    char datum_promjene[16];
    char naziv_knjizenja[61];  // the partner's name for a posted document
    char mjesto_troska[11];    // cost centre
    char broj_ulaza[21];       // the posted document's number
    char mkd[11];              // register
    double zaduzenje;          // charge
    double razduzenje;         // discharge
    double decimal_jedan;
    double decimal_dva;
    double decimal_tri;
    double decimal_cetiri;
    double decimal_pet;
    int32_t int_jedan;
    int32_t int_dva;
    char operater_id[11];
    char operater_ime[61];
    char note_jedan[81];  // the supplier's invoice or delivery note number, or a note
    char note_dva[81];
    char status_knjizenja[2];
    int32_t promjenjiv;  // the document's promjenjivost
};

inline constexpr std::array<sql::Field, 23> kInventoryBookFields = {{
    sql::Col<&InventoryBookRec::id>("id"),
    sql::Col<&InventoryBookRec::redni_broj_knjizenja>("redni_broj_knjizenja"),
    sql::DateCol<&InventoryBookRec::datum_knjizenja>("datum_knjizenja"),
    sql::DateCol<&InventoryBookRec::datum_promjene>("datum_promjene"),
    sql::Col<&InventoryBookRec::naziv_knjizenja>("naziv_knjizenja"),
    sql::Col<&InventoryBookRec::mjesto_troska>("mjesto_troska"),
    sql::Col<&InventoryBookRec::broj_ulaza>("broj_ulaza"),
    sql::Col<&InventoryBookRec::mkd>("mkd"),
    sql::Col<&InventoryBookRec::zaduzenje>("zaduzenje"),
    sql::Col<&InventoryBookRec::razduzenje>("razduzenje"),
    sql::Col<&InventoryBookRec::decimal_jedan>("decimal_jedan"),
    sql::Col<&InventoryBookRec::decimal_dva>("decimal_dva"),
    sql::Col<&InventoryBookRec::decimal_tri>("decimal_tri"),
    sql::Col<&InventoryBookRec::decimal_cetiri>("decimal_cetiri"),
    sql::Col<&InventoryBookRec::decimal_pet>("decimal_pet"),
    sql::Col<&InventoryBookRec::int_jedan>("int_jedan"),
    sql::Col<&InventoryBookRec::int_dva>("int_dva"),
    sql::Col<&InventoryBookRec::operater_id>("operater_id"),
    sql::Col<&InventoryBookRec::operater_ime>("operater_ime"),
    sql::Col<&InventoryBookRec::note_jedan>("note_jedan"),
    sql::Col<&InventoryBookRec::note_dva>("note_dva"),
    sql::Col<&InventoryBookRec::status_knjizenja>("status_knjizenja"),
    sql::Col<&InventoryBookRec::promjenjiv>("promjenjiv"),
}};

static_assert(db::CountTextFields(kInventoryBookFields) == 11);

// The kinds whose numbers stand in the book, in the order of the book lists' prefixes.
inline constexpr std::array<const char*, 7> kInventoryBookKinds = {
    dockind::DRP, dockind::DRI, dockind::ZAK, dockind::IRP, dockind::IRI, dockind::PKV, dockind::POV};

// Right-trims every text field in place: trailing blanks and tabs (StrTrim, right only).
void TrimInventoryBookRec(InventoryBookRec* rec);

// The charge that a goods header carries in maticni_id_podkupca: the decimal number the text
// begins with after leading blanks (C locale, whatever the user's), 0.0 without one.
double DocumentCharge(const char* text);

// Posts a goods document from its header: the row of its number and cost centre is updated when
// the book has it (every row of the pair), else inserted; posting date datum_upisa, datum_promjene,
// naziv_partnera, register, the charge of maticni_id_podkupca, the note (broj_fakture, or
// broj_dostavnice when that is blank; broj_fakture is trimmed in the record) and promjenjivost.
// The count runs inside the writer's (or the caller's) transaction.
int QDbKnjigaPopisa(DbConnection* conn, DocHeaderRec* header, char* errmsg);

// A row typed in by hand: inserted (newRow non-zero) or changed, found by its id.
int QDbChanKnjiPopisa(DbConnection* conn, const InventoryBookRec* row, int32_t newRow, char* errmsg);

// Deletes the rows of a number and cost centre; none to delete fails.
int QDbDelKnjiPopisa(DbConnection* conn, const char* number, const char* costCentre, char* errmsg);

// The number of rows of a number and cost centre, or the negative sqlcode.
int QDbIfKnjPopTemExist(DbConnection* conn, const char* number, const char* costCentre, char* errmsg);

// Wholesale postings of a register's document (IRP, IRI). Unless the register's
// prijenos_bezuvjetni begins with "1" (then nothing is written, result 1), both write the mark
// "Trgovačka roba" (active lines without recipe all trade goods) or "" into the header's text_dva
// and into mark (41 bytes).
inline constexpr char kTradeGoodsMark[] = "Trgovačka roba";
// ... and set the charge of the document's book row under the register to 0.0 and its dates to
// the date (no such row is no failure).
int QDbZeroVelKnjPop(DbConnection* conn, const char* number, const char* registerCode, const char* date,
                     char* mark, char* errmsg);
// ... and rewrite the document's book rows under the register as returns to wholesale, one per
// cost centre whose trade goods do not sum to 0, all in one transaction.
int QDbSaveVelKnjPop(DbConnection* conn, const char* number, const char* registerCode, const char* date,
                     char* mark, char* errmsg);
