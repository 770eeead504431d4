/*
 * Builds the edit classes and picks the behaviour for a pattern. The single-purpose edits pass
 * their limits or mask to the behaviour they inherit, while CMultiMaskEdit owns four behaviours
 * and SetMask points current_ at one of them. The currency edit starts from fixed defaults and
 * replaces those the user's locale supplies.
 */
#include "ui/edit_classes.h"

#include "platform/gui/locale_info.h"

CAlnumEdit::CAlnumEdit(int maxChars, const QString& refusedChars, QWidget* parent)
    : ValidLineEdit(parent), CAlnumBehavior(this, maxChars, refusedChars) {}

CMaskedEdit::CMaskedEdit(const QString& mask, QWidget* parent)
    : ValidLineEdit(parent), CMaskedBehavior(this, mask) {}

CNumericEdit::CNumericEdit(int maxWholeDigits, int maxDecimalPlaces, QWidget* parent)
    : ValidLineEdit(parent), CNumericBehavior(this, maxWholeDigits, maxDecimalPlaces) {}

CCurrencyEdit::CCurrencyEdit(QWidget* parent) : CNumericEdit(9, 4, parent) {
    groupSize_ = 3;
    maxDecimals_ = 2;
    prefix_ = QStringLiteral("$");
    flags_ |= NumPadDecimalsOnSet | NumLeaveTrimZeros | NumLeaveKeepEmpty | NumLeavePadDecimals;
    const gui::LocaleInfo& locale = gui::UserLocale();
    if (!locale.currencySymbol.isEmpty()) {
        prefix_ = locale.currencySymbol.left(9);
    }
    // A negative number means the locale gives no value and the default stays; 0 is a value and is
    // taken over.
    if (locale.currencyGrouping >= 0) {
        groupSize_ = locale.currencyGrouping;
    }
    if (locale.currencyDigits >= 0) {
        maxDecimals_ = locale.currencyDigits;
    }
    // 0: symbol before the number; 2: before it with a blank; otherwise after it, so no prefix.
    if (locale.currencyPosition == 2) {
        prefix_ += u' ';
    } else if (locale.currencyPosition != 0) {
        prefix_.clear();
    }
    if (!locale.currencyDecimalPoint.isNull()) {
        decimalPoint_ = locale.currencyDecimalPoint;
    }
    if (!locale.currencyGroupSeparator.isNull()) {
        groupSeparator_ = locale.currencyGroupSeparator;
    }
}

// The most derived class constructs the virtual base CEditBehavior, here by its default
// constructor, so the pointer given to CDateBehavior does not reach it. AttachEdit supplies the
// edit afterwards; the time and date-time edits need the same.
CDateEdit::CDateEdit(QWidget* parent) : ValidLineEdit(parent), CDateBehavior(this) { AttachEdit(this); }

CTimeEdit::CTimeEdit(QWidget* parent) : ValidLineEdit(parent), CTimeBehavior(this) { AttachEdit(this); }

CDateTimeEdit::CDateTimeEdit(QWidget* parent) : ValidLineEdit(parent), CDateTimeBehavior(this) { AttachEdit(this); }

CMultiMaskEdit::CMultiMaskEdit(QWidget* parent)
    : ValidLineEdit(parent),
      alnum_(this, 0, CAlnumBehavior::kRefusedChars),
      numeric_(this, 9, 4),
      masked_(this, QString()),
      dateTime_(this),
      current_(&alnum_) {}

void CMultiMaskEdit::SetMask(const QString& pattern) {
    // Stored for every pattern, so GetMask returns it whichever behaviour is chosen.
    masked_.mask_ = pattern;
    if (!pattern.contains(u'#')) {
        current_ = &alnum_;
        // Without a '#' only the pattern's length counts, as the limit on characters.
        alnum_.SetMaxChars(static_cast<int>(pattern.size()));
        return;
    }
    struct DateTimePattern {
        const char16_t* pattern;
        unsigned flags;
    };
    constexpr unsigned kSeconds = CTimeBehavior::WithSeconds;
    constexpr unsigned kDateOnly = CDateTimeBehavior::DateOnly;
    constexpr unsigned kTimeOnly = CDateTimeBehavior::TimeOnly;
    static constexpr DateTimePattern kDateTimePatterns[] = {
        {u"##/##/#### ##:##:##", kSeconds}, {u"##/##/#### ##:##", 0}, {u"##/##/####", kDateOnly},
        {u"##:##:##", kTimeOnly | kSeconds}, {u"##:##", kTimeOnly},
    };
    for (const DateTimePattern& p : kDateTimePatterns) {
        if (pattern == QStringView(p.pattern)) {
            current_ = &dateTime_;
            dateTime_.ModifyFlags(p.flags, 0);
            return;
        }
    }
    QChar decimalPoint;
    QChar groupSeparator;
    numeric_.GetSeparators(&decimalPoint, &groupSeparator);
    // Text before the first '#' is not examined. With ',' and '.' as separators "$#,###.##" is a
    // number, while "(###) ###-####" is a mask because of its ')' and '-'. A pattern that ends in
    // something other than '#' is a mask too.
    const QString rest = pattern.mid(pattern.indexOf(u'#') + 1);
    bool masked = !rest.isEmpty() && rest.back() != u'#';
    for (QChar c : rest) {
        masked = masked || (c != u'#' && c != decimalPoint && c != groupSeparator);
    }
    if (masked) {
        current_ = &masked_;
        // mask_ already holds this pattern from the top of the method; emptying it lets SetMask
        // start from no mask.
        masked_.mask_.clear();
        masked_.SetMask(pattern);
        return;
    }
    current_ = &numeric_;
    numeric_.SetMask(pattern);
}
