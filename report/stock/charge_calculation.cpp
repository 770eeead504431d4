/*
 * Prices the lines of a stock document at purchase cost and prints them as a calculation with two
 * totals. One class does the work, steered by a ChargeCalcKind that gives the accepted document
 * letter, the source of the lines, the titles and some switches; the small classes at the end just
 * pick a kind. Prepare must come first: it reads the document named in g_reportRequest, prices and
 * totals its lines, and for some kinds writes the results back to the database. The header, row
 * and total methods then print what Prepare left in the members.
 */
#include "report/stock/charge_calculation.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "common/dates.h"
#include "common/list.h"
#include "common/number.h"
#include "common/report_request.h"
#include "common/text.h"
#include "common/transaction_steps.h"
#include "db/doc_lines.h"
#include "report/page/report_rows.h"
#include "report/page/report_state.h"
#include "report/queries/item_sum_queries.h"
#include "report/queries/purchase_cost_rpt.h"
#include "report/queries/sifrarnici_queries.h"
#include "report/stock/wholesale_calculation.h"

namespace print = platform::print;

namespace {

// Index into rows, and the list the page prints.
constexpr int kLines = 0;
constexpr int kRecipe = 1;  // the recipe components of the line being priced; never printed

// Request lines 11 to 21 are param[0] to param[10].
const char* ReferenceLine() { return g_reportRequest.param[5]; }  // line 16
const char* YearLine() { return g_reportRequest.param[7]; }       // line 18
const char* RegisterLine() { return g_reportRequest.param[10]; }  // line 21

// Eleven headings, matched one to one by the stops in SetCalculationRowTabs and the fields in
// FormatRow; a column added or moved here has to change in all three.
constexpr char kBand[] = "ŠIFRA\t ROBA\t JM\t MT\t Količina\t Nabavna\t  Marža\t  Pdv[%]\t  Pp[%]\t  Nak\t MPC\t";

// clang-format off
constexpr ChargeCalcKind kRetailCharge{'Z', "Kalkulacija samo za ZE čitanja", ChargeSource::StavPkv, "PKV",
    "KALKULACIJA ZADUŽENJA MALOPRODAJE: %s  DAT: %s", true, false, false};
// Each title takes exactly two texts, the document number and then the end date, in the order
// PrintHeader passes them.
constexpr ChargeCalcKind kRetailReturn{'Z', "Kalkulacija samo za povrat u ZE čitanju", ChargeSource::PovrPkv, "PKV",
    "KALKULACIJA POVRATA ZADUŽENJA MALOPRODAJE: %s  DAT: %s", false, true, false};
constexpr ChargeCalcKind kWholesaleIssue{'Z', "Kalkulacija samo izdano za veleprodaju u ZE čitanju",
    ChargeSource::VelStavke, "VEL", "KALKULACIJA IZDANOG ZA VELEPRODAJU: %s  DAT: %s", false, true, false};
// Reads through the same query as the retail charge; the "DOS" prefix and the texts set it apart
// on paper.
constexpr ChargeCalcKind kDeliveryNote{'Z', "Kalkulacija samo za dostavnicu u ZE čitanju", ChargeSource::StavPkv,
    "DOS", "KALKULACIJA DOSTAVNICE br.: %s  DAT: %s", false, true, false};
// With no prefix, the title shows the document number as it came. OrderLines also makes Prepare
// price the lines one by one instead of as a list.
constexpr ChargeCalcKind kManualOrder{'G', "Kalkulacija samo za proizvode ručnog naloga", ChargeSource::OrderLines,
    nullptr, "KALKULACIJA PROIZVODA IZLAZA RUČOG NALOGA: %s  DAT: %s", true, false, true};
constexpr ChargeCalcKind kWholesaleOutput{'I', "Kalkulacija samo za proizvode izlaza veleprodaje",
    ChargeSource::OrderLines, nullptr, "KALKULACIJA PROIZVODA IZLAZA VELEPPRODAJE: %s  DAT: %s", true, false, false};
// clang-format on

int ReadSummed(ChargeSource source, DbConnection* conn, ListAnchor* list, const char* document,
               const char* registerCode, char* errText) {
    // The three named queries fill the page's list themselves and return at once; the other
    // sources go on to the conversion below.
    switch (source) {
        case ChargeSource::StavPkv:
            return mirvex::QDbGetStavPkv(conn, list, document, registerCode, errText);
        case ChargeSource::PovrPkv:
            return mirvex::QDbGetPovrPkv(conn, list, document, registerCode, errText);
        case ChargeSource::VelStavke:
            return mirvex::QDbGetVelStavke(conn, list, document, registerCode, errText);
        default:
            break;
    }
    // The lines one by one, in the main program's layout.
    OwnedList read;
    const int result = source == ChargeSource::OrderLines
                           ? QDbGetRucniNalStav(conn, read.get(), document, registerCode, errText)
                           : QDbGetFaktStavke(conn, read.get(), document, registerCode, errText);
    // These queries deliver ItemRec records, but the page's list must hold ReportItemRec, the type
    // the pricing, FormatRow and Store work with. Rows are copied even when the query failed; the
    // result tells the caller, which then refuses the document.
    for (const auto* l = ListFirstAs<ItemRec>(read.get()); l != nullptr; l = ListNextAs(l)) {
        const ReportItemRec copy = ToReportItem(*l);
        ListAppendCopy(list, &copy, sizeof copy);
    }
    return result;
}

}  // namespace

