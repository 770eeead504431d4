/*
 * Shows the price list of a register beside a key designer and edits single articles, in one
 * variant for trade goods and one for products. A PriceListPolicy tells the variants apart; a
 * group code starting with T marks trade goods. Records are read into rows_, while the list
 * control carries just their numbers and fetches the texts on demand, so both have to be replaced
 * together. The article edit works on a record of its caller, checks the input, saves it and then
 * hands the saved record back. A picked article is returned through m_nResultId and
 * m_szArticleCode.
 */
#include "masterdata/price_list_dialogs.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>

#include <cctype>
#include <cstdio>
#include <string>

#include "common/db_connection.h"
#include "common/db_core.h"
#include "common/db_event_log.h"
#include "common/launchers.h"
#include "common/number.h"
#include "common/operators.h"
#include "common/registry_settings.h"
#include "common/report_request.h"
#include "common/text.h"
#include "common/transaction_steps.h"
#include "db/discounts.h"
#include "db/key_matrices.h"
#include "db/price_lists.h"
#include "masterdata/cost_centre_dialogs.h"
#include "masterdata/edit_look.h"
#include "masterdata/group_dialogs.h"
#include "masterdata/key_designer.h"
#include "masterdata/register_picker.h"
#include "platform/gui/accelerators.h"
#include "platform/gui/list_control.h"
#include "platform/settings/settings_store.h"
#include "ui/date_entry_dialog.h"
#include "ui/dialog_look.h"
#include "ui/dialog_save.h"
#include "ui/ean_search_dlg.h"
#include "ui/edit_classes.h"
#include "ui/format_list_ctrl.h"
#include "ui/language.h"
#include "ui/list_dialog_helpers.h"
#include "ui/program_services.h"

// The texts are printf formats, so their arguments are fixed: the change log takes code, operator
// name and operator id, and the two key deletion texts take four strings followed by two integers.
const PriceListPolicy kTradePolicy{
    true,
    554,
    "Error - nije trgovačka roba",
    "(Trgovina) PriceList_change:%s:%s (%s)",
    "Dali želite obrisati matricu: %s  %s\nId Matrice: %s / %s,  Red:%d, Kolona:%d",
    "Dali želite obrisati matricu: %s  %s, Id Matrice: %s / %s,  Red:%d, Kolona:%d",
};
// The placeholders must match those of kTradePolicy in number, type and order, because the same
// code fills both sets.
const PriceListPolicy kProductPolicy{
    false,
    402,
    "Error - nije proizvod",
    "PriceList_change:%s:%s (%s)",
    "Dali želite obrisatimatricu: %s  %s\nId Matrice: %s / %s,  Red:%d, Kolona:%d",
    "Dali želite obrisatimatricu: %s  %s, Id Matrice: %s / %s,  Red:%d, Kolona:%d",
};

namespace {

constexpr int kSearchLimit = 27;
// At 26 characters Search empties the field and reloads the list. kSearchLimit is one higher, so
// that this length can still be reached by typing.
constexpr std::size_t kSearchClearAt = 26;
constexpr int kBreakImage = 0;
// Despite the name, Display gives this style to rows of the other kind in both lists, so in the
// trade list it marks the rows that are not trade goods.
constexpr std::uint32_t kTradeRowStyle = 16;

std::string Fixed(double value, int width) { return FormatFixed(value, 2, width); }

// The format must hold exactly three %s, filled with the article code, the operator's name and the
// operator's id in this order.
void LogOperatorLine(const char* format, const char* code) {
    Llog(format, code, g_currentOperator.ime, g_currentOperator.id_radnika);
}

// Gives two decimals with a comma, so 12.5 becomes "12,50". The edit fields are filled this way
// and read back through TypedNumber, which therefore has to accept the comma.
std::string WithComma(double value) {
    std::string text = FormatFixed(value, 2, 0);
    for (char& c : text) {
        if (c == '.') {
            c = ',';
        }
    }
    return text;
}

}  // namespace

// "TB1" belongs to the trade list and "1_K" to the product list. An empty group code does not
// start with T either, so it counts as a product.
bool IsOurKind(const PriceListPolicy& policy, const ItemRec& rec) { return (rec.sif_gr[0] == 'T') == policy.trade; }

// A new article is one statement and needs no transaction. A changed one is also written to the
// keys that carry it, and both steps run in one transaction so that article and keys cannot drift
// apart when the second step fails.
int SaveEditedArticle(ItemRec& rec, int32_t isNew, char* errmsg) {
    if (isNew != 0) {
        return QDbSaveZukCjenik(&g_dbConnection, &rec, 1, errmsg);
    }
    return SqlRunInTransaction(&g_dbConnection,
                               {[&rec](DbConnection* conn, char* error) { return QDbSaveZukCjenik(conn, &rec, 0, error); },
                                [&rec](DbConnection* conn, char* error) { return QDbSaveAllCjeMatr(conn, &rec, error); }},
                               errmsg);
}

int DeleteArticleWithKeys(const ItemRec& rec, char* errmsg) {
    // Keys are found by article code. Without a code there is nothing to look for, so the second
    // step reports success at once.
    const bool withKeys = !IsBlankText(rec.sifra_robe);
    return SqlRunInTransaction(
        &g_dbConnection,
        {[&rec](DbConnection* conn, char* error) { return QDbDelStaCjenik(conn, rec.id, error); },
         [&rec, withKeys](DbConnection* conn, char* error) {
             if (!withKeys) {
                 return 1;
             }
             // An article without keys deletes none: that is no failure.
             if (QDbDelSifFromMatr(conn, rec.sifra_robe, rec.sifra_blagajne, rec.sifra_cjenika, error) == 0 &&
                 SqlLastCode != sql::kSqlNoRow) {
                 // Here the deletion failed for a reason other than a missing row. SqlLastCode has
                 // to be tested directly after the call, before another statement can change it.
                 return 0;
             }
             // The case without a row may have left a text in the buffer. It is emptied because
             // the step counts as done.
             error[0] = '\0';
             return 1;
         }},
        errmsg);
}

// The choice is the index in the print combo: 1 asks for report 004 with mode A, anything else for
// report 003 with an empty mode. OnPrint has already turned away 0 and below.
void FillPriceListPrintRequest(int choice) {
    ReportRequest& r = g_reportRequest;
    // The request is shared by the whole program, so it is reset first; otherwise fields not set
    // here would keep values of an earlier report.
    r = ReportRequest{};
    StrCopyBounded(r.programCode, "001");
    StrCopyBounded(r.key1, g_registrySettings.Blagajna);
    StrCopyBounded(r.title, "ISPIS CJENIKA");
    StrCopyBounded(r.operatorName, g_currentOperator.ime);
    StrCopyBounded(r.operatorId, g_currentOperator.id_radnika);
    // Has to come before dateText is copied, or the report would carry the date of an earlier
    // refresh.
    RefreshServerDateTime();
    StrCopyBounded(r.serverDate, g_serverDateTime.dateText);
    StrCopyBounded(r.firmCode, g_registrySettings.FirSifra);
    StrCopyBounded(r.firmName, g_registrySettings.FirVlasnik);
    StrCopyBounded(r.firmLine2, g_registrySettings.FirVl2);
    StrCopyBounded(r.finalFlag, "T");
    StrCopyBounded(r.reportCode, choice == 1 ? "004" : "003");
    StrCopyBounded(r.printMode, choice == 1 ? "A" : "");
}

