#include "stock/prod_order_lines_dlg.h"

#include <QTreeWidgetItem>

#include <cstdio>
#include <memory>

#include "common/dates.h"
#include "common/db_core.h"
#include "common/launchers.h"
#include "common/month_log.h"
#include "common/number.h"
#include "common/operators.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "db/doc_line_lists.h"
#include "db/doc_line_writers.h"
#include "db/doc_lines.h"
#include "db/single_rows.h"
#include "masterdata/list_flow.h"
#include "masterdata/price_list_dialogs.h"
#include "platform/gui/accelerators.h"
#include "platform/gui/list_control.h"
#include "platform/settings/settings_store.h"
#include "stock/prod_order_line_dlg.h"
#include "stock/stock_list.h"
#include "stock/prod_order_totals_dlg.h"
#include "stock/prod_orders.h"
#include "ui/icon_resources.h"
#include "ui/list_dialog_helpers.h"
#include "ui/program_services.h"

namespace {

using gui::ColumnAlign;

constexpr int kColumns = 18;

std::string Log(const char* format, auto... args) {
    char buf[512];
    std::snprintf(buf, sizeof buf, format, args...);
    return buf;
}

}  // namespace

CProdOrderLinesDlg::CProdOrderLinesDlg(QWidget* parent) : gui::Dialog(kTemplate, parent) {
    lines_ = ListCreate();
    SetTitle("Nalog proizvodnja (gastro) stavke ");
    SetBackgroundColour(0x00228B22);  // RGB(34,139,34)
    setStyleSheet("QLabel { color: white; }");
    AddLabel(this, "Partner:", {10, 8, 60, 22});
    CreateStatic(kPartner, "", {70, 8, 250, 22});
    AddLabel(this, "Temeljnica:", {330, 8, 80, 22});
    CreateStatic(kNumber, "", {410, 8, 130, 22});
    AddLabel(this, "Datum:", {550, 8, 50, 22});
    CreateStatic(kDate, "", {600, 8, 100, 22});
    list_ = CreateListControl(kList, {10, 36, 780, 430});
    list_->setStyleSheet("QTreeWidget { background: rgb(193,255,193); color: rgb(50,50,50); }");
    const struct {
        const char* title;
        int width;
        ColumnAlign align;
    } columns[kColumns] = {
        {"   Mjesto troška", 70, ColumnAlign::Left}, {"   Šifra", 55, ColumnAlign::Left},
        {"Roba", 140, ColumnAlign::Left},           {"Količina", 75, ColumnAlign::Right},
        {"JM", 40, ColumnAlign::Left},              {"VPC", 95, ColumnAlign::Right},
        {"Rabat", 60, ColumnAlign::Right},          {"Osnovica", 95, ColumnAlign::Right},
        {"MPC", 95, ColumnAlign::Right},            {"PDV[%]", 60, ColumnAlign::Right},
        {"PP[%]", 60, ColumnAlign::Right},          {"Temeljnica", 100, ColumnAlign::Left},
        {"Naknada komada", 80, ColumnAlign::Centre}, {"Jedinična cijena naknade", 80, ColumnAlign::Centre},
        {"Šifra partnera", 120, ColumnAlign::Centre}, {"Nabavna", 120, ColumnAlign::Centre},
        {"Marža[%]", 120, ColumnAlign::Centre},     {"Opis", 240, ColumnAlign::Centre},
    };
    for (int i = 0; i < kColumns; ++i) {
        list_->InsertColumn(i, columns[i].title, columns[i].width, columns[i].align);
    }
    list_->SetImageList({LoadIconResource(239), LoadIconResource(240)},
                        RowIconSize(ProgramSettings().GetInt("Params", "Height", 0)));
    AddLineFlatButtons(*this);
    CreateButton(kTotals, "Suma dokumenta", {300, 480, 160, 36});
    CreateButton(kUnbook, "Rasknjiži dokument", {470, 480, 160, 36});
    CreateStatic(kMkd, "", {10, 530, 500, 22});

    OnCommand(kNew, [this] { EditLine(true); });
    OnCommand(kChange, [this] { EditLine(false); });
    OnCommand(kDelete, [this] { OnDeleteLine(); });
    OnCommand(kKeyboard, [] { StartOnScreenKeyboard(); });
    OnCommand(kTotals, [this] { OnTotals(); });
    OnCommand(kUnbook, [this] { OnUnbook(); });
    OnCommand(gui::kAccKeypadPlus, [this] { EditLine(true); });
    OnCommand(gui::kAccF8, [this] { OnTotals(); });
    OnCommand(gui::kAccDown, [this] { MoveListSelection(*list_, 1); });
    OnCommand(gui::kAccUp, [this] { MoveListSelection(*list_, -1); });
    OnCommand(gui::kAccEnter, [this] { EndDialog(0); });
    OnCommand(gui::kAccEscape, [this] { EndDialog(0); });
    OnCommand(gui::IDOK, [this] { EndDialog(0); });
    OnCommand(gui::IDCANCEL, [this] { EndDialog(0); });
    connect(list_, &gui::ListControl::RowDoubleClicked, this, [this](int) { EditLine(false); });
    UseAcceleratorTable();
}

