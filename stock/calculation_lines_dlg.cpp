#include "stock/calculation_lines_dlg.h"

#include <QAbstractButton>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "common/db_core.h"
#include "common/launchers.h"
#include "common/month_log.h"
#include "common/number.h"
#include "common/operators.h"
#include "common/text.h"
#include "common/transaction_steps.h"
#include "db/doc_header_save.h"
#include "db/doc_line_lists.h"
#include "db/doc_line_writers.h"
#include "db/last_receipts.h"
#include "db/single_rows.h"
#include "masterdata/price_list_dialogs.h"
#include "platform/gui/accelerators.h"
#include "platform/settings/settings_store.h"
#include "common/registry_settings.h"
#include "stock/calc_line_dlg.h"
#include "stock/calc_totals_dlg.h"
#include "stock/stock_list.h"
#include "ui/flat_button.h"
#include "ui/format_list_ctrl.h"

namespace {

using gui::ColumnAlign;

constexpr int kColumns = 17;
constexpr int kRowsShownBelow = 11;

std::vector<std::string> RowTexts(const ItemRec& l) {
    return {FormatInt(l.prioritet_popusta, 0, 4),
            l.sifra_robe,
            l.roba,
            l.jedinica_mjere,
            FormatFixed(l.kolicina, 3, 9),
            FormatFixed(l.cijena_nabave, 5, 14),
            FormatFixed(l.rabat_ulaz_izlaz, 2, 6),
            FormatFixed(l.zav_trosak_dobavljaca, 2, 8),
            FormatFixed(l.marza, 2, 6),
            FormatFixed(l.posto_poreza, 2, 6),
            FormatFixed(l.nak_broj_komada * l.nak_jedinicna_cijena, 2, 12),
            FormatFixed(l.prodajna, 2, 6),
            l.sif_gr,
            l.sif_pod,
            l.sifra_operatera,
            l.sifra_mjesta_troska,
            FormatInt(l.dnevnik_knjizenja, 0, 8)};
}

int RowImage(const ItemRec& l) { return l.aktivna == 0 ? 1 : 0; }

}  // namespace

CCalcLinesDlg::CCalcLinesDlg(QWidget* parent) : gui::Dialog(kTemplateId, parent) {
    lines_ = ListCreate();
    SetTitle("Kalkulacije stavke");
    SetBackgroundColour(0x00C86432);  // RGB(50, 100, 200)
    setStyleSheet("QLabel { color: white; }");
    CreateStatic(kPartner, "", {10, 8, 300, 22});
    CreateStatic(kNumber, "", {320, 8, 150, 22});
    CreateStatic(kDate, "", {480, 8, 100, 22});
    CreateStatic(kCaption, "", {590, 8, 200, 22});
    list_ = new CFormatListCtrl;
    AttachControl(kList, list_, {10, 36, 780, 430});
    list_->setRootIsDecorated(false);
    list_->setStyleSheet("QTreeWidget { background: rgb(255,255,220); color: rgb(50,50,50); }");
    const struct {
        const char* title;
        int width;
        ColumnAlign align;
    } columns[kColumns] = {
        // The row icon shares the first column: 20 pixels more than its text needs.
        {"   Red", 65, ColumnAlign::Left},        {"   Šifra", 55, ColumnAlign::Left},
        {"Naziv", 140, ColumnAlign::Left},        {"JM", 40, ColumnAlign::Right},
        {"Količina", 80, ColumnAlign::Right},     {"Cijena veleprodajna", 80, ColumnAlign::Right},
        {"Rabat[%]", 45, ColumnAlign::Right},     {"ZT dobavljaća", 55, ColumnAlign::Right},
        {"Marža[%]", 45, ColumnAlign::Right},     {"PDV[%]", 45, ColumnAlign::Right},
        {"Naknada", 60, ColumnAlign::Right},      {"MPC", 80, ColumnAlign::Right},
        {"Grupa", 50, ColumnAlign::Right},        {"PodGr", 50, ColumnAlign::Right},
        {"Id operatera", 80, ColumnAlign::Left},  {"MT", 80, ColumnAlign::Left},
        {"Dnevnik", 80, ColumnAlign::Left},
    };
    for (int c = 0; c < kColumns; ++c) {
        list_->InsertColumn(c, columns[c].title, columns[c].width, columns[c].align);
    }
    list_->SetRowImages({239, 240}, ProgramSettings().GetInt("Params", "Height", 0));
    const struct {
        int id;
        int icon;
        int hover;
        int x;
    } buttons[] = {
        {kNew, 182, 332, 10}, {kChange, 179, 247, 76}, {kDelete, 199, 200, 142}, {kKeyboard, 201, 332, 208},
        {gui::IDCANCEL, 162, 178, 730},
    };
    for (const auto& b : buttons) {
        auto* button = new CFlatButton;
        SetUpDialogButton(*button, b.icon, b.hover);
        if (b.id == gui::IDCANCEL) {
            button->SetColors(0xFFFFFF, 0xFFFF00, 0, 12);
        }
        AttachControl(b.id, button, {b.x, 474, 60, 48});
    }
    CreateButton(kInsertAbove, "Insert upper", {290, 480, 110, 36});
    CreateButton(kTotals, "Suma dokumenta", {420, 480, 160, 36});

    OnCommand(kNew, [this] { OnNewLine(); });
    OnCommand(kChange, [this] { OnChangeLine(); });
    OnCommand(kDelete, [this] { OnDeleteLine(); });
    OnCommand(kInsertAbove, [this] { InsertLineAbove(); });
    OnCommand(kTotals, [this] { OnTotals(); });
    OnCommand(kKeyboard, [] { StartOnScreenKeyboard(); });
    OnCommand(gui::kAccKeypadPlus, [this] { OnNewLine(); });
    OnCommand(gui::kAccF5, [this] { OnChangeLine(); });
    OnCommand(gui::kAccInsert, [this] { InsertLineAbove(); });
    OnCommand(gui::kAccF8, [this] { OnTotals(); });
    OnCommand(gui::kAccDown, [this] { MoveListSelection(*list_, 1); });
    OnCommand(gui::kAccUp, [this] { MoveListSelection(*list_, -1); });
    OnCommand(gui::kAccDelete, [] {});
    OnCommand(gui::kAccEnter, [this] { EndDialog(0); });
    OnCommand(gui::kAccEscape, [this] { EndDialog(0); });
    OnCommand(gui::IDOK, [this] { EndDialog(0); });
    OnCommand(gui::IDCANCEL, [this] { EndDialog(0); });
    connect(list_, &gui::ListControl::RowDoubleClicked, this, [this](int) { OnChangeLine(); });
    UseAcceleratorTable();
}

