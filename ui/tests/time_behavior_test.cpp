/*
 * Drives the time and the date-and-time behaviours through a fake edit control and compares the
 * resulting text, caret and selection. Most keystroke checks are tables run by RunCases: a marked
 * text is put in, keys are typed, and the marked result is compared, with | for the caret and [ ]
 * for a selection. The remaining tests set text directly and look at correction, range, messages
 * and beeps. A fixed clock in the shared fixture makes the corrections that fall back to the
 * current time predictable.
 */
#include "ui/time_behavior.h"

#include <gtest/gtest.h>

#include "ui/date_time_behavior.h"
#include "ui/tests/fake_edit.h"

namespace {

struct TimeCase {
    const char* name;
    const char16_t* before;
    const char16_t* keys;
    const char16_t* after;
};

// One edit serves the whole table, so Put must set both text and caret afresh; flags and readOnly
// carry over from case to case.
template <class E>
void RunCases(E& edit, std::initializer_list<TimeCase> cases) {
    for (const TimeCase& c : cases) {
        edit.Put(c.before);
        edit.Type(c.keys);
        // Both sides become UTF-8 strings so that a failure prints readable text, and the case
        // name tells which row failed.
        EXPECT_EQ(edit.Marked().toStdString(), QString::fromUtf16(c.after).toStdString()) << c.name;
    }
}

class TimeBehaviorTest : public ::testing::Test {
protected:
    // Being a fixture member, the clock is in place before a test body creates its edit. Its
    // 10:20:30 on 15 June 2004 is where the 10:20 and 15.06.2004 in the expected texts come from.
    FixedClock clock{DateTimeValue::Make(2004, 6, 15, 10, 20, 30)};
};

TEST_F(TimeBehaviorTest, TwentyFourHourKeystrokes) {
    Edit<CTimeBehavior> edit;
    // With 2 typed over the 1 of 14:30 the hour would read 24, so the units digit becomes 0 and
    // stays selected for the next key. Stepping stops at 23 and at minutes 59 and 00 instead of
    // wrapping or carrying.
    RunCases(edit, {
                       {"9 becomes 09, the separator is resent", u"|", u"930", u"09:30|"},
                       {"full time", u"|", u"2359", u"23:59|"},
                       {"hour 24 refused", u"2|", u"4", u"2|"},
                       {"minute 6x refused", u"12:|", u"6", u"12:|"},
                       {"separator after one digit", u"7|", u":", u"07:|"},
                       {"overwrite making the hour too big", u"|14:30", u"2", u"2[0]:30"},
                       {"letters refused", u"|", u"xA", u"|"},
                       {"up on the hour", u"1|4:30", u"\uE001", u"1|5:30"},
                       {"up on 23", u"2|3:30", u"\uE001", u"2|3:30"},
                       {"up on minute 59", u"10:5|9", u"\uE001", u"10:5|9"},
                       {"down on minute 0", u"10:0|0", u"\uE002", u"10:0|0"},
                       {"backspace inside moves the caret", u"10:3|0", u"\b", u"10:|30"},
                       {"delete inside does nothing", u"1|0:30", u"\uE000", u"1|0:30"},
                   });
    // Set after the table, since the flag stays on; a digit and both arrow keys must then leave
    // the text alone.
    edit.readOnly = true;
    RunCases(edit, {{"read-only", u"1|0:30", u"5\uE001\uE002", u"1|0:30"}});
}

TEST_F(TimeBehaviorTest, TwelveHourKeystrokes) {
    // Must come before the edit, because the CTimeBehavior constructor reads the separator, the
    // clock mode and the symbols from the locale just once.
    const gui::ScopedLocale locale(MonthFirstLocale());
    Edit<CTimeBehavior> edit;
    ASSERT_FALSE(edit.IsTwentyFourHour());
    // Hours run in clock order here: 12 AM, 1 AM, up to 11 AM, 12 PM, then on to 11 PM. Both ends
    // stop, so 11 PM does not wrap round to 12 AM.
    RunCases(edit, {
                       {"AM written once the minutes are complete", u"|", u"1030", u"10:30| AM"},
                       {"P behind the minutes", u"|", u"1030P", u"10:30 P|M"},
                       {"hour 00 cannot be typed", u"0|", u"0", u"0|"},
                       {"after 1 only 0 to 2", u"1|", u"3", u"1|"},
                       {"7 becomes 07", u"|", u"7", u"07|"},
                       {"A on the symbol", u"10:30 |PM", u"a", u"10:30 A|M"},
                       {"M steps over the symbol's letter", u"10:30 A|M", u"m", u"10:30 AM|"},
                       {"up on 11 AM gives 12 PM", u"1|1:00 AM", u"\uE001", u"1|2:00 PM"},
                       {"up on 11 PM does nothing", u"1|1:00 PM", u"\uE001", u"1|1:00 PM"},
                       {"up on 12 AM gives 1 AM", u"1|2:00 AM", u"\uE001", u"0|1:00 AM"},
                       {"down on 12 PM gives 11 AM", u"1|2:00 PM", u"\uE002", u"1|1:00 AM"},
                       {"down on 1 AM gives 12 AM", u"0|1:00 AM", u"\uE002", u"1|2:00 AM"},
                       {"down on 12 AM does nothing", u"1|2:00 AM", u"\uE002", u"1|2:00 AM"},
                       {"up on the symbol toggles", u"10:00 |AM", u"\uE001", u"10:00 |PM"},
                       {"down on the symbol toggles", u"10:00 P|M", u"\uE002", u"10:00 A|M"},
                   });
}

TEST_F(TimeBehaviorTest, CorrectionRangeAndMessage) {
    Edit<CTimeBehavior> edit;
    struct Case {
        const char* text;
        const char* shown;
    };
    // "1" is too short for any field, so the clock's time is shown. Otherwise fields are repaired
    // one by one: hour 25 is clamped to 23, "12:3" lacks a two-digit minute and gets 00, and
    // "7:45" is one character short, so its minute is lost too.
    const Case cases[] = {
        {"", ""}, {"1", "10:20"}, {"12:30", "12:30"}, {"25:30", "23:30"}, {"12:3", "12:00"}, {"7:45", "07:00"},
    };
    for (const Case& c : cases) {
        edit.SetText(c.text);
        EXPECT_EQ(edit.GetText(), c.shown) << c.text;
    }
    edit.ShowErrorMessage();
    ASSERT_EQ(edit.messages.size(), 1u);
    EXPECT_EQ(edit.messages[0].toStdString(), "Please specify a time between 00:00 and 23:59.");

    edit.SetRange(DateTimeValue::TimeOfDay(8, 0, 0), DateTimeValue::TimeOfDay(16, 0, 0));
    // The first argument holds the flags to add, the second those to remove. With both set,
    // leaving an invalid field corrects it to the nearer bound and beeps once, hence two beeps for
    // 17:30 and 07:59 and no third for 12:00.
    edit.ModifyFlags(CTimeBehavior::LeaveFixInvalid | CTimeBehavior::LeaveBeepInvalid, 0);
    edit.SetText("17:30");
    edit.Leave();
    EXPECT_EQ(edit.GetText(), "16:00");
    edit.SetText("07:59");
    edit.Leave();
    EXPECT_EQ(edit.GetText(), "08:00");
    EXPECT_EQ(edit.beeps, 2);
    edit.SetText("12:00");
    edit.Leave();
    EXPECT_EQ(edit.beeps, 2);
}

TEST_F(TimeBehaviorTest, SecondsAndTheTwelveHourClockInText) {
    const gui::ScopedLocale locale(MonthFirstLocale());
    Edit<CTimeBehavior> edit;
    edit.SetSecondsShown(true);
    edit.SetTime(13, 5, 9);
    EXPECT_EQ(edit.GetText(), "01:05:09 PM");
    EXPECT_TRUE(edit.GetTime() == DateTimeValue::TimeOfDay(13, 5, 9));
    edit.Put(u"|");
    // With seconds shown, complete minutes do not bring in the AM symbol yet; it waits for the
    // last digit of the seconds.
    edit.Type(u"0930");
    EXPECT_EQ(edit.Marked().toStdString(), "09:30|");
    // The 4 is typed where the separator belongs, so the separator is written first and the 4 is
    // sent again behind it.
    edit.Type(u"45");
    EXPECT_EQ(edit.Marked().toStdString(), "09:30:45| AM");
    edit.SetTwentyFourHour(true);
    EXPECT_EQ(edit.GetText(), "09:30:45");
}

class DateTimeBehaviorTest : public TimeBehaviorTest {};

TEST_F(DateTimeBehaviorTest, Keystrokes) {
    Edit<CDateTimeBehavior> edit;
    // Position 10 is the end of the date. A digit typed there starts the hour behind a blank,
    // while the arrow keys still step the year.
    RunCases(edit, {
                       {"1 on position 10 goes to the hour", u"31.12.2004|", u"1", u"31.12.2004 1|"},
                       {"9 on position 10 becomes 09", u"31.12.2004|", u"9", u"31.12.2004 09|"},
                       {"blank on position 10", u"31.12.2004|", u" ", u"31.12.2004 |"},
                       {"whole date and time", u"|", u"311220041530", u"31.12.2004 15:30|"},
                       {"up on position 10 steps the year", u"31.12.2004| 10:30", u"\uE001", u"31.12.2005| 10:30"},
                       {"up in the hour steps the hour", u"31.12.2004 1|0:30", u"\uE001", u"31.12.2004 1|1:30"},
                       {"down in the minute", u"31.12.2004 10:3|0", u"\uE002", u"31.12.2004 10:2|9"},
                   });
}

TEST_F(DateTimeBehaviorTest, TwelveHourMeridiemFromTheDate) {
    const gui::ScopedLocale locale(MonthFirstLocale());
    Edit<CDateTimeBehavior> edit;
    // The caret stands in the date, yet p switches the symbol at the far end, and the caret stays
    // where it was.
    edit.Put(u"|12/31/2004 10:30 AM");
    edit.Type(u"p");
    EXPECT_EQ(edit.Marked().toStdString(), "|12/31/2004 10:30 PM");
}

TEST_F(DateTimeBehaviorTest, CorrectionMessageAndNarrowing) {
    Edit<CDateTimeBehavior> edit;
    edit.SetText("x");
    EXPECT_EQ(edit.GetText(), "15.06.2004 10:20");
    // A readable date is kept and just the missing time is taken from the clock.
    edit.SetText("31.12.2004");
    EXPECT_EQ(edit.GetText(), "31.12.2004 10:20");
    edit.SetText("");
    EXPECT_EQ(edit.GetText(), "");
    edit.ShowErrorMessage();
    ASSERT_EQ(edit.messages.size(), 1u);
    EXPECT_EQ(edit.messages[0].toStdString(),
              "Please specify a date and time between 01.01.1900 00:00 and 31.12.9998 23:59.");

    edit.SetDateTime(2004, 12, 31, 23, 59, 0);
    edit.SetRange(DateTimeValue::Make(2004, 1, 1, 8, 0, 0), DateTimeValue::Make(2004, 12, 31, 16, 0, 0));
    EXPECT_FALSE(edit.IsValid());  // the last day ends at 16:00
    // The range runs from one moment to another and is not a daily window: 23:59 is fine on 30
    // December although the upper bound's time is 16:00.
    edit.SetDateTime(2004, 12, 30, 23, 59, 0);
    EXPECT_TRUE(edit.IsValid());

    edit.ModifyFlags(CDateTimeBehavior::TimeOnly, 0);
    edit.SetText("");
    edit.Put(u"|");
    edit.Type(u"930");
    EXPECT_EQ(edit.Marked().toStdString(), "09:30|");
    EXPECT_TRUE(edit.IsValid());  // judged as a time alone
    EXPECT_TRUE(edit.GetDateTime() == DateTimeValue::TimeOfDay(9, 30, 0));

    // TimeOnly is removed in the same call that adds DateOnly.
    edit.ModifyFlags(CDateTimeBehavior::DateOnly, CDateTimeBehavior::TimeOnly);
    edit.SetDateTime(2004, 7, 15, 9, 30, 0);
    EXPECT_EQ(edit.GetText(), "15.07.2004");
}

}  // namespace
