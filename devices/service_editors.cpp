/*
 * Shows two lists from the database, configuration rows and language texts, and edits one row at a
 * time. Each list keeps the address of a record in the item data of its row, and a right double
 * click opens the editor for it. The editor starts locked in View mode; Change or New unlocks
 * fields for OK to save, while Delete acts directly. It ends with 1 only after the database call
 * succeeded; the list then copies a changed row back, or reads everything again after an insert or
 * delete.
 */
#include "devices/service_editors.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "common/db_core.h"
#include "common/db_event_log.h"
#include "common/launchers.h"
#include "common/text.h"
#include "platform/gui/list_control.h"
#include "ui/icon_resources.h"

namespace {

// Runs the handler on a double click of the right mouse button in the list.
class RightDoubleClick : public QObject {
public:
    // The list is the QObject parent and deletes this filter with itself, so the creator keeps no
    // pointer. The filter sits on the viewport because that is where Qt delivers the mouse events
    // of an item view.
    RightDoubleClick(gui::ListControl* list, std::function<void()> handler)
        : QObject(list), handler_(std::move(handler)) {
        list->viewport()->installEventFilter(this);
    }

protected:
    // Returning true ends the event here, so the list does not handle the double click as well.
    // Other events, the left button included, go on unchanged.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonDblClick &&
            static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            handler_();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> handler_;
};

// The row a refill selects: the remembered position, or the last row when fewer are left.
void SelectNear(gui::ListControl& list, int position) {
    if (list.ItemCount() == 0)
        return;
    // Positions count from 0: position 9 in a list that now has 9 rows gives row 8.
    const int row = position < list.ItemCount() ? position : list.ItemCount() - 1;
    list.EnsureVisible(row);
    list.SelectRow(row);
}

// The record behind the selected list row (ListCtrlSelIndex: else the first row), with its
// position; null for an empty list.
template <class Rec>
Rec* SelectedRecord(const gui::ListControl& list, int* position) {
    // The index counts from 1, with 0 for an empty list, while rows and item data count from 0;
    // index 3 means row 2.
    const int index = ListCtrlSelIndex(list);
    if (index == 0)
        return nullptr;
    *position = index - 1;
    // The item data holds the address stored when the list was filled, so Rec must be the record
    // type of that list.
    return reinterpret_cast<Rec*>(list.ItemData(index - 1));
}

// Left edge of the entry fields in both editors; in the configuration editor the label width
// follows from it too.
constexpr int kEditX = 150;

}  // namespace

// ---- configuration row editor (158) ----------------------------------------------------------

