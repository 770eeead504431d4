// The report program's output to POS printer I and its text printouts, on both engines, through a
// print-server folder, a recording text printer and a recording raw queue (never a real device).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/cp1250.h"
#include "common/db_config.h"
#include "common/number.h"
#include "common/report_request.h"
#include "common/testing/pos_sandbox.h"
#include "common/text.h"
#include "db/inventory_book.h"
#include "db/recipe_lines.h"
#include "db/tests/document_fixture.h"
#include "report/page/report_state.h"
#include "report/pos/pos_output_rpt.h"
#include "report/pos/pos_printouts.h"
#include "report/pos/pos_printouts_production.h"
#include "report/testing/pos_fixture.h"

namespace {

namespace fs = std::filesystem;
using postest::ReadAll;
using report::testing::ChargeReceiptExpectation;
using report::testing::ExpectedChargeReceipt;

// A sum in its 14 columns.
std::string Right(const std::string& text) {
    // The text must have at most 14 characters: the difference is unsigned and would wrap to a
    // huge count. "110.00" gets 8 blanks before it.
    return std::string(14 - text.size(), ' ') + text;
}

// The printouts take their input from globals, so the fixture sets these to known values before a
// test and clears them after it. A test first calls UsePrinter(), which stores and loads the
// printer settings, then adds its rows, fills g_reportRequest and runs a printout through
// Printout(). What was printed comes back as the file that closing the printer leaves in the
// print-server folder.
class PosPrintoutTest : public dbtest::DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        // Without a session the remaining set-up is left out. TearDown() runs all the same, so it
        // must cope with a printer that was never opened.
        if (!session) {
            return;
        }
        AttachProgramConnection(fake);
        StrCopyBounded(g_registrySettings.PrinterI, "POS1");
        StrCopyBounded(DefaultCurrency, "EUR");
        // A fixed server date and currency make the expected texts constant: the lists print
        // "Datum štampe: 14.12.2026" and sums ending in "EUR".
        StrCopyBounded(g_serverDateTime.dateText, "14.12.2026");
        std::memset(&g_reportRequest, 0, sizeof g_reportRequest);
        std::memset(&g_posPrinterParams, 0, sizeof g_posPrinterParams);
        folder = box.dir / "pserver";
        fs::create_directories(folder);
    }
    void TearDown() override {
        QCloseRpt(1);
        std::memset(&g_posPrinterParams, 0, sizeof g_posPrinterParams);
        std::memset(&g_reportRequest, 0, sizeof g_reportRequest);
        DocumentTest::TearDown();
    }

    void Set(const char* config, const char* group, const char* subgroup, const char* key, const char* value) {
        // A failed ASSERT in a helper returns from the helper only; the test that called it goes
        // on, so the message carries errmsg to show the first cause.
        ASSERT_EQ(DbSetString(&g_dbConnection, config, group, subgroup, key, value, errmsg), 1) << errmsg;
    }
    void SetPrinter(const char* key, const char* value) { Set("POS1", "ppos_printer", "", key, value); }
    // Printer I handing its printouts to the folder; loaded as the launcher's check loads it.
    void UsePrinter(bool codePage852) {
        report::testing::ConfigurePosPrinter(
            [this](const char* c, const char* g, const char* s, const char* k, const char* v) { Set(c, g, s, k, v); },
            "POS1", folder.string(), codePage852);
        Load();
    }
    // Stored settings reach g_posPrinterParams only through this call. A test that changes one
    // with Set() or SetPrinter() has to call Load() again before it opens the printer, or the old
    // value still applies.
    void Load() { ASSERT_EQ(QGetRimParamsRpt(1), 1); }
    void AddChargeLines() {
        report::testing::AddChargeLines(
            [this](const char* table, sql::Fields fields, const void* rec) { return Insert(table, fields, rec); });
    }
    void AddBookRow(const char* number, const char* reg, const char* costCentre, const char* date, double charged,
                    double discharged) {
        InventoryBookRec r{};
        StrCopyBounded(r.broj_ulaza, number);
        StrCopyBounded(r.mkd, reg);
        StrCopyBounded(r.mjesto_troska, costCentre);
        StrCopyBounded(r.datum_knjizenja, date);
        r.zaduzenje = charged;
        r.razduzenje = discharged;
        ASSERT_GT(Insert("knjiga_popisa_nabave", kInventoryBookFields, &r), 0) << number << ": " << errmsg;
    }

    std::vector<std::string> Copies() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        // A directory is listed in no set order. Sorting makes the result comparable, and because
        // the copy numbers are padded with zeros, the order of the names is also the order of the
        // numbers.
        std::sort(names.begin(), names.end());
        return names;
    }
    // The one copy the printout handed over, taken away as the print server takes it.
    std::string TakeCopy() {
        const std::vector<std::string> names = Copies();
        EXPECT_EQ(names.size(), 1u);
        // EXPECT_EQ does not stop the function, so the count is tested again before names[0] is
        // used; with no copy there would be no first element.
        if (names.size() != 1) {
            return "";
        }
        const std::string data = ReadAll(folder / names[0]);
        fs::remove(folder / names[0]);
        return data;
    }
    // Print files of the report program left in the root folder.
    int PrintFilesLeft() const {
        int count = 0;
        for (const auto& entry : fs::directory_iterator(box.root)) {
            // rfind with position 0 tests the start of the name only. The dash matters: "QP01-..."
            // is counted, but the main program's "QP01.PRN" is not.
            count += entry.path().filename().string().rfind("QP01-", 0) == 0 ? 1 : 0;
        }
        return count;
    }
    std::string Printout(int (*printout)()) {
        // The result 1 comes from the frame's Close(), so by now the printer is closed and the
        // hand-over is done. Taking the copy away empties the folder, which lets a test call this
        // in a loop and still expect exactly one file each time.
        EXPECT_EQ(printout(), 1);
        EXPECT_EQ(PrintFilesLeft(), 0) << "the print file goes after the hand-over";
        return TakeCopy();
    }

    postest::PosSandbox box;
    fs::path folder;
};

