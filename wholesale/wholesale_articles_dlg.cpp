/*
 * Shows the wholesale price list as a searchable picker and lets an operator edit one article of
 * it. A change of the search field reloads nodes_ from the database and rebuilds the rows, whose
 * data are pointers into that list, so rows may not outlive the nodes. Choosing a row hands the
 * article's id and code to the caller, with -1 as the id for none. Editing opens a second dialog
 * that writes into the selected record, after which the picker saves it and redraws the row. While
 * open, the picker may switch the working register, and its destructor switches it back.
 */
#include "wholesale/wholesale_articles_dlg.h"

#include <QLineEdit>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/db_core.h"
#include "common/db_event_log.h"
#include "common/launchers.h"
#include "common/number.h"
#include "common/operators.h"
#include "common/params.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "db/discounts.h"
#include "db/price_lists.h"
#include "platform/gui/accelerators.h"
#include "platform/gui/list_control.h"
#include "platform/settings/settings_store.h"
#include "ui/edit_classes.h"
#include "ui/icon_resources.h"
#include "ui/leave_edit.h"
#include "ui/list_dialog_helpers.h"

namespace {

// Counted in characters. The edit accepts two more, so a text of 26 or 27 can be entered and is
// then recognised as too long by Search.
constexpr int kMaxSearch = 25;

// The label texts by the language code: English, Slovenian, else Croatian.
const char* ModeLabel(int which) {
    static const char* const texts[3][3] = {
        {"*By code*", "*By name*", "*Search*"},
        {"*Po šifri*", "*Po nazivu*", "*Pregledovanje*"},
        {"*Po šifri*", "*Po nazivu*", "*Pretraživanje*"},
    };
    // The argument which is 0 for code, 1 for name and 2 for the unfiltered list. A language other
    // than EN and SLO gets the last row.
    const int lang = std::strcmp(qparams.LangDefault, "EN") == 0 ? 0 : std::strcmp(qparams.LangDefault, "SLO") == 0 ? 1 : 2;
    return texts[lang][which];
}

// Gives the 21 cell texts of one article in the order of the columns array in the constructor.
// They are matched by position, so a new or moved field has to change in both places, and a new
// one in the loop count there too.
std::vector<std::string> RowTexts(const ItemRec& r) {
    char dec[8];
    StrPrintfTo(dec, sizeof dec, "%3d", r.broj_decimala);
    return {
        r.plu, r.roba, FormatFixed(r.prodajna, 2, 12), r.jedinica_mjere, r.sifra_robe, r.sifra_cjenika, r.ean_upc,
        r.sifra_mjesta_troska, r.ps, dec, r.tip_racuna, r.mj_boniranja, r.sif_gr, r.sif_pod, r.sif_nac_gru,
        r.vrijednost, FormatFixed(r.posto_poreza, 2, 12), FormatFixed(r.posto_potrosnje, 2, 12),
        r.sifra_blagajne, r.sifra_operatera, r.roba_duzi_naziv,
    };
}

int RowImage(const ItemRec& r) { return r.aktivna != 0 ? 0 : 1; }

}  // namespace

