/*
 * Two dialogs maintain package articles, which are sold as one item but made up of other
 * price-list articles. The list dialog reads a register's packages and the components of the
 * package in selectedId_, checks both against the price list and marks rows that don't fit. It can
 * also write a package's price back as the sum of its components. activeList_ (1 packages, 0
 * components) decides what the arrow keys, New, Edit and Delete act on. For New and Edit it fills
 * the edit dialog's members and hands it a save callback, which that dialog runs on OK before it
 * closes. Since components are read by selectedId_, that has to be set before they are loaded.
 */
#include "masterdata/package_article_dialogs.h"

#include <QLabel>
#include <QLineEdit>

#include <cmath>
#include <cstdio>

#include "common/db_connection.h"
#include "common/db_core.h"
#include "common/launchers.h"
#include "common/number.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "db/item_row.h"
#include "db/price_lists.h"
#include "db/single_rows.h"
#include "masterdata/edit_look.h"
#include "masterdata/price_list_dialogs.h"
#include "masterdata/register_picker.h"
#include "platform/gui/accelerators.h"
#include "platform/gui/list_control.h"
#include "ui/date_entry_dialog.h"
#include "ui/dialog_look.h"
#include "ui/dialog_save.h"
#include "ui/edit_classes.h"
#include "ui/icon_resources.h"
#include "ui/list_dialog_helpers.h"
#include "ui/program_services.h"

namespace {

// The low byte is red: 0xFC is 252, 0xF8 is 248 and 0xDA is 218.
constexpr Colour kBackground = 0xDAF8FC;  // RGB(252, 248, 218)

// An empty text gives false for a letter, because its first character is the terminator. The flags
// here are tested this way, by the D of "DA" or the N of "NE".
bool StartsWith(const char* text, char c) { return text[0] == c; }

// The package's price-list article: its price on the record, and in memory the marks of an article
// missing from the price list or not sold as a package. False when marked. The marks empty the
// record's active flag, so the stored one is handed in.
bool CheckPackage(PackageArticleRec& rec, const std::string& storedActive, const char** problem) {
    // A result of 0 from the lookup is treated as not being in the price list, and the lookup's
    // own error text stays in this function. The caller only gets the format text in problem,
    // which takes the code and the name.
    ItemRec article{};
    char errmsg[kErrMsgSize] = "";
    if (QDbGetCjenikSif(&g_dbConnection, &article, rec.sifra_blagajne, rec.sifra, errmsg) == 0) {
        rec.double_1 = 0;
        rec.aktivan[0] = '\0';
        StrCopyBounded(rec.datum_aktivnosti_od, "Nije u cjeniku");
        StrCopyBounded(rec.datum_aktivnosti_do, "ERROR");
        *problem = "Paketni artikal nije u cjeniku %s - %s";
        return false;
    }
    // The price is taken before the package test, so an article that turns out not to be a package
    // still shows its price next to the mark.
    rec.double_1 = article.prodajna;
    // Only a package stored as active is held to this test. One stored as "NE" whose article is no
    // longer a package passes with true and keeps its dates and flag.
    if (StartsWith(storedActive.c_str(), 'D') && !StartsWith(article.ima_normativ, 'D')) {
        rec.aktivan[0] = '\0';
        StrCopyBounded(rec.datum_aktivnosti_od, "Nije paketni");
        StrCopyBounded(rec.datum_aktivnosti_do, "ERROR");
        *problem = "Artikal nije paketni %s - %s";
        return false;
    }
    return true;
}

// The outcome of CheckComponent. Only Counted components enter a package's sum; the other two are
// marked and left out of it.
enum class Part { Missing, IsPackage, Counted };

// A component against the price list: marked as missing or as a package, else renamed after its
// article when the names differ (a failed rename marks it too, with the error in errmsg).
Part CheckComponent(PackageComponentRec& rec, char* errmsg) {
    // Callers reuse one errmsg buffer for a whole run of components and take a non-empty text as
    // something to report. It is therefore emptied at the start, after a good lookup and after a
    // good rename, so that no text left from an earlier step is shown.
    ItemRec article{};
    errmsg[0] = '\0';
    if (QDbGetCjenikSif(&g_dbConnection, &article, rec.sifra_blagajne, rec.sifra, errmsg) == 0) {
        StrCopyBounded(rec.aktivan, "NE");
        StrCopyBounded(rec.text_1, "ERROR nije u cjeniku");
        return Part::Missing;
    }
    errmsg[0] = '\0';
    // A package may not contain another package. The row is marked but errmsg stays empty, so a
    // caller that wants to report this has to test for IsPackage.
    if (StartsWith(article.ima_normativ, 'D')) {
        StrCopyBounded(rec.aktivan, "NE");
        StrCopyBounded(rec.text_1, "ERROR paketni artikal ne može biti sastav ?");
        return Part::IsPackage;
    }
    // Components flagged "NE" keep their old name. For the others the price list decides: the new
    // name is put on the record first, because the update call receives the record. A failed
    // update still returns Counted, so the component's amount stays in the sum although its row is
    // marked.
    if (!StartsWith(rec.aktivan, 'N') && std::string(rec.naziv) != article.roba) {
        StrCopyBounded(rec.text_1, "UPDATE");
        StrCopyBounded(rec.naziv, article.roba);
        if (QDbUpdateSast(&g_dbConnection, &rec, errmsg) == 0) {
            StrCopyBounded(rec.aktivan, "NE");
            StrCopyBounded(rec.text_1, "ERROR update naziva ?");
        } else {
            errmsg[0] = '\0';
        }
    }
    return Part::Counted;
}

// Reads the components of one package of the current register into the caller's rows. OnRefreshAll
// can thus use a local set while the rows behind the visible list stay as they are. The callers
// treat 0 as a failure described in errmsg.
int ReadComponents(RecordRows<PackageComponentRec>& rows, const std::string& packageId, char* errmsg) {
    return rows.Read(
        [&packageId](ListAnchor* list, char* error) {
            return QDbGetPakArtSast(&g_dbConnection, list, g_registrySettings.Blagajna, packageId.c_str(), error);
        },
        errmsg);
}

// Prices are doubles, so equality is judged to half of the second decimal: 10.00 and 10.004 count
// as the same price, 10.00 and 10.01 do not.
bool PriceDiffers(double a, double b) { return std::fabs(a - b) >= 0.005; }

}  // namespace

