/*
 * Printer jobs run against three kinds of destination: a pseudo-terminal in place of a serial
 * port, spool files in a sandbox folder, and the lp command, whose arguments and input the sandbox
 * keeps. A job is QOpen, then QPosPrintf, QPosCmd or a feed, then QClose, and file printers are
 * checked after QClose because the hand-over belongs to closing. Printers count from 1 in the
 * calls but from 0 in g_posPrinters, which the tests fill directly before opening. Messages meant
 * for the operator are collected in box.host, so an empty list there is part of many expectations.
 */
#include "common/pos_output.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "common/cp1250.h"
#include "common/testing/pos_sandbox.h"
#include "common/text.h"
#include "platform/serial/testing/pty.h"

namespace {

namespace fs = std::filesystem;
using postest::PosSandbox;
using postest::ReadAll;

// The attribute makes the compiler check each call's arguments against its format string. GCC
// takes it in this position on a declaration but not on a definition, hence the separate line.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string out = Cp1250Format(format, args);
    va_end(args);
    return out;
}

// Width and precision count characters, not UTF-8 bytes: "čć" is four bytes in UTF-8 but two
// characters, so %-6s adds four blanks. A character without a place in CP1250 gives a single '?',
// however many bytes it had, and so does a broken byte such as \xff or a sequence cut short at the
// end.
TEST(Cp1250Test, FormatsOnCharactersAndSendsOneByteEach) {
    const struct {
        std::string got;
        std::string want;
    } cases[] = {
        {Format("%-6s|", "čć"), "\xE8\xE6    |"},
        {Format("%6s|", "Šđ"), "    \x8A\xF0|"},
        {Format("%.2s|%-*s|", "žšx", 3, "Ž"), "\x9E\x9A|\x8E  |"},
        {Format("%5d %-4ld %.2f %x %c %%", 42, 7L, 2.345, 255u, 'A'), "   42 7    2.35 ff A %"},
        {Format("%s", "€ ☃ \xff end"), "\x80 ? ? end"},
        {Format("%s", "ab\xC4"), "ab?"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.got, c.want);
    }
    // Every byte from 0x20 to 0xFF goes to UTF-8 and back. Index i is the byte value minus 0x20,
    // which helps when reading a failure message.
    std::string all;
    for (int b = 0x20; b < 0x100; ++b) {
        all.push_back(static_cast<char>(b));
    }
    const std::string back = Utf8ToCp1250(Cp1250ToUtf8(all));
    int unassigned = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        // A byte that CP1250 leaves unassigned comes back as '?'. The real '?' at 0x3F equals
        // itself and is therefore not counted.
        if (back[i] != all[i]) {
            EXPECT_EQ(back[i], '?') << i;
            ++unassigned;
        }
    }
    EXPECT_EQ(unassigned, 5);
}

// Printer I on a pseudo-terminal.
class PosPortTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.Ok());
        PosPrinterRec& p = g_posPrinters[0];
        StrPrintfTo(p.device.port, sizeof p.device.port, "%s", pty.SlavePath().c_str());
        // A path that filled the field would have been cut to make room for the closing zero, and
        // QOpen would then look for another device.
        ASSERT_EQ(pty.SlavePath().size() < sizeof p.device.port, true) << pty.SlavePath();
        p.device.speed = 9600;
        p.device.dataBits = 8;
        box.SetEscape(1, kCmdInit, "\x1b\x40");
        // The length is given because a string built from the bare literal would lose its last
        // zero byte.
        box.SetEscape(1, kCmdDrawer, std::string("\x1b\x21\x00", 3));
        // Thirty bytes, none of them zero, so that the length limit of a command is what ends it
        // and not a zero.
        for (int i = 1; i <= 30; ++i) {
            thirty.push_back(static_cast<char>(i));
        }
        box.SetEscape(1, kCmdCut, thirty);
        box.SetEscape(1, kCmdLf, "\n");
        // Positions pair up: 232 (č in CP1250) becomes 159, 230 (ć) becomes 134, and so on. The
        // zero closes each list.
        const unsigned char from[] = {232, 230, 158, 240, 154, 0};
        const unsigned char to[] = {159, 134, 167, 208, 231, 0};
        std::memcpy(p.codeTable.from, from, sizeof from);
        std::memcpy(p.codeTable.to, to, sizeof to);
    }

    PosSandbox box;
    TestPty pty;
    std::string thirty;
};

