/*
 * Serves one claimed request inside the window, from the first timer tick to the end of its run.
 * The dispatch tick looks up a catalogue row, which either makes a report, prepared and then
 * printed or previewed, or runs a POS printout. The flags printing, previewing and busy in
 * g_reportState hold off the idle tick while work goes on. A run ends through
 * DiscardRequestsAndExit, which deletes the request, or through FailRun, which leaves it to be
 * kept aside.
 */
#include "report/shell/mirvex_view.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <cstring>
#include <string>

#include "common/db_connection.h"
#include "common/failure_text.h"
#include "common/report_request.h"
#include "common/text.h"
#include "platform/gui/host.h"
#include "platform/print/preview.h"
#include "platform/print/qt_surface.h"
#include "report/page/report_base.h"
#include "report/page/report_state.h"
#include "report/pos/pos_output_rpt.h"
#include "report/shell/request_intake.h"

namespace print = platform::print;

namespace {

print::Orientation OrientationOf(const CReportBase& report) {
    return report.landscape == 1 ? print::Orientation::Landscape : print::Orientation::Portrait;
}

// The printer the print dialog starts from: the default printer, or a PDF file when there is none.
std::unique_ptr<QPrinter> PresetPrinter(print::Orientation orientation) {
    std::string error;
    if (std::unique_ptr<QPrinter> printer = print::MakePrinter("", orientation, error)) {
        return printer;
    }
    return print::MakePdfPrinter("", orientation);
}

// The preview's own print command, found by what it says.
QAction* PreviewPrintAction(QPrintPreviewDialog& preview) {
    // The mnemonic mark is dropped before comparing, so "&Print" matches. With a translated Qt
    // nothing may match, and the caller then leaves the preview's commands as they are.
    for (QAction* action : preview.findChildren<QAction*>()) {
        if (action->text().remove('&') == QStringLiteral("Print")) {
            return action;
        }
    }
    return nullptr;
}

}  // namespace

CMirvexView::CMirvexView(RunControl& run, ReportCatalog catalog, QWidget* parent)
    : QWidget(parent), run_(run), catalog_(catalog) {
    // Dispatch fires once per start; the idle timer repeats, so a tick skipped during work is
    // followed by another. Neither runs before OnInitialUpdate.
    dispatchTimer_.setSingleShot(true);
    dispatchTimer_.setInterval(200);
    idleTimer_.setInterval(10000);
    connect(&dispatchTimer_, &QTimer::timeout, this, [this] { OnTimer(kDispatchTimer); });
    connect(&idleTimer_, &QTimer::timeout, this, [this] { OnTimer(kIdleTimer); });
}

CMirvexView::~CMirvexView() = default;

void CMirvexView::SetTimerIntervals(int dispatchMs, int idleMs) {
    dispatchTimer_.setInterval(dispatchMs);
    idleTimer_.setInterval(idleMs);
}

void CMirvexView::OnInitialUpdate() {
    dispatchTimer_.start();
    idleTimer_.start();
}

void CMirvexView::StopTimers() {
    dispatchTimer_.stop();
    idleTimer_.stop();
}

void CMirvexView::OnTimer(int id) {
    if (run_.Ended()) {
        return;
    }
    if (id == kDispatchTimer) {
        dispatchTimer_.stop();
        // The flags are global and outlive a request: a 1 left by the one before would hold off
        // the idle tick. posSettingsLoaded at 0 makes the POS settings be read again.
        posSettingsLoaded = 0;
        g_reportState.printing = 0;
        g_reportState.previewing = 0;
        g_reportState.busy = 0;
        ReportDispatch();
    } else if (id == kIdleTimer) {
        // With a preview open, previewing is 1 and the ticks at 10 s, 20 s and so on do nothing;
        // the first tick that finds all three flags at 0 ends the run.
        if (g_reportState.printing == 0 && g_reportState.previewing == 0 && g_reportState.busy == 0) {
            DiscardRequestsAndExit();
        }
    }
}

