// The calculation of a goods receipt printed by the report program into a PDF, read back with
// pdftotext.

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

// The document number and the cost centre are the same in the line, the header and the request,
// which ties the three records together.
TEST(GoodsReceiptCalcPrint, LinesTotalsAndRecapitulation) {
    report::testing::MirvexSandbox sandbox;
    ItemRec r{};
    StrCopyBounded(r.sifra_robe, "A1");
    StrCopyBounded(r.roba, "Sok jabuka");
    StrCopyBounded(r.broj_ulaza, "DRP260000003");
    StrCopyBounded(r.sifra_mjesta_troska, "MT1");
    StrCopyBounded(r.jedinica_mjere, "kom");
    r.prioritet_popusta = 1;
    // The line figures are chosen to give checkable results. The sale value is 10 at 12.5, or
    // 125.00, and without 25 percent tax it is 100.00. The price of 5 less 10 percent is 4.50.
    r.kolicina = 10;
    r.tara = 2;
    r.cijena_nabave = 5;
    r.rabat_ulaz_izlaz = 10;
    r.zav_trosak_dobavljaca = 0.5;
    r.zav_trosak_kupca = 0.2;
    r.prodajna = 12.5;
    r.posto_poreza = 25;
    ASSERT_GT(sandbox.InsertFixtureRow("stavke_dokumenata", kItemFields, &r), 0);
    DocHeaderRec header{};
    StrCopyBounded(header.broj_ulaza, "DRP260000003");
    StrCopyBounded(header.sifra_mjesta_troska, "MT1");
    StrCopyBounded(header.maticni_id_podkupca, "125.00");
    // The header totals agree with the line: 12 pieces, the 10 and the tara of 2, at 4.50 make 54,
    // and 25 percent of that is 13.5. Together they are the expected 67.50.
    header.vri_popusta = 54;
    header.vri_potrosnje = 13.5;
    // 62 over 10 pieces is the expected 6.20. The sale price without tax is 10, and the 3.80 above
    // 6.20 is 61.29 percent of it.
    header.vri_nabave = 62;
    ASSERT_GT(sandbox.InsertFixtureRow("glava_dokumenta", kDocHeaderFields, &header), 0);
    sandbox.AddRequest("002", "1", "A", {2026, 12, 14, 10, 0, 0, 0}, [](ReportRequest& q) {
        StrCopyBounded(q.dateTo, "14.12.2026");
        StrCopyBounded(q.key1, "DRP260000003");
        StrCopyBounded(q.costCentre, "MT1");
        StrCopyBounded(q.param[0], "Dobavljač d.o.o.");
        StrCopyBounded(q.param[1], "R-77");
        StrCopyBounded(q.operatorName, "Pero Perić");
    });
    const std::string pdf = sandbox.Root() + "/1.pdf";
    gui::ScriptedHost host;
    host.QueuePrint({Answer::Kind::Pdf, pdf});
    EXPECT_EQ(sandbox.Run("mirvex002", MirvexCatalog(), host, 60000), 0);
    const std::string text = PdfText(pdf);
    for (const char* expected :
         {"PRIMKA / KALKULACIJA Br: DRP260000003", "Dobavljač: Dobavljač d.o.o.", "Račun: R-77", "Pero Perić",
          "Nabavna", "Sok jabuka", "6.20", "61.29", "125.00", "Vrijednost fakturne osnovice", "PLATITI",
          "67.50", "REKAPITULACIJA POREZA I OSNOVICA ZADUŽENJA MALOPRODAJE", "100.00", "Stranica: 1", "Potpis:"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
    std::filesystem::remove(pdf);
}

}  // namespace
