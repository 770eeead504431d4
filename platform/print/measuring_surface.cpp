/*
 * Measures text through another surface and records the boxes of the texts drawn here. Each
 * measurement lends the other surface this one's font and then puts its own back.
 */
#include "platform/print/measuring_surface.h"

#include <algorithm>

namespace platform::print {

MeasuringSurface::MeasuringSurface(Surface& measured) : measured_(measured), leftmost_(measured.PageSize().cx) {
    // Font, pen and alignment are taken over once; later changes on the other surface do not
    // follow.
    SelectFont(measured.CurrentFont());
    SelectPen(measured.CurrentPen());
    SetTextAlign(measured.CurrentTextAlign());
}

// The other surface measures in this one's font and gets its own back.
FontMetrics MeasuringSurface::FontMeasures() {
    const Font kept = measured_.SelectFont(CurrentFont());
    const FontMetrics metrics = measured_.Metrics();
    measured_.SelectFont(kept);
    return metrics;
}

int MeasuringSurface::TextWidth(std::string_view text) {
    const Font kept = measured_.SelectFont(CurrentFont());
    const int width = measured_.TextExtent(text).cx;
    measured_.SelectFont(kept);
    return width;
}

void MeasuringSurface::PutText(int, int, const Rect& box, std::string_view text) {
    if (!text.empty()) {
        leftmost_ = std::min(leftmost_, box.left);
        boxes_.push_back(box);
    }
}

}  // namespace platform::print
