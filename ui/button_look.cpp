/*
 * Turns a button's state into its colours, frame and shift, then adds that shift to the flat
 * button's icon and caption so that both move together.
 */
#include "ui/button_look.h"

StateLook LookForState(int state, bool pushed) {
    switch (state) {
        case kButtonHover:
            return {true, true, 0, ButtonFrame::Raised};
        case kButtonPressed:
            return pushed ? StateLook{true, true, 1, ButtonFrame::Sunken} : StateLook{true, true, 0, ButtonFrame::None};
        default:
            return {false, false, 0, ButtonFrame::None};
    }
}

FlatButtonFace FlatButtonLook(int layout, int state, bool pushed, QSize size, int textHeight) {
    FlatButtonFace face;
    if (layout == kLayoutHidden) {
        face.drawn = false;
        return face;
    }
    face.look = LookForState(state, pushed);
    const bool centred = layout == kLayoutCentred;
    const QPoint origin = centred ? QPoint(size.width() / 2 - 17, size.height() / 2 - 16) : QPoint(0, 3);
    const int shift = face.look.shift;
    face.icon = origin + QPoint(shift, shift);
    // With the icon on the left and text 16 high, the caption starts at (33, 11); in the pushed
    // look it starts at (34, 12), beside an icon at (1, 4).
    face.caption = QPoint(origin.x() + 33 + shift, origin.y() + 16 + shift - textHeight / 2);
    face.captionCentred = centred;
    return face;
}
