#pragma once
// Price levelling as the report program stores it: the levelling items (nivelacije_stavke), the
// levelling rows of the purchase inventory book and the marks in the document headers.
//
// A levelling number is the levelled document's number followed by "N"; a book row is a levelling
// row when its number is longer than 12 characters and ends in "N". Characters 4 and 5 of a
// number are its year code: the yearly functions take the last two characters of their year text.
// Document headers carry the mark "N" (levelled) or "n" (examined, nothing to level): a register's
// document in sifra_mjesta_troska (its second character "T"/"t" for a return to wholesale), an
// entry document of a cost centre in sifra_objekta.
//
// Readers append ReportItemRec rows (fields a statement does not read stay cleared) and return 1,
// or 0 with their error text (an OPEN or FETCH error; the rows read stay in the list). Keys are
// bound whole: a key longer than its column finds nothing. Nothing here writes a trace line.
//
// Writers run in their own transaction unless the connection's caller-owns-transaction flag is set:
// a levelling whose book rows, mark and items must agree runs them all inside one transaction of
// its caller (SqlRunInTransaction). Dates are bound as dates: a text that is no "dd.mm.yyyy" date
// (IntToDate's "Error") fails its statement.

#include <cstdint>
#include <vector>

#include "common/db_connection.h"
#include "common/list.h"
#include "db/item_row.h"

