/*
 * Tests of two uses of the register's event log. The first fixture writes log rows to a test
 * database, opens the work log dialog and checks that the list and the rows behind it follow the
 * date picker, also when the query cannot be opened. The second passes a hand-made list of rows to
 * PrintJournalEvents and compares the text that reaches the spool file or the text printer; the
 * spool is compared in code page 1250, the text printer's copy in UTF-8. Both run in a PosSandbox,
 * whose recorded host messages are checked along with the output.
 */
#include "devices/register_work_log_dlg.h"

#include <QDateEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/db_access.h"
#include "common/db_core.h"
#include "common/db_event_log.h"
#include "common/cp1250.h"
#include "common/params.h"
#include "common/registry_settings.h"
#include "common/testing/pos_sandbox.h"
#include "common/text.h"
#include "devices/journal_slip.h"
#include "platform/gui/list_control.h"
#include "schema/testing/database_test.h"

namespace {

class RegisterWorkLogTest : public schema::testing::DataAccessTest {
protected:
    void SetUp() override {
        DataAccessTest::SetUp();
        // The base can return without a session, and the rows below need one.
        if (!session) {
            return;
        }
        ServerDateTime now{};
        // The day is taken from the database server, not the local clock; the dialog is expected
        // to open on this day.
        ASSERT_EQ(SqlGetDateTime(&conn, &now), 1);
        today = now.dateText;
        Log(today.c_str(), "08:00:00", "PRIJAVA OPERATERA");
        Log(today.c_str(), "08:05:00", "STOR_N*Stol 4 storno 100%");
        Log("01.02.2024", "09:00:00", "STARI DAN");
    }
    // A failed ASSERT leaves only this helper, so SetUp goes on with the next row.
    void Log(const char* date, const char* time, const char* text) {
        ASSERT_EQ(DbLlog(&conn, date, time, text), 1) << text;
    }
    static std::vector<std::string> Texts(const gui::ListControl& list) {
        std::vector<std::string> out;
        for (int row = 0; row < list.ItemCount(); ++row) {
            out.push_back(list.ItemText(row, 4));
        }
        return out;
    }

    postest::PosSandbox box;
    std::string today;
};

TEST_P(RegisterWorkLogTest, ShowsTheDayAndFollowsThePicker) {
    CRegisterWorkLogDlg dlg(nullptr, &conn);
    dlg.Begin();
    EXPECT_EQ(dlg.Title(), "PREGLED RADA BLAGAJNE");
    auto* list = dlg.ItemAs<gui::ListControl>(CRegisterWorkLogDlg::kList);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->ColumnCount(), 5);
    EXPECT_EQ(Texts(*list), (std::vector<std::string>{"PRIJAVA OPERATERA", "STOR_N*Stol 4 storno 100%"}));
    EXPECT_EQ(list->ItemText(0, 2), today);
    EXPECT_EQ(list->ItemText(0, 3), "08:00:00");
    EXPECT_EQ(list->ItemText(0, 0).size(), 12u);
    for (const JournalEventKind& kind : kJournalEventKinds) {
        EXPECT_FALSE(dlg.IsItemEnabled(kind.buttonId)) << kind.code;
        EXPECT_EQ(dlg.ItemText(kind.buttonId), kind.code);
    }

    dlg.ItemAs<QDateEdit>(CRegisterWorkLogDlg::kDatePicker)->setDate(QDate(2024, 2, 1));
    EXPECT_EQ(Texts(*list), std::vector<std::string>{"STARI DAN"});
    // Rows() holds the data behind the list and has to be replaced along with it: today's two rows
    // are gone.
    EXPECT_EQ(ListCount(dlg.Rows()), 1u);

    // As many failures as there are open attempts, so no retry gets through. The dialog then shows
    // one message, empties both the list and the rows, and stays open.
    fake->FailOpen("", dbaccess::kOpenAttempts);
    dlg.ItemAs<QDateEdit>(CRegisterWorkLogDlg::kDatePicker)->setDate(QDate(2024, 2, 2));
    ASSERT_EQ(box.host.Texts().size(), 1u);
    EXPECT_EQ(list->ItemCount(), 0);
    EXPECT_EQ(ListCount(dlg.Rows()), 0u);
    EXPECT_FALSE(dlg.IsEnded());
    dlg.PressButton(gui::IDOK);
    EXPECT_TRUE(dlg.IsEnded());
}

// Runs the TEST_P cases of this fixture once per engine; without it they would not run.
INSTANTIATE_TEST_SUITE_P(Engines, RegisterWorkLogTest, sql::testing::Engines(), sql::testing::EngineName);

