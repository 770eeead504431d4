/*
 * Runs the calculation reports by catalogue code on seeded documents and checks both the printed
 * texts and what is written back to the lines and the header. SetUp stores one recipe version and
 * the receipts that price it, so a test mostly adds its documents. RunCode puts the document
 * number into the global request, makes the report from its catalogue row and runs it. Documents
 * stay in the database for the length of a test, so a later run sees what an earlier one stored
 * and the order of runs matters.
 */
#include "common/number.h"
#include "common/text.h"
#include "report/stock/charge_calculation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "report/stock/tests/calc_fixture.h"
#include "report/stock/wholesale_calculation.h"

namespace {

using report::testing::ReportRun;
using stocktest::AllTexts;
using stocktest::Ln;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// The prefix decides which codes accept a document: here ZAK passes for 220 to 223, GPI for 2201
// and IRP for 2202, while 2204 is run on IRI numbers.
constexpr char kZak[] = "ZAK240000001";
constexpr char kOrder[] = "GPI240000001";
constexpr char kInvoice[] = "IRP240000001";

class ChargeCalcTest : public stocktest::CalcTest {
protected:
    void SetUp() override {
        stocktest::CalcTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so without this check the
        // inserts below would still run.
        if (IsSkipped()) {
            return;
        }
        // The recipes below carry the same centre and number 7. P3 deliberately has no recipe
        // here: tests use it as the product that cannot be priced.
        Version("MT1", 7, "");
        Recipe("MT1", 7, "P1", "K1", 0.5, 10);  // 1.1 x 0.5 x 4.00 = 2.20
        Recipe("MT1", 7, "P2", "K1", 1, 0);     // 4.00
        // P4 and P5 cost 0.004 each, under half a cent, but 0.008 together; P6 and P7 stay under
        // half a cent even together. The rounding test depends on these sizes.
        Recipe("MT1", 7, "P4", "K4", 1, 0);     // 0.004
        Recipe("MT1", 7, "P5", "K4", 1, 0);
        Recipe("MT1", 7, "P6", "K6", 1, 0);  // 0.001
        Recipe("MT1", 7, "P7", "K6", 1, 0);
        Receipt("K1", 4);
        Receipt("K4", 0.004);
        Receipt("K6", 0.001);
        // G1 is priced from a goods receipt and needs no recipe.
        Receipt("G1", 6, true);
    }

    std::unique_ptr<CRptChargeCalc> Make(int code) {
        const ReportCatalogRow* row = FindCatalogRow(ChargeCalculationCatalog(), "002", code);
        EXPECT_NE(row, nullptr) << code;
        std::unique_ptr<CReportBase> made = row->makeReport("14.12.2026");
        // The catalogue hands out the base type; the cast gives tests access to total and
        // purchaseTotal.
        return std::unique_ptr<CRptChargeCalc>(dynamic_cast<CRptChargeCalc*>(made.release()));
    }

