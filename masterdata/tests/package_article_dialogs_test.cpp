/*
 * Drives the package article dialog and its edit dialog through scripted sessions, once per SQL
 * engine, on a database session whose statements can be made to fail on demand. The fixture seeds
 * articles, packages and components; a test then hands the dialog host a handler for a dialog
 * class, which runs when such a dialog opens. A handler must therefore be registered before the
 * button press that opens its dialog. Results are checked in the lists while the dialog is open,
 * in the message texts the host collected, and in the tables read back afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/db_access.h"
#include "db/packages.h"
#include "db/price_lists.h"
#include "masterdata/package_article_dialogs.h"
#include "masterdata/price_list_dialogs.h"
#include "masterdata/tests/masterdata_test.h"
#include "platform/sql/fake_session.h"

namespace {

using Ids = CPackageArticleDlg::ControlId;
using Edit = CPackageEditDlg::ControlId;

class PackageDialogsTest : public MasterDataTest {
protected:
    void SetUp() override {
        MasterDataTest::SetUp();
        // The inserts below need a session, so seeding stops when the base set-up has left none.
        if (session == nullptr) {
            return;
        }
        ASSERT_EQ(SqlExec("INSERT INTO komunikacije (sifra_blagajne, sifra_ps) VALUES ('01', '1')"), 0) << SqlErrorText;
        // The last argument decides the role of an article: "DA" marks a package, "NE" an article
        // that may be a component. P1 starts at 12.00 although its two components add up to 12.50,
        // so a recalculation is visible in the price.
        AddArticle("P1", "Menu", 12.00, "DA");
        AddArticle("P2", "Menu dva", 7.00, "DA");
        AddArticle("C1", "Juha", 5.00, "NE");
        AddArticle("C2", "Kruh", 2.50, "NE");
        AddArticle("C3", "Sok", 3.00, "NE");
        AddPackage("1", "P1", "Menu");
        AddPackage("2", "P2", "Menu dva");
        // The price given here belongs to the component and is the one that counts in the total.
        // Juha costs 5.00 in the price list but 10.00 inside package 1, and the expected sums use
        // 10.00.
        AddComponent("1", "C1", "Juha", 1, 10.00);
        AddComponent("1", "C2", "Kruh", 1, 2.50);
    }
    void AddArticle(const char* code, const char* name, double price, const char* package) {
        ItemRec rec{};
        StrCopyBounded(rec.sifra_robe, code);
        StrCopyBounded(rec.roba, name);
        StrCopyBounded(rec.sifra_blagajne, "01");
        StrCopyBounded(rec.sif_gr, "T01");
        StrCopyBounded(rec.ima_normativ, package);
        rec.prodajna = price;
        rec.aktivna = 1;
        // ASSERT needs a function returning void and leaves just this helper, not the calling
        // test. The reading helpers below return a value and so use EXPECT instead.
        ASSERT_EQ(QDbSaveZukCjenik(&conn, &rec, 1, errmsg), 1) << errmsg;
    }
    void AddPackage(const char* id, const char* code, const char* name) {
        PackageArticleRec rec{};
        StrCopyBounded(rec.id, id);
        StrCopyBounded(rec.sifra_blagajne, "01");
        StrCopyBounded(rec.sifra, code);
        StrCopyBounded(rec.naziv, name);
        StrCopyBounded(rec.aktivan, "DA");
        ASSERT_EQ(QDbSavePakArtikli(&conn, &rec, errmsg), 1) << errmsg;
    }
    void AddComponent(const char* package, const char* code, const char* name, double quantity, double price) {
        PackageComponentRec rec{};
        StrCopyBounded(rec.id_paketni_art, package);
        StrCopyBounded(rec.sifra_blagajne, "01");
        StrCopyBounded(rec.sifra, code);
        StrCopyBounded(rec.naziv, name);
        rec.kolicina = quantity;
        rec.cijena = price;
        ASSERT_EQ(QDbSavePakArtSast(&conn, &rec, errmsg), 1) << errmsg;
    }
    double ListPrice(const char* code) {
        // Starts at -1, which no seeded price equals, so a query that delivers nothing cannot pass
        // for a real price.
        double price = -1;
        const sql::HostVar in[] = {dbaccess::Key(code)};
        EXPECT_EQ(SqlExec("SELECT prodajna FROM cjenici WHERE sifra_robe = @p1", sql::Params(in),
                          dbaccess::HostList{sql::Out(price)}),
                  0)
            << SqlErrorText;
        return price;
    }
    // Reads one integer of any meaning from a complete SQL text; ArticleId uses it for an id as
    // well as the tests for row counts. The -1 start value again keeps a failed read apart from a
    // count of zero.
    int32_t Count(const std::string& sql) {
        int32_t count = -1;
        EXPECT_EQ(SqlExec(sql, dbaccess::HostList{}, dbaccess::HostList{sql::Out(count)}), 0) << SqlErrorText;
        return count;
    }
    int32_t ArticleId(const char* code) {
        return Count(std::string("SELECT id FROM cjenici WHERE sifra_robe = '") + code + "'");
    }
    // Selects the row and then raises the click signal itself. The signal matters: the dialog
    // recalculates a clicked package on it, and the list clicked last decides whether New, Edit
    // and Delete work on packages or on components.
    static void Click(gui::ListControl& list, int row) {
        list.SelectRow(row);
        emit list.itemClicked(list.topLevelItem(row), 0);
    }
    // The trade price list as a picker choosing the article with that code.
    void TradePickerChooses(const char* code) {
        // The id is read at registration, so the article must already be in the price list. The
        // handler keeps the bare code pointer until the picker opens, which is why callers pass
        // string literals. A later call replaces the choice for the next opening.
        const int32_t id = ArticleId(code);
        host.OnDialog<CTradePriceListDlg>([id, code](CTradePriceListDlg& picker) {
            picker.m_nResultId = id;
            StrCopyBounded(picker.m_szArticleCode, code);
            picker.EndDialog(1);
        });
    }
};

// Opening the dialog only flags problems, and clicking a package reprices it. Package 1 goes from
// 12.00 to 13.00: 10.00 for Juha, 2.50 for Kruh and 2 x 0.25 for Sok, without the 100.00 of the
// component that is itself a package. The stale component name is also replaced by the one from
// the price list.
TEST_P(PackageDialogsTest, AClickPricesThePackageFromItsValidComponentsOnly) {
    AddComponent("1", "P2", "Menu dva", 1, 100.00);  // a package is no component
    AddComponent("1", "C3", "Old name", 2, 0.25);     // renamed after the price list
    AddPackage("3", "XX", "Gone");
    host.OnDialog<CPackageArticleDlg>([&](CPackageArticleDlg& dlg) {
        gui::ListControl& packages = dlg.Packages();
        ASSERT_EQ(packages.ItemCount(), 3);
        EXPECT_EQ(dlg.SelectedId(), "1");
        EXPECT_EQ(Column(packages, 4), (std::vector<std::string>{"", "", "Nije u cjeniku"}));
        EXPECT_EQ(packages.ItemImage(2), 1);
        EXPECT_EQ(packages.ItemText(0, 1), "       12.00");
        const gui::ListControl& parts = dlg.Components();
        ASSERT_EQ(parts.ItemCount(), 4);
        // Component rows are looked up by their code in column 2, so the checks do not depend on
        // the order in which the list shows them.
        const int package = RowOf(parts, 2, "P2");
        EXPECT_EQ(parts.ItemText(package, 1), "ERROR paketni artikal ne može biti sastav ?");
        EXPECT_EQ(parts.ItemImage(package), 1);
        EXPECT_EQ(parts.ItemText(RowOf(parts, 2, "C3"), 1), "UPDATE");
        EXPECT_EQ(parts.ItemText(RowOf(parts, 2, "C3"), 3), "Sok");

        Click(packages, 0);  // 10.00 + 2.50 + 0.50; the package component does not count
        EXPECT_EQ(packages.ItemText(0, 1), "       13.00");
        Click(packages, 1);  // no components: the price stays
        EXPECT_EQ(dlg.Components().ItemCount(), 0);
        EXPECT_EQ(packages.ItemText(1, 1), "        7.00");
        dlg.PressButton(gui::IDCANCEL);
    });
    CPackageArticleDlg dlg;
    EXPECT_EQ(dlg.DoModal(), 0);
    // A click reports nothing in a message box: the problems are visible in the rows alone.
    // Refreshing all packages is what turns them into messages.
    EXPECT_EQ(host.Texts(), std::vector<std::string>{});
    EXPECT_DOUBLE_EQ(ListPrice("P1"), 13.00);
    EXPECT_DOUBLE_EQ(ListPrice("P2"), 7.00);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM paketni_art_sast WHERE naziv = 'Sok'"), 1);
}

// Refreshing all packages goes on after a problem or a failed write, so one package cannot hold up
// the others. Two runs are made: in the first the price write for package 1 fails, in the second
// it succeeds.
TEST_P(PackageDialogsTest, RefreshAllUsesTheSameTotalAndTellsEachPackagesProblem) {
    AddArticle("P9", "Menu devet", 1.00, "DA");
    AddComponent("1", "P9", "Menu devet", 1, 100.00);
    AddPackage("3", "XX", "Gone");
    AddArticle("P4", "Menu četiri", 4.00, "DA");
    AddPackage("4", "P4", "Menu četiri");
    AddComponent("4", "C2", "Kruh", 3, 1.115);  // 3.345 rounds to 3.35
    // P2 was seeded as a package and loses the flag afterwards, which leaves a package record
    // pointing to an ordinary article.
    ASSERT_EQ(SqlExec("UPDATE cjenici SET ima_normativ = 'NE' WHERE sifra_robe = 'P2'"), 0);
    host.OnDialog<CPackageArticleDlg>([&](CPackageArticleDlg& dlg) {
        EXPECT_EQ(dlg.Packages().ItemText(1, 4), "Nije paketni");
        fake->Fail(sql::FakeOp::Execute, "UPDATE cjenici SET prodajna", 1);  // the first price write
        dlg.PressButton(Ids::kRefreshAll);
        EXPECT_EQ(dlg.ItemText(Ids::kStatus), "");
        // The failed write leaves the old price on show, while package 4, handled later in the
        // same run, already has its new one.
        EXPECT_EQ(dlg.Packages().ItemText(0, 1), "       12.00");
        // 3 x 1.115 falls on half a cent, a value a binary double cannot hold exactly; rounding
        // must still go up to 3.35 and not down to 3.34.
        EXPECT_EQ(dlg.Packages().ItemText(3, 1), "        3.35");
        dlg.PressButton(Ids::kRefreshAll);
        EXPECT_EQ(dlg.Packages().ItemText(0, 1), "       12.50");
        dlg.PressButton(gui::IDOK);
    });
    CPackageArticleDlg dlg;
    EXPECT_EQ(dlg.DoModal(), 1);
    auto texts = host.Texts();
    // The first run gives four texts: the P9 component, the failed write, P2 and XX. The second
    // gives the same without the write error, so three more. Package 4 has no problem and adds
    // none.
    ASSERT_EQ(texts.size(), 7u);
    EXPECT_NE(texts[1].find("Error"), std::string::npos) << texts[1];
    // The wording of the database error is not fixed here. Once "Error" has been found in it, a
    // placeholder lets the whole sequence be compared in one go.
    texts[1] = "error";
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "Artikal sastava ne može biti paket P9 - Menu devet", "error",
                         "Artikal nije paketni P2 - Menu dva", "Paketni artikal nije u cjeniku XX - Gone",
                         "Artikal sastava ne može biti paket P9 - Menu devet", "Artikal nije paketni P2 - Menu dva",
                         "Paketni artikal nije u cjeniku XX - Gone"}));
    EXPECT_DOUBLE_EQ(ListPrice("P1"), 12.50);
    EXPECT_DOUBLE_EQ(ListPrice("P4"), 3.35);
}

// Edits the same component twice with one registered handler. The first update is made to fail and
// must leave C1 in the list; the second stores C3 with quantity 4 and keeps the component's price
// of 10.00 instead of taking the 3.00 of the price list.
TEST_P(PackageDialogsTest, EditsWithAnotherArticleAreStoredAndAFailureKeepsTheRow) {
    TradePickerChooses("C3");
    int edits = 0;
    host.OnDialog<CPackageEditDlg>([&](CPackageEditDlg& edit) {
        ++edits;
        EXPECT_EQ(edit.Title(), "Izmjena artikla sastava");
        EXPECT_FALSE(edit.IsItemShown(Edit::kDateFrom));
        EXPECT_EQ(edit.ItemText(Edit::kId), "1");
        edit.PressButton(Edit::kTradeArticle);
        EXPECT_EQ(edit.ItemText(Edit::kCode), "C3");
        EXPECT_EQ(edit.ItemText(Edit::kName), "Sok");
        EXPECT_EQ(edit.ItemText(Edit::kPrice), "10,00");  // a set price stays
        edit.SetItemText(Edit::kQuantity, "4");
        edit.PressButton(gui::IDOK);
    });
    host.OnDialog<CPackageArticleDlg>([&](CPackageArticleDlg& dlg) {
        Click(dlg.Components(), RowOf(dlg.Components(), 2, "C1"));
        // After a click in the component list the active list is 0, so the Edit button opens a
        // component and not the package.
        EXPECT_EQ(dlg.ActiveList(), 0);
        fake->Fail(sql::FakeOp::Execute, "UPDATE paketni_art_sast");
        dlg.PressButton(Ids::kEdit);
        EXPECT_EQ(RowOf(dlg.Components(), 2, "C3"), -1);
        EXPECT_NE(RowOf(dlg.Components(), 2, "C1"), -1);
        // Selecting without a click is enough here, because the component list is still the active
        // one.
        dlg.Components().SelectRow(RowOf(dlg.Components(), 2, "C1"));
        dlg.PressButton(Ids::kEdit);
        const int row = RowOf(dlg.Components(), 2, "C3");
        ASSERT_NE(row, -1);
        EXPECT_EQ(dlg.Components().ItemText(row, 4), "          4.000");
        dlg.PressButton(gui::IDCANCEL);
    });
    CPackageArticleDlg dlg;
    dlg.DoModal();
    EXPECT_EQ(edits, 2);
    ASSERT_EQ(host.Texts().size(), 1u);
    EXPECT_NE(host.Texts()[0].find("QDbUpdateSastPak"), std::string::npos) << host.Texts()[0];
    EXPECT_EQ(Count("SELECT COUNT(*) FROM paketni_art_sast WHERE sifra = 'C3' AND kolicina = 4 AND cijena = 10"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM paketni_art_sast WHERE sifra = 'C1'"), 0);
}

// Creates a package, tries a package as a component, then deletes package 1. Ids 1 and 2 are
// taken, so the new package gets 3. Choosing C1 for a package is refused and leaves the code
// empty, and pressing OK then keeps the edit open until P5 is chosen.
TEST_P(PackageDialogsTest, NewPackageTakesTheNextIdAndTheArticleRulesAndDeleteRemovesEverything) {
    AddArticle("P5", "Menu pet", 9.00, "DA");
    host.OnDialog<CPackageEditDlg>([&](CPackageEditDlg& edit) {
        EXPECT_EQ(edit.Title(), "Unos novog paketnog artikla");
        EXPECT_FALSE(edit.IsItemShown(Edit::kPrice));
        TradePickerChooses("C1");
        edit.PressButton(Edit::kTradeArticle);
        EXPECT_EQ(edit.ItemText(Edit::kCode), "");
        edit.PressButton(gui::IDOK);  // nothing chosen yet
        TradePickerChooses("P5");
        edit.PressButton(Edit::kTradeArticle);
        edit.SetItemText(Edit::kDateFrom, "01.01.1999");
        edit.SetItemText(Edit::kDateTo, "31.12.2030");
        edit.PressButton(gui::IDOK);
    });
    // Queued ahead for the one yes/no question of this test, the deletion. Its text is collected
    // by the host like any other message and closes the expected list.
    host.QueueYesNo(true);
    host.OnDialog<CPackageArticleDlg>([&](CPackageArticleDlg& dlg) {
        dlg.PressButton(Ids::kNew);
        ASSERT_EQ(dlg.Packages().ItemCount(), 3);
        EXPECT_EQ(dlg.Packages().ItemText(2, 0), "3");
        EXPECT_EQ(dlg.Packages().ItemText(2, 2), "P5");
        EXPECT_EQ(dlg.Packages().ItemText(2, 4), "");  // a from-date of 1999 is not stored
        EXPECT_EQ(dlg.Packages().ItemText(2, 5), "31.12.2030");
        // A component may not be a package.
        host.OnDialog<CPackageEditDlg>([&](CPackageEditDlg& edit) {
            TradePickerChooses("P5");
            edit.PressButton(Edit::kTradeArticle);
            edit.PressButton(gui::IDCANCEL);
        });
        // This click makes the components the active list, so the next New asks for a component.
        // The click on the packages further down switches back, otherwise Delete would not be
        // aimed at the package.
        Click(dlg.Components(), 0);
        dlg.PressButton(Ids::kNew);
        Click(dlg.Packages(), 0);
        dlg.PressButton(Ids::kDelete);
        EXPECT_EQ(dlg.Packages().ItemCount(), 2);
        EXPECT_EQ(dlg.SelectedId(), "2");
        dlg.PressButton(gui::IDCANCEL);
    });
    CPackageArticleDlg dlg;
    dlg.DoModal();
    EXPECT_EQ(host.Texts(),
              (std::vector<std::string>{"Error, nije paketni artikal !", "Nije odabrana roba - naziv ??",
                                        "Error, sastav ne može biti paketni artikal !", "Brisanje paketnog artikla P1 - Menu"}));
    // Deleting a package also removes its article from the price list and its component rows, not
    // just the package record.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM cjenici WHERE sifra_robe = 'P1'"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM paketni_art WHERE id = '1'"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM paketni_art_sast WHERE id_paketni_art = '1'"), 0);
}

// Gives the parameterised tests their engines; without it the TEST_P bodies above would have no
// instance to run.
INSTANTIATE_TEST_SUITE_P(Engines, PackageDialogsTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
