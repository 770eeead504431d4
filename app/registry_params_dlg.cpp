/*
 * Builds, fills, checks and saves a settings form driven by the table kFields. The constructor
 * makes the controls for each row, OnInitDialog fills them from the settings store, and OnOK reads
 * them back and writes only when its checks have passed. The control id links these stages, while
 * the setting name links kFields to kWriteOrder, so a new editable setting needs an entry in both.
 * OnOK writes to the store and leaves g_registrySettings alone, then ends the program.
 */
#include "app/registry_params_dlg.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSpinBox>

#include <cstdio>
#include <string>
#include <vector>

#include "app/brovan_app.h"
#include "common/db_admin.h"
#include "common/db_connection.h"
#include "common/db_event_log.h"
#include "common/launchers.h"
#include "common/list.h"
#include "common/number.h"
#include "common/params.h"
#include "common/registry_settings.h"
#include "common/settings_keys.h"
#include "common/text.h"
#include "platform/process/clock.h"
#include "platform/settings/settings_store.h"

namespace {

using Kind = CRegistryParamsDlg::Kind;
using ParamField = CRegistryParamsDlg::Field;

constexpr const char* P = kSettingsParams;
constexpr const char* B = kSettingsBool;

// Row order is the order from top to bottom within a column, and the last number picks the column
// from kColumnX. The first row, for example, makes edit 1017 in the left column, takes at most 2
// characters and is saved as PrinterI. The constructor tests for ids 1026, 1517, 1518, 1553, 1574,
// 1615 and 1914 to place extra controls, so renumbering one of them loses its extras. DefCjenik is
// missing from kWriteOrder and is therefore shown but never saved.
constexpr ParamField kFields[] = {
    {1017, "I", P, "PrinterI", Kind::Text, 2, false, 0},
    {1018, "II", P, "PrinterII", Kind::Text, 2, false, 0},
    {1019, "III", P, "PrinterIII", Kind::Text, 2, false, 0},
    {1020, "IV", P, "PrinterIV", Kind::Text, 2, false, 0},
    {1021, "V", P, "PrinterV", Kind::Text, 2, false, 0},
    {1016, "Lcd:", P, "Lcd", Kind::Text, 2, false, 0},
    {1766, "SR:", P, "sReader", Kind::Text, 2, false, 0},
    {1274, "Default Table :", P, "DefStol", Kind::Text, 2, false, 0},
    {1015, "Activ CR:", P, "Blagajna", Kind::Text, 10, false, 0},
    {1516, "Base CR->", P, "BaseBlag", Kind::Text, 10, false, 0},
    {1050, "Trace", P, "Trace", Kind::Check, 0, false, 0},
    {1044, "Login ", P, "Login", Kind::Check, 0, false, 0},
    {1023, "User :", P, "user", Kind::Text, 64, false, 0},
    {1024, "Password :", P, "password", Kind::Text, 64, true, 0},
    {1025, "Host (Alias):", P, "host", Kind::Text, 64, false, 0},
    {1026, "Instance :", P, "instance", Kind::Text, 64, false, 0},
    {1615, "Touch", P, "Touch", Kind::Check, 0, false, 1},
    {1680, "Touch form", P, "bTform", Kind::Check, 0, false, 1},
    {1596, "Order before bill", P, "bDefOrder", Kind::Check, 0, false, 1},
    {1598, "Not  ( PRN 1 )", P, "bNotSankOrder", Kind::Check, 0, false, 1},
    {1599, "Not  ( PRN 2 )", P, "bNotFoodOrder", Kind::Check, 0, false, 1},
    {1600, "Order drink Tip", P, "bOrderDrinkTip", Kind::Check, 0, false, 1},
    {1900, "Two ( PRN 1 )", B, "bTwoSank", Kind::Check, 0, false, 1},
    {1901, "Two ( PRN 2 )", B, "bTwoKuh", Kind::Check, 0, false, 1},
    {1597, "Force one copy", P, "bOneCopy", Kind::Check, 0, false, 1},
    {1484, "Cash.reg. order only", P, "bOrderOnly", Kind::Check, 0, false, 1},
    {1592, "Not use GOT", P, "bNotGot", Kind::Check, 0, false, 1},
    {1555, "Check  (-) value", P, "bCheckMinus", Kind::Check, 0, false, 1},
    {1606, "All operaters on F9", P, "bSviJedan", Kind::Check, 0, false, 1},
    {1922, "Summing up all order:", B, "bSummAll", Kind::Check, 0, false, 1},
    {1552, "Summing up unit:", P, "ForSumming", Kind::Text, 0, false, 1},
    {1822, "Hide Taskbar", B, "bHideTask", Kind::Check, 0, false, 1},
    {1823, "Delete History 4", P, "bAutoDelHistory", Kind::Check, 0, false, 1},
    {1553, "Default price list:", P, "DefCjenik", Kind::Shown, 2, false, 2},
    {1573, "Pref:", P, "BarPrefix", Kind::Text, 256, false, 2},
    {1574, "Sufi:", P, "BarSufix", Kind::Text, 62, false, 2},
    {1583, "Cut:", P, "BarCut", Kind::Int, 1, false, 2},
    {1582, "Start number:", P, "StartNumber", Kind::Int, 3, false, 2},
    {1593, "Beg:", P, "SifraBegin", Kind::Int, 0, false, 2},
    {1594, "Len:", P, "SifraLen", Kind::Int, 0, false, 2},
    {1510, "Payments:", P, "payment", Kind::Text, 60, false, 2},
    {1763, "Only one:", P, "OnlyNP", Kind::Text, 5, false, 2},
    {1914, "Direct BackUp:", P, "sBackUp", Kind::Text, 255, false, 2},
    {1517, "DSN:", P, "ZukDns", Kind::Text, 60, false, 3},
    {1344, "Server :", P, "ZukServer", Kind::Text, 64, false, 3},
    {1345, "Uid :", P, "ZukUid", Kind::Text, 64, false, 3},
    {1346, "Pwd :", P, "ZukPwd", Kind::Text, 64, true, 3},
    {1350, "Login time [sec]", P, "ZukLoginTime", Kind::Int, 0, false, 3},
    {1518, "DSN:", P, "SendDns", Kind::Text, 60, false, 3},
    {1347, "Server:", P, "SendServer", Kind::Text, 64, false, 3},
    {1348, "Uid :", P, "SendUid", Kind::Text, 64, false, 3},
    {1349, "Pwd :", P, "SendPwd", Kind::Text, 64, true, 3},
    {1351, "Login time [sec]", P, "SendLoginTime", Kind::Int, 0, false, 3},
};

// The order in which OK writes the values; the four without a field of the table are written
// from their own controls.
constexpr const char* kWriteOrder[] = {
    "BarPrefix", "BarSufix", "BarCut", "SifraBegin", "SifraLen", "SocketIp", "SocketPort", "Blagajna", "BaseBlag",
    "PrinterI", "PrinterII", "PrinterIII", "PrinterIV", "PrinterV", "Lcd", "sReader", "Login", "Trace", "Touch",
    "Height", "bTform", "bOneCopy", "bDefOrder", "bNotSankOrder", "bNotFoodOrder", "bOrderDrinkTip", "bTwoSank",
    "bTwoKuh", "bSummAll", "bSviJedan", "user", "password", "host", "instance", "DefStol", "ForSumming", "database",
    "payment", "OnlyNP", "ZukServer", "ZukUid", "ZukPwd", "ZukLoginTime", "SendServer", "SendUid", "SendPwd",
    "SendLoginTime", "bOrderOnly", "bNotGot", "bCheckMinus", "StartNumber", "bHideTask", "ZukDns", "SendDns", "sBackUp",
    "bAutoDelHistory",
};

constexpr int kDatabaseLabel = 1027;
constexpr int kHotelCode = 1477;
// A caption gets this base plus the id of its control, 1477 becoming 21477, so it can be addressed
// on its own. 20001 and 20002 are the two headings of the last column.
constexpr int kLabelBase = 20000;
// Four columns that fit the 800x600 screen with the window's caption.
constexpr int kColumnX[] = {6, 202, 398, 594};
// The columns start 196 apart, which leaves a gap of 4; the last one ends at 594 + 192 = 786.
constexpr int kColumnWidth = 192;
// With a gap of 2 after the label, 90 of the 192 remain for the edit.
constexpr int kLabelWidth = 100;
constexpr int kRowHeight = 22;
constexpr int kRowStep = 23;

// The pointer returned lies inside kFields, so subtracting kFields gives the row's index; OnOK
// relies on that to find the matching entry in numbers. An unknown name gives null.
const ParamField* FieldNamed(const char* name) {
    for (const ParamField& f : kFields) {
        if (std::string_view(f.name) == name) {
            return &f;
        }
    }
    return nullptr;
}

// Parses into 64 bits first, so 3000000000 is rejected instead of being cut to a wrong int. On
// failure *value keeps what the caller put there.
bool ParseInt(const std::string& text, int* value) {
    int64_t parsed = 0;
    if (!ParseInteger(text, &parsed) || parsed < INT32_MIN || parsed > INT32_MAX) {
        return false;
    }
    *value = static_cast<int>(parsed);
    return true;
}

}  // namespace

