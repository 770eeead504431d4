/*
 * Implements the register review as nested modal dialogs: a control tape listing the Z-readings,
 * the receipts of one Z-reading, the lines and payments of one receipt, and a small date dialog.
 * Each list dialog reads records into a linked list it owns and fills its rows from that list in
 * the same order, so a row number doubles as a position in the list. Clicks on the control tape
 * build a range that the report combos turn into the shared g_reportRequest, which is then written
 * out. The working register and the server time are shared globals, so code that needs the current
 * time refreshes it first. A caller sets the public fields of a dialog before DoModal, because
 * OnInitDialog reads them.
 */
#include "wholesale/register_review_dlg.h"

#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QIntValidator>
#include <QPushButton>
#include <QLineEdit>
#include <QTreeWidgetItem>

#include <cstring>
#include <vector>

#include "common/dates.h"
#include "common/db_connection.h"
#include "common/db_core.h"
#include "common/launchers.h"
#include "common/number.h"
#include "common/operators.h"
#include "common/params.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "common/zreading_check.h"
#include "db/bill_print_request.h"
#include "db/header_reads.h"
#include "db/receipts.h"
#include "masterdata/group_filter_dialogs.h"
#include "masterdata/list_flow.h"
#include "masterdata/operator_dialogs.h"
#include "masterdata/partner_dialogs.h"
#include "masterdata/payment_method_dialogs.h"
#include "masterdata/register_picker.h"
#include "platform/gui/list_control.h"
#include "ui/date_entry_dialog.h"
#include "ui/dialog_look.h"
#include "ui/edit_classes.h"
#include "ui/flat_button.h"
#include "ui/icon_resources.h"
#include "ui/list_dialog_helpers.h"
#include "ui/wait_cursor.h"

namespace {

// Background shared by the receipt view, the receipts list and the control tape.
constexpr Colour kBackground = Rgb(255, 115, 178);
// Row colour on the control tape for Z-readings that ZeRowMarked picks out, and for one that was
// still open when its receipts were viewed.
constexpr Colour kMarked = Rgb(240, 100, 60);
constexpr Colour kListText = Rgb(50, 50, 50);

enum class Lang { Cro, En, Slo };
// The match is exact and case-sensitive: "EN" and "SLO" are recognised, and any other setting
// falls back to Croatian.
Lang Language() {
    if (std::strcmp(qparams.LangDefault, "EN") == 0)
        return Lang::En;
    return std::strcmp(qparams.LangDefault, "SLO") == 0 ? Lang::Slo : Lang::Cro;
}

// The position of an id in the list is the icon number the rows use, so the order must agree with
// the icon functions. With {228, 229, 209, 651, 655, 656}, a storno receipt (icon 1) shows 229 and
// a receipt with ceka_jir 4 (icon 5) shows 656.
void SetImages(gui::ListControl& list, std::initializer_list<int> ids) {
    std::vector<QIcon> icons;
    for (int id : ids)
        icons.push_back(LoadIconResource(id));
    list.SetImageList(icons, RowIconSize(g_registrySettings.Height));
}

// Qt keeps the foreground per cell, so the colour is set column by column. The row must already
// exist, as topLevelItem returns null for an index out of range. Columns have to be inserted
// beforehand too, or the loop has nothing to colour.
void ColourRow(gui::ListControl& list, int row, Colour colour) {
    QTreeWidgetItem* item = list.topLevelItem(row);
    for (int column = 0; column < list.ColumnCount(); ++column)
        item->setForeground(column, QColorFromBgr(colour));
}

// Finds the record behind a row by walking the linked list from its head, so the cost grows with
// the row number. It relies on rows and nodes having the same order; sorting the widget alone
// would make it return the wrong record. A negative row (no selection) and a row past the end both
// give nullptr, which callers must check.
template <class T>
T* NodeOf(const ListAnchor* list, int row) {
    if (row < 0)
        return nullptr;
    auto* n = ListFirstAs<T>(list);
    for (int i = 0; n != nullptr && i < row; ++i)
        n = ListNextAs(n);
    return n;
}

}  // namespace

// ---- 652: new date of a Z-reading ---------------------------------------------------------------

CZeDateDlg::CZeDateDlg(QWidget* parent) : gui::Dialog(kTemplateId, parent) {
    SetTitle("Datum ZE čitanja");
    resize(300, 190);
    AddLabel(this, "Max", {10, 12, 60, 22});
    CreateEdit(kMax, {80, 10, 110, 24});
    AddLabel(this, "Novi datum:", {10, 44, 70, 22});
    AttachControl(kDate, new CDateEdit, {80, 42, 110, 24});
    AddLabel(this, "Min", {10, 76, 60, 22});
    CreateEdit(kMin, {80, 74, 110, 24});
    // The two limits are shown for information; the values that bind the date field are set
    // through SetRange in OnInitDialog.
    SetItemReadOnly(kMax, true);
    SetItemReadOnly(kMin, true);
    CreateButton(gui::IDOK, "OK", {10, 120, 80, 40});
    CreateButton(gui::IDCANCEL, "Cancel", {100, 120, 80, 40});
    CreateButton(kKeyboard, "Keyboard", {190, 120, 90, 40});
    // Day first with dots matches the dd.mm.yyyy text that OnOK builds.
    if (auto* d = dynamic_cast<CDateEdit*>(Item(kDate))) {
        d->SetSeparatorChar(u'.');
        d->SetDayFirst(true);
    }
    OnCommand(kKeyboard, [this] {
        StartOnScrKbd();
        // The date field takes the focus back from the button, so that the keys typed next land in
        // it.
        FocusItem(kDate);
    });
}

// Expects upper, lower and current to be filled by the caller. The range is set before the date,
// and the date is clamped to the same bounds, so the field starts with a value it accepts.
void CZeDateDlg::OnInitDialog() {
    gui::Dialog::OnInitDialog();
    SetItemText(kMax, upper);
    SetItemText(kMin, lower);
    auto* d = dynamic_cast<CDateEdit*>(Item(kDate));
    // DateToInt gives the date as the number yyyymmdd, which is split by division: 20240315 /
    // 10000 = 2024, 20240315 / 100 % 100 = 3 and 20240315 % 100 = 15.
    const int32_t lo = DateToInt(lower.c_str());
    const int32_t hi = DateToInt(upper.c_str());
    d->SetRange(DateTimeValue::Make(lo / 10000, lo / 100 % 100, lo % 100),
                DateTimeValue::Make(hi / 10000, hi / 100 % 100, hi % 100));
    d->SetDateText(ClampZeDate(current, lower, upper).c_str());
}

// Hands the date back as text in result, zero-padded (5 March 2024 becomes "05.03.2024"). The
// padding matters because ChangeDate compares this text with the stored date to see whether
// anything changed.
void CZeDateDlg::OnOK() {
    CloseOnScreenKeyboard(1);
    const DateTimeValue v = dynamic_cast<CDateEdit*>(Item(kDate))->GetDate();
    char text[32];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", v.day, v.month, v.year);
    result = text;
    EndDialog(gui::IDOK);
}

