/*
 * Prints the purchase inventory book from a list that already contains its carry lines. Prepare
 * reads the year's rows, InsertCarryRows weaves the carry rows with their running sums among them,
 * and PrintPage then finds its entries by position alone, so inserting and printing must agree on
 * the page length. The partial book has its own Prepare and title: it reads the year into a second
 * list and copies the rows of the period into the printed one. The difference under a page comes
 * from the carry row that PrintPage drew last.
 */
#include "report/books/purchase_book.h"

#include <cstdio>
#include <cstdlib>

#include "common/number.h"
#include "common/report_request.h"
#include "common/text.h"
#include "db/inventory_book.h"
#include "db/inventory_book_lists.h"
#include "report/page/report_page.h"
#include "report/page/report_state.h"
#include "report/queries/purchase_cost_rpt.h"

namespace print = platform::print;

namespace {

// The frame's columns: entry number, date of entry, the document (name, number, date) and the two
// amounts. A date takes about 210 and a twelve-character document number about 300 in Arial 10 pt.
constexpr int kNumberRight = 430;
constexpr int kDateRight = 670;
constexpr int kDocumentRight = 1730;
constexpr int kChargeRight = 2030;
constexpr ReportTabStop kBookTabs[] = {{420, 1}, {440, 0}, {680, 0}, {1165, 0}, {1485, 0}, {2020, 1}, {2295, 1}};
// The carry lines: their caption and the two sums under the amounts.
constexpr ReportTabStop kCarryTabs[] = {{1050, 0}, {2020, 1}, {2295, 1}};

// Request lines 11 to 21 are param[0] to param[10].
const char* RegisterLine() { return g_reportRequest.param[8]; }    // line 19
// Joint mode is on when the first character here is '1'; an empty line leaves it off.
const char* JointLine() { return g_reportRequest.param[9]; }       // line 20
const char* YearLine() { return g_reportRequest.param[10]; }       // line 21

// Carry rows share the list and the record type with book rows, so the sign of the posting number
// is the one thing that tells them apart, both while inserting and while printing.
bool IsBookRow(const InventoryBookRec* r) { return r->redni_broj_knjizenja >= 0; }

// The sums travel in the same two amount fields that a book row uses for its own amounts, and
// every other field stays zeroed.
InventoryBookRec CarryRow(int32_t kind, double charges, double discharges) {
    InventoryBookRec r{};
    r.redni_broj_knjizenja = kind;
    r.zaduzenje = charges;
    r.razduzenje = discharges;
    return r;
}

}  // namespace

// Works in one walk over the list while inserting into it. The sums are never reset between pages:
// with opening sums of 0 and forty rows charged 10.00 each, the first carry-forward row holds
// 400.00 and the next brought-forward row starts from the same 400.00.
void InsertCarryRows(ListAnchor* list, double charges, double discharges, bool renumber) {
    int seen = 0;
    int onPage = 0;
    const uint32_t size = sizeof(InventoryBookRec);
    for (auto* r = ListFirstAs<InventoryBookRec>(list); r != nullptr; r = ListNextAs(r)) {
        // Still zero only at the first row, so the opening row goes in once, ahead of the row
        // being visited, and the walk does not meet it.
        if (seen == 0) {
            const InventoryBookRec head = CarryRow(kBroughtForwardRow, charges, discharges);
            ListInsertHeadCopy(list, &head, size);
        }
        // The walk does pass over the carry rows inserted further down; this test keeps their sums
        // from being added a second time.
        if (IsBookRow(r)) {
            ++onPage;
            ++seen;
            charges += r->zaduzenje;
            discharges += r->razduzenje;
            if (renumber) {
                r->redni_broj_knjizenja = seen;
            }
        }
        if (onPage == kBookRowsPerPage) {
            onPage = 0;
            const InventoryBookRec next = CarryRow(kBroughtForwardRow, charges, discharges);
            const InventoryBookRec carry = CarryRow(kCarryForwardRow, charges, discharges);
            // Both copies go directly after r, so the one inserted last comes first: the
            // brought-forward row is put in before the carry-forward row to get the order r, carry
            // forward, brought forward.
            ListInsertAfterCopy(list, r, &next, size);
            ListInsertAfterCopy(list, r, &carry, size);
        }
    }
    // Closes a page that is only partly filled; a full one has received its carry-forward row
    // inside the loop.
    if (onPage > 0) {
        const InventoryBookRec carry = CarryRow(kCarryForwardRow, charges, discharges);
        ListAppendCopy(list, &carry, size);
    }
}

CRptPurchaseBook::CRptPurchaseBook(const char* date) : CReportBase(date, false) {}

// Reads into the list the caller chooses: the full book passes the printed list, the partial one a
// working list. A failed read returns the database message, and a year without rows counts as a
// failure with its own text.
bool CRptPurchaseBook::LoadBook(ListAnchor* list, char* errorText, size_t errorSize) {
    const ReportRequest& r = g_reportRequest;
    const auto year = static_cast<int32_t>(LeadingInt(YearLine()));
    ListClear(list);
    dbError[0] = '\0';
    // The rows the book's window lists.
    const int loaded =
        ReadInventoryBookYear(connection, list, year, r.costCentre, RegisterLine(), JointLine()[0] == '1', dbError);
    if (loaded == 0) {
        StrCopyBounded(errorText, errorSize, dbError);
        return false;
    }
    if (ListIsEmpty(list) != 0) {
        StrCopyBounded(errorText, errorSize, kNoDocumentLinesText);
        return false;
    }
    return true;
}

