/*
 * Shows and edits the lines of one stock document, with the queries, columns and texts taken from
 * a DocLinesKind and the item choice, line dialog and totals dialog from the derived class. The
 * lines live in lines_, and the rows on screen carry the addresses of its nodes, so list and rows
 * have to be renewed together. An edit unbooks the document, prepares a separate record, saves it
 * through the line dialog and touches the shown list after success. Inserting above and deleting
 * also renumber the lines that follow, then read everything again. The caller sets the header and
 * cost centre before the dialog opens.
 */
#include "stock/doc_lines_dlg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/db_core.h"
#include "common/launchers.h"
#include "common/month_log.h"
#include "common/operators.h"
#include "common/text.h"
#include "platform/gui/accelerators.h"
#include "common/registry_settings.h"
#include "platform/settings/settings_store.h"
#include "stock/doc_totals_dlg.h"
#include "stock/receipt_line_dlg.h"
#include "ui/format_list_ctrl.h"
#include "ui/list_dialog_helpers.h"
#include "ui/dialog_look.h"

namespace {

// How many rows under the selection are scrolled into view after a delete.
constexpr int kRowsShownBelow = 11;

// Index into the two row images set in the constructor: an active item takes the first, an
// inactive one the second.
int RowImage(const ItemRec& l) { return l.aktivna == 0 ? 1 : 0; }

}  // namespace

// Builds the controls in code and binds buttons and keys to the same handlers. The kind is
// described by reference data that has to outlive the dialog's use of it, as the constant tables
// of the derived classes do.
CDocLinesDlgBase::CDocLinesDlgBase(int templateId, const DocLinesKind& kind, QWidget* parent)
    : gui::Dialog(templateId, parent), kind_(kind) {
    lines_ = ListCreate();
    SetTitle(kind.title);
    SetBackgroundColour(kind.background);
    SetOwnTextColour(*this, 0xFFFFFF);
    CreateStatic(kPartner, "", {10, 8, 300, 22});
    CreateStatic(kNumber, "", {320, 8, 150, 22});
    CreateStatic(kDate, "", {480, 8, 100, 22});
    CreateStatic(kCaption, "", {590, 8, 200, 22});
    list_ = new CFormatListCtrl;
    AttachControl(kList, list_, {10, 36, 780, 430});
    list_->setRootIsDecorated(false);
    list_->setStyleSheet(QString("QTreeWidget { %1 }").arg(kind.listColours));
    int column = 0;
    // The column number is the position in the kind's table, and rowTexts has to deliver its cells
    // in that same order.
    for (const StockColumn& c : kind.columns) {
        list_->InsertColumn(column++, c.title, c.width, c.align);
    }
    list_->SetRowImages({239, 240}, ListRowHeight(ProgramSettings()));
    AddLineFlatButtons(*this);
    CreateButton(kInsertAbove, kind.insertCaption, {290, 480, 110, 36});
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
    // Bound to an empty action, so the Delete key removes no line; deleting goes through the
    // button and its question.
    OnCommand(gui::kAccDelete, [] {});
    OnCommand(gui::kAccEnter, [this] { EndDialog(0); });
    OnCommand(gui::kAccEscape, [this] { EndDialog(0); });
    OnCommand(gui::IDOK, [this] { EndDialog(0); });
    OnCommand(gui::IDCANCEL, [this] { EndDialog(0); });
    connect(list_, &gui::ListControl::RowDoubleClicked, this, [this](int) { OnChangeLine(); });
    UseAcceleratorTable();
}

CDocLinesDlgBase::~CDocLinesDlgBase() { ListDestroy(&lines_); }