// Emptying result keeps a caller from picking up a date after a cancel.
void CZeDateDlg::OnCancel() {
    result.clear();
    EndDialog(gui::IDCANCEL);
}

// ---- 654: receipt view --------------------------------------------------------------------------

CReceiptViewDlg::CReceiptViewDlg(QWidget* parent) : gui::Dialog(kTemplateId, parent) {
    SetTitle("Pregled računa");
    resize(780, 560);
    AddLabel(this, "Stavke", {10, 4, 200, 20});
    lines_ = CreateListControl(kLines, {10, 26, 760, 285});
    // The frame is created before the payments list because Qt stacks later siblings on top; the
    // other way round the list would lie under the frame that surrounds it.
    auto* frame = new QGroupBox(this);
    AttachControl(kPaymentFrame, frame, {10, 318, 760, 170});
    payments_ = CreateListControl(kPayments, {20, 338, 740, 140});
    CreateButton(gui::IDCANCEL, "Izlaz", {650, 506, 120, 44});
}

// Needs receiptNumber and documentNumber from the caller. Lines and payments are read separately,
// and a failure of one shows its message without stopping the other, so the dialog can open with
// just one list filled.
void CReceiptViewDlg::OnInitDialog() {
    gui::Dialog::OnInitDialog();
    ApplyDialogColours(*this, kBackground, 0x000000);
    // Both lists get the same image set, so ReceiptLineIcon and ReceiptPaymentIcon number their
    // icons within one common order.
    for (gui::ListControl* l : {lines_, payments_}) {
        l->setRootIsDecorated(false);
        SetImages(*l, {348, 347, 152, 149, 383, 399, 478, 479});
    }
    const Lang lang = Language();
    // Chooses among the three captions of a column or control, with the Croatian one as the
    // fallback.
    auto pick = [lang](const char* cro, const char* en, const char* slo) {
        return lang == Lang::En ? en : lang == Lang::Slo ? slo : cro;
    };
    using A = gui::ColumnAlign;
    struct Col {
        const char *cro, *en, *slo;
        A align;
        int width;
    };
    // The position in this table is the column index used by the SetItemText calls below, from 0
    // (the text given to InsertItem) to 13 (cijena_dva). Inserting a column in the middle means
    // renumbering those calls.
    const Col lineCols[] = {{"P   Naziv", "P   Name", "P   Naziv", A::Left, 200},
                            {"Količina", "Qvantity", "Količina", A::Right, 75},
                            {"Cijena", "Price", "Cena", A::Right, 75},
                            {"P", "P", "P", A::Right, 25},
                            {"%POP", "%SCO", "%POP", A::Centre, 50},
                            {"%PDV", "%TASK", "%DDV", A::Centre, 50},
                            {"IND", "IND", "IND", A::Right, 40},
                            {"JM", "UM", "JM", A::Right, 40},
                            {"=", "=", "=", A::Left, 25},
                            {"Vrijednost", "Value", "Vrednost", A::Right, 100},
                            {"Opis", "Description", "Opis", A::Left, 400},
                            {"Operater", "Operater", "Operater", A::Left, 200},
                            {"Operater (order)", "Operater (order)", "Operater (order)", A::Left, 200},
                            {"Nadoplata", "Add.payment", "Dod.plačilo", A::Left, 100}};
    int c = 0;
    for (const Col& col : lineCols)
        lines_->InsertColumn(c++, pick(col.cro, col.en, col.slo), col.width, col.align);
    // Same rule as for the lines: the order here fixes the column numbers 0 to 8 used when the
    // payments are filled in.
    const Col payCols[] = {{"     NP", "     PM", "     NP", A::Left, 60},
                           {"NP iznos", "PM value", "NP iznos", A::Right, 110},
                           {"NP opis", "PM description", "NP opis", A::Left, 220},
                           {"PU", "TA", "PU", A::Left, 30},
                           {"VP", "TT", "VP", A::Left, 30},
                           {"Tip kupca", "Tip", "Tip kupca", A::Left, 35},
                           {"Status", "Status", "Status", A::Left, 35},
                           {"Oznaka", "Mark", "Oznaka", A::Left, 170},
                           {"Nositelj", "Bringer", "Nositelj", A::Left, 60}};
    c = 0;
    for (const Col& col : payCols)
        payments_->InsertColumn(c++, pick(col.cro, col.en, col.slo), col.width, col.align);

    char errmsg[kErrMsgSize] = "";
    // Receipts are looked up under the working register, which the control tape can switch through
    // its register picker.
    const char* reg = g_registrySettings.Blagajna;
    if (QDbNarStavke(&g_dbConnection, lineNodes_.get(), reg, receiptNumber.c_str(), 1, errmsg) == 1) {
        int row = 0;
        for (auto* l = ListFirstAs<ItemRec>(lineNodes_.get()); l != nullptr; l = ListNextAs(l), ++row) {
            const int at = lines_->InsertItem(row, l->roba, ReceiptLineIcon(*l));
            lines_->SetItemText(at, 1, FormatFixed(l->kolicina, 2, 12));
            lines_->SetItemText(at, 2, FormatFixed(l->prodajna, 2, 12));
            // Shows just the first character of the field; the length 0 or 1 keeps an empty field
            // from putting a null character into the string.
            lines_->SetItemText(at, 3, std::string(l->naziv_valute_dva, l->naziv_valute_dva[0] ? 1 : 0));
            lines_->SetItemText(at, 4, FormatFixed(l->postotak, 2, 6));
            lines_->SetItemText(at, 5, FormatFixed(l->posto_poreza, 2, 6));
            lines_->SetItemText(at, 6, l->tip_robe);
            lines_->SetItemText(at, 7, l->jedinica_mjere);
            lines_->SetItemText(at, 8, "=");
            // The value is not read from the record but computed from quantity and price: 3 pieces
            // at 2.50 show 7.50. Neither postotak nor cijena_dva enters into it.
            lines_->SetItemText(at, 9, FormatFixed(l->kolicina * l->prodajna, 2, 12));
            lines_->SetItemText(at, 10, l->opis);
            lines_->SetItemText(at, 11, l->knjizio);
            lines_->SetItemText(at, 12, l->knjizio_arhiva);
            lines_->SetItemText(at, 13, FormatFixed(l->cijena_dva, 2, 12));
            // The row keeps a bare pointer to the node, so lineNodes_ must stay unchanged for as
            // long as the rows are there.
            lines_->SetItemData(at, reinterpret_cast<std::intptr_t>(l));
            switch (ReceiptLineColour(*l)) {
                case LineColour::Surcharge:
                    ColourRow(*lines_, at, Rgb(240, 100, 60));
                    break;
                case LineColour::Tare:
                    ColourRow(*lines_, at, Rgb(60, 100, 240));
                    break;
                case LineColour::Extra:
                    ColourRow(*lines_, at, Rgb(100, 100, 100));
                    break;
                case LineColour::Default:
                    ColourRow(*lines_, at, kListText);
                    break;
            }
        }
        // An empty result is not an error; there is simply no row to select.
        if (row > 0)
            lines_->SelectRow(0);
    } else {
        Message(errmsg);
    }
    // Runs whether or not the lines could be read.
    if (QDbGetGlaNp(&g_dbConnection, paymentNodes_.get(), 1, reg, receiptNumber.c_str(), errmsg) == 1) {
        int row = 0;
        for (auto* p = ListFirstAs<ReceiptPaymentRec>(paymentNodes_.get()); p != nullptr; p = ListNextAs(p), ++row) {
            const int at = payments_->InsertItem(row, p->sifra_np, ReceiptPaymentIcon(*p, qparams.GlobGot));
            payments_->SetItemText(at, 1, FormatFixed(p->iznos, 2, 14));
            payments_->SetItemText(at, 2, p->opis_np);
            payments_->SetItemText(at, 3, p->sifra_fiskal);
            payments_->SetItemText(at, 4, p->sifra_vrste_poreza);
            payments_->SetItemText(at, 5, p->tip_kupca);
            payments_->SetItemText(at, 6, p->status);
            payments_->SetItemText(at, 7, p->oznaka);
            payments_->SetItemText(at, 8, p->nosioc_za_his);
            payments_->SetItemData(at, reinterpret_cast<std::intptr_t>(p));
        }
        if (row > 0)
            payments_->SelectRow(0);
    } else {
        Message(errmsg);
    }
    SetItemText(gui::IDCANCEL, pick("Izlaz", "Exit", "Izhod"));
    ItemAs<QGroupBox>(kPaymentFrame)->setTitle(QString::fromStdString(pick("Načini plaćanja", "Way of payment", "Načini plačila")));
    SetTitle("Pregled: " + receiptNumber + " / " + documentNumber);
}

