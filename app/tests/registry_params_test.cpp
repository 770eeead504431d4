/*
 * Runs the registry parameters dialog against a sandboxed settings store with a fixed clock and a
 * do-nothing process-end hook. Run opens the dialog with a handler that types values and presses
 * buttons, keeps the host's messages in texts_ and returns the dialog's result. The tests then
 * read the store back to see what was written. Saving and cancelling both return 0, so the store,
 * the messages and the end request are what tell them apart.
 */
#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/brovan_app.h"
#include "app/registry_params_dlg.h"
#include "app/tests/app_sandbox.h"
#include "common/db_core.h"
#include "common/matrix_layout.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "platform/gui/scripted_host.h"
#include "platform/paths/paths.h"
#include "platform/process/clock.h"
#include "platform/settings/settings_store.h"
#include "platform/sql/session.h"

namespace {

// Shown after a successful save, so the tests also take it as the sign that nothing was refused.
constexpr char kRestart[] = "YOU HAVE TO START PROGRAM AFTER EXIT !!!!";

class RegistryParamsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Saving asks the process to end; the do-nothing hook lets the test program carry on.
        SetProcessEndHook([](int) {});
        SetClock(2009);
    }
    void TearDown() override { SetProcessEndHook({}); }

    static void SetClock(int year) {
        const LocalTime now{year, 6, 1, 12, 0, 0, 0};
        ClockSetFixed(&now);
    }

    // Runs the dialog with the handler; the host's texts go to texts_.
    int Run(std::function<void(CRegistryParamsDlg&)> handler) {
        // The host lives for this run only, so its messages are copied out before it goes and
        // replace those of the run before.
        gui::ScriptedHost host;
        gui::ScopedHost scoped(host);
        host.OnDialog<CRegistryParamsDlg>(std::move(handler));
        CRegistryParamsDlg dlg;
        const int result = dlg.DoModal();
        texts_ = host.Texts();
        return result;
    }

    static std::string Text(const char* name) { return ProgramSettings().GetString("Params", name, "<none>"); }
    static int Int(const char* name) { return ProgramSettings().GetInt("Params", name, -1); }

    AppSandbox sandbox_;
    std::vector<std::string> texts_;
};