CWholesaleArticlesDlg::CWholesaleArticlesDlg(QWidget* parent) : gui::Dialog(kTemplate, parent) {
    nodes_ = ListCreate();
    CreateStatic(kSearchLabel, "", {40, 8, 200, 22});
    CreateCheckBox(kAllRows, "", {10, 32, 24, 24});
    CreateEdit(kSearch, {40, 32, 300, 26});
    LimitText(kSearch, kMaxSearch + 2);
    CreateButton(kKeyboard, "Keyboard", {350, 30, 100, 30});
    CreateButton(kEdit, "Izmjena", {460, 30, 100, 30});
    CreateButton(kNew, "Novi", {570, 30, 1, 1});
    CreateButton(kDelete, "Delete", {570, 30, 1, 1});
    for (int id : {kNew, kDelete}) {
        ShowItem(id, false);
        EnableItem(id, false);
    }
    list_ = CreateListControl(kList, {10, 66, 780, 420});
    const struct {
        const char* title;
        int width;
        gui::ColumnAlign align;
    } columns[] = {
        {"    Plu", 90, gui::ColumnAlign::Left},     {"Naziv", 180, gui::ColumnAlign::Left},   {"Cijena", 80, gui::ColumnAlign::Right},
        {"JM", 40, gui::ColumnAlign::Right},         {"Šifra", 80, gui::ColumnAlign::Left},    {"ŠC", 40, gui::ColumnAlign::Right},
        {"Ean/Upc", 80, gui::ColumnAlign::Right},    {"MT", 40, gui::ColumnAlign::Right},      {"PS", 40, gui::ColumnAlign::Right},
        {"Dec", 40, gui::ColumnAlign::Right},        {"Local", 40, gui::ColumnAlign::Right},   {"Ispis", 40, gui::ColumnAlign::Right},
        {"Grupa", 50, gui::ColumnAlign::Right},      {"PodGr", 50, gui::ColumnAlign::Right},   {"NacGru", 50, gui::ColumnAlign::Right},
        {"Vrijednost", 50, gui::ColumnAlign::Right}, {"PDV", 70, gui::ColumnAlign::Right},     {"PP", 60, gui::ColumnAlign::Right},
        {"Blg", 50, gui::ColumnAlign::Right},        {"IdOper", 70, gui::ColumnAlign::Right},  {"Duži naziv", 250, gui::ColumnAlign::Left},
    };
    // The 21 must equal the number of entries above: a smaller bound drops columns, a larger one
    // reads past the array.
    for (int i = 0; i < 21; ++i) {
        list_->InsertColumn(i, columns[i].title, columns[i].width, columns[i].align);
    }
    list_->setStyleSheet("QTreeWidget { background: rgb(214,233,252); color: rgb(50,50,50); }");
    std::vector<QIcon> icons;
    for (int id : {239, 240, 152, 149, 383, 399}) {
        icons.push_back(LoadIconResource(id));
    }
    list_->SetImageList(icons, RowIconSize(ListRowHeight(ProgramSettings())));
    list_->SetTextSource([](std::intptr_t data) { return RowTexts(*reinterpret_cast<const ItemRec*>(data)); });
    CreateEdit(kRegister, {10, 496, 60, 24});
    SetItemReadOnly(kRegister, true);
    CreateStatic(kRegisterCaption, "", {76, 496, 300, 24});
    CreateButton(gui::IDOK, "OK", {580, 494, 100, 30});
    CreateButton(kExit, "IZLAZ", {690, 494, 100, 30});

    connect(ItemAs<QLineEdit>(kSearch), &QLineEdit::textChanged, this, [this] { Search(); });
    OnCommand(kAllRows, [this] { Search(); });
    OnCommand(kKeyboard, [] { StartOnScreenKeyboard(); });
    OnCommand(kEdit, [this] { OnEditArticle(); });
    OnCommand(kExit, [this] { OnCancel(); });
    OnCommand(gui::kAccEnter, [this] { OnOK(); });
    // Escape empties the search instead of closing the dialog; leaving without a choice goes
    // through the exit button.
    OnCommand(gui::kAccEscape, [this] { ClearSearch(); });
    OnCommand(gui::kAccDown, [this] { MoveListSelection(*list_, 1); });
    OnCommand(gui::kAccUp, [this] { MoveListSelection(*list_, -1); });
    connect(list_, &gui::ListControl::RowDoubleClicked, this, [this](int) { OnOK(); });
    UseAcceleratorTable();
}

// Restores the register that OnInitDialog saved, whichever way the dialog was closed. An empty
// saved code is written back only if iDfltMkd is above 0, since only then was the register
// replaced.
CWholesaleArticlesDlg::~CWholesaleArticlesDlg() {
    ListDestroy(&nodes_);
    if (!savedRegister_.empty() || g_settingsFlags.iDfltMkd > 0) {
        StrCopyBounded(g_registrySettings.Blagajna, savedRegister_);
        StrCopyBounded(qparams.LoadedRegister, savedRegister_);
    }
}

void CWholesaleArticlesDlg::OnInitDialog() {
    gui::Dialog::OnInitDialog();
    // Has to come before the switch below, or the destructor would restore the replacement.
    savedRegister_ = g_registrySettings.Blagajna;
    std::string shownRegister = m_mkd;
    // A default register wins over m_mkd: with iDfltMkd 2 the price list, the title and the
    // register field all use "2". With 0 the working register stays in force and m_mkd is just
    // shown.
    if (g_settingsFlags.iDfltMkd > 0) {
        const std::string reg = std::to_string(g_settingsFlags.iDfltMkd);
        StrCopyBounded(g_registrySettings.Blagajna, reg);
        StrCopyBounded(qparams.LoadedRegister, reg);
        shownRegister = reg;
    }
    char title[96];
    if (IsBlankText(g_registrySettings.DefCjenik)) {
        StrPrintfTo(title, sizeof title, "Cjenik veleprodaje --> MKD: %s", g_registrySettings.Blagajna);
    } else {
        StrPrintfTo(title, sizeof title, "Cjenik veleprodaje --> MKD: %s-%s", g_registrySettings.Blagajna,
                      g_registrySettings.DefCjenik);
    }
    SetTitle(title);
    SetItemText(kRegister, shownRegister);
    SetItemText(kRegisterCaption, m_mkdCaption);
    // Search sets the mode only when the text is one character long. A longer code filled in below
    // does not pass that point, so the mode has to be set here.
    byPlu_ = true;
    // Holds back the field's signal, so filling it does not search on its own; the call at the end
    // then runs once, even for an empty code.
    const QSignalBlocker quiet(Item(kSearch));
    SetItemText(kSearch, m_articleCode.substr(0, 10));
    Search();
}

