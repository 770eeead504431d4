/*
 * Runs the item sales lists over one small set of sale lines and compares what they print or
 * refuse. SetUp resets the global request, presets operator OP1 and inserts kLines and kReceipts;
 * a test then changes request fields, and Run gives the report the connection and returns its
 * recorded pages. The lists differ by code, by the filter chosen from the request fields or by
 * cost centre grouping. Some tests read the report object after the run, so it has to outlive Run.
 * The cost centre layout tests delete the preset lines first, because they depend on exact
 * contents.
 */
#include "common/number.h"
#include "report/sales/items_sold.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "common/report_request.h"
#include "common/text.h"
#include "report/page/report_formulas.h"
#include "report/page/report_state.h"
#include "report/sales/tests/sales_report_test.h"
#include "report/testing/page_runner.h"
#include "report/testing/sales_fixture.h"

namespace {

namespace print = platform::print;
using report::testing::ReportRun;
using salestest::Line;
using salestest::Receipt;
using salestest::RowTexts;

constexpr char kZak1[] = "ZAK240000001";
constexpr char kZak2[] = "ZAK240000002";

// Register 01, closing 1: A1 of group TB/P1 on price list C1 (2 @ 5 and 1 @ 2 by OP1), B1 of TU/P2
// (1 @ 4 by OP2), a sale and its return of Z1 (1 @ 5, -1 @ 4), returns of R1 (-2 @ 3), the
// package article PK and the KEUB article KE. Closing 2 sells A1 once more.
// clang-format off
const Line kLines[] = {
    {"A1", "Art A1", 2, 5, 0, "NE", "TB", "P1", "C1", kZak1, "01", "OP1", "00000012"},
    {"A1", "Art A1", 1, 2, 0, "NE", "TB", "P1", "C1", kZak1, "01", "OP1", "00000013"},
    {"B1", "Usluga B1", 1, 4, 0, "NE", "TU", "P2", "C2", kZak1, "01", "OP2", "00000014"},
    {"Z1", "Art Z1", 1, 5, 0, "NE", "PR", "P1", "C2", kZak1, "01", "OP1", "00000013"},
    {"Z1", "Art Z1", -1, 4, 0, "NE", "PR", "P1", "C2", kZak1, "01", "OP1", "00000016"},
    {"R1", "Art R1", -2, 3, 0, "NE", "PR", "P1", "C2", kZak1, "01", "OP1", "00000016"},
    {"PK", "Paket", 1, 9, 0, "DA", "PR", "P1", "C2", kZak1, "01", "OP1", "00000016"},
    {"KE", "Keub", 1, 8, 150, "NE", "PR", "P1", "C2", kZak1, "01", "OP1", "00000016"},
    {"A1", "Art A1", 1, 5, 0, "NE", "TB", "P1", "C1", kZak2, "01", "OP1", "00000020"},
};
// The times decide the 07:00:00 to 09:20:00 window of list 505: receipts 12 (08:00:00) and 13
// (09:15:00) fall inside, 14 (09:30:00) and 16 (10:05:00) outside.
const Receipt kReceipts[] = {
    {"00000012", "08:00:00"}, {"00000013", "09:15:00"}, {"00000014", "09:30:00", "OP2"}, {"00000016", "10:05:00"},
};
// clang-format on

class ItemsSoldTest : public salestest::SalesTest {
  protected:
    void SetUp() override {
        salestest::SalesTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        salestest::ResetRequest("06.03.2024");
        StrCopyBounded(g_reportRequest.param[3], "Ana");
        StrCopyBounded(g_reportRequest.param[4], "OP1");
        for (const Line& l : kLines) {
            AddLine(l);
        }
        for (const Receipt& h : kReceipts) {
            AddReceipt(h);
        }
    }
    template <class Report>
    ReportRun Run(Report& report) {
        report.connection = &conn;
        return report::testing::RunReport(report);
    }
    // A call such as Run(c.code) would also match the template; C++ prefers the plain function
    // when both fit equally. The report is destroyed on return, so this overload suits tests that
    // need only the recorded pages.
    ReportRun Run(int code) {
        auto report = std::make_unique<CRptItemsSold>("14.12.2026", code);
        return Run(*report);
    }
};

std::string SoldTotal(double value) {
    char text[96];
    StrPrintfTo(text, sizeof text, "UKUPNO PRODANO [%s]: %16.2f", "EUR", value);
    return text;
}

TEST_P(ItemsSoldTest, ListsOfEachCode) {
    struct Case {
        int code;
        std::function<void(ReportRequest&)> change;
        const char* title;
        const char* second;
        std::string rows;
        double total;
    };
    // Except in list 505, lines are summed by article and the price is value divided by quantity:
    // A1 in closing 1 is 2 * 5 + 1 * 2 = 12 over 3, so 4.00, and with closing 2 it is 17 over 4,
    // so 4.25. List 614 ends at 12 - 6 + 0 = 6. List 607 shows B1 of OP2 although the request
    // names OP1, so that field does not narrow it.
    const Case cases[] = {
        // Z1 cancels out: quantity 0, its price the plain sum of quantity times price, no value.
        {614,
         {},
         "MATERIJALNI ISPIS ZA PERIOD: 05.03.2024 - 06.03.2024",
         "DOKUMENTI: ZAK240000001 - ZAK240000001, OPER.: OP1-Ana",
         "A1|Art A1|3.000|4.00|12.00|R1|Art R1|-2.000|3.00|-6.00|Z1|Art Z1|0.000|1.00|0.00",
         6},
        {606, [](ReportRequest& r) { StrCopyBounded(r.key2, kZak2); },
         "MATERIJALAN ISPIS TRGOVAČKE ROBE ZA PERIOD: 05.03.2024 - 06.03.2024",
         "DOKUMENTI: ZAK240000001 - ZAK240000002", "A1|Art A1|4.000|4.25|17.00", 17},
        {607,
         {},
         "ISPIS IZLAZA USLUGE ZA PERIOD: 05.03.2024 - 06.03.2024",
         "DOKUMENTI: ZAK240000001 - ZAK240000001",
         "B1|Usluga B1|1.000|4.00|4.00",
         4},
        // Every line of the operator's receipts 12 to 13 on its own, by article code and price.
        {505,
         [](ReportRequest& r) {
             StrCopyBounded(r.param[6], "07:00:00");
             StrCopyBounded(r.param[7], "09:20:00");
         },
         "ISPIS MATERIJALAN ZA PERIOD: 07:00:00h - 09:20:00h",
         "DOKUMENT: ZAK240000001, ZA OPERATERA: OP1 - Ana",
         "A1|Art A1|1.000|2.00|2.00|A1|Art A1|2.000|5.00|10.00|Z1|Art Z1|1.000|5.00|5.00", 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The request is global, so it is saved here and put back at the end of the case; key2 set
        // for 606 would otherwise carry over into 607.
        const ReportRequest saved = g_reportRequest;
        if (c.change) {
            c.change(g_reportRequest);
        }
        const ReportRun run = Run(c.code);
        ASSERT_TRUE(run.prepared) << run.errorText;
        ASSERT_EQ(run.pages.size(), 1U);
        const print::RecordedPage& page = run.pages[0];
        EXPECT_EQ(RowTexts(page, "Iznos", "UKUPNO PRODANO"), c.rows);
        EXPECT_NE(page.FindText(c.title), nullptr) << c.title;
        EXPECT_NE(page.FindText(c.second), nullptr) << c.second;
        EXPECT_NE(page.FindText(SoldTotal(c.total)), nullptr);
        EXPECT_NE(page.FindText("Broj blagajne: 01"), nullptr);
        EXPECT_NE(page.FindText("Datum: 14.12.2026"), nullptr);
        EXPECT_NE(page.FindText("Količina"), nullptr);
        g_reportRequest = saved;
    }
}

// The title of the option chosen, also where it is too wide to be drawn.
struct FilteredTitle : CRptItemsFiltered {
    FilteredTitle() : CRptItemsFiltered("14.12.2026") {}
    std::string Title() const {
        char title[512];
        FormatTitle(title, sizeof title);
        return title;
    }
};

// Many equal lines whose values add up to a half cent: summed as floating numbers they end just
// below it (1001 x 1.5 x 1.33 = 1996.995 adds up to 1996.99499999995), which printed a cent short.
TEST_P(ItemsSoldTest, HalfCentSumsOfManyLinesPrintAsTheProgramRoundsThem) {
    struct Article {
        const char* code;
        const char* qty;
        const char* price;
        double value;  // 1001 x qty x price
    };
    const Article articles[] = {
        {"H1", "1.5", "1.33", 1996.995}, {"H2", "1.5", "1.83", 2747.745}, {"H3", "0.7", "2.85", 1996.995}};
    // Adds the articles after rounding each: with half cents rounded up 1997.00 + 2747.75 +
    // 1997.00 = 6741.75, whereas the unrounded values add up to 6741.735.
    double total = 0;
    for (const Article& a : articles) {
        // One statement makes 1001 lines per article, i running from 1 to 1001. The receipt number
        // is the last eight characters of seven zeros and i, so 1 gives 00000001 and 1001 gives
        // 00001001. Register 02 keeps these lines apart from kLines, which belong to register 01.
        Exec(std::string("INSERT INTO stavke_dokumenata (sifra_blagajne, broj_ulaza, broj_racuna, sifra_operatera, "
                         "sifra_robe, roba, sif_gr, sif_pod, ima_normativ, aktivna, kolicina, prodajna, "
                         "jedinica_mjere) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE "
                         "i < 1001) SELECT '02', 'ZAK240000001', STRRIGHT('0000000' || CAST(i AS TEXT), 8), 'OP1', '") +
             a.code + "', 'Art', 'TB', 'P1', 'NE', 0, " + a.qty + ", " + a.price + ", 'kom' FROM n");
        total += RoundDec(a.value, 2);
    }
    StrCopyBounded(g_reportRequest.param[2], "02");
    CRptItemsFiltered report("14.12.2026");
    const ReportRun run = Run(report);
    ASSERT_TRUE(run.prepared) << run.errorText;
    // The 3003 lines must have come down to one row per article; being fatal, the check also keeps
    // articles[i] in range below.
    ASSERT_EQ(ListCount(report.rows[0]), 3);
    size_t i = 0;
    for (const auto* r = ListFirstAs<ReportItemRec>(report.rows[0]); r != nullptr; r = ListNextAs(r), ++i) {
        EXPECT_STREQ(r->sifra_robe, articles[i].code);
        // Both sides go through FormatFixed with two decimals, so the printed cents are compared
        // and not two doubles that may differ in their last bits.
        EXPECT_EQ(FormatFixed(ReportFormulaBlock::CalcRetailValue(*r), 2, 0), FormatFixed(articles[i].value, 2, 0))
            << r->sifra_robe;
    }
    ASSERT_FALSE(run.pages.empty());
    EXPECT_NE(run.pages.back().FindText(SoldTotal(total)), nullptr) << SoldTotal(total);
}

// The cases show which field wins: l15 set to 1 beats the rest, then l16, then the article code in
// l20, and only then the combinations of l17, l18 and l19. A 0 or blanks count as not set, and
// trailing blanks and line breaks are cut, so a typed A1 with a line break still selects A1. PK
// and KE belong to group PR too, but appear only under options 1 and 2.
TEST_P(ItemsSoldTest, FilterChoiceAndTitle) {
    struct Case {
        const char* l15;
        const char* l16;
        const char* l17;
        const char* l18;
        const char* l19;
        const char* l20;
        int option;
        const char* title;  // "" when nothing is found
        const char* rows;
    };
    constexpr char kDates[] = " ZA PERIOD: 05.03.2024 - 06.03.2024";
    // clang-format off
    const Case cases[] = {
        {"1", "1", "TB", "P1", "C1", "A1", 1, "MATERIJALNI ISPIS PAKETNI ARTIKLI", "PK"},
        {"0", "1", "TB", "", "", "A1", 2, "MATERIJALNI ISPIS ARTIKLI KEUB-a", "KE"},
        {"", "", "TB", "P1", "C1", "A1 \r\n", 3, "MATERIJALNI ISPIS ŠIFRA = A1", "A1"},
        {"", "", "TB", "P1", "C1\r\n", "   ", 4, "ISPIS GRUPA = TB, PODGRUPA = P1, POMOČNA = C1", "A1"},
        {"", "", "TB", "P1", "", "", 5, "ISPIS GRUPA = TB, PODGRUPA = P1", "A1"},
        {"", "", "TB ", "  ", "C1", "", 6, "ISPIS GRUPA = TB, POMOČNA = C1", "A1"},
        {"", "", "", "P2", "C2", "", 7, "ISPIS PODGRUPA = P2, POMOČNA = C2", "B1"},
        {"", "", "PR", "", "", "", 8, "ISPIS GRUPA = PR", "R1|Z1"},
        {"", "", "", "P2", "", "", 9, "ISPIS PODGRUPA = P2", "B1"},
        {"", "", "", "", "C1", "", 10, "ISPIS POMOČNA = C1", "A1"},
        {"0", "0", " ", "", "", "", 11, "MATERIJALNI ISPIS", "A1|B1|R1|Z1"},
        // A typed value is a value, never a part of the statement.
        {"", "", "TB' OR '1'='1", "", "", "", 8, "", ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        ReportRequest& r = g_reportRequest;
        const char* values[] = {c.l15, c.l16, c.l17, c.l18, c.l19, c.l20};
        // l15 to l20 go to param[4] to param[9]; the first of them overwrites the OP1 that SetUp
        // had put into param[4].
        for (int i = 0; i < 6; ++i) {
            StrCopyBounded(r.param[4 + i], values[i]);
        }
        FilteredTitle report;
        const ReportRun run = Run(report);
        // Checked before the refusal branch, because the option is chosen even when the query
        // finds nothing, as in the last case with option 8.
        EXPECT_EQ(report.filter, c.option);
        if (c.title[0] == '\0') {
            EXPECT_FALSE(run.prepared);
            EXPECT_EQ(run.errorText, "Ne postoje podaci !");
            continue;
        }
        ASSERT_TRUE(run.prepared) << run.errorText;
        EXPECT_EQ(report.Title(), std::string(c.title) + kDates);
        std::string codes;
        for (const auto* row = ListFirstAs<ReportItemRec>(report.rows[0]); row != nullptr;
             row = ListNextAs(row)) {
            codes += std::string(codes.empty() ? "" : "|") + row->sifra_robe;
        }
        EXPECT_EQ(codes, c.rows);
    }
}

// The refusals have different causes: no receipt between 20:00:00 and 21:00:00, an operator OP9
// without lines, and a closing that has no lines. Only list 505 answers with the text about the
// operator.
TEST_P(ItemsSoldTest, NoDataTexts) {
    struct Case {
        int code;
        std::function<void(ReportRequest&)> change;
        const char* text;
    };
    const Case cases[] = {
        {505,
         [](ReportRequest& r) {
             StrCopyBounded(r.param[6], "20:00:00"), StrCopyBounded(r.param[7], "21:00:00");
         },
         "Ne postoje računi za traženog operatera !"},
        {614, [](ReportRequest& r) { StrCopyBounded(r.param[4], "OP9"); }, "Ne postoje podaci !"},
        {503, [](ReportRequest& r) { StrCopyBounded(r.key1, "ZAK240000009"); }, "Ne postoje podaci !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const ReportRequest saved = g_reportRequest;
        c.change(g_reportRequest);
        std::unique_ptr<CRptItemsSold> report;
        if (c.code == 503) {
            report = std::make_unique<CRptItemsByCostCentre>("14.12.2026");
        } else {
            report = std::make_unique<CRptItemsSold>("14.12.2026", c.code);
        }
        const ReportRun run = Run(*report);
        g_reportRequest = saved;
        EXPECT_FALSE(run.prepared);
        EXPECT_EQ(run.errorText, c.text);
    }
}

// Two cost centres: each with its heading (the description cut to 40 characters, or empty), double
// rule, items, rule and subtotal; the last footer carries their sum.
TEST_P(ItemsSoldTest, CostCentreGroups) {
    // SetUp has already inserted kLines, which would otherwise enter the groups and sums.
    Exec("DELETE FROM stavke_dokumenata");
    // The description has 41 characters, of which the X must not be printed. MT2 gets no row here,
    // which gives the heading without a description.
    Exec("INSERT INTO mjesto_troska (sifra, opis) VALUES ('MT1', '" + std::string(40, 'k') + "X')");
    AddLine({"A1", "Art A1", 2, 5, 0, "NE", "TB", "P1", "", kZak1, "01", "OP1", "00000012", "", 25, "MT1"});
    AddLine({"B1", "Art B1", 1, 4, 0, "NE", "TB", "P2", "", kZak1, "01", "OP1", "00000012", "", 25, "MT1"});
    AddLine({"R1", "Art R1", -1, 3, 0, "NE", "PR", "P1", "", kZak1, "01", "OP1", "00000012", "", 25, "MT2"});
    CRptItemsByCostCentre report("14.12.2026");
    const ReportRun run = Run(report);
    ASSERT_TRUE(run.prepared) << run.errorText;
    ASSERT_EQ(run.pages.size(), 1U);
    const print::RecordedPage& page = run.pages[0];
    // The subtotals are 10 + 4 = 14.00 for MT1 and -3.00 for the return in MT2, and the footer
    // adds them up to 11.00.
    EXPECT_EQ(RowTexts(page, "Iznos", "UKUPNO PRODANO"),
              "MT1|" + std::string(40, 'k') +
                  "|A1|Art A1|2.000|5.00|10.00|B1|Art B1|1.000|4.00|4.00|UKUPNO PO MT-u:|14.00|"
                  "MT2|R1|Art R1|-1.000|3.00|-3.00|UKUPNO PO MT-u:|-3.00");
    EXPECT_NE(page.FindText(SoldTotal(11)), nullptr);
    EXPECT_NE(page.FindText("MATERIJALNI ISPIS PO MJESTU TROŠKA "), nullptr);
    EXPECT_NE(page.FindText("DOKUMENT: ZAK240000001 - 05.03.2024"), nullptr);
    // Double rule under each heading, one rule above each subtotal.
    int thin = 0;
    for (const print::Operation* op : page.OpsOfKind(print::OpKind::Line)) {
        // Pens of other widths are left out. Two groups with two lines under the heading and one
        // above the subtotal give 2 * 3 = 6.
        thin += op->pen.width == 1 ? 1 : 0;
    }
    EXPECT_EQ(thin, 6);
}

// A page whose budget ends on the rule above the subtotal: the subtotal opens the next page.
TEST_P(ItemsSoldTest, CostCentrePageEndsOnARule) {
    Exec("DELETE FROM stavke_dokumenata");
    AddLine({"A000", "Art", 1, 1, 0, "NE", "TB", "P1", "", kZak1, "01", "OP1", "00000012"});
    // A first run with one line serves only to learn rowsPerPage, which the number of lines to
    // insert depends on.
    CRptItemsByCostCentre probe("14.12.2026");
    Run(probe);
    const int perPage = probe.rowsPerPage;
    // A000 and the loop together make perPage - 3 items. If a page held 50 rows, there would be 47
    // items: 1 + 1 + 47 + 1 = 50, and the subtotal would no longer fit.
    ASSERT_GT(perPage, 5);
    // Heading, double rule, perPage - 3 items, rule: exactly one page.
    for (int i = 1; i < perPage - 3; ++i) {
        char code[16];
        StrPrintfTo(code, sizeof code, "A%03d", i);
        AddLine({code, "Art", 1, 1, 0, "NE", "TB", "P1", "", kZak1, "01", "OP1", "00000012"});
    }
    CRptItemsByCostCentre report("14.12.2026");
    const ReportRun run = Run(report);
    ASSERT_EQ(run.pages.size(), 2U);
    EXPECT_TRUE(run.pages[0].FindTexts("UKUPNO PO MT-u:").empty());
    // An item is worth 1.00, so the subtotal equals the item count; the search from position 0
    // requires it to be the first text of the rows.
    EXPECT_EQ(RowTexts(run.pages[1], "Iznos", "UKUPNO PRODANO")
                  .rfind("UKUPNO PO MT-u:|" + NumberText(perPage - 3) + ".00", 0),
              0U)
        << RowTexts(run.pages[1], "Iznos", "UKUPNO PRODANO");
    EXPECT_NE(run.pages[1].FindText(SoldTotal(perPage - 3)), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Engines, ItemsSoldTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
