#pragma once
// The push button of the program's dialogs: no border of its own, an icon and a caption on the
// dialog's background, a raised frame while the mouse is over it and a sunken one while it is
// pushed, and other icon and caption colours on hover. Dialogs set it up once: SetColors, SetIcons,
// SetButtonFont.

#include <array>
#include <string>

#include "ui/owner_draw_button.h"

namespace gui {
class Dialog;
}

class CFlatButton : public COwnerDrawButton {
    Q_OBJECT

public:
    explicit CFlatButton(QWidget* parent = nullptr);

    // Before SetButtonFont, which takes the font size from here. Returns the normal colour.
    Colour SetColors(Colour normal, Colour hover, int layout, int fontSize);
    // The caption font: the face at the font size as character height in pixels, weight 600.
    void SetButtonFont(const std::string& face);

    int Layout() const { return layout_; }
    int FontSize() const { return fontSize_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int fontSize_ = 12;
    int layout_ = kLayoutIconLeft;
};

// The set-up of most dialog buttons: black caption, cyan on hover, icon at the left, 12 pixels,
// "MS Sans Serif".
void SetUpDialogButton(CFlatButton& button, int normalIconId, int hoverIconId);

// The flat buttons below a document's line list, 60 by 48 at y: new, change, delete and the
// on-screen keyboard (ids in that order) at the left, close (IDCANCEL, white caption) at the right.
void AddDocumentLineButtons(gui::Dialog& dialog, const std::array<int, 4>& ids, int y);