// Counts one up and trims the padding of the 15 wide format: "100" gives "101". The code passes
// through a number, so leading zeros are lost and "0099" gives "100".
std::string NextArticleCode(const std::string& lastCode) {
    char text[64];
    StrPrintfTo(text, sizeof text, "%15.0f", TypedNumber(lastCode) + 1);
    return TrimmedText(text);
}

// ---- the list (554, 402) ----------------------------------------------------------------------

CPriceListDlg::CPriceListDlg(const PriceListPolicy& policy, QWidget* parent)
    : gui::Dialog(policy.templateId, parent), policy_(policy) {
    SetTitle("PriceList");
    RemoveCloseBox();
    CreateEdit(kSearch, {10, 10, 250, 24});
    CreateCheckBox(kAllRows, "", {265, 10, 22, 24});
    CreateEdit(kRegister, {300, 10, 50, 24});
    SetItemReadOnly(kRegister, true);
    CreateButton(kRegisterButton, "B", {355, 10, 30, 24});
    CreateEdit(kPriceList, {390, 10, 40, 24});
    SetItemReadOnly(kPriceList, true);
    CreateButton(kPriceListButton, "P", {435, 10, 30, 24});
    if (policy_.trade) {
        CreateButton(kBarcode, "F3", {470, 10, 40, 24});
    }
    CreateButton(kHelp, "?", {515, 10, 30, 24});
    list_ = new CFormatListCtrl;
    AttachControl(kList, list_, {10, 40, 390, 420});
    // The row data is the index in rows_ plus one, so 0 stands for no record. The range check
    // yields no texts for a row whose record is gone, as happens between clearing rows_ and
    // clearing the control.
    list_->SetTextSource([this](std::intptr_t data) {
        const int index = static_cast<int>(data) - 1;
        return index >= 0 && index < rows_.Count() ? RowTexts(rows_[index]) : std::vector<std::string>{};
    });
    AddListButton(*this, kNew, "Novi", {10, 470, 95, 34}, 182, 332);
    AddListButton(*this, kEdit, "Izmjena", {110, 470, 95, 34}, 179, 332);
    AddListButton(*this, kDelete, "Briši", {210, 470, 95, 34}, 199, 200);
    AddListButton(*this, kKeyboard, "Keyboard", {310, 470, 95, 34}, 201, 332);
    CreateComboBox(kPrintChoice, {410, 475, 170, 24});
    for (const char* entry : {"", "Ispis cjenika A4", "Ispis cjenika POS"}) {
        AddComboString(kPrintChoice, entry);
    }
    AddListButton(*this, kExit, "Izlaz", {660, 470, 120, 34}, 162, 178);
    designer_ = std::make_unique<CKeyDesigner>(*this, 410, policy_.keyDeleteQuestion, policy_.keyDeleteLog);
    // The designer uses this to empty the search without a reload; the rows on screen stay as they
    // are.
    designer_->clearSearch = [this] {
        SetSearchQuiet("");
        FocusItem(kSearch);
    };
    // The price list code is read when the command runs, so the designer's commands follow a price
    // list chosen later in OnChoosePriceList.
    OnCommand(CKeyDesigner::kSave, [this] { designer_->Save(m_szPriceList); });
    OnCommand(CKeyDesigner::kDelete, [this] { designer_->Delete(m_szPriceList); });
    OnCommand(CKeyDesigner::kColour, [this] { designer_->RequestColours(); });
    OnCommand(gui::kAccEnter, [this] { OnOK(); });
    // Escape does not leave the dialog: it empties the search and shows the full list again. The
    // quiet change followed by one Search call avoids loading the list twice.
    OnCommand(gui::kAccEscape, [this] {
        SetSearchQuiet("");
        FocusItem(kSearch);
        Search();
    });
    OnCommand(gui::kAccDown, [this] { MoveListSelection(*list_, 1); });
    OnCommand(gui::kAccUp, [this] { MoveListSelection(*list_, -1); });
    OnCommand(gui::kAccKeypadPlus, [this] { OnNewArticle(); });
    if (policy_.trade) {
        OnCommand(gui::kAccF3, [this] { OnBarcodeSearch(); });
    }
    // Clicking an article makes it the one the designer works with. The index comes from
    // SelectedIndex, so a row without a record is passed over.
    connect(list_, &QTreeWidget::itemClicked, this, [this] {
        const int index = SelectedIndex();
        if (index >= 0) {
            designer_->TakeArticle(rows_[index].sifra_robe, rows_[index].roba);
        }
    });

    OnCommand(kNew, [this] { OnNewArticle(); });
    OnCommand(kEdit, [this] { OnEditArticle(); });
    OnCommand(kDelete, [this] { OnDeleteArticle(); });
    OnCommand(kBarcode, [this] { OnBarcodeSearch(); });
    OnCommand(kRegisterButton, [this] { OnChangeRegister(); });
    OnCommand(kPriceListButton, [this] { OnChoosePriceList(); });
    OnCommand(kKeyboard, [] { StartOnScreenKeyboard(); });
    OnCommand(kHelp, [] { StartPdfViewer("Matrice.pdf"); });
    OnCommand(kExit, [this] { OnCancel(); });
    OnCommand(kAllRows, [this] { Search(); });
    if (auto* search = ItemAs<QLineEdit>(kSearch)) {
        connect(search, &QLineEdit::textChanged, this, [this] {
            // Texts set by the program itself raise searching_ through SetSearchQuiet and must not
            // start a search from here.
            if (!searching_) {
                Search();
            }
        });
    }
    if (auto* combo = ItemAs<QComboBox>(kPrintChoice)) {
        // The activated signal comes from a choice of the user and also when the same entry is
        // chosen again, so one report can be printed twice in a row.
        connect(combo, qOverload<int>(&QComboBox::activated), this, [this] { OnPrint(); });
    }
    connect(list_, &gui::ListControl::RowDoubleClicked, this, [this] {
        if (m_bPickMode != 0) {
            Pick();
        } else {
            OnEditArticle();
        }
    });
}