// Sets the layout shared by all kinds. Naming kLines as the printed list keeps the recipe
// components off the paper.
CRptChargeCalc::CRptChargeCalc(const char* date, const ChargeCalcKind& kind) : CReportPage(date, false), kind_(kind) {
    printedList = kLines;
    rowFont = kArial8;
    pageLimit = 2700;
    footer = FooterShape::Stamp;
}

// Refuses a document of the wrong letter before any database work: a key starting with 'G' gives
// the refusal text of a 'Z' kind, and so does an empty key. On false, errorText holds the reason.
bool CRptChargeCalc::ReadDocument(char* errorText, size_t errorSize) {
    const ReportRequest& r = g_reportRequest;
    if (r.key1[0] != kind_.accepted) {
        StrCopyBounded(errorText, errorSize, kind_.refusal);
        return false;
    }
    StrCopyBounded(docNumber, r.key1);
    if (kind_.titlePrefix != nullptr) {
        // Only the number shown in the title changes; the query below and Store go on using the
        // key as requested.
        StrSetPrefix3(docNumber, r.key1, kind_.titlePrefix);
    }
    StrCopyBounded(registerCode, RegisterLine());
    // Has to be known before the recipe reads are set up, because their period starts from it.
    year = LeadingInt(YearLine());
    // Each run prices from fresh reads; they are made when a product line first needs them.
    recipeReads_.emplace(connection, PurchasePeriodStart(year), DateToInt(g_reportRequest.dateTo));
    // The rows are appended, so without this a second Prepare would double the document.
    ListClear(rows[kLines]);
    const bool loaded = ReadSummed(kind_.source, connection, rows[kLines], r.key1, registerCode, dbError) != 0;
    // A failed read is checked before an empty list, so the user sees the database error and not
    // the text about missing lines.
    return !PrepareFailed(loaded, dbError, errorText, errorSize) &&
           !NoRows(kLines, kNoDocumentLinesText, errorText, errorSize);
}

// The two sums round differently: sales values per line, purchase values once at the end of
// Prepare. Three lines of quantity 1 at 0.333 would add 0.99 to the sales total, but give 0.999,
// later 1.00, as the purchase total.
void CRptChargeCalc::AddToTotals(const ReportItemRec& row) {
    total += RoundDec(row.kolicina * row.prodajna, 2);
    purchaseTotal += row.kolicina * row.cijena_dva;
}

// Works out one line's purchase cost through its recipe. It relies on ReadDocument having filled
// recipeReads_, and empties the recipe list first so that the components of the line before do not
// count again.
bool CRptChargeCalc::PriceLine(ReportItemRec* row, char* errorText, size_t errorSize) {
    ListClear(rows[kRecipe]);
    if (mirvex::CalcNormNabavnaRpt(*recipeReads_, row, rows[kRecipe], dbError) == 0) {
        StrCopyBounded(errorText, errorSize, dbError);
        return false;
    }
    return true;
}

