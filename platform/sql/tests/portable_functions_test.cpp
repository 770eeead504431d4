#include "platform/sql/portable_functions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/sql/rounding.h"
#include "platform/sql/session.h"
#include "platform/sql/testing/drifting_sums.h"
#include "platform/sql/testing/engine_test.h"
#include "platform/sql/text.h"

namespace sql {
namespace {

using testing::EngineTest;

class PortableFunctionsTest : public EngineTest {
protected:
    // The text of the first column of a one-row statement; "" for NULL, "?" and a failure when it
    // does not run.
    std::string Text(Session& s, const std::string& sql) {
        char value[128] = "?";
        HostVar out[] = {Out(value)};
        EXPECT_EQ(s.Execute(sql, {}, out), 0) << sql << ": " << s.last().message;
        return value;
    }
};

struct RoundCase {
    double value;
    int decimals;
};

// Values where the rule is decided: on a half at each number of decimals and one or two ulps either
// side, a 5 in the 11th decimal, ties of the ten-decimal text itself (a value of 11 binary
// decimals), sums of many lines, negatives, the largest magnitudes the rule takes and the smallest
// that still round to something.
std::vector<RoundCase> RoundCases() {
    std::vector<RoundCase> cases;
    const auto around = [&](double v, int decimals) {
        for (double x : {v, std::nextafter(v, 0.0), std::nextafter(v, 2 * v), std::nextafter(std::nextafter(v, 0.0), 0.0),
                         std::nextafter(std::nextafter(v, 2 * v), 2 * v)}) {
            cases.push_back({x, decimals});
            cases.push_back({-x, decimals});
        }
    };
    for (int n = 0; n <= 10; ++n) {
        const double scale = std::pow(10.0, n);
        for (double whole : {0.0, 1.0, 2.0, 37.0, 262726.0, 1234567.0, 45035996.0, 9007199254.0}) {
            for (double digits : {4.0, 94.0, 894.0, 49999.0}) {
                around(whole + (std::fmod(digits, scale) + 0.5) / scale, n);
            }
        }
    }
    for (int n = 0; n <= 9; ++n) {
        for (double v : {37.95499999995, 1234567.894999999, 262726.49999999994, 0.00000000005, 1.00000000005,
                         2.675, 1.005, 0.285, 1.115 * 3}) {
            around(v, n);
        }
    }
    for (int j = 1; j < 400; j += 2) {
        cases.push_back({j / 2048.0, 10});
        cases.push_back({j / 2048.0, 9});
        cases.push_back({100 + j / 2048.0, 10});
    }
    // Sums of lines as a report adds them, in the order the lines come.
    double sum = 0;
    for (int i = 1; i <= 300; ++i) {
        sum += (i % 7 + 0.125) * (i % 13 * 0.35 + 0.01);
        for (int n : {2, 5}) {
            cases.push_back({sum, n});
            cases.push_back({-sum * 1000.01, n});
        }
    }
    for (double v : {9.9999999999999e18, 1e18 + 0.5, 123456789012345.67, 99999999999999983616.0, 1e20, 1e19,
                     -9999999999999998976.0, -1e19, 4.9e-11, 5.0e-11, 5.1e-11, 1e-10, 1.5e-10, 5e-324}) {
        for (int n = -1; n <= 11; ++n) {
            cases.push_back({v, n});
            cases.push_back({-v, n});
        }
    }
    return cases;
}

// The server's round decides on the exact value whatever the session: a role or database with
// extra_float_digits 0 and a search path that lacks the programs' schema are what the connect
// pins; a session that sets extra_float_digits 0 itself still rounds the same (compared on the
// server, whose answer it then reads with 15 digits).
TEST_P(PortableFunctionsTest, RoundOnTheServerIsTheProgramsRounding) {
    const std::vector<RoundCase> cases = RoundCases();
    std::vector<std::shared_ptr<Session>> sessions = {session};
    std::shared_ptr<Session> shortDigits;
    if (GetParam() == Engine::Postgres) {
        ConnectSpec spec;
        spec.engine = Engine::Postgres;
        spec.conninfo = std::string(std::getenv("BROVAN_TEST_PG")) +
                        " options='-c search_path=nowhere -c extra_float_digits=0'";
        spec.schema = pgSchema;
        Outcome outcome;
        std::shared_ptr<Session> pinned = Connect(spec, outcome);
        ASSERT_NE(pinned, nullptr) << outcome.message;
        EXPECT_EQ(Text(*pinned, "SELECT current_setting('extra_float_digits')"), "1");
        sessions.push_back(pinned);
        shortDigits = OpenAnother();
        ASSERT_EQ(shortDigits->ExecuteImmediate("SET extra_float_digits = 0"), 0);
    }
    // In chunks of one statement each: a round trip a case made the test slow on a server.
    constexpr size_t kChunk = 400;
    for (const auto& s : sessions) {
        for (size_t from = 0; from < cases.size(); from += kChunk) {
            const size_t to = std::min(cases.size(), from + kChunk);
            std::string sql = "SELECT column1, ROUND(column2, column3) FROM (VALUES ";
            std::vector<int32_t> index(to - from);
            std::vector<HostVar> in;
            for (size_t i = from; i < to; ++i) {
                const int p = static_cast<int>(3 * (i - from));
                index[i - from] = static_cast<int32_t>(i);
                sql += (i > from ? ", " : "") + std::string("(CAST(@p") + std::to_string(p + 1) +
                       " AS INTEGER), CAST(@p" + std::to_string(p + 2) + " AS DOUBLE PRECISION), CAST(@p" +
                       std::to_string(p + 3) + " AS INTEGER))";
                in.insert(in.end(), {In(index[i - from]), In(cases[i].value), In(cases[i].decimals)});
            }
            sql += ") AS v ORDER BY column1";
            ASSERT_EQ(s->Open("rounded", sql, in), 0) << s->last().message;
            int32_t i = -1;
            double rounded = 0;
            HostVar out[] = {Out(i), Out(rounded)};
            size_t rows = 0;
            while (s->Fetch("rounded", out) == 0) {
                const RoundCase& c = cases[static_cast<size_t>(i)];
                EXPECT_EQ(rounded, RoundDecimals(c.value, c.decimals)) << std::hexfloat << c.value << " to " << c.decimals;
                ++rows;
            }
            EXPECT_EQ(s->last().sqlcode, kSqlNoRow) << s->last().message;
            EXPECT_EQ(rows, to - from);
            s->Close("rounded");
        }
    }
    if (shortDigits) {
        std::vector<double> expected(cases.size());
        for (size_t from = 0; from < cases.size(); from += kChunk) {
            const size_t to = std::min(cases.size(), from + kChunk);
            std::string sql = "SELECT CAST(COUNT(*) AS INTEGER), MIN(CAST(column1 AS TEXT)) FROM (VALUES ";
            std::vector<HostVar> in;
            for (size_t i = from; i < to; ++i) {
                const int p = static_cast<int>(3 * (i - from));
                expected[i] = RoundDecimals(cases[i].value, cases[i].decimals);
                sql += (i > from ? ", " : "") + std::string("(CAST(@p") + std::to_string(p + 1) +
                       " AS DOUBLE PRECISION), CAST(@p" + std::to_string(p + 2) + " AS INTEGER), CAST(@p" +
                       std::to_string(p + 3) + " AS DOUBLE PRECISION))";
                in.insert(in.end(), {In(cases[i].value), In(cases[i].decimals), In(expected[i])});
            }
            sql += ") AS v WHERE ROUND(column1, column2) <> column3";
            int32_t wrong = -1;
            char first[64] = "";
            HostVar out[] = {Out(wrong), Out(first)};
            ASSERT_EQ(shortDigits->Execute(sql, in, out), 0) << shortDigits->last().message;
            EXPECT_EQ(wrong, 0) << "with extra_float_digits 0, e.g. " << first;
        }
    }
}

// PostgreSQL's own round(x) rounds half to even: the programs' one-argument ROUND is theirs on both.
TEST_P(PortableFunctionsTest, RoundWithoutDecimalsIsTheProgramsRoundingToWholes) {
    for (double v : {0.5, 1.5, 2.5, -2.5, -0.5, 262726.49999999994, 0.49999999999, 7.0}) {
        double rounded = -1;
        HostVar in[] = {In(v)};
        HostVar out[] = {Out(rounded)};
        ASSERT_EQ(session->Execute("SELECT ROUND(CAST(@p1 AS DOUBLE PRECISION))", in, out), 0)
            << session->last().message;
        EXPECT_EQ(rounded, RoundDecimals(v, 0)) << v;
    }
    EXPECT_EQ(Text(*session, "SELECT COALESCE(CAST(ROUND(CAST(NULL AS DOUBLE PRECISION), 2) AS CHAR(4)), 'null')"),
              "null");
}

// Sums whose plain SUM drifts across the half the printed rounding decides on, or leaves a residue
// where the lines cancel; the lines are made by the server.
TEST_P(PortableFunctionsTest, ExactSumAddsTheDecimalsTheLinesHold) {
    const std::string lines =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i <= CAST(@p1 AS INTEGER)) "
        "SELECT CASE WHEN i <= CAST(@p1 AS INTEGER) THEN CAST(@p2 AS DOUBLE PRECISION) "
        "ELSE CAST(@p3 AS DOUBLE PRECISION) END AS q FROM n";
    const std::string sql = "SELECT " + ExactSum("q") + ", ROUND(" + ExactSum("q") + ", 2) FROM (" + lines + ") l";
    for (const testing::DriftingSum& c : testing::kDriftingSums) {
        double total = -1;
        double cents = -1;
        const int32_t count = c.count;
        HostVar in[] = {In(count), In(c.line), In(c.last)};
        HostVar out[] = {Out(total), Out(cents)};
        ASSERT_EQ(session->Execute(sql, in, out), 0) << session->last().message;
        EXPECT_EQ(total, c.total) << c.count << " x " << c.line << " + " << c.last;
        EXPECT_EQ(cents, c.cents) << c.count << " x " << c.line << " + " << c.last;
        if (c.total == 0) {
            EXPECT_FALSE(std::signbit(total)) << "lines that cancel leave no -0.000";
        }
    }
    // No line at all is NULL, as SUM; a value past a 64-bit count of millionths is an error, not a
    // line left out.
    EXPECT_EQ(Text(*session, "SELECT COALESCE(CAST(" + ExactSum("q") +
                                 " AS CHAR(4)), 'null') FROM (SELECT CAST(1 AS DOUBLE PRECISION) AS q) l WHERE 1 = 0"),
              "null");
    double out = 0;
    HostVar huge[] = {Out(out)};
    EXPECT_NE(session->Execute("SELECT " + ExactSum("q") + " FROM (SELECT CAST(1e13 AS DOUBLE PRECISION) AS q) l", {},
                               huge),
              0);
}

// One fold on both engines, the collation's: letters the collation takes for equal match, letters
// it tells apart do not, in every script. A digraph letter and its two letters are equal to the
// collation but no case fold makes one letter of two.
TEST_P(PortableFunctionsTest, LikeCiFoldsCaseAsTheCollationIgnoresIt) {
    const std::vector<std::string> letters = {
        "a", "A", "č", "Č", "ć", "Ć", "đ", "Đ", "š", "Š", "ž", "Ž", "Ǆ", "ǅ", "ǆ", "Ǉ", "ǈ", "ǉ", "Ǌ", "ǋ", "ǌ",
        "ж", "Ж", "я", "Я", "ё", "Ё", "е", "σ", "Σ", "ς", "α", "Α", "ά", "Ά", "ß", "ẞ", "İ", "i", "I", "ı",
        "e", "é", "É"};
    for (const std::string& a : letters) {
        for (const std::string& b : letters) {
            const std::string got = Text(*session, "SELECT CASE WHEN LIKE_CI('" + a + "', '" + b +
                                                       "') THEN 'da' ELSE 'ne' END");
            EXPECT_EQ(got, CollateCompare(a, b) == 0 ? "da" : "ne") << a << " LIKE_CI " << b;
        }
    }
    const struct {
        const char* text;
        const char* pattern;
        bool expected;
    } cases[] = {
        {"ŽUTO", "žu%", true},          {"zuto", "žu%", false},        {"ЖУРНАЛ", "жур%", true},
        {"ǅEP", "ǆe_", true},           {"ǈUBAV", "%ǉ%", true},         {"ΟΔΟΣ", "οδος", true},
        {"οδος", "%σ", true},           {"ΣΟΦΙΑ", "σοφ_α", true},      {"STRAẞE", "straße", true},
        {"STRASSE", "straße", false},  {"İSTANBUL", "istanbul", false}, {"ılık", "ILIK", false},
        {"Č", "_", true},               {"dž", "ǆ", false},
    };
    for (const auto& c : cases) {
        const std::string got = Text(*session, std::string("SELECT CASE WHEN LIKE_CI('") + c.text + "', '" +
                                                   c.pattern + "') THEN 'da' ELSE 'ne' END");
        EXPECT_EQ(got, c.expected ? "da" : "ne") << c.text << " LIKE_CI " << c.pattern;
        EXPECT_EQ(LikeFolded(c.text, c.pattern), c.expected) << c.text << " LIKE_CI " << c.pattern;
    }
}

// A statement that waits for a lock another session holds gives up after the connect's bound, on
// both engines alike, with a failure the programs can tell (IsLockFailure).
TEST_P(PortableFunctionsTest, AStatementBehindAnotherSessionsLockGivesUpAfterTheBound) {
    ASSERT_EQ(session->ExecuteImmediate("CREATE TABLE zaliha (id INTEGER PRIMARY KEY, kolicina INTEGER)"), 0)
        << session->last().message;
    ASSERT_EQ(session->ExecuteImmediate("INSERT INTO zaliha (id, kolicina) VALUES (1, 10)"), 0);
    std::shared_ptr<Session> holder = OpenAnother();
    ASSERT_EQ(holder->Begin(), 0);
    ASSERT_EQ(holder->Execute("UPDATE zaliha SET kolicina = 11 WHERE id = 1"), 0) << holder->last().message;

    ConnectSpec bounded;
    bounded.busyTimeoutMs = 300;
    std::shared_ptr<Session> waiting = OpenAnother(bounded);
    const auto start = std::chrono::steady_clock::now();
    const int32_t code = waiting->Execute("UPDATE zaliha SET kolicina = 12 WHERE id = 1");
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_LT(code, 0);
    EXPECT_TRUE(IsLockFailure(code)) << waiting->last().message;
    EXPECT_GE(waited, std::chrono::milliseconds(250));
    EXPECT_LT(waited, std::chrono::milliseconds(3000));
    EXPECT_EQ(holder->Commit(), 0);

    if (GetParam() == Engine::Postgres) {
        EXPECT_EQ(Text(*OpenAnother(), "SELECT current_setting('lock_timeout')"), "5s") << "as SQLite's busy timeout";
    }
    EXPECT_FALSE(IsLockFailure(0));
    EXPECT_FALSE(IsLockFailure(SqlcodeOf(2067)));
    EXPECT_FALSE(IsLockFailure(SqlcodeOf(SqlStateNumber("23505"))));
}

// Writers that each commit one short transaction after another (registers writing sales lines):
// every one gets its turn within the bound; none gives up while the others go on writing.
TEST_P(PortableFunctionsTest, WritersOneAfterAnotherEachGetTheirTurn) {
    ASSERT_EQ(session->ExecuteImmediate("CREATE TABLE prodaja (blagajna INTEGER, redak INTEGER)"), 0)
        << session->last().message;
    constexpr int kWriters = 4;
    ConnectSpec bounded;
    bounded.busyTimeoutMs = 1000;
    std::vector<std::shared_ptr<Session>> writers;
    for (int i = 0; i < kWriters; ++i) {
        writers.push_back(OpenAnother(bounded));
        ASSERT_NE(writers.back(), nullptr);
    }
    std::atomic<bool> stop{false};
    std::vector<std::string> failures(kWriters);
    std::vector<int> written(kWriters, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < kWriters; ++i) {
        threads.emplace_back([&, i] {
            Session& s = *writers[i];
            while (!stop.load()) {
                int32_t line = written[i];
                int32_t reg = i;
                HostVar in[] = {In(reg), In(line)};
                if (s.Begin() != 0 || s.Execute("INSERT INTO prodaja (blagajna, redak) VALUES (@p1, @p2)", in) != 0 ||
                    s.Commit() != 0) {
                    failures[i] = s.last().message;
                    while (s.transactionDepth() > 0) {
                        s.Rollback();
                    }
                    return;
                }
                ++written[i];
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::seconds(3));
    stop = true;
    for (std::thread& t : threads) {
        t.join();
    }
    for (int i = 0; i < kWriters; ++i) {
        EXPECT_EQ(failures[i], "") << "writer " << i << " after " << written[i] << " lines";
        EXPECT_GT(written[i], 0) << "writer " << i;
    }
}

// A server notice or warning reaches the program's sink, with its level.
TEST_P(PortableFunctionsTest, ServerWarningsReachTheSink) {
    if (GetParam() != Engine::Postgres) {
        GTEST_SKIP() << "SQLite sends no notices";
    }
    static std::mutex mutex;
    static std::vector<std::pair<ServerNoticeLevel, std::string>> received;
    SetServerNoticeSink([](ServerNoticeLevel level, std::string_view line) {
        std::lock_guard<std::mutex> lock(mutex);
        received.emplace_back(level, std::string(line));
    });
    EXPECT_EQ(session->ExecuteImmediate("DO $$ BEGIN RAISE WARNING 'zbirka % nije potpuna', 7; "
                                        "RAISE NOTICE 'samo obavijest'; END $$"),
              0)
        << session->last().message;
    SetServerNoticeSink(nullptr);
    EXPECT_EQ(session->ExecuteImmediate("DO $$ BEGIN RAISE WARNING 'nitko ne sluša'; END $$"), 0);
    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].first, ServerNoticeLevel::Warning);
    EXPECT_EQ(received[0].second, "WARNING: zbirka 7 nije potpuna [01000]");
    EXPECT_EQ(received[1].first, ServerNoticeLevel::Notice);
    EXPECT_EQ(received[1].second, "NOTICE: samo obavijest [00000]");
}

INSTANTIATE_TEST_SUITE_P(Engines, PortableFunctionsTest, testing::Engines(), testing::EngineName);

// The functions of a database made or restored by an older program (PostgreSQL keeps them in the
// database; SQLite registers them on every connection).
class KeptFunctionsTest : public PortableFunctionsTest {
protected:
    void SetUp() override {
        PortableFunctionsTest::SetUp();
        if (session != nullptr && GetParam() != Engine::Postgres) {
            GTEST_SKIP() << "SQLite keeps no functions in the database";
        }
    }

    // An older program's round: the value through numeric, 15 digits.
    void GiveOlderRound() {
        ASSERT_EQ(session->ExecuteImmediate("CREATE OR REPLACE FUNCTION round(x double precision, n integer) "
                                            "RETURNS double precision LANGUAGE sql IMMUTABLE AS "
                                            "$$ SELECT round(x::numeric, n)::double precision $$"),
                  0)
            << session->last().message;
        EXPECT_EQ(Rounded(*session), "1234567.9") << "the older body shows the fault";
    }

    static std::string Rounded(Session& s) {
        double value = 1234567.894999999;
        double rounded = 0;
        HostVar in[] = {In(value)};
        HostVar out[] = {Out(rounded)};
        EXPECT_EQ(s.Execute("SELECT ROUND(CAST(@p1 AS DOUBLE PRECISION), 2)", in, out), 0) << s.last().message;
        char text[32];
        std::snprintf(text, sizeof text, "%.10g", rounded);
        return text;
    }

    std::string StoredVersion(Session& s) {
        return Text(s, "SELECT COALESCE((SELECT version FROM sql_upkeep WHERE name = 'functions'), 'none')");
    }

    // The version the current functions have in this database.
    std::string CurrentVersion(Session& s) {
        return PortableSqlVersion() + "/" +
               Text(s, "SELECT CAST(CAST(to_regprocedure('round(double precision, integer)') AS oid) AS TEXT)");
    }
};

TEST_P(KeptFunctionsTest, AnOlderBodyIsRenewedAtTheNextConnect) {
    EXPECT_EQ(StoredVersion(*session), CurrentVersion(*session)) << "a new database records its version";
    const std::string olderStates[] = {
        std::string(testing::kForgetUpkeepMark) + "UPDATE sql_upkeep SET version = 'older' WHERE name = 'functions'",
        std::string(testing::kForgetUpkeepMark) + "DELETE FROM sql_upkeep WHERE name = 'functions'",
        std::string(testing::kForgetUpkeepMark) + "DROP TABLE sql_upkeep",  // a program from before the table
        // What a restore of a backup from before the table does (pg_restore --clean): the function
        // dropped and made again with the older body, the table and the last connect's mark left as
        // they were.
        "DROP FUNCTION round(double precision, integer); CREATE FUNCTION round(x double precision, n integer) "
        "RETURNS double precision LANGUAGE sql IMMUTABLE AS $$ SELECT round(x::numeric, n)::double precision $$",
    };
    for (const std::string& state : olderStates) {
        GiveOlderRound();
        ASSERT_EQ(session->ExecuteImmediate(state), 0) << session->last().message;
        EXPECT_EQ(Rounded(*session), "1234567.9");
        std::shared_ptr<Session> next = OpenAnother();
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(Rounded(*next), "1234567.89") << state;
        EXPECT_EQ(StoredVersion(*next), CurrentVersion(*next)) << state;
    }
}

TEST_P(KeptFunctionsTest, ACurrentDatabaseIsLeftAsItIs) {
    const std::string body = "SELECT CAST(xmin AS TEXT) FROM pg_proc WHERE proname = 'round_exact' AND "
                             "pronamespace = CAST(current_schema() AS regnamespace)";
    const std::string before = Text(*session, body);
    EXPECT_EQ(Text(*OpenAnother(), body), before) << "not created again";

    // A database that holds none of the programs' objects gets none at a connect: its creation
    // makes them.
    const std::string empty = pgSchema + "_empty";
    ASSERT_EQ(session->ExecuteImmediate("CREATE SCHEMA " + empty), 0);
    ConnectSpec spec;
    spec.engine = Engine::Postgres;
    spec.conninfo = std::getenv("BROVAN_TEST_PG");
    spec.schema = empty;
    Outcome outcome;
    EXPECT_NE(Connect(spec, outcome), nullptr) << outcome.message;
    EXPECT_EQ(Text(*session, "SELECT CAST(COUNT(*) AS TEXT) FROM pg_proc WHERE pronamespace = CAST('" + empty +
                                 "' AS regnamespace)"),
              "0");
    EXPECT_EQ(Text(*session, "SELECT COALESCE(CAST(to_regclass('" + empty + ".sql_upkeep') AS TEXT), 'none')"),
              "none");
    session->ExecuteImmediate("DROP SCHEMA " + empty + " CASCADE");
}

// A connect that finds the database current leaves its mark; the next connect of the same server
// with the same caller's step reads the mark alone: it connects while another session holds the
// upkeep table, and the step does not run. Another step's mark is looked at in full.
TEST_P(KeptFunctionsTest, AConnectAfterACurrentOneReadsOnlyTheMark) {
    int steps = 0;
    ConnectSpec spec;
    spec.upkeepMark = "test step 1";
    spec.upkeep = [&steps](Session&, const auto&, Outcome*) {
        ++steps;
        return true;
    };
    ASSERT_NE(OpenAnother(spec), nullptr);
    EXPECT_EQ(steps, 1);
    ASSERT_NE(OpenAnother(spec), nullptr);
    EXPECT_EQ(steps, 1) << "the mark stands for the step";

    ASSERT_EQ(session->Begin(), 0);
    ASSERT_EQ(session->ExecuteImmediate("LOCK TABLE sql_upkeep IN ACCESS EXCLUSIVE MODE"), 0);
    spec.busyTimeoutMs = 300;
    EXPECT_NE(OpenAnother(spec), nullptr) << "the mark's connect reads nothing else";
    ConnectSpec other = spec;
    other.engine = Engine::Postgres;
    other.conninfo = std::getenv("BROVAN_TEST_PG");
    other.schema = pgSchema;
    other.upkeepMark = "test step 2";
    Outcome outcome;
    EXPECT_EQ(Connect(other, outcome), nullptr) << "another step's connect reads the table";
    EXPECT_TRUE(IsLockFailure(outcome.sqlcode)) << outcome.message;
    ASSERT_EQ(session->Rollback(), 0);
    ASSERT_NE(OpenAnother(other), nullptr);
    EXPECT_EQ(steps, 2);
}

// Another program that makes its own functions while this connect runs (here: inside the caller's
// step, after this connect renewed them) leaves no mark of this build's version: the next connect
// looks in full and renews them.
TEST_P(KeptFunctionsTest, TheMarkIsLeftOnlyForTheFunctionsFoundUnderTheLock) {
    ConnectSpec spec;
    spec.upkeepMark = "test step";
    spec.upkeep = [](Session& s, const auto&, Outcome* why) {
        const int32_t code = s.ExecuteImmediate(
            std::string(testing::kForgetUpkeepMark) +
            "CREATE OR REPLACE FUNCTION round(x double precision, n integer) RETURNS double precision LANGUAGE sql "
            "IMMUTABLE AS $$ SELECT round(x::numeric, n)::double precision $$; "
            "UPDATE sql_upkeep SET version = 'older/' || CAST(CAST(to_regprocedure('round(double precision, "
            "integer)') AS oid) AS TEXT) WHERE name = 'functions'");
        *why = s.last();
        return code == kSqlOk;
    };
    std::shared_ptr<Session> first = OpenAnother(spec);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Rounded(*first), "1234567.9") << "the other program's body";
    spec.upkeep = {};
    std::shared_ptr<Session> next = OpenAnother(spec);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(Rounded(*next), "1234567.89");
    EXPECT_EQ(StoredVersion(*next), CurrentVersion(*next));
}

// Connects that find the same old version at once renew it one after another.
TEST_P(KeptFunctionsTest, ConnectsAtOnceAllGetTheCurrentFunctions) {
    GiveOlderRound();
    ASSERT_EQ(session->ExecuteImmediate("UPDATE sql_upkeep SET version = 'older'"), 0);
    std::vector<std::thread> starts;
    std::vector<std::string> results(6);
    for (size_t i = 0; i < results.size(); ++i) {
        starts.emplace_back([&, i] {
            std::shared_ptr<Session> s = OpenAnother();
            results[i] = s ? Rounded(*s) : "no session";
        });
    }
    for (std::thread& t : starts) {
        t.join();
    }
    for (const std::string& r : results) {
        EXPECT_EQ(r, "1234567.89");
    }
}

// A backup taken by an older program, restored as the program restores (pg_restore --clean into
// the live database), puts the older body back and leaves sql_upkeep, which the backup does not
// hold; the connect after the restore renews the functions.
TEST_P(KeptFunctionsTest, ADatabaseRestoredFromAnOlderBackupIsRenewedAtConnect) {
    if (std::system("pg_dump --version >/dev/null 2>&1 && pg_restore --version >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "pg_dump and pg_restore are not installed";
    }
    GiveOlderRound();
    const std::string dump =
        (std::filesystem::temp_directory_path() / ("brovan-dump-" + pgSchema)).string();
    const std::string conninfo = std::getenv("BROVAN_TEST_PG");
    ASSERT_EQ(std::system(("pg_dump -Fc --schema=" + pgSchema + " --exclude-table=" + pgSchema + ".sql_upkeep -f '" +
                           dump + "' '" + conninfo + "'")
                              .c_str()),
              0);
    ASSERT_EQ(session->PrepareDatabase(), 0) << session->last().message;
    ASSERT_EQ(Rounded(*session), "1234567.89");
    // The program's schema is public, which a backup does not create: the schema's own entry is left
    // out of the list restored.
    ASSERT_EQ(std::system(("pg_restore -l '" + dump + "' | grep -v ' SCHEMA - ' > '" + dump + ".list' && " +
                           "pg_restore --clean --if-exists --single-transaction -L '" + dump + ".list' -d '" +
                           conninfo + "' '" + dump + "'")
                              .c_str()),
              0);
    std::filesystem::remove(dump);
    std::filesystem::remove(dump + ".list");
    EXPECT_EQ(Rounded(*session), "1234567.9") << "the restore put the older body back";

    std::shared_ptr<Session> restored = OpenAnother();
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(Rounded(*restored), "1234567.89");
    EXPECT_EQ(StoredVersion(*restored), CurrentVersion(*restored));
}

INSTANTIATE_TEST_SUITE_P(Engines, KeptFunctionsTest, testing::Engines(), testing::EngineName);

}  // namespace
}  // namespace sql
