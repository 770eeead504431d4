#pragma once
// The database of a benchmark: a fresh SQLite file, or a schema of its own on the PostgreSQL
// server of BROVAN_TEST_PG, created whole and attached to a connection.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/plain_client.h"
#include "common/db_core.h"
#include "platform/sql/session.h"
#include "report/page/report_base.h"

namespace bench {

class Database {
  public:
    // nullptr when the engine is not available (PostgreSQL without BROVAN_TEST_PG) or fails.
    static std::unique_ptr<Database> Open(sql::Engine engine, std::string* error);
    // A database the programs open by its name, as a first start creates it for register 01: a file
    // in the data folder, or a database of its own on the server of BROVAN_TEST_PG (dropped at the
    // end). nullptr as Open. A variant (letters, digits, '_') names another such database beside it.
    static std::unique_ptr<Database> OpenProgramDatabase(sql::Engine engine, const std::string& dataFolder,
                                                         std::string* error, const std::string& variant = "");
    // The database OpenProgramDatabase made (in another process), by the name it gave; left as it
    // is at the end. nullptr as Open.
    static std::unique_ptr<Database> AttachProgramDatabase(sql::Engine engine, const std::string& dataFolder,
                                                           const std::string& name, std::string* error);
    ~Database();

    const char* name() const { return engine_ == sql::Engine::Postgres ? "PostgreSQL" : "SQLite"; }
    sql::Engine engine() const { return engine_; }
    // The name a program's request gives for this database (OpenProgramDatabase).
    const std::string& ProgramName() const { return programName_; }
    // A program database on a new session, as a program's run finds it: nothing of it in the
    // session's cache (the connection is made current). False with the message printed.
    bool Reconnect();
    DbConnection* conn() { return &conn_; }
    // Makes this database the one the statements without a connection run on (g_dbConnection too):
    // each database is a named connection of its own, so several can be open at once.
    void MakeCurrent();
    // How another session connects to this database (its file, or its server and schema).
    const sql::ConnectSpec& spec() const { return spec_; }
    // Runs a statement that must succeed; false with the message printed.
    bool Exec(const std::string& text);
    // The engine's own client on this database for the floors (connected at the first call);
    // nullptr with the message printed when it does not connect.
    PlainClient* Plain();
    // The table's indexes as (name, the statement that makes it), those behind a constraint left
    // out; false with the message printed.
    bool Indexes(const std::string& table, std::vector<std::pair<std::string, std::string>>* out);
    // Leaves the database in place at the end (its file, or its database on the server), for a look.
    void Keep() {
        server_.reset();
        folder_.clear();
    }

  private:
    sql::Engine engine_ = sql::Engine::Sqlite;
    std::shared_ptr<sql::Session> session_;
    DbConnection conn_{};
    std::string folder_;
    std::string schema_;
    std::string programName_;
    sql::ConnectSpec spec_;
    std::shared_ptr<sql::Session> server_;  // on which the database was created
    std::unique_ptr<PlainClient> plain_;
};

// Why an engine is skipped when BROVAN_TEST_PG is not set.
inline constexpr char kNoPostgres[] = "BROVAN_TEST_PG is not set";

// Keeps this thread (and the processes and threads it starts from now on) off the processors that
// run a fixed piece of work much slower than the fastest: on a shared host one virtual processor
// can run at a third of another's speed, and a side placed there would be measured against one
// placed elsewhere. Each call chooses again among the processors the process started with, as the
// slow ones change within seconds; returns those it left out ("" for none), e.g. "1 (2.8x)".
std::string LeaveOutSlowProcessors();

// Runs the benchmark on SQLite and, when BROVAN_TEST_PG is set, on PostgreSQL, each on its own
// fresh database made current for the run; 0 when every run passed. An engine that is there but
// does not open fails the run.
int OnEachEngine(const char* name, const std::function<bool(Database&)>& run);

// Records a failed step of a run (printed at once); AllPassed tells whether any failed.
void Check(bool ok, const std::string& what);
bool AllPassed();

// Times the sides one after another in each round, so that a change of the machine's load falls on
// every side alike, each on the processors that are fast just before it (LeaveOutSlowProcessors); the median
// wall-clock milliseconds of each side, in the order given. untimed, when given, runs before each side with
// the side's index, outside its time (a new session, a request file); checked, when given, runs after each
// side likewise (a count of what it wrote).
std::vector<double> InterleavedMedians(int rounds, const std::vector<std::function<void()>>& sides,
                                       const std::function<void(size_t)>& untimed = {},
                                       const std::function<void(size_t)>& checked = {});

// As InterleavedMedians, each side's milliseconds round by round, for goals judged on paired rounds.
std::vector<std::vector<double>> InterleavedRounds(int rounds, const std::vector<std::function<void()>>& sides,
                                                   const std::function<void(size_t)>& untimed = {},
                                                   const std::function<void(size_t)>& checked = {});

// The middle value (the upper one of an even count); 0 for none.
double Median(std::vector<double> values);

// A goal judged on paired rounds: the median of the per-round ratios, which one noisy round cannot
// flip as it can a ratio of medians, and the middle half of them, how sure the median is.
struct PairedRatio {
    double median = 0;
    double low = 0;   // first quartile
    double high = 0;  // third quartile
    int rounds = 0;
    std::string Spread() const;
};
// Per round measured / floor (a negative measured time counts as 0); rounds with no floor are left
// out.
PairedRatio PairedRatios(const std::vector<double>& measured, const std::vector<double>& floor);

// The verdict on a goal judged on paired rounds, and how sure it is: met or MISSED by the median,
// "sure" when the middle half of the rounds lies on the same side of the goal, "not sure" when
// it straddles the goal (a quarter or more of the rounds say otherwise), "NO FLOOR" without
// rounds.
std::string Verdict(const PairedRatio& ratio, double goal);
// Met by the median of the rounds (a noisy quarter cannot flip it).
bool Meets(const PairedRatio& ratio, double goal);
// "ratio 1.12 (middle half of 7 rounds 1.05-1.20; goal 1.5) met, sure": a goal line's figure.
std::string Judged(const PairedRatio& ratio, double goal);

// The cheapest hand-written store of count rows into a table by the plain client: on PostgreSQL one
// COPY; on SQLite INSERTs of many rows each (as many host variables a statement as the programs'
// writers use), the full-size statement prepared once and bound anew for each chunk. row(i) gives
// the host variables of row i, one for each of columns. False with the message printed.
bool PlainInsertRows(PlainClient& plain, const std::string& table, const std::string& columns, size_t width,
                     size_t count, const std::function<std::vector<sql::HostVar>(size_t)>& row);

// Runs a hand-written baseline whose rows are (code, value): the sum of the values and the row
// count; false with the message printed when the statement fails.
bool SumCodeValues(const char* statement, const std::vector<sql::HostVar>& params, double* total, int* rows);

// "WITH RECURSIVE n(i) AS (...) " of count numbers from first on, to generate rows by one
// INSERT ... SELECT.
std::string Series(int count, int first = 1);
// The same on the engine given: PostgreSQL's generate_series, which a year of many registers needs
// (the recursive form keeps every number it made in a work table).
std::string Series(sql::Engine engine, int count, int first);

// Creates the table bench_days (d, ymd, iso) of the first `days` days of 2024 from 1 January: the
// day's index from 0, the day as yyyymmdd and as an ISO date, to join generated rows to their day.
bool CreateDays(Database& db, int days);

// A report as the report program runs it: Prepare, then every page on the recording surface until
// the report ends the job. False with the message printed when Prepare refuses or printing fails.
bool PrintReport(CReportBase& report, int* pages);

}  // namespace bench
