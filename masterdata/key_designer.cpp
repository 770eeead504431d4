/*
 * Edits the keys of a register's key matrices through a form and a clickable preview placed inside
 * a host dialog. fields_ is the working copy: FromControls fills it, NormaliseDesigner corrects it
 * and ToControls shows it again. Save turns it into a database record, and Refresh then rereads
 * the keys and repaints. MatrixLayout is shared state that holds the shown matrix and the
 * preview's geometry, so Init has to run before clicks can be resolved. The colour choice goes out
 * as a report request and comes back through a file.
 */
#include "masterdata/key_designer.h"

#include <QButtonGroup>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QThread>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

#include "common/db_connection.h"
#include "common/db_core.h"
#include "common/db_event_log.h"
#include "common/number.h"
#include "common/operators.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "masterdata/edit_look.h"
#include "platform/gui/dialog.h"
#include "ui/list_dialog_helpers.h"

namespace {

int Num(const std::string& text) { return LeadingInt(text.c_str()); }

std::string Str(int value) { return std::to_string(value); }

// The array size is deduced from the argument, so the check follows the font and size tables when
// they grow. An index of -1, meaning no selection, is rejected.
template <std::size_t N>
bool ValidIndex(int index, const char* const (&)[N]) {
    return index >= 0 && index < static_cast<int>(N);
}

}  // namespace

// Corrects the fields in place in both modes. Mode 0 does so silently; mode 1 also reports a
// correction as a refusal, so the caller can stop a save. The steps depend on their order: row and
// column are limited before the root branch derives the child id from them, and the content is
// settled before the code is checked.
DesignerCheck NormaliseDesigner(DesignerFields& f, int mode) {
    DesignerCheck check;
    const auto refuse = [&](const char* message, int focus) {
        // The first refusal is kept while later corrections still go through. An element with
        // column 12 and row 15 ends up at column 10 and row 11, but the message is the one about
        // the column.
        if (mode == 1 && check.valid) {
            check = {false, message, focus};
        }
    };
    // Colour parts are limited without a refusal, whatever the mode.
    for (std::string* colour : {&f.fontRed, &f.fontGreen, &f.fontBlue, &f.backRed, &f.backGreen, &f.backBlue}) {
        ClampDigitsText(*colour, 0, 255);
    }
    if (Num(f.column) > 10) {
        f.column = Str(10);
        refuse("Maximalno kolona 10 !!", CKeyDesigner::kColumn);
    } else if (Num(f.column) < 1) {
        f.column = Str(1);
        refuse("Minimalno kolona 1 !!", CKeyDesigner::kColumn);
    }
    // Root keys have two rows to live in, other keys eleven. The column limit of 10 above holds
    // for both.
    if (f.type == DesignerFields::kRoot && Num(f.row) > 2) {
        f.row = Str(2);
        refuse("Korjenska matrica maximalno redova 2 !!", CKeyDesigner::kRow);
    } else if (f.type != DesignerFields::kRoot && Num(f.row) > 11) {
        f.row = Str(11);
        refuse("Maximalno redova 11 !!", CKeyDesigner::kRow);
    } else if (Num(f.row) < 1) {
        f.row = Str(1);
        refuse("Minimalno redova 1 !!", CKeyDesigner::kRow);
    }
    // A root key sits in matrix 1 and gets its child id from its position: row 2, column 3 gives
    // 23. With rows 1 to 2 and columns 1 to 10 the ids run from 11 to 30 without a clash, which is
    // the range the next branch accepts for the matrix holding a key of type matrix.
    if (f.type == DesignerFields::kRoot) {
        f.matrixId = Str(1);
        f.content = DesignerFields::kNoContent;
        f.code.clear();
        f.childId = Str(Num(f.row) * 10 + Num(f.column));
        f.childReadOnly = true;
    } else if (f.type == DesignerFields::kMatrix) {
        f.childReadOnly = false;
        f.content = DesignerFields::kNoContent;
        f.code.clear();
        // Child ids from 40 upwards stay clear of the ids 11 to 30 that root keys hand out.
        if (Num(f.childId) < 40) {
            f.childId = "40";
            refuse("Za matrice ID podmatrice minimalno 40 !!", CKeyDesigner::kChildId);
        }
        if (Num(f.matrixId) < 11) {
            f.matrixId = "11";
            refuse("Za matrice ID minimalno 11 !!", CKeyDesigner::kMatrixId);
        } else if (Num(f.matrixId) > 30) {
            f.matrixId = "30";
            refuse("Za matrice ID maximalno 30 !!", CKeyDesigner::kMatrixId);
        }
    } else {
        // An element opens nothing, so its child id is emptied. Its matrix id has no upper limit
        // here, because elements may also sit in submatrices from 40 upwards.
        f.childReadOnly = true;
        f.childId.clear();
        if (Num(f.matrixId) < 11) {
            f.matrixId = "11";
            refuse("Za element ID minimalno 11 !!", CKeyDesigner::kMatrixId);
        }
    }
    // A code survives only with article content. Root and matrix keys have had their content reset
    // above, so a code typed for them is dropped here as well.
    if (f.content != DesignerFields::kArticle) {
        f.code.clear();
    } else if (f.code.empty()) {
        refuse("Unesi šifru !!", CKeyDesigner::kCode);
    }
    // Runs in both modes and is the one refusal mode 0 can give. An earlier refusal keeps its own
    // message.
    if (check.valid && (!ValidIndex(f.fontIndex, kDesignerFonts) || !ValidIndex(f.sizeIndex, kDesignerSizes))) {
        check = {false, "Error font !!", CKeyDesigner::kCode};
    }
    return check;
}

