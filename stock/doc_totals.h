#pragma once
// The totals of a calculation (dialog 552, CalcTotals) and of a component receipt (dialog 546,
// CompReceiptTotals) from their lines, and what both totals dialogs share: the rate summary in
// text_jedan ("#25.00=12.51", "#ErrorTB" when more than one non-zero rate occurs), the computed
// invoice total, and the entered values with their difference.
//
// Header fields: vri_potrosnje, vri_popusta, vri_priznati_iznis are the entered input VAT, VAT base
// and base of the 0 % rate; vri_maloprodaje their total with dec_jedan; vri_rabata_izlaz the
// difference computed total − entered total.

#include <functional>
#include <string>

#include "common/list.h"
#include "db/doc_header.h"

// Shows the line at hand ("%s - %s" with code and name) and the end ("-- End  calculation --").
using TotalsProgress = std::function<void(const std::string&)>;

// What the calculation's lower group shows besides the header fields.
struct CalcTotalsSums {
    double computed = 0;    // D = vri_bez_poreza + vri_por_osnove + dec_jedan + vri_poreza
    double purchase = 0;    // P, Σ purchase unit price × kolicina
    double vatInRetail = 0; // V, Σ VAT contained in the retail price × kolicina
    double zeroBase = 0;    // Z, retail base of the lines at 0 % VAT
    double retail = 0;      // S, Σ R2(kolicina × prodajna)
};

// The computed invoice total of the header's stored fields.
double ComputedTotal(const DocHeaderRec& header);

// The lines (ItemRec) summed into the header; rates (TaxRecapSimpleRow) is cleared first and holds
// the rate nodes afterwards. Entered values start from the computed ones when vri_maloprodaje is 0.
CalcTotalsSums CalcTotals(const ListAnchor* lines, ListAnchor* rates, DocHeaderRec* header,
                          const TotalsProgress& progress);
// The same for a component receipt; gives the computed total.
double CompReceiptTotals(const ListAnchor* lines, ListAnchor* rates, DocHeaderRec* header,
                         const TotalsProgress& progress);

// vri_maloprodaje := the entered values + dec_jedan; vri_rabata_izlaz := computed − vri_maloprodaje.
void RefreshEntered(DocHeaderRec* header, double computed);
// The computed values become the entered ones ("USKLADI"); the difference is 0.
void AlignEntered(DocHeaderRec* header);

// The rate summary of finished rate nodes: "#rate=amount" per node (the base for 0 %, else the
// tax), "#ErrorTB" at the end when more than one non-zero rate occurs. Entries that would not
// leave room within capacity − 1 characters (with "#ErrorTB" where it is due) are left out whole,
// and then "#ErrorTB" ends the text.
std::string RateSummaryText(const ListAnchor* rates, size_t capacity);
