/*
 * Turns the lines of one wholesale document into three printed retail-stock records, built on a
 * shared frame that reads the lines, finds each one's last purchase and draws the header and the
 * tax recapitulation. Prepare has to run first: it rewrites the line list in place, gathers the
 * recapitulation in a second list and stores the document's mark. Header, FormatRow and LastFooter
 * then draw from those lists and from the totals Prepare left. Document number, register and dates
 * come from the global report request, and y carries the vertical position from the header to the
 * rows.
 */
#include "report/stock/wholesale_discharge.h"

#include <cstdio>
#include <span>

#include "common/list.h"
#include "common/number.h"
#include "common/report_request.h"
#include "common/tax.h"
#include "common/text.h"
#include "common/transaction_steps.h"
#include "db/header_reads.h"
#include "platform/gui/host.h"
#include "report/page/report_formulas.h"
#include "report/page/report_rows.h"
#include "report/page/report_state.h"
#include "report/queries/levelling_storage.h"
#include "report/queries/sifrarnici_queries.h"
#include "report/stock/stock_page.h"

namespace print = platform::print;

namespace {

using F = ReportFormulaBlock;

// Goes into the line's knjizio_arhiva field when no last purchase is found, and so shows up in the
// Napomena column.
constexpr char kNotFound[] = "Error - not found!";
constexpr char kRecapTitle[] = "REKAPITULACIJA POREZA I OSNOVICA NIVELACIJE MALOPRODAJE";

// A text field of a tabbed line: an empty one would take the next column's stop.
const char* Shown(const char* text) {
    // The result is either the caller's own pointer or a literal, so it lives as long as the text
    // passed in; null is not handled.
    return text[0] != '\0' ? text : " ";
}

// clang-format off
constexpr DischargeKind kDischarge{1,
    " VELEPRODAJA - IZLAZNA KALKULACIJA RAZDUŽENJA MALOPRODAJE Br: %s",
    " VELEPRODAJA INTERNA - IZLAZNA KALKULACIJA RAZDUŽENJA MALOPRODAJE Br: %s"};
constexpr DischargeKind kStorno{-1,
    " VELEPRODAJA - STORNO ZADUŽENJA MALOPRODAJE Br: %s",
    " VELEPRODAJA INTERNA - STORNO ZADUŽENJA MALOPRODAJE Br: %s"};
// clang-format on

}  // namespace

// Examples: "N" with lines gives "NT", "nT" without lines gives "nt", and a trimmed "T" with lines
// gives " T". Whatever stood second is replaced, so running the report again does not lengthen the
// mark.
std::string DischargeMark(const char* read, bool lines) {
    // Only the discharge writes T or t; one standing first is the second character whose blank
    // before it was trimmed off on reading.
    const char first = read[0] == 'T' || read[0] == 't' ? ' ' : read[0];
    // This tests the character after the T/t substitution, so only a really empty mark comes here;
    // a mark that was trimmed to "T" has become a blank and goes on to the last return.
    if (first == '\0') {
        return lines ? " T" : "";
    }
    return std::string(1, first) + (lines ? 'T' : 't');
}

// ---- the frame --------------------------------------------------------------------------------

CWholesaleRetailRecord::CWholesaleRetailRecord(const char* date) : CReportPage(date, true) {
    // Only the line list is printed row by row; the recapitulation list is drawn by the last
    // footers.
    printedList = kLines;
    rowFont = kArial85;
    pageLimit = 2700;
    footer = FooterShape::Signature;
}

// Points into the global request without copying, so the number follows that request if it changes
// between Prepare and printing.
const char* CWholesaleRetailRecord::DocNumber() const {
    return g_reportRequest.key1;
}  // line 8
const char* CWholesaleRetailRecord::RegisterCode() const {
    return g_reportRequest.param[10];
}  // line 21

bool CWholesaleRetailRecord::ReadLines(char* errorText, size_t errorSize) {
    // Emptied first so that preparing the same report object again starts without the earlier
    // lines.
    ListClear(rows[kLines]);
    const bool loaded =
        mirvex::QDbGetNivVelStav(connection, rows[kLines], DocNumber(), RegisterCode(), dbError) != 0;
    return !PrepareFailed(loaded, dbError, errorText, errorSize);
}

