/*
 * Turns item lines from the database into kilogram sums per cost centre and prints one page for
 * each. Prepare has to run first: it loads the lines into a list, derives the blocks from them and
 * has the sums worked out. PrintPage then calls Header, which leaves in y and lineHeight the place
 * and pitch that the table rows use. The source given to the constructor picks the query, the
 * heading and the way a refusal reaches the user, and the number of blocks decides which page is
 * the last.
 */
#include "report/stock/keub.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/dates.h"
#include "common/list.h"
#include "common/report_request.h"
#include "common/text.h"
#include "common/text_row.h"
#include "platform/gui/host.h"
#include "report/page/report_page.h"
#include "report/queries/closing_queries.h"
#include "report/queries/item_sum_queries.h"

namespace print = platform::print;

namespace {

constexpr int kArticles = 0;
constexpr int kDocuments = 3;  // 2131: the documents that took part, as lines of text

constexpr int kDocumentLines = 16;

const char* RegisterLine() { return g_reportRequest.param[10]; }  // request line 21

}  // namespace

// rowsPerPage stays 0 until Header has measured the font, and morePages stays 1 until PrintPage
// reaches the last block. A null date becomes an empty text.
CRptKeub::CRptKeub(const char* date, KeubSource source) : source_(source) {
    rowsPerPage = 0;
    morePages = 1;
    SetLandscape(false);
    StrCopyBounded(dateText, date != nullptr ? date : "");
}

// Loads the item lines with the query of the source. The list and the blocks are emptied first, so
// a repeated Prepare does not add to the old result.
bool CRptKeub::ReadArticles(char* errorText, size_t errorSize) {
    const ReportRequest& r = g_reportRequest;
    ListAnchor* articles = rows[kArticles];
    ListClear(articles);
    blocks_.clear();
    int loaded = 0;
    switch (source_) {
        case KeubSource::Document:
            loaded = mirvex::QDbGetNalogStavkeRpt(connection, articles, r.key1, registerCode, dbError);
            break;
        case KeubSource::Register:
            loaded = mirvex::QDbGetStOdDoNal(connection, articles, DateToInt(r.dateFrom), DateToInt(r.dateTo),
                                             registerCode, dbError);
            break;
        case KeubSource::CostCentre:
            loaded = mirvex::QDbGetStOdDoMt(connection, articles, DateToInt(r.dateFrom), DateToInt(r.dateTo),
                                            r.costCentre, dbError);
            break;
    }
    // A result of 0 is a failed read with its text in dbError. A read that succeeds but finds
    // nothing is caught by the next test and gets its own text.
    if (loaded == 0) {
        StrCopyBounded(errorText, errorSize, dbError);
        return false;
    }
    if (ListIsEmpty(articles) != 0) {
        StrCopyBounded(errorText, errorSize, kNoDocumentLinesText);
        return false;
    }
    return true;
}

// Articles meant for KEUB of a cost centre without a KEUB version, shown in any of the three.
bool CRptKeub::CheckUnlisted() {
    // Each message gets its own box before the result is returned, so the user sees them all. A
    // single one is enough to make Prepare stop.
    const std::vector<std::string> messages = KeubUnlistedMessages(rows[kArticles], blocks_);
    for (const std::string& text : messages) {
        gui::DefaultHost().Message(text.c_str());
    }
    return messages.empty();
}

// Returns false in both cases, so a caller can return its result directly. After a message box
// errorText is left empty, because the text has already been shown.
bool CRptKeub::Refuse(const char* text, char* errorText, size_t errorSize) {
    if (source_ == KeubSource::CostCentre) {
        StrCopyBounded(errorText, errorSize, text);
    } else {
        gui::DefaultHost().Message(text);
        errorText[0] = '\0';
    }
    return false;
}

// Hands each stored block to AccumulateKeub by reference, together with the loaded lines. The
// first failure ends the loop, so the blocks after it are not computed.
bool CRptKeub::Compute(char* errorText, size_t errorSize) {
    for (KeubCostCentreRec& block : blocks_) {
        if (!AccumulateKeub(connection, block, rows[kArticles], dbError, sizeof dbError)) {
            return Refuse(dbError, errorText, errorSize);
        }
    }
    return true;
}

