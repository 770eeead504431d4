#pragma once
// The fixture of the stock report tests: the sales fixture's database, a cleared request of
// register 01 (final, currency EUR) and a report run on the recording surface.

#include <cstring>
#include <memory>
#include <string>

#include "common/report_request.h"
#include "common/text.h"
#include "report/page/report_state.h"
#include "report/testing/page_runner.h"
#include "report/testing/sales_fixture.h"

namespace stocktest {

class StockReportTest : public salestest::SalesTest {
protected:
    void SetUp() override {
        salestest::SalesTest::SetUp();
        std::memset(&g_reportRequest, 0, sizeof g_reportRequest);
        StrCopyBounded(g_reportRequest.finalFlag, "T");
        StrCopyBounded(g_reportRequest.param[10], "01");  // line 21
        StrCopyBounded(DefaultCurrency, "EUR");
    }
    template <class Report>
    report::testing::ReportRun Run() {
        auto report = std::make_unique<Report>("14.12.2026");
        report->connection = &conn;
        return report::testing::RunReport(*report);
    }
};

// The texts after the caption `after` up to the first one beginning with `until`, "|"-separated.
inline std::string TextsBetween(const platform::print::RecordedPage& page, const char* after, const char* until) {
    std::string out;
    bool in = false;
    for (const std::string& text : page.Texts()) {
        if (!in) {
            in = text == after;
        } else if (text.starts_with(until)) {
            break;
        } else {
            out += (out.empty() ? "" : "|") + text;
        }
    }
    return out;
}

// The first text of the page containing `part`, or "".
inline std::string TextWith(const platform::print::RecordedPage& page, const char* part) {
    for (const std::string& text : page.Texts()) {
        if (text.find(part) != std::string::npos) {
            return text;
        }
    }
    return "";
}

}  // namespace stocktest