void CWholesaleArticlesDlg::ClearSearch() {
    SetItemText(kSearch, "");  // searches again through the field's change
    FocusItem(kSearch);
    // Setting an already empty field sends no change, so this call makes sure that the list is
    // reloaded.
    Search();
}

// Reloads the list for the text in the field, taking the unfiltered price list when it is empty.
// The mode follows the first character typed and then holds: "1" selects the search by code, and
// going on to "12a" keeps it, while "s" selects the search by name.
void CWholesaleArticlesDlg::Search() {
    const std::string text = ItemText(kSearch);
    if (Utf8Length(text) > kMaxSearch) {
        // Emptying the field calls Search again through textChanged, and that inner call loads the
        // unfiltered list; this one has nothing left to do.
        SetItemText(kSearch, "");
        return;
    }
    if (Utf8Length(text) == 1) {
        byPlu_ = text[0] >= '0' && text[0] <= '9';
        SetItemText(kSearchLabel, ModeLabel(byPlu_ ? 0 : 1));
    }
    // From here until DeleteAllItems the old rows still hold addresses from the previous load, so
    // nothing in between may let the list read its rows.
    ListClear(nodes_);
    const int allRows = IsChecked(kAllRows) ? 1 : 0;
    char errmsg[kErrMsgSize] = "";
    int ok;
    if (text.empty()) {
        SetItemText(kSearchLabel, ModeLabel(2));
        ok = QDbGetZukCjenik(&g_dbConnection, nodes_, 1, allRows, g_registrySettings.Blagajna, "", errmsg);
    } else {
        ok = QDbGetTraCjenik(&g_dbConnection, nodes_, 1, g_registrySettings.Blagajna, "", text.c_str(), byPlu_ ? 1 : 0,
                             allRows, errmsg);
    }
    list_->DeleteAllItems();  // no row may point at a node of the emptied list
    if (ok == 0) {
        Message(errmsg);
        return;
    }
    std::vector<gui::ListControl::Row> rows;
    for (auto* rec = ListFirstAs<ItemRec>(nodes_); rec != nullptr; rec = ListNextAs(rec)) {
        rows.push_back({{}, RowImage(*rec), reinterpret_cast<std::intptr_t>(rec), {}});
    }
    // Read before the move, after which the content of rows is unspecified.
    const bool any = !rows.empty();
    list_->AppendRows(std::move(rows));
    if (any) {
        list_->SelectRow(0);
        list_->EnsureVisible(0);
    }
}

// Writes the texts of a changed record into its row, column by column in RowTexts order, and
// renews the icon, since an edit may change aktivna.
void CWholesaleArticlesDlg::FillRow(int row, const ItemRec& r) {
    const std::vector<std::string> texts = RowTexts(r);
    for (int c = 0; c < static_cast<int>(texts.size()); ++c) {
        list_->SetItemText(row, c, texts[static_cast<std::size_t>(c)]);
    }
    list_->SetItemImage(row, RowImage(r));
}

// Hands the selected article to the caller. An article without a code still closes with IDOK, but
// with m_articleId at -1, so the caller must test the id and not only the dialog result.
void CWholesaleArticlesDlg::OnOK() {
    const int row = SelectedRowOrWarn(*list_);
    if (row < 0) {
        return;
    }
    const auto* rec = reinterpret_cast<const ItemRec*>(list_->ItemData(row));
    if (rec == nullptr) {
        return;
    }
    m_articleId = rec->id;
    m_chosenCode = rec->sifra_robe;
    if (IsBlankText(rec->sifra_robe)) {
        Message("Error - ne postoji šifra artikla");
        m_articleId = -1;
    }
    EndDialog(gui::IDOK);
}

