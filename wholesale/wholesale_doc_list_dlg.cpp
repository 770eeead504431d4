/*
 * Lists the wholesale documents of one kind, year and register, and starts the header, lines,
 * print and transfer actions on the selected row. The kind, year, register and search mode live in
 * place_; the handlers that change one of them call Refill, which reads the records into docs_ and
 * lets Fill build the rows. Each row carries a pointer to its record in docs_, so a pointer taken
 * from a row is good only until the next Refill. Edits work on that same record, after which
 * RefreshRow redraws the row without a new read.
 */
#include "wholesale/wholesale_doc_list_dlg.h"

#include <QApplication>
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
#include "documents/doc_list_top.h"
#include "masterdata/partner_dialogs.h"
#include "platform/gui/list_control.h"
#include "ui/bgr_colour.h"
#include "ui/date_entry_dialog.h"
#include "ui/dialog_look.h"
#include "ui/edit_classes.h"
#include "ui/icon_resources.h"
#include "ui/leave_edit.h"
#include "ui/list_dialog_helpers.h"
#include "wholesale/wholesale_docs.h"
#include "wholesale/wholesale_header_dlg.h"
#include "wholesale/wholesale_lines_dlg.h"

namespace {

constexpr Colour kBackground = Rgb(215, 228, 253);

// The order is fixed by the code that uses the index: kKindEntries lists its texts in the same
// order, EditHeader takes kind 1 as the internal issue and OnLines takes kind 2 as the offer. A
// new kind belongs at the end of both arrays.
constexpr const char* kKinds[] = {"IRP", "IRI", "PON"};

// The remembered register when it is one of the firm's cost centres' registers.
int LookUpWholesaleRegister(DbConnection* conn, const char* preferred, const char* firm, char (&code)[11],
                            char (&caption)[kRegisterOpisSize], char* errmsg) {
    return QDbGetMkdForPs(conn, preferred, firm, code, caption, errmsg);
}

constexpr DocListKeys kPlaceKeys = {"Fakture", kKinds, "iFaktWhat", "1", LookUpWholesaleRegister};

constexpr const char* kKindEntries[] = {"Faktura / Otpremnica", "Izdatnica interna", "Pounuda"};

constexpr DocListTopShape kTop = {
    {CWholesaleDocListDlg::kNumberLabel, CWholesaleDocListDlg::kNumber, CWholesaleDocListDlg::kDateLabel,
     CWholesaleDocListDlg::kDate, CWholesaleDocListDlg::kPartnerLabel, CWholesaleDocListDlg::kPartner,
     CWholesaleDocListDlg::kRefill, CWholesaleDocListDlg::kKind, CWholesaleDocListDlg::kYear,
     CWholesaleDocListDlg::kPrint, CWholesaleDocListDlg::kMkdButton, CWholesaleDocListDlg::kMkdText},
    "Faktura / Ponuda", kKindEntries, "Ispis fakture / ponude", /*kindByNumberOnly=*/false,
    /*pickerAtRegister=*/false};

// The texts go to the columns by position, so their order has to match the column table in
// OnInitDialog, fifteen of each. The sixth text has two sources: a row just read shows
// vezni_dokument, a row redrawn after an action shows sifra_vrste_dokumenta.
std::vector<std::string> RowTexts(const DocHeaderRec& h, bool refreshed) {
    // The eighth text adds four amounts that WholesaleTotalsToHeader stores: VAT base, consumption
    // tax, the part without VAT and the fee. With 100, 3, 20 and 0.5 it shows 123.50.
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

// Qt keeps the text colour per cell, so a whole row is coloured column by column.
void ColourRow(QTreeWidgetItem* item, int columns, const QColor& colour) {
    for (int c = 0; c < columns; ++c) {
        item->setForeground(c, colour);
    }
}

}  // namespace

CWholesaleDocListDlg::CWholesaleDocListDlg(QWidget* parent) : gui::Dialog(kTemplateId, parent), place_(kPlaceKeys) {
    SetTitle("Veleprodaja izlazne fakturev / ponude");
    resize(790, 560);
    // The list comes first, so that opening the dialog does not put the focus into a search field.
    list_ = CreateListControl(kList, {10, 100, 770, 392});
    // The callbacks are matched by position: refill, search focus, kind, year left, print,
    // register. Swapping the two that take the same kind of argument would still compile.
    AddDocListTop(*this, kTop, NewWholesaleDateEdit(),
                  {[this] { Refill(); }, [this](int mode) { OnSearchFocus(mode); }, [this](int index) { OnKind(index); },
                   [this] { OnYearLeft(); }, [this](int index) { OnPrint(index); }, [this] { OnMkd(); }});
    // The entries are added in their own order, so that the combo index can serve OnPrint directly
    // as the index into WholesalePrintEntries.
    for (const WholesalePrintEntry& e : WholesalePrintEntries()) {
        AddComboString(kPrint, e.text);
    }
    CreateButton(kLines, "Stavke", {10, 502, 110, 48});
    CreateButton(kNew, "Nova", {126, 502, 110, 48});
    CreateButton(kChange, "Izmjena", {242, 502, 110, 48});
    CreateButton(kTransfer, "Prijenos dokumenta", {358, 502, 150, 48});
    CreateButton(kKeyboard, "Keyboard", {514, 502, 110, 48});
    CreateButton(gui::IDCANCEL, "EXIT", {670, 502, 110, 48});
    CreateButton(gui::IDOK, "Ok", {630, 6, 10, 10});
    ShowItem(gui::IDOK, false);
    EnableItem(gui::IDOK, false);

    OnCommand(kTransfer, &CWholesaleDocListDlg::OnTransfer);
    OnCommand(kLines, &CWholesaleDocListDlg::OnLines);
    OnCommand(kNew, &CWholesaleDocListDlg::OnNew);
    OnCommand(kChange, &CWholesaleDocListDlg::OnChange);
    OnCommand(kKeyboard, [] { StartOnScreenKeyboard(); });
    // The row number from the signal is dropped because OnLines asks the list for the selection
    // itself.
    connect(list_, &gui::ListControl::RowDoubleClicked, this, [this](int) { OnLines(); });
}

CWholesaleDocListDlg::~CWholesaleDocListDlg() { CLeaveNumericEdit::ForgetDialog(this); }

void CWholesaleDocListDlg::OnInitDialog() {
    gui::Dialog::OnInitDialog();
    // Has to precede place_.Load below, which is given the year of the server date.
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

    // Year and kind are shown from place_ and not from the controls, so loading it comes before
    // both.
    place_.Load(g_serverDateTime.year);
    ShowDocListYear(*this, kTop, place_.Year());
    SetComboSel(kKind, place_.Kind());

    std::string problem;
    // Without a register there is nothing to list. EndDialog does not leave this function, so the
    // return is needed to keep Refill from running with no register open.
    if (!place_.OpenRegister(&g_dbConnection, g_registrySettings.FirSifra, problem)) {
        Message(problem);
        EndDialog(0);
        return;
    }
    Refill();
    ShowDocListRegister(*this, kTop, place_);
    // Transfer is offered only when a send server is configured.
    ShowItem(kTransfer, !IsBlankText(g_registrySettings.SendServer));
    FocusItem(kList);
}

void CWholesaleDocListDlg::Refill() {
    // From here until Fill has rebuilt the rows, the old rows still carry pointers to records that
    // are gone. Nothing in between may use SelectedNode or the row data.
    ListClear(docs_.get());
    const std::string number = ItemText(kNumber);
    const std::string partner = ItemText(kPartner);
    const std::string date = WholesaleDateText(dynamic_cast<CDateEdit*>(Item(kDate)));
    ShowDocListMode(*this, kTop, place_.Mode());
    // The search mode and the three search texts together choose the reader, and the same texts
    // are then handed to the read.
    const WholesaleReader reader = ChooseWholesaleReader(place_.Mode(), number, date, partner);
    char errmsg[kErrMsgSize] = "";
    if (ReadWholesaleDocs(&g_dbConnection, docs_.get(), reader, place_.Prefix(), place_.Year(), number, date, partner,
                          place_.Register().c_str(), errmsg) == 0) {
        Message(errmsg);
    }
    // Runs after a failed read too: the rows must be replaced in either case, since the old ones
    // point to cleared records.
    Fill();
}

void CWholesaleDocListDlg::Fill() {
    list_->DeleteAllItems();
    std::vector<gui::ListControl::Row> rows;
    // Row 0 is the default selection. When EditHeader has left a number in selectNumber_ and it
    // stands at index 2, row 2 is selected; when the search leaves that document out, the first
    // row stays chosen.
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
    // The wish holds for one fill only, so later refills start at the top again.
    selectNumber_.clear();
}

// Redraws one row from the record in memory, which keeps the selection and scroll position and
// needs no database read.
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
    // An unmarked row is set to black explicitly, otherwise a row that has just lost its mark
    // would keep its earlier colour.
    ColourRow(list_->topLevelItem(row), list_->ColumnCount(),
              mark.coloured ? QColorFromBgr(mark.colour) : QColor(Qt::black));
}

