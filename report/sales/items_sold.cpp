/*
 * Builds the sold-items lists: a report loads article rows into rows[0], adds up their retail
 * value and prints one line per article with the value sold below. The base class does this for
 * four reports through a table of titles and a switch of data calls. The filtered report replaces
 * the load and the title, and the remembered filter number ties those two together. The cost
 * centre report replaces Prepare, turning the items in rows[1] into a print list in rows[0] where
 * headings, rules and subtotals are rows of their own. Finish has to run after total is complete,
 * because it formats the totals text at once.
 */
#include "report/sales/items_sold.h"

#include <array>
#include <cstddef>
#include <cstdio>
#include <stdexcept>
#include <string_view>

#include "common/report_request.h"
#include "common/text.h"
#include "report/page/report_formulas.h"
#include "report/page/report_state.h"
#include "report/sales/article_sales_queries.h"
#include "report/sales/sales_page.h"
#include "report/sales/settlement_queries.h"

namespace print = platform::print;
using sales::RequestLine;

// Titles and the request line numbers that fill them. In secondLines a 0 stands only after the
// last number the second title has a placeholder for.
struct ItemsSoldKind {
    int code;
    const char* title;
    std::array<int, 2> titleLines;  // 0: the blank the title is formatted with
    const char* second;
    std::array<int, 4> secondLines;
};

namespace {

constexpr char kRangeSecond[] = "DOKUMENTI: %s - %s";

// The first title of 605 is empty because CRptItemsFiltered formats its own. For 503 the 0 entries
// put a blank in the title's single placeholder.
const ItemsSoldKind kKinds[] = {
    {505,
     "ISPIS MATERIJALAN ZA PERIOD: %sh - %sh",
     {17, 18},
     "DOKUMENT: %s, ZA OPERATERA: %s - %s",
     {8, 15, 14, 0}},
    {614, "MATERIJALNI ISPIS ZA PERIOD: %s - %s", {6, 7}, "DOKUMENTI: %s - %s, OPER.: %s-%s", {8, 9, 15, 14}},
    {503, "MATERIJALNI ISPIS PO MJESTU TROŠKA%s", {0, 0}, "DOKUMENT: %s - %s", {8, 6, 0, 0}},
    {605, "", {6, 7}, kRangeSecond, {8, 9, 0, 0}},
    {606, "MATERIJALAN ISPIS TRGOVAČKE ROBE ZA PERIOD: %s - %s", {6, 7}, kRangeSecond, {8, 9, 0, 0}},
    {607, "ISPIS IZLAZA USLUGE ZA PERIOD: %s - %s", {6, 7}, kRangeSecond, {8, 9, 0, 0}},
};

// The result refers to static storage and may be kept for the report's lifetime. An unknown code
// throws while the report is being constructed.
const ItemsSoldKind& KindOf(int code) {
    for (const ItemsSoldKind& kind : kKinds) {
        if (kind.code == code) {
            return kind;
        }
    }
    throw std::invalid_argument("no items sold report of this code");
}

const char* TitleArg(int line) {
    return line == 0 ? " " : RequestLine(line);
}

// The filters of 605 in the order they are tried; lines are the request lines of the filter values
// (the query's arguments, then the title's, the period's dates following them).
struct ItemsFilter {
    const char* title;
    // Unused places are 0 and FormatTitle skips them. The title therefore needs as many
    // placeholders as there are nonzero lines, plus two for the period.
    std::array<int, 3> lines;
};

// clang-format off
const ItemsFilter kFilters[] = {
    {"MATERIJALNI ISPIS PAKETNI ARTIKLI ZA PERIOD: %s - %s", {}},
    {"MATERIJALNI ISPIS ARTIKLI KEUB-a ZA PERIOD: %s - %s", {}},
    {"MATERIJALNI ISPIS ŠIFRA = %s ZA PERIOD: %s - %s", {20}},
    {"ISPIS GRUPA = %s, PODGRUPA = %s, POMOČNA = %s ZA PERIOD: %s - %s", {17, 18, 19}},
    {"ISPIS GRUPA = %s, PODGRUPA = %s ZA PERIOD: %s - %s", {17, 18}},
    {"ISPIS GRUPA = %s, POMOČNA = %s ZA PERIOD: %s - %s", {17, 19}},
    {"ISPIS PODGRUPA = %s, POMOČNA = %s ZA PERIOD: %s - %s", {18, 19}},
    {"ISPIS GRUPA = %s ZA PERIOD: %s - %s", {17}},
    {"ISPIS PODGRUPA = %s ZA PERIOD: %s - %s", {18}},
    {"ISPIS POMOČNA = %s ZA PERIOD: %s - %s", {19}},
    {"MATERIJALNI ISPIS ZA PERIOD: %s - %s", {}},
};
// clang-format on

constexpr char kGroupKind[] = "OPIS ZA MT";
// DrawRow tells the marker rows apart by their first letter alone (O, L, R, U), so the four texts
// must keep different initials.
constexpr char kDoubleRuleKind[] = "LEFT-LINIJA ISPOD OPISA MT";
constexpr char kTotalRuleKind[] = "RIGHT - LINIJA ZA UKUPAN IZNOS MT-a";
constexpr char kSubtotalKind[] = "UKUPNO ZA MT";
// Starts the grouping so that the first row always opens a cost centre.
constexpr char kNoCostCentre[] = "XyXyXyXy";

}  // namespace

