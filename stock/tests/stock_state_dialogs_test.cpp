/*
 * Drives the component stock, goods stock, product cost, card print and component card dialogs
 * against a database without a user. A test stores recipes, movements and price rows, opens a
 * dialog with Begin, computes, and checks the rows in memory, the results written back to the
 * tables and the request left in g_reportRequest. Answers to pickers and yes/no questions must be
 * set on host before the call that asks for them. Failures injected through fake check that a
 * broken read or write leaves the tables as they were.
 */
#include <QLineEdit>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "common/dates.h"
#include "common/number.h"
#include "common/report_request.h"
#include "db/recipe_versions.h"
#include "stock/component_card_dlg.h"
#include "stock/stock_compute.h"
#include "stock/stock_list.h"
#include "stock/stock_state_dlg.h"
#include "stock/tests/stock_list_test.h"
#include "ui/date_entry_dialog.h"
#include "ui/format_list_ctrl.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Cost centre 2001 (kitchen, no activity) with register 01 and the active recipe version 3; the
// trade cost centres of the stock list fixture; the stock dialogs' settings for 2024.
class StockStateTest : public StockListTest {
protected:
    void SetUp() override {
        StockListTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        Exec("INSERT INTO mjesto_troska (sifra, opis, sif_ps, djelatnost, blg_dflt, blg_possible, aktivan) VALUES "
             "('2001', 'Kuhinja', 'F1', '', '01', '01 02', 1)");
        // Version 3 is what the component and product dialogs find for 2001; a cost centre without
        // such a row gives the missing recipe message.
        RecipeVersionRec v{};
        v.arhivski_broj = 3;
        dbaccess::CopyKey(v.mjesto_troska, "2001");
        v.aktivan = 1;
        Insert("normativi_arhivski_broj", kRecipeVersionFields, &v);
        // Each of the three dialogs remembers its year and cost centre in a section of its own, so
        // all the sections are filled.
        for (const char* section : {"StanjeKomp", "StanjeRobe", "ProizvodNab"}) {
            ProgramSettings().SetInt(section, "iGodina", 2024);
        }
        ProgramSettings().SetString("StanjeKomp", "m_sMtSifra", "2001");
        ProgramSettings().SetString("ProizvodNab", "m_sMtSifra", "2001");
        ProgramSettings().SetString("StanjeRobe", "m_sMtSifra", "6001");
    }
    // The loss is a percentage on top of the share: 0.25 with a loss of 4 takes 0.25 * 1.04 = 0.26
    // of the component for each unit sold. The default version is the active one from SetUp.
    void Recipe(const char* article, const char* component, double share, double loss = 0, int version = 3) {
        RecipeLineRec r{};
        r.arhivski_broj = version;
        dbaccess::CopyKey(r.sifra_mjesta_troska, "2001");
        dbaccess::CopyKey(r.sifra_artikla, article);
        dbaccess::CopyKey(r.sifra_komponente, component);
        dbaccess::CopyKey(r.naziv_komponente, (std::string("Komp ") + component).c_str());
        dbaccess::CopyKey(r.jedinica_mjere_komponente, "kg");
        r.udio_komponente = share;
        r.kalo = loss;
        Insert("normativi", kRecipeLineFields, &r);
    }
    // One movement, filled by position in braces, so the order of the fields matters to the calls
    // below. Fields left out give a plain movement of 2001 in register 01. For active, the tests
    // use -1 for a cancelled line and 100 for another that does not count.
    struct Move {
        const char* number;
        const char* code;
        double quantity;
        const char* date;  // dd.mm.yyyy; the journal number is its yyyymmdd
        double price = 0;
        const char* group = "";
        const char* mark = "";
        int32_t active = 0;
        int32_t offer = 0;
        const char* centre = "2001";
        const char* reg = "01";
    };
    // Builds the row that the three movement tables share. The date goes in twice, as text and as
    // the number DateToInt makes of it, and the two must agree. The selling price is twice the
    // purchase price, so they differ whenever a price is given.
    ItemRec LineOf(const Move& m) {
        ItemRec l{};
        dbaccess::CopyKey(l.broj_ulaza, m.number);
        dbaccess::CopyKey(l.sifra_robe, m.code);
        dbaccess::CopyKey(l.roba, "Stavka");
        dbaccess::CopyKey(l.jedinica_mjere, "kg");
        dbaccess::CopyKey(l.sifra_mjesta_troska, m.centre);
        dbaccess::CopyKey(l.sifra_blagajne, m.reg);
        dbaccess::CopyKey(l.datum_promjene, m.date);
        dbaccess::CopyKey(l.sif_gr, m.group);
        dbaccess::CopyKey(l.ima_normativ, m.mark);
        l.dnevnik_knjizenja = DateToInt(m.date);
        l.kolicina = m.quantity;
        l.cijena_dva = m.price;
        l.prodajna = m.price * 2;
        l.aktivna = m.active;
        l.grupa_ponude = m.offer;
        return l;
    }
    // LineOf writes no direction and the quantities are positive for receipts and issues alike, so
    // the prefix of the document number tells them apart: DKP and DKI add to the stock, ZAK takes
    // from it.
    void Component(const Move& m) {
        ItemRec l = LineOf(m);
        Insert("komponente_stavke", kItemFields, &l);
    }
    void Doc(const Move& m) {
        ItemRec l = LineOf(m);
        Insert("stavke_dokumenata", kItemFields, &l);
    }
    // A row with an empty kind counts as a sale, while one marked NAR is left out of the stock.
    void Daily(const Move& m, const char* kind = "") {
        ItemRec l = LineOf(m);
        dbaccess::CopyKey(l.dnevni, kind);
        Insert("dnevni_racuni", kItemFields, &l);
    }
    // The price list holds a row for each article, cost centre and register. An article of two
    // registers therefore needs two calls, and a computed result is then expected in both rows.
    void PriceRow(const char* code, const char* group, const char* centre, const char* reg = "01", double price = 10,
                  const char* mark = "") {
        ItemRec p{};
        dbaccess::CopyKey(p.sifra_robe, code);
        dbaccess::CopyKey(p.roba, (std::string("Artikl ") + code).c_str());
        dbaccess::CopyKey(p.jedinica_mjere, "kom");
        dbaccess::CopyKey(p.sif_gr, group);
        dbaccess::CopyKey(p.sifra_mjesta_troska, centre);
        dbaccess::CopyKey(p.sifra_blagajne, reg);
        dbaccess::CopyKey(p.ima_normativ, mark);
        p.prodajna = price;
        Insert("cjenici", kItemFields, &p);
    }
    template <class Dlg>
    static int RowWith(const Dlg& dlg, const std::string& text, int column) {
        for (int row = 0; row < dlg.List().ItemCount(); ++row) {
            if (TrimmedText(dlg.List().ItemText(row, column)) == text) {
                return row;
            }
        }
        return -1;
    }
    // The computation finishes in the dialog's timers, so without firing them the rows would still
    // show their old state when a test checks them.
    template <class Dlg>
    static void Compute(Dlg& dlg) {
        dlg.OnCompute();
        dlg.FirePendingTimers();
    }
    // The carry-over header of the component documents.
    DocHeaderRec CarriedHeader() {
        // Reads the header back from the table, not from the dialog, so that the tests compare
        // what was really stored.
        OwnedList list;
        const std::string sql =
            sql::SelectSql("komponente_glava", kDocHeaderFields, "WHERE broj_ulaza = 'DKI250000001'");
        const dbaccess::ReadSpec spec{"test", "test_cursor", sql.c_str(), "%s", "", ""};
        EXPECT_EQ(dbaccess::ReadList<DocHeaderRec>(spec, kDocHeaderFields, list.get(), {}, errmsg), 1) << errmsg;
        const auto* h = ListFirstAs<DocHeaderRec>(list.get());
        // Without a row the result is an empty record, so the caller's comparisons fail one by one
        // instead of reading through a null pointer.
        return h != nullptr ? *h : DocHeaderRec{};
    }
};

