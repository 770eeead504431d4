/*
 * Draws up the stock card of one component for one cost centre and year. OnInitDialog asks the
 * database for the first unposted register document and derives the period limits from it.
 * OnPeriod changes the period, OnShow reads the movements into movements_, and FillCard has
 * ComputeCard turn them into rows and totals. These steps share from_, to_ and movements_, so a
 * changed period reaches the card only through another OnShow. OnPrintChoice and OnDoubleClick
 * both build their request with FillRequest, which takes the totals from the fields on screen.
 */
#include "stock/component_card_dlg.h"

#include <cstdio>

#include "common/dates.h"
#include "common/db_core.h"
#include "common/launchers.h"
#include "common/number.h"
#include "common/registry_settings.h"
#include "common/report_request.h"
#include "common/text.h"
#include "db/component_ledger.h"
#include "db/item_row.h"
#include "masterdata/edit_look.h"
#include "platform/gui/accelerators.h"
#include "platform/settings/settings_store.h"
#include "stock/stock_list.h"
#include "ui/date_entry_dialog.h"
#include "ui/dialog_look.h"
#include "ui/format_list_ctrl.h"
#include "ui/list_dialog_helpers.h"
#include "ui/program_services.h"

namespace {

std::string Num(double value, int decimals) { return TrimmedText(FormatFixed(value, decimals, 14)); }

}  // namespace

// Works in one pass with running sums: a receipt renews the average price, a use is valued at the
// average reached so far, and stock and value are worked out again after either. The movements
// must come sorted by posting day, because the first one after `to` ends the loop. An empty list
// gives no rows and zero totals.
CardTotals ComputeCard(ListAnchor* movements, int32_t from, int32_t to) {
    CardTotals t;
    double cumIn = 0;
    double cumUse = 0;
    for (auto* m = ListFirstAs<ItemRec>(movements); m != nullptr; m = ListNextAs(m)) {
        if (m->dnevnik_knjizenja > to) {
            break;
        }
        // A document number beginning with 'D' marks a receipt; any other movement counts as a
        // use. The quantities and prices start at zero, so the side that does not apply stays zero
        // in the row.
        CardRow row{m->dnevnik_knjizenja, m->broj_ulaza, m->jedinica_mjere, m->sifra_blagajne, m->broj_ulaza[0] == 'D',
                    0, 0, 0, 0, 0, 0, 0};
        if (row.receipt) {
            row.inQty = m->kolicina;
            row.inPrice = m->cijena_dva;
            // t.stock still holds the stock before this receipt, which is what the old average has
            // to be weighted with. Renewing the stock first would count the new quantity twice.
            t.avgPrice = AvgPrice(row.inPrice, row.inQty, t.avgPrice, t.stock);
            cumIn += row.inQty;
        } else {
            row.useQty = m->kolicina;
            row.usePrice = t.avgPrice;
            cumUse += row.useQty;
        }
        // Example: 10 received so far, 4 used and an average of 2.00 give a stock of 6 and a value
        // of 12.00.
        t.stock = cumIn - cumUse;
        t.value = t.stock * t.avgPrice;
        // Example: a receipt of 10 before `from` and a use of 4 inside the period give received 0
        // and used 4, yet the row of the use shows stock 6, because the skipped receipt has
        // already moved it.
        if (m->dnevnik_knjizenja < from) {
            continue;
        }
        t.received += row.inQty;
        t.used += row.useQty;
        row.stock = t.stock;
        row.avgPrice = t.avgPrice;
        row.value = t.value;
        t.rows.push_back(row);
    }
    return t;
}

