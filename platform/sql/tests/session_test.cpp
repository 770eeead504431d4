/*
 * Runs the session layer against each engine that testing::Engines() gives, and checks connecting,
 * placeholder rewriting and message numbers apart from that fixture. SessionTest makes the artikl
 * table before a test; Insert fills it and returns the session's code, so a test can expect a
 * refusal, and Count reads the result back. Errors are negative sqlcodes and 100 means no row,
 * with the details in last(). Targets bound with Out are filled anew by each Fetch, so a row has
 * to be used before the next one. The connect tests bring their own silent port or temporary
 * folder.
 */
#include "platform/sql/session.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sql/rounding.h"
#include "platform/sql/testing/engine_test.h"
#include "platform/sql/text.h"

namespace sql {
namespace {

using testing::EngineTest;

// Fixture whose table covers the kinds under test: text, date, time, double and int32, with an
// identity id and a unique sifra. sifra is NOT NULL, while naziv and the columns after it may stay
// NULL, which tests that insert just a code rely on.
class SessionTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // When the base SetUp leaves no session the table is not made, and nothing here may touch
        // the null pointer.
        if (!session) {
            return;
        }
        Engine e = GetParam();
        std::string ddl = "CREATE TABLE artikl (id " + IdentityColumnType(e) + ", sifra " +
                          ColumnType(e, Kind::Text, 11) + " NOT NULL, naziv " + ColumnType(e, Kind::Text, 41) +
                          ", datum " + ColumnType(e, Kind::Date, 16) + ", vrijeme " + ColumnType(e, Kind::Time, 12) +
                          ", cijena " + ColumnType(e, Kind::Double, 8) + ", kolicina " +
                          ColumnType(e, Kind::Int32, 4) + ", UNIQUE (sifra))";
        ASSERT_EQ(session->ExecuteImmediate(ddl), 0) << session->last().message;
    }

    // Stores one row with a fixed date and time, price 2.5 and quantity 3, which later checks name
    // literally. The texts are copied into arrays of the columns' widths, so a code beyond 10
    // bytes is cut before it is bound. The result code is returned unchecked, since several tests
    // want a refusal; id, when given, is written after a failure too.
    int32_t Insert(const char* sifra, const char* naziv, int32_t* id = nullptr) {
        char s[11], n[41], d[16] = "05.03.2024", t[12] = "10:11:12";
        std::snprintf(s, sizeof s, "%s", sifra);
        std::snprintf(n, sizeof n, "%s", naziv);
        double cijena = 2.5;
        int32_t kolicina = 3;
        int32_t newId = 0;
        HostVar in[] = {In(s), In(n), InDate(d), InTime(t), In(cijena), In(kolicina)};
        HostVar out[] = {Out(newId)};
        int32_t code = session->Execute(
            "INSERT INTO artikl (sifra, naziv, datum, vrijeme, cijena, kolicina) "
            "VALUES (@p1, @p2, @p3, @p4, @p5, @p6) RETURNING id",
            in, out);
        if (id != nullptr) {
            *id = newId;
        }
        return code;
    }

    // Counts the rows that meet a condition, which has to use @p1 because key is bound every time.
    // A caller that wants the whole table passes sifra <> @p1 with a code no row has. n starts at
    // -1 so that a target left unwritten is not read as a count of zero, and the check is an
    // EXPECT because gtest's ASSERT needs a function returning void.
    int32_t Count(const char* where, const char* key) {
        char k[41];
        std::snprintf(k, sizeof k, "%s", key);
        int32_t n = -1;
        HostVar in[] = {In(k)};
        HostVar out[] = {Out(n)};
        EXPECT_EQ(session->Execute(std::string("SELECT COUNT(*) FROM artikl WHERE ") + where, in, out), 0)
            << session->last().message;
        return n;
    }
};

TEST_P(SessionTest, OutcomeCodesOfRealStatements) {
    int32_t id1 = 0, id2 = 0;
    ASSERT_EQ(Insert("A1", "Kruh", &id1), 0) << session->last().message;
    ASSERT_EQ(Insert("A2", "Mlijeko", &id2), 0);
    EXPECT_GT(id1, 0);
    EXPECT_GT(id2, id1) << "ids grow with insertion";

    char key[11] = "ZZ";
    char name[41] = "x";
    HostVar in[] = {In(key)};
    HostVar out[] = {Out(name)};
    EXPECT_EQ(session->Execute("SELECT naziv FROM artikl WHERE sifra = @p1", in, out), 100) << "no row";
    EXPECT_STREQ(name, "x") << "a missing row leaves the target alone";
    EXPECT_EQ(session->Execute("UPDATE artikl SET naziv = 'y' WHERE sifra = @p1", in), 100) << "no row affected";
    EXPECT_EQ(session->Execute("DELETE FROM artikl WHERE sifra = @p1", in), 100);
    EXPECT_EQ(session->Execute("INSERT INTO artikl (sifra) SELECT sifra FROM artikl WHERE sifra = @p1", in), 100);

    // a1 differs from the stored A1 by case alone, so the unique key has to compare under the
    // column's collation to refuse it.
    int32_t dupCode = Insert("a1", "Duplikat");
    EXPECT_LT(dupCode, 0) << "unique key, compared case-insensitively";
    EXPECT_NE(dupCode, -1);
    EXPECT_EQ(dupCode, -session->last().messageNumber);
    EXPECT_EQ(session->last().messageNumber, GetParam() == Engine::Postgres ? SqlStateNumber("23505") : 2067)
        << "SQLite's extended code, PostgreSQL's SQLSTATE as a number";
    EXPECT_TRUE(IsUniqueViolation(dupCode));
    EXPECT_FALSE(session->last().message.empty());

    EXPECT_LT(session->Execute("INSERT INTO artikl (naziv) VALUES ('bez sifre')"), 0) << "NOT NULL";
    EXPECT_FALSE(IsUniqueViolation(session->last().sqlcode));
    EXPECT_LT(session->Execute("SELECT nothing FROM nowhere"), 0);
    // SQLite reports a missing table under its general error number 1, which a plain change of
    // sign would turn into -1; SqlcodeOf moves it out of the way, as OutcomeTest shows.
    EXPECT_NE(session->last().sqlcode, -1);

    int32_t n = 0;
    HostVar cnt[] = {Out(n)};
    // Two rows remain: the duplicate, the row without sifra and the INSERT from an empty SELECT
    // added none.
    EXPECT_EQ(session->Execute("SELECT COUNT(*) FROM artikl", {}, cnt), 0);
    EXPECT_EQ(n, 2);
}

TEST_P(SessionTest, HostVariablesMustMatchThePlaceholders) {
    char a[11] = "A";
    HostVar one[] = {In(a)};
    EXPECT_EQ(session->Execute("SELECT sifra FROM artikl WHERE sifra = @p1 OR sifra = @p2", one), -kMsgParamMismatch);
    EXPECT_EQ(session->Execute("SELECT sifra FROM artikl WHERE sifra = '@p1'", one), -kMsgParamMismatch)
        << "a placeholder inside a literal is no placeholder";
}