namespace {

// The list's texts of a receipt, made when the row is first shown.
std::vector<std::string> ReceiptTexts(const ReceiptHeaderRec& r) {
    char jir[16];
    // Padding to two places lines up the signed codes: 1 becomes " 1" and -1 stays "-1".
    std::snprintf(jir, sizeof jir, "%2d", static_cast<int>(r.ceka_jir));
    return {r.arhivski_racun, r.status_storna, FormatFixed(r.total, 2, 12), FormatFixed(r.iznos_pdv, 2, 12),
            r.ime_operatera, r.sif_vreste, r.opis_partnera,
            r.tip_klienta_id[0] != '\0' && r.tip_klienta_id[0] != ' ' ? "W" : " ", r.broj_sobe, r.napomena,
            r.vrijeme_kreiranja, r.opis_razloga_storna, r.stol, r.br_racuna_storna, jir, r.zki, r.jir, r.uuid};
}

}  // namespace

// ---- 653: receipts of a Z-reading ---------------------------------------------------------------

CZeReceiptsDlg::CZeReceiptsDlg(QWidget* parent) : gui::Dialog(kTemplateId, parent) {
    SetTitle("tPregled");
    resize(790, 560);
    list_ = CreateListControl(kList, {10, 10, 770, 360});
    // Rows carry no texts of their own: the list asks for them through this function, passing the
    // record's address as row data. A record must therefore outlive its row, and a change made in
    // a record shows when its texts are next fetched.
    list_->SetTextSource(
        [](std::intptr_t data) { return ReceiptTexts(*reinterpret_cast<const ReceiptHeaderRec*>(data)); });
    // The document number reads the list again when clicked.
    CreateButton(kDocument, "", {10, 376, 200, 24})->setFlat(true);
    CreateButton(kStorno, "Storno", {10, 406, 90, 40});
    CreateButton(kPayMethods, "Načini plaćanja", {105, 406, 120, 40});
    CreateButton(kReprint, "Ponovni ispis računa", {230, 406, 170, 40});
    CreateEdit(kReceiptNo, {405, 414, 90, 26});
    CreateButton(kPartner, "", {500, 406, 50, 40});
    CreateButton(kKeyboard, "", {555, 406, 50, 40});
    CreateButton(kPayCodes, "NP (?)", {610, 406, 80, 40});
    AddLabel(this, "Sati od:", {10, 458, 60, 22});
    CreateEdit(kHourFrom, {75, 456, 34, 24});
    CreateEdit(kMinuteFrom, {112, 456, 34, 24});
    AddLabel(this, "Sati do:", {160, 458, 60, 22});
    CreateEdit(kHourTo, {225, 456, 34, 24});
    CreateEdit(kMinuteTo, {262, 456, 34, 24});
    CreateButton(kPrintFinancial, "Print po\noperateri\nfinancijski", {310, 450, 120, 60});
    CreateButton(kPrintMaterial, "Print po\noperateri\nmaterialan", {435, 450, 120, 60});
    CreateStatic(kOperator, "", {10, 520, 400, 24});
    CreateButton(gui::IDCANCEL, "Izlaz", {660, 500, 120, 48});
    // Two characters are enough for an hour or a minute; the upper limits are applied later in
    // OnTimeLeft.
    for (int id : {kHourFrom, kMinuteFrom, kHourTo, kMinuteTo})
        LimitText(id, 2);
    // Seven digits is the width that ReceiptKey formats with "R%07d": typing 123 looks for
    // "R0000123". The validator's maximum 9999999 is the largest number that fits.
    LimitText(kReceiptNo, 7);
    ItemAs<QLineEdit>(kReceiptNo)->setInputMask("");
    ItemAs<QLineEdit>(kReceiptNo)->setValidator(new QIntValidator(0, 9999999, this));

    OnCommand(kReprint, &CZeReceiptsDlg::OnReprint);
    OnCommand(kPartner, &CZeReceiptsDlg::OnAttachPartner);
    OnCommand(kPayCodes, &CZeReceiptsDlg::OnPaymentCodes);
    OnCommand(kPrintFinancial, [this] { OnOperatorReport(false); });
    OnCommand(kPrintMaterial, [this] { OnOperatorReport(true); });
    OnCommand(kKeyboard, [] { StartOnScreenKeyboard(); });
    connect(list_, &gui::ListControl::RowDoubleClicked, this, [this](int) { ViewSelected(); });
    // editingFinished comes on Enter as well as when the focus leaves the field, so either one
    // opens the receipt that was typed.
    connect(ItemAs<QLineEdit>(kReceiptNo), &QLineEdit::editingFinished, this, [this] { OnReceiptNumberLeft(); });
    // The id is captured by value because each of the four fields needs its own handler, and the
    // loop variable is gone by the time the signal arrives.
    for (int id : {kHourFrom, kMinuteFrom, kHourTo, kMinuteTo})
        connect(ItemAs<QLineEdit>(id), &QLineEdit::editingFinished, this, [this, id] { OnTimeLeft(id); });
    OnCommand(kDocument, &CZeReceiptsDlg::ReadAgain);
}

