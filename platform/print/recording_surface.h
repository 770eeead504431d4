#pragma once
// A surface that keeps every drawing operation per page, for tests of what a printout draws.
//
// Its text metrics are fixed so that positions can be worked out by hand:
// - em = the font size in tenths of a point converted to logical units and rounded,
//   (sizeTenths * 5 + 6) / 12, at least 1 (Arial 10 pt: 42, 8.5 pt: 35, 5 pt: 21);
// - ascent = em * 9 / 10, descent = em / 5, line height = ascent + descent (10 pt: 37 + 8 = 45);
// - width = characters * em / 2, and characters * em * 3 / 5 for the monospaced faces (Courier);
//   characters are UTF-8 code points, so "Č" is one character. Bold and italic change nothing.
// All divisions drop the remainder. The printable area is the whole page.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/print/surface.h"

namespace platform::print {

enum class OpKind { Text, Line, Rectangle, FilledRectangle, Picture };

struct Operation {
    OpKind kind = OpKind::Text;
    // Text: the point passed to DrawText in (x1, y1). Line: its two ends. Rectangles and pictures:
    // the top left and bottom right corners.
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
    // Where the operation lands; for text the box worked out from the alignment.
    Rect box;
    // Text: the text. Picture: the file it was read from.
    std::string text;
    Font font;
    Pen pen;
    TextAlign align;
    Rgb colour = 0;
};

struct RecordedPage {
    int number = 0;
    std::vector<Operation> ops;

    // The first text operation whose text is exactly text, or null.
    const Operation* FindText(std::string_view text) const;
    // Every text operation whose text contains fragment, in drawing order.
    std::vector<const Operation*> FindTexts(std::string_view fragment) const;
    std::vector<std::string> Texts() const;
    std::vector<const Operation*> OpsOfKind(OpKind kind) const;
};

// One line per operation, in drawing order, for comparison with a golden file:
//   text 300,200 left/top "Arial Bold" 100 bold=0 italic=0 [300,200-555,245] "FIRMA"
//   line 300,500-2300,500 pen=4 solid
//   rect 300,480-2300,540 pen=4 solid
//   fill 300,480-2300,540 #000000
//   picture 550,750-2250,2750 "/path/cover_p.jpg"
std::string FormatPage(const RecordedPage& page);

class RecordingSurface : public Surface {
public:
    explicit RecordingSurface(Orientation orientation = Orientation::Portrait);

    Size PageSize() const override;
    Size PrintableSize() const override { return PageSize(); }

    bool StartPage(std::string& error) override;
    bool EndPage(std::string& error) override;
    bool EndDocument(std::string& error) override;

    const std::vector<RecordedPage>& Pages() const { return pages_; }
    // The page of the given 1-based number; throws std::out_of_range when there is none.
    const RecordedPage& Page(int number) const;
    bool DocumentEnded() const { return documentEnded_; }

    // The metrics above, for tests that work out positions.
    static FontMetrics MetricsOf(const Font& font);
    static int WidthOf(const Font& font, std::string_view text);

protected:
    FontMetrics FontMeasures() override;
    int TextWidth(std::string_view text) override;
    void PutText(int x, int y, const Rect& box, std::string_view text) override;
    void PutLine(int x1, int y1, int x2, int y2) override;
    void PutRectangle(const Rect& rect) override;
    void PutFilledRectangle(const Rect& rect, Rgb colour) override;
    void PutPicture(const Picture& picture, const Rect& rect) override;

private:
    // Drawing outside a page is a fault of the drawing code: it throws std::logic_error.
    Operation& Add(OpKind kind, const Rect& box);

    Orientation orientation_;
    std::vector<RecordedPage> pages_;
    bool inPage_ = false;
    bool documentEnded_ = false;
};

}  // namespace platform::print
