#include "app/main_view.h"

#include <QApplication>
#include <QGroupBox>
#include <QPainter>
#include <QPushButton>
#include <QStyle>

#include <cstdio>
#include <cstring>
#include <map>

#include "app/language.h"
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
#include "platform/settings/settings_store.h"

namespace {

enum class Pre { None, FirmRegister, ProductPrices, TradePrices, Wholesale, Import, Backup, DoubleLoginOff };
enum class After { None, Refresh, CommitRefresh, Rate };

// One row of the command table. Rights null: the command runs without the rights check.
struct CommandRow {
    int id;
    const char* rights;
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

std::map<int, AreaDialogRun>& Wired() {
    static std::map<int, AreaDialogRun> wired;
    return wired;
}

// Runs of the commands that open no dialog of an area.
const std::map<int, AreaDialogRun>& BuiltIn() {
    static const std::map<int, AreaDialogRun> runs = {
        {kClientTypes,
         [](int) {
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
             if (IsProcessRunning("winvnc.exe") != 0) {
                 host.Message("Error - Morate deinstalirati UltraVNC");
                 return 0;
             }
             if (!host.AskYesNo("Remmote access - Connect to Google ?", gui::Icon::Question, true)) {
                 return 0;
             }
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
    explicit RestoreFlag(int32_t& flag) : flag_(flag), saved_(flag) {}
    ~RestoreFlag() { flag_ = saved_; }
    RestoreFlag(const RestoreFlag&) = delete;
    RestoreFlag& operator=(const RestoreFlag&) = delete;

private:
    int32_t& flag_;
    int32_t saved_;
};

}  // namespace

void WireAreaDialog(int commandId, AreaDialogRun run) {
    if (run) {
        Wired()[commandId] = std::move(run);
    } else {
        Wired().erase(commandId);
    }
}

bool IsAreaDialogWired(int commandId) { return Wired().count(commandId) != 0; }

std::string RateCaption(double rate, const char* currency) {
    char number[64];
    std::snprintf(number, sizeof number, "%.8f", rate);
    const std::string digits(number, std::min<size_t>(8, std::strlen(number)));
    return "=" + digits + " " + (currency != nullptr ? currency : "");
}

int BackupMode(const char* backupFolder, int localServer, const char* host, const char* mainServerPc) {
    if (StrIsSpaces(backupFolder) == 0) {
        return 1;
    }
    if (localServer != 0) {
        return 0;
    }
    if (host != nullptr && mainServerPc != nullptr && mainServerPc[0] != '\0' && std::strcmp(host, mainServerPc) == 0) {
        return 0;
    }
    return -1;
}

bool CBrovanView::CommandAvailable(int commandId) const { return FindRow(commandId) != nullptr && RunOf(commandId); }

void CBrovanView::RunCommand(int commandId) {
    const CommandRow* row = FindRow(commandId);
    const AreaDialogRun* run = RunOf(commandId);
    if (row == nullptr || run == nullptr) {
        return;
    }
    if (row->pre == Pre::Wholesale && g_settingsFlags.bVelepFakt == 0) {
        return;
    }
    RestoreFlag doubleLogin(g_settingsFlags.bDblLogIn);
    if (row->pre == Pre::DoubleLoginOff) {
        g_settingsFlags.bDblLogIn = 0;
    }
    if (row->rights != nullptr && CheckRights(row->rights, row->action) == 0) {
        return;
    }

    int mode = 0;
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
        char server[sizeof g_registrySettings.ZukServer];
        StrCopyRTrim(server, g_registrySettings.ZukServer);
        if (server[0] == '\0') {
            Message("Ovi podaci nisu dostupni !");
            return;
        }
        if (!AskYesNo("Ovaj uvoz će pregaziti sve postojeće podatke za cjenika, parnere, NP .. ??", gui::Icon::Stop,
                      false)) {
            return;
        }
    } else if (row->pre == Pre::Backup) {
        SqlGetDateTime(&g_dbConnection, &g_serverDateTime);
        const std::string mainServer = ProgramSettings().GetString("Params", "MainServerPc", "SERVER");
        mode = BackupMode(g_registrySettings.sBackUp, qparams.bLocalServer, g_dbConnection.host, mainServer.c_str());
        if (mode < 0) {
            Message("Spašavanje podataka se mora raditi na serveru !!!");
            return;
        }
    }

    (*run)(mode);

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

void CBrovanView::RefreshMainCaptions() {
    SetItemText(kActiveRegister, std::string(g_registrySettings.Blagajna) + " - Activ CR");
    SetItemText(kBaseRegister, std::string(g_registrySettings.BaseBlag) + " - Base CR");
    SetItemText(kFirm, g_registrySettings.FirVlasnik);
    SetItemText(kCostCentre, g_registrySettings.FirVl2);
}

namespace {

constexpr QColor kFormColour(50, 100, 200);
constexpr int kRowHeight = 24;
constexpr int kRowStep = 26;
constexpr int kColumnWidth = 254;

struct GroupDef {
    int id;
    const char* title;
    int x;
    int y;
    int rows;
};

struct ButtonDef {
    int id;
    const char* caption;
    int group;  // 0: placed by its own rectangle
    QStyle::StandardPixmap icon;
};

// The group boxes, column by column.
constexpr GroupDef kGroups[] = {
    {2180, "Šifrarnici", 8, 4, 11},
    {2175, "Početni meni", 8, 324, 6},
    {2179, "Ulaz komponenti proizvodnja", 270, 4, 3},
    {2177, "Normativi proizvodnja", 270, 112, 2},
    {2176, "Nalozi - proizvodnja", 270, 194, 3},
    {2183, "DSN Razmjena podataka", 270, 302, 2},
    {2178, "Ulaz kalkulacije (Trgovina)", 532, 4, 5},
    {2181, "Izlaz veleprodaja (Trg.- Proi.)", 532, 164, 2},
};

constexpr ButtonDef kButtons[] = {
    {2032, "Operateri", 2180, QStyle::SP_DirHomeIcon},
    {2033, "Partneri", 2180, QStyle::SP_DirLinkIcon},
    {2012, "Slobodni popusti", 2180, QStyle::SP_FileDialogDetailedView},
    {2037, "Načini plaćanja", 2180, QStyle::SP_DialogApplyButton},
    {1988, "Doz.NP prema VD-u ", 2180, QStyle::SP_DialogYesButton},
    {2061, "Dflt  NP (VD+Part.)", 2180, QStyle::SP_FileDialogListView},
    {2051, "Vrste dokumenta", 2180, QStyle::SP_FileIcon},
    {1467, "Default vrsta dok.", 2180, QStyle::SP_FileLinkIcon},
    {1468, "Razlozi storna", 2180, QStyle::SP_DialogCancelButton},
    {2068, "Kalk. el. ZAG uvjeti", 2180, QStyle::SP_FileDialogContentsView},
    {2069, "Kalk. el. ST uvjeti", 2180, QStyle::SP_FileDialogInfoView},
    {2022, "Ažuriranje firme", 2175, QStyle::SP_ComputerIcon},
    {2017, "Ažuriranje (MKD)", 2175, QStyle::SP_DriveHDIcon},
    {1001, "Mjesto troška (MT) ", 2175, QStyle::SP_DirIcon},
    {2182, " Pomoć", 2175, QStyle::SP_MessageBoxQuestion},
    {2301, "Izvještaji blagajne", 2175, QStyle::SP_FileDialogDetailedView},
    {2300, "Priprema podataka cjenika", 2175, QStyle::SP_FileDialogNewFolder},
    {2018, "Ulaz komponenti", 2179, QStyle::SP_ArrowDown},
    {1224, "Komponente", 2179, QStyle::SP_DirOpenIcon},
    {1231, "Stanje po MT-u", 2179, QStyle::SP_FileDialogListView},
    {1225, "Normativi ID (MT)", 2177, QStyle::SP_FileDialogContentsView},
    {1227, "Grupe proizvodi", 2177, QStyle::SP_DirClosedIcon},
    {1228, "Nalog po MKD-u", 2176, QStyle::SP_FileIcon},
    {1223, "Cjenici proizvoda ", 2176, QStyle::SP_FileDialogDetailedView},
    {1230, "Proizvod nabavna", 2176, QStyle::SP_ArrowUp},
    {2298, "Izvoz podataka ZE čitanja (DSN)", 2183, QStyle::SP_ArrowRight},
    {2299, "Uvoz podataka cjenika (DSN)", 2183, QStyle::SP_ArrowLeft},
    {2019, "Ul. robe-kalkulacije", 2178, QStyle::SP_ArrowDown},
    {2163, "Cjenici trg. roba", 2178, QStyle::SP_FileDialogDetailedView},
    {1226, "Knjiga popisa ", 2178, QStyle::SP_FileDialogContentsView},
    {1229, "Grupe trgovina", 2178, QStyle::SP_DirClosedIcon},
    {1232, "Stanje po MT-u", 2178, QStyle::SP_FileDialogListView},
    {1233, "Izlaz veleprodaja", 2181, QStyle::SP_ArrowRight},
    {1234, "Default poruka", 2181, QStyle::SP_MessageBoxInformation},
};

const GroupDef* FindGroup(int id) {
    for (const GroupDef& g : kGroups) {
        if (g.id == id) {
            return &g;
        }
    }
    return nullptr;
}

QString AreaButtonStyle(const char* caption, const char* hover, int pointSize) {
    return QStringLiteral(
               "QPushButton { background: rgb(50,100,200); color: %1; border: 1px solid rgb(30,64,150);"
               " border-radius: 2px; text-align: left; padding-left: 4px; font-size: %3pt; }"
               "QPushButton:hover { color: %2; border-color: rgb(0,255,255); }"
               "QPushButton:pressed { background: rgb(35,75,160); }"
               "QPushButton:disabled { color: rgb(160,180,225); }")
        .arg(QString::fromLatin1(caption), QString::fromLatin1(hover))
        .arg(pointSize);
}

// The rate button's picture tells the language of the working register.
QIcon LanguageIcon() {
    QPixmap pixmap(34, 22);
    pixmap.fill(QColor(142, 142, 142));
    QPainter painter(&pixmap);
    painter.setPen(QColor(30, 30, 30));
    painter.drawRect(0, 0, 33, 21);
    QFont small = painter.font();
    small.setPointSize(8);
    small.setBold(true);
    painter.setFont(small);
    painter.drawText(QRect(0, 0, 34, 22), Qt::AlignCenter, QString::fromLatin1(ByLanguage("EN", "SLO", "HR")));
    return QIcon(pixmap);
}

}  // namespace

CBrovanView::CBrovanView() : gui::Dialog(kTemplateId) {
    setWindowFlags(Qt::Widget);
    CreateForm();
}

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
        AttachControl(g.id, box, {g.x, g.y, kColumnWidth, 22 + g.rows * kRowStep});
    }
    // The firm and cost-centre captions sit in an unnamed box at the bottom.
    AttachControl(2184, new QGroupBox, {270, 438, 516, 72});

    const QString areaStyle = AreaButtonStyle("rgb(255,255,0)", "rgb(0,255,255)", 10);
    std::map<int, int> filled;
    for (const ButtonDef& b : kButtons) {
        const GroupDef* g = FindGroup(b.group);
        const int row = filled[b.group]++;
        QPushButton* button = CreateButton(
            b.id, b.caption, {g->x + 8, g->y + 18 + row * kRowStep, kColumnWidth - 16, kRowHeight});
        button->setIcon(style()->standardIcon(b.icon));
        button->setStyleSheet(areaStyle);
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    struct Placed {
        int id;
        const char* caption;
        QRect rect;
        QStyle::StandardPixmap icon;
    };
    const Placed placed[] = {
        {2302, "Paketni prodajni artikli", {540, 248, kColumnWidth - 16, kRowHeight}, QStyle::SP_DirOpenIcon},
        {kClientTypes, "Klijenti (tipovi i mjesta troška)", {540, 276, kColumnWidth - 16, kRowHeight},
         QStyle::SP_DirHomeIcon},
        {kActiveRegister, "Activ CR", {278, 366, kColumnWidth - 16, kRowHeight}, QStyle::SP_ComputerIcon},
        {kBaseRegister, "Base CR", {278, 396, kColumnWidth - 16, kRowHeight}, QStyle::SP_ComputerIcon},
        {kRate, "", {540, 312, kColumnWidth - 16, 34}, QStyle::SP_BrowserReload},
        {1615, "Tipkovnica", {540, 356, 115, 30}, QStyle::SP_TitleBarNormalButton},
        {1616, "Podrška", {663, 356, 115, 30}, QStyle::SP_DriveNetIcon},
        {kFirm, "", {278, 450, 500, kRowHeight}, QStyle::SP_DirHomeIcon},
        {kCostCentre, "", {278, 478, 500, kRowHeight}, QStyle::SP_DirIcon},
    };
    for (const Placed& p : placed) {
        QPushButton* button = CreateButton(p.id, p.caption, p.rect);
        button->setIcon(p.id == kRate ? LanguageIcon() : style()->standardIcon(p.icon));
        button->setAutoDefault(false);
        if (p.id == kActiveRegister || p.id == kBaseRegister) {
            button->setStyleSheet(AreaButtonStyle("white", "white", 10));
        } else if (p.id == 1615 || p.id == 1616) {
            button->setStyleSheet(QStringLiteral(
                "QPushButton { background: rgb(220,225,235); color: black; border: 1px solid rgb(30,64,150);"
                " font-size: 9pt; } QPushButton:hover { color: rgb(0,120,160); }"
                " QPushButton:disabled { color: rgb(120,120,120); }"));
        } else if (p.id == kRate) {
            button->setStyleSheet(QStringLiteral(
                "QPushButton { background: rgb(142,142,142); color: black; border: 1px solid rgb(60,60,60);"
                " font-size: 10pt; font-weight: bold; } QPushButton:hover { color: rgb(0,90,120); }"
                " QPushButton:disabled { color: rgb(70,70,70); }"));
        } else {
            button->setStyleSheet(areaStyle);
        }
    }

    // The form's own OK and Cancel are there but never offered.
    CreateButton(gui::IDOK, "OK", {0, 0, 1, 1});
    CreateButton(gui::IDCANCEL, "Cancel", {0, 0, 1, 1});
    for (int id : {gui::IDOK, gui::IDCANCEL}) {
        ShowItem(id, false);
        EnableItem(id, false);
    }

    for (const CommandRow& row : kCommands) {
        const int id = row.id;
        if (Item(id) != nullptr) {
            OnCommand(id, [this, id] { RunCommand(id); });
        }
    }
    resize(794, 516);
}

void CBrovanView::OnInitDialog() {
    gui::Dialog::OnInitDialog();
    for (const ButtonDef& b : kButtons) {
        EnableItem(b.id, CommandAvailable(b.id));
    }
    for (int id : {2302, kClientTypes, kRate, 1615, 1616, kFirm, kCostCentre}) {
        EnableItem(id, CommandAvailable(id));
    }
    SetItemText(kRate, RateCaption(qparams.TecajValDva, qparams.ValuSecond));
    if (StrIsSpaces(g_registrySettings.FirVlasnik) != 0) {
        StrCopyBounded(g_registrySettings.FirVlasnik, "1. UNESI ILI ODABERI FIRMU !!");
        StrCopyBounded(g_registrySettings.FirVl2, "2. UNESI MJESTA TROŠKA ZA ODABRANU FIRMU !!");
    }
    RefreshMainCaptions();
}
