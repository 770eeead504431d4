/*
 * Lists production orders by number, date or name and leads to their headers, lines, transfer and
 * printing. place_ holds the year, kind, register and search mode; the handlers change it and then
 * call RefreshList, which reads the matching orders into orders_ and lets FillList build the rows.
 * Each row carries a pointer to its record in orders_, which SelectedOrder hands to the actions,
 * so these pointers last only until the next refresh. Dialogs opened from here work on that record
 * or on a copy of it, and UpdateRow then redraws the single row. Printing fills the global
 * g_reportRequest and sends it.
 */
#include "stock/prod_order_list_dlg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "central/document_export.h"
#include "common/dates.h"
#include "common/db_core.h"
#include "common/launchers.h"
#include "common/month_log.h"
#include "common/number.h"
#include "common/operators.h"
#include "common/registry_settings.h"
#include "common/report_request.h"
#include "common/text.h"
#include "db/business_units.h"
#include "db/doc_header_lists.h"
#include "db/doc_header_save.h"
#include "db/doc_numbering.h"
#include "documents/doc_list_top.h"
#include "masterdata/cost_centre_dialogs.h"
#include "masterdata/list_flow.h"
#include "masterdata/partner_dialogs.h"
#include "platform/settings/settings_store.h"
#include "stock/prod_order_header_dlg.h"
#include "stock/prod_order_lines_dlg.h"
#include "stock/prod_orders.h"
#include "stock/stock_list.h"
#include "ui/bgr_colour.h"
#include "ui/date_entry_dialog.h"
#include "ui/dialog_look.h"
#include "ui/edit_classes.h"
#include "ui/format_list_ctrl.h"
#include "ui/leave_edit.h"
#include "ui/list_dialog_helpers.h"

