/*
 * Drives the wholesale lines dialog through one session per database engine: listing a line, a
 * delete answered with No, adding an article by keyboard and closing through the totals. SetUp
 * stores one document with one line plus one price-list article. The tests then compare the list,
 * the shared header record and the stored rows, which must agree after each step. Nested dialogs
 * are answered by handlers that have to be queued on host before the command that opens them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "common/db_access.h"
#include "common/operators.h"
#include "common/registry_settings.h"
#include "db/doc_header_save.h"
#include "db/doc_line_writers.h"
#include "db/tests/document_dialog_test.h"
#include "platform/gui/accelerators.h"
#include "platform/gui/list_control.h"
#include "ui/flat_button.h"
#include "wholesale/wholesale_articles_dlg.h"
#include "wholesale/wholesale_line_dlg.h"
#include "wholesale/wholesale_lines_dlg.h"
#include "wholesale/wholesale_totals_dlg.h"

namespace {

class WholesaleLinesTest : public DocumentDialogTest {
protected:
    // Seeds a document whose promjenjivost is 1 and whose maticni_id_podkupca is 125.00, so that
    // the first test can see both being reset. The stored line uses A1 and the price-list row B2,
    // which keeps the old line and the added one apart.
    void SetUp() override {
        DocumentDialogTest::SetUp();
        // The base set-up can end without a session; the inserts below need one.
        if (session == nullptr) {
            return;
        }
        header = dbtest::MakeHeader({"IRP240000001", "15.03.2024", "Kupac", "", "01", ""});
        header.promjenjivost = 1;
        dbaccess::CopyKey(header.maticni_id_podkupca, "         125.00");
        ASSERT_EQ(QDbInsTemFakt(&conn, &header, errmsg), 1) << errmsg;
        Exec("INSERT INTO komunikacije (sifra_blagajne, prijenos_bezuvjetni) VALUES ('01', '0')");
        ItemRec l{};
        dbaccess::CopyKey(l.broj_ulaza, header.broj_ulaza);
        dbaccess::CopyKey(l.sifra_blagajne, "01");
        dbaccess::CopyKey(l.sifra_robe, "A1");
        dbaccess::CopyKey(l.roba, "Sok");
        dbaccess::CopyKey(l.sif_gr, "TU1");
        l.kolicina = 1;
        l.prodajna = 125;
        l.posto_poreza = 25;
        ASSERT_EQ(QDbInsKalkStavke(&conn, &l, errmsg), 1) << errmsg;
        Exec("INSERT INTO cjenici (sifra_blagajne, sifra_cjenika, sifra_robe, plu, roba, jedinica_mjere, sif_gr, "
             "aktivna, prodajna, posto_poreza) VALUES ('01', '', 'B2', '200', 'Voda', 'kom', 'TU2', 1, 12.5, 25)");
        // With iDfltMkd above 0 the articles dialog would replace the working register, so 0 keeps
        // the one set by the lines dialog.
        g_settingsFlags.iDfltMkd = 0;
        g_currentOperator = OperatorRec{};
        // The operator's name is looked for later in knjizio of the added line.
        g_currentOperator.id = 3;
        dbaccess::CopyKey(g_currentOperator.ime, "Iva");
    }
    DocHeaderRec header{};
};

TEST_P(WholesaleLinesTest, ListNewLineDeleteAndTotals) {
    CWholesaleLinesDlg dlg;
    dlg.m_pHeader = &header;
    dlg.m_mkd = "01";
    dlg.m_mkdCaption = "Veleprodaja";
    dlg.Begin();
    EXPECT_EQ(dlg.Title(), "Stavke fakture");
    EXPECT_EQ(dlg.ItemText(CWholesaleLinesDlg::kMkd), "MKD: 01 - Veleprodaja");
    EXPECT_STREQ(g_registrySettings.Blagajna, "01");
    ASSERT_EQ(dlg.List().ItemCount(), 1);
    EXPECT_EQ(dlg.List().ColumnCount(), 19);
    for (const int id : std::initializer_list<int>{CWholesaleLinesDlg::kNew, CWholesaleLinesDlg::kChange,
                                                   CWholesaleLinesDlg::kDelete, CWholesaleLinesDlg::kKeyboard,
                                                   gui::IDCANCEL}) {
        const auto* button = dlg.ItemAs<CFlatButton>(id);
        ASSERT_NE(button, nullptr) << id;
        EXPECT_TRUE(button->HasIcons()) << id;
        EXPECT_EQ(button->HoverColour(), 0xFFFF00u) << id;
        EXPECT_EQ(button->NormalColour(), id == gui::IDCANCEL ? 0xFFFFFFu : 0u) << id;
    }
    // 125.00 / 1.25 = 100.00; the text is padded to 12 characters, so the spaces count.
    EXPECT_EQ(dlg.List().ItemText(0, 7), "      100.00") << "base of MPC 125.00 at 25 %";
    EXPECT_EQ(dlg.List().ItemText(0, 5), "      100.00") << "a zero VPC shows the base";
    EXPECT_EQ(dlg.List().ItemText(0, 6), "        0.00");

    // No to the delete question still invalidates the totals.
    host.QueueYesNo(false);
    dlg.OnDeleteLine();
    EXPECT_EQ(host.Texts().back(), "Da li želite obrisati: A1  Sok");
    // The header in memory and the stored row are checked apart, because the reset has to reach
    // both, although the line itself survives the No.
    EXPECT_EQ(header.promjenjivost, 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM glava_dokumenta WHERE promjenjivost = 0 AND "
                    "maticni_id_podkupca = '            0.00'"),
              1);
    EXPECT_EQ(dlg.List().ItemCount(), 1);

    // The picker handler comes first and the line handler second: the plus key opens both dialogs
    // in that order within one Command call.
    host.OnDialog<CWholesaleArticlesDlg>([](gui::Dialog& d) {
        auto& picker = static_cast<CWholesaleArticlesDlg&>(d);
        ASSERT_EQ(picker.List().ItemCount(), 1);
        picker.List().SelectRow(0);
        d.PressButton(gui::IDOK);
    });
    host.OnDialog<CWholesaleLineDlg>([this](gui::Dialog& d) {
        TypeAndLeave(d, CWholesaleLineDlg::kQuantity, "2");
        d.PressButton(gui::IDOK);
    });
    dlg.Command(gui::kAccKeypadPlus);
    ASSERT_EQ(dlg.List().ItemCount(), 2);
    EXPECT_EQ(dlg.List().ItemText(1, 1), "B2");
    EXPECT_EQ(dlg.List().ItemText(1, 11), "IRP240000001");
    EXPECT_EQ(dlg.List().SelectedRow(), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM stavke_dokumenata WHERE sifra_robe = 'B2' AND dnevnik_knjizenja = 102 "
                    "AND kolicina = 2 AND knjizio = 'Iva'"),
              1);

    host.OnDialog<CWholesaleTotalsDlg>([](gui::Dialog& d) { d.PressButton(gui::IDOK); });
    dlg.Command(gui::kAccF8);
    EXPECT_TRUE(dlg.IsEnded()) << "closes after the booking";
    // The booking sets promjenjivost back to 1, and dnevnik holds the document date 15.03.2024 as
    // the number 20240315.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM glava_dokumenta WHERE promjenjivost = 1 AND dnevnik = 20240315"), 1);
    EXPECT_TRUE(host.Problems().empty());
}

// Read-only mode must hold beyond the hidden buttons, so the F8 key and a direct OnDeleteLine call
// are tried too. An empty history and a promjenjivost still at 1 show that neither asks a question
// nor resets the totals.
TEST_P(WholesaleLinesTest, ReadOnlyHidesTheCommands) {
    CWholesaleLinesDlg dlg;
    dlg.m_pHeader = &header;
    dlg.m_bReadOnly = true;
    dlg.Begin();
    EXPECT_FALSE(dlg.IsItemShown(CWholesaleLinesDlg::kNew));
    EXPECT_FALSE(dlg.IsItemEnabled(CWholesaleLinesDlg::kTotals));
    dlg.Command(gui::kAccF8);
    dlg.OnDeleteLine();
    EXPECT_TRUE(host.History().empty());
    EXPECT_EQ(header.promjenjivost, 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, WholesaleLinesTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
