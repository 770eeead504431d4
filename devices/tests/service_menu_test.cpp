/*
 * Tests of the service menu and the editors it leads to: configuration rows, language texts and
 * the register's own settings. A dialog is opened with Begin on g_dbConnection, which the fixture
 * points at the test database; a nested dialog is driven by a script given to box.host.OnDialog
 * before the step that opens it. Results are read from the tables, the event log, the settings
 * store, the host's messages and the recorded program ends. Tables, settings and global blocks are
 * shared program state, so the fixtures clear or preset them before a test.
 */
#include <QCoreApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/db_config.h"
#include "common/db_core.h"
#include "common/operators.h"
#include "common/params.h"
#include "common/registry_settings.h"
#include "common/report_request.h"
#include "common/testing/pos_sandbox.h"
#include "common/text.h"
#include "common/translations.h"
#include "devices/service_editors.h"
#include "devices/service_params_dlg.h"
#include "devices/tests/program_tables.h"
#include "platform/gui/list_control.h"
#include "platform/settings/settings_store.h"
#include "schema/testing/database_test.h"
#include "ui/scripted_program_services.h"

namespace {

// The service dialogs on the program's connection, with a scripted host and program end.
class ServiceMenuTest : public schema::testing::DataAccessTest {
protected:
    void SetUp() override {
        DataAccessTest::SetUp();
        // Without a session nothing is saved or attached, and saved_ stays false for TearDown.
        if (session == nullptr)
            return;
        savedParams_ = qparams;
        savedFlags_ = g_settingsFlags;
        // Puts the program's global connection on the test's database. SqlExec takes no connection
        // argument, so this has to come before the DELETE statements.
        AttachProgramConnection(fake);
        saved_ = true;
        // The tests compare complete lists of rows and events, so rows left by another test would
        // make them fail.
        for (const char* table : {"db_config", "language_table", "db_trace_log", "komunikacije"})
            ASSERT_GE(SqlExec((std::string("DELETE FROM ") + table).c_str()), 0) << SqlErrorText;
    }
    void TearDown() override {
        // If SetUp returned early, the saved blocks are still zeroed, and writing them back would
        // wipe the program's settings.
        if (saved_) {
            qparams = savedParams_;
            g_settingsFlags = savedFlags_;
        }
        DataAccessTest::TearDown();
    }

    // A failed ASSERT leaves only this helper, not the test that called it; the failure is still
    // reported, with the database's own message.
    void AddConfig(const char* config, const char* group, const char* subgroup, const char* sort, const char* key,
                   const char* value, int32_t type) {
        ASSERT_EQ(QDbSaveConfig(&g_dbConnection, config, group, subgroup, sort, key, value, type, 2, errmsg), 1)
            << errmsg;
    }
    void AddText(const char* language, const char* form, const char* variable, const char* text) {
        ASSERT_EQ(QDbSaveLanguage(&g_dbConnection, language, form, variable, text, 2, errmsg), 1) << errmsg;
    }
    std::vector<std::string> ConfigRows() { return servicetest::ConfigRows(); }
    std::vector<std::string> EventLines() { return servicetest::EventLines(); }
    // Reads what the list shows, not the table, so a test can tell a list that was not refreshed
    // from a row that was not written.
    static std::vector<std::string> Column(const gui::ListControl& list, int column) {
        std::vector<std::string> out;
        for (int row = 0; row < list.ItemCount(); ++row)
            out.push_back(list.ItemText(row, column));
        return out;
    }

