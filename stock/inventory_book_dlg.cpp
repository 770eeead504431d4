/*
 * Keeps a list of charge and discharge rows in step with the database. The list dialog reads rows
 * into rows_ through ReadRows, and FillList turns them into lines whose item data points at the
 * list nodes, so FillList has to follow a read before a line is used again. EditRow hands a copy
 * of the selected node to the entry dialog, which checks and fills it; EditRow then stores the
 * copy and touches the list only after success. Cost centre, year and default register come from
 * the base dialog and decide which query runs and what a printout receives.
 */
#include "stock/inventory_book_dlg.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "common/db_core.h"
#include "common/month_log.h"
#include "common/number.h"
#include "common/operators.h"
#include "common/params.h"
#include "common/registry_settings.h"
#include "common/report_request.h"
#include "common/text.h"
#include "db/inventory_book_lists.h"
#include "platform/settings/settings_store.h"
#include "stock/calculation_header_dlg.h"
#include "masterdata/partner_dialogs.h"
#include "stock/stock_list.h"
#include "ui/date_entry_dialog.h"
#include "ui/edit_classes.h"
#include "ui/flat_button.h"
#include "ui/format_list_ctrl.h"
#include "ui/list_dialog_helpers.h"
#include "ui/program_services.h"

namespace {

// Ties three places together: the column table in the constructor, the texts from BookRowTexts and
// the loop in ShowRow, which indexes those texts up to this count. A new column has to be added to
// the table and the texts in the same position.
constexpr int kColumns = 11;

bool NonZeroCents(double value) { return RoundDec(value, 2) != 0.0; }

}  // namespace

// Shown by the help button and also by OnOK as the refusal of an unknown kind, so it has to agree
// with the kinds CheckBookNumber accepts.
const char kInventoryBookNumberHelp[] =
    "TEMELJNICE KNJIGE POPISA:\n  DRPGG9999999  -> PRIMKA OD PARTNERA\n  DRIGG9999999  -> PRIMKA INTERNA\n"
    "  IRPGG9999999  -> IZLAZ PARTNER\n  IRIGG9999999  -> IZLAZ INTERNO\n  ZAKGG9999999  -> ZAKLJUČAK BLAGAJNE\n"
    "OSTALE TEMELJNICE\n  PKVGG9999999  -> PKV ZADUŽENJE MALOPRODAJE\n"
    "  POVGG9999999  -> POVRAT ZADUŽENJA MALOPRODAJE\n";

// The kind is tested before the year, so a number wrong in both is reported as an unknown kind. A
// number with a known kind that ends before its fifth character counts as a wrong year.
BookNumberCheck CheckBookNumber(const std::string& number, int year) {
    bool known = false;
    for (const char* kind : kInventoryBookKinds) {
        known = known || number.compare(0, 3, kind) == 0;
    }
    // The length test also protects the comparison below: compare() from position 3 throws when
    // the string is shorter than that.
    if (!known || number.size() < 3) {
        return BookNumberCheck::kUnknownKind;
    }
    char digits[16];
    // The year is printed in four places so that digits + 2 is its last two digits. For 2024 that
    // is "24": DRP240000001 passes, DRP230000001 is refused.
    StrPrintfTo(digits, sizeof digits, "%4d", year);
    if (number.size() < 5 || number.compare(3, 2, digits + 2, 2) != 0) {
        return BookNumberCheck::kWrongYear;
    }
    return BookNumberCheck::kOk;
}

// ---- 596 ----

