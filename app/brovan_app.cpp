/*
 * Runs the program's life from the first check to the last clean-up. InitInstance goes through its
 * steps in order, and a step that fails leaves by Fail, which shows the message and runs the exit
 * path. ExitInstance and TerminateApplication share that path through LeaveSession and
 * RestoreTaskbar. EndProcess normally does not return; under a hook it only records the request,
 * so code after each call must return and InitInstance asks ProcessEndRequested whether to stop.
 */
#include "app/brovan_app.h"

#include <QApplication>
#include <QScreen>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/app_services.h"
#include "app/login_dlg.h"
#include "app/main_frame.h"
#include "app/main_view.h"
#include "app/registry_params_dlg.h"
#include "common/db_admin.h"
#include "common/db_backup.h"
#include "common/db_core.h"
#include "common/db_event_log.h"
#include "common/launchers.h"
#include "common/params.h"
#include "common/reader_settings.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "common/trace.h"
#include "platform/gui/dialog.h"
#include "platform/gui/host.h"
#include "platform/paths/paths.h"
#include "platform/process/clock.h"
#include "platform/process/instance_mark.h"
#include "platform/process/process.h"
#include "platform/settings/settings_store.h"
#include "schema/schema.h"
#include "schema/system_database.h"

namespace {

std::function<void(int)>& EndHook() {
    static std::function<void(int)> hook;
    return hook;
}

// Set only by EndProcess under a hook and cleared by SetProcessEndHook, so a real run never sees
// it true.
bool g_endRequested = false;
int g_endCode = 0;
CBrovanApp* g_app = nullptr;

constexpr char kDataFolder[] = "C:\\1ORBELAN\\DATA_ZUK";

void ShowMessage(const std::string& text) { gui::DefaultHost().Message(text); }

// The message hook of the settings update and of the launchers.
void ShowTextMessage(const char* text) { ShowMessage(text != nullptr ? text : ""); }

// Gives 0 when Qt reports no screen, which start-up then rejects as narrower than 800.
int PrimaryScreenWidth() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->geometry().width() : 0;
}

// The exit path's steps before the main window goes: the event-log line, the connection, the
// on-screen keyboard of a touch register.
void LeaveSession() {
    Llog("Aplikacija ZUK završila sa radom!!!");
    ReleaseShiftKey();
    // The exit path also runs for starts that failed before a connection was made, or after a
    // cancelled login has already closed it.
    if (g_dbConnection.connected != 0) {
        SqlDisconnect(&g_dbConnection);
    }
    if (g_registrySettings.Touch != 0) {
        CloseOnScreenKeyboard(TouchFrontEndKind());
    }
}

// The database and the request files hold the operators' codes and the login: the root and the
// data folder are this user's alone.
void ProtectDataFolders() {
    for (const std::string& folder : {RootFolder(), MapPath(kDataFolder)}) {
        std::string error;
        if (EnsurePrivateFolder(folder, &error) == 0) {
            // A folder that cannot be made private is only traced; start-up goes on.
            TraceWrite("%s", error.c_str());
        }
    }
}

void RestoreTaskbar() {
    // Same condition as the one that hides the taskbar in InitInstance; the two must change
    // together or the taskbar stays hidden after the program.
    if (g_settingsFlags.bHideTask != 0 || g_settingsFlags.bHideSart != 0) {
        ShowTaskbar(1);
    }
}

}  // namespace

