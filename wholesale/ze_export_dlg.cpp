/*
 * Lists the documents of the working register and exports them, either one selected document or a
 * run from the top of the list. ReadList fills headers_ and rebuilds the rows from it, and the
 * rows keep pointers into that list. A click selects or releases a document or, on the status
 * column, leads to a change of its transfer status. OnExport then looks at the selection to decide
 * between the two ways of exporting.
 */
#include "wholesale/ze_export_dlg.h"

#include <QFont>
#include <QGroupBox>
#include <QLineEdit>
#include <QTreeWidgetItem>

#include "central/ze_export.h"
#include "common/db_connection.h"
#include "common/db_core.h"
#include "common/launchers.h"
#include "common/number.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "db/header_reads.h"
#include "db/receipts.h"
#include "platform/gui/list_control.h"
#include "ui/dialog_look.h"
#include "ui/flat_button.h"
#include "ui/icon_resources.h"
#include "ui/list_dialog_helpers.h"
#include "wholesale/register_choice.h"

namespace {

constexpr Colour kBackground = Rgb(255, 115, 178);
constexpr Colour kNotReady = Rgb(240, 100, 60);
// The state icons: production bookings empty, begun, done ("T...").
constexpr int kIconNone = 215;
constexpr int kIconBegun = 562;
constexpr int kIconDone = 214;

// Gives the position in the image list, not the resource number: 0 for an empty text, 1 for a text
// that does not begin with 'T', 2 for one that does.
int StateIcon(const DocHeaderRec& h) {
    if (h.text_dva[0] == 'T')
        return 2;
    return h.text_dva[0] != '\0' ? 1 : 0;
}

}  // namespace

CZeExportDlg::CZeExportDlg(QWidget* parent) : gui::Dialog(kTemplateId, parent) {
    SetTitle("DSN - Export ZE čitanja");
    resize(780, 560);
    list_ = CreateListControl(kList, {10, 10, 760, 330});
    CreateStatic(kStatusLine, "", {10, 344, 760, 20});

    auto* selected = new QGroupBox(QStringLiteral("Selektirano :"), this);
    selected->setGeometry(10, 370, 300, 90);
    AddLabel(this, "Dokument:", {20, 396, 80, 22});
    CreateEdit(kDocument, {105, 394, 190, 24});
    AddLabel(this, "Datum:", {20, 426, 80, 22});
    CreateEdit(kDate, {105, 424, 120, 24});
    SetItemReadOnly(kDocument, true);
    SetItemReadOnly(kDate, true);

    exportGroup_ = new QGroupBox(QStringLiteral("Export - Izvoz"), this);
    exportGroup_->setGeometry(320, 370, 250, 120);
    export_ = new CFlatButton(this);
    AttachControl(kExport, export_, {335, 396, 220, 50});
    export_->setText(QStringLiteral(" Export"));
    CreateEdit(kMode, {335, 454, 220, 24});
    SetItemReadOnly(kMode, true);

    CreateButton(kRegisterPick, "B", {580, 380, 40, 30});
    CreateEdit(kRegisterCode, {625, 382, 145, 26});
    CreateEdit(kRegisterName, {580, 414, 190, 26});
    SetItemReadOnly(kRegisterCode, true);
    SetItemReadOnly(kRegisterName, true);

    CreateButton(kKeyboard, "Keyboard", {10, 500, 120, 44});
    CreateButton(gui::IDCANCEL, "Cancel", {650, 500, 120, 44});

    OnCommand(kExport, &CZeExportDlg::OnExport);
    OnCommand(kRegisterPick, &CZeExportDlg::OnRegisterPick);
    OnCommand(kKeyboard, [] { StartOnScreenKeyboard(); });
    // Rows are top-level items, so the index of the clicked item is the row number that NodeAt
    // expects.
    connect(list_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int column) {
        OnClickList(list_->indexOfTopLevelItem(item), column);
    });
}

void CZeExportDlg::OnInitDialog() {
    gui::Dialog::OnInitDialog();
    ApplyDialogColours(*this, kBackground, 0x000000);
    export_->SetColors(Rgb(50, 100, 200), Rgb(100, 100, 100), 0, 14);
    export_->SetIcons(448, 332);
    export_->SetButtonFont("MS Sans Serif");
    list_->setRootIsDecorated(false);
    InsertColumns();
    // FillList uses this row to place the selection, so it is set before the first read.
    lastClicked_ = 0;
    ReadList();
    SetItemText(gui::IDCANCEL, "IZLAZ");
    QFont bold = font();
    bold.setWeight(QFont::Bold);
    exportGroup_->setFont(bold);
    Item(kMode)->setFont(bold);
    ShowSelectionMode();
    char errmsg[kErrMsgSize] = "";
    if (QDbGetKomBlagajne(&g_dbConnection, &register_, g_registrySettings.Blagajna, errmsg) == 0)
        Message(errmsg);
    ShowRegister();
}

