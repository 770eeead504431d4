/*
 * Runs the common part of a master-data list dialog, while a derived class supplies the records,
 * columns, edit dialog and delete call through virtual methods. Opening and every reload follow
 * one path: the records are read, the rows are built, and each row keeps its record's index plus
 * one as item data. The commands turn the selected row back into an index through that number, act
 * on the record, then reload, so the list shows what was stored. Record indexes are valid only
 * until the next reload. The working register in the global settings decides whose records are
 * read, so a register switch is followed by a reload.
 */
#include "masterdata/list_flow.h"

#include <QLineEdit>

#include <cctype>
#include <utility>

#include "common/db_connection.h"
#include "common/db_core.h"
#include "common/launchers.h"
#include "common/registry_settings.h"
#include "masterdata/edit_look.h"
#include "masterdata/register_picker.h"
#include "platform/gui/accelerators.h"
#include "platform/gui/list_control.h"
#include "ui/dialog_look.h"
#include "ui/flat_button.h"
#include "ui/icon_resources.h"
#include "ui/language.h"

namespace {

constexpr Colour kListBack = 0xDAF8FC;  // RGB(252, 248, 218)

// Drops trailing blanks and upper-cases the rest, so "ab1  " and "AB1" both become "AB1". Leading
// blanks stay and make a code different. Text of blanks alone becomes empty.
std::string Folded(const std::string& text) {
    std::string out = text.substr(0, text.find_last_not_of(' ') + 1);
    if (text.find_first_not_of(' ') == std::string::npos) {
        out.clear();
    }
    for (char& c : out) {
        // toupper is defined only for unsigned char values and EOF, so a negative char from a
        // non-ASCII byte must be cast first.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

}  // namespace

int OpenDialogKeyboard() {
    if (g_registrySettings.bTform == 0) {
        return 0;
    }
    // The kind found here goes back to the caller, which must hand it to CloseDialogKeyboard: with
    // kind 0 this dialog started the keyboard and has to close it, with another kind it leaves it
    // alone.
    const int kind = TouchFrontEndKind();
    if (kind == 0) {
        StartOnScrKbd();
    }
    return kind;
}

void CloseDialogKeyboard(int kind) {
    if (kind == 0) {
        CloseOnScreenKeyboard(1);
    }
}

// The result points into `taken`, so it holds only while that vector lives unchanged. With several
// matching rows the first one wins.
const TakenCode* FindTakenCode(const std::vector<TakenCode>& taken, const std::string& code) {
    const std::string wanted = Folded(code);
    for (const TakenCode& row : taken) {
        if (Folded(row.code) == wanted) {
            return &row;
        }
    }
    return nullptr;
}

CMasterDataListDlg::CMasterDataListDlg(int templateId, const Shape& shape, QWidget* parent)
    : gui::Dialog(templateId, parent) {
    SetTitle(shape.title);
    RemoveCloseBox();
    CreateEdit(kRegister, {10, 10, 100, 24});
    SetItemReadOnly(kRegister, true);
    ItemAs<QLineEdit>(kRegister)->setAlignment(Qt::AlignCenter);
    CreateButton(kRegisterButton, "B", {115, 10, 30, 24});
    list_ = CreateListControl(shape.listId, {10, 40, 760, 330});
    CreateEdit(kInfoLine, {10, 376, 760, 24});
    SetItemReadOnly(kInfoLine, true);
    ItemAs<QLineEdit>(kInfoLine)->setAlignment(Qt::AlignCenter);

    struct ButtonDef {
        int id;
        const char* caption;
        int x;
        int width;
        int icon;
        int hover;
    };
    const ButtonDef buttons[] = {
        {gui::IDOK, "Ok", 10, 110, 184, 185},          {gui::IDCANCEL, "Izlaz", 130, 110, 162, 178},
        {kNew, "Novi", 250, 110, 182, 183},            {kEdit, "Izmjena", 370, 110, 179, 181},
        {kDeleteInactive, "", 490, 60, 199, 200},      {kKeyboard, "", 560, 60, 201, 332},
    };
    for (const ButtonDef& b : buttons) {
        // Without the button the command handler below is still bound, and a double-click outside
        // pick mode still reaches OnEdit.
        if (b.id == kEdit && !shape.editButton) {
            continue;
        }
        AddListButton(*this, b.id, b.caption, {b.x, 408, b.width, 40}, b.icon, b.hover);
    }
    if (shape.controlColours) {
        ApplyDialogColours(*this, kListBack, 0x000000);
    } else {
        SetBackgroundColour(kListBack);
    }
    activeIcon_ = shape.activeIcon;
    inactiveIcon_ = shape.inactiveIcon;

    // The handlers call virtual methods at the time of the command, so an override in a derived
    // dialog is the one that runs. The constructor itself must not read records, because the
    // derived part does not exist yet.
    UseListKeys(*this, *list_, [this] { OnOK(); }, [this] { OnCancel(); });
    OnCommand(gui::kAccKeypadPlus, [this] { OnNew(); });
    OnCommand(kNew, [this] { OnNew(); });
    OnCommand(kEdit, [this] { OnEdit(); });
    OnCommand(kDeleteInactive, [this] { OnDeleteInactive(); });
    OnCommand(kRegisterButton, [this] { OnChooseRegister(); });
    OnCommand(kKeyboard, [] { StartOnScreenKeyboard(); });
    connect(list_, &gui::ListControl::RowDoubleClicked, this, [this](int) { OnListDblClk(); });
}

CMasterDataListDlg::~CMasterDataListDlg() {
    CloseDialogKeyboard(keyboardKind_);
}

void CMasterDataListDlg::OnInitDialog() {
    char errmsg[kErrMsgSize] = "";
    // When the first read fails no columns are made either. Reload sees the column count of 0 and
    // adds them on the first read that succeeds.
    if (ReadRecords(errmsg) == 0) {
        DropRecords();
        Message(errmsg);
    } else {
        InsertColumns();
        FillList();
    }
    SetItemText(gui::IDCANCEL, ByLanguage("Exit", "Izhod", "Izlaz"));
    RefreshFields();
    ShowItem(kRegisterButton, m_bPickMode == 0);
    gui::Dialog::OnInitDialog();
    keyboardKind_ = OpenDialogKeyboard();
}

void CMasterDataListDlg::RefreshFields() {
    SetItemText(kRegister, g_registrySettings.Blagajna);
    SetItemText(kInfoLine, m_szInfoLine);
}

void CMasterDataListDlg::InsertIcons(const ListColumn* columns, std::size_t count) {
    InsertListColumns(*list_, activeIcon_, inactiveIcon_, RowIconSize(g_registrySettings.Height),
                      std::span<const ListColumn>(columns, count));
}

void CMasterDataListDlg::FillList() {
    list_->DeleteAllItems();
    for (int index = 0; index < RecordCount(); ++index) {
        const int row = list_->InsertItem(index, "");
        ShowRecord(row, index);
        // The number is the index plus one because 0 marks a row without a record: record 0 is
        // stored as 1, record 4 as 5.
        list_->SetItemData(row, index + 1);
        list_->SetItemImage(row, RecordActive(index) ? 0 : 1);
    }
    if (list_->ItemCount() > 0) {
        list_->SelectRow(0);
    }
}

bool CMasterDataListDlg::Reload() {
    char errmsg[kErrMsgSize] = "";
    // The old records go before the read, and the rows go too if it fails, so no row can point at
    // a record that is no longer held.
    DropRecords();
    if (ReadRecords(errmsg) == 0) {
        DropRecords();
        list_->DeleteAllItems();
        Message(errmsg);
        return false;
    }
    if (list_->ColumnCount() == 0) {
        InsertColumns();
    }
    FillList();
    return true;
}

void UseListKeys(gui::Dialog& dialog, gui::ListControl& list, std::function<void()> ok, std::function<void()> cancel) {
    dialog.UseAcceleratorTable();
    dialog.OnCommand(gui::kAccEnter, std::move(ok));
    dialog.OnCommand(gui::kAccEscape, std::move(cancel));
    dialog.OnCommand(gui::kAccDown, [&dialog, &list] { dialog.MoveListSelection(list, 1); });
    dialog.OnCommand(gui::kAccUp, [&dialog, &list] { dialog.MoveListSelection(list, -1); });
}

int SelectedRecordIndex(const gui::ListControl& list, int count) {
    const int row = list.SelectedRow();
    if (row < 0) {
        return -1;
    }
    const auto data = static_cast<int>(list.ItemData(row));
    // With count 3 the data 1 to 3 give the indexes 0 to 2. Data 0 or 4 gives -1, so the result
    // can index the records without a further test.
    return data >= 1 && data <= count ? data - 1 : -1;
}

int CMasterDataListDlg::SelectedIndexQuiet() const { return SelectedRecordIndex(*list_, RecordCount()); }

int CMasterDataListDlg::SelectedRecord() {
    if (RecordCount() == 0) {
        Message("Empty");
        return -1;
    }
    const int row = list_->SelectedRow();
    if (row < 0) {
        Message("Nije odabrana ni jedna stavka ??");
        return -1;
    }
    // A selected row without a record gives -2 and no message, while -1 means the user has been
    // told. Callers test for below 0 and so cover both.
    const int index = SelectedIndexQuiet();
    return index < 0 ? -2 : index;
}

void CMasterDataListDlg::SelectRowAt(int row) {
    if (row >= 0 && row < list_->ItemCount()) {
        list_->SelectRow(row);
    }
    list_->setFocus(Qt::OtherFocusReason);
}

std::vector<TakenCode> CMasterDataListDlg::TakenCodes(int except) const {
    std::vector<TakenCode> taken;
    for (int index = 0; index < RecordCount(); ++index) {
        // The record being edited is left out so that it may keep its own code without being
        // refused as a duplicate of itself.
        if (index != except) {
            taken.push_back(CodeOf(index));
        }
    }
    return taken;
}

void CMasterDataListDlg::AfterSetOnce(int saved, const char* errmsg, const char* writer) {
    if (saved != 0) {
        Reload();
    } else if (std::string(errmsg) != writer) {
        Message(errmsg);
    }
}

void CMasterDataListDlg::OnEdit() {
    const int index = SelectedRecord();
    if (index < 0) {
        return;
    }
    // Reload selects row 0 again, so the row is remembered first and restored only after a
    // successful reload.
    const int row = list_->SelectedRow();
    if (RunEdit(index, 0) != 0 && Reload()) {
        SelectRowAt(row);
    }
}

void CMasterDataListDlg::OnNew() {
    // An empty list has no record to start the edit dialog from, so the first record is saved
    // directly and then read back.
    if (RecordCount() == 0) {
        char errmsg[kErrMsgSize] = "";
        if (SaveFirstRecord(errmsg) == 0) {
            Message(errmsg);
            return;
        }
        Reload();
        return;
    }
    const int index = SelectedRecord();
    if (index < 0) {
        return;
    }
    const int row = list_->SelectedRow();
    if (RunEdit(index, 1) != 0 && Reload()) {
        SelectRowAt(row);
    }
}

void CMasterDataListDlg::OnDeleteInactive() {
    if (RecordCount() == 0) {
        Message("Empty");
        return;
    }
    int index = -1;
    if (AskBeforeSelection()) {
        // The index is assigned inside the condition: the question is put first and the selection
        // is looked up only after a yes. The other branch swaps the two, so there a missing
        // selection is reported without a question.
        if (!AskYesNo(DeleteQuestion(), gui::Icon::Stop, false) || (index = SelectedRecord()) < 0) {
            return;
        }
    } else if ((index = SelectedRecord()) < 0 || !AskYesNo(DeleteQuestion(), gui::Icon::Stop, false)) {
        return;
    }
    char errmsg[kErrMsgSize] = "";
    // An active row is not deleted, and that is no error; a refusal of the server is told.
    if (DeleteAllowed(index) && DeleteRecord(index, errmsg) == 0) {
        Message(errmsg);
    }
    // The reload also runs when the row was active or the delete failed, so every path past the
    // question shows the stored state.
    Reload();
    RefreshFields();
}

void CMasterDataListDlg::OnChooseRegister() {
    if (PickFirmRegister(g_registrySettings.Blagajna, sizeof g_registrySettings.Blagajna) != 0) {
        // The derived dialog hears of the switch before the reload, so anything it keeps per
        // register can be adjusted before ReadRecords runs.
        RegisterSwitched();
        Reload();
    }
    RefreshFields();
}

void CMasterDataListDlg::OnListDblClk() {
    if (m_bPickMode != 0) {
        OnOK();
    } else {
        OnEdit();
    }
}

void CMasterDataListDlg::OnOK() {
    // No selected row closes the dialog with 0, as when nothing is chosen. A selected row without
    // a record leaves the dialog open.
    if (list_->SelectedRow() < 0) {
        EndDialog(0);
        return;
    }
    const int index = SelectedIndexQuiet();
    if (index < 0) {
        return;
    }
    Choose(index);
    EndDialog(1);
}

void CMasterDataListDlg::OnCancel() {
    ClearChoice();
    EndDialog(0);
}