CComponentCardDlg::CComponentCardDlg(QWidget* parent) : gui::Dialog(kTemplateId, parent), movements_(ListCreate()) {
    SetTitle("KRM KARTICA KOMPONENTE");
    RemoveCloseBox();
    const struct {
        int id;
        QRect rect;
    } fields[] = {{kCode, {10, 10, 90, 24}},       {kName, {105, 10, 195, 24}},  {kYear, {305, 10, 50, 24}},
                  {kCostCentre, {360, 10, 60, 24}}, {kCaption, {425, 10, 200, 24}}, {kFrom, {10, 40, 90, 24}},
                  {kTo, {105, 40, 90, 24}}};
    for (const auto& f : fields) {
        CreateEdit(f.id, f.rect);
        SetItemReadOnly(f.id, true);
    }
    CreateButton(kPeriod, "Odabir datumskog perioda", {200, 40, 180, 24});
    CreateStatic(kFirstOpen, "", {390, 42, 400, 22});
    list_ = new CFormatListCtrl;
    AttachControl(kList, list_, {10, 70, 780, 370});
    list_->setRootIsDecorated(false);
    list_->setAllColumnsShowFocus(true);
    AddLabel(this, "Per:", {10, 452, 35, 22});
    AddLabel(this, "Uku:", {10, 482, 35, 22});
    const int totals[] = {kReceived, kUsed, kDifference, kStock, kAvgPrice, kValue};
    // Three fields to a row: the average price has i = 4 and lands at x = 50 + 125 = 175, y = 450
    // + 30 = 480.
    for (int i = 0; i < 6; ++i) {
        CreateEdit(totals[i], {50 + (i % 3) * 125, 450 + (i / 3) * 30, 120, 24});
        SetItemReadOnly(totals[i], true);
    }
    AddListButton(*this, kShow, "Prikaži", {430, 450, 100, 34}, 394, 332);
    CreateComboBox(kPrintChoice, {540, 455, 250, 24});
    for (const char* entry : {"", "Ispis KRM kartice komponenti (A4) ", "Ispis uporabe za MT sve šifre (A4) "}) {
        AddComboString(kPrintChoice, entry);
    }
    AddListButton(*this, kKeyboard, "Keyboard", {540, 490, 100, 34}, 201, 332);
    AddListButton(*this, kExit, "Izlaz", {690, 490, 100, 34}, 162, 178);
    OnCommand(kShow, [this] { OnShow(); });
    OnCommand(kPeriod, [this] { OnPeriod(); });
    OnCommand(kKeyboard, [] { StartOnScreenKeyboard(); });
    OnCommand(kExit, [this] { EndDialog(0); });
    // OK and Enter get empty handlers, so neither of them closes the card; the exit button and
    // Escape do.
    OnCommand(gui::IDOK, [] {});
    OnCommand(gui::kAccEnter, [] {});
    OnCommand(gui::kAccEscape, [this] { EndDialog(0); });
    OnCommand(gui::kAccDown, [this] { MoveListSelection(*list_, 1); });
    OnCommand(gui::kAccUp, [this] { MoveListSelection(*list_, -1); });
    OnPrintChoiceClosed(*this, kPrintChoice, [this](int index) { OnPrintChoice(index); });
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int column) {
        OnDoubleClick(list_->indexOfTopLevelItem(item), column);
    });
}

CComponentCardDlg::~CComponentCardDlg() { ListDestroy(&movements_); }

void CComponentCardDlg::OnInitDialog() {
    ApplyDialogColours(*this, 0xACF0EF, 0xD94D07);  // RGB(239,240,172), RGB(7,77,217)
    list_->setStyleSheet("QTreeWidget { background: #F0FFF0; color: #323232; }");
    // The order must match the texts FillCard puts in a row, and the code must stay at index 12,
    // because OnDoubleClick compares the column with kCodeColumn.
    const struct {
        const char* heading;
        int width;
        gui::ColumnAlign align;
    } columns[] = {{"       Red", 70, gui::ColumnAlign::Right},
                   {"Datum", 80, gui::ColumnAlign::Centre},
                   {"Temeljnica", 100, gui::ColumnAlign::Centre},
                   {"JM", 50, gui::ColumnAlign::Centre},
                   {"Ulaz količina", 75, gui::ColumnAlign::Centre},
                   {"Cijena ulaza", 75, gui::ColumnAlign::Centre},
                   {"Uporaba količina", 75, gui::ColumnAlign::Centre},
                   {"Cijena uporabe", 75, gui::ColumnAlign::Centre},
                   {"Stanje", 80, gui::ColumnAlign::Centre},
                   {"Cijena prosječna", 80, gui::ColumnAlign::Centre},
                   {"Vrijednost zaliha", 80, gui::ColumnAlign::Centre},
                   {"Opis", 100, gui::ColumnAlign::Centre},
                   {"Šifra", 80, gui::ColumnAlign::Centre},
                   {"Roba", 200, gui::ColumnAlign::Left}};
    int column = 0;
    for (const auto& c : columns) {
        list_->gui::ListControl::InsertColumn(column++, c.heading, c.width, c.align);
    }
    list_->SetRowImages({610}, ListRowHeight(ProgramSettings()));
    UseAcceleratorTable();
    gui::Dialog::OnInitDialog();
    RefreshServerDateTime();
    OwnedList registers;
    char date[16] = "";
    char reg[11] = "";
    char doc[24] = "";
    char errmsg[kErrMsgSize] = "";
    char yearStart[32];
    std::snprintf(yearStart, sizeof yearStart, "01.01.%04d", static_cast<int>(m_nYear));
    // When the read fails, the code and cost centre are cleared and the period dates stay empty,
    // so Checks refuses every later OnShow. The dialog still opens, with those fields blank.
    if (QDbGetBlagKrm(&g_dbConnection, registers.get(), m_szMt, m_szCode, m_szRegisters, m_nYear, date, reg, doc,
                      errmsg) == 0) {
        Message(errmsg);
        m_szCode[0] = '\0';
        m_szMt[0] = '\0';
    } else {
        // The last day allowed is the one before the first unposted document: with that document
        // on 15.03.2024 the card may run to 14.03.2024.
        lastAllowed_ = AddDaysToDate(date, -1);
        yearStart_ = yearStart;
        from_ = yearStart_;
        to_ = lastAllowed_;
    }
    char label[128];
    std::snprintf(label, sizeof label, "Prva ne proknjižena: %s / %s / %s -> ", date, reg, doc);
    SetItemText(kFirstOpen, label);
    SetItemText(kYear, FormatInt(m_nYear, 4, 4));
    SetItemText(kCode, m_szCode);
    SetItemText(kName, m_sName);
    SetItemText(kCostCentre, m_szMt);
    SetItemText(kCaption, m_sMtCaption);
    SetItemText(kFrom, from_);
    SetItemText(kTo, to_);
}