void CMirvexView::ReportDispatch() {
    const int code = ReportCodeNumber(g_reportRequest.reportCode);
    if (const ReportCatalogRow* row = FindCatalogRow(catalog_, g_reportState.programCode, code)) {
        RunReport(*row);
    }
    // A run that failed has ended by now, and its request must stay. Otherwise the request goes
    // even while a preview is still open; DiscardRequestsAndExit later finds nothing claimed and
    // goes on. After an unknown code the run stays open until an idle tick ends it.
    if (run_.Ended()) {
        return;
    }
    DeleteReportRequest();
}

void CMirvexView::RunReport(const ReportCatalogRow& row) {
    if (row.makeReport != nullptr) {
        report_ = row.makeReport(g_serverDateTime.dateText);
        if (g_reportRequest.printMode[0] == 'A') {
            OnFilePrint();
        } else {
            OnFilePrintPreview();
        }
    } else if (row.posPrintout != nullptr) {
        RunPosReport(row);
    }
}

void CMirvexView::RunPosReport(const ReportCatalogRow& row) {
    // The printout has told why it wrote nothing (its reading, the printer's port).
    if (CheckDirectPrintParams() == 1 && row.posPrintout() == 0) {
        run_.FailRun("Ispis na POS pisač nije uspio.");
    }
    // Cleared whatever the outcome, because CheckDirectPrintParams raises busy and leaves it up;
    // at 1 it would keep the idle tick from ending the run.
    g_reportState.busy = 0;
}

int CMirvexView::CheckDirectPrintParams() {
    g_reportState.busy = 1;
    if (posSettingsLoaded == 1) {
        return 1;
    }
    QGetRimParamsRpt(1);
    const PosPrinterRec& printer = g_posPrinterParams.printer;
    std::string unusable;
    if (printer.bPrintSer == 0) {
        unusable = "Error - Enable <Print server parametar>";
    }
    // Both faults are gathered before the run fails: bPrintSer 0 and a blank name give two lines,
    // a blank name alone gives one without a leading line break.
    if (StrIsSpaces(printer.szPrintSer) != 0) {
        unusable += std::string(unusable.empty() ? "" : "\n") + "Error - POS printer name ?";
    }
    if (!unusable.empty()) {
        // The request was not printed: it is kept aside with the reason, and the run goes on.
        run_.FailRun(unusable);
        return 0;
    }
    posSettingsLoaded = 1;
    return 1;
}

// After false the run has ended, so callers must only return. A blank text is not shown, but the
// request is deleted all the same.
bool CMirvexView::PrepareReport() {
    char text[kReportErrorSize] = "";
    if (report_->Prepare(text, sizeof text)) {
        return true;
    }
    // A reading that failed is no empty report: its request is kept aside with the reason.
    if (CarriesSqlFailure(text)) {
        run_.FailRun(UserFailureText(text));
        return false;
    }
    if (StrRTrimLen(text) > 0) {
        gui::HostFor(this).Message(text);
    }
    DiscardRequestsAndExit();
    return false;
}

print::PageDrawer CMirvexView::Drawer() {
    // The drawer uses report_ at each call, so the report must outlive the preview that paints
    // with it. morePages, as PrintPage leaves it, decides whether another page follows.
    return [this](print::Surface& surface, print::PrintInfo& info) {
        report_->PrepareFonts(surface, info);
        report_->PrintPage(surface, info, info.currentPage);
        info.continuePrinting = report_->morePages != 0;
    };
}

