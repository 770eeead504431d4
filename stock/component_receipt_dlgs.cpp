/*
 * Plugs component receipts into the shared document dialogs: the tables below supply the queries,
 * columns and row texts, and the three dialog classes override what differs. The list dialog
 * creates the header and lines dialogs, and the lines dialog creates the dialogs for one line and
 * for the totals. A component is chosen through CComponentListDlg, and its stored row then seeds
 * the receipt line. Printing goes from the combo index through kPrintEntries to the questions it
 * needs, then fills the shared g_reportRequest and sends it, so the request has to be complete
 * before SendReportRequest.
 */
#include "stock/component_receipt_dlgs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>

#include "central/document_export.h"
#include "common/db_core.h"
#include "common/doc_numbers.h"
#include "common/number.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "db/doc_copy.h"
#include "db/doc_header_lists.h"
#include "db/doc_header_save.h"
#include "db/doc_line_lists.h"
#include "db/doc_line_writers.h"
#include "db/doc_numbering.h"
#include "db/single_rows.h"
#include "masterdata/list_flow.h"
#include "masterdata/partner_dialogs.h"
#include "stock/auto_transfer.h"
#include "stock/comp_line_dlg.h"
#include "stock/comp_totals_dlg.h"
#include "stock/component_dlgs.h"
#include "ui/date_entry_dialog.h"
#include "ui/format_list_ctrl.h"
#include "ui/program_services.h"

