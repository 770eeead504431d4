// A statement of a session that checks for a lost connection, and how soon a session works again
// after losing it, on PostgreSQL.
//
// The statement: 3,000 single-row SELECTs by key through the session (which looks at the connection
// only when a statement fails), against the same statements sent by libpq directly, in 15 paired
// rounds. The check's own cost is this ratio against the ratio of a build without it (this file
// built on the tree before the check; goal: at most 1.02 times). Judged here, as for the statements
// of a transaction: the session's statement at most 1.5 times the raw one, on the median of the
// per-round ratios (printed with their middle half and how sure the verdict is), which one round
// on a loaded machine cannot flip.
//
// The recovery: the session's connection ended on the server (pg_terminate_backend), then the time
// to its first statement that works (it finds the loss, connects anew and runs again); and, where
// the server is the throwaway cluster of scripts/pg-test-cluster (its data folder beside its socket
// folder), the server restarted and the time from its being back to that first statement. SQLite has
// no connection to lose: nothing is timed there.

#include <libpq-fe.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_database.h"
#include "platform/sql/session.h"
#include "platform/sql/testing/own_server.h"

namespace {

constexpr double kGoal = 1.5;
constexpr int kStatements = 3000;
constexpr int kKeys = 1000;

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void Key(int i, char (&sifra)[11]) {
    std::snprintf(sifra, sizeof sifra, "K%05d", i % kKeys);
}

// The statements through the session: the sum of the quantities read, or -1.
long long SessionRun(sql::Session& s) {
    long long sum = 0;
    for (int i = 0; i < kStatements; ++i) {
        char sifra[11];
        Key(i, sifra);
        int32_t kolicina = 0;
        const sql::HostVar in[] = {sql::In(sifra)};
        const sql::HostVar out[] = {sql::Out(kolicina)};
        if (s.Execute("SELECT kolicina FROM loss_keys WHERE sifra = @p1", in, out) != sql::kSqlOk) {
            return -1;
        }
        sum += kolicina;
    }
    return sum;
}

// The same statements by libpq.
long long RawRun(PGconn* c) {
    long long sum = 0;
    for (int i = 0; i < kStatements; ++i) {
        char sifra[11];
        Key(i, sifra);
        const char* in[] = {sifra};
        PGresult* r = PQexecParams(c, "SELECT kolicina FROM loss_keys WHERE sifra = $1", 1, nullptr, in, nullptr,
                                   nullptr, 0);
        const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1;
        if (ok) {
            sum += std::atoll(PQgetvalue(r, 0, 0));
        }
        PQclear(r);
        if (!ok) {
            return -1;
        }
    }
    return sum;
}

// Milliseconds from now to the session's first statement that works (at most 30 s), -1 when none.
double FirstWorkingStatement(sql::Session& s, Clock::time_point since) {
    while (MsSince(since) < 30000) {
        if (s.Execute("SELECT 1 FROM loss_keys WHERE sifra = 'K00001'") == sql::kSqlOk) {
            return MsSince(since);
        }
    }
    return -1;
}

int32_t BackendPid(sql::Session& s) {
    int32_t pid = 0;
    const sql::HostVar out[] = {sql::Out(pid)};
    return s.Execute("SELECT pg_backend_pid()", {}, out) == sql::kSqlOk ? pid : 0;
}

struct ConnDeleter {
    void operator()(PGconn* c) const { PQfinish(c); }
};

bool Run(bench::Database& db) {
    if (db.engine() != sql::Engine::Postgres) {
        std::printf("%s: no server connection to lose, not timed here\n", db.name());
        return true;
    }
    if (!db.Exec("CREATE TABLE loss_keys (sifra character(10) PRIMARY KEY, kolicina integer)") ||
        !db.Exec("INSERT INTO loss_keys " + bench::Series(kKeys, 0) +
                 " SELECT 'K' || lpad(CAST(i AS TEXT), 5, '0'), i % 97 FROM n")) {
        return false;
    }
    sql::Outcome outcome;
    std::unique_ptr<sql::Session> session = sql::Connect(db.spec(), outcome);
    const std::unique_ptr<PGconn, ConnDeleter> raw(PQconnectdb(std::getenv("BROVAN_TEST_PG")));
    std::unique_ptr<PGresult, decltype(&PQclear)> path(
        PQexec(raw.get(), ("SET search_path = " + db.spec().schema + ", pg_catalog").c_str()), &PQclear);
    if (session == nullptr || PQresultStatus(path.get()) != PGRES_COMMAND_OK) {
        std::fprintf(stderr, "connection_loss_bench: %s %s\n", outcome.message.c_str(), PQerrorMessage(raw.get()));
        return false;
    }
    long long checkedSum = 0;
    long long rawSum = 0;
    const std::vector<std::vector<double>> ms = bench::InterleavedRounds(
        15, {[&] { checkedSum = SessionRun(*session); }, [&] { rawSum = RawRun(raw.get()); }});
    const bench::PairedRatio ratio = bench::PairedRatios(ms[0], ms[1]);
    const bool same = checkedSum == rawSum && rawSum > 0;
    const double sessionMs = bench::Median(ms[0]);
    std::printf("PostgreSQL %d SELECTs by key: session %6.1f ms (%.1f us each), raw libpq %6.1f ms, %s%s\n",
                kStatements, sessionMs, 1000.0 * sessionMs / kStatements, bench::Median(ms[1]),
                bench::Judged(ratio, kGoal).c_str(), same ? "" : "  RESULTS DIFFER");

    // The session's connection ended on the server.
    const int32_t pid = BackendPid(*session);
    char terminate[96];
    std::snprintf(terminate, sizeof terminate, "SELECT pg_terminate_backend(%d, 5000)", static_cast<int>(pid));
    bench::Check(pid > 0 && db.Exec(terminate), "terminate the session's connection");
    const double afterTerminate = FirstWorkingStatement(*session, Clock::now());
    bench::Check(afterTerminate >= 0, "a statement after the connection ended");
    std::printf("PostgreSQL connection ended on the server: first statement that works after %.1f ms\n",
                afterTerminate);

    // The server restarted, where it is the throwaway cluster.
    const std::string folder = sql::testing::TestClusterFolder(std::getenv("BROVAN_TEST_PG"));
    if (folder.empty()) {
        std::printf("PostgreSQL restart: not timed (the server is no throwaway cluster of scripts/pg-test-cluster)\n");
    } else {
        const auto begun = Clock::now();
        std::string why;
        bench::Check(sql::testing::ControlTestCluster(folder, "restart -m fast", &why), "restart the server: " + why);
        const auto back = Clock::now();
        const double afterRestart = FirstWorkingStatement(*session, back);
        bench::Check(afterRestart >= 0, "a statement after the restart");
        std::printf("PostgreSQL restart (%.0f ms): first statement that works %.1f ms after the server is back\n",
                    std::chrono::duration<double, std::milli>(back - begun).count(), afterRestart);
    }
    return bench::AllPassed() && bench::Meets(ratio, kGoal) && same;
}

}  // namespace

int main() {
    return bench::OnEachEngine("connection_loss_bench", Run);
}
