#include "common/number.h"
#include "devices/pos_printer_setup_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/db_config.h"
#include "common/db_core.h"
#include "common/pos_output.h"
#include "common/registry_settings.h"
#include "common/testing/pos_sandbox.h"
#include "platform/settings/settings_store.h"
#include "schema/testing/database_test.h"

namespace {

using Dlg = CPosPrinterSetupDlg;

class PosPrinterSetupTest : public schema::testing::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        if (!session) {
            return;
        }
        AttachProgramConnection(session);
        std::snprintf(g_registrySettings.PrinterI, sizeof g_registrySettings.PrinterI, "POS1");
        std::snprintf(g_registrySettings.PrinterII, sizeof g_registrySettings.PrinterII, "POS2");
        for (const char* model : {"EPSON", "STAR"}) {
            Set("0", "spos", model, "CMD_INIT", "27 64");
        }
        Set("0", "spos", "EPSON", "CMD_LF", "10");
        Set("0", "spos", "EPSON", "CMD_DBL_ON", "27 33 16");
        Set("0", "spos", "EPSON", "CMD_DBL_OFF", "27 33 1");
        Set("0", "spos", "EPSON", "CMD_CUT", "29 86 1");
        Set("0", "spos", "EPSON", "CMD_SKIP", "3");
        Set("0", "upos_cp", "1250->852", "from", "232 230 158 240 154 200 198 142 208 138");
        Set("0", "upos_cp", "1250->852", "to", "159 134 167 208 231 172 143 166 209 230");
        for (const char* name : {"POS1", "POS2"}) {
            Set(name, "ppos_printer", "", "naziv", "EPSON");
            Set(name, "ppos_printer", "", "port", "FILE");
            Set(name, "ppos_printer", "", "speed", "9600");
            Set(name, "ppos_printer", "", "databits", "8");
            Set(name, "ppos_printer", "", "CMD_CP", "1250->852");
            Set(name, "ppos_printer", "", "nLeft", "2");
            Set(name, "ppos_printer", "", "iSecW", "5");
        }
        ASSERT_EQ(QGetRimParams(1), 1);
        ASSERT_EQ(QGetRimParams(2), 1);
    }
    void Set(const char* config, const char* group, const char* subgroup, const char* key, const char* value) {
        char errmsg[kErrMsgSize] = "";
        ASSERT_EQ(DbSetString(&g_dbConnection, config, group, subgroup, key, value, errmsg), 1) << errmsg;
    }
    static std::string Get(const char* config, const char* group, const char* subgroup, const char* key) {
        char value[300] = "";
        ConfigGetString(config, group, subgroup, key, "<none>", value, 256);
        return value;
    }

    postest::PosSandbox box;
};