CInventoryBookEntryDlg::CInventoryBookEntryDlg(QWidget* parent) : gui::Dialog(kTemplateId, parent) {
    // The order here is the order on screen, one row each 32 units from y = 10. The posting date
    // is fourth and lands at 106, the fixed height given to the year range text below; moving a
    // field means moving that text too.
    const struct {
        int id;
        const char* label;
    } fields[] = {
        {kNumber, "Temeljnica knjižena:"}, {kName, ""}, {kNote, "Napomena - dokument knjiž.:"},
        {kPostingDate, "Datum knjiženja:"}, {kChangeDate, "Datum promjene (računa):"},
        {kCharge, "Zaduženje:"}, {kDischarge, "Razduženje:"},
    };
    int y = 10;
    for (const auto& f : fields) {
        // The name row has a button in place of a label, because the name is read-only and is
        // filled through the partner choice.
        if (f.id == kName) {
            CreateButton(kPartnerButton, "Partner", {10, y, 180, 26});
        } else {
            AddLabel(this, f.label, {10, y, 190, 22});
        }
        if (f.id == kPostingDate || f.id == kChangeDate) {
            AttachControl(f.id, NewDateField(), {200, y, 110, 24});
        } else if (f.id == kCharge || f.id == kDischarge) {
            AttachControl(f.id, new CNumericEdit(18, 2), {200, y, 160, 24});
        } else {
            CreateEdit(f.id, {200, y, f.id == kNumber ? 130 : 360, 24});
        }
        y += 32;
    }
    CreateButton(kNumberHelp, "?", {340, 10, 30, 24});
    CreateStatic(kYearRange, "", {320, 106, 200, 22});
    AddLabel(this, "Mjesto troška:", {10, y, 190, 22});
    CreateEdit(kCostCentre, {200, y, 80, 24});
    SetItemReadOnly(kCostCentre, true);
    CreateStatic(kCostCentreCaption, "", {290, y, 260, 22});
    CreateButton(gui::IDOK, "OK", {10, y + 40, 110, 30});
    CreateButton(gui::IDCANCEL, "Odustani", {450, y + 40, 110, 30});
    SetItemReadOnly(kName, true);
    // Twelve characters hold the full pattern from the help text: three for the kind, two for the
    // year and seven digits.
    LimitText(kNumber, 12);
    LimitText(kNote, 60);
    OnCommand(kPartnerButton, [this] { OnPickPartner(); });
    OnCommand(kNumberHelp, [this] { Message(kInventoryBookNumberHelp); });
}

CDateEdit* CInventoryBookEntryDlg::DateField(int id) const { return dynamic_cast<CDateEdit*>(Item(id)); }

// Fills missing values into the row itself before showing it. That is harmless on cancel because
// the caller passes a copy. m_pRow, m_nYear, m_szMt and m_bNew must be set before the dialog is
// opened.
void CInventoryBookEntryDlg::OnInitDialog() {
    InventoryBookRec& r = *m_pRow;
    SetTitle(m_bNew != 0 ? "Unos nove stavke" : "Izmjena postojeće stavke");
    // The server's date is refreshed first, since the two defaults below are taken from it rather
    // than from the workstation's clock.
    RefreshServerDateTime();
    if (TrimmedText(r.datum_knjizenja).empty()) {
        StrCopyBounded(r.datum_knjizenja, g_serverDateTime.dateText);
    }
    if (TrimmedText(r.datum_promjene).empty()) {
        StrCopyBounded(r.datum_promjene, g_serverDateTime.dateText);
    }
    // An edited row keeps its own cost centre: the register's rows of another one are found by it.
    if (m_bNew != 0) {
        StrCopyBounded(r.mjesto_troska, m_szMt);
    }
    // The number is open only for a new row. The duplicate check in OnOK runs only for new rows,
    // so an editable number here would let an existing row take a number already in use.
    SetItemReadOnly(kNumber, m_bNew == 0);
    // Both dates are held to the book's year, the same range that kYearRange displays.
    for (int id : {kPostingDate, kChangeDate}) {
        LimitDateFieldToYear(*DateField(id), m_nYear);
    }
    DateField(kPostingDate)->SetDateText(r.datum_knjizenja);
    DateField(kChangeDate)->SetDateText(r.datum_promjene);
    SetItemText(kNumber, r.broj_ulaza);
    SetItemText(kName, r.naziv_knjizenja);
    SetItemText(kNote, r.note_jedan);
    SetItemText(kCharge, FormatFixedComma(r.zaduzenje, 0, 2));
    SetItemText(kDischarge, FormatFixedComma(r.razduzenje, 0, 2));
    SetItemText(kYearRange, StrPrintf("01.01.%04d - 31.12.%04d", m_nYear, m_nYear));
    SetItemText(kCostCentre, r.mjesto_troska);
    SetItemText(kCostCentreCaption, m_sMtCaption);
    gui::Dialog::OnInitDialog();
}

