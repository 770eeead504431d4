// The VAT recapitulations of a year: report 13 (goods receipts of a cost centre at 25 %) and report
// 143 (wholesale invoices of a register at 25 %), each Prepare and every page on the recording
// surface, against one hand-written SQL that returns the same per-document sums (for 143 with the
// newest purchase price of every item looked up by its article and day). Data from a seeded
// generator: one cost centre and register with 20,000 goods receipts and 20,000 wholesale invoices
// of 50 lines each (1,000,000 lines a kind) over 2,000 articles at the rates 5, 13 and 25; the
// receipts' lines are the purchase lines the invoices' items are valued at. The SQL runs by the
// engine's own client (libpq, sqlite3). Goal: each report takes at most 2 times its hand-written
// SQL, judged on paired rounds (every read in turn): the median of the per-round ratios, printed
// with their middle half and how sure the verdict is; on SQLite and, with BROVAN_TEST_PG, on
// PostgreSQL.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "bench/bench_database.h"
#include "common/db_core.h"
#include "common/report_request.h"
#include "common/text.h"
#include "db/last_receipts.h"
#include "report/page/query_frame.h"
#include "report/queries/line_queries.h"
#include "report/vat/purchase_vat_recap.h"
#include "report/vat/wholesale_vat_recap.h"