CRptItemsSold::CRptItemsSold(const char* date, int code) : CReportPage(date, false), kind_(KindOf(code)) {
    pageLimit = 2700;
    footer = FooterShape::Sales;
    rowFont = kArial10;
}

// The base version serves 505, 606, 607 and 614. The filtered report overrides it, and the cost
// centre report never calls it because its own Prepare does the loading.
bool CRptItemsSold::LoadRows(char* errorText, size_t errorSize) {
    DbConnection* conn = connection;
    char* err = dbError;
    const char* reg = RequestLine(13);
    const char* first = RequestLine(8);
    const char* last = RequestLine(9);
    const char* oper = RequestLine(15);
    int loaded = 0;
    switch (kind_.code) {
        case 614:
            loaded = mirvex::QDbGetArhOperMStav(conn, rows[0], first, last, reg, oper, err);
            break;
        case 606:
            loaded = mirvex::QDbGetArhTrgMStav(conn, rows[0], first, last, reg, err);
            break;
        case 607:
            loaded = mirvex::QDbGetArhUslMStav(conn, rows[0], first, last, reg, err);
            break;
        case 505: {
            sales::ReceiptRange range;
            // The receipt range has to be known first, since its two ends bound the item query
            // below. On failure the text for the user is already passed on, so the method just
            // returns.
            if (!sales::ReadOperatorReceipts(conn, err, range, errorText, errorSize)) {
                return false;
            }
            loaded = mirvex::QDbGetPartMStav(conn, rows[0], reg, first, range.first, range.last, oper, err);
            break;
        }
        // A code without a data call leaves loaded at 0 and so ends as a failed read instead of an
        // empty report.
        default:
            break;
    }
    return !PrepareFailed(loaded != 0, err, errorText, errorSize);
}

void CRptItemsSold::Finish() {
    constexpr std::array<ReportTabStop, 5> kTabs{{{500, 0}, {700, 0}, {1500, 1}, {1750, 1}, {2000, 1}}};
    SetTabs(kTabs);
    char text[160];
    // The amount is fixed into the text here, so later changes to total would not show. A total of
    // 1234.5 becomes "1234.50", padded on the left to 16 characters.
    StrPrintfTo(text, sizeof text, "UKUPNO PRODANO [%s]: %16.2f", DefaultCurrency, total);
    totalsText = text;
}

// LoadRows is virtual, so this sequence also serves the filtered report. A failed load stops
// before the check for an empty list, which keeps the database text as the message.
bool CRptItemsSold::Prepare(char* errorText, size_t errorSize) {
    ListClear(rows[0]);
    if (!LoadRows(errorText, errorSize) || NoRows(0, kNoDataText, errorText, errorSize)) {
        return false;
    }
    total = 0;
    for (const auto* r = ListFirstAs<ReportItemRec>(rows[0]); r != nullptr; r = ListNextAs(r)) {
        // FormatRow uses the same formula, but the sum is taken before printing rounds to two
        // decimals. Two values of 1.004 would print as 1.00 each and as 2.01 in total.
        total += ReportFormulaBlock::CalcRetailValue(*r);
    }
    Finish();
    return true;
}

