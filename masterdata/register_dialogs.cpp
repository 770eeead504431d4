/*
 * Lets a user browse the registers, pick the working one, edit or add registers, and copy or
 * delete one register's master data set by set. The list dialog loads records into rows_, stores
 * their addresses in the list rows and opens the other dialogs modally. The edit dialog writes
 * into a record its caller supplies through m_pRec, which has to be set before DoModal. The copy
 * and delete dialogs share a base class whose kSets table links a check box, a result field and
 * the key handed to the database layer. Database calls report failure through a return code and an
 * errmsg buffer, which is shown to the user.
 */
#include "masterdata/register_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <cstdio>
#include <cstring>
#include <iterator>

#include "common/dates.h"
#include "common/db_config.h"
#include "common/db_core.h"
#include "common/launchers.h"
#include "common/month_log.h"
#include "common/operators.h"
#include "common/params.h"
#include "common/register_delete.h"
#include "common/register_list.h"
#include "common/registry_settings.h"
#include "common/report_request.h"
#include "common/text.h"
#include "db/cost_centres.h"
#include "db/register_copy.h"
#include "masterdata/list_flow.h"
#include "masterdata/register_picker.h"
#include "platform/gui/accelerators.h"
#include "platform/gui/list_control.h"
#include "platform/settings/settings_store.h"
#include "ui/date_entry_dialog.h"
#include "ui/dialog_look.h"
#include "ui/dialog_save.h"
#include "ui/flat_button.h"
#include "ui/icon_resources.h"
#include "ui/language.h"
#include "ui/program_services.h"
#include "ui/wait_cursor.h"

namespace {

// Red sits in the lowest byte: C2, D5 and FC are 194, 213 and 252. Swapping the bytes into the
// usual RRGGBB order would change the background of both dialogs that use it.
constexpr Colour kRegisterBack = 0xFCD5C2;  // RGB(194, 213, 252)
constexpr int kRegisterIcon = 320;

// A code made of the digit 0 alone ("0", "000").
bool OnlyZeros(const char* text) {
    // Trimming comes first, so " 00 " counts as zeros while "0A" does not. A blank code gives
    // false, which is why the callers test for blank separately.
    const std::string code = TrimmedText(text);
    return !code.empty() && code.find_first_not_of('0') == std::string::npos;
}

// "<prefix>szBlagIz=.., szPomIz=.., ... -> Operater: id name" with the operator of the session.
void LogLine(const char* format, const char* a, const char* b = nullptr) {
    // The number of %s in the format has to match the branch: four when b is null, six when it is
    // given. The empty strings fill the szPomIz and szPomU places, so a copy from 12 to 13 logs
    // "szBlagIz=12, szPomIz=, szBlagU=13, szPomU=" and then the operator.
    const std::string text = b == nullptr
                                 ? StrPrintf(format, a, "", g_currentOperator.id_radnika, g_currentOperator.ime)
                                 : StrPrintf(format, a, "", b, "", g_currentOperator.id_radnika, g_currentOperator.ime);
    MonthLog(text.c_str());
}

// One check box of the shared layout. The box id is what ties it to a row of kSets; a box without
// such a row can be ticked by "Svi" but takes no part in a copy or deletion.
struct BoxDef {
    const char* caption;
    int id;
    // True for exactly the boxes that also appear in kSets. A visible box with false here is shown
    // greyed out.
    bool working;
    // A hidden box is still created, so its id stays valid for SetCheck, but it takes up no line
    // in the layout.
    bool hidden;
};
// The twenty-four boxes in the order of the dialog's members.
const BoxDef kBoxes[] = {
    {"Cjenici", 1223, true, false},
    {"Konfiguracije", 1986, true, false},
    {"Default NP prema VD-u", 1996, true, false},
    {"Default VD", 1467, true, false},
    {"Dozvoljeni NP po VD-u", 1988, true, false},
    {"Klijenti partneri", 1989, false, false},
    {"Klijenti tipovi", 1590, false, false},
    {"Matrice elementi", 1991, true, false},
    {"Mjesta ispisa", 1992, false, false},
    {"Mjesta troška", 1993, false, true},
    {"Mjesta troška partnera", 1994, false, false},
    {"Normativi", 1997, false, false},
    {"Načini plaćanja", 1360, true, false},
    {"Operateri", 1073, true, false},
    {"Paketni artikli sastav", 2000, false, false},
    {"Paketni artikli", 1999, false, false},
    {"Partneri", 2001, true, false},
    {"Razlozi storna", 2003, true, false},
    {"Razlozi storna grupr", 2002, true, false},
    {"Slobodni popusti", 2004, true, false},
    {"Kalkulativni uvjeti na nivou stavke", 2005, true, false},
    {"Kalkulativni uvjeti na nivou zaglavlja", 2006, true, false},
    {"Vrste dokumenta", 1358, true, false},
    {"Uređaji", 2009, false, false},
};

}  // namespace

