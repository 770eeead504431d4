/*
 * Settings texts become a PosPrinterRec in steps, and the tests follow them: byte lists are
 * parsed, code tables translate text, and words for parity and flow control become numbers. The
 * database tests then load a whole printer with QGetRimParams, once for each SQL engine. That call
 * gets just a printer number, so the active name in g_activePrinterNames and the program
 * connection must be in place first, and the result lands in g_posPrinters.
 */
#include "common/pos_printer_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/db_config.h"
#include "common/db_core.h"
#include "common/registry_settings.h"
#include "schema/testing/database_test.h"

namespace {

// Widened to int so that a failed comparison prints numbers instead of characters.
std::vector<int> Bytes(const unsigned char* bytes, size_t count) {
    return std::vector<int>(bytes, bytes + count);
}

// Each run of digits is one number and whatever stands between runs separates them, a leading
// backslash included. Numbers wrap at 256, so "300" gives 300 - 256 = 44. With stopAtZero the list
// ends before its first zero: "27 0 55" gives 27 alone.
TEST(PosPrinterSettingsTest, ByteListsAreRunsOfDigitsModulo256) {
    struct Case {
        const char* text;
        bool stopAtZero;
        std::vector<int> bytes;
    };
    const Case cases[] = {
        {"27,112,0,50,250", false, {27, 112, 0, 50, 250}},
        {"27 100 3", false, {27, 100, 3}},
        {" ; 27 ;64; ", false, {27, 64}},
        {"300", false, {44}},
        {";, ;", false, {}},
        {"", false, {}},
        {"27 0 55", true, {27}},
        {"\\27 27", true, {27, 27}},
    };
    for (const Case& c : cases) {
        unsigned char out[64];
        // The filler is not zero, so finding zero at out[n] proves that the parser closed the
        // list, even an empty one.
        std::memset(out, 0xee, sizeof out);
        size_t n = ParseByteList(c.text, out, sizeof out, c.stopAtZero);
        EXPECT_EQ(Bytes(out, n), c.bytes) << c.text;
        EXPECT_EQ(out[n], 0) << c.text;
    }
    std::string many;
    for (int i = 0; i < 100; ++i) {
        many += "1,";
    }
    unsigned char small[8];
    // One of the eight bytes is kept for the closing zero, which leaves room for seven of the
    // hundred numbers.
    EXPECT_EQ(ParseByteList(many.c_str(), small, sizeof small, false), 7u) << "bounded by the slot";
    EXPECT_EQ(small[7], 0);
}

// The Croatian letters of CP1250 and their places in CP852.
constexpr char kFrom1250[] = "138,154,142,158,200,232,198,230,208,240";
// Paired with kFrom1250 by position: 138 becomes 230 and 240 becomes 208. Both results are also
// source codes in the other list, so a translation that went over the text once per pair could
// change a letter twice.
constexpr char kTo852[] = "230,231,166,167,172,159,143,134,209,208";

TEST(PosPrinterSettingsTest, CodeTranslateMapsEachByteOnce) {
    CodeTransTable table{};
    ParseByteList(kFrom1250, table.from, sizeof table.from, false);
    ParseByteList(kTo852, table.to, sizeof table.to, false);
    // "Šš Žž Čč Ćć Đđ ok" in CP1250
    char text[] = "\x8a\x9a \x8e\x9e \xc8\xe8 \xc6\xe6 \xd0\xf0 ok";
    CodeTranslate(table.from, table.to, text);
    EXPECT_EQ(std::string(text), "\xe6\xe7 \xa6\xa7 \xac\x9f \x8f\x86 \xd1\xd0 ok")
        << "Š becomes 230 and is not translated again as ć";

    struct Case {
        const char* from;
        const char* to;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"154,1,2,154", "0,1,2,115", "\x9a", "s"},  // a position whose "to" is zero is skipped
        {"32,154", "95,115", " \x9a ", " s "},      // a leading blank of the list is trimmed off
        {"", "115", "\x9a", "\x9a"},                // an empty list translates nothing
    };
    for (const Case& c : cases) {
        CodeTransTable t{};
        ParseByteList(c.from, t.from, sizeof t.from, false);
        // Zeros are kept here because they hold a position. In the first case 154 meets a zero at
        // position one, is passed over there, and finds 115 at position four. In the second, both
        // blanks stay blanks instead of becoming 95, and 154 still gets its own partner 115.
        ParseByteList(c.to, t.to, sizeof t.to, false);
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%s", c.text);
        CodeTranslate(t.from, t.to, buffer);
        EXPECT_STREQ(buffer, c.expected) << c.from;
    }
}