// Expects fields that NormaliseDesigner has passed. Root and matrix keys share element type 2 and
// are told apart by korjenska_matrica, "DA" or "NE"; LoadKeyFields makes the reverse translation.
MatrixElemRec KeyOfFields(const DesignerFields& f, const char* registerCode, const char* priceList) {
    MatrixElemRec key{};
    StrCopyBounded(key.sifra_blagajne, registerCode);
    StrCopyBounded(key.sifra_cjenika, priceList);
    StrCopyBounded(key.id_matrice, f.matrixId);
    StrCopyBounded(key.id_matrice_child, f.childId);
    StrCopyBounded(key.opis, f.name);
    StrCopyBounded(key.ident_sifra, f.code);
    if (f.type == DesignerFields::kMatrix) {
        key.tip_elementa = 2;
        StrCopyBounded(key.korjenska_matrica, "NE");
    } else if (f.type == DesignerFields::kRoot) {
        key.tip_elementa = 2;
        StrCopyBounded(key.korjenska_matrica, "DA");
    } else {
        key.tip_elementa = 1;
        StrCopyBounded(key.korjenska_matrica, "__");
    }
    // Text content overrides the type set above: a kitchen text is stored as type 4 with mj_ispisa
    // "2", a bar text as type 4 with mj_ispisa empty. Normalised root and matrix keys have no
    // content, so they do not get here.
    if (f.content == DesignerFields::kBarText || f.content == DesignerFields::kKitchenText) {
        key.tip_elementa = 4;
        StrCopyBounded(key.mj_ispisa, f.content == DesignerFields::kKitchenText ? "2" : "");
    }
    key.redak = Num(f.row);
    key.kolona = Num(f.column);
    key.bp_red = Num(f.backRed);
    key.bp_green = Num(f.backGreen);
    key.bp_blue = Num(f.backBlue);
    key.bf_red = Num(f.fontRed);
    key.bf_green = Num(f.fontGreen);
    key.bf_blue = Num(f.fontBlue);
    StrCopyBounded(key.stil_fonta, f.bold != 0 ? "FONT_BOLD" : "FONT_PLAIN");
    // Without a valid index the font stays the empty text that key{} gave it; the size below works
    // the same way.
    if (ValidIndex(f.fontIndex, kDesignerFonts)) {
        StrCopyBounded(key.font, kDesignerFonts[f.fontIndex]);
    }
    if (ValidIndex(f.sizeIndex, kDesignerSizes)) {
        StrCopyBounded(key.velicina_fonta, kDesignerSizes[f.sizeIndex]);
    }
    return key;
}

