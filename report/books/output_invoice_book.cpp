/*
 * Prints outgoing invoices for a period as a book of all customers, a list for one customer, or a
 * list of service lines. SelectPeriod loads a whole year into rows[1] and copies what belongs to
 * the period into rows[0]; Prepare adds up rows[0] and picks the tab stops. Header then fixes the
 * position and line height that the rows and footers use. The three lists share one header record,
 * and some fields change meaning with Services(): dec_jedan is a deposit in the book but a tax
 * rate in the service list.
 */
#include "report/books/output_invoice_book.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "common/number.h"
#include "common/report_request.h"
#include "common/text.h"
#include "db/doc_header.h"
#include "db/item_row.h"
#include "report/page/report_state.h"
#include "report/queries/levelling_storage.h"
#include "report/queries/purchase_cost_rpt.h"
#include "report/queries/sifrarnici_queries.h"

namespace print = platform::print;

namespace {

// A seven-digit invoice number, two dates of about 170 in Arial 8 pt, then the name and the amounts.
constexpr ReportTabStop kBookTabs[] = {{305, 0}, {395, 0}, {545, 0}, {730, 0}, {915, 0},
                                       {1600, 1}, {1800, 1}, {1970, 1}, {2120, 1}, {2295, 1}};
// One stop for each of the nine service columns: 0 for text, 1 for amounts. LastFooter picks its
// positions by index (5 net, 7 tax, 8 total), so adding or moving a column means changing the
// indexes there too.
constexpr ReportTabStop kServiceTabs[] = {{305, 0}, {395, 0}, {545, 0}, {730, 0}, {915, 0},
                                          {1700, 1}, {1855, 1}, {2050, 1}, {2295, 1}};

// Request lines 11 to 21 are param[0] to param[10].
const char* PartnerCode() { return g_reportRequest.title; }       // line 10
const char* PartnerName() { return g_reportRequest.param[0]; }    // line 11
const char* YearLine() { return g_reportRequest.param[7]; }       // line 18
const char* RegisterLine() { return g_reportRequest.param[10]; }  // line 21

}  // namespace

// The code picks the query and the title: 120 is the full book, 1201 one customer, and any other
// value gets the service title.
CRptOutputInvoiceBook::CRptOutputInvoiceBook(const char* date, int code) : CReportPage(date, false), code_(code) {
    rowFont = kArial8;
    pageLimit = 2700;
}

