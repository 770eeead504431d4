/*
 * Tests of the serial reader settings dialog. The fixture writes the Reader section of the
 * settings, and a test opens the dialog with Begin, works its controls as a user would and reads
 * back the dialog texts, g_settingsFlags and the stored settings. Input takes two roads: serial
 * bytes come through a pseudo-terminal that COM3 is mapped to, or are handed to the line directly,
 * and gather in ReaderRxBuffer; magnetic cards come from a fake device whose calls are noted in a
 * log. The settings must be written before Begin, because the dialog loads them as it opens.
 */
#include "common/number.h"
#include "devices/reader_setup_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/testing/pos_sandbox.h"
#include "common/text.h"
#include "common/trace.h"
#include "devices/tests/reader_fixture.h"
#include "platform/serial/testing/pty.h"
#include "platform/settings/settings_store.h"
#include "ui/scripted_program_services.h"

namespace {

using Dlg = CReaderSetupDlg;

// What the device of the tests was asked to do; it outlives the device.
struct MsrLog {
    int opens = 0;
    int closes = 0;
    bool enabled = false;
    std::string deviceName;
};

// A magnetic-stripe device of the tests: opens and holds the tracks of one card.
struct FakeMsr : MsrDevice {
    explicit FakeMsr(MsrLog& log) : log(log) {}
    int Open(const std::string& name) override {
        ++log.opens;
        log.deviceName = name;
        return 0;
    }
    int Claim(int) override { return 0; }
    void SetDeviceEnabled(bool on) override { log.enabled = on; }
    void SetDataEventEnabled(bool) override {}
    void Release() override {}
    void Close() override { ++log.closes; }
    // Track numbers start at 1, so n runs from 1 to 4 and track 2 is tracks[1].
    std::string Track(int n) const override { return tracks[n - 1]; }

    MsrLog& log;
    std::string tracks[4];
};

// Builds on ReaderSettingsTest, which saves and restores the settings blocks, and adds a stored
// i-Button reader on COM3, a pseudo-terminal behind that port, and recorded host messages and
// program ends. Tests that need another reader type overwrite the stored section before they open
// the dialog.
class ReaderSetupTest : public ReaderSettingsTest {
protected:
    void SetUp() override {
        // Goes first: the base saves qparams here, so the card reader name set below is undone in
        // TearDown.
        ReaderSettingsTest::SetUp();
        ASSERT_TRUE(pty.Ok());
        ::setenv("BROVAN_COM3", pty.SlavePath().c_str(), 1);
        // A fresh settings file, wherever the program's settings were first placed in this run.
        const std::filesystem::path file = Store().FilePath();
        std::filesystem::create_directories(file.parent_path());
        std::filesystem::remove(file);
        StrCopyBounded(g_registrySettings.sReader, "CARD");
        StrCopyBounded(qparams.CardReaderName, "CARD");
        Reader("Name", "Prog. i-Button");
        Store().SetInt("Reader", "Tip", 1);
        Reader("port", "COM3");
        // Length 0 together with type 1 makes the dialog fill in the i-Button defaults on opening;
        // a test that wants its own layout stores another length.
        Store().SetInt("Reader", "iLen1", 0);
        Store().SetInt("Reader", "iModelCR", 1);
    }
    void TearDown() override {
        ::unsetenv("BROVAN_COM3");
        ReaderSettingsTest::TearDown();
    }
    static SettingsStore& Store() { return ProgramSettings(); }
    static void Reader(const char* name, const char* value) { Store().SetString("Reader", name, value); }
    static std::string Reader(const char* name) { return Store().GetString("Reader", name, "<none>"); }
    static int ReaderInt(const char* name) { return Store().GetInt("Reader", name, -1); }
    // Qt emits activated only for a choice made by the user, not when the index is set from code,
    // so the signal is emitted by hand. Without it the dialog would not hear of the new type.
    static void ChooseType(Dlg& dlg, int type) {
        dlg.SetComboSel(Dlg::kType, type);
        emit dlg.ItemAs<QComboBox>(Dlg::kType)->activated(type);
    }
    static void Click(Dlg& dlg, int id) { dlg.ItemAs<QAbstractButton>(id)->click(); }
    // Runs the event loop until the status shows the text (the line may bring it in pieces).
    static std::string StatusAfterReading(Dlg& dlg, const std::string& want) {
        // Waits about 3 seconds at most and returns whatever status is shown then, so a timeout
        // fails in the caller's comparison, with the actual text, rather than hanging.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (dlg.ItemText(Dlg::kStatus) != want && std::chrono::steady_clock::now() < end)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return dlg.ItemText(Dlg::kStatus);
    }

