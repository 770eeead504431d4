/*
 * Fills the local database with whole day closings and counts what an export left behind on both
 * sides. AddClosing writes the header, then for each receipt its own header, two lines through
 * AddLine and one payment through AddPayment, and last the three book rows. The closing number and
 * register 01 tie these rows together, and the receipt name ties lines and payment to their
 * receipt. Mark reads the local side, CentralRows the central one.
 */
#include "central/testing/ze_export_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "common/text.h"
#include "db/inventory_book.h"
#include "db/item_row.h"
#include "db/receipt_records.h"

namespace central::testing {

void ZeExportTest::AddClosing(const std::string& number, int receipts, int32_t promjenjivost, const char* status,
                              const char* textDva) {
    DocHeaderRec h = dbtest::MakeHeader({number.c_str(), "13.12.2026", "", textDva, "01", ""});
    h.promjenjivost = promjenjivost;
    StrCopyBounded(h.status_knjizenja, status);
    StrCopyBounded(h.vrijeme, "22:15:00");
    h.vri_maloprodaje = 123.456;
    ASSERT_GT(Insert("glava_dokumenta", kDocHeaderFields, &h), 0) << errmsg;
    for (int r = 1; r <= receipts; ++r) {
        // Receipt names restart at R1 for every closing, so only the closing number tells R1 of
        // one from R1 of another.
        const std::string receipt = StrPrintf("R%d", r);
        ReceiptHeaderRec rh{};
        StrCopyBounded(rh.sifra_blagajne, "01");
        StrCopyBounded(rh.br_ulaz, number);
        StrCopyBounded(rh.arhivski_racun, receipt);
        StrCopyBounded(rh.opis_partnera, "Kafić 'Kod Ane'");
        StrCopyBounded(rh.datum, "13.12.2026");
        StrCopyBounded(rh.vrijeme_kreiranja, "10:11:12");
        rh.total = r * 10.0;
        ASSERT_GT(Insert("glava_arhivskih_racuna", kReceiptHeaderFields, &rh), 0) << errmsg;
        // A failed ASSERT inside AddLine or AddPayment returns from that helper alone; this loop
        // goes on and the test is still marked failed.
        for (int l = 1; l <= 2; ++l)
            AddLine(number, receipt, StrPrintf("A%d", l));
        AddPayment(number, receipt);
    }
    for (const char* kind : {"ZAK", "PKV", "POV"}) {
        InventoryBookRec b{};
        b.redni_broj_knjizenja = 9;
        StrCopyBounded(b.mkd, "01");
        // The first three characters of the number give way to each kind: ZAK26000001 yields
        // ZAK26000001, PKV26000001 and POV26000001. The number needs at least three characters, or
        // substr throws.
        StrCopyBounded(b.broj_ulaza, kind + number.substr(3));
        StrCopyBounded(b.datum_knjizenja, "13.12.2026");
        b.zaduzenje = 1.5;
        ASSERT_GT(Insert("knjiga_popisa_nabave", kInventoryBookFields, &b), 0) << errmsg;
    }
}

void ZeExportTest::AddLine(const std::string& number, const std::string& receipt, const std::string& code) {
    ItemRec line{};
    StrCopyBounded(line.sifra_blagajne, "01");
    StrCopyBounded(line.broj_ulaza, number);
    StrCopyBounded(line.broj_racuna, receipt);
    StrCopyBounded(line.sifra_robe, code);
    StrCopyBounded(line.roba, "Pivo 'Ožujsko'");
    StrCopyBounded(line.datum_promjene, "13.12.2026");
    ASSERT_GT(Insert("stavke_dokumenata", kItemFields, &line), 0) << errmsg;
}

void ZeExportTest::AddPayment(const std::string& number, const std::string& receipt) {
    ReceiptPaymentRec p{};
    StrCopyBounded(p.sifra_blagajne, "01");
    StrCopyBounded(p.br_ulaz, number);
    StrCopyBounded(p.broj_racuna, receipt);
    StrCopyBounded(p.sifra_np, "GOT");
    StrCopyBounded(p.vrijeme_kreiranja, "13.12.2026");
    p.iznos = 10.0;
    ASSERT_GT(Insert("iz_placanja_arhiva", kReceiptPaymentFields, &p), 0) << errmsg;
}

std::string ZeExportTest::Mark(const std::string& number) {
    char sql[160];
    std::snprintf(sql, sizeof sql, "SELECT COUNT(*) FROM glava_dokumenta WHERE broj_ulaza = '%s' AND status_knjizenja = '1'",
                  number.c_str());
    // Exactly one marked header counts; none and duplicates both give an empty text.
    return Count(sql) == 1 ? "1" : "";
}

int ZeExportTest::CentralRows() {
    // Five counts are added up, so 0 means that nothing arrived. A closing with two receipts,
    // copied whole, gives 1 header + 4 lines + 2 receipts + 2 payments + 3 book rows = 12.
    return CentralCount("SELECT (SELECT COUNT(*) FROM glava_dokumenta) + (SELECT COUNT(*) FROM stavke_dokumenata)"
                        " + (SELECT COUNT(*) FROM glava_arhivskih_racuna) + (SELECT COUNT(*) FROM iz_placanja_arhiva)"
                        " + (SELECT COUNT(*) FROM knjiga_popisa_nabave)");
}

}  // namespace central::testing