// Mixes movements that count with others that each miss one condition. The latter have quantities
// of 50, 70 or 100, so counting one by mistake moves the result far from the expected 14.4.
TEST_P(StockStateTest, ComponentStockCountsOnlyThePostedMovementsAndSales) {
    // P1 is sold 6 + 4 = 10 times and takes 0.26 of 101 each time, which makes 2.6. The only sale
    // of P2 is cancelled, so its 0.5 adds nothing.
    Recipe("P1", "101", 0.25, 4);
    Recipe("P2", "101", 0.5);
    Recipe("P1", "102", 1);
    // 101: 20 received, 3 used, P1 sold 10 -> 20 - 3 - 2.6.
    Component({"DKP240000001", "101", 12, "10.01.2024", 2});
    Component({"DKI240000001", "101", 8, "11.01.2024", 2});
    Component({"ZAK240000001", "101", 3, "12.01.2024"});
    Component({"DKP230000009", "101", 50, "13.01.2024", 2});   // another year's number
    Component({"DKP240000002", "101", 70, "05.01.2025", 2});   // after the period
    Doc({"ZAK240000002", "P1", 6, "12.02.2024"});
    Daily({"", "P1", 4, "13.02.2024"});
    Doc({"IRP240000001", "P1", 100, "14.02.2024", 0, "", "DA"});  // recipe mark D
    Doc({"IRI240000001", "P1", 100, "14.02.2024", 0, "TB"});      // trade group
    Doc({"GPI240000001", "P1", 100, "14.02.2024", 0, "", "", 0, 7});  // offer group 7
    Daily({"", "P1", 100, "14.02.2024"}, "NAR");
    Doc({"ZAK240000003", "P2", 100, "14.02.2024", 0, "", "", -1});  // cancelled
    // 102 receives nothing and is used by P1's ten: -10.
    CComponentStockDlg dlg;
    dlg.Begin();
    ASSERT_FALSE(dlg.IsEnded()) << ::testing::PrintToString(host.Texts());
    EXPECT_EQ(dlg.ItemText(CStockStateDlgBase::kVersion), "3");
    EXPECT_EQ(dlg.AsOfDate(), "31.12.2024");
    // Three recipe lines, but one row for each component: 101 first, then 102.
    ASSERT_EQ(dlg.List().ItemCount(), 2);
    EXPECT_EQ(TrimmedText(dlg.List().ItemText(0, 5)), "NE");
    g_reportRequest = ReportRequest{};
    // Nothing is computed yet, so the choice must end at the message.
    dlg.OnPrintChoice(1);
    EXPECT_THAT(host.Texts(), ElementsAre("Prije štampe potrebno je izvršiti izračun vrijednosti stanja !!"));

    Compute(dlg);
    EXPECT_TRUE(dlg.Computed());
    EXPECT_NEAR(dlg.Row(0).number_1, 14.4, 1e-9);
    EXPECT_NEAR(dlg.Row(1).number_1, -10, 1e-9);
    EXPECT_EQ(TrimmedText(dlg.List().ItemText(0, 6)), "14.40000");
    EXPECT_EQ(dlg.List().ItemText(1, 5), "31.12.2024");
    // The state is stored on the recipe lines of the component, and 101 is in the recipes of both
    // P1 and P2, hence two rows. The bounds leave room for rounding.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM normativi WHERE sifra_komponente = '101' AND text_1 = '31.12.2024' AND "
                    "number_1 > 14.3999 AND number_1 < 14.4001"),
              2);
    EXPECT_TRUE(dlg.IsItemShown(CStockStateDlgBase::kCarryOver)) << "a past year on 31.12. without its document";

    // Printing: the rows' date against the as-of date.
    host.Clear();
    dlg.List().SelectRow(0);
    dlg.OnPrintChoice(1);
    EXPECT_STREQ(g_reportRequest.reportCode, "250");
    EXPECT_STREQ(g_reportRequest.printMode, "A");
    EXPECT_STREQ(g_reportRequest.param[3], "3");
    EXPECT_STREQ(g_reportRequest.dateTo, "31.12.2024");
    host.Clear();
    // The rows were computed for 31.12. and keep that date, so they no longer match the field and
    // the print is refused.
    dlg.SetItemText(CStockStateDlgBase::kAsOf, "30.12.2024");
    dlg.OnPrintChoice(2);
    EXPECT_THAT(host.Texts(), ElementsAre("Datum obrade nije ispravan ??"));

    // A failed read stores nothing and says why in the rows.
    fake->Fail(sql::FakeOp::Open, "state_sums_cursor", 5);
    Compute(dlg);
    EXPECT_EQ(dlg.List().ItemText(0, 5), "Error reading zaključno stanje !!");
    // Both lines still hold the 14.4 of the earlier run: the failed one neither cleared nor
    // replaced it.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM normativi WHERE sifra_komponente = '101' AND text_1 = '31.12.2024' AND "
                    "number_1 > 14.3999 AND number_1 < 14.4001"),
              2);
}

