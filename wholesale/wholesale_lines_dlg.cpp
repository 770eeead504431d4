#include "wholesale/wholesale_lines_dlg.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "common/db_core.h"
#include "common/launchers.h"
#include "common/month_log.h"
#include "common/number.h"
#include "common/operators.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "db/doc_header_save.h"
#include "db/doc_line_lists.h"
#include "db/doc_line_writers.h"
#include "db/doc_lines.h"
#include "db/single_rows.h"
#include "platform/gui/accelerators.h"
#include "platform/gui/list_control.h"
#include "platform/settings/settings_store.h"
#include "ui/flat_button.h"
#include "ui/icon_resources.h"
#include "wholesale/wholesale_articles_dlg.h"
#include "wholesale/wholesale_calc.h"
#include "wholesale/wholesale_line_dlg.h"
#include "wholesale/wholesale_totals_dlg.h"

namespace {

using gui::ColumnAlign;

std::string Log(const char* format, auto... args) {
    char buf[512];
    std::snprintf(buf, sizeof buf, format, args...);
    return buf;
}

}  // namespace

CWholesaleLinesDlg::CWholesaleLinesDlg(QWidget* parent) : gui::Dialog(kTemplate, parent) {
    lines_ = ListCreate();
    SetBackgroundColour(0x00E16941);  // RGB(65,105,225)
    setStyleSheet("QLabel, QCheckBox { color: white; }");
    CreateStatic(kPartner, "Partner:", {10, 8, 300, 22});
    CreateStatic(kNumber, "Temeljnica:", {320, 8, 200, 22});
    CreateStatic(kDate, "Datum:", {530, 8, 150, 22});
    list_ = CreateListControl(kList, {10, 36, 780, 440});
    list_->setStyleSheet("QTreeWidget { background: rgb(193,255,193); color: rgb(50,50,50); }");
    const struct {
        const char* title;
        int width;
        ColumnAlign align;
    } columns[] = {
        {"   Mjesto troška", 70, ColumnAlign::Left}, {"Šifra", 55, ColumnAlign::Left},
        {"Roba", 140, ColumnAlign::Left},           {"Količina", 75, ColumnAlign::Right},
        {"JM", 40, ColumnAlign::Left},              {"VPC", 95, ColumnAlign::Right},
        {"Rabat", 60, ColumnAlign::Right},          {"Osnovica", 95, ColumnAlign::Right},
        {"MPC", 95, ColumnAlign::Right},            {"PDV[%]", 60, ColumnAlign::Right},
        {"PP[%]", 60, ColumnAlign::Right},          {"Temeljnica", 100, ColumnAlign::Left},
        {"Naknada komada", 80, ColumnAlign::Right}, {"Jedinična cijena naknade", 80, ColumnAlign::Right},
        {"Šifra partnera", 120, ColumnAlign::Right}, {"Grupa", 50, ColumnAlign::Centre},
        {"Nabavna", 120, ColumnAlign::Centre},      {"Marža[%]", 120, ColumnAlign::Centre},
        {"Opis", 240, ColumnAlign::Centre},
    };
    for (int i = 0; i < 19; ++i) {
        list_->InsertColumn(i, columns[i].title, columns[i].width, columns[i].align);
    }
    list_->SetImageList({LoadIconResource(239), LoadIconResource(240)},
                        RowIconSize(ProgramSettings().GetInt("Params", "Height", 0)));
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
        AttachControl(b.id, button, {b.x, 484, 60, 48});
    }
    CreateButton(kTotals, "Suma dokumenta", {420, 490, 160, 36});
    CreateStatic(kMkd, "", {10, 538, 500, 22});
    OnCommand(kNew, [this] { OnNewLine(); });
    OnCommand(kChange, [this] { OnChangeLine(); });
    OnCommand(kDelete, [this] { OnDeleteLine(); });
    OnCommand(kKeyboard, [] { StartOnScreenKeyboard(); });
    OnCommand(kTotals, [this] { OnTotals(); });
    OnCommand(gui::kAccKeypadPlus, [this] { OnNewLine(); });
    OnCommand(gui::kAccF5, [this] { OnChangeLine(); });
    OnCommand(gui::kAccF8, [this] { OnTotals(); });
    OnCommand(gui::kAccDown, [this] { MoveListSelection(*list_, 1); });
    OnCommand(gui::kAccUp, [this] { MoveListSelection(*list_, -1); });
    OnCommand(gui::kAccEnter, [this] { OnCancel(); });
    OnCommand(gui::kAccEscape, [this] { OnCancel(); });
    connect(list_, &gui::ListControl::RowDoubleClicked, this, [this](int) { OnChangeLine(); });
    UseAcceleratorTable();
}