// Host variables bind by number in any order and as often as used; a @pN inside a literal, a quoted
// name or a comment is text and binds nothing.
TEST_P(SessionTest, HostVariablesBindByNumberInAnyOrderAndRepeated) {
    ASSERT_EQ(Insert("A1", "Kruh"), 0) << session->last().message;
    ASSERT_EQ(Insert("B2", "Mlijeko"), 0) << session->last().message;
    char code[11] = "A1";
    int32_t quantity = 3;
    HostVar in[] = {In(code), In(quantity)};
    // Both stored rows have quantity 3, so the code decides which name comes back. The first text
    // uses @p2 before @p1 and would compare the quantity with A1 if binding went by appearance.
    // The third spreads @p3 to @p7 over a quoted alias, a literal with a doubled quote and both
    // comment forms; counting one of them would ask for variables that in doesn't hold.
    const char* statements[] = {
        "SELECT naziv FROM artikl WHERE kolicina = @p2 AND sifra = @p1",
        "SELECT naziv FROM artikl WHERE sifra = @p1 AND kolicina = @p2 AND @p1 = sifra AND @p2 = kolicina",
        "SELECT naziv AS \"@p3\" FROM artikl WHERE naziv <> '@p4 ''@p5' AND sifra = @p1 /* @p6 */ AND "
        "kolicina = @p2 -- @p7\n",
    };
    for (const char* statement : statements) {
        char name[41] = "";
        HostVar out[] = {Out(name)};
        EXPECT_EQ(session->Execute(statement, in, out), 0) << statement << ": " << session->last().message;
        EXPECT_STREQ(name, "Kruh") << statement;
    }

    // A host variable the statement does not use, or a placeholder without one, is refused.
    HostVar one[] = {In(code)};
    EXPECT_EQ(session->Execute("SELECT naziv FROM artikl WHERE sifra = @p1 AND kolicina = @p2", one),
              -kMsgParamMismatch);
    int32_t extra = 0;
    HostVar three[] = {In(code), In(quantity), In(extra)};
    // Three variables are given and the highest number is 3, so a comparison of those two figures
    // finds nothing amiss; the unused @p2 in between has to be noticed by itself.
    EXPECT_LT(session->Execute("SELECT naziv FROM artikl WHERE sifra = @p1 AND kolicina = @p3", three), 0);
    if (GetParam() == Engine::Sqlite) {
        EXPECT_EQ(session->last().sqlcode, -kMsgParamMismatch);
        EXPECT_EQ(session->last().message, "The statement does not use @p2");
        // SQLite reads these as names of their own: no @p1 is there to bind. Beside a @p1 another
        // form stays unbound (NULL): only the @pN form names a host variable.
        const struct {
            const char* where;
            int32_t code;
        } others[] = {{"sifra = @P1", -kMsgParamMismatch},
                      {"sifra = @p01", -kMsgParamMismatch},
                      {"sifra = @p1x", -kMsgParamMismatch},
                      {"sifra = @p1 OR sifra = :p1x", 0}};
        // In the last case :p1x is NULL, so its comparison is NULL too and the row is found
        // through @p1 alone, giving 0.
        for (const auto& other : others) {
            EXPECT_EQ(session->Execute(std::string("SELECT naziv FROM artikl WHERE ") + other.where, one), other.code)
                << other.where;
        }
    }
}

// A statement of 2,000 host variables: 1,000 articles stored by one INSERT, each value where it belongs.
TEST_P(SessionTest, ThousandsOfHostVariablesBindEachToItsPlace) {
    constexpr int kRows = 1000;
    struct Row {
        char code[11];
        int32_t quantity;
    };
    std::vector<Row> rows(kRows);
    std::vector<HostVar> in;
    std::string statement = "INSERT INTO artikl (sifra, kolicina) VALUES ";
    for (int i = 0; i < kRows; ++i) {
        std::snprintf(rows[i].code, sizeof rows[i].code, "K%d", i);
        rows[i].quantity = i;
        in.push_back(In(rows[i].code));
        in.push_back(In(rows[i].quantity));
        // Row i takes the numbers 2i+1 and 2i+2: row 0 writes (@p1, @p2), row 1 (@p3, @p4) and row
        // 999 (@p1999, @p2000).
        statement += (i > 0 ? ", (@p" : "(@p") + std::to_string(2 * i + 1) + ", @p" + std::to_string(2 * i + 2) + ")";
    }
    ASSERT_EQ(session->Execute(statement, in), 0) << session->last().message;
    int32_t matching = 0;
    HostVar out[] = {Out(matching)};
    // Code and quantity come from the same i, so a row counts when K followed by its quantity
    // gives back its code. A value bound one place off would break that pairing and lower the
    // count.
    ASSERT_EQ(session->Execute("SELECT COUNT(*) FROM artikl WHERE 'K' || CAST(kolicina AS TEXT) = sifra", {}, out), 0)
        << session->last().message;
    EXPECT_EQ(matching, kRows);
}

// One INSERT of many rows run over and over with other values (a writer's chunks of rows): each run
// stores its own values, also after a run that failed, after the table changed and beside a refused
// count of host variables.
TEST_P(SessionTest, AnInsertRunAgainStoresEachRunsOwnValues) {
    constexpr int kRows = 130;
    std::string insert = "INSERT INTO artikl (sifra, kolicina) VALUES ";
    for (int i = 0; i < kRows; ++i) {
        insert += (i > 0 ? ", (@p" : "(@p") + std::to_string(2 * i + 1) + ", @p" + std::to_string(2 * i + 2) + ")";
    }
    struct Row {
        char code[11];
        int32_t quantity;
    };
    std::vector<Row> rows(kRows);
    // Refills the same buffers with the 130 values from first on and binds them anew. The
    // statement text stays identical from run to run, so whatever a session keeps for a repeated
    // text must not include the values.
    const auto run = [&](int first) {
        std::vector<HostVar> in;
        for (int i = 0; i < kRows; ++i) {
            rows[i].quantity = first + i;
            std::snprintf(rows[i].code, sizeof rows[i].code, "R%d", first + i);
            in.push_back(In(rows[i].code));
            in.push_back(In(rows[i].quantity));
        }
        return session->Execute(insert, in);
    };
    EXPECT_EQ(run(0), 0) << session->last().message;
    EXPECT_EQ(run(kRows), 0) << session->last().message;
    // Starts at 65: the codes R65 to R129 are there from the first run and R130 to R194 from the
    // second, so this run has to fail.
    EXPECT_LT(run(kRows / 2), 0) << "the codes are unique";
    EXPECT_EQ(run(2 * kRows), 0) << session->last().message;
    char lone[11] = "X";
    HostVar one[] = {In(lone)};
    // One variable stands against 260 placeholders; the run further down shows that the refusal
    // has left the statement usable.
    EXPECT_EQ(session->Execute(insert, one), -kMsgParamMismatch);
    ASSERT_EQ(session->ExecuteImmediate("ALTER TABLE artikl ADD COLUMN napomena " + ColumnType(GetParam(), Kind::Text, 11)),
              0)
        << session->last().message;
    EXPECT_EQ(run(3 * kRows), 0) << session->last().message;
    int32_t matching = 0;
    HostVar out[] = {Out(matching)};
    ASSERT_EQ(session->Execute("SELECT COUNT(*) FROM artikl WHERE 'R' || CAST(kolicina AS TEXT) = sifra", {}, out),
              0)
        << session->last().message;
    // Four of the five runs succeed, which makes 4 * 130 = 520 rows. The first count finds each
    // code beside its own quantity, the second shows that there is no further row.
    EXPECT_EQ(matching, 4 * kRows);
    EXPECT_EQ(Count("sifra <> @p1", "X"), 4 * kRows);
}

TEST_P(SessionTest, TextDatesAndTimesRoundTripWithCroatianLetters) {
    ASSERT_EQ(Insert("ČĆĐ01", "Šljive, žuti đumbir   "), 0) << session->last().message;

    struct Row {
        char naziv[41];
        char datum[16];
        char vrijeme[12];
        char iso[20];
        double cijena;
        int32_t kolicina;
    } row{};
    // datum is read twice: through Date it comes back in day.month.year form, through a plain Out
    // as the stored text.
    HostVar out[] = {Out(row.naziv), Date(row.datum), Time(row.vrijeme), Out(row.iso), Out(row.cijena),
                     Out(row.kolicina)};
    char key[11] = "čćđ01";
    HostVar in[] = {In(key)};
    ASSERT_EQ(session->Execute("SELECT naziv, datum, vrijeme, datum, cijena, kolicina FROM artikl WHERE sifra = @p1",
                               in, out),
              0)
        << session->last().message;
    EXPECT_STREQ(row.naziv, "Šljive, žuti đumbir") << "stored right-trimmed";
    EXPECT_STREQ(row.datum, "05.03.2024");
    EXPECT_STREQ(row.vrijeme, "10:11:12");
    EXPECT_STREQ(row.iso, "2024-03-05") << "dates are stored as ISO text";
    EXPECT_EQ(row.cijena, 2.5);
    EXPECT_EQ(row.kolicina, 3);

    char bad[16] = "30.02.2024";
    HostVar badIn[] = {InDate(bad)};
    EXPECT_EQ(session->Execute("UPDATE artikl SET datum = @p1", badIn), -kMsgBadDateTime);
    char empty[16] = "";
    HostVar emptyIn[] = {InDate(empty)};
    // Without a WHERE this reaches the whole table, which holds the one row inserted above, hence
    // the single NULL below.
    ASSERT_EQ(session->Execute("UPDATE artikl SET datum = @p1", emptyIn), 0);
    int32_t nulls = 0;
    HostVar nullOut[] = {Out(nulls)};
    ASSERT_EQ(session->Execute("SELECT COUNT(*) FROM artikl WHERE datum IS NULL", {}, nullOut), 0);
    EXPECT_EQ(nulls, 1) << "an empty date is stored as NULL";
}

