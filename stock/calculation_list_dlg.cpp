/*
 * Runs the list of calculations on top of the shared document list: kCalcKind supplies the
 * database functions, number series and columns, and the class adds the register and the
 * printouts. A cost centre is accepted only if it has a default register, which is then written to
 * the global working register. A printout starts from the combo index, which selects a row in
 * kPrintEntries; that row decides whether a period is asked for and what goes into g_reportRequest
 * before it is sent.
 */
#include "stock/calculation_list_dlg.h"

#include <QApplication>
#include <QComboBox>

#include <cstdio>
#include <cstring>
#include <iterator>

#include "central/document_export.h"
#include "common/db_core.h"
#include "common/dates.h"
#include "common/month_log.h"
#include "common/number.h"
#include "common/operators.h"
#include "common/params.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "db/doc_copy.h"
#include "db/doc_header_lists.h"
#include "db/doc_header_save.h"
#include "db/doc_line_lists.h"
#include "db/doc_numbering.h"
#include "common/doc_numbers.h"
#include "masterdata/cost_centre_dialogs.h"
#include "masterdata/register_picker.h"
#include "platform/settings/settings_store.h"
#include "stock/calculation_header_dlg.h"
#include "stock/calculation_lines_dlg.h"
#include "stock/stock_list.h"
#include "ui/date_entry_dialog.h"
#include "ui/flat_button.h"
#include "ui/format_list_ctrl.h"
#include "ui/program_services.h"

namespace {

using gui::ColumnAlign;

// Ties a position in kCalcPrintEntries to the report it requests. With period set, the user's
// dates replace the document's date.
struct PrintEntry {
    int index;
    const char* reportCode;
    const char* printMode;
    const char* title;
    bool period;
};

constexpr const char kCalcTitle[] = "TRGOVINA KALKULACIJE";
constexpr const char kRecapTitle[] = "REKAPITULACIJA NABAVE";

// Positions 0, 4, 10, 16 and 18 are missing because they are headings or blanks and print nothing.
// Report codes do not follow the order of the texts: the 13% entry at 8 has code 18 and the 25%
// entry at 9 has code 13, so they cannot be worked out from the index.
constexpr PrintEntry kPrintEntries[] = {
    {1, "001", "A", kCalcTitle, false},   {2, "002", "A", kCalcTitle, false},   {3, "003", "", kCalcTitle, false},
    {5, "10", "A", kRecapTitle, true},    {6, "11", "A", kRecapTitle, true},    {7, "12", "A", kRecapTitle, true},
    {8, "18", "A", kRecapTitle, true},    {9, "13", "A", kRecapTitle, true},    {11, "14", "A", kRecapTitle, true},
    {12, "15", "A", kRecapTitle, true},   {13, "16", "A", kRecapTitle, true},   {14, "19", "A", kRecapTitle, true},
    {15, "17", "A", kRecapTitle, true},   {17, "5005", "A", "NIVELACIJA ULAZNOG DOKUMENTA", false},
};

// Searches by the stored index, because the gaps make positions differ: entry 5 is the fourth row
// of the table. Null means that the entry prints nothing.
const PrintEntry* EntryOf(int index) {
    for (const PrintEntry& e : kPrintEntries) {
        if (e.index == index) {
            return &e;
        }
    }
    return nullptr;
}

}  // namespace

// The position of a text is its combo index. Inserting or removing one shifts those after it, so
// the indexes in kPrintEntries and the size 19 here and in the header must change with it.
const char* const kCalcPrintEntries[19] = {
    "",
    "Ispis kalkulacije robe (A4) ",
    "Ispis zaduženja PKV i PKT (A4) ",
    "Ispis zaduženja PKV i PKT (POS)  ",
    "-- Dobavljač svi periodično",
    "  0% Rekapitulacija nabave (A4) ",
    "  5% Rekapitulacija nabave (A4) ",
    "10% Rekapitulacija nabave (A4) ",
    "13% Rekapitulacija nabave (A4) ",
    "25% Rekapitulacija nabave (A4) ",
    "-- Interni dokumenti  svi periodično",
    "  0% Rekapitulacija nabave (A4) ",
    "  5% Rekapitulacija nabave (A4) ",
    "10% Rekapitulacija nabave (A4) ",
    "13% Rekapitulacija nabave (A4) ",
    "25% Rekapitulacija nabave (A4) ",
    "-- ",
    "Nivelacija ulaza s prikazom RUC-a (A4)",
    " ",
};

