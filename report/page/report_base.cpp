#include "report/page/report_base.h"

#include <cstdio>
#include <string>

#include <cstring>

#include "common/report_request.h"
#include "common/text.h"

namespace print = platform::print;

CReportBase::CReportBase() {
    for (ListAnchor*& list : rows) {
        list = ListCreate();
    }
}

CReportBase::CReportBase(const char* date, bool landscapeReport) : CReportBase() {
    rowsPerPage = 0;
    morePages = 1;
    SetLandscape(landscapeReport);
    StrCopyBounded(dateText, date != nullptr ? date : "");
    firstRowOfPage = 0;
}

CReportBase::~CReportBase() {
    for (ListAnchor*& list : rows) {
        if (list != nullptr) {
            ListDestroy(&list);
        }
    }
}

bool CReportBase::Prepare(char*, size_t) { return true; }

void CReportBase::PrintPage(print::Surface& surface, print::PrintInfo& info, int) {
    Header(surface, info);
    LastFooter(surface, info);
}

void CReportBase::PrepareFonts(print::Surface& surface, print::PrintInfo&) {
    if (fontsCreated == 0) {
        pens = PagePens();
        fonts = ScaledPageFonts(pageWidth, surface.PrintableSize().cx);
        fontsCreated = 1;
    }
    if (print::Picture picture = LoadChangedPictureIfPresent(kCoverPicturePath, 1500, 1900); !picture.IsNull()) {
        cover = picture;
        coverLoaded = 1;
    }
    if (print::Picture picture = LoadChangedPictureIfPresent(kLogoPicturePath, 300, 250); !picture.IsNull()) {
        logo = picture;
        logoLoaded = 1;
    }
}

void CReportBase::DeleteFonts() {
    fontsCreated = 0;
    pens = {};
    fonts = {};
}

print::Picture CReportBase::LoadPicture(const std::string& path, int width, int height) {
    return print::Picture::Load(path, width, height);
}

void CReportBase::PrintCommonHeader(print::Surface& surface, print::PrintInfo&, int x) {
    ReportRequest& request = g_reportRequest;
    DrawHeaderPictures(surface, cover, logo);
    const print::Font saved = surface.SelectFont(fonts[kArialBold10]);
    const int h = surface.TextExtent(request.firmName).cy;
    const int step = h + h / 10;
    surface.SetTextAlign({print::HAlign::Left, print::VAlign::Top});
    int top = 200;
    if (request.finalFlag[0] != 'T') {
        surface.DrawText(x + 750, top, kTemporaryDocumentBanner);
        top += step;
    }
    surface.DrawText(x, top, request.firmName);
    surface.SelectFont(fonts[kArial10]);
    if (StrIsBlank(request.firmLine2) == 0) {
        top += step;
        surface.DrawText(x, top, request.firmLine2);
    }
    if (StrIsBlank(request.costCentre) == 0) {
        top += step;
        // Cut to the line buffer at a character boundary.
        StrCopyBounded(line, std::string("Mjesto troška: ") + request.costCentre + " " + request.costCentreName);
        surface.DrawText(x, top, line);
    }
    y = top + step;
    surface.SelectFont(saved);
}

void CReportBase::Header(print::Surface& surface, print::PrintInfo& info) { PrintCommonHeader(surface, info, headerX); }

void CReportBase::PageFooter(print::Surface&, print::PrintInfo&) { y = 0; }

void CReportBase::LastFooter(print::Surface& surface, print::PrintInfo& info) { PageFooter(surface, info); }

void CReportBase::PrintTabbedLine(print::Surface& surface, int top, char* text) {
    if (text == nullptr) {
        return;
    }
    char* rest = nullptr;
    int stop = 0;
    for (char* field = strtok_r(text, "\t", &rest); field != nullptr && stop < kReportTabStops;
         field = strtok_r(nullptr, "\t", &rest), ++stop) {
        const ReportTabStop& tab = tabs[static_cast<size_t>(stop)];
        surface.SetTextAlign({tab.rightAligned == 1 ? print::HAlign::Right : print::HAlign::Left, print::VAlign::Top});
        StrTrim(field, 0);
        surface.DrawText(tab.x, top, field);
    }
}