// Odd is 1, even is 2 and a parity word that is not known is 0. Parity words match in lower and
// upper case, unlike those of flow control.
TEST(PosPrinterSettingsTest, LineSettingTexts) {
    EXPECT_EQ(ParityCode("odd"), 1);
    EXPECT_EQ(ParityCode("EVEN"), 2);
    EXPECT_EQ(ParityCode("MARK"), 0);
    EXPECT_EQ(FlowControlCode("XON/XOFF"), 1);
    EXPECT_EQ(FlowControlCode("SOFTWARE"), 1);
    EXPECT_EQ(FlowControlCode("RTS/CTS"), 2);
    EXPECT_EQ(FlowControlCode("hardware"), 0) << "exact case";
}

class PosPrinterDbTest : public schema::testing::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // The base class may leave no session, and then there is nothing to attach.
        if (!session) {
            return;
        }
        AttachProgramConnection(session);
        std::memset(&g_activePrinterNames, 0, sizeof g_activePrinterNames);
        g_settingsFlags.bBillLogo = 0;
    }
    void TearDown() override {
        // These globals outlive the test, so a name or flag left here would change what the next
        // one loads.
        std::memset(&g_activePrinterNames, 0, sizeof g_activePrinterNames);
        g_settingsFlags.bBillLogo = 0;
        DatabaseTest::TearDown();
    }
    void Set(const char* config, const char* group, const char* subgroup, const char* key, const char* value) {
        ASSERT_EQ(DbSetString(&g_dbConnection, config, group, subgroup, key, value, errmsg), 1) << errmsg;
    }
    int RowCount() {
        // Starts at -1 so that a failed query cannot pass for an empty table.
        int32_t count = -1;
        sql::HostVar out[] = {sql::Out(count)};
        EXPECT_EQ(session->Execute("SELECT COUNT(*) FROM db_config", {}, out), 0);
        return count;
    }
    char errmsg[kErrMsgSize] = "";
};

TEST_P(PosPrinterDbTest, APrinterLoadsItsRowsModelCommandsAndCodePage) {
    std::snprintf(g_activePrinterNames.Printer[0], 11, "KASA1");
    const struct {
        const char* key;
        const char* value;
    } rows[] = {{"naziv", "EPSON TM"}, {"port", "COM1"},     {"speed", "100"},      {"parity", "even"},
                {"databits", "9"},     {"stopbits", "1"},    {"flowcontrol", "RTS/CTS"}, {"iSjekac", "12"},
                {"nLeft", "-4"},       {"bUpHeader", "1"},   {"CMD_CP", "1250->852"}};
    // Several values are out of range on purpose: speed 100 is raised to 1200, 9 data bits become
    // 8, the cutter value 12 becomes 10 and a left margin of -4 becomes 0.
    for (const auto& r : rows) {
        Set("KASA1", "ppos_printer", "", r.key, r.value);
    }
    // Rows under "0" are shared by printers. Commands are found through the model in naziv and
    // code tables through the name in CMD_CP, so a change to either of those rows selects other
    // data.
    Set("0", "spos", "EPSON TM", "CMD_INIT", "27,64");
    Set("0", "spos", "EPSON TM", "CMD_CUT", "29 86 0");
    Set("0", "spos", "EPSON TM", "CMD_SKIP", "5");
    Set("0", "upos_cp", "1250->852", "from", kFrom1250);
    Set("0", "upos_cp", "1250->852", "to", kTo852);
    const int before = RowCount();

    ASSERT_EQ(QGetRimParams(1), 1);
    const PosPrinterRec& p = g_posPrinters[0];
    EXPECT_STREQ(p.naziv, "EPSON TM");
    EXPECT_STREQ(p.device.port, "COM1");
    EXPECT_EQ(p.device.speed, 1200) << "clamped";
    EXPECT_EQ(p.device.parity, 2);
    EXPECT_EQ(p.device.dataBits, 8);
    EXPECT_EQ(p.device.stopBits, 1);
    EXPECT_EQ(p.device.flowControl, 2);
    EXPECT_EQ(p.iSjekac, 10);
    EXPECT_EQ(p.nLeft, 0);
    EXPECT_EQ(p.bUpHeader, 1);
    EXPECT_EQ(p.bRaw, 1) << "printer I defaults to raw";
    EXPECT_EQ(p.windowsPrinter, 0);
    EXPECT_EQ(p.opos, 0);
    EXPECT_STREQ(p.CMD_CP, "1250->852");
    EXPECT_EQ(Bytes(p.codeTable.from, 3), (std::vector<int>{138, 154, 142}));
    EXPECT_EQ(Bytes(p.codeTable.to, 3), (std::vector<int>{230, 231, 166}));
    EXPECT_EQ(Bytes(p.escapes.cmd[kCmdInit], 3), (std::vector<int>{27, 64, 0}));
    EXPECT_EQ(Bytes(p.escapes.cmd[kCmdCut], 5), (std::vector<int>{29, 86, 0, 0, 0}));
    // The skip command stays as the text "5" and is not turned into byte 5, because it is a number
    // of lines and not something to send.
    EXPECT_STREQ(reinterpret_cast<const char*>(p.escapes.cmd[kCmdSkip]), "5");
    EXPECT_EQ(Bytes(p.escapes.cmd[kCmdLf], 2), (std::vector<int>{10, 0})) << "an empty line feed is byte 10";
    EXPECT_EQ(p.escapes.cmd[kCmdDrawer][0], 0);
    EXPECT_EQ(RowCount(), before) << "loading writes nothing back";
}

