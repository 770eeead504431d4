// A wholesale document's retail discharge and price-change record printed by the report program
// into a PDF, read back with pdftotext.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/text.h"
#include "db/doc_header.h"
#include "db/item_row.h"
#include "report/app/catalog.h"
#include "report/testing/mirvex_sandbox.h"

namespace {

using Answer = gui::ScriptedHost::PrintAnswer;
using report::testing::PdfText;

// An article received at retail 12.50 is sold wholesale at 15.00. Report 123 takes the ten pieces
// out of retail at the old price, and report 121 records the change between the two prices. Both
// read the same rows and get the same request.
TEST(WholesaleDischargePrint, DischargeThenPriceChangeRecord) {
    report::testing::MirvexSandbox sandbox;
    // The cost fields are the same on both lines: 8 less 10 % is 7.20, plus 0.5 and 0.2 is 7.90 a
    // piece, or 79.00 for ten.
    auto item = [](const char* code, const char* document, const char* date, double qty, double retail) {
        ItemRec r{};
        StrCopyBounded(r.sifra_robe, code);
        StrCopyBounded(r.roba, "Sok jabuka");
        StrCopyBounded(r.broj_ulaza, document);
        StrCopyBounded(r.sifra_blagajne, "01");
        StrCopyBounded(r.sifra_mjesta_troska, "MT1");
        StrCopyBounded(r.sif_gr, "TB");
        StrCopyBounded(r.ima_normativ, "NE");
        StrCopyBounded(r.jedinica_mjere, "kom");
        StrCopyBounded(r.datum_promjene, date);
        r.kolicina = qty;
        r.prodajna = retail;
        r.posto_poreza = 25;
        r.cijena_nabave = 8;
        r.rabat_ulaz_izlaz = 10;
        r.zav_trosak_dobavljaca = 0.5;
        r.zav_trosak_kupca = 0.2;
        return r;
    };
    // The receipt comes first by date and sets the old retail price; the issue brings the new one.
    // The receipt's 50 pieces cover the 10 issued.
    for (const ItemRec& r : {item("A1", "DRP260000001", "01.12.2026", 50, 12.5),
                             item("A1", "IRP260000007", "14.12.2026", 10, 15)}) {
        ASSERT_GT(sandbox.InsertFixtureRow("stavke_dokumenata", kItemFields, &r), 0);
    }
    DocHeaderRec header{};
    StrCopyBounded(header.broj_ulaza, "IRP260000007");
    StrCopyBounded(header.datum_promjene, "14.12.2026");
    StrCopyBounded(header.sifra_blagajne, "01");
    ASSERT_GT(sandbox.InsertFixtureRow("glava_dokumenta", kDocHeaderFields, &header), 0);

    struct Run {
        const char* code;
        std::vector<const char*> expected;
    };
    // Discharge: 10 x 12.50 = 125.00, without tax 100.00, less cost 79.00 leaves a margin of
    // 21.00, or 26.58 %. Price change: 15.00 - 12.50 = 2.50, shown as a discount of -20.00 % of
    // the old price; for ten pieces that is 25.00 with tax and 20.00 without. The record's number
    // is the document's with an N added.
    const Run runs[] = {
        {"123",
         {"VELEPRODAJA - IZLAZNA KALKULACIJA RAZDUŽENJA MALOPRODAJE Br: IRP260000007", "Kupac: Kupac d.o.o.",
          "Datum: 14.12.2026", "Napomena", "Mpv", "Sok jabuka", "10.000", "7.90", "26.58", "125.00",
          "REKAPITULACIJA POREZA I OSNOVICA NIVELACIJE MALOPRODAJE", "STORNO ZADUŽENJA MALOPRODAJE [EUR]",
          "Vrijednost nabave", "79.00", "Vrijednost marže", "21.00", "Stranica: 1", "Potpis:"}},
        {"121",
         {"Naplatni uređaj: 01", "VELEPRODAJA - ZAPISNIK O PROMJENI CIJENE ZA DOKUMENT: IRP260000007N",
          "Datum dokumenta: 14.12.2026", "Cijena Zad.", "Rab[%]", "12.50", "-20.00", "15.00", "2.50",
          "0000007", "Iznos[Kn]", "20.00", "Stranica: 1"}},
    };
    for (const Run& run : runs) {
        sandbox.AddRequest("002", run.code, "A", {2026, 12, 14, 10, 0, 0, 0}, [](ReportRequest& r) {
            StrCopyBounded(r.dateTo, "14.12.2026");
            StrCopyBounded(r.key1, "IRP260000007");
            // The buyer's name printed by report 123 comes from the request; the stored header has
            // no partner.
            StrCopyBounded(r.param[0], "Kupac d.o.o.");
            StrCopyBounded(r.param[10], "01");
            StrCopyBounded(r.operatorName, "Pero Perić");
        });
        // Each report prints to a file named after its code, so one run's text cannot be read as
        // the other's.
        const std::string pdf = sandbox.Root() + "/" + run.code + ".pdf";
        gui::ScriptedHost host;
        host.QueuePrint({Answer::Kind::Pdf, pdf});
        EXPECT_EQ(sandbox.Run("mirvex002", MirvexCatalog(), host, 60000), 0);
        const std::string text = PdfText(pdf);
        for (const char* expected : run.expected) {
            // The code is part of the message because both reports share this check.
            EXPECT_NE(text.find(expected), std::string::npos) << run.code << ": " << expected << "\n" << text;
        }
        std::filesystem::remove(pdf);
    }
}

}  // namespace