// A bakery's firm has 4001 and the trade cost centre 6003, none of the remembered codes: each
// dialog opens on the firm's first cost centre of its activity.
TEST_P(StockStateTest, ARememberedCostCentreOfNoFirmOpensOnTheFirmsFirst) {
    // The settings still name 2001 and 6001, which belong to F1. Switching the registry to F2 is
    // what leaves them without a match.
    Exec("INSERT INTO mjesto_troska (sifra, opis, sif_ps, djelatnost, blg_dflt, blg_possible, aktivan) VALUES "
         "('4001', 'Pekara', 'F2', '', '03', '03', 1), ('6003', 'Prodavaonica', 'F2', 'T', '03', '03', 1)");
    StrCopyBounded(g_registrySettings.FirSifra, "F2");
    CComponentStockDlg components;
    CGoodsStockDlg goods;
    CProductCostDlg products;
    // The goods dialog takes a cost centre of activity T and the two recipe dialogs one without
    // it, so the same firm gives two different first cost centres.
    const struct {
        CStockStateDlgBase* dlg;
        const char* name;
        const char* code;
        const char* caption;
    } cases[] = {
        {&components, "component stock", "4001", "Pekara"},
        {&goods, "goods stock", "6003", "Prodavaonica"},
        {&products, "product cost", "4001", "Pekara"},
    };
    for (const auto& c : cases) {
        host.Clear();
        c.dlg->Begin();
        EXPECT_FALSE(c.dlg->IsEnded()) << c.name;
        EXPECT_STREQ(c.dlg->CostCentre(), c.code) << c.name;
        EXPECT_EQ(c.dlg->ItemText(CStockStateDlgBase::kCostCentreCode), c.code) << c.name;
        EXPECT_EQ(c.dlg->ItemText(CStockStateDlgBase::kCostCentreCaption), c.caption) << c.name;
        // Messages may appear here, as 4001 has no recipe version; the check is only that none of
        // them is blank.
        for (const std::string& text : host.Texts()) {
            EXPECT_NE(text, "") << c.name << ": an empty message box";
        }
    }
}