TEST_P(PosPrintoutTest, ChargeReceiptPrintsItsLinesAndTheSumOfRoundedValues) {
    UsePrinter(true);
    AddChargeLines();
    struct Case {
        const char* number;
        // Only a capital "T" at the start makes the document final. Both "" and "t" therefore
        // expect the line that marks a temporary document.
        const char* finalFlag;
        // The second firm line is trimmed before it is judged: "  Ilica 1  " is expected as "Ilica
        // 1", while three blanks print no line at all, just as "" does.
        const char* line29;
        ChargeReceiptExpectation expected;
    } cases[] = {
        {"DRP260000001", "T", "  Ilica 1  ", {"DRP260000001", false, "Ilica 1", true}},
        {"DRI260000002", "", "   ", {"DRI260000002", true, "", false}},
        {"DRP260000003", "t", "", {"DRP260000003", true, "", false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        report::testing::FillChargeRequest(g_reportRequest, c.number, c.finalFlag, c.line29);
        EXPECT_EQ(Printout(&PosPrintChargeReceipt), ExpectedChargeReceipt(c.expected));
    }
    EXPECT_TRUE(box.host.Texts().empty());
}

TEST_P(PosPrintoutTest, RetailChargeListsReadByRegisterOrCostCentreAndKeepTheRange) {
    UsePrinter(false);
    // The rows go in out of date order on purpose: 31.03 comes first and 28.02 fourth, yet the
    // lists are expected to run from 28.02 to 31.03.
    AddBookRow("IRP260000005", "01", "6001", "31.03.2026", 0, 40.25);
    AddBookRow("DRP260000001", "01", "6001", "01.03.2026", 100, 0);
    // The third decimal is there to test rounding: 10.004 prints as 10.00, and with the 100 of the
    // row above the charged sum prints as 110.00.
    AddBookRow("DRI260000002", "01", "2001", "15.03.2026", 10.004, 0);
    // This row has register 02 while the request names register 01. It still appears in the lists
    // of cost centre 6001, and being dated in February it drops out of the March periods.
    AddBookRow("ZAK260000003", "02", "6001", "28.02.2026", 0, 5);
    AddBookRow("DRP250000009", "01", "6001", "02.03.2026", 7, 0);  // a number of the year before
    struct Case {
        int (*printout)();
        // With "1" the list for cost centre 6001 also takes the row of 2001; with "0" it does not.
        // The flag does not simply open the list to everything: cost centre 7001 with "1" still
        // gives an empty list with zero sums.
        const char* joint;
        const char* costCentre;
        // Both ends of a period count. From 01.03 to 31.03 the rows of those two days are listed;
        // from 02.03 to 30.03 both are gone, and the row dated 02.03.2026 stays out because its
        // number belongs to year 25.
        const char* first;
        const char* last;
        const char* dateLine;
        std::string rows;
        // Charged, discharged and their difference, in the order they are printed. In the first
        // case 100 + 10 gives 110.00, 40.25 + 5 gives 45.25, and the difference is 64.75.
        const char* totals[3];
    } cases[] = {
        {&PosPrintRetailChargeList, "1", "6001", "", "", "  Datum štampe: 14.12.2026",
         "  28.02 ZAK260000003       0.00       5.00\n"
         "  01.03 DRP260000001     100.00       0.00\n"
         "  15.03 DRI260000002      10.00       0.00\n"
         "  31.03 IRP260000005       0.00      40.25\n",
         {"110.00", "45.25", "64.75"}},
        {&PosPrintRetailChargeList, "0", "6001", "", "", "  Datum štampe: 14.12.2026",
         "  28.02 ZAK260000003       0.00       5.00\n"
         "  01.03 DRP260000001     100.00       0.00\n"
         "  31.03 IRP260000005       0.00      40.25\n",
         {"100.00", "45.25", "54.75"}},
        {&PosPrintRetailChargeListPeriod, "1", "2001", "01.03.2026", "31.03.2026",
         "        DATUM: 01.03.2026 - 31.03.2026", "  15.03 DRI260000002      10.00       0.00\n",
         {"10.00", "0.00", "10.00"}},
        {&PosPrintRetailChargeListPeriod, "0", "6001", "01.03.2026", "31.03.2026",
         "        DATUM: 01.03.2026 - 31.03.2026",
         "  01.03 DRP260000001     100.00       0.00\n"
         "  31.03 IRP260000005       0.00      40.25\n",
         {"100.00", "40.25", "59.75"}},
        {&PosPrintRetailChargeListPeriod, "0", "6001", "02.03.2026", "30.03.2026",
         "        DATUM: 02.03.2026 - 30.03.2026", "", {"0.00", "0.00", "0.00"}},
        {&PosPrintRetailChargeList, "1", "7001", "", "", "  Datum štampe: 14.12.2026", "", {"0.00", "0.00", "0.00"}},
    };
    const std::string dash = "  " + std::string(40, '-') + "\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.costCentre) + " " + c.joint + " " + c.first);
        // The request is cleared for each case so that no field set by the case before can decide
        // what this one prints.
        std::memset(&g_reportRequest, 0, sizeof g_reportRequest);
        StrCopyBounded(g_reportRequest.param[8], "01");
        StrCopyBounded(g_reportRequest.param[9], c.joint);
        StrCopyBounded(g_reportRequest.param[10], "2026");
        StrCopyBounded(g_reportRequest.costCentre, c.costCentre);
        StrCopyBounded(g_reportRequest.costCentreName, "Trgovina");
        StrCopyBounded(g_reportRequest.dateFrom, c.first);
        StrCopyBounded(g_reportRequest.dateTo, c.last);
        StrCopyBounded(g_reportRequest.firmName, "FIRMA d.o.o.");
        StrCopyBounded(g_reportRequest.finalFlag, "");  // never read: no temporary-document line
        std::string text;
        // The copy is in CP1250 because the printer was set up without code page 852; only then
        // does this conversion give readable text. The print file stores line ends as CR LF, and
        // dropping the CR lets the expected text use "\n" alone.
        for (char ch : Cp1250ToUtf8(Printout(c.printout))) {
            if (ch != '\r') {
                text += ch;
            }
        }
        // The six line feeds at the end are the line end of the last sum, the two that End()
        // writes and the three feed lines of the printer setting; the cut command follows them.
        // The title's double width is switched on after the margin and stays on over both title
        // lines.
        const std::string want = "  FIRMA d.o.o.\n  MT: " + std::string(c.costCentre) + " Trgovina\n" + dash +
                                 "  \x0e   POPIS ZADUŽENJA\n     MALOPRODAJE\x14\n" + c.dateLine + "\n" + dash +
                                 "  DATUM TEMELJNICA    ZADUŽENJE RAZDUŽENJE\n" + dash + c.rows + dash +
                                 "  ZADUŽENJE :" + Right(c.totals[0]) + " EUR\n" +
                                 "  RAZDUŽENJE:" + Right(c.totals[1]) + " EUR\n" +
                                 "             --------------\n" + "  RAZLIKA   :" + Right(c.totals[2]) +
                                 " EUR\n\n\n\n\n\n\x1d\x56\x01";
        EXPECT_EQ(text, want);
    }
}

TEST_P(PosPrintoutTest, SettingsLoadTheirEscapesAndPortsOtherThanFileWriteNothing) {
    UsePrinter(true);
    // A reference to the global record, not a copy, so the checks below see the new values after
    // each Load().
    const PosPrinterRec& p = g_posPrinterParams.printer;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.escapes.cmd[kCmdInit])), "\x1b\x40");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.escapes.cmd[kCmdLf])), "\n") << "empty CMD_LF";
    EXPECT_STREQ(reinterpret_cast<const char*>(p.escapes.cmd[kCmdSkip]), "3");
    EXPECT_STREQ(p.CMD_CP, "1250->852");
    EXPECT_EQ(QLeftMarginRpt(1), "  ");
    // Printer II has no parameters loaded, and its margin is then empty instead of an error.
    EXPECT_EQ(QLeftMarginRpt(2), "");
    // Over-long settings stay in their slots: 80 numbers give 63 bytes, the margin 127 blanks.
    std::string many;
    // The setting lists character codes as decimal numbers with commas, so "65," repeated 80 times
    // stands for 80 letters "A", more than one command slot can hold.
    for (int i = 0; i < 80; ++i) {
        many += "65,";
    }
    // The command is stored for the printer type "TM" under "spos", not among the settings of
    // POS1, hence Set() here and SetPrinter() for the margin.
    Set("0", "spos", "TM", "CMD_INIT", many.c_str());
    SetPrinter("nLeft", "200");
    Load();
    EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(p.escapes.cmd[kCmdInit])), kEscCmdSize - 1);
    EXPECT_EQ(QLeftMarginRpt(1).size(), 127u);

    SetPrinter("nLeft", "0");
    // With a port other than "FILE" the printer still opens and text is accepted with result 1,
    // but a command reports 0 bytes sent, and neither a print file nor a copy comes into being. A
    // caller cannot tell from QOpenRpt() that nothing will be printed.
    SetPrinter("port", "COM1");
    Load();
    ASSERT_EQ(QOpenRpt(1), 1);
    EXPECT_EQ(QPosPrintfRpt(1, "%s", "text"), 1);
    EXPECT_EQ(QPosCmdRpt(1, kCmdInit), 0);
    EXPECT_EQ(QCloseRpt(1), 1);
    EXPECT_TRUE(Copies().empty());
    EXPECT_EQ(PrintFilesLeft(), 0);

    SetPrinter("port", "FILE");
    Load();
    ASSERT_EQ(QOpenRpt(1), 1);
    // QPosCmdRpt() returns the number of bytes sent. The slot holds 63 letters, of which 25 go
    // out, and the copy read below starts with exactly those 25.
    EXPECT_EQ(QPosCmdRpt(1, kCmdInit), 25) << "a command sends at most 25 bytes";
    EXPECT_EQ(QPosPrintfRpt(1, "%s", "100%d"), 1) << "data is never a format";
    EXPECT_EQ(PosFileHasDataRpt(1), 1);
    QCloseRpt(1);
    EXPECT_EQ(TakeCopy(), std::string(25, 'A') + "100%d");
    EXPECT_TRUE(box.host.Texts().empty());
}

