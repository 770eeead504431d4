/*
 * Computes and prints the wholesale output recapitulations, with the report code choosing the
 * rate, document list and title from one table. After the base page has read the lines, LoadMore
 * fetches the purchase lines and indexes them by cost centre, article and date. SumDocument values
 * each document's items through that index and collects the tax amounts in Recap(), which is
 * reused from document to document. Finish adds up the finished rows, and the Format methods write
 * titles, rows and totals into text buffers, tabbed alike so that the columns line up.
 */
#include "report/vat/wholesale_vat_recap.h"

#include <cstdio>

#include "common/calc_formula_block.h"
#include "common/number.h"
#include "common/report_request.h"
#include "common/tax.h"
#include "common/text.h"
#include "platform/gui/host.h"
#include "report/queries/line_queries.h"
#include "report/queries/sifrarnici_queries.h"

namespace print = platform::print;

namespace {

// Both titles must take the same four arguments in the same order, because FormatTitle passes one
// argument list to whichever the table holds.
constexpr char kTitle[] =
    "Veleprodaja - Rekapitulacija izlaza ( porez %5.2f %s ) po dokumentima za period od %s  do  %s";
constexpr char kInternalTitle[] =
    "Veleprodaja interna - Rekapitulacija izlaza ( porez %5.2f %s ) po dokumentima za period od %s  do  %s";

// clang-format off
const VatRecapKind kKinds[] = {
    {140, 0, mirvex::HeadList::IrpIzl, kTitle},             {141, 5, mirvex::HeadList::IrpIzl, kTitle},
    {142, 10, mirvex::HeadList::IrpIzl, kTitle},            {143, 25, mirvex::HeadList::IrpIzl, kTitle},
    {145, 0, mirvex::HeadList::IriIzl, kInternalTitle},     {146, 5, mirvex::HeadList::IriIzl, kInternalTitle},
    {147, 10, mirvex::HeadList::IriIzl, kInternalTitle},    {148, 25, mirvex::HeadList::IriIzl, kInternalTitle},
    {160, 0, mirvex::HeadList::IrpIzlPart, kTitle},         {161, 5, mirvex::HeadList::IrpIzlPart, kTitle},
    {162, 10, mirvex::HeadList::IrpIzlPart, kTitle},        {163, 25, mirvex::HeadList::IrpIzlPart, kTitle},
    {165, 0, mirvex::HeadList::IriIzlPart, kInternalTitle}, {166, 5, mirvex::HeadList::IriIzlPart, kInternalTitle},
    {167, 10, mirvex::HeadList::IriIzlPart, kInternalTitle}, {168, 25, mirvex::HeadList::IriIzlPart, kInternalTitle},
};
// clang-format on

const VatRecapKind& KindOf(int code) { return FindVatRecapKind(kKinds, code); }

// Tells the reports for one customer from the others by their document list, so a new customer
// list must be added here to get its KUPAC line.
bool ByCustomer(const VatRecapKind& kind) {
    return kind.heads == mirvex::HeadList::IrpIzlPart || kind.heads == mirvex::HeadList::IriIzlPart;
}

}  // namespace

// The base class is constructed before kind_, so the table is searched again for each argument. An
// unknown code throws there, before any report exists. kind_ may stay a reference because kKinds
// lasts as long as the program.
CRptWholesaleVatRecap::CRptWholesaleVatRecap(const char* date, int code)
    : CVatRecapPage(date, KindOf(code).heads, KindOf(code).rate), kind_(KindOf(code)) {
    boldCommonHeader = true;
}

// The same request line is printed as the MKD in the page heading, so the heading names the key
// the documents were selected by.
const char* CRptWholesaleVatRecap::SelectionKey() const {
    return ReportRequestLine(21);
}

// The index points into Purchases(), so it is emptied before the list is. If the read fails it
// stays empty, and SumDocument then finds no purchase line for any item.
bool CRptWholesaleVatRecap::LoadMore(const mirvex::HeadSelection& selection) {
    purchases_.clear();
    ListClear(Purchases());
    // Without lines there is nothing to value, so the second query is spared and the report goes
    // on.
    if (ListIsEmpty(Lines()) != 0) {
        return true;
    }
    if (mirvex::ReadVatLinePurchases(Purchases(), selection, vatRate, dbError) == 0) {
        gui::DefaultHost().Message(dbError);
        return false;
    }
    purchases_ = mirvex::IndexPurchaseLines(Purchases());
    return true;
}

