// The yearly levelling run and the yearly stock at the average purchase price printed by the report
// program into PDFs, read back with pdftotext.

#include <gtest/gtest.h>

#include <string>

#include "common/text.h"
#include "db/item_row.h"
#include "report/app/catalog.h"
#include "report/testing/mirvex_sandbox.h"

namespace {

// Prints a year report for cost centre MT1, the one the rows below are stored under. The year is
// given twice, as param[7] and through the closing date 31.12.2026, and the two must agree.
std::string PrintYearRun(report::testing::MirvexSandbox& sandbox, const char* code) {
    return report::testing::PrintedPdfText(sandbox, MirvexCatalog(), code, [](ReportRequest& r) {
        StrCopyBounded(r.dateTo, "31.12.2026");
        StrCopyBounded(r.param[7], "2026");
        StrCopyBounded(r.costCentre, "MT1");
        StrCopyBounded(r.operatorName, "Pero Perić");
    });
}

// One article's year is printed two ways: as the price changes it caused and as the stock left at
// its end. Ten pieces come in at 12, three are sold, and five more come in at 13.
TEST(YearRunsPrint, LevellingRunAndAverageStockOfTheYear) {
    report::testing::MirvexSandbox sandbox;
    struct Line {
        const char* document;
        double qty;
        double retail;
        double purchase;
        // All three rows get the same datum_promjene, so that date cannot put them in order. These
        // year-month-day numbers rise from row to row.
        int32_t journal;
    };
    // Purchases carry a purchase price and the sale has 0. The second receipt meets 10 - 3 = 7
    // pieces still at the old price.
    for (const Line& l : {Line{"DRP260000001", 10, 12, 8, 20260110}, Line{"ZAK260000002", 3, 12, 0, 20260201},
                          Line{"DRP260000003", 5, 13, 9, 20260301}}) {
        ItemRec r{};
        StrCopyBounded(r.sifra_robe, "A1");
        StrCopyBounded(r.roba, "Sok jabuka");
        StrCopyBounded(r.broj_ulaza, l.document);
        StrCopyBounded(r.broj_racuna, l.document);
        StrCopyBounded(r.sifra_blagajne, "01");
        StrCopyBounded(r.sifra_mjesta_troska, "MT1");
        StrCopyBounded(r.ima_normativ, "NE");
        StrCopyBounded(r.sif_gr, "TB");
        StrCopyBounded(r.jedinica_mjere, "kom");
        StrCopyBounded(r.datum_promjene, "14.12.2026");
        r.dnevnik_knjizenja = l.journal;
        r.kolicina = l.qty;
        r.prodajna = l.retail;
        r.cijena_dva = l.purchase;
        r.posto_poreza = 25;
        ASSERT_GT(sandbox.InsertFixtureRow("stavke_dokumenata", kItemFields, &r), 0);
    }

    // The seven old pieces rise from 12 to 13. That is 7.00 with 25 % tax and 5.60 without, the
    // expected margin difference, on a record numbered after the second receipt with an N added.
    const std::string levelling = PrintYearRun(sandbox, "5008");
    for (const char* expected :
         {"MALOPRODAJA - STAVKE ZAPISNIK O PROMJENI CIJENE ZA GODINU: 2026", "Datum dokumenta: 31.12.2026",
          "Pero Perić", "Sok jabuka", "-7.000", "8.00000", "DRP260000003N",
          "UKUPNA RAZLIKA MARŽE:", "5.60000 [Kn]", "REKAPITULACIJA POREZA I OSNOVICA NIVELACIJE MALOPRODAJE",
          "Stranica: 1", "Potpis:"}) {
        EXPECT_NE(levelling.find(expected), std::string::npos) << expected << "\n" << levelling;
    }

    // The stock is 12 pieces. Purchases count 7 x 8 + 5 x 9 = 101.00, and retail is 12 x 13 =
    // 156.00, or 124.80 without tax. The 16.80 equals 124.80 less 12 pieces at the last price of
    // 9.
    const std::string stock = PrintYearRun(sandbox, "50082");
    for (const char* expected :
         {"MALOPRODAJA - STANJE PO PROSJEČNOJ NABAVNOJ: 2026 god.", "Sok jabuka", "12.000", "9.00000",
          "DRP260000003", "101.00", "16.80", "156.00",
          "REKAPITULACIJA POREZA I OSNOVICA SKLADIŠTA MALOPRODAJE", "124.80", "Stranica: 1", "Potpis:"}) {
        EXPECT_NE(stock.find(expected), std::string::npos) << expected << "\n" << stock;
    }
}

}  // namespace
