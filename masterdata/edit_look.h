#pragma once
// What the edit dialogs of the master data share: their OK and Cancel buttons and reading typed
// texts and numbers.

#include <span>
#include <string>

#include "common/db_connection.h"
#include "common/db_core.h"
#include "common/text.h"
#include "platform/gui/dialog.h"
#include "ui/dialog_save.h"

class CFlatButton;
class QRect;

// OK (1) and Cancel (2) as flat buttons with the edit dialogs' colours, in one row at y.
void AddEditButtons(gui::Dialog& dialog, int y);
// A flat button with the list dialogs' look (black caption, yellow hover, 12 point).
CFlatButton* AddListButton(gui::Dialog& dialog, int id, const char* caption, const QRect& rect, int icon, int hover);

// A labelled edit a row: limit 0 makes it read-only.
struct EditField {
    int id;
    const char* label;
    int width;
    int limit;
};
// The fields one below the other from y, 30 pixels apart, labels at the left edge and edits at x;
// the y below the last.
int AddEditFields(gui::Dialog& dialog, std::span<const EditField> fields, int labelWidth, int x, int y);

// The first item that begins with text (case ignored), or -1; an empty text matches none.
int ComboIndexStartingWith(std::span<const char* const> items, const char* text);

// A number into a number field, in the field's own decimal point.
void SetNumberField(gui::Dialog& dialog, int id, double value);

// A typed date as stored: "dd.mm.yyyy", or empty when the text is no valid date.
std::string StoredDate(const std::string& text);
// The year of a typed date, 0 when it holds none.
int DateYear(const std::string& text);
// The dates a save stores from a form's two dates. Only years are compared: a from-date needs a
// year of at least minFromYear and a to-date of the same or a later year; a to-date needs a year
// before 2101 and not before the from-date's.
struct DatePair {
    std::string from;
    std::string to;
};
DatePair SavedDates(const std::string& from, const std::string& to, int minFromYear);

// Saves the edited copy of a record and ends the edit with 1, the caller's record taking it over.
// A failed save is told and the edit stays open with what was typed, the caller's record unchanged.
template <class Rec, class Save>
void SaveEdited(gui::Dialog& dialog, Rec& target, Rec edited, Save save) {
    if (!SaveOrStayOpen(dialog, [&](char* errmsg) { return save(&g_dbConnection, &edited, errmsg); })) {
        return;
    }
    target = edited;
    dialog.EndDialog(1);
}