// The row order is the order in which sets are copied and deleted, and it differs from the screen
// order in kBoxes. CRegisterDeleteDlg::OnOK uses the same index for its log lines and tests the
// count against 15, so a row added, removed or moved here needs the same change there.
const CRegisterSetsDlg::SetControls CRegisterSetsDlg::kSets[15] = {
    {"Cjenici", 1223, 1228, "cjenici"},
    {"Konfiguracije", 1986, 1987, "db_config"},
    {"Operateri", 1073, 1990, "operateri"},
    {"Partneri", 2001, 1995, "partneri"},
    {"Matrice elementi", 1991, 1998, "matrice_elem"},
    {"Načini plaćanja", 1360, 2007, "nacini_placanja"},
    {"Default NP prema VD-u", 1996, 2008, "nacini_placanja_osn"},
    {"Dozvoljeni NP po VD-u", 1988, 2011, "dozvoljeni_np_vd"},
    {"Slobodni popusti", 2004, 2012, "slobodni_popusti"},
    {"Kalkulativni uvjeti na nivou stavke", 2005, 2013, "st_uvjeti"},
    {"Kalkulativni uvjeti na nivou zaglavlja", 2006, 2014, "zag_uvjeti"},
    {"Default VD", 1467, 2015, "dflt_vd"},
    {"Vrste dokumenta", 1358, 2016, "vrste_dokumenta"},
    {"Razlozi storna grupr", 2002, 2017, "razlozi_storna_gr"},
    {"Razlozi storna", 2003, 2018, "razlozi_storna"},
};

// ---- the copy and delete dialogs ---------------------------------------------------------------

CRegisterSetsDlg::CRegisterSetsDlg(int templateId, const char* title, const char* registerLabel,
                                   const char* resultHeader, QWidget* parent)
    : gui::Dialog(templateId, parent) {
    SetTitle(title);
    AddLabel(this, registerLabel, {10, 10, 190, 22});
    CreateEdit(kRegister, {205, 10, 110, 24});
    SetItemReadOnly(kRegister, true);
    // Ten characters plus the terminator fill the 11-byte code buffers exactly.
    LimitText(kRegister, 10);
    CreateButton(kRegisterButton, "B", {320, 10, 30, 24});
    CreateEdit(kAuxRegister, {355, 10, 40, 24});
    LimitText(kAuxRegister, 2);
    EnableItem(kAuxRegister, false);
    QCheckBox* all = CreateCheckBox(kAll, "Svi", {10, 68, 240, 20});
    // The clicked signal comes from the user's action and not from SetCheck, so code that sets
    // this box does not run OnAll.
    connect(all, &QCheckBox::clicked, this, [this] { OnAll(); });
    AddLabel(this, resultHeader, {270, 68, 100, 20});
    int y = 90;
    for (const BoxDef& box : kBoxes) {
        CreateCheckBox(box.id, box.caption, {10, y, 255, 19});
        EnableItem(box.id, box.working || box.hidden);
        ShowItem(box.id, !box.hidden);
        // A hidden box does not advance y, so the next one takes its place: "Mjesta troška" and
        // "Mjesta troška partnera" both get y = 90 + 9 * 19 = 261.
        if (!box.hidden) {
            y += 19;
        }
    }
    for (const SetControls& set : kSets) {
        // The result field takes its height on screen from its box, so the boxes must exist before
        // this loop. "Operateri" is third in kSets but has twelve visible boxes above it, which
        // puts both box and result at y = 90 + 12 * 19 = 318.
        const QRect boxRect = Item(set.box)->geometry();
        CreateStatic(set.result, "", {270, boxRect.y(), 100, 19});
    }
    CreateEdit(kMessages, {380, 68, 400, 440});
    SetItemReadOnly(kMessages, true);
    // The caption stays empty here because the derived constructors set it to "Kopiraj" or
    // "Obriši".
    CreateButton(gui::IDOK, "", {380, 520, 120, 34});
    CreateButton(gui::IDCANCEL, "Izlaz", {660, 520, 120, 34});
    OnCommand(kRegisterButton, [this] { PickRegister(kRegister, m_szBlagIz, sizeof m_szBlagIz); });
}

// Copies the state of "Svi" to the twenty-four boxes, greyed and hidden ones included. That does
// no harm to the work loops, which look up boxes through kSets. Unticking a single box afterwards
// leaves "Svi" as it was.
void CRegisterSetsDlg::OnAll() {
    const bool all = IsChecked(kAll);
    for (const BoxDef& box : kBoxes) {
        SetCheck(box.id, all);
    }
}

// Serves both the source and the target field: the caller names the edit and the buffer behind it.
// A picker that returns 0 empties both, so a register chosen earlier does not survive a cancelled
// pick. size must be the full buffer size, terminator included.
void CRegisterSetsDlg::PickRegister(int editId, char* code, std::size_t size) {
    CRegisterPickDlg picker;
    if (picker.DoModal() != 0) {
        StrCopyBounded(code, size, picker.registerCode);
    } else {
        code[0] = '\0';
    }
    SetItemText(editId, code);
}

// Empties the result fields before a new run, so that a set left unticked this time does not still
// show the outcome of the previous one.
void CRegisterSetsDlg::ClearResults() {
    for (const SetControls& set : kSets) {
        SetItemText(set.result, "");
    }
}

// messages_ mirrors the edit's text and is what AddMessage appends to. Writing to the edit
// directly would let the two drift apart, and the next append would drop that text.
void CRegisterSetsDlg::SetMessages(const std::string& text) {
    messages_ = text;
    SetItemText(kMessages, messages_);
}

// Joins with two spaces, and without them when the text is still empty. Error texts from the work
// loops already end in a line break, so the spaces then open the next line.
void CRegisterSetsDlg::AddMessage(const std::string& text) {
    SetMessages(messages_.empty() ? text : messages_ + "  " + text);
}

