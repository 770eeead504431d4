/*
 * Edits one wholesale document header and its message row directly in the caller's records,
 * reached through m_pHeader and m_pMsg. OnInitDialog loads the message, default or the document's
 * own, and fills the controls from both records. The partner, term and offer handlers write to the
 * header at once, so a caller that needs the old values after a cancel must keep a copy. OnOK
 * gathers the remaining fields and closes the dialog; storing the records is left to the caller.
 */
#include "wholesale/wholesale_header_dlg.h"

#include <QLineEdit>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/dates.h"
#include "common/db_core.h"
#include "common/number.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "db/doc_lines.h"
#include "documents/header_checks.h"
#include "masterdata/partner_dialogs.h"
#include "ui/date_entry_dialog.h"
#include "ui/edit_classes.h"
#include "ui/leave_edit.h"
#include "ui/list_dialog_helpers.h"
#include "wholesale/wholesale_docs.h"

namespace {

// Pairs each text control with its field in the message row. Length limits, display, read-only
// state and the copy back in OnOK all loop over this table, so a further text field needs one row
// here and its control in the constructor. The fields go from msg07 straight to msg09.
constexpr WholesaleMsgText kMsgTexts[] = {
    {CWholesaleHeaderDlg::kFirm, &WholesaleMsgRec::msg00},  {CWholesaleHeaderDlg::kNote1, &WholesaleMsgRec::msg01},
    {CWholesaleHeaderDlg::kNote2, &WholesaleMsgRec::msg02}, {CWholesaleHeaderDlg::kNote3, &WholesaleMsgRec::msg03},
    {CWholesaleHeaderDlg::kNote4, &WholesaleMsgRec::msg04}, {CWholesaleHeaderDlg::kNote5, &WholesaleMsgRec::msg05},
    {CWholesaleHeaderDlg::kNote6, &WholesaleMsgRec::msg06}, {CWholesaleHeaderDlg::kNote7, &WholesaleMsgRec::msg07},
    {CWholesaleHeaderDlg::kOwnerType, &WholesaleMsgRec::msg09},
};

std::string DateRangeText(int year) {
    // For the year 2024 the text is "01.01.2024 - 31.12.2024", 23 characters, so the buffer has
    // room to spare.
    char text[40];
    std::snprintf(text, sizeof text, "01.01.%04d - 31.12.%04d", year, year);
    return text;
}

}  // namespace

std::span<const WholesaleMsgText> WholesaleMsgTexts() { return kMsgTexts; }

// Gives the date in the form the header record holds: day 5, month 3, year 2024 becomes
// "05.03.2024". A field without a valid date gives "-", which ChooseWholesaleReader expects for a
// missing date.
std::string WholesaleDateText(const CDateEdit* field) {
    const DateTimeValue v = field->GetDate();
    if (!v.valid) {
        return "-";
    }
    char text[16];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", v.day, v.month, v.year);
    return text;
}

// Day first with a dot matches the "dd.mm.yyyy" texts that WholesaleDateText writes. The widget is
// created without a parent, so the caller has to hand it to a dialog, as the constructor does
// through AttachControl.
CDateEdit* NewWholesaleDateEdit() {
    auto* edit = new CDateEdit;
    edit->SetSeparatorChar(u'.');
    edit->SetDayFirst(true);
    return edit;
}

