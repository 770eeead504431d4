/*
 * Lists the products of one register with their purchase cost, margin, tax rates and retail price.
 * Prepare loads the products and passes each row to the recipe cost calculation before anything is
 * printed; FormatRow then prints from those same rows. One object for the cost reads serves the
 * whole loop, and the second list is only working space for the recipe of the current product.
 */
#include "report/stock/product_cost_list.h"

#include <cstdio>
#include <cstdlib>

#include "common/dates.h"
#include "common/list.h"
#include "common/number.h"
#include "common/report_request.h"
#include "common/text.h"
#include "db/item_row.h"
#include "db/purchase_cost.h"
#include "report/queries/purchase_cost_rpt.h"
#include "report/queries/sifrarnici_queries.h"
#include "report/stock/charge_calculation.h"

namespace print = platform::print;

namespace {

constexpr int kProducts = 0;
constexpr int kRecipe = 1;

const char* YearLine() { return g_reportRequest.param[7]; }       // request line 18
const char* RegisterLine() { return g_reportRequest.param[10]; }  // request line 21

}  // namespace

CRptProductCostList::CRptProductCostList(const char* date) : CReportPage(date, false) {
    printedList = kProducts;
    rowFont = kArial8;
    pageLimit = 2700;
    footer = FooterShape::Stamp;
}

// Fails when the read fails or finds no product. A product whose cost cannot be worked out does
// not stop the report.
bool CRptProductCostList::Prepare(char* errorText, size_t errorSize) {
    errorText[0] = '\0';
    StrCopyBounded(registerCode, RegisterLine());
    const int32_t year = LeadingInt(YearLine());
    ListClear(rows[kProducts]);
    const bool loaded = mirvex::QDbGetProiCjenik(connection, rows[kProducts], registerCode, dbError) != 0;
    if (PrepareFailed(loaded, dbError, errorText, errorSize) ||
        NoRows(kProducts, kNoDocumentLinesText, errorText, errorSize)) {
        return false;
    }
    // The cost reads run from the start of the year's purchase period to the report date, and are
    // set up only once there are products.
    db::RecipeCostReads reads(connection, PurchasePeriodStart(year), DateToInt(dateText));
    for (auto* p = ListFirstAs<ReportItemRec>(rows[kProducts]); p != nullptr; p = ListNextAs(p)) {
        // Emptied for each product, or the recipe lines of the previous one would still be in the
        // list.
        ListClear(rows[kRecipe]);
        // A failure shows in the row's remark only.
        mirvex::CalcNormNabavnaRpt(reads, p, rows[kRecipe], dbError);
    }
    // The stops have to suit the eleven columns that FormatRow prints and the band in Header
    // names.
    SetCalculationRowTabs(*this);
    return true;
}

void CRptProductCostList::Header(print::Surface& surface, print::PrintInfo& info) {
    const print::Font kept = surface.SelectFont(fonts[kArialBold8]);
    PrintCommonHeader(surface, info, 300);
    // The starting height is taken after PrintCommonHeader, so that the lines below begin where y
    // then stands.
    int top = y;
    const int h = SampleHeight(surface, kArial10, kRowSample);
    surface.SelectFont(fonts[kArial10]);
    surface.SetTextAlign({print::HAlign::Left, print::VAlign::Top});
    surface.DrawText(300, top, "Lista proizvoda");
    top += h + 5;
    PrintLabelLine(surface, "Blagajna (MKD)", registerCode, top);
    StrPrintfTo(line, sizeof line, "NABAVNA CIJENA PROIZVODA ZA DATUM: %s", g_reportRequest.dateTo);
    PrintTitle(surface, line, top, kPortraitTitleRight, 10);
    PrintBand(surface, "ŠIFRA\t ROBA\t JM\t MT\t Napomena\t Nabavna\t  Marža\t  Pdv[%]\t  Pp[%]\t  Nak\t MPC\t", 300,
              top, pageWidth, h + 10, 5, kArial8, kPen4);
    // The rows start below the column band: with top at 300 and a text height of 40, y becomes
    // 355.
    y = top + 15 + h;
    SetPitch(surface, Pitch::A);
    surface.SelectFont(kept);
}

// The Nak column is not stored but multiplied here: 2 pieces at 0.50 print as 1.00. The order of
// the values must match the band's captions.
void CRptProductCostList::FormatRow(const void* row, int) {
    const auto* r = ListItemAs<ReportItemRec>(row);
    StrPrintfTo(line, sizeof line, "%s\t %s\t %s\t %s\t %s\t %15.2f\t %11.2f\t %7.2f\t %7.2f\t %7.2f\t %15.2f\t",
                  r->sifra_robe, r->roba, r->jedinica_mjere, r->sifra_mjesta_troska, r->opis_popusta, r->cijena_dva,
                  r->marza, r->posto_poreza, r->posto_potrosnje, r->nak_broj_komada * r->nak_jedinicna_cijena,
                  r->prodajna);
}

ReportCatalog ProductCostListCatalog() {
    static const ReportCatalogRow rows[] = {
        {"002", 224, "CRptProductCostList", &MakeReport<CRptProductCostList>, nullptr},
    };
    return rows;
}
