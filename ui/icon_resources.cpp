/*
 * Draws the program's icons in code instead of loading pictures. A table maps each icon id to a
 * shape, a colour and a short tag; FindIcon looks the id up and DrawIcon paints the shape on a
 * transparent pixmap, scaled from a 32 x 32 grid. LoadIconResource and LoadIconPixmap are the ways
 * in, and an id that is not in the table gives an empty result. LoadBitmapResource paints one
 * larger picture that stands outside the table.
 */
#include "ui/icon_resources.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>

#include "ui/bgr_colour.h"

namespace {

// A new value needs its own case in DrawShape; without one the icon stays fully transparent.
// Several ids can share a shape and differ in colour or tag.
enum class Shape {
    Exit,       // door with an arrow
    Ok,         // tick
    Keyboard,
    HoverMark,  // the shared hover picture of many buttons: a bright arrow
    New,        // plus
    Edit,       // pencil
    Delete,     // cross on a sheet
    Help,       // question mark
    Coin,       // currency, with a language tag
    Calculate,  // sigma
    Transfer,   // two arrows
    Dot,        // row state
    Sheet,      // row of a document
    Badge,      // rounded tile with a short tag: row types, languages
};

struct IconSpec {
    int id;
    Shape shape;
    Colour colour;  // 0x00BBGGRR
    // Read for Coin and Badge only, and must not be null. A coin may have an empty tag, but a
    // badge needs at least one character, because its second position is read as well.
    const char* tag;
};

// The darker and brighter tones of a hue serve as pairs: 162 in dark red and 178 in red are the
// plain and hover icons of the close button in AddDocumentLineButtons.
constexpr Colour kDarkRed = Rgb(170, 30, 30);
constexpr Colour kRed = Rgb(235, 40, 40);
constexpr Colour kDarkGreen = Rgb(20, 130, 40);
constexpr Colour kGreen = Rgb(40, 200, 60);
constexpr Colour kBlue = Rgb(40, 90, 190);
constexpr Colour kLightBlue = Rgb(70, 150, 240);
constexpr Colour kGrey = Rgb(130, 130, 130);
constexpr Colour kGold = Rgb(230, 170, 20);
constexpr Colour kYellow = Rgb(250, 220, 40);
constexpr Colour kOrange = Rgb(230, 120, 20);

// The array takes its length from the list, so a new row needs no count. Ids have to be unique:
// FindIcon returns the first match, and a second row with the same id would never be drawn.
constexpr std::array kIcons{
    IconSpec{162, Shape::Exit, kDarkRed, ""},      IconSpec{178, Shape::Exit, kRed, ""},
    IconSpec{184, Shape::Ok, kDarkGreen, ""},      IconSpec{185, Shape::Ok, kGreen, ""},
    IconSpec{201, Shape::Keyboard, kGrey, ""},     IconSpec{332, Shape::HoverMark, kYellow, ""},
    IconSpec{182, Shape::New, kDarkGreen, ""},     IconSpec{183, Shape::New, kGreen, ""},
    IconSpec{179, Shape::Edit, kBlue, ""},         IconSpec{181, Shape::Edit, kLightBlue, ""},
    IconSpec{247, Shape::Edit, kLightBlue, ""},    IconSpec{199, Shape::Delete, kDarkRed, ""},
    IconSpec{200, Shape::Delete, kRed, ""},        IconSpec{163, Shape::Help, kBlue, ""},
    IconSpec{171, Shape::Help, kLightBlue, ""},    IconSpec{192, Shape::Coin, kGold, "HR"},
    IconSpec{292, Shape::Coin, kGold, "SI"},       IconSpec{293, Shape::Coin, kGold, "EN"},
    IconSpec{193, Shape::Coin, kYellow, ""},       IconSpec{394, Shape::Calculate, kBlue, ""},
    IconSpec{397, Shape::Transfer, kBlue, ""},     IconSpec{448, Shape::Transfer, kDarkGreen, ""},
    IconSpec{676, Shape::Transfer, kOrange, ""},   IconSpec{214, Shape::Dot, kGreen, ""},
    IconSpec{215, Shape::Dot, kGrey, ""},          IconSpec{149, Shape::Dot, kGreen, ""},
    IconSpec{165, Shape::Dot, kGrey, ""},          IconSpec{228, Shape::Sheet, kBlue, ""},
    IconSpec{209, Shape::Sheet, kOrange, ""},      IconSpec{239, Shape::Dot, kGreen, ""},
    IconSpec{240, Shape::Dot, kGrey, ""},          IconSpec{610, Shape::Sheet, kBlue, ""},
    IconSpec{612, Shape::Sheet, kGrey, ""},        IconSpec{613, Shape::Sheet, kDarkGreen, ""},
    IconSpec{614, Shape::Sheet, kGrey, ""},        IconSpec{373, Shape::Dot, kGreen, ""},
    IconSpec{375, Shape::Dot, kGrey, ""},          IconSpec{582, Shape::Dot, kGreen, ""},
    IconSpec{588, Shape::Dot, kGrey, ""},          IconSpec{562, Shape::Dot, kOrange, ""},
    IconSpec{220, Shape::Dot, kGrey, ""},          IconSpec{663, Shape::Sheet, kDarkGreen, ""},
    IconSpec{665, Shape::Sheet, kGrey, ""},        IconSpec{667, Shape::Dot, kGreen, ""},
    IconSpec{664, Shape::Dot, kGrey, ""},          IconSpec{478, Shape::Sheet, kDarkGreen, ""},
    IconSpec{674, Shape::Sheet, kRed, ""},         IconSpec{479, Shape::Dot, kGreen, ""},
    IconSpec{675, Shape::Dot, kRed, ""},           IconSpec{152, Shape::Dot, kBlue, ""},
    IconSpec{383, Shape::Dot, kOrange, ""},        IconSpec{399, Shape::Dot, kRed, ""},
    IconSpec{128, Shape::Coin, kGold, ""},         IconSpec{256, Shape::Sheet, kBlue, ""},
    IconSpec{258, Shape::Sheet, kGrey, ""},        IconSpec{348, Shape::Sheet, kDarkGreen, ""},
    // Configuration row types 0 and 3..7 (1 and 2 share 149 and 152).
    IconSpec{151, Shape::Badge, kGrey, "0"},       IconSpec{153, Shape::Badge, kOrange, "3"},
    IconSpec{154, Shape::Badge, kRed, "4"},        IconSpec{155, Shape::Badge, kDarkGreen, "5"},
    IconSpec{156, Shape::Badge, kLightBlue, "6"},  IconSpec{157, Shape::Badge, kDarkRed, "7"},
    // Languages of the translation table.
    IconSpec{295, Shape::Badge, kBlue, "HR"},      IconSpec{296, Shape::Badge, kRed, "EN"},
    IconSpec{297, Shape::Badge, kDarkGreen, "SI"},
};

// Not a row of kIcons, so IsIconResource answers false for it and the icon loaders return nothing;
// only LoadBitmapResource knows it.
constexpr int kFaceBitmapId = 269;
constexpr int kFaceBitmapSize = 115;

// The pointer leads into the constant table and stays good for the whole run; null means an
// unknown id.
const IconSpec* FindIcon(int id) {
    const auto it = std::find_if(kIcons.begin(), kIcons.end(), [id](const IconSpec& s) { return s.id == id; });
    return it == kIcons.end() ? nullptr : &*it;
}

// The size is in units of the design grid, as the painter is already scaled: 20 comes out as 10
// pixels in a 16-pixel icon. The painter's font and pen stay changed afterwards, so the shapes
// call this as their last step.
void DrawGlyph(QPainter& p, const QRectF& box, const QString& glyph, int pixels, const QColor& colour) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixels);
    font.setBold(true);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(box, Qt::AlignCenter, glyph);
}

