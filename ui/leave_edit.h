#pragma once
// A number field that tells its dialog when the user enters or leaves it, after the field's own
// handling of the focus loss. Focus lost to another window (a message box, another program) is
// no leaving: only a move within the dialog runs the dialog's calculator.

#include <QFocusEvent>
#include <QLineEdit>

#include <functional>

#include "ui/edit_classes.h"

class CLeaveNumericEdit : public CNumericEdit {
public:
    using CNumericEdit::CNumericEdit;

    std::function<void()> onEnter;
    std::function<void()> onLeave;

    // A dialog going away lets go of its fields first: hiding it must not run its calculator.
    static void ForgetDialog(QWidget* dialog) {
        for (QLineEdit* child : dialog->findChildren<QLineEdit*>()) {
            if (auto* edit = dynamic_cast<CLeaveNumericEdit*>(child)) {
                edit->onEnter = nullptr;
                edit->onLeave = nullptr;
            }
        }
    }

protected:
    void focusInEvent(QFocusEvent* event) override {
        CNumericEdit::focusInEvent(event);
        if (onEnter && WithinDialog(event)) {
            onEnter();
        }
    }
    void focusOutEvent(QFocusEvent* event) override {
        CNumericEdit::focusOutEvent(event);
        if (onLeave && WithinDialog(event)) {
            onLeave();
        }
    }

private:
    static bool WithinDialog(const QFocusEvent* event) {
        return event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason;
    }
};
