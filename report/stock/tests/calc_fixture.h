/*
 * Seeds the tables the calculation reports read, runs a report on them and reads back what it
 * stored. SetUp clears and fills the global request; a test then adds headers, lines, recipe
 * versions, recipes and receipts, and calls Run, which puts the report on the fixture's
 * connection. The planted values (cost 99, margin 7, status "old", purchase value 77) are markers:
 * finding one afterwards shows that the report did not write that column. AllTexts flattens the
 * printed pages for searching.
 */
#pragma once
// A database of orders, recipes, component receipts and wholesale documents for the calculation
// reports, on both engines, with the request filled as the main program fills it.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "common/db_access.h"
#include "common/number.h"
#include "common/report_request.h"
#include "common/text.h"
#include "db/item_row.h"
#include "db/recipe_lines.h"
#include "db/tests/document_fixture.h"
#include "platform/gui/scripted_host.h"
#include "report/page/report_state.h"
#include "report/testing/page_runner.h"

namespace stocktest {

// One stavke_dokumenata line.
struct Ln {
    // Tests fill this struct by position, so the order of the fields is part of its interface: a
    // field added in the middle would shift the values of existing initialisers.
    const char* document;
    const char* code;
    double qty;
    double retail;
    int32_t aktivna = 0;
    const char* group = "PR";  // "T..." trade goods, "TU" services
    double vat = 25;
    const char* centre = "MT1";
    int32_t pieces = 0;  // deposit pieces at 0.50 each
    double before = 0;   // cijena_pr; porezna_osnovica is the same unless afterDiscount is set
    // Negative means "not given", because 0 is a valid base after discount.
    double afterDiscount = -1;
    double cost = 99;  // cijena_dva as stored before the calculation
};

class CalcTest : public dbtest::DocumentTest {
protected:
    void SetUp() override {
        dbtest::DocumentTest::SetUp();
        // The request is global and would otherwise carry the document number and parameters of
        // the previous test into this one.
        std::memset(&g_reportRequest, 0, sizeof g_reportRequest);
        ReportRequest& r = g_reportRequest;
        StrCopyBounded(r.finalFlag, "T");
        StrCopyBounded(r.dateFrom, "01.03.2024");
        StrCopyBounded(r.dateTo, "31.03.2024");
        StrCopyBounded(r.param[7], "2024");
        StrCopyBounded(r.param[10], "01");
        StrCopyBounded(r.operatorName, "Pero");
        StrCopyBounded(DefaultCurrency, "EUR");
    }

    // Inserts the line and returns its id. A failed insert is reported with EXPECT, since ASSERT
    // cannot be used in a function that returns a value.
    int32_t Line(const Ln& l) {
        ItemRec r{};
        dbaccess::CopyKey(r.sifra_robe, l.code);
        dbaccess::CopyKey(r.roba, (std::string("Roba ") + l.code).c_str());
        dbaccess::CopyKey(r.broj_ulaza, l.document);
        dbaccess::CopyKey(r.datum_promjene, "05.03.2024");
        dbaccess::CopyKey(r.sifra_mjesta_troska, l.centre);
        dbaccess::CopyKey(r.sifra_blagajne, "01");
        dbaccess::CopyKey(r.sif_gr, l.group);
        dbaccess::CopyKey(r.ima_normativ, "NE");
        dbaccess::CopyKey(r.jedinica_mjere, "kom");
        dbaccess::CopyKey(r.opis_popusta, "old");
        // The same day as datum_promjene, as a number; change the two together.
        r.dnevnik_knjizenja = 20240305;
        r.kolicina = l.qty;
        r.prodajna = l.retail;
        r.aktivna = l.aktivna;
        r.posto_poreza = l.vat;
        r.posto_potrosnje = 3;
        r.nak_broj_komada = l.pieces;
        // The deposit of one sold unit is pieces times this price: 2 pieces give 2 x 0.50 = 1.00,
        // and a line of quantity 3 carries 3.00.
        r.nak_jedinicna_cijena = l.pieces != 0 ? 0.5 : 0;
        r.cijena_pr = l.before;
        // With before 6 and afterDiscount 5 the two columns differ by a discount of 1; with before
        // 12 alone both are 12 and there is no discount.
        r.porezna_osnovica = l.afterDiscount >= 0 ? l.afterDiscount : l.before;
        r.cijena_dva = l.cost;
        r.marza = 7;
        const int32_t id = Insert("stavke_dokumenata", kItemFields, &r);
        EXPECT_GT(id, 0) << l.code << ": " << errmsg;
        return id;
    }

    // A header with the purchase value 77.
    void Header(const char* number) {
        AddHeader("glava_dokumenta", {number, "05.03.2024", ""});
        // Set after the insert because AddHeader is given no purchase value. 77 differs from the
        // results the tests calculate, so it still being there means the header was not updated.
        Exec(std::string("UPDATE glava_dokumenta SET vri_nabave = 77 WHERE broj_ulaza = '") + number + "'");
    }