bool CRptKeub::Prepare(char* errorText, size_t errorSize) {
    errorText[0] = '\0';
    const ReportRequest& r = g_reportRequest;
    // The register code has to be set before ReadArticles, because two of its three queries use
    // it.
    StrCopyBounded(registerCode, RegisterLine());
    StrCopyBounded(titleNumber, r.key1);
    // The prefix is applied to the printed title only; the query goes on using the unchanged
    // r.key1.
    StrSetPrefix3(titleNumber, r.key1, "NAL");
    if (!ReadArticles(errorText, errorSize)) {
        return false;
    }
    // The blocks come from the loaded lines, so this must follow ReadArticles, which also empties
    // blocks_.
    blocks_ = KeubCostCentres(connection, rows[kArticles]);
    SetTabs({{600, 0}, {800, 0}, {1650, 0}, {2000, 1}});
    if (blocks_.empty()) {
        StrCopyBounded(errorText, errorSize, "Nije pronađeno ni jedno aktivno mjesto troška za obračun KEUB-a ??");
        return false;
    }
    // Compute is not reached when CheckUnlisted has shown a message, so no sums are made from
    // incomplete recipes.
    if (!CheckUnlisted() || !Compute(errorText, errorSize)) {
        return false;
    }
    // Only the summary heading prints the documents, so only that source reads them. They go into
    // a list of their own and leave the item lines untouched.
    if (source_ == KeubSource::CostCentre) {
        ListAnchor* documents = rows[kDocuments];
        ListClear(documents);
        if (mirvex::QDbGetDocOdDoMt(connection, documents, DateToInt(r.dateFrom), DateToInt(r.dateTo), r.costCentre,
                                    dbError) == 0) {
            StrCopyBounded(errorText, errorSize, dbError);
            return false;
        }
        if (ListIsEmpty(documents) != 0) {
            StrCopyBounded(errorText, errorSize, "Ne postoje uključeni dokumenti ??");
            return false;
        }
    }
    return true;
}

// Pages count from 1 and blocks from 0: with three blocks, page 3 gives blocks_[2], while pages 0
// and 4 give null. Testing page >= 1 first keeps a negative number from becoming a huge index in
// the cast.
const KeubCostCentreRec* CRptKeub::BlockOfPage(int page) const {
    return page >= 1 && static_cast<size_t>(page) <= blocks_.size() ? &blocks_[static_cast<size_t>(page - 1)]
                                                                    : nullptr;
}

// Measures the sample in the given font and then selects the previous font again, so the caller's
// choice survives the call.
int CRptKeub::TextHeight(print::Surface& surface, int font, const char* sample) {
    const print::Font saved = surface.SelectFont(fonts[static_cast<size_t>(font)]);
    const int height = surface.TextExtent(sample).cy;
    surface.SelectFont(saved);
    return height;
}

void CRptKeub::Header(print::Surface& surface, print::PrintInfo& info) {
    const print::Font kept = surface.SelectFont(fonts[kArialBold8]);
    PrintCommonHeader(surface, info, 300);
    surface.SelectFont(fonts[kArial10]);
    const int h = TextHeight(surface, kArial10, kRowSample);
    int top = y + 5;
    const KeubCostCentreRec* block = BlockOfPage(info.currentPage);
    // A page without a block gets the common header only; y is still moved so that the footer has
    // a position.
    if (block == nullptr) {
        y = top;
        surface.SelectFont(kept);
        return;
    }
    const ReportRequest& r = g_reportRequest;
    int32_t height = 0;
    // Prints one line centred between 300 and pageWidth at top and receives its height in height.
    // The callers advance top themselves, as the gaps differ.
    auto centred = [&](int font, const char* text) {
        surface.SelectFont(fonts[static_cast<size_t>(font)]);
        PrintCentered(surface, text, 300, top, pageWidth, &height);
    };
    const print::Pen keptPen = surface.SelectPen(pens[kPen4]);
    surface.SetTextAlign({print::HAlign::Left, print::VAlign::Top});
    if (source_ != KeubSource::CostCentre) {
        PrintLabelLine(surface, "Blagajna (MKD)", registerCode, top);
        PrintLabelLine(surface, "ID normativa", std::to_string(block->version).c_str(), top);
        StrPrintfTo(line, sizeof line, "MT: %s %s", block->code, block->description);
        surface.DrawText(300, top, line);
        top += h + 5;
        surface.DrawLine(300, top, pageWidth, top);
        top += 100;
        centred(kArialBold14, "K E U B");
        top += height + 10;
        if (source_ == KeubSource::Document) {
            StrPrintfTo(line, sizeof line, "TEMELJNICA: %s", titleNumber);
            centred(kArial10, line);
            top += height + 5;
            StrPrintfTo(line, sizeof line, "DATUM: %s", r.dateTo);
        } else {
            StrPrintfTo(line, sizeof line, "DATUM: %s - %s", r.dateFrom, r.dateTo);
        }
        centred(kArial10, line);
        top += height + 100;
    } else {
        surface.DrawLine(300, top, pageWidth, top);
        top += 50;
        StrPrintfTo(line, sizeof line, "K E U B  ZBIRNO  MT:%s-%s,  Id:%d", block->code, block->description,
                      block->version);
        centred(kArialBold12, line);
        top += height + 10;
        StrPrintfTo(line, sizeof line, "DATUM: %s - %s", r.dateFrom, r.dateTo);
        centred(kArial10, line);
        top += height + 10;
        int shown = 0;
        for (const auto* d = ListFirstAs<TextRowRec>(rows[kDocuments]); d != nullptr; d = ListNextAs(d)) {
            // The counter is compared before it is raised: 16 documents all print, while with 17
            // the last one is replaced by the word break and the loop ends.
            if (shown++ == kDocumentLines) {
                centred(kArial10, "break");
                top += height + 5;
                break;
            }
            centred(kArial10, d->text);
            top += height + 5;
        }
        top += height + 50;
    }
    surface.SelectFont(fonts[kArial10]);
    StrPrintfTo(line, sizeof line, "%s\t %s\t %s\t %s\t", "KOL.", "NAZIV KOLONE", "JM", "KOLIČINA");
    PrintTabbedLine(surface, top, line);
    top += h + 5;
    surface.DrawLine(600, top, 2000, top);
    top += 5;
    surface.SelectPen(keptPen);
    y = top;
    // Integer division: a text height of 42 gives a gap of 4 and a line height of 46. RowsPerPage
    // needs this pitch and the final y, so it comes last.
    lineGap = h / 10;
    lineHeight = h + lineGap;
    rowsPerPage = CReportPage::RowsPerPage(pageHeight, y, lineHeight, 200);
    surface.SelectFont(kept);
}

