/*
 * Runs the document list of one cost centre and year. A reader from the kind's table fills docs_,
 * FillList turns its records into rows that carry each record's address, and the commands act on
 * the record behind the selected row. New headers, deletes and transfers end in RefreshList, while
 * a header edit or a visit to the lines redraws just the one row. Every row pointer is therefore
 * good only until docs_ is cleared again. A refused command or a database error ends the command,
 * usually after a message.
 */
#include "stock/doc_list_dlg.h"

#include <QApplication>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>

#include "common/db_core.h"
#include "common/doc_numbers.h"
#include "common/number.h"
#include "common/text.h"
#include "db/doc_numbering.h"
#include "db/item_row.h"
#include "masterdata/cost_centre_dialogs.h"
#include "stock/calculation_header_dlg.h"
#include "stock/doc_lines_dlg.h"
#include "ui/flat_button.h"
#include "ui/date_entry_dialog.h"
#include "ui/format_list_ctrl.h"
#include "ui/program_services.h"
#include "platform/settings/settings_store.h"

namespace {

// The header values a transfer mirrors with the opposite sign.
void NegateValues(DocHeaderRec& h) {
    // Flips the fields in place through pointers, so 100.00 becomes -100.00. A second call would
    // restore the signs, so it is run once, on the target copy and not on the listed record.
    for (double* v : {&h.vri_nabave, &h.vri_rabata, &h.vri_ztd, &h.vri_ztk, &h.vri_marze, &h.vri_por_osnove,
                      &h.vri_maloprodaje, &h.vri_bez_poreza, &h.vri_rabata_izlaz, &h.vri_poreza, &h.vri_potrosnje,
                      &h.vri_trosarine, &h.vri_popusta, &h.vri_priznati_iznis}) {
        *v = -*v;
    }
}

}  // namespace

// The texts are placed by index, so their order has to match the kind's columns. Seven texts come
// first and five last: a kind that passes 3 value texts gets rows of 15 and needs 15 columns.
std::vector<std::string> DocListRowTexts(const DocHeaderRec& d, std::vector<std::string> values) {
    std::vector<std::string> texts{d.naziv_partnera,   d.datum_promjene, d.broj_ulaza, d.broj_fakture,
                                   d.broj_dostavnice, d.vezni_dokument, d.tip_racuna};
    // values is the function's own copy, so its strings can be moved out; it must not be read
    // after this.
    texts.insert(texts.end(), std::make_move_iterator(values.begin()), std::make_move_iterator(values.end()));
    for (const char* text : {d.opis_operatera, d.vrijeme, d.sifra_partnera, d.sifra_mjesta_troska}) {
        texts.emplace_back(text);
    }
    texts.push_back(FormatInt(d.dnevnik, 0, 8));
    return texts;
}

// The kind is kept as a reference, so its table has to outlive the dialog. Both list anchors exist
// before any control does, because the commands and FillList use them without a null check.
CDocListDlgBase::CDocListDlgBase(const Shape& shape, const DocListKind& kind, QWidget* parent)
    : CYearListDlgBase(shape, parent), kind_(kind) {
    docs_ = ListCreate();
    transferLines_ = ListCreate();
    int column = 0;
    for (const StockColumn& c : kind.columns) {
        List().InsertColumn(column++, c.title, c.width, c.align);
    }
    List().SetRowImages({kind.rowImages[0], kind.rowImages[1]}, ListRowHeight(ProgramSettings()));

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

    OnCommand(kNew, [this] { OnNew(); });
    OnCommand(kEdit, [this] { OnEdit(); });
    OnCommand(kLines, [this] { OnOpenLines(); });
    OnCommand(kDelete, [this] { OnDelete(); });
    OnCommand(kTransferButton, [this] { TransferToCostCentre(); });
    OnCommand(kCentralButton, [this] { OnTransfer(); });
    // The row passed by the signal is ignored: OnEdit works on the selected row, as the button
    // does.
    connect(&List(), &gui::ListControl::RowDoubleClicked, this, [this](int) { OnEdit(); });
}

// Releases the two anchors made in the constructor. Row data pointing into docs_ must not be
// followed from here on.
CDocListDlgBase::~CDocListDlgBase() {
    ListDestroy(&docs_);
    ListDestroy(&transferLines_);
}