void CWholesaleRetailRecord::ReadPurchases() {
    purchases_.clear();
    if (stockrpt::ReadDocumentNewestPurchases(DocNumber(), RegisterCode(), purchases_, dbError) == 0) {
        // Drops whatever a failed read had already put into the map, so that lines are not priced
        // from half a result. The failure does not stop the report; PurchaseOf then finds nothing
        // for any line.
        purchases_.clear();
        gui::DefaultHost().Message(dbError);
    }
}

// An entry with an empty article code counts as no purchase, the same as a missing key. The
// pointer leads into purchases_ and holds only until ReadPurchases runs again.
const ReportItemRec* CWholesaleRetailRecord::PurchaseOf(const ReportItemRec& line) const {
    const auto found = purchases_.find(mirvex::PurchaseLineKey(line));
    return found != purchases_.end() && found->second.sifra_robe[0] != '\0' ? &found->second : nullptr;
}

// Returns false on both paths so that Prepare can hand the result straight on: storing the mark
// successfully still means there is nothing to print.
bool CWholesaleRetailRecord::RefuseMarked(const std::string& mark, char* errorText, size_t errorSize) {
    if (mirvex::QDbSetOznakaNiv(connection, mark.c_str(), DocNumber(), RegisterCode(), dbError) == 0) {
        StrCopyBounded(errorText, errorSize, dbError);
    } else {
        StrCopyBounded(errorText, errorSize, kNoRecordsText);
    }
    return false;
}

// Works downwards with top and leaves y where the first row starts. The caller sets its column
// tabs beforehand, because the band is given text but no stops of its own. The font selected on
// entry is restored at the end.
void CWholesaleRetailRecord::DrawRecordHeader(print::Surface& surface, print::PrintInfo& info,
                                              const HeaderParts& parts) {
    const print::Font kept = surface.SelectFont(fonts[kArialBold8]);
    PrintCommonHeader(surface, info, 300);
    int top = y;
    surface.SetTextAlign({print::HAlign::Left, print::VAlign::Top});
    if (parts.registerCode != nullptr) {
        StrPrintfTo(line, sizeof line, "Naplatni uređaj: %s", parts.registerCode);
        surface.DrawText(300, top, line);
        top += SampleHeight(surface, kArialBold14, kCapsSample);
    }
    surface.SelectFont(fonts[kArialBold14]);
    int32_t titleHeight = 0;
    PrintCentered(surface, parts.title, 305, top, pageWidth, &titleHeight);
    top += titleHeight + titleHeight / 10;

    surface.SelectFont(fonts[kArial10]);
    // The first stop belongs to the customer, the second to the date at the right edge.
    const ReportTabStop stops[] = {{620, 0}, {pageWidth, 1}};
    if (parts.customer != nullptr) {
        StrPrintfTo(line, sizeof line, "Kupac: %s\t%s %s", parts.customer, parts.dateCaption, g_reportRequest.dateTo);
        PrintTabbedLine(surface, top, line, stops);
    } else {
        StrPrintfTo(line, sizeof line, "%s %s", parts.dateCaption, g_reportRequest.dateTo);
        // Without a customer the line has a single field, so the first stop is dropped; otherwise
        // the date would land at 620 instead of the right edge.
        PrintTabbedLine(surface, top, line, std::span(stops).subspan(1));
    }
    surface.SetTextAlign({print::HAlign::Left, print::VAlign::Top});

    // The height of the operator box also sizes the column band: the band is h + 20 high and the
    // rows start at h + 25, which leaves 5 units between them.
    const int h = PrintOperatorBox(surface, top, 300, 600, 340);
    top += h + 20;

    PrintBand(surface, parts.band, 300, top, pageWidth, h + 20, 10, kArialBold7, kPen4);
    y = top + h + 25;
    SetPitch(surface, Pitch::B);
    surface.SelectFont(kept);
}

