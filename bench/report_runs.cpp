// The report program's whole runs for the benchmarks: a generated year of registers, the reports run
// request to PDF in a process of their own, and their limits (the cheapest SQL of their figures,
// printed as plain text on the same PDF writer).

#include "bench/report_runs.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include <QApplication>

#include "common/db_access.h"
#include "common/db_config.h"
#include "common/db_core.h"
#include "common/number.h"
#include "common/registry_settings.h"
#include "common/report_request.h"
#include "common/testing/pg_server.h"
#include "common/text.h"
#include "db/last_receipts.h"
#include "platform/gui/application.h"
#include "platform/gui/scripted_host.h"
#include "platform/paths/paths.h"
#include "platform/print/qt_surface.h"
#include "platform/settings/settings_store.h"
#include "report/app/catalog.h"
#include "report/page/query_frame.h"
#include "report/page/report_base.h"
#include "report/page/report_catalog.h"
#include "report/shell/mirvex_app.h"

namespace bench {

int ReceiptsPerDay(int lines) {
    return (lines / kLinesPerReceipt + kDays - 1) / kDays;
}
int SalesPerDay(int lines) {
    return ReceiptsPerDay(lines) * kLinesPerReceipt;
}

namespace {

constexpr char kOperator[] = "OP1";
constexpr char kStockDay[] = "31.12.2024";
// Names the floor's fixed start to its process in place of a report's code.
constexpr char kFixedStartCode[] = "fixed";

// ---- the report program's run (the child) ---------------------------------------------------------

// Where a run leaves its peak memory in kB.
std::string PeakFile(const std::string& root) {
    return root + "/peak-kb";
}

// Where a run leaves the moment its program began its run (the system-wide steady clock, in ns).
std::string RunStartFile(const std::string& root) {
    return root + "/run-start-ns";
}

int64_t SteadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// One run of the program "mirvex002" on the root folder, its print dialog answered with the PDF.
int ChildRun(int argc, char** argv) {
    PathsSetRoot(argv[2]);
    PathsSetProgramFolder(argv[2]);
    int qtArgc = 1;
    const std::unique_ptr<QApplication> qt = gui::MakeApplication(qtArgc, argv);
    gui::ScriptedHost host;
    host.QueuePrint({gui::ScriptedHost::PrintAnswer::Kind::Pdf, argv[3]});
    gui::ScopedHost scoped(host);
    CMirvexApp app("mirvex002", MirvexCatalog());
    app.SetTimerIntervals(10, 50);
    (void)argc;
    std::ofstream(RunStartFile(argv[2])) << SteadyNs();
    const int code = app.Run();
    // What the run told its user, for a run that printed nothing.
    for (const std::string& text : host.Texts()) {
        std::fprintf(stderr, "report program: %s\n", text.c_str());
    }
    // The peak of this program's own memory, for the benchmark: the kernel's maximum resident size
    // of a process also holds what its parent had resident when it forked.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) {
            std::ofstream(PeakFile(argv[2])) << LeadingInt(line.c_str() + line.find_first_not_of(" \t", 6));
        }
    }
    return code;
}

// ---- the year's data ----------------------------------------------------------------------------

std::string Closing(const char* day) {
    return std::string("'ZAK24' || STRRIGHT('0000000' || CAST(") + day + " + 1 AS TEXT), 7)";
}

constexpr char kArticleCode[] = "'A' || CAST(1000 + x.a AS TEXT)";
constexpr char kArticleGroup[] = "CASE WHEN x.a % 10 = 0 THEN 'TU' WHEN x.a % 10 < 6 THEN 'TB' ELSE 'PJ' END";

// The register's code and cost centre of a generated row of register x.r (from 0).
constexpr char kRegisterOf[] = "STRRIGHT('0' || CAST(x.r + 1 AS TEXT), 2)";
constexpr char kCentreOf[] = "'MT' || CAST(x.r + 1 AS TEXT)";

// The rows a series of mixed rows needs (Mixed): whole days of every register.
int MixedCount(int count, int perDay, int registers) {
    return registers * ((count + perDay - 1) / perDay) * perDay;
}

// Series row i as row j of register r (from 0) among `count` rows a register, the registers' rows
// mixed day by day: perDay rows of the first register, then of the second, ...
std::string Mixed(int count, int perDay, int registers) {
    const std::string day = std::to_string(perDay);
    const std::string all = std::to_string(perDay * registers);
    return "(SELECT j, r FROM (SELECT (i / " + all + ") * " + day + " + i % " + day + " AS j, (i / " + day +
           ") % " + std::to_string(registers) + " AS r FROM n) m WHERE j < " + std::to_string(count) + ") w";
}

int PaymentsPerDay(int payments) {
    return (payments + kDays - 1) / kDays;
}

// The rows of one register written before the next register's: a day's or a receipt's.
int SalesRun(const YearShape& shape) {
    return shape.byReceipt ? kLinesPerReceipt : SalesPerDay(shape.lines);
}
int PaymentsRun(const YearShape& shape) {
    return shape.byReceipt ? 1 : PaymentsPerDay(shape.payments);
}

// Sales line j of register r as receipt p of the year (kLinesPerReceipt lines each) on its day,
// article a.
std::string OfReceipt(const YearShape& shape) {
    return "(SELECT j AS i, r, j / " + std::to_string(kLinesPerReceipt) + " AS p, (7 * j) % " +
           std::to_string(kArticles) + " AS a FROM " + Mixed(shape.lines, SalesRun(shape), shape.registers) +
           ") x JOIN bench_days y ON y.d = x.p / " + std::to_string(ReceiptsPerDay(shape.lines));
}