    // Pass keep to hold on to the report after the run, when its totals are to be read; otherwise
    // it is destroyed on return.
    ReportRun RunCode(int code, const char* number, std::unique_ptr<CRptChargeCalc>* keep = nullptr) {
        StrCopyBounded(g_reportRequest.key1, number);
        std::unique_ptr<CRptChargeCalc> report = Make(code);
        ReportRun run = Run(*report);
        if (keep != nullptr) {
            *keep = std::move(report);
        }
        return run;
    }
};

// The cases share three documents, so their order counts. The refusals and codes 221 to 223 must
// leave 77 in the header, and they come before the run that overwrites it: 220 for the ZAK
// document, 2201 for the order and 2202 for the invoice.
TEST_P(ChargeCalcTest, RefusalsTitlesAndWhatEachMemberStores) {
    Header(kZak);
    Header(kOrder);
    Header(kInvoice);
    Line({kZak, "P1", 2, 10});
    // The line marked 101 counts in code 220 and the one marked 102 does not: 2 x 2.20 + 1 x 4.00
    // = 8.40, where the third line would have made it 10.60.
    Line({kZak, "P2", 1, 8, 101});
    Line({kZak, "P1", 1, 10, 102});
    Line({kOrder, "P1", 1, 10});
    Line({kOrder, "P2", 2, 8});
    Line({kInvoice, "P1", 1, 12.5});
    StrCopyBounded(g_reportRequest.param[5], "R-15");
    struct Case {
        int code;
        const char* number;
        const char* expected;  // the refusal, or the title
        bool documentLine;
        double stored;  // the header's purchase value afterwards
    };
    // clang-format off
    const Case cases[] = {
        {220, kOrder, "Kalkulacija samo za ZE čitanja", false, 77},
        {221, kInvoice, "Kalkulacija samo za povrat u ZE čitanju", false, 77},
        {222, kOrder, "Kalkulacija samo izdano za veleprodaju u ZE čitanju", false, 77},
        {223, kInvoice, "Kalkulacija samo za dostavnicu u ZE čitanju", false, 77},
        {2201, kZak, "Kalkulacija samo za proizvode ručnog naloga", false, 77},
        {2202, kOrder, "Kalkulacija samo za proizvode izlaza veleprodaje", false, 77},
        {2204, kZak, "Kalkulacija samo za izlaz veleprodaje", false, 77},
        {221, kZak, "KALKULACIJA POVRATA ZADUŽENJA MALOPRODAJE: PKV240000001  DAT: 31.03.2024", true, 77},
        {222, kZak, "KALKULACIJA IZDANOG ZA VELEPRODAJU: VEL240000001  DAT: 31.03.2024", true, 77},
        {223, kZak, "KALKULACIJA DOSTAVNICE br.: DOS240000001  DAT: 31.03.2024", true, 77},
        {220, kZak, "KALKULACIJA ZADUŽENJA MALOPRODAJE: PKV240000001  DAT: 31.03.2024", false, 8.4},
        {2201, kOrder, "KALKULACIJA PROIZVODA IZLAZA RUČOG NALOGA: GPI240000001  DAT: 31.03.2024", false, 10.2},
        {2202, kInvoice, "KALKULACIJA PROIZVODA IZLAZA VELEPPRODAJE: IRP240000001  DAT: 31.03.2024", false, 2.2},
    };
    // clang-format on
    for (const Case& k : cases) {
        const ReportRun run = RunCode(k.code, k.number);
        // Refusals begin with "Kalkulacija" and titles with "KALKULACIJA", so the second letter
        // tells them apart.
        const bool refused = k.expected[0] == 'K' && k.expected[1] == 'a';
        EXPECT_EQ(run.prepared, !refused) << k.code << " " << k.number << ": " << run.errorText;
        if (refused) {
            EXPECT_EQ(run.errorText, k.expected) << k.code;
            EXPECT_TRUE(run.pages.empty());
        } else {
            const std::string texts = AllTexts(run);
            EXPECT_THAT(texts, HasSubstr(std::string("|") + k.expected + "|")) << k.code;
            // Compared in both directions: the document line must appear for 221, 222 and 223 and
            // must be absent for the other accepted codes.
            EXPECT_EQ(texts.find("|Dokument|:|R-15|") != std::string::npos, k.documentLine) << k.code;
        }
        EXPECT_DOUBLE_EQ(PurchaseValue(k.number), k.stored) << k.code << " " << k.number;
    }
}

// The sale value is a sum of rounded lines, the purchase value a rounded sum. The amounts are
// chosen so that the other way of rounding would give a different result.
TEST_P(ChargeCalcTest, SaleValueRoundsPerLineAndPurchaseValueOnce) {
    struct Case {
        const char* number;
        std::vector<Ln> lines;
        double total;
        double purchase;
        double stored;
        const char* row;  // the printed fields of the first row
    };
    // In the second case 0.004 + 0.004 = 0.008 is rounded once to 0.01; rounding by line would
    // give 0. In the third, two sales of 0.004 round to 0 separately, and the purchase value of
    // 0.002 becomes 0, which is not written, so 77 stays. In the fourth, -0.005 rounds away from
    // zero to -0.01, and a negative purchase value of -4 is written. The margin 255.11 of the
    // first is 10 / 1.28 = 7.8125 over 2.20, with both the 25 and the 3 percent taken out.
    const Case cases[] = {
        // kalo 10 and share 0.5 of a component at 4.00 on the margin of a net 8.00.
        {"ZAK240000011",
         {{"ZAK240000011", "P1", 1, 10}},
         10,
         2.2,
         2.2,
         "|P1|Roba P1|kom|MT1|1.000|2.20000|255.11|25.00|3.00|0.00|10.00|"},
        {"ZAK240000012", {{"ZAK240000012", "P4", 1, 1}, {"ZAK240000012", "P5", 1, 1}}, 2, 0.01, 0.01, nullptr},
        {"ZAK240000013", {{"ZAK240000013", "P6", 1, 0.004}, {"ZAK240000013", "P7", 1, 0.004}}, 0, 0, 77, nullptr},
        {"ZAK240000014", {{"ZAK240000014", "P2", -1, 0.005}}, -0.01, -4, -4, nullptr},
    };
    for (const Case& k : cases) {
        Header(k.number);
        for (const Ln& l : k.lines) {
            Line(l);
        }
        std::unique_ptr<CRptChargeCalc> report;
        const ReportRun run = RunCode(220, k.number, &report);
        ASSERT_TRUE(run.prepared) << k.number << ": " << run.errorText;
        // The report's own fields are checked besides the header, since a total of 0 leaves no
        // trace in the database.
        EXPECT_DOUBLE_EQ(report->total, k.total) << k.number;
        EXPECT_DOUBLE_EQ(report->purchaseTotal, k.purchase) << k.number;
        EXPECT_DOUBLE_EQ(PurchaseValue(k.number), k.stored) << k.number;
        if (k.row != nullptr) {
            EXPECT_THAT(AllTexts(run), HasSubstr(k.row));
        }
    }
    // The last footer: the operator and both values in the home currency.
    const ReportRun run = RunCode(220, "ZAK240000011");
    EXPECT_THAT(AllTexts(run), HasSubstr("|Operater: Pero|Prodajna (EUR):          10.00|Nabavna vrijednost (EUR):"
                                         "           2.20|"));
}

// Covers three places where a run can stop: pricing a line, writing the lines and writing the
// header. In each one lines and header must keep their old values.
TEST_P(ChargeCalcTest, OrderLinesStoreAllOrNothing) {
    constexpr char kFive[] = "GPI240000002";
    Header(kFive);
    // P3 stands in the middle, so two lines are already priced when the run stops.
    for (const char* code : {"P1", "P2", "P3", "P4", "P5"}) {
        Line({kFive, code, 1, 10});
    }
    ReportRun run = RunCode(2201, kFive);
    EXPECT_FALSE(run.prepared);
    EXPECT_EQ(run.errorText, "Error, ne postoji normativ za  MT=MT1,\nŠIFRA=P3 - Roba P3");
    EXPECT_TRUE(run.pages.empty());
    EXPECT_EQ(Stored(kFive), "99 99 99 99 99") << "lines 1 and 2 are not stored alone";
    EXPECT_DOUBLE_EQ(PurchaseValue(kFive), 77);

    constexpr char kTwo[] = "GPI240000003";
    Header(kTwo);
    Line({kTwo, "P1", 1, 10});
    Line({kTwo, "P2", 2, 0});  // no retail price: the margin read is kept
    // Pricing succeeds here and the write is what fails. The failure strikes once: the same
    // document goes through when it is run again below.
    fake->Fail(sql::FakeOp::Execute, "UPDATE stavke_dokumenata");
    run = RunCode(2201, kTwo);
    EXPECT_FALSE(run.prepared);
    EXPECT_THAT(run.errorText, StartsWith("Error UPDATE stavke_dokumenata QDbSaveNabStavke"));
    EXPECT_TRUE(run.pages.empty());
    EXPECT_EQ(Stored(kTwo), "99 99");
    EXPECT_DOUBLE_EQ(PurchaseValue(kTwo), 77);

    constexpr char kHeadless[] = "GPI240000004";
    // No Header call for this number, so the lines can be written but the header update finds no
    // row and fails.
    Line({kHeadless, "P1", 1, 10});
    run = RunCode(2201, kHeadless);
    EXPECT_FALSE(run.prepared);
    EXPECT_THAT(run.errorText, StartsWith("Error UPDATE glava_dokumenta QDbSetGlNalAutoNab"));
    EXPECT_EQ(Stored(kHeadless), "99") << "the line is rolled back with the header";

    // A repeat after the failed run proves that nothing was left behind: 1 x 2.20 + 2 x 4.00 =
    // 10.20.
    run = RunCode(2201, kTwo);
    ASSERT_TRUE(run.prepared) << run.errorText;
    EXPECT_EQ(Stored(kTwo), "2.2 4");
    EXPECT_DOUBLE_EQ(PurchaseValue(kTwo), 10.2);
    EXPECT_DOUBLE_EQ(
        Real("SELECT marza FROM stavke_dokumenata WHERE sifra_robe = 'P2' AND broj_ulaza = 'GPI240000003'"), 7);
    // Pp prints 0.00; the margin of the line without a retail price is the one read.
    EXPECT_THAT(AllTexts(run), HasSubstr("|P2|Roba P2|kom|MT1|2.000|4.00000|7.00|25.00|0.00|0.00|0.00|"));
}

// Mixes a product, a service and trade goods in one document, then uses a document of services
// alone, to check which lines are priced, how the tax recapitulation is grouped and when the
// discount row is printed.
TEST_P(ChargeCalcTest, WholesaleKindsRecapitulationAndSummary) {
    constexpr char kDoc[] = "IRI240000001";
    Header(kDoc);
    Line({kDoc, "P1", 1, 12.5, 0, "PR", 25, "MT1", 0, 10});
    Line({kDoc, "S1", 1, 10, 0, "TU", 0});
    // A deposit of 2 x 0.50 = 1.00 a unit, 3.00 for the line.
    Line({kDoc, "G1", 3, 12.5, 0, "TB", 25, "MT1", 2, 10});
    std::unique_ptr<CRptChargeCalc> report;
    ReportRun run = RunCode(2204, kDoc, &report);
    ASSERT_TRUE(run.prepared) << run.errorText;
    std::string texts = AllTexts(run);
    EXPECT_THAT(texts, HasSubstr("|P1|Roba P1|kom|MT1|1.000|2.20000|"));
    EXPECT_THAT(texts, HasSubstr("|S1|Roba S1|kom|MT1|1.000|0.00000|0.00|0.00|U|0.00|10.00|"));
    EXPECT_THAT(texts, HasSubstr("|G1|Roba G1|kom|MT1|3.000|6.00000|"));
    EXPECT_THAT(texts, HasSubstr("|25.00|R|1.00|12.50|"));
    // The deposit is taken out before the tax is split: 12.50 + 37.50 - 3.00 = 47.00, which is
    // 37.60 + 9.40 at 25 percent. Together with 10.00 at rate 0 and the deposit this makes 60.00.
    EXPECT_THAT(texts, HasSubstr("|Stopa[%]|Osnovica|PDV|Iznos|25.00|37.60|9.40|47.00|0.00|10.00|0.00|10.00|"
                                 "Povratna naknada ->|||3.00|"));
    EXPECT_THAT(texts, HasSubstr("|Osnovica Pdv = 0|:|10.00 EUR|Porezna osnovica|:|37.60 EUR|"
                                 "Iznos Pdv-a|:|9.40 EUR|Povratna naknada|:|3.00 EUR|UKUPNO|:|"
                                 "60.00 EUR|Kalkulirao: Pero|"));
    // 1 x 2.20 + 3 x 6.00; the service adds nothing.
    EXPECT_THAT(texts, HasSubstr("|Vrijednost nabave:          20.20 EUR|"));
    // The base before and after discount is equal on these lines, so there is no discount row.
    EXPECT_THAT(texts, Not(HasSubstr("Ostvaren rabat")));
    EXPECT_DOUBLE_EQ(report->total, 60);
    EXPECT_EQ(Stored(kDoc), "2.2 99 6") << "the service is not written";
    EXPECT_DOUBLE_EQ(PurchaseValue(kDoc), 20.2);

    constexpr char kServices[] = "IRI240000002";
    Header(kServices);
    Line({kServices, "S1", 1, 10, 0, "TU", 25, "MT1", 0, 12});
    // Base 6 before and 5 after discount gives the 1.00 of the discount row. S1 has 12 in both and
    // adds none.
    Line({kServices, "S2", 1, 5, 0, "TU", 25, "MT1", 0, 6, 5});
    run = RunCode(2204, kServices);
    ASSERT_TRUE(run.prepared) << run.errorText;
    texts = AllTexts(run);
    EXPECT_THAT(texts, HasSubstr("|U|0.00|10.00|"));
    EXPECT_THAT(texts, HasSubstr("|Ostvaren rabat|:|1.00 EUR|"));
    EXPECT_THAT(texts, HasSubstr("|UKUPNO|:|15.00 EUR|"));
    // Without a priced line the purchase value is 0 and the header keeps its 77.
    EXPECT_DOUBLE_EQ(PurchaseValue(kServices), 77);
    EXPECT_EQ(Stored(kServices), "99 99");
}

// A wholesale document of products, services and trade goods of two cost centres (one bought at 0,
// one without a retail price) is priced and stored with as many statements for twice its lines; a
// line that cannot be priced or a failed write stores nothing, the first failing line in document
// order naming the error.
TEST_P(ChargeCalcTest, WholesaleLinesPricedAndStoredTogether) {
    Receipt("G2", 3, true, "MT2");
    // A receipt at price 0 counts as found: G3 is stored with cost 0, unlike G9, which has no
    // receipt and is an error.
    Receipt("G3", 0, true);
    // The same seven lines are added once to one document and twice to another, so that the
    // statement counts can be compared.
    const auto addLines = [&](const char* doc) {
        Line({doc, "P1", 2, 12.5});
        Line({doc, "G1", 3, 12.5, 0, "TB", 25, "MT1", 2, 10});
        Line({doc, "S1", 1, 10, 0, "TU", 0});
        Line({doc, "G2", 1, 5, 0, "TB", 25, "MT2"});
        Line({doc, "G1", 1, 0, 0, "TB"});  // no retail price: the margin read is kept
        Line({doc, "P2", 1, 8});
        Line({doc, "G3", 2, 4, 0, "TB", 5});
    };
    // Each line's stored cost, margin and status, by id.
    const auto costs = [&](const char* number) {
        std::string out;
        for (int32_t id : Ids(number)) {
            const std::string where = " FROM stavke_dokumenata WHERE id = " + NumberText(id);
            char status[40] = "";
            const std::string select = "SELECT opis_popusta" + where;
            const dbaccess::RowSpec spec{.name = "Status", .sql = select.c_str(), .errorText = "%s", .trace = false};
            EXPECT_EQ(dbaccess::ReadRow(spec, {sql::Out(status)}, {}, errmsg, dbaccess::NoRow::Fails), 1) << errmsg;
            char text[120];
            StrPrintfTo(text, sizeof text, "%.6g/%.6g/%s", Real("SELECT cijena_dva" + where),
                          Real("SELECT marza" + where), status);
            out += std::string(out.empty() ? "" : " ") + text;
        }
        return out;
    };
    // Reads and writes together. The helpers of the test run statements too, so the count is taken
    // right before and right after a report run.
    const auto statements = [&] { return fake->Count(sql::FakeOp::Open) + fake->Count(sql::FakeOp::Execute); };

    constexpr char kDoc[] = "IRI240000011";
    Header(kDoc);
    addLines(kDoc);
    std::unique_ptr<CRptChargeCalc> report;
    int before = statements();
    ReportRun run = RunCode(2204, kDoc, &report);
    const int once = statements() - before;
    ASSERT_TRUE(run.prepared) << run.errorText;
    // The margin is taken on the retail price less deposit and 25 percent tax. P1: 12.50 / 1.25 =
    // 10, and 10 / 2.20 gives 354.545. The first G1: (12.50 - 1.00) / 1.25 = 9.20, and 9.20 / 6
    // gives 53.3333. A retail price or a cost of 0 keeps the margin 7, and the service keeps its
    // old status as well.
    EXPECT_EQ(costs(kDoc), "2.2/354.545/ok 6/53.3333/ok 99/7/old 3/33.3333/ok 6/7/ok 4/60/ok 0/7/ok");
    // 2 x 2.20 + 3 x 6 + 1 x 3 + 1 x 6 + 1 x 4 + 2 x 0 = 35.40.
    EXPECT_DOUBLE_EQ(PurchaseValue(kDoc), 35.4);
    const std::string texts = AllTexts(run);
    for (const char* row : {"|P1|Roba P1|kom|MT1|2.000|2.20000|354.55|25.00|P|0.00|12.50|",
                            "|G1|Roba G1|kom|MT1|3.000|6.00000|53.33|25.00|R|1.00|12.50|",
                            "|S1|Roba S1|kom|MT1|1.000|0.00000|0.00|0.00|U|0.00|10.00|",
                            "|G2|Roba G2|kom|MT2|1.000|3.00000|33.33|25.00|R|0.00|5.00|",
                            "|G1|Roba G1|kom|MT1|1.000|6.00000|7.00|25.00|R|0.00|0.00|",
                            "|P2|Roba P2|kom|MT1|1.000|4.00000|60.00|25.00|P|0.00|8.00|",
                            "|G3|Roba G3|kom|MT1|2.000|0.00000|7.00|5.00|R|0.00|4.00|",
                            "|Vrijednost nabave:          35.40 EUR|"}) {
        EXPECT_THAT(texts, HasSubstr(row));
    }

    constexpr char kTwice[] = "IRI240000012";
    Header(kTwice);
    addLines(kTwice);
    addLines(kTwice);
    before = statements();
    run = RunCode(2204, kTwice);
    ASSERT_TRUE(run.prepared) << run.errorText;
    // Fails as soon as a statement is run for each line, for example a separate price lookup.
    EXPECT_EQ(statements() - before, once) << "statements for twice the lines";
    // The count runs over both documents so far, hence 2.
    EXPECT_EQ(fake->Count(sql::FakeOp::Execute, "UPDATE stavke_dokumenata"), 2) << "one write a document";

    struct Failing {
        std::vector<const char*> codes;
        const char* error;
    };
    // Starting at 20 keeps the number at two digits, so the document numbers have the same length
    // as the others.
    int number = 20;
    // P3 and G9 swap places in the second and third case: the error must follow document order,
    // not the kind of line that is priced first. The last case has lines that can all be priced
    // and fails in the write; its two codes are what the loop recognises it by.
    for (const Failing& f :
         {Failing{{"P1", "G9", "G1"}, "Error, ne postoji ulaz za komponentu MT=MT1,\nŠIFRA=G9 - Roba G9"},
          Failing{{"G1", "P3", "G9"}, "Error, ne postoji normativ za  MT=MT1,\nŠIFRA=P3 - Roba P3"},
          Failing{{"G1", "G9", "P3"}, "Error, ne postoji ulaz za komponentu MT=MT1,\nŠIFRA=G9 - Roba G9"},
          Failing{{"P1", "G1"}, "Error UPDATE stavke_dokumenata QDbSaveNabStavke :\n "}}) {
        const std::string doc = "IRI2400000" + NumberText(number++);
        Header(doc.c_str());
        for (const char* code : f.codes) {
            Line({doc.c_str(), code, 1, 10, 0, code[0] == 'G' ? "TB" : "PR"});
        }
        if (f.codes.size() == 2) {
            fake->Fail(sql::FakeOp::Execute, "UPDATE stavke_dokumenata");
        }
        run = RunCode(2204, doc.c_str());
        EXPECT_FALSE(run.prepared) << doc;
        EXPECT_THAT(run.errorText, StartsWith(f.error)) << doc;
        EXPECT_TRUE(run.pages.empty()) << doc;
        EXPECT_EQ(Stored(doc.c_str()), f.codes.size() == 2 ? "99 99" : "99 99 99") << doc;
        EXPECT_DOUBLE_EQ(PurchaseValue(doc.c_str()), 77) << doc;
    }
}

// Forty different rates give forty recapitulation rows, too many to fit under the lines. The
// summary must then move as a whole, leaving the lines on page one and the total on page two.
TEST_P(ChargeCalcTest, WholesaleSummaryTooLongForThePageGoesOnTheNext) {
    constexpr char kDoc[] = "IRI240000003";
    Header(kDoc);
    for (int rate = 1; rate <= 40; ++rate) {
        Line({kDoc, "S1", 1, 10, 0, "TU", static_cast<double>(rate)});
    }
    const ReportRun run = RunCode(2204, kDoc);
    ASSERT_TRUE(run.prepared) << run.errorText;
    ASSERT_EQ(run.pages.size(), 2u);
    // Wraps a single page in a run of its own so that AllTexts can be applied to it.
    const std::string first = AllTexts({true, "", {run.pages[0]}, 0, 0});
    const std::string second = AllTexts({true, "", {run.pages[1]}, 0, 0});
    EXPECT_THAT(first, HasSubstr("|S1|"));
    EXPECT_THAT(first, Not(HasSubstr("UKUPNO")));
    EXPECT_THAT(second, Not(HasSubstr("|S1|")));
    EXPECT_THAT(second, HasSubstr("|40.00|"));
    // The 40 lines of 10.00 already include their tax, so the rates do not change the total.
    EXPECT_THAT(second, HasSubstr("|UKUPNO|:|400.00 EUR|"));
}

INSTANTIATE_TEST_SUITE_P(Engines, ChargeCalcTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
