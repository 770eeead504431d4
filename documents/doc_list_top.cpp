/*
 * Builds the row of search fields, combos and buttons above a document list and shows the list's
 * place in them. AddDocListTop runs first, since the other functions reach the controls by the ids
 * in the shape. What the user does goes out through the caller's actions, and the caller then
 * calls the Show functions to bring the controls up to date. PickDocListRegister is the exception:
 * it changes the place and refreshes the register text itself.
 */
#include "documents/doc_list_top.h"

#include <QComboBox>

#include <string>

#include "common/registry_settings.h"
#include "common/text.h"
#include "masterdata/register_picker.h"
#include "platform/gui/dialog.h"
#include "ui/edit_classes.h"
#include "ui/leave_edit.h"
#include "ui/list_dialog_helpers.h"

void AddDocListTop(gui::Dialog& dialog, const DocListTopShape& shape, QWidget* dateField,
                   const DocListTopActions& actions) {
    const DocListTopShape::Ids& ids = shape.ids;
    dialog.CreateStatic(ids.numberLabel, "Temeljnica", {10, 6, 130, 20});
    dialog.CreateEdit(ids.number, {10, 28, 130, 24});
    dialog.CreateStatic(ids.dateLabel, "Datum", {150, 6, 100, 20});
    dialog.AttachControl(ids.date, dateField, {150, 28, 100, 24});
    dialog.CreateStatic(ids.nameLabel, "Partner", {260, 6, 200, 20});
    dialog.CreateEdit(ids.name, {260, 28, 200, 24});
    dialog.CreateButton(ids.search, "?", {466, 27, 30, 26});
    AddLabel(&dialog, shape.kindLabel, {506, 6, 180, 20});
    dialog.CreateComboBox(ids.kind, {506, 27, 180, 26});
    for (const char* text : shape.kindEntries) {
        dialog.AddComboString(ids.kind, text);
    }
    AddLabel(&dialog, "Godina", {696, 6, 80, 20});
    // The pointer is kept because the leave handler is set on it at the end, once the control is
    // attached.
    auto* year = new CLeaveNumericEdit(-4, 0);
    year->ModifyFlags(CNumericBehavior::NumAutoDecimalPoint, 0);
    dialog.AttachControl(ids.year, year, {696, 28, 84, 24});
    AddLabel(&dialog, shape.printLabel, {10, 64, 150, 22});
    dialog.CreateComboBox(ids.print, {160, 62, 336, 26});
    dialog.CreateButton(ids.registerButton, "MKD", {506, 62, 60, 28});
    dialog.CreateStatic(ids.registerText, "", {572, 66, 208, 22});
    dialog.LimitText(ids.number, 12);
    dialog.LimitText(ids.name, 40);

    dialog.OnCommand(ids.search, actions.search);
    dialog.OnCommand(ids.registerButton, actions.pickRegister);
    // activated fires only when the user picks an entry, so setting the combo from code does not
    // run the action. With the dialog as context, the connection ends when the dialog is
    // destroyed.
    QObject::connect(dialog.ItemAs<QComboBox>(ids.kind), QOverload<int>::of(&QComboBox::activated), &dialog,
                     actions.kind);
    QObject::connect(dialog.ItemAs<QComboBox>(ids.print), QOverload<int>::of(&QComboBox::activated), &dialog,
                     actions.print);
    // Indexed by search mode, so the order must match DocListMode: number 0, date 1, name 2.
    const int searches[] = {ids.number, ids.date, ids.name};
    for (int mode = kSearchByNumber; mode <= kSearchByName; ++mode) {
        // The action and the mode are captured by value, because the handler runs long after this
        // loop and the actions reference are gone.
        OnFocusIn(dialog, searches[mode], [enter = actions.enterSearch, mode] { enter(mode); });
    }
    year->onLeave = actions.leaveYear;
}

// Only the labels show the active mode. The three fields are not disabled here, since entering one
// of them is what reports a change of mode.
void ShowDocListMode(gui::Dialog& dialog, const DocListTopShape& shape, int mode) {
    dialog.EnableItem(shape.ids.numberLabel, mode == kSearchByNumber);
    dialog.EnableItem(shape.ids.dateLabel, mode == kSearchByDate);
    dialog.EnableItem(shape.ids.nameLabel, mode == kSearchByName);
    if (shape.kindByNumberOnly) {
        dialog.EnableItem(shape.ids.kind, mode == kSearchByNumber);
    }
}

void ShowDocListYear(gui::Dialog& dialog, const DocListTopShape& shape, int year) {
    dialog.SetItemText(shape.ids.year, std::to_string(year));
    // The date field comes from the caller and may be another kind of widget; the cast then gives
    // null and no range is set. For 2024 the range is 1 January to 31 December 2024.
    if (auto* date = dynamic_cast<CDateEdit*>(dialog.Item(shape.ids.date))) {
        date->SetRange(DateTimeValue::Make(year, 1, 1), DateTimeValue::Make(year, 12, 31));
    }
}

void ShowDocListRegister(gui::Dialog& dialog, const DocListTopShape& shape, const DocListPlace& place) {
    dialog.SetItemText(shape.ids.registerText, place.RegisterLine());
}

// Returns true only when a register was chosen, so the caller knows whether the place has changed.
// On cancel, both the place and the shown text stay as they were.
bool PickDocListRegister(gui::Dialog& dialog, const DocListTopShape& shape, DocListPlace& place) {
    CRegisterPickDlg picker(&dialog);
    StrCopyBounded(picker.firmCode, g_registrySettings.FirSifra);
    StrCopyBounded(picker.firmName, g_registrySettings.FirVlasnik);
    StrCopyBounded(picker.firmNote, g_registrySettings.FirVl2);
    if (shape.pickerAtRegister) {
        StrCopyBounded(picker.registerCode, place.Register());
    }
    if (picker.DoModal() != gui::IDOK) {
        return false;
    }
    // The place must be set first, because the text shown next is read from it.
    place.SetRegister(picker.registerCode, picker.registerName);
    ShowDocListRegister(dialog, shape, place);
    return true;
}
