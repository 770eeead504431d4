#pragma once
// The formats of the formatted list: a text colour, a back colour and a font style for a whole row,
// one cell or a whole column, each also in a variant that applies only while the row is selected,
// and how they combine into what one cell paints with. No widgets: the list control keeps the
// records and paints with the result.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/bgr_colour.h"

// Format flags.
enum CellFormatFlag : std::uint32_t {
    kFmtBold = 0x01,
    kFmtItalic = 0x02,
    kFmtUnderline = 0x04,
    kFmtStrikeOut = 0x08,
    kFmtFontStyles = 0x0F,
    kFmtTextColour = 0x10,    // the text colour of this record applies
    kFmtBackColour = 0x20,    // the back colour of this record applies
    kFmtBlockColumn = 0x40,   // this record blocks the column format
    kFmtBlockRow = 0x80,      // this record blocks the row format
};

// A font as the list makes and merges it; height in pixels, weight 100..900 (400 normal, 700 bold).
struct CellFont {
    int height = 0;
    int width = 0;
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    std::string face;
    bool operator==(const CellFont&) const = default;
};

struct CellFormatRec {
    std::intptr_t itemData = 0;  // the caller's item data; used only in an item's own record
    bool itemDataPresent = false;
    std::uint32_t flags = 0;
    bool fontWanted = false;
    Colour textColour = 0;
    Colour backColour = 0;
    // An item's record: the format of column k + 1 at position k. Empty in every other record.
    std::vector<std::unique_ptr<CellFormatRec>> subitems;
    // An item's record: the format of the whole row, made on first use.
    std::unique_ptr<CellFormatRec> rowFormat;
    // Used instead of this record while the row is selected; made on first use.
    std::unique_ptr<CellFormatRec> selectedFormat;
    // Given by the caller, or made from the flags (then owned, and dropped when the flags change).
    std::optional<CellFont> font;
    bool fontOwned = false;
    // Made by merging the fonts of cell, row and column; kept in the cell's record together with
    // the fonts it was made from, so that a changed row or column format makes it again.
    std::optional<CellFont> merged;
    std::optional<CellFont> mergedFrom[3];
};

// Replaces the flags; the made fonts are dropped and made again at the next paint.
void SetFormatFlags(CellFormatRec& rec, std::uint32_t flags);
// The caller's font, not owned; the made fonts are dropped.
void SetFormatFont(CellFormatRec& rec, const CellFont& font);

// The colours a cell starts from.
struct ListColours {
    Colour text = 0x000000;
    Colour back = 0xFFFFFF;
    Colour selectedText = 0xFFFFFF;
    Colour selectedBack = 0x800000;
};

struct ResolvedCell {
    Colour text = 0;
    Colour back = 0;
    std::optional<CellFont> font;  // none: the list's own font
    bool operator==(const ResolvedCell&) const = default;
};

// What a cell paints with. cell is the item's record for column 0, else its subitem format; row
// is the item's row format; column the list's format of the column; any may be null. Made fonts
// are kept in the records they belong to, so a repaint makes none unless a setter dropped one.
ResolvedCell ResolveCellFormat(CellFormatRec* cell, CellFormatRec* row, CellFormatRec* column, bool selected,
                               const ListColours& colours, const CellFont& base);
