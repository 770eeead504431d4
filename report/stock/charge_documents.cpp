#include "report/stock/charge_documents.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "common/dates.h"
#include "common/number.h"
#include "common/report_request.h"
#include "common/text.h"
#include "db/doc_lines.h"
#include "db/item_row.h"
#include "report/item_sum_queries.h"
#include "report/purchase_cost_rpt.h"
#include "report/report_rows.h"
#include "report/report_state.h"
#include "report/sifrarnici_queries.h"
#include "report/stock/stock_page.h"

namespace print = platform::print;

namespace {

using DocumentCall = int (*)(DbConnection*, ListAnchor*, const char*, const char*, char*);
using PeriodCall = int (*)(DbConnection*, ListAnchor*, int32_t, int32_t, const char*, char*);
using CustomerCall = int (*)(DbConnection*, ListAnchor*, int32_t, int32_t, const char*, const char*, char*);

enum class Layout { Document, Period, Partner };

struct Tabs {
    std::array<int32_t, 9> x;
    size_t count;
    size_t firstRight;
};

const Tabs& TabsOf(Layout layout) {
    static const Tabs document{{305, 485, 665, 1240, 1515, 1800, 2010, 2295}, 8, 4};
    static const Tabs period{{305, 505, 705, 1250, 1550, 1800, 2000, 2295}, 8, 4};
    static const Tabs partner{{305, 485, 665, 1160, 1285, 1580, 1800, 2010, 2295}, 9, 5};
    return layout == Layout::Document ? document : layout == Layout::Period ? period : partner;
}

constexpr char kSaleCaption[] = "PRODAJNA VRIJEDNOST (%s): %14.2f";
constexpr char kOrderSaleCaption[] = "PRODAJNA VRIJEDNOST NALOGA (%s): %14.2f";
constexpr char kOrderPurchaseCaption[] = "NABAVNA VRIJEDNOST NALOGA (%s): %14.2f";
constexpr char kBand[] = "MT\t ŠIFRA\t ARTIKAL\t JM\t PDV\t KOLIČINA\t CIJENA\t VRIJEDNOST\t";
constexpr char kPartnerBand[] = "MT\t ŠIFRA\t ARTIKAL\t JM\t PARTNER\t PDV\t KOLIČINA\t CIJENA\t VRIJEDNOST\t";
constexpr char kComponentBand[] = "MT\t ŠIFRA\t ARTIKAL\t JM\t PARTNER\t PDV\t KOLIČINA\t NABAVNA\t VRIJEDNOST\t";

// 201: a manual order ('G') lists its lines one by one, read in the main program's layout.
int ReadOrderDocument(DbConnection* conn, ListAnchor* list, const char* number, const char* reg, char* err) {
    if (number[0] != 'G') {
        return mirvex::QDbGetStavNalog(conn, list, number, reg, err);
    }
    const OwnedList lines;
    const int loaded = QDbGetRucniNalStav(conn, lines.get(), number, reg, err);
    for (const auto* l = ListFirstAs<ItemRec>(lines.get()); l != nullptr; l = ListNextAs(l)) {
        const ReportItemRec row = ToReportItem(*l);
        ListAppendCopy(list, &row, sizeof row);
    }
    return loaded;
}

}  // namespace

struct ItemListKind {
    int code;
    DocumentCall document;  // one document: by request line 8
    PeriodCall period;      // a period: posting days of request lines 6 and 7
    CustomerCall customer;  // a period for the customer of request line 19
    const char* kindCode;   // printed in place of the first three characters of a 'Z' number
    const char* title;      // with the printed number and line 7, or with lines 6 and 7
    Layout layout;
    const char* band;
    const char* totalCaption;
    bool components = false;  // priced at the newest component receipt (cijena_dva)
    bool negated = false;     // the quantities print with their sign inverted
};

