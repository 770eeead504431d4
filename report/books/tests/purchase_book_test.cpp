/*
 * Checks the purchase book and its partial variant over rows of knjiga_popisa_nabave: paging,
 * carried sums, choice of rows, column widths and refusal texts. AddRow and AddRows fill the
 * table, Run prints a report for the global g_reportRequest, and PageSummary reduces a recorded
 * page to one string that the tests compare. Request fields and database failures have to be set
 * before Run, because the report meets both while it runs. The fixture starts each test with cost
 * centre 51, register 01 and year 2026.
 */
#include "common/number.h"
#include "report/books/purchase_book.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/db_core.h"
#include "common/failure_text.h"
#include "common/report_request.h"
#include "common/text.h"
#include "db/inventory_book.h"
#include "db/tests/document_fixture.h"
#include "platform/print/recording_surface.h"
#include "report/page/report_page.h"
#include "report/page/report_state.h"
#include "report/testing/page_runner.h"

namespace {

namespace print = platform::print;
using report::testing::ReportRun;

class PurchaseBookTest : public dbtest::DocumentTest {
protected:
    void SetUp() override {
        dbtest::DocumentTest::SetUp();
        // The request is global, so dates, joint flag and cost centre of an earlier test have to
        // be wiped before the defaults go in.
        std::memset(&g_reportRequest, 0, sizeof g_reportRequest);
        ReportRequest& r = g_reportRequest;
        StrCopyBounded(r.finalFlag, "T");
        StrCopyBounded(r.costCentre, "51");
        // param[8] is the register and param[10] the year of the book; with "2025" in param[10]
        // the rows added here are not found.
        StrCopyBounded(r.param[8], "01");
        StrCopyBounded(r.param[10], "2026");
        StrCopyBounded(DefaultCurrency, "EUR");
    }

    // Inserts one book row and returns its id, which AddRows needs to find the row it copies.
    // Index 1 gives the number DRP26100001; AddRows builds its numbers in SQL with the same offset
    // of 100000, so the two must change together. Both date fields get the same date.
    int32_t AddRow(int32_t index, const char* date, double charge, double discharge, const char* costCentre = "51",
                   const char* reg = "01", const char* name = "Dobavljac") {
        InventoryBookRec r{};
        std::snprintf(r.broj_ulaza, sizeof r.broj_ulaza, "DRP26%d", 100000 + index);
        StrCopyBounded(r.datum_knjizenja, date);
        StrCopyBounded(r.datum_promjene, date);
        StrCopyBounded(r.naziv_knjizenja, name);
        StrCopyBounded(r.mjesto_troska, costCentre);
        StrCopyBounded(r.mkd, reg);
        r.zaduzenje = charge;
        r.razduzenje = discharge;
        const int32_t id = Insert("knjiga_popisa_nabave", kInventoryBookFields, &r);
        // EXPECT and not ASSERT, which needs a function returning void; a failed insert is
        // reported and the id is returned all the same.
        EXPECT_GT(id, 0) << errmsg;
        return id;
    }

    // Rows first..last on one date, row i charging i and discharging 1: the first one inserted,
    // the others copied from it by one statement.
    void AddRows(int32_t first, int32_t last, const char* date) {
        const int32_t id = AddRow(first, date, first, 1);
        // The recursive query yields its starting value first + 1 before it tests the limit, so
        // without this return a single row would get an unwanted second one.
        if (last == first) {
            return;
        }
        std::string columns;
        std::string copied;
        for (const sql::Field& f : kInventoryBookFields) {
            const std::string name = f.name;
            // The id is left out of both lists, so a copy does not repeat the id of the row it
            // comes from.
            if (name == "id") {
                continue;
            }
            columns += (columns.empty() ? "" : ", ") + name;
            // A column is copied as it stands unless it has to vary: only the document number and
            // the charge follow n.i.
            std::string value = "t." + name;
            if (name == "broj_ulaza") {
                value = "'DRP26' || (100000 + n.i)";
            } else if (name == "zaduzenje") {
                value = "n.i";
            }
            copied += (copied.empty() ? "" : ", ") + value;
        }
        // For rows 1 to 40 the first is already there and n runs from 2 to 40, so the statement
        // adds 39 copies. The condition on t.id limits the cross join to that one row; without it,
        // rows of earlier calls would be multiplied as well.
        Exec("INSERT INTO knjiga_popisa_nabave (" + columns + ") WITH RECURSIVE n(i) AS (SELECT " +
             NumberText(first + 1) + " UNION ALL SELECT i + 1 FROM n WHERE i < " + NumberText(last) +
             ") SELECT " + copied + " FROM n, knjiga_popisa_nabave t WHERE t.id = " + NumberText(id));
    }