    postest::PosSandbox box;  // host, sleeps recorded, root folder of the trace
    ScriptedProgramServices services;
    ScopedProgramServices scopedServices{services};
    TestPty pty;
};

TEST_F(ReaderSetupTest, LayoutFollowsTheReaderType) {
    struct Case {
        int type;
        bool prefix1, prefix2, len2, speed, port, devName, radios, doubleLogIn;
        const char* label;
    } cases[] = {
        {0, false, false, false, false, false, false, false, true, "Reader port :"},
        {1, true, true, false, false, true, false, true, false, "iButton port :"},
        {2, true, false, false, true, true, false, false, true, "Reader port :"},
        {3, true, true, true, true, false, false, false, false, "Reader port :"},
        {4, false, false, false, false, false, false, false, true, "Reader port :"},
        {6, true, false, false, false, false, true, false, true, "Device name:"},
    };
    Dlg dlg;
    dlg.Begin();
    EXPECT_EQ(dlg.Title(), "Serial reader");
    EXPECT_EQ(dlg.ItemText(Dlg::kTipText), "Tip = 1");
    EXPECT_EQ(dlg.ItemText(Dlg::kStatus), "Reader = standby  ");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Ticked again before each choice so that clearing it is visible: types 0 and 4 leave the
        // box enabled but unticked, 1 and 3 disable and untick it, 2 and 6 keep the tick.
        dlg.SetCheck(Dlg::kDoubleLogIn, true);
        ChooseType(dlg, c.type);
        EXPECT_EQ(g_settingsFlags.Tip, c.type);
        EXPECT_EQ(dlg.ItemText(Dlg::kTipText), "Tip = " + NumberText(c.type));
        EXPECT_EQ(dlg.IsItemEnabled(Dlg::kPrefix1), c.prefix1);
        EXPECT_EQ(dlg.IsItemEnabled(Dlg::kPrefix2), c.prefix2);
        EXPECT_EQ(dlg.IsItemEnabled(Dlg::kLen2), c.len2);
        EXPECT_EQ(dlg.IsItemEnabled(Dlg::kSpeed), c.speed);
        EXPECT_EQ(dlg.IsItemShown(Dlg::kPort) && dlg.IsItemEnabled(Dlg::kPort), c.port);
        EXPECT_EQ(dlg.IsItemShown(Dlg::kDevName), c.devName);
        EXPECT_EQ(dlg.IsItemEnabled(Dlg::kUniwell), c.radios);
        EXPECT_EQ(dlg.IsItemEnabled(Dlg::kDoubleLogIn), c.doubleLogIn);
        EXPECT_EQ(dlg.IsChecked(Dlg::kDoubleLogIn), c.type == 2 || c.type == 6);
        EXPECT_EQ(dlg.ItemText(Dlg::kPortLabel), c.label);
    }
    // A typed key shows its code.
    dlg.SetItemText(Dlg::kKeyChar, "A");
    EXPECT_EQ(dlg.ItemText(Dlg::kKeyCode), "65");
    EXPECT_EQ(dlg.ItemText(Dlg::kKeyChar), "");
}