// Draws the shape on a 32 x 32 design grid; the painter is scaled to the pixmap.
void DrawShape(QPainter& p, const IconSpec& spec) {
    const QColor colour = QColorFromBgr(spec.colour);
    // darker(160) divides the brightness by 1.6, so the grey of 130 gets an outline of about 81.
    const QColor outline = colour.darker(160);
    // At 16 or 24 pixels many grid coordinates fall between pixels, and without smoothing the
    // edges would look ragged.
    p.setRenderHint(QPainter::Antialiasing);
    switch (spec.shape) {
        case Shape::Exit: {
            p.setPen(QPen(outline, 1.5));
            p.setBrush(colour);
            p.drawRect(QRectF(6, 4, 14, 24));
            p.setBrush(Qt::white);
            p.drawEllipse(QPointF(17, 16), 1.5, 1.5);
            QPainterPath arrow;
            arrow.moveTo(18, 14);
            arrow.lineTo(24, 14);
            arrow.lineTo(24, 10);
            arrow.lineTo(30, 16);
            arrow.lineTo(24, 22);
            arrow.lineTo(24, 18);
            arrow.lineTo(18, 18);
            arrow.closeSubpath();
            p.setBrush(colour.lighter(130));
            // Drawn last, so that its tail, which starts at x 18, lies over the door's right edge
            // at 20.
            p.drawPath(arrow);
            break;
        }
        case Shape::Ok: {
            // The tick is a single thick line. The round caps add 2.5 units around its points, so
            // the right end reaches 29.5 and stays inside the grid.
            p.setPen(QPen(colour, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(QPolygonF({QPointF(6, 17), QPointF(13, 25), QPointF(27, 7)}));
            break;
        }
        case Shape::Keyboard: {
            p.setPen(QPen(outline, 1.5));
            p.setBrush(colour.lighter(150));
            p.drawRoundedRect(QRectF(2, 9, 28, 16), 3, 3);
            p.setBrush(Qt::white);
            p.setPen(QPen(outline, 0.8));
            for (int row = 0; row < 2; ++row) {
                for (int col = 0; col < 6; ++col) {
                    // Six keys, 4 units apart, run from 4.5 to 27.5 inside the body's 2 to 30. The
                    // two rows end at 19, which leaves room for the long key at 20.5.
                    p.drawRect(QRectF(4.5 + col * 4, 11.5 + row * 4.5, 3, 3));
                }
            }
            p.drawRect(QRectF(8.5, 20.5, 15, 2.5));
            break;
        }
        case Shape::HoverMark: {
            QPainterPath arrow;
            arrow.moveTo(6, 6);
            arrow.lineTo(26, 16);
            arrow.lineTo(6, 26);
            // This point lies to the right of the two left corners and gives the arrow its notched
            // back.
            arrow.lineTo(11, 16);
            arrow.closeSubpath();
            p.setPen(QPen(outline, 1.5));
            p.setBrush(colour);
            p.drawPath(arrow);
            break;
        }
        case Shape::New: {
            p.setPen(QPen(outline, 1));
            p.setBrush(colour);
            // Both bars are 24 long and 6 wide and centred on 16, so they cross in the middle of
            // the grid.
            p.drawRect(QRectF(13, 4, 6, 24));
            p.drawRect(QRectF(4, 13, 24, 6));
            break;
        }
        case Shape::Edit: {
            QPainterPath pencil;
            pencil.moveTo(6, 26);
            pencil.lineTo(8, 19);
            pencil.lineTo(22, 5);
            pencil.lineTo(27, 10);
            pencil.lineTo(13, 24);
            pencil.closeSubpath();
            p.setPen(QPen(outline, 1.5));
            p.setBrush(colour);
            p.drawPath(pencil);
            break;
        }
        case Shape::Delete: {
            p.setPen(QPen(Qt::gray, 1));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(7, 3, 18, 26));
            p.setPen(QPen(colour, 4, Qt::SolidLine, Qt::RoundCap));
            // With its pen of 4 the cross spans about 8 to 24, just inside the sheet's 7 to 25.
            p.drawLine(QPointF(10, 9), QPointF(22, 23));
            p.drawLine(QPointF(22, 9), QPointF(10, 23));
            break;
        }
        case Shape::Help: {
            p.setPen(QPen(outline, 1.5));
            p.setBrush(colour);
            p.drawEllipse(QRectF(3, 3, 26, 26));
            DrawGlyph(p, QRectF(3, 3, 26, 26), QStringLiteral("?"), 20, Qt::white);
            break;
        }
        case Shape::Coin: {
            p.setPen(QPen(outline, 1.5));
            p.setBrush(colour);
            p.drawEllipse(QRectF(3, 3, 26, 26));
            // An empty tag shows the general currency sign at 16 units; a tag such as "HR" is
            // drawn at 11 so that two letters fit into the circle.
            DrawGlyph(p, QRectF(3, 3, 26, 26), spec.tag[0] ? QString::fromLatin1(spec.tag) : QStringLiteral("\u00A4"),
                      spec.tag[0] ? 11 : 16, outline.darker(150));
            break;
        }
        case Shape::Calculate: {
            p.setPen(QPen(outline, 1.5));
            p.setBrush(colour.lighter(170));
            p.drawRoundedRect(QRectF(5, 3, 22, 26), 3, 3);
            DrawGlyph(p, QRectF(5, 3, 22, 26), QStringLiteral("\u03A3"), 18, colour.darker(130));
            break;
        }
        case Shape::Transfer: {
            p.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            // The upper arrow points right along y 11 and the lower one left along y 21; each head
            // is an open line of three points.
            p.drawLine(QPointF(5, 11), QPointF(25, 11));
            p.drawPolyline(QPolygonF({QPointF(20, 6), QPointF(26, 11), QPointF(20, 16)}));
            p.drawLine(QPointF(27, 21), QPointF(7, 21));
            p.drawPolyline(QPolygonF({QPointF(12, 16), QPointF(6, 21), QPointF(12, 26)}));
            break;
        }
        case Shape::Badge: {
            p.setPen(QPen(outline, 1.5));
            p.setBrush(colour);
            p.drawRoundedRect(QRectF(2, 4, 28, 24), 4, 4);
            // In a one-character tag the second position is the terminating zero, so "3" is drawn
            // at 18 units and "HR" at 13.
            DrawGlyph(p, QRectF(2, 4, 28, 24), QString::fromLatin1(spec.tag), spec.tag[1] ? 13 : 18, Qt::white);
            break;
        }
        case Shape::Dot: {
            p.setPen(QPen(outline, 1.5));
            p.setBrush(colour);
            p.drawEllipse(QRectF(6, 6, 20, 20));
            break;
        }
        case Shape::Sheet: {
            p.setPen(QPen(outline, 1.5));
            // The paper is white for every sheet, so the colour shows in the ruled lines and,
            // darkened, in the outline.
            p.setBrush(Qt::white);
            p.drawRect(QRectF(6, 3, 20, 26));
            p.setPen(QPen(colour, 2));
            for (int line = 0; line < 4; ++line) {
                // The lines lie at 9, 14, 19 and 24, within the sheet's 3 to 29.
                p.drawLine(QPointF(9, 9 + line * 5), QPointF(23, 9 + line * 5));
            }
            break;
        }
    }
}

QPixmap DrawIcon(const IconSpec& spec, int size) {
    QPixmap pixmap(size, size);
    // A new QPixmap has undefined content, so it is cleared before the shape is drawn; what the
    // shape leaves free lets the background show through.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    // The 32.0 makes this a real division: 24 pixels give a scale of 0.75, where whole numbers
    // would give 0.
    p.scale(size / 32.0, size / 32.0);
    DrawShape(p, spec);
    return pixmap;
}

}  // namespace