// Starts on the last line, where new ones are appended. The header fields are read without a
// check, so m_pHeader must be set before the dialog runs.
void CDocLinesDlgBase::OnInitDialog() {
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

// Returns 1 with lines_, the rows and rowCount_ in step, or 0 with all three empty. Clearing the
// list invalidates the addresses held by the old rows, which is why both paths also delete the
// rows. Node pointers taken before a call must not be used after it.
int CDocLinesDlgBase::LoadLines() {
    ListClear(lines_);
    rowCount_ = 0;
    char errmsg[kErrMsgSize] = "";
    const int ok = kind_.readLines(&g_dbConnection, lines_, m_pHeader->broj_ulaza, m_szMt, errmsg);
    if (ok == 0) {
        ListClear(lines_);  // a half-read list is never shown nor booked
        list_->DeleteAllItems();
        Message(errmsg);
        return 0;
    }
    FillLines();
    return 1;
}

void CDocLinesDlgBase::FillLines() {
    list_->DeleteAllItems();
    std::vector<gui::ListControl::Row> rows;
    for (auto* l = ListFirstAs<ItemRec>(lines_); l != nullptr; l = ListNextAs(l)) {
        rows.push_back({kind_.rowTexts(*l), RowImage(*l), reinterpret_cast<std::intptr_t>(l), {}});
    }
    list_->AppendRows(std::move(rows));
    rowCount_ = list_->ItemCount();
}

void CDocLinesDlgBase::ShowRow(int row, const ItemRec& line) {
    ShowRowTexts(*list_, row, kind_.rowTexts(line), RowImage(line));
}

// The format must suit withCostCentre: five text places when it is true (number, cost centre,
// code, operator name, operator id), and four without the cost centre when it is false. The
// compiler cannot check this, as the format arrives as a variable.
void CDocLinesDlgBase::LogWith(const char* format, const ItemRec& line, bool withCostCentre) {
    char text[512];
    if (withCostCentre) {
        std::snprintf(text, sizeof text, format, m_pHeader->broj_ulaza, m_szMt, line.sifra_robe,
                      g_currentOperator.ime, g_currentOperator.id_radnika);
    } else {
        std::snprintf(text, sizeof text, format, m_pHeader->broj_ulaza, line.sifra_robe, g_currentOperator.ime,
                      g_currentOperator.id_radnika);
    }
    MonthLog(text);
}

bool CDocLinesDlgBase::PrepareLine(ItemRec& line, const char* presetCode, bool editing, int position) {
    if (!PickLine(line, presetCode, editing)) {
        return false;
    }
    // Stamped after PickLine, because an override may replace the whole record, as the component
    // receipts do, and would wipe values set earlier.
    StrCopyBounded(line.sifra_mjesta_troska, m_szMt);
    line.prioritet_popusta = position;
    StrCopyBounded(line.broj_ulaza, m_pHeader->broj_ulaza);
    StrCopyBounded(line.datum_promjene, m_pHeader->datum_promjene);
    StrCopyBounded(line.sifra_partnera, m_pHeader->sifra_partnera);
    StrCopyBounded(line.knjizio, g_currentOperator.ime);
    StrCopyBounded(line.sifra_operatera, g_currentOperator.id_radnika);
    return true;
}

// Hands the line and its save step to the line dialog and reports whether it closed with OK. The
// step keeps a plain pointer to the line, so the caller's record has to live until DoModal
// returns.
bool CDocLinesDlgBase::RunLineDialog(ItemRec* line, bool isNew, TransactionStep save) {
    std::unique_ptr<CReceiptLineDlgBase> dlg = NewLineDialog();
    dlg->m_bNew = isNew ? 1 : 0;
    dlg->m_pLine = line;
    dlg->m_pHeader = m_pHeader;
    dlg->m_saveLine = [this, line, save = std::move(save)](DbConnection* conn, char* e) {
        // Set again right before the write, so the line is stored under this document's cost
        // centre whatever happened to the field in the dialog.
        StrCopyBounded(line->sifra_mjesta_troska, m_szMt);
        return save(conn, e);
    };
    return dlg->DoModal() == gui::IDOK;
}

// Serves both new and changed lines, told apart by m_bNewLine; a change needs a selected row. The
// user works on a copy, so cancelling leaves the list node as it was.
void CDocLinesDlgBase::EditLine() {
    Unbook();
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
    // A new line goes to the end: with 7 rows it gets position 8. A changed line gets its row
    // number plus one, so row 2 is stored as position 3.
    if (!PrepareLine(*line, newLine ? "" : line->sifra_robe, !newLine, newLine ? rowCount_ + 1 : row + 1)) {
        return;
    }
    ItemRec* l = line.get();
    const bool saved = RunLineDialog(l, newLine, [this, l, newLine](DbConnection* conn, char* e) {
        return newLine ? kind_.insertLine(conn, l, e) : kind_.updateLine(conn, l, e);
    });
    if (!saved) {
        return;
    }
    if (!newLine) {
        *node = *line;
        ShowRow(row, *node);
        LogLine(LineEvent::kChanged, *line);
        return;
    }
    // The row must point at the node in lines_ and not at the local record, which is gone when
    // this method returns.
    ItemRec* added = ListAppendAs(lines_, *line);
    const int at = rowCount_;
    list_->AppendRows({{kind_.rowTexts(*added), RowImage(*added), reinterpret_cast<std::intptr_t>(added), {}}});
    ++rowCount_;
    list_->EnsureVisible(at);
    list_->SelectRow(at);
    LogLine(LineEvent::kCreated, *line);
}

// The new line takes the position of the selected one, and the lines from there on move down.
// Inserting at position 3 of five lines puts the old third, fourth and fifth in below, and they
// are stored as 4, 5 and 6.
void CDocLinesDlgBase::InsertLineAbove() {
    const int row = list_->SelectedRow();
    auto* selected = row < 0 ? nullptr : reinterpret_cast<ItemRec*>(list_->ItemData(row));
    if (selected == nullptr) {
        Message(gui::kNoRowSelected);
        return;
    }
    const int position = selected->prioritet_popusta;
    Unbook();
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
    ItemRec* l = line.get();
    const bool saved = RunLineDialog(l, true, [this, l, &below, position](DbConnection* conn, char* e) {
        // A 0 from the insert or from a reorder stops the step and is passed on as its failure, so
        // the remaining positions are not written.
        if (kind_.insertLine(conn, l, e) == 0) {
            return 0;
        }
        int32_t next = position + 1;
        for (int32_t id : below) {
            if (kind_.updateOrder(conn, id, next++, e) == 0) {
                return 0;
            }
        }
        return 1;
    });
    if (!saved) {
        return;
    }
    LogLine(LineEvent::kInserted, *line);
    LoadLines();
    // The new line sits at row position - 1. If the reload failed, rowCount_ is 0, at becomes -1
    // and nothing is selected.
    const int at = std::min(position - 1, rowCount_ - 1);
    if (at >= 0) {
        list_->EnsureVisible(at);
        list_->SelectRow(at);
    }
}

void CDocLinesDlgBase::OnDeleteLine() {
    Unbook();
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
    // A copy, because the reload below frees the node while its code and id are still needed.
    const ItemRec deleted = *line;
    // The delete and the new positions of the lines after it: both or neither.
    std::vector<std::pair<int32_t, int32_t>> moves;
    int32_t position = 1;
    for (auto* l = ListFirstAs<ItemRec>(lines_); l != nullptr; l = ListNextAs(l)) {
        if (l->id == deleted.id) {
            continue;
        }
        // Lines before the deleted one keep their place and are skipped. Deleting row 1 of four
        // lines leaves the first at 1 and moves the third to 2 and the fourth to 3.
        if (position >= row + 1) {
            moves.emplace_back(l->id, position);
        }
        ++position;
    }
    char errmsg[kErrMsgSize] = "";
    const int ok = SqlRunInTransaction(
        &g_dbConnection,
        {[this, &deleted](DbConnection* conn, char* e) { return kind_.deleteLine(conn, deleted.id, e); },
         [this, &moves](DbConnection* conn, char* e) {
             for (const auto& [id, pos] : moves) {
                 if (kind_.updateOrder(conn, id, pos, e) == 0) {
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
    LogLine(LineEvent::kDeleted, deleted);
    LoadLines();
    if (rowCount_ > 0) {
        // Selects the line that moved up into the gap, or the new last one. Scrolling further down
        // first keeps its followers in view: with 30 lines left and row 4 selected, row 15 is made
        // visible.
        const int at = std::min(row, rowCount_ - 1);
        list_->EnsureVisible(std::min(at + kRowsShownBelow, rowCount_ - 1));
        list_->SelectRow(at);
    }
}

void CDocLinesDlgBase::OnTotals() {
    if (rowCount_ == 0) {
        return;
    }
    // The totals and their booking work on the lines as stored, read whole.
    if (LoadLines() == 0) {
        return;
    }
    std::unique_ptr<CDocTotalsDlgBase> totals = NewTotalsDialog();
    totals->m_pLines = lines_;
    totals->m_pHeader = m_pHeader;
    // A result other than 0 closes this dialog too; on 0 the user returns to the lines.
    if (totals->DoModal() != 0) {
        EndDialog(0);
    }
}