// A copy stores what the same INSERT would: texts right-trimmed with the characters COPY's format
// escapes, an empty date as NULL, a number to its last bit; a row the table or the binding refuses
// stores none of the copy's rows, in or out of a transaction, and the session goes on.
TEST_P(SessionTest, ACopyStoresWhatAnInsertWouldOrNothing) {
    if (!session->copies()) {
        GTEST_SKIP() << "this engine stores rows by INSERT only";
    }
    struct Row {
        char sifra[11];
        char naziv[41];
        char datum[16];
        char vrijeme[12];
        double cijena;
        int32_t kolicina;
    };
    // The values are picked for what a text format could lose. 0.1 + 0.2 is not the double nearest
    // 0.3 and needs 17 significant digits to come back unchanged; C2 holds a line end, a carriage
    // return, a backslash and the characters \N, COPY's mark for NULL.
    std::vector<Row> rows = {{"C1", "tab\there", "05.03.2024", "10:11:12", 0.1 + 0.2, 7},
                             {"C2", "line\nend\r\\N back\\slash   ", "", "", -1e-7, -3},
                             {"Č3", "Šljive, žuti đumbir", "29.02.2024", "23:59:59", 1234567.125, 0}};
    // Flattens the rows into one list, six variables a row in the order of the column names; the 6
    // passed on tells CopyRows where a row ends.
    const auto copy = [&](const std::vector<Row>& of) {
        std::vector<HostVar> in;
        for (const Row& r : of) {
            for (HostVar v : {In(r.sifra), In(r.naziv), InDate(r.datum), InTime(r.vrijeme), In(r.cijena),
                              In(r.kolicina)}) {
                in.push_back(v);
            }
        }
        return session->CopyRows("artikl", "sifra, naziv, datum, vrijeme, cijena, kolicina", 6, in);
    };
    ASSERT_EQ(copy(rows), 0) << session->last().message;

    for (const Row& want : rows) {
        SCOPED_TRACE(want.sifra);
        Row got{};
        int32_t nullDate = -1;
        HostVar in[] = {In(want.sifra)};
        HostVar out[] = {Out(got.naziv), Date(got.datum), Time(got.vrijeme), Out(got.cijena), Out(got.kolicina),
                         Out(nullDate)};
        // The CASE tells a NULL date from an empty text, since both would reach got.datum as an
        // empty string.
        ASSERT_EQ(session->Execute("SELECT naziv, datum, vrijeme, cijena, kolicina, CASE WHEN datum IS NULL THEN 1 "
                                   "ELSE 0 END FROM artikl WHERE sifra = @p1",
                                   in, out),
                  0)
            << session->last().message;
        std::string trimmed = want.naziv;
        // For a text without a non-blank character find_last_not_of gives npos, and npos + 1 wraps
        // to 0, so the whole text goes. Blanks alone are cut; a trailing tab or line end would
        // stay.
        trimmed.erase(trimmed.find_last_not_of(' ') + 1);
        EXPECT_EQ(got.naziv, trimmed);
        EXPECT_STREQ(got.datum, want.datum);
        EXPECT_STREQ(got.vrijeme, want.vrijeme);
        EXPECT_EQ(got.cijena, want.cijena);
        EXPECT_EQ(got.kolicina, want.kolicina);
        EXPECT_EQ(nullDate, want.datum[0] == '\0' ? 1 : 0);
    }

    // D1 comes first and is new, C2 is taken. The count of 3 below shows that D1 went with the
    // refused row.
    std::vector<Row> duplicate = {{"D1", "new", "", "", 1, 1}, {"C2", "again", "", "", 1, 1}};
    std::vector<Row> badDate = {{"D2", "new", "30.02.2024", "", 1, 1}};
    EXPECT_LT(copy(duplicate), 0) << "the codes are unique";
    EXPECT_EQ(copy(badDate), -kMsgBadDateTime);
    EXPECT_EQ(Count("sifra <> @p1", ""), 3) << "a refused copy stores none of its rows";

    // A bad date fails before the server sees the copy: the transaction goes on, as after an INSERT
    // that fails at its binding.
    ASSERT_EQ(session->Begin(), 0);
    EXPECT_EQ(copy(badDate), -kMsgBadDateTime);
    EXPECT_EQ(Insert("B1", "kept"), 0) << session->last().message;
    EXPECT_EQ(session->Commit(), 0) << session->last().message;
    EXPECT_EQ(Count("sifra <> @p1", ""), 4);

    // In a tolerant stretch a refused copy undoes only itself; a rollback undoes a copy that was stored.
    ASSERT_EQ(session->Begin(), 0);
    session->SetStatementsTolerant(true);
    EXPECT_LT(copy(duplicate), 0);
    // This copy runs after a refusal in the same transaction, which PostgreSQL would reject had
    // the refusal not been undone on its own.
    ASSERT_EQ(copy({{"T1", "kept", "", "", 1, 1}}), 0) << session->last().message;
    session->SetStatementsTolerant(false);
    EXPECT_EQ(Count("sifra = @p1", "T1"), 1);
    ASSERT_EQ(session->Rollback(), 0);
    EXPECT_EQ(Count("sifra <> @p1", ""), 4);
    EXPECT_EQ(Insert("E1", "after"), 0) << session->last().message;
}

TEST_P(SessionTest, TextComparesCaseInsensitivelyAndBlindToTrailingBlanks) {
    ASSERT_EQ(Insert("Šifra", "Čaj"), 0);
    ASSERT_EQ(Insert("ljubav", "lj"), 0);
    ASSERT_EQ(Insert("lopta", "lo"), 0);
    ASSERT_EQ(Insert("cvijet", "c"), 0);
    ASSERT_EQ(Insert("ćup", "ć"), 0);
    ASSERT_EQ(Insert("čaša", "č"), 0);

    struct Case {
        const char* where;
        const char* key;
        int32_t expected;
    };
    // š and s are different letters, so sifra finds nothing, while the case and trailing blanks of
    // Šifra don't matter. Č% matches čaša but not ćup, as č and ć differ too, and %J matches the
    // two names Čaj and lj.
    const Case cases[] = {
        {"sifra = @p1", "šIFRA", 1},
        {"sifra = @p1", "ŠIFRA   ", 1},
        {"sifra = @p1", "sifra", 0},
        {"naziv = @p1", "ČAJ", 1},
        {"sifra = 'ŠIFRA   '", "", 1},
        {"sifra IN (@p1, 'x')", "šifra", 1},
        {"LIKE_CI(sifra, @p1)", "Č%", 1},
        {"LIKE_CI(naziv, @p1)", "%J", 2},
    };
    for (const Case& c : cases) {
        // The case with the text written into the statement can't go through Count, which binds
        // one variable and would be refused for a statement without @p1.
        if (std::string(c.where).find("@p1") == std::string::npos) {
            int32_t n = -1;
            HostVar out[] = {Out(n)};
            ASSERT_EQ(session->Execute(std::string("SELECT COUNT(*) FROM artikl WHERE ") + c.where, {}, out), 0)
                << session->last().message;
            EXPECT_EQ(n, c.expected) << c.where;
        } else {
            EXPECT_EQ(Count(c.where, c.key), c.expected) << c.where << " with " << c.key;
        }
    }

    ASSERT_EQ(session->Open("ord", "SELECT sifra FROM artikl ORDER BY sifra"), 0);
    std::string order;
    char s[11];
    HostVar out[] = {Out(s)};
    while (session->Fetch("ord", out) == 0) {
        order += std::string(s) + " ";
    }
    // lj is one letter that follows l, so lopta comes before ljubav; by single characters the j
    // would put ljubav first.
    EXPECT_EQ(order, "cvijet čaša ćup lopta ljubav Šifra ") << "Croatian alphabet order";
    EXPECT_EQ(session->Close("ord"), 0);
}

