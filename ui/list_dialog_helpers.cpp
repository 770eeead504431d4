/*
 * Small building blocks that dialogs call while they set up their controls. The labels, hooks and
 * connections made here are tied to a Qt parent or receiver, so the caller keeps no pointer and
 * frees nothing.
 */
#include "ui/list_dialog_helpers.h"

#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>

#include "platform/gui/dialog.h"
#include "platform/gui/list_control.h"
#include "ui/icon_resources.h"

namespace {

// Runs the handler when the watched field takes the focus from within the dialog.
class FocusInHook : public QObject {
public:
    FocusInHook(QObject* parent, std::function<void()> handler) : QObject(parent), handler_(std::move(handler)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                handler_();
            }
        }
        // The event is passed on and not swallowed, so the field still takes the focus after the
        // handler has run.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> handler_;
};

}  // namespace

void AddLabel(QWidget* dialog, const char* text, const QRect& rect) {
    auto* label = new QLabel(QString::fromUtf8(text), dialog);
    label->setGeometry(rect);
}

void UpperCaseEdit(QLineEdit* edit) {
    // textEdited reports only the user's typing, so the setText below does not call this again.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            // setText moves the cursor to the end; without putting it back, a letter typed
            // mid-text would throw the user there.
            const int cursor = edit->cursorPosition();
            edit->setText(upper);
            edit->setCursorPosition(cursor);
        }
    });
}

void OnFocusIn(gui::Dialog& dialog, int id, std::function<void()> handler) {
    if (QWidget* field = dialog.Item(id)) {
        field->installEventFilter(new FocusInHook(&dialog, std::move(handler)));
    }
}

void InsertListColumns(gui::ListControl& list, int activeIconId, int inactiveIconId, int iconSize,
                       std::span<const ListColumn> columns) {
    list.SetImageList({LoadIconResource(activeIconId), LoadIconResource(inactiveIconId)}, iconSize);
    int column = 0;
    for (const ListColumn& c : columns) {
        list.InsertColumn(column++, c.heading, c.width);
    }
}
