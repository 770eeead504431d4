// Every A4 report of the catalogue drawn with the longest values its request's fields allow: no two
// texts of a page run into each other or past the page, and its title is there whole.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/number.h"
#include "common/report_request.h"
#include "common/text.h"
#include "platform/print/recording_surface.h"
#include "report/app/catalog.h"
#include "report/page/report_base.h"
#include "report/testing/page_runner.h"

namespace {

namespace print = platform::print;

// n characters of wide letters, a Croatian one among them.
std::string Wide(size_t n) {
    std::string text;
    for (size_t i = 0; i < n; ++i) {
        text += i % 3 == 0 ? "Š" : "W";
    }
    return text;
}

// The request as the main program writes it, each field at the length of what fills it: the firm's
// lines as long as their settings hold, a cost centre's code and description, an operator's name, a
// document number, the other lines at a partner name's length and the latest dates.
void FillLongestRequest() {
    std::memset(&g_reportRequest, 0, sizeof g_reportRequest);
    ReportRequest& r = g_reportRequest;
    StrCopyBounded(r.programCode, "002");
    StrCopyBounded(r.dateFrom, "28.12.2026");
    StrCopyBounded(r.dateTo, "31.12.2026");
    StrCopyBounded(r.key1, Wide(20));
    StrCopyBounded(r.key2, Wide(10));
    StrCopyBounded(r.title, Wide(63));
    // Lines 11 to 21 carry codes, names and numbers: each at a partner name's 40 characters.
    for (auto& param : r.param) {
        StrCopyBounded(param, Wide(40));
    }
    StrCopyBounded(r.operatorName, Wide(40));
    StrCopyBounded(r.operatorId, "8888888888");
    StrCopyBounded(r.serverDate, "31.12.2026");
    StrCopyBounded(r.costCentre, "8888888888");
    StrCopyBounded(r.costCentreName, Wide(69));
    StrCopyBounded(r.firmCode, "8888888888");
    StrCopyBounded(r.firmName, Wide(255));
    StrCopyBounded(r.firmLine2, Wide(255));
    StrCopyBounded(r.finalFlag, "N");
}

TEST(ReportLayout, NoTextOfAnyReportRunsIntoAnotherWithTheLongestRequest) {
    for (const ReportCatalogRow& row : MirvexCatalog()) {
        if (row.makeReport == nullptr) {
            continue;
        }
        SCOPED_TRACE(std::string(row.name) + " " + NumberText(row.code));
        FillLongestRequest();
        StrCopyBounded(g_reportRequest.reportCode, NumberText(row.code));
        std::unique_ptr<CReportBase> report = row.makeReport("31.12.2026");
        print::RecordingSurface surface(report->landscape != 0 ? print::Orientation::Landscape
                                                               : print::Orientation::Portrait);
        std::string error;
        print::PrintInfo info;
        info.currentPage = 1;
        ASSERT_TRUE(surface.StartPage(error));
        report->PrepareFonts(surface, info);
        // The page of a report without rows: its header, titles and last footer.
        report->PrintPage(surface, info, 1);
        ASSERT_TRUE(surface.EndPage(error));
        const print::RecordedPage& page = surface.Pages().back();
        EXPECT_FALSE(page.OpsOfKind(print::OpKind::Text).empty());
        for (const std::string& collision : report::testing::CollidingTexts(page, report->pageWidth)) {
            ADD_FAILURE() << collision;
        }
    }
}

}  // namespace