// One order and one equality of texts everywhere: ORDER BY, GROUP BY, DISTINCT and = of the
// engine, and the program's comparison and grouping keys.
TEST_P(SessionTest, TextsOrderAndGroupAsTheProgramComparesThem) {
    // A text's index is its id in the table. The list mixes case variants, the two-character
    // letters lj, nj and dž beside the single character ǉ, accents, ß, and blanks before, inside
    // and after a text.
    const std::vector<std::string> texts = {
        "e",   "é",  "É",  "E",  "f",   "ß",  "ss", "SS", "st",  "s",   "š",  "abc", "abc  ", " abc", "lJ", "Lj",
        "LJ",  "lj", "l j", "l", "lz",  "nJ", "Nj", "nj", "dž",  "DŽ",  "dŽ", "Dž",  "dz",   "đ",    "c",  "č",
        "Č",   "ć",  "Ć",  "d",  "1",   "10", "9",  "",   "   ", "0 a", "a",  "ä",   "čaj",  "ČAJ  ", "ǉ",
    };
    ASSERT_EQ(session->ExecuteImmediate("CREATE TABLE tekst (id " + ColumnType(GetParam(), Kind::Int32, 4) +
                                        ", t " + ColumnType(GetParam(), Kind::Text, 11) + ")"),
              0)
        << session->last().message;
    for (int32_t id = 0; id < static_cast<int32_t>(texts.size()); ++id) {
        char t[11];
        std::snprintf(t, sizeof t, "%s", texts[static_cast<size_t>(id)].c_str());
        HostVar in[] = {In(id), In(t)};
        ASSERT_EQ(session->Execute("INSERT INTO tekst (id, t) VALUES (@p1, @p2)", in, {}), 0) << session->last().message;
    }

    // The program's answer: ids in order (ties by id), and each group as its size and least id.
    std::vector<int32_t> order(texts.size());
    std::iota(order.begin(), order.end(), 0);
    // order starts as 0, 1, 2 and so on, and a stable sort keeps equal texts in that order, which
    // is what ORDER BY t, id asks of the engine.
    std::stable_sort(order.begin(), order.end(),
                     [&](int32_t a, int32_t b) { return CollateCompare(texts[size_t(a)], texts[size_t(b)]) < 0; });
    std::vector<std::pair<int32_t, int32_t>> groups;
    std::map<std::string, std::pair<int32_t, int32_t>> byKey;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i == 0 || CollateCompare(texts[size_t(order[i - 1])], texts[size_t(order[i])]) != 0) {
            groups.emplace_back(0, order[i]);
        }
        ++groups.back().first;
        groups.back().second = std::min(groups.back().second, order[i]);
        // try_emplace adds a group of size 0 when the key is new and otherwise leaves the one
        // there, so the two updates below serve both cases.
        auto& [count, least] = byKey.try_emplace(CollationKey(texts[size_t(order[i])]), 0, order[i]).first->second;
        ++count;
        least = std::min(least, order[i]);
    }
    std::vector<std::pair<int32_t, int32_t>> keyGroups;
    for (const auto& [key, group] : byKey) {
        keyGroups.push_back(group);
    }
    // The map walks its keys in byte order. Equality with groups therefore asks two things of
    // CollationKey: the same key for texts that compare equal and for no others, and a plain
    // string comparison of keys that gives the order of CollateCompare.
    EXPECT_EQ(keyGroups, groups) << "grouping keys, in key order";

    auto read = [&](const char* query) {
        std::vector<std::pair<int32_t, int32_t>> rows;
        int32_t a = 0, b = 0;
        HostVar out[] = {Out(a), Out(b)};
        EXPECT_EQ(session->Open("q", query), 0) << session->last().message;
        while (session->Fetch("q", out) == 0) {
            rows.emplace_back(a, b);
        }
        EXPECT_EQ(session->Close("q"), 0);
        return rows;
    };
    std::vector<std::pair<int32_t, int32_t>> ordered;
    for (int32_t id : order) {
        ordered.emplace_back(id, 0);
    }
    EXPECT_EQ(read("SELECT id, 0 FROM tekst ORDER BY t, id"), ordered);
    EXPECT_EQ(read("SELECT COUNT(*), MIN(id) FROM tekst GROUP BY t ORDER BY t"), groups);
    int32_t pairs = 0;
    for (const auto& [count, least] : groups) {
        // In a self-join on equality each text of a group meets every member of it: a group of 3
        // gives 9 pairs. The join tests the = operator apart from sorting and grouping.
        pairs += count * count;
    }
    EXPECT_EQ(read("SELECT COUNT(*), 0 FROM (SELECT DISTINCT t FROM tekst) d"),
              (std::vector<std::pair<int32_t, int32_t>>{{static_cast<int32_t>(groups.size()), 0}}));
    EXPECT_EQ(read("SELECT COUNT(*), 0 FROM tekst a JOIN tekst b ON a.t = b.t"),
              (std::vector<std::pair<int32_t, int32_t>>{{pairs, 0}}));
}

TEST_P(SessionTest, CursorsOpenFetchAndClose) {
    char name[41];
    HostVar out[] = {Out(name)};
    EXPECT_EQ(session->Open("c1", "SELECT naziv FROM artikl"), 0) << "OPEN of a query without rows";
    EXPECT_EQ(session->Fetch("c1", out), 100);
    // Reaching the end does not close the cursor: after the 100 above, c1 still counts as open
    // until its Close.
    EXPECT_EQ(session->Open("c1", "SELECT naziv FROM artikl"), -kMsgCursorState) << "already open";
    EXPECT_EQ(session->Close("c1"), 0);
    EXPECT_EQ(session->Fetch("c1", out), -kMsgCursorState);
    EXPECT_EQ(session->Close("c1"), 0) << "a second close is harmless";
    EXPECT_LT(session->Open("c2", "SELECT naziv FROM missing_table"), 0);
    EXPECT_EQ(session->Fetch("c2", out), -kMsgCursorState) << "a failed OPEN leaves no cursor";
}

// A cursor's rows come as the engine gives them: other statements and cursors run in between,
// closing early drops the rest, and the connection is out of any transaction throughout.
TEST_P(SessionTest, ACursorReadsOnWhileOtherStatementsRun) {
    for (const char* code : {"a", "b", "c"}) {
        ASSERT_EQ(Insert(code, code), 0) << session->last().message;
    }
    char code[11];
    // Both cursors write into code, so a value is added to read before the other cursor fetches.
    HostVar out[] = {Out(code)};
    std::string read;
    ASSERT_EQ(session->Open("c1", "SELECT sifra FROM artikl ORDER BY sifra"), 0) << session->last().message;
    ASSERT_EQ(session->Fetch("c1", out), 0);
    read += code;
    EXPECT_FALSE(session->EngineInTransaction());
    EXPECT_EQ(Count("sifra <> @p1", "x"), 3);
    ASSERT_EQ(session->Open("c2", "SELECT sifra FROM artikl ORDER BY sifra DESC"), 0)
        << session->last().message;
    ASSERT_EQ(session->Fetch("c2", out), 0);
    read += std::string("/") + code + "/";
    EXPECT_EQ(session->Close("c2"), 0);
    while (session->Fetch("c1", out) == 0) {
        read += code;
    }
    EXPECT_EQ(session->last().sqlcode, kSqlNoRow) << session->last().message;
    // c1 gives a, c2 starts from the other end with c, then c1 goes on with b and c where it
    // stopped.
    EXPECT_EQ(read, "a/c/bc");
    EXPECT_EQ(session->Close("c1"), 0);

    ASSERT_EQ(session->Open("c1", "SELECT sifra FROM artikl ORDER BY sifra"), 0);
    ASSERT_EQ(session->Fetch("c1", out), 0);
    EXPECT_EQ(session->Close("c1"), 0) << "closed before its last row";
    EXPECT_EQ(Count("sifra <> @p1", "x"), 3);
}

// A query that fails after some rows gives rows before the failure (PostgreSQL's batches hold
// these three rows whole: the failure comes at the OPEN), then the failure; the session goes on.
TEST_P(SessionTest, AQueryFailingAfterSomeRowsGivesThemFirst) {
    for (const char* code : {"a", "b", "c"}) {
        ASSERT_EQ(Insert(code, code), 0) << session->last().message;
    }
    char code[11];
    double value = 0;
    HostVar out[] = {Out(code), Out(value)};
    // -9223372036854775807 - 1 is the smallest 64-bit integer. Its absolute value, 2^63, is one
    // more than the largest, so ABS fails on the row of c and gives 1 for the others. The sum is
    // written out because 9223372036854775808 doesn't fit 64 bits before its sign is applied.
    int32_t code0 = session->Open(
        "c1", "SELECT sifra, ABS(CASE WHEN sifra = 'c' THEN -9223372036854775807 - 1 ELSE 1 END) FROM artikl");
    std::string read;
    // A failed OPEN leaves code0 below zero and skips the fetches, so both ways of failing end in
    // the same checks.
    while (code0 == 0 && (code0 = session->Fetch("c1", out)) == 0) {
        read += code;
    }
    EXPECT_LT(code0, 0);
    EXPECT_EQ(read, GetParam() == Engine::Sqlite ? "ab" : "");
    EXPECT_EQ(session->Close("c1"), 0);
    EXPECT_EQ(Count("sifra <> @p1", "x"), 3);
}

