/*
 * Checks how a list cell gets its colours and font from the formats of its cell, row and column.
 * The first tests call ResolveCellFormat on bare records with a base font and fixed list colours;
 * the later ones set styles on a real list control and read the outcome from CellLook. They also
 * check what has to move along with rows and columns: item data under sorting and deleting, and
 * formats when columns are inserted or deleted. One test paints the list and compares pixels.
 */
#include <QTest>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "common/number.h"
#include "ui/bgr_colour.h"
#include "ui/cell_format.h"
#include "ui/format_list_ctrl.h"
#include "common/text.h"

namespace {

// The low byte is red and the high byte blue, so 0x0000FF is red.
constexpr Colour kRed = 0x0000FF;
constexpr Colour kGreen = 0x00FF00;
constexpr Colour kBlue = 0xFF0000;
constexpr Colour kGrey = 0x808080;

// Normal text and back, then selected text and back. The selected text 0xFFFFFE is one off the
// normal back 0xFFFFFF, so mixing up the two fails a case.
const ListColours kColours{0x000000, 0xFFFFFF, 0xFFFFFE, 0x800000};

struct Formats {
    CellFormatRec cell;
    CellFormatRec row;
    CellFormatRec column;
};

// Creates the nested selected format on first use and returns the same record afterwards, so
// repeated calls add to one format.
CellFormatRec& Sel(CellFormatRec& rec) {
    if (!rec.selectedFormat) {
        rec.selectedFormat = std::make_unique<CellFormatRec>();
    }
    return *rec.selectedFormat;
}

// The flags decide which colours count; a colour without its flag is stored but not shown. Both
// colours are written on each call, so an argument left out sets that colour to 0.
void Style(CellFormatRec& rec, std::uint32_t flags, Colour text = 0, Colour back = 0) {
    SetFormatFlags(rec, flags);
    rec.textColour = text;
    rec.backColour = back;
}

TEST(CellFormat, ResolutionByPriority) {
    struct Case {
        const char* name;
        std::function<void(Formats&)> set;
        bool selected;
        Colour text;
        Colour back;
        int weight;  // 0: no font of the cell's own
        bool italic;
    };
    const Case cases[] = {
        {"no formats", [](Formats&) {}, false, 0x000000, 0xFFFFFF, 0, false},
        {"selected without formats", [](Formats&) {}, true, 0xFFFFFE, 0x800000, 0, false},
        {"colour without its flag shows nothing", [](Formats& f) { f.row.textColour = kRed; }, false, 0x000000,
         0xFFFFFF, 0, false},
        {"row text colour", [](Formats& f) { Style(f.row, kFmtTextColour, kRed); }, false, kRed, 0xFFFFFF, 0, false},
        {"row colour in a selected row needs a selected format",
         [](Formats& f) { Style(f.row, kFmtTextColour, kRed); }, true, 0xFFFFFE, 0x800000, 0, false},
        {"selected row format", [](Formats& f) { Style(Sel(f.row), kFmtTextColour | kFmtBackColour, kRed, kGrey); },
         true, kRed, kGrey, 0, false},
        {"cell beats row beats column",
         [](Formats& f) {
             // Each property is looked up by itself. The cell supplies red text but has no back
             // flag, so the back comes from the row's grey before the column's blue is considered.
             Style(f.cell, kFmtTextColour, kRed);
             Style(f.row, kFmtTextColour | kFmtBackColour, kGreen, kGrey);
             Style(f.column, kFmtTextColour | kFmtBackColour, kBlue, kBlue);
         },
         false, kRed, kGrey, 0, false},
        {"column when nothing else",
         [](Formats& f) { Style(f.column, kFmtTextColour | kFmtBackColour | kFmtItalic, kBlue, kGrey); }, false,
         kBlue, kGrey, 400, true},
        {"cell blocking the row ignores its colours and font",
         [](Formats& f) {
             // The block takes out the row's red and its bold together. The lookup goes on to the
             // column, which gives blue text and no font.
             Style(f.cell, kFmtBlockRow);
             Style(f.row, kFmtTextColour | kFmtBold, kRed);
             Style(f.column, kFmtTextColour, kBlue);
         },
         false, kBlue, 0xFFFFFF, 0, false},
        {"cell blocking the column",
         [](Formats& f) {
             Style(f.cell, kFmtBlockColumn);
             Style(f.column, kFmtBackColour | kFmtBold, 0, kGrey);
         },
         false, 0x000000, 0xFFFFFF, 0, false},
        {"row blocking the column",
         [](Formats& f) {
             // The row shows nothing of its own, yet its block still keeps the column's blue out,
             // so the list's colours remain.
             Style(f.row, kFmtBlockColumn);
             Style(f.column, kFmtTextColour, kBlue);
         },
         false, 0x000000, 0xFFFFFF, 0, false},
        {"column blocking the row",
         [](Formats& f) {
             // The row normally ranks above the column, but the column's block removes it, so blue
             // shows instead of red.
             Style(f.row, kFmtTextColour, kRed);
             Style(f.column, kFmtBlockRow | kFmtTextColour, kBlue);
         },
         false, kBlue, 0xFFFFFF, 0, false},
        {"bold row and italic cell merge",
         [](Formats& f) {
             // Flags of row and cell add up in one font: weight 700 from the row, italic from the
             // cell.
             Style(f.row, kFmtBold);
             Style(f.cell, kFmtItalic);
         },
         false, 0x000000, 0xFFFFFF, 700, true},
        {"selected row keeps the normal font when its selected format asks for none",
         [](Formats& f) {
             // The selected format carries only the text flag. Bold therefore stays from the
             // normal format, and the back stays the selection's 0x800000.
             Style(f.row, kFmtBold);
             Style(Sel(f.row), kFmtTextColour, kRed);
         },
         true, kRed, 0x800000, 700, false},
        {"selected font wins when asked for",
         [](Formats& f) {
             // A font flag in the selected format replaces the normal font instead of merging with
             // it: italic at weight 400, without the row's bold.
             Style(f.row, kFmtBold);
             Style(Sel(f.row), kFmtItalic);
         },
         true, 0xFFFFFE, 0x800000, 400, true},
    };
    CellFont base;
    base.height = 13;
    base.face = "DejaVu Sans";
    for (const Case& c : cases) {
        // New records for each case, because resolving can leave made fonts in them that would
        // carry over into the next case.
        Formats f;
        c.set(f);
        const ResolvedCell got = ResolveCellFormat(&f.cell, &f.row, &f.column, c.selected, kColours, base);
        EXPECT_EQ(got.text, c.text) << c.name;
        EXPECT_EQ(got.back, c.back) << c.name;
        if (c.weight == 0) {
            EXPECT_FALSE(got.font) << c.name;
        } else {
            ASSERT_TRUE(got.font) << c.name;
            EXPECT_EQ(got.font->weight, c.weight) << c.name;
            EXPECT_EQ(got.font->italic, c.italic) << c.name;
            // A made font takes what the flags don't touch from the base font, here the height 13.
            EXPECT_EQ(got.font->height, 13) << c.name;
        }
    }
}

TEST(CellFormat, MadeFontsAreKeptAndMadeAgainAfterAChange) {
    CellFont base;
    base.height = 12;
    Formats f;
    Style(f.row, kFmtBold);
    Style(f.cell, kFmtItalic);
    // Resolving leaves the merged bold italic font in the cell's record and a font owned by the
    // row's record. The repeated call has to give an equal result.
    ResolvedCell first = ResolveCellFormat(&f.cell, &f.row, nullptr, false, kColours, base);
    ASSERT_TRUE(f.cell.merged);
    EXPECT_TRUE(f.row.fontOwned);
    EXPECT_EQ(ResolveCellFormat(&f.cell, &f.row, nullptr, false, kColours, base), first);

    // The row turns to underline: the cell's merged font follows instead of keeping bold.
    Style(f.row, kFmtUnderline);
    // The merged font from the first call would still have weight 700. Weight 400 with underline
    // and italic shows that it was made again from the row's new flags.
    const ResolvedCell second = ResolveCellFormat(&f.cell, &f.row, nullptr, false, kColours, base);
    ASSERT_TRUE(second.font);
    EXPECT_EQ(second.font->weight, 400);
    EXPECT_TRUE(second.font->underline);
    EXPECT_TRUE(second.font->italic);

    // A caller's font is not owned; a flags change keeps it.
    CellFont given = base;
    given.face = "Liberation Mono";
    SetFormatFont(f.column, given);
    SetFormatFlags(f.column, kFmtTextColour);
    EXPECT_EQ(f.column.font, given);
    EXPECT_FALSE(f.column.fontOwned);
}

// The offscreen surface may shift colours slightly.
bool Near(const QColor& seen, Colour want) {
    // Compares channel by channel: a difference of 23 passes and 24 fails. Colours that a test
    // wants to tell apart must differ by at least 24 in one channel.
    const QColor w = QColorFromBgr(want);
    return std::abs(seen.red() - w.red()) < 24 && std::abs(seen.green() - w.green()) < 24 &&
           std::abs(seen.blue() - w.blue()) < 24;
}

// Gives each test a new list of three rows. The third column gets no texts, so tests can tell its
// cells by their formats and empty text.
class FormatListTest : public ::testing::Test {
protected:
    void SetUp() override {
        list.InsertColumn(0, "Šifra", 60);
        list.InsertColumn(1, "Naziv", 120);
        list.InsertColumn(2, "Cijena", 80, gui::ColumnAlign::Right);
        for (int row = 0; row < 3; ++row) {
            list.InsertItem(row, StrPrintf("S%d", row));
            list.SetItemText(row, 1, "artikl " + NumberText(row));
        }
    }
    CFormatListCtrl list;
};

TEST_F(FormatListTest, ItemDataLivesInTheFormatRecord) {
    EXPECT_EQ(list.GetItemData(0), 0);
    EXPECT_TRUE(list.SetItemData(1, 4711));
    EXPECT_EQ(list.GetItemData(1), 4711);
    EXPECT_EQ(list.ItemData(1), 4711);
    // There is no row 7, so the call refuses with false.
    EXPECT_FALSE(list.SetItemData(7, 1));
    list.SetItemData(2, 4711);
    EXPECT_EQ(list.FindItem(4711), 1);
    // The second argument is the row after which the search starts: row 1 also holds 4711 but is
    // skipped.
    EXPECT_EQ(list.FindItem(4711, 1), 2);
    EXPECT_EQ(list.FindItem(99), -1);
    list.SetItemData(0, 9);
    // The comparison gets the items' data, here 9, 4711 and 4711, and sorts descending. S1 and S2
    // are equal and keep their order, ahead of S0.
    list.SortItems([](std::intptr_t a, std::intptr_t b, std::intptr_t) { return a > b ? -1 : a < b ? 1 : 0; }, 0);
    EXPECT_EQ(list.ItemText(0, 0), "S1");
    EXPECT_EQ(list.ItemText(1, 0), "S2");
    EXPECT_EQ(list.ItemText(2, 0), "S0");
    // Removes S1, so S2 moves up to index 0 together with its 4711.
    list.DeleteItem(0);
    EXPECT_EQ(list.GetItemData(0), 4711);
}

TEST_F(FormatListTest, RowColourShowsOnceItsStyleSaysSo) {
    const Colour normalText = list.CellLook(0, 1).text;
    list.SetItemTextColour(1, kRed, false);
    EXPECT_EQ(list.CellLook(1, 1).text, normalText);
    list.SetItemStyle(1, kFmtTextColour, true);
    EXPECT_EQ(list.CellLook(1, 0).text, kRed);
    EXPECT_EQ(list.CellLook(1, 2).text, kRed);
    EXPECT_EQ(list.CellLook(0, 1).text, normalText);

    // Selected, the selection colours show unless a selected format says otherwise.
    list.SetSelTextColour(kGrey);
    list.SelectRow(1);
    EXPECT_EQ(list.CellLook(1, 1).text, kGrey);
    list.SetItemSelTextColour(1, kGreen, false);
    list.SetItemSelStyle(1, kFmtTextColour, true);
    EXPECT_EQ(list.CellLook(1, 1).text, kGreen);
}

TEST_F(FormatListTest, RowAppendedWithItsColour) {
    // A long list gives a row its colour as it is appended; it is the row's plain text colour,
    // below the selection colours and below a format of the row's own.
    const Colour normalText = list.CellLook(0, 1).text;
    std::vector<gui::ListControl::Row> rows;
    // The last member is the row's text colour. An invalid QColor, as in the next row, means none,
    // and that row keeps the normal colour.
    rows.push_back({{"S3", "artikl 3"}, -1, 0, QColorFromBgr(kRed)});
    rows.push_back({{"S4", "artikl 4"}, -1, 0, QColor()});
    list.AppendRows(std::move(rows));
    EXPECT_EQ(list.CellLook(3, 0).text, kRed);
    EXPECT_EQ(list.CellLook(3, 2).text, kRed);
    EXPECT_EQ(list.CellLook(4, 1).text, normalText);

    list.SetSelTextColour(kGrey);
    list.SelectRow(3);
    EXPECT_EQ(list.CellLook(3, 1).text, kGrey);
    // Moves the selection off row 3, where the grey selection colour would cover the row's own
    // green.
    list.SelectRow(4);
    list.SetItemTextColour(3, kGreen, false);
    list.SetItemStyle(3, kFmtTextColour, true);
    EXPECT_EQ(list.CellLook(3, 1).text, kGreen);
}

TEST_F(FormatListTest, CellAndColumnFormats) {
    // Bold covers the whole row and italic only its cell in column 2, so that cell merges both
    // while column 1 shows bold alone.
    list.SetItemStyle(0, kFmtBold, false);
    list.SetCellStyle(0, 2, kFmtItalic, true);
    const ResolvedCell merged = list.CellLook(0, 2);
    ASSERT_TRUE(merged.font);
    EXPECT_EQ(merged.font->weight, 700);
    EXPECT_TRUE(merged.font->italic);
    const ResolvedCell plain = list.CellLook(0, 1);
    ASSERT_TRUE(plain.font);
    EXPECT_EQ(plain.font->weight, 700);
    EXPECT_FALSE(plain.font->italic);

    list.SetColumnBackColour(2, kGrey, false);
    list.SetColumnStyle(2, kFmtBackColour, true);
    EXPECT_EQ(list.CellLook(2, 2).back, kGrey);
    list.SetCellStyle(2, 2, kFmtBlockColumn, true);
    EXPECT_NE(list.CellLook(2, 2).back, kGrey);

    // A column inserted before column 2 moves its format and the cells' formats along.
    list.InsertColumn(1, "Jmj", 40);
    // Row 1 has no cell format and shows the moved column's grey. Row 2 does not, which shows that
    // its blocking cell format moved as well.
    EXPECT_EQ(list.CellLook(1, 3).back, kGrey);
    EXPECT_NE(list.CellLook(2, 3).back, kGrey);
    EXPECT_TRUE(list.CellLook(0, 3).font->italic);
    EXPECT_EQ(list.ItemText(0, 3), "");
    EXPECT_EQ(list.ItemText(0, 2), "artikl 0");
}

TEST_F(FormatListTest, DeletingColumns) {
    list.SetColumnTextColour(2, kRed, false);
    list.SetColumnStyle(2, kFmtTextColour, false);
    // Column 2 becomes column 1, so its header and its red text are expected at the new index.
    ASSERT_TRUE(list.DeleteColumn(1));
    EXPECT_EQ(list.ColumnCount(), 2);
    EXPECT_EQ(list.ItemCount(), 3);
    EXPECT_EQ(list.headerItem()->text(1).toStdString(), "Cijena");
    EXPECT_EQ(list.CellLook(0, 1).text, kRed);
    ASSERT_TRUE(list.DeleteColumn(1));
    EXPECT_EQ(list.ItemCount(), 3);
    // Deleting the last column also removes the rows, and a further delete returns false.
    ASSERT_TRUE(list.DeleteColumn(0));
    EXPECT_EQ(list.ColumnCount(), 0);
    EXPECT_EQ(list.ItemCount(), 0);
    EXPECT_FALSE(list.DeleteColumn(0));
}

TEST_F(FormatListTest, PaintingKeepsTheSelection) {
    // Both rows get the same green back, so only the selection can make them look different.
    for (int row : {0, 1}) {
        list.SetItemBackColour(row, kGreen, false);
        list.SetItemStyle(row, kFmtBackColour, false);
    }
    list.resize(300, 150);
    list.SelectRow(0);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    const QImage image = list.grab().toImage();
    // Checked after the grab, so that painting which disturbs the selection is noticed.
    EXPECT_EQ(list.SelectedRow(), 0);
    EXPECT_TRUE(list.topLevelItem(0)->isSelected());
    // The selected row paints the selection colours, not its own back colour; the other row its own.
    auto pointIn = [&](int row) {
        // The item's rectangle is in viewport coordinates, but the grabbed image covers the whole
        // widget with its header, so the point is mapped. With widths 60, 120 and 80, the offset
        // 250 falls in the third column, where no text covers the back colour.
        const QRect r = list.visualItemRect(list.topLevelItem(row));
        return list.viewport()->mapTo(&list, QPoint(r.left() + 250, r.center().y()));
    };
    EXPECT_TRUE(Near(image.pixelColor(pointIn(0)), list.CellLook(0, 0).back));
    EXPECT_FALSE(Near(image.pixelColor(pointIn(0)), kGreen));
    EXPECT_TRUE(Near(image.pixelColor(pointIn(1)), kGreen));
}

TEST_F(FormatListTest, RowImagesFollowTheHeightSetting) {
    // Settings 0, 1 and 2 give 16, 24 and 32 pixels; the setting 5 falls back to 16.
    const std::pair<int, int> cases[] = {{0, 16}, {1, 24}, {2, 32}, {5, 16}};
    for (const auto& [height, size] : cases) {
        list.SetRowImages({228, 185}, height);
        EXPECT_EQ(list.iconSize(), QSize(size, size)) << height;
    }
    list.SetItemImage(0, 1);
    EXPECT_EQ(list.ItemImage(0), 1);
    EXPECT_FALSE(list.topLevelItem(0)->icon(0).isNull());
}

}  // namespace