// ---- the package list ---------------------------------------------------------------------------

CPackageArticleDlg::CPackageArticleDlg(QWidget* parent) : gui::Dialog(kTemplateId, parent) {
    SetTitle("Vezani prodajni artikli  ( Paketni artikli )");
    RemoveCloseBox();
    SetBackgroundColour(kBackground);
    resize(780, 560);
    CreateEdit(kRegister, {10, 10, 60, 24});
    SetItemReadOnly(kRegister, true);
    ItemAs<QLineEdit>(kRegister)->setAlignment(Qt::AlignCenter);
    CreateButton(kRegisterButton, "B", {75, 10, 30, 24});
    AddLabel(this, "PAKETNI PRODAJNI ARTIKALI", {120, 14, 400, 20});
    packages_ = CreateListControl(kPackages, {10, 40, 700, 210});
    AddLabel(this, "SASTAV PAKETNOG  ARTIKLA", {10, 256, 400, 20});
    components_ = CreateListControl(kComponents, {10, 276, 700, 200});
    CreateEdit(kStatus, {10, 482, 760, 24});
    SetItemReadOnly(kStatus, true);

    struct ButtonDef {
        int id;
        const char* caption;
        QRect rect;
        int icon;
        int hover;
    };
    const ButtonDef buttons[] = {
        {gui::IDOK, "Ok", {10, 514, 100, 40}, 184, 185},
        {gui::IDCANCEL, "Izlaz", {115, 514, 100, 40}, 162, 178},
        {kNew, "Novi", {220, 514, 100, 40}, 182, 183},
        {kEdit, "Izmjena", {325, 514, 110, 40}, 179, 181},
        {kDelete, "", {440, 514, 60, 40}, 199, 200},
        {kKeyboard, "", {505, 514, 60, 40}, 201, 332},
    };
    for (const ButtonDef& b : buttons) {
        AddListButton(*this, b.id, b.caption, b.rect, b.icon, b.hover);
    }
    // One letter a line down the side of both lists.
    CreateButton(kRefreshAll, "R\nE\nF\nR\nE\nŠ\n \nS\nV\nE", {720, 40, 50, 436});

    UseListKeys(
        *this, *packages_, [this] { OnOK(); }, [this] { OnCancel(); });
    // The arrow keys go through MoveSelection, so they follow activeList_, the list clicked last,
    // and not the keyboard focus.
    OnCommand(gui::kAccDown, [this] { MoveSelection(1); });
    OnCommand(gui::kAccUp, [this] { MoveSelection(-1); });
    OnCommand(gui::kAccKeypadPlus, [this] { OnNew(); });
    OnCommand(kNew, [this] { OnNew(); });
    OnCommand(kEdit, [this] { OnEditRow(); });
    OnCommand(kDelete, [this] { OnDelete(); });
    OnCommand(kRefreshAll, [this] { OnRefreshAll(); });
    OnCommand(kRegisterButton, [this] { OnChooseRegister(); });
    OnCommand(kKeyboard, [] { StartOnScreenKeyboard(); });
    // Qt emits itemClicked for mouse clicks only. Rows selected from code, as after a load or an
    // arrow key, therefore do not pass through these handlers, and such a selection reprices
    // nothing.
    connect(packages_, &QTreeWidget::itemClicked, this, [this] { OnPackageClicked(); });
    connect(components_, &QTreeWidget::itemClicked, this, [this] { OnComponentClicked(); });
}

