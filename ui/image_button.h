#pragma once
// A push button whose face is a bitmap, with an icon and a caption drawn over it; it takes the
// size of its bitmap. Mouse handling and states are those of the flat button.

#include <QPixmap>

#include <string>

#include "ui/owner_draw_button.h"

class CImageButton : public COwnerDrawButton {
    Q_OBJECT

public:
    explicit CImageButton(QWidget* parent = nullptr);

    // Takes the bitmap as the face and gives the button exactly its size, keeping its position.
    // 1 when the bitmap exists, else 0 and nothing changes.
    int LoadButtonBitmap(int bitmapId);
    // Returns the normal colour.
    Colour SetColors(Colour normal, Colour hover);
    // The caption font: 12 pixels high, weight 600.
    void SetButtonFont(const std::string& face);

    QSize BitmapSize() const { return face_.size(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap face_;
};