// A long query's rows come whole and in order, however they are received; another statement in
// between or a close drops nothing else, and a failure comes after rows in order, none missing.
TEST_P(SessionTest, ALongQueryGivesEveryRowInOrder) {
    const std::string numbers =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) ";
    int32_t i = 0;
    double value = 0;
    HostVar out[] = {Out(i), Out(value)};
    // Reads to the end or the failure while checking that i goes up by one; a gap ends the reading
    // with -1, which the comparison with kSqlNoRow catches. last belongs to the caller, so a
    // reading begun elsewhere can be taken up in the middle.
    const auto readAll = [&](const char* cursor, int32_t* last) {
        int32_t code = 0;
        while ((code = session->Fetch(cursor, out)) == 0) {
            if (i != *last + 1) {
                return -1;
            }
            *last = i;
        }
        return code;
    };

    ASSERT_EQ(session->Open("c1", numbers + "SELECT i, i * 0.5 FROM n ORDER BY i"), 0)
        << session->last().message;
    int32_t last = 0;
    for (int k = 0; k < 2500; ++k) {
        ASSERT_EQ(session->Fetch("c1", out), 0) << k;
        ASSERT_EQ(i, ++last);
    }
    ASSERT_EQ(Insert("a", "a"), 0) << "a statement while the rest is to come: " << session->last().message;
    EXPECT_EQ(readAll("c1", &last), kSqlNoRow);
    EXPECT_EQ(last, 5000);
    EXPECT_EQ(value, 2500.0);
    EXPECT_EQ(session->Close("c1"), 0);

    ASSERT_EQ(session->Open("c1", numbers + "SELECT i, 1 FROM n"), 0);
    for (int k = 0; k < 1500; ++k) {
        ASSERT_EQ(session->Fetch("c1", out), 0);
    }
    EXPECT_EQ(session->Close("c1"), 0) << "closed before its end";
    EXPECT_EQ(Count("sifra <> @p1", "x"), 1);

    ASSERT_EQ(
        session->Open("c1", numbers +
                                "SELECT i, ABS(CASE WHEN i = 4000 THEN -9223372036854775807 - 1 ELSE 1 END) "
                                "FROM n"),
        0);
    last = 0;
    EXPECT_LT(readAll("c1", &last), 0) << "rows in order, then the failure";
    // Rows fetched together with the failing one may be lost, so PostgreSQL is held to an upper
    // bound and SQLite, which makes its rows one at a time, to the exact figure.
    EXPECT_LT(last, 4000);
    if (GetParam() == Engine::Sqlite) {
        EXPECT_EQ(last, 3999) << "every row before the failure";
    }
    EXPECT_EQ(session->Close("c1"), 0);
    EXPECT_EQ(Count("sifra <> @p1", "x"), 1);
}

// A query opened outside a transaction gives the connection to whatever comes while its rows are
// read: a transaction begun meanwhile, with a cursor of its own, is none of the query's (its
// rollback takes none of the query's rows), and a failure of the query met on the way is the
// query's, after its rows before it, never the other statement's.
TEST_P(SessionTest, AQueryOpenOutsideATransactionLeavesTheConnectionToOthers) {
    const std::string numbers = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) ";
    int32_t i = 0;
    HostVar out[] = {Out(i)};
    int32_t last = 0;
    // Reads the cursor until row upTo and returns 0 there, or earlier the code that ended it. last
    // is kept between calls and moved by this cursor alone: c2 writes into i as well, so i can't
    // serve as the memory of where c1 stands.
    const auto readOn = [&](const char* cursor, int32_t upTo) {
        int32_t code = 0;
        while (last < upTo && (code = session->Fetch(cursor, out)) == 0) {
            if (i != last + 1) {
                return -1;
            }
            last = i;
        }
        return code;
    };

    ASSERT_EQ(session->Open("c1", numbers + "SELECT i FROM n ORDER BY i"), 0) << session->last().message;
    ASSERT_EQ(readOn("c1", 200), 0);
    ASSERT_EQ(session->Begin(), 0) << session->last().message;
    EXPECT_TRUE(session->EngineInTransaction());
    ASSERT_EQ(Insert("undone", "x"), 0) << session->last().message;
    ASSERT_EQ(session->Open("c2", numbers + "SELECT i FROM n ORDER BY i DESC"), 0) << session->last().message;
    ASSERT_EQ(session->Fetch("c2", out), 0) << session->last().message;
    EXPECT_EQ(i, 3000);
    ASSERT_EQ(readOn("c1", 201), 0);
    ASSERT_EQ(session->Fetch("c2", out), 0) << session->last().message;
    EXPECT_EQ(i, 2999);
    ASSERT_EQ(session->Rollback(), 0) << session->last().message;
    EXPECT_EQ(session->Close("c2"), 0);
    // The bound of 5000 lies above the 3000 rows, so the reading can't stop at it and has to end
    // by a code.
    EXPECT_EQ(readOn("c1", 5000), kSqlNoRow) << session->last().message;
    EXPECT_EQ(last, 3000) << "every row after the rollback of the transaction begun beside it";
    EXPECT_EQ(session->Close("c1"), 0);
    EXPECT_EQ(Count("sifra <> @p1", "x"), 0);

    ASSERT_EQ(session->Open("c1", numbers + "SELECT ABS(CASE WHEN i = 2500 THEN -9223372036854775807 - 1 ELSE i END) "
                                            "FROM n"),
              0)
        << session->last().message;
    last = 0;
    ASSERT_EQ(readOn("c1", 200), 0);
    // The failing row, 2500, lies ahead of the 200 rows read. Should the INSERT cause the rest to
    // be received, the failure belongs to c1 and must not come back as the INSERT's code.
    EXPECT_EQ(Insert("a", "x"), 0) << "a statement while the failing rest is to come: " << session->last().message;
    EXPECT_LT(readOn("c1", 5000), 0) << "the rows in order, then the failure";
    EXPECT_GT(last, 200);
    EXPECT_LT(last, 2500);
    if (GetParam() == Engine::Sqlite) {
        EXPECT_EQ(last, 2499) << "every row before the failure";
    }
    EXPECT_EQ(session->Close("c1"), 0);
    EXPECT_EQ(Count("sifra <> @p1", "x"), 1);
}

// A cursor opened in a transaction reads on while the transaction goes on and after its commit;
// the transaction's statements are its own (none is committed early, a rollback undoes them).
TEST_P(SessionTest, ACursorReadsOnThroughItsTransaction) {
    const std::string numbers =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) SELECT i FROM n ORDER BY i";
    int32_t i = 0;
    HostVar out[] = {Out(i)};
    // The rollback comes first and leaves the table empty, so in both rounds the second session
    // has to see 0 rows before the end of the transaction.
    for (const bool commit : {false, true}) {
        ASSERT_EQ(session->Begin(), 0);
        ASSERT_EQ(session->Open("c1", numbers), 0) << session->last().message;
        int32_t last = 0;
        while (last < 1500 && session->Fetch("c1", out) == 0 && i == last + 1) {
            last = i;
        }
        ASSERT_EQ(last, 1500);
        ASSERT_EQ(Insert(commit ? "kept" : "undone", "x"), 0) << session->last().message;
        auto other = OpenAnother();
        int32_t seen = -1;
        HostVar seenOut[] = {Out(seen)};
        ASSERT_EQ(other->Execute("SELECT COUNT(*) FROM artikl", {}, seenOut), 0) << other->last().message;
        EXPECT_EQ(seen, 0) << "nothing committed before the end of the transaction";
        other.reset();
        if (!commit) {
            ASSERT_EQ(session->Rollback(), 0);
            EXPECT_EQ(Count("sifra <> @p1", "x"), 0);
            EXPECT_EQ(session->Close("c1"), 0);
            continue;
        }
        ASSERT_EQ(session->Commit(), 0) << session->last().message;
        int32_t code = 0;
        while ((code = session->Fetch("c1", out)) == 0 && i == last + 1) {
            last = i;
        }
        // A gap in the numbers would leave the loop with code still 0 and fail here.
        EXPECT_EQ(code, kSqlNoRow) << session->last().message;
        EXPECT_EQ(last, 3000) << "every row after the commit";
        EXPECT_EQ(session->Close("c1"), 0);
        EXPECT_EQ(Count("sifra <> @p1", "x"), 1);
    }
}

