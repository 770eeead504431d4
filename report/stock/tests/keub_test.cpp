/*
 * Checks the KEUB report, which turns sold pieces into kilograms per numbered slot through the
 * recipes of each cost centre. The fixture stores cost centres, recipe versions and recipes; a
 * test adds document lines, runs the document, period or summary form, and searches the joined
 * page texts for fragments. Besides the amounts, the tests pin where an error message ends up, how
 * many pages are printed and how often the recipes are read.
 */
#include "common/number.h"
#include "report/stock/keub.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/stock/tests/calc_fixture.h"

namespace {

using report::testing::ReportRun;
using stocktest::AllTexts;
using stocktest::Ln;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr char kOrder[] = "GPI240000001";

class KeubTest : public stocktest::CalcTest {
protected:
    void SetUp() override {
        stocktest::CalcTest::SetUp();
        // Stops before the inserts below if the base SetUp skipped the test.
        if (IsSkipped()) {
            return;
        }
        for (const char* centre : {"MT1", "MT2", "MT3", "11"}) {
            Exec(std::string("INSERT INTO mjesto_troska (sifra, opis) VALUES ('") + centre + "', 'Pekara " + centre +
                 "')");
        }
        // Each centre gets its own version id, and the K marks the versions this report accepts.
        // The code "11" is a cost centre here and also the version id of MT1, so the two must not
        // be confused.
        Version("MT1", 11, "K");
        Version("MT2", 12, "K");
        Version("MT3", 13, "K");
        Version("11", 14, "K");
        Version("MT9", 19, "");                  // not a KEUB version
        // The last two values are the quantity for a piece and a percentage on top: 0.5 plus 10 %
        // is 0.55 kg.
        Recipe("MT1", 11, "B1", "01", 0.5, 10);  // 1.1 x 0.5 a piece
        Recipe("MT1", 11, "B1", "12", 1, 0);     // the sum slot itself: nothing
        Recipe("MT1", 11, "B1", "13", 0, 0);     // no share: nothing
        Recipe("MT1", 11, "B1", "14", 0.25, 0);
        // Slot 20 lies outside the allowed 1 to 19; B9 exists to provoke that error.
        Recipe("MT1", 11, "B9", "20", 1, 0);
        // The other centres book B1 in a different slot each, so a page shows by its slot whose
        // recipe was used.
        Recipe("MT2", 12, "B1", "02", 1, 0);
        Recipe("MT3", 13, "B1", "03", 1, 0);
        Recipe("11", 14, "B1", "04", 1, 0);
    }

