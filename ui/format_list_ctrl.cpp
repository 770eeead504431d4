/*
 * Keeps format records beside the list's items and paints the cells from them. An item's record
 * sits in its first column under kFormatRole and holds the caller's item data, an optional row
 * format and the records of the further columns; column formats live in the control. The setters
 * go through Target, which finds or makes a record, and Apply, which changes it. While painting,
 * the delegate asks CellLook, which hands the cell, row and column records to ResolveCellFormat.
 * Inserting or deleting a column has to shift texts, cell records and column formats together.
 */
#include "ui/format_list_ctrl.h"

#include <QFontInfo>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

#include "ui/icon_resources.h"

// Lets a QVariant carry the pointer. Copies of the variant share one record, so a change made
// through one is seen through the others.
Q_DECLARE_METATYPE(std::shared_ptr<CellFormatRec>)

namespace {

// The item's format record hangs in its first column under this role; it goes with the item.
constexpr int kFormatRole = Qt::UserRole + 20;

// Null for a missing item and also for an item without a record yet, because value() on an empty
// QVariant gives an empty pointer.
std::shared_ptr<CellFormatRec> RecordOf(const QTreeWidgetItem* item) {
    if (!item) {
        return nullptr;
    }
    return item->data(0, kFormatRole).value<std::shared_ptr<CellFormatRec>>();
}

// Does nothing when Target found no record, so the setters can pass on a bad row or column without
// a check of their own.
void Apply(CellFormatRec* rec, const std::function<void(CellFormatRec&)>& change) {
    if (rec) {
        change(*rec);
    }
}

}  // namespace

// Paints each cell with what its formats resolve to. A selected row paints without the view's own
// highlight; its selection stays as it is.
class CFormatListCtrl::Painter : public QStyledItemDelegate {
public:
    // The list is also the QObject parent, so Qt deletes the delegate together with it.
    explicit Painter(CFormatListCtrl* list) : QStyledItemDelegate(list), list_(list) {}

    // The row number is looked up among the top-level items, so the list has to stay flat.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const ResolvedCell look = list_->CellLook(index.row(), index.column());
        QStyleOptionViewItem opt(option);
        // Only the copy loses the flag. CellLook has already read the item's real selection, and
        // with the flag left on the style would use its highlight colours instead of those set
        // below.
        opt.state &= ~QStyle::State_Selected;
        opt.backgroundBrush = QBrush(QColorFromBgr(look.back));
        opt.palette.setColor(QPalette::Text, QColorFromBgr(look.text));
        if (look.font) {
            opt.font = ToQFont(*look.font);
        }
        // Filled before the base class draws, so the resolved colour lies under the text.
        painter->fillRect(option.rect, QColorFromBgr(look.back));
        QStyledItemDelegate::paint(painter, opt, index);
    }

protected:
    // A row appended with its own colour already counts in the resolved look; the item's brush
    // must not override the selection's colour again.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        // Called from the base paint() on a copy of the option prepared above, so the palette
        // holds the resolved text colour at this point. The base call may replace it with the
        // item's foreground brush, hence the saving and putting back.
        const QColor text = option->palette.color(QPalette::Text);
        QStyledItemDelegate::initStyleOption(option, index);
        option->palette.setColor(QPalette::Text, text);
    }

private:
    CFormatListCtrl* list_;
};

// The selection colours are copied from the palette here and later change only through
// SetSelTextColour and SetSelBackColour, while CellLook reads the plain colours from the palette
// at each call.
CFormatListCtrl::CFormatListCtrl(QWidget* parent)
    : gui::ListControl(parent),
      selText_(BgrFromQColor(palette().color(QPalette::HighlightedText))),
      selBack_(BgrFromQColor(palette().color(QPalette::Highlight))) {
    setItemDelegate(new Painter(this));
}

CFormatListCtrl::~CFormatListCtrl() = default;

CellFont CFormatListCtrl::FromQFont(const QFont& font) {
    CellFont f;
    // QFont::pixelSize() is -1 for a font given in points, so the size comes from QFontInfo, which
    // reports the font really used.
    f.height = QFontInfo(font).pixelSize();
    f.weight = font.weight();
    f.italic = font.italic();
    f.underline = font.underline();
    f.strikeOut = font.strikeOut();
    f.face = font.family().toStdString();
    return f;
}

