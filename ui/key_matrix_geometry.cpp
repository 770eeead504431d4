/*
 * Turns an area into cells and a key into its colours, font and placed lines of text, with plain
 * numbers and strings only. MakeGrid divides the area and CellBounds derives every cell from that
 * result, so drawing and hit tests that share a grid agree on the edges. LayoutKeyText measures
 * through the metrics interface it is given, so its result depends on the font behind that
 * interface. Nothing is kept between calls.
 */
#include "ui/key_matrix_geometry.h"

#include <algorithm>
#include <climits>
#include <tuple>

#include "common/number.h"
#include "common/text.h"

namespace {

constexpr Colour kYellow = 0x00FFFF;

// The first remainder cells each take one spare pixel. A width of 10 in 3 columns has cell 3 and
// remainder 1, so the boundaries are 0, 4, 7 and 10.
int Boundary(int k, int cell, int remainder) { return k * cell + std::min(k, remainder); }

bool Contains(std::string_view text, std::string_view word) { return text.find(word) != std::string_view::npos; }

// The text's characters, each one UTF-8 sequence, so that nothing is cut inside a character.
std::vector<std::string> Characters(std::string_view text) {
    std::vector<std::string> chars;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = 1;
        // Bytes of the form 10xxxxxx continue a UTF-8 character. Since n starts at 1, the outer
        // loop advances even on malformed text.
        while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) {
            ++n;
        }
        chars.emplace_back(text.substr(i, n));
        i += n;
    }
    return chars;
}

std::string Join(const std::vector<std::string>& chars, std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to && i < chars.size(); ++i) {
        out += chars[i];
    }
    return out;
}

// Cuts the line in two: its first half with a hyphen, and the rest.
std::pair<std::string, std::string> CutInTwo(const std::string& line) {
    const std::vector<std::string> chars = Characters(line);
    // With an odd count the second half gets the extra character: 5 characters give 2 plus the
    // hyphen, then 3.
    const std::size_t half = chars.size() / 2;
    return {Join(chars, 0, half) + "-", Join(chars, half, chars.size())};
}

// Shortened from its end, ending in '.', until narrower than limit; empty when nothing is left.
std::string Shortened(const std::string& line, int limit, KeyTextMetrics& metrics) {
    if (metrics.Width(line) <= limit) {
        return line;
    }
    const std::vector<std::string> chars = Characters(line);
    // The test reads keep before it is lowered, so the first candidate already lacks one character
    // and the last is the '.' alone.
    for (std::size_t keep = chars.size(); keep-- > 0;) {
        std::string candidate = Join(chars, 0, keep) + ".";
        if (metrics.Width(candidate) < limit) {
            return candidate;
        }
    }
    return {};
}

}  // namespace

GridGeometry MakeGrid(int width, int height, int columns, int rows) {
    GridGeometry g;
    // Raising the counts to 1 keeps the divisions below from dividing by zero.
    columns = std::max(1, columns);
    rows = std::max(1, rows);
    g.cellWidth = width / columns;
    g.remainderX = width - g.cellWidth * columns;
    g.cellHeight = height / rows;
    g.remainderY = height - g.cellHeight * rows;
    return g;
}

CellRect CellBounds(const GridGeometry& grid, int row, int column, int yOffset) {
    // A cell's right boundary is computed just as the next cell's left one, so no gap or overlap
    // can arise. Row and column are not range-checked here.
    return {Boundary(column - 1, grid.cellWidth, grid.remainderX),
            yOffset + Boundary(row - 1, grid.cellHeight, grid.remainderY),
            Boundary(column, grid.cellWidth, grid.remainderX), yOffset + Boundary(row, grid.cellHeight, grid.remainderY)};
}


KeyLook LookOfKey(const MatrixKey& key, std::string_view currentMatrixId) {
    KeyLook look;
    look.back = Rgb(key.bp_red, key.bp_green, key.bp_blue);
    look.text = Rgb(key.bf_red, key.bf_green, key.bf_blue);
    look.frames = 2;
    // A key without a sub-matrix never stands for the matrix on show, also while none is loaded.
    const bool current = !key.id_matrice_child.empty() && key.id_matrice_child == RightTrimmedText(currentMatrixId);
    // This test comes before the types, so the highlight replaces the key's own colours and leaves
    // a single frame. Type 3 gets the same look without any sub-matrix.
    if (current || key.tip_elementa == 3) {
        return {kYellow, 0x000000, 1, {0x3232F0, 0x5050A0}, {}};
    }
    if (key.tip_elementa == 1) {
        look.first = {0xE6E6E6, 0x505050};
        look.second = {0x969696, 0x505050};
    } else if (key.tip_elementa == 2) {
        look.first = {0x3232FF, 0x2828A0};
        look.second = {0x0A0A96, 0x2828A0};
    } else if (!key.mj_ispisa.empty() && key.mj_ispisa[0] == '2') {
        // The print place matters only for keys that are not highlighted and whose type is neither
        // 1 nor 2; just its first character counts.
        look.first = {0x00FFFF, 0x002828};
        look.second = {0x00A0A0, 0x007878};
    } else {
        look.first = {0x32FF32, 0x003200};
        look.second = {0x14B414, 0x00A000};
    }
    return look;
}