CCalcLinesDlg::~CCalcLinesDlg() { ListDestroy(&lines_); }

void CCalcLinesDlg::OnInitDialog() {
    gui::Dialog::OnInitDialog();
    LoadLines();
    FocusItem(kList);
    if (rowCount_ > 0) {
        list_->EnsureVisible(rowCount_ - 1);
        list_->SelectRow(rowCount_ - 1);
    }
    SetItemText(kPartner, m_pHeader->naziv_partnera);
    SetItemText(kNumber, m_pHeader->broj_ulaza);
    SetItemText(kDate, m_pHeader->datum_promjene);
    SetItemText(kCaption, "MT=" + std::string(m_szMt) + " - " + m_sMtCaption);
}

int CCalcLinesDlg::LoadLines() {
    ListClear(lines_);
    rowCount_ = 0;
    char errmsg[kErrMsgSize] = "";
    const int ok = QDbGetKalkStavke(&g_dbConnection, lines_, m_pHeader->broj_ulaza, m_szMt, errmsg);
    if (ok == 0) {
        ListClear(lines_);  // a half-read list is never shown nor booked
        list_->DeleteAllItems();
        Message(errmsg);
        return 0;
    }
    FillLines();
    return 1;
}

void CCalcLinesDlg::FillLines() {
    list_->DeleteAllItems();
    std::vector<gui::ListControl::Row> rows;
    for (auto* l = ListFirstAs<ItemRec>(lines_); l != nullptr; l = ListNextAs(l)) {
        rows.push_back({RowTexts(*l), RowImage(*l), reinterpret_cast<std::intptr_t>(l), {}});
    }
    list_->AppendRows(std::move(rows));
    rowCount_ = list_->ItemCount();
}

void CCalcLinesDlg::ShowRow(int row, const ItemRec& line) {
    const std::vector<std::string> texts = RowTexts(line);
    for (int c = 0; c < kColumns; ++c) {
        list_->SetItemText(row, c, texts[static_cast<size_t>(c)]);
    }
    list_->SetItemImage(row, RowImage(line));
}

void CCalcLinesDlg::ResetHeaderTotals() {
    DocHeaderRec& h = *m_pHeader;
    h.vri_por_osnove = h.vri_maloprodaje = h.vri_bez_poreza = h.vri_poreza = h.vri_trosarine = 0;
    if (h.promjenjivost == 0) {
        return;
    }
    h.promjenjivost = 0;
    StrCopyBounded(h.maticni_id_podkupca, "            0.00");
    char errmsg[kErrMsgSize] = "";
    if (QDbSetKalkChange(&g_dbConnection, &h, errmsg) == 0) {
        Message(errmsg);
    }
}

