/*
 * Draws the main screen and runs its commands, whether they come from a button or from the frame's
 * menu. A command needs a row in kCommands, which gives its rights and the steps around it, and a
 * run, which is either wired in by WireAreaDialog or built in here. RunCommand joins the two:
 * rights check, preparation, the run, then commit or captions. The form is laid out from the
 * kGroups and kButtons tables, and a button without a run is disabled in OnInitDialog. The working
 * register, the firm and the parameters are shared through globals, which the captions are read
 * from.
 */
#include "app/main_view.h"

#include <QApplication>
#include <QGroupBox>
#include <QPushButton>
#include <tuple>
#include <vector>

#include <cstdio>
#include <cstring>
#include <map>

#include "app/permission.h"
#include "db/business_units.h"
#include "common/db_core.h"
#include "common/launchers.h"
#include "common/db_connection.h"
#include "common/operators.h"
#include "common/params.h"
#include "common/registry_settings.h"
#include "common/report_request.h"
#include "common/text.h"
#include "ui/flat_button.h"
#include "ui/image_button.h"
#include "platform/paths/paths.h"
#include "platform/settings/settings_store.h"

namespace {

// What RunCommand does before the run. FirmRegister, ProductPrices and TradePrices select the
// working register, Import and Backup may stop the command, Wholesale needs its setting switched
// on, and DoubleLoginOff clears the double-login flag for the length of the command.
enum class Pre { None, FirmRegister, ProductPrices, TradePrices, Wholesale, Import, Backup, DoubleLoginOff };
// What follows the run: captions read again, a commit before that, or just the rate caption.
enum class After { None, Refresh, CommitRefresh, Rate };

// One row of the command table. Rights null: the command runs without the rights check.
struct CommandRow {
    // Control id of a button or command number of a menu item; RunCommand treats both alike.
    int id;
    const char* rights;
    // Text handed to CheckRights together with the rights; null in the rows that skip the check.
    const char* action;
    Pre pre;
    After after;
};

constexpr char kAll[] = "VMOIEC";
constexpr char kConfig[] = "AF";

// Commands of the frame's menu that the view handles.
constexpr int kMenuCounters = 32798;
constexpr int kMenuBackup = 32771;
constexpr int kMenuService = 32772;
constexpr int kMenuWorkLog = 32791;

constexpr int kClientTypes = 2303;
constexpr int kRate = 1003;
constexpr int kActiveRegister = 2021;
constexpr int kBaseRegister = 2020;
constexpr int kFirm = 2230;
constexpr int kCostCentre = 2231;

// FindRow takes the first row with an id, so ids must be unique here. A new button or menu item
// does nothing until it has a row in this table and a run. kActiveRegister and kBaseRegister have
// no row on purpose of display only: their clicks get no handler.
constexpr CommandRow kCommands[] = {
    {2032, nullptr, nullptr, Pre::None, After::Refresh},
    {2033, kAll, "Ulaz u partnere", Pre::FirmRegister, After::Refresh},
    {2012, kAll, "Ulaz u Slobodne popuste", Pre::FirmRegister, After::Refresh},
    {2037, kAll, "Ulaz u Načine plaćanja", Pre::FirmRegister, After::Refresh},
    {1988, kAll, "Ulaz u dozvoljene NP prema VD-u", Pre::FirmRegister, After::Refresh},
    {2061, kAll, "Ulaz osnovne Načine plaćanja", Pre::FirmRegister, After::Refresh},
    {2051, kAll, "Ulaz u Vrste dokumenta ", Pre::FirmRegister, After::Refresh},
    {1467, kAll, "Ulaz u default VD", Pre::FirmRegister, After::Refresh},
    {1468, kAll, "Ulaz u Razloge storna", Pre::None, After::None},
    {2068, kAll, "Ulaz u kalkulativni elementi na nivou zaglavlja računa", Pre::FirmRegister, After::Refresh},
    {2069, kAll, "Ulaz u kalkulativni elementi na nivou stavke računa", Pre::FirmRegister, After::Refresh},
    {2018, kAll, "Ulaz u primke", Pre::None, After::Refresh},
    {1224, kAll, "Ulaz u komponente", Pre::None, After::None},
    {1231, kAll, "Ulaz u stanje komponenti", Pre::None, After::None},
    {1225, kAll, "Ulaz u ID  normativa", Pre::None, After::None},
    {1227, kAll, "Ulaz u grupe proizvoda", Pre::None, After::None},
    {1228, kAll, "Ulaz u nalog", Pre::None, After::None},
    {1223, kAll, "Cjenici proizvoda", Pre::ProductPrices, After::Refresh},
    {1230, kAll, "Ulaz u izračun nabavne cijene", Pre::None, After::None},
    {2019, kAll, "Ulaz u kalkulacije", Pre::None, After::Refresh},
    {2163, kAll, "Ulaz u Cjenik trgovaćke robe", Pre::TradePrices, After::Refresh},
    {1226, kAll, "Ulaz u knjigu popisa", Pre::None, After::None},
    {1229, kAll, "Ulaz u grupe trgovina", Pre::None, After::None},
    {1232, kAll, "Ulaz u stanje robe", Pre::None, After::None},
    {1233, kAll, "Ulaz u Veleprodaja izlaz", Pre::Wholesale, After::None},
    {1234, kAll, "Ulaz u Veleprodaja poruke", Pre::Wholesale, After::None},
    {2302, kAll, "Ulaz u paketne artikle", Pre::None, After::None},
    {kClientTypes, kAll, "Ulaz u Klijenti, tipovi, MT ", Pre::None, After::None},
    {2022, kAll, "Ulaz u Izbor firme", Pre::None, After::Refresh},
    {kFirm, kAll, "Ulaz u poslovni subjekt", Pre::None, After::Refresh},
    {kCostCentre, kAll, "Ulaz u poslovni subjekt", Pre::None, After::Refresh},
    {2017, kAll, "Ažuriranje blagajni", Pre::None, After::CommitRefresh},
    {1001, kAll, "Ulaz u mjesta troška", Pre::None, After::Refresh},
    {2301, kAll, "Ulaz u Izvještaji blagajne", Pre::None, After::None},
    {2300, kAll, "Ulaz u pripremu cjenika", Pre::None, After::None},
    {2298, kAll, "Ulaz u prijenose", Pre::None, After::None},
    {2299, kAll, "Ulaz u Upload cjenika", Pre::Import, After::None},
    {2182, nullptr, nullptr, Pre::None, After::None},
    {kRate, kAll, "Izmjena tačaja", Pre::None, After::Rate},
    {1615, nullptr, nullptr, Pre::None, After::None},
    {1616, kAll, "Ulaz u Remoute VNC", Pre::None, After::None},
    {kMenuCounters, kAll, "Pregled i izmjena temeljnica", Pre::None, After::None},
    {kMenuBackup, kAll, "Pokrenut BackUp", Pre::Backup, After::None},
    {kMenuService, kConfig, "Ulazak u konfiguracije", Pre::DoubleLoginOff, After::None},
    {kMenuWorkLog, kConfig, "Rad aplikacije", Pre::None, After::None},
};

const CommandRow* FindRow(int id) {
    for (const CommandRow& row : kCommands) {
        if (row.id == id) {
            return &row;
        }
    }
    return nullptr;
}

// The map lives inside the function so that it is built at first use; a WireAreaDialog call made
// during static initialisation of another source then still finds it ready. It is returned by
// reference because the wiring functions change it in place.
std::map<int, AreaDialogRun>& Wired() {
    static std::map<int, AreaDialogRun> wired;
    return wired;
}

// Runs of the commands that open no dialog of an area.
const std::map<int, AreaDialogRun>& BuiltIn() {
    static const std::map<int, AreaDialogRun> runs = {
        {kClientTypes,
         [](int) {
             // The request is a shared global, so it is zeroed first and keeps nothing of an
             // earlier report.
             std::memset(&g_reportRequest, 0, sizeof g_reportRequest);
             StrCopyBounded(g_reportRequest.programCode, "zuk");
             StrCopyBounded(g_reportRequest.reportCode, "7");
             StrCopyBounded(g_reportRequest.operatorId, g_currentOperator.id_radnika);
             StrCopyBounded(g_reportRequest.operatorName, g_currentOperator.ime);
             std::string message;
             if (WriteReportRequest(&message) == 0 && !message.empty()) {
                 gui::DefaultHost().Message(message, gui::Icon::Exclamation);
             }
             return 1;
         }},
        {2182, [](int) { return StartPdfViewer("AzuriranjeBlg.pdf"); }},
        {1615,
         [](int) {
             StartOnScreenKeyboard();
             return 1;
         }},
        {1616,
         [](int) {
             gui::Host& host = gui::DefaultHost();
             // A running winvnc.exe ends the command before the question is asked.
             if (IsProcessRunning("winvnc.exe") != 0) {
                 host.Message("Error - Morate deinstalirati UltraVNC");
                 return 0;
             }
             if (!host.AskYesNo("Remmote access - Connect to Google ?", gui::Icon::Question, true)) {
                 return 0;
             }
             // With rvncserver.exe already running, that process is signalled instead of a second
             // one being started.
             if (IsProcessRunning("rvncserver.exe") != 0) {
                 SignalRemoteSupport();
             } else {
                 StartRemoteSupport("-google");
             }
             return 1;
         }},
    };
    return runs;
}

// A wired run takes precedence over a built-in one with the same id, and unwiring it brings the
// built-in one back. The pointer leads into the map itself, so a command must not be unwired, nor
// the wired table replaced, while its run is in progress. Wiring other commands is harmless,
// because std::map does not move its entries.
const AreaDialogRun* RunOf(int id) {
    if (const auto it = Wired().find(id); it != Wired().end()) {
        return &it->second;
    }
    if (const auto it = BuiltIn().find(id); it != BuiltIn().end()) {
        return &it->second;
    }
    return nullptr;
}

// The firm's default register from the database for the firm-register switch.
int FirmRegister(char* registerCode, const char* firmCode, const char* activity, char* errmsg) {
    // The query works on a copy, so a zero result leaves the caller's register code as it was. On
    // success up to 11 bytes, terminator included, are written back, and registerCode must have
    // room for them.
    char found[11];
    StrCopyBounded(found, registerCode);
    const int result = activity == nullptr ? QDbChangePsActBlg(&g_dbConnection, found, firmCode, errmsg)
                                           : QDbChDjelPsActBlg(&g_dbConnection, found, firmCode, activity, errmsg);
    if (result != 0) {
        std::memcpy(registerCode, found, std::strlen(found) + 1);
    }
    return result;
}

// The working register := the default register of the firm's cost centres (of one activity when
// the cost centres are not joint). 0 after the message.
int SelectWorkingRegister(const char* activity) {
    // A null activity and an empty one differ: null selects for the whole firm, while "" is passed
    // on as an activity of its own. FirmRegister makes the same distinction when it picks the
    // query.
    RegistrySettings& rs = g_registrySettings;
    if (activity == nullptr) {
        return SelectFirmRegister(gui::DefaultHost(), rs.Blagajna, sizeof rs.Blagajna, rs.FirSifra, rs.FirVlasnik,
                                  FirmRegister);
    }
    return SelectFirmActivityRegister(gui::DefaultHost(), rs.Blagajna, sizeof rs.Blagajna, rs.FirSifra,
                                      rs.FirVlasnik, activity, FirmRegister);
}

// Puts a flag back when the command ends, however it ends.
class RestoreFlag {
public:
    // Binds to the flag itself and remembers its value at this moment, so it must be created
    // before the flag is changed.
    explicit RestoreFlag(int32_t& flag) : flag_(flag), saved_(flag) {}
    ~RestoreFlag() { flag_ = saved_; }
    // A copy would write the saved value back a second time, at the end of its own life.
    RestoreFlag(const RestoreFlag&) = delete;
    RestoreFlag& operator=(const RestoreFlag&) = delete;

private:
    int32_t& flag_;
    int32_t saved_;
};

}  // namespace