CRegisterCopyDlg::CRegisterCopyDlg(QWidget* parent)
    : CRegisterSetsDlg(kTemplateId, "Kopiranje matičnih podataka blagajni", "Blagajna iz koje kopiramo", "Read / Write",
                       parent) {
    // The second row at y = 38 fits in the gap the base class leaves between the source register
    // at 10 and the "Svi" box at 68.
    AddLabel(this, "Blagajna u koju kopiramo", {10, 38, 190, 22});
    CreateEdit(kTarget, {205, 38, 110, 24});
    SetItemReadOnly(kTarget, true);
    LimitText(kTarget, 10);
    CreateButton(kTargetButton, "B", {320, 38, 30, 24});
    CreateEdit(kTargetAux, {355, 38, 40, 24});
    LimitText(kTargetAux, 2);
    EnableItem(kTargetAux, false);
    SetItemText(gui::IDOK, "Kopiraj");
    OnCommand(kTargetButton, [this] { PickRegister(kTarget, m_szBlagU, sizeof m_szBlagU); });
}

// Validates both codes, then copies the ticked sets one after another. Each refusal replaces the
// message text and returns before anything is copied. The dialog is not closed at the end, so the
// results and errors stay readable and another copy can follow.
void CRegisterCopyDlg::OnOK() {
    StrCopyBounded(m_szBlagIz, ItemText(kRegister));
    StrCopyBounded(m_szBlagU, ItemText(kTarget));
    SetMessages("");
    if (IsBlankText(m_szBlagIz)) {
        SetMessages("Error blagajna iz !!");
        return;
    }
    if (IsBlankText(m_szBlagU)) {
        SetMessages("Error blagajna u koju kopiramo !!");
        return;
    }
    // Compared without surrounding blanks, so "12" and "12 " count as the same register and are
    // refused.
    if (TrimmedText(m_szBlagIz) == TrimmedText(m_szBlagU)) {
        SetMessages(StrPrintf("Error blagajne moraju bit različite (%s) !!", m_szBlagIz));
        return;
    }
    // Logged before the remaining checks, so an attempt refused because of the default register or
    // an all-zero code still leaves a trace in the log.
    LogLine("szBlagIz=%s, szPomIz=%s, szBlagU=%s, szPomU=%s -> Operater: %s %s", m_szBlagIz, m_szBlagU);
    // The default register may serve as a source but not as a target, which keeps its master data
    // from being overwritten by a copy.
    if (TrimmedText(m_szBlagU) == TrimmedText(g_registrySettings.BaseBlag)) {
        SetMessages(StrPrintf("Error blagajna u koju kopiramo ne može biti dflt(%s) !!", g_registrySettings.BaseBlag));
        return;
    }
    if (OnlyZeros(m_szBlagIz)) {
        SetMessages("Error blagajna IZ, samo nule nisu dozvoljene !!");
        return;
    }
    if (OnlyZeros(m_szBlagU)) {
        SetMessages("Error blagajna U, samo nule nisu dozvoljene !!");
        return;
    }
    ClearResults();
    WaitCursor wait;
    for (const SetControls& set : kSets) {
        if (!IsChecked(set.box)) {
            continue;
        }
        int read = 0;
        int written = 0;
        // Declared inside the loop so that the error of one set cannot reappear under the caption
        // of the next.
        char errmsg[kErrMsgSize] = "";
        // Each set is all or nothing: after a failure the target keeps its rows.
        if (QDbCopyRegisterSet(&g_dbConnection, set.key, m_szBlagIz, m_szBlagU, &read, &written, errmsg) == 1) {
            // Shows rows read and rows written, for example "120 / 118", matching the "Read /
            // Write" heading above the column.
            char result[40];
            std::snprintf(result, sizeof result, "%d / %d", read, written);
            SetItemText(set.result, result);
        } else {
            // A failed set does not stop the loop. The remaining ticked sets are still tried, and
            // the messages collect one entry per failure.
            SetItemText(set.result, "Error");
            AddMessage(std::string("Error ") + set.caption + ":\r\n" + errmsg + "\r\n");
        }
        QApplication::processEvents();  // the statics show the progress set by set
    }
}

CRegisterDeleteDlg::CRegisterDeleteDlg(QWidget* parent)
    : CRegisterSetsDlg(kTemplateId, "Brisanje podataka vezanih za broj blagajne ", "Blagajna iz koje brišemo", "Message",
                       parent) {
    SetItemText(gui::IDOK, "Obriši");
}

