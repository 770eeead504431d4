/*
 * Prints seven period reports from one class, driven by a table row that is chosen by the report
 * code in the constructor. Prepare loads the records for that code, numbers and adds them up, and
 * builds the totals line; Header and FormatRow then take their texts and layout from the same
 * table row. Payment sums by operator take a detour: they are loaded into rows[1] and copied into
 * printable rows in rows[0]. The code picks the data call, while the row kind picks the record
 * type, so the two must agree for each report.
 */
#include "report/sales/period_totals.h"

#include <array>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "common/report_request.h"
#include "common/tax.h"
#include "common/text.h"
#include "db/doc_header.h"
#include "db/item_row.h"
#include "db/receipt_records.h"
#include "report/page/report_state.h"
#include "report/sales/archive_queries.h"
#include "report/sales/sales_page.h"
#include "report/sales/settlement_queries.h"

namespace print = platform::print;

namespace {

using sales::RequestLine;

// Names the record type held in rows[0] as well as the layout. Prepare and FormatRow cast by it,
// so a wrong kind would read one record as another.
enum class RowKind { Group, Payment, Closing, Hour, PaymentSum };

}  // namespace

// Stands outside the unnamed namespace because the header declares it by name and the class keeps
// a reference to it.
struct PeriodTotalsKind {
    int code;
    RowKind rows;
    const char* title;
    int titleLines[2];  // request lines of the title's values
    const char* second;
    // Header passes all four values whatever the text needs. Unused places hold 0 and stand at the
    // end, where a format with fewer conversions ignores them.
    int secondLines[4];
    int dateLine;  // "Datum: %s"
    const char* band;
    std::array<ReportTabStop, 4> tabs;
    // Takes the currency first and the total second. The number must be a %d form for
    // RowKind::Hour and an %f form for the others, matching the two calls in Prepare.
    const char* totals;
    int32_t pageLimit;
};

