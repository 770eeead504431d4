// A register charge document printed by the report program into a PDF, read back with pdftotext.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/text.h"
#include "db/item_row.h"
#include "report/app/catalog.h"
#include "report/testing/mirvex_sandbox.h"

namespace {

using Answer = gui::ScriptedHost::PrintAnswer;
using report::testing::PdfText;

// Two stored lines of one article differ only in price, so the printed row shows how they are
// brought together.
TEST(ItemListPrint, ChargeDocumentRowsAndValue) {
    report::testing::MirvexSandbox sandbox;
    // Two pieces at 1.10 and two at 1.40 are 2.20 and 2.80, so the row has 4.000 pieces worth
    // 5.00, and 5.00 over 4 is the expected 1.25.
    for (const double price : {1.10, 1.40}) {
        ItemRec r{};
        StrCopyBounded(r.sifra_robe, "A1");
        StrCopyBounded(r.roba, "Kava");
        StrCopyBounded(r.broj_ulaza, "ZAK260000001");
        StrCopyBounded(r.sifra_blagajne, "01");
        StrCopyBounded(r.sifra_mjesta_troska, "MT1");
        StrCopyBounded(r.jedinica_mjere, "kom");
        StrCopyBounded(r.sif_gr, "P");
        StrCopyBounded(r.ima_normativ, "NE");
        r.kolicina = 2;
        r.prodajna = price;
        r.posto_poreza = 25;
        ASSERT_GT(sandbox.InsertFixtureRow("stavke_dokumenata", kItemFields, &r), 0);
    }
    sandbox.AddRequest("002", "215", "A", {2026, 12, 14, 10, 0, 0, 0}, [](ReportRequest& q) {
        StrCopyBounded(q.dateTo, "14.12.2026");
        // The request names the document with the prefix ZAK, while the title is expected with PKV
        // and the same digits, so the prefix has to change on the way to the page.
        StrCopyBounded(q.key1, "ZAK260000001");
        StrCopyBounded(q.param[5], "Zaduženje");  // line 16
        StrCopyBounded(q.param[10], "01");        // line 21
        StrCopyBounded(q.operatorName, "Pero Perić");
    });
    const std::string pdf = sandbox.Root() + "/215.pdf";
    gui::ScriptedHost host;
    host.QueuePrint({Answer::Kind::Pdf, pdf});
    EXPECT_EQ(sandbox.Run("mirvex002", MirvexCatalog(), host, 60000), 0);
    // The blanks before 5.00 in the expected value line belong to the text searched for, so a
    // change in that line's spacing fails the test as a wrong sum would.
    const std::string text = PdfText(pdf);
    // The two lines sum to one row at their mean price; pdftotext folds the title's double blank.
    for (const char* expected :
         {"Blagajna (MKD): 01", "Dokument      : Zaduženje", "PKV ZADUŽENJE MALOPRODAJE: PKV260000001 DAT: 14.12.2026",
          "KOLIČINA", "Kava", "4.000", "1.25", "PRODAJNA VRIJEDNOST (EUR):        5.00", "Odgovorna osoba",
          "Stranica: 1"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
    std::filesystem::remove(pdf);
}

}  // namespace
