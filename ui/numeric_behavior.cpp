/*
 * Keeps the text of an edit field a number with a prefix, group separators, a decimal point and
 * limited digits. ValidTextOf applies the digit limits and hands over to GroupText, which strips
 * the text with ExtractNumberText and puts prefix and separators in again. Edits by OnChar and
 * OnKeyDown that can change the grouping end in RegroupAfterEdit, which rewrites the text and
 * shifts the caret. OnKillFocus trims or pads the number before its range is checked. The point
 * and the group separator must differ, or the text could not be read back.
 */
#include "ui/numeric_behavior.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "platform/gui/locale_info.h"

namespace {
constexpr double kLowest = std::numeric_limits<double>::lowest();
constexpr double kHighest = std::numeric_limits<double>::max();

QChar OtherSeparator(QChar decimalPoint) { return decimalPoint == u',' ? u'.' : u','; }
}  // namespace

// The sign of maxWholeDigits carries a second meaning: -6 allows six whole digits and refuses
// negative numbers.
CNumericBehavior::CNumericBehavior(CValidEdit* edit, int maxWholeDigits, int maxDecimalPlaces)
    : CEditBehavior(edit),
      maxWhole_(std::abs(maxWholeDigits)),
      maxDecimals_(maxDecimalPlaces),
      minimum_(kLowest),
      maximum_(kHighest) {
    if (maxWholeDigits < 0) {
        flags_ |= NumNoNegative;
    }
    const gui::LocaleInfo& locale = gui::UserLocale();
    if (!locale.negativeSign.isNull()) {
        negativeSign_ = locale.negativeSign;
    }
    if (!locale.decimalPoint.isNull()) {
        decimalPoint_ = locale.decimalPoint;
    }
    if (!locale.groupSeparator.isNull()) {
        groupSeparator_ = locale.groupSeparator;
    }
    // A default can collide with the locale's choice; the group separator gives way, so a comma as
    // point makes it a full stop.
    if (decimalPoint_ == groupSeparator_) {
        groupSeparator_ = OtherSeparator(decimalPoint_);
    }
}

void CNumericBehavior::SetMaxWholeDigits(int n) {
    const bool refuseNegative = n < 0;
    const int digits = std::abs(n);
    if (digits == maxWhole_ && IsNegativeAllowed() == !refuseNegative) {
        return;
    }
    maxWhole_ = digits;
    const bool changed = refuseNegative ? ModifyFlags(NumNoNegative, 0) : ModifyFlags(0, NumNoNegative);
    if (!changed) {
        Redraw();
    }
}

void CNumericBehavior::SetMaxDecimalPlaces(int n) {
    if (n != maxDecimals_) {
        maxDecimals_ = n;
        Redraw();
    }
}

void CNumericBehavior::SetPrecision(int wholeDigits, int decimalPlaces) {
    SetMaxWholeDigits(wholeDigits);
    SetMaxDecimalPlaces(decimalPlaces);
}

void CNumericBehavior::AllowNegative(bool allow) {
    if (allow) {
        ModifyFlags(0, NumNoNegative);
    } else {
        ModifyFlags(NumNoNegative, 0);
    }
}

void CNumericBehavior::SetGroupSize(int size) {
    if (size != groupSize_) {
        groupSize_ = size;
        Redraw();
    }
}

void CNumericBehavior::SetSeparators(QChar decimalPoint, QChar groupSeparator) {
    if (decimalPoint == decimalPoint_ && groupSeparator == groupSeparator_) {
        return;
    }
    decimalPoint_ = decimalPoint;
    groupSeparator_ = groupSeparator == decimalPoint ? OtherSeparator(decimalPoint) : groupSeparator;
    Redraw();
}

void CNumericBehavior::GetSeparators(QChar* decimalPoint, QChar* groupSeparator) const {
    if (decimalPoint) {
        *decimalPoint = decimalPoint_;
    }
    if (groupSeparator) {
        *groupSeparator = groupSeparator_;
    }
}