// Builds the controls only. The records are not available from the constructor's arguments, so
// everything that depends on them waits for OnInitDialog.
CWholesaleHeaderDlg::CWholesaleHeaderDlg(QWidget* parent) : gui::Dialog(kTemplateId, parent) {
    SetTitle("Veleprodaja izlaz");
    resize(790, 560);
    const int lx = 10, fx = 200;
    CreateButton(kPartnerButton, "Partner", {lx, 10, 180, 26});
    CreateEdit(kPartner, {fx, 10, 330, 24});
    AddLabel(this, "Način plaćanja:", {lx, 40, 180, 22});
    CreateEdit(kPayment, {fx, 40, 40, 24});
    AddLabel(this, "Datum materijalne promjene:", {lx, 68, 180, 22});
    AttachControl(kDate, NewWholesaleDateEdit(), {fx, 68, 100, 24});
    CreateStatic(kDateRange, "", {fx + 110, 70, 200, 22});
    AddLabel(this, "Datum otpreme:", {lx, 96, 180, 22});
    AttachControl(kShipDate, NewWholesaleDateEdit(), {fx, 96, 100, 24});
    AddLabel(this, "Rok plaćanja:", {lx, 124, 180, 22});
    auto* term = new CLeaveNumericEdit(-3, 0);
    // The value date follows the term as soon as the field is left, not only on OK, so the user
    // sees the result and can still correct it.
    term->onLeave = [this] { OnTermLeft(); };
    AttachControl(kTerm, term, {fx, 124, 60, 24});
    AddLabel(this, "Datum valute (DVO):", {lx, 152, 180, 22});
    AttachControl(kValueDate, NewWholesaleDateEdit(), {fx, 152, 100, 24});
    AddLabel(this, "Napomena:", {lx, 180, 180, 22});
    CreateEdit(kNote, {fx, 180, 330, 24});
    AddLabel(this, "Narudžbenica:", {lx, 208, 180, 22});
    CreateEdit(kOrder, {fx, 208, 330, 24});
    AddLabel(this, "Temeljnica knjižena:", {lx, 236, 180, 22});
    CreateEdit(kNumber, {fx, 236, 130, 24});
    CreateButton(kNumberHelp, "?", {fx + 135, 236, 30, 24});
    CreateButton(kOffer, "? -> Temeljnica ponude", {fx + 170, 236, 160, 24});
    AddLabel(this, "Tip računa kupca:", {540, 10, 140, 22});
    CreateEdit(kBillType, {680, 10, 60, 24});
    CreateStatic(kInternal, "INTERNI DOKUMENT", {540, 38, 200, 22});
    AddLabel(this, "MKD (mjesto kreiranja dok.):", {540, 68, 200, 22});
    CreateEdit(kMkd, {540, 92, 80, 24});
    CreateStatic(kMkdCaption, "", {540, 120, 240, 22});
    AddLabel(this, "Tip računa vlasnika:", {540, 152, 140, 22});
    CreateEdit(kOwnerType, {680, 152, 60, 24});

    AddLabel(this, "Podaci o firmi:", {lx, 262, 180, 20});
    CreateEdit(kFirm, {lx, 282, 770, 22});
    AddLabel(this, "Napomena na kraju računa:", {lx, 306, 300, 20});
    int y = 326;
    // Seven rows 23 apart start at 326, so the last one begins at 464 and ends at 486, just above
    // the margin label at 490. An eighth row would overlap it.
    for (int id : {kNote1, kNote2, kNote3, kNote4, kNote5, kNote6, kNote7}) {
        CreateEdit(id, {lx, y, 770, 22});
        y += 23;
    }
    AddLabel(this, "Lijeva margina podataka o kupcu  ( Vrijednosti od 1200 -  1800,  default = 1600)",
             {lx, 490, 520, 22});
    AttachControl(kLeftMargin, new CIntegerEdit(-4), {540, 490, 70, 22});
    AddLabel(this, "Prazan prostor ispod kupca ( Vrijednosti od 1 - 300,  default = 200)", {lx, 513, 520, 22});
    AttachControl(kEmptySpace, new CIntegerEdit(-3), {540, 513, 70, 22});
    CreateCheckBox(kSignature, "Za potpis", {lx, 536, 160, 22});
    CreateCheckBox(kMoreRows, "Više redova na fakturi", {180, 536, 200, 22});
    CreateCheckBox(kInvoicedBy, "Fakturirao: IME", {400, 536, 160, 22});
    // The box cannot be changed by the user: ShowMessage always ticks it and OnOK stores int06 as
    // 1 without reading it.
    EnableItem(kInvoicedBy, false);
    CreateButton(kDefaultMsg, "Poruka default", {540, 190, 140, 30});
    CreateButton(gui::IDOK, "OK", {540, 230, 110, 34});
    CreateButton(gui::IDCANCEL, "Odustani", {660, 230, 110, 34});
    // These fields are filled by the program, from the header, the partner picker or an offer, and
    // OnOK does not read them back.
    for (int id : {kPartner, kNumber, kBillType, kMkd}) {
        SetItemReadOnly(id, true);
    }

    OnCommand(kPartnerButton, &CWholesaleHeaderDlg::OnPartner);
    OnCommand(kNumberHelp, &CWholesaleHeaderDlg::OnNumberHelp);
    OnCommand(kOffer, &CWholesaleHeaderDlg::OnOfferButton);
    OnCommand(kDefaultMsg, &CWholesaleHeaderDlg::OnDefaultMessage);
}

