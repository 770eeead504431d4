/*
 * Declares the behaviour a CValidEdit takes on when it holds a number. The object keeps the digit
 * limits, separators, prefix and range, while overrides of CEditBehavior bring in typed
 * characters, keys, loss of focus and the reading of the valid text. Text operations such as
 * GroupText and FormatDouble are const: they return a new string and leave the behaviour as it is.
 */
#pragma once
// Number fields: whole digits and decimal places limited, the locale's decimal point, group
// separator and negative sign, optional grouping and prefix, padding, and a range checked on leaving.

#include "ui/valid_edit.h"

class CNumericBehavior : public CEditBehavior {
public:
    enum : unsigned {
        // These bits start at 0x0100, leave the low byte free and share the inherited flags_ word,
        // so a new option needs a bit that is not yet taken there.
        NumLeavePadWhole = 0x0100,
        NumLeavePadDecimals = 0x0200,
        NumLeaveKeepEmpty = 0x0400,
        NumLeaveTrimZeros = 0x0800,
        NumNoNegative = 0x1000,
        NumAutoDecimalPoint = 0x2000,
        NumPadDecimalsAlways = 0x4000,
        NumPadDecimalsOnSet = 0x8000,
    };

    // A negative number of whole digits means its absolute value with negatives refused.
    CNumericBehavior(CValidEdit* edit, int maxWholeDigits, int maxDecimalPlaces);

    void SetMaxWholeDigits(int n);
    void SetMaxDecimalPlaces(int n);
    void SetPrecision(int wholeDigits, int decimalPlaces);
    int GetMaxWholeDigits() const { return maxWhole_; }
    int GetMaxDecimalPlaces() const { return maxDecimals_; }
    void AllowNegative(bool allow);
    // Stored inverted: with the NumNoNegative bit clear, negatives are allowed.
    bool IsNegativeAllowed() const { return !(flags_ & NumNoNegative); }
    void SetGroupSize(int size);
    int GetGroupSize() const { return groupSize_; }
    void SetSeparators(QChar decimalPoint, QChar groupSeparator);
    void GetSeparators(QChar* decimalPoint, QChar* groupSeparator) const;
    void SetPrefix(const QString& prefix);
    const QString& GetPrefix() const { return prefix_; }
    void SetRange(double minimum, double maximum);
    void GetRange(double* minimum, double* maximum) const;
    // Patterns such as $###,###.##.
    void SetMask(const QString& pattern);
    QString GetMask() const;

    void SetDouble(double value, bool trimZeros = true);
    double GetDouble() const;
    void SetInt(int value);
    int GetInt() const;

    virtual bool IsValid() const;
    virtual void ShowErrorMessage() const;
    void ClampToRange();
    bool CheckValue(bool showError);

    QString GetValidText() const override;
    void OnChar(QChar c) override;
    void OnKeyDown(int key) override;
    void OnKillFocus() override;

    // Text operations.
    QString ExtractNumberText(const QString& text, bool mathSymbols) const;
    QString GroupText(const QString& text) const;
    int CountGroupSeparators(const QString& text) const;
    QString FormatDouble(double value, bool trimZeros) const;

protected:
    // Friendship lets CCurrencyEdit reach the protected settings and helpers directly, so renaming
    // them affects that class too.
    friend class CCurrencyEdit;
    QString ValidTextOf(const QString& text) const;
    void RegroupAfterEdit(int separatorsBefore);
    void DefaultWithRegroup(QChar c);

    int maxWhole_;
    int maxDecimals_;
    QChar negativeSign_ = u'-';
    QChar decimalPoint_ = u'.';
    QChar groupSeparator_ = u',';
    int groupSize_ = 0;
    QString prefix_;
    // Unlike the separators, the range and the two digit limits have no initialiser here, so the
    // constructor has to set them before they are read.
    double minimum_;
    double maximum_;
    bool regrouping_ = false;
};
