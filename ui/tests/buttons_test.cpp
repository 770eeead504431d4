/*
 * Checks the flat button's calculated look against a table, then drives real widgets with
 * simulated mouse events and compares their states, click counts and pixels. Stage supplies the
 * coloured parent window; a test adds its button first and shows the parent afterwards, which
 * makes the button visible with it. The pixel checks compare against the parent's colour, so the
 * two colour values have to stay equal.
 */
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "ui/button_look.h"
#include "ui/flat_button.h"
#include "ui/image_button.h"

namespace {

TEST(ButtonLook, FlatButtonFaceByLayoutAndState) {
    struct Case {
        const char* name;
        int layout;
        int state;
        bool pushed;
        QSize size;
        int textHeight;
        FlatButtonFace want;
    };
    const StateLook normal{false, false, 0, ButtonFrame::None};
    const StateLook hover{true, true, 0, ButtonFrame::Raised};
    const StateLook sunken{true, true, 1, ButtonFrame::Sunken};
    // Differs from the hover look only in having no frame.
    const StateLook draggedOff{true, true, 0, ButtonFrame::None};
    // With the icon's top at 3, its middle is 3 + 16 = 19, so a text 16 high starts at 19 - 8 = 11
    // and one 23 high at 19 - 11 = 8, the half rounded down. In the centred rows the icon starts
    // at (51 - 32) / 2 = 9 and the text at 9 + 16 - 8 = 17. Being pushed moves both one pixel
    // right and down; state 3 alone does not.
    const Case cases[] = {
        {"normal", 0, 1, false, {100, 40}, 16, {true, normal, {0, 3}, {33, 11}, false}},
        {"hover", 0, 2, false, {100, 40}, 16, {true, hover, {0, 3}, {33, 11}, false}},
        {"pressed", 0, 3, true, {100, 40}, 16, {true, sunken, {1, 4}, {34, 12}, false}},
        {"pressed, dragged off", 0, 3, false, {100, 40}, 16, {true, draggedOff, {0, 3}, {33, 11}, false}},
        // The caption stays centred on the icon's middle (y + 16) for any font size.
        {"large font", 0, 1, false, {100, 40}, 23, {true, normal, {0, 3}, {33, 8}, false}},
        {"centred", 2, 1, false, {101, 51}, 16, {true, normal, {33, 9}, {66, 17}, true}},
        {"centred pressed", 2, 3, true, {101, 51}, 16, {true, sunken, {34, 10}, {67, 18}, true}},
        {"hidden", 7, 2, false, {100, 40}, 16, {false, {}, {}, {}, false}},
        {"unused layout draws as layout 0", 5, 2, false, {100, 40}, 16, {true, hover, {0, 3}, {33, 11}, false}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FlatButtonLook(c.layout, c.state, c.pushed, c.size, c.textHeight), c.want) << c.name;
    }
}

// A double click as the window system delivers it: press, release, double click, release.
void DoubleClick(QWidget& w, QPoint at) {
    QTest::mouseClick(&w, Qt::LeftButton, {}, at);
    QTest::mouseDClick(&w, Qt::LeftButton, {}, at);
    QTest::mouseRelease(&w, Qt::LeftButton, {}, at);
}

// A coloured parent, as a dialog, that shows the buttons put on it.
struct Stage {
    QWidget parent;
    Stage() {
        parent.setAutoFillBackground(true);
        QPalette palette = parent.palette();
        palette.setColor(QPalette::Window, QColor(194, 213, 252));
        parent.setPalette(palette);
        parent.resize(300, 200);
    }
    template <class B>
    B& Add(QSize size = {120, 40}) {
        // The parent owns the button and deletes it, so a reference to it is good only as long as
        // the Stage lives.
        auto* button = new B(&parent);
        button->setGeometry(QRect(QPoint(10, 10), size));
        return *button;
    }
    void Show() {
        parent.show();
        // The wait has a time limit. Running out of it fails the expectation but does not stop the
        // test.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&parent));
    }
};

TEST(FlatButton, StatesFollowTheMouse) {
    Stage stage;
    auto& button = stage.Add<CFlatButton>();
    button.setText("OK");
    SetUpDialogButton(button, 184, 185);
    stage.Show();
    QSignalSpy clicks(&button, &QPushButton::clicked);

    EXPECT_EQ(button.State(), kButtonNormal);
    QTest::mouseMove(&button, QPoint(20, 20));
    EXPECT_EQ(button.State(), kButtonHover);
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(button.State(), kButtonPressed);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(button.State(), kButtonHover);
    EXPECT_EQ(clicks.count(), 1);
    // The leave event is sent by hand, since the test never moves the pointer off the button.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_EQ(button.State(), kButtonNormal);
    // Entering again hovers again.
    QTest::mouseMove(&button, QPoint(25, 20));
    EXPECT_EQ(button.State(), kButtonHover);
}

TEST(FlatButton, DoubleClickGivesTwoClicks) {
    Stage stage;
    auto& button = stage.Add<CFlatButton>();
    stage.Show();
    QSignalSpy clicks(&button, &QPushButton::clicked);
    DoubleClick(button, QPoint(20, 20));
    EXPECT_EQ(clicks.count(), 2);
}

TEST(FlatButton, HiddenLayoutStillClicks) {
    Stage stage;
    auto& button = stage.Add<CFlatButton>();
    // The layout changes only how the button looks. The widget is still shown with its parent and
    // receives the mouse.
    button.SetColors(0x000000, 0xFFFF00, kLayoutHidden, 14);
    stage.Show();
    QSignalSpy clicks(&button, &QPushButton::clicked);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(clicks.count(), 1);
}

// Pixels of the icon's square that differ from the background.
int IconPixels(const QImage& image, QColor background) {
    int count = 0;
    // The square covers rows 3 to 34 and columns 0 to 31, the icon's place in the uncentred rows
    // of the look table. An image lower than 35 rows ends the scan early.
    for (int y = 3; y < 35 && y < image.height(); ++y) {
        for (int x = 0; x < 32; ++x) {
            count += image.pixelColor(x, y) != background;
        }
    }
    return count;
}

TEST(FlatButton, DrawsIconsOnlyWhenItHasThem) {
    const QColor background(194, 213, 252);
    Stage stage;
    auto& plain = stage.Add<CFlatButton>();
    plain.setText("Izlaz");
    SetUpDialogButton(plain, 0, 0);
    stage.Show();
    const QImage withoutIcons = plain.grab().toImage();
    EXPECT_FALSE(plain.HasIcons());
    EXPECT_EQ(IconPixels(withoutIcons, background), 0);
    // The caption is drawn to the right of the icon's place.
    bool captionDrawn = false;
    // Column 33 is the caption's left edge in the look table, and 120 by 40 is the size Stage
    // gives the button. One differing pixel is enough, so both loops stop at the first.
    for (int x = 33; x < 120 && !captionDrawn; ++x) {
        for (int y = 0; y < 40 && !captionDrawn; ++y) {
            captionDrawn = withoutIcons.pixelColor(x, y) != background;
        }
    }
    EXPECT_TRUE(captionDrawn);

    Stage other;
    auto& withIcons = other.Add<CFlatButton>();
    SetUpDialogButton(withIcons, 162, 178);
    other.Show();
    // More than 20 of the 1024 pixels proves that an icon was drawn without tying the test to its
    // exact picture.
    EXPECT_GT(IconPixels(withIcons.grab().toImage(), background), 20);
}

TEST(ImageButton, TakesTheSizeOfItsBitmap) {
    CImageButton button;
    button.setGeometry(5, 6, 50, 20);
    // A failed load returns 0 and must leave the size alone. A successful one resizes the button
    // but keeps its position.
    EXPECT_EQ(button.LoadButtonBitmap(4711), 0);
    EXPECT_EQ(button.size(), QSize(50, 20));
    EXPECT_EQ(button.LoadButtonBitmap(269), 1);
    EXPECT_EQ(button.size(), QSize(115, 115));
    EXPECT_EQ(button.pos(), QPoint(5, 6));
    EXPECT_EQ(button.SetColors(0x8E8E8E, 0xFFFF00), 0x8E8E8Eu);
}

TEST(ImageButton, MouseStatesAsTheFlatButton) {
    Stage stage;
    auto& button = stage.Add<CImageButton>();
    button.LoadButtonBitmap(269);
    button.SetIcons(192, 193);
    stage.Show();
    QSignalSpy clicks(&button, &QPushButton::clicked);
    // The point lies inside the button only because the bitmap made it 115 by 115. Stage gave it a
    // height of 40, so the load has to come first.
    QTest::mouseMove(&button, QPoint(50, 50));
    EXPECT_EQ(button.State(), kButtonHover);
    DoubleClick(button, QPoint(50, 50));
    EXPECT_EQ(clicks.count(), 2);
    EXPECT_FALSE(button.grab().toImage().isNull());
}

}  // namespace
