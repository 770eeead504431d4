/*
 * Serves the thirteen register item lists from one table, kKinds, in which a report's code picks
 * the data call, title format, layout and totals caption. CRptRegisterItemList::Prepare fills the
 * printed number and the register code first and then runs the base class's Prepare, because
 * LoadRows and HeadLines, handed to the base class as callbacks, read both. LoadRows formats the
 * title, has ReadRows fill rows[0], and then prices the components or turns the quantities' sign
 * in those same rows.
 */
#include "report/stock/charge_documents.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "common/dates.h"
#include "common/number.h"
#include "common/report_request.h"
#include "common/text.h"
#include "db/doc_lines.h"
#include "db/item_row.h"
#include "report/page/report_rows.h"
#include "report/page/report_state.h"
#include "report/queries/item_sum_queries.h"
#include "report/queries/purchase_cost_rpt.h"
#include "report/queries/sifrarnici_queries.h"

namespace print = platform::print;

namespace {

using DocumentCall = int (*)(DbConnection*, ListAnchor*, const char*, const char*, char*);
using PeriodCall = int (*)(DbConnection*, ListAnchor*, int32_t, int32_t, const char*, char*);
using CustomerCall = int (*)(DbConnection*, ListAnchor*, int32_t, int32_t, const char*, const char*, char*);

// Each caption takes a text first and the amount second. The amount is right-aligned in 14
// characters with two decimals, so 1234.5 prints as seven blanks and 1234.50.
constexpr char kSaleCaption[] = "PRODAJNA VRIJEDNOST (%s): %14.2f";
constexpr char kOrderSaleCaption[] = "PRODAJNA VRIJEDNOST NALOGA (%s): %14.2f";
constexpr char kOrderPurchaseCaption[] = "NABAVNA VRIJEDNOST NALOGA (%s): %14.2f";

// 201: a manual order ('G') lists its lines one by one, read in the main program's layout.
int ReadOrderDocument(DbConnection* conn, ListAnchor* list, const char* number, const char* reg, char* err) {
    // A number that does not start with 'G', the empty one included, takes the other read, which
    // fills the report's list directly.
    if (number[0] != 'G') {
        return mirvex::QDbGetStavNalog(conn, list, number, reg, err);
    }
    // This read delivers ItemRec records, while the report's list holds ReportItemRec, so the
    // lines go through a temporary list and are converted one by one.
    const OwnedList lines;
    const int loaded = QDbGetRucniNalStav(conn, lines.get(), number, reg, err);
    for (const auto* l = ListFirstAs<ItemRec>(lines.get()); l != nullptr; l = ListNextAs(l)) {
        const ReportItemRec row = ToReportItem(*l);
        // row lives for one pass of the loop only, so the list has to take a copy of its full
        // size.
        ListAppendCopy(list, &row, sizeof row);
    }
    return loaded;
}

// Declared ahead because the three list builders below take the addresses of both functions.
int LoadRows(CItemListReport& report);
void HeadLines(CItemListReport& report, print::Surface& surface, int& top);

// The shared list shape of a member: one document, a period, or one of the lists with the partner
// column, each in Arial 8 pt.
constexpr ItemListKind DocumentList(int code) {
    return {code, kArial8, ItemRowShape::Sale, kDocumentItemTabs, kSaleItemBand, kSaleCaption, &LoadRows, &HeadLines};
}
// The caption is a parameter because 225 to 227 total the sale value of charges and 203 and 205
// that of orders.
constexpr ItemListKind PeriodList(int code, const char* totals) {
    return {code, kArial8, ItemRowShape::Sale, kPeriodItemTabs, kSaleItemBand, totals, &LoadRows, &HeadLines};
}
// The shape decides the caption: Usage rows are totalled at purchase value, the others at sale
// value. The band is passed separately because 206 has Usage rows under the partner band, unlike
// 202 and 204.
constexpr ItemListKind PartnerList(int code, ItemRowShape shape, const char* band) {
    const char* totals = shape == ItemRowShape::Usage ? kOrderPurchaseCaption : kOrderSaleCaption;
    return {code, kArial8, shape, kPartnerItemTabs, band, totals, &LoadRows, &HeadLines};
}

}  // namespace

// Each row of kKinds sets exactly one of the three data calls. ReadRows tests document, then
// period, and calls customer without a test, so a new row must set one of them.
struct RegisterListKind {
    ItemListKind list;
    DocumentCall document;  // one document: by request line 8
    PeriodCall period;      // a period: posting days of request lines 6 and 7
    CustomerCall customer;  // a period for the customer of request line 19
    const char* kindCode;   // printed in place of the first three characters of a 'Z' number
    const char* title;      // with the printed number and line 7, or with lines 6 and 7
    bool negated = false;   // the quantities print with their sign inverted
};