void CPriceListDlg::OnInitDialog() {
    if (policy_.trade) {
        ApplyDialogColours(*this, 0xC86432, 0xFFFFFF);  // RGB(50,100,200)
    } else {
        ApplyDialogColours(*this, 0xAACD66, 0x323232);  // RGB(102,205,170)
    }
    // A caller asks for pick mode by setting m_nResultId to -1 before the dialog runs. The same
    // value means "no article" when it comes back.
    if (m_nResultId == -1) {
        m_bPickMode = 1;
    }
    struct Column {
        const char* en;
        const char* slo;
        const char* cro;
        gui::ColumnAlign align;
        int width;
    };
    const auto L = gui::ColumnAlign::Left;
    const auto R = gui::ColumnAlign::Right;
    // The 21 columns must stand in the order in which RowTexts returns its texts, since position
    // is the sole link between them.
    const Column columns[] = {
        {"    Plu", "    Plu", "    Plu", L, policy_.trade ? 70 : 80},
        {"Name", "Naziv", "Naziv", L, policy_.trade ? 145 : 150},
        {"Price", "Cena", "Cijena", R, policy_.trade ? 65 : 70},
        {"UM", "EM", "JM", policy_.trade ? L : R, 40},
        {"Code", "Šifra", "Šifra", L, 80},
        {"ŠC", "ŠC", "ŠC", R, 40},
        {"Ean/Upc", "Ean/Upc", "Ean/Upc", R, 80},
        {"MT", "MT", "MT", R, 40},
        {"PS", "PS", "PS", R, 40},
        {"Dec", "Dec", "Dec", R, 40},
        {"Local", "Local", "Local", R, 40},
        {"Print", "Ispis", "Ispis", R, 40},
        {"Group", "Grupa", "Grupa", R, 50},
        {"UnderGr", "PodGr", "PodGr", R, 50},
        {"WayGru", "NacGru", "NacGru", R, 50},
        {"Value", "Vrijednost", "Vrijednost", R, 50},
        {"VAT", "PDV", "PDV", R, 70},
        {"VAT2", "PP", "PP", R, 60},
        {"Cash", "Blg", "Blg", R, 50},
        {"IdOper", "IdOper", "IdOper", R, 70},
        {"Long Name", "Daljši naziv", "Duži naziv", L, 250},
    };
    int index = 0;
    for (const Column& column : columns) {
        // The qualified name calls the base class version directly, whatever CFormatListCtrl
        // declares under the same name.
        list_->gui::ListControl::InsertColumn(index++, ByLanguage(column.en, column.slo, column.cro), column.width,
                                              column.align);
    }
    SetItemText(kRegister, g_registrySettings.Blagajna);
    SetItemText(kPriceList, m_szPriceList);
    LimitText(kSearch, kSearchLimit);
    // Set quietly so that the Fill below is the one load at start. searchByPlu_ is set by hand
    // because Search, which normally derives it, is not run here.
    SetSearchQuiet(m_szInitSearch);
    searchByPlu_ = 1;
    Fill();
    UseAcceleratorTable();
    gui::Dialog::OnInitDialog();
    // When the designer cannot start, the dialog ends with 0 and the buttons below are left alone.
    if (designer_->Init(m_szPriceList) == 0) {
        EndDialog(0);
        return;
    }
    // The button for saving keys is hidden when the dialog was opened with -1 to pick an article.
    ShowItem(CKeyDesigner::kSave, m_nResultId != -1);
    ShowItem(kRegisterButton, m_bHideRegister == 0);
}

// Destroying designer_ needs the complete CKeyDesigner type, which is included here.
CPriceListDlg::~CPriceListDlg() = default;

// A close event does not close the window. It serves as the cue to read the designer's colour
// reply; the dialog is left through the exit button or a pick.
void CPriceListDlg::closeEvent(QCloseEvent* event) {
    event->ignore();
    designer_->ReadColourReply();
}

// The text change signal arrives while SetItemText is still running, so raising the flag around
// that one call is enough to keep Search from starting.
void CPriceListDlg::SetSearchQuiet(const std::string& text) {
    searching_ = true;
    SetItemText(kSearch, text);
    searching_ = false;
}

// In the product list a preset that is not blank switches on all rows whatever the check box says.
// The trade list looks at the check box alone.
int CPriceListDlg::AllRowsUsed() const {
    if (!policy_.trade && !IsBlankText(m_szAllRowsPreset)) {
        return 1;
    }
    return IsChecked(kAllRows) ? 1 : 0;
}

// The items are plain pointers to records owned by the list read. They are collected first, then
// the list is moved in, which frees the previous records once no item points to them. The move
// does not relocate the records.
void CPriceListDlg::Rows::Take(std::unique_ptr<OwnedList> read) {
    items.clear();
    for (auto* rec = ListFirstAs<ItemRec>(read->get()); rec != nullptr; rec = ListNextAs(rec)) {
        items.push_back(rec);
    }
    list = std::move(read);
}

int CPriceListDlg::ReadRows(const std::string& text, int byPlu, int allRows, char* errmsg) {
    // Cleared before the query, so a failed read leaves rows_ empty and the caller has to clear
    // the control as well.
    rows_.Clear();
    auto list = std::make_unique<OwnedList>();
    int ok = 0;
    // Without a search text the whole price list is read; otherwise the text is looked up, with
    // byPlu telling how.
    if (text.empty()) {
        ok = QDbGetZukCjenik(&g_dbConnection, list->get(), 0, allRows, g_registrySettings.Blagajna, m_szPriceList,
                             errmsg);
    } else {
        ok = QDbGetTraCjenik(&g_dbConnection, list->get(), 1, g_registrySettings.Blagajna, m_szPriceList, text.c_str(),
                             byPlu, allRows, errmsg);
    }
    if (ok != 0) {
        rows_.Take(std::move(list));
    }
    return ok;
}

void CPriceListDlg::Fill() {
    std::string text = ItemText(kSearch);
    // Cuts trailing spaces. For "cola  " the last other character is at 3, so 4 characters remain.
    // For an empty or blank text the search returns npos, and npos + 1 wraps to 0, which gives an
    // empty text.
    text = text.substr(0, text.find_last_not_of(' ') + 1);
    char errmsg[kErrMsgSize] = "";
    if (ReadRows(text, searchByPlu_, AllRowsUsed(), errmsg) == 0) {
        list_->DeleteAllItems();  // its rows were read away with the list
        Message(errmsg);
        return;
    }
    Display();
}

void CPriceListDlg::Search() {
    const std::string text = ItemText(kSearch);
    if (Utf8Length(text) >= kSearchClearAt) {
        SetSearchQuiet("");
        Fill();
        return;
    }
    // The first character settles the kind of search: "3" searches by PLU, "k" does not. Longer
    // texts keep that choice, so "3ab" is still a PLU search. The cast is needed because isdigit
    // is undefined for negative values, which bytes of letters such as Š can be.
    if (Utf8Length(text) == 1) {
        searchByPlu_ = std::isdigit(static_cast<unsigned char>(text[0])) != 0 ? 1 : 0;
    }
    Fill();
}

