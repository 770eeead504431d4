#include "devices/lcd_setup_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/db_config.h"
#include "common/db_core.h"
#include "common/display_settings.h"
#include "common/lcd_output.h"
#include "common/params.h"
#include "common/registry_settings.h"
#include "common/testing/pos_sandbox.h"
#include "common/text.h"
#include "platform/serial/testing/pty.h"
#include "schema/testing/database_test.h"

namespace {

using Dlg = CLcdSetupDlg;

const std::string kInit = "\x1b@";
const std::string kPrefix = "\x1bQA";
const std::string kSufix = "\r";

class LcdSetupTest : public schema::testing::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        if (!session) {
            return;
        }
        ASSERT_TRUE(pty.Ok());
        savedParams_ = qparams;
        std::memset(&g_lcdDisplay, 0, sizeof g_lcdDisplay);
        ::setenv("BROVAN_COM3", pty.SlavePath().c_str(), 1);
        AttachProgramConnection(session);
        StrCopyBounded(g_registrySettings.Lcd, "LCD1");
        StrCopyBounded(qparams.iLcd, "LCD1");
        Set("0", "tpos", "POLE", "CMD_INIT", "27 64");
        Set("0", "tpos", "POLE", "CMD_PREFIX", "27 81 65");
        Set("0", "tpos", "POLE", "CMD_SUFIX", "13");
        Set("0", "tpos", "VFD", "CMD_INIT", "12");
        Set("0", "upos_cp", "1250->852", "from", "232");
        Set("0", "upos_cp", "1250->852", "to", "159");
        Set("LCD1", "ppos_zlcd", "", "naziv", "POLE");
        Set("LCD1", "ppos_zlcd", "", "port", "COM3");
        Set("LCD1", "ppos_zlcd", "", "PorukaLcd", "Hvala");
        ASSERT_EQ(QGetLcdParams(), 1);
    }
    void TearDown() override {
        QLcdClose();
        std::memset(&g_lcdDisplay, 0, sizeof g_lcdDisplay);
        qparams = savedParams_;
        ::unsetenv("BROVAN_COM3");
        DatabaseTest::TearDown();
    }
    void Set(const char* config, const char* group, const char* subgroup, const char* key, const char* value) {
        char errmsg[kErrMsgSize] = "";
        ASSERT_EQ(DbSetString(&g_dbConnection, config, group, subgroup, key, value, errmsg), 1) << errmsg;
    }
    static std::string Get(const char* config, const char* group, const char* key) {
        char value[300] = "";
        ConfigGetString(config, group, "", key, "<none>", value, 256);
        return value;
    }
    static void Click(Dlg& dlg, int id) { dlg.ItemAs<QCheckBox>(id)->click(); }

    postest::PosSandbox box;
    TestPty pty;
    QParams savedParams_{};
};

TEST_P(LcdSetupTest, OkWritesTheDisplayRowsOrSaysWhyNot) {
    {
        Dlg dlg("POS PRINTER LCD");
        dlg.Begin();
        EXPECT_EQ(dlg.ItemText(Dlg::kTitleText), "POS PRINTER LCD");
        EXPECT_EQ(dlg.ItemText(Dlg::kPort), "COM3");
        EXPECT_EQ(dlg.ItemText(Dlg::kLength), "   5");
        dlg.SetComboSel(Dlg::kModel, -1);
        dlg.PressButton(gui::IDOK);
        EXPECT_FALSE(dlg.IsEnded());
        ASSERT_EQ(box.host.Texts().size(), 1u);
        EXPECT_EQ(box.host.Texts().back(), "NIJE ODABRAN LCD ???");
        EXPECT_EQ(Get("LCD1", "ppos_zlcd", "speed"), "<none>") << "nothing written";
    }
    {
        Dlg dlg("");
        dlg.Begin();
        dlg.SetComboSel(Dlg::kModel, dlg.ItemAs<QComboBox>(Dlg::kModel)->findText("VFD"));
        dlg.SetComboSel(Dlg::kStopBits, 2);
        dlg.SetItemText(Dlg::kMessage, std::string(90, 'x'));
        EXPECT_EQ(dlg.ItemText(Dlg::kLength), "  80");
        dlg.PressButton(gui::IDOK);
        EXPECT_TRUE(dlg.IsEnded());
        EXPECT_EQ(dlg.Result(), 1);
    }
    EXPECT_EQ(Get("LCD1", "ppos_zlcd", "naziv"), "VFD");
    EXPECT_EQ(Get("LCD1", "ppos_zlcd", "speed"), "9600");
    EXPECT_EQ(Get("LCD1", "ppos_zlcd", "CMD_CP"), "1250->852");
    EXPECT_EQ(Get("LCD1", "ppos_zlcd", "flowcontrol"), "NONE");
    EXPECT_EQ(Get("LCD1", "ppos_zlcd", "databits"), "8");
    EXPECT_EQ(Get("LCD1", "ppos_zlcd", "parity"), "NONE");
    EXPECT_EQ(Get("LCD1", "ppos_zlcd", "stopbits"), "2");
    EXPECT_EQ(Get("LCD1", "ppos_zlcd", "port"), "COM3");
    EXPECT_EQ(Get("LCD1", "ppos_zlcd", "PorukaLcd"), std::string(80, 'x'));
    EXPECT_EQ(Get("01", "params", "iLcd"), "LCD1");
    EXPECT_STREQ(g_lcdDisplay.naziv, "VFD");

    // Active cleared: the register loses its display, the display's rows stay.
    Dlg off("");
    off.Begin();
    Click(off, Dlg::kActive);
    EXPECT_STREQ(qparams.iLcd, "");
    off.PressButton(gui::IDOK);
    EXPECT_TRUE(off.IsEnded());
    EXPECT_EQ(Get("01", "params", "iLcd"), "");
    EXPECT_EQ(Get("LCD1", "ppos_zlcd", "naziv"), "VFD");
    EXPECT_EQ(box.host.Texts().size(), 1u);
}