// Adds to lines, total and deposit without resetting them, so the caller starts them at zero.
// Deposits are collected apart and are not part of total. The stops given here replace the current
// tabs and stay set afterwards, which lets a footer print further lines in the same columns.
int CWholesaleRetailRecord::DrawRecapLines(print::Surface& surface, int top,
                                           std::span<const ReportTabStop> stops, int* lines, double* total,
                                           double* deposit) {
    SetTabs(stops);
    StrCopyBounded(line, mirvex::kTaxRecapBand);
    PrintCaptionLine(surface, top, line);
    top += lineHeight;
    for (const auto* r = ListFirstAs<TaxRecapRow>(rows[kRecap]); r != nullptr; r = ListNextAs(r)) {
        *deposit += RoundDec(r->deductionSum, 2);
        const double base = RoundDec(r->netBase, 2);
        // VAT is printed as this rounded sum less the rounded base, so every printed row adds up.
        // With a base of 10.004 and VAT of 2.504 the row shows 10.00, 2.51 and 12.51, although the
        // VAT rounded alone would be 2.50.
        const double amount = RoundDec(r->netBase + r->vatAmount, 2);
        const double consTax = RoundDec(r->pnpAmount, 2);
        *total += amount + consTax;
        StrPrintfTo(line, sizeof line, "%s\t %5.2f\t %16.2f\t %16.2f\t %16.2f\t", Shown(r->code),
                      r->vatRate, base, amount - base, amount);
        PrintTabbedLine(surface, top, line);
        top += lineHeight;
        ++*lines;
        // Tests the rounded amount, so a tax that rounds to 0.00 gets no line.
        if (consTax != 0) {
            StrPrintfTo(line, sizeof line, "%s\t PP%5.2f\t %s\t   %s\t %16.2f\t", Shown(r->code),
                          r->pnpRate, "[%]", "  -->", consTax);
            PrintTabbedLine(surface, top, line);
            top += lineHeight;
            // The tax line counts as well, so a single record with consumption tax already makes
            // two lines.
            ++*lines;
        }
    }
    return top;
}

// ---- 122 and 123 --------------------------------------------------------------------------------

CRptWholesaleRetail::CRptWholesaleRetail(const char* date, const DischargeKind& kind)
    : CWholesaleRetailRecord(date), kind_(kind) {}

// Expects a row whose quantity Prepare has already signed; multiplying by the sign again undoes
// it. A storno of 5 pieces is held as -5 and comes back here as 5. This holds because the sign is
// 1 or -1. The result is a copy, so the list keeps its signed quantity.
ReportItemRec CRptWholesaleRetail::PricedAsStored(const ReportItemRec& row) const {
    ReportItemRec stored = row;
    stored.kolicina = row.kolicina * kind_.sign;
    return stored;
}

