/*
 * Tests the rights check and the operator prompt behind it, against the operators that the
 * database fixture creates. A test sets the current operator, registers a handler that types a
 * code, presents a card or cancels, and calls CheckRights or AskPermission. The result is then
 * compared with the global current operator and, for CheckRights, with the notices shown and the
 * month log. The current operator changes only when the prompt ends with an accepted one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/login_dlg.h"
#include "app/permission.h"
#include "app/tests/operator_db_test.h"
#include "platform/gui/scripted_host.h"
#include "ui/notice_dlg.h"

namespace {

class PermissionTest : public OperatorDbTest {};

TEST_P(PermissionTest, CheckRightsPromptsWithoutVAndKeepsTheOperatorUnlessAllowed) {
    struct Case {
        const char* name;
        const char* letters;  // of the current operator
        const char* request;
        const char* typed;    // code typed in the prompt; null: the prompt is cancelled
        int result;
        bool prompted;
        const char* current;  // current operator afterwards
        const char* notice;
    };
    // The request lists alternatives: code 9100 brings the letters MOIEC, which have no V and
    // still satisfy VMOIEC, but contain neither A nor F and so fail AF. Code 9000 is the reverse:
    // it has an A in place of letters, passes AF and fails VMOIEC. A refused code leaves 0000100
    // in place and raises the notice; a cancelled prompt raises none.
    const Case cases[] = {
        {"V on both sides", "VM", "VMOIEC", nullptr, 1, false, "0000100", nullptr},
        {"AF always asks", "VM", "AF", "9000", 1, true, "0000008", nullptr},
        {"no V asks even with M", "M", "VMOIEC", "9100", 1, true, "0000009", nullptr},
        {"administrator refused outside A", "M", "VMOIEC", "9000", 0, true, "0000100", "Ovlasti(VMOIEC)"},
        {"operator without the letters", "VM", "AF", "9100", 0, true, "0000100", "Ovlasti(AF)"},
        {"cancelled prompt", "", "VMOIEC", nullptr, 0, true, "0000100", nullptr},
    };
    for (const Case& c : cases) {
        gui::ScriptedHost host;
        gui::ScopedHost scoped(host);
        host.OnDialog<CPermissionDlg>([&](CPermissionDlg& dlg) {
            EXPECT_EQ(dlg.Title(), "Operater");
            EXPECT_TRUE(dlg.IsItemShown(gui::IDCANCEL));
            if (c.typed != nullptr) {
                dlg.SetItemText(COperatorCodeDlg::kCodeEdit, c.typed);
                dlg.PressButton(gui::IDOK);
            } else {
                dlg.PressButton(gui::IDCANCEL);
            }
        });
        std::vector<std::string> notices;
        host.OnDialog<CNoticeDlg>([&](CNoticeDlg& dlg) {
            notices.push_back(dlg.NoticeText());
            dlg.PressButton(gui::IDOK);
        });
        g_currentOperator = MakeOperator("0000100", "Blagajnik", "", c.letters);
        // The log keeps the entries of earlier cases, so only the part beyond this length is
        // checked. It must not shrink in between, or substr would throw.
        const std::string before = sandbox_->MonthLogText();

        EXPECT_EQ(CheckRights(c.request, "Ulaz u komponente"), c.result) << c.name;
        const bool prompted = !host.History().empty() && host.History().front().kind == gui::ScriptedHost::Kind::Dialog;
        EXPECT_EQ(prompted, c.prompted) << c.name;
        EXPECT_STREQ(g_currentOperator.id_radnika, c.current) << c.name;
        const std::vector<std::string> expected = c.notice ? std::vector<std::string>{c.notice}
                                                           : std::vector<std::string>{};
        EXPECT_EQ(notices, expected) << c.name;
        EXPECT_TRUE(host.Texts().empty()) << c.name;

        const std::string added = sandbox_->MonthLogText().substr(before.size());
        if (c.result == 1) {
            // Read after the call: when the prompt was answered, the entry names the new operator,
            // such as 0000008 - Admin.
            const std::string name = std::string(g_currentOperator.ime);
            EXPECT_NE(added.find("LogIn: Ulaz u komponente   - Operater: " + std::string(c.current) + " - " + name),
                      std::string::npos)
                << c.name << ": " << added;
        } else {
            EXPECT_EQ(added, "") << c.name;
        }
        EXPECT_EQ(added.find("9000"), std::string::npos) << "no code in the log";
    }
}

TEST_P(PermissionTest, WrongOrEmptyCodeStaysInThePromptWithoutAMessageBox) {
    gui::ScriptedHost host;
    gui::ScopedHost scoped(host);
    std::vector<std::string> statuses;
    host.OnDialog<CPermissionDlg>([&](CPermissionDlg& dlg) {
        EXPECT_FALSE(dlg.IsItemShown(COperatorCodeDlg::kStatus));
        // An empty entry asks for a code, while 5000, which belongs to the inactive operator
        // 0000002, gets the same answer as the unknown 9999.
        for (const char* typed : {"", "5000", "9999"}) {
            dlg.SetItemText(COperatorCodeDlg::kCodeEdit, typed);
            dlg.PressButton(gui::IDOK);
            EXPECT_FALSE(dlg.IsEnded());
            statuses.push_back(dlg.ItemText(COperatorCodeDlg::kStatus));
        }
        // Code 4711 exists on registers 01 and 02; operator 0000001 is expected, the one on
        // register 01.
        dlg.SetItemText(COperatorCodeDlg::kCodeEdit, "4711");
        dlg.PressButton(gui::IDOK);
    });
    g_currentOperator = MakeOperator("0000100", "Blagajnik", "", "");
    EXPECT_EQ(AskPermission("M", 0), 1);
    EXPECT_EQ(statuses, (std::vector<std::string>{"Upiši šifru operatera", kNotFound, kNotFound}));
    EXPECT_TRUE(host.Texts().empty());
    EXPECT_STREQ(g_currentOperator.id_radnika, "0000001");
    EXPECT_EQ(g_dbConnection.connected, 1);
}

// The card alone changes nothing for good: until the password step is finished too, the result is
// 0 and 0000100 stays current.
TEST_P(PermissionTest, CancelInThePasswordStepOfADoubleLoginKeepsThePreviousOperator) {
    g_settingsFlags.bDblLogIn = 1;
    gui::ScriptedHost host;
    gui::ScopedHost scoped(host);
    host.OnDialog<CPermissionDlg>([&](CPermissionDlg& dlg) {
        dlg.DeliverReaderCode("2468");
        EXPECT_FALSE(dlg.CardStage()) << "the card was accepted; the password is asked";
        dlg.PressButton(gui::IDCANCEL);
    });
    g_currentOperator = MakeOperator("0000100", "Blagajnik", "", "");
    EXPECT_EQ(AskPermission("VM", 0), 0);
    EXPECT_STREQ(g_currentOperator.id_radnika, "0000100");
}

INSTANTIATE_TEST_SUITE_P(Engines, PermissionTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