void CZeExportDlg::InsertColumns() {
    const int size = RowIconSize(g_registrySettings.Height);
    // The order must follow the numbers from StateIcon: none, begun, done.
    list_->SetImageList({LoadIconResource(kIconNone), LoadIconResource(kIconBegun), LoadIconResource(kIconDone)},
                        size);
    using gui::ColumnAlign;
    list_->InsertColumn(kColRegister, "CR", 70);
    list_->InsertColumn(kColDocument, "Document", 100);
    list_->InsertColumn(kColDate, "Date", 70);
    list_->InsertColumn(kColTime, "Time", 60);
    list_->InsertColumn(kColValue, "Value", 100, ColumnAlign::Centre);
    list_->InsertColumn(kColStatus, "Status", 30, ColumnAlign::Centre);
    list_->InsertColumn(kColProduction, "Knjiženja proizvodnja", 100);
    list_->InsertColumn(kColOperator, "Operater", 150);
}

void CZeExportDlg::ReadList() {
    // The rows on screen still point to the old nodes at this moment. FillList must therefore run
    // after a failed read as well, to replace them.
    ListClear(headers_.get());
    char errmsg[kErrMsgSize] = "";
    if (QDGetLstTemGlZak(&g_dbConnection, headers_.get(), g_registrySettings.Blagajna, errmsg) == 0)
        Message(errmsg);
    FillList();
}

void CZeExportDlg::FillList() {
    list_->DeleteAllItems();
    int row = 0;
    for (auto* h = ListFirstAs<DocHeaderRec>(headers_.get()); h != nullptr; h = ListNextAs(h), ++row) {
        const int at = list_->InsertItem(row, h->sifra_blagajne, StateIcon(*h));
        list_->SetItemText(at, kColDocument, h->broj_ulaza);
        list_->SetItemText(at, kColDate, h->datum_promjene);
        list_->SetItemText(at, kColTime, h->vrijeme);
        list_->SetItemText(at, kColValue, FormatFixed(h->vri_maloprodaje, 2, 12));
        // The cell shows T for any status that is not empty, whatever the record holds. A status
        // set to "1" by a click also appears as T.
        list_->SetItemText(at, kColStatus, h->status_knjizenja[0] != '\0' ? "T" : "");
        list_->SetItemText(at, kColProduction, h->text_dva);
        list_->SetItemText(at, kColOperator, h->opis_operatera);
        list_->SetItemData(at, reinterpret_cast<std::intptr_t>(h));
        // Colours the whole row of a document that cannot go into the default export; the same
        // field is tested in OnExport.
        if (h->promjenjivost == 0) {
            QTreeWidgetItem* item = list_->topLevelItem(at);
            for (int column = 0; column < list_->ColumnCount(); ++column)
                item->setForeground(column, QColorFromBgr(kNotReady));
        }
    }
    if (list_->ItemCount() > 0) {
        // Keeps the user's place after a new read. If the last clicked row was 5 and only 4 rows
        // remain, the selection goes back to row 0.
        const int at = lastClicked_ < list_->ItemCount() ? lastClicked_ : 0;
        list_->SelectRow(at);
        list_->EnsureVisible(at);
    }
}

// Finds the header by counting nodes, which works because FillList inserts the rows in list order;
// sorting the control would break the match. A negative row or one past the end gives null.
DocHeaderRec* CZeExportDlg::NodeAt(int row) const {
    if (row < 0)
        return nullptr;
    auto* h = ListFirstAs<DocHeaderRec>(headers_.get());
    for (int i = 0; h != nullptr && i < row; ++i)
        h = ListNextAs(h);
    return h;
}

void CZeExportDlg::ShowSelectionMode() {
    SetItemText(kMode, selectedNumber_.empty() ? "Default" : "Selektirano");
}

void CZeExportDlg::ShowRegister() {
    SetItemText(kRegisterName, register_.opis_blagajne);
    SetItemText(kRegisterCode, register_.sifra_blagajne);
}

