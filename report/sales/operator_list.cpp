#include "report/sales/operator_list.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "common/operators.h"
#include "common/report_request.h"
#include "common/text.h"
#include "report/queries/sifrarnici_queries.h"

namespace print = platform::print;

namespace {

// The name with its id takes the room: login codes are short.
constexpr std::array<ReportTabStop, 9> kTabs{
    {{305, 0}, {400, 0}, {820, 0}, {1040, 0}, {1120, 0}, {1200, 0}, {1550, 0}, {1800, 0}, {2295, 1}}};

}  // namespace

CRptOperators::CRptOperators(const char* date) : CDocumentReport(date, kArial8) {
    band = "Blg\t Ime u blg.(id)\t Šifra I/II\t Tip\t Act\t Ovlasti\t Ime\t Prezime\t OIB\t";
}

bool CRptOperators::Prepare(char* errorText, size_t errorSize) {
    ListClear(rows[0]);
    dbError[0] = '\0';
    if (Refused(mirvex::QDbGetStamOper(connection, rows[0], dbError), errorText, errorSize)) {
        return false;
    }
    SetTabs(kTabs);
    totalsText.clear();
    return true;
}

void CRptOperators::Header(print::Surface& surface, print::PrintInfo& info) {
    CDocumentReport::Header(surface, info);
    lastRegister[0] = '\0';
}

void CRptOperators::HeadLines(print::Surface& surface, int& top) {
    SkipLine(surface, top);
    char title[120];
    std::snprintf(title, sizeof title, "ISPIS OPERATERA NA DATUM: %s", g_reportRequest.serverDate);
    PrintTitle(surface, title, top, kPortraitTitleRight, 10);
    SkipLine(surface, top);
}

// A rule before a row whose register differs from the last one of the page; a row of an empty
// register leaves no register to compare the next row with.
void CRptOperators::DrawRow(print::Surface& surface, const void* row, int number, int& top) {
    const auto* r = ListItemAs<OperatorRec>(row);
    if (StrRTrimLen(lastRegister) != 0 && std::strcmp(lastRegister, r->sifra_blagajne) != 0) {
        StrCopyBounded(lastRegister, r->sifra_blagajne);
        const print::Pen saved = surface.SelectPen(pens[kPen1]);
        surface.DrawLine(300, top, pageWidth, top);
        surface.SelectPen(saved);
        top += 5;
    } else if (lastRegister[0] == '\0') {
        StrCopyBounded(lastRegister, r->sifra_blagajne);
    }
    CReportPage::DrawRow(surface, row, number, top);
}

// The codes are printed as the table holds them: the list is what the rights check guards.
void CRptOperators::FormatRow(const void* row, int) {
    const auto* r = ListItemAs<OperatorRec>(row);
    char name[120];
    std::snprintf(name, sizeof name, "%s (%s)", r->ime, r->id_radnika);
    char codes[80];
    std::snprintf(codes, sizeof codes, "%s / %s", r->sifra, r->sifra_druga);
    // A blank keeps a row without a register in its columns.
    std::snprintf(line, sizeof line, "%s\t %s\t %s\t %s\t %s\t %s\t %s\t %s\t %s\t",
                  r->sifra_blagajne[0] != '\0' ? r->sifra_blagajne : " ", name,
                  codes, r->tip, r->aktivan != 0 ? "DA" : "NE", r->key_operatera, r->mat_ime, r->mat_prezime,
                  r->mat_broj);
}

ReportCatalog OperatorListCatalog() {
    static const ReportCatalogRow rows[] = {
        {"002", 800, "CRptOperators", &MakeReport<CRptOperators>, nullptr},
    };
    return rows;
}
