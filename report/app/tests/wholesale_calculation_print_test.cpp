// A wholesale document's calculation printed by the report program into a PDF, read back with
// pdftotext.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/text.h"
#include "db/doc_header.h"
#include "db/item_row.h"
#include "db/recipe_lines.h"
#include "db/recipe_versions.h"
#include "report/app/catalog.h"
#include "report/testing/mirvex_sandbox.h"

namespace {

using Answer = gui::ScriptedHost::PrintAnswer;
using report::testing::PdfText;

// A product made from a recipe and a service are sold on one wholesale document. The product's
// cost must come from its component: 0.5 x 1.10 waste x 4 = 2.20000 each, so 22.00 for ten. Sales
// are 10 x 2.5 + 5 = 30.00; the product's 25.00 splits into 20.00 base and 5.00 tax, and the
// service stands in the zero-rate base.
TEST(WholesaleCalculationPrint, ProductsServicesAndRecapitulation) {
    report::testing::MirvexSandbox sandbox;
    RecipeVersionRec version{};
    // The recipe line below carries the same number 3 and the same cost centre; that ties it to
    // this active version.
    version.arhivski_broj = 3;
    version.aktivan = 1;
    StrCopyBounded(version.mjesto_troska, "MT1");
    ASSERT_GT(sandbox.InsertFixtureRow("normativi_arhivski_broj", kRecipeVersionFields, &version), 0);
    RecipeLineRec recipe{};
    recipe.arhivski_broj = 3;
    // Half a unit of K1 goes into each P1, and the 10 % waste raises that to 0.55.
    recipe.udio_komponente = 0.5;
    recipe.kalo = 10;
    StrCopyBounded(recipe.sifra_mjesta_troska, "MT1");
    StrCopyBounded(recipe.sifra_artikla, "P1");
    StrCopyBounded(recipe.sifra_komponente, "K1");
    StrCopyBounded(recipe.naziv_komponente, "Brašno");
    ASSERT_GT(sandbox.InsertFixtureRow("normativi", kRecipeLineFields, &recipe), 0);

    // Builds a line for register 01 and cost centre MT1. The retail price also fills cijena_pr and
    // porezna_osnovica.
    auto item = [](const char* code, const char* name, const char* document, const char* group, double qty,
                   double retail, double vat) {
        ItemRec r{};
        StrCopyBounded(r.sifra_robe, code);
        StrCopyBounded(r.roba, name);
        StrCopyBounded(r.broj_ulaza, document);
        StrCopyBounded(r.sifra_blagajne, "01");
        StrCopyBounded(r.sifra_mjesta_troska, "MT1");
        StrCopyBounded(r.sif_gr, group);
        StrCopyBounded(r.ima_normativ, "NE");
        StrCopyBounded(r.jedinica_mjere, "kom");
        StrCopyBounded(r.datum_promjene, "05.01.2026");
        // The same day as datum_promjene above, written as a year-month-day number; the two should
        // be changed together.
        r.dnevnik_knjizenja = 20260105;
        r.kolicina = qty;
        r.prodajna = retail;
        r.cijena_pr = retail;
        r.porezna_osnovica = retail;
        // Every line gets 4, the product and the service included. If the product's own value were
        // used, its cost would be 40.00; the expected 22.00 shows that the recipe decides.
        r.cijena_dva = 4;
        r.posto_poreza = vat;
        return r;
    };
    // The component's receipt goes into komponente_stavke, apart from the sold lines, though with
    // the same record and field list. It supplies the unit cost of 4.
    const ItemRec component = item("K1", "Brašno", "DKP260000001", "SI", 100, 0, 25);
    ASSERT_GT(sandbox.InsertFixtureRow("komponente_stavke", kItemFields, &component), 0);
    // Both lines carry the document number of the header below, which is also the request key.
    for (const ItemRec& r : {item("P1", "Kruh bijeli", "IRP260000004", "PR", 10, 2.5, 25),
                             item("S1", "Dostava", "IRP260000004", "TU", 1, 5, 0)}) {
        ASSERT_GT(sandbox.InsertFixtureRow("stavke_dokumenata", kItemFields, &r), 0);
    }
    DocHeaderRec header{};
    StrCopyBounded(header.broj_ulaza, "IRP260000004");
    StrCopyBounded(header.datum_promjene, "14.12.2026");
    StrCopyBounded(header.sifra_blagajne, "01");
    ASSERT_GT(sandbox.InsertFixtureRow("glava_dokumenta", kDocHeaderFields, &header), 0);

    // This report gets the register in param[10] and the year in param[7]. The operator name is
    // expected back in the "Kalkulirao" line.
    sandbox.AddRequest("002", "2204", "A", {2026, 12, 14, 10, 0, 0, 0}, [](ReportRequest& r) {
        StrCopyBounded(r.dateTo, "14.12.2026");
        StrCopyBounded(r.key1, "IRP260000004");
        StrCopyBounded(r.param[7], "2026");
        StrCopyBounded(r.param[10], "01");
        StrCopyBounded(r.operatorName, "Pero Perić");
    });
    const std::string pdf = sandbox.Root() + "/2204.pdf";
    gui::ScriptedHost host;
    host.QueuePrint({Answer::Kind::Pdf, pdf});
    EXPECT_EQ(sandbox.Run("mirvex002", MirvexCatalog(), host, 60000), 0);
    const std::string text = PdfText(pdf);
    for (const char* expected :
         {"Blagajna (MKD)", "KALKULACIJA VELEPRODAJE (P,R,U): IRP260000004", "DAT: 14.12.2026", "TIP", "Kruh bijeli",
          "2.20000", "Dostava", "Stopa[%]", "25.00", "20.00", "5.00", "Osnovica Pdv = 0", "Porezna osnovica",
          "Iznos Pdv-a", "UKUPNO", "30.00 EUR", "Vrijednost nabave:", "22.00 EUR", "Kalkulirao: Pero Perić",
          "Stranica: 1"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
    std::filesystem::remove(pdf);
}

}  // namespace
