/*
 * Lists the document headers of one register and series that fall in a period, with two totals.
 * Prepare reads the wider set into list 1 and copies the headers that pass its filter to list 0,
 * the printed one, adding up their values on the way, so the totals cover exactly the copied rows.
 * Header and FormatRow then only format, taking the period and customer from the same request
 * lines as the filter.
 */
#include "report/stock/posted_orders.h"

#include <cstdio>
#include <cstring>

#include "common/report_request.h"
#include "common/text.h"
#include "db/doc_header.h"
#include "report/page/report_rows.h"
#include "report/page/report_state.h"
#include "report/queries/purchase_cost_rpt.h"
#include "report/queries/sifrarnici_queries.h"
#include "report/stock/stock_page.h"

namespace print = platform::print;

// The flag switches on both the customer filter in Prepare and the customer title in Header.
CRptPostedOrders::CRptPostedOrders(const char* date, bool oneCustomer)
    : CReportPage(date, false), oneCustomer_(oneCustomer) {
    pageLimit = 2700;
    footer = FooterShape::Stamp;
    rowFont = kArial8;
    lastStampDrop = 5;
    printedList = 0;
}

bool CRptPostedOrders::Prepare(char* errorText, size_t errorSize) {
    StrCopyBounded(registerCode, ReportRequestLine(21));
    ListClear(rows[1]);
    const int loaded = mirvex::QDGetLstTemGlNal(connection, rows[1], 1, ReportRequestLine(15), registerCode, dbError);
    // The empty test looks at list 1, before the filter. If the filter then drops every header,
    // Prepare still returns true and both totals are 0.
    if (PrepareFailed(loaded != 0, dbError, errorText, errorSize) ||
        NoRows(1, kNoDocumentLinesText, errorText, errorSize)) {
        return false;
    }
    ListClear(rows[0]);
    // The totals are members, so they start again from 0 or a second Prepare would add to the
    // first.
    wholesaleTotal = 0;
    retailTotal = 0;
    const char* customer = ReportRequestLine(19);
    for (auto* h = ListFirstAs<ReportDocHeaderRec>(rows[1]); h != nullptr; h = ListNextAs(h)) {
        if (oneCustomer_ && std::strcmp(h->sifra_partnera, customer) != 0) {
            continue;
        }
        // Both end days belong to the period. A header whose text_dva starts with T is left out of
        // the rows and the totals alike.
        if (mirvex::DateCompareRpt(h->datum_promjene, ReportRequestLine(6)) < 0 ||
            mirvex::DateCompareRpt(h->datum_promjene, ReportRequestLine(7)) > 0 || h->text_dva[0] == 'T') {
            continue;
        }
        // One text holds both values: 12/15 adds 12 to the wholesale total and 15 to the retail
        // total.
        retailTotal += mirvex::GetValueAfterSlash(h->text_dva);
        wholesaleTotal += mirvex::GetValueBeforeSlash(h->text_dva);
        ListAppendCopy(rows[0], h, sizeof *h);
    }
    constexpr ReportTabStop kTabs[] = {{305, 0}, {570, 0}, {800, 0}, {1400, 0}, {1850, 0}, {2295, 1}};
    SetTabs(kTabs);
    char text[200];
    StrPrintfTo(text, sizeof text, "PRODAJNA PROIZVODA (%s): %14.2f VPV%14.2f MPV", DefaultCurrency, wholesaleTotal,
                  retailTotal);
    totalsText = text;
    return true;
}

// Looks for each kind anywhere in the prefix and takes the first match in table order, else the
// general title. The result is used as a format with two texts, so a new title needs exactly two
// %s.
const char* PostedOrdersTitle(const char* prefix) {
    static const struct {
        const char* kind;
        const char* title;
    } kTitles[] = {
        {"ZAK", "PROKNJIŽENI NALOZI IZ ZE ČITANJA: %s do %s"},
        {"IRP", "PROKNJIŽENI NALOZI VELEPRODAJE: %s do %s"},
        {"IRI", "PROKNJIŽENI INT. NALOZI VELEPRODAJE: %s do %s"},
        {"GPI", "PROKNJIŽENI RUČNI NALOZI: %s do %s"},
    };
    for (const auto& t : kTitles) {
        if (std::strstr(prefix, t.kind) != nullptr) {
            return t.title;
        }
    }
    return "PROKNJIŽENI NALOZI ??: %s do %s";
}

void CRptPostedOrders::Header(print::Surface& surface, print::PrintInfo& info) {
    int top = 0;
    stockrpt::PrintRegisterLines(*this, surface, info, registerCode, top);
    char title[200];
    if (oneCustomer_) {
        StrPrintfTo(title, sizeof title, "POPIS ZA KUPCA: %s - %s", ReportRequestLine(19), ReportRequestLine(11));
        PrintTitle(surface, title, top, kPortraitTitleRight, 10);
    }
    StrPrintfTo(title, sizeof title, PostedOrdersTitle(ReportRequestLine(15)), ReportRequestLine(6),
                  ReportRequestLine(7));
    PrintTitle(surface, title, top, kPortraitTitleRight, 10);
    stockrpt::PrintBandAndPitch(*this, surface, "Temeljnica\t Datum\t Kupac\t Dokument\t Tip\t Proizvod (VPV/MPV)\t",
                                top);
}

void CRptPostedOrders::FormatRow(const void* row, int) {
    const auto* h = ListItemAs<ReportDocHeaderRec>(row);
    // The prefix is changed in a copy of the same size, so the number always fits and the list row
    // keeps its own.
    char number[sizeof h->broj_ulaza];
    StrCopyBounded(number, h->broj_ulaza);
    if (number[0] == 'Z') {
        StrSetPrefix3(number, h->broj_ulaza, "NAL");
    }
    StrPrintfTo(line, sizeof line, "%s\t %s\t %s\t %s\t %s\t %s", number, h->datum_promjene, h->naziv_partnera,
                  h->broj_fakture, h->tip_racuna, h->text_dva);
}

ReportCatalog PostedOrdersCatalog() {
    static const ReportCatalogRow rows[] = {
        {"002", 230, "CRptPostedOrders", &MakeReport<CRptPostedOrders>, nullptr},
        {"002", 231, "CRptPostedOrdersByCustomer", &MakeReport<CRptPostedOrdersByCustomer>, nullptr},
    };
    return rows;
}