void CNumericBehavior::SetPrefix(const QString& prefix) {
    if (prefix != prefix_) {
        prefix_ = prefix;
        Redraw();
    }
}

// Keep minimum at or below maximum: the other way round IsValid refuses every value.
void CNumericBehavior::SetRange(double minimum, double maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
    Redraw();
}

void CNumericBehavior::GetRange(double* minimum, double* maximum) const {
    if (minimum) {
        *minimum = minimum_;
    }
    if (maximum) {
        *maximum = maximum_;
    }
}

// Reads the pattern from right to left, so the decimals are counted before the whole digits.
// $#,###.## gives 2 decimals at the point, group size 6 - 2 - 1 = 3 at the comma, 4 whole digits,
// and the prefix $. Earlier digit limits are lost, and negative numbers are allowed again.
void CNumericBehavior::SetMask(const QString& pattern) {
    maxWhole_ = 0;
    maxDecimals_ = 0;
    groupSize_ = 0;
    flags_ &= ~static_cast<unsigned>(NumNoNegative);
    prefix_.clear();
    int places = 0;
    qsizetype pointAt = -1;
    for (qsizetype i = pattern.size() - 1; i >= 0; --i) {
        const QChar c = pattern[i];
        if (c == u'#') {
            ++places;
        } else if (pointAt < 0 && (c == u'.' || c == decimalPoint_)) {
            decimalPoint_ = c;
            pointAt = i;
            maxDecimals_ = places;
            places = 0;
        } else if (c == u',' || c == groupSeparator_) {
            if (groupSize_ == 0) {
                groupSeparator_ = c;
                const qsizetype endOfWhole = pointAt >= 0 ? pointAt : pattern.size();
                groupSize_ = static_cast<int>(endOfWhole - i - 1);
            }
        } else {
            prefix_ = pattern.left(i + 1);
            break;
        }
    }
    maxWhole_ = places;
    // A pattern that names one character for both would make the text unreadable.
    if (groupSeparator_ == decimalPoint_) {
        groupSeparator_ = OtherSeparator(decimalPoint_);
    }
    Redraw();
}

QString CNumericBehavior::GetMask() const {
    // GroupText keeps only digits, so zeros stand in for the # signs until the separators are in:
    // 4 whole digits and 2 decimals go from 0000.00 over 0,000.00 to #,###.##.
    QString pattern(maxWhole_, u'0');
    if (maxDecimals_ > 0) {
        pattern += decimalPoint_;
        pattern += QString(maxDecimals_, u'0');
    }
    return GroupText(pattern).replace(u'0', u'#');
}

// Keeps the digits and the first point, drops separators and other characters, and moves a sign
// found anywhere to the front. With mathSymbols the result has . and - whatever the field's
// characters are: $-1.234,5 with a comma as point becomes -1234.5.
QString CNumericBehavior::ExtractNumberText(const QString& text, bool mathSymbols) const {
    QString number;
    bool point = false;
    bool negative = false;
    for (QChar c : text) {
        if (IsDigit(c)) {
            number += c;
        } else if (c == decimalPoint_ && !point) {
            number += mathSymbols ? QChar(u'.') : decimalPoint_;
            point = true;
        } else if (c == negativeSign_) {
            negative = true;
        }
    }
    if (negative) {
        number.prepend(mathSymbols ? QChar(u'-') : negativeSign_);
    }
    return number;
}

int CNumericBehavior::CountGroupSeparators(const QString& text) const {
    return static_cast<int>(text.count(groupSeparator_));
}

