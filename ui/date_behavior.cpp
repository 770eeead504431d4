/*
 * Keeps a date in an edit control in one fixed shape and corrects it against minimum_ and maximum_
 * as keys arrive. The text is the only store of the date: it is read again for each decision, year
 * first, then month, then day, because the limits of each depend on the ones before. OnChar asks
 * the digit bounds whether a key fits at the caret, writes it, and lets AdjustDay or
 * AdjustMonthAndDay repair what the change made impossible. DateValidTextOf applies the same
 * derived values to a whole text.
 */
#include "ui/date_behavior.h"

#include <algorithm>
#include <cstring>

#include "common/dates.h"
#include "platform/gui/locale_info.h"

namespace {

constexpr int kMonth = 0;
constexpr int kDay = 1;
constexpr int kYearStart = 6;

QString Four(int value) { return QString::asprintf("%04d", value); }

int Clamp(int value, int low, int high) { return std::max(low, std::min(value, high)); }

// Up to width digits after blanks, as "%0Nd" reads them; false when there is no digit.
bool ReadWidth(const QString& s, qsizetype& pos, int width, int& out) {
    while (pos < s.size() && s[pos].isSpace()) {
        ++pos;
    }
    int value = 0;
    int digits = 0;
    while (digits < width && pos < s.size() && IsDigit(s[pos])) {
        value = value * 10 + (s[pos].unicode() - u'0');
        ++pos;
        ++digits;
    }
    if (digits == 0) {
        return false;
    }
    out = value;
    return true;
}

}  // namespace

CDateBehavior::CDateBehavior(CValidEdit* edit)
    : CEditBehavior(edit),
      minimum_(DateTimeValue::Make(1900, 1, 1)),
      maximum_(DateTimeValue::Make(9998, 12, 31, 23, 59, 59)) {
    const gui::LocaleInfo& locale = gui::UserLocale();
    if (!locale.dateSeparator.isNull()) {
        separator_ = locale.dateSeparator;
    }
    // The first M or D of the pattern decides the order: d.M.yyyy sets DayBeforeMonth, while
    // M/d/yyyy and yyyy-MM-dd stop at M. The year stays last in the text in either case.
    for (QChar c : locale.shortDatePattern) {
        const QChar upper = c.toUpper();
        if (upper == u'M') {
            break;
        }
        if (upper == u'D') {
            flags_ |= DayBeforeMonth;
            break;
        }
    }
}

QString CDateBehavior::FormatDate(int year, int month, int day) const {
    const int first = IsDayFirst() ? day : month;
    const int second = IsDayFirst() ? month : day;
    return TwoDigits(first) + separator_ + TwoDigits(second) + separator_ + QString::asprintf("%4d", year);
}

int CDateBehavior::MonthField(const QString& t) const {
    // A field with only one of its digits typed counts as 0, which AdjustDay and AdjustMonthAndDay
    // take as not entered.
    return t.size() < MonthStart() + 2 ? 0 : ReadLeadingNumber(QStringView(t).mid(MonthStart(), 2));
}

int CDateBehavior::DayField(const QString& t) const {
    return t.size() < DayStart() + 2 ? 0 : ReadLeadingNumber(QStringView(t).mid(DayStart(), 2));
}

int CDateBehavior::YearField(const QString& t) const {
    const QString date = t.left(10);
    const qsizetype last = date.lastIndexOf(separator_);
    return last < 1 ? 0 : ReadLeadingNumber(QStringView(date).mid(last + 1, 4));
}

bool CDateBehavior::YearInRange(const QString& t) const {
    const int year = YearField(t);
    return minimum_.year <= year && year <= maximum_.year;
}

int CDateBehavior::EffectiveYear(const QString& t) const {
    int year = YearField(t);
    // A missing or half-typed year usually lies below the minimum and is replaced by the current
    // year, held within the range: with 1990 to 1995 allowed, an empty year counts as 1995.
    if (year < minimum_.year) {
        year = std::max(CurrentDateTime().year, minimum_.year);
    }
    return std::min(year, maximum_.year);
}

// Only the minimum's own year cuts months off: with 15 March 2020 as minimum, 2020 starts at 3 and
// 2021 at 1.
int CDateBehavior::LowMonth(const QString& t) const {
    return EffectiveYear(t) == minimum_.year ? minimum_.month : 1;
}

int CDateBehavior::HighMonth(const QString& t) const {
    return EffectiveYear(t) == maximum_.year ? maximum_.month : 12;
}

