/*
 * Lists the calculation conditions of the working register and stores or deletes them through one
 * form, with a shared base dialog and two variants for document lines and document headers. The
 * base constructor builds the common controls from a Twin, and the derived constructor then fills
 * the rows left free. A clicked row goes through LoadRecord into the form; a save goes from OnOK,
 * which checks the common fields, into the variant's Store, and then the list is read again. Both
 * variants read and write for the register in g_registrySettings, which the register button can
 * change while the dialog is open.
 */
#include "masterdata/calc_condition_dialogs.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

#include <cstdio>

#include "common/db_connection.h"
#include "common/db_core.h"
#include "common/launchers.h"
#include "common/number.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "db/doc_types.h"
#include "db/key_matrices.h"
#include "db/partners.h"
#include "masterdata/doc_type_dialogs.h"
#include "masterdata/edit_look.h"
#include "masterdata/group_dialogs.h"
#include "masterdata/partner_dialogs.h"
#include "masterdata/price_list_dialogs.h"
#include "masterdata/register_picker.h"
#include "platform/gui/list_control.h"
#include "ui/date_entry_dialog.h"
#include "ui/edit_classes.h"
#include "ui/icon_resources.h"
#include "ui/language.h"
#include "ui/list_dialog_helpers.h"

namespace {

// The bytes stand blue first: 0xDA is 218, 0xF8 is 248 and 0xFC is 252, the reverse of the order
// in RGB().
constexpr Colour kListBack = 0xDAF8FC;  // RGB(252, 248, 218)
constexpr int kFormX = 20;

// Gives null when the control is not a CDateEdit. ApplyDateRange passes the two ids whose controls
// the base constructor made with NewDateField.
CDateEdit* DateField(const gui::Dialog& dialog, int id) { return dynamic_cast<CDateEdit*>(dialog.Item(id)); }

CDateEdit* NewDateField() {
    auto* edit = new CDateEdit;
    // Dots and day first match the way the header dialog writes its default dates, such as
    // 31.12.2100.
    edit->SetSeparatorChar(u'.');
    edit->SetDayFirst(true);
    return edit;
}

CTimeEdit* NewTimeField() {
    auto* edit = new CTimeEdit;
    edit->SetTwentyFourHour(true);
    edit->SetSecondsShown(true);
    return edit;
}

std::string Value2(double value) { return FormatFixed(value, 2, 9); }

}  // namespace

// ---- the shared twin ----------------------------------------------------------------------------