// A result of 0 leaves the present name in place; otherwise the name comes from the shared
// SelectedPartner record.
void CInventoryBookEntryDlg::OnPickPartner() {
    if (PickPartnerOfBaseRegister(*this) != 0) {
        SetItemText(kName, SelectedPartner.naziv_partnera);
    }
}

// Runs the checks first and writes to the row only when they have passed. Each refusal returns
// without EndDialog, so the dialog stays open with the typed values and the row keeps its old
// contents.
void CInventoryBookEntryDlg::OnOK() {
    InventoryBookRec& r = *m_pRow;
    const std::string name = ItemText(kName);
    if (TrimmedText(name).empty()) {
        Message("Error - nije unesen naziv knjiženja ?");
        return;
    }
    const std::string number = TrimmedText(ItemText(kNumber));
    // The form is checked for edited rows as well, although their number is read-only here. A
    // stored number that doesn't match the book's year therefore stops the edit.
    switch (CheckBookNumber(number, m_nYear)) {
    case BookNumberCheck::kUnknownKind:
        Message(kInventoryBookNumberHelp);
        return;
    case BookNumberCheck::kWrongYear:
        Message("Error - četvrti i peti znak moraju odgovarati zadnjim dvema znamenaka od godine knjiženja !!");
        return;
    case BookNumberCheck::kOk:
        break;
    }
    // The same number may exist under different cost centres, so the search takes both. A negative
    // count is a failed query with its text in errmsg, a positive one is a duplicate, and only 0
    // lets the entry go on.
    if (m_bNew != 0) {
        char errmsg[kErrMsgSize] = "";
        const int count = QDbIfKnjPopTemExist(&g_dbConnection, number.c_str(), r.mjesto_troska, errmsg);
        if (count < 0) {
            Message(errmsg);
            return;
        }
        if (count > 0) {
            Message(StrPrintf("Postojeća temeljnica (%s) za mjesto troška (%s).", number.c_str(), r.mjesto_troska));
            return;
        }
    }
    // The dates are the last check before the row is changed; a refused one must return here, or
    // the row would be left partly filled.
    for (int id : {kPostingDate, kChangeDate}) {
        if (!DateField(id)->CheckValue(true)) {
            return;
        }
    }
    gui::CopyUtf8(r.broj_ulaza, sizeof r.broj_ulaza, number);
    gui::CopyUtf8(r.naziv_knjizenja, sizeof r.naziv_knjizenja, name);
    gui::CopyUtf8(r.note_jedan, sizeof r.note_jedan, ItemText(kNote));
    StrCopyBounded(r.datum_knjizenja, DateFieldText(*DateField(kPostingDate)));
    StrCopyBounded(r.datum_promjene, DateFieldText(*DateField(kChangeDate)));
    r.zaduzenje = TypedNumber(ItemText(kCharge));
    r.razduzenje = TypedNumber(ItemText(kDischarge));
    // Set on each accepted entry, new or edited. In the list a row with 0 here is shown in the
    // open row colour, so a row saved by hand loses that colour.
    r.promjenjiv = 1;
    // The row carries the operator who saved it last, replacing the one stored before.
    StrCopyBounded(r.operater_id, g_currentOperator.id_radnika);
    StrCopyBounded(r.operater_ime, g_currentOperator.ime);
    // Logged after the fields are filled, so the line shows the values as they go to the caller
    // and not the raw typed text. The database write comes later, in EditRow.
    MonthLog(StrPrintf("Knjiga popisa stavka %s, IdOperater=%s, Ime=%s, Naziv=%s, Dokument=%s, Temeljnica=%s, MT=%s, "
                  "Zaduženje=%16.2f, Razduženje=%16.2f",
                  m_bNew != 0 ? "nova" : "izmjena", r.operater_id, r.operater_ime, r.naziv_knjizenja, r.note_jedan,
                  r.broj_ulaza, r.mjesto_troska, r.zaduzenje, r.razduzenje)
                 .c_str());
    // EditRow takes any result other than 0 as an accepted entry and goes on to store it.
    EndDialog(1);
}

