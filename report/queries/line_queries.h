#pragma once
// The report program's readers of book rows and document lines: the purchase inventory book of a
// register for the printed book and the retail-charge printouts, and the lines of a document at one
// VAT rate, of one head or of all heads of a period list of head_queries.h.
//
// Each appends one trimmed row per line to the list and returns 1, or 0 with its error text in
// errText (kErrMsgSize bytes); rows read before a FETCH error stay in the list. Keys are bound
// whole; the VAT rate is compared exactly with the stored one.

#include <cstdint>
#include <vector>

#include "common/db_connection.h"
#include "common/list.h"
#include "platform/sql/record.h"
#include "report/queries/head_queries.h"

namespace mirvex {

// InventoryBookRec rows posted under the register whose number carries the year's prefix of one of
// the book's kinds (DRP, DRI, ZAK, IRP, IRI, PKV, POV), by booking date, then number. The cost
// centre is taken and not used. Error "Error popisa_pek_cursor :\n %s".
int QDGetLstTemTgKnjPekRpt(DbConnection* conn, ListAnchor* list, int32_t year, const char* costCentre,
                           const char* registerCode, char* errText);

// ReportItemRec lines of a cost centre's document at the rate. Error "Error reading stav_por_cursor :\n %s".
int QDbGetStavPor(DbConnection* conn, ListAnchor* list, const char* number, const char* costCentre,
                  double vatPercent, char* errText);

// ReportItemRec lines of a register's document at the rate that count as sold trade goods: aktivna
// from 0 to 99, no recipe ('D' mark), group beginning with "T" but not "TU", an article code.
// Error "Error reading por_velstav_cursor :\n %s".
int QDbGetPorVelStav(DbConnection* conn, ListAnchor* list, const char* number, const char* registerCode,
                     double vatPercent, char* errText);

// One line of a VAT recapitulation: the columns of stavke_dokumenata the recapitulations read, so
// that a year's lines stay small in memory (the price formulas of common/calc_formula_block.h apply).
struct VatLineRec {
    int32_t id;
    char broj_ulaza[21];
    char sifra_mjesta_troska[11];
    char sifra_robe[17];
    char datum_promjene[16];  // "dd.mm.yyyy"
    double kolicina;
    double tara;
    double cijena_nabave;
    double rabat_ulaz_izlaz;
    double zav_trosak_dobavljaca;
    double zav_trosak_kupca;
    double posto_poreza;
    double posto_potrosnje;
    double prodajna;
    int32_t nak_broj_komada;
    double nak_jedinicna_cijena;
};

// The lines of every head of a period list at the rate, in one statement and in no particular
// order (a server sort of a year's lines by number costs more than the read): for the goods
// receipt lists (DRP, DRI of a cost centre) what QDbGetStavPor reads per head, for the wholesale
// lists (IRP, IRI of a register) what QDbGetPorVelStav reads per head. Only the columns the
// recapitulations use are read: id, number, quantity, rates, retail price and deposit, with the
// purchase columns for the receipts and the cost centre, article and date for the wholesale lines.
// Error texts as those readers'.
int ReadVatLinesOfHeads(ListAnchor* list, const HeadSelection& heads, double vatPercent, char* errText);
// The sums of a goods receipt recapitulation per document (ReadVatLineSums), each over the lines
// ReadVatLinesOfHeads gives for the receipt lists, computed by the server with the price formulas of
// common/calc_formula_block.h line by line: the three invoice values and the retail value rounded
// per line as there, the rest unrounded. A missing column counts as 0.
struct VatDocumentSumRec {
    char broj_ulaza[21];
    double invoice;        // CalcInvoiceValue
    double supplierCosts;  // CalcSupplierCostValue
    double discount;       // CalcDiscountValue
    double deposit;        // deposit value x quantity
    double buyerCosts;     // quantity x buyer's dependent costs
    double purchase;       // CalcPurchaseUnitPrice x quantity
    double vatInRetail;    // CalcVatInRetail x quantity
    double zeroRateNet;    // (purchase unit price + real margin) x quantity of the lines at rate 0
    double retail;         // quantity x retail price, rounded to 2 decimals
};

// One VatDocumentSumRec per document of a goods receipt list (DRP, DRI of a cost centre) with lines
// at the rate, in no particular order: a year's lines are summed where they are, not read. Error
// "Error reading stav_por_cursor :\n %s".
int ReadVatLineSums(ListAnchor* list, const HeadSelection& heads, double vatPercent, char* errText);
// For the lines ReadVatLinesOfHeads gives, one statement: each line's newest purchase line
// (mirvex::NewestPurchaseLinesSelect) with the columns of the purchase unit price, one row per cost
// centre, article and date that has one, keyed by mirvex::PurchaseLineKey. Error "Error reading
// last_zadcjenaroba_cursor :\n %s".
int ReadVatLinePurchases(ListAnchor* list, const HeadSelection& heads, double vatPercent, char* errText);

}  // namespace mirvex
