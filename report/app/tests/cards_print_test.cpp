// The component usage recapitulation printed by the report program into a PDF, read back with
// pdftotext.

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

// Checks one run from stored component lines to the printed text. The lines and the request must
// be in the sandbox, and the print answer in the host, before Run is called.
TEST(CardsPrint, UsageRecapPrintsItsGroupsAndTotal) {
    report::testing::MirvexSandbox sandbox;
    struct Line {
        const char* code;
        const char* document;
        int32_t journal;
        double qty;
        double price;
        double vat;
    };
    // The expected 100.00 matches the first line, 10 at 10, and 120.00 matches the third, 12 used
    // at 10. The third line carries no price of its own, so its value has to rest on the price of
    // the other K1 lines.
    for (const Line& l :
         {Line{"K1", "DKP260000001", 20261105, 10, 10, 25}, Line{"K1", "DKP260000002", 20261205, 5, 10, 25},
          Line{"K1", "ZAK260000001", 20261210, 12, 0, 0}, Line{"K2", "DKP260000003", 20261206, 4, 2.5, 5}}) {
        ItemRec r{};
        StrCopyBounded(r.sifra_robe, l.code);
        StrCopyBounded(r.roba, l.code[1] == '1' ? "Brašno" : "Šećer");
        StrCopyBounded(r.jedinica_mjere, "kg");
        StrCopyBounded(r.broj_ulaza, l.document);
        StrCopyBounded(r.sifra_blagajne, "01");
        StrCopyBounded(r.sifra_mjesta_troska, "MT1");
        StrCopyBounded(r.datum_promjene, "01.12.2026");
        // The date text above is the same on all the lines, so only this number sets them apart in
        // time. 20261105 lies before the 20261201 passed in param[1] but after the 20260101 in
        // param[2]; the other three fall inside December.
        r.dnevnik_knjizenja = l.journal;
        r.kolicina = l.qty;
        r.cijena_dva = l.price;
        r.posto_poreza = l.vat;
        ASSERT_GT(sandbox.InsertFixtureRow("komponente_stavke", kItemFields, &r), 0);
    }
    sandbox.AddRequest("002", "451", "A", {2026, 12, 14, 10, 0, 0, 0}, [](ReportRequest& r) {
        StrCopyBounded(r.dateFrom, "01.12.2026");
        StrCopyBounded(r.dateTo, "31.12.2026");
        StrCopyBounded(r.param[1], "20261201");
        StrCopyBounded(r.param[2], "20260101");
        StrCopyBounded(r.param[3], "20261231");
        StrCopyBounded(r.costCentre, "MT1");
        StrCopyBounded(r.operatorName, "Pero Perić");
    });
    const std::string pdf = sandbox.Root() + "/451.pdf";
    gui::ScriptedHost host;
    host.QueuePrint({Answer::Kind::Pdf, pdf});
    EXPECT_EQ(sandbox.Run("mirvex002", MirvexCatalog(), host, 60000), 0);
    const std::string text = PdfText(pdf);
    for (const char* expected : {"REKAPITULACIJA UTROŠKA I STANJA KOMPONETI OD 01.12.2026 - 31.12.2026",
                                 "Pero Perić", "Poč.vrijednost", "Vr.zalihe", "Brašno", "Šećer", "100.00",
                                 "120.00", "SUMA GRUPE", "[EUR]", "SUMA UKUPNO", "Stranica: 1", "Potpis:"}) {
        // EXPECT lets the loop go on, so one run reports all the missing texts, each with the
        // whole page text beside it.
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
    std::filesystem::remove(pdf);
}

}  // namespace
