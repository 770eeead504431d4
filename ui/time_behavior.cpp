/*
 * Keeps an edit control's text in the shape of a time, hour, minute, optional seconds and, on the
 * twelve-hour clock, an AM or PM symbol. Typed characters go through OnChar and arrow keys through
 * StepField; both choose the field by the caret's distance from hourStart_, which lets the time
 * stand behind other text. The control's text is the value itself, and the field readers take it
 * apart again for each check. TimeValid judges it, TimeValidTextOf repairs its shape, and
 * FitIntoRange brings it between minimum_ and maximum_.
 */
#include "ui/time_behavior.h"

#include <algorithm>

#include "platform/gui/locale_info.h"

namespace {

bool InDigits(QChar c, QChar low, QChar high) { return c >= low && c <= high; }

}  // namespace

// The range starts as the whole day. Later locale changes are not picked up, as the locale is read
// only here.
CTimeBehavior::CTimeBehavior(CValidEdit* edit)
    : CEditBehavior(edit),
      minimum_(DateTimeValue::TimeOfDay(0, 0, 0)),
      maximum_(DateTimeValue::TimeOfDay(23, 59, 59)) {
    const gui::LocaleInfo& locale = gui::UserLocale();
    // A locale without a separator leaves the member's own default in place.
    if (!locale.timeSeparator.isNull()) {
        separator_ = locale.timeSeparator;
    }
    if (locale.twentyFourHour) {
        flags_ |= TwentyFourHour;
    }
    // The locale's symbols are read into buffers of two characters.
    am_ = locale.amSymbol.left(2);
    pm_ = locale.pmSymbol.left(2);
    // The symbols are replaced as a pair, never singly. An empty PM beside a non-empty AM is
    // caught by the size comparison.
    if (am_.isEmpty() || am_.size() != pm_.size()) {
        am_ = QStringLiteral("AM");
        pm_ = QStringLiteral("PM");
    }
    symbolLength_ = static_cast<int>(am_.size());
}

// Gives -1 when the text ends before two characters of hour. One digit is enough inside them: in
// "7:45" the two characters are "7:" and the result is 7.
int CTimeBehavior::HourField(const QString& t) const {
    return t.size() < hourStart_ + 2 ? -1 : ReadLeadingNumber(QStringView(t).mid(hourStart_, 2));
}

// The minute lies three places after the hour starts, past two digits and a separator whose
// character is not checked. "12:3" is too short and gives -1.
int CTimeBehavior::MinuteField(const QString& t) const {
    return t.size() < hourStart_ + 5 ? -1 : ReadLeadingNumber(QStringView(t).mid(hourStart_ + 3, 2));
}

// Both characters must be digits, because without seconds the symbol sits in this place: in "10:30
// AM" it finds A and M and gives -1, not a number.
int CTimeBehavior::SecondField(const QString& t) const {
    const int pos = hourStart_ + 6;
    if (t.size() < pos + 2 || !IsDigit(t[pos]) || !IsDigit(t[pos + 1])) {
        return -1;
    }
    return ReadLeadingNumber(QStringView(t).mid(pos, 2));
}

// Returns everything behind the blank, not just the symbol, so trailing characters make the result
// differ from both symbols. With no symbol found, the result is empty and position is set to -1.
// position may be null.
QString CTimeBehavior::MeridiemText(const QString& t, int* position) const {
    qsizetype blank = t.indexOf(QStringLiteral(" ") + am_);
    if (blank < 0) {
        blank = t.indexOf(QStringLiteral(" ") + pm_);
    }
    if (position) {
        *position = blank < 0 ? -1 : static_cast<int>(blank + 1);
    }
    return blank < 0 ? QString() : t.mid(blank + 1);
}

// 1 PM becomes 13 and 12 AM becomes 0, while 12 PM stays 12. An hour of -1 passes through
// unchanged, so a missing hour remains recognisable.
int CTimeBehavior::ToTwentyFourHour(int hour, const QString& half) const {
    if (half == pm_ && hour >= 1 && hour <= 11) {
        return hour + 12;
    }
    if (half == am_ && hour == 12) {
        return 0;
    }
    return hour;
}

