/*
 * Runs the price-change report from database lines to stored rows and printed page, for a
 * register's document and for an entry document. Each database test adds receipts first and then
 * the document's own lines, so that there is an old price to compare with. The expected values
 * rest on round figures: 10 and 11.25 retail at 25 % are 8 and 9 net. One further test checks the
 * arithmetic of a pair without a database.
 */
#include "report/levelling/price_change.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "report/levelling/tests/levelling_fixture.h"

namespace {

namespace print = platform::print;
using levellingtest::Texts;
using report::testing::ReportRun;
using ::testing::StartsWith;

constexpr char kDoc[] = "ZAK240000005";
// Also written out in the UPDATE statement of the entry test, so the two have to change together.
constexpr char kEntry[] = "DRP240000009";

class PriceChangeTest : public levellingtest::LevellingTest {
protected:
    void SetUp() override {
        levellingtest::LevellingTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so it has to be checked again
        // before the database is used.
        if (IsSkipped()) {
            return;
        }
        ReportRequest& r = g_reportRequest;
        // A register's document takes its period from dateFrom and an entry document from dateTo;
        // with equal dates, both search the same days.
        StrCopyBounded(r.dateFrom, "05.03.2024");
        StrCopyBounded(r.dateTo, "05.03.2024");
        StrCopyBounded(r.key1, kDoc);
        StrCopyBounded(r.param[2], "01");
        // The register's header carries the register code, the entry's header the cost centre,
        // matching the key each kind of document is looked up by.
        AddHeader("glava_dokumenta", {kDoc, "05.03.2024", "", "", "01", ""});
        AddHeader("glava_dokumenta", {kEntry, "05.03.2024", "", "", "", "MT1"});
    }
};

// Net 8.00 → 9.00 (retail 10.00 → 11.25 at 25 %) on 10 pieces bought at 5.00.
TEST_P(PriceChangeTest, RegisterDocumentLevelsItsPriceChangeLinesOnce) {
    Add({"A1", "DRP240000001", 20, 10, 5, "MT1", 20240110, 0});
    Add({"A1", kDoc, 10, 11.25});
    // The second pass must find the same rows as the first, not twice as many: running the report
    // again for a document replaces what it stored.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        std::unique_ptr<CRptRetailPriceChange> report;
        const ReportRun run = Run(&report);
        ASSERT_TRUE(run.prepared) << run.errorText;
        // Net difference times quantity: (9 - 8) * 10.
        EXPECT_NEAR(report->marginDiffTotal, 10, 1e-9);
        ASSERT_EQ(run.pages.size(), 1U);
        const std::string texts = Texts(run.pages[0]);
        for (const char* expected :
             {"MALOPRODAJA - ZAPISNIK O PROMJENI CIJENE ZA DOKUMENT: ZAK240000005N", "Naplatni uređaj: 01",
              "Datum dokumenta: 05.03.2024", "Pero", "-10.000", "10.000", "DRP240000001", "UKUPNA RAZLIKA MARŽE:",
              "10.00000 [Kn]", "REKAPITULACIJA POREZA I OSNOVICA NIVELACIJE MALOPRODAJE", "MT1", "Stranica: 1"}) {
            EXPECT_NE(texts.find(expected), std::string::npos) << expected << "\n" << texts;
        }
        // The book takes the retail difference with tax, 10 * (11.25 - 10) = 12.5, not the net 10
        // of the margin total.
        EXPECT_EQ(Book(), "MT1 01 12.5 ZAK240000005N");
        EXPECT_EQ(Items(), "A1 -10 10 5 DRP240000001 ZAK240000005N; A1 10 11.25 5 ZAK240000005 ZAK240000005N");
        EXPECT_EQ(Mark("sifra_mjesta_troska", kDoc), "N");
    }
}