namespace {

using gui::ColumnAlign;

// ---- header

constexpr const char kReceiptNumberHelp[] =
    "TEMELJNICE KOMPONENTI:\n   DOSTAVNICA PARTNER : DKPGG9999999\n   DOSTAVNICA INTERNO : DKIGG9999999\n";

// ---- lines

std::vector<std::string> LineTexts(const ItemRec& l) {
    // The texts stand in the order of kLineColumns, nineteen in both, so a column is added or
    // moved in the two places together. The value column counts the tare as well: quantity 10,
    // tare 0.5 and price 2 give (10 + 0.5) * 2 = 21. The fee column is pieces times unit fee, so
    // 12 pieces at 0.07 show 0.84.
    return {FormatInt(l.prioritet_popusta, 0, 4),
            l.sifra_robe,
            l.roba,
            l.jedinica_mjere,
            FormatFixed(l.kolicina, 3, 9),
            FormatFixed(l.tara, 3, 7),
            FormatFixed(l.kalo, 2, 6),
            FormatFixed(l.cijena_nabave, 5, 14),
            FormatFixed((l.kolicina + l.tara) * l.cijena_nabave, 5, 14),
            FormatFixed(l.rabat_ulaz_izlaz, 2, 6),
            FormatFixed(l.zav_trosak_dobavljaca, 2, 8),
            FormatFixed(l.posto_poreza, 2, 6),
            FormatFixed(l.cijena_dva, 5, 14),
            FormatFixed(l.nak_broj_komada * l.nak_jedinicna_cijena, 2, 12),
            l.sif_gr,
            l.sif_pod,
            l.sifra_operatera,
            l.sifra_mjesta_troska,
            FormatInt(l.dnevnik_knjizenja, 0, 8)};
}

// Positions match LineTexts one to one; a title without its text shifts the columns after it.
constexpr StockColumn kLineColumns[] = {
    // The row icon shares the first column: 20 pixels more than its text needs.
    {"   Red", 65, ColumnAlign::Left},
    {"   Šifra", 55, ColumnAlign::Left},
    {"Naziv", 140, ColumnAlign::Left},
    {"JM", 40, ColumnAlign::Right},
    {"Količina", 80, ColumnAlign::Right},
    {"Tara", 60, ColumnAlign::Right},
    {"Kalo", 50, ColumnAlign::Right},
    {"Cijena veleprodajna", 80, ColumnAlign::Right},
    {"Vrijednost veleprodajna", 80, ColumnAlign::Right},
    {"Rabat", 45, ColumnAlign::Right},
    {"ZT dobavljaća", 55, ColumnAlign::Right},
    {"PDV", 45, ColumnAlign::Right},
    {"Cijena s PDVm", 80, ColumnAlign::Right},
    {"Naknada", 80, ColumnAlign::Right},
    {"Grupa", 50, ColumnAlign::Right},
    {"PodGr", 50, ColumnAlign::Right},
    {"Id operatera", 80, ColumnAlign::Left},
    {"MT", 80, ColumnAlign::Left},
    {"Dnevnik", 80, ColumnAlign::Left},
};

// The entries are positional: read, insert, update, delete, reorder, then the looks.
// CDocLinesDlgBase calls insert and update with the same arguments, so swapping these two could
// compile and still write the wrong way.
const DocLinesKind kReceiptLines{
    QDbGetKompStavke,
    QDbSavKomStavke,
    QDbUpdateKomStav,
    QDbDelUlaStKomp,
    QDbUpdateOrder,
    kLineColumns,
    LineTexts,
    "Komponente stavke",
    0x004AB539,  // RGB(57, 181, 74)
    "background: rgb(240,255,240); color: rgb(50,50,50);",
    "Insert",
};

// ---- list

std::vector<std::string> ReceiptTexts(const DocHeaderRec& d) {
    // The document value, with two decimals, is the one figure handed to the shared row texts; the
    // other cells come from DocListRowTexts and have to keep the order of kReceiptColumns.
    return DocListRowTexts(d, {FormatFixed(d.vri_maloprodaje, 2, 12)});
}

constexpr StockColumn kReceiptColumns[] = {
    {"Naziv partnera", 200, ColumnAlign::Left},      {"Datum", 70, ColumnAlign::Left},
    {"Temeljnica", 90, ColumnAlign::Left},           {"Faktura", 110, ColumnAlign::Left},
    {"Dostavnica", 110, ColumnAlign::Left},          {"Knjiženje", 70, ColumnAlign::Left},
    {"Tip", 30, ColumnAlign::Left},                  {"Vrijednost fakturna", 100, ColumnAlign::Left},
    {"Operater", 150, ColumnAlign::Left},            {"Vrijeme", 80, ColumnAlign::Left},
    {"Šifra partnera", 120, ColumnAlign::Left},      {"Šifra MT", 70, ColumnAlign::Left},
    {"Dnevnik", 80, ColumnAlign::Left},
};

// Positional like kReceiptLines. For the inter-warehouse setting it stores a pointer to the member
// of SettingsFlags and not the flag's value, so this constant table does not freeze the setting as
// it was when the program started.
const DocListKind kReceiptKind{
    {QDGetListGlaKomp, QDGetLstDatGlKom, QDGetLstParGlKom},
    {QDScanLstTemGlKom, QDScanLstDatGlKom, QDScanLstParGlKom},
    "DKP",
    "DKI",
    QDbNextTemPrimk,
    QDbInsTemPrimk,
    QDbSavTemPrimk,
    QdbGetLastPrimTem,
    QdbCheckPrimStavke,
    QdbDeletePrimTem,
    QDbGetKompStavke,
    QDbInsAllTemPrimk,
    CompReceiptExportPrepare,
    "Primka %s je uspješno prenesena !",
    &SettingsFlags::bMeduSklad,
    kReceiptColumns,
    ReceiptTexts,
    {228, 185},
};

// Ties one position of the print combo to the codes its request carries and to what the user is
// asked first.
struct PrintEntry {
    int index;
    const char* programCode;
    const char* reportCode;
    const char* printMode;
    ReceiptPrintAsk ask;
};

// The index is the position in kCompReceiptPrintEntries: 9 is "Kartica ulaza pojedine komponente
// (A4)". Inserting a text there moves the later ones, and the numbers here have to move with them.
constexpr PrintEntry kPrintEntries[] = {
    {1, "001", "002", "A", ReceiptPrintAsk::kNothing},
    {2, "001", "001", "", ReceiptPrintAsk::kNothing},
    {4, "001", "101", "A", ReceiptPrintAsk::kPeriod},
    {5, "001", "102", "A", ReceiptPrintAsk::kPeriod},
    {6, "001", "103", "A", ReceiptPrintAsk::kPartnerThenPeriod},
    {7, "001", "104", "A", ReceiptPrintAsk::kPartnerThenPeriod},
    {9, "001", "110", "A", ReceiptPrintAsk::kComponentThenPeriod},
    {10, "001", "120", "A", ReceiptPrintAsk::kPeriodFromYearStart},
};

// Searches by number instead of indexing the table, because the numbers have gaps: entry 4 sits at
// table position 2. Gaps such as 0, 3 and 8, and numbers outside the combo, give nullptr.
const PrintEntry* EntryOf(int index) {
    const auto* e = std::find_if(std::begin(kPrintEntries), std::end(kPrintEntries),
                                 [index](const PrintEntry& p) { return p.index == index; });
    return e == std::end(kPrintEntries) ? nullptr : e;
}

}  // namespace