TEST_F(ReaderSetupTest, IButtonDefaultsOnlyWhenLenIIsZero) {
    Dlg dlg;
    dlg.Begin();
    // Type 1 and Len I 0 from the settings: the "Uniwell" layout was filled in on opening.
    EXPECT_EQ(dlg.ItemText(Dlg::kLen1), "4");
    EXPECT_EQ(dlg.ItemText(Dlg::kBegin1), "11");
    EXPECT_EQ(dlg.ItemText(Dlg::kPrefix1), "a@");
    EXPECT_EQ(dlg.ItemText(Dlg::kPrefix2), "u@");
    EXPECT_EQ(dlg.ItemText(Dlg::kDelimiter1), "13");
    EXPECT_EQ(dlg.ItemText(Dlg::kPostfix1), "");
    // Back to 0, since the opening has set it to 4 and Columbus would otherwise not fill in its
    // own values.
    dlg.SetItemText(Dlg::kLen1, "0");
    Click(dlg, Dlg::kColumbus);
    EXPECT_EQ(g_settingsFlags.iModelCR, 0);
    EXPECT_EQ(dlg.ItemText(Dlg::kBegin1), "10");
    EXPECT_EQ(dlg.ItemText(Dlg::kPostfix1), "OUT");
    EXPECT_EQ(dlg.ItemText(Dlg::kPostfix2), "OUT");
    EXPECT_EQ(dlg.ItemText(Dlg::kPrefix1), "");
    EXPECT_EQ(dlg.ItemText(Dlg::kDelimiter2), "");
    dlg.SetItemText(Dlg::kLen1, "8");
    dlg.SetItemText(Dlg::kBegin1, "3");
    dlg.SetItemText(Dlg::kLen2, "5");
    Click(dlg, Dlg::kUniwell);
    EXPECT_EQ(dlg.ItemText(Dlg::kLen1), "8") << "the user's values stay";
    EXPECT_EQ(dlg.ItemText(Dlg::kBegin1), "3");
    EXPECT_EQ(dlg.ItemText(Dlg::kPostfix1), "OUT");
    EXPECT_EQ(dlg.ItemText(Dlg::kLen2), "0");

    // OK writes the section and closes with 1.
    dlg.PressButton(gui::IDOK);
    EXPECT_TRUE(dlg.IsEnded());
    EXPECT_EQ(dlg.Result(), 1);
    EXPECT_EQ(ReaderInt("iLen1"), 8);
    EXPECT_EQ(ReaderInt("iBeg1"), 3);
    EXPECT_EQ(Reader("szPost1"), "OUT");
    EXPECT_EQ(ReaderInt("iModelCR"), 1);
    EXPECT_EQ(Reader("Name"), "Prog. i-Button");
    EXPECT_EQ(ReaderInt("Tip"), 1);
    EXPECT_EQ(Reader("port"), "COM3");
    // SetUp stores no speed, parity or data bits, so these values come from the dialog's defaults.
    EXPECT_EQ(Reader("speed"), "9600");
    EXPECT_EQ(Reader("parity"), "NONE");
    EXPECT_EQ(Reader("databits"), "8");
    EXPECT_EQ(ReaderInt("stopbits"), 0);
    EXPECT_EQ(ReaderInt("bLogReader"), 1);
    EXPECT_EQ(Store().GetInt("Bool", "bDblLogIn", -1), 0) << "an i-Button reader has no double login";
    EXPECT_TRUE(box.host.Texts().empty());
    // A serial type is saved without ending the program, unlike the OPOS type in the next but one
    // test.
    EXPECT_TRUE(services.Ends().empty());
}

TEST_F(ReaderSetupTest, ReadPortShowsWhatTheIButtonSendsAndTracesNoCode) {
    TraceStart(1);
    Dlg dlg;
    dlg.Begin();
    Click(dlg, Dlg::kReadPort);
    ASSERT_TRUE(dlg.Reader().IsPortOpen());
    EXPECT_EQ(dlg.ItemText(Dlg::kStatus), "Waiting for reader !!");
    ASSERT_TRUE(pty.Send("a@1234" "0A000000" "5\r"));
    EXPECT_EQ(StatusAfterReading(dlg, "i-Button pressed!!"), "i-Button pressed!!");
    EXPECT_EQ(dlg.ItemText(Dlg::kCode), "0010");
    EXPECT_EQ(dlg.ItemText(Dlg::kRawText), "a@12340A0000005\r");
    EXPECT_EQ(dlg.ItemText(Dlg::kCharCodes), " 97 64 49 50 51 52 48 65 48 48 48 48 48 48 53 13");

    // Garbage is collected until it passes 64 characters, then dropped.
    const std::string junk(30, 'x');
    std::vector<size_t> kept;
    for (int i = 0; i < 3; ++i) {
        // Handed straight to the line, so one call is exactly one receive event and the buffer
        // size after it is known; the pseudo-terminal may split or join the bytes.
        dlg.Reader().Line().Deliver(SerialControl::Event::Receive, junk);
        EXPECT_EQ(dlg.ItemText(Dlg::kStatus), "Data not in range!!");
        EXPECT_EQ(dlg.ItemText(Dlg::kCode), "");
        kept.push_back(ReaderRxBuffer.size());
    }
    // 30 and 60 stay within the limit; the third chunk would make 90, which is over 64, so the
    // buffer ends up empty.
    EXPECT_EQ(kept, (std::vector<size_t>{30, 60, 0}));
    // The raw text does not follow the buffer: it still shows all 90 characters after the buffer
    // was emptied.
    EXPECT_EQ(dlg.ItemText(Dlg::kRawText), std::string(90, 'x'));

    Click(dlg, Dlg::kReadPort);
    EXPECT_FALSE(dlg.Reader().IsPortOpen());
    EXPECT_EQ(dlg.ItemText(Dlg::kStatus), "Reader = standby  ");
    TraceEnd();
    const std::string trace = postest::ReadAll(box.root / "TRACE_MKOLMAR.INI");
    // One star stands for each of the 16 characters read and each of the 4 of the code, so the
    // trace gives the lengths but not the contents.
    EXPECT_NE(trace.find("Readed all:" + std::string(16, '*') + ", szPwd:****"), std::string::npos);
    EXPECT_EQ(trace.find("0A000000"), std::string::npos);
    EXPECT_EQ(trace.find("0010"), std::string::npos);
}

