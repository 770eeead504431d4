/*
 * Builds the header dialog for received goods and moves data between the caller's DocHeaderRec and
 * the fields. A Shape supplies what differs between document kinds: titles, one label, the number
 * help and how a blank payment method is treated. m_pRec, m_nYear and the cost centre members must
 * be set before the dialog opens, because OnInitDialog reads them at once. Opening fills gaps in
 * the record and then copies it to the fields, and OnOK copies the editable fields back. A picked
 * partner is the exception: it goes into the record immediately, so a later cancel does not take
 * it back out.
 */
#include "stock/calculation_header_dlg.h"

#include <cstdio>
#include <cstring>

#include "common/db_core.h"
#include "common/number.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "documents/header_checks.h"
#include "masterdata/list_flow.h"
#include "masterdata/partner_dialogs.h"
#include "stock/stock_list.h"
#include "ui/date_entry_dialog.h"
#include "ui/edit_classes.h"
#include "ui/list_dialog_helpers.h"

// The picker is steered through the global working register, so nothing may return between the
// switch and the restore below. Otherwise the rest of the program would go on working in the base
// register.
int PickPartnerOfBaseRegister(gui::Dialog& parent) {
    char working[sizeof g_registrySettings.Blagajna];
    StrCopyBounded(working, g_registrySettings.Blagajna);
    StrCopyBounded(g_registrySettings.Blagajna, g_registrySettings.BaseBlag);
    std::memset(&SelectedPartner, 0, sizeof SelectedPartner);
    const int picked = RunPicker<CPartnerListDlg>(&parent, "");
    StrCopyBounded(g_registrySettings.Blagajna, working);
    return picked;
}

CCalcHeaderDlg::CCalcHeaderDlg(QWidget* parent)
    : CDocHeaderDlgBase({kTemplateId, "Kalkulacije nova/izmjena", "Datum knjiženja:",
                         "TEMELJNICE ULAZA TRGOVAČKE ROBE:\n   DOSTAVNICA PARTNER : DRPGG9999999\n"
                         "   DOSTAVNICA INTERNO : DRIGG9999999\n",
                         true},
                        parent) {}

CDocHeaderDlgBase::CDocHeaderDlgBase(const Shape& shape, QWidget* parent)
    : gui::Dialog(shape.templateId, parent), shape_(shape) {
    SetTitle(shape.title);
    CreateButton(kPartnerButton, "Partner", {10, 10, 110, 26});
    CreateEdit(kPartnerName, {130, 10, 300, 24});
    SetItemReadOnly(kPartnerName, true);
    CreateStatic(kInternal, "INTERNI DOKUMENT", {440, 12, 150, 22});
    const struct {
        int id;
        const char* label;
        bool date;
    } fields[] = {
        {kInvoiceType, "Tip računa:", false},         {kPayMethod, "Način plaćanja:", false},
        {kDate, "Datum materijalne promjene:", true},  {kPostingDate, shape.postingLabel, true},
        {kInvoiceDate, "Datum računa:", true},         {kPayTerm, "Rok plaćanja:", false},
        {kDeliveryNote, "Dostavnica:", false},         {kInvoice, "Faktura:", false},
        {kNumber, "Temeljnica knjižena:", false},
    };
    // Nine rows, 30 apart, start at 44, so the loop leaves y at 314. Adding or moving a row shifts
    // everything placed from y below.
    int y = 44;
    for (const auto& f : fields) {
        AddLabel(this, f.label, {10, y, 190, 22});
        if (f.date) {
            AttachControl(f.id, NewDateField(), {210, y, 110, 24});
        } else if (f.id == kPayTerm) {
            auto* term = new CNumericEdit(-3, 0);
            term->ModifyFlags(CNumericBehavior::NumAutoDecimalPoint, 0);
            AttachControl(f.id, term, {210, y, 60, 24});
        } else {
            CreateEdit(f.id, {210, y, f.id == kPayMethod || f.id == kInvoiceType ? 60 : 300, 24});
        }
        y += 30;
    }
    // The fixed 104 is the third row (44 + 2 * 30), which puts the allowed range beside the date
    // it applies to. It does not follow if the rows of the table are reordered.
    CreateStatic(kYearRange, "", {330, 104, 200, 22});
    // y has already moved past the last row, so y - 30 (284) puts the help button beside the
    // document number.
    CreateButton(kNumberHelp, "?", {520, y - 30, 30, 24});
    AddLabel(this, "Mjesto troška:", {10, y, 190, 22});
    CreateEdit(kCostCentre, {210, y, 80, 24});
    CreateStatic(kCostCentreCaption, "", {300, y, 250, 22});
    CreateButton(kLines, "Stavke", {250, y + 40, 90, 30});
    ShowItem(kLines, false);
    EnableItem(kLines, false);
    CreateButton(gui::IDOK, "OK", {10, y + 40, 110, 30});
    CreateButton(gui::IDCANCEL, "Odustani", {440, y + 40, 110, 30});
    // OnOK does not read these three back. The invoice type changes only through the picked
    // partner.
    for (int id : {kInvoiceType, kNumber, kCostCentre}) {
        SetItemReadOnly(id, true);
    }
    LimitText(kDeliveryNote, 40);
    LimitText(kInvoice, 40);
    LimitText(kPayMethod, 1);
    OnCommand(kPartnerButton, [this] { OnPickPartner(); });
    OnCommand(kNumberHelp, [this] { OnNumberHelp(); });
}

// Gives null when the control is not a date field. The callers dereference the result unchecked,
// so pass only ids flagged as dates in the constructor's table.
CDateEdit* CDocHeaderDlgBase::DateField(int id) const { return dynamic_cast<CDateEdit*>(Item(id)); }