// Deletes the ticked sets of one register and, when all fifteen were ticked and succeeded, the
// register itself. Like the copy, it leaves the dialog open so that the outcome can be read.
void CRegisterDeleteDlg::OnOK() {
    // Indexed by the position in kSets, so line i has to describe set i. The four %s take the
    // register, an empty string, the operator's id and the name.
    static const char* const kLogLines[15] = {
        "Brisani cijenici: szBlagIz=%s, szPomIz=%s -> Operater: %s %s",
        "Brisane konfiguracije: szBlagIz=%s, szPomIz=%s -> Operater: %s %s",
        "Brisani opearateri: szBlagIz=%s, szPomIz=%s -> Operater: %s %s",
        "Brisani partneri: szBlagIz=%s, szPomIz=%s -> Operater: %s %s",
        "Brisane matrice_elem: szBlagIz=%s, szPomIz=%s -> Operater: %s %s",
        "Brisani načini plaćanja: szBlagIz=%s, szPomIz=%s -> Operater: %s %s",
        "Brisani dflt načini plaćanja prema VD-u: szBlagIz=%s, szPomIz=%s -> Operater: %s %s",
        "Brisani dozvoljeni načini plaćanja prema VD-u: szBlagIz=%s, szPomIz=%s -> Operater: %s %s",
        "Brisani slobodni popusti: szBlagIz=%s, szPomIz=%s -> Operater: %s %s",
        "Brisani kalkulativni uvjeti na nivou stavke: szBlagIz=%s, szPomIz=%s -> Operater: %s %s",
        "Brisani kalkulativni uvjeti na nivou zaglavlja: szBlagIz=%s, szPomIz=%s -> Operater: %s %s",
        "Brisani defauld VD: szBlagIz=%s, szPomIz=%s -> Operater: %s %s",
        "Brisane vrste dokumenta (VD-i): szBlagIz=%s, szPomIz=%s -> Operater: %s %s",
        "Brisane vrste razlozi_storna_gr: szBlagIz=%s, szPomIz=%s -> Operater: %s %s",
        "Brisane razlozi_storna: szBlagIz=%s, szPomIz=%s -> Operater: %s %s",
    };
    StrCopyBounded(m_szBlagIz, ItemText(kRegister));
    SetMessages("");
    // The default register is refused before the other checks, so none of its sets can be deleted
    // from here, not even a single ticked one.
    if (TrimmedText(m_szBlagIz) == TrimmedText(g_registrySettings.BaseBlag)) {
        SetMessages(StrPrintf("Error ne možete obrisati dflt(%s) blagajnu !!", g_registrySettings.BaseBlag));
        return;
    }
    if (IsBlankText(m_szBlagIz)) {
        SetMessages("Error blagajna iz koje brišemo!!");
        return;
    }
    if (OnlyZeros(m_szBlagIz)) {
        SetMessages("Error blagajna IZ, samo nule nisu dozvoljene !!");
        return;
    }
    ClearResults();
    WaitCursor wait;
    int checked = 0;
    int failed = 0;
    for (int i = 0; i < 15; ++i) {
        const SetControls& set = kSets[i];
        if (!IsChecked(set.box)) {
            continue;
        }
        // checked counts the sets attempted and failed those that went wrong. Both are needed
        // after the loop to decide whether the register's own row may go.
        ++checked;
        char errmsg[kErrMsgSize] = "";
        if (QDbDeleteTable(&g_dbConnection, set.key, m_szBlagIz, "", errmsg) == 1) {
            SetItemText(set.result, "OK");
            // Written after the deletion succeeded, one line per set. A set that fails is reported
            // on screen but gets no line in the log.
            LogLine(kLogLines[i], m_szBlagIz);
        } else {
            ++failed;
            SetItemText(set.result, "Error");
            AddMessage(std::string("Error ") + set.caption + ":\r\n" + errmsg + "\r\n");
        }
        QApplication::processEvents();
    }
    // A partial deletion ends here: with fourteen of the fifteen sets ticked, the data is gone but
    // the register stays in the list.
    if (checked < 15) {
        return;
    }
    // The register itself goes only when nothing of its data is left behind.
    if (failed > 0) {
        AddMessage("Blagajna nije obrisana iz komunikacija: brisanje podataka nije uspjelo.");
        return;
    }
    char errmsg[kErrMsgSize] = "";
    // A failure here is shown but does not stop the deletion of the register that follows. OnEdit
    // in the list dialog makes the same call after a register has moved to another firm.
    if (QDbChBlgAndRemFroMt(&g_dbConnection, m_szBlagIz, errmsg) == 0) {
        Message(errmsg);
    }
    // The register's own row goes last, after its data. Unlike the sets above, this step is logged
    // on failure as well as on success.
    if (QDbDeleteTable(&g_dbConnection, "komunikacije", m_szBlagIz, "", errmsg) == 1) {
        LogLine("Brisane iz komunikacija: szBlagIz=%s, szPomIz=%s -> Operater: %s %s", m_szBlagIz);
    } else {
        LogLine("Error brisane iz komunikacija: szBlagIz=%s, szPomIz=%s -> Operater: %s %s", m_szBlagIz);
        AddMessage(errmsg);
    }
}

// ---- the register edit (506) -------------------------------------------------------------------

CRegisterEditDlg::CRegisterEditDlg(QWidget* parent) : gui::Dialog(kTemplateId, parent) {
    SetTitle("Izmjena naziva blagajne");
    AddLabel(this, "Broj blagajne", {10, 10, 120, 22});
    CreateEdit(kNumber, {135, 10, 120, 24});
    LimitText(kNumber, 10);
    ItemAs<QLineEdit>(kNumber)->setAlignment(Qt::AlignCenter);
    CreateStatic(kPlanned, "", {265, 10, 200, 22});
    AddLabel(this, "Opis", {10, 40, 120, 22});
    CreateEdit(kDescription, {135, 40, 330, 24});
    LimitText(kDescription, 40);
    CreateCheckBox(kActive, "Aktivna", {135, 70, 100, 20});
    ShowItem(kActive, false);
    EnableItem(kActive, false);
    CreateButton(kFirmButton, "Firma (PS)", {10, 70, 120, 26});
    CreateEdit(kFirmCode, {135, 70, 80, 24});
    CreateEdit(kFirmName, {135, 98, 330, 24});
    CreateEdit(kFirmNote, {135, 126, 330, 24});
    // The firm fields are filled from the record or by OnFirm and cannot be typed in, which keeps
    // the code and its two descriptions belonging to the same firm.
    for (int id : {kFirmCode, kFirmName, kFirmNote}) {
        SetItemReadOnly(id, true);
    }
    CreateCheckBox(kWholesale, "MKD veleprodaje ne knjiži u knjigu popisa", {10, 158, 455, 20});
    CFlatButton* ok = AddDialogButton(*this, gui::IDOK, "OK", {10, 190, 120, 36}, 184, 185);
    CFlatButton* exit = AddDialogButton(*this, gui::IDCANCEL, "Izlaz", {345, 190, 120, 36}, 162, 178);
    CFlatButton* keyboard = AddDialogButton(*this, kKeyboard, "", {180, 190, 120, 36}, 201, 332);
    for (CFlatButton* b : {ok, exit, keyboard}) {
        b->SetColors(0x000000, 0xFFFF00, kLayoutIconLeft, 12);
        b->SetButtonFont("MS Sans Serif");
    }
    ApplyDialogColours(*this, kRegisterBack, 0x000000);
    OnCommand(kKeyboard, [] { StartOnScreenKeyboard(); });
    OnCommand(kFirmButton, [this] { OnFirm(); });
    auto* number = ItemAs<QLineEdit>(kNumber);
    // setText emits textChanged again, but by then the text is already upper case, so the nested
    // call stops at the comparison. The cursor is saved because setText moves it to the end, which
    // would disturb typing in the middle of a number.
    connect(number, &QLineEdit::textChanged, this, [number](const QString& text) {
        // Register numbers are kept in upper case.
        if (text != text.toUpper()) {
            const int pos = number->cursorPosition();
            number->setText(text.toUpper());
            number->setCursorPosition(pos);
        }
    });
    // Connected after the upper-casing handler, and Qt calls slots in the order of connection.
    // Typing "p1" therefore reaches OnNumberChanged as "P1".
    connect(number, &QLineEdit::textChanged, this, [this] { OnNumberChanged(); });
}

