/*
 * Starts, runs and ends the helper programs around the application, copies files and picks the
 * working register of a firm. HelperCommand turns a helper's setting, or its default from the
 * table, into an argument list, which is then started and left alone, run with input, or run to
 * its end with its output collected. Helpers are closed by process name, and that name comes from
 * the same setting. Two process-wide pointers, the message function and the settings store, should
 * be set before the first launch; without them failures are only traced and the program's own
 * settings are read.
 */
#include "common/launchers.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string_view>

#include "common/registry_settings.h"
#include "common/text.h"
#include "common/trace.h"
#include "platform/paths/paths.h"
#include "platform/process/clock.h"
#include "platform/process/process.h"
#include "platform/settings/settings_store.h"

// The keyboards default to matchbox-keyboard: a program of its own name, so that closing it by name
// finds it (a keyboard written as a script runs under its interpreter's name).
const std::array<HelperProgramEntry, 15> kHelperPrograms = {{
    {HelperProgram::OnScreenKeyboard, "OnScrKbd", "matchbox-keyboard"},
    {HelperProgram::FrontEndKeyboard, "BOnScrKbd", "matchbox-keyboard"},
    {HelperProgram::ServiceKeyboard, "MsOsk", "matchbox-keyboard"},
    {HelperProgram::PdfViewer, "SumatraPDF", "xdg-open"},
    {HelperProgram::WordViewer, "WordView", "xdg-open"},
    {HelperProgram::Calculator, "calc", "gnome-calculator"},
    {HelperProgram::TextEditor, "notepad", "xdg-open"},
    {HelperProgram::TextPrinter, "notepadPrint", "lp"},
    {HelperProgram::Lavrenix, "Lavrenix", "{help}/Lavrenix"},
    {HelperProgram::RemoteSupport, "rvncserver", "{root}/rvncsvr/rvncserver"},
    {HelperProgram::RawPrinter, "lpRaw", "lp"},
    {HelperProgram::PrinterQueues, "lpstat", "lpstat"},
    {HelperProgram::DatabaseDump, "pgDump", "pg_dump"},
    {HelperProgram::DatabaseRestore, "pgRestore", "pg_restore"},
    {HelperProgram::Archiver, "archiver", "7z"},
}};

namespace {

// A process still there on this many scans after it was asked to end is given up.
constexpr int kMaxScans = 5;

// Null until SetLauncherMessage is called; failures then go to the trace alone.
LauncherMessageFn g_message = nullptr;
// Not owned: the store must outlive every launch. While it is null, HelperCommand reads
// ProgramSettings().
SettingsStore* g_settings = nullptr;

void Tell(const std::string& text) {
    TraceWrite("%s", text.c_str());
    if (g_message != nullptr)
        g_message(text.c_str());
}

// A value without a row in the table falls back to the first row, the on-screen keyboard, so a new
// HelperProgram needs its own row.
const HelperProgramEntry& EntryOf(HelperProgram program) {
    for (const HelperProgramEntry& e : kHelperPrograms) {
        if (e.program == program)
            return e;
    }
    return kHelperPrograms[0];
}

// The search resumes behind the inserted text, so a replacement that itself contains the
// placeholder is not expanded again and the loop ends. The placeholder must not be empty.
void ReplaceAll(std::string& text, std::string_view from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// A file or program of the help folder: one plain name.
bool IsSingleName(const char* name) {
    std::string_view n(name != nullptr ? name : "");
    // Callers join the name to a folder, so both kinds of slash and the dot names are refused:
    // "../x" and "sub\x" fail, "x.pdf" passes.
    return !n.empty() && n != "." && n != ".." && n.find_first_of("/\\") == std::string_view::npos;
}

// Returns 0 so that a caller can report the refusal and fail in one statement.
int Refused(const char* what, const char* name) {
    Tell(std::string("Neispravno ime datoteke za ") + what + ": " + (name != nullptr ? name : ""));
    return 0;
}

// Ends one process: asked first, killed outright when it was asked before or the request fails.
bool EndProcess(pid_t pid, std::set<pid_t>& asked) {
    const bool askedBefore = asked.count(pid) != 0;
    // A nonzero result means the request was delivered, not that the process has ended. The set
    // carries the memory between scans: a process met for the first time is asked and, if that
    // fails, forced at once; one met again is only forced.
    if (TerminateProcess(pid, askedBefore) != 0 || (!askedBefore && TerminateProcess(pid, true) != 0)) {
        asked.insert(pid);
        return true;
    }
    return false;
}

// Names the setting behind the command, so the user knows which entry to correct; null leaves that
// line out for a program that has no setting.
void TellNotStarted(const std::vector<std::string>& argv, const std::string& error, const char* setting) {
    std::string text = "Program se ne može pokrenuti: " + (argv.empty() ? std::string("-") : argv[0]);
    if (!error.empty())
        text += "\n" + error;
    if (setting != nullptr)
        text += std::string("\nPostavka: ") + kProgramsSection + "\\" + setting;
    Tell(text);
}

// An empty command, as a blank setting gives, counts as a failed start and is reported like one.
pid_t StartArgv(const std::vector<std::string>& argv, const char* setting) {
    std::string error;
    pid_t pid = argv.empty() ? -1 : StartDetached(argv, &error);
    if (pid < 0)
        TellNotStarted(argv, error, setting);
    return pid;
}

// A viewer given a file that is not there complains only where nobody looks: the file is named here.
int StartWithFile(HelperProgram program, const std::string& path) {
    std::error_code error;
    // The error_code form keeps an unreadable path from throwing; it counts as missing, and so
    // does a folder.
    if (!std::filesystem::is_regular_file(path, error)) {
        Tell("Datoteka ne postoji: " + path);
        return 0;
    }
    return StartHelper(program, {path}) > 0 ? 1 : 0;
}

// Runs of spaces and tabs separate words and never yield an empty one: "lp  -o raw" gives three
// words. Quotes have no special meaning and stay part of the word.
std::vector<std::string> SplitWords(const std::string& text) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t')
            ++i;
        if (i > start)
            words.push_back(text.substr(start, i - start));
    }
    return words;
}

}  // namespace

