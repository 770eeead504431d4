#pragma once
// The drawing surface of printed pages. Coordinates are logical units of 1/300 inch on both axes
// with the origin at the top left of the area the page is drawn on and y growing downwards; an A4
// page is 2300 x 3200 units in portrait and 3200 x 2300 in landscape. Text is UTF-8.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::print {

class Picture;

inline constexpr int kUnitsPerInch = 300;

enum class Orientation { Portrait, Landscape };

struct Size {
    int cx = 0;
    int cy = 0;
    bool operator==(const Size&) const = default;
};

// 2300 x 3200 for portrait, 3200 x 2300 for landscape.
Size PageSizeFor(Orientation orientation);

// A font as the system names it: a face such as "Arial Bold" or "Courier new" and a size in tenths
// of a point. The bold and italic flags add to what the face name already says.
struct Font {
    std::string face = "Arial";
    int sizeTenths = 100;
    bool bold = false;
    bool italic = false;
    bool operator==(const Font&) const = default;
};

enum class PenStyle { Solid, Dashed };

// A black pen; width in logical units.
struct Pen {
    int width = 1;
    PenStyle style = PenStyle::Solid;
    bool operator==(const Pen&) const = default;
};

enum class HAlign { Left, Right, Centre };
enum class VAlign { Top, Baseline };

// Where the point given to DrawText stands on the text: its left edge, right edge or middle, and
// the top of the text cell or the baseline.
struct TextAlign {
    HAlign h = HAlign::Left;
    VAlign v = VAlign::Top;
    bool operator==(const TextAlign&) const = default;
};

// The vertical measures of the selected font in logical units; height = ascent + descent is the
// height of a text line, as TextExtent reports it.
struct FontMetrics {
    int ascent = 0;
    int descent = 0;
};

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const Rect&) const = default;
};

// Whether the two boxes share any area (touching edges do not).
bool Overlap(const Rect& a, const Rect& b);

// 0xRRGGBB
using Rgb = std::uint32_t;

// Draws pages. The selected font, pen and text alignment stay until they are selected again, also
// across pages; each selection returns what was selected before so that a caller can restore it.
// Drawing belongs on a started page, between StartPage and EndPage: the printer ignores drawing
// outside one, the recording surface throws. Page and document calls return false with the reason
// in error when the output fails.
class Surface {
public:
    virtual ~Surface() = default;

    // The page in logical units.
    virtual Size PageSize() const = 0;
    // The part of the page the device can draw on, in logical units, with the origin at its top
    // left. A report that sizes its fonts relative to the printable width divides by its cx.
    virtual Size PrintableSize() const = 0;

    Font SelectFont(const Font& font);
    Pen SelectPen(const Pen& pen);
    TextAlign SetTextAlign(TextAlign align);
    const Font& CurrentFont() const { return font_; }
    const Pen& CurrentPen() const { return pen_; }
    TextAlign CurrentTextAlign() const { return align_; }

    // Width of the text and height of a line in the selected font.
    Size TextExtent(std::string_view text);
    FontMetrics Metrics() { return FontMeasures(); }
    // The box the text occupies when drawn at (x, y) with the current alignment.
    Rect TextBox(int x, int y, std::string_view text);

    // Draws the text at (x, y) with the current font and alignment, without background.
    void DrawText(int x, int y, std::string_view text);
    void DrawLine(int x1, int y1, int x2, int y2);
    // The frame of the rectangle with the current pen; the inside stays as it is.
    void DrawRectangle(int left, int top, int right, int bottom);
    void FillRectangle(int left, int top, int right, int bottom, Rgb colour = 0x000000);
    // The picture stretched to the rectangle of the given width and height; a null picture draws
    // nothing.
    void DrawPicture(const Picture& picture, int x, int y, int width, int height);

    virtual bool StartPage(std::string& error) = 0;
    virtual bool EndPage(std::string& error) = 0;
    virtual bool EndDocument(std::string& error) = 0;

protected:
    virtual void FontChanged() {}
    virtual FontMetrics FontMeasures() = 0;
    virtual int TextWidth(std::string_view text) = 0;

    // Whether PutText reads the right edge of its box. A surface that places text by the box's left
    // and top alone answers false: left-aligned text then comes with a box of no width, unmeasured.
    virtual bool ReadsTextRight() const { return true; }
    // box is where the text lands, computed from the anchor and the current alignment.
    virtual void PutText(int x, int y, const Rect& box, std::string_view text) = 0;
    virtual void PutLine(int x1, int y1, int x2, int y2) = 0;
    virtual void PutRectangle(const Rect& rect) = 0;
    virtual void PutFilledRectangle(const Rect& rect, Rgb colour) = 0;
    virtual void PutPicture(const Picture& picture, const Rect& rect) = 0;

private:
    // The box of text of the given width drawn at (x, y) with the current alignment.
    Rect BoxOf(int x, int y, int width);

    Font font_;
    Pen pen_;
    TextAlign align_;
};

}  // namespace platform::print