// The slip of one kind on printer I printing into its spool file ("|" a line feed, "%" the cut).
class JournalSlipTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedParams_ = qparams;
        savedFlags_ = g_settingsFlags;
        StrCopyBounded(qparams.RedJedan, "H1");
        StrCopyBounded(qparams.RedDva, "H2");
        StrCopyBounded(qparams.RedTri, "H3");
        StrCopyBounded(qparams.RedCetiri, "H4");
        StrCopyBounded(qparams.RedPet, "H5");
        g_settingsFlags.bDblRow2 = 0;
        g_settingsFlags.bDblRow3 = 0;
        g_registrySettings.LocalRow5[0] = '\0';
        box.FilePrinter(1);
        box.SetEscape(1, kCmdCut, "%");
        rows = ListCreate();
        // The rows cover the forms a text can take. After "*" the slip prints a heading with
        // register, date and time; after a space the text follows under the heading before it; the
        // text of another kind is left out. The last text is cut to 40 characters, counted as
        // letters and not bytes, so it ends with "dulji".
        Add("STOR_R*Račun 12 storniran");
        Add("STOR_R Iznos 100% natrag");
        Add("DELS_0*drugo");
        Add("STOR");
        Add("STOR_R");
        Add("STOR_R*Račun 13 storniran i ovaj tekst je dulji od četrdeset znakova");
    }
    void TearDown() override {
        ListDestroy(&rows);
        qparams = savedParams_;
        g_settingsFlags = savedFlags_;
    }
    void Add(const char* text) {
        TraceLogRowRec r{};
        StrCopyBounded(r.tr_broj_blagajne, "01-S1");
        StrCopyBounded(r.tr_datum, "14.12.2026");
        StrCopyBounded(r.tr_vrijeme, "10:00:00");
        StrCopyBounded(r.tr_opis, text);
        // r is gone when this call returns, so the list has to hold its own copy of the bytes.
        ListAppendCopy(rows, &r, sizeof r);
    }
    // CR LF as "|".
    static std::string Lines(const std::string& text) {
        std::string out;
        for (size_t i = 0; i < text.size(); ++i) {
            // Only a full CR LF pair becomes a bar; a lone CR or LF stays in the text and fails
            // the comparison.
            if (text.compare(i, 2, "\r\n") == 0) {
                out += '|';
                ++i;
            } else {
                out += text[i];
            }
        }
        return out;
    }

    postest::PosSandbox box;
    ListAnchor* rows = nullptr;

private:
    QParams savedParams_{};
    SettingsFlags savedFlags_{};
};

TEST_F(JournalSlipTest, EventsOfOneKindWithTheHeaderWhereThePrinterWantsIt) {
    const std::string dashes(40, '-');
    const std::string heading = "BL=01-S1    (14.12.2026-10:00:00)|";
    const std::string body = StrCenter("STORNO RAČUNA (STOR_R)", 40) + "|" + dashes + "|" + heading +
                             "Račun 12 storniran|Iznos 100% natrag||" + heading +
                             "Račun 13 storniran i ovaj tekst je dulji|" + dashes + "|||";
    std::string header;
    for (const char* line : {"H1", "H2", "H3", "H4", "H5"}) {
        header += StrCenter(line, 40) + "|";
    }
    struct Case {
        const char* name;
        int windows;
        int upHeader;
        std::string spool;
        std::string printed;  // the copy the text printer received
        std::vector<int> sleeps;
    } cases[] = {
        {"header at the end", 0, 0, body + header + "|", "", {}},
        {"header at the top", 0, 1, header + body + "||||%", "", {}},
        {"through the text printer", 1, 1, "", header + "|" + body, {1000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The record of pauses is shared, so it is emptied for the expected list to cover this
        // slip alone.
        postest::Sleeps().clear();
        g_posPrinters[0].windowsPrinter = c.windows;
        g_posPrinters[0].bUpHeader = c.upHeader;
        if (c.windows != 0) {
            g_posPrinters[0].iSjekac = 0;  // header printed as on a printer without it at the top
            g_posPrinters[0].bUpHeader = 0;
        }
        PrintJournalEvents(rows, 4);
        EXPECT_EQ(Lines(postest::ReadAll(PosSpoolFilePath(1))), Utf8ToCp1250(c.spool));
        if (c.windows != 0) {
            const std::string copy = (box.root / "QP01_UTF8.TXT").string();
            EXPECT_EQ(box.Printed(), copy + "\n");
            EXPECT_EQ(Lines(postest::ReadAll(copy)), c.printed);
        }
        EXPECT_EQ(postest::Sleeps(), c.sleeps);
        EXPECT_TRUE(box.host.Texts().empty());
    }

    // With "0" as the printer name the call ends in this one message.
    std::snprintf(g_activePrinterNames.Printer[0], sizeof g_activePrinterNames.Printer[0], "0");
    PrintJournalEvents(rows, 4);
    EXPECT_EQ(box.host.Texts(), std::vector<std::string>{"Error printer port!!"});
}

TEST_F(JournalSlipTest, EmptyListPrintsTheFrameOnly) {
    ListClear(rows);
    g_posPrinters[0].bUpHeader = 1;
    PrintJournalEvents(rows, 1);
    std::string header;
    for (const char* line : {"H1", "H2", "H3", "H4", "H5"}) {
        header += StrCenter(line, 40) + "|";
    }
    // Seven line feeds come before the cut, as in the filled slip with the header at the top:
    // three end the body and four precede the cut.
    EXPECT_EQ(Lines(postest::ReadAll(PosSpoolFilePath(1))),
              header + StrCenter("BRISANJE NE AKTIVNE STAVKE (DELS_0)", 40) + "|" + std::string(40, '-') + "|" +
                  std::string(40, '-') + "|||||||%");
}

}  // namespace
