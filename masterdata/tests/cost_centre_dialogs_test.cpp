/*
 * Tests the cost centre list, its use as a picker and its edit dialog, with scripts that press
 * buttons and type into the open dialogs. Run opens the list with the given mode flags, RunEdit
 * opens the edit from inside it, and ChooseRegister answers the register picker that the edit
 * opens in turn. Scripts must be registered before the button that opens their dialog is pressed.
 * The tests then compare messages, stored rows, the month log and the shared settings that a
 * choice changes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/params.h"
#include "common/registry_settings.h"
#include "masterdata/cost_centre_dialogs.h"
#include "masterdata/register_picker.h"
#include "masterdata/tests/masterdata_test.h"
#include "platform/gui/accelerators.h"
#include "platform/settings/settings_store.h"
#include "platform/sql/fake_session.h"

namespace {

using Edit = CCostCentreEditDlg::ControlId;

// Adds three registers to the log-aware base fixture and holds the helpers that nest the dialogs.
class CostCentreDialogsTest : public MasterDataLogTest {
protected:
    void SetUp() override {
        MasterDataLogTest::SetUp();
        if (session == nullptr) {
            return;
        }
        // This is a global and one test below sets it to 1, so it is reset to keep tests
        // independent of their order.
        qparams.bJointMt = 0;
        // Registers 01 and 02 belong to firm 1 and 07 to firm 2; rows 0 and 1 of the register
        // picker are 01 and 02.
        ASSERT_EQ(SqlExec("INSERT INTO komunikacije (sifra_blagajne, opis_blagajne, sifra_ps, aktivna) VALUES "
                          "('01', 'Šank', '1', 1), ('02', 'Terasa', '1', 1), ('07', 'Drugi', '2', 1)"),
                  0)
            << SqlErrorText;
    }
    // An activity of "T" marks a cost centre as trade, a blank one as non-trade.
    void AddCostCentre(const char* code, const char* opis, const char* activity, const char* firm, int active = 1) {
        CostCentreRec rec{};
        StrCopyBounded(rec.sifra, code);
        StrCopyBounded(rec.opis, opis);
        StrCopyBounded(rec.djelatnost, activity);
        StrCopyBounded(rec.sif_ps, firm);
        rec.aktivan = active;
        ASSERT_EQ(QDbSaveMjestTro(&conn, &rec, errmsg), 1) << errmsg;
    }
    // Copies the records out of the shared list, so that the rows stay usable after the next read.
    std::vector<CostCentreRec> Stored() {
        ListClear(list);
        EXPECT_EQ(QDbGetMt(&conn, list, 0, errmsg), 1) << errmsg;
        std::vector<CostCentreRec> rows;
        for (auto* rec = ListFirstAs<CostCentreRec>(list); rec != nullptr; rec = ListNextAs(rec)) {
            rows.push_back(*rec);
        }
        return rows;
    }
    // Opens the list dialog, lets the script act on it and returns the result of DoModal. preset
    // is the code to select first.
    int Run(std::function<void(CCostCentreDlg&)> script, int manage, int trade, int nonTrade, const char* preset = "",
            CCostCentreDlg* out = nullptr) {
        host.OnDialog<CCostCentreDlg>(script);
        CCostCentreDlg dlg;
        dlg.m_bManage = manage;
        dlg.m_bTrade = trade;
        dlg.m_bNonTrade = nonTrade;
        StrCopyBounded(dlg.m_szMtSif, preset);
        const int result = dlg.DoModal();
        // The dialog is local and gone after the return, so its result fields are copied into out,
        // which serves as a container and isn't opened itself.
        if (out != nullptr) {
            StrCopyBounded(out->m_szMtSif, dlg.m_szMtSif);
            StrCopyBounded(out->m_szMtOpis, dlg.m_szMtOpis);
        }
        return result;
    }
    // Runs the edit on the first row (edit) or on it as template (new) with the script.
    void RunEdit(bool isNew, std::function<void(CCostCentreEditDlg&)> script) {
        Run(
            [&](CCostCentreDlg& dlg) {
                // Has to come before the button press below, because that press opens the edit and
                // runs its script before it returns.
                host.OnDialog<CCostCentreEditDlg>(script);
                dlg.List().SelectRow(0);
                dlg.PressButton(isNew ? CCostCentreDlg::kNew : CCostCentreDlg::kEdit);
                dlg.PressButton(gui::IDCANCEL);
            },
            1, 1, 1);
    }
    // Chooses the register of the given row in the register picker.
    void ChooseRegister(int row) {
        // The script also serves later openings until another one replaces it, so a test may press
        // a register button several times after a single call.
        host.OnDialog<CRegisterPickDlg>([row](CRegisterPickDlg& picker) {
            picker.List().SelectRow(row);
            // Enter accepts the selected row, as the register picker has no OK button.
            picker.Command(gui::kAccEnter);
        });
    }
};

// In manage mode the firm is ignored but the kind flags still count. As a picker the list keeps to
// firm 1, so 7001 of firm 2 is missing there. With joint cost centres the trade picker also offers
// 2001, which is non-trade.
TEST_P(CostCentreDialogsTest, KindFirmAndModeDecideWhatIsListed) {
    AddCostCentre("2001", "Šank", "", "1");
    AddCostCentre("6001", "Trgovina", "T", "1");
    AddCostCentre("7001", "Druga firma", "T", "2");
    struct Case {
        const char* what;
        int manage;
        int trade;
        int nonTrade;
        int joint;
        std::vector<std::string> listed;
    };
    const Case cases[] = {
        {"management lists every firm and kind", 1, 1, 1, 0, {"2001", "6001", "7001"}},
        {"trade picker", 0, 1, 0, 0, {"6001"}},
        {"non-trade picker", 0, 0, 1, 0, {"2001"}},
        {"trade picker with joint cost centres", 0, 1, 0, 1, {"2001", "6001"}},
        {"management, trade only", 1, 1, 0, 0, {"6001", "7001"}},
    };
    for (const Case& c : cases) {
        // Set before the dialog opens, because its rows are filtered while it loads.
        qparams.bJointMt = c.joint;
        Run(
            [&](CCostCentreDlg& dlg) {
                EXPECT_EQ(Column(dlg.List(), 0), c.listed) << c.what;
                EXPECT_EQ(dlg.IsItemShown(CCostCentreDlg::kNew), c.manage != 0) << c.what;
                dlg.PressButton(gui::IDCANCEL);
            },
            c.manage, c.trade, c.nonTrade);
    }
    CostCentreRec other{};
    StrCopyBounded(other.sif_ps, "2");
    // Only the last flag differs between the two calls. The record has no activity, so it is
    // refused without the non-trade flag even though management lets its firm 2 through.
    EXPECT_FALSE(CostCentreListed(other, true, true, false, "1"));
    EXPECT_TRUE(CostCentreListed(other, true, true, true, "1"));
    // A preselected code is selected; one that is not listed leaves the first row.
    qparams.bJointMt = 0;
    // The picker lists 2001 and 6001, so 6001 is row 1; 7001 belongs to firm 2, isn't listed, and
    // row 0 is selected instead.
    for (const auto& [preset, selected] : {std::pair{"6001", 1}, std::pair{"7001", 0}}) {
        Run(
            [&](CCostCentreDlg& dlg) {
                EXPECT_EQ(dlg.List().SelectedRow(), selected) << preset;
                dlg.PressButton(gui::IDCANCEL);
            },
            0, 1, 1, preset);
    }
}

// Opening the dialog on an empty table creates the cost centres itself, so the test adds none
// beforehand.
TEST_P(CostCentreDialogsTest, AnEmptyTableGetsTheThreeFirstCostCentres) {
    Run(
        [&](CCostCentreDlg& dlg) {
            EXPECT_EQ(Column(dlg.List(), 0), (std::vector<std::string>{"2001", "4001", "6001"}));
            EXPECT_EQ(Column(dlg.List(), 1), (std::vector<std::string>{"Šank", "Kuhinja", "Trgovina"}));
            EXPECT_EQ(Column(dlg.List(), 2),
                      (std::vector<std::string>{"Gastro / Proizvodnja", "Gastro / Proizvodnja", "Trgovina"}));
            EXPECT_EQ(Headers(dlg.List())[0], "     MT");
            // Row 2 is the trade cost centre 6001, which has its own icon.
            EXPECT_EQ(dlg.List().ItemImage(2), 1);
            dlg.PressButton(gui::IDCANCEL);
        },
        1, 1, 1);
    // Reads the table, to show that the three rows were stored and not just displayed.
    EXPECT_EQ(Stored().size(), 3u);
    EXPECT_TRUE(host.Texts().empty());

    // A failed creation is told, the others are made.
    SqlExec("DELETE FROM mjesto_troska");
    // Lets one insert pass and fails the second, so 4001 is missing while 2001 and 6001 are
    // created.
    fake->FailAfter(sql::FakeOp::Execute, "INSERT INTO mjesto_troska", 1);
    Run(
        [&](CCostCentreDlg& dlg) {
            EXPECT_EQ(Column(dlg.List(), 0), (std::vector<std::string>{"2001", "6001"}));
            dlg.PressButton(gui::IDCANCEL);
        },
        1, 1, 1);
    ASSERT_EQ(host.Texts().size(), 1u);
    EXPECT_NE(host.Texts()[0].find("Error"), std::string::npos) << host.Texts()[0];
}

// Covers both ways to choose, and the two refusals that keep the dialog open: an inactive cost
// centre and no selection at all.
TEST_P(CostCentreDialogsTest, ChoosingGivesTheWholeDescriptionAndRefusesAnInactiveOne) {
    const std::string longText = "Restoran na terasi uz more, ljetni dio, ulaz s istočne strane 12";
    AddCostCentre("2001", longText.c_str(), "", "1");
    AddCostCentre("2002", "Zatvoreno", "", "1", 0);
    EXPECT_EQ(Run(
                  [&](CCostCentreDlg& dlg) {
                      dlg.List().SelectRow(1);
                      dlg.PressButton(gui::IDOK);
                      EXPECT_FALSE(dlg.IsEnded());
                      // Clears the selection, so Enter has nothing to accept.
                      dlg.List().SelectRow(-1);
                      dlg.Command(gui::kAccEnter);
                      EXPECT_FALSE(dlg.IsEnded());
                      dlg.PressButton(gui::IDCANCEL);
                  },
                  0, 0, 1),
              0);
    EXPECT_EQ(host.Texts(), (std::vector<std::string>{"MT je neaktivno ??", "Nije selektirana stavka ??"}));

    // In a picker a click on the list chooses.
    CCostCentreDlg out;
    EXPECT_EQ(Run(
                  [&](CCostCentreDlg& dlg) {
                      auto* item = dlg.List().topLevelItem(0);
                      // The signal emitted below doesn't change the current row, so it is set by
                      // hand first.
                      dlg.List().setCurrentItem(item);
                      emit dlg.List().itemClicked(item, 0);
                  },
                  0, 0, 1, "", &out),
              1);
    EXPECT_STREQ(out.m_szMtSif, "2001");
    // The long text must come back uncut, both in the dialog's field and in the program settings,
    // where the last choice is kept.
    EXPECT_EQ(out.m_szMtOpis, longText);
    EXPECT_EQ(ProgramSettings().GetString("Others", "sLastMtOpis"), longText);
    EXPECT_EQ(ProgramSettings().GetString("Others", "sLastMtSif"), "2001");
}

// The activity field takes "T" and clears anything else. Each register button toggles: choosing
// the same register a second time takes it out again.
TEST_P(CostCentreDialogsTest, ActivityAndRegistersFollowTheirRules) {
    AddCostCentre("2001", "Šank", "", "1");
    RunEdit(false, [&](CCostCentreEditDlg& edit) {
        edit.SetItemText(Edit::kActivity, "X");
        EXPECT_EQ(edit.ItemText(Edit::kActivity), "");
        edit.SetItemText(Edit::kActivity, "T");
        EXPECT_EQ(edit.ItemText(Edit::kActivity), "T");
        // Default: chosen, chosen again clears it. Allowed: added, removed, added.
        ChooseRegister(1);
        edit.PressButton(Edit::kDefaultButton);
        EXPECT_EQ(edit.ItemText(Edit::kDefaultRegister), "02");
        edit.PressButton(Edit::kDefaultButton);
        EXPECT_EQ(edit.ItemText(Edit::kDefaultRegister), "");
        ChooseRegister(0);
        edit.PressButton(Edit::kAllowedButton);
        EXPECT_EQ(edit.ItemText(Edit::kAllowedRegisters), "01");
        edit.PressButton(Edit::kAllowedButton);
        EXPECT_EQ(edit.ItemText(Edit::kAllowedRegisters), "");
        edit.PressButton(Edit::kAllowedButton);
        // Replaces the script for row 0, so the default becomes 02 while 01 stays in the allowed
        // field. Saving then stores "01 02".
        ChooseRegister(1);
        edit.PressButton(Edit::kDefaultButton);
        edit.PressButton(gui::IDOK);
        EXPECT_EQ(edit.Result(), 1);
    });
    // The text after << is evaluated only if the check fails, and then there is at least one
    // message to index.
    EXPECT_TRUE(host.Texts().empty()) << host.Texts()[0];
    const auto rows = Stored();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_STREQ(rows[0].djelatnost, "T");
    EXPECT_STREQ(rows[0].blg_dflt, "02");
    EXPECT_STREQ(rows[0].blg_possible, "01 02") << "the default joins the allowed registers";
    EXPECT_NE(MonthLogText().find("Izmjena mjesta troska: Šifra=2001, Opis=Šank , Aktivno=1"), std::string::npos);
    // A choice in the register picker made that register the working one.
    EXPECT_STREQ(g_registrySettings.Blagajna, "02");
}

// Each case leaves exactly one thing wrong, apart from the one with code and description both
// blank, which shows that the description is checked first. Code 2001 passes the form's checks and
// is refused on insert, so a new cost centre can't overwrite an existing one.
TEST_P(CostCentreDialogsTest, SaveChecksInOrderAndANewCodeMustBeFree) {
    AddCostCentre("2001", "Šank", "", "1");
    struct Case {
        const char* what;
        const char* code;
        const char* opis;
        const char* firm;  // null: kept
        bool allowedOnly;
        const char* message;  // null: saved
    };
    const Case cases[] = {
        {"blank description", "2002", "", nullptr, false, "Opis mjesta troška ??"},
        {"blank code", "", "", nullptr, false, "Opis mjesta troška ??"},
        {"blank code, description given", "", "Bar", nullptr, false, "Šifra mjesta troška ??"},
        {"blank firm", "2002", "Bar", "", false, "Šifra poslovnog subjekat (firme) ??"},
        {"allowed without default", "2002", "Bar", nullptr, true, "Potrebno je odabrati default blagajnu??"},
        {"an existing code", "2001", "Bar", nullptr, false, "Error šifra mjesta troška ??"},
        {"a new code", "2002", "Bar", nullptr, false, nullptr},
    };
    for (const Case& c : cases) {
        // Messages add up over the loop, so each case starts with none.
        host.Clear();
        // Kept outside the script because the edit dialog no longer exists when the results are
        // compared.
        bool stayedOpen = false;
        int result = -1;
        RunEdit(true, [&](CCostCentreEditDlg& edit) {
            EXPECT_EQ(edit.Title(), "Unos novog MT-a");
            EXPECT_EQ(edit.ItemText(Edit::kFirmCode), "1") << "taken from the selected cost centre";
            edit.SetItemText(Edit::kCode, c.code);
            edit.SetItemText(Edit::kOpis, c.opis);
            // A null firm keeps the one taken from the template row, while an empty string clears
            // the field.
            if (c.firm != nullptr) {
                edit.SetItemText(Edit::kFirmCode, c.firm);
            }
            if (c.allowedOnly) {
                ChooseRegister(0);
                edit.PressButton(Edit::kAllowedButton);
            }
            edit.PressButton(gui::IDOK);
            stayedOpen = !edit.IsEnded();
            // A refused save leaves the edit open, so the script has to cancel it; the result is
            // then 0.
            if (stayedOpen) {
                edit.PressButton(gui::IDCANCEL);
            }
            result = edit.Result();
        });
        if (c.message == nullptr) {
            EXPECT_TRUE(host.Texts().empty()) << c.what;
            EXPECT_EQ(result, 1) << c.what;
        } else {
            EXPECT_EQ(host.Texts(), std::vector<std::string>{c.message}) << c.what;
            EXPECT_EQ(result, 0) << c.what;
            // A refused insert keeps the edit open with what was typed, as a refused check does.
            EXPECT_TRUE(stayedOpen) << c.what;
        }
    }
    const auto rows = Stored();
    // Of all the cases only the last one stored a row, next to the 2001 added at the start.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_STREQ(rows[1].sifra, "2002");
    EXPECT_STREQ(rows[1].opis, "Bar");
    EXPECT_STREQ(rows[1].sif_ps, "1");
    EXPECT_NE(MonthLogText().find("Novo mjesto troska: Šifra=2002, Opis=Bar , Aktivno=1"), std::string::npos)
        << MonthLogText();
}

// Runs the whole suite once for each database engine.
INSTANTIATE_TEST_SUITE_P(Engines, CostCentreDialogsTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