// Clamping turns a month not yet entered into the lowest possible one, so the day limits are not
// computed for month 0.
int CDateBehavior::EffectiveMonth(const QString& t) const { return Clamp(MonthField(t), LowMonth(t), HighMonth(t)); }

int CDateBehavior::LowDay(const QString& t) const {
    return EffectiveYear(t) == minimum_.year && EffectiveMonth(t) == minimum_.month ? minimum_.day : 1;
}

int CDateBehavior::HighDay(const QString& t) const {
    const int year = EffectiveYear(t);
    const int month = EffectiveMonth(t);
    return year == maximum_.year && month == maximum_.month ? maximum_.day : DaysInMonth(year, month);
}

int CDateBehavior::EffectiveDay(const QString& t) const { return Clamp(DayField(t), LowDay(t), HighDay(t)); }

// The smallest digit a place can take, given the text so far. The second digit depends on the
// first one shown: after 1 a month may go on with 0, otherwise it needs at least 1, because there
// is no month 00.
QChar CDateBehavior::LowDigit(const QString& t, int field, int digit) const {
    const int year = EffectiveYear(t);
    if (field == kMonth) {
        const QString low = TwoDigits(minimum_.month);
        if (digit == 0) {
            return year == minimum_.year ? low[0] : QChar(u'0');
        }
        const QChar shown = ShownDigit(t, MonthStart());
        // While the year is outside the range and several years are possible, it may still become
        // another one, so the minimum's month does not bind the second digit. A range within one
        // year binds at once.
        const bool open = !YearInRange(t) && minimum_.year != maximum_.year;
        if (year == minimum_.year && !open) {
            return shown == low[0] ? low[1] : QChar(u'0');
        }
        return shown == u'1' ? QChar(u'0') : QChar(u'1');
    }
    const QString low = TwoDigits(minimum_.day);
    const bool atMinimum = year == minimum_.year && EffectiveMonth(t) == minimum_.month;
    if (digit == 0) {
        return atMinimum ? low[0] : QChar(u'0');
    }
    const QChar shown = ShownDigit(t, DayStart());
    if (atMinimum && shown == low[0]) {
        return low[1];
    }
    return shown == u'0' ? QChar(u'1') : QChar(u'0');
}

// Counterpart of LowDigit. In the maximum's year with October as last month, a first digit 1
// allows only 0 behind it, while 0 allows up to 9.
QChar CDateBehavior::HighDigit(const QString& t, int field, int digit) const {
    const int year = EffectiveYear(t);
    if (field == kMonth) {
        const QString high = TwoDigits(maximum_.month);
        if (digit == 0) {
            return year == maximum_.year ? high[0] : QChar(u'1');
        }
        const QChar shown = ShownDigit(t, MonthStart());
        const bool open = !YearInRange(t) && minimum_.year != maximum_.year;
        if (year == maximum_.year && !open) {
            return shown == high[0] ? high[1] : QChar(u'9');
        }
        return shown == u'1' ? QChar(u'2') : QChar(u'9');
    }
    const int month = EffectiveMonth(t);
    const QString high = TwoDigits(maximum_.day);
    // In day-first order the month is usually not entered yet and counts as the lowest possible
    // one, often January, so 31 can be typed; AdjustDay shortens it once the month is there.
    const QString days = TwoDigits(DaysInMonth(year, month));
    const bool atMaximum = year == maximum_.year && month == maximum_.month;
    if (digit == 0) {
        return atMaximum ? high[0] : days[0];
    }
    const QChar shown = ShownDigit(t, DayStart());
    if (atMaximum && shown == high[0]) {
        return high[1];
    }
    if (shown == u'0' || shown == u'1') {
        return u'9';
    }
    // 29 February stays possible until the year is within the range; then the length of the month
    // decides, so 2023 stops at 8.
    if (shown == u'2' && (month != 2 || !YearInRange(t))) {
        return u'9';
    }
    return days[1];
}

// Compares the digits before place k with the same part of the minimum. With 1985 as minimum, 19
// must go on with at least 8, but 2 may be followed by 0.
QChar CDateBehavior::LowYearDigit(const QString& t, int k) const {
    const QString low = Four(minimum_.year);
    const QString field = t.mid(kYearStart, 4);
    if (k > 0 && ReadLeadingNumber(QStringView(field).left(k)) > low.left(k).toInt()) {
        return u'0';
    }
    return low[k];
}

QChar CDateBehavior::HighYearDigit(const QString& t, int k) const {
    const QString high = Four(maximum_.year);
    const QString field = t.mid(kYearStart, 4);
    if (k > 0 && high.left(k).toInt() > ReadLeadingNumber(QStringView(field).left(k))) {
        return u'9';
    }
    return high[k];
}

