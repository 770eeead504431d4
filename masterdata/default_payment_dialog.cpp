/*
 * Maintains the default payment methods by document type and partner for the current register. The
 * base class supplies the list handling, and the overrides here give it the records, columns,
 * deletion and choice. The document type and the partner are picked above the list and kept in
 * members; OnNew combines them with the register and a payment method picked last, and saves the
 * result. Both must therefore be chosen before OnNew can save.
 */
#include "masterdata/default_payment_dialog.h"

#include <QLineEdit>

#include "common/db_connection.h"
#include "common/db_core.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "masterdata/doc_type_dialogs.h"
#include "masterdata/edit_look.h"
#include "masterdata/partner_dialogs.h"
#include "masterdata/payment_method_dialogs.h"
#include "platform/gui/list_control.h"
#include "ui/language.h"

CDefaultPayMethodDlg::CDefaultPayMethodDlg(QWidget* parent)
    : CMasterDataListDlg(kTemplateId, {kListId, "Default NP prema VD-u i Partneru", true, false, 214, 215}, parent) {
    const struct {
        int button;
        const char* caption;
        int code;
        int opis;
        int y;
    } rows[] = {
        {kDocTypeButton, "Izbor VD-a", kDocTypeCode, kDocTypeOpis, 10},
        {kPartnerButton, "Izbor partnera", kPartnerCode, kPartnerName, 40},
    };
    // Each entry gives one line of button, code and description. The second starts at 40 and is 24
    // high, so it ends at 64, just above the list's new top at 70; a third line would need the
    // list moved again.
    for (const auto& r : rows) {
        CreateButton(r.button, r.caption, {160, r.y, 120, 24});
        CreateEdit(r.code, {285, r.y, 100, 24});
        SetItemReadOnly(r.code, true);
        ItemAs<QLineEdit>(r.code)->setAlignment(Qt::AlignCenter);
        CreateEdit(r.opis, {390, r.y, 380, 24});
        SetItemReadOnly(r.opis, true);
    }
    // The choices take the room above the list.
    List().setGeometry(10, 70, 760, 300);
    SetItemText(kNew, "Izmjena");
    OnCommand(kDocTypeButton, [this] { OnChooseDocType(); });
    OnCommand(kPartnerButton, [this] { OnChoosePartner(); });
}

void CDefaultPayMethodDlg::OnInitDialog() {
    CMasterDataListDlg::OnInitDialog();
    ShowChoices();
}

// Both pickers and OnNew end here whether or not something was chosen, so the fields follow the
// members after a cancelled choice too.
void CDefaultPayMethodDlg::ShowChoices() {
    SetItemText(kDocTypeCode, m_strSifraVd);
    SetItemText(kDocTypeOpis, m_strOpisVd);
    SetItemText(kPartnerCode, m_strSifraPartnera);
    SetItemText(kPartnerName, m_strNazivPartnera);
    RefreshFields();
}

int CDefaultPayMethodDlg::ReadRecords(char* errmsg) {
    // The lambda needs no capture because connection and register are globals; the register is
    // looked up at each reading, not kept from construction.
    return records_.Read(
        [](ListAnchor* list, char* error) {
            return QDbGetDfltNpOsn(&g_dbConnection, list, g_registrySettings.Blagajna, error);
        },
        errmsg);
}

void CDefaultPayMethodDlg::InsertColumns() {
    // ShowRecord fills these columns by position, 0 to 4, so the two orders must match.
    const ListColumn columns[] = {
        {ByLanguage("     Code WP", "     Šifra NP", "     Šifra NP"), 80},
        {ByLanguage("Cash registry", "Blagajna", "Blagajna"), 80},
        {"Vrsta dokumenta VD", 80},
        {ByLanguage("Partner code", "Šifra partnera", "Šifra partnera"), 80},
        {ByLanguage("Partner description", "Naziv partnera", "Naziv partnera"), 280},
    };
    InsertIcons(columns);
}