// rootArea is tested first because type 2 stands for root and matrix keys alike, and the record's
// own root mark is not consulted. Type 4 loads with no type chosen, and KeyOfFields turns that
// back into type 4 through the content. childReadOnly is left for the caller to set.
void LoadKeyFields(DesignerFields& f, const MatrixElemRec& key, bool rootArea) {
    if (rootArea) {
        f.type = DesignerFields::kRoot;
        f.content = DesignerFields::kNoContent;
    } else if (key.tip_elementa == 4) {
        f.type = DesignerFields::kNoType;
        f.content = key.mj_ispisa[0] == '2' ? DesignerFields::kKitchenText : DesignerFields::kBarText;
    } else if (key.tip_elementa == 2) {
        f.type = DesignerFields::kMatrix;
        f.content = DesignerFields::kNoContent;
    } else {
        f.type = DesignerFields::kElement;
        f.content = DesignerFields::kArticle;
    }
    f.name = key.opis;
    f.code = key.ident_sifra;
    f.fontRed = Str(key.bf_red);
    f.fontGreen = Str(key.bf_green);
    f.fontBlue = Str(key.bf_blue);
    f.backRed = Str(key.bp_red);
    f.backGreen = Str(key.bp_green);
    f.backBlue = Str(key.bp_blue);
    f.row = Str(key.redak);
    f.column = Str(key.kolona);
    f.matrixId = key.id_matrice;
    f.childId = key.id_matrice_child;
    f.bold = std::string(key.stil_fonta) == "FONT_BOLD" ? 1 : 0;
    f.sizeIndex = ComboIndexStartingWith(kDesignerSizes, key.velicina_fonta);
    f.fontIndex = ComboIndexStartingWith(kDesignerFonts, key.font);
}

// Returns 0 and leaves the fields alone unless the reply's printMode is "1". Colour values are
// taken as they come; the next NormaliseDesigner run limits them.
int ApplyColourReply(DesignerFields& f, const ReportRequest& reply) {
    if (std::string(reply.printMode) != "1") {
        return 0;
    }
    // The parameters hold blue, green, red in rising order, first for the font and then for the
    // background.
    f.fontRed = reply.param[6];    // line 17
    f.fontGreen = reply.param[5];  // line 16
    f.fontBlue = reply.param[4];   // line 15
    f.backRed = reply.param[9];    // line 20
    f.backGreen = reply.param[8];  // line 19
    f.backBlue = reply.param[7];   // line 18
    f.bold = Num(reply.param[3]);  // line 14
    const int size = Num(reply.param[2]);
    const int font = Num(reply.param[1]);
    // An index outside the table becomes -1, which NormaliseDesigner later refuses instead of
    // reading past the table.
    f.sizeIndex = ValidIndex(size, kDesignerSizes) ? size : -1;
    f.fontIndex = ValidIndex(font, kDesignerFonts) ? font : -1;
    return 1;
}

// The cell addressed by matrix, row, column, register and price list decides between insert and
// update, so saving onto an occupied cell overwrites its key. Returns 0 on failure, with the text
// in errmsg.
int SaveDesignerKey(MatrixElemRec& key, char* errmsg) {
    const int cell = QDbWhatMatric(&g_dbConnection, key.id_matrice, key.redak, key.kolona, key.sifra_blagajne,
                                   key.sifra_cjenika, errmsg);
    if (cell == kCellError) {
        return 0;
    }
    return cell == kCellFree ? QDbSaveElemMatrice(&g_dbConnection, &key, errmsg)
                             : QDbUpdatElMatrice(&g_dbConnection, &key, errmsg);
}

// ---- the panel ---------------------------------------------------------------------------------