QString CNumericBehavior::GroupText(const QString& text) const {
    const QString number = ExtractNumberText(text, false);
    const qsizetype point = number.indexOf(decimalPoint_);
    QString whole = point >= 0 ? number.left(point) : number;
    if (groupSize_ >= 1) {
        const qsizetype first = whole.startsWith(negativeSign_) ? 1 : 0;
        // Works from the right so that an inserted separator does not shift the places still to
        // come: 1234567 with size 3 gets one at 4, then at 1, giving 1,234,567. Stopping at first
        // keeps -123 from becoming -,123.
        for (qsizetype i = whole.size() - (groupSize_ + 1); i >= first; i -= groupSize_) {
            whole.insert(i + 1, groupSeparator_);
        }
    }
    // Without digits, sign or point the text stays empty, and no lone prefix is shown.
    if (whole.isEmpty() && point < 0) {
        return {};
    }
    QString grouped = prefix_ + whole;
    if (point >= 0) {
        grouped += number.mid(point);
    }
    return grouped;
}

// Surplus whole digits are skipped but surplus decimals end the reading: with 3 whole digits and 2
// decimals, 12345.678 gives 123.67, cut and not rounded. With no decimals allowed the point ends
// it, so 12.5 gives 12 and not 125.
QString CNumericBehavior::ValidTextOf(const QString& text) const {
    QString digits;
    bool negative = false;
    bool point = false;
    int whole = 0;
    int decimals = 0;
    for (QChar c : text) {
        if (c == negativeSign_ && IsNegativeAllowed()) {
            negative = true;
        } else if (IsDigit(c)) {
            if (!point && whole == maxWhole_) {
                continue;
            }
            if (point && decimals == maxDecimals_) {
                break;
            }
            digits += c;
            ++(point ? decimals : whole);
        } else if (c == decimalPoint_ && !point) {
            if (maxDecimals_ == 0) {
                break;
            }
            digits += c;
            point = true;
        }
    }
    // NumPadDecimalsOnSet is held back while regrouping_ is set, or a number being typed would be
    // filled with zeros after a key.
    const bool pad = (flags_ & NumPadDecimalsAlways) || ((flags_ & NumPadDecimalsOnSet) && !regrouping_);
    if (maxDecimals_ >= 1 && !digits.isEmpty() && pad) {
        if (!point) {
            digits += decimalPoint_;
        }
        digits += QString(maxDecimals_ - decimals, u'0');
    }
    if (negative) {
        digits.prepend(negativeSign_);
    }
    return GroupText(digits);
}

QString CNumericBehavior::GetValidText() const { return ValidTextOf(edit_->GetWindowText()); }

void CNumericBehavior::DefaultWithRegroup(QChar c) {
    if (!CanEnterChar(c)) {
        return;
    }
    const int separators = CountGroupSeparators(edit_->GetWindowText());
    DefaultChar(c);
    RegroupAfterEdit(separators);
}

void CNumericBehavior::RegroupAfterEdit(int separatorsBefore) {
    CSavedSelection saved(edit_);
    regrouping_ = true;
    const QString valid = ValidTextOf(edit_->GetWindowText());
    if (valid != edit_->GetWindowText()) {
        edit_->SetWindowText(valid);
    }
    const int separators = CountGroupSeparators(valid);
    // Typing 4 behind 123 leaves the caret at 4; the text becomes 1,234, one separator more, and
    // the caret goes to 5.
    if (separators != separatorsBefore && saved.GetStart() > prefix_.size()) {
        saved += separators - separatorsBefore;
    }
    regrouping_ = false;
}

