/*
 * Shows the lines of one production order and starts their editing, totals and unbooking. The base
 * class stores and deletes lines and calls back for what differs here: the article picker, the
 * line dialog, the operator, the journal date and the row texts. What is allowed depends on two
 * facts, whether the order is booked and whether its number is that of a manual order. The caller
 * sets m_pHeader and m_bBooked before DoModal, as OnInitDialog already reads both.
 */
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
#include "common/text.h"
#include "db/doc_lines.h"
#include "masterdata/list_flow.h"
#include "masterdata/price_list_dialogs.h"
#include "platform/gui/accelerators.h"
#include "platform/gui/list_control.h"
#include "ui/flat_button.h"
#include "stock/prod_order_line_dlg.h"
#include "stock/prod_order_totals_dlg.h"
#include "stock/prod_orders.h"
#include "ui/list_dialog_helpers.h"
#include "ui/program_services.h"
#include "ui/dialog_look.h"

namespace {

using gui::ColumnAlign;

// Shared by the column table and the row texts, which must keep the same order. An entry left out
// of either would compile and leave an empty column.
constexpr int kColumns = 18;

constexpr CSellingLinesDlgBase::Texts kTexts = {
    "Dali želite obrisati: %s  %s",
    "Nova stavka naloga (Temelnjica=%s)  :%s:%s (%s)",
    "Izmjena stavke naloga (Temeljnica=%s)  :%s:%s (%s)",
    "Delete stavke komponente (Temeljnica=%s MT=%s)  :%s:%s (%s)",
};

}  // namespace