namespace {

using gui::ColumnAlign;

// RowTexts must return exactly this many texts, because UpdateRow indexes its result up to this
// count without checking.
constexpr int kColumns = 13;
constexpr std::uint32_t kTradeGoodsColour = Rgb(200, 200, 200);
constexpr std::uint32_t kFinishedColour = Rgb(60, 100, 240);

std::string Text(const char* format, auto... args) {
    char buf[512];
    StrPrintfTo(buf, sizeof buf, format, args...);
    return buf;
}

// Ties a position in the print list to a report code, its paper and what the user is asked first.
struct PrintEntry {
    int index;
    const char* reportCode;
    bool a4;
    OrderPrintAsk ask;
};

// The index is the position in kProdOrderPrintEntries, so inserting a text there shifts every
// later index here. Positions of separators and blank texts, such as 5, 11 and 17, have no entry;
// position 7 leads to report "216".
constexpr PrintEntry kPrintEntries[] = {
    {1, "201", true, OrderPrintAsk::kNothing},   {2, "202", true, OrderPrintAsk::kNothing},
    {3, "203", true, OrderPrintAsk::kPeriod},    {4, "204", true, OrderPrintAsk::kPeriod},
    {6, "215", true, OrderPrintAsk::kNothing},   {7, "216", true, OrderPrintAsk::kNothing},
    {8, "217", true, OrderPrintAsk::kNothing},   {9, "218", true, OrderPrintAsk::kNothing},
    {10, "219", true, OrderPrintAsk::kNothing},  {12, "220", true, OrderPrintAsk::kNothing},
    {13, "221", true, OrderPrintAsk::kNothing},  {14, "222", true, OrderPrintAsk::kNothing},
    {15, "223", true, OrderPrintAsk::kNothing},  {16, "224", true, OrderPrintAsk::kNothing},
    {18, "225", true, OrderPrintAsk::kPeriod},   {19, "226", true, OrderPrintAsk::kPeriod},
    {20, "227", true, OrderPrintAsk::kPeriod},   {21, "228", true, OrderPrintAsk::kPeriod},
    {23, "211", true, OrderPrintAsk::kNothing},  {24, "213", true, OrderPrintAsk::kPeriod},
    {25, "212", false, OrderPrintAsk::kNothing}, {26, "214", false, OrderPrintAsk::kPeriod},
    {28, "207", false, OrderPrintAsk::kNothing}, {29, "208", false, OrderPrintAsk::kNothing},
    {30, "209", false, OrderPrintAsk::kPeriod},  {31, "210", false, OrderPrintAsk::kPeriod},
    {33, "205", true, OrderPrintAsk::kPartnerThenPeriod}, {34, "206", true, OrderPrintAsk::kPartnerThenPeriod},
    {36, "230", true, OrderPrintAsk::kPeriod},   {37, "231", true, OrderPrintAsk::kPartnerThenPeriod},
    {39, "2151", true, OrderPrintAsk::kNothing}, {41, "2201", true, OrderPrintAsk::kNothing},
    {42, "2202", true, OrderPrintAsk::kNothing}, {44, "2131", true, OrderPrintAsk::kCostCentreThenPeriod},
};
constexpr int kUsageEntry = 2;  // needs a booked order

// The orders' default register of the firm's cost centres, the remembered one preferred.
int LookUpOrderRegister(DbConnection* conn, const char* preferred, const char* firm, char (&code)[11],
                        char (&caption)[kRegisterOpisSize], char* errmsg) {
    return QDbCheckMkdInPs(conn, preferred, "", firm, code, caption, errmsg);
}

constexpr DocListKeys kPlaceKeys = {"Nalog", kProdOrderKinds, nullptr, "01", LookUpOrderRegister};

// The position in this list is what OnKind passes to SetKind and what is compared with
// kManualOrderKind, which also indexes kProdOrderKinds. The order of the texts therefore has to
// match that table.
constexpr const char* kKindEntries[] = {"ZAK- Zaključak blagajne", "IRP - Izlaz veleprodaja",
                                        "IRI  - Izlaz interni veleprodaja", "GPI - Ručni nalog proizvodnje"};

constexpr DocListTopShape kTop = {
    {CProdOrderListDlg::kNumberLabel, CProdOrderListDlg::kNumberFilter, CProdOrderListDlg::kDateLabel,
     CProdOrderListDlg::kDateFilter, CProdOrderListDlg::kNameLabel, CProdOrderListDlg::kNameFilter,
     CProdOrderListDlg::kSearch, CProdOrderListDlg::kKind, CProdOrderListDlg::kYear, CProdOrderListDlg::kPrintChoice,
     CProdOrderListDlg::kMkdButton, CProdOrderListDlg::kMkdText},
    "Tip naloga", kKindEntries, "Ispis naloga i uporabe", /*kindByNumberOnly=*/true, /*pickerAtRegister=*/true};

// Null means that the position prints nothing: 39 finds report "2151", while 40, a separator,
// finds no entry.
const PrintEntry* EntryOf(int index) {
    const auto* e = std::find_if(std::begin(kPrintEntries), std::end(kPrintEntries),
                                 [index](const PrintEntry& p) { return p.index == index; });
    return e == std::end(kPrintEntries) ? nullptr : e;
}

// Builds the texts in column order for both FillList and UpdateRow, so a row looks the same after
// a full read and after a single change.
std::vector<std::string> RowTexts(const DocHeaderRec& h) {
    std::string number = h.broj_ulaza;
    // Only the display changes: a number starting with Z shows NAL in place of its first three
    // characters, so ZAK240000012 appears as NAL240000012. The record keeps the real number, which
    // all queries and comparisons use.
    if (number.starts_with("Z")) {
        number.replace(0, std::min<size_t>(3, number.size()), "NAL");
    }
    return {number,         h.datum_promjene,  h.sifra_blagajne,          h.naziv_partnera, h.broj_fakture,
            h.vezni_dokument, h.tip_racuna,    h.text_dva,                h.opis_operatera, h.vrijeme,
            h.sifra_partnera, FormatFixed(h.vri_nabave, 2, 16), h.text_jedan};
}

}  // namespace