void CReportBase::SetTabs(std::span<const ReportTabStop> stops) {
    for (size_t i = 0; i < stops.size() && i < tabs.size(); ++i) {
        tabs[i] = stops[i];
    }
}

void CReportBase::PrintLabelLine(print::Surface& surface, const char* label, const char* value, int& top,
                                 int gap) {
    const print::Font saved = surface.SelectFont(fonts[kArial10]);
    const int h = surface.TextExtent(kRowSample).cy;
    surface.SetTextAlign({print::HAlign::Left, print::VAlign::Top});
    surface.DrawText(300, top, label);
    surface.DrawText(600, top, ":");
    surface.DrawText(620, top, value);
    top += h + gap;
    surface.SelectFont(saved);
}

void CReportBase::PrintCentered(print::Surface& surface, const char* text, int left, int top, int right,
                                int32_t* height) {
    const print::Size extent = surface.TextExtent(text != nullptr ? text : "");
    if (height != nullptr) {
        *height = extent.cy;
    }
    const int offset = (right - left - extent.cx) / 2;
    if (offset < 0) {
        return;
    }
    surface.SetTextAlign({print::HAlign::Left, print::VAlign::Top});
    surface.DrawText(left + offset, top, text != nullptr ? text : "");
}

void CReportBase::EndPage(print::Surface& surface, print::PrintInfo& info, int top, bool ranOut, bool drewRows,
                          int32_t limit) {
    if (ranOut && (top < limit || !drewRows)) {
        info.maxPage = info.currentPage;
        if (!info.preview) {
            morePages = 0;
        }
    }
    y = top;
    if (info.currentPage == info.maxPage) {
        LastFooter(surface, info);
    } else {
        PageFooter(surface, info);
    }
}

void CReportBase::SetLandscape(bool on) {
    landscape = on ? 1 : 0;
    pageWidth = on ? 3200 : 2300;
    pageHeight = on ? 2300 : 3200;
}

std::string CReportBase::PageText(int page) {
    char text[48];
    std::snprintf(text, sizeof text, "%s %d", "Stranica:", page);
    return text;
}

void CReportBase::PrintStamp(print::Surface& surface, print::PrintInfo& info, int top, const StampPlace& place) {
    surface.SetTextAlign({print::HAlign::Left, print::VAlign::Top});
    surface.SelectFont(fonts[kArial7]);
    surface.DrawText(place.mark, top, "M.P.");
    top += lineHeight;
    surface.DrawLine(place.ruleLeft, top, place.ruleRight, top);
    top += 5;
    surface.DrawText(place.signer, top, "Odgovorna osoba");
    surface.SetTextAlign({print::HAlign::Right, print::VAlign::Top});
    surface.DrawText(pageWidth, pageHeight - 50, PageText(info.currentPage));
    surface.SetTextAlign({print::HAlign::Left, print::VAlign::Top});
    y = 0;
}

void CReportBase::PrintFootStamp(print::Surface& surface, print::PrintInfo& info) {
    PrintStamp(surface, info, pageHeight - 50, {300, 400, 700, 450});
}

void CReportBase::PrintPageNumber(print::Surface& surface, int page, bool signature) {
    const print::Font kept = surface.SelectFont(fonts[kArial7]);
    surface.SetTextAlign({print::HAlign::Right, print::VAlign::Top});
    surface.DrawText(pageWidth, pageHeight - 150, PageText(page));
    surface.SetTextAlign({print::HAlign::Left, print::VAlign::Top});
    if (signature) {
        std::snprintf(line, sizeof line, "%s", "Potpis:____________________________");
        surface.DrawText(300, pageHeight - 150, line);
    }
    surface.SelectFont(kept);
}