namespace {

// clang-format off
const RegisterListKind kKinds[] = {
    {DocumentList(215), mirvex::QDbGetStavPkv, nullptr, nullptr, "PKV", "PKV ZADUŽENJE MALOPRODAJE: %s  DAT: %s"},
    {DocumentList(2151), mirvex::QDbGetStavPcPkv, nullptr, nullptr, "PKV", "PKV ZADUŽENJE MALOPRODAJE: %s  DAT: %s"},
    {DocumentList(216), mirvex::QDbGetPovrPkv, nullptr, nullptr, "PKV",
     "PKV POVRAT ZADUŽENJA MALOPRODAJE: %s  DAT: %s"},
    {DocumentList(217), mirvex::QDbGetVelStavke, nullptr, nullptr, "VEL", "PKV IZDANO ZA VELEPRODAJU: %s  DAT: %s"},
    {PeriodList(225, kSaleCaption), nullptr, mirvex::QDbGetPkvOdDo, nullptr, nullptr,
     "PKV ZADUŽENJE MALOPRODAJE ZA PERIOD: %s - %s"},
    // The return's quantities are stored negative; the list shows what came back.
    {PeriodList(226, kSaleCaption), nullptr, mirvex::QDbGetPkvPovrOdDo, nullptr, nullptr,
     "PKV POVRAT ZADUŽENJA MALOPRODAJE ZA PERIOD: %s - %s", true},
    {PeriodList(227, kSaleCaption), nullptr, mirvex::QDbGetPkvVeleOdDo, nullptr, nullptr,
     "PKV IZDANO ZA VELEPRODAJU ZA PERIOD: %s - %s"},
    {PartnerList(201, ItemRowShape::SaleByPartner, kPartnerItemBand), ReadOrderDocument, nullptr, nullptr, "NAL",
     "NALOG ZA PROIZVODNJU: %s  DAT: %s"},
    {PartnerList(202, ItemRowShape::Usage, kUsageItemBand), mirvex::QDbGetKompNalogRpt, nullptr, nullptr, "NAL",
     "NALOG %s UPORABA KOMPONENTI ZA DATUM %s"},
    {PeriodList(203, kOrderSaleCaption), nullptr, mirvex::QDbGetStOdDoNalog, nullptr, nullptr,
     "NALOG ZA PERIOD: %s - %s"},
    {PartnerList(204, ItemRowShape::Usage, kUsageItemBand), nullptr, mirvex::QDbGetKompPNalog, nullptr, nullptr,
     "NALOG UPORABA KOMPONENTI ZA PERIOD: %s - %s"},
    {PeriodList(205, kOrderSaleCaption), nullptr, nullptr, mirvex::QDbGetStPartNalog, nullptr,
     "NALOG - POPIS ARTIKALA ZA PERIOD: %s - %s"},
    {PartnerList(206, ItemRowShape::Usage, kPartnerItemBand), nullptr, nullptr, mirvex::QDbGetKompNalPart, nullptr,
     "NALOG UPORABA KOMPONENTI ZA PERIOD: %s - %s"},
};
// clang-format on

const RegisterListKind& KindOf(int code) {
    // The result refers into the static table, so a report can keep the reference for its whole
    // life.
    for (const RegisterListKind& kind : kKinds) {
        if (kind.list.code == code) {
            return kind;
        }
    }
    // An unknown code ends the report's constructor with this exception; a new report class
    // therefore needs a row in kKinds as well as one in the catalogue.
    throw std::invalid_argument("no register item list of this code");
}

int ReadRows(CRptRegisterItemList& report) {
    const RegisterListKind& kind = report.registerKind;
    if (kind.document != nullptr) {
        // The query gets the number as requested. printedNumber may carry another prefix and
        // serves the title only.
        return kind.document(report.connection, report.rows[0], ReportRequestLine(8), report.registerCode,
                             report.dbError);
    }
    // Both other calls take the period as day numbers, while the title prints the same request
    // lines as text.
    const int32_t first = DateToInt(ReportRequestLine(6));
    const int32_t last = DateToInt(ReportRequestLine(7));
    if (kind.period != nullptr) {
        return kind.period(report.connection, report.rows[0], first, last, report.registerCode, report.dbError);
    }
    return kind.customer(report.connection, report.rows[0], first, last, report.registerCode,
                         ReportRequestLine(19), report.dbError);
}

// The purchase price and VAT rate of each component's newest receipt from 1 January of the work
// year (line 18) to line 7; a failed read is shown once and the rows keep price 0.
void PriceComponents(CRptRegisterItemList& report) {
    char first[16];
    StrPrintfTo(first, sizeof first, "01.01.%04d", LeadingInt(ReportRequestLine(18)));
    mirvex::PriceAtNewestComponentReceipts(report.rows[0], DateToInt(first), DateToInt(ReportRequestLine(7)));
}

int LoadRows(CItemListReport& base) {
    // The cast holds because only CRptRegisterItemList builds its base from a row of kKinds, and
    // only those rows name this function.
    auto& report = static_cast<CRptRegisterItemList&>(base);
    const RegisterListKind& kind = report.registerKind;
    char title[200];
    if (kind.document != nullptr) {
        StrPrintfTo(title, sizeof title, kind.title, report.printedNumber, ReportRequestLine(7));
    } else {
        StrPrintfTo(title, sizeof title, kind.title, ReportRequestLine(6), ReportRequestLine(7));
    }
    report.title = title;
    const int loaded = ReadRows(report);
    // A failed read (0) or an empty list goes back unchanged; there is nothing to price or negate.
    if (loaded == 0 || ListIsEmpty(report.rows[0]) != 0) {
        return loaded;
    }
    // Components are priced here, after the data call: 202, 204 and 206 have this shape.
    if (kind.list.shape == ItemRowShape::Usage) {
        PriceComponents(report);
    }
    // The rows themselves are changed, so whatever reads the list later sees the turned sign: -3
    // becomes 3. Running this twice on the same rows would undo it.
    if (kind.negated) {
        for (auto* r = ListFirstAs<ReportItemRec>(report.rows[0]); r != nullptr; r = ListNextAs(r)) {
            r->kolicina = -r->kolicina;
        }
    }
    return loaded;
}

void HeadLines(CItemListReport& base, print::Surface& surface, int& top) {
    auto& report = static_cast<CRptRegisterItemList&>(base);
    report.PrintRegisterTitle(surface, report.registerCode, top);
    if (report.registerKind.customer != nullptr) {
        const print::Font kept = surface.SelectFont(report.fonts[kArial10]);
        char text[200];
        StrPrintfTo(text, sizeof text, "STAVKE NALOGA PO KUPCU: %s - %s", ReportRequestLine(19),
                      ReportRequestLine(11));
        int32_t height = 0;
        report.PrintCentered(surface, text, 305, top, kPortraitTitleRight, &height);
        // top is the caller's position: the text's height plus 5 moves it on, so what follows
        // prints below this line.
        top += height + 5;
        surface.SelectFont(kept);
    }
}

}  // namespace