namespace {

constexpr double kGoal = 2.0;
constexpr int kRounds = 7;  // every read below in turn
constexpr int kDocuments = 20000;
constexpr int kLinesPerDocument = 50;
constexpr int kLines = kDocuments * kLinesPerDocument;
constexpr int kArticles = 2000;
constexpr int kSeed = 59;
constexpr char kCentre[] = "MT1";
constexpr char kRegister[] = "01";

// Line i of document i / 50, dated in the document's month on one of its first 28 days; the
// article comes from a seeded multiplier and decides the rate, prices and marks.
std::string Article() {
    return "(((i % 100003) * 7919 + " + std::to_string(kSeed) + ") % " + std::to_string(kArticles) + ")";
}

std::string DocumentDate(const std::string& doc) {
    const std::string month = "(1 + " + doc + " * 12 / " + std::to_string(kDocuments) + ")";
    const std::string day = "(1 + " + doc + " % 28)";
    return "'2024-' || STRRIGHT('0' || CAST(" + month + " AS TEXT), 2) || '-' || STRRIGHT('0' || CAST(" +
           day + " AS TEXT), 2)";
}

std::string Number(const char* kind, const std::string& doc) {
    return std::string("'") + kind + "24' || STRRIGHT('0000000' || CAST(" + doc + " + 1 AS TEXT), 7)";
}

bool Generate(bench::Database& db) {
    const std::string a = Article();
    const std::string lineDoc = "(i / " + std::to_string(kLinesPerDocument) + ")";
    const std::string rate = "CASE " + a + " % 3 WHEN 0 THEN 25 WHEN 1 THEN 13 ELSE 5 END";
    const std::string retail = "(1 + " + a + " % 50) * 1.6 + 0.5";
    const std::string heads =
        "INSERT INTO glava_dokumenta (broj_ulaza, sifra_mjesta_troska, sifra_blagajne, datum_promjene, "
        "sifra_partnera, naziv_partnera, promjenjivost) ";
    const std::string lines =
        "INSERT INTO stavke_dokumenata (broj_ulaza, sifra_mjesta_troska, sifra_blagajne, sifra_robe, roba, "
        "sif_gr, "
        "ima_normativ, aktivna, kolicina, tara, cijena_nabave, rabat_ulaz_izlaz, zav_trosak_dobavljaca, "
        "zav_trosak_kupca, prodajna, posto_poreza, posto_potrosnje, nak_broj_komada, nak_jedinicna_cijena, "
        "jedinica_mjere, datum_promjene) ";
    return db.Exec(heads + bench::Series(kDocuments, 0) + "SELECT " + Number("DRP", "i") + ", '" + kCentre +
                   "', '', " + DocumentDate("i") +
                   ", CAST(i % 100 AS TEXT), 'Dobavljač ' || CAST(i % 100 AS TEXT), 1 FROM n") &&
           db.Exec(heads + bench::Series(kDocuments, 0) + "SELECT " + Number("IRP", "i") + ", '', '" +
                   kRegister + "', " + DocumentDate("i") +
                   ", 'K' || CAST(i % 300 AS TEXT), 'Kupac ' || CAST(i % 300 AS TEXT), "
                   "1 FROM n") &&
           // Receipt lines: some with tare, discount, dependent costs, consumption tax and deposit.
           db.Exec(
               lines + bench::Series(kLines, 0) + "SELECT " + Number("DRP", lineDoc) + ", '" + kCentre +
               "', '', 'A' || CAST(10000 + " + a + " AS TEXT), 'Artikl ' || CAST(" + a +
               " AS TEXT), 'TB', 'NE', 0, 1 + i % 10, CASE WHEN i % 7 = 0 THEN 1 ELSE 0 END, 1.25 + " + a +
               " % 50, CASE WHEN i % 4 = 0 THEN 10 ELSE 0 END, CASE WHEN i % 5 = 0 THEN 0.5 ELSE 0 END, CASE "
               "WHEN i % 6 = 0 THEN 0.2 ELSE 0 END, " +
               retail + ", " + rate + ", CASE WHEN " + a + " % 11 = 0 THEN 3 ELSE 0 END, CASE WHEN " + a +
               " % 13 = 0 THEN 1 ELSE 0 END, CASE WHEN " + a + " % 13 = 0 THEN 0.1 ELSE 0 END, 'kom', " +
               DocumentDate(lineDoc) + " FROM n") &&
           // Invoice lines: every twentieth article a service, every hundredth line no longer counted.
           db.Exec(lines + bench::Series(kLines, 0) + "SELECT " + Number("IRP", lineDoc) + ", '" + kCentre +
                   "', '" + kRegister + "', 'A' || CAST(10000 + " + a + " AS TEXT), 'Artikl ' || CAST(" + a +
                   " AS TEXT), CASE WHEN " + a +
                   " % 20 = 0 THEN 'TU' ELSE 'TB' END, 'NE', CASE WHEN i % 100 = 0 "
                   "THEN 100 ELSE 0 END, 1 + i % 5, 0, 0, 0, 0, 0, " +
                   retail + ", " + rate + ", 0, 0, 0, 'kom', " + DocumentDate(lineDoc) + " FROM n") &&
           db.Exec("ANALYZE");
}

// The per-document sums of a hand-written statement: the number, then the sums, fetched; the
// totals of the sums and the count of documents.
struct Sums {
    std::vector<double> totals;
    int documents = 0;
};

bool ReadSums(const std::string& statement, const std::vector<sql::HostVar>& params, size_t count, Sums* out) {
    char number[32] = "";
    std::vector<double> v(count);
    std::vector<sql::HostVar> targets{sql::Out(number)};
    for (double& x : v) {
        targets.push_back(sql::Out(x));
    }
    *out = {};
    out->totals.assign(count, 0.0);
    return bench::PlainRows(statement, params, targets, [&] {
        for (size_t i = 0; i < count; ++i) {
            out->totals[i] += v[i];
        }
        ++out->documents;
    });
}

constexpr char kHeadsOfPeriod[] =
    "substr(h.broj_ulaza, 1, 5) = @p2 AND h.datum_promjene >= @p3 AND h.datum_promjene < @p4 AND "
    "s.posto_poreza = "
    "@p5";

// Report 13's sums per document as it prints them: invoice amount and retail value, each rounded
// per line, and the purchase value (invoice less discount plus both parties' dependent costs).
const std::string& ReceiptSql() {
    static const std::string sql =
        "SELECT h.broj_ulaza, SUM(ROUND((s.kolicina + s.tara) * s.cijena_nabave, 2)), SUM(ROUND(s.kolicina * "
        "s.prodajna, 2)), SUM(ROUND((s.kolicina + s.tara) * s.cijena_nabave, 2) - ROUND(s.cijena_nabave * "
        "s.rabat_ulaz_izlaz / 100 * (s.kolicina + s.tara), 2) + ROUND((s.kolicina + s.tara) * "
        "s.zav_trosak_dobavljaca, 2) + s.kolicina * s.zav_trosak_kupca) FROM glava_dokumenta h JOIN "
        "stavke_dokumenata s ON s.sifra_mjesta_troska = h.sifra_mjesta_troska AND s.broj_ulaza = h.broj_ulaza "
        "WHERE h.sifra_mjesta_troska = @p1 AND " +
        std::string(kHeadsOfPeriod) + " GROUP BY h.broj_ulaza, h.datum_promjene ORDER BY h.datum_promjene";
    return sql;
}

// Report 143's sums per document: retail value (rounded per line) and the purchase value at each
// item's newest purchase line up to its date (or its net retail price). The newest purchase is
// looked up once per cost centre, article and day of the invoices' lines, through the index of an
// article's purchases by date, a short walk back from the day: a ranking pass over every purchase
// line costs several times as much, and a floor is the cheapest SQL of the figures.
const std::string& InvoiceSql() {
    static const std::string sql =
        "WITH l AS (SELECT s.sifra_mjesta_troska AS c, s.sifra_robe AS a, s.datum_promjene AS d, h.broj_ulaza "
        "AS broj, h.datum_promjene AS hd, s.kolicina AS q, s.prodajna AS mp, s.posto_poreza AS pp FROM "
        "glava_dokumenta h JOIN stavke_dokumenata s ON s.sifra_blagajne = h.sifra_blagajne AND s.broj_ulaza = "
        "h.broj_ulaza WHERE h.sifra_blagajne = @p1 AND " +
        std::string(kHeadsOfPeriod) +
        " AND s.aktivna >= 0 AND s.aktivna < 100 AND substr(s.sif_gr, 1, 1) = 'T' AND substr(s.sif_gr, 1, 2) "
        "<> 'TU' AND COALESCE(substr(s.ima_normativ, 1, 1), '') <> 'D'), k AS (SELECT c, a, d, (SELECT "
        "(cijena_nabave - cijena_nabave * rabat_ulaz_izlaz / 100 + zav_trosak_dobavljaca) * CASE WHEN kolicina "
        "= 0 THEN 1 ELSE (kolicina + tara) / kolicina END + zav_trosak_kupca FROM stavke_dokumenata WHERE "
        "sifra_mjesta_troska = k0.c AND sifra_robe = k0.a AND datum_promjene <= k0.d AND " +
        std::string(db::kGoodsPurchaseLines) +
        " ORDER BY datum_promjene DESC, id DESC LIMIT 1) AS v FROM (SELECT DISTINCT c, a, d FROM l) k0) SELECT "
        "l.broj, SUM(ROUND(l.q * l.mp, 2)), SUM(l.q * COALESCE(k.v, l.mp * 100 / (100 + l.pp))) FROM l LEFT "
        "JOIN k ON k.c = l.c AND k.a = l.a AND k.d = l.d GROUP BY l.broj, l.hd ORDER BY l.hd";
    return sql;
}

bool Near(double a, double b) {
    return std::fabs(a - b) <= 1e-7 * (1 + std::fabs(b));
}

// What a report gives for comparison: its rows and the totals its statement sums.
struct Outcome {
    int rows = 0;
    int pages = 0;
    std::vector<double> totals;
};

template <class Report>
bool RunReport(DbConnection* conn, Outcome* out) {
    Report report("14.12.2026");
    report.connection = conn;
    const bool printed = bench::PrintReport(report, &out->pages);
    out->rows = 0;
    for (void* r = ListFirst(report.rows[0]); r != nullptr; r = ListNext(r)) {
        ++out->rows;
    }
    if constexpr (std::is_same_v<Report, CRptPurchaseVatRecapDoc25>) {
        out->totals = {report.totAmount, report.totRetail, report.totPurchase};
    } else {
        out->totals = {report.totRetail, report.totPurchase};
    }
    return printed;
}

// One of the reports' reads over the year's heads of a list, into a list of its own.
std::function<void()> ReadAlone(int (*read)(ListAnchor*, const mirvex::HeadSelection&, double, char*),
                                mirvex::HeadList kind, const char* owner, double rate) {
    return [=] {
        char errText[kErrMsgSize] = "";
        OwnedList lines;
        const mirvex::HeadSelection heads(kind, 2024, owner, "01.01.2024", "31.12.2024");
        bench::Check(read(lines.get(), heads, rate, errText) == 1, errText);
    };
}

bool Run(bench::Database& db) {
    std::printf("%s: generating %d receipt and %d invoice lines...\n", db.name(), kLines, kLines);
    std::fflush(stdout);
    if (!Generate(db)) {
        return false;
    }
    std::memset(&g_reportRequest, 0, sizeof g_reportRequest);
    StrCopyBounded(g_reportRequest.finalFlag, "T");
    StrCopyBounded(g_reportRequest.dateFrom, "01.01.2024");
    StrCopyBounded(g_reportRequest.dateTo, "31.12.2024");
    StrCopyBounded(g_reportRequest.param[7], "2024");
    StrCopyBounded(g_reportRequest.param[10], kRegister);
    StrCopyBounded(g_reportRequest.costCentre, kCentre);

    const mirvex::DayRange days("01.01.2024", "31.12.2024");
    const double rate = 25;
    const std::vector<sql::HostVar> receiptParams{sql::In(kCentre), sql::In("DRP24"), days.First(),
                                                  days.Until(), sql::In(rate)};
    const std::vector<sql::HostVar> invoiceParams{sql::In(kRegister), sql::In("IRP24"), days.First(),
                                                  days.Until(), sql::In(rate)};

    Outcome receipts;
    Outcome invoices;
    Sums receiptSums;
    Sums invoiceSums;
    const std::vector<std::vector<double>> ms = bench::InterleavedRounds(
        kRounds,
        {[&] { bench::Check(RunReport<CRptPurchaseVatRecapDoc25>(db.conn(), &receipts), "report 13"); },
         [&] { bench::Check(ReadSums(ReceiptSql(), receiptParams, 3, &receiptSums), "receipt sums"); },
         [&] { bench::Check(RunReport<CRptWholesaleVatRecap25>(db.conn(), &invoices), "report 143"); },
         [&] { bench::Check(ReadSums(InvoiceSql(), invoiceParams, 2, &invoiceSums), "invoice sums"); },
         // For information: the reads alone (13: the sums per document; 143: its lines, its purchase lines).
         ReadAlone(mirvex::ReadVatLineSums, mirvex::HeadList::Ulaz, kCentre, rate),
         ReadAlone(mirvex::ReadVatLinesOfHeads, mirvex::HeadList::IrpIzl, kRegister, rate),
         ReadAlone(mirvex::ReadVatLinePurchases, mirvex::HeadList::IrpIzl, kRegister, rate)});

    bool passed = bench::AllPassed();
    struct Pair {
        const char* code;
        const Outcome& report;
        const Sums& sums;
        size_t side;  // of the report; its SQL follows it
        size_t read;
    };
    for (const Pair& p :
         {Pair{"13", receipts, receiptSums, 0, 4}, Pair{"143", invoices, invoiceSums, 2, 5}}) {
        const bench::PairedRatio ratio = bench::PairedRatios(ms[p.side], ms[p.side + 1]);
        bool same = p.report.rows == p.sums.documents && p.report.totals.size() == p.sums.totals.size();
        for (size_t i = 0; same && i < p.sums.totals.size(); ++i) {
            same = Near(p.report.totals[i], p.sums.totals[i]);
        }
        std::printf(
            "%s report %s: %d documents on %d pages in %.0f ms (its read alone %.0f ms), hand-written "
            "SQL %.0f ms, %s%s\n",
            db.name(), p.code, p.report.rows, p.report.pages, bench::Median(ms[p.side]), bench::Median(ms[p.read]),
            bench::Median(ms[p.side + 1]), bench::Judged(ratio, kGoal).c_str(), same ? "" : "  RESULTS DIFFER");
        if (!same) {
            std::printf("  report %d rows, SQL %d documents\n", p.report.rows, p.sums.documents);
            for (size_t i = 0; i < p.sums.totals.size() && i < p.report.totals.size(); ++i) {
                std::printf("  total %zu: report %.2f, SQL %.2f\n", i + 1, p.report.totals[i], p.sums.totals[i]);
            }
        }
        if (!bench::Meets(ratio, kGoal) || !same) {
            passed = false;
        }
    }
    std::printf("%s report 143's purchase lines read alone %.0f ms (for information)\n", db.name(),
                bench::Median(ms[6]));
    return passed;
}

}  // namespace

int main() {
    return bench::OnEachEngine("vat_recap_bench", Run);
}