namespace {

constexpr char kSoldTotal[] = "UKUPNO PRODANO [%s]: %16.2f";
constexpr char kOperatorTotal[] = "UKUPNO ZA OPERATERA [%s]: %16.2f";
constexpr char kRangeTitle[] = "DOKUMENTI: %s - %s";
constexpr char kOperatorTitle[] = "DOKUMENTI: %s - %s, OPER.: %s - %s";
constexpr char kPaymentsTitle[] = "ISPIS PO NAČINIMA PLAĆANJA ZA PERIOD: %s - %s";
constexpr char kGroupsTitle[] = "ISPIS PO GRUPAMA ZA PERIOD: %s - %s";
constexpr char kSumBand[] = " Opis načina plaćanja\t Šifra\t Br.računa\t Iznos [%s]";

using Tabs = std::array<ReportTabStop, 4>;
constexpr Tabs kGroupTabs{{{500, 0}, {700, 0}, {1200, 0}, {2000, 1}}};
constexpr Tabs kPaymentTabs{{{500, 0}, {700, 0}, {900, 0}, {2000, 1}}};
constexpr Tabs kSumTabs{{{500, 0}, {1250, 0}, {1650, 1}, {2000, 1}}};

// Found by code, so the order of the rows does not matter. A new report needs a row here, a case
// in LoadRows, a class with the same code and a catalogue entry.
const PeriodTotalsKind kKinds[] = {
    {601, RowKind::Closing, "ISPIS PROMETA ZA PERIOD: %s - %s", {6, 7}, kRangeTitle, {8, 9, 0, 0}, 7,
     " Red\t Dokument\t Datum\t Iznos", kGroupTabs, kSoldTotal, 2700},
    {602, RowKind::Group, kGroupsTitle, {6, 7}, kRangeTitle, {8, 9, 0, 0}, 7, " Red\t Grupa\t podgrupa\t Iznos",
     kGroupTabs, kSoldTotal, 2700},
    {603, RowKind::Payment, kPaymentsTitle, {6, 7}, kRangeTitle, {8, 9, 0, 0}, 7,
     " Red\t Šifra\t Opis načina plaćanja\t Iznos", kPaymentTabs, kSoldTotal, 2700},
    {604, RowKind::Hour, "ISPIS UČESTALOSTI RAČUNA ZA PERIOD: %s - %s", {6, 7}, kRangeTitle, {8, 9, 0, 0}, 7,
     " Sat izdanih računa\t   \t   \t Broj računa", kPaymentTabs, "UKUPNO RAČUNA [%s]: %16d", 2700},
    {611, RowKind::PaymentSum, kPaymentsTitle, {6, 7}, kOperatorTitle, {8, 9, 15, 14}, 7, kSumBand, kSumTabs,
     kOperatorTotal, 3100},
    {612, RowKind::Group, kGroupsTitle, {6, 7}, kOperatorTitle, {8, 9, 15, 14}, 7, " Red\t Grupa\t podgrupa\t Iznos [%s]",
     kGroupTabs, kSoldTotal, 3100},
    {504, RowKind::PaymentSum, "ISPIS PO NAČINIMA PLAĆANJA ZA PERIOD: %sh - %sh", {17, 18},
     "DOKUMENT: %s, ZA OPERATERA: %s - %s", {8, 15, 14, 0}, 6, kSumBand, kSumTabs, kOperatorTotal, 3100},
};

// The reference stays valid for the life of the program, as the table is static. An unknown code
// throws, so no report object exists without its table row.
const PeriodTotalsKind& KindOf(int code) {
    for (const PeriodTotalsKind& kind : kKinds) {
        if (kind.code == code) {
            return kind;
        }
    }
    throw std::invalid_argument("no period totals report of this code");
}

// The rows printed from the operator's payment sums of rows[1]; lines of a 'K' tax kind count
// nowhere, voided ones in the operator total only.
void SumPayments(CRptPeriodTotals& report) {
    // Reads rows[1] and refills rows[0], which Prepare does not clear for this kind.
    ListClear(report.rows[0]);
    report.total = 0;
    for (const auto* p = ListFirstAs<mirvex::OperatorPaymentSumRec>(report.rows[1]); p != nullptr;
         p = ListNextAs(p)) {
        if (p->leftOut != 0) {
            continue;
        }
        // The total adds amount, whereas the printed row shows the positive and negative sums. A
        // record can therefore count in the total although its row shows nothing.
        report.total += p->amount;
        TotalsByCodeRow row{};
        StrCopyBounded(row.code, p->sifra_np);
        StrCopyBounded(row.name, p->opis_np);
        StrCopyBounded(row.code2, p->id_operater);
        StrCopyBounded(row.name2, p->operater_ime);
        row.positiveSum = p->positiveSum;
        row.negativeSum = p->negativeSum;
        row.count = p->lines;
        ListAppendCopy(report.rows[0], &row, sizeof row);
    }
}

}  // namespace

// kind_ is bound in the initialiser list, as a reference must be, and the body can then take the
// page limit from it.
CRptPeriodTotals::CRptPeriodTotals(const char* date, int code) : CReportPage(date, false), kind_(KindOf(code)) {
    pageLimit = kind_.pageLimit;
    footer = FooterShape::Sales;
    rowFont = kArial10;
}

