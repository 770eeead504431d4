#pragma once
// The report program's application: start-up in its fixed order and the one way a run ends. A
// run serves the requests of its program code, its own and any that wait beside it, one after the
// other: for each it claims the request, reads the main program's settings, connects to the server
// and database the request names, reads the server date and the home currency, and hands over to
// the view. A damaged request, one whose server or database cannot be connected to, and one whose run
// failed (its reading, its printing) is shown, logged and kept aside, and the run goes on with the
// next: it would fail again in every run. A
// start-up failure of the run's own (the settings) gives the request back for the next run and ends
// the run with 1; otherwise the run ends with 0 once no request is left, or with 1 when one of them
// was kept aside.

#include <memory>
#include <string>

#include <QEventLoop>

#include "platform/gui/host.h"
#include "report/page/report_catalog.h"
#include "report/shell/run_control.h"

class CMainFrame;
class CMirvexView;

class CMirvexApp final {
public:
    // programName: the executable's name, which carries the program code.
    CMirvexApp(std::string programName, ReportCatalog catalog);
    ~CMirvexApp();
    CMirvexApp(const CMirvexApp&) = delete;
    CMirvexApp& operator=(const CMirvexApp&) = delete;

    // Takes the next request: true when the view runs it; false when its part of the run ended
    // (ExitCode says how).
    bool InitInstance();
    // InitInstance and the run of its request, again while requests are left; the exit code.
    int Run();
    int ExitCode() const { return exitCode_; }
    bool Ended() const { return run_.Ended(); }

    // Ends the run of the request with the exit code: the timers stop, the windows go; with 0 Run
    // goes on with the next request.
    void EndRun(int exitCode) { run_.EndRun(exitCode); }

    // Timer intervals of the view, for the next InitInstance (tests shorten them).
    void SetTimerIntervals(int dispatchMs, int idleMs);

    CMainFrame* Frame() const { return frame_.get(); }
    CMirvexView* View() const;

private:
    bool Fail(int exitCode);
    // What ending the run does, once, through run_.
    void Finish(int exitCode);
    // Shows the text and writes the logged one to the month log, on one line.
    void Tell(const std::string& text, const std::string& logged, gui::Icon icon = gui::Icon::Exclamation);
    // A request of a program code this system has no printouts for.
    bool RefuseForeignRequest();
    // Keeps the claimed request aside; the text that says why and names the kept file.
    std::string SetAside(const std::string& why);
    // A request kept aside, damaged or not served; message says why and names the kept file. The
    // run goes on with the next request.
    bool RefuseRequest(const std::string& message, gui::Icon icon);

    std::string programName_;
    ReportCatalog catalog_;
    // Before the frame, whose view holds it.
    RunControl run_{[this](int exitCode) { Finish(exitCode); }};
    std::unique_ptr<CMainFrame> frame_;
    QEventLoop loop_;
    int dispatchMs_ = 200;
    int idleMs_ = 10000;
    int exitCode_ = 0;
    bool nextRequest_ = false;  // the run goes on with the next waiting request
};
