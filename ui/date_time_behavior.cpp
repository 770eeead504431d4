/*
 * Runs a date and a time of day in one edit, through a date half and a time half that share the
 * edit and the flags by way of one virtual base. Two flags narrow the field to one half; with
 * neither set the date stands at index 0 to 9, a blank at 10 and the hour from 11. Typed
 * characters go to a half by the caret's position, and reading takes both halves from the text and
 * joins them. Each half keeps its own range, and the checks put the bounds together from both.
 */
#include "ui/date_time_behavior.h"

CDateTimeBehavior::CDateTimeBehavior(CValidEdit* edit) : CEditBehavior(edit), CDateBehavior(edit), CTimeBehavior(edit) {
    hourStart_ = 11;
}

bool CDateTimeBehavior::ModifyFlags(unsigned add, unsigned remove) {
    // Computed from the flags as they will be after the call: remove is applied before add, so a
    // bit given in both ends up set.
    hourStart_ = (((flags_ & ~remove) | add) & TimeOnly) ? 0 : 11;
    return CEditBehavior::ModifyFlags(add, remove);
}

void CDateTimeBehavior::SetDateTime(int year, int month, int day, int hour, int minute, int second) {
    // DateOnly drops the time arguments, TimeOnly the date arguments.
    if (flags_ & DateOnly) {
        SetDate(year, month, day);
    } else if (flags_ & TimeOnly) {
        SetTime(hour, minute, second);
    } else {
        edit_->SetWindowText(FormatDate(year, month, day) + u' ' + FormatTime(hour, minute, second, QString()));
    }
}

void CDateTimeBehavior::SetDateTime(const DateTimeValue& value) {
    SetDateTime(value.year, value.month, value.day, value.hour, value.minute, value.second);
}

void CDateTimeBehavior::SetNow() { SetDateTime(CurrentDateTime()); }

DateTimeValue CDateTimeBehavior::GetDateTime() const {
    if (flags_ & DateOnly) {
        return GetDate();
    }
    if (flags_ & TimeOnly) {
        return GetTime();
    }
    const DateTimeValue date = GetDate();
    const DateTimeValue time = GetTime();
    // Make judges the six numbers afresh; the valid marks of the two halves are not carried over.
    return DateTimeValue::Make(date.year, date.month, date.day, time.hour, time.minute, time.second);
}

void CDateTimeBehavior::SetRange(const DateTimeValue& minimum, const DateTimeValue& maximum) {
    CDateBehavior::SetRange(minimum, maximum);
    CTimeBehavior::SetRange(minimum, maximum);
}

void CDateTimeBehavior::GetRange(DateTimeValue* minimum, DateTimeValue* maximum) const {
    CDateBehavior::GetRange(minimum, maximum);
    // The time half writes second through the same pointers, so it has the last word on whatever
    // both halves set.
    CTimeBehavior::GetRange(minimum, maximum);
}

void CDateTimeBehavior::SetSeparatorChar(QChar separator, bool date) {
    if (date) {
        CDateBehavior::SetSeparatorChar(separator);
    } else {
        CTimeBehavior::SetSeparatorChar(separator);
    }
}

QChar CDateTimeBehavior::GetSeparatorChar(bool date) const {
    return date ? CDateBehavior::GetSeparatorChar() : CTimeBehavior::GetSeparatorChar();
}

bool CDateTimeBehavior::IsValid() const {
    if (flags_ & DateOnly) {
        return CDateBehavior::IsValid();
    }
    if (flags_ & TimeOnly) {
        return CTimeBehavior::IsValid();
    }
    return CDateBehavior::IsValid() && CTimeBehavior::IsValid();
}

// With both halves shown, value supplies only the time; its own date is ignored and the date in
// the field takes its place. The range is then one span of moments, not a daily window: from
// 1.5.2024 08:00 to 3.5.2024 17:00, the time 18:00 passes while the field shows 2.5.2024 and fails
// on 3.5.2024.
bool CDateTimeBehavior::IsValid(const DateTimeValue& value, bool dateOnly) const {
    if (dateOnly) {
        return CDateBehavior::IsValid(value, true);
    }
    // A time shown alone has no date to be judged with.
    if (flags_ & TimeOnly) {
        return CTimeBehavior::IsValid(value, false);
    }
    const DateTimeValue date = GetDate();
    const DateTimeValue joined =
        DateTimeValue::Make(date.year, date.month, date.day, value.hour, value.minute, value.second);
    const DateTimeValue low = DateTimeValue::Make(CDateBehavior::minimum_.year, CDateBehavior::minimum_.month,
                                                  CDateBehavior::minimum_.day, CTimeBehavior::minimum_.hour,
                                                  CTimeBehavior::minimum_.minute, CTimeBehavior::minimum_.second);
    const DateTimeValue high = DateTimeValue::Make(CDateBehavior::maximum_.year, CDateBehavior::maximum_.month,
                                                   CDateBehavior::maximum_.day, CTimeBehavior::maximum_.hour,
                                                   CTimeBehavior::maximum_.minute, CTimeBehavior::maximum_.second);
    // The comparisons look at Key alone and ignore valid, so both marks are tested first.
    return value.valid && joined.valid && low <= joined && joined <= high;
}