QFont CFormatListCtrl::ToQFont(const CellFont& font) {
    QFont f(QString::fromStdString(font.face));
    // Zero or less leaves Qt's default size, as setPixelSize needs a positive value.
    if (font.height > 0) {
        f.setPixelSize(font.height);
    }
    // Keeps the weight within Qt's named weights: 0 becomes 100 and 1000 becomes 900.
    f.setWeight(static_cast<QFont::Weight>(std::clamp(font.weight, 100, 900)));
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setStrikeOut(font.strikeOut);
    return f;
}

// The item owns the returned record, so the pointer is good only while the item exists. The method
// is const but may store a new record in the item. With cells, four columns give three subitem
// records, for columns 1 to 3.
CellFormatRec* CFormatListCtrl::Record(int row, bool withCells) const {
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item) {
        return nullptr;
    }
    std::shared_ptr<CellFormatRec> rec = RecordOf(item);
    if (!rec) {
        // An item put in through the plain list's calls gets its record when first needed.
        rec = std::make_shared<CellFormatRec>();
        item->setData(0, kFormatRole, QVariant::fromValue(rec));
    }
    if (!withCells) {
        return rec.get();
    }
    const std::size_t subitems = static_cast<std::size_t>(std::max(0, columnCount() - 1));
    // The array only grows here; DeleteColumn takes out the records of removed columns.
    while (rec->subitems.size() < subitems) {
        rec->subitems.push_back(std::make_unique<CellFormatRec>());
    }
    return rec.get();
}

int CFormatListCtrl::InsertItem(int row, const std::string& text, int image) {
    const int index = gui::ListControl::InsertItem(row, text, image);
    auto rec = std::make_shared<CellFormatRec>();
    // The item is found by the row the plain list reports, not by the one asked for.
    topLevelItem(index)->setData(0, kFormatRole, QVariant::fromValue(rec));
    Record(index);
    return index;
}

bool CFormatListCtrl::SetItemData(int row, std::intptr_t data) {
    CellFormatRec* rec = Record(row);
    if (!rec) {
        return false;
    }
    rec->itemData = data;
    // Tells a stored 0 from no value at all, which FindItem depends on when it looks for 0.
    rec->itemDataPresent = true;
    gui::ListControl::SetItemData(row, data);
    return true;
}

std::intptr_t CFormatListCtrl::GetItemData(int row) const {
    const std::shared_ptr<CellFormatRec> rec = RecordOf(topLevelItem(row));
    return rec && rec->itemDataPresent ? rec->itemData : 0;
}

bool CFormatListCtrl::DeleteItem(int row) { return gui::ListControl::DeleteItem(row); }

void CFormatListCtrl::DeleteAllItems() { gui::ListControl::DeleteAllItems(); }

int CFormatListCtrl::FindItem(std::intptr_t data, int start) const {
    // A start of 4 begins at row 5; -1 and anything below begin at row 0. Rows that were never
    // given data are passed over, even when the value sought is 0.
    for (int row = std::max(0, start + 1); row < ItemCount(); ++row) {
        const std::shared_ptr<CellFormatRec> rec = RecordOf(topLevelItem(row));
        if (rec && rec->itemDataPresent && rec->itemData == data) {
            return row;
        }
    }
    return -1;
}

// Sorts the item pointers outside the view and puts them back, so texts and records travel with
// their items. The comparison sees just the item data, 0 for a row without any, and must be a
// consistent order. Rows that compare equal keep their former order.
void CFormatListCtrl::SortItems(const std::function<int(std::intptr_t, std::intptr_t, std::intptr_t)>& compare,
                                std::intptr_t sortData) {
    const int selected = SelectedRow();
    // Remembered as an item, because its row number changes and taking the items out of the view
    // loses the selection.
    QTreeWidgetItem* selectedItem = selected >= 0 ? topLevelItem(selected) : nullptr;
    std::vector<QTreeWidgetItem*> items;
    while (topLevelItemCount() > 0) {
        items.push_back(takeTopLevelItem(0));
    }
    std::stable_sort(items.begin(), items.end(), [&](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
        const auto ra = RecordOf(a);
        const auto rb = RecordOf(b);
        return compare(ra && ra->itemDataPresent ? ra->itemData : 0, rb && rb->itemDataPresent ? rb->itemData : 0,
                       sortData) < 0;
    });
    for (QTreeWidgetItem* item : items) {
        addTopLevelItem(item);
    }
    if (selectedItem) {
        SelectRow(indexOfTopLevelItem(selectedItem));
    }
}