// row is the line in the list and index the position in records_; the two need not be equal.
void CDefaultPayMethodDlg::ShowRecord(int row, int index) {
    const DefaultPaymentRec& rec = records_[index];
    list_->SetItemText(row, 0, rec.dflt_sifra_nacina_pl);
    list_->SetItemText(row, 1, rec.sifra_blagajne);
    list_->SetItemText(row, 2, rec.sifra_vrste);
    list_->SetItemText(row, 3, rec.sifra_partnera);
    // In these records opis holds the partner's name, as OnNew fills it from m_strNazivPartnera.
    list_->SetItemText(row, 4, rec.opis);
}

void CDefaultPayMethodDlg::OnChooseDocType() {
    // The picker leaves its choice in g_registrySettings. It is taken over only on a nonzero
    // result, so cancelling keeps the earlier document type.
    if (RunPicker<CDocTypeListDlg>(this, g_registrySettings.FirVlasnik) != 0) {
        m_strSifraVd = g_registrySettings.SelVd;
        m_strOpisVd = g_registrySettings.SelVdOpis;
    }
    ShowChoices();
}

void CDefaultPayMethodDlg::OnChoosePartner() {
    // Works like the document type choice, except that the picker's result is in SelectedPartner.
    if (RunPicker<CPartnerListDlg>(this, g_registrySettings.FirVlasnik) != 0) {
        m_strSifraPartnera = SelectedPartner.sifra_partnera;
        m_strNazivPartnera = SelectedPartner.naziv_partnera;
    }
    ShowChoices();
}

void CDefaultPayMethodDlg::OnNew() {
    DefaultPaymentRec rec{};
    StrCopyBounded(rec.sifra_blagajne, g_registrySettings.Blagajna);
    StrCopyBounded(rec.sifra_partnera, m_strSifraPartnera);
    StrCopyBounded(rec.opis, m_strNazivPartnera);
    StrCopyBounded(rec.sifra_vrste, m_strSifraVd);
    // The checks form one chain, so a single message appears and the payment method picker opens
    // only when all of them pass. A partner or document type needs both code and description: a
    // code with an empty name is refused as well.
    if (TrimmedText(rec.sifra_blagajne).empty()) {
        Message("Ne postojeći broj blagajne ??");
    } else if (m_strSifraPartnera.empty() || m_strNazivPartnera.empty()) {
        Message("Odaberite partnera ??");
    } else if (m_strSifraVd.empty() || m_strOpisVd.empty()) {
        Message("Odaberite vrstu dokumenta ??");
    } else if (RunPicker<CPayMethodListDlg>(this, g_registrySettings.FirVlasnik) == 1) {
        // SelNp is read only after the picker has returned 1, since it may otherwise still hold an
        // earlier choice.
        StrCopyBounded(rec.dflt_sifra_nacina_pl, g_registrySettings.SelNp);
        char errmsg[kErrMsgSize] = "";
        AfterSetOnce(QDbSaveZukOsnNp(&g_dbConnection, &rec, errmsg), errmsg, "QDbSaveZukOsnNp");
    }
    ShowChoices();
}

// The record is addressed by its id together with the current register, not by its place in the
// list.
int CDefaultPayMethodDlg::DeleteRecord(int index, char* errmsg) {
    return QDbDelOsnNp(&g_dbConnection, g_registrySettings.Blagajna, records_[index].id, errmsg);
}

// Puts the method in SelNp, where OnNew also expects the payment method picker's result.
void CDefaultPayMethodDlg::Choose(int index) {
    StrCopyBounded(g_registrySettings.SelNp, records_[index].dflt_sifra_nacina_pl);
}

void CDefaultPayMethodDlg::OnListDblClk() {
    // Outside pick mode a double click does nothing here.
    if (m_bPickMode != 0) {
        OnOK();
    }
}
