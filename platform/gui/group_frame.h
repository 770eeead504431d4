#pragma once
// A group box whose frame is drawn with lines. Qt's Fusion style draws the frame from a picture,
// and the first picture read looks through every image plugin installed (loading some of them):
// milliseconds that a window shown while the program starts cannot spare. Other styles draw their
// own frame.

#include <QGroupBox>

namespace gui {

class GroupFrame : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace gui