int CFormatListCtrl::InsertColumn(int column, const std::string& heading, int width, gui::ColumnAlign align) {
    // With three columns, -1 becomes 0 and 10 becomes 3, which appends.
    const int index = std::clamp(column, 0, columnCount());
    // The items' subitem arrays must match the columns there were before this one.
    for (int row = 0; row < ItemCount(); ++row) {
        Record(row);
    }
    gui::ListControl::InsertColumn(index, heading, width, align);
    // The plain list adds the new column's cells at the end; the texts move right instead.
    for (int row = 0; row < ItemCount(); ++row) {
        QTreeWidgetItem* item = topLevelItem(row);
        const QVariant alignment = item->data(index, Qt::TextAlignmentRole);
        // Goes from the right so that a cell is read before it is overwritten. Inserting at 1 into
        // three columns copies 2 to 3 and 1 to 2, after which cell 1 is emptied.
        for (int c = columnCount() - 1; c > index; --c) {
            item->setText(c, item->text(c - 1));
            item->setData(c, Qt::TextAlignmentRole, item->data(c - 1, Qt::TextAlignmentRole));
        }
        item->setText(index, QString());
        item->setData(index, Qt::TextAlignmentRole, alignment);
    }
    // The vector can be shorter than the column count, as Target grows it when a column format is
    // first set. With one slot and index 3 the null goes to place 1, where it means no format,
    // just as a missing slot does.
    columnFormats_.insert(columnFormats_.begin() + std::min<std::ptrdiff_t>(index, std::ssize(columnFormats_)),
                          nullptr);
    for (int row = 0; row < ItemCount(); ++row) {
        // The raw pointer stays good after the temporary shared_ptr is gone, because the item
        // holds its own reference.
        CellFormatRec* rec = RecordOf(topLevelItem(row)).get();
        // The record of column 2 is at place 1, so a column inserted at 2 pushes that record and
        // the later ones one place on.
        const std::size_t at = std::min(rec->subitems.size(), static_cast<std::size_t>(std::max(0, index - 1)));
        rec->subitems.insert(rec->subitems.begin() + static_cast<std::ptrdiff_t>(at),
                             std::make_unique<CellFormatRec>());
    }
    return index;
}

bool CFormatListCtrl::DeleteColumn(int column) {
    const int count = columnCount();
    if (column < 0 || column >= count) {
        return false;
    }
    // A column past the end of the vector never had a format, so there is nothing to erase.
    if (column < std::ssize(columnFormats_)) {
        columnFormats_.erase(columnFormats_.begin() + column);
    }
    if (count < 2) {
        DeleteAllItems();
    } else {
        for (int row = 0; row < ItemCount(); ++row) {
            // The column count is still the old one, so Record first fills the array up to it;
            // after the erase the array matches the columns that remain.
            CellFormatRec* rec = Record(row);
            const std::size_t at = static_cast<std::size_t>(std::max(0, column - 1));
            if (at < rec->subitems.size()) {
                rec->subitems.erase(rec->subitems.begin() + static_cast<std::ptrdiff_t>(at));
            }
        }
    }
    // The view has no column removal of its own: texts, headings and widths move one column left.
    QStringList headings;
    std::vector<int> widths;
    std::vector<QVariant> alignments;
    // Collected before the count shrinks, since the view drops its last column, whichever one is
    // being deleted.
    for (int c = 0; c < count; ++c) {
        if (c != column) {
            headings << headerItem()->text(c);
            widths.push_back(columnWidth(c));
            alignments.push_back(headerItem()->data(c, Qt::TextAlignmentRole));
        }
    }
    for (int row = 0; row < ItemCount(); ++row) {
        QTreeWidgetItem* item = topLevelItem(row);
        // Goes from the left, reading a cell before it is overwritten. Deleting column 1 of four
        // copies 2 to 1 and 3 to 2; the spare column 3 then falls away with setColumnCount.
        for (int c = column; c + 1 < count; ++c) {
            item->setText(c, item->text(c + 1));
            item->setData(c, Qt::TextAlignmentRole, item->data(c + 1, Qt::TextAlignmentRole));
        }
    }
    setColumnCount(count - 1);
    setHeaderLabels(headings);
    // The labels bring back the texts only, so widths and heading alignments are set again one by
    // one.
    for (int c = 0; c < count - 1; ++c) {
        setColumnWidth(c, widths[static_cast<std::size_t>(c)]);
        headerItem()->setData(c, Qt::TextAlignmentRole, alignments[static_cast<std::size_t>(c)]);
    }
    return true;
}

