/*
 * Checks the operator login from the bare lookup up to the login dialog, with codes typed, scanned
 * by a keyboard wedge or swiped through a serial card reader. The lookup tests present a code and
 * call the database functions directly; the dialog tests go through RunLogin, whose handler plays
 * the user. Both leave their result in globals, chiefly the current operator and the connection,
 * so a loop over cases resets what it is going to check. Cancel in the dialog closes the
 * connection, and a test that goes on after it has to attach the session again. The card tests
 * replace the reader with a pseudo-terminal that the test writes to.
 */
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/login_dlg.h"
#include "app/operator_login.h"
#include "app/tests/operator_db_test.h"
#include "common/db_access.h"
#include "common/db_core.h"
#include "common/params.h"
#include "common/reader_settings.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "devices/code_renames.h"
#include "platform/gui/scripted_host.h"
#include "platform/serial/testing/pty.h"
#include "platform/sql/fake_session.h"
#include "platform/settings/settings_store.h"
#include "platform/sql/testing/old_order.h"
#include "schema/testing/database_test.h"

namespace {

// Adds nothing to the operator fixture. The name gives these tests a suite of their own and the
// card tests a base.
class LoginTest : public OperatorDbTest {};

TEST_P(LoginTest, LookupFindsOneActiveOperatorOfTheBaseRegister) {
    struct Case {
        const char* code;
        const char* base;
        int result;
        const char* error;
        const char* id;  // current operator afterwards
    };
    // Code 4711 exists in two registers, and the base register decides between operators 0000001
    // and 0000005. Blanks after a code do not count. The id stays "marker" where no operator
    // record is copied, which includes the service code although it succeeds.
    const Case cases[] = {
        {"4711", "01", 1, "", "0000001"},
        {"4711  ", "01", 1, "", "0000001"},
        {"5000", "01", 0, kNotFound, "marker"},
        {"9999", "01", 0, kNotFound, "marker"},
        {"6000", "01", 0, "There are more than one operater with same code: ? ******* ?", "marker"},
        {"4711", "02", 1, "", "0000005"},
        {"kolsrv", "01", 1, "", "marker"},
    };
    for (const Case& c : cases) {
        StrCopyBounded(g_registrySettings.BaseBlag, c.base);
        Present(c.code);
        // Cleared for each case, so a year other than 0 proves that this very login read the
        // clock.
        std::memset(&g_serverDateTime, 0, sizeof g_serverDateTime);
        EXPECT_EQ(QDbLogin(&g_dbConnection, &g_serverDateTime, errmsg), c.result) << c.code;
        EXPECT_STREQ(errmsg, c.error) << c.code;
        EXPECT_STREQ(g_currentOperator.id_radnika, c.id) << c.code;
        EXPECT_EQ(g_serverDateTime.year != 0, c.result == 1) << c.code << ": the server clock is read after a login";
    }
}

TEST_P(LoginTest, FoundOperatorIsCopiedWithHisNameCut) {
    Present("4711");
    ASSERT_EQ(QDbLogin(&g_dbConnection, &g_serverDateTime, errmsg), 1) << errmsg;
    const OperatorRec& op = g_currentOperator;
    EXPECT_STREQ(op.ime, "Ana Anić Dugoimenić");
    EXPECT_STREQ(op.key_operatera, "VM");
    EXPECT_STREQ(op.sifra_blagajne, "01");
    EXPECT_EQ(op.aktivan, 1);
    EXPECT_EQ(op.promjenjivost, 0);
}

TEST_P(LoginTest, ServiceCodeIsASettingAndItsUseIsLoggedWithoutTheCode) {
    Present("kolsrv");
    ASSERT_EQ(QDbLogin(&g_dbConnection, &g_serverDateTime, errmsg), 1) << errmsg;
    // The service code sets the type to "A" on whatever operator is current, without loading one
    // from the table.
    EXPECT_STREQ(g_currentOperator.tip, "A");
    EXPECT_STREQ(g_currentOperator.key_operatera, "X") << "nothing else of the operator changes";
    const std::string log = sandbox_->MonthLogText();
    // The log has to tell that a service code was used, yet must not give the code away to someone
    // who reads it.
    EXPECT_NE(log.find("servisna šifra"), std::string::npos) << log;
    EXPECT_EQ(log.find("kolsrv"), std::string::npos) << log;

    ProgramSettings().SetString("Params", "ServiceCode", "");
    Present("kolsrv");
    EXPECT_EQ(QDbLogin(&g_dbConnection, &g_serverDateTime, errmsg), 0) << "a blank setting switches it off";
    // The setting is read at each login, so a new code works at once, with no restart.
    ProgramSettings().SetString("Params", "ServiceCode", "qwerty");
    Present("qwerty");
    EXPECT_EQ(QDbLogin(&g_dbConnection, &g_serverDateTime, errmsg), 1) << errmsg;

    Present("qwerty");
    EXPECT_EQ(QDbLogOpe(&g_dbConnection, errmsg), 0) << "the prompt's lookup knows no service code";
    EXPECT_STREQ(errmsg, kNotFound);
}

TEST_P(LoginTest, SavedPasswordStepMarksTheRowOfTheWorkingRegister) {
    std::string error;
    // Gives register 02 a row with the id 0000007 as well, so a mark set by id alone would show in
    // both registers.
    ASSERT_TRUE(AddOperator({"0000007", "2468", "tajna", "Kartica", "", "VM", 1, 0, "02"}, &error)) << error;
    StrCopyBounded(g_registrySettings.Blagajna, "02");
    Present("2468");
    // Has to come before QDbSaveFirs, which is given no operator and works on the one this lookup
    // made current.
    ASSERT_EQ(QDbLogOpe(&g_dbConnection, errmsg), 1) << errmsg;
    EXPECT_EQ(QDbSaveFirs(&g_dbConnection, errmsg), 1);
    EXPECT_EQ(Passed("01"), 0);
    EXPECT_EQ(Passed("02"), 1);
}

// A start on a full disk fails at its first statement; the user learns that the disk is full and the
// data safe, not that an I/O error happened.
TEST_P(LoginTest, AStartOnAFullDiskSaysSo) {
    auto fake = std::make_shared<sql::FakeSession>(session);
    SqlAttachSession(&g_dbConnection, fake);
    constexpr int32_t kSqliteFull = -13;
    // Both engines get the same number, but it means a full disk to SQLite alone. With PostgreSQL
    // the login fails as well, just without the words about the disk, which is why the checks
    // below compare with the engine.
    fake->Fail(sql::FakeOp::Execute, "NOW_TEXT", 1, kSqliteFull);
    Present("4711");
    EXPECT_EQ(QDbLogin(&g_dbConnection, &g_serverDateTime, errmsg), 0);
    const bool full = std::string(errmsg).starts_with("Disk s bazom podataka je pun");
    EXPECT_EQ(full, GetParam() == sql::Engine::Sqlite) << errmsg;
    EXPECT_EQ(std::string(errmsg).find("Podaci u bazi su sigurni") != std::string::npos, full) << errmsg;
}

// Runs the login dialog with a handler and returns its result.
int RunLogin(gui::ScriptedHost& host, std::function<void(CLoginDlg&)> handler) {
    host.OnDialog<CLoginDlg>(std::move(handler));
    CLoginDlg login;
    return login.DoModal();
}

// Puts the text into the field in one go and presses OK, so no key events arise. The wedge test
// sends real key clicks instead.
void Enter(gui::Dialog& dlg, const std::string& text) {
    dlg.SetItemText(COperatorCodeDlg::kCodeEdit, text);
    dlg.PressButton(gui::IDOK);
}

TEST_P(LoginTest, LoginByTypedCode) {
    struct Case {
        const char* name;
        const char* typed;
        int touch;
        int result;
        const char* message;  // the one message box shown, if any
        const char* code;     // the code the lookup was given
    };
    // Of the 22 characters, 4711 follows ten zeros and is followed by eight nines; those four are
    // what the lookup gets. In touch mode "ABC1" has to be looked up as "abc1".
    const Case cases[] = {
        {"short code", "4711", 0, 1, nullptr, "4711"},
        {"card number of 22 characters", "0000000000471199999999", 0, 1, nullptr, "4711"},
        {"empty entry", "", 0, 0, "LOZINKA", ""},
        {"unknown code", "9999", 0, 0, kNotFound, "9999"},
        {"touch mode lower-cases the code", "ABC1", 1, 1, nullptr, "abc1"},
    };
    for (const Case& c : cases) {
        gui::ScriptedHost host;
        gui::ScopedHost scoped(host);
        g_registrySettings.Touch = c.touch;
        // Cleared so that the code compared below was put there by this case and not by the one
        // before.
        std::memset(&g_currentOperator, 0, sizeof g_currentOperator);
        const int result = RunLogin(host, [&](CLoginDlg& dlg) {
            Enter(dlg, c.typed);
            // A refused entry leaves the dialog open for another try, so the handler cancels it to
            // bring the result 0.
            if (!dlg.IsEnded()) {
                dlg.PressButton(gui::IDCANCEL);
            }
        });
        EXPECT_EQ(result, c.result) << c.name;
        const std::vector<std::string> expected = c.message ? std::vector<std::string>{c.message}
                                                            : std::vector<std::string>{};
        EXPECT_EQ(host.Texts(), expected) << c.name;
        EXPECT_STREQ(g_currentOperator.sifra, c.code) << c.name;
        // The two numbers agree by design of the cases: a login returns 1 and stays connected, a
        // Cancel returns 0 and disconnects.
        EXPECT_EQ(g_dbConnection.connected, c.result) << c.name << ": Cancel closes the connection";
        // The next case needs a working connection again. The fixture still holds the session, so
        // attaching it is enough.
        if (g_dbConnection.connected == 0) {
            SqlAttachSession(&g_dbConnection, session);
        }
    }
}

// A database stored under another text order whose two component codes are one code now: the login
// is refused naming them, and only an administrator's code goes on to rename one and log in.
TEST_P(LoginTest, CodesThatBecameEqualAreRenamedByAnAdministratorAtLogin) {
    if (GetParam() != sql::Engine::Sqlite)
        GTEST_SKIP() << "the database of another order is written through SQLite's own library";
    // The connection and the fixture both let go of the session first, so that the file is not
    // held open while it is rewritten under another order.
    SqlDisconnect(&g_dbConnection);
    session.reset();
    // In byte order "A1" and "a1" are two codes, so both rows can be stored. In the program's
    // order they are equal, and the next connect has to find that out.
    ASSERT_EQ(sql::testing::RunUnderByteOrder(
                  sqlitePath, {"DELETE FROM sql_upkeep", "INSERT INTO komponente (sifra_robe) VALUES ('A1'), ('a1')"}),
              "");
    // With no session attached, the login opens the database itself, from this path.
    StrCopyBounded(g_dbConnection.database, sqlitePath.c_str());
    const std::string adminOnly = "Šifre može preimenovati samo administrator: prijavite se njegovom šifrom.";
    struct Case {
        const char* typed;
        int result;
        std::vector<std::string> after;  // the messages after the refusal
    };
    // The refused operator comes first: his attempt must leave the codes as they are, so that the
    // administrator meets the same clash and can solve it.
    const Case cases[] = {
        {"4711", 0, {adminOnly}},
        {"9000", 1,
         {"Ove šifre su u novom redoslijedu teksta jednake:\nkomponente.sifra_robe: A1 = a1 (novu šifru dobiva kasnije "
          "dodana: a1)\n\nDa li želite svakom "
          "paru dati novu šifru ?\n(Ostali podaci redaka ostaju kakvi jesu.)",
          "Šifre su preimenovane i indeksi baze obnovljeni."}},
    };
    for (const Case& c : cases) {
        gui::ScriptedHost host;
        gui::ScopedHost scoped(host);
        // The answer and the rename handler are prepared in both rounds, but an operator who is
        // not an administrator is turned away before the question.
        host.QueueYesNo(true);
        host.OnDialog<CCodeRenameDlg>([](CCodeRenameDlg& dlg) { dlg.PressButton(gui::IDOK); });
        const int result = RunLogin(host, [&](CLoginDlg& dlg) {
            Enter(dlg, c.typed);
            if (!dlg.IsEnded()) {
                dlg.PressButton(gui::IDCANCEL);
            }
        });
        EXPECT_EQ(result, c.result) << c.typed;
        const std::vector<std::string> texts = host.Texts();
        // One more than the case lists, for the refusal that comes first in both rounds.
        ASSERT_EQ(texts.size(), c.after.size() + 1) << c.typed;
        EXPECT_EQ(texts[0].rfind("Baza nije otvorena: redoslijed teksta je promijenjen", 0), 0u) << texts[0];
        EXPECT_NE(texts[0].find("komponente.sifra_robe: A1 = a1"), std::string::npos) << texts[0];
        EXPECT_EQ(std::vector<std::string>(texts.begin() + 1, texts.end()), c.after) << c.typed;
    }
    EXPECT_STREQ(g_currentOperator.id_radnika, "0000008");
    // Code "A1" is kept and the later row "a1" becomes "a1-2", so both rows are found and none was
    // lost.
    EXPECT_EQ(dbaccess::ReadCount("SELECT COUNT(*) FROM komponente WHERE sifra_robe IN ('A1', 'a1-2')", {}), 2);
}

// The connect's long work (an update's index builds, each one statement of seconds) runs while the
// dialog's event loop goes on: the window is painted and the status line follows the progress.
TEST_P(LoginTest, TheWindowKeepsPaintingWhileTheConnectWorks) {
    if (GetParam() != sql::Engine::Sqlite)
        GTEST_SKIP() << "the connection reopens the test's database file";
    SqlDisconnect(&g_dbConnection);
    session.reset();
    StrCopyBounded(g_dbConnection.database, sqlitePath.c_str());
    constexpr auto kStatement = std::chrono::milliseconds(400);
    // Puts a slow step in place of the connect's upkeep. It reports 0 of 2, sleeps 400 ms, reports
    // 1 of 2, sleeps again and reports 2 of 2, which the status line shows as 0, 50 and 100 %.
    SqlSetConnectUpkeep(
        [&](sql::Session&, const std::function<void(uint64_t, uint64_t)>& progress, sql::Outcome*) {
            for (uint64_t done = 0; done < 2; ++done) {
                progress(done, 2);
                std::this_thread::sleep_for(kStatement);
            }
            progress(2, 2);
            return true;
        },
        "slow step");
    gui::ScriptedHost host;
    gui::ScopedHost scoped(host);
    std::vector<std::string> shown;
    int ticks = 0;
    const auto start = std::chrono::steady_clock::now();
    const int result = RunLogin(host, [&](CLoginDlg& dlg) {
        // The timer fires only when the dialog's event loop runs, so its ticks show whether the
        // window could have been painted during the connect.
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            ++ticks;
            const std::string status = dlg.ItemText(COperatorCodeDlg::kStatus);
            // Keeps a text only when it differs from the last one, so shown becomes the sequence
            // of changes and not one entry per tick.
            if (shown.empty() || shown.back() != status)
                shown.push_back(status);
        });
        timer.start(20);
        Enter(dlg, "4711");
        // Enter returns after the connect is done. Reading the line once more catches a last text
        // that no tick has seen.
        shown.push_back(dlg.ItemText(COperatorCodeDlg::kStatus));
    });
    const auto took = std::chrono::steady_clock::now() - start;
    // The step refers to locals of this test and is not tied to one connection, so it has to be
    // removed before a later connect could call it.
    SqlSetConnectUpkeep({}, {});
    EXPECT_EQ(result, 1);
    // Two sleeps of 400 ms make at least 800 ms. Anything shorter would mean that the slow step
    // was not run.
    EXPECT_GE(took, 2 * kStatement);
    // A tick every 20 ms, about 40 while it works: a frozen loop gives none until the connect ends
    // (a loaded host may drop some).
    EXPECT_GE(ticks, 8) << "ticks in " << took.count() << " ns";
    // Seen while it worked, and the last it told.
    const std::vector<std::string> working = {"Obnova indeksa baze u tijeku: 0 %",
                                              "Obnova indeksa baze u tijeku: 50 %"};
    // The two texts have to follow each other directly. Other texts may come before or after them.
    EXPECT_NE(std::search(shown.begin(), shown.end(), working.begin(), working.end()), shown.end())
        << ::testing::PrintToString(shown);
    EXPECT_EQ(shown.back(), "Obnova indeksa baze u tijeku: 100 %");
}