bool CRptWholesaleRetail::Prepare(char* errorText, size_t errorSize) {
    errorText[0] = '\0';
    char mark[kLevellingMarkSize] = "";
    // A failed read is only shown and the report carries on with what mark holds. The mark is read
    // before anything is written because its first character has to survive into the new one.
    if (QDbGetOznakNiv(connection, DocNumber(), RegisterCode(), mark, dbError) == 0) {
        gui::DefaultHost().Message(dbError);
    }
    if (!ReadLines(errorText, errorSize)) {
        return false;
    }
    if (ListIsEmpty(rows[kLines]) != 0) {
        return RefuseMarked(DischargeMark(mark, false), errorText, errorSize);
    }
    ReadPurchases();

    ListAnchor* recap = rows[kRecap];
    ListClear(recap);
    purchaseValueTotal = 0;
    int n = 0;
    for (auto* r = ListFirstAs<ReportItemRec>(rows[kLines]); r != nullptr; r = ListNextAs(r)) {
        // These four values belong to the document and are put aside because the purchase record
        // is about to overwrite the whole line. The rest, among it the retail price and VAT rate
        // used in the recapitulation below, comes from the last purchase.
        const double quantity = r->kolicina;
        const double consRate = r->posto_potrosnje;
        const double depositPrice = r->nak_jedinicna_cijena;
        const int32_t depositPieces = r->nak_broj_komada;
        r->knjizio_arhiva[0] = '\0';
        // The unit price is worked out on the unsigned copy and then multiplied by the signed
        // quantity, so a storno yields exactly the negative of the discharge's purchase value.
        if (const ReportItemRec* purchase = PurchaseOf(*r)) {
            *r = *purchase;
            r->kolicina = quantity * kind_.sign;
            r->posto_potrosnje = consRate;
            r->nak_jedinicna_cijena = depositPrice;
            r->nak_broj_komada = depositPieces;
            purchaseValueTotal += F::CalcPurchaseUnitPrice(PricedAsStored(*r)) * r->kolicina;
        } else {
            // Without a purchase the line keeps its own prices and is valued at the same net
            // figure that its Osnovica column prints, in place of a purchase price.
            StrCopyBounded(r->knjizio_arhiva, kNotFound);
            r->kolicina = quantity * kind_.sign;
            purchaseValueTotal += F::CalcNetOfRetail(*r) * r->kolicina;
        }
        r->id = ++n;
        // The retail value is rounded per line before it is added, and it carries the sign: 2
        // pieces at 50.00 enter as 100.00 in a discharge and as -100.00 in a storno. The deposit
        // is pieces times deposit price times quantity, with the same sign.
        TaxRecapAddCoded(recap, r->posto_poreza, r->posto_potrosnje, RoundDec(r->kolicina * r->prodajna, 2),
                         r->nak_broj_komada * r->nak_jedinicna_cijena * r->kolicina, r->sifra_mjesta_troska,
                         0);
    }
    // The closing call, with no amounts and a last argument of 1, has to follow the last line and
    // come before the recapitulation rows are read or saved.
    TaxRecapAddCoded(recap, 0, 0, 0, 0, "", 1);

    baseTotal = depositTotal = retailValueTotal = consTaxTotal = 0;
    // Each row is rounded before it is summed, so the totals agree with the printed rows: two
    // bases of 10.004 give 20.00, not 20.01.
    for (const auto* t = ListFirstAs<TaxRecapRow>(recap); t != nullptr; t = ListNextAs(t)) {
        depositTotal += RoundDec(t->deductionSum, 2);
        baseTotal += RoundDec(t->netBase, 2);
        retailValueTotal += RoundDec(t->netBase + t->vatAmount + t->pnpAmount + t->deductionSum, 2);
        consTaxTotal += RoundDec(t->pnpAmount, 2);
    }
    marginTotal = baseTotal - purchaseValueTotal;
    // VAT is what remains, so the printed parts add up to the retail value. A retail value of
    // 129.00 with base 100.00, deposit 1.00 and consumption tax 3.00 leaves 25.00.
    vatTotal = retailValueTotal - baseTotal - depositTotal - consTaxTotal;

    // The mark and the book rows stand or fall together.
    const std::string newMark = DischargeMark(mark, true);
    // Both steps use the connection and error buffer that the transaction hands them. The
    // recapitulation has to be complete by now, since the second step saves its rows, negative
    // ones for a storno.
    const int stored = SqlRunInTransaction(
        connection,
        {[&](DbConnection* c, char* e) {
             return mirvex::QDbSetOznakaNiv(c, newMark.c_str(), DocNumber(), RegisterCode(), e);
         },
         [&](DbConnection* c, char* e) {
             return mirvex::QDbSaveKnjPopisa(c, recap, DocNumber(), RegisterCode(), g_reportRequest.dateTo,
                                             e);
         }},
        dbError);
    return !PrepareFailed(stored != 0, dbError, errorText, errorSize);
}

void CRptWholesaleRetail::Header(print::Surface& surface, print::PrintInfo& info) {
    const char* number = DocNumber();
    char title[200];
    // The first two characters are tested before the third so that a shorter number is never read
    // past its end. "IRP" gets the customer title, "IRI" the internal one.
    StrPrintfTo(
        title, sizeof title,
        number[0] != '\0' && number[1] != '\0' && number[2] == 'P' ? kind_.title : kind_.internalTitle,
        number);
    // These 18 stops match the 18 captions of the band and the 18 fields of FormatRow, blank
    // columns included. A column added or removed in one place has to change in all three.
    static constexpr ReportTabStop kTabs[] = {
        {305, 0},  {400, 0},  {520, 0},  {1050, 1}, {1250, 1}, {1400, 1}, {1570, 1}, {1690, 1}, {1810, 0},
        {1980, 1}, {2100, 1}, {2270, 1}, {2410, 1}, {2590, 1}, {2710, 1}, {2810, 1}, {3000, 1}, {3195, 1}};
    SetTabs(kTabs);
    DrawRecordHeader(
        surface, info,
        {nullptr, title, g_reportRequest.param[0], "Datum:",
         " Br\t Šifra\t Roba\t  \t  Jm\t  \t  \t Napomena\t MT\t   \t Količina\t Nabavna\t Marža[%]\t "
         "Osnovica\t PDV[%]\t Nak.\t Mpc\t Mpv"});
}