bool CFormatListCtrl::SetColumnOrderArray(const std::vector<int>& order) {
    const int count = columnCount();
    if (std::ssize(order) != count) {
        return false;
    }
    // The order has to name every column exactly once, and this is checked before anything
    // changes. With three columns {2, 0, 1} passes, while {0, 0, 1} is refused at the second 0.
    std::vector<bool> seen(static_cast<std::size_t>(count), false);
    for (int c : order) {
        if (c < 0 || c >= count || seen[static_cast<std::size_t>(c)]) {
            return false;
        }
        seen[static_cast<std::size_t>(c)] = true;
    }
    // Makes a slot for every column, so that the moves below stay within the vector.
    columnFormats_.resize(static_cast<std::size_t>(count));
    std::vector<std::unique_ptr<CellFormatRec>> reordered(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        // For {2, 0, 1}, slot 0 takes from 2, slot 1 from 0 and slot 2 from 1. Since no column
        // repeats, no slot is moved from twice.
        reordered[static_cast<std::size_t>(k)] = std::move(columnFormats_[static_cast<std::size_t>(order[k])]);
    }
    columnFormats_ = std::move(reordered);
    for (int k = 0; k < count; ++k) {
        // moveSection works with visual positions, which shift after each move, so the column's
        // present position is looked up every time. Positions before k are settled and stay
        // untouched.
        header()->moveSection(header()->visualIndex(order[static_cast<std::size_t>(k)]), k);
    }
    return true;
}

// Returns a pointer into records owned by the item or by columnFormats_; callers use it at once
// and do not keep it. The subitem counts only at cell level.
CellFormatRec* CFormatListCtrl::Target(Level level, int index, int subitem, bool selected) {
    CellFormatRec* rec = nullptr;
    switch (level) {
        case Level::Row: {
            CellFormatRec* item = Record(index, false);
            if (item) {
                if (!item->rowFormat) {
                    item->rowFormat = std::make_unique<CellFormatRec>();
                }
                rec = item->rowFormat.get();
            }
            break;
        }
        case Level::Cell: {
            CellFormatRec* item = Record(index);
            if (item && subitem <= 0) {
                // Subitem 3 has its record at place 2. A subitem past the last column matches
                // neither branch and leaves rec null.
                rec = item;
            } else if (item && static_cast<std::size_t>(subitem - 1) < item->subitems.size()) {
                rec = item->subitems[static_cast<std::size_t>(subitem - 1)].get();
            }
            break;
        }
        case Level::Column: {
            if (index < 0 || index >= columnCount()) {
                break;
            }
            // Columns may have been added since the vector last grew, so it is brought up to the
            // column count before indexing.
            if (std::ssize(columnFormats_) < columnCount()) {
                columnFormats_.resize(static_cast<std::size_t>(columnCount()));
            }
            auto& slot = columnFormats_[static_cast<std::size_t>(index)];
            if (!slot) {
                slot = std::make_unique<CellFormatRec>();
            }
            rec = slot.get();
            break;
        }
    }
    // The selected variant is a second record hanging under the plain one, so setting it also
    // makes the plain record when there was none.
    if (rec && selected) {
        if (!rec->selectedFormat) {
            rec->selectedFormat = std::make_unique<CellFormatRec>();
        }
        rec = rec->selectedFormat.get();
    }
    return rec;
}

// With false, the change shows at the next repaint, so a caller can set many formats and pass true
// with the last one.
void CFormatListCtrl::Redraw(bool redraw) {
    if (redraw) {
        viewport()->update();
    }
}