    postest::PosSandbox box;
    ScriptedProgramServices program;
    ScopedProgramServices scopedProgram{program};
    char errmsg[kErrMsgSize] = "";

private:
    bool saved_ = false;
    QParams savedParams_{};
    SettingsFlags savedFlags_{};
};

// ---- configuration editor ----------------------------------------------------------------------

using ConfigScript = std::function<void(CServiceConfigEditDlg&)>;

// One run of the configuration editor: the row opened, what is done with it, and the state
// expected afterwards. Table rows and shown values are separate fields because they can differ: a
// refused delete leaves the list with the old value.
struct ConfigAttempt {
    const char* name;
    int row;  // list position opened
    ConfigScript script;
    std::string beforeEdit;  // a statement of another session run while the list is open
    // Expected m_bChanged of the list dialog: 1 after a row was inserted, changed or deleted, 0
    // after a refused or cancelled edit.
    int changed;
    std::vector<std::string> messages;
    std::vector<std::string> events;
    std::vector<std::string> rowsAfter;
    std::vector<std::string> valuesShown;  // column "Value" of the list afterwards
    // The selection expected afterwards is a position, not a certain row: deleting the last of
    // three rows, at position 2, leaves position 1 selected.
    int selected;
};

// Builds a script that presses a mode button, fills the fields in the order given and presses the
// finishing button. A finish of 0 presses none, which suits delete, as it acts at once. The lambda
// copies its arguments because it runs after this call has returned.
ConfigScript Edit(int button, std::vector<std::pair<int, std::string>> fields, int finish = gui::IDOK) {
    return [=](CServiceConfigEditDlg& d) {
        d.PressButton(button);
        for (const auto& [id, text] : fields)
            d.SetItemText(id, text);
        if (finish != 0)
            d.PressButton(finish);
    };
}

// Runs each attempt on the same three rows. The insert keeps subgroup iPos_I and sort 5 of the row
// it was opened from, because the script fills in only the other fields. The delete is refused
// when another session has changed just the value, so the old value takes part in finding the row;
// the table then holds COM3 while the list still shows COM1.
TEST_P(ServiceMenuTest, ConfigurationEditorAttempts) {
    using E = CServiceConfigEditDlg;
    // The export order goes by configuration name, 0, 01, POS, although the rows are added as 01,
    // 0, POS.
    const std::vector<std::string> start = {"0|params||9|Lock|x|7", "01|params|iPos_I|5|Port|COM1|1",
                                            "POS|ppos_printer|cmd|1|init|27 64|0"};
    // In the expected event texts the group is right-aligned to 16 characters: "params" has 10
    // spaces before it and "ppos_printer" 4.
    const ConfigAttempt attempts[] = {
        {"insert", 1, Edit(E::kNew, {{E::kConfigName, "02"}, {E::kGroup, "params"}, {E::kKey, "iLcd"},
                                     {E::kValue, "LCD1"}, {E::kType, "3"}}),
         "", 1, {}, {"Unesena stavka konfiguracije:          params, iLcd"},
         {start[0], start[1], "02|params|iPos_I|5|iLcd|LCD1|3", start[2]}, {"x", "COM1", "LCD1", "27 64"}, 1},
        {"change", 1, Edit(E::kChange, {{E::kValue, "COM2 čćž"}, {E::kType, "6"}}), "", 1, {},
         {"Izmjenjena stavka konfiguracije:          params, Port"},
         {start[0], "01|params|iPos_I|5|Port|COM2 čćž|6", start[2]}, {"x", "COM2 čćž", "27 64"}, 1},
        {"change after editing the config name", 1, Edit(E::kChange, {{E::kConfigName, "09"}, {E::kValue, "NEW"}}),
         "", 0, {"Nije izmjenjen parametar: params  Port  NEW "}, {"Pokušaj izmjene konfiguracije:          params, Port"},
         start, {"x", "COM1", "27 64"}, 1},
        {"delete", 2, Edit(E::kDelete, {}, 0), "", 1, {}, {"Obrisana stavka konfiguracije:    ppos_printer, init"},
         {start[0], start[1]}, {"x", "COM1"}, 1},
        {"delete of a row another session changed", 1, Edit(E::kDelete, {}, 0),
         "UPDATE db_config SET conf_opis = 'COM3' WHERE conf_varijabla = 'Port'", 0,
         {"Nije obrisao parametar: params  iPos_I  COM1 "}, {"Pokušaj brisanja konfiguracije:          params, Port"},
         {start[0], "01|params|iPos_I|5|Port|COM3|1", start[2]}, {"x", "COM1", "27 64"}, 1},
        {"view only", 2, Edit(E::kChange, {{E::kValue, "ignored"}}, gui::IDCANCEL), "", 0, {}, {}, start,
         {"x", "COM1", "27 64"}, 2},
    };
    for (const ConfigAttempt& a : attempts) {
        SCOPED_TRACE(a.name);
        // The attempt before this one may have changed the rows and written events, so both tables
        // start again from empty.
        ASSERT_GE(SqlExec("DELETE FROM db_config"), 0);
        ASSERT_GE(SqlExec("DELETE FROM db_trace_log"), 0);
        AddConfig("01", "params", "iPos_I", "5", "Port", "COM1", 1);
        AddConfig("0", "params", "", "9", "Lock", "x", 7);
        AddConfig("POS", "ppos_printer", "cmd", "1", "init", "27 64", 0);
        box.host.Clear();
        CServiceConfigDlg dlg(nullptr, &g_dbConnection);
        dlg.Begin();
        ASSERT_EQ(Column(dlg.List(), 4), (std::vector<std::string>{"x", "COM1", "27 64"}));
        if (!a.beforeEdit.empty()) {
            // Runs after Begin has loaded the list, so the editor opens on a value that the table
            // no longer holds.
            ASSERT_GE(SqlExec(a.beforeEdit.c_str()), 0) << SqlErrorText;
        }
        // The script has to be registered before OpenSelectedRow, which runs the editor and comes
        // back when it is closed. The attempt is captured by reference, which is fine because it
        // outlives that call.
        box.host.OnDialog<CServiceConfigEditDlg>([&a](CServiceConfigEditDlg& d) {
            EXPECT_EQ(d.ItemText(CServiceConfigEditDlg::kMode), "SAMO PREGLED");
            // The editor opens for viewing only; the script's New or Change button has to unlock
            // the fields before a value can be edited.
            EXPECT_FALSE(d.IsItemEnabled(CServiceConfigEditDlg::kValue));
            a.script(d);
        });
        dlg.List().SelectRow(a.row);
        dlg.OpenSelectedRow();
        EXPECT_EQ(dlg.m_bChanged, a.changed);
        EXPECT_EQ(box.host.Texts(), a.messages);
        EXPECT_EQ(EventLines(), a.events);
        EXPECT_EQ(ConfigRows(), a.rowsAfter);
        EXPECT_EQ(Column(dlg.List(), 4), a.valuesShown);
        EXPECT_EQ(dlg.List().SelectedRow(), a.selected);
        EXPECT_TRUE(box.host.Problems().empty());
    }
}

TEST_P(ServiceMenuTest, ConfigurationListRefusesProtectedRowsAndKeepsLongValuesWhole) {
    // The event text has 32 characters up to its colon, 28 for this group and 2 for the separator,
    // so one letter of the key fits within 63. By bytes the limit would fall inside that letter,
    // since ž takes two.
    const std::string group = "grupa_s_dugim_imenom_od_28zn";
    AddConfig("0", "params", "", "9", "Lock", "x", 7);
    AddConfig("0", group.c_str(), "", "9", "žžžžžžž", "y", 2);
    CServiceConfigDlg dlg(nullptr, &g_dbConnection);
    dlg.Begin();
    EXPECT_EQ(dlg.Title(), "Configuration ( ONLY FOR SERVICE )");
    EXPECT_EQ(dlg.List().ColumnCount(), 7);
    // The image number is the row's type. The long group sorts before "params", so the type-7 row
    // is at position 1 and the type-2 row at 0.
    EXPECT_EQ(dlg.List().ItemImage(1), 7);
    EXPECT_EQ(dlg.List().ItemText(1, 6), "  7");
    EXPECT_EQ(dlg.List().ItemImage(0), 2);
    EXPECT_FALSE(dlg.IsItemShown(gui::IDCANCEL));

    // The type-7 "params" row: only the refusal, no editor.
    int editors = 0;
    box.host.OnDialog<CServiceConfigEditDlg>([&](CServiceConfigEditDlg& d) {
        // Counts the editors opened, which has to stay 0 for the refused row and become 1 after
        // the double click.
        ++editors;
        d.PressButton(CServiceConfigEditDlg::kChange);
        // 255 letters of two bytes each reach the table whole; the edit takes no more.
        d.SetItemText(CServiceConfigEditDlg::kValue, std::string(300, 'x'));
        EXPECT_EQ(d.ItemText(CServiceConfigEditDlg::kValue).size(), 255u);
        std::string letters;
        for (int i = 0; i < 255; ++i)
            letters += "č";
        d.SetItemText(CServiceConfigEditDlg::kValue, letters);
        d.PressButton(gui::IDOK);
    });
    dlg.List().SelectRow(1);
    dlg.OpenSelectedRow();
    EXPECT_EQ(box.host.Texts(), std::vector<std::string>{"OVAJ PARAMETAR NE MOŽETE MIJENJATI !!!"});
    EXPECT_EQ(editors, 0);

    // Another type of "params" opens, through a right double click.
    dlg.List().SelectRow(0);
    // visualItemRect gives viewport coordinates, so the event is sent to the viewport and not to
    // the list itself. sendEvent returns after the event was handled, so the counter can be
    // checked right after it.
    const QRect rect = dlg.List().visualItemRect(dlg.List().topLevelItem(0));
    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(rect.center()), QPointF(rect.center()), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(dlg.List().viewport(), &click);
    EXPECT_EQ(editors, 1);
    EXPECT_EQ(dlg.m_bChanged, 1);
    std::string letters;
    for (int i = 0; i < 255; ++i)
        letters += "č";
    EXPECT_EQ(ConfigRows()[0], "0|" + group + "||9|žžžžžžž|" + letters + "|2");
    EXPECT_EQ(dlg.List().ItemText(0, 4), letters);
    // The event line is cut at 63 characters, between letters.
    EXPECT_EQ(EventLines(), std::vector<std::string>{"Izmjenjena stavka konfiguracije:" + group + ", ž"});
}

// ---- language texts ----------------------------------------------------------------------------

TEST_P(ServiceMenuTest, LanguageEditorInsertsWithoutLanguageAndChangesInPlace) {
    AddText("DE", "F01", "B", "Hallo");
    AddText("EN", "F01", "A", "Hello");
    AddText("SLO", "F01", "A", "Živijo");
    CLanguageTextsDlg dlg(nullptr, &g_dbConnection);
    dlg.Begin();
    EXPECT_EQ(dlg.Title(), "Language ( Insert / Edit )");
    // The list is sorted by form and variable before language: EN and SLO of F01, A stand before
    // DE of F01, B, although DE was added first.
    ASSERT_EQ(Column(dlg.List(), 3), (std::vector<std::string>{"Hello", "Živijo", "Hallo"}));
    // EN has image 1 and SLO image 2; DE gets 0, the same image as the row without a language
    // further down.
    EXPECT_EQ(dlg.List().ItemImage(0), 1);
    EXPECT_EQ(dlg.List().ItemImage(1), 2);
    EXPECT_EQ(dlg.List().ItemImage(2), 0);
    EXPECT_EQ(dlg.List().ItemText(0, 0), "   ");

    // Change: the row keeps its place and selection.
    box.host.OnDialog<CLanguageTextEditDlg>([](CLanguageTextEditDlg& d) {
        EXPECT_EQ(d.ComboSel(CLanguageTextEditDlg::kLanguage), 2);
        d.PressButton(CLanguageTextEditDlg::kChange);
        EXPECT_FALSE(d.IsItemEnabled(CLanguageTextEditDlg::kForm));
        d.SetItemText(CLanguageTextEditDlg::kText, "Zdravo");
        d.PressButton(gui::IDOK);
    });
    dlg.List().SelectRow(1);
    dlg.OpenSelectedRow();
    EXPECT_EQ(dlg.m_bChanged, 1);
    EXPECT_EQ(Column(dlg.List(), 3), (std::vector<std::string>{"Hello", "Zdravo", "Hallo"}));
    EXPECT_EQ(dlg.List().SelectedRow(), 1);

    // New from the "DE" row: no combo item matches, so the language is empty (Croatian icon).
    box.host.OnDialog<CLanguageTextEditDlg>([](CLanguageTextEditDlg& d) {
        EXPECT_EQ(d.ComboSel(CLanguageTextEditDlg::kLanguage), -1);
        d.PressButton(CLanguageTextEditDlg::kNew);
        d.SetItemText(CLanguageTextEditDlg::kForm, "F00");
        d.SetItemText(CLanguageTextEditDlg::kVariable, "NOVI");
        d.SetItemText(CLanguageTextEditDlg::kText, "Novi tekst");
        d.PressButton(gui::IDOK);
    });
    dlg.List().SelectRow(2);
    dlg.OpenSelectedRow();
    ASSERT_EQ(Column(dlg.List(), 3), (std::vector<std::string>{"Novi tekst", "Hello", "Zdravo", "Hallo"}));
    EXPECT_EQ(dlg.List().ItemImage(0), 0);
    // The selection stays at position 2. The new row F00 went to the top, so that position now
    // shows "Zdravo" and no longer "Hallo".
    EXPECT_EQ(dlg.List().SelectedRow(), 2);
    auto* first = ListFirstAs<TranslationRec>(dlg.Rows());
    EXPECT_STREQ(first->jezik, "");

    // Delete at once; a second delete of the same row finds none.
    box.host.OnDialog<CLanguageTextEditDlg>([](CLanguageTextEditDlg& d) { d.PressButton(CLanguageTextEditDlg::kDelete); });
    dlg.List().SelectRow(1);
    dlg.OpenSelectedRow();
    EXPECT_EQ(Column(dlg.List(), 3), (std::vector<std::string>{"Novi tekst", "Zdravo", "Hallo"}));
    EXPECT_EQ(dlg.List().SelectedRow(), 1);
    // The first field is right-aligned to 16 characters, so the empty language of the inserted row
    // leaves 16 spaces. The delete line has another order: form, variable, then language.
    EXPECT_EQ(EventLines(), (std::vector<std::string>{"Changed language params :             SLO, F01, A",
                                                      "Insert language params :                , F00, NOVI",
                                                      "Language param is deleted:             F01, A, EN"}));
    EXPECT_TRUE(box.host.Texts().empty());
}

// ---- service menu ------------------------------------------------------------------------------

class ServiceParamsTest : public ServiceMenuTest {
protected:
    void SetUp() override {
        ServiceMenuTest::SetUp();
        // The return in the base SetUp leaves only the base, so the missing session has to be
        // tested again here.
        if (session == nullptr)
            return;
        // Registers 1 and 02 get a communication row. 05 has none, which the opening test relies
        // on for its error message.
        ASSERT_GE(SqlExec("INSERT INTO komunikacije (sifra_blagajne, opis_blagajne, sifra_ps) VALUES "
                          "('1', 'Prva', '1'), ('02', 'Druga', '1')"),
                  0)
            << SqlErrorText;
        StrCopyBounded(qparams.RedJedan, "FIRMA d.o.o.");
        StrCopyBounded(qparams.RedDva, "Ulica 1");
        StrCopyBounded(qparams.RedTri, "");
        StrCopyBounded(qparams.RedCetiri, "");
        StrCopyBounded(qparams.RedPet, "OIB 123");
        StrCopyBounded(qparams.LangDefault, "EN");
        qparams.FiskOznPros[0] = '\0';
        StrCopyBounded(g_registrySettings.FirSifra, "7");
        StrCopyBounded(g_registrySettings.FirVlasnik, "Firma");
        StrCopyBounded(g_registrySettings.FirVl2, "Druga linija");
        StrCopyBounded(g_registrySettings.OpisBlagajne, "Prva");
        StrCopyBounded(g_registrySettings.Blagajna, "1");
        SettingsStore& store = ProgramSettings();
        // The settings store outlasts a single test, so switches saved by another test are put
        // back to 0 before the dialog loads them.
        for (const char* name : {"bCheckTem", "bBarcRS232", "bCheckItemCr", "iDfltMkd", "bAutoLockN"})
            store.SetInt("Bool", name, 0);
        store.SetString("Bool", "sPortParams", "");
    }
    // Works only while the ids of the five header lines follow one another from kHeader1.
    std::vector<std::string> Headers(const CServiceParamsDlg& dlg) {
        std::vector<std::string> out;
        for (int i = 0; i < 5; ++i)
            out.push_back(dlg.ItemText(CServiceParamsDlg::kHeader1 + i));
        return out;
    }
    // Reads the label from the table and not from qparams, so it shows what was really stored. "-"
    // means that no value was read, which keeps that case apart from an empty label.
    std::string FiscalLabel(const char* config) {
        char value[kConfigValueSize] = "";
        return DbGetString(&g_dbConnection, config, "pkorisnik", "", "FiskOznPros", value, errmsg) == 1 ? value : "-";
    }
    ServiceMenuHooks hooks;
};

TEST_P(ServiceParamsTest, OpeningFillsTheMenuInItsOrder) {
    // A blank register becomes "1" before the communication row is read.
    StrCopyBounded(g_registrySettings.Blagajna, "");
    {
        // The dialog has its own block so that it is gone before the register is changed for the
        // second opening.
        CServiceParamsDlg dlg(hooks);
        dlg.Begin();
        EXPECT_EQ(dlg.Title(), "NEW PARAMS WILL BE ACEPTED AFTER RESTART APLICATION !!");
        EXPECT_STREQ(g_registrySettings.Blagajna, "1");
        EXPECT_EQ(dlg.ItemText(CServiceParamsDlg::kCommCode), "1");
        EXPECT_EQ(dlg.ItemText(CServiceParamsDlg::kCommName), "Prva");
        EXPECT_EQ(Headers(dlg), (std::vector<std::string>{"FIRMA d.o.o.", "Ulica 1", "", "", "OIB 123"}));
        EXPECT_EQ(dlg.ItemText(CServiceParamsDlg::kPos1), "Not set");
        EXPECT_EQ(dlg.ItemText(CServiceParamsDlg::kLcd), "Lcd not set");
        EXPECT_EQ(dlg.ItemAs<QTextEdit>(CServiceParamsDlg::kWarning)->toPlainText(), "Don't change! Administrator only.");
        EXPECT_EQ(dlg.ComboSel(CServiceParamsDlg::kLanguage), 1);
        for (int id : {CServiceParamsDlg::kPos2, CServiceParamsDlg::kLcd, CServiceParamsDlg::kSerialReader,
                       CServiceParamsDlg::kLanguage, CServiceParamsDlg::kDblRow2, CServiceParamsDlg::kDblRow3})
            EXPECT_FALSE(dlg.IsItemEnabled(id)) << id;
        EXPECT_TRUE(box.host.Texts().empty());
        // The counter goes by letters, not bytes: these three letters take six bytes in UTF-8 and
        // show as 3, padded to four places.
        dlg.ItemAs<QLineEdit>(CServiceParamsDlg::kHeader1 + 2)->setText("čćž");
        EXPECT_EQ(dlg.ItemText(CServiceParamsDlg::kLineLength), "   3");
        dlg.PressButton(gui::IDCANCEL);
        EXPECT_TRUE(dlg.IsEnded());
    }
    // Leaving with Cancel and no saved change does not end the program.
    EXPECT_TRUE(program.Ends().empty());

    // A register without a label gets "POSL1" written; one without a communication row shows
    // the error and keeps the header lines empty.
    StrCopyBounded(g_registrySettings.Blagajna, "05");
    // Drops the messages so far, so the single message expected below belongs to this opening.
    box.host.Clear();
    CServiceParamsDlg dlg(hooks);
    dlg.Begin();
    // The new label has to reach three places: the table row of register 05, qparams and the field
    // of the dialog.
    EXPECT_EQ(FiscalLabel("05"), "POSL1");
    EXPECT_STREQ(qparams.FiskOznPros, "POSL1");
    EXPECT_EQ(dlg.ItemText(CServiceParamsDlg::kFiscalLabel), "POSL1");
    ASSERT_EQ(box.host.Texts().size(), 1u);
    EXPECT_NE(box.host.Texts()[0].find("05"), std::string::npos);
    EXPECT_EQ(Headers(dlg), (std::vector<std::string>{"", "", "", "", ""}));
    EXPECT_EQ(dlg.ItemText(CServiceParamsDlg::kCommCode), "");
    dlg.PressButton(gui::IDCANCEL);
}

TEST_P(ServiceParamsTest, SwitchesSaveOnOkAndCheckTemAtOnce) {
    {
        CServiceParamsDlg dlg(hooks);
        dlg.Begin();
        // This switch is stored as soon as it is pressed, so it survives the Cancel below. The
        // RS232 switch shows the port help but reaches the store only with OK, so it is still 0
        // afterwards.
        dlg.PressButton(CServiceParamsDlg::kCheckTem);
        dlg.PressButton(CServiceParamsDlg::kBarcRs232);
        EXPECT_EQ(box.host.Texts(), std::vector<std::string>{CServiceParamsDlg::kPortHelp});
        dlg.PressButton(gui::IDCANCEL);
    }
    EXPECT_EQ(ProgramSettings().GetInt("Bool", "bCheckTem", 0), 1);
    EXPECT_EQ(ProgramSettings().GetInt("Bool", "bBarcRS232", 0), 0);
    EXPECT_TRUE(program.Ends().empty());

    box.host.Clear();
    CServiceParamsDlg dlg(hooks);
    dlg.Begin();
    EXPECT_TRUE(dlg.IsChecked(CServiceParamsDlg::kCheckTem));
    dlg.SetCheck(CServiceParamsDlg::kBarcRs232, true);
    dlg.SetItemText(CServiceParamsDlg::kPortParams, "1,4800,E,7,1");
    dlg.SetCheck(CServiceParamsDlg::kCheckItemCr, true);
    dlg.SetCheck(CServiceParamsDlg::kAutoLock, true);
    dlg.SetCheck(CServiceParamsDlg::kJointMt, true);
    dlg.SetItemText(CServiceParamsDlg::kDefaultMkd, "abc");
    // Puts another value in the store just before OK. The 0 expected below, read with 9 as the
    // default for a missing key, then proves that OK itself wrote "abc" as 0.
    ProgramSettings().SetInt("Bool", "iDfltMkd", 4);
    dlg.PressButton(gui::IDOK);
    SettingsStore& store = ProgramSettings();
    EXPECT_EQ(store.GetInt("Bool", "bBarcRS232", 0), 1);
    EXPECT_EQ(store.GetString("Bool", "sPortParams", ""), "1,4800,E,7,1");
    EXPECT_EQ(store.GetInt("Bool", "bCheckItemCr", 0), 1);
    EXPECT_EQ(store.GetInt("Bool", "bAutoLockN", 0), 1);
    EXPECT_EQ(store.GetInt("Bool", "iDfltMkd", 9), 0);
    char value[kConfigValueSize] = "";
    // The joint switch goes to the configuration table under "0" and "params", while the switches
    // checked above go to the settings store.
    ASSERT_EQ(DbGetString(&g_dbConnection, "0", "params", "", "bJointMt", value, errmsg), 1);
    EXPECT_STREQ(value, "1");
    EXPECT_EQ(box.host.Texts().back(), "YOU HAVE TO START PROGRAM AFTER EXIT !!!!");
    EXPECT_EQ(EventLines().back(), "Aplikacija ZUK završila sa radom! - Promjena konfiguracije !!");
    EXPECT_EQ(program.Ends(), std::vector<int>{0});
    EXPECT_TRUE(dlg.IsEnded());
}

TEST_P(ServiceParamsTest, CancelAfterASavedConfigurationRowEndsTheProgram) {
    // Type 2 can be edited; a "params" row of type 7 would be refused, and nothing would count as
    // changed.
    AddConfig("0", "params", "", "9", "Other", "y", 2);
    // Three dialogs nest here: the menu opens the list and the list opens the editor. Both scripts
    // are registered first, because the inner dialogs run while the menu's button press is still
    // being handled.
    box.host.OnDialog<CServiceConfigEditDlg>([](CServiceConfigEditDlg& d) {
        d.PressButton(CServiceConfigEditDlg::kChange);
        d.SetItemText(CServiceConfigEditDlg::kValue, "z");
        d.PressButton(gui::IDOK);
    });
    box.host.OnDialog<CServiceConfigDlg>([](CServiceConfigDlg& d) {
        d.List().SelectRow(0);
        d.OpenSelectedRow();
        d.PressButton(gui::IDOK);
    });
    CServiceParamsDlg dlg(hooks);
    dlg.Begin();
    dlg.PressButton(CServiceParamsDlg::kConfiguration);
    // The change made in the list has reached the menu's own flag. Cancel is hidden from now on,
    // but the program ends only when the menu is left.
    EXPECT_EQ(dlg.m_bChanged, 1);
    EXPECT_FALSE(dlg.IsItemShown(gui::IDCANCEL));
    EXPECT_TRUE(program.Ends().empty());
    // Although the button is hidden, the command can still arrive this way, and after a saved
    // change it has to end the program just as OK does.
    dlg.Command(gui::IDCANCEL);  // the close box
    EXPECT_EQ(box.host.Texts().back(), "PARAMETRI SU BILI MIJENJANI, POTREBNO JE PONOVO STARTATI PROGRAM!!!!");
    EXPECT_EQ(program.Ends(), std::vector<int>{0});
    EXPECT_TRUE(dlg.IsEnded());
}

TEST_P(ServiceParamsTest, UpdateJobsAskRightsAndWriteTheirRequests) {
    StrCopyBounded(g_currentOperator.id_radnika, "1234567");
    CServiceParamsDlg dlg(hooks);
    dlg.Begin();
    // Without the right, the request is recorded but the job must not start: the read below
    // returns 0 because there is no report file.
    program.rightsAnswer = 0;
    dlg.PressButton(CServiceParamsDlg::kGroupsAndTaxes);
    ASSERT_EQ(program.Requests().size(), 1u);
    EXPECT_EQ(program.Requests()[0].letters, "VMOIEC");
    EXPECT_EQ(program.Requests()[0].action, "IZMJENA GRUPA I POREZA");
    ReportRequest read{};
    EXPECT_EQ(ReadReportFile("MIRVEX", "zuk", ".PRN", read, g_dbConnection), 0);

    program.rightsAnswer = 1;
    dlg.PressButton(CServiceParamsDlg::kGroupsAndTaxes);
    ASSERT_EQ(ReadReportFile("MIRVEX", "zuk", ".PRN", read, g_dbConnection), 1);
    EXPECT_STREQ(read.programCode, "zuk");
    EXPECT_STREQ(read.reportCode, "5");
    EXPECT_STREQ(read.title, "AŽURIRANJE GRUPA ARTIKALA");
    EXPECT_STREQ(read.param[1], "1");
    EXPECT_STREQ(read.param[2], "Prva");
    EXPECT_STREQ(read.param[3], "1");
    EXPECT_STREQ(read.operatorId, "1234567");
    EXPECT_STREQ(read.firmCode, "7");
    EXPECT_STREQ(read.firmName, "Firma");
    // Removed so that the next read cannot find this file in place of the one the second job
    // writes.
    std::filesystem::remove(read.filePath);

    dlg.PressButton(CServiceParamsDlg::kDefaultMatrix);
    EXPECT_EQ(program.Requests().back().action, "AŽURIRANJE DFLT MATRICA");
    ASSERT_EQ(ReadReportFile("MIRVEX", "zuk", ".PRN", read, g_dbConnection), 1);
    EXPECT_STREQ(read.reportCode, "1");
    // The same record is read into again, so the empty title and operator show that the first
    // job's texts do not linger in it.
    EXPECT_STREQ(read.title, "");
    EXPECT_STREQ(read.operatorId, "");
    dlg.PressButton(gui::IDCANCEL);
}

TEST_P(ServiceParamsTest, RegisterSwitchThroughThePicker) {
    // Register 02 has its label in the table beforehand, so no default "POSL1" is needed for it.
    ASSERT_EQ(ConfigSetString("02", "pkorisnik", "", "FiskOznPros", "POSL2"), 1);
    // Stands for a confirmed choice: it sets the globals, copies the code to the caller's buffer
    // within its size and returns 1. The dialog has to refresh its fields from the new register
    // after that.
    hooks.pickRegister = [](char* dest, std::size_t size) {
        // As the picker's own OK: the working register and its label.
        StrCopyBounded(g_registrySettings.Blagajna, "02");
        StrCopyBounded(qparams.FiskOznPros, "POSL2");
        StrCopyBounded(dest, size, "02");
        return 1;
    };
    CServiceParamsDlg dlg(hooks);
    dlg.Begin();
    EXPECT_EQ(dlg.ItemText(CServiceParamsDlg::kRegisterCode), "1");
    // Changed after Begin has filled the fields, so the new text in the header line shows that a
    // switch also refills the header from qparams.
    StrCopyBounded(qparams.RedJedan, "NOVA FIRMA");
    dlg.PressButton(CServiceParamsDlg::kSwitchRegister);
    EXPECT_STREQ(g_registrySettings.Blagajna, "02");
    EXPECT_EQ(dlg.ItemText(CServiceParamsDlg::kRegisterCode), "02");
    EXPECT_EQ(dlg.ItemText(CServiceParamsDlg::kCommCode), "02");
    EXPECT_EQ(dlg.ItemText(CServiceParamsDlg::kCommName), "Druga");
    EXPECT_EQ(dlg.ItemText(CServiceParamsDlg::kFiscalLabel), "POSL2");
    EXPECT_EQ(dlg.ItemText(CServiceParamsDlg::kHeader1), "NOVA FIRMA");

    // A cancelled picker changes nothing but refreshes.
    hooks.pickRegister = nullptr;
    dlg.PressButton(gui::IDCANCEL);
    EXPECT_TRUE(program.Ends().empty());
}

INSTANTIATE_TEST_SUITE_P(Engines, ServiceMenuTest, sql::testing::Engines(), sql::testing::EngineName);
// The derived fixture needs its own line: instantiating ServiceMenuTest does not cover the tests
// of ServiceParamsTest.
INSTANTIATE_TEST_SUITE_P(Engines, ServiceParamsTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