void CRptWholesaleRetail::FormatRow(const void* row, int) {
    const auto* r = ListItemAs<ReportItemRec>(row);
    // Purchase price and margin are taken from the unsigned copy, as in Prepare, while quantity
    // and retail value are printed from the signed row.
    const ReportItemRec stored = PricedAsStored(*r);
    StrPrintfTo(
        line, sizeof line,
        " %d\t %s\t %s\t %s\t %s\t %s\t %s\t %s\t %s\t %s\t %15.3f\t %14.2f\t %7.2f\t %14.2f\t %7.2f\t "
        "%14.2f\t %14.2f\t %15.2f\t",
        r->id, Shown(r->sifra_robe), Shown(r->roba), " ", Shown(r->jedinica_mjere), " ", " ",
        Shown(r->knjizio_arhiva), Shown(r->sifra_mjesta_troska), " ", r->kolicina,
        F::CalcPurchaseUnitPrice(stored), F::CalcRealMarginPct(stored), F::CalcNetOfRetail(*r),
        r->posto_poreza, F::CalcDepositValue(*r), r->prodajna, F::CalcRetailValue(*r));
}

// Draws two blocks side by side from the same top: the recapitulation on the left and the document
// totals against the right edge.
void CRptWholesaleRetail::LastFooter(print::Surface& surface, print::PrintInfo& info) {
    const int top = DrawLastRule(surface);
    const print::Font kept = surface.SelectFont(fonts[kArial85]);
    surface.SetTextAlign({print::HAlign::Left, print::VAlign::Top});
    surface.DrawText(400, top + 20, kRecapTitle);
    static constexpr ReportTabStop kRecapTabs[] = {{400, 0}, {600, 0}, {1000, 1}, {1200, 1}, {1400, 1}};
    int lines = 0;
    double total = 0;
    double deposit = 0;
    const int left = DrawRecapLines(surface, top + 20 + lineHeight, kRecapTabs, &lines, &total, &deposit);
    // Printed before the tabs are switched to the totals, because it relies on the recapitulation
    // stops that are still set.
    if (deposit != 0) {
        StrPrintfTo(line, sizeof line, "%s\t %s\t %s\t %s\t %16.2f\t", "Povratna naknada ->", " ", " ", " ",
                      deposit);
        PrintTabbedLine(surface, left, line);
    }

    surface.SelectFont(fonts[kArial10]);
    const int h = SampleHeight(surface, kArial10, kRowSample);
    static constexpr ReportTabStop kTotalTabs[] = {{2875, 1}, {2895, 1}, {3195, 1}};
    SetTabs(kTotalTabs);
    int right = top;
    char caption[80];
    StrPrintfTo(caption, sizeof caption, "STORNO ZADUŽENJA MALOPRODAJE [%s]", DefaultCurrency);
    StrPrintfTo(line, sizeof line, "%s\t %s\t %15.2f\t", caption, ":", retailValueTotal);
    PrintTabbedLine(surface, right, line);
    right += h + 20;
    // A table of the totals under the first line: shown leaves out consumption tax and deposits
    // when they are zero, and after adds a gap of 10 below the margin, setting purchase value and
    // margin apart from the tax figures.
    const struct {
        const char* caption;
        double value;
        bool shown;
        int after;
    } totals[] = {{"Vrijednost nabave", purchaseValueTotal, true, 0},
                  {"Vrijednost marže", marginTotal, true, 10},
                  {"Vrijednost osnovice", baseTotal, true, 0},
                  {"Vrijednost PDV-a", vatTotal, true, 0},
                  {"Vrijednost potrošnje", consTaxTotal, consTaxTotal != 0, 0},
                  {"Vrijednost povratne naknade", depositTotal, depositTotal != 0, 0}};
    for (const auto& t : totals) {
        if (!t.shown) {
            continue;
        }
        StrPrintfTo(line, sizeof line, "%s\t %s\t %16.2f\t", t.caption, ":", t.value);
        PrintTabbedLine(surface, right, line);
        right += h + t.after;
    }

    surface.SelectFont(fonts[kArial7]);
    PrintPageNumber(surface, info.currentPage, true);
    y = 0;
    surface.SelectFont(kept);
}

