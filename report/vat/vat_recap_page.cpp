/*
 * Builds and prints a landscape report with one row per document at a single VAT rate, while
 * derived classes supply the sums, titles and totals. Prepare comes first: it reads the document
 * heads, then the lines for all of them together, groups the lines by document number and turns
 * heads with matching lines into numbered rows. PrintPage then draws from an index of those rows,
 * after Header has fixed where the first row goes and how many fit. The records live in the lists;
 * the line map and the row index only point into them.
 */
#include "report/vat/vat_recap_page.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/number.h"
#include "common/report_request.h"
#include "common/text.h"
#include "platform/gui/host.h"
#include "report/queries/line_queries.h"

namespace print = platform::print;

namespace {

constexpr int kLeft = 300;

}  // namespace

// Returns a reference into the caller's table, so the table must outlive whoever keeps the result.
// The first entry with the code wins.
const VatRecapKind& FindVatRecapKind(std::span<const VatRecapKind> kinds, int code) {
    for (const VatRecapKind& kind : kinds) {
        if (kind.code == code) {
            return kind;
        }
    }
    throw std::invalid_argument("no VAT recapitulation of code " + std::to_string(code));
}

CVatRecapPage::CVatRecapPage(const char* date, mirvex::HeadList heads, double rate)
    : CReportPage(date, true), vatRate(rate), heads_(heads) {
    rowFont = kArial8;
    pageLimit = 2700;
}

bool CVatRecapPage::ReadHeads() {
    const int32_t year = LeadingInt(ReportRequestLine(18));
    const char* key = SelectionKey();
    const char* from = ReportRequestLine(6);
    const char* to = ReportRequestLine(7);
    const char* partner = ReportRequestLine(10);
    ListAnchor* list = Heads();
    switch (heads_) {
        case mirvex::HeadList::Ulaz:
            return mirvex::QDbGetGlavaUlaz(connection, list, year, key, from, to, dbError) != 0;
        case mirvex::HeadList::IntUlaz:
            return mirvex::QDbGetGlavaIntUlaz(connection, list, year, key, from, to, dbError) != 0;
        case mirvex::HeadList::IrpIzl:
            return mirvex::QDbGetGlavaIrpIzl(connection, list, year, key, from, to, dbError) != 0;
        case mirvex::HeadList::IrpIzlPart:
            return mirvex::QDbGetGlavaIrpIzlPart(connection, list, year, key, from, to, partner, dbError) !=
                   0;
        case mirvex::HeadList::IriIzl:
            return mirvex::QDbGetGlavaIriIzl(connection, list, year, key, from, to, dbError) != 0;
        case mirvex::HeadList::IriIzlPart:
            return mirvex::QDbGetGlavaIriIzlPart(connection, list, year, key, from, to, partner, dbError) !=
                   0;
    }
    // Reached only when heads_ matches none of the cases; Prepare then stops as it does after a
    // failed read.
    return false;
}

