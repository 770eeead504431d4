#pragma once
// The price arithmetic of wholesale document lines: the row recompute of the line list, the line
// calculator (quantity, VPC, discount, MPC) and the document totals with their recapitulation per
// pair of rates. All symbols are per unit of quantity: W cijena_pr, R rabat_ulaz_izlaz, B
// porezna_osnovica, C cijena_popusta, M prodajna, F the return fee, K cijena_dva, m marza.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "common/db_connection.h"
#include "common/list.h"
#include "db/doc_header.h"
#include "db/item_row.h"

enum class WholesaleKind { Product, Service, Goods };

// By the group: not "T..." a product, "TU..." a service, other "T..." trade goods.
WholesaleKind WholesaleKindOf(const char* group);
const char* WholesaleKindText(WholesaleKind kind);  // "PROIZVOD", "USLUGA", "ROBA"
// The third character of the document number: 'I' internal issue, 'N' offer.
bool IsInternalIssue(const char* documentNumber);
// "Stavke ponude", "Stavke izdatnice - interni dokument" or "Stavke fakture".
const char* WholesaleLinesTitle(const char* documentNumber);

double WholesaleFee(const ItemRec& line);  // F = pieces × price per piece

// W from B: W := B × 100 / (100 − R) when W is not 0 (a discount of 100 % keeps W, which would
// otherwise be divided by zero); R := 0 and W := B when W is 0.
void WholesaleVpcFromBase(ItemRec& line);

// What the line list shows for a line: B from M less the fee (TaxSplit, 5 decimals), then W.
void WholesaleRowRecompute(ItemRec& line);

// B from W (W ≤ 0 takes the net of M), then C and M from B.
void WholesaleBaseFromVpc(ItemRec& line);

// After the purchase cost: a new line starts from its selling price (W := 0); an internal issue
// has R := 0 and, at purchase price, W := K and m := 0; then B from W.
void WholesaleLineStart(ItemRec& line, bool newLine, bool internalIssue, bool issueAtCost);

// The four fields that feed the line.
struct WholesaleLineTyped {
    double quantity = 0;
    double vpc = 0;
    double discount = 0;
    double mpc = 0;
};
inline constexpr int kCodeQuantity = 4;
inline constexpr int kCodeVpc = 6;
inline constexpr int kCodeDiscount = 8;
inline constexpr int kCodeMpc = 24;
inline constexpr int kCodeDisplay = 99;
// Runs one calculator code on the line; any other code changes nothing.
void WholesaleLineCalc(ItemRec& line, int code, const WholesaleLineTyped& typed);

// The display table of the line dialog, top to bottom (15 texts, FormatFixedComma).
std::array<std::string, 15> WholesaleLineDisplay(const ItemRec& line);

// The first refusal of OK ("Unesi količinu !!!!", ...), or null when the line may be stored.
const char* WholesaleLineRefusal(const ItemRec& line);

// The purchase cost of a line by its kind (recipe, last receipt, or 0 for a service); K, m and
// opis_popusta are left in the line. date "dd.mm.yyyy"; year from its last four characters.
void WholesaleLineCost(DbConnection* conn, ItemRec& line, ListAnchor* workList, const char* date);

struct WholesaleTotals {
    double purchase = 0;    // vri_nabave
    double discount = 0;    // vri_rabata
    double vatBase = 0;     // vri_popusta
    double vat = 0;         // shown only
    double withoutVat = 0;  // vri_priznati_iznis
    double consTax = 0;     // vri_potrosnje
    double fee = 0;         // dec_jedan
    double total = 0;       // maticni_id_podkupca "%15.2f"
    int entries = 0;
    std::string problems;   // "ok:" when nothing was reported
    std::string recap;      // "Pregled izračuna:\r\n" and one line per entry
};

// The totals of the lines; cost, when given, prices each line first (else the cost in the line
// counts). progress, when given, is told each line ("%s - %s").
WholesaleTotals SumWholesaleLines(ListAnchor* lines, const std::function<void(ItemRec&)>& cost = {},
                                  const std::function<void(const std::string&)>& progress = {});
// Each line with consumption tax 0 and its cost computed again (WholesaleLineCost), summed.
WholesaleTotals ComputeWholesaleTotals(DbConnection* conn, ListAnchor* lines, const DocHeaderRec& header,
                                       const std::function<void(const std::string&)>& progress = {});
// The totals into the header's fields; the problems text cut at a character boundary to 249.
void WholesaleTotalsToHeader(const WholesaleTotals& totals, DocHeaderRec* header);
// The totals cleared after a line change: 1 when promjenjivost was set and the header must be
// stored (promjenjivost 0, total text "            0.00").
int WholesaleInvalidateTotals(DocHeaderRec* header);
