/*
 * Drives the master-data import through its dialog, once for each engine the generator yields. One
 * dialog object goes through both outcomes: first a commit made to fail, then a run that succeeds.
 * The second press thus also shows that a failed import leaves nothing behind that blocks a retry.
 */
#include "wholesale/master_import_dlg.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "central/central_link.h"
#include "central/testing/master_import_fixture.h"
#include "common/operators.h"
#include "common/text.h"
#include "platform/sql/fake_session.h"

namespace {

using central::kImportMembers;

// Adds nothing to the shared fixture; it gives the suite its own name, to which the instantiation
// at the end refers.
class MasterImportDlgTest : public central::testing::MasterImportTest {};

TEST_P(MasterImportDlgTest, FailedCommitKeepsTheOldDataAndTheDialogSaysSo) {
    if (source == nullptr)
        return;
    LocalBefore();
    RemoteTwoRegisters();
    Exec("INSERT INTO komunikacije (sifra_blagajne, opis_blagajne, sifra_ps, aktivna) VALUES ('01', 'Šank', '1', 1)");
    // Taken after all local rows are in place, so that a later difference can only come from the
    // import.
    const std::string before = LocalState();

    CMasterDataImportDlg dlg;
    dlg.Begin();
    EXPECT_EQ(dlg.ItemText(CMasterDataImportDlg::kRegisterName), "Šank");
    EXPECT_EQ(dlg.ItemText(CMasterDataImportDlg::kDsn), source->Name());
    EXPECT_EQ(dlg.ItemText(CMasterDataImportDlg::kDatabase), "MELVO");
    dlg.SetCheck(CMasterDataImportDlg::kAll, true);
    dlg.SelectAllTables();
    for (const auto& m : kImportMembers)
        EXPECT_EQ(dlg.IsChecked(m.checkBox), central::TickedByAll(m)) << m.caption;

    fake->FailAfter(sql::FakeOp::Commit, "", 1);  // the event-log line commits first
    dlg.PressButton(CMasterDataImportDlg::kImport);
    EXPECT_EQ(dlg.ItemText(CMasterDataImportDlg::kStatusLine), "Import nije uspio - podaci nisu promijenjeni !");
    EXPECT_EQ(LocalState(), before);
    EXPECT_EQ(g_dbConnection.callerOwnsTransaction, 0);
    EXPECT_FALSE(MainServerDb.IsOpen());

    // Then a run that commits: counts in the labels, the event-log line, "finished".
    StrCopyBounded(g_currentOperator.ime, "Ana");
    dlg.PressButton(CMasterDataImportDlg::kImport);
    EXPECT_EQ(dlg.ItemText(CMasterDataImportDlg::kStatusLine), "Update data finished!");
    EXPECT_EQ(dlg.ItemText(1228), "2/2");
    EXPECT_EQ(dlg.ItemText(2057), "1/1");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM db_trace_log WHERE tr_opis = 'UPLOAD CJENIKA Blagajna 01 -> Ana (1234567)'"),
              1);
    EXPECT_FALSE(MainServerDb.IsOpen());
    // The base class reference reaches QWidget::grab(), which renders the dialog into a pixmap; a
    // null pixmap would mean that nothing could be drawn.
    QWidget& widget = dlg;
    EXPECT_FALSE(widget.grab().isNull());
}

INSTANTIATE_TEST_SUITE_P(Engines, MasterImportDlgTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