// The keyboard opened in OnInitDialog is closed here, so it goes away whichever way the dialog
// ended.
CPackageArticleDlg::~CPackageArticleDlg() {
    CloseDialogKeyboard(keyboardKind_);
}

void CPackageArticleDlg::OnInitDialog() {
    const int iconSize = RowIconSize(g_registrySettings.Height);
    const ListColumn packageColumns[] = {
        {"     ID Paketa", 60}, {"Cijena", 75},   {"Šifra paketa", 55}, {"Naziv", 250},  {"Datum od", 80},
        {"Datum do", 80},       {"Aktivan", 30}, {"Operater ID", 70},  {"Vrijeme", 80},
    };
    const ListColumn componentColumns[] = {
        {"     ID Paketa", 70}, {"Status", 50},   {"Šifra", 60},       {"Naziv", 230},  {"Količina", 80},
        {"Cijena", 80},         {"Aktivan", 50}, {"Operater ID", 70}, {"Vrijeme", 80},
    };
    InsertListColumns(*packages_, 478, 674, iconSize, packageColumns);
    InsertListColumns(*components_, 479, 675, iconSize, componentColumns);
    // The order matters: LoadPackages fills an empty selectedId_ with the first package, and
    // LoadComponents reads by that id. The returned sum is ignored, so opening the dialog changes
    // no package price.
    LoadPackages();
    LoadComponents();
    SetItemText(kRegister, g_registrySettings.Blagajna);
    ShowItem(kRegisterButton, m_bHideRegister == 0);
    gui::Dialog::OnInitDialog();
    keyboardKind_ = OpenDialogKeyboard();
}

// The texts stand in the order of packageColumns in OnInitDialog. A column added or moved there
// needs the same change here and in the loop's count of 9; Reprice also addresses the price as
// column 1.
void CPackageArticleDlg::ShowPackage(int row, const PackageArticleRec& rec) {
    const std::string texts[] = {rec.id,
                                 FormatFixed(rec.double_1, 2, 12),
                                 rec.sifra,
                                 rec.naziv,
                                 rec.datum_aktivnosti_od,
                                 rec.datum_aktivnosti_do,
                                 rec.aktivan,
                                 rec.id_operatera,
                                 rec.vrijeme};
    for (int column = 0; column < 9; ++column) {
        packages_->SetItemText(row, column, texts[column]);
    }
    // Image 1 goes to rows with a blank active flag, which is what CheckPackage leaves on a marked
    // package. A package stored as "NE" is not blank and gets image 0.
    packages_->SetItemImage(row, TrimmedText(rec.aktivan).empty() ? 1 : 0);
}

// The order follows componentColumns. The second column shows text_1, where CheckComponent leaves
// "UPDATE" or its error text.
void CPackageArticleDlg::ShowComponent(int row, const PackageComponentRec& rec) {
    const std::string texts[] = {rec.id_paketni_art,
                                 rec.text_1,
                                 rec.sifra,
                                 rec.naziv,
                                 FormatFixed(rec.kolicina, 3, 15),
                                 FormatFixed(rec.cijena, 2, 15),
                                 rec.aktivan,
                                 rec.id_operatera,
                                 rec.vrijeme};
    for (int column = 0; column < 9; ++column) {
        components_->SetItemText(row, column, texts[column]);
    }
    components_->SetItemImage(row, StartsWith(rec.aktivan, 'N') ? 1 : 0);
}

