/*
 * Drives a report page by page on a recording surface and examines what was drawn. Both forms of
 * RunReport meet in the second, which stops at a refused Prepare and otherwise gives PrintDocument
 * a callback that draws a page and decides whether another follows. The recorded pages can then go
 * to CollidingTexts or be compared with a repeat from DrawPageAgain.
 */
#include "report/testing/page_runner.h"

#include "platform/print/page_loop.h"

namespace print = platform::print;

namespace report::testing {

namespace {

print::Orientation OrientationOf(const CReportBase& report) {
    return report.landscape != 0 ? print::Orientation::Landscape : print::Orientation::Portrait;
}

}  // namespace

ReportRun RunReport(CReportBase& report, bool preview, int pageCap) {
    // The orientation is read before Prepare runs, so the report must have landscape set by then.
    print::RecordingSurface surface(OrientationOf(report));
    return RunReport(report, surface, preview, pageCap);
}

ReportRun RunReport(CReportBase& report, print::RecordingSurface& surface, bool preview, int pageCap) {
    ReportRun run;
    char text[kReportErrorSize] = "";
    run.prepared = report.Prepare(text, sizeof text);
    if (!run.prepared) {
        run.errorText = text;
        return run;
    }
    print::PrintInfo info;
    info.preview = preview;
    info.continuePrinting = report.morePages != 0;
    std::string error;
    print::PrintDocument(
        surface, info,
        [&](print::Surface& s, print::PrintInfo& i) {
            report.PrepareFonts(s, i);
            report.PrintPage(s, i, i.currentPage);
            // The cap is tested after drawing: with pageCap 2, page 2 is drawn and then ends the
            // job even if morePages is still set.
            i.continuePrinting = report.morePages != 0 && i.currentPage < pageCap;
        },
        error);
    run.pages = surface.Pages();
    run.maxPage = info.maxPage;
    run.morePages = report.morePages;
    return run;
}

// Prepare is not run here, so the report must already have been through it. The surface is new,
// hence the page takes its number from the job.
print::RecordedPage DrawPageAgain(CReportBase& report, print::PrintInfo& info) {
    print::RecordingSurface surface(OrientationOf(report));
    std::string error;
    surface.StartPage(error);
    report.PrepareFonts(surface, info);
    report.PrintPage(surface, info, info.currentPage);
    surface.EndPage(error);
    print::RecordedPage page = surface.Pages().back();
    page.number = info.currentPage;
    return page;
}

std::vector<std::string> PageTexts(const print::RecordedPage& page) { return page.Texts(); }

namespace {

std::string Described(const print::Operation& op) {
    return "\"" + op.text + "\" [" + std::to_string(op.box.left) + "," + std::to_string(op.box.top) + "-" +
           std::to_string(op.box.right) + "," + std::to_string(op.box.bottom) + "]";
}

}  // namespace

std::vector<std::string> CollidingTexts(const print::RecordedPage& page, int pageWidth, int pageHeight) {
    std::vector<const print::Operation*> texts;
    for (const print::Operation* op : page.OpsOfKind(print::OpKind::Text)) {
        if (!op->text.empty()) {
            texts.push_back(op);
        }
    }
    std::vector<std::string> found;
    for (size_t i = 0; i < texts.size(); ++i) {
        const print::Rect& a = texts[i]->box;
        // A box may touch the edge: with pageWidth 2000, a right side of 2000 is clear and 2001 is
        // reported.
        if (a.left < 0 || a.right > pageWidth || a.top < 0 || a.bottom > pageHeight) {
            found.push_back(Described(*texts[i]) + " past the page");
        }
        // Starting at i + 1 names each pair once.
        for (size_t j = i + 1; j < texts.size(); ++j) {
            if (print::Overlap(a, texts[j]->box)) {
                found.push_back(Described(*texts[i]) + " over " + Described(*texts[j]));
            }
        }
    }
    return found;
}

}  // namespace report::testing