    // Each call builds a new report, so two runs in one test share only the database and the
    // request.
    template <class Report>
    ReportRun Run() {
        auto report = std::make_unique<Report>("14.12.2026");
        report->connection = &conn;
        return report::testing::RunReport(*report);
    }
};

// Strips leading blanks only; a text of nothing but blanks becomes empty.
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first);
}

// What a page shows below its band: the carry lines with their sums, the runs of book numbers and
// the difference line, e.g. "DONOS 0.00 0.00|1-40|PRIJENOS 820.00 40.00|Razlika = 780.00 EUR".
std::string PageSummary(const print::RecordedPage& page) {
    std::vector<std::string> parts;
    bool inRows = false;
    int amounts = 0;
    // A run is open while runLast >= runFirst. These start values, like the -1 set by closeRun,
    // mean that none is open, so closeRun may be called at any time without adding an empty part.
    int runFirst = 0;
    int runLast = -1;
    auto closeRun = [&] {
        if (runLast >= runFirst) {
            parts.push_back(NumberText(runFirst) + (runLast > runFirst ? "-" + NumberText(runLast) : ""));
        }
        runLast = -1;
    };
    for (const print::Operation& op : page.ops) {
        if (op.kind != print::OpKind::Text) {
            continue;
        }
        // Texts up to and including "RAZDUŽENJE", the band's last caption, are passed over; a page
        // without that caption gives an empty summary.
        if (!inRows) {
            inRows = op.text == "RAZDUŽENJE";
            continue;
        }
        if (op.text == "D O N O S :" || op.text == "Z A   P R I J E N O S :") {
            closeRun();
            parts.push_back(op.text[0] == 'D' ? "DONOS" : "PRIJENOS");
            // The next two texts are the sums of this carry line. They are taken before the later
            // branches are tried, so a sum is never examined as a difference or a book number.
            amounts = 2;
        } else if (amounts > 0) {
            parts.back() += " " + Trimmed(op.text);
            --amounts;
        } else if (op.text.rfind("Razlika", 0) == 0) {
            closeRun();
            // Keeps what follows the "=" and stops at this line, so footer texts below it do not
            // enter the summary.
            parts.push_back("Razlika = " + Trimmed(op.text.substr(op.text.find('=') + 1)));
            break;
        } else if (op.x1 == 420) {
            // Book numbers are known by their x position alone, and texts of other columns match
            // no branch. If the column moves in the report, the runs disappear from the summaries.
            const int number = std::atoi(op.text.c_str());
            // 5 after 4 extends 1-4 to 1-5. A gap, a repeat or a step back starts a new run, so
            // wrong numbering shows up as extra parts.
            if (runLast >= runFirst && number == runLast + 1) {
                runLast = number;
            } else {
                closeRun();
                runFirst = runLast = number;
            }
        }
    }
    std::string out;
    for (const std::string& p : parts) {
        out += (out.empty() ? "" : "|") + p;
    }
    return out;
}