CServiceConfigEditDlg::CServiceConfigEditDlg(const ConfigRowRec& row, DbConnection* conn, QWidget* parent)
    : ServiceRowEditDlg(kTemplateId, row, conn, parent), value_(row.conf_opis) {
    SetTitle("CONFIGURATION PARAMS ( ONLY FOR SERVICE )");
    resize(780, 470);
    CreateStatic(kMode, "SAMO PREGLED", {10, 10, 300, 24});
    struct Field {
        int id;
        const char* label;
        int limit;
        int width;
    };
    static constexpr Field kFields[] = {
        {kConfigName, "Cash reg. number:", 10, 120}, {kGroup, "Group:", 31, 260},  {kSubgroup, "Under group:", 15, 160},
        {kSort, "Sort:", 9, 120},                    {kKey, "Variable name:", 15, 160}, {kValue, "Varijable value:", 255, 620},
        {kType, "Variable tip:", 6, 80},
    };
    // Seven fields at steps of 32 put the last one at 236 to 262, just above the box at 276. An
    // eighth would reach from 268 to 294 and overlap it, so the boxes and buttons below would have
    // to move.
    int y = 44;
    for (const Field& f : kFields) {
        auto* label = new QLabel(QString::fromUtf8(f.label), this);
        label->setGeometry(10, y + 3, kEditX - 14, 22);
        CreateEdit(f.id, {kEditX, y, f.width, 26});
        LimitText(f.id, f.limit);
        y += 32;
    }
    auto* epson = new QGroupBox(QStringLiteral("For Epson A4 dot matrix printers : ( page setting )"), this);
    epson->setGeometry(10, 276, 500, 140);
    auto* epsonText = new QLabel(QStringLiteral("CMD_INIT = 27 64 27 67 36(23) 18(15)\n"
                                                "27 64 = inicializacion\n"
                                                "27 67 36 = page length 6 inches ( 36 rows )\n"
                                                "27 67 23 = page length 4 inches ( 24 rows )\n"
                                                "18 or 15 -> normal or condensed\n"
                                                "CMD_LF = 10 32 32 32 32 32 -> left margin to the right\n"
                                                "SKIP       =  set on  ( 1 )"),
                                 epson);
    epsonText->setGeometry(10, 20, 480, 116);
    auto* lcd = new QGroupBox(QStringLiteral("Lcd-Posiflex PD2100/PD2200 - pass-through"), this);
    lcd->setGeometry(10, 420, 640, 44);
    auto* lcdText = new QLabel(
        QStringLiteral("CMD_INIT : 27 61 2 27 64 27 82 11                    CMD_SUFIX :  27 61 1  "), lcd);
    lcdText->setGeometry(10, 18, 620, 22);
    CreateButton(kChange, "Change", {530, 286, 110, 34});
    CreateButton(kNew, "New", {530, 326, 110, 34});
    CreateButton(kDelete, "Delete", {530, 366, 110, 34});
    CreateButton(gui::IDOK, "OK", {660, 286, 110, 34});
    CreateButton(gui::IDCANCEL, "Cancel", {660, 326, 110, 34});
    CreateButton(kKeyboard, "Keyboard", {660, 366, 110, 34});
    // Change puts the cursor on the value, New on the first field, since a new row can differ in
    // each of them.
    OnCommand(kChange, [this] { StartMode(RowEditMode::Change, "IZMJENA STAVKE", kValue); });
    OnCommand(kNew, [this] { StartMode(RowEditMode::New, "NOVA STAVKA", kConfigName); });
    OnCommand(kDelete, &CServiceConfigEditDlg::OnDelete);
    OnCommand(kKeyboard, [] { StartMsOsk(); });
}

// Shows the row with its fields locked; StartMode is what unlocks them. OK in this state closes
// without saving.
void CServiceConfigEditDlg::OnInitDialog() {
    SetItemText(kConfigName, row_.conf_broj_blagajne);
    SetItemText(kGroup, row_.conf_grupa);
    SetItemText(kSubgroup, row_.conf_podgrupa);
    SetItemText(kSort, row_.conf_sort);
    SetItemText(kKey, row_.conf_varijabla);
    SetItemText(kValue, value_);
    SetItemText(kType, std::to_string(row_.conf_bool));
    for (int id : {kConfigName, kGroup, kSubgroup, kSort, kKey, kValue, kType})
        EnableItem(id, false);
    mode_ = RowEditMode::View;
    gui::Dialog::OnInitDialog();
}

// Leaves View mode. Hiding the three buttons makes the choice final for this opening of the
// dialog, so OnOK and the list can rely on mode_.
void CServiceConfigEditDlg::StartMode(RowEditMode mode, const char* caption, int focus) {
    mode_ = mode;
    for (int id : {kChange, kDelete, kNew})
        ShowItem(id, false);
    SetItemText(kMode, caption);
    // Group, under group and variable name can be edited only for a new row; in Change mode they
    // keep the values that were read.
    const bool all = mode == RowEditMode::New;
    for (int id : {kConfigName, kSort, kValue, kType})
        EnableItem(id, true);
    for (int id : {kGroup, kSubgroup, kKey})
        EnableItem(id, all);
    FocusItem(focus);
}

