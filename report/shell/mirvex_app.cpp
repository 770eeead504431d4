#include "report/shell/mirvex_app.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/db_core.h"
#include "common/month_log.h"
#include "common/report_request.h"
#include "common/text.h"
#include "platform/gui/host.h"
#include "report/page/report_state.h"
#include "report/shell/mirvex_params.h"
#include "report/shell/mirvex_view.h"
#include "report/shell/request_intake.h"

CMirvexApp::CMirvexApp(std::string programName, ReportCatalog catalog)
    : programName_(std::move(programName)), catalog_(catalog) {}

CMirvexApp::~CMirvexApp() = default;

CMirvexView* CMirvexApp::View() const { return frame_ ? frame_->View() : nullptr; }

void CMirvexApp::SetTimerIntervals(int dispatchMs, int idleMs) {
    dispatchMs_ = dispatchMs;
    idleMs_ = idleMs;
}

bool CMirvexApp::Fail(int exitCode) {
    ReleaseReportRequest();
    exitCode_ = exitCode;
    run_.MarkEnded();
    return false;
}

void CMirvexApp::Tell(const std::string& text, const std::string& logged, gui::Icon icon) {
    gui::DefaultHost().Message(text, icon);
    // One line of the log, whatever lines the text has.
    std::string line = "Mirvex: ";
    for (const char c : logged) {
        if (c != '\r' && c != '\n') {
            line += c;
        } else if (line.back() != ' ') {
            line += ' ';
        }
    }
    MonthLog(line.c_str());
}

bool CMirvexApp::RefuseForeignRequest() {
    char text[160];
    std::snprintf(text, sizeof text, "Ispis programa %s, izvještaj %s, nije dio ovog sustava.",
                  g_reportState.programCode, g_reportRequest.reportCode);
    Tell(text, std::string(text) + " - zahtjev obrisan");
    DeleteReportRequest();
    nextRequest_ = true;
    run_.MarkEnded();
    return false;
}

bool CMirvexApp::RefuseRequest(const std::string& message, gui::Icon icon) {
    Tell(message, message, icon);
    exitCode_ = 1;
    nextRequest_ = true;
    run_.MarkEnded();
    return false;
}

std::string CMirvexApp::SetAside(const std::string& why) {
    const std::string kept = SetAsideReportRequest();
    return why + "\nZahtjev nije ispisan i spremljen je kao " + kept + " !!!";
}

bool CMirvexApp::InitInstance() {
    exitCode_ = 0;
    run_.Restart();
    nextRequest_ = false;
    frame_.reset();
    std::memset(&g_reportState, 0, sizeof g_reportState);
    StrCopyBounded(g_reportState.programCode, ProgramCodeFromName(programName_));

    // Each request names its own server and database.
    if (g_dbConnection.connected != 0) {
        SqlDisconnect(&g_dbConnection);
    }
    SqlClearConnection(&g_dbConnection);
    std::string damaged;
    if (ReadReportRequest(g_reportState.programCode, &damaged) == 0) {
        if (!damaged.empty()) {
            return RefuseRequest(damaged, gui::Icon::Exclamation);
        }
        run_.MarkEnded();
        return false;
    }
    bool served = std::strcmp(g_reportState.programCode, kMirvexProgramCode) == 0;
    for (const ReportCatalogRow& row : catalog_) {
        served = served || std::strcmp(row.program, g_reportState.programCode) == 0;
    }
    if (!served) {
        return RefuseForeignRequest();
    }
    if (ReadRegParams() == 0) {
        return Fail(1);
    }
    // The server and database are the request's own, and the login is that of the main program,
    // which wrote the request: one that cannot connect is set aside, never to hold up the others.
    std::string failure;
    if (ConnectReportDatabase(&failure) == 0) {
        return RefuseRequest(SetAside(failure), gui::Icon::Stop);
    }
    ReadServerParams();

    frame_ = std::make_unique<CMainFrame>(run_, catalog_);
    frame_->View()->SetTimerIntervals(dispatchMs_, idleMs_);
    frame_->View()->OnInitialUpdate();
    // Only a request printed at once runs without the window.
    if (g_reportRequest.printMode[0] != 'A') {
        frame_->show();
    }
    return true;
}

int CMirvexApp::Run() {
    // A request that waits beside this run's own may have no run of its own to come (one that could
    // not start gave it back): every request of the code is served before the run ends.
    int worst = 0;
    do {
        if (InitInstance() && !run_.Ended()) {
            loop_.exec();
        }
        worst = std::max(worst, exitCode_);
    } while (nextRequest_);
    exitCode_ = worst;
    return exitCode_;
}

void CMirvexApp::Finish(int exitCode) {
    exitCode_ = exitCode;
    nextRequest_ = exitCode == 0;
    if (CMirvexView* view = View()) {
        view->StopTimers();
    }
    if (frame_) {
        frame_->hide();
    }
    // A request that failed would fail again at its next run: it is kept aside and the run goes on.
    if (!run_.Failure().empty()) {
        const std::string told = SetAside(run_.Failure());
        Tell(told, told, gui::Icon::Stop);
        nextRequest_ = true;
    }
    loop_.exit(exitCode);
}