TEST_P(PurchaseBookTest, CarryRowsOfTheWholeYear) {
    struct Case {
        const char* what;
        int rows;
        double charge;  // of a one-row book; longer books charge i on row i
        double discharge;
        std::vector<std::string> pages;
    };
    // A page holds 40 rows. Charges 1 to 40 sum to 820.00 and discharges to 40.00; row 41 makes it
    // 861.00 and 41.00, and 80 rows give 3240.00 and 80.00. When the rows fill the last page
    // exactly, one more page follows with the carried sums and the difference but no rows.
    const Case cases[] = {
        {"one row", 1, 10, 4, {"DONOS 0.00 0.00|1|PRIJENOS 10.00 4.00|Razlika = 6.00 EUR"}},
        {"negative sums", 1, -10, 5, {"DONOS 0.00 0.00|1|PRIJENOS -10.00 5.00|Razlika = -15.00 EUR"}},
        {"a full page", 40, 0, 0,
         {"DONOS 0.00 0.00|1-40|PRIJENOS 820.00 40.00|Razlika = 780.00 EUR", "DONOS 820.00 40.00|Razlika = 780.00 EUR"}},
        {"one row over", 41, 0, 0,
         {"DONOS 0.00 0.00|1-40|PRIJENOS 820.00 40.00|Razlika = 780.00 EUR",
          "DONOS 820.00 40.00|41|PRIJENOS 861.00 41.00|Razlika = 820.00 EUR"}},
        {"two full pages", 80, 0, 0,
         {"DONOS 0.00 0.00|1-40|PRIJENOS 820.00 40.00|Razlika = 780.00 EUR",
          "DONOS 820.00 40.00|41-80|PRIJENOS 3240.00 80.00|Razlika = 3160.00 EUR",
          "DONOS 3240.00 80.00|Razlika = 3160.00 EUR"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Numbers and sums run over the whole book, so rows of the previous case would shift both.
        const int32_t deleted = SqlExec("DELETE FROM knjiga_popisa_nabave");  // 100: nothing to delete
        ASSERT_TRUE(deleted == 0 || deleted == 100) << SqlErrorText;
        if (c.rows == 1) {
            AddRow(1, "02.01.2026", c.charge, c.discharge);
        } else {
            AddRows(1, c.rows, "02.01.2026");
        }
        const ReportRun run = Run<CRptPurchaseBook>();
        ASSERT_TRUE(run.prepared) << run.errorText;
        // Asserted and not just expected, because the loop below indexes run.pages by the number
        // of expected pages.
        ASSERT_EQ(run.pages.size(), c.pages.size());
        for (size_t p = 0; p < c.pages.size(); ++p) {
            EXPECT_EQ(PageSummary(run.pages[p]), c.pages[p]) << "page " << p + 1;
            EXPECT_NE(run.pages[p].FindText("KNJIGA POPISA O NABAVI"), nullptr);
            EXPECT_NE(run.pages[p].FindText(CReportPage::PageText(static_cast<int>(p) + 1)), nullptr);
        }
    }
    // A book row as the band's columns show it.
    const ReportRun last = Run<CRptPurchaseBook>();
    // The 80 rows of the last case are still in the table, so the first page begins with row 1,
    // whose charge and discharge are both 1.00.
    const print::RecordedPage& first = last.pages.at(0);
    for (const char* text : {"02.01.2026", "Dobavljac", "DRP26100001", "1.00", "Odgovorna osoba", "M.P."}) {
        EXPECT_NE(first.FindText(text), nullptr) << text;
    }
}

// A printer whose printable width is less than the page prints larger letters.
class NarrowSurface : public print::RecordingSurface {
public:
    // Only the width is reduced; the printable height remains that of the page.
    print::Size PrintableSize() const override { return {2000, PageSize().cy}; }
};

// When the last entry of the book ends at y 2700 or below, its page gets the page footer and the
// last footer follows on a page of its own with the header alone.
TEST_P(PurchaseBookTest, LastEntryLowOnThePageMovesTheLastFooterOn) {
    // 39 rows, one fewer than a page takes otherwise, are enough here, since the larger letters
    // push the closing carry line to y 2700 or below. They sum to 39 * 40 / 2 = 780.00 and 39.00.
    AddRows(1, 39, "02.01.2026");
    // Built here and not through Run, which has no parameter for a surface.
    CRptPurchaseBook report("14.12.2026");
    report.connection = &conn;
    NarrowSurface surface;
    const ReportRun run = report::testing::RunReport(report, surface);
    ASSERT_TRUE(run.prepared) << run.errorText;
    const std::vector<print::RecordedPage>& pages = run.pages;
    ASSERT_EQ(pages.size(), 2U);
    const print::Operation* carry = pages[0].FindText("Z A   P R I J E N O S :");
    ASSERT_NE(carry, nullptr);
    EXPECT_GE(carry->box.bottom, 2700);
    EXPECT_EQ(PageSummary(pages[0]), "DONOS 0.00 0.00|1-39|PRIJENOS 780.00 39.00|Razlika = 741.00 EUR");
    // The difference is printed on both pages, while the second has neither a carry line nor rows.
    EXPECT_EQ(PageSummary(pages[1]), "Razlika = 741.00 EUR");
    for (int p = 1; p <= 2; ++p) {
        EXPECT_NE(pages[static_cast<size_t>(p - 1)].FindText(CReportPage::PageText(p)), nullptr) << p;
    }
    EXPECT_EQ(run.maxPage, 2);
    EXPECT_EQ(run.morePages, 0);
}

// The period's rows keep their year numbers; the rows before it are carried in. The book is read
// in posting-date order even where the text of the dates sorts otherwise (across a month and a
// year), so the walk stops at the right row.
TEST_P(PurchaseBookTest, PeriodOfThePartialBook) {
    struct Case {
        const char* what;
        const char* from;
        const char* to;
        // Empty for the case that takes two pages and is checked on its second one.
        std::string page;
    };
    AddRows(1, 56, "02.01.2026");
    AddRows(57, 60, "15.02.2026");
    // Rows 1 to 56 sum to 1596.00 and are carried into February; rows 57 to 60 add 234.00 to make
    // 1830.00, and less 60.00 discharged that leaves 1770.00. A period without postings shows no
    // carry lines, although 60 rows come before it.
    const Case cases[] = {
        {"after the first posting", "01.02.2026", "28.02.2026",
         "DONOS 1596.00 56.00|57-60|PRIJENOS 1830.00 60.00|Razlika = 1770.00 EUR"},
        {"no posting", "01.06.2026", "30.06.2026", "Razlika = 0.00 EUR"},
        {"the whole book", "01.01.2026", "31.12.2026", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StrCopyBounded(g_reportRequest.dateFrom, c.from);
        StrCopyBounded(g_reportRequest.dateTo, c.to);
        const ReportRun run = Run<CRptPurchaseBookPartial>();
        ASSERT_TRUE(run.prepared) << run.errorText;
        char title[128];
        std::snprintf(title, sizeof title, "DJELOMIČAN ISPIS KNJIGE POPISA O NABAVI OD DATUMA: %s - %s", c.from, c.to);
        EXPECT_NE(run.pages.at(0).FindText(title), nullptr);
        if (!c.page.empty()) {
            ASSERT_EQ(run.pages.size(), 1U);
            EXPECT_EQ(PageSummary(run.pages[0]), c.page);
        } else {
            ASSERT_EQ(run.pages.size(), 2U);
            EXPECT_EQ(PageSummary(run.pages[1]), "DONOS 820.00 40.00|41-60|PRIJENOS 1830.00 60.00|Razlika = 1770.00 EUR");
        }
    }

    Exec("DELETE FROM knjiga_popisa_nabave");
    // By date the charges run 1, 2, 3, 5, 7. The row of 2025 is number 1 and is carried in as
    // 1.00; numbers 2 and 3 bring the sum to 6.00. Sorted as text, 05.03.2026 would follow
    // 01.01.2026, and a walk that stops at the first date past the period would miss 28.02.2026.
    AddRow(1, "05.03.2026", 5, 0);
    AddRow(2, "28.02.2026", 3, 0);
    AddRow(3, "31.12.2025", 1, 0);
    AddRow(4, "01.01.2026", 2, 0);
    AddRow(5, "10.03.2026", 7, 0);
    StrCopyBounded(g_reportRequest.dateFrom, "01.01.2026");
    StrCopyBounded(g_reportRequest.dateTo, "01.03.2026");
    const ReportRun run = Run<CRptPurchaseBookPartial>();
    ASSERT_TRUE(run.prepared) << run.errorText;
    ASSERT_EQ(run.pages.size(), 1U);
    EXPECT_EQ(PageSummary(run.pages[0]), "DONOS 1.00 0.00|2-3|PRIJENOS 6.00 0.00|Razlika = 6.00 EUR");
    EXPECT_NE(run.pages[0].FindText("28.02.2026"), nullptr);
}

// Entries with the longest values their fields hold (a 60-character name, a 20-character number,
// amounts of a billion) keep their columns apart on both books, the partial one under its whole title.
TEST_P(PurchaseBookTest, LongestEntriesKeepTheirColumnsApart) {
    for (int i = 1; i <= 3; ++i) {
        InventoryBookRec r{};
        // Five characters of prefix and 15 digits fill the 20 characters of the number.
        std::snprintf(r.broj_ulaza, sizeof r.broj_ulaza, "DRP26%015d", i);
        StrCopyBounded(r.datum_knjizenja, "17.12.2026");
        StrCopyBounded(r.datum_promjene, "17.12.2026");
        std::string name;
        for (int c = 0; c < 60; ++c) {
            // Ž takes two bytes in UTF-8, so the 60 characters are 90 bytes and the name tests a
            // length in bytes as well as the width of the letters.
            name += c % 2 == 0 ? "Ž" : "W";
        }
        StrCopyBounded(r.naziv_knjizenja, name);
        StrCopyBounded(r.mjesto_troska, "51");
        StrCopyBounded(r.mkd, "01");
        r.zaduzenje = 999999999.99;
        r.razduzenje = 999999999.99;
        ASSERT_GT(Insert("knjiga_popisa_nabave", kInventoryBookFields, &r), 0) << errmsg;
    }
    StrCopyBounded(g_reportRequest.dateFrom, "01.12.2026");
    StrCopyBounded(g_reportRequest.dateTo, "31.12.2026");
    for (const ReportRun& run : {Run<CRptPurchaseBook>(), Run<CRptPurchaseBookPartial>()}) {
        ASSERT_TRUE(run.prepared) << run.errorText;
        ASSERT_EQ(run.pages.size(), 1U);
        const print::RecordedPage& page = run.pages[0];
        EXPECT_EQ(report::testing::CollidingTexts(page, 2300), std::vector<std::string>{});
        // Dates and amounts print whole; the name and the number are cut at their columns.
        EXPECT_EQ(page.FindTexts("17.12.2026").size(), 6U);
        // Three rows with two dates and two amounts each give 6 of either. The carried sums are
        // 2999999999.97 and so do not add to the count.
        EXPECT_EQ(page.FindTexts("999999999.99").size(), 6U);
        for (const print::Operation* op : page.FindTexts("DRP26")) {
            EXPECT_LE(op->box.right, 1485 - 21) << op->text;
        }
    }
    EXPECT_NE(Run<CRptPurchaseBookPartial>().pages.at(0).FindText(
                  "DJELOMIČAN ISPIS KNJIGE POPISA O NABAVI OD DATUMA: 01.12.2026 - 31.12.2026"),
              nullptr);
}

// Line 20 "1" and a cost centre beginning with 6 also take the rows of the register, as the book's
// window does; either alone reads the book by cost centre.
TEST_P(PurchaseBookTest, JointModeNeedsBothConditions) {
    // Each name spells its own row: A61-09 is cost centre 61 in register 09. The names printed
    // therefore tell which rows were chosen.
    AddRow(1, "02.01.2026", 1, 0, "61", "01", "A61-01");
    AddRow(2, "03.01.2026", 2, 0, "51", "01", "A51-01");
    AddRow(3, "04.01.2026", 4, 0, "61", "09", "A61-09");
    AddRow(4, "05.01.2026", 8, 0, "61", "", "A61-00");  // a calculation's row: no register
    struct Case {
        const char* joint;
        const char* costCentre;
        std::vector<std::string> names;
    };
    // With "1" and 61, A51-01 comes in by its register 01, and A61-09 and A61-00 by their cost
    // centre. With "1" and 51 the flag has no effect: A61-01 shares the register and still stays
    // out.
    const Case cases[] = {
        {"1", "61", {"A61-01", "A51-01", "A61-09", "A61-00"}},
        {"1", "51", {"A51-01"}},
        {"0", "61", {"A61-01", "A61-09", "A61-00"}},
        {"", "51", {"A51-01"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.joint) + "/" + c.costCentre);
        StrCopyBounded(g_reportRequest.param[9], c.joint);
        StrCopyBounded(g_reportRequest.costCentre, c.costCentre);
        const ReportRun run = Run<CRptPurchaseBook>();
        ASSERT_TRUE(run.prepared) << run.errorText;
        std::vector<std::string> names;
        for (const print::Operation* op : run.pages.at(0).FindTexts("A")) {
            // The search also returns texts that merely contain what is sought, so the names are
            // picked by their form: six characters, A first and a hyphen fourth.
            if (op->text.size() == 6 && op->text[0] == 'A' && op->text[3] == '-') {
                names.push_back(op->text);
            }
        }
        EXPECT_EQ(names, c.names);
    }
}

TEST_P(PurchaseBookTest, RefusalTexts) {
    AddRow(1, "02.01.2026", 1, 0);
    StrCopyBounded(g_reportRequest.param[10], "2025");
    ReportRun run = Run<CRptPurchaseBook>();
    EXPECT_FALSE(run.prepared);
    EXPECT_EQ(run.errorText, "Ne postoje stavke dokumenta ??");
    EXPECT_TRUE(run.pages.empty());

    StrCopyBounded(g_reportRequest.param[10], "2026");
    StrCopyBounded(g_reportRequest.param[9], "1");
    StrCopyBounded(g_reportRequest.costCentre, "61");
    // param[9] "1" with cost centre 61 selects the joint mode, whose rows are read through this
    // cursor.
    fake->FailOpen("popisa_pek_cursor", 5);
    run = Run<CRptPurchaseBookPartial>();
    EXPECT_FALSE(run.prepared);
    // Only the start of the text is compared; what follows the line break is left open.
    EXPECT_EQ(run.errorText.rfind("Error popisa_pek_cursor :\n", 0), 0U) << run.errorText;
    EXPECT_TRUE(run.pages.empty());
}

// A book whose reading fails is no empty book: its text carries the database's failure, by which the
// report program keeps the request aside; an empty book's text does not. On PostgreSQL the server ends
// the session as a restart does.
TEST_P(PurchaseBookTest, AFailedReadingIsToldApartFromAnEmptyBook) {
    StrCopyBounded(g_reportRequest.param[10], "2025");
    ReportRun run = Run<CRptPurchaseBook>();
    EXPECT_FALSE(run.prepared);
    EXPECT_FALSE(CarriesSqlFailure(run.errorText)) << run.errorText;

    StrCopyBounded(g_reportRequest.param[10], "2026");
    AddRow(1, "02.01.2026", 1, 0);
    // The same request and row print here, so the refusal further down can come only from the
    // failure caused in between.
    ASSERT_TRUE(Run<CRptPurchaseBook>().prepared);
    if (GetParam() == sql::Engine::Postgres) {
        LoseConnection();
    } else {
        fake->Fail(sql::FakeOp::Open, "", 5);
    }
    run = Run<CRptPurchaseBook>();
    EXPECT_FALSE(run.prepared);
    EXPECT_TRUE(CarriesSqlFailure(run.errorText)) << run.errorText;
    EXPECT_TRUE(run.pages.empty());
}

// GetParam() in the tests above is one of the engines listed here.
INSTANTIATE_TEST_SUITE_P(Engines, PurchaseBookTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