std::vector<std::string> CPriceListDlg::RowTexts(const ItemRec& rec) {
    char decimals[16];
    StrPrintfTo(decimals, sizeof decimals, "%3d", rec.broj_decimala);
    // A row with the PLU "<break>" is a separator, not an article. Its price, decimals and tax
    // rates are left blank instead of showing zeros.
    const bool breakRow = std::string(rec.plu) == "<break>";
    return {
        rec.plu,
        rec.roba,
        breakRow ? "" : Fixed(rec.prodajna, 12),
        rec.jedinica_mjere,
        rec.sifra_robe,
        rec.sifra_cjenika,
        rec.ean_upc,
        rec.sifra_mjesta_troska,
        rec.ps,
        breakRow ? "" : decimals,
        rec.tip_racuna,
        rec.mj_boniranja,
        rec.sif_gr,
        rec.sif_pod,
        rec.sif_nac_gru,
        rec.vrijednost,
        breakRow ? "" : Fixed(rec.posto_poreza, 12),
        breakRow ? "" : Fixed(rec.posto_potrosnje, 12),
        rec.sifra_blagajne,
        rec.sifra_operatera,
        rec.roba_duzi_naziv,
    };
}

// An inactive article gets image 1 whatever else it is. Among active ones, ima_normativ starting
// with D gives image 6, and the rest, break rows included, get kBreakImage.
int CPriceListDlg::RowImage(const ItemRec& rec) {
    return rec.aktivna == 0 ? 1 : (rec.ima_normativ[0] == 'D' ? 6 : kBreakImage);
}

void CPriceListDlg::ShowRow(int row, const ItemRec& rec) {
    const std::vector<std::string> texts = RowTexts(rec);
    for (int column = 0; column < static_cast<int>(texts.size()); ++column) {
        list_->SetItemText(row, column, texts[static_cast<std::size_t>(column)]);
    }
    list_->SetItemImage(row, RowImage(rec));
}

// Rebuilds the control from rows_ without reading the database. The rows are added in one batch
// and without texts, which the text source supplies from the row number when they are needed.
void CPriceListDlg::Display() {
    list_->DeleteAllItems();
    std::vector<gui::ListControl::Row> rows;
    rows.reserve(rows_.items.size());
    for (int index = 0; index < rows_.Count(); ++index) {
        rows.push_back({{}, RowImage(rows_[index]), index + 1, {}});
    }
    list_->AppendRows(std::move(rows));
    // Rows of the other side stand out in colour.
    for (int index = 0; index < rows_.Count(); ++index) {
        // Here the record index can serve as the row number, because the rows have just been added
        // in the order of rows_. Elsewhere SelectedIndex must translate between the two.
        const bool tradeRow = rows_[index].sif_gr[0] == 'T';
        if (policy_.trade != tradeRow) {
            list_->SetItemTextColour(index, policy_.trade ? 0x64F064 : 0xFFC897, false);
            list_->SetItemStyle(index, kTradeRowStyle, false);
        }
    }
    // The new result may be shorter than the one the index was taken from, hence the upper bound.
    // A negative index selects nothing.
    if (rememberedIndex_ >= 0 && rememberedIndex_ < list_->ItemCount()) {
        list_->EnsureVisible(rememberedIndex_);
        list_->SelectRow(rememberedIndex_);
    }
}

// Goes through the row data instead of the row number, so it names the right record whatever the
// order on screen. Returns -1 without a selection or when the data matches no record.
int CPriceListDlg::SelectedIndex() const {
    const int row = list_->SelectedRow();
    if (row < 0) {
        return -1;
    }
    const auto data = static_cast<int>(list_->ItemData(row));
    return data >= 1 && data <= rows_.Count() ? data - 1 : -1;
}

// Outside pick mode Enter does nothing and the dialog stays open.
void CPriceListDlg::OnOK() {
    if (m_bPickMode != 0) {
        Pick();
    }
}

void CPriceListDlg::OnCancel() {
    m_nResultId = -1;
    EndDialog(0);
}

// Without a selection the dialog stays open. With one it closes in every case, and a break row, an
// article of the other kind or a trade article without a code leaves -1 as the result.
void CPriceListDlg::Pick() {
    const int index = SelectedIndex();
    if (index < 0) {
        Message("Nije selektirana stavka ??");
        return;
    }
    const ItemRec& rec = rows_[index];
    m_szDesignerCode = rec.sifra_robe;
    m_szDesignerName = rec.roba;
    designer_->TakeArticle(rec.sifra_robe, rec.roba);
    const bool breakRow = std::string(rec.plu) == "<break>";
    if (breakRow || !IsOurKind(policy_, rec)) {
        m_nResultId = -1;
        Message(policy_.notOurKind);
    } else if (policy_.trade && IsBlankText(rec.sifra_robe)) {
        m_nResultId = -1;
        Message("Error - ne postoji šifra artikla");
    } else {
        m_nResultId = rec.id;
        StrCopyBounded(m_szArticleCode, rec.sifra_robe);
    }
    // The dialog result is 0 for a successful pick too, so the caller has to look at m_nResultId.
    EndDialog(0);
}

void CPriceListDlg::OnNewArticle() {
    const int selected = list_->SelectedRow();
    if (policy_.trade) {
        SetSearchQuiet("");
        m_szInitSearch[0] = '\0';
    }
    // The record starts empty except for register and price list; the edit dialog adds its
    // defaults when it opens.
    ItemRec rec{};
    StrCopyBounded(rec.sifra_blagajne, g_registrySettings.Blagajna);
    StrCopyBounded(rec.sifra_cjenika, m_szPriceList);
    // The edit saves on its OK: a save that fails keeps it open with what was typed.
    if (RunArticleEdit(rec, 1) == 0) {
        return;
    }
    if (selected >= 0) {
        // The list is narrowed to the new article by its code. The mode is set by hand because
        // Search derives it from texts of one character alone, and the code is usually longer.
        searchByPlu_ = 1;
        SetSearchQuiet(rec.sifra_robe);
        rememberedIndex_ = selected;
        Search();
    } else {
        rememberedIndex_ = 0;
        Fill();
    }
    LogOperatorLine("PriceList_new   :%s:%s (%s)", rec.sifra_robe);
}

void CPriceListDlg::OnEditArticle() {
    const int index = SelectedIndex();
    if (index < 0) {
        Message("Nije selektirana stavka ??");
        return;
    }
    if (!IsOurKind(policy_, rows_[index])) {
        Message(policy_.notOurKind);
        return;
    }
    // The edit works on a copy: a cancelled edit leaves the row as it was.
    ItemRec rec = rows_[index];
    if (RunArticleEdit(rec, 0) == 0) {
        return;
    }
    // The record is replaced before the row is shown, because the text source reads from rows_.
    // The row is then redrawn by itself, without a new query.
    rows_[index] = rec;
    const int row = list_->SelectedRow();
    ShowRow(row, rec);
    list_->SelectRow(row);
    LogOperatorLine(policy_.changeLog, rec.sifra_robe);
}