// The result points into docs_ and is not owned by the caller. With no selection it is null and
// the row, when asked for, is -1.
DocHeaderRec* CWholesaleDocListDlg::SelectedNode(int* row) const {
    const int at = list_->SelectedRow();
    if (row != nullptr) {
        *row = at;
    }
    return at < 0 ? nullptr : reinterpret_cast<DocHeaderRec*>(list_->ItemData(at));
}

void CWholesaleDocListDlg::OnSearchFocus(int mode) {
    // The mode is stored first because Refill picks the reader by it.
    place_.SetMode(mode);
    Refill();
}

void CWholesaleDocListDlg::OnYearLeft() {
    place_.SetYear(LeadingInt(ItemText(kYear)));
    // Shows the year that place_ holds after the change, so the field agrees with what is listed,
    // whatever was typed.
    ShowDocListYear(*this, kTop, place_.Year());
    Refill();
}

void CWholesaleDocListDlg::OnKind(int index) {
    place_.SetKind(index);
    Refill();
    FocusItem(kNumber);
}

void CWholesaleDocListDlg::OnMkd() {
    // When the picker reports no choice, the list and its selection stay as they are.
    if (PickDocListRegister(*this, kTop, place_)) {
        Refill();
    }
}

int CWholesaleDocListDlg::RunHeader(CWholesaleHeaderDlg& dlg) { return dlg.DoModal(); }
int CWholesaleDocListDlg::RunLines(CWholesaleLinesDlg& dlg) { return dlg.DoModal(); }