// The cast gives null for an id that is not a date field, and the callers use the result
// unchecked, so only kDate, kShipDate and kValueDate may be passed.
CDateEdit* CWholesaleHeaderDlg::DateField(int id) const { return dynamic_cast<CDateEdit*>(Item(id)); }

// The caller must have set both record pointers, the kind, year, register and mode flags before
// the dialog opens, since all of them are read here.
void CWholesaleHeaderDlg::OnInitDialog() {
    gui::Dialog::OnInitDialog();
    DocHeaderRec& h = *m_pHeader;
    // Both values come before the message is loaded: LoadDefaultMessage passes the kind key on,
    // and the loaders receive the register only through the message record.
    kindKey_ = WholesaleMsgKindKey(m_iKind);
    StrCopyBounded(m_pMsg->mkd, m_mkd);
    LimitText(kPayment, 1);
    LimitText(kNote, 40);
    LimitText(kOrder, 40);
    LimitText(kOwnerType, 3);
    for (const WholesaleMsgText& t : kMsgTexts) {
        // The owner type has its own limit of 3, set above; the common limit of 250 would replace
        // it.
        if (t.id != kOwnerType) {
            LimitText(t.id, 250);
        }
    }
    if (m_bNew) {
        SetTitle("Unos nove");
        LoadDefaultMessage();
    } else {
        SetTitle("Izmjena postojeće");
        // QDbGetVelMsg is given nothing but the record, so the document number has to be in it
        // before the load.
        StrCopyBounded(m_pMsg->broj_ulaza, h.broj_ulaza);
        LoadDocumentMessage();
    }
    RefreshServerDateTime();
    if (StrIsSpaces(h.broj_fakture) != 0) {
        h.broj_fakture[0] = '\0';
    }
    if (StrIsSpaces(h.broj_dostavnice) != 0) {
        h.broj_dostavnice[0] = '\0';
    }
    // A blank document date resets all three dates to the server's date, which was refreshed just
    // above. The size of datum_promjene bounds every copy, because a char pointer no longer
    // carries its array's size; the three fields must therefore stay equally long.
    if (StrIsSpaces(h.datum_promjene) != 0) {
        for (char* date : {h.datum_promjene, h.datum_upisa, h.datum_racuna}) {
            StrCopyBounded(date, sizeof h.datum_promjene, g_serverDateTime.dateText);
        }
    }
    // Only the document date is tied to the year of the list. The value date may fall into the
    // next one: 20.12.2024 with a term of 30 days gives 19.01.2025.
    DateField(kDate)->SetRange(DateTimeValue::Make(m_iYear, 1, 1), DateTimeValue::Make(m_iYear, 12, 31));
    SetItemText(kDateRange, DateRangeText(m_iYear));
    DateField(kDate)->SetDateText(h.datum_promjene);
    DateField(kValueDate)->SetDateText(h.datum_racuna);
    DateField(kShipDate)->SetDateText(h.datum_upisa);
    ShowPartner();
    SetItemText(kNumber, h.broj_ulaza);
    SetItemText(kNote, h.broj_dostavnice);
    SetItemText(kOrder, h.broj_fakture);
    SetItemText(kPayment, h.sifra_nacina_placanja);
    SetItemText(kTerm, std::to_string(h.rok_placanja));
    SetItemText(kMkd, m_mkd);
    SetItemText(kMkdCaption, m_mkdCaption);
    // Offers can be taken over only into kind 0, and only while the document is new or its
    // promjenjivost is 0. The flag is kept as well as hiding the button, because OnOK also runs
    // CheckOffer.
    offerAllowed_ = m_iKind == 0 && (m_bNew || h.promjenjivost == 0);
    ShowItem(kOffer, offerAllowed_);
    if (m_bReadOnly) {
        for (int id : {kPayment, kDate, kShipDate, kTerm, kValueDate, kNote, kOrder, kLeftMargin, kEmptySpace}) {
            SetItemReadOnly(id, true);
        }
        for (const WholesaleMsgText& t : kMsgTexts) {
            SetItemReadOnly(t.id, true);
        }
    }
}

void CWholesaleHeaderDlg::ShowMessage() {
    const WholesaleMsgRec& m = *m_pMsg;
    SetItemText(kLeftMargin, std::to_string(m.int01));
    SetItemText(kEmptySpace, std::to_string(m.int02));
    SetCheck(kSignature, m.int04 != 0);
    SetCheck(kMoreRows, m.int05 != 0);
    SetCheck(kInvoicedBy, true);
    for (const WholesaleMsgText& t : kMsgTexts) {
        SetItemText(t.id, m.*(t.field));
    }
}