TEST_P(PosPrinterSetupTest, OkWritesThePrinterRowsOrSaysWhyNot) {
    struct Case {
        const char* name;
        std::function<void(Dlg&)> act;
        bool ends;
        const char* message;
        const char* port;
        const char* wait;
    };
    const std::vector<Case> cases = {
        {"windows printer", [](Dlg& d) { d.SetComboSel(Dlg::kPort, 1); }, true, "", "WIN_PRN", "5"},
        {"wait 25 saves 2", [](Dlg& d) { d.SetItemText(Dlg::kWait, "25"); }, true, "", "FILE", "2"},
        {"no model", [](Dlg& d) { d.SetComboSel(Dlg::kModel, -1); }, false, "NIJE ODABRAN PRINTER ???", "FILE",
         "5"},
        {"unsupported port",
         [](Dlg& d) { d.SetComboSel(Dlg::kPort, d.AddComboString(Dlg::kPort, ";COM1")); },
         false, "Not supported port ( ;COM1 )", "FILE", "5"},
        {"stored COM port", [](Dlg&) { std::snprintf(g_posPrinters[0].device.port, 14, "COM1"); }, false, "",
         "FILE", "5"},
        {"print server saves FILE",
         [](Dlg& d) {
             d.SetComboSel(Dlg::kPort, 1);
             d.ItemAs<QCheckBox>(Dlg::kEnablePrintServer)->click();
             d.SetItemText(Dlg::kPrintServer, "/srv/bills");
         },
         true, "", "FILE", "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = box.host.Texts().size();
        // Marks that a refused save leaves in place.
        Set("POS1", "ppos_printer", "", "port", "FILE");
        Set("POS1", "ppos_printer", "", "iSecW", "5");
        Set("01", "params", "", "iPos_I", "unsaved");
        ASSERT_EQ(QGetRimParams(1), 1);
        if (std::string(c.name) == "stored COM port") {
            std::snprintf(g_posPrinters[0].device.port, 14, "COM1");
        }
        Dlg dlg(1, "01");
        dlg.Begin();
        if (std::string(c.name) == "stored COM port") {
            EXPECT_EQ(dlg.ComboSel(Dlg::kPort), -1);
        } else {
            c.act(dlg);
        }
        dlg.PressButton(gui::IDOK);
        EXPECT_EQ(dlg.IsEnded(), c.ends);
        if (c.ends) {
            EXPECT_EQ(dlg.Result(), 1);
        }
        const std::vector<std::string> texts = box.host.Texts();
        EXPECT_EQ(texts.size() - before, std::string(c.message).empty() ? 0u : 1u);
        if (texts.size() > before) {
            EXPECT_EQ(texts.back(), c.message);
        }
        EXPECT_EQ(Get("POS1", "ppos_printer", "", "port"), c.port);
        EXPECT_EQ(Get("POS1", "ppos_printer", "", "iSecW"), c.wait);
        if (c.ends) {
            EXPECT_EQ(Get("POS1", "ppos_printer", "", "naziv"), "EPSON");
        }
        EXPECT_EQ(Get("01", "params", "", "iPos_I"), c.ends ? "POS1" : "unsaved");
    }
    EXPECT_EQ(Get("POS1", "ppos_printer", "", "szPrintSer"), "/srv/bills");
    EXPECT_EQ(Get("POS1", "ppos_printer", "", "bPrintSer"), "1");
}

TEST_P(PosPrinterSetupTest, SkipLandsUnderTheModelAndActivFollowsTheSwitch) {
    Dlg dlg(2, "01");
    dlg.Begin();
    EXPECT_EQ(dlg.ItemText(Dlg::kDescription), "Printer II");
    EXPECT_EQ(dlg.ItemText(Dlg::kRegistryName), "Registry: POS2");
    EXPECT_EQ(dlg.ItemText(Dlg::kSkip), "3");
    dlg.SetComboSel(Dlg::kModel, dlg.ItemAs<QComboBox>(Dlg::kModel)->findText("STAR"));
    dlg.SetItemText(Dlg::kSkip, "7");
    dlg.ItemAs<QCheckBox>(Dlg::kActiv)->click();  // off
    EXPECT_STREQ(g_activePrinterNames.Printer[1], "");
    EXPECT_EQ(ProgramSettings().GetString("rAvtivPrinter", "rAvtivPrinterII"), "");
    dlg.PressButton(gui::IDOK);
    EXPECT_EQ(Get("0", "spos", "STAR", "CMD_SKIP"), "7");
    EXPECT_EQ(Get("0", "spos", "EPSON", "CMD_SKIP"), "3");
    EXPECT_EQ(Get("01", "params", "", "iPos_II"), "");
    EXPECT_STREQ(g_posPrinters[1].naziv, "STAR");

    Dlg first(1, "01");
    first.Begin();
    first.ItemAs<QCheckBox>(Dlg::kActiv)->click();
    EXPECT_TRUE(first.IsChecked(Dlg::kActiv));
    ASSERT_FALSE(box.host.Texts().empty());
    EXPECT_EQ(box.host.Texts().back(), "POS PRINTER (I) HAVE TO BE ACTIV, YOU CAN USE FILE OUTPUT !! ");
    EXPECT_STREQ(g_activePrinterNames.Printer[0], "POS1");
}

TEST_P(PosPrinterSetupTest, TestPageGoesToTheSpoolFileTranslated) {
    Dlg dlg(1, "01");
    dlg.Begin();
    dlg.PressButton(Dlg::kTest);
    EXPECT_FALSE(dlg.IsEnded());
    const std::string nl = "\r\n";
    const std::string dashes = std::string(40, '-') + nl;
    std::string want = "\x1b@" + dashes + "--> (Row after ->(Double text))" + nl + "\x1b!\x10" + "   (Double text)" +
                       "\x1b!\x01" + nl;
    want += dashes + "--> (Row after ->(Centar text), len=40)" + nl + std::string(13, ' ') + "(Centar text)" +
            std::string(14, ' ') + nl;
    want += dashes + "--> (Left margin printer seting)" + nl;
    for (int i = 0; i < 5; ++i) {
        want += "  -->(Left margin)" + nl;
    }
    want += dashes + "--> (Before skip 4 row)" + nl + nl + nl + nl + nl + "--> (End skip 4 row)" + nl;
    want += dashes + "--> (Before printer skip)" + nl + nl + nl + "--> (End printer skip)" + nl;
    want += dashes + "8 --> Cutter hight over printer head" + nl;
    for (int row = 7; row >= 2; --row) {
        want += NumberText(row) + "     CP -> \x9F\x86\xA7\xD0\xE7 - \xAC\x8F\xA6\xD1\xE6" + nl;
    }
    want += "\x1dV\x01" "1 --> Cut" + nl;
    want += dashes + nl + nl + nl + nl + nl + nl + "\x1dV\x01";
    EXPECT_EQ(box.Spool(1), want);
    EXPECT_TRUE(box.host.Texts().empty());
}

TEST_P(PosPrinterSetupTest, EscapeTestSendsTheParsedBytesAndTheDataLiterally) {
    box.FilePrinter(1);
    std::memset(g_posPrinters[0].codeTable.from, 0, sizeof g_posPrinters[0].codeTable.from);
    CEscTestDlg dlg(1);
    dlg.Begin();
    EXPECT_EQ(dlg.Title(), "Esc");
    dlg.SetItemText(CEscTestDlg::kReset, "27 64");
    dlg.PressButton(gui::IDOK);
    EXPECT_EQ(box.Spool(1), "\x1b@\r\n");
    dlg.SetItemText(CEscTestDlg::kReset, "");
    dlg.SetItemText(CEscTestDlg::kPrefix, "27 33 16");
    dlg.SetItemText(CEscTestDlg::kData, "50%s");
    dlg.SetItemText(CEscTestDlg::kSufix, "7");
    dlg.PressButton(gui::IDOK);
    EXPECT_EQ(box.Spool(1), "\x1b!\x10" "50%s\x07\r\n");
    EXPECT_FALSE(dlg.IsEnded());
    dlg.PressButton(gui::IDCANCEL);
    EXPECT_TRUE(dlg.IsEnded());
    EXPECT_TRUE(box.host.Texts().empty());
}

INSTANTIATE_TEST_SUITE_P(Engines, PosPrinterSetupTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
