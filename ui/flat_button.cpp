/*
 * Paints a flat button from the look that FlatButtonLook works out of layout, state, pressed flag,
 * size and font height. SetColors stores the font size that SetButtonFont reads, so it has to be
 * called first, as SetUpDialogButton does. AddDocumentLineButtons builds a row of these buttons
 * from a small table.
 */
#include "ui/flat_button.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

#include "platform/gui/dialog.h"

CFlatButton::CFlatButton(QWidget* parent) : COwnerDrawButton(parent) {}

Colour CFlatButton::SetColors(Colour normal, Colour hover, int layout, int fontSize) {
    SetCaptionColours(normal, hover);
    layout_ = layout;
    fontSize_ = fontSize;
    update();
    return normal;
}

void CFlatButton::SetButtonFont(const std::string& face) {
    QFont font(FamilyForFace(face));
    // QFont accepts only positive pixel sizes, so zero or less falls back to 12.
    font.setPixelSize(fontSize_ > 0 ? fontSize_ : 12);
    font.setWeight(QFont::DemiBold);
    SetCaptionFont(font);
    update();
}

void CFlatButton::paintEvent(QPaintEvent*) {
    const QFontMetrics metrics(CaptionFont());
    const FlatButtonFace face = FlatButtonLook(layout_, State(), isDown(), size(), metrics.height());
    if (!face.drawn) {
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), BackgroundColour());
    painter.setFont(CaptionFont());
    DrawIcon(painter, face.look, face.icon);
    painter.setPen(CaptionColour(face.look));
    if (face.captionCentred) {
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    } else {
        // The box runs from the caption's left edge to the button's right and stays at least one
        // pixel wide; TextDontClip lets a longer caption run past it.
        const QRect box(face.caption, QSize(std::max(1, width() - face.caption.x()), metrics.height()));
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, text());
    }
    DrawFrame(painter, face.look.frame);
}

void SetUpDialogButton(CFlatButton& button, int normalIconId, int hoverIconId) {
    button.SetColors(0x000000, 0xFFFF00, kLayoutIconLeft, 12);
    button.SetIcons(normalIconId, hoverIconId);
    button.SetButtonFont("MS Sans Serif");
}

void AddDocumentLineButtons(gui::Dialog& dialog, const std::array<int, 4>& ids, int y) {
    const struct {
        int id;
        int icon;
        int hover;
        int x;
    } buttons[] = {
        {ids[0], 182, 332, 10}, {ids[1], 179, 247, 76}, {ids[2], 199, 200, 142}, {ids[3], 201, 332, 208},
        {gui::IDCANCEL, 162, 178, 730},
    };
    for (const auto& b : buttons) {
        auto* button = new CFlatButton;
        SetUpDialogButton(*button, b.icon, b.hover);
        if (b.id == gui::IDCANCEL) {
            // Comes after the common set-up so that white replaces black; the size stays 12, so
            // the font need not be made again.
            button->SetColors(0xFFFFFF, 0xFFFF00, kLayoutIconLeft, 12);
        }
        dialog.AttachControl(b.id, button, {b.x, y, 60, 48});
    }
}