class KeyPreviewArea : public QWidget {
public:
    explicit KeyPreviewArea(CKeyDesigner& designer) : designer_(designer) {}

protected:
    // Draws from the lists in memory and never queries the database, so whoever changes current_
    // or root_ must call update() afterwards.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        std::vector<MatrixKey> keys;
        for (const MatrixElemRec& rec : designer_.current_) {
            keys.push_back(MatrixKeyOf(rec));
        }
        designer_.painter_.DrawMatrix(painter, keys);
        if (MatrixLayout.rootShown != 0) {
            std::vector<MatrixKey> root;
            for (const MatrixElemRec& rec : designer_.root_) {
                root.push_back(MatrixKeyOf(rec));
            }
            designer_.painter_.DrawSecondMatrix(painter, root);
        }
    }
    void mousePressEvent(QMouseEvent* event) override {
        designer_.OnClick(event->position().toPoint().x(), event->position().toPoint().y());
    }

private:
    // Only a reference is kept, so the designer must live as long as this widget can be painted or
    // clicked.
    CKeyDesigner& designer_;
};

namespace {

QRadioButton* Radio(gui::Dialog& dialog, QButtonGroup* group, int id, const char* text, const QRect& rect) {
    auto* radio = new QRadioButton(QString::fromUtf8(text));
    dialog.AttachControl(id, radio, rect);
    // The control id doubles as the button id in the group; the click handler relies on this to
    // compute the field value.
    group->addButton(radio, id);
    return radio;
}

}  // namespace

// The question and log texts are printf formats kept as pointers, so they must outlive the panel.
// Delete shows which arguments they receive.
CKeyDesigner::CKeyDesigner(gui::Dialog& dialog, int x, const char* deleteQuestion, const char* deleteLog)
    : dialog_(dialog), deleteQuestion_(deleteQuestion), deleteLog_(deleteLog) {
    auto* types = new QButtonGroup(&dialog);
    auto* contents = new QButtonGroup(&dialog);
    // An exclusive group would not let its ticked button be cleared. With exclusivity off, a
    // second click clears the choice, and the handler below unticks the neighbours itself.
    types->setExclusive(false);
    contents->setExclusive(false);
    int y = 40;
    Radio(dialog, types, kElement, "Element", {x, y, 90, 22});
    Radio(dialog, types, kMatrix, "Matrica", {x + 95, y, 90, 22});
    Radio(dialog, types, kRoot, "Korjenska", {x + 190, y, 100, 22});
    y += 24;
    Radio(dialog, contents, kArticle, "Roba", {x, y, 90, 22});
    Radio(dialog, contents, kBarText, "Opis šank", {x + 95, y, 90, 22});
    Radio(dialog, contents, kKitchenText, "Opis kuhinja", {x + 190, y, 110, 22});
    y += 28;
    // y is captured by reference, so two calls without a step in between put their fields on the
    // same row.
    const auto edit = [&](int id, const char* label, int ex, int width, int limit) {
        AddLabel(&dialog, label, {ex, y, 60, 22});
        dialog.CreateEdit(id, {ex + 62, y, width, 22});
        dialog.LimitText(id, limit);
    };
    edit(kName, "Naziv:", x, 300, 25);
    y += 26;
    edit(kCode, "Šifra:", x, 110, 10);
    dialog.CreateCheckBox(kBold, "Bold", {x + 200, y, 70, 22});
    y += 26;
    edit(kMatrixId, "Id:", x, 50, 3);
    edit(kChildId, "Pod Id:", x + 120, 50, 3);
    y += 26;
    edit(kRow, "Red", x, 50, 3);
    edit(kColumn, "Kolona", x + 120, 50, 3);
    y += 26;
    dialog.CreateComboBox(kFont, {x, y, 120, 22});
    for (const char* font : kDesignerFonts) {
        dialog.AddComboString(kFont, font);
    }
    dialog.CreateComboBox(kSize, {x + 125, y, 60, 22});
    for (const char* size : kDesignerSizes) {
        dialog.AddComboString(kSize, size);
    }
    y += 26;
    AddLabel(&dialog, "Font RGB:", {x, y, 70, 22});
    int cx = x + 72;
    for (int id : {kFontRed, kFontGreen, kFontBlue}) {
        dialog.CreateEdit(id, {cx, y, 40, 22});
        cx += 44;
    }
    y += 26;
    AddLabel(&dialog, "Pozadina:", {x, y, 70, 22});
    cx = x + 72;
    for (int id : {kBackRed, kBackGreen, kBackBlue}) {
        dialog.CreateEdit(id, {cx, y, 40, 22});
        cx += 44;
    }
    y += 28;
    AddListButton(dialog, kSave, "Spremi", {x, y, 100, 30}, 184, 332);
    AddListButton(dialog, kDelete, "Briši tipku", {x + 105, y, 110, 30}, 199, 200);
    dialog.CreateButton(kColour, "Color", {x + 220, y, 70, 30});
    y += 36;
    preview_ = new KeyPreviewArea(*this);
    dialog.AttachControl(kPreview, preview_, {x, y, 370, 150});

    // value points into fields_, and first is the id of the group's first button, so the second
    // button gives 1 and a button just cleared gives -1.
    const auto group = [this](QButtonGroup* buttons, int* value, int first) {
        QObject::connect(buttons, &QButtonGroup::idClicked, &dialog_, [this, buttons, value, first](int id) {
            for (QAbstractButton* other : buttons->buttons()) {
                if (buttons->id(other) != id) {
                    other->setChecked(false);
                }
            }
            // Typed texts must be fetched before Normalise, which writes fields_ back over the
            // controls.
            FromControls();
            *value = buttons->button(id)->isChecked() ? id - first : -1;
            Normalise();
        });
    };
    group(types, &fields_.type, kElement);
    group(contents, &fields_.content, kArticle);
    for (int id : {kFontRed, kFontGreen, kFontBlue, kBackRed, kBackGreen, kBackBlue, kRow, kColumn, kChildId,
                   kMatrixId}) {
        if (auto* field = dialog.ItemAs<QLineEdit>(id)) {
            // textEdited fires for typing but not for setText, so the correction below does not
            // trigger itself. The limits while typing are wide, 999 for positions and ids; the
            // strict ones wait for NormaliseDesigner, since a half-typed id such as "4" on the way
            // to "40" must be allowed.
            QObject::connect(field, &QLineEdit::textEdited, &dialog_, [this, id] {
                std::string text = dialog_.ItemText(id);
                const int max = id == kRow || id == kColumn || id == kChildId || id == kMatrixId ? 999 : 255;
                if (id == kMatrixId && fields_.type == DesignerFields::kRoot) {
                    text = Str(1);
                } else {
                    ClampDigitsText(text, 0, max);
                }
                if (text != dialog_.ItemText(id)) {
                    dialog_.SetItemText(id, text);
                }
            });
        }
    }
}

