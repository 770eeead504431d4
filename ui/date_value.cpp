/*
 * Checks, orders and supplies date and time values. Make keeps numbers that are out of range and
 * only marks the value invalid.
 */
#include "ui/date_value.h"

#include <QDateTime>

#include "common/dates.h"

DateTimeValue DateTimeValue::Make(int y, int mo, int d, int h, int mi, int s) {
    DateTimeValue v{y, mo, d, h, mi, s, false};
    v.valid = y >= 100 && y <= 9999 && mo >= 1 && mo <= 12 && d >= 1 && d <= DaysInMonth(y, mo) && h >= 0 &&
              h <= 23 && mi >= 0 && mi <= 59 && s >= 0 && s <= 59;
    return v;
}

long long DateTimeValue::Key() const {
    return ((((static_cast<long long>(year) * 100 + month) * 100 + day) * 100 + hour) * 100 + minute) * 100 +
           second;
}

namespace {
// Created at the first call, so it is ready even during static initialisation. While empty, the
// system clock is used.
std::function<DateTimeValue()>& Source() {
    static std::function<DateTimeValue()> source;
    return source;
}
}  // namespace

DateTimeValue CurrentDateTime() {
    if (Source()) {
        return Source()();
    }
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return DateTimeValue::Make(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
}

void SetDateTimeSource(std::function<DateTimeValue()> source) { Source() = std::move(source); }
std::function<DateTimeValue()> DateTimeSource() { return Source(); }
