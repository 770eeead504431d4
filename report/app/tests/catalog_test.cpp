#include "common/number.h"
#include "report/app/catalog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "report/app/report_codes.h"
#include "report/page/report_base.h"

namespace {

TEST(ReportCodes, TheTableOfCodesIsWhole) {
    int a4 = 0;
    int pos = 0;
    std::set<std::string> classes;
    int previous = 0;
    for (const KnownReportCode& known : KnownReportCodes()) {
        EXPECT_GT(known.code, previous) << "codes ascend, each once";
        previous = known.code;
        if (known.kind == ReportKind::PosPrintout) {
            ++pos;
            EXPECT_EQ(std::string(known.name).rfind("PosPrint", 0), 0u) << known.code;
        } else {
            ++a4;
            classes.insert(known.name);
            EXPECT_EQ(std::string(known.name).rfind("CRpt", 0), 0u) << known.code;
        }
        EXPECT_EQ(FindKnownReportCode(known.code), &known);
    }
    EXPECT_EQ(a4, 104);
    EXPECT_EQ(pos, 11);
    EXPECT_EQ(classes.size(), 103u);
    ASSERT_NE(FindKnownReportCode(500), nullptr);
    ASSERT_NE(FindKnownReportCode(5001), nullptr);
    EXPECT_STREQ(FindKnownReportCode(500)->name, "CRptRetailPriceChange");
    EXPECT_STREQ(FindKnownReportCode(5001)->name, "CRptRetailPriceChange");
    EXPECT_EQ(FindKnownReportCode(451)->kind, ReportKind::Landscape);
    EXPECT_EQ(FindKnownReportCode(603)->kind, ReportKind::Portrait);
    EXPECT_EQ(FindKnownReportCode(999), nullptr);
}

// Every report the program prints is the one the table names, in the table's orientation, and
// a report starts with pages to print.
TEST(MirvexCatalog, EveryRowIsTheReportTheTableNames) {
    std::set<std::pair<std::string, int>> seen;
    for (const ReportCatalogRow& row : MirvexCatalog()) {
        SCOPED_TRACE(std::string(row.program) + " " + NumberText(row.code));
        EXPECT_TRUE(seen.insert({row.program, row.code}).second) << "one row per codes";
        ASSERT_STREQ(row.program, "002");
        const KnownReportCode* known = FindKnownReportCode(row.code);
        ASSERT_NE(known, nullptr);
        EXPECT_STREQ(row.name, known->name);
        if (known->kind == ReportKind::PosPrintout) {
            EXPECT_EQ(row.makeReport, nullptr);
            EXPECT_NE(row.posPrintout, nullptr);
            continue;
        }
        ASSERT_NE(row.makeReport, nullptr);
        EXPECT_EQ(row.posPrintout, nullptr);
        std::unique_ptr<CReportBase> report = row.makeReport("14.12.2026");
        const bool landscape = known->kind == ReportKind::Landscape;
        EXPECT_EQ(report->landscape, landscape ? 1 : 0);
        EXPECT_EQ(report->pageWidth, landscape ? 3200 : 2300);
        EXPECT_EQ(report->pageHeight, landscape ? 2300 : 3200);
        EXPECT_EQ(report->morePages, 1);
        EXPECT_EQ(report->rowsPerPage, 0);
    }
}

}  // namespace
