#pragma once
// The report program's window and view. The view runs the request: timer 1 (once, 200 ms after the
// view's first update) dispatches on the report code; the report goes to the printer through the
// print dialog (request line 31 "A") or into Qt's print preview in the shown window (anything
// else), or a POS printout runs on printer I once its settings pass the check. The end of
// printing, the closing of the preview or of the window, and the 10 s timer 2 with nothing running
// delete the request and end its run; so does a report with nothing to print, after its text. A run
// whose reading or printing failed ends as failed (RunControl::FailRun) and its request is kept.

#include <QMainWindow>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <memory>

#include "platform/gui/dialog.h"
#include "platform/print/page_loop.h"
#include "report/page/report_catalog.h"
#include "report/shell/run_control.h"

class CReportBase;
class QPrintPreviewDialog;
class QPrinter;

class CMirvexView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kDispatchTimer = 1;
    static constexpr int kIdleTimer = 2;

    CMirvexView(RunControl& run, ReportCatalog catalog, QWidget* parent = nullptr);
    ~CMirvexView() override;

    // Starts both timers.
    void OnInitialUpdate();
    void OnTimer(int id);
    void SetTimerIntervals(int dispatchMs, int idleMs);
    void StopTimers();

    // Runs the catalogue row of the request's codes (none: nothing), then deletes the request.
    void ReportDispatch();
    void OnFilePrint();
    void OnFilePrintPreview();
    // Ends printing or the preview: fonts deleted, flags cleared, the run ended.
    void OnEndPrinting();
    // Deletes the request served, then ends its run with 0.
    void DiscardRequestsAndExit();
    // The window's Exit: closes the preview when one is open, which ends the run; else ends it.
    void OnExit();

    CReportBase* Report() const { return report_.get(); }
    QPrintPreviewDialog* Preview() const { return preview_.get(); }

    // Set by the POS printout check once the settings of POS printer I are usable.
    int32_t posSettingsLoaded = 0;

    // Loads the settings of POS printer I once per run (busy set meanwhile): 1 when they hand
    // printouts to a print server. Otherwise the run fails with "Error - Enable <Print server
    // parametar>" and/or "Error - POS printer name ?" (its request is kept aside), and the result is 0.
    int CheckDirectPrintParams();

private:
    void RunReport(const ReportCatalogRow& row);
    // A POS printout row: the check, the printout, busy cleared.
    void RunPosReport(const ReportCatalogRow& row);
    // Prepare of the report; false after its message and the end of the run, failed when the
    // database failed.
    bool PrepareReport();
    // The pages of the report on the printer the user chose; then the end of printing.
    void PrintToChosenPrinter(bool fromPreview);
    platform::print::PageDrawer Drawer();

    RunControl& run_;
    ReportCatalog catalog_;
    QTimer dispatchTimer_;
    QTimer idleTimer_;
    std::unique_ptr<CReportBase> report_;
    std::unique_ptr<QPrintPreviewDialog> preview_;
};

class CMainFrame : public QMainWindow {
    Q_OBJECT

public:
    CMainFrame(RunControl& run, ReportCatalog catalog);
    CMirvexView* View() const { return view_; }
    void OnAppAbout();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CMirvexView* view_;
};

class CAboutDlg : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 100;
    CAboutDlg(QWidget* parent = nullptr);
};