TEST_F(PosPortTest, CommandsTextAndFeedsReachTheDevice) {
    ASSERT_EQ(QOpen(1), 1);
    struct Case {
        int slot;
        // The return value expected from QPosCmd, which is the number of bytes sent. The drawer
        // command stops before its zero byte and gives 2, the thirty-byte cut command stops at 25,
        // and an unset or unknown slot gives 0.
        int sent;
        std::string bytes;
    } cases[] = {
        {kCmdInit, 2, "\x1b\x40"},
        {kCmdDrawer, 2, "\x1b\x21"},
        {kCmdCut, 25, thirty.substr(0, 25)},
        {kCmdDblOn, 0, ""},
        {99, 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QPosCmd(1, c.slot), c.sent) << c.slot;
        // Asking for one byte more than expected makes a surplus byte show up in the comparison.
        EXPECT_EQ(pty.Read(c.bytes.size() + 1, 200), c.bytes) << c.slot;
    }
    // The text passes two conversions, UTF-8 to CP1250 and then the printer's code table: č
    // becomes 0xE8 and then 0x9F.
    EXPECT_EQ(QPosPrintf(1, "%s", "čćžđš"), 1);
    EXPECT_EQ(pty.Read(6, 300), "\x9F\x86\xA7\xD0\xE7");
    // A feed is capped: 200 lines are asked for and 127 line feeds arrive.
    PosFeedLines(1, 200);
    EXPECT_EQ(pty.Read(200, 1000), std::string(127, '\n'));
    // A printer left open by a forgotten close does not block the next job.
    ASSERT_EQ(QOpen(1), 1);
    EXPECT_EQ(QPosCmd(1, kCmdInit), 2);
    EXPECT_EQ(QClose(1), 1);
    EXPECT_EQ(g_posPrinters[0].comm, nullptr);
    EXPECT_TRUE(box.host.Texts().empty());
}

// For an index out of range, opening, printing and closing report success, while QPosCmd returns 0
// because its result is a byte count.
TEST_F(PosPortTest, IndexOutsideOneToFiveSendsNothing) {
    for (int n : {0, 6}) {
        EXPECT_EQ(QOpen(n), 1) << n;
        EXPECT_EQ(QPosPrintf(n, "%s", "x"), 1) << n;
        EXPECT_EQ(QPosCmd(n, kCmdInit), 0) << n;
        EXPECT_EQ(QClose(n), 1) << n;
    }
    EXPECT_EQ(pty.Read(1, 100), "");
    // The active name "0" stands for no printer, so QOpen returns 0 even though the device
    // settings are complete.
    StrPrintfTo(g_activePrinterNames.Printer[0], sizeof g_activePrinterNames.Printer[0], "0");
    EXPECT_EQ(QOpen(1), 0);
    EXPECT_EQ(QPosPrintf(1, "%s", "x"), 1);  // neither open: nothing sent, nothing shown
    EXPECT_TRUE(box.host.Texts().empty());
}

