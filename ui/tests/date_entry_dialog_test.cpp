/*
 * Opens the date dialog under a scripted host and checks what it shows, returns and reports.
 * DoModal runs the registered handler in the operator's place, so the handler presses the buttons
 * and the checks after DoModal see the outcome. The dialog takes its default date from the global
 * server date, so a test that depends on it sets it before opening. The table covers the
 * comparison of the two dates; the second test covers the year limits, cancelling and the form
 * with a single date.
 */
#include "ui/date_entry_dialog.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/db_connection.h"
#include "common/text.h"
#include "platform/gui/scripted_host.h"
#include "ui/edit_classes.h"

namespace {

// The server's date as the dialog finds it when the clock cannot be read again.
void SetServerDate(int day, int month, int year) {
    // Starts from an empty value so that nothing of an earlier test's server date remains.
    g_serverDateTime = ServerDateTime{};
    g_serverDateTime.day = day;
    g_serverDateTime.month = month;
    g_serverDateTime.year = year;
    // The text has to agree with the numbers: 15, 6, 2023 gives 15.06.2023. A longer text would be
    // cut to the buffer's size.
    std::snprintf(g_serverDateTime.dateText, sizeof g_serverDateTime.dateText, "%02d.%02d.%04d", day, month, year);
}

TEST(DateEntryDialog, RangeChecks) {
    struct Case {
        const char* what;
        int range;
        int year;
        const char* from;       // the caller's dates
        const char* to;
        const char* typedFrom;  // typed before OK; null: left as shown
        const char* typedTo;
        std::vector<std::string> shown;  // what the two dates showed on opening
        int result;
        const char* message;  // shown after the first OK; null: none
        const char* outFrom;
        const char* outTo;
    };
    const char* refused = "DATUM DO: mora biti veći ili jednak !!";
    // An empty caller's date opens as the server date, 15.06.2023. Equal dates pass, and a first
    // date one day later than the second is refused. With range 0 the second date is hidden but
    // still compared: 16.06.2023 fails against the server date and 14.06.2023 passes, while a
    // caller's second date of 20.06.2023 moves the bound there.
    const Case cases[] = {
        {"empty range opens on the server date", 1, 0, "", "", nullptr, nullptr, {"15.06.2023", "15.06.2023"}, 1,
         nullptr, "15.06.2023", "15.06.2023"},
        {"a short date is shown in full", 1, 0, "1.2.2023", "", nullptr, nullptr, {"01.02.2023", "15.06.2023"}, 1,
         nullptr, "01.02.2023", "15.06.2023"},
        {"from one day after to", 1, 0, "", "", "11.03.2023", "10.03.2023", {"15.06.2023", "15.06.2023"}, 0, refused,
         "", ""},
        {"equal dates", 1, 0, "", "", "10.03.2023", "10.03.2023", {"15.06.2023", "15.06.2023"}, 1, nullptr,
         "10.03.2023", "10.03.2023"},
        {"one date after the hidden server date", 0, 0, "", "", "16.06.2023", nullptr, {"15.06.2023", "15.06.2023"},
         0, refused, "", ""},
        {"one date before it", 0, 0, "", "", "14.06.2023", nullptr, {"15.06.2023", "15.06.2023"}, 1, nullptr,
         "14.06.2023", "15.06.2023"},
        {"one date up to the caller's second date", 0, 0, "", "20.06.2023", "20.06.2023", nullptr,
         {"15.06.2023", "20.06.2023"}, 1, nullptr, "20.06.2023", "20.06.2023"},
        {"another year", 1, 2022, "05.05.2022", "06.05.2022", nullptr, nullptr, {"05.05.2022", "06.05.2022"}, 1,
         nullptr, "05.05.2022", "06.05.2022"},
    };
    for (const Case& c : cases) {
        SetServerDate(15, 6, 2023);
        // Each row has its own host, so messages and problems are counted for that row alone.
        gui::ScriptedHost host;
        gui::ScopedHost scoped(host);
        std::vector<std::string> shown;
        bool stayedOpen = false;
        host.OnDialog<CDateDlg>([&](CDateDlg& dlg) {
            // Read before anything is typed, so these are the values the dialog opened with.
            shown = {dlg.ItemText(CDateDlg::kDateFrom), dlg.ItemText(CDateDlg::kDateTo)};
            // Null leaves the field untouched, which is not the same as typing an empty text.
            if (c.typedFrom != nullptr) {
                dlg.SetItemText(CDateDlg::kDateFrom, c.typedFrom);
            }
            if (c.typedTo != nullptr) {
                dlg.SetItemText(CDateDlg::kDateTo, c.typedTo);
            }
            dlg.PressButton(gui::IDOK);
            // A refused OK leaves the dialog open. It must then be cancelled, or DoModal would not
            // return.
            stayedOpen = !dlg.IsEnded();
            if (stayedOpen) {
                dlg.PressButton(gui::IDCANCEL);
            }
        });
        CDateDlg dlg;
        dlg.range = c.range;
        dlg.year = c.year;
        StrCopyBounded(dlg.dateFrom, c.from);
        StrCopyBounded(dlg.dateTo, c.to);
        const int result = dlg.DoModal();

        EXPECT_EQ(shown, c.shown) << c.what;
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(stayedOpen, c.result == 0) << c.what;
        // The whole list is compared, so a second message or an unexpected one fails the row too.
        EXPECT_EQ(host.Texts(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{})
            << c.what;
        // After a refusal the expected output dates of the row are not looked at.
        if (result == 1) {
            EXPECT_STREQ(dlg.dateFrom, c.outFrom) << c.what;
            EXPECT_STREQ(dlg.dateTo, c.outTo) << c.what;
        }
        EXPECT_TRUE(host.Problems().empty()) << c.what;
    }
}

TEST(DateEntryDialog, TheYearLimitsBothDatesAndCancelKeepsTheCallersFields) {
    // The server's date is in 2024 while dlg.year is 2023, so limits in 2023 can come only from
    // the dialog's own year.
    SetServerDate(15, 6, 2024);
    gui::ScriptedHost host;
    gui::ScopedHost scoped(host);
    host.OnDialog<CDateDlg>([&](CDateDlg& dlg) {
        EXPECT_EQ(dlg.Title(), "Unesi datum ( dd.mm.yyyy )");
        EXPECT_EQ(dlg.ItemText(CDateDlg::kYearFirst), "01.01.2023");
        EXPECT_EQ(dlg.ItemText(CDateDlg::kYearLast), "31.12.2023");
        // The caller's caption loses its trailing spaces. No caption was given for the second
        // date, so its built-in label appears.
        EXPECT_EQ(dlg.ItemText(CDateDlg::kLabelFrom), "Od dana");
        EXPECT_EQ(dlg.ItemText(CDateDlg::kLabelTo), "UNESI DATUM DO");
        EXPECT_TRUE(dlg.IsItemShown(CDateDlg::kDateTo));
        for (int id : {CDateDlg::kDateFrom, CDateDlg::kDateTo}) {
            DateTimeValue low, high;
            dynamic_cast<CDateEdit*>(dlg.Item(id))->GetRange(&low, &high);
            EXPECT_EQ(low, DateTimeValue::Make(2023, 1, 1));
            EXPECT_EQ(high, DateTimeValue::Make(2023, 12, 31));
        }
        // A field cleared of its date is refused by the field itself.
        dlg.ItemAs<QLineEdit>(CDateDlg::kDateFrom)->QLineEdit::setText(QString());
        dlg.PressButton(gui::IDOK);
        EXPECT_FALSE(dlg.IsEnded());
        dlg.PressButton(gui::IDCANCEL);
    });
    CDateDlg dlg;
    dlg.range = 1;
    dlg.year = 2023;
    StrCopyBounded(dlg.captionFrom, "Od dana   ");
    EXPECT_EQ(dlg.DoModal(), 0);
    // Cancel copies nothing back, so both buffers are as empty as before the dialog opened.
    EXPECT_STREQ(dlg.dateFrom, "");
    EXPECT_STREQ(dlg.dateTo, "");
    ASSERT_EQ(host.Texts().size(), 1u);
    EXPECT_EQ(host.Texts()[0], "Please specify a date between 01.01.2023 and 31.12.2023.");

    // One date alone: the second field and its label are hidden.
    gui::ScriptedHost single;
    // Nested inside the first scope: this host answers until the test ends, and its scope is
    // closed first.
    gui::ScopedHost scopedSingle(single);
    single.OnDialog<CDateDlg>([&](CDateDlg& d) {
        EXPECT_FALSE(d.IsItemShown(CDateDlg::kDateTo));
        EXPECT_FALSE(d.IsItemShown(CDateDlg::kLabelTo));
        EXPECT_EQ(d.ItemText(CDateDlg::kLabelFrom), "UNESI DATUM:");
        d.PressButton(gui::IDCANCEL);
    });
    // range keeps its default here, and that is what hides the second field.
    CDateDlg one;
    EXPECT_EQ(one.DoModal(), 0);
}

}  // namespace
