#include "stock/calculation_list_dlg.h"

#include <QApplication>
#include <QComboBox>

#include <cstdio>
#include <cstring>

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

constexpr int kColumns = 14;

std::string Text(const char* format, auto... args) {
    char buf[512];
    std::snprintf(buf, sizeof buf, format, args...);
    return buf;
}

struct PrintEntry {
    int index;
    const char* reportCode;
    const char* printMode;
    const char* title;
    bool period;
};

constexpr const char kCalcTitle[] = "TRGOVINA KALKULACIJE";
constexpr const char kRecapTitle[] = "REKAPITULACIJA NABAVE";

constexpr PrintEntry kPrintEntries[] = {
    {1, "001", "A", kCalcTitle, false},   {2, "002", "A", kCalcTitle, false},   {3, "003", "", kCalcTitle, false},
    {5, "10", "A", kRecapTitle, true},    {6, "11", "A", kRecapTitle, true},    {7, "12", "A", kRecapTitle, true},
    {8, "18", "A", kRecapTitle, true},    {9, "13", "A", kRecapTitle, true},    {11, "14", "A", kRecapTitle, true},
    {12, "15", "A", kRecapTitle, true},   {13, "16", "A", kRecapTitle, true},   {14, "19", "A", kRecapTitle, true},
    {15, "17", "A", kRecapTitle, true},   {17, "5005", "A", "NIVELACIJA ULAZNOG DOKUMENTA", false},
};

const PrintEntry* EntryOf(int index) {
    for (const PrintEntry& e : kPrintEntries) {
        if (e.index == index) {
            return &e;
        }
    }
    return nullptr;
}

// The header values a transfer mirrors with the opposite sign.
void NegateValues(DocHeaderRec& h) {
    for (double* v : {&h.vri_nabave, &h.vri_rabata, &h.vri_ztd, &h.vri_ztk, &h.vri_marze, &h.vri_por_osnove,
                      &h.vri_maloprodaje, &h.vri_bez_poreza, &h.vri_rabata_izlaz, &h.vri_poreza, &h.vri_potrosnje,
                      &h.vri_trosarine, &h.vri_popusta, &h.vri_priznati_iznis}) {
        *v = -*v;
    }
}

}  // namespace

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

bool FillCalcPrintRequest(int index, const DocHeaderRec& doc, int year, const std::string& caption, const char* from,
                          const char* to) {
    const PrintEntry* e = EntryOf(index);
    if (e == nullptr) {
        return false;
    }
    ReportRequest& r = g_reportRequest;
    FillCommonRequestLines(r, doc.sifra_mjesta_troska, caption, doc.promjenjivost != 0);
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
        StrCopyBounded(r.dateFrom, from != nullptr ? from : "");
        StrCopyBounded(r.dateTo, to != nullptr ? to : "");
    }
    return true;
}

CCalcListDlg::CCalcListDlg(QWidget* parent)
    : CYearListDlgBase({kTemplateId, "Ulaz trgovačke robe - kalkulacije", "Trade", 0x00FDE4D7, kPrintChoice, false},
                       parent) {
    docs_ = ListCreate();
    transferLines_ = ListCreate();
    const struct {
        const char* title;
        int width;
    } columns[kColumns] = {
        {"Naziv partnera", 200}, {"Datum", 70},       {"Temeljnica", 90}, {"Faktura", 110},
        {"Dostavnica", 55},      {"Knjiženje", 35},   {"Tip", 30},        {"Fakturna vrijednost", 80},
        {"Maloprodajna", 80},    {"Operater", 110},   {"Vrijeme", 80},    {"Šifra partnera", 120},
        {"Šifra MT", 70},        {"Dnevnik", 80},
    };
    for (int c = 0; c < kColumns; ++c) {
        List().InsertColumn(c, columns[c].title, columns[c].width, ColumnAlign::Left);
    }
    List().SetRowImages({610, 612}, ProgramSettings().GetInt("Params", "Height", 0));

    CreateButton(kNew, "Nova", {10, 430, 80, 36});
    CreateButton(kEdit, "Izmjena", {95, 430, 80, 36});
    CreateButton(kLines, "Stavke", {180, 430, 80, 36});
    auto* del = new CFlatButton;
    SetUpDialogButton(*del, 199, 200);
    AttachControl(kDelete, del, {270, 430, 60, 40});
    auto* transfer = new CFlatButton;
    SetUpDialogButton(*transfer, 676, 332);
    AttachControl(kTransferButton, transfer, {335, 430, 60, 40});
    CreateButton(kCentralButton, "Prijenos dokumenta", {620, 430, 170, 36});
    CreateButton(kRegisterButton, "Bl. dflt ", {10, 484, 80, 28});
    CreateEdit(kRegister, {95, 486, 80, 24});
    SetItemReadOnly(kRegister, true);
    for (const char* entry : kCalcPrintEntries) {
        AddComboString(kPrintChoice, entry);
    }

    OnCommand(kNew, [this] { OnNew(); });
    OnCommand(kEdit, [this] { OnEdit(); });
    OnCommand(kLines, [this] { OnOpenLines(); });
    OnCommand(kDelete, [this] { OnDelete(); });
    OnCommand(kTransferButton, [this] { TransferToCostCentre(); });
    OnCommand(kCentralButton, [this] { OnTransfer(); });
    OnCommand(kRegisterButton, [this] { OnPickRegister(); });
    connect(&List(), &gui::ListControl::RowDoubleClicked, this, [this](int) { OnEdit(); });
    OnPrintChoiceClosed(*this, kPrintChoice, [this](int index) { OnPrintChoice(index); });
}