// A cost centre without a recipe is no failed read: each way to it says so once, in the dialog's
// words. A read that does fail is told with the database's answer.
TEST_P(StockStateTest, ACostCentreWithoutARecipeIsToldOnceAndAFailedReadWithItsError) {
    // This 4001 belongs to F1, so it is a valid choice for the dialogs; what it lacks is a row
    // among the recipe versions.
    Exec("INSERT INTO mjesto_troska (sifra, opis, sif_ps, djelatnost, blg_dflt, blg_possible, aktivan) VALUES "
         "('4001', 'Pekara', 'F1', '', '01', '01', 1)");
    const std::string noRecipe = "Ne postojeći ID normativa ??";
    for (const char* section : {"StanjeKomp", "ProizvodNab"}) {
        ProgramSettings().SetString(section, "m_sMtSifra", "4001");
    }
    CComponentStockDlg components;
    CProductCostDlg products;
    // The list's type is spelled out because pointers to two different dialog classes do not give
    // a common one by themselves.
    for (CStockStateDlgBase* dlg : std::initializer_list<CStockStateDlgBase*>{&components, &products}) {
        host.Clear();
        dlg->Begin();
        EXPECT_STREQ(dlg->CostCentre(), "4001");
        EXPECT_THAT(host.Texts(), ElementsAre(noRecipe));
        // On opening, the dialog stays on the cost centre without a recipe and marks the version
        // field; a pick, below, is turned down instead.
        EXPECT_EQ(dlg->ItemText(CStockStateDlgBase::kVersion), "* Error *");
    }

    // Picked from 2001, which has version 3: the dialog stays on 2001.
    ProgramSettings().SetString("StanjeKomp", "m_sMtSifra", "2001");
    CComponentStockDlg picking;
    picking.Begin();
    host.Clear();
    CostCentrePicked("4001");
    picking.OnPickCostCentre();
    EXPECT_THAT(host.Texts(), ElementsAre(noRecipe));
    EXPECT_STREQ(picking.CostCentre(), "2001");
    EXPECT_EQ(picking.Version(), 3);

    host.Clear();
    // The same pick again, but now the query for the recipe version fails. The handler set above
    // still answers the picker with 4001, as the message shows.
    fake->Fail(sql::FakeOp::Execute, "normativi_arhivski_broj");
    picking.OnPickCostCentre();
    ASSERT_EQ(host.Texts().size(), 1U);
    // Only the place and the cost centre are compared, since the rest of the text comes from the
    // database and may differ between engines.
    EXPECT_THAT(host.Texts()[0], HasSubstr("QDbGetIfMtActiv (QDbNormId ?), MT=4001"));
    EXPECT_STREQ(picking.CostCentre(), "2001");
}

TEST_P(StockStateTest, ComponentListStopsAt51ButComputesAllAndTheYearIsClamped) {
    // Makes the components 501 to 560 in one statement, each in the recipe of P1 with a share of
    // 1.
    Exec("INSERT INTO normativi (arhivski_broj, sifra_mjesta_troska, sifra_artikla, sifra_komponente, "
         "naziv_komponente, udio_komponente) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
         "60) SELECT 3, '2001', 'P1', CAST(500 + i AS TEXT), 'K', 1 FROM n");
    CComponentStockDlg dlg;
    dlg.Begin();
    // 51 components and, at index 51, a row that says the list was cut.
    ASSERT_EQ(dlg.List().ItemCount(), 52);
    EXPECT_EQ(dlg.List().ItemText(51, 0), "<break>");
    Compute(dlg);
    // The computation has to reach every component, so afterwards the list is whole and the break
    // row is gone: 60 rows and 60 stored dates.
    EXPECT_EQ(dlg.List().ItemCount(), 60);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM normativi WHERE text_1 = '31.12.2024'"), 60);

    // 1999 is raised to 2000 and 2040 lowered to 2036, while 2023 passes unchanged. 2023 must come
    // last, because the as-of date and the saved setting below are checked against the year the
    // loop leaves behind.
    for (const auto& [typed, year] : {std::pair{"1999", 2000}, std::pair{"2040", 2036}, std::pair{"2023", 2023}}) {
        dlg.SetItemText(CStockStateDlgBase::kYear, typed);
        dlg.OnYearKillFocus();
        EXPECT_EQ(dlg.Year(), year) << typed;
        EXPECT_EQ(dlg.ItemText(CStockStateDlgBase::kYear), NumberText(year));
    }
    EXPECT_EQ(dlg.AsOfDate(), "31.12.2023");
    EXPECT_EQ(ProgramSettings().GetInt("StanjeKomp", "iGodina", 0), 2023);
}