CProdOrderLinesDlg::CProdOrderLinesDlg(QWidget* parent) : CSellingLinesDlgBase(kTemplate, kTexts, parent) {
    SetTitle("Nalog proizvodnja (gastro) stavke ");
    SetBackgroundColour(0x00228B22);  // RGB(34,139,34)
    SetOwnTextColour(*this, 0xFFFFFF);
    AddLabel(this, "Partner:", {10, 8, 60, 22});
    CreateStatic(kPartner, "", {70, 8, 250, 22});
    AddLabel(this, "Temeljnica:", {330, 8, 80, 22});
    CreateStatic(kNumber, "", {410, 8, 130, 22});
    AddLabel(this, "Datum:", {550, 8, 50, 22});
    CreateStatic(kDate, "", {600, 8, 100, 22});
    const Column columns[kColumns] = {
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
    CreateLineList({10, 36, 780, 430}, columns);
    AddDocumentLineButtons(*this, {kNew, kChange, kDelete, kKeyboard}, 474);
    CreateButton(kTotals, "Suma dokumenta", {300, 480, 160, 36});
    CreateButton(kUnbook, "Rasknjiži dokument", {470, 480, 160, 36});
    CreateStatic(kMkd, "", {10, 530, 500, 22});

    OnCommand(kNew, [this] { EditLine(true); });
    OnCommand(kChange, [this] { EditLine(false); });
    OnCommand(kDelete, [this] { OnDeleteLine(); });
    OnCommand(kKeyboard, [] { StartOnScreenKeyboard(); });
    OnCommand(kTotals, [this] { OnTotals(); });
    OnCommand(kUnbook, [this] { OnUnbook(); });
    // Shortcuts reach the handlers even when the matching button is disabled or hidden, so
    // EditLine and OnTotals test the order's state themselves.
    OnCommand(gui::kAccKeypadPlus, [this] { EditLine(true); });
    OnCommand(gui::kAccF8, [this] { OnTotals(); });
    OnCommand(gui::kAccDown, [this] { MoveListSelection(List(), 1); });
    OnCommand(gui::kAccUp, [this] { MoveListSelection(List(), -1); });
    // Every plain way out ends with 0. The result IDOK comes only from OnTotals and OnUnbook.
    OnCommand(gui::kAccEnter, [this] { EndDialog(0); });
    OnCommand(gui::kAccEscape, [this] { EndDialog(0); });
    OnCommand(gui::IDOK, [this] { EndDialog(0); });
    OnCommand(gui::IDCANCEL, [this] { EndDialog(0); });
    connect(&List(), &gui::ListControl::RowDoubleClicked, this, [this](int) { EditLine(false); });
    UseAcceleratorTable();
}

// Lines may change only while the order is unbooked and manual; EditLine and OnDeleteLine both ask
// here.
bool CProdOrderLinesDlg::Editable() const { return !m_bBooked && IsManualOrder(m_pHeader->broj_ulaza); }

void CProdOrderLinesDlg::OnInitDialog() {
    gui::Dialog::OnInitDialog();
    const bool manual = IsManualOrder(m_pHeader->broj_ulaza);
    // Columns 5 and 8 are VPC and MPC, counted from 0. For automatic orders their titles say that
    // the prices are averages.
    List().headerItem()->setText(5, manual ? "VPC" : "VPC (prosječna)");
    List().headerItem()->setText(8, manual ? "MPC" : "MPC (prosječna)");
    LoadLines();
    ShowDocument();
    EnableItem(kUnbook, m_bBooked);
    EnableItem(kTotals, !m_bBooked);
    // A booked manual order keeps the three buttons visible but disabled, while an automatic order
    // never offers them.
    for (int id : {kNew, kChange, kDelete}) {
        if (manual) {
            EnableItem(id, !m_bBooked);
        } else {
            ShowItem(id, false);
        }
    }
}

int CProdOrderLinesDlg::LoadLines() {
    // Only day closings use the first reader. The second serves all other orders, so automatic
    // wholesale orders pass through it as well as manual ones.
    return ReadLines(IsDayClosingOrder(m_pHeader->broj_ulaza) ? QDbGetNalogStavke : QDbGetRucniNalStav);
}

// The texts follow the column order of the constructor. The purchase price and the margin show
// five decimals, the other prices two.
void CProdOrderLinesDlg::ShowRow(int row, const ItemRec& l) {
    const std::string texts[kColumns] = {
        l.sifra_mjesta_troska, l.sifra_robe, l.roba, FormatFixed(l.kolicina, 3, 9), l.jedinica_mjere,
        FormatFixed(l.cijena_pr, 2, 12), FormatFixed(l.rabat_ulaz_izlaz, 2, 0),
        FormatFixed(l.porezna_osnovica, 2, 0), FormatFixed(l.prodajna, 2, 0), FormatFixed(l.posto_poreza, 2, 6),
        FormatFixed(l.posto_potrosnje, 2, 6), l.broj_ulaza, FormatInt(l.nak_broj_komada, 0, 4),
        FormatFixed(l.nak_jedinicna_cijena, 2, 0), l.sifra_partnera, FormatFixed(l.cijena_dva, 5, 16),
        FormatFixed(l.marza, 5, 0), l.opis_popusta,
    };
    SetRowTexts(row, texts);
}

// A double click on a row also lands here for booked and automatic orders and then does nothing.
void CProdOrderLinesDlg::EditLine(bool newLine) {
    if (Editable()) {
        StoreLine(newLine);
    }
}

int32_t CProdOrderLinesDlg::PickArticle(bool newLine, int, const std::string& code) {
    CProductPriceListDlg picker(this);
    picker.m_bPickMode = 1;
    // Minus one is preset so that a picker closed without a choice returns no article.
    picker.m_nResultId = -1;
    picker.m_bHideRegister = 1;
    // A new line opens the picker with an empty search. A changed line searches by at most the
    // first 10 characters of its code, so "123456789012" searches for "1234567890".
    StrCopyBounded(picker.m_szInitSearch, newLine ? std::string() : code.substr(0, 10));
    picker.DoModal();
    return picker.m_nResultId;
}

std::unique_ptr<CSellingLineDlg> CProdOrderLinesDlg::NewLineDialog() {
    return std::make_unique<CProdOrderLineDlg>(this);
}

std::string CProdOrderLinesDlg::OperatorCode() const { return g_currentOperator.id_radnika; }

// The journal value is the order's date of material change as an integer, not the day of entry.
int32_t CProdOrderLinesDlg::LineJournal() const { return DateToInt(m_pHeader->datum_promjene); }

void CProdOrderLinesDlg::OnDeleteLine() {
    if (Editable() && DeleteSelectedLine()) {
        // The lines are read again after a deletion, so the list shows what is stored.
        LoadLines();
    }
}

void CProdOrderLinesDlg::OnTotals() {
    if (m_bBooked) {
        return;
    }
    CProdOrderTotalsDlg dlg(this);
    // The totals dialog works on this dialog's line list and header, not on copies, so both must
    // outlive it.
    dlg.m_pLines = Lines();
    dlg.m_pHeader = m_pHeader;
    // Any other result keeps this dialog open for further work on the lines.
    if (dlg.DoModal() == gui::IDOK) {
        EndDialog(gui::IDOK);
    }
}

void CProdOrderLinesDlg::OnUnbook() {
    // The rights are asked for only when the order is booked, as the test stops at the first
    // condition that refuses.
    if (!m_bBooked || Program().CheckRights("VMOIEC", "Rasknjižavanje naloga") != 1) {
        return;
    }
    char errmsg[kErrMsgSize] = "";
    const int ok = ProdOrderUnbook(&g_dbConnection, m_pHeader, errmsg);
    if (ok == 0) {
        Message(errmsg);
    }
    // The attempt is logged with its result, so a failed unbooking leaves a trace too.
    MonthLog(StrPrintf("Nalog rasknjižavanje: TEM=%s, MKD=%s, ok=%d, OPERATER: %s - %s", m_pHeader->broj_ulaza,
                 m_pHeader->sifra_blagajne, ok, g_currentOperator.id_radnika, g_currentOperator.ime)
                 .c_str());
    // The dialog closes after a failure as well, so m_bBooked never has to be brought up to date
    // here.
    EndDialog(gui::IDOK);
}