CCalcListDlg::~CCalcListDlg() {
    ListDestroy(&docs_);
    ListDestroy(&transferLines_);
}

void CCalcListDlg::OnInitDialog() {
    CYearListDlgBase::OnInitDialog();
    if (IsEnded()) {
        return;
    }
    if (!TakeDefaultRegister()) {
        EndDialog(0);
        return;
    }
    RefreshList();
    ShowItem(kCentralButton, !TrimmedText(g_registrySettings.SendServer).empty());
    ShowItem(kTransferButton, g_settingsFlags.bMeduSklTr != 0);
}

bool CCalcListDlg::TakeDefaultRegister() {
    if (TrimmedText(defaultRegister_).empty()) {
        Message("Ne postoji dflt blagajna definirana u MT-u ??");
        return false;
    }
    SetItemText(kRegister, defaultRegister_);
    StrCopyBounded(g_registrySettings.Blagajna, defaultRegister_);
    return true;
}

int CCalcListDlg::TakeCostCentre(const char* code, const std::string& caption) {
    if (CYearListDlgBase::TakeCostCentre(code, caption) != kTaken || !TakeDefaultRegister()) {
        return kEndDialog;
    }
    return kTaken;
}

int CCalcListDlg::ReadRows(int mode, const std::string& number, const std::string& dateText,
                           const std::string& name, char* errmsg) {
    ListClear(docs_);
    const int year = Year();
    switch (mode) {
    case kByNumber:
        return TrimmedText(number).empty()
                   ? QDGetLstTemGlRob(&g_dbConnection, docs_, year, CostCentre(), errmsg)
                   : QDScanLstTemGlRob(&g_dbConnection, docs_, year, number.c_str(), CostCentre(), errmsg);
    case kByDate:
        return dateText.starts_with("-")
                   ? QDGetLstDatGlRob(&g_dbConnection, docs_, year, CostCentre(), errmsg)
                   : QDScanLstDatGlRob(&g_dbConnection, docs_, year, dateText.c_str(), CostCentre(), errmsg);
    case kByName:
        return TrimmedText(name).empty()
                   ? QDGetLstParGlRob(&g_dbConnection, docs_, year, CostCentre(), errmsg)
                   : QDScanLstParGlRob(&g_dbConnection, docs_, year, name.c_str(), CostCentre(), errmsg);
    default:
        StrCopyBounded(errmsg, kErrMsgSize, "Not supported");
        return 0;
    }
}

namespace {

std::vector<std::string> RowTexts(const DocHeaderRec& d) {
    return {d.naziv_partnera,
            d.datum_promjene,
            d.broj_ulaza,
            d.broj_fakture,
            d.broj_dostavnice,
            d.vezni_dokument,
            d.tip_racuna,
            FormatFixed(d.vri_popusta + d.vri_potrosnje + d.vri_priznati_iznis + d.dec_jedan, 2, 12),
            d.maticni_id_podkupca,
            d.opis_operatera,
            d.vrijeme,
            d.sifra_partnera,
            d.sifra_mjesta_troska,
            FormatInt(d.dnevnik, 0, 8)};
}

}  // namespace

void CCalcListDlg::FillList() {
    CFormatListCtrl& list = List();
    list.setUpdatesEnabled(false);
    list.DeleteAllItems();
    std::vector<gui::ListControl::Row> rows;
    rows.reserve(static_cast<size_t>(ListCount(docs_)));
    int selected = 0;
    int row = 0;
    for (auto* d = ListFirstAs<DocHeaderRec>(docs_); d != nullptr; d = ListNextAs(d), ++row) {
        rows.push_back({RowTexts(*d), 0, reinterpret_cast<std::intptr_t>(d), AppendedRowColour(d->promjenjivost == 0)});
        if (remembered_[0] != '\0' && std::strcmp(d->broj_ulaza, remembered_) == 0) {
            selected = row;
        }
    }
    list.AppendRows(std::move(rows));
    list.setUpdatesEnabled(true);
    if (list.ItemCount() > 0) {
        list.EnsureVisible(selected);
        list.SelectRow(selected);
    }
    remembered_[0] = '\0';
}