// The position of a text is its identity: the combo box reports it and kPrintEntries looks it up.
// The blank first text stands for no choice.
const char* const kProdOrderPrintEntries[kProdOrderPrintEntryCount] = {
    "",
    "Ispis naloga (A4) ",
    "Ispis uporabe komponenti naloga (A4) ",
    "Ispis naloga periodično - svi (A4) ",
    "Ispis uporabe periodično - svi (A4) ",
    "--",
    "Ispis PKV zaduženje maloprodaje  (A4) ",
    "Ispis PKV povrata maloprodaje  (A4) ",
    "Ispis izdanog za zaduženje veleprodaje  (A4) ",
    "Ispis dostavnica/izdatnica prema nalogu  (A4) ",
    "Ispis dostavnica/izdatnica lista proizvoda  (A4) ",
    "--",
    "Kalkulacija zaduženje maloprodaje  (A4) ",
    "Kalkulacija povrata maloprodaje  (A4) ",
    "Kalkulacija izdanog za veleprodaju  (A4) ",
    "Kalkulacija naloga dostavnica/izdatnica  (A4) ",
    "Nabavna cijena prema blagajni, MKD-u  (A4) ",
    "--",
    "Ispis PKV zaduženje maloprodaje  per. (A4) ",
    "Ispis PKV povrata maloprodaje  per. (A4) ",
    "Ispis izdanog za zaduženje veleprodaje  per. (A4) ",
    "Ispis dostavnica/izdatnica prema nalogu  per. (A4) ",
    "--",
    "Ispis Keub-a  (A4) ",
    "Ispis Keub-a periodično - svi  (A4) ",
    "Ispis Keuba-a  (POS) ",
    "Ispis Keuba-a  periodično - svi (POS) ",
    "--",
    "Ispis naloga (POS)  ",
    "Ispis uporabe komponenti naloga (POS)  ",
    "Ispis naloga periodično - svi (POS) ",
    "Ispis uporabe periodično - svi (POS) ",
    "--",
    "Ispis naloga periodično prema partneru  (A4) ",
    "Ispis uporabe prema partneru  (A4) ",
    "--",
    "Popis naloga svi periodično  (A4) ",
    "Popis naloga kupac periodično  (A4) ",
    "--",
    "Ispis PKV zaduž. maloprodaje po cjeni (A4)",
    "--",
    "Kalkulacija proizvoda ručnog naloga (A4)",
    "Kalkulacija proizvoda naloga veleprodaje (A4)",
    "--",
    "Ispis Keub-a zbirno po MT-u  periodično (A4)",
    "",
    "",
};

// Image 2 marks trade goods, 1 a booked order and 0 an order not yet booked. The tests run by
// priority: an unfinished document gets the open colour even if it holds trade goods, and a
// finished, booked order is the only case left without a colour.
OrderRowLook OrderRowLookOf(const DocHeaderRec& h) {
    const int image = h.text_dva[0] == 'T' ? 2 : !IsBlankText(h.text_dva) ? 1 : 0;
    if (h.promjenjivost == 0) {
        return {true, kOpenRowColour, image};
    }
    if (image == 2) {
        return {true, kTradeGoodsColour, image};
    }
    if (image == 0) {
        return {true, kFinishedColour, image};
    }
    return {false, 0, image};
}

// A separator also yields kNothing, so this answer alone does not tell whether the position can be
// printed.
OrderPrintAsk OrderPrintAskOf(int index) {
    const PrintEntry* e = EntryOf(index);
    return e == nullptr ? OrderPrintAsk::kNothing : e->ask;
}