// False comes back in two ways. Up to the check for unfinished documents, the method returns at
// once and builds no rows. After a failure in ReadDocuments it carries on, builds rows from
// whatever was read, and returns false at the end with errorText still empty.
bool CVatRecapPage::Prepare(char* errorText, size_t errorSize) {
    // A failure shown in a message box leaves the text empty: the view then says nothing more.
    errorText[0] = '\0';
    ListClear(Heads());
    ListClear(Rows());
    dbError[0] = '\0';
    if (!ReadHeads()) {
        StrCopyBounded(errorText, errorSize, dbError);
        return false;
    }
    if (NoRows(1, kNoDocumentLinesText, errorText, errorSize)) {
        return false;
    }
    // An unfinished document stops the report before any line is read.
    for (const auto* h = ListFirstAs<ReportDocHeaderRec>(Heads()); h != nullptr; h = ListNextAs(h)) {
        if (h->promjenjivost == kDocOpen) {
            std::snprintf(errorText, errorSize, "Dokument %s nije dovršen", h->broj_ulaza);
            return false;
        }
    }

    // Built from the same request lines as ReadHeads. The two selections must stay alike: a listed
    // document whose lines fall outside this one finds nothing in SumHead and silently drops out
    // of the report.
    const mirvex::HeadSelection selection(heads_, LeadingInt(ReportRequestLine(18)), SelectionKey(),
                                          ReportRequestLine(6), ReportRequestLine(7), ReportRequestLine(10));
    const bool result = ReadDocuments(selection);

    int32_t counter = 0;
    for (const auto* h = ListFirstAs<ReportDocHeaderRec>(Heads()); h != nullptr; h = ListNextAs(h)) {
        // Zeroed for each document, because SumDocument may add to the amounts with += and would
        // otherwise start from garbage.
        ReportDocHeaderRec row{};
        const Summed summed = SumHead(*h, row);
        if (summed == Summed::NothingRead) {
            continue;
        }
        // Only a blank prefix is filled, so the first document with lines decides it. This stands
        // before the NoRow check, so that document counts even when it gets no row of its own.
        if (StrIsSpaces(docPrefix) == 1) {
            StrLeft(docPrefix, h->broj_ulaza, 5);
        }
        if (summed == Summed::NoRow) {
            continue;
        }
        // Counted only for documents that get a row, so the printed numbers have no gaps: of four
        // heads where the first has no lines and the third gives NoRow, the second becomes 1 and
        // the fourth 2.
        row.id = ++counter;
        StrCopyBounded(row.datum_promjene, h->datum_promjene);
        StrCopyBounded(row.broj_ulaza, h->broj_ulaza);
        StrCopyBounded(row.sifra_partnera, h->sifra_partnera);
        StrCopyBounded(row.naziv_partnera, h->naziv_partnera);
        ListAppendCopy(Rows(), &row, sizeof row);
    }
    ListClear(Heads());
    printed_.clear();
    // Indexed only after the last append, in list order. The pointers hold until Rows() is
    // cleared, which the next Prepare does before it refills the index.
    for (const auto* r = ListFirstAs<ReportDocHeaderRec>(Rows()); r != nullptr; r = ListNextAs(r)) {
        printed_.push_back(r);
    }
    Finish();
    return result;
}

bool CVatRecapPage::ReadDocuments(const mirvex::HeadSelection& selection) {
    bool result = true;
    ListClear(Lines());
    if (mirvex::ReadVatLinesOfHeads(Lines(), selection, vatRate, dbError) == 0) {
        gui::DefaultHost().Message(dbError);
        result = false;
    }
    // Skipped when the line read failed, so a single failure does not bring up a second message.
    if (result && !LoadMore(selection)) {
        result = false;
    }
    // The lines come in no order: grouped by document here, each document's in the order entered.
    linesByNumber_.clear();
    // The map key is a view of the number inside the line record itself, not a copy. Lines() must
    // therefore stay untouched as long as the map is used.
    for (const auto* l = ListFirstAs<mirvex::VatLineRec>(Lines()); l != nullptr; l = ListNextAs(l)) {
        linesByNumber_[l->broj_ulaza].push_back(l);
    }
    for (auto& [number, lines] : linesByNumber_) {
        // Sorting by id matters within a document only; the order of the documents comes from
        // Heads(), never from the map.
        std::sort(lines.begin(), lines.end(),
                  [](const mirvex::VatLineRec* a, const mirvex::VatLineRec* b) { return a->id < b->id; });
    }
    return result;
}

// Separates a document without any line read from one whose lines were read but none counted:
// Prepare skips both, but only the second may still supply the number prefix.
CVatRecapPage::Summed CVatRecapPage::SumHead(const ReportDocHeaderRec& head, ReportDocHeaderRec& row) {
    const auto found = linesByNumber_.find(std::string_view(head.broj_ulaza));
    if (found == linesByNumber_.end()) {
        return Summed::NothingRead;
    }
    return SumDocument(head, found->second, row) ? Summed::Row : Summed::NoRow;
}

// Header must run first, since it sets y and rowsPerPage, which the row loop relies on. The row
// font is selected after it because Header changes the font.
void CVatRecapPage::PrintPage(print::Surface& surface, print::PrintInfo& info, int) {
    Header(surface, info);
    surface.SelectFont(fonts[static_cast<size_t>(rowFont)]);
    int top = y;
    // With 40 rows per page, page 3 starts at index 80 and its first row is passed on as number
    // 81. This holds only if Header arrives at the same rowsPerPage on every page.
    firstRowOfPage = (info.currentPage - 1) * rowsPerPage;
    int drawn = 0;
    for (size_t i = static_cast<size_t>(firstRowOfPage); i < printed_.size() && drawn < rowsPerPage; ++i) {
        DrawRow(surface, printed_[i], static_cast<int>(i) + 1, top);
        ++drawn;
    }
    // A page that ends on its last possible row leaves the last footer to the next one.
    EndPage(surface, info, top, drawn<rowsPerPage, drawn> 0, pageLimit);
}