void CWholesaleArticlesDlg::OnCancel() {
    m_articleId = -1;
    EndDialog(gui::IDCANCEL);
}

// Lets the edit dialog change the selected record in place, then stores it in two steps. Both
// saves must succeed before the row is redrawn and the change logged; a failed one shows its
// message and ends here.
void CWholesaleArticlesDlg::OnEditArticle() {
    const int row = SelectedRowOrWarn(*list_);
    if (row < 0) {
        return;
    }
    auto* rec = reinterpret_cast<ItemRec*>(list_->ItemData(row));
    if (rec == nullptr) {
        return;
    }
    CWholesaleArticleEditDlg edit(this);
    edit.m_pRec = rec;
    if (edit.DoModal() != gui::IDOK) {
        return;
    }
    char errmsg[kErrMsgSize] = "";
    if (QDbSaveZukCjenik(&g_dbConnection, rec, 0, errmsg) == 0) {
        Message(errmsg);
        return;
    }
    if (QDbSaveAllCjeMatr(&g_dbConnection, rec, errmsg) == 0) {
        Message(errmsg);
        return;
    }
    FillRow(row, *rec);
    list_->SelectRow(row);
    Llog("(veleprodaja) PriceList_change:%s:%s (%d)", rec->sifra_robe, g_currentOperator.ime, g_currentOperator.id);
}

// ---- dialog 637 ---------------------------------------------------------------------------------

