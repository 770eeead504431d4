/*
 * Records drawing instead of carrying it out: each Put call coming from the base surface becomes
 * an Operation appended to the last page, together with the font, pen and alignment selected at
 * that moment. StartPage adds that page, EndPage closes it and EndDocument bars further pages; two
 * flags keep this order. Text is measured by integer arithmetic on the font size and the character
 * count, without rendering a font. The recorded pages can then be searched or written out as lines
 * of text.
 */
#include "platform/print/recording_surface.h"

#include <algorithm>
#include <limits>

#include "platform/print/font_faces.h"
#include "platform/print/picture.h"

namespace platform::print {

namespace {

// Sizes are bounded so that the arithmetic below cannot overflow.
constexpr int kMaxSizeTenths = 72000;

// A tenth of a point is 1/720 inch, so the factor to units is 300/720 = 5/12, and adding 6 before
// the division rounds to the nearest: 85 tenths give 431 / 12 = 35. Zero and negative sizes end up
// as 1.
int EmOf(const Font& font) {
    return std::max(1, (std::clamp(font.sizeTenths, 0, kMaxSizeTenths) * 5 + 6) / 12);
}

int CodePoints(std::string_view text) {
    // Counts every byte that does not continue a UTF-8 sequence.
    return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) {
        // Continuation bytes have the form 10xxxxxx: "Č" is C4 8C, and only C4 is counted.
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

const char* HName(HAlign h) {
    switch (h) {
    case HAlign::Left: return "left";
    case HAlign::Right: return "right";
    case HAlign::Centre: return "centre";
    }
    return "?";
}

std::string Corners(int x1, int y1, int x2, int y2) {
    return std::to_string(x1) + "," + std::to_string(y1) + "-" + std::to_string(x2) + "," +
           std::to_string(y2);
}

std::string PenText(const Pen& pen) {
    return "pen=" + std::to_string(pen.width) +
           (pen.style == PenStyle::Dashed ? " dashed" : " solid");
}

std::string ColourText(Rgb colour) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text = "#";
    // Takes four bits at a time from bit 23 down, which gives six digits with leading zeros kept;
    // bits above the lowest 24 are left out.
    for (int shift = 20; shift >= 0; shift -= 4) text.push_back(digits[(colour >> shift) & 0xF]);
    return text;
}

std::string FormatOperation(const Operation& op) {
    switch (op.kind) {
    case OpKind::Text:
        return "text " + std::to_string(op.x1) + "," + std::to_string(op.y1) + " " +
               HName(op.align.h) + (op.align.v == VAlign::Baseline ? "/baseline" : "/top") +
               " \"" + op.font.face + "\" " + std::to_string(op.font.sizeTenths) +
               " bold=" + (op.font.bold ? "1" : "0") + " italic=" + (op.font.italic ? "1" : "0") +
               " [" + Corners(op.box.left, op.box.top, op.box.right, op.box.bottom) + "] \"" +
               op.text + "\"";
    case OpKind::Line:
        return "line " + Corners(op.x1, op.y1, op.x2, op.y2) + " " + PenText(op.pen);
    case OpKind::Rectangle:
        return "rect " + Corners(op.x1, op.y1, op.x2, op.y2) + " " + PenText(op.pen);
    case OpKind::FilledRectangle:
        return "fill " + Corners(op.x1, op.y1, op.x2, op.y2) + " " + ColourText(op.colour);
    case OpKind::Picture:
        return "picture " + Corners(op.x1, op.y1, op.x2, op.y2) + " \"" + op.text + "\"";
    }
    return "?";
}

}  // namespace

// The pointer leads into ops, so it holds only until another operation is added to the page.
const Operation* RecordedPage::FindText(std::string_view text) const {
    for (const Operation& op : ops)
        if (op.kind == OpKind::Text && op.text == text) return &op;
    return nullptr;
}

std::vector<const Operation*> RecordedPage::FindTexts(std::string_view fragment) const {
    std::vector<const Operation*> found;
    for (const Operation& op : ops)
        if (op.kind == OpKind::Text && op.text.find(fragment) != std::string::npos)
            found.push_back(&op);
    return found;
}

std::vector<std::string> RecordedPage::Texts() const {
    std::vector<std::string> texts;
    for (const Operation& op : ops)
        if (op.kind == OpKind::Text) texts.push_back(op.text);
    return texts;
}

std::vector<const Operation*> RecordedPage::OpsOfKind(OpKind kind) const {
    std::vector<const Operation*> found;
    for (const Operation& op : ops)
        if (op.kind == kind) found.push_back(&op);
    return found;
}

// Each operation ends with a newline, the last one too, and a page without operations gives an
// empty string. The page number is not written.
std::string FormatPage(const RecordedPage& page) {
    std::string text;
    for (const Operation& op : page.ops) text += FormatOperation(op) + "\n";
    return text;
}

RecordingSurface::RecordingSurface(Orientation orientation) : orientation_(orientation) {}

Size RecordingSurface::PageSize() const { return PageSizeFor(orientation_); }

bool RecordingSurface::StartPage(std::string& error) {
    if (documentEnded_ || inPage_) {
        error = documentEnded_ ? "The document has ended." : "A page is already started.";
        return false;
    }
    // The number is taken from the size before the page is added, so the first page is 1 and
    // stands at index 0, as Page expects.
    pages_.push_back(RecordedPage{static_cast<int>(pages_.size()) + 1, {}});
    inPage_ = true;
    return true;
}

bool RecordingSurface::EndPage(std::string& error) {
    if (!inPage_) {
        error = "No page is started.";
        return false;
    }
    inPage_ = false;
    return true;
}

bool RecordingSurface::EndDocument(std::string& error) {
    // An open page is closed first, since Add checks only inPage_ and would otherwise still accept
    // drawing after the end.
    if (inPage_ && !EndPage(error)) return false;
    documentEnded_ = true;
    return true;
}

const RecordedPage& RecordingSurface::Page(int number) const {
    if (number < 1 || number > static_cast<int>(pages_.size()))
        throw std::out_of_range("no recorded page " + std::to_string(number));
    return pages_[static_cast<size_t>(number - 1)];
}

FontMetrics RecordingSurface::MetricsOf(const Font& font) {
    int em = EmOf(font);
    return FontMetrics{em * 9 / 10, em / 5};
}

int RecordingSurface::WidthOf(const Font& font, std::string_view text) {
    long long em = EmOf(font);
    long long characters = CodePoints(text);
    // Multiplying before dividing drops the remainder once for the whole text: three characters at
    // em 35 give 105 / 2 = 52, not 3 * 17 = 51.
    long long width = ResolveFace(font.face).monospace ? characters * em * 3 / 5 : characters * em / 2;
    // The product is formed in long long and capped here, so a huge text cannot turn into a
    // negative width.
    return static_cast<int>(std::min<long long>(width, std::numeric_limits<int>::max()));
}

FontMetrics RecordingSurface::FontMeasures() { return MetricsOf(CurrentFont()); }

int RecordingSurface::TextWidth(std::string_view text) { return WidthOf(CurrentFont(), text); }

// Copies the current state into the operation, so later selections do not alter what was recorded.
// The corners start out as those of the box, which suits rectangles and pictures; text and lines
// overwrite them. The reference holds only until the next Add on the page.
Operation& RecordingSurface::Add(OpKind kind, const Rect& box) {
    if (!inPage_) throw std::logic_error("drawing outside a page");
    Operation& op = pages_.back().ops.emplace_back();
    op.kind = kind;
    op.box = box;
    op.x1 = box.left;
    op.y1 = box.top;
    op.x2 = box.right;
    op.y2 = box.bottom;
    op.font = CurrentFont();
    op.pen = CurrentPen();
    op.align = CurrentTextAlign();
    return op;
}

// Both points are set to the anchor, while the box keeps where the text lands; for right-aligned
// text the anchor is the box's right edge.
void RecordingSurface::PutText(int x, int y, const Rect& box, std::string_view text) {
    Operation& op = Add(OpKind::Text, box);
    op.x1 = x;
    op.y1 = y;
    op.x2 = x;
    op.y2 = y;
    op.text = text;
}

// The box has its corners in order, but the ends stay as drawn: a line from 300,500 to 100,200 has
// the box 100,200-300,500.
void RecordingSurface::PutLine(int x1, int y1, int x2, int y2) {
    Operation& op = Add(OpKind::Line, Rect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2),
                                           std::max(y1, y2)});
    op.x1 = x1;
    op.y1 = y1;
    op.x2 = x2;
    op.y2 = y2;
}

void RecordingSurface::PutRectangle(const Rect& rect) { Add(OpKind::Rectangle, rect); }

void RecordingSurface::PutFilledRectangle(const Rect& rect, Rgb colour) {
    Add(OpKind::FilledRectangle, rect).colour = colour;
}

void RecordingSurface::PutPicture(const Picture& picture, const Rect& rect) {
    Add(OpKind::Picture, rect).text = picture.Path();
}

}  // namespace platform::print
