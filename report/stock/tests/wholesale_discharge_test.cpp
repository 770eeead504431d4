/*
 * Checks the three wholesale reports that take goods out of retail: the discharge, its storno and
 * the price-change record. Each test stores purchases and document lines in the same table, runs a
 * report on a document number and then compares three results: the printed texts, the rows left in
 * knjiga_popisa_nabave and the mark in the document's header. The reports write to the database,
 * so a second run on a number starts from what the first one left, and several tests depend on
 * that. Apart from the plain test of DischargeMark, everything runs once per database engine.
 */
#include "common/number.h"
#include "report/stock/wholesale_discharge.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/text.h"
#include "report/stock/tests/calc_fixture.h"
#include "report/testing/sales_fixture.h"

namespace {

using report::testing::ReportRun;
using stocktest::AllTexts;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// The prefix shows in the title: IRP prints as VELEPRODAJA, IRI as VELEPRODAJA INTERNA.
constexpr char kIrp[] = "IRP240000001";
constexpr char kIri[] = "IRI240000002";

// One stavke_dokumenata line: a document line, or a purchase (DRP, DRI) with its prices.
struct L {
    // Filled by position in the tests, so a new field belongs at the end: one put in between would
    // silently shift the numbers of the existing lines.
    const char* doc;
    const char* code;
    double qty;
    double retail;
    const char* date = "05.03.2024";
    const char* centre = "MT1";
    double cons = 0;     // consumption-tax rate
    int32_t pieces = 0;  // deposit pieces at 0.50
    double invoice = 0;  // cijena_nabave
    double rebate = 0;
    double supplierCost = 0;
    double buyerCost = 0;
    double tare = 0;
    double oldPrice = 0;  // cijena_popusta
};

// Gives every test two document headers with an empty mark and the helpers to add lines, run a
// report and read back what it stored.
class WholesaleDischargeTest : public stocktest::CalcTest {
  protected:
    void SetUp() override {
        stocktest::CalcTest::SetUp();
        // A skip in the base SetUp only leaves that function, so without this check the code below
        // would go on without a usable database.
        if (IsSkipped()) {
            return;
        }
        StrCopyBounded(g_reportRequest.dateTo, "05.03.2024");
        StrCopyBounded(g_reportRequest.param[0], "Kupac d.o.o.");  // line 11
        for (const char* number : {kIrp, kIri}) {
            AddHeader("glava_dokumenta", {number, "05.03.2024", ""});
        }
    }

    // Purchases and document lines differ only in their number and prices. The order of the calls
    // matters as well: rows get their ids in that order, and of two purchases on the same day the
    // one added later is expected to win.
    void Add(const L& l) {
        ItemRec r{};
        dbaccess::CopyKey(r.sifra_robe, l.code);
        dbaccess::CopyKey(r.roba, (std::string("Roba ") + l.code).c_str());
        dbaccess::CopyKey(r.broj_ulaza, l.doc);
        dbaccess::CopyKey(r.broj_racuna, "R1");
        dbaccess::CopyKey(r.datum_promjene, l.date);
        dbaccess::CopyKey(r.sifra_mjesta_troska, l.centre);
        dbaccess::CopyKey(r.sifra_blagajne, "01");
        dbaccess::CopyKey(r.sif_gr, "TB");
        dbaccess::CopyKey(r.ima_normativ, "NE");
        dbaccess::CopyKey(r.jedinica_mjere, "kom");
        r.kolicina = l.qty;
        r.prodajna = l.retail;
        r.posto_poreza = 25;
        r.posto_potrosnje = l.cons;
        r.nak_broj_komada = l.pieces;
        // The deposit is pieces times 0.50 per unit sold, so 2 pieces put 1.00 into the price of
        // each unit.
        r.nak_jedinicna_cijena = l.pieces != 0 ? 0.5 : 0;
        r.cijena_nabave = l.invoice;
        r.rabat_ulaz_izlaz = l.rebate;
        r.zav_trosak_dobavljaca = l.supplierCost;
        r.zav_trosak_kupca = l.buyerCost;
        r.tara = l.tare;
        r.cijena_popusta = l.oldPrice;
        ASSERT_GT(Insert("stavke_dokumenata", kItemFields, &r), 0) << l.code << ": " << errmsg;
    }