// In a tolerant stretch the failure of a cursor's query, opened before the stretch, undoes only
// itself: the transaction's statements before and after it are committed.
TEST_P(SessionTest, ACursorFailingInATolerantStretchFailsOnlyItself) {
    int32_t i = 0;
    HostVar out[] = {Out(i)};
    ASSERT_EQ(session->Begin(), 0);
    ASSERT_EQ(Insert("a", "x"), 0);
    ASSERT_EQ(session->Open("c1", "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                                  "SELECT ABS(CASE WHEN i = 2000 THEN -9223372036854775807 - 1 ELSE i END) FROM n"),
              0)
        << session->last().message;
    // Set after the OPEN and before the row that fails is fetched, so the query itself began
    // outside the stretch.
    session->SetStatementsTolerant(true);
    int32_t code = 0;
    int32_t rows = 0;
    while ((code = session->Fetch("c1", out)) == 0) {
        ++rows;
    }
    EXPECT_LT(code, 0);
    EXPECT_LT(rows, 2000);
    EXPECT_EQ(session->Close("c1"), 0);
    EXPECT_EQ(Insert("b", "x"), 0) << session->last().message;
    session->SetStatementsTolerant(false);
    // The Commit has to succeed although a query failed inside the transaction, and the count of 2
    // asks for both a, from before the failure, and b, from after it.
    ASSERT_EQ(session->Commit(), 0) << session->last().message;
    EXPECT_EQ(Count("sifra <> @p1", "x"), 2);
}

// A cursor closed after a few rows of a long query ends the query there: the server makes no more
// of its rows (counted by a sequence, which no rollback undoes), and the next statement runs at
// once, in a transaction or out of one.
TEST_P(SessionTest, ACursorClosedEarlyEndsItsQuery) {
    const bool pg = GetParam() == Engine::Postgres;
    if (pg) {
        ASSERT_EQ(session->ExecuteImmediate("CREATE SEQUENCE counted"), 0) << session->last().message;
    }
    // The query is far too long to finish by chance. On PostgreSQL the second column draws from
    // the sequence for each row made, so the sequence's last value tells how many rows the server
    // has worked out, not how many were fetched.
    const std::string query = std::string("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                                          "10000000) SELECT i, ") +
                              (pg ? "nextval('counted')" : "i") + " FROM n";
    int32_t i = 0;
    double made = 0;
    HostVar out[] = {Out(i), Out(made)};
    for (const bool inTransaction : {false, true}) {
        SCOPED_TRACE(inTransaction ? "in a transaction" : "out of one");
        if (inTransaction) {
            ASSERT_EQ(session->Begin(), 0);
        }
        ASSERT_EQ(session->Open("c1", query), 0) << session->last().message;
        for (int k = 0; k < 3; ++k) {
            ASSERT_EQ(session->Fetch("c1", out), 0) << session->last().message;
        }
        EXPECT_EQ(session->Close("c1"), 0);
        // Three of ten million rows have been read when the INSERT asks for the connection; a
        // close that left the query running would hold it up.
        EXPECT_EQ(Insert(inTransaction ? "b" : "a", "x"), 0) << session->last().message;
        if (inTransaction) {
            ASSERT_EQ(session->Commit(), 0) << session->last().message;
        }
        if (pg) {
            HostVar counted[] = {Out(made)};
            ASSERT_EQ(session->Execute("SELECT last_value FROM counted", {}, counted), 0) << session->last().message;
            // A streamed read's server goes on until the cancel reaches it: on a loaded machine some
            // ten thousand rows more. A tenth of the query still tells a close that ended it from one
            // that let it run.
            EXPECT_LT(made, inTransaction ? 20000 : 1000000) << "rows made of the 10,000,000";
        }
    }
    EXPECT_EQ(Count("sifra <> @p1", "x"), 2);
}

TEST_P(SessionTest, PortableFunctionsGiveTheSameOnBothEngines) {
    struct Case {
        const char* expr;
        const char* expected;  // "" for NULL
    };
    // DATE104 takes ISO text, so 05.03.2024 gives NULL, while DATE_FROM104 goes the other way and
    // refuses 30 February. LEN counts characters without the trailing blanks: Čaj is 3, though its
    // UTF-8 form has 4 bytes. The COALESCE case proves a real NULL, which the empty string in the
    // other cases can't tell from an empty text.
    const Case cases[] = {
        {"DATE104('2024-03-05')", "05.03.2024"},
        {"DATE104('2024-03-05 10:11:12')", "05.03.2024"},
        {"DATE104('05.03.2024')", ""},
        {"TIME108('2024-03-05 10:11:12')", "10:11:12"},
        {"TIME108('10:11:12')", "10:11:12"},
        {"DATE_FROM104('5.3.2024')", "2024-03-05"},
        {"DATE_FROM104('30.02.2024')", ""},
        {"CAST(LEN('Čaj   ') AS INTEGER)", "3"},
        {"STRLEFT('Čajnik', 3)", "Čaj"},
        {"STRRIGHT('Čajnik', 3)", "nik"},
        {"STRLEFT('abc', 0)", ""},
        {"STRRIGHT('abc', 5)", "abc"},
        {"CASE WHEN LIKE_CI('ŽUTO', 'žu%') THEN 'da' ELSE 'ne' END", "da"},
        {"CASE WHEN LIKE_CI('zuto', 'žu%') THEN 'da' ELSE 'ne' END", "ne"},
        {"COALESCE(DATE104(NULL), 'null')", "null"},
    };
    for (const Case& c : cases) {
        // A NULL arrives in a text target as an empty string; the starting value unset shows
        // whether the target was written at all.
        char value[41] = "unset";
        HostVar out[] = {Out(value)};
        ASSERT_EQ(session->Execute(std::string("SELECT ") + c.expr, {}, out), 0) << c.expr << ": "
                                                                               << session->last().message;
        EXPECT_STREQ(value, c.expected) << c.expr;
    }
    char now[20];
    HostVar out[] = {Out(now)};
    ASSERT_EQ(session->Execute("SELECT NOW_TEXT()", {}, out), 0);
    EXPECT_TRUE(IsoToDate(now).has_value() && TimeOfStored(now).has_value()) << now;
}

// ROUND in a statement rounds as the programs round every amount: half away from zero on the
// value's ten-decimal text, so a value a binary artefact below a half cent still rounds away.
TEST_P(SessionTest, RoundRoundsAsTheProgramsDo) {
    // Worked cases: the double nearest 1.005 lies a little below it, but its ten-decimal text is
    // 1.0050000000, which rounds to 1.01. 1.0049999999999 gives the same text and the same result,
    // while 1.00499999 becomes 1.0049999900 and rounds to 1.00.
    const struct {
        double value;
        int decimals;
        const char* expected;  // the value printed with its decimals
    } cases[] = {
        {0.005, 2, "0.01"},          {1.005, 2, "1.01"},           {2.675, 2, "2.68"},
        {-0.005, 2, "-0.01"},        {-2.675, 2, "-2.68"},         {1.115, 2, "1.12"},
        {0.285, 2, "0.29"},          {3 * 1.115, 2, "3.35"},       {1996.995, 2, "1997.00"},
        {1.0049999999999, 2, "1.01"}, {1.00499999, 2, "1.00"},     {-0.001, 2, "0.00"},
        {0.0, 2, "0.00"},            {123456.785, 2, "123456.79"}, {2.5, 0, "3"},
        {-2.5, 0, "-3"},             {1.0000005, 6, "1.000001"},   {0.1 + 0.2, 1, "0.3"},
    };
    for (const auto& c : cases) {
        double rounded = -1;
        HostVar in[] = {In(c.value), In(c.decimals)};
        HostVar out[] = {Out(rounded)};
        // The cast fixes @p1 as a double, so ROUND works on the same binary value that
        // RoundDecimals gets below.
        ASSERT_EQ(session->Execute("SELECT ROUND(CAST(@p1 AS DOUBLE PRECISION), @p2)", in, out), 0)
            << c.value << ": " << session->last().message;
        EXPECT_EQ(rounded, RoundDecimals(c.value, c.decimals)) << c.value;
        char text[64];
        std::snprintf(text, sizeof text, "%.*f", c.decimals, rounded);
        // Equality of doubles can't tell -0.0 from 0.0, but the printed text can: -0.001 has to
        // give 0.00 without a minus.
        EXPECT_STREQ(text, c.expected) << c.value;
    }
}

TEST_P(SessionTest, PostgresSessionsRunWithoutJitCompilation) {
    if (GetParam() != Engine::Postgres) {
        GTEST_SKIP() << "SQLite compiles no statements";
    }
    char jit[16] = "";
    HostVar out[] = {Out(jit)};
    ASSERT_EQ(session->Execute("SELECT current_setting('jit')", {}, out), 0) << session->last().message;
    EXPECT_STREQ(jit, "off");
}

TEST_P(SessionTest, DigitsValueReadsOnlyTextsOfDigits) {
    // Eighteen digits still give a number, nineteen give NULL. Leading zeros drop out and trailing
    // blanks are ignored, but a leading blank, a sign, a decimal point or a letter makes the whole
    // text no number.
    const struct {
        const char* expr;
        const char* expected;  // "" for NULL
    } cases[] = {
        {"DIGITS_VALUE('0004711')", "4711"},
        {"DIGITS_VALUE('10  ')", "10"},
        {"DIGITS_VALUE('999999999999999999')", "999999999999999999"},
        {"DIGITS_VALUE('1000000000000000000')", ""},
        {"DIGITS_VALUE(' 12')", ""},
        {"DIGITS_VALUE('A123456')", ""},
        {"DIGITS_VALUE('-5')", ""},
        {"DIGITS_VALUE('1.5')", ""},
        {"DIGITS_VALUE('')", ""},
        {"DIGITS_VALUE(NULL)", ""},
    };
    for (const auto& c : cases) {
        char value[41] = "unset";
        HostVar out[] = {Out(value)};
        ASSERT_EQ(session->Execute(std::string("SELECT ") + c.expr, {}, out), 0) << c.expr << ": "
                                                                               << session->last().message;
        EXPECT_STREQ(value, c.expected) << c.expr;
    }
    // On a column of the text collation, as the numbering reads it: "10" above "9", letters left out.
    for (const char* code : {"9", "10", "A99", "K0000099", "0002"}) {
        ASSERT_EQ(Insert(code, code), 0) << code;
    }
    char highest[21] = "";
    HostVar out[] = {Out(highest)};
    // MAX passes over NULL, so A99 and K0000099 drop out, and 9, 10 and 2 are compared as numbers.
    // As texts, 9 would stand above 10.
    ASSERT_EQ(session->Execute("SELECT MAX(DIGITS_VALUE(sifra)) FROM artikl", {}, out), 0) << session->last().message;
    EXPECT_STREQ(highest, "10");
}

TEST_P(SessionTest, NestedRollbackFailsTheWholeTransaction) {
    ASSERT_EQ(session->Begin(), 0);
    ASSERT_EQ(Insert("O1", "outer"), 0);
    ASSERT_EQ(session->Begin(), 0) << "a nested begin only counts";
    EXPECT_EQ(session->transactionDepth(), 2);
    ASSERT_EQ(Insert("I1", "inner"), 0);
    // The inner Rollback ends nothing yet: it marks the transaction as failed, statements go on
    // running in it, and the outer Commit then undoes the whole and says so.
    ASSERT_EQ(session->Rollback(), 0);
    EXPECT_TRUE(session->transactionFailed());
    ASSERT_EQ(Insert("O2", "after the inner rollback"), 0) << "still inside the transaction";
    EXPECT_EQ(session->Commit(), -kMsgNestedRollback);
    EXPECT_EQ(session->transactionDepth(), 0);
    EXPECT_EQ(Count("sifra <> @p1", ""), 0) << "nothing of the failed transaction stays";

    // Outside a transaction the two calls differ: Commit answers with a code of its own, Rollback
    // with the negated number of its message.
    EXPECT_EQ(session->Commit(), kSqlCommitNoTransaction);
    EXPECT_EQ(session->Rollback(), -kMsgRollbackNoTransaction);

    ASSERT_EQ(session->Begin(), 0);
    ASSERT_EQ(session->Begin(), 0);
    ASSERT_EQ(Insert("K1", "kept"), 0);
    ASSERT_EQ(session->Commit(), 0);
    ASSERT_EQ(session->Commit(), 0);
    EXPECT_EQ(Count("sifra = @p1", "k1"), 1);
}

// A caller that goes on after a refused statement marks that stretch tolerant: the refusal then
// undoes only the statement on both engines. Elsewhere PostgreSQL gives the transaction up at its
// first failure and the Commit reports the rollback; SQLite undoes only the statement.
TEST_P(SessionTest, AFailedStatementUndoesOnlyItselfInATolerantStretch) {
    for (bool tolerant : {true, false}) {
        SCOPED_TRACE(tolerant ? "tolerant" : "not tolerant");
        // Clears the rows kept by the round before. In the first round the table is empty and the
        // code must still be 0, where Execute gives 100 for a DELETE that touches nothing.
        ASSERT_EQ(session->ExecuteImmediate("DELETE FROM artikl"), 0) << session->last().message;
        ASSERT_EQ(session->Begin(), 0);
        session->SetStatementsTolerant(tolerant);
        ASSERT_EQ(Insert("A1", "first"), 0);
        EXPECT_LT(Insert("A1", "duplicate"), 0);
        const int32_t after = Insert("A2", "second");
        session->SetStatementsTolerant(false);
        const int32_t commit = session->Commit();
        // True for three of the four combinations: PostgreSQL without the stretch is the one that
        // refuses A2, fails the Commit and ends with no row. Otherwise A1 and A2 stay.
        const bool kept = tolerant || GetParam() == Engine::Sqlite;
        EXPECT_EQ(after == 0, kept) << session->last().message;
        EXPECT_EQ(commit == 0, kept) << session->last().message;
        EXPECT_EQ(session->transactionDepth(), 0);
        EXPECT_EQ(Count("sifra <> @p1", ""), kept ? 2 : 0);
    }
}

// A savepoint costs PostgreSQL a round trip a statement, so only the statements of a tolerant
// stretch run under one. A row written under a savepoint carries the subtransaction's id as its
// xmin, not the transaction's own.
TEST_P(SessionTest, OnlyTheStatementsOfATolerantStretchRunUnderASavepoint) {
    if (GetParam() != Engine::Postgres) {
        GTEST_SKIP() << "SQLite undoes a failed statement by itself";
    }
    ASSERT_EQ(session->Begin(), 0);
    ASSERT_EQ(Insert("P1", "before"), 0);
    session->SetStatementsTolerant(true);
    ASSERT_EQ(Insert("T1", "tolerant"), 0);
    ASSERT_EQ(Insert("T2", "tolerant"), 0);
    session->SetStatementsTolerant(false);
    ASSERT_EQ(Insert("P2", "after"), 0);
    // Asked before the Commit, because pg_current_xact_id() names the running transaction. The
    // cast is needed as the function returns the 64-bit xid8, while xmin is an xid. The first
    // letter of the code tells the plain rows, P1 and P2, from those of the stretch, T1 and T2.
    EXPECT_EQ(Count("xmin = pg_current_xact_id()::xid AND STRLEFT(sifra, 1) = @p1", "P"), 2);
    EXPECT_EQ(Count("xmin <> pg_current_xact_id()::xid AND STRLEFT(sifra, 1) = @p1", "T"), 2);
    ASSERT_EQ(session->Commit(), 0) << session->last().message;
}

TEST_P(SessionTest, ConcurrentWritersGetTheirOwnIds) {
    std::shared_ptr<Session> other = OpenAnother();
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(session->Begin(), 0);
    int32_t mine = 0;
    ASSERT_EQ(Insert("M1", "mine", &mine), 0);
    ASSERT_EQ(session->Commit(), 0);

    char s[11] = "T1";
    int32_t theirs = 0;
    HostVar in[] = {In(s)};
    HostVar out[] = {Out(theirs)};
    // Both connections draw from the one identity column, and each has to get the id of its own
    // row back through RETURNING.
    ASSERT_EQ(other->Execute("INSERT INTO artikl (sifra) VALUES (@p1) RETURNING id", in, out), 0)
        << other->last().message;
    EXPECT_NE(mine, theirs);
    EXPECT_GT(mine, 0);
    EXPECT_GT(theirs, 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, SessionTest, testing::Engines(), testing::EngineName);

// A TCP port on loopback whose connections the kernel takes but nobody ever answers: a server
// that does not answer, without a network.
class SilentServer {
public:
    // address starts zeroed, so bind gets port 0 and the kernel picks a free one, which
    // getsockname reads back. If a step fails port_ stays 0, and the tests check for that before
    // they connect. Nothing calls accept: the kernel completes the handshake from the listen
    // queue, so a client gets its connection and then waits for an answer.
    SilentServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) == 0 && ::listen(fd_, 8) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
            port_ = ntohs(address.sin_port);
        }
    }
    ~SilentServer() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// The value of key in a libpq connection string of key=value words; empty when it has none.
