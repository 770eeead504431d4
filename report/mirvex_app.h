#pragma once
// The report program's application: start-up in its fixed order and the one way a run ends. A
// run serves one request: it claims the request of its program code, reads the main program's
// settings, connects to the server and database the request names, reads the server date and the
// home currency, and hands over to the view. Start-up failures give the request back for the next
// run and end with 1; the ends of a run that served its request end with 0.

#include <memory>
#include <string>

#include <QEventLoop>

#include "report/report_catalog.h"
#include "report/run_control.h"

class CMainFrame;
class CMirvexView;

class CMirvexApp final : public RunControl {
public:
    // programName: the executable's name, which carries the program code.
    CMirvexApp(std::string programName, ReportCatalog catalog);
    ~CMirvexApp();
    CMirvexApp(const CMirvexApp&) = delete;
    CMirvexApp& operator=(const CMirvexApp&) = delete;

    // True when the view runs the request; false when the run ended (ExitCode says how).
    bool InitInstance();
    // InitInstance, then the run until it ends; the exit code.
    int Run();
    int ExitCode() const { return exitCode_; }
    bool Ended() const override { return ended_; }

    // Ends the run with the exit code: the timers stop, the windows go, Run returns.
    void EndRun(int exitCode) override;

    // Timer intervals of the view, for the next InitInstance (tests shorten them).
    void SetTimerIntervals(int dispatchMs, int idleMs);

    CMainFrame* Frame() const { return frame_.get(); }
    CMirvexView* View() const;

private:
    bool Fail(int exitCode);
    // A request of a program code this system has no printouts for.
    bool RefuseForeignRequest();

    std::string programName_;
    ReportCatalog catalog_;
    std::unique_ptr<CMainFrame> frame_;
    QEventLoop loop_;
    int dispatchMs_ = 200;
    int idleMs_ = 10000;
    int exitCode_ = 0;
    bool ended_ = false;
};
