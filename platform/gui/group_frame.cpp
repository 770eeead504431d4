#include "platform/gui/group_frame.h"

#include <QPainter>
#include <QStyleOptionGroupBox>
#include <QStylePainter>

#include <algorithm>

namespace gui {

namespace {

// A colour laid over the background, as one opaque colour: a large shape of a translucent colour
// is blended by Qt on a pool of threads, which it would start for this one frame.
QColor Over(const QColor& background, QRgb colour, int alpha) {
    auto mix = [alpha](int under, int over) { return (under * (255 - alpha) + over * alpha + 127) / 255; };
    return QColor(mix(background.red(), qRed(colour)), mix(background.green(), qGreen(colour)),
                  mix(background.blue(), qBlue(colour)));
}

// Fusion's frame: a grey line one pixel in from the top and left edges with softened corners, a
// faint shadow inside it and a fainter fill.
void DrawFusionFrame(QPainter& painter, const QRect& r, const QColor& background) {
    if (r.width() < 6 || r.height() < 6) {
        return;
    }
    const QRect line = r.adjusted(1, 1, 0, 0);
    const QRect shadow = line.adjusted(1, 1, -1, -1);
    painter.fillRect(shadow.adjusted(1, 1, -1, -1), Over(background, qRgb(0, 0, 0), 3));
    const QColor shade = Over(background, qRgb(0, 0, 0), 8);
    const QColor grey = Over(background, qRgb(117, 117, 117), 50);
    const auto edges = [&painter](const QRect& box, const QColor& colour) {
        painter.fillRect(QRect(box.left() + 1, box.top(), box.width() - 2, 1), colour);
        painter.fillRect(QRect(box.left() + 1, box.bottom(), box.width() - 2, 1), colour);
        painter.fillRect(QRect(box.left(), box.top() + 1, 1, box.height() - 2), colour);
        painter.fillRect(QRect(box.right(), box.top() + 1, 1, box.height() - 2), colour);
    };
    edges(shadow, shade);
    edges(line, grey);
    const auto corners = [&painter](const QRect& box, const QColor& colour) {
        for (const QPoint at : {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()}) {
            painter.fillRect(QRect(at, QSize(1, 1)), colour);
        }
    };
    corners(line, Over(background, qRgb(32, 32, 32), 13));
    corners(shadow, Over(background, qRgb(90, 90, 90), 31));
}

}  // namespace

void GroupFrame::paintEvent(QPaintEvent* event) {
    if (style()->name() != QLatin1String("fusion")) {
        QGroupBox::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    // Fusion's frame starts below the title (or the check box), as the style places it.
    constexpr int kTopMargin = 3;
    int top = kTopMargin;
    if (isCheckable() || !title().isEmpty()) {
        top += std::max(style()->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight, &option, this),
                        option.fontMetrics.height());
    }
    if (option.subControls & QStyle::SC_GroupBoxFrame) {
        const QRect frame =
            style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, this);
        DrawFusionFrame(painter, frame.adjusted(0, top, 0, 0), palette().color(backgroundRole()));
    }
    option.subControls &= ~QStyle::SC_GroupBoxFrame;
    painter.drawComplexControl(QStyle::CC_GroupBox, option);
}

}  // namespace gui