    // Writes the number into the request before the run and builds a new report each time. With a
    // host, a test can afterwards read the message boxes that were shown.
    template <class Report>
    ReportRun RunKeub(const char* number, gui::ScriptedHost* host = nullptr) {
        StrCopyBounded(g_reportRequest.key1, number);
        Report report("14.12.2026");
        return Run(report, host);
    }
};

TEST_P(KeubTest, DocumentAddsKilogramsPerSlotAndSum) {
    // Two rows of one article that differ only in aktivna add both quantities.
    Line({kOrder, "B1", 5, 1});
    // 5 + 3 = 8 pieces: slot 1 gets 8 x 0.55 = 4.400 and slot 14 gets 8 x 0.25 = 2.000. Slot 12 is
    // the sum of the production slots, so it repeats 4.400 and ignores the recipe row aimed at it.
    // The GPI number is printed as NAL.
    Line({kOrder, "B1", 3, 1, 101});
    const ReportRun run = RunKeub<CRptKeubDocument>(kOrder);
    ASSERT_TRUE(run.prepared) << run.errorText;
    ASSERT_EQ(run.pages.size(), 1u);
    EXPECT_EQ(run.maxPage, 1);
    const std::string texts = AllTexts(run);
    for (const char* expected :
         {"|Blagajna (MKD)|:|01|ID normativa|:|11|MT: MT1 Pekara MT1|K E U B|TEMELJNICA: NAL240000001|"
          "DATUM: 31.03.2024|KOL.|NAZIV KOLONE|JM|KOLIČINA|1|BIJELI|KG|4.400|2|POLUBJELI|KG|0.000|",
          "|11|IZ KONCENTRATA|KG|0.000|12|UKUP.DNEVNO "
          "PROIZVODA|KG|4.400|13|BIJELO|KG|0.000|14|POLUBJELO|KG|2.000|",
          "|19|KONCENTRATI|KG|0.000||UKU.DNEVNO KOMPONENTI|KG|2.000|M.P.|Odgovorna osoba|Stranica: 1|"}) {
        EXPECT_THAT(texts, HasSubstr(expected));
    }
    EXPECT_THAT(texts, Not(HasSubstr("OSTALO")));
}

// A problem found while preparing leaves no pages behind. The document form shows it in a message
// box and keeps errorText empty; the summary form does the reverse. The wording depends on
// aktivna: 101 speaks of a retail return, 102 of a wholesale issue.
TEST_P(KeubTest, RecipeAndCostCentreProblemsStopTheReport) {
    struct Case {
        const char* what;
        Ln line;
        bool summary;         // 2131 over MT1 instead of 211
        const char* message;  // in a message box (211), or in errorText (2131)
        bool inErrorText;
        std::vector<const char*> listedBeside = {};  // cost centres of further rows of the document
    };
    const char* bad =
        "Normativ [id=11 - MT=MT1] za artikal [B9 - Roba B9] nije ispravan\nŠifra komponente [20 - Komp "
        "20] mora biti od 1-19 !!";
    // clang-format off
    const Case cases[] = {
        {"component 20", {"GPI240000002", "B9", 1, 1}, false, bad, false},
        {"component 20, summary", {"ZAK240000002", "B9", 1, 1}, true, bad, true},
        {"aktivna 101 without a version", {"GPI240000003", "B1", 1, 1, 101, "PR", 25, "MT9"}, false,
         "Artikal [B1 - Roba B1] predviđen za KEUB povrat maloprodaja \nNema aktivan normativ KEUB-a ?? ", false, {"MT1"}},
        {"code 1 is not code 11", {"GPI240000004", "B1", 1, 1, 102, "PR", 25, "1"}, false,
         "Artikal [B1 - Roba B1] predviđen za KEUB izdano u veleprodaji \nNema aktivan normativ KEUB-a ?? ", false,
         {"11"}},
        {"no recipe", {"GPI240000005", "B7", 2, 1}, false, "Nije nađen normativ za artikal: B7 - Roba B7, MT=MT1, ID=11 ",
         false},
    };
    // clang-format on
    for (const Case& k : cases) {
        Line(k.line);
        // These rows give the document a cost centre with an accepted version. A document that has
        // none is refused with a different message, as the one at the end of this test shows, and
        // the check of the single article would not be seen.
        for (const char* centre : k.listedBeside) {
            Line({k.line.document, "B1", 1, 1, 0, "PR", 25, centre});
        }
        gui::ScriptedHost host;
        ReportRun run;
        if (k.summary) {
            StrCopyBounded(g_reportRequest.costCentre, "MT1");
            run = RunKeub<CRptKeubSummary>(k.line.document, &host);
        } else {
            run = RunKeub<CRptKeubDocument>(k.line.document, &host);
        }
        EXPECT_FALSE(run.prepared) << k.what;
        EXPECT_TRUE(run.pages.empty()) << k.what;
        if (k.inErrorText) {
            EXPECT_EQ(run.errorText, k.message) << k.what;
            EXPECT_TRUE(host.Texts().empty()) << k.what;
        } else {
            EXPECT_EQ(run.errorText, "") << k.what;
            EXPECT_THAT(host.Texts(), ::testing::ElementsAre(k.message)) << k.what;
        }
        // Removes the rows of this case, so that the next one runs on its own lines.
        Exec(std::string("DELETE FROM stavke_dokumenata WHERE broj_ulaza = '") + k.line.document + "'");
    }

    // MT9 has a version, but not one marked K, and no other cost centre is in the document. This
    // refusal is reported in errorText although it is the document form.
    Line({"GPI240000006", "B1", 1, 1, 50, "PR", 25, "MT9"});
    const ReportRun run = RunKeub<CRptKeubDocument>("GPI240000006");
    EXPECT_FALSE(run.prepared);
    EXPECT_EQ(run.errorText, "Nije pronađeno ni jedno aktivno mjesto troška za obračun KEUB-a ??");
}

TEST_P(KeubTest, PeriodPrintsOnePagePerCostCentre) {
    for (const char* centre : {"MT1", "MT2", "MT3"}) {
        Line({"ZAK240000001", "B1", 2, 1, 0, "PR", 25, centre});
    }
    // Were this row counted, slot 1 of MT1 would show 2.200 instead of 2 x 0.55 = 1.100.
    Line({"ZAK230000001", "B1", 2, 1, 0, "PR", 25, "MT1"});  // numbered in another year
    const ReportRun run = RunKeub<CRptKeubPeriod>("");
    ASSERT_TRUE(run.prepared) << run.errorText;
    ASSERT_EQ(run.pages.size(), 3u);
    EXPECT_EQ(run.maxPage, 3);
    const char* slots[] = {"|1|BIJELI|KG|1.100|", "|2|POLUBJELI|KG|2.000|", "|3|CRNI|KG|2.000|"};
    for (size_t p = 0; p < 3; ++p) {
        // Wraps a single page in a run of its own. Searching all pages at once would let a slot on
        // the wrong page satisfy the check.
        const std::string texts = AllTexts({true, "", {run.pages[p]}, 0, 0});
        EXPECT_THAT(texts, HasSubstr("|DATUM: 01.03.2024 - 31.03.2024|"));
        EXPECT_THAT(texts, HasSubstr(slots[p])) << p;
        EXPECT_THAT(texts, HasSubstr("|M.P.|Odgovorna osoba|Stranica: " + NumberText(p + 1) + "|"));
    }
}

// The number of reads must follow the cost centres and not the rows: four rows in two centres
// cause two reads. The rows of MT1 still all count, (2 + 1 + 4) x 0.55 = 3.850.
TEST_P(KeubTest, RecipesAreReadOncePerCostCentre) {
    // Three rows of B1 in MT1 (aktivna 0, 101 and 102, over two orders) and one in MT2: each cost
    // centre's recipes are read once.
    Line({"ZAK240000001", "B1", 2, 1, 0, "PR", 25, "MT1"});
    Line({"ZAK240000001", "B1", 1, 1, 101, "PR", 25, "MT1"});
    Line({"ZAK240000002", "B1", 4, 1, 102, "PR", 25, "MT1"});
    Line({"ZAK240000001", "B1", 2, 1, 0, "PR", 25, "MT2"});
    // Taken before the run, because the counter may already hold earlier opens; the difference is
    // what matters.
    const int before = fake->Count(sql::FakeOp::Open, "zuk_norm_cursor");
    ReportRun run = RunKeub<CRptKeubPeriod>("");
    ASSERT_TRUE(run.prepared) << run.errorText;
    EXPECT_EQ(fake->Count(sql::FakeOp::Open, "zuk_norm_cursor") - before, 2) << "one read per cost centre";
    EXPECT_THAT(AllTexts({true, "", {run.pages.at(0)}, 0, 0}), HasSubstr("|1|BIJELI|KG|3.850|"));

    // A failed read stops the report with its message, shown once.
    fake->FailOpen("zuk_norm_cursor", 5);
    gui::ScriptedHost host;
    run = RunKeub<CRptKeubPeriod>("", &host);
    EXPECT_FALSE(run.prepared);
    EXPECT_TRUE(run.pages.empty());
    // Exactly one message: the failure must not be shown again by an outer step once the read has
    // reported it.
    ASSERT_EQ(host.Texts().size(), 1u);
    EXPECT_THAT(host.Texts()[0], HasSubstr("zuk_norm_cursor"));
}

// The summary lists the documents it was made from, but cuts that list at 16 printed lines,
// followed by "break". The cut concerns the references alone: the kilograms still cover every
// order, 100 x 0.55 = 55.000.
TEST_P(KeubTest, SummaryListsSixteenDocumentLinesThenBreak) {
    // 100 orders of MT1: more than twenty lines of references.
    Exec(
        "INSERT INTO stavke_dokumenata (sifra_robe, roba, broj_ulaza, sifra_blagajne, sifra_mjesta_troska, "
        "sif_gr, "
        "ima_normativ, dnevnik_knjizenja, kolicina, aktivna) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
        "SELECT i + 1 "
        "FROM n WHERE i < 100) SELECT 'B1', 'Roba B1', 'GPI24' || (1000000 + i), '01', 'MT1', 'PR', 'NE', "
        "20240305, "
        "1, 0 FROM n");
    StrCopyBounded(g_reportRequest.costCentre, "MT1");
    const ReportRun run = RunKeub<CRptKeubSummary>("");
    ASSERT_TRUE(run.prepared) << run.errorText;
    ASSERT_EQ(run.pages.size(), 1u);
    const std::string texts = AllTexts(run);
    EXPECT_THAT(texts, HasSubstr("|K E U B  ZBIRNO  MT:MT1-Pekara MT1,  Id:11|DATUM: 01.03.2024 - 31.03.2024|"
                                 "01-GPI241000001, 01-GPI241000002,"));
    EXPECT_THAT(texts, HasSubstr("|break|KOL.|"));
    EXPECT_THAT(texts, HasSubstr("|1|BIJELI|KG|55.000|"));
    size_t lines = 0;
    // Counts printed lines, not references. A line starts right after the '|' separator, while
    // further references within it follow a comma and are not matched.
    for (size_t at = texts.find("|01-GPI"); at != std::string::npos; at = texts.find("|01-GPI", at + 1)) {
        ++lines;
    }
    EXPECT_EQ(lines, 16u);
}

INSTANTIATE_TEST_SUITE_P(Engines, KeubTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