// An empty run removes the wiring, so the wired map holds no empty functions and RunOf can hand
// out what it finds there.
void WireAreaDialog(int commandId, AreaDialogRun run) {
    if (run) {
        Wired()[commandId] = std::move(run);
    } else {
        Wired().erase(commandId);
    }
}

// Tells of wired runs only: a command with just a built-in run gives false here, although
// CommandAvailable gives true.
bool IsAreaDialogWired(int commandId) { return Wired().count(commandId) != 0; }

// Returns a copy, which SetWiredAreaDialogs can later put back to undo wirings made in between.
std::map<int, AreaDialogRun> WiredAreaDialogs() { return Wired(); }

void SetWiredAreaDialogs(std::map<int, AreaDialogRun> wired) { Wired() = std::move(wired); }

// Keeps the first eight characters of the rate, decimal point included, by cutting and not by
// rounding. 7.53456789 with "EUR" gives "=7.534567 EUR", and 1.95583 is printed as "1.95583000"
// and becomes "=1.955830 EUR". A null currency leaves the trailing space.
std::string RateCaption(double rate, const char* currency) {
    char number[64];
    StrPrintfTo(number, sizeof number, "%.8f", rate);
    const std::string digits(number, std::min<size_t>(8, std::strlen(number)));
    return "=" + digits + " " + (currency != nullptr ? currency : "");
}