// The header pointer decides which record the dialog works on: the local one for a new document, a
// local copy for a read-only one, and the node in docs_ itself for a changeable one. The storing
// below goes through the same pointer.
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
        StrCopyBounded(fresh.sifra_blagajne, place_.Register());
        // A new document starts with the flag set, so the first WholesaleInvalidateTotals on it
        // returns 1.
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
    // msg_ is a member and outlives the dialog, so it is emptied to keep the previous document's
    // message from showing up in this one.
    msg_ = WholesaleMsgRec{};
    CWholesaleHeaderDlg dlg(this);
    dlg.m_pHeader = header;
    dlg.m_pMsg = &msg_;
    dlg.m_bNew = newDocument;
    dlg.m_bReadOnly = readOnly;
    dlg.m_iYear = place_.Year();
    dlg.m_iKind = place_.Kind();
    dlg.m_mkd = place_.Register();
    dlg.m_mkdCaption = place_.RegisterCaption();
    dlg.m_bInternal = place_.Kind() == 1;
    // A read-only run ends here whichever button closed it, so nothing below can store the copy.
    if (RunHeader(dlg) != gui::IDOK || readOnly) {
        return;
    }
    char errmsg[kErrMsgSize] = "";
    if (newDocument) {
        if (StoreNewWholesaleDocument(&g_dbConnection, header, place_.Prefix().c_str(), place_.Register().c_str(), dlg.m_bOffer,
                                      errmsg) == 0) {
            Message(errmsg);
            return;
        }
        selectNumber_ = header->broj_ulaza;
        // In this branch header points to the local record, not into docs_, so it survives the
        // Refill and can still be read for the log and the message below.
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
    // The message is stored under the document's number, so this follows the header store, and a
    // failed store never gets here.
    StrCopyBounded(msg_.broj_ulaza, header->broj_ulaza);
    if (QDbSaveVelMsg(&g_dbConnection, &msg_, errmsg) == 0) {
        Message(errmsg);
    }
    // The checks run from left to right, so the offer update is called only for a changed document
    // that the dialog marked as an offer. A failure here or in the message save is shown, but the
    // header stays stored.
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
    // An offer whose text_dva begins with 'I', as in "IRP" or "IRI", is refused, and the message
    // names that text. Other kinds are not held back by it.
    if (place_.Kind() == 2 && node->text_dva[0] == 'I') {
        Message(StrPrintf("Ponuda je proknjižena sa fakturom\n%s", node->text_dva));
        return;
    }
    CWholesaleLinesDlg dlg(this);
    dlg.m_pHeader = node;
    dlg.m_bReadOnly = WholesaleReadOnly(*node);
    dlg.m_mkd = place_.Register();
    dlg.m_mkdCaption = place_.RegisterCaption();
    RunLines(dlg);
    // Done whatever the dialog returned, since it worked on the node itself and may have changed
    // it before closing.
    RefreshRow(row);
}

