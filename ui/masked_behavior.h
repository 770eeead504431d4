#pragma once
// Fields that follow a fixed pattern: symbol characters of the mask stand for a class of
// characters ('#' a digit), every other mask character is a literal the text carries in its place.

#include <vector>

#include "ui/valid_edit.h"

class CMaskSymbol {
public:
    using Function = int (*)(int);

    CMaskSymbol(QChar symbol, Function validate, Function convert = nullptr)
        : symbol_(symbol), validate_(validate), convert_(convert) {}
    virtual ~CMaskSymbol() = default;
    CMaskSymbol(const CMaskSymbol&) = default;
    CMaskSymbol& operator=(const CMaskSymbol&) = default;

    virtual bool Validate(QChar c) const { return !validate_ || validate_(c.unicode()) != 0; }
    virtual QChar Convert(QChar c) const { return convert_ ? QChar(static_cast<char16_t>(convert_(c.unicode()))) : c; }
    QChar GetChar() const { return symbol_; }
    void SetChar(QChar symbol) { symbol_ = symbol; }

private:
    QChar symbol_;
    Function validate_;
    Function convert_;
};

class CMaskedBehavior : public CEditBehavior {
public:
    CMaskedBehavior(CValidEdit* edit, const QString& mask);

    void SetMask(const QString& mask);
    const QString& GetMask() const { return mask_; }
    std::vector<CMaskSymbol>& GetSymbols() { return symbols_; }
    // The digits of the window text.
    QString GetDigitsText() const;

    QString GetValidText() const override;
    void OnChar(QChar c) override;
    void OnKeyDown(int key) override;

protected:
    friend class CMultiMaskEdit;
    QString mask_;

private:
    const CMaskSymbol* SymbolFor(QChar m) const;

    std::vector<CMaskSymbol> symbols_;
};