KeyFontSpec FontOfKey(const MatrixKey& key) {
    KeyFontSpec font;
    font.height = LeadingInt(key.velicina_fonta.c_str());
    // The style words are found anywhere in the text but only in capitals: "BOLD ITALIC" sets
    // both, "bold" leaves 400.
    font.weight = Contains(key.stil_fonta, "BOLD") ? 700 : 400;
    font.italic = Contains(key.stil_fonta, "ITALIC");
    font.face = key.font;
    return font;
}

std::vector<KeyTextLine> LayoutKeyText(std::string_view rawText, const CellRect& cell, KeyTextMetrics& metrics) {
    const std::string text = TrimmedText(rawText);
    if (text.empty()) {
        return {};
    }
    const int w = cell.Width();
    const int h = cell.Height();
    const int tw = metrics.Width(text);
    const int th = metrics.LineHeight();
    // The number of lines the height allows, with a little overlap accepted. For a line height of
    // 16, three lines need a cell higher than 42 and two need more than 28.
    const int fit = h - 3 * th + 6 > 0 ? 3 : h - 2 * th + 4 > 0 ? 2 : 1;
    const int centreX = (cell.left + cell.right) / 2;
    const int centreY = (cell.top + cell.bottom) / 2;
    // A cell with height for one line only keeps the text whole, even when it is too wide.
    if (w - 8 >= tw || fit == 1) {
        return {{text, centreX - tw / 2, centreY - th / 2}};
    }

    const std::vector<std::string> chars = Characters(text);
    std::string lines[3];
    std::size_t lineChars[3] = {0, 0, 0};
    int current = 0;
    bool split = false;
    for (const std::string& c : chars) {
        // A blank ends a line only after three characters, so short words stay together: "A B
        // Cash" gives "A B" and "Cash". The blank at the split is dropped.
        if (current < 2 && c == " " && lineChars[current] >= 3) {
            ++current;
            split = true;
            continue;
        }
        lines[current] += c;
        ++lineChars[current];
    }
    if (!split) {
        const std::size_t n = chars.size();
        // Whole-number division: the ratio reaches 2 once the text is twice as wide as the cell. A
        // cell without width counts as the largest ratio instead of dividing by zero.
        const int ratio = w > 0 ? tw / w : INT_MAX;
        if (ratio < 2 || fit < 3) {
            lines[0] = Join(chars, 0, n / 2) + "-";
            lines[1] = Join(chars, n / 2, n);
            lines[2].clear();
        } else {
            // The last part takes what the division leaves over: 8 characters are cut into 2, 2
            // and 4.
            lines[0] = Join(chars, 0, n / 3) + "-";
            lines[1] = Join(chars, n / 3, 2 * (n / 3)) + "-";
            lines[2] = Join(chars, 2 * (n / 3), n);
        }
    } else if (fit == 3) {
        if (metrics.Width(lines[0]) > w) {
            lines[2] = lines[1];
            std::tie(lines[0], lines[1]) = CutInTwo(lines[0]);
        } else if (metrics.Width(lines[1]) > w) {
            std::tie(lines[1], lines[2]) = CutInTwo(lines[1]);
        }
    }
    for (std::string& line : lines) {
        // Six pixels less than the cell leave about three free on each side of a centred line.
        line = Shortened(line, w - 6, metrics);
    }

    std::vector<KeyTextLine> out;
    auto add = [&](const std::string& line, int y) {
        if (!line.empty()) {
            out.push_back({line, centreX - metrics.Width(line) / 2, y});
        }
    };
    const int top = centreY - th / 2;
    // Checked after shortening, so a third line that shrank to nothing gives the two-line
    // arrangement.
    if (lines[2].empty()) {
        const int gap = th / 2;
        add(lines[0], top - gap);
        add(lines[1], top + gap);
    } else {
        // Three lines in a tight cell move closer together: with line height 16, a cell 50 high
        // gives a gap of 12, one 60 high gives 16.
        const int gap = h - 3 * th <= 6 ? th - th / 4 : th;
        add(lines[0], top - gap);
        add(lines[1], top);
        add(lines[2], top + gap);
    }
    return out;
}