// Payment line j of register r on a receipt p of its register's year, spread evenly over them.
std::string OfPayment(const YearShape& shape) {
    const int receipts = shape.lines / kLinesPerReceipt;
    const int common = std::gcd(receipts, shape.payments);
    return "(SELECT j AS i, r, (j * " + std::to_string(receipts / common) + ") / " +
           std::to_string(shape.payments / common) + " AS p FROM " +
           Mixed(shape.payments, PaymentsRun(shape), shape.registers) +
           ") x JOIN bench_days y ON y.d = x.p / " + std::to_string(ReceiptsPerDay(shape.lines));
}

// Trade goods (TB) are bought on the year's first day and then once a quarter, each time at a
// retail price 0.25 higher, which their sales take from the day of the receipt on; the other
// articles (TU, PJ) are sold at one price and never received.
constexpr char kTradeArticle[] = "x.a % 10 BETWEEN 1 AND 5";
std::string PurchaseDay(const char* quarter) {
    return std::string("(90 * ") + quarter + " + CASE WHEN " + quarter + " = 0 THEN 0 ELSE x.a % 60 END)";
}
std::string SalesPrice() {
    std::string quarter = "0";
    for (int k = 1; k < kPurchasesPerArticle; ++k) {
        const std::string kText = std::to_string(k);
        quarter = "CASE WHEN y.d >= " + PurchaseDay(kText.c_str()) + " THEN " + kText + " ELSE " + quarter + " END";
    }
    return std::string("CASE WHEN ") + kTradeArticle + " THEN 1 + x.a % 40 + 0.25 * (" + quarter +
           ") ELSE 0.5 + x.a % 40 END";
}

void OfTheYear(ReportRequest& r) {
    StrCopyBounded(r.dateTo, "31.12.2024");
    StrCopyBounded(r.costCentre, kCentre);
    StrCopyBounded(r.param[7], "2024");
}

// Each trade article of the year with its stock and its last receipt's retail price, and the value.
std::string YearStockLimit() {
    return "SELECT g.sifra_robe, g.roba, g.stock, p.prodajna, g.stock * p.prodajna FROM (SELECT sifra_robe, "
           "MAX(roba) AS roba, SUM(CASE WHEN substr(broj_ulaza, 1, 1) IN ('Z', 'I') THEN -kolicina ELSE kolicina "
           "END) AS stock FROM stavke_dokumenata WHERE sifra_mjesta_troska = @p1 AND substr(broj_ulaza, 4, 2) = @p2 "
           "AND substr(broj_ulaza, 1, 3) <> 'PON' AND aktivna >= 0 AND aktivna < 100 GROUP BY sifra_robe HAVING "
           "MAX(CASE WHEN substr(sif_gr, 1, 1) = 'T' AND substr(sif_gr, 1, 2) <> 'TU' AND "
           "COALESCE(substr(ima_normativ, 1, 1), '') <> 'D' THEN 1 ELSE 0 END) = 1) g LEFT JOIN "
           "stavke_dokumenata p ON p.id = (SELECT s.id FROM stavke_dokumenata s WHERE s.sifra_mjesta_troska = @p1 "
           "AND s.sifra_robe = g.sifra_robe AND substr(s.broj_ulaza, 4, 2) = @p2 AND substr(s.broj_ulaza, 1, 1) "
           "NOT IN ('Z', 'I') AND substr(s.broj_ulaza, 1, 3) <> 'PON' AND s.aktivna >= 0 AND s.aktivna < 100 "
           "ORDER BY s.datum_promjene DESC, s.id DESC LIMIT 1)";
}

// Each levelling item of the year as its row prints: the document's number in the order read, cost
// centre, article, name, unit, quantity, purchase price, margin, net of the retail price's deposit
// and taxes, retail price, document, VAT rate; the deposit is the value.
std::string YearLevellingLimit() {
    return "SELECT DENSE_RANK() OVER (ORDER BY dnevnik_knjizenja, broj_ulaza), sifra_mjesta_troska, sifra_robe, "
           "roba, jedinica_mjere, kolicina, cijena_dva, CASE WHEN cijena_dva = 0 THEN 0 ELSE (net - cijena_dva) * "
           "100 / cijena_dva END, net, prodajna, broj_ulaza, posto_poreza, deposit FROM (SELECT t.*, gross - CASE "
           "WHEN posto_poreza <= 0 THEN 0 ELSE gross * (1 - 1 / (posto_poreza / 100 + 1)) END AS net FROM (SELECT "
           "d.*, prodajna - deposit - CASE WHEN posto_potrosnje <= 0 OR 100 + posto_poreza + posto_potrosnje = 0 "
           "THEN 0 ELSE (prodajna - deposit) * posto_potrosnje / (100 + posto_poreza + posto_potrosnje) END AS "
           "gross FROM (SELECT id, dnevnik_knjizenja, sifra_mjesta_troska, sifra_robe, roba, jedinica_mjere, "
           "kolicina, cijena_dva, prodajna, broj_ulaza, posto_poreza, posto_potrosnje, nak_broj_komada * "
           "nak_jedinicna_cijena AS deposit FROM nivelacije_stavke WHERE sifra_mjesta_troska = @p1 AND "
           "substr(broj_ulaza, 4, 2) = @p2) d) t) i ORDER BY dnevnik_knjizenja, broj_ulaza, id";
}