CProdOrderLinesDlg::~CProdOrderLinesDlg() { ListDestroy(&lines_); }

bool CProdOrderLinesDlg::Editable() const { return !m_bBooked && IsManualOrder(m_pHeader->broj_ulaza); }

void CProdOrderLinesDlg::OnInitDialog() {
    gui::Dialog::OnInitDialog();
    const bool manual = IsManualOrder(m_pHeader->broj_ulaza);
    list_->headerItem()->setText(5, manual ? "VPC" : "VPC (prosječna)");
    list_->headerItem()->setText(8, manual ? "MPC" : "MPC (prosječna)");
    LoadLines();
    FocusItem(kList);
    if (list_->ItemCount() > 0) {
        list_->EnsureVisible(list_->ItemCount() - 1);
        list_->SelectRow(list_->ItemCount() - 1);
    }
    SetItemText(kPartner, m_pHeader->naziv_partnera);
    SetItemText(kNumber, m_pHeader->broj_ulaza);
    SetItemText(kDate, m_pHeader->datum_promjene);
    EnableItem(kUnbook, m_bBooked);
    EnableItem(kTotals, !m_bBooked);
    for (int id : {kNew, kChange, kDelete}) {
        if (manual) {
            EnableItem(id, !m_bBooked);
        } else {
            ShowItem(id, false);
        }
    }
    SetItemText(kMkd, "MKD: " + m_mkd + " - " + m_mkdCaption);
    StrCopyBounded(g_registrySettings.Blagajna, m_mkd);
}

int CProdOrderLinesDlg::LoadLines() {
    ListClear(lines_);
    list_->DeleteAllItems();
    char errmsg[kErrMsgSize] = "";
    const auto read = IsDayClosingOrder(m_pHeader->broj_ulaza) ? QDbGetNalogStavke : QDbGetRucniNalStav;
    if (read(&g_dbConnection, lines_, m_pHeader->broj_ulaza, m_pHeader->sifra_blagajne, errmsg) == 0) {
        ListClear(lines_);
        Message(errmsg);
        return 0;
    }
    FillLines();
    return 1;
}

void CProdOrderLinesDlg::FillLines() {
    int row = 0;
    for (auto* l = ListFirstAs<ItemRec>(lines_); l != nullptr; l = ListNextAs(l), ++row) {
        SellingRowRecompute(*l);
        list_->InsertItem(row, l->sifra_mjesta_troska, 0);
        ShowRow(row, *l);
        list_->SetItemData(row, reinterpret_cast<std::intptr_t>(l));
    }
}

void CProdOrderLinesDlg::ShowRow(int row, const ItemRec& l) {
    const std::string texts[kColumns] = {
        l.sifra_mjesta_troska, l.sifra_robe, l.roba, FormatFixed(l.kolicina, 3, 9), l.jedinica_mjere,
        FormatFixed(l.cijena_pr, 2, 12), FormatFixed(l.rabat_ulaz_izlaz, 2, 0),
        FormatFixed(l.porezna_osnovica, 2, 0), FormatFixed(l.prodajna, 2, 0), FormatFixed(l.posto_poreza, 2, 6),
        FormatFixed(l.posto_potrosnje, 2, 6), l.broj_ulaza, FormatInt(l.nak_broj_komada, 0, 4),
        FormatFixed(l.nak_jedinicna_cijena, 2, 0), l.sifra_partnera, FormatFixed(l.cijena_dva, 5, 16),
        FormatFixed(l.marza, 5, 0), l.opis_popusta,
    };
    for (int c = 0; c < kColumns; ++c) {
        list_->SetItemText(row, c, texts[c]);
    }
}

