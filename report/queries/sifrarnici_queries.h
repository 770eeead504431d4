#pragma once
// The report program's module DbSifrarnici: readers of item lines, price-list rows, document heads,
// archived receipts and operators, and the two writers of computed purchase values.
//
// Readers append one row per fetched row (ReportItemRec, ReportDocHeaderRec, ReceiptHeaderRec or
// OperatorRec) and return 1, or 0 with their OPEN error text; a FETCH error also gives 0 and that
// text, the rows read before it staying in the list. No rows: 1, errmsg empty, list untouched.
// Journal numbers are yyyymmdd integers, ranges inclusive. Keys are bound whole: a key longer than
// its column finds nothing. Nothing here writes a trace line.
//
// The card readers (QDbGetMkOdDo, QDbGetKrmOdDo) read the documents of journalFrom's year only:
// books are kept per work year, so a range over a year end lists the first year's documents.

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/db_connection.h"
#include "common/list.h"
#include "db/item_row.h"
#include "platform/sql/record.h"

namespace mirvex {

// ---- components and material cards (ReportItemRec) ------------------------------------------

// Components of the register's ZAK, IRP, IRI and GPI documents of the year on request line 18, per
// cost centre, article, rates, unit, deposit and partner, with the quantity-weighted mean price.
int QDbGetKompPNalog(DbConnection* conn, ListAnchor* list, int32_t journalFrom, int32_t journalTo,
                     const char* registerCode, char* errmsg);
int QDbGetKompNalPart(DbConnection* conn, ListAnchor* list, int32_t journalFrom, int32_t journalTo,
                      const char* registerCode, const char* partner, char* errmsg);
// One article's lines of a cost centre per journal and document (no offers, aktivna 0..99); the
// card's price is prodajna (Mk) or cijena_dva (Krm); sifra_robe is the argument.
int QDbGetMkOdDo(DbConnection* conn, ListAnchor* list, const char* article, const char* costCentre,
                 int32_t journalFrom, int32_t journalTo, char* errmsg);
int QDbGetKrmOdDo(DbConnection* conn, ListAnchor* list, const char* article, const char* costCentre,
                  int32_t journalFrom, int32_t journalTo, char* errmsg);
// The whole year (its last two digits) of the article, with the mean cijena_dva.
int QDbGetMkObrada(DbConnection* conn, ListAnchor* list, const char* article, const char* costCentre,
                   const char* yearText, char* errmsg);
// The same movements of the cost centre's trade goods through one cursor, article by article (the
// articles in no particular order), each article's rows as above; each row goes to onMovement
// (first: the article's first row) and is not kept; the lines wait in a temporary file meanwhile.
// An article is trade goods with one movement of trade goods (T groups but TU) without recipe, as
// the articles of QDbGetNivObrada; its rows carry aktivna 1, the others give none.
int QDbGetMkObradaMt(DbConnection* conn, const char* costCentre, const char* yearText,
                     const std::function<void(const ReportItemRec&, bool first)>& onMovement, char* errmsg);
// One component (all components) of a cost centre per journal, document, register and VAT rate.
int QDbGetKrmKompRpt(DbConnection* conn, ListAnchor* list, const char* costCentre, const char* component,
                     int32_t journalFrom, int32_t journalTo, char* errmsg);
int QDbGetUporKomp(DbConnection* conn, ListAnchor* list, const char* costCentre, int32_t journalFrom,
                   int32_t journalTo, char* errmsg);

// ---- goods stock and product price list (ReportItemRec) -------------------------------------

// Merchandise (T groups but TU) of the cost centre with a recorded quantity, the mean price of the
// grouped rows in prodajna; allRows 0 cuts after 51 rows with a "<break>" marker row.
int QDbGetStanjeTRobe(DbConnection* conn, ListAnchor* list, const char* costCentre, int32_t allRows, char* errmsg);
// The same for codes (byCode non-zero) or names beginning with the search text.
int QDbGetStanjeTraRobe(DbConnection* conn, ListAnchor* list, const char* searchText, int32_t byCode,
                        const char* costCentre, int32_t allRows, char* errmsg);
// The list of QDbGetStanjeTRobe (searchText empty) or QDbGetStanjeTraRobe, all rows, each row with
// the newest DRP/DRI line of its code in the cost centre dated on or before the date ("dd.mm.yyyy";
// equal dates: the higher id), by one statement: that line's broj_ulaza, plu and cijena_dva, and
// its prodajna in place of the list's. A row without such a line keeps the list's prodajna, with
// broj_ulaza and plu empty and cijena_dva 0.
int ReadTradeGoodsStockAtPurchases(ListAnchor* list, const char* searchText, int32_t byCode, const char* costCentre,
                                   const char* date, char* errmsg);
// The register's active price-list rows outside the T groups, all columns.
int QDbGetProiCjenik(DbConnection* conn, ListAnchor* list, const char* registerCode, char* errmsg);

// ---- document heads (ReportDocHeaderRec) ----------------------------------------------------

// IRP and IRI invoices of the year, by datum_promjene then id; of one partner.
int QDbGetVelNDat(DbConnection* conn, ListAnchor* list, int32_t year, const char* registerCode, char* errmsg);
int QDbGetVelPartNDat(DbConnection* conn, ListAnchor* list, int32_t year, const char* registerCode,
                      const char* partner, char* errmsg);
// Heads of the number prefix by number: all (allRows non-zero) or those without text in text_dva.
int QDGetLstTemGlNal(DbConnection* conn, ListAnchor* list, int32_t allRows, const char* prefix,
                     const char* registerCode, char* errmsg);

// ---- recapitulation, receipts, operators ----------------------------------------------------

// Trade goods without recipe (T groups) of the documents from..to of the first bound's prefix,
// summed per document and article (ReportItemRec).
int QDbGetRekapStOdDo(DbConnection* conn, ListAnchor* list, const char* firstNumber, const char* lastNumber,
                      const char* registerCode, char* errmsg);
// For the lines QDbGetRekapStOdDo reads, one statement: the cijena_pr, zav_trosak_kupca and
// cijena_dva of the newest DRP/DRI line of the article in the line's cost centre dated on or before
// the line's date (what QDbGetLastZadCijena reads for one line; equal dates: the higher id), one
// ReportItemRec per cost centre, article and date that has one, keyed by those three fields.
int ReadRecapPurchaseLines(ListAnchor* list, const char* firstNumber, const char* lastNumber,
                           const char* registerCode, char* errmsg);
// The statement of such a read: for every (sifra_mjesta_troska, sifra_robe, datum_promjene) that
// the keys SELECT gives, the three keys and then the purchase columns of the newest DRP/DRI line of
// the article in the cost centre dated on or before the date (equal dates: the higher id); keys
// without such a line give no row.
std::string NewestPurchaseLinesSelect(const std::string& keys, sql::Fields purchaseColumns);
// The key by which a line meets its purchase line: cost centre and article (db::CodeKey) and date.
std::string PurchaseLineKey(const char* costCentre, const char* code, const char* date);
std::string PurchaseLineKey(const ReportItemRec& r);
// The lines such a read gave, by PurchaseLineKey of their keys (of one key the first line).
using PurchaseLinesByKey = std::unordered_map<std::string, const ReportItemRec*>;
PurchaseLinesByKey IndexPurchaseLines(ListAnchor* lines);
// Archived receipts with a customer text, not voided, of the day-closing range (ReceiptHeaderRec).
int QDbGetGlavaR1(DbConnection* conn, ListAnchor* list, const char* firstClosing, const char* lastClosing,
                  const char* registerCode, char* errmsg);
int QDbGetGlavaR1Kup(DbConnection* conn, ListAnchor* list, const char* firstClosing, const char* lastClosing,
                     const char* registerCode, const char* partner, char* errmsg);
// Payment lines of one method of the range, with their receipt's data; one row per line.
int QDbGetGlavaNpKup(DbConnection* conn, ListAnchor* list, const char* firstClosing, const char* lastClosing,
                     const char* registerCode, const char* paymentMethod, char* errmsg);
// Every operator of every register, inactive ones too, by register and name (OperatorRec).
int QDbGetStamOper(DbConnection* conn, ListAnchor* list, char* errmsg);

// ---- writers (own transaction unless the caller owns one) -----------------------------------

// vri_nabave of the register's document. No such document: 0 and the error text.
int QDbSetGlNalAutoNab(DbConnection* conn, double purchaseValue, const char* registerCode,
                       const char* documentNumber, char* errmsg);
// cijena_dva, marza and opis_popusta (at most 31 characters, cut at a character) of one line.
int QDbSaveNabStavke(DbConnection* conn, int32_t lineId, double secondPrice, double margin, const char* discountText,
                     char* errmsg);
// The same of every line (its id, cijena_dva, marza, opis_popusta) by one UPDATE for many lines at
// once; a line that is not found fails the whole before anything is written.
int QDbSaveNabStavkeList(DbConnection* conn, const std::vector<const ReportItemRec*>& lines, char* errmsg);

}  // namespace mirvex
