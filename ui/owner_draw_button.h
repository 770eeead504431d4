#pragma once
// The mouse handling and the parts shared by the owner-drawn buttons: hover on the first move over
// the button, pressed while the left button is down, hover again when it comes up, normal when the
// pointer leaves; every change repaints the whole button. The second click of a double click is
// one more press, so a double click gives two clicks.

#include <QPixmap>
#include <QPushButton>

#include "ui/bgr_colour.h"
#include "ui/button_look.h"

class QPainter;

class COwnerDrawButton : public QPushButton {
    Q_OBJECT

public:
    explicit COwnerDrawButton(QWidget* parent = nullptr);

    // Both icons by resource id; an unknown id leaves that icon empty, and an empty icon draws
    // nothing. Each is drawn when first painted: most buttons never show their hover icon.
    void SetIcons(int normalIconId, int hoverIconId);

    int State() const { return state_; }
    Colour NormalColour() const { return normalColour_; }
    Colour HoverColour() const { return hoverColour_; }
    const QFont& CaptionFont() const { return captionFont_; }
    bool HasIcons() const;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

    // The state's icon at (x, y) in the button's icon size.
    void DrawIcon(QPainter& painter, const StateLook& look, QPoint at) const;
    // The frame around the whole button.
    void DrawFrame(QPainter& painter, ButtonFrame frame) const;
    QColor CaptionColour(const StateLook& look) const;
    // The background colour the parent gave the button.
    QColor BackgroundColour() const;

    void SetCaptionColours(Colour normal, Colour hover) {
        normalColour_ = normal;
        hoverColour_ = hover;
    }
    void SetCaptionFont(const QFont& font) { captionFont_ = font; }

private:
    void ChangeState(int state);

    // An icon by resource id, drawn on first use (0: none asked for).
    struct LazyIcon {
        int id = 0;
        bool drawn = false;
        QPixmap pixmap;
        const QPixmap& Get();
    };
    mutable LazyIcon normalIcon_;
    mutable LazyIcon hoverIcon_;
    QFont captionFont_;
    int state_ = kButtonNormal;
    Colour normalColour_ = 0xFFFFFF;
    Colour hoverColour_ = 0xFFFFFF;
    bool rearm_ = true;
};

// The family that stands for a face the system names ("MS Sans Serif", "Arial", ...).
QString FamilyForFace(const std::string& face);