void CProdOrderLinesDlg::EditLine(bool newLine) {
    if (!Editable()) {
        return;
    }
    int row = -1;
    if (!newLine && (row = SelectedRowOrWarn(*list_)) < 0) {
        return;
    }
    auto line = std::make_unique<ItemRec>();
    ItemRec* node = nullptr;
    if (!newLine) {
        node = reinterpret_cast<ItemRec*>(list_->ItemData(row));
        if (node == nullptr) {
            return;
        }
        *line = *node;
    }
    const int32_t keptId = line->id;
    const std::string keptCode = line->sifra_robe;
    StrCopyBounded(line->sifra_blagajne, m_mkd);

    CProductPriceListDlg picker(this);
    picker.m_bPickMode = 1;
    picker.m_nResultId = -1;
    picker.m_bHideRegister = 1;
    StrCopyBounded(picker.m_szInitSearch, newLine ? std::string() : keptCode.substr(0, 10));
    picker.DoModal();
    if (picker.m_nResultId < 1) {
        return;
    }
    ItemRec article{};
    char errmsg[kErrMsgSize] = "";
    if (QDbGeIzCjenId(&g_dbConnection, &article, picker.m_nResultId, errmsg) == 0) {
        Message(errmsg);
        return;
    }
    if (newLine) {
        *line = article;
    } else if (keptCode != article.sifra_robe) {
        *line = article;
        line->id = keptId;
    }
    StrCopyBounded(line->sifra_blagajne, m_mkd);
    StrCopyBounded(line->broj_ulaza, m_pHeader->broj_ulaza);
    StrCopyBounded(line->datum_promjene, m_pHeader->datum_promjene);
    StrCopyBounded(line->sifra_partnera, m_pHeader->sifra_partnera);
    StrCopyBounded(line->knjizio, g_currentOperator.ime);
    StrCopyBounded(line->sifra_operatera, g_currentOperator.id_radnika);

    CProdOrderLineDlg dlg(this);
    dlg.m_bNew = newLine;
    dlg.m_pLine = line.get();
    dlg.m_pHeader = m_pHeader;
    dlg.m_mkd = m_mkd;
    dlg.m_mkdCaption = m_mkdCaption;
    if (dlg.DoModal() != gui::IDOK) {
        return;
    }
    StrCopyBounded(line->sifra_blagajne, m_mkd);
    SellingVpcFromBase(*line);
    line->dnevnik_knjizenja = DateToInt(m_pHeader->datum_promjene);

    if (!newLine) {
        if (QDbUpdateKalkStav(&g_dbConnection, line.get(), errmsg) == 0) {
            Message(errmsg);
            return;
        }
        *node = *line;
        ShowRow(row, *node);
        MonthLog(Log("Izmjena stavke naloga (Temeljnica=%s)  :%s:%s (%s)", m_pHeader->broj_ulaza, line->sifra_robe,
                     g_currentOperator.ime, g_currentOperator.id_radnika)
                     .c_str());
        return;
    }
    if (QDbInsKalkStavke(&g_dbConnection, line.get(), errmsg) == 0) {
        Message(errmsg);
        return;
    }
    auto* added = static_cast<ItemRec*>(ListAppendCopy(lines_, line.get(), sizeof(ItemRec)));
    const int at = list_->ItemCount();
    list_->InsertItem(at, added->sifra_mjesta_troska, added->aktivna < 0 ? 1 : 0);
    ShowRow(at, *added);
    list_->SetItemData(at, reinterpret_cast<std::intptr_t>(added));
    list_->EnsureVisible(at);
    list_->SelectRow(at);
    MonthLog(Log("Nova stavka naloga (Temelnjica=%s)  :%s:%s (%s)", m_pHeader->broj_ulaza, line->sifra_robe,
                 g_currentOperator.ime, g_currentOperator.id_radnika)
                 .c_str());
}

void CProdOrderLinesDlg::OnDeleteLine() {
    if (!Editable()) {
        return;
    }
    const int row = SelectedRowOrWarn(*list_);
    if (row < 0) {
        return;
    }
    const auto* l = reinterpret_cast<const ItemRec*>(list_->ItemData(row));
    if (l == nullptr || !AskYesNo(Log("Dali želite obrisati: %s  %s", l->sifra_robe, l->roba), gui::Icon::Stop, false)) {
        return;
    }
    char errmsg[kErrMsgSize] = "";
    if (QDbDelUlaStKalk(&g_dbConnection, l->id, errmsg) == 0) {
        Message(errmsg);
        return;
    }
    MonthLog(Log("Delete stavke komponente (Temeljnica=%s MT=%s)  :%s:%s (%s)", l->broj_ulaza, l->sifra_mjesta_troska,
                 l->sifra_robe, g_currentOperator.ime, g_currentOperator.id_radnika)
                 .c_str());
    LoadLines();
}

void CProdOrderLinesDlg::OnTotals() {
    if (m_bBooked) {
        return;
    }
    CProdOrderTotalsDlg dlg(this);
    dlg.m_pLines = lines_;
    dlg.m_pHeader = m_pHeader;
    if (dlg.DoModal() == gui::IDOK) {
        EndDialog(gui::IDOK);
    }
}

void CProdOrderLinesDlg::OnUnbook() {
    if (!m_bBooked || Program().CheckRights("VMOIEC", "Rasknjižavanje naloga") != 1) {
        return;
    }
    char errmsg[kErrMsgSize] = "";
    const int ok = ProdOrderUnbook(&g_dbConnection, m_pHeader, errmsg);
    if (ok == 0) {
        Message(errmsg);
    }
    MonthLog(Log("Nalog rasknjižavanje: TEM=%s, MKD=%s, ok=%d, OPERATER: %s - %s", m_pHeader->broj_ulaza,
                 m_pHeader->sifra_blagajne, ok, g_currentOperator.id_radnika, g_currentOperator.ime)
                 .c_str());
    EndDialog(gui::IDOK);
}
