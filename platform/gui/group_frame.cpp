#include "platform/gui/group_frame.h"

#include <QPainter>
#include <QStyleOptionGroupBox>
#include <QStylePainter>

#include <algorithm>

namespace gui {

namespace {

// Fusion's frame: a grey line with rounded corners one pixel in from the top and left edges, a
// faint shadow inside it and a fainter fill.
void DrawFusionFrame(QPainter& painter, const QRect& r) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(r.adjusted(3, 3, -2, -2), QColor(0, 0, 0, 3));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0, 0, 0, 5), 1));
    painter.drawRect(QRectF(r).adjusted(2.5, 2.5, -1.5, -1.5));
    painter.setPen(QPen(QColor(117, 117, 117, 50), 1));
    painter.drawRoundedRect(QRectF(r).adjusted(1.5, 1.5, -0.5, -0.5), 1, 1);
    for (const QPoint corner : {QPoint(r.left() + 2, r.top() + 2), QPoint(r.right() - 1, r.top() + 2),
                                QPoint(r.left() + 2, r.bottom() - 1), QPoint(r.right() - 1, r.bottom() - 1)}) {
        painter.fillRect(QRect(corner, QSize(1, 1)), QColor(90, 90, 90, 25));
    }
    painter.restore();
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
        const QRect frame = style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, this);
        DrawFusionFrame(painter, frame.adjusted(0, top, 0, 0));
    }
    option.subControls &= ~QStyle::SC_GroupBoxFrame;
    painter.drawComplexControl(QStyle::CC_GroupBox, option);
}

}  // namespace gui
