/*
 * Works out the colours and font of a list cell from up to three format records: its own, its
 * row's and its column's. Colours come from the first level that sets one, in that order, while
 * fonts of several levels are merged field by field. Resolving also writes to the records: fonts
 * made from style flags and the merged font are kept there for later calls, and the two setters
 * drop them when a format changes.
 */
#include "ui/cell_format.h"

namespace {

// fontOwned marks a font that LevelFont made from the flags; a font given through SetFormatFont is
// not marked and survives. The merged font goes in either case, since it may have been built from
// the old one.
void DropMadeFonts(CellFormatRec& rec) {
    if (rec.fontOwned) {
        rec.font.reset();
        rec.fontOwned = false;
    }
    rec.merged.reset();
}

struct Applies {
    bool row = true;
    bool column = true;
};

// The cell's flags decide first. A row or column can block the other only while both still apply,
// and the row is asked first, so when each blocks the other the row wins.
Applies WorkOutApplies(const CellFormatRec* cell, const CellFormatRec* row, const CellFormatRec* column) {
    Applies a;
    if (cell) {
        a.column = !(cell->flags & kFmtBlockColumn);
        a.row = !(cell->flags & kFmtBlockRow);
    }
    if (row && a.column && a.row && (row->flags & kFmtBlockColumn)) {
        a.column = false;
    }
    if (column && a.column && a.row && (column->flags & kFmtBlockRow)) {
        a.row = false;
    }
    return a;
}

CellFormatRec* Selected(CellFormatRec* rec) { return rec ? rec->selectedFormat.get() : nullptr; }

// The selected-state format for the font only where it asks for a font; else the normal one.
CellFormatRec* FontFormat(CellFormatRec* normal) {
    CellFormatRec* selected = Selected(normal);
    return selected && selected->fontWanted ? selected : normal;
}

// The level's font, made from the base font and the flags when the level has none; made is set
// when a font was made now.
const CellFont* LevelFont(CellFormatRec* rec, const CellFont& base, bool& made) {
    if (!rec) {
        return nullptr;
    }
    if (rec->font) {
        return &*rec->font;
    }
    if (!(rec->flags & kFmtFontStyles)) {
        return nullptr;
    }
    CellFont font = base;
    // One style flag settles all four styles: with only italic set, the weight becomes 400 even if
    // the base font is bold. Height, width and face stay those of the base.
    font.weight = (rec->flags & kFmtBold) ? 700 : 400;
    font.italic = (rec->flags & kFmtItalic) != 0;
    font.underline = (rec->flags & kFmtUnderline) != 0;
    font.strikeOut = (rec->flags & kFmtStrikeOut) != 0;
    rec->font = font;
    rec->fontOwned = true;
    made = true;
    return &*rec->font;
}

// Every field in which the level's font differs from the base goes into the merged font.
void MergeInto(CellFont& merged, const CellFont& level, const CellFont& base) {
    if (level.height != base.height) {
        merged.height = level.height;
    }
    if (level.width != base.width) {
        merged.width = level.width;
    }
    if (level.weight != base.weight) {
        merged.weight = level.weight;
    }
    if (level.italic != base.italic) {
        merged.italic = level.italic;
    }
    if (level.underline != base.underline) {
        merged.underline = level.underline;
    }
    if (level.strikeOut != base.strikeOut) {
        merged.strikeOut = level.strikeOut;
    }
    if (level.face != base.face) {
        merged.face = level.face;
    }
}

}  // namespace

void SetFormatFlags(CellFormatRec& rec, std::uint32_t flags) {
    rec.flags = flags;
    if (flags & kFmtFontStyles) {
        rec.fontWanted = true;
    }
    DropMadeFonts(rec);
}

void SetFormatFont(CellFormatRec& rec, const CellFont& font) {
    // Must come before the new font is stored: while fontOwned is still set from a made font,
    // dropping would erase the new one.
    DropMadeFonts(rec);
    rec.font = font;
    rec.fontOwned = false;
    rec.fontWanted = true;
}

ResolvedCell ResolveCellFormat(CellFormatRec* cell, CellFormatRec* row, CellFormatRec* column, bool selected,
                               const ListColours& colours, const CellFont& base) {
    ResolvedCell out;
    // For a selected cell the colours come from the selected-state formats alone; a level without
    // one adds nothing, and the list's selected colours fill the gap.
    CellFormatRec* c = selected ? Selected(cell) : cell;
    CellFormatRec* r = selected ? Selected(row) : row;
    CellFormatRec* k = selected ? Selected(column) : column;
    Applies applies = WorkOutApplies(c, r, k);

    out.text = selected ? colours.selectedText : colours.text;
    if (c && (c->flags & kFmtTextColour)) {
        out.text = c->textColour;
    } else if (r && applies.row && (r->flags & kFmtTextColour)) {
        out.text = r->textColour;
    } else if (k && applies.column && (k->flags & kFmtTextColour)) {
        out.text = k->textColour;
    }
    out.back = selected ? colours.selectedBack : colours.back;
    if (c && (c->flags & kFmtBackColour)) {
        out.back = c->backColour;
    } else if (r && applies.row && (r->flags & kFmtBackColour)) {
        out.back = r->backColour;
    } else if (k && applies.column && (k->flags & kFmtBackColour)) {
        out.back = k->backColour;
    }

    if (selected) {
        c = FontFormat(cell);
        r = FontFormat(row);
        k = FontFormat(column);
        // The records may differ from those used for the colours, because FontFormat can fall back
        // to the normal format, so the blocking is worked out again from their flags.
        applies = WorkOutApplies(c, r, k);
    }
    bool made = false;
    const CellFont* cellFont = LevelFont(c, base, made);
    const CellFont* rowFont = applies.row ? LevelFont(r, base, made) : nullptr;
    const CellFont* columnFont = applies.column ? LevelFont(k, base, made) : nullptr;
    const int count = (cellFont ? 1 : 0) + (rowFont ? 1 : 0) + (columnFont ? 1 : 0);
    if (count == 0) {
        if (c && c->merged && made) {
            c->merged.reset();
        }
        return out;
    }
    if (count == 1) {
        out.font = cellFont ? *cellFont : rowFont ? *rowFont : *columnFont;
        return out;
    }
    if (!c) {
        return out;
    }
    // Later levels overwrite earlier ones in the merge, so the order column, row, cell gives the
    // cell the last word.
    const CellFont* levels[3] = {columnFont, rowFont, cellFont};
    bool current = c->merged.has_value();
    for (int i = 0; i < 3 && current; ++i) {
        // A level without a font must also have had none when the merge was made; otherwise a font
        // since removed would live on in the merged one.
        current = levels[i] ? c->mergedFrom[i] == *levels[i] : !c->mergedFrom[i].has_value();
    }
    if (!current) {
        CellFont merged = base;
        for (int i = 0; i < 3; ++i) {
            if (levels[i]) {
                MergeInto(merged, *levels[i], base);
                c->mergedFrom[i] = *levels[i];
            } else {
                c->mergedFrom[i].reset();
            }
        }
        c->merged = merged;
    }
    out.font = c->merged;
    return out;
}