namespace mirvex {

// ---- marks ------------------------------------------------------------------------------------

// Stores the mark in sifra_mjesta_troska of the register's document; no such document: 0.
int QDbSetOznakaNiv(DbConnection* conn, const char* mark, const char* docNumber, const char* registerCode,
                    char* errmsg);
// Stores the mark in sifra_objekta of the cost centre's entry document; no such document: 0.
int QDbSetOznakaNivUlaz(DbConnection* conn, const char* mark, const char* docNumber, const char* costCentre,
                        char* errmsg);

// ---- readers ----------------------------------------------------------------------------------

// Merchandise lines (T groups but TU, no recipe, aktivna below 100) of the register's document by
// broj_racuna: price-change lines only (prioritet_popusta above 0), or all of them with the
// deposit columns (QDbGetNivVelStav). Lines without an article code are left out.
int QDbGetNivStavke(DbConnection* conn, ListAnchor* list, const char* docNumber, const char* registerCode,
                    char* errmsg);
int QDbGetNivVelStav(DbConnection* conn, ListAnchor* list, const char* docNumber, const char* registerCode,
                     char* errmsg);
// The document's services (TU) per cost centre and VAT rate, the value in prodajna; sums of 0 are
// left out.
int QDbGetUslVelStav(DbConnection* conn, ListAnchor* list, const char* docNumber, const char* registerCode,
                     char* errmsg);
// One row per merchandise article (sifra_robe only) with active lines of the cost centre and year,
// offers left out, by code.
int QDbGetNivObrada(DbConnection* conn, ListAnchor* list, const char* costCentre, const char* year,
                    char* errmsg);
// The value (sum of kolicina x prodajna, in prodajna) of every levelling document of the cost centre
// and year, by journal and number, with its date and book text ("Nivelacija zaključka blagajne"
// for numbers beginning with "Z", else "Nivelacija ulaznog dokumenta") in roba_duzi_naziv: the
// input of QDbSavMtGrNivTgGod.
int QDbGetGroupNive(DbConnection* conn, ListAnchor* list, const char* costCentre, const char* year,
                    char* errmsg);
// Every levelling item of the cost centre and year, by journal and number, dated and labelled as above.
int QDbGetAllNive(DbConnection* conn, ListAnchor* list, const char* costCentre, const char* year,
                  char* errmsg);
// QDbGetGroupNive's rows of the items QDbGetAllNive read (in its order), appended to groups, without
// reading the table again; 0 with the text in errmsg when a value is beyond what a sum of
// millionths holds.
int GroupNiveOfItems(ListAnchor* items, ListAnchor* groups, const char* costCentre, char* errmsg);
// The newest receipt line (DRP, DRI) of the article in the cost centre within the journal range,
// other than the excluded document, into the caller's record (by datum_promjene, then the higher
// id). 1 found; 0 with an empty errmsg when there is none; 0 with the error text on a failure.
int QDbGetGodUlazRobe(DbConnection* conn, ReportItemRec* rec, const char* costCentre, const char* article,
                      const char* excludedDocNumber, int32_t fromJournal, int32_t toJournal, char* errmsg);
// Adds the merchandise stock of the article in the cost centre to rec->ulazna_kolicina: the year's
// receipts (DRP, DRI) within the journal range without the excluded document, less its issues (ZAK,
// IRP, IRI; active, no recipe) within the range, less the daily sales from 1 January to the day of
// toJournal. A failure gives 0, ulazna_kolicina 0 and "Error reading stanje trgovačke robe !!" in
// opis_sif_nom.
int QDbGetRobaPrometRpt(DbConnection* conn, ReportItemRec* rec, int32_t year, const char* costCentre,
                        const char* article, const char* excludedDocNumber, int32_t fromJournal,
                        int32_t toJournal, char* errmsg);

// ---- levelling item writers (ReportItemRec lists, each record stored whole) ---------------------

// Replace the items of a levelling number of a register, of a levelling number of a cost centre,
// or of an article of a cost centre in a year. The date argument is not used.
int QDbSaveNivStavke(DbConnection* conn, ListAnchor* list, const char* levellingNumber,
                     const char* registerCode, const char* date, char* errmsg);
int QDbSaveNivStavUlaz(DbConnection* conn, ListAnchor* list, const char* levellingNumber,
                       const char* costCentre, const char* date, char* errmsg);
int QDbSavMkStavNivGod(DbConnection* conn, ListAnchor* list, const char* article, const char* costCentre,
                       const char* year, char* errmsg);
// The same for many articles at once, many keys and rows a statement: the items of the year of every
// article named deleted, then every item inserted in the order given.
int QDbSavMkStavNivGod(DbConnection* conn, const std::vector<const char*>& articles,
                       const std::vector<ReportItemRec>& items, const char* costCentre, const char* year,
                       char* errmsg);

// ---- inventory-book writers -------------------------------------------------------------------

// Recapitulation lists of TaxRecapRow (TaxRecapAddCoded, the code being the cost centre, closed by
// its final call); a record's value is RoundDec(net + VAT + consumption tax, 2).
//
// One row per cost centre, in the order the cost centres first occur, for each whose values do not
// add up to 0, after deleting the rows of the register and book number; the records summed get the
// mark '#', and marked records are not taken again. QDbSaveNivKnjPopis books "Nivelacija zaključaka
// blagajne" under the levelling number and, when it inserted a row, marks the document "N";
// QDbSaveKnjPopisa books "Povrat u veleprodaju" under the document's own number.
int QDbSaveNivKnjPopis(DbConnection* conn, ListAnchor* recap, const char* docNumber, const char* registerCode,
                       const char* date, char* errmsg);
int QDbSaveKnjPopisa(DbConnection* conn, ListAnchor* recap, const char* docNumber, const char* registerCode,
                     const char* date, char* errmsg);
// One row "Nivelacija ulaznog dokumenta" of the whole list under the levelling number and the cost
// centre (unless it adds up to 0), and then the entry document's mark "N".
int QDbSavNivKnjPopUlaz(DbConnection* conn, ListAnchor* recap, const char* docNumber, const char* costCentre,
                        const char* date, char* errmsg);
// Replaces every levelling row of the cost centre and year by one row per record of
// QDbGetGroupNive's list (a value of 0 too); rows of returns to wholesale are never touched.
int QDbSavMtGrNivTgGod(DbConnection* conn, ListAnchor* groups, const char* costCentre, const char* year,
                       char* errmsg);

}  // namespace mirvex