// Returns 1 when a backup folder is set, 0 when there is none but the program works on the
// server's own machine, and -1 when neither holds. The folder is tested first, so with one set it
// does not matter where the program runs. With a blank folder, localServer 0, host "SERVER1" and
// the setting "server1", the names match and the result is 0; a null host or blank setting never
// matches.
int BackupMode(const char* backupFolder, int localServer, const char* host, const char* mainServerPc) {
    if (StrIsSpaces(backupFolder) == 0) {
        return 1;
    }
    if (localServer != 0) {
        return 0;
    }
    // The host is upper-cased at start; the setting may be written in either case.
    if (host != nullptr && mainServerPc != nullptr && !IsBlankText(mainServerPc) &&
        NamesEqualIgnoringCase(TrimmedText(host), TrimmedText(mainServerPc))) {
        return 0;
    }
    return -1;
}

// Tests the same two conditions on which RunCommand would return at once, so an enabled control
// has something to run.
bool CBrovanView::CommandAvailable(int commandId) const { return FindRow(commandId) != nullptr && RunOf(commandId); }

// The order matters: the rights check comes before the preparation, so an operator who is refused
// changes no working register and sees no import or backup question. Each early return leaves out
// both the run and the steps after it.
void CBrovanView::RunCommand(int commandId) {
    const CommandRow* row = FindRow(commandId);
    const AreaDialogRun* run = RunOf(commandId);
    if (row == nullptr || run == nullptr) {
        return;
    }
    // Switched-off wholesale ends the command without a message and before the rights check.
    if (row->pre == Pre::Wholesale && g_settingsFlags.bVelepFakt == 0) {
        return;
    }
    // Created ahead of the rights check, so that both the check and the run see the cleared flag
    // and each way out restores it. It guards every command, not only DoubleLoginOff, so a change
    // that a run itself makes to this flag in memory is also undone at the end.
    RestoreFlag doubleLogin(g_settingsFlags.bDblLogIn);
    if (row->pre == Pre::DoubleLoginOff) {
        g_settingsFlags.bDblLogIn = 0;
    }
    if (row->rights != nullptr && CheckRights(row->rights, row->action) == 0) {
        return;
    }

    // Stays 0 except for a backup, where it carries the result of BackupMode into the run.
    int mode = 0;
    // With joint cost centres the price lists select the register like the FirmRegister commands,
    // without an activity. Otherwise the next branch takes over, with "T" for trade prices and ""
    // for product prices.
    if (row->pre == Pre::FirmRegister || (qparams.bJointMt != 0 && (row->pre == Pre::ProductPrices ||
                                                                     row->pre == Pre::TradePrices))) {
        if (SelectWorkingRegister(nullptr) == 0) {
            return;
        }
    } else if (row->pre == Pre::ProductPrices || row->pre == Pre::TradePrices) {
        if (SelectWorkingRegister(row->pre == Pre::TradePrices ? "T" : "") == 0) {
            return;
        }
    } else if (row->pre == Pre::Import) {
        // The copy is as large as the setting itself, and the test is made on the trimmed text, so
        // a name of nothing but trailing spaces counts as no server.
        char server[sizeof g_registrySettings.ZukServer];
        StrCopyRTrim(server, g_registrySettings.ZukServer);
        if (server[0] == '\0') {
            Message("Ovi podaci nisu dostupni !");
            return;
        }
        // The import overwrites existing data, as the question says, so anything but a yes ends
        // the command before the run.
        if (!AskYesNo("Ovaj uvoz će pregaziti sve postojeće podatke za cjenika, parnere, NP .. ??", gui::Icon::Stop,
                      false)) {
            return;
        }
    } else if (row->pre == Pre::Backup) {
        // The server's time is read again into the shared g_serverDateTime before the backup
        // starts.
        SqlGetDateTime(&g_dbConnection, &g_serverDateTime);
        // Without a MainServerPc setting the name "SERVER" is compared.
        const std::string mainServer = ProgramSettings().GetString("Params", "MainServerPc", "SERVER");
        // Of a host list, the server the program is connected to.
        const std::string server = SqlServerHost(g_dbConnection);
        mode = BackupMode(g_registrySettings.sBackUp, IsLocalServer(server, qparams.ComputerName) ? 1 : 0,
                          server.c_str(), mainServer.c_str());
        // -1 means no backup folder and not on the server; the run must not see this value.
        if (mode < 0) {
            Message("Spašavanje podataka se mora raditi na serveru !!!");
            return;
        }
    }

    (*run)(mode);

    // The value returned by the run is not looked at, so these steps follow even when it gives 0.
    // The commit comes before the captions are read again.
    if (row->after == After::CommitRefresh) {
        char errmsg[kErrMsgSize] = "";
        SqlCommit(&g_dbConnection, errmsg);
    }
    if (row->after == After::Refresh || row->after == After::CommitRefresh) {
        RefreshMainCaptions();
    } else if (row->after == After::Rate) {
        SetItemText(kRate, RateCaption(qparams.TecajValDva, qparams.ValuSecond));
    }
}

