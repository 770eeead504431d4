/*
 * Checks the date stamping of a register's price-list tables, first with PrepareStamps alone and
 * then through the dialog. The fixture inserts register 01 with two dates already set and fixes
 * the operator and the server date, because the dialog's start date, the trace text and the
 * expected row follow from them. Both stamping tests read the row after a success and again after
 * a forced failure, so a partial update would show as a changed column.
 */
#include "wholesale/price_list_prepare_dlg.h"

#include <gtest/gtest.h>

#include <QDateEdit>
#include <QWidget>

#include "central/testing/central_fixture.h"
#include "common/operators.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "platform/sql/fake_session.h"

namespace {

using central::testing::CentralTest;
using wholesale::kPrepareTables;

class PriceListPrepareTest : public CentralTest {
protected:
    void SetUp() override {
        CentralTest::SetUp();
        // Without a session and a source the rest is skipped, since the Exec below needs a
        // database.
        if (session == nullptr || source == nullptr)
            return;
        // Dates go in as yyyy-mm-dd and are read back as dd.mm.yyyy, so '2026-01-02' is expected
        // as "02.01.2026". table_jedan gets no date and reads as an empty string.
        Exec("INSERT INTO komunikacije (sifra_blagajne, opis_blagajne, sifra_ps, aktivna, artikli, table_tri) VALUES "
             "('01', 'Šank', '1', 1, '2026-01-02', '2026-01-03')");
        g_currentOperator = OperatorRec{};
        StrCopyBounded(g_currentOperator.ime, "Ana");
        StrCopyBounded(g_currentOperator.id_radnika, "1234567");
        // The dialog opens on this date: WorkingDate() must be 14.12.2026 right after Begin().
        g_serverDateTime.day = 14;
        g_serverDateTime.month = 12;
        g_serverDateTime.year = 2026;
    }
    // Reads register 01 anew on each call, so call it again after a change instead of reusing an
    // older record.
    RegisterCommRec Row() {
        RegisterCommRec rec{};
        EXPECT_EQ(QDbGetKomBlagajne(&g_dbConnection, &rec, "01", errmsg), 1) << errmsg;
        return rec;
    }
    // Maps a check box id to its position in kPrepareTables, which is also the index into ticked
    // and the offset from kDateColumn. An unknown id gives 0, the same as the first entry, so pass
    // only ids that are in the table.
    static size_t IndexOf(int checkBox) {
        for (size_t i = 0; i < kPrepareTables.size(); ++i)
            if (kPrepareTables[i].checkBox == checkBox)
                return i;
        return 0;
    }
};

TEST_P(PriceListPrepareTest, TickedTablesAreStampedInOneTransaction) {
    std::array<bool, wholesale::kPrepareTableCount> ticked{};
    ticked[IndexOf(1997)] = true;  // Normativi: both columns
    ticked[IndexOf(2001)] = true;
    ASSERT_EQ(wholesale::PrepareStamps("01", "05.06.2027", ticked, errmsg), 1) << errmsg;
    RegisterCommRec rec = Row();
    EXPECT_STREQ(rec.table_jedan, "05.06.2027");
    EXPECT_STREQ(rec.table_dva, "05.06.2027");
    EXPECT_STREQ(rec.partneri, "05.06.2027");
    EXPECT_STREQ(rec.artikli, "02.01.2026");

    // The components' stamp fails after the partners' was made: nothing stays.
    ticked = {};
    ticked[IndexOf(2001)] = true;
    ticked[IndexOf(1224)] = true;
    fake->Fail(sql::FakeOp::Execute, "table_tri");
    EXPECT_EQ(wholesale::PrepareStamps("01", "07.07.2027", ticked, errmsg), 0);
    EXPECT_NE(std::string(errmsg), "");
    rec = Row();
    // 05.06.2027 comes from the first call, so 07.07.2027 did not survive the failed one.
    EXPECT_STREQ(rec.partneri, "05.06.2027");
    EXPECT_STREQ(rec.table_tri, "03.01.2026");
}

TEST_P(PriceListPrepareTest, DialogStampsThePickedDateForTheTickedTables) {
    EXPECT_EQ(wholesale::ClampPrepareDate(QDate(1850, 3, 1)), QDate(1901, 1, 1));
    EXPECT_EQ(wholesale::ClampPrepareDate(QDate(2150, 3, 1)), QDate(2100, 1, 1));
    EXPECT_EQ(wholesale::ClampPrepareDate(QDate(2027, 3, 1)), QDate(2027, 3, 1));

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
    dlg.ItemAs<QDateEdit>(CPriceListPrepareDlg::kDate)->setDate(QDate(2027, 2, 3));
    EXPECT_EQ(dlg.WorkingDate(), QDate(2027, 2, 3));

    dlg.PressButton(CPriceListPrepareDlg::kPrepare);
    EXPECT_EQ(dlg.ItemText(CPriceListPrepareDlg::kStatusLine), "Update data finished!");
    RegisterCommRec rec = Row();
    EXPECT_STREQ(rec.artikli, "03.02.2027");
    EXPECT_STREQ(rec.katalog_1, "03.02.2027");
    EXPECT_STREQ(rec.table_tri, "03.01.2026");
    EXPECT_STREQ(rec.table_jedan, "");
    EXPECT_EQ(dlg.ItemText(CPriceListPrepareDlg::kDateColumn + int(IndexOf(1223))), "03.02.2027");
    // The text joins the register code with the operator's name and id from SetUp; one run leaves
    // exactly one entry.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM db_trace_log WHERE tr_opis = 'PRIPREMA CJENIKA Blagajna 01 -> Ana (1234567)'"), 1);

    // A failing stamp: its text, no "finished", nothing changed.
    fake->Fail(sql::FakeOp::Execute, "konobari");
    dlg.ItemAs<QDateEdit>(CPriceListPrepareDlg::kDate)->setDate(QDate(2028, 1, 1));
    dlg.PressButton(CPriceListPrepareDlg::kPrepare);
    EXPECT_NE(dlg.ItemText(CPriceListPrepareDlg::kStatusLine), "Update data finished!");
    EXPECT_FALSE(host.Texts().empty());
    EXPECT_STREQ(Row().artikli, "03.02.2027");

    QWidget& widget = dlg;
    EXPECT_FALSE(widget.grab().isNull());
}

INSTANTIATE_TEST_SUITE_P(Engines, PriceListPrepareTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