// Shared end of both Prepare methods. The difference starts at zero and afterwards changes only
// when a carry-forward row is printed.
void CRptPurchaseBook::Finish() {
    SetTabs(kBookTabs);
    difference = 0;
}

bool CRptPurchaseBook::Prepare(char* errorText, size_t errorSize) {
    if (!LoadBook(rows[0], errorText, errorSize)) {
        return false;
    }
    InsertCarryRows(rows[0], 0, 0, true);
    Finish();
    return true;
}

// The rows posted before the period go into the opening sums; the walk ends at the first row
// after it, as the book comes in posting-date order.
bool CRptPurchaseBookPartial::Prepare(char* errorText, size_t errorSize) {
    if (!LoadBook(rows[1], errorText, errorSize)) {
        return false;
    }
    const ReportRequest& req = g_reportRequest;
    ListClear(rows[0]);
    double charges = 0;
    double discharges = 0;
    int32_t number = 0;
    for (auto* r = ListFirstAs<InventoryBookRec>(rows[1]); r != nullptr; r = ListNextAs(r)) {
        // Numbered before the period is tested, so a row keeps its place within the year: with 12
        // earlier rows the first printed row is number 13.
        r->redni_broj_knjizenja = ++number;
        // Both ends of the period are inclusive, since a row dated exactly dateFrom or dateTo
        // fails both comparisons and is copied.
        if (mirvex::DateCompareRpt(r->datum_knjizenja, req.dateFrom) < 0) {
            charges += r->zaduzenje;
            discharges += r->razduzenje;
        } else if (mirvex::DateCompareRpt(r->datum_knjizenja, req.dateTo) > 0) {
            break;
        } else {
            ListAppendCopy(rows[0], r, sizeof(InventoryBookRec));
        }
    }
    ListClear(rows[1]);
    // The copied rows already have their numbers within the year; renumbering here would start
    // them again at 1.
    InsertCarryRows(rows[0], charges, discharges, false);
    Finish();
    return true;
}

void CRptPurchaseBook::FormatTitle(char* text, size_t size, int& font) const {
    StrCopyBounded(text, size, "KNJIGA POPISA O NABAVI");
    font = kArialBold14;
}

void CRptPurchaseBookPartial::FormatTitle(char* text, size_t size, int& font) const {
    // The bounds are printed just as they stand in the request, the same strings that Prepare
    // compares the posting dates with.
    StrPrintfTo(text, size, "DJELOMIČAN ISPIS KNJIGE POPISA O NABAVI OD DATUMA: %s - %s", g_reportRequest.dateFrom,
                  g_reportRequest.dateTo);
    font = kArialBold12;
}

// Besides drawing the frame, this sets y and lineHeight, which PrintPage needs for its first row,
// so it has to run before any row is placed.
void CRptPurchaseBook::Header(print::Surface& surface, print::PrintInfo& info) {
    const print::Font kept = surface.SelectFont(fonts[kArialBold8]);
    PrintCommonHeader(surface, info, 300);
    int top = y;

    char title[160];
    int titleFont = kArialBold14;
    FormatTitle(title, sizeof title, titleFont);
    surface.SelectFont(fonts[static_cast<size_t>(titleFont)]);
    int32_t th = 0;
    PrintCentered(surface, title, 305, top, kPortraitTitleRight, &th);
    top += th + th / 10;

    surface.SelectFont(fonts[kArial10]);
    const int h = surface.TextExtent(kLineSample).cy;
    const print::Pen keptPen = surface.SelectPen(pens[kPen4]);
    const int right = pageWidth;
    // The frame is four text lines high, the last one for the column numbers. With h = 40 it is
    // 190 high, the rule above the numbers lies at 140 and the book rows begin at 200.
    surface.DrawRectangle(300, top, right, top + 4 * h + 30);
    surface.DrawLine(300, top + 3 * h + 20, right, top + 3 * h + 20);
    for (int x : {kNumberRight, kDateRight, kDocumentRight}) {
        surface.DrawLine(x, top, x, top + 4 * h + 30);
    }
    // Starts below the first two caption lines, because the heading over the amounts spans both
    // amount columns.
    surface.DrawLine(kChargeRight, top + 2 * h + 10, kChargeRight, top + 4 * h + 30);
    const struct {
        const char* text;
        int left;
        int right;
    } numbers[] = {{"1", 300, kNumberRight},
                   {"2", kNumberRight, kDateRight},
                   {"3", kDateRight, kDocumentRight},
                   {"4", kDocumentRight, kChargeRight},
                   {"5", kChargeRight, 2295}};
    for (const auto& n : numbers) {
        PrintCentered(surface, n.text, n.left, top + 3 * h + 26, n.right, nullptr);
    }
    PrintCentered(surface, "DATUM", kNumberRight, top + 5, kDateRight, nullptr);
    PrintCentered(surface, "UPISA", kNumberRight, top + h + 10, kDateRight, nullptr);
    PrintCentered(surface, "DATUM I BROJ ISPRAVE O ZADUŽENJU I RAZDUŽENJU", kDateRight, top + 5, kDocumentRight,
                  nullptr);
    PrintCentered(surface, "IZNOS - VRIJEDNOST ROBE", kDocumentRight, top + 5, 2295, nullptr);
    StrPrintfTo(line, sizeof line, "%s\t %s\t %s\t %s\t %s\t %s\t %s\t", "RBK", "ISPRAVE", "NAZIV", "BROJ ISPRAVE",
                  "DAT.ISP.", "ZADUŽENJE", "RAZDUŽENJE");
    PrintCaptionLine(surface, top + 2 * h + 15, line);
    surface.SelectPen(keptPen);

    y = top + 4 * h + 40;
    lineHeight = h;
    lineGap = 0;
    rowsPerPage = kBookEntriesPerPage;
    surface.SelectFont(kept);
}