TEST_P(LoginTest, LoginByWedgeScanAndNoWayOutWhenExitIsDisabled) {
    gui::ScriptedHost host;
    gui::ScopedHost scoped(host);
    g_settingsFlags.bDisLogInExit = 1;
    // The buttons are tried first, while nothing has been entered, so that a dialog still open can
    // be put down to the disabled exit.
    const int result = RunLogin(host, [](CLoginDlg& dlg) {
        EXPECT_FALSE(dlg.IsItemShown(gui::IDCANCEL));
        dlg.PressButton(gui::IDCANCEL);
        QTest::keyClick(&dlg, Qt::Key_Escape);
        EXPECT_FALSE(dlg.IsEnded()) << "Cancel and Esc are ignored";
        auto* edit = dlg.ItemAs<QLineEdit>(COperatorCodeDlg::kCodeEdit);
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
        // Sent key by key, as a wedge scanner does. The two # signs frame ten zeros, the code 4711
        // and two more digits, and the closing one finishes the entry: no OK is pressed.
        QTest::keyClicks(edit, "#0000000000471199#");
    });
    EXPECT_EQ(result, 1);
    EXPECT_STREQ(g_currentOperator.id_radnika, "0000001");
    EXPECT_TRUE(host.Texts().empty());
}

// Sets the program up for a serial card reader whose line is a pseudo-terminal. The program opens
// the slave end and the test writes to the other, as the reader would.
class CardLoginTest : public LoginTest {
protected:
    void SetUp() override {
        LoginTest::SetUp();
        // As in the base, a run without a session stops here, before the reader is set up.
        if (session == nullptr) {
            return;
        }
        ASSERT_TRUE(pty_.Ok());
        g_settingsFlags.Tip = 2;
        StrCopyBounded(qparams.CardReaderName, "CARD");
        CardReaderParams& p = g_cardReaderParams;
        StrCopyBounded(p.device.port, pty_.SlavePath());
        p.device.speed = 9600;
        p.device.dataBits = 8;
        // With these values the swipe ";24681357?" gives the code 2468: four characters, starting
        // with the one right after the prefix.
        StrCopyBounded(p.szPref1, ";");
        StrCopyBounded(p.szDeli1, "?");
        p.iBeg1 = 1;
        p.iLen1 = 4;
    }