void CRptItemsSold::FormatTitle(char* title, size_t size) const {
    StrPrintfTo(title, size, kind_.title, TitleArg(kind_.titleLines[0]), TitleArg(kind_.titleLines[1]));
}

void CRptItemsSold::Header(print::Surface& surface, print::PrintInfo& info) {
    char title[sizeof line];
    char second[sizeof line];
    // A virtual call, through which 605 supplies the title of its chosen filter; the second line
    // comes from the table for every kind.
    FormatTitle(title, sizeof title);
    const auto& s = kind_.secondLines;
    StrPrintfTo(second, sizeof second, kind_.second, RequestLine(s[0]), RequestLine(s[1]),
                  RequestLine(s[2]), RequestLine(s[3]));
    sales::PrintSalesHeader(
        *this, surface, info,
        {title, second, RequestLine(24), " Šifra\t Roba\t Količina\t Cijena\t Iznos", 350});
}

void CRptItemsSold::FormatRow(const void* row, int) {
    const auto* r = ListItemAs<ReportItemRec>(row);
    StrPrintfTo(line, sizeof line, " %s\t %s\t %15.3f\t %15.2f\t %15.2f", r->sifra_robe, r->roba,
                  r->kolicina, r->prodajna, ReportFormulaBlock::CalcRetailValue(*r));
}

int CRptItemsFiltered::ChooseFilter() {
    // Sized 21 so that a request line number can be the index directly; only 17 to 20 are set.
    std::array<bool, 21> filled{};
    for (int number = 17; number <= 20; ++number) {
        // Trimming first makes a line of blanks count as empty, and the data call and title later
        // read the trimmed text.
        filled[static_cast<size_t>(number)] = StrRTrimLen(RequestLine(number)) > 0;
    }
    const auto has = [&filled](int number) { return filled[static_cast<size_t>(number)]; };
    if (RequestLine(15)[0] == '1') {
        return 1;
    }
    if (RequestLine(16)[0] == '1') {
        return 2;
    }
    if (has(20)) {
        return 3;
    }
    // Wider combinations are tested before narrower ones, or a pair would hide the full set. With
    // 17 and 19 filled and 18 empty, the tests for 4 and 5 fail and 6 is chosen.
    if (has(17) && has(18) && has(19)) {
        return 4;
    }
    if (has(17) && has(18)) {
        return 5;
    }
    if (has(17) && has(19)) {
        return 6;
    }
    if (has(18) && has(19)) {
        return 7;
    }
    return has(17) ? 8 : has(18) ? 9 : has(19) ? 10 : 11;
}

bool CRptItemsFiltered::LoadRows(char* errorText, size_t errorSize) {
    // Must come before the data call: it trims the lines used as keys, which the queries bind
    // whole, and FormatTitle later needs the stored number to match the title to the rows.
    filter = ChooseFilter();
    DbConnection* conn = connection;
    char* err = dbError;
    ListAnchor* list = rows[0];
    const char* reg = RequestLine(13);
    const char* first = RequestLine(8);
    const char* last = RequestLine(9);
    const char* group = RequestLine(17);
    const char* subgroup = RequestLine(18);
    const char* priceList = RequestLine(19);
    int loaded = 0;
    switch (filter) {
        case 1:
            loaded = mirvex::QDbGetArhMStav1(conn, list, first, last, reg, err);
            break;
        case 2:
            loaded = mirvex::QDbGetArhMStav2(conn, list, first, last, reg, err);
            break;
        case 3:
            loaded = mirvex::QDbGetArhMStav3(conn, list, first, last, reg, RequestLine(20), err);
            break;
        case 4:
            loaded = mirvex::QDbGetArhMStav4(conn, list, first, last, reg, group, subgroup, priceList, err);
            break;
        case 5:
            loaded = mirvex::QDbGetArhMStav5(conn, list, first, last, reg, group, subgroup, err);
            break;
        case 6:
            loaded = mirvex::QDbGetArhMStav6(conn, list, first, last, reg, group, priceList, err);
            break;
        case 7:
            loaded = mirvex::QDbGetArhMStav7(conn, list, first, last, reg, subgroup, priceList, err);
            break;
        case 8:
            loaded = mirvex::QDbGetArhMStav8(conn, list, first, last, reg, group, err);
            break;
        case 9:
            loaded = mirvex::QDbGetArhMStav9(conn, list, first, last, reg, subgroup, err);
            break;
        case 10:
            loaded = mirvex::QDbGetArhMStav10(conn, list, first, last, reg, priceList, err);
            break;
        default:
            loaded = mirvex::QDbGetArhMStav11(conn, list, first, last, reg, err);
            break;
    }
    return !PrepareFailed(loaded != 0, err, errorText, errorSize);
}