// One dialog goes through a colliding, a failing, a declined and two successful carry-overs in
// turn, so each part has to clear from the tables whatever the one before it left there.
TEST_P(StockStateTest, ComponentCarryOverWritesTheOpeningDocumentOrNothing) {
    Recipe("P1", "101", 1);
    Recipe("P1", "102", 1);
    Recipe("P1", "103", 1);
    // 101 ends at 10 + 5 = 15. Its newest receipt is the one at 3.5, so that is the price to be
    // carried, not the 2.5 of the first.
    Component({"DKP240000001", "101", 10, "10.03.2024", 2.5});
    Component({"DKP240000002", "101", 5, "20.03.2024", 3.5});
    Component({"ZAK240000001", "102", 4, "12.01.2024"});  // -4, no receipt
    Component({"DKP240000003", "103", 1, "12.01.2024", 1});
    Component({"ZAK240000002", "103", 1, "13.01.2024"});  // 0: no line
    CComponentStockDlg dlg;
    dlg.Begin();
    Compute(dlg);
    ASSERT_TRUE(dlg.IsItemShown(CStockStateDlgBase::kCarryOver));

    // Another client writes the number meanwhile: the carry-over fails whole.
    Exec("INSERT INTO komponente_glava (sifra_mjesta_troska, broj_ulaza) VALUES ('2001', 'DKI250000001')");
    // The question is answered from a queue, so the answer has to be put in before OnCarryOver
    // asks.
    host.QueueYesNo(true);
    dlg.OnCarryOver();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM komponente_stavke WHERE broj_ulaza = 'DKI250000001'"), 0);
    // The button goes after the failed attempt; the computation run once the header is deleted
    // brings it back.
    EXPECT_FALSE(dlg.IsItemShown(CStockStateDlgBase::kCarryOver));
    Exec("DELETE FROM komponente_glava");

    // A failing line rolls the header back.
    Compute(dlg);
    ASSERT_TRUE(dlg.IsItemShown(CStockStateDlgBase::kCarryOver));
    // The failure strikes among the lines, when the header is already written. Both tables are
    // counted afterwards, since no part of the document may remain.
    fake->FailAfter(sql::FakeOp::Execute, "INSERT INTO komponente_stavke", 1);
    host.QueueYesNo(true);
    dlg.OnCarryOver();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM komponente_glava"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM komponente_stavke WHERE broj_ulaza = 'DKI250000001'"), 0);

    // A list narrowed after the computation carries only its rows; the answer No writes nothing.
    host.QueueYesNo(false);
    dlg.OnCarryOver();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM komponente_glava"), 0);
    // Changing the search text reads the list again: 10 matches 101, 102 and 103, while 102
    // matches only itself.
    dlg.SetItemText(CStockStateDlgBase::kSearch, "10");
    ASSERT_EQ(dlg.List().ItemCount(), 3);
    dlg.SetItemText(CStockStateDlgBase::kSearch, "102");
    ASSERT_EQ(dlg.List().ItemCount(), 1);
    // No computation has run since the list was narrowed, so the -4 comes from the recipe line
    // where the last one stored it.
    EXPECT_EQ(dlg.Row(0).number_1, -4) << "the read state of the row";
    host.QueueYesNo(true);
    dlg.OnCarryOver();
    const DocHeaderRec h = CarriedHeader();
    EXPECT_STREQ(h.naziv_partnera, "INVENTURA");
    EXPECT_STREQ(h.sifra_partnera, "SVI");
    EXPECT_STREQ(h.tip_racuna, "INT");
    EXPECT_STREQ(h.datum_racuna, "01.01.2025");
    // The opening document belongs to the first day of the year after the computed one, in the
    // journal number as well as in the date text.
    EXPECT_EQ(h.dnevnik, 20250101);
    EXPECT_STREQ(h.broj_dostavnice, "PRIJENOS STANJA IZ 2024 GODINE");
    // 102 was only issued, so there is no receipt to copy from and the article name says so
    // instead; the negative quantity is carried all the same. The position counts within the
    // document: 102 is second in the full list but gets 1 here.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM komponente_stavke WHERE broj_ulaza = 'DKI250000001' AND sifra_robe = '102' "
                    "AND kolicina = -4 AND roba = 'Error, ulaz nije nađen!!' AND prioritet_popusta = 1 AND "
                    "dnevnik_knjizenja = 20250101"),
              1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM komponente_stavke WHERE broj_ulaza = 'DKI250000001'"), 1);

    // The whole list: the newest receipt is the template; the existing document hides the button.
    Exec("DELETE FROM komponente_glava");
    // The lines have to go too, or the 102 carried before would be counted together with the new
    // ones.
    Exec("DELETE FROM komponente_stavke WHERE broj_ulaza = 'DKI250000001'");
    dlg.SetItemText(CStockStateDlgBase::kSearch, "");
    Compute(dlg);
    host.QueueYesNo(true);
    dlg.OnCarryOver();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM komponente_stavke WHERE broj_ulaza = 'DKI250000001' AND sifra_robe = '101' "
                    "AND kolicina = 15 AND cijena_dva = 3.5"),
              1);
    // These are 101 and 102; 103 came to 1 - 1 = 0 and gets no line.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM komponente_stavke WHERE broj_ulaza = 'DKI250000001'"), 2);
    // The document now exists, so the button is hidden although the year and the date would allow
    // it.
    Compute(dlg);
    EXPECT_FALSE(dlg.IsItemShown(CStockStateDlgBase::kCarryOver));
    // With the document gone, the date alone is left as the reason for hiding the button.
    Exec("DELETE FROM komponente_glava");
    dlg.SetItemText(CStockStateDlgBase::kAsOf, "30.12.2024");
    Compute(dlg);
    EXPECT_FALSE(dlg.IsItemShown(CStockStateDlgBase::kCarryOver)) << "not the year's last day";
}