void CDocListDlgBase::OnInitDialog() {
    CYearListDlgBase::OnInitDialog();
    // The base class may already have ended the dialog, and then the buttons are left as they are.
    if (IsEnded()) {
        return;
    }
    // A server setting of blanks alone counts as not set and hides the export button. The other
    // button depends on a flag that the kind names by a pointer to member.
    ShowItem(kCentralButton, !TrimmedText(g_registrySettings.SendServer).empty());
    ShowItem(kTransferButton, g_settingsFlags.*kind_.transferFlag != 0);
}

// Fills docs_ for one search mode and gives the reader's result; on 0 the reason is in errmsg.
int CDocListDlgBase::ReadRows(int mode, const std::string& number, const std::string& dateText,
                              const std::string& name, char* errmsg) {
    // The old rows still carry addresses of the cleared records, so FillList has to follow before
    // a command uses a row.
    ListClear(docs_);
    const int year = Year();
    const std::string* typed[] = {&number, &dateText, &name};
    // mode indexes typed as well as the kind's all and scan tables, each with three entries, so it
    // is checked before the first use.
    if (mode < kByNumber || mode > kByName) {
        StrCopyBounded(errmsg, kErrMsgSize, "Not supported");
        return 0;
    }
    const std::string& text = *typed[mode];
    // Decides between the whole year and a search. A number or name of blanks reads the whole year
    // through all[mode], while "12" goes to scan[mode]; for dates it is a leading "-" that means
    // the whole year.
    const bool whole = mode == kByDate ? text.starts_with("-") : TrimmedText(text).empty();
    return whole ? kind_.all[mode](&g_dbConnection, docs_, year, CostCentre(), errmsg)
                 : kind_.scan[mode](&g_dbConnection, docs_, year, text.c_str(), CostCentre(), errmsg);
}