// Rebuilds the package list and its records from the database. selectedId_ is replaced only when
// blank, so callers that want to start again at the first package clear it beforehand. That also
// keeps it in step with row 0, which is selected at the end.
void CPackageArticleDlg::LoadPackages() {
    packages_->DeleteAllItems();
    storedActive_.clear();
    char errmsg[kErrMsgSize] = "";
    if (packageRows_.Read(
            [](ListAnchor* list, char* error) {
                return QDbGetPakArtikli(&g_dbConnection, list, g_registrySettings.Blagajna, error);
            },
            errmsg) == 0) {
        Message(errmsg);
    }
    for (int index = 0; index < packageRows_.Count(); ++index) {
        PackageArticleRec& rec = packageRows_[index];
        if (TrimmedText(selectedId_).empty()) {
            selectedId_ = rec.id;
        }
        const char* problem = nullptr;
        // The stored flag has to be saved before CheckPackage, which may blank it on the record.
        // Entry n of storedActive_ belongs to record n of packageRows_, so both must be filled
        // together.
        storedActive_.push_back(rec.aktivan);
        CheckPackage(rec, storedActive_.back(), &problem);
        const int row = packages_->InsertItem(index, "");
        ShowPackage(row, rec);
        // The item data is the record's index plus one, so record 0 carries 1. The component list
        // is numbered the same way.
        packages_->SetItemData(row, index + 1);
    }
    if (packages_->ItemCount() > 0) {
        packages_->SelectRow(0);
    }
}

// Shows the components of the package in selectedId_ and returns their sum. Loading does not touch
// the package's price; that happens only when the caller passes the sum to Reprice, as
// OnPackageClicked does.
PackageTotal CPackageArticleDlg::LoadComponents() {
    components_->DeleteAllItems();
    char errmsg[kErrMsgSize] = "";
    if (ReadComponents(componentRows_, selectedId_, errmsg) == 0) {
        Message(errmsg);
    }
    PackageTotal sum;
    for (int index = 0; index < componentRows_.Count(); ++index) {
        PackageComponentRec& rec = componentRows_[index];
        if (CheckComponent(rec, errmsg) == Part::Counted) {
            // Each line is rounded to two decimals before it is added, so the total equals the sum
            // of the rounded amounts. Three components of 0.333 at 1.00 give 0.33 each and 0.99
            // together, while rounding only at the end would give 1.00.
            sum.total += RoundDec(rec.kolicina * rec.cijena, 2);
            ++sum.counted;
        }
        if (errmsg[0] != '\0') {
            Message(errmsg);
        }
        const int row = components_->InsertItem(index, "");
        ShowComponent(row, rec);
        components_->SetItemData(row, index + 1);
    }
    if (components_->ItemCount() > 0) {
        components_->SelectRow(0);
    }
    return sum;
}

void CPackageArticleDlg::Reprice(int index, const PackageTotal& sum) {
    PackageArticleRec& rec = packageRows_[index];
    // Without a valid component there is no sum to follow: the package keeps its price.
    if (sum.counted == 0 || !PriceDiffers(sum.total, rec.double_1)) {
        return;
    }
    char errmsg[kErrMsgSize] = "";
    // The database comes first: when the save fails, the record and the list cell keep the old
    // price and so still agree with each other.
    if (QDbSavePacketPrice(&g_dbConnection, rec.sifra, rec.sifra_blagajne, sum.total, errmsg) == 0) {
        Message(errmsg);
        return;
    }
    rec.double_1 = sum.total;
    // The record index is used as the list row. This holds because LoadPackages inserts the rows
    // in record order, so sorting the list would break it.
    packages_->SetItemText(index, 1, FormatFixed(rec.double_1, 2, 12));
}

// A negative result means that no usable row is selected, and it must be tested before
// packageRows_ is indexed.
int CPackageArticleDlg::SelectedPackage() const { return SelectedRecordIndex(*packages_, packageRows_.Count()); }

int CPackageArticleDlg::SelectedComponent() const {
    return SelectedRecordIndex(*components_, componentRows_.Count());
}

// Makes the package list the active one and shows the clicked package's components. A click is not
// just a view: the sum goes on to Reprice, which can save a new package price.
void CPackageArticleDlg::OnPackageClicked() {
    activeList_ = 1;
    const int index = SelectedPackage();
    if (index < 0) {
        Message("Nije odabrana ni jedna stavka ??");
        return;
    }
    selectedId_ = packageRows_[index].id;
    Reprice(index, LoadComponents());
}

void CPackageArticleDlg::OnComponentClicked() { activeList_ = 0; }

// Moves the selection in the active list. In the package list the components follow each move, but
// their sum is dropped, so paging through packages with the keys never saves a price.
void CPackageArticleDlg::MoveSelection(int delta) {
    if (activeList_ == 0) {
        MoveListSelection(*components_, delta);
        return;
    }
    // Up on the first package removes the selection instead of stopping there. selectedId_ and the
    // component list stay with the package that was selected.
    if (delta < 0 && packages_->SelectedRow() == 0) {
        packages_->SelectRow(-1);
        Message("Nije odabrana ni jedna stavka ??");
        return;
    }
    MoveListSelection(*packages_, delta);
    const int index = SelectedPackage();
    if (index >= 0) {
        selectedId_ = packageRows_[index].id;
        LoadComponents();
    }
}