void CCalcLinesDlg::LogLine(const char* format, const ItemRec& line) {
    char text[512];
    std::snprintf(text, sizeof text, format, m_pHeader->broj_ulaza, m_szMt, line.sifra_robe, g_currentOperator.ime,
                  g_currentOperator.id_radnika);
    MonthLog(text);
}

bool CCalcLinesDlg::PrepareLine(ItemRec& line, const char* presetCode, bool keepSameArticle, int position) {
    const int32_t keptId = line.id;
    const std::string keptCode = line.sifra_robe;
    CTradePriceListDlg picker(this);
    picker.m_bPickMode = 1;
    picker.m_nResultId = -1;
    StrCopyBounded(picker.m_szDefMtSif, m_szMt);
    StrCopyBounded(picker.m_szDefMtOpis, m_sMtCaption);
    StrCopyBounded(picker.m_szInitSearch, std::string(presetCode).substr(0, 9));
    picker.DoModal();
    if (picker.m_nResultId < 1 || TrimmedText(picker.m_szArticleCode).empty()) {
        return false;
    }
    if (!(keepSameArticle && keptCode == picker.m_szArticleCode)) {
        auto fresh = std::make_unique<ItemRec>();
        char errmsg[kErrMsgSize] = "";
        if (QDbGeIzCjenId(&g_dbConnection, fresh.get(), picker.m_nResultId, errmsg) == 0) {
            Message(errmsg);
            return false;
        }
        auto last = std::make_unique<ItemRec>();
        if (QDbGetLstRobaStav(&g_dbConnection, last.get(), m_szMt, picker.m_szArticleCode, errmsg) == 0) {
            Message(errmsg);
        }
        fresh->kolicina = last->kolicina;
        fresh->tara = last->tara;
        fresh->cijena_nabave = last->cijena_nabave;
        fresh->rabat_ulaz_izlaz = last->rabat_ulaz_izlaz;
        fresh->zav_trosak_dobavljaca = last->zav_trosak_dobavljaca;
        fresh->cijena_pr = last->cijena_pr;
        fresh->id = keepSameArticle ? keptId : 0;
        line = *fresh;
    }
    StrCopyBounded(line.sifra_mjesta_troska, m_szMt);
    line.prioritet_popusta = position;
    StrCopyBounded(line.broj_ulaza, m_pHeader->broj_ulaza);
    StrCopyBounded(line.datum_promjene, m_pHeader->datum_promjene);
    StrCopyBounded(line.sifra_partnera, m_pHeader->sifra_partnera);
    StrCopyBounded(line.knjizio, g_currentOperator.ime);
    StrCopyBounded(line.sifra_operatera, g_currentOperator.id_radnika);
    return true;
}

void CCalcLinesDlg::EditLine() {
    ResetHeaderTotals();
    const int row = list_->SelectedRow();
    auto* node = row < 0 ? nullptr : reinterpret_cast<ItemRec*>(list_->ItemData(row));
    if (m_bNewLine == 0 && node == nullptr) {
        Message(gui::kNoRowSelected);
        return;
    }
    const bool newLine = m_bNewLine != 0;
    auto line = std::make_unique<ItemRec>();
    if (!newLine) {
        *line = *node;
    }
    if (!PrepareLine(*line, newLine ? "" : line->sifra_robe, !newLine, newLine ? rowCount_ + 1 : row + 1)) {
        return;
    }
    CCalcLineDlg dlg(this);
    dlg.m_bNew = m_bNewLine;
    dlg.m_pLine = line.get();
    dlg.m_pHeader = m_pHeader;
    StrCopyBounded(dlg.m_szMt, m_szMt);
    dlg.m_sMtCaption = m_sMtCaption;
    ItemRec* l = line.get();
    dlg.m_saveLine = [this, l, newLine](DbConnection* conn, char* e) {
        StrCopyBounded(l->sifra_mjesta_troska, m_szMt);
        return newLine ? QDbInsKalkStavke(conn, l, e) : QDbUpdateKalkStav(conn, l, e);
    };
    if (dlg.DoModal() != gui::IDOK) {
        return;
    }
    if (!newLine) {
        *node = *line;
        ShowRow(row, *node);
        char text[512];
        std::snprintf(text, sizeof text, "Izmjena stavke kalkulacije (Temeljnica=%s)  :%s:%s (%s)",
                      m_pHeader->broj_ulaza, line->sifra_robe, g_currentOperator.ime, g_currentOperator.id_radnika);
        MonthLog(text);
        return;
    }
    auto* added = static_cast<ItemRec*>(ListAppendCopy(lines_, line.get(), sizeof(ItemRec)));
    const int at = rowCount_;
    list_->AppendRows({{RowTexts(*added), RowImage(*added), reinterpret_cast<std::intptr_t>(added), {}}});
    ++rowCount_;
    list_->EnsureVisible(at);
    list_->SelectRow(at);
    char text[512];
    std::snprintf(text, sizeof text, "Nova stavka kalkulacije (Temelnjica=%s)  :%s:%s (%s)", m_pHeader->broj_ulaza,
                  line->sifra_robe, g_currentOperator.ime, g_currentOperator.id_radnika);
    MonthLog(text);
}