    template <class Report>
    ReportRun RunOn(const char* number, std::unique_ptr<Report>* keep = nullptr,
                    gui::ScriptedHost* host = nullptr) {
        // Runs the report on one document. With `keep` the caller gets the report object after the
        // run and can read its totals, and the report type is deduced from it; without `keep` the
        // type has to be named and the object dies on return. A `host` lets the caller read the
        // messages shown during the run.
        StrCopyBounded(g_reportRequest.key1, number);
        auto report = std::make_unique<Report>("14.12.2026");
        ReportRun run = Run(*report, host);
        if (keep != nullptr) {
            *keep = std::move(report);
        }
        return run;
    }

    void SetMark(const char* number, const char* mark) {
        // Writes the mark straight into the header, to put a document into a given state before a
        // run.
        Exec(std::string("UPDATE glava_dokumenta SET sifra_mjesta_troska = '") + mark +
             "' WHERE broj_ulaza = '" + number + "'");
    }
    // The stored mark between brackets, so that a leading blank shows.
    std::string Mark(const char* number) {
        // COALESCE makes a header whose mark is NULL read as an empty one, "[]".
        return StrPrintf("[%s]", Text("COALESCE(sifra_mjesta_troska, '')", "glava_dokumenta", number).c_str());
    }

    // "centre register value text" of the book rows of the document, by id.
    std::string Book(const char* number) {
        // The id order makes the result follow the order in which the report inserted its rows. A
        // document without rows gives "" and still counts as a successful read, which is how the
        // tests check that nothing was booked.
        struct Row {
            char centre[11];
            char reg[11];
            double value;
            char text[61];
        };
        static const sql::Field fields[] = {sql::Col<&Row::centre>("c"), sql::Col<&Row::reg>("r"),
                                            sql::Col<&Row::value>("v"), sql::Col<&Row::text>("t")};
        const dbaccess::ReadSpec spec{
            "Book", "book_cursor",
            "SELECT mjesto_troska, mkd, zaduzenje, naziv_knjizenja FROM knjiga_popisa_nabave "
            "WHERE broj_ulaza = @p1 ORDER BY id",
            "%s"};
        OwnedList read;
        EXPECT_EQ(dbaccess::ReadList<Row>(spec, fields, read.get(), {dbaccess::Key(number)}, errmsg), 1)
            << errmsg;
        std::string out;
        for (auto* r = ListFirstAs<Row>(read.get()); r != nullptr; r = ListNextAs(r)) {
            out += (out.empty() ? "" : "; ") + std::string(r->centre) + " " + r->reg + " " +
                   salestest::Num(r->value) + " " + r->text;
        }
        return out;
    }