void EndProcess(int exitCode) {
    if (EndHook()) {
        // Recorded before the hook runs, so the hook itself can already read the request and its
        // code.
        g_endRequested = true;
        g_endCode = exitCode;
        EndHook()(exitCode);
        return;
    }
    // std::_Exit runs no destructors or atexit handlers and need not write out open streams, so
    // they are flushed first.
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

std::function<void(int)> ProcessEndHook() {
    return EndHook();
}

void SetProcessEndHook(std::function<void(int)> hook) {
    EndHook() = std::move(hook);
    g_endRequested = false;
    g_endCode = 0;
}

bool ProcessEndRequested(int* exitCode) {
    if (exitCode != nullptr) {
        *exitCode = g_endCode;
    }
    return g_endRequested;
}

void TerminateApplication(int exitCode) {
    LeaveSession();
    // There is no frame until the last step of InitInstance, so an end asked for during start-up,
    // such as from the login, skips the close.
    if (g_app != nullptr && g_app->MainFrame() != nullptr) {
        g_app->MainFrame()->close();
    }
    RestoreTaskbar();
    EndProcess(exitCode);
}

int CheckRootFolder(const char* programPath, const char* markerFile) {
    if (StoreProgramFolder(programPath) == 0) {
        ShowMessage("NEPOSTOJEĆI ROOT FOLDER APLIKACIJE ???");
        SleepMs(500);
        EndProcess(1);
        // Reached only under a hook; the same holds for the return after the second EndProcess
        // below.
        return 0;
    }
    const std::string marker = ProgramFolder + "/" + (markerFile != nullptr ? markerFile : "");
    if (FileCanRead(marker.c_str()) == 0) {
        gui::DefaultHost().Message("ROOT FOLDER NOT EXIST ???", gui::Icon::None, " ");
        EndProcess(1);
        return 0;
    }
    return 1;
}

int AttachDatabase() {
    const std::string name = NewDatabaseName(LocalNow().year);
    CreateDirIfMissing(kDataFolder, 1);
    const InitialAccessCodes codes = InitialAccessCodesFrom(ProgramSettings());
    char errmsg[kErrMsgSize] = "";
    int created = 0;
    if (SqlAtachInstallDb(&g_dbConnection, name.c_str(), schema::SystemDatabase(g_registrySettings.BaseBlag, codes), errmsg,
                          &created) == 0) {
        ShowMessage(errmsg);
        return 0;
    }
    // Without the stored name every later start would be a first start again.
    std::string storeError;
    if (ProgramSettings().SetString("Params", "database", name, &storeError) == 0) {
        ShowMessage("Ime baze " + name + " se ne može spremiti u postavke programa:\n" + storeError);
        return 0;
    }
    ShowMessage(FirstStartMessage(codes, created != 0));
    EndProcess(0);
    // Under a hook the 1 reaches InitInstance, which finds the recorded end and stops there
    // instead of going on to the login.
    return 1;
}

CBrovanApp::CBrovanApp() : screenWidth_(PrimaryScreenWidth) { g_app = this; }

CBrovanApp::~CBrovanApp() {
    // A newer application may have taken the pointer over; only the current one clears it.
    if (g_app == this) {
        g_app = nullptr;
    }
}

// Returns false so that a start-up step can leave with "return Fail(...)". The exit code becomes 1
// whatever it was before.
bool CBrovanApp::Fail(const char* message) {
    ShowMessage(message);
    ExitInstance();
    exitCode_ = 1;
    return false;
}

bool CBrovanApp::InitInstance() {
    exitCode_ = 0;
    exitPathRun_ = false;
    // Takes over the code of an end recorded under a hook and tells the caller to stop. It has to
    // be asked after each step that may have called EndProcess.
    auto ended = [this] {
        int code = 0;
        if (!ProcessEndRequested(&code)) {
            return false;
        }
        exitCode_ = code;
        return true;
    };

    InstallAppServices();
    SetLauncherMessage(ShowTextMessage);
    // Only a start that finds the mark of another instance looks through every process.
    if (MarkInstance("kelmo")) {
        KillOtherInstances("kelmo.exe", 50);
    }
    const std::string programPath = ExecutableFolder() + "/kelmo";
    if (CheckRootFolder(programPath.c_str(), kMarkerFile) == 0) {
        // Called for the exit code alone; start-up stops here in either case.
        ended();
        return false;
    }

    InitApp();
    std::string computer = ComputerName();
    if (computer.empty()) {
        return Fail("Nemogu pročitati ime računala???");
    }
    // Only a to z are raised; the bytes of other letters in the name stay as they are.
    for (char& c : computer) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    StrCopyBounded(qparams.ComputerName, computer);

    // Cleared before the settings are read, because a blank database name further down is what
    // marks a first start.
    SqlClearConnection(&g_dbConnection);
    RegInitParams fromSettings{};
    RegInit(qparams.ComputerName, &fromSettings, LoadCardReaderParams, ShowTextMessage);
    qparams.bLocalServer = fromSettings.bLocalServer;
    StrCopyBounded(qparams.LangDefault, fromSettings.LangDefault);
    StrCopyBounded(qparams.CardReaderName, fromSettings.CardReaderName);
    gui::SetTouchMode(g_registrySettings.Touch != 0);
    SqlSetDataFolder(MapPath(kDataFolder).c_str());
    SqlSetConnectUpkeep(schema::KeepIndexesCurrent, schema::IndexUpkeepMark(), schema::PlanIndexUpkeep);
    ProtectDataFolders();
    if (g_settingsFlags.bHideTask != 0 || g_settingsFlags.bHideSart != 0) {
        ShowTaskbar(0);
    }

    const int year = LocalNow().year;
    // 2006 opens the settings dialog and ends with code 0, an earlier year such as 2005 fails with
    // code 1, and 2007 or later goes on.
    if (year == 2006) {
        CRegistryParamsDlg settings;
        const int result = settings.DoModal();
        if (ended()) {
            return false;
        }
        if (result != 0) {
            ShowMessage("PRIJE PONOVNOG ULASKA U PROGRAM ISPRAVITE DATUM I VRIJEME NA RAČUNALU !!!");
        }
        ExitInstance();
        return false;
    }
    if (year < 2007) {
        return Fail("Error - Local Date()!!!, Godina nije ispravna u računalu !!!");
    }

    if (IsBlankText(g_dbConnection.database)) {
        const int attached = AttachDatabase();
        if (ended()) {
            return false;
        }
        if (attached == 0) {
            return Fail("Neuspješna inicializacija baze !!!");
        }
    }

    if (ProgramSettings().GetInt("Params", "Trace", 0) != 0) {
        ShowMessage("Potrebno je isključiti Registry opciju >Enable Trace<");
    }
    // A restore killed while it copied left its half-made database beside the real one.
    RemoveStaleRestore(g_dbConnection);

    CLoginDlg login;
    const int loggedIn = login.DoModal();
    // Above 0 the operator is logged in; 0 is a cancelled login and ends with code 0; below 0 is a
    // driver error and ends with code 1.
    if (loggedIn <= 0) {
        if (loggedIn < 0) {
            ShowMessage("Error driver installation missing - Opos, Ocx, Orderman ??");
        }
        if (g_dbConnection.connected != 0) {
            SqlDisconnect(&g_dbConnection);
        }
        ExitInstance();
        exitCode_ = loggedIn < 0 ? 1 : 0;
        return false;
    }

    QUpdateParams(ShowTextMessage);

    SleepMs(100);
    CreateDirIfMissing(kDataFolder, 1);
    // The home folder may be the data folder created just above; only a different one needs its
    // own call.
    if (std::strcmp(qparams.szHome, kDataFolder) != 0) {
        CreateDirIfMissing(qparams.szHome, 1);
    }

    if (QDbVersion(&g_dbConnection, kProgramDbVersion, "") == 0) {
        TraceWrite("Pogrešna verzija data baze !!!");
        char text[128];
        std::snprintf(text, sizeof text, "Ne ispravna verzija data baze \n potreban Alter_%s %s", kProgramDbVersion, "");
        return Fail(text);
    }

    char sizeText[kErrMsgSize] = "";
    // Unlike the version check, a database over the limit only brings a warning.
    if (QDbCheckSize(&g_dbConnection, kDatabaseSizeLimitKb, sizeText) == 0) {
        ShowMessage(sizeText);
    }

    Llog("Aplikacija ZUK počela sa radom!!");
    SleepMs(20);

    // A width of 799 ends the start, 800 passes.
    if (screenWidth_() < 800) {
        return Fail("Minimalna i optimalna rezolucija ekrana za rad blagajne je 800X600!!!");
    }

    // Wired before the frame is built and shown, so no command can be chosen ahead of its dialog.
    WireAreaDialogs();
    frame_ = std::make_unique<CMainFrame>();
    frame_->show();
    return true;
}

int CBrovanApp::ExitInstance() {
    // Fail and the cancelled login run the exit path themselves; the flag keeps a later call from
    // logging, disconnecting and restoring a second time.
    if (!exitPathRun_) {
        exitPathRun_ = true;
        LeaveSession();
        RestoreTaskbar();
    }
    return 0;
}

CBrovanApp* TheApp() { return g_app; }