// The levelling items and book rows of the cost centre's year.
const std::string kYearItems = std::string("sifra_mjesta_troska = '") + kCentre + "' AND substr(broj_ulaza, 4, 2) = '24'";
const std::string kYearBookRows = std::string("mjesto_troska = '") + kCentre +
                                  "' AND substr(broj_ulaza, 4, 2) = '24' AND LEN(broj_ulaza) > 12 AND "
                                  "STRRIGHT(broj_ulaza, 1) COLLATE brovan_ci = 'N'";

// As the main program asks for the goods receipts' recapitulation from its list of receipts: the
// cost centre and year of the document chosen in the list (its number, supplier, invoice and
// delivery note come along), over the period asked for.
void ReceiptsOfTheYear(ReportRequest& r) {
    StrCopyBounded(r.dateFrom, "01.01.2024");
    StrCopyBounded(r.dateTo, "31.12.2024");
    StrCopyBounded(r.costCentre, kCentre);
    StrCopyBounded(r.costCentreName, "Trgovina");
    StrCopyBounded(r.key1, "DRP240000001");
    StrCopyBounded(r.param[0], "Dobavljač 1");
    StrCopyBounded(r.param[7], "2024");
    StrCopyBounded(r.title, "REKAPITULACIJA NABAVE");
}

// Each goods receipt of the year with lines at the rate and every figure its row prints: number,
// date, document, supplier, input VAT, amount, discount (percent and amount), the supplier's costs,
// invoice, the buyer's costs, purchase value, margin (percent and amount), the net at no rate, the
// rate, VAT, deposit; each line's figures as the program's price formulas make them, then the
// retail value, which the totals line ends with.
std::string ReceiptRecapLimit() {
    const std::string lines =
        "SELECT sifra_mjesta_troska, broj_ulaza, COALESCE(kolicina, 0.0) AS q, COALESCE(kolicina, 0.0) + "
        "COALESCE(tara, 0.0) AS qt, COALESCE(cijena_nabave, 0.0) AS c, COALESCE(rabat_ulaz_izlaz, 0.0) AS rb, "
        "COALESCE(zav_trosak_dobavljaca, 0.0) AS zd, COALESCE(zav_trosak_kupca, 0.0) AS zk, COALESCE(posto_poreza, "
        "0.0) AS pp, COALESCE(posto_potrosnje, 0.0) AS pt, COALESCE(prodajna, 0.0) AS mp, COALESCE(nak_broj_komada, "
        "0) * COALESCE(nak_jedinicna_cijena, 0.0) AS dep FROM stavke_dokumenata WHERE posto_poreza = @p5";
    const std::string unit = "SELECT l.*, (c - c * rb / 100 + zd) * CASE WHEN q = 0 THEN 1.0 ELSE qt / q END + zk "
                             "AS pu, CASE WHEN pt <= 0 OR 100 + pp + pt = 0 THEN 0.0 ELSE (mp - dep) * pt / "
                             "(100 + pp + pt) END AS ct FROM (" + lines + ") l";
    const std::string vat = "SELECT u.*, CASE WHEN pp <= 0 THEN 0.0 ELSE (mp - dep - ct) * (1 - 1 / (pp / 100 + 1)) "
                            "END AS vu FROM (" + unit + ") u";
    const std::string documents =
        "SELECT h.id, h.datum_promjene, h.broj_ulaza, h.sifra_partnera, h.naziv_partnera, SUM(ROUND(s.qt * s.c, 2)) "
        "AS invoice, SUM(ROUND(s.qt * s.zd, 2)) AS zd, SUM(ROUND(s.c * s.rb / 100 * s.qt, 2)) AS discount, "
        "SUM(s.dep * s.q) AS deposit, SUM(s.q * s.zk) AS zk, SUM(s.pu * s.q) AS purchase, SUM(s.vu * s.q) AS vat, "
        "SUM(CASE WHEN s.pp = 0 THEN (s.pu + (s.mp - s.dep - s.ct - s.vu - s.pu)) * s.q ELSE 0.0 END) AS zero_net, "
        "SUM(ROUND(s.q * s.mp, 2)) AS retail FROM glava_dokumenta h JOIN (" + vat +
        ") s ON s.sifra_mjesta_troska = h.sifra_mjesta_troska AND s.broj_ulaza = h.broj_ulaza WHERE "
        "h.sifra_mjesta_troska = @p1 AND substr(h.broj_ulaza, 1, 5) = @p2 AND h.datum_promjene >= @p3 AND "
        "h.datum_promjene < @p4 GROUP BY h.id, h.datum_promjene, h.broj_ulaza, h.sifra_partnera, h.naziv_partnera";
    const std::string invoice = "(d.invoice - d.discount + d.zd)";
    const std::string purchase = "(" + invoice + " + d.zk)";
    const std::string margin = "(d.retail - d.purchase - d.vat - d.deposit)";
    return "SELECT ROW_NUMBER() OVER (ORDER BY d.datum_promjene, d.id), d.datum_promjene, STRRIGHT(d.broj_ulaza, 7), "
           "d.sifra_partnera, substr(d.naziv_partnera, 1, 20), ROUND(" + invoice + " * @p5 / 100, 2), d.invoice, "
           "CASE WHEN d.invoice = 0 THEN 0 ELSE d.discount * 100 / d.invoice END, d.discount, d.zd, " + invoice +
           ", d.zk, " + purchase + ", CASE WHEN d.invoice = 0 OR " + purchase + " = 0 THEN 0 ELSE " + margin +
           " * 100 / " + purchase + " END, " + margin + ", d.zero_net, @p5, (" + purchase + " + " + margin +
           ") * @p5 / 100, d.deposit, d.retail FROM (" + documents + ") d ORDER BY d.datum_promjene, d.id";
}