// Moves the entries into row_ before a save. Each copy is bounded by the size of its field, while
// value_ keeps the whole text for the database call.
void CServiceConfigEditDlg::TakeFields() {
    gui::CopyUtf8(row_.conf_broj_blagajne, sizeof row_.conf_broj_blagajne, ItemText(kConfigName));
    gui::CopyUtf8(row_.conf_grupa, sizeof row_.conf_grupa, ItemText(kGroup));
    gui::CopyUtf8(row_.conf_podgrupa, sizeof row_.conf_podgrupa, ItemText(kSubgroup));
    gui::CopyUtf8(row_.conf_sort, sizeof row_.conf_sort, ItemText(kSort));
    gui::CopyUtf8(row_.conf_varijabla, sizeof row_.conf_varijabla, ItemText(kKey));
    value_ = ItemText(kValue);
    gui::CopyUtf8(row_.conf_opis, sizeof row_.conf_opis, value_);
    // Text without a leading number gives 0, and "12ab" gives 12. The field takes at most 6
    // characters, so the value stays in the range of int32_t.
    row_.conf_bool = static_cast<int32_t>(std::strtol(ItemText(kType).c_str(), nullptr, 10));
}

// Saves by mode and reports the outcome by the dialog result: 1 makes the list update itself, 0
// leaves it as it is. A failed save shows a message, is logged and closes the dialog too, so the
// entries have to be typed again.
void CServiceConfigEditDlg::OnOK() {
    if (mode_ == RowEditMode::View) {
        EndDialog(0);
        return;
    }
    TakeFields();
    const bool insert = mode_ == RowEditMode::New;
    char errmsg[kErrMsgSize] = "";
    // The last number selects the action: 1 changes, 2 inserts, and OnDelete passes 3.
    const int ok = QDbSaveConfig(conn_, row_.conf_broj_blagajne, row_.conf_grupa, row_.conf_podgrupa, row_.conf_sort,
                                 row_.conf_varijabla, value_.c_str(), row_.conf_bool, insert ? 2 : 1, errmsg);
    if (ok == 1) {
        if (insert)
            Llog("Unesena stavka konfiguracije:%16s, %s", row_.conf_grupa, row_.conf_varijabla);
        else
            Llog("Izmjenjena stavka konfiguracije:%16s, %s", row_.conf_grupa, row_.conf_varijabla);
        EndDialog(1);
        return;
    }
    char text[1024];
    std::snprintf(text, sizeof text, insert ? "Nije unesen parametar: %s  %s  %s " : "Nije izmjenjen parametar: %s  %s  %s ",
                  row_.conf_grupa, row_.conf_varijabla, value_.c_str());
    Message(text);
    if (insert)
        Llog("Pokušaj unosa konfiguracije:%16s, %s", row_.conf_grupa, row_.conf_varijabla);
    else
        Llog("Pokušaj izmjene konfiguracije:%16s, %s", row_.conf_grupa, row_.conf_varijabla);
    EndDialog(0);
}

// Sends row_ and value_ as they were read, without TakeFields. The Delete button is visible only
// in View mode, when the fields are locked, so there is nothing newer in them.
void CServiceConfigEditDlg::OnDelete() {
    // The list looks at the mode after the dialog has closed; anything but Change makes it read
    // the rows again.
    mode_ = RowEditMode::Delete;
    char errmsg[kErrMsgSize] = "";
    if (QDbSaveConfig(conn_, row_.conf_broj_blagajne, row_.conf_grupa, row_.conf_podgrupa, row_.conf_sort,
                      row_.conf_varijabla, value_.c_str(), row_.conf_bool, 3, errmsg) == 1) {
        Llog("Obrisana stavka konfiguracije:%16s, %s", row_.conf_grupa, row_.conf_varijabla);
        EndDialog(1);
        return;
    }
    char text[1024];
    std::snprintf(text, sizeof text, "Nije obrisao parametar: %s  %s  %s ", row_.conf_grupa, row_.conf_podgrupa,
                  value_.c_str());
    Message(text);
    Llog("Pokušaj brisanja konfiguracije:%16s, %s", row_.conf_grupa, row_.conf_varijabla);
    EndDialog(0);
}