TEST_P(PosPrintoutTest, OnlyAPrintFileOfTwoBytesIsHandedOverAndEachPrintoutHasItsOwn) {
    UsePrinter(true);
    // The main program's spool file of printer I is not the report program's.
    std::ofstream(box.root / "QP01.PRN") << "main";
    ASSERT_EQ(QOpenRpt(1), 1);
    EXPECT_EQ(PrintFilesLeft(), 1);
    // One byte is below the limit of two, so the file counts as empty: closing deletes it and the
    // folder stays without a copy.
    QPosPrintfRpt(1, "%s", "x");
    EXPECT_EQ(PosFileHasDataRpt(1), 0);
    QCloseRpt(1);
    EXPECT_TRUE(Copies().empty());
    EXPECT_EQ(PrintFilesLeft(), 0);
    ASSERT_EQ(QOpenRpt(1), 1);
    QPosCmdRpt(1, kCmdLf);  // one line feed is stored as CR LF
    QCloseRpt(1);
    EXPECT_EQ(TakeCopy(), "\r\n");
    EXPECT_EQ(ReadAll(box.root / "QP01.PRN"), "main");

    // This is read when the printer is opened, so no Load() is needed. The open fails, the frame
    // shows its message and sets its failure flag, and the printout returns 0.
    StrCopyBounded(g_registrySettings.PrinterI, "0");  // printer I switched off
    report::testing::FillChargeRequest(g_reportRequest, "DRP260000001", "T", "");
    EXPECT_EQ(PosPrintChargeReceipt(), 0);
    EXPECT_EQ(box.host.Texts(), std::vector<std::string>{"Error printer port!!"});
    EXPECT_TRUE(Copies().empty());
}

TEST_P(PosPrintoutTest, CopiesTakeTheFirstFreeNumberAndAFolderThatFailsIsToldAfterThreeTries) {
    UsePrinter(true);
    auto printX = [] {
        QOpenRpt(1);
        // "xy" is the shortest text that is handed over, as a print file needs two bytes. The
        // results are ignored because the tests below judge by the folder, the messages and the
        // pauses.
        QPosPrintfRpt(1, "%s", "xy");
        QCloseRpt(1);
    };
    printX();
    std::vector<std::string> names = Copies();
    ASSERT_EQ(names.size(), 1u);
    // The length is checked before the name is cut up: 6 characters of prefix, 5 digits, then
    // ".TXT". Another layout would make stoi() read the wrong part.
    ASSERT_EQ(names[0].size(), std::string("QP010100001.TXT").size());
    EXPECT_EQ(names[0].substr(0, 6), "QP0101");
    // The starting number is not assumed but read from the first copy. If that is 00001, the test
    // puts its own file at 00002 and expects the next copy at 00003, with the file in between left
    // as it was.
    const int first = std::stoi(names[0].substr(6, 5));
    // A copy the print server has not taken yet stands in the place of the next number.
    char next[32];
    std::snprintf(next, sizeof next, "QP0101%05d.TXT", first + 1);
    std::ofstream(folder / next) << "untaken";
    printX();
    char after[32];
    std::snprintf(after, sizeof after, "QP0101%05d.TXT", first + 2);
    EXPECT_EQ(Copies(), (std::vector<std::string>{names[0], next, after}));
    EXPECT_EQ(ReadAll(folder / next), "untaken");
    EXPECT_EQ(ReadAll(folder / after), "xy");

    // The list of recorded pauses is emptied first, so that the comparison below covers only the
    // failing hand-over.
    postest::Sleeps().clear();
    // The folder does not exist, so every try fails. Three tries have two pauses between them,
    // which is why 1000 is expected twice; after the last one the message comes and the print file
    // is deleted all the same.
    SetPrinter("szPrintSer", (folder / "missing").c_str());
    Load();
    printX();
    EXPECT_EQ(postest::Sleeps(), (std::vector<int>{1000, 1000}));
    EXPECT_EQ(box.host.Texts(), std::vector<std::string>{"Printer destination ??"});
    EXPECT_EQ(PrintFilesLeft(), 0);

    // The earlier message is cleared because the next check compares the whole list of messages,
    // not just the last one.
    box.host.Clear();
    SetPrinter("szPrintSer", "");
    Load();
    printX();
    EXPECT_EQ(box.host.Texts(), std::vector<std::string>{"Data for print serverI ??"});
}