// Fills rows[0] for printing, or returns false with a message in errorText. The whole year is
// loaded because an invoice's number in the book is its place in the year: if three invoices
// precede dateFrom, the first one printed is number 4.
bool CRptOutputInvoiceBook::SelectPeriod(char* errorText, size_t errorSize) {
    ListAnchor* all = rows[1];
    ListClear(all);
    // Emptied before the query, so a message from an earlier run cannot be taken for this one's.
    dbError[0] = '\0';
    const auto year = static_cast<int32_t>(LeadingInt(YearLine()));
    const int loaded = code_ == 1201 ? mirvex::QDbGetVelPartNDat(connection, all, year, RegisterLine(), PartnerCode(),
                                                                 dbError)
                                     : mirvex::QDbGetVelNDat(connection, all, year, RegisterLine(), dbError);
    // The database error is tested first, so a failed query is not reported as an empty year. The
    // empty test comes before the date filter: a period without invoices, in a year that has some,
    // still succeeds and leaves rows[0] empty.
    if (PrepareFailed(loaded != 0, dbError, errorText, errorSize) ||
        NoRows(1, kNoDocumentLinesText, errorText, errorSize)) {
        return false;
    }
    ListClear(rows[0]);
    int32_t place = 0;
    int32_t number = 0;
    for (auto* h = ListFirstAs<ReportDocHeaderRec>(all); h != nullptr; h = ListNextAs(h)) {
        if (!Services()) {
            // Counted before the date test so that invoices ahead of the period take up their
            // numbers too.
            h->id = ++place;
        }
        if (mirvex::DateCompareRpt(h->datum_promjene, g_reportRequest.dateFrom) < 0) {
            continue;
        }
        if (mirvex::DateCompareRpt(h->datum_promjene, g_reportRequest.dateTo) > 0) {
            // Stopping here relies on the list being in date order; an earlier date after this
            // point would be missed.
            break;
        }
        // One unfinished invoice inside the period stops the whole report and is named in the
        // message. Those outside the period have already been passed over.
        if (h->promjenjivost == 0) {
            StrPrintfTo(errorText, errorSize, "Dokument %s nije dovršen", h->broj_ulaza);
            ListClear(all);
            return false;
        }
        if (!Services()) {
            ListAppendCopy(rows[0], h, sizeof *h);
            continue;
        }
        // rows[2] is a work list, emptied and filled again for each invoice.
        ListAnchor* services = rows[2];
        ListClear(services);
        if (mirvex::QDbGetUslVelStav(connection, services, h->broj_ulaza, h->sifra_blagajne, dbError) == 0) {
            StrCopyBounded(errorText, errorSize, dbError);
            ListClear(all);
            return false;
        }
        for (const auto* s = ListFirstAs<ReportItemRec>(services); s != nullptr; s = ListNextAs(s)) {
            // A service line without a price gives no row and uses up no number.
            if (s->prodajna == 0.0) {
                continue;
            }
            // Each service line becomes a row of its own on a copy of the invoice header, so an
            // invoice with two services prints twice. Rows are numbered from 1 within the period,
            // not within the year.
            ReportDocHeaderRec work = *h;
            work.id = ++number;
            StrCopyBounded(work.sifra_mjesta_troska, s->sifra_mjesta_troska);
            // From here the header's fields are reused: the tax rate goes in dec_jedan, the total
            // with tax in maticni_id_podkupca and the net amount in vri_popusta. Prepare and
            // FormatRow read them back in this sense.
            work.dec_jedan = s->posto_poreza;
            // The total is stored as text with two decimals because that is how the header record
            // carries it; both readers turn it back with LeadingDecimal.
            StrPrintfTo(work.maticni_id_podkupca, sizeof work.maticni_id_podkupca, "%15.2f", s->prodajna);
            // Takes the tax out of a price that includes it: 125 at 25 % gives 125 x 100 / 125 =
            // 100.
            work.vri_popusta = s->prodajna * 100 / (100 + s->posto_poreza);
            ListAppendCopy(rows[0], &work, sizeof work);
        }
        ListClear(services);
    }
    // The rows to print are copies in rows[0], so the year's list can go.
    ListClear(all);
    return true;
}

// Selects the rows and adds up the totals for the last page before anything is drawn. The totals
// cover just the period, since rows[0] holds nothing else.
bool CRptOutputInvoiceBook::Prepare(char* errorText, size_t errorSize) {
    if (!SelectPeriod(errorText, errorSize)) {
        return false;
    }
    // Cleared first, so preparing the same object again does not add to the old sums.
    for (double& t : bookTotals) {
        t = 0;
    }
    for (const auto* h = ListFirstAs<ReportDocHeaderRec>(rows[0]); h != nullptr; h = ListNextAs(h)) {
        const double total = LeadingDecimal(h->maticni_id_podkupca);
        if (Services()) {
            bookTotals[kNet] += h->vri_popusta;
            bookTotals[kVat] += total - h->vri_popusta;
        } else {
            bookTotals[kDeposit] += h->dec_jedan;
            bookTotals[kZeroRated] += h->vri_priznati_iznis;
            bookTotals[kNet] += h->vri_popusta;
            // Tax is what remains of the total after net, deposit and zero-rated amounts: 226 -
            // 100 - 1 - 100 = 25. FormatRow has the same formula, and the two must change together
            // or the column will not match its sum.
            bookTotals[kVat] += total - h->vri_popusta - h->dec_jedan - h->vri_priznati_iznis;
        }
        bookTotals[kSum] += total;
    }
    // The two layouts have ten and nine stops, so the old set is emptied before the new one is put
    // in.
    tabs = {};
    if (Services()) {
        SetTabs(kServiceTabs);
    } else {
        SetTabs(kBookTabs);
    }
    return true;
}