bool CDateBehavior::Allowed(const QString& t, int field, int digit, QChar c) const {
    return c >= LowDigit(t, field, digit) && c <= HighDigit(t, field, digit);
}

bool CDateBehavior::AllowedYear(const QString& t, int k, QChar c) const {
    return c >= LowYearDigit(t, k) && c <= HighYearDigit(t, k);
}

// Judges the month together with the year and day in effect; a day not yet entered counts as the
// lowest one possible.
bool CDateBehavior::MonthAcceptable(const QString& t, int month) const {
    return IsValid(DateTimeValue::Make(EffectiveYear(t), month, EffectiveDay(t)), true);
}

bool CDateBehavior::DayAcceptable(const QString& t, int day) const {
    return IsValid(DateTimeValue::Make(EffectiveYear(t), EffectiveMonth(t), day), true);
}

bool CDateBehavior::FieldAcceptable(const QString& t, int field, int value) const {
    return field == kMonth ? MonthAcceptable(t, value) : DayAcceptable(t, value);
}

void CDateBehavior::WriteMonth(int month) {
    {
        // The block ends this saved selection before AdjustDay runs, since that may write the day
        // under one of its own.
        CSavedSelection keep(edit_);
        WriteAt(MonthStart(), TwoDigits(month) + separator_);
    }
    AdjustDay();
}

void CDateBehavior::WriteDay(int day) {
    CSavedSelection keep(edit_);
    WriteAt(DayStart(), TwoDigits(day) + separator_);
}

void CDateBehavior::WriteYear(int year) {
    {
        CSavedSelection keep(edit_);
        WriteAt(kYearStart, QString::asprintf("%4d", year));
    }
    AdjustMonthAndDay();
}

// A day of 0 is not entered yet and is left alone. An impossible day becomes the highest of its
// month, 31 April turning into 30; true means the text was rewritten.
bool CDateBehavior::AdjustDay() {
    const QString t = edit_->GetWindowText();
    const int day = DayField(t);
    if (day > 0 && !DayAcceptable(t, day)) {
        WriteDay(HighDay(t));
        return true;
    }
    return false;
}

// The month comes first because the day's limits depend on it. With 15 March 2020 as minimum,
// 01/20/2020 becomes 03/20/2020. WriteMonth checks the day itself, so AdjustDay is called here
// only when the month stays.
void CDateBehavior::AdjustMonthAndDay() {
    const QString t = edit_->GetWindowText();
    const int month = MonthField(t);
    if (month > 0 && !MonthAcceptable(t, month)) {
        WriteMonth(LowMonth(t));
    } else {
        AdjustDay();
    }
}

void CDateBehavior::TypeFieldFirstDigit(int field, int pos, QChar c) {
    const QString t = edit_->GetWindowText();
    // The first two tests use the text before the key, the last two the text handed to them. The
    // second covers a digit that fits only after a leading 0: 5 cannot start a month but can end
    // 05.
    const TwoDigitField digits{
        [&](QChar d) { return Allowed(t, field, 0, d); },
        [&](QChar d) { return LowDigit(t, field, 0) == u'0' && Allowed(t, field, 1, d); },
        [&](const QString& now) { return FieldAcceptable(now, field, field == kMonth ? MonthField(now) : DayField(now)); },
        [&](const QString& now) { return LowDigit(now, field, 1); },
    };
    if (TypeFirstDigit(pos, c, digits) && field == kMonth) {
        AdjustDay();
    }
}

void CDateBehavior::TypeFieldSecondDigit(int field, int fieldStart, QChar c) {
    const QString t = edit_->GetWindowText();
    const int length = static_cast<int>(t.size());
    const int pos = fieldStart + 1;
    if (Allowed(t, field, 1, c) && CanEnterChar(c)) {
        if (pos < length) {
            WriteAt(pos, QString(c));
            if (field == kMonth && DayField(edit_->GetWindowText()) > 0 && AdjustDay()) {
                edit_->SetSel(DayStart(), DayStart() + 2);
            }
        } else {
            DefaultChar(c);
            // The digit was appended, so a day can be present only in day-first order: 31/0
            // followed by 4 becomes 30/04.
            if (field == kMonth) {
                AdjustDay();
            }
        }
        return;
    }
    // 5 followed by the separator becomes 05 and the separator.
    PadFieldAtSeparator(fieldStart, c, separator_,
                        [&](int value) { return LowDigit(t, field, 0) == u'0' && FieldAcceptable(t, field, value); });
}

