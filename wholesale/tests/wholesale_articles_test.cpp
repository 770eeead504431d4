/*
 * Drives the wholesale article picker and its edit dialog against a seeded price list, with
 * commands, button presses and set texts playing the user. Sixty rows lie under register 3 while
 * the global settings name register 01, so the picker's switch of register and its return can both
 * be seen. Each test sets the picker's members, calls Begin, which fills the list, and compares
 * rows, labels and the chosen article with counts that follow from the seed.
 */
#include <QLineEdit>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "common/db_access.h"
#include "common/params.h"
#include "common/registry_settings.h"
#include "db/tests/document_dialog_test.h"
#include "platform/gui/accelerators.h"
#include "platform/gui/list_control.h"
#include "platform/settings/settings_store.h"
#include "wholesale/wholesale_articles_dlg.h"

namespace {

using ::testing::HasSubstr;

class WholesaleArticlesTest : public DocumentDialogTest {
protected:
    void SetUp() override {
        DocumentDialogTest::SetUp();
        if (session == nullptr) {
            return;
        }
        // 60 articles of register 3: PLU 7001.., names m1.. (every tenth inactive), one without code.
        Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60) "
             "INSERT INTO cjenici (sifra_blagajne, sifra_cjenika, sifra_robe, plu, roba, jedinica_mjere, sif_gr, "
             "sifra_mjesta_troska, aktivna, prodajna) "
             "SELECT '3', '', CASE WHEN i = 60 THEN '' ELSE 'S' || i END, CAST(7000 + i AS VARCHAR(10)), "
             "'m' || i, 'kom', 'TB', 'MT1', CASE WHEN i % 10 = 0 THEN 0 ELSE 1 END, 12.5 FROM n");
        // Both register fields start at 01 while the default is 3, so a picker that did not
        // switch, or did not switch back, would show the wrong one of the two.
        dbaccess::CopyKey(g_registrySettings.Blagajna, "01");
        dbaccess::CopyKey(qparams.LoadedRegister, "01");
        g_settingsFlags.iDfltMkd = 3;
    }
};

TEST_P(WholesaleArticlesTest, PickerListsSearchesAndRestoresTheRegister) {
    {
        // The inner block ends the picker's life before the registers are compared again, because
        // the return to 01 is expected once it is destroyed.
        CWholesaleArticlesDlg dlg;
        dlg.m_mkd = "01";
        dlg.m_mkdCaption = "Veleprodaja";
        dlg.Begin();
        EXPECT_STREQ(g_registrySettings.Blagajna, "3");
        EXPECT_EQ(dlg.Title(), "Cjenik veleprodaje --> MKD: 3");
        EXPECT_EQ(dlg.ItemText(CWholesaleArticlesDlg::kRegister), "3");
        EXPECT_EQ(dlg.ItemText(CWholesaleArticlesDlg::kSearchLabel), "*Pretraživanje*");
        ASSERT_EQ(dlg.List().ItemCount(), 52) << "51 articles and the marker row";
        EXPECT_EQ(dlg.List().ItemText(51, 0), "<break>");
        EXPECT_EQ(dlg.List().ColumnCount(), 21);

        // Row 51, counted from 0, is the marker. OK on it still ends the dialog with IDOK, so a
        // caller has to look at m_articleId, which is -1 here, and not at the result alone.
        dlg.List().SelectRow(51);
        dlg.PressButton(gui::IDOK);
        EXPECT_EQ(dlg.Result(), gui::IDOK);
        EXPECT_EQ(dlg.m_articleId, -1);
        EXPECT_EQ(host.Texts().back(), "Error - ne postoji šifra artikla");
    }
    EXPECT_STREQ(g_registrySettings.Blagajna, "01") << "restored when the picker goes";
    EXPECT_STREQ(qparams.LoadedRegister, "01");

    CWholesaleArticlesDlg dlg;
    dlg.Begin();
    dlg.SetCheck(CWholesaleArticlesDlg::kAllRows, true);
    dlg.Command(CWholesaleArticlesDlg::kAllRows);
    EXPECT_EQ(dlg.List().ItemCount(), 60);
    // A digit as first character searches the PLU. 7001 to 7060 all begin with 7, so the six
    // inactive articles are found too.
    dlg.SetItemText(CWholesaleArticlesDlg::kSearch, "7");
    EXPECT_EQ(dlg.ItemText(CWholesaleArticlesDlg::kSearchLabel), "*Po šifri*");
    EXPECT_EQ(dlg.List().ItemCount(), 60);
    dlg.SetItemText(CWholesaleArticlesDlg::kSearch, "m");
    EXPECT_EQ(dlg.ItemText(CWholesaleArticlesDlg::kSearchLabel), "*Po nazivu*");
    EXPECT_EQ(dlg.List().ItemCount(), 54) << "the name search finds active articles only";
    dlg.SetItemText(CWholesaleArticlesDlg::kSearch, std::string(26, 'x'));
    EXPECT_EQ(dlg.ItemText(CWholesaleArticlesDlg::kSearch), "") << "26 characters empty the field";
    EXPECT_EQ(dlg.List().ItemCount(), 60);
    dlg.SetItemText(CWholesaleArticlesDlg::kSearch, "m5");
    EXPECT_EQ(dlg.List().ItemCount(), 10) << "m5, m51..m59 (m50 inactive)";
    dlg.Command(gui::kAccEscape);
    EXPECT_EQ(dlg.ItemText(CWholesaleArticlesDlg::kSearch), "");
    EXPECT_FALSE(dlg.IsEnded());

    dlg.SetItemText(CWholesaleArticlesDlg::kSearch, "7");  // a longer text keeps the mode of its first
    dlg.SetItemText(CWholesaleArticlesDlg::kSearch, "7001");
    ASSERT_EQ(dlg.List().ItemCount(), 1);
    dlg.Command(gui::kAccEnter);
    EXPECT_EQ(dlg.Result(), gui::IDOK);
    EXPECT_GT(dlg.m_articleId, 0);
    EXPECT_EQ(dlg.m_chosenCode, "S1");

    CWholesaleArticlesDlg cancelled;
    cancelled.Begin();
    cancelled.PressButton(CWholesaleArticlesDlg::kExit);
    EXPECT_EQ(cancelled.m_articleId, -1);
}

