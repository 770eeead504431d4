#include "ui/list_dialog_helpers.h"

#include <QLabel>
#include <QLineEdit>

#include "platform/gui/list_control.h"
#include "ui/icon_resources.h"

void AddLabel(QWidget* dialog, const char* text, const QRect& rect) {
    auto* label = new QLabel(QString::fromUtf8(text), dialog);
    label->setGeometry(rect);
}

void UpperCaseEdit(QLineEdit* edit) {
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            const int cursor = edit->cursorPosition();
            edit->setText(upper);
            edit->setCursorPosition(cursor);
        }
    });
}

void InsertListColumns(gui::ListControl& list, int activeIconId, int inactiveIconId, int iconSize,
                       std::span<const ListColumn> columns) {
    list.SetImageList({LoadIconResource(activeIconId), LoadIconResource(inactiveIconId)}, iconSize);
    int column = 0;
    for (const ListColumn& c : columns) {
        list.InsertColumn(column++, c.heading, c.width);
    }
}