// Expects documentNumber, and documentDate for the operator reports, from the caller. After the
// receipts are loaded it sets a starting time window from 07:00 to the current server time.
void CZeReceiptsDlg::OnInitDialog() {
    gui::Dialog::OnInitDialog();
    ApplyDialogColours(*this, kBackground, 0x000000);
    list_->setRootIsDecorated(false);
    // The two settings work in opposite senses: a nonzero bDisCopy switches reprinting off, while
    // a nonzero bAddPartner switches partner assignment on.
    EnableItem(kReprint, g_settingsFlags.bDisCopy == 0);
    EnableItem(kPartner, g_settingsFlags.bAddPartner != 0);
    EnableItem(kStorno, false);
    EnableItem(kPayMethods, false);
    SetImages(*list_, {228, 229, 209, 651, 655, 656});
    // The first five characters of the document number are stored before the receipts are read. A
    // shorter number is copied whole, as substr stops at the end of the string.
    StrCopyBounded(ArchiveDocPrefix, documentNumber.substr(0, 5));
    char errmsg[kErrMsgSize] = "";
    if (QDbGetGlaRacuna(&g_dbConnection, nodes_.get(), g_registrySettings.Blagajna, documentNumber.c_str(), errmsg) ==
        1) {
        InsertColumns();
        FillList();
    } else {
        Message(errmsg);
    }
    SetItemText(kOperator, std::string("OPERATER: ") + g_currentOperator.ime);
    SetItemText(kDocument, documentNumber);
    // The server time must be refreshed before its hour and minute are taken as the end of the
    // window, or they would be those of an earlier refresh.
    RefreshServerDateTime();
    hourFrom_ = 7;
    minuteFrom_ = 0;
    hourTo_ = g_serverDateTime.hour;
    minuteTo_ = g_serverDateTime.minute;
    SetItemText(kHourFrom, TimeFieldText(hourFrom_));
    SetItemText(kMinuteFrom, TimeFieldText(minuteFrom_));
    SetItemText(kHourTo, TimeFieldText(hourTo_));
    SetItemText(kMinuteTo, TimeFieldText(minuteTo_));
}

void CZeReceiptsDlg::InsertColumns() {
    const Lang lang = Language();
    struct Col {
        const char *cro, *en, *slo;
        int width;
    };
    // Column order is tied to ReceiptTexts, which supplies the cell texts by position.
    const Col cols[] = {{"   Račun", "   Račun", "   Računov", 90},
                        {"Status", "Status", "Status", 25},
                        {"Total", "Total", "Total", 100},
                        {"PDV", "Task", "DDV", lang == Lang::Cro ? 90 : 120},
                        {"Ime", "Name", "Ime", 120},
                        {"VD", "VD", "VD", 60},
                        {"Partner", "Partner", "Partner", 120},
                        {"W", "W", "W", 30},
                        {"Soba", "Room", "Sobo", 70},
                        {"Napomena", "Note", "Opomba", 250},
                        {"Vrijeme", "Time", "Čas", 120},
                        {"Razlog storna", "Reason of cancellation", "Razlog storna", 200},
                        {"Stol", "Desk.", "Miza", 120},
                        {"Račun storna", "Storno bill", "Račun storna", 90},
                        {"Status", "Status", "Status", 30},
                        {"ZKI", "ZKI", "ZKI", 200},
                        {"JIR", "JIR", "JIR", 200},
                        {"UUID", "UUID", "UUID", 200}};
    int c = 0;
    for (const Col& col : cols)
        list_->InsertColumn(c++, lang == Lang::En ? col.en : lang == Lang::Slo ? col.slo : col.cro, col.width);
}

// Rebuilds the rows from the nodes already in memory, without going to the database. The selection
// goes to the first receipt, so a caller that wants another row selected must do so afterwards.
void CZeReceiptsDlg::FillList() {
    list_->DeleteAllItems();
    std::vector<gui::ListControl::Row> rows;
    for (auto* r = ListFirstAs<ReceiptHeaderRec>(nodes_.get()); r != nullptr; r = ListNextAs(r)) {
        // The text list is left empty on purpose: the text source set in the constructor delivers
        // the texts from the record.
        rows.push_back({{}, ReceiptIcon(*r), reinterpret_cast<std::intptr_t>(r), QColorFromBgr(kListText)});
    }
    // Remembered before the move, since the contents of rows cannot be relied on afterwards.
    const bool any = !rows.empty();
    list_->AppendRows(std::move(rows));
    if (any)
        list_->SelectRow(0);
}

ReceiptHeaderRec* CZeReceiptsDlg::NodeAt(int row) const { return NodeOf<ReceiptHeaderRec>(nodes_.get(), row); }

// The two numbers must be set before DoModal, because the view loads its data while it is being
// initialised.
void CZeReceiptsDlg::OpenView(const char* receiptNumber) {
    CReceiptViewDlg view(this);
    view.receiptNumber = receiptNumber;
    view.documentNumber = documentNumber;
    view.DoModal();
}

// Used by the double click and by the receipt number field. On return the number field is emptied
// and focused, ready for the next number.
void CZeReceiptsDlg::ViewSelected() {
    ReceiptHeaderRec* r = NodeAt(list_->SelectedRow());
    if (r == nullptr) {
        Message("Nije odabrana ni jedna stavka!!");
        return;
    }
    OpenView(r->arhivski_racun);
    SetItemText(kReceiptNo, "");
    FocusItem(kReceiptNo);
}

// Looks for the typed number among the receipts of this Z-reading and opens the match. An empty
// key ends it at once, which covers 0; a number that is not in the list ends without a message and
// leaves the selection as it was.
void CZeReceiptsDlg::OnReceiptNumberLeft() {
    const std::string key = ReceiptKey(ItemText(kReceiptNo));
    if (key.empty())
        return;
    // Counted along with the nodes, so at a match it is the row of that receipt.
    int row = 0;
    for (auto* r = ListFirstAs<ReceiptHeaderRec>(nodes_.get()); r != nullptr; r = ListNextAs(r), ++row) {
        if (key == r->arhivski_racun) {
            list_->SelectRow(row);
            list_->EnsureVisible(row);
            ViewSelected();
            return;
        }
    }
}

void CZeReceiptsDlg::OnReprint() {
    ReceiptHeaderRec* r = NodeAt(list_->SelectedRow());
    if (r == nullptr) {
        Message("Nije odabrana ni jedna stavka!!");
        return;
    }
    // A receipt whose dnevni_racun is blank is not sent to the printer, and the user gets no
    // message.
    if (StrIsSpaces(r->dnevni_racun) != 0)
        return;
    WaitCursor wait;
    RequestBillPrint(g_registrySettings.Blagajna, r->arhivski_racun, 1);
}

