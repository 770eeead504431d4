/*
 * Checks the printed operator list: its rows, the thin rules between registers, the page break and
 * the refusal of an empty table. The tests insert operators one by one or by a set statement, and
 * Run gives the report the connection and returns the recorded pages. Positions are computed from
 * the first row found, adding 38 for a row and 5 for a rule. One test also inserts and prints with
 * tracing on and searches the trace for the operators' codes.
 */
#include "common/number.h"
#include "report/sales/operator_list.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/operators.h"
#include "common/report_request.h"
#include "common/text.h"
#include "common/trace.h"
#include "platform/paths/paths.h"
#include "report/sales/tests/sales_report_test.h"
#include "report/testing/page_runner.h"
#include "report/testing/sales_fixture.h"

namespace {

namespace print = platform::print;
using report::testing::ReportRun;

// Rows of Arial 8 pt on the recording surface: 35 high and a tenth of it apart.
constexpr int kRowAdvance = 38;

class OperatorListTest : public salestest::SalesTest {
  protected:
    void SetUp() override {
        salestest::SalesTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        salestest::ResetRequest();
    }
    // ASSERT_GT needs a void function and on failure leaves only this helper. The codes 1111 and
    // 2222 are the ones CodesNeverReachTheTrace searches for. The active value is stored as given;
    // 1 and 7 both print as DA, 0 as NE.
    void AddOperator(const char* reg, const char* name, const char* id, int32_t active) {
        OperatorRec op{};
        dbaccess::CopyKey(op.sifra_blagajne, reg);
        dbaccess::CopyKey(op.ime, name);
        dbaccess::CopyKey(op.id_radnika, id);
        dbaccess::CopyKey(op.sifra, "1111");
        dbaccess::CopyKey(op.sifra_druga, "2222");
        dbaccess::CopyKey(op.tip, "A");
        dbaccess::CopyKey(op.key_operatera, "VMOIEC");
        dbaccess::CopyKey(op.mat_ime, "Ana");
        dbaccess::CopyKey(op.mat_prezime, "Anić");
        dbaccess::CopyKey(op.mat_broj, "12345678901");
        op.aktivan = active;
        ASSERT_GT(Insert("operateri", kOperatorFields, &op), 0) << errmsg;
    }
    // count operators of the register, named <prefix>100 onwards, by one set statement.
    void AddOperators(const char* reg, const char* prefix, int count) {
        // The recursion yields its first row before the condition is tested, so count must be at
        // least 1. With i beginning at 1, the prefix Dva gives Dva101 as its first name.
        Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
             NumberText(count) +
             ") INSERT INTO operateri (id_radnika, sifra_blagajne, sifra, sifra_druga, ime, tip, mat_ime, "
             "mat_prezime, mat_broj, key_operatera, aktivan) SELECT 'R', '" +
             reg + "', '1111', '2222', '" + prefix +
             "' || CAST(100 + i AS TEXT), 'B', '', '', '', '', 1 FROM n");
    }
    ReportRun Run(CRptOperators& report) {
        report.connection = &conn;
        return report::testing::RunReport(report);
    }
};

// The register rules of the page: thin lines across it.
std::vector<int> Rules(const print::RecordedPage& page) {
    std::vector<int> ys;
    for (const print::Operation* op : page.OpsOfKind(print::OpKind::Line)) {
        if (op->pen.width == 1 && op->x1 == 300 && op->x2 == 2300) {
            ys.push_back(op->y1);
        }
    }
    return ys;
}

int TextY(const print::RecordedPage& page, const std::string& text) {
    const print::Operation* op = page.FindText(text);
    return op != nullptr ? op->y1 : -1;
}