void CWholesaleDocListDlg::RequestReport() {
    std::string message;
    WriteReportRequest(&message);
}

// This blocks the interface thread for one second, and the window does not repaint meanwhile;
// OnPrint sets the wait cursor beforehand.
void CWholesaleDocListDlg::WaitForReport() { QThread::msleep(1000); }

void CWholesaleDocListDlg::OnPrint(int index) {
    // The first entry, index 0, prints nothing.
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
    // There are three outcomes: no value means print, a text is shown as the reason, and an empty
    // text refuses silently. Both refusals still go on to the wait and the mark below, while a
    // cancelled partner or period dialog leaves the method at once.
    if (const auto refusal = WholesalePrintRefusal(index, node->broj_ulaza)) {
        if (!refusal->empty()) {
            Message(*refusal);
        }
    } else {
        RefreshServerDateTime();
        // The request travels through this global, as RequestReport takes no arguments. It has to
        // be filled, completed with partner and dates, and finished before that call.
        ReportRequest& r = g_reportRequest;
        FillWholesalePrintRequest(r, entry, *node, place_.Year(), g_currentOperator.ime, g_currentOperator.id_radnika,
                                  g_serverDateTime.dateText, g_registrySettings.FirSifra,
                                  g_registrySettings.FirVlasnik, g_registrySettings.FirVl2);
        if (entry.ask == PrintAsk::PartnerPeriod) {
            // The picker's choice is read from this global, so it is emptied first to keep an
            // earlier partner out of the request.
            SelectedPartner = SelectedPartnerRec{};
            if (RunPicker<CPartnerListDlg>(this, g_registrySettings.FirVlasnik) != gui::IDOK) {
                return;
            }
            SetWholesalePrintPartner(r, SelectedPartner.sifra_partnera, SelectedPartner.naziv_partnera);
        }
        // PartnerPeriod passes this test as well, so such a report asks for the partner first and
        // then for the dates.
        if (entry.ask != PrintAsk::Nothing) {
            CDateDlg period(this);
            period.range = 1;
            period.year = place_.Year();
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
    // Only the first cell is rewritten, in the same shape as in RowTexts: the number, two spaces
    // and the mark. The record in docs_ is not changed.
    list_->SetItemText(row, kColNumber, std::string(node->broj_ulaza) + "  " + mark);
}

int CWholesaleDocListDlg::Export(const char* reg, const char* number, char* errmsg) {
    return ExportFaktPrepare(this, reg, number, errmsg);
}

void CWholesaleDocListDlg::OnTransfer() {
    DocHeaderRec* node = SelectedNode();
    // With no selection or a blank number the button does nothing and shows no message.
    if (node == nullptr || StrIsSpaces(node->broj_ulaza) != 0) {
        return;
    }
    if (!AskYesNo(StrPrintf("Da li želite prijenos dokumenta %s ?", node->broj_ulaza), gui::Icon::Stop, false)) {
        return;
    }
    char errmsg[kErrMsgSize] = "";
    // Only 1 counts as success. Any other result with an empty errmsg ends without a word, so a
    // failure is visible only if Export fills in a text.
    if (Export(node->sifra_blagajne, node->broj_ulaza, errmsg) == 1) {
        Message(StrPrintf("Kalkulacija %s je uspješno prenesena !", node->broj_ulaza));
    } else if (errmsg[0] != '\0') {
        Message(errmsg);
    }
}