// ---- 595 ----

CInventoryBookDlg::CInventoryBookDlg(QWidget* parent)
    : CYearListDlgBase({kTemplateId, "Knjiga popisa o nabavi", "TradeTrgKnj", 0x00FDE4D7, kPrintChoice, true, "T", "6001", true},
                       parent) {
    // Owned by the dialog: created once here, cleared and refilled by ReadRows, and released in
    // the destructor.
    rows_ = ListCreate();
    const struct {
        const char* title;
        int width;
    } columns[kColumns] = {
        {"Red", 60},       {"Datum knjiženja", 75}, {"Naziv knjiženja", 120}, {"Temeljnica", 90},
        {"MKD", 50},       {"Zaduženje", 95},       {"Razduženje", 95},       {"Dokument - Napomena", 120},
        {"Datum promjene", 80}, {"Mjesto troška", 70}, {"Id operatera", 60},
    };
    // Column positions must follow the order of the texts in BookRowTexts, which are matched by
    // index and not by title.
    for (int c = 0; c < kColumns; ++c) {
        List().InsertColumn(c, columns[c].title, columns[c].width, gui::ColumnAlign::Left);
    }
    List().SetRowImages({228, 185}, ListRowHeight(ProgramSettings()));
    CreateButton(kNew, "Nova", {10, 430, 80, 36});
    CreateButton(kEdit, "Izmjena", {95, 430, 80, 36});
    auto* del = new CFlatButton;
    SetUpDialogButton(*del, 199, 200);
    AttachControl(kDelete, del, {185, 430, 60, 40});
    AddLabel(this, "Zaduženje:", {260, 438, 75, 22});
    CreateEdit(kTotalCharge, {335, 436, 120, 24});
    AddLabel(this, "-    Razduženje:", {460, 438, 100, 22});
    CreateEdit(kTotalDischarge, {560, 436, 110, 24});
    AddLabel(this, " =", {672, 438, 20, 22});
    CreateEdit(kTotalDifference, {690, 436, 100, 24});
    for (int id : {kTotalCharge, kTotalDischarge, kTotalDifference}) {
        SetItemReadOnly(id, true);
    }
    // The blank first entry means no printout, so the others start at index 1. Their order must
    // match the entries table in OnPrintChoice, which is read at index - 1.
    for (const char* entry : {"", "Ispis knjige popisa (A4) ", "Ispis knjige popisa - period (A4)  ",
                              "Ispis knjige popisa (POS) ", "Ispis knjige popisa - period (POS)  "}) {
        AddComboString(kPrintChoice, entry);
    }
    OnCommand(kNew, [this] { OnNew(); });
    OnCommand(kEdit, [this] { OnEdit(); });
    OnCommand(kDelete, [this] { OnDelete(); });
    connect(&List(), &gui::ListControl::RowDoubleClicked, this, [this](int) { OnEdit(); });
    OnPrintChoiceClosed(*this, kPrintChoice, [this](int index) { OnPrintChoice(index); });
}

