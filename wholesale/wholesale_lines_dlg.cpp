/*
 * Shows the lines of one document and routes adding, changing, deleting and totalling to the
 * shared base class or to child dialogs. A change first invalidates the totals in the header, then
 * the base class stores the line with the article picker and line dialog supplied here. The totals
 * dialog works on the same list and the same header, so what it writes there is visible here too.
 */
#include "wholesale/wholesale_lines_dlg.h"

#include <memory>

#include "common/db_core.h"
#include "common/launchers.h"
#include "common/number.h"
#include "common/operators.h"
#include "common/text.h"
#include "db/doc_header_save.h"
#include "db/doc_lines.h"
#include "platform/gui/accelerators.h"
#include "platform/gui/list_control.h"
#include "ui/flat_button.h"
#include "wholesale/wholesale_articles_dlg.h"
#include "wholesale/wholesale_calc.h"
#include "wholesale/wholesale_line_dlg.h"
#include "wholesale/wholesale_totals_dlg.h"
#include "ui/dialog_look.h"

namespace {

using gui::ColumnAlign;

// The placeholders are part of these texts: two in the question, four for a new or changed line,
// five for a deleted one. A reworded text has to keep their number and order.
constexpr CSellingLinesDlgBase::Texts kTexts = {
    "Da li želite obrisati: %s  %s",
    "Nova stavka veleprodaje (Temelnjica=%s)  :%s:%s (%s)",
    "Izmjena stavke veleprodaje (Temeljnica=%s)  :%s:%s (%s)",
    "Delete stavke veleprodaje (Temeljnica=%s MT=%s)  :%s:%s (%s)",
};

// Sizes both the column table and the texts in ShowRow. A text forgotten in ShowRow still compiles
// and leaves the last cell empty.
constexpr int kColumns = 19;

}  // namespace

CWholesaleLinesDlg::CWholesaleLinesDlg(QWidget* parent) : CSellingLinesDlgBase(kTemplate, kTexts, parent) {
    // The colour is stored blue, green, red: 0xE1 is 225, 0x69 is 105 and 0x41 is 65.
    SetBackgroundColour(0x00E16941);  // RGB(65,105,225)
    SetOwnTextColour(*this, 0xFFFFFF);
    CreateStatic(kPartner, "Partner:", {10, 8, 300, 22});
    CreateStatic(kNumber, "Temeljnica:", {320, 8, 200, 22});
    CreateStatic(kDate, "Datum:", {530, 8, 150, 22});
    const Column columns[kColumns] = {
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
    CreateLineList({10, 36, 780, 440}, columns);
    AddDocumentLineButtons(*this, {kNew, kChange, kDelete, kKeyboard}, 484);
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
    OnCommand(gui::kAccDown, [this] { MoveListSelection(List(), 1); });
    OnCommand(gui::kAccUp, [this] { MoveListSelection(List(), -1); });
    OnCommand(gui::kAccEnter, [this] { OnCancel(); });
    OnCommand(gui::kAccEscape, [this] { OnCancel(); });
    connect(&List(), &gui::ListControl::RowDoubleClicked, this, [this](int) { OnChangeLine(); });
    UseAcceleratorTable();
}

void CWholesaleLinesDlg::OnInitDialog() {
    gui::Dialog::OnInitDialog();
    SetTitle(WholesaleLinesTitle(m_pHeader->broj_ulaza));
    Refill();
    ShowDocument();
    // Hiding the buttons is not enough: keypad plus, F5, F8 and a double click still reach the
    // handlers, so EditLine and OnTotals test m_bReadOnly again.
    if (m_bReadOnly) {
        for (int id : {kNew, kChange, kDelete}) {
            ShowItem(id, false);
        }
        EnableItem(kTotals, false);
    }
}

void CWholesaleLinesDlg::Refill() { ReadLines(QDbGetFaktStavke); }

void CWholesaleLinesDlg::ShowRow(int row, const ItemRec& l) {
    // The order must match the columns built in the constructor. PickArticle also relies on it, as
    // it reads the article code back from column 1.
    const std::string texts[kColumns] = {
        l.sifra_mjesta_troska, l.sifra_robe, l.roba, FormatFixed(l.kolicina, 3, 9), l.jedinica_mjere,
        FormatFixed(l.cijena_pr, 2, 12), FormatFixed(l.rabat_ulaz_izlaz, 2, 12),
        FormatFixed(l.porezna_osnovica, 2, 12), FormatFixed(l.prodajna, 2, 12), FormatFixed(l.posto_poreza, 2, 6),
        FormatFixed(l.posto_potrosnje, 2, 6), l.broj_ulaza, FormatInt(l.nak_broj_komada, 0, 4),
        FormatFixed(l.nak_jedinicna_cijena, 2, 12), l.sifra_partnera, l.sif_gr, FormatFixed(l.cijena_dva, 5, 16),
        FormatFixed(l.marza, 5, 12), l.opis_popusta,
    };
    SetRowTexts(row, texts);
}

void CWholesaleLinesDlg::InvalidateTotals() {
    // A result of 0 means there is nothing to store, and the header is not written.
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
    // This runs before the line is edited, so the totals are invalidated even when the user then
    // cancels.
    InvalidateTotals();
    StoreLine(newLine);
}

int32_t CWholesaleLinesDlg::PickArticle(bool newLine, int row, const std::string&) {
    CWholesaleArticlesDlg picker(this);
    // A change opens the picker on the row's present article, with the code cut to 9 characters; a
    // new line opens it with no code.
    picker.m_articleCode = newLine ? std::string() : List().ItemText(row, 1).substr(0, 9);
    picker.m_mkd = m_mkd;
    picker.m_mkdCaption = m_mkdCaption;
    picker.m_articleId = -1;
    // -1 stands for no article chosen, both when the picker is cancelled and when it closes with
    // the preset value unchanged.
    return picker.DoModal() == gui::IDOK ? picker.m_articleId : -1;
}

std::unique_ptr<CSellingLineDlg> CWholesaleLinesDlg::NewLineDialog() {
    return std::make_unique<CWholesaleLineDlg>(this);
}

std::string CWholesaleLinesDlg::OperatorCode() const { return std::to_string(g_currentOperator.id); }

void CWholesaleLinesDlg::OnDeleteLine() {
    if (m_bReadOnly) {
        return;
    }
    InvalidateTotals();
    // The list is read again after a real deletion; otherwise the rows stay as they are.
    if (DeleteSelectedLine()) {
        Refill();
    }
}

void CWholesaleLinesDlg::OnTotals() {
    if (m_bReadOnly || List().ItemCount() == 0) {
        return;
    }
    CWholesaleTotalsDlg totals(this);
    totals.m_pLines = Lines();
    totals.m_pHeader = m_pHeader;
    // OK comes back after a completed booking, and then the line list closes too. After a cancel
    // it stays open for more changes.
    if (totals.DoModal() == gui::IDOK) {
        EndDialog(0);
    }
}
