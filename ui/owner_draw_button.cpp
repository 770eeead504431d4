/*
 * Turns mouse events into a button state and supplies the pieces that derived buttons paint with.
 * Each handler that changes the look goes through ChangeState, which stores the state and asks for
 * a repaint, and then lets QPushButton do its own work, so clicks still come from Qt. The drawing
 * helpers do not read the state themselves: they follow the StateLook or frame passed in.
 */
#include "ui/owner_draw_button.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/print/font_faces.h"
#include "ui/icon_resources.h"

COwnerDrawButton::COwnerDrawButton(QWidget* parent) : QPushButton(parent) {
    // Without tracking, Qt sends move events only while a mouse button is held, and hover would
    // not start on a plain move.
    setMouseTracking(true);
    setFlat(true);
}

void COwnerDrawButton::SetIcons(int normalIconId, int hoverIconId) {
    // Resetting drawn along with the id makes the next paint load the new icon even if an old one
    // was already shown.
    normalIcon_ = {normalIconId, false, {}};
    hoverIcon_ = {hoverIconId, false, {}};
    update();
}

bool COwnerDrawButton::HasIcons() const {
    return IsIconResource(normalIcon_.id) || IsIconResource(hoverIcon_.id);
}

const QPixmap& COwnerDrawButton::LazyIcon::Get() {
    // The flag is tested instead of a null pixmap, so an id that yields no picture is looked up
    // once and not at each repaint.
    if (!drawn) {
        pixmap = LoadIconPixmap(id, kButtonIconSize);
        drawn = true;
    }
    return pixmap;
}

void COwnerDrawButton::ChangeState(int state) {
    state_ = state;
    update();
}

void COwnerDrawButton::mouseMoveEvent(QMouseEvent* event) {
    // Only the first move after construction or a leave changes the state. Later moves cause no
    // repaint, and a drag with the button down does not turn the pressed look back into hover.
    if (rearm_) {
        rearm_ = false;
        ChangeState(kButtonHover);
    }
    QPushButton::mouseMoveEvent(event);
}

void COwnerDrawButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        ChangeState(kButtonPressed);
    }
    QPushButton::mousePressEvent(event);
}

void COwnerDrawButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        ChangeState(kButtonHover);
    }
    QPushButton::mouseReleaseEvent(event);
}

void COwnerDrawButton::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QPushButton::mouseDoubleClickEvent(event);
        return;
    }
    // One more press at the button's corner, so that the release that follows clicks again.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(0, 0), mapToGlobal(QPointF(0, 0)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // The point (0, 0) lies inside the button's rectangle, which Qt checks before it takes the
    // button as down; the coming release then counts as a click.
    mousePressEvent(&press);
}

void COwnerDrawButton::leaveEvent(QEvent* event) {
    rearm_ = true;
    ChangeState(kButtonNormal);
    QPushButton::leaveEvent(event);
}

void COwnerDrawButton::DrawIcon(QPainter& painter, const StateLook& look, QPoint at) const {
    const QPixmap& icon = (look.hoverIcon ? hoverIcon_ : normalIcon_).Get();
    if (!icon.isNull()) {
        painter.drawPixmap(at, icon);
    }
}

void COwnerDrawButton::DrawFrame(QPainter& painter, ButtonFrame frame) const {
    if (frame == ButtonFrame::None) {
        return;
    }
    const QColor highlight = palette().color(QPalette::Light);
    const QColor shadow = palette().color(QPalette::Dark);
    const QColor topLeft = frame == ButtonFrame::Raised ? highlight : shadow;
    const QColor bottomRight = frame == ButtonFrame::Raised ? shadow : highlight;
    // QRect's right() and bottom() are the last pixels inside. For a 100 x 30 button they are 99
    // and 29: the first colour runs to x = 98 and y = 28, and the second takes the whole bottom
    // and right edges, including the two corners where the colours meet.
    const QRect r = rect();
    painter.setPen(topLeft);
    painter.drawLine(r.left(), r.top(), r.right() - 1, r.top());
    painter.drawLine(r.left(), r.top(), r.left(), r.bottom() - 1);
    painter.setPen(bottomRight);
    painter.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    painter.drawLine(r.right(), r.top(), r.right(), r.bottom());
}

QColor COwnerDrawButton::CaptionColour(const StateLook& look) const {
    return QColorFromBgr(look.hoverColour ? hoverColour_ : normalColour_);
}

QColor COwnerDrawButton::BackgroundColour() const {
    const QWidget* parent = parentWidget();
    // A button without a parent falls back to its own palette.
    return (parent ? parent->palette() : palette()).color(QPalette::Window);
}

QString FamilyForFace(const std::string& face) {
    return QString::fromStdString(platform::print::ResolveFace(face).family);
}