// Adds to row with +=, so it relies on the caller passing a zeroed record. Returns false when no
// line has the report's rate, and the document then gets no row and no number.
bool CRptWholesaleVatRecap::SumDocument(const ReportDocHeaderRec&, const DocumentLines& lines,
                                        ReportDocHeaderRec& row) {
    // Shared by all documents; without clearing it, the amounts of the previous document would be
    // counted again in this one.
    ListClear(Recap());
    double purchase = 0;
    bool summed = false;
    for (const mirvex::VatLineRec* item : lines) {
        // An exact comparison of doubles suits the whole rates of kKinds, such as 5 or 25, which a
        // double holds without error.
        if (item->posto_poreza != vatRate) {
            continue;
        }
        summed = true;
        // The retail amount is rounded per line, not per document: 3 pieces at 2.333 give 6.999
        // and enter as 7.00. The packaging amount is passed unrounded: 6 pieces at 0.07 on a
        // quantity of 2 make 0.84.
        TaxRecapAdd(Recap(), item->posto_poreza, item->posto_potrosnje,
                    RoundDec(item->kolicina * item->prodajna, 2),
                    item->nak_broj_komada * item->nak_jedinicna_cijena * item->kolicina, 0);
        // The fallback price is worked out first and replaced only when a purchase line is found.
        double unitPrice = CalcFormulaBlock<mirvex::VatLineRec>::CalcNetOfRetail(*item);
        const auto found = purchases_.find(
            mirvex::PurchaseLineKey(item->sifra_mjesta_troska, item->sifra_robe, item->datum_promjene));
        if (found != purchases_.end()) {
            // The calculator works on the row CalcRow points to, so it has to be set before the
            // price is asked for.
            calc_.CalcRow = found->second;
            unitPrice = calc_.CalcPurchaseUnitPrice();
        } else {
            // Valued at its own net retail price: the row says which article had no purchase line.
            StrPrintfTo(row.broj_narudzbe, sizeof row.broj_narudzbe, "Error šifra: %s", item->sifra_robe);
        }
        // Added without rounding, unlike the retail amount above; the two decimals appear only
        // when the row is formatted.
        purchase += item->kolicina * unitPrice;
    }
    if (!summed) {
        return false;
    }
    // Carries no amounts and differs from the calls for the lines in its last argument, 1 instead
    // of 0. The sums are read only after it.
    TaxRecapAdd(Recap(), 0, 0, 0, 0, 1);
    row.vri_nabave = purchase;
    for (const auto* e = ListFirstAs<TaxRecapRow>(Recap()); e != nullptr; e = ListNextAs(e)) {
        row.vri_por_osnove += e->netBase;
        row.vri_maloprodaje += e->grossSum;
        row.vri_poreza += e->vatAmount;
        row.dec_jedan += e->deductionSum;
        row.vri_potrosnje += e->pnpAmount;
    }
    // Needs the complete base, so it follows the loop: a base of 100 and a purchase value of 80
    // leave a margin of 20.
    row.vri_marze = row.vri_por_osnove - row.vri_nabave;
    return true;
}

// Runs once all rows exist. The totals are reset first, so that preparing the same report again
// does not add to the earlier ones, and they come from the rows, so documents without a row do not
// count.
void CRptWholesaleVatRecap::Finish() {
    totPurchase = totMargin = totBase = totVat = totDeposit = totConsTax = totRetail = 0;
    for (const auto* r = ListFirstAs<ReportDocHeaderRec>(Rows()); r != nullptr; r = ListNextAs(r)) {
        totPurchase += r->vri_nabave;
        totMargin += r->vri_por_osnove - r->vri_nabave;
        totBase += r->vri_por_osnove;
        totVat += r->vri_poreza;
        totDeposit += r->dec_jedan;
        totConsTax += r->vri_potrosnje;
        totRetail += r->vri_maloprodaje;
    }
    // As the purchase recapitulation's: a date's room before the document, an amount's before each
    // amount.
    SetTabs({305, 380, 565, 715, 980, 1160, 2000, 2130, 2300, 2480, 2590, 2750, 2895, 3045, 3195}, 6);
}

// Moves top down by the line height and a fifth of it, so a height of 40 puts the title 48 lower.
void CRptWholesaleVatRecap::PrintHeadingLines(print::Surface& surface, int& top, int h) {
    StrPrintfTo(line, sizeof line, "MKD (naplatno mjesto):  %s", ReportRequestLine(21));
    surface.DrawText(300, top, line);
    top += h + h / 5;
}

// The percent sign goes in as an argument for %s, so the title text needs no escaped one. A rate
// of 5 is padded to five characters and reads " 5.00 %".
void CRptWholesaleVatRecap::FormatTitle(char* text, size_t size) const {
    StrPrintfTo(text, size, kind_.title, vatRate, "%", ReportRequestLine(6), ReportRequestLine(7));
}

// For reports without a customer top stays as it is, and the column band moves up into the free
// space.
void CRptWholesaleVatRecap::PrintUnderTitle(print::Surface& surface, int& top, int h) {
    if (!ByCustomer(kind_)) {
        return;
    }
    StrPrintfTo(line, sizeof line, "KUPAC: %s - %s", ReportRequestLine(10), ReportRequestLine(11));
    int32_t height = 0;
    PrintCentered(surface, line, 305, top, kLandscapeTitleRight, &height);
    top += height + h / 10;
}

