/*
 * Reads day-first date and time texts into numbers and builds comparisons, conversions and day
 * arithmetic on them. Texts pass through FieldScanner into a Fields record that starts at zero, so
 * unreadable or null input yields zeros instead of an error. The comparisons use those raw numbers
 * without checking that the day exists; OleDate::Make does that check and records it in valid.
 * Adding days therefore parses, calls Make, goes through a day count in AddDays and calls Make
 * again.
 */
#include "common/dates.h"

#include <cstdio>
#include <cstring>
#include <tuple>

#include "common/number.h"
#include "common/text.h"

namespace {

// Reads texts the way the "%02d.%02d.%04d %02d:%02d:%02d" scan formats do: each number skips
// leading white space and takes at most its width of characters (a sign included); a literal must
// match exactly. After the first failure nothing more is read.
class FieldScanner {
public:
    explicit FieldScanner(const char* text) : p_(text != nullptr ? text : "") {}

    // A number ends at its width or at the first character that is no digit, so "5.3.2024" reads
    // like "05.03.2024". On failure out keeps what the caller put there. The widths used here are
    // at most 4, so value cannot overflow.
    FieldScanner& Number(int width, int32_t& out) {
        if (failed_) {
            return *this;
        }
        while (IsSpace(*p_)) {
            ++p_;
        }
        const char* q = p_;
        int used = 0;
        bool negative = false;
        // The sign uses up width: with width 2, "-12" reads as -1 and leaves "2" for the next
        // step.
        if ((*q == '-' || *q == '+') && used < width) {
            negative = *q == '-';
            ++q;
            ++used;
        }
        int32_t value = 0;
        int digits = 0;
        while (used < width && *q >= '0' && *q <= '9') {
            value = value * 10 + (*q - '0');
            ++q;
            ++used;
            ++digits;
        }
        if (digits == 0) {
            failed_ = true;
            return *this;
        }
        out = negative ? -value : value;
        p_ = q;
        return *this;
    }

    FieldScanner& Literal(char c) {
        if (!failed_) {
            if (*p_ == c) {
                ++p_;
            } else {
                failed_ = true;
            }
        }
        return *this;
    }

    // Accepts no white space at all as well, and stops at the terminator.
    FieldScanner& Spaces() {
        while (!failed_ && IsSpace(*p_)) {
            ++p_;
        }
        return *this;
    }

private:
    static bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

    const char* p_;
    bool failed_ = false;
};

struct Fields {
    int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// Returns the scanner it was given, so ParseDateTime can go on with the time; a date that failed
// also keeps the time from being read.
FieldScanner& ScanDate(FieldScanner& s, Fields& f) {
    return s.Number(2, f.day).Literal('.').Number(2, f.month).Literal('.').Number(4, f.year);
}

FieldScanner& ScanTime(FieldScanner& s, Fields& f) {
    return s.Number(2, f.hour).Literal(':').Number(2, f.minute).Literal(':').Number(2, f.second);
}

Fields ParseDate(const char* text) {
    Fields f;
    FieldScanner s(text);
    ScanDate(s, f);
    return f;
}

Fields ParseDateTime(const char* text) {
    Fields f;
    FieldScanner s(text);
    ScanTime(ScanDate(s, f).Spaces(), f);
    return f;
}

// Days since 1 January 1970 of a proleptic Gregorian date, and back.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // January and February count as the end of the previous year. A year then starts in March with
    // the leap day as its last day, and one formula covers the month lengths.
    y -= m <= 2;
    // Rounds down for negative years too, which keeps yoe within 0..399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era is 400 years or 146097 days. For 1 March 2000, era is 5 and doe is 0, so the result
    // is 5 * 146097 - 719468 = 11017.
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int32_t& year, int32_t& month, int32_t& day) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes the leap days out of doe before dividing by 365. For day 0, era is 4 and doe 135080;
    // yoe becomes 369, doy 306 and mp 10, which is 1 January of 369 + 1600 + 1 = 1970.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int32_t>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int32_t>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int32_t>(yoe + era * 400 + (month <= 2));
}