bool CalcPrintNeedsPeriod(int index) {
    const PrintEntry* e = EntryOf(index);
    return e != nullptr && e->period;
}

bool CalcPrintEntryPrints(int index) { return EntryOf(index) != nullptr; }

// An entry that prints nothing returns before g_reportRequest is touched, so an earlier request
// stays intact.
bool FillCalcPrintRequest(int index, const DocHeaderRec& doc, int year, const std::string& caption, const char* from,
                          const char* to) {
    const PrintEntry* e = EntryOf(index);
    if (e == nullptr) {
        return false;
    }
    ReportRequest& r = g_reportRequest;
    FillCommonRequestLines(r, doc.sifra_mjesta_troska, caption, doc.promjenjivost != 0);
    // Only a provisional value for the recapitulations, which overwrite it below. Entry 7 ends
    // with report code 12 and the date in to, while entry 1 keeps the document's date.
    StrCopyBounded(r.dateTo, doc.datum_promjene);
    StrCopyBounded(r.key1, doc.broj_ulaza);
    StrCopyBounded(r.param[0], doc.naziv_partnera);
    StrCopyBounded(r.param[1], doc.broj_fakture);
    StrCopyBounded(r.param[2], doc.broj_dostavnice);
    StrCopyBounded(r.param[7], std::to_string(year));
    StrCopyBounded(r.reportCode, e->reportCode);
    StrCopyBounded(r.printMode, e->printMode);
    StrCopyBounded(r.title, e->title);
    if (e->period) {
        // A missing date becomes empty text, so no document date is left standing as the end of a
        // period.
        StrCopyBounded(r.dateFrom, from != nullptr ? from : "");
        StrCopyBounded(r.dateTo, to != nullptr ? to : "");
    }
    return true;
}

namespace {

// The invoice value is the sum of four stored amounts, whereas the last text is taken over already
// formatted. CCalcLinesDlg::Unbook writes it in that form.
std::vector<std::string> RowTexts(const DocHeaderRec& d) {
    return DocListRowTexts(
        d, {FormatFixed(d.vri_popusta + d.vri_potrosnje + d.vri_priznati_iznis + d.dec_jedan, 2, 12),
            d.maticni_id_podkupca});
}

constexpr StockColumn kColumns[] = {
    {"Naziv partnera", 200, ColumnAlign::Left}, {"Datum", 70, ColumnAlign::Left},
    {"Temeljnica", 90, ColumnAlign::Left},      {"Faktura", 110, ColumnAlign::Left},
    {"Dostavnica", 55, ColumnAlign::Left},      {"Knjiženje", 35, ColumnAlign::Left},
    {"Tip", 30, ColumnAlign::Left},             {"Fakturna vrijednost", 80, ColumnAlign::Left},
    {"Maloprodajna", 80, ColumnAlign::Left},    {"Operater", 110, ColumnAlign::Left},
    {"Vrijeme", 80, ColumnAlign::Left},         {"Šifra partnera", 120, ColumnAlign::Left},
    {"Šifra MT", 70, ColumnAlign::Left},        {"Dnevnik", 80, ColumnAlign::Left},
};

// Filled by position. The two triples run in the same order, so the list and scan functions at the
// same place belong together, and the partner series DRP comes before the internal DRI.
const DocListKind kCalcKind{
    {QDGetLstTemGlRob, QDGetLstDatGlRob, QDGetLstParGlRob},
    {QDScanLstTemGlRob, QDScanLstDatGlRob, QDScanLstParGlRob},
    "DRP",
    "DRI",
    QDbNextTemKalk,
    QDbInsTemKalk,
    QDbSavTemKalk,
    QdbGetLastKalkTem,
    QdbCheckKalkStavke,
    QdbDeleteKalkTem,
    QDbGetKalkStavke,
    QDbInsAllTemKalk,
    ExportKalkPrepare,
    "Kalkulacija %s je uspješno prenesena !",
    &SettingsFlags::bMeduSklTr,
    kColumns,
    RowTexts,
    {610, 612},
};

}  // namespace

