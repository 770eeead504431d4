#pragma once
// The geometry of the touch-key matrix preview without widgets: the grid of an area, the cell of a
// key, hit tests, the look of a key and the layout of its text over a text-metrics interface.

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "common/number.h"
#include "common/text.h"
#include "ui/bgr_colour.h"

// A rectangle whose right and bottom are the boundaries shared with the next cells.
struct CellRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const CellRect&) const = default;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    // Both boundaries count as inside.
    bool Contains(int x, int y) const { return left <= x && x <= right && top <= y && y <= bottom; }
};

// An area of width W and height H in C columns and R rows: cells of W / C by H / R, the first
// remainder columns and rows one pixel larger.
struct GridGeometry {
    int cellWidth = 0;
    int cellHeight = 0;
    int remainderX = 0;
    int remainderY = 0;
    bool operator==(const GridGeometry&) const = default;
};

// Columns and rows must be at least 1.
GridGeometry MakeGrid(int width, int height, int columns, int rows);
// Row and column are 1-based; every y is moved down by yOffset (the root area below the main one).
CellRect CellBounds(const GridGeometry& grid, int row, int column, int yOffset = 0);

// A key as the preview reads it from the matrix element.
struct MatrixKey {
    int tip_elementa = 0;  // 2: the key opens a sub-matrix
    int redak = 0;
    int kolona = 0;
    int bp_red = 0, bp_green = 0, bp_blue = 0;
    int bf_red = 0, bf_green = 0, bf_blue = 0;
    std::string font;
    std::string stil_fonta;
    std::string velicina_fonta;
    std::string ident_sifra;
    std::string id_matrice_child;
    std::string opis;
    std::string mj_ispisa;
};

struct KeyFrame {
    Colour topLeft = 0;
    Colour bottomRight = 0;
    bool operator==(const KeyFrame&) const = default;
};

struct KeyLook {
    Colour back = 0;
    Colour text = 0;
    int frames = 1;
    KeyFrame first;
    KeyFrame second;
    bool operator==(const KeyLook&) const = default;
};

// The key that leads to the matrix on show is drawn highlighted whatever its type.
KeyLook LookOfKey(const MatrixKey& key, std::string_view currentMatrixId);

struct KeyFontSpec {
    int height = 0;
    int weight = 400;
    bool italic = false;
    std::string face;
    bool operator==(const KeyFontSpec&) const = default;
};
KeyFontSpec FontOfKey(const MatrixKey& key);

class KeyTextMetrics {
public:
    virtual ~KeyTextMetrics() = default;
    virtual int Width(std::string_view text) = 0;
    virtual int LineHeight() = 0;
};

struct KeyTextLine {
    std::string text;
    int x = 0;
    int y = 0;  // top of the line
    bool operator==(const KeyTextLine&) const = default;
};

// The lines of the key text in the cell: one centred line when it fits, else split at blanks into
// up to three lines, or cut with hyphens, and lines too wide shortened with a '.' at their end.
std::vector<KeyTextLine> LayoutKeyText(std::string_view text, const CellRect& cell, KeyTextMetrics& metrics);

// Reading a matrix element record whose fields carry the names above; text fields may be arrays
// or strings, the numbers integers or texts.
namespace keydetail {
template <class T>
std::string Text(const T& field) {
    if constexpr (std::is_array_v<T>) {
        return RightTrimmedText(std::string_view(field, strnlen(field, sizeof field)));
    } else {
        return RightTrimmedText(std::string_view(field));
    }
}
template <class T>
int Number(const T& field) {
    if constexpr (std::is_arithmetic_v<T>) {
        return static_cast<int>(field);
    } else {
        return LeadingInt(Text(field));
    }
}
}  // namespace keydetail

template <class Rec>
MatrixKey MatrixKeyOf(const Rec& rec) {
    using namespace keydetail;
    MatrixKey key;
    key.tip_elementa = Number(rec.tip_elementa);
    key.redak = Number(rec.redak);
    key.kolona = Number(rec.kolona);
    key.bp_red = Number(rec.bp_red);
    key.bp_green = Number(rec.bp_green);
    key.bp_blue = Number(rec.bp_blue);
    key.bf_red = Number(rec.bf_red);
    key.bf_green = Number(rec.bf_green);
    key.bf_blue = Number(rec.bf_blue);
    key.font = Text(rec.font);
    key.stil_fonta = Text(rec.stil_fonta);
    key.velicina_fonta = Text(rec.velicina_fonta);
    key.ident_sifra = Text(rec.ident_sifra);
    key.id_matrice_child = Text(rec.id_matrice_child);
    key.opis = Text(rec.opis);
    key.mj_ispisa = Text(rec.mj_ispisa);
    return key;
}

// The key a hit test found gets the status "1".
template <class Rec>
void MarkKeyFound(Rec& rec) {
    if constexpr (std::is_array_v<decltype(rec.status)>) {
        static_assert(sizeof rec.status >= 2, "status holds at least one character");
        rec.status[0] = '1';
        rec.status[1] = '\0';
    } else {
        rec.status = 1;
    }
}