// The rows drawn as plain text, a column a text (numbers right-aligned), spread over as many A4 pages of the PDF writer the
// program prints with as the report printed; false with the reason printed when the file could not
// be written.
bool PrintRows(const LimitRows& rows, const std::string& pdf, int pages) {
    namespace print = platform::print;
    std::string error;
    const std::unique_ptr<print::Surface> surface = print::OpenPdfSurface(pdf, print::Orientation::Portrait, error);
    bool ok = surface != nullptr;
    if (ok) {
        surface->SelectFont(print::Font{"Arial", 100});
        const int perPage = std::max(1, (rows.rows + std::max(pages, 1) - 1) / std::max(pages, 1));
        const int line = std::min(surface->TextExtent("Ag").cy, 2800 / perPage);
        int top = 0;
        int onThisPage = 0;
        bool onPage = false;
        for (const std::vector<std::string>& row : rows.texts) {
            if (!onPage || onThisPage == perPage) {
                onThisPage = 0;
                ok = ok && (!onPage || surface->EndPage(error)) && surface->StartPage(error);
                onPage = true;
                top = 200;
            }
            const int step = 2100 / static_cast<int>(row.size());
            for (size_t i = 0; i < row.size(); ++i) {
                // Numbers stand right-aligned in their column, as a report prints them.
                double number = 0;
                const bool right = ParseDecimal(row[i], &number);
                surface->SetTextAlign({right ? print::HAlign::Right : print::HAlign::Left, print::VAlign::Top});
                surface->DrawText(100 + step * static_cast<int>(i + (right ? 1 : 0)) - (right ? 20 : 0), top, row[i]);
            }
            top += line;
            ++onThisPage;
        }
        ok = ok && (!onPage || surface->EndPage(error)) && surface->EndDocument(error);
    }
    if (!ok) {
        std::fprintf(stderr, "limit print: %s\n", error.c_str());
    }
    return ok;
}

// The limit in a process of its own, as the report's run: what a process's first print costs (the
// font database, the PDF writer) falls on both alike. Started after the GUI application and the
// connection, which the run's fixed start holds; prints the milliseconds of reading the limit's rows
// and printing them.
// A limit's time for its parent: whole microseconds, a number without a decimal point that reads
// the same under any locale.
void PrintMicrosecondsSince(std::chrono::steady_clock::time_point start) {
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    std::printf("%lld", static_cast<long long>(us.count()));
}

int LimitRun(char** argv) {
    PathsSetRoot(argv[2]);
    PathsSetProgramFolder(argv[2]);
    int qtArgc = 1;
    const std::unique_ptr<QApplication> qt = gui::MakeApplication(qtArgc, argv);
    const sql::Engine engine =
        std::strcmp(argv[3], "postgresql") == 0 ? sql::Engine::Postgres : sql::Engine::Sqlite;
    std::string error;
    const std::unique_ptr<Database> db =
        Database::AttachProgramDatabase(engine, ProgramRoot::DataFolder(), argv[4], &error);
    if (!db) {
        std::fprintf(stderr, "limit: %s\n", error.c_str());
        return 1;
    }
    db->MakeCurrent();
    // The floor's own connection is made before its clock starts, as the program's run finds its
    // session made before the report starts.
    if (db->Plain() == nullptr) {
        return 1;
    }
    // The floor's fixed start: the fixed start's read on a fresh connection, nothing printed, as the
    // program's fixed start prints nothing.
    if (std::strcmp(argv[5], kFixedStartCode) == 0) {
        LimitRows rows;
        const auto start = std::chrono::steady_clock::now();
        if (!ReadLimit(FixedStart(), &rows)) {
            return 1;
        }
        PrintMicrosecondsSince(start);
        return 0;
    }
    for (const Report& report : Reports()) {
        if (std::strcmp(report.code, argv[5]) == 0) {
            LimitRows rows;
            for (const std::string& statement : report.storeSetup) {
                Check(db->Exec(statement), "limit setup");
            }
            const auto start = std::chrono::steady_clock::now();
            bool stored = report.store.empty() || db->Exec("BEGIN");
            for (const std::string& statement : report.store) {
                stored = stored && db->Exec(statement);
            }
            if (!stored || (!report.store.empty() && !db->Exec("COMMIT")) || !ReadLimit(report, &rows) ||
                !PrintRows(rows, argv[7], std::atoi(argv[6]))) {
                return 1;
            }
            PrintMicrosecondsSince(start);
            return 0;
        }
    }
    return 1;
}

}  // namespace

// The program run in a process of its own: its peak resident size (as it measured it after its exec)
// and exit code.
Measured RunProgram(const std::string& root, const std::string& pdf) {
    Measured m;
    std::filesystem::remove(PeakFile(root));
    std::filesystem::remove(RunStartFile(root));
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("BROVAN_ROOT", root.c_str(), 1);
        execl("/proc/self/exe", program_invocation_short_name, "--run", root.c_str(), pdf.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) {
        return m;
    }
    const int64_t ended = SteadyNs();
    int64_t runStart = 0;
    if (std::ifstream(RunStartFile(root)) >> runStart) {
        m.fromRunMs = static_cast<double>(ended - runStart) / 1e6;
    }
    std::ifstream(PeakFile(root)) >> m.peakKb;
    m.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return m;
}

