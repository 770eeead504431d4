#pragma once
// Parts of the program's shared dialog shape: fixed texts, capital-letter edits, the columns and row
// icons of a list dialog, and the record list a list dialog owns.

#include <span>

#include "common/list.h"

class QLineEdit;
class QRect;
class QWidget;

namespace gui {
class ListControl;
}

// A fixed text of the dialog, without an id of its own.
void AddLabel(QWidget* dialog, const char* text, const QRect& rect);
// An edit that turns what is typed into capitals.
void UpperCaseEdit(QLineEdit* edit);

struct ListColumn {
    const char* heading;
    int width;
};
// The row icons (active, inactive) and the left-aligned columns of a list dialog.
void InsertListColumns(gui::ListControl& list, int activeIconId, int inactiveIconId, int iconSize,
                       std::span<const ListColumn> columns);

// The record list a list dialog owns, destroyed with the dialog.
class OwnedList {
public:
    OwnedList() : list_(ListCreate()) {}
    ~OwnedList() { ListDestroy(&list_); }
    OwnedList(const OwnedList&) = delete;
    OwnedList& operator=(const OwnedList&) = delete;
    ListAnchor* get() const { return list_; }

private:
    ListAnchor* list_;
};
