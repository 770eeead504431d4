#pragma once
// Text fields: a length limit and a set of refused characters.

#include "ui/valid_edit.h"

class CAlnumBehavior : public CEditBehavior {
public:
    // The characters every text field of the program refuses.
    static inline const QString kRefusedChars = QStringLiteral("%'*\"+?><:\\");

    CAlnumBehavior(CValidEdit* edit, int maxChars, const QString& refusedChars);

    void SetMaxChars(int maxChars);
    int GetMaxChars() const { return maxChars_; }
    void SetRefusedChars(const QString& refusedChars);
    const QString& GetRefusedChars() const { return refused_; }

    QString GetValidText() const override;
    void OnChar(QChar c) override;

private:
    int maxChars_;
    QString refused_;
};

// The first count characters of the text (not UTF-16 units), never cutting a character in two.
QString LeftChars(const QString& text, int count);
int CharCount(const QString& text);