CConditionDlg::CConditionDlg(const Twin& twin, QWidget* parent) : gui::Dialog(twin.templateId, parent), twin_(twin) {
    // twin_ is a reference and not a copy, so the Twin has to outlive the dialog. Both variants
    // pass a function-local static, which lasts until the program ends.
    SetTitle(twin.title);
    RemoveCloseBox();
    resize(780, 560);
    CreateEdit(kRegister, {10, 10, 60, 24});
    SetItemReadOnly(kRegister, true);
    ItemAs<QLineEdit>(kRegister)->setAlignment(Qt::AlignCenter);
    CreateButton(kRegisterButton, "B", {75, 10, 30, 24});
    CreateEdit(kCaption, {110, 10, 660, 24});
    SetItemReadOnly(kCaption, true);
    // The height leaves a gap of 5 above the frame: with frameTop 270 the list is 225 high and
    // ends at 265.
    list_ = CreateListControl(twin.listId, {10, 40, 760, twin.frameTop - 45});

    // The frame first, so that the form's fields lie on top of it.
    status_ = new QGroupBox;
    // The height follows the number of form rows. For the line variant 7 rows give 235, so the
    // frame ends at 505, just above the buttons at 510.
    AttachControl(twin.statusBoxId, status_, {10, twin.frameTop, 760, 30 * twin.rows + 25});
    QFont bold = status_->font();
    bold.setBold(true);
    status_->setFont(bold);

    const struct {
        int button;
        const char* caption;
        int code;
        int opis;
    } pickers[] = {
        {kDocTypeButton, "Vrsta dokumenta", kDocType, kDocTypeOpis},
        {kPartnerButton, "Partner", kPartner, kPartnerName},
    };
    // The two pickers take rows 0 and 1 in both variants, so the rows of a derived form start at
    // 2. With frameTop 270, row 0 lies at 290 and row 1 at 320.
    int row = 0;
    for (const auto& p : pickers) {
        const int y = RowY(row++);
        CreateButton(p.button, p.caption, {kFormX, y, 120, 24});
        AttachControl(p.code, new CAlnumEdit, {kFormX + 125, y, 90, 24});
        CreateEdit(p.opis, {kFormX + 220, y, 300, 24});
        SetItemReadOnly(p.opis, true);
        Item(p.code)->setFont(bold);
    }
    AddLabel(this, "Kalk. element:", {kFormX, RowY(twin.elementRow), 120, 24});
    CreateComboBox(kElement, {kFormX + 125, RowY(twin.elementRow), 330, 24});
    // The items have to keep the order of twin.elements, because OnOK uses the combo index to find
    // the element in that array and ShowElement goes the opposite way.
    for (const char* item : twin.elements) {
        AddComboString(kElement, item);
    }
    // Starts with no element chosen, so OnOK refuses to save until the user picks one or clicks a
    // record.
    SetComboSel(kElement, -1);
    auto* value = new CNumericEdit(3, 2);
    value->ModifyFlags(CNumericBehavior::NumAutoDecimalPoint, 0);
    AddLabel(this, "Vrijednost:", {kFormX + 470, RowY(twin.elementRow), 90, 24});
    AttachControl(kValue, value, {kFormX + 560, RowY(twin.elementRow), 90, 24});
    AddLabel(this, "Od datuma:", {kFormX, RowY(twin.dateRow), 120, 24});
    AttachControl(kDateFrom, NewDateField(), {kFormX + 125, RowY(twin.dateRow), 100, 24});
    AddLabel(this, "Do datuma:", {kFormX + 250, RowY(twin.dateRow), 90, 24});
    AttachControl(kDateTo, NewDateField(), {kFormX + 340, RowY(twin.dateRow), 100, 24});

    struct ButtonDef {
        int id;
        const char* caption;
        int x;
        int width;
        int icon;
        int hover;
    };
    const ButtonDef buttons[] = {
        {gui::IDOK, "Spremi", 10, 110, 184, 185},
        {gui::IDCANCEL, "Izlaz", 130, 110, 162, 178},
        {kDelete, "", 250, 60, 199, 200},
        {kKeyboard, "", 320, 60, 201, 332},
    };
    for (const ButtonDef& b : buttons) {
        AddListButton(*this, b.id, b.caption, {b.x, 510, b.width, 40}, b.icon, b.hover);
    }

    OnCommand(kDelete, [this] { OnDelete(); });
    OnCommand(kRegisterButton, [this] { OnChooseRegister(); });
    OnCommand(kKeyboard, [] { StartOnScreenKeyboard(); });
    OnCommand(kDocTypeButton, [this] { OnChooseDocType(); });
    OnCommand(kPartnerButton, [this] { OnChoosePartner(); });
    // itemClicked comes from the mouse, not from a selection made in code. The first row that
    // Reload selects therefore does not overwrite what stands in the form.
    connect(list_, &QTreeWidget::itemClicked, this, [this] { OnRowClicked(); });
}

CConditionDlg::~CConditionDlg() {
    // Closes the keyboard that OnInitDialog opened; the kind is still 0 if the dialog was never
    // initialised.
    CloseDialogKeyboard(keyboardKind_);
}

void CConditionDlg::OnInitDialog() {
    // The server date has to be fresh before Reload, because the line variant compares the stored
    // dates with the server year while it reads.
    RefreshServerDateTime();
    Reload();
    SetItemText(gui::IDCANCEL, ByLanguage("Exit", "Izhod", "Izlaz"));
    SetItemText(kRegister, g_registrySettings.Blagajna);
    // The caption is taken over once, here, so the caller has to fill m_szCaption before the
    // dialog opens.
    SetItemText(kCaption, m_szCaption);
    gui::Dialog::OnInitDialog();
    keyboardKind_ = OpenDialogKeyboard();
}

void CConditionDlg::Reload() {
    char errmsg[kErrMsgSize] = "";
    // The rows go before the read, so a failed read leaves an empty list beside its message
    // instead of rows that no longer match the records.
    list_->DeleteAllItems();
    if (ReadRecords(errmsg) == 0) {
        Message(errmsg);
        return;
    }
    // Deleting the items keeps the columns, so they are added just once, after the first read that
    // succeeds. Without the test each reload would append another set.
    if (list_->ColumnCount() == 0) {
        InsertColumns();
    }
    for (int index = 0; index < RecordCount(); ++index) {
        const int row = list_->InsertItem(index, "", 0);
        ShowRecord(row, index);
        // The row carries its record number counted from 1: record 0 stores 1 and record 4 stores
        // 5, so a 0 names no record.
        list_->SetItemData(row, index + 1);
    }
    if (list_->ItemCount() > 0) {
        list_->SelectRow(0);
    }
}