// Copies the captions from g_registrySettings and changes nothing there. Code that alters the
// register or the firm outside a command with a refresh step has to call this for the screen to
// follow.
void CBrovanView::RefreshMainCaptions() {
    SetItemText(kActiveRegister, std::string(g_registrySettings.Blagajna) + " - Activ CR");
    SetItemText(kBaseRegister, std::string(g_registrySettings.BaseBlag) + " - Base CR");
    SetItemText(kFirm, g_registrySettings.FirVlasnik);
    SetItemText(kCostCentre, g_registrySettings.FirVl2);
}

namespace {

constexpr QColor kFormColour(50, 100, 200);
constexpr int kRowStep = 30;
// The columns start at x 4, 268 and 532, which is this width plus a gap of 2. Changing it means
// moving the x values in kGroups and the fixed positions in CreateForm.
constexpr int kColumnWidth = 262;
constexpr int kHoverIcon = 332;
constexpr int kFirmHoverIcon = 193;
constexpr Colour kMutedCaption = Rgb(135, 160, 215);

// The rows value sets the height of the box only; buttons are placed by their own count. It must
// equal the number of kButtons entries naming the group, or the last buttons fall below the frame.
struct GroupDef {
    int id;
    const char* title;
    int x;
    int y;
    int rows;
};

// The group must be an id from kGroups, because CreateForm uses the result of FindGroup without a
// null test.
struct ButtonDef {
    int id;
    const char* caption;
    int group;
    int icon;
};

// The group boxes, column by column.
constexpr GroupDef kGroups[] = {
    {2180, "Šifrarnici", 4, 4, 11},
    {2175, "Početni meni", 4, 362, 6},
    {2179, "Ulaz komponenti proizvodnja", 268, 4, 3},
    {2177, "Normativi proizvodnja", 268, 122, 2},
    {2176, "Nalozi - proizvodnja", 268, 210, 3},
    {2183, "DSN Razmjena podataka", 268, 328, 2},
    {2178, "Ulaz kalkulacije (Trgovina)", 532, 4, 5},
    {2181, "Izlaz veleprodaja (Trg.- Proi.)", 532, 182, 2},
};

// Within a group the order of the entries is the order on the screen, from top to bottom.
constexpr ButtonDef kButtons[] = {
    {2032, "Operateri", 2180, 214},
    {2033, "Partneri", 2180, 149},
    {2012, "Slobodni popusti", 2180, 239},
    {2037, "Načini plaćanja", 2180, 373},
    {1988, "Doz.NP prema VD-u ", 2180, 582},
    {2061, "Dflt  NP (VD+Part.)", 2180, 667},
    {2051, "Vrste dokumenta", 2180, 228},
    {1467, "Default vrsta dok.", 2180, 209},
    {1468, "Razlozi storna", 2180, 399},
    {2068, "Kalk. el. ZAG uvjeti", 2180, 610},
    {2069, "Kalk. el. ST uvjeti", 2180, 613},
    {2022, "Ažuriranje firme", 2175, 128},
    {2017, "Ažuriranje (MKD)", 2175, 663},
    {1001, "Mjesto troška (MT) ", 2175, 479},
    {2182, " Pomoć", 2175, 163},
    {2301, "Izvještaji blagajne", 2175, 256},
    {2300, "Priprema podataka cjenika", 2175, 348},
    {2018, "Ulaz komponenti", 2179, 478},
    {1224, "Komponente", 2179, 562},
    {1231, "Stanje po MT-u", 2179, 152},
    {1225, "Normativi ID (MT)", 2177, 674},
    {1227, "Grupe proizvodi", 2177, 383},
    {1228, "Nalog po MKD-u", 2176, 228},
    {1223, "Cjenici proizvoda ", 2176, 610},
    {1230, "Proizvod nabavna", 2176, 394},
    {2298, "Izvoz podataka ZE čitanja (DSN)", 2183, 397},
    {2299, "Uvoz podataka cjenika (DSN)", 2183, 448},
    {2019, "Ul. robe-kalkulacije", 2178, 676},
    {2163, "Cjenici trg. roba", 2178, 209},
    {1226, "Knjiga popisa ", 2178, 663},
    {1229, "Grupe trgovina", 2178, 383},
    {1232, "Stanje po MT-u", 2178, 152},
    {1233, "Izlaz veleprodaja", 2181, 397},
    {1234, "Default poruka", 2181, 256},
};

const GroupDef* FindGroup(int id) {
    for (const GroupDef& g : kGroups) {
        if (g.id == id) {
            return &g;
        }
    }
    return nullptr;
}

// The look of the area buttons: yellow captions, cyan on hover, the icon at the left.
void AreaLook(CFlatButton& button, int icon, int hoverIcon) {
    button.SetColors(Rgb(255, 255, 0), Rgb(0, 255, 255), kLayoutIconLeft, 14);
    button.SetIcons(icon, hoverIcon);
    button.SetButtonFont("MS Sans Serif");
}

// The rate button's icon tells the language of the working register.
int RateIcon() {
    // Read while the form is being built, so the parameters must be loaded before the view is
    // created; a later change of language does not change the icon.
    return std::strcmp(qparams.LangDefault, "EN") == 0 ? 293 : (std::strcmp(qparams.LangDefault, "SLO") == 0 ? 292 : 192);
}

}  // namespace