// Fills the global request from the order and then overwrites the parts that the chosen report
// asks for. For a position without an entry it returns false before touching the request. The null
// checks let a caller leave out the period.
bool FillProdOrderPrintRequest(int index, const DocHeaderRec& order, const std::string& prefix, int allOrders,
                               int year, const char* from, const char* to) {
    const PrintEntry* e = EntryOf(index);
    if (e == nullptr) {
        return false;
    }
    ReportRequest& r = g_reportRequest;
    FillCommonRequestLines(r, "", "", order.promjenjivost != 0);
    StrCopyBounded(r.reportCode, e->reportCode);
    StrCopyBounded(r.printMode, e->a4 ? "A" : "");
    // This date stands for reports on a single order; a periodic report replaces it below with the
    // end of the period.
    StrCopyBounded(r.dateTo, order.datum_promjene);
    StrCopyBounded(r.key1, order.broj_ulaza);
    StrCopyBounded(r.title, "NALOG AUTOMATSKI KREIRAN");
    StrCopyBounded(r.param[0], order.naziv_partnera);
    StrCopyBounded(r.param[1], order.broj_fakture);
    StrCopyBounded(r.param[2], order.broj_dostavnice);
    // Only the two product calculations take the purchase value. It is padded to 16 characters, so
    // 1234.5 becomes nine blanks followed by 1234.50.
    if (index == 41 || index == 42) {
        StrCopyBounded(r.param[3], Text("%16.2f", order.vri_nabave));
    }
    StrCopyBounded(r.param[4], prefix);
    StrCopyBounded(r.param[5], order.broj_fakture);
    StrCopyBounded(r.param[6], std::to_string(allOrders));
    StrCopyBounded(r.param[7], std::to_string(year));
    StrCopyBounded(r.param[8], order.sifra_partnera);
    StrCopyBounded(r.param[9], order.sifra_partnera);
    StrCopyBounded(r.param[10], order.sifra_blagajne);
    // The partner comes from the global SelectedPartner, so the picker must have run before this
    // call. It replaces the name and code of the order's own partner set above.
    if (e->ask == OrderPrintAsk::kPartnerThenPeriod) {
        StrCopyBounded(r.param[0], SelectedPartner.naziv_partnera);
        StrCopyBounded(r.param[8], SelectedPartner.sifra_partnera);
    }
    if (e->ask != OrderPrintAsk::kNothing) {
        StrCopyBounded(r.dateFrom, from != nullptr ? from : "");
        StrCopyBounded(r.dateTo, to != nullptr ? to : "");
    }
    return true;
}

CProdOrderListDlg::CProdOrderListDlg(QWidget* parent) : gui::Dialog(kTemplateId, parent), place_(kPlaceKeys) {
    orders_ = ListCreate();
    SetTitle("Nalog proizvodnje - gastro ( Automatski kreirani nalozi : zaključak blagajne, veleprodaja izlaz )");
    ApplyDialogColours(*this, Rgb(120, 220, 120), 0x000000);
    // The list comes first, so that opening the dialog does not put the focus into a search field.
    list_ = new CFormatListCtrl;
    AttachControl(kList, list_, {10, 100, 780, 380});
    list_->setRootIsDecorated(false);
    list_->setAllColumnsShowFocus(true);
    list_->setStyleSheet("QTreeWidget { background: rgb(193,255,193); color: rgb(50,50,50); }");
    AddDocListTop(*this, kTop, NewDateField(),
                  {[this] { RefreshList(); }, [this](int mode) { SetSearchMode(mode); },
                   [this](int index) { OnKind(index); }, [this] { OnYearKillFocus(); },
                   [this](int index) { OnPrintChoice(index); }, [this] { OnPickRegister(); }});
    // The texts go in by array order, blank ones and separators included, so that the index given
    // to OnPrintChoice equals the array position.
    for (const char* entry : kProdOrderPrintEntries) {
        AddComboString(kPrintChoice, entry);
    }
    CreateCheckBox(kAllOrders, "Svi nalozi ili ne proknjiženi nalozi", {10, 486, 300, 22});
    CreateButton(kLines, "Stavke", {10, 512, 100, 40});
    CreateButton(kNew, "Novi", {116, 512, 100, 40});
    CreateButton(kEdit, "Izmjena", {222, 512, 100, 40});
    CreateButton(kTransfer, "Prijenos dokumenta", {328, 512, 150, 40});
    CreateButton(kKeyboard, "Keyboard", {484, 512, 100, 40});
    CreateButton(gui::IDCANCEL, "EXIT", {680, 512, 100, 40});
    CreateButton(gui::IDOK, "Ok", {630, 6, 10, 10});
    ShowItem(gui::IDOK, false);

    const struct {
        const char* title;
        int width;
    } columns[kColumns] = {
        {"Temeljnica", 110}, {"Datum", 70},          {"MKD", 50},         {"Izlaz (kupac)", 170},
        {"Dokument", 90},    {"Knjiženje", 55},       {"Tip računa", 30},  {"Proizvod vrijednost (bez/sa) PDV-om", 230},
        {"Operater", 110},   {"Vrijeme", 80},         {"Šifra partnera", 120}, {"Nabavna vrijednost", 200},
        {"Opis", 500},
    };
    for (int c = 0; c < kColumns; ++c) {
        list_->InsertColumn(c, columns[c].title, columns[c].width, c == 7 ? ColumnAlign::Centre : ColumnAlign::Left);
    }
    list_->SetRowImages({228, 185, 209}, ListRowHeight(ProgramSettings()));

    OnCommand(kTransfer, [this] { OnTransfer(); });
    OnCommand(kLines, [this] { OnOpenLines(); });
    OnCommand(kNew, [this] { OnNew(); });
    OnCommand(kEdit, [this] { OnEdit(); });
    OnCommand(kAllOrders, [this] { OnAllOrders(); });
    OnCommand(kKeyboard, [] { StartOnScreenKeyboard(); });
    connect(list_, &gui::ListControl::RowDoubleClicked, this, [this](int) { OnDoubleClick(); });
}

