/*
 * Holds the part of drawing that is common to all surfaces. It keeps the selected font, pen and
 * alignment, turns anchors and corners into ordered boxes, and hands these to the Put methods of
 * the derived surface. Text boxes rest on that surface's own measures of the current font, so the
 * font and alignment must be selected before measuring or drawing.
 */
#include "platform/print/surface.h"

#include <algorithm>
#include <utility>

#include "platform/print/picture.h"

namespace platform::print {

namespace {

Rect Normalised(int left, int top, int right, int bottom) {
    return Rect{std::min(left, right), std::min(top, bottom), std::max(left, right),
                std::max(top, bottom)};
}

}  // namespace

Size PageSizeFor(Orientation orientation) {
    return orientation == Orientation::Landscape ? Size{3200, 2300} : Size{2300, 3200};
}

// The comparisons are strict, so boxes spanning 0 to 10 and 10 to 20 do not overlap.
bool Overlap(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

Font Surface::SelectFont(const Font& font) {
    Font previous = std::exchange(font_, font);
    // The new font is already stored, so FontChanged can read it through CurrentFont. Selecting an
    // equal font, including the default one at the start, makes no call.
    if (!(previous == font_)) FontChanged();
    return previous;
}

Pen Surface::SelectPen(const Pen& pen) { return std::exchange(pen_, pen); }

TextAlign Surface::SetTextAlign(TextAlign align) { return std::exchange(align_, align); }

Size Surface::TextExtent(std::string_view text) {
    FontMetrics m = FontMeasures();
    return Size{TextWidth(text), m.ascent + m.descent};
}

Rect Surface::TextBox(int x, int y, std::string_view text) { return BoxOf(x, y, TextWidth(text)); }

Rect Surface::BoxOf(int x, int y, int width) {
    FontMetrics m = FontMeasures();
    int left = x;
    if (align_.h == HAlign::Right) left = x - width;
    // An odd width puts the extra unit on the right: 43 centred at 100 spans 79 to 122.
    if (align_.h == HAlign::Centre) left = x - width / 2;
    int top = align_.v == VAlign::Baseline ? y - m.ascent : y;
    return Rect{left, top, left + width, top + m.ascent + m.descent};
}

void Surface::DrawText(int x, int y, std::string_view text) {
    // Left-aligned text starts at x whatever its width: measure it only for a surface that reads it.
    const bool measure = align_.h != HAlign::Left || ReadsTextRight();
    PutText(x, y, measure ? TextBox(x, y, text) : BoxOf(x, y, 0), text);
}

void Surface::DrawLine(int x1, int y1, int x2, int y2) { PutLine(x1, y1, x2, y2); }

void Surface::DrawRectangle(int left, int top, int right, int bottom) {
    PutRectangle(Normalised(left, top, right, bottom));
}

void Surface::FillRectangle(int left, int top, int right, int bottom, Rgb colour) {
    PutFilledRectangle(Normalised(left, top, right, bottom), colour);
}

void Surface::DrawPicture(const Picture& picture, int x, int y, int width, int height) {
    // Returns before the surface is reached, so a null picture leaves no operation on a recording
    // surface.
    if (picture.IsNull()) return;
    PutPicture(picture, Normalised(x, y, x + width, y + height));
}

}  // namespace platform::print