void CCalcListDlg::ShowRowTexts(int row, const DocHeaderRec& rec) {
    const std::vector<std::string> texts = RowTexts(rec);
    for (int c = 0; c < kColumns; ++c) {
        List().SetItemText(row, c, texts[static_cast<size_t>(c)]);
    }
}

void CCalcListDlg::UpdateRow(int row, const DocHeaderRec& rec) {
    ShowRowTexts(row, rec);
    List().SetItemTextColour(row, rec.promjenjivost != 0 ? 0 : kOpenRowColour, true);
    List().SetItemStyle(row, kOpenRowStyle, true);
}

DocHeaderRec* CCalcListDlg::SelectedDocument() {
    const int row = List().SelectedRow();
    return row < 0 ? nullptr : reinterpret_cast<DocHeaderRec*>(List().ItemData(row));
}

void CCalcListDlg::EditDocument() {
    UpdateData(true);
    const int row = List().SelectedRow();
    DocHeaderRec* node = SelectedDocument();
    if (m_bNewDoc == 0 && node == nullptr) {
        Message(gui::kNoRowSelected);
        return;
    }
    // The header dialog edits a copy: the list keeps what is stored until the save succeeded.
    auto rec = std::make_unique<DocHeaderRec>();
    if (m_bNewDoc != 0) {
        StrCopyBounded(rec->sifra_mjesta_troska, CostCentre());
    } else {
        *rec = *node;
    }
    CCalcHeaderDlg dlg(this);
    dlg.m_bNew = m_bNewDoc;
    dlg.m_pRec = rec.get();
    dlg.m_nYear = Year();
    StrCopyBounded(dlg.m_szMt, CostCentre());
    dlg.m_sMtCaption = CostCentreCaption();
    if (dlg.DoModal() == 0) {
        return;
    }
    char errmsg[kErrMsgSize] = "";
    char prefix[8];
    MakeDocPrefix(Year(), rec->tip_racuna[0] == 'I' ? "DRI" : "DRP", prefix);
    if (StoreEditedHeader(rec.get(), m_bNewDoc != 0, prefix, CostCentre(), QDbNextTemKalk, QDbInsTemKalk,
                          QDbSavTemKalk, errmsg) == 0) {
        Message(errmsg);
        return;
    }
    if (m_bNewDoc != 0) {
        StrCopyBounded(remembered_, rec->broj_ulaza);
        RefreshList();
        return;
    }
    *node = *rec;
    UpdateRow(row, *node);
}

void CCalcListDlg::OnOpenLines() {
    const int row = List().SelectedRow();
    DocHeaderRec* node = SelectedDocument();
    if (node == nullptr) {
        Message(gui::kNoRowSelected);
        return;
    }
    CCalcLinesDlg dlg(this);
    dlg.m_pHeader = node;
    dlg.m_nYear = Year();
    StrCopyBounded(dlg.m_szMt, CostCentre());
    dlg.m_sMtCaption = CostCentreCaption();
    dlg.DoModal();
    UpdateRow(row, *node);
    FocusItem(kList);
}

void CCalcListDlg::OnDelete() {
    const DocHeaderRec* node = SelectedDocument();
    if (node == nullptr) {
        Message(gui::kNoRowSelected);
        return;
    }
    if (!AskYesNo(Text("Dali želite obrisati temeljnicu: %s", node->broj_ulaza), gui::Icon::Question, false)) {
        return;
    }
    char errmsg[kErrMsgSize] = "";
    char last[20];
    StrCopyBounded(last, node->broj_ulaza);
    if (QdbGetLastKalkTem(&g_dbConnection, last, node->sifra_mjesta_troska, errmsg) == 0) {
        Message(errmsg);
        return;
    }
    if (std::strcmp(last, node->broj_ulaza) != 0) {
        Message("Error - nije odabrana zadnja temeljnica ??");
        return;
    }
    if (QdbCheckKalkStavke(&g_dbConnection, node->broj_ulaza, node->sifra_mjesta_troska, errmsg) == 0 ||
        QdbDeleteKalkTem(&g_dbConnection, node->broj_ulaza, node->sifra_mjesta_troska, errmsg) == 0) {
        Message(errmsg);
        return;
    }
    RefreshList();
}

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
    StrCopyBounded(defaultRegister_, picker.registerCode);
    StrCopyBounded(g_registrySettings.Blagajna, defaultRegister_);
    SetItemText(kRegister, defaultRegister_);
}