bool CComponentCardDlg::Checks() {
    // A date that was never set is empty and fails the length test; a full one such as 01.01.2024
    // has ten characters. This keeps empty dates away from DateToInt in OnShow.
    for (const std::string* date : {&lastAllowed_, &yearStart_, &from_, &to_}) {
        if (date->size() != 10) {
            Message("Error datum !!");
            return false;
        }
    }
    if (m_nYear < 2000 || m_nYear > 9900) {
        Message("Error godina !!");
        return false;
    }
    if (StrIsSpaces(m_szCode) != 0) {
        Message("Error nepoznata šifra komponente !!");
        return false;
    }
    if (StrIsSpaces(m_szMt) != 0) {
        Message("Error nepoznato mjesto troška !!");
        return false;
    }
    return true;
}

void CComponentCardDlg::OnPeriod() {
    char from[32];
    char to[32];
    if (!AskPeriodOfYear(*this, m_nYear, from, to, yearStart_.c_str(), lastAllowed_.c_str())) {
        return;
    }
    // Both ends are held inside the open part of the year: a start before yearStart_ becomes
    // yearStart_, and an end after lastAllowed_ becomes lastAllowed_. The comparison uses day
    // numbers because the texts begin with the day and would sort wrongly.
    from_ = DateToInt(from) < DateToInt(yearStart_.c_str()) ? yearStart_ : std::string(from);
    to_ = DateToInt(to) > DateToInt(lastAllowed_.c_str()) ? lastAllowed_ : std::string(to);
    SetItemText(kFrom, from_);
    SetItemText(kTo, to_);
    // The old totals no longer belong to the new period. Blank fields also make OnDoubleClick
    // refuse until OnShow has filled them again.
    for (int id : {kReceived, kUsed, kDifference, kStock, kAvgPrice, kValue}) {
        SetItemText(id, "");
    }
}

void CComponentCardDlg::OnShow() {
    if (!Checks()) {
        return;
    }
    OwnedList read;
    char errmsg[kErrMsgSize] = "";
    // Reads from the start of the year even when from_ is later, since stock and average price at
    // from_ depend on all the earlier movements.
    if (QDbGetKrmKomp(&g_dbConnection, read.get(), m_szMt, m_szCode, DateToInt(yearStart_.c_str()),
                      DateToInt(to_.c_str()), errmsg) == 0) {
        Message(errmsg);
        return;
    }
    // The old movements go only after the read succeeded, so a failed read leaves the card as it
    // was. The rows are copied because `read` gives up its own at the end of the method.
    ListClear(movements_);
    for (const auto* m = ListFirstAs<ItemRec>(read.get()); m != nullptr; m = ListNextAs(m)) {
        ListAppendCopy(movements_, m, sizeof *m);
    }
    FillCard();
}