// Assigns the picked partner to the selected receipt, first in the database and then, if that
// succeeded, in the record and the row. That way the list agrees with the database without being
// read again.
void CZeReceiptsDlg::OnAttachPartner() {
    if (g_settingsFlags.bAddPartner == 0)
        return;
    const int row = list_->SelectedRow();
    ReceiptHeaderRec* r = NodeAt(row);
    if (r == nullptr) {
        Message("Nije odabrana ni jedna stavka!!");
        return;
    }
    // A cancelled receipt (status 'S') is refused before the picker opens.
    if (r->status_storna[0] == 'S') {
        Message("Error --> Storno");
        return;
    }
    const int result = RunPicker<CPartnerListDlg>(this, "");
    // Code 70 is passed upwards: this dialog closes with the same code instead of treating it as
    // an ordinary cancel.
    if (result == 70) {
        EndDialog(70);
        return;
    }
    if (result != gui::IDOK)
        return;
    char errmsg[kErrMsgSize] = "";
    if (QDbAddPartner(&g_dbConnection, r->arhivski_racun, r->sifra_blagajne, r->br_ulaz, SelectedPartner.naziv_partnera,
                      SelectedPartner.sifra_partnera, SelectedPartner.porezni_broj, SelectedPartner.adresa,
                      SelectedPartner.text_cetiri, errmsg) == 1) {
        // Updating the record as well as the cell matters because the list builds its texts from
        // the record; with the cell alone, the next FillList would bring the old name back.
        StrCopyBounded(r->opis_partnera, SelectedPartner.naziv_partnera);
        list_->SetItemText(row, 6, r->opis_partnera);
    } else {
        Message(errmsg);
    }
}

// Adds the payment codes of the whole Z-reading to the notes shown in the list. Just the records
// in memory change, so reading the list again through the document number brings back the notes as
// the database returns them.
void CZeReceiptsDlg::OnPaymentCodes() {
    if (ListIsEmpty(nodes_.get()) != 0)
        return;
    OwnedList payments;
    char errmsg[kErrMsgSize] = "";
    if (QDbGetAllGlaNp(&g_dbConnection, payments.get(), 1, g_registrySettings.Blagajna, documentNumber.c_str(),
                       errmsg) == 0) {
        Message(errmsg);
        return;
    }
    // MergePaymentCodes works on vectors, so the nodes are copied out in list order and only the
    // notes are copied back.
    std::vector<ReceiptHeaderRec> receipts;
    for (auto* r = ListFirstAs<ReceiptHeaderRec>(nodes_.get()); r != nullptr; r = ListNextAs(r))
        receipts.push_back(*r);
    std::vector<ReceiptPaymentRec> lines;
    for (auto* p = ListFirstAs<ReceiptPaymentRec>(payments.get()); p != nullptr; p = ListNextAs(p))
        lines.push_back(*p);
    MergePaymentCodes(receipts, lines);
    // Index i follows the nodes in the same order in which they were copied, so receipts[i] is the
    // copy of the current node. This holds as long as MergePaymentCodes neither reorders nor
    // removes entries.
    size_t i = 0;
    for (auto* r = ListFirstAs<ReceiptHeaderRec>(nodes_.get()); r != nullptr; r = ListNextAs(r), ++i)
        StrCopyBounded(r->napomena, receipts[i].napomena);
    FillList();
}

void CZeReceiptsDlg::ReadAgain() {
    list_->DeleteAllItems();  // no row may point at a node of the emptied list
    ListClear(nodes_.get());
    char errmsg[kErrMsgSize] = "";
    // A failed read shows its message, and the list is then filled with whatever nodes are
    // present, possibly none.
    if (QDbGetGlaRacuna(&g_dbConnection, nodes_.get(), g_registrySettings.Blagajna, documentNumber.c_str(), errmsg) ==
        0)
        Message(errmsg);
    FillList();
}

// Brings one time field into range, stores it and writes it back, so field and member agree: an
// hour of 27 becomes 23 and a minute of 75 becomes 59.
void CZeReceiptsDlg::OnTimeLeft(int id) {
    const bool hour = id == kHourFrom || id == kHourTo;
    const int value = ClampTimeField(ItemText(id), hour ? 23 : 59);
    (id == kHourFrom ? hourFrom_ : id == kMinuteFrom ? minuteFrom_ : id == kHourTo ? hourTo_ : minuteTo_) = value;
    SetItemText(id, TimeFieldText(value));
}

// Requests the per-operator report for the time window, by material or by finance. The request is
// filled before the question is asked, but it is written out only after "DA".
void CZeReceiptsDlg::OnOperatorReport(bool material) {
    // Takes over the four fields as they stand now, so the window matches what the user sees even
    // if a field has not reported its change.
    for (int id : {kHourFrom, kMinuteFrom, kHourTo, kMinuteTo})
        OnTimeLeft(id);
    // Minutes since midnight make the two times comparable: 07:00 is 420 and 15:30 is 930. Equal
    // times are refused as well, since the window would be empty; a window across midnight, such
    // as 22:00 to 02:00 (1320 and 120), is refused too.
    const int from = hourFrom_ * 60 + minuteFrom_;
    const int to = hourTo_ * 60 + minuteTo_;
    if (from >= to) {
        Message("Error vrijeme računa");
        return;
    }
    COperatorListDlg picker(this);
    picker.m_bPicker = 1;
    picker.DoModal();
    FillOperatorReportRequest(g_reportRequest, material, documentNumber.c_str(), documentDate.c_str(),
                              g_registrySettings.Blagajna, picker.m_szIme, picker.m_szId, from, to, g_serverDateTime);
    const std::string text = "ZA: " + documentNumber + " / " + documentDate + " ,  OPER.: " + picker.m_szId + " - " +
                             picker.m_szIme;
    if (AskChoice(host(), material ? "ISPIS MATERIJALNO PO OPERATERU" : "ISPIS FINANCIJSKI PO OPERATERU",
                  text.c_str(), "DA", "ODUSTANI", "", "") == 1) {
        WaitCursor wait;
        WriteReportRequest();
    }
}

// ---- 649: control tape --------------------------------------------------------------------------

