/*
 * Drives the LCD output calls against a pseudo-terminal and compares the bytes that come out the
 * other end. The fixture fills the global display settings before each test, and the calls under
 * test read them from there. Open must succeed before commands or text reach the port.
 */
#include "common/lcd_output.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/display_settings.h"
#include "common/params.h"
#include "common/text.h"
#include "platform/serial/serial_port.h"
#include "platform/serial/testing/pty.h"

namespace {

class LcdOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.Ok());
        saved_ = qparams;
        // Zeroing first leaves a terminator behind the escapes copied below without one, and
        // leaves the other commands empty.
        std::memset(&g_lcdDisplay, 0, sizeof g_lcdDisplay);
        StrCopyBounded(qparams.iLcd, "LCD1");
        StrCopyBounded(g_lcdDisplay.device.port, pty.SlavePath());
        g_lcdDisplay.device.speed = 9600;
        g_lcdDisplay.device.dataBits = 8;
        std::memcpy(g_lcdDisplay.escapes[kLcdCmdPrefix], "\x1b\x51\x41", 3);
        std::memcpy(g_lcdDisplay.escapes[kLcdCmdSufix], "\x0d", 1);
        // Code 232 is č in Windows-1250, so č leaves the port as 159 (0x9F).
        const unsigned char from[] = {232, 0};
        const unsigned char to[] = {159, 0};
        std::memcpy(g_lcdDisplay.codeTable.from, from, sizeof from);
        std::memcpy(g_lcdDisplay.codeTable.to, to, sizeof to);
    }
    void TearDown() override {
        // Close while g_lcdDisplay still holds comm; wiping it first would lose the open port.
        QLcdClose();
        std::memset(&g_lcdDisplay, 0, sizeof g_lcdDisplay);
        qparams = saved_;
    }

    TestPty pty;
    QParams saved_{};
};

TEST_F(LcdOutputTest, TextBetweenPrefixAndSuffixPaddedToForty) {
    EXPECT_EQ(QLcdCmd(kLcdCmdPrefix), 0);  // closed port
    EXPECT_EQ(QLcdPrintf("%-40s", "x"), 1);
    EXPECT_EQ(pty.Read(1, 100), "");

    ASSERT_EQ(QLcdOpen(), 1);
    EXPECT_EQ(QLcdCmd(kLcdCmdPrefix), 3);
    EXPECT_EQ(QLcdPrintf("%-40s", "Račun"), 1);
    EXPECT_EQ(QLcdCmd(kLcdCmdSufix), 1);
    EXPECT_EQ(QLcdCmd(kLcdCmdInit), 0);
    EXPECT_EQ(QLcdCmd(17), 0);
    EXPECT_EQ(QLcdPrintf("%s", ""), 0);
    // Padding counts characters: "Račun" is 5, so 35 spaces follow, although its UTF-8 form takes
    // 6 bytes.
    EXPECT_EQ(pty.Read(100, 500), "\x1b\x51\x41Ra\x9Fun" + std::string(35, ' ') + "\x0d");
    EXPECT_EQ(QLcdClose(), 1);
    EXPECT_EQ(g_lcdDisplay.comm, nullptr);
    EXPECT_EQ(QLcdCmd(kLcdCmdPrefix), 0);
}

std::vector<std::string> g_portLines;
void CollectPortLine(const char* line) {
    g_portLines.push_back(line);
}

TEST_F(LcdOutputTest, BlankNameTouchesNoPort) {
    g_portLines.clear();
    CommSetTrace(&CollectPortLine);
    StrCopyBounded(g_lcdDisplay.device.port, "/nonexistent/tty");
    StrCopyBounded(qparams.iLcd, "  ");
    EXPECT_EQ(QLcdOpen(), 0);
    EXPECT_TRUE(g_portLines.empty());
    StrCopyBounded(qparams.iLcd, "LCD1");
    EXPECT_EQ(QLcdOpen(), 0);
    EXPECT_EQ(g_portLines.size(), 3u);  // three attempts at the missing port
    // The trace hook outlives the test unless it is removed here.
    CommSetTrace(nullptr);
}

}  // namespace