TEST_F(PosPortTest, DeviceThatTakesNothingShowsThePrinterError) {
    // Value 1 is XON/XOFF flow control. It is set before QOpen so that the port is opened with it;
    // without it the XOFF below would not stop the output.
    g_posPrinters[0].device.flowControl = 1;
    ASSERT_EQ(QOpen(1), 1);
    ASSERT_TRUE(pty.Send("\x13"));  // XOFF
    // The line discipline takes the XOFF in on a kernel worker; on a busy machine the write below
    // could otherwise go out before the output is stopped.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(QPosPrintf(1, "%s", "0123456789"), 0);
    // An assertion, because the next lines index the first entry.
    ASSERT_EQ(box.host.History().size(), 1u);
    EXPECT_EQ(box.host.History()[0].text, "ERROR PRINTER  ( I ) !!");
    EXPECT_EQ(box.host.History()[0].caption, " PRINTER ( I ) ??");
    EXPECT_EQ(box.host.History()[0].icon, gui::Icon::Information);
    QClose(1);
}

class PosFileTest : public ::testing::Test {
protected:
    PosSandbox box;
};

TEST_F(PosFileTest, SpoolFileStoresCrLfAndOnlyAJobWithDataIsPrinted) {
    PosPrinterRec& p = box.FilePrinter(1);
    p.windowsPrinter = 1;
    ASSERT_EQ(QOpen(1), 1);
    // The result counts the command's single byte, although the spool file receives two for it.
    EXPECT_EQ(QPosCmd(1, kCmdLf), 1);
    QClose(1);
    EXPECT_EQ(box.Spool(1), "\r\n");
    const std::string copy = (box.root / "QP01_UTF8.TXT").string();
    EXPECT_EQ(box.Printed(), copy + "\n");

    // An empty job starts no printing: a missing text printer would say so.
    box.NoTextPrinter();
    // Opening starts a new spool file: the "\r\n" of the first job is gone when the empty job
    // closes.
    ASSERT_EQ(QOpen(1), 1);
    // An empty text returns 0 without any message, so 0 alone does not mean that the operator saw
    // an error.
    EXPECT_EQ(QPosPrintf(1, "%s", ""), 0);
    QClose(1);
    EXPECT_EQ(box.Spool(1), "");
    EXPECT_TRUE(box.host.Texts().empty());
    // One that has data and cannot be printed says so.
    ASSERT_EQ(QOpen(1), 1);
    QPosPrintf(1, "Račun %d\n", 7);
    QClose(1);
    EXPECT_EQ(box.host.Texts().back(), "Error printing !!");
    // The UTF-8 copy is written before printing is tried and stays when printing fails.
    EXPECT_EQ(ReadAll(copy), "Račun 7\r\n");
}

TEST_F(PosFileTest, LineIsCutAt1023Bytes) {
    box.FilePrinter(2);
    ASSERT_EQ(QOpen(2), 1);
    const std::string text(3000, 'x');
    EXPECT_EQ(QPosPrintf(2, "č%s", text.c_str()), 1);
    QClose(2);
    // The limit applies to CP1250 bytes: č takes one of them, which leaves 1022 for the x's.
    // Counted in UTF-8 it would take two and leave 1021.
    EXPECT_EQ(box.Spool(2), "\xE8" + std::string(1022, 'x'));
}

TEST_F(PosFileTest, WindowsPrinterWithPrintServerDoesBoth) {
    const fs::path server = box.dir / "server";
    fs::create_directories(server);
    PosPrinterRec& p = box.FilePrinter(1);
    p.windowsPrinter = 1;
    p.bPrintSer = 1;
    StrPrintfTo(p.szPrintSer, sizeof p.szPrintSer, "%s", server.c_str());
    ASSERT_EQ(QOpen(1), 1);
    QPosPrintf(1, "%s\n", "Hvala");
    QClose(1);
    EXPECT_EQ(box.Printed(), (box.root / "QP01_UTF8.TXT").string() + "\n");
    std::vector<fs::path> copies;
    for (const auto& e : fs::directory_iterator(server)) {
        copies.push_back(e.path());
    }
    ASSERT_EQ(copies.size(), 1u);
    // Just the first eight characters are compared, since the five-digit number after them is not
    // fixed.
    EXPECT_EQ(copies[0].filename().string().substr(0, 8), "QP0101S1");
    EXPECT_EQ(ReadAll(copies[0]), "Hvala\r\n");
}