void CPriceListDlg::OnDeleteArticle() {
    const int index = SelectedIndex();
    if (index < 0) {
        Message("Nije selektirana stavka ??");
        return;
    }
    const ItemRec rec = rows_[index];
    if (!IsOurKind(policy_, rec)) {
        Message(policy_.notOurKind);
        return;
    }
    // An article has to be made inactive in the edit before it can be deleted.
    if (rec.aktivna != 0) {
        Message("Error aktivnu šifru ne možete obrisati??");
        return;
    }
    char question[256];
    StrPrintfTo(question, sizeof question, "Dali želite obrisati: %s  %s", rec.sifra_robe, rec.roba);
    if (!AskYesNo(question, gui::Icon::Question, false)) {
        FocusItem(kSearch);
        return;
    }
    char errmsg[kErrMsgSize] = "";
    if (DeleteArticleWithKeys(rec, errmsg) == 0) {
        Message(errmsg);
        return;
    }
    LogOperatorLine("PriceList_del   :%s:%s (%s)", rec.sifra_robe);
    // The article's keys were deleted along with it, so the designer has to reload them.
    designer_->Refresh(m_szPriceList);
    // Remembers the row above the deleted one: after deleting row 5 row 4 is selected. For row 0
    // this gives -1, and Display then selects nothing.
    rememberedIndex_ = list_->SelectedRow() - 1;
    Search();
}

// The matches replace the rows of the list, while the search field keeps its text. The next Search
// brings the normal list back. The test at the top matters because the command is bound for
// products too.
void CPriceListDlg::OnBarcodeSearch() {
    if (!policy_.trade) {
        return;
    }
    CEanSearchDlg ask(this);
    if (ask.DoModal() == 0) {
        return;
    }
    rows_.Clear();
    auto list = std::make_unique<OwnedList>();
    char errmsg[kErrMsgSize] = "";
    if (QDbGetBarkod(&g_dbConnection, list->get(), 1, g_registrySettings.Blagajna, ask.ResultCode().c_str(), errmsg) ==
        0) {
        list_->DeleteAllItems();
        Message(errmsg);
        return;
    }
    rows_.Take(std::move(list));
    Display();
}

void CPriceListDlg::OnPrint() {
    if (Program().CheckRights("VMOIEC", "Ispis cjenika") == 0) {
        return;
    }
    // The first entry of the combo is blank and has index 0, so choosing it prints nothing.
    const int choice = ComboSel(kPrintChoice);
    if (choice <= 0) {
        return;
    }
    FillPriceListPrintRequest(choice);
    std::string message;
    // A failure without a text is passed over silently; there would be nothing to show.
    if (WriteReportRequest(&message) == 0 && !message.empty()) {
        Message(message);
    }
}

void CPriceListDlg::OnChangeRegister() {
    char chosen[11] = "";
    if (PickFirmRegister(chosen, sizeof chosen) == 0) {
        return;
    }
    // The register is changed in the settings of the whole program, not just for this dialog, and
    // the queries here take it from there. It must therefore be stored before the designer and the
    // list reload.
    StrCopyBounded(g_registrySettings.Blagajna, chosen);
    SetItemText(kRegister, chosen);
    designer_->SetRootType();
    designer_->Refresh(m_szPriceList);
    Search();
}

void CPriceListDlg::OnChoosePriceList() {
    CAuxRegisterPickDlg pick(this);
    StrCopyBounded(pick.registerCode, g_registrySettings.Blagajna);
    if (pick.DoModal() == 0) {
        return;
    }
    // Unlike the register, the chosen price list is kept in this dialog alone and must be stored
    // before the reloads that use it.
    StrCopyBounded(m_szPriceList, pick.priceListCode);
    designer_->SetRootType();
    designer_->Refresh(m_szPriceList);
    Search();
    SetItemText(kPriceList, m_szPriceList);
}

// The edit writes through the pointer, so after a nonzero result rec holds the saved article. The
// preset cost centre is passed on here; the product edit is given none.
int CTradePriceListDlg::RunArticleEdit(ItemRec& rec, int isNew) {
    CTradePriceEditDlg edit(this);
    edit.m_bNew = isNew;
    edit.m_pRec = &rec;
    StrCopyBounded(edit.m_szPriceList, m_szPriceList);
    StrCopyBounded(edit.m_szDefMtSif, m_szDefMtSif);
    StrCopyBounded(edit.m_szDefMtOpis, m_szDefMtOpis);
    return edit.DoModal();
}

int CProductPriceListDlg::RunArticleEdit(ItemRec& rec, int isNew) {
    CProductPriceEditDlg edit(this);
    edit.m_bNew = isNew;
    edit.m_pRec = &rec;
    StrCopyBounded(edit.m_szPriceList, m_szPriceList);
    return edit.DoModal();
}

// ---- the article edit (556, 403) --------------------------------------------------------------

