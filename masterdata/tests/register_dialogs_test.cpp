/*
 * Runs the register copy, delete and list dialogs by script against a database session, once for
 * each engine the suite is instantiated with. A test hands the host a script for a dialog type,
 * and the dialog's DoModal then plays it by filling fields, pressing buttons and reading back the
 * messages. What the dialog did is checked afterwards through SQL counts, the month log, the
 * program settings and the global records. Those globals and the seeded rows are shared by all
 * steps of a test, so later steps build on what earlier ones left behind.
 */
#include "masterdata/register_dialogs.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/db_access.h"
#include "common/operators.h"
#include "common/report_request.h"
#include "masterdata/register_picker.h"
#include "platform/gui/accelerators.h"
#include "platform/settings/settings_store.h"
#include "masterdata/tests/masterdata_test.h"

namespace {

using Sets = CRegisterSetsDlg;

// Cuts trailing spaces only. An empty or all-space text makes find_last_not_of return npos and
// gives an empty string, so a blank list cell compares equal to "" however wide it is.
std::string Trim(std::string text) {
    const auto last = text.find_last_not_of(' ');
    return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

class RegisterDialogsTest : public MasterDataLogTest {
protected:
    void SetUp() override {
        MasterDataLogTest::SetUp();
        // The base set-up can end without a session; the globals are then left as they are.
        if (session == nullptr) {
            return;
        }
        // The whole record is reset before two fields are filled, so nothing from an earlier test
        // stays in it. The log lines compared below end with this id and name.
        g_currentOperator = OperatorRec{};
        StrCopyBounded(g_currentOperator.id_radnika, "0000002");
        StrCopyBounded(g_currentOperator.ime, "Boris");
        // "99" is the base register that the copy and delete dialogs quote as dflt(99) in their
        // refusals.
        StrCopyBounded(g_registrySettings.BaseBlag, "99");
    }
    // ASSERT_EQ in a helper returns from the helper alone. After a failed statement the calling
    // test still runs on, and its later failures may only follow from this one.
    void Exec(const char* text) { ASSERT_EQ(SqlExec(text), 0) << text << SqlErrorText; }
    int32_t Count(const char* sql) { return dbaccess::ReadCount(sql, {}); }
    // Seeds registers 01 and 02 so that their rows can be told apart: 02 owns 'Keep' and the 'old'
    // setting, 01 owns R1, R2 and 'one'. The single cost centre names both registers and has 02 in
    // blg_dflt, which the delete and firm-change checks count.
    void AddRegisters() {
        // The dates sit on both sides of a limit: the list test expects 01.01.1970 and 31.12.1970
        // to show blank, but 02.01.1971 to show as a date.
        Exec("INSERT INTO komunikacije (sifra_blagajne, opis_blagajne, sifra_ps, aktivna, artikli, konobari) VALUES "
             "('01', 'Šank', '1', 1, '05.03.2024', '01.01.1970'), ('02', 'Terasa', '1', 1, '31.12.1970', '02.01.1971')");
        Exec("INSERT INTO razlozi_storna (sifra_blagajne, sif_grupe, sif_razloga, opis, aktivan) VALUES "
             "('01', '1', '1', 'R1', 1), ('01', '1', '2', 'R2', 1), ('02', '9', '9', 'Keep', 1)");
        Exec("INSERT INTO db_config (conf_broj_blagajne, conf_grupa, conf_podgrupa, conf_sort, conf_varijabla, "
             "conf_opis, conf_bool) VALUES ('01', 'g', '', 's', 'a', 'one', 1), ('02', 'x', '', 's', 'z', 'old', 0)");
        Exec("INSERT INTO mjesto_troska (sifra, opis, sifra_blagajne, blg_dflt, sif_ps, aktivan) VALUES "
             "('2001', 'Šank', '01 02', '02', '1', 1)");
    }
    // Dlg has to be named at the call, because a lambda doesn't let the compiler deduce it through
    // std::function. The script is registered before DoModal, which is where it gets played.
    template <class Dlg>
    void Run(std::function<void(Dlg&)> script) {
        host.OnDialog<Dlg>(script);
        Dlg dlg;
        dlg.DoModal();
    }
};

TEST_P(RegisterDialogsTest, CopyChecksInOrderAndLogsAfterTheThirdCheck) {
    struct Case {
        const char* from;
        const char* to;
        const char* message;
        bool logged;
    };
    // Each refused row passes the checks of the rows with other messages above it, so the table
    // fixes the order of the checks. The first three refusals write no log line while the fourth
    // does, which places the logging between the third and the fourth check.
    const Case cases[] = {
        {"", "02", "Error blagajna iz !!", false},
        {"01", "", "Error blagajna u koju kopiramo !!", false},
        {"01", "01", "Error blagajne moraju bit različite (01) !!", false},
        {"01", "99", "Error blagajna u koju kopiramo ne može biti dflt(99) !!", true},
        {"0", "02", "Error blagajna IZ, samo nule nisu dozvoljene !!", true},
        {"000", "02", "Error blagajna IZ, samo nule nisu dozvoljene !!", true},
        {"01", "000", "Error blagajna U, samo nule nisu dozvoljene !!", true},
        {"99", "010", "", true},  // the base register may be the source; "010" is a register
    };
    for (const Case& c : cases) {
        // The log keeps growing over the cases, so a case is judged by whether the text got longer
        // than this snapshot.
        const std::string before = MonthLogText();
        Run<CRegisterCopyDlg>([&](CRegisterCopyDlg& dlg) {
            dlg.SetItemText(Sets::kRegister, c.from);
            dlg.SetItemText(CRegisterCopyDlg::kTarget, c.to);
            dlg.PressButton(gui::IDOK);
            EXPECT_EQ(dlg.ItemText(Sets::kMessages), c.message) << c.from << "->" << c.to;
            dlg.PressButton(gui::IDCANCEL);
        });
        const bool logged = MonthLogText().size() > before.size();
        EXPECT_EQ(logged, c.logged) << c.from << "->" << c.to;
    }
    // This line comes from the last case, 99 to 010. szPomIz and szPomU are blank because the
    // script leaves those fields alone.
    EXPECT_NE(MonthLogText().find("szBlagIz=99, szPomIz=, szBlagU=010, szPomU= -> Operater: 0000002 Boris"),
              std::string::npos)
        << MonthLogText();
}

TEST_P(RegisterDialogsTest, CopyShowsEachSetAndKeepsAFailedSetsTarget) {
    AddRegisters();
    Run<CRegisterCopyDlg>([&](CRegisterCopyDlg& dlg) {
        // "Svi" ticks every box, the disabled ones too.
        dlg.PressButton(Sets::kAll);
        EXPECT_TRUE(dlg.IsChecked(1989));
        EXPECT_FALSE(dlg.IsItemEnabled(1989));
        EXPECT_TRUE(dlg.IsChecked(1223));
        dlg.SetItemText(Sets::kRegister, "01");
        dlg.SetItemText(CRegisterCopyDlg::kTarget, "02");
        // The fault is armed by statement text just before OK, so the insert of this one set fails
        // while the other sets still go through.
        fake->Fail(sql::FakeOp::Execute, "INSERT INTO razlozi_storna ");
        dlg.PressButton(gui::IDOK);
        // Register 01 has one db_config row, the one with conf_varijabla 'a', hence 1 / 1.
        EXPECT_EQ(dlg.ItemText(1987), "1 / 1");  // Konfiguracije
        EXPECT_EQ(dlg.ItemText(1228), "0 / 0");  // no price list: the target's is emptied
        EXPECT_EQ(dlg.ItemText(2018), "Error");  // Razlozi storna
        EXPECT_NE(dlg.ItemText(Sets::kMessages).find("Error Razlozi storna"), std::string::npos);
        dlg.PressButton(gui::IDCANCEL);
    });
    EXPECT_EQ(Count("SELECT COUNT(*) FROM db_config WHERE conf_broj_blagajne = '02' AND conf_varijabla = 'a'"), 1);
    // Copying replaces the target's rows and doesn't merge them: a merge would leave both 'a' and
    // 'z' and count 2.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM db_config WHERE conf_broj_blagajne = '02'"), 1) << "the old row is gone";
    // The insert fails after the point where the target's rows have to make way. 'Keep' can still
    // be counted only if the removal and the insert of a set stand or fall together.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM razlozi_storna WHERE sifra_blagajne = '02' AND opis = 'Keep'"), 1)
        << "the failed set keeps the target's rows";
}

// The phases run on the same seeded data, and their order matters: register 02 has to survive the
// refusals, the partial delete and the failed delete, because the last phase needs it to remove.
TEST_P(RegisterDialogsTest, DeleteRemovesTheRegisterOnlyAfterAllFifteenSets) {
    AddRegisters();
    struct Case {
        const char* reg;
        const char* message;
    };
    const Case checks[] = {
        {"99", "Error ne možete obrisati dflt(99) blagajnu !!"},
        {"", "Error blagajna iz koje brišemo!!"},
        {"00", "Error blagajna IZ, samo nule nisu dozvoljene !!"},
    };
    for (const Case& c : checks) {
        Run<CRegisterDeleteDlg>([&](CRegisterDeleteDlg& dlg) {
            dlg.SetItemText(Sets::kRegister, c.reg);
            dlg.PressButton(gui::IDOK);
            EXPECT_EQ(dlg.ItemText(Sets::kMessages), c.message);
            dlg.PressButton(gui::IDCANCEL);
        });
    }
    // With an empty base register the empty input equals it, so the dflt check answers first. With
    // base 99 the same empty input got "Error blagajna iz koje brišemo!!" above. The base stays
    // empty for the rest of the test, and 02 still differs from it.
    g_registrySettings.BaseBlag[0] = '\0';
    Run<CRegisterDeleteDlg>([&](CRegisterDeleteDlg& dlg) {
        dlg.PressButton(gui::IDOK);
        EXPECT_EQ(dlg.ItemText(Sets::kMessages), "Error ne možete obrisati dflt() blagajnu !!");
        dlg.PressButton(gui::IDCANCEL);
    });

    // Fourteen boxes: the data go, the register stays.
    Run<CRegisterDeleteDlg>([&](CRegisterDeleteDlg& dlg) {
        dlg.SetItemText(Sets::kRegister, "02");
        // Ticks the box of each set except 1223. One unticked box is enough to keep the register
        // itself.
        for (const auto& set : Sets::kSets) {
            dlg.SetCheck(set.box, set.box != 1223);
        }
        dlg.PressButton(gui::IDOK);
        EXPECT_EQ(dlg.ItemText(2018), "OK");
        EXPECT_EQ(dlg.ItemText(1990), "OK") << "an empty set is deleted too";
        // The set left unticked reports nothing, neither OK nor Error.
        EXPECT_EQ(dlg.ItemText(1228), "");
        dlg.PressButton(gui::IDCANCEL);
    });
    // Together these two counts show the difference: the register's data are gone, but its own row
    // in komunikacije is still there.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM razlozi_storna WHERE sifra_blagajne = '02'"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM komunikacije WHERE sifra_blagajne = '02'"), 1);
    EXPECT_NE(MonthLogText().find("Brisane razlozi_storna: szBlagIz=02, szPomIz= -> Operater: 0000002 Boris"),
              std::string::npos);

    // All fifteen with one failing: the register stays and the message says why.
    fake->Fail(sql::FakeOp::Execute, "DELETE FROM partneri");
    // The fault armed above hits one set out of fifteen. It is spent in this run, since the next
    // run expects full success without resetting anything.
    Run<CRegisterDeleteDlg>([&](CRegisterDeleteDlg& dlg) {
        dlg.SetItemText(Sets::kRegister, "02");
        dlg.PressButton(Sets::kAll);
        dlg.PressButton(gui::IDOK);
        EXPECT_EQ(dlg.ItemText(1995), "Error");
        EXPECT_NE(dlg.ItemText(Sets::kMessages).find("Blagajna nije obrisana"), std::string::npos);
        dlg.PressButton(gui::IDCANCEL);
    });
    EXPECT_EQ(Count("SELECT COUNT(*) FROM komunikacije WHERE sifra_blagajne = '02'"), 1);

    // All fifteen: the register leaves komunikacije and the cost centres.
    Run<CRegisterDeleteDlg>([&](CRegisterDeleteDlg& dlg) {
        dlg.SetItemText(Sets::kRegister, "02");
        dlg.PressButton(Sets::kAll);
        dlg.PressButton(gui::IDOK);
        dlg.PressButton(gui::IDCANCEL);
    });
    EXPECT_EQ(Count("SELECT COUNT(*) FROM komunikacije WHERE sifra_blagajne = '02'"), 0);
    // Counts by blg_dflt alone, so it holds whether the cost centre's row was removed or only its
    // default register changed.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM mjesto_troska WHERE blg_dflt = '02'"), 0);
    EXPECT_NE(MonthLogText().find("Brisane iz komunikacija: szBlagIz=02, szPomIz= -> Operater: 0000002 Boris"),
              std::string::npos);
}

// Leaves out AddRegisters on purpose, as komunikacije has to be empty for the dialog to add a row
// of its own. The new row takes its code from g_registrySettings.Blagajna.
TEST_P(RegisterDialogsTest, AnEmptyListRegistersTheWorkingRegister) {
    StrCopyBounded(g_registrySettings.Blagajna, "05");
    Run<CRegisterListDlg>([&](CRegisterListDlg& dlg) {
        // A failed ASSERT returns from the script alone, and the IDCANCEL press below is then
        // skipped.
        ASSERT_EQ(dlg.List().ItemCount(), 1);
        EXPECT_EQ(dlg.List().ItemText(0, 0), "05");
        EXPECT_EQ(dlg.List().ItemText(0, 2), "05");
        EXPECT_EQ(dlg.List().ItemText(0, 3), "1");
        EXPECT_EQ(dlg.List().ColumnCount(), 33);
        dlg.PressButton(gui::IDCANCEL);
    });
}

TEST_P(RegisterDialogsTest, ListShowsDatesChoosesAndEditsRegisters) {
    AddRegisters();
    // The marker is no register code, so a write of the setting shows even if the dialog were to
    // store the current register again.
    ProgramSettings().SetString("Params", "Blagajna", "untouched");
    Run<CRegisterListDlg>([&](CRegisterListDlg& dlg) {
        ASSERT_EQ(dlg.List().ItemCount(), 2);
        EXPECT_EQ(Headers(dlg.List())[6], "Cjenici");
        // Column 6 shows the seeded artikli value and column 7 the konobari value.
        EXPECT_EQ(dlg.List().ItemText(0, 6), "05.03.2024");
        EXPECT_EQ(Trim(dlg.List().ItemText(0, 7)), "") << "01.01.1970 is blank";
        EXPECT_EQ(Trim(dlg.List().ItemText(1, 6)), "") << "31.12.1970 is blank";
        EXPECT_EQ(dlg.List().ItemText(1, 7), "02.01.1971");
        // Up on the first row and Down on the last change nothing.
        dlg.List().SelectRow(0);
        // The commands are sent at the ends of a two-row list, so a selection that wrapped round
        // or ran past the end would show at once.
        dlg.Command(gui::kAccUp);
        EXPECT_EQ(dlg.List().SelectedRow(), 0);
        dlg.List().SelectRow(1);
        dlg.Command(gui::kAccDown);
        EXPECT_EQ(dlg.List().SelectedRow(), 1);
        // Odabir on the working register writes nothing.
        dlg.List().SelectRow(0);
        dlg.PressButton(gui::IDOK);
    });
    EXPECT_EQ(ProgramSettings().GetString("Params", "Blagajna"), "untouched");
    Run<CRegisterListDlg>([&](CRegisterListDlg& dlg) {
        dlg.List().SelectRow(1);
        dlg.PressButton(gui::IDOK);
    });
    EXPECT_EQ(ProgramSettings().GetString("Params", "Blagajna"), "02");
    EXPECT_STREQ(g_registrySettings.Blagajna, "02");
    // The choice above also changed the global working register, so it is put back before the next
    // part.
    StrCopyBounded(g_registrySettings.Blagajna, "01");

    // Nova: an existing number is refused, a lower-case one stored in upper case, P marked.
    std::vector<std::string> planned;
    // Registered ahead of the list because kNew opens the edit dialog while the list's own script
    // is still running. Both scripts are then active at once, and planned has to outlive them.
    host.OnDialog<CRegisterEditDlg>([&](CRegisterEditDlg& edit) {
        auto* number = edit.ItemAs<QLineEdit>(CRegisterEditDlg::kNumber);
        EXPECT_EQ(edit.Title(), "Unos nove blagajne");
        number->setText("02");
        edit.SetItemText(CRegisterEditDlg::kDescription, "Nova");
        edit.SetItemText(CRegisterEditDlg::kFirmCode, "1");
        edit.PressButton(gui::IDOK);
        // The refused OK leaves the same dialog open, which lets the script go on with another
        // number in it.
        EXPECT_FALSE(edit.IsEnded()) << "an existing register is not overwritten";
        number->setText("");
        // Unlike setText, QLineEdit::insert validates the result, so "p7" goes in the way typed
        // text does.
        number->insert("p7");
        // Read before OK, so the mark must come from the number field itself and not from the
        // save.
        planned.push_back(edit.ItemText(CRegisterEditDlg::kPlanned));
        edit.PressButton(gui::IDOK);
    });
    Run<CRegisterListDlg>([&](CRegisterListDlg& dlg) {
        dlg.PressButton(CRegisterListDlg::kNew);
        // After the save the list has the new row selected, which is how the script finds it
        // without knowing its position.
        EXPECT_EQ(dlg.List().ItemText(dlg.List().SelectedRow(), 0), "P7");
        dlg.PressButton(gui::IDCANCEL);
    });
    EXPECT_EQ(planned, (std::vector<std::string>{"PLANIRANA PROIZVODNJA !!"}));
    // 'Terasa' proves that the refused attempt didn't write its description 'Nova' over register
    // 02.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM komunikacije WHERE sifra_blagajne = '02' AND opis_blagajne = 'Terasa'"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM komunikacije WHERE sifra_blagajne = 'P7'"), 1);

    // Izmjena: the same firm keeps the cost centres, another firm removes the register from them.
    for (const char* firm : {"1", "2"}) {
        // The passes depend on their order. Register 02 starts with firm 1, so the first pass
        // changes nothing and still counts 1 cost centre; the second moves it to firm 2 and the
        // count drops to 0.
        host.OnDialog<CRegisterEditDlg>([&](CRegisterEditDlg& edit) {
            edit.SetItemText(CRegisterEditDlg::kFirmCode, firm);
            edit.PressButton(gui::IDOK);
        });
        Run<CRegisterListDlg>([&](CRegisterListDlg& dlg) {
            // The row is looked up by its code, since the register P7 added above may have shifted
            // the positions.
            dlg.List().SelectRow(RowOf(dlg.List(), 0, "02"));
            dlg.Command(gui::kAccF5);
            dlg.PressButton(gui::IDCANCEL);
        });
        EXPECT_EQ(Count("SELECT COUNT(*) FROM mjesto_troska WHERE blg_dflt = '02'"), *firm == '1' ? 1 : 0) << firm;
    }
}

TEST_P(RegisterDialogsTest, CostCentreUpdateRequest) {
    AddRegisters();
    // Clears the request before each try, so an empty programCode afterwards means that this try
    // made no request. Row 1 is register 02, Terasa.
    auto update = [&](int index) {
        g_reportRequest = ReportRequest{};
        Run<CRegisterListDlg>([&](CRegisterListDlg& dlg) {
            dlg.List().SelectRow(1);
            dlg.SetComboSel(CRegisterListDlg::kCostCentreUpdate, index);
            dlg.OnCostCentreUpdate();
            dlg.PressButton(gui::IDCANCEL);
        });
    };
    // Index 0 makes no request, so this try doesn't depend on the rights answer set below.
    update(0);
    EXPECT_STREQ(g_reportRequest.programCode, "");
    // The same index 2 is tried without and with the right, so the rights answer alone decides
    // whether the request is filled.
    services.rightsAnswer = 0;
    update(2);
    EXPECT_STREQ(g_reportRequest.programCode, "");
    services.rightsAnswer = 1;
    update(2);
    // The request is traced from the inputs: row 1 gives code "02", name "Terasa" and firm "1",
    // and the chosen index 2 arrives as the text "2" in param[3].
    const ReportRequest& r = g_reportRequest;
    EXPECT_STREQ(r.programCode, "zuk");
    EXPECT_STREQ(r.reportCode, "4");
    EXPECT_STREQ(r.param[1], "02");
    EXPECT_STREQ(r.param[2], "Terasa");
    EXPECT_STREQ(r.param[3], "2");
    EXPECT_STREQ(r.firmCode, "1");
    ASSERT_FALSE(services.Requests().empty());
    // Looks at the last rights question asked, the one behind the accepted try.
    EXPECT_EQ(services.Requests().back().action, "IZMJENA MJESTA TROŠKA");
    EXPECT_EQ(services.Requests().back().letters, "VMOIEC");
}

INSTANTIATE_TEST_SUITE_P(Engines, RegisterDialogsTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
