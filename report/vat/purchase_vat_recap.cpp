/*
 * Builds the report in three steps: ReadDocuments fills Lines() with sums per document and indexes
 * them by document number, SumHead turns the sums of one document head into a row and adds them to
 * the totals, and the Format methods turn rows and totals into tabbed text. The row list carries
 * the figures between summing and printing, some in fields named for something else. FormatRow
 * derives the remaining columns from those fields, so a change in SumHead usually needs a matching
 * one there. The code given to the constructor fixes rate, head list and title for the life of the
 * object.
 */
#include "report/vat/purchase_vat_recap.h"

#include <cstdio>
#include <cstdlib>

#include "common/number.h"
#include "common/report_request.h"
#include "common/tax.h"
#include "common/text.h"
#include "platform/gui/host.h"

namespace {

// Both titles must take the same arguments in the same order, since FormatTitle fills either one
// with rate, percent sign, start date and end date.
constexpr char kTitle[] =
    "Trgovina na malo - Rekapitulacija nabave ( porez %5.2f %s ) po dokumentima za period od %s  do  %s";
constexpr char kInternalTitle[] =
    "Trgovina na malo - Rekapitulacija nabave ( porez %5.2f %s ) po internim dokumentima za period od %s  do "
    " %s";

// clang-format off
const VatRecapKind kKinds[] = {
    {10, 0, mirvex::HeadList::Ulaz, kTitle},          {11, 5, mirvex::HeadList::Ulaz, kTitle},
    {12, 10, mirvex::HeadList::Ulaz, kTitle},         {18, 13, mirvex::HeadList::Ulaz, kTitle},
    {13, 25, mirvex::HeadList::Ulaz, kTitle},         {14, 0, mirvex::HeadList::IntUlaz, kInternalTitle},
    {15, 5, mirvex::HeadList::IntUlaz, kInternalTitle}, {16, 10, mirvex::HeadList::IntUlaz, kInternalTitle},
    {19, 13, mirvex::HeadList::IntUlaz, kInternalTitle}, {17, 25, mirvex::HeadList::IntUlaz, kInternalTitle},
};
// clang-format on

const VatRecapKind& KindOf(int code) { return FindVatRecapKind(kKinds, code); }

}  // namespace

// Code 18, for example, yields the Ulaz heads at 13 %, and code 19 the IntUlaz heads at the same
// rate. kind_ may stay a reference because kKinds lives as long as the program.
CRptPurchaseVatRecap::CRptPurchaseVatRecap(const char* date, int code)
    : CVatRecapPage(date, KindOf(code).heads, KindOf(code).rate), kind_(KindOf(code)) {}

const char* CRptPurchaseVatRecap::SelectionKey() const {
    return g_reportRequest.costCentre;
}

// The lines are summed by the server, document by document; a failure is shown once.
bool CRptPurchaseVatRecap::ReadDocuments(const mirvex::HeadSelection& selection) {
    // The keys and values of sumsByNumber_ point into this list, so the two are emptied together.
    ListClear(Lines());
    sumsByNumber_.clear();
    if (mirvex::ReadVatLineSums(Lines(), selection, vatRate, dbError) == 0) {
        gui::DefaultHost().Message(dbError);
        return false;
    }
    for (const auto* s = ListFirstAs<mirvex::VatDocumentSumRec>(Lines()); s != nullptr; s = ListNextAs(s)) {
        // The key is a view of the record's own number, not a copy. If a number came twice,
        // emplace would keep the first record.
        sumsByNumber_.emplace(s->broj_ulaza, s);
    }
    return true;
}