CPriceEditDlg::CPriceEditDlg(const PriceListPolicy& policy, QWidget* parent)
    : gui::Dialog(policy.trade ? 556 : 403, parent), policy_(policy) {
    SetTitle(policy_.trade ? "Cjenik edit - trgovina" : "Edit");
    RemoveCloseBox();
    const EditField left[] = {
        {kRegister, "Šifra blagajne:", 80, 0}, {kPriceListCode, "Pomoćna:", 40, 0}, {kCode, "Šifra:", 120, 10},
        {kName, "Naziv:", 250, 25},           {kSubgroup, "Pod grupa:", 60, 5},  {kUnit, "Jedinica mjere:", 50, 3},
        {kPlu, "PLU:", 120, 10},              {kPrintPlace, "Mjesto ispisa:", 60, 5},
        {kBarcode, "Ean/Upc:", 160, 15},      {kLongName, "Naziv duži:", 300, 45},
        {kNote, "Opis uz robu:", 300, 50},    {kPackage, policy_.trade ? "Paketna prodaja:" : "Paketni artikal:", 40, 2},
        {kLocal, "Prijenos local:", 40, 0},   {kPs, "Poslovni subjekt (PS):", 100, 0},
    };
    int y = AddEditFields(*this, left, 150, 160, 10);
    UpperCaseEdit(ItemAs<QLineEdit>(kPrintPlace));
    UpperCaseEdit(ItemAs<QLineEdit>(kPackage));
    // The hint belongs to the PLU field, which has index 6 in the table above: 10 + 6 * 30 = 190,
    // counting 30 for a row. Fields moved in the table must be matched here.
    AddLabel(this, policy_.trade ? "D -> Disable narudžbe za gastro" : "( Ako je prazno -> PLU = Šifra )",
             {300, 10 + 6 * 30, 260, 22});
    const int x2 = 480;
    int y2 = 10;
    const auto numeric = [&](int id, const char* label, QWidget* edit) {
        AddLabel(this, label, {x2, y2, 150, 22});
        AttachControl(id, edit, {x2 + 160, y2, 100, 24});
        y2 += 30;
    };
    numeric(kPrice, policy_.trade ? "Cijena maloprodajna:" : "Cijena:", new CNumericEdit(policy_.trade ? -12 : -6, 2));
    numeric(kDecimals, "Decimala:", new CIntegerEdit(-1));
    numeric(kVat, "PDV[%]:", new CNumericEdit(-3, 2));
    numeric(kConsumptionTax, "PP[%]:", new CNumericEdit(-3, 2));
    numeric(kDepositPieces, "Povratna nak. komada:", new CIntegerEdit(-4));
    numeric(kDepositPrice, "Povratna nak. cijena:", new CNumericEdit(-6, 2));
    // Trade goods carry no consumption tax. The field is locked here, and OnInitDialog and OnOK
    // both set the value to zero.
    if (policy_.trade) {
        EnableItem(kConsumptionTax, false);
    }
    CreateButton(kGroupButton, "Grupa", {x2, y2, 150, 26});
    CreateEdit(kGroup, {x2 + 160, y2, 100, 24});
    SetItemReadOnly(kGroup, true);
    y2 += 30;
    CreateStatic(kGroupOpis, "", {x2, y2, 260, 22});
    y2 += 30;
    CreateButton(kCostCentreButton, "Mjesto troška (MT):", {x2, y2, 150, 26});
    CreateEdit(kCostCentre, {x2 + 160, y2, 100, 24});
    SetItemReadOnly(kCostCentre, true);
    y2 += 30;
    CreateStatic(kCostCentreOpis, "", {x2, y2, 260, 22});
    y2 += 30;
    CreateCheckBox(kActive, "Aktivna", {x2, y2, 100, 22});
    AddEditButtons(*this, std::max(y, y2) + 20);

    OnCommand(kGroupButton, [this] { OnGroup(); });
    OnCommand(kCostCentreButton, [this] { OnCostCentre(); });
    if (auto* pieces = ItemAs<QLineEdit>(kDepositPieces)) {
        // The textEdited signal follows typing but not SetItemText, so filling the field in
        // OnInitDialog or TakeOver does not replace the deposit price.
        connect(pieces, &QLineEdit::textEdited, this, [this] { OnDepositPiecesChanged(); });
    }
    if (auto* price = ItemAs<QLineEdit>(kDepositPrice)) {
        connect(price, &QLineEdit::editingFinished, this, [this] { OnDepositPriceLeft(); });
    }
    if (auto* local = ItemAs<QLineEdit>(kLocal)) {
        // Leaving the field turns anything but an exact "DA" into "NE", so "da" becomes "NE" as
        // well. OnOK applies the same rule once more when saving.
        connect(local, &QLineEdit::editingFinished, this, [this] {
            if (ItemText(kLocal) != "DA") {
                SetItemText(kLocal, "NE");
            }
        });
    }
}

// Chooses between two setting names, which lets trade goods and products remember their last
// values separately.
std::string CPriceEditDlg::Key(const char* trade, const char* product) const { return policy_.trade ? trade : product; }

namespace {
BarcodeScannerStart& ScannerStart() {
    // Created on first use, so the function can be stored before other globals of this code are
    // initialised.
    static BarcodeScannerStart start;
    return start;
}
}  // namespace

// Has to be called before an edit opens to have an effect on it. As long as the stored function is
// empty, the edit starts no scanner.
void SetBarcodeScannerStart(BarcodeScannerStart start) { ScannerStart() = std::move(start); }
BarcodeScannerStart BarcodeScannerStarter() { return ScannerStart(); }

// Defaults and tax rates are written straight into the caller's record, not into a copy, and the
// controls are filled from it afterwards. The record must therefore be complete before the first
// SetItemText.
void CPriceEditDlg::OnInitDialog() {
    ItemRec& rec = *m_pRec;
    SettingsStore& others = ProgramSettings();
    std::string mtOpis;
    if (m_bNew != 0) {
        // Without a remembered code the count starts from "100", so the first article is offered
        // "101".
        const std::string last = others.GetString("Others", Key("sLastCodeTrg", "sGLastCode"), "100");
        StrCopyBounded(rec.sifra_robe, NextArticleCode(last));
        StrCopyBounded(rec.sifra_mjesta_troska,
                       others.GetString("Others", Key("sLastMtSifTrg", "sGLastMtSif"), policy_.trade ? "6001" : "2001"));
        mtOpis = others.GetString("Others", Key("sLastMtOpisTrg", "sGLastMtOpis"), policy_.trade ? "Skladište" : "Šank");
        StrCopyBounded(rec.jedinica_mjere, others.GetString("Others", Key("sTLastJM", "sGLastJM"), "KOM"));
        StrCopyBounded(rec.sif_gr, others.GetString("Others", Key("sLastGrupaTrg", "sGLastGroup"), policy_.trade ? "TB1" : "1_K"));
        rec.broj_decimala = others.GetInt("Others", Key("iLastDec", "iLastGDec"), 0);
        for (char* text : {rec.ean_upc, rec.roba_duzi_naziv, rec.roba, rec.plu, rec.mj_boniranja, rec.opis}) {
            text[0] = '\0';
        }
        StrCopyBounded(rec.tip_racuna, "NE");
        if (policy_.trade) {
            rec.nak_broj_komada = 0;
            rec.nak_jedinicna_cijena = 0;
        }
        rec.aktivna = 1;
        StrCopyBounded(rec.ima_normativ, "NE");
    }
    // Padding is removed before the texts reach the fields. OnOK compares the package field with
    // exactly "DA", and trailing spaces would turn it into "NE".
    StrCopyBounded(rec.ean_upc, TrimmedText(rec.ean_upc));
    StrCopyBounded(rec.ima_normativ, TrimmedText(rec.ima_normativ));
    StrCopyBounded(rec.mj_boniranja, TrimmedText(rec.mj_boniranja));
    char errmsg[kErrMsgSize] = "";
    // The rates shown come from the article's group and replace those stored in the record. If
    // they cannot be read, the message appears and the dialog still opens.
    if (QDbGetGroupTax(&g_dbConnection, rec.sif_gr, &rec.posto_poreza, &rec.posto_potrosnje, errmsg) == 0) {
        Message(errmsg);
    }
    if (policy_.trade) {
        rec.posto_potrosnje = 0;
    }
    SetItemText(kRegister, rec.sifra_blagajne);
    SetItemText(kPriceListCode, rec.sifra_cjenika);
    SetItemText(kGroup, rec.sif_gr);
    SetItemText(kCostCentre, rec.sifra_mjesta_troska);
    SetItemText(kCostCentreOpis, mtOpis);
    SetItemText(kCode, rec.sifra_robe);
    SetItemText(kName, rec.roba);
    SetItemText(kPrice, WithComma(rec.prodajna));
    SetItemText(kSubgroup, rec.sif_pod);
    SetItemText(kUnit, rec.jedinica_mjere);
    SetItemText(kDecimals, std::to_string(rec.broj_decimala));
    SetItemText(kPlu, rec.plu);
    SetItemText(kPrintPlace, rec.mj_boniranja);
    SetItemText(kVat, WithComma(rec.posto_poreza));
    SetItemText(kConsumptionTax, WithComma(rec.posto_potrosnje));
    SetItemText(kBarcode, rec.ean_upc);
    SetItemText(kLongName, rec.roba_duzi_naziv);
    SetItemText(kNote, rec.opis);
    SetItemText(kPackage, rec.ima_normativ);
    SetItemText(kLocal, rec.tip_racuna);
    SetItemText(kPs, rec.ps);
    SetItemText(kDepositPieces, std::to_string(rec.nak_broj_komada));
    SetItemText(kDepositPrice, WithComma(rec.nak_jedinicna_cijena));
    SetCheck(kActive, rec.aktivna != 0);
    // A preset cost centre overrides the article's own, for new and existing articles alike, and
    // the button is locked so that it cannot be changed.
    if (policy_.trade && !IsBlankText(m_szDefMtSif)) {
        EnableItem(kCostCentreButton, false);
        StrCopyBounded(rec.sifra_mjesta_troska, m_szDefMtSif);
        SetItemText(kCostCentre, m_szDefMtSif);
        SetItemText(kCostCentreOpis, m_szDefMtOpis);
    }
    if (m_bNew != 0) {
        SetTitle("** N E W **");
    } else {
        SetTitle("** E D I T **");
        // The code of an existing article stays fixed. OnOK relies on this, as it runs CheckCode
        // for new articles alone.
        SetItemReadOnly(kCode, true);
    }
    m_bAccepted = 0;
    if (policy_.trade && ScannerStart()) {
        // The callback holds a pointer to this dialog, so the scanner must not deliver codes after
        // the dialog is gone.
        scanner_ = ScannerStart()(this, [this](const std::string& code) { OnScannedBarcode(code); });
    }
    gui::Dialog::OnInitDialog();
}

