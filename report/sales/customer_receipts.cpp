/*
 * Prints four receipt lists that differ by data call, title, column heads and tab stops, with all
 * but the data call held in one table row per report code. The constructor binds that row, and
 * Prepare then fills rows[0], adds up total and sets the tabs and the totals line. HeadLines and
 * FormatRow choose their texts by the same code, so the record type Prepare loads and the one
 * FormatRow reads must change together. Lists 620 to 622 hold receipt headers, while 700 holds
 * payment sums and is loaded by its own method.
 */
#include "report/sales/customer_receipts.h"

#include <array>
#include <cstdio>
#include <stdexcept>

#include "common/report_request.h"
#include "common/text.h"
#include "common/text_row.h"
#include "db/receipt_records.h"
#include "platform/gui/host.h"
#include "report/queries/closing_queries.h"
#include "report/queries/sifrarnici_queries.h"
#include "report/sales/settlement_queries.h"

namespace print = platform::print;

// One row of the kind table. Band, tabs and the row format must agree on six columns, the last one
// being the amount.
struct ReceiptListKind {
    int code;
    const char* title;  // formatted with request lines 19 and 11, or 6 for the turnover
    const char* band;
    std::array<ReportTabStop, 6> tabs;
    const char* totals;
};

namespace {

constexpr char kCustomerTotals[] = "UKUPNO ZA KUPCA (%s): %14.2f";
// In Arial 10 pt a document number takes about 300, a date 210, a partner's code up to 210.
constexpr std::array<ReportTabStop, 6> kReceiptTabs{
    {{305, 0}, {570, 0}, {800, 0}, {1030, 0}, {1750, 0}, {2295, 1}}};

// The title of 620 has no placeholder, 621 and 622 have two, and 700 has one. List 622 puts date
// and time in one column, so its third stop is 990 instead of 800, leaving 420 after the second
// stop where the shared stops leave 230.
const ReceiptListKind kKinds[] = {
    {620, "IZDANI RAČUNI ZA KUPCE", "Temeljnica\t Datum\t Šifra\t Kupac\t Račun\t Total\t", kReceiptTabs,
     kCustomerTotals},
    {621, "IZDANI RAČUNI ZA KUPCA: %s - %s", "Temeljnica\t Datum\t Vrijeme\t Operater\t Račun\t Total\t",
     kReceiptTabs, kCustomerTotals},
    {622,
     "IZDANI RAČUNI ZA NAČIN PLAĆANJA: %s - %s",
     "Temeljnica\t Datum i vrijeme\t Kupac\t Operater\t Račun\t Total\t",
     {{{305, 0}, {570, 0}, {990, 0}, {1600, 0}, {1950, 0}, {2295, 1}}},
     kCustomerTotals},
    {700,
     "SKUPNI IZVJEŠTAJ PROMETA ZA DATUM: %s",
     "Blagajan\t Datum\t Temeljnica\t Šifra\t Opis NP\t Iznos\t",
     {{{305, 0}, {540, 0}, {770, 0}, {1090, 0}, {1290, 0}, {2295, 1}}},
     "UKUPNO (%s): %14.2f"},
};

// Returns a reference into the static table, so the kind_ member bound to it stays valid as long
// as the report lives.
const ReceiptListKind& KindOf(int code) {
    for (const ReceiptListKind& kind : kKinds) {
        if (kind.code == code) {
            return kind;
        }
    }
    // Reached from the constructor's initializer list, so a new report class needs its row in
    // kKinds before it can be created.
    throw std::invalid_argument("no receipt list of this code");
}

// Request lines 11 to 21 are param[0] to param[10].
const char* RegisterLine() {
    return g_reportRequest.param[2];
}  // line 13
// The code both filters the query and opens the title: a customer for 621, a payment method for
// 622.
const char* ChosenCode() {
    return g_reportRequest.param[8];
}  // line 19
const char* ChosenName() {
    return g_reportRequest.param[0];
}  // line 11

// Five texts and then a double, for all four lists. A call that passes another number or order of
// types breaks the formatting.
constexpr char kRowFormat[] = "%s\t %s\t %s\t %s\t %s\t %14.2f\t";

}  // namespace

CReceiptListReport::CReceiptListReport(const char* date, int code)
    : CDocumentReport(date, kArial8), kind_(KindOf(code)) {
    band = kind_.band;
    lastStampDrop = 5;
}

// Expects Prepare to have emptied rows[0] and zeroed total, since it only adds to them. The
// closings in rows[1] decide whether there is anything to report; the printed amounts come from
// rows[0].
bool CReceiptListReport::LoadTurnover(char* errorText, size_t errorSize) {
    ListClear(rows[1]);
    const int loaded = mirvex::QDbGetLstZakDan(connection, rows[1], g_reportRequest.dateFrom, dbError);
    // The read error is tested first, so a failed read gives the database text and not the message
    // for an empty list.
    if (PrepareFailed(loaded != 0, dbError, errorText, errorSize) ||
        NoRows(1, kNoDocumentLinesText, errorText, errorSize)) {
        return false;
    }
    // A failed read is said; the sums read before it still print.
    if (mirvex::QDbGetDayGroupArhNp(connection, rows[0], g_reportRequest.dateFrom, dbError) == 0) {
        gui::DefaultHost().Message(dbError);
    }
    for (const auto* r = ListFirstAs<ReceiptPaymentRec>(rows[0]); r != nullptr; r = ListNextAs(r)) {
        total += r->iznos;
    }
    return true;
}

