// A register document's price-change record printed by the report program into a PDF, read back
// with pdftotext.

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

// Prints a register closing's price-change record end to end. Two item lines and a document header
// go into the sandbox's tables, a request names the closing, and the scripted host answers the
// print with a PDF whose text is then searched. Rows, request and queued answer must all be in
// place before the report program runs. The expected figures come from setting the closing's line
// against the earlier receipt of the same article.
TEST(PriceChangePrint, RegisterDocumentPrintsItsPairsAndRecapitulation) {
    report::testing::MirvexSandbox sandbox;
    struct Line {
        const char* document;
        double qty;
        double retail;
        double purchase;
        int32_t journal;
        int32_t priority;
    };
    // The pair must share article A1. The closing's line carries no purchase price of its own, so
    // the 5 behind the margins can come only from the receipt journalled earlier in the year.
    for (const Line& l : {Line{"DRP260000001", 20, 10, 5, 20260110, 0}, Line{"ZAK260000007", 10, 11.25, 0, 20261214, 1}}) {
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
        r.prioritet_popusta = l.priority;
        ASSERT_GT(sandbox.InsertFixtureRow("stavke_dokumenata", kItemFields, &r), 0);
    }
    DocHeaderRec header{};
    StrCopyBounded(header.broj_ulaza, "ZAK260000007");
    StrCopyBounded(header.datum_promjene, "14.12.2026");
    StrCopyBounded(header.sifra_blagajne, "01");
    ASSERT_GT(sandbox.InsertFixtureRow("glava_dokumenta", kDocHeaderFields, &header), 0);
    sandbox.AddRequest("002", "500", "A", {2026, 12, 14, 10, 0, 0, 0}, [](ReportRequest& r) {
        StrCopyBounded(r.dateFrom, "14.12.2026");
        StrCopyBounded(r.dateTo, "14.12.2026");
        StrCopyBounded(r.key1, "ZAK260000007");
        StrCopyBounded(r.param[2], "01");
        StrCopyBounded(r.operatorName, "Pero Perić");
    });
    const std::string pdf = sandbox.Root() + "/500.pdf";
    gui::ScriptedHost host;
    host.QueuePrint({Answer::Kind::Pdf, pdf});
    EXPECT_EQ(sandbox.Run("mirvex002", MirvexCatalog(), host, 60000), 0);
    const std::string text = PdfText(pdf);
    // At 25% VAT the net prices are 10 / 1.25 = 8 and 11.25 / 1.25 = 9, which over the purchase
    // price of 5 give margins of 60.00 and 80.00 percent. The rise of 1.25 on 10 pieces is 12.50
    // with tax: 10.00 base and 2.50 VAT.
    for (const char* expected :
         {"Naplatni uređaj: 01", "MALOPRODAJA - ZAPISNIK O PROMJENI CIJENE ZA DOKUMENT: ZAK260000007N",
          "Datum dokumenta: 14.12.2026", "Pero Perić", "Sok jabuka", "-10.000", "DRP260000001", "60.00", "80.00",
          "UKUPNA RAZLIKA MARŽE:", "10.00000 [Kn]", "REKAPITULACIJA POREZA I OSNOVICA NIVELACIJE MALOPRODAJE",
          "Osnovica[Kn]", "10.00", "2.50", "12.50", "Stranica: 1", "Potpis:"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
    std::filesystem::remove(pdf);
}

}  // namespace