// Checks every loaded package and its components, then reprices it. A package that fails a check,
// cannot be read or has no components is reported and skipped, and the run goes on with the next
// one.
void CPackageArticleDlg::OnRefreshAll() {
    char errmsg[kErrMsgSize] = "";
    for (int index = 0; index < packageRows_.Count(); ++index) {
        PackageArticleRec& rec = packageRows_[index];
        selectedId_ = rec.id;
        SetItemText(kStatus, StrPrintf("Paketni artikal %s - %s", rec.sifra, rec.naziv));
        const char* problem = nullptr;
        // The flag saved at load is used because rec.aktivan may have been blanked by an earlier
        // check. With the blank one, a package already marked as not being a package would pass
        // this time.
        if (!CheckPackage(rec, storedActive_[static_cast<std::size_t>(index)], &problem)) {
            ShowPackage(index, rec);
            Message(StrPrintf(problem, rec.sifra, rec.naziv));
            continue;
        }
        RecordRows<PackageComponentRec> parts;
        if (ReadComponents(parts, selectedId_, errmsg) == 0) {
            Message(errmsg);
            continue;
        }
        if (parts.Count() == 0) {
            Message(StrPrintf("Ne postoji sastav za paketni artikal %s - %s", rec.sifra, rec.naziv));
            continue;
        }
        PackageTotal sum;
        for (int part = 0; part < parts.Count(); ++part) {
            PackageComponentRec& component = parts[part];
            // A component that is itself a package leaves errmsg empty, so it gets its own message
            // here. A missing article or a failed rename is reported through errmsg.
            const Part state = CheckComponent(component, errmsg);
            if (state == Part::IsPackage) {
                Message(StrPrintf("Artikal sastava ne može biti paket %s - %s", component.sifra, component.naziv));
            } else if (errmsg[0] != '\0') {
                Message(errmsg);
            }
            if (state == Part::Counted) {
                sum.total += RoundDec(component.kolicina * component.cijena, 2);
                ++sum.counted;
            }
        }
        Reprice(index, sum);
    }
    SetItemText(kStatus, "");
}

// Adds a package or a component, depending on activeList_. The save callbacks capture locals by
// reference, which works because they run inside DoModal, while this function is still active.
void CPackageArticleDlg::OnNew() {
    CPackageEditDlg edit(this);
    edit.m_nMode = 1;
    edit.m_dPrice = 0;
    edit.m_dQuantity = 1;
    if (activeList_ != 0) {
        edit.m_nKind = 1;
        edit.save = [&](char* errmsg) {
            // The id is requested at the moment of saving, so an entry that is cancelled asks for
            // none.
            char id[40] = "";
            if (QDbNextPakArtId(&g_dbConnection, g_registrySettings.Blagajna, id, errmsg) == 0) {
                return 0;
            }
            if (TrimmedText(id).empty() || TrimmedText(edit.m_szName).empty()) {
                return 1;
            }
            PackageArticleRec rec{};
            StrCopyBounded(rec.id, id);
            StrCopyBounded(rec.naziv, edit.m_szName);
            StrCopyBounded(rec.sifra, edit.m_szCode);
            StrCopyBounded(rec.datum_aktivnosti_od, edit.m_szDateFrom);
            StrCopyBounded(rec.datum_aktivnosti_do, edit.m_szDateTo);
            StrCopyBounded(rec.sifra_blagajne, g_registrySettings.Blagajna);
            StrCopyBounded(rec.aktivan, "DA");
            return QDbSavePakArtikli(&g_dbConnection, &rec, errmsg);
        };
        if (edit.DoModal() == 0) {
            return;
        }
        // With the id cleared, the reload goes to the first package in the list, which need not be
        // the one just added.
        selectedId_.clear();
        LoadPackages();
        LoadComponents();
        return;
    }
    edit.m_nKind = 0;
    StrCopyBounded(edit.m_szId, selectedId_);
    edit.save = [&](char* errmsg) {
        if (TrimmedText(selectedId_).empty() || TrimmedText(edit.m_szName).empty() ||
            TrimmedText(edit.m_szCode).empty()) {
            return 1;
        }
        PackageComponentRec rec{};
        StrCopyBounded(rec.id_paketni_art, selectedId_);
        StrCopyBounded(rec.naziv, edit.m_szName);
        StrCopyBounded(rec.sifra, edit.m_szCode);
        rec.cijena = edit.m_dPrice;
        rec.kolicina = edit.m_dQuantity;
        StrCopyBounded(rec.sifra_blagajne, g_registrySettings.Blagajna);
        return QDbSavePakArtSast(&g_dbConnection, &rec, errmsg);
    };
    if (edit.DoModal() == 0) {
        return;
    }
    // The new component appears in the list, but the package's price does not follow yet. That
    // takes a click on the package or a run of OnRefreshAll.
    LoadComponents();
}