// The list of records belongs to this dialog and is released here; the rows' pointers into it are
// not used after that.
CProdOrderListDlg::~CProdOrderListDlg() {
    CLeaveNumericEdit::ForgetDialog(this);
    ListDestroy(&orders_);
}

CDateEdit* CProdOrderListDlg::DateFilter() const { return dynamic_cast<CDateEdit*>(Item(kDateFilter)); }

void CProdOrderListDlg::OnInitDialog() {
    allOrders_ = 0;
    RefreshServerDateTime();
    // The saved place is loaded before anything is shown, with the server's year to go by, since
    // the year field and the first read depend on it.
    place_.Load(g_serverDateTime.year);
    ShowDocListYear(*this, kTop, place_.Year());
    allOrders_ = ProgramSettings().GetInt(kPlaceKeys.section, "bSvi", 0) != 0 ? 1 : 0;
    gui::Dialog::OnInitDialog();

    std::string problem;
    // Without a register no order can be read, so the dialog reports the problem and closes before
    // the first refresh.
    if (!place_.OpenRegister(&g_dbConnection, g_registrySettings.FirSifra, problem)) {
        Message(problem);
        EndDialog(0);
        return;
    }
    RefreshList();
    SetComboSel(kKind, place_.Kind());
    SetCheck(kAllOrders, allOrders_ != 0);
    ShowDocListRegister(*this, kTop, place_);
    // The transfer button appears only when a server to send to is configured.
    ShowItem(kTransfer, !IsBlankText(g_registrySettings.SendServer));
    ShowKindButtons();
}

void CProdOrderListDlg::ShowKindButtons() {
    // Only manual orders are created and edited by hand, so both buttons follow the chosen kind
    // and this must run after each change of it.
    ShowItem(kNew, place_.Kind() == kManualOrderKind);
    ShowItem(kEdit, place_.Kind() == kManualOrderKind);
}