CControlTapeDlg::CControlTapeDlg(QWidget* parent) : gui::Dialog(kTemplateId, parent) {
    SetTitle("Kontrolna traka blagajne");
    resize(790, 560);
    list_ = CreateListControl(kList, {10, 10, 500, 540});
    AddLabel(this, "ZE čitanje i datum od:", {520, 10, 260, 20});
    CreateEdit(kFromNumber, {520, 32, 150, 24});
    CreateEdit(kFromDate, {675, 32, 105, 24});
    AddLabel(this, "ZE čitanje i datum do:", {520, 62, 260, 20});
    CreateEdit(kToNumber, {520, 84, 150, 24});
    CreateEdit(kToDate, {675, 84, 105, 24});
    AddLabel(this, "A4 izvještaji periodični:", {520, 114, 260, 20});
    CreateComboBox(kPeriodic, {520, 136, 260, 26});
    AddLabel(this, "ZE čitanje i datum:", {520, 172, 260, 20});
    CreateEdit(kUnitNumber, {520, 194, 150, 24});
    CreateEdit(kUnitDate, {675, 194, 105, 24});
    AddLabel(this, "A4 izvještaji jedinični", {520, 224, 260, 20});
    CreateComboBox(kUnit, {520, 246, 260, 26});
    CreateButton(kPriceList, "Štampa cjenika (šifre, grupe, plu) A4", {520, 284, 260, 36});
    AddLabel(this, "Izbor blagajne", {520, 330, 260, 20});
    CreateButton(kRegisterPick, "B", {520, 352, 40, 28});
    CreateEdit(kRegisterCode, {565, 354, 215, 24});
    CreateEdit(kRegisterName, {520, 384, 260, 24});
    CreateCheckBox(kCheckTem, "Check temeljnica", {520, 420, 260, 24});
    CreateButton(kKeyboard, "Keyboard", {520, 502, 120, 48});
    CreateButton(gui::IDCANCEL, "IZLAZ", {660, 502, 120, 48});
    // These fields are filled from clicks on the list and from the register picker, so typing into
    // them is blocked.
    for (int id : {kFromNumber, kFromDate, kToNumber, kToDate, kUnitNumber, kUnitDate, kRegisterCode, kRegisterName})
        SetItemReadOnly(id, true);
    // Every entry goes into the combo, blanks and separators included, so that the combo index
    // equals the index passed to ReportAt. Leaving one out would shift the reports after it.
    for (const ReportEntry& e : PeriodicReports())
        AddComboString(kPeriodic, e.text);
    for (const ReportEntry& e : UnitReports())
        AddComboString(kUnit, e.text);

    OnCommand(kRegisterPick, &CControlTapeDlg::OnRegisterPick);
    OnCommand(kCheckTem, &CControlTapeDlg::OnCheckTem);
    OnCommand(kPriceList, &CControlTapeDlg::OnPriceList);
    OnCommand(kKeyboard, [] { StartOnScreenKeyboard(); });
    // Qt reports the item and the column; the row number is derived from the item because
    // OnClickList works with list positions.
    connect(list_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int column) {
        OnClickList(list_->indexOfTopLevelItem(item), column);
    });
    connect(list_, &gui::ListControl::RowDoubleClicked, this, [this](int) { OnDoubleClick(); });
    // The report is asked for when the drop-down list closes on a choice.
    connect(ItemAs<QComboBox>(kPeriodic), QOverload<int>::of(&QComboBox::activated), this,
            [this](int index) { OnPeriodic(index); });
    connect(ItemAs<QComboBox>(kUnit), QOverload<int>::of(&QComboBox::activated), this,
            [this](int index) { OnUnit(index); });
}

void CControlTapeDlg::OnInitDialog() {
    gui::Dialog::OnInitDialog();
    ApplyDialogColours(*this, kBackground, 0x000000);
    list_->setRootIsDecorated(false);
    InsertColumns();
    // Must precede ReadList, because FillList selects the row stored here.
    lastClicked_ = 0;
    ReadList();
    char errmsg[kErrMsgSize] = "";
    if (QDbGetKomBlagajne(&g_dbConnection, &register_, g_registrySettings.Blagajna, errmsg) == 0)
        Message(errmsg);
    ShowRegister();
    RefreshServerDateTime();
    const bool checkTem = g_settingsFlags.bCheckTem != 0;
    SetCheck(kCheckTem, checkTem);
    // On opening, the transfer check is given -30; ticking the box later runs it with -90.
    if (checkTem)
        CheckZeTransfer(g_serverDateTime.dateText, -30, [this](const char* text) { Message(text); });
}

void CControlTapeDlg::InsertColumns() {
    // Four images for the values 0 to 3 that ZeRowIcon returns.
    SetImages(*list_, {228, 185, 650, 651});
    list_->InsertColumn(kColRegister, "CR", 70);
    list_->InsertColumn(kColDocument, "Document", 110);
    list_->InsertColumn(kColDate, "Date", 70);
    list_->InsertColumn(kColTime, "Time", 60);
    list_->InsertColumn(kColValue, "       Value", 100);
    list_->InsertColumn(kColOperator, "Operater", 150);
    list_->InsertColumn(kColStat, "Stat", 40);
    list_->InsertColumn(kColEnded, "Ended", 40);
}

// Replaces the headers with those of the working register. Pointers to nodes taken before this
// call are no longer valid, so callers must fetch them again with NodeAt.
void CControlTapeDlg::ReadList() {
    ListClear(headers_.get());
    char errmsg[kErrMsgSize] = "";
    if (QDGetLstTemGlZak(&g_dbConnection, headers_.get(), g_registrySettings.Blagajna, errmsg) == 0)
        Message(errmsg);
    FillList();
}

// Writes a complete row from its record and is used both for filling the list and for refreshing
// one row. It sets the marked colour but does not take it away; a row that is no longer marked
// loses the colour when FillList rebuilds the list.
void CControlTapeDlg::ShowRow(int at, const DocHeaderRec& h) {
    list_->SetItemText(at, kColRegister, h.sifra_blagajne);
    // Number and cost centre code share one cell, separated by two spaces; OnTimer later writes
    // the cell in the same form with the new mark.
    list_->SetItemText(at, kColDocument, std::string(h.broj_ulaza) + "  " + h.sifra_mjesta_troska);
    list_->SetItemText(at, kColDate, h.datum_promjene);
    list_->SetItemText(at, kColTime, h.vrijeme);
    list_->SetItemText(at, kColValue, FormatFixed(h.vri_maloprodaje, 2, 12));
    list_->SetItemText(at, kColOperator, h.opis_operatera);
    list_->SetItemText(at, kColStat, h.status_knjizenja);
    list_->SetItemText(at, kColEnded, h.promjenjivost != 0 ? "DA" : "NE");
    list_->SetItemImage(at, ZeRowIcon(h));
    list_->SetItemData(at, reinterpret_cast<std::intptr_t>(&h));
    if (ZeRowMarked(h))
        ColourRow(*list_, at, kMarked);
}

void CControlTapeDlg::FillList() {
    list_->DeleteAllItems();
    int row = 0;
    for (auto* h = ListFirstAs<DocHeaderRec>(headers_.get()); h != nullptr; h = ListNextAs(h), ++row)
        ShowRow(list_->InsertItem(row, h->sifra_blagajne), *h);
    if (list_->ItemCount() > 0) {
        // Keeps the user's place after a reread, such as after a date change. If the new list is
        // shorter, the selection falls back to the first row. Selecting in code is not a click, so
        // the report range stays as it is.
        const int at = lastClicked_ < list_->ItemCount() ? lastClicked_ : 0;
        list_->SelectRow(at);
        list_->EnsureVisible(at);
    }
}

DocHeaderRec* CControlTapeDlg::NodeAt(int row) const { return NodeOf<DocHeaderRec>(headers_.get(), row); }