// ---- header

CComponentReceiptDlg::CComponentReceiptDlg(QWidget* parent)
    : CDocHeaderDlgBase({kTemplateId, "Primka", "Datum unosa:", kReceiptNumberHelp, false}, parent) {}

// ---- lines

CComponentReceiptLinesDlg::CComponentReceiptLinesDlg(QWidget* parent)
    : CDocLinesDlgBase(kTemplateId, kReceiptLines, parent) {}

// Called by the base dialog before a line is added, changed or deleted, since the header's sums no
// longer fit the lines after that. The four sums are zeroed in the header record on every call,
// but the database is touched only when promjenjivost was set, so a second edit in a row costs no
// further write.
void CComponentReceiptLinesDlg::Unbook() {
    DocHeaderRec& h = *m_pHeader;
    h.vri_por_osnove = h.vri_maloprodaje = h.vri_bez_poreza = h.vri_poreza = 0;
    if (h.promjenjivost == 0) {
        return;
    }
    // Cleared before the call, so the record handed to QDbSetChanged already carries the new
    // state.
    h.promjenjivost = 0;
    char errmsg[kErrMsgSize] = "";
    if (QDbSetChanged(&g_dbConnection, &h, errmsg) == 0) {
        Message(errmsg);
    }
}

// Fills the line from a component chosen in the register, which opens filtered by presetCode. The
// result is built in a separate record and copied over at the end, so a cancelled choice or a
// failed read returns false with the caller's line unchanged.
bool CComponentReceiptLinesDlg::PickLine(ItemRec& line, const char* presetCode, bool editing) {
    CComponentListDlg picker(this);
    picker.m_bPicker = 1;
    picker.m_sStartFilter = presetCode;
    picker.m_sMtCode = m_szMt;
    picker.m_sMtCaption = m_sMtCaption;
    picker.DoModal();
    // Leaving the picker without a choice keeps its initial -1, which ends here before a row is
    // read.
    if (picker.m_nSelectedId < 1) {
        return false;
    }
    // The component's row holds the values of its last receipt line: a new line starts from them.
    auto fresh = std::make_unique<ItemRec>();
    char errmsg[kErrMsgSize] = "";
    if (QDbGeIzKompId(&g_dbConnection, fresh.get(), picker.m_nSelectedId, errmsg) == 0) {
        Message(errmsg);
        return false;
    }
    // When the same component is confirmed during an edit, the amounts and prices entered on the
    // line win over those of the register. With 12 pieces at 3.50 on the line, both stay; choosing
    // another component drops them and takes that component's values.
    if (editing && std::strcmp(line.sifra_robe, fresh->sifra_robe) == 0) {
        fresh->prodajna = line.prodajna;
        fresh->kolicina = line.kolicina;
        fresh->tara = line.tara;
        fresh->cijena_nabave = line.cijena_nabave;
        fresh->cijena_dva = line.cijena_dva;
        fresh->marza = line.marza;
        fresh->zav_trosak_dobavljaca = line.zav_trosak_dobavljaca;
        fresh->zav_trosak_kupca = line.zav_trosak_kupca;
        fresh->rabat_ulaz_izlaz = line.rabat_ulaz_izlaz;
        fresh->nak_jedinicna_cijena = line.nak_jedinicna_cijena;
        fresh->nak_broj_komada = line.nak_broj_komada;
    }
    // The row read above carries the component's own id, which must not reach the line tables: an
    // edit keeps the id of the line it updates, and a new line starts at 0.
    fresh->id = editing ? line.id : 0;
    line = *fresh;
    return true;
}

std::unique_ptr<CReceiptLineDlgBase> CComponentReceiptLinesDlg::NewLineDialog() {
    return std::make_unique<CComponentReceiptLineDlg>(this);
}

std::unique_ptr<CDocTotalsDlgBase> CComponentReceiptLinesDlg::NewTotalsDialog() {
    return std::make_unique<CComponentReceiptTotalsDlg>(this);
}

