// The items sold, payments by cost centre and tax summary requests printed by the report program
// into PDFs, read back with pdftotext.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "common/text.h"
#include "db/cost_centres.h"
#include "db/doc_header.h"
#include "db/item_row.h"
#include "db/receipt_records.h"
#include "report/app/catalog.h"
#include "report/testing/mirvex_sandbox.h"

namespace {

using Answer = gui::ScriptedHost::PrintAnswer;
using report::testing::PdfText;

// Closing number shared by the item rows, the receipt, the payments, the document header and both
// request keys. A row with another number would fall outside the requested documents.
constexpr char kClosing[] = "ZAK260000007";

// One sold line; price is the unit price with tax included and pnp a percentage. A1 is worth 2 x
// 30 = 60 and B1 1 x 40 = 40, so the closing totals 100.
struct Sale {
    const char* code;
    const char* name;
    const char* costCentre;
    double qty;
    double price;
    double pnp;
};

// Closing 7 of register 01 on 14.12.2026: receipt 00000001 with A1 (MT1) and B1 (MT2), paid in cash
// and by card.
void FillClosing(report::testing::MirvexSandbox& sandbox) {
    // The 60 to 40 split between MT1 and MT2 is what the payments report uses to share out each
    // payment. A1's 3 % also gives the 1.41 in the tax summary: 60 x 3 / (100 + 25 + 3) = 1.406.
    for (const Sale& s : {Sale{"A1", "Kava", "MT1", 2, 30, 3}, Sale{"B1", "Juha", "MT2", 1, 40, 0}}) {
        ItemRec r{};
        StrCopyBounded(r.sifra_robe, s.code);
        StrCopyBounded(r.roba, s.name);
        StrCopyBounded(r.sifra_mjesta_troska, s.costCentre);
        StrCopyBounded(r.broj_ulaza, kClosing);
        StrCopyBounded(r.sifra_blagajne, "01");
        StrCopyBounded(r.broj_racuna, "00000001");
        StrCopyBounded(r.sifra_operatera, "OP1");
        StrCopyBounded(r.ima_normativ, "NE");
        StrCopyBounded(r.sif_gr, "PR");
        StrCopyBounded(r.sif_pod, "P1");
        StrCopyBounded(r.datum_promjene, "14.12.2026");
        r.kolicina = s.qty;
        r.prodajna = s.price;
        r.posto_poreza = 25;
        r.posto_potrosnje = s.pnp;
        // ASSERT needs a function returning void, and a failure leaves just this helper; the test
        // that called it goes on.
        ASSERT_GT(sandbox.InsertFixtureRow("stavke_dokumenata", kItemFields, &r), 0);
    }
    // The receipt is tied to its item and payment rows by the same receipt number, register and
    // closing number.
    ReceiptHeaderRec h{};
    StrCopyBounded(h.arhivski_racun, "00000001");
    StrCopyBounded(h.sifra_blagajne, "01");
    StrCopyBounded(h.br_ulaz, kClosing);
    StrCopyBounded(h.vrijeme_kreiranja, "10:00:00");
    StrCopyBounded(h.id_operatera, "OP1");
    StrCopyBounded(h.datum, "14.12.2026");
    ASSERT_GT(sandbox.InsertFixtureRow("glava_arhivskih_racuna", kReceiptHeaderFields, &h), 0);
    // The payments must add up to the sales of 100. By cost centre they split 60 to 40: cash 30
    // gives 18.00 and 12.00, card 70 gives 42.00 and 28.00.
    for (const auto& [method, name, amount] :
         {std::tuple{"G", "Gotovina", 30.0}, std::tuple{"K", "Kartica", 70.0}}) {
        ReceiptPaymentRec p{};
        StrCopyBounded(p.broj_racuna, "00000001");
        StrCopyBounded(p.sifra_np, method);
        StrCopyBounded(p.opis_np, name);
        StrCopyBounded(p.sifra_blagajne, "01");
        StrCopyBounded(p.br_ulaz, kClosing);
        StrCopyBounded(p.id_operater, "OP1");
        StrCopyBounded(p.operater_ime, "Ana");
        // This field takes the date here, while the receipt header's field of the same name takes
        // a time of day.
        StrCopyBounded(p.vrijeme_kreiranja, "14.12.2026");
        p.iznos = amount;
        ASSERT_GT(sandbox.InsertFixtureRow("iz_placanja_arhiva", kReceiptPaymentFields, &p), 0);
    }
    // Only MT1 is entered as a cost centre. MT2 has sales but no entry, which is why report 502 is
    // expected to print "Error mjesto troška" for it.
    CostCentreRec mt{};
    StrCopyBounded(mt.sifra, "MT1");
    StrCopyBounded(mt.opis, "Šank");
    ASSERT_GT(sandbox.InsertFixtureRow("mjesto_troska", kCostCentreFields, &mt), 0);
    DocHeaderRec closing{};
    StrCopyBounded(closing.broj_ulaza, kClosing);
    StrCopyBounded(closing.sifra_blagajne, "01");
    StrCopyBounded(closing.datum_promjene, "14.12.2026");
    ASSERT_GT(sandbox.InsertFixtureRow("glava_dokumenta", kDocHeaderFields, &closing), 0);
}

// The five reports run one after another over a single set of rows, so their figures must agree
// with each other: 503, 605 and 502 all end in 100.00. Each pass adds a request, prints to a PDF
// of its own, checks the text and removes the PDF.
TEST(SalesReportsPrint, EachFamilyPrintsItsRowsAndTotals) {
    report::testing::MirvexSandbox sandbox;
    FillClosing(sandbox);
    struct Case {
        const char* code;
        std::vector<const char*> texts;
    };
    // Each case pairs a request code with texts its PDF must contain. They are looked up one by
    // one, so their order here does not matter.
    const Case cases[] = {
        {"503",
         {"MATERIJALNI ISPIS PO MJESTU TROŠKA", "DOKUMENT: ZAK260000007 - 14.12.2026", "MT1", "Šank", "Kava",
          "2.000", "30.00", "60.00", "UKUPNO PO MT-u:", "MT2", "Juha", "40.00",
          "UKUPNO PRODANO [EUR]:", "100.00", "Potpis:"}},
        {"605",
         {"MATERIJALNI ISPIS ZA PERIOD: 14.12.2026 - 14.12.2026", "DOKUMENTI: ZAK260000007 - ZAK260000007",
          "Šifra", "Količina", "A1", "Kava", "B1", "Juha", "UKUPNO PRODANO [EUR]:", "100.00"}},
        {"502",
         {"ISPIS PO NAČINIMA PLAĆANJA I OPERATERIMA ZA MJESTA TROŠKA", "Opis načina plaćanja", "Ana (OP1)",
          "Gotovina (G)", "18.00", "Kartica (K)", "42.00", "Ukupno za operatera:", "60.00", "UKUPNO ZA MT:",
          "Error mjesto troška", "12.00", "28.00", "UKUPNO SVA MJESTA TROŠKA [EUR]:", "100.00"}},
        {"610",
         {"ISPIS POREZA ZA PERIOD: 14.12.2026 - 14.12.2026", "PO GRUPAMA", "PR -", "PO STOPAMA", "Stopa",
          "Iznos [EUR]", "PDV 25.0%", "PP 3.0 [%]", "1.41", "STOPE ZBROJENO:", "PP UKUPNO", "Stranica: 1",
          "Potpis:"}},
        {"701",
         {"SKUPNI IZVJEŠTAJ POREZA ZA DATUM: 14.12.2026", "DOKUMENTI: BL01-ZAK260000007", "STOPE ZBROJENO:"}},
    };
    for (const Case& c : cases) {
        // Adds the report code to each failure message, since the checks below are shared by all
        // cases.
        SCOPED_TRACE(c.code);
        // All cases send the same request fields; only the code differs. The register goes in
        // param[2], and both keys hold the one closing.
        sandbox.AddRequest("002", c.code, "A", {2026, 12, 14, 10, 0, 0, 0}, [](ReportRequest& r) {
            StrCopyBounded(r.dateFrom, "14.12.2026");
            StrCopyBounded(r.dateTo, "14.12.2026");
            StrCopyBounded(r.key1, kClosing);
            StrCopyBounded(r.key2, kClosing);
            StrCopyBounded(r.param[2], "01");
            StrCopyBounded(r.serverDate, "14.12.2026");
            StrCopyBounded(r.operatorName, "Pero Perić");
        });
        const std::string pdf = sandbox.Root() + "/" + c.code + ".pdf";
        // A fresh host for each report, with one queued answer for its one print.
        gui::ScriptedHost host;
        host.QueuePrint({Answer::Kind::Pdf, pdf});
        EXPECT_EQ(sandbox.Run("mirvex002", MirvexCatalog(), host, 60000), 0);
        // pdftotext -layout joins a word and its neighbour's blanks; compare with single blanks.
        std::string text = PdfText(pdf);
        // The search resumes at the same position after each erase, so longer runs shrink too:
        // three blanks become two, then one. Moving past the erased place would leave a pair
        // behind.
        for (size_t at = text.find("  "); at != std::string::npos; at = text.find("  ", at)) {
            text.erase(at, 1);
        }
        for (const char* expected : c.texts) {
            EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
        }
        // The operator name from the request is expected in every one of the reports, so it is
        // checked once here and not in each list.
        EXPECT_NE(text.find("Pero Perić"), std::string::npos);
        std::filesystem::remove(pdf);
    }
}

}  // namespace