// Fills the fields from m_pRec, which must be set by now: unlike OnNumberChanged, this method does
// not test it for null.
void CRegisterEditDlg::OnInitDialog() {
    SetItemText(kDescription, m_pRec->opis_blagajne);
    SetItemText(kNumber, m_pRec->sifra_blagajne);
    SetItemText(kFirmCode, m_pRec->sifra_ps);
    SetItemText(kFirmName, m_pRec->opis_ps);
    SetItemText(kFirmNote, m_pRec->opis_ps2);
    SetCheck(kActive, true);
    SetCheck(kWholesale, m_pRec->prijenos_bezuvjetni[0] == '1');
    // For an existing register the number is locked, since the save identifies the register by it.
    // Mode 1 leaves it open for entry.
    if (m_nMode == 0) {
        EnableItem(kNumber, false);
    } else {
        SetTitle("Unos nove blagajne");
    }
    PlaceForTouch(*this, 390, 90);
    // Called explicitly because textChanged does not fire when the number set above equals the
    // text already there, as with the empty number of a new register.
    OnNumberChanged();
    gui::Dialog::OnInitDialog();
}

// Keeps the record's number in step with the edit while the user types, and shows the
// planned-production note when it begins with "P". The test for a capital letter relies on the
// upper-casing handler having run.
void CRegisterEditDlg::OnNumberChanged() {
    if (m_pRec == nullptr) {
        return;
    }
    StrCopyBounded(m_pRec->sifra_blagajne, ItemText(kNumber));
    SetItemText(kPlanned, m_pRec->sifra_blagajne[0] == 'P' ? "PLANIRANA PROIZVODNJA !!" : "");
}

// The choice comes back through g_registrySettings rather than as a result, so it is copied from
// there into the record and then to the screen. A return of 0 leaves both untouched.
void CRegisterEditDlg::OnFirm() {
    if (Program().SelectFirm() == 0) {
        return;
    }
    StrCopyBounded(m_pRec->sifra_ps, g_registrySettings.FirSifra);
    StrCopyBounded(m_pRec->opis_ps, g_registrySettings.FirVlasnik);
    StrCopyBounded(m_pRec->opis_ps2, g_registrySettings.FirVl2);
    SetItemText(kFirmCode, m_pRec->sifra_ps);
    SetItemText(kFirmName, m_pRec->opis_ps);
    SetItemText(kFirmNote, m_pRec->opis_ps2);
}

// Writes into the record before validating, so a refused or failed save leaves it changed. Callers
// therefore pass a record they can throw away: OnNew a fresh one, OnEdit a copy.
void CRegisterEditDlg::OnOK() {
    StrCopyBounded(m_pRec->opis_blagajne, ItemText(kDescription));
    // Goes through QString because its toUpper also handles letters outside ASCII, such as "č",
    // which a byte-by-byte conversion of UTF-8 text would not.
    StrCopyBounded(m_pRec->sifra_blagajne, QString::fromStdString(ItemText(kNumber)).toUpper().toStdString());
    StrCopyBounded(m_pRec->sifra_ps, ItemText(kFirmCode));
    if (IsBlankText(m_pRec->sifra_ps)) {
        Message("Potrebno je odabrati firmu (PS) !!");
        FocusItem(kDescription);
        return;
    }
    if (IsBlankText(m_pRec->opis_blagajne)) {
        Message("Blagajna mora imati opis !!");
        FocusItem(kDescription);
        return;
    }
    if (IsBlankText(m_pRec->sifra_blagajne)) {
        Message("Blagajna mora imati svoj broj !!");
        FocusItem(kNumber);
        return;
    }
    char errmsg[kErrMsgSize] = "";
    if (m_nMode == 1) {
        // A new number must not silently take over an existing register.
        RegisterCommRec existing{};
        // The marker tells whether the lookup filled the record. If "\x01" is still there
        // afterwards, the number is taken as free; if it was replaced, say by "12", the register
        // exists and the save is refused.
        StrCopyBounded(existing.sifra_blagajne, "\x01");
        if (QDbGetKomBlagajne(&g_dbConnection, &existing, m_pRec->sifra_blagajne, errmsg) == 0) {
            Message(errmsg);
            return;
        }
        if (existing.sifra_blagajne[0] != '\x01') {
            Message(StrPrintf("Blagajna %s već postoji !!", m_pRec->sifra_blagajne));
            FocusItem(kNumber);
            return;
        }
    }
    // The hidden "Aktivna" box is not consulted: a register saved here is stored as active, both
    // in the record and in the call below.
    m_pRec->aktivna = 1;
    StrCopyBounded(m_pRec->prijenos_bezuvjetni, IsChecked(kWholesale) ? "1" : "0");
    StrCopyBounded(m_pRec->opis_ps, ItemText(kFirmName));
    StrCopyBounded(m_pRec->opis_ps2, ItemText(kFirmNote));
    RefreshServerDateTime();
    // A false result keeps the dialog open with the entries in place, so the user can correct them
    // or try again.
    if (!SaveOrStayOpen(*this, [this](char* error) {
            return QDbSaveMkd(&g_dbConnection, m_pRec->sifra_blagajne, m_pRec->opis_blagajne,
                              m_pRec->sifra_ps, 1, m_pRec->prijenos_bezuvjetni, error);
        })) {
        return;
    }
    // The callers compare DoModal with 0, so this value tells them that the record was saved and
    // can be taken over.
    EndDialog(1);
}