namespace {

// clang-format off
const ItemListKind kKinds[] = {
    {215, mirvex::QDbGetStavPkv, nullptr, nullptr, "PKV", "PKV ZADUŽENJE MALOPRODAJE: %s  DAT: %s", Layout::Document,
     kBand, kSaleCaption},
    {2151, mirvex::QDbGetStavPcPkv, nullptr, nullptr, "PKV", "PKV ZADUŽENJE MALOPRODAJE: %s  DAT: %s",
     Layout::Document, kBand, kSaleCaption},
    {216, mirvex::QDbGetPovrPkv, nullptr, nullptr, "PKV", "PKV POVRAT ZADUŽENJA MALOPRODAJE: %s  DAT: %s",
     Layout::Document, kBand, kSaleCaption},
    {217, mirvex::QDbGetVelStavke, nullptr, nullptr, "VEL", "PKV IZDANO ZA VELEPRODAJU: %s  DAT: %s",
     Layout::Document, kBand, kSaleCaption},
    {225, nullptr, mirvex::QDbGetPkvOdDo, nullptr, nullptr, "PKV ZADUŽENJE MALOPRODAJE ZA PERIOD: %s - %s",
     Layout::Period, kBand, kSaleCaption},
    // The return's quantities are stored negative; the list shows what came back.
    {226, nullptr, mirvex::QDbGetPkvPovrOdDo, nullptr, nullptr, "PKV POVRAT ZADUŽENJA MALOPRODAJE ZA PERIOD: %s - %s",
     Layout::Period, kBand, kSaleCaption, false, true},
    {227, nullptr, mirvex::QDbGetPkvVeleOdDo, nullptr, nullptr, "PKV IZDANO ZA VELEPRODAJU ZA PERIOD: %s - %s",
     Layout::Period, kBand, kSaleCaption},
    {201, ReadOrderDocument, nullptr, nullptr, "NAL", "NALOG ZA PROIZVODNJU: %s  DAT: %s", Layout::Partner,
     kPartnerBand, kOrderSaleCaption},
    {202, mirvex::QDbGetKompNalogRpt, nullptr, nullptr, "NAL", "NALOG %s UPORABA KOMPONENTI ZA DATUM %s",
     Layout::Partner, kComponentBand, kOrderPurchaseCaption, true},
    {203, nullptr, mirvex::QDbGetStOdDoNalog, nullptr, nullptr, "NALOG ZA PERIOD: %s - %s", Layout::Period, kBand,
     kOrderSaleCaption},
    {204, nullptr, mirvex::QDbGetKompPNalog, nullptr, nullptr, "NALOG UPORABA KOMPONENTI ZA PERIOD: %s - %s",
     Layout::Partner, kComponentBand, kOrderPurchaseCaption, true},
    {205, nullptr, nullptr, mirvex::QDbGetStPartNalog, nullptr, "NALOG - POPIS ARTIKALA ZA PERIOD: %s - %s",
     Layout::Period, kBand, kOrderSaleCaption},
    {206, nullptr, nullptr, mirvex::QDbGetKompNalPart, nullptr, "NALOG UPORABA KOMPONENTI ZA PERIOD: %s - %s",
     Layout::Partner, kPartnerBand, kOrderPurchaseCaption, true},
};
// clang-format on

const ItemListKind& KindOf(int code) {
    for (const ItemListKind& kind : kKinds) {
        if (kind.code == code) {
            return kind;
        }
    }
    throw std::invalid_argument("no register item list of this code");
}

}  // namespace

CRptRegisterItemList::CRptRegisterItemList(const char* date, int code)
    : CReportPage(date, false), kind_(KindOf(code)) {
    pageLimit = 2700;
    footer = FooterShape::Stamp;
    rowFont = kArial8;
}

bool CRptRegisterItemList::LoadRows() {
    const char* number = ReportRequestLine(8);
    if (kind_.document != nullptr) {
        return kind_.document(connection, rows[0], number, registerCode, dbError) != 0;
    }
    const int32_t first = DateToInt(ReportRequestLine(6));
    const int32_t last = DateToInt(ReportRequestLine(7));
    if (kind_.period != nullptr) {
        return kind_.period(connection, rows[0], first, last, registerCode, dbError) != 0;
    }
    return kind_.customer(connection, rows[0], first, last, registerCode, ReportRequestLine(19), dbError) != 0;
}