  private:
    std::string Text(const char* column, const char* table, const char* number) {
        // A missing row fails the test here instead of passing as an empty value, because of
        // NoRow::Fails.
        char value[64] = "";
        const std::string sql =
            std::string("SELECT ") + column + " FROM " + table + " WHERE broj_ulaza = @p1 ORDER BY id";
        // The spec only points into the string `sql`, which therefore has to stay alive until the
        // read is done. That local does not get in the way of sql::Out below, since a name before
        // :: is looked up among namespaces and types only.
        const dbaccess::RowSpec spec{.name = "Text", .sql = sql.c_str(), .errorText = "%s", .trace = false};
        EXPECT_EQ(dbaccess::ReadRow(spec, {sql::Out(value)}, {dbaccess::Key(number)}, errmsg,
                                    dbaccess::NoRow::Fails),
                  1)
            << errmsg;
        std::string text = value;
        return text;
    }
};

// The second character becomes T for a document with lines and t for one without, while the first
// is kept in its own case. Two cases stand out: a lone "T" is not kept as the first character but
// comes back behind a blank, and an empty mark without lines stays empty.
TEST(DischargeMarkTest, KeepsTheFirstCharacterAndSetsTheSecond) {
    struct Case {
        const char* read;
        bool lines;
        const char* expected;
    };
    const Case cases[] = {{"", true, " T"},   {"N", true, "NT"},  {"NT", true, "NT"}, {"n", true, "nT"},
                          {"Nt", true, "NT"}, {"T", true, " T"},  {"N", false, "Nt"}, {"", false, ""},
                          {"T", false, " t"}, {"NT", false, "Nt"}};
    for (const Case& c : cases) {
        EXPECT_EQ(DischargeMark(c.read, c.lines), c.expected) << "[" << c.read << "] " << c.lines;
    }
}

// The line is valued at its article's newest purchase on or before its date: 10 pieces bought at
// 8.00 less 10 %, 0.50 supplier's and 0.20 buyer's cost (7.90), sold at 12.50 with 25 % VAT.
TEST_P(WholesaleDischargeTest, DischargeValuesLinesAtTheirNewestPurchase) {
    // Older than the purchases of 04.03., so neither its price of 5.00 nor its retail price of
    // 11.00 may show up.
    Add({"DRP240000001", "A1", 50, 11, "01.02.2024", "MT1", 0, 0, 5});
    Add({"DRP240000002", "A1", 50, 12.5, "04.03.2024", "MT1", 0, 0, 9});  // same day, lower id
    Add({"DRI240000003", "A1", 50, 12.5, "04.03.2024", "MT1", 0, 0, 8, 10, 0.5, 0.2});
    Add({"DRP240000004", "A1", 50, 20, "06.03.2024", "MT1", 0, 0, 1});  // after the document
    Add({"DRP240000005", "A1", 50, 30, "01.03.2024", "MT2", 0, 0, 1});  // another cost centre
    Add({kIrp, "A1", 10, 14});
    Add({kIrp, "B1", 2, 5});  // never bought
    // The second pass meets the book row and the mark of the first and has to end with the same
    // result.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        std::unique_ptr<CRptWholesaleRetailDischarge> report;
        const ReportRun run = RunOn(kIrp, &report);
        ASSERT_TRUE(run.prepared) << run.errorText;
        ASSERT_EQ(run.pages.size(), 1u);
        const std::string texts = AllTexts(run);
        // A1 has a base of 12.50 / 1.25 = 10.00, and 2.10 on a cost of 7.90 is 26.58 %. Its retail
        // price is the purchase's 12.50, not the document's 14.00. B1 has no purchase and keeps
        // its own 5.00, a base of 4.00. Together the bases are 100.00 + 8.00 = 108.00, with 27.00
        // VAT.
        for (const char* expected :
             {"| VELEPRODAJA - IZLAZNA KALKULACIJA RAZDUŽENJA MALOPRODAJE Br: IRP240000001|Kupac: Kupac "
              "d.o.o.|"
              "Datum: 05.03.2024|Pero|",
              "|1|A1|Roba A1||kom||||MT1||10.000|7.90|26.58|10.00|25.00|0.00|12.50|125.00|",
              "|2|B1|Roba B1||kom|||Error - not found!|MT1||2.000|0.00|0.00|4.00|25.00|0.00|5.00|10.00|",
              "|MT1|25.00|108.00|27.00|135.00|", "|STORNO ZADUŽENJA MALOPRODAJE [EUR]|:|135.00|",
              "|Vrijednost nabave|:|87.00|Vrijednost marže|:|21.00|Vrijednost osnovice|:|108.00|"
              "Vrijednost PDV-a|:|27.00|Stranica: 1|Potpis:"}) {
            EXPECT_THAT(texts, HasSubstr(expected));
        }
        EXPECT_THAT(texts, Not(HasSubstr("Vrijednost potrošnje")));
        EXPECT_THAT(texts, Not(HasSubstr("Povratna naknada")));
        // 10 x 7.90 = 79.00 for A1 plus 8.00 for B1: a line without a purchase enters with its
        // base as cost and so adds no margin. The total margin of 21.00 is A1's alone.
        EXPECT_DOUBLE_EQ(report->purchaseValueTotal, 87);
        EXPECT_EQ(Book(kIrp), "MT1 01 135 Povrat u veleprodaju") << "replaced, not doubled";
        EXPECT_EQ(Mark(kIrp), "[ T]");
    }
}