// The two payment sum reports, 611 and 504, load rows[1] and the others rows[0]. Prepare clears
// and checks the list by the same split, so a changed target here has to be changed there too.
bool CRptPeriodTotals::LoadRows(char* errorText, size_t errorSize) {
    DbConnection* conn = connection;
    char* err = dbError;
    const char* reg = RequestLine(13);
    const char* oper = RequestLine(15);
    const char* first = RequestLine(8);
    const char* last = RequestLine(9);
    int loaded = 0;
    switch (kind_.code) {
    case 601: loaded = mirvex::QDbGetArhPromet(conn, rows[0], first, last, reg, err); break;
    case 602: loaded = mirvex::QDbGetArhKnUpTav(conn, rows[0], first, last, reg, err); break;
    case 612: loaded = mirvex::QDbGetKonKnUpTav(conn, rows[0], first, last, reg, oper, err); break;
    case 603: loaded = mirvex::QDbGetArhivIzNp(conn, rows[0], first, last, reg, RequestLine(23), err); break;
    case 604: loaded = mirvex::QDbGetArhUcest(conn, rows[0], first, last, reg, err); break;
    case 611: loaded = mirvex::QDbSumKonPerNp(conn, rows[1], reg, first, last, oper, err); break;
    // One closing instead of a run of them: the operator's receipt range is read first and then
    // bounds the sum. A failure there returns directly, because that call has already been given
    // errorText.
    case 504: {
        sales::ReceiptRange range;
        if (!sales::ReadOperatorReceipts(conn, err, range, errorText, errorSize)) {
            return false;
        }
        loaded = mirvex::QDbSumKonPartNp(conn, rows[1], reg, first, range.first, range.last, oper, err);
        break;
    }
    // loaded stays 0, so a code without a case ends as a failed read and not as an empty report.
    default: break;
    }
    return !PrepareFailed(loaded != 0, err, errorText, errorSize);
}

bool CRptPeriodTotals::Prepare(char* errorText, size_t errorSize) {
    // The list the data call fills. The check for no rows has to look at this one, since
    // SumPayments has not yet filled rows[0] at that point.
    const int loadedList = kind_.rows == RowKind::PaymentSum ? 1 : 0;
    ListClear(rows[static_cast<size_t>(loadedList)]);
    // The order matters: NoRows is not asked after a failed read, so the database message is not
    // replaced by the text for no data.
    if (!LoadRows(errorText, errorSize) || NoRows(loadedList, kNoDataText, errorText, errorSize)) {
        return false;
    }
    total = 0;
    receiptCount = 0;
    int number = 0;
    switch (kind_.rows) {
    case RowKind::Group:
        for (auto* r = ListFirstAs<ReportItemRec>(rows[0]); r != nullptr; r = ListNextAs(r)) {
            // Numbers the records from 1 in list order; FormatRow prints id as the first column.
            // The payment and closing rows are handled the same way.
            r->id = ++number;
            total += r->prodajna;
        }
        break;
    case RowKind::Payment:
        for (auto* r = ListFirstAs<ReceiptPaymentRec>(rows[0]); r != nullptr; r = ListNextAs(r)) {
            r->id = ++number;
            total += r->iznos;
        }
        break;
    case RowKind::Closing:
        for (auto* r = ListFirstAs<ReportDocHeaderRec>(rows[0]); r != nullptr; r = ListNextAs(r)) {
            r->id = ++number;
            total += r->vri_maloprodaje;
        }
        break;
    case RowKind::Hour:
        // Hour rows get no number, since their first column is the hour, and their sum is a count
        // kept apart from the money total.
        for (auto* r = ListFirstAs<mirvex::ReceiptHourRec>(rows[0]); r != nullptr; r = ListNextAs(r)) {
            receiptCount += r->count;
        }
        break;
    case RowKind::PaymentSum: SumPayments(*this); break;
    }
    SetTabs(kind_.tabs);
    char text[160];
    // Two calls because the argument must match the format: an integer read as a double, or the
    // reverse, would print garbage.
    if (kind_.rows == RowKind::Hour) {
        StrPrintfTo(text, sizeof text, kind_.totals, DefaultCurrency, receiptCount);
    } else {
        StrPrintfTo(text, sizeof text, kind_.totals, DefaultCurrency, total);
    }
    totalsText = text;
    return true;
}