// The symbol decides how hour is understood. With one, it is an hour of the twelve-hour clock, so
// 1 with PM gives 13 in twenty-four-hour mode. Without one, it counts from 0 to 23, and
// twelve-hour mode derives the half: 13 gives 01 PM, 0 gives 12 AM and 12 gives 12 PM.
QString CTimeBehavior::FormatTime(int hour, int minute, int second, const QString& symbol) const {
    QString half = symbol;
    if (IsTwentyFourHour()) {
        if (IsSymbol(half)) {
            hour = ToTwentyFourHour(hour, half);
        }
    } else if (!IsSymbol(half)) {
        half = hour >= 12 ? pm_ : am_;
        if (hour >= 12) {
            hour -= 12;
        }
        // Reached by both midnight and noon, the latter after 12 was taken off; the half was
        // chosen before that, so they stay distinct.
        if (hour == 0) {
            hour = 12;
        }
    }
    QString text = TwoDigits(hour) + separator_ + TwoDigits(minute);
    if (AreSecondsShown()) {
        text += separator_ + TwoDigits(second);
    }
    if (!IsTwentyFourHour()) {
        text += u' ' + half;
    }
    return text;
}

// digit is 0 for the tens and 1 for the units. Behind a tens digit of 0 the twelve-hour clock
// starts at 1, as it has no hour 00.
QChar CTimeBehavior::LowHourDigit(const QString& t, int digit) const {
    if (digit == 0) {
        return u'0';
    }
    return !IsTwentyFourHour() && ShownDigit(t, hourStart_) == u'0' ? QChar(u'1') : QChar(u'0');
}

// The units limit depends on the tens digit in the text: 3 after a 2, 2 after a 1 on the
// twelve-hour clock, and otherwise 9.
QChar CTimeBehavior::HighHourDigit(const QString& t, int digit) const {
    if (digit == 0) {
        return IsTwentyFourHour() ? u'2' : u'1';
    }
    const QChar shown = ShownDigit(t, hourStart_);
    if (shown == u'2') {
        return u'3';
    }
    if (shown == u'1' && !IsTwentyFourHour()) {
        return u'2';
    }
    return u'9';
}

bool CTimeBehavior::AllowedHour(const QString& t, int digit, QChar c) const {
    return InDigits(c, LowHourDigit(t, digit), HighHourDigit(t, digit));
}

// Writes over the blank and the symbol together, at a place computed from the layout: five
// characters after the hour starts, or eight with seconds. The same call adds a symbol to a text
// that ends there, turning "10:30" into "10:30 AM".
void CTimeBehavior::SetMeridiem(const QString& symbol) {
    if (IsTwentyFourHour()) {
        return;
    }
    // Taken before SetSel, so that the user's selection comes back and not the one used for
    // replacing.
    CSavedSelection keep(edit_);
    const int blank = hourStart_ + (AreSecondsShown() ? 8 : 5);
    edit_->SetSel(blank, blank + 1 + symbolLength_);
    edit_->ReplaceSel(u' ' + symbol, true);
}

// AM is merely the default for a time that has no symbol yet; a PM already there is left as it is.
void CTimeBehavior::EnsureMeridiem() {
    if (!IsTwentyFourHour() && !IsSymbol(MeridiemText(edit_->GetWindowText()))) {
        SetMeridiem(am_);
    }
}

// Does nothing until the text holds an hour. On the twelve-hour clock 13 is written as 01, and PM
// is set only where a symbol already stands.
void CTimeBehavior::WriteHour(int hour) {
    const QString t = edit_->GetWindowText();
    if (HourField(t) < 0) {
        return;
    }
    bool toPm = false;
    if (!IsTwentyFourHour() && hour > 12) {
        hour -= 12;
        toPm = IsSymbol(MeridiemText(t));
    }
    {
        CSavedSelection keep(edit_);
        WriteAt(hourStart_, TwoDigits(hour) + separator_);
    }
    if (toPm) {
        SetMeridiem(pm_);
    }
}

// With seconds shown the separator is written along, and the symbol is left to the seconds.
// Without them the minute completes the time, so the symbol is ensured here.
void CTimeBehavior::WriteMinute(int minute) {
    {
        CSavedSelection keep(edit_);
        WriteAt(hourStart_ + 3, AreSecondsShown() ? TwoDigits(minute) + separator_ : TwoDigits(minute));
    }
    if (!AreSecondsShown()) {
        EnsureMeridiem();
    }
}

void CTimeBehavior::WriteSecond(int second) {
    {
        CSavedSelection keep(edit_);
        WriteAt(hourStart_ + 6, TwoDigits(second));
    }
    EnsureMeridiem();
}

