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
    // The leave handler runs only when the field was typed in: a field passed over recomputes
    // nothing from the rounded figure it shows.
    bool leaveOnlyWhenTyped = false;

    // True when the text differs from what the field held when the user entered it: the field was
    // typed in, not passed over.
    bool TypedSinceEntered() const { return text() != entered_; }
    // Runs the leave handler while the focus stays (Enter on the dialog): the field counts as left
    // and entered again.
    void LeaveInPlace() {
        RunLeave();
        entered_ = text();
    }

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
        // Back from a message box the user is still in the field.
        if (!inside_) {
            inside_ = true;
            entered_ = text();
        }
        if (onEnter && WithinDialog(event)) {
            onEnter();
        }
    }
    void focusOutEvent(QFocusEvent* event) override {
        CNumericEdit::focusOutEvent(event);
        if (!WithinDialog(event)) {
            return;
        }
        inside_ = false;
        RunLeave();
    }

private:
    void RunLeave() {
        if (onLeave && (!leaveOnlyWhenTyped || TypedSinceEntered())) {
            onLeave();
        }
    }

    QString entered_;
    bool inside_ = false;

    static bool WithinDialog(const QFocusEvent* event) {
        return event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason;
    }
};
