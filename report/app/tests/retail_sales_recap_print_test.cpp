// A retail sales recapitulation printed by the report program into a PDF, read back with pdftotext.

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

// Three item rows go in: a goods receipt dated 01.03. and two sale lines on closing ZAK260000001
// dated 10.03. The request covers only the closing's day. The expected sales value is 2 x 125 + 3
// x 50 = 400.00. The 120.00 matches the 2 sold A1 at the purchase price of 60, which stands only
// on the earlier receipt, so dropping that row takes away the cost.
TEST(RetailSalesRecapPrint, AmountsAndRecapitulationReachThePdf) {
    report::testing::MirvexSandbox sandbox;
    struct Line {
        const char* number;
        const char* date;
        const char* code;
        const char* group;
        double qty;
        double price;
        double consumption;
        double deposit;
        double purchase;
    };
    for (const Line& l : {Line{"DRP260000001", "01.03.2026", "A1", "TB", 50, 0, 0, 0, 60},
                          Line{"ZAK260000001", "10.03.2026", "A1", "TB", 2, 125, 3, 0.5, 0},
                          Line{"ZAK260000001", "10.03.2026", "S1", "TU", 3, 50, 0, 0, 0}}) {
        // Zero-initialised so that each column not set below goes into the table as empty text or
        // 0.
        ItemRec r{};
        StrCopyBounded(r.broj_ulaza, l.number);
        StrCopyBounded(r.datum_promjene, l.date);
        // Sale documents, whose number starts with Z, get register 01; the goods receipt is stored
        // without a register.
        StrCopyBounded(r.sifra_blagajne, l.number[0] == 'Z' ? "01" : "");
        StrCopyBounded(r.sifra_mjesta_troska, "51");
        StrCopyBounded(r.sifra_robe, l.code);
        StrCopyBounded(r.roba, "Artikl");
        StrCopyBounded(r.sif_gr, l.group);
        StrCopyBounded(r.ima_normativ, "NE");
        r.kolicina = l.qty;
        r.prodajna = l.price;
        r.posto_poreza = 25;
        r.posto_potrosnje = l.consumption;
        // One returnable piece per unit when the line has a deposit, otherwise none: 2 sold x 1
        // piece x 0.50 gives the 1.00 expected beside the deposit label.
        r.nak_broj_komada = l.deposit != 0 ? 1 : 0;
        r.nak_jedinicna_cijena = l.deposit;
        r.cijena_pr = l.purchase;
        r.cijena_dva = l.purchase;
        ASSERT_GT(sandbox.InsertFixtureRow("stavke_dokumenata", kItemFields, &r), 0);
    }
    sandbox.AddRequest("002", "600", "A", {2026, 12, 14, 10, 0, 0, 0}, [](ReportRequest& r) {
        StrCopyBounded(r.dateFrom, "10.03.2026");
        StrCopyBounded(r.dateTo, "10.03.2026");
        // Both keys name the same closing, so the document range holds just that one.
        StrCopyBounded(r.key1, "ZAK260000001");
        StrCopyBounded(r.key2, "ZAK260000001");
        StrCopyBounded(r.param[2], "01");
        StrCopyBounded(r.operatorName, "Pero Perić");
    });
    const std::string pdf = sandbox.Root() + "/600.pdf";
    gui::ScriptedHost host;
    // The answer has to be queued before Run, because the print happens inside it.
    host.QueuePrint({Answer::Kind::Pdf, pdf});
    EXPECT_EQ(sandbox.Run("mirvex002", MirvexCatalog(), host, 60000), 0);
    EXPECT_TRUE(host.Problems().empty());
    const std::string text = PdfText(pdf);
    for (const char* expected :
         {"TRGOVINA NA MALO - REKAPITULACIJA PRODAJE: 10.03.2026 - 10.03.2026", "Blagajna (MKD)", "Operater: Pero Perić",
          "IZNOS [EUR]", "Fakturni iznos:", "120.00", "Nabavna vrijednost za robu(1+2):",
          "Maloprodajna vrijednost ukupno (14+15+16):", "400.00", "REKAPITULACIJA POREZA I OSNOVICA PO STOPAMA",
          "Osnovica[Kn]", "PP 3.00", "Povratna naknada ->", "1.00", "Stranica: 1", "Potpis:"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
    std::filesystem::remove(pdf);
}

}  // namespace
