/*
 * Runs the closing export dialog on local and central test databases. The first test takes one
 * dialog through a chain of states in which later steps rely on the marks left by earlier ones;
 * the second switches the working register and expects the list to follow. Closings, marks and
 * central counts come from the inherited fixture, and user answers are queued on host before the
 * click that asks for them.
 */
#include "wholesale/ze_export_dlg.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "central/testing/ze_export_fixture.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "masterdata/register_picker.h"
#include "platform/gui/accelerators.h"
#include "platform/gui/list_control.h"

namespace {

// Gives the inherited fixture a name of its own, under which the tests are run once per engine.
class ZeExportDlgTest : public central::testing::ZeExportTest {};

// The list is newest first, whatever the order of insertion: 0004, 0003, 0002, 0001, then
// 25000009. The row numbers below rely on this.
TEST_P(ZeExportDlgTest, DialogListsMarksAndExportsTheNewestReadyClosings) {
    AddClosing("ZAK26000001", 1);                   // older pending: behind the marked one
    AddClosing("ZAK26000002", 1, 1, "1");           // already marked
    AddClosing("ZAK26000003", 1, 1, "", "T-gotovo");
    AddClosing("ZAK26000004", 1);                   // newest
    AddClosing("ZAK25000009", 1, 0);                // not ready: drawn in its colour

    CZeExportDlg dlg;
    dlg.Begin();
    gui::ListControl& list = dlg.List();
    ASSERT_EQ(list.ItemCount(), 5);
    EXPECT_EQ(list.ItemText(0, CZeExportDlg::kColDocument), "ZAK26000004");
    EXPECT_EQ(list.ItemText(0, CZeExportDlg::kColValue), "      123.46");
    EXPECT_EQ(list.ItemText(2, CZeExportDlg::kColStatus), "T");
    EXPECT_EQ(list.ItemImage(1), 2);  // text_dva "T..."
    EXPECT_EQ(list.topLevelItem(4)->foreground(0).color(), QColor(240, 100, 60));
    EXPECT_EQ(dlg.ItemText(CZeExportDlg::kMode), "Default");

    // Without the send server's database setting nothing happens.
    g_registrySettings.SendServer[0] = '\0';
    dlg.PressButton(CZeExportDlg::kExport);
    EXPECT_EQ(host.Texts().back(), "Ne postoje parametri za DSN konekciju ?");
    // The setting must be back before the next export, or that one too would end at the message.
    StrCopyBounded(g_registrySettings.SendServer, "MELVO");

    // Automatic run: 0004 and 0003 go, the marked 0002 stops the walk, 0001 stays.
    host.Clear();
    dlg.OnExport();
    EXPECT_TRUE(host.Texts().empty()) << ::testing::PrintToString(host.Texts());
    // A marked closing adds "1" and an unmarked one nothing, so "11" means that two of the three
    // are marked.
    EXPECT_EQ(Mark("ZAK26000004") + Mark("ZAK26000003") + Mark("ZAK26000001"), "11");
    EXPECT_EQ(CentralCount("SELECT COUNT(*) FROM glava_dokumenta"), 2);
    EXPECT_EQ(list.ItemText(0, CZeExportDlg::kColStatus), "T");

    // The first row marked: nothing to transfer.
    dlg.OnExport();
    EXPECT_EQ(host.Texts().back(), "Ne postojeći podaci za prijenos");

    // One click on Status arms, the second asks; Yes clears the mark of row 0.
    host.QueueYesNo(true);
    dlg.OnClickList(0, CZeExportDlg::kColStatus);
    EXPECT_EQ(dlg.ItemText(CZeExportDlg::kMode), "Selektirano");
    dlg.OnClickList(0, CZeExportDlg::kColStatus);
    EXPECT_EQ(host.Texts().back(), "Da li želite promjenu statusa prijenosa ?");
    EXPECT_EQ(list.ItemText(0, CZeExportDlg::kColStatus), "");
    EXPECT_EQ(Mark("ZAK26000004"), "");

    // The selected one goes alone; the central side refuses it now.
    dlg.OnExport();
    // Only the local mark was cleared. The copy sent earlier is still in the central database,
    // which makes this second transfer fail.
    EXPECT_EQ(host.Texts().back(), "Ze (ZAK26000004) je prenesen - ponovni prijenos nije moguć !");
    dlg.OnClickList(3, CZeExportDlg::kColDocument);  // clears the selection
    EXPECT_EQ(dlg.ItemText(CZeExportDlg::kMode), "Default");

    QWidget& widget = dlg;
    EXPECT_FALSE(widget.grab().isNull());
}

TEST_P(ZeExportDlgTest, AnotherRegisterBecomesTheWorkingOneAndItsClosingsAreListed) {
    Exec("INSERT INTO komunikacije (sifra_blagajne, opis_blagajne, sifra_ps, aktivna) VALUES "
         "('01', 'Šank', '1', 1), ('02', 'Terasa', '1', 1)");
    AddClosing("ZAK26000001", 0);
    Exec("INSERT INTO glava_dokumenta (sifra_blagajne, broj_ulaza, promjenjivost) VALUES ('02', 'ZAK26000777', 1)");
    CZeExportDlg dlg;
    dlg.Begin();
    EXPECT_EQ(dlg.ItemText(CZeExportDlg::kRegisterName), "Šank");
    ASSERT_EQ(dlg.List().ItemCount(), 1);
    // Row 1 of the picker is register 02. The handler has to be in place before the button opens
    // the picker.
    host.OnDialog<CRegisterPickDlg>([](CRegisterPickDlg& picker) {
        picker.List().SelectRow(1);
        picker.Command(gui::kAccEnter);
    });
    dlg.PressButton(CZeExportDlg::kRegisterPick);
    // The choice must reach the global setting as well as the dialog's own fields.
    EXPECT_STREQ(g_registrySettings.Blagajna, "02");
    EXPECT_EQ(dlg.ItemText(CZeExportDlg::kRegisterCode), "02");
    EXPECT_EQ(dlg.ItemText(CZeExportDlg::kRegisterName), "Terasa");
    ASSERT_EQ(dlg.List().ItemCount(), 1);
    EXPECT_EQ(dlg.List().ItemText(0, CZeExportDlg::kColDocument), "ZAK26000777");
}

INSTANTIATE_TEST_SUITE_P(Engines, ZeExportDlgTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