void CRptRegisterItemList::PriceComponents() {
    char first[16];
    std::snprintf(first, sizeof first, "01.01.%04d", std::atoi(ReportRequestLine(18)));
    mirvex::PriceAtNewestComponentReceipts(rows[0], DateToInt(first), DateToInt(ReportRequestLine(7)));
}

namespace {

double PriceOf(const ReportItemRec& r, bool components) { return components ? r.cijena_dva : r.prodajna; }

// Adding 0.0 turns the -0.00 of a quantity summing to 0 at a negative price into 0.00.
double RowValue(const ReportItemRec& r, bool components) {
    return RoundDec(r.kolicina * PriceOf(r, components), 2) + 0.0;
}

}  // namespace

bool CRptRegisterItemList::Prepare(char* errorText, size_t errorSize) {
    const char* number = ReportRequestLine(8);
    StrCopyBounded(printedNumber, number);
    if (kind_.kindCode != nullptr && number[0] == 'Z') {
        StrSetPrefix3(printedNumber, number, kind_.kindCode);
    }
    StrCopyBounded(registerCode, ReportRequestLine(21));
    ListClear(rows[0]);
    if (PrepareFailed(LoadRows(), dbError, errorText, errorSize) ||
        NoRows(0, kNoDocumentLinesText, errorText, errorSize)) {
        return false;
    }
    if (kind_.components) {
        PriceComponents();
    }
    total = 0;
    for (auto* r = ListFirstAs<ReportItemRec>(rows[0]); r != nullptr; r = ListNextAs(r)) {
        if (kind_.negated) {
            r->kolicina = -r->kolicina;
        }
        total += RowValue(*r, kind_.components);
    }
    const Tabs& t = TabsOf(kind_.layout);
    for (size_t i = 0; i < t.count; ++i) {
        tabs[i] = {t.x[i], i >= t.firstRight ? 1 : 0};
    }
    char text[160];
    std::snprintf(text, sizeof text, kind_.totalCaption, DefaultCurrency, total);
    totalsText = text;
    return true;
}

void CRptRegisterItemList::Header(print::Surface& surface, print::PrintInfo& info) {
    int top = 0;
    stockrpt::PrintRegisterLines(*this, surface, info, registerCode, top);
    char title[200];
    if (kind_.document != nullptr) {
        std::snprintf(title, sizeof title, kind_.title, printedNumber, ReportRequestLine(7));
    } else {
        std::snprintf(title, sizeof title, kind_.title, ReportRequestLine(6), ReportRequestLine(7));
    }
    PrintTitle(surface, title, top, kPortraitTitleRight, 10);
    if (kind_.customer != nullptr) {
        const print::Font kept = surface.SelectFont(fonts[kArial10]);
        std::snprintf(title, sizeof title, "STAVKE NALOGA PO KUPCU: %s - %s", ReportRequestLine(19),
                      ReportRequestLine(11));
        int32_t height = 0;
        PrintCentered(surface, title, 305, top, kPortraitTitleRight, &height);
        top += SampleHeight(surface, kArial10, kRowSample) + 5;
        surface.SelectFont(kept);
    }
    stockrpt::PrintBandAndPitch(*this, surface, kind_.band, top);
}

void CRptRegisterItemList::FormatRow(const void* row, int) {
    const auto* r = static_cast<const ReportItemRec*>(row);
    const double price = PriceOf(*r, kind_.components);
    const double value = RowValue(*r, kind_.components);
    if (kind_.layout == Layout::Partner) {
        std::snprintf(line, sizeof line, "%s\t %s\t %s\t %s\t %s\t %7.2f\t %14.3f\t %14.2f\t %15.2f",
                      r->sifra_mjesta_troska, r->sifra_robe, r->roba, r->jedinica_mjere, r->sifra_partnera,
                      r->posto_poreza, r->kolicina, price, value);
    } else {
        std::snprintf(line, sizeof line, "%s\t %s\t %s\t %s\t %7.2f\t %14.3f\t %14.2f\t %15.2f", r->sifra_mjesta_troska,
                      r->sifra_robe, r->roba, r->jedinica_mjere, r->posto_poreza, r->kolicina, price, value);
    }
}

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