TEST_F(PosFileTest, CopiesNeverReplaceAnUntakenOne) {
    const fs::path server = box.dir / "server";
    fs::create_directories(server);
    PosPrinterRec& p = box.FilePrinter(3);
    p.bPrintSer = 1;
    StrPrintfTo(p.szPrintSer, sizeof p.szPrintSer, "%s", server.c_str());
    // A failed ASSERT inside the lambda leaves the lambda alone, and the test itself goes on.
    auto job = [](const char* text) {
        ASSERT_EQ(QOpen(3), 1);
        QPosPrintf(3, "%s\n", text);
        QClose(3);
    };
    job("first");
    ASSERT_EQ(std::distance(fs::directory_iterator(server), fs::directory_iterator()), 1);
    const std::string name = fs::directory_iterator(server)->path().filename().string();  // QP0301S1nnnnn.TXT
    // The digits follow the eight-character prefix. If the first job took 00007, the test plants
    // 00008 and expects the second job to pass over it and use 00009.
    const int number = std::stoi(name.substr(8, 5));
    char next[64];
    StrPrintfTo(next, sizeof next, "QP0301S1%05d.TXT", number + 1);
    std::ofstream(server / next) << "untaken";
    job("second");
    char after[64];
    StrPrintfTo(after, sizeof after, "QP0301S1%05d.TXT", number + 2);
    EXPECT_EQ(ReadAll(server / next), "untaken");
    EXPECT_EQ(ReadAll(server / after), "second\r\n");
    EXPECT_TRUE(box.host.Texts().empty());
}

TEST_F(PosFileTest, HandOverThatCannotBeDoneKeepsTheSpoolFile) {
    struct Case {
        const char* name;
        const char* folder;     // below the sandbox; nullptr: blank setting
        const char* station;
        // The waits expected between attempts. A missing folder is waited for twice, while a bad
        // station or a blank folder is refused at once.
        std::vector<int> sleeps;
        const char* text;
        const char* caption;
    } cases[] = {
        {"missing folder", "missing", "S1", {1000, 1000}, "Printer destination ??", "Error"},
        {"station climbing out", "server", "../x", {}, "Printer destination ??", "Error"},
        {"station with a separator", "server", "a/b", {}, "Printer destination ??", "Error"},
        {"no folder set", nullptr, "S1", {}, "Data for print serverII ??", " ERROR "},
    };
    fs::create_directories(box.dir / "server");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The messages and the recorded waits outlast a case, so both are emptied before the next
        // one.
        box.host.Clear();
        postest::Sleeps().clear();
        PosPrinterRec& p = box.FilePrinter(2);
        p.bPrintSer = 1;
        StrPrintfTo(p.szPrintSer, sizeof p.szPrintSer, "%s", c.folder ? (box.dir / c.folder).c_str() : " ");
        StrPrintfTo(g_registrySettings.DefStol, sizeof g_registrySettings.DefStol, "%s", c.station);
        ASSERT_EQ(QOpen(2), 1);
        QPosPrintf(2, "%s\n", "slip");
        QClose(2);
        EXPECT_EQ(postest::Sleeps(), c.sleeps);
        ASSERT_EQ(box.host.History().size(), 1u);
        EXPECT_EQ(box.host.History()[0].text, c.text);
        EXPECT_EQ(box.host.History()[0].caption, c.caption);
        EXPECT_EQ(box.Spool(2), "slip\r\n");
        EXPECT_TRUE(fs::is_empty(box.dir / "server"));
        // A station of "../x" must not leave anything beside the server folder.
        EXPECT_FALSE(fs::exists(box.dir / "x"));
    }
}