CBrovanView::CBrovanView() : gui::Dialog(kTemplateId) {
    // A dialog is a window of its own by default; Qt::Widget makes it a plain child that the frame
    // can hold as its central widget.
    setWindowFlags(Qt::Widget);
    CreateForm();
}

CFlatButton* CBrovanView::AddFlatButton(int id, const char* caption, const QRect& rect) {
    auto* button = new CFlatButton;
    button->setText(QString::fromUtf8(caption));
    // Push buttons in a Qt dialog are auto-default, and Enter could then start a command by
    // accident.
    button->setAutoDefault(false);
    AttachControl(id, button, rect);
    return button;
}

// Controls are created first and connected last, since the loop that attaches the handlers skips
// ids without a control. Texts that depend on the settings stay empty until OnInitDialog.
void CBrovanView::CreateForm() {
    QPalette colours = palette();
    colours.setColor(QPalette::Window, kFormColour);
    colours.setColor(QPalette::WindowText, Qt::white);
    setPalette(colours);
    setAutoFillBackground(true);

    QFont bold = font();
    bold.setBold(true);
    for (const GroupDef& g : kGroups) {
        auto* box = new QGroupBox(QString::fromUtf8(g.title));
        box->setFont(bold);
        box->setStyleSheet(QStringLiteral(
            "QGroupBox { border: 1px solid rgb(200,210,235); margin-top: 9px; }"
            "QGroupBox::title { subcontrol-origin: margin; left: 6px; padding: 0 3px;"
            " background: palette(button); color: palette(button-text); }"));
        // A group of 11 rows is 22 + 11 * 30 = 352 high; starting at y 4 it ends at 356, just
        // above the next box at 362.
        AttachControl(g.id, box, {g.x, g.y, kColumnWidth, 22 + g.rows * kRowStep});
    }
    // The firm and cost-centre captions sit in an unnamed box at the bottom.
    AttachControl(2184, new QGroupBox, {268, 486, 526, 80});

    // Buttons placed so far in each group; a group seen for the first time starts at 0.
    std::map<int, int> filled;
    for (const ButtonDef& b : kButtons) {
        const GroupDef* g = FindGroup(b.group);
        const int row = filled[b.group]++;
        // Button 2012 is the third of group 2180, so its row is 2: x is 4 + 6 = 10, y is 4 + 18 +
        // 2 * 30 = 82, and the width is 250.
        CFlatButton* button =
            AddFlatButton(b.id, b.caption, {g->x + 6, g->y + 18 + row * kRowStep, kColumnWidth - 12, kRowStep});
        AreaLook(*button, b.icon, b.id == 2022 ? kFirmHoverIcon : kHoverIcon);
    }
    // This button and the next stand outside the group boxes: the wholesale box above them ends at
    // 182 + 82 = 264, and they start at 270 and 302.
    AreaLook(*AddFlatButton(2302, "Paketni prodajni artikli", {538, 270, kColumnWidth - 12, kRowStep}), 478,
             kHoverIcon);
    AreaLook(*AddFlatButton(kClientTypes, "Klijenti (tipovi i mjesta troška)", {538, 302, kColumnWidth - 12, kRowStep}),
             582, kHoverIcon);
    AreaLook(*AddFlatButton(kFirm, "", {278, 500, 506, kRowStep}), 128, kFirmHoverIcon);
    AreaLook(*AddFlatButton(kCostCentre, "", {278, 532, 506, kRowStep}), 152, kFirmHoverIcon);
    // These only show the registers. The hover colour and icon equal the normal ones, so they do
    // not react to the mouse like a command.
    for (const auto& [id, y] : {std::pair{kActiveRegister, 418}, std::pair{kBaseRegister, 450}}) {
        CFlatButton* caption = AddFlatButton(id, "", {274, y, kColumnWidth - 12, kRowStep});
        caption->SetColors(Rgb(255, 255, 255), Rgb(255, 255, 255), kLayoutIconLeft, 14);
        caption->SetIcons(215, 215);
        caption->SetButtonFont("MS Sans Serif");
    }
    for (const auto& [id, caption, icon] : {std::tuple{1615, "Tipkovnica", 201}, std::tuple{1616, "Podrška", 397}}) {
        CFlatButton* button = AddFlatButton(id, caption, {658, id == 1615 ? 340 : 380, 134, 36});
        button->SetColors(Rgb(0, 0, 0), Rgb(0, 255, 255), kLayoutIconLeft, 12);
        button->SetIcons(icon, kHoverIcon);
        button->SetButtonFont("MS Sans Serif");
    }
    auto* rate = new CImageButton;
    rate->setAutoDefault(false);
    AttachControl(kRate, rate, {538, 340, 115, 115});
    rate->LoadButtonBitmap(269);
    rate->SetColors(Rgb(142, 142, 142), Rgb(0, 255, 255));
    rate->SetButtonFont("MS Sans Serif");
    rate->SetIcons(RateIcon(), RateIcon());

    // The form's own OK and Cancel are there but never offered.
    CreateButton(gui::IDOK, "OK", {0, 0, 1, 1});
    CreateButton(gui::IDCANCEL, "Cancel", {0, 0, 1, 1});
    for (int id : {gui::IDOK, gui::IDCANCEL}) {
        ShowItem(id, false);
        EnableItem(id, false);
    }

    // The menu commands have rows but no control here; they arrive through CMainFrame instead. The
    // id is captured by value because the handler outlives the loop.
    for (const CommandRow& row : kCommands) {
        const int id = row.id;
        if (Item(id) != nullptr) {
            OnCommand(id, [this, id] { RunCommand(id); });
        }
    }
    // The right column ends at 532 + 262 = 794 and the bottom box at 486 + 80 = 566, which leaves
    // margins of 4 and 6.
    resize(798, 572);
}