// A failed open takes effect without OK: the dialog unticks both boxes and at once stores the
// reader as inactive, with type 5 in place of 6.
TEST_F(ReaderSetupTest, OposReaderThatDoesNotOpenIsStoredSwitchedOff) {
    Reader("Name", "Opos Reader");
    Store().SetInt("Reader", "Tip", 6);
    Dlg dlg;  // the platform's device: no OPOS on Linux
    dlg.Begin();
    EXPECT_TRUE(dlg.IsItemShown(Dlg::kDevName));
    EXPECT_EQ(dlg.ItemText(Dlg::kDevName), ";TempMSR");
    Click(dlg, Dlg::kReadPort);
    EXPECT_EQ(box.host.Texts(), std::vector<std::string>{"Error Open() MSR device !"});
    EXPECT_FALSE(dlg.IsChecked(Dlg::kActive));
    EXPECT_FALSE(dlg.IsChecked(Dlg::kReadPort));
    EXPECT_EQ(dlg.ItemText(Dlg::kStatus), "Waiting for reader !!");
    EXPECT_EQ(ReaderInt("bLogReader"), 0);
    EXPECT_EQ(Reader("Name"), "------- OPOS -------");
    EXPECT_EQ(ReaderInt("Tip"), 5);
    EXPECT_EQ(g_settingsFlags.Tip, 5);
    EXPECT_TRUE(services.Ends().empty());

    // Saving an OPOS type asks for a restart and ends the program.
    ChooseType(dlg, 6);
    dlg.PressButton(gui::IDOK);
    EXPECT_EQ(box.host.Texts().back(), "YOU HAVE TO START PROGRAM AFTER EXIT !!!!");
    EXPECT_EQ(services.Ends(), std::vector<int>{0});
}

TEST_F(ReaderSetupTest, OposDataEventReadsTheTracksOrRestartsTheReader) {
    Reader("Name", "Opos Reader");
    Store().SetInt("Reader", "Tip", 6);
    Reader("szPref1", ";");
    Store().SetInt("Reader", "iBeg1", 1);
    Store().SetInt("Reader", "iLen1", 4);
    MsrLog log;
    auto owned = std::make_unique<FakeMsr>(log);
    // Taken before the dialog receives ownership. The reference is good only while the dialog
    // lives, so it is used only up to the end of the block below.
    FakeMsr& msr = *owned;
    msr.tracks[0] = ";12345678?";  // begins with the prefix: not used
    msr.tracks[1] = "99887766";
    {
        Dlg dlg(nullptr, std::move(owned));
        dlg.Begin();
        dlg.SetItemText(Dlg::kDevName, "MSR1");
        Click(dlg, Dlg::kReadPort);
        EXPECT_TRUE(box.host.Texts().empty());
        EXPECT_EQ(log.deviceName, "MSR1");
        EXPECT_TRUE(dlg.OposReader().IsClaimed());
        msr.DataEvent(0);
        EXPECT_EQ(dlg.ItemText(Dlg::kStatus), "Card track one passed!!");
        EXPECT_EQ(dlg.ItemText(Dlg::kCode), "9887");
        EXPECT_EQ(dlg.ItemText(Dlg::kRawText), "T1=;12345678? T2=99887766 T3= T4=");

        // Begin 1 and length 4 need five characters, and this track has two.
        msr.tracks[1] = "12";
        msr.DataEvent(0);
        EXPECT_EQ(dlg.ItemText(Dlg::kStatus), "Data not in range!!");
        EXPECT_EQ(dlg.ItemText(Dlg::kCode), "");

        // An error status restarts the reader on timer 47 instead of reading.
        postest::Sleeps().clear();
        msr.DataEvent(100);
        EXPECT_TRUE(dlg.IsTimerPending(Dlg::kRestartTimer));
        dlg.FirePendingTimers();
        EXPECT_EQ(dlg.ItemText(Dlg::kStatus), "Waiting for reader - after restart!!");
        EXPECT_EQ(log.opens, 2);
        EXPECT_EQ(log.closes, 1);
        // The record was cleared just before the event, so these pauses belong to the restart
        // alone.
        EXPECT_EQ(postest::Sleeps(), (std::vector<int>{200, 200, 20, 20, 20, 200}));
        EXPECT_TRUE(log.enabled);
    }
    EXPECT_EQ(log.closes, 2) << "leaving the dialog releases the device";
}

}  // namespace
