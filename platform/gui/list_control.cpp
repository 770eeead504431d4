/*
 * Shows a flat list of rows in a QTreeWidget, addressed by row number instead of item pointer.
 * InsertItem fills a plain item at once, while AppendRows wraps each Row in a RowItem that works
 * out its cells in data() when asked. Both answer for the row's data and image number under two
 * private roles of column 0, so the same getters and setters serve either kind. For a row that
 * does not exist the setters do nothing and the getters give an empty text, -1 or 0.
 */
#include "platform/gui/list_control.h"

#include <QHeaderView>

#include <algorithm>

namespace gui {

namespace {
constexpr int kDataRole = Qt::UserRole + 1;
constexpr int kImageRole = Qt::UserRole + 2;

Qt::Alignment ToQt(ColumnAlign align) {
    switch (align) {
        case ColumnAlign::Right:
            return Qt::AlignRight | Qt::AlignVCenter;
        case ColumnAlign::Centre:
            return Qt::AlignHCenter | Qt::AlignVCenter;
        case ColumnAlign::Left:
            break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}
}  // namespace

ListControl::ListControl(QWidget* parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // One row's height stands for all. Without this the view would measure every row, which would
    // also fetch the texts of rows not yet on screen.
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    // A QTreeWidget starts with one column; from zero, the first InsertColumn makes column 0.
    setColumnCount(0);
    header()->setStretchLastSection(false);
    connect(this, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item, int) { emit RowDoubleClicked(indexOfTopLevelItem(item)); });
}

// The position is clamped, so with two columns a request for 9 appends at 2. The headings are read
// out and set again as a whole, with the new one in its place.
void ListControl::InsertColumn(int column, const std::string& heading, int width, ColumnAlign align) {
    const int count = columnCount();
    column = std::clamp(column, 0, count);
    QStringList labels;
    for (int i = 0; i < count; ++i) {
        labels << headerItem()->text(i);
    }
    labels.insert(column, QString::fromStdString(heading));
    setColumnCount(count + 1);
    setHeaderLabels(labels);
    headerItem()->setTextAlignment(column, ToQt(align));
    setColumnWidth(column, width);
    // Plain items hold their own alignment per cell, so rows already present must be given the new
    // column's.
    for (int row = 0; row < topLevelItemCount(); ++row) {
        topLevelItem(row)->setTextAlignment(column, ToQt(align));
    }
}

void ListControl::SetImageList(const std::vector<QIcon>& icons, int iconSize) {
    images_ = icons;
    setIconSize(QSize(iconSize, iconSize));
    // An item holds a copy of its icon, not a reference to the list, so each row's image number is
    // looked up again in the new list.
    for (int row = 0; row < topLevelItemCount(); ++row) {
        SetItemImage(row, ItemImage(row));
    }
}

int ListControl::InsertItem(int row, const std::string& text, int image) {
    row = std::clamp(row, 0, topLevelItemCount());
    auto* item = new QTreeWidgetItem;
    // The header item keeps each column's alignment, and a new plain item copies it from there.
    for (int c = 0; c < columnCount(); ++c) {
        item->setTextAlignment(c, Qt::Alignment(headerItem()->textAlignment(c)));
    }
    item->setText(0, QString::fromStdString(text));
    item->setData(0, kDataRole, QVariant::fromValue<qlonglong>(0));
    insertTopLevelItem(row, item);
    // Comes after the insertion, because SetItemImage finds the item by its row number.
    SetItemImage(row, image);
    return row;
}

void ListControl::SetItemText(int row, int column, const std::string& text) {
    // Column 0 is accepted even while there are no columns, as InsertItem also stores its text
    // there.
    if (QTreeWidgetItem* item = topLevelItem(row); item && column >= 0 && column < std::max(1, columnCount())) {
        item->setText(column, QString::fromStdString(text));
    }
}

// An appended row: what was set on it later through the item's own calls wins; otherwise the cell
// answers from the row's texts, the column's alignment, and the row's image, data and colour.
class ListControl::RowItem : public QTreeWidgetItem {
public:
    explicit RowItem(Row&& row) : row_(std::move(row)) {}