// When the cursor cannot be opened, rows of the earlier list must not stay on screen, where OK
// could take an article that does not match the text. With no row to take, OK keeps the dialog
// open.
TEST_P(WholesaleArticlesTest, AFailedSearchEmptiesTheList) {
    CWholesaleArticlesDlg dlg;
    dlg.Begin();
    ASSERT_GT(dlg.List().ItemCount(), 0);
    fake->FailOpen("zuk_scjenik_cursor", 5);  // past the reader's retries
    dlg.SetItemText(CWholesaleArticlesDlg::kSearch, "7");
    EXPECT_EQ(dlg.List().ItemCount(), 0);
    EXPECT_FALSE(host.Texts().empty());
    dlg.PressButton(gui::IDOK);
    EXPECT_FALSE(dlg.IsEnded());
}

TEST_P(WholesaleArticlesTest, EditSavesTheArticle) {
    ProgramSettings().SetString("Others", "sTLastPCj", "0.5");
    // Registered before kEdit is pressed, since the handler plays the user inside the dialog that
    // this press opens.
    host.OnDialog<CWholesaleArticleEditDlg>([](gui::Dialog& d) {
        EXPECT_EQ(d.Title(), "** E D I T **");
        d.SetItemText(CWholesaleArticleEditDlg::kBarcode, "#123#");
        d.SetItemText(CWholesaleArticleEditDlg::kFeePieces, "2");
        // Qt does not emit textEdited for a text set by code, so the signal is sent by hand to
        // bring in the stored fee price, 0.5.
        emit d.ItemAs<QLineEdit>(CWholesaleArticleEditDlg::kFeePieces)->textEdited("2");
        EXPECT_EQ(d.ItemText(CWholesaleArticleEditDlg::kFeePrice), "0,50");
        d.SetItemText(CWholesaleArticleEditDlg::kName, "");
        d.PressButton(gui::IDOK);
        EXPECT_FALSE(d.IsEnded());
        d.SetItemText(CWholesaleArticleEditDlg::kName, "Novi naziv");
        d.SetItemText(CWholesaleArticleEditDlg::kDecimals, "7");
        d.PressButton(gui::IDOK);
    });
    CWholesaleArticlesDlg dlg;
    dlg.m_articleCode = "7001";
    dlg.Begin();
    ASSERT_EQ(dlg.List().ItemCount(), 1);
    dlg.PressButton(CWholesaleArticlesDlg::kEdit);
    EXPECT_THAT(host.Texts(), ::testing::Contains("Prazan naziv !!"));
    EXPECT_EQ(dlg.List().ItemText(0, 1), "Novi naziv");
    // The saved values differ from the typed ones: #123# loses its marks and 7 decimals come down
    // to 3.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM cjenici WHERE sifra_robe = 'S1' AND roba = 'Novi naziv' AND "
                    "ean_upc = '123' AND nak_broj_komada = 2 AND broj_decimala = 3"),
              1);
}

INSTANTIATE_TEST_SUITE_P(Engines, WholesaleArticlesTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
