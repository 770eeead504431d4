#include "report/sales/period_totals.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "common/list.h"
#include "common/number.h"
#include "common/report_request.h"
#include "common/tax.h"
#include "common/text.h"
#include "db/receipt_records.h"
#include "report/page/report_state.h"
#include "report/sales/settlement_queries.h"
#include "report/sales/tests/sales_report_test.h"
#include "report/testing/page_runner.h"
#include "report/testing/sales_fixture.h"

namespace {

namespace print = platform::print;
using report::testing::ReportRun;
using salestest::Line;
using salestest::Payment;
using salestest::Receipt;

constexpr char kZak1[] = "ZAK240000001";
constexpr char kZak3[] = "ZAK240000003";

// Closing 1 of register 01: receipts 12, 13, 16 of OP1 and 14 of OP2. OP1 pays by C (2 and -2),
// G (10, 20 and a voided 3), K (5, and 6 of a 'K' tax kind), V (only a voided 4) and Z (0).
// clang-format off
const Receipt kReceipts[] = {
    {"00000012", "08:00:00"}, {"00000013", "09:15:00"}, {"00000014", "09:30:00", "OP2"}, {"00000016", "10:05:00"},
};
const Payment kPayments[] = {
    {"00000012", "G", 10}, {"00000012", "K", 5}, {"00000013", "G", 20}, {"00000014", "G", 7, "OP2"},
    {"00000016", "G", 3, "OP1", "S"}, {"00000013", "K", 6, "OP1", "", kZak1, "01", "K1"},
    {"00000013", "C", 2}, {"00000013", "C", -2}, {"00000016", "V", 4, "OP1", "S"}, {"00000016", "Z", 0},
    // Closing 3 holds only a voided payment.
    {"00000030", "G", 9, "OP1", "S", kZak3},
};
const Line kLines[] = {
    {"B1", "Art B1", 1, 2, 0, "NE", "TB", "P1", "", kZak1, "01", "OP1", "00000012"},
    {"B1", "Art B1", 2, 5, 0, "NE", "TB", "P1", "", kZak1, "01", "OP1", "00000012"},
    {"B2", "Art B2", 1, 7, 0, "NE", "TB", "P2", "", kZak1, "01", "OP2", "00000014"},
    {"C1", "Art C1", 1, 3, 0, "NE", "PR", "P1", "", kZak1, "01", "OP1", "00000016"},
};
// clang-format on

class PeriodTotalsTest : public salestest::SalesTest {
protected:
    void SetUp() override {
        salestest::SalesTest::SetUp();
        salestest::ResetRequest();
        ReportRequest& r = g_reportRequest;
        StrCopyBounded(r.param[3], "Ana");
        StrCopyBounded(r.param[4], "OP1");
        StrCopyBounded(r.param[6], "00:00:00");
        StrCopyBounded(r.param[7], "23:59:59");
    }
    void AddClosing() {
        for (const Receipt& h : kReceipts) {
            AddReceipt(h);
        }
        for (const Payment& p : kPayments) {
            AddPayment(p);
        }
        for (const Line& l : kLines) {
            AddLine(l);
        }
        AddHeader("glava_dokumenta", {kZak1, "05.03.2024", ""});
        Exec("UPDATE glava_dokumenta SET vri_maloprodaje = 57.5 WHERE broj_ulaza = 'ZAK240000001'");
    }
    std::unique_ptr<CRptPeriodTotals> Make(int code) {
        auto report = std::make_unique<CRptPeriodTotals>("14.12.2026", code);
        report->connection = &conn;
        return report;
    }
};

// The texts of the rows: those after the band's last caption and before the totals line.
std::string RowTexts(const print::RecordedPage& page, const char* lastCaption) {
    std::string out;
    bool inRows = false;
    for (const std::string& text : page.Texts()) {
        if (text.rfind("UKUPNO", 0) == 0 || text.rfind("Stranica:", 0) == 0) {
            break;
        }
        if (inRows) {
            out += (out.empty() ? "" : "|") + text;
        }
        inRows = inRows || text.rfind(lastCaption, 0) == 0;
    }
    return out;
}

std::string Totals(const char* format, double value) {
    char text[128];
    StrPrintfTo(text, sizeof text, format, "EUR", value);
    return text;
}

TEST_P(PeriodTotalsTest, RowsAndTotalsOfEachCode) {
    AddClosing();
    char hours[128];
    StrPrintfTo(hours, sizeof hours, "UKUPNO RAČUNA [%s]: %16d", "EUR", 4);
    const std::string sold = "UKUPNO PRODANO [%s]: %16.2f";
    const std::string oper = "UKUPNO ZA OPERATERA [%s]: %16.2f";
    struct Case {
        int code;
        const char* lastCaption;
        std::string rows;
        std::string totals;
        const char* title;
    };
    const Case cases[] = {
        {602, "Iznos", "1|PR|P1|3.00|2|TB|P1|12.00|3|TB|P2|7.00", Totals(sold.c_str(), 22),
         "DOKUMENTI: ZAK240000001 - ZAK240000001"},
        {612, "Iznos [EUR]", "1|PR|P1|3.00|2|TB|P1|12.00", Totals(sold.c_str(), 15),
         "DOKUMENTI: ZAK240000001 - ZAK240000001, OPER.: OP1 - Ana"},
        {603, "Iznos", "1|C|Kartica|0.00|2|G|Gotovina|37.00|3|K|Kartica|11.00|4|Z|Kartica|0.00",
         Totals(sold.c_str(), 48), "ISPIS PO NAČINIMA PLAĆANJA ZA PERIOD: 05.03.2024 - 05.03.2024"},
        {601, "Iznos", "1|ZAK240000001|05.03.2024|57.50", Totals(sold.c_str(), 57.5),
         "ISPIS PROMETA ZA PERIOD: 05.03.2024 - 05.03.2024"},
        {604, "Broj računa", "08|||1|09|||2|10|||1", hours, "ISPIS UČESTALOSTI RAČUNA ZA PERIOD: 05.03.2024 - 05.03.2024"},
        // A voided line counts and nets to 0 in its row but stays in the operator total; 'K' tax
        // lines count nowhere; Z sums to 0 on both sides and has no row.
        {611, "Iznos [EUR]", "Kartica|C|2|0.00|Gotovina|G|3|30.00|Kartica|K|1|5.00|Kartica|V|1|0.00",
         Totals(oper.c_str(), 42), "DOKUMENTI: ZAK240000001 - ZAK240000001, OPER.: OP1 - Ana"},
        {504, "Iznos [EUR]", "Kartica|C|2|0.00|Gotovina|G|3|30.00|Kartica|K|1|5.00|Kartica|V|1|0.00",
         Totals(oper.c_str(), 42), "ISPIS PO NAČINIMA PLAĆANJA ZA PERIOD: 00:00:00h - 23:59:59h"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        auto report = Make(c.code);
        const ReportRun run = report::testing::RunReport(*report);
        ASSERT_TRUE(run.prepared) << run.errorText;
        ASSERT_EQ(run.pages.size(), 1U);
        const print::RecordedPage& page = run.pages[0];
        EXPECT_EQ(RowTexts(page, c.lastCaption), c.rows);
        EXPECT_NE(page.FindText(c.totals), nullptr) << c.totals;
        EXPECT_NE(page.FindText(c.title), nullptr);
        EXPECT_NE(page.FindText("Broj blagajne: 01"), nullptr);
        EXPECT_NE(page.FindText("Pero"), nullptr);
        EXPECT_NE(page.FindText("Stranica: 1"), nullptr);
        EXPECT_NE(page.FindText("Potpis:____________________________"), nullptr);
    }
}

TEST_P(PeriodTotalsTest, NoDataTexts) {
    AddClosing();
    struct Case {
        const char* what;
        int code;
        std::function<void(ReportRequest&)> change;
        const char* text;
    };
    const Case cases[] = {
        {"voided lines only", 603, [](ReportRequest& r) { StrCopyBounded(r.key1, kZak3), StrCopyBounded(r.key2, kZak3); },
         "Ne postoje podaci !"},
        {"a range without sales", 602, [](ReportRequest& r) { StrCopyBounded(r.key1, "ZAK240000005"),
                                                               StrCopyBounded(r.key2, "ZAK240000009"); },
         "Ne postoje podaci !"},
        {"a window without the operator's receipts", 504, [](ReportRequest& r) { StrCopyBounded(r.param[6], "20:00:00"); },
         "Ne postoje računi za traženog operatera !"},
        {"an operator without lines", 611, [](ReportRequest& r) { StrCopyBounded(r.param[4], "OP9"); },
         "Ne postoje podaci !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ReportRequest saved = g_reportRequest;
        c.change(g_reportRequest);
        auto report = Make(c.code);
        const ReportRun run = report::testing::RunReport(*report);
        g_reportRequest = saved;
        EXPECT_FALSE(run.prepared);
        EXPECT_EQ(run.errorText, c.text);
        EXPECT_TRUE(run.pages.empty());
    }
}

// The operator's payment report prints what the payment lines give when they are summed one by one
// in the order of the line reader: over closings in which methods first occur at different places,
// codes differing only in case or by a trailing blank, voided lines ('S'; a small 's' is no void), tax
// kinds beginning with 'K' or 'k' (a blank before the K is none), lines without a tax kind, zero and
// negative amounts and the first line's description.
TEST_P(PeriodTotalsTest, OperatorPaymentsAsTheirLinesSumThem) {
    Exec("INSERT INTO iz_placanja_arhiva (sifra_blagajne, br_ulaz, broj_racuna, id_operater, operater_ime, sifra_np, "
         "opis_np, iznos, status, sifra_vrste_poreza) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
         "WHERE i < 700) SELECT CASE WHEN i % 23 = 0 THEN '02' ELSE '01' END, "
         "CASE WHEN i % 29 = 0 THEN 'zak24000000' ELSE 'ZAK24000000' END || CAST(7 - i % 7 AS TEXT), "
         "STRRIGHT('0000000' || CAST(i AS TEXT), 8), CASE i % 17 WHEN 0 THEN 'op1' WHEN 1 THEN 'OP2' WHEN 2 THEN 'OP1 ' ELSE 'OP1' END, "
         "'Ime ' || CAST(i AS TEXT), CASE WHEN i % 7 = 3 AND i % 5 = 0 THEN 'L' WHEN i % 6 = 1 THEN 'g' WHEN i % 6 = 2 "
         "THEN 'K' WHEN i % 6 = 3 THEN 'C' WHEN i % 6 = 4 THEN 'V' WHEN i % 6 = 5 THEN 'Z' ELSE 'G' END, "
         "'Opis ' || CAST(i AS TEXT), CASE WHEN i % 6 = 5 THEN 0 WHEN i % 6 = 4 THEN 2.5 ELSE (i % 13 - 4) * 1.25 END, "
         "CASE WHEN i % 6 = 4 OR i % 9 = 0 THEN 'S' WHEN i % 9 = 4 THEN 's' ELSE '' END, "
         "CASE i % 10 WHEN 0 THEN 'K1' WHEN 5 THEN 'k2' WHEN 3 THEN ' K' WHEN 7 THEN NULL WHEN 8 THEN '' ELSE 'P' END FROM n");
    struct Case {
        const char* what;
        const char* operatorCode;
        const char* first;
        const char* last;
    };
    const Case cases[] = {
        {"every closing", "OP1", "ZAK240000001", "ZAK240000007"},
        {"a part of them", "OP1", "ZAK240000003", "ZAK240000005"},
        {"another operator", "OP2", "ZAK240000001", "ZAK240000007"},
        {"the operator typed in small letters", "op1", "ZAK240000001", "ZAK240000007"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The lines summed one by one as they are read, as the report has always summed them.
        OwnedList lines;
        ASSERT_EQ(mirvex::QDbGetKonPerNp(&conn, lines.get(), "01", c.first, c.last, c.operatorCode, errmsg), 1)
            << errmsg;
        OwnedList sums;
        double total = 0;
        for (const auto* p = ListFirstAs<ReceiptPaymentRec>(lines.get()); p != nullptr; p = ListNextAs(p)) {
            if (p->sifra_vrste_poreza[0] != 'K' && p->sifra_vrste_poreza[0] != 'k') {
                total += p->iznos;
                TotalsByCodeAdd(sums.get(), p->sifra_np, p->opis_np, p->id_operater, p->operater_ime, p->iznos,
                                p->status, 1);
            }
        }
        std::string expected;
        int zeroRows = 0;
        for (const auto* r = ListFirstAs<TotalsByCodeRow>(sums.get()); r != nullptr; r = ListNextAs(r)) {
            if (r->positiveSum == 0 && r->negativeSum == 0) {
                ++zeroRows;
                continue;
            }
            char amount[32];
            StrPrintfTo(amount, sizeof amount, "%.2f", r->positiveSum + r->negativeSum);
            expected += std::string(expected.empty() ? "" : "|") + r->name + "|" + r->code + "|" +
                        NumberText(r->count) + "|" + amount;
        }
        ASSERT_GT(ListCount(sums.get()), 4);
        ASSERT_GT(zeroRows, 0);
        // The lines of a 'K' tax kind among the others give no row of their own, on either engine.
        OwnedList summed;
        ASSERT_EQ(mirvex::QDbSumKonPerNp(&conn, summed.get(), "01", c.first, c.last, c.operatorCode, errmsg), 1)
            << errmsg;
        int leftOut = 0;
        for (const auto* p = ListFirstAs<mirvex::OperatorPaymentSumRec>(summed.get()); p != nullptr;
             p = ListNextAs(p)) {
            leftOut += p->leftOut != 0 ? 1 : 0;
        }
        EXPECT_EQ(leftOut, 0);
        // Summed from the index that holds every column the sums read, not from the table's pages.
        EXPECT_THAT(PlanOf("kon_pernp_cursor"),
                    testing::HasSubstr(fake->engine() == sql::Engine::Sqlite
                                           ? "COVERING INDEX iz_placanja_arhiva_operater"
                                           : "Index Only Scan using iz_placanja_arhiva_operater"));

        StrCopyBounded(g_reportRequest.key1, c.first);
        StrCopyBounded(g_reportRequest.key2, c.last);
        StrCopyBounded(g_reportRequest.param[4], c.operatorCode);
        const int fetched = fake->Count(sql::FakeOp::Fetch, "kon_pernp_cursor");
        auto report = Make(611);
        const ReportRun run = report::testing::RunReport(*report);
        ASSERT_TRUE(run.prepared) << run.errorText;
        ASSERT_EQ(run.pages.size(), 1U);
        EXPECT_EQ(RowTexts(run.pages[0], "Iznos [EUR]"), expected);
        // The server sums: the report fetches a row per method and operator, not the lines.
        EXPECT_LE(fake->Count(sql::FakeOp::Fetch, "kon_pernp_cursor") - fetched, 2 * ListCount(sums.get()) + 2);
        EXPECT_NE(run.pages[0].FindText(Totals("UKUPNO ZA OPERATERA [%s]: %16.2f", total)), nullptr);
    }

    // Lines of a 'K' tax kind alone print an empty list, not "no data".
    Exec("DELETE FROM iz_placanja_arhiva WHERE id_operater = 'OP2' AND COALESCE(substr(sifra_vrste_poreza, 1, 1), '') "
         "<> 'K'");
    StrCopyBounded(g_reportRequest.param[4], "OP2");
    auto report = Make(611);
    const ReportRun run = report::testing::RunReport(*report);
    ASSERT_TRUE(run.prepared) << run.errorText;
    ASSERT_EQ(run.pages.size(), 1U);
    EXPECT_EQ(RowTexts(run.pages[0], "Iznos [EUR]"), "");
    EXPECT_NE(run.pages[0].FindText(Totals("UKUPNO ZA OPERATERA [%s]: %16.2f", 0)), nullptr);
    ASSERT_EQ(ListCount(report->rows[1]), 1) << "one row stands for the lines left out";
    EXPECT_NE(ListFirstAs<mirvex::OperatorPaymentSumRec>(report->rows[1])->leftOut, 0);
}

// One row short of a full page ends between 2700 and 3100: 612 keeps its last footer on the page,
// 602 moves it to a page of its own.
TEST_P(PeriodTotalsTest, PageLimitOfTheOperatorReports) {
    AddLine({"A0", "Art", 1, 1, 0, "NE", "TB", "S000", "", kZak1, "01", "OP1", "00000012"});
    auto probe = Make(612);
    report::testing::RunReport(*probe);
    const int perPage = probe->rowsPerPage;
    ASSERT_GT(perPage, 2);
    for (int i = 1; i < perPage - 1; ++i) {
        char subgroup[16];
        StrPrintfTo(subgroup, sizeof subgroup, "S%03d", i);
        AddLine({"A0", "Art", 1, 1, 0, "NE", "TB", subgroup, "", kZak1, "01", "OP1", "00000012"});
    }
    auto oper = Make(612);
    const ReportRun kept = report::testing::RunReport(*oper);
    ASSERT_EQ(kept.pages.size(), 1U);
    const print::Operation* last = kept.pages[0].FindTexts("S0").back();
    EXPECT_GE(last->y1 + oper->lineHeight, 2700);
    EXPECT_LT(last->y1 + oper->lineHeight, 3100);
    EXPECT_NE(kept.pages[0].FindText(Totals("UKUPNO PRODANO [%s]: %16.2f", perPage - 1)), nullptr);

    auto all = Make(602);
    const ReportRun moved = report::testing::RunReport(*all);
    ASSERT_EQ(moved.pages.size(), 2U);
    EXPECT_TRUE(moved.pages[1].FindTexts("S0").empty());
    EXPECT_NE(moved.pages[1].FindText("Potpis:____________________________"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Engines, PeriodTotalsTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
