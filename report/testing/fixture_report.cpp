/*
 * Gives tests a report whose behaviour they dictate and a catalogue that leads to it. A test fills
 * the setup held by NextFixtureReport, a catalogue row builds the report, and the printed pages
 * then add their numbers to PrintedFixturePages. This state sits in function-local statics, so it
 * lasts as long as the process and carries over from one test to the next until a test sets it
 * back.
 */
#include "report/testing/fixture_report.h"

#include <cstdio>

#include "common/db_access.h"
#include "common/report_request.h"
#include "common/text.h"

namespace report::testing {

FixtureReportSetup& NextFixtureReport() {
    static FixtureReportSetup setup;
    return setup;
}

std::vector<int>& PrintedFixturePages() {
    static std::vector<int> pages;
    return pages;
}

int& FixturePosPrintouts() {
    static int count = 0;
    return count;
}

bool& FixturePosWritten() {
    static bool written = true;
    return written;
}

// The setup is copied here, so a change made through NextFixtureReport after construction reaches
// only reports built later.
CRptFixture::CRptFixture(const char* date) : setup_(NextFixtureReport()) {
    rowsPerPage = 0;
    morePages = 1;
    SetLandscape(setup_.landscape);
    StrCopyBounded(dateText, date != nullptr ? date : "");
    firstRowOfPage = 0;
}

bool CRptFixture::Prepare(char* errorText, size_t errorSize) {
    if (!setup_.readSql.empty()) {
        int32_t value = 0;
        char dbError[kErrMsgSize] = "";
        const dbaccess::RowSpec spec{.name = "CRptFixture",
                                     .sql = setup_.readSql.c_str(),
                                     .errorText = "Error reading fixture_cursor :\n %s",
                                     .trace = false};
        // A failed read answers with the database's message and leaves prepareText and
        // prepareResult unused.
        if (dbaccess::ReadRow(spec, {sql::Out(value)}, {}, dbError, dbaccess::NoRow::Fails) == 0) {
            StrCopyBounded(errorText, errorSize, dbError);
            return false;
        }
    }
    StrCopyBounded(errorText, errorSize, setup_.prepareText);
    return setup_.prepareResult;
}

void CRptFixture::PrintPage(platform::print::Surface& surface, platform::print::PrintInfo& info, int page) {
    PrintedFixturePages().push_back(page);
    PrintCommonHeader(surface, info, 300);
    std::snprintf(line, sizeof line, "Stranica %d od %d", page, setup_.pages);
    surface.SelectFont(fonts[kArial10]);
    surface.DrawText(300, y + 100, line);
    std::snprintf(line, sizeof line, "Razdoblje %s - %s", g_reportRequest.dateFrom, g_reportRequest.dateTo);
    surface.DrawText(300, y + 200, line);
    // With pages = 3, pages 1 and 2 skip this block; page 3 sets maxPage to 3 and, outside a
    // preview, clears morePages. In a preview only maxPage marks the end.
    if (page >= setup_.pages) {
        info.maxPage = page;
        if (!info.preview) {
            morePages = 0;
        }
    }
}

namespace {

int CountPosPrintout() {
    ++FixturePosPrintouts();
    return FixturePosWritten() ? 1 : 0;
}

const ReportCatalogRow kRows[] = {
    {"002", 7001, "CRptFixture", &MakeReport<CRptFixture>, nullptr},
    {"002", 7002, "PosPrintFixture", nullptr, &CountPosPrintout},
};

}  // namespace

ReportCatalog FixtureCatalog() { return kRows; }

}  // namespace report::testing