// Rebuilds the rows from docs_ in list order, with repainting off until they are all in place.
void CDocListDlgBase::FillList() {
    CFormatListCtrl& list = List();
    list.setUpdatesEnabled(false);
    list.DeleteAllItems();
    std::vector<gui::ListControl::Row> rows;
    rows.reserve(static_cast<size_t>(ListCount(docs_)));
    int selected = 0;
    int row = 0;
    for (auto* d = ListFirstAs<DocHeaderRec>(docs_); d != nullptr; d = ListNextAs(d), ++row) {
        // The record's address becomes the row data that SelectedDocument reads back. A
        // promjenjivost of 0 gives the row the colour of an open document.
        rows.push_back(
            {kind_.rowTexts(*d), 0, reinterpret_cast<std::intptr_t>(d), AppendedRowColour(d->promjenjivost == 0)});
        // The whole number must match. If the remembered document is not in the list, selected
        // stays 0 and the first row is chosen.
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
    // The number serves one refill; later ones start at the first row unless RememberNumber is
    // called again.
    remembered_[0] = '\0';
}

// Redraws a row in place, so the row data stays and still points to the same record. The caller
// passes the row that belongs to rec.
void CDocListDlgBase::UpdateRow(int row, const DocHeaderRec& rec) {
    const std::vector<std::string> texts = kind_.rowTexts(rec);
    for (size_t c = 0; c < texts.size(); ++c) {
        List().SetItemText(row, static_cast<int>(c), texts[c]);
    }
    List().SetItemTextColour(row, rec.promjenjivost != 0 ? 0 : kOpenRowColour, true);
    List().SetItemStyle(row, kOpenRowStyle, true);
}

DocHeaderRec* CDocListDlgBase::SelectedDocument() { return SelectedRecord<DocHeaderRec>(List()); }

const DocHeaderRec* CDocListDlgBase::PrintedDocument(int index, bool prints, const char* entryText) {
    if (index <= 0) {
        return nullptr;
    }
    const DocHeaderRec* node = SelectedDocument();
    if (node == nullptr) {
        Message(gui::kNoRowSelected);
        return nullptr;
    }
    // The rights are asked for only when the entry prints and a row is selected, so other choices
    // never start the check.
    if (!prints || Program().CheckRights("VMOIEC", entryText) != 1) {
        return nullptr;
    }
    RefreshServerDateTime();
    return node;
}

void CDocListDlgBase::RememberNumber(const char* number) { StrCopyBounded(remembered_, number); }

// Handles both a new and a changed header, told apart by m_bNewDoc, which OnNew and OnEdit set
// just before the call. Only a change needs a selected row.
void CDocListDlgBase::EditDocument() {
    UpdateData(true);
    const int row = List().SelectedRow();
    DocHeaderRec* node = SelectedDocument();
    if (m_bNewDoc == 0 && node == nullptr) {
        Message(gui::kNoRowSelected);
        return;
    }
    // The header dialog edits a copy: the list keeps what is stored until the save succeeded.
    auto rec = std::make_unique<DocHeaderRec>();
    // A new record gets just the cost centre here; the number is still missing and comes from
    // StoreEditedHeader.
    if (m_bNewDoc != 0) {
        StrCopyBounded(rec->sifra_mjesta_troska, CostCentre());
    } else {
        *rec = *node;
    }
    std::unique_ptr<CDocHeaderDlgBase> dlg = NewHeaderDialog();
    dlg->m_bNew = m_bNewDoc;
    dlg->m_pRec = rec.get();
    dlg->m_nYear = Year();
    StrCopyBounded(dlg->m_szMt, CostCentre());
    dlg->m_sMtCaption = CostCentreCaption();
    if (dlg->DoModal() == 0) {
        return;
    }
    char errmsg[kErrMsgSize] = "";
    char prefix[8];
    // The type is read from the copy after the dialog has closed, so a type chosen there counts. A
    // first letter 'I', as in "INT", selects the internal series and any other letter the partner
    // series.
    MakeDocPrefix(Year(), rec->tip_racuna[0] == 'I' ? kind_.internalKind : kind_.partnerKind, prefix);
    if (StoreEditedHeader(rec.get(), m_bNewDoc != 0, prefix, CostCentre(), kind_.nextNumber, kind_.insertHeader,
                          kind_.saveHeader, errmsg) == 0) {
        Message(errmsg);
        return;
    }
    // The new document has no row yet. Its number is remembered before the refresh, so that
    // FillList can select it.
    if (m_bNewDoc != 0) {
        RememberNumber(rec->broj_ulaza);
        RefreshList();
        return;
    }
    *node = *rec;
    // The dialog was modal and the list was not refilled, so row still belongs to node and no new
    // read is needed.
    UpdateRow(row, *node);
}

// The lines dialog receives the listed record itself, not a copy. It can change the header
// whatever way it is closed, so the row is redrawn without looking at the result.
void CDocListDlgBase::OnOpenLines() {
    const int row = List().SelectedRow();
    DocHeaderRec* node = SelectedDocument();
    if (node == nullptr) {
        Message(gui::kNoRowSelected);
        return;
    }
    std::unique_ptr<CDocLinesDlgBase> dlg = NewLinesDialog();
    dlg->m_pHeader = node;
    dlg->m_nYear = Year();
    StrCopyBounded(dlg->m_szMt, CostCentre());
    dlg->m_sMtCaption = CostCentreCaption();
    dlg->DoModal();
    UpdateRow(row, *node);
    FocusItem(kList);
}

// Deletes a header only if it is the last of its series and has no lines, which keeps the
// numbering free of gaps.
void CDocListDlgBase::OnDelete() {
    const DocHeaderRec* node = SelectedDocument();
    if (node == nullptr) {
        Message(gui::kNoRowSelected);
        return;
    }
    if (!AskYesNo(StrPrintf("Dali želite obrisati temeljnicu: %s", node->broj_ulaza), gui::Icon::Question, false)) {
        return;
    }
    char errmsg[kErrMsgSize] = "";
    char last[20];
    // The buffer goes in with the selected number and comes back with the last one of the series.
    // If document 5 is selected and the last is 7, the comparison below refuses the delete.
    StrCopyBounded(last, node->broj_ulaza);
    if (kind_.lastNumber(&g_dbConnection, last, node->sifra_mjesta_troska, errmsg) == 0) {
        Message(errmsg);
        return;
    }
    if (std::strcmp(last, node->broj_ulaza) != 0) {
        Message("Error - nije odabrana zadnja temeljnica ??");
        return;
    }
    // The order matters: a failed check for lines skips deleteHeader, and whichever call failed
    // has left its text in errmsg.
    if (kind_.checkNoLines(&g_dbConnection, node->broj_ulaza, node->sifra_mjesta_troska, errmsg) == 0 ||
        kind_.deleteHeader(&g_dbConnection, node->broj_ulaza, node->sifra_mjesta_troska, errmsg) == 0) {
        Message(errmsg);
        return;
    }
    RefreshList();
}

void CDocListDlgBase::OnTransfer() {
    const DocHeaderRec* node = SelectedDocument();
    if (node == nullptr || TrimmedText(node->broj_ulaza).empty()) {
        return;
    }
    if (!AskYesNo(StrPrintf("Da li želite prijenos dokumenta %s ?", node->broj_ulaza), gui::Icon::Question, false)) {
        return;
    }
    char errmsg[kErrMsgSize] = "";
    // Only 1 counts as exported. Any other result with an empty errmsg ends without a message.
    if (kind_.exportDocument(this, CostCentre(), node->broj_ulaza, errmsg) == 1) {
        Message(StrPrintf(kind_.exportedText, node->broj_ulaza));
    } else if (errmsg[0] != '\0') {
        Message(errmsg);
    }
}

// Creates the mirror of a finished internal document in another cost centre, with negated
// quantities and values. All checks and questions come before the lines are read, so a refusal
// changes nothing.
void CDocListDlgBase::TransferToCostCentre() {
    const DocHeaderRec* node = SelectedDocument();
    if (node == nullptr) {
        Message(gui::kNoRowSelected);
        return;
    }
    // A link text that starts with 'M' means the mirror exists already, so a second one is
    // refused.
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
    if (!AskYesNo(StrPrintf("Dali želite napraviti prijenos temeljnice: %s", node->broj_ulaza), gui::Icon::Question,
                  false)) {
        return;
    }
    CCostCentreDlg picker(this);
    SetUpCostCentrePicker(picker, CostCentre());
    if (ShapeOf().activity[0] != '\0') {
        picker.m_bNonTrade = 0;
    }
    if (picker.DoModal() == 0) {
        return;
    }
    if (std::strcmp(picker.m_szMtSif, CostCentre()) == 0) {
        Message("Prijenos dokumenta ne može biti napravljen na isto mjesto troška ?");
        return;
    }
    // Every exit from here on has to restore the cursor, and does so before its message appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    char errmsg[kErrMsgSize] = "";
    ListClear(transferLines_);
    int ok = kind_.readLines(&g_dbConnection, transferLines_, node->broj_ulaza, CostCentre(), errmsg);
    if (ok == 0 || ListCount(transferLines_) == 0) {
        QApplication::restoreOverrideCursor();
        Message(ok == 0 ? errmsg : "Ne postoje stavke komponenti ?");
        return;
    }
    DocHeaderRec source = *node;
    auto target = std::make_unique<DocHeaderRec>(*node);
    StrCopyBounded(target->sifra_mjesta_troska, picker.m_szMtSif);
    NegateValues(*target);
    // The old cost centre has to reach sifra_objekta before it is overwritten. A line of 5 pieces
    // moved from A to B ends with quantity -5, sifra_objekta A and sifra_mjesta_troska B.
    for (auto* l = ListFirstAs<ItemRec>(transferLines_); l != nullptr; l = ListNextAs(l)) {
        l->kolicina = -l->kolicina;
        StrCopyBounded(l->sifra_objekta, l->sifra_mjesta_troska);
        StrCopyBounded(l->sifra_mjesta_troska, picker.m_szMtSif);
    }
    char prefix[8];
    MakeDocPrefix(Year(), kind_.internalKind, prefix);
    // The number is drawn from the internal series of the target cost centre. The callback may run
    // again with another number, so everything that depends on the number is set inside it.
    ok = InsertWithNextNumber(
        &g_dbConnection, target.get(), prefix, picker.m_szMtSif, kind_.nextNumber,
        [this, &source](DbConnection* conn, DocHeaderRec* h, char* e) {
            if (std::strlen(h->broj_ulaza) != kDocNumberLength) {
                StrCopyBounded(e, kErrMsgSize, "Error kreiranje temeljnice dokumenta ?");
                return 0;
            }
            for (auto* l = ListFirstAs<ItemRec>(transferLines_); l != nullptr; l = ListNextAs(l)) {
                StrCopyBounded(l->broj_ulaza, h->broj_ulaza);
            }
            // Each attempt marks a fresh copy, so nothing from a failed attempt carries over and
            // the listed record stays untouched. insertAll receives the source's key and the
            // marked broj_fakture together with the new document.
            DocHeaderRec marked = source;
            MarkTransfer(&marked, h);
            return kind_.insertAll(conn, h, transferLines_, source.broj_ulaza, source.sifra_mjesta_troska,
                                   marked.broj_fakture, e);
        },
        errmsg);
    QApplication::restoreOverrideCursor();
    if (ok == 0) {
        Message(errmsg);
    }
    // The list is read again after a failure too. node points into the old list and must not be
    // used past this call.
    RefreshList();
}