// Returns true when the key was used up. It works only on a text that already has a symbol, so
// callers that complete a time run EnsureMeridiem first.
bool CTimeBehavior::HandleMeridiemKey(QChar c) {
    int symbolAt = -1;
    const QString t = edit_->GetWindowText();
    const QString half = MeridiemText(t, &symbolAt);
    if (IsTwentyFourHour() || symbolAt < 0) {
        return false;
    }
    const QChar upper = c.toUpper();
    int start = 0;
    int end = 0;
    edit_->GetSel(start, end);
    const int length = static_cast<int>(t.size());
    // These two letters choose the half from any caret place, whatever letters the locale's
    // symbols have. The caret moves only if it stood at the symbol: from "10:30| AM" a P moves it
    // twice, to "10:30 P|M".
    if (upper == u'A' || upper == u'P') {
        SetMeridiem(upper == u'A' ? am_ : pm_);
        if (upper == am_[0].toUpper() || upper == pm_[0].toUpper()) {
            // Over the written letter, and over the blank before it when the caret stood there.
            if (start == symbolAt || start == symbolAt - 1) {
                edit_->PostKeyDown(kKeyRight);
            }
            if (start == symbolAt - 1) {
                edit_->PostKeyDown(kKeyRight);
            }
        }
        return true;
    }
    if (start <= symbolAt) {
        return false;
    }
    // Handles a selection reaching the end of the symbol. In "10:30 A[M]" an m writes the M again
    // and drops the selection, then the repeated call finds the caret in front of the M and steps
    // over it. That call has an empty selection, so it cannot come back here.
    if ((start == length && !IsSymbol(half)) || (start != end && end == length)) {
        const QString& meant = !half.isEmpty() && half[0].toUpper() == am_[0].toUpper() ? am_ : pm_;
        const int place = start - symbolAt;
        if (place < meant.size() && upper == meant[place].toUpper()) {
            edit_->ReplaceSel(meant.mid(place), true);
            edit_->SetSel(start, start);
            return HandleMeridiemKey(c);
        }
        return false;
    }
    if (start == end && start < length && upper == t[start].toUpper()) {
        edit_->PostKeyDown(kKeyRight);
        return true;
    }
    return false;
}