void CRptItemsFiltered::FormatTitle(char* title, size_t size) const {
    // Filter numbers start at 1 and the table at 0. Any value outside 1 to 11, such as the initial
    // 0, falls back to the unfiltered title.
    const ItemsFilter& f = kFilters[static_cast<size_t>(filter >= 1 && filter <= 11 ? filter - 1 : 10)];
    std::array<const char*, 5> args{};
    size_t n = 0;
    for (int number : f.lines) {
        if (number != 0) {
            args[n++] = RequestLine(number);
        }
    }
    args[n++] = RequestLine(6);
    args[n++] = RequestLine(7);
    StrPrintfTo(title, size, f.title, args[0], args[1], args[2], args[3], args[4]);
}

// Builds a marker row whose fields are zero unless set here. The subtotal travels in the price
// field, where DrawRow picks it up, and the description is cut to 40.
void CRptItemsByCostCentre::Append(const char* kind, const char* code, const char* description,
                                   double subtotal) {
    CostCentreItemRow row{};
    StrCopyBounded(row.item.opis, kind);
    StrCopyBounded(row.item.sifra_robe, code);
    StrLeft(row.description, description, 40);
    row.item.prodajna = subtotal;
    ListAppendCopy(rows[0], &row, sizeof row);
}

// Writes the rule before the subtotal so that it prints above it. The report total grows only
// here, so a group that is never closed would be missing from it.
void CRptItemsByCostCentre::CloseGroup(double subtotal) {
    Append(kTotalRuleKind);
    Append(kSubtotalKind, "", "", subtotal);
    total += subtotal;
}

// Expects items of one cost centre to follow each other, since a group ends as soon as the code
// changes. Values 10 and 5 for A, then 7 for B, give eleven print rows, subtotals of 15 and 7 and
// a total of 22.
bool CRptItemsByCostCentre::Prepare(char* errorText, size_t errorSize) {
    ListClear(rows[1]);
    if (PrepareFailed(
            mirvex::QDbGetMtStavke(connection, rows[1], RequestLine(13), RequestLine(8), 1, dbError) != 0,
            dbError, errorText, errorSize) ||
        NoRows(1, kNoDataText, errorText, errorSize)) {
        return false;
    }
    // The 8 extra bytes leave room for the eight-letter start value and its terminator, however
    // short the code field is.
    char key[sizeof ReportItemRec::sifra_mjesta_troska + 8] = "";
    // An empty start value would equal the code of items without a cost centre, and a list
    // beginning with those would get no heading.
    StrCopyBounded(key, kNoCostCentre);
    double subtotal = 0;
    bool open = false;
    total = 0;
    ListClear(rows[0]);
    for (const auto* r = ListFirstAs<ReportItemRec>(rows[1]); r != nullptr; r = ListNextAs(r)) {
        if (std::string_view(r->sifra_mjesta_troska) != key) {
            // False only for the first heading, when there is no earlier group to close.
            if (open) {
                CloseGroup(subtotal);
            }
            open = false;
            subtotal = 0;
            StrCopyBounded(key, r->sifra_mjesta_troska);
            // A cost centre without a description prints with an empty one.
            char description[mirvex::kMtDescriptionSize] = "";
            // The lookup has its own error buffer and its result is not tested, so a missing
            // description neither stops the report nor alters dbError.
            char lookupError[kErrMsgSize] = "";
            mirvex::QDGetMtOpis(connection, key, description, lookupError);
            Append(kGroupKind, key, description);
            Append(kDoubleRuleKind);
        }
        open = true;
        subtotal += ReportFormulaBlock::CalcRetailValue(*r);
        // Only the printed fields are copied. The kind in opis must stay empty, because a source
        // text starting with O, L, R or U would make DrawRow treat the item as a marker row.
        CostCentreItemRow item{};
        StrCopyBounded(item.item.sifra_robe, r->sifra_robe);
        StrCopyBounded(item.item.roba, r->roba);
        item.item.kolicina = r->kolicina;
        item.item.prodajna = r->prodajna;
        ListAppendCopy(rows[0], &item, sizeof item);
    }
    // Groups are otherwise closed by the next cost centre's first item, which the last group does
    // not have.
    if (open) {
        CloseGroup(subtotal);
    }
    Finish();
    return true;
}

