#pragma once
// What an owner-drawn button paints in each of its states, worked out without widgets: which icon
// and caption colour, where they go and which frame is drawn.

#include <QPoint>
#include <QSize>

// The states of the flat and image buttons.
enum ButtonState : int {
    kButtonNormal = 1,
    kButtonHover = 2,
    kButtonPressed = 3,
};

// Layouts of the flat button.
enum FlatButtonLayout : int {
    kLayoutIconLeft = 0,
    kLayoutCentred = 2,
    kLayoutHidden = 7,
};

enum class ButtonFrame { None, Raised, Sunken };

struct StateLook {
    bool hoverIcon = false;
    bool hoverColour = false;
    // Icon and caption move by this many pixels right and down (the pushed look).
    int shift = 0;
    ButtonFrame frame = ButtonFrame::None;
    bool operator==(const StateLook&) const = default;
};

// The pushed look follows the control's own pushed state, so a press dragged off the button shows
// the hover icon without a frame.
StateLook LookForState(int state, bool pushed);

struct FlatButtonFace {
    bool drawn = true;
    StateLook look;
    QPoint icon;
    // The caption's top left; with the centred layout the caption is centred in the button instead.
    QPoint caption;
    bool captionCentred = false;
    bool operator==(const FlatButtonFace&) const = default;
};

// textHeight is the caption's height measured with the caption font, so the caption stands centred
// on the icon's vertical middle whatever the font size.
FlatButtonFace FlatButtonLook(int layout, int state, bool pushed, QSize size, int textHeight);
