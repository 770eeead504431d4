/*
 * Checks the writing side of the serial layer: the mapping of port names, the line settings, and
 * the open, write and close of a port. The fixture joins a pseudo-terminal, whose master end plays
 * the device, with a trace function that collects the diagnostic lines, so a test can see both the
 * bytes and the reported steps. MakeLineSettings is tested on a plain termios, because a
 * pseudo-terminal does not keep character size and parity. The descriptor from CommOpen goes to
 * CommWrite and ends with CommClose.
 */
#include "platform/serial/serial_port.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/serial/testing/pty.h"

namespace {

std::vector<std::string> g_lines;
// CommTraceFn is a plain function pointer and carries no context, so the lines go to a global that
// SetUp empties.
void CollectTrace(const char* line) {
    g_lines.push_back(line);
}

class SerialPortTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.Ok());
        g_lines.clear();
        CommSetTrace(&CollectTrace);
    }
    void TearDown() override { CommSetTrace(nullptr); }

    // The remaining fields keep their defaults: 8 data bits, one stop bit, no parity, no flow
    // control.
    CommLineSettings Line(int32_t speed = 9600) const {
        CommLineSettings s;
        s.port = pty.SlavePath();
        s.speed = speed;
        return s;
    }

    TestPty pty;
};

TEST(SerialDevicePathTest, NamesMapOntoDevices) {
    ::setenv("BROVAN_COM7", "/dev/ttyUSB0", 1);
    // The number counts from 1 and the device from 0, so com10 is ttyS9 and COM0 has no device.
    // COM7 would be ttyS6, but the environment value set above goes first, whatever the case of
    // the name.
    struct Case {
        const char* name;
        const char* path;
    } cases[] = {
        {"COM1", "/dev/ttyS0"},   {"com10", "/dev/ttyS9"},     {"LPT1", "/dev/lp0"},
        {"COM7", "/dev/ttyUSB0"}, {"com7", "/dev/ttyUSB0"},    {"/dev/pts/12", "/dev/pts/12"},
        {"COM", ""},              {"COM0", ""},                {"COM1x", ""},
        {"", ""},                 {"FILE", ""},                {"COM1;rm", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SerialDevicePath(c.name), c.path) << c.name;
    ::unsetenv("BROVAN_COM7");
}

TEST_F(SerialPortTest, WritesEveryByteAndConfiguresTheLine) {
    CommLineSettings s = Line(19200);
    s.stopBits = 2;
    s.flowControl = 2;
    CommDesc* desc = CommOpen(s);
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(desc->open, 1);
    EXPECT_EQ(desc->printerPort, 0);
    EXPECT_EQ(desc->baud, 19200u);
    // The explicit length keeps the bytes after the embedded NUL; without it the string would end
    // after 7 of the 14.
    const std::string bytes("\x1b@Racun\0br. 1\n", 14);
    EXPECT_EQ(CommWrite(desc, bytes.data(), bytes.size()), 14);
    EXPECT_EQ(pty.Read(bytes.size()), bytes);
    // A pseudo-terminal keeps speed, stop bits and flow control (it forces 8 bits, no parity).
    termios tio = pty.SlaveSettings();
    EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B19200));
    EXPECT_EQ(tio.c_cflag & (CSTOPB | CRTSCTS), static_cast<tcflag_t>(CSTOPB | CRTSCTS));
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), 0u);
    // With output processing on, the line could turn the final \n into \r\n and change the
    // printer's bytes.
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);
    EXPECT_EQ(CommClose(desc), 1);
    EXPECT_EQ(g_lines.front(), "CommCreate(), Connected");

    // What was written right before the close still arrives, unread by the other side until then.
    desc = CommOpen(Line());
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(CommWrite(desc, bytes.data(), bytes.size()), 14);
    EXPECT_EQ(CommWrite(desc, "tail", 4), 4);
    EXPECT_EQ(CommClose(desc), 1);
    EXPECT_EQ(pty.Read(bytes.size() + 4), bytes + "tail");
}

