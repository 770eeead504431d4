// Book requests printed by the report program into a PDF, read back with pdftotext.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "common/text.h"
#include "db/doc_header.h"
#include "db/inventory_book.h"
#include "report/app/catalog.h"
#include "report/testing/mirvex_sandbox.h"

namespace {

using Answer = gui::ScriptedHost::PrintAnswer;
using report::testing::PdfText;

// Runs two book reports through the whole report program, each in a sandbox of its own. A test
// inserts its rows, adds the request that selects them, queues a PDF as the print answer, and only
// then runs the program and searches the PDF's text. Amounts are chosen so that the expected
// totals come out only when the right rows are summed.
TEST(PurchaseBookPrint, BookPrintsItsCarryLinesAndDifference) {
    report::testing::MirvexSandbox sandbox;
    struct Posting {
        const char* number;
        const char* date;
        const char* name;
        double charge;
        double discharge;
    };
    // One posting only charges and the other only discharges, so each amount belongs to a single
    // column and the closing difference needs both: 1250.50 - 310.25 = 940.25.
    for (const Posting& p : {Posting{"DRP260000001", "03.01.2026", "Veletrgovina", 1250.5, 0},
                             Posting{"ZAK260000001", "04.01.2026", "Zaključak blagajne", 0, 310.25}}) {
        InventoryBookRec r{};
        StrCopyBounded(r.broj_ulaza, p.number);
        StrCopyBounded(r.datum_knjizenja, p.date);
        StrCopyBounded(r.datum_promjene, p.date);
        StrCopyBounded(r.naziv_knjizenja, p.name);
        StrCopyBounded(r.mjesto_troska, "51");
        StrCopyBounded(r.mkd, "01");
        r.zaduzenje = p.charge;
        r.razduzenje = p.discharge;
        ASSERT_GT(sandbox.InsertFixtureRow("knjiga_popisa_nabave", kInventoryBookFields, &r), 0);
    }
    // The cost centre, the 01 and the year repeat the values stored in the postings; a change to
    // either side has to be made on both.
    sandbox.AddRequest("002", "101", "A", {2026, 12, 14, 10, 0, 0, 0}, [](ReportRequest& r) {
        StrCopyBounded(r.param[8], "01");
        StrCopyBounded(r.param[10], "2026");
        StrCopyBounded(r.costCentre, "51");
        StrCopyBounded(r.operatorName, "Pero Perić");
    });
    const std::string pdf = sandbox.Root() + "/101.pdf";
    gui::ScriptedHost host;
    host.QueuePrint({Answer::Kind::Pdf, pdf});
    EXPECT_EQ(sandbox.Run("mirvex002", MirvexCatalog(), host, 60000), 0);
    // pdftotext closes up the letter-spaced carry captions.
    const std::string text = PdfText(pdf);
    for (const char* expected :
         {"FIRMA d.o.o.", "KNJIGA POPISA O NABAVI", "IZNOS - VRIJEDNOST ROBE", "UPISA", "RBK", "BROJ ISPRAVE",
          "RAZDUŽENJE", "DONOS:", "Veletrgovina", "DRP260000001", "Zaključak blagajne", "1250.50", "310.25",
          "ZA PRIJENOS:", "Razlika =", "940.25 EUR", "M.P.", "Odgovorna osoba", "Stranica: 1"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
    std::filesystem::remove(pdf);
}

// Three invoices are stored but the period covers two, so the totals also show that both end days
// are included and the day before is not.
TEST(OutputInvoiceBookPrint, BookPrintsItsInvoicesAndTotals) {
    report::testing::MirvexSandbox sandbox;
    for (int i = 1; i <= 3; ++i) {
        DocHeaderRec h{};
        // The counter gives both the serial and the day: i = 2 is IRP260000002 of 02.03.2026.
        std::snprintf(h.broj_ulaza, sizeof h.broj_ulaza, "IRP26%07d", i);
        std::snprintf(h.datum_promjene, sizeof h.datum_promjene, "%02d.03.2026", i);
        StrCopyBounded(h.datum_racuna, "31.03.2026");
        StrCopyBounded(h.naziv_partnera, "Kupac Jedan");
        StrCopyBounded(h.sifra_blagajne, "01");
        // The invoice's total is stored as text, beside its base of 100 in a numeric field; the
        // 25.00 between them is the tax.
        StrCopyBounded(h.maticni_id_podkupca, "125.00");
        h.vri_popusta = 100;
        h.promjenjivost = 1;
        ASSERT_GT(sandbox.InsertFixtureRow("glava_dokumenta", kDocHeaderFields, &h), 0);
    }
    // Request lines change meaning with the report: param[10] is the register here, but the year
    // in the purchase book above.
    sandbox.AddRequest("002", "120", "A", {2026, 12, 14, 10, 0, 0, 0}, [](ReportRequest& r) {
        StrCopyBounded(r.dateFrom, "02.03.2026");
        StrCopyBounded(r.dateTo, "03.03.2026");
        StrCopyBounded(r.param[7], "2026");
        StrCopyBounded(r.param[10], "01");
    });
    const std::string pdf = sandbox.Root() + "/120.pdf";
    gui::ScriptedHost host;
    host.QueuePrint({Answer::Kind::Pdf, pdf});
    EXPECT_EQ(sandbox.Run("mirvex002", MirvexCatalog(), host, 60000), 0);
    const std::string text = PdfText(pdf);
    // Two invoices give 2 x 100 = 200.00 base, 50.00 tax and 250.00 in all; with the third they
    // would be 300.00, 75.00 and 375.00.
    for (const char* expected :
         {"MKD (naplatno mjesto): 01", "Knjiga izlaznih računa za period od 02.03.2026 do 03.03.2026", "Rbk",
          "Br.rač.", "Valuta", "Naziv kupca", "PDV=0", "Osnovica", "Pov", "UKUPNO", "02.03.2026", "31.03.2026",
          "Kupac Jedan", "125.00", "UKUPNO:", "200.00", "50.00", "250.00", "Odgovorna osoba", "Stranica: 1"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
    // The first invoice's date can stand for its whole row, as neither the period's heading nor
    // the shared 31.03.2026 contains this text.
    EXPECT_EQ(text.find("01.03.2026"), std::string::npos);
    std::filesystem::remove(pdf);
}

}  // namespace