    // The number ties the version to its recipe lines: Recipe must be called with the same centre
    // and number.
    void Version(const char* centre, int32_t number, const char* status) {
        Exec("INSERT INTO normativi_arhivski_broj (mjesto_troska, arhivski_broj, status, aktivan) VALUES ('" +
             std::string(centre) + "', " + NumberText(number) + ", '" + status + "', 1)");
    }

    // Share is the amount of the component in one unit and loss a percentage on top: share 0.5 and
    // loss 10 at a price of 4.00 cost 0.5 x 1.1 x 4.00 = 2.20.
    void Recipe(const char* centre, int32_t version, const char* article, const char* component, double share,
                double loss) {
        RecipeLineRec r{};
        r.arhivski_broj = version;
        dbaccess::CopyKey(r.sifra_mjesta_troska, centre);
        dbaccess::CopyKey(r.sifra_artikla, article);
        dbaccess::CopyKey(r.sifra_komponente, component);
        dbaccess::CopyKey(r.naziv_komponente, (std::string("Komp ") + component).c_str());
        r.udio_komponente = share;
        r.kalo = loss;
        ASSERT_GT(Insert("normativi", kRecipeLineFields, &r), 0) << errmsg;
    }

    // A component receipt (DKP) of January, or a goods receipt (DRP) when goods is set.
    void Receipt(const char* code, double price, bool goods = false, const char* centre = "MT1") {
        // The goods flag switches the document prefix here and the table in the insert below; the
        // two must agree.
        ItemRec r{};
        dbaccess::CopyKey(r.sifra_robe, code);
        dbaccess::CopyKey(r.roba, code);
        dbaccess::CopyKey(r.broj_ulaza, goods ? "DRP240000001" : "DKP240000001");
        dbaccess::CopyKey(r.datum_promjene, "05.01.2024");
        dbaccess::CopyKey(r.sifra_mjesta_troska, centre);
        dbaccess::CopyKey(r.sifra_blagajne, "01");
        dbaccess::CopyKey(r.sif_gr, "TB");
        r.dnevnik_knjizenja = 20240105;
        r.kolicina = 100;
        r.cijena_dva = price;
        ASSERT_GT(Insert(goods ? "stavke_dokumenata" : "komponente_stavke", kItemFields, &r), 0) << errmsg;
    }

    double Real(const std::string& select) {
        const dbaccess::RowSpec spec{.name = "Real", .sql = select.c_str(), .errorText = "%s", .trace = false};
        // Starts at a value no test expects, so a failed read cannot pass for a stored amount.
        double value = -12345;
        EXPECT_EQ(dbaccess::ReadRow(spec, {sql::Out(value)}, {}, errmsg, dbaccess::NoRow::Fails), 1) << errmsg;
        return value;
    }
    double PurchaseValue(const char* number) {
        return Real(std::string("SELECT vri_nabave FROM glava_dokumenta WHERE broj_ulaza = '") + number + "'");
    }
    // The stored unit costs of the document's lines, by id.
    std::string Stored(const char* number) {
        std::string out;
        for (int32_t id : Ids(number)) {
            const std::string where = " FROM stavke_dokumenata WHERE id = " + NumberText(id);
            // Four significant digits without trailing zeros: costs 2.2 and 4 come out as "2.2 4".
            char text[40];
            StrPrintfTo(text, sizeof text, "%.4g", Real("SELECT cijena_dva" + where));
            out += std::string(out.empty() ? "" : " ") + text;
        }
        return out;
    }
    std::vector<int32_t> Ids(const char* number) {
        std::vector<int32_t> ids;
        // The order by id fixes the order in which Stored lists the costs, so expected strings can
        // be written line by line.
        const dbaccess::ReadSpec spec{"Ids", "ids_cursor",
                                      "SELECT id FROM stavke_dokumenata WHERE broj_ulaza = @p1 ORDER BY id", "%s"};
        static const sql::Field field[] = {sql::Col<&ItemRec::id>("id")};
        OwnedList read;
        EXPECT_EQ(dbaccess::ReadList<ItemRec>(spec, field, read.get(), {dbaccess::Key(number)}, errmsg), 1) << errmsg;
        for (auto* r = ListFirstAs<ItemRec>(read.get()); r != nullptr; r = ListNextAs(r)) {
            ids.push_back(r->id);
        }
        return ids;
    }

    template <class Report>
    report::testing::ReportRun Run(Report& report, gui::ScriptedHost* host = nullptr) {
        // Replaces the connection the report was constructed with, so it reads and writes the
        // database of the test.
        report.connection = &conn;
        gui::ScriptedHost own;
        // The host stays in force until Run returns. A test passes its own to script or inspect
        // dialogs; otherwise a fresh one is used.
        gui::ScopedHost scoped(host != nullptr ? *host : own);
        return report::testing::RunReport(report);
    }
};

// The texts of every page joined by "|".
inline std::string AllTexts(const report::testing::ReportRun& run) {
    // Each text is followed by a bar, so searching for "|a|b|" matches whole neighbouring texts
    // and not parts of them. The very first text has no bar before it.
    std::string out;
    for (const auto& page : run.pages) {
        for (const std::string& t : page.Texts()) {
            out += t + "|";
        }
    }
    return out;
}

}  // namespace stocktest