void CDateBehavior::OnChar(QChar c) {
    int start = 0;
    int end = 0;
    QString t;
    if (!BeginFixedShapeChar(c, start, end, t)) {
        return;
    }
    const int length = static_cast<int>(t.size());
    const int firstField = IsDayFirst() ? kDay : kMonth;
    const int secondField = IsDayFirst() ? kMonth : kDay;
    // Places 0 and 1 hold the first field, 3 and 4 the second, 6 to 9 the year, 2 and 5 the
    // separators; from 10 on nothing is typed.
    switch (start) {
        case 0:
            TypeFieldFirstDigit(firstField, 0, c);
            break;
        case 1:
            TypeFieldSecondDigit(firstField, 0, c);
            break;
        case 3:
            TypeFieldFirstDigit(secondField, 3, c);
            break;
        case 4:
            TypeFieldSecondDigit(secondField, 3, c);
            break;
        case 2:
        case 5:
            // The last argument tells whether the key could begin the field after the separator.
            // When the text ends behind the first field, a digit that needs a leading 0 counts
            // too, such as 5 for May.
            TypeAtSeparator(start, c, separator_,
                            start == 2 ? Allowed(t, secondField, 0, c) ||
                                             (start == length && LowDigit(t, secondField, 0) == u'0' &&
                                              Allowed(t, secondField, 1, c))
                                       : AllowedYear(t, 0, c));
            break;
        case 6:
        case 7:
        case 8:
        case 9: {
            if (!AllowedYear(t, start - kYearStart, c) || !CanEnterChar(c)) {
                break;
            }
            if (start < length) {
                WriteAt(start, QString(c));
                const QString now = edit_->GetWindowText();
                const int last = std::min(9, static_cast<int>(now.size()) - 1);
                // A changed digit can make the following ones impossible. With 1985 to 2024
                // allowed, typing 1 over the 2 of 2005 leaves 1005; its second digit must be 9, so
                // the rest is refilled with the lowest digits, giving 1985.
                for (int q = start + 1; q <= last; ++q) {
                    if (AllowedYear(now, q - kYearStart, now[q])) {
                        continue;
                    }
                    for (int r = q; r <= last; ++r) {
                        // The text is read again for each place, because the lowest digit depends
                        // on the one just written before it.
                        WriteAt(r, QString(LowYearDigit(edit_->GetWindowText(), r - kYearStart)));
                    }
                    edit_->SetSel(start + 1, 10);
                    break;
                }
            } else {
                DefaultChar(c);
            }
            // A year still outside the range leaves month and day alone. Once it is complete,
            // 02/29 typed before 2023 becomes 02/28.
            if (YearInRange(edit_->GetWindowText())) {
                AdjustDay();
                AdjustMonthAndDay();
            }
            break;
        }
        default:
            break;
    }
}

void CDateBehavior::OnKeyDown(int key) {
    FixedShapeKeyDown(key, [this](int start, const QString& t, bool up) {
        if (kYearStart <= start && start <= 10) {
            const int year = YearField(t);
            // Stepping up needs a year already at or above the minimum, so a missing one stays
            // missing; stepping down also works from above the maximum. Month and day follow the
            // same rule and do not wrap or carry.
            if (up ? minimum_.year <= year && year < maximum_.year : year > minimum_.year) {
                WriteYear(up ? year + 1 : year - 1);
            }
        } else if (MonthStart() <= start && start <= MonthStart() + 2) {
            const int month = MonthField(t);
            if (up ? LowMonth(t) <= month && month < HighMonth(t) : month > LowMonth(t)) {
                WriteMonth(up ? month + 1 : month - 1);
            }
        } else if (DayStart() <= start && start <= DayStart() + 2) {
            const int day = DayField(t);
            if (up ? LowDay(t) <= day && day < HighDay(t) : day > LowDay(t)) {
                WriteDay(up ? day + 1 : day - 1);
            }
        }
    });
}