TEST_P(PriceChangeTest, TwoCostCentresGiveTwoBookRowsAndConsumptionTaxItsLine) {
    Add({"A1", "DRP240000001", 20, 10, 5, "MT1", 20240110, 0});
    // The 3 is a consumption tax rate on the receipt alone, so the old and the new row of B1 fall
    // under different rates.
    Add({"B1", "DRP240000002", 20, 10, 5, "MT2", 20240110, 0, 3});
    Add({"A1", kDoc, 10, 11.25});
    Add({"B1", kDoc, 2, 12, 0, "MT2"});
    std::unique_ptr<CRptRetailPriceChange> report;
    const ReportRun run = Run(&report);
    ASSERT_TRUE(run.prepared) << run.errorText;
    // MT2 gets 2 * (12 - 10) = 4. Its rows of -20 and 24 belong to two rates of the
    // recapitulation, yet the book has one row per cost centre.
    EXPECT_EQ(Book(), "MT1 01 12.5 ZAK240000005N; MT2 01 4 ZAK240000005N");
    const std::string texts = Texts(run.pages.at(0));
    EXPECT_NE(texts.find("PP 3.00"), std::string::npos) << texts;
    EXPECT_NE(texts.find("MT2"), std::string::npos);
}

TEST_P(PriceChangeTest, FailingItemsWriterStoresNothingAndPrintsNothing) {
    Add({"A1", "DRP240000001", 20, 10, 5, "MT1", 20240110, 0});
    Add({"A1", kDoc, 10, 11.25});
    // Fails the first insert of an item. The book writer comes earlier in the same transaction, so
    // the empty book checked below shows that its row was rolled back.
    fake->FailAfter(sql::FakeOp::Execute, "INSERT INTO nivelacije_stavke", 0);
    const ReportRun run = Run<CRptRetailPriceChange>();
    EXPECT_FALSE(run.prepared);
    EXPECT_THAT(run.errorText, StartsWith("Error - QDbSaveNivStavke INSERT nivelacije_stavke :\n "));
    EXPECT_TRUE(run.pages.empty());
    EXPECT_EQ(Book(), "");
    EXPECT_EQ(Items(), "");
    // Neither "N" nor "n": a failed store leaves the document as if it had not been examined.
    EXPECT_EQ(Mark("sifra_mjesta_troska", kDoc), "");
}

TEST_P(PriceChangeTest, RefusalsAndTheirMarks) {
    // No price-change line: examined, marked "n".
    Add({"A1", kDoc, 10, 11.25, 0, "MT1", 20240305, 0});
    // The line has priority 0, so the query for price-change lines passes over it and the list
    // stays empty.
    ReportRun run = Run<CRptRetailPriceChange>();
    EXPECT_FALSE(run.prepared);
    EXPECT_EQ(run.errorText, "Ne postoje stavke?");
    EXPECT_EQ(Mark("sifra_mjesta_troska", kDoc), "n");

    // A price-change line without a receipt in the year: named, nothing stored.
    Add({"C1", kDoc, 1, 3});
    // C1 now gives the list a line, so the run gets past the reading and stops at the search for a
    // receipt.
    run = Run<CRptRetailPriceChange>();
    EXPECT_FALSE(run.prepared);
    EXPECT_EQ(run.errorText, "Error, ne postoji ulaz za robu MT=MT1,\nŠIFRA=C1 - Roba C1");
    EXPECT_EQ(Items(), "");
    EXPECT_EQ(Book(), "");
}