void CRptKeub::PrintPage(print::Surface& surface, print::PrintInfo& info, int page) {
    // Header finds its block by info.currentPage and the table below by page, so both must name
    // the same page.
    Header(surface, info);
    const KeubCostCentreRec* block = BlockOfPage(page);
    // With three blocks, page 3 sets maxPage to 3. morePages is cleared only when really printing;
    // a preview leaves it as it was.
    if (block == nullptr || page >= static_cast<int>(blocks_.size())) {
        info.maxPage = page;
        if (!info.preview) {
            morePages = 0;
        }
    }
    if (block != nullptr) {
        const print::Pen keptPen = surface.SelectPen(pens[kPen1]);
        const print::Font keptFont = surface.SelectFont(fonts[kArial10]);
        int top = y;
        const BreadReportColumns& c = block->columns;
        // Prints the caption and amount of column n and moves top down one row. The number is
        // passed as text so that the closing sum can have a blank there.
        auto slot = [&](int n, const char* number) {
            StrPrintfTo(line, sizeof line, "%s\t %-22s\t KG\t %10.3f\t", number, c.captions[n], c.amounts[n]);
            PrintTabbedLine(surface, top, line);
            top += lineHeight;
        };
        auto rule = [&] {
            surface.DrawLine(600, top, 2000, top);
            top += 5;
        };
        char number[8];
        for (int n = 1; n <= 19; ++n) {
            // The product sum stands between two rules, one drawn before its row and one after it.
            if (n == kKeubProductSum) {
                rule();
            }
            StrPrintfTo(number, sizeof number, "%2d", n);
            slot(n, number);
            if (n == kKeubProductSum) {
                rule();
            }
        }
        rule();
        slot(kKeubComponentSum, " ");
        surface.SelectPen(pens[kPen4]);
        rule();
        y = top;
        surface.SelectFont(keptFont);
        surface.SelectPen(keptPen);
    }
    // maxPage is settled above, so this test has to come after it. In this class both branches end
    // in Footer.
    if (info.currentPage == info.maxPage) {
        LastFooter(surface, info);
    } else {
        PageFooter(surface, info);
    }
}

// Every cost-centre page carries the stamp and the signature place.
void CRptKeub::Footer(print::Surface& surface, print::PrintInfo& info) {
    // The stamp hangs below the table end that PrintPage left in y: with y 1000 and a line height
    // of 46 it is placed at 1470.
    const print::Font kept = surface.SelectFont(fonts[kArial7]);
    PrintStamp(surface, info, y + 10 + 10 * lineHeight, {1750, 1900, pageWidth - 50, 1965});
    surface.SelectFont(kept);
}

// clang-format off
void CRptKeub::PageFooter(print::Surface& surface, print::PrintInfo& info) { Footer(surface, info); }
void CRptKeub::LastFooter(print::Surface& surface, print::PrintInfo& info) { Footer(surface, info); }
// clang-format on

ReportCatalog KeubCatalog() {
    static const ReportCatalogRow rows[] = {
        {"002", 211, "CRptKeubDocument", &MakeReport<CRptKeubDocument>, nullptr},
        {"002", 213, "CRptKeubPeriod", &MakeReport<CRptKeubPeriod>, nullptr},
        {"002", 2131, "CRptKeubSummary", &MakeReport<CRptKeubSummary>, nullptr},
    };
    return rows;
}
