#pragma once
// Date fields: two digits, two digits and four year digits in the locale's order with its separator,
// entered keystroke by keystroke inside an allowed range.

#include "ui/date_value.h"
#include "ui/valid_edit.h"

class CDateBehavior : public virtual CEditBehavior {
public:
    enum : unsigned { DayBeforeMonth = 0x1000 };

    explicit CDateBehavior(CValidEdit* edit);

    DateTimeValue GetDate() const;
    void SetDate(int year, int month, int day);
    void SetOleDate(const DateTimeValue& date);
    // Reads "dd.mm.yyyy hh:mm:ss" (the time is ignored); fields that cannot be read are 0.
    void SetDateText(const QString& text);
    void SetDateText(const char* text);
    void SetToday();
    void SetRange(const DateTimeValue& minimum, const DateTimeValue& maximum);
    void GetRange(DateTimeValue* minimum, DateTimeValue* maximum) const;
    void SetSeparatorChar(QChar separator);
    QChar GetSeparatorChar() const { return separator_; }
    void SetDayFirst(bool dayFirst);
    bool IsDayFirst() const { return flags_ & DayBeforeMonth; }

    virtual bool IsValid() const;
    virtual bool IsValid(const DateTimeValue& date, bool dateOnly) const;
    virtual void ShowErrorMessage() const;
    bool CheckValue(bool showError);

    QString GetValidText() const override;
    void OnChar(QChar c) override;
    void OnKeyDown(int key) override;
    void OnKillFocus() override;

    QString FormatDate(int year, int month, int day) const;

protected:
    // The corrected form of a text (the date in its first ten characters).
    QString DateValidTextOf(const QString& text) const;

    // Fields of a text and the values derived from them.
    int MonthStart() const { return IsDayFirst() ? 3 : 0; }
    int DayStart() const { return IsDayFirst() ? 0 : 3; }
    int MonthField(const QString& t) const;
    int DayField(const QString& t) const;
    int YearField(const QString& t) const;
    bool YearInRange(const QString& t) const;
    int EffectiveYear(const QString& t) const;
    int LowMonth(const QString& t) const;
    int HighMonth(const QString& t) const;
    int EffectiveMonth(const QString& t) const;
    int LowDay(const QString& t) const;
    int HighDay(const QString& t) const;
    int EffectiveDay(const QString& t) const;

    // Digit bounds of a place: field 0 month, 1 day; digit 0 or 1.
    QChar LowDigit(const QString& t, int field, int digit) const;
    QChar HighDigit(const QString& t, int field, int digit) const;
    QChar LowYearDigit(const QString& t, int k) const;
    QChar HighYearDigit(const QString& t, int k) const;
    bool Allowed(const QString& t, int field, int digit, QChar c) const;
    bool AllowedYear(const QString& t, int k, QChar c) const;

    bool MonthAcceptable(const QString& t, int month) const;
    bool DayAcceptable(const QString& t, int day) const;
    bool FieldAcceptable(const QString& t, int field, int value) const;

    void WriteMonth(int month);
    void WriteDay(int day);
    void WriteYear(int year);
    bool AdjustDay();
    void AdjustMonthAndDay();

    // Typing into the first (0) or second (1) two-digit field.
    void TypeFieldFirstDigit(int field, int pos, QChar c);
    void TypeFieldSecondDigit(int field, int pos, QChar c);

    DateTimeValue minimum_;
    DateTimeValue maximum_;
    QChar separator_ = u'/';
};
