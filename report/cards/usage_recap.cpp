/*
 * Turns the journal rows of a cost centre into printable recap lines and draws them. Prepare loads
 * the rows, RecapArticles folds each run of rows with one code into a line, and RecapGroups orders
 * these lines by rate and adds the sums. The kind set there travels with each line into the print
 * list and decides in FormatRow and DrawRow how it looks. DrawRow advances by the line height that
 * Header measures, so Header has to run before the rows.
 */
#include "report/cards/usage_recap.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/decimal_sum.h"
#include "common/number.h"
#include "common/report_request.h"
#include "common/text.h"
#include "db/item_row.h"
#include "report/cards/card_page.h"
#include "report/cards/ledger_walk.h"
#include "report/page/report_state.h"
#include "report/queries/sifrarnici_queries.h"

namespace print = platform::print;

namespace cards {
namespace {

// The running state of one component.
struct Component {
    RecapLine line{};
    LedgerWalk walk;
    // The walk also takes in the rows before the period, these three sums just the rows inside it.
    DecimalSum periodEntries;
    DecimalSum periodEntryValue;
    DecimalSum periodUsage;
    bool inPeriod = false;
};

// The whole component is replaced, so the walk, the sums and the period mark begin at zero. Later
// rows are compared with the code copied here, so the field has to hold it uncut.
void Start(Component& c, const ReportItemRec& row) {
    c = Component{};
    StrCopyBounded(c.line.code, row.sifra_robe);
    StrCopyBounded(c.line.name, row.roba);
    StrCopyBounded(c.line.unit, row.jedinica_mjere);
}

RecapLine Close(const Component& c) {
    RecapLine l = c.line;
    l.lastAverage = RoundDec(c.walk.average, 2);
    l.closingStock = RoundDec(c.walk.stock, 3);
    l.closingValue = RoundDec(c.walk.value, 2);
    l.periodEntries = RoundDec(c.periodEntries.Value(), 3);
    l.periodEntryValue = RoundDec(c.periodEntryValue.Value(), 2);
    l.entriesSinceStart = RoundDec(c.walk.entries, 3);
    // Usages that cancel out, as 2 and -2, leave all three usage columns at 0.
    if (c.periodUsage.Value() != 0) {
        l.usage = RoundDec(c.periodUsage.Value(), 3);
        // The usage value is not summed from the rows but is what balances the line. With 10 in
        // stock at 1.00, 10 bought at 2.00 and 5 used, it is 10 + 20 - 22.50 = 7.50, which gives
        // an average of 1.50.
        l.usageValue = l.openingValue + l.periodEntryValue - l.closingValue;
        l.usageAverage = RoundDec(l.usageValue / l.usage, 2);
    }
    return l;
}

// Just the money columns are added; quantities and averages stay 0 on the sum lines.
void AddValues(RecapLine& sum, const RecapLine& l) {
    sum.openingValue += l.openingValue;
    sum.periodEntryValue += l.periodEntryValue;
    sum.usageValue += l.usageValue;
    sum.closingValue += l.closingValue;
}

RecapLine SumLine(RecapKind kind, const char* name, double vat, const RecapLine& sums) {
    RecapLine l{};
    l.kind = kind;
    StrCopyBounded(l.name, name);
    l.vat = vat;
    AddValues(l, sums);
    return l;
}

}  // namespace

std::vector<RecapLine> RecapArticles(ListAnchor* source, int32_t firstPrinted, int32_t last) {
    std::vector<RecapLine> out;
    Component c;
    bool started = false;
    for (const auto* r = ListFirstAs<ReportItemRec>(source); r != nullptr; r = ListNextAs(r)) {
        // Later rows are skipped before their code is looked at, so a component that has no others
        // gets no line.
        if (r->dnevnik_knjizenja > last) {
            continue;
        }
        if (!started) {
            Start(c, *r);
            started = true;
        } else if (std::strcmp(r->sifra_robe, c.line.code) != 0) {
            out.push_back(Close(c));
            Start(c, *r);
        }
        const bool entry = IsComponentEntry(r->broj_ulaza);
        c.walk.Step(entry, r->kolicina, r->cijena_dva, r->posto_poreza);
        if (entry) {
            c.line.vat = r->posto_poreza;
        }
        if (r->dnevnik_knjizenja < firstPrinted) {
            // Each earlier row overwrites the opening state, so the last one before the period
            // stands. This relies on journal order: an early row after a period row would bring
            // the period's movement into the opening state.
            c.line.openingStock = c.walk.stock;
            c.line.openingValue = c.walk.value;
            continue;
        }
        // A row with quantity 0 also sets the mark, so it is enough to keep the last component in
        // the list.
        c.inPeriod = true;
        if (entry && r->kolicina != 0) {
            c.periodEntries += r->kolicina;
            c.periodEntryValue += r->kolicina * r->cijena_dva;
        } else if (!entry && r->kolicina != 0) {
            c.periodUsage += r->kolicina;
        }
    }
    if (started && c.inPeriod) {
        out.push_back(Close(c));
    }
    return out;
}

// The articles are taken by value because their kind is overwritten as the mark of a placed line;
// the caller's lines stay Open.
std::vector<RecapLine> RecapGroups(std::vector<RecapLine> articles) {
    std::vector<RecapLine> out;
    RecapLine totals{};
    double current = 0;
    double candidate = 0;
    // Every pass places the lines of the candidate rate found by the pass before, so the passes
    // end after one per distinct rate and the first; the bound only guards against a NaN rate.
    for (size_t pass = 0; pass <= articles.size() + 1; ++pass) {
        current = candidate;
        RecapLine sums{};
        bool met = false;
        for (RecapLine& l : articles) {
            if (l.kind != RecapKind::Open) {
                continue;
            }
            met = true;
            if (l.vat == current) {
                l.kind = RecapKind::Article;
                out.push_back(l);
                AddValues(sums, l);
            } else if (l.vat > current) {
                // With 5 and 25 open and current 0, the candidate becomes 5 and then 25. In the
                // next pass 5 lies below 25 and becomes the candidate. So, NaN aside, the
                // candidate is the rate of a line still open, and each pass after the first places
                // at least one line.
                candidate = l.vat;
            } else if (l.vat < candidate) {
                candidate = l.vat;
            }
        }
        // An empty list stops here in the first pass, and just the total line is returned.
        if (!met) {
            break;
        }
        out.push_back(SumLine(RecapKind::Group, "SUMA GRUPE", current, sums));
        AddValues(totals, sums);
    }
    out.push_back(SumLine(RecapKind::Total, "SUMA UKUPNO", 0, totals));
    return out;
}

CRptComponentUsageRecap::CRptComponentUsageRecap(const char* date) : CReportPage(date, true) {
    printedList = 0;
    rowFont = kArial85;
    pageLimit = 2000;
    footer = FooterShape::Signature;
}

bool CRptComponentUsageRecap::Prepare(char* errorText, size_t errorSize) {
    errorText[0] = '\0';
    dbError[0] = '\0';
    OwnedList source;
    ListClear(rows[0]);
    const bool loaded =
        mirvex::QDbGetUporKomp(connection, source.get(), g_reportRequest.costCentre,
                               LeadingInt(ReportRequestLine(13)), LeadingInt(ReportRequestLine(14)), dbError) != 0;
    if (PrepareFailed(loaded, dbError, errorText, errorSize)) {
        return false;
    }
    if (ListIsEmpty(source.get()) != 0) {
        StrCopyBounded(errorText, errorSize, kNoDocumentLinesText);
        return false;
    }
    for (const RecapLine& l :
         RecapGroups(RecapArticles(source.get(), LeadingInt(ReportRequestLine(12)), LeadingInt(ReportRequestLine(14))))) {
        ListAppendCopy(rows[0], &l, sizeof l);
    }
    // Three text columns and twelve number columns, in the same order as the band in Header and
    // the format in FormatRow. A column added or moved in one has to change in all three.
    SetTabs({{305, 0},
             {450, 0},
             {920, 0},
             {1100, 1},
             {1300, 1},
             {1490, 1},
             {1680, 1},
             {1870, 1},
             {2060, 1},
             {2250, 1},
             {2440, 1},
             {2630, 1},
             {2820, 1},
             {3010, 1},
             {3195, 1}});
    return true;
}

void CRptComponentUsageRecap::Header(print::Surface& surface, print::PrintInfo& info) {
    const print::Font kept = surface.SelectFont(fonts[kArialBold8]);
    PrintCommonHeader(surface, info, 300);
    int top = y;
    surface.SelectFont(fonts[kArialBold12]);
    StrPrintfTo(line, sizeof line, "REKAPITULACIJA UTROŠKA I STANJA KOMPONETI OD %s - %s",
                  g_reportRequest.dateFrom, g_reportRequest.dateTo);
    int32_t th = 0;
    PrintCentered(surface, line, 600, top, 3200, &th);
    top += th + 10;
    const print::Pen pen = surface.SelectPen(pens[kPen2]);
    surface.DrawRectangle(300, top - th + 10, 600, top);
    surface.SelectFont(fonts[kArial8]);
    int32_t nameHeight = 0;
    // The name stays one line inside its box.
    const std::string name(FitText(surface, g_reportRequest.operatorName, 300 - surface.TextExtent(" ").cx));
    PrintCentered(surface, name.c_str(), 300, top - th + 10, 600, &nameHeight);
    surface.SelectPen(pen);
    PrintBand(surface,
              "Šifra\t Naziv roba\t JM\t PDV[%]\t Poč.stanje\t Poč.vrijednost\t Ulaz\t Vr.ulaza\t "
              "Ukup.ulaz\t Izlaz\t "
              "Upo.prosječna\t Vr.uporabe\t Zad.prosječna\t Ostalo\t Vr.zalihe\t",
              300, top + 5, pageWidth, th - 5, 10, kArialBold7, kPen4);
    y = top + 5 + th;
    // The rows advance by the operator name's height in Arial 8 pt and a tenth of it.
    const int h = nameHeight > 0 ? nameHeight : SampleHeight(surface, kArial8, kRowSample);
    // The division drops the remainder: a height of 45 gives a gap of 4 and rows of 49.
    lineGap = h / 10;
    lineHeight = h + lineGap;
    rowsPerPage = RowsPerPage(pageHeight, y, lineHeight, 200);
    surface.SelectFont(kept);
}

void CRptComponentUsageRecap::FormatRow(const void* row, int) {
    const auto* l = ListItemAs<RecapLine>(row);
    const bool article = l->kind == RecapKind::Article;
    char unit[16];
    if (article) {
        StrCopyBounded(unit, l->unit);
    } else {
        StrPrintfTo(unit, sizeof unit, "[%s]", DefaultCurrency);
    }
    // The text waits in the member line until DrawRow prints it. Header builds its title in the
    // same buffer, so a row has to be formatted right before it is printed.
    StrPrintfTo(
        line, sizeof line,
        " %s\t %s\t %s\t %12.2f\t %18.3f\t %18.2f\t %18.3f\t %18.2f\t %18.3f\t %18.3f\t %18.2f\t %18.2f\t "
        "%18.2f\t %18.3f\t %18.2f\t",
        l->code, l->name, unit, l->vat, l->openingStock, l->openingValue, l->periodEntries,
        l->periodEntryValue, l->entriesSinceStart, l->usage, l->usageAverage, l->usageValue, l->lastAverage,
        l->closingStock, l->closingValue);
}

void CRptComponentUsageRecap::DrawRow(print::Surface& surface, const void* row, int number, int& top) {
    const auto* l = ListItemAs<RecapLine>(row);
    FormatRow(row, number);
    if (l->kind == RecapKind::Article) {
        PrintTabbedLine(surface, top, line);
        top += lineHeight;
        return;
    }
    const print::Pen pen = surface.SelectPen(pens[kPen1]);
    if (l->kind == RecapKind::Group) {
        // With top 1000 and a line height of 44 the rules lie at 1000 and 1054 and the text starts
        // at 1010. The lower rule is also where the next row begins.
        surface.DrawLine(300, top, pageWidth, top);
        PrintTabbedLine(surface, top + 10, line);
        surface.DrawLine(300, top + 10 + lineHeight, pageWidth, top + 10 + lineHeight);
    } else {
        // The rule lies 5 below top, so after a group sum on the same page it forms a double line
        // with that group's lower rule.
        surface.DrawLine(300, top + 5, pageWidth, top + 5);
        PrintTabbedLine(surface, top + 10, line);
    }
    surface.SelectPen(pen);
    top += lineHeight + 10;
}

}  // namespace cards
