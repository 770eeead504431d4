// Sorting under the text collation on SQLite, where brovan_ci is the program's comparison through
// ICU (PostgreSQL sorts with the same ICU collation in the server): ORDER BY of 200,000 short texts with
// Croatian letters, digraphs and capitals under brovan_ci against the same ORDER BY under BINARY.
// Each side takes the first row of its order, which SQLite gives only after sorting every row; it
// must be the least text of that order; the collated side runs through the programs' statement
// layer, the BINARY floor by sqlite3_step itself. Goal: the collation takes at most 4 times BINARY,
// judged on paired rounds (the two sides timed in turn): the median of the per-round ratios,
// printed with their middle half and how sure the verdict is.

#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_database.h"
#include "platform/sql/text.h"

namespace {

constexpr double kGoal = 4.0;
constexpr int kTexts = 200000;

bool Generate(bench::Database& db) {
    return db.Exec("CREATE TABLE collation_texts (naziv TEXT)") &&
           db.Exec("INSERT INTO collation_texts (naziv) " + bench::Series(kTexts, 0) +
                   ", w(k, t) AS (VALUES (0, 'Čokolada'), (1, 'čaj'), (2, 'ĆEVAPI'), (3, 'ćufte'), (4, 'Džem'), "
                   "(5, 'DŽUS'), (6, 'đumbir'), (7, 'Đuveč'), (8, 'Šljiva'), (9, 'šnicla'), (10, 'ŽITO'), "
                   "(11, 'žganci'), (12, 'ljuta'), (13, 'Lješnjak'), (14, 'NJOKI'), (15, 'njoki'), "
                   "(16, 'cedevita'), (17, 'Cikla'), (18, 'dinja'), (19, 'lubenica'), (20, 'Sir'), "
                   "(21, 'zelje'), (22, 'kava'), (23, 'Krafna')) "
                   "SELECT a.t || ' ' || b.t || ' ' || CAST(n.i % 997 AS TEXT) FROM n "
                   "JOIN w a ON a.k = n.i % 24 JOIN w b ON b.k = (n.i / 24 * 7) % 24") &&
           db.Exec("ANALYZE");
}

// The one text a statement gives (the first row of an order, or a MIN), through the statement
// layer or by the engine's own client.
bool ReadText(const std::string& statement, std::string* text, bool plain = false) {
    char buffer[64] = "";
    const sql::HostVar out[] = {sql::Out(buffer)};
    bool found = false;
    bench::PlainClient* client = plain ? bench::CurrentPlain() : nullptr;
    if (plain ? client == nullptr || !client->First(statement, {}, out, &found) || !found
              : SqlExec(statement, {}, out) != 0) {
        return false;
    }
    *text = buffer;
    return true;
}

bool First(const char* collation, std::string* text, bool plain = false) {
    return ReadText(std::string("SELECT naziv FROM collation_texts ORDER BY naziv COLLATE ") + collation, text,
                    plain);
}

bool Least(const char* collation, std::string* text) {
    return ReadText(std::string("SELECT MIN(naziv COLLATE ") + collation + ") FROM collation_texts", text);
}

bool Run(bench::Database& db) {
    if (db.engine() != sql::Engine::Sqlite) {
        std::printf("%s: the server's own collation, not timed here\n", db.name());
        return true;
    }
    if (!Generate(db)) {
        return false;
    }
    std::string collatedFirst;
    std::string binaryFirst;
    const std::vector<std::vector<double>> ms = bench::InterleavedRounds(
        9, {[&] { bench::Check(First("brovan_ci", &collatedFirst), "ORDER BY COLLATE brovan_ci"); },
            [&] { bench::Check(First("BINARY", &binaryFirst, true), "ORDER BY COLLATE BINARY"); }});

    std::string collatedLeast;
    std::string binaryLeast;
    bench::Check(Least("brovan_ci", &collatedLeast), "MIN under brovan_ci");
    bench::Check(Least("BINARY", &binaryLeast), "MIN under BINARY");
    // Texts equal under the collation may come in any order among themselves; the two orders differ.
    const bool same = !collatedFirst.empty() && sql::CollateCompare(collatedFirst, collatedLeast) == 0 &&
                      binaryFirst == binaryLeast && collatedFirst != binaryFirst;

    const bench::PairedRatio ratio = bench::PairedRatios(ms[0], ms[1]);
    std::printf("SQLite ORDER BY of %d texts: brovan_ci %6.0f ms, BINARY %6.0f ms, %s; first \"%s\" / \"%s\"%s\n",
                kTexts, bench::Median(ms[0]), bench::Median(ms[1]), bench::Judged(ratio, kGoal).c_str(),
                collatedFirst.c_str(), binaryFirst.c_str(), same ? "" : "  NOT THE LEAST TEXT");
    return bench::AllPassed() && bench::Meets(ratio, kGoal) && same;
}

}  // namespace

int main() {
    return bench::OnEachEngine("collation_bench", Run);
}
