#pragma once
// Parts of the program's shared dialog shape: fixed texts, capital-letter edits, a field entered from
// within the dialog, the columns and row icons of a list dialog (the record list it owns is
// common/list.h's OwnedList).

#include <functional>
#include <span>

#include "common/list.h"

class QLineEdit;
class QRect;
class QWidget;

namespace gui {
class Dialog;
class ListControl;
}

// A fixed text of the dialog, without an id of its own.
void AddLabel(QWidget* dialog, const char* text, const QRect& rect);
// An edit that turns what is typed into capitals.
void UpperCaseEdit(QLineEdit* edit);
// Runs the handler when the dialog's field takes the focus from within the dialog (not when the
// window is activated or a popup closes).
void OnFocusIn(gui::Dialog& dialog, int id, std::function<void()> handler);

struct ListColumn {
    const char* heading;
    int width;
};
// The row icons (active, inactive) and the left-aligned columns of a list dialog.
void InsertListColumns(gui::ListControl& list, int activeIconId, int inactiveIconId, int iconSize,
                       std::span<const ListColumn> columns);

