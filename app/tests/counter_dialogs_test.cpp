/*
 * Runs the counter list and its edit dialog against a real database with a scripted host in place
 * of a user. The handlers registered on the host play the person at the screen: they fill in
 * fields, press buttons and answer the permission prompt. A handler or a queued answer has to be
 * in place before the command that needs it, since the command opens its dialogs while it runs.
 * Results are checked in the list rows, in the messages the host recorded and in the stored
 * tables.
 */
#include "app/counter_dialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/number.h"
#include "ui/date_entry_dialog.h"
#include "app/login_dlg.h"
#include "app/tests/operator_db_test.h"
#include "platform/gui/accelerators.h"
#include "platform/gui/list_control.h"
#include "platform/gui/scripted_host.h"

namespace {

// Starts each test with two counters in register 01, one active and one not, and a third in
// register 02 that must stay out of sight. The current operator is an administrator without rights
// letters, so the actions under test have to ask for a code.
class CounterDialogsTest : public OperatorDbTest {
protected:
    void SetUp() override {
        OperatorDbTest::SetUp();
        // Without a session there is no database to fill, so the rest of the set-up is left out.
        if (session == nullptr) {
            return;
        }
        std::string error;
        // This is the operator who answers the prompts: code 7777, level "A" and letters "MF". He
        // differs from the current operator, so the tests can tell whose name is recorded.
        ASSERT_TRUE(AddOperator({"0000010", "7777", "", "Šef", "A", "MF"}, &error)) << error;
        RefreshServerDateTime();
        AddCounter("01", "RAC", "Računi", 12, 1);
        AddCounter("01", "OLD", "Stari", 3, 0);
        AddCounter("02", "OLD", "Druga blagajna", 4, 0);
        // AddCounter leaves the register of its last call behind, here 02, so 01 is set again
        // before a dialog reads it.
        StrCopyBounded(g_registrySettings.Blagajna, "01");
        g_currentOperator = MakeOperator("0000008", "Admin", "A", "");
        // Answers each permission prompt according to permit and counts it. The flag is read when
        // the prompt opens, so a test can change it after the set-up.
        host.OnDialog<CPermissionDlg>([this](CPermissionDlg& dlg) {
            ++prompts;
            if (permit) {
                dlg.SetItemText(COperatorCodeDlg::kCodeEdit, "7777");
                dlg.PressButton(gui::IDOK);
            } else {
                dlg.PressButton(gui::IDCANCEL);
            }
        });
    }

    void AddCounter(const char* reg, const char* code, const char* opis, int number, int active) {
        // The record is given no register here; the register comes from the global settings, which
        // is why they are changed before the save.
        StrCopyBounded(g_registrySettings.Blagajna, reg);
        DocCounterRec rec{};
        StrCopyBounded(rec.sifra_brojcanika, code);
        StrCopyBounded(rec.tekuca_godina, "24");
        StrCopyBounded(rec.opis, opis);
        StrCopyBounded(rec.datum_aktiviranja, "01.01.2024");
        StrCopyBounded(rec.datum_deaktiviranja, "01.02.2024");
        rec.broj_dokumenta = number;
        rec.aktivan = active;
        ASSERT_EQ(QDbSaveTemeljnice(&g_dbConnection, &rec, 1, errmsg), 1) << errmsg;
    }

    // Reads all columns of a row, so one comparison covers the year, register, code, text, state,
    // number and dates together.
    static std::vector<std::string> Row(const gui::ListControl& list, int row) {
        std::vector<std::string> texts;
        for (int column = 0; column < list.ColumnCount(); ++column) {
            texts.push_back(list.ItemText(row, column));
        }
        return texts;
    }

    // Runs the list dialog with the steps as its handler.
    void RunList(const std::function<void(CDocCounterListDlg&)>& steps) {
        // A failed ASSERT in the steps leaves only the steps. The OK press still follows, so the
        // modal loop ends instead of hanging.
        host.OnDialog<CDocCounterListDlg>([&](CDocCounterListDlg& dlg) {
            steps(dlg);
            dlg.PressButton(gui::IDOK);
        });
        CDocCounterListDlg dlg;
        EXPECT_EQ(dlg.DoModal(), gui::IDOK);
        EXPECT_TRUE(host.Problems().empty());
    }

