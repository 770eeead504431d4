/*
 * Shows the default document type of the current register and lets the user replace it or switch
 * registers. Both actions first change the stored state, the default in the database or the
 * register in g_registrySettings, and then go through LoadDefault, which reads everything again.
 * They take effect at once, so leaving with cancel does not undo them.
 */
#include "masterdata/default_doc_type_dialog.h"

#include <QLineEdit>

#include <cstring>

#include "common/db_connection.h"
#include "common/db_core.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "masterdata/doc_type_dialogs.h"
#include "masterdata/edit_look.h"
#include "masterdata/register_picker.h"

CDefaultDocTypeDlg::CDefaultDocTypeDlg(QWidget* parent) : gui::Dialog(kTemplateId, parent) {
    SetTitle("Default vrsta dokumenta (VD)");
    RemoveCloseBox();
    AddDocTypeFields(*this);
    CreateButton(kDocTypeButton, "VD", {215, 10, 40, 24});
    AddLabel(this, "Blagajna:", {10, 226, 130, 22});
    CreateEdit(kRegister, {150, 226, 100, 24});
    CreateButton(kRegisterButton, "B", {255, 226, 30, 24});
    CreateEdit(kInfoLine, {10, 256, 470, 24});
    // The identifiers come from two different enums, and the casts give the braced list the single
    // type it needs.
    for (int id : {int(CDocTypeEditDlg::kCode), int(CDocTypeEditDlg::kOpis), int(CDocTypeEditDlg::kPrintText),
                   int(CDocTypeEditDlg::kCopies), int(CDocTypeEditDlg::kHotMeal),
                   int(CDocTypeEditDlg::kPartnerRequired), int(CDocTypeEditDlg::kClientRequired), int(kRegister),
                   int(kInfoLine)}) {
        SetItemReadOnly(id, true);
    }
    for (int id : {int(CDocTypeEditDlg::kCode), int(kRegister), int(kInfoLine)}) {
        ItemAs<QLineEdit>(id)->setAlignment(Qt::AlignCenter);
    }
    EnableItem(CDocTypeEditDlg::kActive, false);
    AddEditButtons(*this, 292);
    OnCommand(kDocTypeButton, [this] { OnChooseDocType(); });
    OnCommand(kRegisterButton, [this] { OnChooseRegister(); });
}

void CDefaultDocTypeDlg::OnInitDialog() {
    LoadDefault();
    SetItemText(kInfoLine, m_szInfoLine);
    gui::Dialog::OnInitDialog();
}

// A failed lookup of the default code is not reported: the code is emptied and the record lookup
// goes on with it. Only a failure of that second lookup brings a message.
void CDefaultDocTypeDlg::LoadDefault() {
    char errmsg[kErrMsgSize] = "";
    defaultCode_[0] = '\0';
    if (QDbGetDflVd(&g_dbConnection, g_registrySettings.Blagajna, defaultCode_, errmsg) == 0) {
        defaultCode_[0] = '\0';
    }
    // Cleared first so that values of the type shown before cannot remain after a failed read.
    shown_ = DocTypeRec{};
    if (QDbGetVdOne(&g_dbConnection, &shown_, 1, g_registrySettings.Blagajna, defaultCode_, errmsg) == 0) {
        Message(errmsg);
    }
    ShowDocTypeFields(*this, shown_);
    SetItemText(kRegister, shown_.sifra_blagajne);
}

void CDefaultDocTypeDlg::OnChooseDocType() {
    if (RunPicker<CDocTypeListDlg>(this, g_registrySettings.FirVlasnik) != 0) {
        DefaultDocTypeRec rec{};
        StrCopyBounded(rec.sifra, g_registrySettings.SelVd);
        StrCopyBounded(rec.sifra_blagajne, g_registrySettings.Blagajna);
        char errmsg[kErrMsgSize] = "";
        // After a failed save LoadDefault still runs and shows the default that is actually
        // stored.
        if (QDbSaveDflVd(&g_dbConnection, &rec, errmsg) == 0) {
            Message(errmsg);
        }
        LoadDefault();
    }
}

void CDefaultDocTypeDlg::OnChooseRegister() {
    // The picker gets the program's own register buffer, so the switch applies beyond this dialog.
    if (PickFirmRegister(g_registrySettings.Blagajna, sizeof g_registrySettings.Blagajna) != 0) {
        LoadDefault();
        // Must follow LoadDefault, which fills this field from shown_; that record is blank when
        // no type could be read.
        SetItemText(kRegister, g_registrySettings.Blagajna);
    }
}