void CZeExportDlg::OnClickList(int row, int column) {
    DocHeaderRec* node = NodeAt(row);
    if (node == nullptr)
        return;
    lastClicked_ = row;
    if (column == kColStatus) {
        // The first click on the status column merely arms the change and then acts as an ordinary
        // selection click; the next one on that column asks the question. A click on a row in
        // another column disarms it.
        if (!statusArmed_) {
            statusArmed_ = true;
        } else {
            statusArmed_ = false;
            if (AskYesNo("Da li želite promjenu statusa prijenosa ?", gui::Icon::Stop, false)) {
                const std::string cell = list_->ItemText(row, kColStatus).substr(0, 1);
                // The change is a toggle: an empty cell gives status "1", a cell with T gives an
                // empty status.
                const char* status = cell.empty() ? "1" : "";
                char errmsg[kErrMsgSize] = "";
                if (QDbStatusZea(&g_dbConnection, status, node->sifra_blagajne, node->broj_ulaza, errmsg) == 1) {
                    // The record and the cell follow after the database has accepted the change,
                    // so a failure leaves both as they were.
                    StrCopyBounded(node->status_knjizenja, status);
                    list_->SetItemText(row, kColStatus, status[0] != '\0' ? "T" : "");
                    list_->SetItemData(row, reinterpret_cast<std::intptr_t>(node));
                } else {
                    Message(errmsg);
                }
                // Once the question is answered with yes, the click does not touch the selection.
                // After a no it goes on below as an ordinary click.
                return;
            }
        }
    } else {
        statusArmed_ = false;
    }
    // With a document already selected, a click on any row releases it. Going from one document to
    // another thus takes two clicks: the first empties the selection, the second fills it.
    if (!selectedNumber_.empty()) {
        selectedNumber_.clear();
        selectedDate_.clear();
    } else {
        // The number is held as text of its own rather than as a node, so the selection outlives a
        // new read of the list.
        selectedNumber_ = node->broj_ulaza;
        selectedDate_ = node->datum_promjene;
    }
    SetItemText(kDocument, selectedNumber_);
    SetItemText(kDate, selectedDate_);
    ShowSelectionMode();
}

void CZeExportDlg::OnRegisterPick() {
    if (!wholesale::PickWorkingRegister(*this, register_))
        return;
    ShowRegister();
    // The list is read by the register in g_registrySettings, while the fields above show
    // register_.
    ReadList();
}

void CZeExportDlg::OnExport() {
    if (g_registrySettings.SendServer[0] == '\0') {
        Message("Ne postoje parametri za DSN konekciju ?");
        return;
    }
    auto status = [this](const std::string& text) { SetItemText(kStatusLine, text); };
    char errmsg[kErrMsgSize] = "";
    // A selected document is exported alone, and the readiness test further down is not applied to
    // it.
    if (!selectedNumber_.empty()) {
        if (ExportZePrepare(this, g_registrySettings.Blagajna, selectedNumber_.c_str(), errmsg, status) == 1)
            ReadList();
        else if (errmsg[0] != '\0')
            Message(errmsg);
        return;
    }
    int row = 0;
    for (auto* h = ListFirstAs<DocHeaderRec>(headers_.get()); h != nullptr; h = ListNextAs(h), ++row) {
        // The status is taken from the cell, so the record now holds T or an empty text.
        StrCopyBounded(h->status_knjizenja, list_->ItemText(row, kColStatus));
        // Ready means changeable, not yet transferred, and with production bookings either absent
        // or done. A document whose bookings have merely begun fails the test.
        const bool ready = h->promjenjivost != 0 && h->status_knjizenja[0] == '\0' &&
                           (h->text_dva[0] == '\0' || h->text_dva[0] == 'T');
        // The run ends at the first document that is not ready, even if later ones are. If the
        // third one fails the test, the first two are exported and row stays at 2.
        if (!ready)
            break;
        errmsg[0] = '\0';
        // A failed document shows its text and the run goes on with the next one.
        if (ExportZePrepare(this, h->sifra_blagajne, h->broj_ulaza, errmsg, status) == 0 && errmsg[0] != '\0')
            Message(errmsg);
    }
    // Zero means the list was empty or its first document was not ready; in both cases nothing was
    // tried.
    if (row == 0) {
        Message("Ne postojeći podaci za prijenos");
        return;
    }
    ReadList();
}