// The item row opens the record, so its address is still the payload's own, which the base's typed
// read needs; the node is longer than the item alone.
static_assert(offsetof(CostCentreItemRow, item) == 0);

void CRptItemsByCostCentre::FormatRow(const void* row, int number) {
    CRptItemsSold::FormatRow(&ListItemAs<CostCentreItemRow>(row)->item, number);
}

// Each kind of row moves top by its own height: a heading by 10 plus a text line, the double rule
// by 13, the single rule by 10 and a subtotal by one text line.
void CRptItemsByCostCentre::DrawRow(print::Surface& surface, const void* row, int number, int& top) {
    const auto* r = ListItemAs<CostCentreItemRow>(row);
    // Draws at the current top without moving it, so the caller adds the spacing. The previous pen
    // is put back for whatever is drawn next.
    const auto rule = [&](int left, int right) {
        const print::Pen saved = surface.SelectPen(pens[kPen1]);
        surface.DrawLine(left, top, right, top);
        surface.SelectPen(saved);
    };
    switch (r->item.opis[0]) {
        case 'O':
            top += 10;
            // The blank cells keep the heading at five columns, in line with the item rows and
            // their tab stops.
            StrPrintfTo(line, sizeof line, " %s\t %s\t  \t  \t  ", r->item.sifra_robe, r->description);
            PrintTabbedLine(surface, top, line);
            top += lineHeight;
            break;
        case 'L':
            top += 5;
            rule(500, 1500);
            top += 3;
            rule(500, 1500);
            top += 5;
            break;
        case 'R':
            top += 5;
            rule(700, 2000);
            top += 5;
            break;
        case 'U':
            StrPrintfTo(line, sizeof line, "  \t  \t  \t UKUPNO PO MT-u:\t %15.2f", r->item.prodajna);
            PrintTabbedLine(surface, top, line);
            top += lineHeight;
            break;
        // Item rows have an empty kind and take the base page's drawing. They are passed on as the
        // whole record, which this class's FormatRow expects.
        default:
            CReportPage::DrawRow(surface, row, number, top);
            break;
    }
}

// Every class here passes its own code to CRptItemsSold, and that code must agree with the row,
// since it decides the titles and the data call.
ReportCatalog ItemsSoldCatalog() {
    static const ReportCatalogRow rows[] = {
        {"002", 505, "CRptItemsByOperShift", &MakeReport<CRptItemsByOperShift>, nullptr},
        {"002", 614, "CRptItemsByOper", &MakeReport<CRptItemsByOper>, nullptr},
        {"002", 503, "CRptItemsByCostCentre", &MakeReport<CRptItemsByCostCentre>, nullptr},
        {"002", 605, "CRptItemsFiltered", &MakeReport<CRptItemsFiltered>, nullptr},
        {"002", 606, "CRptTradeGoodsSold", &MakeReport<CRptTradeGoodsSold>, nullptr},
        {"002", 607, "CRptServicesSold", &MakeReport<CRptServicesSold>, nullptr},
    };
    return rows;
}