// Each block serves one caret place counted from h: 0 and 1 hour, 2 separator, 3 and 4 minute, 5
// separator or blank, 6 and 7 seconds. A key its field does not use is offered to
// HandleMeridiemKey. t is the text before the key, so checks made after writing get the new text
// as now.
void CTimeBehavior::OnChar(QChar c) {
    int start = 0;
    int end = 0;
    QString t;
    if (!BeginFixedShapeChar(c, start, end, t)) {
        return;
    }
    const int length = static_cast<int>(t.size());
    const int h = hourStart_;
    const int p = start;
    const bool seconds = AreSecondsShown();
    // Puts a digit at p: overwrites before the end (pushing a blank to the right), inserts at the end.
    auto putDigit = [&](bool keepBlank) {
        if (p < length) {
            // Inserting before a blank keeps the symbol whole: 4 typed at position 6 of "09:30:
            // AM" gives "09:30:4 AM".
            if (keepBlank && t[p] == u' ') {
                edit_->SetSel(p, p);
                edit_->ReplaceSel(QString(c), true);
            } else {
                WriteAt(p, QString(c));
            }
        } else {
            DefaultChar(c);
        }
    };

    const auto hourInRange = [this](int hour) { return hour >= LowHour() && hour <= HighHour(); };
    if (p == h) {
        // The rules in turn: digits allowed as tens, digits that can be units behind a 0 put in
        // front (9 becomes 09), whether the hour now in the text is possible, and the units digit
        // to use if it is not.
        const TwoDigitField hour{
            [&](QChar d) { return AllowedHour(t, 0, d); },
            [&](QChar d) { return AllowedHour(t, 1, d); },
            [&](const QString& now) { return hourInRange(HourField(now)); },
            [&](const QString& now) { return LowHourDigit(now, 1); },
        };
        if (!TypeFirstDigit(p, c, hour)) {
            HandleMeridiemKey(c);
        }
        return;
    }
    if (p == h + 1) {
        if (AllowedHour(t, 1, c) && CanEnterChar(c)) {
            putDigit(false);
        } else if (!PadFieldAtSeparator(h, c, separator_, hourInRange)) {
            // A separator after a single digit pads the hour, so "7" becomes "07:". Other keys
            // refused there may still be for the symbol.
            HandleMeridiemKey(c);
        }
        return;
    }
    if (p == h + 2) {
        if (!TypeAtSeparator(p, c, separator_, InDigits(c, u'0', u'5')) || c == separator_) {
            HandleMeridiemKey(c);
        }
        return;
    }
    if (p == h + 3) {
        // The second rule is left empty, so a 6 is refused as the tens of the minute, whereas a 9
        // in the hour is padded to 09.
        const TwoDigitField minute{
            [](QChar d) { return InDigits(d, u'0', u'5'); },
            {},
            [&](const QString& now) { return MinuteField(now) >= 0 && MinuteField(now) <= 59; },
            [](const QString&) { return QChar(u'0'); },
        };
        if (!TypeFirstDigit(p, c, minute)) {
            HandleMeridiemKey(c);
        }
        return;
    }
    if (p == h + 4) {
        if (IsDigit(c) && CanEnterChar(c)) {
            putDigit(false);
            if (!seconds) {
                EnsureMeridiem();
            }
        } else {
            HandleMeridiemKey(c);
        }
        return;
    }
    if (p == h + 5) {
        if (!seconds) {
            if (!IsTwentyFourHour() && c == u' ' && CanEnterChar(c)) {
                WriteAt(p, QStringLiteral(" "));
            }
            // Must precede HandleMeridiemKey below: typing P behind "10:30" first adds AM, which
            // the key then turns into PM.
            EnsureMeridiem();
        } else if (c == separator_ || InDigits(c, u'0', u'5')) {
            if (CanEnterChar(c)) {
                // The blank in front of an existing symbol is pushed right: "10:30 AM" becomes
                // "10:30: AM".
                if (p < length && t[p] == u' ') {
                    edit_->SetSel(p, p);
                    edit_->ReplaceSel(QString(separator_), true);
                } else {
                    WriteAt(p, QString(separator_));
                }
            }
            if (c != separator_) {
                // The digit is sent again so that it arrives with the caret behind the separator
                // and is handled as the tens of the seconds.
                edit_->PostChar(c);
            }
        }
        HandleMeridiemKey(c);
        return;
    }
    if (seconds && p == h + 6 && InDigits(c, u'0', u'5') && CanEnterChar(c)) {
        putDigit(true);
    } else if (seconds && p == h + 7 && IsDigit(c) && CanEnterChar(c)) {
        putDigit(true);
        EnsureMeridiem();
    } else if (seconds && p == h + 8 && !IsTwentyFourHour() && c == u' ' && CanEnterChar(c)) {
        WriteAt(p, QStringLiteral(" "));
        EnsureMeridiem();
    }
    // Also serves carets within the symbol, for which none of the conditions above holds.
    HandleMeridiemKey(c);
}

void CTimeBehavior::OnKeyDown(int key) {
    FixedShapeKeyDown(key, [this](int p, const QString& t, bool up) { StepField(p, t, up); });
}

// Steps the field at p by one, without carrying into the next field. The symbol is tested before
// the seconds because without seconds it begins at h + 6, where seconds would otherwise stand.
void CTimeBehavior::StepField(int p, const QString& t, bool up) {
    const int h = hourStart_;
    const int symbolPlace = h + (AreSecondsShown() ? 9 : 6);
    if (h <= p && p <= h + 2) {
        int hour = HourField(t);
        const QString half = MeridiemText(t);
        const bool twelve = !IsTwentyFourHour() && IsSymbol(half);
        if (up) {
            // Stops an unread hour of -1, which would otherwise step up to 0.
            if (hour < LowHour()) {
                return;
            }
            // 11 PM is the end of the day. 11 AM switches to PM before 12 is written. 12 is
            // counted as 0, so that one more gives 01 in the same half.
            if (twelve) {
                if (hour == 11 && half == pm_) {
                    return;
                }
                if (hour == 11) {
                    SetMeridiem(pm_);
                }
                if (hour == 12) {
                    hour = 0;
                }
            }
            if (hour < HighHour()) {
                WriteHour(hour + 1);
            }
        } else {
            if (hour > HighHour()) {
                return;
            }
            // Mirrors the way up: 12 AM is the start of the day, 12 PM switches to AM before 11 is
            // written, and 1 is counted as 13 so that one less gives 12 in the same half.
            if (twelve) {
                if (hour == 12 && half == am_) {
                    return;
                }
                if (hour == 12) {
                    SetMeridiem(am_);
                }
                if (hour == 1) {
                    hour = 13;
                }
            }
            if (hour > LowHour()) {
                WriteHour(hour - 1);
            }
        }
    } else if (h + 3 <= p && p <= h + 5) {
        const int minute = MinuteField(t);
        if (up ? minute >= 0 && minute < 59 : minute > 0 && minute <= 59) {
            WriteMinute(up ? minute + 1 : minute - 1);
        }
    } else if (symbolPlace <= p && p <= symbolPlace + symbolLength_) {
        // Both arrow keys toggle, so the direction does not matter here.
        SetMeridiem(MeridiemText(t) == am_ ? pm_ : am_);
    } else if (h + 6 <= p && p <= h + 8) {
        const int second = SecondField(t);
        if (up ? second >= 0 && second < 59 : second > 0 && second <= 59) {
            WriteSecond(up ? second + 1 : second - 1);
        }
    }
}

