// VAT recapitulation requests printed by the report program into a PDF, read back with pdftotext.

#include <gtest/gtest.h>

#include <string>

#include "common/text.h"
#include "db/doc_header.h"
#include "db/item_row.h"
#include "report/app/catalog.h"
#include "report/testing/mirvex_sandbox.h"

namespace {

// Stores a document header for register 01 and cost centre 51, the pair that Printed asks for. The
// date lies inside the requested March period.
void AddHead(report::testing::MirvexSandbox& sandbox, const char* number, const char* partner,
             const char* name) {
    DocHeaderRec h{};
    StrCopyBounded(h.broj_ulaza, number);
    StrCopyBounded(h.datum_promjene, "04.03.2026");
    StrCopyBounded(h.sifra_partnera, partner);
    StrCopyBounded(h.naziv_partnera, name);
    StrCopyBounded(h.sifra_blagajne, "01");
    StrCopyBounded(h.sifra_mjesta_troska, "51");
    // The output invoice book refuses a header with 0 in this field as unfinished; these documents
    // are stored with 1.
    h.promjenjivost = 1;
    ASSERT_GT(sandbox.InsertFixtureRow("glava_dokumenta", kDocHeaderFields, &h), 0);
}

// Stores one line of ten A1. With price 8 the cost builds up as 80.00, less 10 % is 72.00, plus 10
// x 0.5 is 77.00, plus 10 x 0.2 is 79.00. Retail 12.5 gives 125.00, or 100.00 without 25 % tax,
// which leaves a margin of 21.00, or 26.58 % of 79.00.
void AddLine(report::testing::MirvexSandbox& sandbox, const char* number, double price, double retail) {
    ItemRec r{};
    StrCopyBounded(r.broj_ulaza, number);
    StrCopyBounded(r.sifra_robe, "A1");
    StrCopyBounded(r.sifra_blagajne, "01");
    StrCopyBounded(r.sifra_mjesta_troska, "51");
    StrCopyBounded(r.sif_gr, "TB");
    StrCopyBounded(r.ima_normativ, "NE");
    StrCopyBounded(r.datum_promjene, "04.03.2026");
    r.kolicina = 10;
    r.cijena_nabave = price;
    // A line without a purchase price gets no discount and no costs either, so the wholesale issue
    // carries no cost data of its own.
    r.rabat_ulaz_izlaz = price > 0 ? 10 : 0;
    r.zav_trosak_dobavljaca = price > 0 ? 0.5 : 0;
    r.zav_trosak_kupca = price > 0 ? 0.2 : 0;
    r.prodajna = retail;
    r.posto_poreza = 25;
    ASSERT_GT(sandbox.InsertFixtureRow("stavke_dokumenata", kItemFields, &r), 0);
}

// Prints one report for March 2026 and returns the PDF's text. Year, register and cost centre must
// match what AddHead and AddLine store, or the rows are not the ones asked for.
std::string Printed(report::testing::MirvexSandbox& sandbox, const char* code) {
    return report::testing::PrintedPdfText(sandbox, MirvexCatalog(), code, [](ReportRequest& r) {
        StrCopyBounded(r.dateFrom, "01.03.2026");
        StrCopyBounded(r.dateTo, "31.03.2026");
        StrCopyBounded(r.param[7], "2026");
        StrCopyBounded(r.param[10], "01");
        StrCopyBounded(r.costCentre, "51");
    });
}

// One purchase, one wholesale issue and one internal receipt share a sandbox, and each of the
// three reports is checked for its own kind of document.
TEST(VatRecapPrint, PurchaseAndWholesaleRecapitulationsPrint) {
    report::testing::MirvexSandbox sandbox;
    AddHead(sandbox, "DRP260000001", "12", "Dobavljač d.o.o.");
    AddLine(sandbox, "DRP260000001", 8, 12.5);
    AddHead(sandbox, "IRP260000001", "K7", "Kupac Sedam");
    // The issue goes in with price 0, yet report 143 must show cost 79.00 and margin 21.00. Those
    // figures can only come from the receipts of the same article.
    AddLine(sandbox, "IRP260000001", 0, 12.5);
    AddHead(sandbox, "DRI260000001", "12", "Dobavljač d.o.o.");
    AddLine(sandbox, "DRI260000001", 8, 12.5);
    {
        // The 19.25 is the input tax, 25 % of 77.00. Partner code 12 is expected padded to 0012,
        // and the document number as its last seven digits.
        const std::string text = Printed(sandbox, "13");
        for (const char* expected :
             {"Trgovina na malo - Rekapitulacija nabave ( porez 25.00 % ) po dokumentima", "DRP26",
              "PredPor.", "Dobavljać", "%Mar", "0000001", "0012", "Dobavljač d.o.o.", "19.25", "80.00",
              "77.00", "79.00", "26.58", "21.00", "125.00", "UKUPNO:", "M.P.", "Stranica: 1"}) {
            EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
        }
    }
    // The internal receipts' title is the longest; it prints smaller to fit the page.
    EXPECT_NE(Printed(sandbox, "17")
                  .find("Trgovina na malo - Rekapitulacija nabave ( porez 25.00 % ) po internim "
                        "dokumentima za period od 01.03.2026 do 31.03.2026"),
              std::string::npos);
    const std::string text = Printed(sandbox, "143");
    for (const char* expected :
         {"MKD (naplatno mjesto): 01", "Veleprodaja - Rekapitulacija izlaza ( porez 25.00 % ) po dokumentima",
          "IRP26", "Napomena", "Osnovica", "0000001", "Kupac Sedam", "79.00", "21.00", "100.00", "25.00",
          "125.00", "UKUPNO:", "Stranica: 1"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
}

}  // namespace