void CConditionDlg::OnRowClicked() {
    const int index = SelectedRecordIndex(*list_, RecordCount());
    // Without a valid record behind the selection, the form and the frame's text stay unchanged.
    if (index < 0) {
        return;
    }
    LoadRecord(index);
    // The frame may still tell of the last save, which no longer describes what the form now
    // shows.
    SetStatus("");
}

// The caller chooses the register for the lookups: the line variant passes the working register,
// the header variant the one stored in the record. A failed lookup puts "Not found" beside the
// code and drops the error text, so browsing is not interrupted by messages.
void CConditionDlg::ShowCodes(const char* docType, const char* partner, const char* registerCode) {
    char errmsg[kErrMsgSize] = "";
    char opis[kVdDescriptionSize] = "";
    char name[81] = "";
    SetItemText(kDocType, docType);
    SetItemText(kPartner, partner);
    SetItemText(kDocTypeOpis, QDbGetVdDesc(&g_dbConnection, docType, registerCode, opis, errmsg) != 0 ? opis : "Not found");
    SetItemText(kPartnerName,
                QDbGetPartDesc(&g_dbConnection, partner, registerCode, name, errmsg) != 0 ? name : "Not found");
}

void CConditionDlg::ShowElement(const char* code, double value) {
    // The stored code is only the start of a combo text, so the entry is found by its prefix:
    // "5212" selects the second line element.
    SetComboSel(kElement, ComboIndexStartingWith(twin_.elements, code));
    SetNumberField(*this, kValue, value);
}

void CConditionDlg::SetStatus(const std::string& text) { status_->setTitle(QString::fromStdString(text)); }

std::string CConditionDlg::StatusCaption() const { return status_->title().toStdString(); }

void CConditionDlg::OnChooseDocType() {
    if (RunPicker<CDocTypeListDlg>(this, g_registrySettings.FirVlasnik) == 0) {
        return;
    }
    char errmsg[kErrMsgSize] = "";
    char opis[kVdDescriptionSize] = "";
    // The picker leaves its choice in SelVd. The code is shown even when its description cannot be
    // read, so a save can still use it.
    SetItemText(kDocType, g_registrySettings.SelVd);
    SetItemText(kDocTypeOpis, QDbGetVdDesc(&g_dbConnection, g_registrySettings.SelVd, g_registrySettings.Blagajna,
                                           opis, errmsg) != 0
                                  ? opis
                                  : "Not found");
}

void CConditionDlg::OnChoosePartner() {
    if (RunPicker<CPartnerListDlg>(this, g_registrySettings.FirVlasnik) == 0) {
        return;
    }
    char errmsg[kErrMsgSize] = "";
    char name[81] = "";
    // Here the choice arrives in the global SelectedPartner, not in g_registrySettings as with the
    // document type.
    SetItemText(kPartner, SelectedPartner.sifra_partnera);
    SetItemText(kPartnerName, QDbGetPartDesc(&g_dbConnection, SelectedPartner.sifra_partnera,
                                             g_registrySettings.Blagajna, name, errmsg) != 0
                                  ? name
                                  : "Not found");
}

