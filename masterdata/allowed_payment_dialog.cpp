/*
 * Shows the payment methods stored for one register and one document type, and adds or removes
 * them in the database. The document type in m_szSifraVd steers the reads and the saves, so it has
 * to be set before a read starts. Pickers hand their choice back through g_registrySettings, and
 * the handlers read it from there once the picker has returned.
 */
#include "masterdata/allowed_payment_dialog.h"

#include "common/db_connection.h"
#include "common/db_core.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "db/doc_types.h"
#include "masterdata/doc_type_dialogs.h"
#include "masterdata/payment_method_dialogs.h"
#include "platform/gui/list_control.h"
#include "ui/language.h"

CAllowedPayMethodDlg::CAllowedPayMethodDlg(QWidget* parent)
    : CMasterDataListDlg(kTemplateId, {kListId, "Dozvoljeni NP prema VD-u", true, false, 214, 215}, parent) {
    AddLabel(this, "VD", {160, 12, 30, 22});
    CreateButton(kDocTypeButton, "", {190, 10, 80, 24});
    OnCommand(kDocTypeButton, [this] { OnChooseDocType(); });
}

void CAllowedPayMethodDlg::LoadDefaultDocType() {
    char code[kDflVdCodeSize] = "";
    char errmsg[kErrMsgSize] = "";
    // A register without a default starts on an empty document type, without a message.
    if (QDbGetDflVd(&g_dbConnection, g_registrySettings.Blagajna, code, errmsg) == 0) {
        code[0] = '\0';
    }
    StrCopyBounded(m_szSifraVd, code);
    SetItemText(kDocTypeButton, m_szSifraVd);
}

void CAllowedPayMethodDlg::OnInitDialog() {
    // Comes before the base initialisation, so that a list read during it already has a document
    // type to query for.
    LoadDefaultDocType();
    CMasterDataListDlg::OnInitDialog();
}

int CAllowedPayMethodDlg::ReadRecords(char* errmsg) {
    char description[kDocTypeDescriptionSize] = "";
    const int result = records_.Read(
        [&](ListAnchor* list, char* error) {
            return QDbGetDozNpVd(&g_dbConnection, list, g_registrySettings.Blagajna, m_szSifraVd, description, error);
        },
        errmsg);
    // The local buffer starts empty and is copied whatever the result, so the description of the
    // previous document type does not outlive a failed read.
    StrCopyBounded(m_szOpisVd, description);
    return result;
}

void CAllowedPayMethodDlg::InsertColumns() {
    const ListColumn columns[] = {
        {ByLanguage("     Code WP", "     Šifra NP", "     Šifra NP"), 80},
        {ByLanguage("Cash registry", "Blagajna", "Blagajna"), 80},
        {ByLanguage("Document type VD", "Vrsta dokumenta VD", "Vrsta dokumenta VD"), 80},
        {ByLanguage("Description document VD-a", "Opis vrste dokumenta VD-a", "Opis vrste dokumenta VD-a"), 400},
    };
    InsertIcons(columns);
}

void CAllowedPayMethodDlg::ShowRecord(int row, int index) {
    const AllowedPaymentRec& rec = records_[index];
    list_->SetItemText(row, 0, rec.sif_nacina_placanja);
    list_->SetItemText(row, 1, rec.blagajna);
    list_->SetItemText(row, 2, rec.sifra_vd);
    // The description belongs to the document type and not to the record, so it is the same in
    // each row.
    list_->SetItemText(row, 3, m_szOpisVd);
}

void CAllowedPayMethodDlg::OnNew() {
    // The order of the two tests matters: SelNp holds the new choice only after the picker has
    // returned. A method that is already in the list is not saved again.
    if (RunPicker<CPayMethodListDlg>(this, m_szInfoLine) == 1 &&
        FindTakenCode(TakenCodes(-1), g_registrySettings.SelNp) == nullptr) {
        AllowedPaymentRec rec{};
        StrCopyBounded(rec.blagajna, g_registrySettings.Blagajna);
        StrCopyBounded(rec.sifra_vd, m_szSifraVd);
        StrCopyBounded(rec.sif_nacina_placanja, g_registrySettings.SelNp);
        char errmsg[kErrMsgSize] = "";
        AfterSetOnce(QDbSaveZukDozNp(&g_dbConnection, &rec, errmsg), errmsg, "QDbSaveZukDozNp");
    }
    RefreshFields();
}

int CAllowedPayMethodDlg::DeleteRecord(int index, char* errmsg) {
    return QDbDelDozNp(&g_dbConnection, g_registrySettings.Blagajna, records_[index].id, errmsg);
}

void CAllowedPayMethodDlg::Choose(int index) {
    // Hands the choice back through SelNp, the same field that OnNew reads after its own picker.
    StrCopyBounded(g_registrySettings.SelNp, records_[index].sif_nacina_placanja);
}

void CAllowedPayMethodDlg::OnChooseDocType() {
    if (RunPicker<CDocTypeListDlg>(this, g_registrySettings.FirVlasnik) != 0) {
        // The new type has to be stored before Reload, because ReadRecords queries with
        // m_szSifraVd. A cancelled picker leaves both the type and the list as they were.
        StrCopyBounded(m_szSifraVd, g_registrySettings.SelVd);
        SetItemText(kDocTypeButton, m_szSifraVd);
        Reload();
    }
    RefreshFields();
}
