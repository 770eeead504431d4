#pragma once
// The main program's dealings with the desktop: processes by executable name (this user's only), the
// on-screen keyboard, viewers for the manuals and the other helper programs, the taskbar, the choice
// prompt, the selected row of a list and the firm-register switch.
//
// Helper programs. The system names Windows programs (OnScrKbd.exe, SumatraPDF.exe, calc.exe, ...);
// each is one entry of the program table (kHelperPrograms). The command of an entry is the settings
// value Programs\<setting> of the program's settings file, else the entry's default: words separated
// by blanks, the first being the program (looked up in PATH unless it holds a '/'); "{help}" stands
// for the help folder and "{root}" for the root folder. Programs are started with an argument vector,
// never through a shell, and nothing waits for them. A program that cannot be started is told to the
// user through the launcher message (SetLauncherMessage), naming the program and its setting.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "platform/gui/host.h"
#include "platform/process/process.h"

class SettingsStore;

// ---- Processes -------------------------------------------------------------------------------

// Ends every process of this user with that executable name ("onscrkbd.exe" also finds
// "onscrkbd"), pausing pauseMs after each scan and scanning again while it ended one; a process
// still there on a later scan is killed outright. 1 when the last termination succeeded or none was
// needed; 0 when a process could not be ended (the search stops there).
int KillProcessByName(const char* name, int pauseMs);
int IsProcessRunning(const char* name);
// One scan: the oldest process of that name keeps running, every further one is ended as above; a
// process that cannot be ended stops the scan. Then the pause, when a process was asked to end or
// could not be ended. Start-up: ("kelmo.exe", 50).
int KillOtherInstances(const char* name, int pauseMs);

// Copies a file (system path names) without overwriting an existing destination. 0 with
// "Error QCopyFile %s u %s" in errmsg (and the trace) on failure.
int QCopyFile(const char* source, const char* destination, char* errmsg, size_t errmsgSize);
template <size_t N>
int QCopyFile(const char* source, const char* destination, char (&errmsg)[N]) {
    return QCopyFile(source, destination, errmsg, N);
}

// ---- Helper programs -------------------------------------------------------------------------

enum class HelperProgram {
    OnScreenKeyboard,        // OnScrKbd.exe: keyboard of touch front-end kind 1 and of the dialogs
    FrontEndKeyboard,        // BOnScrKbd.exe: keyboard of touch front-end kind 2
    ServiceKeyboard,         // MsOsk.exe: keyboard of the service dialogs
    PdfViewer,               // SumatraPDF.exe
    WordViewer,              // WordView.exe
    Calculator,              // calc.exe
    TextEditor,              // notepad.exe
    TextPrinter,             // notepad.exe with its print switch
    Lavrenix,                // Lavrenix.exe of the help folder
    RemoteSupport,           // rvncserver.exe
    RawPrinter,              // the spooler's raw document of a print-server hand-over
    PrinterQueues,           // the spooler's list of printers: does a queue exist
    DatabaseDump,            // PostgreSQL backup (custom format)
    DatabaseRestore,         // PostgreSQL restore of such a backup
    Archiver,                // 7z: packs a backup into a zip archive
};

struct HelperProgramEntry {
    HelperProgram program;
    const char* setting;         // value name in section Programs
    const char* defaultCommand;
};

inline constexpr const char kProgramsSection[] = "Programs";
extern const std::array<HelperProgramEntry, 15> kHelperPrograms;

// Where the launchers show what went wrong (the application's message box); without one it goes to
// the trace only.
using LauncherMessageFn = void (*)(const char* text);
void SetLauncherMessage(LauncherMessageFn show);
LauncherMessageFn LauncherMessage();
// The settings file of the program table; nullptr goes back to the program's own.
void SetLauncherSettings(SettingsStore* store);
SettingsStore* LauncherSettings();

// The argument vector of an entry's command, placeholders filled in.
std::vector<std::string> HelperCommand(HelperProgram program);
// The executable name the entry's processes run under.
std::string HelperProcessName(HelperProgram program);
// Starts the entry's command followed by arguments. The new process id, or -1 after the launcher
// message.
pid_t StartHelper(HelperProgram program, const std::vector<std::string>& arguments = {});

// Runs the entry's command followed by arguments with input as its standard input and waits for
// it: its exit code, or -1 after the launcher message when it could not be run.
int RunHelper(HelperProgram program, const std::vector<std::string>& arguments, std::string_view input = {});