// A failed load is reported, and the record is then shown as it stands. The margins are not
// clamped at this point; OnOK does that when it reads them back.
void CWholesaleHeaderDlg::LoadDefaultMessage() {
    char errmsg[kErrMsgSize] = "";
    if (QDbGetDfltVelMsg(&g_dbConnection, m_pMsg, kindKey_.c_str(), errmsg) == 0) {
        Message(errmsg);
    }
    ShowMessage();
}

void CWholesaleHeaderDlg::LoadDocumentMessage() {
    char errmsg[kErrMsgSize] = "";
    if (QDbGetVelMsg(&g_dbConnection, m_pMsg, errmsg) == 0) {
        Message(errmsg);
    }
    // Clamped before display, so a row with zeros shows the usual 1600 and 200 and the user sees
    // values within the limits.
    m_pMsg->int01 = ClampLeftMargin(m_pMsg->int01);
    m_pMsg->int02 = ClampEmptySpace(m_pMsg->int02);
    ShowMessage();
}

// Starts from an empty row so that nothing of the old message survives under the defaults; texts
// typed but not yet confirmed are lost. The register is set again because the reset cleared it and
// the load needs it.
void CWholesaleHeaderDlg::OnDefaultMessage() {
    *m_pMsg = WholesaleMsgRec{};
    StrCopyBounded(m_pMsg->mkd, m_mkd);
    LoadDefaultMessage();
    // The reset also cleared the number. It is put back for an existing document because OnOK
    // copies the message fields only when the number is not blank.
    if (!m_bNew) {
        StrCopyBounded(m_pMsg->broj_ulaza, m_pHeader->broj_ulaza);
    }
}

// Called after each change of partner, so that name, bill type and the internal label always match
// the header.
void CWholesaleHeaderDlg::ShowPartner() {
    SetItemText(kPartner, m_pHeader->naziv_partnera);
    SetItemText(kBillType, m_pHeader->tip_racuna);
    ShowItem(kInternal, std::strcmp(m_pHeader->tip_racuna, "INT") == 0);
}

// The picker runs with the base register in the global settings, and the current one is put back
// at the end. Any new early return must restore it first, or the rest of the program would go on
// with the wrong register.
void CWholesaleHeaderDlg::OnPartner() {
    char keptRegister[sizeof g_registrySettings.Blagajna];
    StrCopyBounded(keptRegister, g_registrySettings.Blagajna);
    StrCopyBounded(g_registrySettings.Blagajna, g_registrySettings.BaseBlag);
    // Cleared first so that a partner chosen earlier elsewhere cannot be mistaken for this choice.
    SelectedPartner = SelectedPartnerRec{};
    if (RunPicker<CPartnerListDlg>(this, g_registrySettings.FirVlasnik) == gui::IDOK) {
        // The partner's type must agree with the list: "INT" is required for internal documents
        // and refused for the others. On a mismatch the header keeps its old partner.
        const bool internalPartner = std::strcmp(SelectedPartner.tip_partnera, "INT") == 0;
        if (m_bInternal && !internalPartner) {
            Message("Error tip računa - odaber internog partnera!!");
        } else if (!m_bInternal && internalPartner) {
            Message("Error tip računa - odaberi vanskog  partnera!!");
        } else {
            StrCopyBounded(m_pHeader->sifra_partnera, SelectedPartner.sifra_partnera);
            StrCopyBounded(m_pHeader->naziv_partnera, SelectedPartner.naziv_partnera);
            StrCopyBounded(m_pHeader->tip_racuna, SelectedPartner.tip_partnera);
        }
    }
    ShowPartner();
    StrCopyBounded(g_registrySettings.Blagajna, keptRegister);
    FocusItem(kDate);
}

void CWholesaleHeaderDlg::OnTermLeft() {
    // The date is taken from the field first, because the user may have changed it since the
    // header was filled. With 05.03.2024 and a term of 15 the value date becomes 20.03.2024.
    StrCopyBounded(m_pHeader->datum_promjene, WholesaleDateText(DateField(kDate)));
    m_pHeader->rok_placanja = LeadingInt(ItemText(kTerm).c_str());
    const std::string valueDate = AddDaysToDate(m_pHeader->datum_promjene, m_pHeader->rok_placanja);
    StrCopyBounded(m_pHeader->datum_racuna, valueDate);
    DateField(kValueDate)->SetDateText(m_pHeader->datum_racuna);
}