// Type and content are not read: they live in fields_, where the radio button handler puts them.
void CKeyDesigner::FromControls() {
    DesignerFields& f = fields_;
    f.name = dialog_.ItemText(kName);
    f.code = dialog_.ItemText(kCode);
    f.matrixId = dialog_.ItemText(kMatrixId);
    f.childId = dialog_.ItemText(kChildId);
    f.bold = dialog_.IsChecked(kBold) ? 1 : 0;
    f.sizeIndex = dialog_.ComboSel(kSize);
    f.fontIndex = dialog_.ComboSel(kFont);
    f.fontRed = dialog_.ItemText(kFontRed);
    f.fontGreen = dialog_.ItemText(kFontGreen);
    f.fontBlue = dialog_.ItemText(kFontBlue);
    f.backRed = dialog_.ItemText(kBackRed);
    f.backGreen = dialog_.ItemText(kBackGreen);
    f.backBlue = dialog_.ItemText(kBackBlue);
    f.row = dialog_.ItemText(kRow);
    f.column = dialog_.ItemText(kColumn);
}

void CKeyDesigner::ToControls() {
    const DesignerFields& f = fields_;
    dialog_.SetItemText(kName, f.name);
    dialog_.SetItemText(kCode, f.code);
    dialog_.SetItemText(kMatrixId, f.matrixId);
    dialog_.SetItemText(kChildId, f.childId);
    dialog_.SetItemReadOnly(kChildId, f.childReadOnly);
    dialog_.SetCheck(kBold, f.bold != 0);
    dialog_.SetComboSel(kSize, f.sizeIndex);
    dialog_.SetComboSel(kFont, f.fontIndex);
    dialog_.SetItemText(kFontRed, f.fontRed);
    dialog_.SetItemText(kFontGreen, f.fontGreen);
    dialog_.SetItemText(kFontBlue, f.fontBlue);
    dialog_.SetItemText(kBackRed, f.backRed);
    dialog_.SetItemText(kBackGreen, f.backGreen);
    dialog_.SetItemText(kBackBlue, f.backBlue);
    dialog_.SetItemText(kRow, f.row);
    dialog_.SetItemText(kColumn, f.column);
    // Relies on the radio ids being consecutive and in the same order as the DesignerFields
    // values. A value outside the range leaves the whole group unticked.
    for (int id = kElement; id <= kRoot; ++id) {
        dialog_.SetCheck(id, f.type == id - kElement);
    }
    for (int id = kArticle; id <= kKitchenText; ++id) {
        dialog_.SetCheck(id, f.content == id - kArticle);
    }
}