std::span<const CRegistryParamsDlg::Field> CRegistryParamsDlg::Fields() { return kFields; }

CRegistryParamsDlg::CRegistryParamsDlg() : gui::Dialog(kTemplateId) {
    SetTitle("Registry params !! - Don't change this params without permision !");
    // The next free y of each column. Every call of row takes one line and moves its column down
    // by 23 (10, 33, 56), whatever height was asked for.
    int y[4] = {10, 10, 10, 10};
    auto row = [&](int column, int height = kRowHeight) {
        const QRect rect(kColumnX[column], y[column], kColumnWidth, height);
        y[column] += kRowStep;
        return rect;
    };
    // Creates the caption as a side effect and returns the place for the control beside it: in
    // column 2 the caption starts at x 398 and the control at 500. Each call uses up a line, so
    // call it once per control.
    auto labelled = [&](int id, const char* label, int column) {
        const QRect rect = row(column);
        CreateStatic(kLabelBase + id, label, {rect.x(), rect.y() + 2, kLabelWidth, rect.height() - 4});
        return QRect(rect.x() + kLabelWidth + 2, rect.y(), kColumnWidth - kLabelWidth - 2, rect.height());
    };

    for (const ParamField& f : kFields) {
        // Both headings must take their line before the field below them takes its own.
        if (f.id == 1517) {
            CreateStatic(kLabelBase + 1, "Data base Receive for", row(3));
        }
        if (f.id == 1518) {
            CreateStatic(kLabelBase + 2, "Data base Send to", row(3));
        }
        if (f.kind == Kind::Check) {
            CreateCheckBox(f.id, f.label, row(f.column));
            // Both height boxes share one line, the second ending at 202 + 96 + 96 = 394 with the
            // column. At most one may be on, and both off stands for height 0.
            if (f.id == 1615) {
                CreateCheckBox(kHeightPlus, "Height+", {kColumnX[1], y[1], 90, kRowHeight});
                CreateCheckBox(kHeightPlusPlus, "Height++", {kColumnX[1] + 96, y[1], 96, kRowHeight});
                y[1] += kRowStep;
                // Each handler acts only when its own box has just been switched on, so clearing
                // the other box cannot bounce back.
                OnCommand(kHeightPlus, [this] {
                    if (IsChecked(kHeightPlus)) {
                        SetCheck(kHeightPlusPlus, false);
                    }
                });
                OnCommand(kHeightPlusPlus, [this] {
                    if (IsChecked(kHeightPlusPlus)) {
                        SetCheck(kHeightPlus, false);
                    }
                });
            }
            // A check box carries its own caption, so the label and edit below are skipped.
            continue;
        }
        QLineEdit* edit = CreateEdit(f.id, labelled(f.id, f.label, f.column));
        if (f.masked) {
            edit->setEchoMode(QLineEdit::Password);
        }
        // The working register cannot be typed here, but its kind stays Text, so OnOK still checks
        // that it is filled and writes it back.
        if (f.kind == Kind::Shown || f.id == 1015) {
            edit->setReadOnly(true);
        }
        if (f.id == 1026) {
            CreateEdit(kDatabaseLabel, labelled(kDatabaseLabel, "Database :", 0))->setReadOnly(true);
            CreateEdit(kYear, labelled(kYear, "Year :", 0));
            CreateComboBox(kYearCombo, labelled(kYearCombo, "Databases :", 0));
        }
        if (f.id == 1553) {
            CreateStatic(kComputerName, "", labelled(kComputerName, "Local computer name", 2));
        }
        if (f.id == 1914) {
            CreateButton(kBackupHelp, "?", {kColumnX[2] + kLabelWidth + 2, row(2).y(), 30, kRowHeight});
            CreateEdit(kSocketIp, labelled(kSocketIp, "TCP/IP :", 2));
            // The edit gives up 24 of its 90 for the arrows: it covers x 500 to 565, and the spin
            // starts at 589 - 21 = 568.
            const QRect port = labelled(kSocketPort, "Port :", 2);
            CreateEdit(kSocketPort, {port.x(), port.y(), port.width() - 24, port.height()})->setReadOnly(true);
            // Only the arrows of the spin show; the number stands in the port field.
            auto* spin = new QSpinBox;
            AttachControl(kPortSpin, spin, {port.right() - 21, port.y(), 22, port.height()});
            // The port field is read-only, so the arrows are the way to change the port, and OnOK
            // saves the text of the field, not the spin's value.
            connect(spin, &QSpinBox::valueChanged, this,
                    [this](int value) { SetItemText(kSocketPort, std::to_string(value)); });
        }
        if (f.id == 1574) {
            CreateButton(kPrefixHelp, "?", {kColumnX[2] + kLabelWidth + 2, row(2).y(), 30, kRowHeight});
        }
    }
    CreateCheckBox(1478, "Control bill to HIS", row(1));
    CreateCheckBox(1479, "Schema MELVO from network", row(1));
    CreateEdit(kHotelCode, labelled(kHotelCode, "Hotel code", 1));
    // These controls have no row in kFields, so loading and saving pass them by. The caption of
    // the hotel code is disabled along with its edit.
    for (int id : {1478, 1479, kHotelCode, kLabelBase + kHotelCode}) {
        EnableItem(id, false);
    }

    // The longest column sets the height of the button row. Column 1 has 21 lines, so y is 10 + 21
    // * 23 = 493 and the buttons stand at 501.
    const int bottom = std::max({y[0], y[1], y[2], y[3]}) + 8;
    CreateButton(kKeyboard, "Keyboard", {kColumnX[0], bottom, 110, 30});
    CreateButton(gui::IDOK, "OK", {kColumnX[2], bottom, 110, 30});
    CreateButton(gui::IDCANCEL, "Cancel", {kColumnX[3], bottom, 110, 30});

    OnCommand(kKeyboard, [] { StartMsOsk(); });
    OnCommand(kPrefixHelp, [this] {
        Message("EAN-8   POSIFLEX PP-7000 ( Pref: 27 64 10  32 32 32 32 32 32 32 32 32 32 32 32 29 104 105 29 107 68 7   "
                "Sufi:10)\n             EPSON TM-88         ( Pref: 27 64 10 27 97 49 29 104 105 29 107 68 7   Sufi: )");
    });
    OnCommand(kBackupHelp, [this] {
        Message("SAMPLE WITH: <M:> parameters (Befor use, install arhiver 7z with CWait)\n  PC IS DATABASE SERVER: <M:> is "
                "path, local or network\n  PC IS DATABASE CLIENT: <M:> is maped path to network disk M:\n              "
                "       from database server PC <c:\\1orbelan\\bkp>\n");
    });
}

