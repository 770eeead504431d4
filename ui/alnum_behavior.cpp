/*
 * Applies a text field's length limit and refused characters at two points: OnChar filters a
 * character as it is typed, and GetValidText cleans whatever text the edit holds when it is read.
 * Both measure length in characters rather than UTF-16 units, so a surrogate pair takes one place.
 */
#include "ui/alnum_behavior.h"

QString LeftChars(const QString& text, int count) {
    qsizetype units = 0;
    for (int chars = 0; chars < count && units < text.size(); ++chars) {
        units += text[units].isHighSurrogate() && units + 1 < text.size() ? 2 : 1;
    }
    return text.left(units);
}

int CharCount(const QString& text) {
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text[i].isLowSurrogate()) {
            ++count;
        }
    }
    return count;
}

CAlnumBehavior::CAlnumBehavior(CValidEdit* edit, int maxChars, const QString& refusedChars)
    : CEditBehavior(edit), maxChars_(maxChars), refused_(refusedChars) {}

void CAlnumBehavior::SetMaxChars(int maxChars) {
    if (maxChars != maxChars_) {
        maxChars_ = maxChars;
        Redraw();
    }
}

void CAlnumBehavior::SetRefusedChars(const QString& refusedChars) {
    if (refusedChars != refused_) {
        refused_ = refusedChars;
        Redraw();
    }
}

QString CAlnumBehavior::GetValidText() const {
    QString text = edit_->GetWindowText();
    if (maxChars_ > 0) {
        text = LeftChars(text, maxChars_);
    }
    // Goes backwards so that a removal does not shift the indexes still to be visited. The cut
    // comes first, so a refused character uses up a place: with a limit of 3 and % refused, "A%BC"
    // gives "AB".
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        if (refused_.contains(text[i])) {
            text.remove(i, 1);
        }
    }
    return text;
}

void CAlnumBehavior::OnChar(QChar c) {
    if (edit_->IsReadOnly()) {
        return;
    }
    if (!refused_.isEmpty() && refused_.contains(c)) {
        edit_->Beep();
        return;
    }
    const QString text = edit_->GetWindowText();
    // A limit of 0 means none. Unprintable characters pass this branch by, so a full field can
    // still hand them to DefaultChar.
    if (maxChars_ > 0 && CharCount(text) == maxChars_ && IsPrintable(c)) {
        // A full field: the character after the caret is overwritten; at the end nothing happens.
        int start = 0;
        int end = 0;
        edit_->GetSel(start, end);
        if (start < text.size() && CanEnterChar(c)) {
            // Both halves of a surrogate pair are selected, or the overwrite would leave a lone
            // half behind.
            const int width = text[start].isHighSurrogate() ? 2 : 1;
            edit_->SetSel(start, start + width);
            edit_->ReplaceSel(QString(c), true);
        }
        return;
    }
    if (CanEnterChar(c)) {
        DefaultChar(c);
    }
}