void CNumericBehavior::OnChar(QChar c) {
    if (edit_->IsReadOnly()) {
        return;
    }
    int start = 0;
    int end = 0;
    edit_->GetSel(start, end);
    const QString text = edit_->GetWindowText();
    const int length = static_cast<int>(text.size());
    const int prefixLength = static_cast<int>(prefix_.size());
    const QString number = ExtractNumberText(text, false);
    const int pointInText = static_cast<int>(text.indexOf(decimalPoint_));
    const int pointInNumber = static_cast<int>(number.indexOf(decimalPoint_));
    const int separators = CountGroupSeparators(text);
    const bool negative = number.startsWith(negativeSign_);

    // The caret is inside the prefix: its own next character is accepted, and a digit, sign or
    // point first completes the prefix. With the prefix $ and an empty field, 5 puts in $ and
    // calls OnChar again with the caret behind the prefix.
    if (start < prefixLength && IsPrintable(c)) {
        if (c == prefix_[start]) {
            if (CanEnterChar(c)) {
                if (length > start) {
                    Overtype(start, end, QString(c));
                } else {
                    DefaultChar(c);
                }
            }
        } else if ((IsDigit(c) || c == negativeSign_ || c == decimalPoint_) && CanEnterChar(c)) {
            edit_->SetSel(start, end == length ? end : prefixLength);
            edit_->ReplaceSel(prefix_.mid(start), true);
            OnChar(c);
        }
        return;
    }

    // A sign that is not allowed falls through to the refusal of printable characters at the end,
    // as does a point in a field without decimals.
    if (c == negativeSign_ && IsNegativeAllowed()) {
        if (!CanEnterChar(c)) {
            return;
        }
        if (start == prefixLength) {
            if (negative) {
                Overtype(start, end, QString(c));
            } else {
                DefaultChar(c);
            }
        } else if (negative) {
            // The sign toggles in front of the number; the caret keeps its digits.
            edit_->SetSel(prefixLength, prefixLength + 1);
            edit_->ReplaceSel(QString(), true);
            edit_->SetSel(start - 1, end - 1);
        } else {
            edit_->SetSel(prefixLength, prefixLength);
            edit_->ReplaceSel(QString(negativeSign_), true);
            edit_->SetSel(start + 1, end + 1);
        }
        return;
    }

    if (c == decimalPoint_ && maxDecimals_ > 0) {
        if (pointInText >= 0 && !(start <= pointInText && pointInText < end)) {
            // A second point only moves the caret behind the first one.
            if (CanEnterChar(c)) {
                edit_->SetSel(pointInText + 1, pointInText + 1);
            }
        } else {
            DefaultWithRegroup(c);
        }
        return;
    }

    if (IsDigit(c)) {
        const int signWidth = negative ? 1 : 0;
        // Behind the point the whole part does not change, so no regrouping is needed. With full
        // decimals a digit replaces the next one: in 1.25 with 2 decimals, carets 2 and 3 type
        // over, caret 4 takes nothing.
        if (pointInText >= 0 && pointInText < start) {
            const int decimals = static_cast<int>(number.size()) - pointInNumber - 1;
            if (decimals >= maxDecimals_) {
                if (start <= pointInText + maxDecimals_ && CanEnterChar(c)) {
                    Overtype(start, end, QString(c));
                }
            } else if (CanEnterChar(c)) {
                DefaultChar(c);
            }
            return;
        }
        const int wholeWidth = static_cast<int>(pointInNumber >= 0 ? pointInNumber : number.size());
        // The caret stands behind a full whole part. With 4 whole digits and 1,234.56, caret 5
        // equals 4 + 0 + 1 + 0; with NumAutoDecimalPoint typing 7 replaces .5 by .7, giving
        // 1,234.76. Without the flag the digit is refused.
        if (start == maxWhole_ + signWidth + separators + prefixLength) {
            if ((flags_ & NumAutoDecimalPoint) && maxDecimals_ > 0 && CanEnterChar(c)) {
                edit_->SetSel(start, end == length ? end : start + 2);
                edit_->ReplaceSel(QString(decimalPoint_) + c, true);
            }
            return;
        }
        if (wholeWidth == maxWhole_ + signWidth) {
            if (!CanEnterChar(c)) {
                return;
            }
            // A full whole part is typed over, and the separator must be stepped across first: 9
            // at caret 1 of 1,234 gives 1,934.
            if (start < length && text[start] == groupSeparator_) {
                ++start;
                end = std::max(end, start);
            }
            Overtype(start, end, QString(c));
            return;
        }
        DefaultWithRegroup(c);
        return;
    }

    // Only control characters such as Backspace get past here.
    if (IsPrintable(c)) {
        return;
    }
    DefaultWithRegroup(c);
}