void CDocHeaderDlgBase::OnInitDialog() {
    DocHeaderRec& r = *m_pRec;
    SetTitle(m_bNew != 0 ? "Unos nove primke" : "Izmjena postojeće primke");
    // In this shape the default goes into the record on opening, so it is there even if the user
    // cancels.
    if (m_bNew != 0 && !shape_.blankMethodShowsV) {
        StrCopyBounded(r.sifra_nacina_placanja, "V");
    }
    // Must come before the blank dates are filled, which takes the day from g_serverDateTime.
    RefreshServerDateTime();
    if (TrimmedText(r.broj_fakture).empty()) {
        r.broj_fakture[0] = '\0';
    }
    if (TrimmedText(r.broj_dostavnice).empty()) {
        r.broj_dostavnice[0] = '\0';
    }
    // Only the date of change is tested, but all three dates are replaced when it is blank.
    if (TrimmedText(r.datum_promjene).empty()) {
        StrCopyBounded(r.datum_promjene, g_serverDateTime.dateText);
        StrCopyBounded(r.datum_upisa, g_serverDateTime.dateText);
        StrCopyBounded(r.datum_racuna, g_serverDateTime.dateText);
    }
    // Only this date is bound to the year. With m_nYear 2024, an invoice dated 30.12.2023 can
    // still be entered in its own field.
    LimitDateFieldToYear(*DateField(kDate), m_nYear);
    DateField(kDate)->SetDateText(r.datum_promjene);
    DateField(kInvoiceDate)->SetDateText(r.datum_racuna);
    DateField(kPostingDate)->SetDateText(r.datum_upisa);
    SetItemText(kNumber, r.broj_ulaza);
    SetItemText(kDeliveryNote, r.broj_dostavnice);
    SetItemText(kInvoice, r.broj_fakture);
    SetItemText(kPayTerm, std::to_string(r.rok_placanja));
    // Here "V" is only shown for a blank method. The record receives it when OnOK reads the field
    // back.
    SetItemText(kPayMethod, shape_.blankMethodShowsV && TrimmedText(r.sifra_nacina_placanja).empty()
                                ? "V"
                                : r.sifra_nacina_placanja);
    // 40 bytes hold even the widest int: 15 fixed characters, twice 11 for the year and the
    // terminator make 38.
    char range[40];
    std::snprintf(range, sizeof range, "01.01.%04d - 31.12.%04d", m_nYear, m_nYear);
    SetItemText(kYearRange, range);
    SetItemText(kCostCentre, m_szMt);
    SetItemText(kCostCentreCaption, m_sMtCaption);
    ShowPartner();
    gui::Dialog::OnInitDialog();
}

// Shows what the record holds, so after a cancelled or refused pick it simply shows the old
// partner again.
void CDocHeaderDlgBase::ShowPartner() {
    SetItemText(kPartnerName, m_pRec->naziv_partnera);
    SetItemText(kInvoiceType, m_pRec->tip_racuna);
    ShowItem(kInternal, std::strcmp(m_pRec->tip_racuna, kInvoiceTypeInternal) == 0);
}

void CDocHeaderDlgBase::OnPickPartner() {
    const std::string shownKind = ItemText(kInvoiceType);
    if (PickPartnerOfBaseRegister(*this) != 0) {
        const bool wasInternal = shownKind == kInvoiceTypeInternal;
        const bool isInternal = std::strcmp(SelectedPartner.tip_partnera, kInvoiceTypeInternal) == 0;
        // An existing document may get another partner but may not cross between internal and
        // partner kind, because the two have separate number series (DRI and DRP in the number
        // help). A new document may take either.
        if (m_bNew == 0 && wasInternal != isInternal) {
            Message("Error tip računa !!");
        } else {
            StrCopyBounded(m_pRec->sifra_partnera, SelectedPartner.sifra_partnera);
            StrCopyBounded(m_pRec->naziv_partnera, SelectedPartner.naziv_partnera);
            StrCopyBounded(m_pRec->tip_racuna, SelectedPartner.tip_partnera);
        }
    }
    ShowPartner();
    FocusItem(kDate);
}

void CDocHeaderDlgBase::OnNumberHelp() {
    Message(shape_.numberHelp);
}

// Both checks come before the first write, so a refusal keeps the dialog open and leaves the
// record as it was. CheckDocHeader therefore judges the record, including a partner picked
// meanwhile, and not the text now in the fields.
void CDocHeaderDlgBase::OnOK() {
    DocHeaderRec& r = *m_pRec;
    if (const char* refusal = CheckDocHeader(r)) {
        Message(refusal);
        return;
    }
    // A date outside the year is refused by its field.
    if (!DateField(kDate)->CheckValue(true)) {
        return;
    }
    StrCopyBounded(r.datum_promjene, DateFieldText(*DateField(kDate)));
    StrCopyBounded(r.datum_racuna, DateFieldText(*DateField(kInvoiceDate)));
    StrCopyBounded(r.datum_upisa, DateFieldText(*DateField(kPostingDate)));
    gui::CopyUtf8(r.broj_dostavnice, sizeof r.broj_dostavnice, ItemText(kDeliveryNote));
    gui::CopyUtf8(r.broj_fakture, sizeof r.broj_fakture, ItemText(kInvoice));
    r.rok_placanja = LeadingInt(TrimmedText(ItemText(kPayTerm)).c_str());
    gui::CopyUtf8(r.sifra_nacina_placanja, sizeof r.sifra_nacina_placanja, ItemText(kPayMethod));
    EndDialog(1);
}