// Draws the page head and leaves y, lineHeight and rowsPerPage set for the rows that follow. The
// caller's font is put back at the end.
void CRptOutputInvoiceBook::Header(print::Surface& surface, print::PrintInfo& info) {
    const print::Font kept = surface.SelectFont(fonts[kArialBold8]);
    PrintCommonHeader(surface, info, 300);
    int top = y;
    const int h8 = SampleHeight(surface, kArial8);
    int h = SampleHeight(surface, kArial10);
    surface.SetTextAlign({print::HAlign::Left, print::VAlign::Top});

    surface.SelectFont(fonts[kArial10]);
    StrPrintfTo(line, sizeof line, "MKD (naplatno mjesto):  %s", RegisterLine());
    surface.DrawText(300, top, line);
    top += h + h / 5;

    // Each of the titles takes the two dates in the same order, so one print call serves them all.
    const char* title = code_ == 120    ? "Knjiga izlaznih računa za period od %s  do  %s"
                        : code_ == 1201 ? "Izlazni računi za period od %s  do  %s"
                                        : "Usluga po izlaznim računima za period od %s  do  %s";
    char text[200];
    StrPrintfTo(text, sizeof text, title, g_reportRequest.dateFrom, g_reportRequest.dateTo);
    PrintTitle(surface, text, top, kPortraitTitleRight, 10);
    if (code_ == 1201) {
        surface.SelectFont(fonts[kArial10]);
        StrPrintfTo(text, sizeof text, "KUPAC: %s - %s", PartnerCode(), PartnerName());
        int32_t th = 0;
        PrintCentered(surface, text, 305, top, kPortraitTitleRight, &th);
        top += th + th / 10;
        // The measured height of the customer line replaces h, so the heading band and the start
        // of the rows below follow it.
        h = th;
    }

    // One cell for each tab stop, nine or ten. The headings must keep the order of the amounts in
    // FormatRow.
    const char* band = Services() ? "%s\t %s\t %s\t %s\t %s\t %s\t %s\t %s\t %s\t"
                                  : "%s\t %s\t %s\t %s\t %s\t %s\t %s\t %s\t %s\t %s\t";
    if (Services()) {
        StrPrintfTo(text, sizeof text, band, "Rbk", "Br.rač.", "Datum", "MT", "Naziv kupca", "Netto iznos",
                      "PDV[%]", "PDV", "UKUPNO");
    } else {
        StrPrintfTo(text, sizeof text, band, "Rbk", "Br.rač.", "Datum", "Valuta", "Naziv kupca", "PDV=0",
                      "Osnovica", "PDV", "Pov", "UKUPNO");
    }
    PrintBand(surface, text, 300, top, pageWidth, 2 * h, h - 15, kArial10, kPen4);
    if (Services()) {
        const print::Pen keptPen = surface.SelectPen(pens[kPen2]);
        // Column lines run the full height of the band, 2 x h, and must move with the heading if
        // that height changes.
        for (int x : {405, 525, 695, 895, 1450, 1705, 2055}) {
            surface.DrawLine(x, top, x, top + 2 * h);
        }
        surface.SelectPen(keptPen);
    }
    y = top + 2 * h + 20;
    // The service rows stand at the Arial 10 pt height although printed in Arial 8 pt.
    lineHeight = Services() ? h : h8;
    lineGap = 0;
    // Worked out last because it needs the final y and line height.
    rowsPerPage = RowsPerPage(pageHeight, y, lineHeight, 200);
    surface.SelectFont(kept);
}