void CNumericBehavior::OnKeyDown(int key) {
    if (key != kKeyDelete) {
        edit_->DefaultKeyDown(key);
        return;
    }
    int start = 0;
    int end = 0;
    edit_->GetSel(start, end);
    const QString text = edit_->GetWindowText();
    const int length = static_cast<int>(text.size());
    const int prefixLength = static_cast<int>(prefix_.size());
    // With the caret in the prefix only a deletion reaching the end of the text goes through, so
    // the prefix cannot be broken while a number follows it.
    if (start < prefixLength && length > prefixLength) {
        if (end == length) {
            edit_->DefaultKeyDown(key);
        }
        return;
    }
    // Deleting only the separator would change nothing, as the regrouping puts it back. The caret
    // steps over it, so Delete at caret 1 of 1,234 removes the 2 and leaves 134.
    if (start == end && start < length && text[start] == groupSeparator_) {
        edit_->SetSel(start + 1, start + 1);
    }
    const int separators = CountGroupSeparators(text);
    edit_->DefaultKeyDown(key);
    RegroupAfterEdit(separators);
    if (end == length) {
        edit_->SetSel(start, start);
    }
}

void CNumericBehavior::OnKillFocus() {
    const QString number = ExtractNumberText(edit_->GetWindowText(), false);
    QString working = number;
    // 007 becomes 7, 000 becomes 0, and 0.50 keeps its zero because the stripped .50 gets one
    // back.
    if ((flags_ & NumLeaveTrimZeros) && !working.isEmpty()) {
        const bool negative = working.startsWith(negativeSign_);
        if (negative) {
            working.remove(0, 1);
        }
        qsizetype zeros = 0;
        while (zeros < working.size() && working[zeros] == u'0') {
            ++zeros;
        }
        working.remove(0, zeros);
        if (working.isEmpty() || working.startsWith(decimalPoint_)) {
            working.prepend(u'0');
        }
        if (negative) {
            working.prepend(negativeSign_);
        }
    } else {
        // With no flag set among the low twelve bits, leaving the field neither reshapes nor
        // checks the text.
        if (!(flags_ & 0x0FFFu)) {
            return;
        }
        if (working.isEmpty() && (flags_ & NumLeaveKeepEmpty)) {
            return;
        }
    }
    // Runs after the trimming: with 2 decimals 5 becomes 5.00, and an empty text or a lone sign
    // 0.00.
    if ((flags_ & NumLeavePadDecimals) && maxDecimals_ > 0) {
        qsizetype point = working.indexOf(decimalPoint_);
        if (point < 0) {
            if (working.isEmpty() || working == QString(negativeSign_)) {
                working = QStringLiteral("0");
            }
            working += decimalPoint_;
            point = working.size() - 1;
        }
        const qsizetype decimals = working.size() - point - 1;
        if (decimals < maxDecimals_) {
            working += QString(maxDecimals_ - decimals, u'0');
        }
    }
    // The zeros go behind the sign: -5 with 3 whole digits becomes -005.
    if ((flags_ & NumLeavePadWhole) && maxWhole_ > 0) {
        const qsizetype point = working.indexOf(decimalPoint_);
        const bool negative = working.startsWith(negativeSign_);
        const qsizetype whole = (point >= 0 ? point : working.size()) - (negative ? 1 : 0);
        if (whole < maxWhole_) {
            working.insert(negative ? 1 : 0, QString(maxWhole_ - whole, u'0'));
        }
    }
    if (working != number) {
        CSavedSelection keep(edit_);
        edit_->SetWindowText(working);
    }
    // The reshaped text must be in the field by now, because IsValid and ClampToRange read the
    // number from the field.
    LeaveScheme(
        working.isEmpty(), [this] { return IsValid(); }, [this] { ClampToRange(); }, [this] { ClampToRange(); },
        [this] { ShowErrorMessage(); });
}

