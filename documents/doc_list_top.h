#pragma once
// The top of a document list (the production orders, the wholesale documents), the same in both
// lists: the searches by number, date and partner with their labels and the "?" button, the kind,
// the year, the print choice and the register button with the register beside it. The list keeps
// its own ids, texts, date field and print entries; DocListPlace is what the row shows.

#include <functional>
#include <span>

#include "documents/doc_list_place.h"

class QWidget;
namespace gui {
class Dialog;
}

struct DocListTopShape {
    struct Ids {
        int numberLabel, number, dateLabel, date, nameLabel, name, search, kind, year, print, registerButton,
            registerText;
    } ids;
    const char* kindLabel;
    std::span<const char* const> kindEntries;
    const char* printLabel;
    // The kind combo only while searching by number (the other searches list every kind).
    bool kindByNumberOnly;
    // The register picker opens at the list's register (else at none).
    bool pickerAtRegister;
};

struct DocListTopActions {
    std::function<void()> search;               // the "?" button
    std::function<void(int mode)> enterSearch;  // a search field entered from within the dialog
    std::function<void(int index)> kind;
    std::function<void()> leaveYear;
    std::function<void(int index)> print;       // an entry chosen, also the one shown
    std::function<void()> pickRegister;
};

// The controls on the dialog, in their tab order, with the list's date field; the print entries
// are the caller's to add. The year field is a leave edit: the list's destructor lets go of it
// (CLeaveNumericEdit::ForgetDialog).
void AddDocListTop(gui::Dialog& dialog, const DocListTopShape& shape, QWidget* dateField,
                   const DocListTopActions& actions);
// The search labels (the mode's enabled) and the kind combo as the mode allows.
void ShowDocListMode(gui::Dialog& dialog, const DocListTopShape& shape, int mode);
// The year in its field, and the date search limited to the year.
void ShowDocListYear(gui::Dialog& dialog, const DocListTopShape& shape, int year);
void ShowDocListRegister(gui::Dialog& dialog, const DocListTopShape& shape, const DocListPlace& place);
// The register picker of the firm; a choice becomes the place's register and is shown. True when
// a register was chosen.
bool PickDocListRegister(gui::Dialog& dialog, const DocListTopShape& shape, DocListPlace& place);
