/*
 * Checks the serial barcode scanner from its port text to a delivered code. A code stands between
 * two # marks; the tests feed chunks to the reader's line and look at the result of Parse after
 * each one, where 1 means a code was cut out, 4 that more is awaited and 0 that nothing was read.
 * The last test sends a scan through a pseudo terminal and the Qt event loop.
 */
#include "devices/barcode_reader.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "common/text.h"
#include "devices/tests/reader_fixture.h"
#include "platform/gui/scripted_host.h"
#include "platform/serial/testing/pty.h"

namespace {

using BarcodeReaderTest = ReaderSettingsTest;

// The number before the first comma is the port and the rest the settings. Port 0 means unusable,
// as for 17, a negative or an overflowing number, or incomplete settings such as "1,9600"; the
// settings text is filled in even then.
TEST(BarcodePortTextTest, PortAndSettings) {
    struct Case {
        const char* text;
        int port;
        const char* settings;
    } cases[] = {
        {"1,9600,N,8,1", 1, "9600,N,8,1"},      {"16,  9600,N,8,1  ", 16, "9600,N,8,1"},
        {"17,9600,N,8,1", 0, "9600,N,8,1"},     {"1,9600", 0, "9600"},
        {"2,1200,E,7", 2, "1200,E,7"},           {"", 0, ""},
        {"9600,N,8,1", 0, "N,8,1"},
        {"-3,9600,N,8,1", 0, "9600,N,8,1"},     {"03x,9600,N,8,1", 3, "9600,N,8,1"},
        {"99999999999,9600,N,8,1", 0, "9600,N,8,1"},
    };
    for (const Case& c : cases) {
        std::string settings;
        EXPECT_EQ(SplitBarcodePortText(c.text, &settings), c.port) << c.text;
        EXPECT_EQ(settings, c.settings) << c.text;
    }
}

// Two characters after the closing mark, such as a line end, are tolerated, but three make the
// reader wait. "#123#abc" therefore stays with its 8 characters, and ten more make 18, past the
// limit of 17, which empties the buffer.
TEST_F(BarcodeReaderTest, ParseCutsBetweenTheMarks) {
    struct Case {
        const char* name;
        std::vector<std::string> chunks;
        std::vector<int> results;
        const char* code;
        size_t bufferLeft;
    } cases[] = {
        {"whole code", {"#123#"}, {1}, "123", 0},
        {"one character per event", {"#", "1", "2", "3", "#"}, {4, 4, 4, 4, 1}, "123", 0},
        {"line end after the mark", {"#3850001#\r\n"}, {1}, "3850001", 0},
        {"blanks and noise around", {"xy# 42 #"}, {1}, "42", 0},
        {"mark followed by three more waits", {"#123#abc"}, {4}, "", 8},
        {"then is dropped past 17", {"#123#abc", "0123456789"}, {4, 4}, "", 0},
        {"empty code", {"##"}, {1}, "", 0},
    };
    for (const Case& c : cases) {
        g_settingsFlags.bBarcRS232 = 1;
        CBarcodeReaderComm reader;
        char code[32] = "";
        std::vector<int> results = Feed(reader.Line(), c.chunks, [&] { return reader.Parse(code); });
        EXPECT_EQ(results, c.results) << c.name;
        EXPECT_STREQ(code, c.code) << c.name;
        EXPECT_EQ(ReaderRxBuffer.size(), c.bufferLeft) << c.name;
    }
}

TEST_F(BarcodeReaderTest, NothingWhileTheScannerIsOff) {
    CBarcodeReaderComm reader;
    char code[32] = "";
    // With the scanner off the received text isn't collected either, so it can't turn up in a
    // later code.
    EXPECT_EQ(Feed(reader.Line(), {"#123#"}, [&] { return reader.Parse(code); }), std::vector<int>{0});
    EXPECT_TRUE(ReaderRxBuffer.empty());
}

TEST_F(BarcodeReaderTest, UnusablePortTextSwitchesTheScannerOffForTheRun) {
    gui::ScriptedHost host;
    gui::ScopedHost scoped(host);
    g_settingsFlags.bBarcRS232 = 1;
    StrCopyBounded(g_settingsFlags.sPortParams, "1,9600");
    CBarcodeReaderComm reader;
    // OpenPort returns 1 although no port was opened, so IsPortOpen is what tells. The switch is
    // cleared without a message.
    EXPECT_EQ(reader.OpenPort(1), 1);
    EXPECT_FALSE(reader.IsPortOpen());
    EXPECT_EQ(g_settingsFlags.bBarcRS232, 0);
    EXPECT_TRUE(host.Texts().empty());
}

TEST_F(BarcodeReaderTest, ScanOverThePort) {
    TestPty pty;
    ASSERT_TRUE(pty.Ok());
    ::setenv("BROVAN_COM9", pty.SlavePath().c_str(), 1);
    gui::ScriptedHost host;
    gui::ScopedHost scoped(host);
    g_settingsFlags.bBarcRS232 = 1;
    // Port 9 leads to the pseudo terminal through BROVAN_COM9, which is needed just while the port
    // is being opened.
    StrCopyBounded(g_settingsFlags.sPortParams, "9,9600,N,8,1");
    CBarcodeReaderComm reader;
    std::string scanned;
    reader.SetReceiveHandler([&] {
        char code[32];
        if (reader.Parse(code) == 1)
            scanned = code;
    });
    reader.OpenPort(1);
    ::unsetenv("BROVAN_COM9");
    ASSERT_TRUE(reader.IsPortOpen()) << (host.Texts().empty() ? "" : host.Texts().front());
    ASSERT_TRUE(pty.Send("#3850123456789#\r\n"));
    // Received bytes reach the handler through the event loop, possibly in pieces, so the test
    // keeps processing events until a code arrives or three seconds have passed.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (scanned.empty() && std::chrono::steady_clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(scanned, "3850123456789");
    reader.OpenPort(0);
    EXPECT_FALSE(reader.IsPortOpen());
}

}  // namespace
