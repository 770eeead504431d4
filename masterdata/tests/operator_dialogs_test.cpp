/*
 * Tests the operator list and editor from opening to the stored rows: who may open the editor,
 * what it refuses to save, how ids are given and what a save changes on other registers. The
 * fixture stores operators on two registers and makes one of them the current operator, a global
 * that the dialogs read to decide on rights. Tests go through the list to reach the editor, with
 * nested scripts, and then check messages, the database, the event log, the monthly log file and
 * the requests made to the program services. A global such as the working register or the current
 * operator is changed before the dialog that reads it is opened.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QLineEdit>

#include "common/db_access.h"
#include "common/db_event_log.h"
#include "common/report_request.h"
#include "masterdata/operator_dialogs.h"
#include "masterdata/tests/masterdata_test.h"
#include "platform/gui/accelerators.h"
#include "platform/sql/fake_session.h"
#include "ui/date_entry_dialog.h"

namespace {

using List = COperatorListDlg::ControlId;
using Edit = COperatorEditDlg::ControlId;

// Builds a record in memory without storing it. It starts zeroed, so unnamed fields are empty, and
// both dates default to 01.01.1970, which the list shows as blank.
OperatorRec Operator(const char* id, const char* reg, const char* code, const char* name, const char* tip,
                     const char* letters, const char* oib, int active = 1, const char* arrival = "01.01.1970") {
    OperatorRec rec{};
    StrCopyBounded(rec.id_radnika, id);
    StrCopyBounded(rec.sifra_blagajne, reg);
    StrCopyBounded(rec.sifra, code);
    StrCopyBounded(rec.ime, name);
    StrCopyBounded(rec.tip, tip);
    StrCopyBounded(rec.key_operatera, letters);
    StrCopyBounded(rec.mat_broj, oib);
    StrCopyBounded(rec.datum_dolaska, arrival);
    StrCopyBounded(rec.datum_odlaska, "01.01.1970");
    rec.aktivan = active;
    return rec;
}

// Stocks the database with two registers. On 01 are Ana, with the letters PSV, and Boris, an
// administrator by his "A"; on 02 are Ana again under the same id, and Vesna with 0000005. That
// gives the tests a person present on both registers, one found only on the other, and 0000006 as
// the next free id.
class OperatorDialogsTest : public MasterDataLogTest {
protected:
    void SetUp() override {
        MasterDataLogTest::SetUp();
        // The base class can come back without a database session; storing rows would then fail,
        // so it stops here too.
        if (session == nullptr) {
            return;
        }
        Add(Operator("0000001", "01", "1111", "Ana", "", "PSV", "11111111111", 1, "15.03.2024"));
        Add(Operator("0000002", "01", "2222", "Boris", "A", "M", "22222222222"));
        Add(Operator("0000001", "02", "1111", "Ana", "", "PSV", "11111111111"));
        Add(Operator("0000005", "02", "5555", "Vesna", "", "PK", "55555555555"));
        // Boris works as administrator unless a test replaces this record.
        g_currentOperator = Operator("0000002", "01", "", "Boris", "A", "M", "");
    }
    // The ASSERT ends this helper only; the calling test goes on after a failed insert.
    void Add(const OperatorRec& rec) { ASSERT_EQ(QDbSaveOperater(&conn, &rec, 1, errmsg), 1) << errmsg; }
    // Gives copies of a register's operators. The shared list is cleared and refilled by the next
    // read, so pointers into it would not last.
    std::vector<OperatorRec> Stored(const char* reg) {
        ListClear(list);
        EXPECT_EQ(QDbGetOperateri(&conn, list, reg, errmsg), 1) << errmsg;
        std::vector<OperatorRec> rows;
        for (auto* rec = ListFirstAs<OperatorRec>(list); rec != nullptr; rec = ListNextAs(rec)) {
            rows.push_back(*rec);
        }
        return rows;
    }
    // Looks an operator up by id, since a row's position depends on the list's order. No match
    // gives an empty optional, which callers assert on before reading fields.
    static std::optional<OperatorRec> ById(const std::vector<OperatorRec>& rows, const std::string& id) {
        for (const OperatorRec& rec : rows) {
            if (id == rec.id_radnika) {
                return rec;
            }
        }
        return std::nullopt;
    }
    // Reads the event log for the date held in the global server date, so that date has to be
    // refreshed before this is called.
    std::vector<std::string> EventLog() {
        std::vector<std::string> lines;
        ListClear(list);
        EXPECT_EQ(QDbGetLlog(&conn, list, g_serverDateTime.dateText, errmsg), 1) << errmsg;
        for (auto* rec = ListFirstAs<TraceLogRowRec>(list); rec != nullptr; rec = ListNextAs(rec)) {
            lines.push_back(rec->tr_opis);
        }
        return lines;
    }
    // Opens the list, runs the script in it and returns the DoModal result. The dialog is local
    // and gone on return, so a picker's short name and id are copied to the caller's object first
    // when one is passed.
    int Run(std::function<void(COperatorListDlg&)> script, int picker = 0, COperatorListDlg* out = nullptr) {
        host.OnDialog<COperatorListDlg>(script);
        COperatorListDlg dlg;
        dlg.m_bPicker = picker;
        StrCopyBounded(dlg.m_szCaption, "Alfa d.o.o.");
        const int result = dlg.DoModal();
        if (out != nullptr) {
            StrCopyBounded(out->m_szIme, dlg.m_szIme);
            StrCopyBounded(out->m_szId, dlg.m_szId);
        }
        return result;
    }
    // Opens the editor from the list on the row (-1: "Novi") and runs the script in it.
    void RunEditor(int row, std::function<void(COperatorEditDlg&)> script) {
        // The editor's script is registered inside the list's script, before the press that opens
        // it. The press returns when the editor has closed, and then the list is cancelled.
        Run([&](COperatorListDlg& dlg) {
            host.OnDialog<COperatorEditDlg>(script);
            if (row < 0) {
                dlg.PressButton(List::kNew);
            } else {
                dlg.List().SelectRow(row);
                dlg.PressButton(List::kEdit);
            }
            dlg.PressButton(gui::IDCANCEL);
        });
    }
    // Sets the three fields that a save insists on. An empty string is allowed and is how the
    // checks for missing input are reached.
    static void Fill(COperatorEditDlg& edit, const char* code, const char* name, const char* oib) {
        edit.SetItemText(Edit::kLoginCode, code);
        edit.SetItemText(Edit::kShortName, name);
        edit.SetItemText(Edit::kOib, oib);
    }
};

TEST_P(OperatorDialogsTest, RightsLettersAccessLevelAndTheListsColumns) {
    // The letters come out in one fixed order whatever the order of ticking: "SVP" gives "PSV".
    // Repeats collapse, as "PPM" gives "PM", and a letter outside the fifteen, like "A", is
    // dropped.
    const std::pair<const char*, const char*> letters[] = {
        {"SVP", "PSV"}, {"MEFLUCRVSOINXKP", "PKXNIOSVRCULFEM"}, {"", ""}, {"PPM", "PM"}, {"A", ""}};
    for (const auto& [ticked, composed] : letters) {
        EXPECT_EQ(ComposeRightsLetters(ticked), composed) << ticked;
    }
    // A single "a" or "A" survives, as a capital; any other text, "AB" included, becomes empty.
    const std::pair<const char*, const char*> levels[] = {{"B", ""}, {"a", "A"}, {"A", "A"}, {"AB", ""}, {"", ""}};
    for (const auto& [typed, kept] : levels) {
        EXPECT_EQ(FilteredAccessLevel(typed), kept) << typed;
    }

    Run([&](COperatorListDlg& dlg) {
        EXPECT_EQ(dlg.ItemText(List::kRegister), "01");
        EXPECT_EQ(dlg.ItemText(List::kCaption), "Alfa d.o.o.");
        EXPECT_EQ(Column(dlg.List(), 0), (std::vector<std::string>{"Ana", "Boris"}));
        EXPECT_EQ(Headers(dlg.List()).size(), 12u);
        // The date 01.01.1970 shows empty, a real one as it is.
        EXPECT_EQ(dlg.List().ItemText(0, 10), "15.03.2024");
        EXPECT_EQ(dlg.List().ItemText(0, 11), "");
        EXPECT_EQ(dlg.List().ItemText(1, 10), "");
        // The labels of the selected operator's letters (PSV) only.
        for (int i = 0; i < kOperatorRightCount; ++i) {
            const char letter = kOperatorRights[i].letter;
            EXPECT_EQ(dlg.IsItemShown(List::kFirstRightLabel + i), letter == 'P' || letter == 'S' || letter == 'V')
                << letter;
        }
        dlg.List().SelectRow(1);
        // Boris has only "M", the last of the fifteen letters in "PKXNIOSVRCULFEM", hence offset
        // 14. P at offset 0 must vanish when the selection moves from Ana to him.
        EXPECT_TRUE(dlg.IsItemShown(List::kFirstRightLabel + 14));
        EXPECT_FALSE(dlg.IsItemShown(List::kFirstRightLabel));
        dlg.PressButton(gui::IDCANCEL);
    });

    // The boxes compose the letters; an administrator types the level, "b" is cleared, "a" is "A".
    RunEditor(-1, [&](COperatorEditDlg& edit) {
        EXPECT_EQ(edit.Title(), "Operateri -> N O V I");
        EXPECT_TRUE(edit.IsChecked(Edit::kFirstRightBox)) << "a new operator starts with P";
        // Both code fields hide what is typed.
        EXPECT_EQ(edit.ItemAs<QLineEdit>(Edit::kLoginCode)->echoMode(), QLineEdit::Password);
        EXPECT_EQ(edit.ItemAs<QLineEdit>(Edit::kSecondCode)->echoMode(), QLineEdit::Password);
        EXPECT_FALSE(edit.ItemAs<QLineEdit>(Edit::kAccessLevel)->isReadOnly());
        // The filter acts on the change itself: the field is already corrected when the next line
        // reads it.
        edit.SetItemText(Edit::kAccessLevel, "b");
        EXPECT_EQ(edit.ItemText(Edit::kAccessLevel), "");
        edit.SetItemText(Edit::kAccessLevel, "a");
        EXPECT_EQ(edit.ItemText(Edit::kAccessLevel), "A");
        // Each box is found by its letter, not by a fixed offset. With the P that a new operator
        // starts with, this makes "PSV".
        for (char letter : {'S', 'V'}) {
            for (int i = 0; i < kOperatorRightCount; ++i) {
                if (kOperatorRights[i].letter == letter) {
                    edit.SetCheck(Edit::kFirstRightBox + i, true);
                }
            }
        }
        Fill(edit, "7Q9K", "Cvita", "33333333333");
        edit.PressButton(gui::IDOK);
        EXPECT_EQ(edit.Result(), 1);
    });
    // The highest id so far belongs to Vesna on register 02, so ids are counted across registers.
    const auto saved = ById(Stored("01"), "0000006");
    ASSERT_TRUE(saved.has_value()) << "the next id after 0000005";
    EXPECT_STREQ(saved->key_operatera, "PSV");
    EXPECT_STREQ(saved->tip, "A");
    EXPECT_STREQ(saved->datum_dolaska, "01.01.1970");
    EXPECT_NE(MonthLogText().find(" bNew = 1, Blagajna = 01, Id_oper = 0000006, Ime = Cvita, Porezni broj = 33333333333"),
              std::string::npos);
    EXPECT_EQ(MonthLogText().find("7Q9K"), std::string::npos) << "no login code in the log";
}

TEST_P(OperatorDialogsTest, OnlyAnAdministratorGivesTheAdministratorsLevel) {
    // Ana has PSV but no administrator level. New still opens the editor for her.
    g_currentOperator = Operator("0000001", "01", "", "Ana", "", "PSV", "");
    RunEditor(-1, [&](COperatorEditDlg& edit) {
        EXPECT_TRUE(edit.ItemAs<QLineEdit>(Edit::kAccessLevel)->isReadOnly());
        // Setting the text from code gets past a read-only field, so this shows that the typed "A"
        // isn't stored even then.
        edit.SetItemText(Edit::kAccessLevel, "A");
        Fill(edit, "3333", "Cvita", "33333333333");
        edit.PressButton(gui::IDOK);
    });
    const auto saved = ById(Stored("01"), "0000006");
    ASSERT_TRUE(saved.has_value());
    EXPECT_STREQ(saved->tip, "");
}

TEST_P(OperatorDialogsTest, TheGateLetsThroughAdministratorOwnerOrPermission) {
    struct Case {
        const char* what;
        const char* tip;
        const char* letters;
        int permission;
        int row;                 // the operator edited: 0 Ana, 1 Boris (administrator)
        const char* logged;      // null: nothing logged
        const char* message;     // null: the editor opens
    };
    // Administrator and owner (the letter V) pass without asking, while somebody with neither
    // depends on the answer of the permission service. A refusal logs nothing and shows no message
    // here. In the last row the owner is logged first and then stopped, because the operator to be
    // edited is an administrator.
    const Case cases[] = {
        {"administrator", "A", "", 0, 0, "Izmjena operatera admin - Cvita (0000009)", nullptr},
        {"owner", "", "V", 0, 0, "Izmjena operatera vlasnik - Cvita (0000009)", nullptr},
        {"permission given", "", "P", 1, 0, "Izmjena operatera - Cvita (0000009)", nullptr},
        {"permission refused", "", "P", 0, 0, nullptr, nullptr},
        {"owner on an administrator", "", "V", 0, 1, "Izmjena operatera vlasnik - Cvita (0000009)",
         "Administrator only"},
    };
    for (const Case& c : cases) {
        // Messages and event log are both emptied, so that a case is compared with its own traces
        // only.
        host.Clear();
        SqlExec("DELETE FROM db_trace_log");
        g_currentOperator = Operator("0000009", "01", "", "Cvita", c.tip, c.letters, "");
        services.permissionAnswer = c.permission;
        bool opened = false;
        RunEditor(c.row, [&](COperatorEditDlg& edit) {
            opened = true;
            edit.PressButton(gui::IDCANCEL);
        });
        // EventLog filters by the global server date, so it's brought up to date before the read.
        RefreshServerDateTime();
        EXPECT_EQ(EventLog(), c.logged != nullptr ? std::vector<std::string>{c.logged} : std::vector<std::string>{})
            << c.what;
        // The editor must open exactly when the access was logged and no message followed.
        EXPECT_EQ(opened, c.logged != nullptr && c.message == nullptr) << c.what;
        EXPECT_EQ(host.Texts(), c.message != nullptr ? std::vector<std::string>{c.message} : std::vector<std::string>{})
            << c.what;
    }
    // Only the permission cases asked, for "AME".
    ASSERT_EQ(services.Requests().size(), 2u);
    EXPECT_EQ(services.Requests()[0].letters, "AME");
}

TEST_P(OperatorDialogsTest, SaveChecksInOrder) {
    struct Case {
        const char* what;
        int row;  // -1 new
        const char* code;
        const char* name;
        const char* oib;
        const char* message;  // null: saved
    };
    // The first three rows fill one more field each time, so the order is login code, name, OIB.
    // Then come the clashes: code "2222" and OIB "22222222222" both belong to Boris on register
    // 01. The messages mask the login code with asterisks but print the OIB. "5555" is Vesna's
    // code on register 02 and may be used again here.
    const Case cases[] = {
        {"no login code", -1, "", "", "", "Mora biti unesena šifra ????"},
        {"no name", -1, "7777", "", "", "Mora biti uneseno ime ????"},
        {"no OIB", -1, "7777", "Nova", "", "Mora biti uneseno OIB ????"},
        {"a login code of this register", -1, "2222", "Nova", "77777777777",
         "Error greška šifra(*******), blagajna(01), operater(Boris)"},
        {"an edit to another's login code", 0, "2222", "Ana", "11111111111",
         "Error greška šifra(*******), blagajna(01), operater(Boris)"},
        {"an OIB of this register", -1, "7777", "Nova", "22222222222",
         "Error greška na istoj blagajni OIB(22222222222), blagajna(01), operater(Boris)"},
        {"a login code of another register", -1, "5555", "Nova", "77777777777", nullptr},
    };
    for (const Case& c : cases) {
        host.Clear();
        bool stayedOpen = false;
        RunEditor(c.row, [&](COperatorEditDlg& edit) {
            Fill(edit, c.code, c.name, c.oib);
            edit.PressButton(gui::IDOK);
            // Read before the Cancel, which would end the editor in either case.
            stayedOpen = !edit.IsEnded();
            if (stayedOpen) {
                edit.PressButton(gui::IDCANCEL);
            }
        });
        EXPECT_EQ(host.Texts(), c.message != nullptr ? std::vector<std::string>{c.message} : std::vector<std::string>{})
            << c.what;
        EXPECT_EQ(stayedOpen, c.message != nullptr) << c.what;
    }
    // Ana, Boris and the one accepted case; six refusals have stored nothing.
    EXPECT_EQ(Stored("01").size(), 3u);
}

TEST_P(OperatorDialogsTest, TakeoverFromAnotherRegisterKeepsTheId) {
    // No has to come first: after a Yes Vesna is on register 01, and the same OIB would be refused
    // as a duplicate there instead of raising the question.
    for (bool yes : {false, true}) {
        host.Clear();
        host.QueueYesNo(yes);
        bool stayedOpen = false;
        RunEditor(-1, [&](COperatorEditDlg& edit) {
            Fill(edit, "7777", "Upisano", "55555555555");
            edit.PressButton(gui::IDOK);
            stayedOpen = !edit.IsEnded();
            if (stayedOpen) {
                edit.PressButton(gui::IDCANCEL);
            }
        });
        EXPECT_EQ(host.Texts(), std::vector<std::string>{"Operater postoji OIB(55555555555), blagajna(02), "
                                                         "operater(Vesna)\n    -- PRIHVATI NAĐENO ?? --"});
        // No leaves the editor open with its input, while Yes saves and closes it.
        EXPECT_EQ(stayedOpen, !yes);
    }
    const auto rows = Stored("01");
    // One row more than at the start, so the round answered with No added none.
    ASSERT_EQ(rows.size(), 3u);
    const auto taken = ById(rows, "0000005");
    ASSERT_TRUE(taken.has_value());
    EXPECT_STREQ(taken->ime, "Vesna") << "his own data, not what was typed";
    EXPECT_STREQ(taken->sifra, "5555");
    EXPECT_STREQ(taken->key_operatera, "PK");
    EXPECT_STREQ(taken->sifra_blagajne, "01");

    // A non-administrator takes over no administrator.
    Add(Operator("0000008", "02", "8888", "Šef", "A", "", "88888888888"));
    g_currentOperator = Operator("0000001", "01", "", "Ana", "", "PSV", "");
    // No answer is queued this time, because the refusal comes in place of the question; the
    // single message below confirms it.
    host.Clear();
    RunEditor(-1, [&](COperatorEditDlg& edit) {
        Fill(edit, "7777", "Upisano", "88888888888");
        edit.PressButton(gui::IDOK);
        EXPECT_FALSE(edit.IsEnded());
        edit.PressButton(gui::IDCANCEL);
    });
    EXPECT_EQ(host.Texts(), std::vector<std::string>{"Administrator only"});
    EXPECT_FALSE(ById(Stored("01"), "0000008").has_value());
}

TEST_P(OperatorDialogsTest, ASaveRenamesOnEveryRegisterAndDeactivatesOnlyHere) {
    RunEditor(0, [&](COperatorEditDlg& edit) {
        EXPECT_EQ(edit.Title(), "Operateri -> I Z M J E N A");
        EXPECT_EQ(edit.ItemText(Edit::kOperatorId), "0000001");
        // The editor shows the current operator, Boris, as the one making the change.
        EXPECT_EQ(edit.ItemText(Edit::kChangedBy), "0000002");
        edit.SetItemText(Edit::kShortName, "Ana M.");
        edit.SetCheck(Edit::kActive, false);
        edit.PressButton(gui::IDOK);
        EXPECT_EQ(edit.Result(), 1);
    });
    const auto here = ById(Stored("01"), "0000001");
    const auto there = ById(Stored("02"), "0000001");
    ASSERT_TRUE(here.has_value());
    ASSERT_TRUE(there.has_value());
    // The two rows belong together by their id: the new name reaches register 02 although the edit
    // was made on 01.
    EXPECT_STREQ(here->ime, "Ana M.");
    EXPECT_STREQ(there->ime, "Ana M.");
    EXPECT_EQ(here->aktivan, 0);
    // The active flag is the exception and stays as it was on the other register.
    EXPECT_EQ(there->aktivan, 1);
    EXPECT_STREQ(here->datum_dolaska, "15.03.2024") << "a stored date stays";
    // Who made the change is recorded on the other register's row as well.
    EXPECT_STREQ(there->izmjena_sifra_operatera, "0000002");
}

TEST_P(OperatorDialogsTest, AnIdTakenMeanwhileGivesTheNextOne) {
    RunEditor(-1, [&](COperatorEditDlg& edit) {
        // The id is proposed when the editor opens, not reserved, so it can be gone by the time of
        // the save.
        EXPECT_EQ(edit.ItemText(Edit::kOperatorId), "0000006");
        // Another back office stores somebody under the proposed id.
        Add(Operator("0000006", "02", "6666", "Drugi", "", "P", "66666666666"));
        Fill(edit, "7777", "Nova", "77777777777");
        edit.PressButton(gui::IDOK);
        EXPECT_EQ(edit.Result(), 1);
        // The editor's own field is updated to the id really used, and the message names both.
        EXPECT_EQ(edit.ItemText(Edit::kOperatorId), "0000007");
    });
    EXPECT_EQ(host.Texts(), std::vector<std::string>{"ID operatera 0000006 je u međuvremenu zauzet.\n"
                                                     "Operater je spremljen pod ID 0000007"});
    const auto saved = ById(Stored("01"), "0000007");
    ASSERT_TRUE(saved.has_value());
    EXPECT_STREQ(saved->ime, "Nova");
}

TEST_P(OperatorDialogsTest, EmptyRegisterPickerPrintAndDelete) {
    // An empty register: Edit says so, New opens the editor on a row of its own.
    StrCopyBounded(g_registrySettings.Blagajna, "09");
    bool opened = false;
    Run([&](COperatorListDlg& dlg) {
        EXPECT_EQ(dlg.List().ItemCount(), 0);
        dlg.PressButton(List::kEdit);
        host.OnDialog<COperatorEditDlg>([&](COperatorEditDlg& edit) {
            opened = true;
            EXPECT_EQ(edit.Title(), "Operateri -> N O V I");
            edit.PressButton(gui::IDCANCEL);
        });
        dlg.PressButton(List::kNew);
        // The row that New put into the list is still shown after the editor was cancelled.
        EXPECT_EQ(dlg.List().ItemCount(), 1);
        dlg.PressButton(gui::IDCANCEL);
    });
    EXPECT_TRUE(opened);
    EXPECT_EQ(host.Texts(), std::vector<std::string>{"Empty"});
    // Back to the stocked register for the rest of the test.
    StrCopyBounded(g_registrySettings.Blagajna, "01");

    // Picker: Enter gives the short name and id, Esc nothing.
    COperatorListDlg out;
    EXPECT_EQ(Run(
                  [&](COperatorListDlg& dlg) {
                      dlg.List().SelectRow(1);
                      // Sends the accelerator's command to the dialog, as the Enter key would,
                      // without pressing a button.
                      dlg.Command(gui::kAccEnter);
                  },
                  1, &out),
              1);
    EXPECT_STREQ(out.m_szIme, "Boris");
    EXPECT_STREQ(out.m_szId, "0000002");
    // The buffers still hold "Boris" from the pick before, so their being empty afterwards shows
    // that Escape gave empty values.
    EXPECT_EQ(Run([&](COperatorListDlg& dlg) { dlg.Command(gui::kAccEscape); }, 1, &out), 0);
    EXPECT_STREQ(out.m_szIme, "");
    EXPECT_STREQ(out.m_szId, "");

    // The print request.
    host.Clear();
    StrCopyBounded(g_registrySettings.FirVlasnik, "Alfa d.o.o.");
    Run([&](COperatorListDlg& dlg) {
        dlg.PressButton(List::kPrint);
        dlg.PressButton(gui::IDCANCEL);
    });
    // Printing makes the first request to the services in this test; opening the editor as an
    // administrator made none.
    ASSERT_EQ(services.Requests().size(), 1u);
    EXPECT_EQ(services.Requests()[0].letters, "VMOIEC");
    EXPECT_EQ(services.Requests()[0].action, "Ispis podataka o operaterima");
    // The dialog leaves its print request in this global, so the fields can be read after it has
    // closed.
    const ReportRequest& r = g_reportRequest;
    EXPECT_STREQ(r.programCode, "002");
    EXPECT_STREQ(r.reportCode, "800");
    EXPECT_STREQ(r.operatorName, "Boris");
    EXPECT_STREQ(r.operatorId, "0000002");
    EXPECT_STREQ(r.firmName, "Alfa d.o.o.");
    EXPECT_STREQ(r.finalFlag, "T");
    EXPECT_STREQ(r.printMode, "A");
    EXPECT_STREQ(r.key1, "") << "no register in the request";
    EXPECT_STRNE(r.serverDate, "");
    EXPECT_TRUE(std::filesystem::exists(r.filePath)) << r.filePath;

    // Deleting the inactive operators: refused to a non-administrator, else after the question.
    Add(Operator("0000007", "01", "7777", "Stari", "", "P", "77777777777", 0));
    // The refused round comes first, so the inactive row is still there for the administrator to
    // delete: three rows after the first, two after the second. The letter V is given in both
    // rounds, so being the owner isn't enough.
    for (const char* tip : {"", "A"}) {
        host.Clear();
        g_currentOperator = Operator("0000002", "01", "", "Boris", tip, "V", "");
        // Only the administrator gets as far as the question, so only then is an answer queued.
        if (*tip == 'A') {
            host.QueueYesNo(true);
        }
        Run([&](COperatorListDlg& dlg) {
            dlg.PressButton(List::kDeleteInactive);
            dlg.PressButton(gui::IDCANCEL);
        });
        EXPECT_EQ(Stored("01").size(), *tip == 'A' ? 2u : 3u) << tip;
    }
    EXPECT_NE(MonthLogText().find("Brisanje ne aktivnih operatera za blagajnu br: 01"), std::string::npos);
    // With none left the data access's error is told.
    host.Clear();
    // The question comes before the search for inactive operators, so it's asked even with none
    // left. It is the first text and the error the second.
    host.QueueYesNo(true);
    Run([&](COperatorListDlg& dlg) {
        dlg.PressButton(List::kDeleteInactive);
        dlg.PressButton(gui::IDCANCEL);
    });
    ASSERT_EQ(host.Texts().size(), 2u);
    EXPECT_NE(host.Texts()[1].find("non activ Operater"), std::string::npos) << host.Texts()[1];
}

// Repeats the suite for each database engine, with a fresh fixture for every test.
INSTANTIATE_TEST_SUITE_P(Engines, OperatorDialogsTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