void CConditionDlg::OnOK() {
    Form form;
    // The lowest start year differs between the variants: 2000 for line conditions and 1999 for
    // header conditions.
    form.dates = SavedDates(ItemText(kDateFrom), ItemText(kDateTo), twin_.minFromYear);
    form.value = TypedNumber(ItemText(kValue));
    const int element = ComboSel(kElement);
    // The checks run in the order element, document type, partner, and the first one that fails
    // ends the save with its message. Nothing has been written by then, and the form keeps its
    // input.
    if (element < 0 || element >= static_cast<int>(twin_.elements.size())) {
        Message("Nije odabrana šifra kalkulativnog elementa ?");
        return;
    }
    // Only the four-character code is stored: "5213  Popust po stavci u postotku" becomes "5213".
    form.element = std::string(twin_.elements[static_cast<std::size_t>(element)]).substr(0, 4);
    // Trimming comes before the test, so a code made of blanks counts as missing.
    form.docType = TrimmedText(ItemText(kDocType));
    if (form.docType.empty()) {
        Message("Nije odabrana vrsta dokumenta ?");
        return;
    }
    form.partner = TrimmedText(ItemText(kPartner));
    if (form.partner.empty()) {
        Message("Nije odabran partner ?");
        return;
    }
    char errmsg[kErrMsgSize] = "";
    std::string caption;
    // The caption is used only when the store succeeds. A failure clears the frame, so that the
    // text of an earlier save is not taken for this one.
    if (Store(form, caption, errmsg) == 0) {
        Message(errmsg);
        SetStatus("");
    } else {
        SetStatus(caption);
    }
    // Runs after success and failure alike, so the list shows what the database holds. The dialog
    // stays open for the next condition.
    Reload();
}

void CConditionDlg::OnDelete() {
    if (RecordCount() == 0) {
        Message("Empty");
        return;
    }
    // The list can hold records while no row is selected, so this case has its own message, apart
    // from the empty list above.
    const int index = SelectedRecordIndex(*list_, RecordCount());
    if (index < 0) {
        Message("Nije odabrana ni jedna stavka ??");
        return;
    }
    if (!AskYesNo(twin_.deleteQuestion, gui::Icon::Stop, false)) {
        return;
    }
    char errmsg[kErrMsgSize] = "";
    // A refused delete is told; the reloaded list still shows the row.
    if (DeleteRecord(index, errmsg) == 0) {
        Message(errmsg);
    }
    Reload();
}

void CConditionDlg::OnChooseRegister() {
    // The picker gets the global register code itself as its buffer. A choice made here therefore
    // changes the working register for other code that reads g_registrySettings, not just for this
    // dialog.
    if (PickFirmRegister(g_registrySettings.Blagajna, sizeof g_registrySettings.Blagajna) != 0) {
        Reload();
    }
    SetItemText(kRegister, g_registrySettings.Blagajna);
}

// ---- line conditions ----------------------------------------------------------------------------

const char* const CLineConditionDlg::kElements[6] = {
    "5211  Dotacija po stavci u iznosu",
    "5212  Dotacija po stavci u postotku",
    "5213  Popust po stavci u postotku",
    "5210  Cijena artikla",
    "5214  Oduzima cijenu za fiksan iznos",
    "6000  Izuzetak, zadržava cijenu iz cijenika",
};

namespace {
const CConditionDlg::Twin& LineTwin() {
    // Made on first use and kept until the program ends, as the twin_ reference needs. The last
    // four numbers are the layout: frame top 270, 7 rows, element in row 5, dates in row 6. Rows 0
    // and 1 are the shared pickers, and rows 2 to 4 take the article, the group and the times. A
    // new row means changing these numbers too.
    static const CConditionDlg::Twin twin{CLineConditionDlg::kTemplateId,
                                          "Klkulativni uvjeti na nivou stavke",
                                          CLineConditionDlg::kListId,
                                          CLineConditionDlg::kStatusBox,
                                          CLineConditionDlg::kElements,
                                          "Brisanje st uvjeta ? ",
                                          2000,
                                          270,
                                          7,
                                          5,
                                          6};
    return twin;
}
}  // namespace