int CProdOrderListDlg::RefreshList() {
    // A refresh that is triggered while another one is reading returns 0 at once, so orders_ is
    // not cleared in the middle of a read.
    if (refreshing_) {
        return 0;
    }
    refreshing_ = true;
    // From here until FillList runs, the visible rows still point to records that are gone, so
    // nothing in between may use SelectedOrder.
    ListClear(orders_);
    const std::string number = ItemText(kNumberFilter);
    const std::string name = ItemText(kNameFilter);
    const std::string picked = DateFieldText(*DateFilter());
    const std::string date = picked.empty() ? std::string("-") : picked;
    ShowDocListMode(*this, kTop, place_.Mode());
    char errmsg[kErrMsgSize] = "";
    int ok = 0;
    DbConnection* conn = &g_dbConnection;
    const char* reg = place_.Register().c_str();
    const char* prefix = place_.Prefix().c_str();
    const int year = place_.Year();
    // The search mode and the filled fields decide the query. The two reads by number take the
    // prefix and no year, the reads by date and by name take the year and no prefix.
    switch (DocListReadOf(place_.Mode(), number, date, name)) {
    case DocListRead::kAllByNumber:
        ok = QDGetLstTemGlNal(conn, orders_, allOrders_, prefix, reg, errmsg);
        break;
    case DocListRead::kScanByNumber:
        ok = QDScanLstTemGlNal(conn, orders_, allOrders_, prefix, number.c_str(), reg, errmsg);
        break;
    case DocListRead::kAllByDate:
        ok = QDGetLstDatGlNal(conn, orders_, year, allOrders_, reg, errmsg);
        break;
    case DocListRead::kScanByDate:
        ok = QDScanLstDatGlNal(conn, orders_, year, allOrders_, date.c_str(), reg, errmsg);
        break;
    case DocListRead::kAllByName:
        ok = QDGetLstParGlNal(conn, orders_, year, allOrders_, reg, errmsg);
        break;
    case DocListRead::kScanByName:
        ok = QDScanLstParGlNal(conn, orders_, year, allOrders_, name.c_str(), reg, errmsg);
        break;
    case DocListRead::kNone:
        StrCopyBounded(errmsg, kErrMsgSize, "Not supported");
        break;
    }
    // The flag drops before FillList and Message, so a refresh triggered while the message is open
    // is not swallowed.
    refreshing_ = false;
    if (ok == 0) {
        // A failed read may have left some records behind. They are dropped and the empty list is
        // shown, which also removes the old rows with their outdated pointers.
        ListClear(orders_);
        FillList();
        Message(errmsg);
        return 0;
    }
    FillList();
    return 1;
}

void CProdOrderListDlg::FillList() {
    // Painting is off while the rows are replaced, so a long list is drawn once.
    list_->setUpdatesEnabled(false);
    list_->DeleteAllItems();
    std::vector<gui::ListControl::Row> rows;
    rows.reserve(static_cast<size_t>(ListCount(orders_)));
    int selected = 0;
    int row = 0;
    for (auto* h = ListFirstAs<DocHeaderRec>(orders_); h != nullptr; h = ListNextAs(h), ++row) {
        const OrderRowLook look = OrderRowLookOf(*h);
        // The address of the record travels as the row's item data, and SelectedOrder casts it
        // back. An invalid QColor leaves the text in its default colour.
        rows.push_back({RowTexts(*h), look.image, reinterpret_cast<std::intptr_t>(h),
                        look.coloured ? QColorFromBgr(look.colour) : QColor()});
        // EditOrder leaves the number of a new order here so that its row gets selected. Without a
        // match the first row is selected.
        if (!selectNumber_.empty() && selectNumber_ == h->broj_ulaza) {
            selected = row;
        }
    }
    list_->AppendRows(std::move(rows));
    list_->setUpdatesEnabled(true);
    if (list_->ItemCount() > 0) {
        list_->EnsureVisible(selected);
        list_->SelectRow(selected);
    }
    // The wish holds for one fill only; the next refresh starts at the first row again.
    selectNumber_.clear();
}

// Redraws one row from its record without reading the database, so the selection and scroll
// position stay.
void CProdOrderListDlg::UpdateRow(int row, const DocHeaderRec& rec) {
    const std::vector<std::string> texts = RowTexts(rec);
    for (int c = 0; c < kColumns; ++c) {
        list_->SetItemText(row, c, texts[static_cast<size_t>(c)]);
    }
    const OrderRowLook look = OrderRowLookOf(rec);
    list_->SetItemImage(row, look.image);
    list_->SetItemTextColour(row, look.coloured ? look.colour : 0, true);
    list_->SetItemStyle(row, kOpenRowStyle, true);
}

void CProdOrderListDlg::SetSearchMode(int mode) {
    place_.SetMode(mode);
    RefreshList();
}

void CProdOrderListDlg::OnYearKillFocus() {
    place_.SetYear(LeadingInt(ItemText(kYear)));
    // The field is written back from place_, so it shows the year in use even when the typed text
    // was not a plain number.
    ShowDocListYear(*this, kTop, place_.Year());
    RefreshList();
}