// Scans repeatedly until a scan finds no process of the name but this one. A process that ends
// when asked costs two scans and two pauses: the first asks, the second finds nothing and returns
// 1. With nothing to end there is still one pause. The calling process is skipped, so a program
// may pass its own name.
int KillProcessByName(const char* name, int pauseMs) {
    std::set<pid_t> asked;
    const pid_t self = getpid();
    for (int scan = 0; scan < kMaxScans; ++scan) {
        bool ended = false;
        for (const ProcessEntry& p : ListProcessesByName(name)) {
            if (p.pid == self)
                continue;
            if (!EndProcess(p.pid, asked)) {
                SleepMs(pauseMs);
                return 0;
            }
            ended = true;
        }
        SleepMs(pauseMs);
        if (!ended)
            return 1;
    }
    // Still there after every scan: it would not end.
    for (const ProcessEntry& p : ListProcessesByName(name)) {
        if (p.pid != self)
            return 0;
    }
    return 1;
}

// Does not leave out the calling process, as KillProcessByName does.
int IsProcessRunning(const char* name) {
    return ListProcessesByName(name).empty() ? 0 : 1;
}

int KillOtherInstances(const char* name, int pauseMs) {
    int result = 1;
    std::set<pid_t> asked;
    std::vector<ProcessEntry> found = ListProcessesByName(name);
    // The first entry of the list is kept, whichever process it is, and the rest get one pass;
    // nothing checks afterwards that they have gone.
    for (size_t i = 1; i < found.size(); ++i) {
        if (!EndProcess(found[i].pid, asked)) {
            result = 0;
            break;
        }
    }
    // The pause lets the ended instances let go of the database and the ports; a start that found
    // none has nothing to wait for.
    if (!asked.empty() || result == 0) {
        SleepMs(pauseMs);
    }
    return result;
}

int QCopyFile(const char* source, const char* destination, char* errmsg, size_t errmsgSize) {
    std::error_code error;
    const std::string to = MapPath(destination);
    // With no copy options an existing destination is an error, so nothing is overwritten. The
    // error_code form turns file system errors into a 0 return instead of an exception.
    const bool copied = !to.empty() && std::filesystem::copy_file(MapPath(source), to, std::filesystem::copy_options::none, error);
    if (copied)
        return 1;
    char text[1024];
    std::snprintf(text, sizeof text, "Error QCopyFile %s u %s", source, destination);
    StrCopyBounded(errmsg, errmsgSize, text);
    TraceWrite("%s", text);
    return 0;
}

// Takes the first line that is not blank, cutting blanks and a carriage return from its end but
// keeping its indentation: "\n  failed \r\n" gives "  failed".
std::string FirstLine(const std::string& output) {
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos)
            end = output.size();
        std::string_view line(output.data() + start, end - start);
        if (line.find_first_not_of(" \t\r") != std::string_view::npos)
            return std::string(line.substr(0, line.find_last_not_of(" \t\r") + 1));
        start = end + 1;
    }
    return std::string();
}