    // The host is declared before the scope that installs it: members are built in this order and
    // destroyed in reverse, so the scope never outlives its host.
    gui::ScriptedHost host;
    gui::ScopedHost scoped{host};
    bool permit = true;
    int prompts = 0;
};

TEST_P(CounterDialogsTest, CreateChangeAndDeleteACounter) {
    // The server date has the form dd.mm.yyyy, so substr(8) leaves the two-digit year:
    // "14.12.2026" gives "26".
    const std::string today = g_serverDateTime.dateText;
    RunList([&](CDocCounterListDlg& dlg) {
        gui::ListControl& list = dlg.List();
        // Two rows, not three: the counter of register 02 is not listed. The number 3 is shown
        // padded to seven digits, and the inactive row carries image 1.
        ASSERT_EQ(list.ItemCount(), 2);
        EXPECT_EQ(Row(list, 0), (std::vector<std::string>{"24", "", "01", "OLD", "Stari", "NE", "0000003", "",
                                                           "01.01.2024", "01.02.2024", ""}));
        EXPECT_EQ(list.ItemImage(0), 1);
        EXPECT_EQ(list.ItemImage(1), 0);

        // A new counter, after the selected first row.
        host.OnDialog<CDocCounterEditDlg>([&](CDocCounterEditDlg& edit) {
            EXPECT_EQ(edit.Title(), "Temeljnice i brojčanici -> N O V A");
            EXPECT_EQ(edit.ItemText(CDocCounterEditDlg::kYear), today.substr(8));
            EXPECT_EQ(edit.ItemText(CDocCounterEditDlg::kRegister), "01");
            EXPECT_EQ(edit.ItemText(CDocCounterEditDlg::kOperator), "0000010");
            EXPECT_FALSE(edit.IsItemEnabled(CDocCounterEditDlg::kYear));
            // Two characters are refused and the dialog stays open, so the same handler can go on
            // with a valid code.
            edit.SetItemText(CDocCounterEditDlg::kCode, "ZA");
            edit.PressButton(gui::IDOK);
            EXPECT_FALSE(edit.IsEnded());
            edit.SetItemText(CDocCounterEditDlg::kCode, "ZAK");
            // No focus moves in a scripted dialog, so the handler for leaving the code field is
            // called by hand. For "ZAK" it fills in the text and the link.
            edit.OnCodeKillFocus();
            EXPECT_EQ(edit.ItemText(CDocCounterEditDlg::kOpis), "Konačan obračun");
            EXPECT_EQ(edit.ItemText(CDocCounterEditDlg::kVeza), "SYSTEM");
            edit.SetItemText(CDocCounterEditDlg::kNumber, "41");
            edit.PressButton(gui::IDOK);
        });
        dlg.PressButton(CDocCounterListDlg::kNew);
        // A single press of New asks three times, and each prompt was answered with 7777.
        EXPECT_EQ(prompts, 3);
        ASSERT_EQ(list.ItemCount(), 3);
        EXPECT_EQ(list.SelectedRow(), 1);
        // The new row stands right after the selected one, giving OLD, ZAK, RAC. Its last column
        // names the operator of the prompt, 0000010, not the current operator.
        EXPECT_EQ(Row(list, 1), (std::vector<std::string>{today.substr(8), "", "01", "ZAK", "Konačan obračun", "DA",
                                                           "0000041", "SYSTEM", today, "", "0000010"}));

        // The change keeps code and year and rewrites the row in place.
        host.OnDialog<CDocCounterEditDlg>([&](CDocCounterEditDlg& edit) {
            EXPECT_EQ(edit.Title(), "Temeljnice i brojčanici -> I Z M J E N A");
            EXPECT_FALSE(edit.IsItemEnabled(CDocCounterEditDlg::kCode));
            EXPECT_FALSE(edit.IsItemEnabled(CDocCounterEditDlg::kCostCentre));
            EXPECT_EQ(edit.ItemText(CDocCounterEditDlg::kNumber), "41");
            edit.SetItemText(CDocCounterEditDlg::kOpis, "Zaključak dana");
            edit.SetItemText(CDocCounterEditDlg::kNumber, "42");
            edit.PressButton(gui::IDOK);
        });
        dlg.PressButton(CDocCounterListDlg::kChange);
        ASSERT_EQ(list.ItemCount(), 3);
        EXPECT_EQ(list.SelectedRow(), 1);
        EXPECT_EQ(list.ItemText(1, 4), "Zaključak dana");
        EXPECT_EQ(list.ItemText(1, 6), "0000042");
        // This column was empty after the creation and holds today's date after the change.
        EXPECT_EQ(list.ItemText(1, 9), today);

        // Cancelling the edit changes nothing and selects the row again.
        host.OnDialog<CDocCounterEditDlg>([](CDocCounterEditDlg& edit) { edit.PressButton(gui::IDCANCEL); });
        // Another row is selected first, so the check shows that the selection stays on the row
        // being edited.
        list.SelectRow(2);
        dlg.Command(gui::kAccF5);
        EXPECT_EQ(list.ItemCount(), 3);
        EXPECT_EQ(list.SelectedRow(), 2);

        // The inactive counter of this register goes.
        host.QueueYesNo(true);
        dlg.PressButton(CDocCounterListDlg::kDeleteInactive);
        // The rows were OLD, ZAK, RAC and are now RAC, ZAK, with the selection back on the first.
        ASSERT_EQ(list.ItemCount(), 2);
        EXPECT_EQ(list.ItemText(0, 3), "RAC");
        EXPECT_EQ(list.ItemText(1, 3), "ZAK");
        EXPECT_EQ(list.SelectedRow(), 0);
    });
    // The whole run shows just these two texts: the refusal of "ZA" and the question before
    // deleting.
    EXPECT_EQ(host.Texts(), (std::vector<std::string>{"Šifra temelnjice mora imati dužinu od (3) znaka !!",
                                                      "Sve temeljnice koje nisu aktivne će biti obrisane ???"}));

    // Reads the counters back from the database, so the result does not rest on what the list
    // shows.
    ListAnchor* rows = ListCreate();
    ASSERT_EQ(QDbGetTemeljnice(&g_dbConnection, rows, "01", errmsg), 1) << errmsg;
    std::vector<std::string> stored;
    for (auto* r = ListFirstAs<DocCounterRec>(rows); r != nullptr; r = ListNextAs(r)) {
        stored.push_back(std::string(r->sifra_brojcanika) + " " + r->opis + " " + NumberText(r->broj_dokumenta));
    }
    ListDestroy(&rows);
    EXPECT_EQ(stored, (std::vector<std::string>{"RAC Računi 12", "ZAK Zaključak dana 42"}));
    // Deleting inactive counters stops at the register's border: the inactive one of register 02
    // is still there.
    EXPECT_EQ(dbaccess::ReadCount("SELECT COUNT(*) FROM brojac_dokumenata WHERE sifra_blagajne = '02'", {}), 1);
    // Three log rows match the three prompts of New, written under the name of the operator who
    // gave the code.
    EXPECT_EQ(dbaccess::ReadCount("SELECT COUNT(*) FROM db_trace_log WHERE tr_opis = 'Nova temeljnica - Šef (0000010)'",
                                  {}),
              3);
}

TEST_P(CounterDialogsTest, RefusedPromptsAndOperatorsWithoutAdministratorLevel) {
    permit = false;
    RunList([&](CDocCounterListDlg& dlg) {
        host.OnDialog<CDocCounterEditDlg>([](CDocCounterEditDlg& edit) {
            ADD_FAILURE() << "no edit without the permissions";
            edit.PressButton(gui::IDCANCEL);
        });
        dlg.Command(gui::kAccF4);
        // The first refusal ends the action; the permitted run above asks three times.
        EXPECT_EQ(prompts, 1);
        EXPECT_EQ(dlg.List().ItemCount(), 2);

        // Rights letters with A are not the administrator's access level.
        g_currentOperator = MakeOperator("0000009", "Voditelj", "", "AMF");
        dlg.PressButton(CDocCounterListDlg::kDeleteInactive);
        EXPECT_EQ(dlg.List().ItemCount(), 2);
    });
    EXPECT_EQ(host.Texts(), (std::vector<std::string>{"Ovlasti administratora mogu brisati neaktivne temeljnice !!!"}));
}

// Runs both tests once for each database engine that Engines() returns, with the engine's name in
// the test name.
INSTANTIATE_TEST_SUITE_P(Engines, CounterDialogsTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