std::string ConninfoValue(const std::string& conninfo, const std::string& key) {
    // Splits at white space, so it expects values without quoted blanks. The first match counts,
    // and the = in the compared text keeps host from matching hostaddr=.
    std::istringstream words(conninfo);
    std::string word;
    while (words >> word) {
        if (word.rfind(key + "=", 0) == 0) {
            return word.substr(key.size() + 1);
        }
    }
    return std::string();
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(PostgresConnectTest, AServerThatDoesNotAnswerFailsTheConnectWithinItsBound) {
    SilentServer silent;
    ASSERT_GT(silent.port(), 0);
    ConnectSpec spec;
    spec.engine = Engine::Postgres;
    spec.host = "127.0.0.1";
    spec.port = silent.port();
    spec.database = "brovan";
    spec.user = "brovan";
    spec.connectTimeoutS = 2;
    Outcome outcome;
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<Session> session = Connect(spec, outcome);
    const double waited = SecondsSince(start);
    EXPECT_EQ(session, nullptr);
    // At least 1.5 s shows that the connect did wait on the port and was not refused at once; the
    // 5 s leave a loaded machine some room above the 2 s asked for.
    EXPECT_GE(waited, 1.5);
    EXPECT_LT(waited, 5.0) << "the bound is 2 s";
    EXPECT_NE(outcome.message.find("[08001]"), std::string::npos) << outcome.message;
    EXPECT_NE(outcome.message.find("timeout"), std::string::npos) << outcome.message;
}

// A host list is tried in order, each server within the bound: the session says which one took
// it, and runs with the checks that end a dead client's statement.
TEST(PostgresConnectTest, AHostListTakesTheFirstServerThatAnswersAndItsRole) {
    const char* conninfo = std::getenv("BROVAN_TEST_PG");
    if (conninfo == nullptr || conninfo[0] == '\0') {
        GTEST_SKIP() << "BROVAN_TEST_PG is not set";
    }
    const std::string host = ConninfoValue(conninfo, "host");
    const std::string port = ConninfoValue(conninfo, "port");
    if (host.empty() || port.empty()) {
        GTEST_SKIP() << "BROVAN_TEST_PG names no host and port";
    }
    SilentServer silent;
    ASSERT_GT(silent.port(), 0);
    ConnectSpec spec;
    spec.engine = Engine::Postgres;
    spec.conninfo = std::string(conninfo) + " host=127.0.0.1," + host + " port=" + std::to_string(silent.port()) +
                    "," + port;
    spec.connectTimeoutS = 2;
    spec.targetSession = "read-write";
    Outcome outcome;
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<Session> session = Connect(spec, outcome);
    ASSERT_NE(session, nullptr) << outcome.message;
    EXPECT_GE(SecondsSince(start), 1.5) << "the silent server was tried first";
    EXPECT_EQ(session->ServerHost(), host);
    EXPECT_EQ(std::to_string(session->ServerPort()), port);
    char interval[16] = "";
    HostVar out[] = {Out(interval)};
    ASSERT_EQ(session->Execute("SELECT current_setting('client_connection_check_interval')", {}, out), 0)
        << session->last().message;
    EXPECT_STREQ(interval, "10s");

    // A primary is no standby: a connect that asks for one is refused.
    spec.conninfo = conninfo;
    spec.targetSession = "standby";
    EXPECT_EQ(Connect(spec, outcome), nullptr);
    EXPECT_NE(outcome.message.find("standby"), std::string::npos) << outcome.message;
}

TEST(PlaceholderTest, DollarPlaceholdersSkipLiteralsAndComments) {
    struct Case {
        const char* in;
        const char* out;
    };
    // The doubled quote in it''s keeps the literal open, so @p1 stays text there; the line end
    // closes the -- comment, so @p5 is replaced. @pa has no number, and in @@p1 the second @
    // starts the placeholder.
    const Case cases[] = {
        {"SELECT a FROM t WHERE b = @p1 AND c = @p12", "SELECT a FROM t WHERE b = $1 AND c = $12"},
        {"/* @p1 cursor 3 nohold */ SELECT '@p2', \"@p3\" -- @p4\n, @p5", "/* @p1 cursor 3 nohold */ SELECT '@p2', \"@p3\" -- @p4\n, $5"},
        {"SELECT 'it''s @p1', @p2", "SELECT 'it''s @p1', $2"},
        {"SELECT @pa, @@p1", "SELECT @pa, @$1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DollarPlaceholders(c.in), c.out) << c.in;
    }
    // The highest number counts, not the last one or how many there are, and the 9 inside the
    // literal is left out.
    EXPECT_EQ(HighestPlaceholder("x = @p3 OR y = @p1 OR '@p9'"), 3);
}

// Only a connect that asks to create makes a missing SQLite file (the user's alone); any other fails,
// names the file and leaves nothing behind, so that a wrong name never becomes an empty database.
TEST(SqliteConnectTest, OnlyACreatingConnectMakesAMissingDatabaseFile) {
    // mkdtemp writes the folder's final name over the X's, so the pattern has to be an array it
    // can change.
    char pattern[] = "/tmp/brovan_sqlite_connect_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = pattern;
    struct Case {
        const char* what;
        std::string database;
        std::string named;
    };
    const Case cases[] = {
        {"a name in the data folder", "DKOLMAR1999", (folder / "DKOLMAR1999").string()},
        {"a path", (folder / "x.db").string(), (folder / "x.db").string()},
        {"no name", "", "(no name)"},
    };
    for (const Case& c : cases) {
        ConnectSpec spec;
        spec.database = c.database;
        spec.dataFolder = folder.string();
        Outcome outcome;
        EXPECT_EQ(Connect(spec, outcome), nullptr) << c.what;
        EXPECT_LT(outcome.sqlcode, 0) << c.what;
        EXPECT_EQ(outcome.message, "no such database file: " + c.named) << c.what;
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder)) << "nothing was made";

    ConnectSpec spec;
    spec.database = "DKOLMAR1999";
    spec.dataFolder = folder.string();
    spec.create = true;
    Outcome outcome;
    // The session is a temporary and closes at the end of this statement, so the file below is
    // looked at and opened again after that session has gone.
    ASSERT_NE(Connect(spec, outcome), nullptr) << outcome.message;
    EXPECT_EQ(std::filesystem::status(folder / "DKOLMAR1999").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    spec.create = false;
    EXPECT_NE(Connect(spec, outcome), nullptr) << "an existing file opens: " << outcome.message;
    std::filesystem::remove_all(folder);
}

// A database file cut to nothing stays so: a connect that does not create refuses it instead of
// writing a new, empty database into it; the creating connect still starts one there.
TEST(SqliteConnectTest, AnEmptyFileIsNoDatabase) {
    char pattern[] = "/tmp/brovan_sqlite_empty_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path path = std::filesystem::path(pattern) / "DKOLMAR1999";
    std::ofstream(path).close();
    ConnectSpec spec;
    spec.database = path.filename().string();
    spec.dataFolder = pattern;
    Outcome outcome;
    EXPECT_EQ(Connect(spec, outcome), nullptr);
    EXPECT_LT(outcome.sqlcode, 0);
    EXPECT_EQ(outcome.message, "not a database file: " + path.string());
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
    // SQLite keeps these two beside the database in WAL mode; finding one would mean that the
    // refused connect had begun to work on the file.
    for (const char* suffix : {"-wal", "-shm"})
        EXPECT_FALSE(std::filesystem::exists(path.string() + suffix)) << suffix;

    spec.create = true;
    auto created = Connect(spec, outcome);
    ASSERT_NE(created, nullptr) << outcome.message;
    // A table gives the file real content, and the reset closes the session, so the connect
    // without create meets a filled database.
    EXPECT_EQ(created->ExecuteImmediate("CREATE TABLE operateri (id INTEGER)"), kSqlOk);
    created.reset();
    spec.create = false;
    EXPECT_NE(Connect(spec, outcome), nullptr) << outcome.message;
    std::filesystem::remove_all(pattern);
}

TEST(OutcomeTest, MessageNumbersAndSqlcodes) {
    // The five characters are read as a number in base 36: 23505 is 2*36^4 + 3*36^3 + 5*36^2 +
    // 0*36 + 5 = 3505685. In 42P01 the P stands for 25. A text of four characters gives 0.
    EXPECT_EQ(SqlStateNumber("23505"), 3505685);
    EXPECT_EQ(SqlStateNumber("42P01"), 6844177);
    EXPECT_EQ(SqlStateNumber("4201"), 0);
    // A message number becomes an sqlcode by a change of sign, as 2067 shows. 1 would land on -1
    // and is moved to -10001, and a commit outside a transaction has a code of its own.
    EXPECT_EQ(SqlcodeOf(2067), -2067);
    EXPECT_EQ(SqlcodeOf(1), -10001) << "-1 is never an error code";
    EXPECT_EQ(SqlcodeOf(kMsgCommitNoTransaction), kSqlCommitNoTransaction);
}

}  // namespace
}  // namespace sql