// Stops beyond the shorter of xs and tabs are ignored, and tabs past the end of xs keep their
// earlier values. The second member is 1 for right-aligned and 0 for left-aligned.
void CVatRecapPage::SetTabs(const std::vector<int32_t>& xs, size_t firstRight) {
    for (size_t i = 0; i < xs.size() && i < tabs.size(); ++i) {
        tabs[i] = {xs[i], i >= firstRight ? 1 : 0};
    }
}

// The last title gets its tab and blank too: "Rbk" and "Datum" give "Rbk\t Datum\t ". Row and
// totals texts must follow the same pattern to line up with the titles.
std::string CVatRecapPage::TabbedTitles(const std::vector<const char*>& titles) {
    std::string out;
    for (const char* t : titles) {
        out += std::string(t) + "\t ";
    }
    return out;
}

void CVatRecapPage::Header(print::Surface& surface, print::PrintInfo& info) {
    // Remembers the font that was selected before, to be put back at the end of Header. The empty
    // Font is never selected, as the restore depends on the same flag.
    const print::Font kept = boldCommonHeader ? surface.SelectFont(fonts[kArialBold8]) : print::Font{};
    PrintCommonHeader(surface, info, kLeft);
    int top = y;
    const int h = SampleHeight(surface, kArial10, kLineSample);
    surface.SelectFont(fonts[kArial10]);
    surface.SetTextAlign({print::HAlign::Left, print::VAlign::Top});
    // Takes top by reference: a family that prints lines here moves it down, and the title follows
    // below them.
    PrintHeadingLines(surface, top, h);

    char title[sizeof line];
    FormatTitle(title, sizeof title);
    // The internal receipts' title is wider than the span in Arial Bold 12 pt and would not print
    // at all: such a title takes Arial Bold 10 pt.
    surface.SelectFont(fonts[kArialBold12]);
    // The measured width and the centred print below both start at 305, so the two must be changed
    // together.
    if (surface.TextExtent(title).cx <= kLandscapeTitleRight - 305) {
        PrintTitle(surface, title, top, kLandscapeTitleRight, 10);
    } else {
        surface.SelectFont(fonts[kArialBold10]);
        int32_t height = 0;
        PrintCentered(surface, title, 305, top, kLandscapeTitleRight, &height);
        top += height + height / 10;
    }
    surface.SelectFont(fonts[kArial10]);
    PrintUnderTitle(surface, top, h);

    // The band: the number prefix above the document column, the column titles below it.
    surface.SelectFont(fonts[kArial8]);
    const print::Pen keptPen = surface.SelectPen(pens[kPen1]);
    surface.DrawRectangle(kLeft, top, pageWidth, top + 2 * h);
    surface.SelectPen(keptPen);
    surface.SetTextAlign({print::HAlign::Left, print::VAlign::Top});
    surface.DrawText(560, top + 5, docPrefix);
    surface.SelectFont(fonts[kArial10]);
    StrCopyBounded(line, ColumnTitles());
    PrintCaptionLine(surface, top + h - 5, line);

    // Pitch B on the height of Arial 10 pt, though the rows are drawn in Arial 8 pt.
    y = top + 2 * h + 20;
    lineHeight = h;
    lineGap = 0;
    // Worked out from y and lineHeight, so both have to be set before this call.
    rowsPerPage = RowsPerPage(pageHeight, y, lineHeight, 200);
    if (boldCommonHeader) {
        surface.SelectFont(kept);
    }
}

// Shared by both footers: the rule and the foot stamp are printed either way, the totals only when
// last is set. FormatTotals leaves its text in line, overwriting what was there.
void CVatRecapPage::Footer(print::Surface& surface, print::PrintInfo& info, bool last) {
    int top = y + 10;
    surface.SelectPen(pens[kPen2]);
    surface.DrawLine(kLeft, top, pageWidth, top);
    surface.SetTextAlign({print::HAlign::Left, print::VAlign::Top});
    if (last) {
        top += 15;
        surface.SelectFont(fonts[kArial8]);
        FormatTotals();
        PrintTabbedLine(surface, top, line);
        surface.SetTextAlign({print::HAlign::Left, print::VAlign::Top});
    }
    PrintFootStamp(surface, info);
}

void CVatRecapPage::PageFooter(print::Surface& surface, print::PrintInfo& info) {
    Footer(surface, info, false);
}

void CVatRecapPage::LastFooter(print::Surface& surface, print::PrintInfo& info) {
    Footer(surface, info, true);
}
