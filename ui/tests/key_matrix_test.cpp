/*
 * Checks the geometry, looks and drawing of a grid of keys: how pixels are shared among cells,
 * which key a point hits, which colours and frames a key gets, how its caption breaks into lines
 * and how a record turns into a key. Most of it compares free functions with worked numbers, and a
 * metrics class with fixed widths keeps real fonts out of the layout cases. The preview tests
 * share one layout record with the preview: tests change it between calls, and hit tests write
 * cell sizes back into it.
 */
#include <QImage>
#include <QPainter>

#include <cstring>

#include <gtest/gtest.h>

#include "common/number.h"
#include "ui/key_matrix_geometry.h"
#include "ui/key_matrix_preview.h"

// Readable failures of the layout table.
void PrintTo(const KeyTextLine& line, std::ostream* os) { *os << '"' << line.text << "\" at " << line.x << "," << line.y; }

namespace {

// A grid holds cell width, cell height and the two remainders. The remainder goes out one pixel
// each to the first columns and rows: 103 over 4 columns is 25 with 3 left, so columns 1 to 3 are
// 26 wide and column 4 runs from 78 to 103. Rows and columns count from 1, and one cell's right
// edge is the next cell's left.
TEST(KeyMatrixGeometry, GridCellsShareTheirBoundaries) {
    struct Case {
        int width, height, columns, rows;
        GridGeometry grid;
        int row, column;
        CellRect cell;
    };
    const Case cases[] = {
        {100, 60, 3, 2, {33, 30, 1, 0}, 1, 1, {0, 0, 34, 30}},
        {100, 60, 3, 2, {33, 30, 1, 0}, 1, 2, {34, 0, 67, 30}},
        {100, 60, 3, 2, {33, 30, 1, 0}, 2, 3, {67, 30, 100, 60}},
        {103, 62, 4, 3, {25, 20, 3, 2}, 3, 4, {78, 42, 103, 62}},
        {103, 62, 4, 3, {25, 20, 3, 2}, 2, 3, {52, 21, 78, 42}},
        {10, 13, 10, 13, {1, 1, 0, 0}, 13, 10, {9, 12, 10, 13}},
    };
    for (const Case& c : cases) {
        const GridGeometry grid = MakeGrid(c.width, c.height, c.columns, c.rows);
        EXPECT_EQ(grid, c.grid) << c.width << "x" << c.height;
        EXPECT_EQ(CellBounds(grid, c.row, c.column), c.cell) << c.row << "," << c.column;
    }
    // The last argument moves the cell down: 40 over 2 rows is 20, so the first row runs from 300
    // to 320.
    EXPECT_EQ(CellBounds(MakeGrid(100, 40, 3, 2), 1, 1, 300), (CellRect{0, 300, 34, 320}));
}

// The item code is built from the position, so a hit can be recognised by it: row 2, column 3
// gives "A23".
MatrixKey Key(int row, int column, const std::string& text = "", int type = 1) {
    MatrixKey key;
    key.redak = row;
    key.kolona = column;
    key.opis = text;
    key.tip_elementa = type;
    key.ident_sifra = "A" + NumberText(row) + NumberText(column);
    key.velicina_fonta = "12";
    key.font = "Arial";
    return key;
}

class KeyMatrixPreviewTest : public ::testing::Test {
protected:
    // The main area is 100 high and holds 2 rows of 3 columns, so cells are 50 high and 33 or 34
    // wide. The root area is the remaining 30 pixels below it, one row of two columns, each 50
    // wide.
    void SetUp() override {
        layout.width = 100;
        layout.totalHeight = 130;
        layout.mainHeight = 100;
        layout.rows = 2;
        layout.columns = 3;
        layout.rootRows = 1;
        layout.rootColumns = 2;
        layout.rootShown = 1;
    }
    // Must stay declared before the preview, which is constructed from it; members are initialised
    // in the order of declaration.
    MatrixLayoutRec layout{};
    CKeyMatrixPreview preview{layout};
};

TEST_F(KeyMatrixPreviewTest, HitTestsFindTheFirstKeyInListOrder) {
    const std::vector<MatrixKey> keys = {Key(1, 2, "b"), Key(1, 1, "a"), Key(2, 3, "f")};
    struct Case {
        int x, y;
        int found;
        int index;
    };
    // Both edges of a cell count as inside, so (100,100) still hits the last key. The point
    // (67,50) is a corner of (1,2) and of (2,3), and the key listed first wins. The last two
    // points lie in cells without a key and give 0 with index -1.
    const Case cases[] = {
        {10, 10, 1, 1},  {34, 10, 1, 0},  // on the boundary of (1,1) and (1,2): the one listed first
        {67, 50, 1, 0},  {99, 99, 1, 2}, {100, 100, 1, 2}, {80, 20, 0, -1}, {5, 70, 0, -1},
    };
    for (const Case& c : cases) {
        KeyHit hit;
        EXPECT_EQ(preview.HitTest(keys, c.x, c.y, hit), c.found) << c.x << "," << c.y;
        EXPECT_EQ(hit.index, c.index) << c.x << "," << c.y;
    }
    KeyHit hit;
    ASSERT_EQ(preview.HitTest(keys, 90, 90, hit), 1);
    EXPECT_EQ(hit.itemCode, "A23");
    EXPECT_EQ(hit.text, "f");
    // The hit test has stored the grid in the shared layout: 100 over 3 is 33 with 1 left.
    EXPECT_EQ(layout.cellWidth, 33);
    EXPECT_EQ(layout.remainderX, 1);

    // The root area counts y from the top of the preview.
    const std::vector<MatrixKey> root = {Key(1, 1, "Pića", 2), Key(1, 2, "Hrana", 2)};
    // The height 50 lies in the main area, above the root area that starts at 100, so nothing is
    // hit. At (60,115) the point is in the second root column.
    EXPECT_EQ(preview.HitTestSecond(root, 20, 50, hit), 0);
    ASSERT_EQ(preview.HitTestSecond(root, 60, 115, hit), 1);
    EXPECT_EQ(hit.index, 1);
    EXPECT_EQ(hit.elementType, 2);
    EXPECT_EQ(layout.rootCellHeight, 30);

    // Without rows there is no cell height to compute, so the call has to return 0.
    layout.rows = 0;
    EXPECT_EQ(preview.HitTest(keys, 10, 10, hit), 0);
}

TEST(KeyMatrixGeometry, LookOfEachKind) {
    MatrixKey key = Key(1, 1);
    key.bp_red = 10;
    key.bp_green = 20;
    key.bp_blue = 30;
    key.bf_red = 255;
    // Blue is in the high byte: 0x1E, 0x14 and 0x0A are the 30, 20 and 10 set above in reverse
    // order.
    const Colour back = 0x1E140A;
    const Colour text = 0x0000FF;
    struct Case {
        const char* name;
        int type;
        const char* printPlace;
        const char* child;
        KeyLook look;
    };
    // A look lists back colour, text colour, number of frames and a colour pair for each frame,
    // upper left before lower right. The single-frame looks have a yellow back and ignore the
    // key's own colours.
    const Case cases[] = {
        {"plain key", 1, "", "", {back, text, 2, {0xE6E6E6, 0x505050}, {0x969696, 0x505050}}},
        {"sub-matrix key", 2, "", "M7", {back, text, 2, {0x3232FF, 0x2828A0}, {0x0A0A96, 0x2828A0}}},
        {"key of the matrix on show", 2, "", "M1", {0x00FFFF, 0, 1, {0x3232F0, 0x5050A0}, {}}},
        {"type 3", 3, "", "", {0x00FFFF, 0, 1, {0x3232F0, 0x5050A0}, {}}},
        {"print place 2", 5, "2B", "", {back, text, 2, {0x00FFFF, 0x002828}, {0x00A0A0, 0x007878}}},
        {"other", 5, "1", "", {back, text, 2, {0x32FF32, 0x003200}, {0x14B414, 0x00A000}}},
        {"no sub-matrix is no match for a blank id", 1, "", "", {back, text, 2, {0xE6E6E6, 0x505050}, {0x969696, 0x505050}}},
    };
    for (const Case& c : cases) {
        key.tip_elementa = c.type;
        key.mj_ispisa = c.printPlace;
        key.id_matrice_child = c.child;
        // The id on show is padded with blanks and must still match the child "M1". The last case
        // is picked by the start of its name, so renaming it changes what it tests.
        const std::string current = std::string(c.name).starts_with("no sub") ? "" : "M1    ";
        EXPECT_EQ(LookOfKey(key, current), c.look) << c.name;
    }
    key.stil_fonta = "BOLD ITALIC";
    key.velicina_fonta = "14";
    EXPECT_EQ(FontOfKey(key), (KeyFontSpec{14, 700, true, "Arial"}));
}

// Seven pixels a character, twelve a line.
class FixedMetrics : public KeyTextMetrics {
public:
    int Width(std::string_view text) override {
        int chars = 0;
        for (unsigned char c : text) {
            // Bytes of the form 10xxxxxx continue a UTF-8 letter and are not counted, so "Čćžšđ"
            // with its ten bytes is 5 * 7 = 35 wide.
            chars += (c & 0xC0) != 0x80;
        }
        return chars * 7;
    }
    int LineHeight() override { return 12; }
};

TEST(KeyMatrixGeometry, TextLayout) {
    struct Case {
        const char* name;
        const char* text;
        CellRect cell;
        std::vector<KeyTextLine> lines;
    };
    const CellRect twoLines{0, 0, 50, 30};     // 30 - 24 + 4 > 0, 30 - 36 + 6 = 0
    const CellRect threeLines{0, 0, 50, 40};   // 40 - 36 + 6 > 0; gap th - th / 4 as 40 - 36 <= 6
    const CellRect roomy{0, 0, 50, 60};        // gap th
    // Lines are centred: "Kava" is 28 wide, so x is (50 - 28) / 2 = 11 and y is (30 - 12) / 2 = 9.
    // A broken line may take 50 - 6 = 44 pixels, which is six characters with the hyphen or full
    // stop. Three lines in the height 40 sit 9 apart and take 30, so they start at 5.
    const Case cases[] = {
        {"empty", "  \t ", twoLines, {}},
        {"fits", " Kava ", twoLines, {{"Kava", 11, 9}}},
        {"only one line fits", "Cappuccino grande", {0, 0, 50, 20}, {{"Cappuccino grande", -34, 4}}},
        {"one long word in two halves", "Cappuccino", twoLines, {{"Cappu-", 4, 3}, {"ccino", 8, 15}}},
        // Thirds of seven letters and a hyphen, each then shortened to fit w - 6.
        {"one very long word in thirds", "Cappuccinograndissimo", threeLines,
         {{"Cappu.", 4, 5}, {"inogr.", 4, 14}, {"dissi.", 4, 23}}},
        {"split at blanks", "Topla cokolada", twoLines, {{"Topla", 8, 3}, {"cokol.", 4, 15}}},
        // A blank after fewer than three characters splits nothing.
        {"short words stay together", "Od Mlijeka", twoLines, {{"Od Ml-", 4, 3}, {"ijeka", 8, 15}}},
        {"second line too wide is cut", "Sok od jabuke", roomy, {{"Sok", 15, 12}, {"od j-", 8, 24}, {"abuke", 8, 36}}},
        {"first line too wide is cut", "Jabukovaca sok mali", roomy,
         {{"Jabuk-", 4, 12}, {"ovaca", 8, 24}, {"sok", 15, 36}}},
        {"letters, not bytes", "Čćžšđ", twoLines, {{"Čćžšđ", 8, 9}}},
    };
    FixedMetrics metrics;
    for (const Case& c : cases) {
        EXPECT_EQ(LayoutKeyText(c.text, c.cell, metrics), c.lines) << c.name;
    }
}

TEST(KeyMatrixGeometry, FromMatrixElementRecord) {
    // The functions called below do not know this local type and reach its members by name, so the
    // names have to match.
    struct ElemRec {
        int32_t tip_elementa;
        int32_t redak;
        int32_t kolona;
        int32_t bp_red, bp_green, bp_blue, bf_red, bf_green, bf_blue;
        char font[26];
        char stil_fonta[21];
        char velicina_fonta[6];
        char ident_sifra[21];
        char id_matrice_child[39];
        char opis[41];
        char mj_ispisa[4];
        char status[2];
    };
    ElemRec rec{};
    rec.tip_elementa = 2;
    rec.redak = 3;
    rec.kolona = 4;
    rec.bp_red = 200;
    // The trailing blanks here and in the next two fields are dropped on the way into the key, and
    // the size still reads as 16.
    std::strcpy(rec.velicina_fonta, "16 ");
    std::strcpy(rec.id_matrice_child, "M22   ");
    std::strcpy(rec.opis, "Pića  ");
    const MatrixKey key = MatrixKeyOf(rec);
    EXPECT_EQ(key.tip_elementa, 2);
    EXPECT_EQ(key.redak, 3);
    EXPECT_EQ(key.bp_red, 200);
    EXPECT_EQ(key.id_matrice_child, "M22");
    EXPECT_EQ(key.opis, "Pića");
    EXPECT_EQ(FontOfKey(key).height, 16);
    MarkKeyFound(rec);
    EXPECT_STREQ(rec.status, "1");

    std::string id = "x";
    // The id is overwritten either way: with "M22" when a key leads to a sub-matrix, and with an
    // empty string when none does.
    EXPECT_EQ(CKeyMatrixPreview::FindSubMatrixKey({Key(1, 1), key}, id), 1);
    EXPECT_EQ(id, "M22");
    EXPECT_EQ(CKeyMatrixPreview::FindSubMatrixKey({Key(1, 1)}, id), 0);
    EXPECT_EQ(id, "");
}

QColor At(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

TEST_F(KeyMatrixPreviewTest, DrawsKeysAndEmptyCells) {
    QImage image(100, 130, QImage::Format_RGB32);
    // Black is none of the expected colours, so a pixel that was not painted fails its check.
    image.fill(Qt::black);
    MatrixKey sub = Key(1, 1, "", 2);
    sub.bp_red = 255;
    sub.id_matrice_child = "M1";
    MatrixKey plain = Key(2, 2, "Kava");
    plain.bp_green = 255;
    {
        // The painter has its own block, so painting has ended before the pixels are read.
        QPainter painter(&image);
        preview.DrawSecondMatrix(painter, {});
        preview.DrawMatrix(painter, {sub, plain});
    }
    EXPECT_EQ(At(image, 17, 25), QColor(255, 0, 0));        // the key's back colour inside its frames
    EXPECT_EQ(At(image, 1, 1), QColorFromBgr(0x3232FF));     // first frame, one pixel inside
    EXPECT_EQ(At(image, 2, 2), QColorFromBgr(0x0A0A96));     // second frame inside the first
    EXPECT_EQ(At(image, 32, 48), QColorFromBgr(0x2828A0));   // bottom right of the first frame
    EXPECT_EQ(At(image, 40, 60), QColor(0, 255, 0));
    EXPECT_EQ(At(image, 80, 20), QColorFromBgr(kEmptyCellColour));  // no key in (1,3)
    EXPECT_EQ(At(image, 50, 115), QColorFromBgr(kEmptyCellColour));  // root area without keys
    // Answers from the keys drawn last; no list is passed here.
    EXPECT_TRUE(preview.Occupied(1, 1));
    EXPECT_FALSE(preview.Occupied(1, 3));

    // The key that leads to the matrix on show is yellow.
    std::strcpy(layout.currentMatrixId, "M1");
    {
        QPainter painter(&image);
        preview.DrawMatrix(painter, {sub, plain});
    }
    EXPECT_EQ(At(image, 17, 25), QColor(255, 255, 0));

    // Without rows nothing of the main area is drawn.
    image.fill(Qt::black);
    // The pixel checked below lies in the empty cell (1,3), which was painted above and now has to
    // stay black.
    layout.rows = 0;
    {
        QPainter painter(&image);
        preview.DrawMatrix(painter, {sub, plain});
    }
    EXPECT_EQ(At(image, 80, 20), QColor(Qt::black));
}

}  // namespace