    // Swipes the card and lets the dialog take it.
    void Swipe(const char* card, const std::function<bool()>& done) {
        ASSERT_TRUE(pty_.Send(card));
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        // The card arrives through events, so waiting has to keep processing them; a plain sleep
        // would never let the dialog see it. done is called over and over and should do nothing
        // but look. The wait gives up after 3 seconds.
        while (!done() && std::chrono::steady_clock::now() < end) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        EXPECT_TRUE(done()) << "the card was not taken";
    }

    TestPty pty_;
};

TEST_P(CardLoginTest, CardLogsInOverTheSerialReader) {
    gui::ScriptedHost host;
    gui::ScopedHost scoped(host);
    const int result = RunLogin(host, [this](CLoginDlg& dlg) {
        // Without the double login the card is enough, so the swipe counts as taken when the
        // dialog has ended.
        Swipe(";24681357?", [&] { return dlg.IsEnded(); });
    });
    EXPECT_EQ(result, 1);
    EXPECT_STREQ(g_currentOperator.id_radnika, "0000007");
    EXPECT_TRUE(host.Texts().empty());
}

TEST_P(CardLoginTest, DoubleLoginAsksForThePasswordUntilItWasOnceRight) {
    // With this flag a swipe no longer ends the dialog. It moves it from the card stage to the
    // password, which is why the waits below watch CardStage and not IsEnded.
    g_settingsFlags.bDblLogIn = 1;
    gui::ScriptedHost host;
    gui::ScopedHost scoped(host);
    const int first = RunLogin(host, [this](CLoginDlg& dlg) {
        EXPECT_TRUE(dlg.CardStage());
        EXPECT_FALSE(dlg.IsItemShown(COperatorCodeDlg::kCodeEdit));
        // The card waited for is drawn in the code's place.
        EXPECT_TRUE(dlg.IsItemShown(COperatorCodeDlg::kCardIcon));
        const auto* card = dlg.ItemAs<QLabel>(COperatorCodeDlg::kCardIcon);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->pixmap().size(), QSize(48, 32));
        // 2468 is the card's own code, so the entry is discarded because of the stage and not
        // because the code is unknown.
        Enter(dlg, "2468");
        EXPECT_TRUE(dlg.CardStage()) << "a typed code is discarded while the card is awaited";
        EXPECT_EQ(dlg.ItemText(COperatorCodeDlg::kCodeEdit), "");

        Swipe(";24681357?", [&] { return !dlg.CardStage(); });
        EXPECT_TRUE(dlg.IsItemShown(COperatorCodeDlg::kCodeEdit));
        Enter(dlg, "kriva");
        EXPECT_TRUE(dlg.CardStage()) << "a wrong password goes back to the card";
        // The card has to be swiped again before the right password is accepted for it.
        Swipe(";24681357?", [&] { return !dlg.CardStage(); });
        Enter(dlg, "tajna");
    });
    EXPECT_EQ(first, 1);
    // The single message is that of the wrong password. The code typed during the card stage was
    // dropped without one.
    EXPECT_EQ(host.Texts(), std::vector<std::string>{"LOZINKA"});
    // The right password has left its mark on the operator's row, and the second login depends on
    // that mark.
    EXPECT_EQ(Passed("01"), 1);

    // Once the password was right, the card alone logs in.
    const int second = RunLogin(host, [this](CLoginDlg& dlg) {
        Swipe(";24681357?", [&] { return dlg.IsEnded(); });
    });
    EXPECT_EQ(second, 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, LoginTest, sql::testing::Engines(), sql::testing::EngineName);
// A derived fixture is a suite of its own to GoogleTest, so it needs its own line here. The tests
// of LoginTest are not run again under it.
INSTANTIATE_TEST_SUITE_P(Engines, CardLoginTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