void CRegistryParamsDlg::OnInitDialog() {
    gui::Dialog::OnInitDialog();
    SettingsStore& store = ProgramSettings();

    auto* combo = ItemAs<QComboBox>(kYearCombo);
    // With an open connection the year is chosen from the existing databases and the year edit is
    // locked; without one the list stays empty and the year is typed.
    if (g_dbConnection.connected != 0) {
        ListAnchor* names = ListCreate();
        char errmsg[1024] = "";
        if (QDbGetBaseNames(&g_dbConnection, names, errmsg) == 1) {
            for (auto* n = ListFirstAs<DatabaseNameRec>(names); n != nullptr; n = ListNextAs(n)) {
                // Only the last four characters, the year, are listed; a shorter name is shown
                // whole. OnOK parses the chosen entry as a number.
                const std::string name = TrimmedText(n->name);
                AddComboString(kYearCombo, name.size() >= 4 ? name.substr(name.size() - 4) : name);
            }
        }
        // The list belongs to this method and is released whether or not the names could be read.
        ListDestroy(&names);
        EnableItem(kYear, false);
    }
    // Qt selects the first entry added to an empty combo. Left that way, OnOK would take that year
    // as the user's choice.
    combo->setCurrentIndex(-1);

    // A value the file lacks shows what the program uses in its place, so that saving the dialog
    // unchanged changes nothing.
    for (const ParamField& f : kFields) {
        if (f.kind == Kind::Check) {
            SetCheck(f.id, SettingInt(store, f.section, f.name) != 0);
        } else if (f.kind == Kind::Int) {
            SetItemText(f.id, std::to_string(SettingInt(store, f.section, f.name)));
        } else {
            SetItemText(f.id, SettingText(store, f.section, f.name));
        }
        if (f.limit > 0) {
            LimitText(f.id, f.limit);
        }
    }
    // 2 shows as Height++, 0 as neither box, and any other value as Height+, which OnOK then saves
    // as 1.
    const int height = ListRowHeight(store);
    SetCheck(kHeightPlusPlus, height == 2);
    SetCheck(kHeightPlus, height != 2 && height != 0);
    SetItemText(kDatabaseLabel, kDatabasePrefix);
    LimitText(kDatabaseLabel, 10);

    // A database name is a prefix of 7 characters and a year of 4 digits, 11 in all, so substr(7,
    // 4) yields the year. The size test guards substr, which throws when the start lies beyond the
    // end.
    const std::string database = TrimmedText(SettingText(store, P, "database"));
    const std::string yearText = database.size() > 7 ? database.substr(7, 4) : std::string();
    const int found = combo->findText(QString::fromStdString(yearText), Qt::MatchStartsWith);
    // When no listed database matches the configured year, found is -1 and nothing stays selected.
    if (combo->count() > 0) {
        combo->setCurrentIndex(found);
    }
    int year = 0;
    // A name of another length, or one without a number in the year's place, falls back to the
    // current year.
    if (database.size() != 11 || !ParseInt(yearText, &year)) {
        year = LocalNow().year;
    }
    SetItemText(kYear, std::to_string(year));
    // With the PC's clock in 2006 the year can be typed even while connected. This must follow the
    // lock set above.
    if (LocalNow().year == 2006) {
        EnableItem(kYear, true);
    }

    SetItemText(kComputerName, qparams.ComputerName);
    auto* spin = ItemAs<QSpinBox>(kPortSpin);
    // Raising the minimum moves the new spin from 0 to 2000, and its signal writes 2000 into the
    // port field. The stored port must therefore be put into the field after this, as the last
    // line does.
    spin->setRange(2000, 4500);
    int port = 0;
    if (ParseInt(g_registrySettings.SocketPort, &port)) {
        // The spin clamps to its range, so a stored 5000 would become 4500. With signals blocked
        // the clamped number does not reach the port field.
        const QSignalBlocker quiet(spin);
        spin->setValue(port);
    }
    auto* ip = ItemAs<QLineEdit>(kSocketIp);
    // Checks the shape only: up to four groups of at most three digits. Unfinished input such as
    // 10.0 passes, and so does 999, since the groups have no upper bound.
    ip->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^(\\d{0,3})(\\.\\d{0,3}){0,3}$")), ip));
    SetItemText(kSocketIp, g_registrySettings.SocketIp);
    SetItemText(kSocketPort, g_registrySettings.SocketPort);
}

