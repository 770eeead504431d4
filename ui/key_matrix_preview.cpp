/*
 * Draws the main matrix and the root matrix below it, and finds the key under a point. Both tasks
 * rebuild the grid from layout_ and take cells from CellBounds, so a hit matches what was painted
 * as long as layout_ and the keys are unchanged. DrawKey joins the parts: look, font, text layout,
 * then painting. Building a grid also writes its measures back to layout_, and DrawMatrix refills
 * occupancy_ on each drawing that has a grid.
 */
#include "ui/key_matrix_preview.h"

#include <QFontMetrics>
#include <QPainter>

#include <cstring>

#include "ui/owner_draw_button.h"

namespace {

// Measures with the same font that DrawKey paints with, so the widths used for centring fit the
// drawn text.
class PainterMetrics : public KeyTextMetrics {
public:
    explicit PainterMetrics(const QFont& font) : metrics_(font) {}
    int Width(std::string_view text) override {
        return metrics_.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }
    int LineHeight() override { return metrics_.height(); }
    int Ascent() const { return metrics_.ascent(); }

private:
    QFontMetrics metrics_;
};

void Fill(QPainter& painter, const CellRect& r, Colour colour) {
    // Width and height leave out the right and bottom boundaries, which belong to the next cells.
    painter.fillRect(QRect(r.left, r.top, r.Width(), r.Height()), QColorFromBgr(colour));
}

// Top and left edges in one colour, bottom and right in the other, inside the rectangle.
void Frame(QPainter& painter, const CellRect& r, const KeyFrame& frame) {
    // Without this, a tiny cell shrunk past zero would get lines running backwards.
    if (r.Width() < 1 || r.Height() < 1) {
        return;
    }
    painter.setPen(QColorFromBgr(frame.topLeft));
    // drawLine paints its end point too, hence the 1 taken off right and bottom.
    painter.drawLine(r.left, r.top, r.right - 1, r.top);
    painter.drawLine(r.left, r.top, r.left, r.bottom - 1);
    painter.setPen(QColorFromBgr(frame.bottomRight));
    // Drawn second, this colour takes the bottom-left and top-right corner pixels that both pairs
    // of edges share.
    painter.drawLine(r.left, r.bottom - 1, r.right - 1, r.bottom - 1);
    painter.drawLine(r.right - 1, r.top, r.right - 1, r.bottom - 1);
}

CellRect Shrunk(const CellRect& r) { return {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}; }

}  // namespace

GridGeometry CKeyMatrixPreview::MainGrid() {
    const GridGeometry grid = MakeGrid(layout_.width, layout_.mainHeight, layout_.columns, layout_.rows);
    layout_.cellWidth = grid.cellWidth;
    layout_.cellHeight = grid.cellHeight;
    layout_.remainderX = grid.remainderX;
    layout_.remainderY = grid.remainderY;
    return grid;
}

// The root area has the height left below the main one. Callers should use the returned grid,
// since the remainders in layout_ belong to whichever grid was built last.
GridGeometry CKeyMatrixPreview::RootGrid() {
    const GridGeometry grid =
        MakeGrid(layout_.width, layout_.totalHeight - layout_.mainHeight, layout_.rootColumns, layout_.rootRows);
    layout_.rootCellWidth = grid.cellWidth;
    layout_.rootCellHeight = grid.cellHeight;
    // The remainder fields serve both areas.
    layout_.remainderX = grid.remainderX;
    layout_.remainderY = grid.remainderY;
    return grid;
}

void CKeyMatrixPreview::DrawMatrix(QPainter& painter, const std::vector<MatrixKey>& keys) {
    if (layout_.rows < 1 || layout_.columns < 1) {
        return;
    }
    const GridGeometry grid = MainGrid();
    // Marks from the previous drawing must go first, or the cell of a removed key would not be
    // painted as empty.
    std::memset(occupancy_, 0, sizeof occupancy_);
    for (const MatrixKey& key : keys) {
        // The position comes from the record, so it is checked before it indexes the fixed array;
        // 1-based numbers become 0-based.
        if (key.redak >= 1 && key.redak <= kMatrixMaxRows && key.kolona >= 1 && key.kolona <= kMatrixMaxColumns) {
            occupancy_[key.redak - 1][key.kolona - 1] = '1';
        }
        DrawKey(painter, CellBounds(grid, key.redak, key.kolona), key);
    }
    for (int row = 1; row <= layout_.rows; ++row) {
        for (int column = 1; column <= layout_.columns; ++column) {
            if (!Occupied(row, column)) {
                Fill(painter, CellBounds(grid, row, column), kEmptyCellColour);
            }
        }
    }
}