// ---- the lists' common frame -----------------------------------------------------------------

ServiceRowListDlg::ServiceRowListDlg(int templateId, int listId, const char* title, const char* okLabel,
                                     QWidget* parent, DbConnection* conn)
    : gui::Dialog(templateId, parent), conn_(conn) {
    SetTitle(title);
    resize(790, 540);
    list_ = CreateListControl(listId, {10, 10, 770, 470});
    CreateButton(gui::IDOK, okLabel, {670, 490, 110, 40});
    CreateButton(gui::IDCANCEL, "Cancel", {550, 490, 110, 40});
    ShowItem(gui::IDCANCEL, false);
    // The handler runs only on a later click, when the derived list is fully built, so the call
    // reaches that class's OpenSelectedRow. The filter belongs to the list control, which is why
    // the pointer is dropped here.
    new RightDoubleClick(list_, [this] { OpenSelectedRow(); });
}

// ---- configuration list (150) ----------------------------------------------------------------

CServiceConfigDlg::CServiceConfigDlg(QWidget* parent, DbConnection* conn)
    : ServiceRowListDlg(kTemplateId, kList, "Configuration ( ONLY FOR SERVICE )", "EXIT", parent, conn) {}

// Icons and columns are set up before the rows, because ShowRow writes to columns 0 to 6 and picks
// an icon by its index. When the read fails the list stays empty.
void CServiceConfigDlg::OnInitDialog() {
    m_bChanged = 0;
    lastEdited_ = 0;
    std::vector<QIcon> icons;
    // The order of kTypeIcons matters: ShowRow uses conf_bool directly as the index into this
    // image list.
    for (int id : kTypeIcons)
        icons.push_back(LoadIconResource(id));
    list_->SetImageList(icons, 16);
    list_->InsertColumn(0, "CR", 80);
    list_->InsertColumn(1, "Group", 80);
    list_->InsertColumn(2, "Under group", 80);
    list_->InsertColumn(3, "Params", 80);
    list_->InsertColumn(4, "Value", 500);
    list_->InsertColumn(5, ".....", 50);
    list_->InsertColumn(6, "Bo", 25);
    if (ReadRows())
        FillList();
    gui::Dialog::OnInitDialog();
}

bool CServiceConfigDlg::ReadRows() {
    // No list row may point at a freed record, also when the read fails.
    list_->DeleteAllItems();
    ListClear(rows_.get());
    char errmsg[kErrMsgSize] = "";
    if (QDbGetKonfig(conn_, rows_.get(), errmsg) == 0) {
        Message(errmsg);
        return false;
    }
    return true;
}

void CServiceConfigDlg::ShowRow(int index, const ConfigRowRec& row) {
    char type[16];
    std::snprintf(type, sizeof type, "%3d", row.conf_bool);
    list_->SetItemText(index, 0, row.conf_broj_blagajne);
    list_->SetItemText(index, 1, row.conf_grupa);
    list_->SetItemText(index, 2, row.conf_podgrupa);
    list_->SetItemText(index, 3, row.conf_varijabla);
    list_->SetItemText(index, 4, row.conf_opis);
    list_->SetItemText(index, 5, row.conf_sort);
    list_->SetItemText(index, 6, type);
    // Values 0 to 7 select the icon of the same number; 8 or a negative value passes -1 in place
    // of an index.
    list_->SetItemImage(index, row.conf_bool >= 0 && row.conf_bool < 8 ? row.conf_bool : -1);
}