CVatRecapPage::Summed CRptPurchaseVatRecap::SumHead(const ReportDocHeaderRec& head, ReportDocHeaderRec& row) {
    // A head without sums has no item at this rate. NothingRead is returned before any total is
    // touched.
    const auto found = sumsByNumber_.find(std::string_view(head.broj_ulaza));
    if (found == sumsByNumber_.end()) {
        return Summed::NothingRead;
    }
    const mirvex::VatDocumentSumRec& s = *found->second;
    ListClear(Recap());
    row.vri_nabave = s.invoice;
    row.vri_ztd = s.supplierCosts;
    row.vri_rabata = s.discount;
    // The taxable base is the invoice amount less discount plus supplier's costs: 80 - 8 + 5 = 77,
    // which at 25 % gives 19.25 input VAT. Buyer's costs stay out of it.
    TaxRecapAddSimple(Recap(), vatRate, s.invoice - s.discount + s.supplierCosts, 0);
    row.dec_jedan = s.deposit;
    row.vri_ztk = s.buyerCosts;
    const double purchase = s.purchase;
    const double vatInRetail = s.vatInRetail;
    const double zeroRateNet = s.zeroRateNet;
    const double retail = s.retail;
    TaxRecapAddSimple(Recap(), 0, 0, 1);
    for (const auto* e = ListFirstAs<TaxRecapSimpleRow>(Recap()); e != nullptr; e = ListNextAs(e)) {
        if (e->rate == 0) {
            row.vri_bez_poreza = e->baseSum;
        } else {
            // The tax is added to the field, so the row must arrive with it at zero.
            row.vri_poreza += e->tax;
        }
    }
    // With retail 125, purchase 79, VAT 25 and no deposit the margin is 21.
    row.vri_marze = retail - purchase - vatInRetail - row.dec_jedan;
    // The retail value travels to FormatRow as text in this field and is read back there with
    // LeadingDecimal, so the row holds it to two decimals while totRetail adds the unrounded
    // value.
    StrPrintfTo(row.maticni_id_podkupca, sizeof row.maticni_id_podkupca, "%17.2f", retail);
    const double invoice = row.vri_nabave - row.vri_rabata + row.vri_ztd;
    totInputVat += row.vri_poreza;
    totAmount += row.vri_nabave;
    totDiscount += row.vri_rabata;
    totSupplierCosts += row.vri_ztd;
    totInvoice += invoice;
    totBuyerCosts += row.vri_ztk;
    // This total is built from the printed parts; s.purchase enters the margin alone.
    totPurchase += row.vri_ztk + invoice;
    totMargin += row.vri_marze;
    totZeroRateNet += zeroRateNet;
    totVat += vatInRetail;
    totDeposit += row.dec_jedan;
    totRetail += retail;
    return Summed::Row;
}

// There is one tab position for each of the 20 columns, so ColumnTitles, FormatRow and
// FormatTotals must change together with this list.
void CRptPurchaseVatRecap::Finish() {
    // In Arial 8 pt a date takes about 170 and an amount of 99999.99 about 140; the percentages
    // need less room than the amounts.
    SetTabs({305,  380,  565,  715,  800,  1245, 1405, 1515, 1665, 1815,
             1970, 2120, 2270, 2370, 2520, 2670, 2770, 2920, 3060, 3195},
            5);
}

void CRptPurchaseVatRecap::FormatTitle(char* text, size_t size) const {
    StrPrintfTo(text, size, kind_.title, vatRate, "%", ReportRequestLine(6), ReportRequestLine(7));
}

const char* CRptPurchaseVatRecap::ColumnTitles() const {
    // The string is static because the caller receives a pointer into it.
    static const std::string titles = TabbedTitles(
        {"Rbk",   "Datum", "Dokum.", "Sifra", "Dobavljać", "PredPor.", "Iznos", "%Rab", "Rabat", "ZTD",
         "Fakt.", "ZTK",   "Nabav.", "%Mar",  "RUC",       "BezPdv",   "%Pdv",  "PDV",  "Pov.",  "MPV"});
    return titles.c_str();
}

