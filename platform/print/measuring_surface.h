#pragma once
// A surface that draws nothing: it measures texts as another surface does and keeps where the texts
// drawn on it stand, so that a caller can place something beside them, or find that they do not fit,
// before they are drawn.

#include <string>
#include <string_view>
#include <vector>

#include "platform/print/surface.h"

namespace platform::print {

class MeasuringSurface : public Surface {
public:
    // Starts with the other surface's font, pen and text alignment.
    explicit MeasuringSurface(Surface& measured);

    Size PageSize() const override { return measured_.PageSize(); }
    Size PrintableSize() const override { return measured_.PrintableSize(); }
    bool StartPage(std::string&) override { return true; }
    bool EndPage(std::string&) override { return true; }
    bool EndDocument(std::string&) override { return true; }

    // The left edge of the leftmost non-empty text drawn; the page's width when none was.
    int LeftmostText() const { return leftmost_; }
    // The boxes of the non-empty texts drawn, in drawing order.
    const std::vector<Rect>& TextBoxes() const { return boxes_; }

protected:
    FontMetrics FontMeasures() override;
    int TextWidth(std::string_view text) override;
    void PutText(int x, int y, const Rect& box, std::string_view text) override;
    void PutLine(int, int, int, int) override {}
    void PutRectangle(const Rect&) override {}
    void PutFilledRectangle(const Rect&, Rgb) override {}
    void PutPicture(const Picture&, const Rect&) override {}

private:
    Surface& measured_;
    int leftmost_;
    std::vector<Rect> boxes_;
};

}  // namespace platform::print
