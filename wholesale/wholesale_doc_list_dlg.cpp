#include "wholesale/wholesale_doc_list_dlg.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QThread>
#include <QTreeWidgetItem>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "central/document_export.h"
#include "common/db_core.h"
#include "common/launchers.h"
#include "common/month_log.h"
#include "common/number.h"
#include "common/operators.h"
#include "common/registry_settings.h"
#include "common/report_request.h"
#include "common/text.h"
#include "db/business_units.h"
#include "db/doc_lines.h"
#include "db/header_reads.h"
#include "masterdata/partner_dialogs.h"
#include "masterdata/register_picker.h"
#include "platform/gui/list_control.h"
#include "platform/settings/settings_store.h"
#include "ui/bgr_colour.h"
#include "ui/date_entry_dialog.h"
#include "ui/dialog_look.h"
#include "ui/edit_classes.h"
#include "ui/icon_resources.h"
#include "ui/list_dialog_helpers.h"
#include "wholesale/wholesale_docs.h"
#include "wholesale/wholesale_header_dlg.h"
#include "wholesale/wholesale_lines_dlg.h"

namespace {

constexpr const char kSection[] = "Fakture";
constexpr Colour kBackground = Rgb(215, 228, 253);

// Calls back when the user enters or leaves a field within the dialog (not when a message box or
// another window takes or gives back the focus).
class FocusWatch : public QObject {
public:
    FocusWatch(QWidget* field, std::function<void()> onEnter, std::function<void()> onLeave)
        : QObject(field), onEnter_(std::move(onEnter)), onLeave_(std::move(onLeave)) {
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                const auto& call = event->type() == QEvent::FocusIn ? onEnter_ : onLeave_;
                if (call) {
                    call();
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> onEnter_, onLeave_;
};

std::vector<std::string> RowTexts(const DocHeaderRec& h, bool refreshed) {
    return {
        std::string(h.broj_ulaza) + "  " + h.sifra_mjesta_troska,
        h.datum_promjene,
        h.sifra_blagajne,
        h.naziv_partnera,
        h.broj_fakture,
        refreshed ? h.sifra_vrste_dokumenta : h.vezni_dokument,
        h.tip_racuna,
        FormatFixed(h.vri_popusta + h.vri_potrosnje + h.vri_priznati_iznis + h.dec_jedan, 2, 12),
        h.maticni_id_podkupca,
        h.text_dva,
        h.opis_operatera,
        h.vrijeme,
        h.sifra_partnera,
        FormatFixed(h.vri_nabave, 2, 16),
        h.text_jedan,
    };
}

void ColourRow(QTreeWidgetItem* item, int columns, const QColor& colour) {
    for (int c = 0; c < columns; ++c) {
        item->setForeground(c, colour);
    }
}

}  // namespace

CWholesaleDocListDlg::CWholesaleDocListDlg(QWidget* parent) : gui::Dialog(kTemplateId, parent) {
    SetTitle("Veleprodaja izlazne fakturev / ponude");
    resize(790, 560);
    // The list comes first, so that opening the dialog does not put the focus into a search field.
    list_ = CreateListControl(kList, {10, 100, 770, 392});
    CreateStatic(kNumberLabel, "Temeljnica", {10, 6, 130, 20});
    CreateEdit(kNumber, {10, 28, 130, 24});
    CreateStatic(kDateLabel, "Datum", {150, 6, 100, 20});
    AttachControl(kDate, NewWholesaleDateEdit(), {150, 28, 100, 24});
    CreateStatic(kPartnerLabel, "Partner", {260, 6, 200, 20});
    CreateEdit(kPartner, {260, 28, 200, 24});
    CreateButton(kRefill, "?", {466, 27, 30, 26});
    AddLabel(this, "Faktura / Ponuda", {506, 6, 180, 20});
    CreateComboBox(kKind, {506, 27, 180, 26});
    for (const char* text : {"Faktura / Otpremnica", "Izdatnica interna", "Pounuda"}) {
        AddComboString(kKind, text);
    }
    AddLabel(this, "Godina", {696, 6, 80, 20});
    AttachControl(kYear, new CIntegerEdit(-4), {696, 28, 84, 24});
    AddLabel(this, "Ispis fakture / ponude", {10, 64, 150, 22});
    CreateComboBox(kPrint, {160, 62, 336, 26});
    for (const WholesalePrintEntry& e : WholesalePrintEntries()) {
        AddComboString(kPrint, e.text);
    }
    CreateButton(kMkdButton, "MKD", {506, 62, 60, 28});
    CreateStatic(kMkdText, "", {572, 66, 208, 22});
    CreateButton(kLines, "Stavke", {10, 502, 110, 48});
    CreateButton(kNew, "Nova", {126, 502, 110, 48});
    CreateButton(kChange, "Izmjena", {242, 502, 110, 48});
    CreateButton(kTransfer, "Prijenos dokumenta", {358, 502, 150, 48});
    CreateButton(kKeyboard, "Keyboard", {514, 502, 110, 48});
    CreateButton(gui::IDCANCEL, "EXIT", {670, 502, 110, 48});
    CreateButton(gui::IDOK, "Ok", {630, 6, 10, 10});
    ShowItem(gui::IDOK, false);
    EnableItem(gui::IDOK, false);

    OnCommand(kRefill, &CWholesaleDocListDlg::Refill);
    OnCommand(kMkdButton, &CWholesaleDocListDlg::OnMkd);
    OnCommand(kTransfer, &CWholesaleDocListDlg::OnTransfer);
    OnCommand(kLines, &CWholesaleDocListDlg::OnLines);
    OnCommand(kNew, &CWholesaleDocListDlg::OnNew);
    OnCommand(kChange, &CWholesaleDocListDlg::OnChange);
    OnCommand(kKeyboard, [] { StartOnScreenKeyboard(); });
    connect(list_, &gui::ListControl::RowDoubleClicked, this, [this](int) { OnLines(); });
    connect(ItemAs<QComboBox>(kKind), QOverload<int>::of(&QComboBox::activated), this,
            [this](int index) { OnKind(index); });
    connect(ItemAs<QComboBox>(kPrint), QOverload<int>::of(&QComboBox::activated), this,
            [this](int index) { OnPrint(index); });
    const int searchFields[] = {kNumber, kDate, kPartner};
    for (int mode = 0; mode < 3; ++mode) {
        new FocusWatch(Item(searchFields[mode]), [this, mode] { OnSearchFocus(mode); }, nullptr);
    }
    new FocusWatch(Item(kYear), nullptr, [this] { OnYearLeft(); });
}

void CWholesaleDocListDlg::OnInitDialog() {
    gui::Dialog::OnInitDialog();
    prefix_.clear();
    RefreshServerDateTime();
    ApplyDialogColours(*this, kBackground, 0x000000);
    list_->setRootIsDecorated(false);
    list_->setStyleSheet("QTreeWidget { background: rgb(230,255,230); color: rgb(50,50,50); }");
    list_->SetImageList({LoadIconResource(228), LoadIconResource(185), LoadIconResource(209)},
                        RowIconSize(g_registrySettings.Height));
    using A = gui::ColumnAlign;
    const struct {
        const char* title;
        int width;
        A align;
    } columns[] = {
        {"Temeljnica", 125, A::Left},       {"Datum", 70, A::Left},
        {"MKD", 45, A::Left},               {"Izlaz (kupac)", 170, A::Left},
        {"Dokument", 80, A::Left},          {"Knjiženje", 55, A::Left},
        {"Tip računa", 30, A::Left},        {"Fakturna vrijednost", 80, A::Left},
        {"Maloprodajna", 80, A::Left},      {"Vri.naloga (bez/sa) PDV-om", 230, A::Centre},
        {"Operater", 110, A::Left},         {"Vrijeme", 80, A::Left},
        {"Šifra partnera", 120, A::Left},   {"Nabavna vrijednost", 200, A::Left},
        {"Opis", 500, A::Left},
    };
    int c = 0;
    for (const auto& col : columns) {
        list_->InsertColumn(c++, col.title, col.width, col.align);
    }

    SettingsStore& settings = ProgramSettings();
    year_ = ClampWholesaleYear(settings.GetInt(kSection, "iGodina", g_serverDateTime.year));
    SetItemText(kYear, std::to_string(year_));
    kind_ = settings.GetInt(kSection, "iFaktWhat", 0);
    SetComboSel(kKind, kind_);
    prefix_ = settings.GetString(kSection, "szWorkTem", WholesalePrefix(0, g_serverDateTime.year));
    while (!prefix_.empty() && prefix_.back() == ' ') {
        prefix_.pop_back();
    }
    mode_ = settings.GetInt(kSection, "iScan", 0);
    SetDateRange();
    LimitText(kNumber, 12);
    LimitText(kPartner, 40);
    mkd_ = settings.GetString(kSection, "m_sMkd", "1");

    char reg[11] = "";
    char caption[kRegisterOpisSize] = "";
    char errmsg[kErrMsgSize] = "";
    const int found = QDbGetMkdForPs(&g_dbConnection, mkd_.c_str(), g_registrySettings.FirSifra, reg, caption, errmsg);
    if (found == 0 || found == 3) {
        Message(errmsg);
        EndDialog(0);
        return;
    }
    mkd_ = reg;
    mkdCaption_ = caption;
    if (StrIsSpaces(mkd_.c_str()) != 0) {
        Message("Ne postoji dflt blagajna definirana u MT-u ??");
        EndDialog(0);
        return;
    }
    Refill();
    ShowMkd();
    ShowItem(kTransfer, StrIsSpaces(g_registrySettings.SendServer) == 0);
    FocusItem(kList);
}

void CWholesaleDocListDlg::SetDateRange() {
    dynamic_cast<CDateEdit*>(Item(kDate))
        ->SetRange(DateTimeValue::Make(year_, 1, 1), DateTimeValue::Make(year_, 12, 31));
}

void CWholesaleDocListDlg::ShowMkd() { SetItemText(kMkdText, mkd_ + " - " + mkdCaption_); }

void CWholesaleDocListDlg::Refill() {
    ListClear(docs_.get());
    const std::string number = ItemText(kNumber);
    const std::string partner = ItemText(kPartner);
    const std::string date = WholesaleDateText(dynamic_cast<CDateEdit*>(Item(kDate)));
    EnableItem(kNumberLabel, mode_ == 0);
    EnableItem(kDateLabel, mode_ == 1);
    EnableItem(kPartnerLabel, mode_ == 2);
    const WholesaleReader reader = ChooseWholesaleReader(mode_, number, date, partner);
    char errmsg[kErrMsgSize] = "";
    if (ReadWholesaleDocs(&g_dbConnection, docs_.get(), reader, prefix_, year_, number, date, partner, mkd_.c_str(),
                          errmsg) == 0) {
        Message(errmsg);
    }
    Fill();
}

void CWholesaleDocListDlg::Fill() {
    list_->DeleteAllItems();
    std::vector<gui::ListControl::Row> rows;
    int select = 0;
    int index = 0;
    for (auto* h = ListFirstAs<DocHeaderRec>(docs_.get()); h != nullptr; h = ListNextAs(h), ++index) {
        // A row's colour goes in with the row: no per-cell colour records for a long list.
        const WholesaleRowMark mark = WholesaleRowMarkOf(*h);
        rows.push_back({RowTexts(*h, false), mark.image, reinterpret_cast<std::intptr_t>(h),
                        mark.coloured ? QColorFromBgr(mark.colour) : QColor()});
        if (!selectNumber_.empty() && selectNumber_ == h->broj_ulaza) {
            select = index;
        }
    }
    list_->AppendRows(std::move(rows));
    if (list_->ItemCount() > 0) {
        list_->EnsureVisible(select);
        list_->SelectRow(select);
    }
    selectNumber_.clear();
}

void CWholesaleDocListDlg::RefreshRow(int row) {
    auto* h = reinterpret_cast<DocHeaderRec*>(list_->ItemData(row));
    if (h == nullptr) {
        return;
    }
    const std::vector<std::string> texts = RowTexts(*h, true);
    for (int c = 0; c < static_cast<int>(texts.size()); ++c) {
        list_->SetItemText(row, c, texts[c]);
    }
    const WholesaleRowMark mark = WholesaleRowMarkOf(*h);
    list_->SetItemImage(row, mark.image);
    ColourRow(list_->topLevelItem(row), list_->ColumnCount(),
              mark.coloured ? QColorFromBgr(mark.colour) : QColor(Qt::black));
}

DocHeaderRec* CWholesaleDocListDlg::SelectedNode(int* row) const {
    const int at = list_->SelectedRow();
    if (row != nullptr) {
        *row = at;
    }
    return at < 0 ? nullptr : reinterpret_cast<DocHeaderRec*>(list_->ItemData(at));
}

void CWholesaleDocListDlg::OnSearchFocus(int mode) {
    mode_ = mode;
    ProgramSettings().SetInt(kSection, "iScan", mode_);
    Refill();
}

void CWholesaleDocListDlg::OnYearLeft() {
    year_ = ClampWholesaleYear(LeadingInt(ItemText(kYear).c_str()));
    SetItemText(kYear, std::to_string(year_));
    SettingsStore& settings = ProgramSettings();
    settings.SetInt(kSection, "iGodina", year_);
    prefix_ = WholesalePrefixForYear(prefix_, year_);
    settings.SetString(kSection, "szWorkTem", prefix_);
    SetDateRange();
    Refill();
}

void CWholesaleDocListDlg::OnKind(int index) {
    kind_ = index;
    prefix_ = WholesalePrefix(kind_, year_);
    SettingsStore& settings = ProgramSettings();
    settings.SetString(kSection, "szWorkTem", prefix_);
    settings.SetInt(kSection, "iFaktWhat", kind_);
    Refill();
    FocusItem(kNumber);
}

void CWholesaleDocListDlg::OnMkd() {
    CRegisterPickDlg picker(this);
    StrCopyBounded(picker.firmCode, g_registrySettings.FirSifra);
    StrCopyBounded(picker.firmName, g_registrySettings.FirVlasnik);
    StrCopyBounded(picker.firmNote, g_registrySettings.FirVl2);
    if (picker.DoModal() != gui::IDOK) {
        return;
    }
    mkd_ = picker.registerCode;
    mkdCaption_ = picker.registerName;
    StrCopyBounded(g_registrySettings.Blagajna, mkd_);
    ShowMkd();
    ProgramSettings().SetString(kSection, "m_sMkd", mkd_);
    Refill();
}

int CWholesaleDocListDlg::RunHeader(CWholesaleHeaderDlg& dlg) { return dlg.DoModal(); }
int CWholesaleDocListDlg::RunLines(CWholesaleLinesDlg& dlg) { return dlg.DoModal(); }

void CWholesaleDocListDlg::EditHeader(bool newDocument) {
    int row = -1;
    DocHeaderRec* node = SelectedNode(&row);
    if (!newDocument && node == nullptr) {
        Message("Nije selektirana stavka ??");
        return;
    }
    DocHeaderRec fresh{};
    DocHeaderRec* header = &fresh;
    bool readOnly = false;
    if (newDocument) {
        StrCopyBounded(fresh.sifra_blagajne, mkd_);
        fresh.promjenjivost = 1;
    } else {
        readOnly = WholesaleReadOnly(*node);
        // A document that may only be looked at is shown from a copy: nothing of it is kept.
        if (readOnly) {
            fresh = *node;
        } else {
            header = node;
        }
    }
    msg_ = WholesaleMsgRec{};
    CWholesaleHeaderDlg dlg(this);
    dlg.m_pHeader = header;
    dlg.m_pMsg = &msg_;
    dlg.m_bNew = newDocument;
    dlg.m_bReadOnly = readOnly;
    dlg.m_iYear = year_;
    dlg.m_iKind = kind_;
    dlg.m_mkd = mkd_;
    dlg.m_mkdCaption = mkdCaption_;
    dlg.m_bInternal = kind_ == 1;
    if (RunHeader(dlg) != gui::IDOK || readOnly) {
        return;
    }
    char errmsg[kErrMsgSize] = "";
    if (newDocument) {
        if (StoreNewWholesaleDocument(&g_dbConnection, header, prefix_.c_str(), mkd_.c_str(), dlg.m_bOffer,
                                      errmsg) == 0) {
            Message(errmsg);
            return;
        }
        selectNumber_ = header->broj_ulaza;
        Refill();
        MonthLog(StrPrintf("Ulaz komponente nova temeljnica: %s, Operater: %s (%s)", header->broj_ulaza,
                        g_currentOperator.ime, g_currentOperator.id_radnika)
                     .c_str());
    } else {
        if (SaveChangedWholesaleDocument(&g_dbConnection, header, errmsg) == 0) {
            Message(errmsg);
            return;
        }
        RefreshRow(row);
        MonthLog(StrPrintf("Ulaz komponente izmjena temeljnice: %s, Operater: %s (%s)", header->broj_ulaza,
                        g_currentOperator.ime, g_currentOperator.id_radnika)
                     .c_str());
    }
    StrCopyBounded(msg_.broj_ulaza, header->broj_ulaza);
    if (QDbSaveVelMsg(&g_dbConnection, &msg_, errmsg) == 0) {
        Message(errmsg);
    }
    if (!newDocument && dlg.m_bOffer && QDbUpdatePonuda(&g_dbConnection, header, errmsg) == 0) {
        Message(errmsg);
    }
}

void CWholesaleDocListDlg::OnLines() {
    int row = -1;
    DocHeaderRec* node = SelectedNode(&row);
    if (node == nullptr) {
        Message("Nije selektirana stavka ??");
        return;
    }
    if (kind_ == 2 && node->text_dva[0] == 'I') {
        Message(StrPrintf("Ponuda je proknjižena sa fakturom\n%s", node->text_dva));
        return;
    }
    CWholesaleLinesDlg dlg(this);
    dlg.m_pHeader = node;
    dlg.m_bReadOnly = WholesaleReadOnly(*node);
    dlg.m_mkd = mkd_;
    dlg.m_mkdCaption = mkdCaption_;
    RunLines(dlg);
    RefreshRow(row);
}

void CWholesaleDocListDlg::RequestReport() {
    std::string message;
    WriteReportRequest(&message);
}

void CWholesaleDocListDlg::WaitForReport() { QThread::msleep(1000); }

void CWholesaleDocListDlg::OnPrint(int index) {
    if (index <= 0) {
        return;
    }
    int row = -1;
    DocHeaderRec* node = SelectedNode(&row);
    if (node == nullptr) {
        Message("Nije selektirana stavka ??");
        return;
    }
    const auto entries = WholesalePrintEntries();
    if (index >= static_cast<int>(entries.size())) {
        return;
    }
    const WholesalePrintEntry& entry = entries[index];
    if (const auto refusal = WholesalePrintRefusal(index, node->broj_ulaza)) {
        if (!refusal->empty()) {
            Message(*refusal);
        }
    } else {
        RefreshServerDateTime();
        ReportRequest& r = g_reportRequest;
        FillWholesalePrintRequest(r, entry, *node, year_, g_currentOperator.ime, g_currentOperator.id_radnika,
                                  g_serverDateTime.dateText, g_registrySettings.FirSifra,
                                  g_registrySettings.FirVlasnik, g_registrySettings.FirVl2);
        if (entry.ask == PrintAsk::PartnerPeriod) {
            SelectedPartner = SelectedPartnerRec{};
            if (RunPicker<CPartnerListDlg>(this, g_registrySettings.FirVlasnik) != gui::IDOK) {
                return;
            }
            SetWholesalePrintPartner(r, SelectedPartner.sifra_partnera, SelectedPartner.naziv_partnera);
        }
        if (entry.ask != PrintAsk::Nothing) {
            CDateDlg period(this);
            period.range = 1;
            period.year = year_;
            if (period.DoModal() != gui::IDOK) {
                return;
            }
            StrCopyBounded(r.dateFrom, period.dateFrom);
            StrCopyBounded(r.dateTo, period.dateTo);
        }
        FinishWholesalePrintRequest(r, entry);
        RequestReport();
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    WaitForReport();
    QApplication::restoreOverrideCursor();
    char mark[kLevellingMarkSize] = "";
    char errmsg[kErrMsgSize] = "";
    if (QDbGetOznakNiv(&g_dbConnection, node->broj_ulaza, node->sifra_blagajne, mark, errmsg) == 0) {
        Message(errmsg);
    }
    list_->SetItemText(row, kColNumber, std::string(node->broj_ulaza) + "  " + mark);
}

int CWholesaleDocListDlg::Export(const char* reg, const char* number, char* errmsg) {
    return ExportFaktPrepare(this, reg, number, errmsg);
}

void CWholesaleDocListDlg::OnTransfer() {
    DocHeaderRec* node = SelectedNode();
    if (node == nullptr || StrIsSpaces(node->broj_ulaza) != 0) {
        return;
    }
    if (!AskYesNo(StrPrintf("Da li želite prijenos dokumenta %s ?", node->broj_ulaza), gui::Icon::Stop, false)) {
        return;
    }
    char errmsg[kErrMsgSize] = "";
    if (Export(node->sifra_blagajne, node->broj_ulaza, errmsg) == 1) {
        Message(StrPrintf("Kalkulacija %s je uspješno prenesena !", node->broj_ulaza));
    } else if (errmsg[0] != '\0') {
        Message(errmsg);
    }
}