namespace {
// These helpers return a change that holds its value by copy, ready for Apply to run on whatever
// record Target finds.
auto Flags(std::uint32_t flags) {
    return [flags](CellFormatRec& r) { SetFormatFlags(r, flags); };
}
auto Text(Colour colour) {
    return [colour](CellFormatRec& r) { r.textColour = colour; };
}
auto Back(Colour colour) {
    return [colour](CellFormatRec& r) { r.backColour = colour; };
}
auto Font(const CellFont& font) {
    return [font](CellFormatRec& r) { SetFormatFont(r, font); };
}
}  // namespace

// The setters from here on differ in the level, the selected flag and the change they pass. A row
// or column that does not exist changes nothing, though a requested repaint is still scheduled.
void CFormatListCtrl::SetItemStyle(int row, std::uint32_t flags, bool redraw) {
    Apply(Target(Level::Row, row, 0, false), Flags(flags));
    Redraw(redraw);
}
void CFormatListCtrl::SetItemTextColour(int row, Colour colour, bool redraw) {
    Apply(Target(Level::Row, row, 0, false), Text(colour));
    Redraw(redraw);
}
void CFormatListCtrl::SetItemBackColour(int row, Colour colour, bool redraw) {
    Apply(Target(Level::Row, row, 0, false), Back(colour));
    Redraw(redraw);
}
void CFormatListCtrl::SetItemFont(int row, const CellFont& font, bool redraw) {
    Apply(Target(Level::Row, row, 0, false), Font(font));
    Redraw(redraw);
}
void CFormatListCtrl::SetItemSelStyle(int row, std::uint32_t flags, bool redraw) {
    Apply(Target(Level::Row, row, 0, true), Flags(flags));
    Redraw(redraw);
}
void CFormatListCtrl::SetItemSelTextColour(int row, Colour colour, bool redraw) {
    Apply(Target(Level::Row, row, 0, true), Text(colour));
    Redraw(redraw);
}
void CFormatListCtrl::SetItemSelBackColour(int row, Colour colour, bool redraw) {
    Apply(Target(Level::Row, row, 0, true), Back(colour));
    Redraw(redraw);
}
void CFormatListCtrl::SetItemSelFont(int row, const CellFont& font, bool redraw) {
    Apply(Target(Level::Row, row, 0, true), Font(font));
    Redraw(redraw);
}
void CFormatListCtrl::SetCellStyle(int row, int subitem, std::uint32_t flags, bool redraw) {
    Apply(Target(Level::Cell, row, subitem, false), Flags(flags));
    Redraw(redraw);
}
void CFormatListCtrl::SetCellTextColour(int row, int subitem, Colour colour, bool redraw) {
    Apply(Target(Level::Cell, row, subitem, false), Text(colour));
    Redraw(redraw);
}
void CFormatListCtrl::SetCellBackColour(int row, int subitem, Colour colour, bool redraw) {
    Apply(Target(Level::Cell, row, subitem, false), Back(colour));
    Redraw(redraw);
}
void CFormatListCtrl::SetCellFont(int row, int subitem, const CellFont& font, bool redraw) {
    Apply(Target(Level::Cell, row, subitem, false), Font(font));
    Redraw(redraw);
}
void CFormatListCtrl::SetCellSelStyle(int row, int subitem, std::uint32_t flags, bool redraw) {
    Apply(Target(Level::Cell, row, subitem, true), Flags(flags));
    Redraw(redraw);
}
void CFormatListCtrl::SetCellSelTextColour(int row, int subitem, Colour colour, bool redraw) {
    Apply(Target(Level::Cell, row, subitem, true), Text(colour));
    Redraw(redraw);
}
void CFormatListCtrl::SetCellSelBackColour(int row, int subitem, Colour colour, bool redraw) {
    Apply(Target(Level::Cell, row, subitem, true), Back(colour));
    Redraw(redraw);
}
void CFormatListCtrl::SetCellSelFont(int row, int subitem, const CellFont& font, bool redraw) {
    Apply(Target(Level::Cell, row, subitem, true), Font(font));
    Redraw(redraw);
}
// At column level the column goes in as the index, and the 0 for the subitem is ignored.
void CFormatListCtrl::SetColumnStyle(int column, std::uint32_t flags, bool redraw) {
    Apply(Target(Level::Column, column, 0, false), Flags(flags));
    Redraw(redraw);
}
void CFormatListCtrl::SetColumnTextColour(int column, Colour colour, bool redraw) {
    Apply(Target(Level::Column, column, 0, false), Text(colour));
    Redraw(redraw);
}
void CFormatListCtrl::SetColumnBackColour(int column, Colour colour, bool redraw) {
    Apply(Target(Level::Column, column, 0, false), Back(colour));
    Redraw(redraw);
}
void CFormatListCtrl::SetColumnFont(int column, const CellFont& font, bool redraw) {
    Apply(Target(Level::Column, column, 0, false), Font(font));
    Redraw(redraw);
}
void CFormatListCtrl::SetColumnSelStyle(int column, std::uint32_t flags, bool redraw) {
    Apply(Target(Level::Column, column, 0, true), Flags(flags));
    Redraw(redraw);
}
void CFormatListCtrl::SetColumnSelTextColour(int column, Colour colour, bool redraw) {
    Apply(Target(Level::Column, column, 0, true), Text(colour));
    Redraw(redraw);
}
void CFormatListCtrl::SetColumnSelBackColour(int column, Colour colour, bool redraw) {
    Apply(Target(Level::Column, column, 0, true), Back(colour));
    Redraw(redraw);
}
void CFormatListCtrl::SetColumnSelFont(int column, const CellFont& font, bool redraw) {
    Apply(Target(Level::Column, column, 0, true), Font(font));
    Redraw(redraw);
}

