/*
 * Edits one default message record at a time, chosen by register and document kind. Load reads the
 * record, brings its layout numbers into range and shows it; Save takes the fields back, applies
 * the same ranges and stores it. The working copy is rec_, and the screen and the record are
 * joined by the table from WholesaleMsgTexts, which the document header dialog shares. The chosen
 * register is remembered in the program settings for the next opening.
 */
#include "wholesale/wholesale_message_dlg.h"

#include <QComboBox>

#include <cstdlib>

#include "common/db_core.h"
#include "common/number.h"
#include "common/register_comm.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "masterdata/register_picker.h"
#include "platform/settings/settings_store.h"
#include "ui/edit_classes.h"
#include "ui/list_dialog_helpers.h"
#include "wholesale/wholesale_docs.h"
#include "wholesale/wholesale_header_dlg.h"

CDefaultMsgDlg::CDefaultMsgDlg(QWidget* parent) : gui::Dialog(kTemplateId, parent) {
    SetTitle("Default poruka i matični podaci prema MKD-u");
    resize(790, 560);
    AddLabel(this, "Mjesto kreiranja dok.\n ili šifra blagajne", {10, 6, 180, 36});
    CreateButton(kMkdButton, "MKD", {200, 10, 60, 28});
    CreateEdit(kMkd, {270, 12, 80, 24});
    CreateStatic(kMkdCaption, "", {360, 14, 420, 22});
    SetItemReadOnly(kMkd, true);
    AddLabel(this, "Poruke za vrstu dokumenta:", {10, 50, 180, 22});
    CreateComboBox(kKind, {200, 48, 200, 26});
    // The position in this list is the kind index used by DefaultMsgKindCode, Load and
    // OnInitDialog: 0 invoices, 1 delivery notes, 2 internal issues, 3 offers. Reordering the
    // texts would read the wrong rows.
    for (const char* text : {"Fakture", "Otpremnice", "Izdatnice", "Ponude"}) {
        AddComboString(kKind, text);
    }
    AddLabel(this, "Tip računa vlasnika:", {420, 50, 140, 22});
    CreateEdit(kOwnerType, {560, 48, 60, 24});
    AddLabel(this, "Podaci o firmi:", {10, 84, 180, 22});
    CreateEdit(kFirm, {10, 106, 770, 24});
    AddLabel(this, "Napomena na kraju računa:", {10, 136, 300, 22});
    int y = 158;
    for (int id : {kNote1, kNote2, kNote3, kNote4, kNote5, kNote6, kNote7}) {
        CreateEdit(id, {10, y, 770, 24});
        y += 28;
    }
    AddLabel(this, "Lijeva margina podataka o kupcu  ( Vrijednosti od 1200 -  1800,  default = 1600)",
             {10, 360, 520, 22});
    AttachControl(kLeftMargin, new CIntegerEdit(-4), {540, 360, 70, 24});
    AddLabel(this, "Prazan prostor ispod kupca ( Vrijednosti od 1 - 300,  default = 200)", {10, 390, 520, 22});
    AttachControl(kEmptySpace, new CIntegerEdit(-3), {540, 390, 70, 24});
    CreateCheckBox(kSignature, "Za potpis", {10, 424, 200, 22});
    CreateCheckBox(kMoreRows, "Više redova na fakturi", {10, 450, 200, 22});
    CreateCheckBox(kInvoicedBy, "Fakturirao: IME", {10, 476, 200, 22});
    CreateButton(kSave, "Spremi", {540, 500, 110, 40});
    CreateButton(gui::IDCANCEL, "Izlaz", {670, 500, 110, 40});
    CreateButton(gui::IDOK, "OK", {420, 500, 100, 40});
    ShowItem(gui::IDOK, false);
    EnableItem(gui::IDOK, false);

    OnCommand(kMkdButton, &CDefaultMsgDlg::OnMkd);
    OnCommand(kSave, [this] { Save(); });
    // The row is read when the drop-down list closes on a choice.
    connect(ItemAs<QComboBox>(kKind), QOverload<int>::of(&QComboBox::activated), this,
            [this](int index) { OnKindClosed(index); });
}

void CDefaultMsgDlg::OnInitDialog() {
    gui::Dialog::OnInitDialog();
    rec_ = WholesaleMsgRec{};
    SettingsStore& settings = ProgramSettings();
    mkd_ = settings.GetString("VelMsg", "sMkd", "01");
    StrCopyBounded(rec_.mkd, mkd_);
    mkdCaption_ = settings.GetString("VelMsg", "sMkdOpis", "Potrebno je odabrati MKD");
    // The caller's numbering has no delivery notes, so it is shifted to the combo's: 1 becomes 2,
    // 2 becomes 3, and other values open on invoices. For example, a caller passing 2 for offers
    // gets entry 3.
    kindIndex_ = m_iKindSel == 1 ? 2 : m_iKindSel == 2 ? 3 : 0;
    SetComboSel(kKind, kindIndex_);
    // Selecting an entry from code does not emit activated, so the kind code is set here and Load
    // is called at the end of this method.
    kindCode_ = DefaultMsgKindCode(kindIndex_);
    SetItemText(kMkd, mkd_);
    SetItemText(kMkdCaption, mkdCaption_);
    LimitText(kOwnerType, 3);
    for (const WholesaleMsgText& t : WholesaleMsgTexts()) {
        // The owner type is in the same table; without this test the loop would raise its limit
        // from 3 to 250.
        if (t.id != kOwnerType) {
            LimitText(t.id, 250);
        }
    }
    Load();
}

