/*
 * Lets the user fill in the header of a manual production order, working directly on the record
 * that m_pRec points to. The caller sets the public members before DoModal. OnInitDialog puts
 * defaults and the fixed production partner into that record and shows it, and OnOK copies back
 * the two editable fields once the checks pass. Since opening already writes into the record, a
 * caller that must be able to cancel passes a copy.
 */
#include "stock/prod_order_header_dlg.h"

#include <cstdio>
#include <cstring>

#include "common/db_core.h"
#include "common/text.h"
#include "documents/header_checks.h"
#include "masterdata/partner_dialogs.h"
#include "stock/stock_list.h"
#include "ui/date_entry_dialog.h"
#include "ui/edit_classes.h"
#include "ui/list_dialog_helpers.h"

CProdOrderHeaderDlg::CProdOrderHeaderDlg(QWidget* parent) : gui::Dialog(kTemplateId, parent) {
    SetTitle("Nalog novi/izmjena");
    CreateButton(kPartnerButton, "Partner", {10, 10, 110, 26});
    EnableItem(kPartnerButton, false);
    CreateEdit(kPartnerName, {130, 10, 300, 24});
    SetItemReadOnly(kPartnerName, true);
    AddLabel(this, "Datum materijalne promjene:", {10, 46, 190, 22});
    AttachControl(kDate, NewDateField(), {210, 46, 110, 24});
    CreateStatic(kYearRange, "", {330, 46, 200, 22});
    AddLabel(this, "Dokument:", {10, 78, 190, 22});
    CreateEdit(kDocument, {210, 78, 300, 24});
    AddLabel(this, "Temeljnica knjižena:", {10, 110, 190, 22});
    CreateEdit(kNumber, {210, 110, 150, 24});
    CreateButton(kNumberHelp, "?", {370, 110, 30, 24});
    AddLabel(this, "Tip računa:", {10, 142, 190, 22});
    CreateEdit(kInvoiceType, {210, 142, 60, 24});
    CreateStatic(kInternal, "INTERNI DOKUMENT", {280, 144, 150, 22});
    AddLabel(this, "Mjesto kreiranja dokumenta:", {10, 174, 190, 22});
    CreateEdit(kMkd, {210, 174, 60, 24});
    CreateStatic(kMkdCaption, "", {280, 176, 250, 22});
    AddLabel(this, "( MKD = Šif.blagajne)", {10, 198, 190, 22});
    CreateButton(gui::IDOK, "OK", {10, 232, 110, 30});
    CreateButton(gui::IDCANCEL, "Odustani", {420, 232, 110, 30});
    // These three are shown for information only: OnOK never reads them back, so typing here would
    // be lost.
    for (int id : {kInvoiceType, kNumber, kMkd}) {
        SetItemReadOnly(id, true);
    }
    LimitText(kDocument, 40);
    OnCommand(kPartnerButton, [this] { FocusItem(kDate); });
    OnCommand(kNumberHelp, [this] { OnNumberHelp(); });
}

// The cast relies on the constructor having attached a CDateEdit under kDate; the callers
// dereference the result without testing it.
CDateEdit* CProdOrderHeaderDlg::DateField() const { return dynamic_cast<CDateEdit*>(Item(kDate)); }

void CProdOrderHeaderDlg::ClearSelectedPartner() { std::memset(&SelectedPartner, 0, sizeof SelectedPartner); }

void CProdOrderHeaderDlg::OnInitDialog() {
    DocHeaderRec& r = *m_pRec;
    SetTitle(m_bNew != 0 ? "Unos novog naloga" : "Izmjena postojećeg naloga");
    RefreshServerDateTime();
    StrCopyBounded(r.broj_fakture, TrimmedText(r.broj_fakture));
    StrCopyBounded(r.broj_dostavnice, TrimmedText(r.broj_dostavnice));
    // Only a record without a date gets the server's date, in both date fields. A record that has
    // one keeps its datum_upisa too.
    if (TrimmedText(r.datum_promjene).empty()) {
        StrCopyBounded(r.datum_promjene, g_serverDateTime.dateText);
        StrCopyBounded(r.datum_upisa, g_serverDateTime.dateText);
    }
    // The year limit is set before the date is shown, so the field knows its range from the first
    // value on.
    LimitDateFieldToYear(*DateField(), m_nYear);
    DateField()->SetDateText(r.datum_promjene);
    // Partner and invoice type are overwritten at every opening, for an existing order as well,
    // whatever the record held.
    StrCopyBounded(r.naziv_partnera, kProductionPartnerName);
    StrCopyBounded(r.sifra_partnera, kProductionPartnerCode);
    StrCopyBounded(r.tip_racuna, kInvoiceTypeInternal);
    SetItemText(kPartnerName, r.naziv_partnera);
    SetItemText(kInvoiceType, r.tip_racuna);
    SetItemText(kNumber, r.broj_ulaza);
    SetItemText(kDocument, r.broj_fakture);
    ShowItem(kInternal, std::strcmp(r.tip_racuna, kInvoiceTypeInternal) == 0);
    StrCopyBounded(r.sifra_nacina_placanja, TrimmedText(r.sifra_nacina_placanja).empty() ? "V" : "");
    // Two years of the widest int32_t print, 11 characters each, need 37 characters and the
    // terminator, which fits the 40 bytes.
    char range[40];
    std::snprintf(range, sizeof range, "01.01.%04d - 31.12.%04d", m_nYear, m_nYear);
    SetItemText(kYearRange, range);
    SetItemText(kMkd, m_mkd);
    SetItemText(kMkdCaption, m_mkdCaption);
    gui::Dialog::OnInitDialog();
}

void CProdOrderHeaderDlg::OnNumberHelp() {
    Message("TEMELJNICE NALOGA:\n\t\tZAKLJUČAK BLAGAJNE : ZAKGG9999999\n\t\tIZLAZ VELEPRODAJA :  IRPGG9999999\n"
            "\t\tIZLAZ INTERNI :  IRIGG9999999\n\t\tRUČNI NALOG: GPIGG9999999\nNALOZI KREIRANI AUTOMATIKOM:\n"
            "\t\tPKV ZADUŽENJE: PKVGG9999999\n\t\tPOVRAT MALOPRODAJE: POVGG9999999\n"
            "\t\tZADUŽENJE VELEPRODAJE: VELGG9999999\n\t\tDOST.ZAD.MALOPRODAJE: DOSGG9999999\n"
            "\t\tNALOG PREMA ZE ČITANJU: NALGG9999999\n");
}

// Both checks come before the first copy, so a refusal leaves the record as it was and the dialog
// open.
void CProdOrderHeaderDlg::OnOK() {
    DocHeaderRec& r = *m_pRec;
    if (const char* refusal = CheckDocHeader(r)) {
        Message(refusal);
        return;
    }
    // A date outside the year is refused by its field.
    if (!DateField()->CheckValue(true)) {
        return;
    }
    StrCopyBounded(r.datum_promjene, DateFieldText(*DateField()));
    // The copy is bounded by the field's size in bytes, since letters such as č take two bytes in
    // UTF-8.
    gui::CopyUtf8(r.broj_fakture, sizeof r.broj_fakture, ItemText(kDocument));
    EndDialog(1);
}