TEST_P(StockStateTest, GoodsStockTheLastPurchaseAndTheCarryOver) {
    // 301 has a price row in two registers but is to be listed once, and 303 is in the service
    // group, so the dialog shows two rows: 301 and 302.
    PriceRow("301", "TB", "6001");
    PriceRow("301", "TB", "6001", "02");
    PriceRow("302", "TB", "6001");
    PriceRow("303", "TU", "6001");
    // A Move defaults to 2001, so each movement here has to name the trade cost centre itself.
    const char* c = "6001";
    Doc({"DRP240000001", "301", 100, "10.01.2024", 4, "TB", "", 0, 0, c});
    Doc({"ZAK240000001", "301", 30, "11.01.2024", 0, "TB", "", 0, 0, c});
    Daily({"", "301", 5, "12.01.2024", 0, "TB", "", 0, 0, c});
    Doc({"ZAK240000002", "301", 7, "11.01.2024", 0, "TB", "DA", 0, 0, c});   // recipe mark
    Doc({"ZAK240000003", "301", 7, "11.01.2024", 0, "TB", "", 100, 0, c});   // aktivna 100
    Doc({"ZAK240000004", "301", 7, "11.01.2024", 0, "TU", "", 0, 0, c});     // service
    Doc({"DRP250000001", "301", 1, "05.01.2025", 9, "TB", "", 0, 0, c});     // after the date
    Doc({"DRP230000001", "302", 2, "05.06.2023", 6, "TB", "", 0, 0, c});     // an earlier year's purchase
    Doc({"ZAK240000005", "302", 2, "05.06.2024", 0, "TB", "", 0, 0, c});
    CGoodsStockDlg dlg;
    dlg.Begin();
    ASSERT_FALSE(dlg.IsEnded()) << ::testing::PrintToString(host.Texts());
    ASSERT_EQ(dlg.List().ItemCount(), 2);
    Compute(dlg);
    // 100 received - 30 issued - 5 in the daily table = 65. The three issues of 7 each have one
    // field that keeps them out, and the receipt of 2025 comes too late.
    EXPECT_EQ(dlg.Row(0).ulazna_kolicina, 65);
    // The last purchase is sought up to the as-of date, so the receipt of 05.01.2025 at 9 is
    // passed over and the one at 4 is shown.
    EXPECT_STREQ(dlg.Row(0).broj_ulaza, "DRP240000001");
    EXPECT_EQ(TrimmedText(dlg.List().ItemText(0, 4)), "4.00000");
    // The search for the last purchase reaches into earlier years: 302 shows its 2023 receipt at
    // 6, although the carry-over below finds no receipt of 2024 for it.
    EXPECT_STREQ(dlg.Row(1).broj_ulaza, "DRP230000001");
    EXPECT_EQ(dlg.Row(1).cijena_dva, 6);
    // The price rows of both registers get the same quantity and date.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM cjenici WHERE sifra_robe = '301' AND ulazna_kolicina = 65 AND "
                    "opis_sif_nom = '31.12.2024'"),
              2);
    // 302 has no receipt of 2024: its line is named for the missing receipt.
    ASSERT_TRUE(dlg.IsItemShown(CStockStateDlgBase::kCarryOver));
    host.QueueYesNo(true);
    dlg.OnCarryOver();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM glava_dokumenta WHERE broj_ulaza = 'DRI250000001' AND naziv_partnera = "
                    "'INVENTURA'"),
              1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM stavke_dokumenata WHERE broj_ulaza = 'DRI250000001' AND sifra_robe = '301' "
                    "AND kolicina = 65 AND cijena_dva = 4"),
              1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM stavke_dokumenata WHERE broj_ulaza = 'DRI250000001' AND sifra_robe = '302' "
                    "AND roba = 'Error, ulaz nije nađen!!'"),
              1);

    // A failed movement read: no state stored, no purchase, printing refused.
    CGoodsStockDlg again;
    again.Begin();
    fake->Fail(sql::FakeOp::Open, "state_sums_cursor", 5);
    Compute(again);
    EXPECT_EQ(again.List().ItemText(0, 10), "Error reading stanje trgovačke robe !!");
    EXPECT_STREQ(again.Row(0).broj_ulaza, "");
    EXPECT_FALSE(again.Computed());
    host.Clear();
    // A failed computation counts as none, so the print is refused with the same message as before
    // a first run.
    again.OnPrintChoice(8);
    EXPECT_THAT(host.Texts(), ElementsAre("Prije štampe potrebno je izvršiti izračun vrijednosti stanja !!"));
}

TEST_P(StockStateTest, ProductCostFromTheRecipeStoredPerRegister) {
    PriceRow("P1", "2_", "2001", "01", 2.2);
    PriceRow("P1", "2_", "2001", "02", 2.2);
    PriceRow("P2", "2_", "2001");
    PriceRow("P3", "2_", "2001");
    PriceRow("T1", "TB", "2001");
    // With 10 percent loss and the newest price of 201, P1 costs 0.2 * 1.1 * 5 = 1.1.
    Recipe("P1", "201", 0.2, 10);
    Recipe("P3", "201", 1);
    Recipe("P3", "209", 1);
    // Of the two receipts the later one, at 5, sets the price; an average would give 4.5.
    // Component 209 has no receipt at all.
    Component({"DKP240000001", "201", 1, "10.01.2024", 4});
    Component({"DKP240000002", "201", 1, "10.02.2024", 5});
    CProductCostDlg dlg;
    dlg.Begin();
    ASSERT_FALSE(dlg.IsEnded()) << ::testing::PrintToString(host.Texts());
    // P1 is listed once for each register, followed by P2 and P3. T1 is in the trade group and
    // stays out.
    ASSERT_EQ(dlg.List().ItemCount(), 4);
    dlg.OnPrintChoice(0);
    EXPECT_THAT(host.Texts(), ElementsAre("Prije štampe potrebno je izvršiti izračun cijene proizvoda !!"));
    Compute(dlg);
    EXPECT_NEAR(dlg.Row(0).tecaj_valute_dva, 1.1, 1e-9);
    EXPECT_STREQ(dlg.Row(0).opis_popusta, "ok");
    // The margin is taken on the cost: (2.2 - 1.1) / 1.1 is 100 percent.
    EXPECT_NEAR(dlg.Row(0).marza, 100, 1e-9);
    // Row 2 is P2, as row 1 is the second register of P1. Without a recipe the cost is 0 and the
    // remark gives the reason.
    EXPECT_STREQ(dlg.Row(2).opis_popusta, "Nema normativ ?");
    EXPECT_EQ(dlg.Row(2).tecaj_valute_dva, 0);
    // A component without a receipt is named in the remark but does not stop the sum, so P3 keeps
    // 1 * 5 for 201. Such a cost is only partial and must be read together with its remark.
    EXPECT_STREQ(dlg.Row(3).opis_popusta, "Error 209,");
    EXPECT_EQ(dlg.Row(3).tecaj_valute_dva, 5);
    EXPECT_EQ(TrimmedText(dlg.List().ItemText(0, 5)), "1.10000");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM cjenici WHERE sifra_robe = 'P1' AND knjizio_arhiva = '31.12.2024' AND "
                    "tecaj_valute_dva > 1.0999 AND tecaj_valute_dva < 1.1001"),
              2);
    dlg.List().SelectRow(0);
    dlg.OnPrintChoice(1);
    EXPECT_STREQ(g_reportRequest.reportCode, "400");

    // A failed read changes and stores nothing.
    Exec("UPDATE cjenici SET knjizio_arhiva = ''");
    fake->Fail(sql::FakeOp::Open, "lst_komp_cursor", 5);
    Compute(dlg);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM cjenici WHERE knjizio_arhiva <> ''"), 0);
}