void CBrovanView::OnInitDialog() {
    gui::Dialog::OnInitDialog();
    // Availability is settled here once, so area dialogs have to be wired before this runs; a
    // later WireAreaDialog does not enable the button.
    std::vector<int> commands;
    for (const ButtonDef& b : kButtons) {
        commands.push_back(b.id);
    }
    // Commands whose buttons CreateForm adds outside kButtons. A new button of that kind must be
    // listed here too, or it stays enabled without a run.
    commands.insert(commands.end(), {2302, kClientTypes, kRate, 1615, 1616, kFirm, kCostCentre});
    for (int id : commands) {
        const bool available = CommandAvailable(id);
        EnableItem(id, available);
        // The flat buttons draw no disabled state of their own: a command not offered gets muted captions.
        auto* button = ItemAs<CFlatButton>(id);
        // SetColors takes layout and font size along with the colours, so the button's present
        // values are passed back to keep them.
        if (!available && button != nullptr) {
            button->SetColors(kMutedCaption, kMutedCaption, button->Layout(), button->FontSize());
        }
    }
    SetItemText(kRate, RateCaption(qparams.TecajValDva, qparams.ValuSecond));
    // With no firm chosen, the prompts are written into the settings in memory and not just into
    // the captions, so later readers of FirVlasnik find this text and no longer a blank. FirVl2 is
    // replaced as well, whatever it held.
    if (StrIsSpaces(g_registrySettings.FirVlasnik) != 0) {
        StrCopyBounded(g_registrySettings.FirVlasnik, "1. UNESI ILI ODABERI FIRMU !!");
        StrCopyBounded(g_registrySettings.FirVl2, "2. UNESI MJESTA TROŠKA ZA ODABRANU FIRMU !!");
    }
    // Has to come after the prompts are filled in, because it reads the captions from those same
    // fields.
    RefreshMainCaptions();
}