void CComponentCardDlg::FillCard() {
    const CardTotals t = ComputeCard(movements_, DateToInt(from_.c_str()), DateToInt(to_.c_str()));
    std::vector<gui::ListControl::Row> rows;
    int n = 0;
    for (const CardRow& r : t.rows) {
        char description[48];
        std::snprintf(description, sizeof description, "Izlaz (%s)", r.registerCode.c_str());
        rows.push_back({{FormatInt(++n, 0, 8), IntToDate(r.day), r.number, r.unit, Num(r.inQty, 3), Num(r.inPrice, 2),
                         Num(r.useQty, 3), Num(r.usePrice, 2), Num(r.stock, 3), Num(r.avgPrice, 2), Num(r.value, 2),
                         r.receipt ? "Ulaz" : description, m_szCode, m_sName},
                        0,
                        0,
                        {}});
    }
    list_->DeleteAllItems();
    list_->AppendRows(std::move(rows));
    if (list_->ItemCount() > 0) {
        list_->SelectRow(0);
    }
    SetItemText(kReceived, Num(t.received, 3));
    SetItemText(kUsed, Num(t.used, 3));
    // This is the movement inside the period only. It equals the stock below it when nothing was
    // received or used before from_.
    SetItemText(kDifference, Num(t.received - t.used, 3));
    SetItemText(kStock, Num(t.stock, 3));
    SetItemText(kAvgPrice, Num(t.avgPrice, 2));
    SetItemText(kValue, Num(t.value, 2));
}

// The lines a card request carries whatever its program: the period, the component, the year, the
// totals and the cost centre.
void CComponentCardDlg::FillRequest(const char* program) {
    ReportRequest& r = g_reportRequest;
    // Starts from an empty request so that nothing from an earlier report stays in it. Whatever
    // the caller wants to keep must be copied out before this call.
    r = ReportRequest{};
    StrCopyBounded(r.programCode, program);
    StrCopyBounded(r.dateFrom, from_);
    StrCopyBounded(r.dateTo, to_);
    StrCopyBounded(r.key1, m_szCode);
    StrCopyBounded(r.key2, std::to_string(m_nYear));
    StrCopyBounded(r.title, m_sName);
    StrCopyBounded(r.param[1], std::to_string(DateToInt(from_.c_str())));
    StrCopyBounded(r.param[2], std::to_string(DateToInt(yearStart_.c_str())));
    StrCopyBounded(r.param[3], std::to_string(DateToInt(to_.c_str())));
    StrCopyBounded(r.param[4], yearStart_);
    const int totals[] = {kReceived, kUsed, kDifference, kStock, kAvgPrice, kValue};
    // The totals are sent as the texts on screen, so the request agrees with what the user sees.
    // They take param[5] to param[10] in the order of this array.
    for (int i = 0; i < 6; ++i) {
        StrCopyBounded(r.param[5 + i], ItemText(totals[i]));  // lines 16 to 21
    }
    StrCopyBounded(r.costCentre, m_szMt);
}

void CComponentCardDlg::OnPrintChoice(int index) {
    if (!Checks() || index <= 0 || index > 2) {
        return;
    }
    if (Program().CheckRights("VMOIEC", "Ispis KRM kartice") != 1) {
        return;
    }
    RefreshServerDateTime();
    FillCommonRequestLines(g_reportRequest, m_szMt, m_sMtCaption, true);
    // FillRequest empties the global request, so the common lines are kept in a copy and the ones
    // needed are put back afterwards.
    const ReportRequest common = g_reportRequest;
    FillRequest("002");
    ReportRequest& r = g_reportRequest;
    // The first entry after the blank one asks for report 450, the second for 451.
    StrCopyBounded(r.reportCode, index == 1 ? "450" : "451");
    StrCopyBounded(r.operatorName, common.operatorName);
    StrCopyBounded(r.operatorId, common.operatorId);
    StrCopyBounded(r.costCentreName, m_sMtCaption);
    StrCopyBounded(r.firmCode, common.firmCode);
    StrCopyBounded(r.firmName, common.firmName);
    StrCopyBounded(r.firmLine2, common.firmLine2);
    StrCopyBounded(r.finalFlag, "T");
    StrCopyBounded(r.printMode, "A");
    SendReportRequest(*this);
}

void CComponentCardDlg::OnDoubleClick(int row, int column) {
    if (row < 0 || column != kCodeColumn) {
        return;
    }
    // Empty totals mean that nothing has been computed yet or that the period has changed since.
    if (ItemText(kReceived).empty() || ItemText(kUsed).empty() || ItemText(kDifference).empty()) {
        Message("Potrebno je napraviti izračun vrijednosti !!");
        return;
    }
    FillRequest("str");
    StrCopyBounded(g_reportRequest.reportCode, "1");
    SendReportRequest(*this);
    // With the movements gone, FillCard empties the list and shows zero totals; OnShow has to read
    // them again.
    ListClear(movements_);
    FillCard();
}