// Used on radio clicks, with mode 0: values are corrected without comment, and a message appears
// only when the font or size selection is invalid.
void CKeyDesigner::Normalise() {
    const DesignerCheck check = NormaliseDesigner(fields_, 0);
    ToControls();
    if (!check.message.empty()) {
        dialog_.Message(check.message);
        dialog_.FocusItem(check.focus);
    }
}

int CKeyDesigner::ReadRoot(const char* priceList, char* errmsg) {
    OwnedList list;
    // The old list is replaced only after a successful read, so a failure leaves the preview with
    // the keys it had. Records are copied because the list is local to this call.
    const int ok = QDbGetZukKorjenske(&g_dbConnection, list.get(), g_registrySettings.Blagajna, priceList, errmsg);
    if (ok != 0) {
        root_.clear();
        for (auto* rec = ListFirstAs<MatrixElemRec>(list.get()); rec != nullptr; rec = ListNextAs(rec)) {
            root_.push_back(*rec);
        }
    }
    return ok;
}

int CKeyDesigner::ReadMatrix(const char* matrixId, const char* priceList, char* errmsg) {
    OwnedList list;
    const int ok = QDbGetZukElement(&g_dbConnection, list.get(), matrixId, g_registrySettings.Blagajna, priceList,
                                    errmsg);
    if (ok != 0) {
        current_.clear();
        for (auto* rec = ListFirstAs<MatrixElemRec>(list.get()); rec != nullptr; rec = ListNextAs(rec)) {
            current_.push_back(*rec);
        }
    }
    return ok;
}

// Returns 0 only when the root keys cannot be read. The host must have laid out the preview by
// then, as its geometry is copied into MatrixLayout.
int CKeyDesigner::Init(const char* priceList) {
    char errmsg[kErrMsgSize] = "";
    if (ReadRoot(priceList, errmsg) == 0) {
        dialog_.Message(errmsg);
        return 0;
    }
    if (TrimmedText(MatrixLayout.currentMatrixId).empty()) {
        // A register without keys starts on the first main matrix, so that its first key can be
        // made here (ending the dialog left no way to make one).
        QDbGetZukMatrice(&g_dbConnection, g_registrySettings.Blagajna, priceList, errmsg);
        // The lookup may have set the current matrix, hence the second test. "11" is the lowest id
        // NormaliseDesigner accepts outside the root, and the child id of the root key in row 1,
        // column 1.
        if (TrimmedText(MatrixLayout.currentMatrixId).empty()) {
            StrCopyBounded(MatrixLayout.currentMatrixId, "11");
        }
    }
    ReadMatrix(MatrixLayout.currentMatrixId, priceList, errmsg);
    const QRect frame = preview_->geometry();
    MatrixLayout.originX = frame.x();
    MatrixLayout.originY = frame.y();
    MatrixLayout.width = frame.width();
    MatrixLayout.totalHeight = frame.height();
    // The root strip takes two thirteenths, in whole pixels: for a height of 150 that is 2 * 11 =
    // 22, leaving 128 for the main matrix. Refresh uses the same formula, so both must change
    // together.
    MatrixLayout.mainHeight =
        MatrixLayout.rootShown != 0 ? frame.height() - 2 * (frame.height() / 13) : frame.height();
    fields_ = DesignerFields{};
    ToControls();
    return 1;
}