    QVariant data(int column, int role) const override {
        // Values set through setText, setData or setIcon live in the base item. Only when it has
        // none does the row answer, so a later change hides the appended value without altering
        // row_.
        QVariant stored = QTreeWidgetItem::data(column, role);
        if (stored.isValid() || column < 0) {
            return stored;
        }
        switch (role) {
            case Qt::DisplayRole:
            case Qt::EditRole: {
                const std::vector<std::string>& texts = Texts();
                // A row may have fewer texts than there are columns; the cells beyond them stay
                // blank.
                if (static_cast<std::size_t>(column) < texts.size()) {
                    return QString::fromStdString(texts[static_cast<std::size_t>(column)]);
                }
                return QVariant();
            }
            case Qt::TextAlignmentRole:
                // Read from the header at each request, so nothing is stored per row. An item not
                // yet in a tree has no header to ask.
                return treeWidget() ? treeWidget()->headerItem()->data(column, role) : QVariant();
            case Qt::DecorationRole:
                if (column == 0 && List()) {
                    const auto& images = List()->images_;
                    if (row_.image >= 0 && row_.image < static_cast<int>(images.size())) {
                        return images[static_cast<std::size_t>(row_.image)];
                    }
                }
                return QVariant();
            case kDataRole:
                return column == 0 ? QVariant::fromValue<qlonglong>(static_cast<qlonglong>(row_.data)) : QVariant();
            case kImageRole:
                return column == 0 ? QVariant(row_.image) : QVariant();
            case Qt::ForegroundRole:
                return row_.textColour.isValid() ? QVariant(QBrush(row_.textColour)) : QVariant();
            default:
                return QVariant();
        }
    }

private:
    // The cast holds because only AppendRows makes these items, and it adds them to a ListControl.
    const ListControl* List() const { return static_cast<const ListControl*>(treeWidget()); }

    const std::vector<std::string>& Texts() const {
        if (row_.texts.empty() && !sourced_ && List() && List()->textSource_) {
            // Marked before the call, so a source that returns no texts is not asked again at
            // every repaint. The source gets the data the row was appended with; a value set later
            // by SetItemData is kept in the base item.
            sourced_ = true;
            row_.texts = List()->textSource_(row_.data);
        }
        return row_.texts;
    }

    mutable Row row_;
    mutable bool sourced_ = false;
};

void ListControl::AppendRows(std::vector<Row> rows) {
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(rows.size()));
    for (Row& row : rows) {
        items.append(new RowItem(std::move(row)));
    }
    // The tree takes ownership of the items here.
    addTopLevelItems(items);
}

std::string ListControl::ItemText(int row, int column) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->text(column).toStdString() : std::string();
}

void ListControl::SetItemImage(int row, int image) {
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item) {
        return;
    }
    // The number is kept even when the list has no such icon. Image 5 set while the list is empty
    // shows nothing, but appears once SetImageList brings six icons or more.
    item->setData(0, kImageRole, image);
    const bool known = image >= 0 && image < static_cast<int>(images_.size());
    item->setIcon(0, known ? images_[static_cast<std::size_t>(image)] : QIcon());
}

int ListControl::ItemImage(int row) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->data(0, kImageRole).toInt() : -1;
}

void ListControl::SetItemData(int row, std::intptr_t data) {
    if (QTreeWidgetItem* item = topLevelItem(row)) {
        item->setData(0, kDataRole, QVariant::fromValue<qlonglong>(static_cast<qlonglong>(data)));
    }
}

std::intptr_t ListControl::ItemData(int row) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? static_cast<std::intptr_t>(item->data(0, kDataRole).toLongLong()) : 0;
}

bool ListControl::DeleteItem(int row) {
    // Taking the item out passes its ownership here; a row out of range gives null, which delete
    // accepts.
    QTreeWidgetItem* item = takeTopLevelItem(row);
    delete item;
    return item != nullptr;
}

void ListControl::DeleteAllItems() { clear(); }

void ListControl::SelectRow(int row) {
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item) {
        clearSelection();
        return;
    }
    setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int ListControl::SelectedRow() const {
    const QTreeWidgetItem* current = currentItem();
    // clearSelection in SelectRow leaves the current item in place, so being current is not enough
    // to count as selected.
    if (current && current->isSelected()) {
        return indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(current));
    }
    return -1;
}

void ListControl::EnsureVisible(int row) {
    if (QTreeWidgetItem* item = topLevelItem(row)) {
        scrollToItem(item);
    }
}

}  // namespace gui
