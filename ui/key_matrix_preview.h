#pragma once
// The preview of a register's touch-key matrix as the register screen shows it: the keys of the
// current matrix on a grid in the main area, the keys of the root matrix in an optional area below
// it, and the key under a mouse click. It draws with the painter its dialog opens on the preview
// frame.

#include <string>
#include <vector>

#include "common/matrix_layout.h"
#include "ui/key_matrix_geometry.h"

class QPainter;

// The rows and columns the occupancy of the main area has room for.
inline constexpr int kMatrixMaxRows = 13;
inline constexpr int kMatrixMaxColumns = 11;

// The background of cells without a key and of the root area.
inline constexpr Colour kEmptyCellColour = 0xFCE9D6;

struct KeyHit {
    int index = -1;  // the key's position in the list
    std::string itemCode;
    std::string childId;
    std::string text;
    int elementType = 0;
    std::string printPlace;
};

class CKeyMatrixPreview {
public:
    explicit CKeyMatrixPreview(MatrixLayoutRec& layout = MatrixLayout) : layout_(layout) {}
    virtual ~CKeyMatrixPreview() = default;

    // The main area; nothing when its rows or columns are below 1.
    void DrawMatrix(QPainter& painter, const std::vector<MatrixKey>& keys);
    // The root area below the main height: its background, and its keys when it has rows and
    // columns.
    void DrawSecondMatrix(QPainter& painter, const std::vector<MatrixKey>& keys);

    // 1 and the first key in list order whose cell holds the point (relative to the preview's
    // origin), else 0. The caller marks the record at hit.index with MarkKeyFound.
    int HitTest(const std::vector<MatrixKey>& keys, int x, int y, KeyHit& hit);
    // The same in the root area; y counts from the top of the preview.
    int HitTestSecond(const std::vector<MatrixKey>& keys, int x, int y, KeyHit& hit);
    // 1 and the sub-matrix id of the first key that has one, else 0 and an empty id.
    static int FindSubMatrixKey(const std::vector<MatrixKey>& keys, std::string& id);

    // One key in its cell.
    void DrawKey(QPainter& painter, const CellRect& cell, const MatrixKey& key);

    // Which cells of the main area the last draw gave a key.
    bool Occupied(int row, int column) const;

private:
    GridGeometry MainGrid();
    GridGeometry RootGrid();
    int Hit(const std::vector<MatrixKey>& keys, const GridGeometry& grid, int yOffset, int x, int y, KeyHit& hit) const;

    MatrixLayoutRec& layout_;
    char occupancy_[kMatrixMaxRows][kMatrixMaxColumns] = {};
};
