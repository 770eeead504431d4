// A sales-by-group request printed by the report program into a PDF, read back with pdftotext.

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


// The sales share one article, document, register and day, so nothing but group and subgroup can
// split them into rows.
TEST(PeriodTotalsPrint, SalesByGroupPrintsItsRowsAndTotal) {
    report::testing::MirvexSandbox sandbox;
    struct Sale {
        const char* group;
        const char* subgroup;
        double qty;
        double price;
    };
    // Quantity times price gives 10.00 for TB P1, 7.25 for TB P2 and 4.50 for PR K1, and their sum
    // is the expected 21.75. The amounts all differ, so a figure on the page points to one sale.
    for (const Sale& s : {Sale{"TB", "P1", 2, 5}, Sale{"TB", "P2", 1, 7.25}, Sale{"PR", "K1", 3, 1.5}}) {
        ItemRec r{};
        StrCopyBounded(r.sifra_robe, "A1");
        StrCopyBounded(r.broj_ulaza, "ZAK260000007");
        StrCopyBounded(r.sifra_blagajne, "01");
        StrCopyBounded(r.ima_normativ, "NE");
        StrCopyBounded(r.sif_gr, s.group);
        StrCopyBounded(r.sif_pod, s.subgroup);
        StrCopyBounded(r.datum_promjene, "14.12.2026");
        r.kolicina = s.qty;
        r.prodajna = s.price;
        ASSERT_GT(sandbox.InsertFixtureRow("stavke_dokumenata", kItemFields, &r), 0);
    }
    sandbox.AddRequest("002", "602", "A", {2026, 12, 14, 10, 0, 0, 0}, [](ReportRequest& r) {
        StrCopyBounded(r.dateFrom, "14.12.2026");
        StrCopyBounded(r.dateTo, "14.12.2026");
        // Both ends of the document range are the same number, just as both dates are the same
        // day. The one stored document must therefore count as inside a range whose ends are
        // equal.
        StrCopyBounded(r.key1, "ZAK260000007");
        StrCopyBounded(r.key2, "ZAK260000007");
        StrCopyBounded(r.param[2], "01");
        StrCopyBounded(r.operatorName, "Pero Perić");
    });
    const std::string pdf = sandbox.Root() + "/602.pdf";
    gui::ScriptedHost host;
    // The answer is queued before the run because the host is scripted: it decides that the print
    // goes into this PDF file, which is read only after Run has returned.
    host.QueuePrint({Answer::Kind::Pdf, pdf});
    EXPECT_EQ(sandbox.Run("mirvex002", MirvexCatalog(), host, 60000), 0);
    const std::string text = PdfText(pdf);
    for (const char* expected : {"FIRMA d.o.o.", "Broj blagajne: 01", "ISPIS PO GRUPAMA ZA PERIOD: 14.12.2026 - 14.12.2026",
                                 "DOKUMENTI: ZAK260000007 - ZAK260000007", "Datum: 14.12.2026", "Pero Perić",
                                 "podgrupa", "PR", "K1", "4.50", "10.00", "7.25", "UKUPNO PRODANO [EUR]:",
                                 "21.75", "Stranica: 1", "Potpis:"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
    std::filesystem::remove(pdf);
}

}  // namespace
