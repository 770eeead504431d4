#pragma once
// What the small common dialogs share: their background and text colours and their place on the
// screen in touch mode.

#include <QPoint>
#include <QSize>

#include "ui/bgr_colour.h"

class CFlatButton;
class QRect;
class QWidget;

namespace gui {
class Dialog;
}

// The background of the coloured small dialogs, RGB(194, 213, 252).
inline constexpr Colour kSmallDialogBack = 0xFCD5C2;

// The dialog and every control on it paint their background in back and their texts in text.
void ApplyDialogColours(QWidget& dialog, Colour back, Colour text);

// The texts of the dialog's own labels and check boxes in text. A palette, not a style sheet: a
// style sheet would reach into every dialog this one opens and paint their texts so too, white on
// their grey.
void SetOwnTextColour(QWidget& dialog, Colour text);

// In touch mode the dialog's top left lies at (screen width / 2 - dx, screen height / 2 - dy).
QPoint TouchPlace(QSize screen, int dx, int dy);
// Moves the dialog there when touch mode is on; its size stays.
void PlaceForTouch(QWidget& dialog, int dx, int dy);

// A flat button with the usual dialog look put on the dialog under its id.
CFlatButton* AddDialogButton(gui::Dialog& dialog, int id, const char* caption, const QRect& rect, int normalIconId,
                             int hoverIconId);