CLineConditionDlg::CLineConditionDlg(QWidget* parent) : CConditionDlg(LineTwin(), parent) {
    CreateButton(kArticleButton, "Sifra robe", {kFormX, RowY(2), 120, 24});
    AttachControl(kArticle, new CAlnumEdit, {kFormX + 125, RowY(2), 90, 24});
    CreateEdit(kArticleName, {kFormX + 220, RowY(2), 300, 24});
    SetItemReadOnly(kArticleName, true);
    list_->setStyleSheet("QTreeWidget { background: rgb(252, 248, 218); color: rgb(50, 50, 50); }");
    // Takes the bold font that the base constructor gave the document type field, so this has to
    // run after the base is built.
    Item(kArticle)->setFont(Item(kDocType)->font());
    Item(kArticle)->setStyleSheet("color: rgb(150, 50, 50);");
    for (int id : {kDocType, kPartner}) {
        Item(id)->setStyleSheet("color: rgb(150, 50, 50); background: rgb(236, 233, 216);");
    }
    auto* production = new QRadioButton(QStringLiteral("Gastro/Proizvodnja"));
    AttachControl(kProduction, production, {kFormX + 560, RowY(0), 170, 24});
    AttachControl(kTrade, new QRadioButton(QStringLiteral("Trgovina")), {kFormX + 560, RowY(1), 170, 24});
    // One of the two buttons has to be on from the start, because the article and group pickers
    // choose their source by kTrade.
    production->setChecked(true);

    CreateButton(kGroupButton, "Šifra grupe", {kFormX, RowY(3), 120, 24});
    CreateEdit(kGroup, {kFormX + 125, RowY(3), 90, 24});
    SetItemReadOnly(kGroup, true);
    AddLabel(this, "Podgrupa:", {kFormX + 230, RowY(3), 80, 24});
    AttachControl(kSubgroup, new CAlnumEdit, {kFormX + 310, RowY(3), 90, 24});
    AddLabel(this, "Dan u tjednu:", {kFormX + 420, RowY(3), 90, 24});
    AttachControl(kWeekday, new CNumericEdit(-1, 0), {kFormX + 510, RowY(3), 40, 24});
    AddLabel(this, "Od vremena :", {kFormX, RowY(4), 120, 24});
    AttachControl(kTimeFrom, NewTimeField(), {kFormX + 125, RowY(4), 90, 24});
    AddLabel(this, "Do vremena :", {kFormX + 250, RowY(4), 90, 24});
    AttachControl(kTimeTo, NewTimeField(), {kFormX + 340, RowY(4), 90, 24});
    OnCommand(kArticleButton, [this] { OnChooseArticle(); });
    OnCommand(kGroupButton, [this] { OnChooseGroup(); });
}

int CLineConditionDlg::ReadRecords(char* errmsg) {
    const int read = records_.Read(
        [](ListAnchor* list, char* error) {
            return QDbGetUvjetiSt(&g_dbConnection, list, g_registrySettings.Blagajna, error);
        },
        errmsg);
    // The dates are blanked in the records held in memory, so the list and the form agree; the
    // database rows are not touched here.
    for (int index = 0; index < records_.Count(); ++index) {
        DropOutdatedDates(records_[index]);
    }
    return read;
}

void CLineConditionDlg::DropOutdatedDates(LineConditionRec& rec) const {
    const int year = g_serverDateTime.year;
    // With server year 2024, a start in 2023 is blanked and one in 2024 stays. Only the year
    // counts, so a start earlier in the current year is kept.
    if (rec.datum_aktiviranja[0] != '\0' && DateYear(rec.datum_aktiviranja) < year) {
        rec.datum_aktiviranja[0] = '\0';
    }
    if (rec.datum_deaktiviranja[0] != '\0') {
        const int to = DateYear(rec.datum_deaktiviranja);
        // With server year 2024, end years from 2000 to 2044 stay, while 1999 and 2045 are
        // blanked. An end that has passed since 2000 is therefore still shown.
        if (to > year + 20 || to < 2000) {
            rec.datum_deaktiviranja[0] = '\0';
        }
    }
}

void CLineConditionDlg::InsertColumns() {
    const ListColumn columns[] = {
        {"     VD", 60},      {"Šif. partnera", 60}, {"Šifra robe", 80},   {"Kalk.element", 50},
        {"Vrijednost k.e.", 80}, {"Grupa", 40},     {"Podgrupa", 40},     {"Dan u tjednu", 60},
        {"Od vremene", 60},   {"Do vremene", 60},    {"Od datuma", 90},    {"Do datuma", 90},
    };
    InsertListColumns(*list_, 214, 215, RowIconSize(g_registrySettings.Height), columns);
}

void CLineConditionDlg::ShowRecord(int row, int index) {
    const LineConditionRec& rec = records_[index];
    // The order has to follow InsertColumns, since text and column are matched by position alone.
    // A new column needs an entry in both places and a higher loop limit.
    const std::string texts[] = {
        rec.sif_vrste,  rec.sif_partnera,     rec.ident_sifra, rec.sif_kalk_elem,      Value2(rec.vrijednost_kalk_elem),
        rec.sif_gr,     rec.sif_pod,          rec.dan_u_tjednu, rec.od_vremena,        rec.do_vremena,
        rec.datum_aktiviranja, rec.datum_deaktiviranja,
    };
    for (int column = 0; column < 12; ++column) {
        list_->SetItemText(row, column, texts[column]);
    }
}