// Both limits belong to the range. An empty field reads as 0, so it is invalid when 0 lies
// outside.
bool CNumericBehavior::IsValid() const {
    const double value = GetDouble();
    return minimum_ <= value && value <= maximum_;
}

void CNumericBehavior::ShowErrorMessage() const {
    const bool hasMin = minimum_ > kLowest;
    const bool hasMax = maximum_ < kHighest;
    QString text;
    if (hasMin && hasMax) {
        text = QStringLiteral("Please specify a numeric value between ") + FormatDouble(minimum_, true) +
               QStringLiteral(" and ") + FormatDouble(maximum_, true) + u'.';
    } else if (hasMin) {
        text = QStringLiteral("Please specify a numeric value greater than or equal to ") +
               FormatDouble(minimum_, true) + u'.';
    } else if (hasMax) {
        text = QStringLiteral("Please specify a numeric value less than or equal to ") +
               FormatDouble(maximum_, true) + u'.';
    } else {
        text = QStringLiteral("Please specify a valid numeric value.");
    }
    edit_->ShowMessage(text);
}

void CNumericBehavior::ClampToRange() {
    if (IsValid()) {
        return;
    }
    if (edit_->GetWindowText().isEmpty()) {
        edit_->SetWindowText(QStringLiteral(" "));
    } else {
        Redraw();
    }
    const double value = GetDouble();
    if (value < minimum_) {
        SetDouble(minimum_, true);
    } else if (value > maximum_) {
        SetDouble(maximum_, true);
    }
}

bool CNumericBehavior::CheckValue(bool showError) {
    return CheckWith(showError, [this] { return IsValid(); }, [this] { ShowErrorMessage(); });
}

QString CNumericBehavior::FormatDouble(double value, bool trimZeros) const {
    // Six decimal places as "%lf" prints them, written in the C locale whatever the user's locale.
    char buffer[400];
    // The largest double needs 309 digits, plus sign, point and 6 decimals, 317 characters, so 400
    // suffice.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    QString text = ec == std::errc() ? QString::fromLatin1(buffer, end - buffer) : QStringLiteral("0.000000");
    if (decimalPoint_ != u'.') {
        text.replace(u'.', decimalPoint_);
    }
    // Only zeros behind a point may go: 2.500000 becomes 2.5, and 100.000000 is cut back to the
    // point, which then goes too, leaving 100.
    if (trimZeros && text.contains(decimalPoint_)) {
        while (text.endsWith(u'0')) {
            text.chop(1);
        }
        if (text.endsWith(decimalPoint_)) {
            text.chop(1);
        }
    }
    return text;
}

void CNumericBehavior::SetDouble(double value, bool trimZeros) { edit_->SetWindowText(FormatDouble(value, trimZeros)); }

// from_chars knows only . and -, hence mathSymbols. An empty text, a lone sign or a number too
// large for a double gives 0.
double CNumericBehavior::GetDouble() const {
    const std::string number = ExtractNumberText(edit_->GetWindowText(), true).toStdString();
    double value = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    return ec == std::errc() ? value : 0.0;
}

void CNumericBehavior::SetInt(int value) { edit_->SetWindowText(QString::number(value)); }

int CNumericBehavior::GetInt() const {
    const QString number = ExtractNumberText(edit_->GetWindowText(), false);
    const bool negative = number.startsWith(negativeSign_);
    // The digits are read without the sign, which is put back after: -1,234 is read as 1234 and
    // returned as -1234.
    const int magnitude = ReadLeadingNumber(QStringView(number).mid(negative ? 1 : 0));
    return negative ? -magnitude : magnitude;
}
