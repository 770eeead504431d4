/*
 * Gives the benchmarks their databases, their timing and their verdicts. Database owns one SQLite
 * file, or one PostgreSQL schema or database, with its sessions, and removes on destruction what
 * it created; MakeCurrent puts it behind the program's global connection and CurrentPlain.
 * InterleavedRounds times several sides in turn on the processors LeaveOutSlowProcessors kept, and
 * its times go through PairedRatios to Verdict and Judged. The remaining helpers fill tables, read
 * sums and print reports without a printer. OnEachEngine ties it together by opening a database
 * per engine, making it current and turning the results into an exit code.
 */
#include "bench/bench_database.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "common/dates.h"
#include "common/testing/pg_server.h"
#include "common/text.h"
#include "db/state_lists.h"
#include "platform/sql/record.h"
#include "platform/print/page_loop.h"
#include "platform/print/recording_surface.h"
#include "common/number.h"
#include "schema/schema.h"
#include "schema/system_database.h"

namespace bench {

namespace {

// Each database's connection by a name of its own: an unnamed one would take the place of another.
void NameConnection(DbConnection* conn) {
    // Counts up for the life of the process and is not reset when a database closes, so a name
    // does not come back: bench1, bench2 and so on.
    static int count = 0;
    StrCopyBounded(conn->connectionName, StrPrintf("bench%d", ++count));
}

}  // namespace

// Makes a fresh database with the program's tables: a file in a temporary folder for SQLite, a
// schema on the given server for PostgreSQL. The process id in the name keeps parallel runs apart.
// On failure it returns null with the reason in *error.
std::unique_ptr<Database> Database::Open(sql::Engine engine, std::string* error) {
    auto db = std::unique_ptr<Database>(new Database());
    db->engine_ = engine;
    sql::ConnectSpec spec;
    sql::Outcome outcome;
    const std::string suffix = std::to_string(getpid());
    if (engine == sql::Engine::Postgres) {
        // An unset and an empty variable both mean that there is no server. The text kNoPostgres
        // lets OnEachEngine tell this from a real failure.
        const char* conninfo = std::getenv("BROVAN_TEST_PG");
        if (conninfo == nullptr || conninfo[0] == '\0') {
            *error = kNoPostgres;
            return nullptr;
        }
        spec.engine = engine;
        spec.conninfo = conninfo;
    } else {
        db->folder_ = (std::filesystem::temp_directory_path() / ("brovan-bench-" + suffix)).string();
        std::filesystem::create_directories(db->folder_);
        spec.database = db->folder_ + "/bench.db";
        spec.create = true;
    }
    std::unique_ptr<sql::Session> s = sql::Connect(spec, outcome);
    if (s == nullptr) {
        *error = outcome.message;
        return nullptr;
    }
    if (engine == sql::Engine::Postgres) {
        db->schema_ = "bench_" + suffix;
        // With the search path set, the unqualified table names of the following statements land
        // in the new schema.
        if (s->ExecuteImmediate("CREATE SCHEMA " + db->schema_ + "; SET search_path TO " + db->schema_) !=
            0) {
            *error = s->last().message;
            return nullptr;
        }
    }
    if (s->PrepareDatabase() != 0 || !schema::CreateDatabase(*s, error)) {
        // If PrepareDatabase failed, CreateDatabase did not run and *error is still empty, so the
        // session's own message is used. This needs a caller that passes an empty string.
        if (error->empty()) {
            *error = s->last().message;
        }
        return nullptr;
    }
    // Kept for the later connections of Plain and Reconnect, which must find the existing database
    // and the same schema instead of creating anything.
    db->spec_ = spec;
    db->spec_.create = false;
    db->spec_.schema = db->schema_.empty() ? db->spec_.schema : db->schema_;
    db->session_ = std::move(s);
    NameConnection(&db->conn_);
    SqlAttachSession(&db->conn_, db->session_);
    return db;
}

namespace {

// How a program connects to its database of this name: a file of the data folder, or a database on
// the server of BROVAN_TEST_PG.
sql::ConnectSpec ProgramSpec(sql::Engine engine, const std::string& dataFolder, const std::string& name) {
    // Shared by creating and attaching, so that the same name leads both to the same database.
    sql::ConnectSpec spec;
    spec.engine = engine;
    if (engine == sql::Engine::Postgres) {
        DbConnection keys{};
        PostgresServer(&keys);
        spec.host = keys.host;
        spec.port = keys.port;
        spec.user = keys.user;
        spec.password = keys.password;
    } else {
        spec.dataFolder = dataFolder;
    }
    spec.database = name;
    return spec;
}

}  // namespace

// Unlike Open, this makes a whole database that separate runs of the program can reach by name.
// The variant is added to the name, so that one process can hold several.
std::unique_ptr<Database> Database::OpenProgramDatabase(sql::Engine engine, const std::string& dataFolder,
                                                        std::string* error, const std::string& variant) {
    auto db = std::unique_ptr<Database>(new Database());
    db->engine_ = engine;
    sql::Outcome outcome;
    if (engine == sql::Engine::Postgres) {
        const char* conninfo = std::getenv("BROVAN_TEST_PG");
        if (conninfo == nullptr || conninfo[0] == '\0') {
            *error = kNoPostgres;
            return nullptr;
        }
        sql::ConnectSpec server;
        server.engine = engine;
        server.conninfo = conninfo;
        // Stays open for the life of the object: PostgreSQL does not drop a database from a
        // connection to that same database, so the destructor needs this one.
        db->server_ = sql::Connect(server, outcome);
        db->programName_ = StrPrintf("bench_runs_%d", static_cast<int>(getpid())) + variant;
        if (db->server_ == nullptr || db->server_->ExecuteImmediate("CREATE DATABASE " + db->programName_) != 0) {
            *error = db->server_ != nullptr ? db->server_->last().message : outcome.message;
            // The destructor takes a set server_ to mean that the database is ours to drop.
            // Clearing it keeps a failed creation, such as a name already in use, from dropping
            // another's database.
            db->server_.reset();
            return nullptr;
        }
    } else {
        db->programName_ = "DKOLMAR2024" + variant;
        // Here folder_ holds the path of the database file itself; remove_all in the destructor
        // deletes a single file as well as a folder.
        db->folder_ = dataFolder + "/" + db->programName_;  // removed at the end
    }
    sql::ConnectSpec spec = ProgramSpec(engine, dataFolder, db->programName_);
    // For PostgreSQL the database already exists from the CREATE DATABASE above, so connecting
    // must not ask for creation.
    spec.create = engine == sql::Engine::Sqlite;  // a fresh database for the program's runs
    std::unique_ptr<sql::Session> s = sql::Connect(spec, outcome);
    if (s == nullptr) {
        *error = outcome.message;
        return nullptr;
    }
    InitialAccessCodes codes{};
    StrCopyBounded(codes.operatorCode, "47");
    StrCopyBounded(codes.administratorCode, "M7K48");
    if (!schema::CreateSystemDatabase(*s, "01", codes, error)) {
        return nullptr;
    }
    db->session_ = std::move(s);
    db->spec_ = spec;
    db->spec_.create = false;  // a later session finds the file
    NameConnection(&db->conn_);
    SqlAttachSession(&db->conn_, db->session_);
    return db;
}

// Leaves server_, schema_ and folder_ empty, so the destructor closes the connections but the
// attached database stays.
std::unique_ptr<Database> Database::AttachProgramDatabase(sql::Engine engine, const std::string& dataFolder,
                                                          const std::string& name, std::string* error) {
    auto db = std::unique_ptr<Database>(new Database());
    db->engine_ = engine;
    db->programName_ = name;
    db->spec_ = ProgramSpec(engine, dataFolder, name);
    sql::Outcome outcome;
    db->session_ = sql::Connect(db->spec_, outcome);
    if (db->session_ == nullptr) {
        *error = outcome.message;
        return nullptr;
    }
    NameConnection(&db->conn_);
    SqlAttachSession(&db->conn_, db->session_);
    return db;
}

namespace {
// Does not own the database; the destructor clears it when the current one goes away.
Database* g_current = nullptr;
}  // namespace

// The global gets a copy of conn_, not a reference to it, so it must be copied again whenever
// conn_ changes, as Reconnect does.
void Database::MakeCurrent() {
    SqlAttachSession(&conn_, session_);
    g_dbConnection = conn_;
    g_current = this;
}

// Connects on first use and keeps the client for later calls. After a failure plain_ stays null,
// so the next call tries again; callers must expect null.
PlainClient* Database::Plain() {
    if (plain_ == nullptr) {
        std::string error;
        plain_ = PlainClient::Connect(spec_, &error);
        if (plain_ == nullptr) {
            std::fprintf(stderr, "plain client: %s\n", error.c_str());
        }
    }
    return plain_.get();
}

// Returns names with their definitions, ordered by name, and false if there is no plain connection
// or the query fails. The output is emptied first, so nothing from an earlier table remains.
bool Database::Indexes(const std::string& table, std::vector<std::pair<std::string, std::string>>* out) {
    out->clear();
    PlainClient* plain = Plain();
    if (plain == nullptr) {
        return false;
    }
    char name[128] = "";
    char definition[4096] = "";
    // The length includes the terminating zero, hence the one added.
    const sql::HostVar in[] = {sql::InText(table.c_str(), static_cast<uint32_t>(table.size() + 1))};
    const sql::HostVar targets[] = {sql::Out(name), sql::Out(definition)};
    // Indexes that come with a constraint are left out on both sides: PostgreSQL lists them in
    // pg_constraint, and SQLite stores no SQL text for those it makes itself.
    const char* statement = engine_ == sql::Engine::Postgres
                                ? "SELECT indexname, indexdef FROM pg_indexes WHERE schemaname = current_schema() "
                                  "AND tablename = @p1 AND indexname NOT IN (SELECT conname FROM pg_constraint) "
                                  "ORDER BY indexname"
                                : "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = @p1 AND "
                                  "sql IS NOT NULL ORDER BY name";
    // The two buffers are filled anew for each row, so the callback copies them into strings at
    // once.
    return plain->Rows(statement, in, targets, [&] { out->emplace_back(name, definition); });
}

PlainClient* CurrentPlain() {
    if (g_current == nullptr) {
        std::fprintf(stderr, "plain client: no database made current\n");
        return nullptr;
    }
    return g_current->Plain();
}

// The new session is opened before the old one is given up; if that fails, the database goes on
// with the session it had. The plain client is not renewed.
bool Database::Reconnect() {
    sql::Outcome outcome;
    std::shared_ptr<sql::Session> fresh = sql::Connect(spec_, outcome);
    if (fresh == nullptr) {
        std::fprintf(stderr, "%s: %s\n", name(), outcome.message.c_str());
        return false;
    }
    SqlDisconnect(&conn_);
    session_ = std::move(fresh);
    SqlAttachSession(&conn_, session_);
    g_dbConnection = conn_;
    return true;
}

// The order matters: the plain client and the program's connection go first, the schema is dropped
// while session_ is still there to do it, and the database is dropped over server_ once session_
// is closed.
Database::~Database() {
    if (g_current == this) {
        g_current = nullptr;
    }
    plain_.reset();  // a database is dropped only with no connection left on it
    SqlDisconnect(&conn_);
    if (!schema_.empty() && session_ != nullptr) {
        session_->ExecuteImmediate("DROP SCHEMA " + schema_ + " CASCADE");
    }
    session_.reset();
    if (server_ != nullptr) {
        server_->ExecuteImmediate("DROP DATABASE " + programName_);
    }
    if (!folder_.empty()) {
        // With an error code a failed removal is ignored; the other overload would throw, and an
        // exception leaving a destructor ends the process.
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
}

bool Database::Exec(const std::string& text) {
    if (session_->ExecuteImmediate(text) != 0) {
        // Prints at most 200 characters of the statement, since generated inserts can be very
        // long.
        std::fprintf(stderr, "%s: %s\n  in: %.200s\n", name(), session_->last().message.c_str(),
                     text.c_str());
        return false;
    }
    return true;
}

namespace {
// Once false it stays false: a failed check does not stop the benchmark, and AllPassed tells at
// the end whether there was one.
bool g_allPassed = true;
}  // namespace

void Check(bool ok, const std::string& what) {
    if (!ok) {
        std::fprintf(stderr, "%s failed\n", what.c_str());
        g_allPassed = false;
    }
}

bool AllPassed() {
    return g_allPassed;
}

// The result is indexed by side, then by round. Two sides run as A B A B rather than A A B B, so a
// slow spell of the machine hits both, and equal round numbers can be compared. The callbacks
// untimed and checked run before and after the clock, so their cost is not measured.
std::vector<std::vector<double>> InterleavedRounds(int rounds, const std::vector<std::function<void()>>& sides,
                                                   const std::function<void(size_t)>& untimed,
                                                   const std::function<void(size_t)>& checked) {
    std::vector<std::vector<double>> ms(sides.size());
    for (int round = 0; round < rounds; ++round) {
        for (size_t i = 0; i < sides.size(); ++i) {
            // On the processors fast just now: the slow ones of a shared host change within seconds.
            LeaveOutSlowProcessors();
            if (untimed) {
                untimed(i);
            }
            const auto start = std::chrono::steady_clock::now();
            sides[i]();
            ms[i].push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            if (checked) {
                checked(i);
            }
        }
    }
    return ms;
}

// Takes a copy because it sorts. An even count gives the upper of the two middle values, so 1, 2,
// 3, 4 gives 3; no values give 0.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

std::vector<double> InterleavedMedians(int rounds, const std::vector<std::function<void()>>& sides,
                                       const std::function<void(size_t)>& untimed,
                                       const std::function<void(size_t)>& checked) {
    std::vector<double> medians;
    for (const std::vector<double>& m : InterleavedRounds(rounds, sides, untimed, checked)) {
        medians.push_back(Median(m));
    }
    return medians;
}

// Divides round by round, so that both numbers of a ratio come from about the same moment.
// Measured 2, 3, 8, 5 over floor 1, 2, 2, 5 gives 2, 1.5, 4, 1; sorted, the median is 2, low is
// 1.5 and high is 4.
PairedRatio PairedRatios(const std::vector<double>& measured, const std::vector<double>& floor) {
    std::vector<double> ratios;
    for (size_t r = 0; r < std::min(measured.size(), floor.size()); ++r) {
        // A round whose floor is zero or negative cannot be divided and is left out, so rounds may
        // be smaller than the number of rounds run. A negative measurement counts as 0.
        if (floor[r] > 0) {
            ratios.push_back(std::max(0.0, measured[r]) / floor[r]);
        }
    }
    PairedRatio result;
    // Without a usable round the result keeps rounds at 0, which Verdict reports as NO FLOOR and
    // Meets as not met.
    if (ratios.empty()) {
        return result;
    }
    std::sort(ratios.begin(), ratios.end());
    result.median = ratios[ratios.size() / 2];
    result.low = ratios[ratios.size() / 4];
    result.high = ratios[std::min(ratios.size() - 1, ratios.size() * 3 / 4)];
    result.rounds = static_cast<int>(ratios.size());
    return result;
}

std::string PairedRatio::Spread() const {
    return StrPrintf("middle half of %d rounds %.2f-%.2f", rounds, low, high);
}

// The median decides between met and missed; "sure" is added when the middle half lies on the same
// side of the goal. With a goal of 1.5, a median of 1.4 and a high of 1.6, the answer is "met, not
// sure".
std::string Verdict(const PairedRatio& ratio, double goal) {
    if (ratio.rounds == 0) {
        return "NO FLOOR";
    }
    if (Meets(ratio, goal)) {
        return ratio.high <= goal ? "met, sure" : "met, not sure";
    }
    return ratio.low > goal ? "MISSED, sure" : "MISSED, not sure";
}

bool Meets(const PairedRatio& ratio, double goal) {
    return ratio.rounds > 0 && ratio.median <= goal;
}

std::string Judged(const PairedRatio& ratio, double goal) {
    return StrPrintf("ratio %.2f (%s; goal %g) %s", ratio.median, ratio.Spread().c_str(), goal,
                     Verdict(ratio, goal).c_str());
}

// Begins a statement that can then select from n. Series(3, 5) starts at 5 and adds rows while i
// is below 7, giving 5, 6, 7. The first row comes whatever count is, so count must be at least 1.
std::string Series(int count, int first) {
    return "WITH RECURSIVE n(i) AS (SELECT " + std::to_string(first) +
           " UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(first + count - 1) + ") ";
}

// PostgreSQL gets generate_series in place of the recursion, with the same table n(i) and the same
// bounds.
std::string Series(sql::Engine engine, int count, int first) {
    if (engine != sql::Engine::Postgres) {
        return Series(count, first);
    }
    return "WITH n(i) AS (SELECT generate_series(" + std::to_string(first) + ", " +
           std::to_string(first + count - 1) + ")) ";
}

// Numbers the days from 0 at 1 January 2024: row 31 is 20240201 and '2024-02-01'. All rows go into
// one INSERT, so days must be at least 1, or the list of values would be empty.
bool CreateDays(Database& db, int days) {
    std::string values;
    char day[16] = "01.01.2024";
    for (int d = 0; d < days; ++d) {
        const int32_t ymd = DateToInt(day);
        char iso[16];
        StrPrintfTo(iso, sizeof iso, "%04d-%02d-%02d", ymd / 10000, ymd / 100 % 100, ymd % 100);
        values += (d > 0 ? ", (" : "(") + std::to_string(d) + ", " + std::to_string(ymd) + ", '" + iso + "')";
        StrCopyBounded(day, AddDaysToDate(day, 1));
    }
    return db.Exec("CREATE TABLE bench_days (d INTEGER, ymd INTEGER, iso TEXT)") &&
           db.Exec("INSERT INTO bench_days (d, ymd, iso) VALUES " + values);
}

// Uses the engine's bulk copy where the client has one, and otherwise inserts many rows per
// statement. width is the number of values in a row; it must match columns and must not be 0.
bool PlainInsertRows(PlainClient& plain, const std::string& table, const std::string& columns, size_t width,
                     size_t count, const std::function<std::vector<sql::HostVar>(size_t)>& row) {
    if (plain.copies()) {
        return plain.Copy(table, columns, count, row);
    }
    // With a limit of 1000 values and a width of 3, a statement takes 333 rows; 700 rows then make
    // two full statements and one of 34. A row wider than the limit still gets a statement to
    // itself.
    const size_t perStatement = std::max<size_t>(1, db::InsertValuesPerStatement() / width);
    const auto statement = [&](size_t rows) {
        std::string text = "INSERT INTO " + table + " (" + columns + ") VALUES ";
        for (size_t r = 0; r < rows; ++r) {
            // Parameter numbers run on through the statement: with a width of 3, the third row
            // starts at 7.
            text += (r == 0 ? "(" : ", (") +
                    sql::ParamList(static_cast<int>(width), static_cast<int>(r * width) + 1) + ")";
        }
        return text;
    };
    // Gathers the variables of many rows before the statement runs, so whatever row hands out for
    // one index must stay valid while it is called for the following ones.
    const auto chunk = [&](size_t first, size_t rows) {
        std::vector<sql::HostVar> params;
        for (size_t i = first; i < first + rows; ++i) {
            const std::vector<sql::HostVar> one = row(i);
            params.insert(params.end(), one.begin(), one.end());
        }
        return params;
    };
    const size_t full = count / perStatement;
    const size_t rest = count % perStatement;
    // The full statements share one text and differ only in their parameters. Either part is
    // skipped when it has no rows, so a count of 0 succeeds without touching the table.
    return (full == 0 || plain.ExecEach(statement(perStatement), full,
                                        [&](size_t c) { return chunk(c * perStatement, perStatement); })) &&
           (rest == 0 || plain.Exec(statement(rest), chunk(full * perStatement, rest)));
}

// The statement must return a code and a number, in that order. The code is fetched with every row
// but does not enter the sum. Both results are set to 0 first, so a query without rows gives 0 and
// 0.
bool SumCodeValues(const char* statement, const std::vector<sql::HostVar>& params, double* total, int* rows) {
    char code[32] = "";
    double value = 0;
    *total = 0;
    *rows = 0;
    const sql::HostVar targets[] = {sql::Out(code), sql::Out(value)};
    return PlainRows(statement, params, targets, [&] {
        *total += value;
        ++*rows;
    });
}

// Prepares the report and prints it to a surface that records pages. It returns false if either
// step fails; *pages is set only once Prepare has succeeded, and then even if printing failed.
bool PrintReport(CReportBase& report, int* pages) {
    char error[kReportErrorSize] = "";
    if (!report.Prepare(error, sizeof error)) {
        std::fprintf(stderr, "Prepare: %s\n", error);
        return false;
    }
    platform::print::RecordingSurface surface;
    platform::print::PrintInfo info;
    std::string printError;
    platform::print::PrintDocument(
        surface, info,
        [&](platform::print::Surface& s, platform::print::PrintInfo& i) {
            report.PrepareFonts(s, i);
            report.PrintPage(s, i, i.currentPage);
            // Read after PrintPage, whose page decides whether another one follows; the print loop
            // goes on as long as this is true.
            i.continuePrinting = report.morePages != 0;
        },
        printError);
    *pages = static_cast<int>(surface.Pages().size());
    if (!printError.empty()) {
        std::fprintf(stderr, "printing: %s\n", printError.c_str());
    }
    return printError.empty();
}

namespace {

// The best of three timings of a fixed loop on processor `cpu`, in milliseconds; negative when
// this process may not run there.
double LoopMs(int cpu) {
    // Binds the calling thread to this one processor and leaves it there, so the caller has to set
    // the wanted processors again afterwards.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    if (sched_setaffinity(0, sizeof one, &one) != 0) {
        return -1;
    }
    // Disturbances can only lengthen a run, so the shortest of the three comes closest to the
    // processor's real speed.
    double best = 1e300;
    for (int round = 0; round < 3; ++round) {
        const auto start = std::chrono::steady_clock::now();
        // Volatile forces every addition to be carried out; without it the compiler could drop the
        // loop.
        volatile uint64_t sum = 0;
        for (uint64_t i = 0; i < 5000000; ++i) {
            sum = sum + i;
        }
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

}  // namespace

// Times the allowed processors one after another, binds the thread to those within 1.5 times the
// fastest, and returns a list of the others for printing. With times of 10, 12 and 18 ms on
// processors 0 to 2, the limit is 15 and the result is "2 (1.8x)".
std::string LeaveOutSlowProcessors() {
    // A processor counts as slow beyond this multiple of the fastest one's time.
    constexpr double kSlower = 1.5;
    // The processors this process was given at its start: a later call chooses among all of them
    // again, as the slow ones of a shared host change within seconds.
    static cpu_set_t allowed;
    // Asked once, at the first call, before LoopMs or the end of this function narrows the set;
    // asking again later would return the narrowed one.
    static const bool known = sched_getaffinity(0, sizeof allowed, &allowed) == 0;
    if (!known) {
        return "";
    }
    std::vector<std::pair<int, double>> times;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            times.emplace_back(cpu, LoopMs(cpu));
        }
    }
    double fastest = 1e300;
    for (const auto& [cpu, ms] : times) {
        // LoopMs gives a negative time for a processor it could not use. Such a one neither sets
        // the pace here nor appears among the kept or the left out below.
        if (ms > 0) {
            fastest = std::min(fastest, ms);
        }
    }
    cpu_set_t kept;
    CPU_ZERO(&kept);
    std::string left;
    for (const auto& [cpu, ms] : times) {
        if (ms > 0 && ms <= kSlower * fastest) {
            CPU_SET(cpu, &kept);
        } else if (ms > 0) {
            left += StrPrintf("%s%d (%.1fx)", left.empty() ? "" : ", ", cpu, ms / fastest);
        }
    }
    // The timing left the thread on a single processor. If nothing was kept or the new set is
    // refused, the original set is restored, so that the benchmark does not go on confined to that
    // one.
    if (CPU_COUNT(&kept) == 0 || sched_setaffinity(0, sizeof kept, &kept) != 0) {
        sched_setaffinity(0, sizeof allowed, &allowed);
        return "";
    }
    return left;
}