// The formats have four places, filled with receipt number, component code, operator name and
// operator id. The last argument therefore stays false: true would put the cost centre in front of
// the code and shift the rest by one place.
void CComponentReceiptLinesDlg::LogLine(LineEvent event, const ItemRec& line) {
    switch (event) {
    case LineEvent::kCreated:
        LogWith("Nova stavka komponente (Temelnjica=%s)  :%s:%s (%s)", line, false);
        break;
    case LineEvent::kChanged:
        LogWith("Izmjena stavke komponente (Temeljnica=%s)  :%s:%s (%s)", line, false);
        break;
    case LineEvent::kInserted:
        LogWith("Upper - nova stavka komponente (Temelnjica=%s)  :%s:%s (%s)", line, false);
        break;
    case LineEvent::kDeleted:
        LogWith("Delete stavke komponente (Temeljnica=%s)  :%s:%s (%s)", line, false);
        break;
    }
}

// ---- list

const char* const kCompReceiptPrintEntries[11] = {
    "",
    "Ispis primke komponenti (A4) ",
    "Ispis primke komponenti (POS)  ",
    "--",
    "Popis primki periodično (A4)",
    "Popis internih primki periodično (A4)",
    "Popis primki periodično dobavljać (A4)",
    "Popis int. primki periodično dobavljać (A4)",
    "--",
    "Kartica ulaza pojedine komponente (A4)",
    "Ulaz komponenti (A4)",
};

bool CompReceiptPrintEntryPrints(int index) { return EntryOf(index) != nullptr; }

// An entry that prints nothing also gives kNothing, the same as entries 1 and 2, so
// CompReceiptPrintEntryPrints has to be asked to tell them apart.
ReceiptPrintAsk CompReceiptPrintAskOf(int index) {
    const PrintEntry* e = EntryOf(index);
    return e == nullptr ? ReceiptPrintAsk::kNothing : e->ask;
}

// The entry is looked up before anything is written, so a false result leaves g_reportRequest as
// it was.
bool FillCompReceiptPrintRequest(int index, const DocHeaderRec& doc, int year, const std::string& caption) {
    const PrintEntry* e = EntryOf(index);
    if (e == nullptr) {
        return false;
    }
    ReportRequest& r = g_reportRequest;
    FillCommonRequestLines(r, doc.sifra_mjesta_troska, caption, doc.promjenjivost != 0);
    StrCopyBounded(r.programCode, e->programCode);
    StrCopyBounded(r.reportCode, e->reportCode);
    StrCopyBounded(r.printMode, e->printMode);
    // The receipt's own date serves entries 1 and 2; for the others OnPrintChoice overwrites it
    // with the end of the period.
    StrCopyBounded(r.dateTo, doc.datum_promjene);
    StrCopyBounded(r.key1, doc.broj_ulaza);
    StrCopyBounded(r.title, "PRIMKA KOMPONENTI");
    StrCopyBounded(r.param[0], doc.naziv_partnera);
    StrCopyBounded(r.param[1], doc.broj_fakture);
    StrCopyBounded(r.param[2], doc.broj_dostavnice);
    StrCopyBounded(r.param[7], std::to_string(year));
    return true;
}

CComponentReceiptListDlg::CComponentReceiptListDlg(QWidget* parent)
    : CDocListDlgBase({kTemplateId, "Ulaz primki - po nabavnoj cijeni", "Gastro", 0x00DCFADC, kPrintChoice, false, "",
                       "2001", false},
                      kReceiptKind, parent) {
    List().setStyleSheet("QTreeWidget { background: rgb(240,255,240); color: black; }");
    CreateButton(kAutoBooking, "Knjiženje ZE Auto ", {440, 430, 170, 36});
    // The empty text and the separators are added too, which keeps the combo index equal to the
    // array index.
    for (const char* entry : kCompReceiptPrintEntries) {
        AddComboString(kPrintChoice, entry);
    }
    OnCommand(kAutoBooking, [this] { OnBookZeAuto(); });
    OnPrintChoiceClosed(*this, kPrintChoice, [this](int index) { OnPrintChoice(index); });
}

void CComponentReceiptListDlg::OnInitDialog() {
    CDocListDlgBase::OnInitDialog();
    // The base initialisation can already end the dialog; loading the list and showing the button
    // would then be pointless.
    if (IsEnded()) {
        return;
    }
    RefreshList();
    ShowItem(kAutoBooking, g_settingsFlags.bKnjAutoZe != 0);
}