TEST_F(PosFileTest, RawHandOverSendsTheLinesToTheQueue) {
    PosPrinterRec& p = box.FilePrinter(1);
    p.bPrintSer = 1;
    p.bRaw = 1;
    // With bRaw set this field names a print queue instead of a folder.
    StrPrintfTo(p.szPrintSer, sizeof p.szPrintSer, "Kuhinja");
    // A zero inside the command survives on this path: all four bytes reach lp, while the serial
    // port stops at the first zero.
    box.SetEscape(1, kCmdBoldOn, std::string("\x1b!\0X", 4));
    const std::string longLine(300, 'y');
    ASSERT_EQ(QOpen(1), 1);
    QPosPrintf(1, "AB\n");
    QPosCmd(1, kCmdBoldOn);
    QPosPrintf(1, "%s\n", longLine.c_str());
    QClose(1);
    EXPECT_TRUE(box.host.Texts().empty());
    EXPECT_EQ(ReadAll(box.dir / "lp_args"), "-o\nraw\n-t\nPrinting Document\n-dKuhinja\n");
    EXPECT_EQ(ReadAll(box.dir / "lp_input"), std::string("AB\n\x1b!\0X", 7) + longLine + "\n");

    struct Case {
        const char* queue;
        int lpstatExit;
        int lpExit;
        const char* text;
    } cases[] = {
        {"-oraw", 0, 0, "Error OpenPrinter !!"},
        {"two words", 0, 0, "Error OpenPrinter !!"},
        {"Nepoznat", 1, 0, "Error OpenPrinter !!"},
        {"Kuhinja", 0, 2, "Error StartDocPrinter !!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.queue);
        box.host.Clear();
        // Removed so that the file's presence afterwards proves lp ran in this case. That happens
        // just for the last one; the others are refused before lp starts.
        fs::remove(box.dir / "lp_args");
        box.SetExit("lpstat", c.lpstatExit);
        box.SetExit("lp", c.lpExit);
        EXPECT_EQ(SendRawToPrinter(PosSpoolFilePath(1).c_str(), c.queue), 0);
        EXPECT_EQ(box.host.Texts(), std::vector<std::string>{c.text});
        EXPECT_EQ(fs::exists(box.dir / "lp_args"), c.lpExit != 0);
    }
}

TEST(PosHelpersTest, EscapeTextsMarginsAndSkips) {
    PosSandbox box;
    const char* parsed = QGetEscCmd("27; 100 ,3 300");
    // 300 wraps to 44, a comma. The literal is split after \x1b because d is a hex digit and would
    // be read as part of the escape. The fifth byte compared is the closing zero.
    EXPECT_EQ(std::string(parsed, 5), std::string("\x1b" "d\x03,\0", 5));
    std::string many;
    for (int i = 0; i < 200; ++i) {
        many += "1 ";
    }
    EXPECT_EQ(std::strlen(QGetEscCmd(many.c_str())), 127u);
    EXPECT_EQ(QGetEscCmd("  ")[0], '\0');
    PosPrinterRec& p = box.FilePrinter(4);
    p.nLeft = 300;
    p.bUpHeader = 1;
    p.windowsPrinter = 1;
    EXPECT_EQ(PosLeftMargin(4), std::string(127, ' '));
    EXPECT_EQ(PosHasUpHeader(4), 1);
    EXPECT_EQ(PosIsWinPrinter(4), 1);
    EXPECT_EQ(PosHasUpHeader(7), 0);
    // As a Windows printer the job would also go to the text printer on closing.
    p.windowsPrinter = 0;
    // The skip slot holds decimal text, not a byte to send: "3" gives three line ends and "-2"
    // gives none.
    box.SetEscape(4, kCmdSkip, "3");
    ASSERT_EQ(QOpen(4), 1);
    PosSkipLines(4);
    box.SetEscape(4, kCmdSkip, "-2");
    PosSkipLines(4);
    QClose(4);
    EXPECT_EQ(box.Spool(4), "\r\n\r\n\r\n");
}

}  // namespace