TEST(LineSettingsTest, FromTheDeviceFields) {
    struct Case {
        const char* name;
        int32_t parity, dataBits, stopBits, flow;
        tcflag_t cflagSet, cflagClear, iflagSet, iflagClear;
    } cases[] = {
        {"8N1 none", 0, 8, 0, 0, CS8, PARENB | CSTOPB | CRTSCTS, 0, IXON | IXOFF | INPCK},
        {"odd", 1, 7, 0, 0, CS7 | PARENB | PARODD, CSTOPB, INPCK, 0},
        {"even two stop", 2, 8, 2, 0, CS8 | PARENB | CSTOPB, PARODD, INPCK, 0},
        {"parity 3 is none", 3, 8, 0, 0, CS8, PARENB | PARODD, 0, INPCK},
        {"one and a half", 0, 5, 1, 0, CS5 | CSTOPB, PARENB, 0, 0},
        {"software flow", 0, 8, 0, 1, CS8, CRTSCTS, IXON | IXOFF, 0},
        {"hardware flow", 0, 8, 0, 2, CS8 | CRTSCTS, 0, 0, IXON | IXOFF},
    };
    for (const Case& c : cases) {
        CommLineSettings s;
        s.speed = 4800;
        s.parity = c.parity;
        s.dataBits = c.dataBits;
        s.stopBits = c.stopBits;
        s.flowControl = c.flow;
        // A cooked line with everything set that a raw line must not have.
        termios tio{};
        tio.c_iflag = ICRNL | IXON | IXANY | INPCK | ISTRIP;
        tio.c_oflag = OPOST;
        tio.c_lflag = ICANON | ECHO | ISIG;
        tio.c_cflag = CS8 | PARENB | PARODD | CSTOPB | CRTSCTS;
        ASSERT_TRUE(serial_detail::MakeLineSettings(s, &tio, nullptr)) << c.name;
        // CSIZE is a field of two bits, not a flag: CS8 contains the bit of CS7, so without the
        // mask the 7-bit case would pass on a line left at 8.
        EXPECT_EQ(tio.c_cflag & (c.cflagSet | CSIZE), c.cflagSet) << c.name;
        EXPECT_EQ(tio.c_cflag & c.cflagClear, 0u) << c.name;
        EXPECT_EQ(tio.c_iflag & c.iflagSet, c.iflagSet) << c.name;
        EXPECT_EQ(tio.c_iflag & (c.iflagClear | ICRNL | IXANY | ISTRIP), 0u) << c.name;
        EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u) << c.name;
        EXPECT_EQ(tio.c_cflag & (CREAD | CLOCAL), static_cast<tcflag_t>(CREAD | CLOCAL)) << c.name;
        EXPECT_EQ(cfgetispeed(&tio), static_cast<speed_t>(B4800)) << c.name;
    }
}

TEST(LineSettingsTest, DescriptorFlowBitsAndParity) {
    struct Case {
        int32_t flow, parity;
        // Flow 1 sets bit 2 (4), flow 2 sets bits 0 and 1 (1 + 2 = 3); values outside the list
        // count as none.
        uint8_t flowBits, descParity;
    } cases[] = {{0, 0, 0, 0}, {1, 1, 4, 1}, {2, 2, 3, 2}, {3, 3, 0, 0}, {-1, -1, 0, 0}};
    for (const Case& c : cases) {
        TestPty pty;
        ASSERT_TRUE(pty.Ok());
        CommLineSettings s;
        s.port = pty.SlavePath();
        s.speed = 9600;
        s.flowControl = c.flow;
        s.parity = c.parity;
        CommDesc* desc = CommOpen(s);
        ASSERT_NE(desc, nullptr) << c.flow;
        EXPECT_EQ(desc->flowBits, c.flowBits) << c.flow;
        // The descriptor holds the requested parity even though the pseudo-terminal drops it.
        EXPECT_EQ(desc->parity, c.descParity) << c.parity;
        CommClose(desc);
    }
}