// Puts one row's text into line, with a tab after each value to match the stops chosen in Prepare.
void CRptOutputInvoiceBook::FormatRow(const void* row, int) {
    const auto* h = ListItemAs<ReportDocHeaderRec>(row);
    const double total = LeadingDecimal(h->maticni_id_podkupca);
    const double vat = Services() ? total - h->vri_popusta
                                  : total - h->vri_popusta - h->dec_jedan - h->vri_priznati_iznis;
    // These two entries hold the current row and are overwritten by the next one; the sums for the
    // footer were made in Prepare.
    bookTotals[kRowSum] = total;
    bookTotals[kRowVat] = vat;
    // The last seven characters are the serial, and reading them as a number drops the zeros:
    // IRP260000007 gives 0000007 and prints as 7.
    StrRight(invoiceSerial, h->broj_ulaza, 7);
    invoiceSerialNumber = LeadingInt(invoiceSerial);
    if (Services()) {
        // Here dec_jedan prints as the tax rate; in the other branch the same field is the deposit
        // amount.
        StrPrintfTo(line, sizeof line, "%d\t %d\t %s\t %s\t %s\t %15.2f\t %6.2f\t %15.2f\t %15.2f\t", h->id,
                      invoiceSerialNumber, h->datum_promjene, h->sifra_mjesta_troska, h->naziv_partnera,
                      h->vri_popusta, h->dec_jedan, vat, total);
    } else {
        StrPrintfTo(line, sizeof line, "%d\t %d\t %s\t %s\t %s\t %15.2f\t %15.2f\t %15.2f\t %15.2f\t %15.2f\t",
                      h->id, invoiceSerialNumber, h->datum_promjene, h->datum_racuna, h->naziv_partnera,
                      h->vri_priznati_iznis, h->vri_popusta, vat, h->dec_jedan, total);
    }
}

// Closes a page with a rule and the foot stamp; the totals appear in LastFooter.
void CRptOutputInvoiceBook::PageFooter(print::Surface& surface, print::PrintInfo& info) {
    const int top = y + 10;
    surface.SelectPen(pens[kPen4]);
    surface.DrawLine(300, top, pageWidth, top);
    PrintFootStamp(surface, info);
}

// Prints the totals from Prepare under the last row, between two rules, then the foot stamp.
void CRptOutputInvoiceBook::LastFooter(print::Surface& surface, print::PrintInfo& info) {
    int top = y + 10;
    surface.SelectPen(pens[kPen4]);
    surface.DrawLine(300, top, pageWidth, top);
    top += 15;
    const int left = Services() ? 1250 : 1300;
    surface.SelectFont(fonts[Services() ? kArial10 : kArial8]);
    // The totals stand under their columns, as a line of their own stops.
    std::vector<ReportTabStop> stops{{left, 0}};
    std::string text = "UKUPNO:\t";
    // Adds an amount and its stop together, so the text and the stops stay in step. The first stop
    // belongs to the label, which ends in its own tab.
    const auto add = [&](Total total, int x) {
        char amount[32];
        StrPrintfTo(amount, sizeof amount, "%16.2f\t", bookTotals[total]);
        text += amount;
        stops.push_back({x, 1});
    };
    if (Services()) {
        // Stop 6, the tax rate, is left out because rates are not added up.
        add(kNet, kServiceTabs[5].x);
        add(kVat, kServiceTabs[7].x);
        add(kSum, kServiceTabs[8].x);
    } else {
        // The order follows the printed columns: zero-rated, net, tax, deposit, total.
        add(kZeroRated, kBookTabs[5].x);
        add(kNet, kBookTabs[6].x);
        add(kVat, kBookTabs[7].x);
        add(kDeposit, kBookTabs[8].x);
        add(kSum, kBookTabs[9].x);
    }
    StrCopyBounded(line, text);
    PrintTabbedLine(surface, top, line, stops);
    surface.SetTextAlign({print::HAlign::Left, print::VAlign::Top});
    top += lineHeight + 5;
    surface.DrawLine(left, top, pageWidth, top);
    PrintFootStamp(surface, info);
}

// Ties request codes 120, 1201 and 1202 to their report classes. The table is static, so it
// outlives the call.
ReportCatalog OutputInvoiceBookCatalog() {
    static const ReportCatalogRow rows[] = {
        {"002", 120, "CRptOutputInvoiceBook", &MakeReport<CRptOutputInvoiceBook>, nullptr},
        {"002", 1201, "CRptOutputInvoicesByCustomer", &MakeReport<CRptOutputInvoicesByCustomer>, nullptr},
        {"002", 1202, "CRptOutputInvoiceServices", &MakeReport<CRptOutputInvoiceServices>, nullptr},
    };
    return rows;
}