int CComponentReceiptListDlg::TakeCostCentre(const char* code, const std::string& caption) {
    SetCostCentre(code, caption);
    RefreshList();
    return kTaken;
}

std::unique_ptr<CDocHeaderDlgBase> CComponentReceiptListDlg::NewHeaderDialog() {
    return std::make_unique<CComponentReceiptDlg>(this);
}

std::unique_ptr<CDocLinesDlgBase> CComponentReceiptListDlg::NewLinesDialog() {
    return std::make_unique<CComponentReceiptLinesDlg>(this);
}

// Asks whatever the entry needs, then fills and sends the request. Each cancelled question returns
// before g_reportRequest is filled, so giving up halfway sends nothing.
void CComponentReceiptListDlg::OnPrintChoice(int index) {
    // Guards the array access below: index 0, a negative index or one past the end passes an empty
    // text and counts as not printing.
    const bool entry = index > 0 && index < static_cast<int>(std::size(kCompReceiptPrintEntries));
    const DocHeaderRec* node = PrintedDocument(index, entry && CompReceiptPrintEntryPrints(index), entry ? kCompReceiptPrintEntries[index] : "");
    if (node == nullptr) {
        return;
    }
    const ReceiptPrintAsk ask = CompReceiptPrintAskOf(index);
    std::string line11;
    std::string line19;
    std::string line20;
    if (ask == ReceiptPrintAsk::kPartnerThenPeriod) {
        // SelectedPartner is shared with the partner picker, so an earlier choice is wiped before
        // it opens.
        std::memset(&SelectedPartner, 0, sizeof SelectedPartner);
        if (RunPicker<CPartnerListDlg>(this, g_registrySettings.FirVlasnik) != gui::IDOK) {
            return;
        }
        line11 = SelectedPartner.naziv_partnera;
        line19 = SelectedPartner.sifra_partnera;
    }
    if (ask == ReceiptPrintAsk::kComponentThenPeriod) {
        CComponentListDlg picker(this);
        picker.m_bPicker = 1;
        picker.m_sMtCode = CostCentre();
        picker.m_sMtCaption = CostCentreCaption();
        picker.DoModal();
        if (picker.m_nSelectedId < 1) {
            return;
        }
        auto component = std::make_unique<ItemRec>();
        char errmsg[kErrMsgSize] = "";
        if (QDbGeIzKompId(&g_dbConnection, component.get(), picker.m_nSelectedId, errmsg) == 0) {
            Message(errmsg);
            return;
        }
        // The component code travels in the same slot as the partner code above. An entry has a
        // single ask value, so the two cannot meet.
        line19 = component->sifra_robe;
        line20 = component->roba;
    }
    char from[32] = "";
    char to[32] = "";
    if (ask != ReceiptPrintAsk::kNothing) {
        char yearStart[16] = "";
        // These two kinds propose the first day of the list's year, for example "01.01.2031" for
        // 2031. For the other kinds the text stays empty.
        if (ask == ReceiptPrintAsk::kComponentThenPeriod || ask == ReceiptPrintAsk::kPeriodFromYearStart) {
            std::snprintf(yearStart, sizeof yearStart, "01.01.%04d", Year());
        }
        if (!AskPeriodOfYear(*this, Year(), from, to, yearStart)) {
            return;
        }
    }
    // Has to run before the lines below, because it writes dateTo and param[0] from the receipt
    // and would overwrite the chosen period and partner.
    FillCompReceiptPrintRequest(index, *node, Year(), CostCentreCaption());
    ReportRequest& r = g_reportRequest;
    if (ask != ReceiptPrintAsk::kNothing) {
        StrCopyBounded(r.dateFrom, from);
        StrCopyBounded(r.dateTo, to);
    }
    // Without a picked partner, param[0] keeps the partner name of the receipt itself.
    if (!line11.empty()) {
        StrCopyBounded(r.param[0], line11);
    }
    // Written even when empty, so that a code or name from an earlier request does not stay in the
    // shared record.
    StrCopyBounded(r.param[8], line19);
    StrCopyBounded(r.param[9], line20);
    SendReportRequest();
}

// The automatic booking works beside the list's own rows, so the list is refreshed afterwards,
// whatever the booking's outcome.
void CComponentReceiptListDlg::OnBookZeAuto() {
    BookZeAuto(*this, Year());
    RefreshList();
}
