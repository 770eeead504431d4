/*
 * Holds the catalogue to a table of codes written by hand. The first test checks the table alone,
 * for order, name prefixes and totals, so that the comparison in the second rests on a whole
 * record. The second walks the table, removes each matched row from a map of the catalogue and
 * reports what is left over, which covers both directions. The third uses no table: it checks the
 * form of the rows and the starting state of the reports they make. The tests share only constant
 * data and can run in any order.
 */
#include "common/number.h"
#include "report/app/catalog.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "report/page/report_base.h"

namespace {

// Kept apart from ReportKind in report_codes.h, so the record does not lean on code that is itself
// derived from the catalogue.
enum class Kind { Portrait, Landscape, PosPrintout };

// The report codes of the report program "002", written out on their own rather than read off the
// catalogue: the report class that prints each code on A4 and the orientation it sets, or the POS
// printout that writes it to POS printer I. The catalogue is held to this record.
struct KnownCode {
    int code;
    // Compared as text with the name in the catalogue row. Its prefix has to agree with the kind:
    // PosPrint for a printout, CRpt for an A4 report.
    const char* name;
    // For an A4 report this is checked against the orientation of a report really made, not
    // against anything written in the catalogue row.
    Kind kind;
};

// The order is by number, so 5008 stands before 50081 and 1201 comes after 800. A new catalogue
// row needs a line here and a higher total in the first test. A new code for a class already
// listed raises the A4 total but not the number of classes.
constexpr KnownCode kKnownCodes[] = {
    {1, "CRptGoodsReceiptCalc", Kind::Landscape},
    {2, "CRptPkvReceipt", Kind::Portrait},
    {3, "PosPrintChargeReceipt", Kind::PosPrintout},
    {10, "CRptPurchaseVatRecapDoc0", Kind::Landscape},
    {11, "CRptPurchaseVatRecapDoc5", Kind::Landscape},
    {12, "CRptPurchaseVatRecapDoc10", Kind::Landscape},
    {13, "CRptPurchaseVatRecapDoc25", Kind::Landscape},
    {14, "CRptPurchaseVatRecapInt0", Kind::Landscape},
    {15, "CRptPurchaseVatRecapInt5", Kind::Landscape},
    {16, "CRptPurchaseVatRecapInt10", Kind::Landscape},
    {17, "CRptPurchaseVatRecapInt25", Kind::Landscape},
    {18, "CRptPurchaseVatRecapDoc13", Kind::Landscape},
    {19, "CRptPurchaseVatRecapInt13", Kind::Landscape},
    {101, "CRptPurchaseBook", Kind::Portrait},
    {102, "CRptPurchaseBookPartial", Kind::Portrait},
    {103, "PosPrintRetailChargeList", Kind::PosPrintout},
    {104, "PosPrintRetailChargeListPeriod", Kind::PosPrintout},
    {120, "CRptOutputInvoiceBook", Kind::Portrait},
    {121, "CRptWholesalePriceChange", Kind::Landscape},
    {122, "CRptWholesaleRetailStorno", Kind::Landscape},
    {123, "CRptWholesaleRetailDischarge", Kind::Landscape},
    {140, "CRptWholesaleVatRecap0", Kind::Landscape},
    {141, "CRptWholesaleVatRecap5", Kind::Landscape},
    {142, "CRptWholesaleVatRecap10", Kind::Landscape},
    {143, "CRptWholesaleVatRecap25", Kind::Landscape},
    {145, "CRptWholesaleVatRecapInt0", Kind::Landscape},
    {146, "CRptWholesaleVatRecapInt5", Kind::Landscape},
    {147, "CRptWholesaleVatRecapInt10", Kind::Landscape},
    {148, "CRptWholesaleVatRecapInt25", Kind::Landscape},
    {160, "CRptWholesaleVatRecapCust0", Kind::Landscape},
    {161, "CRptWholesaleVatRecapCust5", Kind::Landscape},
    {162, "CRptWholesaleVatRecapCust10", Kind::Landscape},
    {163, "CRptWholesaleVatRecapCust25", Kind::Landscape},
    {165, "CRptWholesaleVatRecapIntCust0", Kind::Landscape},
    {166, "CRptWholesaleVatRecapIntCust5", Kind::Landscape},
    {167, "CRptWholesaleVatRecapIntCust10", Kind::Landscape},
    {168, "CRptWholesaleVatRecapIntCust25", Kind::Landscape},
    {201, "CRptProductionOrder", Kind::Portrait},
    {202, "CRptOrderComponents", Kind::Portrait},
    {203, "CRptOrderItemsPeriod", Kind::Portrait},
    {204, "CRptOrderComponentsPeriod", Kind::Portrait},
    {205, "CRptOrderItemsByCustomer", Kind::Portrait},
    {206, "CRptOrderComponentsByCustomer", Kind::Portrait},
    {207, "PosPrintOrderItems", Kind::PosPrintout},
    {208, "PosPrintOrderComponents", Kind::PosPrintout},
    {209, "PosPrintOrderItemsPeriod", Kind::PosPrintout},
    {210, "PosPrintOrderComponentsPeriod", Kind::PosPrintout},
    {211, "CRptKeubDocument", Kind::Portrait},
    {212, "PosPrintKeubDocument", Kind::PosPrintout},
    {213, "CRptKeubPeriod", Kind::Portrait},
    {214, "PosPrintKeubPeriod", Kind::PosPrintout},
    {215, "CRptPkvCharge", Kind::Portrait},
    {216, "CRptPkvReturn", Kind::Portrait},
    {217, "CRptPkvWholesaleIssue", Kind::Portrait},
    {218, "CRptDeliveryNote", Kind::Portrait},
    {219, "CRptDeliveryNoteBlank", Kind::Portrait},
    {220, "CRptRetailChargeCalc", Kind::Portrait},
    {221, "CRptRetailReturnCalc", Kind::Portrait},
    {222, "CRptWholesaleIssueCalc", Kind::Portrait},
    {223, "CRptDeliveryNoteCalc", Kind::Portrait},
    {224, "CRptProductCostList", Kind::Portrait},
    {225, "CRptPkvChargePeriod", Kind::Portrait},
    {226, "CRptPkvReturnPeriod", Kind::Portrait},
    {227, "CRptPkvWholesaleIssuePeriod", Kind::Portrait},
    {228, "CRptDeliveryNotePeriod", Kind::Portrait},
    {230, "CRptPostedOrders", Kind::Portrait},
    {231, "CRptPostedOrdersByCustomer", Kind::Portrait},
    {250, "CRptComponentStock", Kind::Portrait},
    {251, "PosPrintComponentStock", Kind::PosPrintout},
    {350, "CRptTradeGoodsStock", Kind::Portrait},
    {351, "PosPrintGoodsStock", Kind::PosPrintout},
    {360, "CRptMaterialCard", Kind::Portrait},
    {370, "CRptKrmCardGoods", Kind::Portrait},
    {400, "CRptProductCost", Kind::Portrait},
    {450, "CRptKrmCardComponent", Kind::Portrait},
    {451, "CRptComponentUsageRecap", Kind::Landscape},
    {500, "CRptRetailPriceChange", Kind::Landscape},
    {501, "CRptPaymentsByCostCentre", Kind::Portrait},
    {502, "CRptPaymentsOperByCostCentre", Kind::Portrait},
    {503, "CRptItemsByCostCentre", Kind::Portrait},
    {504, "CRptPaymentsByOperShift", Kind::Portrait},
    {505, "CRptItemsByOperShift", Kind::Portrait},
    {600, "CRptRetailSalesRecap", Kind::Portrait},
    {601, "CRptTurnover", Kind::Portrait},
    {602, "CRptSalesByGroup", Kind::Portrait},
    {603, "CRptSalesByPayment", Kind::Portrait},
    {604, "CRptReceiptFrequency", Kind::Portrait},
    {605, "CRptItemsFiltered", Kind::Portrait},
    {606, "CRptTradeGoodsSold", Kind::Portrait},
    {607, "CRptServicesSold", Kind::Portrait},
    {608, "CRptProductsSold", Kind::Portrait},
    {609, "CRptComponentUsage", Kind::Portrait},
    {610, "CRptTaxes", Kind::Portrait},
    {611, "CRptPaymentsByOper", Kind::Portrait},
    {612, "CRptSalesByGroupOper", Kind::Portrait},
    {614, "CRptItemsByOper", Kind::Portrait},
    {620, "CRptCustomerReceipts", Kind::Portrait},
    {621, "CRptCustomerReceiptsOne", Kind::Portrait},
    {622, "CRptCustomerReceiptsByPayment", Kind::Portrait},
    {700, "CRptDailyTurnover", Kind::Portrait},
    {701, "CRptDailyTaxes", Kind::Portrait},
    {800, "CRptOperators", Kind::Portrait},
    {1201, "CRptOutputInvoicesByCustomer", Kind::Portrait},
    {1202, "CRptOutputInvoiceServices", Kind::Portrait},
    {2131, "CRptKeubSummary", Kind::Portrait},
    {2151, "CRptPkvChargeByPrice", Kind::Portrait},
    {2201, "CRptManualOrderCalc", Kind::Portrait},
    {2202, "CRptWholesaleOutputCalc", Kind::Portrait},
    {2204, "CRptWholesaleCalc", Kind::Portrait},
    {3501, "CRptTradeGoodsStockPlu", Kind::Portrait},
    {5001, "CRptRetailPriceChange", Kind::Landscape},
    {5005, "CRptEntryPriceChange", Kind::Landscape},
    {5008, "CRptYearLevelling", Kind::Landscape},
    {50081, "CRptRetailStockLastPrice", Kind::Landscape},
    {50082, "CRptRetailStockAvgPrice", Kind::Landscape},
};

// The record itself: ascending codes, 104 on A4 made by 103 report classes (500 and 5001 share
// one), and 11 POS printouts.
TEST(ReportCodes, TheRecordOfCodesIsWhole) {
    int a4 = 0;
    int pos = 0;
    // A set keeps each name once, so a class name copied by mistake onto another code shows up as
    // a size below the expected one.
    std::set<std::string> classes;
    int previous = 0;
    for (const KnownCode& known : kKnownCodes) {
        SCOPED_TRACE(known.code);
        // Strictly greater catches both a swapped pair and a repeated code: a second 500 fails as
        // 500 > 500. Starting from 0 also makes the first code positive.
        EXPECT_GT(known.code, previous) << "codes ascend, each once";
        previous = known.code;
        const std::string name = known.name;
        if (known.kind == Kind::PosPrintout) {
            ++pos;
            // rfind with position 0 can match only at the start of the name, so it returns 0 for
            // the right prefix and npos otherwise.
            EXPECT_EQ(name.rfind("PosPrint", 0), 0u);
        } else {
            ++a4;
            classes.insert(name);
            EXPECT_EQ(name.rfind("CRpt", 0), 0u);
        }
    }
    // The order check cannot notice a line that was dropped from the table, since the remaining
    // codes still ascend. These totals do.
    EXPECT_EQ(a4, 104);
    EXPECT_EQ(pos, 11);
    EXPECT_EQ(classes.size(), 103u);
}

// Every code of the record is a row of the catalogue that makes the report the record names, in
// its orientation, or runs its POS printout; and the catalogue has no row the record lacks.
TEST(ReportCodes, TheCatalogueMakesEveryCodeAsTheRecordSays) {
    // The map holds addresses of catalogue rows and is used after the loop that fills it, so the
    // rows must outlive that loop.
    std::map<int, const ReportCatalogRow*> rows;
    for (const ReportCatalogRow& row : MirvexCatalog()) {
        // emplace keeps the first row of a code and ignores a later one, so a code given twice is
        // not noticed here; the last test looks for that.
        rows.emplace(row.code, &row);
    }
    for (const KnownCode& known : kKnownCodes) {
        SCOPED_TRACE(known.code);
        const auto found = rows.find(known.code);
        // ASSERT rather than EXPECT, because the next line dereferences the iterator. A missing
        // code therefore ends the test, and the codes after it are not compared.
        ASSERT_NE(found, rows.end());
        const ReportCatalogRow& row = *found->second;
        EXPECT_STREQ(row.name, known.name);
        if (known.kind == Kind::PosPrintout) {
            EXPECT_EQ(row.makeReport, nullptr);
            EXPECT_NE(row.posPrintout, nullptr);
        } else {
            // This too must stop the test, as makeReport is called two lines below.
            ASSERT_NE(row.makeReport, nullptr);
            EXPECT_EQ(row.posPrintout, nullptr);
            // The orientation is known only once a report is constructed. The report is a
            // temporary that is gone after this statement, and just the flag is kept.
            const bool landscape = row.makeReport("14.12.2026")->landscape != 0;
            EXPECT_EQ(landscape ? Kind::Landscape : Kind::Portrait, known.kind);
        }
        // Erased last, since this makes the iterator invalid. What stays in the map after the loop
        // is a row that the table does not name.
        rows.erase(found);
    }
    for (const auto& [code, row] : rows) {
        ADD_FAILURE() << "a catalogue row outside the record: " << code << " " << row->name;
    }
}

// Every row of the catalogue is a report or a POS printout, one row per codes, and a report starts
// on the page of its orientation with pages to print.
TEST(MirvexCatalog, EveryRowIsAReportOrAPrintout) {
    std::set<std::pair<std::string, int>> seen;
    for (const ReportCatalogRow& row : MirvexCatalog()) {
        SCOPED_TRACE(std::string(row.program) + " " + NumberText(row.code));
        // insert returns false in second when the pair is already there, so the failure appears at
        // the later of two rows with the same program and code.
        EXPECT_TRUE(seen.insert({row.program, row.code}).second) << "one row per codes";
        ASSERT_STREQ(row.program, "002");
        // Exactly one of the two pointers must be set. Both null compares true with true and both
        // set compares false with false, and either way the check fails.
        EXPECT_NE(row.makeReport == nullptr, row.posPrintout == nullptr) << "a report or a printout";
        // A POS printout has no report object, so there is no page to look at.
        if (row.makeReport == nullptr) {
            continue;
        }
        std::unique_ptr<CReportBase> report = row.makeReport("14.12.2026");
        const bool landscape = report->landscape != 0;
        // The two orientations swap the same two sides: landscape is 3200 wide and 2300 high,
        // portrait 2300 wide and 3200 high. A class that sets its flag without the matching page
        // size fails here.
        EXPECT_EQ(report->pageWidth, landscape ? 3200 : 2300);
        EXPECT_EQ(report->pageHeight, landscape ? 2300 : 3200);
        // Only the construction has run at this point, so these are the values a report holds
        // before any printing: morePages is already 1 and rowsPerPage still 0.
        EXPECT_EQ(report->morePages, 1);
        EXPECT_EQ(report->rowsPerPage, 0);
    }
}

}  // namespace