// withRange is false when just the shape and the clock values matter, as in the repair of a text.
bool CTimeBehavior::TimeValid(const QString& t, bool withRange) const {
    int hour = HourField(t);
    const int minute = MinuteField(t);
    int second = SecondField(t);
    // Seconds must be there exactly when they are shown, neither missing nor left over from before
    // the flag changed.
    if (hour < 0 || minute < 0 || AreSecondsShown() != (second >= 0)) {
        return false;
    }
    const QString half = MeridiemText(t);
    if (IsTwentyFourHour() ? !half.isEmpty() : !IsSymbol(half)) {
        return false;
    }
    if (!IsTwentyFourHour()) {
        hour = ToTwentyFourHour(hour, half);
    }
    // Hidden seconds take the minimum's. With a minimum of 08:00:30, the text "08:00" counts as
    // 08:00:30 and passes, where zero seconds would put it below the range.
    if (!AreSecondsShown()) {
        second = minimum_.second;
    }
    const DateTimeValue time = DateTimeValue::TimeOfDay(hour, minute, second);
    if (!time.valid) {
        return false;
    }
    return !withRange || IsValid(time, false);
}

// An empty text stays empty. A valid one is written anew in the current format, one with no
// readable field becomes the current time, and otherwise the fields are clamped separately.
QString CTimeBehavior::TimeValidTextOf(const QString& t) const {
    if (t.isEmpty()) {
        return {};
    }
    const int hour = HourField(t);
    const int minute = MinuteField(t);
    const int second = SecondField(t);
    const QString half = MeridiemText(t);
    if (TimeValid(t, false)) {
        return FormatTime(hour, minute, std::max(second, 0), half);
    }
    if (hour < 0 && minute < 0 && second < 0) {
        const DateTimeValue now = CurrentDateTime();
        return FormatTime(now.hour, now.minute, now.second, QString());
    }
    // Missing fields are -1 and clamp to 0, so "12:3" gives 12:00, and "25:30" gives 23:30. A
    // symbol left from the twelve-hour clock is passed on, letting FormatTime turn "01:05 PM" into
    // 13:05.
    return FormatTime(std::clamp(hour, 0, 23), std::clamp(minute, 0, 59), std::clamp(second, 0, 59), half);
}

QString CTimeBehavior::GetValidText() const { return TimeValidTextOf(edit_->GetWindowText()); }

void CTimeBehavior::FitIntoRange() {
    if (IsValid()) {
        return;
    }
    if (edit_->GetWindowText().isEmpty()) {
        // A lone blank is not empty to TimeValidTextOf, which answers it with the current time; an
        // empty text would stay empty.
        edit_->SetWindowText(QStringLiteral(" "));
    } else {
        Redraw();
    }
    // Read after the text was repaired. With a range of 08:00 to 16:00, 17:30 becomes 16:00 and
    // 07:59 becomes 08:00.
    const DateTimeValue time = GetTime();
    if (time < minimum_) {
        SetOleTime(minimum_);
    } else if (time > maximum_) {
        SetOleTime(maximum_);
    }
}

void CTimeBehavior::OnKillFocus() {
    // With none of the low eight flag bits set, leaving the field neither checks nor changes it.
    if (!(flags_ & 0xFFu)) {
        return;
    }
    LeaveScheme(
        edit_->GetWindowText().isEmpty(), [this] { return IsValid(); }, [this] { FitIntoRange(); },
        [this] { FitIntoRange(); }, [this] { ShowErrorMessage(); });
}

// Missing seconds count as 0, so "09:30" reads as 09:30:00. A missing hour or minute is handed on
// as -1 and not replaced by a plausible value.
DateTimeValue CTimeBehavior::GetTime() const {
    const QString t = edit_->GetWindowText();
    int hour = HourField(t);
    if (!IsTwentyFourHour()) {
        hour = ToTwentyFourHour(hour, MeridiemText(t));
    }
    return DateTimeValue::TimeOfDay(hour, MinuteField(t), std::clamp(SecondField(t), 0, 59));
}