void CCalcLinesDlg::InsertLineAbove() {
    const int row = list_->SelectedRow();
    auto* selected = row < 0 ? nullptr : reinterpret_cast<ItemRec*>(list_->ItemData(row));
    if (selected == nullptr) {
        Message(gui::kNoRowSelected);
        return;
    }
    const int position = selected->prioritet_popusta;
    ResetHeaderTotals();
    auto line = std::make_unique<ItemRec>();
    if (!PrepareLine(*line, "", false, position)) {
        return;
    }
    // The lines from the insert position on move down one place, in the insert's transaction.
    std::vector<int32_t> below;
    int place = 1;
    for (auto* l = ListFirstAs<ItemRec>(lines_); l != nullptr; l = ListNextAs(l), ++place) {
        if (place >= position) {
            below.push_back(l->id);
        }
    }
    CCalcLineDlg dlg(this);
    dlg.m_bNew = 1;
    dlg.m_pLine = line.get();
    dlg.m_pHeader = m_pHeader;
    StrCopyBounded(dlg.m_szMt, m_szMt);
    dlg.m_sMtCaption = m_sMtCaption;
    ItemRec* l = line.get();
    dlg.m_saveLine = [this, l, &below, position](DbConnection* conn, char* e) {
        StrCopyBounded(l->sifra_mjesta_troska, m_szMt);
        if (QDbInsKalkStavke(conn, l, e) == 0) {
            return 0;
        }
        int32_t next = position + 1;
        for (int32_t id : below) {
            if (QDbUpdateKalkOrder(conn, id, next++, e) == 0) {
                return 0;
            }
        }
        return 1;
    };
    if (dlg.DoModal() != gui::IDOK) {
        return;
    }
    LogLine("Upper - nova stavka komponente (Temelnjica=%s, MT=%s)  :%s:%s (%s)", *line);
    LoadLines();
    const int at = std::min(position - 1, rowCount_ - 1);
    if (at >= 0) {
        list_->EnsureVisible(at);
        list_->SelectRow(at);
    }
}

void CCalcLinesDlg::OnDeleteLine() {
    ResetHeaderTotals();
    const int row = list_->SelectedRow();
    const auto* line = row < 0 ? nullptr : reinterpret_cast<const ItemRec*>(list_->ItemData(row));
    if (line == nullptr) {
        Message(gui::kNoRowSelected);
        return;
    }
    char question[256];
    std::snprintf(question, sizeof question, "Dali želite obrisati: %s  %s", line->sifra_robe, line->roba);
    if (!AskYesNo(question, gui::Icon::Question, false)) {
        return;
    }
    const ItemRec deleted = *line;
    // The delete and the new positions of the lines after it: both or neither.
    std::vector<std::pair<int32_t, int32_t>> moves;
    int32_t position = 1;
    for (auto* l = ListFirstAs<ItemRec>(lines_); l != nullptr; l = ListNextAs(l)) {
        if (l->id == deleted.id) {
            continue;
        }
        if (position >= row + 1) {
            moves.emplace_back(l->id, position);
        }
        ++position;
    }
    char errmsg[kErrMsgSize] = "";
    const int ok = SqlRunInTransaction(
        &g_dbConnection,
        {[&deleted](DbConnection* conn, char* e) { return QDbDelUlaStKalk(conn, deleted.id, e); },
         [&moves](DbConnection* conn, char* e) {
             for (const auto& [id, pos] : moves) {
                 if (QDbUpdateKalkOrder(conn, id, pos, e) == 0) {
                     return 0;
                 }
             }
             return 1;
         }},
        errmsg);
    if (ok == 0) {
        Message(errmsg);
        return;
    }
    LogLine("Delete stavke komponente (Temeljnica=%s MT=%s)  :%s:%s (%s)", deleted);
    LoadLines();
    if (rowCount_ > 0) {
        const int at = std::min(row, rowCount_ - 1);
        list_->EnsureVisible(std::min(at + kRowsShownBelow, rowCount_ - 1));
        list_->SelectRow(at);
    }
}

void CCalcLinesDlg::OnTotals() {
    if (rowCount_ == 0) {
        return;
    }
    // The totals and their booking work on the lines as stored, read whole.
    if (LoadLines() == 0) {
        return;
    }
    CCalcTotalsDlg totals(this);
    totals.m_pLines = lines_;
    totals.m_pHeader = m_pHeader;
    if (totals.DoModal() != 0) {
        EndDialog(0);
    }
}