TEST_P(OperatorListTest, RowsAndRulesBetweenRegisters) {
    AddOperator("", "Nula", "R0", 0);
    AddOperator("01", "Ana", "R1", 1);
    AddOperator("01", "Ivo", "R2", 7);
    AddOperator("02", "Marko", "R3", 0);
    CRptOperators report("14.12.2026");
    const ReportRun run = Run(report);
    ASSERT_TRUE(run.prepared) << run.errorText;
    ASSERT_EQ(run.pages.size(), 1U);
    const print::RecordedPage& page = run.pages[0];
    EXPECT_EQ(salestest::RowTexts(page, "OIB", "Operater:"),
              "Nula (R0)|1111 / 2222|A|NE|VMOIEC|Ana|Anić|12345678901|"
              "01|Ana (R1)|1111 / 2222|A|DA|VMOIEC|Ana|Anić|12345678901|"
              "01|Ivo (R2)|1111 / 2222|A|DA|VMOIEC|Ana|Anić|12345678901|"
              "02|Marko (R3)|1111 / 2222|A|NE|VMOIEC|Ana|Anić|12345678901");
    EXPECT_NE(page.FindText("ISPIS OPERATERA NA DATUM: 14.12.2026"), nullptr);
    // The empty register leaves nothing to compare Ana's with: one rule, before Marko.
    const int first = TextY(page, "Nula (R0)");
    // Nula, Ana and Ivo take three rows, so the rule stands at first + 114 and Marko's row 5
    // lower, at first + 119.
    EXPECT_EQ(Rules(page), std::vector<int>{first + 3 * kRowAdvance});
    EXPECT_EQ(TextY(page, "Marko (R3)"), first + 3 * kRowAdvance + 5);
    // No totals line, and the stamp block where the page footers have it.
    EXPECT_EQ(page.FindTexts("UKUPNO").size(), 0U);
    EXPECT_EQ(TextY(page, "M.P.") - TextY(page, "Operater: Pero"), 3 * kRowAdvance);
}

TEST_P(OperatorListTest, RulesOnlyWithinAPage) {
    AddOperator("01", "Ana", "R1", 1);
    CRptOperators probe("14.12.2026");
    ASSERT_TRUE(Run(probe).prepared);
    // The probe ran with one operator to give the page size. Ana and perPage - 1 more then fill
    // page 1 exactly, so the change to register 02 falls on the page break and gets no rule.
    const int perPage = probe.rowsPerPage;
    ASSERT_GT(perPage, 10);
    // Page 1: register 01 to its last row; page 2 opens with 02, then two changes of register.
    AddOperators("01", "Op", perPage - 1);
    AddOperators("02", "Dva", 2);
    AddOperators("03", "Tri", 1);
    AddOperators("04", "Cet", 2);
    CRptOperators report("14.12.2026");
    const ReportRun run = Run(report);
    ASSERT_TRUE(run.prepared) << run.errorText;
    ASSERT_EQ(run.pages.size(), 2U);
    EXPECT_TRUE(Rules(run.pages[0]).empty());
    const print::RecordedPage& second = run.pages[1];
    const int top = TextY(second, "Dva101 (R)");
    ASSERT_GT(top, 0);
    // The first rule follows the two Dva rows at top + 76. It moves Tri101 to top + 81, so the
    // rule before the Cet rows stands at 81 + 38 = 119 below top.
    EXPECT_EQ(Rules(second), (std::vector<int>{top + 2 * kRowAdvance, top + 3 * kRowAdvance + 5}));
    // Five rows and two rules: the page ends 5 x 2 lower than its rows alone would.
    EXPECT_EQ(TextY(second, "Operater: Pero"), top + 5 * kRowAdvance + 2 * 5 + 10);
    EXPECT_EQ(TextY(run.pages[0], "M.P.") - TextY(run.pages[0], "Operater: Pero"), 3 * kRowAdvance);
}

TEST_P(OperatorListTest, CodesNeverReachTheTrace) {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char folder[] = "/tmp/brovan_operators_trace_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::filesystem::path root = folder;
    PathsSetRoot(root.string());
    TraceStart(1);
    AddOperator("01", "Ana", "R1", 1);
    CRptOperators report("14.12.2026");
    const ReportRun run = Run(report);
    // Ending the trace and setting the root again come before the ASSERT, which on failure would
    // leave the test with both still in force.
    TraceEnd();
    PathsSetRoot("");
    ASSERT_TRUE(run.prepared) << run.errorText;
    std::ifstream in(root / "TRACE_MKOLMAR.INI");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str().find("1111"), std::string::npos) << text.str();
    EXPECT_EQ(text.str().find("2222"), std::string::npos) << text.str();
    std::filesystem::remove_all(root);
}

// No operator is inserted, since this SetUp only resets the request; the list then has to refuse
// with this text.
TEST_P(OperatorListTest, EmptyTableIsRefused) {
    CRptOperators report("14.12.2026");
    const ReportRun run = Run(report);
    EXPECT_FALSE(run.prepared);
    EXPECT_EQ(run.errorText, "Ne postoje stavke dokumenta ??");
}

INSTANTIATE_TEST_SUITE_P(Engines, OperatorListTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