void CLineConditionDlg::LoadRecord(int index) {
    LineConditionRec& rec = records_[index];
    // ReadRecords has already done this. An emptied date is skipped, so a second pass does no
    // harm.
    DropOutdatedDates(rec);
    SetItemText(kDateFrom, rec.datum_aktiviranja);
    SetItemText(kDateTo, rec.datum_deaktiviranja);
    ShowElement(rec.sif_kalk_elem, rec.vrijednost_kalk_elem);
    ShowCodes(rec.sif_vrste, rec.sif_partnera, g_registrySettings.Blagajna);
    char errmsg[kErrMsgSize] = "";
    char name[kArticleNameSize] = "";
    SetItemText(kArticle, rec.ident_sifra);
    // A condition need not name an article. Without a code the lookup is skipped, and the empty
    // name clears the one left by the previous record.
    if (rec.ident_sifra[0] != '\0') {
        QDbGeRobaIzCjenSif(&g_dbConnection, rec.ident_sifra, name, errmsg);
    }
    SetItemText(kArticleName, name);
    SetItemText(kGroup, rec.sif_gr);
    SetItemText(kSubgroup, rec.sif_pod);
    SetItemText(kWeekday, rec.dan_u_tjednu);
    SetItemText(kTimeFrom, rec.od_vremena);
    SetItemText(kTimeTo, rec.do_vremena);
}

int CLineConditionDlg::Store(const Form& form, std::string& caption, char* errmsg) {
    // The id stays zero even when the form was filled from a clicked row. Whether the save adds or
    // updates is decided by the database call, not by the selected row.
    LineConditionRec rec{};
    StrCopyBounded(rec.datum_aktiviranja, form.dates.from);
    StrCopyBounded(rec.datum_deaktiviranja, form.dates.to);
    rec.vrijednost_kalk_elem = form.value;
    StrCopyBounded(rec.sif_kalk_elem, form.element);
    StrCopyBounded(rec.sif_vrste, form.docType);
    StrCopyBounded(rec.sif_partnera, form.partner);
    StrCopyBounded(rec.ident_sifra, TrimmedText(ItemText(kArticle)));
    StrCopyBounded(rec.sif_gr, TrimmedText(ItemText(kGroup)));
    StrCopyBounded(rec.sif_pod, TrimmedText(ItemText(kSubgroup)));
    StrCopyBounded(rec.dan_u_tjednu, TrimmedText(ItemText(kWeekday)));
    StrCopyBounded(rec.od_vremena, TrimmedText(ItemText(kTimeFrom)));
    StrCopyBounded(rec.do_vremena, TrimmedText(ItemText(kTimeTo)));
    StrCopyBounded(rec.sifra_blagajne, g_registrySettings.Blagajna);
    const int result = QDbAddUpdateStUvj(&g_dbConnection, &rec, errmsg);
    char text[512];
    // Both formats share one argument list, so their conversions have to stay in the same order.
    // The codes before the bracket are document type, partner and article; a value of 12.5 prints
    // as 12.50. A result of 0 also gets the "New" text, but OnOK does not show it.
    StrPrintfTo(text, sizeof text,
                  result == 2 ? " Update: %s/%s/%s (%s/%5.2f/%s/%s/%s/%s/%s/%s/%s) "
                              : " New: %s/%s/%s (%s/%5.2f/%s/%s/%s/%s/%s/%s/%s) ",
                  rec.sif_vrste, rec.sif_partnera, rec.ident_sifra, rec.sif_kalk_elem, rec.vrijednost_kalk_elem,
                  rec.sif_gr, rec.sif_pod, rec.dan_u_tjednu, rec.od_vremena, rec.do_vremena, rec.datum_aktiviranja,
                  rec.datum_deaktiviranja);
    caption = text;
    return result;
}

int CLineConditionDlg::DeleteRecord(int index, char* errmsg) {
    // The row is addressed by its id alone, so fields edited in the form have no effect on what is
    // deleted.
    return QDbDeleteSu(&g_dbConnection, records_[index].id, errmsg);
}