CInventoryBookDlg::~CInventoryBookDlg() { ListDestroy(&rows_); }

// The base start-up can already have ended the dialog; reading rows then would be work for a
// window that is closing.
void CInventoryBookDlg::OnInitDialog() {
    CYearListDlgBase::OnInitDialog();
    if (!IsEnded()) {
        RefreshList();
    }
}

// Decides between the two families of queries in ReadRows: the Pek variants also take the default
// register, the plain ones go by cost centre alone.
bool CInventoryBookDlg::JointRegisterRows() const {
    return InventoryBookTakesRegisterRows(qparams.bJointMt != 0, CostCentre());
}

// Empties rows_ before any query, so after a failure or an unknown mode no rows from an earlier
// search remain. From that moment the item data of the old list lines must not be used.
int CInventoryBookDlg::ReadRows(int mode, const std::string& number, const std::string& dateText,
                                const std::string& name, char* errmsg) {
    ListClear(rows_);
    DbConnection* c = &g_dbConnection;
    const int year = Year();
    const char* mt = CostCentre();
    const char* reg = DefaultRegister();
    const bool pek = JointRegisterRows();
    const auto all = [&] {
        return ReadInventoryBookYear(c, rows_, year, mt, reg, qparams.bJointMt != 0, errmsg);
    };
    switch (mode) {
    case kByNumber:
        // An empty search text means no filter, so the whole year is read. The same holds for an
        // empty name below.
        if (TrimmedText(number).empty()) {
            return all();
        }
        return pek ? QDScanLstTemTgKnjPek(c, rows_, year, number.c_str(), mt, reg, errmsg)
                   : QDScanLstTemTgKnj(c, rows_, year, number.c_str(), mt, errmsg);
    case kByDate:
        // A date text beginning with "-" is treated as no date chosen and also gives the whole
        // year.
        if (dateText.starts_with("-")) {
            return all();
        }
        return pek ? QDGetLstDatTgKnjPek(c, rows_, year, dateText.c_str(), mt, reg, errmsg)
                   : QDGetLstDatTgKnj(c, rows_, year, dateText.c_str(), mt, errmsg);
    case kByName:
        if (TrimmedText(name).empty()) {
            return all();
        }
        return pek ? QDScanLstParTgKnjPek(c, rows_, year, name.c_str(), mt, reg, errmsg)
                   : QDScanLstParTgKnj(c, rows_, year, name.c_str(), mt, errmsg);
    default:
        StrCopyBounded(errmsg, kErrMsgSize, "Not supported");
        return 0;
    }
}

namespace {

// One text per column, in column order. The row index counts from 0 and is shown from 1. FillList
// and ShowRow both use this, so a redrawn row looks the same as a freshly filled one.
std::vector<std::string> BookRowTexts(int row, const InventoryBookRec& r) {
    return {FormatInt(row + 1, 0, 4), r.datum_knjizenja,          r.naziv_knjizenja,
            r.broj_ulaza,             r.mkd,                      FormatFixed(r.zaduzenje, 2, 12),
            FormatFixed(r.razduzenje, 2, 12), r.note_jedan,       r.datum_promjene,
            r.mjesto_troska,          r.operater_id};
}

}  // namespace