// KindOf runs twice because the base class is constructed before registerKind, which therefore
// cannot be read for the first argument.
CRptRegisterItemList::CRptRegisterItemList(const char* date, int code)
    : CItemListReport(date, KindOf(code).list), registerKind(KindOf(code)) {}

bool CRptRegisterItemList::Prepare(char* errorText, size_t errorSize) {
    const char* number = ReportRequestLine(8);
    StrCopyBounded(printedNumber, number);
    // The plain copy stands unless the list has a kind code and the number starts with 'Z': for
    // 215, Z010005 prints as PKV0005. The period lists have no kind code.
    if (registerKind.kindCode != nullptr && number[0] == 'Z') {
        StrSetPrefix3(printedNumber, number, registerKind.kindCode);
    }
    // Must come before the base call, since ReadRows passes this code to the query.
    StrCopyBounded(registerCode, ReportRequestLine(21));
    return CItemListReport::Prepare(errorText, errorSize);
}

// The code in a row selects the class, and the code in that class's constructor selects the row of
// kKinds; the two are written separately and must agree. The rows are static, so they outlive the
// call.
ReportCatalog RegisterItemListCatalog() {
    static const ReportCatalogRow rows[] = {
        {"002", 215, "CRptPkvCharge", &MakeReport<CRptPkvCharge>, nullptr},
        {"002", 2151, "CRptPkvChargeByPrice", &MakeReport<CRptPkvChargeByPrice>, nullptr},
        {"002", 216, "CRptPkvReturn", &MakeReport<CRptPkvReturn>, nullptr},
        {"002", 217, "CRptPkvWholesaleIssue", &MakeReport<CRptPkvWholesaleIssue>, nullptr},
        {"002", 225, "CRptPkvChargePeriod", &MakeReport<CRptPkvChargePeriod>, nullptr},
        {"002", 226, "CRptPkvReturnPeriod", &MakeReport<CRptPkvReturnPeriod>, nullptr},
        {"002", 227, "CRptPkvWholesaleIssuePeriod", &MakeReport<CRptPkvWholesaleIssuePeriod>, nullptr},
        {"002", 201, "CRptProductionOrder", &MakeReport<CRptProductionOrder>, nullptr},
        {"002", 202, "CRptOrderComponents", &MakeReport<CRptOrderComponents>, nullptr},
        {"002", 203, "CRptOrderItemsPeriod", &MakeReport<CRptOrderItemsPeriod>, nullptr},
        {"002", 204, "CRptOrderComponentsPeriod", &MakeReport<CRptOrderComponentsPeriod>, nullptr},
        {"002", 205, "CRptOrderItemsByCustomer", &MakeReport<CRptOrderItemsByCustomer>, nullptr},
        {"002", 206, "CRptOrderComponentsByCustomer", &MakeReport<CRptOrderComponentsByCustomer>, nullptr},
    };
    return rows;
}