// Returns 0 when every run succeeded and 1 otherwise, ready to be used as an exit code. A failure
// on one engine does not keep the next from running.
int OnEachEngine(const char* name, const std::function<bool(Database&)>& run) {
    if (const std::string left = LeaveOutSlowProcessors(); !left.empty()) {
        std::printf("%s: processors left out as slower than the rest: %s\n", name, left.c_str());
    }
    int rc = 0;
    for (sql::Engine engine : {sql::Engine::Sqlite, sql::Engine::Postgres}) {
        std::string error;
        std::unique_ptr<Database> db = Database::Open(engine, &error);
        if (!db) {
            std::printf("%s: %s skipped (%s)\n", name,
                        engine == sql::Engine::Postgres ? "PostgreSQL" : "SQLite", error.c_str());
            // A missing PostgreSQL server is a permitted skip and leaves the code at 0; any other
            // failure to open, SQLite's included, makes it 1.
            rc |= engine == sql::Engine::Postgres && error == kNoPostgres ? 0 : 1;
            continue;
        }
        db->MakeCurrent();
        rc |= run(*db) ? 0 : 1;
        // db is destroyed at the end of this round, so the global copy of its connection is
        // emptied first.
        g_dbConnection = DbConnection{};
    }
    return rc;
}

}  // namespace bench
