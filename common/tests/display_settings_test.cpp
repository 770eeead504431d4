/*
 * Loads the customer display's settings from database rows into g_lcdDisplay and checks the two
 * ends of that path: no display name, and a display with rows for its port and commands. Both
 * tests put the name in qparams.iLcd before calling QGetLcdParams. That buffer and the display
 * record are globals, so the fixture calls InitApp on either side of a test.
 */
#include "common/display_settings.h"

#include <gtest/gtest.h>

#include <cstring>

#include "common/db_config.h"
#include "common/db_core.h"
#include "common/params.h"
#include "schema/testing/database_test.h"

namespace {

class DisplaySettingsDbTest : public schema::testing::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        if (!session) {
            return;
        }
        AttachProgramConnection(session);
        InitApp();
    }
    void TearDown() override {
        // Run before the base class takes the database down, so the next test does not inherit
        // this one's globals.
        InitApp();
        DatabaseTest::TearDown();
    }
    void Set(const char* config, const char* group, const char* subgroup, const char* key, const char* value) {
        ASSERT_EQ(DbSetString(&g_dbConnection, config, group, subgroup, key, value, errmsg), 1) << errmsg;
    }
    char errmsg[kErrMsgSize] = "";
};

TEST_P(DisplaySettingsDbTest, WithoutANameTheDisplayStaysCleared) {
    // Filled with a nonzero pattern first; otherwise the zero check below would pass even if the
    // call wrote nothing.
    std::memset(&g_lcdDisplay, 0x5a, sizeof g_lcdDisplay);
    std::snprintf(qparams.iLcd, sizeof qparams.iLcd, "  ");
    EXPECT_EQ(QGetLcdParams(), 0);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&g_lcdDisplay);
    for (size_t i = 0; i < sizeof g_lcdDisplay; ++i) {
        ASSERT_EQ(bytes[i], 0) << "byte " << i;
    }
}

TEST_P(DisplaySettingsDbTest, ADisplayLoadsItsRowsCommandsAndTheDefaultCodePage) {
    std::snprintf(qparams.iLcd, sizeof qparams.iLcd, "LCD1");
    Set("LCD1", "ppos_zlcd", "", "naziv", "POLE-X");
    Set("LCD1", "ppos_zlcd", "", "speed", "200000");
    Set("LCD1", "ppos_zlcd", "", "parity", "Odd");
    Set("LCD1", "ppos_zlcd", "", "flowcontrol", "SOFTWARE");
    Set("0", "tpos", "POLE-X", "CMD_PREFIX", "27 0 55");
    Set("0", "tpos", "POLE-X", "CMD_INIT", "27,64");
    Set("0", "upos_cp", "1250->852", "from", "138");
    Set("0", "upos_cp", "1250->852", "to", "230");

    ASSERT_EQ(QGetLcdParams(), 1);
    const LcdDisplayRec& d = g_lcdDisplay;
    EXPECT_STREQ(d.naziv, "POLE-X");
    EXPECT_STREQ(d.device.port, "COM2");
    // The stored speed of 200000 comes out as 128000, so the number in the row is not taken as it
    // stands. No row sets the port, data bits or stop bits, so those expectations are defaults.
    EXPECT_EQ(d.device.speed, 128000);
    EXPECT_EQ(d.device.parity, 1);
    EXPECT_EQ(d.device.flowControl, 1);
    EXPECT_EQ(d.device.dataBits, 8);
    EXPECT_EQ(d.device.stopBits, 0);
    EXPECT_STREQ(d.CMD_CP, "1250->852") << "no CMD_CP row";
    EXPECT_EQ(d.codeTable.from[0], 138);
    EXPECT_EQ(d.codeTable.to[0], 230);
    EXPECT_EQ(d.escapes[kLcdCmdPrefix][0], 27);
    EXPECT_EQ(d.escapes[kLcdCmdPrefix][1], 0) << "a display command ends at its first zero";
    EXPECT_EQ(d.escapes[kLcdCmdPrefix][2], 0);
    EXPECT_EQ(d.escapes[kLcdCmdInit][1], 64);
    EXPECT_EQ(d.escapes[kLcdCmdSufix][0], 0);
    EXPECT_STREQ(qparams.PorukaLcd, "Hvala na posjeti     dođite nam ponovo..");
}

INSTANTIATE_TEST_SUITE_P(Engines, DisplaySettingsDbTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