TEST_P(PosPrintoutTest, RawHandOverSendsThePrintoutToTheNamedQueue) {
    UsePrinter(true);
    // With bRaw set to "1", szPrintSer is the name of a print queue and no longer a folder. The
    // printout goes to that queue, so the print-server folder must stay empty.
    SetPrinter("bRaw", "1");
    SetPrinter("szPrintSer", "KASA");
    Load();
    AddChargeLines();
    report::testing::FillChargeRequest(g_reportRequest, "DRP260000001", "T", "");
    ASSERT_EQ(PosPrintChargeReceipt(), 1);
    std::string want;
    // The raw queue receives plain line feeds, while the expected receipt is written with CR LF as
    // in a print file; the CRs are taken out before comparing. No conversion is done, so the bytes
    // themselves must match.
    for (char c : ExpectedChargeReceipt({"DRP260000001", false, "", true})) {
        if (c != '\r') {
            want += c;
        }
    }
    EXPECT_EQ(ReadAll(box.dir / "lp_input"), want);
    // The recorded arguments stand one to a line. Including the "\n" in the search makes sure the
    // queue name ends there and is not just the start of a longer one.
    EXPECT_NE(ReadAll(box.dir / "lp_args").find("-dKASA\n"), std::string::npos);
    EXPECT_TRUE(Copies().empty());
    EXPECT_EQ(PrintFilesLeft(), 0);
}