QString CDateBehavior::DateValidTextOf(const QString& t) const {
    if (t.isEmpty()) {
        return {};
    }
    // The qualified call keeps to this class's own check even where a derived class overrides
    // IsValid.
    if (CDateBehavior::IsValid(DateTimeValue::Make(YearField(t), MonthField(t), DayField(t)), true)) {
        return FormatDate(YearField(t), MonthField(t), DayField(t));
    }
    QString s = t;
    // Today is used only if all three fields read as 0; a partly entered date keeps what it has,
    // clamped to the limits.
    if (YearField(t) == 0 && MonthField(t) == 0 && DayField(t) == 0) {
        const DateTimeValue today = CurrentDateTime();
        s = FormatDate(today.year, today.month, today.day);
    }
    const int year = EffectiveYear(s);
    int month = EffectiveMonth(s);
    int day = EffectiveDay(s);
    if (!CDateBehavior::IsValid(DateTimeValue::Make(year, month, day), true)) {
        month = LowMonth(s);
        if (!CDateBehavior::IsValid(DateTimeValue::Make(year, month, day), true)) {
            day = HighDay(s);
        }
    }
    return FormatDate(year, month, day);
}

QString CDateBehavior::GetValidText() const { return DateValidTextOf(edit_->GetWindowText()); }

void CDateBehavior::OnKillFocus() {
    // DayBeforeMonth lies above the eight bits tested, so it alone does not start the leave
    // scheme.
    if (!(flags_ & 0xFFu)) {
        return;
    }
    LeaveScheme(
        edit_->GetWindowText().isEmpty(), [this] { return IsValid(); }, [this] { Redraw(); },
        [this] { edit_->SetWindowText(QStringLiteral(" ")); }, [this] { ShowErrorMessage(); });
}

DateTimeValue CDateBehavior::GetDate() const {
    const QString t = edit_->GetWindowText();
    return DateTimeValue::Make(YearField(t), MonthField(t), DayField(t));
}

void CDateBehavior::SetDate(int year, int month, int day) { edit_->SetWindowText(FormatDate(year, month, day)); }

void CDateBehavior::SetOleDate(const DateTimeValue& date) { SetDate(date.year, date.month, date.day); }

void CDateBehavior::SetDateText(const QString& text) {
    const QString s = text.left(31);
    int day = 0;
    int month = 0;
    int year = 0;
    qsizetype pos = 0;
    // The text is read as day, month, year with dots, whatever order and separator the field
    // shows. Reading stops at the first part that fails and the rest stay 0: 1.2 gives day 1,
    // month 2, year 0.
    if (ReadWidth(s, pos, 2, day) && pos < s.size() && s[pos] == u'.' && ReadWidth(s, ++pos, 2, month) &&
        pos < s.size() && s[pos] == u'.') {
        ReadWidth(s, ++pos, 4, year);
    }
    SetDate(year, month, day);
}

void CDateBehavior::SetDateText(const char* text) {
    // strnlen looks at no more than 31 bytes, so the end of a longer text is not searched for;
    // null sets all three fields to 0.
    SetDateText(text ? QString::fromUtf8(text, static_cast<qsizetype>(strnlen(text, 31))) : QString());
}

void CDateBehavior::SetToday() { SetOleDate(CurrentDateTime()); }

// The minimum must not lie after the maximum, since the clamping and the digit bounds rely on that
// order.
void CDateBehavior::SetRange(const DateTimeValue& minimum, const DateTimeValue& maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
    Redraw();
}

void CDateBehavior::GetRange(DateTimeValue* minimum, DateTimeValue* maximum) const {
    if (minimum) {
        *minimum = minimum_;
    }
    if (maximum) {
        *maximum = maximum_;
    }
}

void CDateBehavior::SetSeparatorChar(QChar separator) {
    if (separator != separator_) {
        separator_ = separator;
        Redraw();
    }
}

void CDateBehavior::SetDayFirst(bool dayFirst) {
    if (dayFirst) {
        ModifyFlags(DayBeforeMonth, 0);
    } else {
        ModifyFlags(0, DayBeforeMonth);
    }
}

bool CDateBehavior::IsValid() const {
    const QString t = edit_->GetWindowText();
    return IsValid(DateTimeValue::Make(YearField(t), MonthField(t), DayField(t)), true);
}

bool CDateBehavior::IsValid(const DateTimeValue& date, bool) const {
    return date.valid && minimum_ <= date && date <= maximum_;
}

void CDateBehavior::ShowErrorMessage() const {
    edit_->ShowMessage(QStringLiteral("Please specify a date between ") +
                       FormatDate(minimum_.year, minimum_.month, minimum_.day) + QStringLiteral(" and ") +
                       FormatDate(maximum_.year, maximum_.month, maximum_.day) + u'.');
}

bool CDateBehavior::CheckValue(bool showError) {
    // IsValid and ShowErrorMessage are virtual, so a derived class brings in its own rule and
    // message here.
    return CheckWith(showError, [this] { return IsValid(); }, [this] { ShowErrorMessage(); });
}