void CMirvexView::PrintToChosenPrinter(bool fromPreview) {
    std::unique_ptr<QPrinter> printer = PresetPrinter(OrientationOf(*report_));
    if (!gui::HostFor(this).PrintSetup(*printer)) {
        // Cancelling over a preview clears only printing; previewing stays 1 and still holds off
        // the idle tick. Without a preview, cancelling deletes the request and ends the run with
        // 0.
        if (fromPreview) {
            g_reportState.printing = 0;  // the preview stays open
        } else {
            DiscardRequestsAndExit();
        }
        return;
    }
    // The preview made the fonts for its own page; the printer's may be narrower.
    report_->DeleteFonts();
    std::string error;
    std::unique_ptr<print::QtSurface> surface = print::QtSurface::Open(*printer, error);
    print::PrintInfo info;
    info.continuePrinting = report_->morePages != 0;
    const bool printed = surface && print::PrintDocument(*surface, info, Drawer(), error) != 0;
    surface.reset();
    if (!printed) {
        if (fromPreview) {
            // Cut off before FailRun: finished leads to OnEndPrinting, which would delete the
            // request that has to be kept.
            disconnect(preview_.get(), &QDialog::finished, this, nullptr);
            preview_->hide();
        }
        report_->DeleteFonts();
        run_.FailRun("Ispis nije uspio: " + error);
        return;
    }
    if (fromPreview) {
        preview_->accept();  // its end ends the run
    } else {
        OnEndPrinting();
    }
}

void CMirvexView::OnFilePrint() {
    // Raised before the reading and the print dialog, so an idle tick during either does not end
    // the run.
    g_reportState.printing = 1;
    if (PrepareReport()) {
        PrintToChosenPrinter(false);
    }
}

void CMirvexView::OnFilePrintPreview() {
    g_reportState.previewing = 1;
    if (!PrepareReport()) {
        return;
    }
    preview_ = print::MakePreviewDialog(OrientationOf(*report_), Drawer(), window());
    preview_->setWindowTitle(QStringLiteral("Mirvex"));
    // The preview's print command prints through the print dialog of the run, then ends the run.
    if (QAction* printAction = PreviewPrintAction(*preview_)) {
        // Removes the connections the action came with; otherwise a click would start the
        // preview's own printing as well.
        disconnect(printAction, &QAction::triggered, nullptr, nullptr);
        connect(printAction, &QAction::triggered, this, [this] {
            g_reportState.printing = 1;
            PrintToChosenPrinter(true);
        });
    }
    connect(preview_.get(), &QDialog::finished, this, [this] { OnEndPrinting(); });
    preview_->show();
}

void CMirvexView::OnEndPrinting() {
    if (run_.Ended()) {
        return;
    }
    if (report_) {
        report_->DeleteFonts();
    }
    g_reportState.printing = 0;
    g_reportState.previewing = 0;
    DiscardRequestsAndExit();
}

void CMirvexView::DiscardRequestsAndExit() {
    if (run_.Ended()) {
        return;
    }
    // Only the request served: the others wait for the next request of this run or for a run of
    // their own.
    DeleteReportRequest();
    if (preview_ && preview_->isVisible()) {
        disconnect(preview_.get(), &QDialog::finished, this, nullptr);
        preview_->hide();
    }
    run_.EndRun(0);
}

void CMirvexView::OnExit() {
    if (preview_ && preview_->isVisible()) {
        // reject emits finished, so the run ends through OnEndPrinting, which also deletes the
        // fonts.
        preview_->reject();
        return;
    }
    DiscardRequestsAndExit();
}

CMainFrame::CMainFrame(RunControl& run, ReportCatalog catalog) : view_(new CMirvexView(run, catalog, this)) {
    setWindowTitle(QStringLiteral("Mirvex"));
    setCentralWidget(view_);
    resize(800, 600);
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    connect(file->addAction(QStringLiteral("E&xit")), &QAction::triggered, view_, &CMirvexView::OnExit);
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    connect(help->addAction(QStringLiteral("&About Mirvex...")), &QAction::triggered, this, &CMainFrame::OnAppAbout);
}

void CMainFrame::OnAppAbout() {
    CAboutDlg about(this);
    about.DoModal();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // Refusing the close leaves the window standing until the run's end takes it down.
    event->ignore();
    view_->OnExit();
}

CAboutDlg::CAboutDlg(QWidget* parent) : gui::Dialog(kTemplateId, parent) {
    SetTitle("About Mirvex");
    CreateStatic(1000, "", {16, 16, 32, 32})->setPixmap(QApplication::windowIcon().pixmap(32, 32));
    CreateStatic(1001, "Mirvex Version 1.0", {60, 16, 240, 20});
    CreateButton(gui::IDOK, "OK", {200, 50, 100, 30});
}