CCalcListDlg::CCalcListDlg(QWidget* parent)
    : CDocListDlgBase({kTemplateId, "Ulaz trgovačke robe - kalkulacije", "Trade", 0x00FDE4D7, kPrintChoice, false,
                       "T", "6001", true},
                      kCalcKind, parent) {
    CreateButton(kRegisterButton, "Bl. dflt ", {10, 484, 80, 28});
    CreateEdit(kRegister, {95, 486, 80, 24});
    SetItemReadOnly(kRegister, true);
    // Headings and blanks are added too; leaving them out would break the match between combo
    // index and table.
    for (const char* entry : kCalcPrintEntries) {
        AddComboString(kPrintChoice, entry);
    }
    OnCommand(kRegisterButton, [this] { OnPickRegister(); });
    OnPrintChoiceClosed(*this, kPrintChoice, [this](int index) { OnPrintChoice(index); });
}

void CCalcListDlg::OnInitDialog() {
    CDocListDlgBase::OnInitDialog();
    // The base may already have ended the dialog, in which case neither the register nor the list
    // may be touched.
    if (IsEnded()) {
        return;
    }
    if (!TakeDefaultRegister()) {
        EndDialog(0);
        return;
    }
    // Comes last, so the list is read with the cost centre's register already in force.
    RefreshList();
}

// Also changes the working register for the whole program. The partner picker of the header dialog
// switches it for a while and then puts this value back. With no default register nothing is
// changed, and both callers end the dialog.
bool CCalcListDlg::TakeDefaultRegister() {
    if (TrimmedText(defaultRegister_).empty()) {
        Message("Ne postoji dflt blagajna definirana u MT-u ??");
        return false;
    }
    SetItemText(kRegister, defaultRegister_);
    StrCopyBounded(g_registrySettings.Blagajna, defaultRegister_);
    return true;
}

// The base goes first, so the register is looked at only once the new cost centre has been
// accepted. Any other answer from the base, or a missing register, ends the dialog.
int CCalcListDlg::TakeCostCentre(const char* code, const std::string& caption) {
    if (CYearListDlgBase::TakeCostCentre(code, caption) != kTaken || !TakeDefaultRegister()) {
        return kEndDialog;
    }
    return kTaken;
}

std::unique_ptr<CDocHeaderDlgBase> CCalcListDlg::NewHeaderDialog() {
    return std::make_unique<CCalcHeaderDlg>(this);
}

std::unique_ptr<CDocLinesDlgBase> CCalcListDlg::NewLinesDialog() {
    return std::make_unique<CCalcLinesDlg>(this);
}

// A cost centre without possible registers closes the whole list, while cancelling the picker
// keeps the current register.
void CCalcListDlg::OnPickRegister() {
    if (TrimmedText(possibleRegisters_).empty()) {
        Message("Ne postoje moguće blagajne definirane u MT-u ??");
        EndDialog(0);
        return;
    }
    CRegisterPickDlg picker(this);
    StrCopyBounded(picker.registerCode, defaultRegister_);
    StrCopyBounded(picker.firmCode, g_registrySettings.FirSifra);
    StrCopyBounded(picker.firmName, g_registrySettings.FirVlasnik);
    StrCopyBounded(picker.firmNote, g_registrySettings.FirVl2);
    StrCopyBounded(picker.allowedRegisters, possibleRegisters_);
    if (picker.DoModal() == 0) {
        return;
    }
    // The member, the global setting and the field must hold the same register, so change all
    // three together.
    StrCopyBounded(defaultRegister_, picker.registerCode);
    StrCopyBounded(g_registrySettings.Blagajna, defaultRegister_);
    SetItemText(kRegister, defaultRegister_);
}

void CCalcListDlg::OnPrintChoice(int index) {
    // Qt reports -1 when nothing is selected, and entry 0 is blank. The test also guards the array
    // access in the next statement.
    const bool entry = index > 0 && index < static_cast<int>(std::size(kCalcPrintEntries));
    const DocHeaderRec* node = PrintedDocument(index, entry && CalcPrintEntryPrints(index), entry ? kCalcPrintEntries[index] : "");
    if (node == nullptr) {
        return;
    }
    char from[32] = "";
    char to[32] = "";
    // The period is asked for only once there is a document to print, and cancelling it leaves
    // g_reportRequest as it was.
    if (CalcPrintNeedsPeriod(index) && !AskPeriod(from, to)) {
        return;
    }
    FillCalcPrintRequest(index, *node, Year(), CostCentreCaption(), from, to);
    SendReportRequest();
}