void CLineConditionDlg::OnChooseArticle() {
    // The radio buttons decide which price list opens. Both return a row id, and zero or less
    // leaves the article fields as they are.
    int32_t id = IsChecked(kTrade) ? PickPriceListRow<CTradePriceListDlg>(this)
                                   : PickPriceListRow<CProductPriceListDlg>(this);
    if (id <= 0) {
        return;
    }
    char code[kArticleCodeSize] = "";
    char name[kArticleNameSize] = "";
    char errmsg[kErrMsgSize] = "";
    // The price list hands back only the row id, so the code and the name are looked up from it
    // before either field is changed.
    if (QDbGeRobaIzCjenId(&g_dbConnection, id, code, name, errmsg) == 0) {
        StrCopyBounded(name, "Not found");
    }
    SetItemText(kArticle, code);
    SetItemText(kArticleName, name);
}

void CLineConditionDlg::OnChooseGroup() {
    CGroupListDlg picker(this);
    // The flags have to be set before DoModal, as the picker runs with them. The group field is
    // read-only, so its text comes from here or from a clicked record.
    picker.m_bPickMode = 1;
    picker.m_bTrade = IsChecked(kTrade) ? 1 : 0;
    picker.m_bAll = 0;
    StrCopyBounded(picker.m_szInfoLine, g_registrySettings.FirVlasnik);
    // A confirmed picker with a blank group code counts as no choice, and the group in the form
    // stays.
    if (picker.DoModal() != 0 && !TrimmedText(SelectedGroupCode).empty()) {
        SetItemText(kGroup, SelectedGroupCode);
    }
}

// ---- header conditions --------------------------------------------------------------------------

const char* const CHeaderConditionDlg::kElements[4] = {
    "5112   Dotacija po konzumaciji u iznosu ",
    "5113   Dotacija po konzumaciji u %",
    "5114   Popust po konzumaciji u iznos",
    "5115   Popust po konzumaciji u %",
};

namespace {
const CConditionDlg::Twin& HeaderTwin() {
    // The layout numbers are frame top 300, 5 rows, element in row 2 and dates in row 3. Row 4 is
    // left for the two range pickers that the constructor adds.
    static const CConditionDlg::Twin twin{CHeaderConditionDlg::kTemplateId,
                                          "Kalkulativni uvjeti na nivou zaglavlja",
                                          CHeaderConditionDlg::kListId,
                                          CHeaderConditionDlg::kStatusBox,
                                          CHeaderConditionDlg::kElements,
                                          "Brisanje zag uvjeta ? ",
                                          1999,
                                          300,
                                          5,
                                          2,
                                          3};
    return twin;
}
}  // namespace

CHeaderConditionDlg::CHeaderConditionDlg(QWidget* parent) : CConditionDlg(HeaderTwin(), parent) {
    SetBackgroundColour(kListBack);
    AddLabel(this, "Min. datum", {kFormX, RowY(4), 120, 24});
    CreateDatePicker(kMinDate, {kFormX + 125, RowY(4), 110, 24});
    AddLabel(this, "Max. datum", {kFormX + 250, RowY(4), 90, 24});
    CreateDatePicker(kMaxDate, {kFormX + 340, RowY(4), 110, 24});
    for (int id : {kMinDate, kMaxDate}) {
        ItemAs<QDateEdit>(id)->setDisplayFormat("dd.MM.yyyy");
        // The pickers start at 2000 and 2100, but the user can move either of them back as far as
        // 1900.
        ItemAs<QDateEdit>(id)->setMinimumDate(QDate(1900, 1, 1));
    }
    SetPickerDate(kMinDate, QDate(2000, 1, 1));
    SetPickerDate(kMaxDate, QDate(2100, 12, 31));
    for (int id : {kMinDate, kMaxDate}) {
        // Connected only after the starting dates are set, so setting them does not call
        // ApplyDateRange. The first call comes from OnInitDialog.
        connect(ItemAs<QDateEdit>(id), &QDateEdit::dateChanged, this, [this] { ApplyDateRange(); });
    }
    // Accelerator table 147: Enter does nothing here, Esc closes, Down and Up move the list.
    UseListKeys(*this, *list_, [] {}, [this] { OnCancel(); });
}

void CHeaderConditionDlg::OnInitDialog() {
    CConditionDlg::OnInitDialog();
    // The default dates equal the starting values of the two range pickers, so they lie exactly on
    // the limits applied below.
    SetItemText(kDateFrom, "01.01.2000");
    SetItemText(kDateTo, "31.12.2100");
    ApplyDateRange();
}