bool CReceiptListReport::Prepare(char* errorText, size_t errorSize) {
    ListClear(rows[0]);
    dbError[0] = '\0';
    // Both branches below add to total, so without this a second Prepare on the same report would
    // count the earlier rows again.
    total = 0;
    const ReportRequest& req = g_reportRequest;
    if (kind_.code == 700) {
        if (!LoadTurnover(errorText, errorSize)) {
            return false;
        }
    } else {
        int loaded = 0;
        switch (kind_.code) {
            case 620:
                loaded =
                    mirvex::QDbGetGlavaR1(connection, rows[0], req.key1, req.key2, RegisterLine(), dbError);
                break;
            case 621:
                loaded = mirvex::QDbGetGlavaR1Kup(connection, rows[0], req.key1, req.key2, RegisterLine(),
                                                  ChosenCode(), dbError);
                break;
            // This is 622: KindOf admits four codes, 700 went the other way above, and 620 and 621
            // have their own cases.
            default:
                loaded = mirvex::QDbGetGlavaNpKup(connection, rows[0], req.key1, req.key2, RegisterLine(),
                                                  ChosenCode(), dbError);
                break;
        }
        if (Refused(loaded, errorText, errorSize)) {
            return false;
        }
        for (const auto* r = ListFirstAs<ReceiptHeaderRec>(rows[0]); r != nullptr; r = ListNextAs(r)) {
            total += r->total;
        }
    }
    SetTabs(kind_.tabs);
    // By now both branches have finished adding. Receipts of 10.00 and 5.50, for example, leave
    // 15.50 in total.
    SetTotals(kind_.totals);
    return true;
}

void CReceiptListReport::HeadLines(print::Surface& surface, int& top) {
    const ReportRequest& req = g_reportRequest;
    const bool turnover = kind_.code == 700;
    if (!turnover) {
        PrintLabelLine(surface, "Blagajna (MKD)", RegisterLine(), top);
    }
    char text[200];
    // The turnover needs its date as the first argument, the other lists the chosen code. With
    // code 12 and name ABC, 621 gives "IZDANI RAČUNI ZA KUPCA: 12 - ABC".
    StrPrintfTo(text, sizeof text, kind_.title, turnover ? req.dateFrom : ChosenCode(), ChosenName());
    PrintTitle(surface, text, top, kPortraitTitleRight, 10);
    if (!turnover) {
        StrPrintfTo(text, sizeof text, "DOKUMENT: %s - %s,  DATUM: %s - %s", req.key1, req.key2,
                      req.dateFrom, req.dateTo);
        PrintCenteredLine(surface, text, kArial10, 10, top);
    }
}

// The record type follows the kind: payment sums for 700, receipt headers for the rest. Reading a
// row as the other type would take its fields from the wrong offsets.
void CReceiptListReport::FormatRow(const void* row, int) {
    if (kind_.code == 700) {
        const auto* r = ListItemAs<ReceiptPaymentRec>(row);
        StrPrintfTo(line, sizeof line, kRowFormat, r->sifra_blagajne, r->vrijeme_kreiranja, r->br_ulaz,
                      r->sifra_np, r->opis_np, r->iznos);
        return;
    }
    const auto* r = ListItemAs<ReceiptHeaderRec>(row);
    char when[40];
    switch (kind_.code) {
        case 620:
            StrPrintfTo(line, sizeof line, kRowFormat, r->br_ulaz, r->datum, r->sifra_partnera,
                          r->opis_partnera, r->arhivski_racun, r->total);
            break;
        case 621:
            StrPrintfTo(line, sizeof line, kRowFormat, r->br_ulaz, r->datum, r->vrijeme_kreiranja,
                          r->ime_operatera, r->arhivski_racun, r->total);
            break;
        default:
            // Joining date and time here keeps the row at the five texts kRowFormat expects.
            StrPrintfTo(when, sizeof when, "%s %s", r->datum, r->vrijeme_kreiranja);
            StrPrintfTo(line, sizeof line, kRowFormat, r->br_ulaz, when, r->opis_partnera, r->ime_operatera,
                          r->arhivski_racun, r->total);
            break;
    }
}

// The code in a row must equal the one its class hands to CReceiptListReport, because the
// constructor's code, not the catalogue's, selects the kind.
ReportCatalog CustomerReceiptsCatalog() {
    static const ReportCatalogRow rows[] = {
        {"002", 620, "CRptCustomerReceipts", &MakeReport<CRptCustomerReceipts>, nullptr},
        {"002", 621, "CRptCustomerReceiptsOne", &MakeReport<CRptCustomerReceiptsOne>, nullptr},
        {"002", 622, "CRptCustomerReceiptsByPayment", &MakeReport<CRptCustomerReceiptsByPayment>, nullptr},
        {"002", 700, "CRptDailyTurnover", &MakeReport<CRptDailyTurnover>, nullptr},
    };
    return rows;
}
