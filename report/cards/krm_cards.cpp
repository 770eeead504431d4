/*
 * Turns the stock movements of one item into printed ledger cards with a running stock. Prepare
 * has to succeed first: it reads the rows, runs them in order through a LedgerWalk, stores ready
 * print lines and totals, and sets the tab stops. Header, FormatRow and PrintTotals then only lay
 * out what Prepare left in the members and in the global report request. The two KRM cards share
 * one base and differ in their Shape, their query and their title; the material card stands apart
 * with its own line type and prices. The drawing methods build their texts in the shared buffer
 * line, so each text must be drawn before the next is formatted.
 */
#include "report/cards/krm_cards.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "common/dates.h"
#include "common/decimal_sum.h"
#include "common/number.h"
#include "common/report_request.h"
#include "common/text.h"
#include "report/cards/card_page.h"
#include "report/page/report_formulas.h"
#include "report/page/report_state.h"
#include "report/queries/sifrarnici_queries.h"

namespace print = platform::print;

namespace cards {
namespace {

constexpr int kAmountWidth = 18;

// Taking the array by reference keeps sizeof dest at the full 20 bytes, enough for 18 characters
// and the terminator; a char pointer would shrink it to the pointer's size.
void Fixed(char (&dest)[20], double value, int decimals) {
    FormatFixed(value, decimals, kAmountWidth, dest, sizeof dest);
}

// "%<width>.<decimals>f" without the blanks around it.
std::string Trimmed(double value, int width, int decimals) {
    // With width 18 and 3 decimals, 12.5 is first padded on the left and then cut to "12.500".
    char text[64];
    StrPrintfTo(text, sizeof text, "%*.*f", width, decimals, value);
    StrTrimBy(text, "A");
    return text;
}

}  // namespace

// Date, document and unit come from the source row, the amounts from the step, so the caller must
// pass the step that this very row produced. The line starts zeroed, which leaves the quantity and
// price of the other side as empty strings: an entry prints nothing in the issue columns.
CardLine MakeCardLine(const ReportItemRec& row, const LedgerStep& step, int number) {
    CardLine l{};
    StrPrintfTo(l.number, sizeof l.number, "%d", number);
    IntToDate(row.dnevnik_knjizenja, l.date, sizeof l.date);
    if (step.entry) {
        StrCopyBounded(l.kind, "Ulaz");
        Fixed(l.entryQty, step.quantity, 3);
        Fixed(l.entryPrice, step.price, 3);
    } else {
        // An issue also names its register, so code 02 gives "Izlaz (02)".
        StrPrintfTo(l.kind, sizeof l.kind, "Izlaz (%s)", row.sifra_blagajne);
        Fixed(l.issueQty, step.quantity, 3);
        Fixed(l.issuePrice, step.price, 2);
    }
    StrCopyBounded(l.document, row.broj_ulaza);
    StrCopyBounded(l.unit, row.jedinica_mjere);
    l.vat = step.vat;
    Fixed(l.stock, step.stock, 3);
    Fixed(l.average, step.average, 2);
    Fixed(l.value, step.value, 2);
    return l;
}

// ---- KRM cards --------------------------------------------------------------------------------

CRptKrmCard::CRptKrmCard(const char* date, const Shape& shape) : CReportPage(date, false), shape_(shape) {
    // Points printing at the CardLine list; rows[kSource] holds ReportItemRec records, which
    // FormatRow would misread.
    printedList = kPrinted;
    rowFont = kArial8;
    pageLimit = 2700;
    footer = FooterShape::Stamp;
    stampLastFont = kArial8;
}

// Works in two lists: Load fills rows[kSource], and the walk turns those rows into CardLine copies
// in rows[kPrinted]. Both are cleared first, so a repeated call doesn't add to old lines. On
// false, errorText is meant for the caller and the tab stops have not been set.
bool CRptKrmCard::Prepare(char* errorText, size_t errorSize) {
    errorText[0] = '\0';
    ListClear(rows[kSource]);
    ListClear(rows[kPrinted]);
    dbError[0] = '\0';
    if (PrepareFailed(Load(), dbError, errorText, errorSize) ||
        NoRows(kSource, shape_.noRowsText, errorText, errorSize)) {
        return false;
    }
    // 450 prints from the journal of line 12 and ends after that of line 14; the goods card prints
    // every row it read.
    const int32_t firstPrinted = shape_.component ? LeadingInt(ReportRequestLine(12)) : 0;
    // With 0 and INT32_MAX the goods card passes both journal tests below for any journal number
    // that isn't negative.
    const int32_t last = shape_.component ? LeadingInt(ReportRequestLine(14)) : INT32_MAX;
    LedgerWalk walk;
    DecimalSum entries;
    DecimalSum usage;
    int number = 0;
    for (const auto* r = ListFirstAs<ReportItemRec>(rows[kSource]); r != nullptr; r = ListNextAs(r)) {
        // Relies on Load delivering the rows in ascending journal order: once a journal lies past
        // the last one, the rest is dropped from both the lines and the running state. The last
        // journal itself is still included.
        if (r->dnevnik_knjizenja > last) {
            break;
        }
        const bool entry = shape_.component ? IsComponentEntry(r->broj_ulaza) : !IsGoodsIssue(r->broj_ulaza);
        // The step must come before the test for the first printed journal, because earlier rows
        // still build the opening stock and average. Say an entry of 10 lies before the period and
        // a usage of 4 inside it: the card prints one line, numbered 1, with stock 6, and the
        // totals show entries 0, usage 4 and stock 6.
        const LedgerStep step = walk.Step(entry, r->kolicina, r->cijena_dva, r->posto_poreza);
        if (r->dnevnik_knjizenja < firstPrinted) {
            continue;
        }
        (entry ? entries : usage) += r->kolicina;
        const CardLine l = MakeCardLine(*r, step, ++number);
        ListAppendCopy(rows[kPrinted], &l, sizeof l);
    }
    periodEntries = entries.Value();
    periodUsage = usage.Value();
    stock = walk.stock;
    value = walk.value;
    // Rows may have been read and yet all lie before the first printed journal; that also counts
    // as an empty card.
    if (NoRows(kPrinted, kNoDocumentLinesText, errorText, errorSize)) {
        return false;
    }
    // In Arial 8 pt a date takes about 170, a kind such as "Izlaz (02)" and a document number about 200.
    SetTabs({{305, 0},
             {390, 0},
             {575, 0},
             {shape_.tab3, 0},
             {shape_.tab4, 0},
             {1125, 1},
             {1295, 1},
             {1455, 1},
             {1625, 1},
             {1785, 1},
             {1955, 1},
             {2115, 1},
             {2295, 1}});
    return true;
}

void CRptKrmCard::Header(print::Surface& surface, print::PrintInfo& info) {
    const print::Font kept = surface.SelectFont(fonts[kArialBold8]);
    PrintCommonHeader(surface, info, 300);
    int top = y;
    const int h = SampleHeight(surface, kArial10, kRowSample);
    surface.SelectFont(fonts[kArial10]);
    StrPrintfTo(line, sizeof line, "Datum početka: %s    Datum završetka: %s", g_reportRequest.dateFrom,
                  g_reportRequest.dateTo);
    DrawRight(surface, kPortraitTitleRight, top, line);
    top += h + 5;
    StrPrintfTo(line, sizeof line, "KRM KARTICA ZA ŠIFRU: %s - %s", TitleCode(), TitleName());
    PrintTitle(surface, line, top, kPortraitTitleRight, 10);

    const print::Pen pen = surface.SelectPen(pens[static_cast<size_t>(shape_.pen)]);
    // The frame holds two text lines: the group captions at top + 5 and the column captions one
    // line height lower. With h = 40 it is 90 high, the column captions start at top + 45, and the
    // rows begin at top + 95, 5 below the frame.
    surface.DrawRectangle(300, top, pageWidth, top + 10 + 2 * h);
    surface.SelectPen(pen);
    surface.SelectFont(fonts[kArial10]);
    int32_t ignored = 0;
    PrintCentered(surface, "N A B A V A", 1150, top + 5, 1455, &ignored);
    PrintCentered(surface, "U P O R A B A", 1480, top + 5, 1785, &ignored);
    PrintCentered(surface, "S T A N J E   Z A L I H A", 1810, top + 5, 2295, &ignored);
    DrawRight(surface, 1125, top + 5, "[%]");
    StrCopyBounded(line, shape_.band);
    PrintCaptionLine(surface, top + 5 + h, line);
    y = top + 15 + 2 * h;
    SetPitch(surface, Pitch::A);
    surface.SelectFont(kept);
}

// The 13 fields must match the 13 stops set in Prepare. Goods print a blank for the unit instead
// of leaving the field out, which would shift the later columns one stop to the left.
void CRptKrmCard::FormatRow(const void* row, int) {
    const auto* l = ListItemAs<CardLine>(row);
    StrPrintfTo(line, sizeof line, "%s\t %s\t %s\t %s\t %s\t %8.2f\t %s\t %s\t %s\t %s\t %s\t %s\t %s\t",
                  l->number, l->date, l->kind, l->document, shape_.component ? l->unit : " ", l->vat,
                  l->entryQty, l->entryPrice, l->issueQty, l->issuePrice, l->stock, l->average, l->value);
}

void CRptKrmCard::PrintTotals(print::Surface& surface, int top) {
    const print::Font saved = surface.SelectFont(fonts[kArial8]);
    // As fields of a line of their own stops: a wide value is drawn smaller, never over the stock.
    const ReportTabStop stops[] = {{1295, 1}, {1625, 1}, {1955, 1}, {pageWidth, 1}};
    const std::string text = "Ulaz: " + Trimmed(periodEntries, 18, 3) + "\tIzlaz: " + Trimmed(periodUsage, 18, 3) +
                             "\tZaliha: " + Trimmed(stock, 18, 3) + "\t" + Trimmed(value, 18, 2) + " " +
                             DefaultCurrency;
    StrCopyBounded(line, text);
    PrintTabbedLine(surface, top, line, stops);
    surface.SetTextAlign({print::HAlign::Left, print::VAlign::Top});
    surface.SelectFont(saved);
}

CRptKrmCardComponent::CRptKrmCardComponent(const char* date)
    : CRptKrmCard(date,
                  {true, kNoDocumentLinesText,
                   "Red\t Datum\t Opis\t Temeljnica\t Jm\t Pdv\t Količina\t Cijena\t Količina\t Cijena\t "
                   "Količina\t Cijena\t Vrijednost\t",
                   kPen4, 760, 975}) {}

bool CRptKrmCardComponent::Load() {
    const ReportRequest& r = g_reportRequest;
    return mirvex::QDbGetKrmKompRpt(connection, rows[kSource], r.costCentre, r.key1,
                                    LeadingInt(ReportRequestLine(13)), LeadingInt(ReportRequestLine(14)), dbError) != 0;
}

const char* CRptKrmCardComponent::TitleCode() const {
    return g_reportRequest.key1;
}
const char* CRptKrmCardComponent::TitleName() const {
    return g_reportRequest.title;
}

CRptKrmCardGoods::CRptKrmCardGoods(const char* date)
    : CRptKrmCard(date,
                  {false, kNoListDataText,
                   "Red\t Datum\t Opis(BL)\t Temeljnica\t  \t Pdv\t Količina\t Cijena\t Količina\t Cijena\t "
                   "Količina\t Cijena\t Vrijednost\t",
                   kPen2, 760, 975}) {}

bool CRptKrmCardGoods::Load() {
    const ReportRequest& r = g_reportRequest;
    return mirvex::QDbGetKrmOdDo(connection, rows[kSource], ReportRequestLine(12), r.costCentre,
                                 DateToInt(r.dateFrom), DateToInt(r.dateTo), dbError) != 0;
}

const char* CRptKrmCardGoods::TitleCode() const {
    return ReportRequestLine(12);
}
const char* CRptKrmCardGoods::TitleName() const {
    return ReportRequestLine(13);
}

// ---- material card ------------------------------------------------------------------------------

CRptMaterialCard::CRptMaterialCard(const char* date) : CReportPage(date, false) {
    printedList = 0;
    rowFont = kArial8;
    pageLimit = 2700;
    footer = FooterShape::Stamp;
    stampFont = kArial8;
    stampLastFont = kArial8;
}

bool CRptMaterialCard::Prepare(char* errorText, size_t errorSize) {
    errorText[0] = '\0';
    // The source rows stay in a list local to this call; rows[0] receives only MaterialLine
    // records, the type FormatRow expects.
    OwnedList read;
    ListClear(rows[0]);
    dbError[0] = '\0';
    const ReportRequest& req = g_reportRequest;
    const bool loaded = mirvex::QDbGetMkOdDo(connection, read.get(), ReportRequestLine(12), req.costCentre,
                                             DateToInt(req.dateFrom), DateToInt(req.dateTo), dbError) != 0;
    if (PrepareFailed(loaded, dbError, errorText, errorSize)) {
        return false;
    }
    if (ListIsEmpty(read.get()) != 0) {
        StrCopyBounded(errorText, errorSize, kNoListDataText);
        return false;
    }
    LedgerWalk walk;
    for (const auto* r = ListFirstAs<ReportItemRec>(read.get()); r != nullptr; r = ListNextAs(r)) {
        MaterialLine l{};
        l.issue = IsGoodsIssue(r->broj_ulaza);
        walk.Step(!l.issue, r->kolicina, r->prodajna, r->posto_poreza);
        // Each line's value is rounded to cents by itself: 1.25 at 3.99 is 4.9875 and prints as
        // 4.99.
        const double amount = RoundDec(r->kolicina * r->prodajna, 2);
        if (l.issue) {
            l.issued = r->kolicina;
            l.issueValue = amount;
        } else {
            l.quantity = r->kolicina;
            l.entryValue = amount;
        }
        StrCopyBounded(l.registerCode, r->sifra_blagajne);
        l.journal = r->dnevnik_knjizenja;
        StrCopyBounded(l.document, r->broj_ulaza);
        l.stock = walk.stock;
        // Padded to 15 and then trimmed, so a price of 12.5 with a deposit becomes "12.50*".
        StrPrintfTo(l.retail, sizeof l.retail,
                      ReportFormulaBlock::CalcDepositValue(*r) != 0 ? "%15.2f*" : "%15.2f", r->prodajna);
        StrTrimBy(l.retail, "A");
        l.net = ReportFormulaBlock::CalcNetOfRetail(*r);
        // The whole stock is valued at the latest entry price, not at an average: 6 pieces after a
        // last entry at 12.50 give 75.00, even if some came in at 10.00. Adding 0.0 turns a
        // negative zero product into plain zero, which would otherwise print with a minus sign.
        l.stockValue = RoundDec(walk.stock * walk.lastEntryPrice + 0.0, 2);
        ListAppendCopy(rows[0], &l, sizeof l);
    }
    // Every row walked here is also printed, so the walk's own sums serve as totals. The KRM card
    // keeps separate sums because its walk may include rows before the printed period.
    entries = walk.entries;
    issues = walk.usages;
    SetTabs({{305, 0},
             {475, 0},
             {645, 0},
             {1015, 1},
             {1195, 1},
             {1375, 1},
             {1555, 1},
             {1735, 1},
             {1915, 1},
             {2095, 1},
             {2295, 1}});
    return true;
}

void CRptMaterialCard::Header(print::Surface& surface, print::PrintInfo& info) {
    const print::Font kept = surface.SelectFont(fonts[kArialBold8]);
    PrintCommonHeader(surface, info, 300);
    int top = y;
    const int h10 = SampleHeight(surface, kArial10, kRowSample);
    surface.SelectFont(fonts[kArial10]);
    StrPrintfTo(line, sizeof line, "ŠIFRA: %s - %s  /  GRUPIRANJE: %s", ReportRequestLine(12), ReportRequestLine(13),
                  ReportRequestLine(14));
    int32_t height = 0;
    PrintCentered(surface, line, 305, top, kPortraitTitleRight, &height);
    // Moves down by the height PrintCentered reported for the item text, plus a tenth of a sample
    // line as a gap.
    top += height + h10 / 10;
    StrPrintfTo(line, sizeof line, "MATERIJALNA KARTICA ZA PERIOD: %s - %s", g_reportRequest.dateFrom,
                  g_reportRequest.dateTo);
    PrintTitle(surface, line, top, kPortraitTitleRight, 10);
    PrintBand(surface,
              "BL.\t Dnevnik\t Dokument\t Ulaz\t Izlaz\t Zaliha\t VPC\t MPC\t Duguje\t Potražuje\t Saldo\t",
              300, top, pageWidth, 10 + h10, 5, kArial10, kPen4);
    y = top + 15 + h10;
    SetPitch(surface, Pitch::A);
    surface.SelectFont(kept);
}

// Both branches fill the same 11 fields; the blanks hold the place of the opposite side's quantity
// and value. An entry shows "Ulaz" where an issue shows its register code.
void CRptMaterialCard::FormatRow(const void* row, int) {
    const auto* l = ListItemAs<MaterialLine>(row);
    if (l->issue) {
        StrPrintfTo(line, sizeof line,
                      "%s\t %d\t %s\t %s\t %15.3f\t %17.3f\t %15.2f\t %s\t %s\t %15.2f\t %17.2f\t",
                      l->registerCode, static_cast<int>(l->journal), l->document, "  ", l->issued, l->stock,
                      l->net, l->retail, "  ", l->issueValue, l->stockValue);
    } else {
        StrPrintfTo(line, sizeof line,
                      "%s\t %d\t %s\t %15.3f\t %s\t %17.3f\t %15.2f\t %s\t %15.2f\t %s\t %17.2f\t", "Ulaz",
                      static_cast<int>(l->journal), l->document, l->quantity, "  ", l->stock, l->net,
                      l->retail, l->entryValue, "  ", l->stockValue);
    }
}

void CRptMaterialCard::PrintTotals(print::Surface& surface, int top) {
    const print::Font saved = surface.SelectFont(fonts[kArial8]);
    // 1015 and 1195 are the right-aligned stops of the entry and issue quantities in Prepare and
    // must move with them.
    DrawRight(surface, 1015, top, Trimmed(entries, 15, 2));
    DrawRight(surface, 1195, top, Trimmed(issues, 15, 2));
    surface.SelectFont(saved);
}

}  // namespace cards