// Succeeds only on exit code 0. Below 0 the program did not run and the error holds the reason;
// above 0 it holds the first line the program printed. On failure the error pointer is written
// without a test, so it must not be null.
bool RunHelperAndWait(HelperProgram program, const std::vector<std::string>& arguments, const RunOptions& options,
                      std::string* error, std::string* printed) {
    std::vector<std::string> argv = HelperCommand(program);
    const std::string tool = argv.empty() ? std::string("?") : std::filesystem::path(argv[0]).filename().string();
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::string output, why;
    const int code = RunAndWait(argv, options, &output, &why);
    // Handed over before the exit code is judged, so the caller has the output of a failed run
    // too.
    if (printed != nullptr)
        *printed = output;
    if (code == 0)
        return true;
    *error = tool + ": " + (code < 0 ? why : FirstLine(output));
    return false;
}

void SetLauncherMessage(LauncherMessageFn show) {
    g_message = show;
}

LauncherMessageFn LauncherMessage() {
    return g_message;
}

void SetLauncherSettings(SettingsStore* store) {
    g_settings = store;
}

SettingsStore* LauncherSettings() {
    return g_settings;
}

std::vector<std::string> HelperCommand(HelperProgram program) {
    const HelperProgramEntry& entry = EntryOf(program);
    SettingsStore& store = g_settings != nullptr ? *g_settings : ProgramSettings();
    std::vector<std::string> words = SplitWords(store.GetString(kProgramsSection, entry.setting, entry.defaultCommand));
    const std::string help = HelpFolder();
    const std::string root = RootFolder();
    // Placeholders are filled in after the split, so a folder with a space in its path stays
    // within one word: with the root "/opt/my app", "{root}/x" becomes the single word "/opt/my
    // app/x".
    for (std::string& w : words) {
        ReplaceAll(w, "{help}", help);
        ReplaceAll(w, "{root}", root);
    }
    return words;
}

// Derived from the setting in force, so closing a helper by name follows a changed command:
// "/usr/bin/matchbox-keyboard" gives "matchbox-keyboard".
std::string HelperProcessName(HelperProgram program) {
    std::vector<std::string> command = HelperCommand(program);
    if (command.empty())
        return {};
    return std::filesystem::path(command[0]).filename().string();
}

pid_t StartHelper(HelperProgram program, const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = HelperCommand(program);
    // An empty command stays empty; with arguments added, the first of them would be taken for the
    // program.
    if (!argv.empty())
        argv.insert(argv.end(), arguments.begin(), arguments.end());
    return StartArgv(argv, EntryOf(program).setting);
}

// Returns the exit code as it is. Only a negative code, for a program that could not be run, is
// reported to the user; a caller has to judge a positive one itself.
int RunHelper(HelperProgram program, const std::vector<std::string>& arguments, std::string_view input) {
    std::vector<std::string> argv = HelperCommand(program);
    std::string error;
    int code = -1;
    if (!argv.empty()) {
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        code = RunWithInput(argv, input, &error);
    }
    if (code < 0)
        TellNotStarted(argv, error, EntryOf(program).setting);
    return code;
}

// The kind is the position of the marker plus one, and the first wins when both folders exist. The
// call also changes the disk: a plain file found under a marker's name is deleted.
int TouchFrontEndKind() {
    static const char* const kMarkers[] = {"C:\\1ORBELAN\\VELMAR", "C:\\1ORBELAN\\DORNIK"};
    for (int kind = 1; kind <= 2; ++kind) {
        const std::string path = MapPath(kMarkers[kind - 1]);
        // unlink leaves a folder alone: only a folder marks an installed front end.
        ::unlink(path.c_str());
        std::error_code error;
        if (std::filesystem::exists(path, error))
            return kind;
    }
    return 0;
}

void CloseOnScreenKeyboard(int kind) {
    // Kind 0, no front end installed, closes nothing.
    if (kind != 1 && kind != 2)
        return;
    const std::string name =
        HelperProcessName(kind == 1 ? HelperProgram::OnScreenKeyboard : HelperProgram::FrontEndKeyboard);
    // The name is empty when the setting is blank. By default both keyboards are the same program,
    // so closing either kind ends every process of it.
    if (!name.empty())
        KillProcessByName(name.c_str(), 50);
}

void StartOnScreenKeyboard() {
    if (g_registrySettings.Touch == 0)
        return;
    ReleaseShiftKey();
    // The old keyboard is closed before the new one starts; the other way round, closing by name
    // would end the new one too.
    CloseOnScreenKeyboard(TouchFrontEndKind());
    StartOnScrKbd();
}