bool LocalNow(struct tm& out) {
    time_t now = time(nullptr);
    return localtime_r(&now, &out) != nullptr;
}

}  // namespace

// Orders dates without being a count of days. A year must weigh more than any month * 31 + day
// (at most 403), else the last days of December would sort after the next New Year.
int32_t DayNumber(const char* text) {
    // 31.12.2023 gives 752959 and 01.01.2024 gives 752960, but 30.04 to 01.05 is a step of 2, so a
    // difference is no number of days.
    Fields f = ParseDate(text);
    return f.year * 372 + f.month * 31 + f.day;
}

OleDate OleDate::Make(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                      int32_t second) {
    OleDate d;
    d.year = year;
    d.month = month;
    d.day = day;
    d.hour = hour;
    d.minute = minute;
    d.second = second;
    // The fields are kept even when this is false. The month is tested before DaysInMonth is
    // asked; 29.02.2023 fails because that month has 28 days.
    d.valid = year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
              day <= DaysInMonth(year, month) && hour >= 0 && hour <= 23 && minute >= 0 &&
              minute <= 59 && second >= 0 && second <= 59;
    return d;
}

OleDate OleDate::AddDays(int32_t days) const {
    if (!valid) {
        return *this;
    }
    int32_t y = 0, m = 0, d = 0;
    // The sum is made in 64 bits, so no value of days overflows it, and Make marks a year that
    // leaves the range. 28.02.2024 plus 2 gives 01.03.2024.
    CivilFromDays(DaysFromCivil(year, month, day) + days, y, m, d);
    return Make(y, m, d, hour, minute, second);
}

bool IsLeapYear(int32_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int32_t DaysInMonth(int32_t year, int32_t month) {
    static constexpr int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) {
        return 0;
    }
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

int32_t CurrentYear(int32_t* outYear) {
    struct tm now {};
    // tm_year counts from 1900; a failed clock conversion gives year 0.
    int32_t year = LocalNow(now) ? now.tm_year + 1900 : 0;
    if (outYear != nullptr) {
        *outYear = year;
    }
    return year;
}

std::string LocalTimeText() {
    struct tm now {};
    LocalNow(now);
    return StrPrintf("%02d:%02d:%02d", now.tm_hour, now.tm_min, now.tm_sec);
}

int32_t DateToInt(const char* dateText) {
    Fields f = ParseDate(dateText);
    return f.year * 10000 + f.month * 100 + f.day;
}

std::string IntToDate(int32_t value) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", value);
    // The digit test catches what the length lets through: -1234567 also has 8 characters. Whether
    // the month and day exist is not checked.
    if (std::strlen(digits) != 8 || std::strspn(digits, "0123456789") != 8) {
        return "Error";
    }
    std::string text;
    text.append(digits + 6, 2).append(1, '.').append(digits + 4, 2).append(1, '.').append(digits, 4);
    return text;
}

char* IntToDate(int32_t value, char* dest, size_t capacity) {
    return StrCopyBounded(dest, capacity, IntToDate(value));
}

