/*
 * Gives sales-query tests a base class that inserts sales lines, payments and receipt heads from
 * short structs and turns listed rows into one string to compare. The structs' defaults agree on
 * closing ZAK240000001, register 01 and operator OP1, so rows added with few values already belong
 * together; overriding those members makes a second register or closing. The Add methods copy a
 * struct into a zeroed record and insert it, except AddWeighings, which has one SQL statement
 * produce many lines.
 */
#pragma once
// A small archive of two registers' day closings for the report program's sales queries: sales
// lines (archive and day tables), receipt heads and payment lines.

#include <cstdio>
#include <string>
#include <type_traits>

#include "common/number.h"
#include "common/text.h"
#include "db/item_row.h"
#include "db/receipt_records.h"
#include "db/tests/document_fixture.h"

namespace salestest {

// An aggregate: initialisers given by position depend on the member order, so a new member belongs
// at the end.
struct Line {
    const char* code;
    const char* name;
    double qty;
    double price;
    int32_t aktivna = 0;
    const char* recipe = "NE";
    const char* group = "TB";
    const char* subgroup = "P1";
    const char* priceList = "";
    const char* closing = "ZAK240000001";
    const char* reg = "01";
    const char* operatorCode = "OP1";
    const char* receipt = "00000012";
    const char* dnevni = "";
    double vat = 25.0;
    const char* costCentre = "MT1";
    const char* partner = "";
    // The day 05.03.2024 as year, month and day; AddLine writes that same day as fixed text to
    // datum_promjene, so overriding this moves only dnevnik_knjizenja.
    int32_t postingDay = 20240305;
};

// The receipt has no default here; to match a sales line it must repeat that line's number,
// 00000012 unless overridden.
struct Payment {
    const char* receipt;
    const char* method;
    double amount;
    const char* operatorCode = "OP1";
    const char* status = "";
    const char* closing = "ZAK240000001";
    const char* reg = "01";
    const char* taxKind = "";
};

struct Receipt {
    const char* number;
    const char* time;
    const char* operatorCode = "OP1";
    const char* voided = "";
    const char* closing = "ZAK240000001";
    const char* reg = "01";
};

class SalesTest : public dbtest::DocumentTest {
  protected:
    // Whichever table is named must have the columns of kItemFields. A failed insert leaves only
    // this method, and the test body runs on.
    void AddLine(const Line& l, const char* table = "stavke_dokumenata") {
        ItemRec r{};
        dbaccess::CopyKey(r.sifra_robe, l.code);
        dbaccess::CopyKey(r.roba, l.name);
        dbaccess::CopyKey(r.broj_ulaza, l.closing);
        dbaccess::CopyKey(r.sifra_blagajne, l.reg);
        dbaccess::CopyKey(r.sifra_operatera, l.operatorCode);
        dbaccess::CopyKey(r.broj_racuna, l.receipt);
        dbaccess::CopyKey(r.ima_normativ, l.recipe);
        dbaccess::CopyKey(r.sif_gr, l.group);
        dbaccess::CopyKey(r.sif_pod, l.subgroup);
        dbaccess::CopyKey(r.sifra_cjenika, l.priceList);
        dbaccess::CopyKey(r.dnevni, l.dnevni);
        dbaccess::CopyKey(r.sifra_mjesta_troska, l.costCentre);
        dbaccess::CopyKey(r.sifra_partnera, l.partner);
        dbaccess::CopyKey(r.jedinica_mjere, "kom");
        dbaccess::CopyKey(r.datum_promjene, "05.03.2024");
        r.dnevnik_knjizenja = l.postingDay;
        r.kolicina = l.qty;
        r.prodajna = l.price;
        r.aktivna = l.aktivna;
        r.posto_poreza = l.vat;
        ASSERT_GT(Insert(table, kItemFields, &r), 0) << l.code << ": " << errmsg;
    }

