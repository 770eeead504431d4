/*
 * Gives small dialogs their colours, touch position and buttons. The colour functions change
 * single roles in a copy of the dialog's palette, so the other roles keep their values, and
 * controls inherit the result through Qt's palette propagation.
 */
#include "ui/dialog_look.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "platform/gui/dialog.h"
#include "ui/flat_button.h"

void ApplyDialogColours(QWidget& dialog, Colour back, Colour text) {
    QPalette palette = dialog.palette();
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button}) {
        palette.setColor(role, QColorFromBgr(back));
    }
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(role, QColorFromBgr(text));
    }
    dialog.setPalette(palette);
    dialog.setAutoFillBackground(true);
}

void SetOwnTextColour(QWidget& dialog, Colour text) {
    QPalette palette = dialog.palette();
    palette.setColor(QPalette::WindowText, QColorFromBgr(text));
    dialog.setPalette(palette);
}

// On a 1024 x 768 screen the offsets 320 and 90 give (192, 294).
QPoint TouchPlace(QSize screen, int dx, int dy) { return {screen.width() / 2 - dx, screen.height() / 2 - dy}; }

void PlaceForTouch(QWidget& dialog, int dx, int dy) {
    if (!gui::TouchMode()) {
        return;
    }
    // Qt returns null when there is no screen; the dialog then stays where it is.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        dialog.move(TouchPlace(screen->geometry().size(), dx, dy));
    }
}

CFlatButton* AddDialogButton(gui::Dialog& dialog, int id, const char* caption, const QRect& rect, int normalIconId,
                             int hoverIconId) {
    auto* button = new CFlatButton;
    button->setText(QString::fromUtf8(caption));
    // The button is created without a parent and joins the dialog here, before its look is set.
    dialog.AttachControl(id, button, rect);
    SetUpDialogButton(*button, normalIconId, hoverIconId);
    return button;
}