CWholesaleArticleEditDlg::CWholesaleArticleEditDlg(QWidget* parent) : gui::Dialog(kTemplate, parent) {
    // The top of the current line, moved down by 26 for the next. The two helpers capture it by
    // reference, so a left and a right field created without a step between them share a line.
    int y = 8;
    const auto text = [&](const char* label, int id, int limit, bool readOnly, int x = 8) {
        AddLabel(this, label, {x, y, 150, 22});
        CreateEdit(id, {x + 155, y, 200, 22});
        if (limit > 0) {
            LimitText(id, limit);
        }
        SetItemReadOnly(id, readOnly);
    };
    const auto number = [&](const char* label, int id, QLineEdit* edit) {
        AddLabel(this, label, {400, y, 150, 22});
        AttachControl(id, edit, {555, y, 150, 22});
    };
    text("Šifra blagajne:", kRegister, 0, true);
    number("Cijena maloprodajna:", kPrice, new CNumericEdit(-12, 2));
    y += 26;
    text("Pomoćna:", kAuxCode, 0, true);
    number("PDV[%]:", kVat, new CNumericEdit(-3, 2));
    y += 26;
    AddLabel(this, "Grupa", {8, y, 150, 22});
    CreateButton(kGroupButton, "Grupa", {8, y, 60, 22});
    EnableItem(kGroupButton, false);
    CreateEdit(kGroup, {163, y, 200, 22});
    SetItemReadOnly(kGroup, true);
    number("PP[%]:", kConsTax, new CNumericEdit(-3, 2));
    EnableItem(kConsTax, false);
    y += 26;
    CreateButton(kCostCentreButton, "Mjesto troška (MT):", {8, y, 150, 22});
    EnableItem(kCostCentreButton, false);
    CreateEdit(kCostCentre, {163, y, 200, 22});
    SetItemReadOnly(kCostCentre, true);
    number("Decimala:", kDecimals, new CIntegerEdit(-1));
    y += 26;
    text("Šifra:", kCode, 0, true);
    number("Povratna nak. komada:", kFeePieces, new CIntegerEdit(-4));
    y += 26;
    text("Naziv:", kName, 25, false);
    auto* feePrice = new CLeaveNumericEdit(-6, 2);
    number("Povratna nak. cijena:", kFeePrice, feePrice);
    y += 26;
    text("Pod grupa:", kSubGroup, 5, false);
    AddLabel(this, "Paketna prodaja:", {400, y, 150, 22});
    CreateEdit(kPackage, {555, y, 150, 22});
    EnableItem(kPackage, false);
    y += 26;
    text("Jedinica mjere:", kUnit, 3, false);
    AddLabel(this, "Vaga:", {400, y, 150, 22});
    CreateEdit(kScale, {555, y, 150, 22});
    EnableItem(kScale, false);
    y += 26;
    text("PLU:", kPlu, 10, false);
    y += 26;
    text("Mjesto ispisa:", kPrintPlace, 5, false);
    AddLabel(this, "D -> Disable narudžbe za gastro", {400, y, 300, 22});
    y += 26;
    text("Ean/Upc:", kBarcode, 15, false);
    y += 26;
    text("Naziv duži:", kLongName, 45, false);
    y += 26;
    text("Opis uz robu:", kNote, 50, false);
    y += 26;
    text("Prijenos local:", kLocal, 2, true);
    AddLabel(this, "( GW Device )", {370, y, 100, 22});
    y += 26;
    text("Poslovni subjekt (PS):", kBusiness, 0, true);
    y += 26;
    CreateCheckBox(kActive, "Aktivna", {8, y, 150, 22});
    CreateButton(kKeyboard, "Keyboard", {400, y, 100, 30});
    CreateButton(gui::IDOK, "OK", {510, y, 90, 30});
    CreateButton(gui::IDCANCEL, "Cancel", {610, y, 90, 30});
    // Takes off any validator, so letters can be typed; the handler below raises them to capitals.
    // setText does not emit textEdited, so the handler does not call itself.
    ItemAs<QLineEdit>(kPrintPlace)->setValidator(nullptr);
    connect(ItemAs<QLineEdit>(kPrintPlace), &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t != t.toUpper()) {
            ItemAs<QLineEdit>(kPrintPlace)->setText(t.toUpper());
        }
    });
    // textEdited fires for the user's typing only, so the values that OnInitDialog sets do not
    // come back through these handlers.
    connect(ItemAs<QLineEdit>(kPrice), &QLineEdit::textEdited, this,
            [this] { m_pRec->prodajna = TypedNumber(ItemText(kPrice)); });
    connect(ItemAs<QLineEdit>(kDecimals), &QLineEdit::textEdited, this,
            [this] { m_pRec->broj_decimala = static_cast<int32_t>(TypedNumber(ItemText(kDecimals))); });
    // A piece count other than 0 brings in the last used price, 0.5 if none is stored; a count of
    // 0 clears the price. Typing 2 without a stored price puts 0.5 in the record and in the field.
    connect(ItemAs<QLineEdit>(kFeePieces), &QLineEdit::textEdited, this, [this] {
        m_pRec->nak_broj_komada = static_cast<int32_t>(TypedNumber(ItemText(kFeePieces)));
        m_pRec->nak_jedinicna_cijena =
            m_pRec->nak_broj_komada != 0 ? TypedNumber(ProgramSettings().GetString("Others", "sTLastPCj", "0.5")) : 0;
        SetItemText(kFeePrice, FormatFixedComma(m_pRec->nak_jedinicna_cijena, 0, 2));
    });
    // Keeps the price as the proposal for the next article: 0.7 is stored as 0.70, padded to 12
    // characters.
    feePrice->onLeave = [this] {
        char price[32];
        StrPrintfTo(price, sizeof price, "%12.2f", TypedNumber(ItemText(kFeePrice)));
        ProgramSettings().SetString("Others", "sTLastPCj", price);
    };
    connect(ItemAs<QLineEdit>(kLocal), &QLineEdit::editingFinished, this, [this] {
        if (ItemText(kLocal) != "DA") {
            SetItemText(kLocal, "NE");
        }
    });
    OnCommand(kKeyboard, [] { StartOnScreenKeyboard(); });
}

CWholesaleArticleEditDlg::~CWholesaleArticleEditDlg() { CLeaveNumericEdit::ForgetDialog(this); }

void CWholesaleArticleEditDlg::OnInitDialog() {
    gui::Dialog::OnInitDialog();
    // The caller must set m_pRec before DoModal; it is the picker's own record, not a copy.
    ItemRec& r = *m_pRec;
    StrCopyBounded(r.ean_upc, TrimmedText(r.ean_upc));
    StrCopyBounded(r.mj_boniranja, TrimmedText(r.mj_boniranja));
    SetItemText(kPrice, FormatFixedComma(r.prodajna, 0, 2));
    SetItemText(kFeePrice, FormatFixedComma(r.nak_jedinicna_cijena, 0, 2));
    SetItemText(kFeePieces, std::to_string(r.nak_broj_komada));
    char errmsg[kErrMsgSize] = "";
    // The rates of the group replace those in the record. If the lookup fails, the message is
    // shown and the dialog opens all the same.
    if (QDbGetGroupTax(&g_dbConnection, r.sif_gr, &r.posto_poreza, &r.posto_potrosnje, errmsg) == 0) {
        Message(errmsg);
    }
    // Must follow QDbGetGroupTax, which is handed this field to fill. OnOK does not read kConsTax
    // back, so the 0 set here is what gets saved.
    r.posto_potrosnje = 0;
    SetItemText(kVat, FormatFixedComma(r.posto_poreza, 0, 2));
    SetItemText(kRegister, r.sifra_blagajne);
    SetItemText(kAuxCode, r.sifra_cjenika);
    SetItemText(kGroup, r.sif_gr);
    SetItemText(kCostCentre, r.sifra_mjesta_troska);
    SetItemText(kCode, r.sifra_robe);
    SetItemText(kName, r.roba);
    SetItemText(kSubGroup, r.sif_pod);
    SetItemText(kUnit, r.jedinica_mjere);
    SetItemText(kDecimals, std::to_string(r.broj_decimala));
    SetItemText(kPlu, r.plu);
    SetItemText(kPrintPlace, r.mj_boniranja);
    SetItemText(kBarcode, r.ean_upc);
    SetItemText(kLongName, r.roba_duzi_naziv);
    SetItemText(kNote, r.opis);
    SetItemText(kLocal, r.tip_racuna);
    SetItemText(kBusiness, r.ps);
    SetCheck(kActive, r.aktivna != 0);
    SetTitle("** E D I T **");
    SetItemReadOnly(kCode, true);
}