void CServiceConfigDlg::FillList() {
    list_->DeleteAllItems();
    int index = 0;
    for (auto* row = ListFirstAs<ConfigRowRec>(rows_.get()); row != nullptr; row = ListNextAs(row), ++index) {
        const int at = list_->InsertItem(index, row->conf_broj_blagajne);
        ShowRow(at, *row);
        // Ties the row to its record, which stays owned by rows_; SelectedRecord reads the address
        // back.
        list_->SetItemData(at, reinterpret_cast<std::intptr_t>(row));
    }
}

// Opens the editor for the selected record and brings the list in line with the result. After a
// change the one record and row are updated in place; after an insert or delete the order and the
// number of rows may differ, so the list is read anew.
void CServiceConfigDlg::OpenSelectedRow() {
    int position = 0;
    auto* row = SelectedRecord<ConfigRowRec>(*list_, &position);
    if (row == nullptr)
        return;
    // Rows of type 7 in the group params are locked against editing. The group is trimmed first,
    // so blanks that pad the field do not defeat the comparison.
    if (row->conf_bool == 7 && RightTrimmedText(row->conf_grupa) == "params") {
        Message("OVAJ PARAMETAR NE MOŽETE MIJENJATI !!!");
        return;
    }
    CServiceConfigEditDlg editor(*row, conn_, this);
    if (editor.DoModal() != 1)
        return;
    // Reached only after a successful database call, so the flag tells that the stored
    // configuration differs from what was read at the start.
    m_bChanged = 1;
    lastEdited_ = position;
    if (editor.Mode() == RowEditMode::Change) {
        *row = editor.Row();
        ShowRow(position, *row);
        list_->SelectRow(position);
        return;
    }
    // ReadRows frees the old records, row among them, so row must not be used from here on. That
    // is why the position was kept as a number.
    if (ReadRows())
        FillList();
    // After deleting the last of 10 rows, position 9 is gone and row 8 is selected. After a failed
    // read the list is empty and nothing is selected.
    SelectNear(*list_, lastEdited_);
}

// ---- language text editor (298) --------------------------------------------------------------

int LanguageItemIndex(const char* language) {
    for (int i = 0; i < 3; ++i) {
        // Compares only as many characters as language has, so the beginning of an entry is enough
        // for a match and an empty text matches entry 0.
        if (std::strncmp(CLanguageTextEditDlg::kLanguages[i], language, std::strlen(language)) == 0)
            return i;
    }
    return -1;
}

// Gives the position in kLanguageIcons: EN is 1, SLO is 2 and any other code gets 0. Blanks at the
// end of the code are ignored.
int LanguageIconIndex(const char* language) {
    const std::string code = RightTrimmedText(language);
    if (code == "EN")
        return 1;
    if (code == "SLO")
        return 2;
    return 0;
}

CLanguageTextEditDlg::CLanguageTextEditDlg(const TranslationRec& row, DbConnection* conn, QWidget* parent)
    : ServiceRowEditDlg(kTemplateId, row, conn, parent) {
    SetTitle("Language");
    resize(700, 260);
    CreateStatic(kMode, "SAMO PREGLED", {10, 10, 300, 24});
    struct Field {
        int id;
        const char* label;
        int width;
    };
    static constexpr Field kFields[] = {
        {kLanguage, "Language:", 100}, {kForm, "Form:", 80}, {kVariable, "Variable:", 180}, {kText, "Text:", 530}};
    // Four fields at steps of 34 end at 172, above the buttons at 200; a fifth would reach 206 and
    // overlap them.
    int y = 44;
    for (const Field& f : kFields) {
        auto* label = new QLabel(QString::fromUtf8(f.label), this);
        label->setGeometry(10, y + 3, 100, 22);
        // The language is chosen from kLanguages and not typed, so OnOK can turn the selection
        // back into a code by its index.
        if (f.id == kLanguage) {
            CreateComboBox(f.id, {kEditX, y, f.width, 26});
            for (const char* language : kLanguages)
                AddComboString(f.id, language);
        } else {
            CreateEdit(f.id, {kEditX, y, f.width, 26});
        }
        y += 34;
    }
    LimitText(kForm, 3);
    LimitText(kVariable, 15);
    LimitText(kText, 255);
    CreateButton(kChange, "Change", {10, 200, 100, 34});
    CreateButton(kNew, "New", {120, 200, 100, 34});
    CreateButton(kDelete, "Delete", {230, 200, 100, 34});
    CreateButton(gui::IDOK, "OK", {470, 200, 100, 34});
    CreateButton(gui::IDCANCEL, "Cancel", {580, 200, 100, 34});
    OnCommand(kChange, [this] { StartMode(RowEditMode::Change, "IZMJENA STAVKE", kText); });
    OnCommand(kNew, [this] { StartMode(RowEditMode::New, "NOVA STAVKA", kLanguage); });
    OnCommand(kDelete, &CLanguageTextEditDlg::OnDelete);
}

