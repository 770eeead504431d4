#pragma once
// The report-view list of the list dialogs, with formatting: a text colour, a back colour and a
// font style for a whole row, one cell or a whole column, each also in a variant that applies
// only while the row is selected. Every item keeps a format record; the caller's item data lives
// in it. The control paints the formats itself, so the dialog does nothing for them.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/list_control.h"
#include "ui/cell_format.h"

class CFormatListCtrl : public gui::ListControl {
    Q_OBJECT

public:
    explicit CFormatListCtrl(QWidget* parent = nullptr);
    ~CFormatListCtrl() override;

    // Items; each makes or frees the item's format record.
    int InsertItem(int row, const std::string& text, int image = -1);
    bool SetItemData(int row, std::intptr_t data);
    // The caller's value; 0 when the item was never given one.
    std::intptr_t GetItemData(int row) const;
    bool DeleteItem(int row);
    void DeleteAllItems();
    // The first item after start (-1: from the top) whose item data equals data, or -1.
    int FindItem(std::intptr_t data, int start = -1) const;
    // Sorts the items by the caller's comparison of their item data (negative: a before b).
    void SortItems(const std::function<int(std::intptr_t a, std::intptr_t b, std::intptr_t sortData)>& compare,
                   std::intptr_t sortData);

    // Columns; the column formats and the items' cell formats move with them.
    int InsertColumn(int column, const std::string& heading, int width,
                     gui::ColumnAlign align = gui::ColumnAlign::Left);
    // Deleting the last remaining column empties the list first.
    bool DeleteColumn(int column);
    // Slot k of the column formats takes the format of column order[k]; then the shown order is set.
    bool SetColumnOrderArray(const std::vector<int>& order);

    // Row formats.
    void SetItemStyle(int row, std::uint32_t flags, bool redraw);
    void SetItemTextColour(int row, Colour colour, bool redraw);
    void SetItemBackColour(int row, Colour colour, bool redraw);
    void SetItemFont(int row, const CellFont& font, bool redraw);
    void SetItemSelStyle(int row, std::uint32_t flags, bool redraw);
    void SetItemSelTextColour(int row, Colour colour, bool redraw);
    void SetItemSelBackColour(int row, Colour colour, bool redraw);
    void SetItemSelFont(int row, const CellFont& font, bool redraw);
    // Cell formats; subitem 0 (or less) is the item's own record.
    void SetCellStyle(int row, int subitem, std::uint32_t flags, bool redraw);
    void SetCellTextColour(int row, int subitem, Colour colour, bool redraw);
    void SetCellBackColour(int row, int subitem, Colour colour, bool redraw);
    void SetCellFont(int row, int subitem, const CellFont& font, bool redraw);
    void SetCellSelStyle(int row, int subitem, std::uint32_t flags, bool redraw);
    void SetCellSelTextColour(int row, int subitem, Colour colour, bool redraw);
    void SetCellSelBackColour(int row, int subitem, Colour colour, bool redraw);
    void SetCellSelFont(int row, int subitem, const CellFont& font, bool redraw);
    // Column formats.
    void SetColumnStyle(int column, std::uint32_t flags, bool redraw);
    void SetColumnTextColour(int column, Colour colour, bool redraw);
    void SetColumnBackColour(int column, Colour colour, bool redraw);
    void SetColumnFont(int column, const CellFont& font, bool redraw);
    void SetColumnSelStyle(int column, std::uint32_t flags, bool redraw);
    void SetColumnSelTextColour(int column, Colour colour, bool redraw);
    void SetColumnSelBackColour(int column, Colour colour, bool redraw);
    void SetColumnSelFont(int column, const CellFont& font, bool redraw);
    // The colours of a selected row without formats of its own.
    void SetSelTextColour(Colour colour);
    void SetSelBackColour(Colour colour);

    // The row images: the icons by resource id, sized by the setting Params\Height.
    void SetRowImages(const std::vector<int>& iconIds, int heightSetting);

    // What the cell paints with now, in the row's present selection state.
    ResolvedCell CellLook(int row, int column);
    // The font selected when the first row painted; kept for the life of the control.
    const CellFont& BaseFont();

    // Conversions between the list's fonts and Qt's.
    static CellFont FromQFont(const QFont& font);
    static QFont ToQFont(const CellFont& font);

private:
    enum class Level { Row, Cell, Column };
    class Painter;

    // The item's record, made when missing; with its cells' records only when asked (a row's own
    // format needs none, and a long list colours many rows).
    CellFormatRec* Record(int row, bool withCells = true) const;
    // The record a setter works on, made when missing; null for a row or column that does not exist.
    CellFormatRec* Target(Level level, int index, int subitem, bool selected);
    void Redraw(bool redraw);

    std::vector<std::unique_ptr<CellFormatRec>> columnFormats_;
    std::optional<CellFont> baseFont_;
    Colour selText_;
    Colour selBack_;
};
