#include "ui/date_behavior.h"

#include <gtest/gtest.h>

#include "ui/tests/fake_edit.h"

namespace {

// Both before and after carry the caret and selection marks, so a row checks the caret's place as
// well as the text.
struct DateCase {
    const char* name;
    const char16_t* before;
    const char16_t* keys;
    const char16_t* after;
};

class DateBehaviorTest : public ::testing::Test {
protected:
    // Today is 15 June 2004 for the whole test, and the expected values that fall back to the
    // current date or year depend on it.
    FixedClock clock{DateTimeValue::Make(2004, 6, 15, 10, 20, 30)};
};

class MonthFirstDateTest : public DateBehaviorTest {
protected:
    // In place before the test body creates its edit, so the edit sees the month-first order from
    // the start.
    gui::ScopedLocale locale{MonthFirstLocale()};
};

TEST_F(MonthFirstDateTest, Keystrokes) {
    // A key is judged by the dates it could still lead to. 0229 passes while the year is open, but
    // 2003 has no 29 February, so completing that year gives 02/28/2003. In 12/31/99|19 a typed 9
    // would make the year 9999, above the maximum 9998, so the last digit becomes 0 and is
    // selected for the next key. An 8 after the year's 1 is refused because 18xx lies below 1900.
    // Up and Down stop at the limits instead of wrapping round.
    const DateCase cases[] = {
        {"separators written by the resend", u"|", u"12312004", u"12/31/2004|"},
        {"leading zero of the month", u"|", u"5", u"05|"},
        {"leading zero before the separator", u"|", u"5/", u"05/|"},
        {"month above 12 refused", u"1|", u"3", u"1|"},
        {"day 3x of February refused", u"02/|15/2003", u"3", u"02/|15/2003"},
        {"day 29 of February 2003 refused", u"02/|15/2003", u"29", u"02/2|5/2003"},
        {"29 February allowed while the year is open", u"|", u"0229", u"02/29|"},
        {"29 February adjusted once the year is 2003", u"|", u"02292003", u"02/28/2003|"},
        {"month overwrite adjusts the day", u"|01/31/2004", u"04", u"04/[30]/2004"},
        {"impossible year digits replaced and selected", u"12/31/99|19", u"9", u"12/31/999[0]"},
        {"year 1 needs 9 next", u"12/31/|", u"18", u"12/31/1|"},
        {"last digit at most 8 after 999", u"12/31/999|", u"9", u"12/31/999|"},
        {"letters refused", u"|", u"a", u"|"},
        {"nothing beyond the year", u"12/31/2004|", u"1", u"12/31/2004|"},
        {"backspace inside only moves the caret", u"12/3|1/2004", u"\b", u"12/|31/2004"},
        {"backspace at the end deletes", u"12/31/2004|", u"\b", u"12/31/200|"},
        {"delete inside does nothing", u"12/|31/2004", u"\uE000", u"12/|31/2004"},
        {"delete with the whole text selected", u"[12/31/2004]", u"\uE000", u"|"},
        {"up on the year 9998", u"12/31/99|98", u"\uE001", u"12/31/99|98"},
        {"down on the year 1900", u"01/01/19|00", u"\uE002", u"01/01/19|00"},
        {"up on month 12", u"1|2/01/2004", u"\uE001", u"1|2/01/2004"},
        {"up on the month", u"1|1/30/2004", u"\uE001", u"1|2/30/2004"},
        {"down on the day", u"01/3|1/2004", u"\uE002", u"01/3|0/2004"},
        {"up on the month adjusts the day", u"0|1/31/2004", u"\uE001", u"0|2/29/2004"},
    };
    for (const DateCase& c : cases) {
        // A fresh edit for each row keeps one row's text and caret out of the next.
        Edit<CDateBehavior> edit;
        edit.Put(c.before);
        edit.Type(c.keys);
        EXPECT_EQ(edit.Marked().toStdString(), QString::fromUtf16(c.after).toStdString()) << c.name;
    }
}

TEST_F(MonthFirstDateTest, ReadOnlyIgnoresTypingAndKeys) {
    Edit<CDateBehavior> edit;
    edit.readOnly = true;
    // Put still places text in a read-only edit; only the typing that follows is ignored.
    edit.Put(u"12/3|1/2004");
    edit.Type(u"5\b\uE001\uE002\uE000");
    EXPECT_EQ(edit.Marked().toStdString(), "12/3|1/2004");
}

TEST_F(MonthFirstDateTest, CorrectionAndSetters) {
    Edit<CDateBehavior> edit;
    struct Case {
        const char* text;
        const char* shown;
    };
    // Parts that are too large are cut to the nearest possible value: day 30 of February 2003
    // becomes 28 and month 13 becomes 12. A missing year is taken from the clock.
    const Case cases[] = {
        {"", ""},
        {"12/31/2004", "12/31/2004"},
        {"x", "06/15/2004"},         // nothing readable: today
        {"02/30/2003", "02/28/2003"},
        {"13/01/2004", "12/01/2004"},
        {"05/12/1850", "05/12/2004"},  // a year below the range: the current year
        {"05/12", "05/12/2004"},
    };
    for (const Case& c : cases) {
        edit.SetText(c.text);
        EXPECT_EQ(edit.GetText(), c.shown) << c.text;
        // Setting the corrected text again must change nothing, or a value would drift each time
        // it is stored and shown.
        edit.SetText(edit.GetText());
        EXPECT_EQ(edit.GetText(), c.shown) << "again " << c.text;
    }
    // SetDateText reads the day first even under the month-first locale, and an empty text gives
    // today rather than an empty field.
    edit.SetDateText("15.07.2004 00:00:00");
    EXPECT_EQ(edit.GetText(), "07/15/2004");
    edit.SetDateText("");
    EXPECT_EQ(edit.GetText(), "06/15/2004");
    // Narrowing the range pulls the present date into it: 06/15/2004 keeps its month and day and
    // only the year moves to 2005.
    edit.SetRange(DateTimeValue::Make(2005, 1, 1), DateTimeValue::Make(2005, 12, 31));
    EXPECT_EQ(edit.GetText(), "06/15/2005");
    EXPECT_TRUE(edit.GetDate() == DateTimeValue::Make(2005, 6, 15));
}

TEST_F(DateBehaviorTest, CroatianOrderAndMessage) {
    Edit<CDateBehavior> edit;
    EXPECT_TRUE(edit.IsDayFirst());
    edit.Put(u"|");
    edit.Type(u"31122004");
    EXPECT_EQ(edit.GetText(), "31.12.2004");
    edit.SetDateText("15.07.2004 00:00:00");
    EXPECT_EQ(edit.GetText(), "15.07.2004");
    edit.Put(u"|31.01.2004");
    edit.Type(u"\uE000");
    // The 2 overwrites the 1 and makes the month February. In 2004 that month has 29 days, so 31
    // becomes 29 and is left selected.
    edit.Put(u"31.0|1.2004");
    edit.Type(u"2");
    EXPECT_EQ(edit.Marked().toStdString(), "[29].02.2004");  // the day follows the new month
    edit.ShowErrorMessage();
    ASSERT_EQ(edit.messages.size(), 1u);
    EXPECT_EQ(edit.messages[0].toStdString(), "Please specify a date between 01.01.1900 and 31.12.9998.");
}

TEST_F(DateBehaviorTest, LeavingTheField) {
    struct Case {
        const char* name;
        unsigned flags;
        const char* text;
        const char* shown;
        std::vector<std::string> log;
    };
    using B = CDateBehavior;
    const std::string message = "message:Please specify a date between 01.01.1900 and 31.12.9998.";
    // The two-digit year makes 31.12.20 invalid, and fixing it takes the clock's year. Beep, fix,
    // message and focus happen in that order whatever the flags are, and a message appears only
    // together with the refocus option. Filling an empty field sets a blank first and then the
    // date, hence two set entries.
    const Case cases[] = {
        {"beep only keeps the text", B::LeaveBeepInvalid, "31.12.20", "31.12.20", {"beep"}},
        {"no options", 0, "31.12.20", "31.12.20", {}},
        {"valid date", B::LeaveBeepInvalid, "31.12.2004", "31.12.2004", {}},
        {"fix", B::LeaveFixInvalid, "31.12.20", "31.12.2004", {"set:31.12.2004"}},
        {"message needs refocus", B::LeaveMessageInvalid, "31.12.20", "31.12.20", {}},
        {"every option in order",
         B::LeaveBeepInvalid | B::LeaveFixInvalid | B::LeaveMessageInvalid | B::LeaveRefocusInvalid,
         "31.12.20",
         "31.12.2004",
         {"beep", "set:31.12.2004", message, "focus"}},
        {"empty filled with today", B::LeaveFixEmpty | B::LeaveBeepEmpty, "", "15.06.2004",
         {"beep", "set: ", "set:15.06.2004"}},
        {"empty refocused with message", B::LeaveRefocusEmpty | B::LeaveMessageEmpty, "", "", {message, "focus"}},
    };
    for (const Case& c : cases) {
        Edit<CDateBehavior> edit;
        edit.ModifyFlags(c.flags, 0);
        edit.Put(QString::fromUtf8(c.text));
        // Cleared after Put so that the log holds only what leaving the field causes.
        edit.log.clear();
        edit.Leave();
        EXPECT_EQ(edit.GetText(), c.shown) << c.name;
        EXPECT_EQ(edit.log, c.log) << c.name;
    }
}

TEST_F(DateBehaviorTest, NarrowRangeBoundsTheDigits) {
    Edit<CDateBehavior> edit;
    edit.SetRange(DateTimeValue::Make(2004, 3, 15), DateTimeValue::Make(2004, 5, 10));
    // With the month still open it counts as March, whose days start at the 15th.
    const DateCase cases[] = {
        {"day below the minimum's", u"|", u"0", u"|"},
        {"day in range", u"|", u"22", u"22|"},
        {"month before the range", u"22.|", u"02", u"22.0|"},
        {"month in range", u"22.|", u"04", u"22.04|"},
        {"up on the maximum day", u"|10.05.2004", u"\uE001", u"|10.05.2004"},
        {"down on the minimum day", u"|15.03.2004", u"\uE002", u"|15.03.2004"},
        {"down on the minimum month", u"15.0|4.2004", u"\uE002\uE002", u"15.0|3.2004"},
    };
    // One edit serves all the rows because they share the narrowed range; Put replaces the text
    // and caret of the row before.
    for (const DateCase& c : cases) {
        edit.Put(c.before);
        edit.Type(c.keys);
        EXPECT_EQ(edit.Marked().toStdString(), QString::fromUtf16(c.after).toStdString()) << c.name;
    }
}

}  // namespace