bool GenerateYear(Database& db, const YearShape& shape) {
    const std::string receipt = "STRRIGHT('00000000' || CAST(x.p + 1 AS TEXT), 8)";
    const std::string oper = "'OP' || CAST(1 + x.p % " + std::to_string(kOperators) + " AS TEXT)";
    const std::string supplier = "CAST(CAST(substr(broj_ulaza, 6, 7) AS INTEGER) % 50 AS TEXT)";
    const std::string registers = std::to_string(shape.registers);
    const std::string articles = std::to_string(kArticles);
    const std::string purchases = std::to_string(kArticles * kPurchasesPerArticle);
    const auto start = std::chrono::steady_clock::now();
    // Each step with its progress: a chain's year takes minutes.
    const auto step = [&](const char* what, const std::string& statement) {
        std::printf("  %s (%.0f s)...\n", what,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        std::fflush(stdout);
        return db.Exec(statement);
    };
    // The lines' indexes are made once over the year's rows: kept up row by row through tens of
    // millions of rows they cost most of the making.
    std::vector<std::pair<std::string, std::string>> indexes;
    bool ok = true;
    for (const char* table : {"stavke_dokumenata", "iz_placanja_arhiva"}) {
        std::vector<std::pair<std::string, std::string>> ofTable;
        ok = ok && db.Indexes(table, &ofTable);
        indexes.insert(indexes.end(), ofTable.begin(), ofTable.end());
    }
    for (const auto& [name, definition] : indexes) {
        ok = ok && db.Exec("DROP INDEX " + name);
    }
    const auto remakeIndexes = [&] {
        bool made = true;
        for (const auto& [name, definition] : indexes) {
            made = made && step(("index " + name).c_str(), definition);
        }
        return made;
    };
    return ok && db.Exec("DELETE FROM stavke_dokumenata") && db.Exec("DELETE FROM cjenici") &&
           db.Exec("DELETE FROM iz_placanja_arhiva") && db.Exec("DELETE FROM nivelacije_stavke") &&
           db.Exec("DELETE FROM knjiga_popisa_nabave") && db.Exec("DELETE FROM glava_dokumenta") &&
           step("sales lines",
                "INSERT INTO stavke_dokumenata (sifra_blagajne, broj_ulaza, broj_racuna, sifra_operatera, "
                "sifra_mjesta_troska, sifra_robe, roba, sif_gr, sif_pod, ima_normativ, aktivna, kolicina, "
                "prodajna, posto_poreza, jedinica_mjere, dnevni, dnevnik_knjizenja, datum_promjene) " +
                    Series(db.engine(), MixedCount(shape.lines, SalesRun(shape), shape.registers), 0) + "SELECT " +
                    kRegisterOf + ", " + Closing("y.d") + ", " + receipt + ", " + oper + ", " + kCentreOf + ", " +
                    kArticleCode + ", 'Artikl ' || CAST(x.a AS TEXT), " + kArticleGroup +
                    ", 'P' || CAST(x.a % 7 AS TEXT), CASE WHEN x.a % 17 = 0 THEN 'DA' ELSE 'NE' END, CASE WHEN "
                    "x.i % 53 = 0 THEN -1 WHEN x.i % 59 = 0 THEN 100 ELSE 0 END, 1 + x.i % 3, " +
                    SalesPrice() + ", 25, 'kom', '', y.ymd, y.iso FROM " + OfReceipt(shape)) &&
           // Every trade article bought four times a year, documents of 30 articles, DRP and DRI in turn.
           step("purchase lines",
                "INSERT INTO stavke_dokumenata (sifra_blagajne, broj_ulaza, sifra_mjesta_troska, sifra_robe, "
                "roba, sif_gr, sif_pod, ima_normativ, aktivna, kolicina, prodajna, posto_poreza, "
                "jedinica_mjere, dnevni, dnevnik_knjizenja, datum_promjene) " +
                    Series(db.engine(), kArticles * kPurchasesPerArticle * shape.registers, 0) + "SELECT " + kRegisterOf +
                    ", CASE WHEN x.k % 2 = 0 THEN 'DRP24' ELSE 'DRI24' END || STRRIGHT('0000000' || "
                    "CAST(1 + 1000 * x.k + x.a / 30 AS TEXT), 7), " +
                    kCentreOf + ", " + kArticleCode + ", 'Artikl ' || CAST(x.a AS TEXT), " + kArticleGroup +
                    ", 'P' || CAST(x.a % 7 AS TEXT), 'NE', 0, 20, 1 + x.a % 40 + 0.25 * x.k, 25, 'kom', '', "
                    "y.ymd, y.iso FROM (SELECT i, i % " + articles + " AS a, (i / " + articles + ") % " +
                    std::to_string(kPurchasesPerArticle) + " AS k, i / " + purchases +
                    " AS r FROM n) x JOIN bench_days y ON y.d = " + PurchaseDay("x.k") + " WHERE " +
                    kTradeArticle) &&
           // The purchases' document headers, one per document of the lines, finished, dated by its
           // first line, from one of fifty suppliers.
           step("purchase headers",
                "INSERT INTO glava_dokumenta (sifra_blagajne, sifra_mjesta_troska, broj_ulaza, "
                "datum_promjene, sifra_partnera, naziv_partnera, promjenjivost) SELECT MAX(sifra_blagajne), "
                "sifra_mjesta_troska, broj_ulaza, MIN(datum_promjene), " + supplier + ", 'Dobavljač ' || " +
                    supplier + ", 1 FROM stavke_dokumenata WHERE substr(broj_ulaza, 1, 3) IN ('DRP', 'DRI') "
                               "GROUP BY sifra_mjesta_troska, broj_ulaza") &&
           step("price lists",
                "INSERT INTO cjenici (sifra_blagajne, sifra_mjesta_troska, sifra_robe, roba, sif_gr, sif_pod, "
                "jedinica_mjere, ulazna_kolicina, prodajna, opis_sif_nom, aktivna) " +
                    Series(db.engine(), kArticles * shape.registers, 0) + "SELECT " + kRegisterOf + ", " + kCentreOf + ", " +
                    kArticleCode + ", 'Artikl ' || CAST(x.a AS TEXT), " + kArticleGroup +
                    ", 'P' || CAST(x.a % 7 AS TEXT), 'kom', 1 + x.a % 50, 2 + x.a % 40, '', 1 FROM (SELECT i % " +
                    articles + " AS a, i / " + articles + " AS r FROM n) x") &&
           // Every 97th payment line voided, every 89th of a 'K' tax kind.
           step("payment lines",
                "INSERT INTO iz_placanja_arhiva (sifra_blagajne, br_ulaz, broj_racuna, id_operater, "
                "operater_ime, sifra_np, opis_np, iznos, status, sifra_vrste_poreza, vrijeme_kreiranja) " +
                    Series(db.engine(), MixedCount(shape.payments, PaymentsRun(shape), shape.registers), 0) +
                    "SELECT " + kRegisterOf + ", " + Closing("y.d") + ", " + receipt + ", " + oper +
                    ", 'Ana', CASE x.i % 4 WHEN 0 THEN 'G' WHEN 1 THEN 'K' WHEN 2 THEN 'C' ELSE 'V' END, CASE x.i "
                    "% 4 WHEN 0 THEN 'Gotovina' ELSE 'Kartica' END, 0.5 * (1 + x.i % 50), CASE WHEN x.i % 97 = 0 "
                    "THEN 'S' ELSE '' END, CASE WHEN x.i % 89 = 0 THEN 'K1' ELSE 'P' END, y.iso FROM " +
                    OfPayment(shape)) &&
           // A database in service has been vacuumed: without the visibility map of its pages a
           // covering index is read with the table behind it, and autovacuum would set it at some
           // moment of the runs, in one run and not in the next.
           remakeIndexes() && step("statistics", db.engine() == sql::Engine::Postgres ? "VACUUM ANALYZE" : "ANALYZE");
}

void OverTheYear(ReportRequest& r) {
    StrCopyBounded(r.dateFrom, "01.01.2024");
    StrCopyBounded(r.dateTo, "30.12.2024");
    StrCopyBounded(r.key1, kFirst);
    StrCopyBounded(r.key2, kLast);
    StrCopyBounded(r.param[2], "01");
}

Report FixedStart() {
    static const char kRegister[] = "01";
    static const char kNoneFrom[] = "ZAK249999998";
    static const char kNoneTo[] = "ZAK249999999";
    Report fixed{"602", "", [](ReportRequest& r) {
                     OverTheYear(r);
                     StrCopyBounded(r.key1, kNoneFrom);
                     StrCopyBounded(r.key2, kNoneTo);
                 },
                 "",
                 {sql::In(kRegister), sql::In(kNoneFrom), sql::In(kNoneTo)}};
    // The floor's own start reads what the run's does: the sales limit over the same closings.
    for (const Report& report : Reports()) {
        if (std::strcmp(report.code, fixed.code) == 0) {
            fixed.limit = report.limit;
        }
    }
    return fixed;
}

std::vector<Report> Reports() {
    static const char kRegister[] = "01";
    static char day[16] = "";
    StrCopyBounded(day, kStockDay);
    const std::vector<sql::HostVar> range{sql::In(kRegister), sql::In(kFirst), sql::In(kLast)};
    // The register's closings compared byte for byte, as the sales index keeps them: among other
    // registers' lines the cheapest read of them is that index's range, not every page of the table.
    const std::string sales =
        "FROM stavke_dokumenata WHERE sifra_blagajne COLLATE \"C\" = @p1 AND broj_ulaza COLLATE \"C\" BETWEEN @p2 AND "
        "@p3 AND substr(ima_normativ, 1, 1) <> 'D' AND aktivna ";
    static constexpr double kReceiptRate = 25;
    return {
        // The retail value is the twelfth number of the totals line, drawn into the deposit's beside it.
        {"13", "UKUPNO:", ReceiptsOfTheYear, ReceiptRecapLimit(),
         {sql::In(kCentre), sql::In("DRP24"), sql::InDate("01.01.2024"), sql::InDate("01.01.2025"),
          sql::In(kReceiptRate)},
         19, false, 11},
        {"350", "PRODAJNA VRIJEDNOST SA PDV-om (EUR):",
         [](ReportRequest& r) {
             StrCopyBounded(r.dateTo, kStockDay);
             StrCopyBounded(r.costCentre, kCentre);
         },
         // Each listed article with what its row prints, at its newest purchase, one entry of the
         // purchase index away.
         std::string("SELECT c.sifra_mjesta_troska, c.sifra_robe, c.roba, c.jedinica_mjere, p.broj_ulaza, "
                     "c.ulazna_kolicina, p.prodajna, ROUND(c.ulazna_kolicina * p.prodajna, 2) FROM (SELECT * "
                     "FROM cjenici WHERE sifra_mjesta_troska = @p1 AND ") +
             db::kTradeGoodsLines +
             " AND ulazna_kolicina <> 0) c LEFT JOIN stavke_dokumenata p ON p.id = (SELECT s.id FROM "
             "stavke_dokumenata s WHERE s.sifra_mjesta_troska = c.sifra_mjesta_troska AND s.sifra_robe = "
             "c.sifra_robe AND " +
             db::kGoodsPurchaseLines + " AND s.datum_promjene <= @p2 ORDER BY s.datum_promjene DESC, s.id DESC LIMIT 1)",
         {sql::In(kCentre), sql::InDate(day)},
         7},
        {"602", "UKUPNO PRODANO [EUR]:", OverTheYear,
         "SELECT sif_gr, SUM(ROUND(kolicina * prodajna, 2)) " + sales + "BETWEEN 0 AND 100 GROUP BY sif_gr, sif_pod",
         range},
        {"605", "UKUPNO PRODANO [EUR]:", OverTheYear,
         "SELECT sifra_robe, ROUND(SUM(kolicina * prodajna), 2) " + sales +
             "BETWEEN 0 AND 99 GROUP BY sifra_robe, sif_gr, sif_pod, roba",
         range},
        {"611", "UKUPNO ZA OPERATERA [EUR]:",
         [](ReportRequest& r) {
             OverTheYear(r);
             StrCopyBounded(r.param[3], "Ana");
             StrCopyBounded(r.param[4], kOperator);
         },
         // Per payment method what its row prints (its lines, their amount without voided lines),
         // and the amount of all its lines, which the total sums.
         "SELECT " + mirvex::ByteWise("sifra_np") +
             ", COUNT(*), SUM(CASE WHEN substr(status, 1, 1) = 'S' THEN 0 ELSE iznos END), SUM(iznos) FROM "
             "iz_placanja_arhiva WHERE sifra_blagajne = @p1 AND br_ulaz BETWEEN @p2 AND @p3 AND id_operater = @p4 "
             "AND substr(sifra_vrste_poreza, 1, 1) NOT IN ('K', 'k') GROUP BY " +
             mirvex::ByteWise("sifra_np"),
         {sql::In(kRegister), sql::In(kFirst), sql::In(kLast), sql::In(kOperator)},
         3},
        // The stored levelling items with every figure a row of the run prints, in its order; first
        // the year's items and book rows stored again as the run stores them, each table in one
        // statement, and the articles' figures read (the run prints none of them).
        {"5008", nullptr, OfTheYear, YearLevellingLimit(), {sql::In(kCentre), sql::In("24")}, 12, false, 0,
         {"CREATE TEMP TABLE limit_items AS SELECT * FROM nivelacije_stavke WHERE " + kYearItems,
          "CREATE TEMP TABLE limit_book AS SELECT * FROM knjiga_popisa_nabave WHERE " + kYearBookRows},
         {"DELETE FROM nivelacije_stavke WHERE " + kYearItems, "INSERT INTO nivelacije_stavke SELECT * FROM limit_items",
          "DELETE FROM knjiga_popisa_nabave WHERE " + kYearBookRows,
          "INSERT INTO knjiga_popisa_nabave SELECT * FROM limit_book"},
         {YearStockLimit()}},
        {"50081", "REKAPITULACIJA POREZA I OSNOVICA", OfTheYear, YearStockLimit(),
         {sql::In(kCentre), sql::In("24")}, 4, true},
        {"50082", "REKAPITULACIJA POREZA I OSNOVICA", OfTheYear, YearStockLimit(),
         {sql::In(kCentre), sql::In("24")}, 4, true},
    };
}

// The text of a PDF (pdftotext), empty when it cannot be read.
std::string PdfText(const std::string& path) {
    const std::string command = "pdftotext -layout '" + path + "' - 2>/dev/null";
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            text.append(buffer, n);
        }
        pclose(pipe);
    }
    return text;
}

