/*
 * Takes a run from start-up to its exit code. Run calls InitInstance, which checks the claimed
 * request, connects and builds the frame, and then waits in the event loop until the view's side
 * calls EndRun. The flag ended_ ties these together: it tells Run not to wait and makes a second
 * EndRun do nothing.
 */
#include "report/mirvex_app.h"

#include <cstdio>
#include <cstring>

#include "common/db_core.h"
#include "common/month_log.h"
#include "common/report_request.h"
#include "common/text.h"
#include "platform/gui/host.h"
#include "report/mirvex_params.h"
#include "report/mirvex_view.h"
#include "report/report_state.h"
#include "report/request_intake.h"

CMirvexApp::CMirvexApp(std::string programName, ReportCatalog catalog)
    : programName_(std::move(programName)), catalog_(catalog) {}

// Defined here because the header only forward-declares CMainFrame, and unique_ptr needs the full
// type to delete it.
CMirvexApp::~CMirvexApp() = default;

CMirvexView* CMirvexApp::View() const { return frame_ ? frame_->View() : nullptr; }

void CMirvexApp::SetTimerIntervals(int dispatchMs, int idleMs) {
    dispatchMs_ = dispatchMs;
    idleMs_ = idleMs;
}

// Returns false so that a start-up step can fail and leave InitInstance in one statement.
bool CMirvexApp::Fail(int exitCode) {
    ReleaseReportRequest();
    exitCode_ = exitCode;
    ended_ = true;
    return false;
}

bool CMirvexApp::RefuseForeignRequest() {
    char text[160];
    std::snprintf(text, sizeof text, "Ispis programa %s, izvještaj %s, nije dio ovog sustava.",
                  g_reportState.programCode, g_reportRequest.reportCode);
    gui::DefaultHost().Message(text, gui::Icon::Exclamation);
    char logLine[200];
    std::snprintf(logLine, sizeof logLine, "Mirvex: %s - zahtjev obrisan", text);
    MonthLog(logLine);
    // Deleted and not released, so that the next run does not meet the same request again.
    DeleteReportRequest();
    exitCode_ = 0;
    ended_ = true;
    return false;
}

bool CMirvexApp::InitInstance() {
    exitCode_ = 0;
    ended_ = false;
    // Has to come before the program code is copied in, as it clears the whole state.
    std::memset(&g_reportState, 0, sizeof g_reportState);
    StrCopyBounded(g_reportState.programCode, ProgramCodeFromName(programName_));

    SqlClearConnection(&g_dbConnection);
    // Ends with code 0 and, unlike the failures below, releases nothing.
    if (ReadReportRequest(g_reportState.programCode) == 0) {
        ended_ = true;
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
    if (ConnectReportDatabase() == 0) {
        return Fail(1);
    }
    ReadServerParams();

    frame_ = std::make_unique<CMainFrame>(*this, catalog_);
    frame_->View()->SetTimerIntervals(dispatchMs_, idleMs_);
    frame_->View()->OnInitialUpdate();
    // Only a request printed at once runs without the window.
    if (g_reportRequest.printMode[0] != 'A') {
        frame_->show();
    }
    return true;
}

int CMirvexApp::Run() {
    // EndRun may already have been called during OnInitialUpdate. An exit sent before exec has no
    // effect in Qt, so without this test the loop would wait for an end that has passed.
    if (InitInstance() && !ended_) {
        loop_.exec();
    }
    return exitCode_;
}

void CMirvexApp::EndRun(int exitCode) {
    // The first end wins; a later call cannot change the exit code.
    if (ended_) {
        return;
    }
    ended_ = true;
    exitCode_ = exitCode;
    if (CMirvexView* view = View()) {
        view->StopTimers();
    }
    if (frame_) {
        frame_->hide();
    }
    loop_.exit(exitCode);
}