// Reads one number from a control; on failure it tells the user, puts the focus there and returns
// false, and the caller must stop. minimum and maximum count only when ranged is true.
bool CRegistryParamsDlg::TakeInt(int id, int minimum, int maximum, bool ranged, int* value) {
    if (!ParseInt(ItemText(id), value)) {
        Message("Please enter an integer.", gui::Icon::Exclamation);
        FocusItem(id);
        return false;
    }
    if (ranged && (*value < minimum || *value > maximum)) {
        char text[96];
        std::snprintf(text, sizeof text, "Please enter an integer between %d and %d.", minimum, maximum);
        Message(text, gui::Icon::Exclamation);
        FocusItem(id);
        return false;
    }
    return true;
}

void CRegistryParamsDlg::OnOK() {
    // The values as typed; numbers must be numbers, and the year and login times in their range.
    int year = 0;
    // The typed year must pass even if a database picked in the combo replaces it further down.
    if (!TakeInt(kYear, 2000, 2037, true, &year)) {
        return;
    }
    // Runs parallel to kFields: numbers[i] belongs to kFields[i], and rows of another kind stay 0.
    std::vector<int> numbers(std::size(kFields), 0);
    for (size_t i = 0; i < std::size(kFields); ++i) {
        const ParamField& f = kFields[i];
        // Only the two login times are held to 0 to 3600 here. StartNumber and BarCut are judged
        // in the checks below, and SifraBegin and SifraLen are corrected after them.
        const bool loginTime = f.id == 1350 || f.id == 1351;
        if (f.kind == Kind::Int && !TakeInt(f.id, 0, 3600, loginTime, &numbers[i])) {
            return;
        }
    }
    auto number = [&](const char* name) {
        return numbers[static_cast<size_t>(FieldNamed(name) - kFields)];
    };
    auto text = [&](int id) { return ItemText(id); };

    struct Check {
        bool failed;
        const char* message;
    };
    const int start = number("StartNumber");
    const int cut = number("BarCut");
    // The conditions are evaluated as the array is built, before any message appears. Combined
    // with the range in TakeInt, the typed year must lie in 2000 to 2035. A start number of 300
    // passes, while 350 fails because 350 % 100 is 50.
    const Check checks[] = {
        {year < 1999 || year > 2035, "The year not valid ???"},
        {text(1015).empty(), "Unknown the name of cash register ???"},
        {text(1017).empty(), "I - Printers name unknown ??"},
        {text(1018).empty(), "II - Printers name unknown ??"},
        {text(1019).empty(), "III - Printers name unknown ??"},
        {text(1020).empty(), "IV - Printers name unknown ??"},
        {text(1021).empty(), "V - Printers name unknown ??"},
        {text(1016).empty(), "Lcd name unknown ??"},
        {text(1766).empty(), "Serial reader (SR) unset by default ??"},
        {start < 100 || start > 900 || start % 100 != 0, "Start number can be: 100,200,300,400,500,600,700,800,900 ??"},
        {cut < 0 || cut > 6, "Cutter from 0 - 6"},
    };
    bool failed = false;
    // The loop does not stop at the first failure, so the user sees every problem in one go.
    for (const Check& c : checks) {
        if (c.failed) {
            Message(c.message);
            failed = true;
        }
    }

    // References into numbers, so the corrected values are the ones the write loop saves. A begin
    // outside 1 to 44 silently becomes 12 and a length outside 1 to 40 becomes 4; the edits keep
    // showing what was typed.
    int& begin = numbers[static_cast<size_t>(FieldNamed("SifraBegin") - kFields)];
    int& length = numbers[static_cast<size_t>(FieldNamed("SifraLen") - kFields)];
    if (begin < 1 || begin > 44) {
        begin = 12;
    }
    if (length < 1 || length > 40) {
        length = 4;
    }
    // A database picked in the list wins over the typed year; with no selection the typed year
    // stands.
    const int chosen = ComboSel(kYearCombo);
    int comboYear = 0;
    if (chosen >= 0 && ParseInt(ItemText(kYearCombo), &comboYear)) {
        year = comboYear;
    }
    // The last way out before writing: up to here the store is untouched, so a refused OK saves
    // nothing.
    if (failed) {
        return;
    }

    SettingsStore& store = ProgramSettings();
    for (const char* name : kWriteOrder) {
        const std::string_view n(name);
        if (n == "SocketIp") {
            store.SetString(P, name, text(kSocketIp));
        } else if (n == "SocketPort") {
            store.SetString(P, name, text(kSocketPort));
        } else if (n == "Height") {
            // The reverse of the loading in OnInitDialog; Height++ is tested first and gives 2.
            store.SetInt(P, name, IsChecked(kHeightPlusPlus) ? 2 : (IsChecked(kHeightPlus) ? 1 : 0));
        } else if (n == "database") {
            char database[16];
            // Joins the prefix and four digits, the same 11 character form that OnInitDialog takes
            // apart.
            std::snprintf(database, sizeof database, "%s%04d", kDatabasePrefix, year);
            store.SetString(P, name, database);
        } else {
            // A name added to kWriteOrder needs a row in kFields or its own branch above, because
            // f is used without a null test.
            const ParamField* f = FieldNamed(name);
            if (f->kind == Kind::Check) {
                store.SetInt(f->section, name, IsChecked(f->id) ? 1 : 0);
            } else if (f->kind == Kind::Int) {
                store.SetInt(f->section, name, numbers[static_cast<size_t>(f - kFields)]);
            } else {
                store.SetString(f->section, name, text(f->id));
            }
        }
    }
    Llog("Mijenjani parametri u CRegEdit");
    // Must come before TerminateApplication, which normally does not return.
    Message("YOU HAVE TO START PROGRAM AFTER EXIT !!!!");
    TerminateApplication(0);
    // Reached only when the end of the process is recorded instead: the dialog closes as it would.
    EndDialog(0);
}

// Nothing reaches the store before OK, so there is nothing to undo.
void CRegistryParamsDlg::OnCancel() { EndDialog(0); }