void CProdOrderListDlg::OnKind(int index) {
    place_.SetKind(index);
    RefreshList();
    // The buttons follow after SetKind, as they depend on the new kind.
    ShowKindButtons();
    FocusItem(kNumberFilter);
}

void CProdOrderListDlg::OnAllOrders() {
    allOrders_ = IsChecked(kAllOrders) ? 1 : 0;
    // The choice is stored so that the next opening starts with it; OnInitDialog reads the same
    // key.
    ProgramSettings().SetInt(kPlaceKeys.section, "bSvi", allOrders_);
    RefreshList();
}

// Returns null and sets the row to -1 when nothing is selected. The record still belongs to
// orders_, so a caller must not keep it across a refresh.
DocHeaderRec* CProdOrderListDlg::SelectedOrder(int* row) const {
    const int r = list_->SelectedRow();
    if (row != nullptr) {
        *row = r;
    }
    return r < 0 ? nullptr : reinterpret_cast<DocHeaderRec*>(list_->ItemData(r));
}

void CProdOrderListDlg::OnPickRegister() {
    if (PickDocListRegister(*this, kTop, place_)) {
        RefreshList();
    }
}

// For manual orders a double click edits the header; their lines are reached by the button. Other
// kinds have no editable header and open their lines directly.
void CProdOrderListDlg::OnDoubleClick() {
    if (place_.Kind() == kManualOrderKind) {
        OnEdit();
    } else {
        OnOpenLines();
    }
}

// Lines open only for a finished order that is neither trade goods nor from a register whose code
// starts with P. The checks run in that order, and the first that applies gives the message.
void CProdOrderListDlg::OnOpenLines() {
    int row = -1;
    DocHeaderRec* node = SelectedOrder(&row);
    if (node == nullptr) {
        Message(gui::kNoRowSelected);
        return;
    }
    if (node->text_dva[0] == 'T') {
        Message("Error -> Trgovačka roba ?");
        return;
    }
    if (node->sifra_blagajne[0] == 'P') {
        Message("Error -> Blagajna predviđena za planiranu proizvodnju ??\n        ** Ne može se knjižiti "
                "automatski **");
        return;
    }
    if (node->promjenjivost == 0) {
        Message("Error -> Ne dovršen dokument ?");
        return;
    }
    CProdOrderLinesDlg dlg(this);
    // The lines dialog changes this very record when it books or unbooks, so the row is redrawn
    // afterwards whatever the result was.
    dlg.m_pHeader = node;
    dlg.m_bBooked = !IsBlankText(node->text_dva);
    dlg.m_mkd = place_.Register();
    dlg.m_mkdCaption = place_.RegisterCaption();
    dlg.DoModal();
    UpdateRow(row, *node);
}

// Serves both new and existing orders; only an existing one needs a selected row.
void CProdOrderListDlg::EditOrder(bool newOrder) {
    int row = -1;
    DocHeaderRec* node = SelectedOrder(&row);
    if (!newOrder && node == nullptr) {
        Message(gui::kNoRowSelected);
        return;
    }
    // The header dialog edits a copy: the list keeps what is stored until the save succeeded.
    auto rec = std::make_unique<DocHeaderRec>();
    if (newOrder) {
        StrCopyBounded(rec->sifra_blagajne, place_.Register());
        // A new order starts as a finished document; with 0 it would show in the open colour and
        // OnOpenLines would refuse it.
        rec->promjenjivost = 1;
    } else {
        *rec = *node;
    }
    CProdOrderHeaderDlg dlg(this);
    dlg.m_bNew = newOrder ? 1 : 0;
    dlg.m_pRec = rec.get();
    dlg.m_nYear = place_.Year();
    dlg.m_mkd = place_.Register();
    dlg.m_mkdCaption = place_.RegisterCaption();
    if (dlg.DoModal() == 0) {
        return;
    }
    char errmsg[kErrMsgSize] = "";
    // The prefix is built from the manual kind and not taken from the current filter, so a new
    // number belongs to the manual series in any case.
    const std::string prefix = DocListPrefix(kProdOrderKinds[kManualOrderKind], place_.Year());
    if (StoreEditedHeader(rec.get(), newOrder, prefix.c_str(), place_.Register().c_str(), QDbNextTemNalog, QDbInsTemNalog, QDbSavTemNalog,
                          errmsg) == 0) {
        Message(errmsg);
        return;
    }
    // A new order has no row yet, so the list is read again and its number is remembered for the
    // selection.
    if (newOrder) {
        selectNumber_ = rec->broj_ulaza;
        RefreshList();
        return;
    }
    *node = *rec;
    // The stored copy has just replaced the list's record, so redrawing this row is enough.
    UpdateRow(row, *node);
}

