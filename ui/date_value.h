#pragma once
// A date and time of day with a validity status, as the date and time fields compare and check
// them: years 100 to 9999, real calendar days, hours 0-23, minutes and seconds 0-59. A time of day
// alone is carried on the day 30.12.1899.

#include <functional>

struct DateTimeValue {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool valid = false;

    static DateTimeValue Make(int y, int mo, int d, int h = 0, int mi = 0, int s = 0);
    static DateTimeValue TimeOfDay(int h, int mi, int s) { return Make(1899, 12, 30, h, mi, s); }

    long long Key() const;
    friend bool operator<(const DateTimeValue& a, const DateTimeValue& b) { return a.Key() < b.Key(); }
    friend bool operator>(const DateTimeValue& a, const DateTimeValue& b) { return b < a; }
    friend bool operator<=(const DateTimeValue& a, const DateTimeValue& b) { return !(b < a); }
    friend bool operator==(const DateTimeValue& a, const DateTimeValue& b) {
        return a.valid == b.valid && a.Key() == b.Key();
    }
};

// The current local date and time; tests put a fixed clock in place.
DateTimeValue CurrentDateTime();
void SetDateTimeSource(std::function<DateTimeValue()> source);
std::function<DateTimeValue()> DateTimeSource();