// hour counts from 0 to 23 even on the twelve-hour clock: the empty symbol makes FormatTime work
// out the half, so 13, 5, 9 shows as 01:05:09 PM.
void CTimeBehavior::SetTime(int hour, int minute, int second) {
    edit_->SetWindowText(FormatTime(hour, minute, second, QString()));
}

void CTimeBehavior::SetOleTime(const DateTimeValue& time) { SetTime(time.hour, time.minute, time.second); }

void CTimeBehavior::SetNow() { SetOleTime(CurrentDateTime()); }

// Dates are stripped, as bounds with different dates would no longer compare by time of day.
// GetValidText does not look at the range, so a text outside it is moved by FitIntoRange, not by
// the redraw.
void CTimeBehavior::SetRange(const DateTimeValue& minimum, const DateTimeValue& maximum) {
    minimum_ = DateTimeValue::TimeOfDay(minimum.hour, minimum.minute, minimum.second);
    maximum_ = DateTimeValue::TimeOfDay(maximum.hour, maximum.minute, maximum.second);
    Redraw();
}

// Fills in the time alone and keeps the date the caller's value already has, so the values must be
// initialised. Either pointer may be null.
void CTimeBehavior::GetRange(DateTimeValue* minimum, DateTimeValue* maximum) const {
    if (minimum) {
        *minimum = DateTimeValue::Make(minimum->year, minimum->month, minimum->day, minimum_.hour, minimum_.minute,
                                       minimum_.second);
    }
    if (maximum) {
        *maximum = DateTimeValue::Make(maximum->year, maximum->month, maximum->day, maximum_.hour, maximum_.minute,
                                       maximum_.second);
    }
}

void CTimeBehavior::SetSeparatorChar(QChar separator) {
    if (separator != separator_) {
        // Can change before the redraw, because the field readers go by position and still
        // understand a text with the old separator.
        separator_ = separator;
        Redraw();
    }
}

void CTimeBehavior::SetTwentyFourHour(bool on) {
    if (on) {
        ModifyFlags(TwentyFourHour, 0);
    } else {
        ModifyFlags(0, TwentyFourHour);
    }
}

// Switching on turns "12:30" into "12:30:00", since the missing seconds fail TimeValid and are
// clamped to 0.
void CTimeBehavior::SetSecondsShown(bool on) {
    if (on) {
        ModifyFlags(WithSeconds, 0);
    } else {
        ModifyFlags(0, WithSeconds);
    }
}

void CTimeBehavior::SetMeridiemSymbols(const QString& am, const QString& pm) {
    // Empty arguments are replaced first, and lengths compared after that. A one-letter AM with an
    // empty PM therefore ends as AM and PM.
    am_ = am.isEmpty() ? QStringLiteral("AM") : am;
    pm_ = pm.isEmpty() ? QStringLiteral("PM") : pm;
    // The symbol is replaced over the AM symbol's length, so both must be as long.
    if (am_.size() != pm_.size()) {
        am_ = QStringLiteral("AM");
        pm_ = QStringLiteral("PM");
    }
    symbolLength_ = static_cast<int>(am_.size());
    Redraw();
}

void CTimeBehavior::GetMeridiemSymbols(QString* am, QString* pm) const {
    if (am) {
        *am = am_;
    }
    if (pm) {
        *pm = pm_;
    }
}

bool CTimeBehavior::IsValid() const { return TimeValid(edit_->GetWindowText(), true); }

// Both bounds belong to the range, so 16:00:00 passes with a maximum of 16:00.
bool CTimeBehavior::IsValid(const DateTimeValue& time, bool) const {
    return time.valid && minimum_ <= time && time <= maximum_;
}

// The bounds appear in the field's own format: the default maximum of 23:59:59 reads 23:59 while
// seconds are hidden, or 11:59 PM on the twelve-hour clock.
void CTimeBehavior::ShowErrorMessage() const {
    edit_->ShowMessage(QStringLiteral("Please specify a time between ") +
                       FormatTime(minimum_.hour, minimum_.minute, minimum_.second, QString()) +
                       QStringLiteral(" and ") +
                       FormatTime(maximum_.hour, maximum_.minute, maximum_.second, QString()) + u'.');
}

bool CTimeBehavior::CheckValue(bool showError) {
    return CheckWith(showError, [this] { return IsValid(); }, [this] { ShowErrorMessage(); });
}