// Rebuilds the lines and sums the rows in the same pass, so the totals cover exactly the rows
// listed, including after a search that narrowed them.
void CInventoryBookDlg::FillList() {
    CFormatListCtrl& list = List();
    list.DeleteAllItems();
    std::vector<gui::ListControl::Row> rows;
    double charged = 0;
    double discharged = 0;
    int row = 0;
    for (auto* r = ListFirstAs<InventoryBookRec>(rows_); r != nullptr; r = ListNextAs(r), ++row) {
        // The item data is the address of the node in rows_, which SelectedRow casts back. It
        // stays valid only until that list is cleared.
        rows.push_back({BookRowTexts(row, *r), 0, reinterpret_cast<std::intptr_t>(r), AppendedRowColour(r->promjenjiv == 0)});
        charged += r->zaduzenje;
        discharged += r->razduzenje;
    }
    list.AppendRows(std::move(rows));
    SetItemText(kTotalCharge, FormatFixedComma(RoundDec(charged, 3), 15, 3));
    SetItemText(kTotalDischarge, FormatFixedComma(RoundDec(discharged, 3), 15, 3));
    // The difference is rounded from the full sums, not from the two rounded totals. With 100.0004
    // and 50.0006 the fields show 100.000 and 50.001, while the difference is 49.9998 and shows as
    // 50.000.
    SetItemText(kTotalDifference, FormatFixedComma(RoundDec(charged - discharged, 3), 15, 3));
}

// Redraws one line after an edit without another read, which keeps the selection and the current
// search. The colour is set again because saving changes promjenjiv.
void CInventoryBookDlg::ShowRow(int row, const InventoryBookRec& rec) {
    const std::vector<std::string> texts = BookRowTexts(row, rec);
    for (int c = 0; c < kColumns; ++c) {
        List().SetItemText(row, c, texts[static_cast<size_t>(c)]);
    }
    List().SetItemTextColour(row, rec.promjenjiv != 0 ? 0 : kOpenRowColour, true);
    List().SetItemStyle(row, kOpenRowStyle, true);
}

// Gives the node inside rows_, not a copy, or null when no line is selected; callers must test for
// null before use.
InventoryBookRec* CInventoryBookDlg::SelectedRow() {
    const int row = List().SelectedRow();
    return row < 0 ? nullptr : reinterpret_cast<InventoryBookRec*>(List().ItemData(row));
}

// For a new row the rights check and the selection are skipped. The selected node is copied into
// rec and receives the result only after the store succeeded, so a cancel or a database error
// leaves both the node and its line as they were.
void CInventoryBookDlg::EditRow(bool newRow) {
    // Taken before the modal dialog opens, so that ShowRow later redraws the line the copy came
    // from.
    const int row = List().SelectedRow();
    InventoryBookRec* node = nullptr;
    if (!newRow) {
        if (Program().CheckRights("VM", "Izmjenu knjige popisa") != 1) {
            return;
        }
        if ((node = SelectedRow()) == nullptr) {
            Message(gui::kNoRowSelected);
            return;
        }
    }
    auto rec = std::make_unique<InventoryBookRec>();
    if (newRow) {
        StrCopyBounded(rec->mjesto_troska, CostCentre());
    } else {
        *rec = *node;
    }
    CInventoryBookEntryDlg dlg(this);
    dlg.m_bNew = newRow ? 1 : 0;
    dlg.m_pRow = rec.get();
    dlg.m_nYear = Year();
    StrCopyBounded(dlg.m_szMt, CostCentre());
    dlg.m_sMtCaption = CostCentreCaption();
    if (dlg.DoModal() == 0) {
        return;
    }
    // Written after the dialog and before the store, for edited rows too: the row is saved under
    // the dialog's current default register, whatever register it carried before.
    StrCopyBounded(rec->mkd, DefaultRegister());
    char errmsg[kErrMsgSize] = "";
    if (QDbChanKnjiPopisa(&g_dbConnection, rec.get(), newRow ? 1 : 0, errmsg) == 0) {
        Message(errmsg);
        return;
    }
    // A new row has no node or line yet, so the list is read again and the row appears where the
    // query puts it, with fresh totals.
    if (newRow) {
        RefreshList();
        return;
    }
    *node = *rec;
    ShowRow(row, *node);
    // The totals were summed with the old amounts and would no longer match the edited line. They
    // are blanked here and return with the next FillList.
    for (int id : {kTotalCharge, kTotalDischarge, kTotalDifference}) {
        SetItemText(id, "");
    }
}

