#pragma once
// The main program's application: start-up in its fixed order (InitInstance), the exit path
// (ExitInstance), the end of the program from anywhere (TerminateApplication), the first-start
// creation of the database (AttachDatabase) and the root-folder check.
//
// Every start-up step that fails shows its message and ends the program before any window is
// shown. A failed step ends with exit code 1; the program ends with 0 after a cancelled login,
// after the year-2006 settings dialog and after the first start that created the database.

#include <functional>
#include <memory>

class CMainFrame;

// The version of the database that this program works with.
inline constexpr char kProgramDbVersion[] = "F.0.0.0";
// The database files that start-up warns about, in kilobytes.
inline constexpr int kDatabaseSizeLimitKb = 1700000;
// The file that marks the program's own folder.
inline constexpr char kMarkerFile[] = "pelvant.ico";

// Ends the process at once with the exit code, without the exit path. Tests put a recorder in its
// place (an empty hook restores the real end); every caller returns right after it.
void EndProcess(int exitCode);
void SetProcessEndHook(std::function<void(int)> hook);
std::function<void(int)> ProcessEndHook();
// True, with the code, once EndProcess ran under a recorder.
bool ProcessEndRequested(int* exitCode = nullptr);

// Runs the exit path, closes the main window and ends the process with the exit code.
void TerminateApplication(int exitCode);

// First start without a configured database: creates DKOLMAR<year> with its initial operators,
// stores its name in the settings, shows the access codes and ends the process with 0. 0 when the
// database could not be made (the error has been shown).
int AttachDatabase();

// Stores the folder of the program path as ProgramFolder and checks that the marker file lies in
// it. 1 when it does; otherwise the message is shown and the process ends.
int CheckRootFolder(const char* programPath, const char* markerFile);

class CBrovanApp {
public:
    CBrovanApp();
    ~CBrovanApp();
    CBrovanApp(const CBrovanApp&) = delete;
    CBrovanApp& operator=(const CBrovanApp&) = delete;

    // True when the main window is shown; false when start-up ended (ExitCode says how).
    bool InitInstance();
    // The exit path; the program's exit code.
    int ExitInstance();
    int ExitCode() const { return exitCode_; }

    CMainFrame* MainFrame() const { return frame_.get(); }

    // Where start-up reads the screen width (tests give their own).
    void SetScreenWidthSource(std::function<int()> source) { screenWidth_ = std::move(source); }

private:
    bool Fail(const char* message);

    std::function<int()> screenWidth_;
    std::unique_ptr<CMainFrame> frame_;
    int exitCode_ = 0;
    bool exitPathRun_ = false;
};

// The application of this process (the one created last); nullptr before.
CBrovanApp* TheApp();
