/*
 * Compares GroupFrame with a plain QGroupBox by painting both to images under one style. With
 * Fusion the two may differ slightly; with the Windows style they must be equal.
 */
#include "platform/gui/group_frame.h"

#include <QImage>
#include <QStyle>
#include <QStyleFactory>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace gui {
namespace {

QImage Rendered(QGroupBox& box, QStyle* style, const QString& title, const QColor& background = QColor()) {
    // setStyle does not take ownership, so the style must outlive the box; the tests declare it
    // first.
    box.setStyle(style);
    if (background.isValid()) {
        QPalette colours = box.palette();
        colours.setColor(QPalette::Window, background);
        box.setPalette(colours);
    }
    box.setTitle(title);
    box.resize(220, 90);
    QImage image(box.size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels. The fill makes parts the box leaves unpainted equal in
    // both images.
    image.fill(Qt::white);
    box.render(&image);
    return image;
}

// The largest difference of one colour channel between the two images.
int LargestDifference(const QImage& a, const QImage& b) {
    // Walks over a's size, so both images must have the same size, which the caller asserts. Alpha
    // is not compared. Pixels (10, 20, 30) and (12, 15, 30) give 5.
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}

TEST(GroupFrameTest, LooksAsFusionsPictureFrameWithAndWithoutTitleOnAnyBackground) {
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("fusion")));
    ASSERT_NE(fusion, nullptr);
    // An invalid colour leaves the box's palette as it is; the light and the dark background check
    // that the lines take their shades from the palette.
    const struct {
        QString title;
        QColor background;
    } cases[] = {
        {QString(), QColor()},
        {QStringLiteral("Enter - OK,    Esc - Izlaz"), QColor()},
        {QStringLiteral("Enter - OK,    Esc - Izlaz"), QColor(198, 226, 255)},
        {QString(), QColor(40, 40, 40)},
    };
    for (const auto& c : cases) {
        QGroupBox picture;
        GroupFrame lines;
        const QImage expected = Rendered(picture, fusion.get(), c.title, c.background);
        const QImage drawn = Rendered(lines, fusion.get(), c.title, c.background);
        ASSERT_EQ(expected.size(), drawn.size());
        // The picture's corners are shaded a little differently; a misplaced or missing line
        // differs by ~50.
        EXPECT_LE(LargestDifference(expected, drawn), 8)
            << c.title.toStdString() << " " << c.background.name().toStdString();
    }
}

TEST(GroupFrameTest, OtherStylesDrawTheirOwnFrame) {
    const std::unique_ptr<QStyle> windows(QStyleFactory::create(QStringLiteral("windows")));
    ASSERT_NE(windows, nullptr);
    QGroupBox plain;
    GroupFrame lines;
    const QImage expected = Rendered(plain, windows.get(), QStringLiteral("Naslov"));
    EXPECT_EQ(Rendered(lines, windows.get(), QStringLiteral("Naslov")), expected);
}

}  // namespace
}  // namespace gui
