#include "report/page/report_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "common/report_request.h"
#include "common/text.h"
#include "platform/paths/paths.h"
#include "report/testing/page_runner.h"

namespace fs = std::filesystem;
namespace print = platform::print;
using report::testing::ReportRun;
using report::testing::RunReport;

namespace {

// Rows are ints; a 0 is neither printed nor counted. The header ends at a chosen y.
struct ProbeSetup {
    int rows = 1;
    int bandBottom = 700;
    bool landscape = false;
    int32_t pageLimit = 2700;
    Pitch pitch = Pitch::B;
    std::vector<int> values;  // instead of 1..rows when given

    ProbeSetup& Rows(int n) { rows = n; return *this; }
    ProbeSetup& Band(int bottom) { bandBottom = bottom; return *this; }
    ProbeSetup& Landscape() { landscape = true; return *this; }
    ProbeSetup& Limit(int32_t limit) { pageLimit = limit; return *this; }
    ProbeSetup& WithPitch(Pitch p) { pitch = p; return *this; }
    ProbeSetup& Values(std::vector<int> v) { values = std::move(v); return *this; }
    ProbeSetup& Footer(FooterShape shape) { footer = shape; return *this; }
    ProbeSetup& TotalsLines(int n) { totalsLines = n; return *this; }
    FooterShape footer = FooterShape::Sales;
    int totalsLines = 1;  // the last footer's totals, one under another
};

class CRptProbe : public CReportPage {
public:
    explicit CRptProbe(const ProbeSetup& setup) : CReportPage("14.12.2026", setup.landscape), setup_(setup) {
        pageLimit = setup.pageLimit;
        footer = setup.footer;
        totalsText = "UKUPNO: 1";
    }
    bool Prepare(char* errorText, size_t errorSize) override {
        std::vector<int> values = setup_.values;
        if (values.empty()) {
            for (int i = 1; i <= setup_.rows; ++i) {
                values.push_back(i);
            }
        }
        for (int v : values) {
            ListAppendCopy(rows[0], &v, sizeof v);
        }
        if (NoRows(0, kNoDataText, errorText, errorSize)) {
            return false;
        }
        tabs[0] = {500, 0};
        tabs[1] = {2000, 1};
        return true;
    }

protected:
    void Header(print::Surface& surface, print::PrintInfo&) override {
        surface.SelectFont(fonts[kArialBold8]);
        surface.DrawText(300, 200, "HEAD");
        y = setup_.bandBottom;
        SetPitch(surface, setup_.pitch);
    }
    void FormatRow(const void* row, int number) override {
        StrPrintfTo(line, sizeof line, "R%d \t %d", *ListItemAs<int>(row), number);
    }
    bool SkipsRow(const void* row) const override { return *ListItemAs<int>(row) == 0; }
    void PrintTotals(print::Surface& surface, int top) override {
        for (int i = 0; i < setup_.totalsLines; ++i) {
            CReportPage::PrintTotals(surface, top + i * 45);
        }
    }

private:
    ProbeSetup setup_;
};

class ReportPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/brovan_report_page_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        PathsSetRoot(root_);
        PathsSetProgramFolder(root_);
        std::memset(&g_reportRequest, 0, sizeof g_reportRequest);
        StrCopyBounded(g_reportRequest.finalFlag, "T");
    }
    void TearDown() override {
        PathsSetRoot({});
        PathsSetProgramFolder({});
        fs::remove_all(root_);
    }
    std::string root_;
};

int RowsOn(const print::RecordedPage& page) {
    int n = 0;
    for (const std::string& text : page.Texts()) {
        n += text.size() > 1 && text[0] == 'R' && text[1] >= '0' && text[1] <= '9' ? 1 : 0;
    }
    return n;
}

bool HasLastFooter(const print::RecordedPage& page) {
    return page.FindTexts("Potpis:").size() == 1 && page.FindText("UKUPNO: 1") != nullptr;
}

