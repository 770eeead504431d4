#pragma once
// Date and time in one field: the date, a blank and the time of day, or the date or the time alone.

#include "ui/date_behavior.h"
#include "ui/time_behavior.h"

class CDateTimeBehavior : public CDateBehavior, public CTimeBehavior {
public:
    enum : unsigned { DateOnly = 0x0100, TimeOnly = 0x0200 };

    explicit CDateTimeBehavior(CValidEdit* edit);

    // Also places the time: at the start with TimeOnly, behind the date otherwise.
    bool ModifyFlags(unsigned add, unsigned remove);

    void SetDateTime(int year, int month, int day, int hour, int minute, int second);
    void SetDateTime(const DateTimeValue& value);
    void SetNow();
    DateTimeValue GetDateTime() const;
    void SetRange(const DateTimeValue& minimum, const DateTimeValue& maximum);
    void GetRange(DateTimeValue* minimum, DateTimeValue* maximum) const;
    void SetSeparatorChar(QChar separator, bool date);
    QChar GetSeparatorChar(bool date) const;

    bool IsValid() const override;
    bool IsValid(const DateTimeValue& value, bool dateOnly) const override;
    void ShowErrorMessage() const override;

    QString GetValidText() const override;
    void OnChar(QChar c) override;
    void OnKeyDown(int key) override;
    void OnKillFocus() override;
};