// Fixes the kind here so that the class can be built from a date alone, as the catalogue's other
// reports are.
CRptWholesaleRetailDischarge::CRptWholesaleRetailDischarge(const char* date)
    : CRptWholesaleRetail(date, kDischarge) {}
CRptWholesaleRetailStorno::CRptWholesaleRetailStorno(const char* date) : CRptWholesaleRetail(date, kStorno) {}

// ---- 121 ----------------------------------------------------------------------------------------

CRptWholesalePriceChange::CRptWholesalePriceChange(const char* date) : CWholesaleRetailRecord(date) {}

bool CRptWholesalePriceChange::Prepare(char* errorText, size_t errorSize) {
    errorText[0] = '\0';
    // Seven characters and the terminator fill docSerial exactly; each changed line later takes it
    // as its Račun value.
    StrRight(docSerial, DocNumber(), 7);
    if (!ReadLines(errorText, errorSize)) {
        return false;
    }
    if (ListIsEmpty(rows[kLines]) != 0) {
        return RefuseMarked("n", errorText, errorSize);
    }
    ReadPurchases();

    ListAnchor* recap = rows[kRecap];
    ListClear(recap);
    int n = 0;
    for (auto* r = ListFirstAs<ReportItemRec>(rows[kLines]); r != nullptr; r = ListNextAs(r)) {
        const ReportItemRec* purchase = PurchaseOf(*r);
        // A line without a last purchase has no old price to compare and is passed over like an
        // unchanged one. The prices are compared exactly, without rounding.
        if (purchase == nullptr || purchase->prodajna == r->prodajna) {
            continue;
        }
        // From here on cijena_popusta holds the old retail price; SkipsRow and FormatRow rely on
        // that. Unlike the discharge, the line keeps its own fields, so both entries below use the
        // document's VAT rate.
        r->cijena_popusta = purchase->prodajna;
        StrCopyBounded(r->broj_racuna, docSerial);
        r->id = ++n;
        const double deposit = r->nak_broj_komada * r->nak_jedinicna_cijena;
        // The old value leaves the stock, the new one enters it.
        TaxRecapAddCoded(recap, r->posto_poreza, r->posto_potrosnje,
                         RoundDec(-r->kolicina * r->cijena_popusta, 2), deposit * -r->kolicina,
                         r->sifra_mjesta_troska, 0);
        // For 10 pieces going from 12.00 to 15.00, -120.00 and 150.00 are entered, a change of
        // 30.00. The deposit goes in once negative and once positive, so it cancels out.
        TaxRecapAddCoded(recap, r->posto_poreza, r->posto_potrosnje, RoundDec(r->kolicina * r->prodajna, 2),
                         deposit * r->kolicina, r->sifra_mjesta_troska, 0);
    }
    // Lines may exist without any of them having changed price; the document is then marked and
    // refused just as if it had no lines.
    if (n == 0) {
        return RefuseMarked("n", errorText, errorSize);
    }
    TaxRecapAddCoded(recap, 0, 0, 0, 0, "", 1);
    // Written only once at least one change has been found. It is the only write on this path, so
    // it needs no transaction around it.
    const bool marked = mirvex::QDbSetOznakaNiv(connection, "N", DocNumber(), RegisterCode(), dbError) != 0;
    if (PrepareFailed(marked, dbError, errorText, errorSize)) {
        return false;
    }
    return true;
}