// The entry document levels the stock before it of each line whose retail price changed.
TEST_P(PriceChangeTest, EntryDocumentLevelsStockBeforeItOfChangedPrices) {
    // Replaces the register's document set in SetUp; the cost centre MT1 comes from the base
    // fixture.
    StrCopyBounded(g_reportRequest.key1, kEntry);
    Add({"A1", "DRP240000001", 12, 10, 5, "MT1", 20240110, 0});
    Add({"A1", "ZAK240000001", 2, 10, 0, "MT1", 20240201, 0});  // issued: 10 left
    Add({"B1", "DRP240000002", 4, 8, 4, "MT1", 20240110, 0});    // unchanged price
    Add({"C1", "DRP240000003", 4, 8, 4, "MT1", 20240110, 0});
    Add({"C1", "ZAK240000002", 4, 8, 0, "MT1", 20240201, 0});  // no stock left
    Add({"A1", kEntry, 5, 11.25, 6, "MT1", 20240305, 1});
    // The price equals that of the receipt, 8 against 8, so the line is left out although 4 pieces
    // are in stock.
    Add({"B1", kEntry, 5, 8, 4, "MT1", 20240305, 2});
    // The price does change, from 8 to 9, but 4 received and 4 issued leave nothing to level.
    Add({"C1", kEntry, 5, 9, 4, "MT1", 20240305, 3});
    std::unique_ptr<CRptEntryPriceChange> report;
    const ReportRun run = Run(&report);
    ASSERT_TRUE(run.prepared) << run.errorText;
    // A1 alone counts, with the 10 pieces in stock before the document: (9 - 5) * 10 - (8 - 5) *
    // 10 = 10. The 5 pieces of the entry itself stay out.
    EXPECT_NEAR(report->marginDiffTotal, 10, 1e-9);
    EXPECT_EQ(Items(), "A1 -10 10 5 DRP240000001 DRP240000009N; A1 10 11.25 5 DRP240000009 DRP240000009N");
    EXPECT_EQ(Book(), "MT1 12.5 DRP240000009N");
    EXPECT_EQ(Mark("sifra_objekta", kEntry), "N");

    // Nothing changed its price any more: refused, nothing new stored.
    Exec("UPDATE stavke_dokumenata SET prodajna = 10 WHERE broj_ulaza = 'DRP240000009' AND sifra_robe = 'A1'");
    // A1 is back at the receipt's price of 10, B1 is unchanged and C1 has no stock, so no pair is
    // built and the run ends before Store.
    const ReportRun none = Run<CRptEntryPriceChange>();
    EXPECT_FALSE(none.prepared);
    EXPECT_EQ(none.errorText, "Ne postoje stavke nivelacije ?");
}

TEST(LevellingPair, BothRowsAtTheReceiptsPurchasePrice) {
    ReportItemRec receipt{};
    StrCopyBounded(receipt.broj_ulaza, "DRP240000001");
    receipt.prodajna = 10;
    receipt.cijena_dva = 5;
    receipt.posto_poreza = 25;
    ReportItemRec line{};
    StrCopyBounded(line.broj_racuna, "00000012");
    line.prodajna = 11.25;
    // Differs from the receipt's 5 on purpose: if it were kept, the new margin would be about
    // 28.57 % instead of 80 %.
    line.cijena_dva = 7;
    line.posto_poreza = 25;
    const LevellingStamp stamp{20240305, "05.03.2024", "01", "ZAK240000005N"};
    ReportItemRec oldRow{};
    ReportItemRec newRow{};
    BuildLevellingPair(line, receipt, 10, 3, stamp, &oldRow, &newRow);
    EXPECT_EQ(oldRow.kolicina, -10);
    EXPECT_EQ(newRow.kolicina, 10);
    EXPECT_STREQ(oldRow.broj_racuna, "DRP240000001");
    EXPECT_STREQ(newRow.broj_racuna, "00000012");
    EXPECT_EQ(newRow.cijena_dva, 5);
    // Retail price divided by 1.25: 10 gives 8 and 11.25 gives 9.
    EXPECT_NEAR(oldRow.porezna_osnovica, 8, 1e-9);
    EXPECT_NEAR(newRow.porezna_osnovica, 9, 1e-9);
    // Margin over the shared purchase price: (8 - 5) / 5 is 60 % and (9 - 5) / 5 is 80 %.
    EXPECT_NEAR(oldRow.marza, 60, 1e-9);
    EXPECT_NEAR(newRow.marza, 80, 1e-9);
    EXPECT_STREQ(newRow.opis_popusta, "ok");
    // The number and the stamp are the same on both rows, whatever the receipt and the line held
    // in these fields.
    for (const ReportItemRec* r : {&oldRow, &newRow}) {
        EXPECT_EQ(r->id, 3);
        EXPECT_EQ(r->dnevnik_knjizenja, 20240305);
        EXPECT_STREQ(r->broj_ulaza, "ZAK240000005N");
        EXPECT_STREQ(r->sifra_blagajne, "01");
        EXPECT_STREQ(r->datum_promjene, "05.03.2024");
    }
}

// Repeats the PriceChangeTest cases for each engine; the LevellingPair test is a plain TEST and
// runs once.
INSTANTIATE_TEST_SUITE_P(Engines, PriceChangeTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