// The number printed after the label (the last occurrence) and skip numbers more, or with last the
// last word of the label's line (the stock runs print their totals at the right of their
// recapitulation's title); NAN when it is no number. The skipped words may run on to the next
// lines: a wide total drawn into its neighbour is set on a line of its own in the text.
double PrintedTotal(const std::string& text, const char* label, bool last, int skip) {
    const size_t at = text.rfind(label);
    if (at == std::string::npos) {
        return NAN;
    }
    size_t from = text.find_first_not_of(' ', at + std::strlen(label));
    for (int i = 0; i < skip && from != std::string::npos; ++i) {
        from = text.find_first_not_of(" \n", text.find_first_of(" \n", from));
    }
    size_t to = text.find_first_of(" \n", from);
    if (last) {
        const size_t end = text.find('\n', at);
        to = text.find_last_not_of(' ', end == std::string::npos ? text.size() - 1 : end - 1) + 1;
        from = text.find_last_of(' ', to - 1) + 1;
    }
    double value = NAN;
    return from != std::string::npos && ParseDecimal(text.substr(from, to - from), &value) ? value : NAN;
}

namespace {

constexpr int kMaxTexts = 20;

// Reads a statement's rows of texts and then a value; onRow sees each row's texts and value.
bool ReadTextRows(const std::string& statement, sql::Params params, int count,
                  const std::function<void(const char (*)[64], int, double)>& onRow) {
    char texts[kMaxTexts][64] = {};
    double value = 0;
    std::vector<sql::HostVar> targets;
    for (int i = 0; i < std::min(count, kMaxTexts); ++i) {
        targets.push_back(sql::Out(texts[i]));
    }
    targets.push_back(sql::Out(value));
    const int n = static_cast<int>(targets.size()) - 1;
    return PlainRows(statement, params, targets, [&] { onRow(texts, n, value); });
}

}  // namespace