TEST_P(PosPrintoutTest, WindowsPrinterPrintsOnceBeforeThePauseAndTheFinalCloseFindsNothing) {
    UsePrinter(true);
    // Loading turns this port into "FILE" and keeps the Windows printer as a separate mark, so the
    // printout is still collected in a print file. The 852 setting made by UsePrinter(true) gives
    // way: CMD_CP becomes "1250->1250" and the translation table stays empty.
    SetPrinter("port", "WIN_PRN:9");
    Load();
    const PosPrinterRec& p = g_posPrinterParams.printer;
    EXPECT_STREQ(p.device.port, "FILE");
    EXPECT_EQ(PosIsWinPrinterRpt(1), 1);
    EXPECT_STREQ(p.CMD_CP, "1250->1250");
    EXPECT_EQ(p.codeTable.from[0], 0) << "no translation for the Windows printer";
    // The text printer records what it was given to print.
    std::ofstream(box.dir / "textprinter") << "#!/bin/sh\ncat \"$1\" >> '" << (box.dir / "printed").string() << "'\n";
    AddChargeLines();
    report::testing::FillChargeRequest(g_reportRequest, "DRP260000001", "T", "");
    postest::Sleeps().clear();
    ASSERT_EQ(PosPrintChargeReceipt(), 1);
    // The pause belongs to the frame's End(), which closes the printer, waits and opens it again.
    // Close() then finds a print file without data, and nothing is printed or handed over a second
    // time.
    EXPECT_EQ(postest::Sleeps(), std::vector<int>{1000});
    const std::string printed = ReadAll(box.dir / "printed");
    // The first and the last position are equal when the firm line appears just once. They would
    // also be equal if it were missing altogether, so the next check, which looks for the sum
    // line, is needed too.
    EXPECT_EQ(printed.find("FIRMA d.o.o."), printed.rfind("FIRMA d.o.o.")) << "printed once";
    EXPECT_NE(printed.find("Z A D U Ž E N J E :                 2.02\r\n"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("\x1d\x56"), std::string::npos) << "no cut through the Windows printer";
    // The print server takes the same printout, once.
    EXPECT_EQ(Cp1250ToUtf8(TakeCopy()), printed);
    EXPECT_EQ(PrintFilesLeft(), 0);
    // Printing in UTF-8 uses a file of its own beside the print file, and that one must be gone as
    // well.
    for (const auto& entry : fs::directory_iterator(box.root)) {
        EXPECT_EQ(entry.path().filename().string().find("UTF8"), std::string::npos) << entry.path();
    }
    EXPECT_TRUE(box.host.Texts().empty());
}

TEST_P(PosPrintoutTest, AFailingReaderShowsItsTextAndOpensNothing) {
    UsePrinter(true);
    AddChargeLines();
    report::testing::FillChargeRequest(g_reportRequest, "DRP260000001", "T", "");
    // The rows are there, but opening their cursor fails. The frame notes the failure before
    // Open() is called, so the printer is never touched and no print file has to be removed.
    fake->FailOpen("stav_kalk_cursor", 5);
    EXPECT_EQ(PosPrintChargeReceipt(), 0);
    ASSERT_EQ(box.host.Texts().size(), 1u);
    // Only the start of the message is compared; what follows the colon is left open, since the
    // test runs on more than one engine.
    EXPECT_EQ(box.host.Texts()[0].rfind("Error reading stav_kalk_cursor :", 0), 0u) << box.host.Texts()[0];
    EXPECT_TRUE(Copies().empty());
    EXPECT_EQ(PrintFilesLeft(), 0);
}

// A fixture with TEST_P tests needs its own instantiation. The fixtures derived from this one have
// theirs further down, and these tests are not run again for them.
INSTANTIATE_TEST_SUITE_P(Engines, PosPrintoutTest, sql::testing::Engines(), sql::testing::EngineName);

// ---- production orders and stock ----------------------------------------------------------------

class PosProductionPrintoutTest : public PosPrintoutTest {
protected:
    // A document or receipt line of stavke_dokumenata or komponente_stavke.
    void AddLine(const char* table, const char* number, const char* costCentre, const char* code, const char* name,
                 double quantity, double price, double cost, int32_t journal, const char* date,
                 const char* group = "", int32_t activity = 0) {
        // The register "01" and the unit "kg" are the same for each line made here; fields not set
        // stay zero or empty.
        ItemRec r{};
        StrCopyBounded(r.broj_ulaza, number);
        StrCopyBounded(r.sifra_blagajne, "01");
        StrCopyBounded(r.sifra_mjesta_troska, costCentre);
        StrCopyBounded(r.sifra_robe, code);
        StrCopyBounded(r.roba, name);
        StrCopyBounded(r.jedinica_mjere, "kg");
        StrCopyBounded(r.sif_gr, group);
        StrCopyBounded(r.datum_promjene, date);
        r.kolicina = quantity;
        r.prodajna = price;
        r.cijena_dva = cost;
        // The date is stored twice, as the number 20260401 and as the text "01.04.2026". A caller
        // has to pass both for the same day, because nothing here checks that they agree.
        r.dnevnik_knjizenja = journal;
        r.aktivna = activity;
        ASSERT_GT(Insert(table, kItemFields, &r), 0) << number << ": " << errmsg;
    }
    void AddComponentState(const char* code, const char* name, const char* date, double quantity) {
        RecipeLineRec r{};
        // The stock printouts are asked for state number 7 through param[3]. A row with another
        // number here would not belong to the requested state.
        r.arhivski_broj = 7;
        StrCopyBounded(r.sifra_mjesta_troska, "2001");
        StrCopyBounded(r.sifra_artikla, "P1");
        StrCopyBounded(r.sifra_komponente, code);
        StrCopyBounded(r.naziv_komponente, name);
        StrCopyBounded(r.jedinica_mjere_komponente, "kg");
        // The state's date is held in a text field and its quantity in number_1, both on an
        // ordinary recipe line.
        StrCopyBounded(r.text_1, date);
        r.number_1 = quantity;
        ASSERT_GT(Insert("normativi", kRecipeLineFields, &r), 0) << errmsg;
    }
    void AddGoodsState(const char* code, const char* name, const char* date, double quantity, double price) {
        // The values are pasted into the SQL text as they are, so a name must not contain an
        // apostrophe. The date of the state goes into opis_sif_nom and the stock quantity into
        // ulazna_kolicina.
        Exec(std::string("INSERT INTO cjenici (sifra_robe, roba, jedinica_mjere, opis_sif_nom, sifra_mjesta_troska, "
                         "sif_gr, ulazna_kolicina, prodajna, aktivna) VALUES ('") +
             code + "', '" + name + "', 'kom', '" + date + "', '2001', 'TB', " + NumberText(quantity) + ", " +
             NumberText(price) + ", 1)");
    }
    // Receipts of K1 in cost centre 2001 around the stock date 14.12.2026 and the year 2026.
    void AddComponentReceipts() {
        // On 14.12.2026 the price of K1 has to be 2.25. The 1.50 of January is older, 9.99 is
        // dated after the stock date, and 8.88 belongs to 2025; choosing the highest, the first or
        // the last receipt entered would each give a wrong price. K2 has a receipt only in cost
        // centre 2002.
        AddLine("komponente_stavke", "DKP260000001", "2001", "K1", "Brašno", 10, 0, 1.5, 20260110, "10.01.2026");
        AddLine("komponente_stavke", "DKI260000002", "2001", "K1", "Brašno", 10, 0, 2.25, 20260301, "01.03.2026");
        AddLine("komponente_stavke", "DKP260000003", "2001", "K1", "Brašno", 10, 0, 9.99, 20261220, "20.12.2026");
        AddLine("komponente_stavke", "DKP250000009", "2001", "K1", "Brašno", 10, 0, 8.88, 20251231, "31.12.2025");
        AddLine("komponente_stavke", "DKP260000004", "2002", "K2", "Kvasac", 10, 0, 7.77, 20260301, "01.03.2026");
    }
    void Request(const char* first, const char* last) {
        std::memset(&g_reportRequest, 0, sizeof g_reportRequest);
        // The document printouts show this number with another prefix, as "NAL260000005".
        StrCopyBounded(g_reportRequest.key1, "ZAK260000005");
        StrCopyBounded(g_reportRequest.param[7], "2026");
        StrCopyBounded(g_reportRequest.param[10], "01");
        StrCopyBounded(g_reportRequest.dateFrom, first);
        StrCopyBounded(g_reportRequest.dateTo, last);
        StrCopyBounded(g_reportRequest.costCentre, "2001");
        StrCopyBounded(g_reportRequest.costCentreName, "Pekara");
        StrCopyBounded(g_reportRequest.firmName, "FIRMA d.o.o.");
        // The blanks on both sides show which trimming a printout uses: the order printouts expect
        // "Ilica 1" right after the margin, the stock printouts keep the two leading blanks.
        StrCopyBounded(g_reportRequest.firmLine2, "  Ilica 1  ");
        StrCopyBounded(g_reportRequest.finalFlag, "");  // never read: no temporary-document line
    }
    // The printout as UTF-8 with "\n" line ends.
    std::string Plain(int (*printout)()) {
        std::string text;
        // Works only for a printer set up with UsePrinter(false), since a copy in code page 852
        // would be converted wrongly.
        for (char ch : Cp1250ToUtf8(Printout(printout))) {
            if (ch != '\r') {
                text += ch;
            }
        }
        return text;
    }
    const std::string dash = "  " + std::string(40, '-') + "\n";
    // The first "\n" ends the line of the total, which the expected texts leave open, so three
    // empty lines stand before the signature.
    const std::string end = "\n\n\n\n  POTPIS: ____________________________\n\n\n\n\n\n\x1d\x56\x01";
};

TEST_P(PosProductionPrintoutTest, OrdersPrintTheirRowsWithTheNewestReceiptPriceOfTheYear) {
    UsePrinter(false);
    AddComponentReceipts();
    // K1 is worth 2 x 2.25 = 4.50 and K2 0.5 x 7.77 = 3.885. K9 has no receipt, prints the price
    // 0.00 and adds nothing. The total 8.385 prints as 8.39.
    AddLine("komponente_stavke", "ZAK260000005", "2001", "K1", "Brašno", 2, 0, 0, 20260401, "01.04.2026");
    AddLine("komponente_stavke", "ZAK260000005", "2002", "K2", "Kvasac", 0.5, 0, 0, 20260401, "01.04.2026");
    AddLine("komponente_stavke", "ZAK260000005", "2001", "K9", "Sol", 1, 0, 0, 20260401, "01.04.2026");
    // The two lines of P1 become one row of 4.000. Its price 1.105 prints as 1.11, but the value
    // is taken from the unrounded price: 4 x 1.105 = 4.42, where 4 x 1.11 would give 4.44.
    AddLine("stavke_dokumenata", "ZAK260000005", "2001", "P1", "Kruh", 3, 1.105, 0, 20260401, "01.04.2026");
    AddLine("stavke_dokumenata", "ZAK260000005", "2001", "P1", "Kruh", 1, 1.105, 0, 20260401, "01.04.2026");
    // Group "TB" marks trade goods, which are not made by the order. If this line were counted,
    // the total would be higher by 9.
    AddLine("stavke_dokumenata", "ZAK260000005", "2001", "T1", "Sok", 1, 9, 0, 20260401, "01.04.2026", "TB");
    const std::string items = "  P1         Kruh                       kg\n     2001              4.000          1.11\n";
    const std::string components = "  K1         Brašno                     kg\n     2001              2.000          2.25\n"
                                   "  K9         Sol                        kg\n     2001              1.000          0.00\n"
                                   "  K2         Kvasac                     kg\n     2002              0.500          7.77\n";
    struct Case {
        int (*printout)();
        // Empty for the printouts of one document, which show the number and one date; the period
        // printouts show both dates instead.
        const char* first;
        std::string title;
        std::string dates;
        std::string rows;
        std::string total;
    } cases[] = {
        {&PosPrintOrderItems, "", "        NALOG\x14\n                POPIS ARTIKALA\n",
         "          TEMELJNICA: NAL260000005\n             DATUM: 14.12.2026\n", items,
         "    PRODAJNA VRIJEDNOST (EUR)         4.42"},
        {&PosPrintOrderItemsPeriod, "01.04.2026", "        NALOG\x14\n                POPIS ARTIKALA\n",
         "        DATUM: 01.04.2026 - 14.12.2026\n", items, "    PRODAJNA VRIJEDNOST (EUR)         4.42"},
        {&PosPrintOrderComponents, "", "     NALOG UPORABA\x14\n              POPIS KOMPONENTI\n",
         "          TEMELJNICA: NAL260000005\n             DATUM: 14.12.2026\n", components,
         "     NABAVNA VRIJEDNOST (EUR)         8.39"},
        {&PosPrintOrderComponentsPeriod, "01.04.2026", "   NALOG UPORABA\x14\n               POPIS KOMPONENTI\n",
         "        DATUM: 01.04.2026 - 14.12.2026\n", components, "     NABAVNA VRIJEDNOST (EUR)         8.39"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Request(c.first, "14.12.2026");
        // The expected column heading depends on what is listed, so the rows themselves decide
        // which of the two headings applies.
        const bool ofComponents = c.rows == components;
        const std::string want =
            "  FIRMA d.o.o.\n  Ilica 1\n  Blagajna (MKD): 01\n" + dash + "  \x0e" + c.title + "\n" + c.dates +
            "\n" + (ofComponents ? "  Šifra      Komponente                 JM\n" : "  Šifra      Prodajni artikal           JM\n") +
            "     MT             Količina        Cijena\n" + dash + c.rows + dash + c.total + end;
        EXPECT_EQ(Plain(c.printout), want);
    }
    EXPECT_TRUE(box.host.Texts().empty());

    // An order without lines prints nothing.
    for (int (*printout)() : {&PosPrintOrderItems, &PosPrintOrderComponents, &PosPrintOrderItemsPeriod,
                              &PosPrintOrderComponentsPeriod}) {
        // The period includes the order lines of 01.04.2026, so it is register 02 that leaves the
        // period printouts without rows; the unknown document number does so for the other two.
        Request("01.01.2026", "14.12.2026");
        StrCopyBounded(g_reportRequest.key1, "ZAK260000077");
        StrCopyBounded(g_reportRequest.param[10], "02");
        EXPECT_EQ(printout(), 0);
    }
    EXPECT_EQ(box.host.Texts(), std::vector<std::string>(4, "Ne postoje stavke dokumenta ??"));
    EXPECT_TRUE(Copies().empty());
}

TEST_P(PosProductionPrintoutTest, AFailingPriceLookUpIsShownOnceAndPricesStayZero) {
    UsePrinter(false);
    AddComponentReceipts();
    AddLine("komponente_stavke", "ZAK260000005", "2001", "K1", "Brašno", 2, 0, 0, 20260401, "01.04.2026");
    AddLine("komponente_stavke", "ZAK260000005", "2002", "K2", "Kvasac", 1, 0, 0, 20260401, "01.04.2026");
    Request("", "14.12.2026");
    // Both components need a price, yet one message is expected. This failure does not stop the
    // printout: Plain() still requires the result 1, and the rows come out with their quantities
    // and the price 0.00.
    fake->FailOpen("lst_komp_cursor", 10);
    const std::string text = Plain(&PosPrintOrderComponents);
    ASSERT_EQ(box.host.Texts().size(), 1u);
    EXPECT_EQ(box.host.Texts()[0].rfind("Error reading lst_komp_cursor :", 0), 0u) << box.host.Texts()[0];
    EXPECT_NE(text.find("     2001              2.000          0.00\n"), std::string::npos) << text;
    EXPECT_NE(text.find("NABAVNA VRIJEDNOST (EUR)         0.00"), std::string::npos) << text;
}

TEST_P(PosProductionPrintoutTest, StockPrintoutsPriceTheStoredStateAndFlagAnotherDate) {
    UsePrinter(false);
    AddComponentReceipts();
    AddComponentState("K1", "Brašno", "14.12.2026", 4);
    AddComponentState("K2", "Kvasac", "13.12.2026", 2);
    // "4.12.2026" is contained in "14.12.2026", so this row is flagged only if the dates are
    // compared as whole texts.
    AddComponentState("K3", "Sol", "4.12.2026", 1);
    // Gives K2 a price in cost centre 2001; the 7.77 belongs to 2002. K2 has a state of another
    // date and prints the error line instead of its figures, but 2 x 0.505 = 1.01 is still added
    // to the total: 9.00 + 1.01 = 10.01.
    AddLine("komponente_stavke", "DKP260000006", "2001", "K2", "Kvasac", 1, 0, 0.505, 20260601, "01.06.2026");
    AddGoodsState("G1", "Čaj", "14.12.2026", 5, 3);
    // The price list says 6, but a receipt goes before it. Two receipts share the newest date up
    // to the stock date, and the one of 4.40 is expected, so G2 is worth 2 x 4.40 = 8.80. Receipts
    // of the year before count here.
    AddGoodsState("G2", "Kava", "14.12.2026", 2, 6);
    AddLine("stavke_dokumenata", "DRP250000003", "2001", "G2", "Kava", 1, 4.1, 0, 20251120, "20.11.2025");
    AddLine("stavke_dokumenata", "DRI250000004", "2001", "G2", "Kava", 1, 4.4, 0, 20251120, "20.11.2025");
    AddLine("stavke_dokumenata", "DRP260000007", "2001", "G2", "Kava", 1, 9.99, 0, 20261220, "20.12.2026");
    // A receipt of another cost centre must not price G1, which therefore keeps its price-list
    // price: 5 x 3.00 = 15.00, and with G2 the total is 23.80.
    AddLine("stavke_dokumenata", "DRP260000008", "2002", "G1", "Čaj", 1, 9.99, 0, 20260101, "01.01.2026");
    const std::string k1 = "  K1         Brašno                     kg\n     2001               2.25         4.000\n";
    const std::string k2 = "  K2         Kvasac                     kg\n               Error datum izračuna stanja\n";
    const std::string k3 = "  K3         Sol                        kg\n               Error datum izračuna stanja\n";
    const std::string g1 = "  G1         Čaj                       kom\n     2001               3.00         5.000\n";
    const std::string g2 = "  G2         Kava                      kom\n     2001               4.40         2.000\n";
    struct Case {
        int (*printout)();
        // A search text of blanks lists everything, just as an empty one does. Kind "0" looks in
        // the names without regard to case, so "kv" finds "Kvasac"; kind "1" looks in the codes.
        const char* search;
        const char* kind;
        std::string rows;
        const char* total;
    } cases[] = {
        {&PosPrintComponentStock, "   ", "1", k1 + k2 + k3, "   NABAVNA VRIJEDNOST (EUR)        10.01"},
        {&PosPrintComponentStock, "kv", "0", k2, "   NABAVNA VRIJEDNOST (EUR)         1.01"},
        {&PosPrintComponentStock, "K1", "1", k1, "   NABAVNA VRIJEDNOST (EUR)         9.00"},
        {&PosPrintGoodsStock, "", "1", g1 + g2, "  PRODAJNA VRIJEDNOST (EUR)        23.80"},
        {&PosPrintGoodsStock, "ka", "0", g2, "  PRODAJNA VRIJEDNOST (EUR)         8.80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.search) + "/" + c.kind);
        Request("", "14.12.2026");
        StrCopyBounded(g_reportRequest.param[1], c.search);
        StrCopyBounded(g_reportRequest.param[2], c.kind);
        StrCopyBounded(g_reportRequest.param[3], "7");
        const bool goods = c.printout == &PosPrintGoodsStock;
        const std::string want =
            "  FIRMA d.o.o.\n    Ilica 1\n  MT: 2001 - Pekara\n" + dash + "  \x0e" +
            (goods ? "STANJE TRGOVAČKE ROBE" : "   STANJE KOPONETI") + "\x14\n             ZA DATUM: 14.12.2026\n\n" +
            (goods ? "  Šifra      Roba                       JM\n" : "  Šifra      Komponenta                 JM\n") +
            "     MT               Cijena      Količina\n" + dash + c.rows + dash + "  " + c.total + end;
        EXPECT_EQ(Plain(c.printout), want);
    }
    EXPECT_TRUE(box.host.Texts().empty());

    // Nothing found: the message, no printout.
    Request("", "14.12.2026");
    StrCopyBounded(g_reportRequest.param[1], "zz");
    for (int (*printout)() : {&PosPrintComponentStock, &PosPrintGoodsStock}) {
        EXPECT_EQ(printout(), 0);
    }
    EXPECT_EQ(box.host.Texts(), std::vector<std::string>(2, "Ne postojeći podaci ??"));
    EXPECT_TRUE(Copies().empty());

    // A failing goods look-up names the first article; the price-list prices stay.
    Request("", "14.12.2026");
    fake->FailOpen("last_zadcjenaroba_cursor", 10);
    const std::string text = Plain(&PosPrintGoodsStock);
    // The two messages of the empty searches above are still in the list, so the failing look-up
    // adds just the third, although two articles were looked up.
    ASSERT_EQ(box.host.Texts().size(), 3u);
    EXPECT_EQ(box.host.Texts()[2],
              "Error zadnje zaduženje za šifru (G1), mjesto troška (2001), datum nivelacije (14.12.2026)");
    EXPECT_NE(text.find("     2001               6.00         2.000\n"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Engines, PosProductionPrintoutTest, sql::testing::Engines(), sql::testing::EngineName);

// Adds recipe versions to the production rows. A KEUB printout starts from the quantities of the
// products made, picks the KEUB version of their cost centre and multiplies by the recipe shares,
// so a test needs all three: AddVersion(), AddRecipeLine() and AddRow().
class PosKeubPrintoutTest : public PosProductionPrintoutTest {
protected:
    void AddRow(const char* number, const char* costCentre, const char* code, const char* name, double quantity,
                int32_t activity) {
        // Price and cost are zero because this recapitulation deals in kilograms only.
        AddLine("stavke_dokumenata", number, costCentre, code, name, quantity, 0, 0, 20260401, "01.04.2026", "",
                activity);
    }
    void AddRecipeLine(int32_t version, const char* costCentre, const char* article, const char* component,
                       double share, double loss) {
        RecipeLineRec r{};
        r.arhivski_broj = version;
        StrCopyBounded(r.sifra_mjesta_troska, costCentre);
        StrCopyBounded(r.sifra_artikla, article);
        StrCopyBounded(r.sifra_komponente, component);
        // The name is made from the code, so that the messages about a wrong component can be
        // foretold: code "20" appears as "Komp 20".
        StrCopyBounded(r.naziv_komponente, (std::string("Komp ") + component).c_str());
        r.udio_komponente = share;
        r.kalo = loss;
        ASSERT_GT(Insert("normativi", kRecipeLineFields, &r), 0) << errmsg;
    }
    void AddVersion(const char* costCentre, int32_t version, const char* status) {
        Exec("INSERT INTO normativi_arhivski_broj (mjesto_troska, arhivski_broj, status, aktivan) VALUES ('" +
             std::string(costCentre) + "', " + NumberText(version) + ", '" + status + "', 1)");
    }
    // Cost centres 11 (version 3, "Pekara") and 2 (version 4, no description) have KEUB versions,
    // 1 only an ordinary one.
    void AddRecipes() {
        AddVersion("11", 3, "K");
        AddVersion("2", 4, "K");
        AddVersion("1", 5, "");
        // Cost centre 2 is given no description. Its printout still comes out, with an error text
        // in the place of the name.
        Exec("INSERT INTO mjesto_troska (sifra, opis) VALUES ('11', 'Pekara')");
        // The loss is a percentage on top of the share: 10 kg of P1 need 10 x 0.5 = 5 kg, and with
        // 2 percent more 5.100.
        AddRecipeLine(3, "11", "P1", "1", 0.5, 2);
        AddRecipeLine(3, "11", "P1", "12", 9, 0);   // the products' own total: ignored
        AddRecipeLine(3, "11", "P1", "20", 0, 0);   // share 0: ignored whatever its code
        AddRecipeLine(3, "11", "P3", "13", 1, 0);
        // PX and PY exist to be refused: 20 lies outside the codes 1 to 19 and "ab" is no number.
        // They do no harm to the other orders, as only recipes of the articles in the order are
        // checked.
        AddRecipeLine(3, "11", "PX", "20", 1, 0);
        AddRecipeLine(3, "11", "PY", "ab", 1, 0);
        AddRecipeLine(4, "2", "P2", "8", 0.25, 0);
    }
    std::string Expected(const char* centre, const char* version, const char* description, const std::string& dates,
                         const std::string& columns, const std::string& products, const std::string& components,
                         const std::string& total) {
        const std::string dots = "  " + std::string(40, '.') + "\n";
        // Unlike the other production printouts, this one reads the final flag, and Request()
        // leaves it empty; hence the first line. Five line feeds stand before the cut, not six,
        // because the dash line already brings its own line end.
        return "           **PRIVREMENI DOKUMENT**\n  FIRMA d.o.o.\n  Ilica 1\n  Blagajna (MKD): 01\n  ID normativa  : " +
               std::string(version) + "\n  MT: " + centre + " " + description + "\n" + dash + "  \x0e        KEUB\x14\n" +
               dates + "\n  Kol.  Naziv kolone          JM  Količina\n" + dash + columns + dots +
               "  12    UKUP.DNEVNO PROIZVODA KG" + products + "\n" + dots + components + dots + total + dash +
               "\n\n\n\n\n\x1d\x56\x01";
    }
};

TEST_P(PosKeubPrintoutTest, EachCostCentreWithAKeubVersionGetsItsOwnPrintout) {
    UsePrinter(false);
    AddRecipes();
    AddRow("ZAK260000005", "11", "P1", "Kruh", 10, 0);
    AddRow("ZAK260000005", "11", "P3", "Smjesa", 1, 102);  // wholesale adds like any line
    AddRow("ZAK260000005", "2", "P2", "Pecivo", 4, 0);
    AddRow("ZAK260000005", "1", "P1", "Kruh", 7, 0);  // no KEUB version: left out
    const std::string c11 = "  1     BIJELI                KG     5.100\n";
    const std::string k11 = "  13    BIJELO                KG     1.000\n";
    const std::string t11 = "        UKU.DNEVNO KOMPONENTI KG     1.000\n";
    const std::string c2 = "  8     PECIVO                KG     1.000\n";
    struct Case {
        int (*printout)();
        const char* first;
        std::string dates;
    } cases[] = {
        {&PosPrintKeubDocument, "", "          TEMELJNICA: NAL260000005\n             DATUM: 14.12.2026\n"},
        {&PosPrintKeubPeriod, "01.04.2026", "        DATUM: 01.04.2026 - 14.12.2026\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dates);
        Request(c.first, "14.12.2026");
        // One copy holds both printouts, each ended by its own cut. The second has no component
        // from 13 upwards, so its component rows and their total are left out instead of showing
        // zero.
        EXPECT_EQ(Plain(c.printout),
                  Expected("11", "3", "Pekara", c.dates, c11, "     5.100", k11, t11) +
                      Expected("2", "4", "Error get MT description !!", c.dates, c2, "     1.000", "", ""));
    }
    EXPECT_TRUE(box.host.Texts().empty());

    Request("", "14.12.2026");
    StrCopyBounded(g_reportRequest.finalFlag, "T");
    StrCopyBounded(g_reportRequest.key1, "ZAK260000006");
    AddRow("ZAK260000006", "11", "P2", "Pecivo", 1, 0);
    // The only recipe line of P2 here is component 12, which is ignored. The article does have a
    // recipe, so no check fails, and the printout comes out with a total of 0.000.
    AddRecipeLine(3, "11", "P2", "12", 1, 0);
    const std::string text = Plain(&PosPrintKeubDocument);
    EXPECT_EQ(text.find("PRIVREMENI"), std::string::npos);
    EXPECT_NE(text.find("  12    UKUP.DNEVNO PROIZVODA KG     0.000\n"), std::string::npos) << text;
}

TEST_P(PosKeubPrintoutTest, AnyFailedCheckShowsItsMessagesAndPrintsNothing) {
    UsePrinter(false);
    AddRecipes();
    AddRow("ZAK260000011", "11", "PX", "Krivi", 1, 0);
    AddRow("ZAK260000012", "11", "PY", "Slova", 1, 0);
    AddRow("ZAK260000013", "11", "P1", "Kruh", 1, 0);
    // Activity 101 is a retail return. Cost centre 1 has no KEUB version, which alone would just
    // leave the row out, but for a returned article it is an error and stops the whole printout,
    // even though the line of cost centre 11 is in order.
    AddRow("ZAK260000013", "1", "P9", "Vraćeno", 1, 101);
    AddRow("ZAK260000014", "1", "P1", "Kruh", 1, 0);
    // The only row belongs to a cost centre with an ordinary version, so no cost centre remains to
    // be printed.
    AddRow("ZAK260000015", "11", "P1", "Kruh", 1, 0);
    // Seven articles fail the same check but six messages are expected: the printout stops showing
    // them after the sixth.
    for (const char* code : {"Q1", "Q2", "Q3", "Q4", "Q5", "Q6", "Q7"}) {
        AddRow("ZAK260000015", "1", code, "Veleprodaja", 1, 102);
    }
    // Version 3 has no line for PZ, which is told apart from a recipe with a wrong component.
    AddRow("ZAK260000016", "11", "PZ", "Bez", 1, 0);
    const std::string wholesale =
        "Artikal [Q%d - Veleprodaja] predviđen za KEUB izdano u veleprodaji \nNema aktivan normativ KEUB-a ?? ";
    auto numbered = [&](int i) {
        std::string text = wholesale;
        text.replace(text.find("%d"), 2, NumberText(i));
        return text;
    };
    struct Case {
        const char* number;
        // Set when the reading of the order lines is to fail. The checks still run on the empty
        // result, so the messages about missing lines and a missing cost centre follow the read
        // error.
        bool readFails;
        std::vector<std::string> messages;
    } cases[] = {
        {"ZAK260000011", false,
         {"Normativ [id=3 - MT=11] za artikal [PX - Krivi] nije ispravan\nŠifra komponente [20 - Komp 20] mora biti "
          "od 1-19 !!"}},
        {"ZAK260000012", false,
         {"Normativ [id=3 - MT=11] za artikal [PY - Slova] nije ispravan\nŠifra komponente [ab - Komp ab] mora biti "
          "od 1-19 !!"}},
        {"ZAK260000013", false,
         {"Artikal [P9 - Vraćeno] predviđen za KEUB povrat maloprodaja \nNema aktivan normativ KEUB-a ?? "}},
        {"ZAK260000014", false, {"Nije pronađeno ni jedno aktivno mjesto troška za obračun KEUB-a ??"}},
        {"ZAK260000015", false, {numbered(1), numbered(2), numbered(3), numbered(4), numbered(5), numbered(6)}},
        {"ZAK260000016", false, {"Nije nađen normativ za artikal: PZ - Bez, MT=11, ID=3 "}},
        {"ZAK260000013", true,
         {"", "Ne postoje stavke dokumenta ??", "Nije pronađeno ni jedno aktivno mjesto troška za obračun KEUB-a ??"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        Request("", "14.12.2026");
        StrCopyBounded(g_reportRequest.key1, c.number);
        box.host.Clear();
        if (c.readFails) {
            fake->FailOpen("stav_nal_cursor", 5);
        }
        EXPECT_EQ(PosPrintKeubDocument(), 0);
        std::vector<std::string> texts = box.host.Texts();
        // The first message is checked by its start and then emptied, so that the whole list can
        // be compared with the expected one, where "" stands in its place.
        if (c.readFails && !texts.empty()) {
            EXPECT_EQ(texts[0].rfind("Error reading stav_nal_cursor :", 0), 0u) << texts[0];
            texts[0].clear();
        }
        EXPECT_EQ(texts, c.messages);
        EXPECT_TRUE(Copies().empty());
        EXPECT_EQ(PrintFilesLeft(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, PosKeubPrintoutTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