// The selection colours belong to the control and reach ResolveCellFormat through CellLook, so no
// item record changes and a repaint is enough.
void CFormatListCtrl::SetSelTextColour(Colour colour) {
    selText_ = colour;
    viewport()->update();
}

void CFormatListCtrl::SetSelBackColour(Colour colour) {
    selBack_ = colour;
    viewport()->update();
}

void CFormatListCtrl::SetRowImages(const std::vector<int>& iconIds, int heightSetting) {
    std::vector<QIcon> icons;
    icons.reserve(iconIds.size());
    for (int id : iconIds) {
        // An unknown id gives an empty icon that still takes its place, so the icons after it keep
        // their positions.
        icons.push_back(LoadIconResource(id));
    }
    SetImageList(icons, RowIconSize(heightSetting));
}

// The first call fixes the font: a setFont before it counts, a later one does not change what
// ResolveCellFormat is given.
const CellFont& CFormatListCtrl::BaseFont() {
    if (!baseFont_) {
        baseFont_ = FromQFont(font());
    }
    return *baseFont_;
}

ResolvedCell CFormatListCtrl::CellLook(int row, int column) {
    const QTreeWidgetItem* item = topLevelItem(row);
    // Asked for without the cells' records, so painting a long list does not make records for
    // cells that have no format.
    CellFormatRec* rec = Record(row, false);
    // A row appended with a colour (gui::ListControl::Row) has it as its own plain text colour.
    const QVariant rowColour = item ? item->data(0, Qt::ForegroundRole) : QVariant();
    const Colour text = rowColour.isValid() ? BgrFromQColor(rowColour.value<QBrush>().color())
                                            : BgrFromQColor(palette().color(QPalette::Text));
    const ListColours colours{text, BgrFromQColor(palette().color(QPalette::Base)), selText_, selBack_};
    // Also catches a row that does not exist, for which Record gives null; below this point item
    // is not null.
    if (!rec || column < 0) {
        return {colours.text, colours.back, std::nullopt};
    }
    // Null stands for a cell without formats, since its record may not have been made yet. Column
    // 2 is looked up at place 1.
    CellFormatRec* cell = column == 0 ? rec
                          : static_cast<std::size_t>(column - 1) < rec->subitems.size()
                              ? rec->subitems[static_cast<std::size_t>(column - 1)].get()
                              : nullptr;
    CellFormatRec* columnFormat =
        column < std::ssize(columnFormats_) ? columnFormats_[static_cast<std::size_t>(column)].get() : nullptr;
    return ResolveCellFormat(cell, rec->rowFormat.get(), columnFormat, item->isSelected(), colours, BaseFont());
}