// With a tare the storno prices the line as the discharge does and negates every amount.
TEST_P(WholesaleDischargeTest, StornoIsTheNegatedDischargeAlsoWithATare) {
    // The tare of 0.4 raises the cost from 8.00 to 8.80, which is 8.00 x (4 + 0.4) / 4 with the 4
    // units of the document line, not the 10 of the purchase.
    Add({"DRP240000001", "A1", 10, 12.5, "01.03.2024", "MT1", 0, 0, 8, 0, 0, 0, 0.4});
    Add({"DRP240000002", "B1", 10, 6, "01.03.2024", "MT2", 3, 0, 2});
    Add({kIri, "A1", 4, 13});
    // Consumption tax and a deposit are on this line so that their totals are not zero either.
    Add({kIri, "B1", 3, 6, "05.03.2024", "MT2", 3, 2});
    std::unique_ptr<CRptWholesaleRetailDischarge> discharge;
    const ReportRun out = RunOn(kIri, &discharge);
    ASSERT_TRUE(out.prepared) << out.errorText;
    // Read before the storno runs, because the storno replaces these rows. MT1 has 4 x 12.50 = 50.
    // MT2 has 3 x 6.00 = 18 less the deposit of 3 x 1.00, which leaves 15.
    const std::string dischargeBook = Book(kIri);
    EXPECT_EQ(dischargeBook, "MT1 01 50 Povrat u veleprodaju; MT2 01 15 Povrat u veleprodaju");

    std::unique_ptr<CRptWholesaleRetailStorno> storno;
    const ReportRun back = RunOn(kIri, &storno);
    ASSERT_TRUE(back.prepared) << back.errorText;
    EXPECT_EQ(Book(kIri), "MT1 01 -50 Povrat u veleprodaju; MT2 01 -15 Povrat u veleprodaju");
    EXPECT_EQ(Mark(kIri), "[ T]");
    const double totals[][2] = {{discharge->purchaseValueTotal, storno->purchaseValueTotal},
                                {discharge->marginTotal, storno->marginTotal},
                                {discharge->baseTotal, storno->baseTotal},
                                {discharge->vatTotal, storno->vatTotal},
                                {discharge->consTaxTotal, storno->consTaxTotal},
                                {discharge->depositTotal, storno->depositTotal},
                                {discharge->retailValueTotal, storno->retailValueTotal}};
    for (const auto& t : totals) {
        // Without this a total that stayed 0 in both reports would pass as negated.
        EXPECT_NE(t[0], 0);
        EXPECT_NEAR(t[0], -t[1], 1e-9);
    }
    EXPECT_NEAR(discharge->purchaseValueTotal, 4 * 8 * 1.1 + 3 * 2, 1e-9);

    const std::string a = AllTexts(out);
    const std::string b = AllTexts(back);
    EXPECT_THAT(
        a, HasSubstr("| VELEPRODAJA INTERNA - IZLAZNA KALKULACIJA RAZDUŽENJA MALOPRODAJE Br: IRI240000002|"));
    EXPECT_THAT(b, HasSubstr("| VELEPRODAJA INTERNA - STORNO ZADUŽENJA MALOPRODAJE Br: IRI240000002|"));
    EXPECT_THAT(a, HasSubstr("|1|A1|Roba A1||kom||||MT1||4.000|8.80|13.64|10.00|25.00|0.00|12.50|50.00|"));
    EXPECT_THAT(b, HasSubstr("|1|A1|Roba A1||kom||||MT1||-4.000|8.80|13.64|10.00|25.00|0.00|12.50|-50.00|"));
    // The consumption tax is 3 parts of the 128 in B1's 15.00: 15.00 x 3 / 128 = 0.35.
    for (const char* part : {"|Povratna naknada ->||||3.00|", "|Vrijednost potrošnje|:|0.35|",
                             "|Vrijednost povratne naknade|:|3.00|"}) {
        EXPECT_THAT(a, HasSubstr(part));
    }
    for (const char* part : {"|Povratna naknada ->||||-3.00|", "|Vrijednost potrošnje|:|-0.35|",
                             "|Vrijednost povratne naknade|:|-3.00|", "|MT2|PP 3.00|[%]|-->|-0.35|"}) {
        EXPECT_THAT(b, HasSubstr(part));
    }
}

// Runs each case on a document of its own. The discharge changes the second character of the mark
// and keeps the first; the price change leaves a single character, N with lines and n without, so
// an earlier T is gone. A document without lines is refused, yet its mark is still stored.
TEST_P(WholesaleDischargeTest, MarksFollowTheProtocol) {
    Add({"DRP240000001", "A1", 10, 12.5, "01.03.2024"});
    struct Case {
        const char* before;
        bool lines;
        bool priceChange;  // 121 instead of 123
        const char* after;
    };
    const Case cases[] = {{"", true, false, "[ T]"},   {"N", true, false, "[NT]"},
                          {"NT", true, false, "[NT]"}, {"N", false, false, "[Nt]"},
                          {"", false, false, "[]"},    {"NT", true, true, "[N]"},
                          {"NT", false, true, "[n]"}};
    int serial = 10;
    for (const Case& c : cases) {
        // Adding 100000 and cutting the first digit pads the serial with zeros: 11 becomes 100011,
        // then 00011, and the number IRP240000011. Starting above 10 keeps clear of the two
        // documents from SetUp.
        const std::string number = "IRP2400" + NumberText(100000 + ++serial).substr(1);
        AddHeader("glava_dokumenta", {number.c_str(), "05.03.2024", ""});
        SetMark(number.c_str(), c.before);
        if (c.lines) {
            Add({number.c_str(), "A1", 2, 14});
        }
        const ReportRun run = c.priceChange ? RunOn<CRptWholesalePriceChange>(number.c_str())
                                            : RunOn<CRptWholesaleRetailDischarge>(number.c_str());
        const bool refused = !c.lines;
        EXPECT_EQ(run.prepared, !refused) << number << " " << run.errorText;
        if (refused) {
            EXPECT_EQ(run.errorText, "Ne postoje stavke?");
            EXPECT_TRUE(run.pages.empty());
            EXPECT_EQ(Book(number.c_str()), "") << "the book is not touched";
        }
        EXPECT_EQ(Mark(number.c_str()), c.after) << "[" << c.before << "] " << number;
    }
}