void CKeyMatrixPreview::DrawSecondMatrix(QPainter& painter, const std::vector<MatrixKey>& keys) {
    // Clearing the whole root area first makes an occupancy map unnecessary, and it happens even
    // when there is no root grid.
    Fill(painter, {0, layout_.mainHeight, layout_.width, layout_.totalHeight}, kEmptyCellColour);
    if (layout_.rootRows < 1 || layout_.rootColumns < 1) {
        return;
    }
    const GridGeometry grid = RootGrid();
    for (const MatrixKey& key : keys) {
        DrawKey(painter, CellBounds(grid, key.redak, key.kolona, layout_.mainHeight), key);
    }
}

bool CKeyMatrixPreview::Occupied(int row, int column) const {
    // The range tests come first so that the array is not read outside its bounds.
    return row >= 1 && row <= kMatrixMaxRows && column >= 1 && column <= kMatrixMaxColumns &&
           occupancy_[row - 1][column - 1] == '1';
}

void CKeyMatrixPreview::DrawKey(QPainter& painter, const CellRect& cell, const MatrixKey& key) {
    // strnlen stops at the array's end, so an id that fills it without a terminator is read
    // correctly.
    const std::string current(layout_.currentMatrixId, strnlen(layout_.currentMatrixId, sizeof layout_.currentMatrixId));
    const KeyLook look = LookOfKey(key, current);
    Fill(painter, cell, look.back);
    // The first frame lies one pixel inside the cell, leaving a rim in the key's colour; the
    // second lies inside the first.
    CellRect edge = Shrunk(cell);
    Frame(painter, edge, look.first);
    if (look.frames > 1) {
        edge = Shrunk(edge);
        Frame(painter, edge, look.second);
    }

    const KeyFontSpec spec = FontOfKey(key);
    QFont font(FamilyForFace(spec.face));
    // Qt accepts only a positive pixel size; otherwise the font keeps its default one.
    if (spec.height > 0) {
        font.setPixelSize(spec.height);
    }
    font.setWeight(spec.weight == 700 ? QFont::Bold : QFont::Normal);
    font.setItalic(spec.italic);
    PainterMetrics metrics(font);
    const std::vector<KeyTextLine> lines = LayoutKeyText(key.opis, cell, metrics);
    if (lines.empty()) {
        return;
    }
    // Saved and restored so that font, pen and opaque background do not carry over to later
    // drawing.
    painter.save();
    painter.setFont(font);
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(QColorFromBgr(look.back));
    painter.setPen(QColorFromBgr(look.text));
    for (const KeyTextLine& line : lines) {
        // The layout gives the top of a line but drawText wants the baseline, so the ascent is
        // added.
        painter.drawText(QPoint(line.x, line.y + metrics.Ascent()), QString::fromStdString(line.text));
    }
    painter.restore();
}

int CKeyMatrixPreview::Hit(const std::vector<MatrixKey>& keys, const GridGeometry& grid, int yOffset, int x, int y,
                           KeyHit& hit) const {
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const MatrixKey& key = keys[i];
        // Both edges count as inside, so neighbours share a boundary and the earlier key in the
        // list wins: cells 0 to 34 and 34 to 67 both contain x = 34. Without a match, hit keeps
        // its old contents.
        if (CellBounds(grid, key.redak, key.kolona, yOffset).Contains(x, y)) {
            hit.index = static_cast<int>(i);
            hit.itemCode = key.ident_sifra;
            hit.childId = key.id_matrice_child;
            hit.text = key.opis;
            hit.elementType = key.tip_elementa;
            hit.printPlace = key.mj_ispisa;
            return 1;
        }
    }
    return 0;
}

int CKeyMatrixPreview::HitTest(const std::vector<MatrixKey>& keys, int x, int y, KeyHit& hit) {
    if (layout_.rows < 1 || layout_.columns < 1) {
        return 0;
    }
    return Hit(keys, MainGrid(), 0, x, y, hit);
}

int CKeyMatrixPreview::HitTestSecond(const std::vector<MatrixKey>& keys, int x, int y, KeyHit& hit) {
    if (layout_.rootRows < 1 || layout_.rootColumns < 1) {
        return 0;
    }
    // y is measured from the top of the main area, as in drawing; the offset moves the cells, not
    // the point.
    return Hit(keys, RootGrid(), layout_.mainHeight, x, y, hit);
}

int CKeyMatrixPreview::FindSubMatrixKey(const std::vector<MatrixKey>& keys, std::string& id) {
    for (const MatrixKey& key : keys) {
        // The first key with a sub-matrix decides, in list order. The id is handed back without
        // trailing blanks, and is cleared when no key has one.
        const std::string child = RightTrimmedText(key.id_matrice_child);
        if (!child.empty()) {
            id = child;
            return 1;
        }
    }
    id.clear();
    return 0;
}