// The title texts are formats from the table, filled with the request lines whose numbers stand
// beside them. A band without a currency place ignores the extra argument.
void CRptPeriodTotals::Header(print::Surface& surface, print::PrintInfo& info) {
    char title[sizeof line];
    char second[sizeof line];
    char band[160];
    const int* t = kind_.titleLines;
    StrPrintfTo(title, sizeof title, kind_.title, RequestLine(t[0]), RequestLine(t[1]));
    const int* s = kind_.secondLines;
    StrPrintfTo(second, sizeof second, kind_.second, RequestLine(s[0]), RequestLine(s[1]), RequestLine(s[2]),
                  RequestLine(s[3]));
    StrPrintfTo(band, sizeof band, kind_.band, DefaultCurrency);
    sales::PrintSalesHeader(*this, surface, info, {title, second, RequestLine(kind_.dateLine), band});
}

// Each layout fills four tab-separated columns, matching the four stops of the table. The row
// number comes from id as set in Prepare, not from the second parameter.
void CRptPeriodTotals::FormatRow(const void* row, int) {
    switch (kind_.rows) {
    case RowKind::Group: {
        const auto* r = ListItemAs<ReportItemRec>(row);
        StrPrintfTo(line, sizeof line, "%d \t %s\t %s\t %15.2f", r->id, r->sif_gr, r->sif_pod, r->prodajna);
        break;
    }
    case RowKind::Payment: {
        const auto* r = ListItemAs<ReceiptPaymentRec>(row);
        StrPrintfTo(line, sizeof line, "%d \t %s\t %s\t %15.2f", r->id, r->sifra_np, r->opis_np, r->iznos);
        break;
    }
    case RowKind::Closing: {
        const auto* r = ListItemAs<ReportDocHeaderRec>(row);
        StrPrintfTo(line, sizeof line, "%d \t %s\t %s\t %15.2f", r->id, r->broj_ulaza, r->datum_promjene,
                      r->vri_maloprodaje);
        break;
    }
    case RowKind::Hour: {
        const auto* r = ListItemAs<mirvex::ReceiptHourRec>(row);
        // The two blanks hold the middle columns, so that the count lands at the fourth stop.
        StrPrintfTo(line, sizeof line, "%s \t %s\t %s\t %10d", r->hour, " ", " ", r->count);
        break;
    }
    case RowKind::PaymentSum: {
        // A blank after the description too, so that an empty one keeps its column.
        const auto* r = ListItemAs<TotalsByCodeRow>(row);
        // Net amount of the method: sums of 120.00 and -20.00 print as 100.00.
        StrPrintfTo(line, sizeof line, "%s \t %s\t %d\t %15.2f", r->name, r->code, r->count,
                      r->positiveSum + r->negativeSum);
        break;
    }
    }
}

// Tests the two sums separately, not their net: 5.00 and -5.00 still print as a row of 0.00, while
// 0 and 0 are left out. Skipping a row does not change the total, which Prepare has already built.
bool CRptPeriodTotals::SkipsRow(const void* row) const {
    if (kind_.rows != RowKind::PaymentSum) {
        return false;
    }
    const auto* r = ListItemAs<TotalsByCodeRow>(row);
    return r->positiveSum == 0 && r->negativeSum == 0;
}

// The codes repeat those that the classes pass to their constructors. An entry whose class passed
// a code missing from kKinds would throw when the report is built.
ReportCatalog PeriodTotalsCatalog() {
    static const ReportCatalogRow rows[] = {
        {"002", 601, "CRptTurnover", &MakeReport<CRptTurnover>, nullptr},
        {"002", 602, "CRptSalesByGroup", &MakeReport<CRptSalesByGroup>, nullptr},
        {"002", 603, "CRptSalesByPayment", &MakeReport<CRptSalesByPayment>, nullptr},
        {"002", 604, "CRptReceiptFrequency", &MakeReport<CRptReceiptFrequency>, nullptr},
        {"002", 611, "CRptPaymentsByOper", &MakeReport<CRptPaymentsByOper>, nullptr},
        {"002", 612, "CRptSalesByGroupOper", &MakeReport<CRptSalesByGroupOper>, nullptr},
        {"002", 504, "CRptPaymentsByOperShift", &MakeReport<CRptPaymentsByOperShift>, nullptr},
    };
    return rows;
}