void CPriceEditDlg::OnScannedBarcode(const std::string& code) {
    // The setting is looked at for each scan, so a change of the flag applies to the next code.
    if (!policy_.trade || g_settingsFlags.bBarcRS232 == 0) {
        return;
    }
    // A cut code would name another article: a code longer than the field is refused.
    if (Utf8Length(code) > 15) {
        Message("Barkod je predug: " + code);
        return;
    }
    SetItemText(kBarcode, code);
}

void CPriceEditDlg::OnGroup() {
    CGroupListDlg pick(this);
    pick.m_bPickMode = 1;
    pick.m_bTrade = policy_.trade ? 1 : 0;
    pick.m_bAll = 0;
    StrCopyBounded(pick.m_szPreset, ItemText(kGroup));
    // The variable is shared, so it is emptied first; a group left over from an earlier pick would
    // otherwise pass for the current choice.
    SelectedGroupCode[0] = '\0';
    if (pick.DoModal() == 0 || IsBlankText(SelectedGroupCode)) {
        return;
    }
    SetItemText(kGroup, pick.m_szCode);
    SetItemText(kGroupOpis, pick.m_szOpis);
    double vat = 0;
    double consumptionTax = 0;
    char errmsg[kErrMsgSize] = "";
    if (QDbGetGroupTax(&g_dbConnection, pick.m_szCode, &vat, &consumptionTax, errmsg) == 0) {
        Message(errmsg);
        return;
    }
    SetItemText(kVat, WithComma(vat));
    if (!policy_.trade) {
        SetItemText(kConsumptionTax, WithComma(consumptionTax));
    }
}

void CPriceEditDlg::OnCostCentre() {
    CCostCentreDlg pick(this);
    pick.m_bManage = 0;
    pick.m_bTrade = policy_.trade ? 1 : 0;
    pick.m_bNonTrade = policy_.trade ? 0 : 1;
    if (policy_.trade) {
        StrCopyBounded(pick.m_szMtSif, !IsBlankText(m_szDefMtSif) ? m_szDefMtSif : m_pRec->sifra_mjesta_troska);
    }
    if (pick.DoModal() == 0) {
        return;
    }
    SetItemText(kCostCentre, pick.m_szMtSif);
    SetItemText(kCostCentreOpis, pick.m_szMtOpis);
    // For trade goods the choice goes into the record at once, so the picker opens on it the next
    // time.
    if (policy_.trade) {
        StrCopyBounded(m_pRec->sifra_mjesta_troska, pick.m_szMtSif);
    }
}

void CPriceEditDlg::OnDepositPiecesChanged() {
    const int pieces = static_cast<int>(TypedNumber(ItemText(kDepositPieces)));
    // Without pieces the deposit price is zero. With pieces it is the last price remembered, or
    // 0.5 at first: typing 3 shows "0,50".
    const double price =
        pieces != 0 ? TypedNumber(ProgramSettings().GetString("Others", Key("sTLastPCj", "sGLastPCj"), "0.5")) : 0.0;
    m_pRec->nak_broj_komada = pieces;
    m_pRec->nak_jedinicna_cijena = price;
    SetItemText(kDepositPrice, WithComma(price));
}

// Remembers the price as the default for the next article with a deposit. The text is padded to 12
// characters with a decimal point, so TypedNumber has to accept leading spaces when it is read
// back.
void CPriceEditDlg::OnDepositPriceLeft() {
    char text[32];
    StrPrintfTo(text, sizeof text, "%12.2f", TypedNumber(ItemText(kDepositPrice)));
    ProgramSettings().SetString("Others", Key("sTLastPCj", "sGLastPCj"), text);
}

// Copies the found article into the controls and leaves the record alone; OnOK then reads it as if
// it had been typed. Code, cost centre, note and package flag keep what the dialog already shows.
void CPriceEditDlg::TakeOver(const ItemRec& found) {
    SetItemText(kRegister, g_registrySettings.Blagajna);
    SetItemText(kDecimals, std::to_string(found.broj_decimala));
    SetItemText(kPrice, WithComma(found.prodajna));
    SetItemText(kVat, WithComma(found.posto_poreza));
    if (policy_.trade) {
        SetItemText(kDepositPrice, WithComma(found.nak_jedinicna_cijena));
        SetItemText(kDepositPieces, std::to_string(found.nak_broj_komada));
    } else {
        SetItemText(kConsumptionTax, WithComma(found.posto_potrosnje));
    }
    SetItemText(kBarcode, found.ean_upc);
    SetItemText(kUnit, found.jedinica_mjere);
    SetItemText(kLocal, found.tip_racuna);
    SetItemText(kPs, found.ps);
    SetItemText(kName, found.roba);
    SetItemText(kLongName, found.roba_duzi_naziv);
    SetItemText(kPlu, found.plu);
    SetItemText(kPrintPlace, found.mj_boniranja);
    SetItemText(kGroup, found.sif_gr);
    SetItemText(kSubgroup, found.sif_pod);
}

