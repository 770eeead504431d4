// A purchase-book request printed by the report program into a PDF, read back with pdftotext.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "common/text.h"
#include "db/inventory_book.h"
#include "report/app/catalog.h"
#include "report/testing/mirvex_sandbox.h"

namespace {

using Answer = gui::ScriptedHost::PrintAnswer;
using report::testing::PdfText;

TEST(PurchaseBookPrint, BookPrintsItsCarryLinesAndDifference) {
    report::testing::MirvexSandbox sandbox;
    struct Posting {
        const char* number;
        const char* date;
        const char* name;
        double charge;
        double discharge;
    };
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

}  // namespace