void CPackageArticleDlg::OnEditRow() {
    gui::ListControl& list = activeList_ != 0 ? *packages_ : *components_;
    if (list.ItemCount() == 0) {
        Message("Ne postoje podaci za izmjenu");
        return;
    }
    const int index = activeList_ != 0 ? SelectedPackage() : SelectedComponent();
    if (index < 0) {
        Message("Nije odabrana ni jedna stavka ??");
        return;
    }
    CPackageEditDlg edit(this);
    edit.m_nMode = 0;
    if (activeList_ != 0) {
        PackageArticleRec rec = packageRows_[index];
        edit.m_nKind = 1;
        StrCopyBounded(edit.m_szId, rec.id);
        StrCopyBounded(edit.m_szName, rec.naziv);
        StrCopyBounded(edit.m_szCode, rec.sifra);
        StrCopyBounded(edit.m_szDateFrom, rec.datum_aktivnosti_od);
        StrCopyBounded(edit.m_szDateTo, rec.datum_aktivnosti_do);
        // The row shows what was stored: the edit only after its update went through.
        edit.save = [&](char* errmsg) {
            StrCopyBounded(rec.naziv, edit.m_szName);
            StrCopyBounded(rec.sifra, edit.m_szCode);
            StrCopyBounded(rec.datum_aktivnosti_od, edit.m_szDateFrom);
            StrCopyBounded(rec.datum_aktivnosti_do, edit.m_szDateTo);
            return QDbUpdatePackArt(&g_dbConnection, &rec, errmsg);
        };
        if (edit.DoModal() == 0) {
            return;
        }
        packageRows_[index] = rec;
        ShowPackage(list.SelectedRow(), rec);
        return;
    }
    PackageComponentRec rec = componentRows_[index];
    edit.m_nKind = 0;
    StrCopyBounded(edit.m_szId, rec.id_paketni_art);
    StrCopyBounded(edit.m_szName, rec.naziv);
    StrCopyBounded(edit.m_szCode, rec.sifra);
    edit.m_dPrice = rec.cijena;
    edit.m_dQuantity = rec.kolicina;
    edit.save = [&](char* errmsg) {
        if (TrimmedText(selectedId_).empty()) {
            return 1;
        }
        rec.cijena = edit.m_dPrice;
        rec.kolicina = edit.m_dQuantity;
        StrCopyBounded(rec.naziv, edit.m_szName);
        StrCopyBounded(rec.sifra, edit.m_szCode);
        return QDbUpdateSastPak(&g_dbConnection, &rec, errmsg);
    };
    // With a blank selectedId_ the callback returns 1 without writing, so a non-zero result from
    // DoModal does not by itself prove an update. The second test keeps such an edit out of the
    // row.
    if (edit.DoModal() == 0 || TrimmedText(selectedId_).empty()) {
        return;
    }
    componentRows_[index] = rec;
    ShowComponent(list.SelectedRow(), rec);
}

// Deletes the selected package or component after a confirmation. The lists are read again even
// when the delete failed, so they show what the database holds.
void CPackageArticleDlg::OnDelete() {
    const int index = activeList_ != 0 ? SelectedPackage() : SelectedComponent();
    if (index < 0) {
        Message("Nije odabrana ni jedna stavka ??");
        return;
    }
    char errmsg[kErrMsgSize] = "";
    if (activeList_ != 0) {
        const PackageArticleRec rec = packageRows_[index];
        if (!AskYesNo(StrPrintf("Brisanje paketnog artikla %s - %s", rec.sifra, rec.naziv), gui::Icon::Question, false)) {
            return;
        }
        if (QDbDelPaketArt(&g_dbConnection, rec.sifra, g_registrySettings.Blagajna, rec.id, errmsg) == 0) {
            Message(errmsg);
        }
        selectedId_.clear();
        LoadPackages();
        LoadComponents();
        return;
    }
    const PackageComponentRec rec = componentRows_[index];
    if (!AskYesNo(StrPrintf("Brisanje sastava paketnog artikla %s - %s", rec.sifra, rec.naziv), gui::Icon::Question,
                  false)) {
        return;
    }
    if (QDbDelSastav(&g_dbConnection, rec.sifra, g_registrySettings.Blagajna, rec.id_paketni_art, errmsg) == 0) {
        Message(errmsg);
    }
    LoadComponents();
}

