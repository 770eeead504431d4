/*
 * Scripts two pickers, one that chooses the working register and one that chooses a price list
 * code, once per engine. The caller fills the dialog's public fields before DoModal, which lists
 * the matching rows and plays the script given to the host. A choice returns 1 and leaves its
 * result in the same fields; leaving without one returns 0. Choosing a register also changes
 * g_registrySettings.Blagajna and the label in qparams.FiskOznPros, so the tests set both to known
 * values first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/db_config.h"
#include "masterdata/register_picker.h"
#include "masterdata/tests/masterdata_test.h"
#include "platform/sql/fake_session.h"
#include "platform/gui/accelerators.h"

namespace {

class RegisterPickerTest : public MasterDataTest {
protected:
    void SetUp() override {
        MasterDataTest::SetUp();
        if (session == nullptr) {
            return;
        }
        // The codes are chosen to overlap: "0" is part of the allowed text " 01 03 ", so a plain
        // substring search would list it by mistake. '03' is inactive and '07' belongs to another
        // firm.
        ASSERT_EQ(SqlExec("INSERT INTO komunikacije (sifra_blagajne, opis_blagajne, sifra_ps, aktivna) VALUES "
                          "('0', 'Nula', '1', 1), ('01', 'Šank', '1', 1), ('013', 'Terasa', '1', 1), "
                          "('03', 'Kuhinja', '1', 0), ('07', 'Drugi', '2', 1)"),
                  0)
            << SqlErrorText;
    }
};

TEST_P(RegisterPickerTest, FirmAndAllowedRegistersNarrowTheListAndAChoiceSwitchesTheWorkingRegister) {
    ASSERT_EQ(DbSetString(&conn, "03", "pkorisnik", "", "FiskOznPros", "POSLOVNI PROSTOR TRI - DUGI NAZIV", errmsg), 1)
        << errmsg;
    // A known old label, so that a label that was never read again would show.
    StrCopyBounded(qparams.FiskOznPros, "STARO");
    struct Case {
        const char* what;
        const char* firm;
        const char* allowed;
        const char* preselect;
        std::vector<std::string> listed;
        int selected;
        const char* firmName;  // static 1138 as shown
    };
    // The selected row follows from the list: "013" is at index 2 of the firm's four registers,
    // "01" isn't among firm 2's and falls back to row 0, and an empty list gives -1. "Alfa" is
    // handed over in each case, but a blank firm code keeps it from being shown.
    const Case cases[] = {
        {"blank firm: every register, no firm texts", "", "", "", {"0", "01", "013", "03", "07"}, 0, ""},
        {"one firm", "1", "", "013", {"0", "01", "013", "03"}, 2, "Alfa"},
        {"allowed 01 and 03 only", "1", " 01 03 ", "", {"01", "03"}, 0, "Alfa"},
        {"a preselected code not listed", "2", "", "01", {"07"}, 0, "Alfa"},
        {"a firm without registers", "9", "", "", {}, -1, "Alfa"},
    };
    for (const Case& c : cases) {
        // Drops the texts and scripts of the previous round, so the check for no texts covers this
        // round alone.
        host.Clear();
        StrCopyBounded(g_registrySettings.Blagajna, "01");
        host.OnDialog<CRegisterPickDlg>([&](CRegisterPickDlg& dlg) {
            EXPECT_EQ(dlg.Title(), "Izbor blagajne");
            EXPECT_EQ(Column(dlg.List(), 0), c.listed) << c.what;
            EXPECT_EQ(dlg.List().SelectedRow(), c.selected) << c.what;
            EXPECT_EQ(dlg.ItemText(CRegisterPickDlg::kFirmName), c.firmName) << c.what;
            EXPECT_EQ(dlg.ItemText(CRegisterPickDlg::kWorkingRegister), "01");
            dlg.PressButton(gui::IDCANCEL);
        });
        CRegisterPickDlg dlg;
        // The fields have to be filled before DoModal, since the list is already narrowed by them
        // when the script starts.
        StrCopyBounded(dlg.firmCode, c.firm);
        StrCopyBounded(dlg.firmName, "Alfa");
        StrCopyBounded(dlg.firmNote, "Ivo");
        StrCopyBounded(dlg.allowedRegisters, c.allowed);
        StrCopyBounded(dlg.registerCode, c.preselect);
        EXPECT_EQ(dlg.DoModal(), 0) << c.what;
        EXPECT_STREQ(g_registrySettings.Blagajna, "01") << "Cancel keeps the working register";
        EXPECT_TRUE(host.Texts().empty()) << c.what;
    }

    // Enter on an empty list; then an inactive register is chosen by a double-click.
    host.Clear();
    // Enter without a row gives a text and leaves the picker open, so the script has to cancel it.
    host.OnDialog<CRegisterPickDlg>([&](CRegisterPickDlg& dlg) {
        dlg.Command(gui::kAccEnter);
        EXPECT_FALSE(dlg.IsEnded());
        dlg.PressButton(gui::IDCANCEL);
    });
    CRegisterPickDlg none;
    StrCopyBounded(none.firmCode, "9");
    EXPECT_EQ(none.DoModal(), 0);
    EXPECT_EQ(host.Texts(), std::vector<std::string>{"Nije selektirana stavka ??"});

    host.OnDialog<CRegisterPickDlg>([&](CRegisterPickDlg& dlg) {
        // Starts at 013 and moves down one row to 03, so the double-click takes a row reached by
        // the keyboard command. Its aktivna is 0, which doesn't prevent the choice.
        dlg.List().SelectRow(RowOf(dlg.List(), 0, "013"));
        dlg.Command(gui::kAccDown);
        const int row = dlg.List().SelectedRow();
        EXPECT_EQ(row, RowOf(dlg.List(), 0, "03"));
        emit dlg.List().RowDoubleClicked(row);
    });
    CRegisterPickDlg pick;
    EXPECT_EQ(pick.DoModal(), 1);
    EXPECT_STREQ(pick.registerCode, "03");
    EXPECT_STREQ(pick.registerName, "Kuhinja");
    EXPECT_STREQ(g_registrySettings.Blagajna, "03");
    EXPECT_STREQ(qparams.FiskOznPros, "POSLOVNI PROSTOR TRI - ") << "cut to 23 characters";

    // The same register again without a label row: the label is read again and becomes empty.
    ASSERT_EQ(SqlExec("DELETE FROM db_config WHERE conf_broj_blagajne = '03'"), 0) << SqlErrorText;
    // No new script is registered: the one above is played again and picks 03 once more. Choosing
    // the register that is already the working one must still refresh the label.
    CRegisterPickDlg again;
    EXPECT_EQ(again.DoModal(), 1);
    EXPECT_STREQ(qparams.FiskOznPros, "");
}

TEST_P(RegisterPickerTest, AFailedReadEndsThePickerAfterItsText) {
    // No script is given here, because the picker has to end by itself when its cursor can't be
    // opened.
    fake->FailOpen("blg_kom_cursor", 5);
    CRegisterPickDlg dlg;
    EXPECT_EQ(dlg.DoModal(), 0);
    const auto texts = host.Texts();
    ASSERT_EQ(texts.size(), 1u);
    // rfind with position 0 tests for a prefix; the database's own error text may follow and
    // differ between engines.
    EXPECT_EQ(texts[0].rfind("Error reading blg_kom_cursor :\n", 0), 0u) << texts[0];
    EXPECT_TRUE(host.Problems().empty());
}

TEST_P(RegisterPickerTest, AuxiliaryRegisterPickerChoosesAPriceListCodeByClick) {
    // Rows are grouped by price list code within the register: 01 has one row with '' and two with
    // A1, which gives the counts 1 and 2. The 'B' row belongs to 02 and stays out.
    ASSERT_EQ(SqlExec("INSERT INTO cjenici (sifra_blagajne, sifra_robe, sifra_cjenika) VALUES "
                      "('01', '1', ''), ('01', '2', 'A1'), ('01', '3', 'A1'), ('02', '4', 'B')"),
              0)
        << SqlErrorText;
    host.OnDialog<CAuxRegisterPickDlg>([&](CAuxRegisterPickDlg& dlg) {
        EXPECT_FALSE(dlg.IsItemShown(gui::IDOK));
        EXPECT_EQ(Headers(dlg.List()), (std::vector<std::string>{"        Blagajna", "Pomočna", "Broj redova"}));
        EXPECT_EQ(Column(dlg.List(), 1), (std::vector<std::string>{"", "A1"}));
        EXPECT_EQ(Column(dlg.List(), 2), (std::vector<std::string>{"1", "2"}));
        EXPECT_EQ(dlg.List().SelectedRow(), 0);
        // OK is hidden, so the click itself makes the choice and ends the dialog.
        dlg.List().SelectRow(1);
        dlg.OnListClick();
    });
    CAuxRegisterPickDlg dlg;
    StrCopyBounded(dlg.registerCode, "01");
    EXPECT_EQ(dlg.DoModal(), 1);
    EXPECT_STREQ(dlg.priceListCode, "A1");

    // A failed read leaves an empty list after its text; only IZLAZ leaves it.
    fake->FailOpen("pom_blg_cursor", 5);
    host.OnDialog<CAuxRegisterPickDlg>([&](CAuxRegisterPickDlg& failed) {
        EXPECT_EQ(failed.List().ItemCount(), 0);
        // A click without rows neither ends the dialog nor adds a text, which is why exactly one
        // text is expected below.
        failed.OnListClick();
        EXPECT_FALSE(failed.IsEnded());
        failed.PressButton(gui::IDCANCEL);
    });
    CAuxRegisterPickDlg failed;
    StrCopyBounded(failed.registerCode, "01");
    EXPECT_EQ(failed.DoModal(), 0);
    const auto texts = host.Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rfind("Error reading pom_blg_cursor :\n", 0), 0u) << texts[0];
}

INSTANTIATE_TEST_SUITE_P(Engines, RegisterPickerTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
