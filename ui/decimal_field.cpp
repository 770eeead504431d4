/*
 * Remembers the last text and caret shown, so that a refused change can be undone: Changed passes
 * old and new state to the filter, shows the result and stores it for the next change.
 */
#include "ui/decimal_field.h"

#include <QLineEdit>

#include "ui/decimal_filter.h"

DecimalField::DecimalField(QLineEdit* edit, int decimals, int maxLength)
    : QObject(edit), edit_(edit), decimals_(decimals), maxLength_(maxLength) {
    previous_ = edit_->text().toStdString();
    connect(edit_, &QLineEdit::textChanged, this, [this] { Changed(); });
}

// The text on show keeps its old form until its next change.
void DecimalField::SetDecimals(int decimals, int maxLength) {
    decimals_ = decimals;
    maxLength_ = maxLength;
}

std::string DecimalField::Text() const { return edit_->text().toStdString(); }

void DecimalField::Changed() {
    if (busy_) {
        return;
    }
    // setText below emits textChanged again; the flag stops that nested call from filtering a
    // second time.
    busy_ = true;
    const std::string proposed = edit_->text().toStdString();
    if (decimals_ == 0 && proposed.find_first_of(".,") != std::string::npos && separatorRefused_) {
        separatorRefused_();
    }
    const FilteredText shown =
        FilterDecimalText(previous_, previousCaret_, proposed, edit_->cursorPosition(), decimals_, maxLength_);
    if (shown.text != proposed) {
        edit_->setText(QString::fromStdString(shown.text));
    }
    edit_->setCursorPosition(shown.caret);
    previous_ = shown.text;
    previousCaret_ = shown.caret;
    busy_ = false;
}