bool ReadLimit(const Report& report, LimitRows* out) {
    *out = LimitRows{};
    bool ok = true;
    for (const std::string& read : report.unprinted) {
        ok = ok && ReadTextRows(read, report.params, kMaxTexts, [](const char (*)[64], int, double) {});
    }
    ok = ok && ReadTextRows(report.limit, report.params, report.texts, [&](const char (*texts)[64], int n, double value) {
        std::vector<std::string>& row = out->texts.emplace_back(texts, texts + n);
        row.push_back(StrPrintf("%.2f", value));
        out->total += value;
        ++out->rows;
    });
    if (!ok) {
        std::fprintf(stderr, "limit %s failed\n", report.code);
    }
    return ok;
}

// The pages of a PDF (its text's page breaks), 0 when it cannot be read.
int PdfPages(const std::string& path) {
    const std::string text = PdfText(path);
    return static_cast<int>(std::count(text.begin(), text.end(), '\f'));
}

ProgramRoot::ProgramRoot() {
    char pattern[] = "/tmp/brovan-report-runs-XXXXXX";
    root_ = mkdtemp(pattern) != nullptr ? pattern : "";
    setenv("BROVAN_CONFIG_HOME", (root_ + "/config").c_str(), 1);
    PathsSetRoot(root_);
    PathsSetProgramFolder(root_);
    std::string error;
    std::filesystem::create_directories(DataFolder());
    EnsurePrivateFolder(RequestFolder(), &error);
}

