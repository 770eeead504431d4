/*
 * Checks the receiving side of the serial layer: first the parsing of a settings text, then a
 * SerialControl working on a pseudo-terminal. The test plays the device at the master end, and the
 * control opens the slave by its path. Port name and settings are given before Open, and Receive
 * then hands over the arrived bytes or reports the state of the line.
 */
#include "platform/serial/serial_control.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <string>

#include "platform/serial/testing/pty.h"

namespace {

TEST(SettingsTextTest, ReadsTheFourFields) {
    struct Case {
        const char* text;
        bool ok;
        // Expected values are the codes of CommLineSettings, not the digits in the text: stop bits
        // "1", "1.5" and "2" become 0, 1 and 2.
        int32_t speed, parity, dataBits, stopBits;
    } cases[] = {
        {"9600,N,8,1", true, 9600, 0, 8, 0},   {"1200,e,7,2", true, 1200, 2, 7, 2},
        {"19200,O,8,1.5", true, 19200, 1, 8, 1}, {" 9600 , N , 8 , 1 ", true, 9600, 0, 8, 0},
        {"9600,N,8", false, 0, 0, 0, 0},       {"9600,N,8,1,x", false, 0, 0, 0, 0},
        {"9600,M,8,1", false, 0, 0, 0, 0},     {"9600,N,8,3", false, 0, 0, 0, 0},
        {",N,8,1", false, 0, 0, 0, 0},         {"96x0,N,8,1", false, 0, 0, 0, 0},
        {"0,N,8,1", false, 0, 0, 0, 0},        {"99999999,N,8,1", false, 0, 0, 0, 0},
        {"", false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        CommLineSettings s;
        s.port = "COM1";
        s.flowControl = 2;
        CommLineSettings before = s;
        ASSERT_EQ(ParseSettingsText(c.text, &s), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(s.speed, c.speed) << c.text;
            EXPECT_EQ(s.parity, c.parity) << c.text;
            EXPECT_EQ(s.dataBits, c.dataBits) << c.text;
            EXPECT_EQ(s.stopBits, c.stopBits) << c.text;
            // The text has no flow field, so the 2 set beforehand must survive.
            EXPECT_EQ(s.flowControl, 2) << c.text;
        } else {
            EXPECT_EQ(s.speed, before.speed) << c.text;
            EXPECT_EQ(s.dataBits, before.dataBits) << c.text;
        }
    }
}

TEST(SerialControlTest, ReceivesWhatArrivesUntilTheLineGoes) {
    TestPty pty;
    ASSERT_TRUE(pty.Ok());
    SerialControl control;
    control.SetPortName(pty.SlavePath());
    ASSERT_TRUE(control.SetSettings("9600,N,8,1"));
    std::string error;
    ASSERT_TRUE(control.Open(&error)) << error;

    std::string text;
    // Nothing was sent yet: Receive must return instead of waiting for input.
    EXPECT_EQ(control.Receive(&text), SerialControl::Event::None);
    ASSERT_TRUE(pty.Send(";1234\r"));
    // Bytes written to the master may reach the slave a little later, so wait before reading.
    pollfd pfd{control.Fd(), POLLIN, 0};
    ASSERT_EQ(::poll(&pfd, 1, 2000), 1);
    EXPECT_EQ(control.Receive(&text), SerialControl::Event::Receive);
    EXPECT_EQ(text, ";1234\r");  // raw: no line-end translation
    EXPECT_EQ(pty.Read(1, 50), "");  // and no echo back to the device

    pty.CloseMaster();
    EXPECT_EQ(control.Receive(&text), SerialControl::Event::Hangup);
    control.Close();
    EXPECT_FALSE(control.IsOpen());
}

TEST(SerialControlTest, DoesNotOpenWithoutUsableSettingsOrDevice) {
    TestPty pty;
    ASSERT_TRUE(pty.Ok());
    SerialControl control;
    control.SetPortName(pty.SlavePath());
    EXPECT_FALSE(control.SetSettings("9600,N"));
    std::string error;
    EXPECT_FALSE(control.Open(&error));
    EXPECT_FALSE(error.empty());

    ASSERT_TRUE(control.SetSettings("9600,N,8,1"));
    // The settings are valid now, so the failure has to come from the device of COM97.
    control.SetCommPort(97);
    EXPECT_EQ(control.PortName(), "COM97");
    EXPECT_FALSE(control.Open(&error));
    EXPECT_FALSE(control.IsOpen());
}

}  // namespace
