#pragma once
// The list control in report view: columns with headings, rows with texts, an icon from the image
// list and one item-data value per row; single selection of whole rows.

#include <QColor>
#include <QIcon>
#include <QTreeWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace gui {

enum class ColumnAlign { Left, Right, Centre };

class ListControl : public QTreeWidget {
    Q_OBJECT

public:
    explicit ListControl(QWidget* parent = nullptr);

    void InsertColumn(int column, const std::string& heading, int width, ColumnAlign align = ColumnAlign::Left);
    int ColumnCount() const { return columnCount(); }

    void SetImageList(const std::vector<QIcon>& icons, int iconSize);
    // Inserts a row at index (clamped to the rows there are) with its first text; returns its index.
    int InsertItem(int row, const std::string& text, int image = -1);
    void SetItemText(int row, int column, const std::string& text);
    // Rows appended in one insertion. A row keeps its texts as given and turns a cell into a Qt
    // string only when the view asks for it (the rows on screen), so a long list fills fast.
    struct Row {
        std::vector<std::string> texts;
        int image = -1;
        std::intptr_t data = 0;
        QColor textColour;  // the colour of the row's texts; none: the list's own
    };
    void AppendRows(std::vector<Row> rows);
    // Where the texts of a row appended without any come from: called with the row's data the
    // first time the view asks for one of its cells, so a long list costs no texts until shown.
    using TextSource = std::function<std::vector<std::string>(std::intptr_t data)>;
    void SetTextSource(TextSource source) { textSource_ = std::move(source); }
    std::string ItemText(int row, int column) const;
    void SetItemImage(int row, int image);
    int ItemImage(int row) const;
    void SetItemData(int row, std::intptr_t data);
    std::intptr_t ItemData(int row) const;
    bool DeleteItem(int row);
    void DeleteAllItems();
    int ItemCount() const { return topLevelItemCount(); }

    // Selects and focuses the row; -1 clears the selection.
    void SelectRow(int row);
    // The first row that is selected and focused, or -1.
    int SelectedRow() const;
    void EnsureVisible(int row);

signals:
    void RowDoubleClicked(int row);

private:
    class RowItem;
    std::vector<QIcon> images_;
    TextSource textSource_;
};

}  // namespace gui