TEST_P(LcdSetupTest, TestSendsThePaddedMessageBetweenPrefixAndSufix) {
    Dlg dlg("");
    dlg.Begin();
    dlg.SetItemText(Dlg::kMessage, "Račun");
    dlg.PressButton(Dlg::kTest);
    const std::string want = kInit + kPrefix + "Ra\x9Fun" + std::string(35, ' ') + kSufix;
    EXPECT_EQ(pty.Read(want.size()), want);
    EXPECT_EQ(g_lcdDisplay.comm, nullptr) << "closed after the test";
    EXPECT_FALSE(dlg.IsEnded());
    EXPECT_EQ(Get("LCD1", "ppos_zlcd", "PorukaLcd"), "Račun");

    Click(dlg, Dlg::kActive);
    dlg.PressButton(Dlg::kTest);
    Click(dlg, Dlg::kOpenPort);
    EXPECT_FALSE(dlg.IsChecked(Dlg::kOpenPort));
    const std::vector<std::string> expected = {"Za test Lcd-a, Lcd mora biti aktivan !!",
                                               "Za otvaranje porta  Lcd-a, Lcd mora biti aktivan !!"};
    EXPECT_EQ(box.host.Texts(), expected);
    EXPECT_EQ(pty.Read(1, 100), "");
}

TEST_P(LcdSetupTest, PreviewScrollsTheMessageAndStopsWithTheDialog) {
    Set("LCD1", "ppos_zlcd", "", "PorukaLcd", "0123456789");
    auto dlg = std::make_unique<Dlg>("");
    dlg->Begin();
    EXPECT_TRUE(dlg->IsTimerPending(Dlg::kPreviewTimer));
    Click(*dlg, Dlg::kOpenPort);
    ASSERT_NE(g_lcdDisplay.comm, nullptr);
    EXPECT_EQ(pty.Read(kInit.size()), kInit);
    std::vector<std::string> windows;
    std::vector<int> positions;
    for (int tick = 0; tick < 32; ++tick) {
        dlg->FirePendingTimers();
        windows.push_back(dlg->Window());
        positions.push_back(dlg->ScrollPosition());
    }
    EXPECT_EQ(windows[0], std::string(20, ' '));
    EXPECT_EQ(windows[20], "0123456789" + std::string(10, ' '));
    EXPECT_EQ(windows[25], "56789" + std::string(15, ' '));
    EXPECT_EQ(positions[28], 29);
    EXPECT_EQ(positions[29], 0) << "30 windows, then it starts again";
    EXPECT_EQ(windows[30], windows[0]);
    EXPECT_EQ(positions[31], 2);
    // Each tick: prefix, the window and the clock in 40 characters, sufix.
    const std::string sent = pty.Read(32 * (kPrefix.size() + 40 + kSufix.size()));
    ASSERT_EQ(sent.size(), 32 * (kPrefix.size() + 40 + kSufix.size()));
    EXPECT_EQ(sent.substr(0, kPrefix.size() + 20), kPrefix + std::string(20, ' '));
    EXPECT_EQ(sent[kPrefix.size() + 22], '.') << "dd.mm.yyyy after the window";
    char perSecond[32];
    int count = 0;
    std::snprintf(perSecond, sizeof perSecond, "%s", dlg->ItemText(Dlg::kPerSecond).c_str());
    EXPECT_EQ(std::sscanf(perSecond, "%d  per sec", &count), 1) << perSecond;
    EXPECT_GE(count, 1);

    // Max speed keeps the timer running; the escape key (cancel) stops it and closes the port.
    Click(*dlg, Dlg::kMaxSpeed);
    EXPECT_TRUE(dlg->IsTimerPending(Dlg::kPreviewTimer));
    dlg->PressButton(gui::IDCANCEL);
    EXPECT_TRUE(dlg->IsEnded());
    EXPECT_EQ(g_lcdDisplay.comm, nullptr);
    EXPECT_FALSE(dlg->IsTimerPending(Dlg::kPreviewTimer));

    // Destroyed while the preview runs: the port is closed all the same.
    dlg = std::make_unique<Dlg>("");
    dlg->Begin();
    Click(*dlg, Dlg::kOpenPort);
    ASSERT_NE(g_lcdDisplay.comm, nullptr);
    dlg.reset();
    EXPECT_EQ(g_lcdDisplay.comm, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Engines, LcdSetupTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