int DateCompare(const char* a, const char* b) {
    Fields x = ParseDate(a);
    Fields y = ParseDate(b);
    // The tuples compare field by field, so the month matters when the years are equal and the day
    // when the months are equal too.
    auto order = std::tie(x.year, x.month, x.day) <=> std::tie(y.year, y.month, y.day);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

int DateYearBefore(const char* dateText, int32_t year) {
    return ParseDate(dateText).year < year ? 1 : 0;
}

std::string DateIfYearFrom(const char* dateText, int32_t year) {
    // An unreadable or null text has year 0 and so gives the blanks for any positive year.
    if (ParseDate(dateText).year >= year) {
        return dateText != nullptr ? dateText : "";
    }
    return std::string(15, ' ');
}

int DateIsAfter(const char* first, const char* second) {
    return DayNumber(second) > DayNumber(first) ? 1 : 0;
}

int DateAfterCheck(const char* a, int32_t dayValue, const char* b) {
    // The arguments are swapped because DateIsAfter asks whether its second text is the later one.
    return DateIsAfter(b, a) && dayValue > 6 ? 1 : 0;
}

int DateRangeClip(char* date, size_t capacity, const char* from, const char* to, int takeTo) {
    const int32_t d = DayNumber(date);
    // An unreadable to counts as 0, so any date with a positive number is cleared. With takeTo the
    // from text is not looked at.
    if (d > DayNumber(to) || (!takeTo && d <= DayNumber(from))) {
        StrCopyBounded(date, capacity, "");
        return 0;
    }
    if (takeTo) {
        StrCopyBounded(date, capacity, to != nullptr ? to : "");
    }
    return 1;
}

time_t DateTimeTextToTime(const char* dateTimeText) {
    Fields f = ParseDateTime(dateTimeText);
    struct tm t {};
    t.tm_year = f.year - 1900;
    t.tm_mon = f.month - 1;
    t.tm_mday = f.day;
    t.tm_hour = f.hour;
    t.tm_min = f.minute;
    t.tm_sec = f.second;
    // The text is wall-clock time: let the C library decide whether summer time applies, so that a
    // summer date does not move by an hour.
    t.tm_isdst = -1;
    // mktime carries fields that are out of range instead of rejecting them: 31.04 becomes 1 May,
    // where DateTimeTextToOle gives an invalid value.
    return mktime(&t);
}

int32_t DateTimeTextPart(const char* dateTimeText, int32_t part) {
    Fields f = ParseDateTime(dateTimeText);
    switch (part) {
        case 1: return f.year;
        case 2: return f.month;
        case 3: return f.day;
        case 4: return f.hour;
        case 5: return f.minute;
        case 6: return f.second;
        default: return 0;
    }
}

OleDate DateTimeTextToOle(const char* dateTimeText) {
    Fields f = ParseDateTime(dateTimeText);
    return OleDate::Make(f.year, f.month, f.day, f.hour, f.minute, f.second);
}

OleDate TimeTextToOle(const char* timeText) {
    Fields f;
    FieldScanner s(timeText);
    ScanTime(s, f);
    // The fixed date is a real one, so valid depends on the time alone; an empty text gives
    // midnight.
    return OleDate::Make(1900, 1, 1, f.hour, f.minute, f.second);
}

// An invalid value prints its parts as -1, so the text begins with "-" as callers expect.
std::string OleToDateText(const OleDate& date) {
    return date.valid ? StrPrintf("%02d.%02d.%04d", date.day, date.month, date.year)
                      : StrPrintf("%02d.%02d.%04d", -1, -1, -1);
}

char* OleToDateText(const OleDate& date, char* dest, size_t capacity) {
    return StrCopyBounded(dest, capacity, OleToDateText(date));
}

std::string OleToTimeText(const OleDate& date) {
    return date.valid ? StrPrintf("%02d:%02d:%02d", date.hour, date.minute, date.second)
                      : StrPrintf("%02d:%02d:%02d", -1, -1, -1);
}

char* OleToTimeText(const OleDate& date, char* dest, size_t capacity) {
    return StrCopyBounded(dest, capacity, OleToTimeText(date));
}

std::string AddDaysToDate(const char* dateText, int32_t days) {
    // An unreadable date becomes invalid in Make, passes AddDays unchanged and prints as
    // "-1.-1.-001".
    return OleToDateText(DateTimeTextToOle(dateText).AddDays(days));
}

char* AddDaysToDate(const char* dateText, int32_t days, char* dest, size_t capacity) {
    return StrCopyBounded(dest, capacity, AddDaysToDate(dateText, days));
}