TEST_F(SerialPortTest, SettingsTheLineCannotTakeFailEveryAttempt) {
    struct Case {
        const char* name;
        int32_t speed, dataBits, stopBits;
    } cases[] = {{"speed 14400", 14400, 8, 0}, {"speed 0", 0, 8, 0}, {"nine data bits", 9600, 9, 0},
                 {"stop bits 3", 9600, 8, 3}};
    for (const Case& c : cases) {
        g_lines.clear();
        CommLineSettings s = Line(c.speed);
        s.dataBits = c.dataBits;
        s.stopBits = c.stopBits;
        EXPECT_EQ(CommOpen(s), nullptr) << c.name;
        // Three attempts get past the open and fail at the set-up, leaving two lines apiece; an
        // absent port leaves one.
        EXPECT_EQ(g_lines.size(), 6u) << c.name;
        // Nothing stays open: the port opens at once afterwards.
        CommDesc* desc = CommOpen(Line());
        EXPECT_NE(desc, nullptr) << c.name;
        CommClose(desc);
    }
}

TEST_F(SerialPortTest, AbsentPortFailsThreeTimes) {
    CommLineSettings s = Line();
    s.port = "COM99";
    EXPECT_EQ(CommOpen(s), nullptr);
    EXPECT_EQ(g_lines, std::vector<std::string>(3, "CommOpen(), Cannot open comm port handle"));
}

TEST_F(SerialPortTest, PortInUseDoesNotOpenTwice) {
    CommDesc* first = CommOpen(Line());
    ASSERT_NE(first, nullptr);
    // The exclusive hold counts within one process too, and the close must release it.
    EXPECT_EQ(CommOpen(Line()), nullptr);
    CommClose(first);
    CommDesc* again = CommOpen(Line());
    EXPECT_NE(again, nullptr);
    CommClose(again);
}

TEST_F(SerialPortTest, PrinterPortOpensWithoutLineSetup) {
    termios before = pty.SlaveSettings();
    // A ten-character name, the longest the settings hold, in mixed case.
    ::setenv("BROVAN_LPT1234567", pty.SlavePath().c_str(), 1);
    CommLineSettings s;
    // "lpt" is recognised in mixed case, and the upper-case form of the name picks the environment
    // value that puts the pseudo-terminal behind it.
    s.port = "lPt1234567";
    s.speed = 14400;  // would fail a serial line
    CommDesc* desc = CommOpen(s);
    ::unsetenv("BROVAN_LPT1234567");
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(desc->printerPort, 1);
    termios after = pty.SlaveSettings();
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    // Unchanged flags show that the raw set-up was skipped.
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(CommWrite(desc, "ABC", 3), 3);
    EXPECT_EQ(CommClose(desc), 1);
    EXPECT_TRUE(g_lines.empty() || g_lines.front() != "CommCreate(), Connected");
}

TEST_F(SerialPortTest, DeviceThatStopsTakingBytesGivesZeroInTime) {
    CommLineSettings s = Line();
    s.flowControl = 1;
    CommDesc* desc = CommOpen(s);
    ASSERT_NE(desc, nullptr);
    ASSERT_TRUE(pty.Send("\x13"));  // XOFF from the device
    // No byte is expected here; the 100 ms give the XOFF time to take effect before the write.
    pty.Read(1, 100);
    const std::string bytes(10, 'x');
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(CommWrite(desc, bytes.data(), bytes.size()), 0);
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // The limit is 10 bytes at 30 ms plus 500 ms, 800 ms together; the bounds leave a margin on
    // both sides.
    EXPECT_GE(took.count(), 700);
    EXPECT_LT(took.count(), 3000);
    CommClose(desc);
}

TEST_F(SerialPortTest, WriteAfterTheDeviceWentAwayFails) {
    CommDesc* desc = CommOpen(Line());
    ASSERT_NE(desc, nullptr);
    // Closing the master hangs up the slave while its descriptor is still open, so the failure
    // shows at the write.
    pty.CloseMaster();
    EXPECT_EQ(CommWrite(desc, "x", 1), 0);
    // rfind with position 0 is a prefix test; the error number behind the prefix is left open.
    EXPECT_EQ(g_lines.back().rfind("CommWrite(), WriteFile failed, error = ", 0), 0u);
    CommClose(desc);
}

}  // namespace