// Goes through three failures. A failed insert and a missing header stop the run with nothing
// stored or printed, whereas unreadable purchases only bring a message and the report is still
// printed and booked.
TEST_P(WholesaleDischargeTest, FailuresStoreNothingAndPrintNothing) {
    Add({"DRP240000001", "A1", 10, 12.5, "01.03.2024"});
    Add({kIrp, "A1", 2, 14});
    Add({kIrp, "A1", 1, 14, "05.03.2024", "MT2"});
    Add({kIrp, "Z1", 3, 0, "05.03.2024", "MT3"});  // a value of 0: no book row
    // A row from an earlier run under a cost centre the document does not use: if it is still
    // there after the failure, the delete was undone too.
    Exec(std::string(
             "INSERT INTO knjiga_popisa_nabave (mjesto_troska, mkd, broj_ulaza, zaduzenje, naziv_knjizenja) "
             "VALUES ('MT9', '01', '") +
         kIrp + "', 7, 'Povrat u veleprodaju')");
    // A mark other than the empty one, so that the check can tell an undone change from a cleared
    // mark.
    SetMark(kIrp, "N");

    // The second book row fails: the first, the delete and the mark are undone.
    fake->FailAfter(sql::FakeOp::Execute, "INSERT INTO knjiga_popisa_nabave", 1);
    ReportRun run = RunOn<CRptWholesaleRetailDischarge>(kIrp);
    EXPECT_FALSE(run.prepared);
    EXPECT_THAT(run.errorText, StartsWith("Error - QDbSaveKnjPopisa INSERT knjiga_popisa_nabave :\n "));
    EXPECT_TRUE(run.pages.empty());
    EXPECT_EQ(Book(kIrp), "MT9 01 7 Povrat u veleprodaju");
    EXPECT_EQ(Mark(kIrp), "[N]");

    // No header: its read is shown, and the mark that finds no header stops the run unstored.
    constexpr char kHeadless[] = "IRP240000099";
    Add({kHeadless, "A1", 2, 14});
    for (bool priceChange : {false, true}) {
        gui::ScriptedHost host;
        run = priceChange ? RunOn<CRptWholesalePriceChange>(kHeadless, nullptr, &host)
                          : RunOn<CRptWholesaleRetailDischarge>(kHeadless, nullptr, &host);
        EXPECT_FALSE(run.prepared);
        EXPECT_THAT(run.errorText, StartsWith("Error - QDbSetOznakaNiv update glava_dokumenta :\n"));
        EXPECT_TRUE(run.pages.empty());
        EXPECT_EQ(Book(kHeadless), "");
        // Only the discharge is checked for a shown message, the one from reading the old mark.
        if (!priceChange) {
            ASSERT_EQ(host.Texts().size(), 1u);
            EXPECT_THAT(host.Texts()[0], StartsWith("Error - QDbGetOznakNiv update glava_dokumenta :\n"));
        }
    }

    // The purchases cannot be read: one message, and every line goes on without a purchase.
    gui::ScriptedHost host;
    fake->FailOpen("vel_zadcjena_cursor", 5);
    run = RunOn<CRptWholesaleRetailDischarge>(kIrp, nullptr, &host);
    ASSERT_TRUE(run.prepared) << run.errorText;
    ASSERT_EQ(host.Texts().size(), 1u);
    EXPECT_THAT(host.Texts()[0], StartsWith("Error reading vel_zadcjena_cursor :\n"));
    EXPECT_THAT(AllTexts(run), HasSubstr("|1|A1|Roba A1||kom|||Error - not found!|MT1||2.000|"));
    EXPECT_THAT(AllTexts(run), HasSubstr("|2|A1|Roba A1||kom|||Error - not found!|MT2||1.000|"));
    // With no purchase to price them the lines keep their own 14.00, so 2 x 14 = 28 and 1 x 14 =
    // 14, not the 25 that A1 in MT1 would have at 12.50. The MT9 row is replaced now that the run
    // succeeds, and Z1 in MT3 gets no row.
    EXPECT_EQ(Book(kIrp), "MT1 01 28 Povrat u veleprodaju; MT2 01 14 Povrat u veleprodaju");
    EXPECT_EQ(Mark(kIrp), "[NT]");
}