CWholesaleLinesDlg::~CWholesaleLinesDlg() { ListDestroy(&lines_); }

void CWholesaleLinesDlg::OnInitDialog() {
    gui::Dialog::OnInitDialog();
    SetTitle(WholesaleLinesTitle(m_pHeader->broj_ulaza));
    Refill();
    FocusItem(kList);
    if (list_->ItemCount() > 0) {
        list_->EnsureVisible(list_->ItemCount() - 1);
        list_->SelectRow(list_->ItemCount() - 1);
    }
    SetItemText(kPartner, m_pHeader->naziv_partnera);
    SetItemText(kNumber, m_pHeader->broj_ulaza);
    SetItemText(kDate, m_pHeader->datum_promjene);
    if (m_bReadOnly) {
        for (int id : {kNew, kChange, kDelete}) {
            ShowItem(id, false);
        }
        EnableItem(kTotals, false);
    }
    SetItemText(kMkd, "MKD: " + m_mkd + " - " + m_mkdCaption);
    StrCopyBounded(g_registrySettings.Blagajna, m_mkd);
}

void CWholesaleLinesDlg::Refill() {
    ListClear(lines_);
    list_->DeleteAllItems();
    char errmsg[kErrMsgSize] = "";
    if (QDbGetFaktStavke(&g_dbConnection, lines_, m_pHeader->broj_ulaza, m_pHeader->sifra_blagajne, errmsg) == 0) {
        Message(errmsg);
        return;
    }
    int row = 0;
    for (auto* l = ListFirstAs<ItemRec>(lines_); l != nullptr; l = ListNextAs(l), ++row) {
        SellingRowRecompute(*l);
        InsertRow(row, l);
        list_->SetItemImage(row, 0);
    }
}

void CWholesaleLinesDlg::InsertRow(int row, ItemRec* line) {
    list_->InsertItem(row, line->sifra_mjesta_troska, line->aktivna == 0 ? 1 : 0);
    ShowRow(row, *line);
    list_->SetItemData(row, reinterpret_cast<std::intptr_t>(line));
}

void CWholesaleLinesDlg::ShowRow(int row, const ItemRec& l) {
    const std::string texts[19] = {
        l.sifra_mjesta_troska, l.sifra_robe, l.roba, FormatFixed(l.kolicina, 3, 9), l.jedinica_mjere,
        FormatFixed(l.cijena_pr, 2, 12), FormatFixed(l.rabat_ulaz_izlaz, 2, 12),
        FormatFixed(l.porezna_osnovica, 2, 12), FormatFixed(l.prodajna, 2, 12), FormatFixed(l.posto_poreza, 2, 6),
        FormatFixed(l.posto_potrosnje, 2, 6), l.broj_ulaza, FormatInt(l.nak_broj_komada, 0, 4),
        FormatFixed(l.nak_jedinicna_cijena, 2, 12), l.sifra_partnera, l.sif_gr, FormatFixed(l.cijena_dva, 5, 16),
        FormatFixed(l.marza, 5, 12), l.opis_popusta,
    };
    for (int c = 0; c < 19; ++c) {
        list_->SetItemText(row, c, texts[c]);
    }
}

void CWholesaleLinesDlg::InvalidateTotals() {
    if (WholesaleInvalidateTotals(m_pHeader) == 0) {
        return;
    }
    char errmsg[kErrMsgSize] = "";
    if (QDbSetVeleChange(&g_dbConnection, m_pHeader, errmsg) == 0) {
        Message(errmsg);
    }
}