void CControlTapeDlg::ShowRange() {
    SetItemText(kFromNumber, range_.fromNumber);
    SetItemText(kFromDate, range_.fromDate);
    SetItemText(kToNumber, range_.toNumber);
    SetItemText(kToDate, range_.toDate);
    SetItemText(kUnitNumber, range_.unitNumber);
    SetItemText(kUnitDate, range_.unitDate);
}

void CControlTapeDlg::ShowRegister() {
    SetItemText(kRegisterCode, register_.sifra_blagajne);
    SetItemText(kRegisterName, register_.opis_blagajne);
}

// Runs on each click. A click that completes the date gesture asks about a date change; if the
// user declines, it still counts as an ordinary click and moves the report range.
void CControlTapeDlg::OnClickList(int row, int column) {
    lastClicked_ = row;
    if (gesture_.Click(column == kColDate)) {
        if (AskYesNo("Dali želite promjenu datuma ?", gui::Icon::Stop, false)) {
            // ChangeDate returns 1 also when the date was left as it was, so the list is reread in
            // that case too. The return afterwards keeps this click from moving the range.
            if (ChangeDate() == 1)
                ReadList();
            return;
        }
    }
    DocHeaderRec* node = NodeAt(row);
    if (node == nullptr)
        return;
    range_.Click(node->broj_ulaza, node->datum_promjene);
    ShowRange();
}

// Returns 1 when the dialog was confirmed and the date is now the chosen one, 0 on cancel or
// error. The work is split: this method collects the bounds and the new date, and ChangeZeDate
// does the database change.
int CControlTapeDlg::ChangeDate() {
    DocHeaderRec* node = NodeAt(lastClicked_);
    if (node == nullptr) {
        Message("Error select item !!");
        return 0;
    }
    // The bounds of the newest and the oldest Z-reading depend on the server date, so it is
    // refreshed first.
    RefreshServerDateTime();
    std::vector<DocHeaderRec> rows;
    for (auto* h = ListFirstAs<DocHeaderRec>(headers_.get()); h != nullptr; h = ListNextAs(h))
        rows.push_back(*h);
    // The cast to an unsigned index is sound here because NodeAt returned a node, which rules out
    // a negative row. The vector has the same order as the list, so the index also finds the
    // neighbours.
    const ZeDateBounds bounds = ZeDateBoundsFor(rows, static_cast<size_t>(lastClicked_), g_serverDateTime);
    if (StrIsSpaces(node->sifra_blagajne) != 0 || StrIsSpaces(node->broj_ulaza) != 0) {
        Message("Error get select item !!");
        return 0;
    }
    CZeDateDlg dlg(this);
    dlg.upper = bounds.upper;
    dlg.lower = bounds.lower;
    dlg.current = node->datum_promjene;
    if (RunZeDate(dlg) != gui::IDOK)
        return 0;
    // Both texts are compared as dd.mm.yyyy; an unchanged date counts as success without touching
    // the database.
    if (dlg.result == node->datum_promjene)
        return 1;
    char errmsg[kErrMsgSize] = "";
    if (ChangeZeDate(&g_dbConnection, node->sifra_blagajne, node->broj_ulaza, dlg.result.c_str(),
                     g_currentOperator.id_radnika, g_currentOperator.ime, errmsg) == 0) {
        Message(errmsg);
        return 0;
    }
    return 1;
}

void CControlTapeDlg::RunReceipts(const DocHeaderRec& ze) {
    CZeReceiptsDlg dlg(this);
    dlg.documentNumber = ze.broj_ulaza;
    dlg.documentDate = ze.datum_promjene;
    dlg.DoModal();
}

// Opens the receipts of the selected Z-reading. If it was still open, its row is then redrawn with
// the value 0 and the marked colour.
void CControlTapeDlg::OnDoubleClick() {
    const int row = list_->SelectedRow();
    DocHeaderRec* node = NodeAt(row);
    if (node == nullptr)
        return;
    // Noted before the receipts dialog runs; a promjenjivost of 0 means that the Z-reading has not
    // ended, shown as "NE".
    const bool open = node->promjenjivost == 0;
    RunReceipts(*node);
    if (!open)
        return;
    node->promjenjivost = 0;
    node->vri_maloprodaje = 0;
    ShowRow(row, *node);
    // Here a 'T' in text_dva takes precedence, whereas ZeRowIcon looks at the object code first.
    // For an object code beginning 'P' with text_dva 'T', ShowRow sets icon 3 and this line
    // changes it to 2.
    list_->SetItemImage(row, node->text_dva[0] == 'T' ? 2 : ZeRowIcon(*node));
    ColourRow(*list_, row, kMarked);
    list_->SelectRow(row);
    list_->EnsureVisible(row);
}

// Switches the working register for the whole program, since g_registrySettings.Blagajna is what
// the reads and report requests here use.
void CControlTapeDlg::OnRegisterPick() {
    CRegisterPickDlg picker(this);
    StrCopyBounded(picker.firmCode, g_registrySettings.FirSifra);
    StrCopyBounded(picker.firmName, g_registrySettings.FirVlasnik);
    StrCopyBounded(picker.firmNote, g_registrySettings.FirVl2);
    if (picker.DoModal() == gui::IDOK) {
        // Read into a local record first, so that a failed read leaves the current register and
        // its list in place.
        RegisterCommRec picked{};
        char errmsg[kErrMsgSize] = "";
        if (QDbGetKomBlagajne(&g_dbConnection, &picked, picker.registerCode, errmsg) == 0) {
            Message(errmsg);
        } else {
            register_ = picked;
            // Has to be set before ReadList, which reads the Z-readings of the register stored
            // here.
            StrCopyBounded(g_registrySettings.Blagajna, picker.registerCode);
            ShowRegister();
            ReadList();
        }
    }
    // The range is emptied even when the picker is cancelled, so the user has to click the
    // Z-readings again before the next periodic report.
    range_.Clear();
    ShowRange();
}

// The box reflects the stored setting: a click sets it back to bCheckTem, and if that is on, it
// runs the transfer check again with -90.
void CControlTapeDlg::OnCheckTem() {
    const bool checkTem = g_settingsFlags.bCheckTem != 0;
    SetCheck(kCheckTem, checkTem);
    if (checkTem) {
        RefreshServerDateTime();
        CheckZeTransfer(g_serverDateTime.dateText, -90, [this](const char* text) { Message(text); });
    }
}

// Writes the shared request and shows the failure text once the wait cursor's block has ended. If
// writing fails without a text, no box appears and the caller can tell only from the returned 0.
int CControlTapeDlg::WriteRequest() {
    std::string message;
    int ok = 0;
    {
        WaitCursor wait;  // the question boxes before it keep the normal cursor
        ok = WriteReportRequest(&message);
    }
    if (ok == 0 && !message.empty())
        Message(message);
    return ok;
}