TEST_P(PosPrinterDbTest, PrintersWithoutRowsTakeTheDefaults) {
    std::snprintf(g_activePrinterNames.Printer[0], 11, "KASA1");
    std::snprintf(g_activePrinterNames.Printer[1], 11, "SANK");
    std::snprintf(g_activePrinterNames.Printer[2], 11, "   ");
    g_settingsFlags.bBillLogo = 1;
    // The code page is complete, so the empty table expected below shows that a Windows printer
    // ignores it, not that rows were missing.
    Set("SANK", "ppos_printer", "", "CMD_CP", "1250->852");
    Set("0", "upos_cp", "1250->852", "from", kFrom1250);
    Set("0", "upos_cp", "1250->852", "to", kTo852);
    // A filler that is neither zero nor a default exposes a field that loading forgets to set,
    // such as comm.
    std::memset(g_posPrinters, 0x5a, sizeof g_posPrinters);

    struct Case {
        int n;
        int result;
        int bUpHeader;
        int bRaw;
    };
    // Both get bUpHeader 1 from the bill logo flag. They differ in bRaw, which defaults to 1 for
    // the first printer and to 0 for the second.
    const Case cases[] = {{1, 1, 1, 1}, {2, 1, 1, 0}};
    for (const Case& c : cases) {
        ASSERT_EQ(QGetRimParams(c.n), c.result);
        const PosPrinterRec& p = g_posPrinters[c.n - 1];
        EXPECT_STREQ(p.naziv, "DEFAULT");
        EXPECT_STREQ(p.device.port, "FILE");
        EXPECT_EQ(p.windowsPrinter, 1);
        EXPECT_STREQ(p.CMD_CP, "1250->1250") << "a Windows printer translates nothing";
        EXPECT_EQ(p.codeTable.from[0], 0);
        EXPECT_EQ(p.bUpHeader, c.bUpHeader) << c.n;
        EXPECT_EQ(p.bRaw, c.bRaw) << c.n;
        EXPECT_EQ(p.device.speed, 9600);
        EXPECT_EQ(p.device.dataBits, 8);
        EXPECT_EQ(p.iSjekac, 4);
        EXPECT_EQ(p.comm, nullptr);
        EXPECT_EQ(p.escapes.cmd[kCmdLf][0], 10);
    }
    EXPECT_EQ(QGetRimParams(3), 0);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&g_posPrinters[2]);
    // Counting the zero bytes covers the whole record, padding included.
    EXPECT_EQ(std::count(bytes, bytes + sizeof(PosPrinterRec), 0), static_cast<long>(sizeof(PosPrinterRec)))
        << "a printer without a name is cleared";
    EXPECT_EQ(QGetRimParams(6), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, PosPrinterDbTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