// Runs the entry's command followed by arguments with RunAndWait and the options. true on exit code
// 0; otherwise false with "<tool>: <first non-blank line of its output>" (or the reason it could not
// be run) in error. Nothing is shown. output, when given, receives what the tool printed.
bool RunHelperAndWait(HelperProgram program, const std::vector<std::string>& arguments, const RunOptions& options,
                      std::string* error, std::string* output = nullptr);
// The first non-blank line of a tool's output ("" when there is none).
std::string FirstLine(const std::string& output);

// ---- On-screen keyboards ---------------------------------------------------------------------

// 1 when the marker VELMAR of the root folder exists, 2 for DORNIK, else 0. A marker that is a plain
// file is removed first and so does not count; only a folder marks an installed front end.
int TouchFrontEndKind();
// Kind 1 ends the keyboard of OnScrKbd, kind 2 that of BOnScrKbd; other kinds nothing.
void CloseOnScreenKeyboard(int kind);
// Touch mode only: releases Shift, ends the keyboard of the installed front end, starts OnScrKbd.
void StartOnScreenKeyboard();
int StartOnScrKbd();
int StartBOnScrKbd();
int StartMsOsk();
// A Windows register could leave Shift latched by its keyboard; the keyboards here keep no such
// state in this program, so there is nothing to release.
void ReleaseShiftKey();

// ---- Viewers and helper programs -------------------------------------------------------------
// Results: 1 started, 0 not (the user has been told). File and program names are single names of
// the help folder; a name with a separator or ".." is refused, and a file that is not there is named
// in the launcher message ("Datoteka ne postoji: <path>") without starting the viewer.

int StartPdfViewer(const char* fileName);
// The document "<prefix><name>" of C:\1ORBELAN\HELP: prefix "en_" for language "EN", "sl_" for
// "SLO", else "hr_".
int StartWordViewer(const char* documentName, const char* languageCode);
int StartCalculator();
int StartHelpProgram(const char* programName);
int OpenHelpInNotepad(const char* fileName);
int StartLavrenix();
// The remote-support server with the given arguments (words separated by blanks).
int StartRemoteSupport(const char* arguments);
// Tells a running remote-support server to look again: C:\1ORBELAN\rvncsvr\ChgVNCFile.log is
// replaced by the local time "hhmmssmmm" and a line end (one more try after 1 s, then silence).
void SignalRemoteSupport();

// ---- Shell -----------------------------------------------------------------------------------

// The taskbar and its Start button belong to the Windows shell; a Linux desktop has no such window
// to hide or show, so this does nothing and gives 0, as the original did without the taskbar.
// Start-up and the exit path call it for Bool\bHideTask and Bool\bHideSart alike.
int ShowTaskbar(int show);

// ---- Dialog helpers --------------------------------------------------------------------------

// 0 for an empty list, else the 1-based index of the selected row, 1 when none is selected.
template <class List>
int ListCtrlSelIndex(const List& list) {
    if (list.ItemCount() == 0)
        return 0;
    const int row = list.SelectedRow();
    return row >= 0 ? row + 1 : 1;
}

// The choice prompt: up to four answers, an empty caption hides its button. 1 first answer, 0 the
// second or closing, 2 the third, 3 the fourth; anything else counts as 0. The flag of the callers
// (always 1) changes nothing.
inline int AskChoice(gui::Host& host, const char* caption, const char* text, const char* first,
                     const char* second, const char* third, const char* fourth, int /*flag*/ = 1) {
    const int result = host.Choice(caption, text, {first, second, third, fourth});
    return result >= 0 && result <= 3 ? result : 0;
}

// ---- Firm-register switch --------------------------------------------------------------------

// A lookup of the first default register of a firm's cost centres (QDbChangePsActBlg, or
// QDbChDjelPsActBlg for one activity): 1 with the register written over registerCode, else 0 with
// the reason in errmsg.
using FirmRegisterLookup = int (*)(char* registerCode, const char* firmCode, const char* activity,
                                   char* errmsg);

// Makes the firm's default register the working register. On failure shows "%s\nZa firmu: %s" (the
// reason and the firm's name) through host and gives 0; the working register stays as it was.
int SelectFirmRegister(gui::Host& host, char* workingRegister, size_t registerSize, const char* firmCode,
                       const char* firmName, FirmRegisterLookup lookup);
// The same among the cost centres of one activity.
int SelectFirmActivityRegister(gui::Host& host, char* workingRegister, size_t registerSize,
                               const char* firmCode, const char* firmName, const char* activity,
                               FirmRegisterLookup lookup);