// Writes the priced lines and the document's purchase value as two steps of one transaction, so a
// failure in the second does not leave new lines beside an old value. A step returns 1 for
// success.
bool CRptChargeCalc::Store(bool storeLines, char* errorText, size_t errorSize) {
    // Already rounded by Prepare, so the test for zero below is on cents: a sum of 0.004 counts as
    // nothing to write.
    const double value = purchaseTotal;
    const char* number = g_reportRequest.key1;  // the document's own number, not the title's
    const int stored = SqlRunInTransaction(
        connection,
        {[&](DbConnection* c, char* e) {
             if (!storeLines) {
                 // Reports success, so that the header step still runs for kinds that do not store
                 // lines.
                 return 1;
             }
             // Holds pointers into rows[kLines], so that list must not change until the save is
             // done.
             std::vector<const ReportItemRec*> lines;
             for (const auto* l = ListFirstAs<ReportItemRec>(rows[kLines]); l != nullptr; l = ListNextAs(l)) {
                 if (StoresLine(*l)) {
                     lines.push_back(l);
                 }
             }
             return mirvex::QDbSaveNabStavkeList(c, lines, e);
         },
         [&](DbConnection* c, char* e) {
             // A zero value is left unwritten and still counts as success, so a value stored
             // earlier stays as it was.
             return value == 0 ? 1 : mirvex::QDbSetGlNalAutoNab(c, value, registerCode, number, e);
         }},
        dbError);
    if (stored == 0) {
        StrCopyBounded(errorText, errorSize, dbError);
        return false;
    }
    return true;
}

// Works on any report whose rows have these eleven columns. The first four stops, for the texts,
// carry 0 and the seven for numbers carry 1. The array is static and outlives the call.
void SetCalculationRowTabs(CReportBase& report) {
    static constexpr ReportTabStop kTabs[] = {{305, 0},  {485, 0},  {980, 0},  {1080, 0}, {1400, 1}, {1600, 1},
                                              {1780, 1}, {1900, 1}, {2000, 1}, {2095, 1}, {2295, 1}};
    report.SetTabs(kTabs);
}

// Reads, prices, totals and then stores, in that order; the first failure ends it with the reason
// in errorText. That buffer must have room for at least one character, as it is cleared before
// anything else.
bool CRptChargeCalc::Prepare(char* errorText, size_t errorSize) {
    errorText[0] = '\0';
    if (!ReadDocument(errorText, errorSize)) {
        return false;
    }
    // Both sums are added to row by row, so a repeated Prepare must start them from zero.
    total = 0;
    purchaseTotal = 0;
    const bool lineByLine = kind_.source == ChargeSource::OrderLines;
    if (!lineByLine) {
        // Prices the whole list in one call, with the recipe list passed along for the components.
        // Order lines skip this and are priced in the loop below.
        if (mirvex::CalcListNormNabavna(connection, rows[kLines], rows[kRecipe], g_reportRequest.dateTo, year,
                                        dbError) == 0) {
            StrCopyBounded(errorText, errorSize, dbError);
            return false;
        }
    }
    for (auto* l = ListFirstAs<ReportItemRec>(rows[kLines]); l != nullptr; l = ListNextAs(l)) {
        if (lineByLine) {
            // The consumption tax is no part of these calculations; the zero is not stored.
            l->posto_potrosnje = 0;
            // Leaving at the first line that cannot be priced comes before Store, so an unfinished
            // calculation is never written.
            if (!PriceLine(l, errorText, errorSize)) {
                return false;
            }
        }
        AddToTotals(*l);
    }
    // Done before Store, so the value in the database and the one printed by PrintTotals agree to
    // the cent.
    purchaseTotal = RoundDec(purchaseTotal, 2);
    // Passing lineByLine means that lines are saved for order documents alone; the other kinds
    // store just the purchase value.
    if (kind_.storesHeader && !Store(lineByLine, errorText, errorSize)) {
        return false;
    }
    SetCalculationRowTabs(*this);
    return true;
}

// Prints the page head and leaves y where the first row starts. The band is a parameter so that
// the same head can carry other column headings.
void CRptChargeCalc::PrintHeader(print::Surface& surface, print::PrintInfo& info, const char* band) {
    // The font in use before is kept and selected again at the end, so the rows do not come out in
    // the bold one.
    const print::Font kept = surface.SelectFont(fonts[kArialBold8]);
    PrintCommonHeader(surface, info, 300);
    int top = y;
    const int ht10 = SampleHeight(surface, kArial10, kRowSample);
    PrintLabelLine(surface, "Blagajna (MKD)", registerCode, top);
    if (kind_.documentLine) {
        PrintLabelLine(surface, "Dokument", ReferenceLine(), top);
    }
    // The line buffer is shared with FormatRow and PrintTotals, so the text has to be drawn before
    // anything else is formatted.
    StrPrintfTo(line, sizeof line, kind_.title, docNumber, g_reportRequest.dateTo);
    PrintTitle(surface, line, top, kPortraitTitleRight, 10);
    PrintBand(surface, band, 300, top, pageWidth, ht10 + 10, 5, kArial8, kPen4);
    // The band was given a height of ht10 + 10, so the rows begin 5 units further down: with a
    // sample height of 40, the band takes 50 and y moves by 55.
    y = top + ht10 + 15;
    SetPitch(surface, Pitch::A);
    surface.SelectFont(kept);
}