    // count sales lines of qty and one of last, of one article at the price and VAT, in closing
    // ZAK240000001 of the register; made by the server in one statement.
    void AddWeighings(const char* reg, int count, double qty, double last, double price, double vat) {
        // The recursion starts at 1 and steps on while i <= count, giving count + 1 rows: for
        // count 3, rows 1 to 3 take qty and row 4 takes last. With count 0 only the row of last is
        // made. Receipt numbers are i padded to eight digits, so 12 becomes 00000012. Unlike
        // AddLine, the statement sets no dnevnik_knjizenja or datum_promjene.
        const std::string n = std::to_string(count);
        Exec("INSERT INTO stavke_dokumenata (sifra_blagajne, broj_ulaza, broj_racuna, sifra_operatera, sifra_robe, "
             "roba, sif_gr, sif_pod, ima_normativ, aktivna, kolicina, prodajna, posto_poreza, posto_potrosnje, "
             "nak_broj_komada, nak_jedinicna_cijena, jedinica_mjere, sifra_mjesta_troska) WITH RECURSIVE n(i) AS "
             "(SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i <= " + n +
             ") SELECT '" + reg + "', 'ZAK240000001', STRRIGHT('0000000' || CAST(i AS TEXT), 8), 'OP1', 'V1', "
             "'Art', 'TB', 'P1', 'NE', 0, CASE WHEN i <= " + n + " THEN " + NumberText(qty) + " ELSE " +
             NumberText(last) + " END, " + NumberText(price) + ", " + NumberText(vat) + ", 0, 0, 0, 'kg', 'MT1' FROM n");
    }

    void AddPayment(const Payment& p, const char* table = "iz_placanja_arhiva") {
        ReceiptPaymentRec r{};
        dbaccess::CopyKey(r.vrijeme_kreiranja, "05.03.2024");
        dbaccess::CopyKey(r.broj_racuna, p.receipt);
        dbaccess::CopyKey(r.sifra_np, p.method);
        // The first letter decides the description, so any method not beginning with G counts as
        // Kartica.
        dbaccess::CopyKey(r.opis_np, p.method[0] == 'G' ? "Gotovina" : "Kartica");
        dbaccess::CopyKey(r.id_operater, p.operatorCode);
        dbaccess::CopyKey(r.status, p.status);
        dbaccess::CopyKey(r.br_ulaz, p.closing);
        dbaccess::CopyKey(r.sifra_blagajne, p.reg);
        dbaccess::CopyKey(r.sifra_vrste_poreza, p.taxKind);
        r.iznos = p.amount;
        ASSERT_GT(Insert(table, kReceiptPaymentFields, &r), 0) << p.receipt << ": " << errmsg;
    }

    void AddReceipt(const Receipt& h) {
        ReceiptHeaderRec r{};
        dbaccess::CopyKey(r.arhivski_racun, h.number);
        // The time goes here and the day to datum, whereas AddPayment puts the day itself in
        // vrijeme_kreiranja.
        dbaccess::CopyKey(r.vrijeme_kreiranja, h.time);
        dbaccess::CopyKey(r.id_operatera, h.operatorCode);
        dbaccess::CopyKey(r.status_storna, h.voided);
        dbaccess::CopyKey(r.br_ulaz, h.closing);
        dbaccess::CopyKey(r.sifra_blagajne, h.reg);
        dbaccess::CopyKey(r.datum, "05.03.2024");
        ASSERT_GT(Insert("glava_arhivskih_racuna", kReceiptHeaderFields, &r), 0)
            << h.number << ": " << errmsg;
    }

    // "code quantity" of each row (quantity with up to two decimals), separated by ", ".
    template <class Rec>
    std::string Rows(std::string (*one)(const Rec&)) const {
        std::string out;
        for (const Rec* r = ListFirstAs<Rec>(list); r != nullptr; r = ListNextAs(r)) {
            out += (out.empty() ? "" : ", ") + one(*r);
        }
        return out;
    }
};

// "12.5" or "3": a number as the rows above show it.
inline std::string Num(double v) {
    char buf[32];
    StrPrintfTo(buf, sizeof buf, "%.2f", v);
    std::string s = buf;
    // Two decimals are always printed for a finite number, so the stripping stops at the point:
    // 10.00 becomes "10." and then "10", not "1".
    while (s.back() == '0') {
        s.pop_back();
    }
    if (s.back() == '.') {
        s.pop_back();
    }
    // A tiny negative such as -0.001 prints as "-0.00" and is cut to "-0", which is shown as "0".
    return s == "-0" ? "0" : s;
}

}  // namespace salestest