// Old price 12.50 (the purchase) against new prices: higher, lower, equal, and a line never bought.
TEST_P(WholesaleDischargeTest, PriceChangeRecordsTheChangedLines) {
    Add({"DRP240000001", "A1", 10, 12.5, "01.03.2024"});
    Add({"DRP240000002", "B1", 10, 10, "01.03.2024"});
    Add({"DRP240000003", "C1", 10, 4, "01.03.2024"});
    for (int i = 0; i < 60; ++i) {
        Add({kIrp, "C1", 1, 4, "05.03.2024", "MT1", 0, 0, 0, 0, 0, 0, 0, 4});  // unchanged first: not a page
    }
    Add({kIrp, "A1", 10, 15});
    Add({kIrp, "B1", 2, 8});
    Add({kIrp, "D1", 1, 5, "05.03.2024", "MT1", 0, 0, 0, 0, 0, 0, 0, 4});  // printed with its own prices
    ReportRun run = RunOn<CRptWholesalePriceChange>(kIrp);
    ASSERT_TRUE(run.prepared) << run.errorText;
    ASSERT_EQ(run.pages.size(), 1u) << AllTexts(run);
    std::string texts = AllTexts(run);
    // The percentage is (old - new) / old, so a rise is negative: (12.50 - 15.00) / 12.50 = -20 %.
    // The recapitulation holds 10 x 2.50 - 2 x 2.00 = 21.00, of which 4.20 is VAT. D1, never
    // bought, is printed with number 0 and its 1.00 is not in that sum.
    for (const char* expected :
         {"|Naplatni uređaj: 01|VELEPRODAJA - ZAPISNIK O PROMJENI CIJENE ZA DOKUMENT: IRP240000001N|"
          "Datum dokumenta: 05.03.2024|Pero|",
          "|1|MT1|A1|Roba A1|kom|10.000|12.50|-20.00|15.00|2.50|0000001|25.00|0.00|",
          "|2|MT1|B1|Roba B1|kom|2.000|10.00|20.00|8.00|-2.00|0000001|25.00|0.00|",
          "|0|MT1|D1|Roba D1|kom|1.000|4.00|-25.00|5.00|1.00|R1|25.00|0.00|",
          "|REKAPITULACIJA POREZA I OSNOVICA NIVELACIJE "
          "MALOPRODAJE|Mt|Stopa[%]|Osnovica[Kn]|PDV[Kn]|Iznos[Kn]|"
          "MT1|25.00|16.80|4.20|21.00|Stranica: 1|Potpis:"}) {
        EXPECT_THAT(texts, HasSubstr(expected));
    }
    EXPECT_THAT(texts, Not(HasSubstr("C1")));
    EXPECT_THAT(texts, Not(HasSubstr("RAZLIKA")));
    EXPECT_EQ(Mark(kIrp), "[N]");
    EXPECT_EQ(Book(kIrp), "") << "the record writes no book rows";

    // A second recapitulation line brings the total.
    Add({"DRP240000004", "E1", 10, 0, "01.03.2024", "MT2", 3});
    Add({kIrp, "E1", 2, 10.3, "05.03.2024", "MT2", 3});
    run = RunOn<CRptWholesalePriceChange>(kIrp);
    ASSERT_TRUE(run.prepared) << run.errorText;
    texts = AllTexts(run);
    EXPECT_THAT(texts, HasSubstr("|3|MT2|E1|Roba E1|kom|2.000|0.00|0.00|10.30|10.30|0000001|25.00|0.00|"));
    // 2 x 10.30 = 20.60 joins the 21.00 from before, which gives 41.60. The consumption tax in it
    // is 20.60 x 3 / 128 = 0.48.
    EXPECT_THAT(texts, HasSubstr("|MT2|PP 3.00|[%]|-->|0.48|RAZLIKA MALOPRODAJNE VRIJEDNOSTI||||41.60|"));
}

INSTANTIATE_TEST_SUITE_P(Engines, WholesaleDischargeTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