// The picker writes directly into the global register setting, which the reads and saves here use.
// The selected id belongs to the previous register, so it is cleared before the reload.
void CPackageArticleDlg::OnChooseRegister() {
    if (PickFirmRegister(g_registrySettings.Blagajna, sizeof g_registrySettings.Blagajna) != 0) {
        SetItemText(kRegister, g_registrySettings.Blagajna);
        selectedId_.clear();
        LoadPackages();
        LoadComponents();
    }
}

// ---- the package and component edit ------------------------------------------------------------

CPackageEditDlg::CPackageEditDlg(QWidget* parent) : gui::Dialog(kTemplateId, parent) {
    SetTitle("Edit");
    resize(520, 300);
    const struct {
        int id;
        const char* label;
    } texts[] = {{kId, "ID Paketa:"}, {kName, "Naziv:"}, {kCode, "Šifra:"}};
    // y runs down the form. The three text rows take it from 10 to 100, which puts the price at
    // 100, the quantity at 130, the article buttons at 170 and the edit buttons at 230.
    int y = 10;
    for (const auto& t : texts) {
        AddLabel(this, t.label, {10, y, 100, 24});
        CreateEdit(t.id, {110, y, t.id == kName ? 400 : 160, 24});
        // Id, name and code cannot be typed. Name and code come from a price-list article through
        // TakeArticle, the id from the opener.
        SetItemReadOnly(t.id, true);
        y += 30;
    }
    auto* price = new CNumericEdit(-15, 2);
    auto* quantity = new CNumericEdit(-5, 0);
    for (auto* edit : {price, quantity}) {
        edit->ModifyFlags(CNumericBehavior::NumAutoDecimalPoint, 0);
    }
    AddLabel(this, "Cijena:", {10, y, 100, 24});
    AttachControl(kPrice, price, {110, y, 160, 24});
    AddLabel(this, "Količina:", {10, y + 30, 100, 24});
    AttachControl(kQuantity, quantity, {110, y + 30, 160, 24});
    AddLabel(this, "Datum od:", {290, y, 80, 24});
    AddLabel(this, "Datum do:", {290, y + 30, 80, 24});
    for (int id : {kDateFrom, kDateTo}) {
        auto* date = new CDateEdit;
        date->SetSeparatorChar(u'.');
        date->SetDayFirst(true);
        AttachControl(id, date, {370, id == kDateFrom ? y : y + 30, 110, 24});
    }
    y += 70;
    CreateButton(kProductArticle, "Artikal proizvod", {10, y, 160, 40});
    CreateButton(kTradeArticle, "Artikal trgovina", {180, y, 160, 40});
    AddEditButtons(*this, y + 60);
    OnCommand(kProductArticle, [this] { OnProductArticle(); });
    OnCommand(kTradeArticle, [this] { OnTradeArticle(); });
}

// Fits the shared form to m_nKind: a package shows the dates, a component the price and quantity.
// The opener has to set m_nKind, m_nMode and the values before DoModal.
void CPackageEditDlg::OnInitDialog() {
    const bool package = m_nKind != 0;
    // The labels are found by the start of their captions, so a caption changed in the constructor
    // has to be changed here too, or it stays visible for both kinds.
    for (QLabel* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        const QString text = label->text();
        if (text.startsWith("Cijena") || text.startsWith("Koli")) {
            label->setVisible(!package);
        } else if (text.startsWith("Datum")) {
            label->setVisible(package);
        }
    }
    ShowItem(kPrice, !package);
    ShowItem(kQuantity, !package);
    ShowItem(kDateFrom, package);
    ShowItem(kDateTo, package);
    if (package) {
        // The year for the default dates comes from the server clock, so it is refreshed first. In
        // 2024 a blank pair becomes 01.01.2024 and 31.12.2024; dates already present are kept.
        RefreshServerDateTime();
        SetTitle(m_nMode == 1 ? "Unos novog paketnog artikla" : "Izmjena paketnog artikla");
        char year[8];
        std::snprintf(year, sizeof year, "%04d", static_cast<int>(g_serverDateTime.year));
        if (TrimmedText(m_szDateFrom).empty()) {
            StrCopyBounded(m_szDateFrom, std::string("01.01.") + year);
        }
        if (TrimmedText(m_szDateTo).empty()) {
            StrCopyBounded(m_szDateTo, std::string("31.12.") + year);
        }
        SetItemText(kDateFrom, m_szDateFrom);
        SetItemText(kDateTo, m_szDateTo);
    } else {
        SetTitle(m_nMode == 1 ? "Unos novog artikla sastava" : "Izmjena artikla sastava");
        // The zero price has a use: TakeArticle replaces a price of 0 with the article's selling
        // price.
        if (m_nMode == 1) {
            m_dPrice = 0;
            m_dQuantity = 1;
        }
    }
    ShowMembers();
    gui::Dialog::OnInitDialog();
}