TEST_P(StockStateTest, CardPrintChoosesItsKindAndClipsThePeriod) {
    PriceRow("301", "TB", "6001");
    PriceRow("401", "TU", "6001");
    PriceRow("501", "2_", "6001");
    // The kind decides the title and the group prefix. The price rows hold one article of each
    // group, so each dialog must list exactly its own.
    const struct {
        int kind;
        const char* title;
        const char* prefix;
        const char* code;
    } kinds[] = {{4, "Artikli trgovačke robe", "TB", "301"}, {5, "Artikli gotovog proizvoda", "2_", "501"},
                 {6, "Artikli usluge", "TU", "401"}};
    for (const auto& k : kinds) {
        CStockCardPrintDlg dlg;
        // Kind, year and cost centre are plain members that have to be filled before Begin, which
        // builds the title and the list for them.
        dlg.m_nKind = k.kind;
        dlg.m_nYear = 2024;
        StrCopyBounded(dlg.m_szMt, "6001");
        dlg.Begin();
        EXPECT_EQ(dlg.Title(), k.title);
        EXPECT_EQ(dlg.GroupPrefix(), k.prefix);
        ASSERT_EQ(dlg.List().ItemCount(), 1) << k.kind;
        EXPECT_EQ(dlg.List().ItemText(0, 1), k.code);
        dlg.List().SelectRow(0);
        // Emptied in each round, so that a request left by the round before cannot pass for one
        // written by entry 3.
        g_reportRequest = ReportRequest{};
        dlg.OnPrintChoice(3);
        EXPECT_STREQ(g_reportRequest.reportCode, "") << "entry 3 writes nothing";
        dlg.OnPrintChoice(6);
        EXPECT_STREQ(g_reportRequest.reportCode, "50082");
        EXPECT_STREQ(g_reportRequest.param[1], k.code);
        EXPECT_STREQ(g_reportRequest.param[4], k.prefix);
    }
    CStockCardPrintDlg dlg;
    dlg.m_nKind = 4;
    dlg.m_nYear = 2024;
    StrCopyBounded(dlg.m_szMt, "6001");
    dlg.Begin();
    // Both dates lie outside 2024, so OnPeriod must pull each of them to the nearest end of the
    // dialog's year.
    host.OnDialog<CDateDlg>([](CDateDlg& d) {
        StrCopyBounded(d.dateFrom, "15.12.2023");
        StrCopyBounded(d.dateTo, "10.01.2025");
        d.EndDialog(1);
    });
    dlg.OnPeriod();
    EXPECT_EQ(dlg.ItemText(CStockStateDlgBase::kPeriodFrom), "01.01.2024");
    EXPECT_EQ(dlg.ItemText(CStockStateDlgBase::kPeriodTo), "31.12.2024");
}