// Checks the fields first, then copies them to the record. Only the first failing check is
// reported, in the order name, unit, group, cost centre, and the dialog stays open.
void CWholesaleArticleEditDlg::OnOK() {
    const char* refusal = nullptr;
    if (TrimmedText(ItemText(kName)).empty()) {
        refusal = "Prazan naziv !!";
    } else if (TrimmedText(ItemText(kUnit)).empty()) {
        refusal = "Prazna jedinica mjere !!";
    } else if (TrimmedText(ItemText(kGroup)).empty()) {
        refusal = "Potrebno je odabrati grupu !!";
    } else if (TrimmedText(ItemText(kCostCentre)).empty()) {
        refusal = "Odaberi mjesto troška !!";
    }
    if (refusal != nullptr) {
        Message(refusal);
        return;
    }
    ItemRec& r = *m_pRec;
    StrCopyBounded(r.sifra_robe, ItemText(kCode));
    std::string barcode = TrimmedText(ItemText(kBarcode));
    // Drops each #, so "#385#" becomes "385"; a text made of # alone counts as no barcode and
    // skips the check below.
    std::erase(barcode, '#');
    if (!TrimmedText(barcode).empty()) {
        char errmsg[kErrMsgSize] = "";
        if (QDbBarkodExist(&g_dbConnection, r.sifra_robe, g_registrySettings.Blagajna, barcode.c_str(), errmsg) == 0) {
            Message(errmsg);
            return;
        }
    }
    StrCopyBounded(r.ean_upc, barcode);
    std::string plu = ItemText(kPlu);
    if (TrimmedText(plu).empty()) {
        // A blank PLU falls back to the article code, so code B2 gets PLU B2.
        plu = r.sifra_robe;
    }
    StrCopyBounded(r.sif_gr, ItemText(kGroup));
    r.posto_poreza = TypedNumber(ItemText(kVat));
    StrCopyBounded(r.jedinica_mjere, ItemText(kUnit));
    StrCopyBounded(r.tip_racuna, ItemText(kLocal) == "DA" ? "DA" : "NE");
    StrCopyBounded(r.sifra_mjesta_troska, ItemText(kCostCentre));
    StrCopyBounded(r.ps, ItemText(kBusiness));
    StrCopyBounded(r.roba, ItemText(kName));
    StrCopyBounded(r.roba_duzi_naziv, ItemText(kLongName));
    StrCopyBounded(r.opis, ItemText(kNote));
    StrCopyBounded(r.plu, plu);
    StrCopyBounded(r.mj_boniranja, ItemText(kPrintPlace));
    StrCopyBounded(r.sif_pod, ItemText(kSubGroup));
    r.aktivna = IsChecked(kActive) ? 1 : 0;
    // Caps the decimals at 3: an entry of 5 is kept as 3.
    r.broj_decimala = std::min<int32_t>(static_cast<int32_t>(TypedNumber(ItemText(kDecimals))), 3);
    r.prodajna = TypedNumber(ItemText(kPrice));
    r.nak_jedinicna_cijena = TypedNumber(ItemText(kFeePrice));
    r.nak_broj_komada = static_cast<int32_t>(TypedNumber(ItemText(kFeePieces)));
    // Only the record in memory is changed here; OnEditArticle writes it to the database after
    // IDOK.
    EndDialog(gui::IDOK);
}