void CProdOrderListDlg::OnTransfer() {
    const DocHeaderRec* node = SelectedOrder();
    if (node == nullptr) {
        return;
    }
    if (!IsManualOrder(node->broj_ulaza)) {
        Message("Prijenos je moguć samo za ručne naloge !");
        return;
    }
    // A blank number is dropped silently; otherwise the export starts only after the user agrees.
    if (IsBlankText(node->broj_ulaza) ||
        !AskYesNo(Text("Da li želite prijenos dokumenta %s ?", node->broj_ulaza), gui::Icon::Stop, false)) {
        return;
    }
    char errmsg[kErrMsgSize] = "";
    // Only the result 1 counts as transferred. Any other result shows its text if there is one and
    // is silent if not.
    if (ExportNalogPrepare(this, node->sifra_blagajne, node->broj_ulaza, errmsg) == 1) {
        Message(Text("Nalog %s je uspješno prenesen !", node->broj_ulaza));
    } else if (errmsg[0] != '\0') {
        Message(errmsg);
    }
}

// Collects what the report needs, step by step. Each cancelled question returns before
// g_reportRequest is touched, so no half-filled request is sent.
void CProdOrderListDlg::OnPrintChoice(int index) {
    if (index <= 0) {
        return;
    }
    const DocHeaderRec* node = SelectedOrder();
    if (node == nullptr) {
        Message(gui::kNoRowSelected);
        return;
    }
    // Separators end here, because OrderPrintAskOf would treat them as a report without questions.
    if (EntryOf(index) == nullptr) {
        return;
    }
    if (index == kUsageEntry && IsBlankText(node->text_dva)) {
        Message("Za izvještaj uporabe nalog mora biti proknjižen !!");
        return;
    }
    RefreshServerDateTime();
    const OrderPrintAsk ask = OrderPrintAskOf(index);
    char costCentre[11] = "";
    char costCentreName[sizeof(CCostCentreDlg::m_szMtOpis)] = "";
    if (ask == OrderPrintAsk::kPartnerThenPeriod) {
        // The shared selection is emptied first, so a partner picked elsewhere earlier cannot slip
        // into this report.
        std::memset(&SelectedPartner, 0, sizeof SelectedPartner);
        if (RunPicker<CPartnerListDlg>(this, g_registrySettings.FirVlasnik) != gui::IDOK) {
            return;
        }
    }
    if (ask == OrderPrintAsk::kCostCentreThenPeriod) {
        CCostCentreDlg picker(this);
        picker.m_bManage = 0;
        if (picker.DoModal() == 0) {
            return;
        }
        StrCopyBounded(costCentre, picker.m_szMtSif);
        StrCopyBounded(costCentreName, picker.m_szMtOpis);
    }
    char from[32] = "";
    char to[32] = "";
    // The period is asked for last, after the partner or cost centre, and within the year of the
    // list. For reports without questions both texts stay empty and are not used.
    if (ask != OrderPrintAsk::kNothing && !AskPeriodOfYear(*this, place_.Year(), from, to)) {
        return;
    }
    FillProdOrderPrintRequest(index, *node, place_.Prefix(), allOrders_, place_.Year(), from, to);
    // The cost centre goes in after the fill, since FillProdOrderPrintRequest has no parameter for
    // it; until then it waits in local buffers.
    if (ask == OrderPrintAsk::kCostCentreThenPeriod) {
        StrCopyBounded(g_reportRequest.costCentre, costCentre);
        StrCopyBounded(g_reportRequest.costCentreName, costCentreName);
    }
    ::SendReportRequest(*this);
}