void CLanguageTextEditDlg::OnInitDialog() {
    // A language outside kLanguages gives -1, which is handed on as no selection.
    SetComboSel(kLanguage, LanguageItemIndex(row_.jezik));
    SetItemText(kForm, row_.form_name);
    SetItemText(kVariable, row_.var_name);
    SetItemText(kText, row_.var_value);
    for (int id : {kLanguage, kForm, kVariable, kText})
        EnableItem(id, false);
    mode_ = RowEditMode::View;
    gui::Dialog::OnInitDialog();
}

// The text can be edited in both modes. Language, form and variable are the row's identity and
// open only for a new row, so a change cannot turn into another entry.
void CLanguageTextEditDlg::StartMode(RowEditMode mode, const char* caption, int focus) {
    mode_ = mode;
    for (int id : {kChange, kDelete, kNew})
        ShowItem(id, false);
    SetItemText(kMode, caption);
    EnableItem(kText, true);
    for (int id : {kLanguage, kForm, kVariable})
        EnableItem(id, mode == RowEditMode::New);
    FocusItem(focus);
}

void CLanguageTextEditDlg::OnOK() {
    if (mode_ == RowEditMode::View) {
        EndDialog(0);
        return;
    }
    const int selected = ComboSel(kLanguage);
    // Guards the array index: without a selection ComboSel is below 0 and an empty code is stored
    // in the row.
    gui::CopyUtf8(row_.jezik, sizeof row_.jezik, selected >= 0 && selected < 3 ? kLanguages[selected] : "");
    gui::CopyUtf8(row_.form_name, sizeof row_.form_name, ItemText(kForm));
    gui::CopyUtf8(row_.var_name, sizeof row_.var_name, ItemText(kVariable));
    const std::string text = ItemText(kText);
    gui::CopyUtf8(row_.var_value, sizeof row_.var_value, text);
    const bool insert = mode_ == RowEditMode::New;
    char errmsg[kErrMsgSize] = "";
    // The full text from the edit goes to the database, while row_.var_value holds the copy
    // bounded by its field, which the list shows after a change. The action numbers are the same
    // as for the configuration: 1 change, 2 insert, 3 delete.
    if (QDbSaveLanguage(conn_, row_.jezik, row_.form_name, row_.var_name, text.c_str(), insert ? 2 : 1, errmsg) == 1) {
        if (insert)
            Llog("Insert language params :%16s, %s, %s", row_.jezik, row_.form_name, row_.var_name);
        else
            Llog("Changed language params :%16s, %s, %s", row_.jezik, row_.form_name, row_.var_name);
        EndDialog(1);
        return;
    }
    const char* format = insert ? "Not insert language params :%16s, %s, %s" : "Not change language params :%16s, %s, %s";
    char message[256];
    std::snprintf(message, sizeof message, format, row_.jezik, row_.form_name, row_.var_name);
    Message(message);
    Llog("%s", message);
    EndDialog(0);
}