// Dates are left out on purpose of this refresh: TakeArticle calls it after a pick, and writing
// the date members back would overwrite dates typed in the meantime.
void CPackageEditDlg::ShowMembers() {
    SetItemText(kId, m_szId);
    SetItemText(kName, m_szName);
    SetItemText(kCode, m_szCode);
    SetNumberField(*this, kPrice, m_dPrice);
    SetNumberField(*this, kQuantity, m_dQuantity);
}

// Takes a picked article into the form if it suits the kind being edited: a package needs a
// package article, a component must not be one. A refused or failed pick leaves the members and
// fields unchanged.
void CPackageEditDlg::TakeArticle(int32_t id) {
    ItemRec article{};
    char errmsg[kErrMsgSize] = "";
    if (QDbGeIzCjenId(&g_dbConnection, &article, id, errmsg) == 0) {
        Message(errmsg);
        return;
    }
    const bool isPackage = std::string(article.ima_normativ) == "DA";
    if (m_nKind != 0 && !isPackage) {
        Message("Error, nije paketni artikal !");
        return;
    }
    if (m_nKind == 0 && isPackage) {
        Message("Error, sastav ne može biti paketni artikal !");
        return;
    }
    // What was typed stays; only the article's fields change.
    m_dPrice = TypedNumber(ItemText(kPrice));
    // Both number fields must be read back before ShowMembers, which rewrites them from the
    // members. A typed price of 3.50 stays, while an empty or zero one takes the article's price,
    // say 4.20.
    m_dQuantity = TypedNumber(ItemText(kQuantity));
    if (m_dPrice == 0) {
        m_dPrice = article.prodajna;
    }
    StrCopyBounded(m_szName, article.roba);
    StrCopyBounded(m_szCode, article.sifra_robe);
    ShowMembers();
}

void CPackageEditDlg::OnProductArticle() {
    if (Program().CheckRights("VMOIEC", "IZMJENA PAKETNOG ARTIKLA") == 0) {
        return;
    }
    const int32_t id = PickPriceListRow<CProductPriceListDlg>(this);
    if (id < 1) {
        Message("Error get cijenik");
        return;
    }
    TakeArticle(id);
}

// The trade list also has to return a code. Without an id of at least 1 and a non-blank code the
// pick ends without a message and the form stays as it was.
void CPackageEditDlg::OnTradeArticle() {
    std::string code;
    const int32_t id = PickPriceListRow<CTradePriceListDlg>(this, &code);
    if (id >= 1 && !TrimmedText(code).empty()) {
        TakeArticle(id);
    }
}

// Checks the fields, copies them to the members and only then runs the save callback, which reads
// those members. The dialog closes with 1 after a good save and stays open after a failed one.
void CPackageEditDlg::OnOK() {
    const std::string name = TrimmedText(ItemText(kName));
    const std::string code = TrimmedText(ItemText(kCode));
    if (name.empty()) {
        Message("Nije odabrana roba - naziv ??");
        FocusItem(kName);
        return;
    }
    if (code.empty()) {
        Message("Nije odabrana roba - šifra ??");
        FocusItem(kCode);
        return;
    }
    StrCopyBounded(m_szName, name);
    StrCopyBounded(m_szCode, code);
    // Only the fields shown for this kind are read back; the hidden ones leave their members as
    // they were.
    if (m_nKind != 0) {
        const DatePair dates = SavedDates(ItemText(kDateFrom), ItemText(kDateTo), 2000);
        StrCopyBounded(m_szDateFrom, dates.from);
        StrCopyBounded(m_szDateTo, dates.to);
    } else {
        m_dPrice = TypedNumber(ItemText(kPrice));
        m_dQuantity = TypedNumber(ItemText(kQuantity));
    }
    // Without a callback the dialog simply closes with 1, and the entered values remain in the
    // members for the opener.
    if (save && !SaveOrStayOpen(*this, save)) {
        return;
    }
    EndDialog(1);
}