ProgramRoot::~ProgramRoot() {
    CloseProgramSettings();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

std::string ProgramRoot::DataFolder() {
    return MapPath("C:\\1ORBELAN\\DATA_ZUK");
}

int ChildMain(int argc, char** argv) {
    if (argc >= 4 && std::strcmp(argv[1], "--run") == 0) {
        return ChildRun(argc, argv);
    }
    if (argc == 8 && std::strcmp(argv[1], "--limit") == 0) {
        return LimitRun(argv);
    }
    return -1;
}

double PrintedTotal(const std::string& text, const Report& report) {
    return report.totalLabel != nullptr ? PrintedTotal(text, report.totalLabel, report.totalLast, report.totalSkip)
                                        : NAN;
}

// The settings the program connects by: the engine and, on PostgreSQL, the server of BROVAN_TEST_PG.
void WriteSettings(sql::Engine engine) {
    SettingsStore& store = ProgramSettings();
    store.SetString("Params", "Blagajna", "01");
    store.SetString("Params", "PrinterI", "1");
    store.SetString("Params", "engine", engine == sql::Engine::Postgres ? "postgresql" : "sqlite");
    store.SetString("Params", "ConnectSuffix", "");
    DbConnection server{};
    if (engine == sql::Engine::Postgres) {
        PostgresServer(&server);
    }
    store.SetString("Params", "host", server.host);
    store.SetInt("Params", "port", server.port);
    store.SetString("Params", "user", engine == sql::Engine::Postgres ? server.user : "sa");
    store.SetString("Params", "password", server.password);
}

namespace {

// Runs the limit named by its code in a process of its own: its milliseconds, negative when it failed.
double RunLimitProcess(const std::string& root, sql::Engine engine, const std::string& database, const char* code,
                       int pages, const std::string& pdf) {
    int out[2];
    if (pipe(out) != 0) {
        return -1;
    }
    const std::string pageCount = std::to_string(pages);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execl("/proc/self/exe", program_invocation_short_name, "--limit", root.c_str(),
              engine == sql::Engine::Postgres ? "postgresql" : "sqlite", database.c_str(), code,
              pageCount.c_str(), pdf.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buffer[256];
    ssize_t n = 0;
    while (pid > 0 && (n = read(out[0], buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<size_t>(n));
    }
    close(out[0]);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return -1;
    }
    int64_t us = 0;
    return ParseInteger(text, &us) ? static_cast<double>(us) / 1000.0 : -1;
}

}  // namespace

double RunLimit(const std::string& root, sql::Engine engine, const std::string& database,
                const Report& report, int pages, const std::string& pdf) {
    return RunLimitProcess(root, engine, database, report.code, pages, pdf);
}

double RunLimitStart(const std::string& root, sql::Engine engine, const std::string& database) {
    return RunLimitProcess(root, engine, database, kFixedStartCode, 0, "");
}

void AddRequest(const Report& report, sql::Engine engine, const std::string& database) {
    ReportRequest request{};
    StrCopyBounded(request.programCode, "002");
    StrCopyBounded(request.reportCode, report.code);
    StrCopyBounded(request.printMode, "A");
    StrCopyBounded(request.firmName, "FIRMA d.o.o.");
    StrCopyBounded(request.operatorName, "Pero");
    StrCopyBounded(request.finalFlag, "T");
    StrCopyBounded(request.serverDate, "14.12.2026");
    report.fill(request);
    const std::string path =
        RequestFolder() + "/" + ReportRequestFileName("002", report.code, {2026, 12, 14, 10, 0, 0, 0});
    StrCopyBounded(request.filePath, path);
    // The request names the server (on PostgreSQL) and the database the main program works on.
    DbConnection conn{};
    if (engine == sql::Engine::Postgres) {
        PostgresServer(&conn);
    }
    StrCopyBounded(conn.database, database.c_str());
    std::ofstream(path, std::ios::binary) << ReportRequestText(request, conn);
}

}  // namespace bench
