/*
 * Runs the price-list preparation dialog as one long scenario, once for each engine the suite is
 * instantiated with. Later steps build on earlier ones: the stamps written by the successful run
 * are the values the failed run must leave in place, so the steps can't be reordered freely. Dates
 * are picked in the QDateEdit, and the outcome is read both from the dialog's texts and from the
 * register's row.
 */
#include "wholesale/price_list_prepare_dlg.h"

#include <gtest/gtest.h>

#include <QDateEdit>
#include <QWidget>

#include "central/testing/price_list_prepare_fixture.h"
#include "platform/sql/fake_session.h"

namespace {

using central::kPrepareTables;

class PriceListPrepareDlgTest : public central::testing::PriceListPrepareTest {};

TEST_P(PriceListPrepareDlgTest, DialogStampsThePickedDateForTheTickedTables) {
    CPriceListPrepareDlg dlg;
    dlg.Begin();
    EXPECT_EQ(dlg.ItemText(CPriceListPrepareDlg::kRegisterName), "Šank");
    EXPECT_EQ(dlg.ItemText(CPriceListPrepareDlg::kDateColumn + int(IndexOf(1223))), "02.01.2026");
    EXPECT_EQ(dlg.WorkingDate(), QDate(2026, 12, 14));

    // "Svi" ticks all but recipes, components and groups.
    dlg.SetCheck(CPriceListPrepareDlg::kAll, true);
    dlg.OnAllTables();
    for (const auto& t : kPrepareTables)
        EXPECT_EQ(dlg.IsChecked(t.checkBox), t.checkBox != 1997 && t.checkBox != 1224 && t.checkBox != 2027)
            << t.caption;

    // A date before 1901 snaps back in the picker too.
    dlg.ItemAs<QDateEdit>(CPriceListPrepareDlg::kDate)->setDate(QDate(1800, 1, 1));
    dlg.OnDateChange();
    EXPECT_EQ(dlg.WorkingDate(), QDate(1901, 1, 1));
    // An in-range pick reaches WorkingDate() with no explicit OnDateChange() call in between.
    dlg.ItemAs<QDateEdit>(CPriceListPrepareDlg::kDate)->setDate(QDate(2027, 2, 3));
    EXPECT_EQ(dlg.WorkingDate(), QDate(2027, 2, 3));

    dlg.PressButton(CPriceListPrepareDlg::kPrepare);
    EXPECT_EQ(dlg.ItemText(CPriceListPrepareDlg::kStatusLine), "Update data finished!");
    RegisterCommRec rec = Row();
    EXPECT_STREQ(rec.artikli, "03.02.2027");
    EXPECT_STREQ(rec.katalog_1, "03.02.2027");
    // "Svi" leaves 1224 unticked, so table_tri keeps its earlier date instead of taking
    // 03.02.2027.
    EXPECT_STREQ(rec.table_tri, "03.01.2026");
    EXPECT_STREQ(rec.table_jedan, "");
    EXPECT_EQ(dlg.ItemText(CPriceListPrepareDlg::kDateColumn + int(IndexOf(1223))), "03.02.2027");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM db_trace_log WHERE tr_opis = 'PRIPREMA CJENIKA Blagajna 01 -> Ana (1234567)'"), 1);

    // A failing stamp: its text, no "finished", nothing changed.
    fake->Fail(sql::FakeOp::Execute, "konobari");
    dlg.ItemAs<QDateEdit>(CPriceListPrepareDlg::kDate)->setDate(QDate(2028, 1, 1));
    dlg.PressButton(CPriceListPrepareDlg::kPrepare);
    EXPECT_NE(dlg.ItemText(CPriceListPrepareDlg::kStatusLine), "Update data finished!");
    EXPECT_FALSE(host.Texts().empty());
    // The failure is set for "konobari", yet artikli must not show 01.01.2028 either: one failed
    // stamp holds back the others.
    EXPECT_STREQ(Row().artikli, "03.02.2027");

    QWidget& widget = dlg;
    EXPECT_FALSE(widget.grab().isNull());
}

INSTANTIATE_TEST_SUITE_P(Engines, PriceListPrepareDlgTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