void CRptPurchaseBook::PrintPage(print::Surface& surface, print::PrintInfo& info, int) {
    Header(surface, info);
    surface.SelectFont(fonts[kArial10]);
    surface.SelectPen(pens[kPen2]);
    int top = y;
    // Counts list entries, not book rows: page 2 skips 42 entries, which are 40 book rows and the
    // two carry rows of page 1.
    firstRowOfPage = (info.currentPage - 1) * kBookEntriesPerPage;
    int seen = 0;
    int drawn = 0;
    const InventoryBookRec* last = nullptr;
    // Each page walks the list again from its head, so pages do not depend on one another for
    // their position.
    for (auto* r = ListFirstAs<InventoryBookRec>(rows[0]); r != nullptr; r = ListNextAs(r)) {
        if (++seen <= firstRowOfPage) {
            continue;
        }
        ++drawn;
        last = r;
        if (IsBookRow(r)) {
            StrPrintfTo(line, sizeof line, "%d\t %s\t %s\t %s\t %s\t %15.2f\t %15.2f\t", r->redni_broj_knjizenja,
                          r->datum_knjizenja, r->naziv_knjizenja, r->broj_ulaza, r->datum_promjene, r->zaduzenje,
                          r->razduzenje);
            PrintTabbedLine(surface, top, line);
            top += lineHeight;
            continue;
        }
        // Only the two carry kinds get this far, so whatever is not a carry-forward row is a
        // brought-forward row.
        const bool carry = r->redni_broj_knjizenja == kCarryForwardRow;
        if (carry) {
            top += 5;
            surface.DrawLine(300, top, pageWidth, top);
            top += 5;
        }
        StrPrintfTo(line, sizeof line, "%s\t %16.2f\t %16.2f\t", carry ? "Z A   P R I J E N O S :" : "D O N O S :",
                    r->zaduzenje, r->razduzenje);
        PrintTabbedLine(surface, top, line, kCarryTabs);
        surface.SetTextAlign({print::HAlign::Left, print::VAlign::Top});
        if (carry) {
            top += lineHeight;
            // Taken from the running sums, so the footer shows the difference up to the end of
            // this page, not that of the page alone: sums of 400.00 and 150.00 give 250.00.
            difference = r->zaduzenje - r->razduzenje;
            // The carry-forward row ends the page; the brought-forward row after it belongs to the
            // next one.
            break;
        }
        top += lineHeight + 5;
        surface.DrawLine(300, top, pageWidth, top);
        top += 5;
    }
    // The book ends here when the last entry drawn has no successor, or when the page found no
    // entry at all.
    EndPage(surface, info, top, last == nullptr || ListNextAs(last) == nullptr, drawn > 0, 2700);
}

void CRptPurchaseBook::PageFooter(print::Surface& surface, print::PrintInfo& info) {
    int top = y + 10;
    surface.SelectPen(pens[kPen4]);
    surface.DrawLine(300, top, pageWidth, top);
    top += 10;
    // The text is built in dbError, which replaces any message kept there.
    StrPrintfTo(dbError, sizeof dbError, "Razlika  =%16.2f %s", difference, DefaultCurrency);
    surface.SetTextAlign({print::HAlign::Left, print::VAlign::Top});
    surface.DrawText(300, top, dbError);
    top += 2 * lineHeight;
    PrintStamp(surface, info, top, {1750, 1900, pageWidth - 50, 1965});
}

// The last page closes like the others, with the difference and the stamp.
void CRptPurchaseBook::LastFooter(print::Surface& surface, print::PrintInfo& info) { PageFooter(surface, info); }

ReportCatalog PurchaseBookCatalog() {
    // Static, so the rows outlive the call that hands them out.
    static const ReportCatalogRow rows[] = {
        {"002", 101, "CRptPurchaseBook", &MakeReport<CRptPurchaseBook>, nullptr},
        {"002", 102, "CRptPurchaseBookPartial", &MakeReport<CRptPurchaseBookPartial>, nullptr},
    };
    return rows;
}