// The type now in the form decides how much is reread: a root key reloads the root strip as well,
// other types just the matrix on show.
void CKeyDesigner::Refresh(const char* priceList) {
    char errmsg[kErrMsgSize] = "";
    if (fields_.type == DesignerFields::kRoot) {
        MatrixLayout.rootRows = MatrixLayout.rootColumns = 1;
        MatrixLayout.rootCellWidth = MatrixLayout.rootCellHeight = 1;
        if (ReadRoot(priceList, errmsg) == 0) {
            dialog_.Message("Error get korjenske matrice !!");
        }
        for (const MatrixElemRec& key : root_) {
            // After a root change the view moves to the matrix of the first root key that has a
            // child id. Without such a key the current matrix stays.
            if (!TrimmedText(key.id_matrice_child).empty()) {
                StrCopyBounded(MatrixLayout.currentMatrixId, key.id_matrice_child);
                break;
            }
        }
        const int height = MatrixLayout.totalHeight;
        MatrixLayout.mainHeight = MatrixLayout.rootShown != 0 ? height - 2 * (height / 13) : height;
    }
    ReadMatrix(MatrixLayout.currentMatrixId, priceList, errmsg);
    preview_->update();
    // The callback is optional; the host may leave it unset.
    if (clearSearch) {
        clearSearch();
    }
}

// On a refusal the corrected values are already on screen and nothing is written. Column 12 shows
// as 10 with a message, and a second Save stores 10 if nothing else is refused.
void CKeyDesigner::Save(const char* priceList) {
    FromControls();
    const DesignerCheck check = NormaliseDesigner(fields_, 1);
    ToControls();
    if (!check.valid) {
        dialog_.Message(check.message);
        dialog_.FocusItem(check.focus);
        return;
    }
    // The key is built after normalising, so a root key's matrix and child ids are the derived
    // ones, not what was typed.
    MatrixElemRec key = KeyOfFields(fields_, g_registrySettings.Blagajna, priceList);
    char errmsg[kErrMsgSize] = "";
    if (SaveDesignerKey(key, errmsg) == 0) {
        dialog_.Message(errmsg);
    }
    Refresh(priceList);
}

// Works on the matrix id, row and column now in the form, which may differ from the key last
// clicked.
void CKeyDesigner::Delete(const char* priceList) {
    FromControls();
    const DesignerFields& f = fields_;
    // deleteQuestion_ and deleteLog_ must take four strings and two integers in this order: code,
    // name, matrix id, child id, row, column. Any other format makes the call undefined. Longer
    // results are cut at 511 characters.
    char question[512];
    std::snprintf(question, sizeof question, deleteQuestion_, f.code.c_str(), f.name.c_str(), f.matrixId.c_str(),
                  f.childId.c_str(), Num(f.row), Num(f.column));
    if (!dialog_.AskYesNo(question, gui::Icon::Question, false)) {
        if (clearSearch) {
            clearSearch();
        }
        return;
    }
    char line[512];
    std::snprintf(line, sizeof line, deleteLog_, f.code.c_str(), f.name.c_str(), f.matrixId.c_str(),
                  f.childId.c_str(), Num(f.row), Num(f.column));
    // Logged before the delete runs, so the line does not prove that the key is gone.
    Llog("Matrice_del:%s:%s (%s)", line, g_currentOperator.ime, g_currentOperator.id_radnika);
    char errmsg[kErrMsgSize] = "";
    QDbDelKocFromMatr(&g_dbConnection, f.matrixId.c_str(), Num(f.row), Num(f.column), g_registrySettings.Blagajna,
                      priceList, errmsg);
    Refresh(priceList);
}

