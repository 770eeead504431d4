/*
 * Sets up two item-list reports that differ only in the data and callbacks of their ItemListKind,
 * while CItemListReport supplies the common behaviour. The load callback sets the title and fills
 * rows[0], and the heading callback prints that title with the document range under it. Period,
 * closings and register all come from the request lines, so the request has to be in place before
 * a report loads.
 */
#include "report/sales/products_sold.h"

#include <cstdio>
#include <cstdlib>

#include "common/dates.h"
#include "common/number.h"
#include "common/report_request.h"
#include "common/text.h"
#include "report/queries/purchase_cost_rpt.h"
#include "report/sales/production_queries.h"
#include "report/sales/sales_page.h"

namespace print = platform::print;
using sales::RequestLine;

namespace {

const char* RegisterLine() {
    return RequestLine(13);
}

// The format must hold exactly two %s, filled with the start and end of the period.
void FormatTitle(CItemListReport& report, const char* format) {
    char text[200];
    StrPrintfTo(text, sizeof text, format, RequestLine(6), RequestLine(7));
    report.title = text;
}

int LoadProducts(CItemListReport& report) {
    FormatTitle(report, "ISPIS PROIZVODA ZA PERIOD: %s - %s");
    return mirvex::QDbGetStProiNalog(report.connection, report.rows[0], RequestLine(8), RequestLine(9),
                                     RegisterLine(), report.dbError);
}

// Each component at its newest receipt of the year of the date-to up to that date; without one at
// VAT rate and price 0. A failed reading is shown once and leaves every row at purchase price 0.
void PriceComponents(CItemListReport& report) {
    // The last four characters of the date-to give the year: a date ending in 2024 gives "2024"
    // and a first day of 01.01.2024.
    char yearText[8];
    StrRight(yearText, RequestLine(7), 4);
    char firstDay[16];
    StrPrintfTo(firstDay, sizeof firstDay, "01.01.%04d", LeadingInt(yearText));
    mirvex::PriceAtNewestComponentReceipts(report.rows[0], DateToInt(firstDay), DateToInt(RequestLine(7)));
}

// Only the reading of the lines decides the result; once they are loaded it is 1, even if pricing
// fails.
int LoadComponents(CItemListReport& report) {
    FormatTitle(report, "ISPIS UPORABE KOMPONENTI ZA PERIOD: %s - %s");
    if (mirvex::QDbGetKompUporaba(report.connection, report.rows[0], RequestLine(8), RequestLine(9),
                                  RegisterLine(), report.dbError) == 0) {
        return 0;
    }
    // Without rows there is nothing to price, and an empty list still counts as loaded.
    if (ListIsEmpty(report.rows[0]) == 0) {
        PriceComponents(report);
    }
    return 1;
}

// Both lines share top, which PrintTitle moves down, so the range lands under the title.
void TitleAndRange(CItemListReport& report, print::Surface& surface, int& top) {
    report.PrintTitle(surface, report.title.c_str(), top);
    char text[120];
    StrPrintfTo(text, sizeof text, "DOKUMENTI: %s - %s", RequestLine(8), RequestLine(9));
    report.PrintTitle(surface, text, top);
}

// Filled by position. The total format takes a text and then an amount, so 1234.5 prints as
// 1234.50 padded on the left to 14 characters.
const ItemListKind kProducts{608,
                             kArial10,
                             ItemRowShape::Sale,
                             kPeriodItemTabs,
                             kSaleItemBand,
                             "PRODAJNA VRIJEDNOST NALOGA (%s): %14.2f",
                             &LoadProducts,
                             &TitleAndRange};
const ItemListKind kComponents{
    609,
    kArial10,
    ItemRowShape::Usage,
    kPartnerItemTabs,
    kUsageItemBand,
    "NABAVNA VRIJEDNOST NALOGA (%s): %14.2f",
    &LoadComponents,
    &TitleAndRange};

}  // namespace

CRptProductsSold::CRptProductsSold(const char* date) : CItemListReport(date, kProducts) {}

CRptComponentUsage::CRptComponentUsage(const char* date) : CItemListReport(date, kComponents) {}

ReportCatalog ProductsSoldCatalog() {
    // The numbers must agree with those in kProducts and kComponents. The array is static, so it
    // outlives the call.
    static const ReportCatalogRow rows[] = {
        {"002", 608, "CRptProductsSold", &MakeReport<CRptProductsSold>, nullptr},
        {"002", 609, "CRptComponentUsage", &MakeReport<CRptComponentUsage>, nullptr},
    };
    return rows;
}