// ---- the register list (505) -------------------------------------------------------------------

namespace {

using DateField = char (RegisterCommRec::*)[16];
// A column heading with a pointer to the record member it shows. The headings and the cells are
// both produced from this one table, so they cannot get out of step.
struct DateCol {
    const char* header;
    DateField field;
};
const DateCol kDateColumns[] = {
    {"Cjenici", &RegisterCommRec::artikli},
    {"Operateri", &RegisterCommRec::konobari},
    {"Partneri", &RegisterCommRec::partneri},
    {"Matrice elementi", &RegisterCommRec::brzi_izbornik},
    {"Načini plaćanja", &RegisterCommRec::nacin_placanja},
    {"NP Dflt ", &RegisterCommRec::osnovni_nac_pla},
    {"NP dozvoljeni", &RegisterCommRec::katalog_0},
    {"Popusti", &RegisterCommRec::table_cetiri},
    {"St_uvjeti", &RegisterCommRec::st_uvjeti},
    {"Zag_uvjeti", &RegisterCommRec::zag_uvjeti},
    {"VD Dflt", &RegisterCommRec::dflt_vd},
    {"VD", &RegisterCommRec::vrste_dokumenata},
    {"Mjesta troška", &RegisterCommRec::mjesta_troska},
    {"Konfiguracije", &RegisterCommRec::table_pet},
    {"Topli obrok artikli", &RegisterCommRec::partneri_tob},
    {"Klienti", &RegisterCommRec::klijenti_par},
    {"MT Partnera", &RegisterCommRec::mt_partnera},
    {"Klijenti tipovi", &RegisterCommRec::katalog_1},
    {"Paketni artikli", &RegisterCommRec::stolovi},
    {"Pak. art. sastav", &RegisterCommRec::rajoni_stolovi},
    {"Razlozi storna", &RegisterCommRec::razlozi_storna},
    {"Grupe storna", &RegisterCommRec::razlozi_storna_gr},
    {"Normativi", &RegisterCommRec::table_jedan},
    {"Normativi ID", &RegisterCommRec::table_dva},
    {"Komponente", &RegisterCommRec::table_tri},
    {"Grupiranje", &RegisterCommRec::grupe},
    {"..", &RegisterCommRec::podataka},
};
// These columns follow six fixed ones, so 27 entries occupy columns 6 to 32. The check stops the
// build if a row is added or lost by accident.
static_assert(std::size(kDateColumns) == 27);

}  // namespace

CRegisterListDlg::CRegisterListDlg(QWidget* parent) : gui::Dialog(kTemplateId, parent) {
    SetTitle("Ažuriranje MKD ili brojeva blagajni");
    AddLabel(this, "Blagajna", {10, 10, 80, 22});
    CreateEdit(kWorkingRegister, {95, 10, 100, 24});
    SetItemReadOnly(kWorkingRegister, true);
    CreateComboBox(kCostCentreUpdate, {400, 10, 380, 24});
    // The order matters to OnCostCentreUpdate: index 0 is the empty entry that does nothing, and
    // indexes 1 and 2 become the request's parameter.
    AddComboString(kCostCentreUpdate, "");
    AddComboString(kCostCentreUpdate, "MT - Cjenici, prema MKD-u i prodajnoj grupi ");
    AddComboString(kCostCentreUpdate, "MT - Prodano, prema MKD-u i prodajnoj grupi ");
    list_ = CreateListControl(kList, {10, 40, 770, 440});
    CFlatButton* ok = AddDialogButton(*this, gui::IDOK, "Odabir", {10, 490, 120, 40}, 184, 185);
    CFlatButton* fresh = AddDialogButton(*this, kNew, "Nova", {140, 490, 120, 40}, 182, 183);
    CFlatButton* edit = AddDialogButton(*this, kEdit, "Izmjena", {270, 490, 120, 40}, 179, 181);
    CreateButton(kCopy, "Kopiranje", {400, 490, 120, 40});
    CreateButton(kDelete, "Brisanje", {530, 490, 120, 40});
    CFlatButton* exit = AddDialogButton(*this, gui::IDCANCEL, "Izlaz", {660, 490, 120, 40}, 162, 178);
    for (CFlatButton* b : {ok, fresh, edit, exit}) {
        b->SetColors(0x000000, 0xFFFF00, kLayoutIconLeft, 12);
        b->SetButtonFont("MS Sans Serif");
    }
    ApplyDialogColours(*this, kRegisterBack, 0x000000);
    UseListKeys(*this, *list_, [this] { OnOK(); }, [this] { OnCancel(); });
    OnCommand(gui::kAccF5, [this] { OnEdit(); });
    OnCommand(kNew, [this] { OnNew(); });
    OnCommand(kEdit, [this] { OnEdit(); });
    OnCommand(kCopy, [this] { OnCopy(); });
    OnCommand(kDelete, [this] { OnDelete(); });
    connect(list_, &gui::ListControl::RowDoubleClicked, this, [this](int) { OnOK(); });
    connect(list_, &QTreeWidget::itemClicked, this, [this] { OnListClick(); });
    auto* combo = ItemAs<QComboBox>(kCostCentreUpdate);
    // activated also fires when the user picks the entry that is already current, so the same
    // update can be requested twice in a row. currentIndexChanged would stay silent the second
    // time.
    connect(combo, QOverload<int>::of(&QComboBox::activated), this, [this](int) { OnCostCentreUpdate(); });
}

