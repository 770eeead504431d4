/*
 * Draws the header, the recapitulation and the closing part of the levelling pages and formats the
 * row of the yearly runs. The texts go through the shared buffer line, so each one has to be drawn
 * before the next is formatted. DrawHeader leaves y just below the column band, where the rows
 * start, while DrawRecapitulation works from the top it is given and returns the next free
 * position.
 */
#include "report/levelling/levelling_page.h"

#include <cstdio>
#include <string>

#include "common/number.h"
#include "common/report_request.h"
#include "common/tax.h"
#include "common/text.h"
#include "db/item_row.h"
#include "report/page/report_rows.h"

namespace print = platform::print;

// One stop for each of the thirteen fields of FormatYearRow and captions of the band in
// DrawHeader; a new column has to be added in all three places.
const ReportTabStop CLevellingPage::kYearTabs[13] = {{305, 0},  {400, 0},  {570, 0},  {750, 0},  {1500, 0},
                                                     {1800, 1}, {2050, 1}, {2200, 1}, {2400, 1}, {2600, 1},
                                                     {2860, 1}, {3000, 1}, {3195, 1}};

CLevellingPage::CLevellingPage(const char* date) : CReportPage(date, true) {
    rowFont = kArial85;
    pageLimit = 2700;
    footer = FooterShape::Signature;
}

// The title must not point into line, because the register text is written there before the title
// is printed.
void CLevellingPage::DrawHeader(print::Surface& surface, print::PrintInfo& info, const char* registerCode,
                                const char* title) {
    const print::Font kept = surface.SelectFont(fonts[kArialBold8]);
    PrintCommonHeader(surface, info, 300);
    int top = y;
    if (registerCode != nullptr) {
        surface.SetTextAlign({print::HAlign::Left, print::VAlign::Top});
        surface.SelectFont(fonts[kArialBold8]);
        StrPrintfTo(line, sizeof line, "Naplatni uređaj: %s", registerCode);
        surface.DrawText(300, top, line);
    }

    // Added with or without a register line, so the title stands at the same height in both cases.
    top += SampleHeight(surface, kArialBold14, kCapsSample);
    surface.SelectFont(fonts[kArialBold14]);
    int32_t titleHeight = 0;
    PrintCentered(surface, title, 305, top, pageWidth, &titleHeight);
    top += titleHeight + titleHeight / 10;

    surface.SelectFont(fonts[kArial10]);
    surface.SetTextAlign({print::HAlign::Right, print::VAlign::Top});
    StrPrintfTo(line, sizeof line, "Datum dokumenta: %s", g_reportRequest.dateTo);
    surface.DrawText(pageWidth, top, line);
    surface.SetTextAlign({print::HAlign::Left, print::VAlign::Top});

    surface.SelectFont(fonts[kArial8]);
    // The value serves twice: with 60, the band starts 80 below the top of the box, and the rows
    // start 85 below the top of the band.
    const int b = PrintOperatorBox(surface, top, 300, 600, 340);
    top += b + 20;

    PrintBand(
        surface,
        " Br\t  Mt\t Šifra\t Roba\t Jm\t Količina\t Nabavna\t Marža[%]\t Osnovica\t Prodajna\t Račun/Tem.\t "
        "Pdv[%]\t Naknada\t ",
        300, top, pageWidth, b + 20, 10, kArialBold7, kPen4);
    y = top + b + 20 + 5;
    SetPitch(surface, Pitch::B);
    surface.SelectFont(kept);
}

int CLevellingPage::DrawRecapitulation(print::Surface& surface, int top, ListAnchor* recap,
                                       std::span<const ReportTabStop> recapTabs) {
    // Replaces the stops of the row columns, so this has to come after the last row.
    SetTabs(recapTabs);
    StrCopyBounded(line, mirvex::kTaxRecapBand);
    PrintCaptionLine(surface, top, line);
    top += lineHeight;
    double deposit = 0;
    for (const std::string& text : mirvex::TaxRecapLines(recap, &deposit)) {
        StrCopyBounded(line, text);
        PrintTabbedLine(surface, top, line);
        top += lineHeight;
    }
    // The sum is complete here because TaxRecapLines has filled it before the loop starts. It goes
    // into the fifth column; a sum of zero gives no line.
    if (deposit != 0) {
        StrPrintfTo(line, sizeof line, "%s\t %s\t %s\t %s\t %16.2f\t", "", "Povratna naknada ->", "", "",
                      deposit);
        PrintTabbedLine(surface, top, line);
        top += lineHeight;
    }
    return top;
}

// Leaves kArial7 selected; a caller that needs its own font back has to restore it afterwards.
void CLevellingPage::DrawSignature(print::Surface& surface, print::PrintInfo& info) {
    PrintPageNumber(surface, info.currentPage, true);
    surface.SelectFont(fonts[kArial7]);
    y = 0;
}

void CLevellingPage::FormatYearRow(const ReportItemRec& r) {
    StrPrintfTo(
        line, sizeof line,
        " %d\t %s\t %s\t %s\t %s\t %14.3f\t %18.5f\t %7.2f\t %14.2f\t %14.2f\t %s\t %7.2f\t %14.2f\t ", r.id,
        r.sifra_mjesta_troska, r.sifra_robe, r.roba, r.jedinica_mjere, r.kolicina, r.cijena_dva, r.marza,
        r.porezna_osnovica, r.prodajna, r.broj_ulaza, r.posto_poreza,
        r.nak_broj_komada * r.nak_jedinicna_cijena);
}