void CCalcListDlg::OnTransfer() {
    const DocHeaderRec* node = SelectedDocument();
    if (node == nullptr || TrimmedText(node->broj_ulaza).empty()) {
        return;
    }
    if (!AskYesNo(Text("Da li želite prijenos dokumenta %s ?", node->broj_ulaza), gui::Icon::Question, false)) {
        return;
    }
    char errmsg[kErrMsgSize] = "";
    if (ExportKalkPrepare(this, CostCentre(), node->broj_ulaza, errmsg) == 1) {
        Message(Text("Kalkulacija %s je uspješno prenesena !", node->broj_ulaza));
    } else if (errmsg[0] != '\0') {
        Message(errmsg);
    }
}

void CCalcListDlg::TransferToCostCentre() {
    const DocHeaderRec* node = SelectedDocument();
    if (node == nullptr) {
        Message(gui::kNoRowSelected);
        return;
    }
    if (node->vezni_dokument[0] == 'M') {
        Message("Za ovaj dokument je međuskladišnica već napravljena !");
        return;
    }
    if (std::strcmp(node->tip_racuna, kInvoiceTypeInternal) != 0) {
        Message("Prijenos dokumenta  vrijedi samo za (INT) interne dokumente !");
        return;
    }
    if (node->promjenjivost == 0) {
        Message("Prijenos dokumenta vrijedi samo za dovršene interne dokumente !");
        return;
    }
    if (!AskYesNo(Text("Dali želite napraviti prijenos temeljnice: %s", node->broj_ulaza), gui::Icon::Question,
                  false)) {
        return;
    }
    CCostCentreDlg picker(this);
    picker.m_bManage = 0;
    picker.m_bTrade = 1;
    StrCopyBounded(picker.m_szMtSif, CostCentre());
    if (picker.DoModal() == 0) {
        return;
    }
    if (std::strcmp(picker.m_szMtSif, CostCentre()) == 0) {
        Message("Prijenos dokumenta ne može biti napravljen na isto mjesto troška ?");
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    char errmsg[kErrMsgSize] = "";
    ListClear(transferLines_);
    int ok = QDbGetKalkStavke(&g_dbConnection, transferLines_, node->broj_ulaza, CostCentre(), errmsg);
    if (ok == 0 || ListCount(transferLines_) == 0) {
        QApplication::restoreOverrideCursor();
        Message(ok == 0 ? errmsg : "Ne postoje stavke komponenti ?");
        return;
    }
    DocHeaderRec source = *node;
    auto target = std::make_unique<DocHeaderRec>(*node);
    StrCopyBounded(target->sifra_mjesta_troska, picker.m_szMtSif);
    NegateValues(*target);
    for (auto* l = ListFirstAs<ItemRec>(transferLines_); l != nullptr; l = ListNextAs(l)) {
        l->kolicina = -l->kolicina;
        StrCopyBounded(l->sifra_objekta, l->sifra_mjesta_troska);
        StrCopyBounded(l->sifra_mjesta_troska, picker.m_szMtSif);
    }
    char prefix[8];
    MakeDocPrefix(Year(), "DRI", prefix);
    ok = InsertWithNextNumber(
        &g_dbConnection, target.get(), prefix, picker.m_szMtSif, QDbNextTemKalk,
        [this, &source](DbConnection* conn, DocHeaderRec* h, char* e) {
            if (std::strlen(h->broj_ulaza) != kDocNumberLength) {
                StrCopyBounded(e, kErrMsgSize, "Error kreiranje temeljnice dokumenta ?");
                return 0;
            }
            for (auto* l = ListFirstAs<ItemRec>(transferLines_); l != nullptr; l = ListNextAs(l)) {
                StrCopyBounded(l->broj_ulaza, h->broj_ulaza);
            }
            DocHeaderRec marked = source;
            MarkTransfer(&marked, h);
            return QDbInsAllTemKalk(conn, h, transferLines_, source.broj_ulaza, source.sifra_mjesta_troska,
                                    marked.broj_fakture, e);
        },
        errmsg);
    QApplication::restoreOverrideCursor();
    if (ok == 0) {
        Message(errmsg);
    }
    RefreshList();
}

void CCalcListDlg::OnPrintChoice(int index) {
    if (index <= 0) {
        return;
    }
    const DocHeaderRec* node = SelectedDocument();
    if (node == nullptr) {
        Message(gui::kNoRowSelected);
        return;
    }
    if (!CalcPrintEntryPrints(index)) {
        return;
    }
    if (Program().CheckRights("VMOIEC", kCalcPrintEntries[index]) != 1) {
        return;
    }
    RefreshServerDateTime();
    char from[32] = "";
    char to[32] = "";
    if (CalcPrintNeedsPeriod(index) && !AskPeriod(from, to)) {
        return;
    }
    FillCalcPrintRequest(index, *node, Year(), CostCentreCaption(), from, to);
    SendReportRequest();
}