void CDefaultMsgDlg::OnKindClosed(int index) {
    if (index < 0) {
        return;
    }
    TakeFields();
    // An empty record keeps texts of the previous kind from showing under the new one. The
    // register has to be put back before Load, because the reset clears it too.
    rec_ = WholesaleMsgRec{};
    StrCopyBounded(rec_.mkd, mkd_);
    kindIndex_ = index;
    kindCode_ = DefaultMsgKindCode(index);
    Load();
}

void CDefaultMsgDlg::Load() {
    char errmsg[kErrMsgSize] = "";
    if (QDbGetDfltVelMsg(&g_dbConnection, &rec_, kindCode_.c_str(), errmsg) == 0) {
        Message(errmsg);
    }
    // Stored numbers outside the permitted range are corrected before they are shown.
    rec_.int01 = ClampLeftMargin(rec_.int01);
    rec_.int02 = ClampEmptySpace(rec_.int02);
    // An invoice record with a blank owner type is offered the one from the settings. It is set in
    // memory here and reaches the database with Save.
    if (kindIndex_ == 0 && StrIsSpaces(rec_.msg09) != 0) {
        StrCopyBounded(rec_.msg09, g_registrySettings.TipRacuna);
    }
    Show();
}

void CDefaultMsgDlg::Show() {
    SetItemText(kLeftMargin, std::to_string(rec_.int01));
    SetItemText(kEmptySpace, std::to_string(rec_.int02));
    SetCheck(kSignature, rec_.int04 != 0);
    SetCheck(kMoreRows, rec_.int05 != 0);
    SetCheck(kInvoicedBy, rec_.int06 != 0);
    // The table pairs a control id with a record field, so Show and TakeFields handle a new text
    // once it has an entry there.
    for (const WholesaleMsgText& t : WholesaleMsgTexts()) {
        SetItemText(t.id, rec_.*(t.field));
    }
}

void CDefaultMsgDlg::TakeFields() {
    for (const WholesaleMsgText& t : WholesaleMsgTexts()) {
        StrCopyBounded(rec_.*(t.field), ItemText(t.id));
    }
    // The numbers are taken as typed; Save brings them into range before storing.
    rec_.int01 = LeadingInt(ItemText(kLeftMargin).c_str());
    rec_.int02 = LeadingInt(ItemText(kEmptySpace).c_str());
    rec_.int04 = IsChecked(kSignature) ? 1 : 0;
    rec_.int05 = IsChecked(kMoreRows) ? 1 : 0;
    rec_.int06 = IsChecked(kInvoicedBy) ? 1 : 0;
}

int CDefaultMsgDlg::Save() {
    // The document id is not on screen. After a reset it can come only from the read in Load, so a
    // blank one means there is no row to store to.
    if (StrIsSpaces(rec_.broj_ulaza) != 0) {
        Message("Error document id");
        return 0;
    }
    TakeFields();
    rec_.int01 = ClampLeftMargin(rec_.int01);
    rec_.int02 = ClampEmptySpace(rec_.int02);
    // The corrected numbers go back to the fields, so the user sees what is being stored.
    SetItemText(kLeftMargin, std::to_string(rec_.int01));
    SetItemText(kEmptySpace, std::to_string(rec_.int02));
    char errmsg[kErrMsgSize] = "";
    if (QDbSaveVelMsg(&g_dbConnection, &rec_, errmsg) == 0) {
        Message(errmsg);
        return 0;
    }
    Show();
    return 1;
}

void CDefaultMsgDlg::OnOK() {
    Save();
    EndDialog(gui::IDOK);
}

void CDefaultMsgDlg::OnMkd() {
    TakeFields();
    CRegisterPickDlg picker(this);
    StrCopyBounded(picker.firmCode, g_registrySettings.FirSifra);
    StrCopyBounded(picker.firmName, g_registrySettings.FirVlasnik);
    StrCopyBounded(picker.firmNote, g_registrySettings.FirVl2);
    if (picker.DoModal() != gui::IDOK) {
        return;
    }
    mkd_ = picker.registerCode;
    StrCopyBounded(rec_.mkd, mkd_);
    // The description query takes no register argument: the code has to be in g_registrySettings
    // before the call, and the description is read from there afterwards. This also changes the
    // register for other code that uses these settings.
    StrCopyBounded(g_registrySettings.Blagajna, mkd_);
    SetItemText(kMkd, mkd_);
    char errmsg[kErrMsgSize] = "";
    QDbGetOpisBlagajne(&g_dbConnection, errmsg);
    mkdCaption_ = g_registrySettings.OpisBlagajne;
    SetItemText(kMkdCaption, mkdCaption_);
    SettingsStore& settings = ProgramSettings();
    // OnInitDialog reads these two values, so the dialog next opens on this register.
    settings.SetString("VelMsg", "sMkd", mkd_);
    settings.SetString("VelMsg", "sMkdOpis", mkdCaption_);
}