// Returns true when the typed code may be used for a new article. Refusals put the focus back on
// the code.
bool CPriceEditDlg::CheckCode() {
    const std::string code = ItemText(kCode);
    const auto refuse = [this](const std::string& text) {
        Message(text);
        FocusItem(kCode);
        return false;
    };
    if (code.empty()) {
        return refuse("Prazna šifra !!!!");
    }
    char errmsg[kErrMsgSize] = "";
    if (QDbSifraExist(&g_dbConnection, code.c_str(), g_registrySettings.Blagajna, m_szPriceList, errmsg) == 0) {
        return refuse(errmsg);
    }
    if (g_settingsFlags.bCheckItemCr != 0) {
        ItemRec found{};
        if (QDbSifraOtherExist(&g_dbConnection, code.c_str(), &found, errmsg) == 0) {
            return refuse(errmsg);
        }
        // The record was zeroed before the call, so a blank code after a successful call means
        // that no such article was found.
        if (!IsBlankText(found.sifra_robe)) {
            char question[512];
            StrPrintfTo(question, sizeof question,
                          "Šifra postoji ŠIFRA(%s), NAZIV(%s), BLAGAJNA(%s)\n    -- PRIHVATI NAĐENO ?? --",
                          found.sifra_robe, found.roba, found.sifra_blagajne);
            if (AskYesNo(question, gui::Icon::Question, false)) {
                TakeOver(found);
                // The mark must be set before OnOK is called from here: it makes that inner call
                // skip CheckCode, which would otherwise ask the same question again. The false
                // below then stops the outer OnOK, so the article is not saved twice.
                m_bAccepted = 1;
                OnOK();
            }
            return false;
        }
    }
    return true;
}

void CPriceEditDlg::OnOK() {
    if (m_bNew != 0 && m_bAccepted == 0 && !CheckCode()) {
        return;
    }
    const bool trade = policy_.trade;
    const std::string name = ItemText(kName);
    const std::string unit = ItemText(kUnit);
    const std::string group = ItemText(kGroup);
    const std::string costCentre = ItemText(kCostCentre);
    if (name.empty()) {
        Message(trade ? "Prazan naziv !!" : "Prazan naziv !!!!");
        return;
    }
    if (unit.empty()) {
        Message("Prazna jedinica mjere !!");
        return;
    }
    if (group.empty()) {
        Message("Potrebno je odabrati grupu !!");
        return;
    }
    if (costCentre.empty()) {
        Message(trade ? "Odaberi mjesto troška !!" : "Odaberi mjesto troška !!!!");
        return;
    }
    // From here on the input goes into a copy, so a refused barcode, a wrong group or a failed
    // save leaves the caller's record as it was.
    ItemRec rec = *m_pRec;
    StrCopyBounded(rec.sifra_robe, ItemText(kCode));
    std::string barcode = TrimmedText(ItemText(kBarcode));
    // The # signs are dropped before the check, so that the barcode tested is the one saved:
    // "#3850#" becomes "3850". An empty barcode is not checked, because several articles may have
    // none.
    std::erase(barcode, '#');
    if (!barcode.empty()) {
        char errmsg[kErrMsgSize] = "";
        if (QDbBarkodExist(&g_dbConnection, rec.sifra_robe, g_registrySettings.Blagajna, barcode.c_str(), errmsg) == 0) {
            Message(errmsg);
            return;
        }
    }
    StrCopyBounded(rec.ean_upc, barcode);
    const std::string plu = ItemText(kPlu);
    // Without a PLU the article code takes its place.
    StrCopyBounded(rec.plu, plu.empty() ? ItemText(kCode) : plu);
    StrCopyBounded(rec.sif_gr, group);
    rec.posto_poreza = TypedNumber(ItemText(kVat));
    rec.posto_potrosnje = trade ? 0.0 : TypedNumber(ItemText(kConsumptionTax));
    StrCopyBounded(rec.ima_normativ, ItemText(kPackage) == "DA" ? "DA" : "NE");
    // The group was found not empty above, so its first character exists. "TB1" passes for trade
    // goods and "1_K" for products.
    if ((group[0] == 'T') != trade) {
        Message(trade ? "Error - odaberi grupu trgovine !!" : "Error - odaberi grupu proizvoda !!");
        return;
    }
    // More than three decimals are cut to three, so an input of 5 is saved as 3.
    rec.broj_decimala = std::min(3, static_cast<int>(TypedNumber(ItemText(kDecimals))));
    if (m_bAccepted != 0) {
        StrCopyBounded(rec.sifra_blagajne, g_registrySettings.Blagajna);
    }
    // The values become the defaults of the next new article: after "101" the next one is offered
    // "102". Edits leave them alone, so changing an old article does not set the count back.
    if (m_bNew != 0) {
        SettingsStore& others = ProgramSettings();
        others.SetString("Others", Key("sLastCodeTrg", "sGLastCode"), rec.sifra_robe);
        others.SetString("Others", Key("sLastMtSifTrg", "sGLastMtSif"), costCentre);
        others.SetString("Others", Key("sLastMtOpisTrg", "sGLastMtOpis"), ItemText(kCostCentreOpis));
        others.SetString("Others", Key("sTLastJM", "sGLastJM"), unit);
        others.SetString("Others", Key("sLastGrupaTrg", "sGLastGroup"), group);
        others.SetInt("Others", Key("iLastDec", "iLastGDec"), rec.broj_decimala);
    }
    StrCopyBounded(rec.jedinica_mjere, unit);
    StrCopyBounded(rec.tip_racuna, ItemText(kLocal) == "DA" ? "DA" : "NE");
    StrCopyBounded(rec.sifra_mjesta_troska, costCentre);
    StrCopyBounded(rec.ps, ItemText(kPs));
    StrCopyBounded(rec.roba, name);
    StrCopyBounded(rec.roba_duzi_naziv, ItemText(kLongName));
    StrCopyBounded(rec.opis, ItemText(kNote));
    StrCopyBounded(rec.mj_boniranja, ItemText(kPrintPlace));
    StrCopyBounded(rec.sif_pod, ItemText(kSubgroup));
    rec.aktivna = IsChecked(kActive) ? 1 : 0;
    rec.prodajna = TypedNumber(ItemText(kPrice));
    rec.nak_jedinicna_cijena = TypedNumber(ItemText(kDepositPrice));
    rec.nak_broj_komada = static_cast<int32_t>(TypedNumber(ItemText(kDepositPieces)));
    // The typed input survives a failed save because the dialog stays open and the method returns
    // before the record is handed back.
    if (!SaveOrStayOpen(*this, [&](char* errmsg) { return SaveEditedArticle(rec, m_bNew, errmsg); })) {
        return;
    }
    *m_pRec = rec;
    // A result other than 0 tells the list that the record now holds the saved article.
    EndDialog(1);
}