void CKeyDesigner::OnClick(int x, int y) {
    if (!(0 < x && x < MatrixLayout.width && 1 <= y && y < MatrixLayout.totalHeight)) {
        return;
    }
    // With a main height of 128, y 127 still hits the main matrix and 128 the root strip. When the
    // strip is hidden, the main height equals the total and no click reaches it.
    const bool mainArea = y < MatrixLayout.mainHeight;
    std::vector<MatrixElemRec>& keys = mainArea ? current_ : root_;
    // shown is built in the order of keys, so the index returned by the hit test is valid for
    // both.
    std::vector<MatrixKey> shown;
    for (const MatrixElemRec& rec : keys) {
        shown.push_back(MatrixKeyOf(rec));
    }
    KeyHit hit;
    const int found = mainArea ? painter_.HitTest(shown, x, y, hit) : painter_.HitTestSecond(shown, x, y, hit);
    if (found == 0 || hit.index < 0 || hit.index >= static_cast<int>(keys.size())) {
        return;
    }
    const MatrixElemRec key = keys[static_cast<std::size_t>(hit.index)];
    // A matrix key opens its submatrix instead of just being selected. The price list comes from
    // the key itself, since a click brings none along.
    if (hit.elementType == 2) {
        char errmsg[kErrMsgSize] = "";
        OwnedList list;
        if (QDbGetZukElement(&g_dbConnection, list.get(), hit.childId.c_str(), g_registrySettings.Blagajna,
                             key.sifra_cjenika, errmsg) == 0) {
            dialog_.Message(errmsg);
        } else {
            current_.clear();
            for (auto* rec = ListFirstAs<MatrixElemRec>(list.get()); rec != nullptr; rec = ListNextAs(rec)) {
                current_.push_back(*rec);
            }
            StrCopyBounded(MatrixLayout.currentMatrixId, hit.childId);
            preview_->update();
            if (mainArea) {
                return;  // the matrix key has left the current list
            }
        }
    }
    // Reached for elements, texts and root keys, and for a matrix key whose submatrix could not be
    // read. Unsaved input in the form is replaced.
    LoadKeyFields(fields_, key, !mainArea);
    // Repeats the rule of NormaliseDesigner, because the loaded fields are shown as stored without
    // a normalising run.
    fields_.childReadOnly = fields_.type != DesignerFields::kMatrix;
    ToControls();
}

// Reads the controls first, so that position, colours and font already entered survive. The type
// is left alone: with a matrix or root type, the next normalising run drops the code again.
void CKeyDesigner::TakeArticle(const std::string& code, const std::string& name) {
    FromControls();
    fields_.code = code;
    fields_.name = name;
    fields_.content = DesignerFields::kArticle;
    ToControls();
}

// Sets the type alone; matrix id 1 and the derived child id follow with the next NormaliseDesigner
// run.
void CKeyDesigner::SetRootType() {
    fields_.type = DesignerFields::kRoot;
    ToControls();
}

// Sends the request and returns without waiting; the chosen colours arrive later through
// ReadColourReply. The global request is reset first, so nothing from an earlier one goes along.
void CKeyDesigner::RequestColours() {
    g_reportRequest = ReportRequest{};
    StrCopyBounded(g_reportRequest.programCode, "zuk");
    StrCopyBounded(g_reportRequest.reportCode, "2");
    std::string message;
    if (WriteReportRequest(&message) == 0 && !message.empty()) {
        dialog_.Message(message);
    }
}

void CKeyDesigner::ReadColourReply() {
    QThread::msleep(100);
    // The reply is read into a scratch connection: its lines 4 and 5 change nothing of ours.
    DbConnection scratch = g_dbConnection;
    ReportRequest reply{};
    std::string message;
    // No readable reply counts as no choice: the form stays as it is and no message appears.
    if (ReadReportFile("DATA", "zuk", ".DAT", reply, scratch, &message) == 0) {
        return;
    }
    // Fetches what was typed meanwhile, otherwise ToControls would put older texts back over it.
    FromControls();
    ApplyColourReply(fields_, reply);
    // The file goes even when ApplyColourReply rejected it, so that a later call does not read the
    // same reply again.
    std::remove(reply.filePath);
    ToControls();
}