TEST_P(StockStateTest, ComponentCardRunningValuesAndPeriod) {
    // 10 at 2 and 10 at 4 make 20 worth 60, an average of 3. Issuing 5 at that average leaves 15
    // worth 45, and issuing 20 more leaves -5.
    Component({"DKP240000001", "101", 10, "10.01.2024", 2});
    Component({"DKP240000002", "101", 10, "20.01.2024", 4});
    Component({"ZAK240000001", "101", 5, "01.02.2024", 0, "", "", 0, 0, "2001", "05"});
    Component({"ZAK240000002", "101", 20, "02.05.2024"});
    Component({"DKP240000003", "101", 10, "03.05.2024", 7});  // at -5: takes its price
    Component({"DKP240000004", "101", 1, "20.07.2024", 1});
    // Both cards of this test get the same component, year, cost centre and registers, so the open
    // document added later is what explains their different last dates.
    auto open = [&](CComponentCardDlg& card) {
        card.m_nYear = 2024;
        StrCopyBounded(card.m_szMt, "2001");
        StrCopyBounded(card.m_szCode, "101");
        card.m_sName = "Brašno";
        StrCopyBounded(card.m_szRegisters, "01 02");
        card.Begin();
    };
    CComponentCardDlg card;
    open(card);
    EXPECT_EQ(card.LastAllowedDate(), "31.12.2024");
    // Until OnShow has run the card has no values, so the double click gives only the message and
    // writes no request.
    card.OnDoubleClick(0, CComponentCardDlg::kCodeColumn);
    EXPECT_THAT(host.Texts(), ElementsAre("Potrebno je napraviti izračun vrijednosti !!"));
    card.OnShow();
    ASSERT_EQ(card.List().ItemCount(), 6);
    EXPECT_EQ(TrimmedText(card.List().ItemText(1, 9)), "3.00");
    EXPECT_EQ(TrimmedText(card.List().ItemText(2, 7)), "3.00");
    EXPECT_EQ(TrimmedText(card.List().ItemText(2, 8)), "15.000");
    EXPECT_EQ(TrimmedText(card.List().ItemText(2, 10)), "45.00");
    // Register 05 is not among the card's 01 and 02, yet its issue is part of the running stock
    // and the text names the register.
    EXPECT_EQ(card.List().ItemText(2, 11), "Izlaz (05)");
    // The stock stood at -5 before this receipt, so the average starts again from the receipt's 7
    // instead of mixing in the old 3.
    EXPECT_EQ(TrimmedText(card.List().ItemText(4, 9)), "7.00");

    g_reportRequest = ReportRequest{};
    card.OnPrintChoice(1);
    EXPECT_STREQ(g_reportRequest.reportCode, "450");
    EXPECT_STREQ(g_reportRequest.key1, "101");
    // No period was chosen, so the request covers the whole year, with both ends written as
    // yyyymmdd.
    EXPECT_STREQ(g_reportRequest.param[1], "20240101");
    EXPECT_STREQ(g_reportRequest.param[3], "20241231");
    EXPECT_STREQ(g_reportRequest.finalFlag, "T");
    card.OnPrintChoice(2);
    EXPECT_STREQ(g_reportRequest.reportCode, "451");
    host.Clear();

    // From May: the first row carries January to April; the totals count the rows shown.
    host.OnDialog<CDateDlg>([](CDateDlg& d) {
        StrCopyBounded(d.dateFrom, "01.05.2024");
        StrCopyBounded(d.dateTo, "30.06.2024");
        d.EndDialog(1);
    });
    card.OnPeriod();
    card.OnShow();
    ASSERT_EQ(card.List().ItemCount(), 2);
    // Column 8 is the running stock: 15 left from before May - 20 = -5. The receipt of 20.07. lies
    // after the period and gives no row.
    EXPECT_EQ(TrimmedText(card.List().ItemText(0, 8)), "-5.000");
    EXPECT_EQ(TrimmedText(card.ItemText(CComponentCardDlg::kReceived)), "10.000");
    EXPECT_EQ(TrimmedText(card.ItemText(CComponentCardDlg::kUsed)), "20.000");
    // After the last row shown the stock is -5 + 10 = 5, and 5 * 7 = 35.
    EXPECT_EQ(TrimmedText(card.ItemText(CComponentCardDlg::kValue)), "35.00");

    // The double click writes the request and empties the card.
    card.OnDoubleClick(0, CComponentCardDlg::kCodeColumn);
    EXPECT_STREQ(g_reportRequest.programCode, "str");
    EXPECT_STREQ(g_reportRequest.reportCode, "1");
    EXPECT_STREQ(g_reportRequest.param[5], "10.000");
    EXPECT_EQ(card.List().ItemCount(), 0);

    // An unposted register document of 15.03. ends the card on 14.03.
    DocHeaderRec open1 = dbtest::MakeHeader({"ZAK240000009", "15.03.2024", "", "", "01", "2001"});
    open1.dnevnik = 20240315;
    ASSERT_GT(Insert("glava_dokumenta", kDocHeaderFields, &open1), 0) << errmsg;
    Exec("INSERT INTO komunikacije (sifra_blagajne, opis_blagajne) VALUES ('01', 'Kasa')");
    CComponentCardDlg cut;
    open(cut);
    EXPECT_EQ(cut.ItemText(CComponentCardDlg::kFirstOpen), "Prva ne proknjižena: 15.03.2024 / 01 / ZAK240000009 -> ");
    EXPECT_EQ(cut.LastAllowedDate(), "14.03.2024");
    host.OnDialog<CDateDlg>([](CDateDlg& d) {
        StrCopyBounded(d.dateFrom, "01.01.2024");
        StrCopyBounded(d.dateTo, "30.06.2024");
        d.EndDialog(1);
    });
    // The chosen end of 30.06. lies within the year, so it is the open document that cuts it back
    // to 14.03.
    cut.OnPeriod();
    EXPECT_EQ(cut.ItemText(CComponentCardDlg::kTo), "14.03.2024");
}

// Each test above runs once for every engine that Engines() returns, with the engine's name in the
// test's name, so the SQL written out in the tests has to work on all of them.
INSTANTIATE_TEST_SUITE_P(Engines, StockStateTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