// Reads the registers again and rebuilds the rows. The columns are left alone, so this is for use
// after OnInitDialog has inserted them. On failure the list stays empty and 0 is returned once the
// message has been shown.
int CRegisterListDlg::Reload() {
    ListClear(rows_.get());
    list_->DeleteAllItems();
    char errmsg[kErrMsgSize] = "";
    if (QDbGetBlagKomu(&g_dbConnection, rows_.get(), 0, errmsg) == 0) {
        Message(errmsg);
        return 0;
    }
    FillList();
    return 1;
}

void CRegisterListDlg::OnInitDialog() {
    // The caller may name the register to select beforehand; otherwise the working register is
    // used.
    if (IsBlankText(m_szBlagajna)) {
        StrCopyBounded(m_szBlagajna, g_registrySettings.Blagajna);
    }
    RefreshServerDateTime();
    char errmsg[kErrMsgSize] = "";
    int ok = QDbGetBlagKomu(&g_dbConnection, rows_.get(), 0, errmsg);
    if (ok == 1 && ListFirst(rows_.get()) == nullptr) {
        // The working register is the first one of an empty installation.
        ok = QDbRegistration(&g_dbConnection, g_registrySettings.Blagajna, g_registrySettings.Blagajna,
                             g_registrySettings.FirSifra, g_serverDateTime.dateText, g_serverDateTime.timeText,
                             g_currentOperator.id_radnika, errmsg);
        if (ok == 1) {
            // Read again after registering, so that the new row reaches rows_ in the same form as
            // a row that was already in the database.
            ok = QDbGetBlagKomu(&g_dbConnection, rows_.get(), 0, errmsg);
        }
    }
    if (ok == 0) {
        Message(errmsg);
        gui::Dialog::OnInitDialog();
        return;
    }
    list_->SetImageList({LoadIconResource(kRegisterIcon)}, RowIconSize(g_registrySettings.Height));
    const bool en = std::strcmp(qparams.LangDefault, "EN") == 0;
    list_->InsertColumn(0, ByLanguage("     MKD/CR", "     Blagajna", "     Blagajana"), 70);
    list_->InsertColumn(1, "LogIn", 40);
    list_->InsertColumn(2, ByLanguage("Description", "Opis", "Opis"), 200);
    list_->InsertColumn(3, ByLanguage("Code PS", "PS", "PS"), 40, en ? gui::ColumnAlign::Left : gui::ColumnAlign::Centre);
    list_->InsertColumn(4, ByLanguage("Descripption ", "Opis firme", "Opis firme"), 320);
    list_->InsertColumn(5, ByLanguage("Note", "Opomba", "Napomena"), 200);
    // Starts after the six fixed columns. ShowRow counts from the same number, so both change
    // together when a fixed column is added.
    int column = 6;
    for (const DateCol& c : kDateColumns) {
        list_->InsertColumn(column++, c.header, 100);
    }
    FillList();
    PlaceForTouch(*this, 390, 290);
    SetItemText(kWorkingRegister, g_registrySettings.Blagajna);
    gui::Dialog::OnInitDialog();
}

// Leaves out column 0, the register number, which FillList sets on insertion. OnEdit can refresh a
// row with this alone because the number is locked while an existing register is edited.
void CRegisterListDlg::ShowRow(int row, const RegisterCommRec& rec) {
    list_->SetItemText(row, 1, rec.logirano);
    list_->SetItemText(row, 2, rec.opis_blagajne);
    list_->SetItemText(row, 3, rec.sifra_ps);
    list_->SetItemText(row, 4, rec.opis_ps);
    list_->SetItemText(row, 5, rec.opis_ps2);
    int column = 6;
    for (const DateCol& c : kDateColumns) {
        list_->SetItemText(row, column++, DateIfYearFrom(rec.*c.field, 1971));
    }
}

void CRegisterListDlg::FillList() {
    list_->DeleteAllItems();
    int row = 0;
    // Row 0 is the fallback when m_szBlagajna matches nothing, for instance after that register
    // has been deleted.
    int selected = 0;
    for (auto* rec = ListFirstAs<RegisterCommRec>(rows_.get()); rec != nullptr; rec = ListNextAs(rec)) {
        list_->InsertItem(row, rec->sifra_blagajne, 0);
        ShowRow(row, *rec);
        // The row holds the address of a record owned by rows_, not a copy. Whatever refills rows_
        // must rebuild the list as well, as Reload does, or the rows would point to records that
        // are gone.
        list_->SetItemData(row, reinterpret_cast<std::intptr_t>(rec));
        if (TrimmedText(rec->sifra_blagajne) == TrimmedText(m_szBlagajna)) {
            selected = row;
        }
        ++row;
    }
    if (row > 0) {
        list_->SelectRow(selected);
        list_->EnsureVisible(selected);
    }
}

