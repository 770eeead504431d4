#pragma once
// The report program's whole runs for the benchmarks: a generated year of registers, the reports run
// request to PDF in a process of their own, and their limits (the cheapest SQL of their figures,
// printed as plain text on the same PDF writer, in a process of its own too).

#include <functional>
#include <string>
#include <vector>

#include "bench/bench_database.h"
#include "common/report_request.h"

namespace bench {

inline constexpr int kLinesPerReceipt = 4;
inline constexpr int kArticles = 3000;
inline constexpr int kPurchasesPerArticle = 4;
inline constexpr int kOperators = 20;
inline constexpr int kDays = 365;
inline constexpr char kFirst[] = "ZAK240000001";
inline constexpr char kLast[] = "ZAK240000365";
inline constexpr char kCentre[] = "MT1";

// A register's receipts and sales lines a day at `lines` sales lines a year (whole receipts).
int ReceiptsPerDay(int lines);
int SalesPerDay(int lines);

// ---- the report program's run ---------------------------------------------------------------------

// The benchmark's processes of its own (the report's run, the limit's run) when argv asks for one:
// their exit code; -1 when argv is the benchmark's own.
int ChildMain(int argc, char** argv);

struct Measured {
    long peakKb = 0;
    int exitCode = -1;
    // From the moment the program began its run (its process made, its libraries loaded and its
    // application object made, alike for every run) to the end of its process; negative when unknown.
    double fromRunMs = -1;
};

// The program run in a process of its own on the request waiting in the root folder, its print
// dialog answered with the PDF: its peak resident size (as it measured it after its exec) and exit
// code.
Measured RunProgram(const std::string& root, const std::string& pdf);

// The folder the programs run in (settings, requests, the SQLite data folder), removed at the end.
class ProgramRoot {
  public:
    ProgramRoot();
    ~ProgramRoot();
    const std::string& Path() const { return root_; }
    static std::string DataFolder();

  private:
    std::string root_;
};

// The settings the program connects by: the engine and, on PostgreSQL, the server of BROVAN_TEST_PG.
void WriteSettings(sql::Engine engine);

// ---- the year's data ------------------------------------------------------------------------------

// A year of registers 01.. (each with its cost centre MT1..): each register's sales lines in receipts
// of kLinesPerReceipt over kDays closings ZAK24..., its payment lines over the same receipts, four
// purchases of every trade article and its price list. The registers' sales and payment lines are
// written mixed day by day, or receipt by receipt as registers at work leave them, and each
// register's rows are those of a year of one register alone.
struct YearShape {
    int registers = 1;
    int lines = 0;     // sales lines of each register
    int payments = 0;  // payment lines of each register
    bool byReceipt = false;  // a receipt of each register in turn (its payment lines one by one)
};

// The year's data of the shape; the tables are emptied first.
bool GenerateYear(Database& db, const YearShape& shape);

// ---- the reports and their limits -----------------------------------------------------------------

struct Report {
    const char* code;
    const char* totalLabel;  // the printed total follows it (null: no total compared)
    std::function<void(ReportRequest&)> fill;
    std::string limit;  // rows of printed texts, then the value; the values sum to the total
    std::vector<sql::HostVar> params;
    int texts = 1;  // the printed texts before the value
    bool totalLast = false;  // the printed total is the last number of its label's line
    int totalSkip = 0;  // otherwise the numbers printed between the label and the total
    // For a run that stores rows: the cheapest SQL storing the same rows, timed in one transaction
    // before the limit's rows are read, from copies made by its setup untimed.
    std::vector<std::string> storeSetup{};
    std::vector<std::string> store{};
    // Reads of the run that it prints nothing of, with the limit's params, timed before the limit's
    // rows; every column is read as a text.
    std::vector<std::string> unprinted{};
};

// The reports of register 01 and cost centre MT1 over the year, with their limits.
std::vector<Report> Reports();

// As the sales reports ask for the year: its closings of register 01.
void OverTheYear(ReportRequest& r);

// A run's fixed start: the report program over closings without sales ("no data"), which is
// taken off a report's run. Its limit is the floor's fixed start: the same read on a fresh
// connection, nothing printed, taken off a limit's time as the run's is off a run's, so that the
// first statements of a new connection weigh on neither side.
Report FixedStart();

// The text of a PDF (pdftotext), empty when it cannot be read.
std::string PdfText(const std::string& path);
// The pages of a PDF (its text's page breaks), 0 when it cannot be read.
int PdfPages(const std::string& path);

// The number printed after the label (the last occurrence) and skip numbers more, or with last the
// last word of the label's line; NAN when it is no number.
double PrintedTotal(const std::string& text, const char* label, bool last, int skip);
// The report's printed total in the text; NAN when the report compares none or it is no number.
double PrintedTotal(const std::string& text, const Report& report);

// The limit's rows as printed texts (the value last), and the sum and count of their values.
struct LimitRows {
    std::vector<std::vector<std::string>> texts;
    double total = 0;
    int rows = 0;
};

// Reads the limit's rows on the current connection; false with the message printed.
bool ReadLimit(const Report& report, LimitRows* out);

// Runs the limit of the report on the program database of that name in a process of its own,
// printed on as many pages as given: its milliseconds, negative when it failed.
double RunLimit(const std::string& root, sql::Engine engine, const std::string& database,
                const Report& report, int pages, const std::string& pdf);
// Runs the floor's fixed start (FixedStart's limit) the same way: its milliseconds, negative when it
// failed.
double RunLimitStart(const std::string& root, sql::Engine engine, const std::string& database);

// Leaves the report's request for the program database of that name in the root's request folder.
void AddRequest(const Report& report, sql::Engine engine, const std::string& database);

}  // namespace bench