int StartOnScrKbd() {
    return StartHelper(HelperProgram::OnScreenKeyboard) > 0 ? 1 : 0;
}

int StartBOnScrKbd() {
    return StartHelper(HelperProgram::FrontEndKeyboard) > 0 ? 1 : 0;
}

int StartMsOsk() {
    return StartHelper(HelperProgram::ServiceKeyboard) > 0 ? 1 : 0;
}

void ReleaseShiftKey() {}

int StartPdfViewer(const char* fileName) {
    if (!IsSingleName(fileName))
        return Refused("PDF", fileName);
    return StartWithFile(HelperProgram::PdfViewer, HelpFolder() + "/" + fileName);
}

int StartWordViewer(const char* documentName, const char* languageCode) {
    if (!IsSingleName(documentName))
        return Refused("Word", documentName);
    std::string_view language(languageCode != nullptr ? languageCode : "");
    // Any code other than exactly "EN" or "SLO", null and lower case included, selects the "hr_"
    // document: "a.doc" with "SLO" opens "sl_a.doc".
    const char* prefix = language == "EN" ? "en_" : language == "SLO" ? "sl_" : "hr_";
    return StartWithFile(HelperProgram::WordViewer, MapPath(std::string("C:\\1ORBELAN\\HELP\\") + prefix + documentName));
}

int StartCalculator() {
    return StartHelper(HelperProgram::Calculator) > 0 ? 1 : 0;
}

int StartHelpProgram(const char* programName) {
    if (!IsSingleName(programName))
        return Refused("program", programName);
    // The path is a single word of the command, so spaces in it do no harm and no arguments can be
    // passed.
    return StartArgv({HelpFolder() + "/" + programName}, nullptr) > 0 ? 1 : 0;
}

int OpenHelpInNotepad(const char* fileName) {
    if (!IsSingleName(fileName))
        return Refused("tekst", fileName);
    return StartWithFile(HelperProgram::TextEditor, HelpFolder() + "/" + fileName);
}

int StartLavrenix() {
    return StartHelper(HelperProgram::Lavrenix) > 0 ? 1 : 0;
}

int StartRemoteSupport(const char* arguments) {
    // The caller's words follow those of the configured command; null adds none.
    return StartHelper(HelperProgram::RemoteSupport, SplitWords(arguments != nullptr ? arguments : "")) > 0 ? 1 : 0;
}

// Signals by rewriting a file with the current time: 09:05:07.042 is written as "090507042". If
// the file cannot be opened it waits a second and tries once more, then gives up without a
// message.
void SignalRemoteSupport() {
    const std::string path = MapPath("C:\\1ORBELAN\\rvncsvr\\ChgVNCFile.log");
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt > 0)
            SleepMs(1000);
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        if (!file)
            continue;
        const LocalTime now = LocalNow();
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%02d%02d%02d%03d\n", now.hour, now.minute, now.second, now.millisecond);
        file << stamp;
        return;
    }
}

int ShowTaskbar(int /*show*/) {
    return 0;
}

namespace {

int SelectRegister(gui::Host& host, char* workingRegister, size_t registerSize, const char* firmCode,
                   const char* firmName, const char* activity, FirmRegisterLookup lookup) {
    // The lookup works on a copy, so a failed one leaves the caller's register untouched.
    char found[64];
    StrCopyBounded(found, workingRegister);
    char errmsg[1024] = "";
    // Nonzero means found. A null lookup counts as a failure, and the message then carries only
    // the firm's name.
    if (lookup != nullptr && lookup(found, firmCode, activity, errmsg) != 0) {
        StrCopyBounded(workingRegister, registerSize, found);
        return 1;
    }
    host.Message(std::string(errmsg) + "\nZa firmu: " + (firmName != nullptr ? firmName : ""));
    return 0;
}

}  // namespace

int SelectFirmRegister(gui::Host& host, char* workingRegister, size_t registerSize, const char* firmCode,
                       const char* firmName, FirmRegisterLookup lookup) {
    // A null activity tells the lookup that only the firm matters.
    return SelectRegister(host, workingRegister, registerSize, firmCode, firmName, nullptr, lookup);
}

int SelectFirmActivityRegister(gui::Host& host, char* workingRegister, size_t registerSize,
                               const char* firmCode, const char* firmName, const char* activity,
                               FirmRegisterLookup lookup) {
    // Null is turned into an empty text, so the lookup can still tell this call from one by firm
    // alone.
    return SelectRegister(host, workingRegister, registerSize, firmCode, firmName, activity != nullptr ? activity : "",
                          lookup);
}