// Returns the record behind the selected row, still owned by rows_. It shows the "no row selected"
// message itself, so callers just return on null.
RegisterCommRec* CRegisterListDlg::SelectedRow() {
    const int row = list_->SelectedRow();
    auto* rec = row < 0 ? nullptr : reinterpret_cast<RegisterCommRec*>(list_->ItemData(row));
    if (rec == nullptr) {
        Message(gui::kNoRowSelected);
    }
    return rec;
}

void CRegisterListDlg::OnOK() {
    const RegisterCommRec* rec = SelectedRow();
    if (rec == nullptr) {
        return;
    }
    // When the register is unchanged, nothing is written. Otherwise the values in memory and the
    // stored "Blagajna" setting change together, so that the running program and its next start
    // agree.
    if (TrimmedText(rec->sifra_blagajne) != TrimmedText(g_registrySettings.Blagajna)) {
        StrCopyBounded(g_registrySettings.Blagajna, rec->sifra_blagajne);
        StrCopyBounded(qparams.LoadedRegister, rec->sifra_blagajne);
        ProgramSettings().SetString("Params", "Blagajna", rec->sifra_blagajne);
        char label[24] = "";
        // This value is configured per register, so it has to be read again for the new one. The
        // length of 23 leaves room for the terminator in the 24-byte label.
        ConfigGetString(rec->sifra_blagajne, "pkorisnik", "", "FiskOznPros", "", label, 23, nullptr);
        StrCopyBounded(qparams.FiskOznPros, label);
    }
    EndDialog(gui::IDOK);
}

void CRegisterListDlg::OnNew() {
    RegisterCommRec rec{};
    rec.aktivna = 1;
    CRegisterEditDlg edit;
    edit.m_nMode = 1;
    edit.m_pRec = &rec;
    if (edit.DoModal() == 0) {
        return;
    }
    // Set before Reload, whose FillList then selects the new register instead of the one selected
    // before.
    StrCopyBounded(m_szBlagajna, rec.sifra_blagajne);
    Reload();
}

void CRegisterListDlg::OnEdit() {
    RegisterCommRec* rec = SelectedRow();
    if (rec == nullptr) {
        return;
    }
    // Kept as a separate string because the record is overwritten after the edit, and the old firm
    // is needed for the comparison at the end.
    const std::string firm = TrimmedText(rec->sifra_ps);
    // The edit works on a copy: a cancelled edit leaves the row as it was.
    RegisterCommRec copy = *rec;
    CRegisterEditDlg edit;
    edit.m_nMode = 0;
    edit.m_pRec = &copy;
    if (edit.DoModal() == 0) {
        return;
    }
    *rec = copy;
    // The row is updated in place without reading the database again, so the selection and the
    // scroll position stay where they were.
    ShowRow(list_->SelectedRow(), *rec);
    // This follow-up runs when the register has moved to another firm. The edit itself is already
    // saved by then, so a failure is shown but undoes nothing.
    if (TrimmedText(rec->sifra_ps) != firm) {
        char errmsg[kErrMsgSize] = "";
        if (QDbChBlgAndRemFroMt(&g_dbConnection, rec->sifra_blagajne, errmsg) == 0) {
            Message(errmsg);
        }
    }
}

void CRegisterListDlg::OnCopy() {
    CRegisterCopyDlg copy;
    copy.DoModal();
}

void CRegisterListDlg::OnDelete() {
    if (SelectedRow() == nullptr) {
        return;
    }
    CRegisterDeleteDlg del;
    del.DoModal();
    // Reloads whatever the dialog returned. The deletion leaves the dialog open, so its result
    // does not tell whether anything was deleted.
    Reload();
}

// Remembers the clicked register in m_szBlagajna, so that a later Reload selects it again.
void CRegisterListDlg::OnListClick() {
    const RegisterCommRec* rec = SelectedRow();
    if (rec != nullptr) {
        StrCopyBounded(m_szBlagajna, rec->sifra_blagajne);
    }
}

// Turns the chosen combo entry into a report request for the selected register. Rights are checked
// first, then the entry, then the row; failing one of them leaves g_reportRequest as it was.
void CRegisterListDlg::OnCostCentreUpdate() {
    if (Program().CheckRights("VMOIEC", "IZMJENA MJESTA TROŠKA") != 1) {
        return;
    }
    const int index = ComboSel(kCostCentreUpdate);
    if (index <= 0) {
        return;
    }
    const RegisterCommRec* rec = SelectedRow();
    if (rec == nullptr) {
        return;
    }
    ReportRequest& r = g_reportRequest;
    // The request is a shared global, so it is cleared first; otherwise fields not set below would
    // carry over from an earlier report.
    std::memset(&r, 0, sizeof r);
    StrCopyBounded(r.programCode, "zuk");
    StrCopyBounded(r.reportCode, "4");
    StrCopyBounded(r.param[1], rec->sifra_blagajne);
    StrCopyBounded(r.param[2], rec->opis_blagajne);
    // Index 1, the "Cjenici" entry, sends "1", and index 2, the "Prodano" entry, sends "2". The
    // empty entry has already returned above.
    StrCopyBounded(r.param[3], index == 1 ? "1" : "2");
    StrCopyBounded(r.firmCode, rec->sifra_ps);
    StrCopyBounded(r.firmName, rec->opis_ps);
    std::string message;
    if (WriteReportRequest(&message) == 0 && !message.empty()) {
        Message(message, gui::Icon::Exclamation);
    }
}