void CWholesaleLinesDlg::EditLine(bool newLine) {
    if (m_bReadOnly) {
        return;
    }
    InvalidateTotals();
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

    CWholesaleArticlesDlg picker(this);
    picker.m_articleCode = newLine ? std::string() : list_->ItemText(row, 1).substr(0, 9);
    picker.m_mkd = m_mkd;
    picker.m_mkdCaption = m_mkdCaption;
    picker.m_articleId = -1;
    if (picker.DoModal() != gui::IDOK || picker.m_articleId < 1) {
        return;
    }
    auto article = std::make_unique<ItemRec>();
    char errmsg[kErrMsgSize] = "";
    if (QDbGeIzCjenId(&g_dbConnection, article.get(), picker.m_articleId, errmsg) == 0) {
        Message(errmsg);
        return;
    }
    if (newLine) {
        *line = *article;
    } else {
        StrCopyBounded(line->roba, article->roba);
        StrCopyBounded(line->roba_duzi_naziv, article->roba_duzi_naziv);
        StrCopyBounded(line->opis, article->opis);
        StrCopyBounded(line->sif_gr, article->sif_gr);
        if (keptCode != article->sifra_robe) {
            *line = *article;
            line->id = keptId;
        }
    }
    StrCopyBounded(line->sifra_blagajne, m_mkd);
    StrCopyBounded(line->broj_ulaza, m_pHeader->broj_ulaza);
    StrCopyBounded(line->datum_promjene, m_pHeader->datum_promjene);
    StrCopyBounded(line->sifra_partnera, m_pHeader->sifra_partnera);
    StrCopyBounded(line->knjizio, g_currentOperator.ime);
    StrCopyBounded(line->sifra_operatera, std::to_string(g_currentOperator.id));

    CWholesaleLineDlg dlg(this);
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
    line->dnevnik_knjizenja = 102;

    if (!newLine) {
        if (QDbUpdateKalkStav(&g_dbConnection, line.get(), errmsg) == 0) {
            Message(errmsg);
            return;
        }
        *node = *line;
        ShowRow(row, *node);
        MonthLog(Log("Izmjena stavke veleprodaje (Temeljnica=%s)  :%s:%s (%d)", m_pHeader->broj_ulaza,
                     line->sifra_robe, g_currentOperator.ime, g_currentOperator.id)
                     .c_str());
        return;
    }
    if (QDbInsKalkStavke(&g_dbConnection, line.get(), errmsg) == 0) {
        Message(errmsg);
        return;
    }
    auto* added = static_cast<ItemRec*>(ListAppendCopy(lines_, line.get(), sizeof(ItemRec)));
    const int at = list_->ItemCount();
    InsertRow(at, added);
    list_->EnsureVisible(at);
    list_->SelectRow(at);
    MonthLog(Log("Nova stavka veleprodaje (Temelnjica=%s)  :%s:%s (%d)", m_pHeader->broj_ulaza, line->sifra_robe,
                 g_currentOperator.ime, g_currentOperator.id)
                 .c_str());
}

void CWholesaleLinesDlg::OnDeleteLine() {
    if (m_bReadOnly) {
        return;
    }
    InvalidateTotals();
    const int row = SelectedRowOrWarn(*list_);
    if (row < 0) {
        return;
    }
    const auto* line = reinterpret_cast<const ItemRec*>(list_->ItemData(row));
    if (line == nullptr) {
        return;
    }
    if (!AskYesNo(Log("Da li želite obrisati: %s  %s", line->sifra_robe, line->roba), gui::Icon::Stop, false)) {
        return;
    }
    char errmsg[kErrMsgSize] = "";
    if (QDbDelUlaStKalk(&g_dbConnection, line->id, errmsg) == 0) {
        Message(errmsg);
        return;
    }
    MonthLog(Log("Delete stavke veleprodaje (Temeljnica=%s MT=%s)  :%s:%s (%d)", line->broj_ulaza,
                 line->sifra_mjesta_troska, line->sifra_robe, g_currentOperator.ime, g_currentOperator.id)
                 .c_str());
    Refill();
}

void CWholesaleLinesDlg::OnTotals() {
    if (m_bReadOnly || list_->ItemCount() == 0) {
        return;
    }
    CWholesaleTotalsDlg totals(this);
    totals.m_pLines = lines_;
    totals.m_pHeader = m_pHeader;
    if (totals.DoModal() == gui::IDOK) {
        EndDialog(0);
    }
}
