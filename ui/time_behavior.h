#pragma once
// Time fields: hours and minutes, optionally seconds, on the 24-hour clock or on the 12-hour clock
// with the AM/PM symbol, entered keystroke by keystroke; the range is applied on leaving the field.

#include "ui/date_value.h"
#include "ui/valid_edit.h"

class CTimeBehavior : public virtual CEditBehavior {
public:
    enum : unsigned { TwentyFourHour = 0x2000, WithSeconds = 0x4000 };

    explicit CTimeBehavior(CValidEdit* edit);

    DateTimeValue GetTime() const;
    void SetTime(int hour, int minute, int second);
    void SetOleTime(const DateTimeValue& time);
    void SetNow();
    void SetRange(const DateTimeValue& minimum, const DateTimeValue& maximum);
    void GetRange(DateTimeValue* minimum, DateTimeValue* maximum) const;
    void SetSeparatorChar(QChar separator);
    QChar GetSeparatorChar() const { return separator_; }
    void SetTwentyFourHour(bool on);
    bool IsTwentyFourHour() const { return flags_ & TwentyFourHour; }
    void SetSecondsShown(bool on);
    bool AreSecondsShown() const { return flags_ & WithSeconds; }
    void SetMeridiemSymbols(const QString& am, const QString& pm);
    void GetMeridiemSymbols(QString* am, QString* pm) const;

    virtual bool IsValid() const;
    virtual bool IsValid(const DateTimeValue& time, bool dateOnly) const;
    virtual void ShowErrorMessage() const;
    bool CheckValue(bool showError);

    QString GetValidText() const override;
    void OnChar(QChar c) override;
    void OnKeyDown(int key) override;
    void OnKillFocus() override;

    // Writes the time in the field's shape; symbol "" means: worked out from the hour.
    QString FormatTime(int hour, int minute, int second, const QString& symbol) const;

protected:
    QString TimeValidTextOf(const QString& text) const;
    bool TimeValid(const QString& t, bool withRange) const;
    // Typing in and around the AM/PM symbol; true when it used the character.
    bool HandleMeridiemKey(QChar c);
    void FitIntoRange();
    // Up (or down) on the field at place p.
    void StepField(int p, const QString& t, bool up);

    int HourField(const QString& t) const;
    int MinuteField(const QString& t) const;
    int SecondField(const QString& t) const;
    // The text from the symbol on, and where the symbol starts (-1: none).
    QString MeridiemText(const QString& t, int* position = nullptr) const;
    bool IsSymbol(const QString& s) const { return s == am_ || s == pm_; }
    int LowHour() const { return IsTwentyFourHour() ? 0 : 1; }
    int HighHour() const { return IsTwentyFourHour() ? 23 : 12; }
    QChar LowHourDigit(const QString& t, int digit) const;
    QChar HighHourDigit(const QString& t, int digit) const;
    bool AllowedHour(const QString& t, int digit, QChar c) const;
    int ToTwentyFourHour(int hour, const QString& half) const;

    void WriteHour(int hour);
    void WriteMinute(int minute);
    void WriteSecond(int second);
    void SetMeridiem(const QString& symbol);
    void EnsureMeridiem();

    DateTimeValue minimum_;
    DateTimeValue maximum_;
    QChar separator_ = u':';
    QString am_ = QStringLiteral("AM");
    QString pm_ = QStringLiteral("PM");
    int symbolLength_ = 2;
    int hourStart_ = 0;
};