void CRptWholesalePriceChange::Header(print::Surface& surface, print::PrintInfo& info) {
    char title[200];
    StrPrintfTo(title, sizeof title, "VELEPRODAJA - ZAPISNIK O PROMJENI CIJENE ZA DOKUMENT: %sN",
                  DocNumber());
    // The 13 stops match the 13 captions and the 13 fields of FormatRow and have to change
    // together with them.
    static constexpr ReportTabStop kTabs[] = {{305, 0},  {400, 0},  {570, 0},  {750, 0},  {1500, 0},
                                              {1800, 1}, {2000, 1}, {2200, 1}, {2400, 1}, {2600, 1},
                                              {2800, 1}, {3000, 1}, {3195, 1}};
    SetTabs(kTabs);
    DrawRecordHeader(
        surface, info,
        {RegisterCode(), title, nullptr, "Datum dokumenta:",
         " Br\t  Mt\t Šifra\t Roba\t Jm\t Količina\t Cijena Zad.\t Rab[%]\t Prodajna\t Razlika\t "
         "Račun\t Pdv[%]\t Naknada\t "});
}

bool CRptWholesalePriceChange::SkipsRow(const void* row) const {
    const auto* r = ListItemAs<ReportItemRec>(row);
    // A line that Prepare counted has two different prices here, so it is never skipped.
    return r->cijena_popusta == r->prodajna;
}

void CRptWholesalePriceChange::FormatRow(const void* row, int) {
    const auto* r = ListItemAs<ReportItemRec>(row);
    // The change as a discount off the old price: 20.00 to 15.00 gives 25.00, while a rise from
    // 10.00 to 12.00 gives -20.00. An old price of zero gives 0 instead of a division by zero.
    const double discountPct = r->cijena_popusta == 0 ? 0 : 100 - r->prodajna * 100 / r->cijena_popusta;
    StrPrintfTo(
        line, sizeof line,
        " %d\t %s\t %s\t %s\t %s\t %14.3f\t %14.2f\t %7.2f\t %14.2f\t %14.2f\t %s\t %7.2f\t %14.2f\t ", r->id,
        Shown(r->sifra_mjesta_troska), Shown(r->sifra_robe), Shown(r->roba), Shown(r->jedinica_mjere),
        r->kolicina, r->cijena_popusta, discountPct, r->prodajna, r->prodajna - r->cijena_popusta,
        Shown(r->broj_racuna), r->posto_poreza, 0.0);
}

void CRptWholesalePriceChange::LastFooter(print::Surface& surface, print::PrintInfo& info) {
    int top = DrawLastRule(surface);
    const print::Font kept = surface.SelectFont(fonts[kArial85]);
    surface.SetTextAlign({print::HAlign::Right, print::VAlign::Top});
    surface.DrawText(3195, top, kRecapTitle);
    surface.SetTextAlign({print::HAlign::Left, print::VAlign::Top});
    // Places the recapitulation against the right edge; the rule and the total below it start at
    // the same 2195.
    static constexpr ReportTabStop kRecapTabs[] = {{2195, 0}, {2395, 0}, {2795, 1}, {2995, 1}, {3195, 1}};
    int lines = 0;
    double total = 0;
    double deposit = 0;
    top = DrawRecapLines(surface, top + lineHeight, kRecapTabs, &lines, &total, &deposit);
    // With a single line the total would only repeat it, so it is left out. The total is the new
    // retail value less the old one, without deposits.
    if (lines > 1) {
        const print::Pen pen = surface.SelectPen(pens[kPen4]);
        surface.DrawLine(2195, top, pageWidth, top);
        surface.SelectPen(pen);
        top += 5;
        StrPrintfTo(line, sizeof line, "%s\t %s\t %s\t %s\t %16.2f\t", "RAZLIKA MALOPRODAJNE VRIJEDNOSTI",
                      " ", " ", " ", total);
        PrintTabbedLine(surface, top, line);
    }

    surface.SelectFont(fonts[kArial7]);
    PrintPageNumber(surface, info.currentPage, true);
    y = 0;
    surface.SelectFont(kept);
}

ReportCatalog WholesaleDischargeCatalog() {
    // Static so that the rows outlive the call for whoever holds the returned catalogue.
    static const ReportCatalogRow rows[] = {
        {"002", 121, "CRptWholesalePriceChange", &MakeReport<CRptWholesalePriceChange>, nullptr},
        {"002", 122, "CRptWholesaleRetailStorno", &MakeReport<CRptWholesaleRetailStorno>, nullptr},
        {"002", 123, "CRptWholesaleRetailDischarge", &MakeReport<CRptWholesaleRetailDischarge>, nullptr},
    };
    return rows;
}