// The string is static, so it is built once and the returned pointer stays valid after the call.
// The order of the titles must match the values in FormatRow and FormatTotals.
const char* CRptWholesaleVatRecap::ColumnTitles() const {
    static const std::string titles =
        TabbedTitles({"Rbk", "Datum", "Dokum.", "Napomena", "Sifra", "Kupac", "Nabavna", "%Mar", "RUC",
                      "Osnovica", "%Pdv", "PDV", "PP", "Povr.", "MPV"});
    return titles.c_str();
}

// Only the last 7 characters of the number are printed in the row; its first 5, taken from one
// document, stand in the band above the column.
void CRptWholesaleVatRecap::FormatRow(const void* data, int) {
    const auto& r = *ListItemAs<ReportDocHeaderRec>(data);
    StrRight(docSerial, r.broj_ulaza, 7);
    // A margin of 20 on a purchase value of 80 gives 25. A purchase value of 0 gives 0 instead of
    // a division by zero.
    marginPct = r.vri_nabave == 0 ? 0 : r.vri_marze * 100 / r.vri_nabave;
    // A blank keeps an empty note's column in its place.
    StrPrintfTo(line, sizeof line,
                  "%d\t %s\t %s\t %s\t %s\t %s\t %14.2f\t %14.2f\t %14.2f\t %14.2f\t %14.2f\t %14.2f\t "
                  "%14.2f\t %14.2f\t "
                  "%14.2f\t ",
                  r.id, r.datum_promjene, docSerial, r.broj_narudzbe[0] != '\0' ? r.broj_narudzbe : " ",
                  r.sifra_partnera, r.naziv_partnera, r.vri_nabave, marginPct, r.vri_marze, r.vri_por_osnove,
                  vatRate, r.vri_poreza, r.vri_potrosnje, r.dec_jedan, r.vri_maloprodaje);
}

// Five blank columns put UKUPNO under the customer's name. The two percentage columns get a blank
// as well, since percentages have no total, and dropping one would shift the amounts after it.
void CRptWholesaleVatRecap::FormatTotals() {
    StrPrintfTo(
        line, sizeof line,
        " \t \t \t \t \t UKUPNO:\t %14.2f\t %s\t %14.2f\t %14.2f\t %s\t %14.2f\t %14.2f\t %14.2f\t %14.2f\t ",
        totPurchase, " ", totMargin, totBase, " ", totVat, totConsTax, totDeposit, totRetail);
}

// Each code here must agree with the one in its class alias and have an entry in kKinds: 141 leads
// to CRptWholesaleVatRecapOf<141>, which finds the rate 5 there. A code absent from kKinds would
// make the constructor throw.
ReportCatalog WholesaleVatRecapCatalog() {
    static const ReportCatalogRow rows[] = {
        {"002", 140, "CRptWholesaleVatRecap0", &MakeReport<CRptWholesaleVatRecap0>, nullptr},
        {"002", 141, "CRptWholesaleVatRecap5", &MakeReport<CRptWholesaleVatRecap5>, nullptr},
        {"002", 142, "CRptWholesaleVatRecap10", &MakeReport<CRptWholesaleVatRecap10>, nullptr},
        {"002", 143, "CRptWholesaleVatRecap25", &MakeReport<CRptWholesaleVatRecap25>, nullptr},
        {"002", 145, "CRptWholesaleVatRecapInt0", &MakeReport<CRptWholesaleVatRecapInt0>, nullptr},
        {"002", 146, "CRptWholesaleVatRecapInt5", &MakeReport<CRptWholesaleVatRecapInt5>, nullptr},
        {"002", 147, "CRptWholesaleVatRecapInt10", &MakeReport<CRptWholesaleVatRecapInt10>, nullptr},
        {"002", 148, "CRptWholesaleVatRecapInt25", &MakeReport<CRptWholesaleVatRecapInt25>, nullptr},
        {"002", 160, "CRptWholesaleVatRecapCust0", &MakeReport<CRptWholesaleVatRecapCust0>, nullptr},
        {"002", 161, "CRptWholesaleVatRecapCust5", &MakeReport<CRptWholesaleVatRecapCust5>, nullptr},
        {"002", 162, "CRptWholesaleVatRecapCust10", &MakeReport<CRptWholesaleVatRecapCust10>, nullptr},
        {"002", 163, "CRptWholesaleVatRecapCust25", &MakeReport<CRptWholesaleVatRecapCust25>, nullptr},
        {"002", 165, "CRptWholesaleVatRecapIntCust0", &MakeReport<CRptWholesaleVatRecapIntCust0>, nullptr},
        {"002", 166, "CRptWholesaleVatRecapIntCust5", &MakeReport<CRptWholesaleVatRecapIntCust5>, nullptr},
        {"002", 167, "CRptWholesaleVatRecapIntCust10", &MakeReport<CRptWholesaleVatRecapIntCust10>, nullptr},
        {"002", 168, "CRptWholesaleVatRecapIntCust25", &MakeReport<CRptWholesaleVatRecapIntCust25>, nullptr},
    };
    return rows;
}