void CRptPurchaseVatRecap::FormatRow(const void* data, int) {
    const auto& r = *ListItemAs<ReportDocHeaderRec>(data);
    StrRight(docSerial, r.broj_ulaza, 7);
    // A code that does not start with a digit, such as X1, prints as 0000.
    supplierCode = LeadingInt(r.sifra_partnera);
    char supplier[sizeof r.naziv_partnera];
    StrLeft(supplier, r.naziv_partnera, 20);
    discountPct = r.vri_nabave == 0 ? 0 : r.vri_rabata * 100 / r.vri_nabave;
    invoiceValue = r.vri_nabave - r.vri_rabata + r.vri_ztd;
    purchaseValue = invoiceValue + r.vri_ztk;
    // A purchase value of 0 (a discount of 100 % without costs) has no margin percentage.
    marginPct = r.vri_nabave == 0 || purchaseValue == 0 ? 0 : r.vri_marze * 100 / purchaseValue;
    // Purchase value plus margin is the net retail value, for example 79 + 21 = 100, from which
    // the printed VAT of 25 is computed again.
    netValue = purchaseValue + r.vri_marze;
    vatAmount = netValue * vatRate / 100;
    StrPrintfTo(
        line, sizeof line,
        "%d\t %s\t %s\t %04d\t %s\t %14.2f\t %14.2f\t %12.2f\t %12.2f\t %14.2f\t %14.2f\t %12.2f\t %14.2f\t "
        "%12.2f\t %14.2f\t %14.2f\t %12.2f\t %14.2f\t %12.2f\t %14.2f\t ",
        r.id, r.datum_promjene, docSerial, supplierCode, supplier, r.vri_poreza, r.vri_nabave, discountPct,
        r.vri_rabata, r.vri_ztd, invoiceValue, r.vri_ztk, purchaseValue, marginPct, r.vri_marze,
        r.vri_bez_poreza, vatRate, vatAmount, r.dec_jedan, LeadingDecimal(r.maticni_id_podkupca));
}

void CRptPurchaseVatRecap::FormatTotals() {
    // The percentage columns get a blank, as percentages do not add up, and their tabs keep the
    // later amounts in place.
    StrPrintfTo(
        line, sizeof line,
        " \t \t \t \t UKUPNO:\t %14.2f\t %14.2f\t %s\t %14.2f\t %14.2f\t  %14.2f\t %14.2f\t %14.2f\t %s\t "
        "%14.2f\t %14.2f\t %s\t %14.2f\t %14.2f\t %14.2f\t",
        totInputVat, totAmount, " ", totDiscount, totSupplierCosts, totInvoice, totBuyerCosts, totPurchase,
        " ", totMargin, totZeroRateNet, " ", totVat, totDeposit, totRetail);
}

ReportCatalog PurchaseVatRecapCatalog() {
    // Each class takes its rate from its own template argument, not from the code in the row, so
    // the two must agree.
    static const ReportCatalogRow rows[] = {
        {"002", 10, "CRptPurchaseVatRecapDoc0", &MakeReport<CRptPurchaseVatRecapDoc0>, nullptr},
        {"002", 11, "CRptPurchaseVatRecapDoc5", &MakeReport<CRptPurchaseVatRecapDoc5>, nullptr},
        {"002", 12, "CRptPurchaseVatRecapDoc10", &MakeReport<CRptPurchaseVatRecapDoc10>, nullptr},
        {"002", 18, "CRptPurchaseVatRecapDoc13", &MakeReport<CRptPurchaseVatRecapDoc13>, nullptr},
        {"002", 13, "CRptPurchaseVatRecapDoc25", &MakeReport<CRptPurchaseVatRecapDoc25>, nullptr},
        {"002", 14, "CRptPurchaseVatRecapInt0", &MakeReport<CRptPurchaseVatRecapInt0>, nullptr},
        {"002", 15, "CRptPurchaseVatRecapInt5", &MakeReport<CRptPurchaseVatRecapInt5>, nullptr},
        {"002", 16, "CRptPurchaseVatRecapInt10", &MakeReport<CRptPurchaseVatRecapInt10>, nullptr},
        {"002", 19, "CRptPurchaseVatRecapInt13", &MakeReport<CRptPurchaseVatRecapInt13>, nullptr},
        {"002", 17, "CRptPurchaseVatRecapInt25", &MakeReport<CRptPurchaseVatRecapInt25>, nullptr},
    };
    return rows;
}
