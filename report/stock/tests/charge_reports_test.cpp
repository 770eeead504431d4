/*
 * Checks the printed charge, return and wholesale-issue lists, by document and by period, and the
 * lists of posted orders. A test stores rows in the database, fills the global g_reportRequest
 * with a number, dates or a series, runs a report and compares the texts recorded from its page.
 * The request is the channel between test and report, so it has to be filled before the run. The
 * charge lists are fed with item lines and the posted orders with document headers; the fixture
 * for the latter derives from the former and reuses its period helper.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "common/report_request.h"
#include "common/text.h"
#include "db/doc_header.h"
#include "report/page/report_state.h"
#include "report/stock/charge_documents.h"
#include "report/stock/posted_orders.h"
#include "report/stock/tests/stock_report_fixture.h"
#include "report/testing/page_runner.h"

namespace {

namespace print = platform::print;
using report::testing::ReportRun;
using salestest::Line;

// Cuts out the table body: the rows lie between the last column caption and the "Operater:" text,
// and come back as cells joined by '|'. A list without rows gives an empty string.
std::string RowTexts(const print::RecordedPage& page, const char* lastCaption) {
    return stocktest::TextsBetween(page, lastCaption, "Operater:");
}

class ChargeReportsTest : public stocktest::StockReportTest {
protected:
    void SetUp() override {
        stocktest::StockReportTest::SetUp();
        // ExpectListed looks for this same text on the page, so the two have to change together.
        StrCopyBounded(g_reportRequest.param[5], "Zaduženje");  // line 16
    }
    // Selects one document. Its date travels in dateTo, the field that also ends a period, and the
    // titles print it after "DAT:".
    void Document(const char* number, const char* date) {
        StrCopyBounded(g_reportRequest.key1, number);
        StrCopyBounded(g_reportRequest.dateTo, date);
    }
    // Both days belong to the period: with 02.03. to 04.03., orders dated on either of these days
    // are listed.
    void Period(const char* first, const char* last) {
        StrCopyBounded(g_reportRequest.dateFrom, first);
        StrCopyBounded(g_reportRequest.dateTo, last);
    }
    // One expected list. The report is held as a pointer to an instantiation of the Run template,
    // so a single table can mix report classes that share no variable type.
    struct Listed {
        ReportRun (ChargeReportsTest::*run)();
        const char* title;
        const char* rows;
        const char* total;
    };
    // The report's title, rows and total line, its one page closed by the M.P. footer.
    void ExpectListed(const Listed& c) {
        SCOPED_TRACE(c.title);
        const ReportRun run = (this->*c.run)();
        // A failed ASSERT leaves this helper but not the calling test, whose loop goes on with the
        // next report. It also keeps pages[0] below from being read when there is no page.
        ASSERT_TRUE(run.prepared) << run.errorText;
        ASSERT_EQ(run.pages.size(), 1U);
        const print::RecordedPage& page = run.pages[0];
        EXPECT_NE(page.FindText(c.title), nullptr);
        EXPECT_NE(page.FindText("Zaduženje"), nullptr);
        EXPECT_EQ(RowTexts(page, "VRIJEDNOST"), c.rows);
        // The amount is right-aligned in 14 columns: "1.60" has 4 characters and gets 10 spaces
        // before it. A total in the table must not exceed 14 characters, because the unsigned
        // subtraction would wrap.
        EXPECT_EQ(stocktest::TextWith(page, "PRODAJNA VRIJEDNOST"),
                  "PRODAJNA VRIJEDNOST (EUR): " + std::string(14 - std::strlen(c.total), ' ') + c.total);
        EXPECT_NE(page.FindText("M.P."), nullptr);
    }
};

TEST_P(ChargeReportsTest, OneDocumentByKind) {
    // A charge at two prices, a returned line, a line issued to wholesale, an article summing to 0,
    // and lines the lists never show (trade goods, recipe articles).
    for (const Line& l : {Line{"A1", "Kava", 2, 1.10}, Line{"A1", "Kava", 1, 1.40}, Line{"A2", "Čaj", -1, 2.00, 101},
                          Line{"A3", "Sok", 3, 2.50, 102}, Line{"A4", "Voda", 2, 1.00}, Line{"A4", "Voda", -2, 1.25},
                          Line{"T1", "Roba", 1, 9.00, 0, "NE", "TB1"}, Line{"R1", "Pizza", 1, 9.00, 0, "DA"}}) {
        AddLine(l);
    }
    // T1 alone keeps its TB1 group. R1 gets the same group as the listed articles, so its absence
    // from the lists rests on its "DA" mark alone.
    Exec("UPDATE stavke_dokumenata SET sif_gr = 'P' WHERE sifra_robe <> 'T1'");
    // The titles print this number under another prefix: PKV for charges and returns, VEL for the
    // wholesale issue. The totals follow from the rows: 3.60 - 2.00 + 0.00 = 1.60 merged, but 2.20
    // + 1.40 - 2.00 + 2.00 - 2.50 = 1.10 by price, because Voda's two prices no longer collapse
    // into one zero row.
    Document("ZAK240000001", "05.03.2024");
    const Listed cases[] = {
        {&ChargeReportsTest::Run<CRptPkvCharge>, "PKV ZADUŽENJE MALOPRODAJE: PKV240000001  DAT: 05.03.2024",
         "MT1|A1|Kava|kom|25.00|3.000|1.20|3.60|MT1|A2|Čaj|kom|25.00|-1.000|2.00|-2.00|"
         "MT1|A4|Voda|kom|25.00|0.000|-0.50|0.00",
         "1.60"},
        {&ChargeReportsTest::Run<CRptPkvChargeByPrice>, "PKV ZADUŽENJE MALOPRODAJE: PKV240000001  DAT: 05.03.2024",
         "MT1|A1|Kava|kom|25.00|2.000|1.10|2.20|MT1|A1|Kava|kom|25.00|1.000|1.40|1.40|"
         "MT1|A2|Čaj|kom|25.00|-1.000|2.00|-2.00|MT1|A4|Voda|kom|25.00|2.000|1.00|2.00|"
         "MT1|A4|Voda|kom|25.00|-2.000|1.25|-2.50",
         "1.10"},
        {&ChargeReportsTest::Run<CRptPkvReturn>, "PKV POVRAT ZADUŽENJA MALOPRODAJE: PKV240000001  DAT: 05.03.2024",
         "MT1|A2|Čaj|kom|25.00|-1.000|2.00|-2.00", "-2.00"},
        {&ChargeReportsTest::Run<CRptPkvWholesaleIssue>, "PKV IZDANO ZA VELEPRODAJU: VEL240000001  DAT: 05.03.2024",
         "MT1|A3|Sok|kom|25.00|3.000|2.50|7.50", "7.50"},
    };
    for (const Listed& c : cases) {
        ExpectListed(c);
    }
    // Other numbers print as requested; an unknown number has no lines.
    Document("zak240000001", "05.03.2024");
    // The lower-case number still finds the lines, but its prefix is not turned into PKV in the
    // title.
    ReportRun run = Run<CRptPkvCharge>();
    ASSERT_TRUE(run.prepared) << run.errorText;
    EXPECT_NE(run.pages.at(0).FindText("PKV ZADUŽENJE MALOPRODAJE: zak240000001  DAT: 05.03.2024"), nullptr);
    Document("ZAK240000009", "05.03.2024");
    run = Run<CRptPkvCharge>();
    // A document without lines is refused at preparation with a message, instead of printing an
    // empty list.
    EXPECT_FALSE(run.prepared);
    EXPECT_EQ(run.errorText, "Ne postoje stavke dokumenta ??");
}

// The period crosses a year end, and the year inside the document number decides as well as the
// posting day. The return list turns the sign, so -1 piece of Čaj prints as 1.000 and 2.00,
// whereas the charge list for the same period deducts it: 3.00 - 2.00 = 1.00.
TEST_P(ChargeReportsTest, PeriodOfTheFirstDaysYear) {
    for (const Line& l : {Line{"A1", "Kava", 2, 1.50}, Line{"A2", "Čaj", -1, 2.00, 101}, Line{"A3", "Sok", 3, 2.50, 102}}) {
        AddLine(l);
    }
    Line late{"A1", "Kava", 5, 1.00};
    late.closing = "ZAK250000001";
    // The posting day is a yyyymmdd number and lies inside the period, so only the 25 in the
    // document number keeps this line out. Counted, it would raise Kava from 2 to 7 pieces.
    late.postingDay = 20250105;
    AddLine(late);
    Line offer{"A1", "Kava", 7, 1.00};
    // Right year but another series: lines closed under PON do not belong to the charges.
    offer.closing = "PON240000001";
    AddLine(offer);
    Exec("UPDATE stavke_dokumenata SET sif_gr = 'P'");
    Period("01.03.2024", "31.01.2025");
    const Listed cases[] = {
        {&ChargeReportsTest::Run<CRptPkvChargePeriod>, "PKV ZADUŽENJE MALOPRODAJE ZA PERIOD: 01.03.2024 - 31.01.2025",
         "MT1|A1|Kava|kom|25.00|2.000|1.50|3.00|MT1|A2|Čaj|kom|25.00|-1.000|2.00|-2.00", "1.00"},
        {&ChargeReportsTest::Run<CRptPkvReturnPeriod>,
         "PKV POVRAT ZADUŽENJA MALOPRODAJE ZA PERIOD: 01.03.2024 - 31.01.2025",
         "MT1|A2|Čaj|kom|25.00|1.000|2.00|2.00", "2.00"},
        {&ChargeReportsTest::Run<CRptPkvWholesaleIssuePeriod>,
         "PKV IZDANO ZA VELEPRODAJU ZA PERIOD: 01.03.2024 - 31.01.2025", "MT1|A3|Sok|kom|25.00|3.000|2.50|7.50",
         "7.50"},
    };
    for (const Listed& c : cases) {
        ExpectListed(c);
    }
}

// Adds what the posted orders need to the charge fixture: a series prefix in param[4], a default
// period, and rows in the document header table. A test may overwrite these request fields before
// a run.
class PostedOrdersTest : public ChargeReportsTest {
protected:
    void SetUp() override {
        ChargeReportsTest::SetUp();
        StrCopyBounded(g_reportRequest.param[4], "ZAK24");  // line 15
        Period("02.03.2024", "04.03.2024");
    }
    void Header(const char* number, const char* date, const char* values, const char* partner = "K1") {
        // Zero-initialised, so the header columns not set below are stored as empty or 0.
        DocHeaderRec h{};
        StrCopyBounded(h.broj_ulaza, number);
        StrCopyBounded(h.datum_promjene, date);
        StrCopyBounded(h.sifra_blagajne, "01");
        StrCopyBounded(h.sifra_partnera, partner);
        StrCopyBounded(h.naziv_partnera, "Kupac");
        StrCopyBounded(h.broj_fakture, "F1");
        StrCopyBounded(h.tip_racuna, "R1");
        // The two values of an order are kept as one text, wholesale before the slash and retail
        // after it; the report has to split it to add up the totals.
        StrCopyBounded(h.text_dva, values);
        ASSERT_GT(Insert("glava_dokumenta", kDocHeaderFields, &h), 0) << errmsg;
    }
};

// Spaces around the slash are accepted and a missing side counts as 0. The totals are 1234.50 +
// 12.5 = 1247.00 before the slash and 1543.12 + 30 = 1573.12 after it; "77" has no slash and joins
// neither. Rows print the stored text unchanged, while the ZAK prefix of the number becomes NAL.
TEST_P(PostedOrdersTest, ValuesAroundTheSlashAndThePeriod) {
    Header("ZAK240000001", "01.03.2024", "100/200");  // before the period
    Header("ZAK240000002", "02.03.2024", "1234.50 / 1543.12");
    Header("ZAK240000003", "03.03.2024", "T 10/20");  // never listed
    Header("ZAK240000004", "03.03.2024", "77");  // listed, adds nothing
    Header("ZAK240000005", "04.03.2024", "12.5/");
    Header("ZAK240000006", "04.03.2024", "/30", "K2");
    Header("ZAK240000007", "05.03.2024", "100/200");  // after it
    Header("GPI240000001", "03.03.2024", "5/5");  // another series
    const ReportRun run = Run<CRptPostedOrders>();
    ASSERT_TRUE(run.prepared) << run.errorText;
    const print::RecordedPage& page = run.pages.at(0);
    EXPECT_NE(page.FindText("PROKNJIŽENI NALOZI IZ ZE ČITANJA: 02.03.2024 do 04.03.2024"), nullptr);
    EXPECT_EQ(RowTexts(page, "Proizvod (VPV/MPV)"),
              "NAL240000002|02.03.2024|Kupac|F1|R1|1234.50 / 1543.12|NAL240000004|03.03.2024|Kupac|F1|R1|77|"
              "NAL240000005|04.03.2024|Kupac|F1|R1|12.5/|NAL240000006|04.03.2024|Kupac|F1|R1|/30");
    EXPECT_EQ(stocktest::TextWith(page, "PRODAJNA PROIZVODA"), "PRODAJNA PROIZVODA (EUR):        1247.00 VPV       1573.12 MPV");

    // One customer, matched exactly.
    StrCopyBounded(g_reportRequest.param[8], "K2");  // line 19
    // The customer's name in the title is taken from the request and not from the header, where
    // the row still says "Kupac".
    StrCopyBounded(g_reportRequest.param[0], "Kupac Dva");  // line 11
    ReportRun one = Run<CRptPostedOrdersByCustomer>();
    ASSERT_TRUE(one.prepared) << one.errorText;
    EXPECT_NE(one.pages.at(0).FindText("POPIS ZA KUPCA: K2 - Kupac Dva"), nullptr);
    EXPECT_EQ(RowTexts(one.pages.at(0), "Proizvod (VPV/MPV)"), "NAL240000006|04.03.2024|Kupac|F1|R1|/30");
    // The customer code is compared with its case. No match is not a refusal here: the page is
    // printed with no rows and zero totals, unlike a series without any header, which is refused
    // in the next test.
    StrCopyBounded(g_reportRequest.param[8], "k2");
    one = Run<CRptPostedOrdersByCustomer>();
    ASSERT_TRUE(one.prepared) << one.errorText;
    EXPECT_EQ(RowTexts(one.pages.at(0), "Proizvod (VPV/MPV)"), "");
    EXPECT_EQ(stocktest::TextWith(one.pages.at(0), "PRODAJNA PROIZVODA"),
              "PRODAJNA PROIZVODA (EUR):           0.00 VPV          0.00 MPV");
}

TEST_P(PostedOrdersTest, TitleBySeriesAndEmptySeries) {
    const struct {
        const char* prefix;
        const char* title;
    } titles[] = {{"ZAK24", "PROKNJIŽENI NALOZI IZ ZE ČITANJA: %s do %s"},
                  {"IRP24", "PROKNJIŽENI NALOZI VELEPRODAJE: %s do %s"},
                  {"IRI24", "PROKNJIŽENI INT. NALOZI VELEPRODAJE: %s do %s"},
                  {"GPI24", "PROKNJIŽENI RUČNI NALOZI: %s do %s"},
                  {"DRP24", "PROKNJIŽENI NALOZI ??: %s do %s"}};
    for (const auto& t : titles) {
        EXPECT_STREQ(PostedOrdersTitle(t.prefix), t.title);
    }
    Header("GPI240000001", "03.03.2024", "5/5");
    // The stored header is of the GPI series, so asking for DRP finds nothing and the report is
    // refused.
    StrCopyBounded(g_reportRequest.param[4], "DRP24");
    ReportRun run = Run<CRptPostedOrders>();
    EXPECT_FALSE(run.prepared);
    EXPECT_EQ(run.errorText, "Ne postoje stavke dokumenta ??");
    StrCopyBounded(g_reportRequest.param[4], "GPI24");
    run = Run<CRptPostedOrders>();
    ASSERT_TRUE(run.prepared) << run.errorText;
    // A GPI number prints as stored; the change to NAL seen for ZAK does not apply to it here.
    EXPECT_EQ(RowTexts(run.pages.at(0), "Proizvod (VPV/MPV)"), "GPI240000001|03.03.2024|Kupac|F1|R1|5/5");
}

INSTANTIATE_TEST_SUITE_P(Engines, ChargeReportsTest, sql::testing::Engines(), sql::testing::EngineName);
// Tests are registered under their own suite name, so the derived fixture needs this second
// instantiation; the one above does not run its tests.
INSTANTIATE_TEST_SUITE_P(Engines, PostedOrdersTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
