/*
 * Holds a field's text to a mask while the user types, and cuts a finished text to the part that
 * fits it. OnChar compares the character with the mask position under the caret, and SymbolFor
 * decides whether that position is a symbol or a literal. With an empty mask the text is not
 * shaped.
 */
#include "ui/masked_behavior.h"

namespace {
int DigitTest(int c) { return c >= '0' && c <= '9' ? 1 : 0; }
}  // namespace

CMaskedBehavior::CMaskedBehavior(CValidEdit* edit, const QString& mask) : CEditBehavior(edit), mask_(mask) {
    symbols_.emplace_back(u'#', &DigitTest);
}

void CMaskedBehavior::SetMask(const QString& mask) {
    if (mask != mask_) {
        mask_ = mask;
        Redraw();
    }
}

QString CMaskedBehavior::GetDigitsText() const {
    QString digits;
    for (QChar c : edit_->GetWindowText()) {
        if (IsDigit(c)) {
            digits += c;
        }
    }
    return digits;
}

const CMaskSymbol* CMaskedBehavior::SymbolFor(QChar m) const {
    for (const CMaskSymbol& symbol : symbols_) {
        if (symbol.GetChar() == m) {
            return &symbol;
        }
    }
    return nullptr;
}

// Stops at the first position that fits neither symbol nor literal: with the mask ##-##, 12-3x
// gives 12-3, and 1a-34 gives only 1. Text beyond the mask is dropped.
QString CMaskedBehavior::GetValidText() const {
    const QString text = edit_->GetWindowText();
    if (mask_.isEmpty()) {
        return text;
    }
    QString valid;
    for (qsizetype i = 0; i < text.size() && i < mask_.size(); ++i) {
        const QChar m = mask_[i];
        const QChar c = text[i];
        const CMaskSymbol* symbol = SymbolFor(m);
        if (symbol && symbol->Validate(c)) {
            valid += symbol->Convert(c);
        } else if (!symbol && c == m) {
            valid += c;
        } else {
            break;
        }
    }
    return valid;
}

void CMaskedBehavior::OnChar(QChar c) {
    if (edit_->IsReadOnly()) {
        return;
    }
    if (mask_.isEmpty()) {
        if (CanEnterChar(c)) {
            DefaultChar(c);
        }
        return;
    }
    int start = 0;
    int end = 0;
    edit_->GetSel(start, end);
    const bool backspace = c == QChar(kCharBackspace);
    // Behind the last mask position there is nothing to compare with, but Backspace must still
    // work there.
    if (start >= mask_.size() && !backspace) {
        return;
    }
    if (!IsPrintable(c)) {
        FixedShapeControlChar(c);
        return;
    }
    const QChar m = mask_[start];
    if (const CMaskSymbol* symbol = SymbolFor(m)) {
        if (symbol->Validate(c) && CanEnterChar(c)) {
            Overtype(start, end, QString(symbol->Convert(c)));
        }
        return;
    }
    if (c == m) {
        if (CanEnterChar(c)) {
            Overtype(start, end, QString(c));
        }
        return;
    }
    // A literal position and another character: put in the literals up to the next symbol that
    // takes the character, then type it there.
    for (const CMaskSymbol& symbol : symbols_) {
        if (!symbol.Validate(c)) {
            continue;
        }
        // With the mask (##) and an empty field, typing 5 finds d = 1, puts in the ( and calls
        // OnChar again, now at a symbol, which takes the 5. Without a symbol ahead that takes the
        // character, nothing is typed.
        qsizetype d = start;
        while (d < mask_.size() && !SymbolFor(mask_[d])) {
            ++d;
        }
        if (d < mask_.size() && mask_[d] == symbol.GetChar() && CanEnterChar(c)) {
            edit_->SetSel(start, static_cast<int>(d));
            edit_->ReplaceSel(mask_.mid(start, d - start), true);
            OnChar(c);
            return;
        }
    }
}

void CMaskedBehavior::OnKeyDown(int key) {
    if (key == kKeyDelete) {
        FixedShapeDelete();
    } else {
        edit_->DefaultKeyDown(key);
    }
}
