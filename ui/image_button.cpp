/*
 * Paints the button in layers, from the bitmap at the bottom to the frame on top, so a later layer
 * covers the earlier ones. The setters store what they are given and request a repaint, and
 * paintEvent reads that state back.
 */
#include "ui/image_button.h"

#include <QPainter>

#include "ui/icon_resources.h"

CImageButton::CImageButton(QWidget* parent) : COwnerDrawButton(parent) {}

int CImageButton::LoadButtonBitmap(int bitmapId) {
    QPixmap face = LoadBitmapResource(bitmapId);
    // Testing a local copy first keeps the old face and size when the id is unknown.
    if (face.isNull()) {
        return 0;
    }
    face_ = face;
    resize(face_.size());
    update();
    return 1;
}

Colour CImageButton::SetColors(Colour normal, Colour hover) {
    SetCaptionColours(normal, hover);
    update();
    return normal;
}

void CImageButton::SetButtonFont(const std::string& face) {
    QFont font(FamilyForFace(face));
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    SetCaptionFont(font);
    update();
}

void CImageButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool pushed = isDown();
    if (!face_.isNull()) {
        painter.drawPixmap(0, 0, face_);
        if (pushed) {
            // The bitmap holds one picture; pushed, the same face is shown a shade darker.
            painter.fillRect(QRect(QPoint(0, 0), face_.size()), QColor(0, 0, 0, 60));
        }
    }
    const StateLook look = LookForState(State(), pushed);
    // look.shift moves icon and caption by the same amount, while face and frame stay in place.
    DrawIcon(painter, look, QPoint(look.shift, 3 + look.shift));
    painter.setFont(CaptionFont());
    painter.setPen(CaptionColour(look));
    painter.drawText(rect().translated(look.shift, look.shift), Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine,
                     text());
    DrawFrame(painter, look.frame);
}
