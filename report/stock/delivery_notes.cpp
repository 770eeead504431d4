/*
 * Defines the three delivery notes as list kinds for CItemListReport: each kind names a loader,
 * which sets the title and fills rows[0], and a function for the lines above the list. The report
 * classes only pass their kind to the base class. The loaders return the query's result unchanged
 * and take the register, numbers and dates straight from the shared request, which must therefore
 * be filled beforehand.
 */
#include "report/stock/delivery_notes.h"

#include <array>
#include <cstdio>

#include "common/dates.h"
#include "common/report_request.h"
#include "common/text.h"
#include "report/queries/item_sum_queries.h"
#include "report/queries/sifrarnici_queries.h"

namespace print = platform::print;

namespace {

// Request lines 11 to 21 are param[0] to param[10].
const char* RegisterLine() {
    return g_reportRequest.param[10];
}  // line 21

// Lines 6 to 9 as the request holds them.
void FormatTitle(CItemListReport& report, const char* format, const char* first, const char* second) {
    char text[200];
    StrPrintfTo(text, sizeof text, format, first, second);
    report.title = text;
}

constexpr char kNoteTitle[] = "DOSTAVNICA br.: %s  DAT: %s";

// The lines are read by the number asked for, whatever number the note prints.
int LoadDocument(CItemListReport& report) {
    // The cast holds because only kDocument names this loader, and only CRptDeliveryNote is built
    // from kDocument.
    auto& note = static_cast<CRptDeliveryNote&>(report);
    const char* number = g_reportRequest.key1;
    // Z010005 prints as DOS0005. The number is copied unchanged when it does not start with 'Z',
    // where the prefix call is skipped, or when that call returns 0.
    if (number[0] != 'Z' || StrSetPrefix3(note.docNumber, number, "DOS") == 0) {
        StrCopyBounded(note.docNumber, number);
    }
    FormatTitle(report, kNoteTitle, note.docNumber, g_reportRequest.dateTo);
    return mirvex::QDbGetStavPkv(report.connection, report.rows[0], number, RegisterLine(), report.dbError);
}

int LoadPeriod(CItemListReport& report) {
    const ReportRequest& req = g_reportRequest;
    FormatTitle(report, "DOSTAVNICA ZA PERIOD: %s - %s", req.dateFrom, req.dateTo);
    // The query takes the period as day numbers, the title above as text.
    return mirvex::QDbGetDostOdDo(report.connection, report.rows[0], DateToInt(req.dateFrom),
                                  DateToInt(req.dateTo), RegisterLine(), report.dbError);
}

int LoadBlank(CItemListReport& report) {
    // The title keeps the document's format, with rules to write on in place of the number and the
    // date.
    FormatTitle(report, kNoteTitle, "__________________", "______________");
    return mirvex::QDbGetProiCjenik(report.connection, report.rows[0], RegisterLine(), report.dbError);
}

void NoteLines(CItemListReport& report, print::Surface& surface, int& top) {
    report.PrintRegisterTitle(surface, RegisterLine(), top);
}

void BlankLines(CItemListReport& report, print::Surface& surface, int& top) {
    const print::Font saved = surface.SelectFont(report.fonts[kArial10]);
    surface.SetTextAlign({print::HAlign::Left, print::VAlign::Top});
    surface.DrawText(300, top, "Lista proizvoda");
    surface.SelectFont(saved);
    // Moves top below the caption, so that the register line does not print over it.
    report.SkipLine(surface, top);
    NoteLines(report, surface, top);
}

// Stops for the blank row shape, with the last four right-aligned.
constexpr std::array<ReportTabStop, 8> kBlankTabs{
    {{305, 0}, {435, 0}, {615, 0}, {1130, 0}, {1365, 1}, {1800, 1}, {2010, 1}, {2295, 1}}};
constexpr char kNoteTotals[] = "PRODAJNA VRIJEDNOST (%s): %14.2f";

const ItemListKind kDocument{218,           kArial8,     ItemRowShape::Sale, kDocumentItemTabs,
                             kSaleItemBand, kNoteTotals, &LoadDocument,      &NoteLines};
// Differs from the document kind in its code, tab stops and loader only.
const ItemListKind kPeriod{228,           kArial8,     ItemRowShape::Sale, kPeriodItemTabs,
                           kSaleItemBand, kNoteTotals, &LoadPeriod,        &NoteLines};
// This caption has a place for the text but none for an amount: the underscores leave the total to
// be written by hand.
const ItemListKind kBlank{
    219,        kArial8,       ItemRowShape::Blank,
    kBlankTabs, kSaleItemBand, "PRODAJNA VRIJEDNOST DOSTAVNICE (%s): ________________________",
    &LoadBlank, &BlankLines};

}  // namespace

CRptDeliveryNote::CRptDeliveryNote(const char* date) : CItemListReport(date, kDocument) {}

CRptDeliveryNotePeriod::CRptDeliveryNotePeriod(const char* date) : CItemListReport(date, kPeriod) {}

CRptDeliveryNoteBlank::CRptDeliveryNoteBlank(const char* date) : CItemListReport(date, kBlank) {}

// Each code must match the one in the list kind that the class's constructor passes on.
ReportCatalog DeliveryNotesCatalog() {
    static const ReportCatalogRow rows[] = {
        {"002", 218, "CRptDeliveryNote", &MakeReport<CRptDeliveryNote>, nullptr},
        {"002", 219, "CRptDeliveryNoteBlank", &MakeReport<CRptDeliveryNoteBlank>, nullptr},
        {"002", 228, "CRptDeliveryNotePeriod", &MakeReport<CRptDeliveryNotePeriod>, nullptr},
    };
    return rows;
}