void CRptChargeCalc::Header(print::Surface& surface, print::PrintInfo& info) {
    PrintHeader(surface, info, kBand);
}

// Fills the line buffer and draws nothing. The row must come from a list of ReportItemRec.
void CRptChargeCalc::FormatRow(const void* row, int) {
    const auto* r = ListItemAs<ReportItemRec>(row);
    // The two formats differ by a single blank before the quantity; any other change belongs in
    // both.
    const char* format = kind_.narrowQuantity
                             ? "%s\t %s\t %s\t %s\t %15.3f\t %16.5f\t %11.2f\t %7.2f\t %7.2f\t %7.2f\t %15.2f\t"
                             : "%s\t %s\t %s\t %s\t  %15.3f\t %16.5f\t %11.2f\t %7.2f\t %7.2f\t %7.2f\t %15.2f\t";
    // The "Nak" column is a product: 6 pieces at 0.50 each print as 3.00.
    StrPrintfTo(line, sizeof line, format, r->sifra_robe, r->roba, r->jedinica_mjere, r->sifra_mjesta_troska,
                  r->kolicina, r->cijena_dva, r->marza, r->posto_poreza, r->posto_potrosnje,
                  r->nak_broj_komada * r->nak_jedinicna_cijena, r->prodajna);
}

// Puts both sums on one line, right-aligned: sales at the page edge and purchase at 1600, the stop
// of the "Nabavna" column, so it ends below those prices.
void CRptChargeCalc::PrintTotals(print::Surface& surface, int top) {
    surface.SetTextAlign({print::HAlign::Right, print::VAlign::Top});
    StrPrintfTo(line, sizeof line, "Prodajna (%s): %14.2f", DefaultCurrency, total);
    surface.DrawText(pageWidth, top, line);
    StrPrintfTo(line, sizeof line, "Nabavna vrijednost (%s): %14.2f", DefaultCurrency, purchaseTotal);
    surface.DrawText(1600, top, line);
    // Back to left alignment, so that later text at a left position does not run off to the left.
    surface.SetTextAlign({print::HAlign::Left, print::VAlign::Top});
}

// One class per kind, because the catalogue's MakeReport creates a report from its type and has no
// place for a kind.
CRptRetailChargeCalc::CRptRetailChargeCalc(const char* date) : CRptChargeCalc(date, kRetailCharge) {}
CRptRetailReturnCalc::CRptRetailReturnCalc(const char* date) : CRptChargeCalc(date, kRetailReturn) {}
CRptWholesaleIssueCalc::CRptWholesaleIssueCalc(const char* date) : CRptChargeCalc(date, kWholesaleIssue) {}
CRptDeliveryNoteCalc::CRptDeliveryNoteCalc(const char* date) : CRptChargeCalc(date, kDeliveryNote) {}
CRptManualOrderCalc::CRptManualOrderCalc(const char* date) : CRptChargeCalc(date, kManualOrder) {}
CRptWholesaleOutputCalc::CRptWholesaleOutputCalc(const char* date) : CRptChargeCalc(date, kWholesaleOutput) {}

// Ties the report numbers to the classes. The class name stands in each row twice, as text and as
// the template argument, and the two must stay the same. The table is static, so it still exists
// after the return. The last row brings in the calculation from wholesale_calculation.h.
ReportCatalog ChargeCalculationCatalog() {
    static const ReportCatalogRow rows[] = {
        {"002", 220, "CRptRetailChargeCalc", &MakeReport<CRptRetailChargeCalc>, nullptr},
        {"002", 221, "CRptRetailReturnCalc", &MakeReport<CRptRetailReturnCalc>, nullptr},
        {"002", 222, "CRptWholesaleIssueCalc", &MakeReport<CRptWholesaleIssueCalc>, nullptr},
        {"002", 223, "CRptDeliveryNoteCalc", &MakeReport<CRptDeliveryNoteCalc>, nullptr},
        {"002", 2201, "CRptManualOrderCalc", &MakeReport<CRptManualOrderCalc>, nullptr},
        {"002", 2202, "CRptWholesaleOutputCalc", &MakeReport<CRptWholesaleOutputCalc>, nullptr},
        {"002", 2204, "CRptWholesaleCalc", &MakeReport<CRptWholesaleCalc>, nullptr},
    };
    return rows;
}