bool IsIconResource(int id) {
    return FindIcon(id) != nullptr;
}

QIcon LoadIconResource(int id) {
    const IconSpec* spec = FindIcon(id);
    if (!spec) {
        return {};
    }
    QIcon icon;
    // These are the sizes RowIconSize can return, so row images are drawn at their own size and
    // need no rescaling.
    for (int size : {16, 24, 32}) {
        icon.addPixmap(DrawIcon(*spec, size));
    }
    return icon;
}

// Draws the shape at exactly the size asked for rather than scaling one of the three sizes of the
// icon. An unknown id gives a null pixmap.
QPixmap LoadIconPixmap(int id, int size) {
    const IconSpec* spec = FindIcon(id);
    return spec ? DrawIcon(*spec, size) : QPixmap();
}

QPixmap LoadBitmapResource(int id) {
    if (id != kFaceBitmapId) {
        return {};
    }
    // The face of the main view's exchange-rate button: a raised tile with a coin.
    QPixmap face(kFaceBitmapSize, kFaceBitmapSize);
    // Stays visible as a rim of 2 pixels and in the corners that the rounded tile leaves free.
    face.fill(QColorFromBgr(Rgb(60, 90, 150)));
    QPainter p(&face);
    p.setRenderHint(QPainter::Antialiasing);
    // Runs from top to bottom over the full height, light to dark, which makes the tile look
    // raised.
    QLinearGradient gradient(0, 0, 0, kFaceBitmapSize);
    gradient.setColorAt(0, QColor(120, 160, 220));
    gradient.setColorAt(1, QColor(40, 70, 130));
    // Without this the tile would get the painter's default black outline; the coin sets its own
    // pen afterwards.
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawRoundedRect(QRectF(2, 2, kFaceBitmapSize - 4, kFaceBitmapSize - 4), 10, 10);
    p.setBrush(QColor(230, 190, 60));
    p.setPen(QPen(QColor(150, 110, 20), 2));
    p.drawEllipse(QRectF(62, 40, 40, 40));
    return face;
}

// Setting 1 gives 24 pixels and 2 gives 32; any other value, 0 and negative ones included, gives
// 16.
int RowIconSize(int heightSetting) {
    switch (heightSetting) {
        case 1:
            return 24;
        case 2:
            return 32;
        default:
            return 16;
    }
}