// Arial 10 pt rows on the recording surface are 45 high; pitch B advances by 45.
TEST_F(ReportPageTest, PagingTable) {
    struct Case {
        const char* what;
        ProbeSetup setup;
        std::vector<int> rowsPerPage;  // rows drawn on each page; the last page has the last footer
    };
    const Case cases[] = {
        // (3200 - 700 - 200) / 45 = 51 rows fill page 1; page 2 holds the header and last footer.
        {"exact fill", ProbeSetup().Rows(51), {51, 0}},
        {"one row", ProbeSetup().Rows(1), {1}},
        // (3200 - 899 - 200) / 45 = 46; 40 rows end at 899 + 1800 = 2699, 2700 with the band at 900.
        {"ends at 2699", ProbeSetup().Rows(40).Band(899), {40}},
        {"ends at 2700", ProbeSetup().Rows(40).Band(900), {40, 0}},
        {"limit 3100 keeps 2950", ProbeSetup().Rows(50).Limit(3100), {50}},
        {"limit 2700 moves 2950", ProbeSetup().Rows(50), {50, 0}},
        // (2300 - 300 - 200) / 45 = 40 rows per landscape page; the limit is never reached.
        {"landscape", ProbeSetup().Rows(100).Band(300).Landscape(), {40, 40, 20}},
        {"skipped rows not counted", ProbeSetup().Values({0, 1, 0, 2, 3}), {3}},
        // A header below the page: one row per page, then a page without rows ends the report.
        {"one-row floor", ProbeSetup().Rows(3).Band(3100), {1, 1, 1, 0}},
        // 39 landscape rows end at 2055: six lines of totals from 2075 would pass the page's foot,
        // a single one stays; 30 rows leave room for six.
        {"totals past the foot move on", ProbeSetup().Rows(39).Band(300).Landscape().TotalsLines(6), {39, 0}},
        {"one totals line stays", ProbeSetup().Rows(39).Band(300).Landscape(), {39}},
        {"totals with room stay", ProbeSetup().Rows(30).Band(300).Landscape().TotalsLines(6), {30}},
        // Totals taller than any page: a page of their own, then the report ends.
        {"totals taller than a page", ProbeSetup().Rows(39).Band(300).Landscape().TotalsLines(60), {39, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRptProbe report(c.setup);
        const ReportRun run = RunReport(report);
        ASSERT_TRUE(run.prepared);
        ASSERT_EQ(run.pages.size(), c.rowsPerPage.size());
        EXPECT_EQ(run.morePages, 0);
        for (size_t i = 0; i < run.pages.size(); ++i) {
            const print::RecordedPage& page = run.pages[i];
            EXPECT_EQ(RowsOn(page), c.rowsPerPage[i]) << "page " << i + 1;
            EXPECT_NE(page.FindText("HEAD"), nullptr);
            EXPECT_NE(page.FindText(CReportPage::PageText(static_cast<int>(i) + 1)), nullptr);
            EXPECT_EQ(HasLastFooter(page), i + 1 == run.pages.size()) << "page " << i + 1;
        }
    }
}

TEST_F(ReportPageTest, RowNumbersRunOverPages) {
    CRptProbe report(ProbeSetup().Rows(60));
    const ReportRun run = RunReport(report);
    ASSERT_EQ(run.pages.size(), 2U);
    EXPECT_NE(run.pages[1].FindText("R52"), nullptr);
    EXPECT_NE(run.pages[1].FindText("52"), nullptr);
    EXPECT_EQ(run.pages[1].FindText("R51"), nullptr);
}

TEST_F(ReportPageTest, PitchAndRowsPerPage) {
    EXPECT_EQ(CReportPage::RowsPerPage(3200, 700, 30, 200), 76);
    EXPECT_EQ(CReportPage::RowsPerPage(3200, 3100, 45, 200), 1);
    EXPECT_EQ(CReportPage::RowsPerPage(3200, 700, 0, 200), 1);
    // A row font of 7.2 pt is 27 + 6 = 33 high on the recording surface: pattern A gives gap 3,
    // advance 36, (3200 - 700 - 200) / 36 = 63 rows; pattern B gives 33 and 69 rows.
    for (Pitch pitch : {Pitch::A, Pitch::B}) {
        CRptProbe report(ProbeSetup().Rows(1).WithPitch(pitch));
        print::RecordingSurface surface;
        std::string error;
        print::PrintInfo info;
        ASSERT_TRUE(surface.StartPage(error));
        report.PrepareFonts(surface, info);
        report.fonts[kArial10] = print::Font{"Arial", 72};
        report.y = 700;
        report.SetPitch(surface, pitch);
        EXPECT_EQ(report.lineGap, pitch == Pitch::A ? 3 : 0);
        EXPECT_EQ(report.lineHeight, pitch == Pitch::A ? 36 : 33);
        EXPECT_EQ(report.rowsPerPage, pitch == Pitch::A ? 63 : 69);
    }
}

TEST_F(ReportPageTest, PreviewPageDrawnTwiceIsTheSameAndKeepsContinuing) {
    CRptProbe report(ProbeSetup().Rows(60));
    const ReportRun run = RunReport(report, true);
    ASSERT_EQ(run.pages.size(), 2U);
    EXPECT_EQ(run.maxPage, 2);
    EXPECT_EQ(run.morePages, 1);
    for (int page : {1, 2, 1}) {
        print::PrintInfo info;
        info.preview = true;
        info.maxPage = run.maxPage;
        info.currentPage = page;
        const print::RecordedPage again = report::testing::DrawPageAgain(report, info);
        EXPECT_EQ(print::FormatPage(again), print::FormatPage(run.pages[static_cast<size_t>(page - 1)]));
        EXPECT_EQ(report.morePages, 1);
    }
}

// Rows end at 700 + 2 x 45 = 790 on the last page; where each shape puts its rule and texts.
TEST_F(ReportPageTest, FooterShapes) {
    StrCopyBounded(g_reportRequest.operatorName, "Pero");
    struct Case {
        FooterShape shape;
        print::Rect rule;
        const char* totalsText;
        int totalsRight;
        int pageTextY;
        const char* lastText;
    };
    // Stamp: operator line at 800, rows advance 45: M.P. at 800 + 3 x 45, the rule 45 lower.
    const Case cases[] = {
        {FooterShape::Sales, {495, 800, 2005, 800}, "UKUPNO: 1", 2000, 3050, "Potpis:____________________________"},
        {FooterShape::Signature, {300, 800, 2300, 800}, "UKUPNO: 1", 2000, 3050, "Potpis:____________________________"},
        {FooterShape::Stamp, {300, 795, 2300, 795}, "UKUPNO: 1", 2300, 3150, "Odgovorna osoba"},
    };
    for (const Case& c : cases) {
        CRptProbe report(ProbeSetup().Rows(2).Footer(c.shape));
        const ReportRun run = RunReport(report);
        ASSERT_EQ(run.pages.size(), 1U);
        const print::RecordedPage& page = run.pages[0];
        const std::vector<const print::Operation*> lines = page.OpsOfKind(print::OpKind::Line);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ((print::Rect{lines[0]->x1, lines[0]->y1, lines[0]->x2, lines[0]->y2}), c.rule);
        ASSERT_NE(page.FindText(c.totalsText), nullptr);
        EXPECT_EQ(page.FindText(c.totalsText)->box.right, c.totalsRight);
        ASSERT_NE(page.FindText("Stranica: 1"), nullptr);
        EXPECT_EQ(page.FindText("Stranica: 1")->y1, c.pageTextY);
        EXPECT_NE(page.FindText(c.lastText), nullptr);
        if (c.shape == FooterShape::Stamp) {
            EXPECT_NE(page.FindText("Operater: Pero"), nullptr);
            ASSERT_NE(page.FindText("M.P."), nullptr);
            EXPECT_EQ(page.FindText("M.P.")->y1, 800 + 3 * 45);
        }
    }
}

TEST_F(ReportPageTest, NoRowsGivesTheNoDataText) {
    CRptProbe report(ProbeSetup().Rows(0));
    const ReportRun run = RunReport(report);
    EXPECT_FALSE(run.prepared);
    EXPECT_EQ(run.errorText, "Ne postoje podaci !");
    EXPECT_TRUE(run.pages.empty());
}

// A row format keeps a blank in every field, so an empty value still takes its stop.
TEST_F(ReportPageTest, BlankFieldsKeepTheirColumnsAndWideTitlesAdvance) {
    CRptProbe report(ProbeSetup{});
    print::RecordingSurface surface;
    std::string error;
    print::PrintInfo info;
    ASSERT_TRUE(surface.StartPage(error));
    report.PrepareFonts(surface, info);
    for (int i = 0; i < 4; ++i) {
        report.tabs[static_cast<size_t>(i)] = {500 + 500 * i, 0};
    }
    StrPrintfTo(report.line, sizeof report.line, "%d \t %s\t %s\t %15.2f", 1, "", "P1", 2.5);
    report.PrintTabbedLine(surface, 100, report.line);
    // Adjacent tabs are one separator: "X" takes the second stop.
    StrPrintfTo(report.line, sizeof report.line, "%s\t\t%s", "W", "X");
    report.PrintTabbedLine(surface, 200, report.line);
    // Arial Bold 12 pt: 45 + 10 = 55 high; the header advances by 55 + 11 and by 55 + 5.
    int top = 300;
    report.PrintTitle(surface, std::string(200, 'T').c_str(), top);
    EXPECT_EQ(top, 366);
    report.PrintTitle(surface, "KRATKO", top, kPortraitTitleRight, 10);
    EXPECT_EQ(top, 426);
    ASSERT_TRUE(surface.EndPage(error));
    const print::RecordedPage& page = surface.Pages().back();
    ASSERT_NE(page.FindText("P1"), nullptr);
    EXPECT_EQ(page.FindText("P1")->x1, 1500);
    ASSERT_NE(page.FindText("2.50"), nullptr);
    EXPECT_EQ(page.FindText("2.50")->x1, 2000);
    ASSERT_NE(page.FindText("X"), nullptr);
    EXPECT_EQ(page.FindText("X")->x1, 1000);
    // The wide title is drawn whole, smaller, inside its band.
    const print::Operation* wide = page.FindText(std::string(200, 'T'));
    ASSERT_NE(wide, nullptr);
    EXPECT_GE(wide->box.left, 305);
    EXPECT_LE(wide->box.right, kPortraitTitleRight);
    EXPECT_NE(page.FindText("KRATKO"), nullptr);
}

}  // namespace