void CHeaderConditionDlg::ApplyDateRange() {
    // Both date fields get the same limits, read afresh from the pickers, so a change in either
    // picker reaches both fields.
    const QDate low = PickerDate(kMinDate);
    const QDate high = PickerDate(kMaxDate);
    for (int id : {kDateFrom, kDateTo}) {
        DateField(*this, id)->SetRange(DateTimeValue::Make(low.year(), low.month(), low.day()),
                                       DateTimeValue::Make(high.year(), high.month(), high.day()));
    }
}

int CHeaderConditionDlg::ReadRecords(char* errmsg) {
    // Unlike the line variant, the dates are kept as stored, however old or far off they are.
    return records_.Read(
        [](ListAnchor* list, char* error) {
            return QDbGetZagUv(&g_dbConnection, list, g_registrySettings.Blagajna, error);
        },
        errmsg);
}

void CHeaderConditionDlg::InsertColumns() {
    const ListColumn columns[] = {
        {"     VD", 100},
        {ByLanguage("Partner code", "Šif. partnera", "Šif. partnera"), 80},
        {"Kalk.element", 80},
        {ByLanguage("Value of k.e.", "Vrijednost k.e.", "Vrijednost k.e."), 80},
        {ByLanguage("From date", "Od datuma", "Od datuma"), 105},
        {ByLanguage("To date", "Do datuma", "Do datuma"), 105},
    };
    InsertListColumns(*list_, 214, 215, RowIconSize(g_registrySettings.Height), columns);
}

void CHeaderConditionDlg::ShowRecord(int row, int index) {
    const HeaderConditionRec& rec = records_[index];
    // The column numbers follow the order in InsertColumns; a change there has to be repeated
    // here.
    list_->SetItemText(row, 0, rec.sif_vrste);
    list_->SetItemText(row, 1, rec.sif_partnera);
    list_->SetItemText(row, 2, rec.sif_kalk_elem);
    list_->SetItemText(row, 3, Value2(rec.vrijednost_kalk_elem));
    list_->SetItemText(row, 4, rec.datum_aktiviranja);
    list_->SetItemText(row, 5, rec.datum_deaktiviranja);
}

void CHeaderConditionDlg::LoadRecord(int index) {
    const HeaderConditionRec& rec = records_[index];
    SetItemText(kDateFrom, rec.datum_aktiviranja);
    SetItemText(kDateTo, rec.datum_deaktiviranja);
    ShowElement(rec.sif_kalk_elem, rec.vrijednost_kalk_elem);
    // Descriptions are looked up with the record's own register code, which Store wrote along with
    // the condition.
    ShowCodes(rec.sif_vrste, rec.sif_partnera, rec.sifra_blagajne);
}

int CHeaderConditionDlg::Store(const Form& form, std::string& caption, char* errmsg) {
    // As with line conditions, the id stays zero and the result of the call tells an added record
    // from an updated one.
    HeaderConditionRec rec{};
    StrCopyBounded(rec.datum_aktiviranja, form.dates.from);
    StrCopyBounded(rec.datum_deaktiviranja, form.dates.to);
    rec.vrijednost_kalk_elem = form.value;
    StrCopyBounded(rec.sif_kalk_elem, form.element);
    StrCopyBounded(rec.sif_vrste, form.docType);
    StrCopyBounded(rec.sif_partnera, form.partner);
    StrCopyBounded(rec.sifra_blagajne, g_registrySettings.Blagajna);
    const int result = QDbAddUpdateZagUvj(&g_dbConnection, &rec, errmsg);
    char text[512];
    // Here the value is printed with %f, so 12.5 reads 12.500000 in the frame while the list shows
    // it with two decimals.
    StrPrintfTo(text, sizeof text, result == 2 ? " Update: %s/%s (%s/%f/%s/%s) " : " New: %s/%s (%s/%f/%s/%s) ",
                  rec.sif_vrste, rec.sif_partnera, rec.sif_kalk_elem, rec.vrijednost_kalk_elem,
                  rec.datum_aktiviranja, rec.datum_deaktiviranja);
    caption = text;
    return result;
}

int CHeaderConditionDlg::DeleteRecord(int index, char* errmsg) {
    // Uses the id from the last read. OnDelete reloads afterwards, so that indexes and ids match
    // again before the next delete.
    return QDbDeleteZu(&g_dbConnection, records_[index].id, errmsg);
}
