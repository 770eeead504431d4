/*
 * Prints the firm's five header lines on printer 1 and compares the complete output as one string.
 * Header opens the printer, prints, closes it and translates the spool file into short marks, so a
 * moved cut or a lost line feed shows up directly. The tests steer the layout through global
 * settings, which are saved before and restored after each test; printer 1 is entry 0 of
 * g_posPrinters.
 */
#include "common/pos_firm_header.h"

#include <gtest/gtest.h>

#include <string>

#include "common/params.h"
#include "common/registry_settings.h"
#include "common/testing/pos_sandbox.h"
#include "common/text.h"

namespace {

std::string C(const char* text) {
    return StrCenter(text, 40);
}

// The header on printer I printing into its spool file; "|" stands for a line feed, "%" for the
// cut, "{" and "}" for double height on and off, "@$" for init and drawer.
class FirmHeaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The blocks are copied before Lines and the flags below overwrite them, so TearDown can
        // put back what the program had.
        saved_ = qparams;
        savedFlags_ = g_settingsFlags;
        box.FilePrinter(1);
        box.SetEscape(1, kCmdInit, "@");
        box.SetEscape(1, kCmdDrawer, "$");
        box.SetEscape(1, kCmdCut, "%");
        box.SetEscape(1, kCmdDblOn, "{");
        box.SetEscape(1, kCmdDblOff, "}");
        Lines("A", "B", "C", "D", "E");
        g_settingsFlags.bDblRow2 = 1;
        g_settingsFlags.bDblRow3 = 0;
        g_registrySettings.LocalRow5[0] = '\0';
    }
    void TearDown() override {
        qparams = saved_;
        g_settingsFlags = savedFlags_;
    }
    static void Lines(const char* a, const char* b, const char* c, const char* d, const char* e) {
        StrCopyBounded(qparams.RedJedan, a);
        StrCopyBounded(qparams.RedDva, b);
        StrCopyBounded(qparams.RedTri, c);
        StrCopyBounded(qparams.RedCetiri, d);
        StrCopyBounded(qparams.RedPet, e);
    }
    std::string Header() {
        EXPECT_EQ(QOpen(1), 1);
        PrintFirmHeader(1);
        // The printer is closed before the spool file is read. Header is called repeatedly and
        // each result is compared with one header, so the file must hold the latest print alone.
        QClose(1);
        std::string out;
        const std::string spool = box.Spool(1);
        for (size_t i = 0; i < spool.size(); ++i) {
            if (spool.compare(i, 2, "\r\n") == 0) {
                out += '|';
                // Skips the second character of the pair, so \r\n yields a single mark.
                ++i;
            } else {
                out += spool[i];
            }
        }
        return out;
    }

    postest::PosSandbox box;
    QParams saved_{};
    SettingsFlags savedFlags_{};
};

TEST_F(FirmHeaderTest, CutFallsWhereTheCutterRowSays) {
    const std::string rows[] = {C("A") + "|", "{B}|", C("C") + "|", C("D") + "|", C("E") + "|"};
    for (int cut = 0; cut <= 10; ++cut) {
        std::string want = "@$";
        for (int row = 1; row <= 5; ++row) {
            // Values 1 to 5 cut before that row, 6 cuts after the header behind an extra line
            // feed, and 0 and 7 to 10 do not cut.
            want += (cut == row ? "%" : "") + rows[row - 1];
        }
        want += cut == 6 ? "|%|" : "|";
        g_posPrinters[0].iSjekac = cut;
        EXPECT_EQ(Header(), want) << "iSjekac " << cut;
    }
    // With bUpHeader set, the cut at row 4 and the closing line feed both disappear.
    g_posPrinters[0].bUpHeader = 1;
    g_posPrinters[0].iSjekac = 4;
    EXPECT_EQ(Header(), "@$" + rows[0] + rows[1] + rows[2] + rows[3] + rows[4]);
}

TEST_F(FirmHeaderTest, DoubleRowsMarginLocalRowFiveAndBlankLines) {
    g_posPrinters[0].bUpHeader = 1;
    g_posPrinters[0].nLeft = 2;
    g_settingsFlags.bDblRow2 = 0;
    g_settingsFlags.bDblRow3 = 1;
    // The local text replaces row five. Its percent sign must come out unchanged, which would go
    // wrong if the text were used as a printf format.
    StrCopyBounded(g_registrySettings.LocalRow5, "Lokal 5 100%");
    EXPECT_EQ(Header(), "@$  " + C("A") + "|  " + C("B") + "|  {C}|  " + C("D") + "|  " + C("Lokal 5 100%") + "|");

    // A text of blanks counts as not set, so row five is E again.
    StrCopyBounded(g_registrySettings.LocalRow5, "   ");
    g_posPrinters[0].nLeft = 0;
    EXPECT_EQ(Header(), "@$" + C("A") + "|" + C("B") + "|{C}|" + C("D") + "|" + C("E") + "|");

    Lines("", "", "", "", "");
    g_settingsFlags.bDblRow3 = 0;
    // Empty rows still print 40 blanks and a line feed, so the header keeps its height of five
    // lines.
    const std::string blank = std::string(40, ' ') + "|";
    EXPECT_EQ(Header(), "@$" + blank + blank + blank + blank + blank);
}

}  // namespace
