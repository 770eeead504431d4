#pragma once
// The user's regional settings as the edit controls read them. They come from this one place;
// the defaults are the Croatian ones the system was made for.

#include <QChar>
#include <QString>

namespace gui {

struct LocaleInfo {
    // Numbers.
    QChar negativeSign = u'-';
    QChar decimalPoint = u',';
    QChar groupSeparator = u'.';
    // Currency: symbol, digits per group, decimal places, position of the symbol
    // (0 before the number, 1 after it, 2 before it with a blank, 3 after it with a blank).
    QString currencySymbol = QStringLiteral("kn");
    int currencyGrouping = 3;
    int currencyDigits = 2;
    int currencyPosition = 3;
    QChar currencyDecimalPoint = u',';
    QChar currencyGroupSeparator = u'.';
    // Dates: separator and the short date pattern, whose first d or M gives the field order.
    QChar dateSeparator = u'.';
    QString shortDatePattern = QStringLiteral("dd.MM.yyyy");
    // Times: separator, clock, and the symbols of the two halves of the day (empty: none defined).
    QChar timeSeparator = u':';
    bool twentyFourHour = true;
    QString amSymbol;
    QString pmSymbol;
};

const LocaleInfo& UserLocale();
void SetUserLocale(const LocaleInfo& locale);

// Puts a locale in place for the lifetime of the object (tests of other regional settings).
class ScopedLocale {
public:
    explicit ScopedLocale(const LocaleInfo& locale);
    ~ScopedLocale();
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

private:
    LocaleInfo saved_;
};

}  // namespace gui