// Works on the row as it was read, because the button is hidden once Change or New has unlocked
// the fields.
void CLanguageTextEditDlg::OnDelete() {
    mode_ = RowEditMode::Delete;
    char errmsg[kErrMsgSize] = "";
    if (QDbSaveLanguage(conn_, row_.jezik, row_.form_name, row_.var_name, row_.var_value, 3, errmsg) == 1) {
        Llog("Language param is deleted:%16s, %s, %s", row_.form_name, row_.var_name, row_.jezik);
        EndDialog(1);
        return;
    }
    char message[256];
    std::snprintf(message, sizeof message, "Not deleted: %s  %s  %s ", row_.jezik, row_.form_name, row_.var_name);
    Message(message);
    Llog("Not deleted language param:%16s, %s, %s", row_.form_name, row_.var_name, row_.jezik);
    EndDialog(0);
}

// ---- language list (294) ---------------------------------------------------------------------

CLanguageTextsDlg::CLanguageTextsDlg(QWidget* parent, DbConnection* conn)
    : ServiceRowListDlg(kTemplateId, kList, "Language ( Insert / Edit )", "OK", parent, conn) {}

void CLanguageTextsDlg::OnInitDialog() {
    m_bChanged = 0;
    // Set before ReadAndFill, which ends by selecting this position; 0 selects the first row when
    // the dialog opens.
    remembered_ = 0;
    std::vector<QIcon> icons;
    for (int id : kLanguageIcons)
        icons.push_back(LoadIconResource(id));
    list_->SetImageList(icons, 16);
    list_->InsertColumn(0, "Lang", 40);
    list_->InsertColumn(1, "Form", 40);
    list_->InsertColumn(2, "Var.Name", 80);
    list_->InsertColumn(3, "Value", 1200);
    ReadAndFill();
    gui::Dialog::OnInitDialog();
}

void CLanguageTextsDlg::ShowRow(int index, const TranslationRec& row) {
    // The first column holds only blanks; the language is shown by the icon set below.
    list_->SetItemText(index, 0, "   ");
    list_->SetItemText(index, 1, row.form_name);
    list_->SetItemText(index, 2, row.var_name);
    list_->SetItemText(index, 3, row.var_value);
    list_->SetItemImage(index, LanguageIconIndex(row.jezik));
}

void CLanguageTextsDlg::ReadAndFill() {
    // The items go before the records they point to, so no row is left with the address of a freed
    // record, even when the read fails.
    list_->DeleteAllItems();
    ListClear(rows_.get());
    char errmsg[kErrMsgSize] = "";
    if (QDbGetLanguage(conn_, rows_.get(), errmsg) == 0) {
        Message(errmsg);
        return;
    }
    int index = 0;
    for (auto* row = ListFirstAs<TranslationRec>(rows_.get()); row != nullptr; row = ListNextAs(row), ++index) {
        const int at = list_->InsertItem(index, "   ");
        ShowRow(at, *row);
        list_->SetItemData(at, reinterpret_cast<std::intptr_t>(row));
    }
    SelectNear(*list_, remembered_);
}

void CLanguageTextsDlg::OpenSelectedRow() {
    int position = 0;
    auto* row = SelectedRecord<TranslationRec>(*list_, &position);
    if (row == nullptr)
        return;
    CLanguageTextEditDlg editor(*row, conn_, this);
    if (editor.DoModal() != 1)
        return;
    m_bChanged = 1;
    // The record still exists in this branch, so it can be overwritten and its row redrawn without
    // another query.
    if (editor.Mode() == RowEditMode::Change) {
        *row = editor.Row();
        ShowRow(position, *row);
        list_->SelectRow(position);
        return;
    }
    // The position has to be kept first, because ReadAndFill frees the record behind row and
    // selects by remembered_ at its end.
    remembered_ = position;
    ReadAndFill();
}