// Needs both a selected row, which supplies the record for the request, and a unit number set by
// an earlier click. A selection made by FillList alone is therefore not enough.
void CControlTapeDlg::OnUnit(int index) {
    DocHeaderRec* node = NodeAt(list_->SelectedRow());
    if (node == nullptr || range_.unitNumber.empty()) {
        Message("Nije selektirana stavka ??");
        return;
    }
    char errmsg[kErrMsgSize] = "";
    // A failed check is only reported here and the request goes on; OnPeriodic stops in the same
    // situation.
    if (QDbCheckZeEnded(&g_dbConnection, range_.fromNumber.c_str(), range_.toNumber.c_str(), errmsg) == 0)
        Message(errmsg);
    const ReportEntry* entry = ReportAt(UnitReports(), index);
    if (entry == nullptr)
        return;
    RefreshServerDateTime();
    FillUnitRequest(g_reportRequest, *entry, *node, g_serverDateTime);
    WriteRequest();
    // Report "5001" has its mark read back five seconds later. Row and number are remembered
    // because the selection may have moved by then; a second such request within that time
    // replaces them.
    if (std::strcmp(entry->code, "5001") == 0) {
        levellingRow_ = list_->SelectedRow();
        levellingNumber_ = node->broj_ulaza;
        SetTimer(kMarkTimer, 5000);
    }
}

void CControlTapeDlg::OnTimer(int id) {
    if (id != kMarkTimer) {
        gui::Dialog::OnTimer(id);
        return;
    }
    // Stopped before anything else, so the mark is read once per request and an error box is not
    // followed by further ones.
    KillTimer(kMarkTimer);
    char mark[kLevellingMarkSize] = "";
    char errmsg[kErrMsgSize] = "";
    if (QDbGetOznakNiv(&g_dbConnection, levellingNumber_.c_str(), g_registrySettings.Blagajna, mark, errmsg) == 0) {
        Message(errmsg);
        return;
    }
    // The list may have been rebuilt while the timer ran, so the row is checked against the
    // present count before writing.
    if (levellingRow_ >= 0 && levellingRow_ < list_->ItemCount())
        list_->SetItemText(levellingRow_, kColDocument, levellingNumber_ + "  " + mark);
}

// Checks run from the cheapest to the most involved: a complete range, Z-readings that have ended,
// then an entry with a report. The request is filled next, the entry's step may ask for more, and
// any return before the end leaves it unwritten.
void CControlTapeDlg::OnPeriodic(int index) {
    if (!range_.Complete()) {
        Message("Error - nisu selektirani dokumenti ?");
        return;
    }
    char errmsg[kErrMsgSize] = "";
    if (QDbCheckZeEnded(&g_dbConnection, range_.fromNumber.c_str(), range_.toNumber.c_str(), errmsg) == 0) {
        Message(errmsg);
        return;
    }
    const ReportEntry* entry = ReportAt(PeriodicReports(), index);
    if (entry == nullptr)
        return;
    RefreshServerDateTime();
    ReportRequest& r = g_reportRequest;
    // Filled before the switch, because the steps below overwrite single lines of the request;
    // filling it later would wipe out the user's choices.
    FillPeriodicRequest(r, *entry, range_, g_registrySettings.Blagajna, g_serverDateTime);
    auto confirm = [&] {
        // The first button, "DA", is answered with 1; any other answer counts as a refusal.
        return AskChoice(host(), entry->title, RangeConfirmText(range_).c_str(), "DA", "ODUSTANI", "", "") == 1;
    };
    switch (entry->step) {
        case ReportStep::Nothing:
            return;
        case ReportStep::None:
            break;
        case ReportStep::Confirm:
            if (!confirm())
                return;
            break;
        case ReportStep::GroupFilter: {
            if (!confirm())
                return;
            CGroupFilterDlg filter(this);
            if (filter.DoModal() != gui::IDOK)
                return;
            StrCopyBounded(r.param[17 - 11], filter.m_szGroup);
            StrCopyBounded(r.param[18 - 11], filter.m_szSubgroup);
            StrCopyBounded(r.param[19 - 11], filter.m_szDefaultTable);
            StrCopyBounded(r.param[20 - 11], filter.m_szCode);
            // The flag arrives as text and is passed on as "1" or as an empty line.
            StrCopyBounded(r.param[15 - 11], std::strcmp(filter.m_szPackageOnly, "1") == 0 ? "1" : "");
            StrCopyBounded(r.param[16 - 11], std::strcmp(filter.m_szKeubOnly, "1") == 0 ? "1" : "");
            break;
        }
        case ReportStep::OperatorThenConfirm: {
            // In this step the operator is chosen first and the confirmation comes after it, the
            // reverse of the other steps with a dialog.
            COperatorListDlg picker(this);
            picker.m_bPicker = 1;
            picker.DoModal();
            StrCopyBounded(r.param[14 - 11], picker.m_szIme);
            StrCopyBounded(r.param[15 - 11], picker.m_szId);
            if (!confirm())
                return;
            break;
        }
        case ReportStep::PartnerPick:
            if (!confirm())
                return;
            if (RunPicker<CPartnerListDlg>(this, g_registrySettings.FirVlasnik) != gui::IDOK)
                return;
            StrCopyBounded(r.param[11 - 11], SelectedPartner.naziv_partnera);
            StrCopyBounded(r.param[19 - 11], SelectedPartner.sifra_partnera);
            break;
        case ReportStep::PayMethodPick:
            if (!confirm())
                return;
            if (RunPicker<CPayMethodListDlg>(this, g_registrySettings.FirVlasnik) != gui::IDOK)
                return;
            // The picker leaves its choice in the registry settings, and it is taken from there
            // right after IDOK.
            StrCopyBounded(r.param[11 - 11], g_registrySettings.SelNpOpis);
            StrCopyBounded(r.param[19 - 11], g_registrySettings.SelNp);
            break;
    }
    WriteRequest();
}

// Turns the dialog's text flags, where "1" means on, into the options of the price list. This path
// uses neither the range nor the selected Z-reading, so it works without any click on the list.
void CControlTapeDlg::OnPriceList() {
    CPriceListPrintDlg dlg(this);
    if (dlg.DoModal() != gui::IDOK)
        return;
    PriceListOptions o;
    o.inactiveOnly = std::strcmp(dlg.m_szInactiveOnly, "1") == 0;
    o.packagesOnly = std::strcmp(dlg.m_szPackageOnly, "1") == 0;
    o.barcode = std::strcmp(dlg.m_szBarcode, "1") == 0;
    o.longName = std::strcmp(dlg.m_szLongName, "1") == 0;
    o.group = dlg.m_szGroup;
    o.table = dlg.m_szDefaultTable;
    o.codeFrom = dlg.m_szCodeFrom;
    o.codeTo = dlg.m_szCodeTo;
    o.costCentre = dlg.m_szCostCentre;
    // The request takes the server date and time, so they are refreshed after the dialog closes
    // and not before it opens.
    RefreshServerDateTime();
    FillPriceListRequest(g_reportRequest, o, g_registrySettings.Blagajna, g_serverDateTime);
    WriteRequest();
}
