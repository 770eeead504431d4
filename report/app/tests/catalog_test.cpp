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

// Codes of every family: the report or printout each names, and the orientation it prints in.
TEST(ReportCodes, CodesOfEveryFamilyNameTheirReport) {
    const struct {
        int code;
        const char* name;
        ReportKind kind;
    } cases[] = {
        {1, "CRptGoodsReceiptCalc", ReportKind::Landscape},
        {3, "PosPrintChargeReceipt", ReportKind::PosPrintout},
        {13, "CRptPurchaseVatRecapDoc25", ReportKind::Landscape},
        {101, "CRptPurchaseBook", ReportKind::Portrait},
        {165, "CRptWholesaleVatRecapIntCust0", ReportKind::Landscape},
        {214, "PosPrintKeubPeriod", ReportKind::PosPrintout},
        {218, "CRptDeliveryNote", ReportKind::Portrait},
        {370, "CRptKrmCardGoods", ReportKind::Portrait},
        {451, "CRptComponentUsageRecap", ReportKind::Landscape},
        {503, "CRptItemsByCostCentre", ReportKind::Portrait},
        {600, "CRptRetailSalesRecap", ReportKind::Portrait},
        {701, "CRptDailyTaxes", ReportKind::Portrait},
        {5005, "CRptEntryPriceChange", ReportKind::Landscape},
        {50081, "CRptRetailStockLastPrice", ReportKind::Landscape},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const KnownReportCode* known = FindKnownReportCode(c.code);
        ASSERT_NE(known, nullptr);
        EXPECT_STREQ(known->name, c.name);
        EXPECT_EQ(known->kind, c.kind);
    }
}

// Every row of the catalogue is a report or a POS printout, one row per codes, and a report starts
// on the page of its orientation with pages to print.
TEST(MirvexCatalog, EveryRowIsAReportOrAPrintout) {
    std::set<std::pair<std::string, int>> seen;
    for (const ReportCatalogRow& row : MirvexCatalog()) {
        SCOPED_TRACE(std::string(row.program) + " " + NumberText(row.code));
        EXPECT_TRUE(seen.insert({row.program, row.code}).second) << "one row per codes";
        ASSERT_STREQ(row.program, "002");
        EXPECT_NE(row.makeReport == nullptr, row.posPrintout == nullptr) << "a report or a printout";
        if (row.makeReport == nullptr) {
            continue;
        }
        std::unique_ptr<CReportBase> report = row.makeReport("14.12.2026");
        const bool landscape = report->landscape != 0;
        EXPECT_EQ(report->pageWidth, landscape ? 3200 : 2300);
        EXPECT_EQ(report->pageHeight, landscape ? 2300 : 3200);
        EXPECT_EQ(report->morePages, 1);
        EXPECT_EQ(report->rowsPerPage, 0);
    }
}

}  // namespace