// Asks for rights, a selection, zero amounts and a confirmation, in that order, before the
// database is touched. The line disappears only through the new read after a successful delete.
void CInventoryBookDlg::OnDelete() {
    if (Program().CheckRights("VM", "Brisanje knjige popisa") != 1) {
        return;
    }
    const InventoryBookRec* node = SelectedRow();
    if (node == nullptr) {
        Message(gui::kNoRowSelected);
        return;
    }
    // Each amount is tested by itself, not their difference: a row with 50.00 charged and 50.00
    // discharged balances to zero but is still refused.
    if (NonZeroCents(node->zaduzenje) || NonZeroCents(node->razduzenje)) {
        Message("Za brisanje zaduženje i razduženje moraju biti jednaki nuli !!");
        return;
    }
    if (!AskYesNo(StrPrintf("Dali želite obrisati temeljnicu: %s - %s", node->broj_ulaza, node->mjesto_troska),
                  gui::Icon::Stop, false)) {
        return;
    }
    char errmsg[kErrMsgSize] = "";
    // The key is the row's own number and cost centre. The dialog's cost centre would not do,
    // since the joint list can hold rows of another one.
    if (QDbDelKnjiPopisa(&g_dbConnection, node->broj_ulaza, node->mjesto_troska, errmsg) == 0) {
        Message(errmsg);
        return;
    }
    RefreshList();
}

// A selected row is required because its promjenjiv goes into the request; the printout otherwise
// depends on the dialog's cost centre, register and year.
void CInventoryBookDlg::OnPrintChoice(int index) {
    if (index <= 0) {
        return;
    }
    const InventoryBookRec* node = SelectedRow();
    if (node == nullptr) {
        Message(gui::kNoRowSelected);
        return;
    }
    // Indexed by the combo entry less one: choice 2 gives report 102 in mode "A" with a period.
    // The bound of 4 below is the size of this table and must grow with it.
    const struct {
        const char* reportCode;
        const char* printMode;
        bool period;
    } entries[] = {{"101", "A", false}, {"102", "A", true}, {"103", "", false}, {"104", "", true}};
    if (index > 4) {
        return;
    }
    const auto& e = entries[index - 1];
    RefreshServerDateTime();
    char from[32] = "";
    char to[32] = "";
    // Giving up on the period stops before the shared request is changed. Without a period both
    // texts stay empty.
    if (e.period && !AskPeriod(from, to)) {
        return;
    }
    // The request is one shared record, so print mode and both dates are written even when empty;
    // nothing of an earlier printout stays in them.
    ReportRequest& r = g_reportRequest;
    FillCommonRequestLines(r, CostCentre(), CostCentreCaption(), node->promjenjiv != 0);
    StrCopyBounded(r.title, "KNJIGA POPISA");
    StrCopyBounded(r.param[8], DefaultRegister());
    StrCopyBounded(r.param[9], qparams.bJointMt != 0 ? "1" : "");
    StrCopyBounded(r.param[10], std::to_string(Year()));
    StrCopyBounded(r.reportCode, e.reportCode);
    StrCopyBounded(r.printMode, e.printMode);
    StrCopyBounded(r.dateFrom, from);
    StrCopyBounded(r.dateTo, to);
    SendReportRequest();
}

// With the joint setting on, the new centre's default register is looked up first. If that fails,
// the old centre, register and rows stay together unchanged.
int CInventoryBookDlg::TakeCostCentre(const char* code, const std::string& caption) {
    if (qparams.bJointMt != 0) {
        const FirmCostCentre found = LookUpFirmCostCentre(code, "T");
        if (!found.Resolved()) {
            Message(found.errmsg);
            return kUnchanged;
        }
        // Must be in place before RefreshList, because ReadRows passes the default register to its
        // queries.
        StrCopyBounded(defaultRegister_, found.defaultRegister);
    }
    SetCostCentre(code, caption);
    RefreshList();
    return kTaken;
}