TEST_F(RegistryParamsTest, OkWritesEveryValueAndEndsTheProgram) {
    SettingsStore& store = ProgramSettings();
    store.SetString("Params", "database", "DKOLMAR2011");
    store.SetString("Params", "password", "tajna");
    store.SetString("Params", "ZukPwd", "zuk");
    // These two are set only in the program's settings in memory, not in the store, and still have
    // to arrive in the store on saving.
    StrCopyBounded(g_registrySettings.SocketIp, "10.0.0.5");
    StrCopyBounded(g_registrySettings.SocketPort, "3000");

    const int result = Run([](CRegistryParamsDlg& dlg) {
        for (int id : {1024, 1346, 1349}) {
            EXPECT_EQ(dlg.ItemAs<QLineEdit>(id)->echoMode(), QLineEdit::Password) << id;
        }
        EXPECT_EQ(dlg.ItemText(1024), "tajna");
        EXPECT_EQ(dlg.ItemText(CRegistryParamsDlg::kYear), "2011");
        EXPECT_EQ(dlg.ItemText(1017), "1");
        EXPECT_TRUE(dlg.IsChecked(1044)) << "Login defaults to on";
        dlg.SetItemText(1023, "brovan");
        // SetCheck sets the box and Command then delivers its event; the saved Height of 2 is the
        // outcome.
        dlg.SetCheck(CRegistryParamsDlg::kHeightPlusPlus, true);
        dlg.Command(CRegistryParamsDlg::kHeightPlusPlus);
        dlg.PressButton(gui::IDOK);
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(texts_, std::vector<std::string>{kRestart});
    int code = -1;
    EXPECT_TRUE(ProcessEndRequested(&code));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(Text("user"), "brovan");
    EXPECT_EQ(Text("password"), "tajna");
    EXPECT_EQ(Text("database"), "DKOLMAR2011");
    EXPECT_EQ(Text("SocketIp"), "10.0.0.5");
    EXPECT_EQ(Text("SocketPort"), "3000");
    EXPECT_EQ(Int("Height"), 2);
    // Start number and login time were neither stored nor typed; 100 and 20 are what the dialog
    // fills in.
    EXPECT_EQ(Int("StartNumber"), 100);
    EXPECT_EQ(Int("ZukLoginTime"), 20);
    EXPECT_EQ(Int("Login"), 1);
    EXPECT_EQ(ProgramSettings().GetInt("Bool", "bTwoSank", -1), 0);
    EXPECT_EQ(Text("DefCjenik"), "<none>") << "shown only";
}

// Saved unchanged, the dialog must leave the program working as before: a value the file lacks
// shows what the program uses in its place, on a new PC as after its first start.
TEST_F(RegistryParamsTest, ValuesTheFileLacksShowAsTheProgramUsesThem) {
    for (const bool started : {false, true}) {
        SCOPED_TRACE(started ? "after the first start" : "file without them");
        // A sandbox of its own gives each pass an empty store; otherwise the second would find
        // what the first one saved.
        AppSandbox sandbox;
        SetProcessEndHook([](int) {});
        std::vector<std::string> shown;
        RegistrySettings inUse{};
        if (started) {
            SettingsFlags flags{};
            ActivePrinterNames printers{};
            DbConnection connection{};
            RegInitParams params{};
            const auto layout = MatrixLayout;  // start-up clears it
            RegInit(ProgramSettings(), "KASA1", {&inUse, &flags, &printers, &connection, &params, nullptr, nullptr});
            MatrixLayout = layout;
        }
        Run([&](CRegistryParamsDlg& dlg) {
            shown = {dlg.ItemText(1015), dlg.ItemText(1516), dlg.ItemText(1593)};
            dlg.PressButton(gui::IDOK);
        });
        EXPECT_EQ(shown, (std::vector<std::string>{"1", "1", "11"}));
        EXPECT_EQ(Text("Blagajna"), "1");
        EXPECT_EQ(Text("BaseBlag"), "1");
        EXPECT_EQ(Int("SifraBegin"), 11);
        // Register 1, base register 1 and code start 11 were shown and saved; the start-up must
        // have come to the same three values.
        if (started) {
            EXPECT_STREQ(inUse.Blagajna, "1");
            EXPECT_STREQ(inUse.BaseBlag, "1");
            EXPECT_EQ(inUse.SifraBegin, 11);
        }
    }
}

TEST_F(RegistryParamsTest, ChecksReportEveryFaultAndSaveNothing) {
    struct Case {
        const char* name;
        std::map<int, std::string> typed;
        std::vector<std::string> texts;
        bool saved;
    };
    // Faults do not stop the checking: the first case gets two messages from one press of OK. Year
    // 2036 lies in the field's range of 2000 to 2037 and is refused by a further check, while 2040
    // already fails the range and gets only that message. The last case is not refused: position
    // 50 becomes 12, length 0 becomes 4, and the dialog saves.
    const Case cases[] = {
        {"printer IV and start number",
         {{1020, ""}, {1582, "150"}},
         {"IV - Printers name unknown ??", "Start number can be: 100,200,300,400,500,600,700,800,900 ??"},
         false},
        {"register, display and reader", {{1015, ""}, {1016, ""}, {1766, ""}},
         {"Unknown the name of cash register ???", "Lcd name unknown ??", "Serial reader (SR) unset by default ??"},
         false},
        {"cutter", {{1583, "7"}}, {"Cutter from 0 - 6"}, false},
        {"year after 2035", {{CRegistryParamsDlg::kYear, "2036"}}, {"The year not valid ???"}, false},
        {"year out of its range", {{CRegistryParamsDlg::kYear, "2040"}},
         {"Please enter an integer between 2000 and 2037."}, false},
        {"login time out of its range", {{1351, "4000"}}, {"Please enter an integer between 0 and 3600."}, false},
        {"code position and length put right quietly", {{1593, "50"}, {1594, "0"}}, {kRestart}, true},
    };
    for (const Case& c : cases) {
        AppSandbox sandbox;
        SetProcessEndHook([](int) {});
        Run([&](CRegistryParamsDlg& dlg) {
            for (const auto& [id, text] : c.typed) {
                dlg.SetItemText(id, text);
            }
            dlg.PressButton(gui::IDOK);
            // A refused entry leaves the dialog open, so the run needs this cancel to finish.
            if (!dlg.IsEnded()) {
                dlg.PressButton(gui::IDCANCEL);
            }
        });
        EXPECT_EQ(texts_, c.texts) << c.name;
        // The start number is part of what a save writes, so its absence shows that nothing was
        // saved.
        EXPECT_EQ(Int("StartNumber") != -1, c.saved) << c.name;
        if (c.saved) {
            EXPECT_EQ(Int("SifraBegin"), 12) << c.name;
            EXPECT_EQ(Int("SifraLen"), 4) << c.name;
        }
    }
}

TEST_F(RegistryParamsTest, DatabaseYearFromTheNameTheClockOrTheServersDatabases) {
    // This name is too short to end in a four-digit year. Its digits are dropped from the name
    // shown, and the clock's 2009 is attached to DKOLMAR on saving.
    ProgramSettings().SetString("Params", "database", "DKOLMAR20");
    Run([](CRegistryParamsDlg& dlg) {
        EXPECT_EQ(dlg.ItemText(CRegistryParamsDlg::kYear), "2009") << "a name of another length gives this year";
        EXPECT_EQ(dlg.ItemText(1027), "DKOLMAR");
        dlg.PressButton(gui::IDOK);
    });
    EXPECT_EQ(Text("database"), "DKOLMAR2009");

    // With the connection open the year comes from the databases of the data folder.
    const std::string folder = MapPath("C:\\1ORBELAN\\DATA_ZUK");
    SqlSetDataFolder(folder.c_str());
    // Two databases in the data folder make up the two entries of the year list expected below.
    for (const char* name : {"DKOLMAR2011", "DKOLMAR2012"}) {
        sql::ConnectSpec spec;
        spec.database = folder + "/" + name;
        spec.create = true;
        sql::Outcome outcome;
        auto db = sql::Connect(spec, outcome);
        ASSERT_NE(db, nullptr) << outcome.message;
        ASSERT_EQ(db->ExecuteImmediate("CREATE TABLE data_base_version (id INTEGER)"), 0);
    }
    ProgramSettings().SetString("Params", "database", "DKOLMAR2011");
    for (int year : {2009, 2006}) {
        // Saving ends the program, which closes the connection: each run opens it anew.
        sql::ConnectSpec spec;
        spec.database = folder + "/DKOLMAR2011";
        sql::Outcome outcome;
        SqlClearConnection(&g_dbConnection);
        StrCopyBounded(g_dbConnection.engine, "sqlite");
        SqlAttachSession(&g_dbConnection, sql::Connect(spec, outcome));
        SetClock(year);
        SetProcessEndHook([](int) {});
        Run([year](CRegistryParamsDlg& dlg) {
            auto* combo = dlg.ItemAs<QComboBox>(CRegistryParamsDlg::kYearCombo);
            ASSERT_EQ(combo->count(), 2);
            EXPECT_EQ(combo->currentText().toStdString(), "2011");
            EXPECT_EQ(dlg.IsItemEnabled(CRegistryParamsDlg::kYear), year == 2006)
                << "the year is typed only when the clock says 2006";
            // Entry 0 is 2011, the connected database, and entry 1 is 2012.
            combo->setCurrentIndex(1);
            dlg.PressButton(gui::IDOK);
        });
        EXPECT_EQ(Text("database"), "DKOLMAR2012") << "the chosen database wins over the year field";
        // Put back for the next pass, which expects the list to start at 2011 again.
        ProgramSettings().SetString("Params", "database", "DKOLMAR2011");
    }
}

TEST_F(RegistryParamsTest, CancelWritesNothing) {
    const int result = Run([](CRegistryParamsDlg& dlg) {
        dlg.SetItemText(1023, "drugi");
        dlg.PressButton(gui::IDCANCEL);
    });
    // The result is the same 0 as after saving; the missing user entry and the missing end request
    // are what show the cancel.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Text("user"), "<none>");
    EXPECT_FALSE(ProcessEndRequested());
    EXPECT_TRUE(texts_.empty());
}

}  // namespace