void CDateTimeBehavior::ShowErrorMessage() const {
    if (flags_ & DateOnly) {
        CDateBehavior::ShowErrorMessage();
        return;
    }
    if (flags_ & TimeOnly) {
        CTimeBehavior::ShowErrorMessage();
        return;
    }
    const DateTimeValue& dmin = CDateBehavior::minimum_;
    const DateTimeValue& dmax = CDateBehavior::maximum_;
    const DateTimeValue& tmin = CTimeBehavior::minimum_;
    const DateTimeValue& tmax = CTimeBehavior::maximum_;
    edit_->ShowMessage(QStringLiteral("Please specify a date and time between ") +
                       FormatDate(dmin.year, dmin.month, dmin.day) + u' ' +
                       FormatTime(tmin.hour, tmin.minute, tmin.second, QString()) + QStringLiteral(" and ") +
                       FormatDate(dmax.year, dmax.month, dmax.day) + u' ' +
                       FormatTime(tmax.hour, tmax.minute, tmax.second, QString()) + u'.');
}

QString CDateTimeBehavior::GetValidText() const {
    const QString t = edit_->GetWindowText();
    const QString date = DateValidTextOf(t);
    if (flags_ & DateOnly) {
        return date;
    }
    const QString time = TimeValidTextOf(t);
    if (flags_ & TimeOnly) {
        return time;
    }
    // The blank goes in only between two non-empty halves, so a date without a time gets no
    // trailing blank.
    return date + (!date.isEmpty() && !time.isEmpty() ? QStringLiteral(" ") : QString()) + time;
}

void CDateTimeBehavior::OnChar(QChar c) {
    if (edit_->IsReadOnly()) {
        return;
    }
    if (flags_ & DateOnly) {
        CDateBehavior::OnChar(c);
        return;
    }
    if (flags_ & TimeOnly) {
        CTimeBehavior::OnChar(c);
        return;
    }
    int start = 0;
    int end = 0;
    edit_->GetSel(start, end);
    // The caret is in the date. HandleMeridiemKey sees the key as well, so a key it knows works
    // from here too.
    if (start <= 9) {
        CDateBehavior::OnChar(c);
        HandleMeridiemKey(c);
        return;
    }
    if (start >= 11) {
        CTimeBehavior::OnChar(c);
        return;
    }
    // Only index 10 is left, the place of the blank. The date half goes first and the text is read
    // afterwards, so the tests below see what it left. The size limit of 11 admits the
    // second-digit test only while nothing stands at index 11 yet.
    CDateBehavior::OnChar(c);
    const QString t = edit_->GetWindowText();
    if (c == u' ') {
        if (CanEnterChar(c)) {
            WriteAt(10, QStringLiteral(" "));
        }
    } else if (AllowedHour(t, 0, c) || (AllowedHour(t, 1, c) && t.size() <= 11)) {
        // As on a separator position: the blank is written and the digit arrives at the hour.
        if (CanEnterChar(c)) {
            WriteAt(10, QStringLiteral(" "));
        }
        edit_->PostChar(c);
        return;
    }
    HandleMeridiemKey(c);
}

void CDateTimeBehavior::OnKeyDown(int key) {
    if (flags_ & TimeOnly) {
        CTimeBehavior::OnKeyDown(key);
        return;
    }
    CDateBehavior::OnKeyDown(key);
    // Both halves get the up and down keys. Other keys stop at the date half, since passing them
    // on would handle them twice on the same text.
    if ((key == kKeyUp || key == kKeyDown) && !(flags_ & DateOnly)) {
        CTimeBehavior::OnKeyDown(key);
    }
}

void CDateTimeBehavior::OnKillFocus() { CDateBehavior::OnKillFocus(); }