void CWholesaleHeaderDlg::OnNumberHelp() {
    Message("TEMELJNICE VELEPRODAJE:\n   IZLAZ PARTNER: IRPGG9999999\n   IZLAZ INTERNO: IRIGG9999999\n"
            "   IZLAZ PONUDA:  PONGG9999999\n");
}

// Tells whether the note names an offer that can be taken over, and if so copies the offer's
// partner into the header. With messages off, as in OnOK, a note that is no offer number is simply
// an ordinary note. A database error also returns false.
bool CWholesaleHeaderDlg::CheckOffer(bool withMessages) {
    if (!offerAllowed_) {
        return false;
    }
    auto fail = [&](const std::string& text) {
        if (withMessages) {
            Message(text);
        }
        return false;
    };
    // The note doubles as the offer number. It is checked as read back from the header, so the
    // test sees the text at the length the record can hold.
    StrCopyBounded(m_pHeader->broj_dostavnice, ItemText(kNote));
    const std::string number = m_pHeader->broj_dostavnice;
    if (const std::string problem = OfferNumberProblem(number); !problem.empty()) {
        return fail(problem);
    }
    DocHeaderRec offer{};
    char errmsg[kErrMsgSize] = "";
    // The search is limited to the header's own register, so an offer of another register is not
    // found.
    switch (QDbIfVelTemExist(&g_dbConnection, &offer, number.c_str(), m_pHeader->sifra_blagajne, errmsg)) {
        case kVelTemFound:
            break;
        case kVelTemNotFound:
            return fail("Ne postoji ponuda koja nije proknjižena.");
        case kVelTemNoActiveLines:
            return fail("Ne postoje stavke ponude.");
        default:
            return fail("Error SQL SELECT ponuda.");
    }
    // The partner chosen by hand gives way to the offer's, together with the bill type, so the
    // document matches the offer it takes over.
    StrCopyBounded(m_pHeader->sifra_partnera, offer.sifra_partnera);
    StrCopyBounded(m_pHeader->naziv_partnera, offer.naziv_partnera);
    StrCopyBounded(m_pHeader->tip_racuna, offer.tip_racuna);
    ShowPartner();
    return true;
}

void CWholesaleHeaderDlg::OnOK() {
    DocHeaderRec& h = *m_pHeader;
    // Runs before CheckDocHeader because it may replace the partner in the header. m_bOffer keeps
    // the answer after the dialog closes.
    m_bOffer = CheckOffer(false);
    // A non-null result is the reason for refusal; it is shown and the dialog stays open.
    if (const char* refusal = CheckDocHeader(h)) {
        Message(refusal);
        return;
    }
    StrCopyBounded(h.datum_promjene, WholesaleDateText(DateField(kDate)));
    StrCopyBounded(h.datum_racuna, WholesaleDateText(DateField(kValueDate)));
    StrCopyBounded(h.datum_upisa, WholesaleDateText(DateField(kShipDate)));
    // Refreshed again so that the stored time is that of the confirmation and not of the opening.
    RefreshServerDateTime();
    StrCopyBounded(h.vrijeme, g_serverDateTime.timeText);
    StrCopyBounded(h.broj_dostavnice, ItemText(kNote));
    StrCopyBounded(h.broj_fakture, ItemText(kOrder));
    // Only the term itself is read here. The value date was taken from its own field above, so a
    // date corrected by hand is not recalculated.
    h.rok_placanja = LeadingInt(ItemText(kTerm).c_str());
    StrCopyBounded(h.sifra_nacina_placanja, ItemText(kPayment));
    WholesaleMsgRec& m = *m_pMsg;
    if (StrIsSpaces(m.broj_ulaza) != 0) {
        Message("Error document id");
    } else {
        for (const WholesaleMsgText& t : kMsgTexts) {
            StrCopyBounded(m.*(t.field), ItemText(t.id));
        }
        // Typed values are limited without a message: a margin of 900 is stored as 1200 and an
        // empty space of 450 as 300.
        m.int01 = ClampLeftMargin(LeadingInt(ItemText(kLeftMargin).c_str()));
        m.int02 = ClampEmptySpace(LeadingInt(ItemText(kEmptySpace).c_str()));
        m.int04 = IsChecked(kSignature) ? 1 : 0;
        m.int05 = IsChecked(kMoreRows) ? 1 : 0;
        m.int06 = 1;
    }
    EndDialog(gui::IDOK);
}
